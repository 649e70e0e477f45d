#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "base/lib/Core/objects/rows/uBusinessObjectCache.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/PinnedClock.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestObjectSpace.h"

namespace {

using TCache = TNxManagedCache<String, Integer>;
using ICache = INxManagedCache<String, Integer>;

TIntfPtr<ICache> NewCache(Integer AMaxAge, Integer AMaxItems) {
  return TIntfPtr<ICache>(NxCreate<TCache>(AMaxAge, AMaxItems));
}

// The keys of the cache, oldest first.
String Keys(const TIntfPtr<ICache>& ACache) {
  String out;
  const auto items = IntfCast<INxManagedCacheInternal<String, Integer>>(ACache)->GetAllItems();
  for (const auto& item : items.Items()) out += item.fFirst;
  return out;
}

bool Has(const TIntfPtr<ICache>& ACache, const String& AKey) {
  Integer value = -1;
  return ACache->Find(AKey, value);
}

TEST(NxManagedCacheForgetWhen, BoundariesOfAgeAndCount) {
  TNxManagedCacheForgetWhen policy(100, 2);
  EXPECT_FALSE(policy.IsOutdated(100));
  EXPECT_TRUE(policy.IsOutdated(101));
  EXPECT_FALSE(policy.IsOverloaded(2));
  EXPECT_TRUE(policy.IsOverloaded(3));
  EXPECT_FALSE(policy.Unlimited());
  TNxManagedCacheForgetWhen none(0, -1);
  EXPECT_FALSE(none.IsOutdated(1u << 30));
  EXPECT_FALSE(none.IsOverloaded(1 << 30));
  EXPECT_TRUE(none.Unlimited());
  none.Assign(nullptr);  // nothing happens
  none.Assign(&policy);
  EXPECT_EQ(none.AgeGreater, 100);
  EXPECT_EQ(none.MaxItems, 2);
}

// Add A, B; find A; add C, under the policies of the table.
TEST(NxManagedCache, PoliciesDecideWhatAHitAndAnAdditionForget) {
  TPinnedTicks ticks(1000);
  const struct {
    Integer age, maxItems;
    const char16_t* after;  // keys after the steps, oldest first
  } rows[] = {
      {0, -1, u"ABC"},   // unlimited: nothing goes, the hit does not reorder
      {-1, -1, u"ABC"},  // the same
      {0, 2, u"AC"},     // least recently used: the hit saved A, B went
      {-1, 2, u"BC"},    // count limit in insertion order: A went
      {100, 2, u"BC"},   // both limits, insertion order
      {0, 0, u""},       // keeps nothing
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.age << "/" << r.maxItems);
    auto cache = NewCache(r.age, r.maxItems);
    cache->Add(u"A", 1);
    ticks.Advance(1);
    cache->Add(u"B", 2);
    ticks.Advance(1);
    Integer value = 0;
    EXPECT_EQ(cache->Find(u"A", value), r.maxItems != 0);
    if (r.maxItems != 0) {
      EXPECT_EQ(value, 1);
    }
    ticks.Advance(1);
    cache->Add(u"C", 3);
    EXPECT_EQ(Keys(cache), r.after);
    EXPECT_EQ(cache->GetCount(), Integer(String(r.after).size()));
  }
}

TEST(NxManagedCache, AnEntryLivesExactlyItsAgeAndAHitDoesNotRejuvenateIt) {
  TPinnedTicks ticks(5000);
  auto cache = NewCache(100, -1);
  cache->Add(u"A", 1);
  ticks.Advance(50);
  cache->Add(u"B", 2);
  EXPECT_TRUE(Has(cache, u"A"));  // found at 50 ms, not moved
  EXPECT_EQ(Keys(cache), u"AB");
  ticks.Advance(50);  // A is exactly 100 ms old: it stays
  EXPECT_TRUE(Has(cache, u"A"));
  ticks.Advance(1);  // 101 ms: the next Find forgets it, B (51 ms) stays
  EXPECT_FALSE(Has(cache, u"A"));
  EXPECT_EQ(Keys(cache), u"B");
  ticks.Advance(50);  // B at 101 ms goes with the next Add
  cache->Add(u"C", 3);
  EXPECT_EQ(Keys(cache), u"C");
}

TEST(NxManagedCache, AddingAKnownKeyKeepsItsPlaceAndAge) {
  TPinnedTicks ticks(0);
  auto cache = NewCache(100, -1);
  cache->Add(u"A", 1);
  ticks.Advance(60);
  cache->Add(u"B", 2);
  cache->Add(u"A", 10);
  Integer value = 0;
  ASSERT_TRUE(cache->Find(u"A", value));
  EXPECT_EQ(value, 10);
  EXPECT_EQ(Keys(cache), u"AB");
  ticks.Advance(41);  // A is 101 ms old since its first addition
  EXPECT_FALSE(Has(cache, u"A"));
  EXPECT_TRUE(Has(cache, u"B"));
}

TEST(NxManagedCache, RemoveClearAndAFindMissLeaveTheRestAlone) {
  auto cache = NewCache(0, 5);
  cache->Remove(u"X");  // absent: nothing
  cache->Clear();       // empty: nothing
  EXPECT_EQ(cache->GetCount(), 0);
  for (const char16_t* k : {u"A", u"B", u"C", u"D"}) cache->Add(k, 1);
  Integer value = 77;
  EXPECT_FALSE(cache->Find(u"X", value));
  EXPECT_EQ(value, 77);
  // Removing the head, the tail and a middle entry keeps the chain whole.
  cache->Remove(u"A");
  cache->Remove(u"D");
  cache->Remove(u"B");
  EXPECT_EQ(Keys(cache), u"C");
  cache->Add(u"E", 1);
  EXPECT_EQ(Keys(cache), u"CE");
  cache->Clear();
  EXPECT_EQ(cache->GetCount(), 0);
  EXPECT_EQ(Keys(cache), u"");
  cache->Add(u"F", 1);
  EXPECT_EQ(Keys(cache), u"F");
}

TEST(NxManagedCache, AssignKeepsTheYoungestUnderTheTargetsOwnPolicy) {
  auto source = NewCache(0, -1);
  for (const char16_t* k : {u"A", u"B", u"C", u"D", u"E"}) source->Add(k, 1);
  auto target = NewCache(0, 3);
  target->Add(u"Z", 9);
  target->Assign(source);
  EXPECT_EQ(Keys(target), u"CDE");
  EXPECT_EQ(target->GetForgetWhen()->MaxItems, 3);  // the source's policy is not copied
  EXPECT_EQ(Keys(source), u"ABCDE");
}

TEST(NxManagedCache, ASmallerLimitTakesEffectAtTheNextAddOrFind) {
  auto cache = NewCache(0, 10);
  for (const char16_t* k : {u"A", u"B", u"C", u"D"}) cache->Add(k, 1);
  TNxManagedCacheForgetWhen smaller(0, 2);
  cache->SetForgetWhen(&smaller);
  EXPECT_EQ(cache->GetCount(), 4);
  EXPECT_TRUE(Has(cache, u"D"));  // the purge runs first: A and B go
  EXPECT_EQ(Keys(cache), u"CD");
  // The policy object is the cache's own.
  cache->GetForgetWhen()->MaxItems = 1;
  cache->Add(u"E", 1);
  EXPECT_EQ(Keys(cache), u"E");
}

// A model of the cache written from its rules: the chain oldest first, the purge looking
// at the head only, a hit moving the entry to the young end under a count limit with no
// age limit (AgeGreater exactly 0).
struct TCacheModel {
  struct TEntry {
    String key;
    Integer value;
    UInt64 created;
  };
  std::vector<TEntry> chain;
  Integer age = 0;
  Integer max = -1;

  Integer IndexOf(const String& AKey) const {
    for (size_t i = 0; i < chain.size(); ++i)
      if (chain[i].key == AKey) return Integer(i);
    return -1;
  }
  void Purge(UInt64 ANow) {
    if (age == 0 && max < 0) return;
    while (!chain.empty()) {
      const UInt64 entryAge = ANow - chain.front().created;
      const bool outdated = age > 0 && entryAge > UInt64(age);
      const bool overloaded = max >= 0 && Integer(chain.size()) > max;
      if (!outdated && !overloaded) break;
      chain.erase(chain.begin());
    }
  }
  void Add(const String& AKey, Integer AValue, UInt64 ANow) {
    const Integer i = IndexOf(AKey);
    if (i >= 0)
      chain[size_t(i)].value = AValue;
    else
      chain.push_back({AKey, AValue, ANow});
    Purge(ANow);
  }
  bool Find(const String& AKey, Integer& AValue, UInt64 ANow) {
    Purge(ANow);
    const Integer i = IndexOf(AKey);
    if (i < 0) return false;
    AValue = chain[size_t(i)].value;
    if (max >= 0 && age == 0 && size_t(i) + 1 != chain.size()) {
      chain.erase(chain.begin() + i);
      Add(AKey, AValue, ANow);
    }
    return true;
  }
  void Remove(const String& AKey) {
    const Integer i = IndexOf(AKey);
    if (i >= 0) chain.erase(chain.begin() + i);
  }
  String Keys() const {
    String out;
    for (const TEntry& e : chain) out += e.key;
    return out;
  }
};

TEST(NxManagedCache, RandomOperationsAgreeWithTheForgettingRules) {
  constexpr Integer kMin = std::numeric_limits<Integer>::min();
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  const std::pair<Integer, Integer> policies[] = {
      {0, -1}, {-1, -1}, {0, 0}, {0, 3}, {-1, 3}, {100, -1}, {100, 3}, {1, 0},
      {kMax, 2}, {kMin, kMax}, {kMax, kMin}, {0, kMax}, {kMin, 1}, {50, 1},
  };
  const String keys[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"Ž", u"\U0001F600"};
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&](size_t ACount) { return size_t(random() % ACount); };
    // Near the end of the tick range, so that ages are taken across the wrap.
    TPinnedTicks ticks(std::numeric_limits<UInt64>::max() - 20000);
    const auto& start = policies[pick(std::size(policies))];
    auto cache = NewCache(start.first, start.second);
    TCacheModel model;
    model.age = start.first;
    model.max = start.second;
    for (Integer step = 0; step < 1500; ++step) {
      SCOPED_TRACE(step);
      const String& key = keys[pick(std::size(keys))];
      switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
          const Integer value = Integer(random());
          cache->Add(key, value);
          model.Add(key, value, ticks.Now());
          break;
        }
        case 3:
        case 4:
        case 5: {
          Integer got = -7, expected = -7;
          ASSERT_EQ(cache->Find(key, got), model.Find(key, expected, ticks.Now()));
          ASSERT_EQ(got, expected);
          break;
        }
        case 6:
          cache->Remove(key);
          model.Remove(key);
          break;
        case 7: {
          const auto& p = policies[pick(std::size(policies))];
          TNxManagedCacheForgetWhen policy(p.first, p.second);
          cache->SetForgetWhen(&policy);
          model.age = p.first;
          model.max = p.second;
          break;
        }
        case 8:
          ticks.Advance(UInt64(pick(120)));
          break;
        default: {
          if (pick(8) == 0) {
            cache->Clear();
            model.chain.clear();
            break;
          }
          // Into a fresh cache under a policy of its own.
          const auto& p = policies[pick(std::size(policies))];
          auto target = NewCache(p.first, p.second);
          TCacheModel targetModel;
          targetModel.age = p.first;
          targetModel.max = p.second;
          target->Assign(cache);
          for (const auto& e : model.chain) targetModel.Add(e.key, e.value, ticks.Now());
          ASSERT_EQ(Keys(target), targetModel.Keys());
          break;
        }
      }
      ASSERT_EQ(Keys(cache), model.Keys());
      ASSERT_EQ(cache->GetCount(), Integer(model.chain.size()));
    }
  }
}

// ---------------------------------------------------------------------------
// The business-object cache and the load cache

constexpr TGUID kCacheClass = TGUID::Parse("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");

struct CacheFixture {
  TIntfPtr<nx_test::TTestObjectSpace> space = nx_test::NewTestObjectSpace();
  TIntfPtr<INxObjectSpace> Space() { return TIntfPtr<INxObjectSpace>(space.get()); }
  TIntfPtr<nx_test::TTestBusinessObject> AddObject(const String& AOID) {
    TIntfPtr<nx_test::TTestBusinessObject> object(NxCreate<nx_test::TTestBusinessObject>(kCacheClass, AOID, Space()));
    space->AddObject(kCacheClass, TIntfPtr<INxBusinessObject>(object.get()));
    return object;
  }
  ~CacheFixture() {
    // The objects refer to the space.
    space->RemoveObject(kCacheClass, u"OBJ0000001");
    space->RemoveObject(kCacheClass, u"OBJ0000002");
  }
};

TEST(NxBusinessObjectCache, AHitDoesNotReachTheObjectSpaceAndAMissIsNeverCached) {
  CacheFixture f;
  auto object = f.AddObject(u"OBJ0000001");
  TOwnedPtr<TNxBusinessObjectCache> cache(NxCreate<TNxBusinessObjectCache>());
  EXPECT_EQ(cache->Cache()->GetForgetWhen()->AgeGreater, 0);
  EXPECT_EQ(cache->Cache()->GetForgetWhen()->MaxItems, 10000);
  cache->ConnectToObjectSpace(f.Space());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", true).get(), object.get());
  ASSERT_EQ(f.space->LoadCalls().size(), 1u);
  EXPECT_EQ(f.space->LoadCalls()[0], ZUDGuid::Pack(kCacheClass) + u"/OBJ0000001/test/cache");
  // An object the space does not know: asked every time.
  EXPECT_FALSE(cache->LoadBusinessObject(kCacheClass, u"OBJ0000009", false));
  EXPECT_FALSE(cache->LoadBusinessObject(kCacheClass, u"OBJ0000009", false));
  EXPECT_EQ(f.space->LoadCalls().size(), 3u);
  EXPECT_EQ(f.space->LoadCalls()[2], ZUDGuid::Pack(kCacheClass) + u"/OBJ0000009/notest/cache");
  // The key is the packed class id and the object id.
  TIntfPtr<INxBusinessObject> found;
  EXPECT_TRUE(cache->Cache()->Find(ZUDGuid::Pack(kCacheClass) + u"OBJ0000001", found));
  EXPECT_EQ(TNxBusinessObjectCache::BusinessObjectKey(kCacheClass, u"OBJ0000001").size(), 36u);
}

TEST(NxBusinessObjectCache, KeysDifferingInCaseAndObjectsWhoseIdChangedAreLoadedAgain) {
  CacheFixture f;
  auto object = f.AddObject(u"OBJ0000001");
  TOwnedPtr<TNxBusinessObjectCache> cache(NxCreate<TNxBusinessObjectCache>());
  cache->ConnectToObjectSpace(f.Space());
  cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false);
  EXPECT_FALSE(cache->LoadBusinessObject(kCacheClass, u"obj0000001", false));  // another key
  EXPECT_EQ(f.space->LoadCalls().size(), 2u);
  // A cached object now answering another id is dropped and loaded again.
  const String key = TNxBusinessObjectCache::BusinessObjectKey(kCacheClass, u"OBJ0000002");
  cache->Cache()->Add(key, TIntfPtr<INxBusinessObject>(object.get()));
  auto second = f.AddObject(u"OBJ0000002");
  EXPECT_EQ(cache->LoadBusinessObject(kCacheClass, u"OBJ0000002", false).get(), second.get());
  EXPECT_EQ(f.space->LoadCalls().size(), 3u);
}

TEST(NxBusinessObjectCache, AFailingLoadCachesNothing) {
  CacheFixture f;
  f.AddObject(u"OBJ0000001");
  TOwnedPtr<TNxBusinessObjectCache> cache(NxCreate<TNxBusinessObjectCache>());
  cache->ConnectToObjectSpace(f.Space());
  f.space->LoadFailure = u"server down";
  EXPECT_TRUE(nx_test::RaisesWith<Exception>([&] { cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false); },
                                             "server down"));
  EXPECT_EQ(cache->Cache()->GetCount(), 0);
  // Without an object space a miss is a clear error, not a crash.
  TOwnedPtr<TNxBusinessObjectCache> detached(NxCreate<TNxBusinessObjectCache>());
  EXPECT_THROW(detached->LoadBusinessObject(kCacheClass, u"OBJ0000001", false), EAssertionFailed);
}

TEST(NxBusinessObjectLoadCache, LoadsEachObjectOnceBetweenClears) {
  CacheFixture f;
  auto object = f.AddObject(u"OBJ0000001");
  TIntfPtr<TNxBusinessObjectLoadCache> made(NxCreate<TNxBusinessObjectLoadCache>());
  TIntfPtr<INxBusinessObjectLoadCache> cache(static_cast<INxBusinessObjectLoadCache*>(made.get()));
  auto injection = IntfCast<INxObjectSpaceInjection>(made);
  auto obtain = IntfCast<INxObtainObjectSpace>(made);
  // Its cache forgets the least recently used object beyond 10000, never by age.
  EXPECT_EQ(made->GetBusinessObjectCache()->Cache()->GetForgetWhen()->MaxItems, 10000);
  EXPECT_EQ(made->GetBusinessObjectCache()->Cache()->GetForgetWhen()->AgeGreater, 0);
  EXPECT_FALSE(obtain->GetObjectSpace());
  injection->SetObjectSpace(f.Space());
  EXPECT_EQ(obtain->GetObjectSpace().get(), f.Space().get());
  EXPECT_EQ(cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false).get(), object.get());
  EXPECT_EQ(cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false).get(), object.get());
  EXPECT_EQ(f.space->LoadCalls().size(), 1u);
  cache->ClearLoadedBusinessObjects();
  cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false);
  EXPECT_EQ(f.space->LoadCalls().size(), 2u);
}

// A cache assigned from itself keeps what it holds: nothing is lost, and the objects
// need not be loaded again.
TEST(NxBusinessObjectLoadCache, AssigningACacheFromItselfLosesNothing) {
  auto plain = NewCache(0, -1);
  for (const char16_t* k : {u"A", u"B", u"C"}) plain->Add(k, 1);
  plain->Assign(plain);
  EXPECT_EQ(Keys(plain), u"ABC");

  CacheFixture f;
  auto object = f.AddObject(u"OBJ0000001");
  TIntfPtr<TNxBusinessObjectLoadCache> made(NxCreate<TNxBusinessObjectLoadCache>());
  IntfCast<INxObjectSpaceInjection>(made)->SetObjectSpace(f.Space());
  made->LoadBusinessObject(kCacheClass, u"OBJ0000001", false);
  auto services = IntfCast<INxBusinessObjectLoadCacheInternalServices>(made);
  services->AssignBusinessObjectLoadCache(services->GetBusinessObjectCache());
  EXPECT_EQ(made->LoadBusinessObject(kCacheClass, u"OBJ0000001", false).get(), object.get());
  EXPECT_EQ(f.space->LoadCalls().size(), 1u);
}

TEST(NxBusinessObjectLoadCache, TheSharedInterfaceIdYieldsTheInternalServices) {
  CacheFixture f;
  auto object = f.AddObject(u"OBJ0000001");
  TIntfPtr<TNxBusinessObjectLoadCache> made(NxCreate<TNxBusinessObjectLoadCache>());
  made->SetObjectSpace(f.Space());
  made->LoadBusinessObject(kCacheClass, u"OBJ0000001", false);
  auto internal = IntfCast<INxBusinessObjectLoadCacheInternalServices>(made);
  EXPECT_TRUE(IID_INxBusinessObjectLoadCache == INxBusinessObjectLoadCacheInternalServices::IID);
  EXPECT_EQ(internal->GetBusinessObjectCache(), made->GetBusinessObjectCache());

  // Assigning nil changes nothing; assigning another cache takes its objects only.
  internal->AssignBusinessObjectLoadCache(nullptr);
  EXPECT_EQ(internal->GetBusinessObjectCache()->Cache()->GetCount(), 1);
  TIntfPtr<TNxBusinessObjectLoadCache> other(NxCreate<TNxBusinessObjectLoadCache>());
  other->AssignBusinessObjectLoadCache(made->GetBusinessObjectCache());
  EXPECT_EQ(other->GetBusinessObjectCache()->Cache()->GetCount(), 1);
  EXPECT_FALSE(other->GetObjectSpace());  // the object space is not copied
  // The object came along: no load without an object space is needed.
  EXPECT_EQ(other->LoadBusinessObject(kCacheClass, u"OBJ0000001", false).get(), object.get());
}

// A hit that moves an entry to the young end makes it anew, with the time of the hit, and
// an entry copied by Assign is as old as the copy: an age limit set later counts from
// there. The business-object cache keeps its objects when it is connected to another space
// and forgets the least recently used object beyond 10000.
TEST(NxManagedCache, MovedAndCopiedEntriesAreAsOldAsTheMoveOrTheCopy) {
  TPinnedTicks ticks(1000);
  auto cache = NewCache(0, 5);
  cache->Add(u"A", 1);
  ticks.Advance(10);
  cache->Add(u"B", 2);
  ticks.Advance(10);
  EXPECT_TRUE(Has(cache, u"A"));
  EXPECT_EQ(Keys(cache), u"BA");
  TNxManagedCacheForgetWhen aged(15, 5);
  cache->SetForgetWhen(&aged);
  ticks.Advance(10);  // B is 20 ms old, A 10 ms since the hit
  EXPECT_TRUE(Has(cache, u"A"));
  EXPECT_EQ(Keys(cache), u"A");

  auto source = NewCache(0, -1);
  source->Add(u"X", 1);
  ticks.Advance(100);
  auto target = NewCache(50, -1);
  target->Assign(source);
  ticks.Advance(50);
  EXPECT_TRUE(Has(target, u"X"));
  ticks.Advance(1);
  EXPECT_FALSE(Has(target, u"X"));
}

TEST(NxBusinessObjectCache, ObjectsStayAcrossSpacesAndTheLeastRecentlyUsedGoesBeyondTheLimit) {
  CacheFixture f;
  auto object = f.AddObject(u"OBJ0000001");
  TOwnedPtr<TNxBusinessObjectCache> cache(NxCreate<TNxBusinessObjectCache>());
  cache->ConnectToObjectSpace(f.Space());
  cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false);
  CacheFixture other;
  cache->ConnectToObjectSpace(other.Space());
  EXPECT_EQ(cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false).get(), object.get());
  EXPECT_TRUE(other.space->LoadCalls().empty());

  TIntfPtr<INxBusinessObject> keep(object.get());
  for (int i = 0; i < 10000; ++i) {
    const String id = u"X" + IntToStr(i);
    cache->Cache()->Add(TNxBusinessObjectCache::BusinessObjectKey(kCacheClass, id), keep);
    if (i == 5000) cache->LoadBusinessObject(kCacheClass, u"OBJ0000001", false);  // used again
  }
  EXPECT_EQ(cache->Cache()->GetCount(), 10000);
  TIntfPtr<INxBusinessObject> found;
  EXPECT_TRUE(cache->Cache()->Find(TNxBusinessObjectCache::BusinessObjectKey(kCacheClass, u"OBJ0000001"), found));
  EXPECT_FALSE(cache->Cache()->Find(TNxBusinessObjectCache::BusinessObjectKey(kCacheClass, u"X0"), found));
  EXPECT_TRUE(cache->Cache()->Find(TNxBusinessObjectCache::BusinessObjectKey(kCacheClass, u"X1"), found));
  cache->ClearLoadedBusinessObjects();
  EXPECT_EQ(cache->Cache()->GetCount(), 0);
  EXPECT_EQ(cache->ObjectSpace().get(), other.Space().get());
}

}  // namespace
