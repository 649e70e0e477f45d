// Script preprocessing compared with a small model over seeded random scripts
// for every database kind: sections, the Oracle line conversions, collation
// macros and national character types.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/lib/Core/backend/commands/iDBTypes.h"
#include "base/lib/Core/backend/sql/uDBFunc.h"

namespace dbfunc_script_ref {

// Only ASCII a to z change: subtracting 32 turns 'a' (97) into 'A' (65). Letters such as č stay as
// they are, and the length never changes, so a position found in folded text is valid in the
// original.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
String Folded(const String& s) {
  String r = s;
  for (char16_t& c : r) c = Fold(c);
  return r;
}
// The search runs on folded copies while the pieces are cut from the original, so letters outside
// a match keep their case. The position moves past the key in the source text, so an inserted
// value is not searched again. The key must not be empty: it would match at the same position for
// ever.
String ReplaceAll(const String& text, const String& key, const String& value) {
  String up = Folded(text), k = Folded(key), r;
  size_t i = 0;
  for (size_t at; (at = up.find(k, i)) != String::npos; i = at + key.size()) r += text.substr(i, at - i) + value;
  return r + text.substr(i);
}
bool Contains(const String& text, const String& key) { return Folded(text).find(Folded(key)) != String::npos; }

// The Slovak names of the three servers' collations.
String Clause(int collation, int db) {
  // Rows go by database kind (0 Firebird, 1 Oracle, 2 SQL Server), columns by collation:
  // case-insensitive, case-sensitive, ANSI.
  static const char16_t* kNames[3][3] = {
      {u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CS", u"PXW_CSY"},
      {u"XSLOVAK_CI", u"XSLOVAK", nullptr},
      {u"Slovak_CI_AS", u"Slovak_CS_AS", u"Slovak_CS_AS"}};
  // Oracle has no ANSI name, so that entry is null and the whole clause becomes empty, without a
  // bare COLLATE left behind.
  const char16_t* n = kNames[db][collation];
  return n ? String(u"COLLATE ") + n : String();
}

// The longer macro names go first because #COLLATION is the beginning of each of them. Replaced
// first, it would turn #COLLATION_CS on Firebird into "COLLATE UNICODE_LOCALE_CI_CS".
String Macros(String t, int db) {
  t = ReplaceAll(t, u"#COLLATION_ANSI_MS_ORA", db == 1 ? u"COLLATE USING_NLS_COMP" : db == 2 ? Clause(2, 2) : u"");
  t = ReplaceAll(t, u"#COLLATION_CS", Clause(1, db));
  t = ReplaceAll(t, u"#COLLATION_MS_ORA", db == 0 ? String() : Clause(0, db));
  t = ReplaceAll(t, u"#COLLATION_IB_MS", db == 1 ? String() : Clause(0, db));
  t = ReplaceAll(t, u"#COLLATION", Clause(0, db));
  const char16_t* nvarchar[] = {u"VARCHAR", u"NVARCHAR2", u"NVARCHAR"};
  const char16_t* nchar[] = {u"CHAR", u"NCHAR", u"NCHAR"};
  t = ReplaceAll(t, u"#NVARCHAR", nvarchar[db]);
  return ReplaceAll(t, u"#NCHAR", nchar[db]);
}

// Strips spaces alone; a tab would stay and keep a marker from being recognised.
String Trim(const String& s) {
  size_t a = s.find_first_not_of(u' ');
  if (a == String::npos) return {};
  return s.substr(a, s.find_last_not_of(u' ') - a + 1);
}

// Two database kinds take part: db picks the sections and line conversions, current picks the
// macro values. With db 1 and current 0, a line gets the Oracle conversions but Firebird collation
// names.
String Model(const std::vector<String>& lines, int db, bool setTerm, int current) {
  String out;
  // Lines ahead of the first marker belong to every database.
  bool open = true;
  for (String line : lines) {
    String t = Trim(line);
    // The comparison is exact apart from outer spaces: "  #IB  " switches the section, while
    // "#ora" and "#MS;" are plain text.
    if (t == u"#ALL") open = true;
    else if (t == u"#IB") open = db == 0;
    else if (t == u"#ORA") open = db == 1;
    else if (t == u"#MS") open = db == 2;
    else if (t == u"#ORAMS") open = db != 0;
    if (t == u"#ALL" || t == u"#IB" || t == u"#ORA" || t == u"#MS" || t == u"#ORAMS") continue;
    // The untrimmed line is tested, so a line of three spaces is kept and a truly empty one is
    // dropped.
    if (line.empty() || !open) continue;
    if (db == 1) {
      // The check covers the whole line: one ":old." or "gold." anywhere leaves each "old." in it
      // unchanged, so ":old.a old.b" passes as it is. The "new." check below is independent of
      // this one.
      if (!Contains(line, u":old.") && !Contains(line, u"gold.")) line = ReplaceAll(line, u"old.", u":old.");
      if (!Contains(line, u":new.") && !Contains(line, u"gnew.")) line = ReplaceAll(line, u"new.", u":new.");
      line = ReplaceAll(line, u"exception ", u"");
      line = ReplaceAll(line, u"/*end if*/", u"end if;");
      line = ReplaceAll(line, u"/*:*/", u":");
      if (Contains(line, u"execute procedure ")) {
        line = u"begin\r\n  " + ReplaceAll(line, u"execute procedure ", u"");
        // Trailing spaces go before the semicolon test, which looks at the last character. "
        // execute procedure q  " thus ends as "    q;" between begin and end.
        line.erase(line.find_last_not_of(u' ') + 1);
        if (line.back() != u';') line += u";";
        line += u"\r\nend;";
        // The escapes give two backslashes, a terminator that lets the semicolons inside the block
        // pass.
        if (setTerm) line = u"#SET TERM \\\\\r\n\r\n" + line + u"\r\n\\\\\r\n\r\n#SET TERM ;";
      }
    } else {
      line = ReplaceAll(ReplaceAll(line, u"/*end if*/", u""), u"/*:*/", u"");
    }
    out += (out.empty() ? u"" : u"\r\n") + line;
  }
  return Macros(out, current);
}

TEST(SQLScriptReference, RandomScriptsOverEveryDatabaseKind) {
  // With a fixed seed and plain remainders instead of library distributions, a failing round
  // number can be run again with the same script.
  std::mt19937 rng(9104);
  const std::vector<String> fragments = {
      u"#ALL", u"  #IB  ", u"#ORA", u"#MS", u"#ORAMS", u"#ora", u"#MS;", u"", u"   ", u"select old.a, new.b",
      u"gold. old.x", u":old.a old.b", u"gnew.c new.d", u"when exception x do", u"if (a) then b/*end if*/",
      u"x = /*:*/y", u"execute procedure p(1);", u"  execute procedure q  ", u"c #COLLATION d", u"#collation_cs e",
      u"#COLLATION_MS_ORA #COLLATION_IB_MS #COLLATION_ANSI_MS_ORA", u"#NVARCHAR(5) #nchar(2)", u"\u010d\u0161\u0165"};
  const int current = CurrentDatabaseKind();
  for (int round = 0; round < 1500; ++round) {
    std::vector<String> lines;
    for (int i = static_cast<int>(rng() % 8); i > 0; --i) lines.push_back(fragments[rng() % fragments.size()]);
    String script;
    // CRLF and LF are mixed at random within one script, and no line end follows the last line.
    for (size_t i = 0; i < lines.size(); ++i) script += (i ? (rng() % 2 ? u"\r\n" : u"\n") : u"") + lines[i];
    int db = static_cast<int>(rng() % 3);
    bool setTerm = rng() % 2;
    // A script ending in an empty line splits into one line fewer.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_EQ(PrepareSQLScript(static_cast<Byte>(db), script, setTerm), Model(lines, db, setTerm, current))
        << "round " << round << " database " << db;
  }
}

// The collation macros over every database kind and national kind.
TEST(SQLScriptReference, CollationMacrosOverEveryKind) {
  std::mt19937 rng(91041);
  using L = CFxLocalization;
  // Case-insensitive, case-sensitive and ANSI names per server, by national kind.
  const char16_t* kFb[3][3] = {{u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CS", u"PXW_CSY"},
                               {u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CS", u"PXW_CSY"},
                               {u"UNICODE_LOCALE_CI", u"UNICODE_LOCALE_CS", u"PXW_INTL850"}};
  // Oracle has two columns here; the c < 2 test in clause keeps the ANSI index 2 from reading past
  // the row.
  const char16_t* kOra[3][2] = {{u"XCZECH_CI", u"XCZECH"}, {u"XSLOVAK_CI", u"XSLOVAK"}, {u"XGERMAN_CI", u"XGERMAN"}};
  const char16_t* kMs[3][3] = {{u"Czech_CI_AS", u"Czech_CS_AS", u"Czech_CS_AS"},
                               {u"Slovak_CI_AS", u"Slovak_CS_AS", u"Slovak_CS_AS"},
                               {u"Latin1_General_CI_AS", u"Latin1_General_CS_AS", u"Latin1_General_CS_AS"}};
  // #COLLATION_X is no macro of its own: its #COLLATION part is replaced and "_X" stays behind.
  const std::vector<String> fragments = {u"#COLLATION_ANSI_MS_ORA", u"#collation_cs", u"#COLLATION_MS_ORA",
                                      u"#Collation_IB_MS", u"#COLLATION", u"#COLLATION_X", u" ", u"a", u"\u017e"};
  for (int round = 0; round < 2000; ++round) {
    String text;
    for (int i = static_cast<int>(rng() % 6); i > 0; --i) text += fragments[rng() % fragments.size()];
    int db = static_cast<int>(rng() % 3), nat = static_cast<int>(rng() % 3);
    auto clause = [&](int c) -> String {
      const char16_t* n = db == 0 ? kFb[nat][c] : db == 1 ? (c < 2 ? kOra[nat][c] : nullptr) : kMs[nat][c];
      return n ? String(u"COLLATE ") + n : String();
    };
    // Same order as in Macros, longest names before #COLLATION.
    String want = text;
    want = ReplaceAll(want, u"#COLLATION_ANSI_MS_ORA", db == 1 ? u"COLLATE USING_NLS_COMP" : db == 2 ? clause(2) : u"");
    want = ReplaceAll(want, u"#COLLATION_CS", clause(1));
    want = ReplaceAll(want, u"#COLLATION_MS_ORA", db == 0 ? String() : clause(0));
    want = ReplaceAll(want, u"#COLLATION_IB_MS", db == 1 ? String() : clause(0));
    want = ReplaceAll(want, u"#COLLATION", clause(0));
    ASSERT_EQ(ReplaceCollationMacros(text, static_cast<Byte>(db), static_cast<L::TKind>(nat)), want)
        << "round " << round << " database " << db << " national " << nat;
  }
}

}  // namespace dbfunc_script_ref
