// The host program's command line: exit codes, identity and the property blob as text.
#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// Runs vurhost with the arguments (no shell involved in the test's own quoting: the
// arguments are plain words); returns the exit code and the standard output.
int RunHost(const std::string& aArgs, std::string& aOutput) {
  std::string command = std::string(NX_VURHOST_PATH) + " " + aArgs + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  aOutput.clear();
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) aOutput.append(buffer, n);
  int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VurHost, ExitCodesAndInfo) {
  std::string out;
  EXPECT_EQ(0, RunHost("--help", out));
  EXPECT_EQ(2, RunHost("", out));
  EXPECT_EQ(2, RunHost("--bogus info", out));
  EXPECT_EQ(2, RunHost("send-payment", out));
  EXPECT_EQ(2, RunHost("--set-int A=x info", out));
  ASSERT_EQ(0, RunHost("info", out));
  EXPECT_NE(std::string::npos, out.find("Name: TarvoBanka"));
  EXPECT_NE(std::string::npos, out.find("Identifier: {CE427BD4-12F0-4353-8440-03D9D1031C73}"));
  EXPECT_NE(std::string::npos, out.find("Bank: 52"));
  EXPECT_NE(std::string::npos, out.find("Who-is-who: 37004"));
}

TEST(VurHost, SettingsSavedAndShown) {
  namespace fs = std::filesystem;
  nx_test::TTempFolder temp("vurhost");
  const fs::path& root = temp.Root();
  std::string props = (root / "p.blob").string();
  std::string out;
  // A statement that cannot be found: the driver returns 0 and says why.
  EXPECT_EQ(1, RunHost("--set-bool TrimZeros=true --set-int SEPAStatementMode=0 --extra ImportFile=" + (root / "x.abo").string() +
                       " --save-props " + props + " receive-statement",
                   out));
  ASSERT_EQ(0, RunHost("show-props " + props, out));
  EXPECT_NE(std::string::npos, out.find("TrimZeros (dtBoolean) = A"));
  EXPECT_NE(std::string::npos, out.find("SupportNonVisualExecution (dtInteger) = 11"));
  EXPECT_NE(std::string::npos, out.find("Result_State (dtString) = N"));
}

}  // namespace
