// The drawing interface of the base style: its defaults, the text renderer, the record
// builders, the fixed client insets, the menu and tool glyphs.
#include "tests/nx/styles/StyleTestSupport.h"

#include <limits>

namespace {

using namespace styles_test;
using namespace nx_graphics;
using nx_graphics::TCanvasCall;

// A style made with NxCreate goes back through TObject::Free, so the deleter replaces the plain
// delete a unique_ptr would use. Keep it paired with NewStyle.
struct TStyleFree {
  void operator()(TSeCustomStyle* s) const { TObject::Free(s); }
};
using TStylePtr = std::unique_ptr<TSeCustomStyle, TStyleFree>;
// The style is new on each call, so a colour or name changed through one pointer cannot reach the
// defaults that another test reads.
TStylePtr NewStyle() { return TStylePtr(NxCreate<TSeCustomStyle>()); }

TEST(StyleDrawing, BaseStyleDefaults) {
  TStylePtr style = NewStyle();
  // The name of an instance and the name of the class are two different strings, so code that
  // looks a style up must not mix them.
  EXPECT_EQ(style->Name(), u"Default theme");
  EXPECT_EQ(TSeCustomStyle::GetName(), u"Default");
  EXPECT_FALSE(TSeCustomStyle::GetStyleConfig().CanLoad);
  EXPECT_EQ(style->Colors().GetColor(ktcCategoryPanelGroup), 0xA4A0A0);
  EXPECT_EQ(style->Colors().GetColor(ktcBorder), clWindowFrame);
  // Zero is also the value of clBlack, so this shows that the defaults gave the entry no other
  // colour, not that a reader can tell an unset entry from a black one.
  EXPECT_EQ(style->Colors().GetColor(ktcSplitter), 0) << "entries the defaults leave alone";
  EXPECT_EQ(style->Fonts().GetFont(ktfCaptionTextNormal).Style(), unsigned(fsBold));
  EXPECT_EQ(style->Fonts().GetFont(ktfButtonTextDisabled).Color(), clBtnShadow);
  // Disabled check box text stays black while disabled button text takes the shadow colour, so the
  // disabled fonts cannot be filled with one common value.
  EXPECT_EQ(style->Fonts().GetFont(ktfCheckBoxTextDisabled).Color(), clBlack);
  EXPECT_EQ(style->GetBounds(u"Button"), kNullRect);
  EXPECT_EQ(style->CustomColor(u"acl_x"), clNone);
  TMemoryStream m;
  // Loading and saving report failure through their result. An exception from either call would
  // fail the test too, so callers can rely on a plain false.
  EXPECT_FALSE(style->LoadFromStream(m));
  EXPECT_FALSE(style->SaveToFile(u"x.vsf"));
  // With no elements loaded a button counts as undefined, yet the transparency questions still
  // need an answer: labels are transparent and panels are not.
  EXPECT_FALSE(style->IsButtonDefined(kbscButton, u"default"));
  EXPECT_TRUE(style->IsLabelTransparent(klscLabel, u"default"));
  EXPECT_FALSE(style->IsPanelTransparent(kpscPanel, u"default"));
  EXPECT_FALSE(style->WindowGetRegion(kwscStandard, TRect{0, 0, 10, 10}, u"default"));

  TStylePtr copy = NewStyle();
  style->SetName(u"Zuk");
  // The default of ktcGrid is clWindow, so a red entry in the copy can have come from Assign
  // alone.
  style->Colors().SetColor(ktcGrid, clRed);
  copy->Assign(*style);
  EXPECT_EQ(copy->Name(), u"Zuk");
  EXPECT_EQ(copy->Colors().GetColor(ktcGrid), clRed);
}

TEST(StyleDrawing, FixedClientInsetsAndSizes) {
  TStylePtr style = NewStyle();
  TRecordingCanvas canvas;
  const TRect r{0, 0, 100, 30};
  // The tool bar keeps 11 pixels free on the left and 2 on the other sides: 0 + 11, 0 + 2, 100 - 2
  // and 30 - 2 give (11, 2, 98, 28).
  EXPECT_EQ(style->ToolGetClientRect(ktscToolBar, TSeToolInfo{r}, u"default"), (TRect{11, 2, 98, 28}));
  // The hint loses 13 pixels above and below and 10 at the sides. Its rectangle is 40 high instead
  // of 30, which leaves 14 rows (13 to 27) rather than 4.
  EXPECT_EQ(style->HintGetClientRect(khscHintWindow, canvas, TSeHintInfo{TRect{0, 0, 100, 40}}, u"default"),
            (TRect{10, 13, 90, 27}));
  EXPECT_EQ(style->StatusGetClientRect(ksscStatusBar, TSeStatusInfo{r}, u"default"), (TRect{5, 2, 95, 28}));
  EXPECT_EQ(style->EditGetClientRect(kescEdit, canvas, TSeEditInfo{r}, u"default"), (TRect{3, 3, 97, 27}));
  EXPECT_EQ(style->MenuGetClientRect(kmscPopupMenu, TSeMenuInfo{r}, u"default"), (TRect{3, 5, 97, 25}));
  EXPECT_EQ(style->ListGetClientRect(klscListBox, TSeListInfo{r}, u"default"), (TRect{4, 5, 96, 25}));
  EXPECT_EQ(style->GridGetClientRect(kgscGrid, TSeGridInfo{r}, u"default"), (TRect{2, 2, 98, 28}));
  // A panel has no inset in the base style, so its client rectangle is the one passed in.
  EXPECT_EQ(style->PanelGetClientRect(kpscPanel, TSePanelInfo{r}, u"default"), r);
  struct TCase {
    int DPI, Size;
  };
  // The size is 13 at 96 dots per inch and grows from there: 13 * 144 / 96 = 19.5 becomes 20, and
  // 192 gives 26. Below 96 it does not shrink: 72 would scale to 9.75 but still gives 13, and so
  // does 0.
  for (const TCase c : {TCase{0, 13}, TCase{72, 13}, TCase{96, 13}, TCase{144, 20}, TCase{192, 26}})
    EXPECT_EQ(style->CheckGetSize(kcscCheckBox, c.DPI, u"default"), (TPoint{c.Size, c.Size})) << c.DPI;
  EXPECT_EQ(style->TrackGetThumbSize(ktscTrackBar, canvas, TSeTrackThumbInfo{}, 96, u"default"), (TPoint{0, 0}));
}

TEST(StyleDrawing, MakeTextInfoFromDrawTextFlags) {
  struct TCase {
    unsigned Flags;
    TSeTextAlign2 Align;
  };
  // DT_LEFT and DT_TOP are zero, so no flags means top-left. Where flags compete, centre wins over
  // right and vertical centre wins over bottom: DT_CENTER | DT_RIGHT gives ktxaTopCenter,
  // DT_VCENTER | DT_BOTTOM gives ktxaMiddleLeft.
  const TCase cases[] = {
      {0, ktxaTopLeft},
      {DT_CENTER, ktxaTopCenter},
      {DT_RIGHT, ktxaTopRight},
      {DT_VCENTER, ktxaMiddleLeft},
      {DT_VCENTER | DT_BOTTOM, ktxaMiddleLeft},
      {DT_BOTTOM | DT_RIGHT, ktxaBottomRight},
      {DT_CENTER | DT_RIGHT, ktxaTopCenter},
      {DT_VCENTER | DT_CENTER | DT_RIGHT, ktxaMiddleCenter},
  };
  // The rectangle and the text stay empty because the alignment is taken from the flags alone. A
  // failure prints the flags of its case.
  for (const TCase& c : cases) EXPECT_EQ(MakeTextInfo(TRect{}, u"", c.Flags).Align, c.Align) << c.Flags;
  const TSeTextInfo info = MakeTextInfo(
      TRect{1, 2, 3, 4}, u"x",
      DT_RTLREADING | DT_NOPREFIX | DT_SINGLELINE | DT_WORDBREAK | DT_END_ELLIPSIS | DT_EXPANDTABS | DT_WORD_ELLIPSIS);
  // Seven flags go in and seven bits come out: 0xFE is bits 1 to 7. Bit 0, the drop shadow, has no
  // DrawText flag that could set it.
  EXPECT_EQ(info.Style, TSeTextStyles(0xFE)) << "every style but the drop shadow";
  EXPECT_EQ(info.Orientation, ktxoHorizontal);
  const TSeMenuGlyphInfo glyph = MakeMenuGlyphInfo(TRect{0, 0, 1, 1}, nullptr, kgfaCenter, kmgRadioGlyph);
  EXPECT_EQ(glyph.Kind, kmgRadioGlyph);
  const TSeScrollButtonInfo button = MakeScrollButtonInfo(TRect{}, ksbdsHot, ksbcLeft);
  EXPECT_EQ(button.Button, ksbcLeft);
  EXPECT_EQ(button.DrawState, ksbdsHot);
}

TEST(StyleDrawing, DrawStyleTextPlacesTheTextByItsAlignment) {
  TStylePtr style = NewStyle();
  TRecordingCanvas probe;
  // The size is measured on a canvas of its own, so the expected positions follow the font of the
  // recording canvas instead of pixel counts written into the test.
  const TSize size = probe.TextExtent(u"Zostatok");
  TSeTextInfo info = MakeTextInfo(TRect{0, 0, 100, 40}, u"Zostatok", DT_BOTTOM | DT_RIGHT | DT_SINGLELINE);
  TRecordingCanvas canvas(200, 200);
  style->DrawStyleText(canvas, info, 96);
  // An alignment other than top-left has to know the text size first. The log therefore holds the
  // measuring call at index 0 and the drawing at index 1.
  ASSERT_EQ(canvas.Calls().size(), 2u) << canvas.Log();
  const TCanvasCall& drawn = canvas.Calls()[1];
  // The first four arguments are the rectangle and the last one the flags. Right alignment puts
  // the left edge at the right bound minus the text width.
  EXPECT_EQ(drawn.Args[0], 100 - size.cx);
  EXPECT_EQ(drawn.Args[1], 40 - size.cy);
  EXPECT_EQ(drawn.Args[2] - drawn.Args[0], size.cx);
  // DT_BOTTOM and DT_RIGHT are gone by now: the rectangle already carries the alignment, and
  // DrawText would otherwise align a second time inside it.
  EXPECT_EQ(unsigned(drawn.Args.back()), unsigned(DT_SINGLELINE));
  // RTL reading: a left alignment turns right, DT_RTLREADING is set.
  info = MakeTextInfo(TRect{0, 0, 100, 40}, u"Zostatok", DT_VCENTER | DT_RTLREADING | DT_SINGLELINE);
  TRecordingCanvas rtl(200, 200);
  style->DrawStyleText(rtl, info, 96);
  const TCanvasCall& right = rtl.Calls().at(1);
  // The flags ask for middle-left, but right-to-left reading mirrors it, so the text ends at 100
  // just as right-aligned text does. The vertical place is not mirrored.
  EXPECT_EQ(right.Args[0], 100 - size.cx);
  EXPECT_EQ(right.Args[1], (40 - size.cy) / 2);
  EXPECT_TRUE(unsigned(right.Args.back()) & DT_RTLREADING);
  // Top-left draws straight away.
  TRecordingCanvas plain(200, 200);
  style->DrawStyleText(plain, MakeTextInfo(TRect{5, 6, 100, 40}, u"a", 0), 0);
  // Top-left text needs no measured size, since it starts at the corner of its rectangle. One call
  // in the log proves that the measuring step was left out.
  ASSERT_EQ(plain.Calls().size(), 1u);
  EXPECT_EQ(plain.Calls()[0].Args[0], 5);
}

// A renderer whose text is 30 x 13 pixels whatever it says.
class TMeasuredCanvas : public TRecordingCanvas {
 public:
  using TRecordingCanvas::TRecordingCanvas;
  // A measuring call is answered here and not passed on, so it leaves no entry in the log. Tests
  // on this canvas therefore find the drawing at index 0, while a plain TRecordingCanvas has it at
  // index 1.
  int DrawText(const String& AText, TRect& ARect, unsigned AFlags) override {
    if (AFlags & DT_CALCRECT) {
      // Just the right and bottom edges change, as DT_CALCRECT does it: the corner stays and the
      // size is written into the caller's rectangle.
      ARect = TRect{ARect.Left, ARect.Top, ARect.Left + 30, ARect.Top + 13};
      return 13;
    }
    return TRecordingCanvas::DrawText(AText, ARect, AFlags);
  }
};

TEST(StyleDrawing, BottomRightTextOfThirtyByThirteenLandsAtSeventyTwentySeven) {
  // The text of 30 x 13 pixels in a 100 x 40 rectangle.
  TStylePtr style = NewStyle();
  TMeasuredCanvas canvas(200, 200);
  style->DrawStyleText(canvas, MakeTextInfo(TRect{0, 0, 100, 40}, u"Text", DT_BOTTOM | DT_RIGHT), 0);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  // The fixed size allows plain numbers: 100 - 30 = 70 across and 40 - 13 = 27 down.
  EXPECT_EQ(canvas.Calls()[0].Args[0], 70);
  EXPECT_EQ(canvas.Calls()[0].Args[1], 27);
}

// A stroke opens with one MoveTo and two strokes make a pair, so four moves count as 2. The
// division drops an odd move, which means a single stray stroke would not show in the result.
int StrokePairs(const TRecordingCanvas& ACanvas) {
  int moves = 0;
  for (const TCanvasCall& c : ACanvas.Calls()) moves += c.Name == "MoveTo";
  return moves / 2;
}

TEST(StyleDrawing, MenuCheckMarkScalesWithTheResolution) {
  TStylePtr style = NewStyle();
  const TSeMenuItemInfo item = MakeMenuItemInfo(TRect{0, 0, 40, 40}, kmicNormal, kmidsNormal);
  const TSeMenuGlyphInfo glyph = MakeMenuGlyphInfo(TRect{0, 0, 40, 40}, nullptr, kgfaCenter, kmgCheckGlyph);
  // Resolution 0 stands beside 192 to show that a missing resolution is drawn at scale 1 and not
  // at scale 0, which would leave no strokes.
  TRecordingCanvas at0(100, 100), at192(100, 100);
  style->MenuDrawItemGlyph(kmscPopupMenu, at0, item, glyph, 0, u"default");
  style->MenuDrawItemGlyph(kmscPopupMenu, at192, item, glyph, 192, u"default");
  EXPECT_EQ(StrokePairs(at0), 2) << at0.Log();
  EXPECT_EQ(StrokePairs(at192), 4) << "scale 2: four stroke pairs";
  // The 16-pixel box is centred in (0, 0, 40, 40): x0 = 12 + 8 + 1 - 5 = 16; at 192 the
  // 32-pixel box from 4: x0 = 4 + 16 + 2 - 10 = 12.
  EXPECT_EQ(at0.Calls().at(0).Args, (std::vector<int>{16, 21}));
  // The second number fits the same sum without its last term: 12 + 8 + 1 = 21 at scale 1 and 4 +
  // 16 + 2 = 22 at scale 2.
  EXPECT_EQ(at192.Calls().at(0).Args, (std::vector<int>{12, 22}));
  // Radio: normal and disabled colours; hot draws nothing.
  TRecordingCanvas radio(100, 100), hot(100, 100);
  const TSeMenuGlyphInfo dot = MakeMenuGlyphInfo(TRect{0, 0, 40, 40}, nullptr, kgfaCenter, kmgRadioGlyph);
  style->MenuDrawItemGlyph(kmscPopupMenu, radio, item, dot, 96, u"default");
  // The dot keeps its 40 x 40 rectangle here, so the empty log comes from the item record and not
  // from a glyph without room.
  style->MenuDrawItemGlyph(kmscPopupMenu, hot, MakeMenuItemInfo(TRect{}, kmicNormal, kmidsHot), dot, 96, u"default");
  ASSERT_EQ(radio.Calls().size(), 1u);
  EXPECT_EQ(radio.Calls()[0].Name, "RoundRect");
  EXPECT_TRUE(hot.Calls().empty());
}

TEST(StyleDrawing, MenuItemsAndToolGlyphs) {
  TStylePtr style = NewStyle();
  TRecordingCanvas item(100, 100);
  style->MenuDrawItem(kmscPopupMenu, item, MakeMenuItemInfo(TRect{0, 0, 60, 20}, kmicNormal, kmidsHot), 96, u"x");
  ASSERT_EQ(item.Calls().size(), 2u);
  // The recorded state holds the colours in force at the time of the call. The fill comes first
  // and the frame second; in the other order the fill would cover the frame.
  EXPECT_NE(item.Calls()[0].State.find("00FFFF"), std::string::npos) << item.Log();
  EXPECT_EQ(item.Calls()[1].Name, "Rectangle");
  TRecordingCanvas separator(100, 100);
  style->MenuDrawItem(kmscPopupMenu, separator, MakeMenuItemInfo(TRect{0, 0, 60, 9}, kmicSeparator, kmidsNormal), 96,
                      u"x");
  // The separator is one pixel high in the middle of the item and stops 3 pixels short of both
  // sides: 9 div 2 = 4 gives the rows 4 to 5, and 60 - 3 = 57.
  EXPECT_EQ(separator.Calls().at(0).Args, (std::vector<int>{3, 4, 57, 5}));
  TRecordingCanvas tool(100, 100);
  style->ToolDrawItemGlyph(ktscToolBar, tool, MakeToolItemInfo(TRect{}, kticNormal, mtidsNormal),
                           TSeToolGlyphInfo{TRect{0, 0, 16, 16}, nullptr, kgfaCenter, ktigCheckGlyph}, u"x");
  ASSERT_EQ(tool.Calls().size(), 2u);
  // The fourteen numbers are seven points, and the last repeats the first, (4, 7), so the outline
  // of the check mark is closed.
  EXPECT_EQ(tool.Calls()[0].Args, (std::vector<int>{4, 7, 6, 9, 10, 5, 10, 6, 6, 10, 4, 8, 4, 7}));
  // Glyphs drawn by the base: at natural size at the corner, or into the rectangle.
  TseBitmap picture;
  // The picture is smaller than the 20 x 20 target rectangle, which makes drawing at natural size
  // and stretching give different right edges.
  picture.SetSize(4, 4);
  TRecordingCanvas glyphs(100, 100);
  style->ButtonDrawGlyph(kbscButton, glyphs, TSeButtonInfo{}, TSeGlyphInfo{TRect{10, 10, 30, 30}, &picture}, u"x");
  style->HeaderDrawGlyph(khscHeader, glyphs, TSeHeaderSectionInfo{}, TSeGlyphInfo{TRect{10, 10, 30, 30}, &picture},
                         u"x");
  style->ListDrawGlyph(klscListBox, glyphs, TSeListItemInfo{}, TSeListGlyphInfo{TRect{}, kgfaCenter, &picture}, u"x");
  style->ButtonDrawGlyph(kbscButton, glyphs, TSeButtonInfo{}, TSeGlyphInfo{TRect{10, 10, 30, 30}, nullptr}, u"x");
  // Four glyph calls leave two entries. The list glyph with an empty rectangle and the button
  // glyph without a picture draw nothing, and a null picture raises no error.
  ASSERT_EQ(glyphs.Calls().size(), 2u);
  // The button glyph keeps its own width, 10 + 4 = 14, while the header glyph is stretched to the
  // right edge of its rectangle, 30.
  EXPECT_EQ(glyphs.Calls()[0].Args[2], 14);
  EXPECT_EQ(glyphs.Calls()[1].Args[2], 30);
}

TEST(StyleDrawing, WindowTextUsesTheCaptionFontOfTheActiveState) {
  TStylePtr style = NewStyle();
  TRecordingCanvas active(200, 100), inactive(200, 100);
  TSeWindowInfo window =
      MakeWindowInfo(TRect{0, 0, 200, 30}, WindowDrawState(kwdsActive), kNullRect, 0, u"Výpis", false);
  style->WindowDrawText(kwscStandard, active, window, TRect{0, 0, 200, 30}, false, 96, u"default");
  // The window state is a set of flags, and clearing it removes kwdsActive. All else in the record
  // stays equal, so the colour can differ only through the active state.
  window.State = 0;
  style->WindowDrawText(kwscStandard, inactive, window, TRect{0, 0, 200, 30}, false, 96, u"default");
  // The last call is the text itself, whatever was measured before it. White is the default of
  // ktfCaptionTextNormal and C0C0C0, silver, that of ktfCaptionTextInactive.
  EXPECT_NE(active.Calls().back().State.find("FFFFFF"), std::string::npos) << active.Log();
  EXPECT_NE(inactive.Calls().back().State.find("C0C0C0"), std::string::npos) << inactive.Log();
  EXPECT_EQ(active.Calls().back().Text, u"Výpis");
}

// Records placed anywhere in the 32-bit plane and resolutions beyond any screen: the base style
// holds them as the style services do (places within its coordinates, at most 64 times 96
// dots per inch), so no sum overflows and the check mark is drawn in a bounded number of lines.
TEST(StyleDrawing, RecordsAtTheEndsOfThePlaneAndHugeResolutions) {
  TStylePtr style = NewStyle();
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  TRecordingCanvas c(100, 100);
  TseBitmap picture;
  picture.SetSize(4, 4);
  // The first rectangle is wider than an int can hold (hi - lo is 2^32 - 1), the next two are one
  // pixel at either end of the range, where adding or subtracting an inset would overflow, and the
  // last is inverted.
  const TRect places[] = {{lo, lo, hi, hi}, {hi - 1, hi - 1, hi, hi}, {lo, lo, lo + 1, lo + 1}, {hi, hi, lo, lo}};
  // The calls in this loop have no expected result: they pass by returning. The trace names the
  // rectangle, because a failure inside would not tell which one was in use.
  for (const TRect& r : places) {
    SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
    (void)style->ToolGetClientRect(ktscToolBar, TSeToolInfo{r}, u"default");
    (void)style->HintGetClientRect(khscHintWindow, c, TSeHintInfo{r}, u"default");
    (void)style->StatusGetClientRect(ksscStatusBar, TSeStatusInfo{r}, u"default");
    (void)style->EditGetClientRect(kescEdit, c, TSeEditInfo{r, kedsNormal}, u"default");
    (void)style->MenuGetClientRect(kmscPopupMenu, TSeMenuInfo{r}, u"default");
    (void)style->ListGetClientRect(klscListBox, TSeListInfo{r}, u"default");
    (void)style->GridGetClientRect(kgscGrid, TSeGridInfo{r}, u"default");
    (void)style->DockGetClientRect(kdscDock, TSeDockInfo{r}, u"default");
    (void)style->TreeGetClientRect(ktscTreeList, TSeTreeInfo{r}, u"default");
    style->MenuDrawItem(kmscPopupMenu, c, MakeMenuItemInfo(r, kmicSeparator, kmidsNormal), 96, u"x");
    style->MenuDrawItem(kmscPopupMenu, c, MakeMenuItemInfo(r, kmicNormal, kmidsHot), 96, u"x");
    // Each glyph kind runs at three resolutions, since the box that is centred in the rectangle
    // grows with the scale and brings larger sums with it.
    for (TSeMenuGlyph g : {kmgCheckGlyph, kmgRadioGlyph, kmgSubMenuGlyph, kmgGlyph})
      for (int dpi : {0, 96, 192})
        style->MenuDrawItemGlyph(kmscPopupMenu, c, MakeMenuItemInfo(r, kmicNormal, kmidsNormal),
                                 MakeMenuGlyphInfo(r, &picture, kgfaCenter, g), dpi, u"default");
    for (TSeToolGlyph g : {ktigCheckGlyph, ktigRadioGlyph, ktigSubMenuGlyph, ktigGlyph})
      style->ToolDrawItemGlyph(ktscToolBar, c, MakeToolItemInfo(r, kticNormal, mtidsNormal),
                               TSeToolGlyphInfo{r, &picture, kgfaCenter, g}, u"x");
    style->ButtonDrawGlyph(kbscButton, c, TSeButtonInfo{}, TSeGlyphInfo{r, &picture}, u"x");
    style->TabDrawGlyph(ktscTab, c, TSeTabItemInfo{}, TSeGlyphInfo{r, &picture}, u"x");
    style->HeaderDrawGlyph(khscHeader, c, TSeHeaderSectionInfo{}, TSeGlyphInfo{r, &picture}, u"x");
    style->StatusDrawGlyph(ksscStatusBar, c, TSeStatusPanelInfo{}, TSeGlyphInfo{r, &picture}, u"x");
    // Vertical text ends in a picture being drawn rather than in a text call, so both orientations
    // have to meet the extreme rectangles.
    for (TSeTextAlign2 a : {ktxaTopLeft, ktxaMiddleCenter, ktxaBottomRight})
      for (TSeTextOrientation o : {ktxoHorizontal, ktxoVerticalTop})
        style->DrawStyleText(c, TSeTextInfo{r, u"Text", a, 0, o}, 96);
  }
  const int far = kSeMaxCoordinate;
  // The rectangle is first held to plus and minus kSeMaxCoordinate and then inset by the usual 11
  // and 2. Insetting first would already overflow at the right and bottom edges.
  EXPECT_EQ(style->ToolGetClientRect(ktscToolBar, TSeToolInfo{places[0]}, u"default"),
            (TRect{-far + 11, -far + 2, far - 2, far - 2}));
  // At the largest resolution a check mark is 64 times its size: 128 stroke pairs.
  const TSeMenuItemInfo item = MakeMenuItemInfo(TRect{0, 0, 40, 40}, kmicNormal, kmidsNormal);
  const TSeMenuGlyphInfo check = MakeMenuGlyphInfo(TRect{0, 0, 40, 40}, nullptr, kgfaCenter, kmgCheckGlyph);
  TRecordingCanvas huge(100, 100);
  // Without the limit the scale would be 2147483647 div 96 = 22369621, and at two stroke pairs per
  // step the mark would take more than 44 million pairs.
  style->MenuDrawItemGlyph(kmscPopupMenu, huge, item, check, hi, u"default");
  EXPECT_EQ(StrokePairs(huge), 128);
}

// Rules of the base style no test above pins: the centre flag only for the middle-centre
// alignment, vertical middle-centre text, the menu item's fill per state, the glyphs, and
// the whole table of colour and font defaults.

TEST(StyleDrawingRules, CentreAlignmentsOtherThanMiddleCentreAddNoCentreFlag) {
  TStylePtr style = NewStyle();
  // With text of 30 x 13 in 100 x 40 the centre is (100 - 30) / 2 = 35, the middle (40 - 13) / 2 =
  // 13 after truncation, the right 70 and the bottom 27.
  struct C { TSeTextAlign2 A; int X, Y; bool Centre; } cases[] = {
      {ktxaTopCenter, 35, 0, false}, {ktxaMiddleCenter, 35, 13, true}, {ktxaBottomCenter, 35, 27, false},
      {ktxaMiddleLeft, 0, 13, false}, {ktxaTopRight, 70, 0, false}, {ktxaMiddleRight, 70, 13, false}};
  for (auto& c : cases) {
    TMeasuredCanvas canvas(200, 200);
    TSeTextInfo info{TRect{0, 0, 100, 40}, u"Text", c.A, 0, ktxoHorizontal};
    style->DrawStyleText(canvas, info, 0);
    ASSERT_EQ(canvas.Calls().size(), 1u) << canvas.Log();
    EXPECT_EQ(canvas.Calls()[0].Args[0], c.X) << int(c.A);
    EXPECT_EQ(canvas.Calls()[0].Args[1], c.Y) << int(c.A);
    EXPECT_EQ(bool(unsigned(canvas.Calls()[0].Args.back()) & DT_CENTER), c.Centre) << int(c.A);
  }
  // style flags
  TMeasuredCanvas flags(200, 200);
  // 0xFF sets the drop shadow as well. It adds no DrawText flag, so the expected value has the
  // same seven flags as the other seven styles.
  TSeTextInfo all{TRect{0, 0, 100, 40}, u"Text", ktxaTopLeft, TSeTextStyles(0xFF), ktxoHorizontal};
  style->DrawStyleText(flags, all, 0);
  EXPECT_EQ(unsigned(flags.Calls().at(0).Args.back()),
            unsigned(DT_RTLREADING | DT_NOPREFIX | DT_WORDBREAK | DT_SINGLELINE | DT_END_ELLIPSIS | DT_EXPANDTABS |
                     DT_WORD_ELLIPSIS));
}

TEST(StyleDrawingRules, VerticalMiddleCentre) {
  TStylePtr style = NewStyle();
  TMeasuredCanvas canvas(200, 200);
  TSeTextInfo info{TRect{0, 0, 100, 40}, u"Text", ktxaMiddleCenter, 0, ktxoVerticalTop};
  style->DrawStyleText(canvas, info, 0);
  std::string log = canvas.Log();
  bool found = false;
  for (const TCanvasCall& c : canvas.Calls())
    if (c.Name == "TransparentDraw" || c.Name == "AlphaDraw" || c.Name == "StretchDraw") {
      // The width and height change places: 13 pixels across and 30 + 4 = 34 down. Centred, that
      // is (100 - 13) / 2 = 43 to 56 and (40 - 34) / 2 = 3 to 37.
      EXPECT_EQ(std::vector<int>(c.Args.begin(), c.Args.begin() + 4), (std::vector<int>{43, 3, 56, 37})) << log;
      found = true;
    }
  // The comparison sits inside a condition, so without this check a log with no picture call at
  // all would pass.
  EXPECT_TRUE(found) << log;
}

TEST(StyleDrawingRules, MenuItemFillByState) {
  TStylePtr style = NewStyle();
  // kmidsUnused shares the fill of kmidsNormal. The frame checked below has the same colour in all
  // four states, so the fill alone tells them apart.
  struct C { TSeMenuItemDrawState S; const char* Hex; } cases[] = {
      {kmidsDisabled, "FFFFFF"}, {kmidsSelected, "808080"}, {kmidsNormal, "C0C0C0"}, {kmidsUnused, "C0C0C0"}};
  for (auto& c : cases) {
    TRecordingCanvas item(100, 100);
    style->MenuDrawItem(kmscPopupMenu, item, MakeMenuItemInfo(TRect{0, 0, 60, 20}, kmicNormal, c.S), 96, u"x");
    ASSERT_EQ(item.Calls().size(), 2u) << item.Log();
    EXPECT_NE(item.Calls()[0].State.find(c.Hex), std::string::npos) << item.Log();
    EXPECT_NE(item.Calls()[1].State.find("0000FF"), std::string::npos) << item.Log();
  }
  TRecordingCanvas other(100, 100);
  style->MenuDrawItem(kmscPopupMenu, other, MakeMenuItemInfo(TRect{0, 0, 60, 20}, kmicSpace, kmidsNormal), 96, u"x");
  // A kmicSpace item is left blank: neither the fill nor the frame is drawn.
  EXPECT_TRUE(other.Calls().empty());
}

TEST(StyleDrawingRules, SubMenuArrowAndRadioGlyphs) {
  TStylePtr style = NewStyle();
  const TSeMenuItemInfo item = MakeMenuItemInfo(TRect{0, 0, 40, 40}, kmicNormal, kmidsNormal);
  // The 16-pixel box centred in (0, 0, 40, 40) is (12, 12, 28, 28); the arrow of size 3 is
  // anchored at (28 - 6, 12 + 8).
  TRecordingCanvas arrow(100, 100);
  style->MenuDrawItemGlyph(kmscPopupMenu, arrow, item,
                           MakeMenuGlyphInfo(TRect{0, 0, 40, 40}, nullptr, kgfaCenter, kmgSubMenuGlyph), 96,
                           u"default");
  ASSERT_FALSE(arrow.Calls().empty());
  // The starting values lie outside the 100 x 100 canvas, so the first point replaces them, and a
  // log without line calls cannot match the expected 22.
  int left = 1000, top = 1000, bottom = -1000;
  for (const TCanvasCall& c : arrow.Calls())
    if (c.Name == "MoveTo" || c.Name == "LineTo") {
      left = std::min(left, c.Args[0]);
      top = std::min(top, c.Args[1]);
      bottom = std::max(bottom, c.Args[1]);
    }
  // The leftmost point is the anchor, 28 - 6 = 22. The rows are checked more loosely: the arrow
  // just has to span the anchor's row, 12 + 8 = 20.
  EXPECT_EQ(left, 22) << arrow.Log();
  EXPECT_LE(top, 20);
  EXPECT_GE(bottom, 20);
  // At 192 dpi the radio dot is 12 pixels, centred, with the radius 2 + 6.
  TRecordingCanvas radio(100, 100);
  style->MenuDrawItemGlyph(kmscPopupMenu, radio, item,
                           MakeMenuGlyphInfo(TRect{0, 0, 40, 40}, nullptr, kgfaCenter, kmgRadioGlyph), 192,
                           u"default");
  ASSERT_EQ(radio.Calls().size(), 1u);
  EXPECT_EQ(radio.Calls()[0].Name, "RoundRect");
  // Centring gives (40 - 12) / 2 = 14 and 14 + 12 = 26 on both axes.
  EXPECT_EQ(radio.Calls()[0].Args, (std::vector<int>{14, 14, 26, 26, 8, 8})) << radio.Log();
  // A negative resolution draws the mark at 16 pixels and scale 1.
  TRecordingCanvas neg(100, 100);
  style->MenuDrawItemGlyph(kmscPopupMenu, neg, item,
                           MakeMenuGlyphInfo(TRect{0, 0, 40, 40}, nullptr, kgfaCenter, kmgCheckGlyph), -500,
                           u"default");
  EXPECT_EQ(neg.Calls().at(0).Args, (std::vector<int>{16, 21})) << neg.Log();
}

TEST(StyleDrawingRules, BaseDefaultsTable) {
  TStylePtr style = NewStyle();
  // The disabled entries do not follow one rule: a disabled edit turns to the button face, while a
  // disabled combo box and list box keep the window colour.
  const std::pair<TSeStyleColor, TColor> colours[] = {
      {ktcWindow, clSilver}, {ktcButton, clBtnFace}, {ktcButtonHot, clBtnFace}, {ktcButtonPressed, clBtnFace},
      {ktcButtonFocused, clBtnFace}, {ktcButtonDisabled, clBtnFace}, {ktcListBox, clWindow}, {ktcTreeView, clWindow},
      {ktcGrid, clWindow}, {ktcPanel, clBtnFace}, {ktcPanelDisabled, clBtnFace}, {ktcEdit, clWindow},
      {ktcEditDisabled, clBtnFace}, {ktcHintGradientBase, clInfoBk}, {ktcBorder, clWindowFrame},
      {ktcCategoryButtons, clBtnFace}, {ktcCategoryPanelGroup, 0xA4A0A0}, {ktcComboBox, clWindow},
      {ktcComboBoxDisabled, clWindow}, {ktcGenericGradientBase, 0xF0F0F0}, {ktcGenericGradientEnd, clSilver},
      {ktcListBoxDisabled, clWindow}, {ktcListView, clWindow}};
  for (auto& [c, v] : colours) EXPECT_EQ(style->Colors().GetColor(c), v) << int(c);
  // Disabled text is grey for buttons, group boxes, windows, edits, menus and tool items, but
  // black for check boxes, radio buttons and static text.
  struct F { TSeStyleFont Font; unsigned Style; TColor Colour; } fonts[] = {
      {ktfCaptionTextNormal, fsBold, clWhite}, {ktfCaptionTextInactive, fsBold, clSilver},
      {ktfSmCaptionTextNormal, fsBold, clWhite}, {ktfSmCaptionTextInactive, fsBold, clSilver},
      {ktfButtonTextNormal, 0, clBlack}, {ktfButtonTextFocused, 0, clBlack}, {ktfButtonTextDisabled, 0, clBtnShadow},
      {ktfCheckBoxTextNormal, 0, clBlack}, {ktfCheckBoxTextDisabled, 0, clBlack}, {ktfRadioButtonTextDisabled, 0, clBlack},
      {ktfGroupBoxTextNormal, 0, clBlack}, {ktfGroupBoxTextDisabled, 0, clBtnShadow}, {ktfWindowTextNormal, 0, clBlack},
      {ktfWindowTextDisabled, 0, clBtnShadow}, {ktfStaticTextHot, 0, clBlack}, {ktfStaticTextDisabled, 0, clBlack},
      {ktfEditBoxTextNormal, 0, clBlack}, {ktfEditBoxTextHot, 0, clBlack}, {ktfEditBoxTextSelected, 0, clWhite},
      {ktfEditBoxTextDisabled, 0, clBtnShadow}, {ktfMenuItemTextDisabled, 0, clBtnShadow},
      {ktfToolItemTextDisabled, 0, clBtnShadow}, {ktfPopupMenuItemTextDisabled, 0, clBtnShadow},
      {ktfHeaderSectionTextHot, 0, clBlack}};
  for (auto& f : fonts) {
    const nx_styles::TFont& font = style->Fonts().GetFont(f.Font);
    EXPECT_EQ(font.Name(), u"Tahoma") << int(f.Font);
    EXPECT_EQ(font.Size(), 8) << int(f.Font);
    EXPECT_EQ(unsigned(font.Style()), f.Style) << int(f.Font);
    EXPECT_EQ(font.Color(), f.Colour) << int(f.Font);
  }
}

}  // namespace
