// The page control's flat tabs under a custom style, on the recording canvas: the marker's
// length and start, the focus mark's corners per tab position, the selected tab drawn
// last; and the golden picture of the styled control.
#include "nx/nvcl/iDPIScaling.h"
#include "nx/nvcl/uNCLPageControl.h"
#include "tests/nx/nvcl/PageControlTestSupport.h"
#include "nx/nvcl/uNxIntfControl.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <string>
#include <vector>

namespace ncl_page_control_styled_test {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_nvcl::TNxPageControl;
using nx_nvcl::TNxTabSheet;

constexpr nx_graphics::TColor kStyledMarker = RGB(0, 120, 215);
constexpr nx_graphics::TColor kStyledFocus = RGB(200, 220, 240);

// Adds the named colours of the tabs to the manager that the base fixture sets up, which is why
// its SetUp has to run first.
class StyledPageControl : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_PageControlMarker"] = kStyledMarker;
    fManager->Colors[u"acl_PageControlFocusDark"] = kStyledFocus;
    fManager->Colors[u"acl_UnfocusedControlHighlightLight"] = RGB(236, 240, 245);
    fManager->Colors[u"acl_TabControlFontColorNormal"] = RGB(90, 90, 90);
  }
};

// A shown form with three tabs. The middle one, index 1, is the one the tests select, so it has a
// neighbour on both sides. The form owns the page control and the sheets and frees them.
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
    for (const char16_t* caption : {u"Účty", u"Platobné príkazy", u"Výpisy"}) {
      auto* sheet = new TNxTabSheet(&Form);
      sheet->SetText(caption);
      // Sheets join in the order of the captions, which fixes the page indexes: 0, 1 and 2.
      sheet->SetPageControl(Pages);
    }
    // The form must be visible before a test calls SetFocus on one of its controls.
    Form.ShowForm();
  }
};

// The marker's lines (MoveTo followed by LineTo) in the order drawn.
std::vector<std::vector<int>> StyledMarkerLines(const nx_graphics::TRecordingCanvas& ACanvas) {
  // Each entry is x1, y1, x2, y2. Only a LineTo directly after a MoveTo counts, so of a longer
  // chain of lines just the first would be kept.
  std::vector<std::vector<int>> lines;
  const auto& calls = ACanvas.Calls();
  for (size_t i = 1; i < calls.size(); ++i)
    if (calls[i].Name == "LineTo" && calls[i - 1].Name == "MoveTo")
      lines.push_back({calls[i - 1].Args[0], calls[i - 1].Args[1], calls[i].Args[0], calls[i].Args[1]});
  return lines;
}

// Works out the geometry anew for each tab position and compares it with the recorded calls, so a
// change in the painting's distances has to be made here as well.
TEST_F(StyledPageControl, MarkerAndFocusMarkPerTabPosition) {
  TKitStyleScope style;
  const int C = CFxDPIScaling::ScaleByFontHeight(10), H = CFxDPIScaling::ScaleByFontHeight(5);
  const int TH = CFxDPIScaling::ScaleByFontHeight(45);
  for (TTabPosition pos : {TTabPosition::tpTop, TTabPosition::tpBottom, TTabPosition::tpLeft, TTabPosition::tpRight}) {
    SCOPED_TRACE(static_cast<int>(pos));
    TStyledPages p(pos);
    p.Pages->SetActivePageIndex(1);
    p.Pages->SetFocus();
    nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
    p.Pages->Paint(canvas);
    // The expected geometry from the tab rectangle and the caption's width.
    TRect R = p.Pages->TabRect(1);
    // The selected tab is drawn larger than its TabRect, and the marker is centred in the enlarged
    // one. At the top, 2 more pixels of width move the marker's start by 1. At the left, a tab
    // that begins at 0 stays there.
    switch (pos) {
      case TTabPosition::tpTop: R.Right += 2; break;
      case TTabPosition::tpBottom: R.Bottom += 3; R.Top += 1; break;
      case TTabPosition::tpLeft: R.Left = std::max(0, R.Left - 2); R.Top += 2; R.Bottom += 2; break;
      case TTabPosition::tpRight: R.Right += 2; R.Left -= 2; R.Top += 2; R.Bottom += 2; break;
    }
    nx_graphics::TRecordingCanvas measure;
    measure.Font = p.Pages->Font();
    measure.Font.Height = nx_graphics::FontHeightFromSize(10, 96);
    // On the left and right the marker runs along the tab's height instead of its width.
    const bool vertical = pos == TTabPosition::tpLeft || pos == TTabPosition::tpRight;
    const int span = vertical ? R.Height() : R.Width();
    // The marker is a fifth longer than the caption but no longer than the tab. A caption of 100
    // in a span of 150 gives L = 120 and a start 15 in; in a span of 110, L is 110 and the start
    // is the tab's edge.
    const int L = std::min(span, measure.TextWidth(u"Platobné príkazy") * 120 / 100);
    const int M = (span - L) / 2 + (vertical ? R.Top : R.Left);
    const auto lines = StyledMarkerLines(canvas);
    // Has to stop the test here, since the loop below indexes three lines.
    ASSERT_EQ(3u, lines.size());
    // The marker is three lines one pixel apart, checked in drawing order. With R.Bottom = 45 and
    // C = 10, the top position gives y = 35, 34 and 33; at the bottom they go downwards from R.Top
    // + C.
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
    // The focus mark has the marker's length and lies across the tab. With TH = 45, H = 5 and C =
    // 10 it starts 40 before the far edge and ends 10 before it for top and left, 5 before it for
    // bottom and right.
    TRect mark;
    switch (pos) {
      case TTabPosition::tpTop: mark = TRect{M, R.Bottom - (TH - H), M + L, R.Bottom - C}; break;
      case TTabPosition::tpBottom: mark = TRect{M, R.Bottom - (TH - H), M + L, R.Bottom - H}; break;
      case TTabPosition::tpLeft: mark = TRect{R.Right - (TH - H), M, R.Right - C, M + L}; break;
      case TTabPosition::tpRight: mark = TRect{R.Right - (TH - H), M, R.Right - H, M + L}; break;
    }
    // Without this flag the loop would pass when no focus mark was drawn at all.
    bool found = false;
    for (const auto& call : canvas.Calls())
      if (call.Name == "RoundRect") {
        found = true;
        EXPECT_EQ((std::vector<int>{mark.Left, mark.Top, mark.Right, mark.Bottom, 2, 2}), call.Args);
      }
    EXPECT_TRUE(found);
  }
}

// The texts are recorded in drawing order, so the captions show which tab is painted last.
TEST_F(StyledPageControl, SelectedTabLastAndNoFocusMarkWithoutFocus) {
  TKitStyleScope style;
  TStyledPages p(TTabPosition::tpTop);
  p.Pages->SetActivePageIndex(1);
  auto* outside = new TWinControl(&p.Form);
  outside->SetParent(&p.Form);
  outside->SetBounds(10, 260, 60, 20);
  outside->SetTabStop(true);
  // Another control has to take the focus, as the form could otherwise give it to the page
  // control.
  outside->SetFocus();
  ASSERT_FALSE(p.Pages->Focused());
  nx_graphics::TRecordingCanvas canvas(p.Pages->Width(), p.Pages->Height());
  p.Pages->Paint(canvas);
  std::vector<String> captions;
  bool roundRect = false;
  for (const auto& call : canvas.Calls()) {
    if (call.Name == "DrawText") captions.push_back(call.Text);
    roundRect = roundRect || call.Name == "RoundRect";
  }
  EXPECT_EQ((std::vector<String>{u"Účty", u"Výpisy", u"Platobné príkazy"}), captions);
  EXPECT_FALSE(roundRect);
  // A very long caption: the marker keeps within the tab.
  p.Pages->GetPage(1)->SetText(u"Platobné príkazy a všetky ich prílohy spolu");
  // Drops the first painting's calls; its marker lines would be measured again otherwise.
  canvas.Clear();
  p.Pages->Paint(canvas);
  const TRect R = p.Pages->TabRect(1);
  // The 2 is the extra width of the selected tab at the top position.
  for (const auto& line : StyledMarkerLines(canvas)) EXPECT_LE(line[2] - line[0], R.Width() + 2);
}

// A container that logs the strips asked of it and paints none.
class TStyledOverlapLog : public TNxIntfControl<TWinControl, INCLOverlappedControl> {
 public:
  TStyledOverlapLog(TComponent* AOwner, std::vector<int>& ALog) : TNxIntfControl(AOwner), fLog(ALog) {}
  // Only the direction is noted. False tells the caller that nothing was painted.
  bool PaintOverlap(HWND, TRect&, TNCLOverlappingDirection ADirection, nx_graphics::TColor) override {
    fLog.push_back(ADirection);
    return false;
  }
  void RemoveOverlap(HWND, TNCLOverlappingDirection) override {}
  void ResetOverlaps() override {}

 private:
  std::vector<int>& fLog;
};

// Painting asks for the strips at the two ends of the tab row: left and right for tabs at the top,
// top and bottom for tabs at the left. A modal look or a hidden tab asks for none.
TEST_F(StyledPageControl, OverlapRequestsExceptOnModalDialogs) {
  TKitStyleScope style;
  auto run = [](TForm& AForm, TTabPosition APosition, bool AHideTab) {
    std::vector<int> log;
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
    sheet->SetTabVisible(!AHideTab);
    pages->SetActivePage(sheet);
    AForm.ShowForm();
    // Showing the form may already have asked for strips; only the explicit calls below are to be
    // counted.
    log.clear();
    nx_graphics::TRecordingCanvas canvas(300, 200);
    pages->Paint(canvas);
    // Adds the final odBottom to every expected list, so the message is answered even where
    // painting asks for nothing.
    pages->Perform(NXM_OVERLAPREPAINT, 0, odBottom);  // a container forgot the strip
    return log;
  };
  TForm plain(nullptr), left(nullptr), hidden(nullptr);
  TModalLookForm modal(nullptr);
  EXPECT_EQ((std::vector<int>{odLeft, odRight, odBottom}), run(plain, TTabPosition::tpTop, false));
  EXPECT_EQ((std::vector<int>{odTop, odBottom, odBottom}), run(left, TTabPosition::tpLeft, false));
  EXPECT_EQ((std::vector<int>{odBottom}), run(modal, TTabPosition::tpTop, false));
  EXPECT_EQ((std::vector<int>{odBottom}), run(hidden, TTabPosition::tpTop, true));
}

// The selected tab also has the focus, so the picture contains the marker and the focus mark
// together.
TEST_F(StyledPageControl, GoldenStyledPageControl) {
  TKitStyleScope style;
  TStyledPages p(TTabPosition::tpTop);
  p.Pages->SetActivePageIndex(1);
  p.Pages->SetFocus();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*p.Pages), "nx_page_control_styled"));
}

}  // namespace ncl_page_control_styled_test
