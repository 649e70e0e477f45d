/*
 * Checks the ready-made collections of one factory: event handlers, strings with integer or
 * interface values, bookmarks and controls. Each test builds a collection through the factory,
 * fills it and compares order, lookups and reference counts with expected values. What counts as
 * equal differs by element: handlers by method and object, bookmarks by content, controls by
 * address. Made-up pointers stand in for objects where a list only stores or compares them. The
 * last test shares two locked containers between threads and inspects them after all threads have
 * joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/text/iGenericsSpecializedCollectionsFactory.h"

namespace {

using Factory = CFxSpecializedCollectionsFactory<>;

// A receiver of change notifications that counts its calls.
class TReceiver : public TObject {
 public:
  void Changed(TObject* Sender) {
    ++fCalls;
    fLastSender = Sender;
  }
  void Other(TObject*) { ++fOther; }
  int fCalls = 0;
  int fOther = 0;
  TObject* fLastSender = nullptr;
};

// Copies the pairs in list order, so one comparison checks both the order and that each string
// kept its value.
std::vector<std::pair<String, Integer>> Items(const TIntfPtr<INxIntegerStrings>& l) {
  std::vector<std::pair<String, Integer>> r;
  for (Integer i = 0; i < l->GetCount(); ++i) r.emplace_back(l->GetString(i), l->GetDataValue(i));
  return r;
}

TEST(NxNotifyEventList, HandlersAreTheSameByMethodAndObject) {
  // Elements of one array have ascending addresses, which makes the -1 and 1 expected below
  // certain. Two separate variables would give no such order.
  TReceiver r[2];
  const TNxNotifyEvent a0 = TNxNotifyEvent::Of<&TReceiver::Changed>(&r[0]);
  const TNxNotifyEvent a1 = TNxNotifyEvent::Of<&TReceiver::Changed>(&r[1]);
  const TNxNotifyEvent b0 = TNxNotifyEvent::Of<&TReceiver::Other>(&r[0]);
  auto cmp = TNxNotifyEventList::TNxComparer::New();
  EXPECT_EQ(cmp->Compare(a0, a0), 0);
  EXPECT_EQ(cmp->Compare(a0, TNxNotifyEvent::Of<&TReceiver::Changed>(&r[0])), 0);
  // The same method on two objects: ordered by the objects' addresses.
  EXPECT_EQ(cmp->Compare(a0, a1), -1);
  EXPECT_EQ(cmp->Compare(a1, a0), 1);
  // Which of two methods has the lower address is not known, so only inequality and the opposite
  // sign for swapped arguments are checked.
  EXPECT_NE(cmp->Compare(a0, b0), 0);
  EXPECT_EQ(cmp->Compare(a0, b0), -cmp->Compare(b0, a0));

  auto l = Factory::NewNotifyEventList();
  EXPECT_EQ(l->Remove(a0), -1);  // never added
  EXPECT_EQ(l->GetCount(), 0);
  l->Add(a0);
  l->Add(b0);
  l->Add(a0);  // twice: stored twice
  l->Add(a1);
  EXPECT_EQ(l->IndexOf(a1), 3);
  EXPECT_EQ(l->LastIndexOf(a0), 2);
  // Leaves b0, a0, a1. The second copy of a0 is still stored, so the walk below reaches Changed on
  // the first receiver exactly once.
  EXPECT_EQ(l->Remove(a0), 0);  // the first occurrence
  EXPECT_EQ(l->GetCount(), 3);
  EXPECT_TRUE(l->Contains(a0));
  // A notification walk calls each stored handler once, with the sender.
  TObject sender;
  for (Integer i = 0; i < l->GetCount(); ++i) l->GetItem(i)(&sender);
  EXPECT_EQ(r[0].fCalls, 1);
  EXPECT_EQ(r[0].fOther, 1);
  EXPECT_EQ(r[1].fCalls, 1);
  EXPECT_EQ(r[0].fLastSender, &sender);
  // Sort and binary search go through the same comparer.
  l->Sort();
  // The sorted place of a1 depends on method addresses, so the test compares the item found there
  // instead of expecting a fixed index.
  Integer at = -1;
  EXPECT_TRUE(l->BinarySearch(a1, at));
  EXPECT_EQ(cmp->Compare(l->GetItem(at), a1), 0);
  // Extract hands back the removed handler, whose Data word is the receiver it was bound to.
  EXPECT_EQ(l->Extract(b0).Data, &r[0]);
  EXPECT_FALSE(l->Contains(b0));
}

TEST(NxIntegerStrings, SortDataValuesOrdersByTheIntegersAlone) {
  auto l = Factory::NewIntegerStrings();
  l->SortDataValues();  // empty: nothing
  l->AddData(u"only", 1);
  l->SortDataValues();
  EXPECT_EQ(Items(l), (std::vector<std::pair<String, Integer>>{{u"only", 1}}));
  l->Clear();
  l->AddData(u"a", 5);
  l->AddData(u"b", -1);
  l->AddData(u"c", 0);
  // Both ends of the integer range are in the list, because a comparison by subtraction would
  // overflow between them and give the wrong sign.
  l->AddData(u"d", INT32_MIN);
  l->AddData(u"e", INT32_MAX);
  l->SortDataValues();
  EXPECT_EQ(Items(l), (std::vector<std::pair<String, Integer>>{
                          {u"d", INT32_MIN}, {u"b", -1}, {u"c", 0}, {u"a", 5}, {u"e", INT32_MAX}}));
  // Ordering by values does not mark the list as sorted, since that mark concerns the strings.
  EXPECT_FALSE(l->GetSorted());
  // Equal data values: the strings are never consulted; two are exchanged and three
  // end reversed by the quick sort.
  l->Clear();
  l->AddData(u"x", 3);
  l->AddData(u"y", 3);
  l->SortDataValues();
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"y", u"x"}));
  l->Clear();
  for (const char16_t* s : {u"p", u"q", u"r"}) l->AddData(s, 7);
  l->SortDataValues();
  // The sort is not stable, so callers must not count on equal values keeping the order in which
  // they were added.
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"r", u"q", u"p"}));
  // A sorted list stays marked sorted although its items now stand by their values.
  l->Clear();
  l->SetSorted(true);
  l->AddData(u"b", 1);
  l->AddData(u"a", 2);
  l->SortDataValues();
  EXPECT_TRUE(l->GetSorted());
  // The sorted list first stored a before b. Their values are 2 and 1, so sorting by value turns
  // them round while the mark stays set.
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"b", u"a"}));
}

// Random integer lists at the extremes of the type: SortDataValues gives ascending
// values and each string keeps its own; the object slot gives its low 32 bits.
TEST(NxIntegerStrings, RandomSortsAndObjectSlotsAgainstReference) {
  // The fixed seed repeats the same lists on every run, so a failing round can be reproduced.
  std::mt19937 rng(3110);
  const std::vector<Integer> edges = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
  for (int round = 0; round < 1000; ++round) {
    auto l = Factory::NewIntegerStrings();
    // Value and string are kept as one pair, so a string that ended up with another's value is
    // noticed. A multiset ignores the order among equal values, which the sort does not promise.
    std::multiset<std::pair<Integer, String>> ref;
    for (int n = rng() % 12; n > 0; --n) {
      // About half the values come from the short edge list, which makes duplicates and extremes
      // frequent even in lists of at most 11 items.
      const Integer v = rng() % 2 ? edges[rng() % edges.size()] : Integer(rng());
      const String s(1, char16_t(u'a' + rng() % 26));
      l->AddData(s, v);
      ref.emplace(v, s);
    }
    l->SortDataValues();
    std::multiset<std::pair<Integer, String>> got;
    for (Integer i = 0; i < l->GetCount(); ++i) {
      got.emplace(l->GetDataValue(i), l->GetString(i));
      if (i > 0) ASSERT_LE(l->GetDataValue(i - 1), l->GetDataValue(i)) << round;
    }
    ASSERT_EQ(got, ref) << round;
  }
  struct Slot {
    uint64_t word;
    Integer value;
  };
  // Only the low half of each word counts and is read as signed: 0x100000005 gives 5,
  // 0xFFFFFFFF80000000 gives INT32_MIN, and 0x8000000000000000 gives 0.
  const Slot slots[] = {{0x100000005ull, 5}, {0xFFFFFFFF80000000ull, INT32_MIN}, {0x7FFFFFFFull, INT32_MAX},
                        {0xFFFFFFFFFFFFFFFFull, -1}, {0x8000000000000000ull, 0}};
  TStringList source;
  // These addresses point to no object, so the source list may store them but must never free or
  // follow them.
  for (const Slot& s : slots) source.AddObject(u"x", reinterpret_cast<TObject*>(uintptr_t(s.word)));
  auto ints = Factory::NewIntegerStrings();
  ints->AddStrings(&source);
  ASSERT_EQ(ints->GetCount(), Integer(std::size(slots)));
  for (Integer i = 0; i < ints->GetCount(); ++i) EXPECT_EQ(ints->GetDataValue(i), slots[i].value) << i;
}

// The words of a handler are compared as signed 64-bit numbers, the method first.
TEST(NxNotifyEventList, WordsCompareAsSignedNumbers) {
  // The words are only compared, never called or followed. The top bit has to survive the cast, so
  // these cases need 64-bit pointers.
  auto word = [](uint64_t w) { return reinterpret_cast<void*>(uintptr_t(w)); };
  auto code = [](uint64_t w) { return reinterpret_cast<TNxNotifyEvent::TCode>(uintptr_t(w)); };
  struct Case {
    // In the first case the objects alone would give 1, as 1 is above 0, but the methods are
    // compared first. Read as unsigned, 0x8000000000000000 would also be the larger method and
    // give 1 instead of -1.
    TNxNotifyEvent left, right;
    Integer expected;
  } cases[] = {
      {{code(0x8000000000000000ull), word(1)}, {code(1), word(0)}, -1},  // the lowest signed code
      {{code(1), word(0)}, {code(0x8000000000000000ull), word(1)}, 1},
      {{code(1), word(0xFFFFFFFFFFFFFFFFull)}, {code(1), word(1)}, -1},  // -1 below 1
      {{code(1), word(0x7FFFFFFFFFFFFFFFull)}, {code(1), word(0x8000000000000000ull)}, 1},
      {{code(0x7FFFFFFFFFFFFFFFull), word(5)}, {code(0x7FFFFFFFFFFFFFFFull), word(5)}, 0},
  };
  auto cmp = TNxNotifyEventList::TNxComparer::New();
  for (const Case& c : cases) EXPECT_EQ(cmp->Compare(c.left, c.right), c.expected);
}

TEST(NxIntegerStrings, AddStringsTakesTheObjectSlotsAsIntegers) {
  TStringList source;
  source.AddObject(u"none", nullptr);
  source.AddObject(u"seven", reinterpret_cast<TObject*>(intptr_t(7)));
  // A negative number checks that the sign survives the way through a pointer-sized slot.
  source.AddObject(u"minus", reinterpret_cast<TObject*>(intptr_t(-2)));
  auto ints = Factory::NewIntegerStrings();
  ints->AddStrings(&source);
  EXPECT_EQ(Items(ints), (std::vector<std::pair<String, Integer>>{{u"none", 0}, {u"seven", 7}, {u"minus", -2}}));
  // The interface string list gives nil values whatever the objects are.
  auto intfs = Factory::NewInterfaceStrings();
  intfs->AddStrings(&source);
  ASSERT_EQ(intfs->GetCount(), 3);
  // The slots hold 7 and -2, which are no interfaces. Taking them over as references would make
  // the list count on invalid addresses.
  for (Integer i = 0; i < 3; ++i) EXPECT_FALSE(intfs->GetDataValue(i));
}

TEST(NxInterfaceStrings, HoldsOneReferenceOnEveryValue) {
  TIntfPtr<IInterface> v = NxCreate<TInterfaced<TInterfacedObject>>();
  // This plain pointer adds no reference, so it does not disturb the counts, and it stays valid
  // only while v holds the object.
  auto* obj = dynamic_cast<TInterfacedObject*>(v.get());
  auto l = Factory::NewInterfaceStrings();
  l->AddData(u"a", v);
  l->AddData(u"b", v);
  // One reference belongs to v and one to each of the two entries, even though both hold the same
  // interface.
  EXPECT_EQ(obj->RefCount(), 3);
  EXPECT_EQ(l->IndexOfData(v), 0);
  l->Delete(0);
  EXPECT_EQ(obj->RefCount(), 2);
  // Dropping the list releases the entry that was still in it, which leaves v as the only holder.
  l = nullptr;
  EXPECT_EQ(obj->RefCount(), 1);
}

TEST(NxBookmarkList, BookmarksCompareByTheirBytes) {
  auto l = Factory::NewBookmarkList();
  l->Add(TBytes{1, 2});
  l->Add(TBytes{});
  l->Add(TBytes{1, 2, 0});
  EXPECT_EQ(l->IndexOf(TBytes{1, 2}), 0);
  EXPECT_EQ(l->IndexOf(TBytes{}), 1);
  // A shared beginning is not enough: 1 differs from 1, 2 because the lengths differ, just as 1,
  // 2, 0 is a separate bookmark.
  EXPECT_EQ(l->IndexOf(TBytes{1}), -1);
  EXPECT_EQ(l->Remove(TBytes{1, 2, 0}), 2);
  l->Sort();
  // Removing the third bookmark left 1, 2 and the empty one, in that order. The sort puts the
  // empty one first, and index 2 is then out of range.
  EXPECT_EQ(l->ToArray(), (TArray<TBytes>{{}, {1, 2}}));
  EXPECT_THROW(l->GetItem(2), EArgumentOutOfRangeException);
}

TEST(NxControlList, HoldsControlsWithoutOwningThem) {
  // The list never touches the controls, so any addresses stand for them here.
  alignas(8) static char storage[3];
  // Neighbouring bytes of one array give distinct ascending addresses, so the sorted order is
  // known: null, c0, c1. They are added in reverse to give the sort work to do.
  auto* c0 = reinterpret_cast<nx_widgets::TControl*>(&storage[0]);
  auto* c1 = reinterpret_cast<nx_widgets::TControl*>(&storage[1]);
  auto l = Factory::NewControlList();
  l->Add(c1);
  l->Add(c0);
  l->Add(nullptr);
  EXPECT_EQ(l->IndexOf(c0), 1);
  EXPECT_EQ(l->IndexOf(nullptr), 2);
  l->Sort();
  EXPECT_EQ(l->ToArray(), (TArray<nx_widgets::TControl*>{nullptr, c0, c1}));
  l->Clear();
  EXPECT_EQ(l->GetCount(), 0);
}

TEST(CFxSpecializedCollectionsFactory, EachAnswersItsOwnAndTheGenericGuid) {
  auto ints = Factory::NewIntegerStrings();
  EXPECT_TRUE(Supports<INxIntegerStrings>(ints));
  EXPECT_TRUE(Supports<INxStrings<Integer>>(ints));
  EXPECT_TRUE(Supports<INxStrings<Integer>>(Factory::NewInterfaceStrings()));
  EXPECT_TRUE(Supports<INxInterfaceStrings>(Factory::NewInterfaceStrings()));
  auto marks = Factory::NewBookmarkList();
  EXPECT_TRUE(Supports<INxBookmarkList>(marks));
  EXPECT_TRUE(Supports<INxList<TBytes>>(marks));
  EXPECT_TRUE(Supports<INxList<TNxNotifyEvent>>(Factory::NewNotifyEventList()));
  EXPECT_TRUE(Supports<INxNotifyEventList>(Factory::NewNotifyEventList()));
  EXPECT_TRUE(Supports<INxControlList>(Factory::NewControlList()));
  EXPECT_FALSE(Supports<INxBookmarkList>(ints));
  // The relation runs one way: a specialised collection answers the generic interface, but a
  // generic one with the same element type does not answer the specialised interface.
  EXPECT_FALSE(Supports<INxIntegerStrings>(CFxCollectionsFactory<Integer>::NewStrings()));
  // Every call gives a new collection held only by the caller.
  EXPECT_NE(Factory::NewIntegerStrings().get(), ints.get());
  // The Supports calls above made only temporary references, which are gone by now, so the count
  // is the caller's own.
  EXPECT_EQ(dynamic_cast<TInterfacedObject*>(ints.get())->RefCount(), 1);
}

// The thread-safe containers with the element kinds of the specialised collections:
// eight threads add overlapping bookmarks and interface-valued strings; the ignore
// policy keeps one of each, compared by bytes and by text.
TEST(NxThreadContainers, EightThreadsOverBookmarksAndInterfaceValues) {
  auto marks = CFxCollectionsFactory<TBytes>::NewThreadList(dupIgnore);
  auto named = CFxCollectionsFactory<TIntfPtr<IInterface>>::NewThreadStrings(dupIgnore);
  TIntfPtr<IInterface> value = NxCreate<TInterfaced<TInterfacedObject>>();
  constexpr int kThreads = 8, kKeys = 64;
  // Threads count their misses here, and the main thread asserts on the total once they are
  // joined.
  std::atomic<int> missing{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kKeys; ++i) {
        // 5 and 64 share no factor, so each thread visits all 64 keys once, from its own start:
        // thread 0 takes 0, 5, 10 and thread 1 takes 1, 6, 11. That makes 512 adds for 64 distinct
        // keys.
        const int k = (i * 5 + t) % kKeys;
        // Keys stay below 64, so the second byte is 0, which is why the lookup below can search
        // for k and 0.
        marks->Add(TBytes{uint8_t(k), uint8_t(k >> 8)});
        named->AddData(u"mark" + IntToStr(k), value);
        if (i % 16 == 0) {
          // The inner list may be used only until UnlockList, and each lock needs its unlock, or
          // the other threads would wait for ever.
          auto inner = marks->LockList();
          if (inner->IndexOf(TBytes{uint8_t(k), 0}) < 0) ++missing;  // just added: must be there
          marks->UnlockList();
        }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(missing.load(), 0);
  auto inner = marks->LockList();
  std::set<TBytes> distinct;
  for (const TBytes& b : inner->ToArray()) distinct.insert(b);
  // The total and the number of distinct bookmarks must both be 64: a larger total would mean that
  // duplicates got in, a smaller one that adds were lost.
  EXPECT_EQ(inner->GetCount(), kKeys);
  EXPECT_EQ(distinct.size(), size_t(kKeys));
  marks->UnlockList();
  auto strings = named->LockList();
  EXPECT_EQ(strings->GetCount(), kKeys);
  named->UnlockList();
  // One reference is the local variable's and one belongs to each stored string. The 448 ignored
  // adds must have left none behind.
  EXPECT_EQ(dynamic_cast<TInterfacedObject*>(value.get())->RefCount(), 1 + kKeys);
}

}  // namespace
