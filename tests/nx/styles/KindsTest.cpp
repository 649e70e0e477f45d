// The style-object kinds: nine-slice and whole-picture drawing, resolution variants and
// scaling, per-state pictures, fonts and colours, system buttons, regions, the link and
// roll objects.
#include "platform/widgets/kernel/Forms.h"
#include "tests/nx/styles/StyleTestSupport.h"

namespace {

using namespace styles_test;
using namespace nx_graphics;
using nx_graphics::TCanvasCall;
using nx_styles::TFont;

// Draws style objects one at a time and checks the result either as canvas calls with their
// rectangles or as pixels of a small surface. An object is made, its links are given a picture
// name and rectangle, Load resolves them against the fixture's pictures, then bounds and state are
// applied and Draw is called with a resolution. Many checks after a drawing confirm that pictures,
// fonts, states or bounds swapped in for it are back. Two fixtures serve the tests: this one, and
// a later one that adds a third picture and a helper reading the centre pixel.
class StyleKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registered();
    // The order matters: tests compare resolved links with GetImage(0), which has to be the Button
    // picture. The two body colours differ so that one pixel tells which picture was drawn.
    fPictures.Add(ButtonPicture(u"Button", Raw(120, 150, 200)));
    fPictures.Add(ButtonPicture(u"Hot", Raw(250, 200, 80)));
  }
  // An object made without an owner goes into fOwned and is freed with the fixture. One made with
  // an owner is left to that owner; storing it here too would free it twice.
  template <class T>
  T* Make(const String& AName, TSeStyleObject* AOwner = nullptr) {
    T* o = new T(AOwner);
    o->SetName(AName);
    if (!AOwner) fOwned.emplace_back(o);
    return o;
  }
  // Links ALink to the picture by name and rectangle, as a stored link is.
  static void Link(TseBitmapLink& ALink, const String& APicture, const TRect& ARect = TRect{0, 0, 12, 12}) {
    ALink.SetName(APicture);
    ALink.SetRect(ARect);
  }
  // The picture list must be assigned before AfterLoad, which looks the links up by name. Set the
  // links first, and call this on the root when there are children, as the resolution variant test
  // does with its parent.
  void Load(TSeStyleObject* AObject) {
    AObject->AssignBitmaps(&fPictures);
    AObject->AfterLoad();
  }
  // Objects are released through TObject::Free, so the smart pointers need this deleter in place
  // of the default delete.
  struct TFree {
    void operator()(TObject* o) const { TObject::Free(o); }
  };
  // Members are destroyed in reverse order, so fOwned goes first and the objects that point at
  // these pictures are gone before the list is.
  TseBitmapList fPictures;
  std::vector<std::unique_ptr<TObject, TFree>> fOwned;
};

// Destination and source rectangles of every picture drawn.
std::vector<std::vector<int>> Parts(const TRecordingCanvas& ACanvas) {
  std::vector<std::vector<int>> parts;
  // Fills and text are skipped, so an empty result does not mean that nothing was drawn. The first
  // eight arguments are the destination and source rectangles; AlphaDraw has more after them,
  // which are cut off here.
  for (const TCanvasCall& c : ACanvas.Calls())
    if (c.Name == "StretchDraw" || c.Name == "TransparentDraw" || c.Name == "AlphaDraw")
      parts.push_back(std::vector<int>(c.Args.begin(), c.Args.begin() + 8));
  return parts;
}

TEST_F(StyleKindsTest, NineSliceDrawsCornersNaturalAndStretchesEdgesAndCentre) {
  auto* o = Make<TSeBitmapObject>(u"Button");
  // The link says "button" and the picture is called "Button": the lookup ignores case.
  Link(o->Bitmap(), u"button");
  o->SetMarginLeft(4);
  o->SetMarginTop(4);
  o->SetMarginRight(4);
  o->SetMarginBottom(4);
  o->SetTileStyle(tsStretch);
  o->SetBorderTileStyle(tsTile);
  Load(o);
  EXPECT_EQ(o->Bitmap().Image(), fPictures.GetImage(0)) << "AfterLoad resolves the link by name";
  EXPECT_TRUE(o->Bitmap().MaskedAngles()) << "the key-colour corner pixels";
  EXPECT_FALSE(o->Bitmap().MaskedBorder());
  EXPECT_FALSE(o->Bitmap().Masked());
  // Margins of 4 leave a 4 x 4 middle of the 12 x 12 picture. On this 40 x 20 object the centre
  // becomes 40 - 8 = 32 by 20 - 8 = 12, while the corners keep their 4 x 4.
  o->ApplyBounds(TRect{100, 50, 140, 70});
  TRecordingCanvas canvas(300, 300);
  o->Draw(canvas, kNullRect, 96);
  // The comparison is ordered: centre, then edges, then corners. The call indexes checked below
  // depend on it, since index 0 is the centre and index 5 the first corner after four edges.
  const std::vector<std::vector<int>> expected = {
      {104, 54, 136, 66, 4, 4, 8, 8},                                    // centre 32 x 12
      {104, 50, 136, 54, 4, 0, 8, 4},  {104, 66, 136, 70, 4, 8, 8, 12},  // top and bottom 32 x 4
      {100, 54, 104, 66, 0, 4, 4, 8},  {136, 54, 140, 66, 8, 4, 12, 8},  // left and right 4 x 12
      {100, 50, 104, 54, 0, 0, 4, 4},  {136, 50, 140, 54, 8, 0, 12, 4},  // corners 4 x 4
      {100, 66, 104, 70, 0, 8, 4, 12}, {136, 66, 140, 70, 8, 8, 12, 12}};
  EXPECT_EQ(Parts(canvas), expected) << canvas.Log();
  EXPECT_EQ(canvas.Calls()[0].Name, "StretchDraw") << "opaque parts are copied";
  EXPECT_EQ(canvas.Calls()[5].Name, "AlphaDraw") << "masked corners are blended";
  // The image belongs to the list and can be linked by other objects, so a blend flag left on by
  // the corners would change how those are drawn.
  EXPECT_FALSE(fPictures.GetImage(0)->AlphaBlend()) << "the picture's flags come back";
  EXPECT_EQ(o->GetBounds(), (TRect{100, 50, 140, 70}));
}

TEST_F(StyleKindsTest, WholePictureTilesClippedAndColourNoneDrawsNoPicture) {
  auto* o = Make<TSeBitmapObject>(u"Tiles");
  Link(o->Bitmap(), u"Button", TRect{0, 0, 10, 10});
  Load(o);
  o->ApplyBounds(TRect{0, 0, 25, 12});
  TRecordingCanvas canvas(100, 100);
  // The 25 x 12 object needs three columns and two rows of 10 x 10 tiles. The clip spans x 0 to 5
  // and y 8 to 11, so it meets column 0 in both rows. Tiles are not trimmed to the clip, but the
  // second row is cut at the object's bottom edge, 12, and takes 2 source rows.
  o->Draw(canvas, TRect{0, 8, 5, 11}, 96);  // meets the first column only
  EXPECT_EQ(Parts(canvas), (std::vector<std::vector<int>>{{0, 0, 10, 10, 0, 0, 10, 10}, {0, 10, 10, 12, 0, 0, 10, 2}}));

  // Without margins, clNone suppresses the picture but not the text, which is why the call list is
  // checked apart from the picture list.
  o->SetColor(clNone);
  o->SetText(u"Len text");
  TRecordingCanvas plain(100, 100);
  o->Draw(plain, kNullRect, 96);
  EXPECT_TRUE(Parts(plain).empty()) << plain.Log();
  EXPECT_FALSE(plain.Calls().empty()) << "the text is drawn";
  // With margins the colour plays no part.
  o->SetMarginLeft(2);
  TRecordingCanvas nine(100, 100);
  o->Draw(nine, kNullRect, 96);
  EXPECT_FALSE(Parts(nine).empty());
}

TEST_F(StyleKindsTest, UnassignedPicturesAndMaskOnlyObjectsDrawNothing) {
  auto* o = Make<TSeBitmapObject>(u"None");
  Link(o->Bitmap(), u"missing");
  Load(o);
  o->ApplyBounds(TRect{0, 0, 20, 20});
  TRecordingCanvas canvas(50, 50);
  o->Draw(canvas, kNullRect, 96);
  EXPECT_TRUE(canvas.Calls().empty());
  EXPECT_FALSE(o->GetRegion()) << "no picture, no region";
  EXPECT_EQ(o->Bitmap().Name(), u"missing") << "an unresolved link keeps its stored name";

  // The mask object is drawn on the canvas used above, which is still empty, so any call it made
  // would show. It contributes a region instead of pixels.
  auto* mask = Make<TSeBitmapObject>(u"Mask");
  Link(mask->Bitmap(), u"Button");
  mask->SetKind(skMaskOnly);
  mask->SetTileStyle(tsStretch);
  Load(mask);
  // The bounds match the picture's 12 x 12, so one picture pixel covers one region pixel: (10, 20)
  // is the picture's corner pixel and (11, 20) its right neighbour.
  mask->ApplyBounds(TRect{10, 20, 22, 32});
  mask->Draw(canvas, kNullRect, 96);
  EXPECT_TRUE(canvas.Calls().empty());
  const std::optional<TRegion> r = mask->GetRegion();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Bounds(), (TRect{10, 20, 22, 32}));
  EXPECT_FALSE(r->Contains(10, 20)) << "the key-colour corner is outside";
  EXPECT_TRUE(r->Contains(11, 20));
  EXPECT_EQ(mask->Kind(), skMaskOnly);
  EXPECT_EQ(mask->GetBounds(), (TRect{10, 20, 22, 32}));
  // With the same picture and bounds, skClient gives the full rectangle, corner included. The kind
  // alone decides whether the key colour cuts into the region.
  mask->SetKind(skClient);
  EXPECT_EQ(mask->GetRegion()->Rects(), (std::vector<TRect>{{10, 20, 22, 32}}));
}

TEST_F(StyleKindsTest, ButtonObjectPicksThePictureOfItsState) {
  auto* b = Make<TSeButtonObject>(u"Btn");
  Link(b->Bitmap(), u"Button");
  Link(b->BitmapHot(), u"Hot");
  Load(b);
  b->ApplyBounds(TRect{0, 0, 12, 12});
  // Hot has a picture of its own; pressed has none and draws the normal one.
  TSurface s(12, 12), pressed(12, 12);
  TRasterCanvas hotCanvas(s), pressedCanvas(pressed);
  b->ApplyState(ssHot);
  b->Draw(hotCanvas, kNullRect, 96);
  b->ApplyState(ssPressed);
  b->Draw(pressedCanvas, kNullRect, 96);
  EXPECT_EQ(PixelToColor(s.Pixel(6, 6)), RGB(250, 200, 80));
  EXPECT_EQ(PixelToColor(pressed.Pixel(6, 6)), RGB(120, 150, 200));
  EXPECT_EQ(b->Bitmap().Image(), fPictures.GetImage(0)) << "the substitution lasts one drawing";
}

TEST_F(StyleKindsTest, DpiVariantDrawsInsteadWithTheObjectsStateAndBounds) {
  auto* parent = Make<TSeStyleObject>(u"Parent");
  auto* b = Make<TSeButtonObject>(u"Btn", parent);
  Link(b->Bitmap(), u"Button");
  // The suffix 15x marks the sibling for 144 dpi, that is 144 / 96 = 1.5. It is found by name next
  // to the object, so both need the same parent.
  auto* b15 = Make<TSeButtonObject>(u"Btn15x", parent);
  Link(b15->Bitmap(), u"Hot");
  Load(parent);
  b->ApplyBounds(TRect{5, 5, 17, 17});
  b->ApplyState(ssFocused);
  auto centreAt144 = [&] {
    TSurface s(30, 30);
    TRasterCanvas canvas(s);
    b->Draw(canvas, kNullRect, 144);
    // Pixel 11 is the middle of the bounds, (5 + 17) / 2, and stays inside the picture whether it
    // is drawn at 12 or at 18 pixels.
    return PixelToColor(s.Pixel(11, 11));
  };
  const TColor variant = RGB(250, 200, 80);
  EXPECT_EQ(centreAt144(), variant) << "the 144-dpi picture";
  // The variant is handed the object's bounds and state for its drawing and keeps them afterwards.
  EXPECT_EQ(b15->GetBounds(), b->GetBounds());
  EXPECT_EQ(b15->State(), ssFocused);
  // Between drawings the variant follows the tree: renamed away, named again, freed.
  b15->SetName(u"Spare");
  const TColor own = centreAt144();  // the object's own picture, resampled
  EXPECT_NE(own, variant) << "renamed away: the object's own picture";
  b15->SetName(u"Btn15x");
  EXPECT_EQ(centreAt144(), variant) << "named again";
  // Freeing the variant between two drawings must be noticed: a pointer kept from the drawing
  // before would now refer to a freed object.
  TObject::Free(b15);
  EXPECT_EQ(centreAt144(), own) << "freed: the object's own picture";
}

TEST_F(StyleKindsTest, ScaledDrawingResamplesTheLinkForTheResolution) {
  auto* o = Make<TSeBitmapObject>(u"Arrow");
  Link(o->Bitmap(), u"Button");
  o->SetTileStyle(tsCenter);
  Load(o);
  o->ApplyBounds(TRect{0, 0, 30, 30});
  TRecordingCanvas canvas(100, 100);
  o->Draw(canvas, kNullRect, 144);
  ASSERT_EQ(canvas.Calls().size(), 1u) << canvas.Log();
  // 12 x 12 at 144 dpi is 18 x 18, centred in the 45-pixel frame that 30 pixels become,
  // which itself is centred on the object: (30 - 45) / 2 + (45 - 18) / 2 = -7 + 13 = 6.
  EXPECT_EQ(canvas.Calls()[0].Name, "AlphaDraw");
  // Both divisions drop the fraction, -15 / 2 to -7 and 27 / 2 to 13. The picture lands on 6 to
  // 24, whose middle, 15, is also the middle of the 30-pixel object. The source is 18 x 18 because
  // the picture is resampled before it is drawn.
  EXPECT_EQ(canvas.Calls()[0].Args, (std::vector<int>{6, 6, 24, 24, 0, 0, 18, 18, 255, 1}));
}

TEST_F(StyleKindsTest, CentreStripScalesItsWidthAndMargins) {
  auto* o = Make<TSeBitmapObject>(u"Strip");
  Link(o->Bitmap(), u"Button");
  o->SetTileStyle(tsVertCenterStretch);
  o->SetMarginTop(4);
  o->SetMarginBottom(4);
  Load(o);
  o->ApplyBounds(TRect{0, 0, 20, 40});
  TRecordingCanvas canvas(100, 100);
  o->Draw(canvas, kNullRect, 192);
  // Width 20 becomes 40, Left moves by (20 - 40) / 2 = -10; the 12-pixel strip becomes 24
  // wide, centred in the 40-pixel frame: x from -10 + 8 = -2 to 22; margins 8.
  const std::vector<std::vector<int>> parts = Parts(canvas);
  ASSERT_FALSE(parts.empty()) << canvas.Log();
  // The height is not scaled: the centre runs from the scaled top margin, 8, to 40 - 8 = 32. The
  // source rows 8 to 16 are the middle of the 24-pixel resampled strip between its two margins of
  // 8.
  EXPECT_EQ(parts[0], (std::vector<int>{-2, 8, 22, 32, 0, 8, 24, 16})) << canvas.Log();
  EXPECT_EQ(o->GetBounds(), (TRect{0, 0, 20, 40})) << "the object's place comes back";
}

TEST_F(StyleKindsTest, SystemButtonVisibilityFollowsWindowStateAndButtons) {
  auto* restore = Make<TSeSystemButton>(u"Restore");
  EXPECT_EQ(restore->Kind(), skSysButton);
  restore->SetAction(sbaRestore);
  restore->ApplyState(ssMaximized);
  restore->ApplySysButtons(WindowButton(kwbMaxRestore));
  EXPECT_TRUE(restore->Visible());
  // Applying a window state works the visibility out again, so what ApplySysButtons granted in the
  // maximized state does not carry over.
  restore->ApplyState(ssNormal);
  EXPECT_FALSE(restore->Visible());
  restore->ApplySysButtons(WindowButton(kwbMaxRestore));
  EXPECT_FALSE(restore->Visible()) << "kwbMaxRestore counts only while maximized";
  // The state is still ssNormal here, so kwbMinRestore shows the button in a state where
  // kwbMaxRestore does not.
  restore->ApplySysButtons(WindowButton(kwbMinRestore));
  EXPECT_TRUE(restore->Visible());

  struct TCase {
    TSeAction Action;
    TSeState State;
    bool Visible;
  };
  const TCase cases[] = {
      {sbaClose, ssMinimized, true},     {sbaMinimize, ssMinimized, false}, {sbaMinimize, ssNormal, true},
      {sbaMaximize, ssMaximized, false}, {sbaMaximize, ssRollup, true},     {sbaRollUp, ssRollup, false},
      {sbaRollDown, ssRollup, true},     {sbaRollDown, ssNormal, false},    {sbaTray, ssMaximized, true},
  };
  for (const TCase& c : cases) {
    auto* b = Make<TSeSystemButton>(u"B");
    b->SetAction(c.Action);
    // Starting hidden gives the true cases their weight: the button can become visible only if
    // ApplyState makes it so. The false cases pass as well if the state leaves the flag alone.
    b->SetVisible(false);
    b->ApplyState(c.State);
    EXPECT_EQ(b->Visible(), c.Visible) << int(c.Action) << " in " << int(c.State);
  }
  // Help stays hidden when the window offers just the close button, and the hot state afterwards
  // must not bring it back.
  auto* help = Make<TSeSystemButton>(u"Help");
  help->SetAction(sbaHelp);
  help->ApplySysButtons(WindowButton(kwbClose));
  EXPECT_FALSE(help->Visible());
  help->ApplyState(ssHot);  // not a window state: unchanged
  EXPECT_FALSE(help->Visible());
}

TEST_F(StyleKindsTest, SystemMenuButtonDrawsTheApplicationIconOnForms) {
  auto* icon = Make<TSeSystemButton>(u"Icon");
  icon->SetAction(sbaSysMenu);
  icon->ApplyBounds(TRect{4, 3, 24, 23});
  TRecordingCanvas none(50, 50);
  icon->Draw(none, kNullRect, 96);
  EXPECT_TRUE(none.Calls().empty()) << "not on a form";
  auto* form = NxCreate<nx_widgets::TForm>(nullptr);
  // The parent control decides whether there is an icon: the same object drew nothing a moment
  // ago. The icon starts at the object's left edge, 4, and its width is kSmallIconSize, not the
  // width of the bounds.
  icon->AttachParentControl(form);
  TRecordingCanvas canvas(50, 50);
  icon->Draw(canvas, kNullRect, 96);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  EXPECT_EQ(canvas.Calls()[0].Name, "AlphaDraw");
  EXPECT_EQ(canvas.Calls()[0].Args[2] - canvas.Calls()[0].Args[0], kSmallIconSize);
  EXPECT_EQ(canvas.Calls()[0].Args[0], 4);
  // Detach before freeing the form. The button lives until the fixture is torn down and would
  // otherwise outlast the control it is attached to.
  icon->AttachParentControl(nullptr);
  TObject::Free(form);
}

TEST_F(StyleKindsTest, SystemButtonStatesSwapPicturesAndChildStatesForOneDrawing) {
  auto* close = Make<TSeSystemButton>(u"Close");
  Link(close->Bitmap(), u"Button");
  Link(close->BitmapHot(), u"Hot");
  auto* glyph = Make<TSeTextObject>(u"Glyph", close);
  Load(close);
  close->ApplyBounds(TRect{0, 0, 12, 12});
  // Active and hover are set together. The hover picture has to win, and the active flag has to be
  // unchanged after the drawing.
  close->ApplyActive(true);
  close->SetButtonState(sbsHover);
  TSurface s(12, 12);
  TRasterCanvas canvas(s);
  close->Draw(canvas, kNullRect, 96);
  EXPECT_EQ(PixelToColor(s.Pixel(6, 6)), RGB(250, 200, 80));
  EXPECT_TRUE(close->Active()) << "the active flag comes back";
  EXPECT_EQ(glyph->State(), ssNormal);
  // The same surface is drawn again. The hover colour is still on it, so the normal colour at the
  // centre proves that this second drawing covered it.
  close->SetButtonState(sbsDown);  // no pressed picture: the normal one
  close->Draw(canvas, kNullRect, 96);
  EXPECT_EQ(PixelToColor(s.Pixel(6, 6)), RGB(120, 150, 200));
}

TEST_F(StyleKindsTest, StateFontsAndColoursLastForOneDrawing) {
  auto* active = Make<TSeActiveObject>(u"A");
  active->ApplyBounds(TRect{0, 0, 10, 10});
  active->SetColor(clWhite);
  active->SetActiveColor(clRed);
  active->ApplyState(ssHot);
  // The addresses are compared, so the hot state must hand out the active font itself and not an
  // equal copy.
  EXPECT_EQ(&active->CurrentFont(), &active->ActiveFont());
  TRecordingCanvas canvas(20, 20);
  active->Draw(canvas, kNullRect, 96);
  // The recorded state holds colours in blue, green, red order: clRed appears as 0000FF, and
  // clBlue further down as FF0000.
  EXPECT_NE(canvas.Calls().at(0).State.find("0000FF"), std::string::npos) << canvas.Log();
  EXPECT_EQ(active->Color(), clWhite);

  auto* colour = Make<TSeColorButtonObject>(u"C");
  colour->ApplyBounds(TRect{0, 0, 10, 10});
  colour->SetText(u"x");
  colour->SetPressedColor(clLime);
  colour->PressedFont().SetColor(clBlue);
  colour->ApplyState(ssPressed);
  TRecordingCanvas pressed(20, 20);
  colour->Draw(pressed, kNullRect, 96);
  // Call 0 is the background in the pressed colour and call 1 the text in the pressed font, so
  // both replacements are seen within one drawing.
  EXPECT_NE(pressed.Calls().at(0).State.find("00FF00"), std::string::npos) << pressed.Log();
  EXPECT_NE(pressed.Calls().at(1).State.find("FF0000"), std::string::npos) << pressed.Log();
  EXPECT_EQ(colour->OwnFont().Color(), clWindowText) << "its own font comes back";

  auto* text = Make<TSeTextObject>(u"T");
  text->FontDisabled().SetColor(clGray);
  text->ApplyState(ssDisabled);
  EXPECT_EQ(text->CurrentFont().Color(), clGray);
  TFont f;
  // The function fills a separate font from the object and reads a different property by class:
  // FontDisabled of a text object, DisabledFont of an active object. CurrentFont of a disabled
  // active object, by contrast, stays its own font, as a later test pins.
  ApplyStateFont(f, *text, ssDisabled);
  EXPECT_EQ(f.Color(), clGray);
  ApplyStateFont(f, *active, ssDisabled);
  EXPECT_TRUE(f.SameAs(active->DisabledFont()));
}

TEST_F(StyleKindsTest, TextObjectDrawsItsChildrenUnscaled) {
  auto* t = Make<TSeTextObject>(u"T");
  t->ApplyBounds(TRect{0, 0, 40, 40});
  auto* small = Make<TSeStyleObject>(u"Mark", t);
  small->ApplyBounds(TRect{0, 0, 5, 5});
  auto* large = Make<TSeStyleObject>(u"Mark15x", t);
  large->ApplyBounds(TRect{0, 0, 8, 8});
  // At 144 dpi a scaled drawing would take Mark15x, 8 x 8, or enlarge the 5 x 5 mark. One call
  // with 5 x 5 shows that neither happens below a text object, which itself adds no call as its
  // text is empty.
  TRecordingCanvas canvas(50, 50);
  t->Draw(canvas, kNullRect, 144);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  EXPECT_EQ(canvas.Calls()[0].Args, (std::vector<int>{0, 0, 5, 5}));
}

TEST_F(StyleKindsTest, LinkObjectDrawsOnlyInDesignState) {
  auto* link = Make<TSeLinkStyleObject>(u"L");
  link->SetLinkControl(u"Grid1");
  link->ApplyBounds(TRect{0, 0, 60, 20});
  TRecordingCanvas normal(100, 100), design(100, 100);
  link->Draw(normal, kNullRect, 96);
  EXPECT_TRUE(normal.Calls().empty());
  link->ApplyState(ssDesign);
  link->Draw(design, kNullRect, 96);
  ASSERT_EQ(design.Calls().size(), 3u) << design.Log();
  EXPECT_EQ(design.Calls()[0].Name, "FillRect");
  EXPECT_EQ(design.Calls()[1].Name, "Rectangle");
  // The text drawn is the name of the linked control, not the object's own name.
  EXPECT_EQ(design.Calls()[2].Text, u"Grid1");
  EXPECT_EQ(unsigned(design.Calls()[2].Args.back()), 0x25u);
}

TEST_F(StyleKindsTest, RollPanelRollsAndUnrollsInOneStep) {
  auto* owner = Make<TSeStyleObject>(u"Owner");
  auto* panel = Make<TSeRollPanelObject>(u"Panel", owner);
  panel->ApplyBounds(TRect{100, 0, 300, 50});
  // Roll toggles. Rolled, the 200-pixel width shrinks to the roll value, so the left edge moves to
  // 300 - 20 = 280; the second call brings the stored bounds back.
  panel->SetRollValue(20);
  panel->Roll();
  EXPECT_EQ(panel->GetBounds(), (TRect{280, 0, 300, 50})) << "rkLeft keeps the right edge";
  panel->Roll();
  EXPECT_EQ(panel->GetBounds(), (TRect{100, 0, 300, 50}));
  // The kind is changed while the panel is open. rkBottom works on the height: the top edge stays
  // at 0 and the bottom moves from 50 to 20.
  panel->SetRollKind(rkBottom);
  panel->Roll();
  EXPECT_EQ(panel->GetBounds(), (TRect{100, 0, 300, 20}));
  auto* alone = Make<TSeRollPanelObject>(u"Alone");
  alone->ApplyBounds(TRect{0, 0, 50, 50});
  alone->Roll();
  EXPECT_EQ(alone->Width(), 50) << "nothing without an owner";
}

TEST_F(StyleKindsTest, KindsKeepTheirExtraPropertiesThroughRecordsAndCopies) {
  auto* b = Make<TSeSystemButton>(u"Max");
  b->SetAction(sbaMaximize);
  Link(b->Bitmap(), u"Button", TRect{1, 2, 3, 4});
  Link(b->BitmapPressed(), u"Hot", TRect{0, 0, 12, 12});
  b->ActiveFont().SetSize(12);
  auto* roll = Make<TSeRollPanelObject>(u"Roll", b);
  roll->SetRollKind(rkTop);
  roll->SetRollValue(33);
  TMemoryStream m;
  TSeStyleObject::WriteStyleObject(m, *b);
  // Reading starts at the stream's position, which writing left at the end, so it has to go back
  // to 0.
  m.SetPosition(0);
  // The record names its class, so the reader creates the derived type without being told; a plain
  // base object would make this cast fail.
  auto* back = dynamic_cast<TSeSystemButton*>(TSeStyleObject::ReadStyleObject(m, nullptr));
  ASSERT_NE(back, nullptr);
  // The root alone is stored. Its roll child came with it from the record and belongs to it.
  fOwned.emplace_back(back);
  EXPECT_EQ(back->Action(), sbaMaximize);
  EXPECT_EQ(back->Kind(), skSysButton);
  EXPECT_EQ(back->Bitmap().Rect(), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(back->BitmapPressed().Name(), u"Hot");
  EXPECT_EQ(back->ActiveFont().Size(), 12);
  auto* backRoll = dynamic_cast<TSeRollPanelObject*>(back->GetObject(0));
  ASSERT_NE(backRoll, nullptr);
  EXPECT_EQ(backRoll->RollKind(), rkTop);
  EXPECT_EQ(backRoll->RollValue(), 33);
  // The copy is taken from the object that was read, not from the first one, so its values have
  // passed through both the record and the copy. It keeps the class and brings the child along.
  TSeStyleObject* copy = back->CreateCopy(nullptr);
  fOwned.emplace_back(copy);
  auto* typed = dynamic_cast<TSeSystemButton*>(copy);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->BitmapPressed().Name(), u"Hot");
  EXPECT_EQ(dynamic_cast<TSeRollPanelObject*>(copy->GetObject(0))->RollValue(), 33);
}

// Rules of the kinds no test above pins: the active bitmap's picture and font in the pressed
// and focused states and by the active flag; the active object's flag, disabled font and
// character sets; the active style object's states; the button object's order of states; the
// roll kinds' kept edges; the system button in an inactive window; copies between classes.
class StyleKindsRules : public StyleObjectFixture {
 protected:
  void SetUp() override {
    StyleObjectFixture::SetUp();
    fPictures.Add(ButtonPicture(u"Button", Raw(120, 150, 200)));
    fPictures.Add(ButtonPicture(u"Hot", Raw(250, 200, 80)));
    fPictures.Add(ButtonPicture(u"Focus", Raw(10, 200, 10)));
  }
  static void Link(TseBitmapLink& ALink, const String& APicture) {
    ALink.SetName(APicture);
    ALink.SetRect(TRect{0, 0, 12, 12});
  }
  void Load(TSeStyleObject* AObject) {
    AObject->AssignBitmaps(&fPictures);
    AObject->AfterLoad();
  }
  // Gives the colour an object puts at the middle of a fresh 12 x 12 surface, so no earlier
  // drawing can show through. The object must be loaded and bounded to 0, 0, 12, 12 beforehand, or
  // the pixel says nothing about its picture.
  TColor Centre(TSeStyleObject* o) {
    TSurface s(12, 12);
    TRasterCanvas c(s);
    o->Draw(c, kNullRect, 96);
    return PixelToColor(s.Pixel(6, 6));
  }
  TseBitmapList fPictures;
};

TEST_F(StyleKindsRules, ActiveBitmapPressedUsesActiveBitmapButNotActiveFont) {
  auto* a = Make<TSeActiveBitmap>(u"A");
  Link(a->Bitmap(), u"Button");
  Link(a->ActiveBitmap(), u"Hot");
  Load(a);
  a->ApplyBounds(TRect{0, 0, 12, 12});
  // Picture and font do not follow the same states: pressed takes the active picture but keeps the
  // own font, while focused takes the active font. The flag set at the end brings the active
  // picture even in the normal state.
  a->ApplyState(ssPressed);
  EXPECT_EQ(Centre(a), RGB(250, 200, 80));
  EXPECT_EQ(&a->CurrentFont(), &a->OwnFont());
  a->ApplyState(ssFocused);
  EXPECT_EQ(&a->CurrentFont(), &a->ActiveFont());
  a->ApplyState(ssNormal);
  EXPECT_EQ(Centre(a), RGB(120, 150, 200));
  a->ApplyActive(true);
  EXPECT_EQ(Centre(a), RGB(250, 200, 80));
}

TEST_F(StyleKindsRules, ActiveObjectActiveFlagAndDisabled) {
  auto* a = Make<TSeActiveObject>(u"A");
  a->ApplyBounds(TRect{0, 0, 10, 10});
  a->SetColor(clWhite);
  a->SetActiveColor(clRed);
  a->ApplyActive(true);
  TRecordingCanvas c(20, 20);
  a->Draw(c, kNullRect, 96);
  ASSERT_FALSE(c.Calls().empty());
  EXPECT_NE(c.Calls().at(0).State.find("0000FF"), std::string::npos) << c.Log();
  a->ApplyActive(false);
  a->ApplyState(ssDisabled);
  EXPECT_EQ(&a->CurrentFont(), &a->OwnFont());
  // The character set spreads to the active font but not to the disabled one, so a disabled text
  // needs its own set.
  a->SetCharset(7);
  EXPECT_EQ(a->ActiveFont().Charset(), 7);
  EXPECT_NE(a->DisabledFont().Charset(), 7);
}

TEST_F(StyleKindsRules, ActiveStyleObjectPressedAndActiveAreNotActive) {
  auto* a = Make<TSeActiveStyleObject>(u"A");
  a->ApplyBounds(TRect{0, 0, 10, 10});
  a->SetColor(clWhite);
  a->SetActiveColor(clRed);
  // Pressed state and active flag are applied together, and neither brings the active colour in
  // this class. TSeActiveObject, in the test before, turns red from the flag alone.
  a->ApplyState(ssPressed);
  a->ApplyActive(true);
  TRecordingCanvas c(20, 20);
  a->Draw(c, kNullRect, 96);
  ASSERT_FALSE(c.Calls().empty());
  EXPECT_EQ(c.Calls().at(0).State.find("0000FF"), std::string::npos) << c.Log();
  a->SetCharset(9);
  EXPECT_NE(a->ActiveFont().Charset(), 9);
  auto* cb = Make<TSeColorButtonObject>(u"C");
  // Setting the character set reaches the hot and disabled fonts of the text object below, but not
  // the hot font of this class. Code that changes it must know which class it holds.
  cb->SetCharset(9);
  EXPECT_NE(cb->HotFont().Charset(), 9);
  auto* t = Make<TSeTextObject>(u"T");
  t->SetCharset(9);
  EXPECT_EQ(t->FontHot().Charset(), 9);
  EXPECT_EQ(t->FontDisabled().Charset(), 9);
}

TEST_F(StyleKindsRules, ButtonObjectFocusedBeforeHot) {
  auto* b = Make<TSeButtonObject>(u"B");
  Link(b->Bitmap(), u"Button");
  Link(b->BitmapHot(), u"Hot");
  Link(b->BitmapFocused(), u"Focus");
  // Disabled borrows the Hot picture, which neither the normal nor the focused link uses, so its
  // colour at the end shows that the disabled state does not stay on those two.
  Link(b->BitmapDisabled(), u"Hot");
  Load(b);
  b->ApplyBounds(TRect{0, 0, 12, 12});
  b->ApplyState(ssFocused);
  EXPECT_EQ(Centre(b), RGB(10, 200, 10));
  b->ApplyState(ssDisabled);
  EXPECT_EQ(Centre(b), RGB(250, 200, 80));
}

TEST_F(StyleKindsRules, RollKindsKeepTheirEdge) {
  auto* owner = Make<TSeStyleObject>(u"Owner");
  // The panel is 200 x 50 and rolls to 20. The named side is the one that moves: rkTop keeps the
  // bottom edge and puts the top at 60 - 20 = 40, while rkRight keeps the left edge and ends at
  // 100 + 20 = 120.
  struct C { TSeRollKind K; TRect After; } cases[] = {
      {rkTop, {100, 40, 300, 60}}, {rkRight, {100, 10, 120, 60}}, {rkBottom, {100, 10, 300, 30}}, {rkLeft, {280, 10, 300, 60}}};
  for (auto& c : cases) {
    auto* p = Make<TSeRollPanelObject>(u"P", owner);
    p->ApplyBounds(TRect{100, 10, 300, 60});
    p->SetRollKind(c.K);
    p->SetRollValue(20);
    p->Roll();
    EXPECT_EQ(p->GetBounds(), c.After) << int(c.K);
    p->Roll();
    EXPECT_EQ(p->GetBounds(), (TRect{100, 10, 300, 60})) << int(c.K);
  }
}

TEST_F(StyleKindsRules, SystemButtonInactiveWindowDisablesChildren) {
  auto* close = Make<TSeSystemButton>(u"Close");
  Link(close->Bitmap(), u"Button");
  Link(close->ActiveBitmap(), u"Hot");
  auto* child = Make<TSeColorButtonObject>(u"Glyph", close);
  child->ApplyBounds(TRect{2, 2, 6, 6});
  child->SetColor(clWhite);
  // Lime is used nowhere else in this test, so finding 00FF00 in the log means that the child was
  // drawn as disabled.
  child->SetDisabledColor(clLime);
  Load(close);
  close->ApplyBounds(TRect{0, 0, 12, 12});
  close->ApplyActive(false);
  TRecordingCanvas c(20, 20);
  close->Draw(c, kNullRect, 96);
  EXPECT_NE(c.Log().find("00FF00"), std::string::npos) << c.Log();
  // The child is disabled just for the parent's drawing. Were the state left behind, the child
  // would stay lime in the active drawing that follows.
  EXPECT_EQ(child->State(), ssNormal);
  close->ApplyActive(true);
  close->SetButtonState(sbsNormal);
  TRecordingCanvas d(20, 20);
  close->Draw(d, kNullRect, 96);
  EXPECT_EQ(d.Log().find("00FF00"), std::string::npos) << d.Log();
}

TEST_F(StyleKindsRules, AssignFromOtherClassCopiesBaseOnly) {
  auto* a = Make<TSeActiveObject>(u"A");
  a->SetActiveColor(clRed);
  auto* s = Make<TSeActiveStyleObject>(u"S");
  s->SetActiveColor(clBlue);
  s->SetColor(clLime);
  // Source and target are different classes that both have an active colour. Assign carries over
  // what they share through their base, the plain colour, and leaves the target's active colour at
  // red.
  a->Assign(s);
  EXPECT_EQ(a->ActiveColor(), clRed);
  EXPECT_EQ(a->Color(), clLime);
  auto* b = Make<TSeBitmapObject>(u"B");
  EXPECT_TRUE(b->MaskedBorder());
  EXPECT_TRUE(b->MaskedAngles());
  // Tests above that set no tile style, such as the tiled whole picture, rest on this default.
  EXPECT_EQ(b->TileStyle(), tsTile);
  auto* sb = Make<TSeSystemButton>(u"SB");
  EXPECT_EQ(sb->OwnFont().Name(), u"Tahoma");
  EXPECT_EQ(sb->OwnFont().Size(), 8);
}


}  // namespace
