/*
 * Holds one value whose type is known only at run time: the type code in fData tells which payload
 * field is live, and the conversions switch on it. Strings, arrays and interfaces are reference
 * counted, so CopyFrom adds a reference and Clear drops one, and new code has to keep the two in
 * balance. Codes from varFirstCustom up go to handlers kept in a mutex-guarded table; a handler
 * has to be registered before values of its type are copied.
 */
#include "platform/Variants.h"

#include <cmath>
#include <map>
#include <mutex>

TVarArrayRec::~TVarArrayRec() { delete Items; }

namespace {

// A static inside the function is built at the first call, so handlers can be registered from
// static initialisers elsewhere, whatever their order.
std::mutex& CustomTypesLock() {
  static std::mutex m;
  return m;
}
std::map<TVarType, TCustomVariantType*>& CustomTypes() {
  static std::map<TVarType, TCustomVariantType*> types;
  return types;
}

}  // namespace

// Keeps the first handler for a code: a second one for the same code is ignored and gives false.
// The table stores the bare pointer and no entry is ever removed, so a handler has to outlive all
// use of its variants.
bool RegisterCustomVariantType(TCustomVariantType* handler) {
  std::lock_guard<std::mutex> g(CustomTypesLock());
  return CustomTypes().emplace(handler->VarType(), handler).second;
}

TCustomVariantType* FindCustomVariantType(TVarType code) {
  std::lock_guard<std::mutex> g(CustomTypesLock());
  auto it = CustomTypes().find(code);
  return it == CustomTypes().end() ? nullptr : it->second;
}

// Starts from an empty variant because CopyFrom overwrites fData without releasing what was there.
Variant::Variant(const Variant& o) : Variant() { CopyFrom(o.fData); }

Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    // The copy is made before the old value is released, so when CopyFrom throws, this variant is
    // unchanged.
    Variant tmp(o);
    *this = std::move(tmp);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
  if (this != &o) {
    Clear();
    fData = o.fData;
    // The payload was taken over without a new reference; emptying the source keeps it from
    // releasing the same value a second time.
    o.fData.VType = varEmpty;
  }
  return *this;
}

Variant::Variant(const String& v) : Variant() {
  fData.VType = varUString;
  // Clear deletes the record when the count it lowers was 1, so a record with a single owner has
  // to hold 1.
  fData.VUString = new TVarStringRec;
  fData.VUString->Value = v;
}

Variant::Variant(const TIntfPtr<IInterface>& v) : Variant() {
  fData.VType = varUnknown;
  fData.VUnknown = v.get();
  if (fData.VUnknown) fData.VUnknown->_AddRef();
}

Variant Variant::Null() {
  Variant v;
  v.fData.VType = varNull;
  return v;
}

Variant Variant::FromDate(TDateTime d) {
  Variant v;
  v.fData.VType = varDate;
  v.fData.VDate = d;
  return v;
}

Variant Variant::FromCurrency(double c) {
  Variant v;
  v.fData.VType = varCurrency;
  // Currency is a whole number of ten-thousandths: 12.34567 becomes 123456.7, is rounded to 123457
  // and reads back as 12.3457.
  v.fData.VCurrency = static_cast<int64_t>(std::llround(c * 10000.0));
  return v;
}

Variant Variant::FromBytes(const TBytes& bytes, Integer lowBound) {
  Variant v;
  v.fData.VType = varArray | varByte;
  v.fData.VArray = new TVarArrayRec;
  v.fData.VArray->LowBound = lowBound;
  v.fData.VArray->Bytes = bytes;
  return v;
}

// Takes over the reference that the data holds, without adding one. The caller must not release it
// afterwards, since Clear will.
Variant Variant::FromVarData(const TVarData& data) noexcept {
  Variant v;
  v.fData = data;
  return v;
}

// Expects fData to hold nothing that needs releasing. Strings and arrays are not duplicated: both
// variants then point at one record with a raised count.
void Variant::CopyFrom(const TVarData& src) {
  TVarType t = src.VType;
  if (t == varUString || t == varOleStr || t == varString) {
    fData = src;
    if (src.VUString) src.VUString->RefCount.fetch_add(1);
  } else if (t == varUnknown || t == varDispatch) {
    // Tested before the custom range, as are arrays, so that only codes left over reach the
    // handler lookup.
    fData = src;
    if (src.VUnknown) src.VUnknown->_AddRef();
  } else if (t & varArray) {
    fData = src;
    if (src.VArray) src.VArray->RefCount.fetch_add(1);
  } else if (t >= varFirstCustom) {
    TCustomVariantType* h = FindCustomVariantType(t);
    // Thrown before fData is touched, so the target stays empty.
    if (!h) throw EVariantError(Format(u"Invalid variant type (%d)", {int(t)}));
    h->Copy(fData, src);
  } else {
    fData = src;
  }
}

void Variant::Clear() noexcept {
  TVarType t = fData.VType;
  if (t == varUString || t == varOleStr || t == varString) {
    // fetch_sub gives the count before the subtraction, so 1 means this was the last owner.
    if (fData.VUString && fData.VUString->RefCount.fetch_sub(1) == 1) delete fData.VUString;
  } else if (t == varUnknown || t == varDispatch) {
    if (fData.VUnknown) fData.VUnknown->_Release();
  } else if (t & varArray) {
    if (fData.VArray && fData.VArray->RefCount.fetch_sub(1) == 1) delete fData.VArray;
  } else if (t >= varFirstCustom) {
    if (TCustomVariantType* h = FindCustomVariantType(t)) h->Clear(fData);
  }
  fData.VType = varEmpty;
  fData.VInt64 = 0;
}

// Always throws, which is why the cases that end in a call to it do not run on into the next one.
void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError(
      Format(u"Could not convert variant of type (%s) into type (%s)", {VarTypeAsText(fData.VType), VarTypeAsText(to)}));
}

// Null, interfaces, arrays and custom types end in a cast error, while an empty variant counts as
// 0. The float types go through AsDouble, which handles them itself and so does not call back
// here.
int64_t Variant::AsInt64() const {
  switch (fData.VType) {
    case varEmpty: return 0;
    case varSmallint: return fData.VSmallInt;
    case varInteger: return fData.VInteger;
    case varShortInt: return fData.VShortInt;
    case varByte: return fData.VByte;
    case varWord: return fData.VWord;
    case varLongWord: return fData.VLongWord;
    case varInt64: return fData.VInt64;
    case varUInt64: return static_cast<int64_t>(fData.VUInt64);
    // True is -1 as a number, not 1.
    case varBoolean: return fData.VBoolean ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
    case varCurrency: {
      double d = AsDouble();
      // Banker's rounding, as the variant rules convert floats to integers.
      double r = std::nearbyint(d);
      // The upper bound is exclusive because 2^63 itself does not fit. The test is written as a
      // negation so that NaN, which fails both comparisons, is refused too.
      if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) CastError(varInt64);
      return static_cast<int64_t>(r);
    }
    case varUString:
    case varOleStr:
    case varString: {
      int64_t v;
      if (TryStrToInt64(fData.VUString->Value, v)) return v;
      double d;
      if (TryStrToFloat(fData.VUString->Value, d)) return static_cast<int64_t>(std::nearbyint(d));
      CastError(varInt64);
    }
    default: CastError(varInt64);
  }
}

int32_t Variant::AsInteger() const {
  int64_t v = AsInt64();
  if (v < INT32_MIN || v > INT32_MAX) {
    // The wide integer types keep their low 32 bits: an Int64 of 4294967297 gives 1, and a
    // Cardinal of 4294967295 gives -1. A double or a string of that size raises a cast error
    // instead.
    if (fData.VType == varLongWord || fData.VType == varInt64 || fData.VType == varUInt64) return static_cast<int32_t>(v);
    CastError(varInteger);
  }
  return static_cast<int32_t>(v);
}

double Variant::AsDouble() const {
  switch (fData.VType) {
    case varSingle: return fData.VSingle;
    case varDouble: return fData.VDouble;
    case varDate: return fData.VDate;
    case varCurrency: return static_cast<double>(fData.VCurrency) / 10000.0;
    case varUInt64: return static_cast<double>(fData.VUInt64);
    case varUString:
    case varOleStr:
    case varString: {
      double d;
      if (TryStrToFloat(fData.VUString->Value, d)) return d;
      CastError(varDouble);
    }
    case varNull:
    case varUnknown:
    case varDispatch: CastError(varDouble);
    default:
      if (fData.VType & varArray || fData.VType >= varFirstCustom) CastError(varDouble);
      // What is left is integers, Boolean and empty, which AsInt64 converts without coming back
      // here.
      return static_cast<double>(AsInt64());
  }
}

bool Variant::AsBoolean() const {
  switch (fData.VType) {
    case varBoolean: return fData.VBoolean != 0;
    case varUString:
    case varOleStr:
    case varString: {
      // The words are tried first, in either case, then any number: "0" is false and "2" is true.
      // Other text is a cast error.
      const String& s = fData.VUString->Value;
      if (SameText(s, u"True")) return true;
      if (SameText(s, u"False")) return false;
      double d;
      if (TryStrToFloat(s, d)) return d != 0;
      CastError(varBoolean);
    }
    default: return AsDouble() != 0;
  }
}

String Variant::AsString() const {
  switch (fData.VType) {
    case varEmpty: return String();
    case varBoolean: return fData.VBoolean ? u"True" : u"False";
    case varSingle:
    case varDouble:
    case varCurrency: return FloatToStr(AsDouble());
    case varDate: return FloatToStr(fData.VDate);
    case varUString:
    case varOleStr:
    case varString: return fData.VUString->Value;
    // Has its own case because AsInt64 would turn values from 2^63 up into negative ones.
    case varUInt64: return UIntToStr(fData.VUInt64);
    case varNull:
    case varUnknown:
    case varDispatch: CastError(varUString);
    default:
      if (fData.VType & varArray) CastError(varUString);
      if (fData.VType >= varFirstCustom) {
        if (TCustomVariantType* h = FindCustomVariantType(fData.VType)) return h->ToString(fData);
        CastError(varUString);
      }
      return IntToStr(AsInt64());
  }
}

TBytes Variant::AsBytes() const {
  if (fData.VType != (varArray | varByte)) CastError(varArray | varByte);
  return fData.VArray->Bytes;
}

Integer Variant::ArrayLowBound() const {
  if (!(fData.VType & varArray)) throw EVariantError(u"Variant is not an array");
  return fData.VArray->LowBound;
}

Integer Variant::ArrayHighBound() const {
  if (!(fData.VType & varArray)) throw EVariantError(u"Variant is not an array");
  // Items is set for arrays of elements; byte arrays leave it null and are counted by Bytes.
  Integer n = fData.VArray->Items ? Integer(fData.VArray->Items->size()) : Integer(fData.VArray->Bytes.size());
  // Inclusive: low bound 1 with 3 elements gives 3. An empty array gives one less than its low
  // bound, so a loop from low to high does not run.
  return fData.VArray->LowBound + n - 1;
}

String VarTypeAsText(TVarType t) {
  String base;
  switch (t & varTypeMask) {
    case varEmpty: base = u"Empty"; break;
    case varNull: base = u"Null"; break;
    case varSmallint: base = u"SmallInt"; break;
    case varInteger: base = u"Integer"; break;
    case varSingle: base = u"Single"; break;
    case varDouble: base = u"Double"; break;
    case varCurrency: base = u"Currency"; break;
    case varDate: base = u"Date"; break;
    case varOleStr: base = u"OleStr"; break;
    case varDispatch: base = u"Dispatch"; break;
    case varError: base = u"Error"; break;
    case varBoolean: base = u"Boolean"; break;
    case varVariant: base = u"Variant"; break;
    case varUnknown: base = u"Unknown"; break;
    case varShortInt: base = u"ShortInt"; break;
    case varByte: base = u"Byte"; break;
    case varWord: base = u"Word"; break;
    case varLongWord: base = u"Cardinal"; break;
    case varInt64: base = u"Int64"; break;
    case varUInt64: base = u"UInt64"; break;
    case varString: base = u"String"; break;
    case varUString: base = u"UnicodeString"; break;
    default: base = u"$" + IntToHex(t & varTypeMask, 4); break;
  }
  // The array flag was masked off for the switch and comes back as a prefix: varArray | varByte
  // reads "Array Byte".
  if (t & varArray) base = u"Array " + base;
  return base;
}
