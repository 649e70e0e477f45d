// The style with its bound objects: loading, the object slots and their copies, the base
// frame geometry and hit test, the frame of a loaded style, the title band at high
// resolution and the hint.
#include "tests/nx/styles/StyleBuilder.h"

namespace {

using namespace styles_test;

const String kDefault = u"default";

TSeWindowInfo Window(TRect ARect, TSeWindowButtons AButtons = 0, bool ADisableNC = false) {
  return MakeWindowInfo(ARect, WindowDrawState(kwdsActive), kNullRect, AButtons, u"Okno", ADisableNC);
}

TEST(StyleFrame, BaseFrameOfA200By100Window) {
  TOwned<TSeCustomStyle> style;
  const TRect w{0, 0, 200, 100};
  EXPECT_EQ(style->WindowGetClientRect(kwscStandard, w, 0, kDefault), (TRect{4, 22, 196, 96}));
  EXPECT_EQ(style->WindowGetTitleRect(kwscStandard, Window(w), 0, kDefault), (TRect{4, 3, 196, 22}));
  const TSeWindowInfo both = Window(w, WindowButton(kwbClose) | WindowButton(kwbMax));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, both, kwbClose, 0, kDefault), (TRect{173, 4, 195, 21}));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, both, kwbMax, 0, kDefault), (TRect{151, 4, 173, 21}));
  const TSeWindowInfo restore = Window(w, WindowButton(kwbClose) | WindowButton(kwbMaxRestore));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, restore, kwbMaxRestore, 0, kDefault), (TRect{151, 4, 173, 21}));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, both, kwbMin, 0, kDefault), kNullRect);
  // Two groups present to the right of the minimise button move it 44 pixels left.
  const TSeWindowInfo three = Window(w, WindowButton(kwbClose) | WindowButton(kwbMax) | WindowButton(kwbMin));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, three, kwbMin, 0, kDefault), (TRect{129, 4, 151, 21}));

  struct TCase {
    int X, Y;
    TSeWindowHitTest Code;
  };
  const TCase plain[] = {{2, 50, kwhtLeft},    {2, 2, kwhtTopLeft},    {100, 2, kwhtTop},       {100, 10, kwhtCaption},
                         {100, 50, kwhtClient}, {198, 98, kwhtBottomRight}, {198, 50, kwhtRight}, {100, 98, kwhtBottom}};
  for (const TCase& c : plain)
    EXPECT_EQ(style->WindowGetHitTest(kwscStandard, Window(w), c.X, c.Y, 0, kDefault), c.Code) << c.X << "," << c.Y;
  EXPECT_EQ(style->WindowGetHitTest(kwscStandard, both, 180, 10, 0, kDefault), kwhtCloseButton);
  EXPECT_EQ(style->WindowGetHitTest(kwscStandard, both, 160, 10, 0, kDefault), kwhtMaxButton);
  EXPECT_EQ(style->WindowGetHitTest(kwscMessage, Window(w), 2, 2, 0, kDefault), kwhtClient);
}

TEST(StyleFrame, CheckStreamTakesOnlyTheTwoSignatures) {
  struct TCase {
    std::string Bytes;
    bool Ok;
  };
  const TCase cases[] = {{"VCL_STYLE 2.0xyz", true}, {"VCL_STYLE 1.0", true}, {"vcl_style 2.0", false},
                         {"VCL_STYLE 2.", false},    {"", false},             {"VCL_STYLE 3.0", false}};
  for (const TCase& c : cases) {
    TBytesStream s(TBytes(c.Bytes.begin(), c.Bytes.end()));
    s.SetPosition(0);
    EXPECT_EQ(TSeStyle::CheckStream(s), c.Ok) << c.Bytes;
  }
}

TEST(StyleFrame, LoadingAStyleWithoutObjectsFailsAndKeepsTheFileName) {
  Registered();
  TOwned<TSeStyle> style;
  TSeStyleSource empty;
  TMemoryStream bytes;
  empty.SaveToStream(bytes);
  bytes.SetPosition(0);
  EXPECT_FALSE(style->LoadFromStream(bytes));
  EXPECT_EQ(style->Name(), u"Default theme");
  EXPECT_EQ(style->StyleFileName(), u"");
  EXPECT_EQ(style->Slot(kosForm), nullptr);
}

TEST(StyleFrame, ASavedKitLoadsAndBindsItsSlots) {
  TOwned<TSeStyle> built;
  BuildKit(*built);
  TMemoryStream bytes;
  EXPECT_TRUE(built->SaveToStream(bytes));
  bytes.SetPosition(0);
  TOwned<TSeStyle> style;
  ASSERT_TRUE(style->LoadFromStream(bytes));
  EXPECT_EQ(style->Name(), u"Kit");
  EXPECT_EQ(style->Colors().GetColor(ktcButtonHot), RGB(250, 220, 130));
  ASSERT_NE(style->Slot(kosForm), nullptr);
  EXPECT_EQ(style->Slot(kosForm)->Name(), u"Form");
  // The working frame has an empty client and hidden buttons; its copies keep the buttons.
  EXPECT_EQ(style->Slot(kosFormClient)->Kind(), skClient);
  EXPECT_EQ(style->Slot(kosFormClient)->Color(), clNone);
  EXPECT_EQ(style->Slot(kosFormClientCopy)->Color(), RGB(236, 240, 245));
  EXPECT_FALSE(style->Slot(kosForm)->FindObjectByAction(sbaClose)->Visible());
  EXPECT_TRUE(style->Slot(kosFormGeometry)->FindObjectByAction(sbaClose)->Visible());
  EXPECT_NE(style->Slot(kosFormGeometry), style->Slot(kosFormPainting));
  EXPECT_EQ(style->Slot(kosToolWindow)->Name(), u"ToolWindow");
  EXPECT_EQ(style->Slot(kosButton)->Name(), u"Button");
  EXPECT_EQ(style->Slot(kosBarDock), style->Slot(kosScrollBox));
  EXPECT_EQ(style->Slot(kosHint), nullptr);
  // Resetting binds again without piling up copies.
  style->ResetStyle();
  EXPECT_TRUE(style->IsWindowDefined(kwscStandard, kDefault));
  EXPECT_TRUE(style->IsWindowDefined(kwscToolWindow, kDefault));
  EXPECT_FALSE(style->IsWindowDefined(kwscBorder, kDefault));
  EXPECT_TRUE(style->IsWindowDefined(kwscBorder, u"ToolWindow"));
}

TEST(StyleFrame, GeometryOfTheKitFrame) {
  TOwned<TSeStyle> style;
  BuildKit(*style);
  const TRect w{0, 0, 200, 100};
  EXPECT_EQ(style->WindowGetClientRect(kwscStandard, w, 0, kDefault), (TRect{4, 22, 196, 96}));
  EXPECT_EQ(style->WindowGetClientRect(kwscToolWindow, w, 0, kDefault), (TRect{4, 16, 196, 96}));
  // Message windows have no frame objects: the base geometry.
  EXPECT_EQ(style->WindowGetClientRect(kwscMessage, w, 0, kDefault), (TRect{4, 22, 196, 96}));
  const TSeWindowInfo buttons = Window(w, WindowButton(kwbClose) | WindowButton(kwbMax) | WindowButton(kwbMin));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, buttons, kwbClose, 0, kDefault), (TRect{178, 0, 200, 22}));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, buttons, kwbMax, 0, kDefault), (TRect{156, 0, 178, 22}));
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, buttons, kwbMin, 0, kDefault), (TRect{134, 0, 156, 22}));
  // Only a button the window shows has a rectangle; a tool window has no system menu.
  EXPECT_EQ(style->WindowGetButtonRect(kwscStandard, Window(w, WindowButton(kwbMin)), kwbMinRestore, 0, kDefault),
            kNullRect);
  EXPECT_EQ(style->WindowGetButtonRect(kwscToolWindow, Window(w, WindowButton(kwbSysMenu)), kwbSysMenu, 0, kDefault),
            kNullRect);
  EXPECT_EQ(style->WindowGetTitleRect(kwscStandard, Window(w), 0, kDefault), (TRect{0, 0, 200, 22}));

  struct TCase {
    int X, Y;
    TSeWindowHitTest Code;
  };
  const TCase cases[] = {{100, 10, kwhtCaption}, {185, 10, kwhtCloseButton}, {160, 10, kwhtMaxButton},
                         {140, 10, kwhtMinButton}, {2, 50, kwhtLeft},        {100, 50, kwhtClient},
                         {198, 98, kwhtBottomRight}};
  for (const TCase& c : cases)
    EXPECT_EQ(style->WindowGetHitTest(kwscStandard, buttons, c.X, c.Y, 0, kDefault), c.Code) << c.X << "," << c.Y;
  // Without a non-client area the edge objects answer; what they leave to the base
  // geometry never is an edge.
  const TSeWindowInfo bare = Window(w, 0, true);
  EXPECT_EQ(style->WindowGetHitTest(kwscStandard, bare, 2, 50, 0, kDefault), kwhtLeft);
  EXPECT_EQ(style->WindowGetHitTest(kwscStandard, bare, 100, 50, 0, kDefault), kwhtClient);
}

TEST(StyleFrame, DrawingFrameClientButtonsAndHint) {
  TOwned<TSeStyle> style;
  BuildKit(*style);
  TSurface surface(220, 120, kOpaque);
  TRasterCanvas canvas(surface);
  const TRect w{0, 0, 200, 100};
  style->WindowDraw(kwscStandard, canvas, Window(w), 96, kDefault);
  EXPECT_EQ(canvas.GetPixel(100, 10), RGB(50, 90, 150));  // caption
  EXPECT_EQ(canvas.GetPixel(190, 10), RGB(50, 90, 150));  // the close button is hidden in the frame
  EXPECT_EQ(canvas.GetPixel(100, 50), 0);                  // the client is left to the client drawing
  style->WindowDrawClient(kwscStandard, canvas, TRect{4, 22, 196, 96}, 96, kDefault);
  EXPECT_EQ(canvas.GetPixel(100, 50), RGB(236, 240, 245));
  // Border windows draw no client; an empty button rectangle or a custom button nothing.
  TRecordingCanvas log(220, 120);
  style->WindowDrawClient(kwscBorder, log, w, 96, kDefault);
  style->WindowDrawButton(kwscStandard, log, MakeWindowButtonInfo(TRect{}, kwbClose, kwbdsNormal, nullptr), 96,
                          kDefault);
  style->WindowDrawButton(kwscStandard, log, MakeWindowButtonInfo(TRect{0, 0, 9, 9}, kwbCustom, kwbdsNormal, nullptr),
                          96, kDefault);
  EXPECT_TRUE(log.Calls().empty()) << log.Log();
  style->WindowDrawButton(kwscStandard, canvas, MakeWindowButtonInfo(TRect{170, 0, 192, 22}, kwbClose, kwbdsHot, nullptr),
                          96, kDefault);
  EXPECT_EQ(canvas.GetPixel(180, 10), RGB(240, 100, 90));  // the hot picture
  // Without a "Hint" object: the hint colour, outlined in grey.
  style->HintDraw(khscHintWindow, canvas, TSeHintInfo{TRect{0, 100, 40, 120}}, kDefault);
  EXPECT_EQ(canvas.GetPixel(0, 100), clGray);
  EXPECT_EQ(canvas.GetPixel(10, 110), ColorToRGB(clInfoBk));
  EXPECT_EQ(style->HintGetClientRect(khscHintWindow, canvas, TSeHintInfo{TRect{0, 0, 40, 20}}, kDefault),
            (TRect{2, 1, 38, 19}));
}

// Every frame and hint operation of the empty style and of the kit, for three kinds of window,
// on rectangles a window never has: empty, inverted, the whole plane and a corner at the
// largest place. Nothing may overflow; the base geometry keeps its insets within the range of
// places a window can hold.
TEST(StyleFrame, NamedFramesFixedButtonsAndExtremeRectangles) {
  constexpr int kPlace = nx_graphics::kMaxPlace;
  struct TCase {
    const char* Name;
    TRect R;
    TRect Client, HintClient;  // the base client rectangle and the hint's client rectangle
  } cases[] = {
      {"normal", TRect{0, 0, 200, 100}, TRect{4, 22, 196, 96}, TRect{2, 1, 198, 99}},
      {"empty", TRect{50, 50, 50, 50}, TRect{54, 72, 46, 46}, TRect{52, 51, 48, 49}},
      {"inverted", TRect{200, 100, 0, 0}, TRect{204, 122, -4, -4}, TRect{202, 101, -2, -1}},
      {"the whole plane", TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       TRect{-kPlace + 4, -kPlace + 22, kPlace - 4, kPlace - 4}, TRect{-kPlace + 2, -kPlace + 1, kPlace - 2, kPlace - 1}},
      {"at the largest place", TRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
       TRect{kPlace + 4, kPlace + 22, kPlace - 4, kPlace - 4}, TRect{kPlace + 2, kPlace + 1, kPlace - 2, kPlace - 1}},
      {"at the smallest place", TRect{INT_MIN, INT_MIN, INT_MIN, INT_MIN},
       TRect{-kPlace + 4, -kPlace + 22, -kPlace - 4, -kPlace - 4}, TRect{-kPlace + 2, -kPlace + 1, -kPlace - 2, -kPlace - 1}},
  };
  TOwned<TSeCustomStyle> base;
  TOwned<TSeStyle> kit;
  BuildKit(*kit);
  TSurface surface(220, 120, kOpaque);
  TRasterCanvas canvas(surface);
  const TSeWindowButtons all = WindowButton(kwbSysMenu) | WindowButton(kwbClose) | WindowButton(kwbMax) |
                               WindowButton(kwbMin) | WindowButton(kwbHelp) | WindowButton(kwbRoll) |
                               WindowButton(kwbTray);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(base->WindowGetClientRect(kwscStandard, c.R, 0, kDefault), c.Client);
    EXPECT_EQ(kit->HintGetClientRect(khscHintWindow, canvas, TSeHintInfo{c.R}, kDefault), c.HintClient);
    // A message window has no frame object in the kit: the base geometry.
    EXPECT_EQ(kit->WindowGetClientRect(kwscMessage, c.R, 0, kDefault), c.Client);
    for (TSeCustomStyle* style : {static_cast<TSeCustomStyle*>(base.Ptr), static_cast<TSeCustomStyle*>(kit.Ptr)})
      for (TSeWindowSubclass sub : {kwscStandard, kwscToolWindow, kwscMessage})
        for (const String& object : {kDefault, String(u"Form"), String(u"Title")}) {
          TSeWindowInfo info = Window(c.R, all);
          info.ClipRect = c.R;
          style->WindowGetClientRect(sub, c.R, 96, object);
          style->WindowGetTitleRect(sub, info, 96, object);
          for (int b = kwbSysMenu; b <= kwbCustom; ++b) {
            style->WindowGetButtonRect(sub, info, static_cast<TSeWindowButtonClass>(b), 96, object);
            style->WindowGetFixPosition(sub, static_cast<TSeWindowButtonClass>(b), 96, object);
            style->WindowDrawButton(sub, canvas,
                                    MakeWindowButtonInfo(c.R, static_cast<TSeWindowButtonClass>(b), kwbdsHot, nullptr),
                                    144, object);
          }
          style->WindowGetHitTest(sub, info, 10, 10, 96, object);
          style->WindowGetHitTest(sub, info, INT_MAX, INT_MIN, 96, object);
          style->WindowGetRegion(sub, c.R, object);
          for (int dpi : {96, 144, INT_MAX}) {
            style->WindowDraw(sub, canvas, info, dpi, object);
            style->WindowDrawClient(sub, canvas, c.R, dpi, object);
            style->WindowDrawText(sub, canvas, info, c.R, false, dpi, object);
            style->WindowDrawGripper(sub, canvas, MakeWindowGripperInfo(c.R, true), dpi, object);
          }
          style->HintDraw(khscHintWindow, canvas, TSeHintInfo{c.R}, object);
        }
  }
}

TEST(StyleFrame, TitleBandAtHighResolutionKeepsItsOuterThirds) {
  Registered();
  TOwned<TSeStyle> style;
  TSeStyleSource& s = style->CleanCopy();
  TSeStyleObject* form = Frame(s, u"Form", 22, RGB(50, 90, 150));
  TSeStyleObject* image = Add(s, form, u"Image", saNone, skNone, TRect{0, 0, 200, 30});
  // The band's picture: three rows of 10 pixels in red, green and blue.
  auto* band = Add<TSeBitmapObject>(s, image, u"Title", saNone, skNone, TRect{0, 0, 200, 30});
  TseBitmap* picture = AddPicture(s, u"band", 20, 30, Raw(0, 255, 0), Raw(0, 255, 0));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) picture->SetPixel(x, y, y < 10 ? Raw(255, 0, 0) : y < 20 ? Raw(0, 255, 0) : Raw(0, 0, 255));
  band->Bitmap().SetName(u"band");
  band->Bitmap().SetRect(TRect{0, 0, 20, 30});
  band->SetTileStyle(tsStretch);
  Finish(*style);
  TSurface surface(200, 60, kOpaque);
  TRasterCanvas canvas(surface);
  TSeWindowInfo info = Window(TRect{0, 0, 200, 100});
  info.ClipRect = TRect{0, 0, 200, 30};
  // At 144 dpi only the band is drawn, down to 1.5 times the clip bottom (45): the outer
  // thirds stay 10 pixels, the middle grows to 25.
  style->WindowDraw(kwscStandard, canvas, info, 144, u"Title");
  EXPECT_EQ(canvas.GetPixel(50, 9), clRed);
  EXPECT_EQ(canvas.GetPixel(50, 10), clLime);
  EXPECT_EQ(canvas.GetPixel(50, 34), clLime);
  EXPECT_EQ(canvas.GetPixel(50, 35), clBlue);
  EXPECT_EQ(canvas.GetPixel(50, 44), clBlue);
  EXPECT_EQ(canvas.GetPixel(50, 45), 0);
  // A clip no picture can hold draws no band, whatever its numbers.
  for (const TRect clip : {TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, TRect{0, INT_MIN, 200, 30},
                           TRect{0, 0, 200, INT_MAX}, TRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}}) {
    TSurface fresh(200, 60, kOpaque);
    TRasterCanvas other(fresh);
    info.ClipRect = clip;
    style->WindowDraw(kwscStandard, other, info, 144, u"Title");
    EXPECT_EQ(other.GetPixel(50, 20), 0) << clip.Left << "," << clip.Top << "," << clip.Right << "," << clip.Bottom;
  }
}


// Saving writes the style's fonts and colours back into the file but not its system colours;
// assigning a style takes the other's file as loaded (its tables after a reset of the copy);
// the file name changes only with a load that succeeds, and after one that fails the slots
// are released while names still find the previous objects; the gripper stands on the window
// colour.
TEST(StyleFrame, SavingAssigningFileNamesAndTheGripper) {
  TOwned<TSeStyle> style;
  BuildKit(*style);
  style->Colors().SetColor(ktcGrid, RGB(1, 2, 3));
  style->Fonts().GetFont(ktfGridItemNormal).SetColor(RGB(4, 5, 6));
  style->SysColors().SetColor(clBtnFace, RGB(7, 8, 9));
  TMemoryStream m;
  EXPECT_TRUE(style->SaveToStream(m));
  m.SetPosition(0);
  TOwned<TSeStyle> back;
  ASSERT_TRUE(back->LoadFromStream(m));
  EXPECT_EQ(back->Colors().GetColor(ktcGrid), RGB(1, 2, 3));
  EXPECT_EQ(back->Fonts().GetFont(ktfGridItemNormal).Color(), RGB(4, 5, 6));
  EXPECT_EQ(back->SysColors().GetColor(clBtnFace), clBtnFace);

  TOwned<TSeStyle> kit;
  BuildKit(*kit);
  kit->Colors().SetColor(ktcGrid, RGB(1, 2, 3));
  kit->SetName(u"Changed");
  TOwned<TSeStyle> assigned;
  assigned->Assign(*kit);
  EXPECT_EQ(assigned->Colors().GetColor(ktcGrid), RGB(252, 252, 254));
  EXPECT_EQ(assigned->Name(), u"Kit");
  ASSERT_NE(assigned->Slot(kosForm), nullptr);
  EXPECT_NE(assigned->Slot(kosForm), kit->Slot(kosForm));

  nx_test::TTempFolder folder("styles_frame_files");
  const String kitFile = folder.PathOf("kit.vsf");
  const String emptyFile = folder.PathOf("empty.vsf");
  EXPECT_TRUE(kit->SaveToFile(kitFile));
  TSeStyleSource empty;
  empty.SaveToFile(emptyFile);
  TOwned<TSeStyle> loaded;
  EXPECT_TRUE(loaded->LoadFromFile(kitFile));
  EXPECT_EQ(loaded->StyleFileName(), kitFile);
  EXPECT_FALSE(loaded->LoadFromFile(emptyFile));
  EXPECT_EQ(loaded->StyleFileName(), kitFile);
  EXPECT_EQ(loaded->Slot(kosForm), nullptr);
  EXPECT_FALSE(loaded->IsWindowDefined(kwscStandard, kDefault));
  EXPECT_TRUE(loaded->IsWindowDefined(kwscStandard, u"Form"));

  TSurface surface(40, 40, kOpaque);
  TRasterCanvas canvas(surface);
  canvas.Brush.Color = clBlack;
  canvas.FillRect(TRect{0, 0, 40, 40});
  style->WindowDrawGripper(kwscStandard, canvas, TSeWindowGripperInfo{TRect{10, 10, 20, 20}, true}, 96, kDefault);
  EXPECT_EQ(canvas.GetPixel(15, 15), RGB(150, 160, 180));
  EXPECT_EQ(canvas.GetPixel(5, 5), clBlack);
}

}  // namespace
