/*
 * Splits XML text into tokens at four levels: a whole document, the inside of a document type
 * declaration, the declarations of a DTD and the content model of one element. A caller asks for
 * one token after another with Next and reads its kind, value, start, end and error from the
 * tokenizer. The first three kinds share a base whose GuardedStep resets those results and runs
 * the Step of the class; the content-model tokenizer does the same work by itself on its own
 * reader. Scanning looks one character ahead, Nxt being the character to come and Cur the one last
 * taken. Markup errors are recorded with a clue to the expected text, and undecodable characters
 * become an error of the token too.
 */
#include "nx/nrtl/base/uRtlXmlTokenizers.h"

#include "nx/nrtl/base/uRtlXmlRules.h"

// Works on whole code points, so names may hold characters from 0x10000 to 0xEFFFF. The surrogate
// range falls in the gap between 0xD7FF and 0xF900 and is refused. UCS4_EOF lies outside all the
// ranges, so loops that read a name while this holds stop at the end of the source without a test
// of their own.
bool IsXmlNameStartCodePoint(uint32_t c) {
  return c == u':' || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// A name may go on with more characters than it may start with: "a-1" is a name, while "-a" and
// "1a" fail on their first character.
bool IsXmlNameCodePoint(uint32_t c) {
  return IsXmlNameStartCodePoint(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

namespace {
inline bool IsWhiteSpace(uint32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }
}  // namespace

bool IsXmlWhiteSpaceCodePoint(uint32_t c) { return IsWhiteSpace(c); }

namespace {
// Must hold exactly the characters below 0x80 that IsXmlNameCodePoint accepts, because
// IsNameCodePoint never asks that function about them. A change to one has to be made in the
// other.
constexpr TAsciiSet kAsciiNameChars(u"-.0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
// IsXmlNameCodePoint and IsXmlNameStartCodePoint, ASCII answered here.
inline bool IsNameCodePoint(uint32_t c) { return c < 0x80 ? kAsciiNameChars.Has(c) : IsXmlNameCodePoint(c); }
// The set above without the hyphen, the full stop and the digits; it has to agree with
// IsXmlNameStartCodePoint below 0x80.
constexpr TAsciiSet kAsciiNameStartChars(u":ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
inline bool IsNameStartCodePoint(uint32_t c) {
  return c < 0x80 ? kAsciiNameStartChars.Has(c) : IsXmlNameStartCodePoint(c);
}
constexpr TAsciiSet kDecimalDigits(u"0123456789");
constexpr TAsciiSet kHexDigits(u"0123456789ABCDEFabcdef");
constexpr TAsciiSet kTextStops(u"&<");
constexpr TAsciiSet kEndTagStops(u" \t\n\r>");
// The size test comes first, since the subtraction would wrap around for a string shorter than t.
bool EndsWith(const String& s, StringView t) { return s.size() >= t.size() && StringView(s).substr(s.size() - t.size()) == t; }
}  // namespace

// ---------------------------------------------------------------------------

TXmlCustomTokenizer::TXmlCustomTokenizer(TXmlSimpleInputSource* InputSource) : fInputSource(InputSource) {
  if (!InputSource) throw EConvertError(u"Input source not specified.");
  // Before the first Next the token is empty. Start and end both name characters that belong to
  // the token, so an empty token has its end one character before its start; the scanners below
  // keep to this.
  fTokenStart = InputSource->CurrentCharInfo();
  fTokenEnd = InputSource->PreviousCharInfo();
}

// fInputSource is taken from fOwnedSource after the move, which needs fOwnedSource to be declared
// before it in the class: members are initialised in the order of declaration.
TXmlCustomTokenizer::TXmlCustomTokenizer(std::unique_ptr<TXmlSimpleInputSource> OwnedSource)
    : fOwnedSource(std::move(OwnedSource)), fInputSource(fOwnedSource.get()) {
  fTokenStart = fInputSource->CurrentCharInfo();
  fTokenEnd = fInputSource->PreviousCharInfo();
}

TXmlCustomTokenizer::~TXmlCustomTokenizer() = default;

// Runs one Step with value, error and clue cleared. When the source raises on a character it
// cannot decode, the token ends at the last character taken and carries ET_INVALID_CHARACTER; its
// kind and value stay as far as Step had got, so a Step that can raise should set the kind early.
void TXmlCustomTokenizer::GuardedStep() {
  fTokenValue.clear();
  fErrorType = ET_NONE;
  fClue.clear();
  try {
    Step();
  } catch (const EConvertError&) {
    fTokenEnd = fInputSource->CurrentCharInfo();
    fErrorType = ET_INVALID_CHARACTER;
  }
}

// Entered with "<!" taken and the first hyphen still ahead. The value is the text between the
// delimiters: "<!--a-b-->" gives "a-b". The caller sets the token's kind beforehand, as the
// document and the DTD tokenizer both come here.
void TXmlCustomTokenizer::ScanComment() {
  const auto& src = *fInputSource;
  Advance();
  if (Nxt() != u'-') {
    fTokenEnd = src.CurrentCharInfo();
    Fail(ET_COMMENT_START_EXPECTED, u"<!--");
    return;
  }
  Advance();
  fTokenStart = src.NextCharInfo();
  for (;;) {
    if (Nxt() == UCS4_EOF) {
      fTokenEnd = src.CurrentCharInfo();
      Fail(ET_UNCLOSED_COMMENT, u"-->");
      return;
    }
    Advance();
    if (Cur() != u'-') {
      Append(Cur());
      continue;
    }
    // This hyphen may begin the closing "-->", so the end is noted before it and the hyphen is
    // held back from the value until the next character is known.
    fTokenEnd = src.PreviousCharInfo();
    Advance();
    if (Cur() == u'-') {
      if (Nxt() == u'>') {
        Advance();
      } else {
        // Two hyphens inside a comment end the token at once, even though the comment goes on; the
        // next token starts right after them.
        fTokenEnd = src.CurrentCharInfo();
        Fail(ET_DOUBLE_HYPHEN_IN_COMMENT, u">");
      }
      return;
    }
    if (Cur() == UCS4_EOF) {
      fTokenEnd = src.PreviousCharInfo();
      Fail(ET_UNCLOSED_COMMENT, u"-->");
      return;
    }
    // The hyphen stood alone, so it is text after all and goes in ahead of the character that
    // followed it.
    Append(u'-');
    Append(Cur());
  }
}

// ---------------------------------------------------------------------------
// Document tokenizer

TXmlDocTokenizer::TXmlDocTokenizer(TXmlSimpleInputSource* InputSource) : TXmlCustomTokenizer(InputSource) {}

// Once the end has been reported, further calls change nothing.
void TXmlDocTokenizer::Next() {
  if (fTokenType == XML_END_OF_SOURCE_TOKEN) return;
  GuardedStep();
}

void TXmlDocTokenizer::Step() {
  const auto& src = *fInputSource;
  fTokenStart = src.NextCharInfo();
  // Text that starts with a character read soundly is one run (a character that could
  // not be decoded is reached the careful way below, leaving the token's kind as it was).
  const uint32_t first = Nxt();
  // Both UCS4_EOF and the mark of an undecodable character lie above 0x10FFFF, so neither is taken
  // for text here. The run ends before "&" or "<", which begins the next token.
  if (first != u'<' && first != u'&' && first <= 0x10FFFF) {
    fTokenType = XML_PCDATA_TOKEN;
    TakeRun(kTextStops);
    fTokenEnd = src.CurrentCharInfo();
    return;
  }
  // A tag of plain ASCII characters, read in one step.
  if (first == u'<') {
    // When TakeEndTag or TakeStartTag declines, it must leave the reading position and fTokenValue
    // untouched, as the careful way below starts again from the "<".
    if (fInputSource->TakeEndTag(fTokenValue, fTokenStart, fTokenEnd)) {
      fTokenType = XML_END_TAG_TOKEN;
      return;
    }
    bool empty;
    if (fInputSource->TakeStartTag(fTokenValue, fTokenStart, fTokenEnd, empty)) {
      fTokenType = empty ? XML_EMPTY_ELEMENT_TAG_TOKEN : XML_START_TAG_TOKEN;
      return;
    }
  }
  Advance();  // raises when the character could not be decoded
  uint32_t c = Cur();
  if (c == UCS4_EOF) {
    fTokenEnd = src.CurrentCharInfo();
    fTokenType = XML_END_OF_SOURCE_TOKEN;
    return;
  }
  if (c == u'&') {
    if (Nxt() == u'#') {
      Advance();
      // Only a small "x" marks a hexadecimal reference. "&#x41;" gives the value "41"; "&#X41;"
      // counts as decimal, finds no digit and fails for want of the semicolon.
      bool hex = Nxt() == u'x';
      if (hex) {
        fTokenType = XML_CHAR_REF_HEX_TOKEN;
        Advance();
      } else {
        fTokenType = XML_CHAR_REF_DEC_TOKEN;
      }
      fTokenStart = src.NextCharInfo();
      fInputSource->TakeAsciiRun(hex ? kHexDigits : kDecimalDigits, fTokenValue);
      fTokenEnd = src.CurrentCharInfo();
      if (Nxt() == u';') Advance();
      else Fail(ET_UNCLOSED_CHAR_REF, u";");
      return;
    }
    fTokenType = XML_ENTITY_REF_TOKEN;
    fTokenStart = src.NextCharInfo();
    // The first character is tested apart because the run below also takes digits, hyphens and
    // full stops: "&a1;" gives "a1", while "&1;" is a missing name.
    if (!IsNameStartCodePoint(Nxt())) {
      fTokenEnd = src.CurrentCharInfo();
      Fail(ET_MISSING_ENTITY_NAME);
      return;
    }
    // The ASCII name characters in one step, any others one by one.
    fInputSource->TakeAsciiRun(kAsciiNameChars, fTokenValue);
    // Also picks up ASCII characters that come after a non-ASCII one, where the run above had to
    // stop.
    while (IsNameCodePoint(Nxt())) {
      Advance();
      Append(Cur());
    }
    fTokenEnd = src.CurrentCharInfo();
    if (Nxt() == u';') Advance();
    else Fail(ET_UNCLOSED_ENTITY_REF, u";");
    return;
  }
  if (c == u'<') {
    uint32_t n = Nxt();
    if (n == u'!') {
      Advance();
      n = Nxt();
      if (n == u'-') {
        fTokenType = XML_COMMENT_TOKEN;
        ScanComment();
        return;
      }
      if (n == u'[') {
        fTokenType = XML_CDATA_TOKEN;
        Advance();
        for (char16_t ch : StringView(u"CDATA[")) {
          Advance();
          // The character that differs has already been taken, so it belongs to the failed token
          // and the next token starts after it.
          if (Cur() != ch) {
            fTokenEnd = src.CurrentCharInfo();
            Fail(ET_CDATA_START_EXPECTED, u"<![CDATA[");
            return;
          }
        }
        fTokenStart = src.NextCharInfo();
        for (;;) {
          if (Nxt() == UCS4_EOF) {
            fTokenEnd = src.CurrentCharInfo();
            Fail(ET_UNCLOSED_CDATA_SECTION, u"]]>");
            return;
          }
          Advance();
          // Only the last two brackets before ">" close the section. In "a]]]>" the first bracket
          // is pushed out into the value as the third is reached, and "before" moves up to it, so
          // the value is "a]" and the token ends at that bracket.
          if (Cur() == u']' && Nxt() == u']') {
            TUtilsUCS4CharData before = src.PreviousCharInfo();
            Advance();
            while (Nxt() == u']') {
              Append(u']');
              before = src.PreviousCharInfo();
              Advance();
            }
            if (Nxt() == u'>') {
              fTokenEnd = before;
              Advance();
              return;
            }
            // No ">" followed, so the two brackets held back are text, as in "a]]b".
            Append(u']');
            Append(u']');
            continue;
          }
          Append(Cur());
        }
      }
      // Likely slips for "<![CDATA[" get that clue rather than the one for a comment. Only "<!"
      // has been taken, so the next token starts at the character looked at.
      if (n == u'C' || n == u'c' || n == u']') {
        fTokenType = XML_CDATA_TOKEN;
        fTokenEnd = src.CurrentCharInfo();
        Fail(ET_CDATA_START_EXPECTED, u"<![CDATA[");
        return;
      }
      if (n == u'D') {
        fTokenType = XML_DOCTYPE_TOKEN;
        Advance();
        for (char16_t ch : StringView(u"OCTYPE")) {
          Advance();
          if (Cur() != ch) {
            fTokenEnd = src.CurrentCharInfo();
            Fail(ET_DOCTYPE_START_EXPECTED, u"<!DOCTYPE");
            return;
          }
        }
        // The value starts straight after the keyword, white space included;
        // TXmlDoctypeDeclTokenizer expects its text to begin with that white space.
        fTokenStart = src.NextCharInfo();
        ScanDoctype();
        return;
      }
      if (n == u'O' || n == u'o' || n == u'd') {
        fTokenType = XML_DOCTYPE_TOKEN;
        fTokenEnd = src.CurrentCharInfo();
        Fail(ET_DOCTYPE_START_EXPECTED, u"<!DOCTYPE");
        return;
      }
      fTokenType = XML_COMMENT_TOKEN;
      fTokenEnd = src.CurrentCharInfo();
      Fail(ET_COMMENT_START_EXPECTED, u"<!--");
      return;
    }
    // Reached when TakeEndTag declined. The value is whatever stands before white space or ">",
    // not tested as a name here; white space after it is passed over and is not part of the token.
    if (n == u'/') {
      fTokenType = XML_END_TAG_TOKEN;
      Advance();
      fTokenStart = src.NextCharInfo();
      TakeRun(kEndTagStops);
      fTokenEnd = src.CurrentCharInfo();
      while (IsWhiteSpace(Nxt())) Advance();
      if (Nxt() == u'>') Advance();
      else Fail(ET_UNCLOSED_ELEMENT, u">");
      return;
    }
    // "<>" is taken whole, so that scanning goes on behind it.
    if (n == u'>') {
      fTokenEnd = src.CurrentCharInfo();
      Advance();
      fTokenType = XML_START_TAG_TOKEN;
      Fail(ET_MISSING_ELEMENT_NAME);
      return;
    }
    if (n == u'?') {
      fTokenType = XML_PI_TOKEN;
      Advance();
      fTokenStart = src.NextCharInfo();
      for (;;) {
        Advance();
        if (Cur() == UCS4_EOF) {
          fTokenEnd = src.PreviousCharInfo();
          Fail(ET_UNCLOSED_PROCESSING_INSTRUCTION, u"?");
          return;
        }
        if (Cur() == u'?' && Nxt() == u'>') {
          fTokenEnd = src.PreviousCharInfo();
          Advance();
          return;
        }
        Append(Cur());
      }
    }
    if (n == UCS4_EOF) {
      fTokenEnd = src.CurrentCharInfo();
      fTokenType = XML_START_TAG_TOKEN;
      Fail(ET_MISSING_ELEMENT_NAME);
      return;
    }
    // A tag: up to "/" or ">" outside quoted values; a value still open at the end is
    // told. Its first character is neither of them, so the run takes it (one that
    // could not be decoded is reached here, the token's start left at the "<").
    uint32_t openQuote = 0;
    if (n > 0x10FFFF) Advance();  // raises
    fTokenStart = src.NextCharInfo();
    fInputSource->TakeTagRun(fTokenValue, openQuote);
    fTokenEnd = src.CurrentCharInfo();
    // The slash has to be followed by ">" at once. "<a/b>" gives the empty-element tag "a" with an
    // error, and "b" begins the next token.
    if (Nxt() == u'/') {
      fTokenType = XML_EMPTY_ELEMENT_TAG_TOKEN;
      Advance();
      if (Nxt() == u'>') Advance();
      else Fail(ET_UNCLOSED_ELEMENT, u">");
    } else if (Nxt() == u'>') {
      fTokenType = XML_START_TAG_TOKEN;
      Advance();
    } else {
      // The source ended inside the tag. The clue names all that is needed to close it, the open
      // quotation mark first.
      fTokenType = XML_START_TAG_TOKEN;
      Fail(ET_UNCLOSED_ELEMENT, openQuote == u'\'' ? u"'>" : openQuote == u'"' ? u"\">" : u">");
    }
    return;
  }
}

// Collects the declaration up to the ">" that closes it, without judging its parts. A ">" counts
// as the close only outside quotes, outside the internal subset and outside comments and
// instructions within that subset.
void TXmlDocTokenizer::ScanDoctype() {
  const auto& src = *fInputSource;
  bool inQuot = false, inApos = false, inSubset = false;
  // The end of the comment or instruction being read, or empty. While it is set, characters are
  // only collected, so the apostrophe in "<!-- it's -->" opens no quoted value and a "]" there
  // does not end the subset.
  StringView awaited;
  // How much of a comment or instruction opening has been seen in the subset. "<!--" goes 1, 2, 3
  // and then sets awaited; "<?" sets it from 1. Any other character puts it back to 0.
  int markup = 0;  // 1 "<", 2 "<!", 3 "<!-"
  for (;;) {
    Advance();
    uint32_t c = Cur();
    if (c == UCS4_EOF) {
      fTokenEnd = src.CurrentCharInfo();
      Fail(ET_UNCLOSED_DOCTYPE, u"]>");
      return;
    }
    // Tested before the character is appended, which keeps the closing ">" out of the value.
    if (c == u'>' && !inQuot && !inApos && !inSubset && awaited.empty()) {
      fTokenEnd = src.PreviousCharInfo();
      return;
    }
    Append(c);
    if (!awaited.empty()) {
      if (EndsWith(fTokenValue, awaited)) awaited = {};
      continue;
    }
    if (c == u'\'' && !inQuot) inApos = !inApos;
    else if (c == u'"' && !inApos) inQuot = !inQuot;
    if (inQuot || inApos) continue;
    if (inSubset) {
      if (c == u'<') markup = 1;
      else if (c == u'!' && markup == 1) markup = 2;
      else if (c == u'?' && markup == 1) awaited = u"?>", markup = 0;
      else if (c == u'-' && markup == 2) markup = 3;
      else if (c == u'-' && markup == 3) awaited = u"-->", markup = 0;
      else markup = 0;
    }
    if (c == u'[') inSubset = true;
    else if (c == u']') inSubset = false;
  }
}

// ---------------------------------------------------------------------------
// Document type declaration tokenizer

TXmlDoctypeDeclTokenizer::TXmlDoctypeDeclTokenizer(const String& S, const String& DocumentUri,
                                                   Int64 InitialByteCount, Int64 InitialCharCount,
                                                   Int64 InitialCharsInLine, Int64 InitialTabsInLine,
                                                   Int64 InitialLine)
    : TXmlCustomTokenizer(std::make_unique<TXmlSimpleInputSource>(
          S, String(), DocumentUri, 4096, InitialByteCount, InitialCharCount, InitialCharsInLine,
          InitialTabsInLine, InitialCharsInLine < 0 ? InitialLine - 1 : InitialLine)) {}

TXmlDoctypeDeclTokenizer::~TXmlDoctypeDeclTokenizer() = default;

void TXmlDoctypeDeclTokenizer::SkipS() {
  while (IsXmlWhiteSpaceCodePoint(Nxt())) Advance();
}

// Reads white space and a quoted literal, leaving the quotes out of the value. The kind is set
// first, so a failed literal still moves the tokenizer on to the next part of the declaration.
// Returns false with the error recorded when the white space or a quotation mark is missing.
bool TXmlDoctypeDeclTokenizer::Literal(TXmlDoctypeDeclTokenType type) {
  const auto& src = *fInputSource;
  fTokenType = type;
  Advance();
  if (!IsXmlWhiteSpaceCodePoint(Cur())) {
    Fail(ET_MISSING_WHITE_SPACE, u" ");
    return false;
  }
  SkipS();
  Advance();
  uint32_t q = Cur();
  if (q != u'"' && q != u'\'') {
    Fail(ET_QUOTATION_MARK_EXPECTED, u"\"");
    return false;
  }
  fTokenStart = src.NextCharInfo();
  // Only the mark that opened the literal closes it, so the other kind may stand inside.
  while (Nxt() != q && Nxt() != UCS4_EOF) {
    Advance();
    Append(Cur());
  }
  fTokenEnd = src.CurrentCharInfo();
  if (Nxt() == q) {
    Advance();
    return true;
  }
  Fail(ET_QUOTATION_MARK_EXPECTED, String(1, static_cast<char16_t>(q)));
  return false;
}

// Takes the internal subset as one token, without the brackets. A "]" closes it only outside
// quotes, comments and instructions, so an entity value such as "a]b" does not cut it short.
void TXmlDoctypeDeclTokenizer::IntSubset() {
  const auto& src = *fInputSource;
  fTokenType = DOCTYPE_INTSUBSET_TOKEN;
  Advance();  // "["
  fTokenStart = src.NextCharInfo();
  bool inQuot = false, inApos = false, inComment = false, inPI = false;
  // Size of the value just after "<!--". The closing hyphens must both come after it: "<!--->" has
  // size 5 with the body at 4, less than the 6 needed, so the hyphens of the opening are not
  // counted as part of the close.
  size_t commentBody = 0;
  for (;;) {
    if (Nxt() == UCS4_EOF) {
      fTokenEnd = src.CurrentCharInfo();
      Fail(ET_RIGHT_SQUARE_BRACKET_EXPECTED, u"]");
      return;
    }
    Advance();
    uint32_t c = Cur();
    if (inComment) {
      Append(c);
      if (fTokenValue.size() >= commentBody + 2 && EndsWith(fTokenValue, u"--")) {
        if (Nxt() != u'>') {
          fTokenEnd = src.CurrentCharInfo();
          Fail(ET_UNCLOSED_COMMENT, u"-->");
          return;
        }
        Advance();
        Append(Cur());
        inComment = false;
      }
    } else if (inPI) {
      Append(c);
      if (EndsWith(fTokenValue, u"?>")) inPI = false;
    } else if (inQuot || inApos) {
      Append(c);
      if ((inQuot && c == u'"') || (inApos && c == u'\'')) inQuot = inApos = false;
    } else {
      if (c == u']') {
        fTokenEnd = src.PreviousCharInfo();
        return;
      }
      Append(c);
      if (c == u'"') inQuot = true;
      else if (c == u'\'') inApos = true;
      else if (EndsWith(fTokenValue, u"<!--")) inComment = true, commentBody = fTokenValue.size();
      else if (EndsWith(fTokenValue, u"<?")) inPI = true;
    }
  }
}

// Needs no test for the end: Step does nothing there, and GuardedStep has cleared the value and
// error of the last token.
void TXmlDoctypeDeclTokenizer::Next() {
  GuardedStep();
}

void TXmlDoctypeDeclTokenizer::Step() {
  const auto& src = *fInputSource;
  // The kind of the last token is the state that decides what may follow. The text of a
  // declaration with name r, PUBLIC "p" "s" and [x] gives the name "r", the public identifier "p",
  // the system identifier "s", the subset "x" and then the end.
  switch (fTokenType) {
    case DOCTYPE_START_OF_SOURCE_TOKEN:
      fTokenType = DOCTYPE_NAME_TOKEN;
      Advance();
      if (!IsXmlWhiteSpaceCodePoint(Cur())) Fail(ET_MISSING_WHITE_SPACE, u" ");
      SkipS();
      fTokenStart = src.NextCharInfo();
      fTokenEnd = src.CurrentCharInfo();
      // The name is cut at white space, "[", ">" or the end and is not checked here for being a
      // sound name.
      while (!IsXmlWhiteSpaceCodePoint(Nxt()) && Nxt() != u'[' && Nxt() != u'>' && Nxt() != UCS4_EOF) {
        Advance();
        Append(Cur());
        fTokenEnd = src.CurrentCharInfo();
      }
      return;
    case DOCTYPE_NAME_TOKEN: {
      SkipS();
      uint32_t n = Nxt();
      fTokenStart = src.NextCharInfo();
      if (n == u'P' || n == u'S') {
        Advance();
        StringView rest = n == u'P' ? u"UBLIC" : u"YSTEM";
        for (char16_t ch : rest) {
          Advance();
          if (Cur() != ch) {
            fTokenEnd = src.CurrentCharInfo();
            if (n == u'P') Fail(ET_PUBLIC_KEYWORD_EXPECTED, u"PUBLIC");
            else Fail(ET_SYSTEM_KEYWORD_EXPECTED, u"SYSTEM");
            return;
          }
        }
        Literal(n == u'P' ? DOCTYPE_PUBID_TOKEN : DOCTYPE_SYSID_TOKEN);
      } else if (n == u'[') {
        IntSubset();
      } else if (n == UCS4_EOF) {
        fTokenType = DOCTYPE_END_OF_SOURCE_TOKEN;
      } else {
        // The kind stays DOCTYPE_NAME_TOKEN, so the next call looks again from the character after
        // this one. Taking a character each time makes sure that a reader told to go on reaches
        // the end.
        Advance();
        fTokenEnd = src.CurrentCharInfo();
        Fail(ET_SYSTEM_KEYWORD_EXPECTED, u"SYSTEM");
      }
      return;
    }
    case DOCTYPE_PUBID_TOKEN:
      // A public identifier has to be followed by white space and a system literal; there is no
      // keyword between them.
      Literal(DOCTYPE_SYSID_TOKEN);
      return;
    case DOCTYPE_SYSID_TOKEN:
      SkipS();
      if (Nxt() == u'[') {
        IntSubset();
      } else if (Nxt() == UCS4_EOF) {
        fTokenType = DOCTYPE_END_OF_SOURCE_TOKEN;
      } else {
        Advance();
        fTokenStart = fTokenEnd = src.CurrentCharInfo();
        Fail(ET_LEFT_SQUARE_BRACKET_EXPECTED, u"[");
      }
      return;
    // After the "]" nothing but white space may come before the end; anything else is reported one
    // character at a time.
    case DOCTYPE_INTSUBSET_TOKEN:
      SkipS();
      Advance();
      fTokenStart = fTokenEnd = src.CurrentCharInfo();
      if (Cur() == UCS4_EOF) fTokenType = DOCTYPE_END_OF_SOURCE_TOKEN;
      else Fail(ET_UNCLOSED_DOCTYPE);
      return;
    case DOCTYPE_END_OF_SOURCE_TOKEN:
      return;
  }
}

// ---------------------------------------------------------------------------
// DTD detail tokenizer

TXmlDtdDetailTokenizer::TXmlDtdDetailTokenizer(TXmlSimpleInputSource* InputSource, bool AIsPERefInDeclSep)
    : TXmlCustomTokenizer(InputSource), fIsPERefInDeclSep(AIsPERefInDeclSep) {}

namespace {
// The question mark ends the target of an instruction, but elsewhere it stays in the word, so that
// "a?" in a content model is one token.
bool IsDtdDelimiter(uint32_t c, bool withQuestionMark) {
  switch (c) {
    case u'"': case u'%': case u'\'': case u'(': case u')': case u',': case u'<': case u'>':
    case u'[': case u']': case u'|':
      return true;
    case u'?':
      return withQuestionMark;
    default:
      return false;
  }
}
}  // namespace

void TXmlDtdDetailTokenizer::Next() {
  if (fTokenType == DTD_DETAIL_END_OF_SOURCE_TOKEN) {
    // An error found at the end (an instruction left open) went with the token that
    // reached it; asking again gives the plain end, so that a reader told to go on stops.
    fErrorType = ET_NONE;
    fClue.clear();
    return;
  }
  GuardedStep();
}

// Takes one character and chooses the token by it. White space is a token of its own. fInPI
// carries over between calls: "<?t x y?>" gives the target "t", the white space and then the
// content "x y", with "?>" taken along with the content.
void TXmlDtdDetailTokenizer::Step() {
  const auto& src = *fInputSource;
  // Stands until a branch knows better, so markup that is not recognised and a first character
  // that cannot be decoded both come out as invalid markup.
  fTokenType = DTD_DETAIL_INVALID_MARKUP_TOKEN;
  fTokenStart = src.NextCharInfo();
  Advance();
  uint32_t c = Cur();
  auto done = [&] { fTokenEnd = src.CurrentCharInfo(); };
  auto wsRun = [&] {
    fTokenType = DTD_DETAIL_WHITESPACE_TOKEN;
    Append(c);
    while (IsXmlWhiteSpaceCodePoint(Nxt())) {
      Advance();
      Append(Cur());
    }
    done();
  };
  if (fInPI) {
    if (c == UCS4_EOF) {
      fTokenType = DTD_DETAIL_END_OF_SOURCE_TOKEN;
      done();
      Fail(ET_UNCLOSED_PROCESSING_INSTRUCTION, u"?");
      fInPI = false;
      return;
    }
    if (IsXmlWhiteSpaceCodePoint(c)) return wsRun();
    fTokenType = DTD_DETAIL_PI_CONTENT_TOKEN;
    for (;;) {
      // Tested on the character already taken, so "<?t?>" still gives a content token, an empty
      // one, and fInPI is put back.
      if (c == u'?' && Nxt() == u'>') {
        fTokenEnd = src.PreviousCharInfo();
        Advance();
        fInPI = false;
        return;
      }
      if (c == UCS4_EOF) {
        fTokenEnd = src.PreviousCharInfo();
        Fail(ET_UNCLOSED_PROCESSING_INSTRUCTION, u"?");
        fInPI = false;
        return;
      }
      Append(c);
      Advance();
      c = Cur();
    }
  }
  // Unlike the doctype literals, the value keeps its quotation marks.
  if (c == u'"' || c == u'\'') {
    fTokenType = DTD_DETAIL_QUOTED_STRING_TOKEN;
    Append(c);
    while (Nxt() != c && Nxt() != UCS4_EOF) {
      Advance();
      Append(Cur());
    }
    if (Nxt() == c) {
      Advance();
      Append(c);
    } else {
      Fail(ET_QUOTATION_MARK_EXPECTED, String(1, static_cast<char16_t>(c)));
    }
    return done();
  }
  if (c == u'(' || c == u',' || c == u'|') {
    fTokenType = DTD_DETAIL_OPERATOR_TOKEN;
    Append(c);
    return done();
  }
  if (c == u')') {
    fTokenType = DTD_DETAIL_OPERATOR_TOKEN;
    Append(c);
    // The frequency sign belongs to the bracket: "(a|b)*" comes out as "(", "a", "|", "b" and
    // ")*".
    if (Nxt() == u'?' || Nxt() == u'*' || Nxt() == u'+') {
      Advance();
      Append(Cur());
    }
    return done();
  }
  if (c == u'<') {
    if (Nxt() == u'!') {
      Advance();
      uint32_t n = Nxt();
      // Compares each character before taking it, so the one that differs is left for the next
      // token. The kind is set first, and a misspelt keyword is therefore still reported as the
      // declaration it resembles.
      auto keyword = [&](TXmlDtdDetailTokenType type, StringView word, TXmlErrorType err, const char16_t* clue) {
        fTokenType = type;
        for (char16_t ch : word) {
          if (Nxt() != ch) {
            done();
            Fail(err, clue);
            return;
          }
          Advance();
        }
        done();
      };
      if (n == u'-') {
        fTokenType = DTD_DETAIL_COMMENT_TOKEN;
        ScanComment();
        return;
      }
      if (n == u'A')
        return keyword(DTD_DETAIL_ATTLIST_DECL_START_TOKEN, u"ATTLIST", ET_ATTLIST_DECL_START_EXPECTED, u"<!ATTLIST");
      if (n == u'E') {
        // ELEMENT and ENTITY share their first letter, so it is taken here and the second one
        // decides; the words passed on lack the "E".
        Advance();
        if (Nxt() == u'L')
          return keyword(DTD_DETAIL_ELEMENT_DECL_START_TOKEN, u"LEMENT", ET_ELEMENT_DECL_START_EXPECTED,
                         u"<!ELEMENT");
        if (Nxt() == u'N')
          return keyword(DTD_DETAIL_ENTITY_DECL_START_TOKEN, u"NTITY", ET_ENTITY_DECL_START_EXPECTED, u"<!ENTITY");
        done();
        return Fail(ET_INVALID_MARKUP_DECL);
      }
      if (n == u'N')
        return keyword(DTD_DETAIL_NOTATION_DECL_START_TOKEN, u"NOTATION", ET_NOTATION_DECL_START_EXPECTED,
                       u"<!NOTATION");
      if (n == u'[') {
        Advance();
        fTokenType = DTD_DETAIL_COND_SECT_START_TOKEN;
        return done();
      }
      done();
      return Fail(ET_INVALID_MARKUP_DECL);
    }
    if (Nxt() == u'?') {
      Advance();
      fTokenType = DTD_DETAIL_PI_TARGET_TOKEN;
      fTokenStart = src.NextCharInfo();
      while (Nxt() != UCS4_EOF && !IsXmlWhiteSpaceCodePoint(Nxt()) && !IsDtdDelimiter(Nxt(), true)) {
        Advance();
        Append(Cur());
      }
      fInPI = true;
      return done();
    }
    done();
    return Fail(ET_INVALID_MARKUP_DECL, u"<!");
  }
  if (c == u'>') {
    fTokenType = DTD_DETAIL_DECL_END_TOKEN;
    return done();
  }
  if (c == u'[') {
    fTokenType = DTD_DETAIL_COND_SECT_OPENER_TOKEN;
    return done();
  }
  if (c == u']') {
    fTokenType = DTD_DETAIL_COND_SECT_END_TOKEN;
    // "]]>" is one token. A bracket without the rest fails, with as many brackets taken as were
    // there.
    if (Nxt() == u']') {
      Advance();
      if (Nxt() == u'>') {
        Advance();
        return done();
      }
    }
    done();
    return Fail(ET_INVALID_CHARACTER, u"]]>");
  }
  if (c == UCS4_EOF) {
    fTokenType = DTD_DETAIL_END_OF_SOURCE_TOKEN;
    return done();
  }
  if (IsXmlWhiteSpaceCodePoint(c)) return wsRun();
  fTokenType = c == u'%' ? DTD_DETAIL_KEYWORD_TOKEN : DTD_DETAIL_UNQUOTED_STRING_TOKEN;
  Append(c);
  // A semicolon ends the word and belongs to it, so "%a;b" gives "%a;" and then "b". A "%"
  // followed by white space, as in a parameter entity declaration, is a token by itself.
  while (c != u';' && Nxt() != UCS4_EOF && !IsXmlWhiteSpaceCodePoint(Nxt()) && !IsDtdDelimiter(Nxt(), false)) {
    Advance();
    c = Cur();
    Append(c);
  }
  done();
}

// Passes over the content of an ignored section up to its own "]]>", collecting no value. Nested
// sections are counted: in "a<![b]]>c]]>" the depth goes to 1 and back to 0 at the first "]]>",
// and the second ends the search. It does not go through GuardedStep, so it clears the value and
// catches the decoding error itself.
void TXmlDtdDetailTokenizer::NextEndOfIgnoredCondSect() {
  const auto& src = *fInputSource;
  fTokenValue.clear();
  Fail(ET_NONE);
  fTokenStart = src.NextCharInfo();
  int depth = 0;
  try {
    for (;;) {
      Advance();
      uint32_t c = Cur();
      if (c == UCS4_EOF) {
        // No error is recorded for a section left open; the caller has to tell it by this kind.
        fTokenType = DTD_DETAIL_END_OF_SOURCE_TOKEN;
        fTokenEnd = src.CurrentCharInfo();
        return;
      }
      if (c == u'<' && Nxt() == u'!') {
        Advance();
        if (Nxt() == u'[') {
          Advance();
          ++depth;
        }
      } else if (c == u']' && Nxt() == u']') {
        Advance();
        while (Nxt() == u']') Advance();
        if (Nxt() == u'>') {
          Advance();
          if (depth == 0) {
            fTokenType = DTD_DETAIL_COND_SECT_END_TOKEN;
            fTokenEnd = src.CurrentCharInfo();
            return;
          }
          --depth;
        }
      }
    }
  } catch (const EConvertError&) {
    fTokenEnd = src.CurrentCharInfo();
    fErrorType = ET_INVALID_CHARACTER;
  }
}

// ---------------------------------------------------------------------------
// Element content-model tokenizer

TXmlElementCMTokenizer::TXmlElementCMTokenizer(const String& S)
    : fReader(std::make_unique<TXmlSimpleInputSource>(S, String(), String(), 4096)) {}

TXmlElementCMTokenizer::~TXmlElementCMTokenizer() = default;

// Passes over white space and gives one token of a content model. Frequency signs are tokens of
// their own here: "(a|b)*" ends with ")" and then "*". A character that cannot be decoded leaves
// the kind of the token as it was and sets the error.
void TXmlElementCMTokenizer::Next() {
  if (fTokenType == DTD_ECM_END_OF_SOURCE_TOKEN) return;
  fTokenValue.clear();
  fErrorType = ET_NONE;
  fClue.clear();
  auto& r = *fReader;
  try {
    while (IsXmlWhiteSpaceCodePoint(r.NextChar())) r.Next();
    r.Next();
    uint32_t c = r.CurrentChar();
    switch (c) {
      case u'#':
        fTokenType = DTD_ECM_PCDATA_KEYWORD_TOKEN;
        fTokenValue = u"#";
        for (char16_t ch : StringView(u"PCDATA")) {
          if (r.NextChar() == ch) {
            r.Next();
            fTokenValue.push_back(ch);
          } else {
            fErrorType = ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL;
            fClue = u"#PCDATA";
          }
        }
        return;
      case u'(':
        fTokenType = DTD_ECM_OPENING_BRACKET_TOKEN;
        // From the first bracket on, ANY and EMPTY are ordinary element names: "ANY" alone is the
        // keyword, while "(ANY)" holds a name.
        fBracketFound = true;
        break;
      case u')':
        fTokenType = DTD_ECM_CLOSING_BRACKET_TOKEN;
        break;
      case u'*': case u'+': case u'?':
        fTokenType = DTD_ECM_FREQUENCY_TOKEN;
        break;
      case u',': case u'|':
        fTokenType = DTD_ECM_SEPARATOR_TOKEN;
        break;
      case UCS4_EOF:
        fTokenType = DTD_ECM_END_OF_SOURCE_TOKEN;
        return;
      default:
        if (IsXmlNameStartCodePoint(c)) {
          fTokenType = DTD_ECM_NAME_TOKEN;
          AppendCodePoint(fTokenValue, c);
          while (IsXmlNameCodePoint(r.NextChar())) {
            r.Next();
            AppendCodePoint(fTokenValue, r.CurrentChar());
          }
          if (!fBracketFound && fTokenValue == u"ANY") fTokenType = DTD_ECM_ANY_KEYWORD_TOKEN;
          else if (!fBracketFound && fTokenValue == u"EMPTY") fTokenType = DTD_ECM_EMPTY_KEYWORD_TOKEN;
          return;
        }
        // The character has been taken and is added to the value below, so the next call goes on
        // behind it.
        fTokenType = DTD_ECM_INVALID_MARKUP_TOKEN;
        fErrorType = ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL;
        break;
    }
    // Reached by the tokens of a single character; names, #PCDATA and the end have returned
    // before.
    AppendCodePoint(fTokenValue, c);
  } catch (const EConvertError&) {
    fErrorType = ET_INVALID_CHARACTER;
  }
}
