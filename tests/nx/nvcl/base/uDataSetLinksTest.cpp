// Data links: the switchable field link drops its events while disabled and replays one
// data change when enabled again; the component helpers' link services; field-access
// protection; editing through the field link; focusing the control of a field across tab
// sheets; objects behind bookmarks, foreign bookmarks refused.
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/objects/iDataSet.h"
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

}  // namespace
}  // namespace nvcl_test
