// The thread-safe string list and the collection factories.
#include <gtest/gtest.h>

#include "nx/zud/containers/iGenericsCollectionsFactory.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

// The function handed to the hook captures nothing, so its lines go to a variable at namespace
// scope. The test that uses it clears it first.
std::vector<String> gDebugLines;
void CaptureDebugOutput(const String& text) { gDebugLines.push_back(text); }

TEST(NxThreadStrings, DuplicatesPolicy) {
  struct Row {
    TDuplicates dup;
    bool raises;
    Integer count;
  } rows[] = {{dupIgnore, false, 1}, {dupAccept, false, 2}, {dupError, true, 1}};
  for (const Row& r : rows) {
    auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(r.dup);
    EXPECT_EQ(l->Add(u"a"), 0);
    if (r.raises) {
      try {
        l->Add(u"A");  // the inner list's case rule: insensitive
        ADD_FAILURE();
      } catch (const ENRLGenericsCollectionsException& e) {
        EXPECT_EQ(e.Message(), u"Pokus o pridanie duplicitnej položky do TNxThreadStrings<Integer> zoznamu.");
      }
      // The lock was given back: another thread takes it at once.
      std::thread([&] {
        // Taken from a second thread because the lock is reentrant: the adding thread would get it
        // even if it were still held. A lock not given back would make join hang.
        auto inner = l->LockList();
        l->UnlockList();
      }).join();
    } else {
      l->Add(u"a");
    }
    auto inner = l->LockList();
    EXPECT_EQ(inner->GetCount(), r.count) << int(r.dup);
    l->UnlockList();
  }
}

TEST(NxThreadStrings, TypeNameInTheMessage) {
  auto l = CFxCollectionsFactory<String>::NewThreadStrings(dupError);
  l->AddData(u"k", u"v");
  try {
    l->AddData(u"k", u"w");
    ADD_FAILURE();
  } catch (const ENRLGenericsCollectionsException& e) {
    EXPECT_EQ(e.Message(), u"Pokus o pridanie duplicitnej položky do TNxThreadStrings<string> zoznamu.");
  }
}

TEST(NxThreadStrings, CaseSensitivityOfTheInnerList) {
  auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(dupError);
  l->Add(u"abc");
  EXPECT_THROW(l->Add(u"Abc"), ENRLGenericsCollectionsException);
  // The case rule belongs to the inner list and the wrapper's duplicate check follows it, so after
  // this abc and Abc are two different strings.
  l->LockList()->SetCaseSensitive(true);
  l->UnlockList();
  EXPECT_NO_THROW(l->Add(u"Abc"));
}

// Random adds and removals with the inner list's case rule (case-insensitive in the
// locale, so Slovak capitals meet their small letters) against a reference, for each
// policy and with the inner list sorted or not.
TEST(NxThreadStrings, RandomOperationsAgainstReference) {
  // The number is both the case-free class and the data stored with the text, so the list's
  // content can be compared with the reference by data alone.
  const std::vector<std::pair<String, Integer>> pool = {{u"a", 0}, {u"A", 0}, {u"á", 1}, {u"Á", 1}, {u"ž", 2},
                                                        {u"Ž", 2}, {u"č", 3}, {u"Č", 3}, {u"ab", 4}, {u"AB", 4}};
  // A fixed seed repeats the same sequence, so a failing step can be reached again.
  std::mt19937 rng(3105);
  for (TDuplicates policy : {dupAccept, dupIgnore, dupError}) {
    for (bool sorted : {false, true}) {
      auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(policy);
      l->SetSorted(sorted);
      std::multiset<Integer> ref;  // the letters present, by their case-free class
      for (int step = 0; step < 1500; ++step) {
        const auto& [text, letter] = pool[rng() % pool.size()];
        SCOPED_TRACE(testing::Message() << int(policy) << " " << sorted << " step " << step);
        if (rng() % 3) {
          const bool present = ref.count(letter) > 0;
          if (policy == dupError && present) {
            EXPECT_THROW(l->AddData(text, letter), ENRLGenericsCollectionsException);
          } else {
            l->AddData(text, letter);
            // A sorted inner list keeps its own dupIgnore.
            if (!present || (policy == dupAccept && !sorted)) ref.insert(letter);
          }
        } else {
          const Integer at = l->Remove(text);
          EXPECT_EQ(at >= 0, ref.count(letter) > 0);
          // A removal takes out one occurrence; erasing by value would drop the whole class from
          // the reference under dupAccept.
          if (at >= 0) ref.erase(ref.find(letter));
        }
        auto inner = l->LockList();
        std::multiset<Integer> got;
        for (Integer i = 0; i < inner->GetCount(); ++i) got.insert(inner->GetDataValue(i));
        l->UnlockList();
        // Compared after the unlock, since a failing ASSERT returns from the test and would leave
        // the lock held. Multisets ignore order, so sorted and unsorted lists are checked alike.
        ASSERT_EQ(got, ref);
      }
    }
  }
}

TEST(NxThreadStrings, DataRemoveClearAndSorted) {
  auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(dupAccept);
  l->AddData(u"k", 7);
  l->Add(u"b");
  {
    auto inner = l->LockList();
    EXPECT_EQ(inner->GetDataValue(0), 7);
    l->UnlockList();
  }
  EXPECT_EQ(l->Remove(u"x"), -1);
  EXPECT_EQ(l->Remove(u"K"), 0);
  auto inner = l->LockList();
  EXPECT_EQ(inner->ToStringArray(), (TArray<String>{u"b"}));
  EXPECT_EQ(inner->ToDataValuesArray(), (TArray<Integer>{0}));
  l->UnlockList();

  l->Add(u"a");
  // Sorting is applied to what the list already holds, b and a. Later adds return the place found
  // by order, 1 for aa between a and b.
  l->SetSorted(true);
  EXPECT_TRUE(l->GetSorted());
  EXPECT_EQ(inner->ToStringArray(), (TArray<String>{u"a", u"b"}));
  EXPECT_EQ(l->Add(u"aa"), 1);
  // The wrapper accepts, the sorted inner list (dupIgnore) drops it.
  EXPECT_EQ(l->Add(u"a"), 0);
  EXPECT_EQ(inner->GetCount(), 3);
  l->Clear();
  EXPECT_EQ(inner->GetCount(), 0);
  EXPECT_TRUE(l->GetSorted());
}

TEST(NxThreadStrings, LockIsReentrantAndHeldUntilTheLastUnlock) {
  auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
  l->LockList();
  l->LockList();
  l->Add(u"same thread");  // does not block
  std::atomic<bool> added{false};
  std::thread other([&] {
    l->Add(u"other");
    added = true;
  });
  // The lock was taken twice, so one unlock still leaves it held.
  l->UnlockList();
  // The pause gives the other thread time to get in if the lock were let go too early. A thread
  // that starts slowly cannot make the check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(added.load());
  l->UnlockList();
  other.join();
  EXPECT_TRUE(added.load());
}

TEST(NxThreadStrings, ConcurrentAddsKeepOneOfEach) {
  auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
  constexpr int kThreads = 8, kKeys = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kKeys; ++k) {
        // Each thread runs through the same 200 keys, starting 7 further on than the one before:
        // thread 1 begins with key7 and wraps to key0 at k = 193. Of the 1600 adds 200 must
        // remain.
        l->AddData(u"key" + IntToStr((k + t * 7) % kKeys), k);
        if (k % 50 == 0) {
          auto inner = l->LockList();
          // The walk needs the lock, as other threads may be adding meanwhile.
          for (auto p : *inner) (void)p->GetStr();
          l->UnlockList();
        }
      }
    });
  for (auto& th : threads) th.join();
  auto inner = l->LockList();
  EXPECT_EQ(inner->GetCount(), kKeys);
  std::set<String> distinct;
  for (const String& s : inner->ToStringArray()) distinct.insert(s);
  EXPECT_EQ(distinct.size(), size_t(kKeys));
  l->UnlockList();
}

// An error of the inner list (here its own duplicate error, once made sorted with
// dupError) passes unchanged, and the lock is given back; dupIgnore keeps the first data.
TEST(NxThreadStrings, InnerListErrorsPassAndTheLockIsGivenBack) {
  auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(dupAccept);
  {
    auto inner = l->LockList();
    // The wrapper accepts duplicates and lets X through, so the error for it comes from the inner
    // list, which is sorted and set to dupError here.
    inner->SetDuplicates(dupError);
    inner->SetSorted(true);
    l->UnlockList();
  }
  l->AddData(u"x", 1);
  try {
    l->AddData(u"X", 2);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // The wrapper's own message names TNxThreadStrings, so the absence of that name shows where
    // the error came from.
    EXPECT_EQ(e.Message().find(u"TNxThreadStrings"), String::npos) << StringToUtf8(e.Message());
  }
  std::thread([&] {
    l->LockList();
    l->UnlockList();
  }).join();

  auto ignoring = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
  ignoring->AddData(u"k", 1);
  ignoring->AddData(u"K", 2);
  auto inner = ignoring->LockList();
  EXPECT_EQ(inner->ToDataValuesArray(), (TArray<Integer>{1}));
  ignoring->UnlockList();
}

// The releasing thread may hold the lock itself: the teardown goes through at once.
TEST(NxThreadStrings, ReleasedByTheThreadThatHoldsTheLock) {
  // Declared outside the block, so this reference keeps the inner list after the wrapper is gone.
  TIntfPtr<INxStrings<Integer>> inner;
  {
    auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
    l->Add(u"a");
    inner = l->LockList();  // never unlocked
  }
  EXPECT_EQ(inner->GetCount(), 1);
}

TEST(NxThreadStrings, InnerListOutlivesTheWrapper) {
  TIntfPtr<INxStrings<Integer>> inner;
  {
    auto l = CFxCollectionsFactory<Integer>::NewThreadStrings(dupIgnore);
    l->AddData(u"x", 1);
    inner = l->LockList();
    l->UnlockList();
  }
  EXPECT_EQ(inner->GetDataValue(0), 1);
}

// A release cannot raise: the refusal goes to the debugger output, naming the type
// argument, and nothing is freed until the lock is free.
TEST(NxThreadStrings, ReleasedWhileAnotherThreadHoldsTheLock) {
  gDebugLines.clear();
  auto prev = SetDebugOutputHook(CaptureDebugOutput);
  auto l = CFxCollectionsFactory<TGUID>::NewThreadStrings(dupIgnore);
  l->Add(u"a");
  // A plain pointer that holds no reference. It stays usable after l is cleared because the
  // refused release leaves the object in place, and the holder needs it to unlock.
  INxThreadStrings<TGUID>* raw = l.get();
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m: 1 means the holder has the lock, 2 that it may give it up.
  int stage = 0;
  TIntfPtr<INxStrings<TGUID>> inner;
  std::thread holder([&] {
    inner = raw->LockList();
    {
      std::lock_guard g(m);
      stage = 1;
    }
    cv.notify_all();
    std::unique_lock u(m);
    cv.wait(u, [&] { return stage == 2; });
    raw->UnlockList();
  });
  {
    std::unique_lock u(m);
    // Without this wait the release could come before the lock is taken and would simply free the
    // object. The predicate also covers a notification sent before the wait began.
    cv.wait(u, [&] { return stage == 1; });
  }
  l = nullptr;
  EXPECT_EQ(gDebugLines, (std::vector<String>{u"Pokus o uvoľnenie zamknutého TNxThreadStrings<TGUID> zoznamu."}));
  {
    std::lock_guard g(m);
    stage = 2;
  }
  cv.notify_all();
  holder.join();
  EXPECT_EQ(inner->GetCount(), 1);
  // The refused release left the count at 0, so taking one reference and dropping it repeats the
  // release, now with the lock free.
  raw->_AddRef();
  EXPECT_EQ(raw->_Release(), 0);  // now it goes
  EXPECT_EQ(gDebugLines.size(), 1u);
  SetDebugOutputHook(prev);
}

TEST(CFxCollectionsFactory, EveryCallGivesANewContainer) {
  auto a = CFxCollectionsFactory<Integer>::NewStrings();
  auto b = CFxCollectionsFactory<Integer>::NewStrings();
  a->Add(u"x");
  EXPECT_EQ(b->GetCount(), 0);
  EXPECT_FALSE(a->GetSorted());
  auto ignoring = CFxCollectionsFactory<Integer>::NewThreadList(dupIgnore);
  ignoring->Add(5);
  // The dropped duplicate shows that the policy passed to the factory reaches the new list.
  ignoring->Add(5);
  EXPECT_EQ(ignoring->LockList()->GetCount(), 1);
  ignoring->UnlockList();
  EXPECT_EQ(TNxStrings<Integer>::New()->GetCount(), 0);
  EXPECT_TRUE(INxThreadStrings<Integer>::IID == INxThreadList<Integer>::IID);
}

}  // namespace
