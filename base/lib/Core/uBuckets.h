// Buckets and bucket collections of the business-object layer: a bucket is one entry
// of a collection holding one value (an object, or a plain value); the collection owns
// its buckets.
#pragma once

#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <vector>

class TNxBasicCollection;

// What a bucket holds.
enum TNxBucketDataType : Byte { bdtNone = 0, bdtObject, bdtValue };

constexpr Integer cNxErrBucketConvert = 1001;

class TNxBucket : public TObject {
 public:
  TNxBucket() = default;
  // A bucket holding an object (not owned).
  explicit TNxBucket(TObject* AObject) : fObject(AObject), fDataType(bdtObject) {}
  // A bucket holding a plain value.
  explicit TNxBucket(const Variant& AValue) : fValue(AValue), fDataType(bdtValue) {}

  TNxBasicCollection* Owner() const { return fOwner; }
  TNxBucketDataType DataType() const { return fDataType; }
  const Variant& Data() const { return fValue; }
  // The object of a bucket made from an object; NxError 1001 "BucketConvert" (fatal)
  // for any other value kind.
  TObject* AsObject() const;

 private:
  friend class TNxBasicCollection;
  TNxBasicCollection* fOwner = nullptr;
  TObject* fObject = nullptr;
  Variant fValue;
  TNxBucketDataType fDataType = bdtNone;
};

// A collection of buckets in the order they were added; it frees the buckets it holds.
class TNxBasicCollection : public TObject {
 public:
  TNxBasicCollection() = default;
  TNxBasicCollection(const TNxBasicCollection&) = delete;
  TNxBasicCollection& operator=(const TNxBasicCollection&) = delete;
  ~TNxBasicCollection() override;

  // Takes ABucket (the collection becomes its owner); returns its index.
  Integer Add(TNxBucket* ABucket);
  Integer Count() const { return static_cast<Integer>(fItems.size()); }
  TNxBucket* Items(Integer AIndex) const { return fItems.at(static_cast<size_t>(AIndex)); }
  Integer IndexOf(const TNxBucket* ABucket) const;
  // Takes the bucket out, clears its owner, frees it and signals the change; a bucket
  // of another collection is left alone.
  void Remove(TNxBucket* ABucket);
  // Frees every bucket.
  void Clear();

 protected:
  // Runs after the buckets changed; empty here.
  virtual void Changed() {}

 private:
  std::vector<TNxBucket*> fItems;
};
