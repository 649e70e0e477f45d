// Helpers of the platform tests over the shared test support: a temporary folder of the
// test's own, environment variables put back as they were, and a folder on a second file
// system for moves and copies that cannot be a rename.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

namespace platform_test {

class TTempDir : public nx_test::TTempFolder {
 public:
  TTempDir() : TTempFolder("nxplatform") {}
  const std::filesystem::path& Path() const { return Root(); }
  std::string operator/(const std::string& AName) const { return File(AName); }
};

using TEnvVars = nx_test::TEnvGuard;

inline std::string ReadAll(const std::string& AFile) { return nx_test::ReadFile(AFile); }

inline void WriteAll(const std::string& AFile, const std::string& AText) {
  std::ofstream(AFile, std::ios::binary) << AText;
}

// A new folder under /dev/shm when that is another file system than the one of AHere;
// removed with its content when the object goes. Empty() when there is none.
class TOtherFileSystemDir {
 public:
  explicit TOtherFileSystemDir(const TTempDir& AHere) {
    if (!std::filesystem::is_directory("/dev/shm")) return;
    std::string pattern = "/dev/shm/nxplatformXXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    struct stat a {}, b {};
    if (::stat(AHere.Path().c_str(), &a) != 0 || ::stat(pattern.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
      std::error_code ec;
      std::filesystem::remove_all(pattern, ec);
      return;
    }
    fPath = pattern;
  }
  ~TOtherFileSystemDir() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
  }
  TOtherFileSystemDir(const TOtherFileSystemDir&) = delete;
  TOtherFileSystemDir& operator=(const TOtherFileSystemDir&) = delete;
  bool Empty() const { return fPath.empty(); }
  const std::string& Path() const { return fPath; }

 private:
  std::string fPath;
};

}  // namespace platform_test
