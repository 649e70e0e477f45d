// The control kinds of the loaded style: which object or child is drawn, in which state and
// where; the fonts, bounds and custom colours of named objects; the definition queries.
#include "tests/nx/styles/StyleBuilder.h"
#include "platform/graphics/MirrorCanvas.h"

#include <map>

namespace {

using namespace styles_test;

// The name with which a caller leaves the choice of object to the control kind. A panel drawn with
// it below takes the "Panel" leaf of "Container", while a panel asked for "Unknown" draws nothing.
const String kDefaultObjectName = u"default";

// Drawn answers the colour a call paints, and clNone stands for a call that paints nothing. Spin
// up is served by the "TopButton" leaf of "ScrollBar", while spin down finds no leaf of its own in
// this style and stays clNone although a childless "SpinButton" exists.
TEST(StylePainting, ButtonsSpinsAndTheirStates) {
  TFlatStyle f;
  TSeStyleObject* button = f.Top(u"Button");
  // The bounds 1, 2, 3, 4 match no rectangle drawn below, so the check at the end can tell a leaf
  // that kept its place from one stretched over the 50 x 20 button.
  f.Leaf(button, u"Face", clRed, TRect{1, 2, 3, 4});
  TSeStyleObject* scroll = f.Top(u"ScrollBar");
  f.Leaf(scroll, u"TopButton", clBlue);
  f.Top(u"SpinButton");
  // The objects are added before Done and the drawing starts after it; the other tests of this
  // fixture keep the same order.
  f.Done();
  TSeStyle& s = *f.Style;
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ButtonDraw(kbscButton, c, MakeButtonInfo({0, 0, 50, 20}, kbdsNormal), 0, kDefaultObjectName); }),
            clRed);
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ButtonDraw(kbscSpinUp, c, MakeButtonInfo({0, 0, 20, 10}, kbdsNormal), 0, kDefaultObjectName); }),
            clBlue);
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ButtonDraw(kbscSpinDown, c, MakeButtonInfo({0, 0, 20, 10}, kbdsNormal), 0, kDefaultObjectName); }),
            clNone);
  EXPECT_TRUE(s.IsButtonDefined(kbscSpinUp, kDefaultObjectName));  // the "SpinButton" object answers
  // A draw state handed to ButtonDraw, paired with the object state that the "Face" leaf must hold
  // afterwards.
  struct TCase {
    TSeButtonDrawState Draw;
    TSeState State;
  };
  // The hot variants do not simply add heat: a checked button is shown pressed but becomes normal
  // when hot, and a default button is shown focused but becomes hot. The five expected states all
  // differ, so a draw that left the state of the case before would be caught.
  const TCase states[] = {{kbdsCheckedHot, ssNormal}, {kbdsChecked, ssPressed}, {kbdsDefaultHot, ssHot},
                          {kbdsDefault, ssFocused},   {kbdsDisabled, ssDisabled}};
  // One canvas serves the whole loop because its record is not read; the checks look at the state
  // and bounds that the draw leaves on the object itself.
  TRecordingCanvas log;
  for (const TCase& c : states) {
    s.ButtonDraw(kbscButton, log, MakeButtonInfo({0, 0, 50, 20}, c.Draw), 0, kDefaultObjectName);
    EXPECT_EQ(f.Obj(u"Button\\Face")->State(), c.State) << int(c.Draw);
    EXPECT_EQ(f.Obj(u"Button\\Face")->BoundsRect(), (TRect{1, 2, 3, 4}));
  }
}

// A button's caption takes the alignment of a text object: the named one, or the top-level
// "Button" for "default"; any other object leaves the caption's own alignment.
TEST(StylePainting, ButtonTextTakesTheAlignmentOfATextObject) {
  TFlatStyle f;
  // This is the named text object whose bottom right alignment has to win over the caption's own.
  Add<TSeTextObject>(f.S(), nullptr, u"Caption")->SetTextAlign(taBottomRight);
  // Top adds an ordinary object here, not a text object, so "default" reaches a "Button" with no
  // alignment to give and the caption stays at the top left.
  f.Top(u"Button");
  f.Done();
  struct TCase {
    const char16_t* Object;
    bool BottomRight;
  };
  for (const TCase& c : {TCase{u"Caption", true}, TCase{u"default", false}}) {
    TSurface surface(100, 40, MakePixel(255, 255, 255));
    TRasterCanvas canvas(surface);
    // Black text on a white surface lets the count below take any pixel that is not white as part
    // of the letter.
    canvas.Font.Color = clBlack;
    f.Style->ButtonDrawText(kbscButton, canvas, MakeButtonInfo({0, 0, 100, 40}, kbdsNormal),
                            MakeTextInfo({0, 0, 100, 40}, u"W", 0), c.Object);
    // The names are looser than the count: left holds just the top left quarter, x below 50 and y
    // below 20, and right takes the rest. A dark pixel at 60, 10 or at 10, 30 therefore counts as
    // right.
    int left = 0, right = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x)
        if (canvas.GetPixel(x, y) != clWhite) ++(x < 50 && y < 20 ? left : right);
    // Both counters are checked, so the letter must lie wholly on one side: ink that spills over
    // from the expected quarter fails the case as well.
    EXPECT_EQ(left > 0, !c.BottomRight) << StringToUtf8(c.Object);
    EXPECT_EQ(right > 0, c.BottomRight) << StringToUtf8(c.Object);
  }
}

// The style is left incomplete on purpose of the checks: there is no "Mixed" glyph, no radio
// button, no solid progress part and no thumb for a direction, so the fallback of each kind shows
// in the result.
TEST(StylePainting, ChecksProgressTrackAndEdits) {
  TFlatStyle f;
  TSeStyleObject* check = f.Top(u"Checkbox");
  f.Leaf(check, u"Checked", clRed, TRect{0, 0, 15, 15});
  f.Leaf(check, u"Unchecked", clBlue, TRect{0, 0, 15, 15});
  TSeStyleObject* progress = f.Top(u"ProgressBar");
  f.Leaf(progress, u"BarHorz", clLime);
  TSeStyleObject* track = f.Top(u"TrackBar");
  f.Leaf(track, u"Thumb", clYellow, TRect{0, 0, 10, 20});
  f.Top(u"ComboBox");
  f.Done();
  TSeStyle& s = *f.Style;
  // The glyph size comes from the bounds of the leaf, 15 x 15, and counts as its size at 96 dots
  // per inch.
  EXPECT_EQ(s.CheckGetSize(kcscCheckBox, 96, kDefaultObjectName), (TPoint{15, 15}));
  // A resolution below 96 does not shrink the glyph: scaling by 72 / 96 would give about 11, yet
  // 15 is expected.
  EXPECT_EQ(s.CheckGetSize(kcscCheckBox, 72, kDefaultObjectName), (TPoint{15, 15}));
  // Above 96 the size grows in proportion and rounds up at the half: 15 * 144 / 96 is 22.5, which
  // becomes 23.
  EXPECT_EQ(s.CheckGetSize(kcscCheckBox, 144, kDefaultObjectName), (TPoint{23, 23}));
  // No object of this style describes a radio button, so the kind answers a size of its own, 13 x
  // 13. It scales by the same rule: 13 * 144 / 96 is 19.5, which becomes 20.
  EXPECT_EQ(s.CheckGetSize(kcscRadioButton, 96, kDefaultObjectName), (TPoint{13, 13}));
  EXPECT_EQ(s.CheckGetSize(kcscRadioButton, 144, kDefaultObjectName), (TPoint{20, 20}));
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.CheckDraw(kcscCheckBox, c, MakeCheckInfo({0, 0, 31, 31}, kcdsUncheckedHot), 0, kDefaultObjectName); }),
            clBlue);
  // The glyph is centred at its own size and not stretched: (31 - 15) / 2 is 8, and 8 + 15 is 23.
  // The leaf was built at 0, 0, so the draw has moved it.
  EXPECT_EQ(f.Obj(u"Checkbox\\Unchecked")->BoundsRect(), (TRect{8, 8, 23, 23}));
  EXPECT_EQ(f.Obj(u"Checkbox\\Unchecked")->State(), ssHot);
  // Without a "Mixed" leaf the check box draws nothing; it does not borrow "Checked", which this
  // style does have.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.CheckDraw(kcscCheckBox, c, MakeCheckInfo({0, 0, 31, 31}, kcdsMixedNormal), 0, kDefaultObjectName); }),
            clNone);
  // Solid falls back to the bar.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ProgressDraw(kpscProgressBar, c, MakeProgressInfo({0, 0, 80, 10}, kppSolidHorz, kpdsNormal), kDefaultObjectName); }),
            clLime);
  // The generic thumb at its natural size, centred.
  TRecordingCanvas log;
  s.TrackDrawThumb(ktscTrackBar, log, MakeTrackThumbInfo({0, 0, 30, 30}, ktbmHorzTop, kttdsPressed), 0, kDefaultObjectName);
  // The 10 x 20 thumb in a 30 x 30 place gets (30 - 10) / 2 = 10 on the left and (30 - 20) / 2 = 5
  // at the top.
  EXPECT_EQ(f.Obj(u"TrackBar\\Thumb")->BoundsRect(), (TRect{10, 5, 20, 25}));
  EXPECT_EQ(f.Obj(u"TrackBar\\Thumb")->State(), ssPressed);
  // With the same childless "ComboBox" in the style, the left variant counts as defined and the
  // plain one does not, so the answer for one class cannot stand in for another of the family.
  EXPECT_FALSE(s.IsEditDefined(kescComboBox, kDefaultObjectName));
  EXPECT_TRUE(s.IsEditDefined(kescComboBoxLeft, kDefaultObjectName));
  // The style holds neither an "Edit" nor a "ScrollBar"; the two button calls must come back with
  // nothing drawn and without raising.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.EditDrawButton(kescEdit, c, MakeEditButtonInfo({0, 0, 9, 9}, kebdsNormal, kebcUpDown), 0, kDefaultObjectName); }),
            clNone);
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ScrollDrawButton(ksscScrollBar, c, MakeScrollButtonInfo({0, 0, 9, 9}, ksbdsNormal, ksbcPageUp), 0, kDefaultObjectName); }),
            clNone);
}

// Two containers with different colours tell which fallback was taken: teal can come just from
// "ScrollBox" and olive just from "Container".
TEST(StylePainting, NamedObjectsFallBackByTheirRule) {
  TFlatStyle f;
  TSeStyleObject* box = f.Top(u"ScrollBox");
  f.Leaf(box, u"Frame", clTeal);
  TSeStyleObject* container = f.Top(u"Container");
  f.Leaf(container, u"Panel", clOlive);
  f.Done();
  TSeStyle& s = *f.Style;
  // Rule 3: an unknown name draws nothing; rule 2: it falls back to the bound object.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.PanelDraw(kpscPanel, c, TSePanelInfo{{0, 0, 9, 9}}, u"Unknown"); }), clNone);
  // The object bound to a plain panel is the "Panel" leaf of "Container", hence olive.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.PanelDraw(kpscPanel, c, TSePanelInfo{{0, 0, 9, 9}}, kDefaultObjectName); }), clOlive);
  // A scroll area follows the other rule: the unknown name is replaced by the "Frame" leaf of
  // "ScrollBox", although the class asked for is a scroll bar.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ScrollDraw(ksscScrollBar, c, TSeScrollInfo{{0, 0, 9, 9}}, 0, u"Unknown"); }),
            clTeal);
  EXPECT_TRUE(s.IsPanelDefined(kpscPanel, kDefaultObjectName));
  // A header panel has no object here under the default name, but the next check shows that naming
  // an existing top-level object is enough to count as defined, whatever that object was built
  // for.
  EXPECT_FALSE(s.IsPanelDefined(kpscHeader, kDefaultObjectName));
  EXPECT_TRUE(s.IsPanelDefined(kpscHeader, u"ScrollBox"));
}

TEST(StylePainting, GroupBoxKeepsThePixelsUnderTheEraseRectangle) {
  TFlatStyle f;
  TSeStyleObject* group = f.Top(u"GroupBox");
  f.Leaf(group, u"Frame", clRed);
  f.Done();
  // The erase rectangle over a 60 x 40 canvas; the pixels inside it keep the canvas's blue,
  // all others take the frame's red. An empty or inverted rectangle keeps nothing.
  struct TCase {
    const char* Name;
    // The extreme rectangles are there because the width of the whole plane, INT_MAX - INT_MIN,
    // does not fit an int: a size taken before the rectangle is cut to the canvas would overflow.
    TRect Erase;
    // This is Erase cut to the canvas, written out by hand: 50, 30 to 1 << 20 becomes 50, 30, 60,
    // 40. Where no area is left it is TRect{}, which has to contain no pixel.
    TRect Kept;
  } cases[] = {
      {"the caption's place", TRect{10, 0, 40, 8}, TRect{10, 0, 40, 8}},
      {"empty", TRect{10, 0, 10, 8}, TRect{}},
      {"inverted", TRect{40, 8, 10, 0}, TRect{}},
      {"beyond a picture's size", TRect{-5, -5, 40000, 40000}, TRect{0, 0, 60, 40}},
      {"across the canvas's edge", TRect{50, 30, 1 << 20, 1 << 20}, TRect{50, 30, 60, 40}},
      {"the whole plane", TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, TRect{0, 0, 60, 40}},
      {"at the largest place", TRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, TRect{}},
      {"at the smallest place", TRect{INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10}, TRect{}},
  };
  for (const TCase& c : cases) {
    // Every case needs a fresh blue surface; on a reused one the red of the case before would lie
    // under the erase rectangle and be kept in place of blue.
    TSurface surface(60, 40, MakePixel(0, 0, 255));
    TRasterCanvas canvas(surface);
    f.Style->GroupDraw(kgscGroupBox, canvas, MakeGroupInfo({0, 0, 60, 40}, c.Erase, kgdsNormal), kDefaultObjectName);
    // Wrong pixels are counted and reported once per case, since a check per pixel could print up
    // to 2400 failures for one bad rectangle.
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x)
        if (canvas.GetPixel(x, y) != (c.Kept.Contains(x, y) ? clBlue : clRed)) ++wrong;
    EXPECT_EQ(wrong, 0) << c.Name;
  }
  // The kept pixels come back as they were, alpha included: half-transparent ones and the
  // fully transparent black of a fresh layer stay so.
  const TPixel halfBlue = MakePixel(0, 0, 255, 0x80), clearBlack = 0;
  TSurface surface(60, 40, halfBlue);
  // The transparent strip lies in row 4, inside the erase rectangle and between half-transparent
  // neighbours, so an implementation that blends the kept pixels back would change one or the
  // other.
  for (int x = 20; x < 30; ++x) surface.SetPixel(x, 4, clearBlack);
  TRasterCanvas canvas(surface);
  f.Style->GroupDraw(kgscGroupBox, canvas, MakeGroupInfo({0, 0, 60, 40}, TRect{10, 0, 40, 8}, kgdsNormal),
                     kDefaultObjectName);
  // This loop compares whole pixels read from the surface, alpha included; the colours compared in
  // the cases above would not show a lost alpha.
  int changed = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 10; x < 40; ++x)
      if (surface.Pixel(x, y) != (y == 4 && x >= 20 && x < 30 ? clearBlack : halfBlue)) ++changed;
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(surface.Pixel(5, 20), ColorToPixel(clRed));  // outside it the frame is drawn

  // Painted right to left (through a mirroring canvas) the kept pixels come back where they
  // were, not turned over.
  TSurface picture(60, 40, MakePixel(0, 0, 255));
  // The top eight rows get a different value at each place: red is x * 4, at most 236, and green
  // is y * 30, at most 210, so neither wraps. A strip put back shifted or turned over cannot match
  // by accident.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 60; ++x) picture.SetPixel(x, y, MakePixel(x * 4, y * 30, 0));
  // Painting goes to mirrored, while picture stays as the reference for the comparison.
  TSurface mirrored = picture;
  {
    TRasterCanvas target(mirrored);
    // Mirroring within 60 pixels turns the horizontal span 10 to 40 into 60 - 40 = 20 to 60 - 10 =
    // 50. Both canvases end with this block, before the pixels are read.
    TMirrorCanvas rightToLeft(target, 60);
    f.Style->GroupDraw(kgscGroupBox, rightToLeft, MakeGroupInfo({0, 0, 60, 40}, TRect{10, 0, 40, 8}, kgdsNormal),
                       kDefaultObjectName);
  }
  int moved = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 20; x < 50; ++x)  // the erase rectangle, mirrored within 60 pixels
      if (mirrored.Pixel(x, y) != picture.Pixel(x, y)) ++moved;
  EXPECT_EQ(moved, 0);
}

// Each kind here borrows from the objects of this style, and the leaf colours are all different,
// so the colour drawn names the leaf that was chosen.
TEST(StylePainting, HeadersStatusMenusAndToolItems) {
  TFlatStyle f;
  TSeStyleObject* header = f.Top(u"Header");
  f.Leaf(header, u"Section", clRed);
  TSeStyleObject* status = f.Top(u"StatusBar");
  f.Leaf(status, u"Panel", clLime);
  TSeStyleObject* popup = f.Top(u"PopupMenu");
  f.Leaf(popup, u"Separator", clBlue);
  f.Leaf(popup, u"item", clGray);
  f.Leaf(popup, u"Frame", clPurple);
  TSeStyleObject* speed = f.Top(u"SpeedButton");
  f.Leaf(speed, u"Face", clYellow);
  TSeStyleObject* bar = f.Top(u"ControlBar");
  f.Leaf(bar, u"Frame", clGreen);
  f.Done();
  TSeStyle& s = *f.Style;
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.HeaderDrawSection(khscHeader, c, MakeHeaderSectionInfo({0, 0, 40, 20}, khssFirst, khdsDraggedOut), kDefaultObjectName); }),
            clRed);
  // A section dragged out of the header is shown in the disabled state.
  EXPECT_EQ(f.Obj(u"Header\\Section")->State(), ssDisabled);
  // The canvas made in the argument lives until the end of this statement, which is long enough as
  // just the bounds left on the object are read afterwards.
  s.StatusDrawPanel(ksscStatusBar, *std::make_unique<TRecordingCanvas>(), MakeStatusPanelInfo({10, 0, 50, 20}, kspcGripperPanel), 0, kDefaultObjectName);
  // For the gripper panel the object reaches 7 pixels past the right edge asked for, from 50 to
  // 57; the other three edges stay.
  EXPECT_EQ(f.Obj(u"StatusBar\\Panel")->BoundsRect(), (TRect{10, 0, 57, 20}));
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.MenuDrawItem(kmscPopupMenu, c, MakeMenuItemInfo({0, 0, 80, 6}, kmicSeparator, kmidsNormal), 0, kDefaultObjectName); }),
            clBlue);
  // The home button: "item" with an up-pointing 7 x 4 triangle in the normal menu text colour.
  TRecordingCanvas log(100, 40);
  s.MenuDrawItem(kmscPopupMenu, log, MakeMenuItemInfo({0, 0, 21, 14}, kmicHomeButton, kmidsNormal), 0, kDefaultObjectName);
  // The triangle is centred in the 21 x 14 item: (21 - 7) / 2 = 7 gives the columns 7 to 13, and
  // (14 - 4) / 2 = 5 gives the rows 5 to 8, with the tip at column 10.
  EXPECT_NE(log.Log().find("Polygon(7,8,13,8,10,5)"), std::string::npos) << log.Log();
  // The minimise item without a "Min" child: the black caption glyph.
  TSurface surface(20, 20, MakePixel(255, 255, 255));
  TRasterCanvas canvas(surface);
  // The style has no "MenuBar" object at all, so the glyph must come from the kind itself; the
  // white surface makes its black pixel visible.
  s.MenuDrawItem(kmscMenuBar, canvas, MakeMenuItemInfo({0, 0, 20, 20}, kmicMin, kmidsNormal), 0, kDefaultObjectName);
  EXPECT_EQ(canvas.GetPixel(10, 14), clBlack);
  // The text colour is put back.
  canvas.Font.Color = clAqua;
  s.MenuDrawItemText(kmscPopupMenu, canvas, MakeMenuItemInfo({0, 0, 20, 20}, kmicNormal, kmidsHot),
                     MakeTextInfo({0, 0, 20, 20}, u"x", 0), kDefaultObjectName);
  EXPECT_EQ(canvas.Font.Color, clAqua);
  // Tool items: checked-pressed is drawn normal, checked pressed.
  TRecordingCanvas tool;
  // There is no "ToolBar" object here; the normal tool item is served by the "Face" leaf of
  // "SpeedButton", whose state tells the mapping.
  s.ToolDrawItem(ktscToolBar, tool, MakeToolItemInfo({0, 0, 20, 20}, kticNormal, mtidsCheckedPressed), 0, kDefaultObjectName);
  EXPECT_EQ(f.Obj(u"SpeedButton\\Face")->State(), ssNormal);
  s.ToolDrawItem(ktscToolBar, tool, MakeToolItemInfo({0, 0, 20, 20}, kticNormal, mtidsChecked), 0, kDefaultObjectName);
  EXPECT_EQ(f.Obj(u"SpeedButton\\Face")->State(), ssPressed);
  // The "Separator" leaf of "PopupMenu" is not borrowed for a tool separator, which therefore
  // draws nothing.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ToolDrawItem(ktscToolBar, c, MakeToolItemInfo({0, 0, 20, 20}, kticSeparator, mtidsNormal), 0, kDefaultObjectName); }),
            clNone);
  // A pop-up tool bar is painted as the pop-up menu, whatever object it names; other tool
  // bars draw the control bar's frame.
  TRecordingCanvas asTool(100, 40), asMenu(100, 40);
  // The call names "ControlBar" although it has to be ignored; obeying the name would give green
  // in place of purple below.
  s.ToolDraw(ktscToolPopup, asTool, MakeToolInfo({0, 0, 80, 30}), 0, u"ControlBar");
  s.MenuDraw(kmscPopupMenu, asMenu, MakeMenuInfo({0, 0, 80, 30}), kDefaultObjectName);
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ToolDraw(ktscToolPopup, c, MakeToolInfo({0, 0, 80, 30}), 0, u"ControlBar"); }),
            clPurple);
  // Equal records on canvases of equal size mean the same drawing commands with the same
  // coordinates, a stronger check than the colour alone.
  EXPECT_EQ(asTool.Log(), asMenu.Log());
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ToolDraw(ktscToolBar, c, MakeToolInfo({0, 0, 80, 30}), 0, kDefaultObjectName); }),
            clGreen);
}

TEST(StylePainting, BarsTabsListsAndNamedQueries) {
  TFlatStyle f;
  TSeStyleObject* panel = f.Top(u"Panel");
  TSeStyleObject* frame = f.Leaf(panel, u"Frame", clRed);
  // The margin of 2 is what the client rectangle of the explorer bar is measured with below.
  Margins(frame, 2);
  TSeStyleObject* tabs = f.Top(u"Tabs");
  // The tab itself has no colour, so what shows is its two children: a red band 3 pixels high at
  // the top and blue in the rest. The position of the band tells how the tab was turned.
  TSeStyleObject* tab = f.Leaf(tabs, u"Tab", clNone);
  f.Leaf(tab, u"Upper", clRed, TRect{0, 0, 10, 3})->SetAlign(saTop);
  f.Leaf(tab, u"Rest", clBlue)->SetAlign(saClient);
  f.Leaf(tabs, u"RightButton", clLime);
  TSeStyleObject* check = f.Top(u"Checkbox");
  f.Leaf(check, u"Mixed", clFuchsia, TRect{0, 0, 5, 5});
  f.Top(u"ListBox");
  TSeStyleObject* named = f.Top(u"Named");
  f.Leaf(named, u"Bounds", clNone, TRect{3, 4, 5, 6});
  // The font is given before its colour is set; the maroon is what AssignObjectFont has to bring
  // out below.
  named->SetFont(nx_styles::TFont());
  named->OwnFont().SetColor(clMaroon);
  TSeStyleObject* colours = f.Top(u"CustomColors");
  f.Leaf(colours, u"Accent", RGB(1, 2, 3));
  // This second "Accent" stands at the top level with another colour, so that the query below
  // shows which of the two is found first.
  f.Leaf(nullptr, u"Accent", RGB(4, 5, 6));
  f.Done();
  TSeStyle& s = *f.Style;
  TRecordingCanvas log;
  EXPECT_FALSE(s.IsBarDefined(kbscOutlookBar, kDefaultObjectName));
  EXPECT_TRUE(s.IsBarDefined(kbscExplorerBar, kDefaultObjectName));
  // The answer is relative to the bar's own corner and not to the canvas: the bar is 300 - 100 =
  // 200 wide and 250 - 50 = 200 high, and the margin of 2 leaves 2 to 198 both ways.
  EXPECT_EQ(s.BarGetClientRect(kbscExplorerBar, log, TSeBarInfo{{100, 50, 300, 250}, true, true}, kDefaultObjectName),
            (TRect{2, 2, 198, 198}));
  // "Tabs" has no leaf for closing, and the close button is drawn with "RightButton".
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.TabDrawButton(ktscTab, c, TSeTabButtonInfo{{0, 0, 9, 9}, ktbcClose, ktbdsNormal}, kDefaultObjectName); }),
            clLime);
  // A generic tab at the bottom is drawn mirrored: its top band lands at the bottom.
  TSurface surface(40, 20, kOpaque);
  TRasterCanvas canvas(surface);
  s.TabDrawItem(ktscTab, canvas, MakeTabItemInfo({0, 0, 40, 20}, ktisBottomFirst, ktidsNormal), kDefaultObjectName);
  EXPECT_EQ(canvas.GetPixel(20, 19), clRed);
  EXPECT_EQ(canvas.GetPixel(20, 0), clBlue);
  // The mirroring is not left on the object: after the draw its bounds are the plain rectangle
  // that was asked for.
  EXPECT_EQ(f.Obj(u"Tabs\\Tab")->BoundsRect(), (TRect{0, 0, 40, 20}));
  // The top tab is painted over the bottom one on the same canvas, so row 0 must change from blue
  // to red.
  s.TabDrawItem(ktscTab, canvas, MakeTabItemInfo({0, 0, 40, 20}, ktisTopFirst, ktidsNormal), kDefaultObjectName);
  EXPECT_EQ(canvas.GetPixel(20, 0), clRed);
  // At the left the tab is turned a quarter counter-clockwise, at the right clockwise: its
  // top band lands on the outer side, away from the page.
  struct TSideCase {
    TSeTabItemClass Item;
    // Sample columns on a surface 20 wide: the band of 3 covers columns 0 to 2 at the left and 17
    // to 19 at the right, so 1 and 18 lie inside it or well away from it.
    int BandX, RestX;
  };
  for (const TSideCase& c : {TSideCase{ktisLeftFirst, 1, 18}, TSideCase{ktisRightLast, 18, 1}}) {
    TSurface side(20, 40, kOpaque);
    TRasterCanvas sideCanvas(side);
    s.TabDrawItem(ktscTab, sideCanvas, MakeTabItemInfo({0, 0, 20, 40}, c.Item, ktidsNormal), kDefaultObjectName);
    EXPECT_EQ(sideCanvas.GetPixel(c.BandX, 20), clRed) << int(c.Item);
    EXPECT_EQ(sideCanvas.GetPixel(c.RestX, 20), clBlue) << int(c.Item);
    EXPECT_EQ(f.Obj(u"Tabs\\Tab")->BoundsRect(), (TRect{0, 0, 20, 40})) << int(c.Item);
  }
  // A mixed glyph without "Mixed" or "Checked" in the list: the check box's "Mixed".
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.ListDrawGlyph(klscListBox, c, TSeListItemInfo{}, TSeListGlyphInfo{{0, 0, 15, 15}, kgfaCenter, nullptr, klgMixed}, kDefaultObjectName); }),
            clFuchsia);
  // GetBounds answers the rectangle of the child named "Bounds", and the null rectangle for
  // "Tabs", which has no such child.
  EXPECT_EQ(s.GetBounds(u"Named"), (TRect{3, 4, 5, 6}));
  EXPECT_EQ(s.GetBounds(u"Tabs"), kNullRect);
  nx_styles::TFont font;
  s.AssignObjectFont(font, ktfStaticTextHot, u"Named");
  EXPECT_EQ(font.Color(), clMaroon);
  // The font still holds maroon from the call before. The object's font serves static text but not
  // button text, so this call has to replace the colour and not just leave the font alone.
  s.AssignObjectFont(font, ktfButtonTextNormal, u"Named");
  EXPECT_NE(font.Color(), clMaroon);
  // The entry under "CustomColors" wins over the top-level one. The next two checks show that a
  // path to another leaf works as well and that an unknown name gives clNone.
  EXPECT_EQ(s.CustomColor(u"Accent"), RGB(1, 2, 3));
  EXPECT_EQ(s.CustomColor(u"Tabs\\RightButton"), clLime);
  EXPECT_EQ(s.CustomColor(u"Nothing"), clNone);
}

// Every kind's mapping of its draw state to the state of the object drawn, and the client
// rectangles the kinds answer (margins 1, 2, 3 and 4 on the left, top, right and bottom).
TEST(StylePainting, DrawStatesAndClientRectanglesOfTheKinds) {
  TFlatStyle f;
  // Every drawn object is a red leaf of a top-level object.
  std::map<String, TSeStyleObject*> tops;
  auto leaf = [&](const char16_t* ATop, const char16_t* AName) {
    // The reference points into the map, so the first leaf of a top-level name stores the new
    // object there and later leaves reuse it. Without that, "Edit" or "ListBox" would be added
    // once per leaf.
    TSeStyleObject*& top = tops[ATop];
    if (!top) top = f.Top(ATop);
    return f.Leaf(top, AName, clRed);
  };
  const char16_t* const leaves[][2] = {
      {u"ScrollBar", u"HorzFrame"}, {u"ScrollBar", u"VertFrame"}, {u"Edit", u"Frame"},   {u"Edit", u"Button"},
      {u"ListBox", u"Item"},        {u"Grid", u"Cell"},           {u"Grid", u"Fixed"},   {u"Panel", u"ButtonRollup"},
      {u"Tabs", u"LeftButton"},     {u"TrackBar", u"TrackHorz"}};
  for (const auto& l : leaves) leaf(l[0], l[1]);
  for (TSeStyleObject* o : {leaf(u"Container", u"Panel"), leaf(u"PopupMenu", u"Frame"), leaf(u"ListBox", u"Frame")}) {
    // Four different margins make a swapped side visible in the client rectangles at the end.
    o->SetMarginLeft(1);
    o->SetMarginTop(2);
    o->SetMarginRight(3);
    o->SetMarginBottom(4);
  }
  f.Done();
  TSeStyle& s = *f.Style;
  // The rectangle lies away from the origin, so a result relative to its corner cannot be mistaken
  // for one on the canvas.
  const TRect r{10, 20, 110, 70};
  const String d = kDefaultObjectName;
  struct TCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    // The path of the leaf that must be drawn; its state and bounds are read after the call.
    const char16_t* Object;
    TSeState State;
  };
  // Several draw states have no look of their own and fall to a near one: a focused edit, a hot
  // memo and a hot list item show normal, while a selected list item or grid cell shows focused.
  // The functions hold the locals by reference and run within this test.
  const TCase cases[] = {
      {"scroll area hot", [&](TCanvas& c) { s.ScrollDrawArea(ksscScrollBar, c, MakeScrollAreaInfo(r, ksadsHot, ksacHorizontal), 0, d); }, u"ScrollBar\\HorzFrame", ssHot},
      {"scroll area pressed", [&](TCanvas& c) { s.ScrollDrawArea(ksscScrollBar, c, MakeScrollAreaInfo(r, ksadsPressed, ksacVertical), 0, d); }, u"ScrollBar\\VertFrame", ssPressed},
      {"edit disabled", [&](TCanvas& c) { s.EditDraw(kescEdit, c, MakeEditInfo(r, kedsDisabled), d); }, u"Edit\\Frame", ssDisabled},
      {"edit focused", [&](TCanvas& c) { s.EditDraw(kescEdit, c, MakeEditInfo(r, kedsFocused), d); }, u"Edit\\Frame", ssNormal},
      {"edit hot", [&](TCanvas& c) { s.EditDraw(kescEdit, c, MakeEditInfo(r, kedsHot), d); }, u"Edit\\Frame", ssHot},
      {"memo disabled", [&](TCanvas& c) { s.MemoDraw(kmscMemo, c, TSeMemoInfo{r, kmdsDisabled}, d); }, u"Edit\\Frame", ssDisabled},
      {"memo hot", [&](TCanvas& c) { s.MemoDraw(kmscMemo, c, TSeMemoInfo{r, kmdsHot}, d); }, u"Edit\\Frame", ssNormal},
      {"edit button pressed", [&](TCanvas& c) { s.EditDrawButton(kescEdit, c, MakeEditButtonInfo(r, kebdsPressed, kebcDialog), 0, d); }, u"Edit\\Button", ssPressed},
      {"edit button focused", [&](TCanvas& c) { s.EditDrawButton(kescEdit, c, MakeEditButtonInfo(r, kebdsFocused, kebcUp), 0, d); }, u"Edit\\Button", ssNormal},
      {"list item selected", [&](TCanvas& c) { s.ListDrawItem(klscListBox, c, TSeListItemInfo{r, klidsSelected}, d); }, u"ListBox\\Item", ssFocused},
      {"list item hot", [&](TCanvas& c) { s.ListDrawItem(klscListBox, c, TSeListItemInfo{r, klidsHot}, d); }, u"ListBox\\Item", ssNormal},
      {"tree item focused", [&](TCanvas& c) { s.TreeDrawItem(ktscTreeList, c, TSeTreeItemInfo{r, kridsFocused}, d); }, u"ListBox\\Item", ssFocused},
      {"tree item disabled", [&](TCanvas& c) { s.TreeDrawItem(ktscTreeList, c, TSeTreeItemInfo{r, kridsDisabled}, d); }, u"ListBox\\Item", ssDisabled},
      {"grid cell hot", [&](TCanvas& c) { s.GridDrawItem(kgscGrid, c, TSeGridItemInfo{r, kgidsHot, kgicNormal}, d); }, u"Grid\\Cell", ssHot},
      {"grid fixed selected", [&](TCanvas& c) { s.GridDrawItem(kgscGrid, c, TSeGridItemInfo{r, kgidsSelected, kgicFixed}, d); }, u"Grid\\Fixed", ssFocused},
      {"bar button hot", [&](TCanvas& c) { s.BarDrawButton(kbscExplorerBar, c, TSeBarButtonInfo{r, kbbcUp, kbbdsHot}, d); }, u"Panel\\ButtonRollup", ssHot},
      {"tab button disabled", [&](TCanvas& c) { s.TabDrawButton(ktscTab, c, TSeTabButtonInfo{r, ktbcLeft, ktbdsDisabled}, d); }, u"Tabs\\LeftButton", ssDisabled},
      {"track disabled", [&](TCanvas& c) { s.TrackBarDraw(ktscTrackBar, c, MakeTrackBarInfo(r, ktbcHorizontal, ktrbdsDisabled), 0, d); }, u"TrackBar\\TrackHorz", ssDisabled},
  };
  for (const TCase& c : cases) {
    // No case expects ssDesign, so a draw that does not set the state fails even where normal is
    // expected.
    f.Obj(c.Object)->ApplyState(ssDesign);
    EXPECT_EQ(f.Drawn(c.Draw), clRed) << c.Name;
    EXPECT_EQ(f.Obj(c.Object)->State(), c.State) << c.Name;
    // Unlike the button face and the check glyph in the tests above, these leaves are laid over
    // the whole rectangle asked for.
    EXPECT_EQ(f.Obj(c.Object)->BoundsRect(), r) << c.Name;
  }

  TRecordingCanvas log;
  // The margins taken off r: 10 + 1, 20 + 2, 110 - 3 and 70 - 4.
  const TRect deflated{11, 22, 107, 66};
  EXPECT_EQ(s.PanelGetClientRect(kpscPanel, TSePanelInfo{r}, d), deflated);
  EXPECT_EQ(s.MenuGetClientRect(kmscPopupMenu, MakeMenuInfo(r), d), deflated);
  // The menu bar has no object here and gives the rectangle back whole; the margins of "PopupMenu"
  // do not reach it.
  EXPECT_EQ(s.MenuGetClientRect(kmscMenuBar, MakeMenuInfo(r), d), r);
  EXPECT_EQ(s.ListGetClientRect(klscListBox, TSeListInfo{r}, u"Unknown"), deflated);
  // An edit and a memo are inset by 4 on each side although their frame leaf was given no margins.
  // A tab is inset by 2, and a status bar by 5 at the sides and 2 at the top and bottom.
  EXPECT_EQ(s.EditGetClientRect(kescEdit, log, MakeEditInfo(r, kedsNormal), d), (TRect{14, 24, 106, 66}));
  EXPECT_EQ(s.MemoGetClientRect(kmscMemo, log, TSeMemoInfo{r, kmdsNormal}, d), (TRect{14, 24, 106, 66}));
  EXPECT_EQ(s.TabGetClientRect(ktscTab, MakeTabInfo(r), d), (TRect{12, 22, 108, 68}));
  EXPECT_EQ(s.StatusGetClientRect(ksscStatusBar, MakeStatusInfo(r), d), (TRect{15, 22, 105, 68}));
  EXPECT_EQ(s.DockGetClientRect(kdscDock, MakeDockInfo(r), d), r);
  EXPECT_EQ(s.BarDockGetClientRect(kbdscBarDock, log, TSeBarDockInfo{r}, d), r);
}

TEST(StylePainting, ObjectDefinitionQueriesAskTheLinkFirst) {
  TFlatStyle f;
  f.Top(u"Header");
  f.Done();
  // A minimal link: it answers whatever style Linked points to, and null until that is set.
  struct TLink : TSeCustomStyleLink {
    TSeCustomStyle* Linked = nullptr;
    TSeCustomStyle* Style() const override { return Linked; }
  } link;
  // The unknown name does no harm, because the query asks whether the style has an object for
  // headers, and "Header" is there.
  EXPECT_TRUE(f.Style->IsObjectDefined(khscHeader, u"Nothing", nullptr));
  TOwned<TSeCustomStyle> plain;
  link.Linked = plain.Ptr;
  // The linked style decides even though the style asked does have a "Header"; the plain one
  // defines nothing for it.
  EXPECT_FALSE(f.Style->IsObjectDefined(khscHeader, kDefaultObjectName, &link));
  TOwned<TSeStyle> empty;
  // Labels need no object of their own: a style without objects says no, while one holding just a
  // "Header" says yes.
  EXPECT_FALSE(empty->IsObjectDefined(klscLabel, kDefaultObjectName, nullptr));
  EXPECT_TRUE(f.Style->IsObjectDefined(klscLabel, kDefaultObjectName, nullptr));
}

}  // namespace
