// The managed cache: an in-memory map from keys to values that forgets entries by its
// forget policy (a maximum number of entries, a maximum age, both or neither). Entries
// are chained in insertion order, so the oldest goes first; when only the number is
// limited (and the age limit is exactly 0), a hit moves the entry to the young end and
// the cache is a least-recently-used cache.
//
// Ages are measured on the tick counter (CFxPerformance::GetTickCount64). The cache has
// no lock: one cache belongs to the thread of its owner.
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/runtime/iPerformance.h"
#include "nx/zud/containers/uGenericsDictionary.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

// The forget policy of one cache.
class TNxManagedCacheForgetWhen {
 public:
  TNxManagedCacheForgetWhen() = default;
  TNxManagedCacheForgetWhen(Integer AAgeGreater, Integer AMaxItems) : AgeGreater(AAgeGreater), MaxItems(AMaxItems) {}

  // Milliseconds: an entry older than this is forgotten; 0 or less means no age limit.
  Integer AgeGreater = 0;
  // The most entries the cache holds; below 0 means no limit, 0 that it keeps nothing.
  Integer MaxItems = -1;

  // Copies both values; nothing happens for nil.
  void Assign(const TNxManagedCacheForgetWhen* AValue) {
    if (!AValue) return;
    AgeGreater = AValue->AgeGreater;
    MaxItems = AValue->MaxItems;
  }
  // True when the number of entries is not limited (the age is not considered).
  bool Unlimited() const { return MaxItems < 0; }
  // True when an entry of that age is older than the limit (an entry exactly at the
  // limit is not).
  bool IsOutdated(UInt64 AAge) const { return AgeGreater > 0 && AAge > UInt64(AgeGreater); }
  bool IsOverloaded(Integer ACount) const { return MaxItems >= 0 && ACount > MaxItems; }
};

template <class K, class V>
class INxManagedCache : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1D032DEF-E454-4CF2-BE87-303B821B888D}");
  // Empties the cache and adds the entries of ASource, oldest first, under this cache's
  // own policy; ASource must offer INxManagedCacheInternal.
  virtual void Assign(const TIntfPtr<INxManagedCache<K, V>>& ASource) = 0;
  virtual void Clear() = 0;
  // A new key goes to the young end; a known key gets the new value in its old place
  // and keeps its age.
  virtual void Add(const K& AKey, const V& AValue) = 0;
  // True with the value when the key is cached; AValue is untouched otherwise.
  virtual bool Find(const K& AKey, V& AValue) = 0;
  // The cache's own policy object: changing its fields changes the cache's policy.
  virtual TNxManagedCacheForgetWhen* GetForgetWhen() = 0;
  // Copies the two values; nothing is forgotten before the next Add or Find.
  virtual void SetForgetWhen(const TNxManagedCacheForgetWhen* AValue) = 0;
  virtual void Remove(const K& AKey) = 0;
  virtual Integer GetCount() = 0;
};

template <class K, class V>
class INxManagedCacheInternal : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BF5EB935-C996-4462-A404-40C7B4E90C13}");
  // Every entry, oldest first.
  virtual TVec<TPair<K, V>> GetAllItems() = 0;
};

template <class K, class V>
class TNxManagedCache
    : public TInterfaced<TNxInterfacedObject, INxManagedCacheInternal<K, V>, INxManagedCache<K, V>> {
 public:
  // One entry, a link of the chain.
  struct TNxChainEye {
    TNxChainEye* fPrevious = nullptr;  // the next older entry
    TNxChainEye* fNext = nullptr;      // the next younger entry
    K fKey;
    UInt64 fCreateTime = 0;
    V fValue;
  };

  TNxManagedCache(Integer AMaxAge, Integer AMaxItems, const TIntfPtr<IEqualityComparer<K>>& AComparer = nullptr)
      : fForgetWhen(AMaxAge, AMaxItems),
        fItems(CFxDictionaryFactory<K, TNxChainEye*>::New(AComparer, 0)) {}
  ~TNxManagedCache() override { Clear(); }

  void Assign(const TIntfPtr<INxManagedCache<K, V>>& ASource) override {
    // The source's entries are taken before this cache empties: a cache assigned from
    // itself keeps them.
    const TVec<TPair<K, V>> items = IntfCast<INxManagedCacheInternal<K, V>>(ASource)->GetAllItems();
    Clear();
    for (const TPair<K, V>& item : items.Items()) Add(item.fFirst, item.fSecond);
  }

  void Clear() override {
    fItems->Clear();
    TNxChainEye* eye = fHead;
    fHead = fTail = nullptr;
    while (eye) delete std::exchange(eye, eye->fNext);
  }

  void Add(const K& AKey, const V& AValue) override {
    TNxChainEye* eye = nullptr;
    if (fItems->TryGetValue(AKey, eye)) {
      eye->fValue = AValue;
    } else {
      eye = new TNxChainEye{fTail, nullptr, AKey, CFxPerformance::GetTickCount64(), AValue};
      try {
        fItems->Add(AKey, eye);
      } catch (...) {
        delete eye;
        throw;
      }
      if (!fHead) fHead = eye;
      if (fTail) fTail->fNext = eye;
      fTail = eye;
    }
    Purge();
  }

  bool Find(const K& AKey, V& AValue) override {
    Purge();
    TNxChainEye* eye = nullptr;
    if (!fItems->TryGetValue(AKey, eye)) return false;
    AValue = eye->fValue;
    if (fForgetWhen.MaxItems >= 0 && fForgetWhen.AgeGreater == 0 && eye != fTail) {
      // A hit under the least-recently-used policy: the entry becomes the youngest.
      const K key = AKey;
      const V value = AValue;
      Remove(key);
      Add(key, value);
    }
    return true;
  }

  TNxManagedCacheForgetWhen* GetForgetWhen() override { return &fForgetWhen; }
  void SetForgetWhen(const TNxManagedCacheForgetWhen* AValue) override { fForgetWhen.Assign(AValue); }

  void Remove(const K& AKey) override {
    TNxChainEye* eye = nullptr;
    if (!fItems->TryGetValue(AKey, eye)) return;
    if (eye == fHead) fHead = eye->fNext;
    if (eye == fTail) fTail = eye->fPrevious;
    if (eye->fPrevious) eye->fPrevious->fNext = eye->fNext;
    if (eye->fNext) eye->fNext->fPrevious = eye->fPrevious;
    fItems->Remove(AKey);
    delete eye;
  }

  Integer GetCount() override { return fItems->GetCount(); }

  TVec<TPair<K, V>> GetAllItems() override {
    typename TVec<TPair<K, V>>::TItems items;
    items.reserve(size_t(GetCount()));
    for (TNxChainEye* eye = fHead; eye; eye = eye->fNext) items.emplace_back(eye->fKey, eye->fValue);
    NX_ASSERT(Integer(items.size()) == GetCount(), u"TNxManagedCache: the chain and the dictionary disagree.");
    return TVec<TPair<K, V>>(std::move(items));
  }

  // The forgetting step of Add and Find: the head goes while it is too old or the cache
  // holds too many entries. Only the head is looked at; the clock is read once.
  void Purge() {
    if (fForgetWhen.AgeGreater == 0 && fForgetWhen.MaxItems < 0) return;
    const UInt64 now = CFxPerformance::GetTickCount64();
    while (fHead) {
      if (fForgetWhen.IsOutdated(now - fHead->fCreateTime) || fForgetWhen.IsOverloaded(fItems->GetCount())) {
        // A copy: the key goes with the entry.
        const K key = fHead->fKey;
        Remove(key);
      } else {
        break;
      }
    }
  }

 private:
  TNxManagedCacheForgetWhen fForgetWhen;
  TIntfPtr<INxDictionary<K, TNxChainEye*>> fItems;
  TNxChainEye* fHead = nullptr;  // the oldest entry
  TNxChainEye* fTail = nullptr;  // the youngest entry
};
