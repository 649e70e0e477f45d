// Input sources of the XML parser: a character reader that decodes bytes to code
// points (byte-order-mark detection, the engine's own UTF-8/UTF-16/UCS-2/UCS-4
// codecs and its list of single-byte encodings, decoded strictly through tables;
// a name outside the list is no encoding of the engine), normalises line
// ends and keeps the position records of the previous, current and next character;
// and the entity source that reads the XML or text declaration ahead.
#pragma once

#include "platform/text/CodePages.h"

#include <istream>
#include <memory>
#include <sstream>

#include "nx/nrtl/base/uRtlDomTypes.h"
#include "platform/runtime/SysUtils.h"

// The position record of one character (the two narrow fields side by side, so that
// a record is 48 bytes to copy).
struct TUtilsUCS4CharData {
  Int64 ByteCount = 0;
  Int64 CharCount = 0;
  Int64 CharsInLine = 0;
  Int64 Line = 1;
  Int64 TabsInLine = 0;
  uint32_t CodePoint = 0;
  uint32_t Size = 0;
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
  // The code point of each byte of a single-byte encoding (kUndefinedByte where a byte
  // gives none); nullptr for the Unicode encodings. The writer encodes by the same table,
  // so that it writes what the reader reads back, and nothing else.
  virtual const TSingleByteTable* ByteTable() const { return nullptr; }

 protected:
  TFastPath fFastPath = fpNone;
};

// The codec repository: the engine's Unicode codecs and its single-byte encodings.
class TEncodingRepository {
 public:
  // nullptr when no codec of that name can be made.
  static std::unique_ptr<TUnicodeCodec> CreateCodec(StringView name);
};

// A set of ASCII characters, with the class of every byte or code unit below 256 for
// the reader's scan of a run: what ends it, what moves the line position, what
// needs decoding. A carriage return (which may join a line feed behind it) is never
// taken as a stop by the scan, even when it is one of the set.
class TAsciiSet {
 public:
  enum TRunClass : uint8_t { rcPlain, rcStop, rcLinePos, rcCarriageReturn, rcNonAscii };
  constexpr explicit TAsciiSet(std::u16string_view chars) {
    uint8_t printable[5] = {};
    for (char16_t c : chars) {
      fBits[c >> 6] |= uint64_t(1) << (c & 63);
      if (c >= 0x20 && fPrintable < 5) printable[fPrintable++] = static_cast<uint8_t>(c);
    }
    for (int k = fPrintable; k < 4; ++k) printable[k] = printable[0];
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 16; ++j) {
        fByteLanes[k][j] = printable[k];
        fUnitLanes[k][j] = j % 2 == 0 ? printable[k] : 0;
      }
    for (uint32_t c = 0; c < 256; ++c)
      fClass[c] = c >= 128 ? rcNonAscii : c == 0xD ? rcCarriageReturn : Has(c) ? rcStop
                  : (c == 0x9 || c == 0xA) ? rcLinePos : rcPlain;
  }
  constexpr bool Has(uint32_t c) const { return c < 128 && ((fBits[c >> 6] >> (c & 63)) & 1); }
  constexpr uint8_t RunClass(uint8_t c) const { return fClass[c]; }
  // The stops from space up, each in sixteen bytes and in eight little-endian units,
  // four lanes (repeated to fill); they tell all of them only when LanesHoldStops.
  constexpr bool LanesHoldStops() const { return fPrintable <= 4; }
  constexpr const uint8_t* ByteLanes(int k) const { return fByteLanes[k]; }
  constexpr const uint8_t* UnitLanes(int k) const { return fUnitLanes[k]; }

 private:
  alignas(16) uint8_t fByteLanes[4][16] = {};
  alignas(16) uint8_t fUnitLanes[4][16] = {};
  uint64_t fBits[2] = {0, 0};
  uint8_t fClass[256] = {};
  int fPrintable = 0;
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
  const TUtilsUCS4CharData& PreviousCharInfo() const {
    if (fPreviousState != psKept) WorkOutPrevious();
    return fPrevious;
  }
  uint32_t CurrentChar() const { return fCurrent.CodePoint; }
  uint32_t NextChar() const { return fNext.CodePoint; }
  bool Bof() const { return fCurrent.CodePoint == UCS4_BOF; }
  bool Eof() const { return fCurrent.CodePoint == UCS4_EOF; }
  bool HasByteOrderMark() const { return fBomLength > 0; }
  Integer BufSize() const { return fBufSize; }

  // Steps to the next character; one in plain ASCII straight from the buffer of the
  // reader's own UTF-8 or UTF-16LE is taken here, anything else the careful way (which
  // still decodes both from the buffer when it can).
  void Next() {
    if (fBufPos < fBuffer.size()) {
      const uint8_t c = static_cast<uint8_t>(fBuffer[fBufPos]);
      if (c < 0x80 && c != 0xD && fNext.CodePoint != UCS4_EOF) {
        if (fFastNow == TUnicodeCodec::fpUtf8) {
          StepFromBuffer(c, 1);
          return;
        }
        if (fFastNow == TUnicodeCodec::fpUtf16LE && fBufPos + 1 < fBuffer.size() && fBuffer[fBufPos + 1] == 0) {
          StepFromBuffer(c, 2);
          return;
        }
      }
    }
    NextCarefully();
  }
  bool Match(StringView s);
  int SkipNext(const std::function<bool(uint32_t)>& inSet);
  // While the next character is neither the end nor one of Stops: Next, and the
  // character appended to Out. The same as doing so one by one (positions, errors),
  // taking a run of plain characters in the buffer at once.
  void TakeRun(const TAsciiSet& Stops, String& Out);
  // The same over the text of a start tag, where "/" and ">" stop only outside quoted
  // values: Quote is the quotation mark of the value open (0 when none), kept up to
  // date as marks are taken.
  void TakeTagRun(String& Out, uint32_t& Quote);
  // While the next character is one of Takes: Next, and the character appended to Out.
  // Takes holds no tab, line feed or carriage return. Meant for short runs (a name),
  // taken from the buffer in one step where it holds them and the character behind.
  void TakeAsciiRun(const TAsciiSet& Takes, String& Out);
  // With "<" the next character: when the buffer of the reader's own UTF-8 or UTF-16LE
  // holds "/", a name of printable ASCII characters other than ">", then ">" and an
  // ASCII character other than a carriage return behind it, steps to that ">" as if one
  // by one, the name appended to Out and its first and last characters' records given
  // in Start and End; else false, with nothing done. (The byte looked at first is "/"
  // in either encoding, with a high byte of zero behind it in UTF-16LE.)
  bool TakeEndTag(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End) {
    if (fNext.CodePoint != u'<' || fBuffer.size() - fBufPos < 4 || fBuffer[fBufPos] != '/') return false;
    if (fFastNow == TUnicodeCodec::fpUtf8) return TakeEndTagIn<TUnicodeCodec::fpUtf8>(Out, Start, End);
    // In UTF-16LE the "/" byte must be a whole unit: "<" and "\u012F" (low byte "/") is no end tag.
    return fFastNow == TUnicodeCodec::fpUtf16LE && fBuffer[fBufPos + 1] == 0 &&
           TakeEndTagIn<TUnicodeCodec::fpUtf16LE>(Out, Start, End);
  }
  // The same for a start or empty-element tag (Empty tells which) whose text up to ">"
  // or "/>" holds only printable ASCII characters outside quoted values, and inside them
  // those and other characters that decode soundly (no control among them), and is
  // found in whole sixteen-byte blocks of the buffer, the character behind it whole,
  // sound and no carriage return: its text appended to Out, the reader stepped to the ">".
  bool TakeStartTag(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End, bool& Empty) {
    if (fNext.CodePoint != u'<') return false;
    if (fFastNow == TUnicodeCodec::fpUtf8) return TakeStartTagIn<TUnicodeCodec::fpUtf8>(Out, Start, End, Empty);
    return fFastNow == TUnicodeCodec::fpUtf16LE && TakeStartTagIn<TUnicodeCodec::fpUtf16LE>(Out, Start, End, Empty);
  }
  void Reset();
  void SetResetPosition(Int64 pos) { fResetPosition = pos; }
  String CodecName() const { return fCodec ? fCodec->Name() : String(); }
  void SetEncoding(const String& name);  // EConvertError when no codec exists

 protected:
  TUtilsUCS4CharData fInitial;
  // How the previous character's record is had: kept whole; or worked out when asked
  // for, from the current one's (the previous character's own code point and size kept
  // in it) or, after a run, from the buffer of the given encoding.
  enum TPreviousState : uint8_t { psKept, psFromCurrent, psInUtf8, psInUtf16LE };
  mutable TUtilsUCS4CharData fPrevious;
  TUtilsUCS4CharData fCurrent, fNext;
  mutable TPreviousState fPreviousState = psKept;
  Int64 fResetPosition = 0;  // behind the byte order mark
  std::unique_ptr<TUnicodeCodec> fCodec;
  String fDetectedName;  // codec chosen by the byte order mark (empty: none)
  int fBomLength = 0;
  bool fSkipBom = false;

  Int64 StreamOffset() const { return fConsumed; }  // bytes decoded behind the start point
  // Decodes with C from here on.
  void UseCodec(std::unique_ptr<TUnicodeCodec> C);

 private:
  // The state of the character read after the one r describes: c, of Size bytes (no
  // carriage return, which the reader turns into a line feed first).
  static void StepCharData(TUtilsUCS4CharData& r, uint32_t c, uint32_t size) {
    r.CharCount += 1;
    r.ByteCount += size;
    r.Size = size;
    r.CodePoint = c;
    if (c == 0x9) {
      r.CharsInLine += 1;
      r.TabsInLine += 1;
    } else if (c == 0xA) {
      r.Line += 1;
      r.CharsInLine = 0;
      r.TabsInLine = 0;
    } else {
      r.CharsInLine += 1;
    }
  }
  // Before the current character becomes the previous one in a step: its record is
  // kept whole only when the character to become current is a line feed, whose record
  // does not tell the line length before it.
  void KeepPrevious() {
    if (fNext.CodePoint == 0xA) {
      fPrevious = fCurrent;
      fPreviousState = psKept;
    } else {
      fPrevious.CodePoint = fCurrent.CodePoint;
      fPrevious.Size = fCurrent.Size;
      fPreviousState = psFromCurrent;
    }
  }
  // A step to c, of Size bytes at the read position in the buffer (no carriage return).
  void StepFromBuffer(uint32_t c, uint32_t size) {
    KeepPrevious();
    fCurrent = fNext;
    StepCharData(fNext, c, size);
    fBufPos += size;
    fConsumed += size;
  }
  void NextCarefully();
  // TakeEndTag, once the "<" and the byte of the "/" behind it are known to be there,
  // and TakeStartTag, in the units of the reader's own encoding (Fast).
  template <TUnicodeCodec::TFastPath Fast>
  bool TakeEndTagIn(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End);
  template <TUnicodeCodec::TFastPath Fast>
  bool TakeStartTagIn(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End, bool& Empty);
  // The rest of TakeStartTagIn from a non-ASCII unit at byte At behind the "<", in the
  // value Quote opened: the units up to it are in the scratch.
  template <TUnicodeCodec::TFastPath Fast>
  bool TakeWideStartTag(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End, bool& Empty, size_t At,
                        uint32_t Quote);
  // The end of both, with the units of TUnits up to byte At (the "/" or ">") in the
  // scratch O, FewerUnits fewer than bytes per unit, for FewerChars fewer characters.
  template <class TUnits>
  bool FinishStartTag(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End, bool& Empty,
                      const char16_t* O, size_t At, size_t FewerUnits, size_t FewerChars);
  // The previous character's record from the current one's, and from the buffer where a
  // run left all three characters.
  void WorkOutPrevious() const;
  bool FetchByte(uint8_t& b);
  void SeekTo(Int64 offsetBehindBom);
  void ReadAhead();
  bool DecodeOne(uint32_t& cp, uint32_t& size);
  const uint8_t* Buffered() const { return reinterpret_cast<const uint8_t*>(fBuffer.data()) + fBufPos; }
  // Next, when the character to read ahead decodes straight from the buffer (the
  // reader's own UTF-8 or UTF-16LE); false, with nothing done, when it needs the codec.
  bool StepInBuffer(TUnicodeCodec::TFastPath Fast);
  // Steps over the next character and Chars characters behind it (Bytes bytes, none a
  // tab or line feed, at least one): the last of them, CurCp of CurSize bytes, becomes
  // the current one, the one before it (PrevCp of PrevSize bytes) the previous one, c
  // of Size bytes the next; the read position is left to the caller.
  void StepOverCounted(size_t Bytes, size_t Chars, uint32_t PrevCp, uint32_t PrevSize, uint32_t CurCp,
                       uint32_t CurSize, uint32_t c, uint32_t Size);
  // The same where the characters of TUnits in b before Last are one unit each, the one
  // at Last (c of Size bytes) becoming the next.
  template <class TUnits>
  void StepOverPlain(const uint8_t* b, size_t Last, uint32_t c, uint32_t Size);
  // The record of the buffered unit j of TUnits behind the next character, a plain
  // character of one unit; the characters before it are one unit each but for some of
  // several, FewerChars fewer characters than units in all (none a tab or line feed).
  template <class TUnits>
  void CharDataInBuffer(TUtilsUCS4CharData& r, size_t j, size_t FewerChars = 0) const;
  // TakeRun and TakeTagRun, over the stops of either.
  template <class TStops>
  void TakeRunOf(TStops& Stops, String& Out);
  // The part of them that takes characters straight from the buffer: the number of
  // characters taken (0 when the one behind the next needs the careful way).
  template <class TUnits, class TStops>
  size_t TakeBufferedRun(TStops& Stops, String& Out);

  std::istream* fStream;
  std::streampos fStreamStart;
  Integer fBufSize;
  std::string fBuffer;
  size_t fBufPos = 0;
  Int64 fConsumed = 0;  // bytes taken from the stream behind the skipped mark
  bool fHavePending = false;
  bool fNextInvalid = false;
  // The codec's way straight from the buffer, and the same while neither a character
  // waits behind a carriage return nor the next one failed to decode (else fpNone);
  // Refast brings the second up to date after either changes.
  TUnicodeCodec::TFastPath fFast = TUnicodeCodec::fpNone, fFastNow = TUnicodeCodec::fpNone;
  void Refast() { fFastNow = fHavePending || fNextInvalid ? TUnicodeCodec::fpNone : fFast; }

  uint32_t fPendingCp = 0, fPendingSize = 0;
  std::u16string fRunUnits;  // scratch of the runs and tags taken from the buffer
  // The scratch, with room for the units of Avail bytes (never more units than bytes)
  // and for the sixteen-byte writes that reach past them.
  [[gnu::always_inline]] char16_t* RunScratch(size_t Avail) {
    if (fRunUnits.size() < Avail + 18) fRunUnits.resize(Avail + 18);
    return fRunUnits.data();
  }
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

