// Rules of the data grid's keys and of its selected rows that no other test pins: Ctrl+Delete
// without the confirmation option, a plain Delete, Enter posting the editor's text, a wheel
// handler that takes the turn, Ctrl+Right onto the last column, and the selected rows when the
// grid's link goes inactive.
#include "tests/nx/nvcl/DBGridTestSupport.h"

#include <limits>

namespace dbgrid_test {
namespace rules_table_test {

using nx_widgets::ssCtrl;
using nx_widgets::TUserInput;

class DBGridRulesTable : public DBGridTest {};

TEST_F(DBGridRulesTable, KeysOfTheDataGrid) {
  Open(10);
  std::vector<String> asked;
  fGrid.OnConfirm = [&](const String& AText) {
    asked.push_back(AText);
    return true;
  };
  // Without dgConfirmDelete Ctrl+Delete deletes at once; a plain Delete deletes nothing.
  fGrid.SetOptions(fGrid.Options() & ~DBGridOpt(dgConfirmDelete));
  TUserInput::PressKey(VK_DELETE);
  EXPECT_EQ(Table().RecordCount(), 10);
  TUserInput::PressKey(VK_DELETE, ssCtrl);
  EXPECT_EQ(Table().RecordCount(), 9);
  EXPECT_TRUE(asked.empty());
  // Ctrl+Right goes to the last data column, Ctrl+Left to the first.
  ASSERT_EQ(fGrid.ColCount(), 3);
  TUserInput::PressKey(VK_RIGHT, ssCtrl);
  EXPECT_EQ(fGrid.Col(), 2);
  TUserInput::PressKey(VK_LEFT, ssCtrl);
  EXPECT_EQ(fGrid.Col(), 1);
  // A wheel handler that takes the turn leaves the record where it is.
  const int id = CurrentId();
  fGrid.OnMouseWheelDown = [](nx_widgets::TShiftState, TPoint) { return true; };
  TUserInput::MouseWheel(fGrid, 20, 40, -120);
  EXPECT_EQ(CurrentId(), id);
  fGrid.OnMouseWheelDown = nullptr;
  TUserInput::MouseWheel(fGrid, 20, 40, -120);
  EXPECT_EQ(CurrentId(), id + 1);
}

// A field of the largest display width gets the widest column the grid can hold.
TEST_F(DBGridRulesTable, AFieldOfTheLargestDisplayWidth) {
  Open(3);
  Table().FieldByName(u"NAME")->SetDisplayWidth(std::numeric_limits<int>::max());
  fGrid.Columns().Clear();
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  EXPECT_EQ(fGrid.Columns()[0]->DefaultWidth(), std::numeric_limits<int>::max());
}

TEST_F(DBGridRulesTable, EnterPostsTheEditorsText) {
  Open(5);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgEditing));
  fGrid.SetFocus();
  TUserInput::PressKey(VK_RIGHT);
  ASSERT_EQ(fGrid.SelectedField()->FieldName(), u"NAME");
  TUserInput::PressKey(VK_F2);
  ASSERT_TRUE(fGrid.EditorMode());
  TNVclInplaceEdit* editor = fGrid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  editor->SelectAll();
  TUserInput::TypeText(u"Nové");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(Table().FieldByName(u"ID")->AsInteger(), 1);
  EXPECT_EQ(fGrid.SelectedField()->Text(), u"Nové");
}

TEST_F(DBGridRulesTable, SelectedRowsWhenTheLinkGoesInactive) {
  Open(5);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  int changes = 0;
  fGrid.SelectedRows().OnChange = [&](TObject*) { ++changes; };
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  Table().Next();
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  ASSERT_EQ(changes, 2);
  // Brackets: adds wait for the outermost end, an empty Clear tells nothing.
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  list.Clear();
  changes = 0;
  list.BeginUpdate();
  list.BeginUpdate();
  list.SetCurrentRowSelected(true);
  list.EndUpdate();
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  list.EndUpdate();
  EXPECT_EQ(changes, 1) << "an end without a bracket does nothing";
  list.Clear();
  list.Clear();
  EXPECT_EQ(changes, 2);
  int index = 77;
  EXPECT_FALSE(list.FindInArray(Table().GetBookmark(), index));
  EXPECT_EQ(index, 77) << "an empty list leaves the index";
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  changes = 0;
  Table().Close();
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
  EXPECT_EQ(changes, 1) << "one change for the clearing";
  try {
    (void)fGrid.SelectedRows().CurrentRowSelected();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot perform this operation on a closed dataset");
  }
}

}  // namespace rules_table_test
}  // namespace dbgrid_test
