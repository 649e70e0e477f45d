// The properties dialog on a real screen: the host program in visual mode on the X display of
// $DISPLAY (make test starts Xvfb) shows the dialog exactly as the headless
// rendering paints it; keys sent through the server (xdotool) switch the pages, type into
// "Prípona výstupného súboru" and press OK, and the saved properties hold the typed value.
// Without a display or without xdotool the test skips.
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaPropertiesForm.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>

namespace tarvo_properties_screen_test {

// Where the user clicks, in the dialog's window: the headless layout of the same form.
struct TPropertiesScreenPoints {
  nx_graphics::TPoint ImportTab, ExportTab, Extension;
};

TPropertiesScreenPoints PropertiesScreenPoints() {
  nx_widgets::TApplication app;
  TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  model->LoadingProperties(*params);
  auto* form = NxCreate<TNxTarvoBankaPropertiesForm>(nullptr, *model);
  form->ShowForm();
  auto centre = [form](const nx_widgets::TControl& AControl, const nx_graphics::TRect& ARect) {
    const nx_graphics::TPoint p =
        nx_widgets::ClientToScreen(AControl, {(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2});
    return nx_graphics::TPoint{p.X - form->Left(), p.Y - form->Top()};
  };
  TPropertiesScreenPoints points{centre(*form->pgcMain, form->pgcMain->TabRect(1)),
                                 centre(*form->pgcMain, form->pgcMain->TabRect(0)),
                                 centre(*form->edExportFileNaming, form->edExportFileNaming->ClientRect())};
  TObject::Free(form);
  return points;
}

std::string PropertiesScreenClick(const nx_graphics::TPoint& APoint) {
  return "mousemove --window %1 " + std::to_string(APoint.X) + " " + std::to_string(APoint.Y) + " click 1";
}

TEST(TarvoPropertiesScreen, TheDialogOnTheScreenIsItsRenderingAndSavesWhatIsTyped) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (DISPLAY is not set)";
  if (nx_test::ShellCommandOutput("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  const std::string on = std::string("DISPLAY=") + display + " timeout 20 xdotool ";

  nx_test::TTempFolder temp("tarvo_screen");
  std::filesystem::create_directories(temp.Root() / "logs");
  temp.Write("ULVEX.CFG", "[Client]\n[Server]\n[Logs]\nLogsDirectory=" + temp.File("logs") + "\n");
  // The package folder has no "Styles" folder: the dialog shows in the plain look (the own
  // look on the screen is a road of TarvoVisualRoadsScreenTest).
  temp.Write("lsan.supp", "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\nleak:libgcc_s.so\n");
  nx_test::TChildProcess host({NX_VURHOST_PATH, "--extra", "RunVisual=A", "--save-props", temp.File("props.bin"),
                               "edit-properties"},
                              std::string(),
                              {std::string("DISPLAY=") + display, "NX_PACKAGE_DIR=" + temp.Native(),
                               "XDG_STATE_HOME=" + temp.File("state"), "XDG_CONFIG_HOME=" + temp.File("config"),
                               "LSAN_OPTIONS=suppressions=" + temp.File("lsan.supp")},
                              true);
  std::string window;
  for (int i = 0; i < 300 && window.empty(); ++i) {
    window = nx_test::ShellCommandOutput(on + "search --onlyvisible --name 'Tarvo Banka - nastavenie parametrov' | head -n 1");
    if (window.empty()) ::usleep(100000);
  }
  if (window.empty()) {
    host.Stop();
    FAIL() << "the dialog did not show: " << host.Output();
  }

  // What the server shows is the headless rendering of the dialog (the client area: the plain
  // look leaves the frame to the window system). The window may need a moment for its first
  // paint.
  screen_test::TXServer server;
  ASSERT_TRUE(server.Ok());
  const nx_graphics::TSurface expected = nx_graphics::ReadPngFile(
      Utf8ToString(std::string(NX_TEST_DATA_DIR) + "/nvcl/tarvo_properties_export.png"));
  const uint32_t id = static_cast<uint32_t>(std::stoul(window));
  nx_graphics::TSurface shown;
  for (int i = 0; i < 50; ++i) {
    shown = server.Grab(id);
    if (shown == screen_test::Opaque(expected)) break;
    ::usleep(100000);
  }
  EXPECT_TRUE(screen_test::SamePicture(shown, expected, "tarvo_properties_screen"));

  // The statement page and back, then the export extension typed anew, then OK (Enter).
  const TPropertiesScreenPoints points = PropertiesScreenPoints();
  auto at = [&](const nx_graphics::TPoint& APoint) {
    nx_test::ShellCommandOutput(on + "search --onlyvisible --name 'Tarvo Banka - nastavenie parametrov' " + PropertiesScreenClick(APoint));
    ::usleep(300000);
  };
  nx_test::ShellCommandOutput(on + "windowfocus " + window);
  at(points.ImportTab);
  at(points.ExportTab);
  at(points.Extension);
  nx_test::ShellCommandOutput(on + "key --delay 100 End BackSpace BackSpace BackSpace BackSpace");
  nx_test::ShellCommandOutput(on + "type --delay 100 TXT");
  nx_test::ShellCommandOutput(on + "key --delay 100 Return");
  if (!host.Wait(30000)) host.Stop();
  ASSERT_EQ(host.ExitCode(), 0) << host.Output();
  EXPECT_NE(host.Output().find("EditProperties: 1"), std::string::npos) << host.Output();
  const std::string props = nx_test::ShellCommandOutput(std::string(NX_VURHOST_PATH) + " show-props " + temp.File("props.bin"));
  EXPECT_NE(props.find("ExportFileExt (dtString) = TXT\n"), std::string::npos) << props;
}

}  // namespace tarvo_properties_screen_test
