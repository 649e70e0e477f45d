// The page control's flat tabs under a custom style, on the recording canvas: the marker's
// length and start, the focus mark's corners per tab position, the selected tab drawn
// last; and the golden picture of the styled control.
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/uNCLOverlapControl.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "tests/nx/nvcl/PageControlTestSupport.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <limits>
#include <vector>

namespace ncl_page_control_styled_test {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_nvcl::TNxPageControl;
using nx_nvcl::TNxTabSheet;

// The two colours of the selected tab. SetUp below hands them to the style under their names; the
// tests here then check the geometry of marker and focus mark rather than these two values.
constexpr nx_graphics::TColor kStyledMarker = RGB(0, 120, 215);
constexpr nx_graphics::TColor kStyledFocus = RGB(200, 220, 240);

// Fixture for the styled page control. It puts fixed colours into the style manager, so that tests
// can look for exact brush and font values in the recorded calls. It does not switch the style on;
// a test does that with its own TKitStyleScope.
class StyledPageControl : public NCLControlsTest {
 protected:
  void SetUp() override {
    // The base goes first, since the lines below write through fManager, which this class does not
    // declare itself.
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_PageControlMarker"] = kStyledMarker;
    fManager->Colors[u"acl_PageControlFocusDark"] = kStyledFocus;
    // The light colour of the strip and background. The erase tests find it as brush=$F5F0EC: the
    // recording writes blue first, so 236, 240, 245 (EC, F0, F5) reads backwards.
    fManager->Colors[u"acl_UnfocusedControlHighlightLight"] = RGB(236, 240, 245);
    // 90 is $5A in each channel, hence the font=$5A5A5A that the caption test looks for on tabs
    // that are neither hot nor selected.
    fManager->Colors[u"acl_TabControlFontColorNormal"] = RGB(90, 90, 90);
  }
};

// A shown form with one page control and three pages, built afresh wherever a test needs a clean
// state. The form is the owner given to the page control and its sheets, so they go with it and
// tests do not delete them.
struct TStyledPages {
  TForm Form{nullptr};
  TNxPageControl* Pages;
  std::vector<TNxTabSheet*> Sheets;
  explicit TStyledPages(TTabPosition APosition) {
    Form.SetBounds(0, 0, 420, 300);
    Pages = new TNxPageControl(&Form);
    Pages->SetParent(&Form);
    Pages->SetBounds(10, 10, 360, 240);
    Pages->SetTabPosition(APosition);
    // The middle caption is the longest. Tests that need a selected tab mostly take index 1, so
    // there is one plain tab on either side of it.
    for (const char16_t* caption : {u"Účty", u"Platobné príkazy", u"Výpisy"}) {
      auto* sheet = new TNxTabSheet(&Form);
      sheet->SetText(caption);
      sheet->SetPageControl(Pages);
    }
    // Shown last, when the position and the three sheets are in place, so that a test starts from
    // a finished control.
    Form.ShowForm();
  }
};

// The marker's lines (MoveTo followed by LineTo) in the order drawn.
std::vector<std::vector<int>> StyledMarkerLines(const nx_graphics::TRecordingCanvas& ACanvas) {
  // Each entry is {x1, y1, x2, y2}; for a horizontal line, entry[2] - entry[0] is its length.
  std::vector<std::vector<int>> lines;
  const auto& calls = ACanvas.Calls();
  // Starts at 1 because each step looks back at the call before. The two calls must be neighbours:
  // a LineTo that follows another LineTo, or a pen change in between, is not counted as a marker
  // line.
  for (size_t i = 1; i < calls.size(); ++i)
    if (calls[i].Name == "LineTo" && calls[i - 1].Name == "MoveTo")
      lines.push_back({calls[i - 1].Args[0], calls[i - 1].Args[1], calls[i].Args[0], calls[i].Args[1]});
  return lines;
}

TEST_F(StyledPageControl, MarkerAndFocusMarkPerTabPosition) {
  // The style holds as long as this object lives. It is declared ahead of the controls, so they
  // are created under it and, being destroyed in reverse order, are gone before it ends.
  TKitStyleScope style;
  // C is the gap between the marker and the tab's edge on the page side. H and TH bound the focus
  // mark: its far edge lies TH - H from the tab's edge, which is 45 - 5 = 40 pixels where scaling
  // changes nothing.
  const int C = CFxDPIScaling::ScaleByFontHeight(10), H = CFxDPIScaling::ScaleByFontHeight(5);
  const int TH = CFxDPIScaling::ScaleByFontHeight(45);
  for (TTabPosition pos : {TTabPosition::tpTop, TTabPosition::tpBottom, TTabPosition::tpLeft, TTabPosition::tpRight}) {
    SCOPED_TRACE(static_cast<int>(pos));
    TStyledPages p(pos);
    p.Pages->SetActivePageIndex(1);
    // The focus is needed for the RoundRect checked at the end of this loop; a control without it
    // draws the marker but no focus mark.
    p.Pages->SetFocus();
    nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
    p.Pages->Paint(canvas);
    // The expected geometry from the tab rectangle and the caption's width.
    TRect R = p.Pages->TabRect(1);
    // The tab is painted a little larger than TabRect says, by an amount that depends on the side.
    // At the left the edge stops at 0: a Left of 1 becomes 0, not -1. The icon test further down
    // applies the same shifts, so a change here belongs there too.
    switch (pos) {
      case TTabPosition::tpTop: R.Right += 2; break;
      case TTabPosition::tpBottom: R.Bottom += 3; R.Top += 1; break;
      case TTabPosition::tpLeft: R.Left = std::max(0, R.Left - 2); R.Top += 2; R.Bottom += 2; break;
      case TTabPosition::tpRight: R.Right += 2; R.Left -= 2; R.Top += 2; R.Bottom += 2; break;
    }
    // A second canvas used only for measuring, so that its calls do not mix with the recorded
    // painting.
    nx_graphics::TRecordingCanvas measure;
    measure.Font = p.Pages->Font();
    // Set after the whole font is taken over; the other way round, the assignment would overwrite
    // this height and the expected marker length would be off.
    measure.Font.Height = nx_graphics::FontHeightFromSize(10, 96);
    // On side tabs the marker runs down the tab, so its length and start are taken from the height
    // and Top instead of the width and Left.
    const bool vertical = pos == TTabPosition::tpLeft || pos == TTabPosition::tpRight;
    const int span = vertical ? R.Height() : R.Width();
    // The marker is a fifth longer than the caption but never longer than the tab. A caption of 90
    // pixels gives 90 * 120 / 100 = 108; in a tab 130 wide it starts (130 - 108) / 2 = 11 from the
    // left edge. In a tab 100 wide it is cut to 100 and starts at the edge itself.
    const int L = std::min(span, measure.TextWidth(u"Platobné príkazy") * 120 / 100);
    const int M = (span - L) / 2 + (vertical ? R.Top : R.Left);
    const auto lines = StyledMarkerLines(canvas);
    // An ASSERT, because the loop below indexes three lines.
    ASSERT_EQ(3u, lines.size());
    for (int k = 0; k < 3; ++k) {
      std::vector<int> want;
      switch (pos) {
        case TTabPosition::tpTop: want = {M, R.Bottom - C - k, M + L, R.Bottom - C - k}; break;
        case TTabPosition::tpBottom: want = {M, R.Top + C + k, M + L, R.Top + C + k}; break;
        case TTabPosition::tpLeft: want = {R.Right - C - k, M, R.Right - C - k, M + L}; break;
        case TTabPosition::tpRight: want = {R.Left + C + k, M, R.Left + C + k, M + L}; break;
      }
      EXPECT_EQ(want, lines[static_cast<size_t>(k)]) << "line " << k;
    }
    // The mark has the marker's start and length, but its depth differs by side. Unscaled, it
    // spans 40 to 10 pixels from the edge for top and left tabs (30 deep) and 40 to 5 for bottom
    // and right tabs (35 deep). Bottom and right tabs are measured from Bottom and Right too, so
    // they are no mirror image of top and left.
    TRect mark;
    switch (pos) {
      case TTabPosition::tpTop: mark = TRect{M, R.Bottom - (TH - H), M + L, R.Bottom - C}; break;
      case TTabPosition::tpBottom: mark = TRect{M, R.Bottom - (TH - H), M + L, R.Bottom - H}; break;
      case TTabPosition::tpLeft: mark = TRect{R.Right - (TH - H), M, R.Right - C, M + L}; break;
      case TTabPosition::tpRight: mark = TRect{R.Right - (TH - H), M, R.Right - H, M + L}; break;
    }
    // The comparison inside the loop runs only if a RoundRect was recorded; this flag makes a
    // missing focus mark fail.
    bool found = false;
    for (const auto& call : canvas.Calls())
      if (call.Name == "RoundRect") {
        found = true;
        // The last two arguments are the width and height of the rounded corners, the same 2 for
        // each tab position.
        EXPECT_EQ((std::vector<int>{mark.Left, mark.Top, mark.Right, mark.Bottom, 2, 2}), call.Args);
      }
    EXPECT_TRUE(found);
  }
}

TEST_F(StyledPageControl, SelectedTabLastAndNoFocusMarkWithoutFocus) {
  TKitStyleScope style;
  TStyledPages p(TTabPosition::tpTop);
  p.Pages->SetActivePageIndex(1);
  // Something else on the form has to hold the focus. It lies below the page control, which ends
  // at y = 250, and needs a tab stop and a place on the form like an ordinary control.
  auto* outside = new TWinControl(&p.Form);
  outside->SetParent(&p.Form);
  outside->SetBounds(10, 260, 60, 20);
  outside->SetTabStop(true);
  outside->SetFocus();
  // Checked before painting: with the focus still on the tabs, the missing RoundRect expected
  // below would mean nothing.
  ASSERT_FALSE(p.Pages->Focused());
  nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
  p.Pages->Paint(canvas);
  std::vector<String> captions;
  bool roundRect = false;
  for (const auto& call : canvas.Calls()) {
    // The text is noted call by call, repeats included, because both the order of the tabs and the
    // number of writings per tab are compared.
    if (call.Name == "DrawText") captions.push_back(call.Text);
    roundRect = roundRect || call.Name == "RoundRect";
  }
  // Each caption, then its accelerator's underline alone; the selected tab last, condensed:
  // its shade, its text, its underline.
  EXPECT_EQ((std::vector<String>{u"Účty", u"Účty", u"Výpisy", u"Výpisy", u"Platobné príkazy", u"Platobné príkazy",
                                 u"Platobné príkazy"}),
            captions);
  EXPECT_FALSE(roundRect);
  // A very long caption: the marker keeps within the tab.
  p.Pages->GetPage(1)->SetText(u"Platobné príkazy a všetky ich prílohy spolu");
  // Without clearing, the marker lines of the first painting would be measured against the tab of
  // the longer caption.
  canvas.Clear();
  p.Pages->Paint(canvas);
  const TRect R = p.Pages->TabRect(1);
  // The 2 is the amount by which a top tab is painted past the right edge of its TabRect.
  for (const auto& line : StyledMarkerLines(canvas)) EXPECT_LE(line[2] - line[0], R.Width() + 2);
}

// The styled geometry's published numbers at their ends: the selected, focused tab is still
// painted, its marker within the tab, without an overflow.
TEST_F(StyledPageControl, TheStyledNumbersAtTheirEndsKeepTheMarkerInTheTab) {
  TKitStyleScope style;
  // Percentages that strain int arithmetic. Adding 100 to the first passes the int limit, adding
  // 100 to the second lands exactly on it, and multiplying either by a caption's width passes it.
  // One million per cent of 90 pixels is 900,000, which fits in an int but is far wider than the
  // tab.
  for (int pct : {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 100, 1000000}) {
    SCOPED_TRACE(pct);
    TStyledPages p(TTabPosition::tpTop);
    p.Pages->SetActivePageIndex(1);
    p.Pages->SetFocus();
    p.Pages->SetStyledTabUnderlineOverLapPct(pct);
    nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
    p.Pages->Paint(canvas);
    const TRect R = p.Pages->TabRect(1);
    const auto lines = StyledMarkerLines(canvas);
    ASSERT_EQ(3u, lines.size());
    for (const auto& line : lines) {
      // However large the percentage, the marker has to be cut to the painted tab, which begins at
      // Left and ends 2 pixels past Right.
      EXPECT_GE(line[0], R.Left);
      EXPECT_LE(line[2], R.Right + 2);
    }
  }
}

// Every other styled number at the ends of its range: the control paints without an overflow.
TEST_F(StyledPageControl, TheStyledGeometryAtItsEndsPaintsWithoutOverflow) {
  TKitStyleScope style;
  using TSetter = void (TNCLPageControl::*)(int);
  // The position in this table is what a failure prints: "0 = ..." is the tab height, "6 = ..."
  // the font size. A setter put in the middle shifts the numbers after it.
  const TSetter setters[] = {&TNCLPageControl::SetStyledTabHeight, &TNCLPageControl::SetStyledTabPadding,
                             &TNCLPageControl::SetStyledTabUnderlineThickness,
                             &TNCLPageControl::SetStyledTabUnderlineToClientOffset,
                             &TNCLPageControl::SetStyledTabHighlightTopOffset, &TNCLPageControl::SetStyledTabTextTopOffset,
                             &TNCLPageControl::SetStyledTabFontSize};
  for (size_t i = 0; i < std::size(setters); ++i)
    for (int value : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), -1000000, 1000000}) {
      SCOPED_TRACE(std::to_string(i) + " = " + std::to_string(value));
      // A fresh control for each setter and value, so that one extreme number does not carry over
      // into the next round.
      TStyledPages p(TTabPosition::tpTop);
      p.Pages->SetActivePageIndex(1);
      p.Pages->SetFocus();
      (p.Pages->*setters[i])(value);
      p.Pages->Invalidate();
      nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
      // No picture is expected here; the test is that painting runs through, which a build that
      // traps signed overflow checks most strictly.
      p.Pages->Paint(canvas);
    }
}

// A container that logs the strips asked of it and paints none.
class TStyledOverlapLog : public TNxIntfControl<TWinControl, INCLOverlappedControl> {
 public:
  // The log is held by reference and must outlive this control, which may still write to it while
  // its form is being destroyed.
  TStyledOverlapLog(TComponent* AOwner, std::vector<int>& ALog) : TNxIntfControl(AOwner), fLog(ALog) {}
  bool PaintOverlap(HWND, TRect&, TNCLOverlappingDirection ADirection, nx_graphics::TColor) override {
    fLog.push_back(ADirection);
    // False tells the page control that the strip was not painted. It answers with a RemoveOverlap
    // for the same direction, so one request leaves two entries in the log.
    return false;
  }
  // Strips taken out are logged as their direction plus kRemoved.
  static constexpr int kRemoved = 100;
  void RemoveOverlap(HWND, TNCLOverlappingDirection ADirection) override { fLog.push_back(kRemoved + ADirection); }
  void ResetOverlaps() override {}

 private:
  std::vector<int>& fLog;
};

TEST_F(StyledPageControl, OverlapRequestsExceptOnModalDialogs) {
  TKitStyleScope style;
  std::vector<int> log;  // outlives the forms: their boxes log into it until they go
  // Builds a page control with one page inside a logging container, paints it, then sends it one
  // repaint request. It returns the directions asked for, in order. The form is passed in by
  // reference and lives on after the call.
  auto run = [&log](TForm& AForm, TTabPosition APosition, bool AHideTab) {
    AForm.SetBounds(0, 0, 400, 300);
    auto* box = new TStyledOverlapLog(&AForm, log);
    box->SetParent(&AForm);
    box->SetBounds(0, 0, 380, 280);
    auto* pages = new TNxPageControl(&AForm);
    pages->SetParent(box);
    pages->SetBounds(10, 10, 300, 200);
    pages->SetTabPosition(APosition);
    auto* sheet = new TNxTabSheet(&AForm);
    sheet->SetPageControl(pages);
    // Set before the page is made active, so that the page is active with its tab hidden, whatever
    // hiding does to the active page.
    sheet->SetTabVisible(!AHideTab);
    pages->SetActivePage(sheet);
    AForm.ShowForm();
    // Showing the form may already have asked for strips; only the painting and the message below
    // are to count.
    log.clear();
    nx_graphics::TRecordingCanvas canvas(300, 200);
    pages->Paint(canvas);
    // Perform delivers the message at once, so its entry follows those of the painting.
    pages->Perform(NXM_OVERLAPREPAINT, 0, odBottom);  // a container forgot the strip
    std::vector<int> painted;
    // The container refuses each request, so removals stand between the requests; they are dropped
    // here.
    for (int entry : log)
      if (entry < TStyledOverlapLog::kRemoved) painted.push_back(entry);
    return painted;
  };
  TForm plain(nullptr), left(nullptr), hidden(nullptr);
  TModalLookForm modal(nullptr);
  // Painting asks for the two strips that cross the tab strip: left and right for top tabs, top
  // and bottom for left tabs. The last odBottom comes from the message. On the modal form, and
  // with the only tab hidden, painting asks for nothing and the message alone is left.
  EXPECT_EQ((std::vector<int>{odLeft, odRight, odBottom}), run(plain, TTabPosition::tpTop, false));
  EXPECT_EQ((std::vector<int>{odTop, odBottom, odBottom}), run(left, TTabPosition::tpLeft, false));
  EXPECT_EQ((std::vector<int>{odBottom}), run(modal, TTabPosition::tpTop, false));
  EXPECT_EQ((std::vector<int>{odBottom}), run(hidden, TTabPosition::tpTop, true));
}

// A repaint request whose direction is none of the four (posted by any window) asks the
// containers nothing.
TEST_F(StyledPageControl, ARepaintRequestForNoDirectionIsIgnored) {
  TKitStyleScope style;
  std::vector<int> log;
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* box = new TStyledOverlapLog(&form, log);
  box->SetParent(&form);
  box->SetBounds(0, 0, 380, 280);
  auto* pages = new TNxPageControl(&form);
  pages->SetParent(box);
  pages->SetBounds(10, 10, 300, 200);
  auto* sheet = new TNxTabSheet(&form);
  sheet->SetPageControl(pages);
  form.ShowForm();
  // Handles what showing the form has queued, so that later entries come from the posted requests
  // alone.
  Application().ProcessMessages();
  // -1 and 4 lie just outside the four directions. The others would change if narrowed before the
  // check: the low byte of 256 is 0, and so is that of the smallest LPARAM, while 255 and the
  // largest LPARAM end in a byte of ones, -1 when signed.
  for (LPARAM direction : {LPARAM(-1), LPARAM(4), LPARAM(255), LPARAM(256), std::numeric_limits<LPARAM>::min(),
                           std::numeric_limits<LPARAM>::max()}) {
    log.clear();
    // Posted rather than performed, so the request takes the way through the queue and needs the
    // ProcessMessages that follows.
    Application().PostMessage(pages->Handle(), NXM_OVERLAPREPAINT, 0, direction);
    Application().ProcessMessages();
    EXPECT_TRUE(log.empty()) << direction;
  }
  // The counterpart to the loop: a valid direction sent the same way does reach the container, so
  // the empty logs above are not due to a message that never arrived.
  log.clear();
  Application().PostMessage(pages->Handle(), NXM_OVERLAPREPAINT, 0, odTop);
  Application().ProcessMessages();
  EXPECT_EQ((std::vector<int>{odTop, TStyledOverlapLog::kRemoved + odTop}), log);  // asked, refused, taken out
}

TEST_F(StyledPageControl, AGoneWindowTakesItsStripsOutOfTheContainers) {
  TKitStyleScope style;
  std::vector<int> log;
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* box = new TStyledOverlapLog(&form, log);
  box->SetParent(&form);
  box->SetBounds(0, 0, 380, 280);
  auto* pages = new TNxPageControl(&form);
  pages->SetParent(box);
  pages->SetBounds(10, 10, 300, 200);
  auto* sheet = new TNxTabSheet(&form);
  sheet->SetPageControl(pages);
  form.ShowForm();
  log.clear();
  // A new tab position makes the window again: the strips across the old top strip go
  // (while the strip already lies on the left).
  auto removed = [&](int ADirection) {
    // Exactly one removal is wanted. The log also holds the requests of any painting in the new
    // position, so it is counted through and not compared as a whole.
    return std::count(log.begin(), log.end(), TStyledOverlapLog::kRemoved + ADirection) == 1;
  };
  pages->SetTabPosition(TTabPosition::tpLeft);
  EXPECT_TRUE(removed(odLeft) && removed(odRight)) << ::testing::PrintToString(log);
  // The control freed by its owner's road: the strips across the left strip go.
  log.clear();
  // The form and the container are still alive here, so the container can be told before the
  // control is gone.
  TObject::Free(pages);
  EXPECT_TRUE(removed(odTop) && removed(odBottom)) << ::testing::PrintToString(log);
}

// How often each caption is written (a condensed caption twice) and the font colour of its
// last writing.
struct TStyledCaptionWrites {
  // For a top tab the underline is one more writing of the same text. A condensed caption
  // therefore counts 3 there and a plain one 2; on side tabs the counts are 2 and 1.
  std::map<String, int> Count;
  std::map<String, std::string> State;
};
TStyledCaptionWrites StyledCaptionWrites(const nx_graphics::TRecordingCanvas& ACanvas) {
  TStyledCaptionWrites writes;
  // Both calls are needed: captions of top tabs are recorded as DrawText, the turned ones of side
  // tabs as TextOut.
  for (const auto& call : ACanvas.Calls())
    if (call.Name == "DrawText" || call.Name == "TextOut") {
      ++writes.Count[call.Text];
      // Overwritten at each writing, so the state of the last one remains.
      writes.State[call.Text] = call.State;
    }
  return writes;
}

TEST_F(StyledPageControl, HotAndSelectedTabsCondensedOtherTabsInTheNamedColour) {
  TKitStyleScope style;
  for (TTabPosition pos : {TTabPosition::tpTop, TTabPosition::tpLeft, TTabPosition::tpRight}) {
    SCOPED_TRACE(static_cast<int>(pos));
    TStyledPages p(pos);
    p.Pages->SetActivePageIndex(1);
    const TRect first = p.Pages->TabRect(0);
    // The middle of the first tab, which makes it hot while the second stays selected and the
    // third is neither.
    TUserInput::MouseMove(*p.Pages, (first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2);
    EXPECT_EQ(0, p.Pages->HotTab());
    nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
    p.Pages->Paint(canvas);
    auto writes = StyledCaptionWrites(canvas);
    // Condensed (shade and text) for the hot and the selected tab, once for the others; then,
    // on top tabs, each accelerator's underline alone (turned side captions have none).
    const int underline = pos == TTabPosition::tpTop ? 1 : 0;
    // Looking up a caption that was not drawn gives 0 and fails the comparison, so no separate
    // check for its presence is needed.
    EXPECT_EQ(2 + underline, writes.Count[u"Účty"]) << "the hot tab";
    EXPECT_EQ(2 + underline, writes.Count[u"Platobné príkazy"]) << "the selected tab";
    EXPECT_EQ(1 + underline, writes.Count[u"Výpisy"]);
    EXPECT_NE(std::string::npos, writes.State[u"Výpisy"].find("font=$5A5A5A"));
    // The mouse leaves for the form: the tab is plain again.
    TUserInput::MouseMove(p.Form, 400, 290);
    EXPECT_EQ(-1, p.Pages->HotTab());
    canvas.Clear();
    p.Pages->Paint(canvas);
    writes = StyledCaptionWrites(canvas);
    EXPECT_EQ(1 + underline, writes.Count[u"Účty"]);
    EXPECT_NE(std::string::npos, writes.State[u"Účty"].find("font=$5A5A5A"));
  }
}

TEST_F(StyledPageControl, TabIconsBesideTheCaptionAndAtTheEndsOfSideTabs) {
  TKitStyleScope style;
  // Declared before the page controls, which are given its address, so that it outlives them.
  nx_graphics::TImageList images(16, 16);
  images.Add(TSurface(16, 16, nx_graphics::ColorToPixel(nx_graphics::clRed)));
  images.Add(TSurface(16, 16, nx_graphics::ColorToPixel(nx_graphics::clBlue)));
  for (TTabPosition pos : {TTabPosition::tpTop, TTabPosition::tpBottom, TTabPosition::tpLeft, TTabPosition::tpRight}) {
    SCOPED_TRACE(static_cast<int>(pos));
    TStyledPages p(pos);
    p.Pages->SetImages(&images);
    p.Pages->GetPage(0)->SetImageIndex(0);
    p.Pages->GetPage(1)->SetImageIndex(1);
    p.Pages->GetPage(2)->SetImageIndex(7);  // not in the list: no icon
    p.Pages->SetActivePageIndex(1);
    nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
    p.Pages->Paint(canvas);
    std::vector<std::vector<int>> drawn;
    int captionStart = 0;
    for (const auto& call : canvas.Calls()) {
      if (call.Name == "AlphaDraw") drawn.push_back({call.Args[0], call.Args[1]});
      // Only side tabs write the caption with TextOut, so captionStart stays 0 for top and bottom
      // tabs and is not used for them.
      if (call.Name == "TextOut" && call.Text == u"Účty") captionStart = call.Args[1];
    }
    // Three pages but two icons, since the third page's index is outside the list. The loop below
    // relies on both entries.
    ASSERT_EQ(2u, drawn.size());
    for (int tab : {0, 1}) {
      TRect R = p.Pages->TabRect(tab);
      std::vector<int> want;
      const bool selected = tab == 1;
      switch (pos) {
        case TTabPosition::tpTop:
          R.Right += 2;
          // Centred over the height, and moved one pixel away from the page on the selected tab.
          // In a tab 45 high the icon starts (45 - 16) / 2 = 14 below the top, or 13 if selected;
          // on bottom tabs the shift goes down instead.
          want = {R.Left + 3, R.Top + (R.Height() - 16) / 2 - (selected ? 1 : 0)};
          break;
        case TTabPosition::tpBottom:
          R.Bottom += 3, R.Top += 1;
          want = {R.Left + 3, R.Top + (R.Height() - 16) / 2 + (selected ? 1 : 0)};
          break;
        case TTabPosition::tpLeft:
          // On left tabs the icon sits 3 pixels above the lower end, where the upward caption
          // begins. Right tabs have it 3 pixels below the upper end, so on both sides the icon
          // comes before the text.
          R.Left = std::max(0, R.Left - 2), R.Top += 2, R.Bottom += 2;
          want = {R.Left + (R.Width() - 16) / 2, R.Bottom - 3 - 16};
          break;
        case TTabPosition::tpRight:
          R.Right += 2, R.Left -= 2, R.Top += 2, R.Bottom += 2;
          want = {R.Left + (R.Width() - 16) / 2, R.Top + 3};
          break;
      }
      // Tabs are drawn in index order with the selected one last.
      EXPECT_EQ(want, drawn[static_cast<size_t>(tab)]) << "tab " << tab;
    }
    // Along a left strip the caption runs upward and ends above the icon; along a right
    // strip it starts below it.
    if (pos == TTabPosition::tpLeft) {
      EXPECT_LE(captionStart, drawn[0][1]);
    }
    if (pos == TTabPosition::tpRight) {
      EXPECT_GE(captionStart, drawn[0][1] + 16);
    }
  }
}

TEST_F(StyledPageControl, EraseBackgroundPaintsTheStyledBackgroundAndIsAlwaysAnswered) {
  {
    // Without a style the message is still answered with 1, but nothing is drawn. The inner block
    // ends this control before the style is switched on.
    TStyledPages p(TTabPosition::tpTop);
    nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
    // The canvas itself travels in wParam, so the fill is recorded instead of going to a window.
    EXPECT_EQ(1, p.Pages->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas)));
    EXPECT_TRUE(canvas.Calls().empty()) << canvas.Log();
  }
  TKitStyleScope style;
  TStyledPages p(TTabPosition::tpTop);
  nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
  EXPECT_EQ(1, p.Pages->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas)));
  // An ASSERT, because front() on an empty list is undefined.
  ASSERT_FALSE(canvas.Calls().empty());
  const auto& fill = canvas.Calls().front();
  EXPECT_EQ("FillRect", fill.Name);
  EXPECT_EQ((std::vector<int>{0, 0, p.Pages->Width(), p.Pages->Height()}), fill.Args);
  EXPECT_NE(std::string::npos, fill.State.find("brush=$F5F0EC")) << fill.State;
}

TEST_F(StyledPageControl, PageControlsAndSheetsTakeOverlapsOffTheirTabsAndPageArea) {
  TKitStyleScope style;
  // A blank colour of its own, so that the background checks at the end can tell it from the light
  // and the special colour.
  fManager->Colors[u"acl_BlankColor"] = RGB(250, 250, 250);
  TForm form(nullptr);
  form.SetBounds(0, 0, 440, 340);
  auto* outer = new TNxPageControl(&form);
  outer->SetParent(&form);
  outer->SetBounds(0, 0, 400, 300);
  auto* outerSheet = new TNxTabSheet(&form);
  outerSheet->SetPageControl(outer);
  auto* inner = new TNxPageControl(&form);
  inner->SetParent(outerSheet);
  inner->SetBounds(10, 10, 300, 200);
  auto* innerSheet = new TNxTabSheet(&form);
  innerSheet->SetPageControl(inner);
  form.ShowForm();
  auto outerInfo = SupportsObject<INCLOverlappedControlInfo>(outer);
  auto innerInfo = SupportsObject<INCLOverlappedControlInfo>(inner);
  auto sheetInfo = SupportsObject<INCLOverlappedControlInfo>(outerSheet);
  ASSERT_TRUE(outerInfo && innerInfo && sheetInfo);
  EXPECT_TRUE(SupportsObject<INCLOverlappedControl>(outer));
  EXPECT_TRUE(SupportsObject<INCLOverlappedControl>(outerSheet));

  // The strip beside a rectangle that crosses the tabs is kept off them.
  struct TCase {
    TTabPosition Position;
    TRect Rect;
    TNCLOverlappingDirection Direction;
  };
  // The strips are cut by the control's own TabHeight, while the page area further down uses the
  // scaled 45.
  const int tabs = outer->TabHeight();
  // Each rectangle reaches into the tab strip. For top tabs, the strip left of {50, 5, 80, 60}
  // would be {0, 5, 50, 60}; its top moves from 5 to the tab height, and the other three sides
  // stay.
  const TCase cases[] = {
      {TTabPosition::tpTop, TRect{50, 5, 80, 60}, odLeft},
      {TTabPosition::tpBottom, TRect{50, 240, 80, 295}, odRight},
      {TTabPosition::tpLeft, TRect{5, 50, 60, 80}, odTop},
      {TTabPosition::tpRight, TRect{340, 50, 395, 80}, odBottom},
  };
  const TRect wants[] = {TRect{0, tabs, 50, 60}, TRect{80, 240, 400, 300 - tabs}, TRect{tabs, 0, 60, 50},
                         TRect{340, 80, 400 - tabs, 300}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    outer->SetTabPosition(cases[i].Position);
    EXPECT_EQ(wants[i], outerInfo->GetSideRect(cases[i].Rect, cases[i].Direction)) << "case " << i;
    // A sheet is no tab strip: its strip runs to its edge.
    EXPECT_EQ(OverlapSideRect(cases[i].Rect, outerSheet->Width(), outerSheet->Height(), cases[i].Direction),
              sheetInfo->GetSideRect(cases[i].Rect, cases[i].Direction));
  }
  // The expected page areas below put the tab height at the top, and the loop has left the tabs on
  // the right.
  outer->SetTabPosition(TTabPosition::tpTop);

  // The page area: the own client area of the outermost control, the active page's of a
  // nested one; inset by 4 and on the tab side by the tab height.
  const int th = CFxDPIScaling::ScaleByFontHeight(45), side = CFxDPIScaling::ScaleByFontHeight(4);
  // Unscaled, this is {4, 45, 396, 296} for the control of 400 by 300.
  EXPECT_EQ((TRect{side, th, 400 - side, 300 - side}), outerInfo->GetClientRectInWindow());
  const TPoint page = ControlScreenOrigin(innerSheet), own = ControlScreenOrigin(inner);
  // The active page's rectangle in the nested control's own coordinates, obtained by subtracting
  // the two screen origins. A page at (25, 70) in a control at (20, 40) starts at (5, 30); with
  // the inset, the area then begins at (9, 75) unscaled.
  const TRect pageArea{page.X - own.X, page.Y - own.Y, page.X - own.X + innerSheet->Width(),
                       page.Y - own.Y + innerSheet->Height()};
  EXPECT_EQ((TRect{pageArea.Left + side, pageArea.Top + th, pageArea.Right - side, pageArea.Bottom - side}),
            innerInfo->GetClientRectInWindow());
  EXPECT_EQ(outerSheet->ClientRectInWindow(), sheetInfo->GetClientRectInWindow());

  // The colour a strip is restored in.
  EXPECT_EQ(RGB(236, 240, 245), outerInfo->GetBackgroundColor());
  EXPECT_EQ(RGB(250, 250, 250), innerInfo->GetBackgroundColor()) << "nested";
  EXPECT_EQ(RGB(250, 250, 250), sheetInfo->GetBackgroundColor());
  outer->SetTabSpecialColor(RGB(1, 2, 3));
  EXPECT_EQ(RGB(1, 2, 3), outerInfo->GetBackgroundColor());
  // The special colour is taken back first, so that it plays no part in the last expectation.
  outer->SetTabSpecialColor(0);
  outerSheet->SetTabVisible(false);
  outer->SetActivePage(outerSheet);
  EXPECT_EQ(RGB(250, 250, 250), outerInfo->GetBackgroundColor()) << "the active page hides its tab";
}

// The filled rectangles of a painting with their brush colours, in the order filled.
std::vector<std::pair<TRect, std::string>> StyledFills(const nx_graphics::TRecordingCanvas& ACanvas) {
  // The whole recorded state is kept beside each rectangle and later compared for equality, so for
  // a fill it has to consist of the brush alone.
  std::vector<std::pair<TRect, std::string>> fills;
  for (const auto& call : ACanvas.Calls())
    if (call.Name == "FillRect")
      fills.push_back({TRect{call.Args[0], call.Args[1], call.Args[2], call.Args[3]}, call.State});
  return fills;
}

std::string StyledBrush(nx_graphics::TColor AColor) {
  char text[16];
  // Gives the colour in the form the recording uses. RGB(1, 2, 3) is stored as $030201 and yields
  // "brush=$030201". The mask keeps six digits, so the text takes 13 characters and its end mark
  // and fits the buffer.
  std::snprintf(text, sizeof text, "brush=$%06X", static_cast<unsigned>(AColor) & 0xFFFFFFu);
  return text;
}

TEST_F(StyledPageControl, BackgroundStripBandAndForcedBordersInTheirColours) {
  TKitStyleScope style;
  const nx_graphics::TColor light = RGB(236, 240, 245), special = RGB(1, 2, 3);
  const int th = CFxDPIScaling::ScaleByFontHeight(45), band = CFxDPIScaling::ScaleByFontHeight(6);
  const int four = CFxDPIScaling::ScaleByFontHeight(4);
  // Six situations that decide the colours: plain, with a special colour, with the active page's
  // tab hidden, nested, with forced borders, and nested with a hidden tab.
  enum TKind { kPlain, kSpecial, kHiddenTab, kNested, kForced, kNestedHiddenTab };
  for (TKind kind : {kPlain, kSpecial, kHiddenTab, kNested, kForced, kNestedHiddenTab}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TStyledPages p(TTabPosition::tpTop);
    TNxPageControl* pages = p.Pages;
    if (kind == kSpecial) pages->SetTabSpecialColor(special);
    if (kind == kHiddenTab) {
      pages->GetPage(1)->SetTabVisible(false);
      pages->SetActivePage(pages->GetPage(1));
    }
    if (kind == kNested || kind == kNestedHiddenTab) {
      // From here on pages means the nested control; size, active page and painting are then taken
      // from it and not from the outer one.
      pages = new TNxPageControl(&p.Form);
      pages->SetParent(p.Pages->GetPage(0));
      pages->SetBounds(0, 0, 300, 160);
      auto* sheet = new TNxTabSheet(&p.Form);
      sheet->SetText(u"Vnorená");
      sheet->SetPageControl(pages);
      // A nested control whose active page hides its tab has the band, not the strip.
      if (kind == kNestedHiddenTab) sheet->SetTabVisible(false);
      pages->SetActivePage(sheet);
    }
    if (kind == kForced) {
      pages->SetForcedBorderLeft(true);
      pages->SetForcedBorderRight(true);
    }
    const int w = pages->Width(), h = pages->Height();
    TNxTabSheet* active = pages->ActivePage();
    ASSERT_NE(nullptr, active);
    // The band beside the strip is shortened by 4 and by the active page's margins.
    const TSpacing m = active->AlignWithMargins() ? active->Margins() : TSpacing{};
    const std::pair<TRect, std::string> bandFill{TRect{four + m.Left, th, w - four - m.Right, th + band},
                                                 StyledBrush(kBlank)};
    std::vector<std::pair<TRect, std::string>> want;
    switch (kind) {
      case kPlain: want = {{TRect{0, 0, w, h}, StyledBrush(light)}, bandFill}; break;
      case kSpecial: want = {{TRect{0, 0, w, h}, StyledBrush(special)}, bandFill}; break;
      case kHiddenTab:
      case kNestedHiddenTab: want = {{TRect{0, 0, w, h}, StyledBrush(kBlank)}, bandFill}; break;
      case kNested:
        // A nested control has a blank ground with the light colour only across its tab strip, and
        // no band.
        want = {{TRect{0, 0, w, h}, StyledBrush(kBlank)}, {TRect{0, 0, w, th}, StyledBrush(light)}};
        break;
      case kForced:
        // The forced borders come last, over the ground, and start at twice the tab height. For
        // 360 by 240, unscaled, they are {0, 90, 4, 240} and {356, 90, 360, 240}.
        want = {{TRect{0, 0, w, h}, StyledBrush(light)},
                bandFill,
                {TRect{0, 2 * th, four, h}, StyledBrush(light)},
                {TRect{w - four, 2 * th, w, h}, StyledBrush(light)}};
        break;
    }
    nx_graphics::TRecordingCanvas canvas(w, h);
    // Only the background is erased, not the whole control painted, so the fills of the tabs do
    // not get into the list.
    pages->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&canvas));
    // The full list is compared: an extra fill fails, and so does a changed order, which matters
    // because later fills cover earlier ones.
    EXPECT_EQ(want, StyledFills(canvas));
  }
}

TEST_F(StyledPageControl, TabsScrolledOutOfTheRowAreNotDrawn) {
  TKitStyleScope style;
  TStyledPages p(TTabPosition::tpTop);
  // Narrowed so that the three tabs no longer fit; only then does the wheel, turned over the
  // strip, move the row.
  p.Pages->SetWidth(200);
  TUserInput::MouseWheel(*p.Pages, 40, 10, -120);
  // The setup has worked if the first tab starts left of the control or has no rectangle at all;
  // either way its caption must be missing below.
  ASSERT_TRUE(p.Pages->TabRect(0).Left < 0 || p.Pages->TabRect(0).IsEmpty());
  nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
  p.Pages->Paint(canvas);
  const auto writes = StyledCaptionWrites(canvas);
  // Asked with count, since the map is const here and a caption that was not drawn has no entry.
  EXPECT_EQ(0u, writes.Count.count(u"Účty"));
  EXPECT_EQ(1u, writes.Count.count(u"Platobné príkazy"));
}

// This system wants no extra spacing after the tab captions under a style: a caption that
// carries it loses it when the pages change, and when a tab is hidden.
TEST_F(StyledPageControl, TabCaptionsFollowTheStyleAfterEveryChange) {
  TStyledPages p(TTabPosition::tpTop);
  // Two no-break spaces, put after the captions by hand as the extra spacing to be removed.
  const String spacing(2, u'\u00A0');
  p.Pages->GetPage(0)->SetText(u"Účty" + spacing);
  p.Pages->GetPage(2)->SetText(u"Výpisy" + spacing);
  const TRect second = p.Pages->TabRect(1);
  // A click on the second tab, so the captions are put right by the user's way of changing pages.
  TUserInput::Click(*p.Pages, (second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2);
  ASSERT_EQ(p.Pages->GetPage(1), p.Pages->ActivePage());
  EXPECT_EQ(u"Účty", p.Pages->GetPage(0)->Text());
  // The tab's string is checked beside the sheet's text, since the two are kept separately and
  // must agree.
  EXPECT_EQ(u"Účty", p.Pages->Tabs()[0]);
  EXPECT_EQ(u"Výpisy", p.Pages->GetPage(2)->Text());
  // The spacing is put back, so that hiding a tab has something to remove on its own account.
  p.Pages->GetPage(0)->SetText(u"Účty" + spacing);
  p.Pages->SetPageVisible(p.Pages->GetPage(2), false);
  EXPECT_EQ(u"Účty", p.Pages->GetPage(0)->Text());
}

TEST_F(StyledPageControl, GoldenStyledPageControlLeftTabsWithIcons) {
  TKitStyleScope style;
  nx_graphics::TImageList images(16, 16);
  images.Add(TSurface(16, 16, nx_graphics::ColorToPixel(RGB(200, 60, 40))));
  images.Add(TSurface(16, 16, nx_graphics::ColorToPixel(RGB(40, 120, 200))));
  TStyledPages p(TTabPosition::tpLeft);
  p.Pages->SetImages(&images);
  p.Pages->GetPage(0)->SetImageIndex(0);
  p.Pages->GetPage(1)->SetImageIndex(1);
  // An index of -1 gives this tab no icon, so the picture holds tabs with and without one.
  p.Pages->GetPage(2)->SetImageIndex(-1);
  p.Pages->SetActivePageIndex(1);
  // The third tab is made hot while the second is selected and focused, so one picture shows the
  // three looks: plain, selected and hot.
  const TRect hot = p.Pages->TabRect(2);
  TUserInput::MouseMove(*p.Pages, (hot.Left + hot.Right) / 2, (hot.Top + hot.Bottom) / 2);
  p.Pages->SetFocus();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*p.Pages), "nx_page_control_styled_left_icons"));
}

// The plain counterpart to the picture above: top tabs, no icons and no hot tab, with the middle
// tab selected and focused.
TEST_F(StyledPageControl, GoldenStyledPageControl) {
  TKitStyleScope style;
  TStyledPages p(TTabPosition::tpTop);
  p.Pages->SetActivePageIndex(1);
  p.Pages->SetFocus();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*p.Pages), "nx_page_control_styled"));
}

}  // namespace ncl_page_control_styled_test
