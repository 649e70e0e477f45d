/*
 * Checks the SQL dialect helpers against expected texts written out by hand: collation macros and
 * clauses, localization names, the string literal prefix and script preprocessing. Table-driven
 * cases pass the database kind explicitly, while the calls without one depend on the build running
 * on Firebird with Slovak names. Script cases show both at once, since sections and line
 * conversions follow the kind passed in and macros follow the current database. One test registers
 * a settings extension on the shared root application context and has to remove it again, or later
 * tests would get Czech names.
 */
#include "base/lib/Core/backend/sql/uDBFunc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "platform/runtime/IntfCast.h"

namespace {

using L = CFxLocalization;

// One row of the macro table; the expected text points to a string literal, so nothing has to be
// freed.
struct TMacroCase {
  Byte fDb;
  L::TKind fNational;
  const char16_t* fExpected;
};

// Every macro in one text, over every dialect and national kind.
TEST(SQLDialect, CollationMacrosOverEveryDialectAndNationalKind) {
  // The letters and bars show which macro gave which text: one that is replaced by nothing leaves
  // "a |". The lower case #collation_cs proves that case is ignored.
  const String text = u"a #COLLATION_ANSI_MS_ORA|b #collation_cs|c #COLLATION_MS_ORA|d #COLLATION_IB_MS|e #COLLATION";
  const std::vector<TMacroCase> cases = {
      {dkFirebird, L::lkCzech,
       u"a |b COLLATE UNICODE_LOCALE_CS|c |d COLLATE UNICODE_LOCALE_CI|e COLLATE UNICODE_LOCALE_CI"},
      {dkFirebird, L::lkSlovak,
       u"a |b COLLATE UNICODE_LOCALE_CS|c |d COLLATE UNICODE_LOCALE_CI|e COLLATE UNICODE_LOCALE_CI"},
      {dkFirebird, L::lkSwitzer,
       u"a |b COLLATE UNICODE_LOCALE_CS|c |d COLLATE UNICODE_LOCALE_CI|e COLLATE UNICODE_LOCALE_CI"},
      {dkOracle, L::lkCzech, u"a COLLATE USING_NLS_COMP|b COLLATE XCZECH|c COLLATE XCZECH_CI|d |e COLLATE XCZECH_CI"},
      {dkOracle, L::lkSlovak,
       u"a COLLATE USING_NLS_COMP|b COLLATE XSLOVAK|c COLLATE XSLOVAK_CI|d |e COLLATE XSLOVAK_CI"},
      {dkOracle, L::lkSwitzer,
       u"a COLLATE USING_NLS_COMP|b COLLATE XGERMAN|c COLLATE XGERMAN_CI|d |e COLLATE XGERMAN_CI"},
      {dkMSSQL, L::lkCzech,
       u"a COLLATE Czech_CS_AS|b COLLATE Czech_CS_AS|c COLLATE Czech_CI_AS|d COLLATE Czech_CI_AS|e COLLATE "
       u"Czech_CI_AS"},
      {dkMSSQL, L::lkSlovak,
       u"a COLLATE Slovak_CS_AS|b COLLATE Slovak_CS_AS|c COLLATE Slovak_CI_AS|d COLLATE Slovak_CI_AS|e COLLATE "
       u"Slovak_CI_AS"},
      {dkMSSQL, L::lkSwitzer,
       u"a COLLATE Latin1_General_CS_AS|b COLLATE Latin1_General_CS_AS|c COLLATE Latin1_General_CI_AS|d COLLATE "
       u"Latin1_General_CI_AS|e COLLATE Latin1_General_CI_AS"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed kind
  // and national value identify the row.
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceCollationMacros(text, c.fDb, c.fNational), c.fExpected) << int(c.fDb) << " " << c.fNational;
  // The build's own: Firebird, Slovak.
  EXPECT_EQ(ReplaceCollationMacros(u"x #COLLATION"), u"x COLLATE UNICODE_LOCALE_CI");
  // An unknown kind does no harm while the text holds no macro; the check comes when a name has to
  // be looked up, as the next line shows.
  EXPECT_EQ(ReplaceCollationMacros(u"no macros", 7, L::lkSlovak), u"no macros");
  EXPECT_THROW(ReplaceCollationMacros(u"#COLLATION", 3, L::lkSlovak), EAssertionFailed);
}

TEST(SQLDialect, CollationClausesAndNames) {
  // On Firebird the national kind matters for the ANSI collation, whereas the Unicode names in the
  // table above are the same for all three kinds.
  EXPECT_EQ(GetCollationClause(TNxCollationKind::ckAnsi, dkFirebird, L::lkSwitzer), u"COLLATE PXW_INTL850");
  // Oracle has no ANSI collation, so the clause is empty rather than an error.
  EXPECT_EQ(GetCollationClause(TNxCollationKind::ckAnsi, dkOracle, L::lkSlovak), u"");
  EXPECT_EQ(GetCollationClause(TNxCollationKind::ckAnsi, dkMSSQL, L::lkSlovak), u"COLLATE Slovak_CS_AS");
  // The value 3 lies just past the valid range, first for the collation kind and then for the
  // database kind; both are refused.
  EXPECT_THROW(GetCollationClause(TNxCollationKind(3), dkFirebird, L::lkSlovak), EAssertionFailed);
  EXPECT_THROW(GetCollationClause(TNxCollationKind::ckAnsi, 3, L::lkSlovak), EAssertionFailed);
  using D = CFxDatabaseLocalization;
  EXPECT_EQ(D::FB_Ansi_Charset(L::lkSwitzer), u"WIN1252");
  EXPECT_EQ(D::FB_Unicode_Charset(L::lkCzech), u"UTF8");
  EXPECT_EQ(D::FB_Unicode_Collation_Locale(L::lkSlovak), u"sk_SK");
  EXPECT_EQ(D::FB_Unicode_Collation_Locale(L::lkSwitzer), u"de_CH");
  EXPECT_EQ(D::ORA_NLS_SORT_SessionParameter(L::lkSwitzer), u"SWISS");
  EXPECT_EQ(D::ORA_NLS_SORT_SessionParameter(L::lkSlovak), u"SLOVAK");
}

// The client settings extension, answering UseCzechCollate on.
class TCzechCollateACe : public TNxUlvexClientACE {
 public:
  bool GetUseCzechCollate() override { return true; }
};

// While the extension is registered, its answer outweighs the national kind passed in: Slovak and
// Switzer both give Czech names.
TEST(SQLDialect, UseCzechCollateGivesTheCzechNames) {
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxUlvexClientACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TCzechCollateACe>())));
  // Both results are stored first and compared after the extension is removed, so a mismatch
  // cannot leave it registered for other tests.
  const String clause = GetCollationClause(TNxCollationKind::ckUnicodeCaseInsensitive, dkMSSQL, L::lkSlovak);
  const String ora = CFxDatabaseLocalization::ORA_NLS_SORT_SessionParameter(L::lkSwitzer);
  internals->UnregisterExtension(INxUlvexClientACe::IID, true);
  EXPECT_EQ(clause, u"COLLATE Czech_CI_AS");
  EXPECT_EQ(ora, u"CZECH");
  // The same call gives the Slovak name again, so the setting is asked on each call and not
  // remembered.
  EXPECT_EQ(GetCollationClause(TNxCollationKind::ckUnicodeCaseInsensitive, dkMSSQL, L::lkSlovak), u"COLLATE Slovak_CI_AS");
}

TEST(SQLDialect, StringLiteralPrefix) {
  // The build runs on Firebird: no prefix for any column type.
  ASSERT_EQ(CurrentDatabaseKind(), dkFirebird);
  // Code 13 is the last one accepted here; 14 is refused even though Firebird needs no prefix.
  for (Byte code : {0, 5, 10, 11, 12, 13}) EXPECT_EQ(GetStringLiteralPrefix(code), u"") << int(code);
  EXPECT_THROW(GetStringLiteralPrefix(14), EAssertionFailed);
}

// One script with its database kind and SET TERM flag; fWhat is printed when the row fails.
struct TScriptCase {
  const char* fWhat;
  Byte fDb;
  const char16_t* fScript;
  bool fSetTerm;
  const char16_t* fExpected;
};

TEST(SQLDialect, ScriptSectionsAndLineConversions) {
  // Each line is named after its section, so the expected text shows directly which sections were
  // open. The line "a" stands before any marker and appears for all three kinds.
  const char16_t* sections = u"a\n#IB\nib\n#ORA\nora\n#MS\nms\n#ORAMS\noms\n#ALL\nall";
  // CRLF, a lone CR and a lone LF all end a line on input, and the output is joined with CRLF
  // without one at the end. Dropping a comment mark leaves the spaces around it, hence the two
  // spaces in "if x  y z".
  const std::vector<TScriptCase> cases = {
      {"no markers keep every non-empty line", dkFirebird, u"one\r\n\r\ntwo\rthree\n", false, u"one\r\ntwo\r\nthree"},
      {"sections on Firebird", dkFirebird, sections, false, u"a\r\nib\r\nall"},
      {"sections on Oracle", dkOracle, sections, false, u"a\r\nora\r\noms\r\nall"},
      {"sections on SQL Server", dkMSSQL, sections, false, u"a\r\nms\r\noms\r\nall"},
      {"a marker between spaces counts", dkMSSQL, u"  #ORA  \nx\n#ALL\ny", false, u"y"},
      {"lower case or a semicolon is a plain line", dkMSSQL, u"#ora\n#ORA;\nz", false, u"#ora\r\n#ORA;\r\nz"},
      {"a line of spaces stays", dkFirebird, u"a\n   \nb", false, u"a\r\n   \r\nb"},
      {"Firebird drops the comment marks", dkFirebird, u"if x /*end if*/ y /*:*/z", false, u"if x  y z"},
      {"Oracle: old. and new.", dkOracle, u"set old.a = new.b", false, u"set :old.a = :new.b"},
      {"Oracle: :old. stays", dkOracle, u"x :old.a old.b", false, u"x :old.a old.b"},
      {"Oracle: gold. stays", dkOracle, u"gold.a old.b", false, u"gold.a old.b"},
      {"Oracle: marks and exception", dkOracle, u"when exception x /*end if*/ /*:*/v", false, u"when x end if; :v"},
      {"Oracle: a procedure call", dkOracle, u"execute procedure P(1);", false, u"begin\r\n  P(1);\r\nend;"},
      {"Oracle: a call without semicolon", dkOracle, u"execute procedure P(1)   ", false, u"begin\r\n  P(1);\r\nend;"},
      {"Oracle: a call with SET TERM", dkOracle, u"execute procedure P;", true,
       u"#SET TERM \\\\\r\n\r\nbegin\r\n  P;\r\nend;\r\n\\\\\r\n\r\n#SET TERM ;"},
      {"national types follow the current database", dkOracle, u"c #NVARCHAR(5), d #nchar(1)", false,
       u"c VARCHAR(5), d CHAR(1)"},
      {"collations follow the current database", dkMSSQL, u"c #COLLATION", false, u"c COLLATE UNICODE_LOCALE_CI"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareSQLScript(c.fDb, c.fScript, c.fSetTerm), c.fExpected) << c.fWhat;
  // Without a kind the current database is used: Firebird keeps the #IB section and turns #NCHAR
  // into CHAR.
  EXPECT_EQ(PrepareSQLScript(u"#MS\nms\n#IB\nib #NCHAR", false), u"ib CHAR");
  // Kind 3 is refused once a marker line has to be judged, even #ALL; a script without markers
  // passes unchanged.
  EXPECT_THROW(PrepareSQLScript(3, u"#ALL\nx", false), EAssertionFailed);
  EXPECT_EQ(PrepareSQLScript(3, u"x", false), u"x");
}

}  // namespace
