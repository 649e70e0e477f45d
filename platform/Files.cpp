/*
 * Wraps POSIX file calls for String names, which are converted to UTF-8 first. FileOpen and
 * FileCreate return the descriptor as the handle, or INVALID_HANDLE_VALUE with the cause in errno;
 * GetLastOSError reads it and has to be called before another system call changes it. The path
 * functions work on the text alone, except that ExpandFileName asks for the current folder.
 */
#include "platform/Files.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Native(const String& name) { return StringToUtf8(name); }

}  // namespace

THandle FileOpen(const String& FileName, Cardinal Mode) {
  int flags = O_CLOEXEC;
  // Only the low two bits choose the access; anything but write or read-write opens for reading.
  switch (Mode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  int fd;
  do {
    fd = ::open(Native(FileName).c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
  // POSIX lets a folder be opened for reading, so it is turned away here. errno is set after
  // close, which could overwrite it.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return INVALID_HANDLE_VALUE;
  }
  return fd;
}

THandle FileCreate(const String& FileName, Cardinal Rights) {
  // Rights of 0 means 0666; the umask narrows either value.
  mode_t mode = Rights ? static_cast<mode_t>(Rights & 07777) : 0666;
  int fd;
  do {
    fd = ::open(Native(FileName).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? INVALID_HANDLE_VALUE : fd;
}

void FileClose(THandle Handle) {
  if (Handle != INVALID_HANDLE_VALUE) ::close(Handle);
}

int GetLastOSError() { return errno; }

String SysErrorMessage(int ErrorCode) {
  char buf[256];
  // This form of strerror_r returns the address of the text, which need not be buf.
  const char* msg = strerror_r(ErrorCode, buf, sizeof buf);
  return Utf8ToString(msg ? msg : "");
}

String GetCurrentDir() {
  std::string buf(4096, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    // ERANGE means the path did not fit, so the buffer is doubled; other errors give an empty
    // text.
    if (errno != ERANGE) return String();
    buf.resize(buf.size() * 2);
  }
  return Utf8ToString(buf.c_str());
}

// Resolves "." and ".." by text only, without following links or checking that the path exists.
// With the current folder "/a/b", "../c//d/" becomes "/a/c/d/".
String ExpandFileName(const String& FileName) {
  if (FileName.empty()) return String();
  String full = FileName;
  if (full[0] != PathDelim) full = IncludeTrailingPathDelimiter(GetCurrentDir()) + full;
  bool trailing = full.back() == PathDelim;
  std::vector<String> parts;
  size_t i = 0;
  while (i < full.size()) {
    size_t j = full.find(PathDelim, i);
    if (j == String::npos) j = full.size();
    String part = full.substr(i, j - i);
    if (part == u"..") {
      // At the root there is nothing to drop, so "/../x" gives "/x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  String result;
  for (const auto& p : parts) result += PathDelim + p;
  // With no parts left the result is the root itself, "/".
  if (result.empty() || trailing) result += PathDelim;
  return result;
}

String IncludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && S.back() == PathDelim) return S;
  return S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && S.back() == PathDelim) return S.substr(0, S.size() - 1);
  return S;
}

String ExtractFilePath(const String& FileName) {
  size_t p = FileName.rfind(PathDelim);
  return p == String::npos ? String() : FileName.substr(0, p + 1);
}

String ExtractFileName(const String& FileName) {
  size_t p = FileName.rfind(PathDelim);
  return p == String::npos ? FileName : FileName.substr(p + 1);
}

bool FileExists(const String& FileName) {
  struct stat st;
  // stat follows links, so a link whose target is gone counts as absent.
  return !FileName.empty() && ::stat(Native(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Name) {
  struct stat st;
  return !Name.empty() && ::stat(Native(Name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const String& Name) { return !Name.empty() && ::mkdir(Native(Name).c_str(), 0777) == 0; }

// Returns -1 for an empty name or a failed stat, and 0 for a folder.
Int64 FileSizeOf(const String& FileName) {
  struct stat st;
  if (FileName.empty() || ::stat(Native(FileName).c_str(), &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 0 : static_cast<Int64>(st.st_size);
}

std::vector<String> ListFolder(const String& Folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(Native(Folder.empty() ? String(u".") : Folder).c_str());
  if (!d) return {};
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  // Sorted as UTF-8 bytes before conversion, so the order does not depend on the locale and "B"
  // comes before "a".
  std::sort(names.begin(), names.end());
  std::vector<String> result;
  result.reserve(names.size());
  for (const auto& n : names) result.push_back(Utf8ToString(n));
  return result;
}
