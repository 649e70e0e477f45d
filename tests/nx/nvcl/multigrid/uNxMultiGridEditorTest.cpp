// The multi-line grid's in-place editor and what it stands on: the number text and the
// column-width text routines, the edit style of each column kind, the pick list (sizing and
// incremental search on the virtual clock), Escape reload against pass-through, Ctrl+C
// routing, the guarded clipboard; the column kinds (Boolean, date, numeric time, lookup);
// editing (Tab across records, lookup key acceptance, typed text written on post); the typing
// aids (decimal and bounds check, completion, date keys, thousand separators); and the
// golden pictures of a two-line record being edited.
#include "nx/nvcl/edits/uNCLPopupWindow.h"

#include <cmath>
#include <memory>

#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/controls/Edits.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

namespace multigrid_test {
namespace editor_test {

using nx_widgets::TUserInput;
using nx_widgets::ssAlt;
using nx_widgets::ssCtrl;
using nx_widgets::ssShift;

// ---- unit routines

TEST(MultiGridUnitRoutines, NormalizeNumberTextTable) {
  TFormatSettings comma = FormatSettings();
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u'.';
  TFormatSettings point = FormatSettings();
  point.DecimalSeparator = u'.';
  point.ThousandSeparator = u',';
  struct Case {
    const TFormatSettings* fs;
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {&comma, u" 1.234,5 ", u"1234,5"}, {&comma, u"1.5", u"15"}, {&point, u"1,234.5", u"1234.5"},
      {&comma, u"", u"0"},              {&comma, u"-", u"-0"},    {&point, u"  ", u"0"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeNumberText(c.in, *c.fs), String(c.out)) << Narrow(c.in);
}

class MultiGridWidthsTest : public MultiGridTest {
 protected:
  void TwoColumns() {
    fA = AddColumn(u"ID", 0, 0, 0, 80);
    fA->SetName(u"A");
    fB = AddColumn(u"NAME", 0, 0, 1, 120);
    fB->SetName(u"B");
  }
  TNxMultiGridColumn* fA = nullptr;
  TNxMultiGridColumn* fB = nullptr;
};

TEST_F(MultiGridWidthsTest, ColumnWidthTextRoundTripAndItsReader) {
  TwoColumns();
  EXPECT_EQ(fGrid.ColumnWidthsToText(), u"A=80;B=120;");
  fGrid.ApplyColumnWidthsText(u"b=50;;");
  EXPECT_EQ(fB->Width(), 50);
  fGrid.ApplyColumnWidthsText(u"Z=7;");
  EXPECT_EQ(fA->Width(), 80);
  EXPECT_EQ(fB->Width(), 50);
  fGrid.ApplyColumnWidthsText(u";;A=81;=;");  // empty entries and an empty name are skipped
  EXPECT_EQ(fA->Width(), 81);
  // Separators in front of the name are skipped, and so are those in front of the width.
  fGrid.ApplyColumnWidthsText(u"=A=5;B==6;");
  EXPECT_EQ(fA->Width(), 5);
  EXPECT_EQ(fB->Width(), 6);
  fGrid.ApplyColumnWidthsText(u"A=81;");
  // A width that is no integer fails; a column matched before it keeps its new width.
  EXPECT_THROW(fGrid.ApplyColumnWidthsText(u"B=33;A=x;"), EConvertError);
  EXPECT_EQ(fB->Width(), 33);
  EXPECT_EQ(fA->Width(), 81);
  // Widths no screen has, read from a settings text: the grid still lays out and paints.
  Open(2);
  Place(300, 150);
  for (const char16_t* text : {u"A=-50;", u"A=0;B=2147483647;", u"A=2147483647;B=2147483647;", u"B=-2147483648;"}) {
    SCOPED_TRACE(Narrow(text));
    EXPECT_NO_THROW(fGrid.ApplyColumnWidthsText(text));
    EXPECT_NO_THROW((void)nx_widgets::RenderToSurface(fGrid));
  }
  fGrid.ApplyColumnWidthsText(u"A=81;B=33;");
  // A hidden column writes its saved width; an elastic one is left out.
  fB->SetElastic(true);
  EXPECT_EQ(fGrid.ColumnWidthsToText(), u"A=81;");
}

// ---- the editor over a placed, editable grid

class MultiGridEditorTest : public MultiGridTest {
 protected:
  // Three records, two lines: ID and NAME above, AMOUNT and DAY below.
  void Build(int ARows = 3) {
    Open(ARows);
    fId = AddColumn(u"ID", 0, 0, 0, 50);
    fName = AddColumn(u"NAME", 0, 0, 1, 120);
    fAmount = AddColumn(u"AMOUNT", 0, 1, 0, 90);
    fDay = AddColumn(u"DAY", 0, 1, 1, 120);
    PlaceForEditing();
  }
  TNxInplaceEdit& Editor() {
    EXPECT_NE(fGrid.InplaceEdit(), nullptr);
    return *fGrid.InplaceEdit();
  }
  // A key pressed by the user (with its modifiers), and what it leads to run.
  void Press(Word AKey, nx_widgets::TShiftState AShift = 0) {
    TUserInput::PressKey(AKey, AShift);
    fApp.ProcessMessages();
  }
  // Alt+Down in the editor: its drop-down list opens.
  void DropDown() {
    Press(VK_DOWN, ssAlt);
    ASSERT_TRUE(Editor().ListVisible());
  }
  void Select(TNxMultiGridCustomColumn* AColumn) {
    fGrid.SetSelectedColumn(AColumn);
    fApp.ProcessMessages();
  }
  // A column of AKind over the field, added to the layout's first line.
  template <class T>
  T* Kind(const String& AField, int AOrder, int AWidth = 80) {
    auto* c = new T(&fForm);
    c->SetName(Format(u"K%d", {AOrder}));
    c->SetFieldName(AField);
    c->SetLayout(0);
    c->SetLine(2);
    c->SetOrder(AOrder);
    c->SetWidth(AWidth);
    fGrid.AddColumn(c);
    return c;
  }
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridColumn* fName = nullptr;
  TNxMultiGridColumn* fAmount = nullptr;
  TNxMultiGridColumn* fDay = nullptr;
};

TEST_F(MultiGridEditorTest, TheEditorOpensOverTheFirstEditableCellAndFollowsTheColumn) {
  Build();
  ASSERT_NE(fGrid.InplaceEdit(), nullptr);
  EXPECT_EQ(fGrid.SelectedColumn(), fId);
  EXPECT_TRUE(Editor().EditorVisible());
  EXPECT_EQ(Editor().Text(), u"1");
  EXPECT_EQ(Editor().Left(), fGrid.CellsRect(fGrid.ScreenRow(0)).Left + fId->Left());
  Select(fName);
  EXPECT_EQ(Editor().Text(), u"Row 1");
  EXPECT_EQ(Editor().Width(), 120);
  // An empty rectangle hides the editor and loads nothing.
  Editor().Move(TRect{});
  EXPECT_FALSE(Editor().EditorVisible());
  EXPECT_EQ(Editor().Text(), u"Row 1");
}

// Text typed into the editor starts an edit through the link; a reset of the link then only
// shows the row again, and the post that follows still writes the typed text.
TEST_F(MultiGridEditorTest, ALinkResetKeepsTheTypedTextForThePost) {
  Build();
  Select(fName);
  Editor().SelectAll();
  TUserInput::TypeText(u"Nové");
  fApp.ProcessMessages();
  ASSERT_EQ(fTable->State(), dsEdit);
  ASSERT_TRUE(fGrid.DataLink().IsModified());
  fGrid.DataLink().Reset();
  EXPECT_EQ(fTable->State(), dsEdit);
  EXPECT_EQ(Editor().Text(), u"Nové");
  fTable->Post();
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Nové");
  EXPECT_FALSE(fGrid.DataLink().IsModified());
}

// The field's edit mask is the editor's mask on its column; a column without a field has none.
TEST_F(MultiGridEditorTest, TheFieldsEditMaskIsTheEditorsMask) {
  Build();
  fTable->FieldByName(u"NAME")->SetEditMask(u"LL-00;1;_");
  EXPECT_EQ(fName->GetEditMask(), u"LL-00;1;_");
  EXPECT_EQ(fId->GetEditMask(), u"");
  Select(fName);
  EXPECT_EQ(Editor().EditMask(), u"LL-00;1;_");
  // Typed into the positions: a digit does not go where a letter belongs.
  Editor().SelectAll();
  TUserInput::TypeText(u"1ab2");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"ab-2_");
  Select(fId);
  EXPECT_EQ(Editor().EditMask(), u"");
  TNxMultiGridColumn loose(nullptr);
  loose.SetFieldName(u"NAME");
  EXPECT_EQ(loose.GetEditMask(), u"");
  fTable->Cancel();
}

TEST_F(MultiGridEditorTest, EditStyleFromTheColumnKindAndButtonStyle) {
  Build();
  struct Case {
    TNxGridColumtKind kind;
    TNxColumnButtonStyle button;
    TNxEditStyle style;
  } cases[] = {
      {TNxGridColumtKind::ckText, TNxColumnButtonStyle::cbsAuto, TNxEditStyle::esSimple},
      {TNxGridColumtKind::ckLookup, TNxColumnButtonStyle::cbsAuto, TNxEditStyle::esPickList},
      {TNxGridColumtKind::ckCombo, TNxColumnButtonStyle::cbsAuto, TNxEditStyle::esPickList},
      {TNxGridColumtKind::ckUser, TNxColumnButtonStyle::cbsAuto, TNxEditStyle::esEllipsis},
      {TNxGridColumtKind::ckText, TNxColumnButtonStyle::cbsEllipsis, TNxEditStyle::esEllipsis},
      {TNxGridColumtKind::ckLookup, TNxColumnButtonStyle::cbsNone, TNxEditStyle::esSimple},
  };
  for (const Case& c : cases) {
    fName->SetKind(c.kind);
    fName->SetButtonStyle(c.button);
    Select(fId);
    Select(fName);
    EXPECT_EQ(Editor().EditStyle(), c.style) << static_cast<int>(c.kind) << "/" << static_cast<int>(c.button);
    EXPECT_EQ(Editor().Button()->Visible(), c.style != TNxEditStyle::esSimple);
  }
}

TEST_F(MultiGridEditorTest, PickListSizingWidthAndAcceptedItem) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->SetDropDownRows(0);
  for (const char16_t* item : {u"Alfa", u"Beta", u"Gama", u"Delta", u"Epsilon"}) fName->PickList()->Add(item);
  Select(fName);
  DropDown();
  EXPECT_TRUE(Editor().ListVisible());
  EXPECT_EQ(Editor().ListHeight(), 4);
  Press(VK_ESCAPE);
  EXPECT_FALSE(Editor().ListVisible());
  fName->SetDropDownRows(3);
  DropDown();
  EXPECT_EQ(Editor().ListHeight(), 3 * 11 + 4);
  // Items narrower than the editor keep its width.
  EXPECT_EQ(Editor().PickList()->Parent()->Width(), Editor().Width());
  // Down keys go to the open list; Enter writes the chosen item into the field.
  Press(VK_DOWN);
  Press(VK_DOWN);
  ASSERT_EQ(Editor().PickList()->ItemIndex(), 1);
  Press(VK_RETURN);
  EXPECT_FALSE(Editor().ListVisible());
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Beta");
  // A longer item widens the list to its text.
  fName->PickList()->Add(u"Veľmi dlhá položka zoznamu, ktorá sa nezmestí");
  DropDown();
  EXPECT_GT(Editor().PickList()->Parent()->Width(), Editor().Width());
  // Below the editor while the screen has room for it.
  const TPoint at = nx_widgets::ClientToScreen(Editor(), TPoint{0, 0});
  EXPECT_EQ(Editor().PickList()->Parent()->Top(), at.Y + Editor().Height());
  Press(VK_ESCAPE);
  // A list that would leave the bottom of the screen opens above the editor.
  int bottom = 0;
  for (const auto& m : nx_widgets::Application().Backend().Monitors()) bottom = std::max(bottom, m.Bounds.Bottom);
  ASSERT_GT(bottom, 0);
  // The form moved so that the editor's bottom edge is 10 pixels above the screen's.
  const int editorBottom = nx_widgets::ClientToScreen(Editor(), TPoint{0, 0}).Y + Editor().Height();
  fForm.SetBounds(fForm.Left(), fForm.Top() + (bottom - 10 - editorBottom), fForm.Width(), fForm.Height());
  fApp.ProcessMessages();
  Select(fId);
  Select(fName);
  DropDown();
  const TPoint low = nx_widgets::ClientToScreen(Editor(), TPoint{0, 0});
  ASSERT_GT(low.Y + Editor().Height() + Editor().ListHeight(), bottom);
  EXPECT_EQ(Editor().PickList()->Parent()->Top(), low.Y - Editor().ListHeight());
  Press(VK_ESCAPE);
}

// The mouse chooses from the pick list only when the button is released inside the list's
// client area: a release on its border or past it closes the list and writes nothing. The
// keyboard focus stays in the editor throughout.
TEST_F(MultiGridEditorTest, APickListTakesTheItemOnlyForAReleaseInsideIt) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->SetDropDownRows(3);
  for (const char16_t* item : {u"Alfa", u"Beta", u"Gama"}) fName->PickList()->Add(item);
  Select(fName);
  const String before = fTable->FieldByName(u"NAME")->AsString();
  TNxPopupListbox& list = *Editor().PickList();
  struct TCase {
    int X, Y;
    bool Takes;
  };
  DropDown();
  const TCase cases[] = {{list.ClientWidth() + 1, 16, false},
                         {5, list.ClientHeight() + 1, false},
                         {list.ClientWidth(), 16, false},
                         {5, 16, true}};
  Press(VK_ESCAPE);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    ASSERT_TRUE(Editor().Focused());  // a press on the list leaves the focus in the editor
    DropDown();
    ASSERT_TRUE(Editor().ListVisible());
    TUserInput::MouseDown(list, 5, 16);  // on Beta
    TUserInput::MouseUp(list, c.X, c.Y);
    fApp.ProcessMessages();
    EXPECT_FALSE(Editor().ListVisible());
    EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), c.Takes ? String(u"Beta") : before);
  }
  EXPECT_TRUE(Editor().Focused());
  fTable->Cancel();
}

TEST_F(MultiGridEditorTest, PickListSearchesWhatIsTypedWithinTwoSeconds) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  for (const char16_t* item : {u"Alfa", u"Abeceda", u"Cyril", u"Abc"}) fName->PickList()->Add(item);
  Select(fName);
  const String text = Editor().Text();
  DropDown();
  TNxPopupListbox& list = *Editor().PickList();
  // The characters typed into the editor go to the open list.
  TUserInput::TypeText(u"aB");
  fApp.ProcessMessages();
  EXPECT_EQ(list.ItemIndex(), 1);  // the first item beginning with "ab", any case
  EXPECT_EQ(Editor().Text(), text);
  fApp.AdvanceClock(2100);
  TUserInput::TypeText(u"c");
  fApp.ProcessMessages();
  EXPECT_EQ(list.SearchText(), u"c");
  EXPECT_EQ(list.ItemIndex(), 2);
  TUserInput::TypeText(String(1, WideChar(8)));
  fApp.ProcessMessages();
  EXPECT_EQ(list.SearchText(), u"");
  TUserInput::TypeText(String(40, u'x'));
  fApp.ProcessMessages();
  EXPECT_EQ(list.SearchText().size(), 32u);
  Press(VK_ESCAPE);
  EXPECT_FALSE(Editor().ListVisible());
}

TEST_F(MultiGridEditorTest, EscapeReloadsAModifiedTextElseTheGridGetsIt) {
  Build();
  Select(fName);
  // The grid hears every key of the editor first (the editor as sender); the keys the editor
  // passes on reach the grid's own handling (the grid as sender).
  std::vector<Word> gridKeys, heardFirst;
  fGrid.OnKeyDown = [&](TObject* ASender, Word& AKey, nx_widgets::TShiftState) {
    (ASender == &fGrid ? gridKeys : heardFirst).push_back(AKey);
  };
  ASSERT_TRUE(Editor().Focused());
  Editor().SelectAll();
  TUserInput::TypeText(u"Nové");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"Nové");
  EXPECT_TRUE(fGrid.EditTextModified());
  TUserInput::PressKey(VK_ESCAPE);
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"Row 1");
  EXPECT_EQ(Editor().SelLength(), 5);
  EXPECT_EQ(std::count(gridKeys.begin(), gridKeys.end(), VK_ESCAPE), 0);
  TUserInput::PressKey(VK_ESCAPE);
  fApp.ProcessMessages();
  EXPECT_EQ(std::count(gridKeys.begin(), gridKeys.end(), VK_ESCAPE), 1);
  EXPECT_EQ(std::count(heardFirst.begin(), heardFirst.end(), VK_ESCAPE), 2);
  fTable->Cancel();
}

// The editor's own keys: Left and Right over the whole text go to its ends and stay in the
// cell; with goAlwaysShowEditor, Home and End at the matching side (or with Ctrl) leave it for
// the grid's first or last record; Ctrl+Enter in an ellipsis cell runs the column's action and
// types nothing.
TEST_F(MultiGridEditorTest, TheEditorsOwnKeysByTheSelection) {
  Build(5);
  fTable->SetRecNo(3);
  Select(fName);
  struct Case {
    const char* name;
    Word key;
    nx_widgets::TShiftState shift;
    bool alwaysShow;
    int selStart, selEnd;  // the selection before the key
    int recNo;             // the record after it
    int caret;             // the caret after it (-1: not asked)
  } cases[] = {
      {"Left over the whole text", VK_LEFT, 0, false, 0, 5, 3, 0},
      {"Right over the whole text", VK_RIGHT, 0, false, 0, 5, 3, 5},
      {"Left in part of the text", VK_LEFT, 0, false, 2, 4, 3, 2},
      {"End at the end, always shown", VK_END, 0, true, 5, 5, 5, -1},
      {"Home at the start, always shown", VK_HOME, 0, true, 0, 0, 1, -1},
      {"End inside, always shown", VK_END, 0, true, 1, 1, 3, 5},
      {"Ctrl+End inside, always shown", VK_END, ssCtrl, true, 1, 1, 5, -1},
      {"End at the end, not always shown", VK_END, 0, false, 5, 5, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fTable->SetRecNo(3);
    const TNxMultiGridOptions base = fGrid.Options() & ~GridOption(TNxMultiGridOption::goAlwaysShowEditor);
    fGrid.SetOptions(c.alwaysShow ? base | GridOption(TNxMultiGridOption::goAlwaysShowEditor) : base);
    fGrid.SetEditMode(true);
    Select(fId);
    Select(fName);
    ASSERT_TRUE(Editor().Focused());
    ASSERT_EQ(Editor().Text(), u"Row 3");
    Editor().SetSel(c.selStart, c.selEnd);
    Press(c.key, c.shift);
    EXPECT_EQ(fTable->RecNo(), c.recNo);
    if (c.caret >= 0) {
      EXPECT_EQ(Editor().SelStart(), c.caret);
      EXPECT_EQ(Editor().SelLength(), 0);
      EXPECT_EQ(Editor().Text(), u"Row 3");
    }
  }
  // Ctrl+Enter in an ellipsis cell.
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goAlwaysShowEditor));
  fTable->SetRecNo(3);
  int actions = 0;
  fName->SetButtonStyle(TNxColumnButtonStyle::cbsEllipsis);
  fName->OnUserActionEvent = [&](TObject*) { ++actions; };
  fGrid.SetEditMode(true);
  Select(fId);
  Select(fName);
  ASSERT_EQ(Editor().EditStyle(), TNxEditStyle::esEllipsis);
  Editor().SetSel(5, 5);
  Press(VK_RETURN, ssCtrl);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(Editor().Text(), u"Row 3");
  EXPECT_EQ(fTable->RecNo(), 3);
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

TEST_F(MultiGridEditorTest, ATabTypedInTheEditorMovesOneCellEachWay) {
  Build();
  Select(fId);
  ASSERT_TRUE(Editor().Focused());
  TUserInput::PressKey(VK_TAB);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.SelectedColumn(), fName);
  TUserInput::PressKey(VK_TAB, ssShift);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.SelectedColumn(), fId);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

TEST_F(MultiGridEditorTest, ATabOffTheLastCellOfTheLastRecordGoesOnToTheNextControl) {
  Build();
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goAllowAppend));
  fGrid.SetTabStop(true);
  nx_widgets::TCustomEdit next(nullptr);
  next.SetParent(&fForm);
  next.SetBounds(0, 210, 100, 24);
  next.SetTabStop(true);
  fTable->Last();
  fApp.ProcessMessages();
  Select(fDay);
  ASSERT_TRUE(Editor().Focused());
  TUserInput::PressKey(VK_TAB);
  fApp.ProcessMessages();
  EXPECT_TRUE(next.Focused());
  EXPECT_EQ(fTable->RecNo(), 3);
  EXPECT_EQ(fTable->State(), dsBrowse);
}

TEST_F(MultiGridEditorTest, AShiftTabOffTheFirstCellOfTheFirstRecordGoesBackToThePreviousControl) {
  Build();
  nx_widgets::TCustomEdit previous(nullptr);
  previous.SetParent(&fForm);
  previous.SetBounds(0, 210, 100, 24);
  previous.SetTabStop(true);
  previous.SetTabOrder(0);
  // Straight after opening, and after tabbing back into the first record from the second.
  for (const bool fromTheSecond : {false, true}) {
    SCOPED_TRACE(fromTheSecond ? "back from the second record" : "after opening");
    fGrid.SetEditMode(false);
    fGrid.SetFocus();
    fGrid.SetEditMode(true);
    fApp.ProcessMessages();
    if (fromTheSecond) {
      fTable->SetRecNo(2);
      fApp.ProcessMessages();
      Select(fId);
      for (int i = 0; i < 3; ++i) Press(VK_TAB, ssShift);  // to NAME of the first record
      ASSERT_EQ(fTable->RecNo(), 1);
    }
    Select(fId);
    ASSERT_TRUE(Editor().Focused());
    Press(VK_TAB, ssShift);
    EXPECT_TRUE(previous.Focused());
    EXPECT_EQ(fTable->RecNo(), 1);
    EXPECT_EQ(fTable->State(), dsBrowse);
  }
}

TEST_F(MultiGridEditorTest, CtrlCGoesToTheGridOnlyWithSelectedRows) {
  Build();
  Select(fName);
  int gridCtrlC = 0;
  fGrid.OnKeyDown = [&](TObject* ASender, Word& AKey, nx_widgets::TShiftState AShift) {
    if (ASender == &fGrid && AKey == u'C' && (AShift & ssCtrl)) ++gridCtrlC;
  };
  // Without selected rows the key stays with the editor (the grid's event is raised once).
  Press(u'C', ssCtrl);
  EXPECT_EQ(gridCtrlC, 1);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  fGrid.SelectedRows().AddItem(fTable->GetBookmark());
  // With selected rows it goes to the grid and is used up there: the copy asks for the right
  // first, and without a context the refusal box answers (closed here, so nothing waits).
  std::vector<String> boxes;
  fApp.SetModalHook([&](nx_widgets::TCustomForm& AForm) {
    boxes.push_back(AForm.Text());
    AForm.SetModalResult(mrOk);
  });
  Press(u'C', ssCtrl);
  fApp.SetModalHook(nullptr);
  EXPECT_EQ(gridCtrlC, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Neoprávnený prístup");
}

TEST_F(MultiGridEditorTest, ClipboardIsRefusedSilentlyWhenTheCellCannotBeEdited) {
  Build();
  Select(fName);
  nx_widgets::Clipboard().SetAsText(u"Vložené");
  Editor().SelectAll();
  fGrid.SetReadOnly(true);
  Press(u'V', ssCtrl);
  EXPECT_EQ(Editor().Text(), u"Row 1");
  // Writable again: back into the cell, the paste goes in.
  fGrid.SetReadOnly(false);
  fGrid.SetEditMode(true);
  Select(fId);
  Select(fName);
  ASSERT_TRUE(Editor().Focused());
  Editor().SelectAll();
  Press(u'V', ssCtrl);
  EXPECT_EQ(Editor().Text(), u"Vložené");
  EXPECT_EQ(fGrid.EditText(), u"Vložené");
  EXPECT_TRUE(fGrid.EditTextModified());
  fTable->Cancel();
}

// A cell whose text fails shows "Chyba!" and is not edited; the next cell of the same edit
// style that can be written takes what the user types.
TEST_F(MultiGridEditorTest, AfterAFailingCellTheNextWritableCellTakesTyping) {
  Build();
  fId->OnGetTextEvent = [](TObject*, String&) { throw Exception(u"no text"); };
  Select(fName);
  TUserInput::PressKey(VK_TAB, ssShift);
  fApp.ProcessMessages();
  ASSERT_EQ(fGrid.SelectedColumn(), fId);
  ASSERT_EQ(Editor().Text(), u"Chyba!");
  EXPECT_TRUE(Editor().ReadOnly());
  ASSERT_EQ(Editor().EditStyle(), TNxEditStyle::esSimple);
  TUserInput::PressKey(VK_TAB);
  fApp.ProcessMessages();
  ASSERT_EQ(fGrid.SelectedColumn(), fName);
  ASSERT_EQ(Editor().EditStyle(), TNxEditStyle::esSimple);
  EXPECT_FALSE(Editor().ReadOnly());
  Editor().SelectAll();
  TUserInput::TypeText(u"Nové");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"Nové");
  fTable->Post();
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Nové");
}

// ---- column kinds

TEST_F(MultiGridEditorTest, BooleanColumnShowsAndStoresAnoNie) {
  fTable = TOwnedPtr<TMtMemoryData>(NxCreate<TMtMemoryData>(nullptr));
  fTable->FieldDefs().Add(u"FLAG", ftBoolean);
  fTable->Open();
  fTable->AppendRecord({Variant(true)});
  fTable->AppendRecord({Variant(false)});
  fTable->First();
  fSource.SetDataSet(fTable.get());
  fGrid.SetDataSource(&fSource);
  auto* flag = Kind<TNxMultiGridBooleanColumn>(u"FLAG", 0);
  Place(300, 150);
  EXPECT_EQ(flag->Kind(), TNxGridColumtKind::ckLookup);
  EXPECT_EQ(flag->Text(), u"Áno");
  fTable->Next();
  EXPECT_EQ(flag->Text(), u"Nie");
  // Typed by the user in the cell of the record holding False: "áno" stores True.
  fGrid.SetFocus();
  fGrid.SetEditMode(true);
  fGrid.SetSelectedColumn(flag);
  fApp.ProcessMessages();
  ASSERT_NE(fGrid.InplaceEdit(), nullptr);
  ASSERT_EQ(Editor().Text(), u"Nie");
  Editor().SelectAll();
  TUserInput::TypeText(u"áno");
  fApp.ProcessMessages();
  Press(VK_RETURN);
  EXPECT_TRUE(fTable->FieldByName(u"FLAG")->AsBoolean());
  fTable->Post();
  EXPECT_TRUE(fTable->FieldByName(u"FLAG")->AsBoolean());
  fTable->Edit();
  flag->SetTextValue(u"x");  // no item: nothing changes
  EXPECT_TRUE(fTable->FieldByName(u"FLAG")->AsBoolean());
  flag->SetTextValue(u"Nie");
  EXPECT_FALSE(fTable->FieldByName(u"FLAG")->AsBoolean());
  fTable->Cancel();
}

TEST_F(MultiGridEditorTest, DateColumnEmptyTextAndTheCalendarWritingToday) {
  Build();
  auto* day = Kind<TNxMultiGridDateColumn>(u"DAY", 0, 100);
  EXPECT_EQ(day->Text(), u"02.01.2020");
  fTable->Edit();
  fTable->FieldByName(u"DAY")->Clear();
  EXPECT_EQ(day->Text(), u"  .  .    ");
  Select(day);
  EXPECT_EQ(Editor().EditStyle(), TNxEditStyle::esEllipsis);
  // A click on the editor's button drops the calendar down; Escape closes it.
  ASSERT_NE(Editor().Button()->Glyph(), nullptr);
  nx_widgets::TControl& button = *Editor().Button()->Glyph();
  TUserInput::Click(button, button.Width() / 2, button.Height() / 2);
  fApp.ProcessMessages();
  EXPECT_TRUE(day->PopupVisible());
  EXPECT_TRUE(Editor().DatePopupVisible());
  EXPECT_EQ(std::floor(fTable->FieldByName(u"DAY")->AsDateTime()), std::floor(Date()));
  Press(VK_ESCAPE);
  EXPECT_FALSE(day->PopupVisible());
  EXPECT_FALSE(Editor().DatePopupVisible());
  // ApplyDate keeps the whole day only; an invalid date clears the cell.
  day->ApplyDate(EncodeDate(2024, 1, 31) + 0.75);
  EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2024, 1, 31));
  fTable->Cancel();
}

// A date cell is edited under the default date mask (two digits, the date separator, two
// digits, the separator, four digits; blanks where nothing is typed): the digits fill the
// positions, a typed separator where the mask has one moves on, and the date is stored.
TEST_F(MultiGridEditorTest, ADateCellIsTypedUnderTheDateMask) {
  Build();
  auto* day = Kind<TNxMultiGridDateColumn>(u"DAY", 0, 100);
  EXPECT_EQ(day->GetEditMask(), u"!99/99/9999;1; ");
  Select(day);
  ASSERT_EQ(fGrid.SelectedColumn(), day);
  EXPECT_EQ(Editor().Text(), u"02.01.2020");
  struct Case {
    const char16_t* typed;
    const char16_t* shown;
    TDateTime stored;
  } cases[] = {{u"31012024", u"31.01.2024", EncodeDate(2024, 1, 31)},
               {u"29.02.2024", u"29.02.2024", EncodeDate(2024, 2, 29)},
               {u"0103", u"01.03.    ", 0}};
  for (const Case& c : cases) {
    Select(day);
    Editor().SelectAll();
    TUserInput::TypeText(c.typed);
    fApp.ProcessMessages();
    EXPECT_EQ(Editor().Text(), c.shown) << Narrow(c.typed);
    if (c.stored == 0) continue;
    TUserInput::PressKey(VK_RETURN);
    fApp.ProcessMessages();
    fTable->Post();
    EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), c.stored) << Narrow(c.typed);
  }
  fTable->Cancel();
}

// The numeric-time cell is typed under its mask, whose blank is the digit 0: the digits fill
// the hours, minutes, seconds and hundredths, zeros included.
TEST_F(MultiGridEditorTest, ANumericTimeCellIsTypedUnderItsMask) {
  Build();
  auto* time = Kind<TNxMultiGridNumericTimeColumn>(u"AMOUNT", 0, 100);
  Select(time);
  ASSERT_EQ(fGrid.SelectedColumn(), time);
  Editor().SelectAll();
  TUserInput::TypeText(u"01020550");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"01:02:05,50");
  Press(VK_RETURN);
  fTable->Post();
  EXPECT_DOUBLE_EQ(fTable->FieldByName(u"AMOUNT")->AsFloat(), 3725.5);
}

TEST_F(MultiGridEditorTest, NumericTimeTextsAndStoredSeconds) {
  Build();
  auto* time = Kind<TNxMultiGridNumericTimeColumn>(u"AMOUNT", 0, 100);
  EXPECT_EQ(time->GetEditMask(), u"99\\:99\\:99\\,99;1;0");
  fTable->Edit();
  fTable->FieldByName(u"AMOUNT")->SetAsFloat(0);
  EXPECT_EQ(time->Text(), u"00:00:00,00");
  time->SetEditMask(u"99\\:99\\:99;1;0");
  EXPECT_EQ(time->Text(), u"00:00:00");
  time->SetEditMask(String());
  struct Case {
    const char16_t* text;
    double stored;
  } cases[] = {{u"01:02:05,50", 3725.5}, {u"00:75:00", 0}, {u"1 :2 :3 ", 37230}, {u"00:00:60,00", 0}};
  for (const Case& c : cases) {
    fTable->FieldByName(u"AMOUNT")->SetAsFloat(-1);
    time->SetTextValue(c.text);
    EXPECT_DOUBLE_EQ(fTable->FieldByName(u"AMOUNT")->AsFloat(), c.stored) << Narrow(c.text);
  }
  fTable->FieldByName(u"AMOUNT")->SetAsFloat(3725.5);
  EXPECT_EQ(time->Text(), u"01:02:05,50");
  // A part that does not convert reaches the caller.
  EXPECT_THROW(time->SetTextValue(u"ab:00:00"), EConvertError);
  // Seconds no clock can show (typed as a huge hour count, or stored by a program) leave the
  // cell empty, and the grid still paints.
  for (const char16_t* typed : {u"999999999999:00:00", u"-999999999999:00:00"}) {
    time->SetTextValue(typed);
    EXPECT_GE(std::fabs(fTable->FieldByName(u"AMOUNT")->AsFloat()), 1e15) << Narrow(typed);
    EXPECT_EQ(time->Text(), u"") << Narrow(typed);
    EXPECT_NO_THROW((void)nx_widgets::RenderToSurface(fGrid)) << Narrow(typed);
  }
  fTable->Cancel();
}

TEST_F(MultiGridEditorTest, LookupColumnMapsNamesAndValues) {
  Build();
  auto* yesNo = Kind<TNxMultiGridLookupColumn>(u"ID", 0);
  yesNo->Values()->Add(u"Yes=1");
  yesNo->Values()->Add(u"No=0");
  EXPECT_EQ(yesNo->Text(), u"Yes");
  fTable->Edit();
  fTable->FieldByName(u"ID")->SetAsInteger(0);
  EXPECT_EQ(yesNo->Text(), u"No");
  // A stored value that Values does not name shows nothing (not the name of 0).
  fTable->FieldByName(u"ID")->SetAsInteger(5);
  EXPECT_EQ(yesNo->Text(), u"");
  yesNo->SetTextValue(u"Yes");
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
  // An unknown name stores the empty value.
  yesNo->SetTextValue(u"Maybe");
  EXPECT_TRUE(fTable->FieldByName(u"ID")->IsNull());
  // An integer field with an empty value on an existing record shows the name for "0".
  EXPECT_EQ(yesNo->Text(), u"No");
  // The pick list follows the names.
  EXPECT_EQ(yesNo->PickList()->GetCount(), 2);
  EXPECT_EQ(yesNo->PickList()->Get(1), u"No");
  EXPECT_EQ(yesNo->DropDownRows(), 2u);
  fTable->Cancel();
}

// ---- editing

TEST_F(MultiGridEditorTest, TabRunsAcrossRecordsBothWays) {
  Build();
  Select(fDay);
  Press(VK_TAB);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(fGrid.SelectedColumn(), fId);
  EXPECT_EQ(Editor().Text(), u"2");
  Press(VK_TAB);
  EXPECT_EQ(fGrid.SelectedColumn(), fName);
  Press(VK_TAB, ssShift);
  Press(VK_TAB, ssShift);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
  EXPECT_EQ(fGrid.SelectedColumn(), fDay);
  EXPECT_EQ(Editor().Top(), fGrid.CellsRect(fGrid.ScreenRow(0)).Top + fDay->Top());
  // At the first record Shift+Tab from the first column would leave the grid.
  Select(fId);
  EXPECT_TRUE(fGrid.TabLeavesGrid(ssShift));
  EXPECT_FALSE(fGrid.TabLeavesGrid(0));
}

TEST_F(MultiGridEditorTest, LookupKeyAcceptanceAgainstThePickList) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Alfa");
  fName->PickList()->Add(u"Beta");
  Select(fName);
  fTable->Edit();  // the texts below are typed into a record already being edited
  fApp.ProcessMessages();
  // What the user types after the B: e leads to Beta (and is completed), x is refused.
  auto typed = [this](const String& AText, int AStart, int AEnd, const char16_t* AKey) {
    Editor().InitValue(AText);
    Editor().SetSel(AStart, AEnd);
    TUserInput::TypeText(AKey);
    fApp.ProcessMessages();
    return Editor().Text();
  };
  EXPECT_EQ(typed(u"B", 1, 1, u"e"), u"Beta");
  EXPECT_EQ(typed(u"B", 1, 1, u"x"), u"B");
  EXPECT_EQ(typed(u"B", 0, 1, u"x"), u"x") << "the whole text selected: any valid key";
  fTable->Cancel();
}

TEST_F(MultiGridEditorTest, TypedTextIsWrittenIntoTheFieldWhenTheRecordPosts) {
  Build();
  Select(fName);
  Editor().SelectAll();
  TUserInput::TypeText(u"Zmena");
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->State(), dsEdit);
  fTable->Post();
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Zmena");
  EXPECT_FALSE(fGrid.EditTextModified());
  // A read-only grid refuses the typing.
  fGrid.SetReadOnly(true);
  TUserInput::TypeText(u"Q");
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->State(), dsBrowse);
}


// After a post the edit mode ends with the edit, and the columns' data change turns it on again
// over the first editable column: what is typed next goes into that cell. The integer cell
// refuses letters and takes the Czech top-row "é" as 0; the name posted before stays. Back on
// the name's cell, text typed, a link reset and a post write it into the name.
TEST_F(MultiGridEditorTest, AfterAPostTypingGoesToTheFirstEditableCell) {
  Build();
  Select(fName);
  Editor().SelectAll();
  TUserInput::TypeText(u"Zmena");
  fApp.ProcessMessages();
  fTable->Post();
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.EditMode());
  EXPECT_EQ(fGrid.SelectedColumn(), fId);
  EXPECT_TRUE(Editor().Focused());
  EXPECT_EQ(Editor().Text(), u"1");
  TUserInput::TypeText(u"Nov");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"1");
  TUserInput::TypeText(u"é");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"0");
  fTable->Cancel();
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Zmena");
  Select(fName);
  Editor().SelectAll();
  TUserInput::TypeText(u"Nové");
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.DataLink().IsModified());
  fGrid.DataLink().Reset();
  EXPECT_EQ(fTable->State(), dsEdit);
  EXPECT_EQ(Editor().Text(), u"Nové");
  fTable->Post();
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Nové");
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
}

TEST_F(MultiGridEditorTest, ACharacterTypedOnTheGridOpensTheEditorWithIt) {
  Build();
  fGrid.SetEditMode(false);
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.Focused());
  // The first editable column is ID, an integer: a digit.
  TUserInput::TypeText(u"7");
  fApp.ProcessMessages();
  EXPECT_TRUE(fGrid.EditMode());
  EXPECT_TRUE(Editor().Focused());
  EXPECT_EQ(Editor().Text(), u"7");  // the character replaced the selected text of the cell
  EXPECT_EQ(fGrid.EditText(), u"7");
  fTable->Cancel();
}

TEST_F(MultiGridEditorTest, TheSpaceOfACtrlSpaceIsNotTyped) {
  Build();
  Select(fName);
  Editor().SelectAll();
  // The space key as a keyboard gives it: its key-down, then its character.
  auto space = [&](nx_widgets::TShiftState AShift) {
    if (AShift & ssCtrl) TUserInput::KeyDown(VK_CONTROL);
    TUserInput::KeyDown(VK_SPACE);
    TUserInput::TypeText(u" ");
    TUserInput::KeyUp(VK_SPACE);
    if (AShift & ssCtrl) TUserInput::KeyUp(VK_CONTROL);
    fApp.ProcessMessages();
  };
  // The grid takes Ctrl+Space (two lines: the visible-line switch); its space types nothing.
  space(ssCtrl);
  EXPECT_EQ(fGrid.VisibleLine(), 0);
  ASSERT_NE(fGrid.SelectedColumn(), nullptr);
  EXPECT_EQ(Editor().Text(), fGrid.SelectedColumn()->Text());
  // Back to both lines and to the name's cell.
  fGrid.SetVisibleLine(-1);
  fApp.ProcessMessages();
  fGrid.SetEditMode(true);
  Select(fName);
  ASSERT_TRUE(Editor().EditorVisible());
  EXPECT_EQ(Editor().Text(), u"Row 1");
  // The space key on its own types its space (over the selected text).
  Editor().SelectAll();
  space(0);
  EXPECT_EQ(Editor().Text(), u" ");
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

TEST_F(MultiGridEditorTest, HidingTheFocusedEditorHandsTheFocusToTheGridForGood) {
  Build();
  Select(fName);
  ASSERT_TRUE(Editor().Focused());
  // F2 in the editor ends the edit mode: the grid takes the focus and the editor stays hidden.
  TUserInput::PressKey(VK_F1 + 1);
  fApp.ProcessMessages();
  EXPECT_FALSE(fGrid.EditMode());
  EXPECT_TRUE(fGrid.Focused());
  EXPECT_FALSE(Editor().EditorVisible());
  // Typed text kept over a focus change: the focus leaving the grid suspends the edit, and
  // the editor shows the pending text again when the grid gets the focus back.
  fGrid.SetEditMode(true);
  fApp.ProcessMessages();
  Editor().SelectAll();
  TUserInput::TypeText(u"Rozpísané");
  fApp.ProcessMessages();
  nx_widgets::TCustomEdit other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 210, 100, 24);
  other.SetFocus();
  fApp.ProcessMessages();
  EXPECT_FALSE(Editor().EditorVisible());
  fGrid.SetFocus();
  fApp.ProcessMessages();
  EXPECT_TRUE(Editor().EditorVisible());
  EXPECT_EQ(Editor().Text(), u"Rozpísané");
  fTable->Cancel();
}

// The dataset asks the grid to focus a field whose column lies on a hidden line: every line
// shows, the editor goes to that column, and the single line comes back when the edit ends.
TEST_F(MultiGridEditorTest, FocusingAFieldOnAHiddenLineShowsAllLinesUntilTheEditEnds) {
  Build();
  fGrid.SetVisibleLine(0);
  fApp.ProcessMessages();
  ASSERT_EQ(fGrid.VisibleLine(), 0);
  fTable->Edit();
  fTable->FieldByName(u"AMOUNT")->FocusControl();
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.VisibleLine(), -1);
  EXPECT_EQ(fGrid.SelectedColumn(), fAmount);
  EXPECT_TRUE(Editor().EditorVisible());
  fTable->Post();
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.VisibleLine(), 0);
}

// A new number of rows (the grid made taller) loads the rows again and ends the edit; the
// typed text is not lost: it is in the field.
TEST_F(MultiGridEditorTest, ANewRowCountKeepsTheTypedText) {
  Build();
  Select(fName);
  Editor().SelectAll();
  TUserInput::TypeText(u"Nové");
  fApp.ProcessMessages();
  const int rows = fGrid.RowCount();
  fGrid.SetBounds(0, 0, 360, 280);
  fApp.ProcessMessages();
  ASSERT_NE(fGrid.RowCount(), rows);
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Nové");
  fTable->Cancel();
}

// In edit mode a change of the selected column's field (or of the whole record) draws the
// current row again, or every row with goRepaintAllLines; a change of another field draws
// nothing.
TEST_F(MultiGridEditorTest, ARecordChangeRepaintsByTheFieldItConcerns) {
  Build();
  Select(fName);
  ASSERT_TRUE(fGrid.EditMode());
  fGrid.Update();
  const int rows = fGrid.DataRowCount();
  struct TCase {
    const char16_t* Field;
    bool AllLines;
    int Rendered;
  };
  const TCase cases[] = {{u"AMOUNT", false, 0}, {u"NAME", false, 2}, {u"AMOUNT", true, 0}, {u"NAME", true, rows + 1}};
  fTable->Edit();
  fGrid.Update();
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Field) + (c.AllLines ? " all lines" : ""));
    const auto options = fGrid.Options();
    fGrid.SetOptions(c.AllLines ? options | GridOption(TNxMultiGridOption::goRepaintAllLines)
                                : options & ~GridOption(TNxMultiGridOption::goRepaintAllLines));
    fGrid.Update();
    const int before = fGrid.RenderCount();
    TField* field = fTable->FieldByName(c.Field);
    if (field->DataType() == ftFloat)
      field->SetAsFloat(field->AsFloat() + 1);
    else
      field->SetAsString(field->AsString() + u"x");
    fGrid.Update();
    EXPECT_EQ(fGrid.RenderCount() - before, c.Rendered);
  }
  fTable->Cancel();
}

// ---- typing aids

TEST_F(MultiGridEditorTest, DecimalPlacesAndBoundsCheckTypedCharacters) {
  Build();
  fGrid.OnGetCellDecimalPlaces = [](TObject*, TNxMultiGridCustomColumn*&, Byte& APlaces) { APlaces = 2; };
  Select(fAmount);
  ASSERT_EQ(Editor().DecimalPlaces(), 2);
  const String d(1, FormatSettings().DecimalSeparator);
  // The key typed by the user at the caret: accepted when it reaches the text.
  auto accepts = [this](const String& AText, int ACaret, WideChar AKey) {
    Editor().InitValue(AText);
    Editor().SetSel(ACaret, ACaret);
    TUserInput::TypeText(String(1, AKey));
    fApp.ProcessMessages();
    return Editor().Text() != AText;
  };
  EXPECT_FALSE(accepts(u"1" + d + u"23", 4, u'4'));  // a third decimal
  EXPECT_TRUE(accepts(u"1" + d + u"2", 3, u'3'));
  // The digits after the exponent letter are not counted: 1,2E5 takes a 3 after the 2.
  EXPECT_TRUE(accepts(u"1" + d + u"2E5", 3, u'3'));
  EXPECT_FALSE(accepts(u"1" + d + u"22E5", 4, u'3'));
  EXPECT_FALSE(accepts(u"12", 2, u'x'));
  fGrid.OnGetBoundaryValues = [](TObject*, TNxMultiGridCustomColumn*&, double& aMin, double& aMax) {
    aMin = 0;
    aMax = 100;
  };
  EXPECT_TRUE(accepts(u"10", 2, u'0'));
  EXPECT_FALSE(accepts(u"100" + d + u"0", 5, u'1'));
  EXPECT_FALSE(accepts(u"10", 0, u'-'));
  fTable->Cancel();
}

// The Czech top row types digits and either "." or "," types the decimal separator of the
// settings the editor was made with, in a number cell; an integer cell takes the top row as
// digits and no separator at all. What is typed replaces the selection.
class MultiGridSeparatorTest : public MultiGridEditorTest, public ::testing::WithParamInterface<WideChar> {
 protected:
  void SetUp() override {
    MultiGridEditorTest::SetUp();
    fBefore = FormatSettings();
    FormatSettings().DecimalSeparator = GetParam();
    FormatSettings().ThousandSeparator = GetParam() == u',' ? u'.' : u',';
  }
  void TearDown() override {
    FormatSettings() = fBefore;
    MultiGridEditorTest::TearDown();
  }
  TFormatSettings fBefore;
};

TEST_P(MultiGridSeparatorTest, TheCzechTopRowAndEitherSeparatorTypeANumber) {
  const String d(1, GetParam());
  struct Case {
    const char16_t* typed;
    String amount;
  } cases[] = {
      {u"-+ě.í", u"-12" + d + u"9"},
      {u"é,ž", u"0" + d + u"6"},
      {u"ščř,á", u"345" + d + u"8"},
      {u"ý.+", u"7" + d + u"1"},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.typed));
    Select(fAmount);
    Editor().SelectAll();
    TUserInput::TypeText(c.typed);
    fApp.ProcessMessages();
    EXPECT_EQ(Editor().Text(), c.amount);
    fTable->Cancel();
    fApp.ProcessMessages();
  }
  Select(fId);
  Editor().SelectAll();
  TUserInput::TypeText(u"ř.,í");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"59");
  fTable->Cancel();
}

INSTANTIATE_TEST_SUITE_P(Separators, MultiGridSeparatorTest, ::testing::Values(u',', u'.'));

TEST_F(MultiGridEditorTest, CompletionFromThePickList) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Praha");
  fName->PickList()->Add(u"Brno");
  Select(fName);
  Editor().SelectAll();
  TUserInput::TypeText(u"Pr");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"Praha");
  EXPECT_EQ(Editor().SelStart(), 2);
  EXPECT_EQ(Editor().SelLength(), 3);
  EXPECT_EQ(Editor().LastText(), u"Pr");
  TUserInput::PressKey(VK_BACK);
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"Pr");
  fTable->Cancel();
}

// The date keys, pressed in the date cell: numeric-pad + and - step the day, with Shift the
// month, with Shift+Ctrl the year; the editor shows the new date in the short date form under
// the date mask (day and month right-aligned), and Enter writes back the same date. T is
// today; a typed "/" becomes the date separator.
TEST_F(MultiGridEditorTest, DateKeysStepTheDay) {
  Build();
  auto* day = Kind<TNxMultiGridDateColumn>(u"DAY", 0, 100);
  fTable->Edit();
  fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2024, 1, 31));
  Select(day);
  ASSERT_EQ(fGrid.SelectedColumn(), day);
  struct Case {
    nx_widgets::TShiftState shift;
    Word key;
    TDateTime expected;
    const char16_t* shown;
  } cases[] = {{0, VK_ADD, EncodeDate(2024, 2, 1), u" 1. 2.2024"},
               {0, VK_SUBTRACT, EncodeDate(2024, 1, 30), u"30. 1.2024"},
               {ssShift, VK_ADD, EncodeDate(2024, 2, 29), u"29. 2.2024"},
               {ssShift | ssCtrl, VK_ADD, EncodeDate(2025, 1, 31), u"31. 1.2025"}};
  for (const Case& c : cases) {
    fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2024, 1, 31));
    TUserInput::PressKey(c.key, c.shift);
    fApp.ProcessMessages();
    EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), c.expected) << c.key << "/" << c.shift;
    // The key is used up: no "+" or "-" reaches the text.
    EXPECT_EQ(Editor().Text(), c.shown) << c.key << "/" << c.shift;
    TUserInput::PressKey(VK_RETURN);
    fApp.ProcessMessages();
    EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), c.expected) << c.key << "/" << c.shift;
  }
  TUserInput::TypeText(u"t");
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), std::floor(Date()));
  // The date mask has the separator after the day: the caret goes past it.
  const String today = Editor().Text();
  Editor().SetSel(2, 2);
  TUserInput::TypeText(u"/");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), today);
  EXPECT_EQ(Editor().SelStart(), 3);
  EXPECT_EQ(Editor().SelLength(), 0);
  fTable->Cancel();
}

TEST_F(MultiGridEditorTest, ThousandSeparatorsWhileTypingKeepTheCaret) {
  Build();
  Select(fAmount);
  Editor().SelectAll();
  TUserInput::TypeText(u"1234567");
  fApp.ProcessMessages();
  const String text = Editor().Text();
  const WideChar sep = FormatSettings().ThousandSeparator;
  if (sep != 0) {
    EXPECT_EQ(text, String(u"1") + sep + u"234" + sep + u"567");
  }
  EXPECT_EQ(Editor().SelStart(), static_cast<int>(text.size()));
  // A minus alone stays; a negative number and one with decimals get separators only in
  // the digits of the whole part.
  const String d(1, FormatSettings().DecimalSeparator);
  struct TCase {
    String Typed, Shown;
  } cases[] = {{u"-", u"-"},
               {u"-123456", sep ? u"-123" + String(1, sep) + u"456" : u"-123456"},
               {u"1234" + d + u"5678", sep ? u"1" + String(1, sep) + u"234" + d + u"5678" : u"1234" + d + u"5678"}};
  for (const TCase& c : cases) {
    Editor().SelectAll();
    TUserInput::TypeText(c.Typed);
    fApp.ProcessMessages();
    EXPECT_EQ(Editor().Text(), c.Shown) << StringToUtf8(c.Typed);
    EXPECT_EQ(Editor().SelStart(), static_cast<int>(c.Shown.size())) << StringToUtf8(c.Typed);
  }
  fTable->Cancel();
}

// ---- pictures

class MultiGridEditorPictureTest : public MultiGridEditorTest {
 protected:
  void EditTwoLineRecord() {
    Build();
    fId->SetCaption(u"Číslo");
    fName->SetCaption(u"Názov");
    fAmount->SetCaption(u"Suma");
    fDay->SetCaption(u"Dátum");
    fName->SetKind(TNxGridColumtKind::ckLookup);
    fName->PickList()->Add(u"Upravený záznam");
    fTable->Next();
    Select(fName);
    Editor().SelectAll();
    TUserInput::TypeText(u"Upravený");
    fApp.ProcessMessages();
  }
};

TEST_F(MultiGridEditorPictureTest, ClassicEditingOfATwoLineRecord) {
  EditTwoLineRecord();
  const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "multigrid_editing_classic"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/multigrid_editing_classic.png"), picture);
  fTable->Cancel();
}

TEST_F(MultiGridEditorPictureTest, OwnStyleEditingOfATwoLineRecord) {
  nvcl_test::TKitStyleScope style;
  fManager->Colors[u"acl_GridBackgroundColor"] = RGB(236, 240, 245);
  fManager->Colors[u"acl_MultiGridExtLineColor"] = RGB(180, 190, 205);
  fManager->Colors[u"acl_GridLineColor"] = RGB(200, 208, 220);
  fManager->Colors[u"acl_InactiveRecordWithoutFocusFont"] = RGB(30, 30, 30);
  fManager->Colors[u"acl_InactiveRecordHavingFocusFont"] = RGB(30, 30, 30);
  fManager->Colors[u"acl_MultigridStandardHeaderFont"] = RGB(40, 60, 100);
  fManager->Colors[u"acl_MultigridHotHeaderFont"] = RGB(0, 90, 200);
  fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = RGB(255, 225, 160);
  fManager->Colors[u"acl_ActiveRecordHavingFocusFont"] = RGB(0, 0, 0);
  fManager->Colors[u"acl_ActiveFrameAroundRecordHavingFocus"] = RGB(230, 120, 0);
  fManager->Colors[u"acl_EditBackEnabled"] = RGB(255, 255, 255);
  nvcl_test::TImageListRegistry images;
  EditTwoLineRecord();
  // The test style has no edit colours of its own: the editor brings its own.
  Editor().SetColor(RGB(255, 255, 255));
  nx_graphics::TFont font = Editor().Font();
  font.Color = RGB(0, 0, 0);
  Editor().SetFont(font);
  fApp.ProcessMessages();
  const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "multigrid_editing_ownstyle"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/multigrid_editing_ownstyle.png"), picture);
  fTable->Cancel();
}


// The numeric-time cell pads three-digit hours (not when read-only); the lookup column's
// drop-down rows follow its names up to seven, the field's own text with TextFromField, and
// the values asked for again on every text.
TEST_F(MultiGridEditorTest, NumericTimePaddingAndLookupRowsAndTexts) {
  Build();
  auto* time = Kind<TNxMultiGridNumericTimeColumn>(u"AMOUNT", 0, 100);
  fTable->Edit();
  fTable->FieldByName(u"AMOUNT")->SetAsFloat(0.004);
  EXPECT_EQ(time->Text(), u"00:00:00,00");
  fTable->FieldByName(u"AMOUNT")->SetAsFloat(36000);
  time->SetEditMask(u"999\\:99\\:99\\,99;1;0");
  EXPECT_EQ(time->Text(), u"010:00:00,00");
  time->SetReadOnly(true);
  EXPECT_EQ(time->Text(), u"10:00:00,00");
  time->SetReadOnly(false);
  time->SetEditMask(u" 99\\:99\\:99;1;0 ");
  EXPECT_EQ(time->Text(), u"010:00:00");
  time->SetEditMask(u"99\\:99\\:99;1;0 ");
  EXPECT_EQ(time->Text(), u"10:00:00");
  time->SetEditMask(String());
  time->SetTextValue(u"00:00:59,99");
  EXPECT_DOUBLE_EQ(fTable->FieldByName(u"AMOUNT")->AsFloat(), 59.99);
  time->SetTextValue(u"00:59:59,995");
  EXPECT_DOUBLE_EQ(fTable->FieldByName(u"AMOUNT")->AsFloat(), 0);
  EXPECT_THROW(time->SetTextValue(u"2:3"), EConvertError);
  fTable->Cancel();

  auto* look = Kind<TNxMultiGridLookupColumn>(u"ID", 1);
  for (int i = 0; i < 9; ++i) look->Values()->Add(Format(u"N%d=%d", {i, i}));
  EXPECT_EQ(look->DropDownRows(), 7u);
  EXPECT_EQ(look->PickList()->GetCount(), 9);
  EXPECT_EQ(look->Text(), u"N1");
  look->SetTextFromField(true);
  EXPECT_EQ(look->Text(), u"1");
  look->SetTextFromField(false);
  look->SetValues(nullptr);
  EXPECT_EQ(look->DropDownRows(), 0u);
  EXPECT_EQ(look->PickList()->GetCount(), 0);
  int fired = 0;
  look->OnGetValues = [&](TNxMultiGridLookupColumn*) { ++fired; };
  look->SetRefreshValuesInGetText(true);
  (void)look->Text();
  EXPECT_EQ(fired, 1);
}


// Completion from the pick list ignores the case of letters outside ASCII, and an empty text
// takes the first item; Elastic and AutoSize exclude each other; a hidden column keeps a new
// width for when it shows; the height never goes below the text's; a read-only backup holds.
TEST_F(MultiGridEditorTest, ColumnCompletionSizesAndReadOnlyBackup) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Ľubica");
  fName->PickList()->Add(u"Alfa");
  String t = u"ľu";
  EXPECT_TRUE(fName->CompleteText(t));
  EXPECT_EQ(t, u"Ľubica");
  t = u"";
  EXPECT_TRUE(fName->CompleteText(t)) << "empty text completes to the first item";
  EXPECT_EQ(t, u"Ľubica");
  fName->SetAutoSize(true);
  fName->SetElastic(true);
  EXPECT_FALSE(fName->AutoSize());
  fName->SetAutoSize(true);
  EXPECT_FALSE(fName->AutoSize());
  fName->SetElastic(false);
  fAmount->SetWidth(80);
  fAmount->SetVisible(false);
  EXPECT_EQ(fAmount->Width(), 0);
  fAmount->SetWidth(120);
  fAmount->SetVisible(true);
  EXPECT_EQ(fAmount->Width(), 120);
  EXPECT_EQ(fId->Height(), std::max(22, fGrid.DefaultTextHeight()));
  fId->SetHeight(5);
  EXPECT_EQ(fId->Height(), fGrid.DefaultTextHeight());
  fId->SetReadOnlyBackup();
  fTable->Next();
  fApp.ProcessMessages();
  EXPECT_TRUE(fId->ReadOnly());
  fId->SetNoReadOnlyBackup();
  fTable->Next();
  fApp.ProcessMessages();
  EXPECT_FALSE(fId->ReadOnly());
}


// Ctrl with numeric-pad + changes nothing; an empty date steps from today; an integer field
// whose display format groups thousands gets separators while typed, one without does not; a
// bound limits the decimals typed.
TEST_F(MultiGridEditorTest, DateKeyModifiersIntegerSeparatorsAndBounds) {
  Build();
  auto* day = Kind<TNxMultiGridDateColumn>(u"DAY", 0, 100);
  fTable->Edit();
  fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2024, 1, 31));
  Select(day);
  TUserInput::PressKey(VK_ADD, ssCtrl);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2024, 1, 31));
  EXPECT_EQ(Editor().Text(), u"31.01.2024");
  fTable->FieldByName(u"DAY")->Clear();
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"  .  .    ");
  TUserInput::PressKey(VK_ADD);
  fApp.ProcessMessages();
  EXPECT_EQ(std::floor(fTable->FieldByName(u"DAY")->AsDateTime()), std::floor(Date()) + 1);
  TUserInput::PressKey(VK_SUBTRACT, ssShift | ssCtrl);
  fApp.ProcessMessages();
  EXPECT_EQ(std::floor(fTable->FieldByName(u"DAY")->AsDateTime()), IncMonth(std::floor(Date()) + 1, -12));
  fTable->Cancel();

  // integer field with a display format holding ","
  static_cast<TNumericField*>(fTable->FieldByName(u"ID"))->DisplayFormat = u",0";
  Select(fId);
  Editor().SelectAll();
  TUserInput::TypeText(u"12345");
  fApp.ProcessMessages();
  const WideChar sep = FormatSettings().ThousandSeparator;
  EXPECT_EQ(Editor().Text(), String(u"12") + sep + u"345");
  fTable->Cancel();
  static_cast<TNumericField*>(fTable->FieldByName(u"ID"))->DisplayFormat = u"";
  Select(fId);
  Editor().SelectAll();
  TUserInput::TypeText(u"12345");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"12345");
  fTable->Cancel();
  // integer field bounds at 0 decimals
  fGrid.OnGetCellDecimalPlaces = [](TObject*, TNxMultiGridCustomColumn*&, Byte& APlaces) { APlaces = 2; };
  fGrid.OnGetBoundaryValues = [](TObject*, TNxMultiGridCustomColumn*&, double& aMin, double& aMax) {
    aMin = 0;
    aMax = 100.4;
  };
  Select(fAmount);
  const String d(1, FormatSettings().DecimalSeparator);
  Editor().InitValue(u"100" + d + u"4");
  Editor().SetSel(5, 5);
  TUserInput::TypeText(u"1");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"100" + d + u"4") << "100,41 above 100,4";
  fTable->Cancel();
}


// A date-time field whose value has a time of day: the date cell shows its day, and with
// ShowTime its hours and minutes as well; the calendar's date keeps that time.
TEST_F(MultiGridEditorTest, ADateCellShowsTheDayOfAValueWithATimeOfDay) {
  Build();
  auto* day = Kind<TNxMultiGridDateColumn>(u"DAY", 0, 100);
  fTable->Edit();
  fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2024, 1, 31) + EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(day->Text(), u"31.01.2024");
  day->SetShowTime(true);
  EXPECT_EQ(day->Text(), u"31.01.2024 10:30");
  day->ApplyDate(EncodeDate(2024, 2, 5) + 0.2);
  EXPECT_DOUBLE_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2024, 2, 5) + EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(day->Text(), u"05.02.2024 10:30");
  fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2024, 3, 1));
  EXPECT_EQ(day->Text(), u"01.03.2024 00:00");
  fTable->FieldByName(u"DAY")->Clear();
  EXPECT_EQ(day->Text(), u"  .  .    ");
  day->SetShowTime(false);
  EXPECT_EQ(day->Text(), u"  .  .    ");
  fTable->Cancel();
  // Outside an edit the calendar's date writes nothing.
  day->ApplyDate(EncodeDate(2024, 5, 5));
  EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2020, 1, 2));
}

TEST_F(MultiGridEditorTest, DateTextsWithTimeTheZeroDateAndTheTimeEventSeesZeros) {
  Build();
  auto* day = Kind<TNxMultiGridDateColumn>(u"DAY", 0, 100);
  fTable->Edit();
  fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0));
  EXPECT_EQ(day->Text(), u"05.03.2024");
  day->SetShowTime(true);
  EXPECT_EQ(day->Text(), u"05.03.2024 14:07");
  day->SetShowTime(false);
  day->SetTextValue(u"00.00.0000");
  EXPECT_TRUE(fTable->FieldByName(u"DAY")->IsNull() || fTable->FieldByName(u"DAY")->AsDateTime() == 0)
      << Narrow(fTable->FieldByName(u"DAY")->AsString());
  EXPECT_EQ(day->Text(), u"  .  .    ");
  auto* time = Kind<TNxMultiGridNumericTimeColumn>(u"AMOUNT", 1, 100);
  String seen;
  time->OnSetTextEvent = [&](TNxMultiGridCustomColumn*, String& AText) { seen = AText; };
  time->SetTextValue(u"1 :2 :3 ");
  EXPECT_EQ(seen, u"10:20:30");
  time->OnSetTextEvent = [&](TNxMultiGridCustomColumn*, String& AText) { AText = u"00:01:00"; };
  time->SetTextValue(u"05:00:00");
  EXPECT_DOUBLE_EQ(fTable->FieldByName(u"AMOUNT")->AsFloat(), 60);
  fTable->Cancel();
}
TEST_F(MultiGridEditorTest, ApplyDateKeepsTheTimeAndALookupTextKeepsItsValues) {
  Build();
  auto* day = Kind<TNxMultiGridDateColumn>(u"DAY", 0, 100);
  fTable->Edit();
  fTable->FieldByName(u"DAY")->SetAsDateTime(EncodeDate(2020, 1, 2) + EncodeTime(10, 30, 0, 0));
  day->SetShowTime(true);
  day->ApplyDate(EncodeDate(2024, 1, 31) + 0.75);
  EXPECT_DOUBLE_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2024, 1, 31) + EncodeTime(10, 30, 0, 0));
  fTable->Cancel();
  day->ApplyDate(EncodeDate(2024, 2, 1));  // not editing: nothing
  EXPECT_DOUBLE_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2020, 1, 2));

  auto* look = Kind<TNxMultiGridLookupColumn>(u"ID", 1);
  look->Values()->Add(u"One=1");
  look->Values()->Add(u"Two=2");
  look->OnGetTextEvent = [&](TNxMultiGridCustomColumn*, String&) { look->Values()->Clear(); };
  EXPECT_EQ(look->Text(), u"");
  EXPECT_EQ(look->Values()->GetCount(), 2) << "the lines come back";
  look->OnGetTextEvent = nullptr;
  EXPECT_EQ(look->Text(), u"One");
  int fired = 0;
  look->OnGetValues = [&](TNxMultiGridLookupColumn*) {
    ++fired;
    look->Values()->Clear();
    look->Values()->Add(u"Uno=1");
  };
  look->SetRefreshValuesInGetText(true);
  EXPECT_EQ(look->Text(), u"Uno");
  EXPECT_EQ(look->Values()->GetCount(), 1);
  EXPECT_EQ(fired, 1);
}

// A field the dataset's data protection hides: the Boolean and date columns show "*****",
// the Boolean column does not write it and the date column's ApplyDate writes nothing.
TEST_F(MultiGridEditorTest, ProtectedFieldsShowStarsAndAreNotWritten) {
  for (TFieldType type : {ftBoolean, ftDateTime}) {
    SCOPED_TRACE(int(type));
    TOwnedPtr<nvcl_test::TProtectedDataSet> data(NxCreate<nvcl_test::TProtectedDataSet>(nullptr));
    data->FieldDefs().Add(u"NOTE", type);
    data->Open();
    data->AppendRecord({Variant()});
    data->First();
    fSource.SetDataSet(data.get());
    fGrid.SetDataSource(&fSource);
    TNxMultiGridCustomColumn* column = nullptr;
    if (type == ftBoolean)
      column = Kind<TNxMultiGridBooleanColumn>(u"NOTE", 0);
    else
      column = Kind<TNxMultiGridDateColumn>(u"NOTE", 0, 100);
    Place(300, 150);
    EXPECT_EQ(column->Text(), u"*****");
    data->Edit();
    if (type == ftBoolean)
      column->SetTextValue(u"Áno");
    else
      static_cast<TNxMultiGridDateColumn*>(column)->ApplyDate(EncodeDate(2024, 1, 31));
    EXPECT_TRUE(data->FieldByName(u"NOTE")->IsNull());
    data->Cancel();
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    delete column;
  }
}


// A grid its form owns goes while its editor stands, freed alone or with the form: the
// grid's children (the editor among them) go first, and what the grid frees after them
// never reaches the editor again.
TEST_F(MultiGridEditorTest, AGridWithItsEditorGoesAloneOrWithItsForm) {
  Open(3);
  for (const bool withForm : {false, true}) {
    SCOPED_TRACE(withForm ? "with the form" : "alone");
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* grid = new TNxMultiGrid(form.get());
    for (const char16_t* field : {u"ID", u"NAME"}) {
      auto* c = new TNxMultiGridColumn(form.get());
      c->SetFieldName(field);
      c->SetOrder(grid->ColumnCount());
      c->SetWidth(100);
      grid->AddColumn(c);
    }
    grid->SetDataSource(&fSource);
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 300, 150);
    form->Show();
    fApp.ProcessMessages();
    grid->SetFocus();
    grid->SetEditMode(true);
    fApp.ProcessMessages();
    ASSERT_NE(grid->InplaceEdit(), nullptr);
    ASSERT_TRUE(grid->InplaceEdit()->Focused());
    if (!withForm) {
      TObject::Free(grid);
      EXPECT_EQ(form->ControlCount(), 0);
    }
    form.reset();
  }
}

}  // namespace editor_test
}  // namespace multigrid_test
