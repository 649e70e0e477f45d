// The data grid's multi-select and delete: selecting by ids on a data dataset, the empty
// list that means all rows, one report for a bulk change, inverting, walking among the
// selected rows, the id lists (also of a paging dataset), the navigator's questions, the
// range keys and the title sort of an object dataset, and the delete command with its
// questions, the per-record confirmation, Cancel in the middle of a batch and the
// validation handler cleared afterwards.
#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/objects/rows/uDataItems.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/uGenericsSpecializedCollections.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "platform/os/Messages.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"
#include "tests/support/RecordingProfiler.h"

namespace nvcl_test {
namespace uNxDBGridSelectTest {

using nx_test::TTestDataDataSet;

class NxDBGridSelectTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 360, 240);
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    if (fGrid) {
      fGrid->AfterSelectionChanged = nullptr;
      fGrid->SetDataSource(nullptr);
    }
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  // A grid in multi-select over ADataSet on the shown form; with AFields, columns of those
  // fields 100 pixels wide.
  TNxDBGrid& Open(TDataSet* ADataSet, const std::vector<String>& AFields = {}) {
    fSource.SetDataSet(ADataSet);
    fGrid = new TNxDBGrid(&fForm);
    for (const String& field : AFields) {
      TColumn* column = fGrid->Columns().Add();
      column->SetFieldName(field);
      column->SetWidth(100);
    }
    fGrid->SetParent(&fForm);
    fGrid->SetBounds(0, 0, 340, 220);
    fGrid->SetDataSource(&fSource);
    fGrid->SetMultiSelect(true);
    fForm.Show();
    fApp.ProcessMessages();
    return *fGrid;
  }
  // A data dataset of ARows rows named "R1" ... ; ids "0000000001" ...
  TTestDataDataSet& Data(int ARows) {
    for (int i = 1; i <= ARows; ++i) fData->AddRow(Format(u"R%d", {i}), IntToStr(i));
    fData->Open();
    fData->First();
    return *fData;
  }
  TOwnedPtr<TNxMemoryDataset> Memory(int ARows) {
    TOwnedPtr<TNxMemoryDataset> t(NxCreate<TNxMemoryDataset>(nullptr));
    t->FieldDefs().Add(u"N", ftInteger);
    t->Open();
    for (int i = 1; i <= ARows; ++i) t->AppendRecord({Variant(i)});
    t->First();
    return t;
  }
  static String Id(int ARow) { return Format(u"%.10d", {ARow}); }
  // AObjects over the item class of AWorld with ARows stored objects "N1" ... (quantity the
  // row number); not yet opened.
  static void FillObjects(TNxObjectDataSet& AObjects, nx_test::TItemWorld& AWorld, int ARows) {
    AObjects.SetBusinessObjectCLSIDValue(ZUDGuid::Pack(nx_test::kItemClass));
    auto space = AWorld.SpaceIntf();
    AObjects.SetOnGetObjectSpaceValue([space](TObject*) { return space; });
    for (int i = 1; i <= ARows; ++i)
      AObjects.AddMoniker(nx_test::MonikerOf(AWorld.Stored(Id(i), Format(u"N%d", {i}), IntToStr(i))));
  }
  // The names of the selected rows of the data dataset, in dataset order.
  String SelectedNames() {
    String r;
    for (Integer i = 0; i < fData->Collection()->GetCount(); ++i) {
      TNxDataItem* item = fData->Row(i);
      if (fGrid->SelectedRows().Contains(BookmarkOf(item))) r += (r.empty() ? u"" : u",") + fData->Row(i)->GetKey();
    }
    return r;
  }
  TBytes BookmarkOf(TNxDataItem* AItem) {
    const TBookmark here = fData->GetBookmark();
    fData->SetDataBookmark(AItem);
    TBytes b = fData->GetBookmark();
    fData->GotoBookmark(here);
    return b;
  }
  // Every message box and confirmation answered by AAnswer; their texts collected.
  void AnswerBoxes(std::function<int(TNCLMessageBoxForm&)> AAnswer) {
    fApp.SetModalHook([this, AAnswer](TCustomForm& AForm) {
      if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm)) {
        fTexts.push_back(box->MessageLabel()->Caption());
        if (auto* result = dynamic_cast<TNxConfirmationResultMessageForm*>(box))
          fTexts.push_back(result->ResultLabel()->Caption());
        box->SetModalResult(AAnswer(*box));
      }
    });
  }

  TImageListRegistry fRegistry;
  TForm fForm{nullptr};
  nx_test::TDataSetScope fDataScope;
  TTestDataDataSet* fData = fDataScope.d;
  TDataSource fSource{nullptr};
  TNxDBGrid* fGrid = nullptr;
  std::vector<String> fTexts;
};

// ---- selecting

TEST_F(NxDBGridSelectTest, SelectByIdsOnADataDataSet) {
  auto& grid = Open(&Data(250));
  TStringList ids;
  for (int row : {200, 3, 77, 999}) ids.Add(Id(row));  // 999 is no row
  EXPECT_EQ(grid.SelectRows(&ids), 3);
  EXPECT_EQ(SelectedNames(), u"R3,R77,R200");
  EXPECT_EQ(grid.SelectRows(Id(5) + u";" + Id(6)), 5);
  // The empty list means all rows.
  EXPECT_EQ(grid.SelectRows(String()), 250);
  EXPECT_EQ(grid.UnselectAll(), 0);
  EXPECT_EQ(grid.SelectAll(), 250);
}

TEST_F(NxDBGridSelectTest, ABulkChangeIsReportedOnce) {
  auto& grid = Open(&Data(8));
  int reports = 0;
  Integer lastCount = -1;
  grid.AfterSelectionChanged = [&](TObject*, TStrings* AList) {
    ++reports;
    lastCount = AList->Count();
  };
  grid.SelectAll();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(lastCount, 8);
  // Outside any bracket each change reports at once.
  grid.SelectedRows().SetCurrentRowSelected(false);
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(lastCount, 7);
  grid.BeginSelectedRowsChange();
  grid.BeginSelectedRowsChange();
  grid.SelectedRows().SetCurrentRowSelected(true);
  grid.EndSelectedRowsChange();
  EXPECT_EQ(reports, 2);
  grid.EndSelectedRowsChange();
  EXPECT_EQ(reports, 3);
  EXPECT_THROW(grid.EndSelectedRowsChange(), EAssertionFailed);
}

TEST_F(NxDBGridSelectTest, InvertAllAndNone) {
  auto& grid = Open(&Data(6));
  EXPECT_EQ(grid.InvertSelectedRows(), 6);  // nothing selected: all
  EXPECT_EQ(grid.InvertSelectedRows(), 0);  // all selected: none
  TStringList ids;
  ids.Add(Id(2));
  ids.Add(Id(5));
  grid.SelectRows(&ids);
  EXPECT_EQ(grid.InvertSelectedRows(), 4);
  EXPECT_EQ(SelectedNames(), u"R1,R3,R4,R6");
}

TEST_F(NxDBGridSelectTest, CommonDataSetSelectsEveryRowWhateverTheIds) {
  auto memory = Memory(5);
  auto& grid = Open(memory.get());
  memory->MoveBy(2);
  TStringList ids;
  ids.Add(u"0000000001");
  // Ids are matched only against data items: every row.
  EXPECT_EQ(grid.SelectRows(&ids), 5);
  EXPECT_EQ(memory->FieldByName(u"N")->AsInteger(), 3);  // back where it was
  EXPECT_EQ(grid.InvertSelectedRows(), 0);
  EXPECT_EQ(grid.InvertSelectedRows(), 5);
  // Deselecting all of a dataset that is not a data dataset answers the count before.
  EXPECT_EQ(grid.UnselectAll(), 5);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

TEST_F(NxDBGridSelectTest, SelectRowsFromParams) {
  auto& grid = Open(&Data(4));
  TNxParameters empty;
  EXPECT_EQ(grid.SelectRowsFromParams(&empty), 0);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
  TNxParameters numbers;
  numbers.New<TNxIntegerParameter>(u"A")->SetAsInteger(1);
  EXPECT_THROW(grid.SelectRowsFromParams(&numbers), NxError);
  TNxParameters ids;
  ids.New<TNxStringParameter>(u"A")->SetAsString(Id(4));
  EXPECT_EQ(grid.SelectRowsFromParams(&ids), 1);
  EXPECT_EQ(SelectedNames(), u"R4");
  // The navigator's form: exactly these rows.
  TNxParameters other;
  other.New<TNxStringParameter>(u"A")->SetAsString(Id(2));
  grid.SelectRows(&other);
  EXPECT_EQ(SelectedNames(), u"R2");
  EXPECT_EQ(grid.GetSelectedRowCount(), 1);
  // Deselect by ids.
  grid.SelectAll();
  EXPECT_EQ(grid.UnSelectRows(&ids), 3);
  EXPECT_EQ(SelectedNames(), u"R1,R2,R3");
}

TEST_F(NxDBGridSelectTest, WalkAmongSelectedRows) {
  auto& grid = Open(&Data(8));
  TStringList ids;
  for (int row : {2, 5, 7}) ids.Add(Id(row));
  grid.SelectRows(&ids);
  fData->First();
  EXPECT_TRUE(grid.GotoNextBookmark());
  EXPECT_EQ(fData->Current()->GetKey(), u"R2");
  EXPECT_TRUE(grid.GotoNextBookmark());
  EXPECT_EQ(fData->Current()->GetKey(), u"R5");
  EXPECT_TRUE(grid.GotoNextBookmark());
  EXPECT_TRUE(!grid.GotoNextBookmark());  // R7 is the last
  EXPECT_EQ(fData->Current()->GetKey(), u"R7");
  EXPECT_TRUE(grid.GotoPrevBookmark());
  EXPECT_EQ(fData->Current()->GetKey(), u"R5");
  fData->Last();
  EXPECT_TRUE(grid.GotoPrevBookmark());  // from an unselected row
  EXPECT_EQ(fData->Current()->GetKey(), u"R7");
}

TEST_F(NxDBGridSelectTest, IdListsFromTheSelection) {
  auto& grid = Open(&Data(5));
  TStringList list;
  fData->MoveBy(3);
  grid.FillListFromSelectedRows(&list, false);
  EXPECT_EQ(list.Count(), 0);
  grid.FillStringsFromSelectedRows(&list);  // the current row when nothing is selected
  EXPECT_EQ(list.CommaText(), Id(4));
  TStringList ids;
  ids.Add(Id(1));
  ids.Add(Id(3));
  grid.SelectRows(&ids);
  grid.FillStringsFromSelectedRows(&list);
  list.Sort();
  EXPECT_EQ(list.CommaText(), Id(1) + u"," + Id(3));
  String joined;
  grid.FillStringFromSelectedRows(joined, false);
  EXPECT_EQ(joined.size(), 21u);
  EXPECT_NE(joined.find(u";"), String::npos);
  EXPECT_THROW(grid.FillListFromSelectedRows(static_cast<TStrings*>(nullptr), false), EAssertionFailed);
}

// The lists in the dataset's order and of the current row, on a data dataset and on another
// dataset: items, their ids, bookmarks, the parameter members.
TEST_F(NxDBGridSelectTest, SortedAndCurrentRowLists) {
  auto& grid = Open(&Data(6));
  auto keys = [](const TIntfPtr<INxDataItemList>& AItems) {
    String r;
    for (Integer i = 0; i < AItems->GetCount(); ++i) r += (i ? u"," : u"") + AItems->GetItem(i)->GetKey();
    return r;
  };
  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  TIntfPtr<INxBookmarkList> marks = NxCreate<TNxBookmarkList>();
  TStringList ids;
  fData->MoveBy(2);
  // Nothing selected: the current row.
  grid.FillSortedListFromSelectedRows(items.get());
  EXPECT_EQ(keys(items), u"R3");
  grid.FillListFromSelectedRows(items.get(), false);
  EXPECT_EQ(items->GetCount(), 0);
  grid.FillListFromSelectedRows(items.get(), true);
  EXPECT_EQ(keys(items), u"R3");
  grid.FillSortedStringsFromSelectedRows(&ids);
  EXPECT_EQ(ids.CommaText(), Id(3));
  grid.FillSortedListFromSelectedRows(marks.get());
  ASSERT_EQ(marks->GetCount(), 1);
  EXPECT_EQ(marks->GetItem(0), fData->GetBookmark());
  EXPECT_EQ(keys(grid.GetSelectedOrCurrentRows(false)), u"R3");

  // Rows 6, 2 and 4 selected in that order: the sorted lists follow the dataset.
  for (int row : {6, 2, 4}) grid.SelectedRows().AddItem(BookmarkOf(fData->Row(row - 1)));
  grid.FillSortedListFromSelectedRows(items.get());
  EXPECT_EQ(keys(items), u"R2,R4,R6");
  grid.FillSortedListFromSelectedRows(&ids);
  EXPECT_EQ(ids.CommaText(), Id(2) + u"," + Id(4) + u"," + Id(6));
  grid.FillSortedStringsFromSelectedRows(&ids);
  EXPECT_EQ(ids.CommaText(), Id(2) + u"," + Id(4) + u"," + Id(6));
  grid.FillSortedListFromSelectedRows(marks.get());
  ASSERT_EQ(marks->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(marks->GetItem(i), BookmarkOf(fData->Row(2 * i + 1)));
  grid.FillListFromSelectedRows(items.get(), true);
  EXPECT_EQ(items->GetCount(), 3);
  grid.FillListFromSelectedRows(marks.get(), false);
  EXPECT_EQ(marks->GetCount(), 3);
  EXPECT_EQ(keys(grid.GetSelectedOrCurrentRows(false)), u"R2,R4,R6");
  EXPECT_EQ(keys(grid.GetSelectedOrCurrentRows(true)), u"R3");
  grid.FillListFromCurrentRow(items.get());
  EXPECT_EQ(keys(items), u"R3");
  grid.FillListFromCurrentRow(&ids);
  EXPECT_EQ(ids.CommaText(), Id(3));

  // The ids of bookmarks need an object dataset: a plain data dataset refuses.
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  EXPECT_THROW(grid.SelectedToParam(params->GetOrCreateParam(dtList, u"IDs")), EInvalidCast);
  EXPECT_THROW(grid.SelectedToParam(nullptr), EAssertionFailed);
  EXPECT_THROW(grid.FillSortedListFromSelectedRows(static_cast<INxBookmarkList*>(nullptr)), EAssertionFailed);
}

// The id lists in the other containers, the monikers and the parameter members, on an object
// dataset whose rows are stored objects.
TEST_F(NxDBGridSelectTest, IdsMonikersAndParameterMembersOfAnObjectDataSet) {
  nx_test::TItemWorld world;
  TOwnedPtr<TNxObjectDataSet> objects(NxCreateOwned<TNxObjectDataSet>(nullptr));
  FillObjects(*objects, world, 5);
  objects->Open();
  auto& grid = Open(objects.get());
  std::vector<TBytes> rows;
  for (objects->First(); !objects->Eof(); objects->Next()) rows.push_back(objects->GetBookmark());
  objects->First();
  objects->MoveBy(1);

  TIntfPtr<INxList<String>> list = CFxCollectionsFactory<String>::NewList();
  TIntfPtr<INxHashSet<String>> set = CFxHashSetFactory<String>::New();
  TIntfPtr<INxListOfMonikers> monikers = CFxCollectionsFactory<TIntfPtr<INxBusinessMoniker>>::NewList();
  TList references;
  auto sorted = [](TArray<String> AIds) {
    std::sort(AIds.begin(), AIds.end());
    String r;
    for (const String& id : AIds) r += (r.empty() ? u"" : u",") + id;
    return r;
  };
  auto monikerIds = [&] {
    TArray<String> ids;
    for (Integer i = 0; i < monikers->GetCount(); ++i) ids.push_back(monikers->GetItem(i)->GetOID());
    return ids;
  };

  // Nothing selected: the current row with AUseRowSelect, nothing without it.
  list->Add(u"old");
  grid.FillListFromSelectedRows(list.get(), false);
  EXPECT_EQ(list->GetCount(), 0);
  grid.FillListFromSelectedRows(list.get(), true);
  EXPECT_EQ(sorted(list->ToArray()), Id(2));
  grid.FillListFromSelectedRows(set.get(), true);
  EXPECT_EQ(sorted(set->ToArray()), Id(2));
  grid.FillListFromSelectedRows(monikers.get(), true);
  EXPECT_EQ(sorted(monikerIds()), Id(2));
  grid.FillListFromSelectedRows(&references, true);
  ASSERT_EQ(references.Count(), 1);
  EXPECT_EQ(static_cast<TNxDataItem*>(references.Get(0))->ID(), Id(2));
  grid.FillListFromCurrentRow(list.get());
  EXPECT_EQ(sorted(list->ToArray()), Id(2));
  INxValueListPtr values = grid.GetSelectedIDs();
  ASSERT_EQ(values->GetCount(), 1);
  EXPECT_EQ(values->GetItem(0)->GetAsString(), Id(2));

  // Rows 5, 1 and 3 selected: the plain lists hold them in any order, the sorted ones in the
  // dataset's; the sorted monikers are appended to what the list held.
  for (int row : {5, 1, 3}) grid.SelectedRows().AddItem(rows[size_t(row - 1)]);
  const String expected = Id(1) + u"," + Id(3) + u"," + Id(5);
  grid.FillListFromSelectedRows(list.get(), true);
  EXPECT_EQ(sorted(list->ToArray()), expected);
  grid.FillListFromSelectedRows(set.get(), false);
  EXPECT_EQ(sorted(set->ToArray()), expected);
  grid.FillListFromSelectedRows(monikers.get(), false);
  EXPECT_EQ(sorted(monikerIds()), expected);
  grid.FillListFromSelectedRows(&references, false);
  EXPECT_EQ(references.Count(), 3);
  values = grid.GetSelectedIDs();
  TArray<String> valueIds;
  for (Integer i = 0; i < values->GetCount(); ++i) valueIds.push_back(values->GetItem(i)->GetAsString());
  EXPECT_EQ(sorted(valueIds), expected);

  grid.FillSortedListFromSelectedRows(list.get());
  EXPECT_EQ(list->ToArray(), (TArray<String>{Id(1), Id(3), Id(5)}));
  grid.FillSortedListFromSelectedRows(&references);
  ASSERT_EQ(references.Count(), 3);
  EXPECT_EQ(static_cast<TNxDataItem*>(references.Get(2))->ID(), Id(5));
  monikers->Clear();
  monikers->Add(nx_test::MonikerOf(world.Stored(Id(9), u"N9", u"9")));
  grid.FillSortedListFromSelectedRows(monikers.get());
  EXPECT_EQ(monikerIds(), (TArray<String>{Id(9), Id(1), Id(3), Id(5)}));

  // The parameter keeps its members and gets one string member per selected row.
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  TNxParameter* param = params->GetOrCreateParam(dtList, u"IDs");
  param->NewFromDataType(dtString, u"kept")->SetAsString(u"x");
  grid.SelectedToParam(param);
  TArray<String> members;
  for (Integer i = 0; i < param->AsList()->Count(); ++i) members.push_back(param->Params(i)->GetAsString());
  EXPECT_EQ(sorted(members), expected + u",x");

  for (auto fill : {std::function<void()>([&] { grid.FillListFromSelectedRows(static_cast<INxList<String>*>(nullptr), true); }),
                    std::function<void()>([&] { grid.FillListFromSelectedRows(static_cast<TList*>(nullptr), true); }),
                    std::function<void()>([&] { grid.FillSortedListFromSelectedRows(static_cast<INxListOfMonikers*>(nullptr)); })})
    EXPECT_THROW(fill(), EAssertionFailed);
  grid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
}

TEST_F(NxDBGridSelectTest, SortedBookmarksOfAnotherDataSetWalkItsRows) {
  TOwnedPtr<TNxMemoryDataset> table = Memory(5);
  auto& grid = Open(table.get());
  TIntfPtr<INxBookmarkList> marks = NxCreate<TNxBookmarkList>();
  // Nothing selected: the current bookmark; the data-item lists stay empty.
  table->MoveBy(1);
  grid.FillSortedListFromSelectedRows(marks.get());
  ASSERT_EQ(marks->GetCount(), 1);
  EXPECT_EQ(marks->GetItem(0), table->GetBookmark());
  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  grid.FillSortedListFromSelectedRows(items.get());
  EXPECT_EQ(items->GetCount(), 0);
  // Rows 4 and 1 selected: in the table's order.
  std::vector<TBytes> rows;
  for (table->First(); !table->Eof(); table->Next()) rows.push_back(table->GetBookmark());
  grid.SelectedRows().AddItem(rows[3]);
  grid.SelectedRows().AddItem(rows[0]);
  grid.FillSortedListFromSelectedRows(marks.get());
  ASSERT_EQ(marks->GetCount(), 2);
  EXPECT_EQ(marks->GetItem(0), rows[0]);
  EXPECT_EQ(marks->GetItem(1), rows[3]);
  grid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
}

TEST_F(NxDBGridSelectTest, RefreshDropsDeadBookmarksWithoutTheSelectionEvent) {
  auto& grid = Open(&Data(4));
  TStringList ids;
  ids.Add(Id(1));
  ids.Add(Id(2));
  grid.SelectRows(&ids);
  int events = 0;
  grid.AfterSelectionChanged = [&](TObject*, TStrings*) { ++events; };
  fData->First();
  fData->Next();
  fData->Delete();  // R2 goes
  fApp.ProcessMessages();
  EXPECT_EQ(grid.SelectedRows().Count(), 1);
  EXPECT_EQ(SelectedNames(), u"R1");
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(static_cast<bool>(grid.AfterSelectionChanged));  // attached again
}

// ---- keys

// The components' profiler of the application context, for the grid's profiled operations.
class TNxDBGridProfilerACe : public nx_test::TRecordingProfilerACe {
 public:
  TIntfPtr<INxProfiler> fComponents;
  TIntfPtr<INxProfiler> GetCPNTProfiler() override { return fComponents; }
};

// The operations that report themselves to the components' profiler, each bracketed by its
// own name around whatever it calls.
TEST_F(NxDBGridSelectTest, OperationsReportThemselvesToTheProfiler) {
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  TIntfPtr<TNxDBGridProfilerACe> profilers(new TNxDBGridProfilerACe);
  TIntfPtr<nx_test::TRecordingProfiler> profiler(new nx_test::TRecordingProfiler);
  profilers->fComponents = TIntfPtr<INxProfiler>(profiler.get());
  internals->RegisterExtension(INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(profilers.get())));
  struct TUnregister {
    TIntfPtr<INxApplicationContextInternals> Internals;
    ~TUnregister() { Internals->UnregisterExtension(INxProfilerACe::IID, true); }
  } unregister{internals};
  auto& grid = Open(&Data(4));
  grid.SetFocus();
  fApp.ProcessMessages();
  TStringList strings;
  String text;
  TIntfPtr<INxList<String>> list = CFxCollectionsFactory<String>::NewList();
  TIntfPtr<INxBookmarkList> marks = NxCreate<TNxBookmarkList>();
  const struct {
    const char* Name;
    std::function<void()> Call;
  } cases[] = {
      {"SelectRows", [&] { grid.SelectRows(String(u"")); }},
      {"InvertSelectedRows", [&] { grid.InvertSelectedRows(); }},
      {"FillListFromSelectedRows.TStrings", [&] { grid.FillListFromSelectedRows(&strings, true); }},
      {"FillListFromSelectedRows.INxList", [&] { grid.FillListFromSelectedRows(list.get(), true); }},
      {"FillSortedListFromSelectedRows", [&] { grid.FillSortedListFromSelectedRows(marks.get()); }},
      {"FillStringFromSelectedRows", [&] { grid.FillStringFromSelectedRows(text, true); }},
      {"KeyDown", [&] { TUserInput::PressKey(VK_DOWN); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    profiler->fCalls.clear();
    c.Call();
    fApp.ProcessMessages();
    ASSERT_GE(profiler->fCalls.size(), 2u);
    EXPECT_EQ(profiler->fCalls.front(), std::string("enter TNxDBGrid ") + c.Name);
    EXPECT_EQ(profiler->fCalls.back(), std::string("exit TNxDBGrid ") + c.Name);
  }
  grid.SetDataSource(nullptr);
}

// A memory table that is not sequenced: it has a filter handler and answers so.
class TNxDBGridUnsequencedTable : public TNxMemoryDataset {
 public:
  using TNxMemoryDataset::TNxMemoryDataset;
  bool IsSequenced() override { return false; }
};

// ARows rows N = 1 .. ARows behind a filter handler that takes every row.
TOwnedPtr<TNxDBGridUnsequencedTable> UnsequencedTable(int ARows) {
  TOwnedPtr<TNxDBGridUnsequencedTable> t(NxCreate<TNxDBGridUnsequencedTable>(nullptr));
  t->FieldDefs().Add(u"N", ftInteger);
  t->Open();
  for (int i = 1; i <= ARows; ++i) t->AppendRecord({Variant(i)});
  t->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  t->First();
  return t;
}

TEST_F(NxDBGridSelectTest, ShiftDownThriceThenShiftUpOnBothKinds) {
  const TShiftState shift = nx_widgets::ssShift;
  // A data dataset (sequenced): rows 5-8 selected, then row 8 leaves the range.
  {
    auto& grid = Open(&Data(10));
    grid.SetFocus();
    fData->MoveBy(4);
    for (int i = 0; i < 3; ++i) TUserInput::PressKey(VK_DOWN, shift);
    EXPECT_EQ(SelectedNames(), u"R5,R6,R7,R8");
    EXPECT_EQ(fData->Current()->GetKey(), u"R8");
    TUserInput::PressKey(VK_UP, shift);
    EXPECT_EQ(SelectedNames(), u"R5,R6,R7");
    EXPECT_EQ(fData->Current()->GetKey(), u"R7");
    grid.SetDataSource(nullptr);
  }
  // A dataset that is not sequenced: the step back deselects the row left and the new one.
  TOwnedPtr<TNxDBGridUnsequencedTable> t = UnsequencedTable(10);
  TNxDBGrid grid(nullptr);
  TDataSource source(nullptr);
  source.SetDataSet(t.get());
  grid.SetDataSource(&source);
  grid.SetMultiSelect(true);
  grid.SetParent(&fForm);
  grid.SetBounds(0, 0, 340, 220);
  fForm.Show();
  grid.SetFocus();
  fApp.ProcessMessages();
  ASSERT_FALSE(grid.IsDataSetSequenced());
  t->MoveBy(4);
  auto selected = [&] {
    String r;
    const TBookmark here = t->GetBookmark();
    for (t->First(); !t->Eof(); t->Next())
      if (grid.SelectedRows().CurrentRowSelected()) r += (r.empty() ? u"" : u",") + t->FieldByName(u"N")->AsString();
    t->GotoBookmark(here);
    return r;
  };
  for (int i = 0; i < 3; ++i) TUserInput::PressKey(VK_DOWN, shift);
  EXPECT_EQ(selected(), u"5,6,7,8");
  TUserInput::PressKey(VK_UP, shift);
  EXPECT_EQ(selected(), u"5,6");
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 7);
  grid.SetDataSource(nullptr);
  grid.SetParent(nullptr);
}

TEST_F(NxDBGridSelectTest, CtrlShiftDownTogglesAndInsertMarks) {
  auto& grid = Open(&Data(6));
  grid.SetFocus();
  const TShiftState ctrlShift = nx_widgets::ssShift | nx_widgets::ssCtrl;
  TUserInput::PressKey(VK_DOWN, ctrlShift);  // R1 toggled on, move to R2
  TUserInput::PressKey(VK_DOWN, ctrlShift);
  EXPECT_EQ(SelectedNames(), u"R1,R2");
  fData->First();
  TUserInput::PressKey(VK_DOWN, ctrlShift);  // R1 toggled off
  EXPECT_EQ(SelectedNames(), u"R2");
  // Insert toggles the current row and moves on; without multi-select it does nothing.
  TUserInput::PressKey(VK_INSERT);
  EXPECT_EQ(SelectedNames(), u"");
  EXPECT_EQ(fData->Current()->GetKey(), u"R3");
  TUserInput::PressKey(VK_INSERT);
  EXPECT_EQ(SelectedNames(), u"R3");
  grid.SetMultiSelect(false);
  TUserInput::PressKey(VK_INSERT);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
  EXPECT_EQ(fData->Current()->GetKey(), u"R4");
  // Ctrl+A selects all in multi-select, Ctrl+Shift+A deselects.
  grid.SetMultiSelect(true);
  TUserInput::PressKey(u'A', nx_widgets::ssCtrl);
  EXPECT_EQ(grid.SelectedRows().Count(), 6);
  TUserInput::PressKey(u'A', ctrlShift);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

// A Shift range over an ordinary dataset walks its records one by one: nothing hanging on
// the dataset's scroll (a detail reload) runs for the records walked, and it is back for
// the next plain move.
TEST_F(NxDBGridSelectTest, ShiftEndWalksWithoutScrollNotices) {
  TOwnedPtr<TNxMemoryDataset> table = Memory(40);
  auto& grid = Open(table.get());
  grid.SetFocus();
  fApp.ProcessMessages();
  int scrolls = 0;
  table->AfterScroll = [&](TDataSet*) { ++scrolls; };
  TUserInput::PressKey(VK_END, nx_widgets::ssShift);
  fApp.ProcessMessages();
  EXPECT_EQ(grid.SelectedRows().Count(), 40);
  EXPECT_EQ(table->RecNo(), 40);
  EXPECT_EQ(scrolls, 0);
  TUserInput::PressKey(VK_UP);
  fApp.ProcessMessages();
  EXPECT_EQ(table->RecNo(), 39);
  EXPECT_EQ(scrolls, 1);
  table->AfterScroll = nullptr;
  grid.SetDataSource(nullptr);
}

// A key sorter that reports its order under the expression of the key it sorts by, and
// keeps the sort types it was asked for.
class TNxDBGridExpressionSorter : public TNxObjectDataSet::TNxSorter {
 public:
  using TNxObjectDataSet::TNxSorter::TNxSorter;
  std::vector<TNRLDatasetSorting> Asked;

 protected:
  bool DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override {
    Asked.push_back(ADataCrate->GetItems(0)->GetSortingType());
    return TNxObjectDataSet::TNxSorter::DoSortData(ADataCrate);
  }
  void AfterSortData() override {
    TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
    for (Integer i = 0; i < GetSortingItemsCount(); ++i) {
      auto item = GetSortingItems(i);
      const Integer key = KeyIndexOfField(item->GetName());
      crate->Add(key < 0 ? item->GetName() : GetKeysStructure()->GetDesc(key)->Expression(), item->GetSortingType(),
                 item->GetTitle());
    }
    RefreshSortingItems(crate);
  }
};

// An object dataset whose sorter names its sort item by the expression of the business key
// that the column names: the title shows the order and the second click turns it.
TEST_F(NxDBGridSelectTest, SortItemNamedByTheKeysExpressionIsTheColumnsOrder) {
  nx_test::TItemWorld world;
  TOwnedPtr<TNxObjectDataSet> objects(NxCreateOwned<TNxObjectDataSet>(nullptr));
  TNxDBGridExpressionSorter* sorter = nullptr;
  TNxObjectDataSet* raw = objects.get();
  objects->IOC()->Exchange(TNxObjectDataSet::cSorterKey, TIOCFunc([raw, &sorter]() -> TIntfPtr<IInterface> {
                             sorter = new TNxDBGridExpressionSorter(raw);
                             return TIntfPtr<IInterface>(static_cast<INRLSorter*>(sorter));
                           }));
  FillObjects(*objects, world, 3);
  objects->SetKeysDefinitionValue(CfxKeysDefinitionFactory::New(nx_test::kItemClass, u"Name;Qty", world.SpaceIntf()));
  objects->Open();
  Open(objects.get(), {u"NAME", u"Qty"});  // Qty: the key Qty, expression QTY_EXPR
  fGrid->SetTitleButtons(true);
  auto marker = [&] {
    TFont font;
    TColor back = 0;
    TSortMarker m = TSortMarker::smNA;
    fGrid->GetBtnParams(fGrid->Columns().Items(1), font, back, m, false);
    return m;
  };
  auto clickQty = [&] {
    const TRect r = fGrid->CellRect(2, 0);
    TUserInput::MouseDown(*fGrid, r.Left + 5, r.Top + 5);
    TUserInput::MouseUp(*fGrid, r.Left + 5, r.Top + 5);
    fApp.ProcessMessages();
  };
  clickQty();
  ASSERT_NE(sorter, nullptr);
  ASSERT_EQ(objects->GetSortingItemsCount(), 1);
  EXPECT_EQ(objects->GetSortingItems(0)->GetName(), u"QTY_EXPR");
  EXPECT_EQ(marker(), TSortMarker::smUp);
  clickQty();
  EXPECT_EQ(sorter->Asked, (std::vector<TNRLDatasetSorting>{dssAscending, dssDescending}));
  EXPECT_EQ(marker(), TSortMarker::smDown);
  fGrid->SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
}

// An object dataset that pages its rows from the server.
class TNxDBGridPagingObjects : public TNxObjectDataSet, public INxPagingDataSet {
 public:
  using TNxObjectDataSet::TNxObjectDataSet;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    if (AIID == INxPagingDataSet::IID) {
      *AObj = static_cast<INxPagingDataSet*>(this);
      return S_OK;
    }
    return TNxObjectDataSet::QueryInterface(AIID, AObj);
  }
  bool IsSequenced() override { return false; }
};

// On a paging dataset the selection still gives ids, bookmarks and monikers, and the
// selection notice its id list; only the data-item lists are refused.
TEST_F(NxDBGridSelectTest, PagingDataSetRefusesOnlyTheDataItemLists) {
  nx_test::TItemWorld world;
  TOwnedPtr<TNxDBGridPagingObjects> objects(NxCreateOwned<TNxDBGridPagingObjects>(nullptr));
  FillObjects(*objects, world, 4);
  objects->Open();
  auto& grid = Open(objects.get());
  ASSERT_FALSE(grid.IsDataSetSequenced());
  std::vector<String> reported;
  grid.AfterSelectionChanged = [&](TObject*, TStrings* AIds) {
    for (Integer i = 0; i < AIds->Count(); ++i) reported.push_back(AIds->Get(i));
  };
  grid.SetFocus();
  fApp.ProcessMessages();
  objects->First();
  objects->MoveBy(1);
  TUserInput::PressKey(VK_INSERT);  // row 2 marked
  fApp.ProcessMessages();
  EXPECT_EQ(reported, (std::vector<String>{Id(2)}));

  TStringList strings;
  grid.FillListFromSelectedRows(&strings, false);
  ASSERT_EQ(strings.Count(), 1);
  EXPECT_EQ(strings.Get(0), Id(2));
  TIntfPtr<INxList<String>> list = CFxCollectionsFactory<String>::NewList();
  grid.FillListFromSelectedRows(list.get(), false);
  EXPECT_EQ(list->ToArray(), (TArray<String>{Id(2)}));
  TIntfPtr<INxListOfMonikers> monikers = CFxCollectionsFactory<TIntfPtr<INxBusinessMoniker>>::NewList();
  grid.FillListFromSelectedRows(monikers.get(), false);
  ASSERT_EQ(monikers->GetCount(), 1);
  EXPECT_EQ(monikers->GetItem(0)->GetOID(), Id(2));
  String joined;
  grid.FillStringFromSelectedRows(joined, false);
  EXPECT_EQ(joined, Id(2));

  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  const struct {
    const char16_t* Operation;
    std::function<void()> Fill;
  } refused[] = {
      {u"FillListFromSelectedRows", [&] { grid.FillListFromSelectedRows(items.get(), true); }},
      {u"FillListFromCurrentRow", [&] { grid.FillListFromCurrentRow(items.get()); }},
      {u"FillSortedListFromSelectedRows", [&] { grid.FillSortedListFromSelectedRows(items.get()); }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(StringToUtf8(c.Operation));
    try {
      c.Fill();
      ADD_FAILURE() << "not refused";
    } catch (const ENotSupportedException& E) {
      EXPECT_EQ(E.Message(), Format(u"Method %0:s is not supported on PagingDataSet", {String(c.Operation)}));
    }
  }
  grid.AfterSelectionChanged = nullptr;
  grid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
}

// Keys the data grid does not take with Ctrl+Alt go on to the base grid: Ctrl+Alt+End
// reaches the last record as Ctrl+End does; Ctrl+Alt+Insert appends.
TEST_F(NxDBGridSelectTest, CtrlAltKeysOtherThanInsertReachTheBaseGrid) {
  TOwnedPtr<TNxMemoryDataset> table = Memory(6);
  auto& grid = Open(table.get());
  grid.SetFocus();
  fApp.ProcessMessages();
  table->MoveBy(2);
  TUserInput::PressKey(VK_END, nx_widgets::ssCtrl | nx_widgets::ssAlt);
  fApp.ProcessMessages();
  EXPECT_EQ(table->RecNo(), 6);
  TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl | nx_widgets::ssAlt);
  fApp.ProcessMessages();
  EXPECT_EQ(table->RecNo(), 1);
  TUserInput::PressKey(VK_INSERT, nx_widgets::ssCtrl | nx_widgets::ssAlt);
  fApp.ProcessMessages();
  EXPECT_EQ(table->State(), dsInsert);
  table->Cancel();
  grid.SetDataSource(nullptr);
}

// ---- delete

TEST_F(NxDBGridSelectTest, BulkDeleteQuestionsByCount) {
  struct TCase {
    int Selected;
    const char16_t* Question;
  };
  const TCase cases[] = {{1, u"Naozaj chcete vymazať 1 označený záznam?"},
                         {3, u"Naozaj chcete vymazať 3 označené záznamy?"},
                         {5, u"Naozaj chcete vymazať 5 označených záznamov?"}};
  auto memory = Memory(6);
  auto& grid = Open(memory.get());
  AnswerBoxes([](TNCLMessageBoxForm&) { return mrNo; });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Selected);
    grid.SelectedRows().Clear();
    memory->First();
    for (int i = 0; i < c.Selected; ++i, memory->Next()) grid.SelectedRows().SetCurrentRowSelected(true);
    fTexts.clear();
    grid.DoDelete();
    ASSERT_EQ(fTexts.size(), 1u);
    EXPECT_EQ(fTexts[0], c.Question);
    EXPECT_EQ(memory->RecordCount(), 6);  // No: nothing deleted
  }
}

TEST_F(NxDBGridSelectTest, DeleteIsOffForReadOnlyOrWithoutTheOption) {
  auto memory = Memory(3);
  auto& grid = Open(memory.get());
  AnswerBoxes([](TNCLMessageBoxForm&) { return mrYes; });
  grid.SetReadOnly(true);
  grid.DoDelete();
  grid.SetReadOnly(false);
  grid.SetNxOptions(0);
  grid.DoDelete();
  EXPECT_TRUE(fTexts.empty());
  grid.SetNxOptions(NxDBGridOpt(ngoAllowDelete));
  grid.DoDelete();  // the current record
  ASSERT_EQ(fTexts.size(), 1u);
  EXPECT_EQ(fTexts[0], u"Naozaj chcete vymazať aktuálny záznam?");
  EXPECT_EQ(memory->RecordCount(), 2);
}

TEST_F(NxDBGridSelectTest, BulkDeleteCountsAndCancelStopsTheBatch) {
  auto& grid = Open(&Data(5));
  for (Integer i = 0; i < 5; ++i) {
    fData->Row(i)->Object->SoftDeleteAnswer = false;  // every record raises a doubt
    fData->Row(i)->Object->ErrorMsg = u"Doklad je zaúčtovaný.";
  }
  grid.SelectAll();
  // Yes to the batch, Yes to the first doubt, Cancel to the second; then the result.
  int confirmations = 0;
  String result;
  AnswerBoxes([&](TNCLMessageBoxForm& ABox) {
    if (dynamic_cast<TNxConfirmationResultMessageForm*>(&ABox)) return int(mrOk);
    if (dynamic_cast<TNxConfirmationMessageForm*>(&ABox)) return ++confirmations == 1 ? int(mrYes) : int(mrCancel);
    return int(mrYes);
  });
  grid.DoDelete();
  EXPECT_EQ(confirmations, 2);
  EXPECT_EQ(fData->Collection()->GetCount(), 4);
  EXPECT_TRUE(grid.CancelDeleteSelected());
  bool found = false;
  for (const String& t : fTexts)
    if (t.find(u"Počet zmazaných záznamov: 1") != String::npos) found = true;
  EXPECT_TRUE(found);
  EXPECT_FALSE(static_cast<bool>(fData->OnValidateDelete));
}

TEST_F(NxDBGridSelectTest, ValidForAllAnswersTheLaterDoubts) {
  auto& grid = Open(&Data(4));
  for (Integer i = 0; i < 4; ++i) fData->Row(i)->Object->SoftDeleteAnswer = false;
  grid.SelectAll();
  int confirmations = 0;
  AnswerBoxes([&](TNCLMessageBoxForm& ABox) {
    if (auto* c = dynamic_cast<TNxConfirmationMessageForm*>(&ABox)) {
      ++confirmations;
      c->CheckBoxAllInOne()->SetChecked(true);
      return int(mrYes);
    }
    return int(dynamic_cast<TNxConfirmationResultMessageForm*>(&ABox) ? mrOk : mrYes);
  });
  grid.DoDelete();
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(fData->Collection()->GetCount(), 0);
  EXPECT_EQ(fTexts.back(), u"Počet zmazaných záznamov: 4");
}

TEST_F(NxDBGridSelectTest, ARefusedDoubtKeepsItsRecordAndIsListedAmongTheErrors) {
  auto& grid = Open(&Data(4));
  fData->Row(1)->Object->SoftDeleteAnswer = false;  // R2 raises a doubt
  fData->Row(1)->Object->ErrorMsg = u"Doklad je zaúčtovaný.";
  grid.SelectAll();
  bool handlerAtTheQuestion = true;
  String warnings;
  AnswerBoxes([&](TNCLMessageBoxForm& ABox) {
    if (auto* result = dynamic_cast<TNxConfirmationResultMessageForm*>(&ABox)) {
      warnings = result->WarningsMemo()->Text();
      return int(mrOk);
    }
    if (dynamic_cast<TNxConfirmationMessageForm*>(&ABox)) return int(mrNo);
    handlerAtTheQuestion = static_cast<bool>(fData->OnValidateDelete);
    return int(mrYes);
  });
  grid.DoDelete();
  EXPECT_FALSE(handlerAtTheQuestion);
  ASSERT_EQ(fData->Collection()->GetCount(), 1);
  EXPECT_EQ(fData->Row(0)->GetKey(), u"R2");
  EXPECT_EQ(std::count(fTexts.begin(), fTexts.end(), u"Počet zmazaných záznamov: 3"), 1);
  EXPECT_FALSE(warnings.empty());  // the refusal is listed
  EXPECT_FALSE(grid.CancelDeleteSelected());
}

TEST_F(NxDBGridSelectTest, ACleanBatchAsksOnceAndShowsTheCountAlone) {
  auto memory = Memory(3);
  auto& grid = Open(memory.get());
  grid.SelectAll();
  AnswerBoxes([](TNCLMessageBoxForm&) { return int(mrYes); });
  grid.DoDelete();
  EXPECT_EQ(memory->RecordCount(), 0);
  EXPECT_EQ(fTexts, (std::vector<String>{u"Naozaj chcete vymazať 3 označené záznamy?", u"Počet zmazaných záznamov: 3"}));
}

TEST_F(NxDBGridSelectTest, HandlerIsClearedAlsoAfterAFailingStep) {
  auto& grid = Open(&Data(3));
  for (Integer i = 0; i < 3; ++i) fData->Row(i)->Object->SoftDeleteAnswer = false;
  grid.SelectAll();
  // The confirmation fails with something that is no platform exception: the batch leaves.
  AnswerBoxes([](TNCLMessageBoxForm& ABox) -> int {
    if (dynamic_cast<TNxConfirmationMessageForm*>(&ABox)) throw std::runtime_error("broken");
    return int(mrYes);
  });
  EXPECT_THROW(grid.DoDelete(), std::runtime_error);
  EXPECT_FALSE(static_cast<bool>(fData->OnValidateDelete));
  EXPECT_EQ(fData->Collection()->GetCount(), 3);
}


// ---- the keys and clicks of the data grid, on an ordinary and on a filtered table

// The keys the grid takes for itself, each from row 5 of 30 (nothing selected, multi-select on,
// the table in browse mode): where the current row goes, what is selected and in which state the
// table is left. The same table runs on a table that is sequenced and on one that is not.
TEST_F(NxDBGridSelectTest, KeyTableOnBothKindsOfTable) {
  using nx_widgets::ssAlt;
  using nx_widgets::ssShift;
  const TShiftState ctrl = nx_widgets::ssCtrl;
  struct TCase {
    const char* Name;
    Word Key;
    TShiftState Shift;
    bool ReadOnly;
    int Row;             // the current row after the key; 0: the last, -1: 5 + the visible rows
    int Selected;        // the number of selected rows; -1: the visible rows + 1
    TDataSetState State;
  };
  const TCase cases[] = {
      {"End goes to the last record", VK_END, 0, false, 0, 0, dsBrowse},
      {"Home goes to the first record", VK_HOME, 0, false, 1, 0, dsBrowse},
      {"Page Down moves by the visible rows", VK_NEXT, 0, false, -1, 0, dsBrowse},
      {"Shift+Page Down selects the rows passed", VK_NEXT, ssShift, false, -1, -1, dsBrowse},
      {"Shift+End selects to the end", VK_END, ssShift, false, 0, 26, dsBrowse},
      {"Shift+Home selects to the beginning", VK_HOME, ssShift, false, 1, 5, dsBrowse},
      {"Insert marks and moves on", VK_INSERT, 0, false, 6, 1, dsBrowse},
      {"Ctrl+Insert selects all", VK_INSERT, ctrl, false, 5, 30, dsBrowse},
      {"Ctrl+A selects all", u'A', ctrl, false, 5, 30, dsBrowse},
      {"Ctrl+Delete only clears the selection", VK_DELETE, ctrl, false, 5, 0, dsBrowse},
      {"Alt+Insert inserts", VK_INSERT, ssAlt, false, 5, 0, dsInsert},
      {"Alt+Insert on a read-only grid does nothing", VK_INSERT, ssAlt, true, 5, 0, dsBrowse},
      {"Ctrl+Alt+Insert on a read-only grid does nothing", VK_INSERT, ssAlt | ctrl, true, 5, 0, dsBrowse},
      {"Shift+Alt+Insert does nothing", VK_INSERT, ssAlt | ssShift, false, 5, 0, dsBrowse},
      {"Shift+Left is left to the base grid: the row before (row select)", VK_LEFT, ssShift, false, 4, 0, dsBrowse},
  };
  TOwnedPtr<TNxMemoryDataset> plain = Memory(30);
  TOwnedPtr<TNxDBGridUnsequencedTable> filtered = UnsequencedTable(30);
  for (TNxMemoryDataset* table : {static_cast<TNxMemoryDataset*>(plain.get()), static_cast<TNxMemoryDataset*>(filtered.get())}) {
    auto& grid = Open(table);
    const bool sequenced = grid.IsDataSetSequenced();
    ASSERT_EQ(sequenced, table == plain.get());
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (sequenced ? " (sequenced)" : " (not sequenced)"));
      if (table->State() != dsBrowse) table->Cancel();
      grid.SetReadOnly(c.ReadOnly);
      grid.UnselectAll();
      table->First();
      table->MoveBy(3);
      grid.SetFocus();
      fApp.ProcessMessages();
      TUserInput::PressKey(VK_DOWN);  // a plain move to row 5 ends any range before
      ASSERT_EQ(table->FieldByName(u"N")->AsInteger(), 5);
      const int visible = grid.VisibleRowCount();
      TUserInput::PressKey(c.Key, c.Shift);
      fApp.ProcessMessages();
      EXPECT_EQ(table->State(), c.State);
      if (table->State() != dsBrowse) continue;
      EXPECT_EQ(table->FieldByName(u"N")->AsInteger(), c.Row == 0 ? 30 : c.Row < 0 ? 5 + visible : c.Row);
      EXPECT_EQ(grid.SelectedRows().Count(), c.Selected < 0 ? visible + 1 : c.Selected);
      EXPECT_EQ(table->RecordCount(), 30);
    }
    if (table->State() != dsBrowse) table->Cancel();
    grid.SetReadOnly(false);
    // The user's key handler runs once, also for a key the base grid handles too.
    int keys = 0;
    grid.OnKeyDown = [&](TObject*, Word&, TShiftState) { ++keys; };
    TUserInput::PressKey(VK_DOWN);
    TUserInput::PressKey(VK_F1 + 1);  // F2
    EXPECT_EQ(keys, 2);
    // A key the acceptance handler refuses does nothing; with the table closed only the
    // user's handler runs.
    table->First();
    grid.OnAcceptKey = [](Word AKey, TShiftState, bool& AResult) { AResult = AResult && AKey != VK_DOWN; };
    TUserInput::PressKey(VK_DOWN);
    EXPECT_EQ(table->FieldByName(u"N")->AsInteger(), 1);
    grid.OnAcceptKey = nullptr;
    table->Close();
    TUserInput::PressKey(VK_DOWN);
    EXPECT_EQ(keys, 4);
    grid.OnKeyDown = nullptr;
    grid.SetDataSource(nullptr);
    TObject::Free(fGrid);
    fGrid = nullptr;
  }
}

// Ctrl+Delete and Shift+Ctrl+Delete never delete in a multi-select grid; Alt+Delete asks.
TEST_F(NxDBGridSelectTest, DeleteKeysOfAMultiSelectGrid) {
  TOwnedPtr<TNxMemoryDataset> table = Memory(6);
  auto& grid = Open(table.get());
  grid.SetFocus();
  AnswerBoxes([](TNCLMessageBoxForm&) { return mrYes; });
  grid.SelectedRows().SetCurrentRowSelected(true);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl | nx_widgets::ssShift);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssCtrl);
  EXPECT_TRUE(fTexts.empty());
  EXPECT_EQ(table->RecordCount(), 6);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
  grid.SetReadOnly(true);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssAlt);
  EXPECT_EQ(table->RecordCount(), 6);
  EXPECT_TRUE(fTexts.empty());
  grid.SetReadOnly(false);
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssAlt);
  EXPECT_EQ(fTexts, (std::vector<String>{u"Naozaj chcete vymazať aktuálny záznam?"}));
  EXPECT_EQ(table->RecordCount(), 5);
  grid.SetDataSource(nullptr);
}

// The host takes a selected record away before the user deletes the selection. The in-memory
// table stays where it is when asked to go to a record that is gone: the batch fails there
// without a result box, and no record the user did not select is deleted in its place,
// whichever order the selection is walked in.
TEST_F(NxDBGridSelectTest, ABulkDeleteNeverDeletesARecordTheUserDidNotSelect) {
  TOwnedPtr<TNxMemoryDataset> table = Memory(6);
  auto& grid = Open(table.get(), {u"N"});
  grid.SetFocus();
  for (int row : {2, 4}) {
    const TRect r = grid.CellRect(1, row);
    TUserInput::MouseDown(grid, r.Left + 5, r.Top + 5, TMouseButton::mbLeft, nx_widgets::ssCtrl);
    TUserInput::MouseUp(grid, r.Left + 5, r.Top + 5, TMouseButton::mbLeft, nx_widgets::ssCtrl);
    fApp.ProcessMessages();
  }
  ASSERT_EQ(grid.SelectedRows().Count(), 2);
  // The host deletes record 4.
  table->SetRecNo(4);
  ASSERT_EQ(table->FieldByName(u"N")->AsInteger(), 4);
  table->Delete();
  AnswerBoxes([](TNCLMessageBoxForm&) { return int(mrYes); });
  EXPECT_THROW(TUserInput::PressKey(VK_DELETE, nx_widgets::ssAlt), EDatabaseError);
  std::vector<int> left;
  for (table->First(); !table->Eof(); table->Next()) left.push_back(table->FieldByName(u"N")->AsInteger());
  // Record 2 is deleted when the walk reaches it before the gone one.
  if (left.size() == 5u)
    EXPECT_EQ(left, (std::vector<int>{1, 2, 3, 5, 6}));
  else
    EXPECT_EQ(left, (std::vector<int>{1, 3, 5, 6}));
  EXPECT_EQ(fTexts, (std::vector<String>{u"Naozaj chcete vymazať 2 označené záznamy?"})) << "no result box";
  EXPECT_FALSE(grid.DeleteAutoConfirmation().Started());
  grid.SetDataSource(nullptr);
}

// Alt+Down and Alt+Up walk among the selected rows of a data dataset; an ordinary table has
// no walk (its rows are no data items). Every key that changes the selection reports once,
// a range too.
TEST_F(NxDBGridSelectTest, AltUpAndDownWalkAmongTheSelectedRowsAndKeysReportOnce) {
  auto& grid = Open(&Data(9));
  grid.SetFocus();
  int reports = 0;
  grid.AfterSelectionChanged = [&](TObject*, TStrings*) { ++reports; };
  fData->MoveBy(2);
  TUserInput::PressKey(VK_INSERT);  // R3 marked, on to R4
  EXPECT_EQ(reports, 1);
  fData->MoveBy(3);
  TUserInput::PressKey(VK_INSERT);  // R7
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(SelectedNames(), u"R3,R7");
  fData->First();
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  EXPECT_EQ(fData->Current()->GetKey(), u"R3");
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  EXPECT_EQ(fData->Current()->GetKey(), u"R7");
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  EXPECT_EQ(fData->Current()->GetKey(), u"R7") << "the last selected row";
  TUserInput::PressKey(VK_UP, nx_widgets::ssAlt);
  EXPECT_EQ(fData->Current()->GetKey(), u"R3");
  fData->First();
  TUserInput::PressKey(VK_END, nx_widgets::ssShift);
  EXPECT_EQ(reports, 3);
  EXPECT_EQ(grid.SelectedRows().Count(), 9);
  TUserInput::PressKey(u'A', nx_widgets::ssCtrl | nx_widgets::ssShift);
  EXPECT_EQ(reports, 4);
  grid.AfterSelectionChanged = nullptr;
  grid.SetDataSource(nullptr);
  TObject::Free(fGrid);
  fGrid = nullptr;

  TOwnedPtr<TNxMemoryDataset> table = Memory(9);
  auto& other = Open(table.get());
  other.SetFocus();
  table->SetRecNo(5);
  other.SelectedRows().SetCurrentRowSelected(true);
  table->First();
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  EXPECT_EQ(table->RecNo(), 1);
  other.SetDataSource(nullptr);
}

// Ctrl+Shift+Page Down on a data dataset toggles every row it passes, the one it starts from
// and the one it reaches: a row selected before goes off.
TEST_F(NxDBGridSelectTest, CtrlShiftPageDownTogglesTheRowsPassed) {
  auto& grid = Open(&Data(30));
  grid.SetFocus();
  fData->MoveBy(2);
  TUserInput::PressKey(VK_INSERT);  // R3 on, at R4
  fData->First();
  const int visible = grid.VisibleRowCount();
  ASSERT_GT(visible, 3);
  TUserInput::PressKey(VK_NEXT, nx_widgets::ssCtrl | nx_widgets::ssShift);
  EXPECT_EQ(fData->Current()->GetKey(), Format(u"R%d", {1 + visible}));
  String expected;
  for (int row = 1; row <= 1 + visible; ++row)
    if (row != 3) expected += (expected.empty() ? u"" : u",") + Format(u"R%d", {row});
  EXPECT_EQ(SelectedNames(), expected);
  grid.SetDataSource(nullptr);
}

// A Shift+click on a data dataset selects from the anchor to the row clicked; a plain click
// moves; a click on a title button leaves the row where it is.
TEST_F(NxDBGridSelectTest, ShiftClickSelectsARangeAndATitleClickKeepsTheRow) {
  auto& grid = Open(&Data(10), {u"NAME"});
  grid.SetTitleButtons(true);
  grid.SetFocus();
  auto click = [&](int ARow, TShiftState AShift) {
    fApp.AdvanceClock(1000);
    const TRect r = grid.CellRect(1, ARow);
    TUserInput::MouseDown(grid, r.Left + 5, r.Top + 5, TMouseButton::mbLeft, AShift);
    TUserInput::MouseUp(grid, r.Left + 5, r.Top + 5, TMouseButton::mbLeft, AShift);
    fApp.ProcessMessages();
  };
  click(2, 0);  // the second record
  EXPECT_EQ(fData->Current()->GetKey(), u"R2");
  click(5, nx_widgets::ssShift);
  EXPECT_EQ(SelectedNames(), u"R2,R3,R4,R5");
  EXPECT_EQ(fData->Current()->GetKey(), u"R5");
  click(0, 0);
  EXPECT_EQ(fData->Current()->GetKey(), u"R5");
  grid.SetDataSource(nullptr);
}

// Alt+Delete as the clerk meets it with one record at a time: an empty table asks nothing; the
// question box borrows the focus but the grid's record stays as it was, so Yes on a new
// unsaved record drops only that record, and No on an edited record leaves it being edited.
TEST_F(NxDBGridSelectTest, TheDeleteQuestionLeavesTheRecordBeingEditedAsItWas) {
  TOwnedPtr<TNxMemoryDataset> table = Memory(0);
  auto& grid = Open(table.get());
  grid.SetMultiSelect(false);
  grid.SetFocus();
  int answer = mrYes;
  AnswerBoxes([&](TNCLMessageBoxForm&) { return answer; });
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssAlt);
  EXPECT_TRUE(fTexts.empty());
  for (int i = 1; i <= 3; ++i) table->AppendRecord({Variant(i)});
  table->First();
  table->Next();
  table->Insert();
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssAlt);
  EXPECT_EQ(fTexts, (std::vector<String>{u"Naozaj chcete vymazať aktuálny záznam?"}));
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->RecordCount(), 3);
  table->Edit();
  table->FieldByName(u"N")->SetAsInteger(20);
  answer = mrNo;
  TUserInput::PressKey(VK_DELETE, nx_widgets::ssAlt);
  EXPECT_EQ(fTexts.size(), 2u);
  EXPECT_EQ(table->State(), dsEdit);
  EXPECT_EQ(table->FieldByName(u"N")->AsInteger(), 20);
  table->Cancel();
  EXPECT_EQ(table->RecordCount(), 3);
  grid.SetDataSource(nullptr);
}

// ---- which way a dataset is walked, and the walk among selected rows by bookmarks

TEST_F(NxDBGridSelectTest, SequencedTestByKindOfDataSet) {
  auto memory = Memory(4);
  auto& grid = Open(memory.get());
  const TFilterRecordEvent acceptAll = [](TDataSet*, bool& AAccept) { AAccept = true; };
  struct TCase {
    const char* Name;
    bool Filtered;
    bool Handler;
    bool Sequenced;
  };
  const TCase cases[] = {
      {"plain table", false, false, true},
      {"filtered, no handler: the table says no, counted as sequenced", true, false, true},
      {"filtered with a handler", true, true, false},
      {"a handler, not filtered: the table says yes", false, true, true},
  };
  for (const TCase& c : cases) {
    memory->SetOnFilterRecord(c.Handler ? acceptAll : TFilterRecordEvent());
    memory->SetFiltered(c.Filtered);
    EXPECT_EQ(grid.IsDataSetSequenced(), c.Sequenced) << c.Name;
  }
  memory->SetFiltered(false);
  grid.SetDataSource(nullptr);
  try {
    grid.IsDataSetSequenced();
    ADD_FAILURE() << "no error without a data source";
  } catch (const NxError& e) {
    EXPECT_EQ(e.Message(),
              u"Checking if dataset is sequenced requires DataSource and DataSource.DataSet to be assigned.");
  }
  EXPECT_EQ(grid.SelectAll(), 0);
  EXPECT_FALSE(grid.CheckSelectedRows());
}

// A data dataset that answers it cannot be walked by position.
class TUnsequencedData : public TTestDataDataSet {
 public:
  using TTestDataDataSet::TTestDataDataSet;
  bool IsSequenced() override { return false; }
};

TEST_F(NxDBGridSelectTest, WalkAmongSelectedRowsOfANotSequencedDataDataSet) {
  TOwnedPtr<TUnsequencedData> unsequenced(NxCreate<TUnsequencedData>(nullptr));
  fData = unsequenced.get();
  Data(8);
  fData->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  auto& grid = Open(fData);
  ASSERT_FALSE(grid.IsDataSetSequenced());
  TStringList ids;
  for (int row : {2, 5, 7}) ids.Add(Id(row));
  EXPECT_EQ(grid.SelectRows(&ids), 3);
  EXPECT_EQ(SelectedNames(), u"R2,R5,R7");
  auto goTo = [&](int ARow) {
    fData->First();
    fData->MoveBy(ARow - 1);
  };
  struct TCase {
    const char* Name;
    int From;
    bool Next;
    bool Moved;
    String To;
  };
  const TCase cases[] = {
      {"next from an unselected first row", 1, true, true, u"R2"},
      {"next from a selected row", 2, true, true, u"R5"},
      {"next from between two selected rows", 6, true, true, u"R7"},
      {"next from the last selected row", 7, true, false, u"R7"},
      {"next from beyond the last selected row", 8, true, false, u"R8"},
      {"previous from a selected row", 7, false, true, u"R5"},
      {"previous from between", 6, false, true, u"R5"},
      {"previous from the last row", 8, false, true, u"R7"},
      {"previous from the first selected row", 2, false, false, u"R2"},
      {"previous from before the first selected row", 1, false, false, u"R1"},
  };
  for (const TCase& c : cases) {
    goTo(c.From);
    EXPECT_EQ(c.Next ? grid.GotoNextBookmark() : grid.GotoPrevBookmark(), c.Moved) << c.Name;
    EXPECT_EQ(fData->Current()->GetKey(), c.To) << c.Name;
    EXPECT_FALSE(fData->ControlsDisabled()) << c.Name;
  }
  // The selection is as it was, and a change of it is seen by the next walk.
  EXPECT_EQ(SelectedNames(), u"R2,R5,R7");
  goTo(3);
  grid.SelectedRows().SetCurrentRowSelected(true);
  goTo(2);
  EXPECT_TRUE(grid.GotoNextBookmark());
  EXPECT_EQ(fData->Current()->GetKey(), u"R3");
  // Inverting walks every row and comes back to the current one.
  goTo(4);
  EXPECT_EQ(grid.InvertSelectedRows(), 4);
  EXPECT_EQ(SelectedNames(), u"R1,R4,R6,R8");
  EXPECT_EQ(fData->Current()->GetKey(), u"R4");
  EXPECT_FALSE(fData->ControlsDisabled());
  EXPECT_EQ(grid.UnselectAll(), 0);
  grid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
  fData = fDataScope.d;
}

TEST_F(NxDBGridSelectTest, IdsJoinedAndTheSwitch) {
  auto& grid = Open(&Data(4));
  EXPECT_EQ(grid.SelectRows(Id(3) + u";" + Id(3)), 1);
  String joined;
  grid.FillStringFromSelectedRows(joined, false);
  EXPECT_EQ(joined, Id(3));
  grid.SelectRows(Id(1));
  grid.FillStringFromSelectedRows(joined, false);
  EXPECT_TRUE(joined == Id(1) + u";" + Id(3) || joined == Id(3) + u";" + Id(1));
  grid.SetMultiSelectButtonCaption(u"  ");
  EXPECT_EQ(grid.MultiSelectButtonCaption(), u"  ");
  EXPECT_TRUE(grid.CheckSelectedRows());
  int reports = 0;
  grid.AfterSelectionChanged = [&](TObject*, TStrings*) { ++reports; };
  grid.SetMultiSelect(false);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
  EXPECT_FALSE(grid.CheckSelectedRows());
  EXPECT_EQ(reports, 1);
}

// ---- the wait window of the bulk selection

// A board that notes each new "caption|text" it is shown.
class TTextBoard : public TNxWaitWinManager::TNxWaitWinBoard {
 public:
  std::vector<std::string> Shown;

 protected:
  void DoShow(TNxWaitWinManager::TNxWaitWinItem* AItem) override {
    const std::string seen = StringToUtf8(AItem->Caption) + "|" + StringToUtf8(AItem->Text);
    if (Shown.empty() || Shown.back() != seen) Shown.push_back(seen);
  }
};

TEST_F(NxDBGridSelectTest, BulkSelectionShowsItsProgressInTheWaitWindow) {
  TNxWaitWinManager& manager = WaitWinManager();
  const TIntfPtr<INxWaitWinBoard> original = manager.ActiveBoard();
  TIntfPtr<TTextBoard> board(NxCreate<TTextBoard>());
  manager.SetBoard(TIntfPtr<INxWaitWinBoard>(static_cast<INxWaitWinBoard*>(board.get())), false);
  const std::string selecting = "Odznačovanie záznamov|Označovanie záznamov v gride";
  const std::string deselecting = "Odznačovanie záznamov|Odznačovanie záznamov v gride";
  auto& grid = Open(&Data(250));
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    std::vector<std::string> Shown;
  };
  const TCase cases[] = {
      {"every item of a data dataset: after the first, the 101st and the 201st",
       [&] { grid.SelectAll(); },
       {selecting, selecting + ": 1", selecting + ": 101", selecting + ": 201"}},
      {"deselecting by ids: after the first id",
       [&] {
         TNxParameters ids;
         ids.New<TNxStringParameter>(u"A")->SetAsString(Id(7));
         ids.New<TNxStringParameter>(u"B")->SetAsString(Id(9));
         grid.UnSelectRows(&ids);
       },
       {deselecting, deselecting + ": 249"}},
  };
  for (const TCase& c : cases) {
    board->Shown.clear();
    c.Run();
    EXPECT_EQ(board->Shown, c.Shown) << c.Name;
    EXPECT_EQ(manager.Count(), 0) << c.Name;
    // The manager's timer may belong to an earlier test's application: the delay is seen
    // pending, and the window is taken down here.
    EXPECT_TRUE(manager.TimerEnabled()) << c.Name << ": the window goes a moment later";
    manager.StopAll();
  }
  grid.SetDataSource(nullptr);
  auto memory = Memory(250);
  auto& other = *fGrid;
  fSource.SetDataSet(memory.get());
  other.SetDataSource(&fSource);
  board->Shown.clear();
  EXPECT_EQ(other.SelectAll(), 250);
  // Another dataset: after every 100th row.
  EXPECT_EQ(board->Shown, (std::vector<std::string>{selecting, selecting + ": 100", selecting + ": 200"}));
  manager.StopAll();
  manager.SetBoard(original, false);
}

// Ranges broken by a plain move and turned back, Shift+Home then Shift+End from the same
// anchor, and Down past the last row, which appends a record that Up takes back while it is
// untouched: on a sequenced table and on one that is not (where the walk also treats the
// row it arrives at, and a range turned against its first direction deselects what it walks).
TEST_F(NxDBGridSelectTest, RangesAcrossPlainMovesAndTheRowAppendedAtTheEnd) {
  const TShiftState shift = nx_widgets::ssShift;
  struct TStep {
    Word Key;
    TShiftState Shift;
  };
  struct TCase {
    const char* Name;
    int Start;
    std::vector<TStep> Steps;
    String Sequenced, NotSequenced;  // selected rows, then "@" and the current row
  };
  const TCase cases[] = {
      {"Shift+Down, Down, Shift+Down, Shift+Up", 2,
       {{VK_DOWN, shift}, {VK_DOWN, 0}, {VK_DOWN, shift}, {VK_UP, shift}}, u"2,3,4@4", u"2,3@4"},
      {"Shift+Home, then Shift+End", 5, {{VK_HOME, shift}, {VK_END, shift}}, u"5,6,7,8,9,10@10", u"@10"},
      {"Shift+Down twice, then Shift+Up twice", 3,
       {{VK_DOWN, shift}, {VK_DOWN, shift}, {VK_UP, shift}, {VK_UP, shift}}, u"3@3", u"@3"},
  };
  TOwnedPtr<TNxMemoryDataset> plain = Memory(10);
  TOwnedPtr<TNxDBGridUnsequencedTable> filtered = UnsequencedTable(10);
  for (TNxMemoryDataset* table : {static_cast<TNxMemoryDataset*>(plain.get()), static_cast<TNxMemoryDataset*>(filtered.get())}) {
    auto& grid = Open(table);
    const bool sequenced = grid.IsDataSetSequenced();
    ASSERT_EQ(sequenced, table == plain.get());
    auto state = [&] {
      String r;
      const TBookmark here = table->GetBookmark();
      for (table->First(); !table->Eof(); table->Next())
        if (grid.SelectedRows().CurrentRowSelected()) r += (r.empty() ? u"" : u",") + table->FieldByName(u"N")->AsString();
      table->GotoBookmark(here);
      return r + u"@" + table->FieldByName(u"N")->AsString();
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (sequenced ? " (sequenced)" : " (not sequenced)"));
      grid.UnselectAll();
      table->First();
      grid.SetFocus();
      fApp.ProcessMessages();
      TUserInput::PressKey(VK_HOME);  // a plain move ends any range before
      for (int i = 1; i < c.Start; ++i) TUserInput::PressKey(VK_DOWN);
      for (const TStep& step : c.Steps) TUserInput::PressKey(step.Key, step.Shift);
      fApp.ProcessMessages();
      EXPECT_EQ(state(), sequenced ? c.Sequenced : c.NotSequenced);
    }
    // With editing on, Down on the last row appends; Up on the untouched new row takes it
    // back; a read-only grid appends nothing.
    grid.UnselectAll();
    grid.SetOptions((grid.Options() & ~DBGridOpt(dgRowSelect)) | DBGridOpt(dgEditing));
    TUserInput::PressKey(VK_END);
    TUserInput::PressKey(VK_DOWN);
    fApp.ProcessMessages();
    EXPECT_EQ(table->State(), dsInsert);
    TUserInput::PressKey(VK_UP);
    fApp.ProcessMessages();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 10);
    EXPECT_EQ(table->FieldByName(u"N")->AsInteger(), 10);
    grid.SetReadOnly(true);
    TUserInput::PressKey(VK_DOWN);
    fApp.ProcessMessages();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 10);
    grid.SetReadOnly(false);
    grid.SetDataSource(nullptr);
    TObject::Free(fGrid);
    fGrid = nullptr;
  }
}



// A data dataset with a record filter handler selects through the common walk, which
// matches the ids against its items and comes back to the current row.
TEST_F(NxDBGridSelectTest, AFilterHandlerSelectsOnlyTheListedRows) {
  auto& data = Data(6);
  data.SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  auto& grid = Open(&data);
  data.MoveBy(3);
  TStringList ids;
  ids.Add(Id(2));
  ids.Add(Id(5));
  EXPECT_EQ(grid.SelectRows(&ids), 2);
  EXPECT_EQ(SelectedNames(), u"R2,R5");
  EXPECT_EQ(data.Current()->GetKey(), u"R4");
  EXPECT_EQ(grid.SelectRows(String()), 6);
  data.SetOnFilterRecord(nullptr);
}

// While designing, a blank caption is stored empty and switching multi-select off empties
// the caption and the hint.
TEST_F(NxDBGridSelectTest, DesignedCaptionAndHint) {
  auto& grid = Open(&Data(2));
  grid.SetDesigning(true);
  grid.SetMultiSelectButtonCaption(u"  ");
  EXPECT_EQ(grid.MultiSelectButtonCaption(), u"");
  grid.SetMultiSelectButtonCaption(u" Označ ");
  grid.SetMultiSelectButtonHint(u"Hint");
  EXPECT_EQ(grid.MultiSelectButtonCaption(), u" Označ ");
  grid.SetMultiSelect(false);
  EXPECT_EQ(grid.MultiSelectButtonCaption(), u"");
  EXPECT_EQ(grid.MultiSelectButtonHint(), u"");
  grid.SetDesigning(false);
}

// An empty parameter tree deselects nothing; none at all deselects every row of a dataset
// that is not a data dataset and answers how many were selected.
TEST_F(NxDBGridSelectTest, UnselectByParamsOfAnotherDataset) {
  auto memory = Memory(4);
  auto& grid = Open(memory.get());
  EXPECT_EQ(grid.SelectAll(), 4);
  TNxParameters none;
  EXPECT_EQ(grid.UnSelectRows(&none), 0);
  EXPECT_EQ(grid.SelectedRows().Count(), 4);
  EXPECT_EQ(grid.UnSelectRows(nullptr), 4);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

// The user at the untouched row that Down appended at the end: Down again leaves it as it is
// (no second new record, the first not taken back), Up takes it back; on both kinds of table.
TEST_F(NxDBGridSelectTest, DownOnTheUntouchedAppendedRowLeavesIt) {
  TOwnedPtr<TNxMemoryDataset> plain = Memory(10);
  TOwnedPtr<TNxDBGridUnsequencedTable> filtered = UnsequencedTable(10);
  for (TNxMemoryDataset* table : {static_cast<TNxMemoryDataset*>(plain.get()), static_cast<TNxMemoryDataset*>(filtered.get())}) {
    auto& grid = Open(table);
    SCOPED_TRACE(grid.IsDataSetSequenced() ? "sequenced" : "not sequenced");
    grid.SetOptions((grid.Options() & ~DBGridOpt(dgRowSelect)) | DBGridOpt(dgEditing));
    grid.SetFocus();
    fApp.ProcessMessages();
    int newRecords = 0, cancels = 0;
    table->OnNewRecord = [&](TDataSet*) { ++newRecords; };
    table->AfterCancel = [&](TDataSet*) { ++cancels; };
    TUserInput::PressKey(VK_END);
    TUserInput::PressKey(VK_DOWN);
    fApp.ProcessMessages();
    EXPECT_EQ(table->State(), dsInsert);
    EXPECT_EQ(newRecords, 1);
    TUserInput::PressKey(VK_DOWN);
    fApp.ProcessMessages();
    EXPECT_EQ(table->State(), dsInsert);
    EXPECT_EQ(newRecords, 1) << "no second new record";
    EXPECT_EQ(cancels, 0) << "the new record is not taken back";
    TUserInput::PressKey(VK_UP);
    fApp.ProcessMessages();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(table->RecordCount(), 10);
    table->OnNewRecord = nullptr;
    table->AfterCancel = nullptr;
    grid.SetDataSource(nullptr);
    TObject::Free(fGrid);
    fGrid = nullptr;
  }
}

// A range on a data dataset taken to the end and then back past its anchor: the rows beyond
// the anchor on the far side are selected, the ones the range left are not; the anchor stays.
TEST_F(NxDBGridSelectTest, AShiftRangeTurnedBackPastItsAnchor) {
  auto& grid = Open(&Data(30));
  grid.SetFocus();
  fApp.ProcessMessages();
  for (int i = 1; i < 5; ++i) TUserInput::PressKey(VK_DOWN);
  ASSERT_EQ(fData->Current()->GetKey(), u"R5");
  TUserInput::PressKey(VK_END, nx_widgets::ssShift);
  EXPECT_EQ(grid.SelectedRows().Count(), 26);
  EXPECT_EQ(fData->Current()->GetKey(), u"R30");
  TUserInput::PressKey(VK_HOME, nx_widgets::ssShift);
  EXPECT_EQ(SelectedNames(), u"R1,R2,R3,R4,R5");
  EXPECT_EQ(fData->Current()->GetKey(), u"R1");
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssShift);
  EXPECT_EQ(SelectedNames(), u"R2,R3,R4,R5");
  grid.SetDataSource(nullptr);
}

// The grid's keys on an empty table of each kind and on an empty data dataset: nothing to
// move to or select, and nothing breaks.
TEST_F(NxDBGridSelectTest, TheGridsKeysOnEmptyTables) {
  using nx_widgets::ssAlt;
  using nx_widgets::ssShift;
  const TShiftState ctrl = nx_widgets::ssCtrl;
  const std::vector<std::pair<Word, TShiftState>> keys = {
      {VK_END, ssShift},  {VK_HOME, ssShift}, {VK_NEXT, ssShift},        {VK_PRIOR, ctrl | ssShift},
      {VK_UP, ssShift},   {VK_UP, ctrl | ssShift}, {VK_INSERT, 0},      {u'A', ctrl},
      {VK_UP, ssAlt},     {VK_DOWN, ssAlt},   {VK_END, 0},               {VK_HOME, 0},
      {VK_NEXT, 0},       {VK_PRIOR, 0},      {VK_UP, 0},                {VK_RIGHT, ctrl}};
  TOwnedPtr<TNxMemoryDataset> plain = Memory(0);
  TOwnedPtr<TNxDBGridUnsequencedTable> filtered = UnsequencedTable(0);
  for (TDataSet* table : {static_cast<TDataSet*>(plain.get()), static_cast<TDataSet*>(filtered.get()),
                          static_cast<TDataSet*>(&Data(0))}) {
    auto& grid = Open(table);
    grid.SetOptions(grid.Options() & ~DBGridOpt(dgEditing));
    grid.SetFocus();
    fApp.ProcessMessages();
    for (const auto& [key, shift] : keys) {
      TUserInput::PressKey(key, shift);
      fApp.ProcessMessages();
      EXPECT_EQ(grid.SelectedRows().Count(), 0) << key;
      EXPECT_EQ(table->RecordCount(), 0) << key;
      EXPECT_EQ(table->State(), dsBrowse) << key;
    }
    grid.SetDataSource(nullptr);
    TObject::Free(fGrid);
    fGrid = nullptr;
  }
}

// Ctrl+Shift+A unselects every row, Shift+A is left to the base grid; without multi-select
// Insert is taken and does nothing. The user's handler hears each key once.
TEST_F(NxDBGridSelectTest, CtrlShiftAUnselectsShiftAIsLeftAndInsertNeedsMultiSelect) {
  auto& grid = Open(&Data(10));
  grid.SetFocus();
  int keys = 0;
  grid.OnKeyDown = [&](TObject*, Word& AKey, TShiftState) { keys += AKey == u'A'; };
  TUserInput::PressKey(u'A', nx_widgets::ssCtrl);
  EXPECT_EQ(grid.SelectedRows().Count(), 10);
  TUserInput::PressKey(u'A', nx_widgets::ssShift);
  EXPECT_EQ(grid.SelectedRows().Count(), 10);
  TUserInput::PressKey(u'A', nx_widgets::ssCtrl | nx_widgets::ssShift);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
  EXPECT_EQ(keys, 3);
  grid.SetMultiSelect(false);
  TUserInput::PressKey(VK_INSERT);
  EXPECT_EQ(grid.SelectedRows().Count(), 0);
  EXPECT_EQ(fData->Current()->GetKey(), u"R1");
  grid.OnKeyDown = nullptr;
  grid.SetDataSource(nullptr);
}

}  // namespace uNxDBGridSelectTest
}  // namespace nvcl_test
