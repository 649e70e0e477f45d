/*
 * Holds a value whose type is known only at run time and applies conversion, operator and array
 * rules to it. The type code in fData.VType decides which payload field is valid, and CopyFrom and
 * Clear keep the ownership of shared payloads in step with it. The As... methods convert on
 * reading; VarBinaryOp, VarUnaryOp and VarCompareOp first sort operands into kinds, then work on
 * numbers, texts or Booleans. Type codes from varFirstCustom up go to handlers in a registry
 * guarded by a mutex, so a handler must be registered before values of its type are copied or
 * converted. Arrays share one counted record among copies, and VarArrayPut separates them on the
 * first write.
 */
#include "platform/classes/Variants.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

TVarArrayRec::~TVarArrayRec() { delete Items; }

namespace {

// The lock and the map are function-local statics, built on first use, so a handler can be
// registered while other units are still initializing. CustomTypes does no locking itself; its
// callers hold this mutex.
std::mutex& CustomTypesLock() {
  static std::mutex m;
  return m;
}
std::map<TVarType, TCustomVariantType*>& CustomTypes() {
  static std::map<TVarType, TCustomVariantType*> types;
  return types;
}

}  // namespace

// The first handler for a type code stays: emplace leaves an existing entry alone, and the result
// is then false. The map keeps the bare pointer and never deletes it, so the handler must outlive
// the variants of its type, whose Clear still looks it up.
bool RegisterCustomVariantType(TCustomVariantType* handler) {
  std::lock_guard<std::mutex> g(CustomTypesLock());
  return CustomTypes().emplace(handler->VarType(), handler).second;
}

TCustomVariantType* FindCustomVariantType(TVarType code) {
  std::lock_guard<std::mutex> g(CustomTypesLock());
  auto it = CustomTypes().find(code);
  return it == CustomTypes().end() ? nullptr : it->second;
}

Variant::Variant(const Variant& o) : Variant() { CopyFrom(o.fData); }

// The copy is made before the old value is released. If CopyFrom throws for an unregistered custom
// type, this variant is unchanged, and a source that lives inside this variant's own array is
// still intact while it is copied.
Variant& Variant::operator=(const Variant& o) {
  if (this != &o) {
    Variant tmp(o);
    *this = std::move(tmp);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
  if (this != &o) {
    Clear();
    // The payload moves without touching its reference count. Marking the source varEmpty is what
    // hands over ownership; otherwise both variants would release the same reference.
    fData = o.fData;
    o.fData.VType = varEmpty;
  }
  return *this;
}

Variant::Variant(const String& v) : Variant() {
  fData.VType = varUString;
  // The three string type codes share this counted record and the VUString field, which is why the
  // code elsewhere handles them in one branch.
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
  // Currency is a 64-bit integer counting ten-thousandths, so 1.5 is stored as 15000 and AsDouble
  // divides by 10000 to read it. llround rounds halves away from zero, unlike the half-to-even
  // rounding in AsInt64.
  v.fData.VCurrency = static_cast<int64_t>(std::llround(c * 10000.0));
  return v;
}

Variant Variant::FromBytes(const TBytes& bytes, Integer lowBound) {
  Variant v;
  v.fData.VType = varArray | varByte;
  v.fData.VArray = new TVarArrayRec;
  v.fData.VArray->Bounds = {{lowBound, static_cast<Integer>(bytes.size())}};
  v.fData.VArray->Bytes = bytes;
  return v;
}

Variant Variant::ArrayOfVariants(const std::vector<std::pair<Integer, Integer>>& bounds) {
  std::vector<Integer> flat;
  // Each pair is a low and a high bound, both inclusive, laid out flat as VarArrayCreate reads
  // them: {0, 2} makes a dimension of three elements.
  for (const auto& b : bounds) flat.push_back(b.first), flat.push_back(b.second);
  return VarArrayCreate(flat, varVariant);
}

// Adopts the payload as it is, without adding a reference. The caller gives up its own reference
// and must not release it afterwards; to share data that stays owned elsewhere, use CopyFrom.
Variant Variant::FromVarData(const TVarData& data) noexcept {
  Variant v;
  v.fData = data;
  return v;
}

// Overwrites fData without releasing what it held, so it is meant for a variant that owns nothing
// yet, as in the copy constructor. The order of the tests matters: the custom test is a plain >=,
// so string and array codes that lie in that range must be caught before it.
void Variant::CopyFrom(const TVarData& src) {
  TVarType t = src.VType;
  if (t == varUString || t == varOleStr || t == varString) {
    fData = src;
    if (src.VUString) src.VUString->RefCount.fetch_add(1);
  } else if (t == varUnknown || t == varDispatch) {
    fData = src;
    if (src.VUnknown) src.VUnknown->_AddRef();
  } else if (t & varArray) {
    fData = src;
    if (src.VArray) src.VArray->RefCount.fetch_add(1);
  } else if (t >= varFirstCustom) {
    TCustomVariantType* h = FindCustomVariantType(t);
    // Thrown before fData is written, so the destination does not end up with a type code whose
    // payload it does not own.
    if (!h) throw EVariantError(Format(u"Invalid variant type (%d)", {int(t)}));
    h->Copy(fData, src);
  } else {
    fData = src;
  }
}

// fetch_sub returns the count before the decrement, so 1 means this was the last owner and the
// record is deleted. The type is reset to varEmpty at the end, which makes a second Clear
// harmless. The branches mirror those of CopyFrom; a new counted type needs one in both.
void Variant::Clear() noexcept {
  TVarType t = fData.VType;
  if (t == varUString || t == varOleStr || t == varString) {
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

// Does not return. Callers rely on that: several switch branches would otherwise run into the next
// case or read a number that was never set.
void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError(
      Format(u"Could not convert variant of type (%s) into type (%s)", {VarTypeAsText(fData.VType), VarTypeAsText(to)}));
}

// Converts to 64 bits: Empty gives 0 and True gives -1, while Null, interfaces and arrays raise
// the cast error. A UInt64 above the signed range keeps its bits and so comes out negative.
int64_t Variant::AsInt64() const {
  double d;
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
    case varBoolean: return fData.VBoolean ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
    case varCurrency: d = AsDouble(); break;
    case varUString:
    case varOleStr:
    case varString: {
      int64_t v;
      // Integer text is tried first so that long numbers keep all their digits; through a double,
      // anything beyond 2^53 could be altered. Only other numeric text takes the float path below,
      // where "2.5" gives 2 and "3.5" gives 4.
      if (TryStrToInt64(fData.VUString->Value, v)) return v;
      if (!TryStrToFloat(fData.VUString->Value, d)) CastError(varInt64);
      break;
    }
    default:
      if (fData.VType >= varFirstCustom && !(fData.VType & varArray)) return CustomCast(varInt64).AsInt64();
      CastError(varInt64);
  }
  // A float, or a text that reads as one: banker's rounding, as the variant rules convert
  // floats to integers, and a value beyond 64 bits does not convert.
  double r = std::nearbyint(d);
  // The limits are -2^63, which is accepted, and 2^63, which is not. The condition is written as a
  // negation so that NaN, for which both comparisons are false, is rejected too; casting it would
  // be undefined.
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) CastError(varInt64);
  return static_cast<int64_t>(r);
}

int32_t Variant::AsInteger() const {
  int64_t v = AsInt64();
  if (v < INT32_MIN || v > INT32_MAX) {
    // Cardinal, Int64 and UInt64 values keep their low 32 bits, so the Cardinal 4294967295 reads
    // as -1. Floats, texts and custom values outside the 32-bit range raise the cast error
    // instead.
    if (fData.VType == varLongWord || fData.VType == varInt64 || fData.VType == varUInt64) return static_cast<int32_t>(v);
    CastError(varInteger);
  }
  return static_cast<int32_t>(v);
}

// Integers, Booleans and Empty go through AsInt64, which in turn calls back here only for the four
// float types answered directly below, so the two do not loop. UInt64 has its own case because
// AsInt64 would make its upper half negative.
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
      if (fData.VType & varArray) CastError(varDouble);
      if (fData.VType >= varFirstCustom) return CustomCast(varDouble).AsDouble();
      return static_cast<double>(AsInt64());
  }
}

bool Variant::AsBoolean() const {
  // Custom types are asked first, but the string codes are excluded by name because the range test
  // alone could take them for custom ones. Other values are true when not zero: the text "2" is
  // true and "0" is false, while text that is neither a number nor True or False raises the cast
  // error.
  if (fData.VType >= varFirstCustom && !(fData.VType & varArray) && fData.VType != varString &&
      fData.VType != varUString)
    return CustomCast(varBoolean).AsBoolean();
  switch (fData.VType) {
    case varBoolean: return fData.VBoolean != 0;
    case varUString:
    case varOleStr:
    case varString: {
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
    // A date becomes the text of its number, not a formatted date.
    case varDate: return FloatToStr(fData.VDate);
    case varUString:
    case varOleStr:
    case varString: return fData.VUString->Value;
    case varUInt64: return UIntToStr(fData.VUInt64);
    case varNull:
    case varUnknown:
    case varDispatch: CastError(varUString);
    default:
      if (fData.VType & varArray) CastError(varUString);
      if (fData.VType >= varFirstCustom) return CustomCast(varUString).AsString();
      return IntToStr(AsInt64());
  }
}

TBytes Variant::AsBytes() const {
  if (fData.VType != (varArray | varByte)) CastError(varArray | varByte);
  return fData.VArray->Bytes;
}

Integer Variant::ArrayLowBound() const { return VarArrayLowBound(*this, 1); }

Integer Variant::ArrayHighBound() const { return VarArrayHighBound(*this, 1); }

// The handler writes into an empty TVarData, and FromVarData adopts the result, so the handler
// must leave a reference there for the variant to own. The callers convert the result again with
// the same As... method; a handler that answers with its own custom type would bring them straight
// back here.
Variant Variant::CustomCast(TVarType to) const {
  TCustomVariantType* h = FindCustomVariantType(fData.VType);
  if (!h) CastError(to);
  TVarData d{};
  d.VType = varEmpty;
  h->CastTo(d, fData, to);
  return FromVarData(d);
}

// What a custom type gets when it does not override the conversion: every cast fails. CompareOp
// below does the same for comparisons.
void TCustomVariantType::CastTo(TVarData& dest, const TVarData& source, TVarType AVarType) {
  throw EVariantTypeCastError(Format(u"Could not convert variant of type (%s) into type (%s)",
                                     {VarTypeAsText(source.VType), VarTypeAsText(AVarType)}));
}

bool TCustomVariantType::CompareOp(const TVarData& ALeft, const TVarData& ARight, TVarOp AOp) {
  throw EVariantInvalidOpError(u"Invalid variant operation");
}

// Used in error texts, so it accepts any code: the array flag becomes a prefix, as in "Array
// Byte", and a code without a name is shown in hexadecimal with at least four digits.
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
  if (t & varArray) base = u"Array " + base;
  return base;
}

// ---------------------------------------------------------------------------
// The variant rules: operators and casts.

namespace {

enum class TVarKind { Empty, Null, Bool, Int, Float, Str, Custom, Other };

bool IsStringType(TVarType t) { return t == varUString || t == varOleStr || t == varString; }

// The array flag is tested first, since an array of bytes would otherwise need its own case in the
// switch. Strings are tested before the custom range for the same reason as in CopyFrom.
TVarKind KindOf(const Variant& v) {
  TVarType t = v.VarType();
  if (t & varArray) return TVarKind::Other;
  switch (t) {
    case varEmpty: return TVarKind::Empty;
    case varNull: return TVarKind::Null;
    case varBoolean: return TVarKind::Bool;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return TVarKind::Int;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: return TVarKind::Float;
    default:
      if (IsStringType(t)) return TVarKind::Str;
      if (t >= varFirstCustom) return TVarKind::Custom;
      return TVarKind::Other;
  }
}

[[noreturn]] void InvalidOp() { throw EVariantInvalidOpError(u"Invalid variant operation"); }
[[noreturn]] void Overflow() { throw EVariantOverflowError(u"Arithmetic overflow in a variant operation"); }

// A number read from an operand: an integer (with whether it needs 64 bits) or a double.
struct TVarNumber {
  bool IsFloat = false;
  bool Wide = false;  // the operand's type is a 64-bit or unsigned 32-bit integer
  int64_t I = 0;
  double D = 0;
  double AsDouble() const { return IsFloat ? D : static_cast<double>(I); }
};

// Reads an operand as a number: Empty is 0, True is -1, and text is parsed as an integer before a
// float. Null, custom and array operands end in InvalidOp, so the operators deal with Null before
// they call this.
TVarNumber NumberOf(const Variant& v) {
  TVarNumber n;
  switch (KindOf(v)) {
    case TVarKind::Empty: return n;
    case TVarKind::Bool: n.I = v.AsBoolean() ? -1 : 0; return n;
    case TVarKind::Int:
      n.Wide = v.VarType() == varInt64 || v.VarType() == varUInt64 || v.VarType() == varLongWord;
      // A UInt64 above INT64_MAX does not fit in I, so it continues as a double, with about 53
      // bits of precision, and makes the whole operation a float one.
      if (v.VarType() == varUInt64 && v.Data().VUInt64 > uint64_t(INT64_MAX)) {
        n.IsFloat = true, n.D = static_cast<double>(v.Data().VUInt64);
        return n;
      }
      n.I = v.AsInt64();
      return n;
    case TVarKind::Float: n.IsFloat = true, n.D = v.AsDouble(); return n;
    case TVarKind::Str: {
      const String& s = v.Data().VUString->Value;
      if (TryStrToInt64(s, n.I)) {
        // Text has no integer width of its own, so its value decides: "5" counts as 32-bit and
        // "5000000000" as wide.
        n.Wide = n.I < INT32_MIN || n.I > INT32_MAX;
        return n;
      }
      double d;
      if (TryStrToFloat(s, d)) {
        n.IsFloat = true, n.D = d;
        return n;
      }
      throw EVariantTypeCastError(
          Format(u"Could not convert variant of type (%s) into type (%s)", {VarTypeAsText(v.VarType()), u"Double"}));
    }
    default: InvalidOp();
  }
}

int64_t IntegerOf(const TVarNumber& n) {
  if (!n.IsFloat) return n.I;
  double r = std::nearbyint(n.D);
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) Overflow();
  return static_cast<int64_t>(r);
}

Variant IntegerResult(int64_t r, bool wide) { return VarIntegerResult(r, wide); }

bool IsBoolLike(const Variant& v) {
  if (v.VarType() == varBoolean) return true;
  if (!IsStringType(v.VarType())) return false;
  const String& s = v.Data().VUString->Value;
  return SameText(s, u"True") || SameText(s, u"False");
}

}  // namespace

namespace {

// The integer types read without conversion: Integer (32 bits) and Int64.
bool IsPlainInteger(TVarType t) { return t == varInteger || t == varInt64; }
// Reads any type other than varInteger as Int64, so IsPlainInteger must hold first.
int64_t PlainIntegerOf(const TVarData& d) { return d.VType == varInteger ? d.VInteger : d.VInt64; }

}  // namespace

Variant VarBinaryOp(const Variant& ALeft, const Variant& ARight, TVarOp AOp) {
  // The common case first: addition, subtraction and multiplication of two Integer or
  // Int64 operands, with the result type and the overflow of the rules below.
  if (AOp <= TVarOp::opMultiply && IsPlainInteger(ALeft.VarType()) && IsPlainInteger(ARight.VarType())) {
    int64_t res;
    if (!VarIntegerArith(AOp, PlainIntegerOf(ALeft.Data()), PlainIntegerOf(ARight.Data()), res)) Overflow();
    return IntegerResult(res, ALeft.VarType() == varInt64 || ARight.VarType() == varInt64);
  }
  // The range tests on AOp depend on the order of TVarOp: addition, subtraction and multiplication
  // up to opMultiply, then the other binary operators, and everything from opNegate on refused
  // here.
  if (AOp >= TVarOp::opNegate) InvalidOp();
  TVarKind l = KindOf(ALeft), r = KindOf(ARight);
  if (l == TVarKind::Other || r == TVarKind::Other || l == TVarKind::Custom || r == TVarKind::Custom) InvalidOp();
  // Null absorbs the other operand, even text, so this comes before the joining of strings. It
  // comes after the test for arrays and custom types, so those raise an error even beside Null.
  if (l == TVarKind::Null || r == TVarKind::Null) return Variant::Null();
  // Text joins text: a string and a string (or Empty) added together.
  if (AOp == TVarOp::opAdd && (l == TVarKind::Str || r == TVarKind::Str) &&
      (l == TVarKind::Str || l == TVarKind::Empty) && (r == TVarKind::Str || r == TVarKind::Empty))
    return Variant(ALeft.AsString() + ARight.AsString());
  // Two Booleans (or a Boolean and a text reading True/False) joined logically.
  if ((AOp == TVarOp::opAnd || AOp == TVarOp::opOr || AOp == TVarOp::opXor) &&
      (l == TVarKind::Bool || r == TVarKind::Bool) && IsBoolLike(ALeft) && IsBoolLike(ARight)) {
    bool a = ALeft.AsBoolean(), b = ARight.AsBoolean();
    return Variant(AOp == TVarOp::opAnd ? (a && b) : AOp == TVarOp::opOr ? (a || b) : (a != b));
  }
  // Everything left is computed as numbers. A text beside a number is parsed, so "2" + 3 gives 5,
  // whereas "2" + "3" was already joined to "23" above.
  TVarNumber a = NumberOf(ALeft), b = NumberOf(ARight);
  bool wide = a.Wide || b.Wide;
  switch (AOp) {
    case TVarOp::opDivide: {
      double d = b.AsDouble();
      // Division works in doubles even for two integers, so 7 / 2 gives 3.5.
      if (d == 0) throw EZeroDivide(u"Floating point division by zero");
      return Variant(a.AsDouble() / d);
    }
    case TVarOp::opAdd:
    case TVarOp::opSubtract:
    case TVarOp::opMultiply: {
      if (a.IsFloat || b.IsFloat) {
        double x = a.AsDouble(), y = b.AsDouble();
        double res = AOp == TVarOp::opAdd ? x + y : AOp == TVarOp::opSubtract ? x - y : x * y;
        // Only an infinity that arises from finite operands is an overflow; one that was already
        // in an operand passes through.
        if (std::isinf(res) && !std::isinf(x) && !std::isinf(y)) Overflow();
        return Variant(res);
      }
      int64_t res;
      if (!VarIntegerArith(AOp, a.I, b.I, res)) Overflow();
      return IntegerResult(res, wide);
    }
    case TVarOp::opIntDivide:
    case TVarOp::opModulus: {
      // Float operands are rounded to integers before dividing, halves to even: 7.5 divided by 2
      // becomes 8 / 2 = 4. The zero test follows the rounding, so a divisor of 0.4 also counts as
      // zero.
      int64_t x = IntegerOf(a), y = IntegerOf(b);
      if (y == 0) throw EDivByZero(u"Division by zero");
      // The quotient would be 2^63, one more than Int64 holds, and in C++ even the remainder of
      // this pair is undefined. The remainder is 0 by arithmetic, so only the division raises an
      // overflow.
      if (x == INT64_MIN && y == -1) {
        if (AOp == TVarOp::opModulus) return IntegerResult(0, wide);
        Overflow();
      }
      return IntegerResult(AOp == TVarOp::opIntDivide ? x / y : x % y, wide);
    }
    case TVarOp::opShiftLeft:
    case TVarOp::opShiftRight: {
      int64_t x = IntegerOf(a), y = IntegerOf(b);
      // The count is cut to the operand width, since C++ leaves larger shifts undefined: a 32-bit
      // 1 shifted left by 33 uses 33 & 31 = 1 and gives 2. Shifting unsigned values makes the
      // right shift fill with zeros, so -8 shifted right by 1 gives 2147483644 in 32 bits.
      int shift = static_cast<int>(y & (wide ? 63 : 31));
      if (wide) {
        uint64_t u = static_cast<uint64_t>(x);
        return Variant(static_cast<int64_t>(AOp == TVarOp::opShiftLeft ? u << shift : u >> shift));
      }
      uint32_t u = static_cast<uint32_t>(x);
      return Variant(static_cast<int>(static_cast<int32_t>(AOp == TVarOp::opShiftLeft ? u << shift : u >> shift)));
    }
    case TVarOp::opAnd:
    case TVarOp::opOr:
    case TVarOp::opXor: {
      // A Boolean beside a number ends up here rather than in the logical branch, and works as a
      // bit mask: True is -1, all bits set, so True and 6 gives 6.
      int64_t x = IntegerOf(a), y = IntegerOf(b);
      int64_t res = AOp == TVarOp::opAnd ? (x & y) : AOp == TVarOp::opOr ? (x | y) : (x ^ y);
      return IntegerResult(res, wide);
    }
    default: InvalidOp();
  }
}

Variant VarUnaryOp(const Variant& AValue, TVarOp AOp) {
  TVarKind k = KindOf(AValue);
  if (k == TVarKind::Other || k == TVarKind::Custom) InvalidOp();
  if (k == TVarKind::Null) return Variant::Null();
  if (AOp == TVarOp::opNot) {
    // Booleans and the texts True and False are negated logically; other values have their bits
    // inverted after rounding, so not 5 gives -6.
    if (IsBoolLike(AValue)) return Variant(!AValue.AsBoolean());
    TVarNumber n = NumberOf(AValue);
    return IntegerResult(~IntegerOf(n), n.Wide);
  }
  if (AOp != TVarOp::opNegate) InvalidOp();
  TVarNumber n = NumberOf(AValue);
  if (n.IsFloat) return Variant(-n.D);
  // Int64 has no positive counterpart for its smallest value, and negating it would be undefined.
  if (n.I == INT64_MIN) Overflow();
  return IntegerResult(-n.I, n.Wide);
}

bool VarCompareOp(const Variant& ALeft, const Variant& ARight, TVarOp AOp) {
  if (AOp < TVarOp::opCmpEQ) InvalidOp();
  // The common case first: two Integer or Int64 operands.
  if (IsPlainInteger(ALeft.VarType()) && IsPlainInteger(ARight.VarType()))
    return VarIntegerCompare(AOp, PlainIntegerOf(ALeft.Data()), PlainIntegerOf(ARight.Data()));
  TVarKind l = KindOf(ALeft), r = KindOf(ARight);
  if (l == TVarKind::Custom || r == TVarKind::Custom) {
    // With two custom operands the left one's handler decides. It receives both operands
    // unconverted, so a handler must cope with a foreign type, Null included, on either side.
    TCustomVariantType* h = FindCustomVariantType(l == TVarKind::Custom ? ALeft.VarType() : ARight.VarType());
    if (!h) InvalidOp();
    return h->CompareOp(ALeft.Data(), ARight.Data(), AOp);
  }
  if (l == TVarKind::Other || r == TVarKind::Other) InvalidOp();
  int c;  // -1, 0, 1
  if (l == TVarKind::Null || r == TVarKind::Null) {
    // Null equals only Null; an ordering with Null is never true.
    bool same = l == r;
    if (AOp == TVarOp::opCmpEQ) return same;
    if (AOp == TVarOp::opCmpNE) return !same;
    return false;
  } else if ((l == TVarKind::Str || l == TVarKind::Empty) && (r == TVarKind::Str || r == TVarKind::Empty)) {
    // Two texts are compared as text, so "10" sorts before "9". Against a number the same text is
    // parsed further down, and "10" is then greater than 9.
    int d = CompareStr(ALeft.AsString(), ARight.AsString());
    c = d < 0 ? -1 : d > 0 ? 1 : 0;
  } else if ((l == TVarKind::Bool && (r == TVarKind::Bool || r == TVarKind::Str || r == TVarKind::Empty)) ||
             (r == TVarKind::Bool && (l == TVarKind::Str || l == TVarKind::Empty))) {
    bool a = ALeft.AsBoolean(), b = ARight.AsBoolean();  // False < True
    c = a == b ? 0 : a ? 1 : -1;
  } else {
    // A Boolean against a number is compared by value, with True as -1: True equals -1 but not 1.
    // Two integers stay in 64 bits, because doubles could make large neighbouring values look
    // equal.
    TVarNumber a = NumberOf(ALeft), b = NumberOf(ARight);
    if (!a.IsFloat && !b.IsFloat) return VarIntegerCompare(AOp, a.I, b.I);
    double x = a.AsDouble(), y = b.AsDouble();
    // NaN has no order, so it differs from everything, itself included, and every other comparison
    // is false.
    if (std::isnan(x) || std::isnan(y)) return AOp == TVarOp::opCmpNE;
    c = x < y ? -1 : x > y ? 1 : 0;
  }
  return VarOrderHolds(c, AOp);
}

Variant VarAsType(const Variant& AValue, TVarType AVarType) {
  if (AValue.VarType() == AVarType) return AValue;
  // Range check for the narrow integer types, which raise an overflow instead of dropping bits:
  // 300 does not become a Byte, and neither does True, which reads as -1. varInteger does not use
  // it and follows the rules of AsInteger.
  auto ranged = [&](int64_t lo, int64_t hi) {
    int64_t v = AValue.AsInt64();
    if (v < lo || v > hi) Overflow();
    return v;
  };
  TVarData d{};
  switch (AVarType) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varInteger: return Variant(static_cast<int>(AValue.AsInteger()));
    case varInt64: return Variant(AValue.AsInt64());
    case varDouble: return Variant(AValue.AsDouble());
    case varBoolean: return Variant(AValue.AsBoolean());
    case varUString:
    case varOleStr:
    case varString: {
      Variant s(AValue.AsString());
      // Only the type code changes; the string codes share one record layout, so the reference
      // held by s stays valid.
      s.MutableData().VType = AVarType;
      return s;
    }
    case varCurrency: return Variant::FromCurrency(AValue.AsDouble());
    case varDate: return Variant::FromDate(AValue.AsDouble());
    case varSingle: d.VType = varSingle, d.VSingle = static_cast<float>(AValue.AsDouble()); break;
    case varSmallint: d.VType = varSmallint, d.VSmallInt = static_cast<int16_t>(ranged(INT16_MIN, INT16_MAX)); break;
    case varShortInt: d.VType = varShortInt, d.VShortInt = static_cast<int8_t>(ranged(INT8_MIN, INT8_MAX)); break;
    case varByte: d.VType = varByte, d.VByte = static_cast<uint8_t>(ranged(0, UINT8_MAX)); break;
    case varWord: d.VType = varWord, d.VWord = static_cast<uint16_t>(ranged(0, UINT16_MAX)); break;
    case varLongWord: d.VType = varLongWord, d.VLongWord = static_cast<uint32_t>(ranged(0, UINT32_MAX)); break;
    case varUInt64: d.VType = varUInt64, d.VUInt64 = static_cast<uint64_t>(ranged(0, INT64_MAX)); break;
    default:
      throw EVariantTypeCastError(Format(u"Could not convert variant of type (%s) into type (%s)",
                                         {VarTypeAsText(AValue.VarType()), VarTypeAsText(AVarType)}));
  }
  return Variant::FromVarData(d);
}

// ---------------------------------------------------------------------------
// Variant arrays.

namespace {

const TVarArrayRec& ArrayRecOf(const Variant& A) {
  if (!A.IsArray() || !A.Data().VArray) throw EVariantInvalidArgError(u"Variant is not an array");
  return *A.Data().VArray;
}

// Turns one index per dimension into a position in the flat storage, with the last index varying
// fastest. For bounds 0..1 and 1..3, the indexes (1, 2) give 1 and then 1 * 3 + 1 = 4.
size_t ElementOffset(const TVarArrayRec& rec, const std::vector<Integer>& AIndices) {
  if (AIndices.size() != rec.Bounds.size())
    throw EVariantInvalidArgError(Format(u"Variant array of %d dimensions indexed with %d indexes",
                                         {Integer(rec.Bounds.size()), Integer(AIndices.size())}));
  size_t offset = 0;
  for (size_t i = 0; i < AIndices.size(); ++i) {
    const TVarArrayBound& b = rec.Bounds[i];
    // Subtracted in 64 bits, because a large index and a negative low bound can exceed 32 bits.
    int64_t k = int64_t(AIndices[i]) - b.LowBound;
    if (k < 0 || k >= b.ElementCount) throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    offset = offset * static_cast<size_t>(b.ElementCount) + static_cast<size_t>(k);
  }
  return offset;
}

}  // namespace

Variant VarArrayCreate(const std::vector<Integer>& ABounds, TVarType AVarType) {
  size_t dims = ABounds.size() / 2;
  if (ABounds.size() % 2 != 0 || dims == 0 || (AVarType != varVariant && AVarType != varByte) ||
      (AVarType == varByte && dims != 1))
    throw EVariantArrayCreateError(u"Error creating variant or safe array");
  auto rec = std::make_unique<TVarArrayRec>();
  rec->ElementType = AVarType;
  uint64_t total = 1;
  for (size_t i = 0; i < dims; ++i) {
    // Both bounds are inclusive, so a high bound one below the low one gives a valid empty
    // dimension, while anything lower is refused.
    int64_t count = int64_t(ABounds[2 * i + 1]) - ABounds[2 * i] + 1;
    if (count < 0 || count > INT32_MAX) throw EVariantArrayCreateError(u"Error creating variant or safe array");
    rec->Bounds.push_back({ABounds[2 * i], static_cast<Integer>(count)});
    total *= static_cast<uint64_t>(count);
    // The limit of 2^28 elements is tested after each dimension. A total within it times a count
    // below 2^31 stays below 2^59, so the product cannot wrap before the test.
    if (total > (uint64_t(1) << 28)) throw EVariantArrayCreateError(u"Error creating variant or safe array");
  }
  if (AVarType == varByte) rec->Bytes.assign(static_cast<size_t>(total), 0);
  else rec->Items = new std::vector<Variant>(static_cast<size_t>(total));
  TVarData d{};
  d.VType = varArray | AVarType;
  // The unique_ptr frees the record if an allocation above throws. From here the variant owns it,
  // and nothing between release and FromVarData can throw.
  d.VArray = rec.release();
  return Variant::FromVarData(d);
}

Variant VarArrayOf(const std::vector<Variant>& AItems, Integer ALowBound) {
  auto rec = std::make_unique<TVarArrayRec>();
  rec->ElementType = varVariant;
  rec->Bounds.push_back({ALowBound, static_cast<Integer>(AItems.size())});
  rec->Items = new std::vector<Variant>(AItems);
  TVarData d{};
  d.VType = varArray | varVariant;
  d.VArray = rec.release();
  return Variant::FromVarData(d);
}

Integer VarArrayDimCount(const Variant& A) {
  return A.IsArray() && A.Data().VArray ? static_cast<Integer>(A.Data().VArray->Bounds.size()) : 0;
}

Integer VarArrayLowBound(const Variant& A, Integer ADim) {
  const TVarArrayRec& rec = ArrayRecOf(A);
  if (ADim < 1 || ADim > Integer(rec.Bounds.size())) throw EVariantInvalidArgError(u"Invalid variant array dimension");
  return rec.Bounds[ADim - 1].LowBound;
}

// Dimensions count from 1. An empty dimension has a high bound one below its low bound, so a loop
// from low to high does not run.
Integer VarArrayHighBound(const Variant& A, Integer ADim) {
  const TVarArrayRec& rec = ArrayRecOf(A);
  if (ADim < 1 || ADim > Integer(rec.Bounds.size())) throw EVariantInvalidArgError(u"Invalid variant array dimension");
  // Counted in 64 bits: an array whose last item sits at the largest bound has a high bound
  // of that bound, without passing beyond it on the way.
  return static_cast<Integer>(Int64(rec.Bounds[ADim - 1].LowBound) + rec.Bounds[ADim - 1].ElementCount - 1);
}

Variant VarArrayGet(const Variant& A, const std::vector<Integer>& AIndices) {
  const TVarArrayRec& rec = ArrayRecOf(A);
  size_t k = ElementOffset(rec, AIndices);
  // Items is set for arrays of variants and null for byte arrays, whose element is wrapped as a
  // Byte variant. Either way the caller gets a copy, and changing it leaves the array as it was.
  if (rec.Items) return (*rec.Items)[k];
  TVarData d{};
  d.VType = varByte;
  d.VByte = rec.Bytes[k];
  return Variant::FromVarData(d);
}

void VarArrayPut(Variant& A, const Variant& AValue, const std::vector<Integer>& AIndices) {
  size_t k = ElementOffset(ArrayRecOf(A), AIndices);
  // Our own copy of the value first: an array stored into one of its own elements then
  // shares the array, which is copied below, so no array ever holds itself.
  Variant value = AValue;
  uint8_t byte = 0;
  // The index check and the conversion come before any change, so a bad index or a value that does
  // not fit a Byte leaves the array and its sharing untouched.
  if (A.Data().VArray->ElementType == varByte) byte = VarAsType(value, varByte).Data().VByte;
  // A reference to the variant's own pointer, so that assigning the copy below redirects this
  // variant and no other.
  TVarArrayRec*& rec = A.MutableData().VArray;
  if (rec->RefCount.load() > 1) {
    // Copy on write: the other copies keep their elements.
    auto copy = std::make_unique<TVarArrayRec>();
    copy->ElementType = rec->ElementType;
    copy->Bounds = rec->Bounds;
    copy->Bytes = rec->Bytes;
    if (rec->Items) copy->Items = new std::vector<Variant>(*rec->Items);
    // Another owner may have let go since the count was read, which would make this the last
    // reference; the old record is then deleted here. The offset k stays valid because the copy
    // has the same bounds.
    if (rec->RefCount.fetch_sub(1) == 1) delete rec;
    rec = copy.release();
  }
  if (rec->Items) (*rec->Items)[k] = std::move(value);
  else rec->Bytes[k] = byte;
}
