// The data grid's keys, mouse and editing.
#include "adopted/nal/mt/uNxMemoryData.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/platform/ArrayDataSet.h"

#include <algorithm>
#include <functional>

namespace dbgrid_test {
namespace input_test {

using nx_widgets::ssCtrl;
using nx_widgets::TUserInput;

class DBGridInputTest : public DBGridTest {
 protected:
  // A key pressed by the user into the focused control (the grid or its editor).
  void Key(Word AKey, TShiftState AShift = 0) { TUserInput::PressKey(AKey, AShift); }
  // A left click in the middle of raw cell (ACol, ARow), a press of its own (not the
  // second of a double-click).
  void Click(int ACol, int ARow, TShiftState AShift = 0) {
    fApp.AdvanceClock(1000);
    const TRect r = fGrid.CellRect(ACol, ARow);
    TUserInput::MouseDown(fGrid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, TMouseButton::mbLeft, AShift);
    TUserInput::MouseUp(fGrid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, TMouseButton::mbLeft, AShift);
  }
  // The NAME of the record with AId, read with the table in browse mode.
  String NameOf(int AId) {
    EXPECT_EQ(Table().State(), dsBrowse);
    const TBookmark here = Table().GetBookmark();
    String result = u"(none)";
    for (Table().First(); !Table().Eof(); Table().Next())
      if (CurrentId() == AId) result = Table().FieldByName(u"NAME")->AsString();
    Table().GotoBookmark(here);
    return result;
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

// A modal form opened from the editor's button takes the focus only while it runs: the grid
// is not left, so the record being entered stays open with its typed text, and afterwards
// the editor has the focus again.
TEST_F(DBGridInputTest, AModalFormOpenedWhileEditingOnlyBorrowsTheFocus) {
  Open(3);
  fGrid.Columns()[1]->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
  TForm dialog(nullptr);
  dialog.SetBounds(40, 40, 120, 80);
  std::vector<TDataSetState> during;
  std::vector<bool> dialogFocused;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    during.push_back(Table().State());
    dialogFocused.push_back(fApp.ActiveForm() == &dialog);
    AForm.SetModalResult(mrOk);
  });
  fGrid.OnEditButtonClick = [&](TObject*) { dialog.ShowModal(); };

  // An untouched record being entered.
  Table().Last();
  Key(VK_DOWN);
  ASSERT_EQ(Table().State(), dsInsert);
  Key(VK_END);
  Key(VK_F2);
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  Key(VK_RETURN, ssCtrl);
  EXPECT_EQ(Table().State(), dsInsert) << "the record being entered stays";
  EXPECT_TRUE(fGrid.InplaceEditor()->Focused());

  // Text typed into it stays in the editor, and the record stays open.
  TUserInput::TypeText(u"Nové");
  Key(VK_RETURN, ssCtrl);
  EXPECT_EQ(during, (std::vector<TDataSetState>{dsInsert, dsInsert}));
  EXPECT_EQ(dialogFocused, (std::vector<bool>{true, true}));
  EXPECT_EQ(Table().State(), dsInsert);
  ASSERT_TRUE(fGrid.InplaceEditor()->Focused());
  EXPECT_NE(fGrid.InplaceEditor()->Text().find(u"Nové"), String::npos);
  fApp.SetModalHook(nullptr);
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
  Key(VK_END);  // the NAME column
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    c->RestoreDefaults();
    c->SetButtonStyle(k.Style);
    c->SetPickList(nullptr);
    if (k.PickItems) c->PickList().Add(u"a");
    c->SetReadOnly(k.ReadOnly);
    Key(VK_F2);
    auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EditStyle(), k.Expected);
    Key(VK_ESCAPE);
    EXPECT_FALSE(fGrid.EditorMode());
  }
}

TEST_F(DBGridInputTest, ColumnMovedReportsDataIndices) {
  Open(3);
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  std::vector<std::pair<int, int>> moves;
  fGrid.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { moves.push_back({AFrom, ATo}); };
  // The NAME title dragged along the titles onto the ID title (the grid's timer follows the
  // pointer over the titles).
  const TRect from = fGrid.CellRect(2, 0), to = fGrid.CellRect(1, 0);
  TUserInput::MouseDown(fGrid, (from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2);
  ASSERT_EQ(fGrid.GridState(), TGridState::gsColMoving);
  TUserInput::MouseMove(fGrid, to.Left + 5, (to.Top + to.Bottom) / 2);
  fApp.AdvanceClock(100);
  TUserInput::MouseUp(fGrid, to.Left + 5, (to.Top + to.Bottom) / 2);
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

// ---- editing through the in-place editor

// A row chosen in a column's pick list reaches the record as typed text does: by keys and by
// a click in the list, then a move to the next row.
TEST_F(DBGridInputTest, APickListChoiceIsStoredInTheRecord) {
  Open(3);
  fGrid.Columns().Add()->SetFieldName(u"ID");
  TColumn* name = fGrid.Columns().Add();
  name->SetFieldName(u"NAME");
  for (const char16_t* item : {u"Alfa", u"Beta", u"Gama"}) name->PickList().Add(item);
  Key(VK_RIGHT);
  Key(VK_F2);
  auto* editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->EditStyle(), TEditStyle::esPickList);
  // Alt+Down, Down, Enter: the first row. The list is two rows high (the column's drop-down
  // rows, three items) and has no row chosen ("Row 1" is none of them).
  name->SetDropDownRows(2);
  Key(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  EXPECT_EQ(editor->PickList()->Parent()->Height(), 2 * 11 + 4);
  EXPECT_EQ(editor->PickList()->ItemIndex(), -1);
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(editor->Text(), u"Alfa");
  Key(VK_DOWN);
  EXPECT_EQ(NameOf(1), u"Alfa");
  name->SetDropDownRows(7);
  // On record 2: the list opened by its button, the third row clicked.
  Key(VK_F2);
  editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  const TRect button = editor->ButtonRect();
  TUserInput::Click(*editor, (button.Left + button.Right) / 2, button.Height() / 2);
  ASSERT_TRUE(editor->ListVisible());
  TPopupListbox* list = editor->PickList();
  const TRect item = list->ItemRect(2);
  TUserInput::Click(*list, item.Left + 5, (item.Top + item.Bottom) / 2);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(editor->Text(), u"Gama");
  Key(VK_DOWN);
  EXPECT_EQ(NameOf(2), u"Gama");
  // On record 3: a double click in the editor steps to the list's first row.
  Key(VK_F2);
  editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  fApp.AdvanceClock(1000);
  TUserInput::Click(*editor, 5, 5);
  TUserInput::Click(*editor, 5, 5);
  EXPECT_EQ(editor->Text(), u"Alfa");
  Key(VK_UP);
  EXPECT_EQ(NameOf(3), u"Alfa");
  // A read-only grid whose column is set not read-only shows the list, but nothing chosen
  // reaches the editor or the record.
  name->SetReadOnly(false);
  fGrid.SetReadOnly(true);
  Key(VK_F2);
  editor = dynamic_cast<TNVclInplaceEditList*>(fGrid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->EditStyle(), TEditStyle::esPickList);
  Key(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  Key(VK_UP);
  Key(VK_RETURN);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(editor->Text(), u"Gama");
  fApp.AdvanceClock(1000);
  TUserInput::Click(*editor, 5, 5);
  TUserInput::Click(*editor, 5, 5);
  EXPECT_EQ(editor->Text(), u"Gama");
  Key(VK_DOWN);
  EXPECT_EQ(NameOf(2), u"Gama");
  EXPECT_EQ(Table().State(), dsBrowse);
}

// The editor takes the field's edit mask: what the mask refuses never reaches the record.
TEST_F(DBGridInputTest, TheEditorTakesTheFieldsEditMask) {
  Open(3);
  Table().FieldByName(u"NAME")->SetEditMask(u"000;1;_");
  Key(VK_RIGHT);
  TUserInput::TypeText(u"ab123cd4");
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  EXPECT_EQ(fGrid.InplaceEditor()->EditMask(), u"000;1;_");
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"123");
  Key(VK_DOWN);
  EXPECT_EQ(NameOf(1), u"123");
}

// A character enters the editor only when the column's field accepts it: letters stay out
// of a number column (and no error comes at the next row).
TEST_F(DBGridInputTest, OnlyCharactersTheFieldAcceptsEnterTheEditor) {
  struct TCase {
    const char16_t* Typed;
    const char16_t* Shown;
    int Stored;
  };
  const TCase cases[] = {
      {u"x", u"1", 1},
      {u"7x", u"7", 7},
      {u"-4a2", u"-42", -42},
      {u"+8 ", u"+8", 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Typed));
    Open(2);
    TUserInput::TypeText(c.Typed);
    ASSERT_NE(fGrid.InplaceEditor(), nullptr);
    EXPECT_EQ(fGrid.InplaceEditor()->Text(), c.Shown);
    Key(VK_DOWN);
    EXPECT_EQ(Table().State(), dsBrowse);
    Table().First();
    EXPECT_EQ(CurrentId(), c.Stored);
  }
}

// A value that changes under a shown editor shows in it: a later keystroke and row move
// store the keystroke onto the new value, never onto the old text.
TEST_F(DBGridInputTest, TheShownEditorFollowsAValueChangedUnderIt) {
  Open(3);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgAlwaysShowEditor));
  Key(VK_RIGHT);
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  ASSERT_EQ(fGrid.InplaceEditor()->Text(), u"Row 1");
  // The program sets the value and posts.
  Table().Edit();
  Table().FieldByName(u"NAME")->SetAsString(u"Kód");
  Table().Post();
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"Kód");
  TUserInput::TypeText(u"!");
  Key(VK_DOWN);
  EXPECT_EQ(NameOf(1), u"Kód!");
  // Escape gives the record back, and the editor shows it again.
  TUserInput::TypeText(u"xyz");
  ASSERT_EQ(fGrid.InplaceEditor()->Text(), u"xyz") << "loaded with all its text selected";
  Key(VK_ESCAPE);
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"Row 2");
  TUserInput::TypeText(u"?");
  Key(VK_DOWN);
  EXPECT_EQ(NameOf(2), u"Row 2?");
}

// Up on an untouched record inserted in the middle goes to the row above and drops the
// record; at the end it drops the record only.
TEST_F(DBGridInputTest, UpOnAnUntouchedInsertedRecord) {
  Open(3);
  Key(VK_DOWN);
  Key(VK_INSERT);
  ASSERT_EQ(Table().State(), dsInsert);
  Key(VK_UP);
  EXPECT_EQ(Table().State(), dsBrowse);
  EXPECT_EQ(Table().RecordCount(), 3);
  EXPECT_EQ(CurrentId(), 1);
}

// The editor's rules for the field under it: the field's size limits the text; a read-only
// grid, column or field takes no typing and leaves the record alone; Enter writes the text
// into the field at once.
TEST_F(DBGridInputTest, WhatTheEditorLetsTheUserWrite) {
  struct TCase {
    const char* Name;
    std::function<void()> Setup;
    const char16_t* Typed;
    const char16_t* Shown;
    TDataSetState State;
  };
  const TCase cases[] = {
      {"a wide string field of 20: F2 puts the caret after the text", nullptr, u"abcdefghijklmnopqrstuvwxyz",
       u"Row 1abcdefghijklmno", dsEdit},
      {"read-only grid", [this] { fGrid.SetReadOnly(true); }, u"xy", u"Row 1", dsBrowse},
      {"read-only field", [this] { Table().FieldByName(u"NAME")->SetReadOnly(true); }, u"xy", u"Row 1", dsBrowse},
      {"read-only column",  // the last case: the grid keeps these columns
       [this] {
         fGrid.Columns().Add()->SetFieldName(u"ID");
         fGrid.Columns().Add()->SetFieldName(u"NAME");
         fGrid.Columns()[1]->SetReadOnly(true);
       },
       u"xy", u"Row 1", dsBrowse},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(3);
    fGrid.SetReadOnly(false);
    if (c.Setup) c.Setup();
    Key(VK_END);  // the NAME column
    Key(VK_F2);
    ASSERT_NE(fGrid.InplaceEditor(), nullptr);
    TUserInput::TypeText(c.Typed);
    EXPECT_EQ(fGrid.InplaceEditor()->Text(), c.Shown);
    EXPECT_EQ(Table().State(), c.State);
    if (c.State == dsEdit) {
      Key(VK_RETURN);
      EXPECT_EQ(Table().FieldByName(u"NAME")->AsString(), c.Shown) << "Enter writes the field";
      EXPECT_EQ(Table().State(), dsEdit);
      Key(VK_ESCAPE);
      Key(VK_ESCAPE);
    }
    EXPECT_EQ(NameOf(1), u"Row 1");
  }
}

// Moving between records and columns with the keyboard.
TEST_F(DBGridInputTest, KeysThatMoveRecordsAndColumns) {
  Open(30);
  const int rows = fGrid.VisibleRowCount();
  ASSERT_GT(rows, 3);
  Key(VK_DOWN, ssCtrl);
  EXPECT_EQ(CurrentId(), rows) << "Ctrl+Down: the last record shown";
  Key(VK_UP);
  Key(VK_UP, ssCtrl);
  EXPECT_EQ(CurrentId(), 1) << "Ctrl+Up: the first record shown";
  Key(VK_NEXT, ssCtrl);
  EXPECT_EQ(CurrentId(), rows) << "Ctrl+Page Down as Ctrl+Down";
  Key(VK_PRIOR);
  EXPECT_EQ(CurrentId(), 1);
  // Columns: Left on the first stays, a column of no width is stepped over.
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns()[1]->SetWidth(0);
  ASSERT_EQ(fGrid.Col(), 1);
  Key(VK_LEFT);
  EXPECT_EQ(fGrid.Col(), 1);
  Key(VK_RIGHT);
  EXPECT_EQ(fGrid.Col(), 3) << "the column of no width is stepped over";
  Key(VK_LEFT);
  EXPECT_EQ(fGrid.Col(), 1);
  Key(VK_RIGHT, ssCtrl);
  EXPECT_EQ(fGrid.Col(), 3);
  Key(VK_LEFT, ssCtrl);
  EXPECT_EQ(fGrid.Col(), 1);
}

// A click on the current cell shows the editor, a click on another cell does not; a click
// released inside the shown editor is no cell click.
TEST_F(DBGridInputTest, ClicksAndTheEditor) {
  Open(5);
  int cellClicks = 0;
  fGrid.OnCellClick = [&](TColumn*) { ++cellClicks; };
  Click(2, 3);
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_FALSE(fGrid.EditorMode());
  EXPECT_EQ(cellClicks, 1);
  Click(2, 3);
  ASSERT_TRUE(fGrid.EditorMode());
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  EXPECT_TRUE(fGrid.InplaceEditor()->EditorVisible());
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"Row 3");
  EXPECT_EQ(cellClicks, 1) << "released over the editor it has just shown";
  fApp.AdvanceClock(1000);
  TUserInput::Click(*fGrid.InplaceEditor(), 5, 5);
  EXPECT_EQ(cellClicks, 1);
  // With the editor always shown a click on another row shows it there.
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgAlwaysShowEditor));
  Click(1, 1);
  EXPECT_EQ(CurrentId(), 1);
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  EXPECT_TRUE(fGrid.InplaceEditor()->EditorVisible());
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"1");
}

// A click on another row while an untouched record is inserted: the inserted row goes, and
// the clicked record becomes the current one (rows below the inserted one count one less,
// rows above a record appended at the end one more).
TEST_F(DBGridInputTest, AClickAwayFromAnUntouchedInsertedRecord) {
  struct TCase {
    const char* Name;
    bool AtEnd;
    int ClickedRow;
    int Id;
  };
  const TCase cases[] = {
      {"inserted on record 2, record 3 clicked below it", false, 4, 3},
      {"inserted on record 2, record 1 clicked above it", false, 1, 1},
      {"appended at the end, record 4 clicked above it", true, 4, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(5);
    if (c.AtEnd) {
      Key(VK_END, ssCtrl);
      Key(VK_DOWN);
    } else {
      Key(VK_DOWN);
      Key(VK_INSERT);
    }
    ASSERT_EQ(Table().State(), dsInsert);
    Click(1, c.ClickedRow);
    EXPECT_EQ(Table().State(), dsBrowse);
    EXPECT_EQ(Table().RecordCount(), 5);
    EXPECT_EQ(CurrentId(), c.Id);
  }
}

// Dragging a title's divider sizes the column: the column keeps the new width.
TEST_F(DBGridInputTest, ADraggedDividerSizesTheColumn) {
  Open(3);
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  const TRect title = fGrid.CellRect(1, 0);
  const int before = fGrid.Columns()[0]->Width();
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(fGrid, title.Right, (title.Top + title.Bottom) / 2);
  ASSERT_EQ(fGrid.GridState(), TGridState::gsColSizing);
  TUserInput::MouseMove(fGrid, title.Right + 30, (title.Top + title.Bottom) / 2);
  TUserInput::MouseUp(fGrid, title.Right + 30, (title.Top + title.Bottom) / 2);
  EXPECT_EQ(fGrid.Columns()[0]->Width(), before + 30);
  EXPECT_EQ(fGrid.GetColWidths(1), before + 30);
}

// In a right-to-left layout Left and Right change places.
TEST_F(DBGridInputTest, RightToLeftSwapsLeftAndRight) {
  Open(3);
  fGrid.SetRightToLeft(true);
  ASSERT_EQ(fGrid.Col(), 1);
  Key(VK_LEFT);
  EXPECT_EQ(fGrid.Col(), 2);
  Key(VK_RIGHT);
  EXPECT_EQ(fGrid.Col(), 1);
}

// Leaving the grid posts the edited text; when the dataset refuses it the grid takes the
// focus back and the error reaches the caller.
TEST_F(DBGridInputTest, AFailedPostOnLeavingTakesTheFocusBack) {
  Open(3);
  nx_widgets::TCustomEdit other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 205, 50, 10);
  Table().FieldByName(u"NAME")->OnValidate = [](TField*) { throw EDatabaseError(u"Refused"); };
  Key(VK_END);
  TUserInput::TypeText(u"x");
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  ASSERT_EQ(fGrid.InplaceEditor()->Text(), u"x");
  EXPECT_THROW(TUserInput::Click(other, 5, 5), EDatabaseError);
  fApp.ProcessMessages();
  TWinControl* focused = fApp.FocusedControl();
  EXPECT_TRUE(focused == &fGrid || focused == fGrid.InplaceEditor());
  Table().FieldByName(u"NAME")->OnValidate = nullptr;
  Table().Cancel();
  other.SetParent(nullptr);
}

// The wheel over the shown editor moves the records as over the grid.
TEST_F(DBGridInputTest, TheWheelOverTheEditorMovesRecords) {
  Open(10);
  Key(VK_F2);
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  TUserInput::MouseWheel(*fGrid.InplaceEditor(), 5, 5, -120);
  EXPECT_EQ(CurrentId(), 2);
}

// Keys typed into the shown editor that the grid takes: the grid's own handling runs (a move
// to another row or column hides an editor not always shown), and the grid's key-up handler
// hears the release.
TEST_F(DBGridInputTest, KeysTheEditorHandsToTheGrid) {
  struct TCase {
    const char* Name;
    Word Key;
    TShiftState Shift;
    int Col;
    int Id;
    TDataSetState State;
    bool EditorMode;
  };
  const TCase cases[] = {
      {"Tab: the next column", VK_TAB, 0, 2, 1, dsBrowse, false},
      {"Down: the next record (the editor hides with the row)", VK_DOWN, 0, 1, 2, dsBrowse, false},
      {"Page Down: a page on", VK_NEXT, 0, 1, 0, dsBrowse, false},
      {"Insert: a new record", VK_INSERT, 0, 1, 0, dsInsert, true},
      {"Escape: the editor hides", VK_ESCAPE, 0, 1, 1, dsBrowse, false},
      {"Ctrl+Delete: the record goes", VK_DELETE, ssCtrl, 1, 2, dsBrowse, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(30);
    fGrid.OnConfirm = [](const String&) { return true; };
    std::vector<Word> released;
    fGrid.OnKeyUp = [&](TObject*, Word& AKey, TShiftState) { released.push_back(AKey); };
    Key(VK_F2);
    ASSERT_NE(fGrid.InplaceEditor(), nullptr);
    ASSERT_TRUE(fGrid.InplaceEditor()->Focused());
    Key(c.Key, c.Shift);
    EXPECT_EQ(fGrid.Col(), c.Col);
    EXPECT_EQ(Table().State(), c.State);
    if (c.Id > 0) EXPECT_EQ(CurrentId(), c.Id);
    if (c.Key == VK_NEXT) EXPECT_EQ(CurrentId(), 1 + fGrid.VisibleRowCount());
    EXPECT_EQ(fGrid.EditorMode(), c.EditorMode);
    EXPECT_NE(std::find(released.begin(), released.end(), c.Key), released.end());
    if (Table().State() == dsInsert) Table().Cancel();
    fGrid.OnKeyUp = nullptr;
  }
}

// A memo column takes typing only when its field has a text setter.
TEST_F(DBGridInputTest, AMemoColumnTakesTypingOnlyWithATextSetter) {
  for (const bool setter : {false, true}) {
    SCOPED_TRACE(setter ? "with a text setter" : "without");
    TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
    t->FieldDefs().Add(u"ID", ftInteger);
    t->FieldDefs().Add(u"NOTE", ftMemo);
    t->Open();
    t->AppendRecord({Variant(1), Variant(u"a")});
    t->First();
    std::vector<String> set;
    if (setter)
      t->FieldByName(u"NOTE")->OnSetText = [&](TField* AField, const String& AText) {
        set.push_back(AText);
        AField->SetAsString(AText);
      };
    fSource.SetDataSet(t.get());
    fGrid.SetDataSource(&fSource);
    Place(fGrid, 300, 200);
    Key(VK_END);
    Key(VK_F2);
    ASSERT_NE(fGrid.InplaceEditor(), nullptr);
    TUserInput::TypeText(u"b");
    EXPECT_EQ(fGrid.InplaceEditor()->Text(), setter ? u"ab" : u"a");
    EXPECT_EQ(t->State(), setter ? dsEdit : dsBrowse);
    Key(VK_RETURN);
    EXPECT_EQ(set, setter ? std::vector<String>{u"ab"} : std::vector<String>{});
    if (t->State() != dsBrowse) t->Cancel();
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
  }
}

// A table of orders whose ITEMS field holds the items of the order (one nested dataset here,
// given to the field as its owner would).
class DBGridNestedTest : public grid_test::GridTest {
 protected:
  void SetUp() override {
    grid_test::GridTest::SetUp();
    fItems.FieldDefs().Add(u"ITEM", ftWideString, 20);
    fItems.Open();
    for (const char16_t* item : {u"Skrutka", u"Matica", u"Podložka"}) fItems.AppendRecord({Variant(String(item))});
    fItems.First();
    fOrders.FieldDefs().Add(u"NAME", ftWideString, 20);
    fOrders.FieldDefs().Add(u"ITEMS", ftDataSet);
    fOrders.Open();
    fOrders.AppendRecord({Variant(String(u"Objednávka 1")), Variant()});
    fOrders.First();
    Nested()->SetNestedDataSet(&fItems);
    fSource.SetDataSet(&fOrders);
    fGrid.SetDataSource(&fSource);
    Place(fGrid, 300, 200);
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    grid_test::GridTest::TearDown();
  }
  TDataSetField* Nested() { return dynamic_cast<TDataSetField*>(fOrders.FieldByName(u"ITEMS")); }
  // The grids the pop-up editor made (owned by the grid).
  std::vector<TNVclCustomDBGrid*> Popped() {
    std::vector<TNVclCustomDBGrid*> out;
    for (int i = 0; i < fGrid.ComponentCount(); ++i)
      if (auto* g = dynamic_cast<TNVclCustomDBGrid*>(fGrid.Components(i))) out.push_back(g);
    return out;
  }
  // The user clicks the order's ITEMS cell and presses the editor's button key.
  void OpenItems() {
    fApp.AdvanceClock(1000);
    const TRect r = fGrid.CellRect(2, 1);
    TUserInput::Click(fGrid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    TUserInput::PressKey(VK_F2);
    TUserInput::PressKey(VK_RETURN, ssCtrl);
    fApp.ProcessMessages();
  }
  TOwnedPtr<nx_test::TArrayDataSet> fItemsOwned{NxCreate<nx_test::TArrayDataSet>(nullptr)};
  TOwnedPtr<nx_test::TArrayDataSet> fOrdersOwned{NxCreate<nx_test::TArrayDataSet>(nullptr)};
  nx_test::TArrayDataSet& fItems = *fItemsOwned;
  nx_test::TArrayDataSet& fOrders = *fOrdersOwned;
  TDataSource fSource{nullptr};
  TNVclDBGrid fGrid{nullptr};
};

TEST_F(DBGridNestedTest, TheEditorsButtonFloatsTheNestedRowsInAGridAtTheCell) {
  ASSERT_NE(Nested(), nullptr);
  OpenItems();
  ASSERT_EQ(Popped().size(), 1u);
  TNVclCustomDBGrid* items = Popped()[0];
  ASSERT_NE(dynamic_cast<TNVclDBGrid*>(items), nullptr) << "a grid of the grid's own class";
  EXPECT_EQ(items->DataSource()->DataSet(), &fItems);
  EXPECT_EQ(items->Align(), nvcl_test::TAlign::alClient);
  EXPECT_EQ(items->DragKind(), nx_widgets::TDragKind::dkDock);
  EXPECT_EQ(items->Options(), fGrid.Options());
  auto* form = dynamic_cast<TCustomForm*>(items->Parent());
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(items->HostDockSite(), form);
  // At the cell on the screen, a quarter of the screen high.
  const TRect cell = fGrid.CellRect(2, 1);
  const TPoint at = nx_widgets::ClientToScreen(fGrid, TPoint{cell.Left, cell.Top});
  EXPECT_EQ(form->Left(), at.X);
  EXPECT_EQ(form->Top(), at.Y);
  const TRect screen = fApp.MonitorFromPoint(at).Bounds;
  EXPECT_EQ(form->Height(), screen.Height() / 4);
  // As wide as its columns (they reach less than half the screen here).
  const int right = items->CellRect(items->ColCount() - 1, 0).Right;
  EXPECT_GT(right, 0);
  EXPECT_GE(form->ClientWidth(), right);
  EXPECT_LT(form->ClientWidth(), screen.Width() / 2);
  ASSERT_EQ(items->Columns().Count(), 1);
  EXPECT_EQ(items->Columns()[0]->FieldName(), u"ITEM");

  // Asked again: the same grid takes the focus.
  fGrid.SetFocus();
  OpenItems();
  EXPECT_EQ(Popped().size(), 1u);
  ASSERT_NE(fApp.FocusedControl(), nullptr);
  EXPECT_TRUE(fApp.FocusedControl() == items || fApp.FocusedControl()->Parent() == items);
  EXPECT_EQ(fApp.ActiveForm(), form);

  // The orders closed: the pop-up grid and its form are gone.
  fOrders.Close();
  EXPECT_TRUE(Popped().empty());
  EXPECT_EQ(std::count(fApp.Forms().begin(), fApp.Forms().end(), form), 0);
}

TEST_F(DBGridNestedTest, OnlyANestedDatasetFieldOpensAGridAndAFailureLeavesNone) {
  // The NAME column: an ordinary field.
  fGrid.ShowPopupEditor(fGrid.Columns()[0]);
  EXPECT_TRUE(Popped().empty());
  // A nested field without a dataset.
  Nested()->SetNestedDataSet(nullptr);
  OpenItems();
  EXPECT_TRUE(Popped().empty());
  // A nested dataset that cannot leave its edit state: the error reaches the caller, no grid
  // is left behind.
  Nested()->SetNestedDataSet(&fItems);
  fItems.BeforePost = [](TDataSet*) { throw Exception(u"Položka nie je úplná"); };
  fItems.Edit();
  fItems.FieldByName(u"ITEM")->SetAsString(u"Klinec");
  EXPECT_THROW(fGrid.ShowPopupEditor(fGrid.Columns()[1]), Exception);
  EXPECT_TRUE(Popped().empty());
  fItems.BeforePost = nullptr;
  fItems.Cancel();
  // A nested dataset freed elsewhere is let go of.
  auto* gone = NxCreate<nx_test::TArrayDataSet>(nullptr);
  Nested()->SetNestedDataSet(gone);
  TObject::Free(gone);
  EXPECT_EQ(Nested()->NestedDataSet(), nullptr);
  EXPECT_TRUE(Nested()->IsNull());
}

}  // namespace input_test
}  // namespace dbgrid_test
