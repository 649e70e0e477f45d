// The abstract home-banking driver: settings, run-time properties, result keys, the
// payment-order road (host XML in, bank files out) and the bank-statement road (bank
// file in, host XML out) up to where the bank's own formats begin.
#pragma once

#include "base/lib/Core/module/fModalDialog.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/vur/iVUR.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Guid.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/SysUtils.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TNxVURPaymentOrder;
class TNxVURPaymentOrderRow;
class TNxVURBankStatement;
class TNxVURStatementDocument;
class INxXMLDOMDocument;
class TScratchFile;
class TAtomicFileWriter;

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

// An export file's content as its lines are added, held in the payment file's character
// set: the text is converted a part at a time as it grows (character by character, a pair
// of surrogates never split, so the parts give the bytes of the whole text), and the text
// of a large order is not held beside its bytes. Where the file's folder is given, the
// bytes are set aside there, in a file without a name (TScratchFile), once they fill a
// part, so an order of many rows is not held whole in bytes either; WriteTo takes them
// into the file. The text itself is kept as well where the files are signed
// (SupportExportSignature). A failure of the conversion (a character set outside the six)
// is raised where the file is written.
class TNxVURExportContent {
 public:
  // AExpectedLength: the characters the lines will hold, where known (room is made at once).
  // AFolder: the folder of the file WriteTo will write; none keeps the bytes in memory.
  explicit TNxVURExportContent(const TNxParameters* AParams, size_t AExpectedLength = 0,
                               const String& AFolder = String());
  ~TNxVURExportContent();
  TNxVURExportContent(const TNxVURExportContent&) = delete;
  TNxVURExportContent& operator=(const TNxVURExportContent&) = delete;
  void Add(StringView ALine);
  // The bytes of everything added, where no folder was given.
  const TBytes& Bytes();
  // Writes the file AFileName (in the folder given, if one was) completely or not at all,
  // as WriteFileAtomically does; raises as it does, or the conversion's failure. A content
  // is written once.
  void WriteTo(const String& AFileName);
  // Writes everything added into a new temporary file beside AFileName (in its folder),
  // ready to be put in place (TAtomicFileWriter::CommitNew or Commit); raises as WriteTo
  // does. A content is written once.
  std::unique_ptr<TAtomicFileWriter> Stage(const String& AFileName);
  // Everything added, where the files are signed; empty otherwise.
  const String& Text() const { return fText; }

 private:
  // The text converted at once once it holds this many characters.
  static constexpr size_t kConvertedPart = 32768;
  // The bytes set aside once they hold this many.
  static constexpr size_t kSetAsidePart = 65536;
  void Convert(bool AAll);

  const TNxParameters* fParams;
  bool fKeepText = false;
  String fText;
  String fPending;  // added, not yet converted
  TBytes fBytes;        // converted, not yet set aside
  std::string fFolder;  // where the bytes are set aside; empty: kept
  std::unique_ptr<TScratchFile> fScratch;
  std::exception_ptr fFailure;  // of the conversion; the rest stays pending
};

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
  virtual bool IsLocalPayment(const TNxVURPaymentOrderRow& ARow);
  virtual bool IsSEPACountry(const TNxVURPaymentOrderRow& ARow);
  virtual bool IsNotEUR(const TNxVURPaymentOrderRow& ARow);
  virtual void ParseStatement(const String& AText, TNxVURBankStatement& AStatement) = 0;
  virtual void ExportPaymentOrder(TNxVURPaymentOrder& AOrder) = 0;
  virtual bool BeforeImport();
  virtual void AfterExport(const String& AFileName);
  virtual bool CheckPaymentOrder(TNxVURPaymentOrder& AOrder);
  virtual void InitSupportedUFs(TStrings& AList) {}
  virtual bool SignExportFile(const String& AFileName, const String& AContent, String& ASignature);
  virtual void SolvePaymentOrderSaveFailureWRTSignature(const String& AFileName);
  virtual String GetDriverName() = 0;
  virtual TGUID GetDriverID() = 0;
  virtual TNxVURBank GetBankInfo() = 0;
  virtual TOwnedPtr<TNxVURPropertiesDialog> CreatePropertiesDialogForm() = 0;
  virtual int32_t GetSupportedStructureID() { return 1; }
  virtual int32_t GetWhoIsWho() { return 37004; }
  virtual void SetExtraProperty(const String& AName, const String& AValue);
  // The two roads; the document's cursor stands on its root element.
  virtual bool SendPaymentOrder(INxXMLDOMDocument& ADocument);
  // The payment road of the export: what loading the host's bytes into a document and
  // SendPaymentOrder give, the document parsed once and its rows read while it is
  // parsed, so it is never held whole (see TNxVURPaymentOrder::LoadFromBytes). A
  // document that does not parse raises as its load does, before anything else happens.
  bool SendPaymentOrderData(const void* AData, size_t ASize);
  virtual bool ReceiveBankStatement(INxXMLDOMDocument& ADocument);
  // The statement road of the export: what ReceiveBankStatement on a new document
  // "WEXO-QV-BankStatement" followed by StoreStatementDocument gives, the document's
  // bytes written straight into the received data without building its tree (see
  // TNxVURBankStatement::WriteDocument). False when the import ends early or fails
  // (reported); the received data then stays as it was.
  bool ReceiveBankStatementData();

  // ---- state
  TNxParameters& Params() { return *fParams; }
  TNxParameters& ExtraParameters() { return *fExtraParameters; }
  // The received data as a stream: the last statement document's bytes.
  TNRLMemoryStream& ReceivedData();
  // The received data's size in bytes.
  Int64 ReceivedDataSize() const;
  // Rewinds the received data and reads at most ASize bytes of it into ABuffer (nothing
  // for a negative size or a missing buffer); returns the bytes read. A buffer that takes
  // the whole of a statement document gets it written straight in, without a copy of
  // the whole in between.
  Integer CopyReceivedData(void* ABuffer, Integer ASize);
  const TStringList& PaymentOrderSupportedUFs() const { return *fPaymentOrderSupportedUFs; }
  Integer ExportFileCount() const { return fExportFileCount; }
  void SetExportFileCount(Integer AValue) { fExportFileCount = AValue; }

  // ---- helpers for concrete drivers
  bool IsRunVisual() const;
  static String ExtractFolder(const String& APath);
  String GetImportPath() const;
  String GetExportPath() const;
  String GetImportFileExt() const;
  String GetExportFileExt() const;
  String GetRunBeforeImport() const;
  String GetRunAfterExport() const;
  bool GetTrimZeros() const;
  // True when the folder exists; else reported: missing, or (with the system's reason)
  // not to be looked at.
  bool CheckImportDirectory(const String& AFolder);
  // False without a message for a blank name; true for a file with data within the limit
  // of a statement file (StatementFileLimit); else reported: missing, not to be looked at
  // (with the system's reason), no file with data (a folder counts as missing; a pipe,
  // device or socket is refused), or too large.
  bool CheckImportFile(const String& AFileName);
  // The same, where a blank name in a run without dialogs is reported with AMissingText (a
  // cancelled dialog stays without a word).
  bool CheckImportFileGiven(const String& AFileName, const char16_t* AMissingText);
  // The largest statement file read, or extracted from an archive: far more than the
  // movements of any statement take (its document would be past what the exports can
  // hand over, cMaxReceivedDataSize), so that a hostile file or archive is refused before
  // it is read or unpacked.
  static constexpr Int64 cMaxStatementFileSize = Int64(512) << 20;
  // The statement file's bytes converted to text by the import character set.
  String ReadStatementFile(const String& AFileName);
  // Writes one export file completely or not at all, counts it and reports it; never
  // raises.
  void WriteExportFile(const String& AFileName, const String& AContent);
  void WriteExportFile(const String& AFileName, TNxVURExportContent& AContent);
  // The names an export's files may take, in the order they are tried: the name at the
  // index, or a raise (naming what was asked for) when there is none left.
  using TExportFileNames = std::function<String(Integer AIndex)>;
  // Writes the files of one export all or none: each is signed and written beside its
  // name under a temporary name first; then each takes, in order, the first name of
  // ANames after the one the file before it took that no file has, in one step that never
  // replaces a file (of exports racing into one folder, each name goes to exactly one).
  // When a file cannot be written or placed, the files placed before it are removed again
  // and the failure is reported ("Result_State" "N"); nothing is counted then. Otherwise
  // each file is counted and reported and its after-export command runs. Never raises.
  // The names taken are returned (none on a failure).
  std::vector<String> WriteExportFiles(const std::vector<TNxVURExportContent*>& AContents, const TExportFileNames& ANames);

  // The statement road up to the parsing: runs the before-import command, chooses the
  // statement file (extracting an archive first) and reads it. False when the import
  // ends here; AText is the statement text otherwise (empty for an empty file, and
  // ASkipParsing then tells that the document stays as it is).
  bool PrepareStatementText(String& AText, bool& ASkipParsing);
  // Writes the statement document as UTF-16LE bytes into the received data. A failure
  // is reported like a failed parse and leaves the received data as it was.
  bool StoreStatementDocument(INxXMLDOMDocument& ADocument);
  // The largest statement document the exports can hand over: their sizes are 32-bit.
  static constexpr Int64 cMaxReceivedDataSize = 0x7FFFFFFF;
  // False, reported (Result_State "N"), for a document larger than ReceivedDataLimit.
  bool FitsReceivedData(Int64 ASize);

  // ---- reporting: the one place that chooses between a message box (visual mode) and
  // the result keys
  // A message of the driver and how it is told.
  struct TReport {
    String Text{};
    TNxMsgDlgType Kind = mdError;  // of the message box
    bool Failed = true;            // "Result_State" becomes "N" when it is recorded
    String Recorded{};             // recorded instead of Text, when given
    String Caption{};              // of the message box, when not the driver's name
    bool RaiseWhenVisual = false;  // visual mode: raised (Exception) instead of shown
  };
  // Visual mode: a message box of the report's kind with its caption (the driver's
  // name unless given) and text, or the text raised when the report asks so. Otherwise
  // the recorded text appended to "ErrorMessage_NV" (CR LF between lines) and, for a
  // failure, "Result_State" set to "N".
  void Report(const TReport& AReport);
  // A failed check: an error box, or the text (behind "<driver name>: " when
  // AWithDriverName) recorded with "Result_State" "N".
  void ReportFailure(const String& AText, bool AWithDriverName = false);
  // An information: an information box, or the text recorded ("Result_State" stays).
  void ReportInformation(const String& AText);

 protected:
  // cMaxReceivedDataSize; a test's driver gives a smaller one.
  virtual Int64 ReceivedDataLimit() const { return cMaxReceivedDataSize; }
  // cMaxStatementFileSize; a test's driver gives a smaller one.
  virtual Int64 StatementFileLimit() const { return cMaxStatementFileSize; }
  bool ConfirmOverwrite(const String& AFileName);
  String ChooseFile(const String& ACaption, const String& AMask);
  String StatementFileDescription(TDateTime AModified) const;

 private:
  // "ErrorMessage_NV" emptied, as each operation starts.
  void ClearErrorMessages();
  // The check and the export of a read order, shared by both payment roads.
  bool ExportOrder(TNxVURPaymentOrder& AOrder);

  // The statement road of both imports; AWrite writes the parsed statement, or is
  // given none when the statement file was empty. False when the import ends early or
  // fails (reported; a failure no step reported is reported as the import's).
  using TStatementWriter = std::function<void(std::unique_ptr<TNxVURBankStatement>)>;
  bool ReceiveStatement(const TStatementWriter& AWrite);
  // The zipped statement: chooses the archive, checks that it holds one file and
  // extracts it into the import folder. False when the import ends here (reported);
  // AExtractedFile is the extracted file otherwise.
  bool ExtractStatementArchive(String& AExtractedFile);
  // The file to import: in visual mode the one chosen in the file dialog (ACaption,
  // AMask); otherwise AExtractedFile when given, else the extra "ImportFile".
  String ChooseImportFile(const String& ACaption, const String& AMask, const String& AExtractedFile = String());
  // Parses the text with ParseStatement, gives its memory back and hands the statement
  // to AWrite; a failure is reported and gives false.
  bool ParseAndWriteStatement(String AText, const TStatementWriter& AWrite);
  // "Pri spracovaní obsahu výpisu došlo k chybe" with the failure's message.
  void ReportStatementFailure(const String& AMessage);

  std::unique_ptr<TNRLMemoryStream> fReceivedData;
  // The statement document received last, measured and not yet written into
  // fReceivedData: while there is one it is the received data (written into the stream
  // only when the stream is asked for).
  std::unique_ptr<TNxVURStatementDocument> fReceivedDocument;
  TOwnedPtr<TNxParameters> fParams;
  Integer fExportFileCount = 0;
  std::unique_ptr<TStringList> fPaymentOrderSupportedUFs;
  TOwnedPtr<TNxParameters> fExtraParameters;
};

// Raw texts of the driver base.
extern const char16_t* const SVURImportDirMissing;     // "Adresár %s neexistuje, ..."
extern const char16_t* const SVURFileMissing;          // "Súbor %s neexistuje."
extern const char16_t* const SVURImportDirInaccessible;  // "Adresár %s nie je prístupný (%s), ..."
extern const char16_t* const SVURFileInaccessible;     // "Súbor %s nie je prístupný (%s)."
extern const char16_t* const SVURNotARegularFile;      // "%s nie je súbor s dátami, ..."
extern const char16_t* const SVURStatementFileTooLarge;  // "Súbor %s má %s bajtov, viac ako ..."
extern const char16_t* const SVURNoImportFile;         // "Nie je zadaný súbor výpisu na import ..."
extern const char16_t* const SVURNoArchiveFile;        // "Nie je zadaný súbor archívu ..."
extern const char16_t* const SVURArchiveTargetExists;  // "Archív %s nie je možné rozbaliť: ..."
extern const char16_t* const SVURArchiveEmpty;         // "Archív %s neobsahuje ..."
extern const char16_t* const SVURArchiveManyFiles;     // "Archív %s obsahuje viac súborov ..."
extern const char16_t* const SVURStatementFailed;      // "Pri spracovaní obsahu výpisu ..."
extern const char16_t* const SVURImportFailed;         // "Pri importe bankového výpisu ..."
extern const char16_t* const SVURExportFailed;         // "Pri vytváraní súboru platobného príkazu ..."
extern const char16_t* const SVURFileNotDeleted;       // "Súbor %s nie je možné zmazať."
extern const char16_t* const SVURSignFailed;           // "Chyba pri podpisovaní platobného príkazu. %s"
extern const char16_t* const SVURExportWritten;        // "Bol vytvorený súbor s platobnými príkazmi:\r\n%s"
extern const char16_t* const SVUROverwriteQuestion;    // "Súbor %s existuje.\r\nSkutočne ho chcete prepísať?"
extern const char16_t* const SVURChooseArchive;        // "Vyberte súbor archívu s výpismi."
extern const char16_t* const SVURChooseStatement;      // "Vyberte súbor výpisu."
extern const char16_t* const SVURFileFromDay;          // "Z dňa: %s"
