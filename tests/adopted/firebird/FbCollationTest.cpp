#include <gtest/gtest.h>

#include "adopted/firebird/FbSQLSession.h"
#include "base/lib/Core/backend/uDBFunc.h"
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

}  // namespace
