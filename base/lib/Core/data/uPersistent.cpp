/*
 * Saves object trees as tagged values in a byte stream and loads them back, with each object's
 * class stored as a registered number. WriteObject puts down the id and hands the writer to the
 * object's WriteData; ReadObject looks the id up, creates or checks the object and calls its
 * ReadData. Writer and reader work through their own buffers, so the stream's position matches the
 * data only after FlushBuffer or FixupPosition, which their destructors also call. A class has to
 * be registered before its objects can be written or read. Loaded calls wait until the whole tree
 * has been read.
 */
#include "base/lib/Core/data/uPersistent.h"

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/runtime/uError.h"
#include "platform/text/CodePages.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/OwnedPtr.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

const char16_t* const SNxPersistentClassNotRegistered = u"Perzistentná trieda nie je registrovaná";
// The first %s takes the expected class and the second the class read; ReadObject passes them in
// that order.
const char16_t* const SNxPersistentWrongClass = u"Nesprávny dátový stream. Očakávaná trieda: %s, načítaná trieda: %s";
const char16_t* const SNxPersistentAssign = u"Priradenie perzistentného objektu nie je implementované";
const char16_t* const SNxInvalidPropertyValue = u"Invalid property value";
const char16_t* const SNxStreamReadError = u"Stream read error";

namespace {

constexpr Cardinal cAnsiCodePage = 1250;  // the system ANSI code page of this build
constexpr Integer cCopyBlock = 1024 * 1024;

struct TRegistryEntry {
  Integer ID;
  TNxPersistentClass Class;
};

// The list is built on the first call, so a registration made during another unit's static
// initialisation already finds it constructed.
std::vector<TRegistryEntry>& Registry() {
  static std::vector<TRegistryEntry> registry;
  return registry;
}

[[noreturn]] void RaiseNotRegistered() {
  throw NxError::Create(cNxErrPersistentClassNotRegistered, SNxPersistentClassNotRegistered, esFatal);
}

// The result points into the registry vector, so a later registration may invalidate it; use it at
// once. For a type registered under two ids the earlier entry is found.
const TRegistryEntry* EntryOfType(const std::type_info& AType) {
  for (const auto& e : Registry())
    if (*e.Class.Type == AType) return &e;
  return nullptr;
}

// Stores the low n bytes, lowest first, whatever the host's byte order: 0x1234 with n = 2 gives 34
// 12.
void PutLE(Byte* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<Byte>(v >> (8 * i));
}

// The result is not sign-extended; callers that need a signed value cast it to the stored width
// first.
uint64_t GetLE(const Byte* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}


}  // namespace

// ---------------------------------------------------------------------------
// Extended floats

void DoubleToExtended(double AValue, Byte ADest[10]) {
  uint64_t bits = std::bit_cast<uint64_t>(AValue);
  uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  int exp = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
  uint64_t sig = 0;
  int e = 0;
  if (exp == 0x7FF) {
    // Infinity and NaN share the top exponent. The extended format keeps its leading 1 explicitly
    // in bit 63, and the fraction tells the two apart.
    e = 0x7FFF;
    sig = (uint64_t(1) << 63) | (frac << 11);
  } else if (exp == 0) {
    if (frac != 0) {  // subnormal: normalise
      int lz = std::countl_zero(frac);
      // For the smallest subnormal, frac = 1 gives lz = 63, so sig becomes 2^63 and e = 15309,
      // which stands for 2^(15309 - 16383) = 2^-1074.
      sig = frac << lz;
      e = 15372 - lz;
    }
  } else {
    sig = (uint64_t(1) << 63) | (frac << 11);
    // Swaps the exponent bias 1023 for 16383: 1.0 has exp = 1023 and gets e = 16383 with only bit
    // 63 set in sig.
    e = exp - 1023 + 16383;
  }
  PutLE(ADest, sig, 8);
  PutLE(ADest + 8, uint16_t(sign | e), 2);
}

// Rounds the 64-bit significand to the 53 bits of a double, to nearest with ties to even. Values
// too large become infinity and values too small become zero, both keeping their sign.
double ExtendedToDouble(const Byte ASource[10]) {
  uint64_t sig = GetLE(ASource, 8);
  uint16_t se = static_cast<uint16_t>(GetLE(ASource + 8, 2));
  uint64_t sign = (se & 0x8000) ? uint64_t(1) << 63 : 0;
  int e = se & 0x7FFF;
  const uint64_t fracMask = (uint64_t(1) << 52) - 1;
  if (e == 0x7FFF) {
    // The left shift drops the explicit leading bit, and the right shift keeps the top 52 fraction
    // bits.
    uint64_t frac = (sig << 1) >> 12;
    if ((sig << 1) == 0) return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52));
    // A NaN whose set bits were all in the dropped part would otherwise turn into infinity.
    if (frac == 0) frac = uint64_t(1) << 51;
    return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52) | frac);
  }
  if (sig == 0) return std::bit_cast<double>(sign);
  // Brings the highest set bit to bit 63 and lowers the exponent to match: e = 16383 with only bit
  // 62 set gives lz = 1 and x = -1, which is 0.5.
  int lz = std::countl_zero(sig);
  uint64_t m = sig << lz;  // value = m * 2^(x - 63)
  int x = e - 16383 - lz;
  if (e == 0) x += 1;  // denormal extended: exponent field 0 stands for -16382
  if (x > 1023) return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52));
  int shift = 11;
  uint64_t expField = 0;
  if (x >= -1022) {
    expField = uint64_t(x + 1023);
  } else {
    // Below the normal range the exponent field stays 0 and more bits are shifted out: x = -1074
    // gives shift = 63, which leaves one significant bit.
    shift = 11 + (-1022 - x);
    // From here on the value is under half the smallest subnormal and rounds to zero.
    if (shift > 65) return std::bit_cast<double>(sign);
  }
  // The shift can reach 65, which is undefined for a 64-bit operand, hence the 128-bit arithmetic.
  unsigned __int128 M = m;
  unsigned __int128 q = M >> shift;
  unsigned __int128 rem = M & ((static_cast<unsigned __int128>(1) << shift) - 1);
  unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (rem > half || (rem == half && (q & 1))) ++q;
  uint64_t result;
  if (expField == 0) {
    result = static_cast<uint64_t>(q);  // subnormal; a carry becomes the smallest normal
  } else {
    // Rounding up 53 one-bits gives 2^53; halving it and raising the exponent keeps the value, and
    // at the top of the range this ends in infinity.
    if (q >> 53) {  // rounding carried into a new bit
      q >>= 1;
      ++expField;
      if (expField >= 0x7FF) return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52));
    }
    // The mask removes the leading 1, which a normal double implies and does not store.
    result = (expField << 52) | (static_cast<uint64_t>(q) & fracMask);
  }
  return std::bit_cast<double>(sign | result);
}

// ---------------------------------------------------------------------------
// Registry

String TNxPersistentClass::ClassName() const { return Type ? ClassNameOf(*Type) : String(u"nil"); }

// Ids are written into streams, so each must stand for one class. Only the id is checked for
// duplicates; a class under two ids can be read by either, but is written with the one registered
// first.
void RegisterPersistentClass(Integer ClassID, const TNxPersistentClass& AClass) {
  NX_ASSERT(AClass.Type != nullptr && AClass.Create != nullptr, u"RegisterPersistentClass: no class");
  for (const auto& e : Registry())
    NX_ASSERT(e.ID != ClassID, Format(u"Persistent class id %d is already registered (%s)", {ClassID, e.Class.ClassName()}));
  Registry().push_back({ClassID, AClass});
}

TNxPersistentClass FindPersistentClass(Integer ClassID) {
  for (const auto& e : Registry())
    if (e.ID == ClassID) return e.Class;
  RaiseNotRegistered();
}

Integer GetPersistentClassID(const std::type_info& AType) {
  if (const TRegistryEntry* e = EntryOfType(AType)) return e->ID;
  RaiseNotRegistered();
}

Integer GetPersistentClassID(const TNxPersistentClass& AClass) {
  // This has to come first, since the next line dereferences Type.
  if (!AClass) RaiseNotRegistered();
  return GetPersistentClassID(*AClass.Type);
}

// ---------------------------------------------------------------------------
// TNxWriterDcc

TNxWriterDcc::TNxWriterDcc(TStream* AStream, Integer ABufSize)
    : fStream(AStream), fBuffer(static_cast<size_t>(std::max<Integer>(ABufSize, 16))) {}

// An exception must not leave a destructor, so a failed write is only reported here. Code that has
// to know about the failure calls FlushBuffer itself, as SaveToStream does.
TNxWriterDcc::~TNxWriterDcc() {
  try {
    FlushBuffer();
  } catch (...) {
    ReportUnraisedFailure(u"TNxWriterDcc: writing the buffered data failed", std::current_exception());
  }
}

void TNxWriterDcc::FlushBuffer() {
  if (fBufPos == 0) return;
  // The position is reset before the write, so after a failure the destructor does not send the
  // same bytes again.
  size_t n = std::exchange(fBufPos, 0);
  fStream->WriteBuffer(fBuffer.data(), static_cast<NativeInt>(n));
}

// Flushes only when the buffer is full and more bytes are waiting: with a 16-byte buffer, 20 bytes
// go out as one block of 16 and 4 stay behind. A count of zero or less writes nothing.
void TNxWriterDcc::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return;
  auto p = static_cast<const Byte*>(Buffer);
  size_t left = static_cast<size_t>(Count);
  while (left > 0) {
    if (fBufPos == fBuffer.size()) FlushBuffer();
    size_t n = std::min(left, fBuffer.size() - fBufPos);
    std::memcpy(fBuffer.data() + fBufPos, p, n);
    fBufPos += n;
    p += n;
    left -= n;
  }
}

void TNxWriterDcc::WriteValue(TValueType Value) {
  Byte b = Value;
  Write(&b, 1);
}

// Picks the shortest form that holds the value: -5 takes two bytes with data FB, while 200 is past
// the int8 range and takes three with data C8 00.
void TNxWriterDcc::WriteInteger(Integer Value) {
  Byte buf[5];
  if (Value >= -128 && Value <= 127) {
    buf[0] = vaInt8;
    PutLE(buf + 1, static_cast<uint32_t>(Value), 1);
    Write(buf, 2);
  } else if (Value >= -32768 && Value <= 32767) {
    buf[0] = vaInt16;
    PutLE(buf + 1, static_cast<uint32_t>(Value), 2);
    Write(buf, 3);
  } else {
    buf[0] = vaInt32;
    PutLE(buf + 1, static_cast<uint32_t>(Value), 4);
    Write(buf, 5);
  }
}

// Values in the 32-bit range go out in the shorter forms, because ReadInteger rejects the vaInt64
// tag. The cast selects the Integer overload; without it the method would call itself.
void TNxWriterDcc::WriteInteger(Int64 Value) {
  if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteInteger(static_cast<Integer>(Value));
    return;
  }
  Byte buf[9];
  buf[0] = vaInt64;
  PutLE(buf + 1, static_cast<uint64_t>(Value), 8);
  Write(buf, 9);
}

void TNxWriterDcc::WriteString(StringView Value) {
  const size_t n = Value.size();
  UTF8String u;
  // UTF-8 cannot carry an unpaired surrogate, so such text is stored as UTF-16 units and comes
  // back unchanged.
  bool wide = HasUnpairedSurrogate(Value);
  if (!wide) {
    u = StringToUtf8(Value);
    // UTF-16 is used unless UTF-8 is shorter. "abc" needs 3 bytes against 6 and stays narrow; an
    // empty string compares 0 with 0 and goes out as vaWString of length 0.
    wide = u.size() >= 2 * n;
  }
  Byte len[4];
  if (wide) {
    WriteValue(vaWString);
    // The length here counts 16-bit units; in the other string forms it counts bytes.
    PutLE(len, static_cast<uint32_t>(n), 4);
    Write(len, 4);
    std::vector<Byte> bytes(2 * n);
    for (size_t i = 0; i < n; ++i) PutLE(bytes.data() + 2 * i, Value[i], 2);
    Write(bytes.data(), static_cast<Integer>(bytes.size()));
    return;
  }
  // ReadString decodes vaString and vaLString by the ANSI code page, so only text that is the same
  // there, plain ASCII, may use these tags.
  bool ascii = std::all_of(u.begin(), u.end(), [](char c) { return static_cast<Byte>(c) < 0x80; });
  if (!ascii) {
    WriteValue(vaUTF8String);
    PutLE(len, static_cast<uint32_t>(u.size()), 4);
    Write(len, 4);
  } else if (u.size() <= 255) {
    WriteValue(vaString);
    Byte b = static_cast<Byte>(u.size());
    Write(&b, 1);
  } else {
    WriteValue(vaLString);
    PutLE(len, static_cast<uint32_t>(u.size()), 4);
    Write(len, 4);
  }
  Write(u.data(), static_cast<Integer>(u.size()));
}

void TNxWriterDcc::WriteFloat(double Value) {
  Byte buf[11];
  buf[0] = vaExtended;
  DoubleToExtended(Value, buf + 1);
  Write(buf, 11);
}

void TNxWriterDcc::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TNxWriter::WriteObject(TNxPersistent* Obj) {
  NX_ASSERT(Obj != nullptr, u"TNxWriter.WriteObject: no object");
  // The id is that of the object's actual class, not of the pointer's type. An unregistered class
  // raises before anything is written for this object.
  WriteInteger(GetPersistentClassID(typeid(*Obj)));
  Obj->WriteData(this);
}

// ---------------------------------------------------------------------------
// TNxReaderDcc

TNxReaderDcc::TNxReaderDcc(TStream* AStream, Integer ABufSize)
    : fStream(AStream), fBuffer(static_cast<size_t>(std::max<Integer>(ABufSize, 16))) {}

// Hands unread bytes back to the stream, so the caller can go on reading right behind the data
// consumed here.
TNxReaderDcc::~TNxReaderDcc() {
  try {
    FixupPosition();
  } catch (...) {
    ReportUnraisedFailure(u"TNxReaderDcc: the stream could not be set back to the data read", std::current_exception());
  }
}

void TNxReaderDcc::RaiseInvalidValue() { throw EReadError(SNxInvalidPropertyValue); }
void TNxReaderDcc::RaiseReadError() { throw EReadError(SNxStreamReadError); }

// If 4096 bytes were fetched and 100 used, the stream moves back by 3996. The buffer is emptied
// first, so a second call does not move it again.
void TNxReaderDcc::FixupPosition() {
  size_t ahead = fBufEnd - fBufPos;
  fBufPos = fBufEnd = 0;
  if (ahead > 0) fStream->Seek(-static_cast<Int64>(ahead), soCurrent);
}

// On return at least one unread byte is in the buffer; at the end of the stream it raises instead.
// NextValue relies on this.
void TNxReaderDcc::Fill() {
  if (fBufPos < fBufEnd) return;
  fBufPos = 0;
  fBufEnd = 0;
  Integer got = fStream->Read(fBuffer.data(), static_cast<Integer>(fBuffer.size()));
  if (got <= 0) RaiseReadError();
  fBufEnd = static_cast<size_t>(got);
}

void TNxReaderDcc::Read(void* Buffer, Integer Count) {
  if (Count < 0) RaiseReadError();
  auto p = static_cast<Byte*>(Buffer);
  size_t left = static_cast<size_t>(Count);
  while (left > 0) {
    Fill();
    size_t n = std::min(left, fBufEnd - fBufPos);
    std::memcpy(p, fBuffer.data() + fBufPos, n);
    fBufPos += n;
    p += n;
    left -= n;
  }
}

// Counts the bytes already buffered as well as those still in the stream, since the stream's
// position runs ahead of the data consumed.
Int64 TNxReaderDcc::Remaining() {
  Int64 inStream = fStream->Size() - fStream->Position();
  return static_cast<Int64>(fBufEnd - fBufPos) + std::max<Int64>(inStream, 0);
}

// Called before memory is reserved for a stored length. Dividing, not multiplying, avoids
// overflow: with 10 bytes left and elements of 2, a count of 6 exceeds 5 and raises.
void TNxReaderDcc::CheckLength(Int64 ACount, Int64 AElementSize) {
  if (ACount < 0) RaiseReadError();
  if (ACount > 0 && ACount > Remaining() / std::max<Int64>(AElementSize, 1)) RaiseReadError();
}

TValueType TNxReaderDcc::ReadValue() {
  Byte b;
  Read(&b, 1);
  return static_cast<TValueType>(b);
}

// Looks at the next tag without consuming it.
TValueType TNxReaderDcc::NextValue() {
  Fill();
  return static_cast<TValueType>(fBuffer[fBufPos]);
}

// For a tag that is no integer, Known becomes false, Value keeps its content and nothing more is
// read, so the caller decides what to do. The casts restore the sign: FB in one byte becomes -5.
void TNxReaderDcc::ReadIntegerOfTag(TValueType Tag, bool& Known, Int64& Value) {
  Byte buf[8];
  Known = true;
  switch (Tag) {
    case vaInt8:
      Read(buf, 1);
      Value = static_cast<int8_t>(buf[0]);
      break;
    case vaInt16:
      Read(buf, 2);
      Value = static_cast<int16_t>(GetLE(buf, 2));
      break;
    case vaInt32:
      Read(buf, 4);
      Value = static_cast<int32_t>(GetLE(buf, 4));
      break;
    case vaInt64:
      Read(buf, 8);
      Value = static_cast<int64_t>(GetLE(buf, 8));
      break;
    default:
      Known = false;
  }
}

Integer TNxReaderDcc::ReadInteger() {
  TValueType tag = ReadValue();
  // A 64-bit value is refused by its tag alone, even if the number would fit.
  if (tag == vaInt64) RaiseInvalidValue();
  bool known;
  Int64 v = 0;
  ReadIntegerOfTag(tag, known, v);
  if (!known) RaiseInvalidValue();
  return static_cast<Integer>(v);
}

Int64 TNxReaderDcc::ReadInt64() {
  bool known;
  Int64 v = 0;
  ReadIntegerOfTag(ReadValue(), known, v);
  if (!known) RaiseInvalidValue();
  return v;
}

// Integer forms are accepted as well and converted; a 64-bit integer beyond 2^53 may lose its
// lowest digits.
double TNxReaderDcc::ReadFloat() {
  TValueType tag = ReadValue();
  if (tag == vaExtended) {
    Byte buf[10];
    Read(buf, 10);
    return ExtendedToDouble(buf);
  }
  if (tag == vaDouble) {
    Byte buf[8];
    Read(buf, 8);
    return std::bit_cast<double>(GetLE(buf, 8));
  }
  bool known;
  Int64 v = 0;
  ReadIntegerOfTag(tag, known, v);
  if (!known) RaiseInvalidValue();
  return static_cast<double>(v);
}

String TNxReaderDcc::ReadString() {
  TValueType tag = ReadValue();
  Byte len[4];
  switch (tag) {
    case vaString:
    case vaLString:
    case vaUTF8String: {
      Int64 n;
      if (tag == vaString) {
        Read(len, 1);
        n = len[0];
      } else {
        Read(len, 4);
        // The length is taken as signed, so one of 2^31 or more turns negative and CheckLength
        // raises.
        n = static_cast<int32_t>(GetLE(len, 4));
      }
      CheckLength(n);
      std::string bytes(static_cast<size_t>(n), '\0');
      Read(bytes.data(), static_cast<Integer>(n));
      return tag == vaUTF8String ? Utf8ToString(bytes) : CodePageToString(bytes, cAnsiCodePage);
    }
    case vaWString: {
      Read(len, 4);
      Int64 n = static_cast<int32_t>(GetLE(len, 4));
      CheckLength(n, 2);
      std::vector<Byte> bytes(static_cast<size_t>(n) * 2);
      Read(bytes.data(), static_cast<Integer>(bytes.size()));
      String s(static_cast<size_t>(n), u'\0');
      for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char16_t>(GetLE(bytes.data() + 2 * i, 2));
      return s;
    }
    default:
      RaiseInvalidValue();
  }
}

bool TNxReaderDcc::ReadBoolean() {
  TValueType tag = ReadValue();
  if (tag == vaTrue) return true;
  if (tag == vaFalse) return false;
  RaiseInvalidValue();
}

// Consumes one value with its tag. For vaList only the tag is consumed; the elements stay in the
// stream.
void TNxReaderDcc::SkipValue() {
  TValueType tag = ReadValue();
  Byte buf[10];
  switch (tag) {
    case vaNull:
    case vaList:
    case vaFalse:
    case vaTrue:
      return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: {
      bool known;
      Int64 v;
      ReadIntegerOfTag(tag, known, v);
      return;
    }
    case vaExtended:
      Read(buf, 10);
      return;
    case vaDouble:
      Read(buf, 8);
      return;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      // ReadString expects to read the tag itself. Stepping back is possible because the byte just
      // read is still in the buffer, so fBufPos is at least 1.
      fBufPos -= 1;  // the tag byte was just consumed from the buffer
      ReadString();
      return;
    default:
      RaiseInvalidValue();
  }
}

// On a mismatch the whole unexpected value is consumed before the error is raised, which leaves
// the reader at the start of the next one.
void TNxReaderDcc::CheckValue(TValueType Value) {
  if (ReadValue() == Value) return;
  fBufPos -= 1;
  SkipValue();
  RaiseInvalidValue();
}

// ---------------------------------------------------------------------------
// Property blocks

namespace {

// Runs ADefine and keeps what it defines under AName.
class TNxFindPropertyFiler : public TNxFiler {
 public:
  explicit TNxFindPropertyFiler(const String& AName) : fName(AName) {}
  void DefineProperty(const String& AName, const TReaderProc& AReadData, const TWriterProc&, bool) override {
    // If two properties differ only in case, the one defined first is taken.
    if (!Found && SameText(AName, fName)) {
      Found = true;
      ReadData = AReadData;
    }
  }
  bool Found = false;
  TReaderProc ReadData;

 private:
  String fName;
};

// Writes each property as a length byte, the UTF-8 name and the value. A property without data is
// left out altogether.
class TNxWritePropertyFiler : public TNxFiler {
 public:
  explicit TNxWritePropertyFiler(TNxWriterDcc& AWriter) : fWriter(AWriter) {}
  void DefineProperty(const String& AName, const TReaderProc&, const TWriterProc& AWriteData,
                      bool AHasData) override {
    if (!AHasData) return;
    const std::string name = StringToUtf8(AName);
    // The length has to fit one byte, and zero is taken because ReadPropertyBlock reads it as the
    // end of the block.
    if (name.empty() || name.size() > 255) throw EWriteError(u"Stream write error");
    const Byte len = static_cast<Byte>(name.size());
    fWriter.Write(&len, 1);
    fWriter.Write(name.data(), static_cast<Integer>(name.size()));
    AWriteData(fWriter);
  }

 private:
  TNxWriterDcc& fWriter;
};

}  // namespace

void WritePropertyBlock(TNxWriterDcc& AWriter, const TNxDefineProperties& ADefine) {
  TNxWritePropertyFiler filer(AWriter);
  ADefine(filer);
  AWriter.WriteListEnd();
}

// ADefine runs again for each stored name, so the order in the stream is free, but ADefine must be
// repeatable. A name it does not define raises, since the length of its value is not known.
void ReadPropertyBlock(TNxReaderDcc& AReader, const TNxDefineProperties& ADefine) {
  for (;;) {
    Byte len = 0;
    AReader.Read(&len, 1);
    if (len == 0) return;
    std::string bytes(len, '\0');
    AReader.Read(bytes.data(), len);
    const String name = Utf8ToString(bytes);
    TNxFindPropertyFiler filer(name);
    ADefine(filer);
    if (!filer.Found) throw EReadError(Format(u"Property %s does not exist", {name}));
    filer.ReadData(AReader);
  }
}

// Both callbacks refer to AStrings, which must outlive their use. An empty list is not written, so
// loading such a block leaves the strings already in AStrings as they were.
void DefineStringsProperty(TNxFiler& AFiler, TStrings& AStrings) {
  AFiler.DefineProperty(
      u"Strings",
      [&AStrings](TNxReaderDcc& R) {
        R.ReadListBegin();
        AStrings.Clear();
        while (!R.EndOfList()) AStrings.Add(R.ReadString());
        R.ReadListEnd();
      },
      [&AStrings](TNxWriterDcc& W) {
        W.WriteListBegin();
        for (Integer i = 0; i < AStrings.Count(); ++i) W.WriteString(AStrings[i]);
        W.WriteListEnd();
      },
      AStrings.Count() > 0);
}

// ---------------------------------------------------------------------------
// TNxReader

TNxReader::TNxReader(TStream* AStream, Integer ABufSize)
    : TNxReaderDcc(AStream, ABufSize), fLoaded(CFxCollectionsFactory<TNxPersistent*>::NewList()) {}

// Reads into Obj when one is given, and the stored class must then be exactly Obj's, not a
// descendant. Otherwise it creates the object and the caller owns the result.
TNxPersistent* TNxReader::ReadObject(TNxPersistent* Obj) {
  // Members are read by recursion, and this bounds its depth before the stack runs out.
  if (fDepth >= MaxDepth) RaiseReadError();
  TNxPersistentClass cls = FindPersistentClass(ReadInteger());
  TOwnedPtr<TNxPersistent> created;
  TNxPersistent* result = Obj;
  if (Obj) {
    if (!(*cls.Type == typeid(*Obj)))
      throw NxError::CreateFmt(cNxErrPersistentWrongClass, SNxPersistentWrongClass, esFatal,
                               {Obj->ClassName(), cls.ClassName()});
  } else {
    // Held here until the read succeeds, so an exception in ReadData frees the half-read object.
    created.reset(cls.Create());
    result = created.get();
  }
  // The object is listed before its ReadData runs, so an owner gets its Loaded call ahead of the
  // members read within it.
  fLoaded->Add(result);
  result->SetState(result->State().Include(TNxPersistentStateItem::Loading));
  ++fDepth;
  try {
    result->ReadData(this);
  } catch (...) {
    --fDepth;
    throw;
  }
  --fDepth;
  created.release();
  return result;
}

TNxPersistent* TNxReader::ReadRootObject(TNxPersistent* Obj) {
  // A new list for each root keeps Loaded from being called again on objects of an earlier one.
  fLoaded = CFxCollectionsFactory<TNxPersistent*>::NewList();
  TNxPersistent* result = ReadObject(Obj);
  // This reference keeps the list alive even if a Loaded call reads another root through the same
  // reader and replaces fLoaded.
  TIntfPtr<INxList<TNxPersistent*>> loaded = fLoaded;
  for (Integer i = 0; i < loaded->GetCount(); ++i) loaded->GetItem(i)->Loaded();
  return result;
}

// ---------------------------------------------------------------------------
// TNxPersistent

void TNxPersistent::Assign(TNxPersistent* Source) {
  throw NxError::Create(cNxErrPersistentAssign, SNxPersistentAssign, esFatal);
}

void TNxPersistent::Loaded() { fState.Exclude(TNxPersistentStateItem::Loading); }

TNxPersistentClass TNxPersistent::PersistentClass() const {
  if (const TRegistryEntry* e = EntryOfType(typeid(*this))) return e->Class;
  // An unregistered class still gets an answer that carries its type and name, but with no Create
  // it cannot make an instance.
  return TNxPersistentClass{&typeid(*this), nullptr};
}

// The tree is first written to memory, so an error in some WriteData leaves AStream untouched.
void TNxPersistent::SaveToStream(TStream* AStream) {
  TNRLMemoryStream buffer;
  {
    TNxWriter writer(&buffer, 4096);
    writer.WriteObject(this);
    // Flushed here so that a failure raises; the destructor would only report it.
    writer.FlushBuffer();
  }
  if (buffer.Size() > 0) AStream->WriteBuffer(buffer.Memory(), static_cast<NativeInt>(buffer.Size()));
}

void TNxPersistent::LoadRoot(TStream* AStream) {
  const std::type_info* exchanging = ContentExchangeClass();
  // The class must name itself exactly. A descendant that inherits ContentExchangeClass fails the
  // comparison and is read in place, because the exchange might miss its own fields.
  const TRegistryEntry* entry = exchanging && *exchanging == typeid(*this) ? EntryOfType(typeid(*this)) : nullptr;
  if (!entry) {
    TNxReader reader(AStream, 4096);
    // Reading in place: an error part way can leave this object partly changed.
    reader.ReadRootObject(this);
    return;
  }
  // Reading into a second object means an error in the stream leaves this one as it was.
  TOwnedPtr<TNxPersistent> fresh(entry->Class.Create());
  {
    TNxReader reader(AStream, 4096);
    reader.ReadRootObject(fresh.get());
  }
  // The old content moves into fresh and is freed with it.
  ExchangeContent(*fresh);
}

void TNxPersistent::LoadFromStream(TStream* AStream) {
  // Needs at least two bytes, the least a stored class id takes; with fewer the object keeps its
  // content and no error is raised.
  if (AStream->Position() < AStream->Size() - 1) LoadRoot(AStream);
}

TBytes TNxPersistent::SaveToBytes() {
  TNRLMemoryStream stream;
  SaveToStream(&stream);
  return stream.ToBytes();
}

void TNxPersistent::LoadFromBytes(const TBytes& ABytes) {
  TNRLMemoryStream stream(ABytes);
  LoadFromStream(&stream);
}

Variant TNxPersistent::SaveToVariant() {
  TNxVariantStream stream;
  stream.WriteObject(this);
  Variant result;
  stream.WriteToVariant(result);
  return result;
}

void TNxPersistent::LoadFromVariant(const Variant& AValue) {
  TNxVariantStream stream;
  // A value that is not an array, or is an empty one, gives size 0 and leaves the object
  // unchanged.
  if (stream.ReadFromVariant(AValue) > 0) LoadRoot(&stream);
}

// ---------------------------------------------------------------------------
// TNxVariantStream

Integer TNxVariantStream::ReadFromVariant(const Variant& Value) {
  TBytes bytes;
  if (Value.IsArray()) bytes = Value.AsBytes();
  Integer size = static_cast<Integer>(bytes.size());
  // Setting the size first cuts off the tail of longer earlier content.
  SetSize(size);
  SetPosition(0);
  if (size > 0) WriteBuffer(bytes.data(), size);
  SetPosition(0);
  return size;
}

void TNxVariantStream::WriteToVariant(Variant& Value) {
  Int64 size = Size();
  if (size <= 0) {
    // An empty stream gives a cleared variant, not an empty array.
    Value.Clear();
    return;
  }
  TBytes bytes = ToBytes();
  Value = Variant::FromBytes(bytes, 0);
  SetPosition(0);
}

TNxPersistent* TNxVariantStream::ReadObject(TNxPersistent* Obj) {
  // When the reader goes out of scope it moves the stream back to the end of this object, so calls
  // in a row read objects stored one after another.
  TNxReader reader(this, 4096);
  return reader.ReadRootObject(Obj);
}

void TNxVariantStream::WriteObject(TNxPersistent* Obj) {
  TNxWriter writer(this, 4096);
  writer.WriteObject(Obj);
  writer.FlushBuffer();
}

void TNxVariantStream::LoadFromFile(const String& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

namespace {
// Source is rewound, read whole and left at its end. Dest is written from its current position.
void CopyWholeStream(TStream* Source, TStream* Dest) {
  Source->SetPosition(0);
  std::vector<Byte> block;
  Int64 left = Source->Size();
  while (left > 0) {
    Integer n = static_cast<Integer>(std::min<Int64>(left, cCopyBlock));
    block.resize(static_cast<size_t>(n));
    Source->ReadBuffer(block.data(), n);
    Dest->WriteBuffer(block.data(), n);
    left -= n;
  }
}
}  // namespace

void TNxVariantStream::LoadFromStream(TStream* Stream) { CopyWholeStream(Stream, this); }

void TNxVariantStream::SaveToFile(const String& FileName) {
  SaveStreamToFile(FileName, [&](TStream& AFile) { SaveToStream(&AFile); });
}

void TNxVariantStream::SaveToStream(TStream* Stream) {
  // The copy moves this stream's position, so it is kept and put back.
  Int64 pos = Position();
  CopyWholeStream(this, Stream);
  SetPosition(pos);
}

// D1, D2 and D3 go low byte first and D4 as it stands: D1 = 0x11223344 becomes 44 33 22 11. There
// is no tag, so the data must be read back with ReadGuidRaw at the same place.
void WriteGuidRaw(TNxWriterDcc* AWriter, const TGUID& AGuid) {
  Byte raw[16];
  for (int i = 0; i < 4; ++i) raw[i] = static_cast<Byte>(AGuid.D1 >> (8 * i));
  for (int i = 0; i < 2; ++i) raw[4 + i] = static_cast<Byte>(AGuid.D2 >> (8 * i));
  for (int i = 0; i < 2; ++i) raw[6 + i] = static_cast<Byte>(AGuid.D3 >> (8 * i));
  for (int i = 0; i < 8; ++i) raw[8 + i] = AGuid.D4[static_cast<size_t>(i)];
  AWriter->Write(raw, 16);
}

TGUID ReadGuidRaw(TNxReaderDcc* AReader) {
  Byte raw[16];
  AReader->Read(raw, 16);
  TGUID g;
  // Each byte is widened first, because a plain byte shifted by 24 would be computed as a signed
  // int and could reach the sign bit.
  g.D1 = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
  g.D2 = static_cast<uint16_t>(raw[4] | raw[5] << 8);
  g.D3 = static_cast<uint16_t>(raw[6] | raw[7] << 8);
  for (int i = 0; i < 8; ++i) g.D4[static_cast<size_t>(i)] = raw[8 + i];
  return g;
}
