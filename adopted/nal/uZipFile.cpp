/*
 * Wraps one TZipArchive in a cycle of opening, working and closing. Open or OpenBytes creates the
 * archive and installs the failure handler; the other operations reach it through Archive(), which
 * asserts that one is open. Close saves the archive and lets it go, and the destructor does the
 * same for one left open.
 */
#include "adopted/nal/uZipFile.h"

#include <algorithm>

#include "platform/runtime/DateUtils.h"
#include "platform/os/DebugOutput.h"
#include "platform/files/Files.h"
#include "platform/archives/ZipArchive.h"

const char16_t* const SZipFileExtractError = u"Nie je možné rozbaliť súbor %s.";
const char16_t* const SZipFileError = u"Nastala chyba pri práci so súborom %s.";

namespace {

uint32_t FileModeOf(TNxZipFileOpenMode mode) {
  switch (mode) {
    case zfomRead: return TZipArchive::fmOpenRead;
    case zfomReadWrite: return TZipArchive::fmOpenReadWrite;
    case zfomWrite: return TZipArchive::fmCreate;
  }
  NX_ASSERT(false, u"Unknown zip file open mode");
}

}  // namespace

TNxZipFile::TNxZipFile() = default;

TNxZipFile::~TNxZipFile() {
  try {
    Close();
  } catch (...) {
    // Freeing must not throw: the archive's failed save is reported.
    ReportUnraisedFailure(u"TNxZipFile: saving the archive while freeing it failed", std::current_exception());
  }
}

TZipArchive& TNxZipFile::Archive() {
  NX_ASSERT(fZipFile != nullptr, u"Zip archive is not open");
  return *fZipFile;
}

void TNxZipFile::InstallHandlers() {
  // Throwing from the handler turns the failure of an item into an exception for the caller, with
  // its own type for extraction. The archive's message text is not passed on.
  fZipFile->OnProcessItemFailure = [](const TZipItem& item, TZipProcessType kind, const String&) {
    if (kind == TZipProcessType::ptExtract) throw EExtractZipFile(Format(SZipFileExtractError, {item.FileName}));
    throw EZipFile(Format(SZipFileError, {item.FileName}));
  };
}

String TNxZipFile::GetPassword() { return Archive().Password; }
// The password belongs to the open archive object, so it must be set after opening and again after
// each reopening.
void TNxZipFile::SetPassword(const String& value) { Archive().Password = value; }

String TNxZipFile::GetFileName(int32_t index) { return Archive().Item(index).DiskFileName; }

int32_t TNxZipFile::GetFileCount() { return Archive().Count(); }

bool TNxZipFile::IsFolder(int32_t index) {
  TZipArchive& a = Archive();
  return index >= 0 && index < a.Count() && a.Item(index).IsDirectory();
}

int32_t TNxZipFile::GetModifiedDateTime(int32_t index) {
  TZipArchive& a = Archive();
  if (index < 0 || index >= a.Count()) return 0;
  // The packed DOS value is passed on bit for bit, not as seconds; dates from 2044 on set its top
  // bit and come out negative.
  return static_cast<int32_t>(a.Item(index).DosDateTime);
}

int64_t TNxZipFile::GetUncompressSize(int32_t index) {
  TZipArchive& a = Archive();
  if (index < 0 || index >= a.Count()) return 0;
  // The size is capped before the cast, since a larger unsigned value would turn negative.
  return static_cast<int64_t>(std::min<uint64_t>(a.Item(index).UncompressedSize, INT64_MAX));
}

void TNxZipFile::Open(const String& fileName, TNxZipFileOpenMode mode) {
  // The mode counts only for an existing file; a missing one starts a new archive, even with
  // zfomRead. Close a former archive first, as the assignment replaces it without calling Save.
  if (FileExists(fileName)) {
    fZipFile = std::make_unique<TZipArchive>(fileName, FileModeOf(mode));
    fZipFile->Load();
  } else {
    fZipFile = std::make_unique<TZipArchive>(fileName, FileModeOf(zfomWrite));
  }
  InstallHandlers();
}

void TNxZipFile::OpenBytes(const TBytes& archive) {
  fZipFile = std::make_unique<TZipArchive>(archive);
  fZipFile->Load();
  InstallHandlers();
}

void TNxZipFile::Close() {
  if (!fZipFile) return;
  // The archive is taken out of the field before saving, so if Save throws, the object is already
  // closed and the destructor does not save a second time.
  std::unique_ptr<TZipArchive> a = std::move(fZipFile);
  a->Save();
}

void TNxZipFile::Read(const String& entryName, TBytes& target) {
  TZipArchive& a = Archive();
  int index = a.FindFile(entryName);
  if (index < 0) throw EZipFile(Format(SZipFileError, {entryName}));
  a.ExtractToBytes(index, target);
}

// The entry at the index itself: going by its name would read the first entry of that
// name, which another entry of the archive may carry too.
void TNxZipFile::Read(int32_t index, TBytes& target) { Archive().ExtractToBytes(index, target); }

void TNxZipFile::Add(const String& fileName, const String& archiveName) {
  std::string bytes;
  if (!ReadFileContent(fileName, bytes)) throw EZipFile(Format(SZipFileError, {fileName}));
  // The whole file is held in memory, twice for a moment, before it is added.
  const TBytes data(bytes.begin(), bytes.end());
  AddBytes(data, archiveName.empty() ? TZipArchive::BareName(fileName) : archiveName);
}

void TNxZipFile::AddBytes(const TBytes& source, const String& archiveName) {
  // The entry is stamped with the current time, also for files coming through Add, whose own
  // modification time is not used.
  Archive().AddFromBytes(archiveName, source, Now());
}

int32_t TNxZipFile::IndexOf(const String& entryName) { return Archive().FindFile(entryName); }

void TNxZipFile::Extract(const String& entryName, const String& folder, bool createSubfolders) {
  TZipArchive& a = Archive();
  a.RestorePath = true;
  a.CreateDirs = createSubfolders;
  a.BaseDirectory = folder;
  // Without subfolders the entry "docs/a.txt" is written by its bare name, "a.txt", straight into
  // the folder. The lookup below still needs the full entry name.
  String target = createSubfolders ? entryName : TZipArchive::BareName(entryName);
  int index = IndexOf(entryName);
  // An unknown entry is passed over silently, whereas Read by name raises EZipFile.
  if (index >= 0) a.ExtractAt(index, target);
}

void TNxZipFile::ExtractAll(const String& folder, bool createSubfolders) {
  TZipArchive& a = Archive();
  a.RestorePath = true;
  // These settings stay on the archive after the call, so both extracting methods set all three
  // each time.
  a.CreateDirs = createSubfolders;
  a.BaseDirectory = folder;
  a.ExtractFiles(u"*.*");
}

TIntfPtr<INxZipFile> CfxZipFileFactory::NewZipFile() { return new TNxZipFile(); }
