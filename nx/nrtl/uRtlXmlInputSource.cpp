/*
 * Turns a byte stream into code points for an XML parser, keeping the previous, current and next
 * character along with byte, character and line counts. The constructor picks a codec from the
 * byte order mark and the requested name, then Reset seeks to the start and decodes the first
 * look-ahead. From there Next shifts the window and ReadAhead refills it through DecodeOne, the
 * codec and FetchByte. TXmlInputSource first reads a leading XML or text declaration, may change
 * the codec to the declared one, and rewinds to just after it. A codec change must be followed by
 * Reset, because the look-ahead has already been decoded with the old codec.
 */
#include "nx/nrtl/uRtlXmlInputSource.h"

#include <iconv.h>

#include <cerrno>

#include "nx/nrtl/uRtlDomExceptions.h"
#include "nx/nrtl/uRtlXmlRules.h"

namespace {

const char16_t* const kBomMismatch = u"Declared encoding does not match byte order mark.";

// Throws EConvertError, the type ReadAhead catches to put the error off until the bad character is
// reached. As it never returns, the decoders may call it in branches that leave their results
// unset.
[[noreturn]] void RaiseInvalidBytes() { throw EConvertError(u"Invalid byte sequence in input."); }

// Folds only a to z, so the result does not depend on the locale: "utf-8" equals "UTF-8", while a
// letter outside ASCII has to match exactly.
bool AsciiSame(StringView a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = static_cast<char16_t>(b[i]);
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The engine's own codecs.
enum class TOwnKind { Utf8, Utf16LE, Utf16BE, Ucs2LE, Ucs2BE, Ucs4LE, Ucs4BE, Ucs4_2143, Ucs4_3412 };

struct TOwnInfo {
  TOwnKind kind;
  const char16_t* name;
  std::initializer_list<const char*> aliases;
};

// Names without a byte order ("UTF-16", "UCS-2", "UCS-4") belong to the little-endian rows. The
// table must stay static, since codecs keep references to its rows, and its first row is what
// OwnByKind falls back to.
const TOwnInfo kOwn[] = {
    {TOwnKind::Utf8, u"UTF-8", {"UTF-8", "UTF8"}},
    {TOwnKind::Utf16LE, u"UTF-16LE", {"UTF-16LE", "UTF-16"}},
    {TOwnKind::Utf16BE, u"UTF-16BE", {"UTF-16BE"}},
    {TOwnKind::Ucs2LE, u"UCS-2LE", {"UCS-2LE", "UCS-2", "ISO-10646-UCS-2"}},
    {TOwnKind::Ucs2BE, u"UCS-2BE", {"UCS-2BE"}},
    {TOwnKind::Ucs4LE, u"UCS-4LE", {"UCS-4LE", "UCS-4", "ISO-10646-UCS-4"}},
    {TOwnKind::Ucs4BE, u"UCS-4BE", {"UCS-4BE"}},
    {TOwnKind::Ucs4_2143, u"UCS-4 2143", {"UCS-4 2143"}},
    {TOwnKind::Ucs4_3412, u"UCS-4 3412", {"UCS-4 3412"}},
};

class TOwnCodec : public TUnicodeCodec {
 public:
  explicit TOwnCodec(const TOwnInfo& info) : fInfo(info) {}
  String Name() const override { return fInfo.name; }
  bool HasAlias(StringView name) const override {
    for (const char* a : fInfo.aliases)
      if (AsciiSame(name, a)) return true;
    return false;
  }
  std::unique_ptr<TUnicodeCodec> Fresh() const override { return std::make_unique<TOwnCodec>(fInfo); }
  TOwnKind Kind() const { return fInfo.kind; }

  // Returns false only when the input ends before the first byte of a character; an end inside one
  // raises an error. On success size is the number of bytes used, on which the byte counts of the
  // reader depend.
  bool Decode(const TByteFetch& fetch, uint32_t& cp, uint32_t& size) override {
    uint8_t b[4];
    switch (fInfo.kind) {
      case TOwnKind::Utf8: {
        if (!fetch(b[0])) return false;
        size = 1;
        if (b[0] < 0x80) {
          cp = b[0];
          return true;
        }
        int more;
        uint32_t min;
        // The lead byte gives the number of continuation bytes and min, the smallest code point
        // that needs that length. A stray continuation byte (80 to BF) or a lead of F8 and above
        // fits no case and is refused.
        if ((b[0] & 0xE0) == 0xC0) more = 1, cp = b[0] & 0x1F, min = 0x80;
        else if ((b[0] & 0xF0) == 0xE0) more = 2, cp = b[0] & 0x0F, min = 0x800;
        else if ((b[0] & 0xF8) == 0xF0) more = 3, cp = b[0] & 0x07, min = 0x10000;
        else RaiseInvalidBytes();
        for (int i = 0; i < more; ++i) {
          uint8_t c;
          if (!fetch(c) || (c & 0xC0) != 0x80) RaiseInvalidBytes();
          // E2 82 AC runs as follows: cp starts at 2, becomes 82 hex after the second byte and
          // 20AC hex after the third, with size 3.
          cp = (cp << 6) | (c & 0x3F);
          ++size;
        }
        // Refuses overlong forms, surrogates and values past the Unicode range. C0 80, for
        // example, decodes to 0, which is below its min of 80 hex.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) RaiseInvalidBytes();
        return true;
      }
      // The UCS-2 kinds share this path, so they accept surrogate pairs too.
      case TOwnKind::Utf16LE:
      case TOwnKind::Utf16BE:
      case TOwnKind::Ucs2LE:
      case TOwnKind::Ucs2BE: {
        bool le = fInfo.kind == TOwnKind::Utf16LE || fInfo.kind == TOwnKind::Ucs2LE;
        // The input may end cleanly only before the first unit. Half a unit, or a high surrogate
        // with nothing after it, is an error.
        auto unit = [&](uint16_t& u, bool first) {
          if (!fetch(b[0])) {
            if (first) return false;
            RaiseInvalidBytes();
          }
          if (!fetch(b[1])) RaiseInvalidBytes();
          u = le ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : static_cast<uint16_t>((b[0] << 8) | b[1]);
          return true;
        };
        uint16_t u;
        if (!unit(u, true)) return false;
        size = 2;
        if (u >= 0xDC00 && u <= 0xDFFF) RaiseInvalidBytes();
        if (u >= 0xD800 && u <= 0xDBFF) {
          uint16_t lo;
          unit(lo, false);
          if (lo < 0xDC00 || lo > 0xDFFF) RaiseInvalidBytes();
          size = 4;
          // Each surrogate carries ten bits. D83D DE00 gives 10000 + F400 + 200, which is 1F600
          // hex.
          cp = 0x10000 + ((u - 0xD800u) << 10) + (lo - 0xDC00u);
        } else {
          cp = u;
        }
        return true;
      }
      default: {
        if (!fetch(b[0])) return false;
        for (int i = 1; i < 4; ++i)
          if (!fetch(b[i])) RaiseInvalidBytes();
        // Each row lists the buffer positions from the most to the least significant byte. The
        // letter A (41 hex) arrives as 00 41 00 00 in the 3412 order, where position 1 is the
        // lowest byte, and as 00 00 41 00 in the 2143 order, where it is position 2.
        static const int order[4][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}, {2, 3, 0, 1}, {1, 0, 3, 2}};
        // 2143: the stream holds the bytes of significance 2, 1, 4, 3 (1 the most significant).
        int o = fInfo.kind == TOwnKind::Ucs4LE ? 0 : fInfo.kind == TOwnKind::Ucs4BE ? 1
                : fInfo.kind == TOwnKind::Ucs4_3412 ? 2 : 3;
        // order[o][k] is the index of the byte of significance 3-k.
        cp = (uint32_t(b[order[o][0]]) << 24) | (uint32_t(b[order[o][1]]) << 16) |
             (uint32_t(b[order[o][2]]) << 8) | b[order[o][3]];
        size = 4;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) RaiseInvalidBytes();
        return true;
      }
    }
  }

 private:
  const TOwnInfo& fInfo;
};

// Any other encoding: glibc's iconv to UTF-32LE, one code point at a time; invalid or
// truncated input fails (no transliteration, nothing skipped).
class TIconvCodec : public TUnicodeCodec {
 public:
  // Takes over cd, which the destructor closes, so two objects must not share one descriptor.
  TIconvCodec(String name, iconv_t cd) : fName(std::move(name)), fCd(cd) {}
  ~TIconvCodec() override { iconv_close(fCd); }
  // Returns null for a name that is empty, longer than 40 characters, oddly spelt or unknown to
  // iconv. Callers must test for that.
  static std::unique_ptr<TUnicodeCodec> Make(StringView name) {
    if (name.empty() || name.size() > 40) return nullptr;
    std::string n;
    for (char16_t c : name) {
      // Only plain names: no "//" suffixes that would switch iconv to lenient modes.
      if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
            c == u'_' || c == u'.' || c == u':'))
        return nullptr;
      n.push_back(static_cast<char>(c));
    }
    // The target names its byte order so that iconv writes no byte order mark of its own; Decode
    // relies on getting exactly four bytes for a character.
    iconv_t cd = iconv_open("UTF-32LE", n.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<TIconvCodec>(String(name), cd);
  }
  String Name() const override { return fName; }
  bool HasAlias(StringView name) const override {
    return name.size() == fName.size() && SameText(name, fName);
  }
  std::unique_ptr<TUnicodeCodec> Fresh() const override { return Make(fName); }
  // Gives iconv one byte more on each round, starting again from the first byte, until a character
  // comes out. For a two-byte character the first round reports an incomplete sequence and the
  // second yields the code point with size 2.
  bool Decode(const TByteFetch& fetch, uint32_t& cp, uint32_t& size) override {
    char in[8];
    size_t n = 0;
    for (;;) {
      uint8_t b;
      if (!fetch(b)) {
        if (n == 0) return false;
        RaiseInvalidBytes();
      }
      in[n++] = static_cast<char>(b);
      char out[8];
      char* ip = in;
      size_t il = n;
      char* op = out;
      size_t ol = sizeof out;
      size_t r = iconv(fCd, &ip, &il, &op, &ol);
      // EINVAL means that the bytes so far are a valid but unfinished start, so another is fetched
      // unless the buffer of eight is full. Other errors fall through to the check below.
      if (r == static_cast<size_t>(-1) && errno == EINVAL && n < sizeof in) {
        iconv(fCd, nullptr, nullptr, nullptr, nullptr);
        continue;
      }
      if (r == static_cast<size_t>(-1) || il != 0) RaiseInvalidBytes();
      if (op - out == 0) {  // a shift sequence without a character
        if (n < sizeof in) continue;
        RaiseInvalidBytes();
      }
      // A sequence that maps to two code points would give eight bytes; it is refused because
      // Decode can return only one.
      if (op - out != 4) RaiseInvalidBytes();
      // Built byte by byte, so the byte order of the host does not matter. The uint8_t casts stop
      // a signed char from spreading its sign bit over the upper bytes.
      cp = uint8_t(out[0]) | (uint32_t(uint8_t(out[1])) << 8) | (uint32_t(uint8_t(out[2])) << 16) |
           (uint32_t(uint8_t(out[3])) << 24);
      size = static_cast<uint32_t>(n);
      return true;
    }
  }

 private:
  String fName;
  iconv_t fCd;
};

const TOwnInfo* FindOwn(StringView name) {
  for (const TOwnInfo& i : kOwn)
    for (const char* a : i.aliases)
      if (AsciiSame(name, a)) return &i;
  return nullptr;
}

const TOwnInfo& OwnByKind(TOwnKind k) {
  for (const TOwnInfo& i : kOwn)
    if (i.kind == k) return i;
  return kOwn[0];
}

// The look-ahead of a character that could not be decoded: matches nothing.
constexpr uint32_t kInvalidCodePoint = 0xFFFFFFFFu;

bool IsXmlS(uint32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

}  // namespace

bool TUnicodeCodec::HasAlias(StringView name) const { return SameText(name, Name()); }

// The table is searched first, so iconv is asked only for names it does not list. Null means that
// neither knows the name.
std::unique_ptr<TUnicodeCodec> TEncodingRepository::CreateCodec(StringView name) {
  if (const TOwnInfo* i = FindOwn(name)) return std::make_unique<TOwnCodec>(*i);
  return TIconvCodec::Make(name);
}

// Splits a code point above FFFF into a surrogate pair: 1F600 leaves F600 hex, whose upper ten
// bits give D83D and lower ten DE00. Surrogate values and anything above 10FFFF raise an error
// before s is changed.
void AppendCodePoint(String& s, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw EConvertError(u"Invalid code point.");
  if (cp >= 0x10000) {
    cp -= 0x10000;
    s.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    s.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    s.push_back(static_cast<char16_t>(cp));
  }
}

// ---------------------------------------------------------------------------
// TUtilsUCS4Reader

TUtilsUCS4Reader::TUtilsUCS4Reader(std::istream* Stream, Integer ABufSize, const String& AEncoding,
                                   Int64 InitialByteCount, Int64 InitialCharCount, Int64 InitialCharsInLine,
                                   Int64 InitialTabsInLine, Int64 InitialLine)
    : fStream(Stream), fBufSize(ABufSize < 0 ? 0 : ABufSize) {
  if (!Stream) throw EParserUtilsError(u"Stream not specified.");
  // The start values that each Reset goes back to. They need not be zero, so positions can be
  // reported relative to a larger text.
  fInitial.ByteCount = InitialByteCount;
  fInitial.CharCount = InitialCharCount;
  fInitial.CharsInLine = InitialCharsInLine;
  fInitial.TabsInLine = InitialTabsInLine;
  fInitial.Line = InitialLine;
  fInitial.CodePoint = UCS4_BOF;
  fInitial.Size = 0;
  // All later seeks are relative to this position, so the stream need not be at its beginning. If
  // it can't be told, 0 is used.
  fStreamStart = fStream->tellg();
  if (fStreamStart == std::streampos(-1)) fStreamStart = 0;

  // Byte order mark.
  uint8_t m[4] = {0, 0, 0, 0};
  fStream->read(reinterpret_cast<char*>(m), 4);
  size_t got = static_cast<size_t>(fStream->gcount());
  // A stream shorter than four bytes is now in a failed state, which would make later seeks and
  // reads fail. The bytes read here are not lost, as Reset seeks back.
  fStream->clear();
  TOwnKind detected = TOwnKind::Utf8;
  if (got >= 3 && m[0] == 0xEF && m[1] == 0xBB && m[2] == 0xBF) {
    detected = TOwnKind::Utf8, fBomLength = 3;
  } else if (got >= 2 && m[0] == 0xFE && m[1] == 0xFF) {
    // The longer mark is tested first because it begins with the shorter one. The test for four
    // bytes is needed as m is filled with zeros: a stream holding only FE FF would otherwise look
    // like the four-byte mark.
    if (got == 4 && m[2] == 0 && m[3] == 0) detected = TOwnKind::Ucs4_3412, fBomLength = 4;
    else detected = TOwnKind::Utf16BE, fBomLength = 2;
  } else if (got >= 2 && m[0] == 0xFF && m[1] == 0xFE) {
    if (got == 4 && m[2] == 0 && m[3] == 0) detected = TOwnKind::Ucs4LE, fBomLength = 4;
    else detected = TOwnKind::Utf16LE, fBomLength = 2;
  } else if (got == 4 && m[0] == 0 && m[1] == 0 && m[2] == 0xFE && m[3] == 0xFF) {
    detected = TOwnKind::Ucs4BE, fBomLength = 4;
  } else if (got == 4 && m[0] == 0 && m[1] == 0 && m[2] == 0xFF && m[3] == 0xFE) {
    detected = TOwnKind::Ucs4_2143, fBomLength = 4;
  }
  if (fBomLength > 0) fDetectedName = OwnByKind(detected).name;

  // With a mark present, a requested name is checked against it, and fSkipBom records whether the
  // mark is cut off or decoded as ordinary input.
  if (fBomLength > 0) {
    auto det = std::make_unique<TOwnCodec>(OwnByKind(detected));
    if (AEncoding.empty() || det->HasAlias(AEncoding)) {
      fCodec = std::move(det);
      fSkipBom = true;
    } else if (const TOwnInfo* own = FindOwn(AEncoding);
               own && (own->kind == TOwnKind::Utf16LE || own->kind == TOwnKind::Utf16BE)) {
      // Two different UTF-16 byte orders contradict each other and raise an error. With a mark of
      // some other family the requested name wins and the mark stays in the input.
      bool detUtf16 = detected == TOwnKind::Utf16LE || detected == TOwnKind::Utf16BE;
      if (detUtf16 && own->kind != detected) throw EConvertError(u"Specified input encoding does not match byte order mark.");
      fCodec = std::make_unique<TOwnCodec>(*own);
      fSkipBom = own->kind == detected;
    } else if (own && (own->kind == TOwnKind::Ucs2LE || own->kind == TOwnKind::Ucs4LE)) {
      // Here the mark can settle the byte order: "UCS-4" with 00 00 FE FF becomes UCS-4BE, and
      // "UCS-2" with FE FF becomes UCS-2BE. The UCS-2 and UTF-16 marks are the same two bytes, so
      // a detected UTF-16 mark is skipped for UCS-2 as well.
      bool ucs4 = own->kind == TOwnKind::Ucs4LE;
      TOwnKind k = own->kind;
      if (ucs4 && (detected == TOwnKind::Ucs4BE || detected == TOwnKind::Ucs4_2143 || detected == TOwnKind::Ucs4_3412))
        k = detected;
      if (!ucs4 && detected == TOwnKind::Utf16BE) k = TOwnKind::Ucs2BE;
      fCodec = std::make_unique<TOwnCodec>(OwnByKind(k));
      fSkipBom = k == detected || (ucs4 ? detected == TOwnKind::Ucs4LE
                                        : (detected == TOwnKind::Utf16LE || detected == TOwnKind::Utf16BE));
    } else if (auto named = TEncodingRepository::CreateCodec(AEncoding)) {
      fCodec = std::move(named);
      // The requested encoding overrules the mark, whose bytes are then decoded as characters.
      fSkipBom = false;
    } else {
      // A name that no codec knows is ignored in favour of the mark.
      fCodec = std::move(det);
      fSkipBom = true;
    }
  } else {
    // Without a mark, an empty or unknown name ends up as UTF-8, with no error for the unknown
    // one.
    if (!AEncoding.empty()) fCodec = TEncodingRepository::CreateCodec(AEncoding);
    if (!fCodec) fCodec = TEncodingRepository::CreateCodec(u"UTF-8");
    if (!fCodec) throw EConvertError(u"Default Encoding not specified.");
  }
  Reset();
}

TUtilsUCS4Reader::~TUtilsUCS4Reader() = default;

// Here offset counts bytes after the mark when that is skipped, so with a three-byte mark offset 0
// is the fourth byte. Buffered bytes and the pending character belong to the old position and must
// go.
void TUtilsUCS4Reader::SeekTo(Int64 offset) {
  fStream->clear();
  fStream->seekg(fStreamStart + std::streamoff((fSkipBom ? fBomLength : 0) + offset));
  fBuffer.clear();
  fBufPos = 0;
  fConsumed = offset;
  fHavePending = false;
}

bool TUtilsUCS4Reader::FetchByte(uint8_t& b) {
  if (fBufPos >= fBuffer.size()) {
    // A buffer size of 0 means reading a single byte at a time, so the stream is never read
    // further than decoding needs.
    size_t want = fBufSize > 0 ? static_cast<size_t>(fBufSize) : 1;
    fBuffer.resize(want);
    fStream->read(fBuffer.data(), static_cast<std::streamsize>(want));
    fBuffer.resize(static_cast<size_t>(fStream->gcount()));
    fBufPos = 0;
    if (fBuffer.empty()) {
      // Clears the end-of-file state so that the stream can still be used after a later seek.
      fStream->clear();
      return false;
    }
  }
  b = static_cast<uint8_t>(fBuffer[fBufPos++]);
  ++fConsumed;
  return true;
}

// Hands out the character put aside after a lone CR before decoding a new one.
bool TUtilsUCS4Reader::DecodeOne(uint32_t& cp, uint32_t& size) {
  if (fHavePending) {
    fHavePending = false;
    cp = fPendingCp;
    size = fPendingSize;
    return true;
  }
  return fCodec->Decode([this](uint8_t& b) { return FetchByte(b); }, cp, size);
}

void TUtilsUCS4Reader::ReadAhead() {
  // Works on a copy, so a decoding error leaves the counts of fNext as they were, apart from what
  // the handler below sets.
  TUtilsUCS4CharData n = fNext;
  if (n.CodePoint == UCS4_EOF) return;
  uint32_t cp = 0, size = 0;
  bool ok;
  try {
    ok = DecodeOne(cp, size);
    // XML line ends become a single LF. In UTF-8, CR LF gives one LF of size 2, while for CR
    // followed by b the LF has size 1 and b is put aside for the next call. A second CR put aside
    // this way passes through here again, so it can still join an LF after it.
    if (ok && cp == 0xD) {
      uint32_t cp2, size2;
      if (DecodeOne(cp2, size2)) {
        if (cp2 == 0xA) size += size2;
        else fHavePending = true, fPendingCp = cp2, fPendingSize = size2;
      }
      cp = 0xA;
    }
  } catch (const EConvertError&) {
    // Raised when the bad character is reached, not while it is only looked at; the
    // source ends there, so a caller that goes on cannot loop.
    fNext.CharCount += 1;
    fNext.Size = 0;
    fNext.CodePoint = kInvalidCodePoint;
    fNextInvalid = true;
    return;
  }
  // The end of input counts as a character too, but adds no bytes.
  n.CharCount += 1;
  if (!ok) {
    n.CodePoint = UCS4_EOF;
    n.Size = 0;
  } else {
    n.ByteCount += size;
    n.Size = size;
    n.CodePoint = cp;
  }
  // A tab is counted both as a character and as a tab, so a column can be worked out for any tab
  // width. An LF already belongs to the new line at column 0: in a, LF, b the b is at column 1 of
  // the next line.
  if (n.CodePoint == 0x9) {
    n.CharsInLine += 1;
    n.TabsInLine += 1;
  } else if (n.CodePoint == 0xA) {
    n.Line += 1;
    n.CharsInLine = 0;
    n.TabsInLine = 0;
  } else {
    n.CharsInLine += 1;
  }
  fNext = n;
}

// Once the end is reached, further calls change nothing.
void TUtilsUCS4Reader::Next() {
  if (fCurrent.CodePoint == UCS4_EOF) return;
  fPrevious = fCurrent;
  fCurrent = fNext;
  if (fNextInvalid) {
    fNextInvalid = false;
    // The state is set to the end before the throw, so a caller that catches the error and calls
    // Next again stays there.
    fCurrent.CodePoint = UCS4_EOF;
    fNext = fCurrent;
    throw EConvertError(u"Invalid byte sequence in input.");
  }
  ReadAhead();
}

// Moves on before each comparison, so the current character is not part of the match. With v as
// the current character, Match of "ersion" succeeds and stops on the n; on failure the reader
// stays at the character that differs.
bool TUtilsUCS4Reader::Match(StringView s) {
  for (char16_t c : s) {
    Next();
    if (fCurrent.CodePoint != c) return false;
  }
  return true;
}

// Leaves the current character first and does not count it. Before two blanks and an a, it returns
// 2 and stops on the a.
int TUtilsUCS4Reader::SkipNext(const std::function<bool(uint32_t)>& inSet) {
  int n = 0;
  Next();
  while (fCurrent.CodePoint != UCS4_EOF && inSet(fCurrent.CodePoint)) {
    ++n;
    Next();
  }
  return n;
}

// ReadAhead comes last because it needs the new position, the start counts in fNext and a codec
// without state from earlier input.
void TUtilsUCS4Reader::Reset() {
  SeekTo(fResetPosition);
  fPrevious = fCurrent = fNext = fInitial;
  fNextInvalid = false;
  if (fCodec) fCodec = fCodec->Fresh();
  ReadAhead();
}

// Replaces the codec only if the new one exists. Characters already looked at keep their old
// decoding until Reset.
void TUtilsUCS4Reader::SetEncoding(const String& name) {
  auto c = TEncodingRepository::CreateCodec(name);
  if (!c) throw EConvertError(u"Encoding not supported.");
  fCodec = std::move(c);
}

// ---------------------------------------------------------------------------
// TXmlSimpleInputSource

TXmlSimpleInputSource::TXmlSimpleInputSource(std::istream* Stream, const String& APublicId,
                                             const String& ASystemId, Integer ABufSize, const String& AEncoding,
                                             Int64 b, Int64 c, Int64 col, Int64 tabs, Int64 line)
    : TUtilsUCS4Reader(Stream, ABufSize, AEncoding, b, c, col, tabs, line),
      fPublicId(APublicId),
      fSystemId(ASystemId) {}

// Writes the low byte first on every host, matching the UTF-16LE name passed with this stream:
// 20AC hex becomes AC 20.
TXmlSimpleInputSource::TOwnedStream TXmlSimpleInputSource::Utf16Stream(const String& S) {
  std::string bytes;
  bytes.reserve(S.size() * 2);
  for (char16_t u : S) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return {std::make_unique<std::istringstream>(std::move(bytes))};
}

// The base class is built first and takes the plain pointer; the stream is then moved into
// fWStrStream. The move does not change the address of the stream, so the pointer stays valid.
TXmlSimpleInputSource::TXmlSimpleInputSource(TOwnedStream owned, const String& APublicId, const String& ASystemId,
                                             Integer ABufSize, const String& AEncoding, Int64 b, Int64 c, Int64 col,
                                             Int64 tabs, Int64 line)
    : TUtilsUCS4Reader(owned.s.get(), ABufSize, AEncoding, b, c, col, tabs, line),
      fPublicId(APublicId),
      fWStrStream(std::move(owned.s)),
      fSystemId(ASystemId) {}

TXmlSimpleInputSource::TXmlSimpleInputSource(const String& S, const String& APublicId, const String& ASystemId,
                                             Integer ABufSize, Int64 b, Int64 c, Int64 col, Int64 tabs, Int64 line)
    : TXmlSimpleInputSource(Utf16Stream(S), APublicId, ASystemId, ABufSize, u"UTF-16LE", b, c, col, tabs, line) {}

TXmlSimpleInputSource::~TXmlSimpleInputSource() = default;

// ---------------------------------------------------------------------------
// TXmlInputSource

TXmlInputSource::TXmlInputSource(std::istream* Stream, const String& APublicId, const String& ASystemId,
                                 Integer ABufSize, const String& AEncoding, bool InclDecl, Int64 b, Int64 c,
                                 Int64 col, Int64 tabs, Int64 line)
    : TXmlSimpleInputSource(Stream, APublicId, ASystemId, ABufSize, AEncoding, b, c, col, tabs, line) {
  // A declared encoding counts only if the caller named none.
  PreRead(AEncoding.empty(), InclDecl);
}

TXmlInputSource::TXmlInputSource(const String& S, const String& APublicId, const String& ASystemId,
                                 Integer ABufSize, bool InclDecl, Int64 b, Int64 c, Int64 col, Int64 tabs,
                                 Int64 line)
    : TXmlSimpleInputSource(S, APublicId, ASystemId, ABufSize, b, c, col, tabs, line) {
  // The bytes made from a string are UTF-16LE whatever its declaration says, so the declared
  // encoding must not be applied.
  PreRead(false, InclDecl);
}

// Starts on the l of "<?xml" and returns true with the closing > as the current character. The
// parts must come in the order version, encoding, standalone. Without a version it can only be a
// text declaration, without an encoding only an XML declaration; with both the type stays open
// unless standalone follows.
bool TXmlInputSource::ReadDecl() {
  auto ws = [this] {
    int n = 0;
    while (IsXmlS(CurrentChar())) {
      ++n;
      Next();
    }
    return n;
  };
  // Reads "=" and a quoted value whose characters pass ok (first character: okFirst).
  auto value = [&](const std::function<bool(uint32_t, bool)>& ok, String& out) {
    ws();
    if (CurrentChar() != u'=') return false;
    Next();
    ws();
    uint32_t q = CurrentChar();
    if (q != u'"' && q != u'\'') return false;
    Next();
    out.clear();
    while (CurrentChar() != q) {
      if (!ok(CurrentChar(), out.empty())) return false;
      // The tests passed in accept only ASCII, so the cast loses nothing.
      out.push_back(static_cast<char16_t>(CurrentChar()));
      Next();
    }
    if (out.empty()) return false;
    Next();
    return true;
  };
  auto isLetter = [](uint32_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };

  Next();
  int n = ws();
  if (CurrentChar() == u'v') {
    // White space is required before each part, which is why the count from ws is kept.
    if (n == 0 || !Match(u"ersion")) return false;
    Next();
    String v;
    if (!value([](uint32_t c, bool) { return (c >= u'0' && c <= u'9') || c == u'.'; }, v)) return false;
    fXmlVersion = v;
    n = ws();
  } else {
    fDeclType = DT_TEXT_DECLARATION;
  }
  if (CurrentChar() == u'e') {
    if (n == 0 || !Match(u"ncoding")) return false;
    Next();
    String e;
    if (!value([&](uint32_t c, bool first) {
          return first ? isLetter(c)
                       : isLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        }, e))
      return false;
    fXmlEncoding = e;
    n = ws();
  } else {
    // A text declaration must name an encoding, so one with neither version nor encoding fails
    // here.
    if (fDeclType == DT_TEXT_DECLARATION) return false;
    fDeclType = DT_XML_DECLARATION;
  }
  if (CurrentChar() == u's') {
    if (n == 0 || !Match(u"tandalone")) return false;
    if (fDeclType == DT_TEXT_DECLARATION) return false;
    fDeclType = DT_XML_DECLARATION;
    Next();
    String s;
    if (!value([](uint32_t c, bool) { return c < 0x80 && c > 0x20; }, s)) return false;
    // Only the exact lower-case words are accepted.
    if (s == u"yes") fXmlStandalone = STANDALONE_YES;
    else if (s == u"no") fXmlStandalone = STANDALONE_NO;
    else return false;
    ws();
  }
  if (CurrentChar() != u'?') return false;
  Next();
  return CurrentChar() == u'>';
}

void TXmlInputSource::PreRead(bool applyDeclared, bool inclDecl) {
  bool isDecl;
  try {
    isDecl = Match(u"<?xml");
  } catch (const EConvertError&) {
    // A decoding error here only means that there is no declaration. After Reset the same bytes
    // are read again and the error is raised when the caller reaches them.
    isDecl = false;
  }
  if (!isDecl) {
    Reset();
    return;
  }
  fDeclType = DT_XML_OR_TEXT_DECLARATION;
  bool ok;
  try {
    ok = ReadDecl();
  } catch (const EConvertError&) {
    ok = false;
  }
  if (!ok) {
    // The source rewinds to its start, so the caller sees the declaration as ordinary text. Fields
    // that ReadDecl has already filled keep their values.
    fHasMalformedDecl = true;
    Reset();
    return;
  }
  TUtilsUCS4CharData last = CurrentCharInfo();
  // The position is a distance in bytes from the start of the source, so the start count is taken
  // off. A 21-byte declaration read with a start count of 100 ends at 121 and gives 21.
  SetResetPosition(last.ByteCount - fInitial.ByteCount);
  if (applyDeclared) ApplyDeclaredEncoding();
  // Reading resumes after the declaration in either case. Here the counts go on from its closing
  // >; otherwise they begin again at the start values.
  if (!inclDecl) {
    fInitial = last;
    fInitial.CodePoint = UCS4_BOF;
    fInitial.Size = 0;
  }
  Reset();
}

void TXmlInputSource::ApplyDeclaredEncoding() {
  if (fXmlEncoding.empty()) return;
  String codec = CodecName();
  // The declaration has to fit a UTF-8 or UTF-16LE mark: a UTF-8 mark with a declared ISO-8859-1
  // raises an error, and neither is preferred.
  if (HasByteOrderMark() && fSkipBom) {
    if (codec == u"UTF-16LE") {
      const TOwnInfo* own = FindOwn(fXmlEncoding);
      if (!own || (own->kind != TOwnKind::Utf16LE && own->kind != TOwnKind::Ucs4LE))
        throw EConvertError(kBomMismatch);
    } else if (codec == u"UTF-8") {
      const TOwnInfo* own = FindOwn(fXmlEncoding);
      if (!own || own->kind != TOwnKind::Utf8) throw EConvertError(kBomMismatch);
    }
  }
  // This name gives no byte order. With a UTF-16 mark the codec in use stays; without a mark it is
  // big-endian, so the table, which lists the name as little-endian, must not be asked.
  if (SameText(fXmlEncoding, u"UTF-16")) {
    if (!HasByteOrderMark()) SetEncoding(u"UTF-16BE");
    else if (codec != u"UTF-16BE" && codec != u"UTF-16LE") throw EConvertError(kBomMismatch);
    return;
  }
  // Another name for the codec in use, such as "utf8" for UTF-8, needs no change.
  if (fCodec && fCodec->HasAlias(fXmlEncoding)) return;
  auto c = TEncodingRepository::CreateCodec(fXmlEncoding);
  // Unlike an unknown name given to the constructor, an unknown declared one is an error, and it
  // leaves the constructor as an exception.
  if (!c) throw ENot_Supported_Err(u"Encoding not supported error.");
  fCodec = std::move(c);
}
