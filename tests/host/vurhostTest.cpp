// The host program's command line: exit codes, identity and the property blob as text.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/SystemLeakSuppressions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// The order is read whole whether its file has a size or not (a pipe): the example order
// given as a file and through standard input gives the same export files.
TEST(VurHost, TheOrderIsReadWholeFromAFileAndFromAPipe) {
  namespace fs = std::filesystem;
  nx_test::TTempFolder temp("vurhost_order");
  const std::string order = std::string(NX_EXAMPLES_DIR) + "/payment-order.xml";
  auto exportFiles = [&](const std::string& aFolder, const std::string& aOrderArgs) {
    fs::create_directories(temp.Root() / aFolder);
    std::string out;
    EXPECT_EQ(0, RunHost("--set ExportPath=" + (temp.Root() / aFolder).string() +
                             " --set CustomerNumber=12 --set ExportFileExt=DEX send-payment " + aOrderArgs,
                         out))
        << out;
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(temp.Root() / aFolder)) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  };
  const auto fromFile = exportFiles("file", order);
  const auto fromPipe = exportFiles("pipe", "/dev/stdin < " + order);
  ASSERT_FALSE(fromFile.empty());
  for (const auto& [name, bytes] : fromFile) EXPECT_FALSE(bytes.empty()) << name;
  EXPECT_EQ(fromFile, fromPipe);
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

// The visual mode (RunVisual=A) takes the screen when a display opens; the host's run gets
// a package folder whose configuration writes the system log into the test's folder.
// The X window of the properties dialog on ADisplay, waited for while the host starts up
// (given up once the host sat still for the stall, or ended); "" when none showed.
std::string WaitForPropertiesWindow(const std::string& ADisplay, nx_test::TChildProcess& AHost) {
  std::string id;
  nx_test::WaitWhileMoving(
      [&] {
        id = nx_test::ShellCommandOutput("DISPLAY=" + ADisplay +
                                         " xdotool search --onlyvisible --name 'Tarvo Banka - nastavenie parametrov' | head -n 1");
        return !id.empty();
      },
      &AHost, 30000);
  return id;
}

struct TVisualRun {
  nx_test::TTempFolder Temp{"vurhost_visual"};
  std::string Output;
  int ExitCode = -1;
  std::string Log;

  // AOnScreen runs while the host runs (with a display: the dialog is on the screen).
  explicit TVisualRun(const std::string& ADisplay,
                      const std::function<void(const std::string&, nx_test::TChildProcess&)>& AOnScreen = nullptr) {
    namespace fs = std::filesystem;
    fs::create_directories(Temp.Root() / "logs");
    Temp.Write("ULVEX.CFG", "[Client]\n[Server]\n[Logs]\nLogsDirectory=" + Temp.File("logs") +
                                "\n[Log.SysLog]\nEnabled=1\nLevel=6\n[Log.ZA DOV Avuviv]\nEnabled=1\nLevel=6\n");
    // The sanitizer build: what SDL's system libraries keep until the end is not ours.
    Temp.Write("lsan.supp", nx_test::kSystemLeakSuppressions);
    nx_test::TChildProcess host({NX_VURHOST_PATH, "--extra", "RunVisual=A", "edit-properties"}, std::string(),
                                {"DISPLAY=" + ADisplay, "NX_PACKAGE_DIR=" + Temp.Native(),
                                 "XDG_STATE_HOME=" + Temp.File("state"), "XDG_CONFIG_HOME=" + Temp.File("config"),
                                 "LSAN_OPTIONS=suppressions=" + Temp.File("lsan.supp")},
                                true);
    if (AOnScreen) AOnScreen(ADisplay, host);
    if (host.Wait(60000)) ExitCode = host.ExitCode();
    else host.Stop();
    Output = host.Output();
    for (const auto& e : fs::directory_iterator(Temp.Root() / "logs")) Log += nx_test::ReadFile(e.path());
  }
};

size_t Count(const std::string& AText, const std::string& APart) {
  size_t n = 0;
  for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++n;
  return n;
}

// The host's exit unloads the module: its detach runs after the host's last words, with
// everything it uses still there, so the project's log says PROCESS_DETACH after the
// attach, and the host's output ends with its own last line (nothing lost, nothing after it).
void ExpectWholeDetachAtTheHostsExit(const TVisualRun& ARun, const std::string& ALastLine) {
  const size_t attach = ARun.Log.find("<-- (ProcessAttach)");
  ASSERT_NE(attach, std::string::npos) << ARun.Log;
  EXPECT_NE(ARun.Log.find("PROCESS_DETACH", attach), std::string::npos) << ARun.Log;
  EXPECT_EQ(nx_test::LastOutputLine(ARun.Output), ALastLine) << ARun.Output;
}

TEST(VurHost, VisualModeWithoutADisplayUsesTheConsoleAndSaysWhyOnce) {
  TVisualRun run("");
  ASSERT_EQ(0, run.ExitCode) << run.Output;
  EXPECT_EQ(1u, Count(run.Output, "SK_TarvoBanka: the visual mode has no screen (no display (DISPLAY is not set)); "
                                  "the console stands in\n"))
      << run.Output;
  // The console stand-in of the properties dialog.
  EXPECT_NE(std::string::npos, run.Output.find("Tarvo Banka - nastavenie parametrov")) << run.Output;
  EXPECT_NE(std::string::npos, run.Output.find("EditProperties: 1")) << run.Output;
  EXPECT_EQ(std::string::npos, run.Log.find("shows its windows on the screen")) << run.Log;
  ExpectWholeDetachAtTheHostsExit(run, "EditProperties: 1");
}

// A payment order that fails in the visual mode: an error box captioned "Chyba" tells why
// (here the console's), nothing goes into the result keys (the order did not parse, so the
// operation never started), and the export answers 0.
TEST(VurHost, VisualPaymentFailureIsAnErrorBox) {
  nx_test::TTempFolder temp("vurhost_fails");
  temp.Write("order.xml", "<PaymentOrder><Rows>");
  nx_test::TChildProcess host({NX_VURHOST_PATH, "--extra", "RunVisual=A", "--save-props", temp.File("p.blob"),
                               "send-payment", temp.File("order.xml")},
                              std::string(), {"DISPLAY=", "NX_PACKAGE_DIR=" + temp.Native()}, true);
  ASSERT_TRUE(host.Wait(60000));
  EXPECT_EQ(1, host.ExitCode()) << host.Output();
  EXPECT_NE(std::string::npos, host.Output().find("[Error] Chyba\nPri exporte platobného príkazu došlo k chybe:\n"))
      << host.Output();
  std::string out;
  ASSERT_EQ(0, RunHost("show-props " + temp.File("p.blob"), out));
  EXPECT_EQ(std::string::npos, out.find("Result_State")) << out;
  EXPECT_EQ(std::string::npos, out.find("ErrorMessage_NV")) << out;
}

TEST(VurHost, VisualModeWithADisplayOpensTheScreen) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (DISPLAY is not set)";
  if (nx_test::ShellCommandOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  // The properties dialog shows on the screen; Escape closes it with Cancel.
  bool shown = false;
  TVisualRun run(display, [&](const std::string& ADisplay, nx_test::TChildProcess& AHost) {
    const std::string window = WaitForPropertiesWindow(ADisplay, AHost);
    shown = !window.empty();
    if (shown) nx_test::ShellCommandOutput("DISPLAY=" + ADisplay + " xdotool windowfocus " + window + " key --delay 100 Escape");
  });
  EXPECT_TRUE(shown) << run.Output;
  ASSERT_EQ(0, run.ExitCode) << run.Output;
  EXPECT_EQ(std::string::npos, run.Output.find("has no screen")) << run.Output;
  EXPECT_NE(std::string::npos, run.Log.find("SK_TarvoBanka: the visual mode shows its windows on the screen: SDL 2."))
      << run.Log;
  // The dialog was shown; the module goes with the host's exit.
  ExpectWholeDetachAtTheHostsExit(run, "EditProperties: 1");
}

}  // namespace
