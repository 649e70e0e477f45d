// Small helpers of the runtime-library tests: a temporary folder per test and
// environment variables set for the time of a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nx_test {

// A new empty folder under the test temporary folder, removed again at the end.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::string pattern = testing::TempDir() + "nxzud-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    char* made = ::mkdtemp(buf.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    fPath = made;
  }
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(fPath, ec);
  }
  const std::string& Path() const { return fPath; }
  std::string File(const std::string& name) const { return fPath + "/" + name; }

 private:
  std::string fPath;
};

// Sets (or, with nullopt, removes) variables and restores the old values at the end.
class TEnvGuard {
 public:
  TEnvGuard() = default;
  TEnvGuard(const TEnvGuard&) = delete;
  ~TEnvGuard() {
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) Apply(it->first, it->second);
  }
  void Set(const std::string& name, std::optional<std::string> value) {
    const char* old = std::getenv(name.c_str());
    fSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    Apply(name, value);
  }

 private:
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

}  // namespace nx_test
