// Buckets, containers and collections of the business-object layer. A bucket holds
// one tagged value of eighteen kinds, converts it on request and knows the container
// it belongs to; a container owns buckets and reports their changes; a collection adds
// the list operations, and TNxBasicCollection implements them over a list.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"
#include "platform/classes/Variants.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

class TNxContainer;

// The kind byte of a bucket's value.
enum TNxBucketValueKind : Byte {
  bkInteger = 0,
  bkBoolean = 1,
  bkChar = 2,
  bkExtended = 3,
  bkShortString = 4,
  bkPointer = 5,
  bkPChar = 6,
  bkObject = 7,
  bkClass = 8,
  bkWideChar = 9,
  bkPWideChar = 10,
  bkAnsiString = 11,
  bkCurrency = 12,
  bkVariant = 13,
  bkInterface = 14,
  bkWideString = 15,
  bkInt64 = 16,
  bkString = 17,
};

constexpr Integer cNxErrBucketConvert = 1001;

// A tagged value. Inline kinds and the owned copies (floating-point, currency, short
// string, variant, the three strings) are held by value; pointers, texts given by
// pointer, objects, classes, interfaces and 64-bit integers are kept as given.
struct TNxBucketData {
  TNxBucketValueKind Kind = bkInteger;
  int64_t Ordinal = 0;  // integer, Boolean, character, wide character
  double Extended = 0;
  Currency Money;
  const void* Pointer = nullptr;  // pointer, texts by pointer, object, class, interface, 64-bit integer
  std::string Bytes;              // short string (at most 255 bytes), single-byte string
  String Text;                    // wide string, string
  Variant Value;

  static TNxBucketData OfInteger(Integer AValue);
  static TNxBucketData OfBoolean(bool AValue);
  static TNxBucketData OfChar(char AValue);
  static TNxBucketData OfExtended(double AValue);
  // Longer texts are cut to their first 255 bytes.
  static TNxBucketData OfShortString(std::string_view AValue);
  static TNxBucketData OfPointer(const void* AValue);
  static TNxBucketData OfPChar(const char* AValue);
  static TNxBucketData OfObject(TObject* AValue);
  static TNxBucketData OfClass(const std::type_info& AValue);
  static TNxBucketData OfWideChar(char16_t AValue);
  static TNxBucketData OfPWideChar(const char16_t* AValue);
  static TNxBucketData OfAnsiString(const AnsiString& AValue);
  static TNxBucketData OfCurrency(Currency AValue);
  static TNxBucketData OfVariant(const Variant& AValue);
  static TNxBucketData OfInterface(IInterface* AValue);
  static TNxBucketData OfWideString(const String& AValue);
  // Kept as the pointer given; it cannot be read back.
  static TNxBucketData OfInt64(const int64_t* AValue);
  static TNxBucketData OfString(const String& AValue);
};

enum TNxBucketEventType : Byte { beInsert = 0, beRemove = 1, beChangeData = 2, beChangeState = 3 };

using TNxBucketNotifyEvent = std::function<void(TObject* Sender, Integer EventCode)>;

class TNxBucket : public TObject {
 public:
  explicit TNxBucket(const TNxBucketData& AData) : fData(AData) {}
  // A bucket holding an object (not owned).
  explicit TNxBucket(TObject* AObject) : fData(TNxBucketData::OfObject(AObject)) {}
  TNxBucket(const TNxBucket&) = delete;
  TNxBucket& operator=(const TNxBucket&) = delete;
  // Tells its owner beRemove first.
  ~TNxBucket() override;

  const TNxBucketData& Data() const { return fData; }
  TNxBucketValueKind DataType() const { return fData.Kind; }
  TNxContainer* Owner() const { return fOwner; }
  const TNxBucketNotifyEvent& OnNotify() const { return fOnNotify; }
  void SetOnNotify(TNxBucketNotifyEvent AValue) { fOnNotify = std::move(AValue); }

  // Leaves the current owner (beRemove) and enters AValue (beInsert).
  virtual void SetOwner(TNxContainer* AValue);
  // The conversions; an unsuitable kind raises NxError 1001 "BucketConvert" (fatal).
  virtual Integer GetAsInteger() const;
  virtual bool GetAsBoolean() const;
  virtual char GetAsChar() const;
  virtual double GetAsExtended() const;
  virtual String GetAsString() const;
  virtual const void* GetAsPointer() const;
  virtual const void* GetAsPChar() const;
  virtual TObject* GetAsObject() const;
  virtual const std::type_info* GetAsClass() const;
  virtual char16_t GetAsWideChar() const;
  virtual String GetAsWideString() const;
  virtual Currency GetAsCurrency() const;
  virtual Variant GetAsVariant() const;
  virtual TIntfPtr<IInterface> GetAsInterface() const;
  virtual String GetKey() const { return GetAsString(); }
  virtual void SetKey(const String& /*AValue*/) {}
  // A new bucket of this class holding AData; the base makes a plain bucket.
  virtual TNxBucket* Create(const TNxBucketData& AData) const { return new TNxBucket(AData); }
  virtual TNxBucket* CreateKey(const String& /*AKey*/, const TNxBucketData& AData) const { return Create(AData); }
  virtual TNxBucket* Clone() const { return Create(fData); }
  virtual void Notify(TObject* Sender, Integer EventCode);

  // Kept for the callers that hold an object bucket.
  TObject* AsObject() const { return GetAsObject(); }

 private:
  friend class TNxContainer;
  friend class TNxBasicCollection;
  TNxBucketData fData;
  TNxContainer* fOwner = nullptr;
  TNxBucketNotifyEvent fOnNotify;
};

using TNxContainerNotifyEvent = std::function<void(TNxBucket* Bucket, TNxBucketEventType Event)>;

// The abstract owner of buckets.
class TNxContainer : public TObject {
 public:
  TNxContainer() : fBucketOwner(this) {}
  TNxContainer(const TNxContainer&) = delete;
  TNxContainer& operator=(const TNxContainer&) = delete;

  Integer Count() const { return GetCount(); }
  bool IsEmpty() const { return GetCount() <= 0; }
  const TNxContainerNotifyEvent& OnBucketNotify() const { return fOnBucketNotify; }
  const TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent AValue) { fOnChange = std::move(AValue); }
  Integer Tag() const { return fTag; }
  void SetTag(Integer AValue) { fTag = AValue; }
  // The container that buckets entering this container get as their owner.
  TNxContainer* BucketOwner() const { return fBucketOwner; }

  virtual Integer GetCount() const = 0;
  virtual TNxBucket* GetBucket(Integer AIndex) const = 0;
  // OnBucketNotify, then the bucket's owner becomes the bucket owner (beInsert) or nil
  // (beRemove).
  virtual void BucketNotify(TNxBucket* ABucket, TNxBucketEventType AEvent);
  virtual void SetOnBucketNotify(TNxContainerNotifyEvent AValue) { fOnBucketNotify = std::move(AValue); }
  // Fires OnChange.
  virtual void Changed();
  virtual void Clear() = 0;
  virtual void ImportContainer(TNxContainer* AContainer) = 0;
  // ENotImplemented here.
  virtual Integer IndexOf(const TNxBucket* AData) const;

 protected:
  void SetBucketOwner(TNxContainer* AValue) { fBucketOwner = AValue; }

 private:
  friend class TNxBucket;
  // The bookkeeping of BucketNotify(beRemove) without OnBucketNotify: a bucket that is
  // freed after its handler raised still leaves.
  void ForgetBucket(TNxBucket* ABucket) noexcept;

 private:
  TNxContainerNotifyEvent fOnBucketNotify;
  TNotifyEvent fOnChange;
  Integer fTag = 0;
  TNxContainer* fBucketOwner;
};

// A container with list operations.
class TNxCollection : public TNxContainer {
 public:
  virtual TNxCollection* Clone() const = 0;
  virtual Integer Add(TNxBucket* AData) = 0;
  virtual void Delete(Integer AIndex) = 0;
  virtual void Exchange(Integer AIndex1, Integer AIndex2) = 0;
  virtual TNxBucket* First() const = 0;
  virtual TNxBucket* Last() const = 0;
  virtual void Insert(Integer AIndex, TNxBucket* AData) = 0;
  virtual void Move(Integer ACurIndex, Integer ANewIndex) = 0;
  virtual TNxBucket* ItemByKey(const String& AKey) const = 0;
  virtual void Pack() = 0;
  virtual Integer Remove(TNxBucket* AData) = 0;
};

// A collection over a list; it frees the buckets it holds and removes.
class TNxBasicCollection : public TNxCollection {
 public:
  TNxBasicCollection() = default;
  ~TNxBasicCollection() override;

  Integer GetCount() const override { return static_cast<Integer>(fItems.size()); }
  // Out of range: EListError.
  TNxBucket* GetBucket(Integer AIndex) const override;
  TNxBucket* Items(Integer AIndex) const { return GetBucket(AIndex); }
  // A bucket that leaves (beRemove) also leaves the list.
  void BucketNotify(TNxBucket* ABucket, TNxBucketEventType AEvent) override;
  void Clear() override;
  // Adds a clone of every bucket of AContainer, in order.
  void ImportContainer(TNxContainer* AContainer) override;
  Integer IndexOf(const TNxBucket* AData) const override;
  // Always a plain TNxBasicCollection with clones of the buckets.
  TNxCollection* Clone() const override;
  // Takes the bucket (it leaves a collection it was in); a bucket this collection
  // already holds raises EListError.
  Integer Add(TNxBucket* AData) override;
  void Delete(Integer AIndex) override;
  void Exchange(Integer AIndex1, Integer AIndex2) override;
  // An empty list: EListError.
  TNxBucket* First() const override;
  TNxBucket* Last() const override;
  void Insert(Integer AIndex, TNxBucket* AData) override;
  void Move(Integer ACurIndex, Integer ANewIndex) override;
  // The first bucket whose key equals AKey (case-sensitive); nil when none.
  TNxBucket* ItemByKey(const String& AKey) const override;
  // Drops nil entries.
  void Pack() override;
  // Takes AData out of the list (its former position, -1 when absent) and frees it.
  Integer Remove(TNxBucket* AData) override;
  // Orders the buckets by their keys (case-sensitive, user locale).
  virtual void Sort();

 private:
  void CheckIndex(Integer AIndex) const;
  void Enter(TNxBucket* AData);
  std::vector<TNxBucket*> fItems;
};
