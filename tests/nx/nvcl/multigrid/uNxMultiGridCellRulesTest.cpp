// The multi-line grid's cells case by case: the editor button's action (its order, the user's
// veto and the error box), the editor text without an editor, finishing the columns of an
// inserted record, the column's default width, edit limit and bounds, and what the clipboard
// makes of captions and texts.
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

namespace multigrid_test {
namespace cell_rules_test {

using nx_widgets::TUserInput;

class MultiGridCellRulesTest : public MultiGridTest {
 protected:
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    MultiGridTest::TearDown();
  }
  void Build(int ARows = 3) {
    Open(ARows);
    fId = AddColumn(u"ID", 0, 0, 0, 50);
    fName = AddColumn(u"NAME", 0, 0, 1, 120);
    PlaceForEditing();
  }
  void Select(TNxMultiGridCustomColumn* AColumn) {
    fGrid.SetSelectedColumn(AColumn);
    fApp.ProcessMessages();
  }
  void ClickButton() {
    ASSERT_NE(fGrid.InplaceEdit(), nullptr);
    ASSERT_NE(fGrid.InplaceEdit()->Button()->Glyph(), nullptr);
    nx_widgets::TControl& button = *fGrid.InplaceEdit()->Button()->Glyph();
    TUserInput::Click(button, button.Width() / 2, button.Height() / 2);
    fApp.ProcessMessages();
  }
  // Message boxes shown, as "caption|text", each answered with OK.
  void NoteBoxes() {
    fApp.SetModalHook([this](nx_widgets::TCustomForm& AForm) {
      if (AForm.ModalResult() != mrNone) return;
      if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm))
        fBoxes.push_back(StringToUtf8(box->Text()) + "|" + StringToUtf8(box->GetCopyText()));
      else
        fBoxes.push_back(StringToUtf8(AForm.Text()));
      AForm.SetModalResult(mrOk);
    });
  }
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridColumn* fName = nullptr;
  std::vector<std::string> fBoxes;
};

// The button writes the typed text into the field before the column's action runs; a veto
// of the user's action leaves the action out; an error of the action is shown in a box
// captioned "Chyba", a silent abort is not.
TEST_F(MultiGridCellRulesTest, TheEditorButtonWritesTheTextThenActsAndShowsItsErrors) {
  Build();
  fName->SetButtonStyle(TNxColumnButtonStyle::cbsEllipsis);
  Select(fId);
  Select(fName);
  std::vector<std::string> seen;
  fName->OnUserActionEvent = [&](TNxMultiGridCustomColumn*) {
    seen.push_back(StringToUtf8(fTable->FieldByName(u"NAME")->AsString()));
  };
  fGrid.InplaceEdit()->SelectAll();
  TUserInput::TypeText(u"Nové");
  fApp.ProcessMessages();
  ClickButton();
  EXPECT_EQ(seen, (std::vector<std::string>{"Nové"}));

  bool allow = false;
  fName->OnAllowUserAction = [&](TNxMultiGridCustomColumn*, bool& AAllow) { AAllow = AAllow && allow; };
  ClickButton();
  EXPECT_EQ(seen.size(), 1u) << "a veto keeps the action out";
  allow = true;

  NoteBoxes();
  fName->OnUserActionEvent = [](TNxMultiGridCustomColumn*) { throw Exception(u"Zlý záznam"); };
  ClickButton();
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0].substr(0, fBoxes[0].find('|')), "Chyba");
  EXPECT_NE(fBoxes[0].find("Zlý záznam"), std::string::npos) << fBoxes[0];
  fName->OnUserActionEvent = [](TNxMultiGridCustomColumn*) { throw EAbort(u""); };
  ClickButton();
  EXPECT_EQ(fBoxes.size(), 1u) << "a silent abort shows nothing";
  fTable->Cancel();
}

TEST_F(MultiGridCellRulesTest, EditorTextWithoutAnEditorAndFinishingAnInsertedRecord) {
  fGrid.SetReadOnly(true);  // no editor is ever made
  Open(3);
  AddColumn(u"NAME", 0, 0, 0, 120);
  Place(360, 200);
  ASSERT_EQ(fGrid.InplaceEdit(), nullptr);
  EXPECT_EQ(fGrid.InplaceEditText(), u"");
  fGrid.SetInplaceEditText(u"x");
  EXPECT_EQ(fGrid.InplaceEditText(), u"");
  fGrid.SetReadOnly(false);

  // An inserted record nobody changed is given up; one with typed text keeps it.
  fTable->Insert();
  fGrid.FinalizeColumns();
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(fTable->RecordCount(), 3);

  fGrid.SetFocus();
  fGrid.SetEditMode(true);
  fApp.ProcessMessages();
  ASSERT_NE(fGrid.InplaceEdit(), nullptr);
  fTable->Insert();
  fApp.ProcessMessages();
  fGrid.InplaceEdit()->SelectAll();
  TUserInput::TypeText(u"Nový");
  fApp.ProcessMessages();
  fGrid.FinalizeColumns();
  EXPECT_EQ(fTable->State(), dsInsert);
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Nový");
  fTable->Cancel();
}

TEST_F(MultiGridCellRulesTest, DefaultWidthEditLimitBoundsAndHiding) {
  TNxMultiGridColumn loose(nullptr);
  EXPECT_EQ(loose.DefaultWidth(), 64) << "without a grid";
  Build();
  TNxMultiGridColumn* none = AddColumn(u"", 0, 1, 0, 70);
  EXPECT_EQ(none->DefaultWidth(), 100) << "without a field";
  EXPECT_EQ(fName->GetEditLimit(), 20);
  EXPECT_EQ(fId->GetEditLimit(), 0);
  const TRect b = fName->GetBoundsRect();
  EXPECT_EQ(b, (TRect{fName->Left(), fName->Top(), fName->Left() + fName->Width(), fName->Top() + fName->Height()}));

  // With headers the caption (plus 4) is the least width.
  fName->SetCaption(u"Veľmi dlhý nadpis stĺpca, dlhší než dvadsať núl");
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goHeaders));
  EXPECT_EQ(fName->DefaultWidth(), fGrid.MeasureCanvas().TextWidth(fName->Caption()) + 4);

  // Hiding twice still shows the width the column had.
  fName->SetWidth(80);
  fName->SetVisible(false);
  fName->SetVisible(false);
  fName->SetVisible(true);
  EXPECT_EQ(fName->Width(), 80);
}

// The clipboard's title loses the tabs of empty captions at its end; a column keyed like one
// before it is left out.
TEST_F(MultiGridCellRulesTest, ClipboardTitle) {
  Open(2);
  Place(380, 200);
  AddColumn(u"ID", 0, 0, 0)->SetCaption(u"Číslo");
  AddColumn(u"AMOUNT", 0, 0, 1);
  auto* named = new TNxMultiGridLookupColumn(&fForm);
  named->SetName(u"Named");
  named->SetFieldName(u"ID");
  named->SetOrder(2);
  named->Values()->Add(u"Prvý \"A\"=Row 1");
  fGrid.AddColumn(named);
  std::vector<TNxMultiGridCustomColumn*> columns;
  EXPECT_EQ(fGrid.GetTitleForClipboard(columns), u"Číslo");
  EXPECT_EQ(columns.size(), 2u) << "ID and AMOUNT; the lookup keys on ID again";
  named->SetFieldName(u"NAME");
  columns.clear();
  EXPECT_EQ(fGrid.GetTitleForClipboard(columns), u"Číslo");
  ASSERT_EQ(columns.size(), 3u);
}


// A record appended by Down on the last one starts on the column the program names, when
// that column is editable on the row; else on the first editable column.
TEST_F(MultiGridCellRulesTest, TheFirstColumnOfANewRecordIsTheOneTheProgramNames) {
  Build(2);
  TNxMultiGridColumn* amount = AddColumn(u"AMOUNT", 0, 1, 0, 90);
  TNxMultiGridColumn* elsewhere = AddColumn(u"DAY", 1, 0, 0, 90);  // another layout
  struct TCase {
    const char* Name;
    TNxMultiGridColumn* Named;
    bool NamedReadOnly;
    TNxMultiGridColumn* Expected;
  } cases[] = {
      {"nothing named", nullptr, false, fId},
      {"an editable column", amount, false, amount},
      {"a read-only column", amount, true, fId},
      {"a column of another layout", elsewhere, false, fId},
  };
  for (const TCase& c : cases) {
    fTable->Cancel();
    fTable->Last();
    fApp.ProcessMessages();
    // The column's own flag is recomputed at each data change; the grid's query holds.
    fGrid.OnGetColumnReadOnly = [amount, ro = c.NamedReadOnly](TNxMultiGridCustomColumn* C, bool& AReadOnly) {
      AReadOnly = ro && C == amount;
    };
    int asked = 0;
    fGrid.OnSelectFirstColumn = [&asked, named = c.Named](TObject*, TNxMultiGridCustomColumn*& AColumn) {
      ++asked;
      EXPECT_EQ(AColumn, nullptr);
      AColumn = named;
    };
    Select(fName);
    fGrid.SetFocus();
    TUserInput::PressKey(VK_DOWN);
    fApp.ProcessMessages();
    ASSERT_EQ(fTable->State(), dsInsert) << c.Name;
    EXPECT_GE(asked, 1) << c.Name;
    EXPECT_EQ(fGrid.SelectedColumn(), c.Expected) << c.Name;
    fGrid.OnSelectFirstColumn = nullptr;
  }
  fGrid.OnGetColumnReadOnly = nullptr;
  fTable->Cancel();
}

// The selection list deletes its records from the last bookmark to the first; its refresh
// first puts the dataset into browse mode (posting a change made meanwhile).
TEST_F(MultiGridCellRulesTest, TheSelectionDeletesLastFirstAndRefreshPostsAnEdit) {
  Open(6);
  Place(300, 200);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  auto at = [this](int AId) {
    fTable->Locate(u"ID", Variant(AId));
    return fTable->GetBookmark();
  };
  for (int id : {3, 1, 5}) fGrid.SelectedRows().AddItem(at(id));
  std::vector<int> order;
  fTable->BeforeDelete = [&](TDataSet* D) { order.push_back(D->FieldByName(u"ID")->AsInteger()); };
  fGrid.SelectedRows().Delete();
  fTable->BeforeDelete = nullptr;
  EXPECT_EQ(order, (std::vector<int>{5, 3, 1}));
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);

  fGrid.SelectedRows().AddItem(at(2));
  fTable->Edit();
  fTable->FieldByName(u"NAME")->SetAsString(u"Zmenený");
  EXPECT_FALSE(fGrid.SelectedRows().Refresh());
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Zmenený");
  EXPECT_EQ(fGrid.SelectedRows().Count(), 1);
}

// A bulk delete while the record is being edited stops silently before it asks anything.
TEST_F(MultiGridCellRulesTest, ABulkDeleteDuringAnEditStopsSilently) {
  Open(3);
  AddColumn(u"ID", 0, 0, 0);
  Place(300, 200);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  fGrid.SelectAll();
  ASSERT_EQ(fGrid.SelectedRows().Count(), 3);
  NoteBoxes();
  fTable->Edit();
  EXPECT_THROW(fGrid.DoDelete(), EAbort);
  EXPECT_TRUE(fBoxes.empty());
  EXPECT_EQ(fTable->RecordCount(), 3);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 3);
  fTable->Cancel();
}

// A key typed into a lookup cell must lead to an item of the pick list: the text before the
// selection and the key, or with the caret at the very start the whole text and the key;
// letters are compared without their case, also outside ASCII. An empty text takes any key.
TEST_F(MultiGridCellRulesTest, LookupKeysAgainstThePickListByTheirPlace) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Čaj");
  fName->PickList()->Add(u"Beta");
  Select(fName);
  fTable->Edit();
  fApp.ProcessMessages();
  struct TCase {
    const char16_t* Text;
    int Start, End;
    const char16_t* Key;
    bool Accepted;
  } cases[] = {
      {u"č", 1, 1, u"A", true},   {u"č", 1, 1, u"x", false}, {u"Bx", 1, 2, u"E", true},
      {u"Bx", 1, 2, u"q", false}, {u"B", 0, 0, u"e", true},  {u"B", 0, 0, u"A", false},
      {u"", 0, 0, u"x", true},
  };
  for (const TCase& c : cases) {
    fGrid.InplaceEdit()->InitValue(c.Text);
    fGrid.InplaceEdit()->SetSel(c.Start, c.End);
    const String before = fGrid.InplaceEdit()->Text();
    TUserInput::TypeText(c.Key);
    fApp.ProcessMessages();
    EXPECT_EQ(fGrid.InplaceEdit()->Text() != before, c.Accepted)
        << StringToUtf8(c.Text) << " " << c.Start << "-" << c.End << " " << StringToUtf8(c.Key) << " -> "
        << StringToUtf8(fGrid.InplaceEdit()->Text());
  }
  fTable->Cancel();
}

// A data change refreshes the text of the columns of the layout the editor's row shows, and
// fires every column's data-change event.
TEST_F(MultiGridCellRulesTest, ADataChangeRefreshesTheColumnsOfTheShownLayout) {
  Build();
  TNxMultiGridColumn* other = AddColumn(u"AMOUNT", 1, 0, 0, 90);
  int shown = 0, hidden = 0, changed = 0;
  fName->OnRefreshColumnText = [&](TObject*) { ++shown; };
  other->OnRefreshColumnText = [&](TObject*) { ++hidden; };
  other->OnDataChangeEvent = [&](TNxMultiGridCustomColumn*) { ++changed; };
  fTable->Edit();
  fTable->FieldByName(u"NAME")->SetAsString(u"Iné");
  fApp.ProcessMessages();
  EXPECT_GE(shown, 1);
  EXPECT_EQ(hidden, 0);
  EXPECT_GE(changed, 1);
  fTable->Cancel();
}

// Tab runs off a record typed into at the end onto a new appended one; off that one, left
// untouched, it goes on to the next control instead of appending yet another.
TEST_F(MultiGridCellRulesTest, ATabOffAnUntouchedAppendedRecordLeavesTheGrid) {
  Build(2);
  fGrid.SetTabStop(true);
  nx_widgets::TCustomEdit next(nullptr);
  next.SetParent(&fForm);
  next.SetBounds(0, 210, 100, 24);
  next.SetTabStop(true);
  fTable->Last();
  fApp.ProcessMessages();
  auto press = [this](Word AKey) {
    TUserInput::PressKey(AKey);
    fApp.ProcessMessages();
  };
  press(VK_DOWN);
  ASSERT_EQ(fTable->State(), dsInsert);
  ASSERT_EQ(fGrid.SelectedColumn(), fId);
  TUserInput::TypeText(u"7");
  press(VK_TAB);
  ASSERT_EQ(fGrid.SelectedColumn(), fName);
  press(VK_TAB);
  EXPECT_EQ(fTable->RecordCount(), 3) << "the typed record is stored";
  EXPECT_EQ(fTable->State(), dsInsert) << "and a new one appended";
  EXPECT_EQ(fGrid.SelectedColumn(), fId);
  EXPECT_FALSE(next.Focused());
  press(VK_TAB);
  ASSERT_EQ(fGrid.SelectedColumn(), fName);
  press(VK_TAB);
  EXPECT_TRUE(next.Focused()) << "the untouched record is not followed by another";
  EXPECT_EQ(fTable->RecordCount(), 3);
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

// The kinds' creation values; a lookup column off any grid keeps its pick list as it is when
// its values change; a new field name of a bound column binds the column to that field.
TEST_F(MultiGridCellRulesTest, KindsAtCreationAndANewFieldName) {
  TNxMultiGridBooleanColumn flag(nullptr);
  EXPECT_EQ(flag.Kind(), TNxGridColumtKind::ckLookup);
  EXPECT_EQ(flag.Width(), 50);
  EXPECT_EQ(flag.DropDownRows(), 2u);
  ASSERT_EQ(flag.PickList()->GetCount(), 2);
  EXPECT_EQ(flag.PickList()->Get(0), u"Nie");
  EXPECT_EQ(flag.PickList()->Get(1), u"Áno");
  TNxMultiGridDateColumn day(nullptr);
  EXPECT_EQ(day.Kind(), TNxGridColumtKind::ckUser);
  EXPECT_EQ(day.ButtonStyle(), TNxColumnButtonStyle::cbsEllipsis);
  TNxMultiGridNumericTimeColumn time(nullptr);
  EXPECT_EQ(time.Kind(), TNxGridColumtKind::ckText);
  TNxMultiGridLookupColumn loose(nullptr);
  EXPECT_EQ(loose.Kind(), TNxGridColumtKind::ckLookup);
  loose.Values()->Add(u"A=1");
  EXPECT_EQ(loose.PickList()->GetCount(), 0) << "no grid: the pick list is not rebuilt";
  EXPECT_EQ(loose.DropDownRows(), 7u);

  Build();
  fName->SetFieldName(u"AMOUNT");
  EXPECT_EQ(fName->Field(), fTable->FieldByName(u"AMOUNT"));
  EXPECT_EQ(fName->Text(), fTable->FieldByName(u"AMOUNT")->DisplayText());
}

// The information panel follows the grid: assigned, it takes the grid's multi-select; the
// record count, the current record and the number of selected rows follow what the user does.
TEST_F(MultiGridCellRulesTest, TheInfoPanelFollowsTheUsersSelectionAndPosition) {
  Open(5);
  AddColumn(u"ID", 0, 0, 0);
  fGrid.SetReadOnly(true);
  Place(300, 200);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  TNxInfoGridPanel* panel = new TNxInfoGridPanel(&fForm);
  panel->SetParent(&fForm);
  panel->SetBounds(0, 210, 300, 24);
  fGrid.SetInfoGridPanel(panel);
  EXPECT_TRUE(panel->MultiSelect());
  fGrid.SetFocus();
  fApp.ProcessMessages();
  for (Word key : {Word(VK_INSERT), Word(VK_DOWN), Word(VK_DOWN), Word(VK_INSERT)}) {
    TUserInput::PressKey(key);
    fApp.ProcessMessages();
  }
  EXPECT_EQ(panel->AllCount(), 5);
  EXPECT_EQ(panel->SelectedCount(), fGrid.SelectedRows().Count());
  EXPECT_EQ(panel->SelectedCount(), 2);
  EXPECT_EQ(panel->Actual(), fTable->RecNo());
  fGrid.UnselectAll();
  fApp.ProcessMessages();
  EXPECT_EQ(panel->SelectedCount(), 0);
  fGrid.SetInfoGridPanel(nullptr);
}

}  // namespace cell_rules_test
}  // namespace multigrid_test
