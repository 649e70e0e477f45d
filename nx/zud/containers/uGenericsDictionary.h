// The reference-counted dictionary: INxDictionary<K,V> over one platform hash
// dictionary (TNxDictionary<K,V>), and its factory CFxDictionaryFactory<K,V>.
//
// The keyed operations are virtual, so a descendant (the case-insensitive dictionary)
// changes them for callers that hold only the interface. Values are never owned: an
// object stored as a value is not freed by the dictionary; counted values (texts,
// interfaces) are held while they are stored.
#pragma once

#include "platform/classes/Dictionaries.h"
#include "platform/runtime/Interfaces.h"

#include <memory>

template <class K, class V>
class INxDictionary;

// Range-for over the pairs of a dictionary that the iterator keeps alive.
template <class K, class V>
class TNxDictionaryIterator {
  using TEnum = typename TDictionary<K, V>::TPairEnumerator;

 public:
  TNxDictionaryIterator() = default;
  explicit TNxDictionaryIterator(INxDictionary<K, V>* ADictionary)
      : fHold(ADictionary), fIter(ADictionary->GetEnumerator()) {}
  auto operator*() const { return *fIter; }
  TNxDictionaryIterator& operator++() {
    ++fIter;
    return *this;
  }
  bool operator!=(const TNxDictionaryIterator& o) const { return fIter != o.fIter; }

 private:
  TIntfPtr<INxDictionary<K, V>> fHold;  // released after the enumerator
  TEnumeratorIterator<std::unique_ptr<TEnum>> fIter;
};

template <class K, class V>
class INxDictionary : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{159D94F0-E6BE-4CF6-8AB9-F72C57529DD9}");
  using TPlatformDictionary = TDictionary<K, V>;
  using TPair = typename TPlatformDictionary::TPair;
  using TPairEnumerator = typename TPlatformDictionary::TPairEnumerator;
  using TKeyCollection = typename TPlatformDictionary::TKeyCollection;
  using TValueCollection = typename TPlatformDictionary::TValueCollection;

  // A present key raises EListError "Duplicates not allowed" and changes nothing.
  virtual void Add(const K& Key, const V& Value) = 0;
  // A missing key is ignored.
  virtual void Remove(const K& Key) = 0;
  // Takes the pair out; a missing key gives the key as passed with the default value.
  virtual TPair ExtractPair(const K& Key) = 0;
  virtual void Clear() = 0;
  virtual void TrimExcess() = 0;
  // False and the default value of V when the key is missing.
  virtual bool TryGetValue(const K& Key, V& Value) = 0;
  virtual void AddOrSetValue(const K& Key, const V& Value) = 0;
  virtual bool ContainsKey(const K& Key) = 0;
  virtual bool ContainsValue(const V& Value) = 0;
  // A new pair enumerator; the caller owns it.
  virtual std::unique_ptr<TPairEnumerator> GetEnumerator() = 0;
  // A missing key raises EListError "Item not found".
  virtual V GetItem(const K& Key) = 0;
  // Replaces the value of a present key; a missing key raises EListError "Item not found".
  virtual void SetItem(const K& Key, const V& Value) = 0;
  virtual Integer GetCount() = 0;
  // Live views owned by the dictionary; the caller must not free them.
  virtual TKeyCollection* GetKeys() = 0;
  virtual TValueCollection* GetValues() = 0;

  // Range-for over the pairs: `for (auto p : *dict)`.
  TNxDictionaryIterator<K, V> begin() { return TNxDictionaryIterator<K, V>(this); }
  TNxDictionaryIterator<K, V> end() { return TNxDictionaryIterator<K, V>(); }
};

// Range-for straight over a reference, also a temporary one: `for (auto p : New())`.
template <class K, class V>
TNxDictionaryIterator<K, V> begin(const TIntfPtr<INxDictionary<K, V>>& ADictionary) {
  return ADictionary->begin();
}
template <class K, class V>
TNxDictionaryIterator<K, V> end(const TIntfPtr<INxDictionary<K, V>>&) {
  return TNxDictionaryIterator<K, V>();
}

template <class K, class V>
class TNxDictionary : public TInterfaced<TInterfacedObject, INxDictionary<K, V>> {
 public:
  using TPlatformDictionary = TDictionary<K, V>;
  using TPair = typename TPlatformDictionary::TPair;
  using TPairEnumerator = typename TPlatformDictionary::TPairEnumerator;
  using TKeyCollection = typename TPlatformDictionary::TKeyCollection;
  using TValueCollection = typename TPlatformDictionary::TValueCollection;

  // The platform dictionary is made by the virtual CreateDictionary after
  // construction (NxCreate), so a descendant's override is the one that runs.
  explicit TNxDictionary(TIntfPtr<IEqualityComparer<K>> AComparer = nullptr, Integer ACapacity = 0)
      : fComparer(std::move(AComparer)), fCapacity(ACapacity) {}
  TNxDictionary(const TNxDictionary&) = delete;
  TNxDictionary& operator=(const TNxDictionary&) = delete;

  void AfterConstruction() override {
    TInterfaced<TInterfacedObject, INxDictionary<K, V>>::AfterConstruction();
    Dict();
  }

  void Add(const K& Key, const V& Value) override { Dict().Add(Key, Value); }
  void Remove(const K& Key) override { Dict().Remove(Key); }
  TPair ExtractPair(const K& Key) override { return Dict().ExtractPair(Key); }
  void Clear() override { Dict().Clear(); }
  void TrimExcess() override { Dict().TrimExcess(); }
  bool TryGetValue(const K& Key, V& Value) override { return Dict().TryGetValue(Key, Value); }
  void AddOrSetValue(const K& Key, const V& Value) override { Dict().AddOrSetValue(Key, Value); }
  bool ContainsKey(const K& Key) override { return Dict().ContainsKey(Key); }
  bool ContainsValue(const V& Value) override { return Dict().ContainsValue(Value); }
  std::unique_ptr<TPairEnumerator> GetEnumerator() override { return Dict().GetEnumerator(); }
  V GetItem(const K& Key) override { return Dict().GetItem(Key); }
  void SetItem(const K& Key, const V& Value) override { Dict().SetItem(Key, Value); }
  Integer GetCount() override { return Dict().GetCount(); }
  TKeyCollection* GetKeys() override { return Dict().Keys(); }
  TValueCollection* GetValues() override { return Dict().Values(); }

  Integer Count() { return GetCount(); }

 protected:
  virtual std::unique_ptr<TPlatformDictionary> CreateDictionary(const TIntfPtr<IEqualityComparer<K>>& AComparer,
                                                                Integer ACapacity) {
    return std::make_unique<TPlatformDictionary>(ACapacity, AComparer);
  }

 private:
  TPlatformDictionary& Dict() {
    if (!fInternalDictionary) fInternalDictionary = CreateDictionary(fComparer, fCapacity);
    return *fInternalDictionary;
  }

  TIntfPtr<IEqualityComparer<K>> fComparer;
  Integer fCapacity;
  std::unique_ptr<TPlatformDictionary> fInternalDictionary;
};

template <class K, class V>
class CFxDictionaryFactory {
 public:
  CFxDictionaryFactory() = delete;
  // A new, empty dictionary; no comparer means the default equality of K. A negative
  // capacity raises EArgumentOutOfRangeException "Argument out of range".
  static TIntfPtr<INxDictionary<K, V>> New(const TIntfPtr<IEqualityComparer<K>>& AComparer = nullptr,
                                           Integer ACapacity = 0) {
    return NxCreate<TNxDictionary<K, V>>(AComparer, ACapacity);
  }
};
