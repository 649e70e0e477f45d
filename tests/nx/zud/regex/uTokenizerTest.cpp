#include "nx/zud/regex/uRegExTokenizerRule.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/regex/uTokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

enum TTestToken { ttKeyword, ttBlank, ttNumber, ttWord, ttSymbol };

struct TRuleRow {
  TTestToken token;
  String pattern;
  TFuncRef<String, String> correct;
};

// A tokenizer whose rules come from a table, tried in table order.
class TTableTokenizer : public TNxTokenizer<TTestToken> {
 public:
  TTableTokenizer(const String& AData, std::vector<TRuleRow> ARules)
      : TNxTokenizer<TTestToken>(AData), fRows(std::move(ARules)) {}
  // Paths that a descendant's rule or chain factory could take.
  void AppendWithoutRule() {
    TChain last = fCurrent;
    AppendToken(nullptr, last);
  }
  void AppendAfterNothing(const TRule& ARule) {
    TChain none;
    AppendToken(ARule, none);
  }

 protected:
  void InitRules(const String& AData) override {
    for (const TRuleRow& r : fRows)
      AddRule(NxCreate<TNxRegExTokenizerRule<TTestToken>>(AData, r.token, r.pattern, r.correct));
  }

 private:
  std::vector<TRuleRow> fRows;
};

const std::vector<TRuleRow>& SqlRules() {
  static const std::vector<TRuleRow> rules = {
      {ttKeyword, u"SELECT|FROM|WHERE", nullptr},
      {ttBlank, u"\\s+", nullptr},
      {ttNumber, u"\\d+", nullptr},
      {ttWord, u"\\w+", nullptr},
      {ttSymbol, u"[,*=;]", nullptr},
  };
  return rules;
}

struct TTok {
  TTestToken token;
  String value;
  Integer position;
  friend bool operator==(const TTok&, const TTok&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TTok& t) {
    return os << "{" << int(t.token) << ", \"" << StringToUtf8(t.value) << "\", " << t.position << "}";
  }
};

TIntfPtr<INxTokenizer<TTestToken>> NewTokenizer(const String& AText,
                                                const std::vector<TRuleRow>& ARules = SqlRules()) {
  return NxCreate<TTableTokenizer>(AText, ARules);
}

std::vector<TTok> ReadAll(INxTokenizer<TTestToken>* t) {
  std::vector<TTok> tokens;
  for (; !t->Eof(); t->Next()) {
    auto token = t->GetCurrent();
    tokens.push_back({token->GetToken(), token->GetValue(), t->GetPosition()});
  }
  return tokens;
}

template <class E, class F>
void ExpectTokenizerError(F&& f, const String& text) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), text);
  }
}

TEST(TNxTokenizer, TokenTables) {
  struct Case {
    String text;
    std::vector<TTok> tokens;
  } cases[] = {
      {u"SELECT 1", {{ttKeyword, u"SELECT", 1}, {ttBlank, u" ", 7}, {ttNumber, u"1", 8}}},
      {u"select a,b", {{ttKeyword, u"select", 1}, {ttBlank, u" ", 7}, {ttWord, u"a", 8}, {ttSymbol, u",", 9}, {ttWord, u"b", 10}}},
      // The first rule that matches wins, not the longest match.
      {u"SELECTED", {{ttKeyword, u"SELECT", 1}, {ttWord, u"ED", 7}}},
      {u"x1 = 12", {{ttWord, u"x1", 1}, {ttBlank, u" ", 3}, {ttSymbol, u"=", 4}, {ttBlank, u" ", 5}, {ttNumber, u"12", 6}}},
      {u"žltý\t\tkôň", {{ttWord, u"žltý", 1}, {ttBlank, u"\t\t", 5}, {ttWord, u"kôň", 7}}},
      {u"7", {{ttNumber, u"7", 1}}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    auto t = NewTokenizer(c.text);
    EXPECT_TRUE(t->IsReady());
    EXPECT_EQ(t->GetData(), c.text);
    EXPECT_EQ(ReadAll(t.get()), c.tokens);
    EXPECT_TRUE(t->Eof());
    // The position at the end counts every token's text.
    EXPECT_EQ(t->GetPosition(), c.tokens.empty() ? 0 : Integer(c.text.size()) + 1);
    ExpectTokenizerError<ENilCurrent>([&] { t->GetCurrent(); }, u"Aktuálna pozícia nie je definovaná");
    // Once the whole text is read, First and Next walk the same tokens again.
    t->First();
    EXPECT_EQ(ReadAll(t.get()), c.tokens);
    t->Next();  // at the end: stays at the end
    EXPECT_TRUE(t->Eof());
  }
}

TEST(TNxTokenizer, NotMatchedShowsTheTextAroundThePosition) {
  struct Case {
    String text;
    Integer tokensBefore;
    String context;
  } cases[] = {
      {u"#abc", 0, u"^^^#abc"},
      {u"abcdefghijklmn#rest of the text is long", 1, u"abcdefghijklmn^^^#rest of the te"},
      {u"abcdefghijklmnopqrst #x", 2, u"ghijklmnopqrst ^^^#x"},
      {u"a #", 2, u"a ^^^#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    const String message = u"Dáta neboli rozpoznané žiadnym pravidlom. Časť dát: " + c.context;
    if (c.tokensBefore == 0) {
      ExpectTokenizerError<ENotMatched>([&] { NewTokenizer(c.text); }, message);
      continue;
    }
    auto t = NewTokenizer(c.text);
    for (Integer i = 1; i < c.tokensBefore; ++i) t->Next();
    const String last = t->GetCurrent()->GetValue();
    const Integer position = t->GetPosition();
    ExpectTokenizerError<ENotMatched>([&] { t->Next(); }, message);
    // Nothing moved: the current token and the position are as before.
    EXPECT_EQ(t->GetCurrent()->GetValue(), last);
    EXPECT_EQ(t->GetPosition(), position);
    ExpectTokenizerError<ENotMatched>([&] { t->Next(); }, message);
  }
}

TEST(TNxTokenizer, CorrectingFunctions) {
  // Upper case: the token's text changes, the reading still moves by the text matched.
  const std::vector<TRuleRow> upper = {
      {ttWord, u"\\w+", [](const String& s) { return ZUDString::AnsiUpperCase(s) + u"!"; }},
      {ttBlank, u"[ ]", nullptr},
  };
  auto t = NewTokenizer(u"ab cd", upper);
  EXPECT_EQ(ReadAll(t.get()), (std::vector<TTok>{{ttWord, u"AB!", 1}, {ttBlank, u" ", 4}, {ttWord, u"CD!", 5}}));

  // A rewritten empty text is no token.
  const std::vector<TRuleRow> empties = {
      {ttBlank, u"[ ]", [](const String&) { return String(); }},
      {ttWord, u"\\w+", nullptr},
  };
  ExpectTokenizerError<EEmptyValue>([&] { NewTokenizer(u" a", empties); }, u"Value nemôže byť prázdny reťazec.");
  auto w = NewTokenizer(u"a b", empties);
  ExpectTokenizerError<EEmptyValue>([&] { w->Next(); }, u"Value nemôže byť prázdny reťazec.");

  // A pattern that could match the empty string never gives an empty token.
  const std::vector<TRuleRow> optional = {{ttNumber, u"\\d*", nullptr}, {ttWord, u"[a-z]+", nullptr}};
  auto o = NewTokenizer(u"ab12", optional);
  EXPECT_EQ(ReadAll(o.get()), (std::vector<TTok>{{ttWord, u"ab", 1}, {ttNumber, u"12", 3}}));
}

// Next after First, before the whole text is read, links the next unread token after
// the first one; the tokens that followed it are dropped.
TEST(TNxTokenizer, NextAfterFirstWhileTextRemains) {
  auto t = NewTokenizer(u"a b c");
  t->Next();
  t->Next();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"b");
  t->First();
  t->Next();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u" ");
  EXPECT_EQ(t->GetPosition(), 2);
  t->Next();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"c");
  t->First();
  EXPECT_EQ(ReadAll(t.get()), (std::vector<TTok>{{ttWord, u"a", 1}, {ttBlank, u" ", 2}, {ttWord, u"c", 3}}));
}

TEST(TNxTokenizer, ChainTokenAndRuleErrors) {
  ExpectTokenizerError<EEmptyValue>([] { NxCreate<TNxTokenizerToken<TTestToken>>(ttWord, String()); },
                           u"Value nemôže byť prázdny reťazec.");
  ExpectTokenizerError<ETokenizerChainNotAssignedToken>(
      [] { NxCreate<TNxTokenizerChain<TTestToken>>(TIntfPtr<INxTokenizerToken<TTestToken>>()); },
      u"Parameter AToken musí byť vyplnený.");
  TIntfPtr<INxTokenizerToken<TTestToken>> token = NxCreate<TNxTokenizerToken<TTestToken>>(ttWord, u"x");
  EXPECT_EQ(token->GetToken(), ttWord);
  EXPECT_EQ(token->GetValue(), u"x");

  TIntfPtr<TTableTokenizer> t = NxCreate<TTableTokenizer>(u"a b", SqlRules());
  ExpectTokenizerError<ENilRule>([&] { t->AppendWithoutRule(); }, u"Pravidlo nemôže byť nil.");
  TIntfPtr<INxTokenizerRule<TTestToken>> rule =
      NxCreate<TNxRegExTokenizerRule<TTestToken>>(u"a b", ttWord, u"\\w", nullptr);
  Integer pos = 1;
  ASSERT_TRUE(rule->Match(pos));
  EXPECT_EQ(pos, 2);
  ExpectTokenizerError<ENilChain>([&] { t->AppendAfterNothing(rule); }, u"Reťaz nemôže byť nil.");
  // A rule with an empty or blank pattern reports it when it is first tried.
  for (const String& pattern : {String(), String(u" ")})
    ExpectTokenizerError<ENxRegex>([&] { NewTokenizer(u"a", {{ttWord, pattern, nullptr}}); }, u"Nie je zadaný regulárny výraz");
}

TEST(TNxTokenizer, RegExRuleMatchesOnlyAtThePosition) {
  TIntfPtr<INxTokenizerRule<TTestToken>> rule =
      NxCreate<TNxRegExTokenizerRule<TTestToken>>(u"ab 12 cd", ttNumber, u"\\d+", nullptr);
  EXPECT_EQ(rule->GetToken(), ttNumber);
  Integer pos = 1;
  EXPECT_FALSE(rule->Match(pos));  // anchored: the number further on does not count
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(rule->GetValue(), u"");
  pos = 4;
  ASSERT_TRUE(rule->Match(pos));
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(rule->GetValue(), u"12");
  pos = 0;  // below 1 counts as 1
  EXPECT_FALSE(rule->Match(pos));
  EXPECT_EQ(pos, 0);
}

// A rule is tried only where its pattern could start; these cases start with characters
// the pattern names only through case folding, a look-behind, a reset start or a class.
TEST(TNxTokenizer, RegExRuleMatchesWhateverItsFirstCharacterLooksLike) {
  struct TCase {
    String pattern;
    String text;
    Integer pos;
    String value;  // empty: no match
  };
  const std::vector<TCase> cases = {
      {u"SELECT", u"select", 1, u"select"},
      {u"SELECT", u"\u017Felect", 1, u"\u017Felect"},  // long s folds to s
      {u"k", u"\u212A", 1, u"\u212A"},                 // Kelvin sign folds to k
      {u"\u212A", u"k", 1, u"k"},
      {u"\u010D", u"\u010C", 1, u"\u010C"},
      {u"x|Y", u"y", 1, u"y"},
      {u"[_a-z]\\w*", u"_Ab1", 1, u"_Ab1"},
      {u"(?-i)a", u"A", 1, u""},
      {u"(?-i)a", u"a", 1, u"a"},
      {u"(?<=a)b", u"ab", 2, u"b"},
      {u"(?<!a)b", u"ab", 2, u""},
      {u"a\\Kb", u"ab", 1, u"b"},
      {u"\\s*", u"x", 1, u""},
      {u"\\d+", u"\u0661\u0662", 1, u"\u0661\u0662"},  // Unicode digits count
      {u"SELECT", u"xselect", 2, u"select"},
      {u"SELECT", u"selec", 1, u""},
      {u"t", u"t", 2, u""},  // past the end
  };
  for (const TCase& c : cases) {
    TIntfPtr<INxTokenizerRule<TTestToken>> rule =
        NxCreate<TNxRegExTokenizerRule<TTestToken>>(c.text, ttWord, c.pattern, nullptr);
    Integer pos = c.pos;
    const bool matched = rule->Match(pos);
    EXPECT_EQ(matched, !c.value.empty()) << StringToUtf8(c.pattern) << " / " << StringToUtf8(c.text);
    EXPECT_EQ(rule->GetValue(), c.value) << StringToUtf8(c.pattern) << " / " << StringToUtf8(c.text);
    if (matched) {
      EXPECT_EQ(pos, Integer(c.text.size()) + 1) << StringToUtf8(c.pattern);
    }
  }
}

// Random texts against a reader that follows the rules' own order by hand: at each
// position the keyword (any case), then a run of blanks, of digits, of word characters,
// then one symbol; where none fits, the error shows at most 15 characters on each side.
TEST(TNxTokenizer, RandomTextsAgainstReference) {
  const std::vector<String> pieces = {u"select", u"SeLeCt", u"FROM", u"where", u"whereas", u"S", u"1", u"42",
                                      u" ", u"\t", u"\r\n", u"_", u"x", u"ž", u"\U0001D400", u",", u"=", u"#",
                                      u"*;"};
  auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  auto isWord = [&](const String& s, size_t i) {
    const char16_t c = s[i];
    if (isDigit(c) || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'ž') return true;
    return false;  // the text is matched unit by unit: a surrogate pair is no letter
  };
  std::mt19937 rng(2111);
  for (int round = 0; round < 1500; ++round) {
    String text;
    for (int n = rng() % 12; n > 0; --n) text += pieces[rng() % pieces.size()];
    SCOPED_TRACE(StringToUtf8(text));
    std::vector<TTok> expected;
    String context;
    for (size_t pos = 0; pos < text.size();) {
      size_t len = 0;
      TTestToken kind = ttKeyword;
      const String upper = ZUDString::AnsiUpperCase(text.substr(pos, 6));
      for (const String kw : {u"SELECT", u"FROM", u"WHERE"})
        if (len == 0 && upper.compare(0, kw.size(), kw) == 0) len = kw.size();
      if (len == 0 && isBlank(text[pos])) {
        kind = ttBlank;
        while (pos + len < text.size() && isBlank(text[pos + len])) ++len;
      }
      if (len == 0 && isDigit(text[pos])) {
        kind = ttNumber;
        while (pos + len < text.size() && isDigit(text[pos + len])) ++len;
      }
      if (len == 0 && isWord(text, pos)) {
        kind = ttWord;
        while (pos + len < text.size() && isWord(text, pos + len)) ++len;
      }
      if (len == 0 && String(u",*=;").find(text[pos]) != String::npos) {
        kind = ttSymbol;
        len = 1;
      }
      if (len == 0) {
        const size_t from = pos < 15 ? 0 : pos - 15;
        context = text.substr(from, pos - from) + u"^^^" + text.substr(pos, 15);
        break;
      }
      expected.push_back({kind, text.substr(pos, len), Integer(pos) + 1});
      pos += len;
    }
    std::vector<TTok> got;
    try {
      auto t = NewTokenizer(text);
      for (; !t->Eof(); t->Next()) got.push_back({t->GetCurrent()->GetToken(), t->GetCurrent()->GetValue(), t->GetPosition()});
      EXPECT_TRUE(context.empty()) << "no error";
    } catch (const ENotMatched& e) {
      EXPECT_EQ(e.Message(), u"Dáta neboli rozpoznané žiadnym pravidlom. Časť dát: " + context);
    }
    ASSERT_EQ(got, expected);
  }
}

// Text that is not well-formed UTF-16 and positions at the extremes of the type: an
// error or no match, never a crash or a read outside the text. A rule asked to match
// beyond the end of its text + 1 reports the expression's offset error.
TEST(TNxTokenizer, HostileTextsAndPositions) {
  for (const String& text : {String(u"a\xD800"), String(u"\xDC00 b"), String(u"ab\xD83D"), String(u"\0x", 2)}) {
    try {
      auto t = NewTokenizer(text);
      while (!t->Eof()) t->Next();
    } catch (const ENotMatched&) {
    } catch (const ENxRegex&) {
    }
  }
  TIntfPtr<INxTokenizerRule<TTestToken>> rule =
      NxCreate<TNxRegExTokenizerRule<TTestToken>>(u"ab", ttWord, u"\\w+", nullptr);
  for (Integer start : {Integer(INT_MIN), Integer(-1), Integer(3)}) {
    Integer pos = start;
    const bool matched = rule->Match(pos);
    EXPECT_EQ(matched, start < 1) << start;  // below 1 counts as 1
    EXPECT_EQ(pos, matched ? 3 : start) << start;
  }
  for (Integer start : {Integer(4), Integer(INT_MAX)}) {
    Integer pos = start;
    EXPECT_THROW(rule->Match(pos), ENxRegex) << start;
    EXPECT_EQ(pos, start);
  }
}

// A long chain goes one element at a time, without deep recursion.
TEST(TNxTokenizer, LongChainIsReleased) {
  String text;
  for (int i = 0; i < 50000; ++i) text += u"a ";
  auto t = NewTokenizer(text, {{ttWord, u"a", nullptr}, {ttBlank, u"[ ]", nullptr}});
  Integer count = 0;
  for (; !t->Eof(); t->Next()) ++count;
  EXPECT_EQ(count, 100000);
  t = nullptr;
}

// After a rewritten empty text the reading goes on behind the text it stood for: the
// next token is linked after the current one, and the position counts only stored texts.
TEST(TNxTokenizer, ReadingGoesOnBehindAnEmptyRewrite) {
  const std::vector<TRuleRow> empties = {
      {ttBlank, u"[ ]+", [](const String&) { return String(); }},
      {ttWord, u"\\w+", nullptr},
  };
  auto t = NewTokenizer(u"ab  cd e", empties);
  EXPECT_THROW(t->Next(), EEmptyValue);
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"ab");
  EXPECT_EQ(t->GetPosition(), 1);
  t->Next();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"cd");
  EXPECT_EQ(t->GetPosition(), 3);
  EXPECT_THROW(t->Next(), EEmptyValue);
  t->Next();
  EXPECT_EQ(t->GetCurrent()->GetValue(), u"e");
  t->Next();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->GetPosition(), 6);
  t->First();
  EXPECT_EQ(ReadAll(t.get()), (std::vector<TTok>{{ttWord, u"ab", 1}, {ttWord, u"cd", 3}, {ttWord, u"e", 5}}));
}

}  // namespace
