// The selected rows: change notices inside and outside a bracket, deleting, refreshing
// through the dataset's own question or per bookmark.
#include "adopted/nal/mt/uNALMemoryData.h"

#include <set>
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

namespace dbgrid_test {
namespace bookmarks_test {

// A table whose bookmarks of deleted rows are no longer valid (the in-memory table itself
// only checks that a bookmark could be one of its own).
template <class Base>
class TGoneAware : public Base {
 public:
  using Base::Base;
  // A bookmark passes only if the base table accepts it and no delete has recorded it in fGone, so
  // the answer changes as soon as a row goes.
  bool BookmarkValid(const TBookmark& ABookmark) override {
    return Base::BookmarkValid(ABookmark) && !fGone.count(ABookmark);
  }

 protected:
  void DoBeforeDelete() override {
    // The mark is taken while the doomed row is still the current record; once the row is deleted
    // the cursor stands elsewhere and GetBookmark would name another row.
    fGone.insert(this->GetBookmark());
    Base::DoBeforeDelete();
  }

 private:
  std::set<TBookmark> fGone;
};

// A table that answers the invalid bookmarks itself and counts the questions.
class TAskedTable : public TGoneAware<TInterfaced<TNALMemoryDataset, INxOwnGetInvalidBookmaks>> {
 public:
  using TGoneAware::TGoneAware;
  int Asked = 0;
  // Each mark is judged by this table's own BookmarkValid, so the set holds just the rows deleted
  // through it: five marks with the fourth row deleted give a set of one.
  TIntfPtr<INxHashSet<TBytes>> GetInvalidBookmarks(const ::TBookmarkList& ABookmarks) override {
    ++Asked;
    TIntfPtr<INxHashSet<TBytes>> gone = CFxHashSetFactory<TBytes>::New();
    for (const TBytes& b : ABookmarks)
      if (!BookmarkValid(b)) gone->Add(b);
    return gone;
  }
};

// A table that refuses to delete the record with the ID given.
class TRefusingTable : public TMtMemoryData {
 public:
  using TMtMemoryData::TMtMemoryData;
  // -1 matches none of the IDs 1..5 that FiveRowsIn appends, so every delete is let through until
  // a test sets another value.
  int RefusedId = -1;

 protected:
  void DoBeforeDelete() override {
    // Throwing before the base call stops the delete while the record is still in the table.
    if (FieldByName(u"ID")->AsInteger() == RefusedId) throw EDatabaseError(u"refused");
    TMtMemoryData::DoBeforeDelete();
  }
};

// Every test starts with 20 open records, multi-select on and a handler that counts change notices
// in fChanges. Tests that select rows as preparation set the counter back to 0 before the step
// they measure.
class DBGridBookmarksTest : public DBGridTest {
 protected:
  void SetUp() override {
    DBGridTest::SetUp();
    Open(20);
    fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
    fGrid.SelectedRows().OnChange = [this](TObject*) { ++fChanges; };
  }
  // Bookmarks of the first ACount records.
  std::vector<TBytes> FirstBookmarks(int ACount) {
    // Walks the table's cursor and leaves it on the first record. The loop does not look at Eof,
    // so ACount must not exceed the number of records.
    std::vector<TBytes> r;
    Table().First();
    for (int i = 0; i < ACount; ++i, Table().Next()) r.push_back(Table().GetBookmark());
    Table().First();
    return r;
  }
  // A table of class T with IDs 1..5, shown by the grid through ASource.
  template <class T>
  TOwnedPtr<T> FiveRowsIn(TDataSource& ASource) {
    // The grid lets go of the fixture's table first and gets the new source only when the five
    // rows exist. The caller owns the table and must detach the grid before the table and ASource
    // go out of scope.
    fGrid.SetDataSource(nullptr);
    TOwnedPtr<T> t(NxCreate<T>(nullptr));
    t->FieldDefs().Add(u"ID", ftInteger);
    t->Open();
    for (int i = 1; i <= 5; ++i) t->AppendRecord({Variant(i)});
    ASource.SetDataSet(t.get());
    fGrid.SetDataSource(&ASource);
    return t;
  }
  int fChanges = 0;
};

TEST_F(DBGridBookmarksTest, BracketBatchesAddsButNotDeletes) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  const std::vector<TBytes> marks = FirstBookmarks(10);
  list.BeginUpdate();
  for (const TBytes& b : marks) list.AddItem(b);
  EXPECT_EQ(fChanges, 0);
  // Ten adds in the bracket gave no notice; this delete makes the count 1, and the bracket's end,
  // still owing the notice for the adds, makes it 2.
  list.DeleteItem(marks[0]);
  EXPECT_EQ(fChanges, 1) << "a delete fires at once, also in a bracket";
  list.EndUpdate();
  EXPECT_EQ(fChanges, 2) << "the bracket's end fires once";
  EXPECT_EQ(list.Count(), 9);
  list.EndUpdate();  // unbalanced: nothing
  EXPECT_EQ(fChanges, 2);
  // A single add notifying at once shows that the surplus EndUpdate did not upset the nesting for
  // later changes.
  list.AddItem(marks[0]);
  EXPECT_EQ(fChanges, 3);
  EXPECT_EQ(list.ToArray().size(), 10u);
}

TEST_F(DBGridBookmarksTest, TheChangeHandlerReadsTheListAsChanged) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  const std::vector<TBytes> marks = FirstBookmarks(2);
  std::vector<size_t> seen;
  // The handler reads the array from inside the notice, so the sizes 1, 2, 1 hold only if the list
  // is brought up to date before the event fires.
  list.OnChange = [&](TObject*) { seen.push_back(list.ToArray().size()); };
  list.AddItem(marks[0]);
  list.AddItem(marks[1]);
  list.DeleteItem(marks[0]);
  // The handler refers to locals of this test while the grid belongs to the fixture and outlives
  // them, so it is removed before they go.
  list.OnChange = nullptr;
  EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 1}));
}

TEST_F(DBGridBookmarksTest, CurrentRowSelectedTwiceAddsOnce) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  list.SetCurrentRowSelected(true);
  list.SetCurrentRowSelected(true);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(fChanges, 1);
  EXPECT_TRUE(list.CurrentRowSelected());
  list.SetSelected(TBytes(), true);
  EXPECT_EQ(list.Count(), 1) << "an empty bookmark is no record";
}

TEST_F(DBGridBookmarksTest, DeletingAnUnselectedBookmarkIsAListError) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  try {
    list.DeleteItem(FirstBookmarks(1)[0]);
    FAIL() << "no error";
  } catch (const EListError& e) {
    // The expected text keeps its %d placeholder: the message is compared unformatted, without an
    // index filled in.
    EXPECT_EQ(e.Message(), u"List index out of bounds (%d)");
  }
  EXPECT_EQ(fChanges, 0);
}

TEST_F(DBGridBookmarksTest, ClearFiresOnlyWhenSomethingWasSelected) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  list.Clear();
  EXPECT_EQ(fChanges, 0);
  list.AddItem(FirstBookmarks(1)[0]);
  fChanges = 0;
  list.Clear();
  EXPECT_EQ(fChanges, 1);
  EXPECT_TRUE(list.ToArray().empty());
  // 7 is a marker that shows whether the index was written at all.
  int index = 7;
  EXPECT_FALSE(list.FindInArray(FirstBookmarks(1)[0], index));
  EXPECT_EQ(index, 7) << "an empty list leaves the index";
}

// A bookmark that is not selected: the walk tries every element, so the index is left at
// the last position tried; a deleted bookmark is gone from the cached array at once.
TEST_F(DBGridBookmarksTest, FindInArrayLeavesTheLastPositionTried) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  const std::vector<TBytes> marks = FirstBookmarks(4);
  for (int i = 0; i < 3; ++i) list.AddItem(marks[static_cast<size_t>(i)]);
  int index = -5;
  EXPECT_FALSE(list.FindInArray(marks[3], index));
  EXPECT_EQ(index, 2);
  // Reading the array before the delete makes a stale copy visible: it would still have 3 elements
  // afterwards.
  ASSERT_EQ(list.ToArray().size(), 3u);
  list.DeleteItem(marks[1]);
  EXPECT_EQ(list.ToArray().size(), 2u);
  EXPECT_EQ(list.IndexOfInArray(marks[1]), -1);
  EXPECT_NE(list.IndexOfInArray(marks[2]), -1);
}

TEST_F(DBGridBookmarksTest, IndexOfInArrayUsesTheDatasetsComparison) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  const std::vector<TBytes> marks = FirstBookmarks(3);
  for (const TBytes& b : marks) list.AddItem(b);
  for (const TBytes& b : marks) {
    // The order of the array is not assumed; the test looks up the position and compares the
    // element found there.
    const int i = list.IndexOfInArray(b);
    ASSERT_GE(i, 0);
    EXPECT_EQ(list.ToArray()[static_cast<size_t>(i)], b);
  }
  EXPECT_EQ(list.IndexOfInArray(FirstBookmarks(4)[3]), -1);
}

TEST_F(DBGridBookmarksTest, DeleteRemovesTheSelectedRecords) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  const std::vector<TBytes> marks = FirstBookmarks(3);
  for (const TBytes& b : marks) list.AddItem(b);
  fChanges = 0;
  list.Delete();
  EXPECT_EQ(list.Count(), 0);
  // 20 records less the 3 selected leave 17, and the first one left has ID 4.
  EXPECT_EQ(Table().RecordCount(), 17);
  EXPECT_EQ(fChanges, 3) << "once per record";
  Table().First();
  EXPECT_EQ(CurrentId(), 4);
}

TEST_F(DBGridBookmarksTest, RefreshPerBookmark) {
  TDataSource source(nullptr);
  auto t = FiveRowsIn<TGoneAware<TMtMemoryData>>(source);
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  std::vector<TBytes> marks;
  for (t->First(); !t->Eof(); t->Next()) marks.push_back(t->GetBookmark());
  list.AddItem(marks[1]);
  // Refresh tells whether it dropped anything: false here, true below, when two of the three
  // selected rows are gone.
  EXPECT_FALSE(list.Refresh()) << "one valid bookmark stays";
  EXPECT_EQ(list.Count(), 1);
  list.AddItem(marks[0]);
  list.AddItem(marks[2]);
  t->GotoBookmark(marks[2]);
  t->Delete();
  t->GotoBookmark(marks[0]);
  t->Delete();
  EXPECT_TRUE(list.Refresh());
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Find(marks[1]));
  // The table and the source are locals, so the grid is detached while both still exist.
  fGrid.SetDataSource(nullptr);
}

TEST_F(DBGridBookmarksTest, RefreshThroughTheDatasetsQuestion) {
  TDataSource source(nullptr);
  auto t = FiveRowsIn<TAskedTable>(source);
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  std::vector<TBytes> marks;
  for (t->First(); !t->Eof(); t->Next()) marks.push_back(t->GetBookmark());
  for (const TBytes& b : marks) list.AddItem(b);
  t->GotoBookmark(marks[3]);
  t->Delete();
  t->First();
  t->Edit();
  // The edit is left unposted on purpose, so that Refresh meets a dataset in edit state.
  t->FieldByName(u"ID")->SetAsInteger(50);
  EXPECT_TRUE(list.Refresh());
  EXPECT_EQ(t->Asked, 1);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_FALSE(list.Find(marks[3]));
  EXPECT_EQ(t->State(), dsBrowse) << "the pending edit was posted first";
  EXPECT_EQ(t->FieldByName(u"ID")->AsInteger(), 50);
  // With exactly one bookmark the dataset is not asked.
  list.Clear();
  list.AddItem(marks[0]);
  EXPECT_FALSE(list.Refresh());
  EXPECT_EQ(t->Asked, 1);
  // That one bookmark gone: the record's own check drops it, still without the question.
  t->GotoBookmark(marks[0]);
  t->Delete();
  EXPECT_TRUE(list.Refresh());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(t->Asked, 1);
  fGrid.SetDataSource(nullptr);
}

TEST_F(DBGridBookmarksTest, ClearInsideNestedBracketsWaitsForTheOuterEnd) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  for (const TBytes& b : FirstBookmarks(3)) list.AddItem(b);
  ASSERT_EQ(fChanges, 3);
  list.BeginUpdate();
  list.BeginUpdate();
  list.Clear();
  EXPECT_EQ(fChanges, 3);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.ToArray().empty());
  // Two brackets are open, so this end only brings the depth from 2 to 1; the one notice for Clear
  // waits for 0.
  list.EndUpdate();
  EXPECT_EQ(fChanges, 3) << "the inner end tells nothing";
  list.EndUpdate();
  EXPECT_EQ(fChanges, 4);
  list.SetSelected(TBytes(), true);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(fChanges, 4);
}

TEST_F(DBGridBookmarksTest, EmptyOrClosedTableSelectsNothing) {
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  list.AddItem(FirstBookmarks(1)[0]);
  Table().Close();
  EXPECT_EQ(list.Count(), 0) << "closing drops the selection";
  try {
    (void)list.CurrentBookmark();
    ADD_FAILURE() << "no error on a closed dataset";
  } catch (const EInvalidGridOperation& e) {
    EXPECT_EQ(e.Message(), u"Cannot perform this operation on a closed dataset");
  }
  int index = 7;
  // These bytes belong to no record; with the selection empty there is nothing to compare them
  // with, so the index stays 7.
  EXPECT_FALSE(list.FindInArray(TBytes{1, 2}, index));
  EXPECT_EQ(index, 7);
  EXPECT_EQ(list.IndexOfInArray(TBytes{1, 2}), -1);
  // The table is open but has no record, so there is no current row to select; the same call works
  // once a row is appended.
  Open(0);
  fChanges = 0;
  list.SetCurrentRowSelected(true);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.CurrentRowSelected());
  EXPECT_EQ(fChanges, 0);
  Table().AppendRecord({Variant(1), Variant(u"Row 1")});
  list.SetCurrentRowSelected(true);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(DBGridBookmarksTest, ADeleteThatFailsKeepsTheRowsNotYetHandled) {
  TDataSource source(nullptr);
  auto table = FiveRowsIn<TRefusingTable>(source);
  nx_nvcl::TBookmarkList& list = fGrid.SelectedRows();
  for (table->First(); !table->Eof(); table->Next()) list.AddItem(table->GetBookmark());
  table->RefusedId = 3;
  fChanges = 0;
  EXPECT_THROW(list.Delete(), EDatabaseError);
  EXPECT_FALSE(table->ControlsDisabled());
  // Every record deleted left the list; every one not deleted is still selected.
  EXPECT_EQ(table->RecordCount(), list.Count());
  // The checks do not depend on the order of deleting. If it follows the IDs, 1 and 2 go, 3
  // refuses, three rows stay selected and 5 - 3 = 2 notices were sent.
  EXPECT_EQ(fChanges, 5 - list.Count());
  for (table->First(); !table->Eof(); table->Next())
    EXPECT_TRUE(list.Find(table->GetBookmark())) << table->FieldByName(u"ID")->AsInteger();
  fGrid.SetDataSource(nullptr);
}

}  // namespace bookmarks_test
}  // namespace dbgrid_test
