// Data links: the switchable field link drops its events while disabled and replays one
// data change when enabled again; the component helpers' link services; field-access
// protection; editing through the field link; focusing the control of a field across tab
// sheets; which record changes reach the field link; a field's value for the evaluator by
// its type; objects behind bookmarks, foreign bookmarks and other lengths refused.
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/TestPageControls.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/platform/ArrayDataSet.h"

#include <memory>

namespace nvcl_test {
namespace {

using nx_test::TArrayDataSet;

class DataLinksTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fDataSet.reset(NxCreate<TProtectedDataSet>(nullptr));
    fDataSet->FieldDefs().Add(u"ID", ftInteger);
    fDataSet->FieldDefs().Add(u"NAME", ftWideString, 20);
    fDataSet->FieldDefs().Add(u"NOTE", ftWideString, 20);
    fDataSet->Open();
    for (int i = 1; i <= 4; ++i)
      fDataSet->AppendRecord({Variant(i), Variant(String(u"meno ") + String(1, char16_t(u'0' + i))), Variant(u"x")});
    fDataSet->First();
    fSource.SetDataSet(fDataSet.get());
    fLink.OnDataChange = [this](TObject*) { ++fDataChanges; };
    fLink.OnEditingChange = [this](TObject*) { ++fEditingChanges; };
    fLink.OnUpdateData = [this](TObject*) { ++fUpdates; };
  }
  void TearDown() override {
    fLink.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    fDataSet.reset();
    NvclTest::TearDown();
  }
  struct TFree {
    void operator()(TObject* AObject) const { TObject::Free(AObject); }
  };
  std::unique_ptr<TProtectedDataSet, TFree> fDataSet;
  TDataSource fSource;
  TNxFieldDataLink fLink;
  int fDataChanges = 0, fEditingChanges = 0, fUpdates = 0;
};

TEST_F(DataLinksTest, ADisabledLinkReplaysOneDataChangeWhenEnabled) {
  fLink.SetDataSource(&fSource);
  fLink.SetFieldName(u"NAME");
  ASSERT_EQ(fLink.Field(), fDataSet->FieldByName(u"NAME"));
  fDataChanges = 0;
  fDataSet->Next();
  EXPECT_EQ(fDataChanges, 1);  // enabled: each record change is heard

  fDataChanges = 0;
  TComponentHelper::SetDataLinkEnabled(&fLink, false);
  EXPECT_FALSE(TComponentHelper::GetDataLinkEnabled(&fLink));
  fDataSet->Next();
  fDataSet->Next();
  fDataSet->Prior();
  EXPECT_EQ(fDataChanges, 0);
  TComponentHelper::SetDataLinkEnabled(&fLink, true);
  EXPECT_EQ(fDataChanges, 1);
  TComponentHelper::SetDataLinkEnabled(&fLink, true);  // unchanged: nothing
  EXPECT_EQ(fDataChanges, 1);
}

TEST_F(DataLinksTest, TheDataSetLinkFiresItsEventsOnlyWhileEnabled) {
  TNxDataLink link;
  int changed = 0, scrolled = 0, records = 0;
  link.OnDataSetChanged = [&](TObject*) { ++changed; };
  link.OnDataSetScrolled = [&](Integer) { ++scrolled; };
  link.OnRecordChanged = [&](TObject*, TField*) { ++records; };
  link.SetDataSource(&fSource);
  fDataSet->Next();
  EXPECT_EQ(scrolled, 1);
  link.SetEnabled(false);
  fDataSet->Next();
  fDataSet->Next();
  EXPECT_EQ(scrolled, 1);
  changed = records = 0;
  link.SetEnabled(true);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(records, 1);
  link.SetDataSource(nullptr);
}

TEST_F(DataLinksTest, WhenALinkIsActiveAndWhatItLetsTheControlDo) {
  TNxDataLink datasetLink;
  TNxFieldDataLink unbound;
  TDataSource empty;
  // Without a data source nothing is active; a field link needs a field name and a dataset.
  EXPECT_FALSE(TComponentHelper::IsDataLinkActive(nullptr));
  EXPECT_FALSE(TComponentHelper::IsDataLinkActive(&unbound));
  unbound.SetDataSource(&fSource);
  EXPECT_FALSE(TComponentHelper::IsDataLinkActive(&unbound));
  unbound.SetDataSource(&empty);
  unbound.SetFieldName(u"NAME");
  EXPECT_FALSE(TComponentHelper::IsDataLinkActive(&unbound));
  datasetLink.SetDataSource(&empty);
  EXPECT_TRUE(TComponentHelper::IsDataLinkActive(&datasetLink));
  // With a dataset the field link is active even while the field is not bound (closed).
  fDataSet->Close();
  unbound.SetDataSource(&fSource);
  EXPECT_EQ(unbound.Field(), nullptr);
  EXPECT_TRUE(TComponentHelper::IsDataLinkActive(&unbound));
  EXPECT_TRUE(TComponentHelper::FieldAccessible(&unbound));  // no field bound: shown
  fDataSet->Open();

  // Read-only through the link: a field link only.
  EXPECT_TRUE(TComponentHelper::GetDataLinkReadOnly(nullptr, true));
  EXPECT_FALSE(TComponentHelper::GetDataLinkReadOnly(&unbound, true));
  TComponentHelper::SetDataLinkReadOnly(&unbound, true);
  EXPECT_TRUE(unbound.ReadOnly());
  EXPECT_THROW(TComponentHelper::GetDataLinkReadOnly(&datasetLink, false), EInvalidCast);
  EXPECT_THROW(TComponentHelper::SetDataLinkReadOnly(&datasetLink, true), EInvalidCast);

  // Field-access protection: the dataset hides NOTE.
  TNxFieldDataLink note;
  note.SetDataSource(&fSource);
  note.SetFieldName(u"NOTE");
  EXPECT_FALSE(TComponentHelper::FieldAccessible(&note));
  EXPECT_TRUE(TComponentHelper::FieldAccessible(&unbound));
  EXPECT_FALSE(TComponentHelper::FieldNameAccessible(fDataSet.get(), u"NOTE", u""));
  EXPECT_TRUE(TComponentHelper::FieldObjectAccessible(nullptr, nullptr));
  // A multi-line grid column asks the same for its links and fields.
  nx_nvcl::TNxMultiGridColumn column(nullptr);
  EXPECT_FALSE(column.DataProtectionAccessible(&note));
  EXPECT_TRUE(column.DataProtectionAccessible(&unbound));
  EXPECT_FALSE(column.DataProtectionAccessible(fDataSet.get(), u"NOTE", u""));
  EXPECT_TRUE(column.DataProtectionAccessible(fDataSet.get(), u"NAME", u""));
  EXPECT_FALSE(column.DataProtectionAccessible(fDataSet.get(), fDataSet->FieldByName(u"NOTE")));
  EXPECT_TRUE(column.DataProtectionAccessible(nullptr, nullptr));

  // The caption of a control is its own unless its link is active or it is its name.
  TComponent label(nullptr);
  label.SetName(u"Label1");
  struct {
    TDataLink* Link;
    const char16_t* Text;
    bool Own;
  } const texts[] = {{nullptr, u"label1", false}, {nullptr, u"Suma", true}, {nullptr, u"", false},
                     {&note, u"Suma", false}, {&datasetLink, u"Suma", false}};
  for (const auto& t : texts) EXPECT_EQ(TComponentHelper::IsOwnText(&label, t.Link, t.Text), t.Own) << Narrow(t.Text);
  note.SetDataSource(nullptr);
  unbound.SetDataSource(nullptr);
  datasetLink.SetDataSource(nullptr);
}

TEST_F(DataLinksTest, EditingAndUpdatingThroughTheFieldLink) {
  fLink.SetDataSource(&fSource);
  fLink.SetFieldName(u"NAME");
  EXPECT_TRUE(fLink.CanModify());
  EXPECT_FALSE(fLink.Editing());
  EXPECT_TRUE(fLink.Edit());
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_EQ(fEditingChanges, 1);
  fLink.Modified();
  EXPECT_TRUE(fLink.IsModified());
  fDataSet->Post();  // asks the links for their data
  EXPECT_EQ(fUpdates, 1);
  EXPECT_FALSE(fLink.IsModified());
  EXPECT_FALSE(fLink.Editing());
  EXPECT_EQ(fEditingChanges, 2);
  fLink.SetReadOnly(true);
  EXPECT_FALSE(fLink.CanModify());
  EXPECT_FALSE(fLink.Edit());
  EXPECT_EQ(fDataSet->State(), dsBrowse);
}

TEST_F(DataLinksTest, FocusingAFieldReachesItsControlOnAnInactiveSheet) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TTestPageControl pc(&form, &form, u"C");
  TTestTabSheet first(&form, &pc, u"S");
  TTestTabSheet second(&form, &pc, u"T");
  TWinControl edit(&form);
  edit.SetParent(&second);
  edit.SetBounds(5, 5, 60, 20);
  edit.SetTabStop(true);
  form.ShowForm();
  fLink.SetControl(&edit);
  fLink.SetDataSource(&fSource);
  fLink.SetFieldName(u"NAME");
  fDataSet->FieldByName(u"NAME")->FocusControl();
  EXPECT_EQ(pc.GetActivePage()->GetControl(), &second);
  EXPECT_EQ(fApp.FocusedControl(), &edit);
}

TEST(Bookmarks, OnlyBookmarksOfKnownObjectsGiveTheirObject) {
  TObject object;
  const TBookmark bookmark = CFxBookmark::ObjectToBookmark(&object);
  ASSERT_EQ(bookmark.size(), 8u);
  EXPECT_EQ(CFxBookmark::BookmarkToKnownObject(bookmark), &object);
  const String text = u"Dáta bookmarku nemajú zodpovedajúcu veľkosť.";
  const TBookmark refused[] = {
      TBookmark{1, 2, 3, 4, 5, 6, 7, 8},  // foreign: 8 bytes that name no known object
      TBookmark{1, 2, 3, 4, 5, 6, 7},     // another length
      TBookmark{},
  };
  for (const TBookmark& b : refused) {
    try {
      CFxBookmark::BookmarkToKnownObject(b);
      FAIL() << b.size();
    } catch (const ENxDataSetException& e) {
      EXPECT_EQ(e.Message(), text);
    }
  }
  CFxBookmark::ForgetObject(&object);
  EXPECT_THROW(CFxBookmark::BookmarkToKnownObject(bookmark), ENxDataSetException);
}

TEST_F(DataLinksTest, TheFieldLinkHearsOnlyItsOwnFieldAndHandsOnOnlyAChange) {
  int activeChanges = 0;
  fLink.OnActiveChange = [&](TObject*) { ++activeChanges; };
  fLink.SetDataSource(&fSource);
  fLink.SetFieldName(u"NAME");
  // A change of another field is not this control's business; its own field's change is.
  fDataSet->Edit();
  fDataChanges = fUpdates = activeChanges = 0;
  fDataSet->FieldByName(u"NOTE")->SetAsString(u"y");
  EXPECT_EQ(fDataChanges, 0);
  fDataSet->FieldByName(u"NAME")->SetAsString(u"nové");
  EXPECT_EQ(fDataChanges, 1);
  // Posting without a change by the control asks for no data.
  fDataSet->Post();
  EXPECT_EQ(fUpdates, 0);
  // A change made by the control and then cancelled is no longer pending.
  ASSERT_TRUE(fLink.Edit());
  fLink.Modified();
  fDataSet->Cancel();
  EXPECT_FALSE(fLink.IsModified());
  // Closing lets the field go and tells the control; opening binds it again.
  fDataSet->Close();
  EXPECT_EQ(fLink.Field(), nullptr);
  EXPECT_EQ(activeChanges, 1);
  fDataSet->Open();
  EXPECT_EQ(fLink.Field(), fDataSet->FieldByName(u"NAME"));
  EXPECT_EQ(activeChanges, 2);
  // The same field name again binds nothing anew.
  fDataChanges = 0;
  fLink.SetFieldName(u"NAME");
  EXPECT_EQ(fDataChanges, 0);
}

TEST_F(DataLinksTest, WhileControlsAreDisabledABoundFieldIsToldOnlyWhenTheyAreEnabled) {
  fLink.SetDataSource(&fSource);
  fLink.SetFieldName(u"NAME");
  fDataChanges = 0;
  fDataSet->DisableControls();
  fLink.SetFieldName(u"NOTE");
  fDataSet->Next();
  EXPECT_EQ(fDataChanges, 0);
  fDataSet->EnableControls();
  EXPECT_EQ(fDataChanges, 1);
  EXPECT_EQ(fLink.Field(), fDataSet->FieldByName(u"NOTE"));
  // An inactive link is neither enabled nor switched.
  TNxFieldDataLink inactive;
  EXPECT_FALSE(TComponentHelper::GetDataLinkEnabled(&inactive));
  TComponentHelper::SetDataLinkEnabled(&inactive, false);
  EXPECT_TRUE(inactive.GetEnabled());
  // A change the control made with no field bound asks for nothing and is dropped.
  TNxFieldDataLink unbound;
  int updates = 0;
  unbound.OnUpdateData = [&](TObject*) { ++updates; };
  unbound.SetDataSource(&fSource);  // no field name
  fDataSet->Edit();
  unbound.Modified();
  fDataSet->Post();
  EXPECT_EQ(updates, 0);
  EXPECT_FALSE(unbound.IsModified());
  unbound.SetDataSource(nullptr);
}

TEST_F(DataLinksTest, EnablingTheLinksAgainCatchesUpWithTheEditingState) {
  fLink.SetDataSource(&fSource);
  fLink.SetFieldName(u"NAME");
  TNxDataLink link;
  int editing = 0;
  link.OnEditingChanged = [&](TObject*) { ++editing; };
  link.SetDataSource(&fSource);
  fEditingChanges = 0;
  fLink.SetEnabled(false);
  link.SetEnabled(false);
  fDataSet->Edit();
  EXPECT_EQ(fEditingChanges, 0);
  EXPECT_EQ(editing, 0);
  // The field link keeps its editing state while disabled and is editing once enabled; the
  // dataset link tells its editing state again.
  fLink.SetEnabled(true);
  link.SetEnabled(true);
  EXPECT_TRUE(fLink.Editing());
  EXPECT_EQ(editing, 1);
  fDataSet->Cancel();
  link.SetDataSource(nullptr);
}

TEST(FieldToEvaluatorData, EachFieldTypeGivesItsValue) {
  nx_test::TArrayDataSet ds(nullptr);
  struct TCase {
    const char16_t* Name;
    TFieldType Type;
    Variant Value;
    TFieldType DataType;
    Int64 DataInt;
    double DataDouble;
    const char16_t* DataString;
    bool DataBoolean;
  } const cases[] = {
      {u"S", ftString, Variant(u"abc"), ftString, 0, 0.0, u"abc", false},
      {u"W", ftWideString, Variant(u"čaj"), ftWideString, 0, 0.0, u"čaj", false},
      {u"I", ftInteger, Variant(-7), ftInteger, -7, 0.0, u"", false},
      {u"SM", ftSmallint, Variant(12), ftSmallint, 12, 0.0, u"", false},
      {u"WO", ftWord, Variant(65535), ftWord, 65535, 0.0, u"", false},
      {u"B", ftBoolean, Variant(true), ftBoolean, 0, 0.0, u"", true},
      {u"F", ftFloat, Variant(2.5), ftFloat, 0, 2.5, u"", false},
      {u"C", ftCurrency, Variant(1.25), ftCurrency, 0, 1.25, u"", false},
      {u"D", ftDate, Variant(2.0), ftDate, 0, 2.0, nullptr, false},
      {u"T", ftTime, Variant(0.5), ftTime, 0, 0.5, nullptr, false},
      {u"DT", ftDateTime, Variant(2.5), ftDateTime, 0, 2.5, nullptr, false},
      {u"M", ftMemo, Variant(u"dlhý text"), ftMemo, 0, 0.0, u"dlhý text", false},
      {u"BC", ftBCD, Variant(3.75), ftBCD, 0, 3.75, u"", false},
      {u"L", ftLargeint, Variant(Int64(1) << 40), ftUnknown, 0, 0.0, u"", false},
      // Types of no group: numbers, characters and bytes outside the lists give nothing.
      {u"AI", ftAutoInc, Variant(3), ftUnknown, 0, 0.0, u"", false},
      {u"FC", ftFixedChar, Variant(u"xy"), ftUnknown, 0, 0.0, u"", false},
      {u"BT", ftBytes, Variant(u"xy"), ftUnknown, 0, 0.0, u"", false},
      {u"VA", ftVariant, Variant(5), ftUnknown, 0, 0.0, u"", false},
  };
  for (const TCase& c : cases) {
    const bool sized = c.Type == ftString || c.Type == ftWideString || c.Type == ftFixedChar || c.Type == ftBytes;
    ds.FieldDefs().Add(c.Name, c.Type, sized ? 10 : 0);
  }
  ds.Open();
  ds.Append();
  for (const TCase& c : cases) ds.FieldByName(c.Name)->SetValue(c.Value);
  ds.Post();
  for (const TCase& c : cases) {
    TField* field = ds.FieldByName(c.Name);
    const TFieldToEvaluatorData d = FieldToEvaluatorData(field);
    EXPECT_EQ(d.DataType, c.DataType) << Narrow(c.Name);
    EXPECT_EQ(d.DataInt, c.DataInt) << Narrow(c.Name);
    EXPECT_EQ(d.DataDouble, c.DataDouble) << Narrow(c.Name);
    EXPECT_EQ(d.DataString, c.DataString ? String(c.DataString) : field->AsString()) << Narrow(c.Name);
    EXPECT_EQ(d.DataBoolean, c.DataBoolean) << Narrow(c.Name);
  }
  const TFieldToEvaluatorData none = FieldToEvaluatorData(nullptr);
  EXPECT_EQ(none.DataType, ftUnknown);
  EXPECT_TRUE(none.DataString.empty());
  ds.Close();
}

TEST(Bookmarks, OnlyAnEightByteBookmarkHoldsAnObject) {
  const TBookmark eight{1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(CFxBookmark::BookmarkToObject(eight), NativeUInt(1));
  const TBookmark max(8, 0xFF);
  EXPECT_EQ(CFxBookmark::BookmarkToObject(max), ~NativeUInt(0));
  for (size_t n : {size_t(0), size_t(7), size_t(9), size_t(16)}) {
    try {
      CFxBookmark::BookmarkToObject(TBookmark(n, 1));
      FAIL() << n;
    } catch (const ENxDataSetException& e) {
      EXPECT_EQ(e.Message(), u"Dáta bookmarku nemajú zodpovedajúcu veľkosť.");
    }
  }
}

}  // namespace
}  // namespace nvcl_test
