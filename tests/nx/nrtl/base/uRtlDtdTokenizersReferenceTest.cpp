// The DTD tokenizers compared with small scanners over seeded random texts made
// of declaration fragments, names, literals, references and hostile characters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nx/nrtl/base/uRtlXmlAttrValueTokenizer.h"
#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "nx/nrtl/base/uRtlXmlTokenizers.h"

namespace dtd_tok_ref {

// The common form in which expected and actual tokens are compared. The type is a plain int
// because each tokenizer has its own set of token types.
struct Token {
  int type;
  String value;
  TXmlErrorType error;
  bool operator==(const Token& o) const { return type == o.type && value == o.value && error == o.error; }
};

// Lets a failed comparison print readable tokens; characters outside printable ASCII come out as
// question marks.
std::ostream& operator<<(std::ostream& os, const Token& t) {
  os << "{" << t.type << " \"";
  for (char16_t c : t.value) os << (c >= 32 && c < 127 ? static_cast<char>(c) : '?');
  return os << "\" " << static_cast<int>(t.error) << "}";
}

// The bound is exclusive and must not be zero: with most at 9 the text has between zero and eight
// fragments.
String Join(std::mt19937& rng, const std::vector<String>& fragments, int most) {
  String s;
  for (int i = static_cast<int>(rng() % most); i > 0; --i) s += fragments[rng() % fragments.size()];
  return s;
}

bool IsS(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// One code point from s at i (a pair stays together).
String CodePointAt(const String& s, size_t i) {
  // Two units come back only for a high half followed by a low half. A lone half is returned by
  // itself, so callers advance by the size of the result.
  if (i + 1 < s.size() && s[i] >= 0xD800 && s[i] < 0xDC00 && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
    return s.substr(i, 2);
  return s.substr(i, 1);
}

TEST(DtdTokenizersReference, AttributeValueTokens) {
  std::mt19937 rng(61331);
  const std::vector<String> fragments = {u"a", u"&", u"#", u";", u"x41", u" ", String(1, u'\0'), u"\U0001F600",
                                      u"amp", u"\u017e"};
  for (int round = 0; round < 3000; ++round) {
    String text = Join(rng, fragments, 9);
    std::vector<Token> want;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == u'&') {
        ++i;
        // A reference counts as unclosed until its semicolon is found. "&a;" gives the value "a"
        // without error, while "&#x41" at the end of the text gives a character reference "x41"
        // marked unclosed. Anything before the semicolon belongs to the value, even another
        // ampersand.
        Token t{ATTR_ENTITY_REF, {}, ET_UNCLOSED_ENTITY_REF};
        if (i < text.size() && text[i] == u'#') {
          ++i;
          t = {ATTR_CHAR_REF, {}, ET_UNCLOSED_CHAR_REF};
        }
        while (i < text.size() && text[i] != u';') t.value += text[i++];
        if (i < text.size()) {
          ++i;
          t.error = ET_NONE;
        }
        want.push_back(t);
      } else {
        String c = CodePointAt(text, i);
        i += c.size();
        // Plain text comes as one token for each code point, the null character included.
        want.push_back({ATTR_TEXT, c, ET_NONE});
      }
    }
    std::vector<Token> got;
    TXmlAttrValueTokenizer t(text);
    // A token takes at least one character, so this many calls are enough for all of them and the
    // end token. A tokenizer that stops advancing fails the check below instead of hanging the
    // test.
    for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
      t.Next();
      if (t.TokenType() == ATTR_END_OF_SOURCE_TOKEN) break;
      got.push_back({t.TokenType(), t.TokenValue(), t.ErrorType()});
    }
    ASSERT_EQ(t.TokenType(), ATTR_END_OF_SOURCE_TOKEN);
    // Calling Next again at the end must stay at the end.
    t.Next();
    ASSERT_EQ(t.TokenType(), ATTR_END_OF_SOURCE_TOKEN);
    ASSERT_EQ(got, want) << "round " << round;
  }
}

bool NameStart(char32_t c) {
  // The ranges of the XML name-start rule. The surrogate range is in none of them, so a lone half
  // cannot begin a name.
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool NameChar(char32_t c) {
  // Characters allowed after the first one: a superset of the start characters, so a loop over
  // name characters accepts the first one too.
  return NameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
char32_t Decode(const String& cp) {
  // Expects the one or two units from CodePointAt. The pair D83D DE00 gives 10000 + F400 + 200 =
  // 1F600, all in hexadecimal.
  return cp.size() == 2 ? 0x10000 + ((cp[0] - 0xD800) << 10) + (cp[1] - 0xDC00) : cp[0];
}

TEST(DtdTokenizersReference, ContentModelTokens) {
  std::mt19937 rng(61332);
  const std::vector<String> fragments = {u"(", u")", u"|", u",", u"*", u"+", u"?", u"#PCDATA", u"#PC", u" ", u"\t",
                                      u"a", u"ANY", u"EMPTY", u"1", u"-", u"\u00e9", u"\U0001F600", u"b.c", u"%"};
  for (int round = 0; round < 3000; ++round) {
    String text = Join(rng, fragments, 9);
    std::vector<Token> want;
    // ANY and EMPTY are keywords only until the first opening bracket; after it they are ordinary
    // element names. The flag is not cleared by a closing bracket.
    bool bracket = false;
    for (size_t i = 0;;) {
      while (i < text.size() && IsS(text[i])) ++i;
      if (i == text.size()) break;
      char16_t c = text[i];
      if (c == u'#') {
        ++i;
        Token t{DTD_ECM_PCDATA_KEYWORD_TOKEN, u"#", ET_NONE};
        // A missing letter sets the error but does not end the loop; the next letter is tried at
        // the same place. In "#PCANY" the D is missing, the A matches, and T and A are missing, so
        // the value is "#PCA" and "NY" is read next as a name.
        for (char16_t k : String(u"PCDATA")) {
          if (i < text.size() && text[i] == k) {
            t.value += k;
            ++i;
          } else {
            t.error = ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL;
          }
        }
        want.push_back(t);
      } else if (c == u'(' || c == u')' || c == u'*' || c == u'+' || c == u'?' || c == u',' || c == u'|') {
        int type = c == u'(' ? DTD_ECM_OPENING_BRACKET_TOKEN
                   : c == u')' ? DTD_ECM_CLOSING_BRACKET_TOKEN
                   : (c == u',' || c == u'|') ? DTD_ECM_SEPARATOR_TOKEN
                                              : DTD_ECM_FREQUENCY_TOKEN;
        if (c == u'(') bracket = true;
        want.push_back({type, String(1, c), ET_NONE});
        ++i;
      } else if (String cp = CodePointAt(text, i); NameStart(Decode(cp))) {
        // Adjacent fragments join here: "a", "1" and "-" become the single name "a1-", though
        // neither "1" nor "-" could start one.
        String name;
        while (i < text.size() && NameChar(Decode(cp = CodePointAt(text, i)))) {
          name += cp;
          i += cp.size();
        }
        int type = DTD_ECM_NAME_TOKEN;
        if (!bracket && name == u"ANY") type = DTD_ECM_ANY_KEYWORD_TOKEN;
        if (!bracket && name == u"EMPTY") type = DTD_ECM_EMPTY_KEYWORD_TOKEN;
        want.push_back({type, name, ET_NONE});
      } else {
        // The code point read in the condition above is still in scope. A percent sign, or a digit
        // or hyphen with no name before it, ends up here one at a time.
        want.push_back({DTD_ECM_INVALID_MARKUP_TOKEN, cp, ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL});
        i += cp.size();
      }
    }
    std::vector<Token> got;
    TXmlElementCMTokenizer t(text);
    for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
      t.Next();
      if (t.TokenType() == DTD_ECM_END_OF_SOURCE_TOKEN) break;
      got.push_back({t.TokenType(), t.TokenValue(), t.ErrorType()});
    }
    ASSERT_EQ(t.TokenType(), DTD_ECM_END_OF_SOURCE_TOKEN);
    // Only the kind and the error are fixed for invalid markup.
    for (size_t k = 0; k < got.size() && k < want.size(); ++k)
      if (want[k].type == DTD_ECM_INVALID_MARKUP_TOKEN && got[k].type == want[k].type) got[k].value = want[k].value;
    ASSERT_EQ(got, want) << "round " << round;
  }
}

// The detail tokenizer over texts without errors: every fragment is sound on its
// own, and the joins are where the scanner's stop rules show.
TEST(DtdTokenizersReference, DetailTokens) {
  std::mt19937 rng(61333);
  const std::vector<String> fragments = {u"<!ELEMENT", u"<!ATTLIST", u"<!ENTITY", u"<!NOTATION", u"<!--c-d-->", u"<![",
                                      u"[", u"]]>", u">", u"(", u")", u")*", u")?", u"|", u",", u"%a;", u"%",
                                      u" ", u"\n\t", u"\"q'>\"", u"'q]\"'", u"abc", u"#PCDATA", u"a?b",
                                      u"\u017e", u"\U0001F600", u"<?pi x?>"};
  // Characters that end an unquoted run. The question mark is not among them, so "a?b" stays one
  // token.
  const String stops = u"\"%'()<>,[]|";
  auto isStop = [&](char16_t c) { return stops.find(c) != String::npos; };
  for (int round = 0; round < 3000; ++round) {
    String text = Join(rng, fragments, 10);
    std::vector<Token> want;
    for (size_t i = 0; i < text.size();) {
      char16_t c = text[i];
      auto starts = [&](const char16_t* s) { return text.compare(i, std::char_traits<char16_t>::length(s), s) == 0; };
      if (c == u'"' || c == u'\'') {
        // The search for the closing quote succeeds because each quoted fragment brings its own,
        // and the other kind of quote inside is skipped over.
        size_t end = text.find(c, i + 1);
        want.push_back({DTD_DETAIL_QUOTED_STRING_TOKEN, text.substr(i, end - i + 1), ET_NONE});
        i = end + 1;
      } else if (c == u'(' || c == u',' || c == u'|') {
        want.push_back({DTD_DETAIL_OPERATOR_TOKEN, String(1, c), ET_NONE});
        ++i;
      } else if (c == u')') {
        // A frequency sign directly after the bracket belongs to the same operator token.
        size_t n = i + 1 < text.size() && (text[i + 1] == u'?' || text[i + 1] == u'*' || text[i + 1] == u'+') ? 2 : 1;
        want.push_back({DTD_DETAIL_OPERATOR_TOKEN, text.substr(i, n), ET_NONE});
        i += n;
      } else if (starts(u"<!--")) {
        // The value leaves out both delimiters: for "<!--c-d-->" the end is found at 7, so the
        // value has 7 - 4 = 3 characters. Comments and conditional sections are tested before the
        // general "<!" branch, which would otherwise claim them.
        size_t end = text.find(u"-->", i + 4);
        want.push_back({DTD_DETAIL_COMMENT_TOKEN, text.substr(i + 4, end - i - 4), ET_NONE});
        i = end + 3;
      } else if (starts(u"<![")) {
        want.push_back({DTD_DETAIL_COND_SECT_START_TOKEN, {}, ET_NONE});
        i += 3;
      } else if (starts(u"<!")) {
        // The last case needs no test because the fragments contain just four declaration
        // keywords. A new one would have to be added here and to the lengths below.
        int type = starts(u"<!ELEMENT") ? DTD_DETAIL_ELEMENT_DECL_START_TOKEN
                   : starts(u"<!ATTLIST") ? DTD_DETAIL_ATTLIST_DECL_START_TOKEN
                   : starts(u"<!ENTITY")  ? DTD_DETAIL_ENTITY_DECL_START_TOKEN
                                          : DTD_DETAIL_NOTATION_DECL_START_TOKEN;
        size_t n = type == DTD_DETAIL_ENTITY_DECL_START_TOKEN ? 8 : type == DTD_DETAIL_NOTATION_DECL_START_TOKEN ? 10 : 9;
        want.push_back({type, {}, ET_NONE});
        i += n;
      } else if (starts(u"<?")) {
        // A processing instruction gives its target, the whitespace if there is some, and its
        // content: "<?pi x?>" becomes "pi", " " and "x". The closing "?>" is consumed with the
        // content and has no token.
        size_t j = i + 2;
        while (j < text.size() && !IsS(text[j]) && !(isStop(text[j]) || text[j] == u'?')) ++j;
        want.push_back({DTD_DETAIL_PI_TARGET_TOKEN, text.substr(i + 2, j - i - 2), ET_NONE});
        i = j;
        size_t k = i;
        while (k < text.size() && IsS(text[k])) ++k;
        if (k > i) want.push_back({DTD_DETAIL_WHITESPACE_TOKEN, text.substr(i, k - i), ET_NONE});
        size_t end = text.find(u"?>", k);
        want.push_back({DTD_DETAIL_PI_CONTENT_TOKEN, text.substr(k, end - k), ET_NONE});
        i = end + 2;
      } else if (c == u'>') {
        want.push_back({DTD_DETAIL_DECL_END_TOKEN, {}, ET_NONE});
        ++i;
      } else if (c == u'[') {
        want.push_back({DTD_DETAIL_COND_SECT_OPENER_TOKEN, {}, ET_NONE});
        ++i;
      } else if (starts(u"]]>")) {
        want.push_back({DTD_DETAIL_COND_SECT_END_TOKEN, {}, ET_NONE});
        i += 3;
      } else if (IsS(c)) {
        // Whitespace from neighbouring fragments merges into one token.
        size_t j = i;
        while (j < text.size() && IsS(text[j])) ++j;
        want.push_back({DTD_DETAIL_WHITESPACE_TOKEN, text.substr(i, j - i), ET_NONE});
        i = j;
      } else {
        size_t j = i + 1;
        if (c != u';')
          while (j < text.size() && !IsS(text[j]) && !isStop(text[j])) {
            // The semicolon is taken into the token and ends it, so "%a;abc" splits into the
            // keyword "%a;" and the string "abc". A lone percent sign before "abc" instead gives
            // the keyword "%abc".
            if (text[j++] == u';') break;
          }
        want.push_back({c == u'%' ? DTD_DETAIL_KEYWORD_TOKEN : DTD_DETAIL_UNQUOTED_STRING_TOKEN, text.substr(i, j - i),
                        ET_NONE});
        i = j;
      }
    }
    // The tokenizer gets a pointer to this source, so the source is declared first and outlives
    // it.
    TXmlSimpleInputSource src(text, String(), String(), 4096);
    TXmlDtdDetailTokenizer t(&src, false);
    std::vector<Token> got;
    for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
      t.Next();
      if (t.TokenType() == DTD_DETAIL_END_OF_SOURCE_TOKEN) break;
      // Start tokens carry no value; their value is not compared.
      String value = t.TokenType() == DTD_DETAIL_ELEMENT_DECL_START_TOKEN ||
                             t.TokenType() == DTD_DETAIL_ATTLIST_DECL_START_TOKEN ||
                             t.TokenType() == DTD_DETAIL_ENTITY_DECL_START_TOKEN ||
                             t.TokenType() == DTD_DETAIL_NOTATION_DECL_START_TOKEN ||
                             t.TokenType() == DTD_DETAIL_COND_SECT_START_TOKEN ||
                             t.TokenType() == DTD_DETAIL_COND_SECT_OPENER_TOKEN ||
                             t.TokenType() == DTD_DETAIL_COND_SECT_END_TOKEN ||
                             t.TokenType() == DTD_DETAIL_DECL_END_TOKEN
                         ? String()
                         : t.TokenValue();
      got.push_back({t.TokenType(), value, t.ErrorType()});
    }
    ASSERT_EQ(t.TokenType(), DTD_DETAIL_END_OF_SOURCE_TOKEN);
    ASSERT_EQ(got, want) << "round " << round;
  }
}

// The internal subset runs to the first "]" outside literals, comments and
// processing instructions; the fragments below hide "]" and quotes in each of them.
TEST(DtdTokenizersReference, DoctypeInternalSubsetEnd) {
  std::mt19937 rng(61334);
  const std::vector<String> fragments = {u"'a]'", u"\"b]'\"", u"<!--]'\"-->", u"<?p ]'\"?>", u"<!ENTITY x 'y'>", u" ",
                                      u"\U0001F600", u"x", u"<!-- - -->"};
  for (int round = 0; round < 1000; ++round) {
    String subset = Join(rng, fragments, 8);
    // Whitespace after the closing bracket must add no token.
    String tail = rng() % 2 ? u"" : u"  ";
    String text = String(u" r SYSTEM 's' [") + subset + u"]" + tail;
    TXmlDoctypeDeclTokenizer t(text, String(), 0, 0, 0, 0, 1);
    std::vector<Token> got;
    // Six calls leave room beyond the four expected tokens, so surplus ones appear in the
    // comparison. The end token is stored as well. The type is tested before the first Next, so a
    // fresh tokenizer must not already report the end.
    for (int guard = 0; guard < 6 && t.TokenType() != DOCTYPE_END_OF_SOURCE_TOKEN; ++guard) {
      t.Next();
      got.push_back({t.TokenType(), t.TokenValue(), t.ErrorType()});
    }
    // The subset comes back verbatim, with its comments, literals and processing instructions, but
    // without the brackets around it.
    std::vector<Token> want = {{DOCTYPE_NAME_TOKEN, u"r", ET_NONE},
                               {DOCTYPE_SYSID_TOKEN, u"s", ET_NONE},
                               {DOCTYPE_INTSUBSET_TOKEN, subset, ET_NONE},
                               {DOCTYPE_END_OF_SOURCE_TOKEN, u"", ET_NONE}};
    ASSERT_EQ(got, want) << "round " << round;
  }
}

// Characters no reader may take: lone surrogate halves end in an error, never
// in a crash or an endless run.
TEST(DtdTokenizersReference, LoneSurrogatesAreInvalidCharacters) {
  // The lone half is placed inside a group, on its own, after a name, and within the #PCDATA
  // keyword.
  for (const String& text : {String(u"(a|\xd800)"), String(u"\xdc00"), String(u"a\xdbff"), String(u"#PC\xd800")}) {
    TXmlElementCMTokenizer t(text);
    bool invalid = false;
    for (size_t guard = 0; guard <= text.size() + 1 && t.TokenType() != DTD_ECM_END_OF_SOURCE_TOKEN; ++guard) {
      t.Next();
      // Collected over all calls, because a later token may carry another error or none.
      invalid = invalid || t.ErrorType() == ET_INVALID_CHARACTER;
    }
    EXPECT_TRUE(invalid);
    // Besides reporting the character, the tokenizer has to get past it and reach the end.
    EXPECT_EQ(t.TokenType(), DTD_ECM_END_OF_SOURCE_TOKEN);
  }
  for (const String& text : {String(u"<!ELEMENT \xd800>"), String(u"\"\xdc00\""), String(u"a\xdbff")}) {
    TXmlSimpleInputSource src(text, String(), String(), 4096);
    TXmlDtdDetailTokenizer t(&src, false);
    bool invalid = false;
    for (size_t guard = 0; guard <= text.size() + 1 && t.TokenType() != DTD_DETAIL_END_OF_SOURCE_TOKEN; ++guard) {
      // Here an exception is accepted in place of an error token. It ends the run at once, so
      // reaching the end token is not required.
      try {
        t.Next();
      } catch (...) {
        invalid = true;
        break;
      }
      invalid = invalid || t.ErrorType() == ET_INVALID_CHARACTER;
    }
    EXPECT_TRUE(invalid);
  }
}

}  // namespace dtd_tok_ref
