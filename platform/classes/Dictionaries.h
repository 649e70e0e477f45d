// The runtime's equality comparers and its hash dictionary: IEqualityComparer<T> with
// the default equality of each element type, and TDictionary<K,V> with its pair, its
// pair enumerator and its live key and value collections.
//
// Errors are the runtime's: a duplicate key raises EListError "Duplicates not allowed",
// a missing key in GetItem/SetItem EListError "Item not found", a negative capacity
// EArgumentOutOfRangeException "Argument out of range". A dictionary changed while one
// of its enumerators walks it makes the enumerator raise EInvalidOperation instead of
// reading freed storage.
#pragma once

#include "platform/classes/Generics.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// Equality and hash of T.
template <class T>
class IEqualityComparer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7B2E47A1-6C3D-4E8F-9A10-2B3C4D5E6F74}");
  virtual bool Equals(const T& Left, const T& Right) = 0;
  virtual Integer GetHashCode(const T& Value) = 0;
};

namespace nx_detail {

inline Integer HashBytes(const void* data, size_t size) {
  // FNV-1a over the bytes.
  uint32_t h = 2166136261u;
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
  return static_cast<Integer>(h);
}

// The hash that goes with DefaultEquals: texts and arrays over their elements,
// references over their identity, plain values over their bytes.
template <class T>
Integer DefaultHash(const T& v) {
  if constexpr (std::is_same_v<T, String>) {
    return HashBytes(v.data(), v.size() * sizeof(char16_t));
  } else if constexpr (IsIntfPtr<T>::value) {
    const void* id = v ? static_cast<const void*>(static_cast<const IInterface*>(v.get())) : nullptr;
    return HashBytes(&id, sizeof(id));
  } else if constexpr (std::is_pointer_v<T> || std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return HashBytes(&v, sizeof(T));
  } else if constexpr (std::is_same_v<T, TGUID>) {
    auto b = v.ToBytes();
    return HashBytes(b.data(), b.size());
  } else if constexpr (requires { v.size(); v.data(); } && std::is_trivially_copyable_v<typename T::value_type>) {
    return HashBytes(v.data(), v.size() * sizeof(typename T::value_type));
  } else if constexpr (requires { std::hash<T>()(v); }) {
    return static_cast<Integer>(std::hash<T>()(v));
  } else if constexpr (std::is_trivially_copyable_v<T>) {
    return HashBytes(&v, sizeof(T));
  } else {
    NoDefaultComparison(typeid(T));
  }
}

}  // namespace nx_detail

template <class T>
class TEqualityComparer : public TInterfaced<TInterfacedObject, IEqualityComparer<T>> {
 public:
  using TEqualsFunc = std::function<bool(const T&, const T&)>;
  using THashFunc = std::function<Integer(const T&)>;
  TEqualityComparer(TEqualsFunc e, THashFunc h) : fEquals(std::move(e)), fHash(std::move(h)) {}
  bool Equals(const T& Left, const T& Right) override { return fEquals(Left, Right); }
  Integer GetHashCode(const T& Value) override { return fHash(Value); }

  // The default equality of T: texts exactly, numbers by value, references by
  // identity, plain records byte by byte.
  static TIntfPtr<IEqualityComparer<T>> Default() {
    return Construct([](const T& a, const T& b) { return nx_detail::DefaultEquals(a, b); },
                     [](const T& v) { return nx_detail::DefaultHash(v); });
  }
  static TIntfPtr<IEqualityComparer<T>> Construct(TEqualsFunc e, THashFunc h) {
    return new TEqualityComparer(std::move(e), std::move(h));
  }

 private:
  TEqualsFunc fEquals;
  THashFunc fHash;
};

// Range-for over an enumerator (held by the pointer-like P) that the iterator owns:
// each step is one MoveNext, each read one GetCurrent.
template <class P>
class TEnumeratorIterator {
 public:
  TEnumeratorIterator() = default;
  explicit TEnumeratorIterator(P AEnum) : fEnum(std::move(AEnum)) { Step(); }
  auto operator*() const { return fEnum->GetCurrent(); }
  TEnumeratorIterator& operator++() {
    Step();
    return *this;
  }
  bool operator!=(const TEnumeratorIterator&) const { return fMore; }

 private:
  void Step() { fMore = fEnum && fEnum->MoveNext(); }
  P fEnum{};
  bool fMore = false;
};

namespace nx_detail {

// The nodes of one hash map, cut from chunks and kept in a free list when they go, so
// adding and removing pairs does not call the heap for each node. The chunks are freed
// with the pool, or by Release once no node is out.
class TNodePool {
 public:
  TNodePool() = default;
  TNodePool(const TNodePool&) = delete;
  TNodePool& operator=(const TNodePool&) = delete;
  ~TNodePool() { Release(); }

  // The node size this pool serves: set by the first Take, 0 before.
  size_t NodeSize() const { return fSize; }
  void* Take(size_t ASize) {
    if (fFree) {
      void* p = fFree;
      fFree = *static_cast<void**>(p);
      return p;
    }
    if (fLeft == 0) Grow(ASize);
    void* p = fNext;
    fNext += fSize;
    --fLeft;
    return p;
  }
  void Give(void* ANode) {
    *static_cast<void**>(ANode) = fFree;
    fFree = ANode;
  }
  void Release() {
    for (void* c : fChunks) ::operator delete(c);
    fChunks.clear();
    fFree = nullptr;
    fNext = nullptr;
    fLeft = 0;
    fCount = 0;
  }

 private:
  void Grow(size_t ASize) {
    if (fSize == 0) fSize = (ASize + 7) & ~size_t(7);
    fCount = fCount ? std::min<size_t>(fCount * 2, 4096) : 16;
    fChunks.reserve(fChunks.size() + 1);
    fNext = static_cast<char*>(::operator new(fSize * fCount));
    fChunks.push_back(fNext);
    fLeft = fCount;
  }

  std::vector<void*> fChunks;
  void* fFree = nullptr;
  char* fNext = nullptr;
  size_t fLeft = 0;
  size_t fCount = 0;
  size_t fSize = 0;
};

// The allocator of a hash map whose nodes come from a TNodePool: single objects of the
// node's size go to the pool, everything else (the bucket arrays) to the heap.
template <class T>
struct TPoolAllocator {
  using value_type = T;
  explicit TPoolAllocator(TNodePool* APool) : pool(APool) {}
  template <class U>
  TPoolAllocator(const TPoolAllocator<U>& AOther) : pool(AOther.pool) {}

  static constexpr bool kPooled = sizeof(T) > sizeof(void*) && alignof(T) <= 8;
  T* allocate(size_t n) {
    if constexpr (kPooled)
      if (n == 1 && (pool->NodeSize() == 0 || pool->NodeSize() == ((sizeof(T) + 7) & ~size_t(7))))
        return static_cast<T*>(pool->Take(sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) {
    if constexpr (kPooled)
      if (n == 1 && pool->NodeSize() == ((sizeof(T) + 7) & ~size_t(7))) return pool->Give(p);
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const TPoolAllocator<U>& AOther) const {
    return pool == AOther.pool;
  }
  template <class U>
  bool operator!=(const TPoolAllocator<U>& AOther) const {
    return pool != AOther.pool;
  }

  TNodePool* pool;
};

[[noreturn]] void RaiseDictionaryDuplicate();
[[noreturn]] void RaiseDictionaryItemNotFound();
[[noreturn]] void RaiseDictionaryCapacity();
[[noreturn]] void RaiseDictionaryChanged();
}  // namespace nx_detail

// A hash map from K to V, keys unique under its equality comparer. The order of the
// pairs is not defined.
template <class K, class V>
class TDictionary : public TObject {
  // Without a comparer of the caller's (c null) the default equality and hash are
  // called directly: the same values the default comparer gives, without its calls.
  struct THash {
    IEqualityComparer<K>* c;
    size_t operator()(const K& k) const {
      return static_cast<size_t>(static_cast<uint32_t>(c ? c->GetHashCode(k) : nx_detail::DefaultHash(k)));
    }
  };
  struct TEq {
    IEqualityComparer<K>* c;
    bool operator()(const K& a, const K& b) const { return c ? c->Equals(a, b) : nx_detail::DefaultEquals(a, b); }
  };
  using TMap = std::unordered_map<K, V, THash, TEq, nx_detail::TPoolAllocator<std::pair<const K, V>>>;

 public:
  struct TPair {
    K Key;
    V Value;
  };

  // Walks the pairs; raises EInvalidOperation when the dictionary changed meanwhile.
  template <class R, class Get>
  class TBaseEnumerator : public TEnumerator<R> {
   public:
    explicit TBaseEnumerator(const TDictionary* d) : fDict(d), fVersion(d->fVersion) {}
    bool MoveNext() override {
      Check();
      if (!fStarted) {
        fStarted = true;
        fIt = fDict->fMap.begin();
      } else if (fIt != fDict->fMap.end()) {
        ++fIt;
      }
      return fIt != fDict->fMap.end();
    }
    R GetCurrent() override {
      Check();
      if (!fStarted || fIt == fDict->fMap.end()) nx_detail::RaiseDictionaryItemNotFound();
      return Get()(*fIt);
    }

   private:
    void Check() const {
      if (fVersion != fDict->fVersion) nx_detail::RaiseDictionaryChanged();
    }
    const TDictionary* fDict;
    uint64_t fVersion;
    bool fStarted = false;
    typename TMap::const_iterator fIt{};
  };
  struct TGetPair {
    TPair operator()(const std::pair<const K, V>& p) const { return TPair{p.first, p.second}; }
  };
  struct TGetKey {
    K operator()(const std::pair<const K, V>& p) const { return p.first; }
  };
  struct TGetValue {
    V operator()(const std::pair<const K, V>& p) const { return p.second; }
  };
  using TPairEnumerator = TBaseEnumerator<TPair, TGetPair>;
  using TKeyEnumerator = TBaseEnumerator<K, TGetKey>;
  using TValueEnumerator = TBaseEnumerator<V, TGetValue>;

  template <class R>
  using TIterator = TEnumeratorIterator<std::unique_ptr<TEnumerator<R>>>;

  // A live view of the keys (or values); owned by the dictionary.
  template <class R, class TEnum>
  class TCollection : public TEnumerable<R> {
   public:
    explicit TCollection(const TDictionary* d) : fDict(d) {}
    std::unique_ptr<TEnumerator<R>> GetEnumerator() override { return std::make_unique<TEnum>(fDict); }
    Integer Count() const { return fDict->GetCount(); }
    TArray<R> ToArray() {
      TArray<R> r;
      auto e = GetEnumerator();
      while (e->MoveNext()) r.push_back(e->GetCurrent());
      return r;
    }
    TIterator<R> begin() { return TIterator<R>(GetEnumerator()); }
    TIterator<R> end() { return TIterator<R>(); }

   private:
    const TDictionary* fDict;
  };
  using TKeyCollection = TCollection<K, TKeyEnumerator>;
  using TValueCollection = TCollection<V, TValueEnumerator>;

  explicit TDictionary(Integer ACapacity = 0, TIntfPtr<IEqualityComparer<K>> AComparer = nullptr)
      : fComparer(std::move(AComparer)), fMap(0, THash{fComparer.get()}, TEq{fComparer.get()}, Allocator()) {
    if (ACapacity < 0) nx_detail::RaiseDictionaryCapacity();
    if (ACapacity > 0) fMap.reserve(size_t(ACapacity));
  }
  TDictionary(const TDictionary&) = delete;
  TDictionary& operator=(const TDictionary&) = delete;

  void Add(const K& Key, const V& Value) {
    if (!fMap.try_emplace(Key, Value).second) nx_detail::RaiseDictionaryDuplicate();
    ++fVersion;
  }
  void Remove(const K& Key) {
    if (fMap.erase(Key)) ++fVersion;
  }
  // Takes the pair out; a missing key gives the key with the default value.
  TPair ExtractPair(const K& Key) {
    auto it = fMap.find(Key);
    if (it == fMap.end()) return TPair{Key, V{}};
    TPair r{Key, std::move(it->second)};
    fMap.erase(it);
    ++fVersion;
    return r;
  }
  void Clear() {
    {
      TMap gone(0, THash{fComparer.get()}, TEq{fComparer.get()}, Allocator());
      gone.swap(fMap);
    }
    fPool.Release();  // no node is out any more
    ++fVersion;
  }
  void TrimExcess() {
    fMap.rehash(0);
    ++fVersion;
  }
  // The value of the key; otherwise false and the default value of V.
  bool TryGetValue(const K& Key, V& Value) const {
    auto it = fMap.find(Key);
    if (it == fMap.end()) {
      Value = V{};
      return false;
    }
    Value = it->second;
    return true;
  }
  void AddOrSetValue(const K& Key, const V& Value) {
    auto [it, added] = fMap.try_emplace(Key, Value);
    if (added) ++fVersion;
    else it->second = Value;
  }
  bool ContainsKey(const K& Key) const { return fMap.find(Key) != fMap.end(); }
  bool ContainsValue(const V& Value) const {
    for (const auto& p : fMap)
      if (nx_detail::DefaultEquals(p.second, Value)) return true;
    return false;
  }
  V GetItem(const K& Key) const {
    auto it = fMap.find(Key);
    if (it == fMap.end()) nx_detail::RaiseDictionaryItemNotFound();
    return it->second;
  }
  void SetItem(const K& Key, const V& Value) {
    auto it = fMap.find(Key);
    if (it == fMap.end()) nx_detail::RaiseDictionaryItemNotFound();
    it->second = Value;
  }
  Integer GetCount() const { return static_cast<Integer>(fMap.size()); }
  Integer Count() const { return GetCount(); }
  // A new enumerator of the pairs; the caller owns it.
  std::unique_ptr<TPairEnumerator> GetEnumerator() const { return std::make_unique<TPairEnumerator>(this); }
  TKeyCollection* Keys() const {
    if (!fKeys) fKeys = std::make_unique<TKeyCollection>(this);
    return fKeys.get();
  }
  TValueCollection* Values() const {
    if (!fValues) fValues = std::make_unique<TValueCollection>(this);
    return fValues.get();
  }
  TIterator<TPair> begin() const { return TIterator<TPair>(std::unique_ptr<TEnumerator<TPair>>(GetEnumerator())); }
  TIterator<TPair> end() const { return TIterator<TPair>(); }

 private:
  nx_detail::TPoolAllocator<std::pair<const K, V>> Allocator() { return nx_detail::TPoolAllocator<std::pair<const K, V>>(&fPool); }

  TIntfPtr<IEqualityComparer<K>> fComparer;  // null: the default equality
  nx_detail::TNodePool fPool;                // before the map, which gives its nodes back when it goes
  TMap fMap;
  uint64_t fVersion = 0;
  mutable std::unique_ptr<TKeyCollection> fKeys;
  mutable std::unique_ptr<TValueCollection> fValues;
};
