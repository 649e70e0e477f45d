// The abstract home-banking driver: settings, run-time properties, result keys, the
// payment-order road (host XML in, bank files out) and the bank-statement road (bank
// file in, host XML out) up to where the bank's own formats begin.
#pragma once

#include "base/lib/Core/module/fModalDialog.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/vur/iVUR.h"
#include "nx/zud/NRLMemoryStream.h"
#include "platform/Classes.h"
#include "platform/Guid.h"
#include "platform/OwnedPtr.h"
#include "platform/SysUtils.h"

#include <functional>
#include <memory>

class TNxVURPaymentOrder;
class TNxVURPaymentOrderRow;
class TNxVURBankStatement;
class INxXMLDOMDocument;

// A failed signature of an export file.
NX_DECLARE_EXCEPTION(ENxVURDriverSign, Exception);

// Setting keys (driver parameters).
namespace vur_keys {
inline constexpr const char16_t* ExportPath = u"ExportPath";
inline constexpr const char16_t* ExportFileExt = u"ExportFileExt";
inline constexpr const char16_t* RunAfterExport = u"RunAfterExport";
inline constexpr const char16_t* ImportPath = u"ImportPath";
inline constexpr const char16_t* ImportFileExt = u"ImportFileExt";
inline constexpr const char16_t* RunBeforeImport = u"RunBeforeImport";
inline constexpr const char16_t* TrimZeros = u"TrimZeros";
inline constexpr const char16_t* RecogniseOwnBankAccount = u"RecogniseOwnBankAccount";
inline constexpr const char16_t* CustomerNumber = u"CustomerNumber";
inline constexpr const char16_t* SupportEncoding = u"SupportEncoding";
inline constexpr const char16_t* ImportEncoding = u"ImportEncoding";
inline constexpr const char16_t* ExportEncoding = u"ExportEncoding";
inline constexpr const char16_t* SEPACheckEncoding = u"SEPACheckEncoding";
inline constexpr const char16_t* SEPAOrderEncoding = u"SEPAOrderEncoding";
inline constexpr const char16_t* SupportDefaultImportFileName = u"SupportDefaultImportFileName";
inline constexpr const char16_t* DefaultImportFileName = u"DefaultImportFileName";
inline constexpr const char16_t* SupportExportSignature = u"SupportExportSignature";
inline constexpr const char16_t* StatementZipped = u"NxVURStatementZipped";
inline constexpr const char16_t* StatementZipExt = u"NxVURStatementZipExt";
inline constexpr const char16_t* SEPAStatementMode = u"SEPAStatementMode";
inline constexpr const char16_t* StatementFileAfterProcess = u"StatementFileAfterProcess";
inline constexpr const char16_t* StatementFileMoveToDirectory = u"StatementFileMoveToDirectory";
// Keys the driver writes.
inline constexpr const char16_t* SupportNonVisualExecution = u"SupportNonVisualExecution";
inline constexpr const char16_t* ErrorMessageNV = u"ErrorMessage_NV";
inline constexpr const char16_t* ResultState = u"Result_State";
inline constexpr const char16_t* StatementFileName = u"StatementFileName";
inline constexpr const char16_t* ZippedFileName = u"ZippedFileName";
// Extra properties set by the host.
inline constexpr const char16_t* RunVisual = u"RunVisual";
inline constexpr const char16_t* ExtraImportPath = u"ImportPath";
inline constexpr const char16_t* ExtraImportFile = u"ImportFile";
inline constexpr const char16_t* ExtraExportPath = u"ExportPath";
inline constexpr const char16_t* ExtraExportFile = u"ExportFile";
}  // namespace vur_keys

// The value of "SupportNonVisualExecution" written after loading a non-empty blob.
constexpr Integer cVURSupportNonVisualExecution = 11;

// The driver's properties dialog as the driver base drives it: load the parameters,
// show modally, save on OK.
class TNxVURPropertiesDialog : public TModalDialog {};

class TNxVURDriver : public TObject {
 public:
  TNxVURDriver();
  ~TNxVURDriver() override;
  TNxVURDriver(const TNxVURDriver&) = delete;
  TNxVURDriver& operator=(const TNxVURDriver&) = delete;
  // Fills the supported user fields (call once after construction; the exports'
  // driver object does it).
  void AfterConstruction() override;

  // ---- virtual operations
  virtual bool IsLocalPayment(const TNxVURPaymentOrderRow& aRow);
  virtual bool IsSEPACountry(const TNxVURPaymentOrderRow& aRow);
  virtual bool IsNotEUR(const TNxVURPaymentOrderRow& aRow);
  virtual void ParseStatement(const String& aText, TNxVURBankStatement& aStatement) = 0;
  virtual void ExportPaymentOrder(TNxVURPaymentOrder& aOrder) = 0;
  virtual bool BeforeImport();
  virtual void AfterExport(const String& aFileName);
  virtual bool CheckPaymentOrder(TNxVURPaymentOrder& aOrder);
  virtual void InitSupportedUFs(TStrings& aList) {}
  virtual bool SignExportFile(const String& aFileName, const String& aContent, String& aSignature);
  virtual void SolvePaymentOrderSaveFailureWRTSignature(const String& aFileName);
  virtual String GetDriverName() = 0;
  virtual TGUID GetDriverID() = 0;
  virtual TNxVURBank GetBankInfo() = 0;
  virtual TOwnedPtr<TNxVURPropertiesDialog> CreatePropertiesDialogForm() = 0;
  virtual int32_t GetSupportedStructureID() { return 1; }
  virtual int32_t GetWhoIsWho() { return 37004; }
  virtual void SetExtraProperty(const String& aName, const String& aValue);
  // The two roads; the document's cursor stands on its root element.
  virtual bool SendPaymentOrder(INxXMLDOMDocument& aDocument);
  // The payment road of the export: what loading the host's bytes into a document and
  // SendPaymentOrder give, the document parsed once and its rows read while it is
  // parsed, so it is never held whole (see TNxVURPaymentOrder::ParseXML). A document
  // that does not parse raises as its load does, before anything else happens.
  bool SendPaymentOrderData(const void* aData, size_t aSize);
  virtual bool ReceiveBankStatement(INxXMLDOMDocument& aDocument);
  // The statement road of the export: what ReceiveBankStatement on a new document
  // "WEXO-QV-BankStatement" followed by StoreStatementDocument gives, the document's
  // bytes written straight into the received data without building its tree (see
  // TNxVURBankStatement::WriteDocument). False when the import ends early or fails
  // (reported); the received data then stays as it was.
  bool ReceiveBankStatementData();

  // ---- state
  TNxParameters& Params() { return *fParams; }
  TNxParameters& ExtraParameters() { return *fExtraParameters; }
  TNRLMemoryStream& ReceivedData() { return *fReceivedData; }
  const TStringList& PaymentOrderSupportedUFs() const { return *fPaymentOrderSupportedUFs; }
  Integer ExportFileCount() const { return fExportFileCount; }
  void SetExportFileCount(Integer aValue) { fExportFileCount = aValue; }

  // ---- helpers for concrete drivers
  bool IsRunVisual() const;
  static String ExtractFolder(const String& aPath);
  String GetImportPath() const;
  String GetExportPath() const;
  String GetImportFileExt() const;
  String GetExportFileExt() const;
  String GetRunBeforeImport() const;
  String GetRunAfterExport() const;
  bool GetTrimZeros() const;
  bool CheckImportDirectory(const String& aFolder);
  bool CheckImportFile(const String& aFileName);
  // The statement file's bytes converted to text by the import character set.
  String ReadStatementFile(const String& aFileName);
  // Writes one export file completely or not at all, counts it and reports it; never
  // raises.
  void WriteExportFile(const String& aFileName, const String& aContent);

  // The statement road up to the parsing: runs the before-import command, chooses the
  // statement file (extracting an archive first) and reads it. False when the import
  // ends here; aText is the statement text otherwise (empty for an empty file, and
  // aSkipParsing then tells that the document stays as it is).
  bool PrepareStatementText(String& aText, bool& aSkipParsing);
  // Parses the text with ParseStatement and hands the statement to aWrite; reports a
  // failure and returns false then.
  bool ParseAndWriteStatement(const String& aText, const std::function<void(TNxVURBankStatement&)>& aWrite);
  // Writes the statement document as UTF-16LE bytes into the received data. A failure
  // is reported like a failed parse and leaves the received data as it was.
  bool StoreStatementDocument(INxXMLDOMDocument& aDocument);
  // The largest statement document the exports can hand over: their sizes are 32-bit.
  static constexpr Int64 cMaxReceivedDataSize = 0x7FFFFFFF;
  // False, reported (Result_State "N"), for a document larger than ReceivedDataLimit.
  bool FitsReceivedData(Int64 aSize);

  // ---- reporting: visual mode a message box, else the result keys
  // A failed check: error box with the driver's name as caption, or the text (behind
  // "<driver name>: " when aWithDriverName) appended to "ErrorMessage_NV" and
  // "Result_State" set to "N".
  void ReportFailure(const String& aText, bool aWithDriverName = false);
  // An information: information box, or the text appended to "ErrorMessage_NV".
  void ReportInformation(const String& aText);
  // Appends a line to "ErrorMessage_NV" (CR LF between lines).
  void AddErrorMessage(const String& aText);
  void SetResultStateFailed();

 protected:
  // cMaxReceivedDataSize; a test's driver gives a smaller one.
  virtual Int64 ReceivedDataLimit() const { return cMaxReceivedDataSize; }
  bool ConfirmOverwrite(const String& aFileName);
  TBytes ConvertPaymentOrderContent(const String& aContent);
  void WriteFileBytes(const String& aFileName, const TBytes& aBytes);
  String ChooseFile(const String& aCaption, const String& aMask);
  String StatementFileDescription(TDateTime aModified) const;

 private:
  // The check and the export of a read order, shared by both payment roads.
  bool ExportOrder(TNxVURPaymentOrder& aOrder);

  std::unique_ptr<TNRLMemoryStream> fReceivedData;
  std::unique_ptr<TNxParameters> fParams;
  Integer fExportFileCount = 0;
  std::unique_ptr<TStringList> fPaymentOrderSupportedUFs;
  std::unique_ptr<TNxParameters> fExtraParameters;
};

// Raw texts of the driver base.
extern const char16_t* const SVURImportDirMissing;     // "Adresár %s neexistuje, ..."
extern const char16_t* const SVURFileMissing;          // "Súbor %s neexistuje."
extern const char16_t* const SVURArchiveEmpty;         // "Archív %s neobsahuje ..."
extern const char16_t* const SVURArchiveManyFiles;     // "Archív %s obsahuje viac súborov ..."
extern const char16_t* const SVURStatementFailed;      // "Pri spracovaní obsahu výpisu ..."
extern const char16_t* const SVURCannotDelete;         // "Súbor %s nie je možné zmazať."
extern const char16_t* const SVURExportFailed;         // "Pri vytváraní súboru platobného príkazu ..."
extern const char16_t* const SVURSignFailed;           // "Chyba pri podpisovaní platobného príkazu. %s"
extern const char16_t* const SVURExportWritten;        // "Bol vytvorený súbor s platobnými príkazmi:\r\n%s"
extern const char16_t* const SVUROverwriteQuestion;    // "Súbor %s existuje.\r\nSkutočne ho chcete prepísať?"
extern const char16_t* const SVURChooseArchive;        // "Vyberte súbor archívu s výpismi."
extern const char16_t* const SVURChooseStatement;      // "Vyberte súbor výpisu."
extern const char16_t* const SVURFileFromDay;          // "Z dňa: %s"
