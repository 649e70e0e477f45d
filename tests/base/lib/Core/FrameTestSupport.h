// Test support for the application frame: a temporary folder that stands in for the
// module's folder (NX_PACKAGE_DIR), the user's configuration (XDG_CONFIG_HOME) and state
// (XDG_STATE_HOME), with the variables restored afterwards.
#pragma once

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

class TFrameSandbox {
 public:
  explicit TFrameSandbox(const std::string& name) {
    root_ = std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "state");
    std::filesystem::create_directories(root_ / "logs");
    Set("NX_PACKAGE_DIR", root_.string());
    Set("XDG_CONFIG_HOME", (root_ / "config").string());
    Set("XDG_STATE_HOME", (root_ / "state").string());
  }
  ~TFrameSandbox() {
    for (auto& [n, v] : saved_) {
      if (v.first)
        setenv(n.c_str(), v.second.c_str(), 1);
      else
        unsetenv(n.c_str());
    }
    std::filesystem::remove_all(root_);
  }
  void Set(const std::string& n, const std::string& v) {
    if (!saved_.count(n)) {
      const char* old = std::getenv(n.c_str());
      saved_[n] = {old != nullptr, old ? old : ""};
    }
    setenv(n.c_str(), v.c_str(), 1);
  }
  void Unset(const std::string& n) {
    if (!saved_.count(n)) {
      const char* old = std::getenv(n.c_str());
      saved_[n] = {old != nullptr, old ? old : ""};
    }
    unsetenv(n.c_str());
  }
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(root_ / file, std::ios::binary) << text;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  const std::filesystem::path& Root() const { return root_; }
  std::string Logs() const { return (root_ / "logs").string(); }
  String Path(const std::string& file) const { return Utf8ToString((root_ / file).string()); }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::pair<bool, std::string>> saved_;
};
