/*
 * Puts a regular file into the user's trash as two entries: the file itself under files and a text
 * record under info. The record is created first, because its exclusive creation claims the name;
 * the file is moved only once the record is fully written. If writing or moving fails, the record
 * is removed again, so that it does not stay behind without its file.
 */
#include "platform/files/Trash.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "platform/files/AtomicFile.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Files.h"
#include "platform/files/SpecialFolders.h"
#include "platform/runtime/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Works on UTF-8 bytes: a space becomes %20 and the two bytes C5 BC become %C5%BC. The unsigned
// type keeps c >> 4 within the 16 digits.
std::string PercentEncodePath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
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
  // Made absolute, since the record must name the origin whatever the current folder is later.
  fs::path src = fs::absolute(fs::path(StringToUtf8(fileName)), ec);
  struct stat st {};
  if (ec || FsStat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  String folder = TrashFolder();
  if (folder.empty()) return false;
  const String files = folder + u"/files/", info = folder + u"/info/";
  if (!ForceDirectories(files, 0700) || !ForceDirectories(info, 0700)) return false;
  // Reserve a unique name by creating its info record exclusively.
  std::string base = src.filename().string();
  // Tries a.txt, then a.txt.1 up to a.txt.999, and gives up after that.
  for (int n = 0; n < 1000; ++n) {
    const String name = Utf8ToString(n == 0 ? base : base + "." + std::to_string(n));
    const String record = info + name + u".trashinfo";
    THandle fd = FileCreateExclusive(record, 0600);
    if (fd == INVALID_HANDLE_VALUE) {
      // Only a taken name is worth another try; other errors would come back with each number.
      if (errno == EEXIST) continue;
      return false;
    }
    char when[32];
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string text = "[Trash Info]\nPath=" + PercentEncodePath(src.string()) + "\nDeletionDate=" + when + "\n";
    bool written = true;
    // A write may accept only part of the text, so done moves on by what was taken; an interrupted
    // write is repeated.
    for (size_t done = 0; written && done < text.size();) {
      ssize_t w = FsWrite(fd, text.data() + done, text.size() - done);
      if (w < 0 && errno != EINTR) written = false;
      if (w > 0) done += size_t(w);
    }
    // The close stands first in the condition so that it also runs after a failed write.
    written = FsCloseWritten(fd) == 0 && written;
    if (written && MoveFileNoReplace(fileName, files + name)) return true;
    RemoveFile(record);
    return false;
  }
  return false;
}
