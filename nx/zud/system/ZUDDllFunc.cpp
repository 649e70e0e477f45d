/*
 * Loads shared libraries, keeping the text of the last failure, and provides the file list and the
 * small environment, name and string utilities. A load clears the kept text before it starts and
 * stores a new one only on failure, so the text belongs to the process and not to one thread. The
 * file list splits its path into folder and masks, then walks the folder depth first, reading the
 * attributes of an entry before its name and attributes are tested. Environment and name lookups
 * go on to ZUDSystem, searching and upper-casing to ZUDString.
 */
#include "nx/zud/system/ZUDDllFunc.h"

#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/classes/Classes.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Files.h"
#include "platform/text/Masks.h"
#include "platform/runtime/SysUtils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {
// Guards the text only, not the load itself: with two loads at once a thread may read the text of
// the other's load.
std::mutex gLoadErrorLock;
String gLoadError;

void SetLoadError(String AText) {
  std::lock_guard<std::mutex> lock(gLoadErrorLock);
  gLoadError = std::move(AText);
}

// Some system texts carry "%1" where the file name belongs; the first one gets it. A
// "%1" inside the file name that the text already names is part of the name, not a
// placeholder: it stays as it is.
String PutFileName(String AText, const String& AFileName) {
  // With the file name "a%1b" and the text "a%1b: cannot open %1" the name covers 0 to 4; the "%1"
  // at 1 lies inside it and is passed over, the one at 18 is replaced.
  std::vector<std::pair<size_t, size_t>> names;  // where the text names the file
  if (!AFileName.empty())
    for (size_t n = AText.find(AFileName); n != String::npos; n = AText.find(AFileName, n + AFileName.size()))
      names.emplace_back(n, n + AFileName.size());
  for (size_t at = AText.find(u"%1"); at != String::npos; at = AText.find(u"%1", at + 1)) {
    const bool inName =
        std::any_of(names.begin(), names.end(), [at](const auto& r) { return at < r.second && at + 2 > r.first; });
    if (!inName) return AText.replace(at, 2, AFileName);
  }
  return AText;
}
// The attributes of one entry (links not followed); -1 when it cannot be read.
Integer FileListAttributes(const String& AFullName, const String& AName) {
  struct stat st {};
  if (FsLstat(StringToUtf8(AFullName).c_str(), &st) != 0) return -1;
  Integer attr = 0;
  if (S_ISLNK(st.st_mode)) {
    attr |= faSymLink;
    struct stat target {};
    // A link that resolves takes the mode of its target, so a link to a folder carries faSymLink
    // and faDirectory together; a dangling link keeps its own mode and is listed like a file.
    if (FsStat(StringToUtf8(AFullName).c_str(), &target) == 0) st = target;
  }
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  if (!(st.st_mode & S_IWUSR)) attr |= faReadOnly;
  if (!AName.empty() && AName[0] == u'.') attr |= faHidden;
  return attr == 0 ? faNormal : attr;
}

bool FileListAttributesMatch(Integer AAttr, Integer AFileAttr, TJclAttributeMatch AMatch, const TFileMatchFunc& AFunc,
                             const String& AFullName) {
  // faNormal only says that no other flag is set, so it must not take part in the comparison.
  // Asked for 0x10, an entry with 0x12 passes amSuperSetOf, but fails amExact and amSubSetOf, as
  // 0x02 was not asked for.
  const Integer plain = AFileAttr & ~faNormal;
  switch (AMatch) {
    case amAny: return true;
    case amExact: return plain == (AAttr & ~faNormal);
    case amSubSetOf: return (plain & ~AAttr) == 0;
    case amSuperSetOf: return (plain & AAttr) == (AAttr & ~faNormal);
    case amCustom: return AFunc && AFunc(AAttr, AFullName, AFileAttr);
  }
  return false;
}

bool FileListMatchesAnyMask(const String& AName, const String& AMasks) {
  size_t start = 0;
  for (;;) {
    const size_t end = AMasks.find(u';', start);
    const String mask = AMasks.substr(start, end == String::npos ? String::npos : end - start);
    // Empty pieces, as in "*.txt;;*.log", are skipped, so an empty list matches nothing;
    // flMaskedSubfolders with an empty mask therefore enters no subfolder.
    if (!mask.empty() && MatchesMask(AName, mask)) return true;
    if (end == String::npos) return false;
    start = end + 1;
  }
}

// One folder of the list: ARelative is the folder's name under the first one ("" or
// ending in the delimiter).
bool FileListWalk(const String& ARoot, const String& ARelative, const String& AMasks, Integer AAttr, TStrings* AFiles,
                  TJclAttributeMatch AMatch, TFileListOptions AOptions, const String& ASubfoldersMask,
                  const TFileMatchFunc& AFunc) {
  const String folder = ARoot + ARelative;
  if (!DirectoryExists(folder)) return false;
  for (const String& name : ListFolder(folder)) {
    const String full = folder + name;
    const Integer attr = FileListAttributes(full, name);
    // An entry that vanished after the folder was read is left out and does not end the walk.
    if (attr < 0) continue;
    const bool isFolder = attr & faDirectory;
    if ((!isFolder || (AAttr & faDirectory)) && FileListMatchesAnyMask(name, AMasks) &&
        FileListAttributesMatch(AAttr, attr, AMatch, AFunc, full))
      AFiles->Add(AOptions & flFullNames ? full : ARelative + name);
    // Entering a subfolder does not depend on whether it was listed itself. Links are not
    // followed, which keeps a link to a parent folder from causing endless recursion. The result
    // of the inner walk is dropped: only the first folder decides the return value.
    if (isFolder && !(attr & faSymLink) && (AOptions & flRecursive) &&
        (!(AOptions & flMaskedSubfolders) || FileListMatchesAnyMask(name, ASubfoldersMask)))
      FileListWalk(ARoot, ARelative + name + u"/", AMasks, AAttr, AFiles, AMatch, AOptions, ASubfoldersMask, AFunc);
  }
  return true;
}
}  // namespace

HMODULE ZUDDllFunc::LoadLibrary(const String& ALibFileName) {
  SetLoadError(String());
  HMODULE h = ::LoadLibrary(ALibFileName);
  if (!h) {
    String text = Format(u"%0:s(err.code %1:d)", {LibraryErrorText(), LibraryErrorCode()});
    SetLoadError(PutFileName(std::move(text), ALibFileName));
  }
  return h;
}

String ZUDDllFunc::GetLoadErrorString() {
  std::lock_guard<std::mutex> lock(gLoadErrorLock);
  return gLoadError;
}

void* ZUDDllFunc::GetProcAddress(HMODULE ALib, const char* AProcName) { return ::GetProcAddress(ALib, AProcName); }

// Handle 0 is no library: nothing is unloaded, so it is no success (the platform's own
// FreeLibrary takes it as nothing to do).
bool ZUDDllFunc::FreeLibrary(HMODULE ALib) { return ALib && ::FreeLibrary(ALib); }

bool NALJclUtils::GetEnvironmentVar(const String& Name, String& Value, bool Expand) {
  // The raw lookup tells an unset variable (false) from one set to an empty text (true with an
  // empty Value).
  const char* raw = std::getenv(StringToUtf8(Name).c_str());
  if (!raw) {
    Value.clear();
    return false;
  }
  Value = Expand ? ZUDSystem::GetEnvironmentVariable(Name) : Utf8ToString(raw);
  return true;
}

String NALJclUtils::GetLocalUserName() { return ZUDSystem::GetUserName(); }

String NALJclUtils::GetLocalComputerName() { return ZUDSystem::GetHostComputerName(); }

String NALJclUtils::PathExtractFileDirFixed(const String& S) { return IncludeTrailingPathDelimiter(ExtractFilePath(S)); }

String NALJclUtils::StrBefore(const String& SubStr, const String& S) {
  const Integer at = ZUDString::Search(S, SubStr, {}, 1);
  // The position counts from 1: "=" in "key=val" is found at 4, so 3 characters are kept.
  return at > 0 ? S.substr(0, size_t(at - 1)) : S;
}

Integer NALJclUtils::StrCompare(const String& S1, const String& S2, bool CaseSensitive) {
  // Length goes first, so the sign is no alphabetical order: "b" against "aa" gives -1.
  if (S1.size() != S2.size()) return Integer(S1.size()) - Integer(S2.size());
  // Without regard to case every letter is taken as StrUpper gives it, not only a to z.
  const String a = CaseSensitive ? S1 : StrUpper(S1);
  const String b = CaseSensitive ? S2 : StrUpper(S2);
  // Bounded by both lengths, should upper-casing give texts of unequal length; the last line then
  // decides.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return Integer(a[i]) - Integer(b[i]);
  return Integer(a.size()) - Integer(b.size());
}

String NALJclUtils::StrUpper(const String& S) { return ZUDString::AnsiUpperCase(S); }

bool NALJclUtils::AdvBuildFileList(const String& Path, Integer Attr, TStrings* Files, TJclAttributeMatch AttributeMatch,
                                   TFileListOptions Options, const String& SubfoldersMask,
                                   const TFileMatchFunc& FileMatchFunc) {
  NX_ASSERT(Files != nullptr, u"NALJclUtils.AdvBuildFileList: no list");
  String root = ExtractFilePath(Path);
  String masks = ExtractFileName(Path);
  if (masks.empty()) masks = u"*";
  // A path without a folder, such as "*.txt", lists the current folder.
  if (root.empty()) root = IncludeTrailingPathDelimiter(GetCurrentDir());
  Files->BeginUpdate();
  // A custom match function may raise, so EndUpdate runs on both ways out to balance BeginUpdate.
  try {
    const bool result =
        FileListWalk(root, String(), masks, Attr, Files, AttributeMatch, Options, SubfoldersMask, FileMatchFunc);
    Files->EndUpdate();
    return result;
  } catch (...) {
    Files->EndUpdate();
    throw;
  }
}

String NALJclUtils::GetIPAddress(const String& HostName) {
  const String name = HostName.empty() ? ZUDSystem::GetHostComputerName() : HostName;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(StringToUtf8(name).c_str(), nullptr, &hints, &found) != 0 || !found) return String();
  char text[INET_ADDRSTRLEN] = {};
  // The cast holds because the hints admit AF_INET only. The address lies inside the result list,
  // so it is turned into text before the list is freed.
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  ::freeaddrinfo(found);
  return ok ? Utf8ToString(text) : String();
}
