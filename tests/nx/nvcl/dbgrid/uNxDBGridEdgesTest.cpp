// The data grid at its edges: an extender assigned over an active one, counted item numbers
// (a first number other than 1, the ends of the integer range), linked display values by
// field type, the grid identity as text, Ctrl+Shift+Home and Ctrl+Shift+Page Down on both
// kinds of dataset, and the title-click message with an index outside the columns.
#include "nx/nvcl/dbgrid/uNxDBGrid.h"

#include "adopted/nal/mt/uNxMemoryData.h"
#include "nx/nvcl/dbgrid/uNxColExtender.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

namespace nvcl_test {
namespace db_grid_edges_test {

using namespace nx_nvcl;

// Drives a real data grid on a shown form and checks what comes back as text, selected rows or
// current record. Open ties a test's own table to the shared source and builds the grid with one
// column per field name. The extender tests then work through NxCol, while the key tests press
// keys and read the selection back with SelectedNs. The table stays with the test, and fGrid
// always means the grid opened last.
class DbGridEdgesTest : public NCLControlsTest {
 protected:
  void TearDown() override {
    // The check is needed because a test may have deleted its grid already and set fGrid to null.
    if (fGrid) fGrid->SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  // Overwrites fGrid without deleting an earlier grid, so a test that opens twice must dispose of
  // the first one itself.
  TNxDBGrid& Open(TDataSet* ATable, std::vector<String> AFields, int AWidth = 340, int AHeight = 220) {
    fSource.SetDataSet(ATable);
    fGrid = new TNxDBGrid(&fForm);
    for (const String& f : AFields) {
      TColumn* c = fGrid->Columns().Add();
      c->SetFieldName(f);
      c->SetWidth(80);
    }
    fGrid->SetParent(&fForm);
    fGrid->SetBounds(0, 0, AWidth, AHeight);
    fGrid->SetDataSource(&fSource);
    fForm.SetBounds(0, 0, AWidth + 20, AHeight + 20);
    fForm.Show();
    // Key presses in these tests name no target control, so the grid must hold the focus before
    // any are sent.
    fGrid->SetFocus();
    fApp.ProcessMessages();
    return *fGrid;
  }
  // The cast is unchecked: AIndex must be one of the columns Open added.
  TNxColumn* NxCol(int AIndex) { return static_cast<TNxColumn*>(fGrid->Columns().Items(AIndex)); }

  TForm fForm{nullptr};
  TDataSource fSource{nullptr};
  TNxDBGrid* fGrid = nullptr;
};

TEST_F(DbGridEdgesTest, ExtenderAssignLaterSettersOverwriteActivation) {
  TOwnedPtr<TMtMemoryData> t = dbgrid_test::NumberedTable(3);
  Open(t.get(), {u"ID", u"NAME", u"ID"});
  TNxColExtender& src = NxCol(0)->ColExtender();
  src.SetActive(true);
  src.SetIsDesign(false);
  src.SetColumnID(u"");
  TNxColExtender& dst = NxCol(1)->ColExtender();
  dst.Assign(src);
  EXPECT_TRUE(dst.GetActive());
  EXPECT_FALSE(dst.GetIsDesign());
  // The column was opened on NAME, so a changed field name shows that the assign reaches the
  // column as well as its extender.
  EXPECT_EQ(NxCol(1)->FieldName(), u"");
  // An inactive source with ActiveOnSystem into an active target: deactivated first, then taken.
  TNxColExtender& third = NxCol(2)->ColExtender();
  third.SetActiveOnSystem(true);
  dst.Assign(third);
  EXPECT_FALSE(dst.GetActive());
  EXPECT_TRUE(dst.GetActiveOnSystem());
}

TEST_F(DbGridEdgesTest, CountedZeroWithAStartOtherThanZeroIsEmpty) {
  TOwnedPtr<TMtMemoryData> t = dbgrid_test::NumberedTable(3);
  Open(t.get(), {u"ID"});
  TNxColExtender& x = NxCol(0)->ColExtender();
  x.SetColumnType(TNxUserDefColType::udtCounted);
  x.SetExpression(u"U_KIND");
  // The second argument numbers the first line, so here -1 is mínus, 0 is nula and 1 is jedna.
  x.SetHiddenItems(u"mínus\r\nnula\r\njedna", -1);
  // Number 0 yields no item although nula stands there; only a list that starts at 0, as the next
  // one does, gives its text.
  EXPECT_EQ(x.HiddenItemText(u"0"), u"");
  EXPECT_EQ(x.HiddenItemText(u"1"), u"jedna");
  x.SetHiddenItems(u"nula\r\njedna", 0);
  EXPECT_EQ(x.HiddenItemText(u"0"), u"nula");
  // The list covers 0 and 1, so 2 is one past the end. A number that is not whole gets the same
  // message, quoted as it was given.
  EXPECT_EQ(x.HiddenItemText(u"2"), u"Položka vyúčtovania (2) nebola nájdená");
  EXPECT_EQ(x.HiddenItemText(u"1.5"), u"Položka vyúčtovania (1.5) nebola nájdená");
}

TEST_F(DbGridEdgesTest, LinkedDisplayByFieldType) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  t->FieldDefs().Add(u"AI", ftAutoInc);
  t->FieldDefs().Add(u"SI", ftSmallint);
  t->FieldDefs().Add(u"W", ftWord);
  t->FieldDefs().Add(u"L", ftLargeint);
  t->FieldDefs().Add(u"C", ftCurrency);
  t->FieldDefs().Add(u"F", ftFloat);
  t->FieldDefs().Add(u"T", ftTime);
  t->FieldDefs().Add(u"M", ftMemo);
  t->Open();
  t->Append();
  t->FieldByName(u"SI")->SetAsInteger(-3);
  t->FieldByName(u"W")->SetAsInteger(7);
  // 2^40 does not fit in 32 bits, so its row fails if the value passes through a plain integer.
  t->FieldByName(u"L")->SetAsLargeInt(int64_t{1} << 40);
  t->FieldByName(u"C")->SetAsFloat(2.5);
  t->FieldByName(u"F")->SetAsFloat(1.0);
  t->FieldByName(u"T")->SetAsFloat(0.0);
  t->FieldByName(u"M")->SetAsString(u"riadok");
  t->Post();
  t->First();
  Open(t.get(), {u"SI"});
  TNxColExtender& x = NxCol(0)->ColExtender();
  x.SetActive(true);
  using DT = TNxUserDefColDisplayType;
  struct TCase {
    const char16_t* Field;
    DT Type;
    const char16_t* Mask;
    const char16_t* Expected;
  };
  const String autoInc = t->FieldByName(u"AI")->DisplayText();
  // A null Expected stands for the field's own display text. The check display goes by field type
  // as well as value: -3 in SI gives Áno, yet 1.0 in the float field F gives Nie.
  const TCase cases[] = {
      {u"SI", DT::uddtDefault, u"0.00", u"-3,00"},
      {u"W", DT::uddtDefault, u"0.00", u"7,00"},
      {u"L", DT::uddtDefault, u"0", u"1099511627776"},
      {u"C", DT::uddtDefault, u"0.00", u"2,50"},
      {u"T", DT::uddtDefault, u"", u""},
      {u"M", DT::uddtDefault, u"", u"riadok"},
      {u"L", DT::uddtCheck, u"", u"Áno"},
      {u"SI", DT::uddtCheck, u"", u"Áno"},
      {u"F", DT::uddtCheck, u"", u"Nie"},
      {u"C", DT::uddtDifferenceInQuantity, u"", nullptr},
      {u"T", DT::uddtDateTime, u"hh:nn", u"00:00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Field));
    // One extender serves all cases, so field, type and mask are each set every time and nothing
    // carries over from the case before.
    x.SetFieldName(c.Field);
    x.SetDisplayType(c.Type);
    x.SetDisplayMask(c.Mask);
    const String expected = c.Expected ? String(c.Expected) : t->FieldByName(c.Field)->DisplayText();
    EXPECT_EQ(x.GetDisplayValueAsString(nullptr), expected);
  }
  // An auto-increment field is not among the masked types: its display text.
  x.SetFieldName(u"AI");
  x.SetDisplayType(DT::uddtDefault);
  x.SetDisplayMask(u"0.00");
  EXPECT_EQ(x.GetDisplayValueAsString(nullptr), autoInc);
}

TEST_F(DbGridEdgesTest, GridIdText) {
  TOwnedPtr<TMtMemoryData> t = dbgrid_test::NumberedTable(3);
  auto& grid = Open(t.get(), {u"ID"});
  TNxGridIdentification id = grid.GridIdentification();
  id.GridID = TGUID::Parse("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
  id.Name = u"prvý";
  grid.SetGridIdentification(id);
  EXPECT_EQ(grid.GridID(), u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(grid.GridIDPacked().length(), 26u);
  id.Name = u"druhý";
  grid.SetGridIdentification(id);
  // The second call carried the same GridID with another name, and the first name stays.
  EXPECT_EQ(grid.GridIdentification().Name, u"prvý");
}

class TEdgeUnsequenced : public TNxMemoryDataset {
 public:
  using TNxMemoryDataset::TNxMemoryDataset;
  // This answer alone is not enough: the grid counts a table without a filter handler as
  // sequenced, so NTable must also be called with AFilter true.
  bool IsSequenced() override { return false; }
};

template <class T>
TOwnedPtr<T> NTable(int ARows, bool AFilter) {
  TOwnedPtr<T> t(NxCreate<T>(nullptr));
  t->FieldDefs().Add(u"N", ftInteger);
  t->Open();
  for (int i = 1; i <= ARows; ++i) t->AppendRecord({Variant(i)});
  // Accepts every row, so the handler changes how the grid walks the table but not which rows it
  // has.
  if (AFilter) t->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  t->First();
  return t;
}

// Lists the selected N values in dataset order, whatever order they were selected in. Only the
// current row can be asked, so it moves through the whole table and returns by bookmark.
String SelectedNs(TNxDBGrid& AGrid, TDataSet& AT) {
  String r;
  const TBookmark here = AT.GetBookmark();
  for (AT.First(); !AT.Eof(); AT.Next())
    if (AGrid.SelectedRows().CurrentRowSelected()) r += (r.empty() ? u"" : u",") + AT.FieldByName(u"N")->AsString();
  AT.GotoBookmark(here);
  return r;
}

TEST_F(DbGridEdgesTest, CtrlShiftHomeTogglesFromTheAnchorOnBothKinds) {
  const TShiftState ctrlShift = nx_widgets::ssShift | nx_widgets::ssCtrl;
  for (bool sequenced : {true, false}) {
    SCOPED_TRACE(sequenced);
    TOwnedPtr<TNxMemoryDataset> seq = NTable<TNxMemoryDataset>(10, false);
    TOwnedPtr<TEdgeUnsequenced> unseq = NTable<TEdgeUnsequenced>(10, true);
    TDataSet* t = sequenced ? static_cast<TDataSet*>(seq.get()) : unseq.get();
    auto& grid = Open(t, {u"N"});
    grid.SetMultiSelect(true);
    ASSERT_EQ(grid.IsDataSetSequenced(), sequenced);
    t->First();
    t->MoveBy(1);
    grid.SelectedRows().SetCurrentRowSelected(true);
    t->Next();
    grid.SelectedRows().SetCurrentRowSelected(true);
    t->MoveBy(2);
    ASSERT_EQ(t->FieldByName(u"N")->AsInteger(), 5);
    TUserInput::PressKey(VK_HOME, ctrlShift);
    EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 1);
    // Rows 2 and 3 were on and the key walks from 5 to 1, toggling: 2 and 3 go off, 1 and 4 come
    // on. The starting row 5 comes on only in the sequenced table.
    EXPECT_EQ(SelectedNs(grid, *t), sequenced ? u"1,4,5" : u"1,4");
    // Shift+Insert is left to the base grid, which inserts nothing without editing.
    grid.UnselectAll();
    TUserInput::PressKey(VK_INSERT, nx_widgets::ssShift);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(SelectedNs(grid, *t), u"");
    EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 1);
    // The grid must go before this pass's tables do, and fGrid is cleared so that TearDown does
    // not touch a deleted grid.
    grid.SetDataSource(nullptr);
    delete fGrid;
    fGrid = nullptr;
  }
}

TEST_F(DbGridEdgesTest, CtrlShiftPageDownOnANonSequencedTable) {
  TOwnedPtr<TEdgeUnsequenced> t = NTable<TEdgeUnsequenced>(30, true);
  auto& grid = Open(t.get(), {u"N"});
  grid.SetMultiSelect(true);
  t->MoveBy(4);
  const int v = grid.VisibleRowCount();
  // Keeps the expected list below from being trivial; with v at 3 it would hold row 6 alone.
  ASSERT_GT(v, 3);
  TUserInput::PressKey(VK_NEXT, nx_widgets::ssShift | nx_widgets::ssCtrl);
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 5 + v);
  String expected;
  // With 10 visible rows the key goes from 5 to 15 and leaves 6 to 13 selected: neither the
  // starting row nor the last two reached. A sequenced dataset toggles both ends as well.
  for (int n = 6; n <= v + 3; ++n) expected += (expected.empty() ? u"" : u",") + IntToStr(n);
  EXPECT_EQ(SelectedNs(grid, *t), expected);
}

TEST_F(DbGridEdgesTest, TitleClickMessageWithAnIndexOutsideTheColumns) {
  TOwnedPtr<TMtMemoryData> t = dbgrid_test::NumberedTable(3);
  auto& grid = Open(t.get(), {u"ID", u"NAME"});
  int clicks = 0;
  grid.OnTitleClick = [&](TColumn*) { ++clicks; };
  // Two columns make 0 and 1 valid, so 2 is the first index past the end. The value is unsigned:
  // -1 arrives as the largest one, and 0x80000000 turns negative if cut to 32 bits.
  for (WPARAM w : {WPARAM(-1), WPARAM(2), WPARAM(99), WPARAM(INT_MAX), WPARAM(0x80000000u)}) {
    grid.Perform(NXM_DBGRIDTITLECLICK, w, 0);
  }
  EXPECT_EQ(clicks, 0);
  // The handler refers to the local counter, and the grid outlives this test body.
  grid.OnTitleClick = nullptr;
}

TEST_F(DbGridEdgesTest, CountedItemNumbersAtTheEndsOfTheRange) {
  TOwnedPtr<TMtMemoryData> t = dbgrid_test::NumberedTable(3);
  Open(t.get(), {u"ID"});
  TNxColExtender& x = NxCol(0)->ColExtender();
  x.SetColumnType(TNxUserDefColType::udtCounted);
  x.SetExpression(u"U_KIND");
  x.SetHiddenItems(u"a\r\nb", 1);
  EXPECT_EQ(x.HiddenItemText(u"-2147483648"), u"Položka vyúčtovania (-2147483648) nebola nájdená");
  EXPECT_EQ(x.HiddenItemText(u"2147483647"), u"Položka vyúčtovania (2147483647) nebola nájdená");
  // Here 2147483647 minus -5 exceeds the 32-bit range, so a plain integer difference would not
  // give a usable position.
  x.SetHiddenItems(u"a\r\nb", -5);
  EXPECT_EQ(x.HiddenItemText(u"2147483647"), u"Položka vyúčtovania (2147483647) nebola nájdená");
  EXPECT_EQ(x.HiddenItemText(u"-5"), u"a");
  x.SetHiddenItems(u"a\r\nb", INT_MIN);
  EXPECT_EQ(x.HiddenItemText(u"2147483647"), u"Položka vyúčtovania (2147483647) nebola nájdená");
  // The sharpest case: -2147483648 minus 2147483647 wraps to 1 in 32 bits, which would wrongly
  // pick b.
  x.SetHiddenItems(u"a\r\nb", INT_MAX);
  EXPECT_EQ(x.HiddenItemText(u"-2147483648"), u"Položka vyúčtovania (-2147483648) nebola nájdená");
  // Too large for a 32-bit number, yet reported with all its digits.
  EXPECT_EQ(x.HiddenItemText(u"99999999999"), u"Položka vyúčtovania (99999999999) nebola nájdená");
}

}  // namespace db_grid_edges_test
}  // namespace nvcl_test
