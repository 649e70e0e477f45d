/*
 * Turns a sequence of document signals into markup text and passes it, encoded, to an output
 * source, while counting bytes, characters, lines, columns and tabs. ProcessSignal is the way in:
 * it first ends whatever tag or attribute list the last signal left open, then hands over to the
 * writer for the signal's kind, which wraps its output in DoBeforeWrite and DoAfterWrite. Text
 * then takes one of two roads: PutDirect and PutMarkup encode straight into the source's buffer,
 * while other encodings go through WriteThroughCodec and WriteWideString. A start signal has to
 * come first, since it picks the encoding and zeroes the counters. Without an output source the
 * events still run but nothing is written.
 */
#include "nx/nrtl/writing/uRtlXmlStreamBuilder.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlXmlRules.h"

using enum TDomPieceType;

namespace {

const char16_t* const kLF = u"\n";

// The characters written as references in text and in attribute values.
constexpr TAsciiSet kTextEscapes(u"\r\"'<>&");
// Tells WriteAttribute whether a value needs EscapeXmlAttributeValue at all. The carriage return
// of kTextEscapes is left out on purpose, because attribute values keep it as it is.
constexpr TAsciiSet kAttributeEscapes(u"\"'<>&");
bool HasAnyOf(StringView s, const TAsciiSet& set) {
  for (char16_t c : s)
    if (set.Has(c)) return true;
  return false;
}
const char16_t* const kQuot = u"\"";

// The quote for a literal: the apostrophe when the text holds a quotation mark.
StringView QuoteFor(const String& s) { return s.find(u'"') != String::npos ? StringView(u"'") : StringView(kQuot); }

// Gives the keyword for an attribute type in a declaration. A type outside the list raises
// EConvertError, which WriteAttributeDefinition does not catch.
const char16_t* DataTypeKeyword(TXmlDataType t) {
  switch (t) {
    case AS_STRING_DATATYPE: return u"CDATA";
    case AS_NOTATION_DATATYPE: return u"NOTATION";
    case AS_ID_DATATYPE: return u"ID";
    case AS_IDREF_DATATYPE: return u"IDREF";
    case AS_IDREFS_DATATYPE: return u"IDREFS";
    case AS_ENTITY_DATATYPE: return u"ENTITY";
    case AS_ENTITIES_DATATYPE: return u"ENTITIES";
    case AS_NMTOKEN_DATATYPE: return u"NMTOKEN";
    case AS_NMTOKENS_DATATYPE: return u"NMTOKENS";
    default: throw EConvertError(u"Datatype conversion not supported");
  }
}

}  // namespace

// Passes the same two flags as the AppendEscapedMarkupChars call in WriteThroughCodec, so an error
// notification shows the text in its escaped form.
String EscapeXmlText(StringView s) { return EscapeMarkupChars(s, false, true); }

namespace {
// Markup of a run without references escaped. Tab, line feed and carriage return stay as
// they are: in the literal they read as a blank, and so they read again.
void AppendEscapedAttributeRun(StringView s, String& r) { r += EscapeMarkup(s); }
}  // namespace

// An attribute's node value is its literal: a character reference in it is written as it
// stands (like a predefined entity reference), so a parsed value keeps its meaning when
// the document is saved and loaded again.
String EscapeXmlAttributeValue(StringView s) {
  String r;
  r.reserve(s.size() + s.size() / 8);
  // Start of the part not yet copied to r. For "a&#10;b<c" the reference is found at 1 to 5: "a"
  // goes through the escaping, "&#10;" is copied as it stands, from becomes 6, and "b<c" is
  // escaped after the loop.
  size_t from = 0;
  for (size_t amp = s.find(u'&'); amp != StringView::npos; amp = s.find(u'&', amp + 1)) {
    const size_t semi = s.find(u';', amp);
    // With no semicolon after this ampersand there is none after a later one either, so the whole
    // rest can be escaped in one piece.
    if (semi == StringView::npos) break;
    // from stays where it is, so this ampersand remains in the pending run and is left to
    // EscapeMarkup. The search goes on at the next ampersand, not after the semicolon: in "&x
    // &#9;" the reference starting at 3 is still found.
    if (!IsXmlCharRef(s.substr(amp, semi - amp + 1))) continue;
    AppendEscapedAttributeRun(s.substr(from, amp - from), r);
    r.append(s.substr(amp, semi - amp + 1));
    from = semi + 1;
    amp = semi;
  }
  AppendEscapedAttributeRun(s.substr(from), r);
  return r;
}

TXmlStreamBuilder::TXmlStreamBuilder(TComponent* AOwner) : TXmlCustomHandler(AOwner) { ApplyDefaultEncoding(); }

// The encoder is created only to test the name and is dropped again. The test comes before the
// assignment, so an unknown name raises and leaves the former default in force. An empty name is
// accepted and means that a document's own encoding, or else UTF-8, is used.
void TXmlStreamBuilder::SetDefaultEncoding(const String& Value) {
  if (!Value.empty() && !TUnicodeEncoder::Create(Value)) throw ENot_Supported_Err(u"Encoding not supported error.");
  fDefaultEncoding = Value;
  ApplyDefaultEncoding();
}

// Replaces the source's current encoding by the default one at once. With nullptr the writing
// methods return early.
void TXmlStreamBuilder::SetOutputSource(TXmlOutputSource* Value) {
  fOutputSource = Value;
  ApplyDefaultEncoding();
}

void TXmlStreamBuilder::ApplyDefaultEncoding() {
  if (fOutputSource) fOutputSource->SetEncoding(fDefaultEncoding.empty() ? String(u"UTF-8") : fDefaultEncoding);
}

// Turns only the unsupported-encoding exception into false; others pass through. Having no source
// counts as success, so WriteStart still fires its events.
bool TXmlStreamBuilder::TrySetOutputEncoding(const String& Name) {
  if (!fOutputSource) return true;
  try {
    fOutputSource->SetEncoding(Name.empty() ? String(u"UTF-8") : Name);
    return true;
  } catch (const ENot_Supported_Err&) {
    return false;
  }
}

// Leaves the byte, character, line, column and tab counters alone; WriteStart is what zeroes them.
void TXmlStreamBuilder::Reset() {
  ApplyDefaultEncoding();
  fAttListDeclIsOpen = false;
  fStartElementIsOpen = false;
  fOpenElementsCount = 0;
}

// Counts one character of the document, whatever number of bytes it took. Columns and tabs belong
// to the current line and start again at a line feed, while bytes, characters and line feeds add
// up over the document. A tab is one column and is also counted as a tab.
void TXmlStreamBuilder::Count(uint32_t C, Integer Bytes) {
  if (C == 0x09) {
    ++fTabCount;
    ++fColumnCount;
  } else if (C == 0x0A) {
    ++fLineFeedCount;
    fColumnCount = 0;
    fTabCount = 0;
  } else {
    ++fColumnCount;
  }
  fByteCount += Bytes;
  ++fCharacterCount;
}

// Relies on the encoder raising before it has produced a byte of C, so the reference can take its
// place without leaving a torn character behind. The reference counts as the one character it
// stands for, with the bytes of all its characters. Without UseCharRefs the failure becomes an
// EWriteError for the caller to report.
void TXmlStreamBuilder::WriteCodePoint(uint32_t C, bool UseCharRefs) {
  Integer bytes = 0;
  try {
    fOutputSource->WriteUCS4Char(C, bytes);
  } catch (const EConvertError&) {
    if (!UseCharRefs) throw EWriteError(u"Invalid Character");
    bytes = 0;
    for (char16_t r : CodePointToHexCharRef(C)) {
      Integer n = 0;
      fOutputSource->WriteUCS4Char(r, n);
      bytes += n;
    }
  }
  Count(C, bytes);
}

void TXmlStreamBuilder::CountRun(StringView S, Integer Bytes) {
  fByteCount += Bytes;
  // Most runs hold no line feed, tab or surrogate: each unit one character more in
  // the same line.
  const char16_t* p = S.data();
  const size_t n = S.size();
  // The subtraction wraps in 16 bits, so one comparison rules out the whole surrogate range:
  // 0x0041 gives 0x2841 and 0xE000 gives 0x0800, which both pass, while 0xDC00 gives 0x0400 and
  // stops the loop.
  size_t i = 0;
  while (i < n && p[i] > 0x0A && static_cast<uint16_t>(p[i] - 0xD800) >= 0x800) ++i;
  fCharacterCount += static_cast<Integer>(i);
  fColumnCount += static_cast<Integer>(i);
  if (i == n) return;
  // The rest is counted in locals that carry on from the fast part. For "ab", a line feed and "cd"
  // from column 0, the loop above has counted 2 characters; here 3 more follow, the column falls
  // to 0 and ends at 2, and one line feed is added.
  Integer chars = 0, column = fColumnCount, tabs = fTabCount, lineFeeds = 0;
  for (char16_t u : S.substr(i)) {
    if (IsLowSurrogate(u)) continue;  // the run holds whole pairs only: counted at the high half
    ++chars;
    if (u == 0x0A) {
      ++lineFeeds;
      column = 0;
      tabs = 0;
    } else {
      ++column;
      if (u == 0x09) ++tabs;
    }
  }
  fCharacterCount += chars;
  fColumnCount = column;
  fTabCount = tabs;
  fLineFeedCount += lineFeeds;
}

// Alternates between a run the encoder takes unchanged and the single character that stopped it. A
// broken surrogate raises EWriteError, and so does a character the encoding lacks when UseCharRefs
// is false; what came before it has already been written and counted.
void TXmlStreamBuilder::WriteWideString(StringView S, bool UseCharRefs) {
  if (!fOutputSource) return;
  for (size_t i = 0; i < S.size(); ++i) {
    // As many characters as the encoding takes as they are, in one go; then the one
    // that stopped them, alone.
    Integer bytes = 0;
    bool plain = false;
    const size_t run = fOutputSource->WriteRun(S.substr(i), bytes, &plain);
    if (plain) {
      // Known from the encoding pass: one character and one column per unit.
      fByteCount += bytes;
      fCharacterCount += static_cast<Integer>(run);
      fColumnCount += static_cast<Integer>(run);
    } else {
      CountRun(S.substr(i, run), bytes);
    }
    i += run;
    if (i >= S.size()) break;
    uint32_t c = S[i];
    if (IsHighSurrogate(c)) {
      // The pair is checked before S[i + 1] is read, so a high surrogate as the last unit is
      // refused rather than read past the end.
      if (!IsSurrogatePairAt(S, i)) throw EWriteError(u"Invalid Character");
      c = CodePointOfPair(c, S[i + 1]);
      // Passes the high half; the loop's own step then passes the low half.
      ++i;
    } else if (IsLowSurrogate(c)) {
      throw EWriteError(u"Invalid Character");
    }
    WriteCodePoint(c, UseCharRefs);
  }
}

namespace {

// The output forms of the direct road. kAscii: bytes of an ASCII character; kUnit: the
// most bytes one unit outside an escape can take (a line feed as CR LF included).
struct TUtf8Form {
  static constexpr Integer kAscii = 1;
  // A surrogate pair takes four bytes for two units, so three bytes a unit cover it as well.
  static constexpr Integer kUnit = 3;
  static void Ascii(uint8_t*& o, uint32_t c) { *o++ = static_cast<uint8_t>(c); }
  // Expects a unit from 0x80 up that is no surrogate, since ASCII has its own function. U+00E9
  // becomes C3 A9 by the two-byte form, U+20AC becomes E2 82 AC by the three-byte form.
  static void Bmp(uint8_t*& o, uint32_t c) {
    if (c < 0x800) {
      o[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
      o[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      o += 2;
    } else {
      o[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
      o[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      o[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      o += 3;
    }
  }
  // Joins the halves first, because UTF-8 encodes the code point and not its surrogates: D83D DE00
  // is U+1F600 and becomes F0 9F 98 80.
  static void Pair(uint8_t*& o, uint32_t hi, uint32_t lo) {
    const uint32_t c = CodePointOfPair(hi, lo);
    o[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    o[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    o[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    o[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    o += 4;
  }
#if defined(__SSE2__)
  // Lanes of eight units that cannot be copied as they are: all but ASCII outside Special.
  static int Stops(__m128i v, __m128i special) {
    // A lane is ASCII when none of its upper nine bits is set. The byte mask holds two bits for
    // each lane, so a stop in lane 3 sets bits 6 and 7, and the caller halves the position of the
    // lowest set bit to get the lane.
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                          _mm_setzero_si128());
    return ~_mm_movemask_epi8(_mm_andnot_si128(special, ascii)) & 0xFFFF;
  }
  // Stores the eight lanes (there is room for them) and moves on by Count of them.
  static void Block(uint8_t*& o, __m128i v, int Count) {
    // Eight bytes are stored whatever Count is. Those past Count, which may come from lanes that
    // stopped, are overwritten by the next output or lie beyond the bytes committed.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
    o += Count;
  }
#endif
};

template <bool BigEndian>
struct TUtf16Form {
  static constexpr Integer kAscii = 2;
  // The worst case is a line feed written as CR LF, two characters of two bytes each.
  static constexpr Integer kUnit = 4;
  static void Ascii(uint8_t*& o, uint32_t c) { Bmp(o, c); }
  static void Bmp(uint8_t*& o, uint32_t c) {
    // U+20AC is stored as AC 20 in little-endian form and as 20 AC in big-endian form.
    o[BigEndian ? 1 : 0] = static_cast<uint8_t>(c & 0xFF);
    o[BigEndian ? 0 : 1] = static_cast<uint8_t>(c >> 8);
    o += 2;
  }
  static void Pair(uint8_t*& o, uint32_t hi, uint32_t lo) {
    Bmp(o, hi);
    Bmp(o, lo);
  }
#if defined(__SSE2__)
  // Every unit but a surrogate and those in Special is copied as it is.
  static int Stops(__m128i v, __m128i special) {
    // The surrogates D800 to DFFF are exactly the units whose top five bits are 11011, so one mask
    // and one comparison find both halves.
    const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))),
                                              _mm_set1_epi16(static_cast<short>(0xD800)));
    return _mm_movemask_epi8(_mm_or_si128(special, surrogate));
  }
  static void Block(uint8_t*& o, __m128i v, int Count) {
    // Swaps the two bytes of each lane, the block counterpart of the index choice in Bmp.
    if (BigEndian) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    o += 2 * Count;
  }
#endif
};

// The ASCII characters written as they are: all but tab and line feed (counted), and
// in text the characters escaped there.
template <bool EscapeText>
constexpr std::array<bool, 128> kPlainAscii = [] {
  std::array<bool, 128> r{};
  // Tab and line feed are marked false so that they reach their own branches in EncodeUnits. A
  // carriage return is plain outside escaped text and becomes a reference inside it.
  for (size_t c = 0; c < r.size(); ++c) r[c] = c != u'\t' && c != u'\n' && !(EscapeText && kTextEscapes.Has(char16_t(c)));
  return r;
}();

}  // namespace

template <class TForm, bool EscapeText>
[[gnu::always_inline]] inline size_t TXmlStreamBuilder::EncodeUnits(uint8_t*& O, const char16_t* S, size_t I, size_t End, size_t N,
                                      TCodecWriteLFOption Lf, size_t& Seg, Integer& Extra) {
  uint8_t* o = O;
  size_t i = I;
  while (i < End) {
#if defined(__SSE2__)
    if (End - i >= 4) {
      const __m128i tab = _mm_set1_epi16(0x09), lf = _mm_set1_epi16(0x0A);
      auto stopsOf = [&](__m128i v) {
        __m128i special = _mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, lf));
        // These comparisons must name the same characters as kTextEscapes. One missing here would
        // be copied unescaped whenever it falls into a block, and escaped only when it goes the
        // scalar way.
        if constexpr (EscapeText) {
          special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x0D)),
                                                       _mm_cmpeq_epi16(v, _mm_set1_epi16(0x22))));
          special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x27)),
                                                       _mm_cmpeq_epi16(v, _mm_set1_epi16(0x26))));
          special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x3C)),
                                                       _mm_cmpeq_epi16(v, _mm_set1_epi16(0x3E))));
        }
        return TForm::Stops(v, special);
      };
      // Eight units at a time, then four (the upper lanes zero, which pass); a lane that
      // stops ends the block, and the unit there goes the scalar way below. Each unit
      // taken has room for its worst case, so whole blocks may be stored.
      int stops = 0;
      while (End - i >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i));
        stops = stopsOf(v);
        if (stops != 0) {
          // The units before the stopping lane are good and are kept; the stopping one is left at
          // i for the scalar code.
          const int n = __builtin_ctz(static_cast<unsigned>(stops)) / 2;
          TForm::Block(o, v, n);
          i += static_cast<size_t>(n);
          break;
        }
        TForm::Block(o, v, 8);
        i += 8;
      }
      // Runs only when no block stopped. Thirteen plain units go as a block of eight, a block of
      // four and one scalar unit.
      if (stops == 0 && End - i >= 4) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(S + i));
        // Only the low four lanes hold units of S, so the bits of the upper ones are dropped.
        stops = stopsOf(v) & 0xFF;
        const int n = stops ? __builtin_ctz(static_cast<unsigned>(stops)) / 2 : 4;
        // UTF-16 stores sixteen bytes here, which is just what four units reserve at four bytes
        // each. A smaller kUnit would let this store run past the reserved room.
        TForm::Block(o, v, n);
        i += static_cast<size_t>(n);
      }
      if (i >= End) break;
    }
#endif
    const uint32_t u = S[i];
    if (u < 0x80) {
      if (kPlainAscii<EscapeText>[u]) {
        TForm::Ascii(o, u);
      } else if (u == u'\n') {
        // Adds the characters since Seg, the surplus of escapes and the line feed itself. For
        // "a<b" and a line feed, with a four-character reference for "<", that is 3 + 3 + 1 = 7.
        // The line feed counts as one character even when it is written as CR LF.
        fCharacterCount += static_cast<Integer>(i - Seg) + Extra + 1;
        ++fLineFeedCount;
        fColumnCount = 0;
        fTabCount = 0;
        Seg = i + 1;
        Extra = 0;
        if (Lf == lwLF) {
          TForm::Ascii(o, 0x0A);
        } else {
          TForm::Ascii(o, 0x0D);
          if (Lf == lwCRLF) TForm::Ascii(o, 0x0A);
        }
      } else if (u == u'\t') {
        // Only the tab counter moves here; the tab's character and column come in with its
        // segment.
        ++fTabCount;
        TForm::Ascii(o, u);
      } else {
        const StringView e = MarkupCharReference(static_cast<char16_t>(u));
        for (char16_t c : e) TForm::Ascii(o, c);
        // The escaped unit is already counted by its index, so only the further characters of the
        // reference are added.
        Extra += static_cast<Integer>(e.size()) - 1;
      }
      ++i;
    } else if (!IsSurrogate(u)) {
      TForm::Bmp(o, u);
      ++i;
    } else if (IsHighSurrogate(u) && i + 1 < N && IsLowSurrogate(S[i + 1])) {
      TForm::Pair(o, u, S[i + 1]);
      i += 2;
      // The pair moved the index by two but is one character, so one is taken off again.
      --Extra;
    } else {
      // A surrogate without its partner ends the work; the returned index shows the caller where.
      break;
    }
  }
  O = o;
  return i;
}

// Counts one column for each unit and looks at none of them, so Markup has to be ASCII without
// tabs or line feeds. It also has to fit into the source's buffer as a whole, because the place
// Reserve returns is used unchecked.
template <class TForm>
void TXmlStreamBuilder::PutMarkup(StringView Markup) {
  const Integer n = static_cast<Integer>(Markup.size());
  uint8_t* const start = fOutputSource->Reserve(n * TForm::kAscii);
  uint8_t* o = start;
  for (char16_t c : Markup) TForm::Ascii(o, c);
  fOutputSource->Commit(n * TForm::kAscii);
  fByteCount += n * TForm::kAscii;
  fCharacterCount += n;
  fColumnCount += n;
}

// Writes Prefix, Text and Suffix into the source's buffer and returns how many units of Text were
// taken. When that is less than the whole text, Suffix has not been written and the caller has to
// deal with it.
template <class TForm, bool EscapeText>
[[gnu::always_inline]] inline size_t TXmlStreamBuilder::PutDirect(StringView Prefix, StringView Text, StringView Suffix) {
  // Six characters are the room kept for a reference, the length of "&quot;". That makes 6 bytes a
  // unit for escaped UTF-8 text and 12 for escaped UTF-16 text; a longer reference would need a
  // larger factor.
  constexpr Integer kWorst = EscapeText ? std::max<Integer>(TForm::kUnit, 6 * TForm::kAscii) : TForm::kUnit;
  const TCodecWriteLFOption lf = fOutputSource->WriteLFOption();
  const char16_t* const S = Text.data();
  const size_t N = Text.size();
  const size_t room = static_cast<size_t>(fOutputSource->BufSize());
  // The characters from Seg on are counted at a line feed and at the end: one a unit,
  // plus Extra (the further characters of escapes, minus one a surrogate pair).
  size_t seg = 0;
  Integer extra = 0;
  // The worst case, not the real size: ten unescaped UTF-8 units and a closing quotation mark need
  // 10 * 3 + 1 = 31 bytes, though plain ASCII then commits only 11.
  const size_t need = (Prefix.size() + Suffix.size()) * TForm::kAscii + N * kWorst;
  if (need <= room) {
    // need is no more than the buffer size, so Reserve cannot return nullptr here, though it may
    // write out the buffer first.
    uint8_t* const start = fOutputSource->Reserve(static_cast<Integer>(need));
    uint8_t* o = start;
    for (char16_t c : Prefix) TForm::Ascii(o, c);
    // The prefix is counted before the text is encoded, because a line feed in the text resets the
    // column and must wipe out the prefix's columns too.
    fCharacterCount += static_cast<Integer>(Prefix.size());
    fColumnCount += static_cast<Integer>(Prefix.size());
    const size_t done = EncodeUnits<TForm, EscapeText>(o, S, 0, N, N, lf, seg, extra);
    Integer chars = static_cast<Integer>(done - seg) + extra;
    if (done == N) {
      for (char16_t c : Suffix) TForm::Ascii(o, c);
      chars += static_cast<Integer>(Suffix.size());
    }
    fCharacterCount += chars;
    fColumnCount += chars;
    const Integer bytes = static_cast<Integer>(o - start);
    fByteCount += bytes;
    fOutputSource->Commit(bytes);
    return done;
  }
  // A long text: a buffer at a time.
  if (!Prefix.empty()) PutMarkup<TForm>(Prefix);
  // The units whose worst case fits into an empty buffer: 4096 bytes at 6 a unit give 682. This
  // keeps each Reserve below within the buffer size.
  const size_t chunk = room / kWorst;
  size_t i = 0;
  while (i < N) {
    size_t end = N - i <= chunk ? N : i + chunk;
    if (end < N && IsHighSurrogate(S[end - 1])) --end;  // a pair stays in one piece
    uint8_t* const start = fOutputSource->Reserve(static_cast<Integer>(end - i) * kWorst);
    uint8_t* o = start;
    // Each piece counts from its own start. The column still runs on across pieces, because it is
    // added to fColumnCount after each one.
    seg = i;
    extra = 0;
    const size_t done = EncodeUnits<TForm, EscapeText>(o, S, i, end, N, lf, seg, extra);
    const Integer chars = static_cast<Integer>(done - seg) + extra;
    fCharacterCount += chars;
    fColumnCount += chars;
    const Integer bytes = static_cast<Integer>(o - start);
    fByteCount += bytes;
    fOutputSource->Commit(bytes);
    if (done < end) return done;
    i = end;
  }
  if (!Suffix.empty()) PutMarkup<TForm>(Suffix);
  return N;
}

// The road for encodings without a direct form, also taken by their prefixes, suffixes and markup.
// An EWriteError ends here as a notification, so the caller goes on with the next part; the
// characters written before the failure stay in the output.
void TXmlStreamBuilder::WriteThroughCodec(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Text,
                                          bool EscapeText, bool UseCharRefs) {
  try {
    // Text without a character to escape is passed on without a copy; otherwise the escaped form
    // is built in fEscaped, which is cleared and used again each time.
    if (EscapeText && HasAnyOf(Text, kTextEscapes)) {
      fEscaped.clear();
      AppendEscapedMarkupChars(Text, false, true, fEscaped);
      WriteWideString(fEscaped, UseCharRefs);
    } else {
      WriteWideString(Text, UseCharRefs);
    }
  } catch (const EWriteError&) {
    SendErrorNotification(Reader, ET_INVALID_CHARACTER, Locator, EscapeText ? EscapeXmlText(Text) : String(Text),
                          String());
  }
}

void TXmlStreamBuilder::WriteText(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Prefix,
                                  StringView Text, StringView Suffix, bool EscapeText, bool UseCharRefs) {
  if (!fOutputSource) return;
  // Carries three outcomes: npos when the encoding has no direct form, the text's size when all
  // was written, and a smaller number when the text stopped at a broken surrogate.
  size_t done = StringView::npos;
  try {
    switch (fOutputSource->DirectForm()) {
      case TXmlOutputSource::dfUtf8:
        done = EscapeText ? PutDirect<TUtf8Form, true>(Prefix, Text, Suffix)
                          : PutDirect<TUtf8Form, false>(Prefix, Text, Suffix);
        break;
      case TXmlOutputSource::dfUtf16LE:
        done = EscapeText ? PutDirect<TUtf16Form<false>, true>(Prefix, Text, Suffix)
                          : PutDirect<TUtf16Form<false>, false>(Prefix, Text, Suffix);
        break;
      case TXmlOutputSource::dfUtf16BE:
        done = EscapeText ? PutDirect<TUtf16Form<true>, true>(Prefix, Text, Suffix)
                          : PutDirect<TUtf16Form<true>, false>(Prefix, Text, Suffix);
        break;
      default: break;
    }
  } catch (const EWriteError&) {  // the stream refused the buffer
    done = 0;
  }
  if (done == Text.size()) return;
  if (done == StringView::npos) {
    if (!Prefix.empty()) WriteThroughCodec(Reader, Locator, Prefix, false, false);
    WriteThroughCodec(Reader, Locator, Text, EscapeText, UseCharRefs);
    if (!Suffix.empty()) WriteThroughCodec(Reader, Locator, Suffix, false, false);
    return;
  }
  SendErrorNotification(Reader, ET_INVALID_CHARACTER, Locator, EscapeText ? EscapeXmlText(Text) : String(Text),
                        String());
  // The suffix is written even after a failed text, so a quotation mark or tag end is not lost and
  // the markup that follows keeps its shape.
  if (!Suffix.empty()) WriteMarkup(Reader, Locator, Suffix);
}

void TXmlStreamBuilder::WriteMarkup(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Markup) {
  if (!fOutputSource) return;
  switch (fOutputSource->DirectForm()) {
    case TXmlOutputSource::dfUtf8: PutMarkup<TUtf8Form>(Markup); break;
    case TXmlOutputSource::dfUtf16LE: PutMarkup<TUtf16Form<false>>(Markup); break;
    case TXmlOutputSource::dfUtf16BE: PutMarkup<TUtf16Form<true>>(Markup); break;
    default: WriteThroughCodec(Reader, Locator, Markup, false, false);
  }
}

// Writes each string without escaping, so callers pass data in the form it is to have in the
// output.
void TXmlStreamBuilder::WriteStrings(TXmlCustomReader* Reader, IDomLocator* Locator,
                                     std::initializer_list<StringView> Texts, bool UseCharRefs) {
  if (!fOutputSource) return;
  for (StringView t : Texts) WriteText(Reader, Locator, t, false, UseCharRefs);
}

// The encodings are switched on separately by the bits of fUseByteOrderMark, and ByteCount stays 0
// when no mark is wanted. The source takes a mark only while nothing has been written, so asking
// for one on a source already in use ends in EParserException.
void TXmlStreamBuilder::WriteBom(TXmlCustomReader*, IDomLocator*, Integer& ByteCount) {
  ByteCount = 0;
  if (!fOutputSource) return;
  const TUnicodeEncoder* codec = fOutputSource->Codec();
  bool wanted = (codec->IsUtf16() && (fUseByteOrderMark & bomUTF16)) ||
                (codec->IsUcs2() && (fUseByteOrderMark & bomUCS2)) ||
                (codec->IsUtf8() && (fUseByteOrderMark & bomUTF8));
  if (!wanted) return;
  try {
    ByteCount = fOutputSource->WriteByteOrderMark();
  } catch (const std::exception&) {
    throw EParserException(u"Signal Processing Exception");
  }
}

void TXmlStreamBuilder::CloseAttListDecl(TXmlCustomReader* Reader, IDomLocator* Locator) {
  if (!fAttListDeclIsOpen) return;
  WriteStrings(Reader, Locator, {u">"}, false);
  fAttListDeclIsOpen = false;
  DoAfterWrite(xmlAttributeDecl, Locator);
}

// Consecutive definitions for one element share a single declaration, while another element name
// closes the first and opens a new one. Two attributes of "p" followed by one of "q" give two
// declarations, each with one pair of before and after events.
void TXmlStreamBuilder::OpenAttListDecl(TXmlCustomReader* Reader, IDomLocator* Locator, const String& ElementName) {
  if (fAttListDeclIsOpen) {
    if (fCurrentAttListDeclName == ElementName) return;
    CloseAttListDecl(Reader, Locator);
  }
  DoBeforeWrite(xmlAttributeDecl, Locator);
  WriteStrings(Reader, Locator, {kLF, u"<!ATTLIST ", ElementName, kLF}, false);
  fCurrentAttListDeclName = ElementName;
  fAttListDeclIsOpen = true;
}

// A start tag is left without its end until the next signal shows whether attributes, content or
// the end tag follows. Empty is passed as true only by WriteEndTag and gives the short form "/>".
void TXmlStreamBuilder::CloseStartTag(TXmlCustomReader* Reader, IDomLocator* Locator, bool Empty) {
  if (!fStartElementIsOpen) return;
  WriteMarkup(Reader, Locator, Empty ? u"/>" : u">");
  fStartElementIsOpen = false;
  DoAfterWrite(xmlStartTag, Locator);
}

void TXmlStreamBuilder::WriteStart(TXmlSignal* Signal) {
  TXmlCustomReader* reader = Signal->Reader();
  auto* doc = SignalAs<TXmlStartDocumentSignal>(Signal);
  auto* ext = SignalAs<TXmlStartExtDtdSignal>(Signal);
  fAttListDeclIsOpen = false;
  fByteCount = fCharacterCount = fColumnCount = fLineFeedCount = fTabCount = 0;
  // An external DTD leaves the element state as it is; a document or fragment starts with no
  // element open.
  if (!ext) {
    fStartElementIsOpen = false;
    fOpenElementsCount = 0;
  }
  // The two casts above give nullptr for another kind, and ProcessSignal sends only one further
  // kind here, so the remaining signal must be a fragment.
  String own = doc ? doc->EncodingName
               : ext ? ext->EncodingName
                     : static_cast<TXmlStartDocumentFragmentSignal*>(Signal)->EncodingName;
  // The default encoding wins over the one the document names, and UTF-8 is the last resort. The
  // declaration below shows e, so it names the encoding really used.
  String e = !fDefaultEncoding.empty() ? fDefaultEncoding : !own.empty() ? own : String(u"UTF-8");
  if (!TrySetOutputEncoding(e)) {
    SendErrorNotification(reader, ET_ENCODING_NOT_SUPPORTED, Signal, e, String());
    // Leaves before the first event and before any output, with the counters already at zero.
    return;
  }
  TDomPieceType piece = ext ? xmlTextDeclaration : xmlXmlDeclaration;
  DoBeforeWrite(piece, Signal);
  Integer bom = 0;
  WriteBom(reader, Signal, bom);
  // The mark counts as bytes but not as characters or columns. It has to precede the declaration,
  // because the source refuses it after any other output.
  fByteCount = bom;
  // A fragment gets no declaration, yet the before and after events for it are fired.
  if (fIncludeXmlDecl && (doc || ext)) {
    const String& version = doc ? doc->Version : ext->Version;
    WriteStrings(reader, Signal,
                 {u"<?xml version=\"", version.empty() ? StringView(u"1.0") : StringView(version), u"\" encoding=\"",
                  e, kQuot},
                 false);
    if (doc && doc->StandaloneDecl == STANDALONE_YES) WriteStrings(reader, Signal, {u" standalone=\"yes\""}, false);
    if (doc && doc->StandaloneDecl == STANDALONE_NO) WriteStrings(reader, Signal, {u" standalone=\"no\""}, false);
    WriteStrings(reader, Signal, {u"?>", ext ? StringView(kLF) : StringView()}, false);
  }
  DoAfterWrite(piece, Signal);
}

// Writes the identifiers that are present: both give the PUBLIC form, the system one alone the
// SYSTEM form, and a public one alone stands by itself. The system identifier's quote is chosen by
// QuoteFor, so a"b is put between apostrophes. The internal subset is copied as it stands between
// the brackets.
void TXmlStreamBuilder::WriteDoctype(TXmlDoctypeSignal* S) {
  TXmlCustomReader* reader = S->Reader();
  DoBeforeWrite(xmlDoctype, S);
  WriteStrings(reader, S, {u"<!DOCTYPE ", S->DoctypeName}, false);
  if (!S->SystemId.empty()) {
    StringView q = QuoteFor(S->SystemId);
    if (!S->PublicId.empty())
      WriteStrings(reader, S, {u" PUBLIC \"", S->PublicId, u"\" ", q, S->SystemId, q}, false);
    else
      WriteStrings(reader, S, {u" SYSTEM ", q, S->SystemId, q}, false);
  } else if (!S->PublicId.empty()) {
    WriteStrings(reader, S, {u" PUBLIC \"", S->PublicId, kQuot}, false);
  }
  if (!S->Data.empty())
    WriteStrings(reader, S, {u" [", S->Data, u"] >", kLF}, false);
  else
    WriteStrings(reader, S, {u" >", kLF}, false);
  DoAfterWrite(xmlDoctype, S);
}

void TXmlStreamBuilder::WriteAttributeDefinition(TXmlAttributeDefinitionSignal* S) {
  TXmlCustomReader* reader = S->Reader();
  OpenAttListDecl(reader, S, S->ElementName);
  WriteStrings(reader, S, {u"          ", S->AttributeName, u" "}, false);
  // A type without a value list is written as its keyword. With a list the values stand in for the
  // keyword, except that NOTATION is put in front: "a" and "b" come out as "( a | b ) ".
  if (S->Enumeration.empty()) {
    WriteStrings(reader, S, {DataTypeKeyword(S->AttributeType), u" "}, false);
  } else {
    if (S->AttributeType == AS_NOTATION_DATATYPE) WriteStrings(reader, S, {u"NOTATION "}, false);
    WriteStrings(reader, S, {u"("}, false);
    for (size_t i = 0; i < S->Enumeration.size(); ++i)
      WriteStrings(reader, S, {i ? u"|" : u"", u" ", S->Enumeration[i], u" "}, false);
    WriteStrings(reader, S, {u") "}, false);
  }
  switch (S->Constraint) {
    case AVC_FIXED: WriteStrings(reader, S, {u" #FIXED"}, false); break;
    case AVC_IMPLIED: WriteStrings(reader, S, {u" #IMPLIED"}, false); break;
    case AVC_REQUIRED: WriteStrings(reader, S, {u" #REQUIRED"}, false); break;
    case AVC_DEFAULT: break;
  }
  // Only these two constraints carry a value; a plain default has no keyword and consists of the
  // literal alone.
  if (S->Constraint == AVC_DEFAULT || S->Constraint == AVC_FIXED) {
    StringView q = QuoteFor(S->DefaultValue);
    WriteStrings(reader, S, {u" ", q, S->DefaultValue, q, kLF}, false);
  }
}

// Shared by entities, parameter entities and notations, which differ in Head and in the optional
// parts. EntityValue is nullptr for notations, and an entity's value is used only when both
// identifiers are empty; an identifier takes precedence over it.
void TXmlStreamBuilder::WriteExternalDecl(TXmlSignal* Signal, TDomPieceType Piece, StringView Head, StringView Name,
                                          const String& PublicId, const String& SystemId, const String* EntityValue,
                                          const String& NotationName) {
  TXmlCustomReader* reader = Signal->Reader();
  DoBeforeWrite(Piece, Signal);
  WriteStrings(reader, Signal, {kLF, Head, Name, u" "}, false);
  if (EntityValue && PublicId.empty() && SystemId.empty()) {
    StringView q = QuoteFor(*EntityValue);
    WriteStrings(reader, Signal, {q, *EntityValue, q}, false);
  } else if (!PublicId.empty() && !SystemId.empty()) {
    StringView q = QuoteFor(SystemId);
    WriteStrings(reader, Signal, {u"PUBLIC \"", PublicId, u"\" ", q, SystemId, q}, false);
  } else if (!PublicId.empty()) {
    WriteStrings(reader, Signal, {u" PUBLIC \"", PublicId, kQuot}, false);
  } else {
    StringView q = QuoteFor(SystemId);
    WriteStrings(reader, Signal, {u"SYSTEM ", q, SystemId, q}, false);
  }
  if (!NotationName.empty()) WriteStrings(reader, Signal, {u" NDATA ", NotationName}, false);
  WriteStrings(reader, Signal, {u">"}, false);
  DoAfterWrite(Piece, Signal);
}

void TXmlStreamBuilder::WritePCDATA(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Data) {
  CloseAttListDecl(Reader, Locator);
  CloseStartTag(Reader, Locator, false);
  DoBeforeWrite(xmlPCDATA, Locator);
  // Both options are on: markup characters are escaped, and a character the encoding lacks becomes
  // a hexadecimal reference.
  WriteText(Reader, Locator, Data, true, true);
  DoAfterWrite(xmlPCDATA, Locator);
}

// Writes only "<" and the name and leaves the tag open for attributes. The after event is fired by
// CloseStartTag, and the raised element count is taken back in WriteEndTag.
void TXmlStreamBuilder::WriteStartTag(TXmlCustomReader* Reader, IDomLocator* Locator, StringView TagName) {
  CloseAttListDecl(Reader, Locator);
  CloseStartTag(Reader, Locator, false);
  DoBeforeWrite(xmlStartTag, Locator);
  ++fOpenElementsCount;
  fStartElementIsOpen = true;
  WriteText(Reader, Locator, u"<", TagName, StringView(), false, false);
}

// Adds to the start tag still open and does not check that there is one, so it has to follow
// WriteStartTag before any content.
void TXmlStreamBuilder::WriteAttribute(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Name,
                                       StringView Value) {
  CloseAttListDecl(Reader, Locator);
  // The blank before the name goes with it unless someone is told in between.
  if (OnBeforeWrite) {
    WriteMarkup(Reader, Locator, u" ");
    DoBeforeWrite(xmlAttribute, Locator);
  }
  // The name is written without character references, since they cannot stand in a name; a
  // character the encoding lacks is reported instead. The value below allows them.
  WriteText(Reader, Locator, OnBeforeWrite ? StringView() : StringView(u" "), Name, u"=\"", false, false);
  if (!HasAnyOf(Value, kAttributeEscapes))
    WriteText(Reader, Locator, StringView(), Value, kQuot, false, true);
  else
    WriteText(Reader, Locator, StringView(), EscapeXmlAttributeValue(Value), kQuot, false, true);
  DoAfterWrite(xmlAttribute, Locator);
}

// When nothing has closed the start tag yet, the element ends as "/>" and TagName is not used. The
// start tag's after event then falls between the end tag's two events. Even an empty text signal
// closes the start tag beforehand and so leads to the long form.
void TXmlStreamBuilder::WriteEndTag(TXmlCustomReader* Reader, IDomLocator* Locator, StringView TagName) {
  CloseAttListDecl(Reader, Locator);
  DoBeforeWrite(xmlEndTag, Locator);
  if (fStartElementIsOpen)
    CloseStartTag(Reader, Locator, true);
  else
    WriteText(Reader, Locator, u"</", TagName, u">", false, false);
  // The line feed follows the outermost element only. The test for zero keeps a surplus end tag
  // from driving the count below it.
  if (fOpenElementsCount > 0 && --fOpenElementsCount == 0) WriteStrings(Reader, Locator, {kLF}, false);
  DoAfterWrite(xmlEndTag, Locator);
}

void TXmlStreamBuilder::ProcessSignal(TXmlSignal* Signal) {
  TXmlCustomReader* reader = Signal->Reader();
  const TXmlSignalKind kind = Signal->Kind();
  switch (kind) {
    // The content kinds return from here because their writers close open declarations and tags
    // themselves. An attribute must not reach the CloseStartTag below, which would end the tag it
    // belongs to.
    case TXmlSignalKind::PCDATA: WritePCDATA(reader, Signal, static_cast<TXmlPCDATASignal*>(Signal)->Data); return;
    case TXmlSignalKind::StartElement:
      WriteStartTag(reader, Signal, static_cast<TXmlStartElementSignal*>(Signal)->TagName);
      return;
    case TXmlSignalKind::Attribute: {
      auto* s = static_cast<TXmlAttributeSignal*>(Signal);
      WriteAttribute(reader, Signal, s->Name, s->Value);
      return;
    }
    case TXmlSignalKind::EndElement:
      WriteEndTag(reader, Signal, static_cast<TXmlEndElementSignal*>(Signal)->TagName);
      return;
    default: break;
  }
  // A further attribute definition may belong to the list already open, so the decision to close
  // it is left to OpenAttListDecl.
  if (kind != TXmlSignalKind::AttributeDefinition) CloseAttListDecl(reader, Signal);
  CloseStartTag(reader, Signal, false);

  switch (kind) {
    case TXmlSignalKind::StartDocument:
    case TXmlSignalKind::StartDocumentFragment:
    case TXmlSignalKind::StartExtDtd: WriteStart(Signal); break;
    case TXmlSignalKind::CDATA: {
      auto* s = static_cast<TXmlCDATASignal*>(Signal);
      DoBeforeWrite(xmlCDATA, s);
      // Nothing is escaped and no character reference is used, because neither would be recognised
      // inside a CDATA section.
      WriteStrings(reader, s, {u"<![CDATA[", s->Data, u"]]>"}, false);
      DoAfterWrite(xmlCDATA, s);
      break;
    }
    case TXmlSignalKind::Comment: {
      auto* s = static_cast<TXmlCommentSignal*>(Signal);
      DoBeforeWrite(xmlComment, s);
      // The line feed is added only outside the elements, where it does not become part of the
      // content.
      WriteStrings(reader, s, {u"<!--", s->Data, u"-->", fOpenElementsCount == 0 ? kLF : u""}, false);
      DoAfterWrite(xmlComment, s);
      break;
    }
    case TXmlSignalKind::ProcessingInstruction: {
      auto* s = static_cast<TXmlProcessingInstructionSignal*>(Signal);
      DoBeforeWrite(xmlProcessingInstruction, s);
      WriteStrings(reader, s, {u"<?", s->Target}, false);
      if (!s->Data.empty()) WriteStrings(reader, s, {u" ", s->Data}, false);
      WriteStrings(reader, s, {u"?>", fOpenElementsCount == 0 ? kLF : u""}, false);
      DoAfterWrite(xmlProcessingInstruction, s);
      break;
    }
    case TXmlSignalKind::EntityRef: {
      auto* s = static_cast<TXmlEntityRefSignal*>(Signal);
      DoBeforeWrite(xmlEntityRef, s);
      WriteStrings(reader, s, {u"&", s->EntityName, u";"}, false);
      DoAfterWrite(xmlEntityRef, s);
      break;
    }
    case TXmlSignalKind::Doctype: WriteDoctype(static_cast<TXmlDoctypeSignal*>(Signal)); break;
    case TXmlSignalKind::StartIntDtd:
      ApplyDefaultEncoding();
      fAttListDeclIsOpen = false;
      break;
    case TXmlSignalKind::ElementTypeDeclaration: {
      auto* s = static_cast<TXmlElementTypeDeclarationSignal*>(Signal);
      DoBeforeWrite(xmlElementDecl, s);
      WriteStrings(reader, s, {kLF, u"<!ELEMENT ", s->ElementName, u" ", s->Data, u" >"}, false);
      DoAfterWrite(xmlElementDecl, s);
      break;
    }
    case TXmlSignalKind::AttributeDefinition:
      WriteAttributeDefinition(static_cast<TXmlAttributeDefinitionSignal*>(Signal));
      break;
    case TXmlSignalKind::EntityDeclaration: {
      auto* s = static_cast<TXmlEntityDeclarationSignal*>(Signal);
      WriteExternalDecl(s, xmlEntityDecl, u"<!ENTITY ", s->EntityName, s->PublicId, s->SystemId, &s->EntityValue,
                        s->NotationName);
      break;
    }
    case TXmlSignalKind::NotationDeclaration: {
      auto* s = static_cast<TXmlNotationDeclarationSignal*>(Signal);
      WriteExternalDecl(s, xmlNotationDecl, u"<!NOTATION ", s->NotationName, s->PublicId, s->SystemId, nullptr,
                        String());
      break;
    }
    case TXmlSignalKind::ParameterEntityDeclaration: {
      auto* s = static_cast<TXmlParameterEntityDeclarationSignal*>(Signal);
      WriteExternalDecl(s, xmlParameterEntityDecl, u"<!ENTITY % ", s->EntityName, s->PublicId, s->SystemId,
                        &s->EntityValue, String());
      break;
    }
    case TXmlSignalKind::SkippedEntity:
    case TXmlSignalKind::StartPrefixMapping:
    case TXmlSignalKind::EndPrefixMapping: break;  // nothing to write
    // Puts the encoding and the open state back for the next document; the counters can still be
    // read until the next start signal zeroes them.
    case TXmlSignalKind::Completed:
      ApplyDefaultEncoding();
      fAttListDeclIsOpen = false;
      fStartElementIsOpen = false;
      fOpenElementsCount = 0;
      break;
    case TXmlSignalKind::Aborted: Reset(); break;
    default: RaiseInternalParserException();
  }
}
