/*
 * Tests the list, thread list and object list templates obtained from the collection factories or
 * created directly with NxCreate. The plain list tests compare contents, results, errors and
 * traced notifications with fixed tables or with a std::vector that receives the same operations.
 * The thread list tests pair LockList with UnlockList and check duplicate policies, nested locking
 * and release under a held lock. The object list tests record destructor calls in a global vector
 * to see which removals free an item. That vector and the other globals carry over between tests,
 * so the tests that read them reset them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "tests/support/ListReference.h"

namespace generics_collections_test {

// A list that writes every notification as "+v" (added), "-v" (removed) or "xv"
// (extracted) into a shared trace.
template <class T>
class TRecList : public TNxList<T> {
 public:
  // The trace belongs to the caller and must outlive the list, because destroying the list still
  // reports its remaining items through Notify.
  explicit TRecList(std::vector<std::string>* trace) : fTrace(trace) {}

 protected:
  // Called by the base list for each item that enters or leaves. Adding 5 appends "+5", and
  // replacing 1 by 9 appends "-1" and then "+9". An action other than the three known ones shows
  // up as "?" and so fails the trace comparison.
  void Notify(const T& Value, TCollectionNotification Action) override {
    std::string a = Action == cnAdded ? "+" : Action == cnRemoved ? "-" : Action == cnExtracted ? "x" : "?";
    // The choice has to be made at compile time: std::to_string has no overload for String, and
    // the branch not taken is discarded when the template is instantiated.
    if constexpr (std::is_same_v<T, String>)
      fTrace->push_back(a + StringToUtf8(Value));
    else
      fTrace->push_back(a + std::to_string(Value));
  }

 private:
  std::vector<std::string>* fTrace;
};

using Trace = std::vector<std::string>;

// Builds a traced list and then empties the trace, so a test sees just the notifications of its
// own operation and not those of the filling. Declare the trace before the list in the caller, so
// that it is destroyed after it.
TIntfPtr<INxList<int>> RecList(Trace* trace, std::initializer_list<int> items) {
  TIntfPtr<INxList<int>> l = NxCreate<TRecList<int>>(trace);
  for (int v : items) l->Add(v);
  trace->clear();
  return l;
}

std::vector<int> Items(const TIntfPtr<INxList<int>>& l) { return l->ToArray(); }

// One row of the table: op runs on a fresh list of 1, 2, 3, then trace and items give the expected
// notifications and final contents. Results and capacities are checked inside op itself.
struct NotifyCase {
  const char* name;
  std::function<void(INxList<int>&)> op;
  Trace trace;
  std::vector<int> items;
};

// Reordering and growing send no notifications; shrinking the count or the capacity reports the
// items cut off, in index order. Move takes the final position of the item: Move(0, 2) on 1, 2, 3
// gives 2, 3, 1. Adding the list to itself appends the three original items once and then stops.
TEST(NxList, NotificationTracePerOperation) {
  const std::vector<NotifyCase> cases = {
      {"Add", [](INxList<int>& l) { EXPECT_EQ(l.Add(5), 3); }, {"+5"}, {1, 2, 3, 5}},
      {"Insert", [](INxList<int>& l) { l.Insert(1, 7); }, {"+7"}, {1, 7, 2, 3}},
      {"InsertAtCount", [](INxList<int>& l) { l.Insert(3, 7); }, {"+7"}, {1, 2, 3, 7}},
      {"AddRange", [](INxList<int>& l) { l.AddRange(TArray<int>{8, 9}); }, {"+8", "+9"}, {1, 2, 3, 8, 9}},
      {"InsertRange", [](INxList<int>& l) { l.InsertRange(0, TArray<int>{8, 9}); }, {"+8", "+9"}, {8, 9, 1, 2, 3}},
      {"Remove", [](INxList<int>& l) { EXPECT_EQ(l.Remove(2), 1); }, {"-2"}, {1, 3}},
      {"RemoveAbsent", [](INxList<int>& l) { EXPECT_EQ(l.Remove(4), -1); }, {}, {1, 2, 3}},
      {"Delete", [](INxList<int>& l) { l.Delete(0); }, {"-1"}, {2, 3}},
      {"DeleteRange", [](INxList<int>& l) { l.DeleteRange(1, 2); }, {"-2", "-3"}, {1}},
      {"Extract", [](INxList<int>& l) { EXPECT_EQ(l.Extract(2), 2); }, {"x2"}, {1, 3}},
      {"ExtractAbsent", [](INxList<int>& l) { EXPECT_EQ(l.Extract(9), 0); }, {}, {1, 2, 3}},
      {"Exchange", [](INxList<int>& l) { l.Exchange(0, 2); }, {}, {3, 2, 1}},
      {"MoveUp", [](INxList<int>& l) { l.Move(0, 2); }, {}, {2, 3, 1}},
      {"MoveDown", [](INxList<int>& l) { l.Move(2, 0); }, {}, {3, 1, 2}},
      {"Reverse", [](INxList<int>& l) { l.Reverse(); }, {}, {3, 2, 1}},
      {"SortDefault", [](INxList<int>& l) { l.Reverse(); l.Sort(); }, {}, {1, 2, 3}},
      {"Clear", [](INxList<int>& l) { l.Clear(); EXPECT_EQ(l.GetCapacity(), 0); }, {"-1", "-2", "-3"}, {}},
      {"ShrinkCount", [](INxList<int>& l) { l.SetCount(1); }, {"-2", "-3"}, {1}},
      {"GrowCount", [](INxList<int>& l) { l.SetCount(5); }, {}, {1, 2, 3, 0, 0}},
      {"ShrinkCapacity", [](INxList<int>& l) { l.SetCapacity(1); EXPECT_EQ(l.GetCapacity(), 1); }, {"-2", "-3"}, {1}},
      {"TrimExcess", [](INxList<int>& l) { l.TrimExcess(); EXPECT_EQ(l.GetCapacity(), 3); }, {}, {1, 2, 3}},
      {"SetItem", [](INxList<int>& l) { l.SetItem(0, 9); }, {"-1", "+9"}, {9, 2, 3}},
      {"AddListSelf", [](INxList<int>& l) { l.AddList(TIntfPtr<INxList<int>>(&l)); }, {"+1", "+2", "+3"},
       {1, 2, 3, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    // A new list for each row keeps the rows independent of each other and of their order in the
    // table.
    auto l = RecList(&trace, {1, 2, 3});
    c.op(*l);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(Items(l), c.items);
  }
}

// Each operation must be refused before it changes an item or sends a notification. Insert accepts
// an index equal to the count, so its first bad index here is 4, while GetItem, SetItem and Delete
// already fail at 3.
TEST(NxList, OutOfRangeLeavesTheListUnchanged) {
  const std::vector<std::pair<const char*, std::function<void(INxList<int>&)>>> cases = {
      {"GetItem(Count)", [](INxList<int>& l) { l.GetItem(3); }},
      {"GetItem(-1)", [](INxList<int>& l) { l.GetItem(-1); }},
      {"SetItem(3)", [](INxList<int>& l) { l.SetItem(3, 0); }},
      {"Insert(Count+1)", [](INxList<int>& l) { l.Insert(4, 0); }},
      {"InsertRange(-1)", [](INxList<int>& l) { l.InsertRange(-1, TArray<int>{1}); }},
      {"Delete(3)", [](INxList<int>& l) { l.Delete(3); }},
      {"DeleteRange(2,2)", [](INxList<int>& l) { l.DeleteRange(2, 2); }},
      {"DeleteRange(-1,1)", [](INxList<int>& l) { l.DeleteRange(-1, 1); }},
      {"DeleteRange(0,-1)", [](INxList<int>& l) { l.DeleteRange(0, -1); }},
      {"Move(0,5)", [](INxList<int>& l) { l.Move(0, 5); }},
      {"Exchange(0,3)", [](INxList<int>& l) { l.Exchange(0, 3); }},
      {"SetCount(-1)", [](INxList<int>& l) { l.SetCount(-1); }},
      {"SetCapacity(-1)", [](INxList<int>& l) { l.SetCapacity(-1); }},
  };
  for (const auto& [name, op] : cases) {
    SCOPED_TRACE(name);
    Trace trace;
    auto l = RecList(&trace, {1, 2, 3});
    // A try block instead of EXPECT_THROW gives access to the exception, so the message text can
    // be compared too.
    try {
      op(*l);
      ADD_FAILURE() << "no error";
    } catch (const EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), u"Argument out of range");
    }
    EXPECT_EQ(Items(l), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(trace.empty());
  }
  // On an empty list First and Last have no item to return and raise the same range error as a bad
  // index.
  auto empty = CFxCollectionsFactory<int>::NewList();
  EXPECT_THROW(empty->First(), EArgumentOutOfRangeException);
  EXPECT_THROW(empty->Last(), EArgumentOutOfRangeException);
  empty->Move(5, 5);        // equal indexes: nothing happens
  empty->DeleteRange(0, 0); // nothing to delete
  EXPECT_EQ(empty->GetCount(), 0);
}

// Random operations with hostile indexes and counts (the extremes of a 32-bit index
// among them) on a list that traces its notifications, against a plain vector kept by
// the rules of each operation: the items, the trace, the results and the errors.
TEST(NxList, OperationsAgainstReference) {
  const unsigned seed = 2101;
  // The fixed seed makes the sequence of operations the same on every run, and the scoped trace
  // names the round, so a failure can be repeated.
  std::mt19937 rnd(seed);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    Trace trace;
    auto l = RecList(&trace, {});
    std::vector<int> ref;
    for (int step = 0; step < 60; ++step) {
      // The size before the step. The expected results and range checks below refer to this value,
      // even after ref has been changed.
      const int n = int(ref.size());
      // Holds the edges of the valid range next to the extremes of int. With n = 3 the values are
      // INT_MIN, -1, 0, 2, 3, 4, INT_MAX and one random index from 0 to 4.
      const int hostile[] = {INT_MIN, -1, 0, n - 1, n, n + 1, INT_MAX, int(rnd() % (n + 2))};
      auto index = [&] { return hostile[rnd() % std::size(hostile)]; };
      // Just five values are drawn, so duplicates are frequent and the searches often have several
      // equal items to choose from. INT_MIN and INT_MAX also expose an ordering done by
      // subtraction, which would overflow.
      auto value = [&] { return std::vector<int>{INT_MIN, -1, 0, 1, INT_MAX}[rnd() % 5]; };
      Trace want;
      auto added = [&](int v) { want.push_back("+" + std::to_string(v)); };
      auto removed = [&](int v) { want.push_back("-" + std::to_string(v)); };
      // Set before the list is called, as is any change to ref: a throwing call jumps straight to
      // the handler below, which needs the expectation already in place.
      bool outOfRange = false;
      std::string op;
      try {
        switch (rnd() % 14) {
          case 0: {
            const int v = value();
            op = "Add";
            EXPECT_EQ(l->Add(v), n);
            ref.push_back(v), added(v);
            break;
          }
          case 1: {
            const int i = index(), v = value();
            op = "Insert " + std::to_string(i);
            outOfRange = i < 0 || i > n;
            // The reference changes only for an index that should be accepted; begin() + i with a
            // bad index would itself be undefined behaviour.
            if (!outOfRange) ref.insert(ref.begin() + i, v), added(v);
            l->Insert(i, v);
            break;
          }
          case 2: {
            const int i = index();
            const TArray<int> values = {value(), value()};
            op = "InsertRange " + std::to_string(i);
            outOfRange = i < 0 || i > n;
            if (!outOfRange) {
              ref.insert(ref.begin() + i, values.begin(), values.end());
              for (int v : values) added(v);
            }
            l->InsertRange(i, values);
            break;
          }
          case 3: {
            const int i = index();
            op = "Delete " + std::to_string(i);
            outOfRange = i < 0 || i >= n;
            if (!outOfRange) removed(ref[i]), ref.erase(ref.begin() + i);
            l->Delete(i);
            break;
          }
          case 4: {
            const int i = index(), c = rnd() % 3 == 0 ? index() : int(rnd() % 3);
            op = "DeleteRange " + std::to_string(i) + " " + std::to_string(c);
            // The sum is made in 64 bits because i and c may both be INT_MAX, and an int sum would
            // overflow. With n = 3, i = 1 and c = INT_MAX the sum is 2147483648, which is above n,
            // so the call must fail.
            outOfRange = i < 0 || c < 0 || int64_t(i) + c > n;
            if (!outOfRange) {
              for (int k = i; k < i + c; ++k) removed(ref[k]);
              ref.erase(ref.begin() + i, ref.begin() + i + c);
            }
            l->DeleteRange(i, c);
            break;
          }
          case 5: {
            // One draw in three uses the same index twice, to cover the case where both are equal
            // and out of range.
            const int from = index(), to = rnd() % 3 == 0 ? from : index();
            op = "Move " + std::to_string(from) + " " + std::to_string(to);
            // Equal indexes are accepted whatever their value, so Move(-1, -1) must do nothing and
            // raise no error. Different indexes must both lie from 0 to n - 1.
            outOfRange = from != to && (from < 0 || from >= n || to < 0 || to >= n);
            if (!outOfRange && from != to) nx_test::MoveItem(ref, from, to);
            l->Move(from, to);
            break;
          }
          case 6: {
            const int a = index(), b = index();
            op = "Exchange " + std::to_string(a) + " " + std::to_string(b);
            // Callers pass valid indexes; an invalid one may be refused but never
            // reaches memory outside the list.
            const bool valid = a >= 0 && a < n && b >= 0 && b < n;
            if (valid) std::swap(ref[a], ref[b]);
            // This inner handler keeps the error away from the outer one, where outOfRange is
            // still false and the step would fail. With invalid indexes both a refusal and a
            // silent return pass, but the comparison after the step still requires unchanged items
            // and an empty trace.
            try {
              l->Exchange(a, b);
            } catch (const EArgumentOutOfRangeException&) {
              EXPECT_FALSE(valid);
            }
            break;
          }
          case 7: {
            // Gives INT_MIN in a quarter of the draws, -1 in three sixteenths, and otherwise 0 to
            // n + 3. INT_MAX is left out because it would be a valid request for that many items.
            const int c = rnd() % 4 == 0 ? INT_MIN : rnd() % 4 == 0 ? -1 : int(rnd() % (n + 4));
            op = "SetCount " + std::to_string(c);
            outOfRange = c < 0;
            if (!outOfRange) {
              // The dropped items are traced before resize discards them. When c is larger than n
              // the loop does not run, and resize appends zeros, which the list must match without
              // notifications.
              for (int k = c; k < n; ++k) removed(ref[k]);
              ref.resize(c);
            }
            l->SetCount(c);
            break;
          }
          case 8: {
            const int c = rnd() % 4 == 0 ? INT_MIN : rnd() % 4 == 0 ? -1 : int(rnd() % (n + 4));
            op = "SetCapacity " + std::to_string(c);
            outOfRange = c < 0;
            // A capacity below the count cuts the list down to that capacity, whereas a larger one
            // leaves the items alone, so ref must not be resized upwards here.
            if (!outOfRange && c < n) {
              for (int k = c; k < n; ++k) removed(ref[k]);
              ref.resize(c);
            }
            l->SetCapacity(c);
            if (!outOfRange) EXPECT_EQ(l->GetCapacity(), std::max(c, int(ref.size())));
            break;
          }
          case 9: {
            const int i = index(), v = value();
            op = "SetItem " + std::to_string(i);
            outOfRange = i < 0 || i >= n;
            // The comma operators run from left to right: the old value is traced before it is
            // overwritten, and the removal comes before the addition.
            if (!outOfRange) removed(ref[i]), added(v), ref[i] = v;
            l->SetItem(i, v);
            break;
          }
          case 10: {
            const int v = value();
            op = "Remove/Extract";
            const auto at = std::find(ref.begin(), ref.end(), v);
            // Worked out before the erase below, which invalidates the iterator.
            const int expected = at == ref.end() ? -1 : int(at - ref.begin());
            if (rnd() % 2) {
              if (expected >= 0) removed(v), ref.erase(at);
              EXPECT_EQ(l->Remove(v), expected);
            } else {
              if (expected >= 0) want.push_back("x" + std::to_string(v)), ref.erase(at);
              // An absent item gives 0, which is also one of the values drawn, so the result alone
              // cannot tell the two cases apart. The trace can: it holds "x0" only if a zero was
              // really extracted.
              EXPECT_EQ(l->Extract(v), expected >= 0 ? v : 0);
            }
            break;
          }
          case 11: {
            const int v = value();
            op = "searches";
            const auto first = std::find(ref.begin(), ref.end(), v);
            const auto last = std::find(ref.rbegin(), ref.rend(), v);
            EXPECT_EQ(l->IndexOf(v), first == ref.end() ? -1 : int(first - ref.begin()));
            // Distance from the found item to rend counts the items up to and including it. For 1,
            // 0, 1 and v = 1 the distance is 3, so the last index is 2.
            EXPECT_EQ(l->LastIndexOf(v), last == ref.rend() ? -1 : int(ref.rend() - last) - 1);
            EXPECT_EQ(l->Contains(v), first != ref.end());
            const int i = index();
            outOfRange = i < 0 || i >= n;
            if (!outOfRange) EXPECT_EQ(l->GetItem(i), ref[i]);
            else l->GetItem(i);
            break;
          }
          case 12: {
            op = "Sort and BinarySearch";
            std::sort(ref.begin(), ref.end());
            l->Sort();
            const int v = value();
            // No valid result is negative, so -7 shows up if BinarySearch leaves the index unset.
            Integer at = -7;
            const bool found = l->BinarySearch(v, at);
            EXPECT_EQ(found, std::binary_search(ref.begin(), ref.end(), v));
            // lower_bound covers both outcomes: the first equal item when there is one, otherwise
            // the place where v would have to be inserted to keep the order.
            EXPECT_EQ(at, int(std::lower_bound(ref.begin(), ref.end(), v) - ref.begin()));
            break;
          }
          default:
            // Clear needs one draw in fourteen and then one in eight, about one step in 112, so
            // that the lists have time to grow between clearings.
            if (rnd() % 8 == 0) {
              op = "Clear";
              for (int v : ref) removed(v);
              ref.clear();
              l->Clear();
              EXPECT_EQ(l->GetCapacity(), 0);
            } else {
              op = "Reverse, First, Last";
              std::reverse(ref.begin(), ref.end());
              l->Reverse();
              outOfRange = ref.empty();
              // On an empty list Last must throw here; that also keeps the next lines from calling
              // back() and front() on an empty vector, which is undefined.
              if (outOfRange) l->Last();
              EXPECT_EQ(l->Last(), ref.back());
              EXPECT_EQ(l->First(), ref.front());
            }
        }
        EXPECT_FALSE(outOfRange) << op << ": no error";
      } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_TRUE(outOfRange) << op << ": " << StringToUtf8(e.Message());
      }
      // Compared after refused operations as well, which proves that they changed nothing. ASSERT
      // ends the test at the first difference, since later steps would run on two lists that no
      // longer agree.
      ASSERT_EQ(Items(l), ref) << op;
      ASSERT_EQ(trace, want) << op;
      trace.clear();
    }
  }
}

// The index is meaningful whether or not the item is found: 4 in 1, 3, 3, 5 gives 3, the place to
// insert it, and 3 gives 1, the first of the two equal items. An item above all others gives the
// count.
TEST(NxList, BinarySearchGivesLowestEqualOrInsertionIndex) {
  struct Case {
    std::vector<int> items;
    int item;
    bool found;
    int index;
  };
  const std::vector<Case> cases = {
      {{1, 3, 3, 5}, 3, true, 1}, {{1, 3, 3, 5}, 4, false, 3}, {{1, 3, 3, 5}, 0, false, 0},
      {{1, 3, 3, 5}, 6, false, 4}, {{}, 3, false, 0},          {{3, 3, 3, 3, 3}, 3, true, 0},
      {{1, 3, 3, 5}, 5, true, 3},
  };
  for (const auto& c : cases) {
    auto l = CFxCollectionsFactory<int>::NewList();
    l->AddRange(c.items);
    Integer index = -7;
    EXPECT_EQ(l->BinarySearch(c.item, index), c.found) << c.item;
    EXPECT_EQ(index, c.index) << c.item;
  }
  // With a comparer of its own (descending order).
  auto desc = TComparer<int>::Construct([](const int& a, const int& b) { return b - a; });
  auto l = CFxCollectionsFactory<int>::NewList();
  l->AddRange(TArray<int>{5, 1, 3, 3});
  // The search below must use the same comparer as this sort. In 5, 3, 3, 1 the first 3 is at
  // index 1, although the order is descending.
  l->Sort(desc);
  EXPECT_EQ(l->ToArray(), (std::vector<int>{5, 3, 3, 1}));
  Integer index = -1;
  EXPECT_TRUE(l->BinarySearch(3, index, desc));
  EXPECT_EQ(index, 1);
  EXPECT_THROW(l->BinarySearch(3, index, nullptr), EArgumentNilException);
}

TEST(NxList, StringsCountAndEquality) {
  Trace trace;
  TIntfPtr<INxList<String>> l = NxCreate<TRecList<String>>(&trace);
  // Growing the count fills the new places with empty strings and sends no notifications.
  l->SetCount(3);
  EXPECT_EQ(l->ToArray(), (std::vector<String>{u"", u"", u""}));
  EXPECT_TRUE(trace.empty());
  l->Clear();
  EXPECT_EQ(l->Add(u"a"), 0);
  EXPECT_EQ(l->Add(u"a"), 1);  // no duplicate check
  l->Add(u"B");
  EXPECT_EQ(l->IndexOf(u"b"), -1);  // ordinal, case-sensitive
  EXPECT_EQ(l->LastIndexOf(u"a"), 1);
  trace.clear();
  EXPECT_EQ(l->Remove(u"a"), 0);  // only the first
  EXPECT_EQ(trace, (Trace{"-a"}));
  EXPECT_EQ(l->ToArray(), (std::vector<String>{u"a", u"B"}));
  EXPECT_EQ(l->Extract(u"zzz"), u"");
  l->Add(u"A");
  l->Sort();
  // The order follows the code units, so both capitals come before the small a: 65, 66, 97.
  EXPECT_EQ(l->ToArray(), (std::vector<String>{u"A", u"B", u"a"}));
}

TEST(NxList, CapacityGrowsInSteps) {
  auto l = CFxCollectionsFactory<int>::NewList();
  EXPECT_EQ(l->GetCapacity(), 0);
  std::vector<int> caps;
  for (int i = 0; i < 70; ++i) {
    l->Add(i);
    if (caps.empty() || caps.back() != l->GetCapacity()) caps.push_back(l->GetCapacity());
  }
  // Capacity grows by 4 up to 12 and by 16 from there on. The fifth item raises it from 4 to 8,
  // the thirteenth from 12 to 28 and the sixty-first from 60 to 76, which is enough for all 70.
  EXPECT_EQ(caps, (std::vector<int>{4, 8, 12, 28, 44, 60, 76}));
  l->DeleteRange(0, 60);
  EXPECT_EQ(l->GetCapacity(), 76);  // removal keeps the storage
  l->TrimExcess();
  EXPECT_EQ(l->GetCapacity(), 10);
  l->SetCapacity(20);
  EXPECT_EQ(l->GetCapacity(), 20);
  EXPECT_EQ(l->GetCount(), 10);
  l->Clear();
  EXPECT_EQ(l->GetCapacity(), 0);
}

// A list whose equality and order ignore ASCII case.
class TCaseInsensitiveList : public TNxList<String> {
 protected:
  // The result is 0 for texts equal after UpperCase, so "b" and "B" count as the same item. The
  // counter records how often the list asks for its comparer.
  TIntfPtr<IComparer<String>> GetComparer() override {
    ++fAsked;
    return TComparer<String>::Construct([](const String& a, const String& b) {
      return a == b ? 0 : (UpperCase(a) < UpperCase(b) ? -1 : (UpperCase(a) > UpperCase(b) ? 1 : 0));
    });
  }

 public:
  int fAsked = 0;
};

TEST(NxList, ComparerOfTheListServesSearchesAndSort) {
  // The raw pointer gives access to fAsked and to the IndexOf overload with a comparer. The
  // interface pointer on the next line holds the object, so obj is valid for as long as l is.
  auto* obj = NxCreate<TCaseInsensitiveList>();
  TIntfPtr<INxList<String>> l = obj;
  l->AddRange(TArray<String>{u"b", u"C", u"a"});
  EXPECT_EQ(l->IndexOf(u"A"), 2);
  EXPECT_TRUE(l->Contains(u"c"));
  l->Sort();
  EXPECT_EQ(l->ToArray(), (std::vector<String>{u"a", u"b", u"C"}));
  Integer i = -1;
  EXPECT_TRUE(l->BinarySearch(u"B", i));
  EXPECT_EQ(i, 1);
  // Extract returns the item stored in the list, "b", and not the equal text that was passed in.
  EXPECT_EQ(l->Extract(u"B"), u"b");
  // One request has served IndexOf, Contains, Sort, BinarySearch and Extract, so the list must
  // keep the comparer after first asking for it.
  EXPECT_EQ(obj->fAsked, 1);
  // The comparer argument of IndexOf is used instead of the list's own.
  auto exact = TComparer<String>::Construct([](const String& a, const String& b) { return a == b ? 0 : 1; });
  // The list now holds "a" and "C". The exact comparer returns 1 for any two different texts; that
  // is no usable order, but a linear search needs nothing beyond the test for 0.
  EXPECT_EQ(obj->IndexOf(u"c", exact), -1);
  EXPECT_EQ(obj->IndexOf(u"C", exact), 1);
}

// Because the identifier is the same for int and String, it says that an object is such a list but
// not what its elements are. A thread list has an identifier of its own, so the list does not
// support it.
TEST(NxList, ListsOfAnyElementTypeShareTheGuid) {
  TIntfPtr<INxList<int>> a = CFxCollectionsFactory<int>::NewList();
  TIntfPtr<INxList<String>> b = CFxCollectionsFactory<String>::NewList();
  EXPECT_EQ(INxList<int>::IID, INxList<String>::IID);
  EXPECT_EQ(INxList<int>::IID, "{CBE541FE-5F31-49DD-997F-7C1760A4B866}"_guid);
  TIntfPtr<IInterface> any = b;
  EXPECT_TRUE(Supports<INxList<String>>(any));
  EXPECT_FALSE(Supports<INxThreadList<String>>(any));
}

TEST(NxList, EnumeratorSeesTheListAsItIs) {
  auto l = CFxCollectionsFactory<int>::NewList();
  int steps = 0;
  // Adding v + 1 makes even an item of value 0 change the sum, so 0 at the end proves that the
  // loop body did not run.
  for (int v : *l) steps += v + 1;
  EXPECT_EQ(steps, 0);
  {
    auto e = l->GetEnumerator();
    EXPECT_FALSE(e->MoveNext());
  }
  l->AddRange(TArray<int>{1, 2});
  auto e = l->GetEnumerator();
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(e->GetCurrent(), 1);
  l->Add(3);  // no copy, no check: the enumerator goes on over the changed list
  std::vector<int> rest;
  while (e->MoveNext()) rest.push_back(e->Current());
  EXPECT_EQ(rest, (std::vector<int>{2, 3}));
  std::vector<int> seen;
  for (int v : *l) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(NxList, AddRangeFromEnumerablesAndAddListWithoutList) {
  auto src = CFxCollectionsFactory<int>::NewList();
  src->AddRange(TArray<int>{4, 5});
  auto l = CFxCollectionsFactory<int>::NewList();
  l->AddRange(TArray<int>{1});
  l->AddList(src);
  EXPECT_EQ(l->ToArray(), (std::vector<int>{1, 4, 5}));
  try {
    // The missing list must be refused before anything is added; the count of three is checked
    // afterwards.
    l->AddList(nullptr);
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    // Just the source position is looked for, so the rest of the message may vary.
    EXPECT_NE(e.Message().find(u"source/nx/zud/uGenericsCollections, line 498"), String::npos);
  }
  EXPECT_EQ(l->GetCount(), 3);
  // The cast selects the overload taking an enumerable, because a bare nullptr does not say which
  // one is meant.
  EXPECT_THROW(l->AddRange(static_cast<TEnumerable<int>*>(nullptr)), EArgumentNilException);
}

// Has equality but no ordering. IndexOf and Extract therefore work on a list of these records,
// while BinarySearch without a comparer raises ENotSupportedException.
struct NavPosRec {
  String fOid;
  Integer fPos;
  bool operator==(const NavPosRec&) const = default;
};

TEST(NxList, OtherElementKinds) {
  auto bools = CFxCollectionsFactory<bool>::NewList();
  bools->AddRange(TArray<bool>{true, false, true});
  // From true, false, true the exchange gives false, true, true, and moving the last item to the
  // front gives true, false, true again.
  bools->Exchange(0, 1);
  bools->Move(2, 0);
  EXPECT_EQ(bools->ToArray(), (TArray<bool>{true, false, true}));
  bools->Sort();
  EXPECT_EQ(bools->ToArray(), (TArray<bool>{false, true, true}));

  // GUIDs order byte by byte over their storage (the first field is little-endian).
  auto guids = CFxCollectionsFactory<TGUID>::NewList();
  // In storage a begins with the bytes 02 00 and b with 00 01, so b sorts first although its first
  // field is the larger number.
  TGUID a = "{00000002-0000-0000-0000-000000000000}"_guid, b = "{00000100-0000-0000-0000-000000000000}"_guid;
  guids->AddRange(TArray<TGUID>{a, b});
  guids->Sort();
  EXPECT_EQ(guids->First(), b);
  EXPECT_EQ(guids->IndexOf(a), 1);
  EXPECT_EQ(guids->Extract(TGUID{}), TGUID{});  // absent: the all-zero GUID

  auto bytes = CFxCollectionsFactory<TBytes>::NewList();
  bytes->AddRange(TArray<TBytes>{{2}, {1, 5}, {1}});
  bytes->Sort();
  // Byte arrays compare item by item, and a prefix comes before the longer array.
  EXPECT_EQ(bytes->ToArray(), (TArray<TBytes>{{1}, {1, 5}, {2}}));

  auto recs = CFxCollectionsFactory<NavPosRec>::NewList();
  recs->Add({u"0000000001", 3});
  recs->Add({u"0000000002", 4});
  EXPECT_EQ(recs->IndexOf({u"0000000002", 4}), 1);
  EXPECT_EQ(recs->Extract({u"x", 0}).fOid, u"");
  Integer i = 0;
  EXPECT_THROW(recs->BinarySearch({u"x", 0}, i), ENotSupportedException);  // no default order

  auto events = CFxCollectionsFactory<std::function<void()>>::NewList();
  int fired = 0;
  events->Add([&] { ++fired; });
  for (auto e : *events) e();
  EXPECT_EQ(fired, 1);
  EXPECT_THROW(events->IndexOf(nullptr), ENotSupportedException);  // no equality either
}

// Number of TThing objects now alive. The constructor and destructor keep it, so it shows when the
// last reference to an object has gone.
int gAlive = 0;
class IThing : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0B5C6D7E-1F20-4A3B-8C4D-5E6F708192A3}");
};
class TThing : public TInterfaced<TInterfacedObject, IThing> {
 public:
  TThing() { ++gAlive; }
  ~TThing() override { --gAlive; }
};

TEST(NxList, InterfaceItemsAreCountedAndFreedInOrderWithTheList) {
  gAlive = 0;
  {
    auto l = CFxCollectionsFactory<TIntfPtr<IThing>>::NewList();
    TIntfPtr<IThing> a = NxCreate<TThing>();
    l->Add(a);
    l->Add(NxCreate<TThing>());
    // The same object is now in the list twice and is also held by the local variable. Two objects
    // exist, while the list counts three items.
    l->Add(a);
    EXPECT_EQ(gAlive, 2);
    EXPECT_EQ(l->IndexOf(a), 0);       // by identity
    EXPECT_EQ(l->LastIndexOf(a), 2);
    l->Delete(1);                      // the only reference to the second thing
    EXPECT_EQ(gAlive, 1);
    // Drops the local reference; the two entries in the list keep the object alive until the list
    // itself goes.
    a = nullptr;
    EXPECT_EQ(gAlive, 1);              // the list still holds it
  }
  EXPECT_EQ(gAlive, 0);

  Trace trace;
  {
    auto l = RecList(&trace, {4, 5, 6});
  }
  // The removals are reported to the override in TRecList, so the list must be emptied before its
  // derived part is destroyed. A virtual call made from the base destructor would no longer reach
  // that override.
  EXPECT_EQ(trace, (Trace{"-4", "-5", "-6"}));
}

}  // namespace generics_collections_test

// ---------------------------------------------------------------------------
// Thread lists

namespace generics_collections_test {

std::vector<String> gDebugLines;
// Installed as the debug output hook, it stores the lines so that a test can compare them.
void CaptureDebugOutput(const String& text) { gDebugLines.push_back(text); }

TEST(NxThreadList, DuplicatesPolicies) {
  auto accept = CFxCollectionsFactory<int>::NewThreadList(dupAccept);
  EXPECT_EQ(accept->Add(7), 0);
  EXPECT_EQ(accept->Add(7), 1);

  auto ignore = CFxCollectionsFactory<int>::NewThreadList(dupIgnore);
  ignore->Add(5);
  ignore->Add(7);
  EXPECT_EQ(ignore->Add(7), 1);  // the equal item's index; nothing added
  // The lock stays held after this statement, even though the returned interface pointer is only a
  // temporary. UnlockList must follow.
  EXPECT_EQ(ignore->LockList()->ToArray(), (std::vector<int>{5, 7}));
  ignore->UnlockList();
  EXPECT_EQ(ignore->Remove(9), -1);
  EXPECT_EQ(ignore->Remove(5), 0);

  struct Case {
    std::function<void()> addTwice;
    String message;
  };
  // The lists are created outside the table because its lambdas capture them by reference and run
  // later. The integer list is used once more after the loop.
  auto ints = CFxCollectionsFactory<int>::NewThreadList(dupError);
  auto strs = CFxCollectionsFactory<String>::NewThreadList(dupError);
  auto guids = CFxCollectionsFactory<TGUID>::NewThreadList(dupError);
  auto lists = CFxCollectionsFactory<TIntfPtr<INxList<Integer>>>::NewThreadList(dupError);
  auto someList = CFxCollectionsFactory<Integer>::NewList();
  // The message names the element type of the list, so each kind of element has its own expected
  // text. For the list of lists, adding the same interface pointer twice counts as a duplicate.
  const std::vector<Case> cases = {
      {[&] { ints->Add(1); ints->Add(1); }, u"Pokus o pridanie duplicitnej položky do TNxThreadList<Integer> zoznamu."},
      {[&] { strs->Add(u"a"); strs->Add(u"a"); }, u"Pokus o pridanie duplicitnej položky do TNxThreadList<string> zoznamu."},
      {[&] { guids->Add(TGUID{}); guids->Add(TGUID{}); }, u"Pokus o pridanie duplicitnej položky do TNxThreadList<TGUID> zoznamu."},
      {[&] { lists->Add(someList); lists->Add(someList); },
       u"Pokus o pridanie duplicitnej položky do TNxThreadList<INxList<System.Integer>> zoznamu."},
  };
  for (const auto& c : cases) {
    try {
      c.addTwice();
      ADD_FAILURE() << "no error";
    } catch (const ENRLGenericsCollectionsException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(GetTypeName<TNxList<String>*>(), u"TNxList<System.string>");
  EXPECT_EQ(GetTypeName<ENRLGenericsCollectionsException*>(), u"ENRLGenericsCollectionsException");
  // The failed Add left the list unlocked: another thread can lock it.
  std::thread other([&] {
    // This must run on another thread: the lock can be entered again by its holder, so a lock left
    // behind would go unnoticed on the test's own thread. Here it would block, and join would not
    // return. The count of 1 shows that the duplicate was not stored.
    EXPECT_EQ(ints->LockList()->GetCount(), 1);
    ints->UnlockList();
  });
  other.join();
}

// Random Add/Remove/Clear under each duplicates policy against a plain vector that
// follows the documented rules: dupAccept appends always; otherwise an item is
// appended only when no equal one is present, and dupError refuses the duplicate with
// the list unchanged; Remove takes the first equal item and returns its former index
// or -1. Texts compare ordinally, so case variants and characters beyond the BMP are
// distinct items and lone surrogates are items like any other.
TEST(NxThreadList, RandomOperationsAgainstReference) {
  // The one-character text holding NUL is built with an explicit length, since the plain literal
  // would end at the NUL and equal the empty text. Pairs such as "ß" and "SS" would merge under
  // case folding and must stay apart.
  const std::vector<String> pool = {u"", u"a", u"A", u"á", u"Á", String(u"\0", 1), u"\xD800", u"\xDC00",
                                    u"\U0001F600", u"ß", u"SS", u"ǅ"};
  std::mt19937 rng(1020);
  for (TDuplicates policy : {dupAccept, dupIgnore, dupError}) {
    auto list = CFxCollectionsFactory<String>::NewThreadList(policy);
    std::vector<String> ref;
    for (int step = 0; step < 3000; ++step) {
      const String v = pool[rng() % pool.size()];
      // About 60 in 100 steps add, 38 remove and 2 clear the list.
      const unsigned op = rng() % 100;
      if (op < 60) {
        auto at = std::find(ref.begin(), ref.end(), v);
        if (policy == dupAccept || at == ref.end()) {
          // A new item goes to the end, so its index is the reference size before push_back.
          ASSERT_EQ(list->Add(v), Integer(ref.size())) << step;
          ref.push_back(v);
        } else if (policy == dupError) {
          EXPECT_THROW(list->Add(v), ENRLGenericsCollectionsException) << step;
        } else {
          const Integer got = list->Add(v);  // either answer is fine here
          EXPECT_TRUE(got == -1 || got == Integer(at - ref.begin())) << step;
        }
      } else if (op < 98) {
        auto at = std::find(ref.begin(), ref.end(), v);
        const Integer expected = at == ref.end() ? -1 : Integer(at - ref.begin());
        ASSERT_EQ(list->Remove(v), expected) << step;
        if (at != ref.end()) ref.erase(at);
      } else {
        list->Clear();
        ref.clear();
      }
      // The contents are compared at every 250th step and once more after the loop. Indexes
      // returned by Add and Remove are checked in between, so a difference tends to surface
      // earlier.
      if (step % 250 == 0) {
        ASSERT_EQ(list->LockList()->ToArray(), ref) << step;
        list->UnlockList();
      }
    }
    ASSERT_EQ(list->LockList()->ToArray(), ref);
    list->UnlockList();
  }
}

TEST(NxThreadList, LockHolderMayCallAgain) {
  auto l = CFxCollectionsFactory<int>::NewThreadList(dupIgnore);
  // The inner list works on the same items. Adding through it, as done below with 2, goes around
  // the policy check of the thread list.
  TIntfPtr<INxList<int>> inner = l->LockList();
  EXPECT_EQ(l->Add(1), 0);  // re-entrant: no deadlock
  inner->Add(2);
  l->LockList();
  l->Remove(1);
  l->UnlockList();
  // Matches the first LockList; the one before matched the second. After two locks and two unlocks
  // the next UnlockList has nothing to leave and raises an error.
  l->UnlockList();
  EXPECT_THROW(l->UnlockList(), EInvalidOperation);  // left more often than entered
  EXPECT_EQ(inner->ToArray(), (std::vector<int>{2}));
}

TEST(NxThreadList, ConcurrentAddsWithDuplicatesIgnoredEndWithTheDistinctSet) {
  auto l = CFxCollectionsFactory<int>::NewThreadList(dupIgnore);
  auto all = CFxCollectionsFactory<int>::NewThreadList(dupAccept);
  constexpr int kThreads = 8, kValues = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kValues; ++i) {
        // 7 and 300 have no common factor, so the 300 steps of a thread visit each value from 0 to
        // 299 exactly once. The offset t makes the threads meet the same values at different
        // times.
        int v = (i * 7 + t) % kValues;
        l->Add(v);
        all->Add(v);
        if (i % 50 == 0) {  // a locked walk in between
          auto inner = l->LockList();
          int n = 0;
          // The values are not negative, so n simply counts the items visited. It can differ from
          // GetCount only if another thread changes the list during the walk, which the lock must
          // prevent.
          for (int x : *inner) n += x >= 0;
          EXPECT_EQ(n, inner->GetCount());
          l->UnlockList();
        }
        // True for i = 0, 97, 194 and 291, so four times per thread. The thread has just added v
        // itself, so there is an equal item to remove whatever the other threads do.
        if (i % 97 == 0) all->Remove(v);
      }
    });
  for (auto& th : threads) th.join();
  auto inner = l->LockList();
  // The order of the items depends on how the threads were scheduled, so they are sorted before
  // the comparison.
  inner->Sort();
  std::vector<int> expected(kValues);
  for (int i = 0; i < kValues; ++i) expected[i] = i;
  EXPECT_EQ(inner->ToArray(), expected);
  l->UnlockList();
  // Eight threads add 300 items each and remove 4 each: 2400 - 32 = 2368.
  EXPECT_EQ(all->LockList()->GetCount(), kThreads * kValues - kThreads * 4);
  all->UnlockList();
}

TEST(NxThreadList, ReleasedWhileAnotherThreadHoldsTheLock) {
  gDebugLines.clear();
  auto prev = SetDebugOutputHook(CaptureDebugOutput);
  TIntfPtr<INxThreadList<int>> l = CFxCollectionsFactory<int>::NewThreadList(dupAccept);
  l->Add(1);
  // Does not count as a reference. It stays usable after l is cleared only because the list
  // refuses to go while it is locked.
  INxThreadList<int>* raw = l.get();
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m: 1 means that the holder has the list lock, 2 that the main thread has tried to
  // release the list and the holder may unlock it.
  int stage = 0;
  TIntfPtr<INxList<int>> innerSeen;
  std::thread holder([&] {
    innerSeen = raw->LockList();
    {
      std::lock_guard g(m);
      stage = 1;
    }
    cv.notify_all();
    std::unique_lock u(m);
    // The condition is tested under the mutex, so a notification sent before this wait begins is
    // not lost.
    cv.wait(u, [&] { return stage == 2; });
    raw->UnlockList();  // the list is still there to be unlocked
  });
  {
    std::unique_lock u(m);
    cv.wait(u, [&] { return stage == 1; });
  }
  // Raises no error; the refusal shows only as a line of debug output.
  l = nullptr;  // the last reference: refused, the list stays as it is
  EXPECT_EQ(gDebugLines, (std::vector<String>{u"Pokus o uvoľnenie zamknutého TNxThreadList<Integer> zoznamu."}));
  {
    std::lock_guard g(m);
    stage = 2;
  }
  cv.notify_all();
  // The lock must be free before the second release below, otherwise the list would refuse again.
  holder.join();
  EXPECT_EQ(innerSeen->GetCount(), 1);
  // Released again once nobody holds the lock, it goes.
  raw->_AddRef();
  // The added reference is the only one, so releasing it brings the count back to zero and the
  // list goes. No second debug line may appear, and raw must not be used after this.
  EXPECT_EQ(raw->_Release(), 0);
  EXPECT_EQ(gDebugLines.size(), 1u);
  EXPECT_EQ(innerSeen->GetCount(), 1);  // our reference keeps the inner list
  // Puts the earlier hook back, so later tests do not write into gDebugLines.
  SetDebugOutputHook(prev);
}

// ---------------------------------------------------------------------------
// Owning lists

std::vector<std::string> gFreed;
// Adds its name to gFreed when destroyed, so the contents and order of that vector show which
// objects were freed and when.
class TItemObj : public TObject {
 public:
  explicit TItemObj(std::string n, bool failOnce = false) : fName(std::move(n)), fFail(failOnce) {}
  ~TItemObj() override { gFreed.push_back(fName); }
  // With fFail set, the first attempt to free the object throws before the destructor runs, so it
  // stays alive and gFreed gets no entry. Clearing the flag first lets a second attempt succeed.
  void BeforeDestruction() override {
    if (fFail) {
      fFail = false;
      throw EInvalidOperation(u"cannot go");
    }
  }
  std::string fName;
  bool fFail;
};

TEST(NxObjectList, OwningFreesOnRemovalNotOnExtraction) {
  gFreed.clear();
  auto a = new TItemObj("a"), b = new TItemObj("b"), c = new TItemObj("c"), d = new TItemObj("d");
  {
    auto l = CFxObjectCollectionsFactory<TItemObj>::NewObjectList(true);
    l->AddRange(TArray<TItemObj*>{a, b});
    l->Clear();
    EXPECT_EQ(gFreed, (std::vector<std::string>{"a", "b"}));
    gFreed.clear();

    l->AddRange(TArray<TItemObj*>{c, d});
    EXPECT_EQ(l->Extract(c), c);
    EXPECT_EQ(l->GetCount(), 1);
    EXPECT_TRUE(gFreed.empty());
    l->Insert(0, c);
    auto e = new TItemObj("e");
    l->SetItem(0, e);  // c is replaced and freed
    EXPECT_EQ(gFreed, (std::vector<std::string>{"c"}));
    EXPECT_EQ(l->First(), e);

    // Ownership is decided by the setting at the time an item leaves, not when it was added: e
    // leaves now and survives, and is freed later after being added again with ownership on.
    l->SetOwnsObjects(false);
    l->Delete(0);  // e not freed: now ours
    EXPECT_EQ(gFreed.size(), 1u);
    l->Add(e);
    l->SetOwnsObjects(true);
    l->Delete(0);  // d freed
    EXPECT_EQ(gFreed, (std::vector<std::string>{"c", "d"}));
    gFreed.clear();
    l->Add(new TItemObj("f"));
    l->Add(new TItemObj("g"));
  }
  EXPECT_EQ(gFreed, (std::vector<std::string>{"e", "f", "g"}));  // the rest, in order, with the list
}

// With OwnsObjects on, every removal frees what leaves (ranges, shrinking the count or the
// capacity, Remove); reordering frees nothing, nor does a nil item leaving.
TEST(NxObjectList, EveryRemovalFreesReorderingDoesNot) {
  gFreed.clear();
  auto l = CFxObjectCollectionsFactory<TItemObj>::NewObjectList(true);
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) l->Add(new TItemObj(n));
  l->Exchange(0, 1);
  l->Move(0, 5);
  l->Reverse();
  l->Sort();
  // A nil item goes in and out twice, once by index and once by value, and must leave the six
  // objects as they were.
  l->Insert(0, nullptr);
  l->Delete(0);
  l->Add(nullptr);
  l->Remove(nullptr);
  EXPECT_TRUE(gFreed.empty());
  ASSERT_EQ(l->GetCount(), 6);
  // Sort runs with the default order of the list, which need not follow the names. The expected
  // order is therefore read back from the list.
  std::vector<std::string> order;
  for (TItemObj* o : l->ToArray()) order.push_back(o->fName);
  // The steps share one list and must run in this order. From items 0 to 5, DeleteRange leaves 0,
  // 3, 4, 5, SetCount leaves 0, 3 and Remove leaves 0. Two nil places are then filled with n and
  // m, SetCapacity cuts these off, and the last step drops the list with item 0.
  const struct {
    const char* name;
    std::function<void()> op;
    std::vector<std::string> freed;
  } steps[] = {
      {"DeleteRange(1, 2)", [&] { l->DeleteRange(1, 2); }, {order[1], order[2]}},
      {"SetCount(2)", [&] { l->SetCount(2); }, {order[4], order[5]}},
      {"Remove", [&] { EXPECT_EQ(l->Remove(l->GetItem(1)), 1); }, {order[3]}},
      {"SetCount(3), then nil items replaced", [&] {
         l->SetCount(3);
         l->SetItem(1, new TItemObj("n"));
         l->SetItem(2, new TItemObj("m"));
       }, {}},
      {"SetCapacity(1)", [&] { l->SetCapacity(1); }, {"n", "m"}},
      {"last reference", [&] { l = nullptr; }, {order[0]}},
  };
  for (const auto& s : steps) {
    gFreed.clear();
    s.op();
    EXPECT_EQ(gFreed, s.freed) << s.name;
  }
}

TEST(NxObjectList, PuttingAnObjectBackInItsPlaceKeepsIt) {
  gFreed.clear();
  auto a = new TItemObj("a"), b = new TItemObj("b");
  {
    auto l = CFxObjectCollectionsFactory<TItemObj>::NewObjectList(true);
    l->AddRange(TArray<TItemObj*>{a, b});
    // Replacing an item normally frees the old one. Here old and new are the same object, and
    // freeing it would leave the list with a dangling pointer.
    l->SetItem(1, b);
    l->SetItem(0, l->GetItem(0));
    EXPECT_TRUE(gFreed.empty());
    EXPECT_EQ(l->ToArray(), (std::vector<TItemObj*>{a, b}));
    EXPECT_EQ(l->First()->fName, "a");  // still alive: read through the list
    l->SetItem(0, new TItemObj("c"));   // another object in the place still frees the one replaced
    EXPECT_EQ(gFreed, (std::vector<std::string>{"a"}));
  }
  EXPECT_EQ(gFreed, (std::vector<std::string>{"a", "c", "b"}));  // once each
}

TEST(NxObjectList, NotOwningKeepsObjectsAndPackFreesNothing) {
  gFreed.clear();
  // These objects live on the stack, so a list that deleted them would cause undefined behaviour.
  // They add their names to gFreed at the end of the test, hence the clearing at the start of the
  // others.
  TItemObj a("a"), b("b");
  {
    auto l = CFxObjectCollectionsFactory<TItemObj>::NewObjectList(false);
    l->Add(&a);
    l->Add(&b);
  }
  EXPECT_TRUE(gFreed.empty());

  auto owning = NxCreate<TNxObjectList<TItemObj>>();  // owns by default
  TIntfPtr<INxObjectList<TItemObj>> l = owning;
  EXPECT_TRUE(l->GetOwnsObjects());
  l->AddRange(TArray<TItemObj*>{nullptr, &a, nullptr, &b});
  // Removes the nil items and keeps the order of the rest. Ownership is on, yet the remaining
  // objects must not be freed.
  l->Pack();
  EXPECT_EQ(l->ToArray(), (std::vector<TItemObj*>{&a, &b}));
  EXPECT_TRUE(gFreed.empty());
  // Ownership has to be off before the list goes out of scope; it still holds the two stack
  // objects and would otherwise delete them.
  l->SetOwnsObjects(false);
}

TEST(NxObjectList, FailureWhileFreeingReachesTheCaller) {
  gFreed.clear();
  auto bad = new TItemObj("bad", true);
  auto l = CFxObjectCollectionsFactory<TItemObj>::NewObjectList(true);
  l->Add(bad);
  l->Add(new TItemObj("ok"));
  EXPECT_THROW(l->Delete(0), EInvalidOperation);
  EXPECT_EQ(l->GetCount(), 1);  // the item has left the list
  // The failed Delete took the object off the list without destroying it, so the test must free it
  // itself. This second attempt succeeds because the first cleared the flag.
  TObject::Free(bad);
  EXPECT_EQ(gFreed, (std::vector<std::string>{"bad"}));
}

TEST(NxThreadObjectList, AddsWithoutDuplicateCheckAndFreesWithTheList) {
  gFreed.clear();
  TItemObj shared("shared");
  {
    auto l = CFxObjectCollectionsFactory<TItemObj>::NewThreadObjectList(false);
    EXPECT_EQ(l->Add(&shared), 0);
    // The same object is accepted twice, and Remove then takes out just the first of the two
    // entries.
    EXPECT_EQ(l->Add(&shared), 1);
    EXPECT_EQ(l->Remove(&shared), 0);
    EXPECT_EQ(l->LockList()->GetCount(), 1);
    l->UnlockList();
  }
  EXPECT_TRUE(gFreed.empty());
  {
    auto l = CFxObjectCollectionsFactory<TItemObj>::NewThreadObjectList(true);
    l->Add(new TItemObj("x"));
    l->Add(new TItemObj("y"));
    // Declared after l, so this reference is released first at the end of the block, and the
    // objects are freed when l lets go of the list.
    auto inner = l->LockList();
    inner->Pack();
    EXPECT_TRUE(inner->GetOwnsObjects());
    l->UnlockList();
  }
  EXPECT_EQ(gFreed, (std::vector<std::string>{"x", "y"}));
}

}  // namespace generics_collections_test
