/*
 * Keeps an integer beside each string of a list by storing it in the item's object slot. Writing
 * and searching convert with IntegerToObject and reading with ObjectToInteger, so both sides agree
 * on the slot's form. GetNameFromValue works on the item texts instead.
 */
#include "nx/zud/containers/uHelperTStrings.h"

Integer TStringsHelper::AddInteger(TStrings& AList, const String& S, Integer AInteger) {
  return AList.AddObject(S, IntegerToObject(AInteger));
}

void TStringsHelper::InsertInteger(TStrings& AList, Integer Index, const String& S, Integer AInteger) {
  AList.InsertObject(Index, S, IntegerToObject(AInteger));
}

Integer TStringsHelper::IndexOfInteger(const TStrings& AList, Integer AInteger) {
  return AList.IndexOfObject(IntegerToObject(AInteger));
}

Integer TStringsHelper::GetIntegers(const TStrings& AList, Integer AIndex) {
  return ObjectToInteger(AList.GetObject(AIndex));
}

void TStringsHelper::SetIntegers(TStrings& AList, Integer AIndex, Integer AInteger) {
  AList.PutObject(AIndex, IntegerToObject(AInteger));
}

std::vector<Integer> TStringsHelper::ToIntegerArray(const TStrings& AList) {
  std::vector<Integer> r;
  r.reserve(AList.GetCount());
  for (Integer i = 0; i < AList.GetCount(); ++i) r.push_back(GetIntegers(AList, i));
  return r;
}

void TStringsHelper::AddStrings(TStrings& AList, const std::vector<String>& Strings,
                                const std::vector<Integer>& Integers) {
  // Checked before the update bracket opens, so a mismatch leaves the list untouched.
  if (Strings.size() != Integers.size())
    throw EArgumentOutOfRangeException(u"Length of Strings and Integers arrays must be equal");
  AList.BeginUpdate();
  try {
    for (size_t i = 0; i < Strings.size(); ++i) AddInteger(AList, Strings[i], Integers[i]);
  } catch (...) {
    // Closes the bracket on failure too; pairs added before the exception stay in the list.
    AList.EndUpdate();
    throw;
  }
  AList.EndUpdate();
}

String TStringsHelper::GetNameFromValue(const TStrings& AList, const String& AValue) {
  const char16_t separator = AList.NameValueSeparator();
  for (Integer i = 0; i < AList.GetCount(); ++i) {
    String item = AList.Get(i);
    size_t p = item.find(separator);
    // Splits at the first separator: with '=' the item "a=b=c" has the name "a" and the value
    // "b=c". Items without a separator are skipped.
    if (p != String::npos && StringView(item).substr(p + 1) == AValue) return item.substr(0, p);
  }
  return String();
}

String TStringsHelper::GetNameFromValue(const TStrings& AList, Integer AValue) {
  // Compares as text, so 7 does not find an item "x=07".
  return GetNameFromValue(AList, IntToStr(AValue));
}
