// Component streams: the binary form in which a component and its published properties are
// stored, and the text notation of components turned into it.
//
// The binary form: the signature "TPF0"; the class name and the object name, each a short
// string (one length byte, then that many UTF-8 bytes); property records (the property's
// name as a short string, then a value); a 0 byte; the list of owned components, ended by
// a 0 byte. A property of a class type is written as records of its own named
// "Property.Inner". A value is a type byte (TValueType) and its payload, little-endian.
//
// Properties are read and written through the property tables of platform/classes/TypInfo. A
// class stores data beyond them by answering IDefinedProperties: each defined property has
// a reader and a writer, called with the filer. The writer leaves out every property whose
// value equals that of an ancestor object of the same class (for example a new instance),
// so reading the stream into a new instance gives the written values back.
//
// Every fault of a stream being read (a short read, an unknown property, a value that does
// not fit its property, a length beyond the bytes left) raises EReadError.
#pragma once

#include "platform/classes/Streams.h"
#include "platform/classes/TypInfo.h"

#include <functional>
#include <string>


class TComponentReader;
class TComponentWriter;

// The filer a class declares its defined properties to.
class TFiler {
 public:
  using TReaderProc = std::function<void(TComponentReader&)>;
  using TWriterProc = std::function<void(TComponentWriter&)>;
  using TStreamProc = std::function<void(TStream&)>;
  virtual ~TFiler() = default;
  // A property stored as one value: AWrite writes it (when AHasData), ARead reads it back.
  virtual void DefineProperty(const String& AName, const TReaderProc& ARead, const TWriterProc& AWrite,
                              bool AHasData) = 0;
  // A property stored as a byte block (vaBinary): AWrite fills a stream, ARead gets a stream
  // over the block.
  virtual void DefineBinaryProperty(const String& AName, const TStreamProc& ARead, const TStreamProc& AWrite,
                                    bool AHasData) = 0;
};

// Implemented by a class that stores data beyond its published properties.
class IDefinedProperties {
 public:
  virtual ~IDefinedProperties() = default;
  virtual void DefineProperties(TFiler& AFiler) = 0;
};

// The names of the values of a named integer type (the identifiers of colours): a stream
// may hold an identifier for such a property, and the writer writes the identifier when
// the value has one.
using TIdentToInt = std::function<bool(StringView AIdent, Int64& AValue)>;
using TIntToIdent = std::function<bool(Int64 AValue, String& AIdent)>;
void RegisterIntegerConsts(PTypeInfo AType, TIdentToInt AIdentToInt, TIntToIdent AIntToIdent);

class TComponentWriter : public TFiler {
 public:
  explicit TComponentWriter(TStream& AStream) : fStream(AStream) {}

  // "TPF0", the class name (of the object's published class) and AName, the properties
  // (those equal to AAncestor's left out; AAncestor may be nil), the defined properties,
  // the end of the properties and an empty list of owned components.
  void WriteRootComponent(TObject& AInstance, const String& AName, TObject* AAncestor);

  // Values. An integer takes the smallest of vaInt8, vaInt16, vaInt32 that holds it, else
  // vaInt64. A string takes vaWString when its UTF-8 form has at least twice as many bytes
  // as it has code units (the empty string too), else vaUTF8String when a UTF-8 byte is
  // 0x80 or above, else vaLString when it has 256 bytes or more, else vaString.
  void WriteValueType(TValueType AType);
  void WriteInteger(Int64 AValue);
  void WriteBoolean(bool AValue);
  void WriteString(StringView AValue);
  void WriteIdent(StringView AValue);
  void WriteFloat(double AValue);  // vaDouble
  void WriteBinary(const void* AData, size_t ACount);
  void WriteSet(PTypeInfo ASetType, Int64 AValue);
  void WriteShortString(StringView AValue);  // raises EWriteError beyond 255 bytes
  void WriteNull() { WriteValueType(vaNull); }

  void DefineProperty(const String& AName, const TReaderProc& ARead, const TWriterProc& AWrite, bool AHasData) override;
  void DefineBinaryProperty(const String& AName, const TStreamProc& ARead, const TStreamProc& AWrite,
                            bool AHasData) override;

 private:
  void WriteProperties(TObject& AInstance, TObject* AAncestor, const String& APrefix, int ADepth);
  void WriteProperty(TObject& AInstance, PPropInfo AProp, TObject* AAncestor, const String& APrefix, int ADepth);
  void WriteBytes(const void* AData, size_t ACount) { fStream.WriteBuffer(AData, static_cast<NativeInt>(ACount)); }

  TStream& fStream;
  String fPrefix;  // of the defined properties being written
};

class TComponentReader : public TFiler {
 public:
  explicit TComponentReader(TStream& AStream) : fStream(AStream) {}

  // Reads a whole component stream into AInstance: the signature, the names (the object
  // name is answered; the class name is read and not checked), every property record,
  // and the list of owned components, which must be empty.
  String ReadRootComponent(TObject& AInstance);

  TValueType ReadValueType();
  // The type of the next value, not consumed.
  TValueType NextValue();
  Int64 ReadInteger();
  bool ReadBoolean();
  String ReadString();
  String ReadIdent();
  double ReadFloat();
  TBytes ReadBinary();
  // The next value skipped, whatever its type.
  void SkipValue();
  String ReadShortString();

  void DefineProperty(const String& AName, const TReaderProc& ARead, const TWriterProc& AWrite, bool AHasData) override;
  void DefineBinaryProperty(const String& AName, const TStreamProc& ARead, const TStreamProc& AWrite,
                            bool AHasData) override;

 private:
  void ReadProperty(TObject& AInstance);
  void ReadPropValue(TObject& AInstance, PPropInfo AProp);
  // A count of bytes that the stream must still hold.
  size_t CheckedLength(Int64 ALength);
  // The type byte of a byte block and its length, checked.
  size_t ReadBinaryLength();
  [[noreturn]] void Fail(const String& AWhat) const;
  void ReadBytes(void* AData, size_t ACount) { fStream.ReadBuffer(AData, static_cast<NativeInt>(ACount)); }

  TStream& fStream;
  String fPropName;  // the defined property looked for
  bool fDefinedFound = false;
  int fDepth = 0;
};

// The text notation of a component ("object Name: TClass", "Property = value" lines,
// nested objects, "end") as a binary component stream. Values: integers (decimal or $hex),
// floats, quoted strings with '' and #nnn joined by +, identifiers, True and False, nil,
// sets [a, b], lists ( ... ) and byte blocks { hex }. Collections (< ... >) and inherited
// or inline objects are not part of the notation read here. A text it cannot read raises
// EReadError naming the line.
void ObjectTextToBinary(StringView AText, TStream& AOutput);
