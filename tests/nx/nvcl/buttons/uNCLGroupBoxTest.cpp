// The framework group box, splitter, bevel and progress bar: the group box's caption and
// box rectangles and its streamed caption; the splitter's line (1 pixel at x = 2 of a
// 5-pixel splitter, 3 pixels while hovered) in the colour table and its stored size; the
// bevel's lines per shape and its colour table; the progress bar's height; the golden
// pictures in the plain system style and the kit style.
#include "nx/nvcl/controls/uNCLBevel.h"
#include "nx/nvcl/buttons/uNCLGroupBox.h"
#include "nx/nvcl/controls/uNCLProgressBar.h"
#include "nx/nvcl/controls/uNCLSplitter.h"
#include "tests/nx/nvcl/CheckControlsTestSupport.h"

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
  TWinControl left(&fForm);
  left.SetParent(&fForm);
  left.SetWidth(100);
  left.SetAlign(TAlign::alLeft);
  TNCLSplitter splitter(&fForm);
  splitter.SetParent(&fForm);
  splitter.SetLeft(100);
  splitter.SetSplitterAlign(TAlign::alLeft);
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

}  // namespace
}  // namespace nvcl_test
