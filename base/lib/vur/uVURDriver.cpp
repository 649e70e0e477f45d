#include "base/lib/vur/uVURDriver.h"

#include <algorithm>

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/vur/uVURConsts.h"
#include "base/lib/vur/uMixFuncVUR.h"
#include "base/lib/vur/uVURFunc.h"
#include "base/lib/vur/uVURObj.h"
#include "base/lib/Core/data/uXML.h"
#include "nx/zud/numbers/iDateTime.h"
#include "platform/runtime/Utf16.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/files/AtomicFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/DialogServices.h"
#include "platform/os/PageArena.h"
#include "platform/files/Files.h"
#include "platform/files/FileSystem.h"
#include "platform/runtime/Scope.h"
#include "platform/classes/Streams.h"
#include "platform/archives/ZipArchive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
const char16_t* const SVURImportFailed = u"Pri importe bankového výpisu došlo k chybe:\r\n%s";
const char16_t* const SVURStatementTooLarge =
    u"Dokument výpisu má %s bajtov, viac ako je možné odovzdať (%s bajtov). Import bude ukončený.";
const char16_t* const SVURExportFailed = u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n%s";
const char16_t* const SVURFileNotDeleted = u"Súbor %s nie je možné zmazať.";
const char16_t* const SVURSignFailed = u"Chyba pri podpisovaní platobného príkazu. %s";
const char16_t* const SVURExportWritten = u"Bol vytvorený súbor s platobnými príkazmi:\r\n%s";
const char16_t* const SVUROverwriteQuestion = u"Súbor %s existuje.\r\nSkutočne ho chcete prepísať?";
const char16_t* const SVURImportDirInaccessible =
    u"Adresár %s nie je prístupný (%s), v operácii nie je možné pokračovať.";
const char16_t* const SVURFileInaccessible = u"Súbor %s nie je prístupný (%s).";
const char16_t* const SVURNotARegularFile = u"%s nie je súbor s dátami, výpis z neho nie je možné čítať.";
const char16_t* const SVURStatementFileTooLarge =
    u"Súbor %s má %s bajtov, viac ako môže mať súbor výpisu (%s bajtov). Import bude ukončený.";
const char16_t* const SVURNoImportFile = u"Nie je zadaný súbor výpisu na import (ImportFile).";
const char16_t* const SVURNoArchiveFile = u"Nie je zadaný súbor archívu s výpismi na import (ImportFile).";
const char16_t* const SVURArchiveTargetExists =
    u"Archív %s nie je možné rozbaliť: súbor %s už existuje a jeho obsah je iný. Import bude ukončený.";
const char16_t* const SVURChooseArchive = u"Vyberte súbor archívu s výpismi.";
const char16_t* const SVURChooseStatement = u"Vyberte súbor výpisu.";
const char16_t* const SVURFileFromDay = u"Z dňa: %s";

namespace {

const char16_t* const kSEPACountries =
    u"BE|EE|FI|FR|IE|IT|CY|LT|LV|LU|MT|DE|NL|PT|AT|GR|SK|SI|ES|MC|AD|GB|BG|HR|HU|IS|DK|CZ|LI|NO|PL|RO|SM|SE|CH";

void SetStringParam(TNxParameters& AParams, const String& AName, const String& AValue) {
  AParams.GetOrCreateParam(dtString, AName)->SetAsString(AValue);
}

}  // namespace

TNxVURDriver::TNxVURDriver()
    : fReceivedData(std::make_unique<TNRLMemoryStream>()),
      fParams(NxCreateOwned<TNxParameters>()),
      fPaymentOrderSupportedUFs(std::make_unique<TStringList>()),
      fExtraParameters(NxCreateOwned<TNxParameters>()) {}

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

String TNxVURDriver::ExtractFolder(const String& APath) { return ExtractFilePath(APath); }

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

void TNxVURDriver::SetExtraProperty(const String& AName, const String& AValue) {
  fExtraParameters->NewFromDataType(dtString, AName)->SetAsString(AValue);
}

// ---------------------------------------------------------------------------
// Reporting

void TNxVURDriver::Report(const TReport& AReport) {
  if (IsRunVisual()) {
    if (AReport.RaiseWhenVisual) throw Exception(AReport.Text);
    DialogServices()->ShowMessageBoxOk(AReport.Caption.empty() ? GetDriverName() : AReport.Caption, AReport.Text,
                                       AReport.Kind);
    return;
  }
  AddErrorMessageNV(fParams.get(), AReport.Recorded.empty() ? AReport.Text : AReport.Recorded);
  if (AReport.Failed) SetStringParam(*fParams, vur_keys::ResultState, u"N");
}

void TNxVURDriver::ReportFailure(const String& AText, bool AWithDriverName) {
  Report({.Text = AText, .Recorded = AWithDriverName ? GetDriverName() + u": " + AText : String()});
}

void TNxVURDriver::ReportInformation(const String& AText) {
  Report({.Text = AText, .Kind = mdInformation, .Failed = false});
}

void TNxVURDriver::ReportStatementFailure(const String& AMessage) {
  ReportFailure(Format(SVURStatementFailed, {AMessage}), true);
}

void TNxVURDriver::ClearErrorMessages() { SetStringParam(*fParams, vur_keys::ErrorMessageNV, String()); }

// ---------------------------------------------------------------------------
// Checks, commands and files

namespace {
// The entry the name names (links followed); false with errno set when it cannot be looked at.
bool StatOf(const String& AName, struct stat& AStat) {
  return !AName.empty() && FsStat(StringToUtf8(AName).c_str(), &AStat) == 0;
}
// Whether a failed look at a name says that nothing is there (rather than that it could not
// be looked at: no right to, a name too long, links in a loop).
bool NothingThere(int AError) { return AError == ENOENT || AError == ENOTDIR; }
}  // namespace

bool TNxVURDriver::CheckImportDirectory(const String& AFolder) {
  struct stat st {};
  if (StatOf(AFolder, st)) {
    if (S_ISDIR(st.st_mode)) return true;
  } else if (!AFolder.empty() && !NothingThere(errno)) {
    ReportFailure(Format(SVURImportDirInaccessible, {AFolder, SysErrorMessage(errno)}));
    return false;
  }
  ReportFailure(Format(SVURImportDirMissing, {AFolder}));
  return false;
}

bool TNxVURDriver::CheckImportFile(const String& AFileName) {
  if (ZUDString::IsBlank(AFileName)) return false;
  struct stat st {};
  if (!StatOf(AFileName, st)) {
    if (NothingThere(errno))
      ReportFailure(Format(SVURFileMissing, {AFileName}));
    else
      ReportFailure(Format(SVURFileInaccessible, {AFileName, SysErrorMessage(errno)}));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    ReportFailure(Format(SVURFileMissing, {AFileName}));
    return false;
  }
  // A pipe, a device or a socket has no end to read to (a pipe nobody writes to would hold
  // the import forever).
  if (!S_ISREG(st.st_mode)) {
    ReportFailure(Format(SVURNotARegularFile, {AFileName}));
    return false;
  }
  if (st.st_size > StatementFileLimit()) {
    ReportFailure(Format(SVURStatementFileTooLarge,
                         {AFileName, IntToStr(Int64(st.st_size)), IntToStr(StatementFileLimit())}));
    return false;
  }
  return true;
}

bool TNxVURDriver::CheckImportFileGiven(const String& AFileName, const char16_t* AMissingText) {
  // A cancelled file dialog ends the import without a word; a run nobody watches that was
  // given no file is told so.
  if (ZUDString::IsBlank(AFileName) && !IsRunVisual()) {
    ReportFailure(AMissingText);
    return false;
  }
  return CheckImportFile(AFileName);
}

// A command that cannot be started (or split into arguments) goes to the log; the
// import goes on and the export stays written, as if the command had run.
bool TNxVURDriver::BeforeImport() {
  String command = GetRunBeforeImport();
  if (!ZUDString::IsBlank(command)) RunDriverCommand(u"The before-import command", command, GetImportPath(), String());
  return true;
}

void TNxVURDriver::AfterExport(const String& AFileName) {
  String command = GetRunAfterExport();
  if (!ZUDString::IsBlank(command))
    RunDriverCommand(u"The after-export command", command, ExtractFilePath(AFileName), ExtractFileName(AFileName));
}

bool TNxVURDriver::CheckPaymentOrder(TNxVURPaymentOrder&) { return true; }

bool TNxVURDriver::SignExportFile(const String&, const String&, String&) {
  return !fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false);
}

void TNxVURDriver::SolvePaymentOrderSaveFailureWRTSignature(const String&) {
  if (fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false))
    throw ENotImplemented(u"Je třeba implementovat metodu SolvePaymentOrderSaveFailureWRTSignature");
}

String TNxVURDriver::ReadStatementFile(const String& AFileName) {
  // Opened without waiting (a pipe put in the file's place since it was checked is no
  // file to wait for) and read only when it is a file with data, within the limit.
  const int fd = FsOpen(StringToUtf8(AFileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseLastOSError(errno, AFileName);
  TFinally closing([fd] { FsClose(fd); });
  struct stat st {};
  if (FsFstat(fd, &st) != 0) RaiseLastOSError(errno, AFileName);
  if (!S_ISREG(st.st_mode)) throw EFOpenError(Format(SVURNotARegularFile, {AFileName}));
  if (st.st_size > StatementFileLimit())
    throw EFOpenError(Format(SVURStatementFileTooLarge, {AFileName, IntToStr(Int64(st.st_size)), IntToStr(StatementFileLimit())}));
  THandleStream stream(fd);
  String text;
  {
    // The file's bytes, read into pages of their own (filled a huge page at a time, given
    // back whole once decoded).
    nx_os::TPageArena bytes;
    const size_t size = static_cast<size_t>(st.st_size);
    Byte* data = size ? bytes.AllocateArray<Byte>(size) : nullptr;
    if (size) stream.ReadBuffer(data, static_cast<NativeInt>(size));
    text = CFxVUREncoding::BankStatementText(data, size, fParams.get(), vurWINDOWS_1250);
  }
  // A UTF-16 file may hold halves of pairs; the text is kept writable as XML (copied
  // only when it holds one).
  if (HasUnpairedSurrogate(text)) return ReplaceUnpairedSurrogates(text);
  return text;
}

TNxVURExportContent::TNxVURExportContent(const TNxParameters* AParams, size_t AExpectedLength, const String& AFolder)
    : fParams(AParams) {
  try {
    fKeepText = fParams && fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false);
    if (!AFolder.empty()) fFolder = StringToUtf8(IncludeTrailingPathDelimiter(AFolder));
    // Room at once for what is known to come: the text where it is kept whole, the bytes
    // (a part of them where they are set aside), and the part waiting for its conversion
    // (never more than a part, see Add).
    if (fKeepText) fText.reserve(AExpectedLength);
    fPending.reserve(std::min(AExpectedLength, kConvertedPart));
    const bool wide = CFxVUREncoding::PaymentOrderEncoding(fParams) == vurUTF_16;
    const size_t bytes = AExpectedLength * (wide ? 2 : 1);
    fBytes.reserve(fFolder.empty() ? bytes : std::min(bytes, kSetAsidePart + kConvertedPart * 4));
  } catch (const Exception&) {
    fFailure = std::current_exception();
  }
}

TNxVURExportContent::~TNxVURExportContent() = default;

void TNxVURExportContent::Add(StringView ALine) {
  if (fKeepText) fText += ALine;
  // The part is converted before a line would take it past its size, so the waiting text
  // stays within the room made for it (a longer line alone goes past it).
  if (fPending.size() + ALine.size() > kConvertedPart) Convert(false);
  fPending += ALine;
  if (fPending.size() >= kConvertedPart) Convert(false);
}

void TNxVURExportContent::Convert(bool AAll) {
  if (fFailure || fPending.empty()) return;
  size_t count = fPending.size();
  // A high surrogate at the end waits for its other half.
  if (!AAll && IsHighSurrogate(fPending[count - 1])) --count;
  if (count == 0) return;
  try {
    const TBytes part = CFxVUREncoding::PaymentOrderConvertText(StringView(fPending).substr(0, count), fParams);
    fBytes.insert(fBytes.end(), part.begin(), part.end());
  } catch (const Exception&) {
    fFailure = std::current_exception();
    return;
  }
  fPending.erase(0, count);
  // A failure of the file set aside is kept and raised where the file is written, naming it.
  if (!fFolder.empty() && fBytes.size() >= kSetAsidePart) {
    if (!fScratch) fScratch = std::make_unique<TScratchFile>(fFolder);
    fScratch->Write(fBytes.data(), fBytes.size());
    fBytes.clear();
  }
}

const TBytes& TNxVURExportContent::Bytes() {
  Convert(true);
  if (fFailure) std::rethrow_exception(fFailure);
  return fBytes;
}

void TNxVURExportContent::WriteTo(const String& AFileName) {
  // Written beside the target under a temporary name and renamed over it, so the file
  // holds its old content or the complete new one, never neither: a file already there
  // is replaced by the rename itself, never deleted first. A write or rename that fails
  // leaves it as it was, and the failure tells why.
  Stage(AFileName)->Commit();
}

std::unique_ptr<TAtomicFileWriter> TNxVURExportContent::Stage(const String& AFileName) {
  Convert(true);
  if (fFailure) std::rethrow_exception(fFailure);
  auto writer = std::make_unique<TAtomicFileWriter>(AFileName);
  if (fScratch) writer->Take(*fScratch);
  writer->Write(fBytes.data(), fBytes.size());
  return writer;
}

bool TNxVURDriver::ConfirmOverwrite(const String& AFileName) {
  if (!FileExists(AFileName)) return true;
  return DialogServices()->ShowMessageBox(GetDriverName(), Format(SVUROverwriteQuestion, {AFileName}), mdExclamation,
                                          mdbYesNo, 2) == mrYes;
}

void TNxVURDriver::WriteExportFile(const String& AFileName, const String& AContent) {
  TNxVURExportContent content(fParams.get(), AContent.size());
  content.Add(AContent);
  WriteExportFile(AFileName, content);
}

void TNxVURDriver::WriteExportFile(const String& AFileName, TNxVURExportContent& AContent) {
  if (!ConfirmOverwrite(AFileName)) return;
  bool signedOk = false;
  try {
    String signature;
    signedOk = SignExportFile(AFileName, AContent.Text(), signature);
    if (!signedOk) {
      Report({.Text = Format(SVURSignFailed, {signature}), .Kind = mdInformation});
      return;
    }
    AContent.WriteTo(AFileName);
    ++fExportFileCount;
    if (fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false)) signature = u"\r\n\r\n" + signature;
    ReportInformation(Format(SVURExportWritten, {AFileName}) + signature);
  } catch (const Exception& e) {
    try {
      if (signedOk) SolvePaymentOrderSaveFailureWRTSignature(AFileName);
    } catch (const Exception&) {
      // The failure of the save is told below; this one only goes to the log.
      ReportUnraisedFailure(u"Undoing the signature of a failed export failed", std::current_exception());
    }
    Report({.Text = Format(SVURExportFailed, {e.Message()}), .Kind = mdInformation});
    return;
  }
  // The file is written and told: whatever becomes of the command after it goes to the log,
  // never to the export's result (a host that saw a failure would send the payments again).
  try {
    AfterExport(AFileName);
  } catch (const Exception&) {
    ReportUnraisedFailure(u"The after-export command failed", std::current_exception());
  }
}

std::vector<String> TNxVURDriver::WriteExportFiles(const std::vector<TNxVURExportContent*>& AContents,
                                                   const TExportFileNames& ANames) {
  // The names the files would take now, for their signatures (a name another export takes
  // meanwhile moves a file on to the next one).
  std::vector<String> planned;
  std::vector<String> signatures(AContents.size());
  std::vector<bool> signedOk(AContents.size(), false);
  bool allSigned = true;
  try {
    for (Integer index = 0; planned.size() < AContents.size(); ++index) {
      const String name = ANames(index);
      if (!FileExists(name)) planned.push_back(name);
    }
    for (size_t i = 0; i < AContents.size(); ++i) {
      signedOk[i] = SignExportFile(planned[i], AContents[i]->Text(), signatures[i]);
      if (!signedOk[i]) {
        Report({.Text = Format(SVURSignFailed, {signatures[i]}), .Kind = mdInformation});
        allSigned = false;
      }
    }
  } catch (const Exception& e) {
    Report({.Text = Format(SVURExportFailed, {e.Message()}), .Kind = mdInformation});
    allSigned = false;
  }
  auto undoSignatures = [&] {
    for (size_t i = 0; i < AContents.size() && i < planned.size(); ++i) {
      if (!signedOk[i]) continue;
      try {
        SolvePaymentOrderSaveFailureWRTSignature(planned[i]);
      } catch (const Exception&) {
        // The failure of the export is told by the caller; this one only goes to the log.
        ReportUnraisedFailure(u"Undoing the signature of a failed export failed", std::current_exception());
      }
    }
  };
  if (!allSigned) {
    undoSignatures();
    return {};
  }

  std::vector<String> placed;
  // Files placed before a failure are taken away again: an export is all its files or none
  // (a host told of a failure sends the order again, and would pay the placed one twice).
  auto removePlaced = [&] {
    for (const String& name : placed)
      if (!RemoveFile(name)) ReportFailure(Format(SVURFileNotDeleted, {name}));
    placed.clear();
  };
  try {
    std::vector<std::unique_ptr<TAtomicFileWriter>> staged;
    for (size_t i = 0; i < AContents.size(); ++i) staged.push_back(AContents[i]->Stage(planned[i]));
    Integer index = 0;
    for (auto& writer : staged) {
      for (;;) {
        const String name = ANames(index++);
        if (!writer->CommitNew(name)) continue;
        placed.push_back(name);
        break;
      }
    }
  } catch (const Exception& e) {
    removePlaced();
    undoSignatures();
    Report({.Text = Format(SVURExportFailed, {e.Message()}), .Kind = mdInformation});
    return {};
  } catch (...) {
    removePlaced();
    throw;
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    ++fExportFileCount;
    String signature = signatures[i];
    if (fParams->ParamAsBoolean(vur_keys::SupportExportSignature, false)) signature = u"\r\n\r\n" + signature;
    ReportInformation(Format(SVURExportWritten, {placed[i]}) + signature);
  }
  // The files are written and told: whatever becomes of the commands after them goes to the
  // log, never to the export's result (a host that saw a failure would send the payments
  // again).
  for (const String& name : placed) {
    try {
      AfterExport(name);
    } catch (const Exception&) {
      ReportUnraisedFailure(u"The after-export command failed", std::current_exception());
    }
  }
  return placed;
}

String TNxVURDriver::StatementFileDescription(TDateTime AModified) const {
  return Format(SVURFileFromDay, {CFxDateTime::FormatDateTime(u"dd.mm.yyyy", AModified)});
}

String TNxVURDriver::ChooseFile(const String& ACaption, const String& AMask) {
  return DialogServices()->ShowFileSelectionDialog(
      ACaption, GetImportPath(), AMask,
      [this](const TNxFileListEntry& AEntry) { return StatementFileDescription(AEntry.Modified); }, fParams.get());
}

// ---------------------------------------------------------------------------
// The statement road

String TNxVURDriver::ChooseImportFile(const String& ACaption, const String& AMask, const String& AExtractedFile) {
  if (IsRunVisual()) return ChooseFile(ACaption, AMask);
  if (!AExtractedFile.empty()) return AExtractedFile;
  return fExtraParameters->ParamAsString(vur_keys::ExtraImportFile, String());
}

bool TNxVURDriver::ExtractStatementArchive(String& AExtractedFile) {
  const String zipExt = fParams->ParamAsString(vur_keys::StatementZipExt, u"ZIP");
  if (!CheckImportDirectory(GetImportPath())) return false;
  const String archive = ChooseImportFile(SVURChooseArchive, u"*." + zipExt);
  if (!CheckImportFileGiven(archive, SVURNoArchiveFile)) return false;
  SetStringParam(*fParams, vur_keys::ZippedFileName, archive);
  auto reportArchive = [&] { ReportFailure(Format(SVURArchiveEmpty, {archive}), true); };
  TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
  // The entries the extraction writes as files (folder entries are skipped).
  std::vector<String> files;
  String tooLarge;  // a file larger than any statement, and its size
  Int64 tooLargeSize = 0;
  try {
    zip->Open(archive, zfomRead);
    for (int32_t i = 0; i < zip->FileCount(); ++i) {
      if (zip->IsFolder(i)) continue;
      files.push_back(zip->GetFileName(i));
      if (zip->GetUncompressSize(i) > StatementFileLimit() && tooLarge.empty()) {
        tooLarge = files.back();
        tooLargeSize = zip->GetUncompressSize(i);
      }
    }
  } catch (const Exception&) {
    files.clear();
  }
  if (files.empty()) {
    reportArchive();
    return false;
  }
  // Nothing is unpacked past the size a statement never reaches (an entry never yields more
  // than it declares).
  if (!tooLarge.empty()) {
    ReportFailure(Format(SVURStatementFileTooLarge, {archive + u": " + tooLarge, IntToStr(tooLargeSize),
                                                     IntToStr(StatementFileLimit())}),
                  true);
    return false;
  }
  // The file to read is the configured default statement file when the archive holds
  // it once (the others are extracted beside it). Otherwise, in visual mode every file is
  // extracted and the user chooses in the file dialog; without a dialog an archive carries
  // one statement: of several, none is imported rather than all but one being dropped
  // unseen. The default file twice leaves undecided which one is meant, in either mode.
  const String defaultName = fParams->ParamAsBoolean(vur_keys::SupportDefaultImportFileName, false)
                                 ? Trim(fParams->ParamAsString(vur_keys::DefaultImportFileName, String()))
                                 : String();
  String statementFile = files.front();
  size_t defaults = 0;
  for (const String& name : files)
    if (!defaultName.empty() && TZipArchive::BareName(name) == defaultName) {
      statementFile = name;
      ++defaults;
    }
  if (files.size() > 1 && (defaults > 1 || (defaults == 0 && !IsRunVisual()))) {
    String names;
    for (const String& name : files) names += (names.empty() ? String() : String(u", ")) + name;
    ReportFailure(Format(SVURArchiveManyFiles, {archive, names}), true);
    return false;
  }
  try {
    zip->ExtractAll(GetImportPath(), false);
  } catch (const EExtractZipFile&) {  // an entry that is damaged or would replace the archive
    reportArchive();
    return false;
  } catch (const EZipTargetExists& e) {  // nothing in the import folder is replaced
    ReportFailure(Format(SVURArchiveTargetExists, {archive, e.Message()}), true);
    return false;
  } catch (const Exception& e) {  // a file that cannot be written out fails the import
    ReportStatementFailure(e.Message());
    return false;
  }
  zip->Close();
  // Without a dialog the statement is the archive's file, now extracted; the archive
  // itself is no statement text.
  AExtractedFile = GetImportPath() + TZipArchive::BareName(statementFile);
  return true;
}

bool TNxVURDriver::PrepareStatementText(String& AText, bool& ASkipParsing) {
  AText.clear();
  ASkipParsing = false;
  ClearErrorMessages();
  if (!BeforeImport()) return false;

  String extractedFile;
  if (fParams->ParamAsBoolean(vur_keys::StatementZipped, false) && !ExtractStatementArchive(extractedFile))
    return false;

  if (fParams->ParamAsInteger(vur_keys::SEPAStatementMode, 0) == 1) return true;

  if (!CheckImportDirectory(GetImportPath())) return false;
  String fileName;
  if (!CFxVURUtil::ExistsDefaultImportFileName(fParams.get(), vur_keys::ImportPath, fileName))
    fileName = ChooseImportFile(SVURChooseStatement, u"*." + GetImportFileExt(), extractedFile);
  if (!CheckImportFileGiven(fileName, SVURNoImportFile)) return false;
  SetStringParam(*fParams, vur_keys::StatementFileName, fileName);
  try {
    AText = ReadStatementFile(fileName);
  } catch (const Exception& e) {  // a file that cannot be read fails the import, as bad content does
    ReportStatementFailure(e.Message());
    return false;
  }
  ASkipParsing = AText.empty();
  return true;
}

bool TNxVURDriver::ParseAndWriteStatement(String AText, const TStatementWriter& AWrite) {
  try {
    auto statement = std::make_unique<TNxVURBankStatement>();
    ParseStatement(AText, *statement);
    // The text is parsed: its memory is given back before the statement is written.
    String().swap(AText);
    AWrite(std::move(statement));
    return true;
  } catch (const Exception& e) {
    ReportStatementFailure(e.Message());
    return false;
  }
}

bool TNxVURDriver::ReceiveStatement(const TStatementWriter& AWrite) {
  // A failure that no step reported itself (one raised inside the file dialog, say) is
  // reported here: the import never ends without a word. The silent abort stays silent.
  try {
    String text;
    bool skipParsing = false;
    if (!PrepareStatementText(text, skipParsing)) return false;
    if (skipParsing) {
      AWrite(nullptr);
      return true;
    }
    return ParseAndWriteStatement(std::move(text), AWrite);
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    ReportFailure(Format(SVURImportFailed, {ExceptionMessageOf(std::current_exception())}), true);
    return false;
  }
}

bool TNxVURDriver::ReceiveBankStatement(INxXMLDOMDocument& ADocument) {
  // An empty statement file leaves the document as it is, its root alone.
  return ReceiveStatement([&](std::unique_ptr<TNxVURBankStatement> AStatement) {
    if (AStatement) AStatement->SaveToXML(TIntfPtr<INxXMLDOMDocument>(&ADocument));
  });
}

bool TNxVURDriver::ReceiveBankStatementData() {
  // The document is measured apart and takes the place of the received data only when
  // it is whole and the exports' sizes can carry it; its bytes are written when they are
  // fetched (CopyReceivedData), straight into the host's buffer. An empty statement file
  // gives the document of the root element alone.
  std::unique_ptr<TNxVURStatementDocument> document;
  const bool received = ReceiveStatement([&](std::unique_ptr<TNxVURBankStatement> AStatement) {
    document = std::make_unique<TNxVURStatementDocument>(std::move(AStatement));
  });
  if (!received) return false;
  if (!FitsReceivedData(document->Size())) return false;
  fReceivedDocument = std::move(document);
  return true;
}

TNRLMemoryStream& TNxVURDriver::ReceivedData() {
  if (fReceivedDocument) {
    // Written apart, so a failure leaves the received data as it was.
    auto stream = std::make_unique<TNRLMemoryStream>();
    stream->SetSizeForOverwrite(fReceivedDocument->Size());  // the document fills every byte
    fReceivedDocument->WriteTo(stream->Memory());
    stream->SetPosition(stream->Size());
    fReceivedData = std::move(stream);
    fReceivedDocument.reset();
  }
  return *fReceivedData;
}

Int64 TNxVURDriver::ReceivedDataSize() const {
  return fReceivedDocument ? fReceivedDocument->Size() : fReceivedData->Size();
}

Integer TNxVURDriver::CopyReceivedData(void* ABuffer, Integer ASize) {
  if (ASize < 0 || (ASize > 0 && !ABuffer)) return 0;
  if (fReceivedDocument && ASize >= fReceivedDocument->Size()) {
    fReceivedDocument->WriteTo(ABuffer);
    return static_cast<Integer>(fReceivedDocument->Size());
  }
  TNRLMemoryStream& data = ReceivedData();
  data.SetPosition(0);
  return data.Read(ABuffer, ASize);
}

bool TNxVURDriver::FitsReceivedData(Int64 ASize) {
  if (ASize <= ReceivedDataLimit()) return true;
  ReportFailure(Format(SVURStatementTooLarge, {IntToStr(ASize), IntToStr(ReceivedDataLimit())}), true);
  return false;
}

bool TNxVURDriver::StoreStatementDocument(INxXMLDOMDocument& ADocument) {
  TBytes bytes;
  try {
    ADocument.SaveToBytes(bytes, 1200);
  } catch (const Exception& e) {
    ReportStatementFailure(e.Message());
    return false;
  }
  if (!FitsReceivedData(Int64(bytes.size()))) return false;
  fReceivedDocument.reset();
  fReceivedData->SetSize(0);
  if (!bytes.empty()) fReceivedData->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  return true;
}

// ---------------------------------------------------------------------------
// The parts that work on the payment-order and statement objects and their XML.

bool TNxVURDriver::IsLocalPayment(const TNxVURPaymentOrderRow& ARow) {
  bool isLocal = false;
  if (!CFxHBDriverCommon::LocalPaymentAccordingDriver(ARow.PaymentType(), isLocal)) return isLocal;
  return SameText(ARow.Owner()->BankAccount()->BankCountryCode(), ARow.TargetBankAccount()->BankCountryCode());
}

bool TNxVURDriver::IsSEPACountry(const TNxVURPaymentOrderRow& ARow) {
  if (IsLocalPayment(ARow)) return false;
  const StringView code = ARow.TargetBankAccount()->BankCountryCode();
  return !code.empty() && StringView(kSEPACountries).find(code) != StringView::npos;
}

bool TNxVURDriver::IsNotEUR(const TNxVURPaymentOrderRow& ARow) { return ARow.CurrencyCode() != u"EUR"; }

bool TNxVURDriver::SendPaymentOrder(INxXMLDOMDocument& ADocument) {
  ClearErrorMessages();
  TNxVURPaymentOrder order;
  order.LoadFromXML(TIntfPtr<INxXMLDOMDocument>(&ADocument));
  return ExportOrder(order);
}

bool TNxVURDriver::SendPaymentOrderData(const void* AData, size_t ASize) {
  TNxVURPaymentOrder order;
  // The operation starts once the document has parsed, as it starts on the host's road
  // once the document is loaded.
  order.LoadFromBytes(AData, ASize, [this] { ClearErrorMessages(); });
  return ExportOrder(order);
}

bool TNxVURDriver::ExportOrder(TNxVURPaymentOrder& AOrder) {
  if (!CheckPaymentOrder(AOrder)) return false;
  fExportFileCount = 0;
  ExportPaymentOrder(AOrder);
  return fExportFileCount > 0;
}
