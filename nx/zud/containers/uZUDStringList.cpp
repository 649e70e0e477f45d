/*
 * Runs the generic binary search over item positions, letting the caller's comparer order the
 * items against S.
 */
#include "nx/zud/containers/uZUDStringList.h"

bool TNRLStringList::FindComparer(const String& S, Integer& Index, IComparerString* AComparer) const {
  NX_ASSERT(AComparer != nullptr, u"Assertion failure");
  return BinarySearchPositions(
      GetCount(), [&](Integer i) { return AComparer->Compare(Get(i), S); }, Duplicates() != dupAccept, Index);
}
