// The framework's scrolling hook under a user's mouse, on a string grid and on the script
// editor at 96 and 144 dpi: a dragged thumb leaves the control where it was until the
// release and then lands on the position the thumb's place stands for; an arrow and the
// track scroll at the press; the thumb and the arrows show their hot and pressed pictures
// under the mouse and their normal ones after it leaves; the square between the bars takes
// the named colour of the style manager, or the button face without one.
#include "nx/nvcl/editor/uNALSynEdit.h"
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"

#include <cmath>
#include <vector>

namespace nvcl_test {
namespace scrolling_hook_user_test {

using nx_nvcl::TNCLScrollingStyleHook;
using nx_widgets::SB_HORZ;
using nx_widgets::SB_VERT;
using nx_widgets::TScrollBarParts;
using nx_widgets::TScrollingWinControl;

TNCLScrollingStyleHook* HookOf(TWinControl& AControl) {
  return dynamic_cast<TNCLScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(&AControl));
}

TPoint Centre(const TRect& AR) { return TPoint{(AR.Left + AR.Right) / 2, (AR.Top + AR.Bottom) / 2}; }

// The pixels of a rectangle of a picture, row by row.
std::vector<uint32_t> Pixels(const nx_graphics::TSurface& APicture, const TRect& AR) {
  std::vector<uint32_t> out;
  for (int y = AR.Top; y < AR.Bottom; ++y)
    for (int x = AR.Left; x < AR.Right; ++x) out.push_back(APicture.Pixel(x, y));
  return out;
}

// The position a thumb dragged by ABy pixels along its bar stands for: its offset in the
// track over the track's free length, spread over the range from Min to the highest
// position, to the nearest whole position.
int PositionForDrag(TScrollingWinControl& AControl, int ABar, int ABy) {
  const TScrollBarParts parts = AControl.ScrollBarParts(ABar);
  const bool vert = ABar == SB_VERT;
  const int free = vert ? parts.Track.Height() - parts.Thumb.Height() : parts.Track.Width() - parts.Thumb.Width();
  const int offset = std::clamp((vert ? parts.Thumb.Top - parts.Track.Top : parts.Thumb.Left - parts.Track.Left) + ABy, 0, free);
  const int min = AControl.ScrollInfo(ABar).Min;
  return min + static_cast<int>(std::lround(static_cast<double>(offset) * (AControl.MaxScrollPos(ABar) - min) / free));
}

class ScrollingHookUserTest : public NvclTest {
 protected:
  // The control on a shown form in the program's own look; its window coordinates are the
  // form's client coordinates (it sits at 0, 0 of the form).
  void Place(TWinControl& AControl) {
    fForm.SetBounds(0, 0, 460, 340);
    AControl.SetParent(&fForm);
    AControl.SetBounds(0, 0, 400, 280);
    fForm.Show();
    fApp.ProcessMessages();
    RenderToSurface(fForm);
  }
  // The script editor on the form holding ALines lines of AText.
  nx_nvcl::TNALSynEdit* PlacedEditor(const String& AText, int ALines) {
    auto* edit = new nx_nvcl::TNALSynEdit(&fForm);
    String text;
    for (int i = 0; i < ALines; ++i) text += AText + u"\r\n";
    edit->SetLinesText(text);
    Place(*edit);
    return edit;
  }
  // A drag of the thumb of ABar by ABy pixels in steps, the position watched at every step;
  // answers the position after the release.
  int DragThumb(TScrollingWinControl& AControl, int ABar, int ABy, const std::function<int()>& AShown) {
    const TScrollBarParts parts = AControl.ScrollBarParts(ABar);
    const TPoint from = Centre(parts.Thumb);
    const int before = AShown();
    const int stored = AControl.ScrollPos(ABar);
    TNCLScrollingStyleHook* hook = HookOf(AControl);
    TUserInput::MouseDown(fForm, from.X, from.Y);
    EXPECT_EQ(ABar == SB_VERT ? hook->VertSliderState() : hook->HorzSliderState(),
              ABar == SB_VERT ? nx_widgets::tsThumbBtnVertPressed : nx_widgets::tsThumbBtnHorzPressed);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
      const int by = ABy * i / steps;
      TUserInput::MouseMove(fForm, ABar == SB_VERT ? from.X : from.X + by, ABar == SB_VERT ? from.Y + by : from.Y);
      fApp.ProcessMessages();
      EXPECT_EQ(AShown(), before) << "scrolled while dragging, step " << i;
      EXPECT_EQ(AControl.ScrollPos(ABar), stored) << "step " << i;
    }
    const int to = ABy;
    fTracked = static_cast<int>(std::lround(hook->ScrollPos()));
    TUserInput::MouseUp(fForm, ABar == SB_VERT ? from.X : from.X + to, ABar == SB_VERT ? from.Y + to : from.Y);
    fApp.ProcessMessages();
    return AControl.ScrollPos(ABar);
  }
  TForm fForm{nullptr};
  // The thumb's place as the hook tracked it, to the nearest position, at the release.
  int fTracked = 0;
};

TEST_F(ScrollingHookUserTest, TheEditorsThumbLandsOnTheDraggedPlaceOnlyOnTheRelease) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    TDpiGuard scale(dpi);
    TModuleOwnLook look;
    nx_nvcl::TNALSynEdit* edit = PlacedEditor(u"riadok " + String(200, u'x'), 500);
    ASSERT_NE(HookOf(*edit), nullptr);
    for (int bar : {SB_VERT, SB_HORZ}) {
      SCOPED_TRACE(bar == SB_VERT ? "vertical" : "horizontal");
      ASSERT_FALSE(edit->ScrollBarParts(bar).Thumb.IsEmpty());
      for (int by : {37, 90, -40, 5000}) {
        SCOPED_TRACE(by);
        const int expected = PositionForDrag(*edit, bar, by);
        const int landed = DragThumb(*edit, bar, by, [&] { return edit->ScrollPos(bar); });
        EXPECT_EQ(fTracked, expected);
        EXPECT_EQ(landed, expected);
        if (bar == SB_VERT) EXPECT_EQ(edit->TopLine(), expected);
      }
      const int last = edit->MaxScrollPos(bar);
      EXPECT_EQ(edit->ScrollPos(bar), last) << "dragged past the end: the last position";
    }
    delete edit;
  }
}

TEST_F(ScrollingHookUserTest, TheGridScrollsOnceOnTheReleaseToTheDraggedPlace) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    TDpiGuard scale(dpi);
    TModuleOwnLook look;
    auto* grid = new nx_nvcl::TNCLStringGrid(&fForm);
    grid->SetColCount(40);
    grid->SetRowCount(300);
    Place(*grid);
    ASSERT_NE(HookOf(*grid), nullptr);
    int topLeftChanges = 0;
    grid->OnTopLeftChanged = [&](TObject*) { ++topLeftChanges; };
    for (int bar : {SB_VERT, SB_HORZ}) {
      SCOPED_TRACE(bar == SB_VERT ? "vertical" : "horizontal");
      topLeftChanges = 0;
      const int expected = PositionForDrag(*grid, bar, 60);
      const int landed = DragThumb(*grid, bar, 60, [&] { return bar == SB_VERT ? grid->TopRow() : grid->LeftCol(); });
      EXPECT_EQ(fTracked, expected);
      // The grid then sets its bar for the row or column it shows (its bar counts 0 ... 127).
      EXPECT_NEAR(landed, expected, 1);
      EXPECT_EQ(topLeftChanges, 1) << "one jump";
    }
    delete grid;
  }
}

// The arrows and the track act at the press; the arrow and the thumb show hot under the
// mouse, pressed while the button is held, and normal again once the mouse has left (the own
// style draws a pressed arrow with its hot picture).
TEST_F(ScrollingHookUserTest, ArrowsAndTrackActAtThePressAndShowTheirStates) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    TDpiGuard scale(dpi);
    TModuleOwnLook look;
    nx_nvcl::TNALSynEdit* edit = PlacedEditor(u"riadok", 500);
    TNCLScrollingStyleHook* hook = HookOf(*edit);
    ASSERT_NE(hook, nullptr);
    const TScrollBarParts parts = edit->ScrollBarParts(SB_VERT);
    const TRect down = parts.SecondArrow;
    const TPoint away{fForm.ClientWidth() - 5, fForm.ClientHeight() - 5};
    TUserInput::MouseMove(fForm, away.X, away.Y);
    const std::vector<uint32_t> normal = Pixels(RenderToSurface(*edit), down);

    const TPoint arrow = Centre(down);
    TUserInput::MouseMove(fForm, arrow.X, arrow.Y);
    const std::vector<uint32_t> hot = Pixels(RenderToSurface(*edit), down);
    EXPECT_NE(hot, normal) << "the arrow under the mouse is drawn hot";

    const int before = edit->ScrollPos(SB_VERT);
    TUserInput::MouseDown(fForm, arrow.X, arrow.Y);
    fApp.ProcessMessages();
    EXPECT_EQ(edit->ScrollPos(SB_VERT), before + 1) << "at the press";
    const std::vector<uint32_t> pressed = Pixels(RenderToSurface(*edit), down);
    // Held down the arrow is drawn pressed: the own style's pressed arrow is its hot picture.
    EXPECT_EQ(pressed, hot);
    TUserInput::MouseUp(fForm, arrow.X, arrow.Y);
    fApp.ProcessMessages();
    EXPECT_EQ(edit->ScrollPos(SB_VERT), before + 1) << "the release scrolls no more";
    TUserInput::MouseMove(fForm, away.X, away.Y);
    EXPECT_EQ(Pixels(RenderToSurface(*edit), down), normal) << "left: normal again";

    // The thumb: hot under the mouse, normal after.
    const TPoint thumb = Centre(edit->ScrollBarParts(SB_VERT).Thumb);
    TUserInput::MouseMove(fForm, thumb.X, thumb.Y);
    EXPECT_EQ(hook->VertSliderState(), nx_widgets::tsThumbBtnVertHot);
    TUserInput::MouseMove(fForm, away.X, away.Y);
    EXPECT_EQ(hook->VertSliderState(), nx_widgets::tsThumbBtnVertNormal);

    // The track below the thumb pages at the press.
    const TRect t = edit->ScrollBarParts(SB_VERT).Thumb;
    const int pageFrom = edit->ScrollPos(SB_VERT);
    TUserInput::MouseDown(fForm, Centre(t).X, t.Bottom + 4);
    fApp.ProcessMessages();
    const int paged = edit->ScrollPos(SB_VERT);
    EXPECT_GT(paged, pageFrom + 1) << "a page at the press";
    TUserInput::MouseUp(fForm, Centre(t).X, t.Bottom + 4);
    fApp.ProcessMessages();
    EXPECT_EQ(edit->ScrollPos(SB_VERT), paged) << "the release pages no more";
    delete edit;
  }
}

// With the log "GridPaintMsg" on, a user's click on a grid's arrow is traced message by
// message under the grid's name and the message's number, the frame's painting with it;
// switched off, nothing more is written or counted.
TEST_F(ScrollingHookUserTest, AUsersClickIsTracedWhileTheLogIsOn) {
  TModuleOwnLook look;
  auto* grid = new nx_nvcl::TNCLStringGrid(&fForm);
  grid->SetName(u"Zoznam");
  grid->SetRowCount(300);
  Place(*grid);
  TNCLScrollingStyleHook* hook = HookOf(*grid);
  ASSERT_NE(hook, nullptr);
  const TPoint arrow = Centre(grid->ScrollBarParts(SB_VERT).SecondArrow);
  TUserInput::Click(fForm, arrow.X, arrow.Y);
  fApp.ProcessMessages();
  EXPECT_EQ(hook->NumberMessage(), 0);
  int counted = 0;
  {
    TModuleLogInMemory log(u"GridPaintMsg");
    ASSERT_TRUE(log.Exists());
    TUserInput::Click(fForm, arrow.X, arrow.Y);
    fApp.ProcessMessages();
    RenderToSurface(fForm);
    counted = hook->NumberMessage();
    EXPECT_GT(counted, 1);
    const std::string text = Narrow(log.Text());
    for (const char* line : {"TNCLScrollingStyleHook.WndProc_Before:Zoznam_0", "TNCLScrollingStyleHook.WndProc_After :Zoznam_0",
                             "TNCLScrollingStyleHook.PaintNC       _Before:Zoznam_",
                             "TNCLScrollingStyleHook.DrawVertScroll_After :Zoznam_"})
      EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text.substr(0, 2000);
  }
  TUserInput::Click(fForm, arrow.X, arrow.Y);
  fApp.ProcessMessages();
  RenderToSurface(fForm);
  EXPECT_EQ(hook->NumberMessage(), counted);
}

class ScrollingHookCornerTest : public NCLControlsTest {};

// The square between the bars: the manager's "acl_ScrollBarBetweenColor", the button face
// when no style manager is reachable; a control with one bar has no square to fill.
TEST_F(ScrollingHookCornerTest, TheSquareBetweenTheBarsTakesTheNamedColour) {
  const nx_graphics::TColor between = RGB(200, 30, 160);
  fManager->Colors[u"acl_ScrollBarBetweenColor"] = between;
  TKitStyleScope kit;
  for (int dpi : {96, 144}) {
    for (bool manager : {true, false}) {
      SCOPED_TRACE(std::to_string(dpi) + (manager ? " with the manager" : " without"));
      TDpiGuard scale(dpi);
      if (!manager) SetNxStyleReference(nullptr);
      TForm form(nullptr);
      form.SetBounds(0, 0, 400, 300);
      auto* grid = new nx_nvcl::TNCLStringGrid(&form);
      grid->SetParent(&form);
      grid->SetBounds(0, 0, 300, 220);
      grid->SetColCount(40);
      grid->SetRowCount(200);
      form.Show();
      fApp.ProcessMessages();
      ASSERT_NE(HookOf(*grid), nullptr);
      const TRect corner = grid->ScrollCornerRect();
      ASSERT_FALSE(corner.IsEmpty());
      const nx_graphics::TSurface shown = RenderToSurface(*grid);
      const uint32_t want = nx_graphics::ColorToPixel(manager ? between : nx_graphics::ColorToRGB(nx_graphics::clBtnFace));
      for (TPoint p : {TPoint{corner.Left, corner.Top}, Centre(corner), TPoint{corner.Right - 1, corner.Bottom - 1}})
        EXPECT_EQ(shown.Pixel(p.X, p.Y), want) << p.X << "," << p.Y;
      if (!manager) SetNxStyleReference(IntfCast<INxStyle>(RootAppContext()));
    }
  }
}

}  // namespace scrolling_hook_user_test
}  // namespace nvcl_test
