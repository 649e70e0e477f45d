// The lookup list of the data grid's editor: a lookup column drops down the lookup dataset's
// rows with the record's key chosen, a choice (also between rows that show the same text)
// writes its key into the record's key field, cancelling or a read-only grid writes nothing,
// the lookup dataset stays where it was, and the dropped list's picture.
#include "platform/widgets/kernel/Forms.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

namespace dbgrid_test {
namespace lookup_test {

class DBGridLookupTest : public DBGridTest {
 protected:
  void SetUp() override {
    DBGridTest::SetUp();
    // The lookup rows: two of them show the same name.
    fNames = NumberedTable(4);
    fNames->Last();
    fNames->Edit();
    fNames->FieldByName(u"NAME")->SetAsString(u"Row 2");
    fNames->Post();
    fNames->First();
    fTable.reset(NxCreate<TMtMemoryData>(nullptr));
    fRef = new TIntegerField;
    fRef->SetFieldName(u"REF");
    fRef->SetDataSet(fTable.get());
    fName = new TWideStringField;
    fName->SetFieldName(u"REF_NAME");
    fName->SetSize(20);
    fName->SetFieldKind(fkLookup);
    fName->SetLookupDataSet(fNames.get());
    fName->KeyFields = u"REF";
    fName->LookupKeyFields = u"ID";
    fName->LookupResultField = u"NAME";
    fName->SetDataSet(fTable.get());
    fTable->Open();
    fTable->AppendRecord({Variant(3)});
    fTable->First();
    fSource.SetDataSet(fTable.get());
    fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgEditing));
    fGrid.SetDataSource(&fSource);
    Place(fGrid, 300, 150);
    fGrid.SetSelectedField(fName);
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    fTable.reset();
    DBGridTest::TearDown();
  }
  TDBGridInplaceEdit* Editor() {
    fGrid.ShowInplaceEditor();
    return dynamic_cast<TDBGridInplaceEdit*>(fGrid.InplaceEditor());
  }
  void Key(TDBGridInplaceEdit* AEditor, Word AKey, TShiftState AShift = 0) { AEditor->KeyDown(AKey, AShift); }

  TOwnedPtr<TMtMemoryData> fNames;
  TIntegerField* fRef = nullptr;
  TWideStringField* fName = nullptr;
};

TEST_F(DBGridLookupTest, TheListChoosesByKeyEvenBetweenEqualTexts) {
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->EditStyle(), TEditStyle::esPickList);
  EXPECT_TRUE(editor->UseDataList());
  ASSERT_NE(editor->DataList(), nullptr);
  EXPECT_EQ(editor->ActiveList(), editor->DataList());

  // Alt+Down drops the lookup rows down with the record's key chosen.
  Key(editor, VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  TPopupDataList* list = editor->DataList();
  EXPECT_EQ(list->ListSource(), &editor->LookupSource());
  EXPECT_EQ(list->Items(), (std::vector<String>{u"Row 1", u"Row 2", u"Row 3", u"Row 2"}));
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->KeyValue().AsInteger(), 3);

  // Down twice to the last row ("Row 2" again, key 4); Enter writes key 4, not 2.
  Key(editor, VK_DOWN);
  EXPECT_EQ(list->ItemIndex(), 3);
  Key(editor, VK_RETURN);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(fRef->AsInteger(), 4);
  EXPECT_EQ(list->ListSource(), nullptr) << "the list lets its source go";
  EXPECT_EQ(editor->LookupSource().DataSet(), nullptr);
  EXPECT_EQ(fNames->FieldByName(u"ID")->AsInteger(), 1) << "the lookup dataset did not move";
  // Posting the record keeps the chosen key.
  fGrid.DataLink().UpdateRecord();
  fTable->Post();
  EXPECT_EQ(fRef->AsInteger(), 4);
}

// A click chooses the row under it while the editor keeps the focus; letting the button go
// inside the list writes that row's key.
TEST_F(DBGridLookupTest, AClickInTheListChoosesTheRowUnderIt) {
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  struct TCase {
    int Item;
    Integer Key;
  };
  // The last row shows the same text as the second: the click writes the key of the row
  // clicked, either way.
  for (const TCase c : {TCase{3, 4}, TCase{1, 2}}) {
    editor->DropDown();
    ASSERT_TRUE(editor->ListVisible());
    TPopupDataList* list = editor->DataList();
    const TRect item = list->ItemRect(c.Item);
    ASSERT_GE(item.Top, 0) << "row " << c.Item << " in view";
    const auto at = PointToLParam(item.Left + 5, (item.Top + item.Bottom) / 2);
    list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(list->ItemIndex(), c.Item);
    list->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(editor->ListVisible()) << c.Item;
    EXPECT_EQ(fRef->AsInteger(), c.Key) << c.Item;
  }
  // A button let go outside the list chooses nothing and leaves it open.
  editor->DropDown();
  TPopupDataList* list = editor->DataList();
  const TRect first = list->ItemRect(3);
  list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(first.Left + 5, first.Top + 2));
  list->Perform(WM_LBUTTONUP, 0, PointToLParam(-5, -5));
  EXPECT_TRUE(editor->ListVisible());
  EXPECT_EQ(fRef->AsInteger(), 2);
  editor->CloseUp(false);
  EXPECT_EQ(fRef->AsInteger(), 2);
  fTable->Cancel();
}

TEST_F(DBGridLookupTest, CancelledOrReadOnlyChoicesWriteNothing) {
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // Escape closes without a change.
  editor->DropDown();
  TPopupDataList* list = editor->DataList();
  Key(editor, VK_UP);
  Key(editor, VK_ESCAPE);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(fRef->AsInteger(), 3);
  EXPECT_EQ(fTable->State(), dsBrowse);

  // A read-only grid: the choice is not written.
  fGrid.SetReadOnly(true);
  editor->DropDown();
  list->SetItemIndex(1);
  editor->CloseUp(true);
  EXPECT_EQ(fRef->AsInteger(), 3);
  EXPECT_EQ(fTable->State(), dsBrowse);
  fGrid.SetReadOnly(false);

  // A key that no lookup row has: nothing chosen; accepting keeps the key.
  fTable->Edit();
  fRef->SetAsInteger(9);
  editor->DropDown();
  EXPECT_EQ(list->ItemIndex(), -1);
  editor->CloseUp(true);
  EXPECT_EQ(fRef->AsInteger(), 9);
  fTable->Cancel();
}

TEST_F(DBGridLookupTest, OtherColumnsKeepThePickList) {
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->UseDataList());
  fGrid.Columns().Items(0)->PickList().Add(u"a");
  fGrid.SetSelectedField(fRef);
  editor = Editor();
  EXPECT_FALSE(editor->UseDataList());
  EXPECT_EQ(editor->EditStyle(), TEditStyle::esPickList);
  EXPECT_EQ(editor->ActiveList(), editor->PickList());
}

TEST_F(DBGridLookupTest, TheDroppedListsPicture) {
  fForm.SetColor(nx_graphics::clWhite);
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->DropDown();
  ASSERT_NE(editor->DataList()->Parent(), nullptr);
  auto* popup = static_cast<nx_widgets::TWinControl*>(editor->DataList()->Parent());
  EXPECT_EQ(popup->Height(), 4 * editor->DataList()->ItemHeight() + 4);
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(*popup), "dbgrid_lookup_list"));
  editor->CloseUp(false);
}

}  // namespace lookup_test
}  // namespace dbgrid_test
