// Small helpers of the platform tests: a temporary folder of the test's own, removed
// afterwards, and environment variables put back as they were.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace platform_test {

class TTempDir {
 public:
  TTempDir() {
    std::string pattern = testing::TempDir() + "nxplatformXXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    fPath = pattern;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::permissions(fPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(fPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::filesystem::path& Path() const { return fPath; }
  std::string operator/(const std::string& aName) const { return (fPath / aName).string(); }

 private:
  std::filesystem::path fPath;
};

// Sets or removes environment variables; the destructor restores them.
class TEnvVars {
 public:
  ~TEnvVars() {
    for (auto& [name, old] : fSaved) {
      if (old) ::setenv(name.c_str(), old->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& aName, const std::optional<std::string>& aValue) {
    if (!fSaved.count(aName)) {
      const char* old = std::getenv(aName.c_str());
      fSaved[aName] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (aValue) ::setenv(aName.c_str(), aValue->c_str(), 1);
    else ::unsetenv(aName.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> fSaved;
};

inline std::string ReadAll(const std::string& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteAll(const std::string& aFile, const std::string& aText) {
  std::ofstream(aFile, std::ios::binary) << aText;
}

}  // namespace platform_test
