/*
 * Walks a folder tree and reports its files through events. Iterate moves the status from idle to
 * active, raises OnActivate, lets IterateFolder call itself for each subfolder and ends with
 * OnTerminate. Each file passes DoAddFileQuery first, and DoAddFile follows only if the query left
 * it allowed. The status ties the parts together: the setters and Iterate demand idle, and Cancel
 * changes it so that every level of the recursion stops.
 */
#include "nx/ncl/uNCLFileIterator.h"

#include "platform/files/FileSystem.h"

#include <ctime>

const char16_t* const SNCLFileIteratorCannotChange =
    u"Nie je možné meniť nastavenie v priebehu vyhľadávania, skúste zmenu vykonať neskôr.";
const char16_t* const SNCLFileIteratorNotAvailable =
    u"Vyhľadávanie súborov nie je v tejto chvíli dostupné, skúste ich spustiť neskôr.";

// The date packs year-1980, month and day as 7, 4 and 5 bits, the time hour, minute and half
// seconds as 5, 6 and 5 bits. For 2024-03-15 13:45:30 local time the date is 44<<9 | 3<<5 | 15 =
// 0x586F and the time 13<<11 | 45<<5 | 15 = 0x6DAF, so the result is 0x586F6DAF. Odd seconds are
// rounded down to even ones.
Integer UnixTimeToDosDateTime(Int64 ASeconds) {
  const time_t secs = static_cast<time_t>(ASeconds);
  struct tm local {};
  if (!localtime_r(&secs, &local)) return 0;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return 0;
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return static_cast<Integer>(date << 16 | time);
}

TNCLCustFileIterator::TNCLCustFileIterator(TComponent* AOwner)
    : TComponent(AOwner), FOptions{fiPath, fiDetails, fiRecurseFolders}, FRootFolder(u"C:") {}

// The walk reads FOptions anew for each entry, so a change halfway would mix two settings in one
// run. A cancelled walk still counts as busy until Iterate has returned.
void TNCLCustFileIterator::CheckIdle() const {
  if (!IsIdle()) throw ENCLFileIteratorError(SNCLFileIteratorCannotChange);
}

void TNCLCustFileIterator::SetOptions(TNCLFileIteratorOptions Value) {
  CheckIdle();
  FOptions = Value;
}

void TNCLCustFileIterator::SetRootFolder(const String& Value) {
  CheckIdle();
  FRootFolder = Value;
}

void TNCLCustFileIterator::Iterate() {
  if (!IsIdle()) throw ENCLFileIteratorError(SNCLFileIteratorNotAvailable);
  // Leaves before the status changes, so OnActivate and OnTerminate are not raised either.
  if (!OnAddFile && !OnAddFileQuery) return;
  FStatus = TNCLFileIteratorStatus::fsActive;
  // Resets the status on every way out, exceptions included. It runs after DoTerminate, so an
  // OnTerminate handler still finds the iterator busy and cannot start another walk from there.
  struct TBackToIdle {
    TNCLFileIteratorStatus& status;
    ~TBackToIdle() { status = TNCLFileIteratorStatus::fsIdle; }
  } backToIdle{FStatus};
  try {
    DoActivate();
    IterateFolder(FRootFolder);
  } catch (...) {
    // The walk's own failure is the one the caller sees.
    try {
      DoTerminate();
    } catch (...) {
      // Best-effort clean-up: a failing end handler gives way to the walk's failure.
    }
    throw;
  }
  // Stands outside the try block so that a failing end handler reaches the caller and is not
  // called a second time. A cancelled walk comes through here too.
  DoTerminate();
}

void TNCLCustFileIterator::Cancel() {
  // Cancelling an idle iterator must change nothing: a status left at terminated would make the
  // next Iterate throw.
  if (FStatus == TNCLFileIteratorStatus::fsActive) FStatus = TNCLFileIteratorStatus::fsTerminated;
}

void TNCLCustFileIterator::IterateFolder(String AFolder) {
  // One trailing delimiter goes (the file-system root keeps its own).
  if (AFolder.size() > 1 && AFolder.back() == u'/') AFolder.pop_back();
  const String prefix = AFolder == u"/" ? AFolder : AFolder + u"/";
  DIR* dir = FsOpendir(StringToUtf8(AFolder).c_str());
  // A folder that cannot be opened is skipped silently; if it is the root, the walk ends normally
  // without any file.
  if (!dir) return;
  struct TCloser {
    DIR* d;
    ~TCloser() { FsClosedir(d); }
  } closer{dir};
  while (FStatus != TNCLFileIteratorStatus::fsTerminated) {
    const struct dirent* entry = FsReaddir(dir);
    if (!entry) break;
    const String name = Utf8ToString(entry->d_name);
    const String path = prefix + name;
    const std::string nativePath = StringToUtf8(prefix) + entry->d_name;
    struct stat st {};
    if (FsLstat(nativePath.c_str(), &st) != 0) continue;  // gone since it was listed
    bool isFolder = S_ISDIR(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
      // A link is never followed; a link to a folder is no file either.
      struct stat target {};
      if (FsStat(nativePath.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) continue;
    }
    if (isFolder) {
      // The dot test keeps out "." and "..", which would recurse without end, and with them every
      // folder whose name starts with a dot. Folders themselves are not reported.
      if (!name.empty() && name[0] != u'.' && FOptions.Contains(fiRecurseFolders)) IterateFolder(path);
      continue;
    }
    TNCLFileInfo info;
    if (FOptions.Contains(fiDetails)) {
      // Sizes wrap at 32 bits: 5 GiB is given as 1 GiB, and 3 GiB comes out negative.
      info.Size = static_cast<Integer>(static_cast<uint32_t>(static_cast<uint64_t>(st.st_size)));
      info.Time = UnixTimeToDosDateTime(st.st_mtim.tv_sec);
      if ((st.st_mode & S_IWUSR) == 0) info.Attr |= faReadOnly;
      if (!name.empty() && name[0] == u'.') info.Attr |= faHidden;
    }
    // Starts as true so that files are added when no query handler is set.
    bool canAdd = true;
    const String reported = FOptions.Contains(fiPath) ? path : name;
    DoAddFileQuery(reported, info, canAdd);
    if (canAdd) DoAddFile(reported, info);
  }
}

void TNCLCustFileIterator::DoAddFile(const String& FileName, const TNCLFileInfo& FileInfo) {
  if (OnAddFile) OnAddFile(this, FileName, FileInfo);
}

void TNCLCustFileIterator::DoAddFileQuery(const String& FileName, const TNCLFileInfo& FileInfo, bool& CanAdd) {
  if (OnAddFileQuery) OnAddFileQuery(this, FileName, FileInfo, CanAdd);
}

void TNCLCustFileIterator::DoActivate() {
  if (OnActivate) OnActivate(this);
}

void TNCLCustFileIterator::DoTerminate() {
  if (OnTerminate) OnTerminate(this);
}
