// The multi-line grid's keyboard, mouse and navigation: the key table of the focused grid,
// the editor's keys before the editor sees them, Down on the last record appending, the
// keyboard's range selection on both kinds of dataset, typed characters opening the editor,
// Tab across records, clicks to rows and columns, header column sizing, the wheel, the scroll
// bar and the double click.
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "platform/widgets/controls/ExtControls.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/nx/nvcl/MultiGridSelectionSupport.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

namespace multigrid_test {
namespace keys_test {

using nx_widgets::ssAlt;
using nx_widgets::ssCtrl;
using nx_widgets::ssShift;
using nx_widgets::TUserInput;
using TAction = TNxMultiGrid::TNxGridAction;

// A grid whose children may want all keys or Tab: the grid's own editor never does, and no
// other child of the grid reports its keys to it, so the test sets it. (The roll column's
// suggestions, which the grid also asks for, are shown for real in the whisperer's tests.)
class TKeysGrid : public TNxMultiGrid {
 public:
  using TNxMultiGrid::TNxMultiGrid;
  LRESULT DialogCodeAdded = 0;
  LRESULT ChildDialogCode(nx_widgets::TWinControl* AChild) override {
    return TNxMultiGrid::ChildDialogCode(AChild) | DialogCodeAdded;
  }
};

class MultiGridKeysTest : public nvcl_test::NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  TNxMultiGridColumn* AddColumn(const String& AField, int ALine, int AOrder, int AWidth = 100) {
    auto* c = new TNxMultiGridColumn(&fForm);
    c->SetName(AField + Format(u"%d", {fColumnCount++}));
    c->SetFieldName(AField);
    c->SetLine(ALine);
    c->SetOrder(AOrder);
    c->SetWidth(AWidth);
    fGrid.AddColumn(c);
    return c;
  }
  // ARows rows of the memory table on a shown and focused grid with the columns ID and NAME
  // on line 0.
  void Open(int ARows, int AHeight = 200) {
    fId = AddColumn(u"ID", 0, 0, 60);
    fName = AddColumn(u"NAME", 0, 1, 120);
    fTable = MultiGridTable(ARows);
    fSource.SetDataSet(fTable.get());
    fGrid.SetDataSource(&fSource);
    fGrid.SetParent(&fForm);
    fGrid.SetBounds(0, 0, 380, AHeight);
    fForm.Show();
    fGrid.SetFocus();
    fApp.ProcessMessages();
  }
  int RecNo() { return fTable->RecNo(); }
  void MultiSelectOn() { fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect)); }
  // The record numbers of the selected rows, in order.
  std::vector<int> SelectedRecNos(TDataSet* ADataSet) { return multigrid_test::SelectedRecNos(fGrid, ADataSet); }
  TPoint RowPoint(int ADataRow, int AX) {
    const TRect r = fGrid.RowRect(fGrid.ScreenRow(ADataRow));
    return TPoint{r.Left + AX, r.Top + r.Height() / 2};
  }
  // The point on the cells of a data row inside column AColumn.
  TPoint CellPoint(int ADataRow, TNxMultiGridCustomColumn* AColumn) {
    const TRect r = fGrid.CellRect(AColumn, fGrid.ScreenRow(ADataRow));
    return TPoint{r.Left + 5, r.Top + r.Height() / 2};
  }

  TForm fForm{nullptr};
  TKeysGrid fGrid{nullptr};
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridColumn* fName = nullptr;
  TOwnedPtr<TMtMemoryData> fTable;
  TDataSource fSource{nullptr};
  int fColumnCount = 0;
};

// ---------------------------------------------------------------------------
// The key tables

TEST(MultiGridKeyTable, KeysOfTheFocusedGridChooseTheirActions) {
  struct TCase {
    Word Key;
    nx_widgets::TShiftState Shift;
    TAction Action;
  } cases[] = {
      {VK_ESCAPE, ssCtrl | ssAlt, TAction::gaCancel},
      {VK_SPACE, ssCtrl, TAction::gaToggleVisibleLine},
      {VK_SPACE, ssCtrl | ssShift, TAction::gaVisibleLineMenu},
      {VK_SPACE, 0, TAction::gaNone},
      {VK_PRIOR, ssShift, TAction::gaExtendPageUp},
      {VK_PRIOR, ssCtrl | ssShift, TAction::gaInvertPageUp},
      {VK_PRIOR, ssCtrl, TAction::gaPageUp},
      {VK_NEXT, ssShift, TAction::gaExtendPageDown},
      {VK_NEXT, ssCtrl | ssShift, TAction::gaInvertPageDown},
      {VK_NEXT, 0, TAction::gaPageDown},
      {VK_END, ssShift, TAction::gaLastRecord},
      {VK_HOME, 0, TAction::gaFirstRecord},
      {VK_LEFT, ssCtrl, TAction::gaPrevRecord},
      {VK_RIGHT, 0, TAction::gaNextRecord},
      {VK_UP, ssShift, TAction::gaExtendUp},
      {VK_UP, ssCtrl | ssShift, TAction::gaToggleUp},
      {VK_UP, ssCtrl, TAction::gaPrevRecord},
      {VK_DOWN, ssShift, TAction::gaExtendDown},
      {VK_DOWN, ssCtrl | ssShift, TAction::gaToggleDown},
      {VK_DOWN, ssAlt, TAction::gaNextRecord},
      {VK_INSERT, 0, TAction::gaToggleDownInsert},
      {VK_INSERT, ssCtrl, TAction::gaSelectAll},
      {VK_INSERT, ssAlt, TAction::gaInsertRecord},
      {VK_INSERT, ssCtrl | ssAlt, TAction::gaAppendRecord},
      {VK_INSERT, ssShift, TAction::gaNone},
      {VK_DELETE, ssCtrl, TAction::gaUnselectAll},
      {VK_DELETE, ssAlt, TAction::gaDelete},
      {VK_DELETE, 0, TAction::gaNone},
      {'A', ssCtrl, TAction::gaSelectAll},
      {'A', ssCtrl | ssShift, TAction::gaUnselectAll},
      {'A', 0, TAction::gaNone},
      {'C', ssCtrl, TAction::gaCopy},
      {'C', ssCtrl | ssShift, TAction::gaNone},
      {'F', ssCtrl, TAction::gaFind},
      {VK_F1 + 1, ssShift | ssAlt, TAction::gaToggleEditMode},
      // Mouse buttons held do not count.
      {VK_UP, ssShift | nx_widgets::ssLeft, TAction::gaExtendUp},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TNxMultiGrid::GridKeyAction(c.Key, c.Shift), c.Action) << "key " << c.Key << " shift " << c.Shift;
}

TEST_F(MultiGridKeysTest, ArrowsPagesAndEndsMoveThroughTheDataset) {
  // The keys go where the focus is: to the grid itself when it is read-only, to the editor
  // when it edits (the editor keeps Left, Right and End or Home without Ctrl for its text).
  Open(20, 120);
  const int page = fGrid.DataLink().BufferCount();
  ASSERT_GT(page, 1);
  struct TStep {
    Word Key;
    nx_widgets::TShiftState Shift;
    int Browsing, Editing;  // the record reached
  } steps[] = {{VK_DOWN, 0, 2, 2},  {VK_RIGHT, 0, 3, 2},  {VK_LEFT, 0, 2, 2},       {VK_UP, 0, 1, 1},
               {VK_UP, 0, 1, 1},    {VK_NEXT, 0, 1 + page, 1 + page},              {VK_PRIOR, 0, 1, 1},
               {VK_END, 0, 20, 1},  {VK_END, ssCtrl, 20, 20}, {VK_HOME, 0, 1, 20}, {VK_HOME, ssCtrl, 1, 1}};
  for (const bool editing : {false, true}) {
    fTable->First();
    fGrid.SetReadOnly(!editing);
    fGrid.SetEditMode(editing);
    fApp.ProcessMessages();
    ASSERT_EQ(fGrid.EditMode(), editing);
    ASSERT_EQ(fGrid.Focused(), !editing);
    for (const TStep& s : steps) {
      TUserInput::PressKey(s.Key, s.Shift);
      EXPECT_EQ(RecNo(), editing ? s.Editing : s.Browsing) << (editing ? "editing" : "browsing") << ", key " << s.Key
                                                            << " shift " << s.Shift;
    }
    EXPECT_EQ(fGrid.EditMode(), editing);
    if (editing) {
      EXPECT_TRUE(fGrid.InplaceEdit()->Focused());
    }
    EXPECT_EQ(fGrid.RowIndex(), fGrid.DataLink().ActiveRecord());
  }
  EXPECT_EQ(fTable->RecordCount(), 20);
}

TEST_F(MultiGridKeysTest, DownOnTheLastRecordAppendsAndAnUntouchedAppendStaysOrGoes) {
  Open(3);
  // Off, to see the append turn it on.
  fGrid.SetEditMode(false);
  TUserInput::PressKey(VK_END);
  ASSERT_EQ(RecNo(), 3);
  fGrid.SetEditMode(false);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTable->State(), dsInsert);
  EXPECT_TRUE(fGrid.EditMode());
  ASSERT_NE(fGrid.SelectedColumn(), nullptr);
  EXPECT_EQ(fGrid.SelectedColumn()->FieldName(), u"ID");  // the first editable column
  // Down again from the untouched new record at the end: it stays.
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTable->State(), dsInsert);
  // Up cancels it.
  TUserInput::PressKey(VK_UP);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(fTable->RecordCount(), 3);

  // Without the append option Down on the last record stays there.
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goAllowAppend));
  TUserInput::PressKey(VK_END);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(RecNo(), 3);
}

TEST_F(MultiGridKeysTest, EscapeCancelsAnEditAndLeavesEditMode) {
  Open(3);
  // F2 toggles the edit mode: pressed in the editor it hands the focus back to the grid,
  // pressed on the grid it gives it to the editor again.
  fGrid.SetEditMode(true);
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
  TUserInput::PressKey(VK_F1 + 1);
  EXPECT_FALSE(fGrid.EditMode());
  EXPECT_TRUE(fGrid.Focused());
  TUserInput::PressKey(VK_F1 + 1);
  EXPECT_TRUE(fGrid.EditMode());
  EXPECT_TRUE(fGrid.InplaceEdit()->Focused());
  // Esc in the editor whose text is not modified cancels the record's edit.
  fTable->Edit();
  fTable->FieldByName(u"NAME")->SetAsString(u"changed");
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Row 1");
  EXPECT_FALSE(fGrid.EditMode());
}

TEST_F(MultiGridKeysTest, ShiftArrowsSelectFromTheAnchorOnBothKindsOfDataset) {
  // Shift+Down twice, then Shift+Up: the anchor row and one row below stay selected.
  Open(6);
  MultiSelectOn();
  TUserInput::PressKey(VK_DOWN);  // record 2 is the anchor
  TUserInput::PressKey(VK_DOWN, ssShift);
  TUserInput::PressKey(VK_DOWN, ssShift);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{2, 3, 4}));
  TUserInput::PressKey(VK_UP, ssShift);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{2, 3}));
  EXPECT_EQ(RecNo(), 3);
  // A plain move ends the gesture; the next Shift+Down starts at the new row.
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_DOWN, ssShift);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{2, 3, 4, 5}));
  // Ctrl+Shift+Down inverts the current row and moves without touching the others.
  TUserInput::PressKey(VK_HOME, ssCtrl);  // in the editor, Home alone stays in its text
  TUserInput::PressKey(VK_DOWN, ssCtrl | ssShift);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(RecNo(), 2);
  TUserInput::PressKey(VK_DOWN, ssCtrl | ssShift);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{1, 3, 4, 5}));

  // The same gesture on a data dataset walks the collection's positions.
  fGrid.SetDataSource(nullptr);
  nx_test::TDataSetScope dds;
  for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e", u"f"}) dds->AddRow(name);
  dds->Open();
  fSource.SetDataSet(dds.d);
  fGrid.SetDataSource(&fSource);
  fGrid.SetFocus();
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_DOWN, ssShift);
  TUserInput::PressKey(VK_DOWN, ssShift);
  EXPECT_EQ(SelectedRecNos(dds.d), (std::vector<int>{2, 3, 4}));
  TUserInput::PressKey(VK_UP, ssShift);
  EXPECT_EQ(SelectedRecNos(dds.d), (std::vector<int>{2, 3}));
  fGrid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
}

TEST_F(MultiGridKeysTest, TypingACharacterOpensTheEditorWithIt) {
  Open(3);
  fGrid.SetEditMode(false);
  // The first column is ID, a number.
  TUserInput::TypeText(u"7");
  fApp.ProcessMessages();
  EXPECT_TRUE(fGrid.EditMode());
  ASSERT_NE(fGrid.InplaceEdit(), nullptr);
  EXPECT_TRUE(fGrid.InplaceEdit()->Focused());
  EXPECT_EQ(fGrid.InplaceEdit()->Text(), u"7") << "the character takes the place of the selected text";
  // A read-only grid keeps the character to itself.
  fGrid.SetEditMode(false);
  if (fTable->State() != dsBrowse) fTable->Cancel();
  fGrid.SetReadOnly(true);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  TUserInput::TypeText(u"8");
  fApp.ProcessMessages();
  EXPECT_FALSE(fGrid.EditMode());
  EXPECT_EQ(fGrid.InplaceEdit()->Text().find(u'8'), String::npos);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
}

TEST_F(MultiGridKeysTest, ShiftAltArrowsResizeTheSelectedColumn) {
  Open(3);
  fGrid.SetEditMode(true);
  TNxMultiGridCustomColumn* c = fGrid.SelectedColumn();
  ASSERT_NE(c, nullptr);
  const int width = c->Width();
  TUserInput::PressKey(VK_RIGHT, ssShift | ssAlt);
  EXPECT_EQ(c->Width(), width + 2);
  TUserInput::PressKey(VK_LEFT, ssShift | ssAlt);
  TUserInput::PressKey(VK_LEFT, ssShift | ssAlt);
  EXPECT_EQ(c->Width(), width - 2);
  EXPECT_EQ(RecNo(), 1);  // the key did not move
}

// ---------------------------------------------------------------------------
// Keys of the editor

TEST_F(MultiGridKeysTest, TabMovesAcrossColumnsAndRecordsBothWays) {
  Open(3);
  // The control after the grid, where a Tab that leaves the grid goes (both ways: it is the
  // only other stop).
  nx_widgets::TCustomEdit next(nullptr);
  next.SetParent(&fForm);
  next.SetBounds(0, 250, 100, 24);
  next.SetTabStop(true);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goAllowAppend));
  auto edit = [&] {
    fGrid.SetEditMode(false);
    fGrid.SetFocus();
    fGrid.SetEditMode(true);
    fApp.ProcessMessages();
    ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
  };
  auto tab = [&](nx_widgets::TShiftState AShift) {
    TUserInput::PressKey(VK_TAB, AShift);
    fApp.ProcessMessages();
  };
  auto where = [&] { return std::make_pair(RecNo(), Narrow(fGrid.SelectedColumn()->FieldName())); };
  edit();
  EXPECT_EQ(where(), std::make_pair(1, std::string("ID")));
  tab(0);
  EXPECT_EQ(where(), std::make_pair(1, std::string("NAME")));
  tab(0);
  EXPECT_EQ(where(), std::make_pair(2, std::string("ID")));
  tab(ssShift);
  EXPECT_EQ(where(), std::make_pair(1, std::string("NAME")));
  tab(ssShift);
  EXPECT_EQ(where(), std::make_pair(1, std::string("ID")));
  // Before the first column of the first record Shift+Tab leaves the grid.
  tab(ssShift);
  EXPECT_TRUE(next.Focused());
  EXPECT_EQ(RecNo(), 1);
  // The last column of the last record: Tab leaves without append ...
  edit();
  TUserInput::PressKey(VK_END, ssCtrl);  // pressed in the editor
  tab(0);
  EXPECT_EQ(where(), std::make_pair(3, std::string("NAME")));
  tab(0);
  EXPECT_TRUE(next.Focused());
  EXPECT_EQ(RecNo(), 3);
  EXPECT_EQ(fTable->State(), dsBrowse);
  // ... and moves to a new record with it.
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goAllowAppend));
  edit();
  ASSERT_EQ(where(), std::make_pair(3, std::string("NAME")));
  tab(0);
  EXPECT_EQ(fTable->State(), dsInsert);
  EXPECT_EQ(Narrow(fGrid.SelectedColumn()->FieldName()), "ID");
  // An editor that wants Tab keeps it: the grid moves nowhere.
  TUserInput::PressKey(VK_ESCAPE);
  edit();
  fGrid.DialogCodeAdded = DLGC_WANTTAB;
  const auto before = where();
  tab(0);
  EXPECT_EQ(where(), before);
  EXPECT_EQ(fTable->State(), dsBrowse);
  fGrid.DialogCodeAdded = 0;
}

TEST_F(MultiGridKeysTest, TheEditorsKeysGoToTheGridOrToTheEditorByItsState) {
  // Keys pressed in the grid's own editor: over NAME, a column with a pick list, where the
  // list is dropped by Alt+Down; over ID for the others. An open pick list takes its keys
  // itself: what counts there is what the user sees (the list stays open or closes, the
  // record stays). The keys over a roll column's suggestions are the whisperer's tests.
  Open(5);
  fName->SetKind(TNxGridColumtKind::ckLookup);
  for (const char16_t* item : {u"Alfa", u"Beta", u"Gama"}) fName->PickList()->Add(item);
  struct TCase {
    const char* Name;
    Word Key;
    nx_widgets::TShiftState Shift;
    bool List, WantsAll;
    int RecNo;  // from record 3
    bool Editing;  // edit mode afterwards
  } cases[] = {
      {"Down moves", VK_DOWN, 0, false, false, 4, true},
      {"Down in an editor that wants all keys is passed on by the editor", VK_DOWN, 0, false, true, 4, true},
      {"Down with the list open stays in the list", VK_DOWN, 0, true, false, 3, true},
      {"Alt+Down with the list open closes it", VK_DOWN, ssAlt, true, false, 3, true},
      {"Esc closes the list", VK_ESCAPE, 0, true, false, 3, true},
      {"Esc without a popup is passed on and cancels the edit", VK_ESCAPE, 0, false, false, 3, false},
      {"End alone is the editor's", VK_END, 0, false, false, 3, true},
      {"Ctrl+End goes to the last record", VK_END, ssCtrl, false, false, 5, true},
      {"Ctrl+End in an editor that wants all keys is the editor's", VK_END, ssCtrl, false, true, 3, true},
      {"Ctrl+Home goes to the first record", VK_HOME, ssCtrl, false, false, 1, true},
      {"Page Down moves a page", VK_NEXT, 0, false, false, 5, true},
      {"Left is the editor's", VK_LEFT, 0, false, false, 3, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fTable->SetRecNo(3);
    fGrid.SetEditMode(false);
    fGrid.SetFocus();
    fGrid.SetEditMode(true);
    fGrid.SetSelectedColumn(c.List ? fName : fId);
    fApp.ProcessMessages();
    ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
    if (c.List) {
      TUserInput::PressKey(VK_DOWN, ssAlt);
      ASSERT_TRUE(fGrid.InplaceEdit()->ListVisible());
    }
    fGrid.DialogCodeAdded = c.WantsAll ? DLGC_WANTALLKEYS : 0;
    TUserInput::PressKey(c.Key, c.Shift);
    fApp.ProcessMessages();
    EXPECT_EQ(RecNo(), c.RecNo);
    EXPECT_EQ(fGrid.EditMode(), c.Editing);
    if (c.List) EXPECT_EQ(fGrid.InplaceEdit()->ListVisible(), c.Key == VK_DOWN && c.Shift == 0);
    if (fGrid.InplaceEdit()->ListVisible()) TUserInput::PressKey(VK_ESCAPE);
    fGrid.DialogCodeAdded = 0;
    if (fTable->State() != dsBrowse) fTable->Cancel();
  }
  // The grid's own key event hears the editor's keys first and may take them.
  fTable->SetRecNo(3);
  fGrid.SetEditMode(false);
  fGrid.SetFocus();
  fGrid.SetEditMode(true);
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
  TObject* sender = nullptr;
  fGrid.OnKeyDown = [&](TObject* S, Word& AKey, nx_widgets::TShiftState) {
    sender = S;
    AKey = 0;
  };
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(sender, fGrid.InplaceEdit());
  EXPECT_EQ(RecNo(), 3);
  fGrid.OnKeyDown = nullptr;
}

// ---------------------------------------------------------------------------
// Mouse, wheel and scroll bar

TEST_F(MultiGridKeysTest, AClickMovesToItsRowAndInEditModeToItsColumn) {
  Open(5);
  const TPoint second = RowPoint(1, 40);
  TUserInput::Click(fGrid, second.X, second.Y);
  EXPECT_EQ(RecNo(), 2);
  EXPECT_EQ(fGrid.RowIndex(), 1);

  // In edit mode a click on an editable column of another record moves the editor there ...
  fGrid.SetEditMode(true);
  TNxMultiGridCustomColumn* id = fGrid.GetLayouts(0)->GetItem(0);
  TNxMultiGridCustomColumn* name = fGrid.GetLayouts(0)->GetItem(1);
  std::vector<std::string> changes;
  fGrid.OnCellChange = [&](TNxMultiGridCustomColumn* AOld, TNxMultiGridCustomColumn* ANew) {
    changes.push_back(Narrow(AOld->FieldName()) + ">" + Narrow(ANew->FieldName()));
  };
  TPoint p = CellPoint(3, name);
  TUserInput::Click(fGrid, p.X, p.Y);
  EXPECT_EQ(RecNo(), 4);
  EXPECT_EQ(fGrid.SelectedColumn(), name);
  EXPECT_EQ(changes, (std::vector<std::string>{"ID>NAME"}));
  // ... while a click on a read-only column of another record keeps the editor's column.
  fGrid.OnGetColumnReadOnly = [id](TNxMultiGridCustomColumn* C, bool& AReadOnly) { AReadOnly = C == id; };
  p = CellPoint(0, id);
  TUserInput::Click(fGrid, p.X, p.Y);
  EXPECT_EQ(RecNo(), 1);
  EXPECT_EQ(fGrid.SelectedColumn(), name);
  fGrid.OnCellChange = nullptr;
  fGrid.OnGetColumnReadOnly = nullptr;
}

TEST_F(MultiGridKeysTest, ADoubleClickOnARowFiresOnce) {
  // A read-only grid (a list to pick from): the double click lands on the grid's row.
  Open(5);
  fGrid.SetReadOnly(true);
  int fired = 0;
  fGrid.OnDblClick = [&](TObject*) { ++fired; };
  const TPoint p = RowPoint(2, 40);
  TUserInput::Click(fGrid, p.X, p.Y);
  TUserInput::Click(fGrid, p.X, p.Y);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(RecNo(), 3);
  // While editing the cell's editor lies under the mouse: its double click is the grid's too.
  fGrid.SetReadOnly(false);
  fGrid.SetEditMode(true);
  fApp.ProcessMessages();
  TNxInplaceEdit* editor = fGrid.InplaceEdit();
  ASSERT_TRUE(editor && editor->EditorVisible());
  fApp.AdvanceClock(1000);  // no double click out of the two clicks before
  TUserInput::Click(*editor, 5, 5);
  TUserInput::Click(*editor, 5, 5);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(RecNo(), 3);
}

TEST_F(MultiGridKeysTest, TheHeaderSizesAColumnAtItsRightEdgeWithTheSplitCursor) {
  Open(5);
  TNxMultiGridCustomColumn* id = fGrid.GetLayouts(0)->GetItem(0);
  const int edge = TNxMultiGrid::EdgeLeft + fGrid.GapSize() + id->Left() + id->Width();
  const int y = fGrid.RowHeight() / 2;
  EXPECT_EQ(fGrid.SizingColumnAt(edge + 2, y), id);
  EXPECT_EQ(fGrid.SizingColumnAt(edge + 5, y), nullptr);
  EXPECT_EQ(fGrid.SizingColumnAt(edge, fGrid.RowHeight() + 5), nullptr);  // not in the header
  TUserInput::MouseMove(fGrid, edge + 1, y);
  EXPECT_EQ(fGrid.Cursor(), nx_widgets::crHSplit);
  TUserInput::MouseDown(fGrid, edge + 1, y);
  EXPECT_EQ(fGrid.GridState(), TNxGridState::gsColSizing);
  TUserInput::MouseMove(fGrid, edge + 21, y);
  EXPECT_EQ(id->Width(), 80);
  TUserInput::MouseUp(fGrid, edge + 11, y);
  EXPECT_EQ(id->Width(), 70);
  EXPECT_EQ(fGrid.GridState(), TNxGridState::gsNormal);
  TUserInput::MouseMove(fGrid, 200, 100);
  EXPECT_EQ(fGrid.Cursor(), nx_widgets::crDefault);
  EXPECT_EQ(RecNo(), 1);  // a press in the header moves no record
}

TEST_F(MultiGridKeysTest, TheHeaderHintNamesTheColumnOrTheVisibleLineKeys) {
  Open(5);
  TNxMultiGridCustomColumn* id = fGrid.GetLayouts(0)->GetItem(0);
  id->SetCaption(u"Číslo");
  const TRect cell = fGrid.CellRect(id, 0);
  TUserInput::MouseMove(fGrid, cell.Left + 5, cell.Top + 5);
  EXPECT_TRUE(fGrid.GridHintShown());
  EXPECT_EQ(fGrid.GridHint(), u"Číslo");
  id->SetHint(u"Poradové číslo");
  TUserInput::MouseMove(fGrid, cell.Left + 20, cell.Top + 5);
  EXPECT_EQ(fGrid.GridHint(), u"Číslo") << "the same column keeps its hint";
  TUserInput::MouseMove(fGrid, cell.Left + 5, fGrid.RowHeight() + 10);
  EXPECT_FALSE(fGrid.GridHintShown());
  TUserInput::MouseMove(fGrid, cell.Left + 5, cell.Top + 5);
  EXPECT_EQ(fGrid.GridHint(), u"Poradové číslo");
  // With a second line the gap explains the visible-line keys.
  AddColumn(u"AMOUNT", 1, 0);
  TUserInput::MouseMove(fGrid, 3, 3);
  EXPECT_EQ(fGrid.GridHint(), u"Prepne zobrazenie riadku (Ctrl+Space)\r\nOtvorí ponuku (Shift+Ctrl+Space)");
}

TEST_F(MultiGridKeysTest, TheWheelAndTheScrollBarMoveTheRecord) {
  Open(30, 120);
  TUserInput::MouseWheel(fGrid, 50, 50, -120);
  EXPECT_EQ(RecNo(), 2);
  TUserInput::MouseWheel(fGrid, 50, 50, 120);
  EXPECT_EQ(RecNo(), 1);
  // The editor has no use for the wheel: over it the wheel moves the grid's record.
  fGrid.SetEditMode(true);
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.InplaceEdit() && fGrid.InplaceEdit()->EditorVisible());
  TUserInput::MouseWheel(*fGrid.InplaceEdit(), 5, 5, -120);
  EXPECT_EQ(RecNo(), 2);
  TUserInput::MouseWheel(*fGrid.InplaceEdit(), 5, 5, 120);
  EXPECT_EQ(RecNo(), 1);

  // The bar, pressed and dragged by the mouse: an arrow moves by a line, the track by a page,
  // the thumb to the tracked record (past the last page: the last record, at the top: the
  // first). The grid is at the form's origin: its window points are the form's.
  auto parts = [&] { return fGrid.ScrollBarParts(nx_widgets::SB_VERT); };
  auto centre = [](const TRect& AR) { return TPoint{(AR.Left + AR.Right) / 2, (AR.Top + AR.Bottom) / 2}; };
  auto click = [&](const TRect& AR) {
    const TPoint p = centre(AR);
    TUserInput::Click(fForm, p.X, p.Y);
    fApp.ProcessMessages();
    return RecNo();
  };
  auto drag = [&](int AToY, int* ATracked = nullptr) {
    const TPoint from = centre(parts().Thumb);
    TUserInput::MouseDown(fForm, from.X, from.Y);
    TUserInput::MouseMove(fForm, from.X, AToY);
    if (ATracked) *ATracked = fGrid.ScrollInfo(nx_widgets::SB_VERT).TrackPos;
    TUserInput::MouseUp(fForm, from.X, AToY);
    fApp.ProcessMessages();
    return RecNo();
  };
  ASSERT_FALSE(parts().Thumb.IsEmpty());
  EXPECT_EQ(click(parts().SecondArrow), 2);
  EXPECT_EQ(click(parts().FirstArrow), 1);
  int tracked = 0;
  const int middle = drag(centre(parts().Track).Y, &tracked);
  EXPECT_GT(tracked, 1);
  EXPECT_LT(tracked, 30);
  EXPECT_EQ(middle, tracked);
  EXPECT_EQ(drag(parts().Track.Bottom + 5), 30);
  EXPECT_EQ(drag(parts().Track.Top - 5), 1);
  const TRect below{parts().Thumb.Left, parts().Thumb.Bottom + 1, parts().Thumb.Right, parts().Track.Bottom};
  ASSERT_FALSE(below.IsEmpty());
  EXPECT_EQ(click(below), 1 + fGrid.DataLink().BufferCount());
  // Scrolling by lines keeps the current record's screen row.
  const int row = fGrid.RowIndex();
  EXPECT_EQ(click(parts().SecondArrow), 2 + fGrid.DataLink().BufferCount());
  EXPECT_EQ(fGrid.RowIndex(), row);
}

// Shift+Page Down stops at the last record; Insert inverts the row and moves on; Ctrl+Shift+
// Page Down inverts a page from the anchor; Ctrl+Delete and Ctrl+Shift+A unselect all, Ctrl+A
// selects all; Ctrl+Space toggles the visible line.
TEST_F(MultiGridKeysTest, PageInsertAndSelectAllKeysSelectRows) {
  Open(6);
  MultiSelectOn();
  fGrid.SetReadOnly(true);
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.Focused());
  TUserInput::PressKey(VK_NEXT, ssShift);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(RecNo(), 6);
  TUserInput::PressKey(VK_DELETE, ssCtrl);
  EXPECT_TRUE(SelectedRecNos(fTable.get()).empty());
  TUserInput::PressKey(VK_HOME);
  TUserInput::PressKey(VK_INSERT);
  TUserInput::PressKey(VK_INSERT);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{1, 2}));
  EXPECT_EQ(RecNo(), 3);
  TUserInput::PressKey(VK_INSERT);
  TUserInput::PressKey(VK_UP);
  TUserInput::PressKey(VK_INSERT);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{1, 2}));
  TUserInput::PressKey(VK_HOME);
  TUserInput::PressKey(VK_INSERT);  // 1 off
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_INSERT);  // 3 on
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{2, 3}));
  TUserInput::PressKey(VK_HOME);
  TUserInput::PressKey(VK_NEXT, ssCtrl | ssShift);
  EXPECT_EQ(SelectedRecNos(fTable.get()), (std::vector<int>{1, 4, 5, 6}));
  TUserInput::PressKey('A', ssCtrl | ssShift);
  EXPECT_TRUE(SelectedRecNos(fTable.get()).empty());
  TUserInput::PressKey('A', ssCtrl);
  EXPECT_EQ(SelectedRecNos(fTable.get()).size(), 6u);
  const int vl = fGrid.VisibleLine();
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  EXPECT_EQ(fGrid.VisibleLine(), vl == -1 ? 0 : -1);
  TUserInput::PressKey(VK_SPACE, ssCtrl);
  EXPECT_EQ(fGrid.VisibleLine(), vl == -1 ? -1 : 0);
}

}  // namespace keys_test

}  // namespace multigrid_test
