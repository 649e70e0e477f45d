/*
 * Wraps the engine TJclWideRegEx in an object that holds pattern, subject, options and
 * replacement, and adds template replacement and one-call helpers. Setting a pattern or subject
 * compiles nothing; HandOver does that when a match, Study or MayMatchAt needs it. DoMatch
 * searches from a 1-based position and leaves in fStart the place where MatchAgain goes on.
 * Replace needs a found match, edits the subject and shifts fStart by the change in length, so
 * that ReplaceAll can alternate it with MatchAgain.
 */
#include "nx/zud/regex/iRegex.h"

#include <algorithm>

#include "nx/zud/text/iZUDStrings.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/SysUtils.h"

const char16_t* const SNxRegexEmpty = u"Nie je zadaný regulárny výraz";
const char16_t* const SNxRegexExecError = u"Chyba pri uskutočňovaní regulárneho výrazu (%s)";
const char16_t* const SNxRegexCountNeedsMatch =
    u"Zistenie počtu nájdených skupín je možné po predchádzajúcom nájdení zhody";
const char16_t* const SNxRegexReplaceNeedsMatch = u"Pre nahradenie je vyžadované predchádzajúce nájdenie zhody";

namespace {
// Options and SetOptions index this table by TNxPerlRegExOptions, so its order must follow that
// enumeration from 0 to preNoAutoCapture.
constexpr TJclRegExOption kEngineOption[] = {roIgnoreCase, roMultiLine,
                                             roDotAll,     roExtended,
                                             roAnchored,   roUnGreedy,
                                             roNoAutoCapture};

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c) { return IsLetter(c) || IsDigit(c); }

String UpperChar(char16_t c) { return ZUDString::AnsiUpperCase(String(1, c)); }

// Lower case, then a capital at every word start; a word starts after a control
// character, a blank, one of !"#$%& ( * + , - . < ? [ { or U+00B7. An apostrophe
// neither starts nor takes a capital.
String CapitalizeWords(const String& AText) {
  String s = ZUDString::AnsiLowerCase(AText);
  static constexpr StringView kStarters = u"(*+,-.<?[{\u00B7";
  // "JAN'S new-car" becomes "Jan's New-Car": the hyphen starts a word, the apostrophe does not. An
  // apostrophe at a word start leaves the flag set, so the letter after it gets the capital.
  bool wordStart = true;
  for (char16_t& c : s) {
    if (c <= 0x26 || kStarters.find(c) != StringView::npos) {
      wordStart = true;
    } else if (wordStart && c != u'\'') {
      c = UpperChar(c)[0];
      wordStart = false;
    }
  }
  return s;
}

String ApplyCase(const String& AText, char16_t AMode) {
  switch (AMode) {
    case u'F':
    case u'f': {
      String s = ZUDString::AnsiLowerCase(AText);
      // Needs a non-empty text; insertGroup returns before the call when the group is empty.
      s[0] = UpperChar(s[0])[0];
      return s;
    }
    case u'I':
    case u'i': return CapitalizeWords(AText);
    case u'L':
    case u'l': return ZUDString::AnsiLowerCase(AText);
    case u'U':
    case u'u': return ZUDString::AnsiUpperCase(AText);
    default: return AText;
  }
}
}  // namespace

TNxRegEx::TNxRegEx() : fRE(std::make_unique<TJclWideRegEx>()) {}

TNxRegEx::~TNxRegEx() = default;

void TNxRegEx::SetRegEx(const String& AValue) {
  // The same pattern again keeps the engine, its compiled code and the last match.
  if (AValue == fRegEx) return;
  fRegEx = AValue;
  fRE = std::make_unique<TJclWideRegEx>();
  fSubjectInEngine = false;
  fCompiled = false;
  fFound = false;
  fEngineCompiled = false;
}

void TNxRegEx::SetSubject(const String& AValue) {
  fSubject = AValue;
  fSharedSubject.reset();
  fSubjectInEngine = false;
  // fFound stays set, so a Replace can still follow with the offsets of the last match; it limits
  // them to the new text.
  fStart = 1;
}

void TNxRegEx::SetSharedSubject(std::shared_ptr<const String> AValue) {
  // Swapping with a temporary releases the old text's memory, which clear need not do.
  String().swap(fSubject);
  fSharedSubject = std::move(AValue);
  // A null pointer becomes an empty text, so DoMatch still takes the shared path.
  if (!fSharedSubject) fSharedSubject = std::make_shared<const String>();
  fSubjectInEngine = false;
  fStart = 1;
}

TNxRegEx::TNxPerlRegExOption TNxRegEx::Options() const {
  TNxPerlRegExOption result;
  for (int o = 0; o <= preNoAutoCapture; ++o)
    if (fOptions.Contains(kEngineOption[o])) result.Include(TNxPerlRegExOptions(o));
  return result;
}

// fCompiled is left alone: options changed after a hand-over wait for the next one, which a new
// pattern or a Replace brings about.
void TNxRegEx::SetOptions(TNxPerlRegExOption AValue) {
  fOptions = {};
  for (int o = 0; o <= preNoAutoCapture; ++o)
    if (AValue.Contains(TNxPerlRegExOptions(o))) fOptions.Include(kEngineOption[o]);
}

// HandOver passes its own copy, so the options forced here do not show up in Options.
void TNxRegEx::PrepareOptions(TJclRegExOptions& AOptions) {
  AOptions.Include(roUCP).Include(roNewLineAny).Include(roNotEmpty).Exclude(roUTF8);
}

void TNxRegEx::HandOver() {
  if (fCompiled) return;
  // A pattern of nothing but blanks and controls counts as empty (as Trim sees it).
  if (std::all_of(fRegEx.begin(), fRegEx.end(), [](char16_t c) { return c <= u' '; })) throw ENxRegex(SNxRegexEmpty);
  TJclRegExOptions options = fOptions;
  PrepareOptions(options);
  fRE->SetOptions(options);
  // A replacement asks for a new hand-over so that changed options count; the same
  // pattern with the same options keeps its compiled code. A pattern that does not
  // compile leaves the engine without code, and the next match reports it.
  if (!fEngineCompiled || !(fEngineOptions == options)) {
    fEngineCompiled = fRE->Compile(fRegEx, true, false, false);
    fEngineOptions = options;
  }
  // Means only that the pattern was handed over; whether it compiled is kept in fEngineCompiled.
  fCompiled = true;
  fFound = false;
}

bool TNxRegEx::DoMatch(Integer AFrom) {
  // Stands outside the try block, so the message for an empty pattern reaches the caller without
  // the execution error's wording around it.
  HandOver();
  fFound = false;
  try {
    // Walking the matches of one subject hands the engine its own copy back.
    if (fSharedSubject)
      fFound = fRE->MatchShared(fSharedSubject, AFrom);
    else
      fFound = fRE->Match(fSubjectInEngine ? fRE->Subject() : fSubject, AFrom);
    fSubjectInEngine = true;
    if (fFound) {
      const TJclCaptureRange whole = fRE->CaptureRanges(0);
      // LastPos is inclusive: a match on 3..4 continues at 5. An empty match at 5 has LastPos 4
      // and would be found at 5 again for ever, hence the extra step.
      fStart = whole.LastPos + 1;
      if (whole.FirstPos == whole.LastPos + 1) ++fStart;
    }
  } catch (const std::exception& e) {
    throw ENxRegex(Format(SNxRegexExecError, {ExceptionMessageOf(e)}));
  }
  return fFound;
}

void TNxRegEx::Study() { HandOver(); }

bool TNxRegEx::Match() { return DoMatch(1); }

bool TNxRegEx::MatchAgain() { return DoMatch(fStart); }

bool TNxRegEx::MayMatchAt(Integer APos) {
  HandOver();
  const String& subject = Subject();
  // A position outside the text, the one just past its end included, has no character to test and
  // counts as possible.
  if (APos < 1 || size_t(APos) > subject.size()) return true;
  return fRE->MayStartWith(subject[size_t(APos - 1)]);
}

String TNxRegEx::MatchedExpression() { return fRE->Captures(0); }

Integer TNxRegEx::MatchedOffset() { return fRE->CaptureRanges(0).FirstPos; }

Integer TNxRegEx::MatchedLength() {
  const TJclCaptureRange r = fRE->CaptureRanges(0);
  return r.LastPos - r.FirstPos + 1;
}

Integer TNxRegEx::SubExpressionCount() {
  if (!FoundMatch()) throw ENxRegex(SNxRegexCountNeedsMatch);
  // The engine counts the whole match as capture 0, so a match of "(a)(b)" has 3 captures and 2
  // groups.
  return fRE->CaptureCount() - 1;
}

String TNxRegEx::GetSubExpressions(Integer Index) { return fRE->Captures(Index); }

Integer TNxRegEx::GetSubExpressionOffsets(Integer Index) { return fRE->CaptureRanges(Index).FirstPos; }

String TNxRegEx::Replace() {
  if (!FoundMatch()) throw ENxRegex(SNxRegexReplaceNeedsMatch);
  // The template is expanded before the subject changes, because it can quote the match, its
  // groups and the text around it.
  const String r = ExpandTemplate();
  if (fSharedSubject) {  // the shared text stays as it is: this expression works on a copy
    fSubject = *fSharedSubject;
    fSharedSubject.reset();
  }
  const Integer offset = MatchedOffset();
  const Integer length = MatchedLength();
  // The last match may lie beyond a subject set since: nothing there is deleted, and
  // the text goes at the end.
  const size_t at = std::min(size_t(std::max(offset, 1) - 1), fSubject.size());
  fSubject.erase(at, size_t(std::max(length, 0)));
  if (!r.empty()) fSubject.insert(at, r);
  // The engine still holds the text from before the edit, so the next match must be given
  // fSubject.
  fSubjectInEngine = false;
  // Puts the next search behind the inserted text, which is therefore not searched itself: "ab" on
  // 3..4 replaced by "xyz" moves fStart from 5 to 6.
  fStart = fStart + Integer(r.size()) - length;
  fCompiled = false;
  return r;
}

bool TNxRegEx::ReplaceAll() {
  if (!Match()) return false;
  do {
    Replace();
  } while (MatchAgain());
  return true;
}

// Walks a copy of the replacement once, with i at the character under inspection. Inserted text is
// stepped over, so a "$1" that comes from a group or the subject is not expanded again. Whatever
// forms no complete reference stays as plain text.
String TNxRegEx::ExpandTemplate() {
  // One-based scan over the template; references are replaced in place.
  String s = fReplacement;
  // Positions outside the text read as a zero character, which lets the look-ahead below run past
  // the end without tests of its own.
  auto at = [&s](Integer i) -> char16_t { return i >= 1 && size_t(i) <= s.size() ? s[size_t(i - 1)] : u'\0'; };
  auto len = [&s] { return Integer(s.size()); };
  const Integer groups = SubExpressionCount();
  Integer i = 1;

  // Puts group n (with the case mode) in place of the reference i..j-1.
  auto insertGroup = [&](Integer n, Integer j, char16_t mode) {
    // The reference goes first, so one to an empty group or to a number above groups simply
    // disappears.
    s.erase(size_t(i - 1), size_t(j - i));
    if (n > groups) return;
    String text = GetSubExpressions(n);
    if (text.empty()) return;
    text = ApplyCase(text, mode);
    s.insert(size_t(i - 1), text);
    i += Integer(text.size());
  };
  // Puts AText in place of the reference i..j.
  auto insertText = [&](Integer j, const String& AText) {
    s.replace(size_t(i - 1), size_t(j - i + 1), AText);
    i += Integer(AText.size());
  };

  // The last character cannot start a reference, as nothing follows it; a closing "$" stays.
  while (i < len()) {
    const char16_t c = at(i);
    bool dollar = false;
    bool digitsOnly = false;
    char16_t mode = 0;
    Integer j = i + 1;
    if (c == u'\\') {
      const char16_t e = at(j);
      if (e == u'$' || e == u'\\') {
        // Drops the backslash and steps over the character it protects, so the "$" of "\$" is not
        // read as a reference.
        s.erase(size_t(i - 1), 1);
        i += 1;
        continue;
      }
      if (e == u'g') {
        if (j < len() - 1 && at(j + 1) == u'<' && IsLetter(at(j + 2))) {
          // For "\g<ab>" at i = 1 the name starts at 4 and j stops at 6 on ">", giving 6 - 1 - 3 =
          // 2 characters. An unknown name removes the reference; without ">" the text stays and
          // the scan goes on at j.
          j = i + 4;
          while (IsWordChar(at(j))) ++j;
          if (at(j) == u'>') {
            const String name = s.substr(size_t(i + 2), size_t(j - i - 3));
            const Integer n = fRE->IndexOfName(name);
            ++j;
            if (n > 0) insertGroup(n, j, 0);
            else s.erase(size_t(i - 1), size_t(j - i));
          } else {
            i = j;
          }
        } else {
          i += 2;
        }
        continue;
      }
      // A case letter must be followed by a group number: "\U1" is group 1 in upper case, while
      // "\Ux" stays as text.
      if (StringView(u"lLuUfFiI").find(e) != StringView::npos) {
        mode = e;
        ++j;
        digitsOnly = true;
      }
    } else if (c == u'$') {
      if (at(i + 1) == u'$') {
        s.erase(size_t(i), 1);
        i += 1;
        continue;
      }
      dollar = true;
    } else {
      ++i;
      continue;
    }

    // A reference from i, its name or number at j.
    Integer n = -1;
    bool determined = false;
    if (IsDigit(at(j))) {
      n = at(j) - u'0';
      ++j;
      // A second digit counts only if such a group exists: "$12" is group 12 when there are at
      // least 12 groups, otherwise group 1 followed by "2".
      if (IsDigit(at(j)) && n * 10 + (at(j) - u'0') <= groups) {
        n = n * 10 + (at(j) - u'0');
        ++j;
      }
      determined = true;
    } else if (!digitsOnly) {
      const char16_t r = at(j);
      if (dollar && r == u'{' && j < len()) {
        ++j;
        Integer k = -1;
        if (IsDigit(at(j))) {
          k = 0;
          while (IsDigit(at(j))) {
            // Stops growing above 100000, so a long run of digits cannot overflow.
            k = k > 100000 ? k : k * 10 + (at(j) - u'0');
            ++j;
          }
        } else if (IsLetter(at(j))) {
          const Integer from = j;
          while (IsWordChar(at(j))) ++j;
          k = at(j) == u'}' ? fRE->IndexOfName(s.substr(size_t(from - 1), size_t(j - from))) : -1;
        } else {
          k = -1;
          // Neither a digit nor a letter follows "${": the negative j fails the test below, and
          // the text stays.
          j = -1;
        }
        if (j > 0 && at(j) == u'}') {
          ++j;
          n = k;
          determined = true;
        }
      } else if (dollar && r == u'_') {
        insertText(j, Subject());
        continue;
      } else if (r == u'&') {
        n = 0;
        ++j;
        determined = true;
      } else if (r == u'`') {
        // The offset is 1-based, so a match at 3 has 2 characters before it.
        insertText(j, Subject().substr(0, size_t(MatchedOffset() - 1)));
        continue;
      } else if (r == u'+') {
        n = groups;
        ++j;
        determined = true;
      } else if (r == u'\'') {
        // The 1-based position behind the match: in "abcde" a match of "c" gives 4, and the text
        // from there is "de". A match that ends the subject gives an empty text.
        const Integer after = MatchedOffset() + MatchedLength();
        insertText(j, size_t(after - 1) < Subject().size() ? Subject().substr(size_t(after - 1)) : String());
        continue;
      }
    }
    if (determined && n >= 0) insertGroup(n, j, mode);
    else ++i;
  }
  return s;
}

String TNxRegEx::EscapeRegExChars(const String& S) {
  static constexpr StringView kSpecial = u"$()*+.?[\\]^{|}";
  String result;
  // A character takes at most two in the result, so this is enough for the whole text.
  result.reserve(S.size() * 2);
  for (char16_t c : S) {
    // Written as a backslash and the digit 0, so the result holds no zero character.
    if (c == u'\0') {
      result += u"\\0";
      continue;
    }
    if (kSpecial.find(c) != StringView::npos) result += u'\\';
    result += c;
  }
  return result;
}

bool ZUDRegEx::Match(const String& ASubject, const String& ARegExpression) {
  TNxRegEx r;
  r.SetRegEx(ARegExpression);
  r.SetSubject(ASubject);
  return r.Match();
}

// Returns group 1 of the first match, not the whole match; without a match or without groups the
// result is empty.
String ZUDRegEx::FindFirst(const String& ASubject, const String& ARegEx) {
  TNxRegEx r;
  r.SetRegEx(ARegEx);
  r.SetSubject(ASubject);
  if (r.Match() && r.SubExpressionCount() >= 1) return r.SubExpressions(1);
  return String();
}

// Collects groups 1 and up of the first match alone; the whole match and later matches are not
// part of the result.
TNxRegExFuncFindResult ZUDRegEx::FindAll(const String& ASubject, const String& ARegEx) {
  TNxRegEx r;
  r.SetRegEx(ARegEx);
  r.SetSubject(ASubject);
  TNxRegExFuncFindResult result;
  if (r.Match())
    for (Integer i = 1; i <= r.SubExpressionCount(); ++i) result.push_back(r.SubExpressions(i));
  return result;
}

bool ZUDRegEx::Replace(String& ASubject, const String& AFrom, const String& ATo, TNxRegEx::TNxPerlRegExOption AOptions) {
  TNxRegEx r;
  // An empty set keeps the options a new TNxRegEx starts with.
  if (!AOptions.Empty()) r.SetOptions(AOptions);
  r.SetRegEx(AFrom);
  r.SetReplacement(ATo);
  r.SetSubject(ASubject);
  // ASubject stays untouched unless something was replaced.
  if (!r.ReplaceAll()) return false;
  ASubject = r.Subject();
  return true;
}
