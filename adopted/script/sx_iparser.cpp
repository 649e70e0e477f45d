/*
 * Scans script text into identifiers, numbers, strings and punctuation, under settings for
 * comments, quotes, hex prefix and line ends. SetText loads the text and resets the position,
 * after which each reader tries to take one token at FPosition and returns an empty string if
 * there is none. Positions are 1-based; FLastPosition marks where the current token starts and is
 * set by the skipping code. With FUseY set before SetText, a table of line starts lets positions
 * be converted to line and column and back.
 */
#include "adopted/script/sx_iparser.h"

#include <algorithm>

namespace {

bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigitChar(char16_t c) {
  return IsDigitChar(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
bool IsEOLChar(char16_t c) { return c == 10 || c == 13; }
bool IsPunctuation(char16_t c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}
// Control characters other than tab end a string.
bool IsStringTerminator(char16_t c) { return c <= 31 && c != 9; }

// "(*,*)" splits into "(*" and "*)". Without a comma the whole value is the opening mark and the
// closing one is empty; text after a second comma is ignored.
void SplitCommentBlock(const String& AValue, String& AOpen, String& AClose) {
  size_t comma = AValue.find(u',');
  AOpen = AValue.substr(0, comma);
  AClose.clear();
  if (comma != String::npos) {
    size_t next = AValue.find(u',', comma + 1);
    AClose = AValue.substr(comma + 1, next == String::npos ? String::npos : next - comma - 1);
  }
}

// A character code of a "#" piece or "\x" escape: the digits as a 32-bit integer (the
// conversion error past it), low 16 bits kept.
char16_t CodeCharacter(const String& ANumberText) { return static_cast<char16_t>(StrToInt(ANumberText) & 0xFFFF); }

}  // namespace

TsxParser::TsxParser() : FKeywords(std::make_unique<TStringList>()) {
  FKeywords->SetSorted(true);
  Clear();
}

void TsxParser::Clear() {
  FKeywords->Clear();
  FSpecStrChar = false;
  FCommentLine1 = u"//";
  // The block marks go through their setters so that the split halves stay in step with the full
  // value. The loaded text and position are left alone.
  SetCommentBlock1(u"{,}");
  SetCommentBlock2(u"(*,*)");
  FHexSequence = u"$";
  ConstructCharset(u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
  FSkiPChar.clear();
  FSkipEOL = true;
  FStringQuotes = u"'";
  FSkipSpace = true;
}

void TsxParser::SetCommentBlock1(const String& Value) {
  FCommentBlock1 = Value;
  SplitCommentBlock(Value, FCommentBlock11, FCommentBlock12);
}

void TsxParser::SetCommentBlock2(const String& Value) {
  FCommentBlock2 = Value;
  SplitCommentBlock(Value, FCommentBlock21, FCommentBlock22);
}

void TsxParser::ConstructCharset(const String& s) {
  // The old set is cleared first, so a call replaces the identifier characters instead of adding
  // to them.
  FIdentifierCharset.reset();
  for (char16_t c : s) FIdentifierCharset.set(c & 0xFF);
}

void TsxParser::SetText(const String& Value) {
  // The extra NUL gives lookahead a character to see just past the text, and digit loops stop on
  // it without a bounds check. FSize does not count it.
  FText = Value + u'\0';
  FSize = static_cast<Integer>(Value.size());
  FPosition = FLastPosition = 1;
  if (!FUseY) return;
  // Each entry is the position just before a line's first character: "ab\ncd" gives 0 and 3, the
  // second being the line feed itself. GetXYPosition and GetPlainPosition rely on this form.
  FYList.assign(1, 0);
  for (Integer i = 0; i < FSize; ++i)
    if (Value[static_cast<size_t>(i)] == u'\n') FYList.push_back(i + 1);
}

void TsxParser::SetPosition(Integer Value) { FPosition = FLastPosition = Value; }

bool TsxParser::At(Integer APos, const String& AText) const {
  // An empty mark never matches, so unset comment or hex marks are simply not found.
  if (AText.empty() || APos < 1 || APos > FSize) return false;
  return FText.compare(static_cast<size_t>(APos - 1), AText.size(), AText) == 0;
}

// With FSkipEOL off, a carriage return stops the skipping, which leaves it for GetEOL to find.
bool TsxParser::IsSpace(char16_t c) const { return c <= 32 && (FSkipEOL || c != 13); }

String TsxParser::Slice(Integer AFrom, Integer ATo) const {
  // The range is half-open: Slice(2, 4) of "abcd" is "bc". Clamping to FSize + 1 keeps the closing
  // NUL out, and a reversed range gives empty text.
  AFrom = std::clamp<Integer>(AFrom, 1, FSize + 1);
  ATo = std::clamp<Integer>(ATo, AFrom, FSize + 1);
  return FText.substr(static_cast<size_t>(AFrom - 1), static_cast<size_t>(ATo - AFrom));
}

// Skipping is one loop: a continuation character asks for the line end that follows
// it to be skipped once the white space and comments after it are passed (the count
// of such requests replaces the nested skipping, so a run of continuation characters
// cannot exhaust the stack).
void TsxParser::SkipToStableAndLineEnds() {
  Integer pendingLineEnds = 0;
  for (;;) {
    while (FPosition <= FSize && IsSpace(Ch(FPosition))) ++FPosition;
    if (FPosition <= FSize && !FSkiPChar.empty() && Ch(FPosition) == FSkiPChar[0]) {
      ++FPosition;
      ++pendingLineEnds;
      continue;
    }
    if (FPosition < FSize) {
      // An unset mark is replaced by a space, which cannot match here because the loop above has
      // already passed the spaces.
      const String line1 = FCommentLine1.empty() ? String(u" ") : FCommentLine1;
      const String line2 = FCommentLine2.empty() ? String(u" ") : FCommentLine2;
      if (At(FPosition, line1) || At(FPosition, line2)) {
        // With FSkipEOL off, a comment that follows something on its line stops before the
        // carriage return, so the line end still counts. One that starts right after a line feed
        // runs through to the next line feed and leaves no line end behind.
        bool afterText = FPosition > 1 && Ch(FPosition - 1) != u'\n' && !FSkipEOL;
        while (FPosition <= FSize && Ch(FPosition) != u'\n' && !(afterText && Ch(FPosition) == u'\r')) ++FPosition;
        continue;
      }
      const String* close = nullptr;
      if (!FCommentBlock1.empty() && At(FPosition, FCommentBlock11)) close = &FCommentBlock12;
      else if (!FCommentBlock2.empty() && At(FPosition, FCommentBlock21)) close = &FCommentBlock22;
      if (close) {
        FPosition += static_cast<Integer>(close->size());
        while (FPosition <= FSize && !At(FPosition, *close)) ++FPosition;
        // An unclosed comment runs to the end of the text, and the clamp keeps the position from
        // going beyond FSize + 1.
        FPosition = std::min<Integer>(FPosition + static_cast<Integer>(close->size()), FSize + 1);
        continue;
      }
    }
    if (pendingLineEnds == 0) break;
    // Reached when nothing more can be skipped. One request is spent on the line ends here, then
    // the loop restarts to pass the next line's indentation and comments. With "_" as continuation
    // character and FSkipEOL off, "_\r\n  b" ends at "b".
    --pendingLineEnds;
    if (IsEOLChar(Ch(FPosition)))
      while (FPosition <= FSize && IsEOLChar(Ch(FPosition))) ++FPosition;
  }
  // Marks the start of the coming token; the readers slice from here.
  FLastPosition = FPosition;
}

void TsxParser::SkipSpaces() { SkipToStableAndLineEnds(); }

bool TsxParser::GetEOL() {
  SkipSpaces();
  // A run of line ends is taken as one, so blank lines do not produce further results. With
  // FSkipEOL on, SkipSpaces has already passed them and the answer is false.
  if (!IsEOLChar(Ch(FPosition)) || FPosition > FSize) return false;
  while (FPosition <= FSize && IsEOLChar(Ch(FPosition))) ++FPosition;
  return true;
}

bool TsxParser::IsKeyWord(const String& s) const {
  if (FCaseSensitive) {
    for (Integer i = 0; i < FKeywords->Count(); ++i)
      if (FKeywords->Get(i) == s) return true;
    return false;
  }
  for (Integer i = 0; i < FKeywords->Count(); ++i)
    if (SameText(FKeywords->Get(i), s)) return true;
  return false;
}

String TsxParser::ReadIdentifier() {
  if (FSkipSpace) SkipSpaces();
  char16_t first = Ch(FPosition);
  if (FPosition > FSize || IsDigitChar(first) || !IsIdentChar(first)) return String();
  while (FPosition <= FSize && IsIdentChar(Ch(FPosition))) ++FPosition;
  // The slice starts at FLastPosition, not at a local start. With FSkipSpace off nothing here
  // updates it, so it must already equal FPosition, as after SetPosition.
  return Slice(FLastPosition, FPosition);
}

String TsxParser::GetIdent() {
  String s = ReadIdentifier();
  // A keyword gives an empty result, yet the position has already moved past it. A caller that
  // wants to try something else must restore the position itself.
  if (!s.empty() && IsKeyWord(s)) return String();
  return s;
}

String TsxParser::GetWord() { return ReadIdentifier(); }

String TsxParser::GetChar() {
  char16_t c = Ch(FPosition);
  // White space is not skipped first, unlike in the other token readers, so a blank at the
  // position gives an empty result.
  if (FPosition > FSize || !IsPunctuation(c)) return String();
  ++FPosition;
  return String(1, c);
}

bool TsxParser::UnsignedInteger() {
  Integer start = FPosition;
  if (!FHexSequence.empty() && At(FPosition, FHexSequence)) {
    FPosition += static_cast<Integer>(FHexSequence.size());
    // A prefix without a hex digit after it is no number, and the position goes back to before the
    // prefix.
    if (!IsHexDigitChar(Ch(FPosition))) {
      FPosition = start;
      return false;
    }
    while (IsHexDigitChar(Ch(FPosition))) ++FPosition;
    return true;
  }
  if (!IsDigitChar(Ch(FPosition))) return false;
  while (IsDigitChar(Ch(FPosition))) ++FPosition;
  return true;
}

bool TsxParser::UnsignedReal() {
  Integer start = FPosition;
  if (!UnsignedInteger()) return false;
  if (Ch(FPosition) == u'.') {
    ++FPosition;
    if (!IsDigitChar(Ch(FPosition))) {
      // The point belongs to the number only if a digit follows. In "1..5" the real is refused and
      // the position restored, and GetNumber then reads "1" as an integer, leaving "..5" for the
      // range.
      FPosition = start;
      return false;
    }
    while (IsDigitChar(Ch(FPosition))) ++FPosition;
  }
  if (Ch(FPosition) == u'E' || Ch(FPosition) == u'e') {
    Integer scale = FPosition + 1;
    if (Ch(scale) == u'+' || Ch(scale) == u'-') ++scale;
    // The exponent is taken only when it has digits: "2e-3" is read whole, while "2em" stops after
    // "2".
    if (IsDigitChar(Ch(scale))) {
      while (IsDigitChar(Ch(scale))) ++scale;
      FPosition = scale;
    }
  }
  return true;
}

String TsxParser::GetNumber() {
  if (FSkipSpace) SkipSpaces();
  Integer start = FPosition;
  if (!UnsignedReal() && !UnsignedInteger()) {
    FPosition = start;
    return String();
  }
  String result = Slice(FLastPosition, FPosition);
  // The language's own hex prefix is rewritten to "$", so with "0x" set, "0x1F" is returned as
  // "$1F".
  if (FHexSequence != u"$" && !FHexSequence.empty())
    for (size_t at = result.find(FHexSequence); at != String::npos; at = result.find(FHexSequence, at + 1))
      result.replace(at, FHexSequence.size(), u"$");
  return result;
}

bool TsxParser::QuotedPiece(String& AContent) {
  if (FStringQuotes.empty() || Ch(FPosition) != FStringQuotes[0] || FPosition > FSize) return false;
  const char16_t quote = FStringQuotes[0];
  Integer start = FPosition;
  Integer p = FPosition + 1;
  String content;
  for (;;) {
    char16_t c = Ch(p);
    if (p > FSize || IsStringTerminator(c)) {
      // Content is collected locally and appended only at the closing quote, so a piece cut off by
      // a line end or the end of the text leaves both AContent and the position unchanged.
      FPosition = start;
      return false;
    }
    if (FSpecStrChar && c == u'\\') {
      char16_t next = Ch(p + 1);
      if (p + 1 > FSize || IsStringTerminator(next)) {
        p = p + 1;  // the terminator ends the piece unclosed
        continue;
      }
      char16_t lower = next >= u'A' && next <= u'Z' ? static_cast<char16_t>(next + 32) : next;
      p += 2;
      if (lower == u'n') {
        content += u'\n';
      } else if (lower == u'r') {
        content += u'\r';
      } else if (lower == u'x') {
        Integer digits = p;
        while (IsHexDigitChar(Ch(digits))) ++digits;
        // The run of hex digits is taken as long as it lasts: "\x41" followed by a quote gives
        // "A", but "\x41B" is the single code 41B. Without digits the escape adds nothing.
        if (digits > p) content += CodeCharacter(u"$" + Slice(p, digits));
        p = digits;
      } else {
        content += next;
      }
      continue;
    }
    if (c == quote) {
      // Two quotes stand for one, so 'it''s' reads as it's. With backslash escapes on, this rule
      // is off and an unescaped quote closes the piece.
      if (!FSpecStrChar && Ch(p + 1) == quote && p + 1 <= FSize) {
        content += quote;
        p += 2;
        continue;
      }
      FPosition = p + 1;
      AContent += content;
      return true;
    }
    content += c;
    ++p;
  }
}

bool TsxParser::CodePiece(String& AContent) {
  if (Ch(FPosition) != u'#' || FPosition > FSize) return false;
  Integer start = FPosition;
  ++FPosition;
  Integer digitsStart = FPosition;
  if (!UnsignedInteger()) {
    FPosition = start;
    return false;
  }
  String number = Slice(digitsStart, FPosition);
  // The code may be decimal or hex: "#65" and, with the default prefix, "#$41" both add "A". The
  // prefix becomes "$" for the conversion.
  if (!FHexSequence.empty() && number.compare(0, FHexSequence.size(), FHexSequence) == 0)
    number = u"$" + number.substr(FHexSequence.size());
  AContent += CodeCharacter(number);
  return true;
}

String TsxParser::GetString() {
  if (FSkipSpace) SkipSpaces();
  String content;
  bool any = false;
  while (QuotedPiece(content) || CodePiece(content)) any = true;
  if (!any) return String();
  // The result is wrapped in single quotes whatever quote the language uses, so an empty literal,
  // returned as two quotes, differs from no string at all. Inner quotes are not doubled.
  return u"'" + content + u"'";
}

String TsxParser::GetRptString() {
  Integer start = FPosition;
  // Depth starts at 1 because the opening bracket lies before the position. Both bracket kinds
  // share the counter, and brackets inside quotes are ignored. From "a[b]c>" it returns "a[b]c"
  // and stays on the ">"; with no closing bracket it takes the rest of the text.
  Integer depth = 1;
  bool inDouble = false, inSingle = false;
  Integer p = FPosition;
  for (; p <= FSize; ++p) {
    char16_t c = Ch(p);
    if (!inDouble && !inSingle) {
      if (c == u'<' || c == u'[') ++depth;
      else if (c == u'>' || c == u']') --depth;
      if (depth == 0) break;
    }
    if (c == u'"' && !inSingle) inDouble = !inDouble;
    else if (c == u'\'' && !inDouble) inSingle = !inSingle;
  }
  FPosition = p;
  return Slice(start, p);
}

String TsxParser::GetXYPosition() const {
  auto it = std::lower_bound(FYList.begin(), FYList.end(), FPosition);
  size_t line = static_cast<size_t>(it - FYList.begin());
  Integer column = FPosition - (line > 0 ? FYList[line - 1] : 0);
  return IntToStr(static_cast<Integer>(line)) + u":" + IntToStr(column);
}

Integer TsxParser::GetPlainPosition(Integer X, Integer Y) const {
  // Points come from positions written in intermediate code, which may be any numbers.
  if (Y < 1 || static_cast<size_t>(Y) > FYList.size()) return -1;
  const Int64 position = Int64(FYList[static_cast<size_t>(Y - 1)]) + X;
  return position < INT32_MIN || position > INT32_MAX ? -1 : static_cast<Integer>(position);
}
