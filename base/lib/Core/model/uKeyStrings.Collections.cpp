/*
 * Compares, finds and sorts the strings of a key list as typed keys. SetKeyDataType stores one
 * compare method, and Find, FindEx and SortWithData reach it through CompareKeys, so the three
 * follow the same order. Both searches need the sorted flag, while SortWithData leaves a list with
 * that flag alone, so sorting must come before the flag is set. Numeric keys that cannot be read
 * take the largest value of their type and so sort last.
 */
#include "base/lib/Core/model/uKeyStrings.Collections.h"

#include "nx/zud/text/iZUDStrings.h"

#include <cfloat>
#include <climits>

namespace {

// The assertions of the key list report this unit and the line of the check.
constexpr const char* kUnit = "uKeyStrings.Collections";
constexpr int kLineFind = 140;
constexpr int kLineFindEx = 170;
constexpr int kLineCompareFunc = 218;
constexpr int kLineKeyDataType = 354;

[[noreturn]] void KeyAssertion(int ALine) { AssertFailed(u"Assertion failure", kUnit, ALine); }

// A key that is empty or no integer (of 32 bits) counts as the largest integer.
Integer KeyToInteger(const String& AKey) {
  int32_t v;
  return !AKey.empty() && TryStrToInt(AKey, v) ? v : INT_MAX;
}

// A key that is empty or no float under the process-wide settings counts as the
// largest double.
double KeyToFloat(const String& AKey) {
  double v;
  return !AKey.empty() && TryStrToFloat(AKey, v) ? v : DBL_MAX;
}

}  // namespace

// The type starts as ktUnknown, so this call passes the equality check in SetKeyDataType and
// installs the first compare method.
TNxKeys::TNxKeys() { SetKeyDataType(ktString); }

void TNxKeys::SetKeyDataType(TNxKeyDataType AValue) {
  if (AValue == fKeyDataType) return;
  fKeyDataType = AValue;
  switch (AValue) {
    case ktString:
      fKeyCompareFunc = &TNxKeys::StringKeyCompare;
      break;
    case ktASCIIString:
      fKeyCompareFunc = &TNxKeys::ASCIIStringKeyCompare;
      break;
    case ktInteger:
      fKeyCompareFunc = &TNxKeys::IntegerKeyCompare;
      break;
    case ktFloat:
    case ktDateTime:
      fKeyCompareFunc = &TNxKeys::FloatKeyCompare;
      break;
    default:
      KeyAssertion(kLineKeyDataType);
  }
}

void TNxKeys::CheckKeyCompareFunc() const {
  if (!fKeyCompareFunc) KeyAssertion(kLineCompareFunc);
}

TNxKeyCompareFunc TNxKeys::GetKeyCompareFunc() const {
  CheckKeyCompareFunc();
  // Keeps the compare method chosen now, so a later change of type does not reach it, but the case
  // rule is read at each call. It holds a bare pointer to this list and must not outlive it.
  return [this, f = fKeyCompareFunc](const String& AKey1, const String& AKey2) { return (this->*f)(AKey1, AKey2); };
}

Integer TNxKeys::StringKeyCompare(const String& AKey1, const String& AKey2) const {
  return CaseSensitive() ? ZUDString::CompareStrWithStringSort(AKey1, AKey2, true)
                         : ZUDString::CompareTextWithStringSort(AKey1, AKey2, true);
}

Integer TNxKeys::ASCIIStringKeyCompare(const String& AKey1, const String& AKey2) const {
  return CaseSensitive() ? CompareStr(AKey1, AKey2) : CompareText(AKey1, AKey2);
}

Integer TNxKeys::IntegerKeyCompare(const String& AKey1, const String& AKey2) const {
  return nx_detail::ThreeWay(KeyToInteger(AKey1), KeyToInteger(AKey2));
}

Integer TNxKeys::FloatKeyCompare(const String& AKey1, const String& AKey2) const {
  return nx_detail::ThreeWay(KeyToFloat(AKey1), KeyToFloat(AKey2));
}

bool TNxKeys::Find(const String& S, Integer& Index) const {
  if (!Sorted()) KeyAssertion(kLineFind);
  CheckKeyCompareFunc();
  return BinarySearchPositions(
      GetCount(), [&](Integer i) { return CompareKeys(StringAt(i), S); }, Duplicates() != dupAccept, Index);
}

bool TNxKeys::FindEx(const String& S, Integer& Index, TNxSeekFlags AFlags) const {
  if (!Sorted()) KeyAssertion(kLineFindEx);
  Index = -1;
  try {
    if (GetCount() == 0) return false;
    CheckKeyCompareFunc();
    const bool approx = AFlags.Contains(sfApprox);
    // The first characters of a number or date make another value, such as 1 from 12, which would
    // not follow the list's order.
    const bool partial = AFlags.Contains(sfPartial) && fKeyDataType != ktInteger && fKeyDataType != ktFloat &&
                         fKeyDataType != ktCurrency && fKeyDataType != ktDateTime;
    Integer L = 0, H = GetCount() - 1, I = -1, C = -1;
    while (L <= H) {
      I = static_cast<Integer>(static_cast<uint32_t>(L + H) >> 1);
      const String& key = StringAt(I);
      C = partial && key.size() > S.size() ? CompareKeys(key.substr(0, S.size()), S) : CompareKeys(key, S);
      if (C < 0) {
        L = I + 1;
      } else {
        // A match moves H down as well, so the search goes on to the left and ends at the lowest
        // equal key.
        H = I - 1;
        if (C == 0) Index = I;
      }
    }
    // The last probe lies next to the insertion point. Seeking 25 in 10, 20, 30 probes 20, then
    // 30, which is greater, so Index becomes 2; seeking 35 gives 3, which the next line turns into
    // -1.
    if (approx && Index < 0) Index = C < 0 ? I + 1 : I;
    if (Index >= GetCount()) Index = -1;
    return Index >= 0;
  } catch (...) {
    return false;
  }
}

void TNxKeys::Sort() {}

void TNxKeys::SortWithData(const TIntfPtr<INxKeyStringsDataComparer>& ADataComparer) {
  if (Sorted() || GetCount() < 2) return;
  Changing();
  const bool byData = ADataComparer && Duplicates() == dupAccept;
  QuickSortPositions(
      0, GetCount() - 1,
      [&](Integer i, Integer j) {
        Integer c = CompareKeys(StringAt(i), StringAt(j));
        if (c == 0 && byData) c = ADataComparer->Compare(i, j);
        return c;
      },
      [&](Integer i, Integer j) {
        // Exchanging an item with itself would move nothing yet still raise the change events.
        if (i != j) Exchange(i, j);
      });
  Changed();
}
