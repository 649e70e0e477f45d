// The data-grid base's keys at their edges (which keys keep a multi-selection, F2 and Insert,
// columns without width stepped over, a column-exit handler that moves the column itself)
// and the styled grid's row height and column lookup at the ends of the integer range.
#include "adopted/nal/mt/uNxMemoryData.h"
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

namespace dbgrid_test {
namespace grid_keys_edges_test {

using nx_widgets::ssAlt;
using nx_widgets::ssCtrl;
using nx_widgets::ssShift;
using nx_widgets::TUserInput;

class GridKeysEdgesTest : public DBGridTest {};

// Which keys keep a multi-selection and which clear it.
TEST_F(GridKeysEdgesTest, KeysThatClearTheSelection) {
  Open(30);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  struct TCase {
    const char* Name;
    Word Key;
    TShiftState Shift;
    bool OneColumn;
    bool Kept;
  };
  // Home appears twice: with two columns it moves between columns and keeps the selection, with
  // one column it goes to the first record and clears it.
  const TCase cases[] = {
      {"Home between columns", VK_HOME, 0, false, true},
      {"End between columns", VK_END, 0, false, true},
      {"Home to the first record", VK_HOME, 0, true, false},
      {"Page Down", VK_NEXT, 0, false, false},
      {"Page Up", VK_PRIOR, 0, false, false},
      {"Ctrl+Home", VK_HOME, ssCtrl, false, false},
      {"Ctrl+Up", VK_UP, ssCtrl, false, false},
      {"Ctrl+Left", VK_LEFT, ssCtrl, false, true},
      {"Right", VK_RIGHT, 0, false, true},
      {"Escape", VK_ESCAPE, 0, false, false},
      {"Alt+Tab does nothing", VK_TAB, ssAlt, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fGrid.Columns().Clear();
    fGrid.Columns().Add()->SetFieldName(u"NAME");
    if (!c.OneColumn) fGrid.Columns().Add()->SetFieldName(u"ID");
    // ColCount includes the indicator column, so one field column gives 2 and two give 3.
    ASSERT_EQ(fGrid.ColCount(), c.OneColumn ? 2 : 3);
    Table().First();
    // Starting on the tenth record leaves room to move both ways among the 30; two Shift+Down then
    // extend the selection over records 10, 11 and 12, which is the count of 3 checked below.
    Table().MoveBy(9);
    fGrid.SetFocus();
    TUserInput::PressKey(VK_DOWN, ssShift);
    TUserInput::PressKey(VK_DOWN, ssShift);
    ASSERT_EQ(fGrid.SelectedRows().Count(), 3);
    const int col = fGrid.Col();
    TUserInput::PressKey(c.Key, c.Shift);
    fApp.ProcessMessages();
    // Only the count is compared with 3, so a clearing case passes with whatever other number of
    // rows is left selected.
    EXPECT_EQ(fGrid.SelectedRows().Count() == 3, c.Kept);
    if (c.Key == VK_TAB) {
      EXPECT_EQ(fGrid.Col(), col);
    }
  }
}

TEST_F(GridKeysEdgesTest, F2ShowsTheEditorAndInsertClearsTheSelection) {
  Open(5);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect) | DBGridOpt(dgEditing));
  fGrid.SetFocus();
  TUserInput::PressKey(VK_DOWN, ssShift);
  ASSERT_EQ(fGrid.SelectedRows().Count(), 2);
  TUserInput::PressKey(VK_F2);
  EXPECT_TRUE(fGrid.EditorMode());
  TUserInput::PressKey(VK_ESCAPE);
  // Extends the selection again so that Insert meets selected rows to clear.
  TUserInput::PressKey(VK_DOWN, ssShift);
  TUserInput::PressKey(VK_INSERT);
  EXPECT_EQ(Table().State(), dsInsert);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
  TUserInput::PressKey(VK_ESCAPE);
}



TEST_F(GridKeysEdgesTest, ColumnsOfNoWidthAreSkipped) {
  Open(5, 400, 200);
  fGrid.Columns().Clear();
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Items(2)->SetWidth(0);
  fApp.ProcessMessages();
  fGrid.SetFocus();
  ASSERT_EQ(fGrid.SelectedIndex(), 0);
  // Columns 0 and 1 have a width and column 2 has none, so the jump to the end must stop at 1.
  TUserInput::PressKey(VK_RIGHT, ssCtrl);
  EXPECT_EQ(fGrid.SelectedIndex(), 1) << "Ctrl+Right: the last column that has a width";
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fGrid.SelectedIndex(), 1) << "Right past the last shown column stays";
  // The record is checked too: Right at the last shown column must not wrap to the next row.
  EXPECT_EQ(CurrentId(), 1);
  // A hidden middle column is stepped over.
  fGrid.Columns().Items(2)->SetWidth(60);
  // The column hidden here is the current one. Ctrl+Left leaves it for 0, then Right goes from 0
  // to 2 and Left from 2 back to 0, never landing on 1.
  fGrid.Columns().Items(1)->SetWidth(0);
  fApp.ProcessMessages();
  TUserInput::PressKey(VK_LEFT, ssCtrl);
  EXPECT_EQ(fGrid.SelectedIndex(), 0);
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fGrid.SelectedIndex(), 2);
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fGrid.SelectedIndex(), 0);
}

// Right from column 0 would lead to 1, but the exit handler has already selected 2. The handler's
// choice must stand, and the nested move must add no second exit or enter event: the log holds one
// of each.
TEST_F(GridKeysEdgesTest, AColumnExitHandlerThatMovesTheColumn) {
  Open(5, 400, 200);
  fGrid.Columns().Clear();
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fApp.ProcessMessages();
  fGrid.SetFocus();
  std::vector<std::string> log;
  fGrid.OnColExit = [&](TObject*) {
    log.push_back("exit " + std::to_string(fGrid.SelectedIndex()));
    if (fGrid.SelectedIndex() == 0) fGrid.SetSelectedIndex(2);
  };
  fGrid.OnColEnter = [&](TObject*) { log.push_back("enter " + std::to_string(fGrid.SelectedIndex())); };
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fGrid.SelectedIndex(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"exit 0", "enter 2"}));
  // The handlers capture the local log by reference and the grid belongs to the fixture, so they
  // are removed before the log goes out of scope.
  fGrid.OnColExit = nullptr;
  fGrid.OnColEnter = nullptr;
}

class StyledGridEdgesTest : public DBGridTest {};

TEST_F(StyledGridEdgesTest, RowsHeightAndColumnAtAtTheEndsOfTheRange) {
  // Table, source and grid are declared in this order so that they are destroyed in reverse, each
  // before the object it refers to.
  TOwnedPtr<TMtMemoryData> t = NumberedTable(5);
  TDataSource src(nullptr);
  src.SetDataSet(t.get());
  TNCLDBGrid g(nullptr);
  g.SetDataSource(&src);
  Place(g, 300, 200);
  // No resulting height is checked for these values; the loop only requires that the grid takes
  // them and handles its messages afterwards.
  for (int v : {0, -1, 1, INT_MAX, INT_MIN, 1 << 20}) {
    SCOPED_TRACE(v);
    g.SetRowsHeight(v);
    fApp.ProcessMessages();
  }
  g.SetRowsHeight(30);
  EXPECT_EQ(g.RowsHeight(), 30);
  // Row 0 is the title, two pixels taller than the data rows: 30 + 2 = 32.
  EXPECT_EQ(g.GetRowHeights(0), 32);
  // ColumnAt takes raw column numbers: 0 is the indicator, 1 and 2 are the table's two fields, and
  // 3 is the first number past the end.
  for (int c : {INT_MIN, -1, 0, 3, 99, INT_MAX}) {
    EXPECT_EQ(g.ColumnAt(c), nullptr) << c;
  }
  EXPECT_NE(g.ColumnAt(1), nullptr);
  g.SetDataSource(nullptr);
}

}  // namespace grid_keys_edges_test
}  // namespace dbgrid_test
