/*
 * Supplies the orderings and the object conversion that the specialised lists plug into their
 * generic bases: integers by value, event handlers by code address and then by data address.
 */
#include "nx/zud/text/uGenericsSpecializedCollections.h"

#include <cstdint>

Integer TNxIntegerStrings::TNRLIntegerComparer::Compare(const String&, const String&, Integer LeftData,
                                                        Integer RightData) {
  return nx_detail::ThreeWay(LeftData, RightData);
}

void TNxIntegerStrings::SortDataValues() { CustomSort(new TNRLIntegerComparer()); }

Integer TNxIntegerStrings::ObjectToDataValue(TObject* AObject) {
  // Only the low 32 bits survive, so 0x100000005 gives 5 and different addresses can give the same
  // number.
  return static_cast<Integer>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(AObject)));
}

TIntfPtr<IComparer<TNxNotifyEvent>> TNxNotifyEventList::TNxComparer::New() { return new TNxComparer(); }

Integer TNxNotifyEventList::TNxComparer::Compare(const TNxNotifyEvent& Left, const TNxNotifyEvent& Right) {
  // Addresses are compared as integers because relational operators on unrelated pointers
  // guarantee no order.
  const auto code = [](const TNxNotifyEvent& e) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(e.Code)); };
  const auto data = [](const TNxNotifyEvent& e) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(e.Data)); };
  const Integer c = nx_detail::ThreeWay(code(Left), code(Right));
  return c != 0 ? c : nx_detail::ThreeWay(data(Left), data(Right));
}

TIntfPtr<IComparer<TNxNotifyEvent>> TNxNotifyEventList::GetComparer() { return TNxComparer::New(); }
