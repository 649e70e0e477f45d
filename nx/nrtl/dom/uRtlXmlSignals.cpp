/*
 * Decides whether the content of a signal is well-formed XML. Each signal kind checks its own
 * fields in CheckWellformedness, which clears its three results and then gives the first failure
 * as an error kind, the flawed text and a clue; ET_NONE means it passed. The lexical tests behind
 * these checks come first, with block scans for long texts, a reference scan for attribute values
 * and a small stack parser for content models. The rest ties signals to their surroundings:
 * storing a location, cloning a signal beyond its delivery, and passing a handler's errors to the
 * reader.
 */
#include "nx/nrtl/dom/uRtlXmlSignals.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/dom/uRtlXmlReaders.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "nx/nrtl/base/uRtlXmlTokenizers.h"
#include "platform/text/Uri.h"

void RaiseInternalParserException() { throw EParserException(u"Internal Parser Exception"); }

// ---------------------------------------------------------------------------
// Tests

namespace {
#if defined(__SSE2__)
// The units from p on, eight at a time, up to a block with a unit below space or from
// 0x8000, or one of a, b and c: how many of them are passed over (whole blocks only).
size_t SkipUnitsOutside(const char16_t* p, size_t n, char16_t a, char16_t b, char16_t c) {
  // The comparison is signed, so units from 0x8000 count as negative and fall below space: one
  // test catches control characters and high units alike. Callers must look at what follows the
  // result themselves: 20 harmless units give 16 and leave four.
  const __m128i space = _mm_set1_epi16(0x20), va = _mm_set1_epi16(static_cast<short>(a)),
                vb = _mm_set1_epi16(static_cast<short>(b)), vc = _mm_set1_epi16(static_cast<short>(c));
  size_t i = 0;
  for (; n - i >= 8; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, space), _mm_cmpeq_epi16(v, vc)),
                                     _mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)));
    if (_mm_movemask_epi8(hit)) break;
  }
  return i;
}
#else
// Passes over nothing, so the caller's loop looks at each unit.
size_t SkipUnitsOutside(const char16_t*, size_t, char16_t, char16_t, char16_t) { return 0; }
#endif

// IsXmlText, and with NoCDataEnd no "]]>" in the text either, in one pass.
template <bool NoCDataEnd>
bool IsXmlTextOf(StringView s) {
  const char16_t* const p = s.data();
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    // Units from space up to 0x7FFF other than ">" pass eight at a time, and those in
    // front of the first other one in a block; the last block may reach back over
    // units already passed (a block passed over can end in "]]", which the ">" after
    // it finds).
    if (n >= 8) {
      // With fewer than eight units left, the block is moved back to end exactly at n: for n = 10
      // and i = 8 it starts at 2. This keeps the load inside the text.
      const size_t at = n - i >= 8 ? i : n - 8;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpeq_epi16(v, _mm_set1_epi16(u'>')))));
      // The mask has two bits for each unit, and those of units already passed are cleared. In the
      // example above that is 2 * (8 - 2) = 12 bits; without this an earlier ">" would be found
      // again and the loop would step backwards.
      mask &= ~0u << (2 * (i - at));
      if (!mask) {
        i = at + 8;
        continue;
      }
      // Half the number of trailing zero bits is the unit's place in the block: a first hit in
      // unit 3 sets bits 6 and 7, and 6 / 2 = 3. That unit is then judged below like any other.
      i = at + __builtin_ctz(mask) / 2;
    }
#endif
    const char16_t c = p[i];
    if (c >= 0x20 && c < 0xD800) {
      // Looks back from ">" rather than forward from "]", so it does not matter whether the
      // brackets were passed in a block: "a]]>b" fails at index 3.
      if (NoCDataEnd && c == u'>' && i >= 2 && p[i - 1] == u']' && p[i - 2] == u']') return false;
      ++i;
    } else if (c == 0xA || c == 0x9 || c == 0xD || (c >= 0xE000 && c <= 0xFFFD)) {
      ++i;
    } else if (IsHighSurrogate(c) && IsSurrogatePairAt(s, i)) {
      // Both halves are consumed together; a half on its own falls through to the refusal.
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}
}  // namespace

bool IsXmlText(StringView s) { return IsXmlTextOf<false>(s); }

// A letter first, then letters, digits, ".", "_" and "-": "UTF-8" passes, while "8859-1" and the
// empty text fail.
bool IsXmlEncName(StringView s) {
  auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  if (s.empty() || !letter(s[0])) return false;
  for (char16_t c : s.substr(1))
    if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'.' && c != u'_' && c != u'-') return false;
  return true;
}

// "1." and at least one digit: "1.0" and "1.10" pass, "1." and "2.0" do not.
bool IsXmlVersionNum(StringView s) {
  if (s.size() < 3 || s.substr(0, 2) != u"1.") return false;
  for (char16_t c : s.substr(2))
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Unlike a name, a token may begin with any name character, so "10" passes here. Surrogate pairs
// are joined to one code point before the test, and a lone half fails.
bool IsXmlNmtoken(StringView s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (IsHighSurrogate(c)) {
      if (IsSurrogatePairAt(s, i)) {
        uint32_t cp = CodePointOfPair(c, s[i + 1]);
        if (!IsXmlNameCodePoint(cp)) return false;
        ++i;
        continue;
      }
      return false;
    }
    if (IsLowSurrogate(c)) return false;
    if (!IsXmlNameCodePoint(c)) return false;
  }
  return true;
}

// Accepts a value that can be written between quotes as it stands. One holding both kinds of quote
// would end early in either, and "%" is refused outright. Each "&" must open a complete reference;
// whether the entity is declared is not looked at. The empty text passes.
bool IsXmlEntityValueText(StringView s) {
  if (s.find(u'%') != StringView::npos) return false;
  if (s.find(u'"') != StringView::npos && s.find(u'\'') != StringView::npos) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'&') continue;
    size_t j = s.find(u';', i);
    if (j == StringView::npos) return false;
    StringView ref = s.substr(i, j - i + 1);
    if (!IsXmlCharRef(ref) && !IsXmlEntityRef(ref)) return false;
    // Continues behind the semicolon: in "a &lt; b" the reference is units 2 to 5, and the next
    // unit looked at is 6.
    i = j;
  }
  return true;
}

namespace {
// The ASCII units a value holds with no closer look: all but "&", "<" and the controls
// other than tab, line feed and carriage return.
struct TPlainValueUnits {
  bool plain[128] = {};
  constexpr TPlainValueUnits() {
    for (int c = 0; c < 128; ++c) plain[c] = c >= 0x20 ? c != u'&' && c != u'<' : c == 0x9 || c == 0xA || c == 0xD;
  }
};
constexpr TPlainValueUnits kPlainValueUnits;
}  // namespace

// Counts the units in front of the first one that is the quote, needs a closer look or is no XML
// character; n means that the whole text is plain. For ab<c with a double quote the result is 2.
// The block scan covers the start, and the loop settles the remainder, including characters from
// 0x8000 that the block scan does not pass.
size_t PlainAttributeValueLength(const char16_t* p, size_t n, char16_t q) {
  size_t i = SkipUnitsOutside(p, n, u'&', u'<', q);
  for (; i < n; ++i) {
    const char16_t c = p[i];
    // The table has 128 entries, so the range test must come before the lookup. From 128 on, only
    // 0xFFFE and 0xFFFF stop here; surrogates are judged next.
    if (c == q || (c < 128 ? !kPlainValueUnits.plain[c] : c > 0xFFFD)) break;
    if (IsSurrogate(c)) {
      // A pair is one character; a surrogate on its own is none.
      if (!IsHighSurrogate(c) || i + 1 >= n || !IsLowSurrogate(p[i + 1])) break;
      ++i;
    }
  }
  return i;
}

// Walks the value in two states, outside and inside a reference, and stops at the first flaw.
// Between "&" and ";" everything is collected in R: "&#65;" gives "#65", checked as a character
// reference, and "&lt;" gives "lt", checked as a name. A "<" or a second "&" inside a reference
// lands in R too, so "&a<b;" is an invalid entity name and not a misplaced "<". Only the form is
// checked, not whether the entity exists.
void ScanAttributeValueReferences(const String& V, TXmlErrorType& e, String& flaw) {
  e = ET_NONE;
  flaw.clear();
  // Most values hold characters only: nothing to look at more closely ("&" as the
  // quote stops nowhere else).
  if (PlainAttributeValueLength(V.data(), V.size(), u'&') == V.size()) return;
  bool inRef = false;
  String R;
  for (size_t i = 0; i < V.size(); ++i) {
    const char16_t u = V[i];
    if (!inRef) {
      if (u == u'&') {
        inRef = true;
      } else if (u == u'<') {
        e = ET_LT_IN_ATTRIBUTE_VALUE;
        flaw.assign(1, u'<');  // one unit: keeps GCC 12's false -Wrestrict away
        return;
      } else if (IsHighSurrogate(u) && IsSurrogatePairAt(V, i)) {
        ++i;  // a pair is one character
      } else if (!IsXmlChar(u) || IsSurrogate(u)) {
        // A surrogate without its other half is no character: a value holding one
        // cannot be written as well-formed XML.
        e = ET_INVALID_ATTRIBUTE_VALUE;
        flaw = String(1, u);
        return;
      }
      continue;
    }
    if (u != u';') {
      R.push_back(u);
      continue;
    }
    if (!R.empty() && R[0] == u'#') {
      String ref;
      ref.reserve(R.size() + 2);
      ref.append(1, u'&').append(R).append(1, u';');
      try {
        // Called for its exception alone; the converted text is not used.
        CharRefToString(ref);
      } catch (const EConvertError&) {
        e = ET_INVALID_CHAR_REF;
        flaw = ref;
        return;
      }
    } else if (!IsXmlName(R)) {
      // An empty reference ("&;") fails here too.
      e = ET_INVALID_ENTITY_NAME;
      flaw = R;
      return;
    }
    R.clear();
    inRef = false;
  }
  // The value ended inside a reference. "a&#6" is an unclosed character reference; "a&lt" and a
  // bare "a&" are unclosed entity references. The flaw is the whole value, as the reference has no
  // end to cut it at.
  if (inRef) {
    e = !R.empty() && R[0] == u'#' ? ET_UNCLOSED_CHAR_REF : ET_UNCLOSED_ENTITY_REF;
    flaw = V;
  }
}

namespace {

// Stack symbols of the content model check; the top one tells which tokens may follow. After
// PECM_CHOICE, PECM_SEQUENCE and PECM_PCDATA_CHOICE another item is due, while the symbols with
// NAME stand for an item that is complete. Choice and sequence have their own symbols so that the
// two separators cannot be mixed in one group.
enum TXmlParsedElementCMTokenType : uint8_t {
  PECM_CHOICE, PECM_CHOICE_NAME, PECM_CLOSING_BRACKET, PECM_END, PECM_FREQUENCY, PECM_NAME, PECM_OPENING_BRACKET,
  PECM_PCDATA, PECM_PCDATA_CHOICE, PECM_PCDATA_NAME_BRACKET, PECM_PCDATA_NAME, PECM_PCDATA_ONLY_BRACKET,
  PECM_START, PECM_SEQUENCE, PECM_SEQUENCE_NAME,
};

}  // namespace

// Checks the content model by pushing a symbol for each token accepted. "(a,b?)" pushes start,
// opening bracket, name, sequence, sequence name and frequency; the ")" drops the frequency and
// pushes a closing bracket, and at the end the group is removed and the start must be on top. The
// tokenizer stands on its start token at first, so the first round pushes the start symbol and the
// text is read from the first Next on.
void CheckContentSpecification(const String& Data, TXmlErrorType& e, String& flaw, String& clue) {
  e = ET_NONE;
  flaw.clear();
  clue.clear();
  TXmlElementCMTokenizer t(Data);
  std::vector<TXmlParsedElementCMTokenType> st;
  auto top = [&] { return st.empty() ? PECM_START : st.back(); };
  auto malformed = [&] {
    e = ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL;
    flaw = t.TokenValue();
  };
  // A frequency sign lies on top of the item it belongs to and would hide it from the tests that
  // follow.
  auto popFrequency = [&] {
    if (!st.empty() && st.back() == PECM_FREQUENCY) st.pop_back();
  };
  // Replaces a finished inner group by a single item of the group around it. In "((a|b),c)" the
  // comma finds a closing bracket on top: everything down to the inner opening bracket goes, and a
  // name takes its place, as if "(x,c)" had been written. With no group around it, as in "(a),b",
  // the start symbol comes up and the result is false.
  auto reduce = [&]() -> bool {
    if (top() != PECM_CLOSING_BRACKET) return true;
    while (!st.empty() && st.back() != PECM_OPENING_BRACKET) st.pop_back();
    if (!st.empty()) st.pop_back();
    switch (top()) {
      case PECM_CHOICE: st.push_back(PECM_CHOICE_NAME); return true;
      case PECM_OPENING_BRACKET: st.push_back(PECM_NAME); return true;
      case PECM_SEQUENCE: st.push_back(PECM_SEQUENCE_NAME); return true;
      default: return false;
    }
  };
  for (;;) {
    switch (t.TokenType()) {
      case DTD_ECM_START_OF_SOURCE_TOKEN:
        st.push_back(PECM_START);
        break;
      case DTD_ECM_ANY_KEYWORD_TOKEN:
      case DTD_ECM_EMPTY_KEYWORD_TOKEN:
        // Each keyword is accepted in first place alone; the end symbol it leaves lets no further
        // token follow.
        if (top() == PECM_START) {
          st.push_back(PECM_END);
        } else {
          e = t.TokenType() == DTD_ECM_ANY_KEYWORD_TOKEN ? ET_KEYWORD_ANY_NOT_ALLOWED : ET_KEYWORD_EMPTY_NOT_ALLOWED;
          flaw = t.TokenValue();
          return;
        }
        break;
      case DTD_ECM_OPENING_BRACKET_TOKEN:
        if (top() == PECM_CHOICE || top() == PECM_OPENING_BRACKET || top() == PECM_START || top() == PECM_SEQUENCE)
          st.push_back(PECM_OPENING_BRACKET);
        else
          return malformed();
        break;
      case DTD_ECM_PCDATA_KEYWORD_TOKEN:
        // The keyword must directly follow an opening bracket, so "(a|#PCDATA)" is refused with
        // its own error kind.
        if (top() != PECM_OPENING_BRACKET) {
          e = ET_KEYWORD_PCDATA_NOT_ALLOWED;
          flaw = t.TokenValue();
          return;
        }
        st.push_back(PECM_PCDATA);
        break;
      case DTD_ECM_NAME_TOKEN:
        switch (top()) {
          case PECM_CHOICE: st.push_back(PECM_CHOICE_NAME); break;
          case PECM_OPENING_BRACKET: st.push_back(PECM_NAME); break;
          case PECM_PCDATA_CHOICE: st.push_back(PECM_PCDATA_NAME); break;
          case PECM_SEQUENCE: st.push_back(PECM_SEQUENCE_NAME); break;
          default: return malformed();
        }
        break;
      case DTD_ECM_FREQUENCY_TOKEN:
        switch (top()) {
          case PECM_CHOICE_NAME: case PECM_CLOSING_BRACKET: case PECM_NAME: case PECM_SEQUENCE_NAME:
            st.push_back(PECM_FREQUENCY);
            break;
          case PECM_PCDATA_NAME_BRACKET: case PECM_PCDATA_ONLY_BRACKET:
            // Mixed content takes no sign but "*", and nothing may come after it.
            if (t.TokenValue() != u"*") return malformed();
            st.push_back(PECM_END);
            break;
          default:
            return malformed();
        }
        break;
      case DTD_ECM_SEPARATOR_TOKEN:
        // The order matters: the sign has to be gone before reduce can see a closing bracket, and
        // reduce has to run before the separator is matched against the item.
        popFrequency();
        if (!reduce()) return malformed();
        if (t.TokenValue() == u"|") {
          // "(a,b|c)" fails here, as "|" finds a sequence name on top; "(a|b,c)" fails in the
          // other branch in the same way.
          if (top() == PECM_CHOICE_NAME || top() == PECM_NAME) st.push_back(PECM_CHOICE);
          else if (top() == PECM_PCDATA || top() == PECM_PCDATA_NAME) st.push_back(PECM_PCDATA_CHOICE);
          else return malformed();
        } else {
          if (top() == PECM_NAME || top() == PECM_SEQUENCE_NAME) st.push_back(PECM_SEQUENCE);
          else return malformed();
        }
        break;
      case DTD_ECM_CLOSING_BRACKET_TOKEN: {
        popFrequency();
        auto tp = top();
        if (tp != PECM_CHOICE_NAME && tp != PECM_CLOSING_BRACKET && tp != PECM_NAME && tp != PECM_PCDATA &&
            tp != PECM_PCDATA_NAME && tp != PECM_SEQUENCE_NAME)
          return malformed();
        if (!reduce()) return malformed();
        // Mixed content gets closing symbols of its own because the end rules differ: "(#PCDATA)"
        // may stand without a sign, but "(#PCDATA|a)" needs its "*" to reach the end symbol.
        if (top() == PECM_PCDATA) st.push_back(PECM_PCDATA_ONLY_BRACKET);
        else if (top() == PECM_PCDATA_NAME) st.push_back(PECM_PCDATA_NAME_BRACKET);
        else st.push_back(PECM_CLOSING_BRACKET);
        break;
      }
      case DTD_ECM_END_OF_SOURCE_TOKEN: {
        if (top() == PECM_END || top() == PECM_PCDATA_ONLY_BRACKET) return;
        popFrequency();
        if (top() != PECM_CLOSING_BRACKET) return malformed();
        while (!st.empty() && st.back() != PECM_OPENING_BRACKET) st.pop_back();
        if (st.empty()) return malformed();
        st.pop_back();
        if (top() != PECM_START) return malformed();
        return;
      }
      case DTD_ECM_INVALID_MARKUP_TOKEN:
        break;
    }
    t.Next();
    // Fatal problems of the tokenizer itself take precedence over the token they came with; other
    // kinds are passed over and the token is judged as usual.
    if (IsXmlFatalKind(t.ErrorType())) {
      e = t.ErrorType();
      flaw = t.TokenValue();
      clue = t.Clue();
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// TXmlSignal

void TXmlSignal::InitSignal(TXmlCustomReader* AReader, Int64 AStartByteNumber, Int64 AStartCharNumber,
                            Int64 AStartColumnNumber, Int64 AStartLineNumber, Int64 AStartTabsInLine,
                            Int64 AEndByteNumber, Int64 AEndCharNumber, Int64 AEndColumnNumber, Int64 AEndLineNumber,
                            Int64 AEndTabsInLine, const String& AUri, TDtdObject* ARelatedDtdObject,
                            TDomNode* ARelatedNode) {
  // The location is stored by value from here on, so the link to a live locator is cut.
  fReader = AReader;
  fLive = nullptr;
  SetLocation(AStartByteNumber, AStartCharNumber, AStartColumnNumber, AStartLineNumber, AStartTabsInLine,
              AEndByteNumber, AEndCharNumber, AEndColumnNumber, AEndLineNumber, AEndTabsInLine, AUri,
              ARelatedDtdObject, ARelatedNode);
}

// Copies the locator's present values into the signal. Without a locator all ten positions are -1
// and the URI is empty; the related DTD object and node are cleared in both cases.
void TXmlSignal::InitFromLocator(TXmlCustomReader* AReader, IDomLocator* L) {
  if (L)
    InitSignal(AReader, L->StartByteNumber(), L->StartCharNumber(), L->StartColumnNumber(), L->StartLineNumber(),
               L->StartTabsInLine(), L->EndByteNumber(), L->EndCharNumber(), L->EndColumnNumber(),
               L->EndLineNumber(), L->EndTabsInLine(), L->Uri(), nullptr, nullptr);
  else
    InitSignal(AReader, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, String(), nullptr, nullptr);
}

// Kinds that do not override this pass, with the results cleared.
void TXmlSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  e = ET_NONE;
  f.clear();
  c.clear();
}

// A signal under delivery answers from a live locator, which moves on with the parse. The copy
// therefore takes the values as they are now and can be kept; a signal with stored values simply
// brings them along. The copy belongs to AReader, not to the reader of the original.
TXmlSignal* TXmlSignal::CloneSignal(TXmlCustomReader* AReader) const {
  TXmlSignal* s = CopySelf();
  if (s->fLive) s->InitFromLocator(AReader, s->fLive);
  s->fReader = AReader;
  return s;
}

namespace {
// Runs the checks in order; the first failing one sets the result.
struct TCheck {
  // References to the caller's results, so an error that another function writes there also
  // changes what ok returns.
  TXmlErrorType& e;
  String& f;
  String& c;
  TCheck(TXmlErrorType& ae, String& af, String& ac) : e(ae), f(af), c(ac) {
    e = ET_NONE;
    f.clear();
    c.clear();
  }
  bool ok() const { return e == ET_NONE; }
  // Returns itself so that tests can be chained. Later tests in a chain are still evaluated after
  // a failure, but their outcome is ignored; a test that relies on an earlier one passing needs a
  // separate ok query in between.
  TCheck& operator()(bool pass, TXmlErrorType kind, const String& flaw = {}, const String& clue = {}) {
    if (ok() && !pass) e = kind, f = flaw, c = clue;
    return *this;
  }
};
}  // namespace

// An empty encoding name or version stands for one that was not given and passes.
void TXmlStartDocumentSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(EncodingName.empty() || IsXmlEncName(EncodingName), ET_INVALID_ENCODING_NAME)(
      Version.empty() || IsXmlVersionNum(Version), ET_INVALID_VERSION_NUMBER);
}

void TXmlStartExtDtdSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(EncodingName.empty() || IsXmlEncName(EncodingName), ET_INVALID_ENCODING_NAME)(
      Version.empty() || IsXmlVersionNum(Version), ET_INVALID_VERSION_NUMBER);
}

void TXmlStartDocumentFragmentSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(EncodingName.empty() || IsXmlEncName(EncodingName), ET_INVALID_ENCODING_NAME);
}

// The reader has already proven plain ASCII names while finding their end, so the name test is
// left out for them.
void TXmlStartElementSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(NameProven || IsXmlName(TagName), ET_INVALID_ELEMENT_NAME, TagName);
}

void TXmlEndElementSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(IsXmlName(TagName), ET_INVALID_ELEMENT_NAME, TagName);
}

void TXmlAttributeSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck k(e, f, c);
  // ScanAttributeValueReferences resets the results when it starts, so the name must have passed
  // before it runs, or its error would be lost.
  if (!Proven) {
    k(IsXmlName(Name), ET_INVALID_ATTRIBUTE_NAME, Name);
    if (!k.ok()) return;
    ScanAttributeValueReferences(Value, e, f);
    if (!k.ok()) return;
  }
  // Outside the proven branch on purpose: a proven value is plain text, yet may still be something
  // other than the two words allowed here.
  if (StringView(Name) == u"xml:space")
    k(Value == u"default" || Value == u"preserve", ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED, Value);
}

// "]]>" is refused in character data as well as illegal characters; one pass finds both.
void TXmlPCDATASignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(IsXmlTextOf<true>(Data), ET_INVALID_CHARACTER, Data);
}

// The same test serves here because "]]>" inside the data would close the section early.
void TXmlCDATASignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(IsXmlTextOf<true>(Data), ET_INVALID_CDATA_SECTION);
}

void TXmlEntityRefSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(IsXmlName(EntityName), ET_INVALID_ENTITY_NAME, EntityName);
}

void TXmlDoctypeSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(IsXmlName(DoctypeName), ET_INVALID_ROOT_ELEMENT_NAME_IN_DOCTYPE_DECL, DoctypeName)(
      IsXmlPubidChars(PublicId), ET_INVALID_PUBID_LITERAL, PublicId)(IsXmlSystemLiteral(SystemId),
                                                                    ET_INVALID_SYSTEM_LITERAL, SystemId);
}

// The prefix "xmlns" may be bound to its own namespace alone. An empty prefix, the default
// namespace, skips the name test.
void TXmlStartPrefixMappingSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(Prefix != u"xmlns" || NamespaceUri == XMLNS_NAMESPACE_URI, ET_INVALID_PREFIX, Prefix)(
      Prefix.empty() || IsXmlNCName(Prefix), ET_INVALID_PREFIX, Prefix)(IsUriReference(NamespaceUri),
                                                                        ET_INVALID_NAMESPACE_URI, NamespaceUri);
}

void TXmlEndPrefixMappingSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(Prefix.empty() || IsXmlNCName(Prefix), ET_INVALID_PREFIX, Prefix);
}

void TXmlCommentSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck k(e, f, c);
  // Besides having nothing to test, an empty text must not reach back() below.
  if (Data.empty()) return;
  // "a--b" fails the first test. "a-" passes it but fails the second, since its hyphen would run
  // into the closing "-->".
  k(Data.find(u"--") == String::npos, ET_DOUBLE_HYPHEN_IN_COMMENT, u"--", u"-")(Data.back() != u'-',
                                                                              ET_HYPHEN_AT_COMMENT_END, u"-")(
      IsXmlText(Data), ET_INVALID_CHARACTER, Data);
}

void TXmlProcessingInstructionSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  // A "?>" in the data would end the instruction early, so it is reported before the character
  // test.
  TCheck(e, f, c)(IsXmlPITarget(Target), ET_INVALID_PROCESSING_INSTRUCTION, Target)(
      Data.find(u"?>") == String::npos, ET_INVALID_PROCESSING_INSTRUCTION, u"?>")(IsXmlText(Data),
                                                                               ET_INVALID_CHARACTER, Data);
}

void TXmlElementTypeDeclarationSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck k(e, f, c);
  k(IsXmlName(ElementName), ET_INVALID_ELEMENT_NAME_IN_ELEMENT_DECL, ElementName);
  // Runs after a valid name only, because the content check begins by clearing the results and
  // would wipe out the name's error.
  if (k.ok()) CheckContentSpecification(Data, e, f, c);
}

void TXmlAttributeDefinitionSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck k(e, f, c);
  k(IsXmlName(AttributeName), ET_INVALID_ATTRIBUTE_NAME_IN_ATTRIBUTE_DECL, AttributeName)(
      IsXmlName(ElementName), ET_INVALID_ELEMENT_NAME_IN_ATTRIBUTE_DECL, ElementName);
  for (const String& t : Enumeration) {
    // Notation types list notation names, other types list tokens: "10" is allowed in a plain
    // enumeration but not among notations. The loop runs on after a failure, and the first bad
    // token stays recorded.
    if (AttributeType == AS_NOTATION_DATATYPE) k(IsXmlName(t), ET_INVALID_NOTATION_TOKEN_IN_ATTRIBUTE_DECL, t);
    else k(IsXmlNmtoken(t), ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL, t);
  }
  // The scan clears e and f first, so it must not run after an earlier failure.
  if (k.ok()) ScanAttributeValueReferences(DefaultValue, e, f);
}

void TXmlEntityDeclarationSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck k(e, f, c);
  k(IsXmlName(EntityName), ET_INVALID_ENTITY_NAME_IN_ENTITY_DECL, EntityName);
  // A literal value excludes everything that points to an external entity: together with a public
  // id, a system id or a notation name it is an error. An empty value is not reported, with or
  // without such ids.
  if (!EntityValue.empty())
    k(IsXmlEntityValueText(EntityValue), ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL, EntityValue)(
        PublicId.empty() && SystemId.empty() && NotationName.empty(), ET_MISSING_ENTITY_VALUE_IN_ENTITY_DECL);
  k(IsXmlSystemLiteral(SystemId), ET_INVALID_SYSTEM_LITERAL, SystemId)(IsXmlPubidChars(PublicId),
                                                                      ET_INVALID_PUBID_LITERAL, PublicId)(
      NotationName.empty() || IsXmlName(NotationName), ET_INVALID_NOTATION_NAME_IN_ENTITY_DECL, NotationName);
}

void TXmlParameterEntityDeclarationSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck k(e, f, c);
  k(IsXmlName(EntityName), ET_INVALID_ENTITY_NAME_IN_PARAMETER_ENTITY_DECL, EntityName);
  // As for general entities, but without a notation name, which this kind of signal does not test.
  if (!EntityValue.empty())
    k(IsXmlEntityValueText(EntityValue), ET_INVALID_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL, EntityValue)(
        PublicId.empty() && SystemId.empty(), ET_MISSING_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL);
  k(IsXmlSystemLiteral(SystemId), ET_INVALID_SYSTEM_LITERAL, SystemId)(IsXmlPubidChars(PublicId),
                                                                      ET_INVALID_PUBID_LITERAL, PublicId);
}

void TXmlNotationDeclarationSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(IsXmlName(NotationName), ET_INVALID_NOTATION_NAME_IN_NOTATION_DECL, NotationName)(
      IsXmlSystemLiteral(SystemId), ET_INVALID_SYSTEM_LITERAL, SystemId)(IsXmlPubidChars(PublicId),
                                                                        ET_INVALID_PUBID_LITERAL, PublicId);
}

void TXmlExternalPEReferenceSignal::CheckWellformedness(TXmlErrorType& e, String& f, String& c) const {
  TCheck(e, f, c)(IsXmlName(ParameterEntityName), ET_INVALID_PARAMETER_ENTITY_NAME, ParameterEntityName);
}

// ---------------------------------------------------------------------------

void TXmlCustomHandler::SendErrorNotification(TXmlCustomReader* Reader, TXmlErrorType XmlErrorType,
                                              IDomLocator* Location, const String& Code, const String& Clue) {
  // The reader applies its own policy and may throw. Without one, fatal kinds throw the same
  // exception and others are dropped, just as a reader does with reporting switched off.
  if (Reader) {
    Reader->SendErrorNotification(XmlErrorType, Location, Code, Clue);
    return;
  }
  if (IsXmlFatalKind(XmlErrorType)) throw EParserException(u"Signal Processing Exception");
}
