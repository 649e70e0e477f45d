/*
 * Builds the final SQL of a filter condition from its fragment and the user's values.
 * ProcessValues is the entry and needs a condition link set beforehand. It takes the values into a
 * list of its own, adapts them (wildcards, national prefix, raised upper bound), lets
 * ExpandCaseOrMacro choose the branches of the fragment and finally has PlaceValues put the values
 * in place of their marks. Full-text conditions leave this path early: their fragment becomes a
 * template that is completed for the words of the search. The two containers at the end create the
 * objects by name.
 */
#include "base/lib/Core/backend/sql/uDynamicSQLConditionFinalSQL.h"

#include "base/lib/Core/backend/commands/iDBTypes.h"
#include "platform/text/Collation.h"
#include "base/lib/Core/backend/sql/uDynamicSQLConditionFullTextSQL.h"
#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "base/lib/Core/backend/sql/uSql.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/text/iZUDToken.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"

#include <vector>

namespace {

const char16_t* const SFulltextCondition = u"Chyba v rozšírenej syntaxi hľadania (%s)";
const char16_t* const kValueMark = u"{:VALUE}";
const char16_t* const kHighMark = u"{:HIGH}";

String Upper(StringView S) { return ZUDString::AnsiUpperCase(S); }

// The position of ANeedle in AText at or after AFrom, ignoring case; npos when none.
size_t FindUpperCased(const String& AText, const String& ANeedle, size_t AFrom = 0) {
  if (AFrom > AText.size()) return String::npos;
  // The index is found in the uppercased copy but used on the original text, so uppercasing must
  // not change the length.
  return Upper(AText).find(Upper(ANeedle), AFrom);
}

// Accepts an optional sign, digits, an optional fraction and an optional exponent, and nothing
// around them. "-12.5e+3" passes, while ".5", "12.", "1e" and an empty text do not.
bool IsNumberLiteral(const String& AValue) {
  static const String digits = u"0123456789";
  size_t i = 0;
  if (i < AValue.size() && (AValue[i] == u'+' || AValue[i] == u'-')) ++i;
  const size_t start = i;
  while (i < AValue.size() && digits.find(AValue[i]) != String::npos) ++i;
  if (i == start) return false;
  if (i < AValue.size() && AValue[i] == u'.') {
    const size_t fraction = ++i;
    while (i < AValue.size() && digits.find(AValue[i]) != String::npos) ++i;
    if (i == fraction) return false;
  }
  if (i < AValue.size() && (AValue[i] == u'e' || AValue[i] == u'E')) {
    ++i;
    if (i < AValue.size() && (AValue[i] == u'+' || AValue[i] == u'-')) ++i;
    const size_t exponent = i;
    while (i < AValue.size() && digits.find(AValue[i]) != String::npos) ++i;
    if (i == exponent) return false;
  }
  return i == AValue.size();
}

// Numbers separated by commas (blanks around each allowed), such as the values of a list.
bool IsNumberList(const String& AValue) {
  size_t from = 0;
  for (;;) {
    const size_t comma = AValue.find(u',', from);
    // An empty item is no number, so "1, 2" is a list but "1,,2", "1," and an empty text are not.
    if (!IsNumberLiteral(Trim(StringView(AValue).substr(from, comma == String::npos ? String::npos : comma - from))))
      return false;
    if (comma == String::npos) return true;
    from = comma + 1;
  }
}

bool IsListBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The values of a list condition: string literals (doubled quotes inside, the national
// prefix "N" allowed) and numbers, separated by commas with blanks around them. Each
// literal gets the prefix of the database's dialect; the separators stay as they are.
// False when the text is not such a list.
bool PlaceLiteralList(const String& AValue, String& APlaced) {
  String out;
  const size_t n = AValue.size();
  size_t i = 0;
  for (;;) {
    while (i < n && IsListBlank(AValue[i])) out += AValue[i++];
    const bool national = i + 1 < n && (AValue[i] == u'N' || AValue[i] == u'n') && AValue[i + 1] == u'\'';
    // Steps over the N, so that the literal is copied from its quote on and the prefix is written
    // anew for the dialect.
    if (national) ++i;
    if (i < n && AValue[i] == u'\'') {
      size_t j = i + 1;
      for (;;) {
        if (j >= n) return false;  // an open literal
        if (AValue[j] != u'\'') {
          ++j;
        } else if (j + 1 < n && AValue[j + 1] == u'\'') {
          // A doubled quote is part of the text, so both characters are passed and the literal
          // stays open.
          j += 2;
        } else {
          break;
        }
      }
      // Only a literal written with N gets the dialect's prefix; a plain one is copied as it is.
      out += (national ? NationalStringLiteralPrefix() : String()) + AValue.substr(i, j + 1 - i);
      i = j + 1;
    } else {
      size_t j = i;
      while (j < n && AValue[j] != u',' && !IsListBlank(AValue[j])) ++j;
      // Whatever is not quoted must be a number. This also refuses a trailing comma, after which
      // the item is empty.
      if (!IsNumberLiteral(AValue.substr(i, j - i))) return false;
      out += AValue.substr(i, j - i);
      i = j;
    }
    while (i < n && IsListBlank(AValue[i])) out += AValue[i++];
    if (i == n) break;
    if (AValue[i] != u',') return false;
    out += AValue[i++];
  }
  // Set only on success; after False the caller's text is untouched.
  APlaced = out;
  return true;
}

// A fragment a link built: it must read as SQL and hold no statement separator, no
// comment and no placeholder.
bool IsPlainFragment(const String& AValue) {
  try {
    // Only the kinds of the tokens are checked, not whether they form a valid expression.
    for (TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(AValue); !t->Eof(); t->Next()) {
      const TNxSqlToken kind = t->GetCurrent()->GetToken();
      if (kind == nstSemicolon || kind == nstComment || kind == nstLineComment || kind == nstReplacement1 ||
          kind == nstReplacement2 || kind == nstReplacement3)
        return false;
    }
    return true;
  } catch (const Exception&) {
    // Text that the tokenizer cannot read counts as not plain, and the caller then quotes it.
    return false;
  }
}

// Branch text of the value in the branch area: after "##" value "#", else after
// "##ELSE#", up to the next "##".
String BranchText(const String& AArea, const String& AValue, bool& AFound) {
  // For the area "##1#A=1##ELSE#A=0" the value 1 is found at 0, its text starts at 0 + 1 + 3 = 4
  // and the result is "A=1"; the value 2 falls to the ELSE branch and gives "A=0". Labels are
  // compared with letter case, the word ELSE without it.
  size_t start = AArea.find(u"##" + AValue + u"#");
  if (start != String::npos) {
    start += AValue.size() + 3;
  } else {
    start = FindUpperCased(AArea, u"##ELSE#");
    if (start == String::npos) {
      AFound = false;
      return String();
    }
    start += 7;
  }
  AFound = true;
  size_t end = AArea.find(u"##", start);
  if (end == String::npos) end = AArea.size();
  return AArea.substr(start, end - start);
}

// Where a value is placed in a fragment.
enum class TPlace { Code, Literal, Name, BlockComment, LineComment };

// A value as it is placed: in code and in a literal as SQLValue makes it; in a quoted name
// with its double quotes doubled; in a comment as text that cannot end the comment (or
// open one inside it).
String PlacedIn(TPlace APlace, const String& AValue, TNxDynamicConditionDataType ADataType,
                TNxDynSQLConditionKind AKind) {
  switch (APlace) {
    case TPlace::Code: return TNxFinalSQL::SQLValue(AValue, false, ADataType, AKind);
    case TPlace::Literal: return TNxFinalSQL::SQLValue(AValue, true, ADataType, AKind);
    case TPlace::Name: {
      String text;
      for (char16_t c : AValue) text += c == u'"' ? String(u"\"\"") : String(1, c);
      return text;
    }
    case TPlace::LineComment: {
      String text = AValue;
      // A line break would end the comment and turn the rest of the value into code.
      for (char16_t& c : text)
        if (c == u'\r' || c == u'\n') c = u' ';
      return text;
    }
    case TPlace::BlockComment: {
      // The leading blank keeps the first character of the value from pairing with the fragment's
      // character before it, and guarantees that text.back() exists.
      String text = u" ";
      for (char16_t c : AValue) {
        if ((c == u'/' && text.back() == u'*') || (c == u'*' && text.back() == u'/')) text += u' ';
        text += c;
      }
      return text + u" ";
    }
  }
  return String();
}

}  // namespace

// ---------------------------------------------------------------------------
// Values

String TNxFinalSQL::SQLValue(const String& AValue, bool AInsideLiteral, TNxDynamicConditionDataType ADataType,
                             TNxDynSQLConditionKind AKind) {
  // The fragment supplies the enclosing quotes here, so only the body is made.
  if (AInsideLiteral) return SQLLiteralBody(AValue);
  // A list condition's values stay a list: each literal is a value of its own.
  if (AKind == ckList) {
    String placed;
    // A text that is no proper list goes on and is treated as a single value.
    if (PlaceLiteralList(AValue, placed)) return placed;
  }
  // A literal (with the national prefix, when it has one) is closed where it opened.
  const size_t quote = AValue.size() >= 2 && AValue.back() == u'\'' ? AValue.find(u'\'') : String::npos;
  // The opening quote must not be the closing one: in "5'" the only quote is the last character,
  // so this is no literal.
  if (quote != String::npos && quote + 1 < AValue.size()) {
    // Text before the first quote is accepted only as a national prefix. With "x = 'a'" it is "x =
    // ", so the value is not taken for a literal and goes on to the checks below.
    const String prefix = AValue.substr(0, quote);
    const String national = NationalStringLiteralPrefix();
    if (prefix.empty() || prefix == national || AnsiSameText(prefix, u"N"))
      return (prefix.empty() ? String() : national) + u"'" +
             SQLLiteralBody(StringView(AValue).substr(quote + 1, AValue.size() - quote - 2)) + u"'";
  }
  // Numbers stay unquoted whatever the data type, and an empty value puts nothing in place of the
  // mark.
  if (AValue.empty() || IsNumberList(AValue)) return AValue;
  // Values of these types may be SQL expressions instead of plain text, so they are kept when they
  // pass as a fragment. Everything else ends up as one string literal.
  switch (ADataType) {
    case ctDateTime:
    case ctBoolean:
    case ctSpecial:
    case ctDynUserSQL:
      if (IsPlainFragment(AValue)) return AValue;
      break;
    default: break;
  }
  return SQLStringLiteral(AValue);
}

String TNxFinalSQL::PlaceValues(const String& AText, const TNxParameters* AValues,
                                TNxDynamicConditionDataType ADataType, TNxDynSQLConditionKind AKind) {
  if (!AValues) return AText;
  struct TMember {
    String upperName;
    size_t length;
    String value;
  };
  std::vector<TMember> members;
  for (Integer i = 0; i < AValues->Count(); ++i) {
    const TNxParameter* p = AValues->Params(i);
    // An empty name would match at every position without moving the scan forward, so the loop
    // below would never end. Lists have no single text to place.
    if (!p || p->Name().empty() || p->DataType() == dtList) continue;
    // Members that share a name all take the value found by name, so it does not matter which of
    // them matches.
    const TNxParameter* first = AValues->ParamByName(p->Name());
    try {
      members.push_back({Upper(p->Name()), p->Name().size(), first->GetAsString()});
    } catch (const NxError&) {
      // a member without a text value takes no part
    }
  }
  // Uppercased once, for matching marks in any letter case; its positions are used side by side
  // with those of AText.
  const String upper = Upper(AText);
  String result;
  result.reserve(AText.size());
  // Where the fragment's text stands: only a quote in code opens a literal; quotes in a
  // comment or a quoted name do not.
  TPlace where = TPlace::Code;
  const auto at = [&AText](size_t AIndex, StringView APair) { return StringView(AText).substr(AIndex, 2) == APair; };
  size_t i = 0;
  // The fragment is read once from left to right and placed values go straight to the result. They
  // are not scanned again, so a value containing "{:HIGH}" stays as typed.
  while (i < AText.size()) {
    const TMember* match = nullptr;
    // Members are tried in list order and the first match wins, which matters if one name begins
    // with another.
    for (const TMember& m : members)
      if (upper.compare(i, m.length, m.upperName) == 0) {
        match = &m;
        break;
      }
    if (match) {
      result += PlacedIn(where, match->value, ADataType, AKind);
      i += match->length;
      continue;
    }
    size_t step = 1;
    switch (where) {
      case TPlace::Code:
        if (AText[i] == u'\'') where = TPlace::Literal;
        else if (AText[i] == u'"') where = TPlace::Name;
        else if (at(i, u"/*")) where = TPlace::BlockComment, step = 2;
        else if (at(i, u"--")) where = TPlace::LineComment, step = 2;
        break;
      case TPlace::Literal:
        // A doubled quote stays inside the literal; only a single one returns to code.
        if (at(i, u"''")) step = 2;
        else if (AText[i] == u'\'') where = TPlace::Code;
        break;
      case TPlace::Name:
        if (at(i, u"\"\"")) step = 2;
        else if (AText[i] == u'"') where = TPlace::Code;
        break;
      case TPlace::BlockComment:
        if (at(i, u"*/")) where = TPlace::Code, step = 2;
        break;
      case TPlace::LineComment:
        if (AText[i] == u'\n') where = TPlace::Code;
        break;
    }
    result += AText.substr(i, step);
    i += step;
  }
  return result;
}

// The order of the steps matters: values are adapted first, then marks are wrapped in UPPER, then
// macros are expanded, and the values are placed last, when the marks of the chosen branches are
// in the text.
void TNxFinalSQL::ProcessValues(String& AResult, bool AIgnoreCase) {
  NX_ASSERT(fConditionLink, u"The condition link is not set");
  const TIntfPtr<INxConditionLink>& link = fConditionLink;
  const bool doUpper = AIgnoreCase || link->GetDoUpper();
  const TNxDynamicConditionDataType dataType = link->GetDataType();
  // A list separate from the link's, since the steps below change and add values.
  TOwnedPtr<TNxParameters> values(NxCreate<TNxParameters>());
  if (TNxParameters* linkValues = link->GetValuesParams()) values->Assign(linkValues);
  TNxParameter* bag = link->GetValueBag();

  const Integer subtype = link->GetSpecialSubtype();
  if (dataType == ctSpecial && (subtype == 17 || subtype == 18 || subtype == 22)) {
    // Added to the values so that macros in the fragment can branch on the option; without a
    // setting it is "0".
    const String option = bag ? bag->ParamAsString(u"{OPTION}", u"0") : String(u"0");
    values->GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(option);
  }
  if (link->GetConvertWildChars())
    for (Integer i = 0; i < values->Count(); ++i) {
      TNxParameter* p = values->Params(i);
      if (p->DataType() == dtList) continue;
      const String value = p->GetAsString();
      String pattern = WildCharsToLikePattern(value);
      // A text that was not a literal has its quotes doubled now: it is a literal's body.
      const bool quoted = !Trim(value).empty() && value.front() == u'\'' && value.back() == u'\'';
      // For a'b* the pattern is a''b%, and the quotes added here make it 'a''b%', which SQLValue
      // recognises as a finished literal.
      if (!quoted && value.find(u'\'') != String::npos) pattern = u"'" + pattern + u"'";
      p->SetAsString(pattern);
    }

  const bool dateRange = dataType == ctDateTime && link->GetUsedKind() == ckRange;
  if (link->SupportFulltext() && bag && bag->ParamAsBoolean(u"{FULLTEXTON}", false)) {
    TIntfPtr<INxFullTextConditionFinalSQL> ft =
        IntfCast<INxFullTextConditionFinalSQL>(FinalSQLContainer()->New(u"FullTextConditionFinalSQL"));
    TIntfPtr<INxFullTextConditionOnWord> word =
        IntfCast<INxFullTextConditionOnWord>(FinalSQLContainer()->New(u"FullTextConditionOnWord"));
    ft->SetOnWord(word);
    // The word builder looks for the same mark that the fragment uses for its value, so that mark
    // has to survive in the template.
    word->SetReplaceMark(kValueMark);
    if (dateRange)
      if (TNxParameter* high = values->ParamByName(kHighMark)) high->SetAsString(link->GetDateToValueHighIncreased());
    // The template gets its macros and its other values before the words are placed: a
    // word is a literal, and nothing is expanded or replaced in it afterwards.
    TOwnedPtr<TNxParameters> others(values->Clone());
    // Removes every member with this name, not just the first; any left over would be placed into
    // the template and leave no mark for the words.
    while (others->DeleteByName(kValueMark)) {
    }
    // Macros see the full list, because a branch may depend on the searched value, while the
    // placing step gets the list without it.
    const String wordTemplate = PlaceValues(ExpandCaseOrMacro(AResult, values.get(), doUpper), others.get(), dataType);
    // A zero character means that none is set and is passed on as an empty text.
    const String escape = link->GetFulltextEscapeChar() ? String(1, link->GetFulltextEscapeChar()) : String();
    const String phrase = link->GetFulltextPhraseChar() ? String(1, link->GetFulltextPhraseChar()) : String();
    const String condition = values->ParamAsString(kValueMark, String());
    String parsed, error;
    const bool ok = ft->Process(wordTemplate, condition, escape, phrase, parsed, error, doUpper);
    AResult = parsed;
    if (!ok) throw NxError::CreateFmt(cNxErrFulltextCondition, SFulltextCondition, esSerious, {error});
    // The prefix and UPPER steps below are not applied to full-text conditions; Process receives
    // doUpper instead.
    return;
  }
  // The prefix goes directly before the value: N'abc' is then read by SQLValue as one national
  // literal.
  if (link->IsNeedNationalConstPrefix()) {
    const String prefix = NationalStringLiteralPrefix();
    for (Integer i = 0; i < values->Count(); ++i) {
      TNxParameter* p = values->Params(i);
      if (p->DataType() != dtList) p->SetAsString(prefix + p->GetAsString());
    }
  }
  // Set after the prefix loop, so the raised bound carries no national prefix.
  if (dateRange)
    if (TNxParameter* high = values->ParamByName(kHighMark)) high->SetAsString(link->GetDateToValueHighIncreased());
  // Has to happen while the marks are still in the text: "= {:VALUE}" becomes "= UPPER({:VALUE})",
  // and the value is later placed inside the parentheses.
  if (doUpper) {
    const auto upperMarks = [&AResult](const String& AMark) {
      String upperMarked;
      size_t from = 0;
      for (size_t at = FindUpperCased(AResult, AMark); at != String::npos; at = FindUpperCased(AResult, AMark, from)) {
        upperMarked += AResult.substr(from, at - from) + u"UPPER(" + AResult.substr(at, AMark.size()) + u")";
        // The search goes on behind the mark in the unchanged text, so the wrapped copy is not
        // found again.
        from = at + AMark.size();
      }
      AResult = upperMarked + AResult.substr(from);
    };
    upperMarks(kValueMark);
    // A range of texts ignores the letter case at both of its bounds.
    if (dataType == ctString && link->GetUsedKind() == ckRange) upperMarks(kHighMark);
  }
  // Expanded before any value is placed, so "##CASE" typed by a user is never taken for a macro.
  AResult = ExpandCaseOrMacro(AResult, values.get(), doUpper);
  AResult = PlaceValues(AResult, values.get(), dataType, link->GetUsedKind());
}

// ---------------------------------------------------------------------------
// Macros

String TNxFinalSQL::ExpandCaseOrMacro(const String& AText, const TNxParameters* AValues, bool AnUpperCase) {
  if (!AValues) return AText;
  String r = AText;
  // With {OPTION} = 0, "##CASE {OPTION} ##0#A=1##ELSE#A=2##END#" becomes "A=1". Each pass replaces
  // the first macro left in the text. The value only selects a branch and is not itself written
  // into the result.
  for (size_t p = FindUpperCased(r, u"##CASE"); p != String::npos; p = FindUpperCased(r, u"##CASE")) {
    const bool orForm = FindUpperCased(r, u"##CASEOR", p) == p;
    // Cuts off the opening word, 8 characters for "##CASEOR" and 6 for "##CASE", so that p stands
    // at the key.
    r.erase(p, orForm ? 8 : 6);
    const size_t hash = r.find(u'#', p);
    // The key ends one character before the next "#", so a separator has to stand between them: "
    // {OPTION} ##0#" gives " {OPTION}", which is trimmed for the comparison.
    const size_t keyEnd = hash == String::npos ? r.size() : (hash > p ? hash - 1 : p);
    const String key = r.substr(p, keyEnd - p);
    size_t end = FindUpperCased(r, u"##END#", p);
    const size_t nested = FindUpperCased(r, u"##CASE", p);
    // A macro that opens before this one closes is expanded first, as its "##END#" would otherwise
    // be taken for the outer one. The text behind p changes its length by this, so the end is
    // searched again.
    if (nested != String::npos && (end == String::npos || nested < end)) {
      r = r.substr(0, nested) + ExpandCaseOrMacro(r.substr(nested), AValues, AnUpperCase);
      end = FindUpperCased(r, u"##END#", p);
    }
    // The value of the key.
    String value;
    // A key that matches no member, or one without a text value, leaves the value empty.
    const String wanted = Upper(Trim(key));
    for (Integer i = 0; i < AValues->Count(); ++i) {
      const TNxParameter* member = AValues->Params(i);
      if (member && Upper(Trim(member->Name())) == wanted) {
        try {
          value = member->GetAsString();
        } catch (const NxError&) {
        }
        // Labels are compared with letter case, so with AnUpperCase a branch is chosen only if its
        // label is written in capitals.
        if (AnUpperCase) value = Upper(value);
        break;
      }
    }
    // Without "##END#" the macro reaches to the end of the text.
    const size_t areaEnd = end == String::npos ? r.size() : end;
    const size_t areaStart = hash == String::npos ? String::npos : r.find(u"##", hash);
    const String area = areaStart != String::npos && areaStart < areaEnd ? r.substr(areaStart, areaEnd - areaStart)
                                                                       : String();
    std::vector<String> texts;
    bool found = false;
    if (orForm) {
      // The OR form takes a value such as "1;2" apart and picks a branch for each piece; the first
      // empty piece ends it.
      String rest = value;
      for (;;) {
        const String piece = ZUDToken::GetToken(rest, u";");
        if (piece.empty()) break;
        texts.push_back(BranchText(area, piece, found));
      }
    } else {
      texts.push_back(BranchText(area, value, found));
    }
    String output;
    for (const String& t : texts) {
      // Blank branches are left out, so no OR stands without an operand.
      if (Trim(t).empty()) continue;
      if (!output.empty() && orForm) output += u" OR ";
      output += t;
    }
    // The parentheses hold the alternatives together when the fragment is joined with AND: "A=1"
    // and "B=1" give " (A=1 OR B=1) ".
    if (orForm && !Trim(output).empty()) output = u" (" + output + u") ";
    // The 6 is the length of "##END#", which is removed with the macro.
    const size_t macroEnd = end == String::npos ? r.size() : end + 6;
    r = r.substr(0, p) + output + r.substr(macroEnd);
  }
  // A lone line feed counts as no condition.
  return r == u"\n" ? String() : r;
}

// ---------------------------------------------------------------------------
// Containers

TIntfPtr<INxSimpleIOC> FinalSQLContainer() {
  // Built at the first call and shared by all later ones. The registered names are those
  // ProcessValues asks for, so they have to be changed in both places.
  static const TIntfPtr<INxSimpleIOC> container = [] {
    TIntfPtr<INxSimpleIOC> c = NewSimpleIOC();
    c->RegisterType(u"FullTextConditionFinalSQL",
                    [] { return TIntfPtr<IInterface>(static_cast<INxFullTextConditionFinalSQL*>(
                             NxCreate<TNxFullTextConditionFinalSQL>())); });
    c->RegisterType(u"FullTextConditionOnWord", [] {
      return TIntfPtr<IInterface>(static_cast<INxFullTextConditionOnWord*>(NxCreate<TNxFullTextConditionOnWord>()));
    });
    return c;
  }();
  return container;
}

// Works the same way for the builder itself: the factory under "FinalSQL" makes a TNxFinalSQL with
// no link, which the caller must set before ProcessValues.
TIntfPtr<INxSimpleIOC> ConditionLinkContainer() {
  static const TIntfPtr<INxSimpleIOC> container = [] {
    TIntfPtr<INxSimpleIOC> c = NewSimpleIOC();
    c->RegisterType(u"FinalSQL",
                    [] { return TIntfPtr<IInterface>(static_cast<INxFinalSQL*>(NxCreate<TNxFinalSQL>())); });
    return c;
  }();
  return container;
}
