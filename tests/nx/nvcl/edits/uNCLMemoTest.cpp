// The framework memo: a blob field shown as "(label)" until Enter or a double click loads
// it, a protected field as "*****" and read-only, Esc ignored, Ctrl+A only with Ctrl alone,
// PasteText, the guarded paste that restores the text, the frame colour table and the
// picture of the frame in the kit style. The scrolling hook: a thumb drag scrolls once, on
// release, while arrows and the track scroll at once; the corner between the bars in its
// named colour; an impossible bar rectangle is not drawn; the log "GridPaintMsg" traces.
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace nvcl_test {
namespace {

constexpr nx_graphics::TColor kFocusFrame = RGB(0, 120, 215);
constexpr nx_graphics::TColor kFrameDisabled = RGB(180, 180, 180);
constexpr nx_graphics::TColor kFrameUnfocused = RGB(120, 130, 140);
constexpr nx_graphics::TColor kBetween = RGB(220, 20, 60);

class MemoTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_EditFocusFrame"] = kFocusFrame;
    fManager->Colors[u"acl_EditFrameDisabled"] = kFrameDisabled;
    fManager->Colors[u"acl_EditFrameUnfocused"] = kFrameUnfocused;
    fManager->Colors[u"acl_ScrollBarBetweenColor"] = kBetween;
    fDataSet.reset(NxCreate<TProtectedDataSet>(nullptr));
    fDataSet->FieldDefs().Add(u"ID", ftInteger);
    fDataSet->FieldDefs().Add(u"BODY", ftMemo);
    fDataSet->FieldDefs().Add(u"NAME", ftWideString, 20);
    fDataSet->FieldDefs().Add(u"NOTE", ftWideString, 20);
    fDataSet->Open();
    fDataSet->FieldByName(u"BODY")->SetDisplayLabel(u"Poznámka");
    fDataSet->AppendRecord({Variant(1), Variant(u"prvý\r\ndruhý"), Variant(u"Ján"), Variant(u"tajné")});
    fDataSet->First();
    fSource.SetDataSet(fDataSet.get());
    fForm.SetBounds(0, 0, 300, 200);
    fForm.Show();
  }
  void TearDown() override {
    fSource.SetDataSet(nullptr);
    fDataSet.reset();
    NCLControlsTest::TearDown();
  }
  // A memo on the form, bound to AField (none: unbound).
  TNxMemo& Memo(const String& AField, bool AAutoDisplay = true) {
    auto* m = new TNxMemo(&fForm);
    m->SetParent(&fForm);
    m->SetBounds(10, 10 + 60 * static_cast<int>(fMemos++), 200, 50);
    m->SetAutoDisplay(AAutoDisplay);
    if (!AField.empty()) {
      m->SetDataSource(&fSource);
      m->SetDataField(AField);
    }
    return *m;
  }
  struct TFree {
    void operator()(TObject* AObject) const { TObject::Free(AObject); }
  };
  std::unique_ptr<TProtectedDataSet, TFree> fDataSet;
  TDataSource fSource;
  TForm fForm{nullptr};
  size_t fMemos = 0;
};

TEST_F(MemoTest, ABlobShowsItsLabelUntilEnterOrADoubleClickLoadsIt) {
  TNxMemo& m = Memo(u"BODY", false);
  EXPECT_EQ(Narrow(m.Text()), "(Pozn?mka)");
  EXPECT_FALSE(m.MemoLoaded());
  m.SetFocus();
  fDataSet->Edit();
  TUserInput::TypeText(u"x");  // typing before loading does nothing
  EXPECT_EQ(Narrow(m.Text()), "(Pozn?mka)");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_TRUE(m.MemoLoaded());
  EXPECT_EQ(Narrow(m.Text()), "prv?\r\ndruh?");
  fDataSet->Cancel();

  TNxMemo& other = Memo(u"BODY", false);
  EXPECT_FALSE(other.MemoLoaded());
  TUserInput::Click(other, 20, 10);
  TUserInput::Click(other, 20, 10);  // the second press within the time: a double click
  EXPECT_TRUE(other.MemoLoaded());
  EXPECT_EQ(Narrow(other.Text()), "prv?\r\ndruh?");
  // AutoDisplay loads at once.
  TNxMemo& autoMemo = Memo(u"BODY", true);
  EXPECT_TRUE(autoMemo.MemoLoaded());
  EXPECT_EQ(Narrow(autoMemo.Text()), "prv?\r\ndruh?");
}

TEST_F(MemoTest, ACopyShowsTheFieldsTextInAPlainMemo) {
  auto copyOf = [](TNCLCustMemo& AMemo) {
    TSurface s(AMemo.Width(), AMemo.Height());
    nx_graphics::TRasterCanvas canvas(s);
    AMemo.PaintCopy(canvas);
    return s;
  };
  auto plain = [](const TNCLCustMemo& AMemo, const String& AText) {
    nx_widgets::TCustomMemo m(nullptr);
    m.SetBounds(0, 0, AMemo.Width(), AMemo.Height());
    m.SetFont(AMemo.Font());
    m.SetColor(AMemo.Color());
    m.SetWordWrap(AMemo.WordWrap());
    m.SetLinesText(AText);
    return RenderToSurface(m);
  };
  TNxMemo& name = Memo(u"NAME");
  TNxMemo& body = Memo(u"BODY");
  TNxMemo& label = Memo(u"BODY", false);
  TNxMemo& note = Memo(u"NOTE");
  TNxMemo& unbound = Memo(u"");
  unbound.SetLinesText(u"vlastný text");
  EXPECT_EQ(copyOf(name), plain(name, u"Ján"));
  EXPECT_EQ(copyOf(body), plain(body, u"prvý\r\ndruhý"));
  EXPECT_EQ(copyOf(label), plain(label, u"(Poznámka)"));
  EXPECT_EQ(copyOf(note), plain(note, u"*****"));
  EXPECT_EQ(copyOf(unbound), plain(unbound, u""));
  EXPECT_EQ(unbound.Text(), u"vlastný text");
}

TEST_F(MemoTest, AProtectedFieldShowsTheMaskAndStaysReadOnly) {
  TNxMemo& m = Memo(u"NOTE");
  EXPECT_EQ(Narrow(m.Text()), "*****");
  EXPECT_TRUE(m.ReadOnly());
  m.SetReadOnly(false);
  EXPECT_TRUE(m.ReadOnly());
  m.CorrectDataProtectionAccessible();
  EXPECT_TRUE(m.ReadOnly());
  // A shown field follows the value asked for.
  TNxMemo& name = Memo(u"NAME");
  EXPECT_EQ(Narrow(name.Text()), "J?n");
  EXPECT_FALSE(name.ReadOnly());
  // Bound to the hidden field and back: the state follows without a new request.
  name.SetDataField(u"NOTE");
  EXPECT_EQ(Narrow(name.Text()), "*****");
  EXPECT_TRUE(name.ReadOnly());
  name.SetDataField(u"NAME");
  EXPECT_EQ(Narrow(name.Text()), "J?n");
  EXPECT_FALSE(name.ReadOnly());
  name.SetReadOnly(true);
  EXPECT_TRUE(name.ReadOnly());
}

TEST_F(MemoTest, EscIsIgnoredAndCtrlASelectsAllOnlyWithCtrlAlone) {
  TNxMemo& m = Memo(String());
  m.SetText(u"abc\r\ndef");
  m.SetFocus();
  int presses = 0;
  m.OnKeyPress = [&](TObject*, WideChar&) { ++presses; };
  TUserInput::TypeText(String(1, char16_t(27)));
  TUserInput::PressKey(VK_ESCAPE);  // the key itself: its character comes after the key-down
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(Narrow(m.Text()), "abc\r\ndef");
  m.SetSelStart(1);
  TUserInput::PressKey('A', ssCtrl | ssShift);
  EXPECT_EQ(m.SelLength(), 0);
  TUserInput::PressKey('A', ssCtrl);
  EXPECT_EQ(m.SelStart(), 0);
  EXPECT_EQ(m.SelLength(), 8);
}

TEST_F(MemoTest, PasteTextReplacesTheSelectionOfTheLines) {
  struct TCase {
    int Start, Length;
    const char16_t* Expected;
    int Caret;
  };
  for (const TCase& c : {TCase{3, 0, u"abcXYdef\r\n", 5}, TCase{2, 2, u"abXYef\r\n", 4}, TCase{0, 0, u"XYabcdef\r\n", 2}}) {
    TNxMemo& m = Memo(String());
    m.SetText(u"abcdef");
    m.SetSelStart(c.Start);
    m.SetSelLength(c.Length);
    m.PasteText(u"XY");
    EXPECT_EQ(Narrow(m.LinesText()), Narrow(c.Expected)) << c.Start;
    EXPECT_EQ(m.SelStart(), c.Caret);
    EXPECT_EQ(m.SelLength(), 0);
  }
}

class TFailingMemo : public TNxMemo {
 public:
  using TNxMemo::TNxMemo;
  int Failures = 0;

 protected:
  void DoAfterEditActionUnlinked() override { throw Exception(u"schránka zlyhala"); }
  void EditActionFailed() override { ++Failures; }
};

TEST_F(MemoTest, AFailingPasteRestoresTheTextAndAReadOnlyMemoRefusesSilently) {
  auto* m = new TFailingMemo(&fForm);
  m->SetParent(&fForm);
  m->SetBounds(10, 10, 200, 50);
  m->SetText(u"pôvodný");
  Clipboard().SetAsText(u"vložené");
  m->SetSelStart(2);
  m->PasteFromClipboard();
  EXPECT_EQ(m->Text(), u"pôvodný");
  EXPECT_EQ(m->SelStart(), 0);
  EXPECT_EQ(m->SelLength(), 7);
  EXPECT_EQ(m->Failures, 1);
  m->SetReadOnly(true);
  m->SetSelStart(2);
  m->PasteFromClipboard();
  m->CutToClipboard();
  EXPECT_EQ(m->Text(), u"pôvodný");
  EXPECT_EQ(m->Failures, 1);
}

TEST_F(MemoTest, TheFrameColourFollowsTheTable) {
  TNxMemo& m = Memo(String());
  TNCLCustMemoStyleHook hook(&m);
  struct TCase {
    const char* State;
    bool Focus, ShowFrame, ReadOnly, Enabled;
    const char* Name;
  };
  const TCase cases[] = {
      {"focused, editable", true, true, false, true, "acl_EditFocusFrame"},
      {"focused, read-only", true, true, true, true, "acl_EditFrameDisabled"},
      {"focused, disabled", true, true, false, false, "acl_EditFrameDisabled"},
      {"focused, no focus frame", true, false, false, true, "acl_EditFrameDisabled"},
      {"unfocused, read-only", false, true, true, true, "acl_EditFrameDisabled"},
      {"unfocused, disabled", false, true, false, false, "acl_EditFrameDisabled"},
      {"unfocused, editable", false, true, false, true, "acl_EditFrameUnfocused"},
  };
  TNxMemo& other = Memo(String());
  for (const TCase& c : cases) {
    // Focused by a click (on the memo or away from it), then made read-only or disabled.
    m.SetEnabled(true);
    m.SetReadOnly(false);
    TUserInput::Click(c.Focus ? m : other, 20, 10);
    ASSERT_EQ(m.FocusedState(), c.Focus) << c.State;
    m.SetReadOnly(c.ReadOnly);
    m.SetShowFrameOnFocus(c.ShowFrame);
    m.SetEnabled(c.Enabled);
    EXPECT_EQ(Narrow(hook.FrameColorName()), c.Name) << c.State;
  }
  // Any other control: unfocused.
  TWinControl plain(nullptr);
  EXPECT_EQ(Narrow(TNCLCustMemoStyleHook(&plain).FrameColorName()), "acl_EditFrameUnfocused");
}

TEST_F(MemoTest, TheMemoFramePaintsInTheKitStyle) {
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 140);
  TNxMemo focused(&form);
  focused.SetParent(&form);
  focused.SetBounds(10, 10, 180, 50);
  focused.SetText(u"Zameraná poznámka\r\ndruhý riadok");
  TNxMemo readOnly(&form);
  readOnly.SetParent(&form);
  readOnly.SetBounds(10, 75, 180, 50);
  readOnly.SetText(u"Len na čítanie");
  readOnly.SetReadOnly(true);
  form.Show();
  focused.SetFocus();
  const TSurface s = RenderToSurface(form);
  // The rounded frame lies one pixel inside each memo.
  EXPECT_EQ(s.Pixel(10 + 90, 10 + 1), nx_graphics::ColorToPixel(kFocusFrame));
  EXPECT_EQ(s.Pixel(10 + 90, 75 + 1), nx_graphics::ColorToPixel(kFrameDisabled));
  EXPECT_TRUE(MatchesGolden(s, "memo_frame"));
  // The frame follows the focus as it goes and comes back.
  readOnly.SetFocus();
  EXPECT_EQ(RenderToSurface(form).Pixel(10 + 90, 10 + 1), nx_graphics::ColorToPixel(kFrameUnfocused));
  focused.SetFocus();
  EXPECT_EQ(RenderToSurface(form).Pixel(10 + 90, 10 + 1), nx_graphics::ColorToPixel(kFocusFrame));
}

// ---- the scrolling hook

// A scrolling control that notes every scroll message of both bars and takes the thumb's
// positions.
class TScrollGrid : public TScrollingWinControl {
 public:
  using TScrollingWinControl::TScrollingWinControl;
  std::vector<std::pair<Word, int>> Seen[2];  // by SB_HORZ, SB_VERT
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == WM_VSCROLL || AMessage.Msg == WM_HSCROLL) {
      const int bar = AMessage.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
      Seen[bar].push_back({AMessage.WParamLo(), AMessage.WParamHi()});
      if (AMessage.WParamLo() == SB_THUMBPOSITION || AMessage.WParamLo() == SB_THUMBTRACK)
        SetScrollPos(bar, AMessage.WParamHi());
      return;
    }
    TScrollingWinControl::WndProc(AMessage);
  }
};

// The framework's scrolling hook serves the test control while the object lives.
template <class THook = TNCLScrollingStyleHook>
struct TScrollGridHook {
  TScrollGridHook() {
    nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TScrollGrid), StyleHookClassOf<THook>());
  }
  ~TScrollGridHook() { nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TScrollGrid), &typeid(THook)); }
};

// A grid named "Grid" at the form's corner, 117 pixels square, with both bars (positions 0
// to 99, a page of 20).
TScrollGrid& ShownScrollGrid(TForm& AForm) {
  AForm.SetBounds(0, 0, 200, 200);
  auto* grid = new TScrollGrid(&AForm);
  grid->SetName(u"Grid");
  grid->SetParent(&AForm);
  grid->SetBounds(0, 0, 117, 117);
  grid->SetScrollBarsShown(true, true);
  grid->SetScrollInfo(SB_VERT, 0, 99, 20, 0);
  grid->SetScrollInfo(SB_HORZ, 0, 99, 20, 0);
  AForm.Show();
  RenderToSurface(AForm);  // painted once: the style engine has given the grid its hook
  return *grid;
}

// The shown grid under the kit's style, served by the framework's scrolling hook.
struct TStyledScrollGrid {
  TKitStyleScope kit;
  TScrollGridHook<> registered;
  TForm form{nullptr};
  TScrollGrid& grid = ShownScrollGrid(form);
  TNCLScrollingStyleHook* hook = dynamic_cast<TNCLScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(&grid));
};

TPoint Centre(const TRect& AR) { return TPoint{(AR.Left + AR.Right) / 2, (AR.Top + AR.Bottom) / 2}; }

using ScrollingHookTest = MemoTest;

TEST_F(ScrollingHookTest, AThumbDragScrollsOnceOnReleaseArrowsAndTrackAtOnce) {
  TStyledScrollGrid styled;
  TForm& form = styled.form;
  TScrollGrid& grid = styled.grid;
  TNCLScrollingStyleHook* hook = styled.hook;
  ASSERT_NE(hook, nullptr);
  for (int bar : {SB_VERT, SB_HORZ}) {
    SCOPED_TRACE(bar == SB_VERT ? "vertical" : "horizontal");
    const bool vert = bar == SB_VERT;
    auto& seen = grid.Seen[bar];
    // An arrow and the track beyond the thumb scroll at once.
    seen.clear();
    const TPoint arrow = Centre(vert ? hook->VertUpButtonRect() : hook->HorzLeftButtonRect());
    TUserInput::Click(form, arrow.X, arrow.Y);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, SB_LINEUP);
    seen.clear();
    const TRect thumb = vert ? hook->VertSliderRect() : hook->HorzSliderRect();
    const TPoint track = vert ? TPoint{Centre(thumb).X, thumb.Bottom + 10} : TPoint{thumb.Right + 10, Centre(thumb).Y};
    TUserInput::Click(form, track.X, track.Y);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, SB_PAGEDOWN);
    // The thumb dragged: nothing while dragging, one jump on the release.
    seen.clear();
    const TPoint from = Centre(thumb);
    const TPoint by = vert ? TPoint{0, 1} : TPoint{1, 0};
    TUserInput::MouseDown(form, from.X, from.Y);
    TUserInput::MouseMove(form, from.X + 20 * by.X, from.Y + 20 * by.Y);
    TUserInput::MouseMove(form, from.X + 33 * by.X, from.Y + 33 * by.Y);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(grid.ScrollPos(bar), 0);
    TUserInput::MouseUp(form, from.X + 33 * by.X, from.Y + 33 * by.Y);
    fApp.ProcessMessages();
    std::vector<int> positions;
    for (auto& [code, pos] : seen)
      if (code == SB_THUMBPOSITION) positions.push_back(pos);
    const int dragged = static_cast<int>(std::lround(hook->ScrollPos()));
    EXPECT_GT(dragged, 0);
    EXPECT_EQ(positions, std::vector<int>{dragged});
    EXPECT_EQ(grid.ScrollPos(bar), dragged);
  }
}

TEST_F(ScrollingHookTest, TheCornerBetweenTheBarsTakesItsNamedColour) {
  TKitStyleScope kit;
  TScrollGridHook<> registered;
  TForm form(nullptr);
  TScrollGrid& grid = ShownScrollGrid(form);
  EXPECT_EQ(RenderToSurface(form).Pixel(108, 108), nx_graphics::ColorToPixel(kBetween));
  // Without the style manager: the button face.
  TSurface face(1, 1);
  nx_graphics::TRasterCanvas faceCanvas(face);
  faceCanvas.Brush.Color = nx_graphics::clBtnFace;
  faceCanvas.FillRect(TRect{0, 0, 1, 1});
  SetNxStyleReference(nullptr);
  grid.InvalidateFrame();
  const auto pixel = RenderToSurface(form).Pixel(108, 108);
  SetNxStyleReference(IntfCast<INxStyle>(RootAppContext()));
  EXPECT_EQ(pixel, face.Pixel(0, 0));
}

// The texts of the module's log "GridPaintMsg" in the order written, each searched after the
// one before.
::testing::AssertionResult WrittenInOrder(const String& ALog, const std::vector<std::string>& ATexts) {
  const std::string log = Narrow(ALog);
  size_t at = 0;
  for (const std::string& text : ATexts) {
    const size_t found = log.find(text, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "missing \"" << text << "\" in:\n" << log;
    at = found + text.size();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ScrollingHookTest, TheGridPaintLogTracesEveryMessageAndStep) {
  TStyledScrollGrid styled;
  TScrollGrid& grid = styled.grid;
  TNCLScrollingStyleHook* hook = styled.hook;
  ASSERT_NE(hook, nullptr);
  // The log is off: nothing is counted.
  grid.Perform(WM_USER + 7);
  EXPECT_EQ(hook->NumberMessage(), 0);
  TModuleLogInMemory log(u"GridPaintMsg");
  ASSERT_TRUE(log.Exists());
  // The component message repaints the bars, every step traced with the message's number.
  grid.Perform(CM_NCLREPAINTSCROLL);
  EXPECT_EQ(hook->NumberMessage(), 1);
  EXPECT_TRUE(WrittenInOrder(log.Text(), {"TNCLScrollingStyleHook.WndProc_Before:Grid_0",
                                          "TNCLScrollingStyleHook.PaintScroll   _Before:Grid_1",
                                          "TNCLScrollingStyleHook.DrawHorzScroll_Before:Grid_1",
                                          "TNCLScrollingStyleHook.DrawHorzScroll_After :Grid_1",
                                          "TNCLScrollingStyleHook.DrawVertScroll_Before:Grid_1",
                                          "TNCLScrollingStyleHook.DrawVertScroll_After :Grid_1",
                                          "TNCLScrollingStyleHook.PaintScroll   _After :Grid_1",
                                          "TNCLScrollingStyleHook.WndProc_After :Grid_0"}));
}

// A hook whose horizontal bar rectangle is 2,000,000 pixels wide.
class THugeBarHook : public TNCLScrollingStyleHook {
 public:
  using TNCLScrollingStyleHook::TNCLScrollingStyleHook;
  using TNCLScrollingStyleHook::DrawHorzScroll;
  TRect HorzScrollRect() override { return TRect{0, 0, 2000000, 17}; }
};

TEST_F(ScrollingHookTest, AnImpossibleBarIsNotDrawn) {
  TForm form(nullptr);
  TScrollGrid& grid = ShownScrollGrid(form);
  grid.HandleNeeded();
  THugeBarHook hook(&grid);
  TSurface target(40, 40);
  target.Fill(nx_graphics::ColorToPixel(nx_graphics::clWhite));
  nx_graphics::TRasterCanvas canvas(target);
  TModuleLogInMemory log(u"GridPaintMsg");
  ASSERT_TRUE(log.Exists());
  hook.DrawHorzScroll(&canvas);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(target.Pixel(x, 5), nx_graphics::ColorToPixel(nx_graphics::clWhite));
  EXPECT_TRUE(WrittenInOrder(log.Text(),
                             {"TNCLScrollingStyleHook.DrawHorzScroll_Before:Grid_0",
                              "TNCLScrollingStyleHook.DrawHorzScroll_ExceptionA :Grid_0_Width:2000000_Height:17",
                              "TNCLScrollingStyleHook.DrawHorzScroll_After :Grid_0"}));
  // The bounds of a usable rectangle.
  EXPECT_TRUE(TNCLScrollingStyleHook::UsableRect(TRect{0, 0, 0x100000, 0}));
  EXPECT_FALSE(TNCLScrollingStyleHook::UsableRect(TRect{0, 0, 0x100001, 1}));
  EXPECT_FALSE(TNCLScrollingStyleHook::UsableRect(TRect{10, 0, 0, 1}));
  // Sides whose difference leaves the 32-bit range are refused, not wrapped.
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  struct TCase {
    TRect R;
    bool Usable;
  };
  for (const TCase& c : {TCase{TRect{lo, 0, hi, 1}, false}, TCase{TRect{0, lo, 1, hi}, false},
                         TCase{TRect{hi, 0, lo, 1}, false}, TCase{TRect{0, hi, 1, lo}, false},
                         TCase{TRect{hi - 5, lo, hi, lo + 5}, true}, TCase{TRect{0, 0, 0x100000, 0x100000}, true},
                         TCase{TRect{-0x100000, 0, 1, 1}, false}})
    EXPECT_EQ(c.Usable, TNCLScrollingStyleHook::UsableRect(c.R))
        << c.R.Left << "," << c.R.Top << "," << c.R.Right << "," << c.R.Bottom;
}

// What a clerk types into a bound memo reaches the record: by Tab, by a post of the dataset
// while the memo still has the focus, in a plain text field and in a blob, with line
// breaks, Backspace, Delete and a paste; a blob that loads only on Enter keeps what is typed
// after it loaded.
TEST_F(MemoTest, WhatIsTypedReachesTheRecord) {
  enum TLeave { lTab, lPost };
  struct TCase {
    const char* What;
    const char16_t* Field;
    bool AutoDisplay;
    std::function<void(TNxMemo&)> Type;
    TLeave Leave;
    const char16_t* Expected;
  } cases[] = {
      {"text field, Tab", u"NAME", true, [](TNxMemo& m) { m.SetSelStart(3); TUserInput::TypeText(u"ko"); }, lTab, u"Jánko"},
      {"text field, posted while focused", u"NAME", true, [](TNxMemo& m) { m.SetSelStart(3); TUserInput::TypeText(u"ko"); }, lPost, u"Jánko"},
      {"text field, Backspace", u"NAME", true, [](TNxMemo& m) { m.SetSelStart(3); TUserInput::PressKey(VK_BACK); }, lTab, u"Já"},
      {"text field, Delete of all", u"NAME", true, [](TNxMemo& m) { m.SelectAll(); TUserInput::PressKey(VK_DELETE); }, lTab, u""},
      {"text field, Ctrl+V", u"NAME", true, [](TNxMemo& m) { Clipboard().SetAsText(u"Pán "); m.SetSelStart(0); TUserInput::PressKey('V', nx_widgets::ssCtrl); }, lTab, u"Pán Ján"},
      {"blob, a new line, Tab", u"BODY", true, [](TNxMemo& m) { m.SelectAll(); TUserInput::TypeText(u"a"); TUserInput::PressKey(VK_RETURN); TUserInput::TypeText(u"b"); }, lTab, u"a\r\nb"},
      {"blob, posted while focused", u"BODY", true, [](TNxMemo& m) { m.SelectAll(); TUserInput::TypeText(u"nové"); }, lPost, u"nové"},
      {"blob loaded by Enter, typed, Tab", u"BODY", false, [](TNxMemo& m) { TUserInput::PressKey(VK_RETURN); m.SelectAll(); TUserInput::TypeText(u"iné"); }, lTab, u"iné"},
  };
  for (const TCase& c : cases) {
    TNxMemo& memo = Memo(c.Field, c.AutoDisplay);
    TNxMemo& other = Memo(u"");
    memo.SetFocus();
    c.Type(memo);
    if (c.Leave == lTab)
      TUserInput::PressKey(VK_TAB);
    else if (fDataSet->State() != dsBrowse)
      fDataSet->Post();
    if (c.Leave == lTab) EXPECT_TRUE(other.Focused()) << c.What;
    EXPECT_EQ(fDataSet->FieldByName(c.Field)->AsString(), c.Expected) << c.What;
    if (fDataSet->State() != dsBrowse) fDataSet->Post();
    EXPECT_EQ(fDataSet->FieldByName(c.Field)->AsString(), c.Expected) << c.What << " (posted)";
    fDataSet->Edit();
    fDataSet->FieldByName(u"NAME")->SetAsString(u"Ján");
    fDataSet->FieldByName(u"BODY")->SetAsString(u"prvý\r\ndruhý");
    fDataSet->Post();
    delete &memo;
    delete &other;
    fMemos = 0;
  }
}


// The keys of a bound memo by their codes, and the text it shows by its focus: a character
// the field refuses beeps and is dropped without editing; the control characters other than
// Backspace, Tab, line feed, Enter, Ctrl+V and Ctrl+X leave the record alone; the focused
// memo shows the edit text, the unfocused one the display text. (Ctrl+Z, 26, is an undo, which
// edits as the guarded commands do.)
TEST_F(MemoTest, KeysByTheirCodesAndTheTextByTheFocus) {
  TField* id = fDataSet->FieldByName(u"ID");
  id->OnGetText = [](TField* AField, String& AText, bool ADisplay) {
    AText = AField->AsString() + (ADisplay ? u" ks" : u"");
  };
  TNxMemo& m = Memo(u"ID");
  TNxMemo& other = Memo(u"");
  EXPECT_EQ(Narrow(m.Text()), "1 ks");
  m.SetFocus();
  EXPECT_EQ(Narrow(m.Text()), "1");
  m.SetSelStart(1);
  const int beeps = BeepCount();
  TUserInput::TypeText(u"x");
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(LastBeepType(), 0u);
  EXPECT_EQ(Narrow(m.Text()), "1");
  EXPECT_EQ(fDataSet->State(), dsBrowse) << "a refused character edits nothing";
  for (char16_t c : {char16_t(2), char16_t(7), char16_t(11), char16_t(12), char16_t(14), char16_t(21),
                     char16_t(23), char16_t(25), char16_t(28), char16_t(31)}) {
    TUserInput::TypeText(String(1, c));
    EXPECT_EQ(fDataSet->State(), dsBrowse) << int(c);
  }
  EXPECT_EQ(BeepCount(), beeps + 1);
  for (char16_t c : {char16_t(8), char16_t(10), char16_t(13), char16_t(22), char16_t(24), u'7'}) {
    ASSERT_EQ(fDataSet->State(), dsBrowse) << int(c);
    TUserInput::TypeText(String(1, c));
    EXPECT_EQ(fDataSet->State(), dsEdit) << int(c);
    fDataSet->Cancel();
  }
  // Delete and Shift+Insert edit too (as keys, before any character).
  for (auto [key, shift] : {std::pair<Word, TShiftState>{VK_DELETE, 0}, {VK_INSERT, nx_widgets::ssShift}}) {
    ASSERT_EQ(fDataSet->State(), dsBrowse) << key;
    TUserInput::PressKey(key, shift);
    EXPECT_EQ(fDataSet->State(), dsEdit) << key;
    fDataSet->Cancel();
  }
  TUserInput::PressKey(VK_TAB);
  ASSERT_TRUE(other.Focused());
  EXPECT_EQ(Narrow(m.Text()), "1 ks");
  id->OnGetText = nullptr;
}

}  // namespace
}  // namespace nvcl_test
