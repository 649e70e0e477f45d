// Integer values on any string list: an item's integer lives in its object slot
// (sign-extended to pointer size; read back as the low 32 bits). Objects and
// integers share the slot, so a list uses one or the other. Also a reverse lookup of
// name=value pairs.
#pragma once

#include "platform/classes/Classes.h"

#include <vector>

class TStringsHelper {
 public:
  TStringsHelper() = delete;

  static Integer AddInteger(TStrings& AList, const String& S, Integer AInteger);
  static void InsertInteger(TStrings& AList, Integer Index, const String& S, Integer AInteger);
  // Index of the first item holding the integer; -1 if none.
  static Integer IndexOfInteger(const TStrings& AList, Integer AInteger);
  static Integer GetIntegers(const TStrings& AList, Integer AIndex);
  static void SetIntegers(TStrings& AList, Integer AIndex, Integer AInteger);
  static std::vector<Integer> ToIntegerArray(const TStrings& AList);
  // Adds the pairs in order inside one update bracket. Arrays of different lengths
  // raise EArgumentOutOfRangeException and add nothing.
  static void AddStrings(TStrings& AList, const std::vector<String>& Strings, const std::vector<Integer>& Integers);
  // Name of the first item whose value part equals AValue exactly; empty if none.
  static String GetNameFromValue(const TStrings& AList, const String& AValue);
  static String GetNameFromValue(const TStrings& AList, Integer AValue);

  // The object-slot form of an integer and back.
  static TObject* IntegerToObject(Integer AInteger) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(AInteger));
  }
  static Integer ObjectToInteger(TObject* AObject) {
    return static_cast<Integer>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(AObject)));
  }
};
