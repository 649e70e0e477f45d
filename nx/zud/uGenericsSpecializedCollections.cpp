/*
 * Orders integer data values and notify events, with both comparers built on one three-way Sign.
 */
#include "nx/zud/uGenericsSpecializedCollections.h"

#include <cstdint>

namespace {
// Compares instead of subtracting, since a difference can overflow: -2147483648 against 1 gives
// -1.
template <class N>
Integer Sign(N a, N b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

Integer TNxIntegerStrings::TNRLIntegerComparer::Compare(const String&, const String&, Integer LeftData,
                                                        Integer RightData) {
  return Sign(LeftData, RightData);
}

void TNxIntegerStrings::SortDataValues() { CustomSort(new TNRLIntegerComparer()); }

Integer TNxIntegerStrings::ObjectToDataValue(TObject* AObject) {
  // Keeps the low 32 bits of the pointer, so 0xFFFFFFFF comes back as -1.
  return static_cast<Integer>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(AObject)));
}

TIntfPtr<IComparer<TNxNotifyEvent>> TNxNotifyEventList::TNxComparer::New() { return new TNxComparer(); }

Integer TNxNotifyEventList::TNxComparer::Compare(const TNxNotifyEvent& Left, const TNxNotifyEvent& Right) {
  const auto code = [](const TNxNotifyEvent& e) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(e.Code)); };
  const auto data = [](const TNxNotifyEvent& e) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(e.Data)); };
  // Data decides only when Code is equal, so one method bound to two objects still compares as
  // different.
  const Integer c = Sign(code(Left), code(Right));
  return c != 0 ? c : Sign(data(Left), data(Right));
}

TIntfPtr<IComparer<TNxNotifyEvent>> TNxNotifyEventList::GetComparer() { return TNxComparer::New(); }
