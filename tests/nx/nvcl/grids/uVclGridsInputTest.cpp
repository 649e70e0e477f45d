// Keys, mouse and wheel of the grid base as a user gives them (injected events), and the
// in-place editor with its pick list.
#include "tests/nx/nvcl/GridTestSupport.h"

#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/menus/Menus.h"

#include <cstdlib>

namespace grid_test {
namespace {

using nx_widgets::TUserInput;

class VclGridInputTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    fGrid.SetScrollBars(TGridScrollBars::ssNone);
  }
  TNumberGrid fGrid{nullptr};
};

TEST_F(VclGridInputTest, TabWrapsAndSkipsColumnsWithoutATabStop) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goTabs));
  Place(fGrid, 330, 130);
  struct TCase {
    const char* Name;
    std::vector<int> NoStops;
    TGridCoord From;
    nx_widgets::TShiftState Shift;
    TGridCoord To;
  };
  const TCase cases[] = {
      {"last cell wraps to the first", {}, {4, 4}, 0, {1, 1}},
      {"column 2 skipped", {2}, {1, 1}, 0, {3, 1}},
      {"end of a row goes to the next", {}, {4, 2}, 0, {1, 3}},
      {"no stop at all: same column, next row", {1, 2, 3, 4}, {3, 1}, 0, {3, 2}},
      {"no stop at all after the last row", {1, 2, 3, 4}, {3, 4}, 0, {3, 1}},
      {"Shift+Tab back", {}, {2, 2}, nx_widgets::ssShift, {1, 2}},
      {"Shift+Tab from the first wraps back", {}, {1, 1}, nx_widgets::ssShift, {4, 4}},
      {"Shift+Tab onto a skipped column searches forward again", {2}, {3, 1}, nx_widgets::ssShift, {3, 1}},
  };
  for (const TCase& c : cases) {
    for (int col = 0; col < 5; ++col) fGrid.SetTabStops(col, true);
    for (int col : c.NoStops) fGrid.SetTabStops(col, false);
    fGrid.MoveCurrentCell(c.From.X, c.From.Y, true, true);
    TUserInput::PressKey(VK_TAB, c.Shift);
    EXPECT_EQ((TGridCoord{fGrid.Col(), fGrid.Row()}), c.To) << c.Name;
  }
}

TEST_F(VclGridInputTest, RowSelectLeftAndRightMoveRowsCtrlMovesNothing) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goRowSelect));
  Place(fGrid, 330, 130);
  struct TCase {
    const char* Name;
    Word Key;
    nx_widgets::TShiftState Shift;
    int Row;
  };
  const TCase cases[] = {
      {"Left: one row up", VK_LEFT, 0, 1},
      {"Right: one row down", VK_RIGHT, 0, 3},
      {"Ctrl+Left: nothing", VK_LEFT, nx_widgets::ssCtrl, 2},
      {"Ctrl+Right: nothing", VK_RIGHT, nx_widgets::ssCtrl, 2},
  };
  for (const TCase& c : cases) {
    fGrid.MoveCurrentCell(1, 2, true, true);
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(fGrid.Row(), c.Row) << c.Name;
    EXPECT_EQ(fGrid.Col(), fGrid.LeftCol()) << c.Name;
  }
}

TEST_F(VclGridInputTest, CtrlEndGoesToTheLastCellInView) {
  fGrid.SetRowCount(40);
  fGrid.SetColCount(12);
  Place(fGrid, 330, 130);
  TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  EXPECT_EQ((TGridCoord{fGrid.Col(), fGrid.Row()}), (TGridCoord{11, 39}));
  TGridDrawInfo d;
  fGrid.CalcDrawInfo(d);
  EXPECT_EQ(d.Horz.LastFullVisibleCell, 11);
  EXPECT_EQ(d.Vert.LastFullVisibleCell, 39);
  TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
  EXPECT_EQ((TGridCoord{fGrid.LeftCol(), fGrid.TopRow()}), (TGridCoord{1, 1}));
}

TEST_F(VclGridInputTest, DividerDragsToOnePixelOrLessAreRefused) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColSizing));
  Place(fGrid, 330, 130);
  // Column 1 spans 65..128; its divider at 129 grabs from 126 to 133.
  struct TCase {
    int DropX;
    int Expected;
  };
  for (const TCase& c : {TCase{66, 64}, TCase{65, 64}, TCase{40, 64}, TCase{67, 2}, TCase{100, 35}}) {
    fGrid.SetColWidths(1, 64);
    fApp.AdvanceClock(1000);  // each press a press of its own, not a double-click
    TUserInput::MouseDown(fGrid, 127, 10);
    EXPECT_EQ(fGrid.GridState(), TGridState::gsColSizing);
    TUserInput::MouseMove(fGrid, c.DropX - 2, 10);
    TUserInput::MouseUp(fGrid, c.DropX - 2, 10);
    EXPECT_EQ(fGrid.GetColWidths(1), c.Expected) << "dropped at " << c.DropX;
    EXPECT_EQ(fGrid.GridState(), TGridState::gsNormal);
  }
}

TEST_F(VclGridInputTest, ColumnDragRefusedByTheStartHook) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColMoving));
  Place(fGrid, 330, 130);
  int asked = 0;
  fGrid.StartColDragHook = [&](int& AOrigin, int&) {
    ++asked;
    return AOrigin != 2;
  };
  TUserInput::MouseDown(fGrid, 140, 10);  // the title of column 2
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(fGrid.GridState(), TGridState::gsNormal);
  EXPECT_FALSE(fGrid.EditorMode());
  TUserInput::MouseMove(fGrid, 270, 10);
  TUserInput::MouseUp(fGrid, 270, 10);
  EXPECT_EQ(fGrid.GridState(), TGridState::gsNormal);
  // Column 3 may move: dragged onto column 4.
  std::vector<std::pair<int, int>> moved;
  fGrid.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { moved.push_back({AFrom, ATo}); };
  TUserInput::MouseDown(fGrid, 200, 10);
  EXPECT_EQ(fGrid.GridState(), TGridState::gsColMoving);
  TUserInput::MouseMove(fGrid, 270, 40);
  TUserInput::MouseUp(fGrid, 270, 40);
  EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{3, 4}}));
}

TEST_F(VclGridInputTest, FixedCellClickNeedsPressAndReleaseOverTheFixedBand) {
  fGrid.SetOptions(fGrid.Options() | GridOpts(goFixedColClick, goFixedRowClick));
  Place(fGrid, 330, 130);
  std::vector<TGridCoord> clicks;
  fGrid.OnFixedCellClick = [&](TObject*, int ACol, int ARow) { clicks.push_back({ACol, ARow}); };
  TUserInput::MouseMove(fGrid, 140, 10);
  TUserInput::MouseDown(fGrid, 140, 10);
  EXPECT_TRUE(fGrid.HotTrackCell().Pressed);
  TUserInput::MouseUp(fGrid, 140, 10);
  EXPECT_EQ(clicks, (std::vector<TGridCoord>{{2, 0}}));
  EXPECT_FALSE(fGrid.HotTrackCell().Pressed);
  // Leaving the fixed band in between clears the pressed cell: no click.
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(fGrid, 140, 10);
  EXPECT_TRUE(fGrid.HotTrackCell().Pressed);
  TUserInput::MouseMove(fGrid, 140, 60);
  EXPECT_EQ(fGrid.HotTrackCell().Rect.Left, -1);
  TUserInput::MouseMove(fGrid, 140, 10);
  TUserInput::MouseUp(fGrid, 140, 10);
  EXPECT_EQ(clicks.size(), 1u);
  // A press on a body cell released over a fixed one does not click either.
  TUserInput::MouseDown(fGrid, 140, 60);
  TUserInput::MouseUp(fGrid, 140, 10);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(VclGridInputTest, WheelMovesTheRowOrWithoutCurrentCellTheTopRow) {
  fGrid.SetRowCount(30);
  Place(fGrid, 330, 130);
  TUserInput::MouseWheel(fGrid, 100, 60, -120);
  EXPECT_EQ(fGrid.Row(), 2);
  EXPECT_EQ(fGrid.TopRow(), 1);
  fGrid.SetSelection(TGridRect(-1, -1, -1, -1));
  TUserInput::MouseWheel(fGrid, 100, 60, -120);
  EXPECT_EQ(fGrid.TopRow(), 2);
  TUserInput::MouseWheel(fGrid, 100, 60, 120);
  TUserInput::MouseWheel(fGrid, 100, 60, 120);
  EXPECT_EQ(fGrid.TopRow(), 1) << "bounded by the fixed rows";
}

// The keys that move the current cell, each from cell (2, 2) with the view at (1, 1): 12
// columns of 64 and 40 rows of 24 in 330 x 130 pixels show columns 1-4 and rows 1-4 in
// full, so a page is 3 columns or 3 rows.
TEST_F(VclGridInputTest, KeysMoveTheCurrentCellAndTheView) {
  fGrid.SetRowCount(40);
  fGrid.SetColCount(12);
  Place(fGrid, 330, 130);
  const nx_widgets::TShiftState ctrl = nx_widgets::ssCtrl;
  struct TCase {
    const char* Name;
    Word Key;
    nx_widgets::TShiftState Shift;
    TGridCoord Current;
    TGridCoord TopLeft;
  };
  const TCase cases[] = {
      {"Page Down: a page down, the view too", VK_NEXT, 0, {2, 5}, {1, 4}},
      {"Page Up: clamped to the first row", VK_PRIOR, 0, {2, 1}, {1, 1}},
      {"Ctrl+Page Down: the last row in full view", VK_NEXT, ctrl, {2, 4}, {1, 1}},
      {"Ctrl+Page Up: the top row", VK_PRIOR, ctrl, {2, 1}, {1, 1}},
      {"Ctrl+Down: the view one row down", VK_DOWN, ctrl, {2, 2}, {1, 2}},
      {"Ctrl+Up: the view stays at the first row", VK_UP, ctrl, {2, 2}, {1, 1}},
      {"Ctrl+Right: a page right, the view too", VK_RIGHT, ctrl, {5, 2}, {4, 1}},
      {"Ctrl+Left: clamped to the first column", VK_LEFT, ctrl, {1, 2}, {1, 1}},
      {"End: the last column", VK_END, 0, {11, 2}, {8, 1}},
      {"Home: the first column", VK_HOME, 0, {1, 2}, {1, 1}},
      {"Down", VK_DOWN, 0, {2, 3}, {1, 1}},
      {"Up", VK_UP, 0, {2, 1}, {1, 1}},
      {"Right", VK_RIGHT, 0, {3, 2}, {1, 1}},
      {"Left", VK_LEFT, 0, {1, 2}, {1, 1}},
  };
  for (const TCase& c : cases) {
    fGrid.SetTopRow(1);
    fGrid.SetLeftCol(1);
    fGrid.MoveCurrentCell(2, 2, true, true);
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ((TGridCoord{fGrid.Col(), fGrid.Row()}), c.Current) << c.Name;
    EXPECT_EQ((TGridCoord{fGrid.LeftCol(), fGrid.TopRow()}), c.TopLeft) << c.Name;
  }
  // Shift keeps the anchor: the selection grows.
  fGrid.SetOptions(fGrid.Options() | GridOpt(goRangeSelect));
  fGrid.MoveCurrentCell(2, 2, true, true);
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssShift);
  TUserInput::PressKey(VK_RIGHT, nx_widgets::ssShift);
  const TGridRect sel = fGrid.Selection();
  EXPECT_EQ((TGridCoord{sel.Left, sel.Top}), (TGridCoord{2, 2}));
  EXPECT_EQ((TGridCoord{sel.Right, sel.Bottom}), (TGridCoord{3, 3}));
}

// A grid of one scrollable cell: every key, the wheel and a click keep it current and raise
// nothing (the moves are clamped to the grid).
TEST_F(VclGridInputTest, OneScrollableCellStaysCurrentWhateverTheKey) {
  fGrid.SetRowCount(2);
  fGrid.SetColCount(2);
  fGrid.SetOptions(fGrid.Options() | GridOpts(goTabs, goRangeSelect));
  Place(fGrid, 330, 130);
  const nx_widgets::TShiftState ctrl = nx_widgets::ssCtrl, shift = nx_widgets::ssShift;
  for (const nx_widgets::TShiftState state : {nx_widgets::TShiftState(0), ctrl, shift})
    for (const Word key : {VK_NEXT, VK_PRIOR, VK_END, VK_HOME, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_TAB}) {
      TUserInput::PressKey(key, state);
      EXPECT_EQ((TGridCoord{fGrid.Col(), fGrid.Row()}), (TGridCoord{1, 1})) << key << " with " << state;
      EXPECT_EQ((TGridCoord{fGrid.LeftCol(), fGrid.TopRow()}), (TGridCoord{1, 1})) << key << " with " << state;
    }
  TUserInput::MouseWheel(fGrid, 100, 30, -120);
  TUserInput::MouseWheel(fGrid, 100, 30, 120);
  EXPECT_EQ(fGrid.Row(), 1);
  TUserInput::Click(fGrid, 300, 120);  // below and right of the cells
  EXPECT_EQ((TGridCoord{fGrid.Col(), fGrid.Row()}), (TGridCoord{1, 1}));
}

// A press and a drag select a range; held below the last full row the selection grows by a
// row at each tick of the 60 ms timer; the release ends it with a click.
TEST_F(VclGridInputTest, DraggingSelectsAndTheTimerExtendsPastTheEdge) {
  fGrid.SetRowCount(40);
  fGrid.SetOptions(fGrid.Options() | GridOpt(goRangeSelect));
  Place(fGrid, 330, 130);
  int clicks = 0;
  fGrid.OnClick = [&](TObject*) { ++clicks; };
  TUserInput::MouseDown(fGrid, 80, 30);  // cell (1, 1)
  EXPECT_EQ(fGrid.GridState(), TGridState::gsSelecting);
  TUserInput::MouseMove(fGrid, 200, 80);  // cell (3, 3)
  TGridRect sel = fGrid.Selection();
  EXPECT_EQ((TGridCoord{sel.Right, sel.Bottom}), (TGridCoord{3, 3}));
  TUserInput::MouseMove(fGrid, 200, 128);  // below the last full row (row 5 in part)
  sel = fGrid.Selection();
  const int bottom = sel.Bottom;
  EXPECT_EQ(bottom, 5);
  fApp.AdvanceClock(60 * 3);
  sel = fGrid.Selection();
  EXPECT_EQ(sel.Bottom, bottom + 3);
  EXPECT_EQ(sel.Top, 1);
  TUserInput::MouseUp(fGrid, 200, 128);
  EXPECT_EQ(fGrid.GridState(), TGridState::gsNormal);
  EXPECT_EQ(clicks, 1);
  // The timer is gone with the selecting.
  const int after = fGrid.Selection().Bottom;
  fApp.AdvanceClock(600);
  EXPECT_EQ(fGrid.Selection().Bottom, after);
}

// Row dividers are grabbed in the fixed column: row 1 (25..48, line at 49) grabs from 46 to
// 53; the new height is where the line is dropped less the fixed band. A double click
// fires the double-click event and does not start a selection.
TEST_F(VclGridInputTest, RowDividerDragAndDoubleClick) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goRowSizing));
  Place(fGrid, 330, 130);
  struct TCase {
    int PressY;
    TGridState State;
  };
  // Outside the zone the press is on a fixed cell: no state.
  for (const TCase& c : {TCase{45, TGridState::gsNormal}, TCase{46, TGridState::gsRowSizing},
                         TCase{53, TGridState::gsRowSizing}, TCase{54, TGridState::gsNormal}}) {
    fApp.AdvanceClock(1000);
    TUserInput::MouseDown(fGrid, 30, c.PressY);
    EXPECT_EQ(fGrid.GridState(), c.State) << "pressed at " << c.PressY;
    TUserInput::MouseUp(fGrid, 30, c.PressY);
    EXPECT_EQ(fGrid.GetRowHeights(1), fGrid.DefaultRowHeight()) << "no move, no change";
  }
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(fGrid, 30, 47);  // 2 pixels before the line
  TUserInput::MouseMove(fGrid, 30, 60);
  TUserInput::MouseUp(fGrid, 30, 60);
  EXPECT_EQ(fGrid.GetRowHeights(1), 62 - 25);
  int doubles = 0;
  fGrid.OnDblClick = [&](TObject*) { ++doubles; };
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 200, 100);
  TUserInput::MouseDown(fGrid, 200, 100);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(fGrid.GridState(), TGridState::gsNormal);
  TUserInput::MouseUp(fGrid, 200, 100);
}

// ---- in-place editor

TEST_F(VclGridInputTest, ReadOnlyEditorRefusesTypingAndPasteButCtrlDeleteReachesTheGrid) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.EditLimit = -1;
  std::vector<String> stored;
  fGrid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"fixed"; };
  fGrid.OnSetEditText = [&](TObject*, int, int, const String& AValue) { stored.push_back(AValue); };
  std::vector<std::pair<Word, nx_widgets::TShiftState>> keys;
  fGrid.OnKeyDown = [&](TObject*, Word& AKey, nx_widgets::TShiftState AShift) { keys.push_back({AKey, AShift}); };
  Place(fGrid, 330, 130);
  TUserInput::TypeText(u"xy");
  TNVclInplaceEdit* editor = fGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->EditorVisible());
  EXPECT_EQ(editor->Text(), u"fixed");
  nx_widgets::Clipboard().SetAsText(u"pasted");
  TUserInput::PressKey('V', nx_widgets::ssCtrl);
  TUserInput::PressKey(VK_INSERT, nx_widgets::ssShift);
  TUserInput::PressKey(VK_BACK);
  TUserInput::PressKey(VK_DELETE);
  EXPECT_EQ(editor->Text(), u"fixed");
  keys.clear();
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back().first, VK_DELETE);
  EXPECT_TRUE(keys.back().second & nx_widgets::ssCtrl);
  for (const String& s : stored) EXPECT_EQ(s, u"fixed");
}

TEST_F(VclGridInputTest, EnterTogglesSelectAllAndCaretAtEnd) {
  fGrid.SetOptions(fGrid.Options() | GridOpts(goEditing, goAlwaysShowEditor));
  fGrid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"hello"; };
  Place(fGrid, 330, 130);
  TNVclInplaceEdit* editor = fGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->SelLength(), 5) << "loaded with all selected";
  editor->SetFocus();
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(editor->SelLength(), 0);
  EXPECT_EQ(editor->SelStart(), 5);
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(editor->SelLength(), 5);
  // Without goAlwaysShowEditor the grid's Enter hides the requested editor.
  fGrid.SetOptions(fGrid.Options() & ~GridOpt(goAlwaysShowEditor));
  fGrid.ShowInplaceEditor();
  editor->SetFocus();
  TUserInput::PressKey(VK_RETURN);
  EXPECT_FALSE(fGrid.EditorMode());
}

TEST_F(VclGridInputTest, LeftAtTheCaretStartLeavesTheEditorOnlyWithAlwaysShowEditor) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"abc"; };
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 2, true, true);
  for (bool alwaysShow : {false, true}) {
    fGrid.SetOptions(alwaysShow ? fGrid.Options() | GridOpt(goAlwaysShowEditor)
                                : fGrid.Options() & ~GridOpt(goAlwaysShowEditor));
    fGrid.ShowInplaceEditor();
    TNVclInplaceEdit* editor = fGrid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetFocus();
    editor->SetSel(0, 0);
    TUserInput::PressKey(VK_LEFT);
    EXPECT_EQ(fGrid.Col(), alwaysShow ? 1 : 2) << (alwaysShow ? "always shown" : "shown on request");
    fGrid.MoveCurrentCell(2, 2, true, true);
  }
}

TEST_F(VclGridInputTest, GridThenEditorClickIsADoubleClickInTheEditor) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.EditStyle = TEditStyle::esPickList;
  fGrid.PickItems = {u"A", u"B"};
  fGrid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"A"; };
  Place(fGrid, 330, 130);
  // The first press on the current cell shows the editor; a press on the editor soon
  // after is the double-click that steps the pick list.
  TUserInput::MouseDown(fGrid, 90, 35);
  TUserInput::MouseUp(fGrid, 90, 35);
  TNVclInplaceEdit* editor = fGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->EditorVisible());
  TUserInput::MouseDown(*editor, 10, 5);
  TUserInput::MouseUp(*editor, 10, 5);
  EXPECT_EQ(editor->Text(), u"B");
  // Later presses are single again.
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(*editor, 10, 5);
  TUserInput::MouseUp(*editor, 10, 5);
  EXPECT_EQ(editor->Text(), u"B");
}

TEST_F(VclGridInputTest, PickListHeightSearchAndPlace) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.EditStyle = TEditStyle::esPickList;
  Place(fGrid, 330, 130);
  TUserInput::PressKey(VK_F2);
  auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  auto popupBounds = [&] { return editor->PickList()->Parent()->BoundsRect(); };
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  EXPECT_EQ(popupBounds().Height(), 4) << "no items";
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(editor->ListVisible());
  TUserInput::Click(*editor, 10, 5);
  TUserInput::Click(*editor, 10, 5);
  EXPECT_EQ(editor->Text(), u"") << "a double click with no items does nothing";

  // Incremental search on the application's clock, typed while the list is open.
  fGrid.PickItems = {u"Banská Bystrica", u"Bratislava", u"Brezno", u"Košice"};
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  TPopupListbox* list = editor->PickList();
  TUserInput::TypeText(u"br");
  EXPECT_EQ(list->ItemIndex(), 1);
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(list->SearchText(), u"") << "Backspace starts the search again";
  TUserInput::TypeText(u"br");
  EXPECT_EQ(list->ItemIndex(), 1);
  fApp.AdvanceClock(2001);
  TUserInput::TypeText(u"k");
  EXPECT_EQ(list->SearchText(), u"k");
  EXPECT_EQ(list->ItemIndex(), 3);
  TUserInput::TypeText(String(40, u'x'));
  EXPECT_EQ(list->SearchText().size(), 32u);
  EXPECT_EQ(editor->Text(), u"") << "the typing went to the list";

  // Near the bottom of the screen the list opens above the editor.
  TUserInput::PressKey(VK_ESCAPE);
  fGrid.PickItems = {u"one", u"two", u"three"};
  fForm.SetBounds(0, 1080 - 60, 400, 150);
  fApp.ProcessMessages();
  TUserInput::PressKey(VK_DOWN);  // another row: the editor loads again there
  if (!fGrid.EditorMode()) TUserInput::PressKey(VK_F2);
  editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->EditorVisible());
  ASSERT_EQ(fGrid.Row(), 2);
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  const nx_graphics::TPoint top = nx_widgets::ClientToScreen(*editor, {0, 0});
  EXPECT_EQ(popupBounds().Bottom, top.Y);
  EXPECT_EQ(popupBounds().Height(), 3 * 11 + 4);
}

// A click in the open pick list chooses the row under it: the editor keeps the focus (the
// list never takes it, which would close the list before the row is chosen), the release
// inside the list closes it and the editor shows the row.
TEST_F(VclGridInputTest, AClickInThePickListChoosesTheRowUnderIt) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.EditStyle = TEditStyle::esPickList;
  fGrid.PickItems = {u"one", u"two", u"three"};
  Place(fGrid, 330, 130);
  TUserInput::PressKey(VK_F2);
  auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->Focused());
  for (const int item : {1, 0, 2}) {
    fApp.AdvanceClock(1000);
    const TRect button = editor->ButtonRect();
    TUserInput::Click(*editor, (button.Left + button.Right) / 2, button.Height() / 2);
    ASSERT_TRUE(editor->ListVisible());
    TPopupListbox* list = editor->PickList();
    const TRect r = list->ItemRect(item);
    TUserInput::MouseDown(*list, r.Left + 5, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(list->ItemIndex(), item);
    EXPECT_TRUE(editor->Focused()) << item;
    TUserInput::MouseUp(*list, r.Left + 5, (r.Top + r.Bottom) / 2);
    EXPECT_FALSE(editor->ListVisible()) << item;
    EXPECT_EQ(editor->Text(), fGrid.PickItems[static_cast<size_t>(item)]);
  }
  // A press on the button of the open list closes it without a choice.
  fApp.AdvanceClock(1000);
  const TRect button = editor->ButtonRect();
  TUserInput::Click(*editor, (button.Left + button.Right) / 2, button.Height() / 2);
  ASSERT_TRUE(editor->ListVisible());
  TUserInput::PressKey(VK_UP);
  fApp.AdvanceClock(1000);
  TUserInput::Click(*editor, (button.Left + button.Right) / 2, button.Height() / 2);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(editor->Text(), u"three");
}

// Pressing the button, dragging into the open list and letting go on a row chooses it.
TEST_F(VclGridInputTest, ADragFromTheButtonIntoThePickListChoosesTheRow) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.EditStyle = TEditStyle::esPickList;
  fGrid.PickItems = {u"one", u"two", u"three"};
  Place(fGrid, 330, 130);
  TUserInput::PressKey(VK_F2);
  auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  const TRect button = editor->ButtonRect();
  TUserInput::MouseDown(*editor, (button.Left + button.Right) / 2, button.Height() / 2);
  ASSERT_TRUE(editor->ListVisible());
  EXPECT_TRUE(editor->Pressed());
  TPopupListbox* list = editor->PickList();
  const TRect r = list->ItemRect(1);
  TUserInput::MouseMove(*list, r.Left + 5, (r.Top + r.Bottom) / 2);
  EXPECT_FALSE(editor->Pressed()) << "the button no longer tracks";
  EXPECT_EQ(list->ItemIndex(), 1);
  TUserInput::MouseUp(*list, r.Left + 5, (r.Top + r.Bottom) / 2);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(editor->Text(), u"two");
  EXPECT_TRUE(editor->Focused());
}

// A press anywhere but the editor and its list closes the open list without a choice.
TEST_F(VclGridInputTest, APressElsewhereClosesThePickList) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.EditStyle = TEditStyle::esPickList;
  fGrid.PickItems = {u"one", u"two"};
  Place(fGrid, 330, 130);
  TUserInput::PressKey(VK_F2);
  auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  TUserInput::PressKey(VK_DOWN);
  TUserInput::Click(fForm, 360, 60);  // the form beside the grid: the focus stays
  EXPECT_TRUE(editor->Focused());
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(editor->Text(), u"");
}

// Ctrl+Enter and Alt+Down press the ellipsis button; the character typed next is typed.
TEST_F(VclGridInputTest, TheCharacterAfterAnEllipsisKeyIsTyped) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.EditStyle = TEditStyle::esEllipsis;
  Place(fGrid, 330, 130);
  TUserInput::PressKey(VK_F2);
  auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  std::vector<TObject*> clicks;
  editor->OnEditButtonClick = [&](TObject* ASender) { clicks.push_back(ASender); };
  TUserInput::PressKey(VK_RETURN, nx_widgets::ssCtrl);
  TUserInput::TypeText(u"a");
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  TUserInput::TypeText(u"b");
  EXPECT_EQ(clicks, (std::vector<TObject*>{&fGrid, &fGrid}));
  EXPECT_EQ(editor->Text(), u"ab");
}

// A change of the grid's font reaches the editor shown over the cell.
TEST_F(VclGridInputTest, TheGridsFontReachesTheShownEditor) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  fGrid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"Žltý kôň"; };
  Place(fGrid, 330, 130);
  TUserInput::PressKey(VK_F2);
  TNVclInplaceEdit* editor = fGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  nx_graphics::TFont font = fGrid.Font();
  font.Height = -19;
  font.Style = nx_graphics::fsBold;
  fGrid.SetFont(font);
  EXPECT_EQ(editor->Font(), font);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    nx_widgets::RenderToPng(fGrid, Utf8ToString(std::string(keep) + "/grid_editor_font.png"));
}

// A double click in the editor is the grid's when the grid handles double clicks (or the
// editor is plain); else a pick list steps to its next row and an ellipsis is pressed. A
// double click on the button is nothing (the first click of it presses an ellipsis).
TEST_F(VclGridInputTest, WhoTakesADoubleClickInTheEditor) {
  struct TCase {
    const char* Name;
    TEditStyle Style;
    bool GridHandler;
    bool OnButton;
    int GridDoubleClicks;
    const char16_t* Text;
    int ButtonClicks;
  };
  const TCase cases[] = {
      {"pick list, grid handler", TEditStyle::esPickList, true, false, 1, u"A", 0},
      {"pick list", TEditStyle::esPickList, false, false, 0, u"B", 0},
      {"ellipsis, grid handler", TEditStyle::esEllipsis, true, false, 1, u"A", 0},
      {"ellipsis", TEditStyle::esEllipsis, false, false, 0, u"A", 1},
      {"plain, grid handler", TEditStyle::esSimple, true, false, 1, u"A", 0},
      {"ellipsis button", TEditStyle::esEllipsis, false, true, 0, u"A", 1},
      {"ellipsis button, grid handler", TEditStyle::esEllipsis, true, true, 0, u"A", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNumberGrid grid(nullptr);
    grid.SetScrollBars(TGridScrollBars::ssNone);
    grid.SetOptions(grid.Options() | GridOpt(goEditing));
    grid.EditStyle = c.Style;
    grid.PickItems = {u"A", u"B"};
    grid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"A"; };
    int gridDoubleClicks = 0;
    if (c.GridHandler) grid.OnDblClick = [&](TObject*) { ++gridDoubleClicks; };
    Place(grid, 330, 130);
    TUserInput::PressKey(VK_F2);
    auto* editor = dynamic_cast<TNVclInplaceEditList*>(grid.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    int buttonClicks = 0;
    editor->OnEditButtonClick = [&](TObject*) { ++buttonClicks; };
    fApp.AdvanceClock(1000);
    const TRect button = editor->ButtonRect();
    const nx_graphics::TPoint at = c.OnButton ? nx_graphics::TPoint{button.Left + 3, 5} : nx_graphics::TPoint{10, 5};
    TUserInput::Click(*editor, at.X, at.Y);
    TUserInput::Click(*editor, at.X, at.Y);
    EXPECT_EQ(gridDoubleClicks, c.GridDoubleClicks);
    EXPECT_EQ(editor->Text(), c.Text);
    EXPECT_EQ(buttonClicks, c.ButtonClicks);
    grid.SetParent(nullptr);
  }
}

// An empty editor's caret is at both sides at once: with the editor always shown, Left and
// Right move the current cell, and Up and Ctrl+End go to the grid as always.
TEST_F(VclGridInputTest, AnEmptyAlwaysShownEditorHandsArrowsToTheGrid) {
  fGrid.SetOptions(fGrid.Options() | GridOpts(goEditing, goAlwaysShowEditor));
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 2, true, true);
  TNVclInplaceEdit* editor = fGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  editor->SetFocus();
  ASSERT_EQ(editor->Text(), u"");
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fGrid.Col(), 3);
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fGrid.Col(), 2);
  TUserInput::PressKey(VK_UP);
  EXPECT_EQ(fGrid.Row(), 1);
  TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  EXPECT_EQ(fGrid.Col(), fGrid.ColCount() - 1);
  EXPECT_EQ(fGrid.Row(), fGrid.RowCount() - 1);
}

}  // namespace
}  // namespace grid_test
