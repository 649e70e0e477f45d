/*
 * Implements the collection's ownership of its buckets through raw pointers. Add stores the
 * pointer and sets the owner; removal resets the owner before deleting. Add, Clear and a
 * successful Remove end in Changed, which therefore sees the finished list.
 */
#include "base/lib/Core/uBuckets.h"

#include "nx/zud/uError.h"

#include <algorithm>

TObject* TNxBucket::AsObject() const {
  if (fDataType != bdtObject) throw NxError::Create(cNxErrBucketConvert, u"BucketConvert", esFatal);
  return fObject;
}

TNxBasicCollection::~TNxBasicCollection() {
  for (TNxBucket* b : fItems) {
    b->fOwner = nullptr;
    delete b;
  }
}

Integer TNxBasicCollection::Add(TNxBucket* ABucket) {
  ABucket->fOwner = this;
  fItems.push_back(ABucket);
  Changed();
  return Count() - 1;
}

Integer TNxBasicCollection::IndexOf(const TNxBucket* ABucket) const {
  auto it = std::find(fItems.begin(), fItems.end(), ABucket);
  return it == fItems.end() ? -1 : static_cast<Integer>(it - fItems.begin());
}

void TNxBasicCollection::Remove(TNxBucket* ABucket) {
  const Integer i = IndexOf(ABucket);
  if (i < 0) return;
  fItems.erase(fItems.begin() + i);
  ABucket->fOwner = nullptr;
  delete ABucket;
  Changed();
}

void TNxBasicCollection::Clear() {
  std::vector<TNxBucket*> items;
  // The swap empties fItems first, so no deleted pointer is reachable through the collection
  // during the loop.
  items.swap(fItems);
  for (TNxBucket* b : items) {
    b->fOwner = nullptr;
    delete b;
  }
  Changed();
}
