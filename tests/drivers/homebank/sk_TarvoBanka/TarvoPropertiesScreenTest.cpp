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
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "tests/drivers/homebank/sk_TarvoBanka/TarvoHeadlessModule.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "tests/nx/nvcl/GlyphShapeSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/SystemLeakSuppressions.h"

#include <cstdio>
#include <cstdlib>

// Under a screen in this process, the system libraries' own leaks are not this program's to
// free (weak: another test file of the executable may name its own).
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  return nx_test::kSystemLeakSuppressions;
}

namespace tarvo_properties_screen_test {

// The dialog as the host shows it, headless (the module's visual mode at the X screen's
// resolution): its client area, which is what the screen shows of it (the plain look leaves
// the frame to the window system), and where the user clicks, in the dialog's window.
struct TPropertiesScreenPoints {
  nx_graphics::TPoint ImportTab, ExportTab, Extension;
  nx_graphics::TSurface Picture;
};

TPropertiesScreenPoints PropertiesScreenPoints() {
  TPropertiesScreenPoints points;
  tarvo_test::THeadlessModule module;
  TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  model->LoadingProperties(*params);
  module.App.SetModalHook([&](nx_widgets::TCustomForm& AForm) {
    auto& form = dynamic_cast<TNxTarvoBankaPropertiesForm&>(AForm);
    auto centre = [&form](const nx_widgets::TControl& AControl, const nx_graphics::TRect& ARect) {
      const nx_graphics::TPoint p =
          nx_widgets::ClientToScreen(AControl, {(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2});
      const nx_graphics::TPoint origin = nx_widgets::ClientToScreen(form, {0, 0});
      return nx_graphics::TPoint{p.X - origin.X, p.Y - origin.Y};
    };
    points.ImportTab = centre(*form.pgcMain, form.pgcMain->TabRect(1));
    points.ExportTab = centre(*form.pgcMain, form.pgcMain->TabRect(0));
    points.Extension = centre(*form.edExportFileNaming, form.edExportFileNaming->ClientRect());
    points.Picture = nx_widgets::RenderToSurface(form).Part(form.ClientRectInWindow());
    AForm.SetModalResult(mrCancel);
  });
  ShowTarvoBankaPropertiesForm(*model);
  module.App.SetModalHook(nullptr);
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
  temp.Write("lsan.supp", nx_test::kSystemLeakSuppressions);
  screen_test::TXServer server;
  ASSERT_TRUE(server.Ok());
  server.ParkPointer();
  nx_test::TChildProcess host({NX_VURHOST_PATH, "--extra", "RunVisual=A", "--save-props", temp.File("props.bin"),
                               "edit-properties"},
                              std::string(),
                              {std::string("DISPLAY=") + display, "NX_PACKAGE_DIR=" + temp.Native(),
                               "XDG_STATE_HOME=" + temp.File("state"), "XDG_CONFIG_HOME=" + temp.File("config"),
                               "LSAN_OPTIONS=suppressions=" + temp.File("lsan.supp")},
                              true);
  std::string window;
  nx_test::WaitWhileMoving(
      [&] {
        window = nx_test::ShellCommandOutput(on + "search --onlyvisible --name 'Tarvo Banka - nastavenie parametrov' | head -n 1");
        return !window.empty();
      },
      &host, 30000);
  if (window.empty()) {
    host.Stop();
    FAIL() << "the dialog did not show: " << host.Output();
  }

  // What the server shows is the headless rendering of the dialog (at 96 dpi the picture its
  // form test keeps, tarvo_properties_export.png). The window may need a moment for its first
  // paint.
  const TPropertiesScreenPoints points = PropertiesScreenPoints();
  const nx_graphics::TSurface& expected = points.Picture;

  const uint32_t id = static_cast<uint32_t>(std::stoul(window));
  nx_graphics::TSurface shown;
  nx_test::WaitWhileMoving(
      [&] {
        shown = server.Grab(id);
        return shown == screen_test::Opaque(expected);
      },
      &host, 5000);
  EXPECT_TRUE(screen_test::SamePicture(shown, expected, "tarvo_properties_screen"));

  // The statement page and back, then the export extension typed anew, then OK (Enter).
  // Each click is waited for until the screen shows its result, while the host or the
  // screen moves; a click that changes nothing on the screen fails the road.
  auto at = [&](const nx_graphics::TPoint& APoint, const char* AWhat) {
    const nx_graphics::TSurface before = server.Grab(id);
    nx_test::ShellCommandOutput(on + "search --onlyvisible --name 'Tarvo Banka - nastavenie parametrov' " + PropertiesScreenClick(APoint));
    nx_graphics::TSurface now = before, last = before;
    const bool changed = nx_test::WaitWhileMoving(
        [&] {
          now = server.Grab(id);
          return !(now == before);
        },
        &host, 20000,
        [&] {
          const bool moved = !(now == last);
          last = now;
          return moved;
        });
    return ::testing::AssertionResult(changed) << "the click on " << AWhat << " changed nothing on the screen";
  };
  nx_test::ShellCommandOutput(on + "windowfocus " + window);
  ASSERT_TRUE(at(points.ImportTab, "the statement page's tab"));
  ASSERT_TRUE(at(points.ExportTab, "the payment page's tab"));
  ASSERT_TRUE(at(points.Extension, "the export extension"));
  nx_test::ShellCommandOutput(on + "key --delay 100 End BackSpace BackSpace BackSpace BackSpace");
  nx_test::ShellCommandOutput(on + "type --delay 100 TXT");
  nx_test::ShellCommandOutput(on + "key --delay 100 Return");
  if (!host.Wait(30000)) host.Stop();
  ASSERT_EQ(host.ExitCode(), 0) << host.Output();
  EXPECT_NE(host.Output().find("EditProperties: 1"), std::string::npos) << host.Output();
  const std::string props = nx_test::ShellCommandOutput(std::string(NX_VURHOST_PATH) + " show-props " + temp.File("props.bin"));
  EXPECT_NE(props.find("ExportFileExt (dtString) = TXT\n"), std::string::npos) << props;
}

// The dialog in the own look on the screen, in this process: Tab typed through the X server
// walks the statement page's controls and each step shows on the screen as its rendering
// paints it, with the focus visible where it is (no two steps look alike); the folder edit's
// button shows the browse dots and the combo box its arrow; a letter typed into an edit that
// Tab reached replaces its text; a long command typed past the edit's width keeps the caret
// in view, and Ctrl+A selects it all.
using TarvoPropertiesOwnLookScreen = screen_test::ScreenTest;

TEST_F(TarvoPropertiesOwnLookScreen, TabShowsTheFocusAndTypingKeepsTheCaretInView) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const bool ownFrameUnits = !RootAppContext();
  if (ownFrameUnits) {
    TNxLogsManager::SetModuleFileNameForRefresh(u"SK_TarvoBanka.vur");
    FrameUnitsInitialization();
  }
  {
    nvcl_test::TModuleOwnLook look;
    TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    model->LoadingProperties(*params);
    TOwnedPtr<TNxTarvoBankaPropertiesForm> form(NxCreate<TNxTarvoBankaPropertiesForm>(nullptr, *model));
    form->SetBounds(60, 60, form->Width(), form->Height());
    form->pgcMain->SetActivePage(form->tabImport);
    form->SetActiveControl(form->pgcMain);
    form->ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(*form)) && fX->InputFocus() == XWindow(*form); }))
        << "the dialog did not get the keyboard focus";
    const std::string window = XId(*form);
    std::vector<nx_graphics::TSurface> shown;
    std::vector<String> reached;
    for (int step = 0; step < 6; ++step) {
      const nx_widgets::TControl* before = nx_widgets::Application().FocusedControl();
      XDoTool({"key", "--window", window, "Tab"});
      ASSERT_TRUE(PumpUntil([&] { return nx_widgets::Application().FocusedControl() != before; }));
      reached.push_back(nx_widgets::Application().FocusedControl()->Name());
      EXPECT_TRUE(ScreenShowsRendering(*form, "tarvo-own-look-tab-" + std::to_string(step)));
      shown.push_back(fX->Grab(XWindow(*form)));
      for (size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_FALSE(shown[i] == shown.back()) << "Tab to " << StringToUtf8(reached.back()) << " changed nothing";
    }
    EXPECT_EQ(reached, (std::vector<String>{u"edImportPath", u"edRunBeforeImport", u"edImportFileNaming", u"chkTrimZeros",
                                            u"edDefaultImportFileName", u"chkRecogniseBankAccount"}));
    // The glyphs of the buttons, read back from the screen.
    const nx_graphics::TSurface screen = fX->Grab(XWindow(*form));
    auto part = [&](nx_widgets::TWinControl& AControl) {
      const nx_graphics::TPoint client = AControl.ClientToTop(nx_graphics::TPoint{0, 0});
      const nx_graphics::TPoint origin = AControl.ClientOrigin();
      return screen.Part(nx_graphics::Bounds(client.X - origin.X, client.Y - origin.Y, AControl.Width(), AControl.Height()));
    };
    EXPECT_EQ(nvcl_test::GlyphShape(part(*form->edImportPath->Button()->Glyph())), "dots");
    const nx_graphics::TSurface combo = part(*form->cbStatementFileAfterProcess);
    EXPECT_EQ(nvcl_test::GlyphShape(combo.Part(nx_graphics::Rect(combo.Width() - nx_widgets::ScrollBarSize(), 2, combo.Width() - 2,
                                                                 combo.Height() - 2))),
              "arrow");

    // Back to the extension ("ABO"): a letter typed replaces the text Tab selected.
    for (nx_widgets::TWinControl* back : std::initializer_list<nx_widgets::TWinControl*>{
             form->edDefaultImportFileName, form->chkTrimZeros, form->edImportFileNaming}) {
      XDoTool({"key", "--window", window, "shift+Tab"});
      ASSERT_TRUE(PumpUntil([&] { return back->Focused(); })) << StringToUtf8(back->Name());
    }
    XDoTool({"type", "--window", window, "x"});
    EXPECT_TRUE(PumpUntil([&] { return form->edImportFileNaming->Text() == u"x"; }))
        << StringToUtf8(form->edImportFileNaming->Text());
    // A command longer than its edit: the caret stays inside the edit as the text scrolls.
    XDoTool({"key", "--window", window, "shift+Tab"});
    ASSERT_TRUE(PumpUntil([&] { return form->edRunBeforeImport->Focused(); }));
    const std::string command = "/usr/local/bin/stiahni-vypisy --banka tarvo --ucet SK3111000000002612345678";
    XDoTool({"type", "--window", window, "--delay", "5", command});
    ASSERT_TRUE(PumpUntil([&] { return StringToUtf8(form->edRunBeforeImport->Text()) == command; }));
    EXPECT_TRUE(ScreenShowsRendering(*form, "tarvo-own-look-long-command"));
    nx_widgets::TWinControl& edit = *form->edRunBeforeImport;
    const nx_widgets::TCaretState& caret = nx_widgets::Application().Caret();
    ASSERT_EQ(caret.Window, edit.Handle());
    EXPECT_GE(caret.Pos.X, 0);
    EXPECT_LT(caret.Pos.X, edit.ClientWidth());
    const nx_graphics::TSurface typed = fX->Grab(XWindow(*form));
    const nx_graphics::TPoint at = edit.ClientToTop(caret.Pos);
    EXPECT_EQ(typed.Pixel(at.X, at.Y + caret.Height / 2) | nx_graphics::kOpaque,
              nx_graphics::ColorToPixel(nx_graphics::clWindowText) | nx_graphics::kOpaque)
        << "the caret is not on the screen";
    // Ctrl+A selects the whole command.
    XDoTool({"key", "--window", window, "ctrl+a"});
    EXPECT_TRUE(PumpUntil([&] { return form->edRunBeforeImport->SelLength() == static_cast<int>(command.size()); }));
    EXPECT_TRUE(ScreenShowsRendering(*form, "tarvo-own-look-command-selected"));
    form->HideForm();
  }
  if (ownFrameUnits) FrameUnitsFinalization();
}

}  // namespace tarvo_properties_screen_test
