// Specialised collections: the dictionary with case-insensitive string keys.
#pragma once

#include "nx/zud/iZUDStrings.h"
#include "nx/zud/uGenericsDictionary.h"

// A dictionary with string keys that stores and finds every key upper-cased by the
// locale's case mapping (ZUDString::AnsiUpperCase): "abc", "ABC" and "aBc" are one key,
// and Keys, the pairs and ExtractPair show it as "ABC".
template <class T>
class TNxCaseInsensitiveDictionary : public TNxDictionary<String, T> {
  using TBase = TNxDictionary<String, T>;

 public:
  using typename TBase::TPair;
  using TBase::TBase;

  void Add(const String& Key, const T& Value) override { TBase::Add(NormalizeKey(Key), Value); }
  void Remove(const String& Key) override { TBase::Remove(NormalizeKey(Key)); }
  TPair ExtractPair(const String& Key) override { return TBase::ExtractPair(NormalizeKey(Key)); }
  bool TryGetValue(const String& Key, T& Value) override { return TBase::TryGetValue(NormalizeKey(Key), Value); }
  void AddOrSetValue(const String& Key, const T& Value) override { TBase::AddOrSetValue(NormalizeKey(Key), Value); }
  bool ContainsKey(const String& Key) override { return TBase::ContainsKey(NormalizeKey(Key)); }
  T GetItem(const String& Key) override { return TBase::GetItem(NormalizeKey(Key)); }
  void SetItem(const String& Key, const T& Value) override { TBase::SetItem(NormalizeKey(Key), Value); }

 private:
  static String NormalizeKey(const String& Key) { return ZUDString::AnsiUpperCase(Key); }
};
