// The multi-line grid's columns: hiding and showing keeps the width, elastic and auto-size
// exclude each other, the stored height 19 reads as the grid's row height, typed text is
// converted into integer, float and date fields (a refused text shows its box and aborts
// silently), the read-only state is updated after each data change and turns the grid's edit
// mode on, and a column refuses a parent that is no multi-line grid.
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/runtime/uError.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

#include <limits>

namespace multigrid_test {
namespace columns_test {

class MultiGridColumnsTest : public MultiGridTest {
 protected:
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    MultiGridTest::TearDown();
  }
  // Every message box is noted (caption and text) and closed with OK.
  void RecordBoxes() {
    fApp.SetModalHook([this](TCustomForm& AForm) {
      auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm);
      if (!box || box->ModalResult() != mrNone) return;
      fBoxes.push_back(Narrow(box->Text()) + "|" + Narrow(box->GetCopyText()));
      box->SetModalResult(mrOk);
    });
  }
  std::vector<std::string> fBoxes;
};

TEST_F(MultiGridColumnsTest, HidingKeepsTheWidthForShowingAgain) {
  TNxMultiGridColumn c(nullptr);
  c.SetWidth(80);
  c.SetVisible(false);
  EXPECT_EQ(c.Width(), 0);
  EXPECT_EQ(c.SaveWidth(), 80);
  c.SetWidth(120);  // while hidden: the width to come back with
  c.SetVisible(true);
  EXPECT_EQ(c.Width(), 120);
  c.SetVisible(true);
  EXPECT_EQ(c.Width(), 120);
}

// A placement read from a damaged form: a layout or a line past what a record can show is
// refused with a clear error (the grid would build one layout, or lay out one line, for every
// number up to it); the column keeps its placement. The largest allowed one still lays out.
TEST_F(MultiGridColumnsTest, ALayoutOrLineBeyondAThousandIsRefused) {
  const int hi = std::numeric_limits<int>::max();
  for (int value : {1001, 70000, hi}) {
    TNxMultiGridColumn c(nullptr);
    c.SetLayout(2);
    c.SetLine(3);
    EXPECT_THROW(c.SetLayout(value), EMultiGrid) << value;
    EXPECT_THROW(c.SetLine(value), EMultiGrid) << value;
    EXPECT_EQ(c.Layout(), 2);
    EXPECT_EQ(c.Line(), 3);
  }
  Open(2);
  TNxMultiGridColumn* far = AddColumn(u"ID", 1000, 1000, 0, 50);
  AddColumn(u"NAME", 0, 0, 0, 80);
  Place(300, 200);
  EXPECT_EQ(fGrid.LayoutCount(), 1001);
  EXPECT_EQ(fGrid.GetLayouts(1000)->GetCount(), 1);
  EXPECT_EQ(far->Top(), 0);
}

// An order read from a damaged form at the top of the integers: a column inserted before a
// column at the largest order moves the others on, that one stays where it is (there is no
// order after it) and stays last.
TEST_F(MultiGridColumnsTest, AColumnAtTheLargestOrderStaysLastWhenOneIsInserted) {
  const int hi = std::numeric_limits<int>::max();
  Open(3);
  TNxMultiGridColumn* last = AddColumn(u"ID", 0, 0, hi, 50);
  TNxMultiGridColumn* next = AddColumn(u"NAME", 0, 0, 5, 80);
  auto* inserted = new TNxMultiGridColumn(&fForm);
  inserted->SetFieldName(u"AMOUNT");
  inserted->SetOrder(5);
  fGrid.InsertColumn(inserted);
  EXPECT_EQ(inserted->Order(), 5);
  EXPECT_EQ(next->Order(), 6);
  EXPECT_EQ(last->Order(), hi);
  const auto layout = fGrid.GetLayouts(0);
  ASSERT_EQ(layout->GetCount(), 3);
  EXPECT_EQ(layout->GetItem(0), inserted);
  EXPECT_EQ(layout->GetItem(1), next);
  EXPECT_EQ(layout->GetItem(2), last);

  Place(300, 200);
  EXPECT_EQ(inserted->Left(), 0);
  EXPECT_GT(next->Left(), inserted->Left());
  EXPECT_GT(last->Left(), next->Left());
}

TEST_F(MultiGridColumnsTest, ElasticAndAutoSizeExcludeEachOther) {
  TNxMultiGridColumn* c = AddColumn(u"NAME", 0, 0, 0);
  int rebuilt = 0;
  fGrid.OnLayoutsChanged = [&](TObject*) { ++rebuilt; };
  c->SetAutoSize(true);
  EXPECT_TRUE(c->AutoSize());
  c->SetElastic(true);
  EXPECT_TRUE(c->Elastic());
  EXPECT_FALSE(c->AutoSize());
  rebuilt = 0;
  c->SetAutoSize(true);  // refused, but the grid still hears of it
  EXPECT_FALSE(c->AutoSize());
  EXPECT_EQ(rebuilt, 1);
}

TEST_F(MultiGridColumnsTest, TheStoredHeightReadsAsTheRowHeightOnceTheGridHasAWindow) {
  TNxMultiGridColumn* c = AddColumn(u"NAME", 0, 0, 0);
  EXPECT_EQ(c->Height(), 19);  // no window yet
  Place(300, 200);
  fGrid.HandleNeeded();
  EXPECT_EQ(c->Height(), 22);
  {
    TNxDisplaySettingsOverride compact(1, false);
    EXPECT_EQ(c->Height(), 17 < fGrid.DefaultTextHeight() ? fGrid.DefaultTextHeight() : 17);
  }
  c->SetHeight(5);
  EXPECT_EQ(c->Height(), fGrid.DefaultTextHeight());
  EXPECT_EQ(fGrid.DefaultTextHeight(), fGrid.MeasureCanvas().TextHeight(u"W") + 4);
}

TEST_F(MultiGridColumnsTest, AParentThatIsNoMultiGridIsRefusedWith5400) {
  TNxMultiGridColumn c(nullptr);
  TForm other(nullptr);
  try {
    c.SetParentComponent(&other);
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 5400);
    EXPECT_EQ(e.Message(), u"Grid is not TNxMultiGrid");
  }
  EXPECT_EQ(c.Grid(), nullptr);
  c.SetParentComponent(&fGrid);
  EXPECT_EQ(c.Grid(), &fGrid);
  EXPECT_EQ(fGrid.ColumnCount(), 1);
  EXPECT_THROW(c.SetLayout(-1), EMultiGrid);
  c.SetParentComponent(nullptr);
  EXPECT_EQ(fGrid.ColumnCount(), 0);
}

TEST_F(MultiGridColumnsTest, TypedTextIsConvertedIntoTheField) {
  Open(3);
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 0);
  TNxMultiGridColumn* amount = AddColumn(u"AMOUNT", 0, 0, 1);
  const char16_t thousand = ZUDFormatSettings::New().ThousandSeparator;
  TFormatSettings& fs = FormatSettings();
  const TFormatSettings saved = fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u' ';
  struct TCase {
    TNxMultiGridColumn* Column;
    String Text;
    double Stored;
  } cases[] = {
      {id, String(u"1") + thousand + u"234", 1234},
      {amount, u"1.5", 1.5},
      {amount, u"1,5", 1.5},
      {amount, u"", 0},
      {amount, u"-", 0},
      {amount, u" 2 500,25 ", 2500.25},
  };
  for (const TCase& c : cases) {
    fTable->Edit();
    c.Column->SetTextValue(c.Text);
    EXPECT_DOUBLE_EQ(c.Column->Field()->AsFloat(), c.Stored) << Narrow(c.Text);
    fTable->Cancel();
  }
  // With the point as the thousand separator the point is taken out.
  fs.ThousandSeparator = u'.';
  fTable->Edit();
  amount->SetTextValue(u"1.5");
  EXPECT_DOUBLE_EQ(amount->Field()->AsFloat(), 15);
  fTable->Cancel();
  fs = saved;
}

TEST_F(MultiGridColumnsTest, ARefusedNumberShowsItsBoxAndAbortsSilently) {
  Open(3);
  RecordBoxes();
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 0);
  TNxMultiGridColumn* amount = AddColumn(u"AMOUNT", 0, 0, 1);
  fTable->Edit();
  EXPECT_THROW(id->SetTextValue(u"12a"), EAbort);
  EXPECT_THROW(amount->SetTextValue(u"x1"), EAbort);
  EXPECT_EQ(id->Field()->AsInteger(), 1);
  EXPECT_DOUBLE_EQ(amount->Field()->AsFloat(), 1.5);
  ASSERT_EQ(fBoxes.size(), 2u);
  EXPECT_NE(fBoxes[0].find("ID|"), std::string::npos) << fBoxes[0];
  EXPECT_NE(fBoxes[0].find("hodnota nie je povolen"), std::string::npos) << fBoxes[0];
  EXPECT_NE(fBoxes[0].find(": 12a"), std::string::npos) << fBoxes[0];
  EXPECT_NE(fBoxes[1].find("AMOUNT|"), std::string::npos) << fBoxes[1];
  fTable->Cancel();
}

TEST_F(MultiGridColumnsTest, ADateTextThatIsNoDateStoresTheNullDate) {
  Open(2);
  TNxMultiGridColumn* day = AddColumn(u"DAY", 0, 0, 0);
  fTable->Edit();
  day->SetTextValue(u"05.03.2021");
  EXPECT_DOUBLE_EQ(day->Field()->AsDateTime(), EncodeDate(2021, 3, 5));
  day->SetTextValue(u"no date");
  EXPECT_DOUBLE_EQ(day->Field()->AsDateTime(), 0.0);
  fTable->Cancel();
}

TEST_F(MultiGridColumnsTest, ADateTheFieldRefusesShowsTheDateBox) {
  Open(2);
  RecordBoxes();
  TNxMultiGridColumn* day = AddColumn(u"DAY", 0, 0, 0);
  day->Field()->OnValidate = [](TField*) { throw Exception(u"refused"); };
  fTable->Edit();
  EXPECT_THROW(day->SetTextValue(u"05.03.2021"), EAbort);
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_NE(fBoxes[0].find("DAY|"), std::string::npos) << fBoxes[0];
  EXPECT_NE(fBoxes[0].find("\"05.03.2021\" nie je platn"), std::string::npos) << fBoxes[0];
  fTable->Cancel();
  day->Field()->OnValidate = nullptr;
}

TEST_F(MultiGridColumnsTest, TheReadOnlyStateFollowsEachDataChangeAndTurnsTheEditModeOn) {
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 0);
  TNxMultiGridColumn* name = AddColumn(u"NAME", 0, 0, 1);
  std::vector<String> asked;
  bool nameReadOnly = true;
  fGrid.OnGetColumnReadOnly = [&](TNxMultiGridCustomColumn* C, bool& R) {
    asked.push_back(C->FieldName());
    R = C == name ? nameReadOnly : true;
  };
  Open(3);
  Place(300, 200);
  // Both columns read-only: the grid stays out of edit mode.
  EXPECT_TRUE(id->ReadOnly());
  EXPECT_TRUE(name->ReadOnly());
  EXPECT_FALSE(fGrid.EditMode());
  EXPECT_FALSE(asked.empty());
  // The next data change finds NAME editable: edit mode on, NAME the selected column.
  nameReadOnly = false;
  asked.clear();
  fTable->Next();
  EXPECT_FALSE(name->ReadOnly());
  EXPECT_TRUE(fGrid.EditMode());
  EXPECT_EQ(fGrid.SelectedColumn(), name);
  // A column fixed read-only (its backup) stays so without asking the grid.
  name->SetReadOnlyBackup();
  asked.clear();
  fTable->Next();
  EXPECT_TRUE(name->ReadOnly());
  EXPECT_EQ(std::count(asked.begin(), asked.end(), String(u"NAME")), 0);
  EXPECT_THROW(fGrid.GetColumnReadOnly(nullptr), EMultiGridNilColumn);
}

TEST_F(MultiGridColumnsTest, TextsCharactersAndCompletion) {
  Open(2);
  TNxMultiGridColumn* name = AddColumn(u"NAME", 0, 0, 0);
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 1);
  EXPECT_EQ(name->Text(), u"Row 1");
  name->OnGetTextEvent = [](TNxMultiGridCustomColumn*, String& T) { T += u"!"; };
  EXPECT_EQ(name->DisplayText(), u"Row 1!");
  EXPECT_TRUE(id->IsValidChar(u'7'));
  EXPECT_FALSE(id->IsValidChar(u'x'));
  EXPECT_TRUE(name->IsValidChar(u'x'));
  name->IsValidCharEvent = [](TNxMultiGridCustomColumn*, char16_t C) { return C != u'q'; };
  EXPECT_FALSE(name->IsValidChar(u'q'));

  name->SetKind(TNxGridColumtKind::ckLookup);
  name->PickList()->Add(u"Alpha");
  name->PickList()->Add(u"Beta");
  String typed = u"be";
  EXPECT_TRUE(name->CompleteText(typed));
  EXPECT_EQ(typed, u"Beta");
  typed = u"x";
  EXPECT_FALSE(name->CompleteText(typed));
  // LoadFieldDefaults takes the field's display name; without a data source nothing changes.
  name->LoadFieldDefaults();
  EXPECT_EQ(name->Caption(), u"NAME");
  TNxMultiGridColumn loose(nullptr);
  loose.SetFieldName(u"NAME");
  loose.SetWidth(77);
  loose.LoadFieldDefaults();
  EXPECT_EQ(loose.Width(), 77);
  EXPECT_EQ(loose.Caption(), u"");
}

}  // namespace columns_test
}  // namespace multigrid_test
