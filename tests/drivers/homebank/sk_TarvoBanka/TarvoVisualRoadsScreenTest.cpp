// The driver's visual roads as a person goes them, on a real screen: the host program runs in
// visual mode on the X display of $DISPLAY (make test starts Xvfb) and the test acts only
// through the X server (xdotool keys and clicks, xclip for the clipboard), finding each window
// by its title. The same script runs headless first in this process, on the same forms
// through the same calls; after every step the window read back from the X server must equal
// the headless rendering of that state pixel for pixel. A differing step leaves the screen,
// the rendering and their difference in build/<preset>/screen-failures; every road leaves a
// contact sheet of all its steps (screen left, rendering right) and the screenshot of each step
// in build/<preset>/screen-roads.
// Without a display or without xdotool the test skips.
#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "base/lib/vur/uVURConsts.h"
#include "base/lib/vur/uVURDriver.h"
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaPropertiesForm.h"
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/modal/uDialogServices.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/dialogs/FileDialogs.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"
#include "tests/drivers/homebank/sk_TarvoBanka/TarvoHeadlessModule.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/support/SystemLeakSuppressions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace tarvo_visual_roads_screen_test {

using tarvo_test::THeadlessModule;
using tarvo_test::XServerPixelsPerInch;

namespace fs = std::filesystem;
using nx_graphics::TPoint;
using nx_graphics::TSurface;
using nx_widgets::TControl;
using nx_widgets::TCustomForm;
using nx_widgets::TUserInput;
using nx_widgets::TWinControl;

// One step of a road: what the person does (keys as xdotool names them, blank-separated; a
// typed text; a click at a point of the window acted on) and the window shown after it.
struct TRoadStep {
  std::string Name;
  std::string Keys;
  std::string Text;
  // The point to click, in the window of the form the step acts on (the headless form).
  std::function<TPoint(TCustomForm&)> ClickAt;
  // The title of the window shown after the step; empty: the road's last window closed.
  std::string Shown;
  // The control that has the focus after the step (checked headless; empty: not checked).
  std::u16string Focused;
  // Checks made on the screen once the window after the step showed.
  std::function<void()> OnScreen;
  // The click is a double-click.
  bool Double = false;
  // Checks made headless on the form shown after the step.
  std::function<void(TCustomForm&)> Check;
};

TRoadStep Step(const std::string& AName, const std::string& AKeys, const std::string& AText,
               std::function<TPoint(TCustomForm&)> AClickAt, const std::string& AShown,
               const std::u16string& AFocused = std::u16string(), std::function<void()> AOnScreen = nullptr) {
  TRoadStep step;
  step.Name = AName;
  step.Keys = AKeys;
  step.Text = AText;
  step.ClickAt = std::move(AClickAt);
  step.Shown = AShown;
  step.Focused = AFocused;
  step.OnScreen = std::move(AOnScreen);
  return step;
}

// What the headless run of a road saw: the rendering after each step (the first one before
// any step: the window's client area, which is what a screen shows of it, the window manager
// framing it; the whole rendering with the frame the form paints headless in Framed) and the
// points clicked.
struct TRoadRendering {
  std::vector<TSurface> Pictures;
  std::vector<TSurface> Framed;
  std::vector<String> Titles;
  std::vector<String> Focus;
  std::vector<TPoint> Clicks;
};

// xdotool's names of the keys the roads press, and the same keys for the headless input.
struct TRoadKey {
  const char* Name;
  Word Key;
  nx_widgets::TShiftState Shift;
};
const TRoadKey kRoadKeys[] = {
    {"Tab", VK_TAB, 0},     {"shift+Tab", VK_TAB, nx_widgets::ssShift},
    {"Return", VK_RETURN, 0}, {"Escape", VK_ESCAPE, 0},
    {"Down", VK_DOWN, 0},   {"Up", VK_UP, 0}, {"alt+p", u'P', nx_widgets::ssAlt},
    {"alt+b", u'B', nx_widgets::ssAlt}, {"alt+v", u'V', nx_widgets::ssAlt},
    {"ctrl+c", u'C', nx_widgets::ssCtrl}, {"ctrl+f", u'F', nx_widgets::ssCtrl}, {"End", VK_END, 0},
};

std::vector<std::string> SplitWords(const std::string& AText) {
  std::vector<std::string> words;
  std::istringstream in(AText);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

void PressRoadKeys(const std::string& AKeys) {
  for (const std::string& name : SplitWords(AKeys)) {
    const TRoadKey* key = nullptr;
    for (const TRoadKey& k : kRoadKeys)
      if (name == k.Name) key = &k;
    ASSERT_NE(key, nullptr) << "no headless key for " << name;
    TUserInput::PressKey(key->Key, key->Shift);
  }
}

// The point of a control's rectangle centre in its form's client area (the X window of the
// form: the window system draws the frame).
TPoint CentreInWindow(TCustomForm& AForm, const TControl& AControl, const nx_graphics::TRect& ARect) {
  const TPoint p = nx_widgets::ClientToScreen(AControl, {(ARect.Left + ARect.Right) / 2, (ARect.Top + ARect.Bottom) / 2});
  const TPoint origin = nx_widgets::ClientToScreen(AForm, {0, 0});
  return TPoint{p.X - origin.X, p.Y - origin.Y};
}
TPoint ControlCentre(TCustomForm& AForm, const TControl& AControl) {
  return CentreInWindow(AForm, AControl, AControl.ClientRect());
}

// The button of a form with the caption (searched through its children).
TControl* FindButton(TWinControl& AParent, const String& ACaption) {
  for (int i = 0; i < AParent.ControlCount(); ++i) {
    TControl* c = AParent.Controls(i);
    if (auto* b = dynamic_cast<nx_nvcl::TCustomButton*>(c); b && b->Caption() == ACaption) return b;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TControl* found = FindButton(*w, ACaption)) return found;
  }
  return nullptr;
}

TNxTarvoBankaPropertiesForm& PropertiesForm(TCustomForm& AForm) {
  return dynamic_cast<TNxTarvoBankaPropertiesForm&>(AForm);
}

// Runs AShow (which shows a modal form) headless; the steps act, one at each idle moment of
// the modal loop that is current then, and the form of that loop is rendered before each.
class THeadlessRoad {
 public:
  THeadlessRoad(nx_widgets::TApplication& AApp, std::vector<TRoadStep>& ASteps) : fApp(AApp), fSteps(ASteps) {}
  TRoadRendering Run(const std::function<void()>& AShow) {
    fApp.SetModalHook([this](TCustomForm& AForm) { Idle(AForm); });
    AShow();
    fApp.SetModalHook(nullptr);
    return fResult;
  }

 private:
  void Idle(TCustomForm& AForm) {
    if (fNext > 0 && fResult.Pictures.size() == fNext && fSteps[fNext - 1].Check) fSteps[fNext - 1].Check(AForm);
    if (fResult.Pictures.size() == fNext) {
      fResult.Framed.push_back(nx_widgets::RenderToSurface(AForm));
      fResult.Pictures.push_back(fResult.Framed.back().Part(AForm.ClientRectInWindow()));
      fResult.Titles.push_back(AForm.Text());
      fResult.Focus.push_back(AForm.ActiveControl() ? AForm.ActiveControl()->Name() : String());
    }
    if (fNext >= fSteps.size()) {
      ADD_FAILURE() << "the road's steps ended while \"" << StringToUtf8(AForm.Text()) << "\" is still shown";
      AForm.SetModalResult(mrCancel);
      return;
    }
    TRoadStep& step = fSteps[fNext++];
    fResult.Clicks.resize(fNext);
    // A window that a step's key brought up (an error box) is acted on while that key is
    // still being pressed here; the person's hand has let go of its modifiers by the next step,
    // as on the screen, where the releases reach the new window before the next key.
    ReleaseModifiers();
    if (step.ClickAt) {
      const TPoint at = step.ClickAt(AForm);
      fResult.Clicks[fNext - 1] = at;
      TUserInput::MouseMove(AForm, at.X, at.Y);
      TUserInput::Click(AForm, at.X, at.Y);
      if (step.Double) TUserInput::Click(AForm, at.X, at.Y);
    }
    if (!step.Text.empty()) TUserInput::TypeText(Utf8ToString(step.Text));
    PressRoadKeys(step.Keys);
    // A moment passes, as between a person's steps.
    fApp.AdvanceClock(10);
  }

  void ReleaseModifiers() {
    for (const Word key : {Word(VK_CONTROL), Word(VK_SHIFT), Word(VK_MENU)})
      if (fApp.KeyPressed(key)) TUserInput::KeyUp(key);
  }

  nx_widgets::TApplication& fApp;
  std::vector<TRoadStep>& fSteps;
  TRoadRendering fResult;
  size_t fNext = 0;
};

// Where the contact sheets of the roads go (kept after the run for review).
std::string RoadSheetFolder() {
  const std::string folder = std::string(NX_BINARY_DIR) + "/screen-roads";
  fs::create_directories(folder);
  return folder;
}

// The contact sheet of a road: one row a step, the screen on the left, the rendering on the
// right, the step's name above.
class TRoadSheet {
 public:
  void Add(const std::string& AName, const TSurface& AScreen, const TSurface& ARendering) {
    fRows.push_back(TRow{AName, AScreen, screen_test::Opaque(ARendering)});
  }
  void Write(const std::string& ARoad) const {
    const int kLabel = 18, kGap = 8;
    int width = 0, height = 0;
    for (const TRow& r : fRows) {
      width = std::max(width, r.Screen.Width() + kGap + r.Rendering.Width());
      height += kLabel + std::max(r.Screen.Height(), r.Rendering.Height()) + kGap;
    }
    if (width == 0) return;
    TSurface sheet(width + 2 * kGap, height + kGap, nx_graphics::MakePixel(224, 224, 224));
    nx_graphics::TRasterCanvas canvas(sheet);
    int y = kGap;
    for (const TRow& r : fRows) {
      canvas.TextOut(kGap, y + 2, Utf8ToString(r.Name));
      y += kLabel;
      canvas.Draw(kGap, y, r.Screen);
      canvas.Draw(kGap + r.Screen.Width() + kGap, y, r.Rendering);
      y += std::max(r.Screen.Height(), r.Rendering.Height()) + kGap;
    }
    nx_graphics::WritePngFile(Utf8ToString(RoadSheetFolder() + "/" + ARoad + ".png"), sheet);
  }

 private:
  struct TRow {
    std::string Name;
    TSurface Screen, Rendering;
  };
  std::vector<TRow> fRows;
};

// The X side: the host program's windows found by title, driven by xdotool, read back.
// The host program of the road under way (set while a THostRun lives).
nx_test::TChildProcess*& RoadHost() {
  static nx_test::TChildProcess* host = nullptr;
  return host;
}

class TScreenRoad {
 public:
  // The road's pictures are named after it (and the screen's resolution when not the usual).
  explicit TScreenRoad(const std::string& ARoad) : fRoad(ARoad) {
    if (const int dpi = XServerPixelsPerInch(); dpi != nx_graphics::kDesignPixelsPerInch)
      fRoad += "-" + std::to_string(dpi) + "dpi";
  }
  ~TScreenRoad() { fSheet.Write(fRoad); }

  // The ids of the visible windows with exactly ATitle, waited for while the host moves, up to
  // AStallMs of standing still (a window closing may still be listed beside the one coming).
  static std::vector<uint32_t> FindWindows(const std::string& ATitle, int AStallMs) {
    std::vector<uint32_t> ids;
    nx_test::WaitWhileMoving(
        [&] {
          std::string out;
          nx_test::RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + ATitle + "$"}, 10000, &out);
          ids.clear();
          for (const std::string& id : SplitWords(out)) ids.push_back(static_cast<uint32_t>(std::stoul(id)));
          return !ids.empty();
        },
        RoadHost(), AStallMs);
    return ids;
  }
  static bool XDoTool(const std::vector<std::string>& AArgs) {
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), AArgs.begin(), AArgs.end());
    return nx_test::RunProgram(args, 20000) == 0;
  }

  // The window titled ATitle shows ARendering (waited for while its picture or the host moves:
  // its repaint may be on its way); the pair goes to the road's contact sheet.
  ::testing::AssertionResult Shows(const std::string& AStep, const std::string& ATitle, const TSurface& ARendering,
                                   int AStallMs = 6000) {
    const TSurface expected = screen_test::Opaque(ARendering);
    TSurface screen, last;
    bool found = false;
    nx_test::WaitWhileMoving(
        [&] {
          for (const uint32_t id : FindWindows(ATitle, 2000)) {
            found = true;
            fWindow = id;
            screen = fX.Grab(id);
            if (screen == expected) return true;
          }
          return false;
        },
        RoadHost(), AStallMs,
        [&] {
          const bool changed = !(screen == last);
          last = screen;
          return changed;
        });
    fSheet.Add(AStep, screen, ARendering);
    if (screen.Width() > 0) {
      const std::string folder = RoadSheetFolder() + "/" + fRoad;
      fs::create_directories(folder);
      nx_graphics::WritePngFile(Utf8ToString(folder + "/" + AStep + ".png"), screen);
    }
    if (!found) return ::testing::AssertionFailure() << AStep << ": no window \"" << ATitle << "\" on the screen";
    return screen_test::SamePicture(screen, ARendering, fRoad + "." + AStep);
  }

  // Acts as the step says on the window that showed last.
  void Act(const TRoadStep& AStep, const TPoint& AClick) {
    ASSERT_NE(fWindow, 0u) << AStep.Name << ": no window to act on";
    const std::string window = std::to_string(fWindow);
    ASSERT_TRUE(XDoTool({"windowfocus", "--sync", window}));
    if (AStep.ClickAt) {
      std::vector<std::string> args{"mousemove", "--window", window, std::to_string(AClick.X), std::to_string(AClick.Y),
                                    "click"};
      if (AStep.Double) args.insert(args.end(), {"--repeat", "2", "--delay", "80"});
      args.push_back("1");
      ASSERT_TRUE(XDoTool(args));
    }
    if (!AStep.Text.empty()) {
      ASSERT_TRUE(XDoTool({"type", "--delay", "30", AStep.Text}));
    }
    if (!AStep.Keys.empty()) {
      std::vector<std::string> args{"key", "--delay", "60"};
      for (const std::string& k : SplitWords(AStep.Keys)) args.push_back(k);
      ASSERT_TRUE(XDoTool(args));
    }
  }

  // The whole road: the first window, then each step and the window it leaves, compared with
  // the headless run's pictures.
  void Go(const std::vector<TRoadStep>& ASteps, const TRoadRendering& AHeadless) {
    ASSERT_FALSE(AHeadless.Pictures.empty());
    std::string title = StringToUtf8(AHeadless.Titles[0]);
    // The pointer rests in the screen's corner, away from where the window opens: resting on a
    // control it would show that control's hint over the window (as an earlier road may
    // have left it).
    fX.ParkPointer();
    // The host program starts up first (slow under the sanitizers).
    ASSERT_TRUE(Shows("00-opened", title, AHeadless.Pictures[0], 60000));
    for (size_t i = 0; i < ASteps.size(); ++i) {
      const TRoadStep& step = ASteps[i];
      char number[24];
      std::snprintf(number, sizeof number, "%02zu-", i + 1);
      Act(step, i < AHeadless.Clicks.size() ? AHeadless.Clicks[i] : TPoint{});
      if (step.Shown.empty()) break;
      ASSERT_LT(i + 1, AHeadless.Pictures.size()) << step.Name << ": the headless run showed nothing after it";
      title = StringToUtf8(AHeadless.Titles[i + 1]);
      EXPECT_EQ(title, step.Shown) << step.Name;
      EXPECT_TRUE(Shows(number + step.Name, title, AHeadless.Pictures[i + 1]));
      if (step.OnScreen) step.OnScreen();
    }
  }

 private:
  std::string fRoad;
  screen_test::TXServer fX;
  TRoadSheet fSheet;
  uint32_t fWindow = 0;
};

// The host program in visual mode on the display, in AFolder (its current folder: the folder
// dialog starts there), with a package folder of its own (plain look, the logs in the folder;
// the project's log says what the module's attach and detach did).
struct THostRun {
  THostRun(const nx_test::TTempFolder& ATemp, const std::string& ASub, const std::vector<std::string>& AArgs,
           const std::vector<std::string>& AEnvironment = {})
      : Folder(ATemp.Root() / ASub) {
    fs::create_directories(Folder / "logs");
    ATemp.Write(ASub + "/ULVEX.CFG", "[Client]\n[Server]\n[Logs]\nLogsDirectory=" + (Folder / "logs").string() +
                                         "\n[Log.ZA DOV Avuviv]\nEnabled=1\nLevel=6\n");
    ATemp.Write(ASub + "/lsan.supp", nx_test::kSystemLeakSuppressions);
    std::vector<std::string> args{"env", "-C", Folder.string(), NX_VURHOST_PATH, "--extra", "RunVisual=A"};
    args.insert(args.end(), AArgs.begin(), AArgs.end());
    std::vector<std::string> environment{"NX_PACKAGE_DIR=" + Folder.string(), "XDG_STATE_HOME=" + (Folder / "state").string(),
                                         "XDG_CONFIG_HOME=" + (Folder / "config").string(),
                                         "LSAN_OPTIONS=suppressions=" + (Folder / "lsan.supp").string()};
    environment.insert(environment.end(), AEnvironment.begin(), AEnvironment.end());
    Host = std::make_unique<nx_test::TChildProcess>(args, std::string(), environment, true);
    RoadHost() = Host.get();
  }
  ~THostRun() {
    if (RoadHost() == Host.get()) RoadHost() = nullptr;
  }
  THostRun(const THostRun&) = delete;
  THostRun& operator=(const THostRun&) = delete;
  // The exit code once the host ended (waited for a while; stopped when it did not end).
  int End() {
    if (!Host->Wait(30000)) {
      Host->Stop();
      return -1;
    }
    return Host->ExitCode();
  }
  // Once ended: the module went with the host's exit, its detach whole (the project's log
  // says PROCESS_DETACH after the attach) and nothing of the host's output lost or following
  // its last line, which begins with ALastLine.
  void ExpectWholeEnd(const std::string& ALastLine) const {
    std::string log;
    for (const auto& e : fs::directory_iterator(Folder / "logs")) log += nx_test::ReadFile(e.path());
    const size_t attach = log.find("<-- (ProcessAttach)");
    EXPECT_NE(attach, std::string::npos) << log;
    EXPECT_NE(log.find("PROCESS_DETACH", attach == std::string::npos ? 0 : attach), std::string::npos) << log;
    EXPECT_EQ(nx_test::LastOutputLine(Host->Output()).rfind(ALastLine, 0), 0u)
        << "the last line is not \"" << ALastLine << "...\":\n" << Host->Output();
  }
  fs::path Folder;
  std::unique_ptr<nx_test::TChildProcess> Host;
};

std::string ShowProps(const fs::path& AFile) {
  std::string out;
  nx_test::RunProgram({NX_VURHOST_PATH, "show-props", AFile.string()}, 30000, &out);
  return out;
}

// The lines of show-props' output, without their line breaks.
std::vector<std::string> PropsLines(const std::string& AText) {
  std::vector<std::string> lines;
  std::istringstream in(AText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class TarvoVisualRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) fSkip = "no display (DISPLAY is not set)";
    else if (!nx_test::HaveProgram("xdotool")) fSkip = "xdotool is not installed";
  }
  std::string fSkip;
  nx_test::TTempFolder fTemp{"tarvo_roads_screen"};
};

#define NX_ROADS_SKIP() \
  if (!fSkip.empty()) GTEST_SKIP() << fSkip

// A window's place and size on the X screen: its client area, read from the server (xdotool's
// geometry counts the frame of a window manager twice).
nx_graphics::TRect WindowOnScreen(uint32_t AWindow) {
  screen_test::TXServer x;
  return x.PlaceOnScreen(AWindow);
}

// The window titled ATitle stands centred over the window titled AOwner (the screen's edges
// permitting), and the part of the owner it leaves free shows the owner painted (under its
// veil), not one flat colour.
void ExpectOverItsPaintedOwner(const std::string& ATitle, const std::string& AOwner) {
  const std::vector<uint32_t> windows = TScreenRoad::FindWindows(ATitle, 2000), owners = TScreenRoad::FindWindows(AOwner, 2000);
  ASSERT_FALSE(windows.empty());
  ASSERT_FALSE(owners.empty());
  const nx_graphics::TRect box = WindowOnScreen(windows.front()), owner = WindowOnScreen(owners.front());
  EXPECT_NEAR((box.Left + box.Right) / 2, (owner.Left + owner.Right) / 2, 1) << ATitle << " over " << AOwner;
  EXPECT_NEAR((box.Top + box.Bottom) / 2, (owner.Top + owner.Bottom) / 2, 1) << ATitle << " over " << AOwner;
  screen_test::TXServer x;
  const TSurface shown = x.Grab(owners.front());
  std::set<nx_graphics::TPixel> colours;
  for (int y = 0; y < shown.Height(); ++y)
    for (int px = 0; px < shown.Width(); ++px)
      if (!box.Contains(owner.Left + px, owner.Top + y)) colours.insert(shown.Pixel(px, y));
  EXPECT_GT(colours.size(), 2u) << AOwner << " is blank beside " << ATitle;
}

// The properties dialog's steps from the fresh dialog to the saved settings.
std::vector<TRoadStep> PropertiesRoad() {
  const std::string dialog = "Tarvo Banka - nastavenie parametrov";
  const std::string warning = "Upozornenie";
  auto tab = [](int AIndex) {
    return [AIndex](TCustomForm& AForm) {
      auto& f = PropertiesForm(AForm);
      return CentreInWindow(AForm, *f.pgcMain, f.pgcMain->TabRect(AIndex));
    };
  };
  std::vector<TRoadStep> steps{
      // Tab goes from the page control down the payment-order page's controls in their
      // order; the accelerators below are then pressed with an edit focused.
      Step("tab-to-edExportPath", "Tab", "", nullptr, dialog, u"edExportPath"),
      Step("tab-to-edRunAfterExport", "Tab", "", nullptr, dialog, u"edRunAfterExport"),
      Step("tab-to-edExportFileNaming", "Tab", "", nullptr, dialog, u"edExportFileNaming"),
      Step("import-tab-by-click", "", "", tab(1), dialog),
      Step("export-tab-by-alt-p", "alt+p", "", nullptr, dialog),
      Step("import-tab-by-alt-b", "alt+b", "", nullptr, dialog),
      Step("click-import-path", "", "",
           [](TCustomForm& AForm) { return ControlCentre(AForm, *PropertiesForm(AForm).edImportPath); }, dialog,
           u"edImportPath"),
  };
  // Tab goes down the tab's controls in their order.
  for (const char16_t* name : {u"edRunBeforeImport", u"edImportFileNaming", u"chkTrimZeros", u"edDefaultImportFileName",
                               u"chkRecogniseBankAccount", u"cbStatementFileAfterProcess"})
    steps.push_back(Step("tab-to-" + nvcl_test::Narrow(name), "Tab", "", nullptr, dialog, name));
  steps.push_back(Step("move-to-chosen-folder", "Down", "", nullptr, dialog, u"cbStatementFileAfterProcess"));
  steps.push_back(Step("ok-without-folder-warns", "Return", "", nullptr, warning, u""));
  steps.push_back(Step("warning-ok-focuses-folder", "Return", "", nullptr, dialog, u"edStatementFileMoveToDirectory"));
  const std::string folders = "Vybrať priečinok";
  // The folder dialog stands over the properties dialog, which stays painted under its veil.
  steps.push_back(Step("folder-dialog", "", "",
                   [](TCustomForm& AForm) {
                     auto& f = PropertiesForm(AForm);
                     return ControlCentre(AForm, *f.edStatementFileMoveToDirectory->Button()->Glyph());
                   },
                   folders, u"", [dialog, folders] { ExpectOverItsPaintedOwner(folders, dialog); }));
  // A double-click on a folder enters it, and its first row is the highlighted one wherever
  // the mouse was; up again the same.
  auto row = [](int AIndex) {
    return [AIndex](TCustomForm& AForm) {
      nx_widgets::TListBox& list = *dynamic_cast<nx_widgets::TFileDialogForm&>(AForm).FolderList();
      return CentreInWindow(AForm, list, list.ItemRect(AIndex));
    };
  };
  auto firstRowOf = [](std::vector<std::string> AEntries) {
    return [AEntries](TCustomForm& AForm) {
      auto& d = dynamic_cast<nx_widgets::TFileDialogForm&>(AForm);
      std::vector<std::string> listed;
      for (const nx_widgets::TFileDialogEntry& e : d.FolderEntries()) listed.push_back(StringToUtf8(e.Shown));
      EXPECT_EQ(listed, AEntries);
      EXPECT_EQ(d.FolderList()->ItemIndex(), 0);
    };
  };
  steps.push_back(Step("double-click-enters-moved", "", "", row(1), folders, u""));
  steps.back().Double = true;
  steps.back().Check = firstRowOf({"..", "a", "b", "c"});
  steps.push_back(Step("double-click-goes-back-up", "", "", row(0), folders, u""));
  steps.back().Double = true;
  steps.back().Check = firstRowOf({"..", "moved"});
  // The folder's name after the listed folder's in the dialog's name edit.
  steps.push_back(Step("folder-name-clicked", "End", "",
                   [](TCustomForm& AForm) {
                     return ControlCentre(AForm, *dynamic_cast<nx_widgets::TFileDialogForm&>(AForm).NameEdit());
                   },
                   folders, u""));
  steps.push_back(Step("folder-name-typed", "", "/moved", nullptr, folders, u""));
  steps.push_back(Step("folder-chosen", "Return", "", nullptr, dialog, u"edStatementFileMoveToDirectory"));
  steps.push_back(Step("back-to-default-file-name", "shift+Tab shift+Tab shift+Tab", "", nullptr, dialog,
                   u"edDefaultImportFileName"));
  steps.push_back(Step("default-file-name-typed", "", "vypis", nullptr, dialog, u"edDefaultImportFileName"));
  steps.push_back(Step("ok-asks-about-the-extension", "Return", "", nullptr, warning, u""));
  steps.push_back(Step("answer-yes", "", "",
                   [](TCustomForm& AForm) {
                     TControl* yes = FindButton(AForm, u"&Áno");
                     if (!yes) {
                       ADD_FAILURE() << "the question has no Yes button";
                       return TPoint{};
                     }
                     return ControlCentre(AForm, *yes);
                   },
                   "", u""));
  return steps;
}

// The properties dialog of fresh settings driven headless by ASteps, in AFolder as the current
// folder and with ADocuments as the user's documents folder (as the host runs there).
TRoadRendering FreshPropertiesRendering(std::vector<TRoadStep>& ASteps, const fs::path& AFolder, const fs::path& ADocuments) {
  nx_test::TEnvGuard documentsGuard("XDG_DOCUMENTS_DIR", ADocuments.string());
  const fs::path before = fs::current_path();
  fs::current_path(AFolder);
  THeadlessModule module;
  TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  model->LoadingProperties(*params);
  TRoadRendering rendering = THeadlessRoad(module.App, ASteps).Run([&] { ShowTarvoBankaPropertiesForm(*model); });
  fs::current_path(before);
  return rendering;
}

TEST_F(TarvoVisualRoads, EditPropertiesAsAPersonGoesIt) {
  NX_ROADS_SKIP();
  const fs::path folder = fTemp.Root() / "edit";
  // The user's documents folder, where the folder dialog starts (the folder edit is empty):
  // one of its own, so that the files the host program keeps in its folder are not listed.
  const fs::path documents = folder / "documents";
  for (const char* sub : {"a", "b", "c"}) fs::create_directories(documents / "moved" / sub);
  std::vector<TRoadStep> steps = PropertiesRoad();

  // Headless, in the same current folder and with the same documents folder.
  const TRoadRendering headless = FreshPropertiesRendering(steps, folder, documents);
  for (size_t i = 0; i < steps.size() && i + 1 < headless.Focus.size(); ++i)
    if (!steps[i].Focused.empty()) {
      EXPECT_EQ(headless.Focus[i + 1], String(steps[i].Focused)) << steps[i].Name;
    }
  // Each of the first Tabs shows where the focus went (the screen shows each rendering): no two
  // of those steps look alike.
  ASSERT_GE(headless.Pictures.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j)
      EXPECT_FALSE(headless.Pictures[i] == headless.Pictures[j]) << "steps " << i << " and " << j << " look alike";

  // A result key of an earlier operation among the settings handed in.
  THostRun run(fTemp, "edit",
               {"--set", "Result_State=N", "--save-props", (folder / "props.bin").string(), "edit-properties"},
               {"XDG_DOCUMENTS_DIR=" + documents.string()});
  {
    TScreenRoad road("edit-properties");
    road.Go(steps, headless);
  }
  ASSERT_EQ(run.End(), 0) << run.Host->Output();
  run.ExpectWholeEnd("EditProperties: 1");
  EXPECT_NE(run.Host->Output().find("EditProperties: 1"), std::string::npos) << run.Host->Output();
  const std::string props = ShowProps(folder / "props.bin");
  for (const std::string& line : {std::string("StatementFileAfterProcess (dtInteger) = 1\n"),
                                  "StatementFileMoveToDirectory (dtString) = " + (documents / "moved").string() + "\n",
                                  std::string("DefaultImportFileName (dtString) = vypis\n"),
                                  // The accelerators typed nothing into the edits they were pressed in.
                                  std::string("ImportPath (dtString) = \n"),
                                  std::string("ExportFileExt (dtString) = DEX\n"),
                                  std::string("TrimZeros (dtBoolean) = A\n")})
    EXPECT_NE(props.find(line), std::string::npos) << line << " in\n" << props;
  // OK saved the dialog's keys alone: the result key and the key the loading added are gone.
  for (const char* gone : {"Result_State", "SupportNonVisualExecution"})
    EXPECT_EQ(props.find(gone), std::string::npos) << gone << " in\n" << props;
}

// A typed folder that is not there: the folder dialog says so in the application's box, which
// stands modal over it with the focus, so that Esc closes the box alone; the folder dialog
// stays until the next Esc, and the properties dialog's Storno ends the road.
TEST_F(TarvoVisualRoads, TheFolderDialogsMissingFolderBoxIsTheApplicationsOwn) {
  NX_ROADS_SKIP();
  const fs::path folder = fTemp.Root() / "missing";
  const fs::path documents = folder / "documents";
  fs::create_directories(documents / "moved");
  const std::string dialog = "Tarvo Banka - nastavenie parametrov";
  const std::string folders = "Vybrať priečinok";
  std::vector<TRoadStep> steps = PropertiesRoad();
  const auto opened = std::find_if(steps.begin(), steps.end(), [](const TRoadStep& S) { return S.Name == "folder-dialog"; });
  ASSERT_NE(opened, steps.end());
  steps.erase(opened + 1, steps.end());
  steps.back().OnScreen = nullptr;
  steps.push_back(Step("folder-name-clicked", "End", "",
                       [](TCustomForm& AForm) {
                         return ControlCentre(AForm, *dynamic_cast<nx_widgets::TFileDialogForm&>(AForm).NameEdit());
                       },
                       folders, u""));
  steps.push_back(Step("missing-folder-typed", "", "/chyba", nullptr, folders, u""));
  steps.push_back(Step("enter-tells-it-is-missing", "Return", "", nullptr, folders, u""));
  steps.back().Check = [](TCustomForm& AForm) {
    EXPECT_EQ(dynamic_cast<nx_widgets::TFileDialogForm*>(&AForm), nullptr) << "the box is a form of the application";
  };
  steps.push_back(Step("escape-closes-the-box", "Escape", "", nullptr, folders, u""));
  steps.back().Check = [](TCustomForm& AForm) {
    EXPECT_NE(dynamic_cast<nx_widgets::TFileDialogForm*>(&AForm), nullptr) << "the folder dialog stays";
  };
  steps.push_back(Step("escape-cancels-the-folder-dialog", "Escape", "", nullptr, dialog, u"edStatementFileMoveToDirectory"));
  // Opened again after the cancel, the folder dialog starts where it started the first time:
  // in the documents folder (the folder edit is still empty).
  const TRoadStep first = *std::find_if(steps.begin(), steps.end(), [](const TRoadStep& S) { return S.Name == "folder-dialog"; });
  steps.push_back(Step("folder-dialog-again", "", "", first.ClickAt, folders, u""));
  steps.back().Check = [](TCustomForm& AForm) {
    auto& d = dynamic_cast<nx_widgets::TFileDialogForm&>(AForm);
    std::vector<std::string> listed;
    for (const nx_widgets::TFileDialogEntry& e : d.FolderEntries()) listed.push_back(StringToUtf8(e.Shown));
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "moved"})) << "the documents folder again";
  };
  steps.push_back(Step("escape-cancels-it-again", "Escape", "", nullptr, dialog, u"edStatementFileMoveToDirectory"));
  steps.push_back(Step("storno", "Escape", "", nullptr, ""));
  const TRoadRendering headless = FreshPropertiesRendering(steps, folder, documents);
  THostRun run(fTemp, "missing", {"edit-properties"}, {"XDG_DOCUMENTS_DIR=" + documents.string()});
  {
    TScreenRoad road("edit-properties-missing-folder");
    road.Go(steps, headless);
  }
  ASSERT_EQ(run.End(), 0) << run.Host->Output();
  run.ExpectWholeEnd("EditProperties: 1");
}

TEST_F(TarvoVisualRoads, TheDefaultsButtonAndStornoLeaveTheSettingsAsTheyWere) {
  NX_ROADS_SKIP();
  const fs::path folder = fTemp.Root() / "defaults";
  fs::create_directories(folder);
  const fs::path before = folder / "before.bin", after = folder / "after.bin";
  // Settings of the user's own (saved by a statement import that finds no file: exit code 1).
  ASSERT_EQ(nx_test::RunProgram({NX_VURHOST_PATH, "--set", "ExportFileExt=TXT", "--set", "ExportPath=/srv/out",
                                 "--set-bool", "TrimZeros=false", "--extra", "ImportFile=" + (folder / "none.abo").string(),
                                 "--save-props", before.string(), "receive-statement"},
                                30000),
            1);
  const std::string dialog = "Tarvo Banka - nastavenie parametrov";
  std::vector<TRoadStep> steps{
      Step("defaults-by-alt-v", "alt+v", "", nullptr, dialog),
      Step("storno-by-escape", "Escape", "", nullptr, ""),
  };
  TRoadRendering headless;
  {
    THeadlessModule module;
    TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    const std::string bytes = nx_test::ReadFile(before);
    params->LoadFromBytes(TBytes(bytes.begin(), bytes.end()));
    model->LoadingProperties(*params);
    headless = THeadlessRoad(module.App, steps).Run([&] { ShowTarvoBankaPropertiesForm(*model); });
    // Alt+V pressed the defaults button: the dialog showed the defaults (the driver's own
    // settings are not touched, Storno saves nothing).
    EXPECT_EQ(model->edExportFileNaming.Text(), u"DEX");
    EXPECT_EQ(model->edExportPath.Text(), u"");
  }
  THostRun run(fTemp, "defaults", {"--props", before.string(), "--save-props", after.string(), "edit-properties"});
  {
    TScreenRoad road("edit-properties-defaults");
    road.Go(steps, headless);
  }
  ASSERT_EQ(run.End(), 0) << run.Host->Output();
  run.ExpectWholeEnd("EditProperties: 1");
  // Cancelled, the call answers 1 as confirmed does, and nothing is saved: the settings are
  // the ones loaded, with only the two keys the dialog's loading adds when they are missing.
  EXPECT_NE(run.Host->Output().find("EditProperties: 1"), std::string::npos) << run.Host->Output();
  const std::string shown = ShowProps(before);
  EXPECT_NE(shown.find("ExportFileExt (dtString) = TXT\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("TrimZeros (dtBoolean) = N\n"), std::string::npos) << shown;
  std::vector<std::string> added;
  const std::vector<std::string> lines = PropsLines(ShowProps(after));
  for (const std::string& line : lines)
    if (shown.find(line + "\n") == std::string::npos) added.push_back(line);
  for (const std::string& line : PropsLines(shown))
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " lost";
  for (const std::string& line : added)
    EXPECT_TRUE(line == "StatementFileAfterProcess (dtInteger) = 0" || line == "StatementFileMoveToDirectory (dtString) = ")
        << line << " added";
}

// A step's look at the screen: the window titled ATitle as the screen shows it, kept in AShown.
std::function<void()> GrabInto(TSurface& AShown, const std::string& ATitle) {
  return [&AShown, ATitle] {
    const std::vector<uint32_t> windows = TScreenRoad::FindWindows(ATitle, 2000);
    if (!windows.empty()) AShown = screen_test::TXServer().Grab(windows.front());
  };
}

// The plain look's folder edits show their button as a push button with an ellipsis (a
// raised frame and dark dots), on the screen as in the rendering.
TEST_F(TarvoVisualRoads, EditPropertiesThePlainLooksFolderButtonsShowAnEllipsis) {
  NX_ROADS_SKIP();
  const std::string dialog = "Tarvo Banka - nastavenie parametrov";
  // The folder edits' buttons in the dialog's window (headless).
  std::vector<nx_graphics::TRect> glyphs;
  auto glyphRect = [](TCustomForm& AForm, nx_nvcl::TNCLCustButtonedEdit& AEdit) {
    TControl& glyph = *AEdit.Button()->Glyph();
    const TPoint centre = ControlCentre(AForm, glyph);
    return nx_graphics::Bounds(centre.X - glyph.Width() / 2, centre.Y - glyph.Height() / 2, glyph.Width(), glyph.Height());
  };
  std::vector<TRoadStep> steps{Step("import-tab-by-alt-b", "alt+b", "", nullptr, dialog),
                               Step("storno-by-escape", "Escape", "", nullptr, "")};
  steps[0].Check = [&](TCustomForm& AForm) {
    auto& f = PropertiesForm(AForm);
    glyphs = {glyphRect(AForm, *f.edImportPath), glyphRect(AForm, *f.edStatementFileMoveToDirectory)};
  };
  TRoadRendering headless;
  {
    THeadlessModule module;
    TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    model->LoadingProperties(*params);
    headless = THeadlessRoad(module.App, steps).Run([&] { ShowTarvoBankaPropertiesForm(*model); });
  }
  ASSERT_EQ(glyphs.size(), 2u);
  ASSERT_GE(headless.Pictures.size(), 2u);
  // A frame lighter and darker than the face, and dots: dark pixels in the middle row.
  auto showsAnEllipsis = [](const TSurface& APicture, const nx_graphics::TRect& AGlyph) {
    std::set<nx_graphics::TPixel> colours;
    int dark = 0;
    for (int y = AGlyph.Top; y < AGlyph.Bottom; ++y)
      for (int x = AGlyph.Left; x < AGlyph.Right; ++x) {
        const nx_graphics::TPixel p = APicture.Pixel(x, y) | nx_graphics::kOpaque;
        colours.insert(p);
        if (x > AGlyph.Left + 2 && x < AGlyph.Right - 3 && y > AGlyph.Top + 2 && y < AGlyph.Bottom - 3 &&
            int(p & 0xFF) + int((p >> 8) & 0xFF) + int((p >> 16) & 0xFF) < 3 * 128)
          ++dark;
      }
    return colours.size() >= 3 && dark >= 3;
  };
  for (const nx_graphics::TRect& glyph : glyphs) EXPECT_TRUE(showsAnEllipsis(headless.Pictures[1], glyph));
  TSurface shown;
  steps[0].OnScreen = GrabInto(shown, dialog);
  THostRun run(fTemp, "plain-ellipsis", {"edit-properties"});
  {
    TScreenRoad road("edit-properties-plain-ellipsis");
    road.Go(steps, headless);
  }
  ASSERT_EQ(run.End(), 0) << run.Host->Output();
  ASSERT_GT(shown.Width(), 0) << "the dialog was not read from the screen";
  for (const nx_graphics::TRect& glyph : glyphs) EXPECT_TRUE(showsAnEllipsis(shown, glyph));
}

// The driver's information box, as the framework shows it (the same call the driver makes),
// in the look of APackageFolder's styles (none: the plain look).
TRoadRendering InformationBoxRendering(const String& AText, std::vector<TRoadStep>& ASteps,
                                       const std::string& APackageFolder = std::string()) {
  THeadlessModule module(nullptr, APackageFolder);
  return THeadlessRoad(module.App, ASteps).Run([&] {
    DialogServices()->ShowMessageBoxOk(cDriverName, AText, mdInformation);
  });
}

// The own look on the screen: the window manager's frame only. The style's painted frame
// (its caption with its own close button) is in the headless rendering, not in the window on
// the screen, which is the client area alone, painted as in the rendering: the properties
// dialog (its statement page too, whose combo box the look's hook paints with its own frame
// and drop-down button) and the driver's information boxes. The module goes with the host's
// exit in this look too.
TEST_F(TarvoVisualRoads, TheOwnLookOnTheScreenHasTheWindowManagersFrameOnly) {
  NX_ROADS_SKIP();
  // The package folders of the two hosts, with the own look's files.
  const fs::path folder = fTemp.Root() / "own-look", paying = fTemp.Root() / "own-look-payment";
  for (const fs::path& f : {folder, paying}) {
    fs::create_directories(f);
    fs::copy(NX_OWN_STYLES_DIR, f / "Styles", fs::copy_options::recursive);
  }
  auto framedOnlyHeadless = [](const TRoadRendering& ARendering) {
    ASSERT_FALSE(ARendering.Pictures.empty());
    for (size_t i = 0; i < ARendering.Pictures.size(); ++i)
      EXPECT_GT(ARendering.Framed[i].Height(), ARendering.Pictures[i].Height() + 10) << "rendering " << i;
  };
  {
    const std::string dialog = "Tarvo Banka - nastavenie parametrov";
    std::vector<TRoadStep> steps{Step("import-tab-by-alt-b", "alt+b", "", nullptr, dialog),
                                 Step("storno-by-escape", "Escape", "", nullptr, "")};
    TRoadRendering headless;
    {
      THeadlessModule module(nullptr, folder.string());
      TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
      TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
      model->LoadingProperties(*params);
      headless = THeadlessRoad(module.App, steps).Run([&] { ShowTarvoBankaPropertiesForm(*model); });
    }
    framedOnlyHeadless(headless);
    THostRun run(fTemp, "own-look", {"edit-properties"});
    {
      TScreenRoad road("edit-properties-own-look");
      road.Go(steps, headless);
    }
    ASSERT_EQ(run.End(), 0) << run.Host->Output();
    run.ExpectWholeEnd("EditProperties: 1");
  }
  const fs::path order = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml";
  const fs::path exports = fTemp.Root() / "own-look-export";
  fs::create_directories(exports);
  std::vector<std::vector<TRoadStep>> steps;
  std::vector<TRoadRendering> headless;
  for (const char* name : {"05030012.DEX", "05030012_01.DEX"}) {
    steps.push_back({Step("ok", "Return", "", nullptr, "", u"")});
    headless.push_back(InformationBoxRendering(Format(SVURExportWritten, {Utf8ToString((exports / name).string())}),
                                               steps.back(), folder.string()));
    framedOnlyHeadless(headless.back());
  }
  THostRun run(fTemp, "own-look-payment", {"--set", "ExportPath=" + exports.string(), "--set", "CustomerNumber=12", "--set",
                                   "ExportFileExt=DEX", "send-payment", order.string()});
  for (size_t i = 0; i < steps.size(); ++i) {
    TScreenRoad road("send-payment-own-look-" + std::to_string(i + 1));
    road.Go(steps[i], headless[i]);
  }
  ASSERT_EQ(run.End(), 0) << run.Host->Output();
  run.ExpectWholeEnd("SendPaymentOrder: 1");
}

// The statement import's road: the file-selection dialog with its data grid (its first
// showing and Down and Enter are TarvoFileSelectionScreenTest's too), a title click that
// turns the order, Cancel, a file with bad data whose error box Esc closes, and the grid's find
// failing, which the application's error box tells over the dialog that stays.

// An import folder with the example statement three times, of three days, and no default
// file name; ABadOne adds a file whose second item has a date that is no date.
fs::path StatementFolder(const nx_test::TTempFolder& ATemp, const std::string& ASub, bool ABadOne) {
  const fs::path folder = ATemp.Root() / ASub / "import";
  fs::create_directories(folder);
  const fs::path example = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo";
  const char* names[] = {"vypis_c.abo", "vypis_a.abo", "vypis_b.abo"};
  for (int i = 0; i < 3; ++i) {
    const fs::path file = folder / names[i];
    fs::copy_file(example, file);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * (i + 3)));
  }
  if (ABadOne) {
    std::string text = nx_test::ReadFile(example);
    const size_t date = text.find("140524\r\n");
    if (date != std::string::npos) text.replace(date, 6, "1x0524");
    const fs::path bad = folder / "vypis_0.abo";
    std::ofstream(bad, std::ios::binary) << text;
    fs::last_write_time(bad, fs::last_write_time(folder / names[0]));
  }
  return folder;
}

// The driver's own import in visual mode, headless with the framework's dialogs, as the
// steps act on them (in the look of APackageFolder's styles; none: the plain look): what it
// rendered and how it ended.
struct TImportTwin {
  TRoadRendering Rendering;
  bool Received = false;
  std::optional<std::string> ResultState;
  std::string StatementFileName;
};
TImportTwin HeadlessImport(const fs::path& AFolder, std::vector<TRoadStep>& ASteps,
                           const std::string& APackageFolder = std::string()) {
  THeadlessModule module(nullptr, APackageFolder);
  TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
  driver->Params().GetOrCreateParam(dtString, vur_keys::ImportPath)->SetAsString(Utf8ToString(AFolder.string()));
  driver->Params().GetOrCreateParam(dtString, vur_keys::ImportFileExt)->SetAsString(u"ABO");
  driver->SetExtraProperty(u"RunVisual", u"A");
  TImportTwin twin;
  twin.Rendering = THeadlessRoad(module.App, ASteps).Run([&] { twin.Received = driver->ReceiveBankStatementData(); });
  if (driver->Params().ParamExist(vur_keys::ResultState))
    twin.ResultState = StringToUtf8(driver->Params().ParamAsString(vur_keys::ResultState, String()));
  twin.StatementFileName = StringToUtf8(driver->Params().ParamAsString(vur_keys::StatementFileName, String()));
  return twin;
}

// The host's import in visual mode from AFolder, its statement document and settings in the
// run's folder.
std::unique_ptr<THostRun> HostImport(const nx_test::TTempFolder& ATemp, const std::string& ASub, const fs::path& AFolder) {
  const fs::path run = ATemp.Root() / ASub;
  return std::make_unique<THostRun>(ATemp, ASub,
                                    std::vector<std::string>{"--set", "ImportPath=" + AFolder.string(), "--set",
                                                             "ImportFileExt=ABO", "--save-props",
                                                             (run / "props.bin").string(), "receive-statement", "-o",
                                                             (run / "statement.xml").string()});
}

// The line "NAME: VALUE" of the host's result keys, or nothing.
std::optional<std::string> ResultKey(const std::string& AOutput, const std::string& AName) {
  for (const std::string& line : PropsLines(AOutput))
    if (line.rfind(AName + ": ", 0) == 0) return line.substr(AName.size() + 2);
  return std::nullopt;
}

const char* const kChooseStatement = "Vyberte súbor výpisu.";

// The statement document the host wrote in its run's folder equals the one the non-visual
// road gives for AFile, byte for byte. That road's host ends with AExitCode: 1 where the
// driver reports a bad line (the rows before it still make the document).
void ExpectNonVisualDocument(const fs::path& ARun, const std::string& AFile, int AExitCode = 0) {
  const fs::path quiet = ARun / "quiet.xml";
  ASSERT_EQ(nx_test::RunProgram({NX_VURHOST_PATH, "--extra", "ImportFile=" + AFile, "receive-statement", "-o", quiet.string()},
                                30000),
            AExitCode);
  const std::string expected = nx_test::ReadFile(quiet);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(nx_test::ReadFile(ARun / "statement.xml"), expected);
}

// The file-selection dialog in the own look on the screen: the window manager's frame only,
// its client area as the headless rendering paints it (there with the style's frame around
// it); Esc cancels the import, and the module goes with the host's exit.
TEST_F(TarvoVisualRoads, TheOwnLooksFileSelectionDialogHasTheWindowManagersFrameOnly) {
  NX_ROADS_SKIP();
  const fs::path package = fTemp.Root() / "own-look-import";
  fs::create_directories(package);
  fs::copy(NX_OWN_STYLES_DIR, package / "Styles", fs::copy_options::recursive);
  const fs::path folder = StatementFolder(fTemp, "own-look-import", false);
  std::vector<TRoadStep> steps{Step("escape-cancels", "Escape", "", nullptr, "")};
  const TImportTwin headless = HeadlessImport(folder, steps, package.string());
  ASSERT_FALSE(headless.Rendering.Pictures.empty());
  EXPECT_GT(headless.Rendering.Framed[0].Height(), headless.Rendering.Pictures[0].Height() + 10);
  EXPECT_EQ(headless.Rendering.Titles[0], u"Vyberte súbor výpisu.");
  std::unique_ptr<THostRun> run = HostImport(fTemp, "own-look-import", folder);
  {
    TScreenRoad road("receive-statement-own-look");
    road.Go(steps, headless.Rendering);
  }
  EXPECT_EQ(run->End(), 1) << run->Host->Output();
  run->ExpectWholeEnd("ReceiveBankStatement: 0");
}

TEST_F(TarvoVisualRoads, ReceiveStatementTitleClickTurnsTheOrderAndEnterChooses) {
  NX_ROADS_SKIP();
  const fs::path folder = StatementFolder(fTemp, "import-order", false);
  std::vector<TRoadStep> steps{
      Step("title-click-turns-the-order", "", "",
           [](TCustomForm& AForm) {
             auto& dialog = dynamic_cast<nx_nvcl::TNxFileSelectionDialog&>(AForm);
             nx_nvcl::TNxSelectionGrid& grid = *dialog.grdList;
             return CentreInWindow(AForm, grid, grid.CellRect(grid.IndicatorOffset(), 0));
           },
           kChooseStatement),
      Step("up-and-enter-choose", "Up Return", "", nullptr, ""),
  };
  const TImportTwin headless = HeadlessImport(folder, steps);
  ASSERT_TRUE(headless.Received);
  // Descending: c, b, a, the current row still on a (now the last); Up goes to b.
  EXPECT_EQ(headless.StatementFileName, (folder / "vypis_b.abo").string());

  const std::unique_ptr<THostRun> run = HostImport(fTemp, "import-order", folder);
  {
    TScreenRoad road("receive-statement-order");
    road.Go(steps, headless.Rendering);
  }
  ASSERT_EQ(run->End(), 0) << run->Host->Output();
  run->ExpectWholeEnd("Statement document: ");
  EXPECT_EQ(ResultKey(run->Host->Output(), "StatementFileName"), headless.StatementFileName) << run->Host->Output();
  // The wait window's lines for a debugger stay off the host's standard error.
  EXPECT_EQ(run->Host->Output().find("WaitWinForm"), std::string::npos) << run->Host->Output();
  ExpectNonVisualDocument(fTemp.Root() / "import-order", headless.StatementFileName);
}

// Tab leaves the list without moving its highlighted file, Shift+Tab comes back to it, and
// Enter chooses that file: End and Up highlight vypis_b.abo, the one imported.
TEST_F(TarvoVisualRoads, ReceiveStatementTabLeavesTheListAndEnterChoosesTheHighlightedFile) {
  NX_ROADS_SKIP();
  const fs::path folder = StatementFolder(fTemp, "import-tab", false);
  std::vector<TRoadStep> steps{
      Step("end-up-tab-to-ok", "End Up Tab", "", nullptr, kChooseStatement, u"btnOK"),
      Step("shift-tab-back-to-the-list", "shift+Tab", "", nullptr, kChooseStatement, u"grdList"),
      Step("enter-chooses", "Return", "", nullptr, ""),
  };
  const TImportTwin headless = HeadlessImport(folder, steps);
  ASSERT_TRUE(headless.Received);
  for (size_t i = 0; i < steps.size() && i + 1 < headless.Rendering.Focus.size(); ++i)
    if (!steps[i].Focused.empty()) {
      EXPECT_EQ(headless.Rendering.Focus[i + 1], String(steps[i].Focused)) << steps[i].Name;
    }
  EXPECT_EQ(headless.StatementFileName, (folder / "vypis_b.abo").string());

  const std::unique_ptr<THostRun> run = HostImport(fTemp, "import-tab", folder);
  {
    TScreenRoad road("receive-statement-tab");
    road.Go(steps, headless.Rendering);
  }
  ASSERT_EQ(run->End(), 0) << run->Host->Output();
  EXPECT_EQ(ResultKey(run->Host->Output(), "StatementFileName"), (folder / "vypis_b.abo").string()) << run->Host->Output();
  ExpectNonVisualDocument(fTemp.Root() / "import-tab", headless.StatementFileName);
}

TEST_F(TarvoVisualRoads, ReceiveStatementCancelledOrAFailureReported) {
  NX_ROADS_SKIP();
  struct TCase {
    std::string Name;
    bool BadFile;
    // Whether the host receives a statement.
    bool Received;
    std::vector<TRoadStep> Steps;
  };
  std::vector<TCase> cases{
      {"cancel", false, false, {Step("escape-cancels", "Escape", "", nullptr, "")}},
      // The bad file is the first one listed; its error box is the driver's and Esc closes it.
      // The rows before the bad line still make the statement: the import counts as done.
      {"bad-file",
       true,
       true,
       {Step("enter-chooses-the-bad-file", "Return", "", nullptr, StringToUtf8(cDriverName)),
        Step("escape-closes-the-error", "Escape", "", nullptr, "")}},
      // The grid's find fails (the host serves no find dialog): the error box of the
      // application says so over the dialog, which stays; Esc closes the box, and the clerk
      // then chooses the highlighted file with Enter: the import goes on.
      {"find-fails",
       false,
       true,
       {Step("ctrl-f-fails-and-is-told", "ctrl+f", "", nullptr, "Chyba"),
        Step("escape-closes-the-error", "Escape", "", nullptr, kChooseStatement),
        Step("enter-chooses", "Return", "", nullptr, "")}},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path folder = StatementFolder(fTemp, "import-" + c.Name, c.BadFile);
    const TImportTwin headless = HeadlessImport(folder, c.Steps);
    EXPECT_EQ(headless.Received, c.Received);
    const std::unique_ptr<THostRun> run = HostImport(fTemp, "import-" + c.Name, folder);
    {
      TScreenRoad road("receive-statement-" + c.Name);
      road.Go(c.Steps, headless.Rendering);
    }
    // The host's call ends as the driver's own road ends.
    EXPECT_EQ(run->End(), c.Received ? 0 : 1) << run->Host->Output();
    run->ExpectWholeEnd(c.Received ? "Statement document: " : "ReceiveBankStatement: 0");
    const std::string output = run->Host->Output();
    EXPECT_EQ(ResultKey(output, "Result_State"), headless.ResultState) << output;
    EXPECT_EQ(ResultKey(output, "StatementFileName").value_or(""), headless.StatementFileName) << output;
    if (c.Received) {
      ExpectNonVisualDocument(fTemp.Root() / ("import-" + c.Name), headless.StatementFileName, c.BadFile ? 1 : 0);
    } else {
      EXPECT_NE(output.find("ReceiveBankStatement: 0\n"), std::string::npos) << output;
      EXPECT_FALSE(fs::exists(fTemp.Root() / ("import-" + c.Name) / "statement.xml"));
    }
  }
}

// What the window manager reads of a window (xprop's text of the properties named).
std::string WindowProperties(uint32_t AWindow, const std::vector<std::string>& ANames) {
  std::vector<std::string> args{"xprop", "-id", std::to_string(AWindow)};
  args.insert(args.end(), ANames.begin(), ANames.end());
  std::string out;
  nx_test::RunProgram(args, 10000, &out);
  return out;
}

// Waits until the window stands at ABounds on the screen (a resize or move on its way).
::testing::AssertionResult WindowComesTo(uint32_t AWindow, const nx_graphics::TRect& ABounds, int AStallMs = 10000) {
  nx_graphics::TRect at, last;
  if (nx_test::WaitWhileMoving(
          [&] {
            at = WindowOnScreen(AWindow);
            return at == ABounds;
          },
          RoadHost(), AStallMs,
          [&] {
            const bool changed = !(at == last);
            last = at;
            return changed;
          }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the window stands at " << at.Left << "," << at.Top << " " << at.Width() << "x"
                                       << at.Height() << ", not at " << ABounds.Left << "," << ABounds.Top << " "
                                       << ABounds.Width() << "x" << ABounds.Height();
}

// What a window offers through the window manager: its type, and whether the Motif hints
// functions (the second of their values) allow minimising and maximising.
struct TWindowManagerKind {
  bool Dialog = false;
  bool Minimise = true, Maximise = true, Close = true;
};
TWindowManagerKind WindowManagerKindOf(uint32_t AWindow) {
  TWindowManagerKind kind;
  const std::string type = WindowProperties(AWindow, {"_NET_WM_WINDOW_TYPE"});
  kind.Dialog = type.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
  const std::string motif = WindowProperties(AWindow, {"_MOTIF_WM_HINTS"});
  const size_t eq = motif.find(" = ");
  if (eq == std::string::npos) return kind;  // no hints: the window manager offers everything
  std::vector<long> values;
  std::istringstream in(motif.substr(eq + 3));
  for (std::string value; std::getline(in, value, ',');) values.push_back(std::strtol(value.c_str(), nullptr, 0));
  if (values.size() < 2 || !(values[0] & 1) || (values[1] & 1)) return kind;  // all functions
  kind.Minimise = (values[1] & 8) != 0;
  kind.Maximise = (values[1] & 16) != 0;
  kind.Close = (values[1] & 32) != 0;
  return kind;
}

// The file-selection dialog of a visual import is opened with the driver's settings: the
// clerk may size it, and its size, place and columns are kept in the settings the host
// saves; the next import opens it where it was left.
TEST_F(TarvoVisualRoads, ReceiveStatementFileDialogIsSizeableAndKeepsItsPlacement) {
  NX_ROADS_SKIP();
  const fs::path folder = StatementFolder(fTemp, "import-placement", false);
  const fs::path props = fTemp.Root() / "import-placement" / "props.bin";
  const nx_graphics::TRect placed = nx_graphics::Bounds(120, 90, 640, 420);
  {
    std::unique_ptr<THostRun> run = HostImport(fTemp, "import-placement", folder);
    const std::vector<uint32_t> windows = TScreenRoad::FindWindows(kChooseStatement, 60000);
    ASSERT_FALSE(windows.empty()) << run->Host->Output();
    const uint32_t window = windows.front();
    // Not held at its size: the window manager is not told a maximum equal to it.
    const nx_graphics::TRect shown = WindowOnScreen(window);
    // A dialog window for the window manager: closed and maximised (its grid is laid out
    // anew at any size), never minimised.
    const TWindowManagerKind kind = WindowManagerKindOf(window);
    EXPECT_TRUE(kind.Dialog);
    EXPECT_FALSE(kind.Minimise);
    EXPECT_TRUE(kind.Maximise);
    EXPECT_TRUE(kind.Close);
    const std::string hints = WindowProperties(window, {"WM_NORMAL_HINTS"});
    EXPECT_EQ(hints.find("maximum size: " + std::to_string(shown.Width()) + " by " + std::to_string(shown.Height())),
              std::string::npos)
        << hints;
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowsize", std::to_string(window), std::to_string(placed.Width()),
                                      std::to_string(placed.Height())}));
    // xdotool moves the X window, whose place is the outer corner of the frame the X server
    // draws round it (without a window manager); the client area comes to the place.
    const int border = screen_test::TXServer().BorderWidth(window);
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowmove", std::to_string(window), std::to_string(placed.Left - border),
                                      std::to_string(placed.Top - border)}));
    EXPECT_TRUE(WindowComesTo(window, placed));
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(window)}));
    ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Return"}));
    ASSERT_EQ(run->End(), 0) << run->Host->Output();
  }
  const std::string kept = ShowProps(props);
  for (const std::string& line : {"Left (dtInteger) = " + std::to_string(placed.Left),
                                  "Top (dtInteger) = " + std::to_string(placed.Top),
                                  "Width (dtInteger) = " + std::to_string(placed.Width()),
                                  "Height (dtInteger) = " + std::to_string(placed.Height()),
                                  std::string("GridColumns (dtString) = ")})
    EXPECT_NE(kept.find(line), std::string::npos) << line << " in\n" << kept;
  // The next import, with the settings the host kept, opens the dialog where it was left.
  THostRun again(fTemp, "import-placement-again",
                 {"--props", props.string(), "--set", "ImportPath=" + folder.string(), "receive-statement", "-o",
                  (fTemp.Root() / "import-placement-again" / "statement.xml").string()});
  const std::vector<uint32_t> windows = TScreenRoad::FindWindows(kChooseStatement, 60000);
  ASSERT_FALSE(windows.empty()) << again.Host->Output();
  EXPECT_TRUE(WindowComesTo(windows.front(), placed));
  ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(windows.front())}));
  ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Escape"}));
  EXPECT_EQ(again.End(), 1) << again.Host->Output();
}

// The window stands on the screen (mapped and viewable), waited for while it comes back.
::testing::AssertionResult StaysOnTheScreen(uint32_t AWindow, const std::string& AName) {
  screen_test::TXServer x;
  bool shown = false;
  nx_test::WaitWhileMoving([&] { return shown = x.Viewable(AWindow); }, RoadHost(), 5000);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << AName << " is no longer on the screen";
}

// A click on the frame's button AButton (screen coordinates) through the X server.
void ClickFrameButton(const nx_graphics::TRect& AButton) {
  ASSERT_TRUE(TScreenRoad::XDoTool({"mousemove", std::to_string((AButton.Left + AButton.Right) / 2),
                                    std::to_string((AButton.Top + AButton.Bottom) / 2), "click", "1"}));
}

// A press on each button of AWindow's frame but the last (its close button): the window and
// AOwners stay on the screen, the window where it stood and at its size. A window manager may
// put minimise and maximise buttons on every frame whatever a window asks for (openbox does,
// and lists minimising among the allowed actions): the press changes nothing the clerk sees.
void PressTheFrameButtonsButClose(uint32_t AWindow, const std::vector<uint32_t>& AOwners, const std::string& AName) {
  screen_test::TXServer x;
  const std::vector<nx_graphics::TRect> buttons = x.FrameButtons(AWindow);
  ASSERT_FALSE(buttons.empty()) << AName << ": the frame has no buttons";
  const nx_graphics::TRect place = WindowOnScreen(AWindow);
  for (size_t i = 0; i + 1 < buttons.size(); ++i) {
    const std::string pressed = AName + " after a press on its frame's button " + std::to_string(i + 1);
    ClickFrameButton(buttons[i]);
    // The window manager's answer (a minimised window goes off the screen) is given a moment.
    x.RoundTrip();
    nx_test::WaitWhileMoving([&] { return !x.Viewable(AWindow); }, RoadHost(), 500);
    EXPECT_TRUE(StaysOnTheScreen(AWindow, pressed));
    for (const uint32_t owner : AOwners) EXPECT_TRUE(StaysOnTheScreen(owner, "the owner of " + pressed));
    EXPECT_TRUE(WindowComesTo(AWindow, place)) << pressed;
  }
}

bool Allows(const std::vector<std::string>& AActions, const std::string& AAction) {
  return std::find(AActions.begin(), AActions.end(), AAction) != AActions.end();
}

// The least size the window manager is told the window takes ("program specified minimum
// size: W by H" of xprop; 0 x 0 without one).
nx_graphics::TSize MinimumSizeHint(uint32_t AWindow) {
  const std::string hints = WindowProperties(AWindow, {"WM_NORMAL_HINTS"});
  nx_graphics::TSize size;
  const std::string key = "minimum size: ";
  const size_t at = hints.find(key);
  if (at != std::string::npos) std::sscanf(hints.c_str() + at + key.size(), "%d by %d", &size.cx, &size.cy);
  return size;
}

// The order's payment files as the non-visual road writes them, into AFolder.
void WriteNonVisualPaymentFiles(const fs::path& AOrder, const fs::path& AFolder) {
  fs::create_directories(AFolder);
  ASSERT_EQ(nx_test::RunProgram({NX_VURHOST_PATH, "--set", "ExportPath=" + AFolder.string(), "--set", "CustomerNumber=12",
                                 "--set", "ExportFileExt=DEX", "send-payment", AOrder.string()},
                                30000),
            0);
}

// Under a window manager a box offers closing, never sizing or maximising: a press on any
// other button of its frame (a minimise button, which some window managers put on every
// frame and which took the box off the screen with nothing left to bring it back while the
// payment waited) leaves the box where it was, and a press on its close button closes it as
// Esc would. The files written equal the non-visual road's. Without a window manager no
// frame is there to press.
TEST_F(TarvoVisualRoads, SendPaymentTheWindowManagerOffersTheBoxClosingOnly) {
  NX_ROADS_SKIP();
  screen_test::TXServer x;
  const fs::path order = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml";
  const fs::path exports = fTemp.Root() / "export-frame", quiet = fTemp.Root() / "quiet-frame";
  fs::create_directories(exports);
  ASSERT_NO_FATAL_FAILURE(WriteNonVisualPaymentFiles(order, quiet));
  const bool managed = x.WindowManagerRuns();
  THostRun host(fTemp, "payment-frame",
                {"--set", "ExportPath=" + exports.string(), "--set", "CustomerNumber=12", "--set", "ExportFileExt=DEX",
                 "send-payment", order.string()});
  const std::string box = StringToUtf8(cDriverName);
  std::vector<uint32_t> windows = TScreenRoad::FindWindows(box, 60000);
  ASSERT_FALSE(windows.empty()) << host.Host->Output();
  const uint32_t first = windows.front();
  if (managed) {
    const std::vector<std::string> actions = x.AllowedActions(first);
    EXPECT_TRUE(Allows(actions, "CLOSE"));
    for (const char* never : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"}) EXPECT_FALSE(Allows(actions, never)) << never;
    PressTheFrameButtonsButClose(first, {}, "the box");
    // The close button closes the first box; the second file's box comes.
    const std::vector<nx_graphics::TRect> buttons = x.FrameButtons(first);
    ASSERT_FALSE(buttons.empty()) << "the box's frame has no buttons";
    ClickFrameButton(buttons.back());
    nx_test::WaitWhileMoving([&] { return !x.Viewable(first); }, RoadHost(), 10000);
    EXPECT_FALSE(x.Viewable(first)) << "the close button did not close the box";
  } else {
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(first)}));
    ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Return"}));
  }
  nx_test::WaitWhileMoving(
      [&] {
        windows = TScreenRoad::FindWindows(box, 2000);
        return !windows.empty() && windows.front() != first;
      },
      RoadHost(), 60000);
  ASSERT_FALSE(windows.empty()) << host.Host->Output();
  ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(windows.front())}));
  ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Return"}));
  ASSERT_EQ(host.End(), 0) << host.Host->Output();
  host.ExpectWholeEnd("SendPaymentOrder: 1");
  EXPECT_EQ(nx_test::ReadFile(exports / "05030012.DEX"), nx_test::ReadFile(quiet / "05030012.DEX"));
  EXPECT_EQ(nx_test::ReadFile(exports / "05030012_01.DEX"), nx_test::ReadFile(quiet / "05030012_01.DEX"));
  if (!managed) GTEST_SKIP() << "no window manager: the frame's buttons were not pressed";
}

// Under a window manager the sizeable file dialog may be maximised, and then its list fills
// the grid (the last column takes the width the others leave free: the widths kept add up to
// the grid's); a press on its minimise button leaves it on the screen.
TEST_F(TarvoVisualRoads, ReceiveStatementTheFileDialogMaximisedFillsItsGrid) {
  NX_ROADS_SKIP();
  screen_test::TXServer x;
  const fs::path folder = StatementFolder(fTemp, "import-maximised", false);
  std::unique_ptr<THostRun> run = HostImport(fTemp, "import-maximised", folder);
  const std::vector<uint32_t> windows = TScreenRoad::FindWindows(kChooseStatement, 60000);
  ASSERT_FALSE(windows.empty()) << run->Host->Output();
  const uint32_t window = windows.front();
  if (!x.WindowManagerRuns()) {
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(window)}));
    ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Escape"}));
    EXPECT_EQ(run->End(), 1) << run->Host->Output();
    GTEST_SKIP() << "no window manager to maximise the dialog";
  }
  const std::vector<std::string> actions = x.AllowedActions(window);
  for (const char* offered : {"CLOSE", "RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
    EXPECT_TRUE(Allows(actions, offered)) << offered;
  const std::vector<nx_graphics::TRect> buttons = x.FrameButtons(window);
  ASSERT_GE(buttons.size(), 3u) << "minimise, maximise and close on the frame";
  // The buttons left to right: minimise, maximise, close.
  ClickFrameButton(buttons.front());
  EXPECT_TRUE(StaysOnTheScreen(window, "the file dialog after a press on minimise"));
  const nx_graphics::TRect before = WindowOnScreen(window);
  ClickFrameButton(buttons[buttons.size() - 2]);
  nx_graphics::TRect now;
  nx_test::WaitWhileMoving(
      [&] {
        now = WindowOnScreen(window);
        return now.Width() > before.Width() * 2;
      },
      RoadHost(), 10000);
  ASSERT_GT(now.Width(), before.Width() * 2) << "not maximised";
  ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(window)}));
  ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Return"}));
  ASSERT_EQ(run->End(), 0) << run->Host->Output();
  const std::string kept = ShowProps(fTemp.Root() / "import-maximised" / "props.bin");
  int width = 0, columns = 0;
  for (std::string line : PropsLines(kept)) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.rfind("Width (dtInteger) = ", 0) == 0) width = std::stoi(line.substr(20));
    if (line.rfind("GridColumns (dtString) = ", 0) == 0) {
      std::istringstream in(line.substr(25));
      for (std::string w; std::getline(in, w, ';');) columns += std::stoi(w);
    }
  }
  EXPECT_GE(width, now.Width()) << kept;
  // The indicator, the borders and a scroll bar aside, the columns take the grid's width.
  EXPECT_GE(columns, width - 80) << kept;
  ExpectNonVisualDocument(fTemp.Root() / "import-maximised", ResultKey(run->Host->Output(), "StatementFileName").value_or(""));
}

// The sizeable file dialog has a least size that shows the grid's titles, a row and the
// buttons: the window manager is told it, a size below it is taken back to it, and that is
// the size kept, with which the next import opens the dialog.
TEST_F(TarvoVisualRoads, ReceiveStatementTheFileDialogKeepsItsLeastSize) {
  NX_ROADS_SKIP();
  const fs::path folder = StatementFolder(fTemp, "import-least", false);
  const fs::path props = fTemp.Root() / "import-least" / "props.bin";
  nx_graphics::TSize least;
  {
    std::unique_ptr<THostRun> run = HostImport(fTemp, "import-least", folder);
    const std::vector<uint32_t> windows = TScreenRoad::FindWindows(kChooseStatement, 60000);
    ASSERT_FALSE(windows.empty()) << run->Host->Output();
    const uint32_t window = windows.front();
    least = MinimumSizeHint(window);
    // The buttons at least (OK and Storno, 75 pixels each at 96 dpi) and more than the
    // bottom panel and the navigator (61 pixels at 96 dpi).
    const int dpi = XServerPixelsPerInch();
    EXPECT_GE(least.cx, 150 * dpi / 96);
    EXPECT_GE(least.cy, 100 * dpi / 96);
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowsize", std::to_string(window), "160", "90"}));
    const nx_graphics::TRect at = WindowOnScreen(window);
    EXPECT_TRUE(WindowComesTo(window, nx_graphics::Bounds(at.Left, at.Top, std::max(least.cx, 1), std::max(least.cy, 1))));
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(window)}));
    ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Return"}));
    ASSERT_EQ(run->End(), 0) << run->Host->Output();
  }
  const std::string kept = ShowProps(props);
  for (const std::string& line : {"Width (dtInteger) = " + std::to_string(least.cx),
                                  "Height (dtInteger) = " + std::to_string(least.cy)})
    EXPECT_NE(kept.find(line), std::string::npos) << line << " in\n" << kept;
  THostRun again(fTemp, "import-least-again",
                 {"--props", props.string(), "--set", "ImportPath=" + folder.string(), "receive-statement", "-o",
                  (fTemp.Root() / "import-least-again" / "statement.xml").string()});
  const std::vector<uint32_t> windows = TScreenRoad::FindWindows(kChooseStatement, 60000);
  ASSERT_FALSE(windows.empty()) << again.Host->Output();
  const nx_graphics::TRect shown = WindowOnScreen(windows.front());
  EXPECT_GE(shown.Width(), least.cx);
  EXPECT_GE(shown.Height(), least.cy);
  ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(windows.front())}));
  ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Escape"}));
  EXPECT_EQ(again.End(), 1) << again.Host->Output();
}

// Under a window manager the fixed dialogs stay where they are, at their size, whatever
// button of their frame but close is pressed, and their owners stay on the screen with them:
// the folder dialog over the properties dialog, then the properties dialog alone; Storno ends
// the road. Without a window manager the road is the same with nothing to press.
TEST_F(TarvoVisualRoads, EditPropertiesTheFrameButtonsLeaveTheDialogsAsTheyWere) {
  NX_ROADS_SKIP();
  screen_test::TXServer x;
  const bool managed = x.WindowManagerRuns();
  const fs::path folder = fTemp.Root() / "frame-buttons";
  const fs::path documents = folder / "documents";
  fs::create_directories(documents / "moved");
  const std::string dialog = "Tarvo Banka - nastavenie parametrov";
  const std::string folders = "Vybrať priečinok";
  std::vector<TRoadStep> steps = PropertiesRoad();
  const auto opened = std::find_if(steps.begin(), steps.end(), [](const TRoadStep& S) { return S.Name == "folder-dialog"; });
  ASSERT_NE(opened, steps.end());
  steps.erase(opened + 1, steps.end());
  steps.back().OnScreen = [&] {
    ExpectOverItsPaintedOwner(folders, dialog);
    if (!managed) return;
    const std::vector<uint32_t> shown = TScreenRoad::FindWindows(folders, 2000), owners = TScreenRoad::FindWindows(dialog, 2000);
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(owners.empty());
    PressTheFrameButtonsButClose(shown.front(), {owners.front()}, "the folder dialog");
  };
  steps.push_back(Step("escape-cancels-the-folder-dialog", "Escape", "", nullptr, dialog, u"edStatementFileMoveToDirectory",
                       [&] {
                         if (!managed) return;
                         const std::vector<uint32_t> shown = TScreenRoad::FindWindows(dialog, 2000);
                         ASSERT_FALSE(shown.empty());
                         PressTheFrameButtonsButClose(shown.front(), {}, "the properties dialog");
                       }));
  steps.push_back(Step("storno", "Escape", "", nullptr, ""));
  const TRoadRendering headless = FreshPropertiesRendering(steps, folder, documents);
  THostRun run(fTemp, "frame-buttons", {"edit-properties"}, {"XDG_DOCUMENTS_DIR=" + documents.string()});
  {
    TScreenRoad road("edit-properties-frame-buttons");
    road.Go(steps, headless);
  }
  ASSERT_EQ(run.End(), 0) << run.Host->Output();
  run.ExpectWholeEnd("EditProperties: 1");
  if (!managed) GTEST_SKIP() << "no window manager: the frames' buttons were not pressed";
}

// A window's frame round its client area on the screen: with a window manager its frame
// (the window's top-level ancestor is another window); without one the frame of one pixel the
// X server draws in the window-frame colour, so that a box over a window of its own colour
// still shows its edge. The files written equal the non-visual road's.
TEST_F(TarvoVisualRoads, SendPaymentTheBoxHasAFrameWithOrWithoutAWindowManager) {
  NX_ROADS_SKIP();
  screen_test::TXServer x;
  const fs::path order = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml";
  const fs::path exports = fTemp.Root() / "export-edge", quiet = fTemp.Root() / "quiet-edge";
  fs::create_directories(exports);
  ASSERT_NO_FATAL_FAILURE(WriteNonVisualPaymentFiles(order, quiet));
  THostRun host(fTemp, "payment-edge",
                {"--set", "ExportPath=" + exports.string(), "--set", "CustomerNumber=12", "--set", "ExportFileExt=DEX",
                 "send-payment", order.string()});
  const std::string box = StringToUtf8(cDriverName);
  uint32_t last = 0;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "the local file's box" : "the foreign file's box");
    std::vector<uint32_t> windows;
    nx_test::WaitWhileMoving(
        [&] {
          windows = TScreenRoad::FindWindows(box, 2000);
          return !windows.empty() && windows.front() != last;
        },
        RoadHost(), 60000);
    ASSERT_FALSE(windows.empty()) << host.Host->Output();
    const uint32_t window = last = windows.front();
    ASSERT_TRUE(StaysOnTheScreen(window, "the box"));
    if (x.WindowManagerRuns()) {
      EXPECT_NE(x.FrameOf(window), window) << "the window manager put no frame round the box";
      EXPECT_EQ(x.BorderWidth(window), 0);
    } else {
      EXPECT_EQ(x.BorderWidth(window), 1);
      // The ring of pixels round the client area, read from the screen.
      const nx_graphics::TRect client = WindowOnScreen(window);
      const TSurface screen = x.Grab(x.Root());
      const nx_graphics::TPixel frame = nx_graphics::ColorToPixel(nx_graphics::clWindowFrame) | nx_graphics::kOpaque;
      int other = 0;
      for (int px = client.Left - 1; px <= client.Right; ++px)
        for (const int py : {client.Top - 1, client.Bottom}) other += (screen.Pixel(px, py) | nx_graphics::kOpaque) != frame;
      for (int py = client.Top; py < client.Bottom; ++py)
        for (const int px : {client.Left - 1, client.Right}) other += (screen.Pixel(px, py) | nx_graphics::kOpaque) != frame;
      EXPECT_EQ(other, 0) << "pixels of the ring round the box's client area are not the frame's colour";
    }
    ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(window)}));
    ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Return"}));
  }
  ASSERT_EQ(host.End(), 0) << host.Host->Output();
  host.ExpectWholeEnd("SendPaymentOrder: 1");
  EXPECT_EQ(nx_test::ReadFile(exports / "05030012.DEX"), nx_test::ReadFile(quiet / "05030012.DEX"));
  EXPECT_EQ(nx_test::ReadFile(exports / "05030012_01.DEX"), nx_test::ReadFile(quiet / "05030012_01.DEX"));
}

// An import folder of AFiles statement files (the example statement), vypis_a.abo first by
// name, each of another day, so that their descriptions ("Z dňa: ...") sort in another order.
fs::path StatementFolderOf(const nx_test::TTempFolder& ATemp, const std::string& ASub, int AFiles) {
  const fs::path folder = ATemp.Root() / ASub / "import";
  fs::create_directories(folder);
  const fs::path example = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo";
  for (int i = 0; i < AFiles; ++i) {
    const fs::path file = folder / ("vypis_" + std::string(1, static_cast<char>('a' + i)) + ".abo");
    fs::copy_file(example, file);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24 * ((i * 3) % AFiles + 3)));
  }
  return folder;
}

// The grid of a file-selection dialog.
nx_nvcl::TNxSelectionGrid& SelectionGrid(TCustomForm& AForm) {
  return *dynamic_cast<nx_nvcl::TNxFileSelectionDialog&>(AForm).grdList;
}

// A title of the file-selection dialog's grid (0: "Názov súboru", 1: "Popis"), in the window.
std::function<TPoint(TCustomForm&)> TitleOf(int AColumn) {
  return [AColumn](TCustomForm& AForm) {
    nx_nvcl::TNxSelectionGrid& grid = SelectionGrid(AForm);
    return CentreInWindow(AForm, grid, grid.CellRect(grid.IndicatorOffset() + AColumn, 0));
  };
}

// A list of five files fills the dialog's grid: every file shows, with no scroll bar, and a
// click on the "Popis" title sorts them by their descriptions and still shows every one of
// them, the first of the new order in the first row (the columns fill the grid exactly: no
// horizontal scroll bar took a row's room, and no file went off the top).
TEST_F(TarvoVisualRoads, ReceiveStatementAFullListSortedByItsDescriptionsShowsEveryFile) {
  NX_ROADS_SKIP();
  const fs::path folder = StatementFolderOf(fTemp, "import-full", 5);
  auto everyFileShows = [](const char* AWhen) {
    return [AWhen](TCustomForm& AForm) {
      SCOPED_TRACE(AWhen);
      auto& dialog = dynamic_cast<nx_nvcl::TNxFileSelectionDialog&>(AForm);
      nx_nvcl::TNxSelectionGrid& grid = *dialog.grdList;
      EXPECT_FALSE(grid.HasScrollBar(nx_widgets::SB_HORZ)) << "a horizontal scroll bar with the columns within the grid";
      EXPECT_FALSE(grid.HasScrollBar(nx_widgets::SB_VERT)) << "a vertical scroll bar with every file in the grid";
      EXPECT_EQ(grid.RowCount() - grid.FixedRows(), 5) << "rows of files shown";
      EXPECT_EQ(grid.TopRow(), grid.FixedRows());
      // The first row shows the first file of the order.
      EXPECT_EQ(grid.DataLink().ActiveRecord(), dialog.dtMain->RecNo() - 1);
    };
  };
  std::vector<TRoadStep> steps{Step("popis-title-sorts", "", "", TitleOf(1), kChooseStatement),
                               Step("enter-chooses", "Return", "", nullptr, "")};
  steps[0].Check = everyFileShows("sorted by the descriptions");
  TImportTwin headless;
  {
    // The first showing, before the click, is checked as well.
    bool checked = false;
    THeadlessModule module;
    module.App.SetModalHook([&](TCustomForm& AForm) {
      if (!checked) everyFileShows("opened")(AForm);
      checked = true;
      AForm.SetModalResult(mrCancel);
    });
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    driver->Params().GetOrCreateParam(dtString, vur_keys::ImportPath)->SetAsString(Utf8ToString(folder.string()));
    driver->Params().GetOrCreateParam(dtString, vur_keys::ImportFileExt)->SetAsString(u"ABO");
    driver->SetExtraProperty(u"RunVisual", u"A");
    driver->ReceiveBankStatementData();
    module.App.SetModalHook(nullptr);
    EXPECT_TRUE(checked);
  }
  headless = HeadlessImport(folder, steps);
  ASSERT_TRUE(headless.Received);
  std::unique_ptr<THostRun> run = HostImport(fTemp, "import-full", folder);
  {
    TScreenRoad road("receive-statement-full-list");
    road.Go(steps, headless.Rendering);
  }
  ASSERT_EQ(run->End(), 0) << run->Host->Output();
  EXPECT_EQ(ResultKey(run->Host->Output(), "StatementFileName"), headless.StatementFileName) << run->Host->Output();
  ExpectNonVisualDocument(fTemp.Root() / "import-full", headless.StatementFileName);
}

// The windows of the screen that a window manager leaves alone (override-redirect: hints,
// drop-down lists) and that are shown, but for AOthers (those shown before: a window manager
// keeps such windows of its own).
std::vector<uint32_t> PopupWindowsShown(const std::vector<uint32_t>& AOthers = {}) {
  screen_test::TXServer x;
  std::vector<uint32_t> shown;
  for (const uint32_t w : x.Children(x.Root()))
    if (x.Viewable(w) && x.OverrideRedirect(w) && std::find(AOthers.begin(), AOthers.end(), w) == AOthers.end())
      shown.push_back(w);
  return shown;
}

// A title's hint shows while the mouse rests on the title; a click on the title (which sorts
// the list) puts the hint away, and it does not come back over the list while the mouse stays.
TEST_F(TarvoVisualRoads, ReceiveStatementAClickOnATitleLeavesNoHintOverTheList) {
  NX_ROADS_SKIP();
  const fs::path folder = StatementFolder(fTemp, "import-title-hint", false);
  TPoint names, descriptions;
  {
    THeadlessModule module;
    module.App.SetModalHook([&](TCustomForm& AForm) {
      names = TitleOf(0)(AForm);
      descriptions = TitleOf(1)(AForm);
      AForm.SetModalResult(mrCancel);
    });
    nx_nvcl::ShowFileSelectionDialogFor(Utf8ToString(kChooseStatement), Utf8ToString(folder.string()), u"*.ABO",
                                        [](const TNxFileListEntry&) { return String(u"Z dňa: 01.12.2026"); });
    module.App.SetModalHook(nullptr);
  }
  std::unique_ptr<THostRun> run = HostImport(fTemp, "import-title-hint", folder);
  const std::vector<uint32_t> windows = TScreenRoad::FindWindows(kChooseStatement, 60000);
  ASSERT_FALSE(windows.empty()) << run->Host->Output();
  const nx_graphics::TRect dialog = WindowOnScreen(windows.front());
  auto moveTo = [&](const TPoint& AAt) {
    return TScreenRoad::XDoTool({"mousemove", std::to_string(dialog.Left + AAt.X), std::to_string(dialog.Top + AAt.Y)});
  };
  const std::vector<uint32_t> before = PopupWindowsShown();
  // Resting on the first title shows its hint.
  ASSERT_TRUE(moveTo(TPoint{names.X - 1, names.Y}));
  ASSERT_TRUE(moveTo(names));
  std::vector<uint32_t> popups;
  nx_test::WaitWhileMoving([&] { return !(popups = PopupWindowsShown(before)).empty(); }, RoadHost(), 6000);
  ASSERT_FALSE(popups.empty()) << "no hint over the title where the mouse rests";
  // Onto the next title and a click there: no hint shows any more, however long the mouse
  // rests (three times the hint's pause).
  ASSERT_TRUE(moveTo(descriptions));
  ASSERT_TRUE(TScreenRoad::XDoTool({"click", "1"}));
  const auto start = std::chrono::steady_clock::now();
  bool hint = false;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3 * nx_widgets::kHintPause)) {
    // The first hint goes with the press; a moment is given for that.
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(nx_widgets::kHintPause / 2))
      hint = hint || !PopupWindowsShown(before).empty();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(hint) << "a hint showed after the click on the title";
  ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(windows.front())}));
  ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Escape"}));
  EXPECT_EQ(run->End(), 1) << run->Host->Output();
}

// In the own look the active tab's caption stands clear of the marker line under it: every
// row of the marker is the marker's colour from its one end to the other, with no stroke of the
// caption ("Bankové výpisy": ý, p, y) drawn over it, on the screen as in the rendering.
TEST_F(TarvoVisualRoads, TheOwnLooksActiveTabKeepsItsCaptionClearOfItsMarker) {
  NX_ROADS_SKIP();
  const fs::path folder = fTemp.Root() / "own-tab";
  fs::create_directories(folder);
  fs::copy(NX_OWN_STYLES_DIR, folder / "Styles", fs::copy_options::recursive);
  const std::string dialog = "Tarvo Banka - nastavenie parametrov";
  nx_graphics::TRect tab;
  nx_graphics::TPixel marker = 0;
  std::vector<TRoadStep> steps{Step("import-tab-by-alt-b", "alt+b", "", nullptr, dialog),
                               Step("storno-by-escape", "Escape", "", nullptr, "")};
  steps[0].Check = [&](TCustomForm& AForm) {
    auto& f = PropertiesForm(AForm);
    const nx_graphics::TRect r = f.pgcMain->TabRect(f.pgcMain->TabIndex());
    const TPoint at = CentreInWindow(AForm, *f.pgcMain, nx_graphics::TRect{r.Left, r.Top, r.Left, r.Top});
    tab = nx_graphics::Bounds(at.X, at.Y, r.Width(), r.Height());
    marker = nx_graphics::ColorToPixel(nx_nvcl::NCLGetWEXOColorOr(u"acl_PageControlMarker", nx_graphics::clHighlight)) |
             nx_graphics::kOpaque;
  };
  // The marker's rows: those where the marker's colour runs for a third of the tab or more; in
  // each, the pixels between the run's first and last one that are not the marker's.
  auto markerRows = [&](const TSurface& APicture, int& AStrokes) {
    int rows = 0;
    AStrokes = 0;
    for (int y = tab.Top; y < tab.Bottom; ++y) {
      int first = -1, last = -1, count = 0;
      for (int x = tab.Left; x < tab.Right; ++x)
        if ((APicture.Pixel(x, y) | nx_graphics::kOpaque) == marker) {
          if (first < 0) first = x;
          last = x;
          ++count;
        }
      if (count * 3 < tab.Width()) continue;
      ++rows;
      AStrokes += last - first + 1 - count;
    }
    return rows;
  };
  TRoadRendering headless;
  {
    THeadlessModule module(nullptr, folder.string());
    TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    model->LoadingProperties(*params);
    headless = THeadlessRoad(module.App, steps).Run([&] { ShowTarvoBankaPropertiesForm(*model); });
  }
  ASSERT_GE(headless.Pictures.size(), 2u);
  ASSERT_GT(tab.Width(), 0);
  TSurface shown;
  steps[0].OnScreen = GrabInto(shown, dialog);
  THostRun run(fTemp, "own-tab", {"edit-properties"});
  {
    TScreenRoad road("edit-properties-own-look-tab");
    road.Go(steps, headless);
  }
  ASSERT_EQ(run.End(), 0) << run.Host->Output();
  for (const TSurface* picture : {&headless.Pictures[1], &shown}) {
    SCOPED_TRACE(picture == &shown ? "on the screen" : "rendered");
    ASSERT_GT(picture->Width(), 0);
    int strokes = 0;
    EXPECT_GE(markerRows(*picture, strokes), 1) << "no marker under the active tab";
    EXPECT_EQ(strokes, 0) << "the caption's strokes cross the marker";
  }
}

// With two thousand files the own look's scroll thumb keeps a length the clerk can see and
// take: at the end of the list, the thumb's colour runs along the track for at least half the
// bar's thickness, on the screen as in the rendering.
TEST_F(TarvoVisualRoads, ReceiveStatementTheOwnLooksScrollThumbKeepsItsLengthWithManyFiles) {
  NX_ROADS_SKIP();
  const fs::path package = fTemp.Root() / "own-many";
  fs::create_directories(package);
  fs::copy(NX_OWN_STYLES_DIR, package / "Styles", fs::copy_options::recursive);
  const fs::path folder = package / "import";
  fs::create_directories(folder);
  const std::string example = nx_test::ReadFile(fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo");
  for (int i = 0; i < 2000; ++i) std::ofstream(folder / ("vypis_" + std::to_string(10000 + i) + ".abo")) << example;
  nx_widgets::TScrollBarParts bar;
  int least = 0;
  std::vector<TRoadStep> steps{Step("end-goes-to-the-last-file", "End", "", nullptr, kChooseStatement),
                               Step("escape-cancels", "Escape", "", nullptr, "")};
  steps[0].Check = [&](TCustomForm& AForm) {
    nx_nvcl::TNxSelectionGrid& grid = SelectionGrid(AForm);
    bar = grid.ScrollBarParts(nx_widgets::SB_VERT);
    // From the grid's window into the dialog's.
    const TPoint client = grid.ClientToTop(TPoint{0, 0}), origin = grid.ClientOrigin();
    for (nx_graphics::TRect* r : {&bar.Bar, &bar.FirstArrow, &bar.SecondArrow, &bar.Thumb, &bar.Track})
      *r = nx_graphics::Bounds(r->Left + client.X - origin.X, r->Top + client.Y - origin.Y, r->Width(), r->Height());
    least = nx_widgets::ScrollBarSize() / 2;
  };
  // The thumb as the clerk sees it: the longest run of pixels along the middle of the track
  // that are not the track's colour (the most frequent one there).
  auto thumbRun = [&](const TSurface& APicture) {
    const int x = (bar.Track.Left + bar.Track.Right) / 2;
    std::map<nx_graphics::TPixel, int> counts;
    for (int y = bar.Track.Top; y < bar.Track.Bottom; ++y) ++counts[APicture.Pixel(x, y) | nx_graphics::kOpaque];
    if (counts.empty()) return 0;
    const nx_graphics::TPixel track =
        std::max_element(counts.begin(), counts.end(), [](const auto& A, const auto& B) { return A.second < B.second; })->first;
    int run = 0, longest = 0;
    for (int y = bar.Track.Top; y < bar.Track.Bottom; ++y) {
      run = (APicture.Pixel(x, y) | nx_graphics::kOpaque) == track ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    return longest;
  };
  const TImportTwin headless = HeadlessImport(folder, steps, package.string());
  ASSERT_GE(headless.Rendering.Pictures.size(), 2u);
  ASSERT_FALSE(bar.Track.IsEmpty()) << "no vertical scroll bar with two thousand files";
  TSurface shown;
  steps[0].OnScreen = GrabInto(shown, kChooseStatement);
  std::unique_ptr<THostRun> run = HostImport(fTemp, "own-many", folder);
  {
    TScreenRoad road("receive-statement-own-look-many-files");
    road.Go(steps, headless.Rendering);
  }
  EXPECT_EQ(run->End(), 1) << run->Host->Output();
  EXPECT_GE(thumbRun(headless.Rendering.Pictures[1]), least) << "rendered";
  ASSERT_GT(shown.Width(), 0);
  EXPECT_GE(thumbRun(shown), least) << "on the screen";
}

// The root window of the display: what the screen shows, windows of every kind included.
uint32_t RootWindow() {
  std::string out;
  nx_test::RunProgram({"xwininfo", "-root"}, 10000, &out);
  const size_t at = out.find("Window id: ");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(out.substr(at + 11), nullptr, 0));
}

// The mouse resting on the navigator's Find button shows the button's hint on the screen,
// below the pointer, as the dialog rendered headless shows it.
TEST_F(TarvoVisualRoads, ReceiveStatementTheNavigatorsHintShowsWhereTheMouseRests) {
  NX_ROADS_SKIP();
  const fs::path folder = StatementFolder(fTemp, "import-hint", false);
  // Where the button stands in the dialog's window, and the hint's picture, headless.
  TPoint button;
  TSurface hint;
  {
    THeadlessModule module;
    module.App.SetModalHook([&](TCustomForm& AForm) {
      auto& dialog = dynamic_cast<nx_nvcl::TNxFileSelectionDialog&>(AForm);
      TControl& find = *dialog.dbNavigator->GetButton(nx_nvcl::nxnbFind);
      button = ControlCentre(AForm, find);
      TUserInput::MouseMove(AForm, button.X - 1, button.Y);
      TUserInput::MouseMove(AForm, button.X, button.Y);
      module.App.AdvanceClock(nx_widgets::kHintPause);
      if (nx_widgets::THintController* hints = module.App.ControlHints(); hints && hints->HintShown())
        hint = screen_test::Opaque(nx_widgets::RenderToSurface(*hints->Window()));
      AForm.SetModalResult(mrCancel);
    });
    nx_nvcl::ShowFileSelectionDialogFor(Utf8ToString(kChooseStatement), Utf8ToString(folder.string()), u"*.ABO",
                                        [](const TNxFileListEntry&) { return String(u"Z dňa: 01.12.2026"); });
    module.App.SetModalHook(nullptr);
  }
  ASSERT_GT(hint.Width(), 0) << "no hint headless";
  std::unique_ptr<THostRun> run = HostImport(fTemp, "import-hint", folder);
  const std::vector<uint32_t> windows = TScreenRoad::FindWindows(kChooseStatement, 60000);
  ASSERT_FALSE(windows.empty()) << run->Host->Output();
  const uint32_t root = RootWindow();
  ASSERT_NE(root, 0u);
  const nx_graphics::TRect dialog = WindowOnScreen(windows.front());
  // The hint stands below the pointer, clear of the cursor's picture.
  const TPoint pointer{dialog.Left + button.X, dialog.Top + button.Y};
  const nx_graphics::TRect below = nx_graphics::Bounds(pointer.X, pointer.Y + 20, hint.Width(), hint.Height());
  screen_test::TXServer x;
  // The pointer goes in screen coordinates (xdotool's place of a window counts the frame of a
  // window manager twice).
  ASSERT_TRUE(TScreenRoad::XDoTool({"mousemove", std::to_string(pointer.X - 1), std::to_string(pointer.Y)}));
  ASSERT_TRUE(TScreenRoad::XDoTool({"mousemove", std::to_string(pointer.X), std::to_string(pointer.Y)}));
  TSurface shown, last;
  nx_test::WaitWhileMoving(
      [&] {
        shown = x.Grab(root).Part(below);
        return shown == hint;
      },
      RoadHost(), 6000,
      [&] {
        const bool changed = !(shown == last);
        last = shown;
        return changed;
      });
  const std::string pictures = RoadSheetFolder() + "/receive-statement-hint-" + std::to_string(XServerPixelsPerInch());
  nx_graphics::WritePngFile(Utf8ToString(pictures + "-screen.png"), shown);
  nx_graphics::WritePngFile(Utf8ToString(pictures + "-headless.png"), hint);
  EXPECT_TRUE(screen_test::SamePicture(shown, hint, "receive-statement-hint"));
  ASSERT_TRUE(TScreenRoad::XDoTool({"windowfocus", "--sync", std::to_string(windows.front())}));
  ASSERT_TRUE(TScreenRoad::XDoTool({"key", "Escape"}));
  EXPECT_EQ(run->End(), 1) << run->Host->Output();
}

// A zipped import in visual mode, headless on the framework's dialogs and driven by keys:
// an archive of several statement files is chosen in its dialog, every file is extracted
// into the import folder and the statement is chosen among them in the file dialog. An
// archive holding the default statement file twice is refused (which one is meant is not
// decided): its error box closes and nothing is extracted.
TEST(TarvoVisualZippedImport, SeveralStatementsAreExtractedAndChosenInTheFileDialog) {
  const std::string example =
      nx_test::ReadFile(fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo");
  ASSERT_FALSE(example.empty());
  std::string february = example;
  february.replace(february.find("012150524"), 9, "013150524");
  struct TCase {
    std::string Name;
    std::vector<std::pair<String, std::string>> Entries;
    std::vector<TRoadStep> Steps;
    std::vector<String> Titles;      // of the windows shown, in order
    bool Received;
    std::string StatementFile;       // chosen, in the import folder
    std::vector<std::string> Files;  // in the import folder afterwards
  };
  std::vector<TCase> cases{
      {"several",
       {{u"jan.abo", example}, {u"vypisy/", ""}, {u"vypisy\\feb.abo", february}, {u"citaj.txt", "x"}},
       {Step("enter-chooses-the-archive", "Return", "", nullptr, kChooseStatement),
        Step("down-and-enter-choose-jan", "Down Return", "", nullptr, "")},
       {u"Vyberte súbor archívu s výpismi.", u"Vyberte súbor výpisu."},
       true,
       "jan.abo",
       {"citaj.txt", "feb.abo", "jan.abo", "vypisy.zip"}},
      {"default-twice",
       {{u"a/vypis.abo", example}, {u"b/vypis.abo", february}},
       {Step("enter-chooses-the-archive", "Return", "", nullptr, StringToUtf8(cDriverName)),
        Step("enter-closes-the-error", "Return", "", nullptr, "")},
       {u"Vyberte súbor archívu s výpismi.", cDriverName},
       false,
       "",
       {"vypisy.zip"}},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    nx_test::TTempFolder temp("tarvo_zipped_visual");
    const fs::path folder = temp.Root() / "import";
    fs::create_directories(folder);
    {
      TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
      zip->Open(Utf8ToString((folder / "vypisy.zip").string()), zfomWrite);
      for (const auto& [name, bytes] : c.Entries) zip->AddBytes(TBytes(bytes.begin(), bytes.end()), name);
      zip->Close();
    }
    THeadlessModule module;
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    TNxParameters& params = driver->Params();
    params.GetOrCreateParam(dtString, vur_keys::ImportPath)->SetAsString(Utf8ToString(folder.string()));
    params.GetOrCreateParam(dtString, vur_keys::ImportFileExt)->SetAsString(u"ABO");
    params.GetOrCreateParam(dtBoolean, vur_keys::StatementZipped)->SetAsBoolean(true);
    params.GetOrCreateParam(dtBoolean, vur_keys::SupportDefaultImportFileName)->SetAsBoolean(c.Name == "default-twice");
    params.GetOrCreateParam(dtString, vur_keys::DefaultImportFileName)->SetAsString(u"vypis.abo");
    driver->SetExtraProperty(u"RunVisual", u"A");
    bool received = false;
    const TRoadRendering rendering =
        THeadlessRoad(module.App, c.Steps).Run([&] { received = driver->ReceiveBankStatementData(); });
    EXPECT_EQ(rendering.Titles, c.Titles);
    EXPECT_EQ(received, c.Received);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.Files);
    EXPECT_EQ(params.ParamAsString(vur_keys::ZippedFileName, String()), Utf8ToString((folder / "vypisy.zip").string()));
    if (c.Received) {
      EXPECT_EQ(params.ParamAsString(vur_keys::StatementFileName, String()),
                Utf8ToString((folder / c.StatementFile).string()));
      const TBytes bytes = driver->ReceivedData().ToBytes();
      const String document(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
      EXPECT_NE(document.find(u"<ExternalNumber>012</ExternalNumber>"), String::npos);
      EXPECT_EQ(nx_test::ReadFile(folder / "feb.abo"), february);
    } else {
      EXPECT_FALSE(params.ParamExist(vur_keys::StatementFileName));
    }
  }
}

// 27 dashes and a line break: the separator of a box's copied text.
std::string CopySeparator() { return std::string(27, '-') + "\r\n"; }

TEST_F(TarvoVisualRoads, SendPaymentTwiceWritesTheNextFreeNamesAndCopiesTheBox) {
  NX_ROADS_SKIP();
  const bool haveXClip = nx_test::HaveProgram("xclip");
  const fs::path order = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml";
  const fs::path exports = fTemp.Root() / "export", quiet = fTemp.Root() / "quiet";
  fs::create_directories(exports);
  // The non-visual road's files: what the visual one must write byte for byte.
  ASSERT_NO_FATAL_FAILURE(WriteNonVisualPaymentFiles(order, quiet));
  const std::string local = nx_test::ReadFile(quiet / "05030012.DEX"), foreign = nx_test::ReadFile(quiet / "05030012_01.DEX");
  ASSERT_FALSE(local.empty());
  ASSERT_FALSE(foreign.empty());

  const std::string box = StringToUtf8(cDriverName);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    // Each run writes the local and the foreign file, each under the next free name.
    const std::vector<std::string> names = run == 0 ? std::vector<std::string>{"05030012.DEX", "05030012_01.DEX"}
                                                    : std::vector<std::string>{"05030012_02.DEX", "05030012_03.DEX"};
    std::vector<std::vector<TRoadStep>> steps;
    std::vector<TRoadRendering> headless;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string file = (exports / names[i]).string();
      std::vector<TRoadStep> s;
      // The second box of the second run is copied with Ctrl+C before it is closed: the
      // text of the box's rule, read back from the X clipboard.
      if (run == 1 && i == 1)
        s.push_back(Step("ctrl-c", "ctrl+c", "", nullptr, box, u"", [haveXClip, box, file] {
                       if (!haveXClip) return;
                       const std::string expected = CopySeparator() + box + "\r\n" + CopySeparator() +
                                                    "Bol vytvorený súbor s platobnými príkazmi:\r\n" + file + "\r\n" +
                                                    CopySeparator() + "OK   \r\n" + CopySeparator();
                       std::string copied;
                       nx_test::WaitWhileMoving(
                           [&] {
                             nx_test::RunProgram({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"},
                                                 5000, &copied);
                             return copied == expected;
                           },
                           RoadHost(), 5000);
                       EXPECT_EQ(copied, expected);
                     }));
      s.push_back(Step("ok", "Return", "", nullptr, "", u""));
      steps.push_back(s);
      headless.push_back(InformationBoxRendering(Format(SVURExportWritten, {Utf8ToString(file)}), steps.back()));
    }
    THostRun host(fTemp, "payment" + std::to_string(run),
                  {"--set", "ExportPath=" + exports.string(), "--set", "CustomerNumber=12", "--set", "ExportFileExt=DEX",
                   "send-payment", order.string()});
    for (size_t i = 0; i < names.size(); ++i) {
      TScreenRoad road("send-payment-" + std::to_string(run + 1) + "-" + names[i]);
      road.Go(steps[i], headless[i]);
    }
    ASSERT_EQ(host.End(), 0) << host.Host->Output();
    host.ExpectWholeEnd("SendPaymentOrder: 1");
    EXPECT_EQ(nx_test::ReadFile(exports / names[0]), local);
    EXPECT_EQ(nx_test::ReadFile(exports / names[1]), foreign);
  }
  // No other file came up (the second run asked nothing and overwrote nothing).
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(exports)) ++files;
  EXPECT_EQ(files, 4u);
}

}  // namespace tarvo_visual_roads_screen_test
