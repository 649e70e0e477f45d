/*
 * Keeps named, typed values as a tree of nodes: a node has a name, a kind, a value and member
 * nodes, and its typed getters and setters convert the value or raise. Nodes are made from a class
 * or a data type and added as members. Streaming, copying, exchanging, comparing and hashing are
 * written once in the base and reach the value through hooks that the value classes fill in. Lists
 * add searching, a compact form for rows and a leading byte that tells the two stream forms apart.
 * Helpers for string lists and variants close the unit.
 */
#include "base/lib/Core/uParams.h"

#include "base/lib/Core/uCoreFunc.h"
#include "nx/zud/ZUDBuffer.h"
#include "nx/zud/iFormatSettings.h"
#include "nx/zud/iGenericsSpecializedCollectionsFactory.h"
#include "nx/zud/iZUDBools.h"
#include "nx/zud/iZUDGuid.h"
#include "nx/zud/iZUDStringConvert.h"
#include "nx/zud/uError.h"
#include "nx/zud/uNRLInterfacedObject.h"
#include "nx/zud/uVariantARC.h"
#include "platform/CodePages.h"
#include "platform/Collation.h"
#include "platform/DateUtils.h"

#include <cmath>
#include <cstring>
#include <functional>

// Runs parallel to DataTypeCaptions, position by position: entry 3 is dtInteger here and "Celé
// číslo" there. A type added to one table has to go to the same place in the other.
const char16_t* const DataTypeNames[cNxDataTypeCount] = {
    u"dtUnknown", u"dtString",   u"dtSmallint", u"dtInteger", u"dtWord",        u"dtBoolean", u"dtFloat",
    u"dtCurrency", u"dtBCD",     u"dtDate",     u"dtTime",    u"dtDateTime",    u"dtBytes",   u"dtVarBytes",
    u"dtAutoInc", u"dtBlob",     u"dtMemo",     u"dtGraphic", u"dtFmtMemo",     u"dtTypedBinary",
    u"dtCursor",  u"dtGuid",     u"dtList",     u"dtObject",  u"dtInterface",   u"dtInt64"};
// Several types share a caption (dtSmallint, dtInteger and dtWord are all "Celé číslo"), so a
// caption cannot be turned back into its type.
const char16_t* const DataTypeCaptions[cNxDataTypeCount] = {
    u"Neznámy", u"Znaky",    u"Celé číslo", u"Celé číslo", u"Celé číslo", u"Áno/Nie",  u"Číslo",
    u"Peniaze", u"BCD",      u"Dátum",      u"Čas",        u"Dátum",      u"Bytes",    u"VarBytes",
    u"AutoInc", u"Dáta",     u"Poznámka",   u"Grafika",    u"Poznámka",   u"Dáta",     u"Cursor",
    u"GUID",    u"Zoznam",   u"Objekt",     u"Interface",  u"Celé číslo 64 bitové"};
const char16_t* const ParamKindNames[cNxParamKindCount] = {u"pkUnknown", u"pkInput", u"pkOutput",
                                                           u"pkInputOutput", u"pkResult"};
const char16_t* const ParamKindCaptions[cNxParamKindCount] = {u"Unknown", u"Input", u"Output", u"Input/Output",
                                                              u"Result"};

const char16_t* const SNxNotSupported = u"Funkcia nie je podporovaná";
const char16_t* const SNxParamAssign = u"Chyba v priradení parametra";
const char16_t* const SNxParamDataType = u"Nepodporovaný typ dát parametra";
// The placeholders are numbered: 0 is the method, 1 the parameter's name, 2 the value. The
// argument lists at the throws have to keep this order.
const char16_t* const SNxParamInt64ToInteger =
    u"Metóda %0:s:\r\nDo parametra \"%1:s\" nie je možné zapísať hodnotu typu \"Int64\", ktorá obsahuje väčšiu "
    u"hodnotu, ako sa vojde do typu Integer (%2:d).";
const char16_t* const SNxParamReadAsInteger =
    u"Metóda %0:s:\r\nDáta v parametri \"%1:s\" nie je možné čítať ako typ \"Integer\", dáta sú typu \"Int64\" a "
    u"obsahujú väčšiu hodnotu, ako sa vojde do typu Integer (%2:d).";
// Takes the value as text, unlike the two Int64 messages, because it also reports floats and
// currencies; RaiseRange therefore expects a value already formatted.
const char16_t* const SNxParamValueOutOfRange =
    u"Metóda %0:s:\r\nHodnota %2:s v parametri \"%1:s\" sa nevojde do cieľového typu.";
const char16_t* const SNxNotValidParameter = u"NotValidParameter";

namespace {

const String kParamLineBreak = u"\r\n";

// These numbers end up in stored data: SaveRowsToStream writes the id of a column's class and
// LoadRowsFromStream finds the class by it. Changing or reusing a number makes older streams
// unreadable or gives them nodes of another class. Object and interface nodes get no id here.
void RegisterParameterClasses() {
  RegisterPersistentClass(1, PersistentClassOf<TNxParameters>());
  RegisterPersistentClass(2, PersistentClassOf<TNxStringParameter>());
  RegisterPersistentClass(3, PersistentClassOf<TNxBooleanParameter>());
  RegisterPersistentClass(4, PersistentClassOf<TNxIntegerParameter>());
  RegisterPersistentClass(5, PersistentClassOf<TNxFloatParameter>());
  RegisterPersistentClass(6, PersistentClassOf<TNxCurrencyParameter>());
  RegisterPersistentClass(7, PersistentClassOf<TNxDateTimeParameter>());
  RegisterPersistentClass(26, PersistentClassOf<TNxGuidParameter>());
  RegisterPersistentClass(27, PersistentClassOf<TNxRawParameter>());
  RegisterPersistentClass(28, PersistentClassOf<TNxBytesParameter>());
  RegisterPersistentClass(29, PersistentClassOf<TNxVarBytesParameter>());
  RegisterPersistentClass(30, PersistentClassOf<TNxMemoParameter>());
  RegisterPersistentClass(31, PersistentClassOf<TNxFmtMemoParameter>());
  RegisterPersistentClass(32, PersistentClassOf<TNxGraphicParameter>());
  RegisterPersistentClass(33, PersistentClassOf<TNxTypedBinaryParameter>());
  RegisterPersistentClass(34, PersistentClassOf<TNxCursorParameter>());
  RegisterPersistentClass(66, PersistentClassOf<TNxWordParameter>());
  RegisterPersistentClass(67, PersistentClassOf<TNxSmallIntParameter>());
  RegisterPersistentClass(68, PersistentClassOf<TNxDateParameter>());
  RegisterPersistentClass(69, PersistentClassOf<TNxTimeParameter>());
  RegisterPersistentClass(61469, PersistentClassOf<TNxParameter>());
  RegisterPersistentClass(61470, PersistentClassOf<TNxInt64Parameter>());
}

// The registration runs as a side effect of initialising this constant; the comma expression
// merely supplies its value.
const bool gRegistered = (RegisterParameterClasses(), true);

// Lets a unique_ptr free a node through TObject::Free. Nodes are held this way while they are
// being built, so an exception frees them, and release() hands them over once they are complete.
struct TParamFree {
  void operator()(TObject* o) const { TObject::Free(o); }
};
template <class T>
using TOwned = std::unique_ptr<T, TParamFree>;

TFormatSettings ThreadFS() { return ZUDFormatSettings::New(); }

[[noreturn]] void RaiseRange(const char16_t* AMethod, const String& AName, const String& AValueText) {
  throw NxError::CreateFmt(cNxErrParamRange, SNxParamValueOutOfRange, esFatal, {String(AMethod), AName, AValueText});
}

// The double truncated toward zero; 12200 when it does not fit the range.
Int64 CheckedTrunc(double AValue, Int64 AMin, Int64 AMax, const char16_t* AMethod, const String& AName) {
  double t = std::trunc(AValue);
  // Written as a negated "is inside" test so that NaN, for which both comparisons are false, is
  // refused as well. INT64_MAX becomes 2^63 when converted to double, so exactly 2^63 would pass
  // the first test; the second part stops it. For the Integer range 2147483647.9 is cut to
  // 2147483647 and passes, while 2147483648.0 raises.
  if (!(t >= static_cast<double>(AMin) && t <= static_cast<double>(AMax)) ||
      (AMax == INT64_MAX && t >= 9223372036854775808.0))
    RaiseRange(AMethod, AName, FloatToStr(AValue, TFormatSettings::Invariant()));
  return static_cast<Int64>(t);
}

// The double rounded to the nearest whole number, ties to even; 12200 outside Int64.
Int64 CheckedRoundEven(double AValue, const char16_t* AMethod, const String& AName) {
  // nearbyint follows the current rounding mode, and ties go to even under the default one: 2.5
  // gives 2 and 3.5 gives 4.
  double r = std::nearbyint(AValue);
  // The upper bound is exclusive because 2^63 exists as a double but not as an Int64. The negation
  // catches NaN here too.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    RaiseRange(AMethod, AName, FloatToStr(AValue, TFormatSettings::Invariant()));
  return static_cast<Int64>(r);
}

// Copies the smaller of the two sizes and leaves the rest of the target alone: an 8-byte value put
// into a 4-byte buffer delivers its first four bytes. Callers that fill a value from outside data
// therefore zero their buffer first.
void PutBytes(void* AData, Integer ASize, const void* ASource, Integer ASourceSize) {
  if (AData && ASize > 0 && ASourceSize > 0) std::memcpy(AData, ASource, static_cast<size_t>(std::min(ASize, ASourceSize)));
}

// Starts from a zeroed value, so a null pointer yields zero and a buffer that is too short leaves
// the remaining bytes zero.
template <class T>
T TakeValue(const void* AData, Integer ASize) {
  T v{};
  if (AData && ASize > 0) std::memcpy(&v, AData, static_cast<size_t>(std::min<Integer>(ASize, sizeof(T))));
  return v;
}

// The first three fields go out lowest byte first and the last eight bytes as they stand: D1 =
// 0x01020304 becomes 04 03 02 01. Data buffers, streams and hashes share this layout, and
// BytesToGuid has to stay its exact inverse.
void GuidToBytes(const TGUID& G, Byte* B) {
  for (int i = 0; i < 4; ++i) B[i] = static_cast<Byte>(G.D1 >> (8 * i));
  B[4] = static_cast<Byte>(G.D2), B[5] = static_cast<Byte>(G.D2 >> 8);
  B[6] = static_cast<Byte>(G.D3), B[7] = static_cast<Byte>(G.D3 >> 8);
  for (int i = 0; i < 8; ++i) B[8 + i] = G.D4[i];
}

TGUID BytesToGuid(const Byte* B) {
  TGUID G;
  G.D1 = uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
  G.D2 = static_cast<uint16_t>(B[4] | B[5] << 8);
  G.D3 = static_cast<uint16_t>(B[6] | B[7] << 8);
  for (int i = 0; i < 8; ++i) G.D4[i] = B[8 + i];
  return G;
}

// The hash so far is the start value for the next block, so the order of the calls matters. An
// empty block changes the hash too, since NxHashLittle then returns 0xdeadbeef plus the start
// value.
void HashBytes(uint32_t& Hash, const void* AData, size_t ALength) { Hash = NxHashLittle(AData, ALength, Hash); }

// Each UTF-16 unit is split by hand into low and high byte, so the result does not depend on the
// machine's byte order: "A" is hashed as 41 00.
void HashText(uint32_t& Hash, StringView AText) {
  TBytes b(AText.size() * 2);
  for (size_t i = 0; i < AText.size(); ++i) b[2 * i] = Byte(AText[i]), b[2 * i + 1] = Byte(AText[i] >> 8);
  HashBytes(Hash, b.data(), b.size());
}

template <class T>
T& SameClass(TNxParameter& AOther) {
  // The reference cast throws std::bad_cast when the other node is not a T, so the values of
  // unlike classes are not swapped.
  return dynamic_cast<T&>(AOther);
}

// Upper case by the full Unicode rules, for the fast finder's keys.
class TNxFastFindImpl : public TInterfaced<TNRLInterfacedObject, TNxParameters::INxFastFind> {
 public:
  TNxFastFindImpl() : fSortedParams(CFxSpecializedCollectionsFactory<TNxParameter*>::NewCaseInsensitiveDictionary()) {}
  void Add(TNxParameter* AParam) { fSortedParams->Add(AParam->Name(), AParam); }
  bool TryFind(const String& AName, TNxParameter*& AParam) override {
    return fSortedParams->TryGetValue(AName, AParam);
  }

 private:
  TIntfPtr<INxDictionary<String, TNxParameter*>> fSortedParams;
};

}  // namespace

// ---------------------------------------------------------------------------
// lookup3

namespace {
// k has to lie between 1 and 31. With 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
inline uint32_t Rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
// Runs once for each full block of 12 bytes that still has bytes after it. The steps and rotation
// counts are those of lookup3; altering one changes the hash of longer keys.
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}
// Scrambles the last block so that its bytes affect the whole of c, which is the word returned.
inline void Final(uint32_t& a, uint32_t& b, uint32_t& c) {
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}
}  // namespace

uint32_t NxHashLittle(const void* AKey, size_t ALength, uint32_t AInitVal) {
  const Byte* k = static_cast<const Byte*>(AKey);
  uint32_t a, b, c;
  // The length is part of the start value, so keys that differ only in trailing zero bytes start
  // from different states.
  a = b = c = 0xdeadbeef + static_cast<uint32_t>(ALength) + AInitVal;
  // Puts a word together from single bytes, which keeps the result independent of byte order and
  // lets the key start at an unaligned address.
  auto word = [&](size_t i) {
    return uint32_t(k[i]) | uint32_t(k[i + 1]) << 8 | uint32_t(k[i + 2]) << 16 | uint32_t(k[i + 3]) << 24;
  };
  // The test is "more than 12", so a full last block is left for the switch and Final. 24 bytes
  // take one round and then case 12; 25 bytes take two rounds and then case 1.
  while (ALength > 12) {
    a += word(0);
    b += word(4);
    c += word(8);
    Mix(a, b, c);
    ALength -= 12;
    k += 12;
  }
  // Enters at the number of bytes left and falls through down to byte 0. With 5 bytes left, b
  // receives k[4], a receives k[3] to k[0], and c stays as it is.
  switch (ALength) {
    case 12: c += uint32_t(k[11]) << 24; [[fallthrough]];
    case 11: c += uint32_t(k[10]) << 16; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    // Reached only by an empty key, since the loop leaves 1 to 12 bytes of a longer one. The start
    // state is returned without the final scrambling.
    case 0: return c;
  }
  Final(a, b, c);
  return c;
}

// ---------------------------------------------------------------------------
// TNxParameter: creation, names, members

void TNxParameter::NotSupported() const {
  // Has to leave by an exception: the base getters further down have no return statement and rely
  // on it.
  throw NxError::Create(cNxErrNotSupported, SNxNotSupported, esFatal);
}

// Only the class and the name are taken over; Clone fills in the rest through Assign. The caller
// owns the new node.
TNxParameter* TNxParameter::CreateSameParam(const String& AName) const {
  TNxParameter* p = CreateSame();
  p->FName = AName;
  return p;
}

TNxParameter* TNxParameter::CreateFromClass(const TNxParameterClass& AClass, const String& AName) {
  NX_ASSERT(AClass.Create != nullptr, u"uParams: no parameter class");
  TOwned<TNxPersistent> obj(AClass.Create());
  auto* p = dynamic_cast<TNxParameter*>(obj.get());
  // obj still owns the instance at this point, so an object that turns out not to be a parameter
  // is freed when the exception leaves.
  if (!p) throw EInvalidCast(u"Invalid class typecast");
  // The guard lets go only after the cast has succeeded; p points to the same object and now
  // belongs to the caller.
  obj.release();
  p->FName = AName;
  return p;
}

TNxParameter* TNxParameter::CreateFromDataType(TNxDataType ADataType, const String& AName) {
  switch (ADataType) {
    case dtString: return CreateParam<TNxStringParameter>(AName);
    case dtSmallint: return CreateParam<TNxSmallIntParameter>(AName);
    case dtInteger: return CreateParam<TNxIntegerParameter>(AName);
    case dtWord: return CreateParam<TNxWordParameter>(AName);
    case dtBoolean: return CreateParam<TNxBooleanParameter>(AName);
    case dtFloat: return CreateParam<TNxFloatParameter>(AName);
    case dtCurrency: return CreateParam<TNxCurrencyParameter>(AName);
    case dtDate: return CreateParam<TNxDateParameter>(AName);
    case dtTime: return CreateParam<TNxTimeParameter>(AName);
    case dtDateTime: return CreateParam<TNxDateTimeParameter>(AName);
    case dtBytes: return CreateParam<TNxBytesParameter>(AName);
    // dtBlob has no class of its own and shares the one for dtVarBytes. GetOrCreateParam has to
    // allow for this when it searches by type.
    case dtVarBytes:
    case dtBlob: return CreateParam<TNxVarBytesParameter>(AName);
    case dtMemo: return CreateParam<TNxMemoParameter>(AName);
    case dtGraphic: return CreateParam<TNxGraphicParameter>(AName);
    case dtFmtMemo: return CreateParam<TNxFmtMemoParameter>(AName);
    case dtTypedBinary: return CreateParam<TNxTypedBinaryParameter>(AName);
    case dtCursor: return CreateParam<TNxCursorParameter>(AName);
    case dtGuid: return CreateParam<TNxGuidParameter>(AName);
    case dtList: return CreateParam<TNxParameters>(AName);
    case dtObject: return CreateParam<TNxObjectParameter>(AName);
    case dtInterface: return CreateParam<TNxInterfaceParameter>(AName);
    case dtInt64: return CreateParam<TNxInt64Parameter>(AName);
    // dtUnknown, dtBCD and dtAutoInc end up here, as no node class serves them.
    default: throw NxError::Create(cNxErrParamDataType, SNxParamDataType, esFatal);
  }
}

// A name may carry a caption after its first equals sign: "Code=Order number" has the name part
// "Code" and the caption "Order number". Without the sign the whole text serves as both.
String TNxParameter::ParamNameCap() const {
  size_t p = FName.find(u'=');
  return p == String::npos ? FName : FName.substr(0, p);
}

void TNxParameter::SetParamNameCap(const String& AValue) {
  size_t p = FName.find(u'=');
  // Only the part before the sign is replaced: setting "Nr" on "Code=Order number" gives "Nr=Order
  // number".
  FName = p == String::npos ? AValue : AValue + FName.substr(p);
}

String TNxParameter::Caption() const {
  size_t p = FName.find(u'=');
  return p == String::npos ? FName : FName.substr(p + 1);
}

void TNxParameter::SetCaption(const String& AValue) {
  size_t p = FName.find(u'=');
  // Without a sign the caption is appended, so "Code" becomes "Code=Total". Otherwise everything
  // after the first sign is replaced, even when the old caption contained further equals signs.
  FName = p == String::npos ? FName + u"=" + AValue : FName.substr(0, p + 1) + AValue;
}

// Null for a member that is not a parameter, which is why the loops in this unit test each result.
// ParamByName passes on index -1 for an unknown name and relies on null in that case as well.
TNxParameter* TNxParameter::Params(Integer Index) const { return dynamic_cast<TNxParameter*>(Member(Index)); }

TNxParameters* TNxParameter::AsList() { return dynamic_cast<TNxParameters*>(this); }

// Add takes the node over. The returned pointer is for filling it in and must not be freed by the
// caller.
TNxParameter* TNxParameter::New(const TNxParameterClass& AClass, const String& AName) {
  TNxParameter* p = CreateFromClass(AClass, AName);
  Add(p);
  return p;
}

TNxParameter* TNxParameter::NewFromDataType(TNxDataType ADataType, const String& AName) {
  TNxParameter* p = CreateFromDataType(ADataType, AName);
  NX_ASSERT(p != nullptr, u"uParams: NewFromDataType");
  Add(p);
  return p;
}

TNxParameter* TNxParameter::GetOrCreateParam(TNxDataType ADataType, const String& AName) {
  // A node created for dtBlob reports dtVarBytes. If the search used dtBlob itself, it would find
  // nothing and each call would add one more node.
  TNxDataType served = ADataType == dtBlob ? dtVarBytes : ADataType;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* p = Params(i);
    // Name and type must both fit. A member with the same name but another type is left alone and
    // a second node of that name is added; ParamByName then finds whichever comes first.
    if (p && p->DataType() == served && SameText(p->FName, AName)) return p;
  }
  return NewFromDataType(ADataType, AName);
}

Integer TNxParameter::IndexOfName(const String& AParamName) const {
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* p = Params(i);
    // Compares the whole stored name, caption included, ignoring case: "Code" does not find
    // "Code=Order number", whereas ParamByNameCap does. With duplicates the first one wins.
    if (p && SameText(p->FName, AParamName)) return i;
  }
  return -1;
}

TNxParameter* TNxParameter::ParamByName(const String& AName) const { return Params(IndexOfName(AName)); }

TNxParameter* TNxParameter::ParamByNameCap(const String& AName) const {
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* p = Params(i);
    if (p && SameText(p->ParamNameCap(), AName)) return p;
  }
  return nullptr;
}

Integer TNxParameter::IndexOf(const TNxParameter* AParameter) const { return IndexOfMember(AParameter); }

// The default stands in for a missing parameter only, not for a value that cannot be converted. A
// string node "abc" asked for as Integer gives 0 and not ADefault, and a node that does not serve
// the type raises.
#define NX_PARAM_AS(Result, Func, Getter, ArgType)                         \
  Result TNxParameter::Func(const String& AName, ArgType ADefault) const { \
    TNxParameter* p = ParamByName(AName);                                  \
    return p ? p->Getter() : ADefault;                                     \
  }
NX_PARAM_AS(bool, ParamAsBoolean, GetAsBoolean, bool)
NX_PARAM_AS(Currency, ParamAsCurrency, GetAsCurrency, Currency)
NX_PARAM_AS(TDateTime, ParamAsDateTime, GetAsDateTime, TDateTime)
NX_PARAM_AS(double, ParamAsFloat, GetAsFloat, double)
NX_PARAM_AS(TGUID, ParamAsGUID, GetAsGuid, const TGUID&)
NX_PARAM_AS(Integer, ParamAsInteger, GetAsInteger, Integer)
NX_PARAM_AS(Int64, ParamAsInt64, GetAsInt64, Int64)
NX_PARAM_AS(String, ParamAsString, GetAsString, const String&)
NX_PARAM_AS(Variant, ParamAsVariant, GetAsVariant, const Variant&)
NX_PARAM_AS(TObject*, ParamAsObject, GetAsObject, TObject*)
NX_PARAM_AS(TIntfPtr<IInterface>, ParamAsInterface, GetAsInterface, const TIntfPtr<IInterface>&)
#undef NX_PARAM_AS

// The typed properties the base serves none of.
bool TNxParameter::GetAsBoolean() const { NotSupported(); }
Currency TNxParameter::GetAsCurrency() const { NotSupported(); }
TDateTime TNxParameter::GetAsDateTime() const { NotSupported(); }
double TNxParameter::GetAsFloat() const { NotSupported(); }
TGUID TNxParameter::GetAsGuid() const { NotSupported(); }
Integer TNxParameter::GetAsInteger() const { NotSupported(); }
Int64 TNxParameter::GetAsInt64() const { NotSupported(); }
String TNxParameter::GetAsString() const { NotSupported(); }
Variant TNxParameter::GetAsVariant() const { NotSupported(); }
String TNxParameter::GetAsHex() const { NotSupported(); }
TObject* TNxParameter::GetAsObject() const { NotSupported(); }
TIntfPtr<IInterface> TNxParameter::GetAsInterface() const { NotSupported(); }
TBytes TNxParameter::GetAsBytes() const { NotSupported(); }
void TNxParameter::SetAsBoolean(bool) { NotSupported(); }
void TNxParameter::SetAsCurrency(Currency) { NotSupported(); }
void TNxParameter::SetAsDateTime(TDateTime) { NotSupported(); }
void TNxParameter::SetAsFloat(double) { NotSupported(); }
void TNxParameter::SetAsGuid(const TGUID&) { NotSupported(); }
void TNxParameter::SetAsInteger(Integer) { NotSupported(); }
void TNxParameter::SetAsInt64(Int64) { NotSupported(); }
void TNxParameter::SetAsString(const String&) { NotSupported(); }
void TNxParameter::SetAsVariant(const Variant&) { NotSupported(); }
void TNxParameter::SetAsHex(const String&) { NotSupported(); }
void TNxParameter::SetAsObject(TObject*) { NotSupported(); }
void TNxParameter::SetAsInterface(const TIntfPtr<IInterface>&) { NotSupported(); }
void TNxParameter::SetAsBytes(const TBytes&) { NotSupported(); }

// Asks for the size first and then has GetData fill a buffer of that length, so DataSize and
// GetData of a class have to agree. If GetData delivers less, the tail stays zero.
TBytes TNxParameter::DataBytes() const {
  TBytes b(static_cast<size_t>(DataSize()));
  if (!b.empty()) GetData(b.data(), static_cast<Integer>(b.size()));
  return b;
}

// ---------------------------------------------------------------------------
// Streaming

void TNxParameter::ReadData(TNxReader* Reader) {
  // The order is name, kind, members, value, and WriteData has to write the same order. The fields
  // have no marks in the stream, so a swapped step would misread all that follows.
  FName = Reader->ReadString();
  Byte kind;
  Reader->Read(&kind, 1);
  FKind = static_cast<TNxParamKind>(kind);
  ReadMembers(Reader);
  ReadDataOnly(Reader);
}

void TNxParameter::WriteData(TNxWriter* Writer) {
  Writer->WriteString(FName);
  // Copied into a Byte so that exactly one byte is written, whatever the width of the enum;
  // ReadData reads one byte back.
  Byte kind = FKind;
  Writer->Write(&kind, 1);
  WriteMembers(Writer);
  WriteDataOnly(Writer);
}

void TNxParameter::ExchangeContent(TNxPersistent& AOther) {
  TNxHierarchicalPersistent::ExchangeContent(AOther);
  auto& other = dynamic_cast<TNxParameter&>(AOther);
  std::swap(FName, other.FName);
  std::swap(FKind, other.FKind);
  // The value is swapped by the class itself, which casts the other node to its own type. Both
  // nodes therefore have to be of a fitting class.
  ExchangeValue(other);
}

void TNxParameter::SaveToFile(const String& AName) {
  TNxVariantStream stream;
  stream.WriteObject(this);
  stream.SaveToFile(AName);
}

void TNxParameter::LoadFromFile(const String& AName) {
  TNxVariantStream stream;
  stream.LoadFromFile(AName);
  // The stream is rewound so that LoadFromStream starts at the first byte wherever loading the
  // file left the position.
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

// ---------------------------------------------------------------------------
// Copying and comparison

void TNxParameter::Assign(TNxPersistent* Source) {
  // Without a source just the value is cleared; the name and the kind stay.
  if (!Source) {
    ClearData();
    return;
  }
  auto* src = dynamic_cast<TNxParameter*>(Source);
  // Object and interface nodes are refused as a source because their values are references; those
  // classes have an Assign of their own.
  if (!src || dynamic_cast<TNxObjectParameter*>(src) || dynamic_cast<TNxInterfaceParameter*>(src))
    throw NxError::Create(cNxErrParamAssign, SNxParamAssign, esFatal);
  // Has to come before ClearMembers, which would otherwise remove the very members that are about
  // to be cloned.
  if (src == this) return;
  // The value, through the typed value; a node without a value clears it.
  if (typeid(*src) == typeid(TNxParameter) || typeid(*src) == typeid(TNxParameters))
    ClearData();
  else
    AssignValue(src);
  // The source is still read after this point, so it must not be one of this node's own members.
  // The new members are clones, so later changes in one tree do not reach the other.
  ClearMembers();
  for (Integer i = 0; i < src->Count(); ++i)
    if (TNxParameter* m = src->Params(i)) Add(m->Clone());
  FKind = src->FKind;
  // The name is copied as well, caption and letter case included, so a node that should keep its
  // own name has to be renamed afterwards.
  FName = src->FName;
}

TNxParameter* TNxParameter::Clone() const {
  // The guard frees a half-filled copy if Assign raises. The const_cast below is there because
  // Assign takes a non-const source, which it only reads.
  TOwned<TNxParameter> p(CreateSameParam(FName));
  p->Assign(const_cast<TNxParameter*>(this));
  return p.release();
}

bool TNxParameter::IsSame(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  if (!AParam) return false;
  // Only the normalized comparison lets different types meet: a float 1.5 and a currency 1.5 both
  // give the same point-separated text and count as equal when asked from the float node.
  if (DataType() != AParam->DataType() && ACompareKind != ckNormalized) return false;
  return IsSameValue(AParam, ACompareKind) && IsSameMembers(AParam, ACompareKind);
}

bool TNxParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  // A list has no value of its own; its members decide, and IsSame compares them separately.
  if (DataType() == dtList) return true;
  // A structure comparison ignores the value and compares the name, here with regard to letter
  // case.
  if (ACompareKind == ckStructure) return FName == AParam->FName;
  // Comparing the sizes first avoids building two byte buffers when they cannot be equal.
  return DataSize() == AParam->DataSize() && DataBytes() == AParam->DataBytes();
}

bool TNxParameter::IsSameMembers(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  if (Count() != AParam->Count()) return false;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    if (!m) return false;
    // A structure comparison pairs members by position, the others by name. So A, B and B, A are
    // the same lists in a basic comparison but not in a structural one. A missing partner is null,
    // for which IsSame returns false.
    TNxParameter* partner = ACompareKind == ckStructure ? AParam->Params(i) : AParam->ParamByName(m->FName);
    if (!m->IsSame(partner, ACompareKind)) return false;
  }
  return true;
}

// Two null lists count as different: A has to exist, and IsSame refuses a null B.
bool IsSameParams(const TNxParameter* A, const TNxParameter* B) { return A && A->IsSame(B, ckBasic); }

// ---------------------------------------------------------------------------
// Texts and hash

String TNxParameter::Text() const {
  String s;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    if (!m) continue;
    // Only lists are opened up, and no semicolon follows the bracket: a list L holding A = x,
    // followed by B = 5, gives "L=(A=x;)B=5;". Members below a node that is not a list do not
    // appear.
    if (m->DataType() == dtList)
      s += m->FName + u"=(" + m->Text() + u")";
    else
      s += m->FName + u"=" + m->GetAsString() + u";";
  }
  return s;
}

String TNxParameter::TotalText() const {
  String s;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    if (!m) continue;
    s += m->FName + u"=" + m->GetAsString() + u";" + kParamLineBreak;
    // Unlike Text, this descends into every member that has members of its own, whatever its type.
    // A = x with a member B = 1 gives "A=x;", a line break, " (B=1;", another line break and ")".
    if (m->Count() > 0) s += u" (" + m->TotalText() + u")";
  }
  return s;
}

String TNxParameter::GetAsSQLString() const {
  switch (DataType()) {
    case dtString:
    case dtBoolean:
    case dtGuid:
      return u"'" + GetAsString() + u"'";
    case dtSmallint:
    case dtInteger:
    case dtWord:
      return GetAsString();
    case dtFloat:
    case dtCurrency:
    case dtDate:
    case dtTime:
    case dtDateTime:
      // Dates go out as their day number with a decimal point, independent of the thread's format
      // settings: day 45000 at noon is 45000.5.
      return FloatToStrDot(GetAsFloat());
    default:
      return String();
  }
}

void TNxParameter::UpdateHash(uint32_t& Hash) const {
  // Name, kind, members and value are chained in this order, so the hash depends on the order of
  // the members and on letter case. IsSame can pair members by name, so lists it calls equal may
  // still have different hashes.
  HashText(Hash, FName);
  Byte kind = FKind;
  HashBytes(Hash, &kind, 1);
  if (dynamic_cast<const TNxParameters*>(this))
    for (Integer i = 0; i < Count(); ++i)
      if (TNxParameter* m = Params(i)) m->UpdateHash(Hash);
  HashValue(Hash);
}

// ---------------------------------------------------------------------------
// TNxParameters

bool TNxParametersEnumerator::MoveNext() {
  // Count is asked again at each step, so members appended during the walk are still visited. At
  // the end the index stays on the last member.
  if (fIndex < fList->Count() - 1) {
    ++fIndex;
    return true;
  }
  return false;
}

TNxParameters* TNxParameters::Clone() const { return static_cast<TNxParameters*>(TNxParameter::Clone()); }

namespace {
// Searches depth first, in member order. AOrder says how many matches to pass over: with members X
// and G(X) and AOrder 1, the first X lowers it to 0 and the X inside G is returned.
TNxParameter* FindRecursive(const TNxParameter* AList, const String& AName, Integer& AOrder) {
  for (Integer i = 0; i < AList->Count(); ++i) {
    TNxParameter* m = AList->Params(i);
    if (!m) continue;
    // Letter case counts here, unlike in ParamByName. The members of a node whose own name matches
    // are not searched.
    if (m->Name() == AName) {
      if (AOrder == 0) return m;
      --AOrder;
    } else {
      Integer order = AOrder;  // the recursion's own decrements do not come back
      if (TNxParameter* r = FindRecursive(m, AName, order)) return r;
    }
  }
  return nullptr;
}
}  // namespace

TNxParameter* TNxParameters::FindParamRecursive(const String& AName, Integer AOrder) const {
  return FindRecursive(this, AName, AOrder);
}

// The finder is a snapshot holding plain pointers. Members added later are not in it, a renamed
// one is still found under its old name, and one that has been deleted must not be used through
// it.
TIntfPtr<TNxParameters::INxFastFind> TNxParameters::FastFind() const {
  TIntfPtr<TNxFastFindImpl> finder(NxCreate<TNxFastFindImpl>());
  for (Integer i = 0; i < Count(); ++i)
    if (TNxParameter* m = Params(i)) finder->Add(m);
  return finder;
}

std::unique_ptr<TNxParametersEnumerator> TNxParameters::GetEnumerator() const {
  return std::make_unique<TNxParametersEnumerator>(this);
}

void TNxParameters::ChangeValues(const TNxParameters* AValues) {
  if (!AValues) return;
  for (Integer i = 0; i < AValues->Count(); ++i) {
    TNxParameter* v = AValues->Params(i);
    if (!v) continue;
    TNxParameter* mine = ParamByName(v->Name());
    // A value without a partner of the same name and type is skipped, so no member is added or
    // changes its type. Assign replaces the partner's kind and members along with its value.
    if (mine && mine->DataType() == v->DataType()) mine->Assign(v);
  }
}

bool TNxParameters::DeleteByName(const String& AName) {
  Integer i = IndexOfName(AName);
  if (i < 0) return false;
  Delete(i);
  return true;
}

bool TNxParameters::IsSameStructure(const TNxParameters* AParams, bool AByName) const {
  if (!AParams || Count() != AParams->Count()) return false;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    // By name the order of the members is free; by position the names have to agree as well, as
    // tested below. In both cases only this one level is compared, not the members of members.
    TNxParameter* partner = AByName ? AParams->ParamByName(m ? m->Name() : String()) : AParams->Params(i);
    if (!m || !partner) return false;
    if (!AByName && !SameText(m->Name(), partner->Name())) return false;
    if (m->DataType() != partner->DataType()) return false;
  }
  return true;
}

namespace {
void Dump(const TNxParameter* P, const String& APrefix, String& S) {
  if (!P) {
    // A null member gets a line of its own without the prefix, so the listing still shows that the
    // position is taken.
    S += u"[nil]   - value: nothing" + kParamLineBreak;
    return;
  }
  S += APrefix + u"Name: " + P->Name() + u" ";
  // Floats, currencies and dates all go through GetAsFloat, so a date appears as a day number. The
  // decimal sign is that of the thread's settings.
  auto num = [&](const char16_t* label) { S += String(label) + FloatToStr(P->GetAsFloat(), ThreadFS()); };
  switch (P->DataType()) {
    case dtUnknown: S += u"[dtUnknown]"; break;
    case dtString: S += u"[dtString]   - value: " + P->GetAsString(); break;
    case dtSmallint: S += u"[dtSmallint] - value: " + IntToStr(P->GetAsInteger()); break;
    case dtInteger: S += u"[dtInteger]  - value: " + IntToStr(P->GetAsInteger()); break;
    case dtWord: S += u"[dtWord]     - value: " + P->GetAsString(); break;
    case dtBoolean: S += String(u"[dtBoolean]  - value: ") + (P->GetAsBoolean() ? u"True" : u"False"); break;
    case dtFloat: num(u"[dtFloat]    - value: "); break;
    case dtCurrency: num(u"[dtCurrency] - value: "); break;
    case dtDate: num(u"[dtDate]     - value: "); break;
    case dtTime: num(u"[dtTime]     - value: "); break;
    case dtDateTime: num(u"[dtDateTime] - value: "); break;
    case dtBytes: S += u"[dtBytes]"; break;
    case dtVarBytes: S += u"[dtVarBytes]"; break;
    case dtBlob:
    case dtMemo:
    case dtFmtMemo: S += u"[blob/memo]  - value: " + P->GetAsString(); break;
    case dtGraphic: S += u"[dtGraphics]"; break;
    case dtGuid: S += u"[dtGuid]     - value: " + P->GetAsString(); break;
    case dtList: S += u"[dtLIST] "; break;
    default: S += u"[other type]";
  }
  if (P->Count() > 0) {
    S += u" count = " + IntToStr(P->Count()) + kParamLineBreak;
    // The prefix grows by one index per level: member 0 is shown with "  0: " and its member 2
    // with "  0:   2: ".
    for (Integer i = 0; i < P->Count(); ++i) Dump(P->Params(i), APrefix + u"  " + IntToStr(i) + u": ", S);
  } else {
    S += kParamLineBreak;
  }
}
}  // namespace

String TNxParameters::ShowValues() const {
  String s;
  Dump(this, String(), s);
  return s;
}

// Rows form.

namespace {
// Decides whether a row can share the column heading of another: same number of columns, same
// names ignoring case, same types, in the same order. Kinds are not compared; on loading, the rows
// of a group get those of its first row.
bool SameRowStructure(const TNxParameter* A, const TNxParameter* B) {
  if (A->Count() != B->Count()) return false;
  for (Integer i = 0; i < A->Count(); ++i) {
    TNxParameter* a = A->Params(i);
    TNxParameter* b = B->Params(i);
    if (!a || !b || !SameText(a->Name(), b->Name()) || a->DataType() != b->DataType()) return false;
  }
  return true;
}
}  // namespace

void TNxParameters::SaveRowsToStream(TStream* AStream) {
  // The rows are collected in memory and reach the target in a single write, so an exception on
  // the way leaves AStream untouched.
  TNRLMemoryStream buffer;
  {
    TNxWriter w(&buffer, 4096);
    w.WriteListBegin();
    Integer r = 0;
    // Each round writes one group: the column count, then class id, name and kind of each column,
    // then the rows that fit it. Two rows with columns A, B followed by one with column C give two
    // groups, with two rows and one row.
    while (r < Count()) {
      TNxParameter* pattern = Params(r);
      NX_ASSERT(pattern != nullptr, u"uParams: a row is not a parameter");
      Integer n = pattern->Count();
      w.WriteInteger(n);
      for (Integer i = 0; i < n; ++i) {
        TNxParameter* col = pattern->Params(i);
        NX_ASSERT(col != nullptr, u"uParams: a column is not a parameter");
        w.WriteInteger(GetPersistentClassID(typeid(*col)));
        w.WriteString(col->Name());
        Byte kind = col->Kind();
        w.Write(&kind, 1);
      }
      // The first row tested is the pattern itself, which matches, so a group has at least one row
      // and r moves on in each round.
      while (r < Count() && Params(r) && SameRowStructure(pattern, Params(r))) {
        w.WriteBoolean(true);
        TNxParameter* row = Params(r);
        // Only the column values are written. The name and the kind of the row itself are not, and
        // loading sets them to empty and pkUnknown.
        for (Integer i = 0; i < n; ++i) row->Params(i)->WriteDataOnly(&w);
        ++r;
      }
      // A true in front of each row and this false after the last one tell the reader where the
      // group ends, so no row count is needed.
      w.WriteBoolean(false);
    }
    w.WriteListEnd();
    // The writer has a buffer of its own; without the flush its last part would be missing from
    // the memory stream copied below.
    w.FlushBuffer();
  }
  AStream->WriteBuffer(buffer.Memory(), static_cast<NativeInt>(buffer.Size()));
}

void TNxParameters::LoadRowsFromStream(TStream* AStream) {
  // The new rows are built aside, so an error in the stream leaves the present members as they
  // are.
  TOwned<TNxParameters> rows(NxCreate<TNxParameters>());
  {
    TNxReader r(AStream, 4096);
    r.ReadListBegin();
    while (!r.EndOfList()) {
      TOwned<TNxParameters> pattern(NxCreate<TNxParameters>());
      Integer n = r.ReadInteger();
      r.CheckLength(n, 4);  // class id, name and kind take at least four bytes
      for (Integer i = 0; i < n; ++i) {
        TNxParameterClass cls = FindPersistentClass(r.ReadInteger());
        String name = r.ReadString();
        TNxParameter* col = pattern->New(cls, name);
        Byte kind;
        r.Read(&kind, 1);
        col->SetKind(static_cast<TNxParamKind>(kind));
      }
      while (r.ReadBoolean()) {
        // Each row starts as a copy of the heading, which gives it columns of the right class,
        // name and kind; after that only the values are read into it.
        TOwned<TNxParameters> row(pattern->Clone());
        for (Integer i = 0; i < n; ++i) row->Params(i)->ReadDataOnly(&r);
        row->SetName(String());
        row->SetKind(pkUnknown);
        rows->Add(row.release());
      }
    }
    r.ReadListEnd();
  }
  Clear();
  // Calls the exchange of the hierarchical base on purpose: it does not touch name and kind, which
  // TNxParameter's own version would swap with those of the temporary list.
  TNxHierarchicalPersistent::ExchangeContent(*rows);
}

void TNxParameters::SaveToSuperStream(TStream* AStream) {
  // Only the first member is examined. Two or more members whose first has columns choose the rows
  // form; a flat list such as A = 1, B = 2 is written as an ordinary tree.
  Byte rowsForm = (Count() >= 2 && Params(0) && Params(0)->Count() >= 1) ? 1 : 0;
  TNRLMemoryStream buffer;
  // This byte comes first and LoadFromSuperStream picks the reader by it, so both sides have to
  // agree on its place and meaning.
  buffer.WriteBuffer(&rowsForm, 1);
  if (rowsForm)
    SaveRowsToStream(&buffer);
  else
    SaveToStream(&buffer);
  AStream->WriteBuffer(buffer.Memory(), static_cast<NativeInt>(buffer.Size()));
}

void TNxParameters::LoadFromSuperStream(TStream* AStream) {
  if (AStream->Position() >= AStream->Size()) return;  // no switch byte: nothing to load
  Byte rowsForm;
  AStream->ReadBuffer(&rowsForm, 1);
  if (rowsForm)
    LoadRowsFromStream(AStream);
  else
    LoadFromStream(AStream);
}

// ---------------------------------------------------------------------------
// Text nodes

bool TNxStringParameter::GetAsBoolean() const { return ZUDBool::ToBool(FValue); }
void TNxStringParameter::SetAsBoolean(bool AValue) { FValue = ZUDBool::ToStr(AValue); }

Currency TNxStringParameter::GetAsCurrency() const {
  // An empty or unreadable text counts as zero here and in the other numeric getters of this
  // class, instead of raising. A caller that must tell "0" from nonsense has to look at the text
  // itself.
  return FValue.empty() ? Currency{} : ZUDStringConvert::StrToCurrDef(FValue, Currency{});
}
void TNxStringParameter::SetAsCurrency(Currency AValue) { FValue = ZUDStringConvert::CurrToStr(AValue); }

TDateTime TNxStringParameter::GetAsDateTime() const {
  TDateTime v;
  return !FValue.empty() && TryStrToDateTime(FValue, v, ThreadFS()) ? v : 0;
}
void TNxStringParameter::SetAsDateTime(TDateTime AValue) {
  // Zero stands for "no date" and is stored as an empty text, which GetAsDateTime turns back into
  // 0.
  FValue = AValue == 0 ? String() : DateTimeToStr(AValue, ThreadFS());
}

double TNxStringParameter::GetAsFloat() const {
  double v;
  return !FValue.empty() && TryStrToFloat(FValue, v, ThreadFS()) ? v : 0;
}
// Written with the thread's format settings and read back with them in GetAsFloat, so both have to
// happen under the same decimal separator.
void TNxStringParameter::SetAsFloat(double AValue) { FValue = FloatToStr(AValue, ThreadFS()); }

TGUID TNxStringParameter::GetAsGuid() const { return ZUDGuid::Unpack(FValue); }
void TNxStringParameter::SetAsGuid(const TGUID& AValue) { FValue = ZUDGuid::Pack(AValue); }

Integer TNxStringParameter::GetAsInteger() const { return FValue.empty() ? 0 : StrToIntDef(FValue, 0); }
void TNxStringParameter::SetAsInteger(Integer AValue) { FValue = IntToStr(AValue); }
Int64 TNxStringParameter::GetAsInt64() const { return FValue.empty() ? 0 : StrToInt64Def(FValue, 0); }

void TNxStringParameter::SetAsVariant(const Variant& AValue) { FValue = ZUDStringConvert::VarToStr(AValue); }

void TNxStringParameter::GetData(void* AData, Integer ASize) const {
  TBytes b = ZUDStringConvert::BytesOf(FValue);
  PutBytes(AData, ASize, b.data(), static_cast<Integer>(b.size()));
}

void TNxStringParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  // The value was cleared beforehand, so a null pointer or fewer than two bytes leave an empty
  // text.
  if (!AData || ASize < 2) return;
  TBytes b(static_cast<const Byte*>(AData), static_cast<const Byte*>(AData) + ASize);
  FValue = ZUDStringConvert::StringOf(b);
}

void TNxStringParameter::ReadDataOnly(TNxReader* Reader) { FValue = Reader->ReadString(); }
void TNxStringParameter::WriteDataOnly(TNxWriter* Writer) { Writer->WriteString(FValue); }

bool TNxStringParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  // This mode compares the texts without regard to letter case; the others go by name or by bytes
  // in the base.
  if (ACompareKind == ckAnsi) return AnsiCompareText(GetAsString(), AParam->GetAsString()) == 0;
  return TNxParameter::IsSameValue(AParam, ACompareKind);
}

void TNxStringParameter::ExchangeValue(TNxParameter& AOther) {
  std::swap(FValue, SameClass<TNxStringParameter>(AOther).FValue);
}
void TNxStringParameter::HashValue(uint32_t& Hash) const { HashText(Hash, FValue); }

void TNxCustomMemoParameter::LoadDataFromStream(TStream* AStream) {
  // Reads the whole stream from its start, wherever the caller had left the position.
  AStream->SetPosition(0);
  Int64 size = AStream->Size();
  TBytes b(static_cast<size_t>(size));
  if (size > 0) AStream->ReadBuffer(b.data(), static_cast<NativeInt>(size));
  FValue = ZUDStringConvert::StringOf(b);
}

void TNxCustomMemoParameter::SaveDataToStream(TStream* AStream) {
  AStream->SetPosition(0);
  TBytes b = ZUDStringConvert::BytesOf(FValue);
  if (!b.empty()) AStream->WriteBuffer(b.data(), static_cast<NativeInt>(b.size()));
  // Sets the size after writing so that the rest of longer, older content is cut off: 10 bytes
  // written over 30 leave a stream of 10.
  AStream->SetSize(static_cast<Int64>(b.size()));
}

void TNxCustomMemoParameter::LoadDataFromFile(const String& AFileName) {
  // Others may go on reading the file while it is loaded but may not write to it.
  TFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadDataFromStream(&f);
}

void TNxCustomMemoParameter::SaveDataToFile(const String& AFileName) {
  TFileStream f(AFileName, fmCreate);
  SaveDataToStream(&f);
}

// ---------------------------------------------------------------------------
// Integer nodes

void TNxIntegerParameter::ClearData() {
  // The field has 64 bits, but the flag decides whether the node counts as a full Int64 or as an
  // Integer. Setting an ordinary value clears the flag; SetAsFullInt64 sets it.
  FValue64 = 0;
  FIsFullInt64 = false;
}

// Gives the value as an Integer for callers that cannot take more. A full value of 5 passes,
// 5000000000 raises, and AMethod only names the caller in the message.
Integer TNxIntegerParameter::Value32(const char16_t* AMethod) const {
  if (FIsFullInt64 && (FValue64 < INT32_MIN || FValue64 > INT32_MAX))
    throw NxError::CreateFmt(cNxErrParamRange, SNxParamReadAsInteger, esFatal, {String(AMethod), FName, FValue64});
  return static_cast<Integer>(FValue64);
}

Integer TNxIntegerParameter::GetAsInteger() const { return Value32(u"TNxIntegerParameter.GetAsInteger"); }

void TNxIntegerParameter::SetAsInteger(Integer AValue) {
  FValue64 = AValue;
  FIsFullInt64 = false;
}

Int64 TNxIntegerParameter::GetAsInt64() const { return FIsFullInt64 ? FValue64 : static_cast<Integer>(FValue64); }

void TNxIntegerParameter::SetAsInt64(Int64 AValue) {
  // Refuses a value beyond Integer even though the field could hold it, because the node is read
  // and streamed as an Integer. SetAsFullInt64 is the way to store a wider one.
  if (AValue < INT32_MIN || AValue > INT32_MAX)
    throw NxError::CreateFmt(cNxErrParamRange, SNxParamInt64ToInteger, esFatal,
                             {String(u"TNxIntegerParameter.SetAsInt64"), FName, AValue});
  SetAsInteger(static_cast<Integer>(AValue));
}

void TNxIntegerParameter::SetAsFullInt64(Int64 AValue) {
  FValue64 = AValue;
  FIsFullInt64 = true;
}

Currency TNxIntegerParameter::GetAsCurrency() const {
  // Widened to Int64 before the multiplication, because the scaled amount can exceed 32 bits.
  return Currency::FromScaled(Int64(Value32(u"TNxIntegerParameter.GetAsCurrency")) * Currency::Scale);
}

void TNxIntegerParameter::SetAsCurrency(Currency AValue) {
  Int64 whole = AValue.Scaled / Currency::Scale;  // truncated toward zero
  // The range is tested after the decimals are cut off, so 2147483647.99 is still accepted.
  if (whole < INT32_MIN || whole > INT32_MAX)
    RaiseRange(u"TNxIntegerParameter.SetAsCurrency", FName, ZUDStringConvert::CurrToStr(AValue));
  SetAsInteger(static_cast<Integer>(whole));
}

double TNxIntegerParameter::GetAsFloat() const { return static_cast<double>(GetAsInt64()); }

void TNxIntegerParameter::SetAsFloat(double AValue) {
  SetAsInteger(static_cast<Integer>(CheckedTrunc(AValue, INT32_MIN, INT32_MAX, u"TNxIntegerParameter.SetAsFloat", FName)));
}

String TNxIntegerParameter::GetAsString() const { return IntToStr(GetAsInt64()); }

void TNxIntegerParameter::SetAsString(const String& AValue) {
  // Empty text means 0. Other text that is not a whole number makes StrToInt raise, unlike in the
  // string node's getter.
  SetAsInteger(AValue.empty() ? 0 : StrToInt(AValue));
}

Variant TNxIntegerParameter::GetAsVariant() const {
  return FIsFullInt64 ? Variant(static_cast<int64_t>(FValue64)) : Variant(GetAsInteger());
}

bool TNxIntegerParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  // Two integer nodes are compared by value. The byte comparison in the base goes through GetData,
  // which raises for a full value that does not fit an Integer.
  auto* other = dynamic_cast<const TNxIntegerParameter*>(AParam);
  if (ACompareKind == ckStructure || !other) return TNxParameter::IsSameValue(AParam, ACompareKind);
  return GetAsInt64() == other->GetAsInt64();
}
void TNxIntegerParameter::SetAsVariant(const Variant& AValue) { SetAsInteger(AValue.AsInteger()); }

void TNxIntegerParameter::GetData(void* AData, Integer ASize) const {
  int32_t v = Value32(u"TNxIntegerParameter.GetData");
  Byte b[4];
  // Lowest byte first, whatever the machine: 258 is delivered as 02 01 00 00.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<Byte>(uint32_t(v) >> (8 * i));
  PutBytes(AData, ASize, b, 4);
}

void TNxIntegerParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  // Zeroed so that short input is extended with zero bytes: a single byte FF gives 255, not -1.
  Byte b[4] = {0, 0, 0, 0};
  PutBytes(b, 4, AData, ASize);
  SetAsInteger(static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24));
}

void TNxIntegerParameter::ReadDataOnly(TNxReader* Reader) { SetAsInteger(Reader->ReadInteger()); }

void TNxIntegerParameter::WriteDataOnly(TNxWriter* Writer) {
  // A full value that does not fit raises instead of being cut, since ReadDataOnly reads an
  // Integer back.
  Writer->WriteInteger(Value32(u"TNxIntegerParameter.WriteDataOnly"));
}

void TNxIntegerParameter::AssignValue(const TNxParameter* Source) {
  auto* src = dynamic_cast<const TNxIntegerParameter*>(Source);
  // Between integer nodes the full Int64 and its flag are carried over. Other sources are
  // converted through GetAsInteger and may raise there.
  if (src && src->FIsFullInt64)
    SetAsFullInt64(src->FValue64);
  else
    SetAsInteger(Source->GetAsInteger());
}

void TNxIntegerParameter::ExchangeValue(TNxParameter& AOther) {
  auto& o = SameClass<TNxIntegerParameter>(AOther);
  std::swap(FValue64, o.FValue64);
  std::swap(FIsFullInt64, o.FIsFullInt64);
}

void TNxIntegerParameter::HashValue(uint32_t& Hash) const {
  // Takes the low 32 bits without a range check, so that hashing does not raise for a full value.
  // As a result 1 and 4294967297 hash alike.
  int32_t v = static_cast<int32_t>(FValue64);
  Byte b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<Byte>(uint32_t(v) >> (8 * i));
  HashBytes(Hash, b, 4);
}

// ---------------------------------------------------------------------------
// 64-bit nodes

namespace {
// The lowest byte goes first. Int64, currency and date-time nodes use this layout in their streams
// or buffers, so a change here has to be matched in BytesToInt64 and affects stored data.
void Int64ToBytes(Int64 v, Byte* b) {
  for (int i = 0; i < 8; ++i) b[i] = static_cast<Byte>(uint64_t(v) >> (8 * i));
}
Int64 BytesToInt64(const Byte* b) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(b[i]) << (8 * i);
  return static_cast<Int64>(v);
}
void HashInt64(uint32_t& Hash, Int64 v) {
  Byte b[8];
  Int64ToBytes(v, b);
  HashBytes(Hash, b, 8);
}
}  // namespace

Integer TNxInt64Parameter::GetAsInteger() const {
  if (FValue < INT32_MIN || FValue > INT32_MAX)
    throw NxError::CreateFmt(cNxErrParamRange, SNxParamReadAsInteger, esFatal,
                             {String(u"TNxInt64Parameter.GetAsInteger"), FName, FValue});
  return static_cast<Integer>(FValue);
}

void TNxInt64Parameter::SetAsFloat(double AValue) {
  FValue = CheckedTrunc(AValue, INT64_MIN, INT64_MAX, u"TNxInt64Parameter.SetAsFloat", FName);
}

String TNxInt64Parameter::GetAsString() const { return IntToStr(FValue); }
void TNxInt64Parameter::SetAsString(const String& AValue) { FValue = AValue.empty() ? 0 : StrToInt64(AValue); }

void TNxInt64Parameter::GetData(void* AData, Integer ASize) const {
  Byte b[8];
  Int64ToBytes(FValue, b);
  PutBytes(AData, ASize, b, 8);
}

void TNxInt64Parameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  Byte b[8] = {};
  PutBytes(b, 8, AData, ASize);
  FValue = BytesToInt64(b);
}

void TNxInt64Parameter::ReadDataOnly(TNxReader* Reader) { FValue = Reader->ReadInt64(); }
void TNxInt64Parameter::WriteDataOnly(TNxWriter* Writer) { Writer->WriteInteger(FValue); }
void TNxInt64Parameter::ExchangeValue(TNxParameter& AOther) { std::swap(FValue, SameClass<TNxInt64Parameter>(AOther).FValue); }
void TNxInt64Parameter::HashValue(uint32_t& Hash) const { HashInt64(Hash, FValue); }

// ---------------------------------------------------------------------------
// Float and date-time nodes

Integer TNxDoubleValueParameter::GetAsInteger() const {
  // Decimals are cut off toward zero: 1.9 gives 1 and -1.9 gives -1. NaN and values outside
  // Integer raise.
  return static_cast<Integer>(CheckedTrunc(FValue, INT32_MIN, INT32_MAX, u"GetAsInteger", FName));
}

// The text uses a decimal point whatever the thread's settings are, which is what makes it fit for
// comparing and exchanging.
String TNxDoubleValueParameter::GetAsNormalizedString() const { return FloatToStrDot(FValue); }
void TNxDoubleValueParameter::SetAsNormalizedString(const String& AValue) { FValue = StrToFloatDot(AValue); }

void TNxDoubleValueParameter::GetData(void* AData, Integer ASize) const { PutBytes(AData, ASize, &FValue, 8); }

void TNxDoubleValueParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  FValue = TakeValue<double>(AData, ASize);
}

void TNxDoubleValueParameter::ExchangeValue(TNxParameter& AOther) {
  std::swap(FValue, SameClass<TNxDoubleValueParameter>(AOther).FValue);
}
// Hashes the bytes of the double, so 0.0 and -0.0 hash differently although they compare equal as
// numbers.
void TNxDoubleValueParameter::HashValue(uint32_t& Hash) const { HashBytes(Hash, &FValue, 8); }

Currency TNxFloatParameter::GetAsCurrency() const {
  // Rounds to the currency's last decimal place instead of cutting off, and raises when the scaled
  // amount does not fit an Int64.
  return Currency::FromScaled(CheckedRoundEven(FValue * Currency::Scale, u"TNxFloatParameter.GetAsCurrency", FName));
}
void TNxFloatParameter::SetAsCurrency(Currency AValue) { FValue = AValue.ToDouble(); }

String TNxFloatParameter::GetAsString() const {
  // NaN and infinity give a marker text rather than an exception, so listing a whole tree is not
  // broken off by one bad value.
  if (!std::isfinite(FValue)) return SNxNotValidParameter;
  try {
    return FloatToStr(FValue, ThreadFS());
  } catch (const Exception&) {
    return SNxNotValidParameter;
  }
}

void TNxFloatParameter::SetAsString(const String& AValue) { FValue = AValue.empty() ? 0 : StrToFloat(AValue, ThreadFS()); }

void TNxFloatParameter::ReadDataOnly(TNxReader* Reader) { FValue = Reader->ReadFloat(); }
void TNxFloatParameter::WriteDataOnly(TNxWriter* Writer) { Writer->WriteFloat(FValue); }

bool TNxFloatParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  // Comparing the point-separated texts lets this node be matched with one of another type, which
  // a byte comparison would not allow.
  if (ACompareKind == ckNormalized) return GetAsNormalizedString() == AParam->GetAsNormalizedString();
  return TNxParameter::IsSameValue(AParam, ACompareKind);
}

String TNxDateTimeParameter::GetAsString() const {
  // Zero stands for "no date" and is shown as an empty text, as in the string node.
  if (FValue == 0) return String();
  if (!std::isfinite(FValue)) return SNxNotValidParameter;
  try {
    return DateTimeToStr(FValue, ThreadFS());
  } catch (const Exception&) {
    return SNxNotValidParameter;
  }
}

void TNxDateTimeParameter::SetAsString(const String& AValue) { FValue = StrToDateTime(AValue, ThreadFS()); }

void TNxDateTimeParameter::ReadDataOnly(TNxReader* Reader) {
  Byte b[8];
  Reader->Read(b, 8);
  // The eight bytes are the bit pattern of the double, lowest byte first. bit_cast takes it over
  // unchanged, with no numeric conversion.
  FValue = std::bit_cast<double>(static_cast<uint64_t>(BytesToInt64(b)));
}

void TNxDateTimeParameter::WriteDataOnly(TNxWriter* Writer) {
  Byte b[8];
  Int64ToBytes(static_cast<Int64>(std::bit_cast<uint64_t>(FValue)), b);
  Writer->Write(b, 8);
}

// ---------------------------------------------------------------------------
// Currency nodes

void TNxCurrencyParameter::SetAsFloat(double AValue) {
  FValue.Scaled = CheckedRoundEven(AValue * Currency::Scale, u"TNxCurrencyParameter.SetAsFloat", FName);
}

Integer TNxCurrencyParameter::GetAsInteger() const {
  // Integer division cuts toward zero: 12.99 gives 12 and -12.99 gives -12.
  Int64 whole = FValue.Scaled / Currency::Scale;
  if (whole < INT32_MIN || whole > INT32_MAX)
    RaiseRange(u"TNxCurrencyParameter.GetAsInteger", FName, ZUDStringConvert::CurrToStr(FValue));
  return static_cast<Integer>(whole);
}

String TNxCurrencyParameter::GetAsString() const { return ZUDStringConvert::CurrToStr(FValue); }
void TNxCurrencyParameter::SetAsString(const String& AValue) {
  FValue = AValue.empty() ? Currency{} : ZUDStringConvert::StrToCurr(AValue);
}
String TNxCurrencyParameter::GetAsNormalizedString() const { return FloatToStrDot(FValue.ToDouble()); }
// Goes through SetAsFloat, so the text is rounded to the currency's decimals and range-checked.
void TNxCurrencyParameter::SetAsNormalizedString(const String& AValue) { SetAsFloat(StrToFloatDot(AValue)); }

void TNxCurrencyParameter::GetData(void* AData, Integer ASize) const {
  Byte b[8];
  Int64ToBytes(FValue.Scaled, b);
  PutBytes(AData, ASize, b, 8);
}

void TNxCurrencyParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  Byte b[8] = {};
  PutBytes(b, 8, AData, ASize);
  FValue.Scaled = BytesToInt64(b);
}

void TNxCurrencyParameter::ReadDataOnly(TNxReader* Reader) {
  Byte b[8];
  Reader->Read(b, 8);
  // The scaled whole number is what is stored, so amounts come back exactly, without passing
  // through a double.
  FValue.Scaled = BytesToInt64(b);
}

void TNxCurrencyParameter::WriteDataOnly(TNxWriter* Writer) {
  Byte b[8];
  Int64ToBytes(FValue.Scaled, b);
  Writer->Write(b, 8);
}

void TNxCurrencyParameter::ExchangeValue(TNxParameter& AOther) {
  std::swap(FValue, SameClass<TNxCurrencyParameter>(AOther).FValue);
}
void TNxCurrencyParameter::HashValue(uint32_t& Hash) const { HashInt64(Hash, FValue.Scaled); }

// ---------------------------------------------------------------------------
// Boolean and GUID nodes

String TNxBooleanParameter::GetAsString() const { return ZUDBool::ToStr(FValue); }
void TNxBooleanParameter::SetAsString(const String& AValue) { FValue = ZUDBool::ToBool(AValue); }
void TNxBooleanParameter::SetAsVariant(const Variant& AValue) { FValue = AValue.AsBoolean(); }

void TNxBooleanParameter::GetData(void* AData, Integer ASize) const {
  Byte b = FValue ? 1 : 0;
  PutBytes(AData, ASize, &b, 1);
}

void TNxBooleanParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  // Only the first byte counts and anything other than zero is true; without data the value is
  // false.
  FValue = TakeValue<Byte>(AData, ASize) != 0;
}

void TNxBooleanParameter::ExchangeValue(TNxParameter& AOther) {
  std::swap(FValue, SameClass<TNxBooleanParameter>(AOther).FValue);
}
void TNxBooleanParameter::HashValue(uint32_t& Hash) const {
  Byte b = FValue ? 1 : 0;
  HashBytes(Hash, &b, 1);
}

String TNxGuidParameter::GetAsString() const { return ZUDGuid::Pack(FValue); }
void TNxGuidParameter::SetAsString(const String& AValue) { FValue = ZUDGuid::Unpack(AValue); }
void TNxGuidParameter::SetAsVariant(const Variant& AValue) { SetAsString(ZUDStringConvert::VarToStr(AValue)); }

void TNxGuidParameter::GetData(void* AData, Integer ASize) const {
  Byte b[16];
  GuidToBytes(FValue, b);
  PutBytes(AData, ASize, b, 16);
}

void TNxGuidParameter::SetData(const void* AData, Integer ASize) {
  ClearData();
  Byte b[16] = {};
  PutBytes(b, 16, AData, ASize);
  FValue = BytesToGuid(b);
}

void TNxGuidParameter::ReadDataOnly(TNxReader* Reader) {
  Byte b[16];
  Reader->Read(b, 16);
  FValue = BytesToGuid(b);
}

void TNxGuidParameter::WriteDataOnly(TNxWriter* Writer) {
  Byte b[16];
  GuidToBytes(FValue, b);
  Writer->Write(b, 16);
}

void TNxGuidParameter::ExchangeValue(TNxParameter& AOther) { std::swap(FValue, SameClass<TNxGuidParameter>(AOther).FValue); }
void TNxGuidParameter::HashValue(uint32_t& Hash) const {
  Byte b[16];
  GuidToBytes(FValue, b);
  HashBytes(Hash, b, 16);
}

// ---------------------------------------------------------------------------
// Raw nodes

String TNxRawParameter::GetAsString() const {
  // The code page is fixed at 1250 here and in SetAsString, so the same bytes give the same text
  // on each machine. Characters outside that page cannot be kept.
  return CodePageToString(std::string_view(reinterpret_cast<const char*>(fValue.data()), fValue.size()), 1250);
}

void TNxRawParameter::SetAsString(const String& AValue) {
  RawByteString b = StringToCodePage(AValue, 1250);
  fValue.assign(b.begin(), b.end());
}

String TNxRawParameter::GetAsHex() const { return ZUDBuffer::BinToHex(fValue); }
void TNxRawParameter::SetAsHex(const String& AValue) {
  TBytes b;
  // Converted into a separate buffer, so an exception during the conversion leaves the old bytes
  // in place.
  ZUDBuffer::HexToBin(AValue, b);
  fValue = std::move(b);
}

// A variant that is not an array empties the value instead of raising.
void TNxRawParameter::SetAsVariant(const Variant& AValue) { fValue = AValue.IsArray() ? AValue.AsBytes() : TBytes(); }

// A negative size counts as 0. Growing appends zero bytes and shrinking drops the tail.
void TNxRawParameter::SetDataSize(Integer ASize) { fValue.resize(static_cast<size_t>(std::max(ASize, 0))); }

void TNxRawParameter::GetData(void* AData, Integer ASize) const {
  PutBytes(AData, ASize, fValue.data(), static_cast<Integer>(fValue.size()));
}

void TNxRawParameter::CopyData(const void* AData, Integer ASize) {
  // The old bytes are cleared before the new ones are copied, so AData must not point into this
  // node's own value.
  ClearData();
  if (!AData || ASize <= 0) return;
  auto p = static_cast<const Byte*>(AData);
  fValue.assign(p, p + ASize);
}

void TNxRawParameter::LoadDataFromStream(TStream* AStream) {
  AStream->SetPosition(0);
  Int64 size = AStream->Size();
  TBytes b(static_cast<size_t>(size));
  if (size > 0) AStream->ReadBuffer(b.data(), static_cast<NativeInt>(size));
  fValue = std::move(b);
}

void TNxRawParameter::SaveDataToStream(TStream* AStream) {
  AStream->SetPosition(0);
  if (!fValue.empty()) AStream->WriteBuffer(fValue.data(), static_cast<NativeInt>(fValue.size()));
  AStream->SetSize(static_cast<Int64>(fValue.size()));
}

void TNxRawParameter::LoadDataFromFile(const String& AFileName) {
  TFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadDataFromStream(&f);
}

void TNxRawParameter::SaveDataToFile(const String& AFileName) {
  TFileStream f(AFileName, fmCreate);
  SaveDataToStream(&f);
}

void TNxRawParameter::ReadDataOnly(TNxReader* Reader) {
  Integer size = Reader->ReadInteger();
  // Checked before the number is used to size the buffer, since it comes straight from the stream.
  Reader->CheckLength(size);
  TBytes b(static_cast<size_t>(size));
  if (size > 0) Reader->Read(b.data(), size);
  fValue = std::move(b);
}

void TNxRawParameter::WriteDataOnly(TNxWriter* Writer) {
  Integer size = static_cast<Integer>(fValue.size());
  Writer->WriteInteger(size);
  if (size > 0) Writer->Write(fValue.data(), size);
}

void TNxRawParameter::ExchangeValue(TNxParameter& AOther) { std::swap(fValue, SameClass<TNxRawParameter>(AOther).fValue); }
void TNxRawParameter::HashValue(uint32_t& Hash) const { HashBytes(Hash, fValue.data(), fValue.size()); }

// ---------------------------------------------------------------------------
// Object and interface nodes

String TNxObjectParameter::GetAsString() const { return FValue ? FValue->ClassName() : String(); }

Variant TNxObjectParameter::GetAsVariant() const {
  if (!FValue) return Variant();
  return TARCData::New(FValue, [](TObject*) {});  // the node does not own the object
}

void TNxObjectParameter::SetAsVariant(const Variant& AValue) {
  // An empty or Null variant clears the reference, one wrapping an object yields its pointer, and
  // others raise. The pointer is borrowed, so someone else has to keep the object alive as long as
  // the node uses it.
  if (AValue.IsEmpty() || AValue.IsNull())
    FValue = nullptr;
  else if (TARCData::IsARCData(AValue))
    FValue = TARCData::ObjectOf(AValue);
  else
    NotSupported();
}

namespace {
// Shared first step of the two reference classes' Assign. False means the source was null and the
// target is already cleared, so the caller stops; true means the source has the target's class and
// may be cast without a check.
template <class T>
bool AssignReference(T* ATarget, TNxPersistent* Source) {
  if (!Source) {
    ATarget->ClearData();
    return false;
  }
  if (!dynamic_cast<T*>(Source)) throw NxError::Create(cNxErrParamAssign, SNxParamAssign, esFatal);
  return true;
}
}  // namespace

void TNxObjectParameter::Assign(TNxPersistent* Source) {
  if (!AssignReference(this, Source)) return;
  auto* src = static_cast<TNxObjectParameter*>(Source);
  // Only the reference is copied, so both nodes then point to the same object.
  FValue = src->FValue;
  FKind = src->FKind;
  FName = src->FName;
}

bool TNxObjectParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind) const {
  auto* o = dynamic_cast<const TNxObjectParameter*>(AParam);
  // Compares identity, not content: two separate objects with equal data are different, and a node
  // of another class does not match.
  return o && o->FValue == FValue;
}

void TNxObjectParameter::ExchangeValue(TNxParameter& AOther) {
  std::swap(FValue, SameClass<TNxObjectParameter>(AOther).FValue);
}

void TNxObjectParameter::HashValue(uint32_t& Hash) const {
  // The address stands in for the content, so this hash is meaningful within one run of the
  // program only and must not be stored.
  Int64 identity = static_cast<Int64>(reinterpret_cast<intptr_t>(FValue));
  HashInt64(Hash, identity);
}

void TNxInterfaceParameter::Assign(TNxPersistent* Source) {
  if (!AssignReference(this, Source)) return;
  auto* src = static_cast<TNxInterfaceParameter*>(Source);
  FValue = src->FValue;
  FKind = src->FKind;
  FName = src->FName;
}

bool TNxInterfaceParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind) const {
  auto* o = dynamic_cast<const TNxInterfaceParameter*>(AParam);
  return o && o->FValue == FValue;
}

void TNxInterfaceParameter::ExchangeValue(TNxParameter& AOther) {
  FValue.swap(SameClass<TNxInterfaceParameter>(AOther).FValue);
}

void TNxInterfaceParameter::HashValue(uint32_t& Hash) const {
  const void* identity = FValue ? static_cast<const void*>(dynamic_cast<const IInterface*>(FValue.get())) : nullptr;
  HashInt64(Hash, static_cast<Int64>(reinterpret_cast<intptr_t>(identity)));
}

// ---------------------------------------------------------------------------
// Unit helpers

void ParamValuesToStrings(const TNxParameter* AParams, TStrings* AList) {
  NX_ASSERT(AParams != nullptr && AList != nullptr, u"uParams: ParamValuesToStrings");
  AList->Clear();
  // Names are dropped and null members skipped, so a line's number need not be the member's index.
  for (Integer i = 0; i < AParams->Count(); ++i)
    if (TNxParameter* m = AParams->Params(i)) AList->Add(m->GetAsString());
}

void StringsToParams(const TStrings* AStrings, TNxParameter* AParams) {
  NX_ASSERT(AStrings != nullptr && AParams != nullptr, u"uParams: StringsToParams");
  for (Integer i = 0; i < AStrings->Count(); ++i) {
    String line = AStrings->Get(i);
    size_t p = line.find(u'=');
    // Lines without an equals sign, or with nothing in front of it, are passed over. "A=1" becomes
    // a string node A with the value 1, added behind the members already present, even if one of
    // that name exists.
    if (p == String::npos || p == 0) continue;
    String name = line.substr(0, p);
    AParams->NewFromDataType(dtString, name)->SetAsString(AStrings->Values(name));
  }
}

// ---------------------------------------------------------------------------
// CFxVariant

Variant CFxVariant::ArrayOf(const std::vector<Variant>& AItems) {
  TVarData d{};
  d.VType = varArray | varVariant;
  // The record and the item list are allocated here and not freed here; the variant made by
  // FromVarData takes them over.
  d.VArray = new TVarArrayRec;
  d.VArray->ElementType = varVariant;
  d.VArray->LowBound = 0;
  d.VArray->Items = new std::vector<Variant>(AItems);
  return Variant::FromVarData(d);
}

std::vector<Variant> CFxVariant::ArrayElements(const Variant& AArray) {
  std::vector<Variant> r;
  if (!AArray.IsArray() || !AArray.Data().VArray) return r;
  const TVarArrayRec* a = AArray.Data().VArray;
  if (a->Items) return *a->Items;
  // An array without an item list keeps its elements as plain bytes; each is handed out as an
  // integer variant.
  for (Byte b : a->Bytes) r.emplace_back(static_cast<int>(b));
  return r;
}

Variant CFxVariant::DeleteFirstFromArray(const Variant& AParams) {
  // Something that is not an array gives Null, while an empty array stays an empty array: [1,2,3]
  // becomes [2,3] and [1] becomes [].
  if (!AParams.IsArray()) return Variant::Null();
  std::vector<Variant> items = ArrayElements(AParams);
  if (!items.empty()) items.erase(items.begin());
  return ArrayOf(items);
}

Variant CFxVariant::InsertIntoArray(const Variant& AParams, const Variant& AValue) {
  // The new value goes in front. If AParams is not an array it contributes no elements and the
  // result holds AValue alone.
  std::vector<Variant> items{AValue};
  for (const Variant& v : ArrayElements(AParams)) items.push_back(v);
  return ArrayOf(items);
}

String CFxVariant::VariantToString(const Variant& AVariant) {
  // Only arrays of variants get brackets; byte arrays and plain values go to VarToStr. Nested
  // arrays recurse, so 1 and the array 2, 3 give "[1,[2,3]]".
  if (AVariant.VarType() != (varArray | varVariant)) return ZUDStringConvert::VarToStr(AVariant);
  String s = u"[";
  bool first = true;
  for (const Variant& v : ArrayElements(AVariant)) {
    if (!first) s += u",";
    first = false;
    s += VariantToString(v);
  }
  return s + u"]";
}

namespace {
Variant VarOfType(TVarType AType, const std::function<void(TVarData&)>& ASet) {
  TVarData d{};
  d.VType = AType;
  ASet(d);
  return Variant::FromVarData(d);
}

Variant TextVariant(TVarType AType, const String& AText) {
  Variant v(AText);
  // A plain copy of the record, so d and v refer to the same text for a moment. Emptying v
  // afterwards keeps its destructor from releasing the text that the result now holds.
  TVarData d = v.Data();
  d.VType = AType;
  v.MutableData().VType = varEmpty;  // the payload moves to the new variant
  return Variant::FromVarData(d);
}

// AValue converted to the variant type; raises when it cannot be.
Variant ConvertVariant(const Variant& AValue, TVarType AType) {
  switch (AType) {
    case varString: return TextVariant(varString, AValue.AsString());
    case varSmallint: {
      Integer i = AValue.AsInteger();
      // Tested before the cast, which would otherwise silently wrap: 32768 would turn into -32768.
      if (i < -32768 || i > 32767) throw EVariantTypeCastError(u"Invalid variant type conversion");
      return VarOfType(varSmallint, [&](TVarData& d) { d.VSmallInt = static_cast<int16_t>(i); });
    }
    case varWord: {
      Integer i = AValue.AsInteger();
      if (i < 0 || i > 65535) throw EVariantTypeCastError(u"Invalid variant type conversion");
      return VarOfType(varWord, [&](TVarData& d) { d.VWord = static_cast<uint16_t>(i); });
    }
    case varInteger: return Variant(AValue.AsInteger());
    case varBoolean: return Variant(AValue.AsBoolean());
    case varDouble: return Variant(AValue.AsDouble());
    case varCurrency: return Variant::FromCurrency(AValue.AsDouble());
    case varDate: return Variant::FromDate(AValue.AsDouble());
    default: return AValue;
  }
}

TVarType VarTypeOfDataType(TNxDataType ADataType) {
  switch (ADataType) {
    case dtString:
    case dtMemo: return varString;
    case dtSmallint: return varSmallint;
    case dtInteger: return varInteger;
    case dtWord: return varWord;
    case dtBoolean: return varBoolean;
    case dtFloat: return varDouble;
    case dtCurrency: return varCurrency;
    case dtDate:
    case dtTime:
    case dtDateTime: return varDate;
    // Means "no variant type for this data type"; StrToVar then keeps the type the variant already
    // has.
    default: return varEmpty;
  }
}
}  // namespace

bool CFxVariant::StrToVar(const String& AData, Variant& AVariant, TNxDataType ADataType) {
  try {
    if (ADataType != dtUnknown) {
      TVarType t = VarTypeOfDataType(ADataType);
      // The present value is converted only to fix the type that chooses the parser below. If the
      // text then cannot be read, the result is false and AVariant may already have the new type
      // with its old value.
      if (t != varEmpty) AVariant = ConvertVariant(AVariant, t);
    }
    switch (AVariant.VarType()) {
      case varShortInt:
      case varByte:
      case varSmallint:
      case varWord:
      case varInteger:
      // All these widths are read by StrToInt and come back as an Integer variant, so the narrower
      // original type is not kept.
      case varLongWord: AVariant = Variant(StrToInt(AData)); return true;
      case varSingle:
      case varDouble: AVariant = Variant(StrToFloat(AData, ThreadFS())); return true;
      case varCurrency: AVariant = Variant::FromCurrency(ZUDStringConvert::StrToCurr(AData).ToDouble()); return true;
      case varDate: AVariant = Variant::FromDate(StrToDateTime(AData, ThreadFS())); return true;
      case varBoolean: AVariant = Variant(ZUDStringConvert::StrToBool(AData)); return true;
      case varInt64: AVariant = Variant(static_cast<int64_t>(StrToInt64(AData))); return true;
      case varString: AVariant = TextVariant(varString, AData); return true;
      // Reached when the variant has no type with a parser here, for example when it is empty and
      // ADataType gave none; AVariant is then left without the text.
      default: return false;
    }
  } catch (const Exception&) {
    return false;
  }
}
