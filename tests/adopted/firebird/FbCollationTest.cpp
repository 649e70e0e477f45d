#include <gtest/gtest.h>

#include <filesystem>

#include "adopted/firebird/FbSQLSession.h"
#include "base/lib/Core/backend/sql/uDBFunc.h"
#include "tests/support/FirebirdTestEnv.h"

namespace {

using nx_test::TFbTestDatabase;

std::string U8(const String& s) { return StringToUtf8(s); }

std::vector<std::string> Rows(TFbDatabase& ADb, const String& ASQL) {
  std::vector<std::string> rows;
  TFbStatement stmt(&ADb, ASQL);
  stmt.Execute();
  while (stmt.Fetch()) rows.push_back(U8(stmt.ColumnAsText(0)));
  return rows;
}

class FirebirdCollations : public ::testing::Test {
 protected:
  TFbTestDatabase fDatabase;
};

// The collation macros of the scripts name the national collations made with the database.
TEST_F(FirebirdCollations, TheNationalCollationsSortAndCompareSlovakText) {
  TFbDatabase* fDb = &fDatabase.Create(FbCreateDatabase);
  fDb->ExecSQL(PrepareSQLScript(dkFirebird, u"#IB\nCREATE TABLE P (N #NVARCHAR(20) #COLLATION)\n#ORAMS\nbad", false));
  fDb->ExecSQL(PrepareSQLScript(dkFirebird, u"#IB\nCREATE TABLE Q (N #NVARCHAR(20) #COLLATION_CS)", false));
  TFbStatement insert(fDb, u"INSERT INTO P (N) VALUES (:N)");
  for (const char16_t* name : {u"čaj", u"Cena", u"Chlieb", u"hrad", u"ČAS"}) {
    insert.BindText(0, name);
    insert.Execute();
  }
  EXPECT_EQ(Rows(*fDb, u"SELECT N FROM P ORDER BY N"),
            (std::vector<std::string>{"Cena", "čaj", "ČAS", "hrad", "Chlieb"}));
  EXPECT_EQ(Rows(*fDb, u"SELECT N FROM P WHERE N = 'čAJ'"), (std::vector<std::string>{"čaj"}));
  fDb->ExecSQL(u"INSERT INTO Q SELECT N FROM P");
  EXPECT_EQ(Rows(*fDb, u"SELECT N FROM Q WHERE N = 'čAJ'"), (std::vector<std::string>{}));
  EXPECT_EQ(U8(FbCreateOID(*fDb)), "~000000001");
  EXPECT_EQ(U8(FbCreateOID(*fDb)), "~000000002");
}

// On the run's server every test database is a copy of the run's template, made once:
// each copy holds the national collations and a generator of its own, and a copy is
// dropped without touching the template or the other copies.
TEST(FirebirdServerDatabases, AreCopiesOfOneTemplateWithTheCollations) {
  TFbTestDatabase first(true), second(true);
  if (!first.Available()) GTEST_SKIP() << nx_test::cNoFirebirdServer;
  TFbDatabase& a = first.Create(FbCreateDatabase);
  TFbDatabase& b = second.Create(FbCreateDatabase);
  const std::filesystem::path made = std::filesystem::path(getenv("NX_FIREBIRD_DATA")) / "template.fdb";
  EXPECT_TRUE(std::filesystem::exists(made));
  for (TFbDatabase* db : {&a, &b}) {
    EXPECT_EQ(Rows(*db,
                   u"SELECT TRIM(RDB$COLLATION_NAME) FROM RDB$COLLATIONS WHERE RDB$COLLATION_NAME STARTING "
                   u"WITH 'UNICODE_LOCALE' ORDER BY 1"),
              (std::vector<std::string>{"UNICODE_LOCALE_CI", "UNICODE_LOCALE_CS"}));
    EXPECT_EQ(U8(FbCreateOID(*db)), "~000000001");
  }
  a.ExecSQL(u"CREATE TABLE ONLY_IN_A (N INTEGER)");
  EXPECT_EQ(Rows(b, u"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ONLY_IN_A'"),
            (std::vector<std::string>{}));
}

}  // namespace
