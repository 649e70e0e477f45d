// The result cache of a user-defined grid column: a fixed number of entries reused in ring
// order (the oldest is overwritten), found through as many hash buckets. An entry is the
// row object's id (Key), its version and a sub-key naming the value (0 the display value,
// 1 the condition, 2 the expression back colour); it holds a display result or a condition
// and a validity flag. An entry that is not valid is still found, so that its value can be
// replaced in place.
//
// Each entry carries an explicit occupied flag: the id of the free entry ("0000000000") is
// also the id of every object not saved yet, so the id alone cannot tell a free entry. An
// occupied entry is taken out of its bucket chain before it is reused, so a chain never
// holds an entry twice and always ends. Rows without an id (empty or "0000000000") are
// never cached: writes for them are dropped and lookups do not find them.
//
// One cache belongs to one column and is used on the grid's thread only.
#pragma once

#include "base/lib/Core/expressions/uEvalObj.h"

#include <memory>
#include <vector>

// "Hodnota v cachi nenájdená": ChangeValueResult or ChangeValueCondition on a missing entry.
extern const char16_t* const SNxRptEvCacheValueNotFound;
// The id of a free entry and of an object not saved yet.
extern const char16_t* const SNxRptEvCacheFreeKey;  // "0000000000"

enum TRptEvResultCacheFoundState { cfsNotFound = 0, cfsValid = 1, cfsNotValid = 2 };

struct TRptEvResultCacheItem {
  // The next entry of the same bucket chain; -1 at its end.
  Integer Next = -1;
  String Key;
  Integer SubKey = 0;
  Integer ObjVersion = 0;
  TNxEvalDisplayResult Value_R;
  TNxEvaluationConditionResult Value_C = NxECRFalse;
  bool IsValid = false;
  bool Occupied = false;
};

class TNxRptEvResultCache {
 public:
  // A cache of ASize entries, all free; ASize below 1 raises EArgumentOutOfRangeException.
  explicit TNxRptEvResultCache(Integer ASize);

  // The hash of a key and sub-key: 0 for a key of fewer than 3 characters, else the low
  // bytes of characters 1, 2 and 3 and of the sub-key as one signed 32-bit number, shifted
  // right by one bit (as unsigned) when negative. The bucket is the hash modulo the size.
  static Integer HashOf(const String& AKey, Integer ASubKey);
  Integer BucketOf(const String& AKey, Integer ASubKey) const { return HashOf(AKey, ASubKey) % fSize; }

  // Writes into the next ring entry (sub-key 1 for a condition).
  void AddResult(const String& AOID, Integer AObjVersion, Integer ASubKey, const TNxEvalDisplayResult& AValue);
  void AddCondition(const String& AOID, Integer AObjVersion, TNxEvaluationConditionResult AValue);

  // The stored value and whether it is valid; AFound cfsNotFound (and the result AInitial
  // or NxECRFalse) when no entry matches.
  TNxEvalDisplayResult ValueResultOf(const String& AOID, Integer AObjVersion, Integer ASubKey,
                                     TRptEvResultCacheFoundState& AFound,
                                     const TNxEvalDisplayResult& AInitial = TNxEvalDisplayResult()) const;
  TNxEvaluationConditionResult ValueConditionOf(const String& AOID, Integer AObjVersion,
                                                TRptEvResultCacheFoundState& AFound) const;

  // Overwrite an existing entry's value and mark it valid; NxError SNxRptEvCacheValueNotFound
  // when none matches.
  void ChangeValueResult(const String& AOID, Integer AObjVersion, Integer ASubKey, const TNxEvalDisplayResult& AValue);
  void ChangeValueCondition(const String& AOID, Integer AObjVersion, TNxEvaluationConditionResult AValue);

  // False when no entry matches; the setter does nothing then.
  bool GetIsValid(const String& AOID, Integer AObjVersion, Integer ASubKey) const;
  void SetIsValid(const String& AOID, Integer AObjVersion, Integer ASubKey, bool AValue);

  // Frees every entry; nothing when already clear. The next write starts at the first entry.
  void Clear();

  Integer Size() const { return fSize; }
  bool IsClear() const { return fIsClear; }
  Integer Newest() const { return fNewest; }
  // The entries and the chain heads (-1 empty), for inspection.
  const TRptEvResultCacheItem& Item(Integer AIndex) const { return fItems.at(static_cast<size_t>(AIndex)); }
  Integer BucketHead(Integer ABucket) const { return fBuckets.at(static_cast<size_t>(ABucket)); }

  // True for an id that is never cached (empty or the free id).
  static bool IsUncachedKey(const String& AOID);

 private:
  Integer Find(const String& AOID, Integer AObjVersion, Integer ASubKey) const;
  // The matching entry with its found state; nil when none.
  const TRptEvResultCacheItem* Lookup(const String& AOID, Integer AObjVersion, Integer ASubKey,
                                      TRptEvResultCacheFoundState& AFound) const;
  // The matching entry, marked valid for the value about to be written; raises
  // SNxRptEvCacheValueNotFound when none matches.
  TRptEvResultCacheItem& Existing(const String& AOID, Integer AObjVersion, Integer ASubKey);
  void FreeItem(TRptEvResultCacheItem& AItem);
  // The entry of the next ring slot, unlinked and ready to take a new key (or the same one).
  TRptEvResultCacheItem& WriteSlot(const String& AOID, Integer AObjVersion, Integer ASubKey, bool& ASame);
  void Unlink(Integer AIndex);

  std::vector<TRptEvResultCacheItem> fItems;
  Integer fSize;
  Integer fNewest = -1;
  std::vector<Integer> fBuckets;
  bool fIsClear = true;
};

// The cache of a user-defined column with the configured size ([Client]
// "UserDefinedColumnsCache", PlatformSettings); nil when the size is 0 or less (every
// value is then evaluated afresh).
std::unique_ptr<TNxRptEvResultCache> NewUserDefinedColumnCache();
// The same for a size given.
std::unique_ptr<TNxRptEvResultCache> NewUserDefinedColumnCache(Integer ASize);
