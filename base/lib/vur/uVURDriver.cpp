#include "base/lib/vur/uVURDriver.h"

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/vur/uVURConsts.h"
#include "base/lib/vur/uMixFuncVUR.h"
#include "base/lib/vur/uVURFunc.h"
#include "base/lib/vur/uVURObj.h"
#include "base/lib/Core/data/uXML.h"
#include "nx/zud/iDateTime.h"
#include "nx/zud/iZUDEncodings.h"
#include "nx/zud/iZUDStrings.h"
#include "platform/AtomicFile.h"
#include "platform/DebugOutput.h"
#include "platform/DialogServices.h"
#include "platform/Files.h"
#include "platform/Streams.h"

#include <cstring>
#include <iterator>
#include <vector>

const char16_t* const SVURImportDirMissing = u"Adresár %s neexistuje, v operácii nie je možné pokračovať.";
const char16_t* const SVURFileMissing = u"Súbor %s neexistuje.";
const char16_t* const SVURArchiveEmpty =
    u"Archív %s neobsahuje žiadne súbory alebo je porušený. Import bude ukončený.";
const char16_t* const SVURArchiveManyFiles =
    u"Archív %s obsahuje viac súborov (%s). Importovať je možné len archív s jedným súborom výpisu. "
    u"Import bude ukončený.";
const char16_t* const SVURStatementFailed = u"Pri spracovaní obsahu výpisu došlo k chybe:\r\n%s";
const char16_t* const SVURCannotDelete = u"Súbor %s nie je možné zmazať.";
const char16_t* const SVURStatementTooLarge =
    u"Dokument výpisu má %s bajtov, viac ako je možné odovzdať (%s bajtov). Import bude ukončený.";
const char16_t* const SVURExportFailed = u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n%s";
const char16_t* const SVURSignFailed = u"Chyba pri podpisovaní platobného príkazu. %s";
const char16_t* const SVURExportWritten = u"Bol vytvorený súbor s platobnými príkazmi:\r\n%s";
const char16_t* const SVUROverwriteQuestion = u"Súbor %s existuje.\r\nSkutočne ho chcete prepísať?";
const char16_t* const SVURChooseArchive = u"Vyberte súbor archívu s výpismi.";
const char16_t* const SVURChooseStatement = u"Vyberte súbor výpisu.";
const char16_t* const SVURFileFromDay = u"Z dňa: %s";

namespace {

const char16_t* const kSEPACountries =
    u"BE|EE|FI|FR|IE|IT|CY|LT|LV|LU|MT|DE|NL|PT|AT|GR|SK|SI|ES|MC|AD|GB|BG|HR|HU|IS|DK|CZ|LI|NO|PL|RO|SM|SE|CH";

void SetStringParam(TNxParameters& aParams, const String& aName, const String& aValue) {
  aParams.GetOrCreateParam(dtString, aName)->SetAsString(aValue);
}

}  // namespace

TNxVURDriver::TNxVURDriver()
    : fReceivedData(std::make_unique<TNRLMemoryStream>()),
      fParams(std::unique_ptr<TNxParameters>(NxCreate<TNxParameters>())),
      fPaymentOrderSupportedUFs(std::make_unique<TStringList>()),
      fExtraParameters(std::unique_ptr<TNxParameters>(NxCreate<TNxParameters>())) {}

TNxVURDriver::~TNxVURDriver() = default;

void TNxVURDriver::AfterConstruction() {
  TObject::AfterConstruction();
  InitSupportedUFs(*fPaymentOrderSupportedUFs);
}

// ---------------------------------------------------------------------------
// Settings and extra properties

bool TNxVURDriver::IsRunVisual() const {
  return fExtraParameters->ParamAsString(vur_keys::RunVisual, String()) == u"A";
}

String TNxVURDriver::ExtractFolder(const String& aPath) { return ExtractFilePath(aPath); }

String TNxVURDriver::GetImportPath() const {
  String path = fExtraParameters->ParamAsString(vur_keys::ExtraImportPath, String());
  if (ZUDString::IsBlank(path)) path = ExtractFolder(fExtraParameters->ParamAsString(vur_keys::ExtraImportFile, String()));
  if (ZUDString::IsBlank(path)) path = fParams->ParamAsString(vur_keys::ImportPath, String());
  return NormalizeDirName(path);
}

String TNxVURDriver::GetExportPath() const {
  String path = fExtraParameters->ParamAsString(vur_keys::ExtraExportPath, String());
  if (ZUDString::IsBlank(path)) path = ExtractFolder(fExtraParameters->ParamAsString(vur_keys::ExtraExportFile, String()));
  if (ZUDString::IsBlank(path)) path = fParams->ParamAsString(vur_keys::ExportPath, String());
  return NormalizeDirName(path);
}

String TNxVURDriver::GetImportFileExt() const { return fParams->ParamAsString(vur_keys::ImportFileExt, String()); }
String TNxVURDriver::GetExportFileExt() const { return fParams->ParamAsString(vur_keys::ExportFileExt, String()); }
String TNxVURDriver::GetRunBeforeImport() const { return fParams->ParamAsString(vur_keys::RunBeforeImport, String()); }
String TNxVURDriver::GetRunAfterExport() const { return fParams->ParamAsString(vur_keys::RunAfterExport, String()); }
bool TNxVURDriver::GetTrimZeros() const { return fParams->ParamAsBoolean(vur_keys::TrimZeros, false); }

void TNxVURDriver::SetExtraProperty(const String& aName, const String& aValue) {
  fExtraParameters->NewFromDataType(dtString, aName)->SetAsString(aValue);
}

// ---------------------------------------------------------------------------
// Reporting

void TNxVURDriver::AddErrorMessage(const String& aText) { AddErrorMessageNV(fParams.get(), aText); }

void TNxVURDriver::SetResultStateFailed() { SetStringParam(*fParams, vur_keys::ResultState, u"N"); }

void TNxVURDriver::ReportFailure(const String& aText, bool aWithDriverName) {
  if (IsRunVisual()) {
    DialogServices()->ShowMessageBoxOk(GetDriverName(), aText, mdError);
    return;
  }
  AddErrorMessage(aWithDriverName ? GetDriverName() + u": " + aText : aText);
  SetResultStateFailed();
}

void TNxVURDriver::ReportInformation(const String& aText) {
  if (IsRunVisual())
    DialogServices()->ShowMessageBoxOk(GetDriverName(), aText, mdInformation);
  else
    AddErrorMessage(aText);
}

// ---------------------------------------------------------------------------
// Checks, commands and files

bool TNxVURDriver::CheckImportDirectory(const String& aFolder) {
  if (!aFolder.empty() && DirectoryExists(aFolder)) return true;
  ReportFailure(Format(SVURImportDirMissing, {aFolder}));
  return false;
}

bool TNxVURDriver::CheckImportFile(const String& aFileName) {
  if (ZUDString::IsBlank(aFileName)) return false;
  if (FileExists(aFileName)) return true;
  ReportFailure(Format(SVURFileMissing, {aFileName}));
  return false;
}

bool TNxVURDriver::BeforeImport() {
  String command = GetRunBeforeImport();
  if (!ZUDString::IsBlank(command)) RunCommand(command, GetImportPath(), String());
  return true;
}

void TNxVURDriver::AfterExport(const String& aFileName) {
  String command = GetRunAfterExport();
  if (!ZUDString::IsBlank(command)) RunCommand(command, ExtractFilePath(aFileName), ExtractFileName(aFileName));
}

bool TNxVURDriver::CheckPaymentOrder(TNxVURPaymentOrder&) { return true; }

bool TNxVURDriver::SignExportFile(const String&, const String&, String&) {
  return !fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false);
}

void TNxVURDriver::SolvePaymentOrderSaveFailureWRTSignature(const String&) {
  if (fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false))
    throw ENotImplemented(u"Je třeba implementovat metodu SolvePaymentOrderSaveFailureWRTSignature");
}

String TNxVURDriver::ReadStatementFile(const String& aFileName) {
  TFileStream stream(aFileName, fmOpenRead | fmShareExclusive);
  TBytes bytes(static_cast<size_t>(stream.Size()));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  bytes = CFxVUREncoding::BankStatementConvertCharSet(bytes, fParams.get(), vurWINDOWS_1250);
  String text(bytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  // A UTF-16 file may hold halves of pairs; the text is kept writable as XML (copied
  // only when it holds one).
  return HasUnpairedSurrogate(text) ? ReplaceUnpairedSurrogates(text) : text;
}

TBytes TNxVURDriver::ConvertPaymentOrderContent(const String& aContent) {
  return CFxVUREncoding::PaymentOrderConvertText(aContent, fParams.get());
}

bool TNxVURDriver::ConfirmOverwrite(const String& aFileName) {
  if (!FileExists(aFileName)) return true;
  return DialogServices()->ShowMessageBox(GetDriverName(), Format(SVUROverwriteQuestion, {aFileName}), mdExclamation,
                                          mdbYesNo, 2) == mrYes;
}

void TNxVURDriver::WriteFileBytes(const String& aFileName, const TBytes& aBytes) {
  // Written beside the target under a temporary name and renamed over it, so the file
  // exists completely or not at all. A file already there is deleted only once the new
  // content is complete on disk: a write that fails leaves it as it was.
  WriteFileAtomically(aFileName, aBytes, [&] {
    if (FileExists(aFileName) && !RemoveFile(aFileName)) {
      String text = Format(SVURCannotDelete, {aFileName});
      if (IsRunVisual()) throw Exception(text);
      AddErrorMessage(text);
      SetResultStateFailed();
    }
  });
}

void TNxVURDriver::WriteExportFile(const String& aFileName, const String& aContent) {
  if (!ConfirmOverwrite(aFileName)) return;
  bool signedOk = false;
  try {
    String signature;
    signedOk = SignExportFile(aFileName, aContent, signature);
    if (signedOk) {
      WriteFileBytes(aFileName, ConvertPaymentOrderContent(aContent));
      ++fExportFileCount;
      if (fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false)) signature = u"\r\n\r\n" + signature;
      ReportInformation(Format(SVURExportWritten, {aFileName}) + signature);
      AfterExport(aFileName);
    } else {
      String text = Format(SVURSignFailed, {signature});
      if (IsRunVisual()) {
        try {
          throw ENxVURDriverSign(text);
        } catch (const ENxVURDriverSign& e) {
          DialogServices()->ShowMessageBoxOk(GetDriverName(), e.Message(), mdInformation);
        }
      } else {
        AddErrorMessage(text);
        SetResultStateFailed();
      }
    }
  } catch (const Exception& e) {
    try {
      if (signedOk) SolvePaymentOrderSaveFailureWRTSignature(aFileName);
    } catch (const Exception&) {
      // The failure of the save is told below; this one only goes to the log.
      ReportUnraisedFailure(u"Undoing the signature of a failed export failed", std::current_exception());
    }
    String text = Format(SVURExportFailed, {e.Message()});
    if (IsRunVisual())
      DialogServices()->ShowMessageBoxOk(GetDriverName(), text, mdInformation);
    else {
      AddErrorMessage(text);
      SetResultStateFailed();
    }
  }
}

String TNxVURDriver::StatementFileDescription(TDateTime aModified) const {
  return Format(SVURFileFromDay, {CFxDateTime::FormatDateTime(u"dd.mm.yyyy", aModified)});
}

String TNxVURDriver::ChooseFile(const String& aCaption, const String& aMask) {
  return DialogServices()->ShowFileSelectionDialog(
      aCaption, GetImportPath(), aMask,
      [this](const TNxFileListEntry& aEntry) { return StatementFileDescription(aEntry.Modified); });
}

// ---------------------------------------------------------------------------
// The statement road

bool TNxVURDriver::PrepareStatementText(String& aText, bool& aSkipParsing) {
  aText.clear();
  aSkipParsing = false;
  SetStringParam(*fParams, vur_keys::ErrorMessageNV, String());
  if (!BeforeImport()) return false;

  String extractedFile;
  if (fParams->ParamAsBoolean(vur_keys::StatementZipped, false)) {
    const String zipExt = fParams->ParamAsString(vur_keys::StatementZipExt, u"ZIP");
    String archive;
    if (!CheckImportDirectory(GetImportPath())) return false;
    if (IsRunVisual())
      archive = ChooseFile(SVURChooseArchive, u"*." + zipExt);
    else
      archive = fExtraParameters->ParamAsString(vur_keys::ExtraImportFile, String());
    if (!CheckImportFile(archive)) return false;
    SetStringParam(*fParams, vur_keys::ZippedFileName, archive);
    TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
    // The entries the extraction writes as files (folder entries are skipped).
    std::vector<String> files;
    bool readable = true;
    try {
      zip->Open(archive, zfomRead);
      for (int32_t i = 0; i < zip->FileCount(); ++i) {
        const String name = zip->GetFileName(i);
        if (!name.empty() && name.back() != u'/' && name.back() != u'\\') files.push_back(name);
      }
    } catch (const Exception&) {
      readable = false;
    }
    if (!readable || files.empty()) {
      ReportFailure(Format(SVURArchiveEmpty, {archive}), true);
      return false;
    }
    // The file to read is the configured default statement file when the archive holds
    // it (the others are extracted beside it); otherwise an archive carries one
    // statement: of several, none is imported rather than all but the first being
    // dropped unseen.
    const String defaultName = fParams->ParamAsBoolean(vur_keys::SupportDefaultImportFileName, false)
                                   ? Trim(fParams->ParamAsString(vur_keys::DefaultImportFileName, String()))
                                   : String();
    auto baseName = [](const String& AName) {
      const size_t slash = AName.find_last_of(u"/\\");
      return slash == String::npos ? AName : AName.substr(slash + 1);
    };
    String statementFile = files.front();
    size_t defaults = 0;
    for (const String& name : files)
      if (!defaultName.empty() && baseName(name) == defaultName) {
        statementFile = name;
        ++defaults;
      }
    if (files.size() > 1 && defaults != 1) {
      String names;
      for (const String& name : files) names += (names.empty() ? String() : String(u", ")) + name;
      ReportFailure(Format(SVURArchiveManyFiles, {archive, names}), true);
      return false;
    }
    try {
      zip->ExtractAll(GetImportPath(), false);
    } catch (const Exception& e) {  // a file that cannot be written out fails the import
      ReportFailure(Format(SVURStatementFailed, {e.Message()}), true);
      return false;
    }
    zip->Close();
    // Without a dialog the statement is the archive's file, now extracted; the archive
    // itself is no statement text.
    extractedFile = GetImportPath() + baseName(statementFile);
  }

  if (fParams->ParamAsInteger(vur_keys::SEPAStatementMode, 0) == 1) return true;

  if (!CheckImportDirectory(GetImportPath())) return false;
  String fileName;
  if (!CFxVURUtil::ExistsDefaultImportFileName(fParams.get(), vur_keys::ImportPath, fileName)) {
    if (IsRunVisual())
      fileName = ChooseFile(SVURChooseStatement, u"*." + GetImportFileExt());
    else if (!extractedFile.empty())
      fileName = extractedFile;
    else
      fileName = fExtraParameters->ParamAsString(vur_keys::ExtraImportFile, String());
  }
  if (!CheckImportFile(fileName)) return false;
  SetStringParam(*fParams, vur_keys::StatementFileName, fileName);
  try {
    aText = ReadStatementFile(fileName);
  } catch (const Exception& e) {  // a file that cannot be read fails the import, as bad content does
    ReportFailure(Format(SVURStatementFailed, {e.Message()}), true);
    return false;
  }
  aSkipParsing = aText.empty();
  return true;
}


// ---------------------------------------------------------------------------
// The parts that work on the payment-order and statement objects and their XML.

bool TNxVURDriver::IsLocalPayment(const TNxVURPaymentOrderRow& aRow) {
  bool isLocal = false;
  if (!CFxHBDriverCommon::LocalPaymentAccordingDriver(aRow.PaymentType(), isLocal)) return isLocal;
  return SameText(aRow.Owner()->BankAccount()->BankCountryCode(), aRow.TargetBankAccount()->BankCountryCode());
}

bool TNxVURDriver::IsSEPACountry(const TNxVURPaymentOrderRow& aRow) {
  if (IsLocalPayment(aRow)) return false;
  const String code = aRow.TargetBankAccount()->BankCountryCode();
  return !code.empty() && String(kSEPACountries).find(code) != String::npos;
}

bool TNxVURDriver::IsNotEUR(const TNxVURPaymentOrderRow& aRow) { return aRow.CurrencyCode() != u"EUR"; }

bool TNxVURDriver::SendPaymentOrder(INxXMLDOMDocument& aDocument) {
  SetStringParam(*fParams, vur_keys::ErrorMessageNV, String());
  TNxVURPaymentOrder order;
  order.LoadFromXML(TIntfPtr<INxXMLDOMDocument>(&aDocument));
  return ExportOrder(order);
}

bool TNxVURDriver::SendPaymentOrderData(const void* aData, size_t aSize) {
  TNxVURPaymentOrder order;
  const TIntfPtr<INxXMLDOMDocument> document = order.ParseXML(aData, aSize);
  SetStringParam(*fParams, vur_keys::ErrorMessageNV, String());
  order.LoadFromXML(document);
  return ExportOrder(order);
}

bool TNxVURDriver::ExportOrder(TNxVURPaymentOrder& order) {
  if (!CheckPaymentOrder(order)) return false;
  fExportFileCount = 0;
  ExportPaymentOrder(order);
  return fExportFileCount > 0;
}

bool TNxVURDriver::ParseAndWriteStatement(const String& aText,
                                          const std::function<void(TNxVURBankStatement&)>& aWrite) {
  try {
    TNxVURBankStatement statement;
    ParseStatement(aText, statement);
    aWrite(statement);
    return true;
  } catch (const Exception& e) {
    ReportFailure(Format(SVURStatementFailed, {e.Message()}), true);
    return false;
  }
}

bool TNxVURDriver::FitsReceivedData(Int64 aSize) {
  if (aSize <= ReceivedDataLimit()) return true;
  ReportFailure(Format(SVURStatementTooLarge, {IntToStr(aSize), IntToStr(ReceivedDataLimit())}), true);
  return false;
}

bool TNxVURDriver::StoreStatementDocument(INxXMLDOMDocument& aDocument) {
  TBytes bytes;
  try {
    aDocument.SaveToBytes(bytes, 1200);
  } catch (const Exception& e) {
    ReportFailure(Format(SVURStatementFailed, {e.Message()}), true);
    return false;
  }
  if (!FitsReceivedData(Int64(bytes.size()))) return false;
  fReceivedData->SetSize(0);
  if (!bytes.empty()) fReceivedData->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  return true;
}

bool TNxVURDriver::ReceiveBankStatement(INxXMLDOMDocument& aDocument) {
  String text;
  bool skipParsing = false;
  if (!PrepareStatementText(text, skipParsing)) return false;
  if (skipParsing) return true;
  return ParseAndWriteStatement(text,
                                [&](TNxVURBankStatement& aStatement) { aStatement.SaveToXML(TIntfPtr<INxXMLDOMDocument>(&aDocument)); });
}

bool TNxVURDriver::ReceiveBankStatementData() {
  String text;
  bool skipParsing = false;
  if (!PrepareStatementText(text, skipParsing)) return false;
  // The document is written apart and takes the place of the received data only when it
  // is complete and the exports' sizes can carry it.
  auto document = std::make_unique<TNRLMemoryStream>();
  if (skipParsing) {
    TNxVURBankStatement().WriteDocument(*document, true);
  } else if (!ParseAndWriteStatement(text, [&](TNxVURBankStatement& aStatement) {
               // The text is parsed: its memory is given back before the document is written.
               String().swap(text);
               aStatement.WriteDocument(*document);
             })) {
    return false;
  }
  if (!FitsReceivedData(document->Size())) return false;
  fReceivedData = std::move(document);
  return true;
}
