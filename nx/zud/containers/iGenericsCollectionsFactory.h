// The factories of the generic lists and of the hash set. Each returns a new list as its interface; the
// caller's reference is the only one and the list goes with the last reference.
#pragma once

#include "nx/zud/containers/uGenericsCollections.h"
#include "nx/zud/containers/uGenericsStrings.h"

template <class T>
class CFxCollectionsFactory {
 public:
  CFxCollectionsFactory() = delete;
  // A new, empty TNxStrings<T> (not sorted, dupIgnore, case-insensitive).
  static TIntfPtr<INxStrings<T>> NewStrings() { return NxCreate<TNxStrings<T>>(); }
  // A new, empty TNxList<T>.
  static TIntfPtr<INxList<T>> NewList() { return NxCreate<TNxList<T>>(); }
  // A new TNxThreadList<T> with the given duplicates policy.
  static TIntfPtr<INxThreadList<T>> NewThreadList(TDuplicates ADuplicates) {
    return NxCreate<TNxThreadList<T>>(ADuplicates);
  }
  // A new TNxThreadStrings<T> over a new TNxStrings<T>, with the given duplicates policy.
  static TIntfPtr<INxThreadStrings<T>> NewThreadStrings(TDuplicates ADuplicates) {
    return NxCreate<TNxThreadStrings<T>>(ADuplicates);
  }
};

// T is the class of the objects held.
template <class T>
class CFxObjectCollectionsFactory {
 public:
  CFxObjectCollectionsFactory() = delete;
  static TIntfPtr<INxObjectList<T>> NewObjectList(bool AOwnsObjects) { return NxCreate<TNxObjectList<T>>(AOwnsObjects); }
  static TIntfPtr<INxThreadObjectList<T>> NewThreadObjectList(bool AOwnsObjects) {
    return NxCreate<TNxThreadObjectList<T>>(AOwnsObjects);
  }
};

template <class T>
class CFxHashSetFactory {
 public:
  CFxHashSetFactory() = delete;
  // A new, empty hash set; ACapacity is the initial capacity of its table (negative:
  // EArgumentOutOfRangeException).
  static TIntfPtr<INxHashSet<T>> New(Integer ACapacity = 0) { return NxCreate<TNxHashSet<T>>(ACapacity); }
};
