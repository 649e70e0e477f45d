/*
 * Turns characters into bytes of a chosen encoding and buffers them on their way to a stream.
 * TUnicodeEncoder::Create picks an encoder by name; each encoder converts one code point, and the
 * base class adds the line feed conversion and the handling of whole runs.
 * TUtilsCustomOutputStream collects the bytes and passes them on when its buffer is full or
 * flushed. TXmlOutputSource joins the two: its codec is wired to write into the buffer, and it has
 * to be wired again whenever it is replaced.
 */
#include "nx/nrtl/writing/uRtlXmlOutputSource.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "platform/text/CodePages.h"
#include "platform/os/DebugOutput.h"

namespace {

// EncodeRun relies on this exception type to notice a character that the encoding lacks.
[[noreturn]] void RaiseNotEncodable(uint32_t c) {
  throw EConvertError(u"Character U+" + IntToHex(static_cast<uint64_t>(c), 4) + u" cannot be encoded.");
}

// Surrogates are refused because they are halves of UTF-16 pairs and not characters; callers must
// join a pair first.
void CheckScalar(uint32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) RaiseNotEncodable(c);
}

// The unit must fit in 16 bits. 0x20AC is written as 20 AC in big-endian order and as AC 20 in
// little-endian order.
void PutUnit(std::string& out, uint32_t u, bool bigEndian) {
  if (bigEndian) {
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
  } else {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
}

class TUtf8Encoder : public TUnicodeEncoder {
 public:
  TUtf8Encoder() : TUnicodeEncoder(efUtf8) {}
  String Name() const override { return u"UTF-8"; }

 protected:
  void Encode(uint32_t c, std::string& out) override {
    CheckScalar(c);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+20AC takes this branch and gives E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // U+1F600 gives F0 9F 98 80.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
};

// UTF-16 and UCS-2 (which has no surrogate pairs) in either byte order.
class TUtf16Encoder : public TUnicodeEncoder {
 public:
  TUtf16Encoder(TFamily family, const char16_t* name) : TUnicodeEncoder(family), fName(name) {}
  String Name() const override { return fName; }

 protected:
  void Encode(uint32_t c, std::string& out) override {
    CheckScalar(c);
    if (c >= 0x10000) {
      // U+1F600 becomes the pair D83D DE00 in UTF-16. UCS-2 cannot express it, so it is refused
      // and not cut down to 16 bits.
      if (IsUcs2()) RaiseNotEncodable(c);
      PutUnit(out, HighSurrogateOf(c), IsBigEndian());
      PutUnit(out, LowSurrogateOf(c), IsBigEndian());
    } else {
      PutUnit(out, c, IsBigEndian());
    }
  }

 private:
  // Not owned: the text must outlive the encoder, which holds for the literals that Create passes.
  const char16_t* fName;
};

// UCS-4 in the four byte orders; Order[k] is the significance (0 the lowest) of the
// k-th byte written.
class TUcs4Encoder : public TUnicodeEncoder {
 public:
  TUcs4Encoder(const char16_t* name, std::array<int, 4> order) : TUnicodeEncoder(efOther), fName(name), fOrder(order) {}
  String Name() const override { return fName; }

 protected:
  void Encode(uint32_t c, std::string& out) override {
    CheckScalar(c);
    // With the order 2, 3, 0, 1 the letter U+0041 is written as 00 00 41 00, and with 3, 2, 1, 0
    // as 00 00 00 41.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((c >> (8 * fOrder[k])) & 0xFF));
  }

 private:
  const char16_t* fName;
  std::array<int, 4> fOrder;
};

// A single-byte encoding: the reader's own table of the encoding, turned round (where two
// bytes give one character, the lower byte is written).
class TByteTableEncoder : public TUnicodeEncoder {
 public:
  TByteTableEncoder(String name, const TSingleByteTable& table) : TUnicodeEncoder(efOther), fName(std::move(name)) {
    // Counting down makes the lower byte the last one stored, so it replaces a higher byte for the
    // same character.
    for (int b = 255; b >= 0; --b)
      if (table[size_t(b)] != kUndefinedByte) fBytes[table[size_t(b)]] = static_cast<char>(b);
  }
  String Name() const override { return fName; }

 protected:
  void Encode(uint32_t c, std::string& out) override {
    CheckScalar(c);
    auto it = fBytes.find(c);
    if (it == fBytes.end()) RaiseNotEncodable(c);
    out.push_back(it->second);
  }

 private:
  String fName;
  std::unordered_map<uint32_t, char> fBytes;
};

}  // namespace

// The name is resolved by the codec repository and compared in the form the codec reports, so
// every name the repository maps to one codec leads to the same encoder. The result is null when
// the repository has no codec for the name, or when the codec matches none of these names and has
// no byte table.
std::unique_ptr<TUnicodeEncoder> TUnicodeEncoder::Create(StringView Name) {
  auto codec = TEncodingRepository::CreateCodec(Name);
  if (!codec) return nullptr;
  String n = codec->Name();
  if (n == u"UTF-8") return std::make_unique<TUtf8Encoder>();
  if (n == u"UTF-16LE") return std::make_unique<TUtf16Encoder>(efUtf16LE, u"UTF-16LE");
  if (n == u"UTF-16BE") return std::make_unique<TUtf16Encoder>(efUtf16BE, u"UTF-16BE");
  if (n == u"UCS-2LE") return std::make_unique<TUtf16Encoder>(efUcs2LE, u"UCS-2LE");
  if (n == u"UCS-2BE") return std::make_unique<TUtf16Encoder>(efUcs2BE, u"UCS-2BE");
  if (n == u"UCS-4LE") return std::make_unique<TUcs4Encoder>(u"UCS-4LE", std::array<int, 4>{0, 1, 2, 3});
  if (n == u"UCS-4BE") return std::make_unique<TUcs4Encoder>(u"UCS-4BE", std::array<int, 4>{3, 2, 1, 0});
  if (n == u"UCS-4 2143") return std::make_unique<TUcs4Encoder>(u"UCS-4 2143", std::array<int, 4>{2, 3, 0, 1});
  if (n == u"UCS-4 3412") return std::make_unique<TUcs4Encoder>(u"UCS-4 3412", std::array<int, 4>{1, 0, 3, 2});
  if (const TSingleByteTable* table = codec->ByteTable()) return std::make_unique<TByteTableEncoder>(n, *table);
  return nullptr;
}

// A line feed becomes CR LF under lwCRLF, stays as it is under lwLF, and becomes a lone CR
// otherwise. The bytes are gathered first and handed on together, so a character that cannot be
// encoded writes nothing. The result counts bytes: a line feed under lwCRLF gives 2 in UTF-8 and 4
// in UTF-16.
Integer TUnicodeEncoder::WriteUCS4Char(uint32_t C) {
  fScratch.clear();
  if (C == 0x0A && fWriteLFOption != lwLF) {
    Encode(0x0D, fScratch);
    if (fWriteLFOption == lwCRLF) Encode(0x0A, fScratch);
  } else {
    Encode(C, fScratch);
  }
  Integer n = static_cast<Integer>(fScratch.size());
  if (fOnWrite && n > 0) fOnWrite(reinterpret_cast<const uint8_t*>(fScratch.data()), n);
  return n;
}

namespace {
// UTF-8 of S into Out (room for three bytes a unit), up to a broken surrogate pair;
// returns the units taken, Written the bytes, Plain whether every unit taken is a
// character above the line feed outside the surrogates.
size_t EncodeUtf8Run(StringView S, TCodecWriteLFOption lf, char* Out, size_t& Written, bool& Plain) {
  // Three bytes a unit are enough: a surrogate pair needs four bytes for its two units, and a line
  // feed at most two for one.
  const size_t n = S.size();
  char* o = Out;
  size_t i = 0;
  bool odd = false;
  while (i < n) {
    uint32_t c = S[i];
    if (c < 0x80) {
      // Units up to the line feed clear Plain even when they are written unchanged.
      if (c <= 0x0A) {
        odd = true;
        if (c == 0x0A && lf != lwLF) {
          *o++ = 0x0D;
          if (lf == lwCRLF) *o++ = 0x0A;
          ++i;
          continue;
        }
      }
      *o++ = static_cast<char>(c);
      ++i;
    } else if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    } else if (IsHighSurrogate(c)) {
      // The broken unit is neither written nor counted, so the returned index points at it and the
      // caller can decide what to do.
      if (!IsSurrogatePairAt(S, i)) break;
      c = CodePointOfPair(c, S[i + 1]);
      odd = true;
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
      i += 2;
    } else if (IsLowSurrogate(c)) {
      break;
    } else {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
      ++i;
    }
  }
  Written = static_cast<size_t>(o - Out);
  Plain = !odd;
  return i;
}
}  // namespace

// Appends to Out and returns how many units were taken. A smaller number than the length means
// that the unit at that index is a broken surrogate or cannot be encoded; what came before it is
// already in Out.
size_t TUnicodeEncoder::EncodeRun(StringView S, std::string& Out) {
  const size_t n = S.size();
  size_t i = 0;
  if (fFamily == efUtf8) {
    const size_t start = Out.size();
    // Space for the worst case is made first and cut back to the bytes really written.
    Out.resize(start + 3 * n);
    size_t written = 0;
    bool plain = false;
    i = EncodeUtf8Run(S, fWriteLFOption, Out.data() + start, written, plain);
    Out.resize(start + written);
    return i;
  }
  while (i < n) {
    uint32_t c = S[i];
    size_t units = 1;
    if (IsHighSurrogate(c)) {
      if (!IsSurrogatePairAt(S, i)) break;
      c = CodePointOfPair(c, S[i + 1]);
      units = 2;
    } else if (IsLowSurrogate(c)) {
      break;
    }
    const size_t mark = Out.size();
    try {
      if (c == 0x0A && fWriteLFOption != lwLF) {
        Encode(0x0D, Out);
        if (fWriteLFOption == lwCRLF) Encode(0x0A, Out);
      } else {
        Encode(c, Out);
      }
    } catch (const EConvertError&) {
      // Removes anything the failed character left behind, so Out ends on a whole character. In an
      // encoding without U+20AC, a run of a, U+20AC, b returns 1 and adds only the a.
      Out.resize(mark);
      break;
    }
    i += units;
  }
  return i;
}

// ---------------------------------------------------------------------------
// TUtilsCustomOutputStream

TUtilsCustomOutputStream::TUtilsCustomOutputStream(TStream* Stream, Integer BufSize)
    : fStream(Stream), fBufSize(BufSize < 1 ? 1 : BufSize) {
  if (!Stream) throw EParserUtilsError(u"Stream not specified.");
  // Positions are counted from here, since the stream may already hold other data.
  fInitialStreamPosition = Stream->Position();
  fBuffer = std::make_unique<uint8_t[]>(static_cast<size_t>(fBufSize));
}

TUtilsCustomOutputStream::~TUtilsCustomOutputStream() {
  // Owners that need to see a failing write call FlushBuffer themselves first.
  try {
    // An exception must not leave a destructor, so a failure here is only reported.
    FlushBuffer();
  } catch (...) {
    ReportUnraisedFailure(u"TUtilsCustomOutputStream: writing the buffered output failed", std::current_exception());
  }
}

// Includes the bytes still buffered: starting at 100, with 20 bytes flushed and 5 waiting, the
// position is 120 + 5 - 100 = 25.
Int64 TUtilsCustomOutputStream::Position() { return fStream->Position() + fPosition - fInitialStreamPosition; }

void TUtilsCustomOutputStream::SetPosition(Int64 Value) {
  // Buffered bytes belong to the old position and must be written before the stream moves.
  FlushBuffer();
  fStream->SetPosition(fInitialStreamPosition + Value);
}

void TUtilsCustomOutputStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return;
  // Flushing first keeps the bytes in order, also for a block too large for the buffer, which then
  // goes straight to the stream. With a buffer of 100 holding 90, a write of 20 flushes the 90 and
  // keeps the 20.
  if (fPosition + Count > fBufSize) FlushBuffer();
  if (Count > fBufSize) {
    fStream->WriteBuffer(Buffer, Count);
    return;
  }
  std::memcpy(fBuffer.get() + fPosition, Buffer, static_cast<size_t>(Count));
  fPosition += Count;
}

void TUtilsCustomOutputStream::FlushBuffer() {
  if (fPosition == 0) return;
  Integer n = fPosition;
  // Cleared before the write, so that after a failure the destructor does not try to write the
  // same bytes again.
  fPosition = 0;
  fStream->WriteBuffer(fBuffer.get(), n);
}

// ---------------------------------------------------------------------------
// TXmlOutputSource

TXmlOutputSource::TXmlOutputSource(TStream* Stream, Integer BufSize)
    : TUtilsCustomOutputStream(Stream, BufSize), fCodec(TUnicodeEncoder::Create(u"UTF-8")), fEncoding(u"UTF-8") {
  fCodec->SetWriteLFOption(lwCRLF);
  WireCodec();
}

TXmlOutputSource::~TXmlOutputSource() = default;

// Must run after each change of fCodec, because both the callback and the direct form depend on
// the current codec.
void TXmlOutputSource::WireCodec() {
  fCodec->SetOnWrite([this](const uint8_t* b, Integer n) { CodecWrite(b, n); });
  // The direct road needs room for the longest escaped unit and a surrogate pair.
  constexpr Integer kDirectMinBuffer = 64;
  // Stays dfNone for a buffer under 64 bytes, whatever the encoding.
  fDirectForm = dfNone;
  if (fBufSize >= kDirectMinBuffer) {
    if (fCodec->IsUtf8()) fDirectForm = dfUtf8;
    else if (fCodec->IsUtf16()) fDirectForm = fCodec->IsBigEndian() ? dfUtf16BE : dfUtf16LE;
  }
}

// The new codec is looked up before anything changes, so a refused name leaves the current
// encoding in use. The line feed option is carried over, and fEncoding keeps the name as the
// caller gave it.
void TXmlOutputSource::SetEncoding(const String& Value) {
  if (Value.empty()) throw ENot_Supported_Err(u"Encoding must be specified.");
  auto codec = TUnicodeEncoder::Create(Value);
  if (!codec) throw ENot_Supported_Err(u"Encoding not supported error.");
  codec->SetWriteLFOption(fCodec->WriteLFOption());
  fCodec = std::move(codec);
  WireCodec();
  fEncoding = Value;
}

Integer TXmlOutputSource::WriteByteOrderMark() {
  // Position counts buffered bytes too, so even unflushed output rules out a mark.
  if (Position() >= 1) throw EWriteError(u"Byte order mark only allowed at output start.");
  static const uint8_t kBE[] = {0xFE, 0xFF}, kLE[] = {0xFF, 0xFE}, kUtf8[] = {0xEF, 0xBB, 0xBF};
  const uint8_t* mark = nullptr;
  Integer n = 0;
  if (fCodec->IsUtf16() || fCodec->IsUcs2()) {
    mark = fCodec->IsBigEndian() ? kBE : kLE;
    n = 2;
  } else if (fCodec->IsUtf8()) {
    mark = kUtf8;
    n = 3;
  }
  // Encodings other than UTF-8, UTF-16 and UCS-2 get no mark, and 0 is returned without an error.
  if (n == 0) return 0;
  try {
    Write(mark, n);
  } catch (const std::exception&) {
    throw EWriteError(u"Writing byte order mark failed.");
  }
  return n;
}

void TXmlOutputSource::WriteUCS4Char(uint32_t C, Integer& ByteCount) { ByteCount = fCodec->WriteUCS4Char(C); }

// Returns the number of units written; when it is less than the length, the run stopped at a unit
// that could not be encoded, and the units before it have been written. Plain is set to true only
// on the short route below, so false can also mean that the run was not examined.
size_t TXmlOutputSource::WriteRun(StringView S, Integer& ByteCount, bool* Plain) {
  // A piece at a time, so that a long text needs no buffer of its whole size.
  constexpr size_t kPiece = 16384;
  ByteCount = 0;
  if (Plain) *Plain = false;
  // The worst case must fit, as EncodeUtf8Run does not check for room. With a buffer of 4096
  // holding 1000 bytes, 1000 units qualify (1000 + 3000 = 4000), while 1100 units go by pieces.
  if (fCodec->IsUtf8() && fPosition + 3 * static_cast<Integer>(S.size()) <= fBufSize) {
    // Short runs go straight into the buffer.
    size_t written = 0;
    bool plain = false;
    const size_t taken = EncodeUtf8Run(S, fCodec->WriteLFOption(), reinterpret_cast<char*>(fBuffer.get()) + fPosition,
                                       written, plain);
    if (Plain) *Plain = plain;
    fPosition += static_cast<Integer>(written);
    ByteCount = static_cast<Integer>(written);
    return taken;
  }
  size_t done = 0;
  while (done < S.size()) {
    size_t len = std::min(kPiece, S.size() - done);
    // Otherwise the encoder would see half a pair at the end of the piece and stop as if the text
    // were broken. A piece of 16384 units ending in a high surrogate is cut to 16383, and the next
    // one starts with the pair.
    if (done + len < S.size() && IsHighSurrogate(S[done + len - 1])) --len;  // a pair stays whole
    fRun.clear();
    const size_t taken = fCodec->EncodeRun(S.substr(done, len), fRun);
    if (!fRun.empty()) CodecWrite(reinterpret_cast<const uint8_t*>(fRun.data()), static_cast<Integer>(fRun.size()));
    ByteCount += static_cast<Integer>(fRun.size());
    done += taken;
    // A piece taken only in part ends the run, so that done points at the unit that failed.
    if (taken < len) break;
  }
  return done;
}
