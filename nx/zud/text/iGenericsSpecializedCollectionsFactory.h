// The factories of the specialised collections: CFxSpecializedCollectionsFactory<T>
// for the case-insensitive dictionary of an element type T, and the one without a
// type argument, CFxSpecializedCollectionsFactory<>, for the five ready-made
// collections. Every call gives a new, empty collection whose only reference the
// caller holds.
#pragma once

#include "nx/zud/text/uGenericsSpecializedCollections.h"

template <class T = void>
class CFxSpecializedCollectionsFactory {
 public:
  CFxSpecializedCollectionsFactory() = delete;
  // A new, empty dictionary whose string keys ignore case (stored upper-cased).
  static TIntfPtr<INxDictionary<String, T>> NewCaseInsensitiveDictionary() {
    return NxCreate<TNxCaseInsensitiveDictionary<T>>(nullptr, 0);
  }
};

template <>
class CFxSpecializedCollectionsFactory<void> {
 public:
  CFxSpecializedCollectionsFactory() = delete;
  static TIntfPtr<INxControlList> NewControlList() { return NxCreate<TNxControlList>(); }
  static TIntfPtr<INxIntegerStrings> NewIntegerStrings() { return NxCreate<TNxIntegerStrings>(); }
  static TIntfPtr<INxInterfaceStrings> NewInterfaceStrings() { return NxCreate<TNxInterfaceStrings>(); }
  static TIntfPtr<INxNotifyEventList> NewNotifyEventList() { return NxCreate<TNxNotifyEventList>(); }
  static TIntfPtr<INxBookmarkList> NewBookmarkList() { return NxCreate<TNxBookmarkList>(); }
};
