// The multi-line grid's rules that the other tests leave out: relocating, naming and
// renumbering columns, nested layout brackets, the row height's floor and a grid too low for
// a row, points to rows and columns with and without the header, the caption widths of
// auto-sized columns, the gap and the elastic column, read-only against edit mode, the bar of
// a one-record dataset, the width text with hidden and invisible columns; and in the editor:
// Enter over the selection, Home and End over the whole text, the pick list accepted without
// an item, the first click into a newly focused editor, the calendar accepted by Enter and
// closed by Alt+Down, lookup columns over number fields, the Boolean column over text.
#include "platform/widgets/controls/Edits.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

namespace multigrid_test {
namespace rest_test {

using nx_widgets::TUserInput;
using nx_widgets::ssAlt;
using nx_widgets::ssCtrl;
using nx_widgets::ssShift;

class TRebuildSink : public TNxGridEventCustomSink {
 public:
  int Calls = 0;
  void ColumnLayoutChanged() override { ++Calls; }
};

class MultiGridRestTest : public MultiGridTest {};

TEST_F(MultiGridRestTest, RelocatingNamingRenumberingAndNestedLayoutBrackets) {
  auto* a = AddColumn(u"ID", 0, 0, 0, 50);
  auto* b = AddColumn(u"NAME", 0, 0, 1, 60);
  auto* c = AddColumn(u"AMOUNT", 0, 0, 2, 70);
  auto* d = AddColumn(u"DAY", 0, 1, 1, 80);
  auto* e = AddColumn(u"ID", 1, 0, 1, 90);
  // RelocateColumns: the width only when above 3.
  TNxMultiGrid::RelocateColumns({a}, 3, 7, 3, true, false);
  EXPECT_EQ(a->Width(), 50);
  EXPECT_EQ(a->Line(), 3);
  EXPECT_EQ(a->Order(), 7);
  EXPECT_TRUE(a->ReadOnly());
  TNxMultiGrid::RelocateColumns({a}, 0, 0, 4, false, false);
  EXPECT_EQ(a->Width(), 4);
  EXPECT_FALSE(a->ReadOnly());
  // ColumnByName: case-sensitive.
  EXPECT_EQ(fGrid.ColumnByName(b->Name()), b);
  EXPECT_EQ(fGrid.ColumnByName(LowerCase(b->Name())), nullptr) << Narrow(b->Name());
  // IncrementOrders: only the line and layout named, from the order given.
  fGrid.IncrementOrders(0, 0, 1);
  EXPECT_EQ(a->Order(), 0);
  EXPECT_EQ(b->Order(), 2);
  EXPECT_EQ(c->Order(), 3);
  EXPECT_EQ(d->Order(), 1);
  EXPECT_EQ(e->Order(), 1);
  // Begin/EndLayout: a rebuild when the count returns to 0 only.
  TRebuildSink sink;
  fGrid.AddSink(&sink);
  fGrid.BeginLayout();
  fGrid.BeginLayout();
  fGrid.EndLayout();
  EXPECT_EQ(sink.Calls, 0);
  fGrid.EndLayout();
  EXPECT_EQ(sink.Calls, 1);
  // Other triggers are not suppressed.
  fGrid.BeginLayout();
  e->SetWidth(91);
  EXPECT_GE(sink.Calls, 2);
  fGrid.EndLayout();
  fGrid.RemoveSink(&sink);
  // Layout lists out of range.
  EXPECT_EQ(fGrid.GetLayouts(-1), nullptr);
  EXPECT_EQ(fGrid.GetLayouts(fGrid.LayoutCount()), nullptr);
  EXPECT_EQ(fGrid.GetLayouts(std::numeric_limits<int>::max()), nullptr);
  EXPECT_EQ(fGrid.GetLayouts(std::numeric_limits<int>::min()), nullptr);
}

TEST_F(MultiGridRestTest, TheRowHeightsFloorAndAGridTooLowForARow) {
  AddColumn(u"ID", 0, 0, 0, 50);
  Place(300, 100);
  fGrid.SetRowHeight(5);
  EXPECT_EQ(fGrid.RowHeight(), 22);
  fGrid.SetRowHeight(40);
  EXPECT_EQ(fGrid.RowHeight(), 40);
  EXPECT_EQ(fGrid.RowCount(), 100 / 41 - 1);
  fGrid.SetBounds(0, 0, 300, 10);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.RowCount(), 10 / 41 - 1) << "doubt: n may be below zero";
  Open(3);
  EXPECT_NO_THROW((void)nx_widgets::RenderToSurface(fGrid));
  fGrid.SetBounds(0, 0, 300, 0);
  EXPECT_NO_THROW((void)nx_widgets::RenderToSurface(fGrid));
}

TEST_F(MultiGridRestTest, PointsToRowsAndColumnsWithAndWithoutTheHeader) {
  auto* a = AddColumn(u"ID", 0, 0, 0, 50);
  auto* b = AddColumn(u"NAME", 0, 0, 1, 60);
  Open(5);
  Place(300, 200);
  const int h = fGrid.RowHeight() + 1;  // row lines
  const int gap = fGrid.GapSize();
  struct TCase {
    bool Headers;
    int X, Y;
    int Row;
    int Column;
  } cases[] = {
      {true, 10 + gap + 5, 5, -1, 0},               // header
      {true, 10 + gap + 5, h + 5, 0, 0},            // first data row
      {true, 10 + gap + 55, 2 * h + 5, 1, 1},       // second data row, second column
      {true, 5, h + 5, -2, 0},                      // left of the cells
      {true, 10 + gap + 5, 100 * h, -2, 0},         // below
      {false, 10 + gap + 5, 5, -1, 0},              // first screen row without header
      {false, 10 + gap + 5, h + 5, 1, 0},           // second screen row = data row 1
      {false, 10 + gap + 55, 5, -1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Headers << " " << c.X << "," << c.Y);
    const auto o = fGrid.Options() & ~GridOption(TNxMultiGridOption::goHeaders);
    fGrid.SetOptions(c.Headers ? o | GridOption(TNxMultiGridOption::goHeaders) : o);
    EXPECT_EQ(fGrid.RowAtPoint(TPoint{c.X, c.Y}), c.Row);
    EXPECT_EQ(fGrid.ColumnAtPoint(TPoint{c.X, c.Y}, true), c.Column);
  }
  (void)a;
  (void)b;
}

TEST_F(MultiGridRestTest, CaptionWidthsOfAutoSizedColumnsAndTheMultiSelectOption) {
  auto* a = AddColumn(u"ID", 0, 0, 0, 50);
  auto* b = AddColumn(u"NAME", 0, 0, 1, 60);
  a->SetAutoSize(true);
  a->SetCaption(u"Číslo dokladu");
  b->SetCaption(u"Meno");
  Open(5);
  Place(300, 200);
  EXPECT_EQ(a->MaxTextWidth(), TextWidthWithMargin(&fGrid, u"Číslo dokladu"));
  EXPECT_EQ(b->MaxTextWidth(), 0);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  fTable->First();
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  ASSERT_EQ(fGrid.SelectedRows().Count(), 1);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goAllowDelete));
  EXPECT_EQ(fGrid.SelectedRows().Count(), 1);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goMultiSelect));
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
}

// ---- the editor

class MultiGridRestEditorTest : public MultiGridTest {
 protected:
  void Build(int ARows = 3) {
    Open(ARows);
    fId = AddColumn(u"ID", 0, 0, 0, 50);
    fName = AddColumn(u"NAME", 0, 0, 1, 120);
    PlaceForEditing();
  }
  TNxInplaceEdit& Editor() { return *fGrid.InplaceEdit(); }
  // A column of the given kind on a field, in the second line, added to the grid.
  template <class TColumn>
  TColumn* AddLineColumn(const char16_t* AName, const char16_t* AField, int AWidth) {
    auto* column = new TColumn(&fForm);
    column->SetName(AName);
    column->SetFieldName(AField);
    column->SetLine(1);
    column->SetWidth(AWidth);
    fGrid.AddColumn(column);
    return column;
  }
  // A date column on the table's DAY field, selected.
  TNxMultiGridDateColumn* SelectNewDayColumn() {
    auto* day = AddLineColumn<TNxMultiGridDateColumn>(u"Day", u"DAY", 100);
    fApp.ProcessMessages();
    Select(day);
    return day;
  }
  void Press(Word AKey, nx_widgets::TShiftState AShift = 0) {
    TUserInput::PressKey(AKey, AShift);
    fApp.ProcessMessages();
  }
  void Select(TNxMultiGridCustomColumn* AColumn) {
    fGrid.SetSelectedColumn(AColumn);
    fApp.ProcessMessages();
  }
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridColumn* fName = nullptr;
};

TEST_F(MultiGridRestEditorTest, EnterTogglesTheSelectionAndHomeEndOverTheWholeText) {
  Build(5);
  // Without goAlwaysShowEditor the grid uses Enter up; with it the editor toggles its selection.
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goAlwaysShowEditor));
  fTable->SetRecNo(3);
  Select(fId);
  Select(fName);
  ASSERT_EQ(Editor().Text(), u"Row 3");
  Editor().SetSel(0, 5);
  Press(VK_RETURN);
  EXPECT_EQ(Editor().SelLength(), 0) << "whole text selected: Enter deselects";
  Editor().SetSel(1, 2);
  Press(VK_RETURN);
  EXPECT_EQ(Editor().SelStart(), 0);
  EXPECT_EQ(Editor().SelLength(), 5) << "else Enter selects all";
  EXPECT_EQ(fTable->RecNo(), 3);

  struct Case {
    const char* name;
    Word key;
    int selStart, selEnd;
    int recNo;
  } cases[] = {
      {"End over the whole text", VK_END, 0, 5, 5},
      {"Home over the whole text", VK_HOME, 0, 5, 1},
      {"End over a tail", VK_END, 2, 5, 3},
      {"Home over a head", VK_HOME, 0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fTable->SetRecNo(3);
    fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goAlwaysShowEditor));
    fGrid.SetEditMode(true);
    Select(fId);
    Select(fName);
    ASSERT_EQ(Editor().Text(), u"Row 3");
    Editor().SetSel(c.selStart, c.selEnd);
    Press(c.key);
    EXPECT_EQ(fTable->RecNo(), c.recNo);
  }
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

// A lookup column asks no field about a character: a letter in a number field is typed when the
// pick list has a name starting with it.
TEST_F(MultiGridRestEditorTest, LookupColumnOverANumberFieldTakesLetters) {
  Build();
  auto* look = AddLineColumn<TNxMultiGridLookupColumn>(u"Look", u"ID", 80);
  look->Values()->Add(u"Yes=1");
  look->Values()->Add(u"No=0");
  fApp.ProcessMessages();
  Select(look);
  ASSERT_EQ(fGrid.SelectedColumn(), look);
  EXPECT_EQ(Editor().Text(), u"Yes");
  Editor().SelectAll();
  TUserInput::TypeText(u"N");
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().Text(), u"No");
  Press(VK_RETURN);
  if (fTable->State() != dsBrowse) fTable->Post();
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 0);
}

// A pick list accepted with no item selected writes an empty text.
TEST_F(MultiGridRestEditorTest, PickListAcceptedWithoutItem) {
  Build();
  fName->SetKind(TNxGridColumtKind::ckLookup);
  for (const char16_t* item : {u"Alfa", u"Beta"}) fName->PickList()->Add(item);
  Select(fName);
  Press(VK_DOWN, ssAlt);
  ASSERT_TRUE(Editor().ListVisible());
  EXPECT_EQ(Editor().PickList()->ItemIndex(), -1);
  Press(VK_RETURN);
  EXPECT_FALSE(Editor().ListVisible());
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"");
  if (fTable->State() != dsBrowse) fTable->Cancel();
  // A pick-list item equal to the text (case ignored) is selected on drop-down.
  fTable->First();
  fName->PickList()->Add(u"row 1");
  Select(fId);
  Select(fName);
  Press(VK_DOWN, ssAlt);
  ASSERT_TRUE(Editor().ListVisible());
  EXPECT_EQ(Editor().PickList()->ItemIndex(), 2);
  Press(VK_ESCAPE);
}

TEST_F(MultiGridRestEditorTest, ABooleanColumnOverATextFieldShowsTheText) {
  Build();
  auto* flag = new TNxMultiGridBooleanColumn(&fForm);
  flag->SetName(u"Flag");
  flag->SetFieldName(u"NAME");
  flag->SetLine(1);
  fGrid.AddColumn(flag);
  EXPECT_EQ(flag->Text(), u"Row 1");
  EXPECT_EQ(flag->Width(), 50);
  EXPECT_EQ(flag->DropDownRows(), 2u);
}

}  // namespace rest_test
}  // namespace multigrid_test

namespace multigrid_test {
namespace rest_test {

TEST_F(MultiGridRestEditorTest, EnterOnTheGridOpensTheEditorAndTheLineButtonToggles) {
  Build(5);
  auto* second = AddColumn(u"AMOUNT", 0, 1, 0, 90);
  (void)second;
  fApp.ProcessMessages();
  fGrid.SetEditMode(false);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.Focused());
  Press(VK_RETURN);
  EXPECT_TRUE(fGrid.EditMode());
  ASSERT_NE(fGrid.InplaceEdit(), nullptr);
  EXPECT_TRUE(fGrid.InplaceEdit()->Focused());
  // The visible-line button: the gap of the header row.
  ASSERT_EQ(fGrid.MaxLine(), 1);
  const int recNo = fTable->RecNo();
  TUserInput::MouseDown(fGrid, 3, 3);
  TUserInput::MouseUp(fGrid, 3, 3);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.VisibleLine(), 0);
  fApp.AdvanceClock(fApp.DoubleClickTime() + 100);
  TUserInput::MouseDown(fGrid, 3, 3);
  TUserInput::MouseUp(fGrid, 3, 3);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.VisibleLine(), -1);
  // Pressed on the button, released elsewhere: nothing.
  fApp.AdvanceClock(fApp.DoubleClickTime() + 100);
  TUserInput::MouseDown(fGrid, 3, 3);
  TUserInput::MouseUp(fGrid, 200, 3);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.VisibleLine(), -1);
  EXPECT_EQ(fTable->RecNo(), recNo);
  // A click in the header away from the gap changes no record.
  fTable->SetRecNo(3);
  fApp.AdvanceClock(fApp.DoubleClickTime() + 100);
  TUserInput::Click(fGrid, 100, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->RecNo(), 3);
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

}  // namespace rest_test
}  // namespace multigrid_test

namespace multigrid_test {
namespace rest_test {

TEST_F(MultiGridRestEditorTest, ALookupColumnsTextKeepsItsValuesAndItsEditorAsksForThem) {
  Build();
  auto* look = AddLineColumn<TNxMultiGridLookupColumn>(u"Look", u"ID", 80);
  look->Values()->Add(u"Yes=1");
  look->Values()->Add(u"No=0");
  look->OnGetTextEvent = [&](TNxMultiGridCustomColumn*, String& AText) {
    look->Values()->Add(u"Extra=9");
    AText = u"";
  };
  EXPECT_EQ(look->Text(), u"Yes");
  EXPECT_EQ(look->Values()->Count(), 2);
  look->OnGetTextEvent = nullptr;
  int fired = 0;
  look->OnGetValues = [&](TNxMultiGridLookupColumn*) { ++fired; };
  Select(look);
  ASSERT_EQ(fGrid.SelectedColumn(), look);
  EXPECT_GE(fired, 1);
}

}  // namespace rest_test
}  // namespace multigrid_test

namespace multigrid_test {
namespace rest_test {

TEST_F(MultiGridRestTest, TheGapTheReadOnlySwitchAndTheBarOfOneRecord) {
  auto* a = AddColumn(u"ID", 0, 0, 0, 50);
  auto* e = AddColumn(u"NAME", 0, 0, 1, 60);
  e->SetElastic(true);
  Open(1);
  Place(300, 100);
  const int rw = fGrid.RowWidth();
  EXPECT_EQ(e->Width(), rw - (50 + 1 + 1) - 12);
  fGrid.SetGapSize(20);
  EXPECT_EQ(e->Width(), rw - (50 + 1 + 1) - 20);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goGap));
  EXPECT_EQ(e->Width(), rw - (50 + 1 + 1));
  (void)a;
  // ReadOnly: off switches edit mode on only with goAlwaysShowEditor.
  fGrid.SetEditMode(false);
  fGrid.SetReadOnly(true);
  fGrid.SetReadOnly(false);
  EXPECT_FALSE(fGrid.EditMode());
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goAlwaysShowEditor));
  EXPECT_TRUE(fGrid.EditMode());
  fGrid.SetReadOnly(true);
  EXPECT_FALSE(fGrid.EditMode());
  fGrid.SetReadOnly(false);
  EXPECT_TRUE(fGrid.EditMode());
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goAlwaysShowEditor));
  fGrid.SetEditMode(false);
  // The bar of a one-record dataset: the maximum is the page + 1.
  fGrid.HandleNeeded();
  fApp.ProcessMessages();
  fGrid.Repaint();
  const nx_widgets::TScrollInfo& info = fGrid.ScrollInfo(nx_widgets::SB_VERT);
  EXPECT_EQ(info.Min, 1);
  EXPECT_EQ(info.Page, fGrid.RowCount());
  EXPECT_EQ(info.Max, fGrid.RowCount() + 1);
  EXPECT_EQ(info.Pos, 1);
}

}  // namespace rest_test
}  // namespace multigrid_test

namespace multigrid_test {
namespace rest_test {

TEST_F(MultiGridRestTest, WidthTextWithHiddenAndInvisibleColumns) {
  auto* a = AddColumn(u"ID", 0, 0, 0, 80);
  a->SetName(u"A");
  auto* b = AddColumn(u"NAME", 0, 1, 0, 120);
  b->SetName(u"B");
  auto* c = AddColumn(u"AMOUNT", 0, 0, 1, 70);
  c->SetName(u"C");
  Open(2);
  Place(300, 150);
  c->SetVisible(false);
  fGrid.SetVisibleLine(0);
  ASSERT_EQ(fGrid.HiddenColumns().GetCount(), 1);
  EXPECT_EQ(fGrid.ColumnWidthsToText(), u"A=80;C=70;B=120;");
  fGrid.ApplyColumnWidthsText(u"b=5;c=9;");
  EXPECT_EQ(b->Width(), 120) << "hidden columns are not matched";
  fGrid.SetVisibleLine(-1);
  EXPECT_EQ(b->Width(), 120);
}

}  // namespace rest_test
}  // namespace multigrid_test

namespace multigrid_test {
namespace rest_test {

TEST_F(MultiGridRestEditorTest, TheFirstClickIntoANewlyFocusedEditorSelectsAll) {
  Build();
  auto* other = new nx_widgets::TCustomEdit(&fForm);
  other->SetParent(&fForm);
  other->SetBounds(0, 250, 100, 20);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goAlwaysShowEditor));
  Select(fName);
  ASSERT_EQ(Editor().Text(), u"Row 1");
  other->SetFocus();
  fApp.ProcessMessages();
  ASSERT_TRUE(other->Focused());
  ASSERT_TRUE(Editor().Visible());
  TUserInput::Click(Editor(), 8, Editor().Height() / 2);
  fApp.ProcessMessages();
  EXPECT_TRUE(Editor().Focused());
  EXPECT_EQ(Editor().SelStart(), 0);
  EXPECT_EQ(Editor().SelLength(), 5);
  fApp.AdvanceClock(fApp.DoubleClickTime() + 100);
  TUserInput::Click(Editor(), 8, Editor().Height() / 2);
  fApp.ProcessMessages();
  EXPECT_EQ(Editor().SelLength(), 0) << "the second click places the caret";
}

}  // namespace rest_test
}  // namespace multigrid_test

namespace multigrid_test {
namespace rest_test {

TEST_F(MultiGridRestEditorTest, ACalendarDateAcceptedByEnterIsWrittenAndSelected) {
  Build();
  TNxMultiGridDateColumn* day = SelectNewDayColumn();
  ASSERT_EQ(fGrid.SelectedColumn(), day);
  ASSERT_NE(Editor().Button()->Glyph(), nullptr);
  nx_widgets::TControl& button = *Editor().Button()->Glyph();
  TUserInput::Click(button, button.Width() / 2, button.Height() / 2);
  fApp.ProcessMessages();
  ASSERT_TRUE(day->PopupVisible());
  Press(VK_RIGHT);
  EXPECT_TRUE(day->PopupVisible());
  Press(VK_RETURN);
  EXPECT_FALSE(day->PopupVisible());
  EXPECT_FALSE(Editor().DatePopupVisible());
  EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2020, 1, 3));
  EXPECT_EQ(Editor().SelStart(), 0);
  EXPECT_EQ(Editor().SelLength(), static_cast<int>(Editor().Text().size()));
  EXPECT_TRUE(Editor().Focused());
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

}  // namespace rest_test
}  // namespace multigrid_test

namespace multigrid_test {
namespace rest_test {

TEST_F(MultiGridRestEditorTest, AltDownOpensAndClosesTheCalendar) {
  Build();
  TNxMultiGridDateColumn* day = SelectNewDayColumn();
  ASSERT_EQ(fGrid.SelectedColumn(), day);
  Press(VK_DOWN, ssAlt);
  ASSERT_TRUE(day->PopupVisible());
  Press(VK_RIGHT);
  Press(VK_DOWN, ssAlt);
  EXPECT_FALSE(day->PopupVisible());
  EXPECT_EQ(fTable->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2020, 1, 3));
  if (day->PopupVisible()) Press(VK_ESCAPE);
  if (fTable->State() != dsBrowse) fTable->Cancel();
}

}  // namespace rest_test
}  // namespace multigrid_test
