/*
 * Stores an object's published properties as a binary stream, reads them back into an existing
 * object, and converts a textual object notation into the same binary form. In the stream a
 * property is a length-prefixed name, a type byte and the value's data; a zero byte closes a run
 * of properties. Subobjects are flattened into dotted names, which the writer builds on its way
 * down and the reader walks again from the root object. Named integer constants come from a table
 * shared by writer and reader, so they must be registered before streaming starts. The text
 * converter emits its values through the writer's own methods.
 */
#include "platform/classes/ComponentStreams.h"

#include "platform/os/Module.h"
#include "platform/runtime/Scope.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

namespace {

// WriteRootComponent and the text parser put these four bytes first, and ReadRootComponent refuses
// a stream without them.
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
// Nesting of class-typed properties ("A.B.C") and of values and objects in the text form.
constexpr int kMaxDepth = 32;

// Translates one integer type between names and numbers. Either function may be empty: without
// IntToIdent the writer stores the plain number, without IdentToInt the reader refuses an
// identifier.
struct TIntegerConsts {
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

// A function-local static is built on first use, so a registration made while other globals are
// still being initialized finds a working lock.
std::mutex& ConstsLock() {
  static std::mutex lock;
  return lock;
}
// Callers hold ConstsLock while they touch the map. The static is only a pointer, so program exit
// runs no destructor for the map through it.
std::map<PTypeInfo, TIntegerConsts>& ConstsMap() {
  static auto* consts = NeverDestroyed(new std::map<PTypeInfo, TIntegerConsts>);
  return *consts;
}
// The result is used after the lock is released. Inserting into a std::map leaves existing nodes
// in place, so the pointer stays valid, but registering the same type again assigns over the
// functions it leads to and must not overlap with streaming.
const TIntegerConsts* FindConsts(PTypeInfo AType) {
  if (!AType) return nullptr;
  std::lock_guard<std::mutex> guard(ConstsLock());
  auto it = ConstsMap().find(AType);
  return it == ConstsMap().end() ? nullptr : &it->second;
}

// The 80-bit extended float (64-bit mantissa with its integer bit, 15-bit exponent).
double ExtendedToDouble(const uint8_t* ABytes) {
  // Eight mantissa bytes come first, then two bytes with the exponent (bias 16383) and the sign
  // bit. The mantissa is taken as an integer, hence the further 63: 1.0 has mantissa 2^63 and
  // exponent 16383, and ldexp(2^63, -63) gives 1.
  uint64_t mantissa = 0;
  std::memcpy(&mantissa, ABytes, 8);
  const int exponent = (ABytes[8] | (ABytes[9] << 8)) & 0x7FFF;
  const bool negative = (ABytes[9] & 0x80) != 0;
  double value;
  // At the highest exponent the shift drops the integer bit, so the fraction bits alone decide
  // between infinity and NaN.
  if (exponent == 0 && mantissa == 0)
    value = 0;
  else if (exponent == 0x7FFF)
    value = (mantissa << 1) == 0 ? HUGE_VAL : NAN;
  else
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -value : value;
}

bool IsIntegerKind(TValueType AType) {
  return AType == vaInt8 || AType == vaInt16 || AType == vaInt32 || AType == vaInt64;
}
bool IsStringKind(TValueType AType) {
  return AType == vaString || AType == vaLString || AType == vaWString || AType == vaUTF8String;
}

// "Font" and "Size" give "Font.Size"; with the empty prefix of the root object the name stays
// bare.
String JoinName(const String& APrefix, const String& AName) { return APrefix.empty() ? AName : APrefix + u"." + AName; }

// Both objects are read through the same property descriptor, so B must be of a class that the
// descriptor fits. Kinds not listed count as different, and so do two NaN floats; the writer then
// stores the value.
bool SameValue(TObject& A, TObject& B, PPropInfo AProp) {
  switch (AProp->Kind) {
    case tkInteger:
    case tkInt64:
    case tkEnumeration:
    case tkSet: return AProp->GetOrd(A) == AProp->GetOrd(B);
    case tkFloat: return AProp->GetFloat(A) == AProp->GetFloat(B);
    case tkString: return AProp->GetStr(A) == AProp->GetStr(B);
    default: return false;
  }
}

}  // namespace

// A later registration for the same type replaces the earlier one.
void RegisterIntegerConsts(PTypeInfo AType, TIdentToInt AIdentToInt, TIntToIdent AIntToIdent) {
  std::lock_guard<std::mutex> guard(ConstsLock());
  ConstsMap()[AType] = TIntegerConsts{std::move(AIdentToInt), std::move(AIntToIdent)};
}

// ---------------------------------------------------------------------------
// TComponentWriter

void TComponentWriter::WriteValueType(TValueType AType) {
  const Byte b = AType;
  WriteBytes(&b, 1);
}

// Takes the narrowest type whose range holds the value: 127 goes out as vaInt8 with one data byte,
// 128 as vaInt16 with two. The bytes are copied in the machine's order, and ReadInteger copies
// them back the same way.
void TComponentWriter::WriteInteger(Int64 AValue) {
  if (AValue >= INT8_MIN && AValue <= INT8_MAX) {
    WriteValueType(vaInt8);
    const int8_t v = static_cast<int8_t>(AValue);
    WriteBytes(&v, 1);
  } else if (AValue >= INT16_MIN && AValue <= INT16_MAX) {
    WriteValueType(vaInt16);
    const int16_t v = static_cast<int16_t>(AValue);
    WriteBytes(&v, 2);
  } else if (AValue >= INT32_MIN && AValue <= INT32_MAX) {
    WriteValueType(vaInt32);
    const int32_t v = static_cast<int32_t>(AValue);
    WriteBytes(&v, 4);
  } else {
    WriteValueType(vaInt64);
    WriteBytes(&AValue, 8);
  }
}

void TComponentWriter::WriteBoolean(bool AValue) { WriteValueType(AValue ? vaTrue : vaFalse); }

void TComponentWriter::WriteString(StringView AValue) {
  const std::string utf8 = StringToUtf8(AValue);
  // UTF-16 is used when UTF-8 would not be shorter. "é" has 2 UTF-8 bytes for 1 code unit, 2 >= 2,
  // so it becomes a vaWString; "né" has 3 bytes for 2 units, 3 < 4, and stays UTF-8. The empty
  // string meets 0 >= 0 and becomes a vaWString of count 0.
  if (utf8.size() >= 2 * AValue.size()) {
    WriteValueType(vaWString);
    // Counts UTF-16 code units, not bytes; ReadString doubles it again.
    const uint32_t count = static_cast<uint32_t>(AValue.size());
    WriteBytes(&count, 4);
    WriteBytes(AValue.data(), AValue.size() * 2);
    return;
  }
  bool wide = false;
  // A byte from 0x80 up means text beyond ASCII, which takes vaUTF8String whatever its length.
  // Pure ASCII uses the one-byte length of vaString up to 255 bytes and vaLString above that.
  for (unsigned char c : utf8) wide = wide || c >= 0x80;
  const uint32_t length = static_cast<uint32_t>(utf8.size());
  if (wide) {
    WriteValueType(vaUTF8String);
    WriteBytes(&length, 4);
  } else if (utf8.size() >= 256) {
    WriteValueType(vaLString);
    WriteBytes(&length, 4);
  } else {
    WriteValueType(vaString);
    const Byte b = static_cast<Byte>(length);
    WriteBytes(&b, 1);
  }
  WriteBytes(utf8.data(), utf8.size());
}

// The length is one byte and counts UTF-8 bytes, not characters. A longer name is refused, because
// a wrapped length would misplace what is read after it. An empty string is a lone zero byte,
// which lets it close a set.
void TComponentWriter::WriteShortString(StringView AValue) {
  const std::string utf8 = StringToUtf8(AValue);
  if (utf8.size() > 255) throw EWriteError(u"A name of more than 255 bytes cannot be written: " + String(AValue));
  const Byte b = static_cast<Byte>(utf8.size());
  WriteBytes(&b, 1);
  WriteBytes(utf8.data(), utf8.size());
}

void TComponentWriter::WriteIdent(StringView AValue) {
  WriteValueType(vaIdent);
  WriteShortString(AValue);
}

void TComponentWriter::WriteFloat(double AValue) {
  WriteValueType(vaDouble);
  WriteBytes(&AValue, 8);
}

void TComponentWriter::WriteBinary(const void* AData, size_t ACount) {
  if (ACount > UINT32_MAX) throw EWriteError(u"A byte block of more than 4 GiB cannot be written");
  WriteValueType(vaBinary);
  const uint32_t count = static_cast<uint32_t>(ACount);
  WriteBytes(&count, 4);
  WriteBytes(AData, ACount);
}

// Tests the ordinals 0 to 31 and writes a name for each bit that is set: the value 5 has bits 0
// and 2, so the names of those two ordinals follow. The empty name ends the set.
void TComponentWriter::WriteSet(PTypeInfo ASetType, Int64 AValue) {
  WriteValueType(vaSet);
  const PTypeInfo element = ASetType ? ASetType->CompType : nullptr;
  for (int i = 0; i < 32; ++i)
    if (AValue & (Int64(1) << i)) WriteShortString(element ? GetEnumName(element, i) : IntToStr(i));
  WriteShortString(u"");
}

// The class is checked before the first byte goes out, so a refused object leaves the stream
// untouched. AAncestor may be null; otherwise published values equal to the ancestor's are left
// out.
void TComponentWriter::WriteRootComponent(TObject& AInstance, const String& AName, TObject* AAncestor) {
  const TPublishedClass* cls = PublishedClassOf(&AInstance);
  if (!cls) throw EWriteError(u"Class " + AInstance.ClassName() + u" has no published properties to write");
  WriteBytes(kSignature, 4);
  WriteShortString(cls->ClassName());
  WriteShortString(AName);
  WriteProperties(AInstance, AAncestor, String(), 0);
  WriteNull();  // end of the properties
  WriteNull();  // no owned components
}

// Called again by WriteProperty for each subobject, one level deeper and with a longer prefix. An
// object without a published class can still contribute the properties it defines itself.
void TComponentWriter::WriteProperties(TObject& AInstance, TObject* AAncestor, const String& APrefix, int ADepth) {
  if (ADepth > kMaxDepth) throw EWriteError(u"Properties nested too deeply: " + APrefix);
  const TPublishedClass* cls = PublishedClassOf(&AInstance);
  if (cls)
    for (PPropInfo prop : cls->Properties()) WriteProperty(AInstance, prop, AAncestor, APrefix, ADepth);
  if (auto* defines = dynamic_cast<IDefinedProperties*>(&AInstance)) {
    // DefineProperties passes bare names, so the prefix reaches DefineProperty through this field.
    // The earlier value is put back for the benefit of an enclosing call.
    const String saved = fPrefix;
    fPrefix = APrefix;
    defines->DefineProperties(*this);
    fPrefix = saved;
  }
}

void TComponentWriter::WriteProperty(TObject& AInstance, PPropInfo AProp, TObject* AAncestor, const String& APrefix,
                                     int ADepth) {
  if (AProp->Stored && !AProp->Stored(AInstance)) return;
  const String name = JoinName(APrefix, AProp->Name);
  if (AProp->Kind == tkClass) {
    if (!AProp->GetObject) return;
    TObject* value = AProp->GetObject(AInstance);
    TObject* ancestorValue = AAncestor ? AProp->GetObject(*AAncestor) : nullptr;
    // A subobject gets no entry of its own, only its properties under the dotted prefix. Nil is
    // written just where the ancestor holds an object, since leaving the entry out would mean
    // "same as the ancestor".
    if (value) {
      WriteProperties(*value, ancestorValue, name, ADepth + 1);
    } else if (ancestorValue) {
      WriteShortString(name);
      WriteValueType(vaNil);
    }
    return;
  }
  const bool readable = AProp->GetOrd || AProp->GetFloat || AProp->GetStr;
  if (!readable || AProp->Kind == tkMethod || AProp->Kind == tkVariant) return;
  if (AAncestor && SameValue(AInstance, *AAncestor, AProp)) return;
  switch (AProp->Kind) {
    case tkInteger:
    case tkInt64: {
      const Int64 v = AProp->GetOrd(AInstance);
      WriteShortString(name);
      String ident;
      // The conversion may decline a value by returning false, for example a number without a
      // name; it is then written as a plain integer.
      const TIntegerConsts* consts = FindConsts(AProp->PropType);
      if (consts && consts->IntToIdent && consts->IntToIdent(v, ident))
        WriteIdent(ident);
      else
        WriteInteger(v);
      break;
    }
    case tkEnumeration: {
      const Int64 v = AProp->GetOrd(AInstance);
      WriteShortString(name);
      // Booleans have type bytes of their own. ReadIdent turns them back into "True" and "False",
      // so the reader can handle them as an ordinary enumeration.
      if (AProp->PropType == TypeInfoBoolean())
        WriteBoolean(v != 0);
      else
        WriteIdent(GetEnumName(AProp->PropType, static_cast<Integer>(v)));
      break;
    }
    case tkSet:
      WriteShortString(name);
      WriteSet(AProp->PropType, AProp->GetOrd(AInstance));
      break;
    case tkFloat:
      WriteShortString(name);
      WriteFloat(AProp->GetFloat(AInstance));
      break;
    case tkString: {
      const String v = AProp->GetStr(AInstance);
      // Without an ancestor an empty string is treated as the default and omitted. With one,
      // reaching this line means the two strings differ, so the empty value has to be written.
      if (!AAncestor && v.empty()) return;
      WriteShortString(name);
      WriteString(v);
      break;
    }
    default: break;
  }
}

// One DefineProperties routine serves both directions, so the read callback is ignored here.
// AWrite must emit one complete value (a list counts as one), because the reader expects the next
// name right after it.
void TComponentWriter::DefineProperty(const String& AName, const TReaderProc&, const TWriterProc& AWrite,
                                      bool AHasData) {
  if (!AHasData || !AWrite) return;
  WriteShortString(JoinName(fPrefix, AName));
  AWrite(*this);
}

void TComponentWriter::DefineBinaryProperty(const String& AName, const TStreamProc&, const TStreamProc& AWrite,
                                            bool AHasData) {
  if (!AHasData || !AWrite) return;
  WriteShortString(JoinName(fPrefix, AName));
  // The block is collected in memory first, because its length is stored ahead of its bytes.
  TMemoryStream block;
  AWrite(block);
  WriteBinary(block.Memory(), static_cast<size_t>(block.Size()));
}

// ---------------------------------------------------------------------------
// TComponentReader

void TComponentReader::Fail(const String& AWhat) const { throw EReadError(u"Component stream: " + AWhat); }

// Called before a buffer is allocated, so a damaged length fails here instead of requesting
// gigabytes. The stream must know its size and position.
size_t TComponentReader::CheckedLength(Int64 ALength) {
  if (ALength < 0 || ALength > fStream.Size() - fStream.Position()) Fail(u"a length runs past the end of the data");
  return static_cast<size_t>(ALength);
}

TValueType TComponentReader::ReadValueType() {
  Byte b = 0;
  ReadBytes(&b, 1);
  // vaDouble is the highest type byte accepted; the test comes before the cast to the enumeration.
  if (b > vaDouble) Fail(u"unknown value type " + IntToStr(b));
  return static_cast<TValueType>(b);
}

// Looks at the type byte and steps back over it, so the stream must be seekable and the next read
// starts with the same byte.
TValueType TComponentReader::NextValue() {
  const TValueType t = ReadValueType();
  fStream.Seek(-1, soCurrent);
  return t;
}

String TComponentReader::ReadShortString() {
  Byte length = 0;
  ReadBytes(&length, 1);
  std::string utf8(length, '\0');
  ReadBytes(utf8.data(), length);
  return Utf8ToString(utf8);
}

// Accepts each of the four widths whatever the property's size; the range check for 32-bit
// properties is left to ReadPropValue.
Int64 TComponentReader::ReadInteger() {
  switch (ReadValueType()) {
    case vaInt8: {
      int8_t v;
      ReadBytes(&v, 1);
      return v;
    }
    case vaInt16: {
      int16_t v;
      ReadBytes(&v, 2);
      return v;
    }
    case vaInt32: {
      int32_t v;
      ReadBytes(&v, 4);
      return v;
    }
    case vaInt64: {
      int64_t v;
      ReadBytes(&v, 8);
      return v;
    }
    default: Fail(u"an integer was expected");
  }
}

bool TComponentReader::ReadBoolean() {
  const TValueType t = ReadValueType();
  if (t == vaTrue) return true;
  if (t == vaFalse) return false;
  Fail(u"a Boolean was expected");
}

String TComponentReader::ReadString() {
  switch (ReadValueType()) {
    case vaString: return ReadShortString();
    case vaLString:
    case vaUTF8String: {
      uint32_t length = 0;
      ReadBytes(&length, 4);
      std::string bytes(CheckedLength(length), '\0');
      ReadBytes(bytes.data(), bytes.size());
      return Utf8ToString(bytes);
    }
    case vaWString: {
      uint32_t count = 0;
      ReadBytes(&count, 4);
      // The count is widened before doubling: in 32 bits 0x80000000 * 2 would wrap to 0 and pass
      // the length check.
      String text(CheckedLength(Int64(count) * 2) / 2, u'\0');
      ReadBytes(text.data(), text.size() * 2);
      return text;
    }
    default: Fail(u"a string was expected");
  }
}

// False, True, nil and Null are stored as bare type bytes, so their names are supplied here for
// callers that look up an identifier.
String TComponentReader::ReadIdent() {
  const TValueType t = ReadValueType();
  switch (t) {
    case vaIdent: return ReadShortString();
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: Fail(u"an identifier was expected");
  }
}

double TComponentReader::ReadFloat() {
  // Only peeks, because ReadInteger reads the type byte itself. Integers must be accepted: the
  // text form "12" for a float property arrives as a vaInt8.
  const TValueType t = NextValue();
  if (IsIntegerKind(t)) return static_cast<double>(ReadInteger());
  ReadValueType();
  switch (t) {
    case vaExtended: {
      uint8_t bytes[10];
      ReadBytes(bytes, 10);
      return ExtendedToDouble(bytes);
    }
    case vaSingle: {
      float v;
      ReadBytes(&v, 4);
      return v;
    }
    case vaDouble:
    case vaDate: {
      double v;
      ReadBytes(&v, 8);
      return v;
    }
    // Currency is an integer count of ten-thousandths: 12500 gives 1.25.
    case vaCurrency: {
      int64_t v;
      ReadBytes(&v, 8);
      return static_cast<double>(v) / 10000.0;
    }
    default: Fail(u"a number was expected");
  }
}

size_t TComponentReader::ReadBinaryLength() {
  if (ReadValueType() != vaBinary) Fail(u"a byte block was expected");
  uint32_t count = 0;
  ReadBytes(&count, 4);
  return CheckedLength(count);
}

TBytes TComponentReader::ReadBinary() {
  TBytes data(ReadBinaryLength());
  if (!data.empty()) ReadBytes(data.data(), data.size());
  return data;
}

// Passes over one complete value by reading and dropping it, with recursion for nested ones.
// fDepth limits that recursion, so deeply nested data ends in an error and not in an exhausted
// stack.
void TComponentReader::SkipValue() {
  if (++fDepth > kMaxDepth) Fail(u"values nested too deeply");
  const TValueType t = NextValue();
  switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: ReadValueType(); break;
    case vaList:
      ReadValueType();
      while (NextValue() != vaNull) SkipValue();
      ReadValueType();
      break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: ReadInteger(); break;
    case vaExtended:
    case vaSingle:
    case vaDouble:
    case vaDate:
    case vaCurrency: ReadFloat(); break;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: ReadString(); break;
    case vaIdent: ReadIdent(); break;
    case vaBinary: ReadBinary(); break;
    case vaSet:
      ReadValueType();
      while (!ReadShortString().empty()) {
      }
      break;
    case vaCollection:
      ReadValueType();
      // An item is an optional integer, a vaList byte, then name and value pairs up to a zero
      // byte. A vaNull where the next item would start ends the collection.
      while (NextValue() != vaNull) {
        if (IsIntegerKind(NextValue())) ReadInteger();
        if (ReadValueType() != vaList) Fail(u"a collection item was expected");
        while (true) {
          Byte b = 0;
          ReadBytes(&b, 1);
          if (b == 0) break;
          fStream.Seek(-1, soCurrent);
          ReadShortString();
          SkipValue();
        }
      }
      ReadValueType();
      break;
  }
  --fDepth;
}

String TComponentReader::ReadRootComponent(TObject& AInstance) {
  // A component is loading while its properties are read.
  auto* component = dynamic_cast<TComponent*>(&AInstance);
  const bool wasLoading = component && (component->ComponentState() & csLoading);
  if (component) component->SetLoading(true);
  // Reading may begin on a component that is already loading. Its flag must then survive this
  // call, and Loaded is left to the outer read. After a failure the earlier state returns without
  // Loaded being called.
  TFinally restore([&] {
    if (component) component->SetLoading(wasLoading);
  });
  char signature[4];
  ReadBytes(signature, 4);
  if (std::memcmp(signature, kSignature, 4) != 0) Fail(u"the signature TPF0 is missing");
  Byte flags = 0;
  ReadBytes(&flags, 1);
  // This byte is either a flags byte, with F in its high half, or already the length of the class
  // name. A class name must therefore stay below 240 bytes to be recognized as one.
  if ((flags & 0xF0) == 0xF0) Fail(u"inherited or positioned components are not read here");
  fStream.Seek(-1, soCurrent);
  ReadShortString();  // the class name
  const String name = ReadShortString();
  while (true) {
    Byte b = 0;
    ReadBytes(&b, 1);
    if (b == 0) break;
    fStream.Seek(-1, soCurrent);
    ReadProperty(AInstance);
  }
  Byte children = 0;
  ReadBytes(&children, 1);
  if (children != 0) Fail(u"owned components in the stream are not read here");
  // A component read on its own (not inside one that is still loading) is finished now.
  if (component && !wasLoading) component->Loaded();
  return name;
}

// For "Font.Size" the loop looks up "Font", moves target to that object and leaves "Size" to be
// read into it. Names before the last dot must be class properties that already hold an object;
// none is created here. A published property takes precedence over a defined one of the same name.
void TComponentReader::ReadProperty(TObject& AInstance) {
  const String fullName = ReadShortString();
  TObject* target = &AInstance;
  String rest = fullName;
  int depth = 0;
  while (true) {
    const size_t dot = rest.find(u'.');
    if (dot == String::npos) break;
    if (++depth > kMaxDepth) Fail(u"property " + fullName + u" is nested too deeply");
    const String part = rest.substr(0, dot);
    PPropInfo prop = GetPropInfo(target, part);
    if (!prop || prop->Kind != tkClass || !prop->GetObject) Fail(u"property " + fullName + u" does not exist");
    target = prop->GetObject(*target);
    if (!target) Fail(u"property " + fullName + u" has no object to read into");
    rest = rest.substr(dot + 1);
  }
  if (PPropInfo prop = GetPropInfo(target, rest)) {
    try {
      ReadPropValue(*target, prop);
    } catch (const EReadError&) {
      throw;
    } catch (const Exception& e) {
      Fail(u"invalid value of property " + fullName + u": " + e.Message());
    }
    return;
  }
  auto* defines = dynamic_cast<IDefinedProperties*>(target);
  if (defines) {
    // The object offers its properties through DefineProperty, which compares them with fPropName
    // and reports a match in fDefinedFound. Both are saved because the callback gets this same
    // reader and may start a nested read.
    const String savedName = fPropName;
    const bool savedFound = fDefinedFound;
    fPropName = rest;
    fDefinedFound = false;
    defines->DefineProperties(*this);
    const bool found = fDefinedFound;
    fPropName = savedName;
    fDefinedFound = savedFound;
    if (found) return;
  }
  Fail(u"property " + fullName + u" does not exist");
}

void TComponentReader::ReadPropValue(TObject& AInstance, PPropInfo AProp) {
  const TValueType t = NextValue();
  switch (AProp->Kind) {
    case tkInteger:
    case tkInt64: {
      if (!AProp->SetOrd) Fail(u"property " + AProp->Name + u" is read-only");
      Int64 v = 0;
      if (t == vaIdent) {
        const String ident = ReadIdent();
        const TIntegerConsts* consts = FindConsts(AProp->PropType);
        if (!consts || !consts->IdentToInt || !consts->IdentToInt(ident, v))
          Fail(u"invalid value " + ident + u" of property " + AProp->Name);
      } else {
        v = ReadInteger();
      }
      // Signed and unsigned 32-bit values are both admitted and then folded into the signed range:
      // 4294967295 passes the check and is set as -1.
      if (AProp->Kind == tkInteger && (v < INT32_MIN || v > UINT32_MAX))
        Fail(u"value out of range for property " + AProp->Name);
      if (AProp->Kind == tkInteger) v = static_cast<int32_t>(static_cast<uint32_t>(v));
      AProp->SetOrd(AInstance, v);
      break;
    }
    case tkEnumeration: {
      if (!AProp->SetOrd) Fail(u"property " + AProp->Name + u" is read-only");
      const String ident = ReadIdent();
      const Integer v = GetEnumValue(AProp->PropType, ident);
      if (v < 0) Fail(u"invalid value " + ident + u" of property " + AProp->Name);
      AProp->SetOrd(AInstance, v);
      break;
    }
    case tkSet: {
      if (!AProp->SetOrd) Fail(u"property " + AProp->Name + u" is read-only");
      if (ReadValueType() != vaSet) Fail(u"a set was expected for property " + AProp->Name);
      const PTypeInfo element = AProp->PropType ? AProp->PropType->CompType : nullptr;
      Int64 v = 0;
      // Each name sets the bit of its ordinal, so members 0 and 2 give 5; a repeated member
      // changes nothing. The empty name ends the loop.
      for (String member = ReadShortString(); !member.empty(); member = ReadShortString()) {
        const Integer ordinal = element ? GetEnumValue(element, member) : -1;
        if (ordinal < 0 || ordinal >= 32) Fail(u"invalid set member " + member + u" of property " + AProp->Name);
        v |= Int64(1) << ordinal;
      }
      AProp->SetOrd(AInstance, v);
      break;
    }
    case tkString:
      if (!AProp->SetStr) Fail(u"property " + AProp->Name + u" is read-only");
      if (!IsStringKind(t)) Fail(u"a string was expected for property " + AProp->Name);
      AProp->SetStr(AInstance, ReadString());
      break;
    case tkFloat:
      if (!AProp->SetFloat) Fail(u"property " + AProp->Name + u" is read-only");
      AProp->SetFloat(AInstance, ReadFloat());
      break;
    case tkClass:
      // Only nil is a value for the object itself. The contents of a subobject arrive under dotted
      // names, which ReadProperty resolves.
      if (t != vaNil || !AProp->SetObject) Fail(u"property " + AProp->Name + u" cannot take this value");
      ReadValueType();
      AProp->SetObject(AInstance, nullptr);
      break;
    default: Fail(u"property " + AProp->Name + u" cannot be read from a component stream");
  }
}

// Called once for each property the object offers. The first one whose name matches, ignoring
// case, consumes the value; the flag keeps later ones from reading on into the next property.
void TComponentReader::DefineProperty(const String& AName, const TReaderProc& ARead, const TWriterProc&, bool) {
  if (fDefinedFound || !SameText(AName, fPropName) || !ARead) return;
  fDefinedFound = true;
  ARead(*this);
}

void TComponentReader::DefineBinaryProperty(const String& AName, const TStreamProc& ARead, const TStreamProc&, bool) {
  if (fDefinedFound || !SameText(AName, fPropName) || !ARead) return;
  fDefinedFound = true;
  const size_t count = ReadBinaryLength();
  const Int64 start = fStream.Position();
  const Int64 end = start + Int64(count);
  // The block is read where it lies: a block holding further blocks is never copied.
  {
    TStreamSlice block(fStream, start, end - start);
    ARead(block);
  }
  // Reading resumes right behind the block however much of it the callback consumed, so one that
  // stops early does not shift the properties that follow.
  fStream.SetPosition(end);
}

// ---------------------------------------------------------------------------
// The text notation

namespace {

// A recursive descent parser that builds no tree: it writes the binary form while it reads. Parse
// must be given the same stream as the constructor. On an error the output already holds the part
// written so far.
class TObjectTextParser {
 public:
  TObjectTextParser(StringView AText, TStream& AOutput) : fText(AText), fWriter(AOutput) {}

  void Parse(TStream& AOutput) {
    AOutput.WriteBuffer(kSignature, 4);
    Skip();
    ParseObject(0);
    Skip();
    if (fPos < fText.size()) Fail(u"text after the last \"end\"");
  }

 private:
  [[noreturn]] void Fail(const String& AWhat) const {
    throw EReadError(u"Component text, line " + IntToStr(fLine) + u": " + AWhat);
  }

  void Skip() {
    while (fPos < fText.size()) {
      const char16_t c = fText[fPos];
      if (c == u'\n') {
        ++fLine;
        ++fPos;
      } else if (c == u' ' || c == u'\t' || c == u'\r') {
        ++fPos;
      } else {
        break;
      }
    }
  }
  bool AtEnd() { return Skip(), fPos >= fText.size(); }
  // Moves fPos to the next token before looking, and answers a zero character at the end of the
  // text, so callers can compare without a bounds test. Ident and NumberValue rely on fPos
  // standing on that token.
  char16_t Peek() { return AtEnd() ? u'\0' : fText[fPos]; }
  static bool IsIdentStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
  static bool IsIdentChar(char16_t c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }
  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

  void Expect(char16_t c) {
    if (Peek() != c) Fail(String(u"\"") + c + u"\" expected");
    ++fPos;
  }
  String Ident() {
    if (!IsIdentStart(Peek())) Fail(u"a name expected");
    const size_t start = fPos;
    while (fPos < fText.size() && IsIdentChar(fText[fPos])) ++fPos;
    return String(fText.substr(start, fPos - start));
  }
  // A dotted property name.
  String PropertyName() {
    String name = Ident();
    while (fPos < fText.size() && fText[fPos] == u'.') {
      ++fPos;
      name += u'.';
      name += Ident();
    }
    return name;
  }

  void ParseObject(int ADepth) {
    if (ADepth > kMaxDepth) Fail(u"objects nested too deeply");
    const String keyword = Ident();
    if (!SameText(keyword, u"object")) Fail(u"\"object\" expected, found \"" + keyword + u"\"");
    // The first word is the object's name only if a colon follows, as in "object Button1:
    // TButton"; in "object TButton" it is the class. The binary form puts the class first, so both
    // are parsed before either is written.
    String name = Ident();
    String className;
    if (Peek() == u':') {
      ++fPos;
      Skip();
      className = Ident();
    } else {
      className = name;
      name.clear();
    }
    fWriter.WriteShortString(className);
    fWriter.WriteShortString(name);
    // Properties up to the first nested object or "end".
    while (true) {
      if (AtEnd()) Fail(u"\"end\" missing");
      // A word must be read to tell a property from the end of the properties, so position and
      // line are kept for stepping back. Properties must precede nested objects, and none can be
      // called "end", "object", "inherited" or "inline".
      const size_t save = fPos;
      const int saveLine = fLine;
      const String word = PropertyName();
      if (SameText(word, u"end") || SameText(word, u"object") || SameText(word, u"inherited") ||
          SameText(word, u"inline")) {
        fPos = save;
        fLine = saveLine;
        break;
      }
      Expect(u'=');
      fWriter.WriteShortString(word);
      ParseValue(ADepth);
    }
    fWriter.WriteNull();
    while (true) {
      const size_t save = fPos;
      const String word = Ident();
      if (SameText(word, u"end")) break;
      if (!SameText(word, u"object")) Fail(u"\"" + word + u"\" objects are not read here");
      fPos = save;
      ParseObject(ADepth + 1);
    }
    // Closes the nested objects, as the zero byte before them closed the properties. Nested
    // objects are converted here, but ReadRootComponent refuses a stream that contains them.
    fWriter.WriteNull();
  }

  // Quoted runs and #nnn characters joined by '+'.
  String StringValue() {
    String text;
    while (true) {
      const char16_t c = Peek();
      if (c == u'\'') {
        ++fPos;
        while (true) {
          if (fPos >= fText.size() || fText[fPos] == u'\n') Fail(u"unterminated string");
          if (fText[fPos] == u'\'') {
            // Two quotes inside a string stand for one: 'It''s' yields It's.
            if (fPos + 1 < fText.size() && fText[fPos + 1] == u'\'') {
              text += u'\'';
              fPos += 2;
              continue;
            }
            ++fPos;
            break;
          }
          text += fText[fPos++];
        }
      } else if (c == u'#') {
        ++fPos;
        uint32_t code = 0;
        if (!IsDigit(Peek())) Fail(u"a character code expected after #");
        while (fPos < fText.size() && IsDigit(fText[fPos])) {
          code = code * 10 + (fText[fPos++] - u'0');
          // Tested after each digit, so the code cannot overflow however many digits follow.
          if (code > 0xFFFF) Fail(u"a character code above 65535");
        }
        text += static_cast<char16_t>(code);
      } else {
        break;
      }
      // Parts that touch are joined without a plus: 'a'#13'b' is one string of three characters.
      // After a blank or line break a '+' is needed, which lets a list like ('a' 'b') hold two
      // values.
      if (fPos < fText.size() && (fText[fPos] == u'\'' || fText[fPos] == u'#')) continue;
      if (Peek() == u'+') {
        ++fPos;
        if (Peek() != u'\'' && Peek() != u'#') Fail(u"a string expected after +");
        continue;
      }
      break;
    }
    return text;
  }

  void NumberValue() {
    const size_t start = fPos;
    bool negative = false;
    if (fText[fPos] == u'-' || fText[fPos] == u'+') {
      negative = fText[fPos] == u'-';
      ++fPos;
    }
    if (fPos < fText.size() && fText[fPos] == u'$') {
      // The test for characters below 128 has to precede isxdigit, as the cast would otherwise
      // turn U+0141 into 0x41, the letter A. At most 16 digits are admitted, so stoull cannot
      // overflow.
      ++fPos;
      const size_t digits = fPos;
      while (fPos < fText.size() && fText[fPos] < 128 && std::isxdigit(static_cast<unsigned char>(fText[fPos]))) ++fPos;
      if (fPos == digits || fPos - digits > 16) Fail(u"a hexadecimal number expected");
      const uint64_t v = std::stoull(StringToUtf8(fText.substr(digits, fPos - digits)), nullptr, 16);
      // The digits are a 64-bit integer before the sign applies.
      if (v > uint64_t(std::numeric_limits<Int64>::max()))
        Fail(u"the number " + String(fText.substr(start, fPos - start)) + u" does not fit in 64 bits");
      fWriter.WriteInteger(negative ? -static_cast<Int64>(v) : static_cast<Int64>(v));
      return;
    }
    bool isFloat = false;
    // A sign belongs to the number only right after an exponent letter: "1e-5" is read whole,
    // while "1-5" stops before the minus. A point or exponent makes the number a float; plain
    // digits stay an integer.
    while (fPos < fText.size() &&
           (IsDigit(fText[fPos]) || fText[fPos] == u'.' || fText[fPos] == u'e' || fText[fPos] == u'E' ||
            ((fText[fPos] == u'-' || fText[fPos] == u'+') && (fText[fPos - 1] == u'e' || fText[fPos - 1] == u'E')))) {
      isFloat = isFloat || !IsDigit(fText[fPos]);
      ++fPos;
    }
    const std::string number = StringToUtf8(fText.substr(start, fPos - start));
    if (number.empty() || number == "-" || number == "+") Fail(u"a number expected");
    try {
      size_t used = 0;
      if (isFloat) {
        const double v = std::stod(number, &used);
        // The conversions stop at the first character they cannot use: of "1.2.3" stod takes only
        // 3 of 5 characters, so the number is refused.
        if (used != number.size()) Fail(u"invalid number " + Utf8ToString(number));
        fWriter.WriteFloat(v);
      } else {
        const long long v = std::stoll(number, &used, 10);
        if (used != number.size()) Fail(u"invalid number " + Utf8ToString(number));
        fWriter.WriteInteger(v);
      }
    } catch (const std::exception&) {
      Fail(u"invalid number " + Utf8ToString(number));
    }
  }

  // Chooses the kind of value by its first character and writes it at once. Only lists recurse,
  // each level adding one to the depth.
  void ParseValue(int ADepth) {
    if (ADepth > kMaxDepth) Fail(u"values nested too deeply");
    const char16_t c = Peek();
    if (c == u'\'' || c == u'#') {
      fWriter.WriteString(StringValue());
    } else if (IsDigit(c) || c == u'-' || c == u'+' || c == u'$') {
      NumberValue();
    } else if (c == u'[') {
      ++fPos;
      fWriter.WriteValueType(vaSet);
      if (Peek() != u']') {
        while (true) {
          fWriter.WriteShortString(Ident());
          if (Peek() == u',') {
            ++fPos;
            Skip();
            continue;
          }
          break;
        }
      }
      Expect(u']');
      fWriter.WriteShortString(u"");
    } else if (c == u'(') {
      ++fPos;
      fWriter.WriteValueType(vaList);
      // List items are separated by blanks alone. At the end of the text Peek answers zero, which
      // enters the loop and reports the missing bracket.
      while (Peek() != u')') {
        if (AtEnd()) Fail(u"\")\" missing");
        ParseValue(ADepth + 1);
      }
      ++fPos;
      fWriter.WriteNull();
    } else if (c == u'{') {
      ++fPos;
      TBytes bytes;
      // Holds the first digit of a pair, or -1 when none is waiting: "4D" stores 4, then appends 4
      // * 16 + 13 = 77. Blanks and line breaks are skipped before each digit, so a block can span
      // lines.
      int nibble = -1;
      while (true) {
        if (AtEnd()) Fail(u"\"}\" missing");
        const char16_t h = fText[fPos++];
        if (h == u'}') break;
        int v;
        if (h >= u'0' && h <= u'9')
          v = h - u'0';
        else if (h >= u'A' && h <= u'F')
          v = h - u'A' + 10;
        else if (h >= u'a' && h <= u'f')
          v = h - u'a' + 10;
        else
          Fail(u"a hexadecimal digit expected in a byte block");
        if (nibble < 0) {
          nibble = v;
        } else {
          bytes.push_back(static_cast<uint8_t>(nibble * 16 + v));
          nibble = -1;
        }
      }
      if (nibble >= 0) Fail(u"a byte block with an odd number of digits");
      fWriter.WriteBinary(bytes.data(), bytes.size());
    } else if (c == u'<') {
      Fail(u"collections are not read here");
    } else if (IsIdentStart(c)) {
      // True, False and nil get their own type bytes, in whatever case they are written. Other
      // words, dotted ones included, stay identifiers and are resolved only when a property is
      // read.
      const String word = PropertyName();
      if (SameText(word, u"True"))
        fWriter.WriteBoolean(true);
      else if (SameText(word, u"False"))
        fWriter.WriteBoolean(false);
      else if (SameText(word, u"nil"))
        fWriter.WriteValueType(vaNil);
      else
        fWriter.WriteIdent(word);
    } else {
      Fail(u"a value expected");
    }
  }

  StringView fText;
  size_t fPos = 0;
  int fLine = 1;
  TComponentWriter fWriter;
};

}  // namespace

// The stream is passed twice: the constructor hands it to the writer, and Parse puts the signature
// on it directly.
void ObjectTextToBinary(StringView AText, TStream& AOutput) { TObjectTextParser(AText, AOutput).Parse(AOutput); }
