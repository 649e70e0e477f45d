#include "nx/zud/streams/uFileUtils.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"

#include <cerrno>

namespace {

constexpr char16_t cNotAllowedChars[] = u"\\/:*?\"<>|";

[[noreturn]] void RaiseFileError(int AError, const String& AFileName) { RaiseLastOSError(AError, AFileName); }

}  // namespace

void CFxFile::Copy(const String& ASourceFile, const String& ATargetFile, bool ACanOverwrite) {
  if (!CopyFileTo(ASourceFile, ATargetFile, !ACanOverwrite)) RaiseFileError(errno, ATargetFile);
}

void CFxFile::Delete(const String& AFileName, bool AIgnoreError) {
  if (!RemoveFile(AFileName) && !AIgnoreError) RaiseFileError(errno, AFileName);
}

void CFxFile::Rename(const String& AOldName, const String& ANewName) {
  // Like the system's move: an entry already under the new name is never replaced.
  if (!MoveFileNoReplace(AOldName, ANewName)) RaiseFileError(errno, AOldName);
}

void CFxFile::Move(const String& ASrcFileName, const String& ADestFileName) {
  // The rename replaces an existing target in one step (its read-only mark does not
  // matter), so the target is never lost while the source stays.
  if (!RenameFile(ASrcFileName, ADestFileName)) RaiseFileError(errno, ASrcFileName);
}

String CFxFile::ExtractFileNameWithoutExt(const String& AName) {
  String name = ExtractFileName(AName);
  const size_t dot = name.rfind(u'.');
  if (dot != String::npos) name.erase(dot);
  return name;
}

String CFxFile::ReplaceNotAllowedChars(const String& AFileName, const String& AReplacement) {
  // One character after another, in the order of cNotAllowedChars: a replacement that
  // holds a character still to come is replaced in its turn.
  String r = AFileName;
  for (char16_t c : StringView(cNotAllowedChars)) {
    if (r.find(c) == String::npos) continue;
    String next;
    next.reserve(r.size());
    for (char16_t x : r) {
      if (x == c) next += AReplacement;
      else next += x;
    }
    r = std::move(next);
  }
  return r;
}

void CFxDirectory::Create(const String& APath) {
  errno = 0;
  if (!ForceDirectories(APath)) RaiseFileError(errno != 0 ? errno : ENOTDIR, APath);
}

void CFxDirectory::Empty(const String& APath, bool AIgnoreError) {
  int error = 0;
  String failed;
  RemoveFolderContents(APath, [&](const String& APathFailed, int AError) {
    if (AIgnoreError) return true;
    error = AError;
    failed = APathFailed;
    return false;
  });
  if (error != 0) RaiseFileError(error, failed);
}

void CFxDirectory::Delete(const String& APath, bool AIgnoreError) {
  Empty(APath, AIgnoreError);
  if (!RemoveDir(APath) && !AIgnoreError) RaiseFileError(errno, APath);
}
