// The multi-line grid's editor as the user drives it: leaving the grid from its editor (the
// new record cancelled with goCancelOnExit, the typed text written without it), completion of
// letters outside ASCII, integer texts that do not fit the field; and the rules of the link,
// the editor's typing, editing, the keys, the columns and the row cache that no other test
// reaches.
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "platform/widgets/controls/ExtControls.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

namespace multigrid_test {
namespace rules_test {

using nx_widgets::ssAlt;
using nx_widgets::ssCtrl;
using nx_widgets::ssShift;
using nx_widgets::TUserInput;

class MultiGridRulesTest : public MultiGridTest {
 protected:
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    MultiGridTest::TearDown();
  }
  // ID and NAME on line 0 over ARows rows; shown and focused.
  void OpenFocused(int ARows) {
    fId = AddColumn(u"ID", 0, 0, 0, 60);
    fName = AddColumn(u"NAME", 0, 0, 1, 120);
    Open(ARows);
    Place(380, 200);
    fGrid.SetFocus();
    fApp.ProcessMessages();
  }
  // Message boxes are noted (text and copy text) and closed with OK.
  void RecordBoxes() {
    fApp.SetModalHook([this](nx_widgets::TCustomForm& AForm) {
      auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm);
      if (!box || box->ModalResult() != nx_widgets::mrNone) return;
      fBoxes.push_back(Narrow(box->Text()) + "|" + Narrow(box->GetCopyText()));
      box->SetModalResult(nx_widgets::mrOk);
    });
  }
  // The editor on AColumn of the current record, its whole text selected by the keys.
  void EditorOn(TNxMultiGridCustomColumn* AColumn) {
    fGrid.SetFocus();
    fGrid.SetEditMode(false);
    fGrid.SetEditMode(true);
    fGrid.SetSelectedColumn(AColumn);
    fApp.ProcessMessages();
    ASSERT_NE(fGrid.InplaceEdit(), nullptr);
    ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
    TUserInput::PressKey(VK_HOME);
    TUserInput::PressKey(VK_END, ssShift);
  }
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridColumn* fName = nullptr;
  std::vector<std::string> fBoxes;
};

TEST_F(MultiGridRulesTest, LeavingTheGridFromItsEditorCancelsOrKeepsTheNewRecord) {
  nx_widgets::TCustomEdit next(nullptr);
  next.SetParent(&fForm);
  next.SetBounds(0, 250, 100, 24);
  OpenFocused(3);
  for (const bool cancelOnExit : {false, true}) {
    SCOPED_TRACE(cancelOnExit);
    if (cancelOnExit) fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goCancelOnExit));
    fGrid.SetFocus();
    fGrid.SetEditMode(true);
    fApp.ProcessMessages();
    TUserInput::PressKey(VK_END, ssCtrl);
    TUserInput::PressKey(VK_DOWN);
    ASSERT_EQ(fTable->State(), dsInsert);
    TUserInput::Click(next, 5, 5);
    fApp.ProcessMessages();
    ASSERT_TRUE(next.Focused());
    EXPECT_EQ(fTable->State(), cancelOnExit ? dsBrowse : dsInsert);
    if (fTable->State() != dsBrowse) fTable->Cancel();
  }
  // Text typed in the editor reaches the field when the grid is left.
  fGrid.SetFocus();
  fGrid.SetEditMode(true);
  fGrid.SetSelectedColumn(fName);
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
  TUserInput::TypeText(u"Nový");
  TUserInput::Click(next, 5, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Nový");
  if (fTable->State() != dsBrowse) fTable->Cancel();
  // Back in the grid the suspended edit mode brings the editor back.
  TUserInput::Click(fGrid, fGrid.RowRect(fGrid.ScreenRow(0)).Left + 40, fGrid.RowRect(fGrid.ScreenRow(0)).Top + 5);
  fApp.ProcessMessages();
  EXPECT_TRUE(fGrid.EditMode());
  EXPECT_TRUE(fGrid.InplaceEdit()->EditorVisible());
}

// A lookup column completes what the user types from its pick list, ignoring the case of
// letters outside ASCII as well.
TEST_F(MultiGridRulesTest, TypingCompletesFromThePickListIgnoringCaseOutsideAscii) {
  OpenFocused(2);
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Červená");
  fName->PickList()->Add(u"Čierna");
  EditorOn(fName);
  TUserInput::TypeText(u"či");
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.InplaceEdit()->Text(), u"Čierna");
  EXPECT_EQ(fGrid.InplaceEdit()->SelStart(), 2);
}

// An integer text the field cannot hold is refused like any text that is no number: the box
// names the text and the field keeps its value (the text reached the field, whose own range
// error escaped the user's key instead).
TEST_F(MultiGridRulesTest, AnIntegerTextPastTheFieldsWidthIsRefused) {
  OpenFocused(2);
  RecordBoxes();
  struct TCase {
    const char16_t* Typed;
    bool Refused;
    int Stored;
  } cases[] = {
      {u"99999999999", true, 1},   {u"2147483648", true, 1},          {u"-2147483649", true, 1},
      {u"2147483647", false, INT32_MAX}, {u"-2147483648", false, INT32_MIN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Typed));
    fBoxes.clear();
    EditorOn(fId);
    TUserInput::TypeText(c.Typed);
    // The refusal ends in the silent abort, which the application's loop swallows.
    if (c.Refused)
      EXPECT_THROW(TUserInput::PressKey(VK_RETURN), EAbort);
    else
      EXPECT_NO_THROW(TUserInput::PressKey(VK_RETURN));
    fApp.ProcessMessages();
    EXPECT_EQ(fId->Field()->AsInteger(), c.Stored);
    ASSERT_EQ(fBoxes.size(), c.Refused ? 1u : 0u);
    if (c.Refused) {
      EXPECT_NE(fBoxes[0].find(": " + Narrow(c.Typed)), std::string::npos) << fBoxes[0];
    }
    TUserInput::PressKey(VK_ESCAPE);
    fApp.ProcessMessages();
    if (fTable->State() != dsBrowse) fTable->Cancel();
    fTable->First();
  }
}

// ---- the link and its sinks

class TOrderSink : public TNxGridEventCustomSink {
 public:
  explicit TOrderSink(std::vector<std::string>& ALog) : fLog(ALog) {}
  void ColumnLayoutChanged() override { fLog.push_back("sink"); }

 private:
  std::vector<std::string>& fLog;
};

// A write of the typed text that fails when the record posts leaves the link marked modified
// (the next request tries again) and out of its update, and the post fails with the error;
// the sinks hear of a rebuild after the grid's own layout events.
TEST_F(MultiGridRulesTest, TheLinkKeepsItsEditWhenTheWriteFailsAndSinksHearLast) {
  std::vector<std::string> log;
  TOrderSink sink(log);
  fGrid.AddSink(&sink);
  fGrid.OnLayoutsChange = [&](TObject*) { log.push_back("change"); };
  fGrid.OnLayoutsChanged = [&](TObject*) { log.push_back("changed"); };
  OpenFocused(3);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), (std::vector<std::string>{"change", "changed", "sink"}));
  fGrid.RemoveSink(&sink);

  EditorOn(fName);
  TUserInput::TypeText(u"Zle");
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.DataLink().IsModified());
  fName->OnSetTextEvent = [](TNxMultiGridCustomColumn*, String&) { throw Exception(u"refused"); };
  EXPECT_THROW(fTable->Post(), Exception);
  EXPECT_TRUE(fGrid.DataLink().IsModified());
  EXPECT_FALSE(fGrid.DataLink().InUpdateData());
  EXPECT_EQ(fTable->State(), dsEdit);
  fName->OnSetTextEvent = nullptr;
  fTable->Cancel();
}

// ---- typing

// Thousand separators while typing: a float field always, an integer field only when its
// display format has a comma. Date keys: Shift steps the month, Shift+Ctrl the year, both
// ways; any other modifier leaves the date alone, and the "+" or "-" never reaches the text.
TEST_F(MultiGridRulesTest, SeparatorsByTheFieldAndDateKeysByTheirModifiers) {
  OpenFocused(3);
  const WideChar sep = FormatSettings().ThousandSeparator;
  struct TCase {
    const char16_t* Format;
    String Shown;
  } cases[] = {{u"", u"12345"}, {u"#,##0", sep ? u"12" + String(1, sep) + u"345" : u"12345"}};
  for (const TCase& c : cases) {
    static_cast<TNumericField*>(fTable->FieldByName(u"ID"))->DisplayFormat = c.Format;
    EditorOn(fId);
    TUserInput::TypeText(u"12345");
    fApp.ProcessMessages();
    EXPECT_EQ(fGrid.InplaceEdit()->Text(), c.Shown) << Narrow(c.Format);
    fTable->Cancel();
  }

  auto* day = new TNxMultiGridDateColumn(&fForm);
  day->SetName(u"Day");
  day->SetFieldName(u"DAY");
  day->SetLine(1);
  day->SetWidth(100);
  fGrid.AddColumn(day);
  fTable->Edit();
  fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2024, 3, 31));
  EditorOn(day);
  const String shown = fGrid.InplaceEdit()->Text();
  struct TStep {
    Word Key;
    nx_widgets::TShiftState Shift;
    TDateTime Date;
  } steps[] = {{VK_ADD, ssCtrl, EncodeDate(2024, 3, 31)},          {VK_SUBTRACT, ssAlt, EncodeDate(2024, 3, 31)},
               {VK_ADD, ssCtrl | ssAlt, EncodeDate(2024, 3, 31)},   {VK_SUBTRACT, ssShift, EncodeDate(2024, 2, 29)},
               {VK_SUBTRACT, ssShift | ssCtrl, EncodeDate(2023, 2, 28)}};
  for (const TStep& s : steps) {
    TUserInput::PressKey(s.Key, s.Shift);
    fApp.ProcessMessages();
    EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), s.Date) << s.Key << "/" << s.Shift;
  }
  EXPECT_EQ(fGrid.InplaceEdit()->Text().find_first_of(u"+-"), String::npos);
  fTable->Cancel();
}

// ---- editing

// A lookup cell tests a key against the pick list with the text before the selection, or the
// whole text when the caret stands at the start with nothing selected. The column carries over
// to a record of another layout by its place and field name.
TEST_F(MultiGridRulesTest, LookupKeysAtTheStartAndTheColumnAcrossLayouts) {
  OpenFocused(4);
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Alfa");
  fName->PickList()->Add(u"Beta");
  EditorOn(fName);
  fTable->Edit();  // the texts below are typed into a record already being edited
  fApp.ProcessMessages();
  TNxInplaceEdit& editor = *fGrid.InplaceEdit();
  struct TCase {
    const char16_t* Text;
    int Start, End;
    const char16_t* Key;
    const char16_t* Shown;
  } cases[] = {{u"B", 0, 0, u"e", u"eB"}, {u"B", 0, 0, u"x", u"B"}, {u"Be", 1, 2, u"E", u"Beta"}, {u"Be", 1, 2, u"a", u"Be"}};
  for (const TCase& c : cases) {
    editor.InitValue(c.Text);
    editor.SetSel(c.Start, c.End);
    TUserInput::TypeText(c.Key);
    fApp.ProcessMessages();
    EXPECT_EQ(editor.Text(), c.Shown) << Narrow(c.Text) << " " << c.Start << "-" << c.End << " " << Narrow(c.Key);
  }
  fTable->Cancel();
  fName->SetKind(TNxGridColumtKind::ckText);

  // Layout 1 (even records): NAME first, then AMOUNT.
  TNxMultiGridColumn* name1 = AddColumn(u"NAME", 1, 0, 0, 120);
  AddColumn(u"AMOUNT", 1, 0, 1, 90);
  fGrid.OnLayoutIndexNeeded = [this](TObject*, int& L) { L = fTable->FieldByName(u"ID")->AsInteger() % 2 == 0 ? 1 : 0; };
  fGrid.ActiveRows().Clear();
  EditorOn(fName);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->RecNo(), 2);
  EXPECT_EQ(fGrid.SelectedColumn(), name1);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.SelectedColumn(), fName);
  // ID has no column of its name in layout 1: the column at its place there.
  fGrid.SetSelectedColumn(fId);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->RecNo(), 4);
  EXPECT_EQ(fGrid.SelectedColumn(), name1);
  fGrid.OnLayoutIndexNeeded = nullptr;
}

// ---- keys of the focused grid

// The selection keys, and shift states compared as whole sets: Ctrl+Alt+Up is a plain move.
TEST_F(MultiGridRulesTest, SelectionKeysOfTheFocusedGrid) {
  fId = AddColumn(u"ID", 0, 0, 0, 60);
  Open(6);
  Place(380, 200);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  fGrid.SetReadOnly(true);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.Focused());
  struct TStep {
    Word Key;
    nx_widgets::TShiftState Shift;
    int RecNo, Selected;
  } steps[] = {{VK_INSERT, 0, 2, 1},           {VK_DOWN, ssCtrl | ssShift, 3, 2}, {VK_DELETE, ssCtrl, 3, 0},
               {VK_INSERT, ssCtrl, 3, 6},      {'A', ssCtrl | ssShift, 3, 0},     {'A', ssCtrl, 3, 6},
               {VK_UP, ssCtrl | ssAlt, 2, 6},  {VK_HOME, ssShift, 1, 6},          {VK_END, ssAlt, 6, 6}};
  for (const TStep& s : steps) {
    TUserInput::PressKey(s.Key, s.Shift);
    fApp.ProcessMessages();
    EXPECT_EQ(fTable->RecNo(), s.RecNo) << s.Key << "/" << s.Shift;
    EXPECT_EQ(fGrid.SelectedRows().Count(), s.Selected) << s.Key << "/" << s.Shift;
  }
}

// ---- columns

// The caption setter measures the new caption anew (as it is); reading the caption keeps the
// widest trimmed caption. Completion that only repeats the text is no completion; one that
// changes the letter case is. The read-only flag does not rebuild the layouts.
TEST_F(MultiGridRulesTest, CaptionMeasuresCompletionAndTheReadOnlyFlag) {
  OpenFocused(2);
  fName->SetAutoSize(true);
  fName->SetMaxTextWidth(500);
  fName->SetCaption(u"  B  ");
  const int spaced = fName->MaxTextWidth();
  EXPECT_LT(spaced, 500);
  fName->SetMaxTextWidth(0);
  (void)fName->Caption();
  const int trimmed = fName->MaxTextWidth();
  EXPECT_LT(trimmed, spaced);
  fName->SetMaxTextWidth(spaced);
  (void)fName->Caption();
  EXPECT_EQ(fName->MaxTextWidth(), spaced);

  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Praha");
  struct TCase {
    const char16_t* Text;
    bool Completed;
    const char16_t* Result;
  } cases[] = {{u"Praha", false, u"Praha"}, {u"praha", true, u"Praha"}, {u"PR", true, u"Praha"}, {u"Prahy", false, u"Prahy"}};
  for (const TCase& c : cases) {
    String t = c.Text;
    EXPECT_EQ(fName->CompleteText(t), c.Completed) << Narrow(c.Text);
    EXPECT_EQ(t, c.Result) << Narrow(c.Text);
  }

  int rebuilt = 0;
  fGrid.OnLayoutsChanged = [&](TObject*) { ++rebuilt; };
  fId->SetReadOnly(true);
  EXPECT_EQ(rebuilt, 0);
  fId->SetHint(u"Číslo");
  EXPECT_EQ(rebuilt, 1);
  fGrid.OnLayoutsChanged = nullptr;
}

// ---- the row image cache

// Without layouts a row answers -1 and asks again on every read; a scroll by 0 still marks
// every row for drawing again (keeping its image); a new width drops every row.
TEST_F(MultiGridRulesTest, RowCacheAsksAgainAndAScrollOfNoRowsRedrawsAll) {
  TNxActiveRows& rows = fGrid.ActiveRows();
  rows.SetCount(4);
  rows.SetHeight(20);
  rows.SetWidth(40);
  int asked = 0;
  fGrid.OnLayoutIndexNeeded = [&](TObject*, int&) { ++asked; };
  EXPECT_EQ(rows.Rows(0)->Layout(), -1);
  EXPECT_EQ(rows.Rows(0)->Layout(), -1);
  EXPECT_EQ(asked, 2);
  for (int i = 0; i < 2; ++i) {
    rows.Rows(i)->Bitmap();
    rows.Rows(i)->SetDirty(false);
  }
  rows.Scroll(0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(rows.Rows(i)->Dirty()) << i;
    EXPECT_TRUE(rows.Rows(i)->HasBitmap()) << i;
  }
  rows.SetWidth(50);
  EXPECT_EQ(rows.RowObjectCount(), 0);
  fGrid.OnLayoutIndexNeeded = nullptr;
}

}  // namespace rules_test
}  // namespace multigrid_test
