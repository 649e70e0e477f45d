// The framework group box, splitter, bevel and progress bar: the group box's caption and
// box rectangles and its streamed caption; the splitter's line (1 pixel at x = 2 of a
// 5-pixel splitter, 3 pixels while hovered) in the colour table and its stored size; the
// bevel's lines per shape and its colour table; the progress bar's height; the golden
// pictures in the plain system style and the kit style.
#include "nx/nvcl/controls/uNCLBevel.h"
#include "nx/nvcl/buttons/uNCLGroupBox.h"
#include "nx/nvcl/controls/uNCLProgressBar.h"
#include "nx/nvcl/controls/uNCLSplitter.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "platform/widgets/kernel/ActnList.h"
#include "tests/nx/nvcl/CheckControlsTestSupport.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace nvcl_test {
namespace {

using nx_graphics::ColorToPixel;

constexpr nx_graphics::TColor kPaperBack = RGB(250, 250, 245);
constexpr nx_graphics::TColor kPaperLine = RGB(200, 200, 190);
constexpr nx_graphics::TColor kPaperLineOver = RGB(30, 120, 200);
constexpr nx_graphics::TColor kDividerBack = RGB(60, 60, 70);
constexpr nx_graphics::TColor kDividerLine = RGB(90, 90, 100);
constexpr nx_graphics::TColor kDividerLineOver = RGB(240, 160, 20);
constexpr nx_graphics::TColor kBevelRaised = RGB(120, 30, 30);
constexpr nx_graphics::TColor kBevelLowered = RGB(30, 120, 30);

// A control 100 pixels wide (or high) aligned left (or top) on the form, and a splitter
// right of (or under) it.
struct TLeftSplit {
  TWinControl Left;
  TNCLSplitter Splitter;
  explicit TLeftSplit(TForm& AForm, TAlign AAlign = TAlign::alLeft) : Left(&AForm), Splitter(&AForm) {
    const bool rows = AAlign == TAlign::alTop;
    Left.SetParent(&AForm);
    if (rows)
      Left.SetHeight(100);
    else
      Left.SetWidth(100);
    Left.SetAlign(AAlign);
    Splitter.SetParent(&AForm);
    if (rows)
      Splitter.SetTop(100);
    else
      Splitter.SetLeft(100);
    Splitter.SetSplitterAlign(AAlign);
  }
};

// The same with a client-aligned control taking the rest of the form.
struct TLeftClientSplit : TLeftSplit {
  TWinControl Rest;
  explicit TLeftClientSplit(TForm& AForm, TAlign AAlign = TAlign::alLeft) : TLeftSplit(AForm, AAlign), Rest(&AForm) {
    Rest.SetParent(&AForm);
    Rest.SetAlign(TAlign::alClient);
  }
};

class ExtControlsTest : public CheckControlsTest {
 protected:
  void SetUp() override {
    CheckControlsTest::SetUp();
    fManager->Colors[u"acl_SplitterPaperBackColor"] = kPaperBack;
    fManager->Colors[u"acl_SplitterPaperLineColor"] = kPaperLine;
    fManager->Colors[u"acl_SplitterPaperLineColorOver"] = kPaperLineOver;
    fManager->Colors[u"acl_SplitterBackColor"] = kDividerBack;
    fManager->Colors[u"acl_SplitterLineColor"] = kDividerLine;
    fManager->Colors[u"acl_SplitterLineColorOver"] = kDividerLineOver;
    fManager->Colors[u"acl_BevelPosColorRaised"] = kBevelRaised;
    fManager->Colors[u"acl_BevelPosColorLowered"] = kBevelLowered;
  }
};

TEST_F(ExtControlsTest, TheGroupBoxLaysOutItsCaptionAndBox) {
  TNCLGroupBox box(&fForm);
  box.SetParent(&fForm);
  box.SetBounds(10, 10, 200, 100);
  box.SetName(u"grpExport");
  box.SetCaption(u"Export");
  EXPECT_TRUE(box.CaptionStored());
  box.SetCaption(u"GRPEXPORT");
  EXPECT_FALSE(box.CaptionStored());
  box.SetCaption(String());
  EXPECT_FALSE(box.CaptionStored());

  TNCLGroupBoxStyleHook hook(&box);
  nx_graphics::TRecordingCanvas canvas(200, 100);
  canvas.Font = box.Font();
  const int wy = canvas.TextHeight(u"Wy");
  // Empty caption: no width, the height of "Wy"; the frame without a gap.
  EXPECT_EQ(hook.GetCaptionRect(canvas), (TRect{10, 0, 10, wy}));
  box.SetCaption(u"Export");
  const int w = canvas.TextWidth(u"Export"), h = canvas.TextHeight(u"Export");
  EXPECT_EQ(hook.GetCaptionRect(canvas), (TRect{10, 0, 10 + w, h}));
  EXPECT_EQ(hook.GetBoxRect(canvas), (TRect{0, h / 2 + 1, 200, 100}));
  box.SetBiDiMode(nx_widgets::TBiDiMode::bdRightToLeft);
  EXPECT_EQ(hook.GetCaptionRect(canvas), (TRect{190 - w, 0, 190, h}));

  // Painted in the kit: the caption in the named colour, disabled in "acl_GlyphFaceEnabled".
  TCheckKitScope kit;
  hook.Paint(canvas);
  EXPECT_TRUE(fManager->WasAsked(u"acl_StyleFontColor"));
  box.SetEnabled(false);
  hook.Paint(canvas);
  EXPECT_TRUE(fManager->WasAsked(u"acl_GlyphFaceEnabled"));
}

TEST_F(ExtControlsTest, TheSplitterLineFollowsTheMouseAndTheColourTable) {
  TLeftSplit split(fForm);
  TWinControl& left = split.Left;
  TNCLSplitter& splitter = split.Splitter;
  EXPECT_EQ(splitter.Width(), 5);
  const TNCLSplitter made(nullptr);
  EXPECT_FALSE(made.WidthStored());
  EXPECT_FALSE(made.HeightStored());
  EXPECT_TRUE(splitter.HeightStored()) << "aligned to the parent's height";
  EXPECT_FALSE(splitter.AutoSnap());
  EXPECT_EQ(splitter.MinSize(), 30);
  EXPECT_EQ(splitter.SplitterColor(), TNCLSplitterColor::scPaper);

  auto rowOf = [&](int AY) {
    const nx_graphics::TSurface s = RenderToSurface(fForm);
    std::vector<uint32_t> row;
    for (int x = 100; x < 105; ++x) row.push_back(s.Pixel(x, AY));
    return row;
  };
  const uint32_t back = ColorToPixel(kPaperBack), over = ColorToPixel(kPaperLineOver);
  EXPECT_EQ(rowOf(50), (std::vector<uint32_t>{back, back, over, back, back}));
  TUserInput::MouseMove(splitter, 2, 50);
  EXPECT_TRUE(splitter.MouseOn());
  EXPECT_EQ(rowOf(50), (std::vector<uint32_t>{back, over, over, over, back}));
  // rsNone keeps the line thin while hovered.
  splitter.SetResizeStyle(TResizeStyle::rsNone);
  EXPECT_EQ(splitter.LineRect(), (TRect{2, 0, 3, splitter.Height()}));
  splitter.SetResizeStyle(TResizeStyle::rsPattern);
  TUserInput::MouseMove(left, 50, 50);
  EXPECT_FALSE(splitter.MouseOn());

  struct TCase {
    TNCLSplitterColor Kind;
    nx_graphics::TColor Back, Line, Over;
  };
  const nx_graphics::TColor own = RGB(10, 20, 30);
  splitter.SetColor(own);
  for (const TCase& c : {TCase{TNCLSplitterColor::scDivider, kDividerBack, kDividerLine, kDividerLineOver},
                         TCase{TNCLSplitterColor::scPaper, kPaperBack, kPaperLineOver, kPaperLineOver},
                         TCase{TNCLSplitterColor::scColor, own, own, own},
                         TCase{TNCLSplitterColor::scInvisible, kPaperBack, kPaperLine, kPaperLineOver}}) {
    splitter.SetSplitterColor(c.Kind);
    EXPECT_EQ(splitter.GetBackColor(), c.Back);
    EXPECT_EQ(splitter.GetLineColor(), c.Line);
    EXPECT_EQ(splitter.GetLineColorOver(), c.Over);
  }
  // Without a style manager everything is Color.
  SetNxStyleReference(nullptr);
  splitter.SetSplitterColor(TNCLSplitterColor::scDivider);
  EXPECT_EQ(splitter.GetBackColor(), own);
  EXPECT_EQ(splitter.GetLineColorOver(), own);
  // A horizontal splitter runs its line along the middle row.
  TNCLSplitter top(&fForm);
  top.SetParent(&fForm);
  top.SetSplitterAlign(TAlign::alTop);
  top.SetHeight(5);
  EXPECT_EQ(top.LineRect(), (TRect{0, 2, top.Width(), 3}));
  top.SetHeight(7);
  EXPECT_TRUE(top.HeightStored());
}

// The line of splitters of other widths, at rest and hovered: its left edge is
// (width - thickness) div 2, the division cutting towards zero.
TEST_F(ExtControlsTest, TheSplitterLineOfOtherWidths) {
  struct TCase {
    int Width;
    bool Hovered;
    int From, To;  // the line's columns, the last one excluded
  } cases[] = {
      {1, false, 0, 1}, {1, true, 0, 1}, {2, false, 0, 1}, {2, true, 0, 2},
      {4, false, 1, 2}, {4, true, 0, 3}, {6, false, 2, 3}, {6, true, 1, 4},
  };
  const uint32_t back = ColorToPixel(kPaperBack), over = ColorToPixel(kPaperLineOver);
  for (const TCase& c : cases) {
    TNCLSplitter splitter(&fForm);
    splitter.SetParent(&fForm);
    splitter.SetAlign(TAlign::alNone);
    splitter.SetBounds(200, 100, c.Width, 30);
    if (c.Hovered) TUserInput::MouseMove(splitter, 0, 10);
    ASSERT_EQ(splitter.MouseOn(), c.Hovered) << c.Width;
    const nx_graphics::TSurface s = RenderToSurface(fForm);
    for (int x = 0; x < c.Width; ++x)
      EXPECT_EQ(s.Pixel(200 + x, 110), x >= c.From && x < c.To ? over : back)
          << c.Width << (c.Hovered ? " hovered" : "") << " at " << x;
    TUserInput::MouseMove(fForm, 5, 5);
  }
}

// What the user sees of a 5-pixel splitter in each look as the mouse comes and goes: the
// line's colour and columns at rest, hovered and after the mouse has left.
TEST_F(ExtControlsTest, TheSplitterLineAsTheMouseComesAndGoes) {
  TLeftSplit split(fForm);
  TNCLSplitter& splitter = split.Splitter;
  const uint32_t back = ColorToPixel(kPaperBack), line = ColorToPixel(kPaperLine),
                 over = ColorToPixel(kPaperLineOver), dBack = ColorToPixel(kDividerBack),
                 dLine = ColorToPixel(kDividerLine), dOver = ColorToPixel(kDividerLineOver);
  using TRow = std::vector<uint32_t>;
  struct TCase {
    TNCLSplitterColor Kind;
    TResizeStyle Style;
    TRow Rest, Hovered;
  } cases[] = {
      {TNCLSplitterColor::scInvisible, TResizeStyle::rsPattern, {back, back, line, back, back}, {back, over, over, over, back}},
      {TNCLSplitterColor::scInvisible, TResizeStyle::rsNone, {back, back, line, back, back}, {back, back, over, back, back}},
      {TNCLSplitterColor::scDivider, TResizeStyle::rsUpdate, {dBack, dBack, dLine, dBack, dBack}, {dBack, dOver, dOver, dOver, dBack}},
  };
  auto row = [&] {
    const nx_graphics::TSurface s = RenderToSurface(fForm);
    TRow r;
    for (int x = 100; x < 105; ++x) r.push_back(s.Pixel(x, 50));
    return r;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind) * 10 + static_cast<int>(c.Style));
    splitter.SetSplitterColor(c.Kind);  // stored without a repaint: the program asks for one
    splitter.SetResizeStyle(c.Style);
    splitter.Invalidate();
    EXPECT_EQ(row(), c.Rest);
    TUserInput::MouseMove(splitter, 2, 50);
    EXPECT_EQ(row(), c.Hovered);
    TUserInput::MouseMove(split.Left, 50, 50);
    EXPECT_EQ(row(), c.Rest);
  }
}

// Dragged by the mouse the splitter resizes its neighbour when the button is let go, never
// below MinSize (30) and never so far that the client control keeps less than MinSize; with
// AutoSnap off it does not snap shut.
// After the line, OnPaint runs once per painting; while designed, a dotted frame in XOR
// with $FFD8CE runs round the splitter, the line itself untouched in the middle.
TEST_F(ExtControlsTest, TheSplitterTellsItsPaintingAndIsFramedWhileDesigned) {
  TLeftSplit split(fForm);
  TNCLSplitter& splitter = split.Splitter;
  int paints = 0;
  splitter.OnPaint = [&](TObject* ASender) {
    EXPECT_EQ(ASender, &splitter);
    ++paints;
  };
  RenderToSurface(fForm);
  EXPECT_EQ(paints, 1);
  const uint32_t back = ColorToPixel(kPaperBack), over = ColorToPixel(kPaperLineOver);
  const uint32_t framed = ColorToPixel(kPaperBack ^ 0xFFD8CE);
  TComponentHelper::SetDesigning(&splitter, true, false);
  splitter.Invalidate();
  const nx_graphics::TSurface s = RenderToSurface(fForm);
  EXPECT_EQ(paints, 2);
  int framedPixels = 0;
  for (int y = 0; y < 10; ++y) {
    const uint32_t left = s.Pixel(100, y), right = s.Pixel(104, y);
    EXPECT_TRUE(left == back || left == framed) << y;
    EXPECT_TRUE(right == back || right == framed) << y;
    framedPixels += (left == framed) + (right == framed);
    EXPECT_EQ(s.Pixel(102, 5 + y), over) << y;
  }
  EXPECT_GE(framedPixels, 8) << "a dotted frame on both sides";
  TComponentHelper::SetDesigning(&splitter, false, false);
}

TEST_F(ExtControlsTest, DraggingTheSplitterToAndPastItsLimits) {
  TLeftClientSplit split(fForm);
  TWinControl& left = split.Left;
  TNCLSplitter& splitter = split.Splitter;
  TWinControl& rest = split.Rest;
  const TNCLCustSplitter bare(nullptr);
  EXPECT_EQ(bare.Height(), 3);
  EXPECT_EQ(bare.Color(), nx_graphics::clBtnFace);
  const int client = fForm.ClientWidth();
  const int widest = client - 30 - 5;
  ASSERT_EQ(rest.Width(), client - 105);

  struct TCase {
    const char* What;
    int By;
    int Width;
  } cases[] = {
      {"wider", 50, 150},
      {"narrower", -20, 130},
      {"to the least", -100, 30},
      {"past the least", -500, 30},
      {"to the most", widest - 30, widest},
      {"past the most", 1000, widest},
      {"back", -(widest - 100), 100},
  };
  for (const TCase& c : cases) {
    TUserInput::MouseMove(splitter, 2, 40);
    TUserInput::MouseDown(splitter, 2, 40);
    TUserInput::MouseMove(splitter, 2 + c.By / 2, 40);
    TUserInput::MouseMove(splitter, 2 + c.By, 40);
    TUserInput::MouseUp(splitter, 2 + c.By, 40);
    EXPECT_EQ(left.Width(), c.Width) << c.What;
    EXPECT_EQ(splitter.Left(), c.Width) << c.What;
    EXPECT_EQ(rest.Left(), c.Width + 5) << c.What;
    EXPECT_EQ(rest.Width(), client - c.Width - 5) << c.What;
  }
  // While the button is held the neighbour changes only with rsUpdate.
  for (TResizeStyle style : {TResizeStyle::rsPattern, TResizeStyle::rsUpdate}) {
    splitter.SetResizeStyle(style);
    const int before = left.Width();
    TUserInput::MouseMove(splitter, 2, 40);
    TUserInput::MouseDown(splitter, 2, 40);
    // The mouse stays where it is on the form while the splitter may move under it.
    const int at = splitter.Left() + 42;
    TUserInput::MouseMove(splitter, at - splitter.Left(), 40);
    EXPECT_EQ(left.Width(), style == TResizeStyle::rsUpdate ? before + 40 : before);
    TUserInput::MouseMove(splitter, at - splitter.Left(), 40);
    TUserInput::MouseUp(splitter, at - splitter.Left(), 40);
    EXPECT_EQ(left.Width(), before + 40);
  }
}

// A splitter at the right or the bottom edge grows its neighbour as the mouse goes towards
// the far side, within the same limits, in every resize style; in a form too small for both
// minimum sizes the neighbour stays inside the form.
TEST_F(ExtControlsTest, DraggingARightOrBottomSplitterToAndPastItsLimits) {
  struct TCase {
    TAlign Align;
    TResizeStyle Style;
    int By;       // the mouse's move towards the neighbour (left or up)
    int Size;     // -1: as large as the client control's MinSize allows
  } cases[] = {
      {TAlign::alRight, TResizeStyle::rsUpdate, 50, 150},  {TAlign::alRight, TResizeStyle::rsUpdate, -500, 30},
      {TAlign::alRight, TResizeStyle::rsUpdate, 5000, -1}, {TAlign::alRight, TResizeStyle::rsPattern, 5000, -1},
      {TAlign::alBottom, TResizeStyle::rsUpdate, 50, 150}, {TAlign::alBottom, TResizeStyle::rsLine, -5000, 30},
      {TAlign::alBottom, TResizeStyle::rsUpdate, 5000, -1},
  };
  for (const TCase& c : cases) {
    const bool rows = c.Align == TAlign::alBottom;
    SCOPED_TRACE(std::string(rows ? "bottom " : "right ") + std::to_string(static_cast<int>(c.Style)) + " by " +
                 std::to_string(c.By));
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 400);
    TWinControl side(&form), rest(&form);
    TNCLSplitter splitter(&form);
    side.SetParent(&form);
    splitter.SetParent(&form);
    rest.SetParent(&form);
    rest.SetAlign(TAlign::alClient);
    const int room = rows ? form.ClientHeight() : form.ClientWidth();
    if (rows) {
      side.SetHeight(100);
      splitter.SetTop(room - 105);
    } else {
      side.SetWidth(100);
      splitter.SetLeft(room - 105);
    }
    side.SetAlign(c.Align);
    splitter.SetSplitterAlign(c.Align);
    splitter.SetResizeStyle(c.Style);
    form.Show();
    ASSERT_EQ(rows ? splitter.Top() : splitter.Left(), room - 105);
    // The mouse's place on the form, in the splitter's coordinates as it is now (rsUpdate
    // moves it under the mouse).
    auto at = [&](int ABy) {
      const int moved = (rows ? splitter.Top() : splitter.Left()) - (room - 105);
      return rows ? TPoint{2, 2 - ABy - moved} : TPoint{2 - ABy - moved, 2};
    };
    TUserInput::MouseDown(splitter, 2, 2);
    for (int step = 1; step <= 4; ++step) {
      const TPoint p = at(c.By * step / 4);
      TUserInput::MouseMove(splitter, p.X, p.Y);
    }
    const TPoint p = at(c.By);
    TUserInput::MouseUp(splitter, p.X, p.Y);
    EXPECT_EQ(rows ? side.Height() : side.Width(), c.Size < 0 ? room - 5 - 30 : c.Size);
    EXPECT_EQ(rows ? rest.Height() : rest.Width(), room - 5 - (rows ? side.Height() : side.Width()));
  }

  TLeftSplit split(fForm);
  TWinControl rest(&fForm);
  rest.SetParent(&fForm);
  rest.SetAlign(TAlign::alClient);
  fForm.SetBounds(0, 0, 60, 240);
  split.Left.SetWidth(20);
  for (int by : {200, -200}) {
    TUserInput::MouseDown(split.Splitter, 2, 10);
    TUserInput::MouseMove(split.Splitter, 2 + by, 10);
    TUserInput::MouseUp(split.Splitter, 2 + by, 10);
    EXPECT_GE(split.Left.Width(), 0) << by;
    EXPECT_LE(split.Left.Width() + 5, fForm.ClientWidth()) << by;
  }
}

// A splitter under a top-aligned control: dragging down grows the control, up shrinks it
// down to MinSize; with AutoSnap a size under MinSize snaps it shut, and a drag from the
// splitter, now at the top, opens it again.
TEST_F(ExtControlsTest, DraggingATopSplitterAndSnappingItShut) {
  struct TCase {
    const char* What;
    bool AutoSnap;
    int By;
    int Height;
  } cases[] = {
      {"lower", false, 50, 150},         {"higher", false, -40, 60},  {"past the least", false, -90, 30},
      {"snap: above the least", true, -69, 31}, {"snap: under the least", true, -71, 0}, {"snap: far up", true, -500, 0},
      {"snap: lower", true, 50, 150},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 400);
    TLeftClientSplit split(form, TAlign::alTop);
    TWinControl& top = split.Left;
    TNCLSplitter& splitter = split.Splitter;
    TWinControl& rest = split.Rest;
    splitter.SetAutoSnap(c.AutoSnap);
    form.Show();
    const int room = form.ClientHeight();
    ASSERT_EQ(splitter.Top(), 100);
    ASSERT_EQ(splitter.Height(), 5);
    auto drag = [&](int ABy) {
      TUserInput::MouseMove(splitter, 10, 2);
      TUserInput::MouseDown(splitter, 10, 2);
      TUserInput::MouseMove(splitter, 10, 2 + ABy / 2);
      TUserInput::MouseMove(splitter, 10, 2 + ABy);
      TUserInput::MouseUp(splitter, 10, 2 + ABy);
    };
    drag(c.By);
    EXPECT_EQ(top.Height(), c.Height);
    EXPECT_EQ(splitter.Top(), c.Height);
    EXPECT_EQ(rest.Top(), c.Height + 5);
    EXPECT_EQ(rest.Height(), room - c.Height - 5);
    if (c.Height == 0) {
      drag(100);
      EXPECT_EQ(top.Height(), 100) << "opened again";
      EXPECT_EQ(rest.Top(), 105);
    }
  }
}

// OnMoved follows every change of the neighbour's size, after the change: once at the
// release for the styles that resize then, once per move for rsUpdate; a click, a drag with
// the right button and a move after the release change nothing and fire nothing.
TEST_F(ExtControlsTest, OnMovedFollowsEachResizeAndOnlyAResize) {
  TLeftClientSplit split(fForm);
  TWinControl& left = split.Left;
  TNCLSplitter& splitter = split.Splitter;
  std::vector<int> moved;  // the neighbour's width at each OnMoved
  splitter.OnMoved = [&](TObject* ASender) {
    EXPECT_EQ(ASender, &splitter);
    moved.push_back(left.Width());
  };
  // The mouse at AX pixels right of where the splitter was when the button went down.
  int origin = 0;
  auto at = [&](int AX) { return origin + AX - splitter.Left(); };
  auto press = [&](TMouseButton AButton) {
    origin = splitter.Left();
    TUserInput::MouseMove(splitter, 2, 40);
    TUserInput::MouseDown(splitter, 2, 40, AButton);
  };

  for (TResizeStyle style : {TResizeStyle::rsPattern, TResizeStyle::rsLine, TResizeStyle::rsNone}) {
    splitter.SetResizeStyle(style);
    const int before = left.Width();
    press(TMouseButton::mbLeft);
    TUserInput::MouseMove(splitter, at(22), 40);
    TUserInput::MouseMove(splitter, at(42), 40);
    EXPECT_EQ(moved, std::vector<int>{}) << static_cast<int>(style);
    TUserInput::MouseUp(splitter, at(42), 40);
    EXPECT_EQ(moved, std::vector<int>{before + 40}) << static_cast<int>(style);
    moved.clear();
  }

  splitter.SetResizeStyle(TResizeStyle::rsUpdate);
  int before = left.Width();
  press(TMouseButton::mbLeft);
  TUserInput::MouseMove(splitter, at(22), 40);
  TUserInput::MouseMove(splitter, at(22), 40);  // no change: nothing fired
  TUserInput::MouseMove(splitter, at(-18), 40);
  TUserInput::MouseUp(splitter, at(-18), 40);
  EXPECT_EQ(moved, (std::vector<int>{before + 20, before - 20}));
  moved.clear();

  before = left.Width();
  press(TMouseButton::mbLeft);
  TUserInput::MouseUp(splitter, 2, 40);
  press(TMouseButton::mbRight);
  TUserInput::MouseMove(splitter, at(52), 40);
  TUserInput::MouseUp(splitter, at(52), 40, TMouseButton::mbRight);
  TUserInput::MouseMove(splitter, 30, 40);
  EXPECT_EQ(left.Width(), before);
  EXPECT_EQ(moved, std::vector<int>{});
}

// Without a client-aligned control the neighbour grows only as far as leaves MinSize
// before the controls aligned to the other side: it never covers them.
TEST_F(ExtControlsTest, DraggingTowardsAControlAlignedToTheOtherSide) {
  struct TCase {
    TAlign Align, Other;
  } cases[] = {{TAlign::alLeft, TAlign::alRight}, {TAlign::alRight, TAlign::alLeft},
               {TAlign::alTop, TAlign::alBottom}, {TAlign::alBottom, TAlign::alTop}};
  for (const TCase& c : cases) {
    const bool rows = c.Align == TAlign::alTop || c.Align == TAlign::alBottom;
    const bool far = c.Align == TAlign::alRight || c.Align == TAlign::alBottom;
    SCOPED_TRACE(static_cast<int>(c.Align));
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 400);
    TWinControl side(&form), other(&form);
    TNCLSplitter splitter(&form);
    const int room = rows ? form.ClientHeight() : form.ClientWidth();
    for (TWinControl* control : {&side, &other}) {
      control->SetParent(&form);
      if (rows)
        control->SetHeight(100);
      else
        control->SetWidth(100);
    }
    // The order in the parent puts the splitter next to its neighbour.
    if (rows) {
      side.SetTop(far ? room - 100 : 0);
      other.SetTop(far ? 0 : room - 100);
    } else {
      side.SetLeft(far ? room - 100 : 0);
      other.SetLeft(far ? 0 : room - 100);
    }
    side.SetAlign(c.Align);
    other.SetAlign(c.Other);
    splitter.SetParent(&form);
    if (rows)
      splitter.SetTop(far ? room - 105 : 100);
    else
      splitter.SetLeft(far ? room - 105 : 100);
    splitter.SetSplitterAlign(c.Align);
    form.Show();
    ASSERT_EQ(splitter.FindControl(), &side);
    const int by = far ? -1000 : 1000;
    TUserInput::MouseDown(splitter, 2, 2);
    TUserInput::MouseMove(splitter, rows ? 2 : 2 + by, rows ? 2 + by : 2);
    TUserInput::MouseUp(splitter, rows ? 2 : 2 + by, rows ? 2 + by : 2);
    EXPECT_EQ(rows ? side.Height() : side.Width(), room - 100 - 5 - 30);
    EXPECT_EQ(rows ? other.Height() : other.Width(), 100);
    const TRect s = splitter.BoundsRect(), o = other.BoundsRect();
    EXPECT_FALSE(s.Left < o.Right && o.Left < s.Right && s.Top < o.Bottom && o.Top < s.Bottom)
        << "the splitter lies over the control on the other side";
  }
}

// A MinSize larger than any form, with and without a client-aligned control: the neighbour
// keeps a size between 0 and the form's room whichever way it is dragged.
TEST_F(ExtControlsTest, DraggingWithAHugeMinSize) {
  for (bool withClient : {true, false}) {
    for (int by : {1000, -1000, 0}) {
      SCOPED_TRACE(std::string(withClient ? "client " : "alone ") + std::to_string(by));
      TForm form(nullptr);
      form.SetBounds(0, 0, 300, 200);
      TLeftSplit split(form);
      TWinControl rest(&form);
      if (withClient) {
        rest.SetParent(&form);
        rest.SetAlign(TAlign::alClient);
      }
      split.Splitter.SetMinSize(INT32_MAX);
      form.Show();
      TUserInput::MouseDown(split.Splitter, 2, 10);
      TUserInput::MouseMove(split.Splitter, 2 + by, 10);
      TUserInput::MouseUp(split.Splitter, 2 + by, 10);
      EXPECT_GE(split.Left.Width(), 0);
      EXPECT_LE(split.Left.Width() + 5, form.ClientWidth());
    }
  }
}

TEST_F(ExtControlsTest, TheBevelDrawsItsShapeInOneColour) {
  TNxBevel bevel(&fForm);
  bevel.SetParent(&fForm);
  bevel.SetBounds(0, 0, 20, 10);
  struct TCase {
    nx_widgets::TBevelShape Shape;
    const char* Calls;
  };
  const TCase cases[] = {
      {nx_widgets::bsBox, "Polyline(0,0,19,0,19,9,0,9,0,0)"},
      {nx_widgets::bsFrame, "Polyline(1,1,19,1,19,9,1,9,1,1)|Polyline(0,0,18,0,18,8,0,8,0,0)"},
      {nx_widgets::bsTopLine, "MoveTo(0,0)|LineTo(20,0)|MoveTo(0,1)|LineTo(20,1)"},
      {nx_widgets::bsBottomLine, "MoveTo(0,8)|LineTo(20,8)|MoveTo(0,9)|LineTo(20,9)"},
      {nx_widgets::bsLeftLine, "MoveTo(0,0)|LineTo(0,10)|MoveTo(1,0)|LineTo(1,10)"},
      {nx_widgets::bsRightLine, "MoveTo(18,0)|LineTo(18,10)|MoveTo(19,0)|LineTo(19,10)"},
      {nx_widgets::bsSpacer, ""},
  };
  for (const TCase& c : cases) {
    bevel.SetShape(c.Shape);
    nx_graphics::TRecordingCanvas canvas(20, 10);
    bevel.Paint(canvas);
    std::string calls;
    for (const auto& call : canvas.Calls()) {
      std::string one = call.ToString();
      one = one.substr(0, one.find(' '));
      calls += (calls.empty() ? "" : "|") + one;
    }
    EXPECT_EQ(calls, c.Calls) << static_cast<int>(c.Shape);
  }
  // The colour table.
  bevel.SetStyle(nx_widgets::bsRaised);
  EXPECT_EQ(bevel.LineColor(), nx_graphics::clBtnShadow);
  bevel.SetStyle(nx_widgets::bsLowered);
  EXPECT_EQ(bevel.LineColor(), nx_graphics::clBtnHighlight);
  bevel.SetVisualStyle(TNxBevelVisualStyle::bvsVisibleInAllStyles);
  EXPECT_EQ(bevel.LineColor(), kBevelLowered);
  bevel.SetStyle(nx_widgets::bsRaised);
  EXPECT_EQ(bevel.LineColor(), kBevelRaised);
  TCheckKitScope kit;
  bevel.SetVisualStyle(TNxBevelVisualStyle::bvsDefault);
  EXPECT_EQ(bevel.LineColor(), StyleServices().GetSystemColor(nx_graphics::clBtnShadow));
  bevel.SetStyle(nx_widgets::bsLowered);
  EXPECT_EQ(bevel.LineColor(), StyleServices().GetStyleColor(scButtonNormal));
}

// The pixels each shape covers on the screen, in the one named colour, nothing else.
TEST_F(ExtControlsTest, TheBevelsPixelsPerShape) {
  constexpr int W = 8, H = 6;
  fForm.SetColor(nx_graphics::clWhite);
  TNxBevel bevel(&fForm);
  bevel.SetParent(&fForm);
  bevel.SetBounds(20, 20, W, H);
  bevel.SetStyle(nx_widgets::bsRaised);
  bevel.SetVisualStyle(TNxBevelVisualStyle::bvsVisibleInAllStyles);
  auto outline = [](int x, int y, int l, int t, int r, int b) {
    return ((x == l || x == r) && y >= t && y <= b) || ((y == t || y == b) && x >= l && x <= r);
  };
  struct TCase {
    nx_widgets::TBevelShape Shape;
    std::function<bool(int, int)> Lit;
  } cases[] = {
      {nx_widgets::bsBox, [&](int x, int y) { return outline(x, y, 0, 0, W - 1, H - 1); }},
      {nx_widgets::bsFrame,
       [&](int x, int y) { return outline(x, y, 1, 1, W - 1, H - 1) || outline(x, y, 0, 0, W - 2, H - 2); }},
      {nx_widgets::bsTopLine, [](int, int y) { return y <= 1; }},
      {nx_widgets::bsBottomLine, [](int, int y) { return y >= H - 2; }},
      {nx_widgets::bsLeftLine, [](int x, int) { return x <= 1; }},
      {nx_widgets::bsRightLine, [](int x, int) { return x >= W - 2; }},
      {nx_widgets::bsSpacer, [](int, int) { return false; }},
  };
  for (const TCase& c : cases) {
    bevel.SetShape(c.Shape);
    const nx_graphics::TSurface s = RenderToSurface(fForm);
    for (int y = -1; y <= H; ++y)
      for (int x = -1; x <= W; ++x) {
        const bool lit = x >= 0 && y >= 0 && x < W && y < H && c.Lit(x, y);
        EXPECT_EQ(s.Pixel(20 + x, 20 + y), ColorToPixel(lit ? kBevelRaised : nx_graphics::clWhite))
            << static_cast<int>(c.Shape) << " at " << x << "," << y;
      }
  }
}

// The accelerator of the caption is underlined, never drawn as a character: the caption's
// ink is that of the plain text with one more line below it.
TEST_F(ExtControlsTest, TheGroupBoxCaptionUnderlinesItsAccelerator) {
  TCheckKitScope kit;
  TNCLGroupBox box(&fForm);
  box.SetParent(&fForm);
  box.SetBounds(10, 10, 200, 100);
  nx_graphics::TRecordingCanvas measure(200, 100);
  measure.Font = box.Font();
  struct TInk {
    int Pixels = 0;  // drawn in the caption's rows of the gap, down to ABelow
    int Lowest = -1;
  };
  auto ink = [&](const String& ACaption, int ABelow) {
    box.SetCaption(ACaption);
    const nx_graphics::TSurface s = RenderToSurface(fForm);
    const uint32_t paper = s.Pixel(10 + 2, 10 + 1);
    TInk r;
    for (int y = 0; y < measure.TextHeight(ACaption); ++y)
      for (int x = 5; x < 15 + measure.TextWidth(ACaption); ++x)
        if (s.Pixel(10 + x, 10 + y) != paper) {
          r.Lowest = std::max(r.Lowest, y);
          if (y <= ABelow) ++r.Pixels;
        }
    return r;
  };
  const TInk plain = ink(u"Heslo", 30);
  ASSERT_GT(plain.Pixels, 0);
  const TInk marked = ink(u"&Heslo", plain.Lowest);
  EXPECT_EQ(marked.Pixels, plain.Pixels) << "the same letters, no ampersand";
  EXPECT_GT(marked.Lowest, plain.Lowest) << "an underline below them";
}

// Naming: while designed an empty caption takes the name, a caption given stays; at run time
// the name never reaches the caption. Stored only when it says something of its own (the
// name compared without case).
TEST_F(ExtControlsTest, TheGroupBoxCaptionFromItsName) {
  struct TCase {
    bool Designing;
    String Caption, Name, Expected;
    bool Stored;
  } cases[] = {
      {true, u"", u"grpImport", u"grpImport", false},
      {true, u"Import", u"grpImport", u"Import", true},
      {false, u"", u"grpImport", u"", false},
      {false, u"GrPiMpOrT", u"grpImport", u"GrPiMpOrT", false},
      {false, u" ", u"grpImport", u" ", true},
  };
  for (const TCase& c : cases) {
    TNCLGroupBox box(&fForm);
    box.SetCaption(c.Caption);
    TComponentHelper::SetDesigning(&box, c.Designing);
    box.SetName(c.Name);
    EXPECT_EQ(box.Caption(), c.Expected) << StringToUtf8(c.Caption);
    EXPECT_EQ(box.CaptionStored(), c.Stored) << StringToUtf8(c.Caption);
  }
  // A caption the action gives is the action's.
  nx_widgets::TCustomAction action(nullptr);
  action.SetCaption(u"Import výpisov");
  TNCLGroupBox box(&fForm);
  box.SetAction(&action);
  EXPECT_EQ(box.Caption(), u"Import výpisov");
  EXPECT_FALSE(box.CaptionStored());
}

// The group box in the kit: the frame's top line stops 5 pixels before and after the caption
// and runs through where an empty caption would be; the caption in "acl_StyleFontColor",
// disabled in "acl_GlyphFaceEnabled".
TEST_F(ExtControlsTest, TheGroupBoxFrameGapAndCaptionColours) {
  TCheckKitScope kit;
  TNCLGroupBox box(&fForm);
  box.SetParent(&fForm);
  box.SetBounds(10, 10, 200, 100);
  box.SetCaption(u"Export");
  nx_graphics::TRecordingCanvas measure(200, 100);
  measure.Font = box.Font();
  const int w = measure.TextWidth(u"Export"), h = measure.TextHeight(u"Export");
  auto pixel = [&](const nx_graphics::TSurface& s, int x, int y) { return s.Pixel(10 + x, 10 + y); };
  auto count = [&](const nx_graphics::TSurface& s, nx_graphics::TColor c) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 10; x < 10 + w; ++x) n += pixel(s, x, y) == ColorToPixel(c);
    return n;
  };
  // The first row of the frame below the caption's middle, seen at the far right.
  auto frameRow = [&](const nx_graphics::TSurface& s) {
    const uint32_t inside = pixel(s, 100, 60);
    for (int y = 0; y < 60; ++y)
      if (pixel(s, 150, y) != pixel(s, 150, 0) && pixel(s, 150, y) != inside) return y;
    return -1;
  };
  nx_graphics::TSurface s = RenderToSurface(fForm);
  const int row = frameRow(s);
  ASSERT_EQ(row, h / 2 + 1);
  const uint32_t line = pixel(s, 150, row);
  EXPECT_EQ(pixel(s, 2, row), line) << "before the gap";
  for (int x = 5; x < 10; ++x) EXPECT_NE(pixel(s, x, row), line) << "in the gap at " << x;
  for (int x = 10 + w; x < 15 + w; ++x) EXPECT_NE(pixel(s, x, row), line) << "in the gap at " << x;
  EXPECT_EQ(pixel(s, 15 + w, row), line) << "after the gap";
  EXPECT_GT(count(s, kStyleFont), 0);

  box.SetEnabled(false);
  s = RenderToSurface(fForm);
  EXPECT_GT(count(s, kGlyphFace), 0);
  EXPECT_EQ(count(s, kStyleFont), 0);

  // Right to left the gap ends 5 pixels before the right edge; a caption wider than the box
  // leaves a gap up to 5 pixels before the right edge (where its text runs over the line).
  box.SetEnabled(true);
  box.SetBiDiMode(nx_widgets::TBiDiMode::bdRightToLeft);
  s = RenderToSurface(fForm);
  EXPECT_EQ(pixel(s, 200 - w - 17, row), line) << "before the gap";
  for (int x = 200 - w - 15; x < 195; ++x) EXPECT_NE(pixel(s, x, row), line) << "in the gap at " << x;
  EXPECT_EQ(pixel(s, 196, row), line) << "after the gap";
  box.SetBiDiMode(nx_widgets::TBiDiMode::bdLeftToRight);
  box.SetCaption(u"Veľmi dlhý nadpis skupiny, ktorý sa nezmestí do rámčeka");
  box.SetWidth(90);
  s = RenderToSurface(fForm);
  for (int x = 5; x < 85; ++x) EXPECT_NE(pixel(s, x, row), line) << "in the gap at " << x;
  box.SetWidth(200);

  box.SetCaption(String());
  s = RenderToSurface(fForm);
  const int empty = frameRow(s);
  EXPECT_EQ(empty, measure.TextHeight(String()) / 2 + 1 + measure.TextHeight(u"Wy") / 2);
  for (int x = 2; x < 30; ++x) EXPECT_EQ(pixel(s, x, empty), pixel(s, 150, empty)) << "no gap at " << x;
}

TEST_F(ExtControlsTest, AProgressBarMadeInCodeIs17PixelsHigh) {
  TNCLProgressBar bar(&fForm);
  EXPECT_EQ(bar.Height(), 17);
  bar.SetHeight(16);  // as a form that loads one sets it
  EXPECT_EQ(bar.Height(), 16);
}

nx_graphics::TSurface GroupBoxSplitterBevelPicture(TForm& AForm) {
  auto* group = new TNCLGroupBox(&AForm);
  group->SetParent(&AForm);
  group->SetBounds(6, 6, 140, 60);
  group->SetCaption(u"Import výpisov");
  auto* disabled = new TNCLGroupBox(&AForm);
  disabled->SetParent(&AForm);
  disabled->SetBounds(152, 6, 90, 60);
  disabled->SetCaption(u"Veľmi dlhý nadpis skupiny");
  disabled->SetEnabled(false);
  auto* empty = new TNCLGroupBox(&AForm);
  empty->SetParent(&AForm);
  empty->SetBounds(248, 6, 60, 60);
  auto* bar = new TNCLProgressBar(&AForm);
  bar->SetParent(&AForm);
  bar->SetBounds(6, 74, 140, 17);
  bar->SetPosition(45);
  auto* vertical = new TNCLProgressBar(&AForm);
  vertical->SetParent(&AForm);
  vertical->SetBounds(120, 100, 17, 32);
  vertical->SetOrientation(nx_widgets::TProgressBarOrientation::pbVertical);
  vertical->SetSmooth(true);
  vertical->SetPosition(70);
  const nx_widgets::TBevelShape shapes[] = {nx_widgets::bsBox, nx_widgets::bsFrame, nx_widgets::bsTopLine,
                                            nx_widgets::bsLeftLine};
  for (int i = 0; i < 4; ++i) {
    auto* bevel = new TNxBevel(&AForm);
    bevel->SetParent(&AForm);
    bevel->SetBounds(152 + i * 38, 74, 32, 24);
    bevel->SetShape(shapes[i]);
    bevel->SetStyle(i % 2 ? nx_widgets::bsRaised : nx_widgets::bsLowered);
    bevel->SetVisualStyle(i < 2 ? TNxBevelVisualStyle::bvsVisibleInAllStyles : TNxBevelVisualStyle::bvsDefault);
  }
  // Two splitters placed by hand (no neighbour), the second hovered.
  auto* splitter = new TNCLSplitter(&AForm);
  splitter->SetParent(&AForm);
  splitter->SetAlign(TAlign::alNone);
  splitter->SetBounds(6, 100, 5, 30);
  auto* divider = new TNCLSplitter(&AForm);
  divider->SetParent(&AForm);
  divider->SetAlign(TAlign::alNone);
  divider->SetBounds(20, 100, 5, 30);
  divider->SetSplitterColor(TNCLSplitterColor::scDivider);
  TUserInput::MouseMove(*divider, 2, 10);
  return RenderToSurface(AForm);
}

TEST_F(ExtControlsTest, TheControlsPaintAsTheirGoldenPictures) {
  ExpectGoldenInBothStyles(316, 136, "group_box_splitter_bevel", GroupBoxSplitterBevelPicture);
}

// Only a splitter aligned to the top or bottom runs its line across; one aligned right, or
// not aligned at all however wide, runs it down its middle.
TEST_F(ExtControlsTest, BottomRightAndUnalignedSplittersRunTheirLinesByTheirAlignment) {
  TNCLSplitter bottom(&fForm);
  bottom.SetParent(&fForm);
  bottom.SetSplitterAlign(TAlign::alBottom);
  bottom.SetHeight(5);
  EXPECT_EQ(bottom.LineRect(), (TRect{0, 2, bottom.Width(), 3}));
  TNCLSplitter right(&fForm);
  right.SetParent(&fForm);
  right.SetSplitterAlign(TAlign::alRight);
  right.SetWidth(7);
  EXPECT_EQ(right.LineRect(), (TRect{3, 0, 4, right.Height()}));
  TUserInput::MouseMove(right, 3, 20);
  EXPECT_TRUE(right.MouseOn());
  EXPECT_EQ(right.LineRect(), (TRect{2, 0, 5, right.Height()}));
  TNCLSplitter none(&fForm);
  none.SetParent(&fForm);
  none.SetAlign(TAlign::alNone);
  none.SetBounds(10, 200, 60, 5);  // wide, but not top/bottom: vertical line
  EXPECT_EQ(none.LineRect(), (TRect{29, 0, 30, 5}));
}

// Splitters with no room at all paint and hover without a fault, and draw nothing: the line's
// rectangle then lies at the middle, outside the empty client area.
TEST_F(ExtControlsTest, SplittersWithoutRoomPaintAndHoverWithoutAFault) {
  const nx_graphics::TSurface before = RenderToSurface(fForm);
  TNCLSplitter flat(&fForm);
  flat.SetParent(&fForm);
  flat.SetAlign(TAlign::alNone);
  flat.SetBounds(300, 100, 0, 40);
  TNCLSplitter low(&fForm);
  low.SetParent(&fForm);
  low.SetSplitterAlign(TAlign::alTop);
  low.SetHeight(0);
  for (TNCLSplitter* s : {&flat, &low}) {
    TUserInput::MouseMove(*s, 0, 0);
    EXPECT_TRUE(RenderToSurface(fForm) == before);
    TUserInput::MouseMove(fForm, 5, 150);
  }
  EXPECT_EQ(flat.LineRect().Width(), 1);
  EXPECT_EQ(low.LineRect().Height(), 1);
}


// A splitter aligned to the bottom runs its line along a row: (height - thickness) div 2,
// cut towards zero, at rest and hovered; a splitter with no room paints nothing and fails
// nothing.
TEST_F(ExtControlsTest, ABottomSplitterRunsItsLineAlongARow) {
  struct TCase {
    int Height;
    bool Hovered;
    int From, To;  // the line's rows, the last one excluded
  } cases[] = {{6, false, 2, 3}, {6, true, 1, 4}, {2, false, 0, 1}, {2, true, 0, 2}, {3, true, 0, 3}};
  const uint32_t back = ColorToPixel(kPaperBack), over = ColorToPixel(kPaperLineOver);
  for (const TCase& c : cases) {
    TNCLSplitter splitter(&fForm);
    splitter.SetParent(&fForm);
    splitter.SetAlign(TAlign::alBottom);
    splitter.SetHeight(c.Height);
    const int top = splitter.Top();
    if (c.Hovered) TUserInput::MouseMove(splitter, 10, 0);
    ASSERT_EQ(splitter.MouseOn(), c.Hovered) << c.Height;
    const nx_graphics::TSurface s = RenderToSurface(fForm);
    for (int y = 0; y < c.Height; ++y)
      EXPECT_EQ(s.Pixel(40, top + y), y >= c.From && y < c.To ? over : back)
          << c.Height << (c.Hovered ? " hovered" : "") << " at " << y;
    TUserInput::MouseMove(fForm, 5, 5);
  }
  TNCLSplitter none(&fForm);
  none.SetParent(&fForm);
  none.SetAlign(TAlign::alNone);
  none.SetBounds(20, 20, 0, 0);
  EXPECT_NO_THROW(RenderToSurface(fForm));
  none.SetBounds(20, 20, -5, std::numeric_limits<int>::min());
  EXPECT_NO_THROW(RenderToSurface(fForm));
}

}  // namespace
}  // namespace nvcl_test
