/*
 * Moves a regular file into the user's trash folder, which holds an "info" record and a "files"
 * entry under one shared name. The record is written first, because creating it exclusively is
 * what claims the name; the move follows. When the write or the move fails, the record is removed
 * again, so that it does not describe a file that never arrived.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/Files.h"
#include "platform/SpecialFolders.h"
#include "platform/SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::string PercentEncodePath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  // The unsigned type keeps bytes above 127 positive, for isalnum and for the hex index: a space
  // (32) gives %20, and the UTF-8 bytes of é give %C3%A9.
  for (unsigned char c : path) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      r.push_back(char(c));
    } else {
      r.push_back('%');
      r.push_back(hex[c >> 4]);
      r.push_back(hex[c & 15]);
    }
  }
  return r;
}

}  // namespace

String TrashFolder() {
  String data = XdgBaseDir(xdgData);
  return data.empty() ? String() : data + u"/Trash";
}

bool MoveFileToTrash(const String& fileName) {
  std::error_code ec;
  fs::path src = fs::absolute(fs::path(StringToUtf8(fileName)), ec);
  if (ec || !fs::is_regular_file(src, ec)) return false;
  String folder = TrashFolder();
  if (folder.empty()) return false;
  fs::path trash(StringToUtf8(folder));
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);
  if (ec) return false;
  // Reserve a unique name by creating its info record exclusively.
  std::string base = src.filename().string();
  for (int n = 0; n < 1000; ++n) {
    // Tries a.txt, then a.txt.1, up to a.txt.999. Only a name already taken leads to the next try.
    std::string name = n == 0 ? base : base + "." + std::to_string(n);
    fs::path info = trash / "info" / (name + ".trashinfo");
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    char when[32];
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string text = "[Trash Info]\nPath=" + PercentEncodePath(src.string()) + "\nDeletionDate=" + when + "\n";
    // A short write counts as a failure, as a cut record would be unreadable.
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    fs::path target = trash / "files" / name;
    if (written && MoveFileNoReplace(Utf8ToString(src.string()), Utf8ToString(target.string()))) return true;
    fs::remove(info, ec);
    return false;
  }
  return false;
}
