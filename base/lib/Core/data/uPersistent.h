// Persistent objects and their binary streams.
//
// A persistent object is written as its registered integer class id followed by its
// own data; every value inside that data is written in one tagged value encoding
// (one tag byte, then the value, multi-byte numbers little-endian). The same layer
// reads such streams back, creating objects of the registered classes, and moves
// objects through byte arrays, memory streams, files and byte-array variants.
//
// The encoding is an external format (the driver's property blob is written in it):
// integers take the smallest of the tags vaInt8/vaInt16/vaInt32 (vaInt64 only outside
// the 32-bit range), floats are written as 80-bit extended values, texts as described
// at TNxWriterDcc::WriteString.
//
// Saving and loading are all-or-nothing: an object is serialised into a private buffer
// that reaches the target only when the whole object was written, and a root is read
// into a new object whose content replaces the receiving object's only when the whole
// stream was read. Lengths, counts and nesting read from a stream are checked against
// the bytes left and a depth limit, so damaged data fails with "Stream read error".
#pragma once

#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Sets.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Variants.h"

#include <functional>
#include <typeinfo>

// The tags of the value encoding are the streams' TValueType (platform/classes/Streams.h). Only
// the tags 0-6, 8, 9, 12 and 18-21 occur in the streams of this layer; the others keep
// their names so that a reader can tell them.

// Error codes and texts of this unit (NxError, severity esFatal).
constexpr Integer cNxErrPersistentClassNotRegistered = 1750;
constexpr Integer cNxErrPersistentWrongClass = 1751;
constexpr Integer cNxErrPersistentAssign = 1752;
extern const char16_t* const SNxPersistentClassNotRegistered;  // 1750
extern const char16_t* const SNxPersistentWrongClass;          // 1751, expected and read class names
extern const char16_t* const SNxPersistentAssign;              // 1752
// The platform's read errors (EReadError).
extern const char16_t* const SNxInvalidPropertyValue;  // "Invalid property value"
extern const char16_t* const SNxStreamReadError;       // "Stream read error"

class TNxPersistent;
class TNxReader;
class TNxWriter;

// A persistent class: its exact C++ type, its name and its parameterless constructor
// (the virtual constructor through which readers create objects).
struct TNxPersistentClass {
  const std::type_info* Type = nullptr;
  TNxPersistent* (*Create)() = nullptr;

  explicit operator bool() const { return Type != nullptr; }
  friend bool operator==(const TNxPersistentClass& A, const TNxPersistentClass& B) {
    return A.Type == B.Type || (A.Type && B.Type && *A.Type == *B.Type);
  }
  String ClassName() const;
};

template <class T>
TNxPersistentClass PersistentClassOf() {
  return TNxPersistentClass{&typeid(T), []() -> TNxPersistent* { return NxCreate<T>(); }};
}

// The class-id registry, filled while the module starts. Registering an id that is
// already registered is a programming error and fails (EAssertionFailed), so two units
// can never claim one id.
void RegisterPersistentClass(Integer ClassID, const TNxPersistentClass& AClass);
// The class of the entry with that id; NxError 1750 when none.
TNxPersistentClass FindPersistentClass(Integer ClassID);
// The id of the first entry whose class is exactly AClass; NxError 1750 when none.
Integer GetPersistentClassID(const TNxPersistentClass& AClass);
Integer GetPersistentClassID(const std::type_info& AType);

// ---------------------------------------------------------------------------
// The value writer and reader.

// Writes tagged values into a stream through a buffer. Flush the buffer with
// FlushBuffer; destroying the writer flushes what is still buffered (errors of that
// last flush are dropped, so call FlushBuffer where they matter).
class TNxWriterDcc : public TObject {
 public:
  TNxWriterDcc(TStream* AStream, Integer ABufSize);
  ~TNxWriterDcc() override;
  TNxWriterDcc(const TNxWriterDcc&) = delete;
  TNxWriterDcc& operator=(const TNxWriterDcc&) = delete;

  // Raw bytes, without a tag.
  void Write(const void* Buffer, Integer Count);
  void WriteValue(TValueType Value);
  void WriteInteger(Integer Value);
  void WriteInteger(Int64 Value);
  // Tag 18 (UTF-16LE) when the UTF-8 form is at least twice as long as the count of
  // UTF-16 code units (the empty text included) or when the text holds an unpaired
  // surrogate; else tag 20 (UTF-8) when any byte is non-ASCII; else tag 6 (at most
  // 255 bytes) or tag 12.
  void WriteString(StringView Value);
  // Tag 5 and the exact 80-bit extended form of the double.
  void WriteFloat(double Value);
  void WriteBoolean(bool Value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void FlushBuffer();
  TStream* Stream() const { return fStream; }

 private:
  TStream* fStream;
  std::vector<Byte> fBuffer;
  size_t fBufPos = 0;
};

class TNxWriter : public TNxWriterDcc {
 public:
  using TNxWriterDcc::TNxWriterDcc;
  // The class id registered for the object's exact class, then its WriteData.
  virtual void WriteObject(TNxPersistent* Obj);
};

// Reads tagged values from a stream, reading ahead into a buffer. Destroying the
// reader moves the stream back over the bytes read ahead and not consumed.
class TNxReaderDcc : public TObject {
 public:
  TNxReaderDcc(TStream* AStream, Integer ABufSize);
  ~TNxReaderDcc() override;
  TNxReaderDcc(const TNxReaderDcc&) = delete;
  TNxReaderDcc& operator=(const TNxReaderDcc&) = delete;

  // Raw bytes; EReadError "Stream read error" when the stream ends first.
  void Read(void* Buffer, Integer Count);
  TValueType ReadValue();
  TValueType NextValue();
  Integer ReadInteger();
  Int64 ReadInt64();
  double ReadFloat();
  String ReadString();
  bool ReadBoolean();
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  bool EndOfList() { return NextValue() == vaNull; }
  // Expects the tag; otherwise steps back over it, skips the value it begins and
  // raises "Invalid property value".
  void CheckValue(TValueType Value);
  // Skips one value of the tags this layer writes.
  void SkipValue();
  // The bytes not yet consumed (buffered and still in the stream).
  Int64 Remaining();
  // Raises "Stream read error" unless ACount (a length or count read from the
  // stream, each element taking at least AElementSize bytes) fits the rest.
  void CheckLength(Int64 ACount, Int64 AElementSize = 1);
  // Moves the stream back over the bytes read ahead; the buffer is emptied.
  void FixupPosition();
  TStream* Stream() const { return fStream; }

 protected:
  [[noreturn]] static void RaiseInvalidValue();
  [[noreturn]] static void RaiseReadError();

 private:
  // Reads the integer a tag begins; Known is false for a tag that begins none.
  void ReadIntegerOfTag(TValueType Tag, bool& Known, Int64& Value);
  void Fill();
  TStream* fStream;
  std::vector<Byte> fBuffer;
  size_t fBufPos = 0;
  size_t fBufEnd = 0;
};

class TNxReader : public TNxReaderDcc {
 public:
  // The deepest nesting of objects a stream may hold.
  static constexpr Integer MaxDepth = 256;

  TNxReader(TStream* AStream, Integer ABufSize);
  // Reads one object: the class id, the class check against Obj (NxError 1751) or a
  // new object of the class read, then its ReadData. An object this call created is
  // freed again when its data cannot be read.
  virtual TNxPersistent* ReadObject(TNxPersistent* Obj);
  // Reads a root object, then calls Loaded on every object read, in reading order.
  virtual TNxPersistent* ReadRootObject(TNxPersistent* Obj);

 private:
  TIntfPtr<INxList<TNxPersistent*>> fLoaded;
  Integer fDepth = 0;
};

// Defined properties: what a class streams beyond its published properties it defines
// as named properties (DefineProperties). In a property block every property is its
// name (a length byte and the name's bytes, without a tag) followed by the values its
// writer puts; the block ends with vaNull.
class TNxFiler {
 public:
  using TReaderProc = std::function<void(TNxReaderDcc&)>;
  using TWriterProc = std::function<void(TNxWriterDcc&)>;
  virtual ~TNxFiler() = default;
  // AWriteData runs only when AHasData.
  virtual void DefineProperty(const String& AName, const TReaderProc& AReadData, const TWriterProc& AWriteData,
                              bool AHasData) = 0;
};
using TNxDefineProperties = std::function<void(TNxFiler&)>;

// Writes the properties ADefine defines (those with data), then the end marker.
void WritePropertyBlock(TNxWriterDcc& AWriter, const TNxDefineProperties& ADefine);
// Reads a property block up to its end marker, each property through the reader that
// ADefine defines under its name (compared without case); a name it does not define
// raises EReadError "Property %s does not exist".
void ReadPropertyBlock(TNxReaderDcc& AReader, const TNxDefineProperties& ADefine);
// The string list's own property "Strings": the list-start marker, every line as a
// string, the end marker; written when the list is not empty. Reading replaces the
// lines.
void DefineStringsProperty(TNxFiler& AFiler, TStrings& AStrings);

// A GUID as 16 raw bytes without a tag: the 32-bit part and the two 16-bit parts
// little-endian, then the 8 final bytes.
void WriteGuidRaw(TNxWriterDcc* AWriter, const TGUID& AGuid);
TGUID ReadGuidRaw(TNxReaderDcc* AReader);

// ---------------------------------------------------------------------------
// TNxPersistent

enum class TNxPersistentStateItem : uint8_t { Loading };
using TNxPersistentState = TSet<TNxPersistentStateItem>;

class TNxPersistent : public TObject {
 public:
  TNxPersistent() = default;
  TNxPersistent(const TNxPersistent&) = delete;
  TNxPersistent& operator=(const TNxPersistent&) = delete;

  virtual void Clear() {}
  // NxError 1752 in the base.
  virtual void Assign(TNxPersistent* Source);
  virtual void ReadData(TNxReader* Reader) {}
  virtual void WriteData(TNxWriter* Writer) {}
  // Removes Loading from the state.
  virtual void Loaded();

  // Loading replaces the whole content in one step when the object's exact class moves
  // all of its content in ExchangeContent: such a class answers its own type here.
  // Objects of any other class (a descendant that adds fields, for instance) are read
  // in place.
  virtual const std::type_info* ContentExchangeClass() const { return nullptr; }
  virtual void ExchangeContent(TNxPersistent& AOther) {}

  TNxPersistentState State() const { return fState; }
  void SetState(TNxPersistentState AState) { fState = AState; }
  // The object's exact persistent class.
  TNxPersistentClass PersistentClass() const;

  // Writes the object stream; the bytes reach AStream only when the whole object was
  // written.
  void SaveToStream(TStream* AStream);
  // Reads the object when at least two bytes remain; otherwise nothing happens.
  void LoadFromStream(TStream* AStream);
  TBytes SaveToBytes();
  void LoadFromBytes(const TBytes& ABytes);
  Variant SaveToVariant();
  // Reads the object from a byte-array variant holding at least one byte.
  void LoadFromVariant(const Variant& AValue);

 protected:
  // Reads a root object from the stream's position into this object, replacing its
  // content only on success (see CanExchangeContent).
  void LoadRoot(TStream* AStream);

  TNxPersistentState fState;
};

// A memory stream that moves objects and byte-array variants.
class TNxVariantStream : public TNRLMemoryStream {
 public:
  TNxVariantStream() = default;
  void SetSize(Int64 NewSize) override { TNRLMemoryStream::SetSize(NewSize); }
  // Copies the bytes of a byte-array variant in (position 0 afterwards); returns the size.
  Integer ReadFromVariant(const Variant& Value);
  // The content as a byte array with bounds 0..size-1 (cleared when empty).
  void WriteToVariant(Variant& Value);
  virtual TNxPersistent* ReadObject(TNxPersistent* Obj);
  virtual void WriteObject(TNxPersistent* Obj);
  void Clear() { SetSize(0); }
  void LoadFromFile(const String& FileName);
  // Copies the whole of Stream, from its beginning, in at the current position.
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const String& FileName);
  // Copies the whole of this stream, from its beginning, into Stream.
  void SaveToStream(TStream* Stream) override;
};

// The exact conversions between doubles and the 10-byte extended format.
void DoubleToExtended(double AValue, Byte ADest[10]);
double ExtendedToDouble(const Byte ASource[10]);
