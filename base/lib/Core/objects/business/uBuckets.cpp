/*
 * Converts tagged values between kinds and keeps buckets, their owners and their lists consistent.
 * The Of... factories fill the one field that suits a kind; the GetAs... methods switch on that
 * kind and either convert or raise the convert error. Ownership changes run through BucketNotify:
 * SetOwner and the bucket destructor call it, TNxContainer updates the owner there, and
 * TNxBasicCollection also drops a leaving bucket from its list. Delete and Remove instead take the
 * bucket out and clear its owner themselves before freeing it. Operations that edit the list
 * finish with Changed.
 */
#include "base/lib/Core/objects/business/uBuckets.h"

#include "nx/zud/runtime/uError.h"
#include "platform/os/DebugOutput.h"
#include "platform/text/CodePages.h"
#include "platform/text/Collation.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/FormatFloat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const char16_t* const SBucketConvert = u"BucketConvert";
const char16_t* const SBucketPointerFromInteger = u"BucketConvert not possible to have pointers coded as variant integer";
constexpr Cardinal kAnsiCodePage = 1250;

// Being noreturn, it can end the default branch of a conversion that must return a value.
[[noreturn]] void ConvertError(const char16_t* AText = SBucketConvert) {
  throw NxError::Create(cNxErrBucketConvert, AText, esFatal);
}

// Rounds to the nearest whole number, halves to even; a result outside the range of T
// is refused like an unsuitable kind.
template <typename T>
T RoundEven(double AValue) {
  const double r = std::nearbyint(AValue);  // the default rounding mode is to nearest, halves to even
  // The upper bound is the negated minimum, a power of two that a double holds exactly; the
  // maximum of int64_t would round up to 2^63 as a double. For a 32-bit T, 2147483647.4 rounds to
  // 2147483647 and passes, while 2147483647.5 rounds to 2147483648 and is refused. NaN and
  // infinities fail the isfinite test.
  if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r >= -static_cast<double>(std::numeric_limits<T>::min()))
    ConvertError();
  return static_cast<T>(r);
}

// Single-byte text is read as code page 1250 whatever the system locale is, so the same bytes give
// the same string on every machine.
String AnsiText(std::string_view ABytes) { return CodePageToString(ABytes, kAnsiCodePage); }

TNxBucketData Make(TNxBucketValueKind AKind) {
  TNxBucketData d;
  d.Kind = AKind;
  return d;
}

TNxBucketData OrdinalOf(TNxBucketValueKind AKind, int64_t AValue) {
  TNxBucketData d = Make(AKind);
  d.Ordinal = AValue;
  return d;
}

TNxBucketData PointerOf(TNxBucketValueKind AKind, const void* AValue) {
  TNxBucketData d = Make(AKind);
  d.Pointer = AValue;
  return d;
}

TNxBucketData TextOf(TNxBucketValueKind AKind, const String& AValue) {
  TNxBucketData d = Make(AKind);
  d.Text = AValue;
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxBucketData

TNxBucketData TNxBucketData::OfInteger(Integer AValue) { return OrdinalOf(bkInteger, AValue); }
TNxBucketData TNxBucketData::OfBoolean(bool AValue) { return OrdinalOf(bkBoolean, AValue ? 1 : 0); }
// Going through unsigned char keeps the ordinal in 0..255: byte 0xE1 is stored as 225, not as -31
// where char is signed.
TNxBucketData TNxBucketData::OfChar(char AValue) { return OrdinalOf(bkChar, static_cast<unsigned char>(AValue)); }
TNxBucketData TNxBucketData::OfWideChar(char16_t AValue) { return OrdinalOf(bkWideChar, AValue); }
TNxBucketData TNxBucketData::OfPointer(const void* AValue) { return PointerOf(bkPointer, AValue); }
// Only the address is kept, so the text must outlive the bucket and its clones; OfAnsiString
// copies the bytes instead.
TNxBucketData TNxBucketData::OfPChar(const char* AValue) { return PointerOf(bkPChar, AValue); }
TNxBucketData TNxBucketData::OfObject(TObject* AValue) { return PointerOf(bkObject, AValue); }
TNxBucketData TNxBucketData::OfClass(const std::type_info& AValue) { return PointerOf(bkClass, &AValue); }
TNxBucketData TNxBucketData::OfPWideChar(const char16_t* AValue) { return PointerOf(bkPWideChar, AValue); }
// The raw pointer takes no reference, so the caller must keep the interface alive as long as the
// bucket may be read.
TNxBucketData TNxBucketData::OfInterface(IInterface* AValue) { return PointerOf(bkInterface, AValue); }
TNxBucketData TNxBucketData::OfInt64(const int64_t* AValue) { return PointerOf(bkInt64, AValue); }

TNxBucketData TNxBucketData::OfExtended(double AValue) {
  TNxBucketData d = Make(bkExtended);
  d.Extended = AValue;
  return d;
}
TNxBucketData TNxBucketData::OfShortString(std::string_view AValue) {
  TNxBucketData d = Make(bkShortString);
  d.Bytes = std::string(AValue.substr(0, 255));
  return d;
}
TNxBucketData TNxBucketData::OfAnsiString(const AnsiString& AValue) {
  TNxBucketData d = Make(bkAnsiString);
  d.Bytes = AValue;
  return d;
}
TNxBucketData TNxBucketData::OfCurrency(Currency AValue) {
  TNxBucketData d = Make(bkCurrency);
  d.Money = AValue;
  return d;
}
TNxBucketData TNxBucketData::OfVariant(const Variant& AValue) {
  TNxBucketData d = Make(bkVariant);
  d.Value = AValue;
  return d;
}
TNxBucketData TNxBucketData::OfWideString(const String& AValue) { return TextOf(bkWideString, AValue); }
TNxBucketData TNxBucketData::OfString(const String& AValue) { return TextOf(bkString, AValue); }

// ---------------------------------------------------------------------------
// TNxBucket

TNxBucket::~TNxBucket() {
  if (!fOwner) return;
  // A handler that raises here cannot pass the failure on: it is reported, and the
  // bucket still leaves its owner, which must not keep the address of a freed bucket.
  try {
    // By now the parts of a derived bucket are already destroyed, so a handler that calls a
    // virtual method of the bucket gets the TNxBucket version.
    fOwner->BucketNotify(this, beRemove);
  } catch (...) {
    ReportUnraisedFailure(u"TNxBucket.Destroy", std::current_exception());
    // The owner is still set if the handler raised before TNxContainer::BucketNotify could clear
    // it.
    if (fOwner) fOwner->ForgetBucket(this);
  }
}

void TNxBucket::SetOwner(TNxContainer* AValue) {
  if (AValue == fOwner) return;
  // The old owner is told while fOwner still names it. If its handler raises, the bucket stays
  // where it was.
  if (fOwner) fOwner->BucketNotify(this, beRemove);
  fOwner = AValue;
  // beInsert sets the owner but does not put the bucket into a collection's list; Add and Insert
  // do that before they call Enter.
  if (AValue) AValue->BucketNotify(this, beInsert);
}

// Booleans are refused here, just as GetAsBoolean refuses integers; a variant applies its own
// conversion rules.
Integer TNxBucket::GetAsInteger() const {
  switch (fData.Kind) {
    case bkInteger:
    case bkChar: return static_cast<Integer>(fData.Ordinal);
    case bkExtended: return RoundEven<Integer>(fData.Extended);
    case bkVariant: return fData.Value.AsInteger();
    default: ConvertError();
  }
}

bool TNxBucket::GetAsBoolean() const {
  switch (fData.Kind) {
    case bkBoolean: return fData.Ordinal != 0;
    case bkVariant: return fData.Value.AsBoolean();
    default: ConvertError();
  }
}

char TNxBucket::GetAsChar() const {
  if (fData.Kind != bkChar) ConvertError();
  return static_cast<char>(fData.Ordinal);
}

double TNxBucket::GetAsExtended() const {
  switch (fData.Kind) {
    case bkInteger: return static_cast<double>(fData.Ordinal);
    case bkExtended: return fData.Extended;
    case bkCurrency: return fData.Money.ToDouble();
    case bkVariant: return fData.Value.AsDouble();
    default: ConvertError();
  }
}

// The widest conversion, and the default key of a bucket through GetKey. Interface and 64-bit
// integer buckets still raise, so ItemByKey and Sort raise too when they ask such a bucket for its
// default key.
String TNxBucket::GetAsString() const {
  switch (fData.Kind) {
    case bkInteger: return IntToStr(fData.Ordinal);
    case bkBoolean: return fData.Ordinal ? u"true" : u"false";
    case bkChar: return AnsiText(std::string(1, static_cast<char>(fData.Ordinal)));
    case bkExtended: return FloatToStr(fData.Extended);
    case bkShortString:
    case bkAnsiString: return AnsiText(fData.Bytes);
    case bkPointer: return Format(u"%p", {fData.Pointer});
    // A null pointer reads as an empty string; otherwise the text must be null-terminated, since
    // no length is stored.
    case bkPChar: return fData.Pointer ? AnsiText(static_cast<const char*>(fData.Pointer)) : String();
    case bkObject: return fData.Pointer ? static_cast<const TObject*>(fData.Pointer)->ClassName() : String();
    case bkClass: return ClassNameOf(*static_cast<const std::type_info*>(fData.Pointer));
    case bkWideChar: return String(1, static_cast<char16_t>(fData.Ordinal));
    case bkPWideChar: return fData.Pointer ? String(static_cast<const char16_t*>(fData.Pointer)) : String();
    case bkCurrency: return FloatToStr(fData.Money.ToDouble());
    case bkVariant: return fData.Value.AsString();
    case bkWideString:
    case bkString: return fData.Text;
    default: ConvertError();
  }
}

const void* TNxBucket::GetAsPointer() const {
  switch (fData.Kind) {
    case bkPointer:
    case bkPChar:
    case bkClass:
    case bkPWideChar:
    case bkInterface:
    case bkObject: return fData.Pointer;
    // For the string kinds the result points into the bucket's own storage, so it must not be used
    // after the bucket is freed.
    case bkAnsiString: return fData.Bytes.c_str();
    case bkWideString:
    case bkString: return fData.Text.c_str();
    // The error code is the same as for other unsuitable kinds; only the message differs.
    case bkInteger: ConvertError(SBucketPointerFromInteger);
    default: ConvertError();
  }
}

// The result is untyped because the character size depends on the kind: bkAnsiString gives single
// bytes, bkString gives char16_t units. Check DataType before casting it.
const void* TNxBucket::GetAsPChar() const {
  switch (fData.Kind) {
    case bkPointer:
    case bkPChar: return fData.Pointer;
    case bkAnsiString: return fData.Bytes.c_str();
    case bkString: return fData.Text.c_str();
    default: ConvertError();
  }
}

TObject* TNxBucket::GetAsObject() const {
  switch (fData.Kind) {
    case bkPointer:
    // A plain pointer is taken on trust: it must have been a TObject* when it was stored, because
    // a cast through void* neither checks the type nor adjusts the address.
    case bkObject: return static_cast<TObject*>(const_cast<void*>(fData.Pointer));
    default: ConvertError();
  }
}

const std::type_info* TNxBucket::GetAsClass() const {
  if (fData.Kind != bkClass) ConvertError();
  return static_cast<const std::type_info*>(fData.Pointer);
}

char16_t TNxBucket::GetAsWideChar() const {
  if (fData.Kind != bkWideChar) ConvertError();
  return static_cast<char16_t>(fData.Ordinal);
}

String TNxBucket::GetAsWideString() const {
  switch (fData.Kind) {
    case bkWideChar: return String(1, static_cast<char16_t>(fData.Ordinal));
    case bkPWideChar: return fData.Pointer ? String(static_cast<const char16_t*>(fData.Pointer)) : String();
    case bkVariant: return fData.Value.AsString();
    case bkWideString: return fData.Text;
    default: ConvertError();
  }
}

Currency TNxBucket::GetAsCurrency() const {
  switch (fData.Kind) {
    case bkInteger: return Currency::FromScaled(fData.Ordinal * Currency::Scale);
    // The amount is scaled first and rounded afterwards, so halves of the smallest currency unit
    // go to the even neighbour: a scaled value of 12.5 becomes 12 and 13.5 becomes 14.
    case bkExtended: return Currency::FromScaled(RoundEven<int64_t>(fData.Extended * Currency::Scale));
    case bkCurrency: return fData.Money;
    case bkVariant: {
      const TVarData& v = fData.Value.Data();
      // A currency variant hands over its scaled integer directly. Going through a double could
      // lose the last digits once the scaled value exceeds 2^53.
      if (v.VType == varCurrency) return Currency::FromScaled(v.VCurrency);
      return Currency::FromScaled(RoundEven<int64_t>(fData.Value.AsDouble() * Currency::Scale));
    }
    default: ConvertError();
  }
}

Variant TNxBucket::GetAsVariant() const {
  switch (fData.Kind) {
    case bkInteger:
    // A single-byte character becomes a number, while a wide character below becomes a
    // one-character string: 'A' gives 65 here and "A" there.
    case bkChar: return Variant(static_cast<int>(fData.Ordinal));
    case bkBoolean: return Variant(fData.Ordinal != 0);
    case bkExtended: return Variant(fData.Extended);
    case bkShortString:
    case bkAnsiString: return Variant(AnsiText(fData.Bytes));
    case bkWideString:
    case bkString: return Variant(fData.Text);
    case bkWideChar: return Variant(String(1, static_cast<char16_t>(fData.Ordinal)));
    case bkCurrency: {
      Variant v;
      // The scaled integer is written straight into the variant, so the amount is not rounded
      // through a double.
      v.MutableData().VType = varCurrency;
      v.MutableData().VCurrency = fData.Money.Scaled;
      return v;
    }
    case bkVariant: return fData.Value;
    case bkInterface: return Variant(GetAsInterface());
    default: ConvertError();
  }
}

TIntfPtr<IInterface> TNxBucket::GetAsInterface() const {
  switch (fData.Kind) {
    case bkPointer:
    // As with GetAsObject, a bkPointer value must have been stored from an IInterface* for this
    // cast to be valid.
    case bkInterface: return TIntfPtr<IInterface>(static_cast<IInterface*>(const_cast<void*>(fData.Pointer)));
    default: ConvertError();
  }
}

void TNxBucket::Notify(TObject* Sender, Integer EventCode) {
  if (fOnNotify) fOnNotify(Sender, EventCode);
}

// ---------------------------------------------------------------------------
// TNxContainer

void TNxContainer::BucketNotify(TNxBucket* ABucket, TNxBucketEventType AEvent) {
  // The handler runs before the owner changes, so on beRemove it can still read the container from
  // Owner(). If it raises, the owner is left as it was. The change events only reach the handler
  // and leave the owner alone.
  if (fOnBucketNotify) fOnBucketNotify(ABucket, AEvent);
  if (AEvent == beInsert)
    ABucket->fOwner = fBucketOwner;
  else if (AEvent == beRemove)
    ABucket->fOwner = nullptr;
}

void TNxContainer::ForgetBucket(TNxBucket* ABucket) noexcept {
  // The handler is set aside so that it cannot raise again, and put back at the end.
  TNxContainerNotifyEvent handler = std::exchange(fOnBucketNotify, nullptr);
  try {
    // The call is virtual, so a collection also erases the bucket from its list here, a step that
    // was skipped when the handler raised.
    BucketNotify(ABucket, beRemove);
  } catch (...) {
    ReportUnraisedFailure(u"TNxBucket.Destroy", std::current_exception());
    ABucket->fOwner = nullptr;
  }
  fOnBucketNotify = std::move(handler);
}

void TNxContainer::Changed() {
  if (fOnChange) fOnChange(this);
}

Integer TNxContainer::IndexOf(const TNxBucket*) const { throw ENotImplemented(u"not implemented"); }

// ---------------------------------------------------------------------------
// TNxBasicCollection

TNxBasicCollection::~TNxBasicCollection() { Clear(); }

void TNxBasicCollection::CheckIndex(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
}

TNxBucket* TNxBasicCollection::GetBucket(Integer AIndex) const {
  CheckIndex(AIndex);
  return fItems[static_cast<size_t>(AIndex)];
}

void TNxBasicCollection::BucketNotify(TNxBucket* ABucket, TNxBucketEventType AEvent) {
  TNxContainer::BucketNotify(ABucket, AEvent);
  if (AEvent == beRemove) {
    // Not finding the bucket is normal: the container may be only its owner, without listing it.
    auto it = std::find(fItems.begin(), fItems.end(), ABucket);
    if (it != fItems.end()) fItems.erase(it);
  }
}

void TNxBasicCollection::Clear() {
  // Going from the end keeps the remaining indexes valid and shifts no entries. OnChange fires
  // once for each entry, so an empty collection reports nothing. The destructor relies on this
  // loop to free the buckets.
  for (Integer i = GetCount() - 1; i >= 0; --i) Delete(i);
}

void TNxBasicCollection::ImportContainer(TNxContainer* AContainer) {
  if (!AContainer || AContainer == this) {
    if (AContainer) {  // importing itself: clone what is there now
      // The clones are collected first because Add grows fItems, which would invalidate the
      // iterators of this loop. A list [a, b] ends as [a, b, a', b'].
      std::vector<TNxBucket*> clones;
      for (TNxBucket* b : fItems) clones.push_back(b ? b->Clone() : nullptr);
      for (TNxBucket* c : clones) Add(c);
    }
    return;
  }
  for (Integer i = 0; i < AContainer->GetCount(); ++i) {
    TNxBucket* b = AContainer->GetBucket(i);
    Add(b ? b->Clone() : nullptr);
  }
}

Integer TNxBasicCollection::IndexOf(const TNxBucket* AData) const {
  auto it = std::find(fItems.begin(), fItems.end(), AData);
  return it == fItems.end() ? -1 : static_cast<Integer>(it - fItems.begin());
}

TNxCollection* TNxBasicCollection::Clone() const {
  // The caller owns the new collection. Handlers and the tag are not carried over, and a bucket
  // cloned by the base class takes its data but not its OnNotify.
  auto* result = new TNxBasicCollection();
  for (TNxBucket* b : fItems) result->Add(b ? b->Clone() : nullptr);
  return result;
}

void TNxBasicCollection::Enter(TNxBucket* AData) {
  if (!AData) return;
  // Uses BucketOwner() rather than this, since a derived class may name another container as the
  // owner through SetBucketOwner.
  AData->SetOwner(BucketOwner());
}

Integer TNxBasicCollection::Add(TNxBucket* AData) {
  // Listing a bucket twice would lead to freeing it twice. Nil entries are exempt and may repeat.
  // The search is linear, so each Add costs time in proportion to the list.
  if (AData && IndexOf(AData) >= 0) throw EListError(u"Bucket already in the collection");
  fItems.push_back(AData);
  const Integer index = GetCount() - 1;
  Enter(AData);
  Changed();
  return index;
}

void TNxBasicCollection::Insert(Integer AIndex, TNxBucket* AData) {
  // An index equal to the count is allowed and appends.
  if (AIndex < 0 || AIndex > GetCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  if (AData && IndexOf(AData) >= 0) throw EListError(u"Bucket already in the collection");
  fItems.insert(fItems.begin() + AIndex, AData);
  Enter(AData);
  Changed();
}

void TNxBasicCollection::Delete(Integer AIndex) {
  TNxBucket* bucket = GetBucket(AIndex);
  fItems.erase(fItems.begin() + AIndex);
  if (bucket) {
    // With no owner the destructor returns at once, so it does not notify this collection about an
    // entry already erased. OnBucketNotify therefore does not fire for Delete; OnChange does.
    bucket->fOwner = nullptr;
    delete bucket;
  }
  Changed();
}

Integer TNxBasicCollection::Remove(TNxBucket* AData) {
  // Passing null finds the first nil entry and removes it. A bucket that is not listed gives -1
  // but is freed all the same, so the caller must not use AData afterwards.
  const Integer index = IndexOf(AData);
  if (index >= 0) {
    fItems.erase(fItems.begin() + index);
    if (AData) AData->fOwner = nullptr;
  }
  // A bucket of another container leaves that one as it is freed.
  delete AData;
  Changed();
  return index;
}

void TNxBasicCollection::Exchange(Integer AIndex1, Integer AIndex2) {
  CheckIndex(AIndex1);
  CheckIndex(AIndex2);
  std::swap(fItems[static_cast<size_t>(AIndex1)], fItems[static_cast<size_t>(AIndex2)]);
  Changed();
}

TNxBucket* TNxBasicCollection::First() const { return GetBucket(0); }

// On an empty list this asks for index -1, which CheckIndex refuses.
TNxBucket* TNxBasicCollection::Last() const { return GetBucket(GetCount() - 1); }

void TNxBasicCollection::Move(Integer ACurIndex, Integer ANewIndex) {
  if (ACurIndex != ANewIndex) {
    CheckIndex(ACurIndex);
    CheckIndex(ANewIndex);
    TNxBucket* b = fItems[static_cast<size_t>(ACurIndex)];
    // ANewIndex is the position after the removal: moving 0 to 2 in [a, b, c, d] gives [b, c, d]
    // and then [b, c, a, d]. Equal indexes skip the range checks but still fire OnChange.
    fItems.erase(fItems.begin() + ACurIndex);
    fItems.insert(fItems.begin() + ANewIndex, b);
  }
  Changed();
}

TNxBucket* TNxBasicCollection::ItemByKey(const String& AKey) const {
  for (TNxBucket* b : fItems)
    if (b && AnsiCompareStr(b->GetKey(), AKey) == 0) return b;
  return nullptr;
}

void TNxBasicCollection::Pack() {
  // Entries behind a dropped nil move down, so indexes held by callers may no longer fit.
  std::erase(fItems, nullptr);
  Changed();
}

void TNxBasicCollection::Sort() {
  // The stable sort keeps buckets with equal keys in their former order. Two nil entries compare
  // as equal, as a valid ordering requires: [nil, "b", "a"] becomes ["a", "b", nil]. Keys are
  // fetched anew for each comparison, so GetKey must give the same answer throughout the sort.
  std::stable_sort(fItems.begin(), fItems.end(), [](TNxBucket* a, TNxBucket* b) {
    if (!a || !b) return a && !b;  // nil entries go last
    return AnsiCompareStr(a->GetKey(), b->GetKey()) < 0;
  });
  Changed();
}
