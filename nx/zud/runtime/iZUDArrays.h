// Element counts of array arguments.
#pragma once

#include "platform/runtime/Types.h"

#include <initializer_list>
#include <span>
#include <vector>

class ZUDArray {
 public:
  ZUDArray() = delete;
  // The number of elements of an open array (its highest index plus one).
  template <class T>
  static Integer Length(std::span<const T> array) {
    return static_cast<Integer>(array.size());
  }
  template <class T>
  static Integer Length(std::initializer_list<T> array) {
    return static_cast<Integer>(array.size());
  }
  // A dynamic array; an unassigned (empty) one has 0 elements.
  template <class T>
  static Integer Length(const std::vector<T>& array) {
    return static_cast<Integer>(array.size());
  }
};
