// A file-system seam table that passes every call on to the system but refuses the
// calls a test picks by their kind and the path they name: the way to make a folder
// behave as one the user may not change (which root may always change) or a file that
// cannot be removed, without real permissions.
#pragma once

#include "platform/files/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

namespace nx_test {

// The kinds of call a rule is asked about.
enum class TFsCall { Create, Rename, Link, Unlink, Mkdir, Rmdir };

class TRefusingFileSystem {
 public:
  // The rule answers 0 to let a call through or the errno to refuse it with. A rename
  // and a link are asked about both of their paths.
  using TRule = std::function<int(TFsCall Call, const std::string& Path)>;

  explicit TRefusingFileSystem(TRule ARule) : fRule(std::move(ARule)) {
    Active() = this;
    fTable = SystemFileSystem();
    fTable.open = [](const char* p, int f, mode_t m) {
      return (f & O_CREAT) && Refuses(TFsCall::Create, p) ? -1 : SystemFileSystem().open(p, f, m);
    };
    fTable.openat = [](int d, const char* p, int f, mode_t m) {
      return (f & O_CREAT) && Refuses(TFsCall::Create, At(d, p)) ? -1 : SystemFileSystem().openat(d, p, f, m);
    };
    fTable.mkostemp = [](char* p, int f) {
      return Refuses(TFsCall::Create, p) ? -1 : SystemFileSystem().mkostemp(p, f);
    };
    fTable.rename = [](const char* a, const char* b) {
      return Refuses(TFsCall::Rename, a) || Refuses(TFsCall::Rename, b) ? -1 : SystemFileSystem().rename(a, b);
    };
    fTable.renameat2 = [](int da, const char* a, int db, const char* b, unsigned f) {
      return Refuses(TFsCall::Rename, At(da, a)) || Refuses(TFsCall::Rename, At(db, b))
                 ? -1
                 : SystemFileSystem().renameat2(da, a, db, b, f);
    };
    fTable.link = [](const char* a, const char* b) {
      return Refuses(TFsCall::Link, a) || Refuses(TFsCall::Link, b) ? -1 : SystemFileSystem().link(a, b);
    };
    fTable.unlink = [](const char* p) { return Refuses(TFsCall::Unlink, p) ? -1 : SystemFileSystem().unlink(p); };
    fTable.unlinkat = [](int d, const char* p, int f) {
      return Refuses((f & AT_REMOVEDIR) ? TFsCall::Rmdir : TFsCall::Unlink, At(d, p))
                 ? -1
                 : SystemFileSystem().unlinkat(d, p, f);
    };
    fTable.mkdir = [](const char* p, mode_t m) {
      return Refuses(TFsCall::Mkdir, p) ? -1 : SystemFileSystem().mkdir(p, m);
    };
    fTable.rmdir = [](const char* p) { return Refuses(TFsCall::Rmdir, p) ? -1 : SystemFileSystem().rmdir(p); };
    fPrevious = SetFileSystem(&fTable);
  }
  ~TRefusingFileSystem() {
    SetFileSystem(fPrevious);
    Active() = nullptr;
  }
  TRefusingFileSystem(const TRefusingFileSystem&) = delete;
  TRefusingFileSystem& operator=(const TRefusingFileSystem&) = delete;

  // How many calls were refused.
  unsigned Refused() const { return fRefused; }

  // The folder of a path as a rule sees it (without the last name), and whether a path
  // lies in a folder (directly; links in either path are followed).
  static std::string FolderOf(const std::string& APath) {
    const size_t slash = APath.rfind('/');
    return slash == std::string::npos ? std::string(".") : APath.substr(0, slash == 0 ? 1 : slash);
  }
  static bool IsIn(const std::string& APath, const std::string& AFolder) {
    const std::string folder = FolderOf(APath);
    if (folder == AFolder) return true;
    std::error_code e1, e2;
    return std::filesystem::weakly_canonical(folder, e1) == std::filesystem::weakly_canonical(AFolder, e2) && !e1 &&
           !e2;
  }

 private:
  static TRefusingFileSystem*& Active() {
    static TRefusingFileSystem* active = nullptr;
    return active;
  }
  static bool Refuses(TFsCall ACall, const std::string& APath) {
    TRefusingFileSystem* self = Active();
    const int error = self ? self->fRule(ACall, APath) : 0;
    if (error == 0) return false;
    ++self->fRefused;
    errno = error;
    return true;
  }
  // The path a call relative to a folder handle names.
  static std::string At(int ADir, const char* APath) {
    if (APath[0] == '/' || ADir == AT_FDCWD) return APath;
    char folder[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(ADir);
    const ssize_t n = ::readlink(link.c_str(), folder, sizeof folder - 1);
    if (n <= 0) return APath;
    return std::string(folder, size_t(n)) + "/" + APath;
  }

  TRule fRule;
  TFileSystemCalls fTable{};
  const TFileSystemCalls* fPrevious = nullptr;
  unsigned fRefused = 0;
};

}  // namespace nx_test
