// The result cache against a plain ring written from its rules: seeded random writes,
// look-ups, changes, validity and clears over keys that share buckets, short, non-ASCII and
// huge keys, and the extreme versions and sub-keys.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

#include "base/lib/Core/expressions/uRptEvResultCache.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/ExceptionMessage.h"

namespace rpt_ev_result_cache_ring_test {

// The cache as the rules read: a ring of entries; a write takes the next entry (only the
// value when it holds the same id, version and sub-key); a look-up finds the matching entry
// linked last. Ids of no row are not kept.
class TRing {
 public:
  // Data and Condition live side by side, and a write sets just one of them. When a slot passes to
  // another identity the other one keeps its old content, so a look-up of that kind is expected to
  // return what the previous holder left.
  struct TEntry {
    bool Used = false;
    String Key;
    Integer Version = 0, SubKey = 0;
    String Data = u"?????";
    TNxEvaluationConditionResult Condition = NxECRFalse;
    bool Valid = false;
    // Stamp of the last identity change; Find prefers the largest, which stands for the head of a
    // bucket's chain.
    uint64_t Linked = 0;
  };
  explicit TRing(int ASize) : fEntries(static_cast<size_t>(ASize)) {}

  // Write returns on such an id before fNewest moves, so no slot is spent on it.
  static bool NoRow(const String& AKey) { return AKey.empty() || AKey == u"0000000000"; }

  void Write(const String& AKey, Integer AVersion, Integer ASubKey, const String* AData,
             TNxEvaluationConditionResult ACondition) {
    if (NoRow(AKey)) return;
    // fNewest starts at -1, so with three slots the writes go to 0, 1, 2 and then 0 again. ASize
    // must be above zero for the modulo.
    fNewest = (fNewest + 1) % static_cast<int>(fEntries.size());
    TEntry& e = fEntries[static_cast<size_t>(fNewest)];
    // A matching slot keeps its stamp. With two slots, writing one identity with a, b, c puts c in
    // slot 0 under stamp 1 while slot 1 holds b under stamp 2, so Find still returns b.
    if (!(e.Used && e.Key == AKey && e.Version == AVersion && e.SubKey == ASubKey)) {
      e.Used = true;
      e.Key = AKey;
      e.Version = AVersion;
      e.SubKey = ASubKey;
      e.Linked = ++fStamp;
    }
    if (AData)
      e.Data = *AData;
    else
      e.Condition = ACondition;
    e.Valid = true;
    fClear = false;
  }
  // The pointer leads into fEntries, which is never resized, so the test can change the found
  // entry through it.
  TEntry* Find(const String& AKey, Integer AVersion, Integer ASubKey) {
    if (NoRow(AKey)) return nullptr;
    TEntry* found = nullptr;
    for (TEntry& e : fEntries)
      if (e.Used && e.Key == AKey && e.Version == AVersion && e.SubKey == ASubKey && (!found || e.Linked > found->Linked))
        found = &e;
    return found;
  }
  // fStamp runs on after a clear, because only the order of stamps matters.
  void Clear() {
    if (fClear) return;
    for (TEntry& e : fEntries) e = TEntry();
    fNewest = -1;
    fClear = true;
  }
  int Newest() const { return fNewest; }
  bool IsClear() const { return fClear; }

 private:
  std::vector<TEntry> fEntries;
  int fNewest = -1;
  bool fClear = true;
  uint64_t fStamp = 0;
};

TNxEvalDisplayResult Display(const String& AData) {
  TNxEvalDisplayResult r;
  r.Data = AData;
  return r;
}

// Packs the low bytes of three characters and the sub-key. For FF FE FD and sub-key 0 the word
// 0xFFFEFD00 is negative as signed, so it is halved to 0x7FFF7E80.
Integer RingHash(const String& AKey, Integer ASubKey) {
  if (AKey.size() < 3) return 0;
  const uint32_t u = (uint32_t{static_cast<uint8_t>(AKey[0])} << 24) | (uint32_t{static_cast<uint8_t>(AKey[1])} << 16) |
                     (uint32_t{static_cast<uint8_t>(AKey[2])} << 8) | static_cast<uint8_t>(ASubKey);
  return static_cast<int32_t>(u) < 0 ? static_cast<Integer>(u >> 1) : static_cast<Integer>(u);
}

// The keys with FF FE FD and 1FF 2FE 3FD differ but share their low bytes, hence their hash. The
// two long keys differ only in the final character, and the last key is a real id one digit away
// from the id of no row.
std::vector<String> Keys() {
  return {u"",           u"0000000000", u"A",       u"AB",      u"ABC",       u"ABCD",      u"ABCE",
          u"abc",        u"ŽŠČ1",       u"ŽŠČ2",    u"\u00FF\u00FE\u00FD", u"\u01FF\u02FE\u03FD",
          u"AB\0C" + String(1, u'x'),   String(100000, u'Q'), String(100000, u'Q') + u"!", u"0000000001"};
}

TEST(RptEvResultCacheRing, TheHashOfEveryKindOfKey) {
  // 0, 256 and INT_MIN share the low byte 00; 255, -1 and INT_MAX share FF.
  const Integer subKeys[] = {0, 1, 2, 255, 256, -1, INT_MIN, INT_MAX};
  for (const String& key : Keys())
    for (Integer sub : subKeys) {
      SCOPED_TRACE(std::to_string(key.size()) + " / " + std::to_string(sub));
      EXPECT_EQ(TNxRptEvResultCache::HashOf(key, sub), RingHash(key, sub));
      // A negative hash would give a negative bucket after the modulo.
      EXPECT_GE(TNxRptEvResultCache::HashOf(key, sub), 0);
    }
}

TEST(RptEvResultCacheRing, RandomOperationsAgreeWithThePlainRing) {
  const std::vector<String> keys = Keys();
  const Integer versions[] = {0, 1, INT_MIN, INT_MAX};
  const Integer subKeys[] = {0, 1, 2, 256, -1, INT_MIN, INT_MAX};
  const TNxEvaluationConditionResult conditions[] = {NxECRFalse, NxECRTrue, NxECRError, NxECRDataProtection};
  for (int size : {1, 2, 3, 7, 16}) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(seed));
      // The seed depends only on the loop values, so the traced size and seed are enough to replay
      // a failure.
      std::mt19937 rnd(seed * 7919u + static_cast<uint32_t>(size));
      // The distribution includes its upper bound, hence the size minus one; an empty array would
      // wrap around.
      auto pick = [&](auto& AArray) -> const auto& {
        return AArray[std::uniform_int_distribution<size_t>(0, std::size(AArray) - 1)(rnd)];
      };
      TNxRptEvResultCache cache(size);
      TRing ring(size);
      for (int step = 0; step < 400; ++step) {
        const String& key = pick(keys);
        const Integer version = pick(versions);
        const Integer subKey = pick(subKeys);
        // The text differs at each step, so a stale value can't pass for the current one.
        const String data = u"v" + IntToStr(step);
        const TNxEvaluationConditionResult condition = pick(conditions);
        const int op = std::uniform_int_distribution<int>(0, 9)(rnd);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        switch (op) {
          case 0:
          case 1:
            cache.AddResult(key, version, subKey, Display(data));
            ring.Write(key, version, subKey, &data, NxECRFalse);
            break;
          case 2:
            cache.AddCondition(key, version, condition);
            // Conditions are stored under sub-key 1, which subKeys also contains, so shown values
            // and conditions can meet in one entry.
            ring.Write(key, version, 1, nullptr, condition);
            break;
          case 3: {
            TRptEvResultCacheFoundState found = cfsValid;
            const TNxEvalDisplayResult got = cache.ValueResultOf(key, version, subKey, found, Display(u"init"));
            TRing::TEntry* e = ring.Find(key, version, subKey);
            ASSERT_EQ(found, !e ? cfsNotFound : e->Valid ? cfsValid : cfsNotValid);
            // An entry marked not valid still yields its data; the initial value comes back only
            // when nothing is found.
            EXPECT_EQ(got.Data, e ? e->Data : String(u"init"));
            break;
          }
          case 4: {
            TRptEvResultCacheFoundState found = cfsValid;
            const TNxEvaluationConditionResult got = cache.ValueConditionOf(key, version, found);
            TRing::TEntry* e = ring.Find(key, version, 1);
            ASSERT_EQ(found, !e ? cfsNotFound : e->Valid ? cfsValid : cfsNotValid);
            EXPECT_EQ(got, e ? e->Condition : NxECRFalse);
            break;
          }
          case 5: {
            // The ring is asked first because the cache throws for a missing entry.
            TRing::TEntry* e = ring.Find(key, version, subKey);
            if (e) {
              cache.ChangeValueResult(key, version, subKey, Display(data));
              e->Data = data;
              e->Valid = true;
            } else {
              EXPECT_EQ(nx_test::MessageOf<Exception>([&] { cache.ChangeValueResult(key, version, subKey, Display(data)); }),
                        u"Hodnota v cachi nenájdená");
            }
            break;
          }
          case 6: {
            TRing::TEntry* e = ring.Find(key, version, 1);
            if (e) {
              cache.ChangeValueCondition(key, version, condition);
              e->Condition = condition;
              e->Valid = true;
            } else {
              EXPECT_EQ(nx_test::MessageOf<Exception>([&] { cache.ChangeValueCondition(key, version, condition); }),
                        u"Hodnota v cachi nenájdená");
            }
            break;
          }
          case 7: {
            const bool value = std::uniform_int_distribution<int>(0, 1)(rnd) == 1;
            cache.SetIsValid(key, version, subKey, value);
            // Marking a missing entry does nothing, and among duplicates only the one linked last
            // changes.
            if (TRing::TEntry* e = ring.Find(key, version, subKey)) e->Valid = value;
            break;
          }
          case 8: {
            TRing::TEntry* e = ring.Find(key, version, subKey);
            EXPECT_EQ(cache.GetIsValid(key, version, subKey), e && e->Valid);
            break;
          }
          case 9:
            // One step in eighty clears, about five in 400, which leaves the ring time to wrap
            // between clears.
            if (std::uniform_int_distribution<int>(0, 7)(rnd) == 0) {
              cache.Clear();
              ring.Clear();
            }
            break;
        }
        // Compared after look-ups too, which must not move the ring; ASSERT stops at the first
        // divergence, before later steps build on it.
        ASSERT_EQ(cache.Newest(), ring.Newest());
        ASSERT_EQ(cache.IsClear(), ring.IsClear());
      }
    }
  }
}

}  // namespace rpt_ev_result_cache_ring_test
