/*
 * Checks TNxDataCollection as owner, ordered list and search index of its rows. The first part
 * covers ownership, moves between collections, group numbers, prefetch pages, change links and
 * refused indexes. The DataCollectionOrder tests then cover sorting, key search, Seek and
 * bookmarks, first with fixed tables and later with random rows compared to a model built from
 * RefCompare. Rows are created bare and belong to a collection from AddItem or InsertItem on, so
 * the raw pointers kept by the tests hold only while that collection keeps the row. Key type,
 * direction and order number decide the sort, and the searches rely on the same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include "base/lib/Core/objects/rows/uDataCollection.h"
#include "base/lib/Core/objects/rows/uMonikerStandaloneData.h"
#include "platform/runtime/IntfCast.h"
#include "nx/zud/runtime/uError.h"
#include "tests/base/lib/Core/DataCollectionTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestObjectSpace.h"

namespace {

using namespace nx_test;

// A collection that records its hooks: prefetch pages, group renumbering, wait texts.
class TRecordingCollection : public TNxDataCollection {
 public:
  using TNxDataCollection::TNxDataCollection;
  // Answer given to Prefetch: true lets it go on to PrefetchItems, false must leave Pages empty.
  bool WantPrefetch = true;
  std::vector<std::vector<Integer>> Pages;
  int GroupRuns = 0;
  std::vector<String> Waits;

  bool NeedPrefetch(Integer, TNxPrefetchDirection) override { return WantPrefetch; }
  // Items are stored as their indexes, in the order received, so a page can be compared as plain
  // numbers and its first and last entry show the direction.
  void PrefetchItems(const std::vector<TNxDataItem*>& AItems) override {
    std::vector<Integer> page;
    for (TNxDataItem* item : AItems) page.push_back(IndexOf(item));
    Pages.push_back(page);
  }
  // The inherited numbering still runs, so a test can check the count of runs and the resulting
  // group numbers on the same collection.
  void UpdateGroupIDs(Integer AFromIndex) override {
    ++GroupRuns;
    TNxDataCollection::UpdateGroupIDs(AFromIndex);
  }
  // Start and stop go into one list, so their order and pairing can be compared along with the
  // text.
  void WaitWinStart(const String& AText) override { Waits.push_back(u"start " + AText); }
  void WaitWinStop() override { Waits.push_back(u"stop"); }
};

TIntfPtr<TRecordingCollection> NewRecording() {
  return TIntfPtr<TRecordingCollection>(NxCreate<TRecordingCollection>(nullptr));
}

TEST(DataCollection, OwnsItsItemsAndFreesThemOnDeleteClearAndRelease) {
  int freed = 0;
  {
    auto c = NewCollection();
    for (const char16_t* k : {u"a", u"b", u"c", u"d"}) c->AddItem(Item(k, k, u"", &freed));
    c->Delete(1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"a", u"c", u"d"}));
    // Remove answers with the index the item had, 0 for "a", and frees it just as Delete does.
    // Null is in no list and gives -1 without an error.
    EXPECT_EQ(c->Remove(c->GetItem(0)), 0);
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(c->Remove(nullptr), -1);
  }
  EXPECT_EQ(freed, 4);  // the collection's end freed the rest
}

// Two collections, the rows x and y in the first; every row counts its end in freed.
struct TTwoCollections {
  int freed = 0;
  TIntfPtr<TNxDataCollection> a = NewCollection();
  TIntfPtr<TNxDataCollection> b = NewCollection();
  TTestItem* x = Item(u"x", u"x", u"", &freed);
  TTestItem* y = Item(u"y", u"y", u"", &freed);
  TTwoCollections() {
    a->AddItem(x);
    a->AddItem(y);
  }
};

TEST(DataCollection, ItemsMoveBetweenCollectionsWithoutBeingFreed) {
  TTwoCollections f;
  int& freed = f.freed;
  auto& a = f.a;
  auto& b = f.b;
  TTestItem* x = f.x;
  TTestItem* y = f.y;
  std::vector<TNxDataItem*> leaving;
  a->SetOnDeleteDataItem([&](TNxDataItem* i) { leaving.push_back(i); });

  // Both ways of taking a row over make it leave its old collection first. The delete event of a
  // therefore reports x and then y, yet freed stays 0, because leaving is not the end of the row.
  x->SetCollection(b.get());  // through the item
  b->AddItem(y);              // through the other collection
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(a->GetCount(), 0);
  EXPECT_EQ(Ids(b.get()), (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(leaving, (std::vector<TNxDataItem*>{x, y}));
  EXPECT_EQ(x->Collection(), static_cast<INxCustomDataCollection*>(b.get()));

  // A row without a collection has no owner, so the test must free y itself. Letting go of a
  // changes nothing more since it is already empty, which leaves freed at 1; the end of b frees x
  // and makes it 2.
  y->SetCollection(nullptr);  // only leaves
  EXPECT_EQ(b->GetCount(), 1);
  EXPECT_EQ(y->Collection(), nullptr);
  TObject::Free(y);
  a = nullptr;
  EXPECT_EQ(freed, 1);
  b = nullptr;
  EXPECT_EQ(freed, 2);
}

TEST(DataCollection, AnItemFreedByOthersLeavesTheListOnce) {
  int freed = 0;
  auto c = NewCollection();
  TTestItem* x = Item(u"x", u"x", u"", &freed);
  c->AddItem(x);
  c->AddItem(Item(u"y", u"y", u"", &freed));
  int deleted = 0;
  c->SetOnDeleteDataItem([&](TNxDataItem*) { ++deleted; });
  // The row ends without the collection being asked, so it has to take itself off the list and
  // report that once. If it stayed listed, the collection would free it a second time; the final
  // count of 2, one for x and one for y, rules that out.
  TObject::Free(x);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"y"}));
  c = nullptr;
  EXPECT_EQ(freed, 2);
}

TEST(DataCollection, AssigningTheSameCollectionSendsNothingAndReAddingMovesToTheEnd) {
  auto c = NewCollection();
  TTestItem* x = Item(u"x");
  c->AddItem(x);
  c->AddItem(Item(u"y"));
  int changes = 0, deleted = 0;
  c->SetOnDataChange([&](TObject*) { ++changes; });
  c->SetOnDeleteDataItem([&](TNxDataItem*) { ++deleted; });
  // x is already in c, so the assignment must return before anything is removed or reported.
  x->SetCollection(c.get());
  EXPECT_EQ(changes, 0);
  // Adding a row to the collection that already holds it takes it out first. The list is then just
  // y, so x comes back at index 1, and the caller hears one deletion and two changes although the
  // row itself is never freed.
  EXPECT_EQ(c->AddItem(x), 1);
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"y", u"x"}));
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(changes, 2);  // the removal and the addition
}

TEST(DataCollection, GroupNumbersAreRunsOfEqualGroupKeys) {
  auto c = NewRecording();
  // A number belongs to a run, not to a key: A, A, B, A, a gives 0, 0, 1, 2, 3. The second stretch
  // of A starts a new number, and "a" differs from "A", so letter case counts here.
  for (const char16_t* g : {u"A", u"A", u"B", u"A", u"a"}) c->AddItem(Item(g, String(g) + IntToStr(c->GetCount()), g));
  c->SetGroupKeyName(u"G");
  c->SetGrouped(true);
  std::vector<Integer> groups;
  for (Integer i = 0; i < c->GetCount(); ++i) groups.push_back(c->GetItem(i)->GroupID());
  EXPECT_EQ(groups, (std::vector<Integer>{0, 0, 1, 2, 3}));
  // From the middle the run continues from the row before.
  static_cast<TTestItem*>(c->GetItem(3))->Group = u"B";
  c->UpdateGroupIDs(3);
  EXPECT_EQ(c->GetItem(3)->GroupID(), 1);
  EXPECT_EQ(c->GetItem(4)->GroupID(), 2);

  c->GroupRuns = 0;
  // Five rows go but the numbers are worked out once; renumbering after every single deletion
  // would make clearing a long list needlessly slow.
  c->Clear();
  EXPECT_EQ(c->GroupRuns, 1);  // once, after the last deletion
}

TEST(DataCollection, PrefetchAsksForOnePageInTheDirectionOfTheMove) {
  auto c = NewRecording();
  for (Integer i = 0; i < 200; ++i) c->AddItem(Item(IntToStr(i)));
  struct Case {
    Integer at;
    TNxPrefetchDirection dir;
    Integer size, first, last;
  };
  // A page holds at most 60 rows, counts the starting row and stops at the end of the list.
  // Backwards from 100 it runs to 100 - 59 = 41, and from 10 to 0, which is 11 rows. Forwards from
  // 190 just the 10 rows up to 199 are left.
  for (const Case& k : {Case{10, PrefetchPrev, 11, 10, 0}, Case{100, PrefetchPrev, 60, 100, 41},
                        Case{190, PrefetchNext, 10, 190, 199}, Case{0, PrefetchNext, 60, 0, 59}}) {
    c->Pages.clear();
    c->Prefetch(k.at, k.dir);
    ASSERT_EQ(c->Pages.size(), 1u);
    EXPECT_EQ(Integer(c->Pages[0].size()), k.size) << k.at;
    EXPECT_EQ(c->Pages[0].front(), k.first);
    EXPECT_EQ(c->Pages[0].back(), k.last);
  }
  // The index is checked against the list: 200 rows end at 199, so 200 is refused with 3400.
  EXPECT_EQ(ErrorCodeOf([&] { c->Prefetch(200, PrefetchNext); }), 3400);
  c->WantPrefetch = false;
  c->Pages.clear();
  c->Prefetch(5, PrefetchNext);
  EXPECT_TRUE(c->Pages.empty());
}

TEST(DataCollection, LinksAreCalledOnChangesUnlessStopped) {
  auto c = NewCollection();
  TLinkCounter link, twice;
  // The same event is registered twice on purpose. Registrations are not merged, so one change
  // calls it two times, and each call with false takes back one of them: after the next one a
  // single registration of twice is left.
  c->RegisterLink(link.Event(), true);
  c->RegisterLink(twice.Event(), true);
  c->RegisterLink(twice.Event(), true);
  c->AddItem(Item(u"a"));
  EXPECT_EQ(link.calls, 1);
  EXPECT_EQ(twice.calls, 2);
  c->RegisterLink(twice.Event(), false);
  int owner = 0;
  c->SetOnDataChange([&](TObject*) { ++owner; });
  // The stops nest, so two Begin calls need two End calls. The row added in between is remembered
  // and reported to the links at the second End, once for each registration: link goes from 1 to 2
  // and twice from 2 to 3.
  c->BeginStopNotifyLinks();
  c->BeginStopNotifyLinks();
  c->AddItem(Item(u"b"));
  c->EndStopNotifyLinks();
  EXPECT_EQ(link.calls, 1);
  c->EndStopNotifyLinks();
  EXPECT_EQ(link.calls, 2);  // only at the second End
  EXPECT_EQ(twice.calls, 3);
  EXPECT_EQ(owner, 1);  // the owner hears changes all along
}

TEST(DataCollection, IndexErrorsAndRefusedCursorOperations) {
  auto c = NewCollection();
  c->AddItem(Item(u"a"));
  for (Integer i : {-1, 1}) EXPECT_EQ(ErrorCodeOf([&] { c->GetItem(i); }), 3400);
  EXPECT_EQ(ErrorCodeOf([&] { c->Delete(5); }), 3400);
  // The collection has no current row of its own; a navigator keeps the position. These calls must
  // raise ENotImplemented instead of quietly doing nothing, and the row count afterwards shows
  // that none of them touched the list.
  const std::vector<std::function<void()>> refused = {
      [&] { c->CurrentItem(); }, [&] { c->GotoID(u"a"); }, [&] { c->ExistsID(u"a"); }, [&] { c->MoveFirst(); },
      [&] { c->MoveLast(); },    [&] { c->MovePrev(); },    [&] { c->MoveNext(); },      [&] { c->FindInSort(u"a"); },
      [&] { c->SetMaxCapacity(5); }};
  for (const auto& call : refused) EXPECT_TRUE(RaisesWith<ENotImplemented>(call, "not implemented"));
  EXPECT_EQ(c->GetCount(), 1);
}

TEST(DataCollection, ExchangeMoveAndInsertOnSortedAndUnsortedCollections) {
  auto c = NewCollection();
  for (const char16_t* k : {u"b", u"a", u"c"}) c->AddItem(Item(k));
  int changes = 0;
  c->SetOnDataChange([&](TObject*) { ++changes; });
  // From b, a, c the exchange makes a, b, c, and moving index 2 to 0 then makes c, a, b. Each of
  // the two reports one change.
  c->Exchange(0, 1);
  c->Move(2, 0);
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"c", u"a", u"b"}));
  EXPECT_EQ(changes, 2);
  // Sorting may report changes of its own, so the counter is set back after it.
  c->SetSorted(true);
  changes = 0;
  c->Exchange(0, 2);  // swaps nothing, still reports
  EXPECT_EQ(changes, 1);
  c->Move(0, 2);  // nothing at all
  EXPECT_EQ(changes, 1);
  // A sorted collection picks the place from the key: "bb" goes between "b" and "c", although
  // index 0 was asked for.
  c->InsertItem(0, Item(u"bb"));  // the index is ignored
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"a", u"b", u"bb", u"c"}));
}

// An index outside the list is refused with an error, and nothing is lost: the rows stay
// where they were, and an item that was to be inserted stays in the collection that held it.
TEST(DataCollection, IndexesOutsideTheListAreRefusedAndNothingIsLost) {
  TTwoCollections f;
  auto& a = f.a;
  auto& b = f.b;
  TTestItem* x = f.x;
  TTestItem* z = Item(u"z", u"z", u"", &f.freed);
  b->AddItem(z);
  const std::vector<String> rowsOfA{u"x", u"y"};
  struct Case {
    const char* fWhat;
    std::function<void()> fCall;
  };
  // The valid range depends on who holds the item. For z, a row of b, the two rows of a allow the
  // places 0 to 2, so 3 is refused. x has to leave a first, which leaves one row and the places 0
  // to 1, so 2 is already too far. The 32-bit limits are there to catch index arithmetic that
  // would wrap around.
  const std::vector<Case> cases = {
      {"insert another's item past the end", [&] { a->InsertItem(3, z); }},
      {"insert another's item before the start", [&] { a->InsertItem(-1, z); }},
      {"insert another's item at the smallest index", [&] { a->InsertItem(INT32_MIN, z); }},
      {"insert another's item at the largest index", [&] { a->InsertItem(INT32_MAX, z); }},
      {"insert its own item before the start", [&] { a->InsertItem(-1, x); }},
      {"insert its own item past the end it has without it", [&] { a->InsertItem(2, x); }},
      {"exchange past the end", [&] { a->Exchange(0, 2); }},
      {"exchange before the start", [&] { a->Exchange(-1, 1); }},
      {"exchange at the extremes", [&] { a->Exchange(INT32_MIN, INT32_MAX); }},
      {"move from past the end", [&] { a->Move(2, 0); }},
      {"move to past the end", [&] { a->Move(0, 2); }},
      {"move to before the start", [&] { a->Move(1, -1); }},
      {"delete at the largest index", [&] { a->Delete(INT32_MAX); }},
      {"delete at the smallest index", [&] { a->Delete(INT32_MIN); }},
  };
  // The cases share one pair of collections, so each must leave everything as it was. Besides the
  // lists, the owner of x and z is checked: an insert that took the item out before it tested the
  // index would lose it here.
  for (const auto& c : cases) {
    EXPECT_ANY_THROW(c.fCall()) << c.fWhat;
    EXPECT_EQ(Ids(a.get()), rowsOfA) << c.fWhat;
    EXPECT_EQ(Ids(b.get()), (std::vector<String>{u"z"})) << c.fWhat;
    EXPECT_EQ(x->Collection(), static_cast<INxCustomDataCollection*>(a.get())) << c.fWhat;
    EXPECT_EQ(z->Collection(), static_cast<INxCustomDataCollection*>(b.get())) << c.fWhat;
  }
  EXPECT_EQ(f.freed, 0);
  // The last place of a collection without its own item is still a place for it.
  a->InsertItem(1, x);
  EXPECT_EQ(Ids(a.get()), (std::vector<String>{u"y", u"x"}));
  a->InsertItem(2, z);
  EXPECT_EQ(Ids(a.get()), (std::vector<String>{u"y", u"x", u"z"}));
  EXPECT_EQ(b->GetCount(), 0);
  a = nullptr;
  b = nullptr;
  EXPECT_EQ(f.freed, 3);
}

TEST(DataCollection, AllItemsIdsAndLookupsById) {
  auto c = NewCollection();
  for (const char16_t* k : {u"k1", u"k2"}) c->AddItem(Item(k, String(u"ID") + k));
  EXPECT_EQ(c->GetAllItems()->GetCount(), 2);
  EXPECT_EQ(c->GetItemFromMemory(u"IDk2"), c->GetItem(1));
  // Ids are compared with letter case, unlike the text keys of the searches: "idk2" does not find
  // "IDk2".
  EXPECT_EQ(c->GetItemFromMemory(u"idk2"), nullptr);
  EXPECT_EQ(c->GetDataItemIndexByOID(u"IDk2"), 1);
  EXPECT_EQ(c->GetDataItemIndexByOID(u"none"), -1);
  // The parameter list belongs to the test, which frees it at the end. It receives one string
  // parameter per row in row order, counted from 0, so Params(1) is the second row.
  TNxParameters* p = NxCreate<TNxParameters>();
  c->FillAllIDToParam(p);
  ASSERT_EQ(p->Count(), 2);
  EXPECT_EQ(p->Params(1)->GetAsString(), u"IDk2");
  EXPECT_EQ(p->Params(1)->DataType(), dtString);
  TObject::Free(p);
}

// ---- order, sorting and key search

struct SortCase {
  TNxKeyDataType type;
  bool descending;
  std::vector<const char16_t*> keys;  // key:id
  std::vector<String> order;          // ids
};

TEST(DataCollectionOrder, SortTables) {
  const SortCase cases[] = {
      {ktString, false, {u"b", u"A", u"c"}, {u"A", u"b", u"c"}},
      {ktASCIIString, false, {u"b", u"A", u"c"}, {u"A", u"b", u"c"}},
      {ktString, true, {u"b", u"A", u"c"}, {u"c", u"b", u"A"}},
      {ktInteger, false, {u"10", u"9", u"x", u"-1"}, {u"-1", u"x", u"9", u"10"}},  // no number counts as 0
      {ktFloat, false, {u"1,5", u"0,25", u"-2"}, {u"-2", u"0,25", u"1,5"}},
  };
  // The rows go in before type and direction are set, so the order comes from SetSorted alone. As
  // texts "10" would stand before "9"; as integers they come out as -1, x, 9, 10. The floats are
  // written with a decimal comma.
  for (const auto& k : cases) {
    auto c = NewCollection();
    for (const char16_t* key : k.keys) c->AddItem(Item(key));
    c->SetKeyDataType(k.type);
    c->SetDescendingOrder(k.descending);
    c->SetSorted(true);
    EXPECT_EQ(Ids(c.get()), k.order) << int(k.type) << k.descending;
  }
}

TEST(DataCollectionOrder, EqualKeysOrderByIdAndFailingKeysGoLast) {
  for (bool descending : {false, true}) {
    auto c = NewCollection();
    c->AddItem(Item(u"k", u"id-B"));
    // The row raises an error when it is asked for its key. The sort must survive that and treats
    // the row as greater than the others, so it comes last ascending and first descending.
    TTestItem* bad = Item(u"z", u"bad");
    bad->KeyRaises = true;
    c->AddItem(bad);
    c->AddItem(Item(u"k", u"ID-a"));
    c->AddItem(Item(u"j", u"j"));
    c->SetDescendingOrder(descending);
    c->SetSorted(true);
    // Descending is the exact reverse, the tie-break included: the two rows with key "k" change
    // places as well.
    if (!descending)
      EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"j", u"ID-a", u"id-B", u"bad"}));
    else
      EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"bad", u"id-B", u"ID-a", u"j"}));
    // A new item with a failing key joins where the sort puts such items.
    TTestItem* bad2 = Item(u"z", u"bad2");
    bad2->KeyRaises = true;
    c->AddItem(bad2);
    // Four rows are in the list by now, so index 4 is the very end behind "bad", and 0 is the very
    // front before it.
    EXPECT_EQ(c->IndexOf(bad2), descending ? 0 : 4);
  }
}

TEST(DataCollectionOrder, IndexOfKeyOnSortedAndUnsortedRows) {
  auto c = NewCollection();
  for (const char16_t* k : {u"5", u"3", u"1", u"3"}) c->AddItem(Item(k, String(u"i") + k + IntToStr(c->GetCount())));
  c->SetKeyDataType(ktInteger);
  // The arguments after the key are the prefix flag and the nearest-key flag. Without an order the
  // search walks the list, and the keys 5, 3, 1, 3 give index 1.
  EXPECT_EQ(c->IndexOfKey(u"3", false, false), 1);  // unsorted: the first match in list order
  c->SetSorted(true);
  struct Case {
    const char16_t* key;
    bool approx;
    Integer index;
  };
  // The sorted keys are 1, 3, 3, 5. An exact search gives the first of equal rows, so 3 is at 1.
  // The nearest key is the first row not before the wanted one: 4 leads to the 5 at index 3, 0 to
  // index 0, and nothing follows 6, so that is -1.
  for (const Case& k : {Case{u"3", false, 1}, Case{u"4", true, 3}, Case{u"6", true, -1}, Case{u"4", false, -1},
                        Case{u"0", true, 0}, Case{u"1", false, 0}, Case{u"5", false, 3}})
    EXPECT_EQ(c->IndexOfKey(k.key, false, k.approx), k.index) << Utf8Of(k.key) << k.approx;
  // Changing the direction of a sorted collection sorts it again at once. "Not before" now means
  // not greater: 4 leads to the first 3 at index 1, while 0 would stand behind the 1 and gives -1.
  c->SetDescendingOrder(true);  // 5, 3, 3, 1
  EXPECT_EQ(c->IndexOfKey(u"3", false, false), 1);
  EXPECT_EQ(c->IndexOfKey(u"4", false, true), 1);
  EXPECT_EQ(c->IndexOfKey(u"0", false, true), -1);
}

// Prefix searches in a descending order end on the first matching row; an empty prefix
// matches every row; a date-time order compares the keys as numbers.
TEST(DataCollectionOrder, PrefixSearchesInBothDirections) {
  auto c = NewCollection();
  for (const char16_t* k : {u"Abc", u"Bx", u"Abd"}) c->AddItem(Item(k));
  EXPECT_EQ(c->IndexOfKey(u"", true, false), 0);
  c->SetDescendingOrder(true);
  c->SetSorted(true);  // Bx, Abd, Abc
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"Bx", u"Abd", u"Abc"}));
  EXPECT_EQ(c->IndexOfKey(u"ab", true, false), 1);
  EXPECT_EQ(c->IndexOfKey(u"", true, false), 0);
  // Without the prefix flag "ab" is a whole key. It is shorter than "Abc" and so smaller than each
  // row, which in a descending order puts it behind the last one.
  EXPECT_EQ(c->IndexOfKey(u"ab", false, true), -1);  // after Abc: the end
  EXPECT_EQ(c->IndexOfKey(u"Abe", false, true), 1);
  EXPECT_EQ(c->IndexOfKey(u"aa", false, true), -1);
  EXPECT_EQ(c->IndexOfKey(u"C", false, true), 0);
  auto d = NewCollection();
  // As texts "45000" would stand before "9". Compared as numbers, 45000,25 falls between 45000 and
  // 45000,5, so the nearest row is the last, index 2.
  for (const char16_t* k : {u"45000,5", u"9", u"45000"}) d->AddItem(Item(k));
  d->SetKeyDataType(ktDateTime);
  d->SetSorted(true);
  EXPECT_EQ(Ids(d.get()), (std::vector<String>{u"9", u"45000", u"45000,5"}));
  EXPECT_EQ(d->IndexOfKey(u"45000,25", false, true), 2);
}

TEST(DataCollectionOrder, SeekByPrefixAndByNearestKey) {
  auto c = NewCollection();
  for (const char16_t* k : {u"Abc", u"Abd", u"Bx", u"10", u"1"}) c->AddItem(Item(k));
  c->SetSorted(true);  // 1, 10, Abc, Abd, Bx
  TBytes bm;
  // The prefix "ab" matches "Abc" and "Abd" regardless of letter case, and the first of them,
  // index 2, is taken.
  ASSERT_TRUE(c->Seek(u"ab", TNxSeekFlags{sfPartial}, bm));
  EXPECT_TRUE(DataBookmarkIs(bm, c->GetItem(2)));
  EXPECT_FALSE(c->Seek(u"ab", TNxSeekFlags{}, bm));
  EXPECT_TRUE(DataBookmarkIs(bm, c->GetItem(2)));  // unchanged on failure
  // No key equals "B", so the nearest-key flag leads to the next row, "Bx" at index 4. Nothing
  // follows "C", so even with that flag the search fails.
  ASSERT_TRUE(c->Seek(u"B", TNxSeekFlags{sfApprox}, bm));
  EXPECT_TRUE(DataBookmarkIs(bm, c->GetItem(4)));
  EXPECT_FALSE(c->Seek(u"C", TNxSeekFlags{sfApprox}, bm));
  // Integer keys compare whole even when a prefix is asked for.
  c->SetSorted(false);
  c->SetKeyDataType(ktInteger);
  auto n = NewCollection();
  for (const char16_t* k : {u"10", u"1"}) n->AddItem(Item(k));
  n->SetKeyDataType(ktInteger);
  n->SetSorted(true);
  // With the keys 1 and 10 the whole key 1 is found at index 0. "2" has no equal number, and the
  // prefix flag does not make up for that.
  ASSERT_TRUE(n->Seek(u"1", TNxSeekFlags{sfPartial}, bm));
  EXPECT_TRUE(DataBookmarkIs(bm, n->GetItem(0)));
  EXPECT_EQ(n->GetItem(0)->GetKey(), u"1");
  EXPECT_FALSE(n->Seek(u"2", TNxSeekFlags{sfPartial}, bm));
}

TEST(DataCollectionOrder, UnsortingKeepsTheOrderAndResortingSortsAnew) {
  auto c = NewCollection();
  for (const char16_t* k : {u"b", u"a"}) c->AddItem(Item(k));
  c->SetSorted(true);
  // Switching the order off does not restore the order of insertion: a, b stays, and the new "0"
  // is simply appended until the next sort takes it to the front.
  c->SetSorted(false);
  c->AddItem(Item(u"0"));
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"a", u"b", u"0"}));
  c->SetSorted(true);
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"0", u"a", u"b"}));
}

TEST(DataCollectionOrder, KeyDataTypeOrderAndKeyDefinitionErrors) {
  auto c = NewCollection();
  // A refused type leaves the setting as it was, here ktString.
  EXPECT_EQ(ErrorCodeOf([&] { c->SetKeyDataType(ktCurrency); }), 3407);
  EXPECT_EQ(ErrorCodeOf([&] { c->SetKeyDataType(ktUnknown); }), 3407);
  EXPECT_EQ(c->GetKeyDataType(), ktString);

  TIntfPtr<INxKeysDefinition> keys = CfxKeysDefinitionFactory::New();
  TNxBusinessKeyDescRecord name;
  name.SetName(u"Nazov");
  name.DataType = ktASCIIString;
  keys->GetKeyDescriptions()->Add(name);
  TNxBusinessKeyDescRecord number;
  number.SetName(u"Cislo");
  number.DataType = ktInteger;
  keys->GetKeyDescriptions()->Add(number);

  // A key definition alone chooses no order, so there is no key name yet. Order numbers count from
  // 1: 2 picks the second description and takes the integer type over from it. From then on the
  // description decides the type, and setting another one by hand gives 3406.
  c->SetKeysDefinition(keys);
  EXPECT_EQ(c->GetOrderKeyName(), u"");
  c->SetOrder(2);
  EXPECT_EQ(c->GetOrderKeyName(), u"Cislo");
  EXPECT_EQ(c->GetKeyDataType(), ktInteger);
  EXPECT_EQ(ErrorCodeOf([&] { c->SetKeyDataType(ktString); }), 3406);
  // The error comes after the number has been stored, so a caller that catches it finds order 3
  // without a key name and has to choose a valid order again.
  EXPECT_EQ(ErrorCodeOf([&] { c->SetOrder(3); }), 3408);
  EXPECT_EQ(c->GetOrder(), 3);  // stored, with no key name
  EXPECT_EQ(c->GetOrderKeyName(), u"");
  c->SetOrder(1);
  // A sorted collection checks the key name before it sorts.
  keys->GetKeyDescriptions()->Clear();
  TNxBusinessKeyDescRecord renamed;
  renamed.SetName(u"Kod");
  keys->GetKeyDescriptions()->Add(renamed);
  try {
    c->SetSorted(true);
    ADD_FAILURE() << "sorted with a renamed key";
  } catch (const NxError& e) {
    // Caught by hand because message and severity are checked along with the code. The collection
    // must not count as sorted after the refusal.
    EXPECT_EQ(e.ErrorCode(), 3408);
    EXPECT_EQ(e.Message(), u"DataCollectionInvalidOrderName");
    EXPECT_EQ(e.Severity(), esFatal);
  }
  EXPECT_FALSE(c->GetSorted());
  // Replacing the key definition of a sorted collection is a programming error.
  auto s = NewCollection();
  s->SetKeysDefinition(CfxKeysDefinitionFactory::New());
  s->SetSorted(true);
  EXPECT_THROW(s->SetKeysDefinition(keys), EAssertionFailed);
}

TEST(DataCollectionOrder, CheckBeforeSortRefusesOrderChangesOfASortedCollection) {
  auto c = NewCollection();
  // With this check on, a sorted collection refuses whatever would make it sort again: order,
  // direction, key type and SortedSoftly each end in an assertion. The settings therefore have to
  // be made before SetSorted.
  c->SetCheckBeforeSort(true);
  c->SetOrder(0);  // not sorted yet: allowed
  c->SetSorted(true);
  EXPECT_THROW(c->SetOrder(1), EAssertionFailed);
  EXPECT_THROW(c->SetDescendingOrder(true), EAssertionFailed);
  EXPECT_THROW(c->SetKeyDataType(ktInteger), EAssertionFailed);
  EXPECT_THROW(c->SortedSoftly(), EAssertionFailed);
  // With the check off the same call passes, and the collection is still sorted afterwards.
  c->SetCheckBeforeSort(false);
  c->SortedSoftly();
  EXPECT_TRUE(c->GetSorted());
}

TEST(DataCollectionOrder, TheSortShowsItsWaitText) {
  auto c = NewRecording();
  c->AddItem(Item(u"a"));
  // One start and one stop belong to each sort, even for a single row. Switching the sort off
  // shows no text, so two pairs are expected, and the key title appears only in the second, once
  // it has been set.
  c->SetSorted(true);
  c->SetSorted(false);
  c->SetKeyTitle(u"Názov");
  c->SetSorted(true);
  EXPECT_EQ(c->Waits, (std::vector<String>{u"start Radenie kolekcie...", u"stop",
                                           u"start Radenie kolekcie...podľa kľúča: Názov", u"stop"}));
}

TEST(DataCollectionOrder, BookmarksAreLookedUpNeverFollowed) {
  auto c = NewCollection();
  auto other = NewCollection();
  c->AddItem(Item(u"a"));
  c->AddItem(Item(u"b"));
  other->AddItem(Item(u"x"));
  TNxDataItem* found = nullptr;
  const TBytes bm = c->GetItem(1)->AsDataBookmark();
  ASSERT_EQ(bm.size(), 8u);
  c->GetDataItemByBookmark(bm, found);
  EXPECT_EQ(found, c->GetItem(1));
  EXPECT_TRUE(c->Exists(bm));
  // Lengths around the valid 8 bytes, and none at all. The lookup raises EBookmark for them,
  // whereas Exists answers false without an error, so callers can ask first.
  for (size_t n : {0u, 7u, 9u}) {
    TBytes wrong = bm;
    wrong.resize(n);
    EXPECT_TRUE(RaisesWith<EBookmark>([&] { c->GetDataItemByBookmark(wrong, found); }, "Invalid bookmark"));
    EXPECT_FALSE(c->Exists(wrong));
  }
  // A foreign item and a stale bookmark (its item is gone) are not found.
  const TBytes foreign = other->GetItem(0)->AsDataBookmark();
  EXPECT_EQ(ErrorCodeOf([&] { c->GetDataItemByBookmark(foreign, found); }), 3401);
  EXPECT_FALSE(c->Exists(foreign));
  // The deletion frees the row while bm keeps its 8 bytes. The bookmark has to be compared with
  // the rows in the list; taking its content for an item would reach into freed memory.
  c->Delete(1);
  EXPECT_EQ(ErrorCodeOf([&] { c->GetDataItemByBookmark(bm, found); }), 3401);
  EXPECT_FALSE(c->Exists(bm));
}

// ---- randomised comparison with a reference written from the order rules

// Key comparison of the collection's key search: ASCII texts case-insensitive for a-z
// only; integers with every non-number as 0.
int RefCompare(TNxKeyDataType AType, const String& a, const String& b) {
  if (AType == ktInteger) {
    auto value = [](const String& k) -> Int64 {
      // A lone "-" and an empty key end as 0 in the next line, like the texts with other
      // characters. There is no range check, so the digits must fit Int64.
      size_t i = !k.empty() && k[0] == u'-' ? 1 : 0;
      if (i == k.size()) return 0;
      Int64 v = 0;
      for (; i < k.size(); ++i) {
        if (k[i] < u'0' || k[i] > u'9') return 0;
        v = v * 10 + (k[i] - u'0');
      }
      return k[0] == u'-' ? -v : v;
    };
    const Int64 x = value(a), y = value(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Moves a to z onto A to Z, 32 lower, and leaves other characters alone. Where two texts agree
  // up to the end of the shorter one, the shorter comes first: "ab" stands before "abc".
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

TEST(DataCollectionOrder, RandomisedSortInsertAndKeySearchAgainstAReference) {
  std::mt19937 rnd(4711);
  // Few letters and short keys make equal keys, common prefixes and pure case differences
  // frequent, which is where order rules go wrong. The integer keys run from -5 to 6, and "x"
  // stands among the zeros.
  static const char16_t letters[] = u"aAbBc";
  auto randomKey = [&](TNxKeyDataType type) {
    if (type == ktInteger) {
      const int k = std::uniform_int_distribution<int>(0, 12)(rnd);
      return k == 0 ? String(u"x") : IntToStr(k - 6);
    }
    String s;
    for (int n = std::uniform_int_distribution<int>(0, 3)(rnd); n > 0; --n)
      s += letters[std::uniform_int_distribution<int>(0, 4)(rnd)];
    return s;
  };
  struct Row {
    String key, id;
  };
  for (TNxKeyDataType type : {ktASCIIString, ktInteger}) {
    for (bool descending : {false, true}) {
      for (int round = 0; round < 30; ++round) {
        auto c = NewCollection();
        std::vector<Row> model;
        int nextId = 0;
        auto newId = [&] {
          // Ids differ in letter case only now and then: the tie-break ignores it.
          const int n = nextId++;
          // Multiplying by 7 modulo 97 mixes the order: the ids run 1000, 1007, 1014 and drop to
          // 1001 at n = 14. 97 is prime, so the numbers repeat after 97 ids at the earliest, and a
          // round makes at most 25 + 40 of them.
          return (n % 2 ? String(u"id") : String(u"ID")) + IntToStr(1000 + n * 7 % 97);
        };
        for (int n = std::uniform_int_distribution<int>(0, 25)(rnd); n > 0; --n) {
          model.push_back({randomKey(type), newId()});
          c->AddItem(Item(model.back().key, model.back().id));
        }
        c->SetKeyDataType(type);
        c->SetDescendingOrder(descending);
        c->SetSorted(true);
        const int dir = descending ? -1 : 1;
        // The ids differ, so no two rows compare equal and the result of std::sort is fully
        // determined. The direction turns the id comparison too, as in the collection.
        std::sort(model.begin(), model.end(), [&](const Row& a, const Row& b) {
          int r = RefCompare(type, a.key, b.key);
          if (r == 0) r = RefCompare(ktASCIIString, a.id, b.id);
          return dir * r < 0;
        });
        auto ids = [&] {
          std::vector<String> r;
          for (const Row& row : model) r.push_back(row.id);
          return r;
        };
        ASSERT_EQ(Ids(c.get()), ids()) << int(type) << descending << " round " << round;

        for (int step = 0; step < 40; ++step) {
          const String key = randomKey(type);
          if (std::uniform_int_distribution<int>(0, 3)(rnd) == 0) {
            // A new row goes before the first row of an equal key.
            const String id = newId();
            // The place depends on the key alone. With several equal keys the new row goes first
            // whatever its id, so after an insert equal rows may no longer be in id order, and the
            // model must not be sorted again.
            auto at = std::find_if(model.begin(), model.end(),
                                   [&](const Row& r) { return dir * RefCompare(type, r.key, key) >= 0; });
            const Integer expected = Integer(at - model.begin());
            model.insert(at, Row{key, id});
            EXPECT_EQ(c->AddItem(Item(key, id)), expected);
            ASSERT_EQ(Ids(c.get()), ids());
            continue;
          }
          // Integer keys compare whole, so the prefix flag is tried with texts only.
          const bool partial = type != ktInteger && std::uniform_int_distribution<int>(0, 1)(rnd);
          const bool approx = std::uniform_int_distribution<int>(0, 1)(rnd);
          auto cmp = [&](const Row& r) {
            return RefCompare(type, partial ? r.key.substr(0, key.size()) : r.key, key);
          };
          // One rule serves the four kinds of search: take the first row that is not before the
          // key in the current direction, and accept it if it matches or if the nearest key was
          // asked for. For a prefix search each row key is first cut to the length of the wanted
          // one.
          auto first = std::find_if(model.begin(), model.end(), [&](const Row& r) { return dir * cmp(r) >= 0; });
          Integer expected = -1;
          if (first != model.end() && (cmp(*first) == 0 || approx)) expected = Integer(first - model.begin());
          EXPECT_EQ(c->IndexOfKey(key, partial, approx), expected)
              << Utf8Of(key) << " partial " << partial << " approx " << approx;
          TNxSeekFlags flags;
          if (partial) flags.Include(sfPartial);
          if (approx) flags.Include(sfApprox);
          TBytes bm;
          // Seek has to agree with IndexOfKey for the same flags, and its bookmark has to lead to
          // the very row at that index.
          EXPECT_EQ(c->Seek(key, flags, bm), expected >= 0);
          if (expected >= 0) EXPECT_TRUE(DataBookmarkIs(bm, c->GetItem(expected)));
        }
      }
    }
  }
}

// Number keys at the ends of their types: a key that does not convert (beyond the
// 32-bit range, not a number at all) counts as 0 and sorts among the zeros by its id.
TEST(DataCollectionOrder, NumberKeysAtTheirExtremes) {
  struct {
    TNxKeyDataType type;
    std::vector<std::pair<String, String>> rows;  // key, id
    std::vector<String> order;                    // ids, ascending
    std::vector<std::pair<String, Integer>> found;
  } cases[] = {
      {ktInteger,
       {{u"2147483647", u"e"}, {u"-2147483648", u"g"}, {u"0", u"a"}, {u"x", u"b"}, {u"2147483648", u"c"},
        {u"-1", u"f"}, {u"99999999999999999999", u"d"}, {u"", u"h"}},
       {u"g", u"f", u"a", u"b", u"c", u"d", u"h", u"e"},
       {{u"2147483647", 7}, {u"-2147483648", 0}, {u"0", 2}, {u"-2147483649", 2}, {u"2147483646", -1}}},
      {ktFloat,
       {{u"1e308", u"e"}, {u"-1e308", u"g"}, {u"0", u"a"}, {u"1e309", u"b"}, {u"5", u"f"}, {u"\U0001F600", u"c"}},
       {u"g", u"a", u"b", u"c", u"f", u"e"},
       {{u"1e308", 5}, {u"-1e308", 0}, {u"5", 4}, {u"abc", 1}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(int(t.type));
    for (const bool descending : {false, true}) {
      auto c = NewCollection();
      for (const auto& [key, id] : t.rows) c->AddItem(Item(key, id));
      c->SetKeyDataType(t.type);
      c->SetDescendingOrder(descending);
      c->SetSorted(true);
      std::vector<String> expected = t.order;
      // The rows among the zeros are reversed along with the rest, since the id comparison follows
      // the direction.
      if (descending) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Ids(c.get()), expected) << descending;
      if (descending) continue;
      // "-2147483649" does not fit, counts as 0 and finds the first of the zeros at index 2. "abc"
      // does the same among the floats, at index 1. 2147483646 does fit and has no row, so it
      // gives -1.
      for (const auto& [key, at] : t.found) EXPECT_EQ(c->IndexOfKey(key, false, false), at) << Utf8Of(key);
    }
  }
}

// Rows whose bookmark cannot be made are passed over by Seek: the next row is taken
// while its key still matches, or whatever it holds when the nearest key is asked for.
class TNoBookmarkItem : public TTestItem {
 public:
  using TTestItem::TTestItem;
  // Can be switched for each case, so the same four rows serve the whole table.
  bool Refuses = false;
  TBytes AsDataBookmark() override {
    if (Refuses) throw Exception(u"no bookmark");
    return TTestItem::AsDataBookmark();
  }
};

TEST(DataCollectionOrder, SeekPassesOverRowsWithoutABookmark) {
  auto c = NewCollection();
  std::vector<TNoBookmarkItem*> rows;
  for (const char16_t* id : {u"a", u"b1", u"b2", u"c"}) {
    // The key is the first letter of the id, so b1 and b2 share the key "b" and the sorted order
    // is a, b1, b2, c.
    rows.push_back(NxCreate<TNoBookmarkItem>(String(id).substr(0, 1), id));
    c->AddItem(rows.back());
  }
  c->SetSorted(true);
  const struct {
    const char* what;
    std::vector<bool> refuses;  // per row a, b1, b2, c
    const char16_t* key;
    TNxSeekFlags flags;
    const char16_t* found;  // nullptr: not found
  } cases[] = {
      {"first equal row refuses", {false, true, false, false}, u"b", {}, u"b2"},
      {"all equal rows refuse", {false, true, true, false}, u"b", {}, nullptr},
      {"nearest goes on past them", {false, true, true, false}, u"b", {sfApprox}, u"c"},
      {"the last row refuses", {false, false, false, true}, u"bz", {sfApprox}, nullptr},
      {"prefix", {false, true, false, false}, u"b", {sfPartial}, u"b2"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    for (size_t i = 0; i < rows.size(); ++i) rows[i]->Refuses = t.refuses[i];
    // Three bytes no search would produce: they show whether a failed Seek wrote to its result.
    TBytes bm{1, 2, 3};
    const bool found = c->Seek(t.key, t.flags, bm);
    ASSERT_EQ(found, t.found != nullptr);
    if (!found) {
      EXPECT_EQ(bm, (TBytes{1, 2, 3}));  // unchanged
      continue;
    }
    TNxDataItem* item = nullptr;
    // The refusals are lifted before the lookup, so the check does not depend on whether the
    // lookup makes bookmarks of the rows itself.
    for (TNoBookmarkItem* row : rows) row->Refuses = false;
    c->GetDataItemByBookmark(bm, item);
    EXPECT_EQ(item->GetID(), t.found);
  }
}

// Order numbers at the ends of their range, and a key whose data type has no comparer.
TEST(DataCollectionOrder, ExtremeOrderNumbersAndAKeyTypeWithoutComparer) {
  auto c = NewCollection();
  for (const char16_t* k : {u"b", u"a"}) c->AddItem(Item(k));
  TIntfPtr<INxKeysDefinition> keys = CfxKeysDefinitionFactory::New();
  TNxBusinessKeyDescRecord price;
  price.SetName(u"Cena");
  price.DataType = ktCurrency;
  keys->GetKeyDescriptions()->Add(price);
  c->SetKeysDefinition(keys);
  // One description exists, so the largest number points far beyond it and is refused. The
  // smallest raises no error and means the order by object id, without a key name.
  EXPECT_EQ(ErrorCodeOf([&] { c->SetOrder(std::numeric_limits<Integer>::max()); }), 3408);
  EXPECT_EQ(c->GetOrderKeyName(), u"");
  c->SetOrder(std::numeric_limits<Integer>::min());  // by object id
  EXPECT_EQ(c->GetOrderKeyName(), u"");
  // SetKeyDataType refuses ktCurrency, but a description may bring it in. The type is therefore
  // caught at the sort, which must fail before it moves a row: b, a stays as it was.
  c->SetOrder(1);
  EXPECT_EQ(c->GetOrderKeyName(), u"Cena");
  EXPECT_EQ(c->GetKeyDataType(), ktCurrency);
  EXPECT_THROW(c->SetSorted(true), EAssertionFailed);
  EXPECT_FALSE(c->GetSorted());
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"b", u"a"}));
}

// Texts a locale comparison may stumble over: lone surrogates, characters beyond the
// basic plane, NUL, and prefixes that cut a surrogate pair in two. The order stays
// consistent in both directions and every key is found again.
TEST(DataCollectionOrder, TextKeysOutsideThePlainCharacters) {
  // The length 2 is given because the text begins with NUL and would otherwise end there.
  const String keys[] = {u"a\U0001F600b", String(u"a\xD83D"), String(u"\0x", 2), u"", String(u"\xDC00"),
                         u"Ča", u"ča", u"cz", u"\U0001F600", String(u"\xD83D\xD83D")};
  for (const TNxKeyDataType type : {ktString, ktASCIIString}) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(type) << " " << descending);
      auto c = NewCollection();
      Integer n = 0;
      for (const String& k : keys) c->AddItem(Item(k, u"id" + IntToStr(n++)));
      c->SetKeyDataType(type);
      c->SetDescendingOrder(descending);
      c->SetSorted(true);
      for (Integer i = 1; i < c->GetCount(); ++i) {
        const Integer order = CfxBusinessKey::Compare(type, c->GetItem(i - 1)->GetKey(), c->GetItem(i)->GetKey());
        // Neighbours may compare equal, so the test is not strict; it asks just that no pair
        // stands the wrong way round.
        EXPECT_TRUE(descending ? order >= 0 : order <= 0) << i;
      }
      for (const String& k : keys) {
        // Different keys can compare equal, so the row found need not be the one made from k. The
        // comparison has to give 0, not the same text.
        const Integer at = c->IndexOfKey(k, false, false);
        ASSERT_GE(at, 0);
        EXPECT_EQ(CfxBusinessKey::Compare(type, c->GetItem(at)->GetKey(), k), 0);
        for (const bool approx : {false, true}) {
          TBytes bm;
          // These calls have no expected result; they have to return without an error. The cut of
          // "\U0001F600" after one unit leaves half a pair, as does the cut of "a\U0001F600b"
          // after two.
          c->Seek(k.substr(0, 2), TNxSeekFlags{sfPartial}, bm);
          c->IndexOfKey(k.substr(0, 1), true, approx);
        }
      }
    }
  }
}

// Rows of business objects ordered by their "NAME": an edit of a row writes the new name
// into its object through the row (as the dataset posts a record), and the row tells its
// collection that its key changed.
struct TNamedRows {
  TIntfPtr<INxKeysDefinition> Keys = CfxKeysDefinitionFactory::New();
  explicit TNamedRows(TNxKeyDataType AType) {
    TNxBusinessKeyDescRecord name;
    name.SetName(u"NAME");
    name.DataType = AType;
    Keys->GetKeyDescriptions()->Add(name);
  }
  // The row's moniker gets the same key definition as the collection, so order 1 means "NAME" on
  // both sides and GetKey yields the name. The bare row returned here needs a collection to own
  // it.
  TNxDataItem* Row(const String& AName, const String& AId) {
    TIntfPtr<TTestBusinessObject> object(NxCreate<TTestBusinessObject>(TGUID(), AId, nullptr));
    object->SetNamedValue(u"NAME", AName);
    TIntfPtr<INxBusinessMoniker> moniker = object->CreateMoniker();
    IntfCast<INxMonikerKeysFacet>(moniker)->SetKeysDefinition(Keys);
    return NxCreate<TNxMonikerStandaloneData>(moniker);
  }
  // The collection ordered by the name.
  TIntfPtr<TNxDataCollection> Collection() {
    auto c = NewCollection();
    c->SetKeysDefinition(Keys);
    c->SetOrder(1);
    return c;
  }
  // Changes the name and not the id, so a test can still recognise the row by its id after the
  // edit.
  static void Rename(TNxDataItem* ARow, const String& AName) {
    TNxParameters values;
    values.GetOrCreateParam(dtString, u"NAME")->SetAsString(AName);
    ARow->SetFieldValues(&values);
  }
};

TEST(DataCollectionOrder, AnEditedRowMovesOnlyInASortedCollection) {
  TNamedRows named(ktString);
  auto c = named.Collection();
  for (const char16_t* k : {u"b", u"a", u"0"}) c->AddItem(named.Row(k, k));
  TLinkCounter link;
  c->RegisterLink(link.Event(), true);
  // Unsorted, the row stays where it is.
  TNamedRows::Rename(c->GetItem(1), u"c");
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"b", u"a", u"0"}));
  c->SetSorted(true);
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"0", u"b", u"a"}));
  // Sorted, it moves to its new place and the links hear of it.
  const int calls = link.calls;
  TNamedRows::Rename(c->GetItem(0), u"d");
  EXPECT_EQ(Ids(c.get()), (std::vector<String>{u"b", u"a", u"0"}));
  // Asks for more calls than before and not for an exact number, since a move may be reported in
  // several steps.
  EXPECT_GT(link.calls, calls);
  // The counter is declared after c and so ends before it; without this the collection would keep
  // an event to a counter that is gone.
  c->RegisterLink(link.Event(), false);
}

TEST(DataCollectionOrder, RandomKeyChangesPutTheRowBeforeTheFirstEqualKey) {
  std::mt19937 rnd(90210);
  auto randomKey = [&](TNxKeyDataType type) {
    const int k = std::uniform_int_distribution<int>(0, 9)(rnd);
    if (type == ktInteger) return k == 0 ? String(u"x") : IntToStr(k - 5);
    static const char16_t* texts[] = {u"", u"a", u"A", u"ab", u"B", u"b", u"bA", u"c", u"Ž", u"\U0001F600"};
    return String(texts[k]);
  };
  for (TNxKeyDataType type : {ktASCIIString, ktInteger}) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(type) << " " << descending);
      const int dir = descending ? -1 : 1;
      TNamedRows named(type);
      auto c = named.Collection();
      std::vector<TNxDataItem*> rows;
      for (int i = 0; i < 12; ++i) {
        rows.push_back(named.Row(randomKey(type), u"id" + IntToStr(100 + i)));
        c->AddItem(rows.back());
      }
      c->SetDescendingOrder(descending);
      c->SetSorted(true);
      // The starting order is read from the collection, since the sort has tests of its own. From
      // here on the model follows the rule for changed keys and is not sorted again.
      std::vector<TNxDataItem*> model;
      for (Integer i = 0; i < c->GetCount(); ++i) model.push_back(c->GetItem(i));
      for (int step = 0; step < 400; ++step) {
        TNxDataItem* row = rows[std::uniform_int_distribution<size_t>(0, rows.size() - 1)(rnd)];
        const String key = randomKey(type);
        // The row must be out before the place is looked for, or the search could stop at the row
        // itself with its old key. A new key equal to the old one still takes it to the front of
        // its equals.
        model.erase(std::find(model.begin(), model.end(), row));
        const auto at = std::find_if(model.begin(), model.end(),
                                     [&](TNxDataItem* r) { return dir * RefCompare(type, r->GetKey(), key) >= 0; });
        model.insert(at, row);
        // Comes after the model is updated, which works because the model reads the new key from
        // the variable and the keys of the other rows from the items.
        TNamedRows::Rename(row, key);
        ASSERT_EQ(c->GetCount(), Integer(model.size()));
        // Items are compared by address, so two rows with equal keys cannot be mistaken for each
        // other.
        for (Integer i = 0; i < c->GetCount(); ++i) ASSERT_EQ(c->GetItem(i), model[size_t(i)]) << step << " " << i;
      }
    }
  }
}

}  // namespace
