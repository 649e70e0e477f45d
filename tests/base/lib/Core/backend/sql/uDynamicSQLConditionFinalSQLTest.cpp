/*
 * Turns condition fragments plus their values into final SQL and checks the outcome in three ways:
 * against fixed texts, against second implementations written here and fed the same random input,
 * and by running the SQL and comparing the row IDs found. Tests of the whole path configure a
 * TFakeLink and hand it to Final, which attaches it to a fresh INxFinalSQL and rewrites a copy of
 * the fragment. The database fixtures fill their table in SetUp, and their Select walks the
 * condition with the tokenizer before putting it into a query. Random tests start from fixed
 * seeds, so one added or moved draw changes the data of the rounds after it.
 */
#include "base/lib/Core/backend/sql/uDynamicSQLConditionFinalSQL.h"

#include "adopted/sqlite3/SQLite3DB.h"
#include "base/lib/Core/backend/sql/uDynamicSQLConditionFullTextSQL.h"
#include "base/lib/Core/backend/commands/iDBTypes.h"
#include "base/lib/Core/backend/sql/uSql.h"
#include "base/lib/Core/backend/sql/uWordParser.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/text/Collation.h"
#include "tests/base/lib/Core/SQLSessionTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// A condition link whose answers a test sets.
class TFakeLink : public TInterfaced<TInterfacedObject, INxConditionLink> {
 public:
  // The two parameter sets are raw owning pointers. They are created empty here, so a getter
  // returns a usable set even when a test stores nothing in it.
  TFakeLink() : fValues(NxCreate<TNxParameters>()), fBag(NxCreate<TNxParameters>()) {}
  // Whatever GetValuesParams and GetValueBag handed out is borrowed and ends here, so the link
  // must outlive a ProcessValues call that reads from it.
  ~TFakeLink() override {
    TObject::Free(fValues);
    TObject::Free(fBag);
  }
  // Setting a name a second time overwrites its value, which lets a test take one link through
  // several steps. The value is stored as a text even for numbers and dates, because it is meant
  // as a piece of SQL.
  void SetValue(const String& AName, const String& AValue) {
    fValues->GetOrCreateParam(dtString, AName)->SetAsString(AValue);
  }
  // The getters read the public fields at the moment of the call. A test can therefore change a
  // field between two Final calls on the same link and see the new setting take effect.
  TNxParameters* GetValuesParams() override { return fValues; }
  TNxDynamicConditionDataType GetDataType() override { return fDataType; }
  Integer GetSpecialSubtype() override { return fSubtype; }
  // Hands out the parameter set through its base type, so the caller gets one parameter that
  // happens to contain others.
  TNxParameter* GetValueBag() override { return fBag; }
  bool GetConvertWildChars() override { return fWildChars; }
  bool SupportFulltext() override { return fFulltext; }
  char16_t GetFulltextEscapeChar() override { return fEscape; }
  char16_t GetFulltextPhraseChar() override { return fPhrase; }
  bool GetDoUpper() override { return fUpper; }
  TNxDynSQLConditionKind GetUsedKind() override { return fKind; }
  String GetDateToValueHighIncreased() override { return fHighIncreased; }
  bool IsNeedNationalConstPrefix() override { return fNational; }

  // Holds what the placeholders stand for: {:VALUE} and, for ranges, {:HIGH}.
  TNxParameters* fValues;
  // Holds switches apart from the values: {OPTION} for special conditions and {FULLTEXTON} to turn
  // the search syntax on.
  TNxParameters* fBag;
  // The defaults describe a condition on a single text with every conversion off, so a test sets
  // just the fields it is about.
  TNxDynamicConditionDataType fDataType = ctString;
  Integer fSubtype = 0;
  bool fWildChars = false;
  bool fFulltext = false;
  // Stays 0 throughout these tests. Escaping in a search is tried through the FullText helper
  // instead, which passes the escape character directly.
  char16_t fEscape = 0;
  char16_t fPhrase = 0;
  bool fUpper = false;
  TNxDynSQLConditionKind fKind = ckSingle;
  // Takes the place of {:HIGH} when the condition is a ctDateTime range: with {:HIGH} at
  // '2024-01-31' and this field at '2024-02-01', a fragment ending in "< {:HIGH}" still includes
  // the last day.
  String fHighIncreased;
  bool fNational = false;
};

TIntfPtr<INxFinalSQL> FinalSQLFor(const TIntfPtr<TFakeLink>& ALink) {
  // Creates the object by its registered name, so the registration in the container is exercised
  // too. A new object for each call means that nothing remembered from one fragment can reach the
  // next.
  TIntfPtr<INxFinalSQL> f = IntfCast<INxFinalSQL>(ConditionLinkContainer()->New(u"FinalSQL"));
  // The link has to be attached before ProcessValues runs, because the values and settings come
  // from it.
  f->SetConditionLink(TIntfPtr<INxConditionLink>(ALink.get()));
  return f;
}

// Works on a copy, since ProcessValues rewrites its first argument in place. An exception passes
// straight through and the copy is lost, so a test that wants to see the text after a failure
// calls ProcessValues itself.
String Final(const TIntfPtr<TFakeLink>& ALink, const String& AFragment, bool AIgnoreCase = false) {
  String result = AFragment;
  FinalSQLFor(ALink)->ProcessValues(result, AIgnoreCase);
  return result;
}

// ---------------------------------------------------------------------------

TEST(FinalSQL, WildCharsToLikePattern) {
  // Quotes at both ends are kept as delimiters and inner ones are doubled. A "~" in the input is
  // dropped, because "~" is the escape character the result uses itself: "a~b" gives "ab", while
  // the percent sign of '50%' becomes "~%".
  const std::vector<std::pair<String, String>> cases = {
      {u"*abc?", u"%abc_"},       {u"'50%'", u"'50~%'"},         {u"a~b", u"ab"},
      {u"O'Brien", u"O''Brien"}, {u"'O'Brien'", u"'O''Brien'"}, {u"'", u"''"},
      {u"a_b", u"a~_b"},         {u"", u""},                     {u"  ", u"  "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(WildCharsToLikePattern(in), out) << StringToUtf8(in);
}

// One parameter set and one TNxFinalSQL serve the whole test. Each block relies on the values set
// last, so moving a block can change what it expects.
TEST(FinalSQL, CaseMacros) {
  TOwnedPtr<TNxParameters> v(NxCreate<TNxParameters>());
  auto set = [&](const String& AName, const String& AValue) {
    v->GetOrCreateParam(dtString, AName)->SetAsString(AValue);
  };
  TNxFinalSQL f;
  // The labels 0 and 1 and the ELSE branch give three different texts, so the result shows which
  // branch was taken.
  const String plain = u"A ##CASE {OPTION} ##0# A=0 ##1# A=1 ##ELSE# A=2 ##END# B";
  set(u"{OPTION}", u"1");
  // The double blanks are intended: one belongs to the text outside the macro and one to the
  // branch, whose text starts right after "##1#" and runs up to the next "##".
  EXPECT_EQ(f.ExpandCaseOrMacro(plain, v.get(), false), u"A  A=1  B");
  set(u"{OPTION}", u"7");
  // No branch is labelled 7, so the ELSE text is taken.
  EXPECT_EQ(f.ExpandCaseOrMacro(plain, v.get(), false), u"A  A=2  B");
  set(u"{:VALUE}", u"A;B");
  // CASEOR splits the value at semicolons, looks up each part and joins the texts found with " OR
  // " inside parentheses. The parentheses keep the OR together when the fragment goes on with an
  // AND.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASEOR {:VALUE} ##A# X='A' ##B# X='B' ##END#", v.get(), false),
            u" ( X='A'  OR  X='B' ) ");
  set(u"{:VALUE}", u";;C;;A");
  // Empty parts between semicolons are skipped, and the order follows the value and not the
  // branches: ";;C;;A" gives c before a. The keyword is recognised in lower case too.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##caseor {:VALUE} ##A# a ##C# c ##END#", v.get(), false), u" ( c  OR  a ) ");
  set(u"{:VALUE}", u"Z");
  // With no matching branch and no ELSE the macro leaves nothing at all, not even empty
  // parentheses, which would not be valid SQL.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASEOR {:VALUE} ##A# X='A' ##END#", v.get(), false), u"");
  // An empty value takes a branch labelled with nothing, else the ELSE branch.
  set(u"{OPTION}", u"");
  // A label is searched as "##" + value + "#", so an empty value looks for "###".
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {OPTION} ### none ##ELSE# other ##END#", v.get(), false), u" none ");
  // Here "###" does not occur, so the empty value falls through to ELSE.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {OPTION} ##1# one ##ELSE# other ##END#", v.get(), false), u" other ");
  // A key right against the first branch loses its last character.
  set(u"{OPTION}", u"0");
  // The key is read up to one character before the first "#", where a blank is expected. Without
  // that blank the name becomes "{OPTION", no value has that name, and the empty value finds
  // neither "###" nor ELSE.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {OPTION}##0# zero ##END#", v.get(), false), u"");
  // Without "##END#" the macro runs to the end.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"x ##CASE {OPTION} ##0# zero", v.get(), false), u"x  zero");
  // Nested macros are expanded first.
  set(u"{:VALUE}", u"B");
  // The inner macro has its own "##END#". If the outer one were resolved first, it would stop at
  // that inner end and leave the rest of its branches in the SQL.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {OPTION} ##0# [##CASE {:VALUE} ##B# b ##END#] ##ELSE# e ##END#", v.get(),
                                false),
            u" [ b ] ");
  // Upper-casing applies to the values: labels must be capitals.
  set(u"{:VALUE}", u"b");
  // The value b is raised to B before the lookup while the label "##b#" stays as written, so the
  // second branch wins. The next line shows the opposite without upper-casing.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {:VALUE} ##b# low ##B# up ##END#", v.get(), true), u" up ");
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {:VALUE} ##b# low ##B# up ##END#", v.get(), false), u" low ");
  // A branch that holds just a line feed counts as no text.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {OPTION} ##0#\n##END#", v.get(), false), u"");
  // Without a parameter set the text comes back unchanged, macros included.
  EXPECT_EQ(f.ExpandCaseOrMacro(u"##CASE {OPTION} ##0# x ##END#", nullptr, false), u"##CASE {OPTION} ##0# x ##END#");
}

// The wildcard conversion and the macros compared with readings written from their rules
// over random texts made of the pieces they react to.
String RefWildChars(const String& AValue) {
  // The quotes must be the very first and last characters: with a blank before the opening quote
  // the value counts as unquoted. The Trim test comes first so that front() and back() are not
  // called on an empty text.
  const bool quoted = !Trim(AValue).empty() && AValue.front() == u'\'' && AValue.back() == u'\'';
  // A single quote is its own first and last character, so it counts as quoted with nothing inside
  // and comes out as two quotes.
  String t = quoted ? (AValue.size() >= 2 ? AValue.substr(1, AValue.size() - 2) : String()) : AValue;
  // The order matters. Old "~" characters go before new ones are added, and literal "_" and "%"
  // are escaped before "*" and "?" turn into "%" and "_". "50%*" becomes "50~%*" and then "50~%%";
  // the other way round the new wildcard would be escaped as well.
  const std::pair<String, String> steps[] = {{u"'", u"''"}, {u"~", u""},  {u"_", u"~_"},
                                             {u"%", u"~%"}, {u"*", u"%"}, {u"?", u"_"}};
  for (const auto& [from, to] : steps) {
    String out;
    for (size_t i = 0; i < t.size(); ++i) out += t.compare(i, 1, from) == 0 ? to : t.substr(i, 1);
    t = out;
  }
  return quoted ? u"'" + t + u"'" : t;
}

// Searches ignoring case by raising both texts. The position found is then used on the original
// text, which relies on upper-casing keeping the length. A start beyond the end gives npos.
size_t FindCI(const String& AText, const String& ANeedle, size_t AFrom = 0) {
  return AFrom > AText.size() ? String::npos : AnsiUpperCase(AText).find(AnsiUpperCase(ANeedle), AFrom);
}

// Resolves the first macro, splices its text in and starts over until no "##CASE" is left. Values
// choose branches and are not copied into the result, so the output is made of fragment text plus
// the OR and the parentheses.
String RefMacros(String R, const std::vector<std::pair<String, String>>& AValues, bool AUpper) {
  for (size_t P = FindCI(R, u"##CASE"); P != String::npos; P = FindCI(R, u"##CASE")) {
    // "##CASE" is also the beginning of "##CASEOR", so the longer keyword is tested at the same
    // position before deciding whether 8 or 6 characters are erased.
    const bool orForm = FindCI(R, u"##CASEOR", P) == P;
    R.erase(P, orForm ? 8 : 6);
    const size_t H = R.find(u'#', P);
    // The key ends one character before the "#". Taking at least P + 1 keeps the end from falling
    // below P when "#" follows the keyword at once; the key is then empty. Without any "#" it runs
    // to the end of the text.
    const size_t keyEnd = H == String::npos ? R.size() : std::max(H, P + 1) - 1;
    const String key = R.substr(P, keyEnd - P);
    size_t E = FindCI(R, u"##END#", P);
    const size_t N = FindCI(R, u"##CASE", P);
    // Another macro begins before this one ends, so the tail from there on is resolved first. That
    // changes lengths, and the position of "##END#" has to be searched again.
    if (N != String::npos && (E == String::npos || N < E)) {
      R = R.substr(0, N) + RefMacros(R.substr(N), AValues, AUpper);
      E = FindCI(R, u"##END#", P);
    }
    String value;
    // The first name that matches wins, compared trimmed and ignoring case. An unknown name leaves
    // the value empty, just like a stored empty value.
    for (const auto& [name, v] : AValues)
      if (AnsiUpperCase(Trim(name)) == AnsiUpperCase(Trim(key))) {
        value = AUpper ? AnsiUpperCase(v) : v;
        break;
      }
    const size_t areaEnd = E == String::npos ? R.size() : E;
    // Branches begin at the first "##" after the key. When there is none, or it lies behind the
    // end mark, the comparison below fails and the macro has no branches.
    const size_t areaStart = H == String::npos ? String::npos : R.find(u"##", keyEnd);
    const String area = areaStart < areaEnd ? R.substr(areaStart, areaEnd - areaStart) : String();
    // Labels are compared exactly, but "##ELSE#" in any letter case. The label with its marks is
    // v.size() + 3 characters long, and the branch text reaches to the next "##" or to the end of
    // the area.
    auto lookUp = [&](const String& v) {
      size_t start = area.find(u"##" + v + u"#");
      if (start != String::npos) start += v.size() + 3;
      else if ((start = FindCI(area, u"##ELSE#")) != String::npos) start += 7;
      else return String();
      const size_t end = area.find(u"##", start);
      return area.substr(start, end == String::npos ? String::npos : end - start);
    };
    std::vector<String> pieces;
    if (orForm) {
      for (size_t i = 0;;) {
        while (i < value.size() && value[i] == u';') ++i;
        // Trailing semicolons end up here: they have been skipped and no part follows them.
        if (i >= value.size()) break;
        const size_t semi = std::min(value.find(u';', i), value.size());
        pieces.push_back(value.substr(i, semi - i));
        i = semi;
      }
    } else {
      // The plain form looks up the whole value as one piece, even an empty one. That is how a
      // branch labelled "###" can be reached, which the splitting form cannot do.
      pieces.push_back(value);
    }
    String output;
    for (const String& piece : pieces) {
      const String text = lookUp(piece);
      // A blank branch adds nothing, so the OR list has no gap in it.
      if (Trim(text).empty()) continue;
      if (!output.empty()) output += u" OR ";
      output += text;
    }
    if (orForm && !Trim(output).empty()) output = u" (" + output + u") ";
    // Skips the 6 characters of "##END#", or drops the rest of the text when the macro was not
    // closed.
    R = R.substr(0, P) + output + R.substr(E == String::npos ? R.size() : E + 6);
  }
  // A result of one line feed counts as empty, also when no macro was involved.
  return R == u"\n" ? String() : R;
}

TEST(FinalSQL, WildCharsAndMacrosAgainstReferenceReadings) {
  std::mt19937 rnd(10121);
  // Holds the characters the conversion reacts to plus a few it must leave alone, among them a
  // letter outside ASCII and a tab.
  const String wild = u"'~_%*?a \u017E\t";
  for (int round = 0; round < 5000; ++round) {
    String v;
    // Lengths run from 0 to 7, so empty texts and single quotes come up often.
    for (size_t n = rnd() % 8; n > 0; --n) v += wild[rnd() % wild.size()];
    ASSERT_EQ(WildCharsToLikePattern(v), RefWildChars(v)) << StringToUtf8(v);
  }
  // Bare "##" and "#" are among the pieces on purpose: they produce unclosed macros, missing keys
  // and stray labels, where the two implementations are most likely to part.
  const std::vector<String> pieces = {u"##CASE", u"##CASEOR", u"##caseOr", u"##END#", u"##end#", u"##ELSE#",
                                      u"##",     u"#",        u" ",        u"{OPTION}", u"{:VALUE}", u"A",
                                      u"b",      u";",        u"\n",       u"x'",       u"\u017E"};
  const std::vector<String> values = {u"A;B", u";;A;b", u"", u"b", u"A", u"\u017E", u"x'", u" A "};
  for (int round = 0; round < 5000; ++round) {
    String text;
    for (size_t n = rnd() % 16; n > 0; --n) text += pieces[rnd() % pieces.size()];
    // The second name is lower case with blanks around it, so a fragment with {:VALUE} finds it
    // only if names are compared trimmed and ignoring case.
    const std::vector<std::pair<String, String>> members = {{u"{OPTION}", values[rnd() % values.size()]},
                                                            {u" {:value} ", values[rnd() % values.size()]}};
    TOwnedPtr<TNxParameters> v(NxCreate<TNxParameters>());
    for (const auto& [name, value] : members) v->GetOrCreateParam(dtString, name)->SetAsString(value);
    const bool upper = rnd() % 2;
    TNxFinalSQL f;
    // ASSERT ends the test at the first difference. The message carries both values and the
    // upper-case flag, which are needed to repeat the case by hand.
    ASSERT_EQ(f.ExpandCaseOrMacro(text, v.get(), upper), RefMacros(text, members, upper))
        << StringToUtf8(text) << " | " << StringToUtf8(members[0].second) << " | " << StringToUtf8(members[1].second)
        << (upper ? " upper" : "");
  }
}

// ---------------------------------------------------------------------------
// Full text

struct TFullTextCase {
  String expression;
  String sql;
};

// Runs the full-text converter on its own, without a link or ProcessValues. On failure the
// returned text is what Process left in parsed, while the message and the success flag go to the
// optional pointers.
String FullText(const String& AExpression, const String& APhrase = String(), const String& AEscape = String(),
                const String& ATemplate = u"X={:VALUE}", String* AError = nullptr, bool* AOk = nullptr) {
  TIntfPtr<INxFullTextConditionFinalSQL> ft = NxCreate<TNxFullTextConditionFinalSQL>();
  TIntfPtr<INxFullTextConditionOnWord> word = NxCreate<TNxFullTextConditionOnWord>();
  // The word object puts a search word into the template at this mark. It has to be configured and
  // attached before Process is called.
  word->SetReplaceMark(u"{:VALUE}");
  ft->SetOnWord(word);
  String parsed, error;
  // Process takes the escape character before the phrase character, the reverse of this helper's
  // own parameters. Both are texts, so a swap would compile without complaint.
  const bool ok = ft->Process(ATemplate, AExpression, AEscape, APhrase, parsed, error, false);
  if (AError) *AError = error;
  if (AOk) *AOk = ok;
  return parsed;
}

TEST(FullText, Rows) {
  // Operators count in capitals and when followed by a blank or the end, so "ANDROID" and "and"
  // are words. A minus needs a blank or the start before it, which keeps "a-b" whole. An empty
  // search gives an empty text without the outer parentheses.
  const std::vector<TFullTextCase> cases = {
      {u"a b", u" ( X='a' AND X='b' ) "},
      {u"a AND b", u" ( X='a' AND X='b' ) "},
      {u"a && b", u" ( X='a' AND X='b' ) "},
      {u"a OR b", u" ( X='a' OR X='b' ) "},
      {u"a | b", u" ( X='a' OR X='b' ) "},
      {u"a || b", u" ( X='a' OR X='b' ) "},
      {u"a NOT b", u" ( X='a' AND NOT X='b' ) "},
      {u"-a", u" ( NOT X='a' ) "},
      {u"+a", u" ( X='a' ) "},
      {u"a -b", u" ( X='a' AND NOT X='b' ) "},
      {u"(a OR b) c", u" ( (X='a' OR X='b') AND X='c' ) "},
      {u"a (b)", u" ( X='a' AND (X='b') ) "},
      {u"ANDROID and", u" ( X='ANDROID' AND X='and' ) "},
      {u"a-b", u" ( X='a-b' ) "},
      {u"O'Brien", u" ( X='O''Brien' ) "},
      {u"a˙b", u" ( X='ab' ) "},
      {u"'a'", u" ( X='a' ) "},
      {u"", u""},
      {u"''", u""},
  };
  for (const TFullTextCase& c : cases) EXPECT_EQ(FullText(c.expression), c.sql) << StringToUtf8(c.expression);
  // Inside the phrase the blank does not separate words, so "b c" becomes a single literal.
  EXPECT_EQ(FullText(u"a \"b c\"", u"\""), u" ( X='a' AND X='b c' ) ");
  // A phrase that is not closed reaches to the end, and the OR in it is plain text.
  EXPECT_EQ(FullText(u"a \"b OR c", u"\""), u" ( X='a' AND X='b OR c' ) ");
  // The escaped minus is part of the word, and the escape character itself is dropped.
  EXPECT_EQ(FullText(u"a \\-b", String(), u"\\"), u" ( X='a' AND X='-b' ) ");
  // Words next to each other are joined by AND with blanks around it, whatever the
  // template ends with.
  EXPECT_EQ(FullText(u"a b", String(), String(), u"{:VALUE} = X"), u" ( 'a' = X AND 'b' = X ) ");
  // The template is repeated for each word, while the brackets of the expression stay where they
  // were typed, around whole copies of it.
  EXPECT_EQ(FullText(u"(a b) c", String(), String(), u"INSTR(X, {:VALUE}) > 0"),
            u" ( (INSTR(X, 'a') > 0 AND INSTR(X, 'b') > 0) AND INSTR(X, 'c') > 0 ) ");
  // Only the part between the two markers is repeated per word. The text before and after them
  // appears once, outside the parentheses.
  EXPECT_EQ(FullText(u"a OR b", String(), String(), u"P /*FULLTEXT*/X={:VALUE}/*FULLTEXT*/ S"),
            u"P  ( X='a' OR X='b' )  S");
}

TEST(FullText, Errors) {
  struct TCase {
    String expression;
    String message;
  };
  // Shared by the failures noticed at the end of the expression: an operator without its operand
  // and brackets that do not balance.
  const String incomplete = u"Výraz je neúplný alebo nesúhlasí počet zátvoriek";
  // A plus must touch its word. In the other messages the first part is the operator with the text
  // after it and the last part is what was typed before: for "(a)b" that is ")b" after "(a".
  const std::vector<TCase> cases = {
      {u"a AND", incomplete},
      {u"(a", incomplete},
      {u"a)", incomplete},
      {u"+ a", u"Chyba vo výraze, za + musí nasledovať slovo bez medzier."},
      {u"a(b)", u"Chyba vo výraze, (b nemôže nasledovať za a."},
      {u"(a)b", u"Chyba vo výraze, )b nemôže nasledovať za (a."},
  };
  for (const TCase& c : cases) {
    String error;
    // Starts as true, so the check for false proves that Process reported the failure.
    bool ok = true;
    EXPECT_EQ(FullText(c.expression, String(), String(), u"X={:VALUE}", &error, &ok), u"");
    EXPECT_FALSE(ok) << StringToUtf8(c.expression);
    EXPECT_EQ(error, c.message) << StringToUtf8(c.expression);
  }
  // The codes.
  TFulltextAutomat automat;
  // A step takes an operator and the text that follows it. The first word has no operator before
  // it, hence the empty first argument.
  automat.Step(String(), u"a");
  automat.Step(u"AND", String());
  // After AND an operand is still due, so asking for the result must throw. ADD_FAILURE is reached
  // when nothing was thrown.
  try {
    (void)automat.Result();
    ADD_FAILURE();
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), cNxErrFulltextIncomplete);
  }
  try {
    // The failed Result call did not move the automaton on: it still waits for an operand after
    // AND, and a closing bracket there is a syntax error with a code of its own.
    automat.Step(u")", String());
    ADD_FAILURE();
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), cNxErrFulltextSyntax);
  }
}

TEST(FullText, WordParserWalk) {
  TNxWordParser p;
  p.AddDelimWord(u"|", true);
  p.AddDelimWord(u"||", true);
  p.AddDelimWord(u" ", false);
  // The text below has single blanks, so this word does not show up in the walk; it is here to be
  // told apart from the single blank.
  p.AddDelimWord(u"  ", false);  // equal ignoring case to none of the others
  p.Parse(u"a || b");
  std::vector<std::pair<String, String>> walked;
  // Each stop gives a delimiter and the text up to the next one. The first stop has no delimiter,
  // because the text starts with a word.
  for (p.First(); !p.Eof(); p.Next()) walked.emplace_back(p.Token(), p.TokenText());
  // "||" wins over "|" at its position; the blanks around it are points of their own.
  EXPECT_EQ(walked, (std::vector<std::pair<String, String>>{{u"", u"a"}, {u" ", u""}, {u"||", u""}, {u" ", u"b"}}));
  // The last point lies behind the text and marks its end, so Eof already holds there. One step
  // back is the blank before "b" together with its text.
  p.Last();
  EXPECT_TRUE(p.Eof());
  EXPECT_EQ(p.Token(), u"");
  p.Previous();
  EXPECT_EQ(p.TokenText(), u"b");
  TNxDelimPointList list;
  // Deleting from an empty list is a programming error and raises an assertion.
  EXPECT_THROW(list.DeleteAndFree(0), EAssertionFailed);
}

// A reading of the search syntax written out here from its rules: the delimiter points of
// the word parser, then the automaton over them.
struct TRefFullText {
  // An empty text means that the search has no such character; otherwise the first character
  // counts.
  String Escape, Phrase;
  bool Upper = false;

  struct TPoint {
    // Counted from 1, so the closing point lies at length + 1.
    Integer Pos;
    Integer Delim;  // index in Words; -1 none; -2 a phrase character
  };
  // The flag tells that the word counts only at the start or after white space. Brackets and the
  // blank do without it, so "a(b" is split at the bracket while "a-b" stays one word.
  std::vector<std::pair<String, bool>> Words = {{u"AND", true}, {u"OR", true}, {u"NOT", true}, {u"(", false},
                                                {u")", false},  {u"&&", true}, {u"||", true},  {u"|", true},
                                                {u"-", true},   {u"+", true},  {u" ", false}};
  static bool White(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
  // Brackets and signs may touch what follows them. The remaining operators must be followed by
  // white space or the end.
  static bool OperatorChar(char16_t c) { return c == u'(' || c == u')' || c == u'+' || c == u'-'; }

  // Points and escaped positions of a text, 1-based.
  void Parse(const String& t, std::vector<TPoint>& points, std::vector<Integer>& esc) const {
    const char16_t escape = Escape.empty() ? 0 : Escape[0];
    const char16_t phrase = Phrase.empty() ? 0 : Phrase[0];
    const Integer len = Integer(t.size());
    auto at = [&](Integer i) { return t[size_t(i - 1)]; };
    // Records each place where a delimiter stands. An occurrence right after the escape character
    // is no delimiter; the position of the escape character is kept so that it can be left out of
    // the word later.
    auto scan = [&](const String& w, Integer index, bool whiteBefore, bool wordLike) {
      for (size_t f = t.find(w); f != String::npos; f = t.find(w, f + 1)) {
        const Integer i = Integer(f) + 1, n = Integer(w.size());
        // This keeps "ANDROID" a word: AND is found at position 1, but the R behind it is not
        // white space.
        if (wordLike && !(i + n > len || White(at(i + n)))) continue;
        // Tested before the white space rule, so the escape character disappears even where the
        // delimiter would not have counted anyway.
        if (i > 1 && escape != 0 && at(i - 1) == escape) {
          esc.push_back(i - 1);
          continue;
        }
        if (i == 1 || !whiteBefore || White(at(i - 1))) points.push_back({i, index});
      }
    };
    for (Integer k = 0; k < Integer(Words.size()); ++k)
      scan(Words[size_t(k)].first, k, Words[size_t(k)].second,
           !White(Words[size_t(k)].first[0]) && !OperatorChar(Words[size_t(k)].first[0]));
    // The phrase character counts anywhere, even in the middle of a word.
    if (phrase != 0) scan(String(1, phrase), -2, false, false);
    std::stable_sort(points.begin(), points.end(), [&](const TPoint& a, const TPoint& b) {
      // Longer words first at one position, as the sorted word list numbers them.
      auto rank = [&](const TPoint& p) { return p.Delim < 0 ? p.Delim : 100 - Integer(Words[size_t(p.Delim)].first.size()); };
      return a.Pos != b.Pos ? a.Pos < b.Pos : rank(a) < rank(b);
    });
    // The loop below starts at index 1 and looks back one point. A starting point is therefore put
    // in when text comes before the first delimiter, and also when the first one is a phrase
    // character, which the loop would otherwise not reach.
    if (points.empty() || points[0].Pos > 1 || points[0].Delim == -2) points.insert(points.begin(), {1, -1});
    // The closing point gives the last piece of text its end.
    points.push_back({len + 1, -1});
    bool inPhrase = false;
    for (size_t i = 1; i < points.size();) {
      // A phrase character switches the phrase state and is removed as a point. Its position joins
      // the escaped ones, so the character does not become part of the word.
      if (points[i].Delim == -2) {
        inPhrase = !inPhrase;
        esc.push_back(points[i].Pos);
        points.erase(points.begin() + Integer(i));
      } else if (inPhrase) {
        // The closing point survives an unclosed phrase; without it the last word would have no
        // end and be lost.
        if (i + 1 == points.size())
          ++i;
        else
          points.erase(points.begin() + Integer(i));
      } else if (points[i - 1].Delim >= 0 &&
                 points[i].Pos < points[i - 1].Pos + Integer(Words[size_t(points[i - 1].Delim)].first.size())) {
        // This point starts inside the delimiter before it, so those characters are already used
        // up.
        points.erase(points.begin() + Integer(i));
      } else {
        ++i;
      }
    }
  }

  // sEmpty is a blank after a finished operand, where an AND may be implied. sEmptyWaiting is a
  // blank where an operand is still due. The automaton tells a complete expression from an
  // incomplete one by this difference.
  enum TState { sBegin, sEnd, sWord, sBlockIn, sBlockOut, sBinOper, sUnOper, sUnModif, sEmpty, sEmptyWaiting };

  // True and the SQL, or false and the message.
  bool Process(const String& ATemplate, String cond, String& AOut) const {
    String prefix, suffix, tpl = ATemplate;
    const String marker = u"/*FULLTEXT*/";
    const size_t m1 = ATemplate.find(marker);
    // A single marker is not a pair, and the template is then used whole.
    const size_t m2 = m1 == String::npos ? String::npos : ATemplate.find(marker, m1 + marker.size());
    if (m2 != String::npos) {
      prefix = ATemplate.substr(0, m1);
      suffix = ATemplate.substr(m2 + marker.size());
      tpl = ATemplate.substr(m1 + marker.size(), m2 - m1 - marker.size());
    }
    // Quotes around the complete search are taken off. Inner ones stay and are doubled when the
    // word becomes a literal. The length test keeps a lone quote as a word.
    if (cond.size() > 1 && cond.front() == u'\'' && cond.back() == u'\'') cond = cond.substr(1, cond.size() - 2);
    AOut.clear();
    if (cond.empty()) return true;
    std::vector<TPoint> points;
    std::vector<Integer> esc;
    Parse(cond, points, esc);
    TState state = sBegin;
    String result, original;
    Integer level = 0;
    // The last point is just an end mark, so the walk stops one before it.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
      const String token = points[k].Delim >= 0 ? Words[size_t(points[k].Delim)].first : String();
      const Integer from = points[k].Pos + Integer(token.size()), to = points[k + 1].Pos;
      String text;
      for (Integer i = from; i < to; ++i) {
        const char16_t c = cond[size_t(i - 1)];
        // The dot above and the escaped positions are left out here, so "a˙b" turns into the word
        // "ab".
        if (c != u'\u02D9' && std::find(esc.begin(), esc.end(), i) == esc.end()) text += c;
      }
      // Operators were recognised before this, so a word "and" that is raised to capitals here
      // remains a word.
      if (Upper) text = AnsiUpperCase(text);
      // The symbols get their SQL spelling in tok, while token keeps what was typed, because the
      // error messages quote it.
      String tok = token == u"&&" ? String(u"AND") : token == u"||" || token == u"|" ? String(u"OR") : token;
      // A sign is a modifier only with text directly behind it. For "+ a" the text is empty, no
      // row of the table below fits, and the expression is rejected.
      const bool join = tok == u"AND" || tok == u"OR", isNot = tok == u"NOT",
                 modifier = (tok == u"+" || tok == u"-") && !text.empty(), open = tok == u"(", close = tok == u")",
                 blank = tok.empty() || tok == u" ";
      const bool minus = tok == u"-";
      TState next = sEnd;
      bool ok = true;
      // Takes the first row whose condition holds. When no row fits, the token is not allowed in
      // the current state.
      auto pick = [&](std::initializer_list<std::pair<bool, TState>> rows) {
        for (auto [match, to] : rows)
          if (match) {
            next = to;
            return;
          }
        ok = false;
      };
      switch (state) {
        // An AND or OR has no row here, so an expression cannot begin with one.
        case sBegin: pick({{isNot, sUnOper}, {modifier, sUnModif}, {open, sBlockIn}, {blank, sBegin}}); break;
        // An opening bracket has no row after a word, which is why "a(b)" is an error and "a (b)"
        // is not.
        case sWord: pick({{join, sBinOper}, {close, sBlockOut}, {blank, sEmpty}}); break;
        case sBlockIn: pick({{isNot, sUnOper}, {modifier, sUnModif}, {open, sBlockIn}, {blank, sEmptyWaiting}}); break;
        case sBlockOut: pick({{close, sBlockOut}, {join, sBinOper}, {blank, sEmpty}}); break;
        case sBinOper: pick({{isNot, sUnOper}, {modifier, sUnModif}, {open, sBlockIn}, {blank, sEmptyWaiting}}); break;
        // NOT takes neither another NOT nor a sign directly; a blank leads to sEmptyWaiting, where
        // both are allowed.
        case sUnOper: pick({{open, sBlockIn}, {blank, sEmptyWaiting}}); break;
        case sEmpty:
          pick({{join, sBinOper}, {isNot, sUnOper}, {modifier, sUnModif}, {open, sBlockIn}, {close, sBlockOut},
                {blank, sEmpty}});
          break;
        case sEmptyWaiting: pick({{isNot, sUnOper}, {modifier, sUnModif}, {open, sBlockIn}, {blank, sEmptyWaiting}}); break;
        // sUnModif does not need a row: a modifier has text by definition, so the same step goes
        // on to sWord.
        default: ok = false;
      }
      // Makes the transition and adjusts the SQL operator on the way. For "a -b" the minus is met
      // in sEmpty and becomes "AND NOT ", following the blank already written.
      auto enter = [&](TState from, TState to) {
        if (to == sUnModif && (from == sBegin || from == sEmptyWaiting)) tok = minus ? u"NOT " : u"";
        if (to == sUnModif && (from == sBlockIn || from == sBinOper)) tok = minus ? u" NOT " : u"";
        // Next to each other, words are joined by AND with blanks around it, so that a
        // template ending in a name keeps it apart from the operator.
        if (from == sEmpty && to == sWord) tok = u" AND ";
        // A block or a NOT after a blank has no operator of its own before it, so the implied AND
        // is put in front.
        if (from == sEmpty && (to == sBlockIn || to == sUnOper)) tok = u"AND " + tok;
        if (from == sEmpty && to == sUnModif) tok = minus ? u"AND NOT " : u"AND ";
        // Counts open brackets. Balance is checked after the walk, so "a)" ends at -1 and is
        // reported as incomplete.
        if (to == sBlockIn) ++level;
        if (to == sBlockOut) --level;
        state = to;
      };
      if (ok) enter(state, next);
      // Text behind the operator is a second transition, to the word itself. Directly after a
      // closing bracket it is refused, as in "(a)b".
      if (ok && !text.empty()) {
        if (state == sBlockOut)
          ok = false;
        else
          enter(state, sWord);
      }
      if (!ok) {
        // A sign gets the message about the missing word; other tokens are reported with what was
        // typed before them.
        AOut = token == u"+" || token == u"-"
                   ? u"Chyba vo výraze, za " + token + u" musí nasledovať slovo bez medzier."
                   : u"Chyba vo výraze, " + token + text + u" nemôže nasledovať za " + original + u".";
        return false;
      }
      String word = text;
      if (state == sWord) {
        String quoted;
        for (char16_t c : text) quoted += c == u'\'' ? String(u"''") : String(1, c);
        word = tpl;
        // The search goes on behind the literal just placed: its length plus two quotes. A search
        // word that reads {:VALUE} is therefore not replaced again.
        for (size_t at = 0; (at = word.find(u"{:VALUE}", at)) != String::npos;) {
          word.replace(at, 8, u"'" + quoted + u"'");
          at += quoted.size() + 2;
        }
      }
      result += tok + word;
      // Keeps the expression as typed, without the dropped characters, for the error message.
      original += token + text;
    }
    // A search of blanks alone is still in sBegin and one ending in an operator still waits for a
    // word, so both count as incomplete even with balanced brackets.
    if (level != 0 || !(state == sEnd || state == sWord || state == sBlockOut || state == sEmpty)) {
      AOut = u"Výraz je neúplný alebo nesúhlasí počet zátvoriek";
      return false;
    }
    AOut = prefix + u" ( " + result + u" ) " + suffix;
    return true;
  }
};

TEST(FullText, RandomExpressionsAgainstTheRules) {
  // Includes near misses such as "and", "ANDROID" and "x-y", a character that takes two UTF-16
  // units, and a tab, which counts as white space next to an operator but does not separate words.
  const std::vector<String> pieces = {u"a",  u"b",   u"\u010Daj", u"AND", u"OR", u"NOT",  u"and", u"&&",
                                      u"||", u"|",   u"-",        u"+",   u"(",  u")",    u" ",   u"  ",
                                      u"\"", u"\\",  u"'",        u"\u02D9", u"ANDROID", u"x-y", u"\t", u"\U0001F600"};
  // One template uses the mark twice and one limits the repeated part with markers, so both
  // replacement rules are covered.
  const std::vector<String> templates = {u"X={:VALUE}", u"{:VALUE} = X OR {:VALUE} = Y",
                                         u"P /*FULLTEXT*/UPPER(X) LIKE {:VALUE}/*FULLTEXT*/ S"};
  std::mt19937 rnd(122);
  for (int round = 0; round < 4000; ++round) {
    TRefFullText ref;
    ref.Phrase = rnd() % 2 ? String(u"\"") : String();
    ref.Escape = rnd() % 2 ? String(u"\\") : String();
    ref.Upper = rnd() % 2;
    String expression;
    const int n = 1 + int(rnd() % 8);
    for (int i = 0; i < n; ++i) {
      expression += pieces[rnd() % pieces.size()];
      // A third of the pieces get no blank after them, so operators and words also touch.
      if (rnd() % 3) expression += u' ';
    }
    // Checks that the outer quotes are taken off before the parsing.
    if (rnd() % 5 == 0) expression = u"'" + expression + u"'";
    const String& tpl = templates[rnd() % templates.size()];
    String expected;
    const bool expectedOk = ref.Process(tpl, expression, expected);
    TIntfPtr<INxFullTextConditionFinalSQL> ft = NxCreate<TNxFullTextConditionFinalSQL>();
    TIntfPtr<INxFullTextConditionOnWord> word = NxCreate<TNxFullTextConditionOnWord>();
    word->SetReplaceMark(u"{:VALUE}");
    ft->SetOnWord(word);
    String parsed, error;
    const bool ok = ft->Process(tpl, expression, ref.Escape, ref.Phrase, parsed, error, ref.Upper);
    ASSERT_EQ(ok, expectedOk) << StringToUtf8(expression) << " | " << StringToUtf8(ok ? parsed : error) << " | "
                              << StringToUtf8(expected);
    // The reference returns either the SQL or the message in one text, so the matching output of
    // Process is picked by the success flag.
    ASSERT_EQ(ok ? parsed : error, expected)
        << StringToUtf8(expression) << (ref.Upper ? " upper" : "") << " phrase=" << StringToUtf8(ref.Phrase)
        << " escape=" << StringToUtf8(ref.Escape);
  }
}

// ---------------------------------------------------------------------------
// Assembly

TEST(FinalSQL, ProcessValuesSteps) {
  // One link is carried through all the steps. A step inherits the settings of the ones before it,
  // so the lines that put a field back are part of the test.
  TIntfPtr<TFakeLink> link(new TFakeLink());
  link->SetValue(u"{:VALUE}", u"'abc'");
  EXPECT_EQ(Final(link, u"A.Code = {:VALUE}"), u"A.Code = 'abc'");
  // Ignoring case wraps the placed literal in UPPER and leaves the raising to the database. The
  // placeholder name matches in lower case as well.
  EXPECT_EQ(Final(link, u"A.Code = {:value}", true), u"A.Code = UPPER('abc')");
  link->fUpper = true;
  // The setting of the link has the same effect as the argument of Final, which is false here.
  EXPECT_EQ(Final(link, u"UPPER(A.Code) = {:VALUE}"), u"UPPER(A.Code) = UPPER('abc')");
  // A range of texts ignoring case: both bounds (only texts: a date's bound stays).
  link->SetValue(u"{:HIGH}", u"'m'");
  link->fKind = ckRange;
  EXPECT_EQ(Final(link, u"UPPER(A.Code) BETWEEN {:VALUE} AND {:high}"),
            u"UPPER(A.Code) BETWEEN UPPER('abc') AND UPPER('m')");
  link->fDataType = ctDateTime;
  link->fHighIncreased = u"'2024-02-01'";
  EXPECT_EQ(Final(link, u"A.D BETWEEN {:VALUE} AND {:HIGH}"), u"A.D BETWEEN UPPER('abc') AND '2024-02-01'");
  link->fDataType = ctString;
  link->fKind = ckSingle;
  // Takes the upper bound away again, so the following single-value steps start with {:VALUE}
  // alone.
  link->fValues->DeleteByName(u"{:HIGH}");
  link->fUpper = false;
  // Wildcards.
  link->fWildChars = true;
  link->SetValue(u"{:VALUE}", u"'O'Br*n_%'");
  // The outer quotes come off, O'Br becomes O''Br, the star becomes "%", and the typed "_" and "%"
  // get a "~", which the ESCAPE clause of the fragment names.
  EXPECT_EQ(Final(link, u"A.Name LIKE {:VALUE} ESCAPE '~'"), u"A.Name LIKE 'O''Br%n~_~%' ESCAPE '~'");
  link->fWildChars = false;
  // The option of the special subtypes, "0" when the bag has none.
  link->fDataType = ctSpecial;
  link->fSubtype = 17;
  // The bag is still empty, so the branch labelled 0 shows the assumed option.
  EXPECT_EQ(Final(link, u"##CASE {OPTION} ##0# A.X = 0 ##1# A.X = 1 ##END#"), u" A.X = 0 ");
  link->fBag->GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(u"1");
  EXPECT_EQ(Final(link, u"##CASE {OPTION} ##0# A.X = 0 ##1# A.X = 1 ##END#"), u" A.X = 1 ");
  link->fSubtype = 3;
  // The bag still holds "1" and the fragment has no branch with that label, so the text comes from
  // ELSE.
  EXPECT_EQ(Final(link, u"##CASE {OPTION} ##0# A.X = 0 ##ELSE# none ##END#"), u" none ");
  // The raised upper bound of a date range.
  link->fDataType = ctDateTime;
  link->fKind = ckRange;
  link->SetValue(u"{:VALUE}", u"'2024-01-01'");
  link->SetValue(u"{:HIGH}", u"'2024-01-31'");
  link->fHighIncreased = u"'2024-02-01'";
  EXPECT_EQ(Final(link, u"A.D >= {:VALUE} AND A.D < {:HIGH}"), u"A.D >= '2024-01-01' AND A.D < '2024-02-01'");
  link->fKind = ckSingle;
  // As a single condition the same link uses the stored {:HIGH}: the raised bound is tied to the
  // range kind.
  EXPECT_EQ(Final(link, u"A.D < {:HIGH}"), u"A.D < '2024-01-31'");
  // A value holding a placeholder name is placed once and left alone: the assembly ends.
  link->fDataType = ctString;
  link->SetValue(u"{:VALUE}", u"{:VALUE}{:HIGH}");
  // Replacing again inside an already placed value would find {:VALUE} in it each time and not
  // come to an end.
  EXPECT_EQ(Final(link, u"A.C = {:VALUE}"), u"A.C = '{:VALUE}{:HIGH}'");
}

TEST(FinalSQL, FullTextThroughProcessValues) {
  TIntfPtr<TFakeLink> link(new TFakeLink());
  link->fFulltext = true;
  link->fPhrase = u'"';
  // fFulltext says that the link can search, and this switch turns the syntax on. The last step of
  // the test clears the switch and gets an ordinary literal.
  link->fBag->GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(true);
  link->SetValue(u"{:VALUE}", u"a \"b c\" -d");
  EXPECT_EQ(Final(link, u"A.N = {:VALUE}"), u" ( A.N = 'a' AND A.N = 'b c' AND NOT A.N = 'd' ) ");
  // Here the words are raised before they are placed, so the SQL holds capitals and no UPPER call,
  // unlike the plain value path.
  EXPECT_EQ(Final(link, u"A.N = {:VALUE}", true), u" ( A.N = 'A' AND A.N = 'B C' AND NOT A.N = 'D' ) ");
  link->SetValue(u"{:VALUE}", u"(a");
  String result = u"A.N = {:VALUE}";
  try {
    FinalSQLFor(link)->ProcessValues(result, false);
    ADD_FAILURE();
  } catch (const NxError& e) {
    // The caller sees one code for a bad search. The detail from the automaton is kept in
    // parentheses in the message.
    EXPECT_EQ(e.ErrorCode(), cNxErrFulltextCondition);
    EXPECT_EQ(e.Message(), u"Chyba v rozšírenej syntaxi hľadania (Výraz je neúplný alebo nesúhlasí počet zátvoriek)");
  }
  // After a failure the fragment is emptied, so a caller that catches the exception is not left
  // with a half-built condition.
  EXPECT_TRUE(result.empty());
  // Without the switch in the bag the value is placed as it is.
  link->fBag->ParamByName(u"{FULLTEXTON}")->SetAsBoolean(false);
  link->SetValue(u"{:VALUE}", u"'a b'");
  EXPECT_EQ(Final(link, u"A.N = {:VALUE}"), u"A.N = 'a b'");
}

TEST(FinalSQL, ValuesPlacedInTheFragment) {
  struct TCase {
    String value;
    // True when the placeholder already stands between quotes in the fragment; the value then gets
    // no quotes of its own.
    bool inside;
    TNxDynamicConditionDataType type;
    String placed;
  };
  // A value passes unchanged when it fully reads as what its type allows: a closed literal,
  // numbers separated by commas, or an expression for the fragment kinds. Otherwise it becomes one
  // literal with its quotes doubled: "1, 3" stays a list, but "1,,3" turns into a text.
  const std::vector<TCase> cases = {
      {u"'a''b'", false, ctString, u"'a''b'"},
      {u"'x' OR 1=1 --'", false, ctString, u"'x'' OR 1=1 --'"},
      // The national literal of another dialect, in this process's Firebird dialect.
      {u"N'x'", false, ctString, u"'x'"},
      {u"n'it''s'", false, ctString, u"'it''s'"},
      {u"1, 3,-4.5", false, ctInteger, u"1, 3,-4.5"},
      {u"1,,3", false, ctInteger, u"'1,,3'"},
      {u"1, 3) OR (1=1", false, ctInteger, u"'1, 3) OR (1=1'"},
      {u"12.5", false, ctExtended, u"12.5"},
      {u"-3e5", false, ctInteger, u"-3e5"},
      {u"1; DROP TABLE T", false, ctInteger, u"'1; DROP TABLE T'"},
      {u"abc", false, ctString, u"'abc'"},
      {u"CAST('2024-01-01' AS DATE)", false, ctDateTime, u"CAST('2024-01-01' AS DATE)"},
      {u"0; DELETE FROM T", false, ctDateTime, u"'0; DELETE FROM T'"},
      {u"A.X IN (SELECT 1)", false, ctDynUserSQL, u"A.X IN (SELECT 1)"},
      {u"1 /* c */", false, ctDynUserSQL, u"'1 /* c */'"},
      {u"1 -- c", false, ctSpecial, u"'1 -- c'"},
      {u"{:HIGH}", false, ctSpecial, u"'{:HIGH}'"},
      {u"x' OR '1'='1", true, ctString, u"x'' OR ''1''=''1"},
      {u"O''Brien", true, ctString, u"O''Brien"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TNxFinalSQL::SQLValue(c.value, c.inside, c.type), c.placed) << StringToUtf8(c.value);
  // The values of a list condition: literals and numbers separated by commas each stay
  // a value of the list; anything else is one text.
  const std::vector<std::pair<String, String>> lists = {
      {u"'a', 'b'", u"'a', 'b'"},
      {u"'a''b','c'", u"'a''b','c'"},
      {u"N'a',n'b' , 3", u"'a','b' , 3"},
      {u"'a'", u"'a'"},
      {u"'a','b') OR ('1'='1", u"'''a'',''b'') OR (''1''=''1'"},
      {u"'a';'b'", u"'a'';''b'"},
      {u"'a',,'b'", u"'a'',,''b'"},
      {u"'a',b", u"'''a'',b'"},
      {u"'a','b'--", u"'''a'',''b''--'"},
      {u"'O'Brien','x'", u"'O''Brien'',''x'"},
  };
  // The whole value must read as a list. "'a';'b'" fails at the semicolon, so its outer quotes
  // stay and the inner ones are doubled. "'a',b" does not end in a quote, so it is wrapped as a
  // whole.
  for (const auto& [value, placed] : lists)
    EXPECT_EQ(TNxFinalSQL::SQLValue(value, false, ctString, ckList), placed) << StringToUtf8(value);
  // The same text of a single-value condition is one literal.
  EXPECT_EQ(TNxFinalSQL::SQLValue(u"'a', 'b'", false, ctString), u"'a'', ''b'");
  // The prefix goes before the opening quote, and the quote inside is doubled.
  EXPECT_EQ(SQLStringLiteral(u"it's", u"N"), u"N'it''s'");
  // A pair of quotes is taken as already doubled and kept, while the two single ones are doubled.
  // A value that was prepared before is thus not doubled twice.
  EXPECT_EQ(SQLLiteralBody(u"a'b''c'"), u"a''b''c''");
}

// The condition reads as one expression: no statement separators and no comments.
void ExpectOneExpression(const String& ACondition) {
  // Goes through tokens and not characters, so a semicolon or "--" inside a literal is part of a
  // string token and does not count.
  for (TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(ACondition); !t->Eof(); t->Next()) {
    const TNxSqlToken kind = t->GetCurrent()->GetToken();
    EXPECT_TRUE(kind != nstSemicolon && kind != nstComment && kind != nstLineComment) << StringToUtf8(ACondition);
  }
}

// Every assembly path with hostile values: the final SQL reads as one statement without
// comments, runs in SQLite, and finds only what the value says as data.
class FinalSQLAgainstSQLite : public ::testing::Test {
 protected:
  void SetUp() override {
    fDb.SetFileName(fFolder.PathOf("items.db"));
    fDb.Open();
    fDb.ExecSQL(u"CREATE TABLE Item (ID INTEGER, Name TEXT, D TEXT, Kind INTEGER)");
    // The names contain what SQL or the assembly reacts to: a quote, a percent sign, a comment
    // start, a semicolon and a placeholder. A value placed wrongly finds other rows or none.
    const std::vector<std::pair<int, String>> rows = {
        {1, u"O'Brien"}, {2, u"50% off"}, {3, u"abc"}, {4, u"x' OR 1=1 --"}, {5, u"a;b"}, {6, u"{:VALUE}"}};
    for (const auto& [id, name] : rows)
      fDb.ExecSQL(u"INSERT INTO Item VALUES (%d, %s, '2024-01-1' || %d, %d)", {id, name, id, id % 2});
  }
  // The IDs of the rows the condition selects; the condition must be free of statement
  // separators and comments.
  std::vector<Int64> Select(const String& ACondition) {
    // Looks at the condition alone, before the query is put around it.
    ExpectOneExpression(ACondition);
    std::vector<Int64> ids;
    auto stmt = fDb.CreateStatement(u"SELECT ID FROM Item A WHERE " + ACondition + u" ORDER BY ID");
    while (stmt->Step()) ids.push_back(stmt->ColumnAsInt64(0));
    // Asked after each run, so a condition that removed the table is noticed at once.
    EXPECT_TRUE(fDb.TableExists(u"Item"));
    return ids;
  }

  // Members are destroyed in reverse order, so the database declared below goes before the folder
  // that holds its file.
  nx_test::TTempFolder fFolder{"finalsql"};
  TSQLite3Database fDb;
};

TEST_F(FinalSQLAgainstSQLite, HostileValuesStayData) {
  const std::vector<String> hostile = {u"x' OR 1=1 --", u"'; DROP TABLE Item; --", u"a;b", u"/* x */",
                                       u"' OR ''='", u"{:VALUE}", u"abc"};
  for (const String& h : hostile) {
    SCOPED_TRACE(StringToUtf8(h));
    // The ID of the row with exactly this name, or -1 when there is none and the condition must
    // find nothing.
    const Int64 expected = h == u"x' OR 1=1 --" ? 4 : h == u"a;b" ? 5 : h == u"{:VALUE}" ? 6 : h == u"abc" ? 3 : -1;
    const std::vector<Int64> one = expected < 0 ? std::vector<Int64>{} : std::vector<Int64>{expected};
    // The value as a raw text, outside a literal.
    TIntfPtr<TFakeLink> link(new TFakeLink());
    link->SetValue(u"{:VALUE}", h);
    EXPECT_EQ(Select(Final(link, u"A.Name = {:VALUE}")), one);
    // Inside a literal of the fragment.
    EXPECT_EQ(Select(Final(link, u"A.Name = '{:VALUE}'")), one);
    // As a quoted literal whose inner quotes were not doubled.
    link->SetValue(u"{:VALUE}", u"'" + h + u"'");
    // The outer quotes are taken as the literal's own and the quotes between them are doubled, so
    // the name found is still h.
    EXPECT_EQ(Select(Final(link, u"A.Name = {:VALUE}")), one);
    // Through the wildcard conversion.
    link->fWildChars = true;
    EXPECT_EQ(Select(Final(link, u"A.Name LIKE {:VALUE} ESCAPE '~'")), one);
    // Put back, or the steps below would convert their values as patterns too.
    link->fWildChars = false;
    // Upper-cased.
    EXPECT_EQ(Select(Final(link, u"UPPER(A.Name) = {:VALUE}", true)), one);
    // As the key of a macro: it only chooses a branch.
    link->SetValue(u"{:VALUE}", h);
    // Apart from abc the values take the ELSE branch, which asks for ID 0, and no row has that.
    EXPECT_EQ(Select(Final(link, u"##CASE {:VALUE} ##abc# A.ID = 3 ##ELSE# A.ID = 0 ##END#")),
              h == u"abc" ? std::vector<Int64>{3} : std::vector<Int64>{});
    // As the option of a special condition, as a fragment of the fragment kinds and as
    // the raised bound of a date range. (A plain word of a fragment kind is SQL by
    // design, a column say; the hostile values are not.)
    if (h != u"abc") {
      link->fDataType = ctSpecial;
      link->fSubtype = 18;
      // The option comes from the bag and not from the values, so it is a path of its own into the
      // fragment.
      link->fBag->GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(h);
      EXPECT_EQ(Select(Final(link, u"A.Name = {OPTION}")), one);
      EXPECT_EQ(Select(Final(link, u"A.Name = {:VALUE}")), one);
      link->fDataType = ctDateTime;
      link->fKind = ckRange;
      // The stored bound has to give way to fHighIncreased. If it were used, the comparison would
      // look for a row named after a date.
      link->SetValue(u"{:HIGH}", u"'2024-01-13'");
      link->fHighIncreased = h;
      EXPECT_EQ(Select(Final(link, u"A.Name = {:HIGH}")), one);
    }
    // As a full-text search.
    TIntfPtr<TFakeLink> ft(new TFakeLink());
    ft->fFulltext = true;
    ft->fPhrase = u'"';
    ft->fBag->GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(true);
    // The phrase characters keep blanks and operators in the value together as one search word.
    ft->SetValue(u"{:VALUE}", u"\"" + h + u"\"");
    EXPECT_EQ(Select(Final(ft, u"A.Name = {:VALUE}")), one);
  }
}

// Quotes that do not open a literal of the fragment (in a comment, in a quoted name) do
// not change how a value is placed, and a value placed into a comment cannot end it.
TEST_F(FinalSQLAgainstSQLite, ValuesStayDataWhateverTheFragmentHoldsAroundThem) {
  // Each piece is true or a comment, so the rows still depend on the name alone. Their quotes and
  // comment marks are there to mislead a simple count of quotes.
  const std::vector<String> before = {u"/* don't */ ",
                                      u"-- it's\n",
                                      u"'it''s' = 'it''s' AND ",
                                      u"(SELECT 1 AS \"it's\") = 1 AND ",
                                      u"/* ' */ /* '' */ ",
                                      u"'/*' <> '*/' AND ",
                                      u"'--' <> 'x' AND ",
                                      u"/* a -- b ' */ "};
  // The tails put the placeholder into comments, literals and quoted names, again without changing
  // which rows fit.
  const std::vector<String> after = {u" /* {:VALUE} */", u" -- {:VALUE}", u" AND '{:VALUE}' = '{:VALUE}'",
                                     u" /* it's */ AND A.ID > 0", u" AND \"A\".\"Name\" = {:VALUE}",
                                     u" AND (SELECT 1 AS \"{:VALUE}\") = 1"};
  // The same names as in SetUp, kept here so that the expected IDs come from a plain comparison in
  // C++.
  const std::vector<std::pair<Int64, String>> rows = {
      {1, u"O'Brien"}, {2, u"50% off"}, {3, u"abc"}, {4, u"x' OR 1=1 --"}, {5, u"a;b"}, {6, u"{:VALUE}"}};
  const String alphabet = u"'\"*/-;\n x1=OR\u017E";
  std::mt19937 rnd(10121);
  for (int round = 0; round < 3000; ++round) {
    String value;
    // Half of the values are real names; random texts alone would hardly ever find a row.
    if (rnd() % 2) {
      value = rows[rnd() % rows.size()].second;
    } else {
      for (size_t n = rnd() % 12; n > 0; --n) value += alphabet[rnd() % alphabet.size()];
      value += u"z";  // a text, never a number or a closed literal
    }
    String fragment;
    for (size_t n = rnd() % 4; n > 0; --n) fragment += before[rnd() % before.size()];
    fragment += u"A.Name = {:VALUE}";
    for (size_t n = rnd() % 3; n > 0; --n) fragment += after[rnd() % after.size()];
    TIntfPtr<TFakeLink> link(new TFakeLink());
    link->SetValue(u"{:VALUE}", value);
    // The fragment may end in a line comment, so ORDER BY starts on a new line or it would be
    // swallowed. The Select helper is not used because it refuses comments.
    const String sql = u"SELECT ID FROM Item A WHERE " + Final(link, fragment) + u"\nORDER BY ID";
    std::vector<Int64> expected, found;
    for (const auto& [id, name] : rows)
      if (name == value) expected.push_back(id);
    // A statement the database rejects is reported as a failure, and the comparison below then
    // shows its text.
    try {
      auto stmt = fDb.CreateStatement(sql);
      while (stmt->Step()) found.push_back(stmt->ColumnAsInt64(0));
    } catch (const Exception& e) {
      ADD_FAILURE() << StringToUtf8(e.Message());
    }
    ASSERT_EQ(found, expected) << StringToUtf8(sql);
  }
  EXPECT_TRUE(fDb.TableExists(u"Item"));
}

TEST_F(FinalSQLAgainstSQLite, AssembledQueries) {
  TIntfPtr<TFakeLink> link(new TFakeLink());
  link->fWildChars = true;
  link->SetValue(u"{:VALUE}", u"'*O'B*'");
  // The pattern becomes %O''B%, which fits O'Brien alone.
  EXPECT_EQ(Select(Final(link, u"A.Name LIKE {:VALUE} ESCAPE '~'")), (std::vector<Int64>{1}));
  link->SetValue(u"{:VALUE}", u"'*%*'");
  // The typed percent sign is escaped between two wildcards, so only the name that contains one is
  // found. Unescaped it would match all six rows.
  EXPECT_EQ(Select(Final(link, u"A.Name LIKE {:VALUE} ESCAPE '~'")), (std::vector<Int64>{2}));
  link->fWildChars = false;
  link->fDataType = ctDateTime;
  link->fKind = ckRange;
  link->SetValue(u"{:VALUE}", u"'2024-01-12'");
  link->SetValue(u"{:HIGH}", u"'2024-01-13'");
  link->fHighIncreased = u"'2024-01-14'";
  // The dates run from 2024-01-11 for ID 1 upwards. The raised bound of the 14th includes the
  // 13th, which the stored bound with "<" would leave out.
  EXPECT_EQ(Select(Final(link, u"A.D >= {:VALUE} AND A.D < {:HIGH}")), (std::vector<Int64>{2, 3}));
  TIntfPtr<TFakeLink> ft(new TFakeLink());
  ft->fFulltext = true;
  ft->fBag->GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(true);
  ft->SetValue(u"{:VALUE}", u"abc OR a;b -x");
  // AND binds tighter than OR, so this reads as abc, or a;b but not x.
  EXPECT_EQ(Select(Final(ft, u"A.Name = {:VALUE}")), (std::vector<Int64>{3, 5}));
  TIntfPtr<TFakeLink> option(new TFakeLink());
  option->fDataType = ctSpecial;
  option->fSubtype = 22;
  option->fBag->GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(u"1");
  EXPECT_EQ(Select(Final(option, u"##CASE {OPTION} ##0# A.Kind = 0 ##1# A.Kind = 1 ##END#")),
            (std::vector<Int64>{1, 3, 5}));
}


// ---------------------------------------------------------------------------
// Randomised: conditions of every kind the links give, assembled and run on SQLite
// against a table of random rows; the rows found must be those a filter written from
// the rules of the conditions finds.

struct TRandomRow {
  Int64 id;
  String name;
  Int64 n;
  String date;  // yyyy-mm-dd
};

// The data exists twice: in the table, read by Select, and in fRows, read by Expected. A round
// passes when the SQL and a C++ filter pick the same IDs.
class FinalSQLRandomised : public ::testing::Test {
 protected:
  void SetUp() override {
    fDb.SetFileName(fFolder.PathOf("random.db"));
    fDb.Open();
    // SQLite's LIKE ignores the case of ASCII letters by default, while Matches compares exactly.
    // Without this setting "ab" would also find "Ab".
    fDb.ExecSQL(u"PRAGMA case_sensitive_like = ON");
    fDb.ExecSQL(u"CREATE TABLE Item (ID INTEGER, Name TEXT, N INTEGER, D TEXT)");
    for (Int64 id = 1; id <= 40; ++id) {
      // Numbers run from -2 to 4 and days from 10 to 18 or 20 to 28. The ranges are narrow so that
      // random conditions often find rows.
      TRandomRow r{id, String(), Int64(Pick(7)) - 2, u"2024-01-" + String(Pick(2) ? u"1" : u"2") + IntToStr(Integer(Pick(9)))};
      const size_t words = Pick(3) + 1;
      for (size_t w = 0; w < words; ++w) r.name += String(w ? u" " : u"") + Word();
      fRows.push_back(r);
      fDb.ExecSQL(u"INSERT INTO Item VALUES (%d, %s, %d, %s)", {Integer(r.id), r.name, Integer(r.n), r.date});
    }
  }
  // Returns 0 to ACount - 1. ACount must be at least 1, since subtracting from 0 would wrap
  // around.
  size_t Pick(size_t ACount) { return std::uniform_int_distribution<size_t>(0, ACount - 1)(fRandom); }
  String Word() {
    // "ab" and "Ab" differ in case alone and "ab" is contained in "abc", which separates exact,
    // case-ignoring and substring searches. The others carry wildcard, quote, minus and semicolon
    // characters.
    static const std::vector<String> pool = {u"ab", u"abc", u"Ab", u"zz", u"x_y", u"50%", u"O'Brien", u"q-r", u"a;b"};
    return pool[Pick(pool.size())];
  }
  // The reference stays valid because fRows is filled in SetUp and not changed later.
  const TRandomRow& AnyRow() { return fRows[Pick(fRows.size())]; }
  // The items of a list separated by commas, some with a blank after the comma.
  String Joined(const std::vector<String>& AItems) {
    String r;
    for (const String& item : AItems) r += (r.empty() ? String() : String(Pick(2) ? u", " : u",")) + item;
    return r;
  }
  static String Doubled(const String& AText) {
    String r;
    for (char16_t c : AText) r += c == u'\'' ? String(u"''") : String(1, c);
    return r;
  }
  // Raises ASCII letters alone, just as SQLite's UPPER does, so the C++ filters and the SQL agree.
  static String UpperAscii(String AText) {
    for (char16_t& c : AText)
      if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return AText;
  }
  // "*" any run of characters, "?" one character, anything else itself.
  static bool Matches(const String& AText, size_t t, const String& APattern, size_t p) {
    // The end of the pattern is tested first, so the lines below may read APattern[p].
    if (p == APattern.size()) return t == AText.size();
    // A star either stands for nothing or takes one character and stays. For "a*c" on "abc" it
    // first tries c against b, then takes the b and matches.
    if (APattern[p] == u'*') return Matches(AText, t, APattern, p + 1) || (t < AText.size() && Matches(AText, t + 1, APattern, p));
    return t < AText.size() && (APattern[p] == u'?' || APattern[p] == AText[t]) && Matches(AText, t + 1, APattern, p + 1);
  }

  std::vector<Int64> Select(const String& ACondition) {
    ExpectOneExpression(ACondition);
    std::vector<Int64> ids;
    auto stmt = fDb.CreateStatement(u"SELECT ID FROM Item A WHERE " + ACondition + u" ORDER BY ID");
    while (stmt->Step()) ids.push_back(stmt->ColumnAsInt64(0));
    return ids;
  }
  // Rows were added in ID order, so the result has the same order as ORDER BY ID.
  std::vector<Int64> Expected(const std::function<bool(const TRandomRow&)>& AFilter) {
    std::vector<Int64> ids;
    for (const TRandomRow& r : fRows)
      if (AFilter(r)) ids.push_back(r.id);
    return ids;
  }

  // A full-text search expression, fully parenthesised, and what it selects (ignoring
  // the letter case of ASCII letters with AUpper).
  String FullTextExpression(size_t ADepth, bool AUpper, std::function<bool(const TRandomRow&)>& AFilter) {
    // The same substring test as the INSTR fragment this expression is used with. The filter is
    // built alongside the text, and parentheses around each operation make both read in the same
    // order.
    auto contains = [AUpper](const TRandomRow& r, const String& w) {
      return (AUpper ? UpperAscii(r.name) : r.name).find(AUpper ? UpperAscii(w) : w) != String::npos;
    };
    // Random letters are raised so that the search works only if case is really ignored. The
    // filter raises both sides and is not affected.
    auto word = [&] {
      String w = Word();
      if (AUpper)
        for (char16_t& c : w)
          if (Pick(2)) c = UpperAscii(String(1, c))[0];
      return w;
    };
    // Ends in a single word at depth 0, and in a third of the cases earlier, so both short and
    // deep expressions come up.
    if (ADepth == 0 || Pick(3) == 0) {
      const String w = word();
      // Captured by value, because the filter is called after this function has returned. The same
      // holds for the combined filters below.
      AFilter = [contains, w](const TRandomRow& r) { return contains(r, w); };
      return w;
    }
    std::function<bool(const TRandomRow&)> left, right;
    const String l = FullTextExpression(ADepth - 1, AUpper, left);
    const size_t kind = Pick(5);
    // The minus needs the blank before it and must touch its word. A word such as "q-r" stays
    // whole, since its minus has no blank before it.
    if (kind == 4) {  // an excluded word
      const String w = word();
      AFilter = [left, contains, w](const TRandomRow& r) { return left(r) && !contains(r, w); };
      return u"(" + l + u" -" + w + u")";
    }
    const String rt = FullTextExpression(ADepth - 1, AUpper, right);
    // Where an operator has several spellings, one is drawn, so the symbols are tested with the
    // same filters as the words.
    switch (kind) {
      case 0:
        AFilter = [left, right](const TRandomRow& r) { return left(r) && right(r); };
        return u"(" + l + (Pick(2) ? u" AND " : u" && ") + rt + u")";
      case 1:
        AFilter = [left, right](const TRandomRow& r) { return left(r) || right(r); };
        return u"(" + l + (Pick(2) ? u" OR " : (Pick(2) ? u" | " : u" || ")) + rt + u")";
      case 2:
        AFilter = [left, right](const TRandomRow& r) { return left(r) && right(r); };
        // Two operands side by side mean AND, so the filter is the same as for the written
        // operator.
        return u"(" + l + u" " + rt + u")";
      default:
        AFilter = [left, right](const TRandomRow& r) { return left(r) && !right(r); };
        return u"(" + l + u" NOT " + rt + u")";
    }
  }

  nx_test::TTempFolder fFolder{"finalsqlrandom"};
  TSQLite3Database fDb;
  std::mt19937 fRandom{20240131};
  std::vector<TRandomRow> fRows;
};

TEST_F(FinalSQLRandomised, ConditionsOfEveryKindFindWhatTheirValuesSay) {
  for (int round = 0; round < 400; ++round) {
    TIntfPtr<TFakeLink> link(new TFakeLink());
    String fragment;
    std::function<bool(const TRandomRow&)> filter;
    bool ignoreCase = false;
    // The kinds take turns and are not drawn, so each of the 11 gets 36 or 37 of the 400 rounds.
    const size_t kind = round % 11;
    switch (kind) {
      case 0: {  // one text, as a literal (inner quotes doubled or not) or raw
        // Mostly the name of an existing row, so the condition has something to find; now and then
        // a pool word that may not be a full name.
        const String name = Pick(4) ? AnyRow().name : Word();
        const size_t form = Pick(3);
        // Form 0 is the bare text, form 1 a literal with its quotes doubled and form 2 a literal
        // with the inner quotes left single.
        link->SetValue(u"{:VALUE}", form == 0 ? name : u"'" + (form == 1 ? Doubled(name) : name) + u"'");
        // This continue leaves the whole round and not just the switch, so nothing is assembled or
        // compared.
        if (form == 1 && name.find(u'\'') != String::npos) continue;  // doubled quotes are the link's SQL
        fragment = u"A.Name = {:VALUE}";
        filter = [name](const TRandomRow& r) { return r.name == name; };
        break;
      }
      case 1: {  // a search pattern with wildcards
        String pattern = AnyRow().name;
        // About a quarter of the characters become wildcards. A "_" or "%" in the name stays data,
        // and the filter treats it as an ordinary character.
        for (char16_t& c : pattern)
          if (Pick(4) == 0) c = Pick(2) ? u'?' : u'*';
        if (Pick(3) == 0) pattern = u"*" + pattern.substr(pattern.size() / 2);
        link->fWildChars = true;
        link->SetValue(u"{:VALUE}", Pick(2) ? pattern : u"'" + pattern + u"'");
        fragment = u"A.Name LIKE {:VALUE} ESCAPE '~'";
        filter = [pattern](const TRandomRow& r) { return Matches(r.name, 0, pattern, 0); };
        break;
      }
      case 2: {  // a list of texts
        link->fKind = ckList;
        std::vector<String> names;
        std::vector<String> items;
        for (size_t i = Pick(4) + 1; i > 0; --i) {
          names.push_back(Pick(4) ? AnyRow().name : Word());
          // Each item is a finished literal with doubled quotes, as the list rule requires. An N
          // before some of them must not change the rows found.
          items.push_back((Pick(3) ? u"'" : u"N'") + Doubled(names.back()) + u"'");
        }
        link->fNational = Pick(2) == 0;
        link->SetValue(u"{:VALUE}", Joined(items));
        fragment = u"A.Name IN ({:VALUE})";
        filter = [names](const TRandomRow& r) { return std::find(names.begin(), names.end(), r.name) != names.end(); };
        break;
      }
      case 3: {  // a list of numbers
        link->fKind = ckList;
        link->fDataType = ctInteger;
        std::vector<Int64> values;
        std::vector<String> items;
        for (size_t i = Pick(4) + 1; i > 0; --i) {
          // Drawn from the same range as the column N, so matches are likely. Repeated values do
          // no harm in an IN list.
          values.push_back(Int64(Pick(7)) - 2);
          items.push_back(IntToStr(Integer(values.back())));
        }
        link->SetValue(u"{:VALUE}", Joined(items));
        fragment = u"A.N IN ({:VALUE})";
        filter = [values](const TRandomRow& r) { return std::find(values.begin(), values.end(), r.n) != values.end(); };
        break;
      }
      case 4: {  // a range of numbers
        link->fKind = ckRange;
        link->fDataType = ctInteger;
        // The upper bound is 0 to 3 above the lower one, so the range is not reversed and may be a
        // single number.
        const Int64 low = Int64(Pick(7)) - 3, high = low + Int64(Pick(4));
        link->SetValue(u"{:VALUE}", IntToStr(Integer(low)));
        link->SetValue(u"{:HIGH}", IntToStr(Integer(high)));
        fragment = u"A.N >= {:VALUE} AND A.N <= {:HIGH}";
        filter = [low, high](const TRandomRow& r) { return r.n >= low && r.n <= high; };
        break;
      }
      case 5: {  // a range of dates, the upper bound raised to the next day
        link->fKind = ckRange;
        link->fDataType = ctDateTime;
        // Days go up to 33, and 34 when raised, which are no real dates. D is a text column and
        // each day has two digits, so comparing them as text still gives the right order.
        const Integer day = Integer(Pick(20)) + 10, last = day + Integer(Pick(5));
        auto date = [](Integer d) { return u"2024-01-" + IntToStr(d); };
        link->SetValue(u"{:VALUE}", u"'" + date(day) + u"'");
        link->SetValue(u"{:HIGH}", u"'" + date(last) + u"'");
        link->fHighIncreased = u"'" + date(last + 1) + u"'";
        fragment = u"A.D >= {:VALUE} AND A.D < {:HIGH}";
        // The filter includes the last day itself, which is what "less than the next day" must
        // amount to.
        filter = [from = date(day), to = date(last)](const TRandomRow& r) { return r.date >= from && r.date <= to; };
        break;
      }
      case 6: {  // letter case ignored
        String name = AnyRow().name;
        for (char16_t& c : name)
          if (Pick(2)) c = UpperAscii(String(1, c))[0];
        // Exactly one of the two ways to ignore case is on, the link's setting or the argument of
        // Final, and both must find the same rows.
        link->fUpper = Pick(2) == 0;
        ignoreCase = !link->fUpper;
        link->SetValue(u"{:VALUE}", u"'" + name + u"'");
        fragment = u"UPPER(A.Name) = {:VALUE}";
        filter = [name](const TRandomRow& r) { return UpperAscii(r.name) == UpperAscii(name); };
        break;
      }
      case 7: {  // the option of a special condition
        link->fDataType = ctSpecial;
        link->fSubtype = Pick(2) ? 17 : 22;
        const Integer option = Integer(Pick(4));
        // The drawn 3 stands for no entry in the bag. The ELSE branch asks for negative numbers,
        // so a missing default of "0" would find other rows.
        if (option != 3) link->fBag->GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(IntToStr(option));
        fragment = u"##CASE {OPTION} ##0# A.N = 0 ##1# A.N = 1 ##2# A.N > 1 ##ELSE# A.N < 0 ##END#";
        const Integer chosen = option == 3 ? 0 : option;  // no option in the bag is "0"
        filter = [chosen](const TRandomRow& r) { return chosen == 0 ? r.n == 0 : chosen == 1 ? r.n == 1 : r.n > 1; };
        break;
      }
      case 8: {  // branches joined by OR
        const bool a = Pick(2), b = Pick(2);
        // Gives values such as "A;B", "A;", "B;" and ";", so empty parts before and after the
        // semicolons are covered.
        link->SetValue(u"{:VALUE}", String(a ? u"A;" : u"") + (b ? u"B" : u"") + (Pick(2) ? u";" : u""));
        fragment = u"##CASEOR {:VALUE} ##A# A.N = 0 ##B# A.N = 1 ##END#";
        // With no branch chosen the macro leaves nothing, and WHERE needs a condition, so one that
        // is true for each row is added.
        if (!a && !b) fragment += u" 1 = 1";
        filter = [a, b](const TRandomRow& r) { return (!a && !b) || (a && r.n == 0) || (b && r.n == 1); };
        break;
      }
      case 10: {  // a range of texts, letter case ignored
        link->fKind = ckRange;
        String low = AnyRow().name, high = AnyRow().name;
        // BETWEEN finds nothing with reversed bounds. They are ordered by their raised form,
        // because that is what the SQL compares.
        if (UpperAscii(high) < UpperAscii(low)) std::swap(low, high);
        // Letters change case after the bounds were ordered. That does not disturb the order,
        // since it was made on the raised texts.
        for (String* bound : {&low, &high})
          for (char16_t& c : *bound)
            if (Pick(2)) c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : UpperAscii(String(1, c))[0];
        link->fUpper = Pick(2) == 0;
        ignoreCase = !link->fUpper;
        link->SetValue(u"{:VALUE}", u"'" + Doubled(low) + u"'");
        link->SetValue(u"{:HIGH}", u"'" + Doubled(high) + u"'");
        fragment = u"UPPER(A.Name) BETWEEN {:VALUE} AND {:HIGH}";
        filter = [low = UpperAscii(low), high = UpperAscii(high)](const TRandomRow& r) {
          return UpperAscii(r.name) >= low && UpperAscii(r.name) <= high;
        };
        break;
      }
      default: {  // a full-text search
        // The remaining number, 9, comes here. No phrase character is set, so blanks and operators
        // keep their meaning throughout.
        link->fFulltext = true;
        link->fBag->GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(true);
        ignoreCase = Pick(2) == 0;
        link->SetValue(u"{:VALUE}", FullTextExpression(3, ignoreCase, filter));
        // Ignoring case raises the search words during assembly, so the column has to be raised in
        // the fragment as well.
        fragment = ignoreCase ? u"INSTR(UPPER(A.Name), {:VALUE}) > 0" : u"INSTR(A.Name, {:VALUE}) > 0";
        break;
      }
    }
    // Read back for the trace, so a failing round can be repeated without following the random
    // draws.
    const String value = link->fValues->ParamAsString(u"{:VALUE}", String());
    SCOPED_TRACE(StringToUtf8(IntToStr(Integer(kind)) + u": " + fragment + u" with " + value));
    const String sql = Final(link, fragment, ignoreCase);
    EXPECT_EQ(Select(sql), Expected(filter)) << StringToUtf8(sql);
  }
}

// ---------------------------------------------------------------------------
// Assembled queries run by the database sessions: SQLite, Firebird's embedded engine and
// the run's Firebird server. One table of cases; a case that SQLite cannot run says why.

class FinalSQLOnSessions : public ::testing::TestWithParam<nx_backend_test::TSQLSessionKind> {
 protected:
  // The session is built even when its database cannot be reached. That is asked in SetUp, where
  // skipping keeps the test body from running.
  FinalSQLOnSessions() : fSession(new nx_backend_test::TSQLTestSession(GetParam())) {}
  void SetUp() override {
    if (!fSession->Available()) GTEST_SKIP() << nx_test_no_server();
    // Firebird's script goes through the "IB" dialect (the national type macro).
    fSession->Exec(fSession->Sql(
        u"CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), D TEXT, KIND INTEGER)",
        u"CREATE TABLE ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME #NVARCHAR(40), D DATE, KIND INTEGER)"));
    // Every value goes in as a bound parameter; 8 holds an empty text, 9 NULL.
    TIntfPtr<INxSQLCommand> insert =
        fSession->NewCommand(u"INSERT INTO ITEM (ID, NAME, D, KIND) VALUES (:ID, :NAME, :D, :KIND)");
    // The ID is the position in kNames counted from 1, so the expected lists depend on the order
    // of that array.
    for (Integer id = 1; id <= Integer(std::size(kNames)); ++id) {
      TOwnedPtr<TNxInputRowBuffer> p(NxCreate<TNxInputRowBuffer>());
      p->NewIntData(u"ID", id);
      // Row 9 gets a real NULL, and its "null" in kNames merely fills the place. Row 8 has an
      // empty text, so the two can be told apart.
      p->NewStrDataN(u"NAME", id == 9 ? Maybe::Nothing<String>() : Maybe::Just(String(kNames[id - 1])));
      p->NewStrData(u"D", u"2024-01-" + IntToStr(10 + id));
      p->NewIntData(u"KIND", id % 2);
      insert->Execute(p.get(), nullptr);
      // One row must have been written for each insert, or the expected IDs below would mean
      // nothing.
      ASSERT_EQ(insert->RowsAffected(), 1);
    }
  }
  static const char* nx_test_no_server() {
#ifdef NX_HAVE_FIREBIRD
    return nx_test::cNoFirebirdServer;
#else
    return "no database of this kind in this build";
#endif
  }
  // There are two families of sessions, so whatever is not Firebird counts as SQLite.
  bool OnSQLite() const { return !fSession->IsFirebird(); }

  // The IDs of the rows the condition selects among those of kind AMinKind and up (a
  // bound parameter of the query around it). The condition must be one expression: no
  // statement separators and no comments.
  std::vector<Int64> Select(const String& ACondition, Integer AMinKind = 0) {
    ExpectOneExpression(ACondition);
    // The parentheses are needed because AND binds tighter than OR: without them the limit on KIND
    // would apply to the last part of an OR condition. The bound parameter also shows that the
    // assembled text leaves the parameters around it working.
    TIntfPtr<INxSQLCommand> command =
        fSession->NewCommand(u"SELECT A.ID FROM ITEM A WHERE (" + ACondition + u") AND A.KIND >= :MINKIND ORDER BY A.ID");
    TOwnedPtr<TNxInputRowBuffer> params(NxCreate<TNxInputRowBuffer>());
    params->NewIntData(u"MINKIND", AMinKind);
    TOwnedPtr<TNxMultiRowsBuffer> rows(NxCreate<TNxMultiRowsBuffer>());
    command->Execute(params.get(), rows.get());
    std::vector<Int64> ids;
    // A row is added to the buffer before each Fetch, and the ID is then read from column 0. The
    // command moves on after that, so the loop ends when the end is reached.
    while (!command->GetEOF()) {
      rows->NewRow();
      command->Fetch(rows.get());
      ids.push_back(rows->GetIntDataN(0).fValue);
      command->Next();
    }
    command->Close();
    return ids;
  }
  Integer RowCount() { return Integer(fSession->Rows(u"SELECT ID FROM ITEM").size()); }

  // The expected IDs in the cases and the row count of 9 follow from this array, so a change here
  // means going through them again.
  static constexpr const char16_t* kNames[] = {u"O'Brien", u"50% off",  u"abc",  u"x' OR 1=1 --", u"a;b",
                                               u"{:VALUE}", u"Žltý kôň", u"",     u"null"};
  TIntfPtr<nx_backend_test::TSQLTestSession> fSession;
};

struct TAssembledCase {
  const char* name;
  std::function<void(TFakeLink&)> link;  // the link's values and settings
  String fragment;
  bool ignoreCase;
  // KIND is the ID modulo 2, so 0 lets each row through and 1 keeps the odd IDs.
  Integer minKind;
  std::vector<Int64> ids;
  const char* notOnSQLite;  // why SQLite cannot run the case; null when it can
};

void StringValue(TFakeLink& ALink, const String& AValue) { ALink.SetValue(u"{:VALUE}", AValue); }

std::function<void(TFakeLink&)> Value(const String& AValue, TNxDynamicConditionDataType AType = ctString) {
  // Copies the arguments, since the returned function runs after this call has ended.
  return [=](TFakeLink& l) {
    l.fDataType = AType;
    StringValue(l, AValue);
  };
}

std::function<void(TFakeLink&)> FullTextValue(const String& AExpression) {
  // Sets what a search needs together: the ability, the phrase character, the switch in the bag
  // and the expression.
  return [=](TFakeLink& l) {
    l.fFulltext = true;
    l.fPhrase = u'"';
    l.fBag->GetOrCreateParam(dtBoolean, u"{FULLTEXTON}")->SetAsBoolean(true);
    StringValue(l, AExpression);
  };
}

const std::vector<TAssembledCase>& AssembledCases() {
  static const char* const noDates = "SQLite has no date type: CAST(... AS DATE) gives a number there";
  static const char* const asciiUpper = "SQLite's UPPER folds the ASCII letters only";
  // Row 9 has no name, so comparisons leave it out, even "-abc" and the pattern "*": NULL is
  // neither equal nor unequal. It turns up where only KIND is tested, as in the Boolean case.
  static const std::vector<TAssembledCase> cases = {
      {"a literal", Value(u"'abc'"), u"A.NAME = {:VALUE}", false, 0, {3}, nullptr},
      {"a literal with an inner quote", Value(u"'O'Brien'"), u"A.NAME = {:VALUE}", false, 0, {1}, nullptr},
      {"a raw text", Value(u"a;b"), u"A.NAME = {:VALUE}", false, 0, {5}, nullptr},
      {"the value inside a literal of the fragment", Value(u"O'Brien"), u"A.NAME = '{:VALUE}'", false, 0, {1},
       nullptr},
      {"an empty text, not NULL", Value(u"''"), u"A.NAME = {:VALUE}", false, 0, {8}, nullptr},
      {"the national prefix of the dialect", [](TFakeLink& l) { l.fNational = true; StringValue(l, u"'abc'"); },
       u"A.NAME = {:VALUE}", false, 0, {3}, nullptr},
      {"wildcards with a quote", [](TFakeLink& l) { l.fWildChars = true; StringValue(l, u"'*O'B*'"); },
       u"A.NAME LIKE {:VALUE} ESCAPE '~'", false, 0, {1}, nullptr},
      {"wildcards on a raw text with a quote", [](TFakeLink& l) { l.fWildChars = true; StringValue(l, u"*O'B*"); },
       u"A.NAME LIKE {:VALUE} ESCAPE '~'", false, 0, {1}, nullptr},
      {"a percent sign as data", [](TFakeLink& l) { l.fWildChars = true; StringValue(l, u"'*%*'"); },
       u"A.NAME LIKE {:VALUE} ESCAPE '~'", false, 0, {2}, nullptr},
      {"one character wildcard", [](TFakeLink& l) { l.fWildChars = true; StringValue(l, u"'a?b'"); },
       u"A.NAME LIKE {:VALUE} ESCAPE '~'", false, 0, {5}, nullptr},
      {"wildcards and the bound kind", [](TFakeLink& l) { l.fWildChars = true; StringValue(l, u"'*'"); },
       u"A.NAME LIKE {:VALUE} ESCAPE '~'", false, 1, {1, 3, 5, 7}, nullptr},
      {"an integer", Value(u"4", ctInteger), u"A.ID = {:VALUE}", false, 0, {4}, nullptr},
      {"a decimal number", Value(u"2.5", ctExtended), u"A.ID < {:VALUE}", false, 0, {1, 2}, nullptr},
      {"ASCII upper-casing", Value(u"'ABC'"), u"UPPER(A.NAME) = {:VALUE}", true, 0, {3}, nullptr},
      {"Slovak upper-casing", Value(u"'žltý KÔŇ'"), u"UPPER(A.NAME) = {:VALUE}", true, 0, {7}, asciiUpper},
      {"a date range with the raised bound",
       [](TFakeLink& l) {
         // The dates are 2024-01-10 plus the ID, so the 12th up to but not including the 14th
         // means IDs 2 and 3.
         l.fDataType = ctDateTime;
         l.fKind = ckRange;
         StringValue(l, u"'2024-01-12'");
         l.SetValue(u"{:HIGH}", u"'2024-01-13'");
         l.fHighIncreased = u"'2024-01-14'";
       },
       u"A.D >= {:VALUE} AND A.D < {:HIGH}", false, 0, {2, 3}, nullptr},
      {"a date cast", Value(u"CAST('2024-01-15' AS DATE)", ctDateTime), u"A.D = {:VALUE}", false, 0, {5}, noDates},
      {"a user's SQL fragment", Value(u"A.ID IN (SELECT B.ID FROM ITEM B WHERE B.KIND = 0)", ctDynUserSQL),
       u"{:VALUE}", false, 0, {2, 4, 6, 8}, nullptr},
      {"the option of a special condition",
       [](TFakeLink& l) {
         l.fDataType = ctSpecial;
         l.fSubtype = 22;
         l.fBag->GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(u"1");
       },
       u"##CASE {OPTION} ##0# A.KIND = 0 ##1# A.KIND = 1 ##END#", false, 0, {1, 3, 5, 7, 9}, nullptr},
      {"an OR macro", Value(u"A;B"), u"##CASEOR {:VALUE} ##A# A.ID = 1 ##B# A.KIND = 0 ##END#", false, 0,
       {1, 2, 4, 6, 8}, nullptr},
      {"a list of integers",
       [](TFakeLink& l) {
         l.fDataType = ctInteger;
         l.fKind = ckList;
         StringValue(l, u"1, 3,4");
       },
       u"A.ID IN ({:VALUE})", false, 0, {1, 3, 4}, nullptr},
      // A list of texts is a list of literals: each one is a value of the list.
      {"a list of texts",
       [](TFakeLink& l) {
         l.fKind = ckList;
         StringValue(l, u"'abc', 'O''Brien','a;b'");
       },
       u"A.NAME IN ({:VALUE})", false, 0, {1, 3, 5}, nullptr},
      {"a list of national texts",
       [](TFakeLink& l) {
         l.fKind = ckList;
         l.fNational = true;
         StringValue(l, u"'abc',N'Žltý kôň'");
       },
       u"A.NAME IN ({:VALUE})", false, 0, {3, 7}, nullptr},
      {"a list of one text", [](TFakeLink& l) { l.fKind = ckList; StringValue(l, u" 'a;b' "); },
       u"A.NAME IN ({:VALUE})", false, 0, {5}, nullptr},
      {"a list that is not one stays one text",
       [](TFakeLink& l) {
         // Starts with a closed literal but does not go on as a list, so the complete text becomes
         // one literal that no row has as its name.
         l.fKind = ckList;
         StringValue(l, u"'abc') OR (A.ID > 0");
       },
       u"A.NAME IN ({:VALUE})", false, 0, {}, nullptr},
      // Another dialect's national literal: Firebird reads no "N'...'".
      {"a national literal", Value(u"N'Žltý kôň'"), u"A.NAME = {:VALUE}", false, 0, {7}, nullptr},
      {"a Boolean", Value(u"TRUE", ctBoolean), u"(A.KIND = 1) = {:VALUE}", false, 0, {1, 3, 5, 7, 9}, nullptr},
      {"a full-text search", FullTextValue(u"abc OR a;b -x"), u"A.NAME = {:VALUE}", false, 0, {3, 5}, nullptr},
      {"a full-text phrase", FullTextValue(u"\"50% off\" | O'Brien"), u"A.NAME = {:VALUE}", false, 0, {1, 2},
       nullptr},
      {"a full-text NOT", FullTextValue(u"-abc"), u"A.NAME = {:VALUE}", false, 1, {1, 5, 7}, nullptr},
      {"a full-text Slovak phrase upper-cased", FullTextValue(u"\"žltý kôň\""), u"UPPER(A.NAME) = {:VALUE}", true,
       0, {7}, asciiUpper},
  };
  return cases;
}

TEST_P(FinalSQLOnSessions, AssembledQueriesRun) {
  for (const TAssembledCase& c : AssembledCases()) {
    SCOPED_TRACE(c.name);
    TIntfPtr<TFakeLink> link(new TFakeLink());
    c.link(*link);
    // Assembled before the SQLite exception is considered, so building the SQL is exercised for
    // each case in each session and just the run is left out.
    const String sql = Final(link, c.fragment, c.ignoreCase);
    if (OnSQLite() && c.notOnSQLite) continue;
    // An error from the database is recorded for this case, and the loop carries on with the next
    // one.
    try {
      EXPECT_EQ(Select(sql, c.minKind), c.ids) << StringToUtf8(sql);
    } catch (const Exception& e) {
      ADD_FAILURE() << StringToUtf8(sql) << ": " << StringToUtf8(e.Message());
    }
  }
}

// Hostile values through every assembly path: each finds only the row whose name it
// is, and the table stays whole.
TEST_P(FinalSQLOnSessions, HostileValuesStayData) {
  // Each text comes with the rows that bear it as a name. The one with :MINKIND repeats the
  // parameter of the query around it, which must remain plain text inside the literal.
  const std::vector<std::pair<String, std::vector<Int64>>> hostile = {
      {u"x' OR 1=1 --", {4}},
      {u"'; DROP TABLE ITEM; --", {}},
      {u"a;b", {5}},
      {u"/* x */", {}},
      {u"' OR ''='", {}},
      {u"{:VALUE}", {6}},
      {u"' OR A.KIND >= :MINKIND OR ''='", {}},
      {u"Žltý kôň", {7}},
  };
  for (const auto& [h, ids] : hostile) {
    SCOPED_TRACE(StringToUtf8(h));
    TIntfPtr<TFakeLink> link(new TFakeLink());
    link->SetValue(u"{:VALUE}", h);
    EXPECT_EQ(Select(Final(link, u"A.NAME = {:VALUE}")), ids);
    EXPECT_EQ(Select(Final(link, u"A.NAME = '{:VALUE}'")), ids);
    link->SetValue(u"{:VALUE}", u"'" + h + u"'");
    EXPECT_EQ(Select(Final(link, u"A.NAME = {:VALUE}")), ids);
    link->fWildChars = true;
    EXPECT_EQ(Select(Final(link, u"A.NAME LIKE {:VALUE} ESCAPE '~'")), ids);
    // Switched off again, because the steps below place their values unconverted through the same
    // link.
    link->fWildChars = false;
    link->fDataType = ctSpecial;
    link->fSubtype = 18;
    link->fBag->GetOrCreateParam(dtString, u"{OPTION}")->SetAsString(h);
    EXPECT_EQ(Select(Final(link, u"A.NAME = {OPTION}")), ids);
    // This kind accepts SQL expressions as they are. None of the texts in the list reads as a
    // single one, so each is still placed as a literal and finds its own row.
    link->fDataType = ctDynUserSQL;
    link->SetValue(u"{:VALUE}", h);
    EXPECT_EQ(Select(Final(link, u"A.NAME = {:VALUE}")), ids);
    TIntfPtr<TFakeLink> ft(new TFakeLink());
    // Builds the setup function and applies it to the new link at once.
    FullTextValue(u"\"" + h + u"\"")(*ft);
    EXPECT_EQ(Select(Final(ft, u"A.NAME = {:VALUE}")), ids);
  }
  // Counted after the last value: the nine rows from SetUp must all still be there.
  EXPECT_EQ(RowCount(), 9);
}

// Gives each instance a readable suffix. GoogleTest accepts letters, digits and underscores here
// and requires the names to differ.
std::string SessionName(const ::testing::TestParamInfo<nx_backend_test::TSQLSessionKind>& AInfo) {
  return nx_backend_test::NameOf(AInfo.param);
}
// Each test of the fixture runs once per session kind, so a new kind in SessionKinds is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Sessions, FinalSQLOnSessions, ::testing::ValuesIn(nx_backend_test::SessionKinds()),
                         SessionName);

}  // namespace
