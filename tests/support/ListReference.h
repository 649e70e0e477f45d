// What references kept beside a list under test share.
#pragma once

#include <vector>

namespace nx_test {

// Takes the item at `from` out and puts it at `to`, the items between shifting by one
// towards `from`: a list's move, on a plain vector.
template <class T>
void MoveItem(std::vector<T>& AItems, int from, int to) {
  const T item = AItems[from];
  AItems.erase(AItems.begin() + from);
  AItems.insert(AItems.begin() + to, item);
}

}  // namespace nx_test
