// The data grid's keys, mouse and editing.
#include "adopted/nal/mt/uNxMemoryData.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

namespace dbgrid_test {
namespace input_test {

using nx_widgets::ssCtrl;
using nx_widgets::TUserInput;

class DBGridInputTest : public DBGridTest {
 protected:
  void Key(Word AKey, TShiftState AShift = 0) { fGrid.KeyDown(AKey, AShift); }
  // A left click in the middle of raw cell (ACol, ARow).
  void Click(int ACol, int ARow, TShiftState AShift = 0) {
    const TRect r = fGrid.CellRect(ACol, ARow);
    fGrid.MouseDown(TMouseButton::mbLeft, AShift, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    fGrid.MouseUp(TMouseButton::mbLeft, AShift, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
};

TEST_F(DBGridInputTest, DownAtTheEndAppendsAndUpCancelsIt) {
  Open(3);
  Table().Last();
  Key(VK_DOWN);
  EXPECT_EQ(Table().State(), dsInsert) << "a new record at the end";
  EXPECT_EQ(Table().RecordCount(), 3);
  Key(VK_DOWN);
  EXPECT_EQ(Table().State(), dsInsert) << "Down on the untouched record does nothing";
  Key(VK_UP);
  EXPECT_EQ(Table().State(), dsBrowse);
  EXPECT_EQ(Table().RecordCount(), 3);
  EXPECT_EQ(CurrentId(), 3);
  // Without editing nothing is appended.
  fGrid.SetOptions(fGrid.Options() & ~DBGridOpt(dgEditing));
  Key(VK_DOWN);
  EXPECT_EQ(Table().State(), dsBrowse);
}

TEST_F(DBGridInputTest, RecordAndColumnKeys) {
  Open(30);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(CurrentId(), 3);
  Key(VK_END, ssCtrl);
  EXPECT_EQ(CurrentId(), 30);
  Key(VK_HOME, ssCtrl);
  EXPECT_EQ(CurrentId(), 1);
  Key(VK_NEXT);
  EXPECT_EQ(CurrentId(), 1 + fGrid.VisibleRowCount());
  // Home and End move between the columns when there are several...
  EXPECT_EQ(fGrid.Col(), 1);
  Key(VK_END);
  EXPECT_EQ(fGrid.Col(), 2);
  Key(VK_HOME);
  EXPECT_EQ(fGrid.Col(), 1);
  Key(VK_RIGHT);
  EXPECT_EQ(fGrid.SelectedIndex(), 1);
  // ...and between the records with one.
  fGrid.Columns().Add()->SetFieldName(u"ID");
  ASSERT_EQ(fGrid.ColCount(), 2);
  Key(VK_END);
  EXPECT_EQ(CurrentId(), 30);
  Key(VK_HOME);
  EXPECT_EQ(CurrentId(), 1);
}

TEST_F(DBGridInputTest, TabOnTheLastCellAppendsAndGoesToTheFirstColumn) {
  Open(2);
  Table().Last();
  Key(VK_END);
  ASSERT_EQ(fGrid.Col(), 2);
  Key(VK_TAB);
  EXPECT_EQ(Table().State(), dsInsert);
  EXPECT_EQ(fGrid.Col(), 1);
}

// Ctrl+Delete asks by the number of selected rows and deletes them.
TEST_F(DBGridInputTest, CtrlDeleteAsksAndDeletes) {
  Open(10);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  std::vector<String> asked;
  bool answer = true;
  fGrid.OnConfirm = [&](const String& AText) {
    asked.push_back(AText);
    return answer;
  };
  Key(VK_DELETE, ssCtrl);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], u"Delete record?");
  EXPECT_EQ(Table().RecordCount(), 9);
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(asked.back(), u"Delete record?") << "one selected row";
  EXPECT_EQ(Table().RecordCount(), 8);
  for (int i = 0; i < 3; ++i) {
    fGrid.SelectedRows().SetCurrentRowSelected(true);
    Table().Next();
  }
  answer = false;
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(asked.back(), u"Delete all selected records?");
  EXPECT_EQ(Table().RecordCount(), 8) << "cancelled";
  answer = true;
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(Table().RecordCount(), 5);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
  // Read only: no question, nothing deleted.
  fGrid.SetReadOnly(true);
  const size_t questions = asked.size();
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(asked.size(), questions);
  EXPECT_EQ(Table().RecordCount(), 5);
}

TEST_F(DBGridInputTest, ConfirmationWithoutHandlerIsAMessageBox) {
  Open(4);
  String text;
  Headless().OnMessageBox = [&](const nx_widgets::TMessageBoxParams& AParams) {
    text = AParams.Text;
    return IDCANCEL;
  };
  Key(VK_DELETE, ssCtrl);
  EXPECT_EQ(text, u"Delete record?");
  EXPECT_EQ(Table().RecordCount(), 4);
}

TEST_F(DBGridInputTest, CtrlClickTogglesAndPlainClickSelectsOnlyTheRow) {
  Open(10);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  Click(1, 2);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(list.Count(), 1);
  Click(1, 4, ssCtrl);
  EXPECT_EQ(list.Count(), 2);
  Click(1, 2, ssCtrl);
  EXPECT_EQ(list.Count(), 1) << "Ctrl on a selected row deselects it";
  EXPECT_FALSE(list.CurrentRowSelected());
  Click(1, 5);
  EXPECT_EQ(list.Count(), 1) << "a plain click leaves only the clicked row";
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_TRUE(list.CurrentRowSelected());
}

// A Shift range follows the rows as the grid shows them, also when the table is sorted
// against the order its records were made in (its bookmarks compare by that order).
TEST_F(DBGridInputTest, ShiftRangeShrinksTowardsItsAnchorInASortedTable) {
  TOwnedPtr<TNxMemoryDataset> table(NxCreate<TNxMemoryDataset>(nullptr));
  table->FieldDefs().Add(u"ID", ftInteger);
  table->Open();
  for (int i = 1; i <= 6; ++i) table->AppendRecord({Variant(i)});
  ASSERT_TRUE(SupportsObject<INRLDataSetSort>(table.get())->SortByField(u"ID", dssDescending));
  fSource.SetDataSet(table.get());
  fGrid.SetDataSource(&fSource);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  Place(fGrid, 300, 200);
  table->First();
  table->Next();  // ID 5
  auto selected = [&] {
    String r;
    const TBookmark here = table->GetBookmark();
    for (table->First(); !table->Eof(); table->Next())
      if (fGrid.SelectedRows().CurrentRowSelected()) r += (r.empty() ? u"" : u",") + table->FieldByName(u"ID")->AsString();
    table->GotoBookmark(here);
    return r;
  };
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssShift);
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssShift);
  fApp.ProcessMessages();
  EXPECT_EQ(selected(), u"5,4,3");
  TUserInput::PressKey(VK_UP, nx_widgets::ssShift);
  fApp.ProcessMessages();
  EXPECT_EQ(selected(), u"5,4");
  EXPECT_EQ(table->FieldByName(u"ID")->AsInteger(), 4);
  TUserInput::PressKey(VK_UP, nx_widgets::ssShift);
  TUserInput::PressKey(VK_UP, nx_widgets::ssShift);
  fApp.ProcessMessages();
  EXPECT_EQ(selected(), u"6,5");
  fGrid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
}

TEST_F(DBGridInputTest, CellAndTitleClicksNameTheirColumn) {
  Open(5);
  std::vector<String> cells, titles;
  fGrid.OnCellClick = [&](TColumn* AColumn) { cells.push_back(AColumn->FieldName()); };
  fGrid.OnTitleClick = [&](TColumn* AColumn) { titles.push_back(AColumn->FieldName()); };
  Click(2, 3);
  Click(1, 0);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0], u"NAME");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], u"ID");
  EXPECT_EQ(fGrid.SelectedIndex(), 1);
}

// Leaving the grid cancels an untouched inserted record; an edited one is written.
TEST_F(DBGridInputTest, CancelOnExit) {
  Open(3);
  nx_widgets::TCustomEdit other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 190, 50, 10);
  Table().Last();
  Key(VK_DOWN);
  ASSERT_EQ(Table().State(), dsInsert);
  other.SetFocus();
  EXPECT_EQ(Table().State(), dsBrowse);
  EXPECT_EQ(Table().RecordCount(), 3);

  fGrid.SetFocus();
  Key(VK_END);  // the NAME column
  fGrid.SetEditorMode(true);
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  nx_widgets::TUserInput::TypeText(u"Nové");
  const String typed = fGrid.InplaceEditor()->Text();
  EXPECT_NE(typed.find(u"Nové"), String::npos);
  other.SetFocus();
  EXPECT_EQ(Table().FieldByName(u"NAME")->AsString(), typed);
  other.SetParent(nullptr);
}

// Writing the edited text is one write, also when the field's own handler changes another
// field of the record on the way: the grid does not write the same text again inside it.
TEST_F(DBGridInputTest, TheEditedTextIsWrittenOnceWhenItsHandlerChangesAnotherField) {
  Open(3);
  TField* name = Table().FieldByName(u"NAME");
  TField* id = Table().FieldByName(u"ID");
  std::vector<String> writes;
  name->OnSetText = [&](TField* ASender, const String& AText) {
    writes.push_back(AText);
    id->SetAsInteger(100 + static_cast<int>(writes.size()));
    ASender->SetAsString(AText);
  };
  fGrid.SetFocus();
  Key(VK_END);  // the NAME column
  fGrid.SetEditorMode(true);
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  TUserInput::TypeText(u"Nové");
  const String typed = fGrid.InplaceEditor()->Text();
  ASSERT_EQ(Table().State(), dsEdit);
  Table().Post();
  name->OnSetText = nullptr;
  EXPECT_EQ(writes, std::vector<String>{typed});
  EXPECT_EQ(name->AsString(), typed);
  EXPECT_EQ(id->AsInteger(), 101);
}

// The editor's style per column and field.
TEST_F(DBGridInputTest, EditStyleTable) {
  Open(2);
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  TColumn* c = fGrid.Columns()[1];
  struct TCase {
    const char* Name;
    TColumnButtonStyle Style;
    bool PickItems;
    bool ReadOnly;
    TEditStyle Expected;
  };
  const TCase cases[] = {
      {"auto, no pick list", TColumnButtonStyle::cbsAuto, false, false, TEditStyle::esSimple},
      {"auto, pick list", TColumnButtonStyle::cbsAuto, true, false, TEditStyle::esPickList},
      {"auto, pick list, read only", TColumnButtonStyle::cbsAuto, true, true, TEditStyle::esSimple},
      {"ellipsis", TColumnButtonStyle::cbsEllipsis, true, false, TEditStyle::esEllipsis},
      {"none", TColumnButtonStyle::cbsNone, true, false, TEditStyle::esSimple},
  };
  struct TProbe : TNVclDBGrid {
    static TEditStyle Of(TNVclCustomDBGrid& AGrid, int ACol) {
      return (AGrid.*(&TProbe::FetchEditStyle))(ACol, 1);
    }
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    c->RestoreDefaults();
    c->SetButtonStyle(k.Style);
    c->SetPickList(nullptr);
    if (k.PickItems) c->PickList().Add(u"a");
    c->SetReadOnly(k.ReadOnly);
    EXPECT_EQ(TProbe::Of(fGrid, 2), k.Expected);
  }
}

TEST_F(DBGridInputTest, ColumnMovedReportsDataIndices) {
  Open(3);
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  std::vector<std::pair<int, int>> moves;
  fGrid.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { moves.push_back({AFrom, ATo}); };
  fGrid.MoveColumnTo(2, 1);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], std::make_pair(1, 0));
  EXPECT_EQ(fGrid.Columns()[0]->FieldName(), u"NAME");
}

TEST_F(DBGridInputTest, InsertAndEscape) {
  Open(3);
  Key(VK_INSERT);
  EXPECT_EQ(Table().State(), dsInsert);
  Key(VK_ESCAPE);
  EXPECT_EQ(Table().State(), dsBrowse);
  EXPECT_EQ(Table().RecordCount(), 3);
  fGrid.SetReadOnly(true);
  Key(VK_INSERT);
  EXPECT_EQ(Table().State(), dsBrowse);
}

TEST_F(DBGridInputTest, WheelMovesRecords) {
  Open(10);
  nx_widgets::TUserInput::MouseWheel(fGrid, 20, 40, -120);
  EXPECT_EQ(CurrentId(), 2);
  nx_widgets::TUserInput::MouseWheel(fGrid, 20, 40, 120);
  EXPECT_EQ(CurrentId(), 1);
}

}  // namespace input_test
}  // namespace dbgrid_test
