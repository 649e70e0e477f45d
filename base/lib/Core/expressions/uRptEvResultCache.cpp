/*
 * Caches evaluated display texts and conditions in a fixed number of slots, keyed by object
 * identifier, object version and subkey. New entries take the slots in turn, so a full cache
 * overwrites its oldest write. For lookup, slots of the same hash are chained by index from a
 * bucket table, with -1 as the end, and every slot change has to keep these chains intact. The Add
 * methods create entries, while the Change methods need an entry that is already there.
 */
#include "base/lib/Core/expressions/uRptEvResultCache.h"

#include "base/lib/Core/frame/settings/uObjects.h"
#include "nx/zud/runtime/uError.h"

const char16_t* const SNxRptEvCacheValueNotFound = u"Hodnota v cachi nenájdená";
// Marks a free slot. IsUncachedKey refuses the same text, so an object with this identifier is
// neither stored nor found.
const char16_t* const SNxRptEvCacheFreeKey = u"0000000000";

TNxRptEvResultCache::TNxRptEvResultCache(Integer ASize) : fSize(ASize) {
  // Has to precede resize: a negative size cast to size_t would become a huge number.
  if (ASize < 1) throw EArgumentOutOfRangeException(Format(u"Result cache size %d is below 1", {ASize}));
  fItems.resize(static_cast<size_t>(ASize));
  for (TRptEvResultCacheItem& item : fItems) FreeItem(item);
  fBuckets.assign(static_cast<size_t>(ASize), -1);
}

// Resets the slot without taking it out of its chain, so it may be used only where the whole
// bucket table is reset too, as in the constructor and Clear.
void TNxRptEvResultCache::FreeItem(TRptEvResultCacheItem& AItem) {
  AItem.Next = -1;
  AItem.Key = SNxRptEvCacheFreeKey;
  AItem.SubKey = 0;
  AItem.ObjVersion = 0;
  AItem.Value_R = TNxEvalDisplayResult();
  AItem.Value_R.Data = u"?????";
  AItem.Value_C = NxECRFalse;
  AItem.IsValid = false;
  AItem.Occupied = false;
}

bool TNxRptEvResultCache::IsUncachedKey(const String& AOID) { return AOID.empty() || AOID == SNxRptEvCacheFreeKey; }

// Packs the low bytes of the first three characters and of the subkey into 32 bits: "ABC" with
// subkey 1 gives 0x41424301. Different keys can share a hash, so Find compares them in full. The
// version is left out, which puts all versions of an object into one chain.
Integer TNxRptEvResultCache::HashOf(const String& AKey, Integer ASubKey) {
  if (AKey.size() < 3) return 0;
  const uint32_t bits = (uint32_t(AKey[0] & 0xFF) << 24) | (uint32_t(AKey[1] & 0xFF) << 16) |
                        (uint32_t(AKey[2] & 0xFF) << 8) | uint32_t(ASubKey & 0xFF);
  const int32_t hash = static_cast<int32_t>(bits);
  // Keeps the hash from going negative: 0x80000002 has its top bit set and becomes 0x40000001.
  return hash < 0 ? static_cast<Integer>(bits >> 1) : hash;
}

Integer TNxRptEvResultCache::Find(const String& AOID, Integer AObjVersion, Integer ASubKey) const {
  if (IsUncachedKey(AOID)) return -1;
  for (Integer i = fBuckets[static_cast<size_t>(BucketOf(AOID, ASubKey))]; i != -1;
       i = fItems[static_cast<size_t>(i)].Next) {
    const TRptEvResultCacheItem& item = fItems[static_cast<size_t>(i)];
    if (item.Occupied && item.Key == AOID && item.ObjVersion == AObjVersion && item.SubKey == ASubKey) return i;
  }
  return -1;
}

void TNxRptEvResultCache::Unlink(Integer AIndex) {
  TRptEvResultCacheItem& item = fItems[static_cast<size_t>(AIndex)];
  // Points at the bucket head first and then at the Next field of each slot passed, so removing
  // the first entry and a later one is the same assignment. The bucket is computed from the slot's
  // key, which must still be the old one.
  Integer* link = &fBuckets[static_cast<size_t>(BucketOf(item.Key, item.SubKey))];
  while (*link != -1) {
    if (*link == AIndex) {
      *link = item.Next;
      break;
    }
    link = &fItems[static_cast<size_t>(*link)].Next;
  }
  item.Next = -1;
}

TRptEvResultCacheItem& TNxRptEvResultCache::WriteSlot(const String& AOID, Integer AObjVersion, Integer ASubKey,
                                                      bool& ASame) {
  // Moves on one slot and wraps: with size 3 the writes go to 0, 1, 2 and 0 again.
  fNewest = fNewest + 1 >= fSize ? 0 : fNewest + 1;
  fIsClear = false;
  TRptEvResultCacheItem& item = fItems[static_cast<size_t>(fNewest)];
  // Compares just the slot whose turn it is. On a match the slot is already in the right chain and
  // needs no relinking.
  ASame = item.Occupied && item.Key == AOID && item.ObjVersion == AObjVersion && item.SubKey == ASubKey;
  if (ASame) return item;
  // Must come before the key is overwritten, or Unlink would search the wrong bucket.
  if (item.Occupied) Unlink(fNewest);
  item.Key = AOID;
  item.ObjVersion = AObjVersion;
  item.SubKey = ASubKey;
  item.Occupied = true;
  Integer& head = fBuckets[static_cast<size_t>(BucketOf(AOID, ASubKey))];
  item.Next = head;
  head = fNewest;
  return item;
}

void TNxRptEvResultCache::AddResult(const String& AOID, Integer AObjVersion, Integer ASubKey,
                                    const TNxEvalDisplayResult& AValue) {
  if (IsUncachedKey(AOID)) return;
  bool same;
  TRptEvResultCacheItem& item = WriteSlot(AOID, AObjVersion, ASubKey, same);
  item.Value_R = AValue;
  item.IsValid = true;
}

void TNxRptEvResultCache::AddCondition(const String& AOID, Integer AObjVersion, TNxEvaluationConditionResult AValue) {
  if (IsUncachedKey(AOID)) return;
  bool same;
  // Conditions use the fixed subkey 1, the same one that ValueConditionOf and ChangeValueCondition
  // look up.
  TRptEvResultCacheItem& item = WriteSlot(AOID, AObjVersion, 1, same);
  item.Value_C = AValue;
  item.IsValid = true;
}

const TRptEvResultCacheItem* TNxRptEvResultCache::Lookup(const String& AOID, Integer AObjVersion, Integer ASubKey,
                                                        TRptEvResultCacheFoundState& AFound) const {
  const Integer i = Find(AOID, AObjVersion, ASubKey);
  if (i < 0) {
    AFound = cfsNotFound;
    return nullptr;
  }
  const TRptEvResultCacheItem& item = fItems[static_cast<size_t>(i)];
  // An invalidated entry is still returned, so the caller gets its old value and must check AFound
  // before trusting it.
  AFound = item.IsValid ? cfsValid : cfsNotValid;
  return &item;
}

TRptEvResultCacheItem& TNxRptEvResultCache::Existing(const String& AOID, Integer AObjVersion, Integer ASubKey) {
  const Integer i = Find(AOID, AObjVersion, ASubKey);
  // Changing an absent entry is an error, whereas SetIsValid silently ignores one.
  if (i < 0) throw NxError::Create(0, SNxRptEvCacheValueNotFound, esSerious);
  TRptEvResultCacheItem& item = fItems[static_cast<size_t>(i)];
  item.IsValid = true;
  return item;
}

TNxEvalDisplayResult TNxRptEvResultCache::ValueResultOf(const String& AOID, Integer AObjVersion, Integer ASubKey,
                                                        TRptEvResultCacheFoundState& AFound,
                                                        const TNxEvalDisplayResult& AInitial) const {
  const TRptEvResultCacheItem* item = Lookup(AOID, AObjVersion, ASubKey, AFound);
  return item ? item->Value_R : AInitial;
}

TNxEvaluationConditionResult TNxRptEvResultCache::ValueConditionOf(const String& AOID, Integer AObjVersion,
                                                                   TRptEvResultCacheFoundState& AFound) const {
  const TRptEvResultCacheItem* item = Lookup(AOID, AObjVersion, 1, AFound);
  // NxECRFalse is also a genuine cached value; only AFound tells it from a miss.
  return item ? item->Value_C : NxECRFalse;
}

void TNxRptEvResultCache::ChangeValueResult(const String& AOID, Integer AObjVersion, Integer ASubKey,
                                            const TNxEvalDisplayResult& AValue) {
  Existing(AOID, AObjVersion, ASubKey).Value_R = AValue;
}

void TNxRptEvResultCache::ChangeValueCondition(const String& AOID, Integer AObjVersion,
                                               TNxEvaluationConditionResult AValue) {
  Existing(AOID, AObjVersion, 1).Value_C = AValue;
}

bool TNxRptEvResultCache::GetIsValid(const String& AOID, Integer AObjVersion, Integer ASubKey) const {
  const Integer i = Find(AOID, AObjVersion, ASubKey);
  return i >= 0 && fItems[static_cast<size_t>(i)].IsValid;
}

void TNxRptEvResultCache::SetIsValid(const String& AOID, Integer AObjVersion, Integer ASubKey, bool AValue) {
  const Integer i = Find(AOID, AObjVersion, ASubKey);
  if (i >= 0) fItems[static_cast<size_t>(i)].IsValid = AValue;
}

void TNxRptEvResultCache::Clear() {
  if (fIsClear) return;
  for (TRptEvResultCacheItem& item : fItems) FreeItem(item);
  fBuckets.assign(fBuckets.size(), -1);
  // The next write advances this to slot 0.
  fNewest = -1;
  fIsClear = true;
}

std::unique_ptr<TNxRptEvResultCache> NewUserDefinedColumnCache() {
  return NewUserDefinedColumnCache(PlatformSettings().UserDefinedColumnsCache);
}

std::unique_ptr<TNxRptEvResultCache> NewUserDefinedColumnCache(Integer ASize) {
  // A size of zero or less means no cache, so callers must expect a null pointer. Without this
  // test the constructor would throw.
  if (ASize <= 0) return nullptr;
  return std::make_unique<TNxRptEvResultCache>(ASize);
}
