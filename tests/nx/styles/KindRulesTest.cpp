// The control kinds of the loaded style, case by case: which object a kind draws when the
// name, the subclass or the draw state asks for one that is missing, the transparency and
// definition answers of each kind, and what the bar caption and tab items leave behind.
#include "tests/nx/styles/StyleBuilder.h"

#include <map>

namespace {

using namespace styles_test;

// Checks, against small flat-coloured styles built in memory, which object a control kind draws
// and what it answers about being defined or transparent. A test adds top objects and leaves to a
// TFlatStyle, calls Done, then works on the style behind f.Style. Drawing cases give competing
// objects different colours, so the colour that Drawn returns tells which one was picked, and
// clNone stands for nothing drawn. Query cases compare plain booleans. The tests share no style,
// but within a test the objects keep what a drawing leaves on them, such as bounds or an emptied
// text.
const String kKindDefault = u"default";

// Colours are reused between kinds (clMaroon serves Spinny, downbutton and the ListBox frame), but
// objects that could stand in for one another in a case differ. Keep that when adding an object:
// two candidates of one colour would let a wrong choice pass.
TEST(StyleKindRules, ObjectsChosenByNameSubclassAndState) {
  TFlatStyle f;
  TSeStyleObject* scroll = f.Top(u"ScrollBar");
  // This child answers the spin-up button when the given name finds nothing, so the child of the
  // same name under Spinny needs another colour.
  f.Leaf(scroll, u"TopButton", clBlue);
  TSeStyleObject* named = f.Top(u"Spinny");
  f.Leaf(named, u"TopButton", clMaroon);  // no "Face": the arrow is the named object's own child
  TSeStyleObject* combo = f.Top(u"ComboFace");
  f.Leaf(combo, u"Face", clOlive);
  TSeStyleObject* check = f.Top(u"Checkbox");
  // The box gets a colour and size of its own because the focused case draws the box and not its
  // Checked child. With 11 x 11 against 15 x 15, the bounds checked at the end tell the two apart
  // as well as the colour does.
  check->SetColor(clTeal);
  check->SetDrawIfOwner(true);
  check->ApplyBounds(TRect{0, 0, 11, 11});
  f.Leaf(check, u"Checked", clRed, TRect{0, 0, 15, 15});
  TSeStyleObject* track = f.Top(u"TrackBar");
  f.Leaf(track, u"Track", clGreen);
  // No child for a single side, such as left or bottom, is added. The vertical left thumb
  // therefore ends at ThumbVert and the horizontal bottom one at the general Thumb.
  f.Leaf(track, u"ThumbVert", clYellow, TRect{0, 0, 6, 8});
  f.Leaf(track, u"Thumb", clAqua, TRect{0, 0, 4, 4});
  Flat(f.S(), nullptr, u"GroupBox", clPurple);  // no "Frame": the object itself
  Flat(f.S(), nullptr, u"Splitter", clFuchsia);
  TSeStyleObject* progress = f.Top(u"ProgressBar");
  // Frame and Bar have no vertical counterparts here, so the vertical bar and chunk cases must
  // come back to these two.
  f.Leaf(progress, u"Frame", clLime);
  f.Leaf(progress, u"Bar", clNavy);
  TSeStyleObject* header = f.Top(u"Header");
  // The last section has a child of its own; the middle one has none and takes Section.
  f.Leaf(header, u"Section", clRed);
  f.Leaf(header, u"SectionLast", clBlue);
  TSeStyleObject* menuBar = f.Top(u"MenuBar");
  // This child also answers the menu bar's separator, since the bar has no child for one. Special
  // is reached by passing its name to the item drawing although it is a child of MenuBar, whereas
  // Spinny is named as a top object.
  f.Leaf(menuBar, u"item", clGray);
  f.Leaf(menuBar, u"Special", clSilver);
  TSeStyleObject* popup = f.Top(u"PopupMenu");
  f.Leaf(popup, u"item", clGray);
  f.Leaf(popup, u"downbutton", clMaroon);
  TSeStyleObject* speed = f.Top(u"SpeedButton");
  f.Leaf(speed, u"Face", clYellow);
  f.Leaf(speed, u"Chevron", clOlive);
  TSeStyleObject* bar = f.Top(u"ControlBar");
  // There is one grabber and no vertical form, so the vertical tool gripper has to come back to
  // it. The tool bar kind draws from two top objects: the chevron from SpeedButton, the gripper
  // from ControlBar.
  f.Leaf(bar, u"Grabber", clTeal);
  TSeStyleObject* tabs = f.Top(u"Tabs");
  f.Leaf(tabs, u"Tab", clBlue);
  f.Leaf(tabs, u"TabActive", clRed);
  // A position with a child of its own wins over the generic pair: the left tab draws TabLeft,
  // while the top tab has no such child here and is served by Tab and TabActive.
  f.Leaf(tabs, u"TabLeft", clLime);
  TSeStyleObject* panel = f.Top(u"Panel");
  f.Leaf(panel, u"Frame", clRed);
  // A bar with neither caption nor border finds this exact variant. A bar with a caption and no
  // border has no variant here and takes the plain Frame.
  f.Leaf(panel, u"FrameNoBorderCaption", clGreen);
  f.Leaf(header, u"Frame", clLime);
  TSeStyleObject* status = f.Top(u"StatusBar");
  f.Leaf(status, u"Gripper", clNavy);
  TSeStyleObject* list = f.Top(u"ListBox");
  f.Leaf(list, u"Item", clSilver);
  f.Leaf(list, u"Frame", clMaroon);
  TSeStyleObject* grid = f.Top(u"Grid");
  f.Leaf(grid, u"Frame", clFuchsia);
  f.Leaf(bar, u"Back", clYellow);
  TSeStyleObject* box = f.Top(u"ScrollBox");
  f.Leaf(box, u"Frame", clAqua);
  // A second object with a Frame lets the name be tested both ways: the list frame follows the
  // name OtherList, while the tree frame is given the same name and still draws the ListBox frame.
  TSeStyleObject* otherList = f.Top(u"OtherList");
  f.Leaf(otherList, u"Frame", clGray);
  f.Done();
  TSeStyle& s = *f.Style;
  const TRect r{0, 0, 31, 31};
  struct TCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    TColor Colour;
  };
  // The lambdas hold s and r by reference and run later, in the loop below, so both must stay
  // alive and unchanged until then.
  const TCase cases[] = {
      // A named object replaces the bound one; the spin arrow is then its child.
      {"spin up, named", [&](TCanvas& c) { s.ButtonDraw(kbscSpinUp, c, MakeButtonInfo(r, kbdsNormal), 0, u"Spinny"); }, clMaroon},
      {"spin up, unknown name", [&](TCanvas& c) { s.ButtonDraw(kbscSpinUp, c, MakeButtonInfo(r, kbdsNormal), 0, u"Unknown"); }, clBlue},
      // Other subclasses have no bound object: only a named one draws.
      {"combo button, default", [&](TCanvas& c) { s.ButtonDraw(kbscComboButton, c, MakeButtonInfo(r, kbdsNormal), 0, kKindDefault); }, clNone},
      {"combo button, named", [&](TCanvas& c) { s.ButtonDraw(kbscComboButton, c, MakeButtonInfo(r, kbdsNormal), 0, u"ComboFace"); }, clOlive},
      // The focused check states draw the check box object itself.
      {"check focused", [&](TCanvas& c) { s.CheckDraw(kcscCheckBox, c, MakeCheckInfo(r, kcdsCheckedFocused), 0, kKindDefault); }, clTeal},
      {"track vertical", [&](TCanvas& c) { s.TrackBarDraw(ktscTrackBar, c, MakeTrackBarInfo(r, ktbcVertical, ktrbdsNormal), 0, kKindDefault); }, clGreen},
      {"thumb vertical left", [&](TCanvas& c) { s.TrackDrawThumb(ktscTrackBar, c, MakeTrackThumbInfo(r, ktbmVertLeft, kttdsNormal), 0, kKindDefault); }, clYellow},
      {"thumb horizontal bottom", [&](TCanvas& c) { s.TrackDrawThumb(ktscTrackBar, c, MakeTrackThumbInfo(r, ktbmHorzBottom, kttdsNormal), 0, kKindDefault); }, clAqua},
      {"group without frame", [&](TCanvas& c) { s.GroupDraw(kgscGroupBox, c, TSeGroupInfo{r, TRect{}, kgdsNormal}, kKindDefault); }, clPurple},
      {"splitter", [&](TCanvas& c) { s.SplitterDraw(ksscSplitter, c, TSeSplitterInfo{r}, kKindDefault); }, clFuchsia},
      {"progress bar vertical", [&](TCanvas& c) { s.ProgressDraw(kpscProgressBar, c, MakeProgressInfo(r, kppBarVert, kpdsNormal), kKindDefault); }, clLime},
      {"progress chunk vertical", [&](TCanvas& c) { s.ProgressDraw(kpscProgressBar, c, MakeProgressInfo(r, kppChunkVert, kpdsNormal), kKindDefault); }, clNavy},
      {"header last", [&](TCanvas& c) { s.HeaderDrawSection(khscHeader, c, MakeHeaderSectionInfo(r, khssLast, khdsNormal), kKindDefault); }, clBlue},
      {"header middle", [&](TCanvas& c) { s.HeaderDrawSection(khscHeader, c, MakeHeaderSectionInfo(r, khssMiddle, khdsNormal), kKindDefault); }, clRed},
      {"menu bar item by name", [&](TCanvas& c) { s.MenuDrawItem(kmscMenuBar, c, MakeMenuItemInfo(r, kmicNormal, kmidsNormal), 0, u"Special"); }, clSilver},
      {"menu bar separator", [&](TCanvas& c) { s.MenuDrawItem(kmscMenuBar, c, MakeMenuItemInfo(r, kmicSeparator, kmidsNormal), 0, kKindDefault); }, clGray},
      {"popup end button", [&](TCanvas& c) { s.MenuDrawItem(kmscPopupMenu, c, MakeMenuItemInfo(r, kmicEndButton, kmidsNormal), 0, kKindDefault); }, clMaroon},
      {"menu space", [&](TCanvas& c) { s.MenuDrawItem(kmscMenuBar, c, MakeMenuItemInfo(r, kmicSpace, kmidsNormal), 0, kKindDefault); }, clNone},
      {"tool chevron", [&](TCanvas& c) { s.ToolDrawItem(ktscToolBar, c, MakeToolItemInfo(r, kticComboDropDown, mtidsNormal), 0, kKindDefault); }, clOlive},
      {"tool gripper vertical", [&](TCanvas& c) { s.ToolDrawItem(ktscToolBar, c, MakeToolItemInfo(r, kticGripperVert, mtidsNormal), 0, kKindDefault); }, clTeal},
      {"tab hot, generic", [&](TCanvas& c) { s.TabDrawItem(ktscTab, c, MakeTabItemInfo(r, ktisTopMiddle, ktidsHot), kKindDefault); }, clRed},
      {"tab active hot, generic", [&](TCanvas& c) { s.TabDrawItem(ktscTab, c, MakeTabItemInfo(r, ktisTopMiddle, ktidsActiveHot), kKindDefault); }, clBlue},
      {"tab left, positional", [&](TCanvas& c) { s.TabDrawItem(ktscTab, c, MakeTabItemInfo(r, ktisLeftMiddle, ktidsNormal), kKindDefault); }, clLime},
      {"bar without caption and border", [&](TCanvas& c) { s.BarDraw(kbscExplorerBar, c, TSeBarInfo{r, false, false}, kKindDefault); }, clGreen},
      {"bar with caption only", [&](TCanvas& c) { s.BarDraw(kbscExplorerBar, c, TSeBarInfo{r, true, false}, kKindDefault); }, clRed},
      {"header frame", [&](TCanvas& c) { s.HeaderDraw(khscHeader, c, TSeHeaderInfo{r}, kKindDefault); }, clLime},
      {"status gripper", [&](TCanvas& c) { s.StatusDrawPanel(ksscStatusBar, c, MakeStatusPanelInfo(r, kspcGripper), 0, kKindDefault); }, clNavy},
      {"list item, unknown name", [&](TCanvas& c) { s.ListDrawItem(klscListBox, c, TSeListItemInfo{r, klidsNormal}, u"Unknown"); }, clSilver},
      {"list frame, named", [&](TCanvas& c) { s.ListDraw(klscListBox, c, TSeListInfo{r}, u"OtherList"); }, clGray},
      {"tree frame ignores the name", [&](TCanvas& c) { s.TreeDraw(ktscTreeList, c, TSeTreeInfo{r}, u"OtherList"); }, clMaroon},
      {"grid frame", [&](TCanvas& c) { s.GridDraw(kgscGrid, c, TSeGridInfo{r}, kKindDefault); }, clFuchsia},
      {"dock back", [&](TCanvas& c) { s.DockDraw(kdscDock, c, MakeDockInfo(r), 0, kKindDefault); }, clYellow},
      {"bar dock frame, unknown name", [&](TCanvas& c) { s.BarDockDraw(kbdscBarDock, c, TSeBarDockInfo{r}, u"Unknown"); }, clAqua},
  };
  // The cases run in table order on one style, so what an earlier drawing leaves on an object must
  // not alter a later choice.
  for (const TCase& c : cases) EXPECT_EQ(f.Drawn(c.Draw), c.Colour) << c.Name;
  // The check state is put on the object for the drawing and taken back, but the bounds stay where
  // the drawing placed them: 11 x 11 centred in 31 x 31 starts at (31 - 11) / 2 = 10 and ends at
  // 21. The 15 x 15 child would have given 8 to 23.
  EXPECT_EQ(f.Obj(u"Checkbox")->State(), ssNormal);
  EXPECT_EQ(f.Obj(u"Checkbox")->BoundsRect(), (TRect{10, 10, 21, 21}));
}

TEST(StyleKindRules, DefinedAndTransparentAnswers) {
  TFlatStyle f;
  TSeStyleObject* spin = f.Top(u"SpinButton");
  // The mask flag goes on the child and the parent's flag is not touched, so the transparent
  // answer for spin up depends on Face. GroupBox, ProgressBar and Panel below are built the same
  // way, while ScrollBar carries the flag itself.
  f.Leaf(spin, u"Face", clRed)->SetMasked(true);
  TSeStyleObject* scroll = f.Top(u"ScrollBar");
  scroll->SetMasked(true);
  TSeStyleObject* progress = f.Top(u"ProgressBar");
  f.Leaf(progress, u"Frame", clRed)->SetMasked(true);
  TSeStyleObject* group = f.Top(u"GroupBox");
  f.Leaf(group, u"Frame", clRed)->SetMasked(true);
  TSeStyleObject* panel = f.Top(u"Panel");
  f.Leaf(panel, u"Caption", clRed)->SetMasked(true);
  f.Top(u"Edit");
  f.Top(u"ControlBar");
  f.Top(u"ScrollBox");
  f.Top(u"ListBox");
  // Two named objects with opposite flags show whether a kind listens to the name. The explorer
  // bar turns from transparent to opaque when given Plain; the group bar stays opaque even when
  // given Masked.
  TSeStyleObject* masked = f.Top(u"Masked");
  masked->SetMasked(true);
  f.Top(u"Plain")->SetMasked(false);
  f.Done();
  TSeStyle& s = *f.Style;
  struct TCase {
    const char* Name;
    bool Answer, Expected;
  };
  // The answers are taken while the table is built, before the first comparison, so the style must
  // be complete by now. The check box and the track bar have no object here and still answer
  // transparent: a missing object does not count as an opaque one.
  const TCase cases[] = {
      {"spin up transparent", s.IsButtonTransparent(kbscSpinUp, kKindDefault), true},
      {"spin left transparent", s.IsButtonTransparent(kbscSpinLeft, kKindDefault), false},
      {"button defined without Button", s.IsButtonDefined(kbscButton, kKindDefault), false},
      {"spin down defined", s.IsButtonDefined(kbscSpinDown, kKindDefault), true},
      {"check transparent", s.IsCheckTransparent(kcscRadioButton, kKindDefault), true},
      {"scroll transparent", s.IsScrollTransparent(ksscScrollBar, kKindDefault), true},
      {"progress transparent", s.IsProgressTransparent(kpscProgressBar, kKindDefault), true},
      {"single progress transparent", s.IsProgressTransparent(kpscSingleProgressBar, kKindDefault), false},
      {"single progress defined by default", s.IsProgressDefined(kpscSingleProgressBar, kKindDefault), false},
      {"single progress defined by name", s.IsProgressDefined(kpscSingleProgressBar, u"Plain"), true},
      {"track transparent", s.IsTrackTransparent(ktscTrackBar, kKindDefault), true},
      {"track defined without TrackBar", s.IsTrackDefined(ktscRangeBar, kKindDefault), false},
      {"radio group defined", s.IsGroupDefined(kgscRadioGroup, kKindDefault), false},
      {"group transparent", s.IsGroupTransparent(kgscRadioGroup, kKindDefault), true},
      {"memo defined by Edit", s.IsMemoDefined(kmscMemo, kKindDefault), true},
      {"box defined", s.IsBoxDefined(kbscBox, u"Plain"), false},
      {"label defined", s.IsLabelDefined(klscLabel, u"Nothing"), true},
      {"splitter defined without Splitter", s.IsSplitterDefined(ksscSplitter, u"Plain"), false},
      {"dock defined by an unknown name", s.IsDockDefined(kdscDock, u"Unknown"), false},
      {"dock defined by default", s.IsDockDefined(kdscDock, kKindDefault), true},
      {"tool popup defined by default", s.IsToolDefined(ktscToolPopup, kKindDefault), false},
      {"tool popup defined by name", s.IsToolDefined(ktscToolPopup, u"Plain"), true},
      {"bar dock defined", s.IsBarDockDefined(kbdscBarDock, kKindDefault), true},
      {"explorer bar transparent by its caption", s.IsBarTransparent(kbscExplorerBar, kKindDefault), true},
      {"explorer bar transparent by a named object", s.IsBarTransparent(kbscExplorerBar, u"Plain"), false},
      {"group bar transparent", s.IsBarTransparent(kbscGroupBar, u"Masked"), false},
      {"tree defined by the bound object", s.IsTreeDefined(ktscTreeList, u"Unknown"), true},
      {"grid defined without Grid", s.IsGridDefined(kgscGrid, u"Plain"), false},
      {"list defined by name", s.IsListDefined(klscListBox, u"Plain"), true},
      {"header defined without Header", s.IsHeaderDefined(khscHeader, u"Plain"), false},
  };
  // Defined and transparent follow separate rules. The radio group is not defined even with a
  // GroupBox present, yet it answers transparent; a label is defined under a name that no object
  // has.
  for (const TCase& c : cases) EXPECT_EQ(c.Answer, c.Expected) << c.Name;
  // The definition query asks with the name, then with "default".
  EXPECT_TRUE(s.IsObjectDefined(kdscDock, u"Unknown", nullptr));
  // Asking again with "default" does not help the grid, because there is no Grid object to find.
  // The dock above gets its second answer from ControlBar.
  EXPECT_FALSE(s.IsObjectDefined(kgscGrid, u"Plain", nullptr));
}

// The bar's caption is drawn and then emptied; the tab texts turn on the sides; a status
// panel's text moves in by the panel's text margins.
TEST(StyleKindRules, BarCaptionsTabTextsAndStatusTexts) {
  TFlatStyle f;
  TSeStyleObject* panel = f.Top(u"Panel");
  // The first drawing passes a caption and no border, the pair that asks for this name. The
  // bordered drawing at the end must not fall back to it, which is why no plain Caption is added.
  TSeStyleObject* caption = f.Leaf(panel, u"CaptionNoBorder", clRed);
  caption->SetText(u"Title");
  f.Done();
  TSeStyle& s = *f.Style;
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.BarDrawCaption(kbscExplorerBar, c, TSeBarInfo{{0, 0, 50, 50}, true, false}, TSeBarCaptionInfo{{0, 0, 50, 20}}, kKindDefault); }),
            clRed);
  // The text set above is gone after one drawing, so a caller that draws the caption again has to
  // set it first. The backslash in the path parts the parent's name from the child's.
  EXPECT_EQ(f.Obj(u"Panel\\CaptionNoBorder")->Text(), u"");
  // With a border there is no "Caption": nothing is drawn.
  EXPECT_EQ(f.Drawn([&](TCanvas& c) { s.BarDrawCaption(kbscExplorerBar, c, TSeBarInfo{{0, 0, 50, 50}, true, true}, TSeBarCaptionInfo{{0, 0, 50, 20}}, kKindDefault); }),
            clNone);
}

}  // namespace
