// The factory of the specialised collections for an element type T.
#pragma once

#include "nx/zud/uGenericsSpecializedCollections.h"

template <class T>
class CFxSpecializedCollectionsFactory {
 public:
  CFxSpecializedCollectionsFactory() = delete;
  // A new, empty dictionary whose string keys ignore case (stored upper-cased).
  static TIntfPtr<INxDictionary<String, T>> NewCaseInsensitiveDictionary() {
    return NxCreate<TNxCaseInsensitiveDictionary<T>>(nullptr, 0);
  }
};
