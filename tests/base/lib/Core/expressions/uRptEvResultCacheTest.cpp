#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/lib/Core/expressions/uRptEvResultCache.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/ExceptionMessage.h"

using namespace nx_test;

namespace rpt_ev_result_cache_test {

TNxEvalDisplayResult Shown(const String& AText) {
  TNxEvalDisplayResult r;
  r.Data = AText;
  return r;
}

String Lookup(const TNxRptEvResultCache& ACache, const String& AOID, Integer AVersion, Integer ASubKey,
              TRptEvResultCacheFoundState& AFound) {
  return ACache.ValueResultOf(AOID, AVersion, ASubKey, AFound, Shown(u"initial")).Data;
}

// Every chain ends within Size steps and holds each occupied entry exactly once, in the
// bucket of its key.
void ExpectSoundChains(const TNxRptEvResultCache& ACache) {
  std::set<Integer> seen;
  for (Integer b = 0; b < ACache.Size(); ++b) {
    Integer steps = 0;
    for (Integer i = ACache.BucketHead(b); i != -1; i = ACache.Item(i).Next) {
      ASSERT_LT(steps++, ACache.Size()) << "bucket " << b << " does not end";
      ASSERT_TRUE(ACache.Item(i).Occupied);
      ASSERT_TRUE(seen.insert(i).second) << "entry " << i << " linked twice";
      ASSERT_EQ(ACache.BucketOf(ACache.Item(i).Key, ACache.Item(i).SubKey), b);
    }
  }
  Integer occupied = 0;
  for (Integer i = 0; i < ACache.Size(); ++i) occupied += ACache.Item(i).Occupied ? 1 : 0;
  EXPECT_EQ(static_cast<Integer>(seen.size()), occupied);
}

TEST(RptEvResultCache, BucketsOfKeyAndSubKey) {
  TNxRptEvResultCache cache(150);
  struct TCase {
    String Key;
    Integer SubKey;
    Integer Bucket;
  };
  const TCase cases[] = {
      {u"ABC1234567", 0, 18},
      {u"ABC1234567", 1, 19},
      {u"ABC9999999", 1, 19},               // only three characters count
      {String(u"\u00E9B0") + u"0000000", 0, 46},  // bytes E9 42 30: negative, shifted right
      {u"AB", 2, 0},                        // shorter than 3: bucket 0
      {u"", 0, 0},
      {u"ABC1234567", 257, 19},             // the sub-key's low byte
  };
  for (const TCase& c : cases) EXPECT_EQ(cache.BucketOf(c.Key, c.SubKey), c.Bucket) << c.SubKey;
}

TEST(RptEvResultCache, FreshCacheHasFreeEntriesAndFindsNothing) {
  TNxRptEvResultCache cache(3);
  EXPECT_TRUE(cache.IsClear());
  EXPECT_EQ(cache.Newest(), -1);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(cache.Item(i).Key, u"0000000000");
    EXPECT_EQ(cache.Item(i).Value_R.Data, u"?????");
    EXPECT_FALSE(cache.Item(i).Occupied);
  }
  TRptEvResultCacheFoundState found = cfsValid;
  EXPECT_EQ(Lookup(cache, u"ABC1234567", 1, 0, found), u"initial");
  EXPECT_EQ(found, cfsNotFound);
  EXPECT_EQ(cache.ValueConditionOf(u"ABC1234567", 1, found), NxECRFalse);
  EXPECT_EQ(found, cfsNotFound);
  EXPECT_FALSE(cache.GetIsValid(u"ABC1234567", 1, 0));
  cache.SetIsValid(u"ABC1234567", 1, 0, true);  // nothing to mark
  EXPECT_FALSE(cache.GetIsValid(u"ABC1234567", 1, 0));
}

TEST(RptEvResultCache, EntriesByIdVersionAndSubKeyWithValidity) {
  TNxRptEvResultCache cache(10);
  cache.AddResult(u"ABC1234567", 1, 0, Shown(u"v1"));
  cache.AddResult(u"ABC7654321", 1, 0, Shown(u"other"));  // same bucket, differs after char 3
  cache.AddCondition(u"ABC1234567", 1, NxECRTrue);
  cache.AddResult(u"ABC1234567", 2, 0, Shown(u"v2"));  // another version: another entry
  TRptEvResultCacheFoundState found;
  EXPECT_EQ(Lookup(cache, u"ABC1234567", 1, 0, found), u"v1");
  EXPECT_EQ(found, cfsValid);
  EXPECT_EQ(Lookup(cache, u"ABC7654321", 1, 0, found), u"other");
  EXPECT_EQ(Lookup(cache, u"ABC1234567", 2, 0, found), u"v2");
  EXPECT_EQ(cache.ValueConditionOf(u"ABC1234567", 1, found), NxECRTrue);
  EXPECT_EQ(found, cfsValid);
  Lookup(cache, u"ABC1234567", 3, 0, found);
  EXPECT_EQ(found, cfsNotFound);

  // Not valid: still found with its value, then replaced in place.
  cache.SetIsValid(u"ABC1234567", 1, 0, false);
  EXPECT_EQ(Lookup(cache, u"ABC1234567", 1, 0, found), u"v1");
  EXPECT_EQ(found, cfsNotValid);
  cache.ChangeValueResult(u"ABC1234567", 1, 0, Shown(u"v1b"));
  EXPECT_EQ(Lookup(cache, u"ABC1234567", 1, 0, found), u"v1b");
  EXPECT_EQ(found, cfsValid);
  cache.SetIsValid(u"ABC1234567", 1, 1, false);
  cache.ChangeValueCondition(u"ABC1234567", 1, NxECRError);
  EXPECT_EQ(cache.ValueConditionOf(u"ABC1234567", 1, found), NxECRError);
  EXPECT_EQ(found, cfsValid);

  EXPECT_EQ(MessageOf<NxError>([&] { cache.ChangeValueResult(u"ABC1234567", 9, 0, Shown(u"x")); }),
            u"Hodnota v cachi nenájdená");
  EXPECT_EQ(MessageOf<NxError>([&] { cache.ChangeValueCondition(u"XYZ1234567", 1, NxECRTrue); }),
            u"Hodnota v cachi nenájdená");
  ExpectSoundChains(cache);
}

TEST(RptEvResultCache, RingOverwritesTheOldestEntry) {
  TNxRptEvResultCache cache(3);
  const String ids[] = {u"AAA0000001", u"AAA0000002", u"AAA0000003", u"AAA0000004"};
  for (int i = 0; i < 4; ++i) cache.AddResult(ids[i], 1, 0, Shown(ids[i]));
  TRptEvResultCacheFoundState found;
  Lookup(cache, ids[0], 1, 0, found);
  EXPECT_EQ(found, cfsNotFound);  // the fourth write took the first entry
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(Lookup(cache, ids[i], 1, 0, found), ids[i]);
    EXPECT_EQ(found, cfsValid);
  }
  EXPECT_EQ(cache.Newest(), 0);
  ExpectSoundChains(cache);

  // The ring reaches an entry that already holds the same identity: only the value changes.
  cache.AddResult(ids[1], 1, 0, Shown(u"again"));  // slot 1 holds ids[1]
  EXPECT_EQ(Lookup(cache, ids[1], 1, 0, found), u"again");
  EXPECT_EQ(cache.Newest(), 1);
  ExpectSoundChains(cache);
}

TEST(RptEvResultCache, CapacityOneKeepsOnlyTheLastWrite) {
  TNxRptEvResultCache cache(1);
  TRptEvResultCacheFoundState found;
  cache.AddResult(u"ABC0000001", 1, 0, Shown(u"a"));
  cache.AddCondition(u"ABC0000002", 1, NxECRTrue);
  Lookup(cache, u"ABC0000001", 1, 0, found);
  EXPECT_EQ(found, cfsNotFound);
  EXPECT_EQ(cache.ValueConditionOf(u"ABC0000002", 1, found), NxECRTrue);
  cache.AddResult(u"ABC0000001", 1, 0, Shown(u"b"));
  EXPECT_EQ(Lookup(cache, u"ABC0000001", 1, 0, found), u"b");
  cache.ValueConditionOf(u"ABC0000002", 1, found);
  EXPECT_EQ(found, cfsNotFound);
  ExpectSoundChains(cache);
}

TEST(RptEvResultCache, ClearFreesEverythingOnceAndTheRingStartsAgain) {
  TNxRptEvResultCache cache(4);
  cache.AddResult(u"ABC0000001", 1, 0, Shown(u"a"));
  cache.AddResult(u"ABC0000002", 1, 0, Shown(u"b"));
  cache.Clear();
  EXPECT_TRUE(cache.IsClear());
  EXPECT_EQ(cache.Newest(), -1);
  TRptEvResultCacheFoundState found;
  Lookup(cache, u"ABC0000001", 1, 0, found);
  EXPECT_EQ(found, cfsNotFound);
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(cache.Item(i).Key, u"0000000000");
    EXPECT_EQ(cache.Item(i).Value_R.Data, u"?????");
    EXPECT_EQ(cache.BucketHead(i), -1);
  }
  cache.Clear();  // a second Clear does nothing
  EXPECT_TRUE(cache.IsClear());
  cache.AddResult(u"ABC0000003", 1, 0, Shown(u"c"));
  EXPECT_EQ(cache.Newest(), 0);
  EXPECT_FALSE(cache.IsClear());
  EXPECT_EQ(Lookup(cache, u"ABC0000003", 1, 0, found), u"c");
  ExpectSoundChains(cache);
}

TEST(RptEvResultCache, RowsWithoutAnIdAreNeverCached) {
  TNxRptEvResultCache cache(2);
  cache.AddResult(u"ABC0000001", 1, 0, Shown(u"saved"));
  // An unsaved object has the empty id, which is also the id of a free entry: written, it
  // would be found in every free entry and its reuse would corrupt the chains.
  for (const String& id : {String(u"0000000000"), String()}) {
    cache.AddResult(id, 0, 0, Shown(u"unsaved"));
    cache.AddCondition(id, 0, NxECRTrue);
    TRptEvResultCacheFoundState found;
    Lookup(cache, id, 0, 0, found);
    EXPECT_EQ(found, cfsNotFound);
    cache.ValueConditionOf(id, 0, found);
    EXPECT_EQ(found, cfsNotFound);
  }
  EXPECT_EQ(cache.Newest(), 0);  // no ring slot spent on them
  TRptEvResultCacheFoundState found;
  EXPECT_EQ(Lookup(cache, u"ABC0000001", 1, 0, found), u"saved");
  ExpectSoundChains(cache);
}

TEST(RptEvResultCache, ReusedEntriesNeverFormACycle) {
  // Few buckets, colliding keys (the hash reads three characters and the sub-key), many
  // rewrites of entries that still sit in chains: every chain must end and every live
  // entry must still be found.
  std::mt19937 random(20261214);
  for (Integer size : {1, 2, 7, 31}) {
    TNxRptEvResultCache cache(size);
    for (int n = 0; n < 5000; ++n) {
      const String prefix = random() % 2 ? u"ABC" : u"AB";
      const String id = prefix + u"00000" + Format(u"%d", {static_cast<Integer>(random() % 40)});
      const Integer version = static_cast<Integer>(random() % 3);
      const Integer subKey = static_cast<Integer>(random() % 3);
      switch (random() % 5) {
        case 0: cache.AddCondition(id, version, NxECRTrue); break;
        case 1: cache.Clear(); break;
        default: cache.AddResult(id, version, subKey, Shown(id)); break;
      }
      if (n % 97 == 0) ExpectSoundChains(cache);
    }
    ExpectSoundChains(cache);
    for (Integer i = 0; i < size; ++i) {
      const TRptEvResultCacheItem& item = cache.Item(i);
      if (!item.Occupied) continue;
      TRptEvResultCacheFoundState found;
      cache.ValueResultOf(item.Key, item.ObjVersion, item.SubKey, found);
      EXPECT_NE(found, cfsNotFound) << i;
    }
  }
}

TEST(RptEvResultCache, SizeFromTheSettingAndBadSizes) {
  EXPECT_EQ(NewUserDefinedColumnCache(0), nullptr);
  EXPECT_EQ(NewUserDefinedColumnCache(-5), nullptr);
  EXPECT_EQ(NewUserDefinedColumnCache(150)->Size(), 150);
  // The configured size ([Client] UserDefinedColumnsCache, 150 by default).
  const auto configured = NewUserDefinedColumnCache();
  ASSERT_NE(configured, nullptr);
  EXPECT_EQ(configured->Size(), 150);
  EXPECT_THROW(TNxRptEvResultCache(0), EArgumentOutOfRangeException);
}

// ---- against a model of the ring

// The cache as a plain list of slots: a write takes the next slot in ring order (keeping it
// when it holds the same entry, else the slot is renamed and counts as linked anew); a
// lookup finds, among the slots holding the entry, the one linked last (the head of its
// chain comes first).
class TRingModel {
 public:
  explicit TRingModel(int ASize) : fSlots(static_cast<size_t>(ASize)) {}
  struct TSlot {
    bool Used = false;
    String Key;
    Integer Version = 0, SubKey = 0;
    String Shown;
    TNxEvaluationConditionResult Condition = NxECRFalse;
    bool Valid = false;
    long Linked = 0;
  };
  TSlot& Write(const String& AKey, Integer AVersion, Integer ASubKey) {
    fNewest = (fNewest + 1) % static_cast<int>(fSlots.size());
    TSlot& s = fSlots[static_cast<size_t>(fNewest)];
    if (!(s.Used && s.Key == AKey && s.Version == AVersion && s.SubKey == ASubKey)) {
      s = TSlot{true, AKey, AVersion, ASubKey, u"?????", NxECRFalse, false, ++fClock};
    }
    s.Valid = true;
    return s;
  }
  TSlot* Find(const String& AKey, Integer AVersion, Integer ASubKey) {
    TSlot* found = nullptr;
    for (TSlot& s : fSlots)
      if (s.Used && s.Key == AKey && s.Version == AVersion && s.SubKey == ASubKey && (!found || s.Linked > found->Linked))
        found = &s;
    return found;
  }
  void Clear() {
    for (TSlot& s : fSlots) s = TSlot{};
    fNewest = -1;
  }

 private:
  std::vector<TSlot> fSlots;
  int fNewest = -1;
  long fClock = 0;
};

TRptEvResultCacheFoundState StateOf(const TRingModel::TSlot* ASlot) {
  return !ASlot ? cfsNotFound : ASlot->Valid ? cfsValid : cfsNotValid;
}

// Keys that share their first three characters (one bucket for one sub-key), keys shorter
// than three characters (bucket 0), characters whose low byte is high (a negative hash) and
// letters beyond the basic plane; sub-keys 0, 2 and -1 for shown values, 1 for conditions.
TEST(RptEvResultCacheModel, RandomOperationsAgreeWithTheRing) {
  const std::vector<String> keys = {u"A",          u"AB",          u"ABC",          u"ABCD1",        u"ABCD2",
                                    u"ABCE",       u"\u00FF\u00FF\u00FFx", u"\u00FF\u00FF\u00FFy", u"\u0141BC9",
                                    u"\U0001F600z", u"1234567890",  u"1234567891"};
  const Integer shownSubKeys[] = {0, 2, -1};
  for (int size : {1, 2, 3, 7, 16}) {
    std::mt19937 random(static_cast<unsigned>(size) * 7919u);
    auto pick = [&](int AFrom, int ATo) { return std::uniform_int_distribution<int>(AFrom, ATo)(random); };
    TNxRptEvResultCache cache(size);
    TRingModel model(size);
    for (int step = 0; step < 4000; ++step) {
      const String& key = keys[static_cast<size_t>(pick(0, static_cast<int>(keys.size()) - 1))];
      const Integer version = pick(0, 2);
      const bool condition = pick(0, 3) == 0;
      const Integer subKey = condition ? 1 : shownSubKeys[pick(0, 2)];
      SCOPED_TRACE("size " + std::to_string(size) + " step " + std::to_string(step) + " key " + StringToUtf8(key) +
                   " version " + std::to_string(version) + " sub-key " + std::to_string(subKey));
      TRingModel::TSlot* slot = model.Find(key, version, subKey);
      switch (pick(0, 9)) {
        case 0: case 1: case 2: {
          if (condition) {
            const auto value = static_cast<TNxEvaluationConditionResult>(pick(0, 3));
            cache.AddCondition(key, version, value);
            model.Write(key, version, subKey).Condition = value;
          } else {
            const String value = IntToStr(step);
            cache.AddResult(key, version, subKey, Shown(value));
            model.Write(key, version, subKey).Shown = value;
          }
          break;
        }
        case 3: {
          const String value = u"changed " + IntToStr(step);
          if (!slot) {
            EXPECT_THROW(cache.ChangeValueResult(key, version, subKey, Shown(value)), Exception);
          } else if (condition) {
            cache.ChangeValueCondition(key, version, NxECRDataProtection);
            slot->Condition = NxECRDataProtection;
            slot->Valid = true;
          } else {
            cache.ChangeValueResult(key, version, subKey, Shown(value));
            slot->Shown = value;
            slot->Valid = true;
          }
          break;
        }
        case 4: {
          const bool valid = pick(0, 1) == 1;
          cache.SetIsValid(key, version, subKey, valid);
          if (slot) slot->Valid = valid;
          break;
        }
        case 5:
          if (pick(0, 20) == 0) {
            cache.Clear();
            model.Clear();
          }
          break;
        default: {
          TRptEvResultCacheFoundState found = cfsValid;
          EXPECT_EQ(cache.GetIsValid(key, version, subKey), slot && slot->Valid);
          if (condition) {
            const TNxEvaluationConditionResult got = cache.ValueConditionOf(key, version, found);
            EXPECT_EQ(found, StateOf(slot));
            EXPECT_EQ(got, slot ? slot->Condition : NxECRFalse);
          } else {
            EXPECT_EQ(Lookup(cache, key, version, subKey, found), slot ? slot->Shown : String(u"initial"));
            EXPECT_EQ(found, StateOf(slot));
          }
        }
      }
      if (::testing::Test::HasFailure()) return;
    }
    ExpectSoundChains(cache);
  }
}

// The hash by hand: the low bytes of the first three characters and of the sub-key; a
// negative number is halved as unsigned; the version never enters.
TEST(RptEvResultCacheModel, HashOfKeyAndSubKey) {
  struct TCase {
    String Key;
    Integer SubKey;
    Integer Hash;
  };
  const TCase cases[] = {
      {String(), 9, 0},
      {u"AB", 9, 0},
      {u"ABC", 5, 0x41424305},
      {u"ABCxyz", 5, 0x41424305},
      {u"ABC", -1, 0x414243FF},
      {u"ABC", 256, 0x41424300},
      {u"\u0141BC", 0, 0x41424300},
      {u"\u00C1BC", 0, 0x60A12180},
      {u"\u00FF\u00FF\u00FF", 255, 0x7FFFFFFF},
      {String(u"\u0080\0\0", 3), 0, 0x40000000},
      {u"\U0001F600", 0, 0},
      {u"\U0001F600z", 0, 0x3D007A00},
  };
  for (const TCase& c : cases) EXPECT_EQ(TNxRptEvResultCache::HashOf(c.Key, c.SubKey), c.Hash) << StringToUtf8(c.Key);
  TNxRptEvResultCache cache(7);
  EXPECT_EQ(cache.BucketOf(u"\u00C1BC", 0), 0x60A12180 % 7);
  EXPECT_THROW(TNxRptEvResultCache(0), Exception);
  EXPECT_THROW(TNxRptEvResultCache(-5), Exception);
}

}  // namespace rpt_ev_result_cache_test
