// Input sources of the XML parser: a character reader that decodes bytes to code
// points (byte-order-mark detection, the engine's own UTF-8/UTF-16/UCS-2/UCS-4
// codecs and its list of single-byte encodings, decoded strictly through tables;
// a name outside the list is no encoding of the engine), normalises line
// ends and keeps the position records of the previous, current and next character;
// and the entity source that reads the XML or text declaration ahead.
#pragma once

#include <istream>
#include <memory>
#include <sstream>

#include "nx/nrtl/uRtlDomTypes.h"
#include "platform/SysUtils.h"

// The position record of one character.
struct TUtilsUCS4CharData {
  Int64 ByteCount = 0;
  Int64 CharCount = 0;
  Int64 CharsInLine = 0;
  uint32_t CodePoint = 0;
  Int64 Line = 1;
  uint32_t Size = 0;
  Int64 TabsInLine = 0;
};

// Sentinels of the reader. They lie beyond the last Unicode code point, so no character
// of a document (U+0098 and U+009C are allowed ones) can be taken for them.
constexpr uint32_t UCS4_BOF = 0x110098;  // the current character before the first read
constexpr uint32_t UCS4_EOF = 0x11009C;  // the character after the last one

// The parser-utilities error of the reader ("Stream not specified.").
NX_DECLARE_EXCEPTION(EParserUtilsError, Exception);

// A decoder of one code point at a time. Decode returns false at the end of the bytes;
// invalid bytes raise EConvertError.
class TUnicodeCodec : public TObject {
 public:
  using TByteFetch = std::function<bool(uint8_t&)>;
  virtual String Name() const = 0;
  virtual bool Decode(const TByteFetch& fetch, uint32_t& codePoint, uint32_t& size) = 0;
  // True when name (case-insensitive) is one of this codec's aliases.
  virtual bool HasAlias(StringView name) const;
  // A fresh decoder of the same encoding (state dropped).
  virtual std::unique_ptr<TUnicodeCodec> Fresh() const = 0;
  // The reader decodes the characters of these encodings straight from its buffer.
  enum TFastPath : uint8_t { fpNone, fpUtf8, fpUtf16LE };
  TFastPath FastPath() const { return fFastPath; }

 protected:
  TFastPath fFastPath = fpNone;
};

// The codec repository: the engine's Unicode codecs and its single-byte encodings.
class TEncodingRepository {
 public:
  // nullptr when no codec of that name can be made.
  static std::unique_ptr<TUnicodeCodec> CreateCodec(StringView name);
};

// A set of ASCII characters.
class TAsciiSet {
 public:
  constexpr explicit TAsciiSet(std::u16string_view chars) {
    for (char16_t c : chars) fBits[c >> 6] |= uint64_t(1) << (c & 63);
  }
  constexpr bool Has(uint32_t c) const { return c < 128 && ((fBits[c >> 6] >> (c & 63)) & 1); }

 private:
  uint64_t fBits[2] = {0, 0};
};

// Appends a code point to UTF-16 text; a surrogate code point or one above U+10FFFF
// raises EConvertError.
void AppendCodePoint(String& s, uint32_t cp);
inline void AppendChar(String& s, uint32_t cp) {
  if (cp < 0xD800) s.push_back(static_cast<char16_t>(cp));
  else AppendCodePoint(s, cp);
}

class TUtilsUCS4Reader : public TObject {
 public:
  // Stream is not owned. ABufSize 0 reads unbuffered. AEncoding may be empty.
  TUtilsUCS4Reader(std::istream* Stream, Integer ABufSize, const String& AEncoding, Int64 InitialByteCount,
                   Int64 InitialCharCount, Int64 InitialCharsInLine, Int64 InitialTabsInLine, Int64 InitialLine);
  ~TUtilsUCS4Reader() override;

  const TUtilsUCS4CharData& CurrentCharInfo() const { return fCurrent; }
  const TUtilsUCS4CharData& NextCharInfo() const { return fNext; }
  const TUtilsUCS4CharData& PreviousCharInfo() const { return fPrevious; }
  uint32_t CurrentChar() const { return fCurrent.CodePoint; }
  uint32_t NextChar() const { return fNext.CodePoint; }
  bool Bof() const { return fCurrent.CodePoint == UCS4_BOF; }
  bool Eof() const { return fCurrent.CodePoint == UCS4_EOF; }
  bool HasByteOrderMark() const { return fBomLength > 0; }
  Integer BufSize() const { return fBufSize; }

  void Next();
  bool Match(StringView s);
  int SkipNext(const std::function<bool(uint32_t)>& inSet);
  // While the next character is neither the end nor one of Stops: Next, and the
  // character appended to Out. The same as doing so one by one (positions, errors),
  // taking a run of plain characters in the buffer at once.
  void TakeRun(const TAsciiSet& Stops, String& Out);
  void Reset();
  void SetResetPosition(Int64 pos) { fResetPosition = pos; }
  String CodecName() const { return fCodec ? fCodec->Name() : String(); }
  void SetEncoding(const String& name);  // EConvertError when no codec exists

 protected:
  TUtilsUCS4CharData fInitial;
  TUtilsUCS4CharData fPrevious, fCurrent, fNext;
  Int64 fResetPosition = 0;  // behind the byte order mark
  std::unique_ptr<TUnicodeCodec> fCodec;
  String fDetectedName;  // codec chosen by the byte order mark (empty: none)
  int fBomLength = 0;
  bool fSkipBom = false;

  Int64 StreamOffset() const { return fConsumed; }  // bytes decoded behind the start point

 private:
  bool FetchByte(uint8_t& b);
  void SeekTo(Int64 offsetBehindBom);
  void ReadAhead();
  bool DecodeOne(uint32_t& cp, uint32_t& size);
  const uint8_t* Buffered() const { return reinterpret_cast<const uint8_t*>(fBuffer.data()) + fBufPos; }
  // Next, when the character to read ahead decodes straight from the buffer (the
  // reader's own UTF-8 or UTF-16LE); false, with nothing done, when it needs the codec.
  bool StepInBuffer(TUnicodeCodec::TFastPath Fast);

  std::istream* fStream;
  std::streampos fStreamStart;
  Integer fBufSize;
  std::string fBuffer;
  size_t fBufPos = 0;
  Int64 fConsumed = 0;  // bytes taken from the stream behind the skipped mark
  bool fHavePending = false;
  bool fNextInvalid = false;

  uint32_t fPendingCp = 0, fPendingSize = 0;
};

class TXmlSimpleInputSource : public TUtilsUCS4Reader {
 public:
  // Reads Stream (not owned).
  TXmlSimpleInputSource(std::istream* Stream, const String& APublicId, const String& ASystemId, Integer ABufSize,
                        const String& AEncoding, Int64 InitialByteCount = 0, Int64 InitialCharCount = 0,
                        Int64 InitialCharsInLine = 0, Int64 InitialTabsInLine = 0, Int64 InitialLine = 1);
  // Text already in memory, read as UTF-16LE from an owned stream.
  TXmlSimpleInputSource(const String& S, const String& APublicId, const String& ASystemId, Integer ABufSize,
                        Int64 InitialByteCount = 0, Int64 InitialCharCount = 0, Int64 InitialCharsInLine = 0,
                        Int64 InitialTabsInLine = 0, Int64 InitialLine = 1);
  ~TXmlSimpleInputSource() override;

  const String& PublicId() const { return fPublicId; }
  const String& SystemId() const { return fSystemId; }
  virtual String InputEncoding() const { return CodecName(); }

 protected:
  struct TOwnedStream {
    std::unique_ptr<std::istringstream> s;
  };
  TXmlSimpleInputSource(TOwnedStream owned, const String& APublicId, const String& ASystemId, Integer ABufSize,
                        const String& AEncoding, Int64 b, Int64 c, Int64 col, Int64 tabs, Int64 line);
  static TOwnedStream Utf16Stream(const String& S);

 private:
  String fPublicId;
  std::unique_ptr<std::istringstream> fWStrStream;
  String fSystemId;
};

enum TDomXMLDeclType : uint8_t { DT_XML_DECLARATION, DT_TEXT_DECLARATION, DT_XML_OR_TEXT_DECLARATION, DT_UNSPECIFIED };

class TXmlInputSource : public TXmlSimpleInputSource {
 public:
  // A document or external entity read from Stream; AEncoding forces the encoding.
  TXmlInputSource(std::istream* Stream, const String& APublicId, const String& ASystemId, Integer ABufSize,
                  const String& AEncoding, bool InclDecl, Int64 InitialByteCount = 0, Int64 InitialCharCount = 0,
                  Int64 InitialCharsInLine = 0, Int64 InitialTabsInLine = 0, Int64 InitialLine = 1);
  // A document held in a string (the declared encoding is not applied).
  TXmlInputSource(const String& S, const String& APublicId, const String& ASystemId, Integer ABufSize,
                  bool InclDecl, Int64 InitialByteCount = 0, Int64 InitialCharCount = 0,
                  Int64 InitialCharsInLine = 0, Int64 InitialTabsInLine = 0, Int64 InitialLine = 1);

  TDomXMLDeclType DeclType() const { return fDeclType; }
  bool HasMalformedDecl() const { return fHasMalformedDecl; }
  const String& XmlEncoding() const { return fXmlEncoding; }
  TDomStandalone XmlStandalone() const { return fXmlStandalone; }
  const String& XmlVersion() const { return fXmlVersion; }

 private:
  void PreRead(bool applyDeclared, bool inclDecl);
  bool ReadDecl();
  void ApplyDeclaredEncoding();

  TDomXMLDeclType fDeclType = DT_UNSPECIFIED;
  bool fHasMalformedDecl = false;
  String fXmlEncoding;
  TDomStandalone fXmlStandalone = STANDALONE_UNSPECIFIED;
  String fXmlVersion = u"1.0";
};

