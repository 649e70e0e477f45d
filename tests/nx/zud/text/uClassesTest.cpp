/*
 * Checks the object and interface lists keyed by strings, and the sort and search routines that
 * reach their data through callbacks. Destructors of the test classes append to one shared log, so
 * a test can assert what was freed and also when. Tests that read the log clear it first, because
 * others leave entries behind. The interface list tests follow two numberings: the sorted index of
 * a key and the fixed position of its interface.
 */
#include <gtest/gtest.h>

#include "nx/zud/text/uClasses.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

class TLoggedObject : public TObject {
 public:
  explicit TLoggedObject(std::string name) : fName(std::move(name)) {}
  ~TLoggedObject() override { gLog.push_back("free " + fName); }
  std::string fName;
};

class IThing : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3C1F0B62-7A54-4D0B-9E21-6A2F4C8D0E11}");
  virtual int Id() = 0;
};

class TThing : public TInterfaced<TInterfacedObject, IThing> {
 public:
  explicit TThing(int id) : fId(id) {}
  ~TThing() override { gLog.push_back("release " + std::to_string(fId)); }
  int Id() override { return fId; }
  int fId;
};

// Hands over the only reference, so once a list has stored the interface, dropping it there runs
// the destructor at once.
TIntfPtr<IInterface> Thing(int id) { return TIntfPtr<IThing>(NxCreate<TThing>(id)); }

// Gives -1 when the query yields no IThing, so a wrong lookup shows up as a failed comparison and
// not as a null dereference.
int IdOf(const TIntfPtr<IInterface>& p) {
  auto t = Supports<IThing>(p);
  return t ? t->Id() : -1;
}

TEST(ListConstructors, ObjectListOwnershipFollowsTheArgument) {
  gLog.clear();
  {
    auto owning = NewObjectList(true);
    owning->Add(new TLoggedObject("a"));
    auto plain = NewObjectList(false);
    TLoggedObject kept("kept");
    plain->Add(&kept);
  }
  // Locals die in reverse order: kept logs itself first, plain then frees nothing, and owning
  // frees a last. A second "free kept" would mean that plain had deleted a stack object.
  EXPECT_EQ(gLog, (std::vector<std::string>{"free kept", "free a"}));
  auto strings = NewStringList();
  EXPECT_EQ(strings->Count(), 0);
  EXPECT_FALSE(strings->Sorted());
  auto list = NewList();
  EXPECT_EQ(list->Count(), 0);
}

TEST(ObjectStringList, FreesObjectsExactlyWhenTheyLeave) {
  gLog.clear();
  // The raw pointer stays at hand so that the very same object can be put into its own slot below.
  auto* a = new TLoggedObject("a");
  {
    TNxObjectStringList list;
    list.AddObject(u"a", a);
    list.AddObject(u"b", new TLoggedObject("b"));
    list.AddObject(u"c", new TLoggedObject("c"));
    list.AddObject(u"d", new TLoggedObject("d"));
    list.PutObject(0, a);  // the same object again: kept
    EXPECT_TRUE(gLog.empty());
    list.PutObject(0, new TLoggedObject("a2"));
    EXPECT_EQ(gLog, (std::vector<std::string>{"free a"}));
    list.Delete(1);
    EXPECT_EQ(gLog.back(), "free b");
    list.Move(0, 1);  // moving keeps the object alive
    EXPECT_EQ(gLog.size(), 2u);
    EXPECT_EQ(static_cast<TLoggedObject*>(list.GetObject(1))->fName, "a2");
    gLog.clear();
    list.Clear();
    // Deleting b left a2, c, d, and the move made that c, a2, d, so Clear frees in the current
    // index order and not in the order of adding.
    EXPECT_EQ(gLog, (std::vector<std::string>{"free c", "free a2", "free d"}));
    list.AddObject(u"e", new TLoggedObject("e"));
    gLog.clear();
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"free e"}));
}

TEST(ObjectStringList, DestructionRunsNoChangeHandler) {
  gLog.clear();
  int calls = 0;
  {
    TNxObjectStringList list;
    list.AddObject(u"x", new TLoggedObject("x"));
    // The handlers are set after AddObject, so only destruction could raise the count. They
    // capture the counter by reference, which is why it is declared outside the block.
    list.OnChange = [&](TObject*) { ++calls; };
    list.OnChanging = [&](TObject*) { ++calls; };
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"free x"}));
}

TEST(SortedInterfaceList, KeysSortedInterfacesByPosition) {
  TNxSortedInterfaceList list;
  // Add returns the position in the interface list, which follows the order of adding: b gets 0
  // and a gets 1, although a sorts first.
  EXPECT_EQ(list.Add(u"b", Thing(10)), 0);
  EXPECT_EQ(list.Add(u"a", Thing(20)), 1);
  EXPECT_EQ(list.Items(0), u"a");
  EXPECT_EQ(list.ObjectIndexOf(u"a"), 1);
  EXPECT_EQ(IdOf(list.Objects(0)), 20);
  // Keys match without regard to case, so B finds b.
  EXPECT_EQ(IdOf(list.FindObject(u"B")), 10);
  EXPECT_EQ(IdOf(list.FindObjectByKey(1)), 10);
  // Neither result below is -5, so a Find that left its output alone would be noticed.
  Integer i = -5;
  EXPECT_TRUE(list.Find(u"b", i));
  EXPECT_EQ(i, 1);
  // A miss sets the index to -1; it does not give the place where the key would be inserted.
  EXPECT_FALSE(list.Find(u"x", i));
  EXPECT_EQ(i, -1);
  list.Delete(u"b");
  // Deleting a key empties its slot but does not close the gap, so the positions of other keys
  // stay valid. The next Add therefore gets 2 and not 1.
  EXPECT_EQ(list.ObjectsByObjectIndex(0), nullptr);
  EXPECT_EQ(list.Add(u"c", Thing(30)), 2);
  EXPECT_EQ(list.Count(), 2);
  // The argument is the sorted index: 0 is key a, whose interface stands at position 1 and is
  // replaced there.
  list.SetObject(0, Thing(21));
  EXPECT_EQ(IdOf(list.ObjectsByObjectIndex(1)), 21);
  list.Delete(u"absent");
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0), u"c");
  list.Clear();
  // Clear drops the empty slots too, so positions start from 0 again.
  EXPECT_EQ(list.Add(u"z", Thing(1)), 0);
}

TEST(SortedInterfaceList, AbsentKeysAndDuplicates) {
  TNxSortedInterfaceList list;
  list.Add(u"a", Thing(1));
  EXPECT_EQ(list.FindObject(u"x"), nullptr);
  EXPECT_THROW(list.GetObjectIndexOf(u"x"), EStringListError);
  try {
    // A equals a when case is ignored, and a list built without a policy raises on duplicates.
    list.Add(u"A", Thing(2));
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
  }
  EXPECT_EQ(IdOf(list.FindObject(u"a")), 1);
  // The refused interface stays in the interface list without a key: the next position is 2.
  EXPECT_EQ(IdOf(list.ObjectsByObjectIndex(1)), 2);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Add(u"b", Thing(3)), 2);
  EXPECT_EQ(IdOf(list.FindObject(u"b")), 3);
  EXPECT_EQ(list.ObjectIndexOf(u"b"), 2);
  // Positions 0 to 2 are in use although there are only two keys, so 3 is the first one out of
  // range.
  EXPECT_THROW(list.GetObjectByObjectIndex(3), EListError);

  TNxSortedInterfaceList ignoring(dupIgnore);
  ignoring.Add(u"a", Thing(1));
  EXPECT_EQ(ignoring.Add(u"a", Thing(2)), 1);  // kept without a key
  EXPECT_EQ(IdOf(ignoring.FindObject(u"a")), 1);
  EXPECT_EQ(IdOf(ignoring.ObjectsByObjectIndex(1)), 2);
  EXPECT_EQ(ignoring.Count(), 1);
}

TEST(SortedInterfaceList, ObjectConversions) {
  TNxSortedInterfaceList list;
  // The expected address is that of the TObject base, which need not be the address of the whole
  // list object.
  EXPECT_EQ(list.ToPointer(), static_cast<void*>(static_cast<TObject*>(&list)));
  EXPECT_EQ(list.NxToNativeInt(), reinterpret_cast<NativeInt>(static_cast<TObject*>(&list)));
  EXPECT_EQ(list.ToScriptingInstance(), list.NxToNativeInt());
}

TEST(SortedInterfaceList, ReleasesInterfacesWhenDeletedOrFreed) {
  gLog.clear();
  {
    TNxSortedInterfaceList list;
    list.Add(u"a", Thing(1));
    list.Add(u"b", Thing(2));
    list.Delete(u"a");
    EXPECT_EQ(gLog, (std::vector<std::string>{"release 1"}));
  }
  EXPECT_EQ(gLog, (std::vector<std::string>{"release 1", "release 2"}));
}

// --- Sorting and searching through callbacks -------------------------------------

struct TTrace {
  std::vector<int> items;
  int compares = 0;
  int exchanges = 0;
};

// Only the sign matters to the sort. The subtraction relies on small test values, since a
// difference of extreme integers would overflow.
Integer CompareItems(void* data, Integer i, Integer j) {
  auto* t = static_cast<TTrace*>(data);
  ++t->compares;
  return t->items[i] - t->items[j];
}

void ExchangeItems(void* data, Integer i, Integer j) {
  auto* t = static_cast<TTrace*>(data);
  ++t->exchanges;
  std::swap(t->items[i], t->items[j]);
}

TEST(NxQuickSort, Table) {
  struct Row {
    std::vector<int> in;
    // Both bounds are inclusive, so an empty range is written as 0 and -1.
    Integer L, R;
    std::vector<int> out;
  } rows[] = {
      {{3, 1, 2}, 0, 2, {1, 2, 3}},
      {{5, 4, 3, 2, 1, 0}, 0, 5, {0, 1, 2, 3, 4, 5}},
      {{9, 3, 1, 2, 0}, 1, 3, {9, 1, 2, 3, 0}},  // only the range moves
      {{2, 2, 1, 2, 1}, 0, 4, {1, 1, 2, 2, 2}},
      {{4}, 0, 0, {4}},
      {{}, 0, -1, {}},
  };
  for (const auto& r : rows) {
    TTrace t{r.in};
    NxQuickSort(r.L, r.R, &t, ExchangeItems, CompareItems);
    EXPECT_EQ(t.items, r.out);
    TTrace o{r.in};
    NxQuickSortObj(r.L, r.R, &o, ExchangeItems, [](void* d, Integer i, Integer j) { return CompareItems(d, i, j); });
    EXPECT_EQ(o.items, r.out);
  }
}

// A range of one item takes no shortcut, so an exchange callback must cope with two equal indexes.
TEST(NxQuickSort, SingleItemComparesTwiceAndExchangesOnce) {
  TTrace t{{7}};
  NxQuickSort(0, 0, &t, ExchangeItems, CompareItems);
  EXPECT_EQ(t.compares, 2);
  EXPECT_EQ(t.exchanges, 1);
  EXPECT_EQ(t.items, std::vector<int>{7});
}

TEST(NxBinarySearch, Table) {
  struct Row {
    std::vector<int> items;
    int value;
    // On a miss this is the insertion point: 4 in 1, 3, 5 gives 2, and 9 gives 3, the item count.
    Integer index;
    bool found;
  } rows[] = {
      {{}, 1, 0, false},       {{1, 3, 5}, 4, 2, false}, {{1, 3, 5}, 5, 2, true},
      {{1, 3, 5}, 0, 0, false}, {{1, 3, 5}, 9, 3, false}, {{1, 2, 2, 2, 3}, 2, 2, true},  // first met, not leftmost
  };
  for (const auto& r : rows) {
    std::vector<int> items = r.items;
    // Starts as the opposite of the expected answer, so the search has to write it in each case.
    bool found = !r.found;
    Integer index = NxBinarySearch(
        &items, &r.value, static_cast<Integer>(items.size()),
        [](void* d, Integer i) -> const void* { return &(*static_cast<std::vector<int>*>(d))[i]; },
        [](const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); }, found);
    EXPECT_EQ(index, r.index) << r.value;
    EXPECT_EQ(found, r.found) << r.value;
  }
}

TEST(SeekFlags, SetOfTwoFlags) {
  TNxSeekFlags flags{sfApprox};
  EXPECT_TRUE(flags.Contains(sfApprox));
  EXPECT_FALSE(flags.Contains(sfPartial));
  EXPECT_EQ(flags.Include(sfPartial).Bits(), 3u);
}

}  // namespace
