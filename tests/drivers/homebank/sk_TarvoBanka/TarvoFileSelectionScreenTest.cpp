// The statement import on a real screen: the host program in visual mode on the X display of
// $DISPLAY (make test starts Xvfb) lists the import folder's statement files in the
// file-selection dialog exactly as the headless rendering of the same dialog paints it; keys
// sent through the server (xdotool: Down, Down, Enter) choose the third file, and the
// statement document equals the one the console road gives for the same choice. Without a
// display or without xdotool the test skips.
#include "nx/zud/numbers/iDateTime.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "platform/runtime/IntfCast.h"
#include "platform/files/AtomicFile.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/drivers/homebank/sk_TarvoBanka/TarvoHeadlessModule.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/SystemLeakSuppressions.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace tarvo_file_selection_screen_test {

namespace fs = std::filesystem;

// The dialog as the driver fills it, painted headless: the same folder, mask and
// descriptions ("Z dňa: " and the file's date), with the module's image lists as the host
// has them (the navigator's glyphs), at the X screen's resolution. The host's own look stays off: the test's package
// folder has no style files.
nx_graphics::TSurface FileSelectionRendering(const String& AFolder) {
  // The framework's units as the module starts them (when this process has not yet), and the
  // module's default font.
  const bool ownFrameUnits = !RootAppContext();
  if (ownFrameUnits) {
    TNxLogsManager::SetModuleFileNameForRefresh(u"SK_TarvoBanka.vur");
    FrameUnitsInitialization();
  }
  // At the X screen's resolution, as the host lays the dialog out there.
  const auto previousFont = nx_graphics::DefaultFontData();
  const int previousPixelsPerInch = nx_graphics::ScreenPixelsPerInch();
  nx_graphics::SetScreenPixelsPerInch(tarvo_test::XServerPixelsPerInch());
  nx_nvcl::SetModuleDefaultFont();
  nx_widgets::TApplication app;
  const TNxFileDescriptionFunc describe = [](const TNxFileListEntry& AEntry) {
    return u"Z dňa: " + CFxDateTime::FormatDateTime(u"dd.mm.yyyy", AEntry.Modified);
  };
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  const bool ownImages = !TryGetExtension<INxImageListACe>(RootAppContext());
  if (ownImages)
    internals->RegisterExtension(INxImageListACe::IID, TIntfPtr<IInterface>(static_cast<INxImageListACe*>(
                                                           NxCreate<TNxImageListACe>())));
  const TIntfPtr<INxApplicationContext> before = GlobalAppContext();
  SetGlobalAppContext(RootAppContext());
  nx_graphics::TSurface picture;
  {
    TOwnedPtr<nx_nvcl::TNxFileSelectionDialog> dialog(nx_nvcl::PrepareFileSelectionDialog(
        u"Vyberte súbor výpisu.", AFolder, u"*.ABO", nx_nvcl::FileDescriptionRoutineOf(describe), String(), nullptr));
    dialog->ShowForm();
    picture = nx_widgets::RenderToSurface(*dialog);
  }
  SetGlobalAppContext(before);
  if (ownImages) internals->UnregisterExtension(INxImageListACe::IID, true);
  nx_graphics::DefaultFontData() = previousFont;
  nx_graphics::SetScreenPixelsPerInch(previousPixelsPerInch);
  if (ownFrameUnits) FrameUnitsFinalization();
  return picture;
}

struct TImportRun {
  int ExitCode = -1;
  std::string Output;
};

TEST(TarvoFileSelectionScreen, TheDialogOnTheScreenIsItsRenderingAndChoosesWhatTheConsoleChooses) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (DISPLAY is not set)";
  if (nx_test::ShellCommandOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  const std::string on = std::string("DISPLAY=") + display + " timeout 20 xdotool ";

  nx_test::TTempFolder temp("tarvo_filesel_screen");
  fs::create_directories(temp.Root() / "logs");
  fs::create_directories(temp.Root() / "import");
  temp.Write("ULVEX.CFG", "[Client]\n[Server]\n[Logs]\nLogsDirectory=" + temp.File("logs") + "\n");
  temp.Write("lsan.supp", nx_test::kSystemLeakSuppressions);
  // Three statement files of different days, listed as the folder gives them.
  const fs::path example = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo";
  const char* names[] = {"vypis_c.abo", "vypis_a.abo", "vypis_b.abo"};
  for (int i = 0; i < 3; ++i) {
    const fs::path file = temp.Root() / "import" / names[i];
    fs::copy_file(example, file);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * (i + 3)));
  }
  const std::string folder = (temp.Root() / "import").string();

  auto run = [&](const std::string& ADisplay, const std::string& AInput, const std::string& AName,
                 const std::function<void(nx_test::TChildProcess&)>& AOnScreen) {
    nx_test::TChildProcess host({NX_VURHOST_PATH, "--set", "ImportPath=" + folder, "--set", "ImportFileExt=ABO", "--extra", "RunVisual=A",
                                 "--save-props", temp.File(AName + ".props"), "receive-statement", "-o",
                                 temp.File(AName + ".xml")},
                                AInput,
                                {"DISPLAY=" + ADisplay, "NX_PACKAGE_DIR=" + temp.Native(),
                                 "XDG_STATE_HOME=" + temp.File("state"), "XDG_CONFIG_HOME=" + temp.File("config"),
                                 "LSAN_OPTIONS=suppressions=" + temp.File("lsan.supp")},
                                true);
    if (AOnScreen) AOnScreen(host);
    TImportRun result;
    if (host.Wait(60000)) result.ExitCode = host.ExitCode();
    else host.Stop();
    result.Output = host.Output();
    return result;
  };

  // The console road: the third file of the numbered list.
  const TImportRun console = run("", "3\n", "console", nullptr);
  ASSERT_EQ(console.ExitCode, 0) << console.Output;
  ASSERT_NE(console.Output.find("vypis_c.abo"), std::string::npos) << console.Output;

  // The screen road.
  screen_test::TXServer server;
  ASSERT_TRUE(server.Ok());
  server.ParkPointer();
  bool shown = false;
  const TImportRun screen = run(display, "", "screen", [&](nx_test::TChildProcess& AHost) {
    std::string window;
    nx_test::WaitWhileMoving(
        [&] {
          window = nx_test::ShellCommandOutput(on + "search --onlyvisible --name '^Vyberte súbor výpisu\\.$' | head -n 1");
          return !window.empty();
        },
        &AHost, 30000);
    if (window.empty()) return;
    shown = true;
    const nx_graphics::TSurface expected = FileSelectionRendering(Utf8ToString(folder));
    const uint32_t id = static_cast<uint32_t>(std::stoul(window));
    nx_graphics::TSurface grabbed;
    nx_test::WaitWhileMoving(
        [&] {
          grabbed = server.Grab(id);
          return grabbed == screen_test::Opaque(expected);
        },
        &AHost, 5000);
    EXPECT_TRUE(screen_test::SamePicture(grabbed, expected, "tarvo_file_selection_screen"));
    nx_test::ShellCommandOutput(on + "windowfocus " + window);
    nx_test::ShellCommandOutput(on + "key --delay 150 Down Down Return");
  });
  EXPECT_TRUE(shown) << screen.Output;
  ASSERT_EQ(screen.ExitCode, 0) << screen.Output;

  // The same statement, byte for byte, from the same file.
  const std::string fromConsole = nx_test::ReadFile(temp.File("console.xml"));
  EXPECT_FALSE(fromConsole.empty());
  EXPECT_EQ(nx_test::ReadFile(temp.File("screen.xml")), fromConsole);
  auto chosenFile = [&](const std::string& AName) {
    const std::string props =
        nx_test::ShellCommandOutput(std::string(NX_VURHOST_PATH) + " show-props " + temp.File(AName + ".props"));
    const size_t at = props.find("StatementFileName (dtString) = ");
    return at == std::string::npos ? std::string() : props.substr(at, props.find('\n', at) - at);
  };
  EXPECT_EQ(chosenFile("screen"), "StatementFileName (dtString) = " + folder + "/vypis_c.abo");
  EXPECT_EQ(chosenFile("console"), chosenFile("screen"));
}

}  // namespace tarvo_file_selection_screen_test
