/*
 * Provides stateless operations on UTF-16 text that take views and return new strings; TrapStr and
 * TrapStrTrim also shorten the caller's string. Most cutting goes through the local Copy, whose
 * clamping lets Left, Right, the padding and the splitting pass positions outside the text without
 * checks of their own. Pos, PosEx and PosAtR turn 0-based finds into 1-based positions through
 * ToPos. Search and SearchReplace compare on prepared copies of the input. Both Split overloads
 * run through SplitInto and both list Joins through JoinStep, so a change in either helper alters
 * both callers.
 */
#include "nx/zud/text/iZUDStrings.h"

#include "platform/text/Collation.h"
#include "platform/runtime/SysUtils.h"

#include <algorithm>

namespace {

// The clamping substring rule: Index below 1 counts as 1, a negative Count as 0, the
// count is cut to what is available, an Index past the end gives an empty string.
// Reckoned in 64 bits, so that positions worked out from extreme counts cannot wrap.
String Copy(StringView s, Int64 index, Int64 count) {
  // The start moves to 1 without shortening the count: Copy("abc", -1, 2) gives "ab".
  if (index < 1) index = 1;
  // Must come before the subtraction below: it ensures that start lies inside s, so substr cannot
  // throw and s.size() - start is at least 1.
  if (count <= 0 || static_cast<size_t>(index) > s.size()) return String();
  size_t start = static_cast<size_t>(index) - 1;
  return String(s.substr(start, std::min<size_t>(static_cast<size_t>(count), s.size() - start)));
}

// Passed to Copy as a count meaning "up to the end", since Copy cuts it to what is available.
constexpr Integer kMaxInt = 0x7FFFFFFF;

// The underscore is not in the list, so "foo_bar" counts as one word.
constexpr char16_t kWordDelimiters[] = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";

bool IsWordDelimiter(char16_t c) {
  // The - 1 leaves out the literal's terminating zero; with it, a zero character in the text would
  // count as a delimiter.
  return std::char_traits<char16_t>::find(kWordDelimiters, std::size(kWordDelimiters) - 1, c) != nullptr;
}

bool Contains(StringView chars, char16_t c) { return chars.find(c) != StringView::npos; }

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

String AsciiUpperOf(StringView s) {
  String r(s);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

// Blank: empty or made only of characters up to U+0020.
bool IsBlankText(StringView s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c <= u' '; });
}

// Search text and pattern as compared: both upper-cased unless the search is
// case-sensitive (the lengths stay, so positions line up with the input).
void PrepareSearch(StringView str, StringView searchStr, TNRLSROptions options, String& text, String& pattern) {
  if (options.Contains(srCase)) {
    text = String(str);
    pattern = String(searchStr);
  } else {
    text = AnsiUpperCase(str);
    pattern = AnsiUpperCase(searchStr);
  }
}

// Whole-word test of the occurrence at [found, found+len) of text; leftNeighbour is a
// delimiter (a space) when the occurrence begins the text still to be examined. The
// right side is only looked at when the left side holds.
bool IsWholeWord(StringView text, size_t found, size_t len, char16_t leftNeighbour) {
  if (!IsWordDelimiter(leftNeighbour)) return false;
  size_t after = found + len;
  // The end of the text is a boundary too, and testing it first keeps the index in range.
  return after >= text.size() || IsWordDelimiter(text[after]);
}

// Turns a 0-based find result into a 1-based position: npos gives 0, index 0 gives 1.
Integer ToPos(size_t found) { return found == StringView::npos ? 0 : static_cast<Integer>(found) + 1; }

}  // namespace

// ---------------------------------------------------------------------------
// Comparison, search and replace

bool ZUDString::Same(StringView AText1, StringView AText2, bool ACaseSensitive) {
  if (ACaseSensitive) return AText1 == AText2;
  // Folding never changes the length, so texts of different length cannot match; the loop also
  // relies on this to index both with the same i.
  if (AText1.size() != AText2.size()) return false;
  for (size_t i = 0; i < AText1.size(); ++i)
    if (AsciiUpper(AText1[i]) != AsciiUpper(AText2[i])) return false;
  return true;
}

// Differs from CompareTextWithStringSort only in the third argument, false here and true there.
Integer ZUDString::CompareStrWithStringSort(StringView S1, StringView S2, bool AUseLocale) {
  return CollateStrings(S1, S2, false, AUseLocale);
}

Integer ZUDString::CompareTextWithStringSort(StringView S1, StringView S2, bool AUseLocale) {
  return CollateStrings(S1, S2, true, AUseLocale);
}

// The leading :: is essential: without it the name would find this member and the call would
// recurse without end. The same holds for AnsiLowerCase and StringOfChar.
String ZUDString::AnsiUpperCase(StringView S) { return ::AnsiUpperCase(S); }

String ZUDString::AnsiLowerCase(StringView S) { return ::AnsiLowerCase(S); }

Integer ZUDString::Pos(StringView SubStr, StringView Str) {
  // An empty SubStr counts as not found; find alone would report a match at index 0.
  if (SubStr.empty() || Str.empty()) return 0;
  return ToPos(Str.find(SubStr));
}

Integer ZUDString::PosEx(StringView SubStr, StringView S, Integer Offset) {
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  // The result counts from the start of S, not from Offset: PosEx("a", "banana", 3) gives 4.
  return ToPos(S.find(SubStr, static_cast<size_t>(Offset) - 1));
}

Integer ZUDString::PosAtR(StringView SubStr, StringView Str) {
  if (SubStr.empty() || Str.empty()) return 0;
  // PosAtR("aa", "aaa") gives 2, the overlapping occurrence at the end.
  return ToPos(Str.rfind(SubStr));
}

Integer ZUDString::CharPos(StringView Chars, StringView Str) {
  for (size_t i = 0; i < Str.size(); ++i)
    if (Contains(Chars, Str[i])) return static_cast<Integer>(i) + 1;
  return 0;
}

Integer ZUDString::CharPosR(StringView Chars, StringView Str) {
  // Here i is the 1-based position and i - 1 the index, so the unsigned counter stops at 0 and
  // never wraps.
  for (size_t i = Str.size(); i > 0; --i)
    if (Contains(Chars, Str[i - 1])) return static_cast<Integer>(i);
  return 0;
}

// Finds the first character that is not in Chars; 0 means that the text is empty or consists
// wholly of Chars. CharPosInv("0123456789", "12a") gives 3.
Integer ZUDString::CharPosInv(StringView Chars, StringView Str) {
  for (size_t i = 0; i < Str.size(); ++i)
    if (!Contains(Chars, Str[i])) return static_cast<Integer>(i) + 1;
  return 0;
}

Integer ZUDString::CharPosInvR(StringView Chars, StringView Str) {
  for (size_t i = Str.size(); i > 0; --i)
    if (!Contains(Chars, Str[i - 1])) return static_cast<Integer>(i);
  return 0;
}

Integer ZUDString::CharCount(char16_t ACh, StringView AStr) {
  return static_cast<Integer>(std::count(AStr.begin(), AStr.end(), ACh));
}

Integer ZUDString::Search(StringView Str, StringView SearchStr, TNRLSROptions Options, Integer FirstSearchChar) {
  if (SearchStr.empty()) return 0;
  String text, pattern;
  PrepareSearch(Str, SearchStr, Options, text, pattern);
  if (FirstSearchChar < 1) FirstSearchChar = 1;
  StringView remaining = StringView(text);
  // A start past the end leaves an empty view, so the loop is not entered and the result is 0.
  remaining = static_cast<size_t>(FirstSearchChar) > remaining.size()
                  ? StringView()
                  : remaining.substr(static_cast<size_t>(FirstSearchChar) - 1);
  // Characters already dropped from the front of remaining. They are counted from FirstSearchChar,
  // so Search("abcabc", "c", {}, 4) gives 3, not 6.
  size_t consumed = 0;
  while (!remaining.empty()) {
    size_t p = remaining.find(pattern);
    if (p == StringView::npos) return 0;
    bool accepted = true;
    if (Options.Contains(srWord)) {
      accepted = IsWholeWord(remaining, p, pattern.size(), p == 0 ? u' ' : remaining[p - 1]);
    }
    if (accepted) return static_cast<Integer>(consumed + p) + 1;
    consumed += p + pattern.size();
    remaining.remove_prefix(p + pattern.size());
  }
  return 0;
}

String ZUDString::SearchReplace(StringView Str, StringView SearchStr, StringView ReplaceStr, TNRLSROptions Options,
                                Integer& ACount) {
  ACount = 0;
  // An empty pattern would be found at start again and again without moving on, so with srAll the
  // loop below would never end.
  if (SearchStr.empty()) return String(Str);
  // The comparison copy has the same length as the input, so positions line up.
  String compareCopy, pattern;
  // Only the finding uses the copies; all output is taken from Str, so text that is not replaced
  // keeps its case.
  PrepareSearch(Str, SearchStr, Options, compareCopy, pattern);
  String result;
  size_t start = 0;  // the remaining input begins here
  while (true) {
    size_t found = compareCopy.find(pattern, start);
    if (found == String::npos) break;
    // Must precede the whole-word test: once the gap is copied, result.back() is the input
    // character just before the occurrence.
    result.append(Str.substr(start, found - start));
    size_t after = found + pattern.size();
    bool accepted = true;
    if (Options.Contains(srWord)) {
      // The left side is a boundary when the occurrence begins the remaining text.
      accepted = IsWholeWord(Str, found, pattern.size(), found == start ? u' ' : result.back());
    }
    if (accepted) {
      result.append(ReplaceStr);
      ++ACount;
    } else {
      result.append(Str.substr(found, pattern.size()));
    }
    // The scan goes on in the input behind the occurrence, so inserted ReplaceStr text is not
    // searched again.
    start = after;
    if (!Options.Contains(srAll)) break;
  }
  // When nothing was found start is still 0, and this copies the whole input.
  result.append(Str.substr(start));
  return result;
}

String ZUDString::SearchReplace(StringView Str, StringView SearchStr, StringView ReplaceStr,
                                TNRLSROptions Options) {
  Integer count;
  return SearchReplace(Str, SearchStr, ReplaceStr, Options, count);
}

String ZUDString::RemoveDuplicateCharacters(StringView Str, StringView Chars) {
  String result(Str);
  // One pass replaces pairs and so only about halves a run; it is repeated until no pair is left.
  // A run of five blanks shrinks to 3, then 2, then 1.
  for (char16_t c : Chars) {
    const String doubled(2, c);
    const String single(1, c);
    while (result.find(doubled) != String::npos) result = SearchReplace(result, doubled, single, {srAll});
  }
  return result;
}

// ---------------------------------------------------------------------------
// Pieces, trimming and padding

String ZUDString::Left(StringView AText, Integer ALen) { return Copy(AText, 1, ALen); }

String ZUDString::Right(StringView AText, Integer ALen) {
  // When ALen exceeds the length the start falls below 1 and Copy returns the whole text:
  // Right("abc", 5) asks for position -1.
  return Copy(AText, static_cast<Int64>(AText.size()) - ALen + 1, ALen);
}

// The full length serves as a count that is large enough from any start: Rest("abcd", 3) gives
// "cd".
String ZUDString::Rest(StringView Str, Integer Pos) { return Copy(Str, Pos, static_cast<Integer>(Str.size())); }

String ZUDString::TrimL(StringView Str, StringView Chars) {
  size_t i = 0;
  while (i < Str.size() && Contains(Chars, Str[i])) ++i;
  return String(Str.substr(i));
}

String ZUDString::TrimR(StringView Str, StringView Chars) {
  size_t n = Str.size();
  while (n > 0 && Contains(Chars, Str[n - 1])) --n;
  return String(Str.substr(0, n));
}

String ZUDString::Trim(StringView Str, StringView Chars) { return TrimL(TrimR(Str, Chars), Chars); }

String ZUDString::PadL(StringView Str, Integer Len, char16_t Ch) {
  Integer n = static_cast<Integer>(Str.size());
  if (n < Len) return Replicate(Ch, Len - n) + String(Str);
  // Although padding goes on the left, cutting drops characters on the right: PadL("12345", 3,
  // '0') gives "123", while PadL("7", 3, '0') gives "007".
  return Copy(Str, 1, Len);
}

String ZUDString::PadR(StringView Str, Integer Len, char16_t Ch) {
  Integer n = static_cast<Integer>(Str.size());
  if (n < Len) return String(Str) + Replicate(Ch, Len - n);
  return Copy(Str, 1, Len);
}

String ZUDString::PadC(StringView Str, Integer Len, char16_t Ch) {
  Integer n = static_cast<Integer>(Str.size());
  if (Len > n) {
    Integer side = (Len - n) / 2;
    String r = Replicate(Ch, side) + String(Str) + Replicate(Ch, side);
    // With an odd number of fill characters the halves are one short, and the extra one goes on
    // the right: "ab" padded to 5 with '*' becomes "*ab**".
    if (static_cast<Integer>(r.size()) < Len) r.push_back(Ch);
    return r;
  }
  // Keeps the middle: six characters cut to 3 start at 3 / 2 + 1 = 2, so "abcdef" gives "bcd". The
  // 64-bit subtraction cannot overflow for a very negative Len.
  return Copy(Str, (static_cast<Int64>(n) - Len) / 2 + 1, Len);
}

// The test matters because a negative Len cast to size_t would ask for an enormous string;
// FillChar relies on getting an empty one.
String ZUDString::Replicate(char16_t Ch, Integer Len) { return Len > 0 ? String(static_cast<size_t>(Len), Ch) : String(); }

String ZUDString::StringOfChar(char16_t Ch, Integer Count) { return ::StringOfChar(Ch, Count); }

String ZUDString::DupeString(StringView AText, Integer ACount) {
  String r;
  if (ACount <= 0 || AText.empty()) return r;  // an empty text gives nothing however often
  r.reserve(AText.size() * static_cast<size_t>(ACount));
  for (Integer i = 0; i < ACount; ++i) r.append(AText);
  return r;
}

String ZUDString::LineBreak() { return u"\r\n"; }

String ZUDString::LineBreak(Integer ACount) { return DupeString(LineBreak(), ACount); }

String ZUDString::FillChar(StringView AStr, Integer AIndex, Integer ACount, char16_t AChar) {
  NX_ASSERT(AIndex > 0, u"Assertion failure");
  Integer n = static_cast<Integer>(AStr.size());
  if (AIndex > n) return String(AStr);
  // Cuts the count to the characters from AIndex on, which keeps the length unchanged:
  // FillChar("abc", 2, 9, '*') gives "a**".
  if (ACount > n - AIndex + 1) ACount = n - AIndex + 1;
  // A negative ACount fills nothing, and the max makes the tail resume at AIndex, so the text
  // comes back unchanged. FillChar("abcdef", 3, 2, '*') joins "ab", "**" and "ef".
  return Copy(AStr, 1, AIndex - 1) + Replicate(AChar, ACount) +
         Copy(AStr, AIndex + std::max<Integer>(ACount, 0), kMaxInt);
}

String ZUDString::StripNonAlphaNumeric(StringView Str) {
  String r;
  for (char16_t c : Str) {
    // A zero character ends the text here; whatever follows it is dropped.
    if (c == 0) break;
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) r.push_back(c);
  }
  return r;
}

String ZUDString::SortChars(StringView AString) {
  String r(AString);
  // std::sort is not stable, so characters that AnsiCompareText finds equal may come out in any
  // order.
  std::sort(r.begin(), r.end(),
            [](char16_t a, char16_t b) { return AnsiCompareText(StringView(&a, 1), StringView(&b, 1)) < 0; });
  return r;
}

String ZUDString::UpperFirstCharacter(StringView AText) {
  String r(AText);
  if (!r.empty()) r[0] = AsciiUpper(r[0]);
  return r;
}

// ---------------------------------------------------------------------------
// Prefixes, suffixes and quoting

String ZUDString::EnsureNoPrefix(StringView APrefix, StringView AText) {
  Integer len = static_cast<Integer>(APrefix.size());
  // The length test keeps a text shorter than the prefix from being compared at all. One
  // occurrence is removed, so a repeated prefix stays once.
  if (AText.size() >= APrefix.size() && AnsiCompareText(Left(AText, len), APrefix) == 0) return Rest(AText, len + 1);
  return String(AText);
}

String ZUDString::EnsureNoSuffix(StringView ASuffix, StringView AText) {
  Integer len = static_cast<Integer>(ASuffix.size());
  if (AText.size() >= ASuffix.size() && AnsiCompareText(Right(AText, len), ASuffix) == 0)
    return Left(AText, static_cast<Integer>(AText.size()) - len);
  return String(AText);
}

String ZUDString::RemovePrefix(StringView APrefix, StringView AText) {
  Integer len = static_cast<Integer>(APrefix.size());
  // Only the text side is upper-cased, so APrefix must be passed in upper case; one with a
  // lower-case ASCII letter never matches. RemovePrefix("SQL", "sqlText") gives "Text".
  if (AsciiUpperOf(Left(AText, len)) == APrefix) return Right(AText, static_cast<Integer>(AText.size()) - len);
  return String(AText);
}

String ZUDString::RemoveSufix(StringView ASufix, StringView AText) {
  Integer len = static_cast<Integer>(ASufix.size());
  // As in RemovePrefix, ASufix must be passed in upper case.
  if (AsciiUpperOf(Right(AText, len)) == ASufix) return Left(AText, static_cast<Integer>(AText.size()) - len);
  return String(AText);
}

String ZUDString::AddSuffix(StringView ASuffix, StringView AText) {
  // The length test keeps the unsigned subtraction from wrapping. The comparison is exact, so
  // adding ".txt" to "a.TXT" gives "a.TXT.txt".
  if (AText.size() >= ASuffix.size() && AText.substr(AText.size() - ASuffix.size()) == ASuffix) return String(AText);
  return String(AText) + String(ASuffix);
}

String ZUDString::QuotedStr(StringView AValue) { return u"'" + String(AValue) + u"'"; }

String ZUDString::DoubleQuotedStr(StringView AValue) { return u"\"" + String(AValue) + u"\""; }

namespace {
// A lone apostrophe is both front and back, so at least two characters are required; this also
// keeps size() - 2 in DeQuotedStr from wrapping.
bool IsApostropheQuoted(StringView s) { return s.size() > 1 && s.front() == u'\'' && s.back() == u'\''; }
}  // namespace

String ZUDString::QuotedStrIfNeed(StringView AValue) {
  return IsApostropheQuoted(AValue) ? String(AValue) : QuotedStr(AValue);
}

String ZUDString::DeQuotedStr(StringView AValue) {
  return IsApostropheQuoted(AValue) ? String(AValue.substr(1, AValue.size() - 2)) : String(AValue);
}

String ZUDString::SysQuotedStrWhenContainsChars(StringView AStr, StringView AChars) {
  // The leading :: selects the runtime library's function instead of the member QuotedStr.
  return CharPos(AChars, AStr) > 0 ? ::QuotedStr(AStr) : String(AStr);
}

String ZUDString::GetDelimitedSubstr(StringView AStr, StringView ALeftDelimiter, StringView ARightDelimiter,
                                     bool AAlowOpenEnd) {
  Integer p = Pos(ALeftDelimiter, AStr);
  if (p == 0) return String();
  // The right delimiter is looked for only behind the left one, so both may be the same text. For
  // "a[b]c" with "[" and "]", p is 2, the tail is "b]c", q is 2 and the result is "b".
  StringView tail = AStr.substr(static_cast<size_t>(p) - 1 + ALeftDelimiter.size());
  Integer q = Pos(ARightDelimiter, tail);
  // An empty ARightDelimiter also ends up here, because Pos gives 0 for it.
  if (q == 0) return AAlowOpenEnd ? String(tail) : String();
  return String(tail.substr(0, static_cast<size_t>(q) - 1));
}

// ---------------------------------------------------------------------------
// Consuming, splitting and joining

String ZUDString::TrapStr(String& Str, char16_t Separator) {
  // An empty result does not mean that the input is used up: ";b" gives "" and leaves "b". Callers
  // that loop must test Str itself.
  size_t p = Str.find(Separator);
  String r;
  if (p == String::npos) {
    // Without a separator the whole text is handed over and Str is left empty.
    r.swap(Str);
  } else {
    r = Str.substr(0, p);
    Str.erase(0, p + 1);
  }
  return r;
}

String ZUDString::TrapStrTrim(String& Str, char16_t Separator) { return Trim(TrapStr(Str, Separator), u" \t"); }

void ZUDString::TrapStrToStrings(StringView AStr, char16_t ASeparator, TStrings* AList) {
  NX_ASSERT(AList != nullptr, u"Assertion failure");
  AList->Clear();
  // Each TrapStr call shortens a non-empty rest, so the loop ends. "a;;b;" gives "a", "" and "b",
  // with no piece after the last separator.
  String rest(AStr);
  while (!rest.empty()) AList->Add(TrapStr(rest, ASeparator));
}

// The body can stay out of the header because both Split overloads that use it are defined here.
template <class Add>
void ZUDString::SplitInto(StringView AText, StringView ADelimiter, Add&& add) {
  Integer index = 1;
  const Integer length = static_cast<Integer>(AText.size());
  while (true) {
    Integer p = PosEx(ADelimiter, AText, index);
    // Also reached at once for an empty delimiter, where PosEx gives 0 and the whole text becomes
    // one piece.
    if (p == 0) {
      // After a trailing delimiter index is length + 1, so no empty last piece is added: "a;b;"
      // gives "a" and "b". An empty text gives no piece at all.
      if (index <= length) add(Copy(AText, index, kMaxInt));
      return;
    }
    // Adjacent delimiters make p equal to index, and the zero count yields an empty piece.
    add(Copy(AText, index, p - index));
    index = p + static_cast<Integer>(ADelimiter.size());
  }
}

void ZUDString::Split(StringView AText, StringView ADelimiter, TStrings* AList) {
  NX_ASSERT(AList != nullptr, u"Assertion failure");
  AList->Clear();
  SplitInto(AText, ADelimiter, [AList](const String& piece) { AList->Add(piece); });
}

namespace {
// Appends the delimiter before an item unless the text so far is blank.
void JoinStep(String& result, StringView delimiter, StringView item) {
  // Leading empty items therefore leave no delimiter, while later ones do: "", "a", "", "b" joined
  // with "," gives "a,,b".
  if (!IsBlankText(result)) result.append(delimiter);
  result.append(item);
}
}  // namespace

String ZUDString::Join(const TStrings* AList, StringView ADelimiter) {
  String result;
  if (!AList) return result;
  for (const String& item : *AList) JoinStep(result, ADelimiter, item);
  return result;
}

TIntfPtr<INxListString> ZUDString::Split(StringView AText, StringView ADelimiter) {
  TIntfPtr<INxListString> list = NxCreate<TNxListString>();
  SplitInto(AText, ADelimiter, [&list](const String& piece) { list->Add(piece); });
  return list;
}

String ZUDString::Join(const TIntfPtr<INxList<String>>& AList, StringView ADelimiter, bool AAddApostrophe) {
  String result;
  if (!AList) return result;
  Integer n = AList->GetCount();
  for (Integer i = 0; i < n; ++i) {
    String item = AList->GetItem(i);
    // Quoting comes before the blank test, so an empty item becomes '' and is followed by a
    // delimiter: "" and "a" give '','a' with apostrophes, but just a without.
    JoinStep(result, ADelimiter, AAddApostrophe ? QuotedStr(item) : item);
  }
  return result;
}
