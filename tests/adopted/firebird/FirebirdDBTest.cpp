/*
 * Runs the Firebird backend against a real database, once on the embedded engine and once through
 * a loopback server, and checks the rewriting of named parameters without any database. Session
 * tests share a fixture that makes a database with one wide table T. Values go in through input
 * row buffers and SQL commands, and come back through row buffers or through FbRows, which reads
 * with a plain statement and so bypasses the command layer. The connection and the commands work
 * on one database object, so a transaction started on the connection also covers the commands.
 */
#include "adopted/firebird/FirebirdDB.h"

#include <gtest/gtest.h>

#include "adopted/firebird/FbSQLSession.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/FirebirdTestEnv.h"

namespace {

using nx_test::TFbTestDatabase;

std::string FbU8(const String& s) { return StringToUtf8(s); }

// Flattens a result into one string per row, columns joined by "|" and NULL written as the word
// null, so a row (1, NULL, 7) reads "1|null|7". A text column that holds the word null looks the
// same, so test data must avoid it.
std::vector<std::string> FbRows(TFbDatabase& ADb, const String& ASQL) {
  std::vector<std::string> rows;
  TFbStatement stmt(&ADb, ASQL);
  stmt.Execute();
  while (stmt.Fetch()) {
    std::string row;
    for (Integer i = 0; i < stmt.ColumnCount(); ++i)
      row += (i ? "|" : "") + (stmt.ColumnIsNull(i) ? std::string("null") : FbU8(stmt.ColumnAsText(i)));
    rows.push_back(row);
  }
  return rows;
}

// Names are collected in order of appearance and once per mark, so a name used twice is listed
// twice and a value can be bound to each position. Colons inside quotes and both kinds of comment
// stay as they are, and a quote that is not closed runs to the end of the text. A double colon and
// a colon before a digit do not start a name either.
TEST(FirebirdPositionalSQL, NamesOutsideQuotesAndCommentsBecomeMarks) {
  struct TCase {
    const char16_t* fIn;
    const char16_t* fOut;
    std::vector<std::string> fNames;
  };
  for (const TCase& c : std::vector<TCase>{
           {u"SELECT * FROM T WHERE A = :A AND B = :b_2", u"SELECT * FROM T WHERE A = ? AND B = ?", {"A", "b_2"}},
           {u"SELECT ':X', \":Y\" FROM T -- :Z\nWHERE A = :A /* :W */", u"SELECT ':X', \":Y\" FROM T -- :Z\nWHERE A = ? /* :W */",
            {"A"}},
           {u"VALUES (:A, :A, 'it''s :B')", u"VALUES (?, ?, 'it''s :B')", {"A", "A"}},
           {u"SELECT 'open :A", u"SELECT 'open :A", {}},
           {u"SELECT a::int, :1", u"SELECT a::int, :1", {}},
       }) {
    // The list is new for each case, so names gathered for one statement cannot show up in the
    // comparison of the next.
    std::vector<String> names;
    EXPECT_EQ(FbU8(FbPositionalSQL(c.fIn, names)), FbU8(c.fOut));
    std::vector<std::string> got;
    for (const String& n : names) got.push_back(FbU8(n));
    EXPECT_EQ(got, c.fNames) << FbU8(c.fIn);
  }
}

// The parameter picks the way to the database: false for the embedded engine, true for the
// loopback server. Each TEST_P below therefore runs twice and has to hold for both.
class FirebirdSession : public ::testing::TestWithParam<bool> {
 protected:
  // A skip here keeps the test body from running, so no test sees the null fDb when the server is
  // absent.
  void SetUp() override {
    fDatabase = std::make_unique<TFbTestDatabase>(GetParam());
    if (!fDatabase->Available()) GTEST_SKIP() << nx_test::cNoFirebirdServer;
    fDb = &fDatabase->Create(FbCreateDatabase);
    // T has one column for each kind of value the backend maps. Only ID is NOT NULL, so a test may
    // insert just the columns it needs and read the others as NULL.
    fDb->ExecSQL(u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(40), C CHAR(3), I INTEGER, "
                 u"L BIGINT, F DOUBLE PRECISION, N NUMERIC(15,2), D TIMESTAMP, B BLOB SUB_TYPE 0, "
                 u"M BLOB SUB_TYPE TEXT)");
  }
  std::unique_ptr<TFbTestDatabase> fDatabase;
  // Points at the database that Create returned. It is not deleted here and must not be used after
  // fDatabase is gone.
  TFbDatabase* fDb = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Embedded, FirebirdSession, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(LoopbackServer, FirebirdSession, ::testing::Values(true));

// Every kind of value through the backend's SQL command and row buffers, in a UTF-8
// attachment: NULL apart from empty, 64-bit ends, blobs with every byte, Slovak text.
TEST_P(FirebirdSession, EveryColumnKindRoundTripsThroughTheCommand) {
  TBytes blob(100000);
  // As 7 is odd, 256 consecutive values of i * 7 cut to a byte give every byte value once, zero
  // included. The length of 100000 is more than the 65535 bytes that one Firebird blob segment can
  // hold.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = Byte(i * 7);
  const String slovak = u"Žltý kôň úpäl ďábelské ódy – ĽŠČŤŽÝÁÍÉ";
  TIntfPtr<INxSQLCommand> insert(new TNxFbSQLCommand(
      fDb, u"INSERT INTO T (ID, S, C, I, L, F, N, D, B, M) VALUES (:ID, :S, :C, :I, :L, :F, :N, :D, :B, :M)"));
  // Inserts one row through the same command each time, so a value left over from the previous row
  // would show in the next one. The columns that are not arguments have equal values in all three
  // rows.
  auto row = [&](Integer AId, const TMaybe<String>& AText, Int64 ABig, const TBytes& ABytes) {
    TOwnedPtr<TNxInputRowBuffer> p(NxCreate<TNxInputRowBuffer>());
    p->NewIntData(u"ID", AId);
    const Integer s = p->NewStrData(u"S", AText.fValue);
    // The field is first made with a text and then set to nothing through its index. This is how a
    // NULL string differs from the empty string of row 2.
    if (!AText.GetIsJust()) p->SetStrDataN(s, Maybe::Nothing<String>());
    p->NewStrData(u"C", u"ab");
    // The lowest 32-bit integer is written as a subtraction because 2147483648 alone does not fit
    // an Integer.
    p->NewIntData(u"I", -2147483647 - 1);
    p->NewInt64Data(u"L", ABig);
    p->NewFloatData(u"F", 1.0 / 3.0);
    p->NewFloatData(u"N", 1234.56);
    // The whole part counts days and the fraction is the time of day, so .75 is 18:00. The
    // explicit type marks the number as a date and time.
    p->NewFloatData(u"D", 45000.75, dtDateTime);
    p->NewBlobData(u"B", ABytes);
    p->NewMemoData(u"M", slovak);
    insert->Insert(p.get());
    EXPECT_EQ(insert->RowsAffected(), 1);
  };
  row(1, Maybe::Just(slovak), INT64_MAX, blob);
  row(2, Maybe::Just(String()), INT64_MIN, TBytes());
  // The value 2^40 needs more than 32 bits, and the zero bytes at both ends of the blob would be
  // lost if it were handled as zero-terminated text.
  row(3, Maybe::Nothing<String>(), Int64(1) << 40, TBytes{0, 255, 0});

  TIntfPtr<INxSQLCommand> select(new TNxFbSQLCommand(fDb, u"SELECT S, C, I, L, F, N, D, B, M FROM T WHERE ID = :OBJID"));
  TOwnedPtr<TNxRowBuffer> r(NxCreate<TNxRowBuffer>());
  ASSERT_TRUE(select->Load(u"1", r.get()));
  // The kinds come from the result's own columns: CHAR and VARCHAR both read as strings,
  // NUMERIC(15,2) reads as a float like DOUBLE PRECISION, and the blob's subtype decides between
  // bytes and memo.
  std::vector<TNxDataType> kinds;
  for (Integer i = 0; i < r->Structure()->FieldCount(); ++i) kinds.push_back(r->Structure()->Field(i).fDataType);
  EXPECT_EQ(kinds, (std::vector<TNxDataType>{dtString, dtString, dtInteger, dtInt64, dtFloat, dtFloat, dtDateTime,
                                             dtVarBytes, dtMemo}));
  EXPECT_EQ(r->GetStrData(0), slovak);
  EXPECT_EQ(r->GetStrData(1), u"ab ");  // CHAR keeps its declared length
  EXPECT_EQ(r->GetIntDataN(2).fValue, -2147483647 - 1);
  EXPECT_EQ(r->GetInt64DataN(3).fValue, INT64_MAX);
  EXPECT_DOUBLE_EQ(r->GetFloatDataN(4).fValue, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(r->GetFloatDataN(5).fValue, 1234.56);
  EXPECT_DOUBLE_EQ(r->GetFloatDataN(6).fValue, 45000.75);
  EXPECT_EQ(r->GetBlobDataN(7).fValue, blob);
  EXPECT_EQ(r->GetMemoDataN(8).fValue, slovak);

  TOwnedPtr<TNxRowBuffer> e(NxCreate<TNxRowBuffer>());
  ASSERT_TRUE(select->Load(u"2", e.get()));
  // Row 2 must come back with a value that is present but empty, for the text and for the blob
  // alike. Row 3 below must have no text value at all.
  EXPECT_TRUE(e->GetStrDataN(0).GetIsJust());
  EXPECT_EQ(e->GetStrDataN(0).fValue, u"");
  EXPECT_EQ(e->GetInt64DataN(3).fValue, INT64_MIN);
  EXPECT_TRUE(e->GetBlobDataN(7).GetIsJust());
  EXPECT_TRUE(e->GetBlobDataN(7).fValue.empty());
  TOwnedPtr<TNxRowBuffer> n(NxCreate<TNxRowBuffer>());
  ASSERT_TRUE(select->Load(u"3", n.get()));
  EXPECT_FALSE(n->GetStrDataN(0).GetIsJust());
  EXPECT_EQ(n->GetBlobDataN(7).fValue, (TBytes{0, 255, 0}));
  EXPECT_FALSE(select->Load(u"9", n.get()));
  EXPECT_EQ(FbRows(*fDb, u"SELECT ID FROM T WHERE S = '' OR S IS NULL ORDER BY ID"), (std::vector<std::string>{"2", "3"}));
}

TEST_P(FirebirdSession, TransactionsRollBackAndRowCountsAreExact) {
  TNxFbDBConnection connection(fDb);
  TIntfPtr<INxSQLCommand> insert(new TNxFbSQLCommand(fDb, u"INSERT INTO T (ID, S) VALUES (:ID, :S)"));
  auto add = [&](Integer AId) {
    TOwnedPtr<TNxInputRowBuffer> p(NxCreate<TNxInputRowBuffer>());
    p->NewIntData(u"ID", AId);
    p->NewStrData(u"S", u"x");
    insert->Insert(p.get());
  };
  connection.StartTransaction(taReadCommited);
  EXPECT_TRUE(connection.InTransaction());
  add(1);
  add(2);
  // Both inserts ran inside the connection's transaction although they went through a separate
  // command, so undoing it has to leave the table empty.
  connection.Rollback();
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_TRUE(FbRows(*fDb, u"SELECT ID FROM T").empty());
  add(3);  // outside a transaction: committed by itself
  connection.StartTransaction(taSerializable);
  add(4);
  connection.Commit();
  EXPECT_EQ(FbRows(*fDb, u"SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"3", "4"}));

  TIntfPtr<INxSQLCommand> update(new TNxFbSQLCommand(fDb, u"UPDATE T SET S = :S WHERE ID >= :ID"));
  TOwnedPtr<TNxInputRowBuffer> p(NxCreate<TNxInputRowBuffer>());
  p->NewStrData(u"S", u"y");
  p->NewIntData(u"ID", 3);
  EXPECT_TRUE(update->Save(p.get()));
  EXPECT_EQ(update->RowsAffected(), 2);
  // Index 1 is ID, the second field added to the buffer. With 3 the update reached rows 3 and 4;
  // no row has an ID of 9 or more, so Save answers false and the count falls to 0.
  p->SetIntDataN(1, Maybe::Just(Integer(9)));
  EXPECT_FALSE(update->Save(p.get()));
  EXPECT_EQ(update->RowsAffected(), 0);
  TIntfPtr<INxSQLCommand> count(new TNxFbSQLCommand(fDb, u"SELECT COUNT(*) FROM T"));
  EXPECT_EQ(count->GetObjectCount(), 2);
  EXPECT_EQ(FbU8(connection.GetDBVersion()).substr(0, 11), "Firebird 3.");
  // The loopback run reaches the database through the server, the other on the engine itself.
  EXPECT_EQ(FbRows(*fDb, u"SELECT COALESCE(TRIM(MON$REMOTE_PROTOCOL), 'embedded') FROM MON$ATTACHMENTS "
                       u"WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
            (std::vector<std::string>{GetParam() ? "TCPv4" : "embedded"}));
  // The identifier is kept in the session's context variables, so it has to be read back through
  // the same attachment.
  connection.SetClientIdentifier(u"klient-7");
  EXPECT_EQ(FbRows(*fDb, u"SELECT RDB$GET_CONTEXT('USER_SESSION', 'CLIENT_IDENTIFIER') FROM RDB$DATABASE"),
            (std::vector<std::string>{"klient-7"}));
}

// What a command answers for RowsAffected is its own last execution's count, also when
// asked after that execution's transaction has ended and after other commands ran; a
// select and a failed execution count nothing.
TEST_P(FirebirdSession, RowCountsBelongToTheLastExecutionAndOutliveItsTransaction) {
  for (const char16_t* sql : {u"INSERT INTO T (ID) VALUES (1)", u"INSERT INTO T (ID) VALUES (2)",
                              u"INSERT INTO T (ID) VALUES (3)"})
    fDb->ExecSQL(sql);
  TNxFbDBConnection connection(fDb);
  TIntfPtr<INxSQLCommand> update(new TNxFbSQLCommand(fDb, u"UPDATE T SET S = :S WHERE ID >= :ID"));
  TIntfPtr<INxSQLCommand> one(new TNxFbSQLCommand(fDb, u"UPDATE T SET I = 7 WHERE ID = :ID"));
  TOwnedPtr<TNxInputRowBuffer> p(NxCreate<TNxInputRowBuffer>());
  p->NewStrData(u"S", u"z");
  p->NewIntData(u"ID", 2);
  TOwnedPtr<TNxInputRowBuffer> first(NxCreate<TNxInputRowBuffer>());
  first->NewIntData(u"ID", 1);
  // The counts are asked only after the transaction has ended and both commands have run. The
  // first covers rows 2 and 3, the second row 1, and a rollback undoes the changes but not the
  // counts.
  for (const bool commit : {true, false}) {
    connection.StartTransaction(taReadCommited);
    update->Execute(p.get(), nullptr);
    one->Execute(first.get(), nullptr);
    commit ? connection.Commit() : connection.Rollback();
    EXPECT_EQ(update->RowsAffected(), 2) << (commit ? "commit" : "rollback");
    EXPECT_EQ(one->RowsAffected(), 1) << (commit ? "commit" : "rollback");
  }
  p->SetIntDataN(1, Maybe::Just(Integer(3)));
  update->Execute(p.get(), nullptr);  // a transaction of its own, committed at once
  one->Execute(first.get(), nullptr);
  EXPECT_EQ(update->RowsAffected(), 1);
  // Row 2 keeps its "z" from the pass that was committed, since the last update reached only row
  // 3. Row 1 lies below both limits and so has no text.
  EXPECT_EQ(FbRows(*fDb, u"SELECT ID, S, I FROM T ORDER BY ID"),
            (std::vector<std::string>{"1|null|7", "2|z|null", "3|z|null"}));

  TIntfPtr<INxSQLCommand> insert(new TNxFbSQLCommand(fDb, u"INSERT INTO T (ID, S) VALUES (:ID, :S)"));
  TOwnedPtr<TNxInputRowBuffer> row(NxCreate<TNxInputRowBuffer>());
  row->NewIntData(u"ID", 4);
  row->NewStrData(u"S", u"x");
  insert->Insert(row.get());
  // The first insert left a count of 1, so the 0 that follows proves that a failed execution
  // clears the earlier number.
  EXPECT_THROW(insert->Insert(row.get()), EFirebirdError);  // the same key again
  EXPECT_EQ(insert->RowsAffected(), 0);
  EXPECT_THROW(update->Execute(first.get(), nullptr), EFirebirdError);  // no value for S
  EXPECT_EQ(update->RowsAffected(), 0);

  TIntfPtr<INxSQLCommand> remove(new TNxFbSQLCommand(fDb, u"DELETE FROM T WHERE ID = :OBJID"));
  EXPECT_TRUE(remove->Delete(u"4", 0));
  EXPECT_EQ(remove->RowsAffected(), 1);
  EXPECT_FALSE(remove->Delete(u"4", 0));
  // Rows 2 and 3 match, yet the count stays 0, because rows that are read are not rows affected.
  TIntfPtr<INxSQLCommand> select(new TNxFbSQLCommand(fDb, u"SELECT ID FROM T WHERE ID > :ID"));
  select->Execute(first.get(), nullptr);
  EXPECT_EQ(select->RowsAffected(), 0);
  select->Close();
}

// Text parameters land as the same characters in columns of every character set the
// engine carries, compare under a column's collation, and fail where a set cannot hold
// a character.
TEST_P(FirebirdSession, TextParametersKeepTheirCharactersInEveryCharacterSet) {
  fDb->ExecSQL(u"CREATE TABLE X (ID INTEGER, U VARCHAR(20), C CHAR(8) COLLATE UNICODE_CI, "
               u"N VARCHAR(40) CHARACTER SET NONE, O VARCHAR(40) CHARACTER SET OCTETS, "
               u"A VARCHAR(20) CHARACTER SET ASCII, F VARCHAR(20) CHARACTER SET UNICODE_FSS)");
  const String slovak = u"Žilina – Košice";
  TIntfPtr<INxSQLCommand> insert(
      new TNxFbSQLCommand(fDb, u"INSERT INTO X (ID, U, C, N, O, A, F) VALUES (:ID, :U, :C, :N, :O, :A, :F)"));
  TOwnedPtr<TNxInputRowBuffer> p(NxCreate<TNxInputRowBuffer>());
  p->NewIntData(u"ID", 1);
  for (const char16_t* name : {u"U", u"N", u"O", u"F"}) p->NewStrData(name, slovak);
  p->NewStrData(u"C", u"Žilina");
  const Integer ascii = p->NewStrData(u"A", u"Zilina");
  insert->Insert(p.get());
  // The text has 15 characters but 19 bytes in UTF-8: the two accented letters take two bytes each
  // and the dash takes three. CHAR(8) pads the six letters of column C with two blanks.
  EXPECT_EQ(FbRows(*fDb, u"SELECT U, CHAR_LENGTH(U), C, N, O, OCTET_LENGTH(O), A, F FROM X"),
            (std::vector<std::string>{FbU8(slovak) + "|15|" + FbU8(u"Žilina  ") + "|" + FbU8(slovak) + "|" +
                                      FbU8(slovak) + "|" + std::to_string(FbU8(slovak).size()) + "|Zilina|" +
                                      FbU8(slovak)}));

  TIntfPtr<INxSQLCommand> find(new TNxFbSQLCommand(fDb, u"SELECT ID FROM X WHERE C = :C AND U = :U"));
  TOwnedPtr<TNxInputRowBuffer> key(NxCreate<TNxInputRowBuffer>());
  // The letter case is swapped in every place, so the row is found only if column C's
  // case-insensitive collation applies to the parameter. U is compared with its exact text.
  key->NewStrData(u"C", u"žILINA");
  key->NewStrData(u"U", slovak);
  TOwnedPtr<TNxMultiRowsBuffer> rows(NxCreate<TNxMultiRowsBuffer>());
  find->Execute(key.get(), rows.get());
  EXPECT_FALSE(find->GetEOF());
  find->Close();

  p->SetIntDataN(0, Maybe::Just(Integer(2)));
  // X has no key, so the second insert can fail only because ASCII has no character for Ž. The row
  // count then shows that nothing of the row was stored.
  p->SetStrDataN(ascii, Maybe::Just(String(u"Žilina")));
  EXPECT_THROW(insert->Insert(p.get()), EFirebirdError);
  EXPECT_EQ(FbRows(*fDb, u"SELECT COUNT(*) FROM X"), (std::vector<std::string>{"1"}));
}

TEST_P(FirebirdSession, AHostileValueStaysDataAndErrorsDoNotRepeatValues) {
  TIntfPtr<INxSQLCommand> insert(new TNxFbSQLCommand(fDb, u"INSERT INTO T (ID, S) VALUES (:ID, :S)"));
  // The text closes a quote and carries a second statement. If it were pasted into the SQL, the
  // rows would be gone; bound as a parameter it is read back unchanged.
  const String hostile = u"x'); DELETE FROM T; --";
  TOwnedPtr<TNxInputRowBuffer> p(NxCreate<TNxInputRowBuffer>());
  p->NewIntData(u"ID", 1);
  p->NewStrData(u"S", hostile);
  insert->Insert(p.get());
  p->SetIntDataN(0, Maybe::Just(Integer(2)));
  insert->Insert(p.get());
  EXPECT_EQ(FbRows(*fDb, u"SELECT S FROM T ORDER BY ID"), (std::vector<std::string>{FbU8(hostile), FbU8(hostile)}));
  // A duplicate key: the server's message names the constraint, not the value.
  try {
    insert->Insert(p.get());
    ADD_FAILURE() << "no error";
  } catch (const EFirebirdError& e) {
    EXPECT_NE(FbU8(e.Message()).find("PRIMARY or UNIQUE KEY"), std::string::npos) << FbU8(e.Message());
    // ID 2 is the duplicate, so "= 2" would be the key's value inside the message.
    EXPECT_EQ(FbU8(e.Message()).find("= 2"), std::string::npos) << FbU8(e.Message());
    EXPECT_EQ(e.GdsCode(), isc_unique_key_violation);
  }
  // The buffer has no field for :S. That must raise an error and not store a NULL, so the count
  // stays at 2.
  TOwnedPtr<TNxInputRowBuffer> missing(NxCreate<TNxInputRowBuffer>());
  missing->NewIntData(u"ID", 5);
  EXPECT_THROW(insert->Insert(missing.get()), EFirebirdError);
  EXPECT_EQ(FbRows(*fDb, u"SELECT COUNT(*) FROM T"), (std::vector<std::string>{"2"}));
}

}  // namespace
