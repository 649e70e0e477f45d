// Test support for the application frame: a temporary folder that stands in for the
// module's folder (NX_PACKAGE_DIR), the user's configuration (XDG_CONFIG_HOME) and state
// (XDG_STATE_HOME), with the variables restored afterwards.
#pragma once

#include "platform/runtime/SysUtils.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

class TFrameSandbox {
 public:
  explicit TFrameSandbox(const std::string& name) : folder_(name) {
    std::filesystem::create_directories(Root() / "config");
    std::filesystem::create_directories(Root() / "state");
    std::filesystem::create_directories(Root() / "logs");
    Set("NX_PACKAGE_DIR", Root().string());
    Set("XDG_CONFIG_HOME", (Root() / "config").string());
    Set("XDG_STATE_HOME", (Root() / "state").string());
  }
  void Set(const std::string& n, const std::string& v) { env_.Set(n, v); }
  void Unset(const std::string& n) { env_.Unset(n); }
  void Write(const std::string& file, const std::string& text) const { folder_.Write(file, text); }
  static std::string Read(const std::filesystem::path& p) { return nx_test::ReadFile(p); }
  const std::filesystem::path& Root() const { return folder_.Root(); }
  std::string Logs() const { return (Root() / "logs").string(); }
  String Path(const std::string& file) const { return folder_.PathOf(file); }

 private:
  nx_test::TTempFolder folder_;  // goes after the variables are back
  nx_test::TEnvGuard env_;
};
