// Variant: the platform's tagged variant value. Its record TVarData is 24 bytes
// (type tag, three reserved words, 16 bytes of value) as stored values expect.
// Strings and interfaces are held by reference; arrays are shared between copies
// until one of them is written (VarArrayPut copies a shared array first). Byte
// arrays are one-dimensional; arrays of variants have one or more dimensions, each
// with its own bounds. Custom variant types register a handler for copy, clear,
// casts and comparisons. The conversion and operator rules are the table in
// platform/classes/README.md ("Variant rules").
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <atomic>

using TVarType = uint16_t;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varFirstCustom = 0x0100;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

// A shared, reference-counted string payload (the value of varUString/varOleStr).
struct TVarStringRec {
  std::atomic<int32_t> RefCount{1};
  String Value;
};

// One dimension of a variant array.
struct TVarArrayBound {
  Integer LowBound = 0;
  Integer ElementCount = 0;
};

// An array payload (varArray | element type): a one-dimensional byte array, or an
// array of variants of one or more dimensions (elements in row order, the last
// index running fastest).
struct TVarArrayRec {
  std::atomic<int32_t> RefCount{1};
  TVarType ElementType = varByte;
  std::vector<TVarArrayBound> Bounds;  // one entry per dimension
  TBytes Bytes;                        // element type varByte
  std::vector<class Variant>* Items = nullptr;  // element type varVariant
  ~TVarArrayRec();
};

struct TVarData {
  TVarType VType;
  uint16_t Reserved1;
  uint16_t Reserved2;
  uint16_t Reserved3;
  union {
    int16_t VSmallInt;
    int32_t VInteger;
    float VSingle;
    double VDouble;
    int64_t VCurrency;  // scaled by 10000
    double VDate;
    uint16_t VBoolean;  // 0 or 0xFFFF
    int8_t VShortInt;
    uint8_t VByte;
    uint16_t VWord;
    uint32_t VLongWord;
    int64_t VInt64;
    uint64_t VUInt64;
    IInterface* VUnknown;
    TVarStringRec* VUString;
    TVarArrayRec* VArray;
    void* VPointer;
  };
  void* VPointer2;
};
static_assert(sizeof(TVarData) == 24, "TVarData must stay 24 bytes");

NX_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
NX_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
NX_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
NX_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
NX_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError);
NX_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError);

// The operators of the variant rules.
enum class TVarOp : uint8_t {
  opAdd,
  opSubtract,
  opMultiply,
  opDivide,     // "/": always a floating-point quotient
  opIntDivide,  // "div"
  opModulus,    // "mod"
  opShiftLeft,
  opShiftRight,
  opAnd,
  opOr,
  opXor,
  opNegate,
  opNot,
  opCmpEQ,
  opCmpNE,
  opCmpLT,
  opCmpLE,
  opCmpGT,
  opCmpGE,
};

// Handler of a custom variant type (type code >= varFirstCustom, not a string).
class TCustomVariantType {
 public:
  virtual ~TCustomVariantType() = default;
  virtual void Copy(TVarData& dest, const TVarData& source) = 0;  // dest is uninitialised
  virtual void Clear(TVarData& v) = 0;
  // The value as a variant of the type AVarType (a built-in type); dest is
  // uninitialised. The base refuses with EVariantTypeCastError.
  virtual void CastTo(TVarData& dest, const TVarData& source, TVarType AVarType);
  // A comparison with at least one operand of this type (AOp is one of the opCmp...
  // operators). The base refuses with EVariantInvalidOpError.
  virtual bool CompareOp(const TVarData& ALeft, const TVarData& ARight, TVarOp AOp);
  TVarType VarType() const { return fVarType; }

 protected:
  explicit TCustomVariantType(TVarType code) : fVarType(code) {}
  TVarType fVarType;
};
// Registers a handler (kept for the life of the process); returns false when taken.
bool RegisterCustomVariantType(TCustomVariantType* handler);
TCustomVariantType* FindCustomVariantType(TVarType code);

class Variant {
 public:
  Variant() noexcept { fData.VType = varEmpty, fData.VInt64 = 0, Zero(); }
  Variant(const Variant& o);
  Variant(Variant&& o) noexcept : fData(o.fData) { o.fData.VType = varEmpty; }
  ~Variant() { Clear(); }
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;

  Variant(int v) : Variant() { fData.VType = varInteger, fData.VInteger = v; }
  Variant(int64_t v) : Variant() { fData.VType = varInt64, fData.VInt64 = v; }
  Variant(long long v) : Variant(int64_t(v)) {}
  Variant(uint64_t v) : Variant() { fData.VType = varUInt64, fData.VUInt64 = v; }
  Variant(double v) : Variant() { fData.VType = varDouble, fData.VDouble = v; }
  Variant(bool v) : Variant() { fData.VType = varBoolean, fData.VBoolean = v ? 0xFFFF : 0; }
  Variant(const String& v);
  Variant(const char16_t* v) : Variant(String(v ? v : u"")) {}
  Variant(const TIntfPtr<IInterface>& v);

  static Variant Null();
  static Variant FromDate(TDateTime v);
  static Variant FromCurrency(double v);
  static Variant FromBytes(const TBytes& bytes, Integer lowBound = 0);
  // An array of variants (every element Empty) with the given bounds, one pair of
  // low and high bound per dimension.
  static Variant ArrayOfVariants(const std::vector<std::pair<Integer, Integer>>& bounds);
  // Takes a TVarData whose payload references are already counted for us.
  static Variant FromVarData(const TVarData& data) noexcept;

  TVarType VarType() const { return fData.VType; }
  bool IsEmpty() const { return fData.VType == varEmpty; }
  bool IsNull() const { return fData.VType == varNull; }
  bool IsArray() const { return (fData.VType & varArray) != 0; }
  void Clear() noexcept;

  const TVarData& Data() const { return fData; }
  // For custom types: direct access to the record.
  TVarData& MutableData() { return fData; }

  // Conversions by the variant rules; EVariantTypeCastError when impossible.
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  String AsString() const;
  TBytes AsBytes() const;  // byte arrays only
  // Bounds of the first dimension.
  Integer ArrayLowBound() const;
  Integer ArrayHighBound() const;

 private:
  void Zero() { fData.Reserved1 = fData.Reserved2 = fData.Reserved3 = 0, fData.VPointer2 = nullptr; }
  void CopyFrom(const TVarData& src);
  [[noreturn]] void CastError(TVarType to) const;
  Variant CustomCast(TVarType to) const;
  TVarData fData;
};
using OleVariant = Variant;

String VarTypeAsText(TVarType t);

// ---------------------------------------------------------------------------
// The operators and casts of the variant rules (see platform/classes/README.md).

// Arithmetic, logical and shift operators (opAdd .. opXor).
Variant VarBinaryOp(const Variant& ALeft, const Variant& ARight, TVarOp AOp);
// opNegate and opNot.
Variant VarUnaryOp(const Variant& AValue, TVarOp AOp);
// The comparisons opCmpEQ .. opCmpGE.
bool VarCompareOp(const Variant& ALeft, const Variant& ARight, TVarOp AOp);

// The integer rules of the operators, in one place: VarBinaryOp and VarCompareOp follow
// them, and a caller that holds two integers already (the script engine's in-place
// statements) takes the same road through them.
//   +, - or * (opAdd, opSubtract, opMultiply) of two integers; false when the result
//   leaves 64 bits (the operators raise EVariantOverflowError then).
inline bool VarIntegerArith(TVarOp AOp, int64_t ALeft, int64_t ARight, int64_t& AResult) {
  return !(AOp == TVarOp::opAdd        ? __builtin_add_overflow(ALeft, ARight, &AResult)
           : AOp == TVarOp::opSubtract ? __builtin_sub_overflow(ALeft, ARight, &AResult)
                                       : __builtin_mul_overflow(ALeft, ARight, &AResult));
}
//   An integer result is an Integer when it fits 32 bits and no operand was of a 64-bit
//   or unsigned 32-bit type (AWide), else an Int64.
inline bool VarIntegerFitsInteger(int64_t AValue, bool AWide) {
  return !AWide && AValue >= INT32_MIN && AValue <= INT32_MAX;
}
inline Variant VarIntegerResult(int64_t AValue, bool AWide) {
  return VarIntegerFitsInteger(AValue, AWide) ? Variant(static_cast<int>(AValue)) : Variant(AValue);
}
//   Whether the comparison AOp (opCmpEQ .. opCmpGE) holds for operands in the order
//   AOrder (negative, 0, positive), and for two integers.
inline bool VarOrderHolds(int AOrder, TVarOp AOp) {
  switch (AOp) {
    case TVarOp::opCmpEQ: return AOrder == 0;
    case TVarOp::opCmpNE: return AOrder != 0;
    case TVarOp::opCmpLT: return AOrder < 0;
    case TVarOp::opCmpLE: return AOrder <= 0;
    case TVarOp::opCmpGT: return AOrder > 0;
    default: return AOrder >= 0;
  }
}
inline bool VarIntegerCompare(TVarOp AOp, int64_t ALeft, int64_t ARight) {
  return VarOrderHolds(ALeft < ARight ? -1 : ALeft > ARight ? 1 : 0, AOp);
}
// The value converted to the built-in type AVarType (varEmpty, varNull, the number
// types, varBoolean, varDate, varCurrency and the string types).
Variant VarAsType(const Variant& AValue, TVarType AVarType);

// ---------------------------------------------------------------------------
// Variant arrays. A non-array argument raises EVariantInvalidArgError; an index
// outside the bounds EVariantBadIndexError.

// Element types varVariant (any number of dimensions) and varByte (one dimension).
// ABounds holds low and high bound per dimension; a high bound below the low bound
// minus one raises EVariantArrayCreateError.
Variant VarArrayCreate(const std::vector<Integer>& ABounds, TVarType AVarType);
// A one-dimensional array of variants holding AItems, from ALowBound on.
Variant VarArrayOf(const std::vector<Variant>& AItems, Integer ALowBound = 0);
Integer VarArrayDimCount(const Variant& A);
Integer VarArrayLowBound(const Variant& A, Integer ADim);   // ADim is 1-based
Integer VarArrayHighBound(const Variant& A, Integer ADim);
// The element at the indexes (one per dimension; another count raises
// EVariantInvalidArgError). A byte element is returned as a varByte variant.
Variant VarArrayGet(const Variant& A, const std::vector<Integer>& AIndices);
// Stores the value into the element; an array shared with other copies is copied
// first, so the other copies keep their elements.
void VarArrayPut(Variant& A, const Variant& AValue, const std::vector<Integer>& AIndices);
