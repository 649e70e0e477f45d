// The lookup list of the data grid's editor: a lookup column drops down the lookup dataset's
// rows with the record's key chosen, a choice (also between rows that show the same text)
// writes its key into the record's key field, cancelling or a read-only grid writes nothing,
// the lookup dataset stays where it was, and the dropped list's picture.
#include "platform/widgets/kernel/Forms.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <optional>

namespace dbgrid_test {
namespace lookup_test {

using nx_widgets::TUserInput;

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
  // F2 on the grid: the editor of the current column.
  TDBGridInplaceEdit* Editor() {
    if (!fGrid.EditorMode()) TUserInput::PressKey(VK_F2);
    return dynamic_cast<TDBGridInplaceEdit*>(fGrid.InplaceEditor());
  }
  void Key(Word AKey, TShiftState AShift = 0) { TUserInput::PressKey(AKey, AShift); }
  void DropDown() { Key(VK_DOWN, nx_widgets::ssAlt); }
  // A press on AItem of the list, which selects it; the release at AUp of the list (AItem's
  // middle when not given).
  void ClickItem(TPopupDataList& AList, int AItem, std::optional<TPoint> AUp = std::nullopt) {
    fApp.AdvanceClock(1000);
    const TRect item = AList.ItemRect(AItem);
    const TPoint at{item.Left + 5, (item.Top + item.Bottom) / 2};
    TUserInput::MouseDown(AList, at.X, at.Y);
    EXPECT_EQ(AList.ItemIndex(), AItem);
    const TPoint up = AUp.value_or(at);
    TUserInput::MouseUp(AList, up.X, up.Y);
  }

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
  DropDown();
  ASSERT_TRUE(editor->ListVisible());
  TPopupDataList* list = editor->DataList();
  EXPECT_EQ(list->ListSource(), &editor->LookupSource());
  EXPECT_EQ(list->Items(), (std::vector<String>{u"Row 1", u"Row 2", u"Row 3", u"Row 2"}));
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->KeyValue().AsInteger(), 3);

  // Down twice to the last row ("Row 2" again, key 4); Enter writes key 4, not 2.
  Key(VK_DOWN);
  EXPECT_EQ(list->ItemIndex(), 3);
  Key(VK_RETURN);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(fRef->AsInteger(), 4);
  EXPECT_EQ(list->ListSource(), nullptr) << "the list lets its source go";
  EXPECT_EQ(editor->LookupSource().DataSet(), nullptr);
  EXPECT_EQ(fNames->FieldByName(u"ID")->AsInteger(), 1) << "the lookup dataset did not move";
  // Posting the record (Up on the only record) keeps the chosen key.
  Key(VK_UP);
  EXPECT_EQ(fTable->State(), dsBrowse);
  fTable->First();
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
    DropDown();
    ASSERT_TRUE(editor->ListVisible());
    TPopupDataList* list = editor->DataList();
    ASSERT_GE(list->ItemRect(c.Item).Top, 0) << "row " << c.Item << " in view";
    ClickItem(*list, c.Item);
    EXPECT_TRUE(editor->Focused());
    EXPECT_FALSE(editor->ListVisible()) << c.Item;
    EXPECT_EQ(fRef->AsInteger(), c.Key) << c.Item;
  }
  // A button let go outside the list chooses nothing and leaves it open.
  DropDown();
  TPopupDataList* list = editor->DataList();
  ClickItem(*list, 3, TPoint{-5, -5});
  EXPECT_TRUE(editor->ListVisible());
  EXPECT_EQ(fRef->AsInteger(), 2);
  Key(VK_ESCAPE);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(fRef->AsInteger(), 2);
  fTable->Cancel();
}

TEST_F(DBGridLookupTest, CancelledOrReadOnlyChoicesWriteNothing) {
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // Escape closes without a change.
  DropDown();
  TPopupDataList* list = editor->DataList();
  Key(VK_UP);
  Key(VK_ESCAPE);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_EQ(fRef->AsInteger(), 3);
  EXPECT_EQ(fTable->State(), dsBrowse);

  // A read-only grid: the choice is not written.
  fGrid.SetReadOnly(true);
  DropDown();
  ASSERT_TRUE(editor->ListVisible());
  Key(VK_UP);
  ASSERT_EQ(list->ItemIndex(), 1);
  Key(VK_RETURN);
  EXPECT_EQ(fRef->AsInteger(), 3);
  EXPECT_EQ(fTable->State(), dsBrowse);
  fGrid.SetReadOnly(false);

  // A key that no lookup row has: nothing chosen; accepting keeps the key.
  fTable->Edit();
  fRef->SetAsInteger(9);
  DropDown();
  ASSERT_TRUE(editor->ListVisible());
  EXPECT_EQ(list->ItemIndex(), -1);
  Key(VK_RETURN);
  EXPECT_EQ(fRef->AsInteger(), 9);
  fTable->Cancel();
}

TEST_F(DBGridLookupTest, OtherColumnsKeepThePickList) {
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->UseDataList());
  fGrid.Columns().Items(0)->PickList().Add(u"a");
  Key(VK_ESCAPE);  // the editor hides; Left then moves the grid's column
  Key(VK_LEFT);
  ASSERT_EQ(fGrid.SelectedField(), fRef);
  editor = Editor();
  EXPECT_FALSE(editor->UseDataList());
  EXPECT_EQ(editor->EditStyle(), TEditStyle::esPickList);
  EXPECT_EQ(editor->ActiveList(), editor->PickList());
}

TEST_F(DBGridLookupTest, TheDroppedListsPicture) {
  fForm.SetColor(nx_graphics::clWhite);
  TDBGridInplaceEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  DropDown();
  ASSERT_NE(editor->DataList()->Parent(), nullptr);
  auto* popup = static_cast<nx_widgets::TWinControl*>(editor->DataList()->Parent());
  EXPECT_EQ(popup->Height(), 4 * editor->DataList()->ItemHeight() + 4);
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(*popup), "dbgrid_lookup_list"));
  Key(VK_ESCAPE);
  EXPECT_FALSE(editor->ListVisible());
}

}  // namespace lookup_test
}  // namespace dbgrid_test
