/*
 * Builds and handles a tree of named, typed parameter nodes whose members are again nodes. Nodes
 * are made from a data type or a class, found by name, copied through Assign, compared through
 * IsSame and hashed into one running value. Plain streaming stores name, kind, members and value
 * in that order, while a list of like rows can be stored with one column header for a run of rows.
 * Row streaming goes through numeric class ids, so classes must be registered before rows are
 * written or read. Separate helpers turn text into variants and back.
 */
#include "base/lib/Core/data/uParams.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/text/iGenericsSpecializedCollectionsFactory.h"
#include "nx/zud/text/iZUDStringConvert.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/OwnedPtr.h"

#include <cstring>
#include <functional>

// The position of an entry is its meaning: this table and DataTypeCaptions run in parallel, so a
// new type has to be inserted at the same place in both.
const char16_t* const DataTypeNames[cNxDataTypeCount] = {
    u"dtUnknown", u"dtString",   u"dtSmallint", u"dtInteger", u"dtWord",        u"dtBoolean", u"dtFloat",
    u"dtCurrency", u"dtBCD",     u"dtDate",     u"dtTime",    u"dtDateTime",    u"dtBytes",   u"dtVarBytes",
    u"dtAutoInc", u"dtBlob",     u"dtMemo",     u"dtGraphic", u"dtFmtMemo",     u"dtTypedBinary",
    u"dtCursor",  u"dtGuid",     u"dtList",     u"dtObject",  u"dtInterface",   u"dtInt64"};
// Slovak display texts. They are not unique: dtSmallint, dtInteger and dtWord share one caption,
// and so do dtDate and dtDateTime, so a caption cannot be mapped back to its type.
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
// The placeholders are positional: argument 0 is the method, 1 the parameter name and 2 the
// Integer limit as a number. Whoever formats the text must pass them in that order.
const char16_t* const SNxParamInt64ToInteger =
    u"Metóda %0:s:\r\nDo parametra \"%1:s\" nie je možné zapísať hodnotu typu \"Int64\", ktorá obsahuje väčšiu "
    u"hodnotu, ako sa vojde do typu Integer (%2:d).";
const char16_t* const SNxParamReadAsInteger =
    u"Metóda %0:s:\r\nDáta v parametri \"%1:s\" nie je možné čítať ako typ \"Integer\", dáta sú typu \"Int64\" a "
    u"obsahujú väčšiu hodnotu, ako sa vojde do typu Integer (%2:d).";
// Argument 2 is a string here, unlike the numeric limit in the two messages above, and the text
// uses it before argument 1.
const char16_t* const SNxParamValueOutOfRange =
    u"Metóda %0:s:\r\nHodnota %2:s v parametri \"%1:s\" sa nevojde do cieľového typu.";
const char16_t* const SNxNotValidParameter = u"NotValidParameter";

namespace {

// Kept as a String object because it is appended to bare literals, and two character pointers
// could not be joined with +.
const String kParamLineBreak = u"\r\n";

// The ids are part of the stored data: SaveRowsToStream writes them for the columns and
// LoadRowsFromStream finds the class by them. Renumbering or reusing an id would make existing row
// streams load as other classes or fail. TNxObjectParameter and TNxInterfaceParameter get no id
// here.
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

// The comma expression performs the registration during static initialization and then yields
// true; the variable exists only to trigger it.
const bool gRegistered = (RegisterParameterClasses(), true);

TFormatSettings ThreadFS() { return ZUDFormatSettings::New(); }

// The running hash is the seed of the next block, so the result depends on the order of the calls.
// Even an empty block changes it: with Hash 0 and length 0 the new value is 0xdeadbeef.
void HashBytes(uint32_t& Hash, const void* AData, size_t ALength) { Hash = NxHashLittle(AData, ALength, Hash); }


// Upper case by the full Unicode rules, for the fast finder's keys.
class TNxFastFindImpl : public TInterfaced<TNRLInterfacedObject, TNxParameters::INxFastFind> {
 public:
  TNxFastFindImpl() : fSortedParams(CFxSpecializedCollectionsFactory<TNxParameter*>::NewCaseInsensitiveDictionary()) {}
  void Add(TNxParameter* AParam) { fSortedParams->Add(AParam->Name(), AParam); }
  bool TryFind(const String& AName, TNxParameter*& AParam) override {
    return fSortedParams->TryGetValue(AName, AParam);
  }

 private:
  // Holds bare node pointers under the name each node had when added. The finder does not keep the
  // nodes alive, so it must not be used after a node has been deleted.
  TIntfPtr<INxDictionary<String, TNxParameter*>> fSortedParams;
};

}  // namespace

// Splits each UTF-16 unit into low byte, then high byte, so the hash does not depend on the byte
// order of the machine. For example u"A" is hashed as the bytes 41 00. Letter case counts.
void nx_params::HashText(uint32_t& Hash, StringView AText) {
  TBytes b(AText.size() * 2);
  for (size_t i = 0; i < AText.size(); ++i) b[2 * i] = Byte(AText[i]), b[2 * i + 1] = Byte(AText[i] >> 8);
  HashBytes(Hash, b.data(), b.size());
}

// ---------------------------------------------------------------------------
// lookup3

namespace {
// k must stay between 1 and 31, because a shift by 0 - or by 32 on the other side - would leave
// the defined range for a 32-bit value. The constants used below lie between 4 and 25.
inline uint32_t Rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
// Stirs one full 12-byte block into the state. The step is reversible, so differences from earlier
// blocks are not lost. The order of the lines and the rotation counts define the hash; changing
// one changes the results.
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c; a ^= Rot(c, 4);  c += b;
  b -= a; b ^= Rot(a, 6);  a += c;
  c -= b; c ^= Rot(b, 8);  b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4);  b += a;
}
// Last stirring after the tail bytes were added, so that all three words affect c, the word that
// is returned.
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

// The lookup3 hash for keys of any length. The key is assembled byte by byte in little-endian
// order, so it needs no alignment and gives the same value on every platform. Blocks of 12 bytes
// go through Mix, the remaining 1 to 12 bytes through Final.
uint32_t NxHashLittle(const void* AKey, size_t ALength, uint32_t AInitVal) {
  const Byte* k = static_cast<const Byte*>(AKey);
  uint32_t a, b, c;
  // The length goes into the starting state, so keys that differ only in trailing zero bytes start
  // from different values.
  a = b = c = 0xdeadbeef + static_cast<uint32_t>(ALength) + AInitVal;
  auto word = [&](size_t i) {
    return uint32_t(k[i]) | uint32_t(k[i + 1]) << 8 | uint32_t(k[i + 2]) << 16 | uint32_t(k[i + 3]) << 24;
  };
  // The test is "greater than", not "at least": a last block of exactly 12 bytes must be left for
  // the switch and Final. A 24-byte key runs Mix once and leaves 12 bytes; a 25-byte key runs it
  // twice and leaves 1.
  while (ALength > 12) {
    a += word(0);
    b += word(4);
    c += word(8);
    Mix(a, b, c);
    ALength -= 12;
    k += 12;
  }
  // Enters at the number of bytes left and falls through to the first one. With 5 bytes left, k[4]
  // goes into b and then k[3] to k[0] fill a. Bytes past the end of the key are not read.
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
    // Reached only for an empty key, since the loop leaves at least one byte of a longer one. The
    // starting state is returned without Final.
    case 0: return c;
  }
  Final(a, b, c);
  return c;
}

// ---------------------------------------------------------------------------
// TNxParameter: creation, names, members

void TNxParameter::NotSupported() const {
  // Leaves only by the exception, which is why the typed getters of the base can call it without
  // returning a value.
  throw NxError::Create(cNxErrNotSupported, SNxNotSupported, esFatal);
}

void nx_params::RaiseAssign() { throw NxError::Create(cNxErrParamAssign, SNxParamAssign, esFatal); }

// Copies the class and the name only. Value, kind and members stay as CreateSame made them; Clone
// adds them through Assign.
TNxParameter* TNxParameter::CreateSameParam(const String& AName) const {
  TNxParameter* p = CreateSame();
  p->FName = AName;
  return p;
}

TNxParameter* TNxParameter::CreateFromClass(const TNxParameterClass& AClass, const String& AName) {
  NX_ASSERT(AClass.Create != nullptr, u"uParams: no parameter class");
  // Owns the new object until the cast has succeeded and the name is set, so an object of an
  // unrelated class is freed when the exception leaves. After release the caller owns the node.
  TOwnedPtr<TNxPersistent> obj(AClass.Create());
  auto* p = dynamic_cast<TNxParameter*>(obj.get());
  if (!p) throw EInvalidCast(u"Invalid class typecast");
  p->FName = AName;
  obj.release();
  return p;
}

// dtBlob has no class of its own and becomes a TNxVarBytesParameter, which GetOrCreateParam has to
// take into account. dtUnknown, dtBCD and dtAutoInc have no case and raise the data type error.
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
    default: throw NxError::Create(cNxErrParamDataType, SNxParamDataType, esFatal);
  }
}

// FName can carry a caption after the first equals sign. For "Qty=Amount" this gives "Qty" and
// Caption gives "Amount"; without the sign both give the whole name.
String TNxParameter::ParamNameCap() const {
  size_t p = FName.find(u'=');
  return p == String::npos ? FName : FName.substr(0, p);
}

// Replaces only the part before the first equals sign: "Qty=Amount" set to "Count" becomes
// "Count=Amount". An equals sign inside AValue would move the split.
void TNxParameter::SetParamNameCap(const String& AValue) {
  size_t p = FName.find(u'=');
  FName = p == String::npos ? AValue : AValue + FName.substr(p);
}

String TNxParameter::Caption() const {
  size_t p = FName.find(u'=');
  return p == String::npos ? FName : FName.substr(p + 1);
}

// Adds the equals sign when there is none yet. The caption is part of FName, so after "Qty" has
// become "Qty=Amount" IndexOfName no longer finds it under "Qty", while ParamByNameCap still does.
void TNxParameter::SetCaption(const String& AValue) {
  size_t p = FName.find(u'=');
  FName = p == String::npos ? FName + u"=" + AValue : FName.substr(0, p + 1) + AValue;
}

// The cast gives null for a member that is not a parameter, so loops over Params test each result.
// ParamByName also passes -1 here for an unknown name and relies on Member answering null for it.
TNxParameter* TNxParameter::Params(Integer Index) const { return dynamic_cast<TNxParameter*>(Member(Index)); }

TNxParameters* TNxParameter::AsList() { return dynamic_cast<TNxParameters*>(this); }

TNxParameter* TNxParameter::New(const TNxParameterClass& AClass, const String& AName) {
  return AddNew(CreateFromClass(AClass, AName));
}

TNxParameter* TNxParameter::NewFromDataType(TNxDataType ADataType, const String& AName) {
  TNxParameter* p = CreateFromDataType(ADataType, AName);
  NX_ASSERT(p != nullptr, u"uParams: NewFromDataType");
  return AddNew(p);
}

// Name and type must both match. If the name exists with another type, a second node of the same
// name is added, and lookups by name alone then find the earlier one.
TNxParameter* TNxParameter::GetOrCreateParam(TNxDataType ADataType, const String& AName) {
  // A blob request is served by the var-bytes class, so the search has to look for that type.
  // Searching for dtBlob itself would miss the node created earlier and add a new one on each
  // call.
  TNxDataType served = ADataType == dtBlob ? dtVarBytes : ADataType;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* p = Params(i);
    if (p && p->DataType() == served && SameText(p->FName, AName)) return p;
  }
  return NewFromDataType(ADataType, AName);
}

// Compares the whole FName, caption part included, without regard to case. With duplicate names
// the first position wins; -1 means not found.
Integer TNxParameter::IndexOfName(const String& AParamName) const {
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* p = Params(i);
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

// The default is used only when the name is missing. A parameter that exists but does not serve
// the requested type raises from its getter instead of falling back to ADefault.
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

// Takes the length from DataSize and lets GetData fill the buffer, so a class must keep the two in
// agreement. An empty value skips GetData, because the buffer pointer may then be null.
TBytes TNxParameter::DataBytes() const {
  TBytes b(static_cast<size_t>(DataSize()));
  if (!b.empty()) GetData(b.data(), static_cast<Integer>(b.size()));
  return b;
}

// ---------------------------------------------------------------------------
// Streaming

void TNxParameter::ReadData(TNxReader* Reader) {
  // Must mirror WriteData step by step: name, one kind byte, members, then the value. Nothing in
  // the stream marks these parts, so a changed order would misread all that follows.
  FName = Reader->ReadString();
  Byte kind;
  Reader->Read(&kind, 1);
  FKind = static_cast<TNxParamKind>(kind);
  ReadMembers(Reader);
  ReadDataOnly(Reader);
}

// Members go before the node's own value. The value is a separate step because the rows form calls
// WriteDataOnly alone and keeps names and kinds in its header.
void TNxParameter::WriteData(TNxWriter* Writer) {
  Writer->WriteString(FName);
  Byte kind = FKind;
  Writer->Write(&kind, 1);
  WriteMembers(Writer);
  WriteDataOnly(Writer);
}

// Swaps members, name, kind and value without copying nodes. A class with its own value storage
// has to swap it in ExchangeValue, or the value would stay behind while the rest moves.
void TNxParameter::ExchangeContent(TNxPersistent& AOther) {
  TNxHierarchicalPersistent::ExchangeContent(AOther);
  auto& other = dynamic_cast<TNxParameter&>(AOther);
  std::swap(FName, other.FName);
  std::swap(FKind, other.FKind);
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
  // LoadFromStream reads from the current position, so the stream is set to its start first.
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

// ---------------------------------------------------------------------------
// Copying and comparison

void TNxParameter::Assign(TNxPersistent* Source) {
  // A null source clears the data and returns before name and kind are touched.
  if (!Source) {
    ClearData();
    return;
  }
  auto* src = dynamic_cast<TNxParameter*>(Source);
  // Object and interface parameters cannot be copied. Clone works through Assign, so cloning such
  // a node, or a list that contains one, raises as well.
  if (!src || dynamic_cast<TNxObjectParameter*>(src) || dynamic_cast<TNxInterfaceParameter*>(src))
    nx_params::RaiseAssign();
  // Self-assignment has to stop here: ClearMembers below would otherwise remove the very members
  // that are about to be copied.
  if (src == this) return;
  // The value, through the typed value; a node without a value clears it.
  if (typeid(*src) == typeid(TNxParameter) || typeid(*src) == typeid(TNxParameters))
    ClearData();
  else
    AssignValue(src);
  // The old members are replaced, not merged, and each new one is a deep clone, so the two trees
  // share no nodes afterwards.
  ClearMembers();
  for (Integer i = 0; i < src->Count(); ++i)
    if (TNxParameter* m = src->Params(i)) Add(m->Clone());
  // Assign takes over kind and name too, so the target is renamed to the source's name.
  FKind = src->FKind;
  FName = src->FName;
}

TNxParameter* TNxParameter::Clone() const {
  // The copy is owned here while Assign runs, so it is freed if Assign raises; release then hands
  // it to the caller. The const_cast only serves Assign's non-const signature.
  TOwnedPtr<TNxParameter> p(CreateSameParam(FName));
  p->Assign(const_cast<TNxParameter*>(this));
  return p.release();
}

// Types must agree except under ckNormalized. Kinds are not compared, and outside ckStructure the
// names of the two top nodes are not compared here either; for members the name serves to find the
// partner.
bool TNxParameter::IsSame(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  if (!AParam) return false;
  if (DataType() != AParam->DataType() && ACompareKind != ckNormalized) return false;
  return IsSameValue(AParam, ACompareKind) && IsSameMembers(AParam, ACompareKind);
}

// A list has no value of its own and is judged by its members. Under ckStructure the names are
// compared, case included, in place of the values. Otherwise the sizes are compared first, which
// spares copying both values when they differ.
bool TNxParameter::IsSameValue(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  if (DataType() == dtList) return true;
  if (ACompareKind == ckStructure) return FName == AParam->FName;
  return DataSize() == AParam->DataSize() && DataBytes() == AParam->DataBytes();
}

// Under ckStructure members are paired by position, otherwise by name. So {x=1, y=2} and {y=2,
// x=1} are equal under ckBasic but differ under ckStructure. A missing partner is null, which
// IsSame answers with false.
bool TNxParameter::IsSameMembers(const TNxParameter* AParam, TNxCompareKind ACompareKind) const {
  if (Count() != AParam->Count()) return false;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    if (!m) return false;
    TNxParameter* partner = ACompareKind == ckStructure ? AParam->Params(i) : AParam->ParamByName(m->FName);
    if (!m->IsSame(partner, ACompareKind)) return false;
  }
  return true;
}

// Two null pointers do not count as the same: a null A gives false before B is looked at.
bool IsSameParams(const TNxParameter* A, const TNxParameter* B) { return A && A->IsSame(B, ckBasic); }

// ---------------------------------------------------------------------------
// Texts and hash

String TNxParameter::Text() const {
  // Lists are written in brackets without a closing semicolon, other members as name=value with
  // one. A member a=1 followed by a list L holding b=2 gives "a=1;L=(b=2;)". Members below a
  // non-list node do not appear.
  String s;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    if (!m) continue;
    if (m->DataType() == dtList)
      s += m->FName + u"=(" + m->Text() + u")";
    else
      s += m->FName + u"=" + m->GetAsString() + u";";
  }
  return s;
}

// Unlike Text this descends into a member of whatever type if it has members of its own, and
// breaks the line after each value. A node a=1 with the member b=2 gives "a=1;", a line break,
// then " (b=2;", a line break and ")".
String TNxParameter::TotalText() const {
  String s;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    if (!m) continue;
    s += m->FName + u"=" + m->GetAsString() + u";" + kParamLineBreak;
    if (m->Count() > 0) s += u" (" + m->TotalText() + u")";
  }
  return s;
}

String TNxParameter::GetAsSQLString() const {
  switch (DataType()) {
    case dtString:
    case dtBoolean:
    case dtGuid: {
      // A quote inside the text is doubled: the literal stays one value whatever the text holds.
      String literal = u"'";
      for (char16_t c : GetAsString()) {
        literal += c;
        if (c == u'\'') literal += c;
      }
      return literal + u"'";
    }
    case dtSmallint:
    case dtInteger:
    case dtWord:
      return GetAsString();
    // Dates and times go out as their floating-point number, unquoted, together with the other
    // fractional types.
    case dtFloat:
    case dtCurrency:
    case dtDate:
    case dtTime:
    case dtDateTime:
      return FloatToStrDot(GetAsFloat());
    // Types without a case, such as memo and the binary ones, give an empty string and no error,
    // so a caller building a statement has to expect it.
    default:
      return String();
  }
}

// Feeds name, kind, the members of a list and then the value into one running hash, so the order
// of the members matters. The name counts with its case: "Qty" and "QTY" hash differently although
// IndexOfName treats them as equal.
void TNxParameter::UpdateHash(uint32_t& Hash) const {
  nx_params::HashText(Hash, FName);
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
  // Count is asked again on each call, so members appended during the loop are visited too. At the
  // end the index stays on the last member and further calls keep answering false.
  if (fIndex < fList->Count() - 1) {
    ++fIndex;
    return true;
  }
  return false;
}

// The static cast relies on CreateSame making a node of the same class as this one.
TNxParameters* TNxParameters::Clone() const { return static_cast<TNxParameters*>(TNxParameter::Clone()); }

namespace {
// Depth-first search with exact letter case, where AOrder is the number of matches to pass over.
// In [x, g[x], x] order 0 gives the first x and order 1 the x inside g. A node whose own name
// matches is not searched for further matches below it.
TNxParameter* FindRecursive(const TNxParameter* AList, const String& AName, Integer& AOrder) {
  for (Integer i = 0; i < AList->Count(); ++i) {
    TNxParameter* m = AList->Params(i);
    if (!m) continue;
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

// Builds a snapshot of the direct members for repeated lookups without the linear scan. Members
// added or renamed later are not seen by it, and the pointers it returns are valid only while the
// nodes live.
TIntfPtr<TNxParameters::INxFastFind> TNxParameters::FastFind() const {
  TIntfPtr<TNxFastFindImpl> finder(NxCreate<TNxFastFindImpl>());
  for (Integer i = 0; i < Count(); ++i)
    if (TNxParameter* m = Params(i)) finder->Add(m);
  return finder;
}

std::unique_ptr<TNxParametersEnumerator> TNxParameters::GetEnumerator() const {
  return std::make_unique<TNxParametersEnumerator>(this);
}

// Updates only members that exist here under the same name and with the same type; nothing is
// added or removed. Assign also brings over the kind, the members and the spelling of the name.
void TNxParameters::ChangeValues(const TNxParameters* AValues) {
  if (!AValues) return;
  for (Integer i = 0; i < AValues->Count(); ++i) {
    TNxParameter* v = AValues->Params(i);
    if (!v) continue;
    TNxParameter* mine = ParamByName(v->Name());
    if (mine && mine->DataType() == v->DataType()) mine->Assign(v);
  }
}

// Deletes the first match only; a later duplicate of the name remains.
bool TNxParameters::DeleteByName(const String& AName) {
  Integer i = IndexOfName(AName);
  if (i < 0) return false;
  Delete(i);
  return true;
}

// Checks one level only and ignores values and kinds. By position the names must match without
// regard to case; by name the order of the members may differ.
bool TNxParameters::IsSameStructure(const TNxParameters* AParams, bool AByName) const {
  if (!AParams || Count() != AParams->Count()) return false;
  for (Integer i = 0; i < Count(); ++i) {
    TNxParameter* m = Params(i);
    // A null member is looked up as an empty name only to keep this line from dereferencing it;
    // the next line rejects it in either mode.
    TNxParameter* partner = AByName ? AParams->ParamByName(m ? m->Name() : String()) : AParams->Params(i);
    if (!m || !partner) return false;
    if (!AByName && !SameText(m->Name(), partner->Name())) return false;
    if (m->DataType() != partner->DataType()) return false;
  }
  return true;
}

namespace {
// Prints one line per node and recurses into the members. The prefix grows with the depth, so
// member 0 of member 1 starts with "  1:   0: ". A null member gets its own line, which keeps the
// printed indexes true.
void Dump(const TNxParameter* P, const String& APrefix, String& S) {
  if (!P) {
    S += u"[nil]   - value: nothing" + kParamLineBreak;
    return;
  }
  S += APrefix + u"Name: " + P->Name() + u" ";
  // Dates and times share this helper, so the dump shows them as plain numbers in the current
  // format settings.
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
// Tells whether row B can be stored under the header made from row A. Kinds and letter case are
// not compared, so after loading B's columns carry the kinds and the spelling of A's names.
bool SameRowStructure(const TNxParameter* A, const TNxParameter* B) {
  if (A->Count() != B->Count()) return false;
  for (Integer i = 0; i < A->Count(); ++i) {
    TNxParameter* a = A->Params(i);
    TNxParameter* b = B->Params(i);
    if (!a || !b || !SameText(a->Name(), b->Name()) || a->DataType() != b->DataType()) return false;
    // The group's header names the first row's column classes, and each class reads its own
    // value form: a plain raw node answers the list's data type but carries bytes.
    if (typeid(*a) != typeid(*b)) return false;
  }
  return true;
}
}  // namespace

void TNxParameters::SaveRowsToStream(TStream* AStream) {
  // The rows are first built in memory, so an exception halfway leaves AStream untouched.
  TNRLMemoryStream buffer;
  {
    TNxWriter w(&buffer, 4096);
    w.WriteListBegin();
    Integer r = 0;
    // Each turn writes one group: the column count, then class id, name and kind for each column,
    // then the rows. Only neighbouring rows share a header: structures A A B A make three groups
    // of 2, 1 and 1 rows.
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
      // The first row matches itself, so each group takes at least one row and the outer loop
      // moves on. A true before each row and a false after the last let the reader work without a
      // row count.
      while (r < Count() && Params(r) && SameRowStructure(pattern, Params(r))) {
        w.WriteBoolean(true);
        TNxParameter* row = Params(r);
        for (Integer i = 0; i < n; ++i) row->Params(i)->WriteDataOnly(&w);
        ++r;
      }
      w.WriteBoolean(false);
    }
    w.WriteListEnd();
    // The writer keeps up to 4096 bytes of its own; without the flush the end of the data would be
    // missing from the buffer copied below.
    w.FlushBuffer();
  }
  AStream->WriteBuffer(buffer.Memory(), static_cast<NativeInt>(buffer.Size()));
}

void TNxParameters::LoadRowsFromStream(TStream* AStream) {
  // Rows are gathered in a separate list, so a broken stream raises while this list still has its
  // old content.
  TOwnedPtr<TNxParameters> rows(NxCreate<TNxParameters>());
  {
    TNxReader r(AStream, 4096);
    r.ReadListBegin();
    while (!r.EndOfList()) {
      // The pattern is an empty row that holds only the columns named in the header. Each row is a
      // clone of it, so ReadDataOnly finds nodes of the right classes in the right order.
      TOwnedPtr<TNxParameters> pattern(NxCreate<TNxParameters>());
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
        TOwnedPtr<TNxParameters> row(pattern->Clone());
        for (Integer i = 0; i < n; ++i) row->Params(i)->ReadDataOnly(&r);
        // The rows form does not store the names and kinds of the rows themselves, so loaded rows
        // get an empty name and pkUnknown whatever they had when saved.
        row->SetName(String());
        row->SetKind(pkUnknown);
        rows->Add(row.release());
      }
    }
    r.ReadListEnd();
  }
  Clear();
  // The base version is called by its qualified name so that only the members are swapped. The
  // version in TNxParameter would also swap name and kind, and this list would lose its own.
  TNxHierarchicalPersistent::ExchangeContent(*rows);
}

void TNxParameters::SaveToSuperStream(TStream* AStream) {
  // The rows form needs at least two members, the first of them with columns; a single row would
  // have nobody to share its header with. The test looks at the first member only, and rows of
  // other shapes simply open new groups.
  Byte rowsForm = (Count() >= 2 && Params(0) && Params(0)->Count() >= 1) ? 1 : 0;
  TNRLMemoryStream buffer;
  // The switch byte goes in front of the body in the same buffer, so both reach AStream in one
  // write.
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
  // A nonzero byte selects the rows form, matching the 1 or 0 written by SaveToSuperStream. The
  // body follows directly at the current position.
  if (rowsForm)
    LoadRowsFromStream(AStream);
  else
    LoadFromStream(AStream);
}

// ---------------------------------------------------------------------------
// Unit helpers

void ParamValuesToStrings(const TNxParameter* AParams, TStrings* AList) {
  NX_ASSERT(AParams != nullptr && AList != nullptr, u"uParams: ParamValuesToStrings");
  AList->Clear();
  // Null members are skipped, so a position in AList equals the parameter's index only when there
  // are none.
  for (Integer i = 0; i < AParams->Count(); ++i)
    if (TNxParameter* m = AParams->Params(i)) AList->Add(m->GetAsString());
}

// Appends one string parameter per name=value line and neither clears AParams nor reuses existing
// members, so a second call adds the names again.
void StringsToParams(const TStrings* AStrings, TNxParameter* AParams) {
  NX_ASSERT(AStrings != nullptr && AParams != nullptr, u"uParams: StringsToParams");
  for (Integer i = 0; i < AStrings->Count(); ++i) {
    String line = AStrings->Get(i);
    size_t p = line.find(u'=');
    // Lines without an equals sign, or with nothing before it, are passed over without an error.
    if (p == String::npos || p == 0) continue;
    String name = line.substr(0, p);
    AParams->NewFromDataType(dtString, name)->SetAsString(AStrings->Values(name));
  }
}

// ---------------------------------------------------------------------------
// CFxVariant

Variant CFxVariant::ArrayOf(const std::vector<Variant>& AItems) { return VarArrayOf(AItems); }

// Returns copies of the elements. An array stored as raw bytes has no Items, so each byte becomes
// an integer variant. Something that is not an array gives an empty vector.
std::vector<Variant> CFxVariant::ArrayElements(const Variant& AArray) {
  std::vector<Variant> r;
  if (!AArray.IsArray() || !AArray.Data().VArray) return r;
  const TVarArrayRec* a = AArray.Data().VArray;
  if (a->Items) return *a->Items;
  for (Byte b : a->Bytes) r.emplace_back(static_cast<int>(b));
  return r;
}

// [1, 2, 3] becomes [2, 3], and an empty array stays an empty array. Only a non-array gives Null,
// so the two cases can be told apart.
Variant CFxVariant::DeleteFirstFromArray(const Variant& AParams) {
  if (!AParams.IsArray()) return Variant::Null();
  std::vector<Variant> items = ArrayElements(AParams);
  if (!items.empty()) items.erase(items.begin());
  return ArrayOf(items);
}

// Puts AValue in front: 0 into [1, 2] gives [0, 1, 2]. A non-array AParams counts as empty, so the
// result then holds AValue alone.
Variant CFxVariant::InsertIntoArray(const Variant& AParams, const Variant& AValue) {
  std::vector<Variant> items{AValue};
  for (const Variant& v : ArrayElements(AParams)) items.push_back(v);
  return ArrayOf(items);
}

// Only arrays of variants are written in brackets, nested ones by recursion, as in "[1,[2,3]]";
// other array types go to VarToStr. Elements are not quoted, so a text with a comma cannot be
// split back reliably.
String CFxVariant::VariantToString(const Variant& AVariant) {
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
// Starts from a zeroed record and sets the type before ASet runs; ASet must fill the field that
// belongs to AType.
Variant VarOfType(TVarType AType, const std::function<void(TVarData&)>& ASet) {
  TVarData d{};
  d.VType = AType;
  ASet(d);
  return Variant::FromVarData(d);
}

// Changes only the type tag of a text variant. For a moment v and d refer to the same payload, so
// v has to be marked empty before it is destroyed.
Variant TextVariant(TVarType AType, const String& AText) {
  Variant v(AText);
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
      // The range is checked before the cast, which would otherwise wrap: 40000 would become
      // -25536.
      if (i < -32768 || i > 32767) throw EVariantTypeCastError(u"Invalid variant type conversion");
      return VarOfType(varSmallint, [&](TVarData& d) { d.VSmallInt = static_cast<int16_t>(i); });
    }
    case varWord: {
      Integer i = AValue.AsInteger();
      // Without this check 65536 would turn into 0 and -1 into 65535.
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

// varEmpty means that there is no fixed variant type for the data type, and StrToVar then keeps
// the type its variant already has.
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
    default: return varEmpty;
  }
}
}  // namespace

// AVariant is input and output: its type chooses the parser and the parsed AData replaces its
// value. With a variant holding 0, type dtFloat and a text for one and a half, the 0 first becomes
// a double and the text is then read by StrToFloat. Unknown variant types give false.
bool CFxVariant::StrToVar(const String& AData, Variant& AVariant, TNxDataType ADataType) {
  try {
    if (ADataType != dtUnknown) {
      TVarType t = VarTypeOfDataType(ADataType);
      // The old value is converted only to fix the target type, so it must be convertible itself.
      // If AData then fails to parse, the result is false but AVariant keeps the converted type.
      if (t != varEmpty) AVariant = ConvertVariant(AVariant, t);
    }
    switch (AVariant.VarType()) {
      case varShortInt:
      case varByte:
      case varSmallint:
      case varWord:
      case varInteger:
      case varLongWord: AVariant = Variant(StrToInt(AData)); return true;
      case varSingle:
      case varDouble: AVariant = Variant(StrToFloat(AData, ThreadFS())); return true;
      case varCurrency: AVariant = Variant::FromCurrency(ZUDStringConvert::StrToCurr(AData).ToDouble()); return true;
      case varDate: AVariant = Variant::FromDate(StrToDateTime(AData, ThreadFS())); return true;
      case varBoolean: AVariant = Variant(ZUDStringConvert::StrToBool(AData)); return true;
      case varInt64: AVariant = Variant(static_cast<int64_t>(StrToInt64(AData))); return true;
      case varString: AVariant = TextVariant(varString, AData); return true;
      default: return false;
    }
  } catch (const Exception&) {
    // Bad text and failed conversions are both reported as false, so the caller learns that it
    // failed but not why.
    return false;
  }
}
