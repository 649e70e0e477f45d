// Redraw and align suspension (outermost Run only, counted by the WM_SETREDRAW messages the
// control receives), the refusal of WM_SETREDRAW, and the DPI table.
#include "nx/nvcl/style/iAntiFlicker.h"

#include "base/lib/Core/frame/settings/uObjects.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/base/iNCLControlOverrideDisableAlign.h"
#include "platform/graphics/Graphics.h"
#include "tests/base/lib/Core/FrameTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/TestPageControls.h"

#include <limits>
#include <vector>

namespace nvcl_test {
namespace {

// Writes each WM_SETREDRAW it receives ("redraw 0" / "redraw 1"), its alignment calls and
// paints into a log; answers WM_SETREDRAW with Answer.
class TRedrawPanel : public TNxIntfControl<TWinControl, INCLControlOverrideAlign> {
 public:
  TRedrawPanel(TComponent* AOwner, TWinControl* AParent, std::vector<std::string>& ALog)
      : TNxIntfControl(AOwner), fLog(ALog) {
    SetBounds(0, 0, 50, 50);
    SetParent(AParent);
  }
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == WM_SETREDRAW) {
      fLog.push_back("redraw " + std::to_string(AMessage.WParam));
      if (Answer != 0) {
        AMessage.Result = Answer;
        return;
      }
    }
    TWinControl::WndProc(AMessage);
  }
  void DisableAlign() override { fLog.push_back("override disable"); }
  void EnableAlign() override { fLog.push_back("override enable"); }
  void Paint(TCanvas&) override { fLog.push_back("paint"); }
  LRESULT Answer = 0;

 private:
  std::vector<std::string>& fLog;
};

class AntiFlickerTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fForm.SetBounds(0, 0, 100, 100);
    fForm.ShowForm();
    fApp.ProcessMessages();
    fLog.clear();
  }
  TForm fForm{nullptr};
  std::vector<std::string> fLog;
  TRedrawPanel fPanel{&fForm, &fForm, fLog};
};

TEST_F(AntiFlickerTest, NestedRunSuspendsOnceAndRepaintsOnceAtTheEnd) {
  CFxAntiFlicker::Run(&fPanel, [&] {
    EXPECT_TRUE(CFxAntiFlicker::Active());
    EXPECT_TRUE(fPanel.AlignDisabled());
    CFxAntiFlicker::Run(&fPanel, [&] {
      fLog.push_back("work");
      fPanel.Invalidate();
      fApp.ProcessMessages();  // held back
    }, true, true);
    EXPECT_TRUE(fPanel.AlignDisabled());
  }, true, true);
  EXPECT_FALSE(CFxAntiFlicker::Active());
  EXPECT_FALSE(fPanel.AlignDisabled());
  EXPECT_FALSE(fPanel.RedrawSuspended());
  fApp.ProcessMessages();
  EXPECT_EQ(fLog, (std::vector<std::string>{"redraw 0", "override disable", "work", "override enable", "redraw 1",
                                            "paint"}));
}

TEST_F(AntiFlickerTest, AnExceptionOfTheWorkPassesOnAfterTheResume) {
  EXPECT_THROW(CFxAntiFlicker::Run(&fPanel, [] { throw Exception(u"chyba"); }, true, true), Exception);
  EXPECT_FALSE(CFxAntiFlicker::Active());
  EXPECT_FALSE(fPanel.AlignDisabled());
  EXPECT_FALSE(fPanel.RedrawSuspended());
  EXPECT_EQ(fLog.back(), "redraw 1");
}

TEST_F(AntiFlickerTest, ARefusedRedrawRaisesBeforeTheWorkAndLeavesNothingSuspended) {
  fPanel.Answer = 1;
  bool ran = false;
  try {
    CFxAntiFlicker::Run(&fPanel, [&] { ran = true; }, true, true);
    FAIL();
  } catch (const ENCLSetRedraw& e) {
    EXPECT_EQ(e.Message(), u"Windows správa WM_SETREDRAW nie je podporovaná.");
  }
  EXPECT_FALSE(ran);
  EXPECT_FALSE(CFxAntiFlicker::Active());
  EXPECT_FALSE(fPanel.AlignDisabled());
  // Nothing is stuck: the next Run suspends again.
  fPanel.Answer = 0;
  fLog.clear();
  CFxAntiFlicker::Run(&fPanel, [] {}, true, false);
  EXPECT_EQ(fLog.front(), "redraw 0");
}

TEST_F(AntiFlickerTest, AControlOnAnInactiveSheetKeepsRedrawButSuspendsAlignment) {
  TTestPageControl pc(&fForm, &fForm, u"P");
  TTestTabSheet first(&fForm, &pc, u"A");
  TTestTabSheet second(&fForm, &pc, u"B");
  TRedrawPanel onSecond(&fForm, &second, fLog);
  bool alignDisabled = false;
  CFxAntiFlicker::Run(&onSecond, [&] { alignDisabled = onSecond.AlignDisabled(); }, true, true);
  EXPECT_TRUE(alignDisabled);
  EXPECT_EQ(fLog, (std::vector<std::string>{"override disable", "override enable"}));
  // Nil: the work just runs.
  bool ran = false;
  CFxAntiFlicker::Run(nullptr, [&] { ran = true; }, true, true);
  EXPECT_TRUE(ran);
}

// The platform settings' [Client] "AntiFlickerRedrawWindow" = 0, read as the module loads:
// the work runs with the redraw left on (no WM_SETREDRAW, so a window that refuses it is no
// error), alignment is still suspended when asked; with the key's default it is suspended.
TEST_F(AntiFlickerTest, ThePlatformSettingDecidesWhetherRedrawIsSuspended) {
  {
    TFrameSandbox box("nx_antiflicker_setting");
    box.Write("ULVEX.CFG", "[Client]\nAntiFlickerRedrawWindow=0\n[Server]\n");
    ObjectsUnitInitialization();
    fPanel.Answer = 1;  // would refuse the message
    bool ran = false;
    CFxAntiFlicker::Run(&fPanel, [&] { ran = true; }, true, true);
    EXPECT_TRUE(ran);
    EXPECT_EQ(fLog, (std::vector<std::string>{"override disable", "override enable"}));

    box.Write("ULVEX.CFG", "[Client]\n[Server]\n");
    ObjectsUnitInitialization();
    fLog.clear();
    EXPECT_THROW(CFxAntiFlicker::Run(&fPanel, [] {}, true, false), ENCLSetRedraw);
    EXPECT_EQ(fLog, (std::vector<std::string>{"redraw 0"}));
    fPanel.Answer = 0;
  }
  ObjectsUnitFinalization();  // the defaults again for the tests after this one
}

TEST_F(AntiFlickerTest, WhatEachRunSuspendsAndWhenTheChildrenAlignAgain) {
  // Redraw alone: no alignment calls.
  CFxAntiFlicker::Run(&fPanel, [&] { fLog.push_back("work"); }, true, false);
  EXPECT_EQ(fLog, (std::vector<std::string>{"redraw 0", "work", "redraw 1"}));
  // A hidden control is not visible on its page: its redraw stays.
  fLog.clear();
  fPanel.SetVisible(false);
  CFxAntiFlicker::Run(&fPanel, [&] { fLog.push_back("work"); }, true, false);
  EXPECT_EQ(fLog, (std::vector<std::string>{"work"}));
  fPanel.SetVisible(true);
  // An inner Run on a control already suspended suspends nothing more, even what the
  // outer one left alone.
  fLog.clear();
  bool innerAlignDisabled = true;
  CFxAntiFlicker::Run(&fPanel, [&] {
    CFxAntiFlicker::Run(&fPanel, [&] { innerAlignDisabled = fPanel.AlignDisabled(); }, false, true);
  }, true, false);
  EXPECT_FALSE(innerAlignDisabled);
  EXPECT_EQ(fLog, (std::vector<std::string>{"redraw 0", "redraw 1"}));
  // Two controls nested: each suspended; still active until the outer one ends.
  fLog.clear();
  TRedrawPanel other(&fForm, &fForm, fLog);
  bool activeBetween = false;
  CFxAntiFlicker::Run(&fPanel, [&] {
    CFxAntiFlicker::Run(&other, [&] { fLog.push_back("work"); }, true, false);
    activeBetween = CFxAntiFlicker::Active();
  }, true, false);
  EXPECT_TRUE(activeBetween);
  EXPECT_FALSE(CFxAntiFlicker::Active());
  EXPECT_EQ(fLog, (std::vector<std::string>{"redraw 0", "redraw 0", "work", "redraw 1", "redraw 1"}));
  // A child filling the control keeps its size while alignment is held and follows the
  // control once it ends.
  TWinControl child(&fForm);
  child.SetParent(&fPanel);
  child.SetAlign(TAlign::alClient);
  int widthDuringWork = 0;
  CFxAntiFlicker::Run(&fPanel, [&] {
    fPanel.SetBounds(0, 0, 80, 50);
    widthDuringWork = child.Width();
  }, false, true);
  EXPECT_EQ(widthDuringWork, 50);
  EXPECT_EQ(child.Width(), 80);
}

TEST(DPIScaling, FontHeightsBetweenAndBelowTheTableRows) {
  // The largest integer not above dpi x -11 / 96; -11 up to 96.
  const std::pair<int, int> rows[] = {{97, -12}, {191, -22}, {192, -22}, {96, -11}, {0, -11}, {-96, -11}};
  for (const auto& [dpi, height] : rows) EXPECT_EQ(CFxDPIScaling::FontHeightForDPI(dpi), height) << dpi;
}

TEST(DPIScaling, TheTableAt96And120And144) {
  struct {
    int Dpi, Scale10, Unscale13, FontHeight, ByFont11, UnbyFont14;
  } const rows[] = {
      {96, 10, 13, -11, 11, 14},
      {120, 13, 10, -14, 14, 11},
      {144, 15, 9, -17, 17, 9},
  };
  for (const auto& r : rows) {
    TDpiGuard dpi(r.Dpi);
    EXPECT_EQ(CFxDPIScaling::IsDefaultDPI(), r.Dpi == 96);
    EXPECT_EQ(CFxDPIScaling::Scale(10), r.Scale10) << r.Dpi;
    EXPECT_EQ(CFxDPIScaling::Unscale(13), r.Unscale13) << r.Dpi;
    EXPECT_EQ(CFxDPIScaling::FontHeightForDPI(r.Dpi), r.FontHeight) << r.Dpi;
    EXPECT_EQ(CFxDPIScaling::ScreenFontHeight(), r.FontHeight) << r.Dpi;
    EXPECT_EQ(CFxDPIScaling::ScaleByFontHeight(11), r.ByFont11) << r.Dpi;
    EXPECT_EQ(CFxDPIScaling::UnscaleByFontHeight(14), r.UnbyFont14) << r.Dpi;
    EXPECT_EQ(CFxDPIScaling::Scale(-10), -r.Scale10) << r.Dpi;  // halves away from zero
  }
  EXPECT_EQ(CFxDPIScaling::FontHeightForDPI(72), -11);
}

TEST(DPIScaling, ScaledValuesBeyondTheIntegerRangeStopAtItsEnds) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct {
    int Dpi, Value, Scaled, Unscaled;
  } const rows[] = {
      {144, kMax, kMax, 1431655765},  // x 1.5 / 1.5
      {144, kMin, kMin, -1431655765},
      {48, kMax, 1073741824, kMax},  // x 0.5 (half away from zero) / 0.5
      {48, kMin, -1073741824, kMin},
      {kMax, 1000, kMax, 0},
      {kMax, -1000, kMin, 0},
      {1, kMax, 22369621, kMax},
  };
  for (const auto& r : rows) {
    TDpiGuard dpi(r.Dpi);
    EXPECT_EQ(r.Scaled, CFxDPIScaling::Scale(r.Value)) << r.Dpi << " " << r.Value;
    EXPECT_EQ(r.Unscaled, CFxDPIScaling::Unscale(r.Value)) << r.Dpi << " " << r.Value;
  }
}

// The client settings with ScaleUI as the test sets it.
class TScaleUIClient : public TNxUlvexClientACE {
 public:
  explicit TScaleUIClient(bool AValue) : fValue(AValue) {}
  bool GetScaleUI() override { return fValue; }

 private:
  bool fValue;
};

TEST(DPIScaling, ScaleUIFollowsTheClientSettingAwayFrom96) {
  TFrameSandbox box{"nx_nvcl_dpi"};
  TIntfPtr<INxApplicationContext> bare = NxCreate<TNxApplicationContext>();
  EXPECT_THROW(CFxDPIScaling::ScaleUI(nullptr), EAssertionFailed);
  {
    TDpiGuard dpi(96);
    EXPECT_FALSE(CFxDPIScaling::ScaleUI(bare));
  }
  TDpiGuard dpi(120);
  EXPECT_TRUE(CFxDPIScaling::ScaleUI(bare));  // no client settings: scaled
  for (bool setting : {false, true}) {
    TIntfPtr<INxApplicationContext> context = NxCreate<TNxApplicationContext>();
    IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
        INxUlvexClientACe::IID, TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TScaleUIClient>(setting))));
    EXPECT_EQ(CFxDPIScaling::ScaleUI(context), setting);
    IntfCast<INxDisposable>(context)->Dispose();
  }
  IntfCast<INxDisposable>(bare)->Dispose();
}

}  // namespace
}  // namespace nvcl_test

namespace nvcl_test {
namespace {

// Each value kind at 96, 120, 144 and 192 dpi: Scale and Unscale round halves away from
// zero; the font-height pair goes through MulDiv (halves away from zero as well).
TEST(DPIScaling, EachValueKindAtTheUsualResolutions) {
  enum TKind { kScale, kUnscale, kByFont, kUnbyFont };
  struct {
    int Dpi;
    TKind Kind;
    int Value, Expected;
  } const rows[] = {
      {120, kScale, 2, 3},        {120, kScale, -2, -3},      {120, kScale, 1, 1},        {120, kUnscale, 5, 4},
      {120, kUnscale, 3, 2},      {120, kUnscale, -3, -2},    {120, kByFont, 5, 6},       {120, kByFont, -5, -6},
      {120, kUnbyFont, 7, 6},     {120, kUnbyFont, -7, -6},   {144, kScale, 1, 2},        {144, kScale, -1, -2},
      {144, kScale, 3, 5},        {144, kUnscale, 1, 1},      {144, kUnscale, 3, 2},      {144, kUnscale, -1, -1},
      {144, kByFont, 1, 2},       {144, kByFont, -1, -2},     {144, kUnbyFont, 17, 11},   {144, kUnbyFont, 26, 17},
      {192, kScale, 10, 20},      {192, kScale, -3, -6},      {192, kUnscale, 13, 7},     {192, kUnscale, -13, -7},
      {192, kByFont, 11, 22},     {192, kByFont, -5, -10},    {192, kUnbyFont, 1, 1},     {192, kUnbyFont, -1, -1},
      {192, kUnbyFont, 3, 2},     {192, kUnbyFont, 22, 11},   {96, kByFont, std::numeric_limits<int>::max(),
                                                               std::numeric_limits<int>::max()},
      {96, kUnbyFont, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
      {96, kScale, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
      // Below 96 the font height stays -11: the font-height pair leaves values alone.
      {72, kScale, 10, 8},        {72, kUnscale, 10, 13},     {72, kByFont, 10, 10},      {72, kUnbyFont, 10, 10},
  };
  for (const auto& r : rows) {
    TDpiGuard dpi(r.Dpi);
    int got = 0;
    switch (r.Kind) {
      case kScale: got = CFxDPIScaling::Scale(r.Value); break;
      case kUnscale: got = CFxDPIScaling::Unscale(r.Value); break;
      case kByFont: got = CFxDPIScaling::ScaleByFontHeight(r.Value); break;
      case kUnbyFont: got = CFxDPIScaling::UnscaleByFontHeight(r.Value); break;
    }
    EXPECT_EQ(r.Expected, got) << r.Dpi << " dpi, kind " << int(r.Kind) << ", value " << r.Value;
  }
  const std::pair<int, int> heights[] = {{120, -14}, {144, -17}, {192, -22}};
  for (const auto& [dpi, height] : heights) {
    TDpiGuard guard(dpi);
    EXPECT_EQ(height, CFxDPIScaling::ScreenFontHeight()) << dpi;
    EXPECT_FALSE(CFxDPIScaling::IsDefaultDPI()) << dpi;
  }
}

// MulDiv's overflow answer (-1) would turn a huge size into a tiny negative one: the scaled
// font-height values stop at the ends of the integer range like Scale does.
TEST(DPIScaling, FontHeightScalingBeyondTheIntegerRangeStopsAtItsEnds) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  TDpiGuard dpi(192);
  EXPECT_EQ(kMax, CFxDPIScaling::ScaleByFontHeight(kMax));
  EXPECT_EQ(kMin, CFxDPIScaling::ScaleByFontHeight(kMin));
  EXPECT_EQ(1073741824, CFxDPIScaling::UnscaleByFontHeight(kMax));  // x 0.5, half away from zero
  EXPECT_EQ(-1073741824, CFxDPIScaling::UnscaleByFontHeight(kMin));
}

// The client settings say scale; at 96 dpi nothing is scaled all the same.
TEST(DPIScaling, At96DpiTheInterfaceIsNotScaledWhateverTheSetting) {
  TFrameSandbox box{"nx_nvcl_dpi96"};
  TIntfPtr<INxApplicationContext> context = NxCreate<TNxApplicationContext>();
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxUlvexClientACe::IID, TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TScaleUIClient>(true))));
  TDpiGuard dpi(96);
  EXPECT_FALSE(CFxDPIScaling::ScaleUI(context));
  IntfCast<INxDisposable>(context)->Dispose();
}

// The repaint at the end covers the children: a child invalidated during the work paints
// only after the suspension ends, once.
TEST_F(AntiFlickerTest, TheChildrenOfASuspendedControlRepaintWhenItEnds) {
  std::vector<std::string> childLog;
  TRedrawPanel child(&fForm, &fPanel, childLog);
  child.SetBounds(5, 5, 20, 20);
  fApp.ProcessMessages();
  childLog.clear();
  CFxAntiFlicker::Run(&fPanel, [&] {
    child.Invalidate();
    fApp.ProcessMessages();
    childLog.push_back("work");
  }, true, false);
  fApp.ProcessMessages();
  EXPECT_EQ((std::vector<std::string>{"work", "paint"}), childLog);
}

// A Run that suspends nothing still counts its control as suspended while the work runs.
TEST_F(AntiFlickerTest, ARunWithoutSuspensionStillHoldsItsControl) {
  bool active = false;
  CFxAntiFlicker::Run(&fPanel, [&] { active = CFxAntiFlicker::Active(); }, false, false);
  EXPECT_TRUE(active);
  EXPECT_FALSE(CFxAntiFlicker::Active());
  EXPECT_TRUE(fLog.empty());
}

// A control on the active sheet of a page control that lies on an inactive sheet is not on a
// visible page: its redraw stays.
TEST_F(AntiFlickerTest, TheVisiblePageIsCheckedUpEveryEnclosingSheet) {
  TTestPageControl outer(&fForm, &fForm, u"O");
  TTestTabSheet first(&fForm, &outer, u"A");
  TTestTabSheet second(&fForm, &outer, u"B");
  TTestPageControl inner(&fForm, &second, u"I");
  TTestTabSheet innerSheet(&fForm, &inner, u"C");
  TWinControl box(&fForm);
  box.SetParent(&innerSheet);
  TRedrawPanel deep(&fForm, &box, fLog);
  CFxAntiFlicker::Run(&deep, [&] { fLog.push_back("work"); }, true, false);
  EXPECT_EQ((std::vector<std::string>{"work"}), fLog);
}

// A control whose parent is hidden is not on a visible page either.
TEST_F(AntiFlickerTest, AControlInAHiddenParentKeepsItsRedraw) {
  TWinControl box(&fForm);
  box.SetParent(&fForm);
  TRedrawPanel inside(&fForm, &box, fLog);
  box.SetVisible(false);
  CFxAntiFlicker::Run(&inside, [&] { fLog.push_back("work"); }, true, false);
  EXPECT_EQ((std::vector<std::string>{"work"}), fLog);
}

// The alignment held by the caller stays held after the Run: the children align when the
// caller's own hold ends.
TEST_F(AntiFlickerTest, AnAlignmentHeldBeforeTheRunStaysHeldAfterIt) {
  TWinControl holder(&fForm);
  holder.SetParent(&fForm);
  holder.SetBounds(0, 0, 50, 50);
  TWinControl child(&fForm);
  child.SetParent(&holder);
  child.SetAlign(TAlign::alClient);
  holder.DisableAlign();
  CFxAntiFlicker::Run(&holder, [&] { holder.SetBounds(0, 0, 80, 50); }, false, true);
  EXPECT_TRUE(holder.AlignDisabled());
  EXPECT_EQ(50, child.Width());
  holder.EnableAlign();
  EXPECT_EQ(80, child.Width());
}

// A window that refuses the resume: the error passes on, and nothing stays suspended.
class TResumeRefusingPanel : public TRedrawPanel {
 public:
  using TRedrawPanel::TRedrawPanel;
  void WndProc(TMessage& AMessage) override {
    Answer = AMessage.Msg == WM_SETREDRAW && AMessage.WParam == 1 ? 1 : 0;
    TRedrawPanel::WndProc(AMessage);
  }
};

TEST_F(AntiFlickerTest, ARefusedResumeRaisesAndReleasesTheControl) {
  TResumeRefusingPanel panel(&fForm, &fForm, fLog);
  bool ran = false;
  EXPECT_THROW(CFxAntiFlicker::Run(&panel, [&] { ran = true; }, true, true), ENCLSetRedraw);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(panel.AlignDisabled());
  EXPECT_FALSE(CFxAntiFlicker::Active());
}

}  // namespace
}  // namespace nvcl_test
