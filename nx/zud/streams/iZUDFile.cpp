/*
 * Works on paths as text and asks the file system for existence, sizes, listings and special
 * folders. Splitting a path serves the ellipsis shortening, while relative paths are built by
 * comparing lists of components. Both JoinPath forms run through one template and so follow the
 * same rules. No state is kept between calls.
 */
#include "nx/zud/streams/iZUDFile.h"

#include "nx/zud/text/iZUDStringConvert.h"
#include "platform/text/Masks.h"
#include "platform/os/Module.h"
#include "platform/files/SpecialFolders.h"

#include <cstdlib>

namespace {

constexpr const char16_t* kPackageFile = u"zud280.bpl";

std::vector<String> PathComponents(const String& APath) {
  std::vector<String> parts;
  size_t i = 0;
  // Reaching the end sets i to size + 1, which ends the loop. Empty components are dropped, so
  // "/a//b/" gives "a" and "b".
  while (i <= APath.size()) {
    size_t j = APath.find(PathDelim, i);
    if (j == String::npos) j = APath.size();
    if (j > i) parts.push_back(APath.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

bool HasWildcards(const String& AName) { return AName.find_first_of(u"*?") != String::npos; }

}  // namespace

String ZUDFile::GetFullPath(const String& Path, const String& BasePath) {
  String result = Path;
  // An empty Path counts as relative and so gives the base folder itself.
  if (!BasePath.empty() && (Path.empty() || Path[0] != PathDelim)) result = IncludeTrailingPathDelimiter(BasePath) + Path;
  return ExpandFileName(result);
}

void ZUDFile::SplitPathToParts(const String& AFullPath, String& ADrive, String& APath, String& AFile) {
  // The outputs are cleared before AFullPath is read, so none of them may be the same string as
  // the input.
  ADrive.clear();
  APath.clear();
  AFile.clear();
  String s = Trim(AFullPath);
  // All leading delimiters go to ADrive: "//a/b.txt" gives "//", "a/" and "b.txt". A text of
  // delimiters alone is all drive, with no folder or file.
  size_t root = s.find_first_not_of(PathDelim);
  if (root == String::npos) root = s.size();
  ADrive = s.substr(0, root);
  s.erase(0, root);
  size_t last = s.rfind(PathDelim);
  if (last != String::npos) {
    AFile = s.substr(last + 1);
    s.erase(last + 1);
  } else {
    AFile = s;
    s.clear();
  }
  APath = s;
}

String ZUDFile::TrimPathWithEllipsis(const String& APath, Integer ACount) {
  String drive, folder, file;
  SplitPathToParts(APath, drive, folder, file);
  // Counted in 64 bits: a count near the smallest integer leaves no room, not a wrap.
  const Int64 n = Int64(ACount) - Int64(drive.size()) - Int64(file.size()) - 3;
  // Only the folder part is shortened, so a long file name can make the result exceed ACount. For
  // "/home/user/docs/a.txt" and 15, n is 15 - 1 - 5 - 3 = 6, which gives "/home/u...a.txt".
  return drive + folder.substr(0, size_t(std::max<Int64>(n, 0))) + u"..." + file;
}

bool ZUDFile::Exists(const String& AName) { return FileExists(AName); }

void ZUDFile::FileClose(THandle Handle) { ::FileClose(Handle); }

Int64 ZUDFile::FileSize(const String& AName) {
  String folder = ExtractFilePath(AName), name = ExtractFileName(AName);
  // Only the name part is treated as a mask; wildcards in the folder part are taken literally.
  if (!HasWildcards(name)) return FileSizeOf(AName);
  try {
    // With several matches, the order in which ListFolder returns the entries decides whose size
    // is given.
    for (const String& entry : ListFolder(folder))
      if (MatchesMask(entry, name)) return FileSizeOf(folder + entry);
  } catch (const EMaskException&) {
    // a name that is no valid mask matches no file
  }
  return -1;
}

String ZUDFile::ExtractFileNameFromWindowsPath(const String& FileName) {
  // The colon counts as a separator too, so "C:a.txt" gives "a.txt". A path ending in a separator
  // gives an empty name.
  size_t p = FileName.find_last_of(u"\\/:");
  return p == String::npos ? FileName : FileName.substr(p + 1);
}

String ZUDFile::GetSpecialFolderLocation(Integer AFolderType) {
  String path;
  if (!TryGetSpecialFolderPath(AFolderType, path))
    throw ENRLFile(u"Chyba pri volaní winapi funkcie SHGetSpecialFolderLocation");
  return path;
}

String ZUDFile::GetWexoLocalAppDataDir() {
  String base = GetSpecialFolderLocation(CSIDL_LOCAL_APPDATA);
  // An empty base means the folder has no place here, and nothing may be created on top of it.
  if (base.empty()) return String();
  String dir = IncludeTrailingPathDelimiter(base) + u"Wexo Software";
  if (!DirectoryExists(dir)) CreateDir(dir);
  return IncludeTrailingPathDelimiter(dir);
}

bool ZUDFile::MatchesMasks(const String& ASubject, const String& AMasks) {
  size_t i = 0;
  while (i <= AMasks.size()) {
    size_t j = AMasks.find(u';', i);
    if (j == String::npos) j = AMasks.size();
    String mask = AMasks.substr(i, j - i);
    size_t b = mask.find_first_not_of(u" \t"), e = mask.find_last_not_of(u" \t");
    // Each mask is trimmed of blanks and tabs and an empty one is passed over, so "*.txt; ;*.doc"
    // holds two masks and an empty list matches nothing. Unlike in FileSize, an EMaskException
    // goes on to the caller.
    if (b != String::npos && MatchesMask(ASubject, mask.substr(b, e - b + 1))) return true;
    i = j + 1;
  }
  return false;
}

String ZUDFile::PathRelativePathTo(const String& AbsPath, const String& BasePath) {
  bool absAbsolute = !AbsPath.empty() && AbsPath[0] == PathDelim;
  bool baseAbsolute = !BasePath.empty() && BasePath[0] == PathDelim;
  if (AbsPath.empty() || BasePath.empty() || absAbsolute != baseAbsolute) return String();
  // Components are compared exactly, with case, and "." or ".." is not resolved here, so callers
  // should pass expanded paths.
  std::vector<String> target = PathComponents(AbsPath), base = PathComponents(BasePath);
  size_t common = 0;
  while (common < target.size() && common < base.size() && target[common] == base[common]) ++common;
  String result;
  if (common == base.size()) {
    result = u".";
  } else {
    // One ".." for each base folder below the common part: from "/a/b/c" to "/a/x/f" one component
    // is shared, which gives "../.." and then "/x/f".
    for (size_t k = common; k < base.size(); ++k) result += k == common ? u".." : u"/..";
  }
  for (size_t k = common; k < target.size(); ++k) result += PathDelim + target[k];
  return result;
}

String ZUDUlvexEnv::ZUDPackagePath() { return PackageFolder(kPackageFile); }

String ZUDUlvexEnv::GetFilePath(const String& ARelativePath) { return ZUDPackagePath() + ARelativePath; }

namespace {

template <class Parts>
String JoinPathParts(const Parts& parts) {
  String r;
  bool first = true;
  for (const auto& part : parts) {
    // Skipping blank parts before the delimiter is added keeps a blank first part from turning a
    // relative path into an absolute one: "" and "b" give "b", not "/b".
    if (ZUDStringConvert::IsBlank(part)) continue;
    if (!first && (r.empty() || r.back() != PathDelim)) r += PathDelim;
    r += part;
    first = false;
  }
  return r;
}

}  // namespace

String ZUDFile::JoinPath(std::initializer_list<StringView> Parts) { return JoinPathParts(Parts); }
String ZUDFile::JoinPath(std::span<const String> Parts) { return JoinPathParts(Parts); }
