/*
 * Turns a script written once for several databases into the text for one of them.
 * PrepareSQLScript splits the script into lines, lets marker lines switch the output on and off,
 * converts each kept line for its database and joins the lines again. Only then are the collation
 * and national type macros replaced, over the whole text. The helpers share no state; each takes a
 * text and returns a new one.
 */
#include "base/lib/Core/backend/sql/uDBFunc.h"

#include "nx/zud/text/iZUDStrings.h"

namespace {

const String cCrLf = u"\r\n";

bool ContainsText(const String& AText, const String& APattern) { return ZUDString::Search(AText, APattern, {}, 1) > 0; }

String ReplaceText(const String& AText, const String& APattern, const String& AValue) {
  return ZUDString::SearchReplace(AText, APattern, AValue, {srAll});
}

// Control characters count as blanks too, so tabs are trimmed along with spaces.
bool IsSpace(char16_t c) { return c <= u' '; }

String Trimmed(const String& AText) {
  size_t b = 0, e = AText.size();
  while (b < e && IsSpace(AText[b])) ++b;
  while (e > b && IsSpace(AText[e - 1])) --e;
  return AText.substr(b, e - b);
}

String TrimmedRight(const String& AText) {
  size_t e = AText.size();
  while (e > 0 && IsSpace(AText[e - 1])) --e;
  return AText.substr(0, e);
}

// Lines end with CR LF, LF or CR; a line break at the very end starts no line.
std::vector<String> LinesOf(const String& AText) {
  std::vector<String> lines;
  String line;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(std::move(line));
      // The moved-from string has no specified content, so it is cleared before it collects the
      // next line.
      line.clear();
      // CR LF is one break; without the skip the LF would add an empty line.
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Whether a section marker opens its section for the database kind; false when the
// line is no marker.
bool IsSectionMarker(const String& ATrimmed, Byte ADatabaseKind, bool& AOpen) {
  // The columns of fOpen are indexed by the database kind: Firebird, Oracle, MSSQL. A marker must
  // match exactly after trimming, letter case included, so "#ora" is an ordinary line.
  static const struct {
    const char16_t* fMarker;
    bool fOpen[3];
  } markers[] = {
      {u"#ALL", {true, true, true}},  {u"#IB", {true, false, false}},   {u"#ORA", {false, true, false}},
      {u"#MS", {false, false, true}}, {u"#ORAMS", {false, true, true}},
  };
  for (const auto& m : markers) {
    if (ATrimmed != m.fMarker) continue;
    NX_ASSERT(ADatabaseKind <= dkMSSQL, SAssertionFailure);
    AOpen = m.fOpen[ADatabaseKind];
    return true;
  }
  return false;
}

String OracleLine(String ALine, bool ASetTerm) {
  // A line that already holds ":old." anywhere is left alone, since a second pass would give
  // "::old."; "gold." blocks the change as well. Otherwise "old.X <> new.X" becomes ":old.X <>
  // :new.X" after both steps.
  if (!ContainsText(ALine, u":old.") && !ContainsText(ALine, u"gold.")) ALine = ReplaceText(ALine, u"old.", u":old.");
  if (!ContainsText(ALine, u":new.") && !ContainsText(ALine, u"gnew.")) ALine = ReplaceText(ALine, u"new.", u":new.");
  ALine = ReplaceText(ALine, u"exception ", u"");
  ALine = ReplaceText(ALine, u"/*end if*/", u"end if;");
  ALine = ReplaceText(ALine, u"/*:*/", u":");
  if (ContainsText(ALine, u"execute procedure ")) {
    // Oracle gets the call as an anonymous block: "execute procedure P(1)" becomes "begin", "
    // P(1);" and "end;" on three lines. The semicolon is added only where the call does not end
    // with one.
    ALine = TrimmedRight(u"begin" + cCrLf + u"  " + ReplaceText(ALine, u"execute procedure ", u""));
    if (ALine.empty() || ALine.back() != u';') ALine += u";";
    ALine += cCrLf + u"end;";
    if (ASetTerm) ALine = u"#SET TERM \\\\" + cCrLf + cCrLf + ALine + cCrLf + u"\\\\" + cCrLf + cCrLf + u"#SET TERM ;";
  }
  return ALine;
}

String OtherLine(const String& ALine) { return ReplaceText(ReplaceText(ALine, u"/*end if*/", u""), u"/*:*/", u""); }

String ReplaceNationalTypes(const String& AText) {
  const Byte kind = CurrentDatabaseKind();
  NX_ASSERT(kind <= dkMSSQL, SAssertionFailure);
  static const char16_t* const nvarchar[3] = {u"VARCHAR", u"NVARCHAR2", u"NVARCHAR"};
  static const char16_t* const nchar[3] = {u"CHAR", u"NCHAR", u"NCHAR"};
  // "#NVARCHAR(30)" becomes "VARCHAR(30)" on Firebird, "NVARCHAR2(30)" on Oracle and
  // "NVARCHAR(30)" on MSSQL.
  return ReplaceText(ReplaceText(AText, u"#NVARCHAR", nvarchar[kind]), u"#NCHAR", nchar[kind]);
}

}  // namespace

String ReplaceCollationMacros(const String& AText) {
  return ReplaceCollationMacros(AText, CurrentDatabaseKind(), CFxLocalization::Kind());
}

String ReplaceCollationMacros(const String& AText, Byte ADatabaseKind, CFxLocalization::TKind ANationalKind) {
  // The clause is only made for a macro that occurs, so a text without macros never
  // asks for one.
  auto replace = [&](const String& AText2, const char16_t* AMacro, auto AValue) {
    return ContainsText(AText2, AMacro) ? ReplaceText(AText2, AMacro, AValue()) : AText2;
  };
  using enum TNxCollationKind;
  auto clause = [&](TNxCollationKind ACollation) { return GetCollationClause(ACollation, ADatabaseKind, ANationalKind); };
  String s = replace(AText, u"#COLLATION_ANSI_MS_ORA", [&]() -> String {
    if (ADatabaseKind == dkOracle) return u"COLLATE USING_NLS_COMP";
    if (ADatabaseKind == dkMSSQL) return clause(ckAnsi);
    NX_ASSERT(ADatabaseKind == dkFirebird, SAssertionFailure);
    return String();
  });
  s = replace(s, u"#COLLATION_CS", [&] { return clause(ckUnicodeCaseSensitive); });
  s = replace(s, u"#COLLATION_MS_ORA",
              [&]() -> String { return ADatabaseKind == dkFirebird ? String() : clause(ckUnicodeCaseInsensitive); });
  s = replace(s, u"#COLLATION_IB_MS",
              [&]() -> String { return ADatabaseKind == dkOracle ? String() : clause(ckUnicodeCaseInsensitive); });
  // The bare macro is a prefix of all the others, so it must come last; replaced earlier, it would
  // turn "#COLLATION_CS" into a clause followed by "_CS".
  return replace(s, u"#COLLATION", [&] { return clause(ckUnicodeCaseInsensitive); });
}

String PrepareSQLScript(const String& AScript, bool ASetTerm) {
  return PrepareSQLScript(CurrentDatabaseKind(), AScript, ASetTerm);
}

String PrepareSQLScript(Byte ADatabaseKind, const String& AScript, bool ASetTerm) {
  String out;
  // Lines before the first marker belong to every database.
  bool open = true;
  for (const String& line : LinesOf(AScript)) {
    bool opens = false;
    if (IsSectionMarker(Trimmed(line), ADatabaseKind, opens)) {
      open = opens;
      continue;
    }
    // Only lines of length zero are dropped here; a line of blanks is kept.
    if (line.empty() || !open) continue;
    if (!out.empty()) out += cCrLf;
    out += ADatabaseKind == dkOracle ? OracleLine(line, ASetTerm) : OtherLine(line);
  }
  // ADatabaseKind governs the sections and line conversions above, while both macro steps work for
  // CurrentDatabaseKind.
  out = ReplaceCollationMacros(out, CurrentDatabaseKind(), CFxLocalization::Kind());
  return ReplaceNationalTypes(out);
}
