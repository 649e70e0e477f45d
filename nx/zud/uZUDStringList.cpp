/*
 * Binary search over a list already sorted by the given comparer; without a match, Index is the
 * insertion position.
 */
#include "nx/zud/uZUDStringList.h"

bool TNRLStringList::FindComparer(const String& S, Integer& Index, IComparerString* AComparer) const {
  NX_ASSERT(AComparer != nullptr, u"Assertion failure");
  bool result = false;
  Integer L = 0, H = GetCount() - 1;
  while (L <= H) {
    Integer I = static_cast<Integer>(static_cast<uint32_t>(L + H) >> 1);
    Integer C = AComparer->Compare(Get(I), S);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        result = true;
        // H is already I - 1, so this ends the loop; with dupAccept it runs on to the first equal
        // entry.
        if (Duplicates() != dupAccept) L = I;
      }
    }
  }
  Index = L;
  return result;
}
