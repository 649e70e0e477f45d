/*
 * Drives TSQLite3Database and TSQLite3Statement against real database files and pins down results,
 * state changes and error texts. The usual path is to open a file through the fixture, create
 * tables with ExecSQL, prepare a statement with CreateStatement, bind values, Step, read the
 * columns, and Reset before binding again. Statements are mostly declared after their database, so
 * they are destroyed first and do not hold the connection open. Where the text encoding may
 * matter, a test repeats itself on a UTF-8 and a UTF-16 file.
 */
#include "adopted/sqlite3/SQLite3DB.h"

#include "platform/classes/Streams.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using nx_test::RaisesWith;
using nx_test::RaisesWithPart;

// Holds no apostrophe, so a test may paste it straight into an SQL literal.
const String kSlovak = u"Žltý kôň úpäl ďábelské ódy – Ľubomír, Ťahanovce, ÄÔŔĹ";
// Mixes CR LF with a bare LF, so any line-end conversion would show, and ends with a character
// that needs a surrogate pair in UTF-16.
const String kSlovakLines = u"Prvý riadok\r\ndruhý riadok\nposledný € 💶";

// Google Test builds a new fixture for each test, so tests do not share fFolder. Within one test,
// two OpenDb calls with the default name give two connections to the same file.
class SQLite3DB : public ::testing::Test {
 protected:
  // A database object on the file AName in the test's own folder, opened.
  std::unique_ptr<TSQLite3Database> OpenDb(TSQLite3Encoding AEncoding = sqeUTF8, const std::string& AName = "test.db") {
    // The encoding has to be set before Open, because an active database refuses the change. If
    // Open raises, the unique_ptr frees the object.
    auto db = std::make_unique<TSQLite3Database>();
    db->SetFileName(fFolder.PathOf(AName));
    db->SetEncoding(AEncoding);
    db->Open();
    return db;
  }
  static Int64 Count(TSQLite3Database& ADb, const String& ATable) {
    // Quoting lets the table name hold any characters. The statement is gone when the method
    // returns, so it keeps neither a read lock nor an obstacle to Close.
    auto stmt = ADb.CreateStatement(u"SELECT count(*) FROM " + TSQLite3Database::QuoteIdentifier(ATable));
    EXPECT_TRUE(stmt->Step());
    return stmt->ColumnAsInt64(0);
  }
  static String Single(TSQLite3Database& ADb, const String& ASQL) {
    // Returns the first column of the first row as text, so a numeric answer is compared with u"1"
    // or u"0". The row check is an EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value.
    auto stmt = ADb.CreateStatement(ASQL);
    EXPECT_TRUE(stmt->Step());
    return stmt->ColumnAsText(0);
  }

  // Outlives the local databases of a test body, so those are destroyed before the folder object
  // is.
  nx_test::TTempFolder fFolder{"sqlite3db"};
};

// ---------------------------------------------------------------------------
// Opening and closing

TEST_F(SQLite3DB, OpenAndCloseFollowTheirStates) {
  TSQLite3Database db;
  EXPECT_FALSE(db.Active());
  db.Close();  // closed: nothing
  db.SetFileName(fFolder.PathOf("nový súbor.db"));
  db.SetActive(true);
  EXPECT_TRUE(db.Active());
  // The accented name must reach the file system unchanged.
  EXPECT_TRUE(std::filesystem::exists(fFolder.File("nový súbor.db")));
  db.Open();  // open: nothing
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.SetEncoding(sqeUTF16); }, "Cannot set encoding for active database"));
  // A new file name closes the connection.
  db.SetFileName(fFolder.PathOf("druhý.db"));
  EXPECT_FALSE(db.Active());
  // Accepted again now that the connection is closed. SQLite fixes the encoding when a database is
  // created, so UTF-16 can take effect here because the file is new.
  db.SetEncoding(sqeUTF16);
  db.Open();
  EXPECT_EQ(Single(db, u"PRAGMA encoding"), u"UTF-16le");
  db.SetActive(false);
  EXPECT_FALSE(db.Active());
}

TEST_F(SQLite3DB, FailedOpenLeavesTheObjectClosed) {
  for (TSQLite3Encoding encoding : {sqeUTF8, sqeUTF16}) {
    TSQLite3Database db;
    db.SetEncoding(encoding);
    // SQLite creates a missing file but not a missing folder, so the open fails in both encodings.
    db.SetFileName(fFolder.PathOf("chýba/test.db"));
    EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.Open(); }, "unable to open database file"));
    EXPECT_FALSE(db.Active());
  }
}

TEST_F(SQLite3DB, ClosedConnectionIsRefusedWithClearTexts) {
  TSQLite3Database db;
  // The text shared by most calls on a closed database. The setters for the temp store and the two
  // cache sizes name themselves in their own messages, checked separately below.
  const std::string notOpen = "Database is not open";
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.ExecSQL(u"SELECT 1"); }, notOpen));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.CreateStatement(u"SELECT 1"); }, notOpen));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.SetBusyTimeOut(10); }, notOpen));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.LastInsertRowID(); }, notOpen));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.CacheSize(); }, notOpen));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.SetSynchronous(sqsmOff); }, notOpen));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.GetTableColumnMetadata(u"t", u"v"); }, notOpen));
  EXPECT_TRUE(
      RaisesWith<ESQLite3Error>([&] { db.SetTempStore(sqtsMemory); }, "Cannot set temp store on closed database"));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.SetCacheSize(100); }, "Cannot set cache size on closed database"));
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db.SetDefaultCacheSize(100); },
                                        "Cannot set default cache size on closed database"));
  // A statement of a closed database does not reach the library.
  TSQLite3Statement stmt;
  stmt.SetDatabase(&db);
  stmt.SQL()->Add(u"SELECT 1");
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { stmt.Prepare(); }, notOpen));
  // With no database assigned at all the failure is an assertion, not the ESQLite3Error raised for
  // a database that is merely closed.
  TSQLite3Statement orphan;
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { orphan.Prepare(); }, "Database must be assigned"));
}

TEST_F(SQLite3DB, CloseFailsWhileAStatementIsPreparedAndTheDatabaseMayStillGoFirst) {
  auto db = OpenDb();
  auto stmt = db->CreateStatement(u"SELECT 1");
  // SQLite refuses to close a connection that still has prepared statements. The object then stays
  // active, so the caller can finalize them and close again.
  EXPECT_TRUE(RaisesWithPart<ESQLite3Error>([&] { db->Close(); }, "unable to close"));
  EXPECT_TRUE(db->Active());
  stmt->Finalize();
  db->Close();
  EXPECT_FALSE(db->Active());

  // Freeing the database first finalises its statements; they forget it.
  db->Open();
  stmt = db->CreateStatement(u"SELECT 1");
  // A statement the database owns goes with it.
  auto* owned = new TSQLite3Statement(db.get());
  owned->SetDatabase(db.get());
  owned->SQL()->Add(u"SELECT 2");
  owned->Prepare();
  // Destroying the database succeeds where Close was refused above, with two statements still
  // prepared.
  db.reset();
  // stmt is still held by the test, so its link must be cleared; otherwise it would point at a
  // freed database. Using it again ends in the assertion for a missing database.
  EXPECT_EQ(stmt->Database(), nullptr);
  EXPECT_FALSE(stmt->Prepared());
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { stmt->Prepare(); }, "Database must be assigned"));
}

// ---------------------------------------------------------------------------
// Column types and values

struct TTypeCase {
  // Put after the column name in CREATE TABLE. An empty text gives a column with no declared type.
  const char16_t* DeclType;
  // Fills the one parameter :v, by index 1 or by the name without its colon.
  std::function<void(TSQLite3Statement&)> Bind;
  // What ColumnType must report for the value in the row. It can differ from Declared: a 64-bit
  // number in an INT64 column is stored as sqdtInteger but declared as sqdtInt64.
  TSQLite3DataType Stored;
  // What ColumnTypeFromDeclType must derive from the declaration, whatever value the row holds.
  TSQLite3DataType Declared;
  // Reads the value back. It runs while the statement stands on the row, since column values are
  // gone after the next Step.
  std::function<void(TSQLite3Statement&)> Check;
};

TEST_F(SQLite3DB, EveryColumnTypeRoundTripsInBothEncodings) {
  // The leading zero byte would cut the blob to nothing if it were handled as a zero-terminated
  // text.
  const TBytes bytes = {0x00, 0x01, 0x81, 0x98, 0xFF};
  // The cases mix binding by index and by name, upper and lower case type names, the limits of the
  // integer types, and empty values. The column v is also read as "V", because column names ignore
  // ASCII case.
  const TTypeCase cases[] = {
      {u"INTEGER", [](auto& s) { s.BindInteger(1, INT_MIN); }, sqdtInteger, sqdtInteger,
       [](auto& s) { EXPECT_EQ(s.ColumnAsInteger(0), INT_MIN); }},
      {u"int", [](auto& s) { s.BindInteger(u"v", 7); }, sqdtInteger, sqdtInteger,
       [](auto& s) { EXPECT_EQ(s.ColumnAsInteger(u"V"), 7); }},
      {u"INT64", [](auto& s) { s.BindInt64(1, INT64_MAX); }, sqdtInteger, sqdtInt64,
       [](auto& s) { EXPECT_EQ(s.ColumnAsInt64(0), INT64_MAX); }},
      {u"int64", [](auto& s) { s.BindInt64(u"v", INT64_MIN); }, sqdtInteger, sqdtInt64,
       [](auto& s) { EXPECT_EQ(s.ColumnAsInt64(u"v"), INT64_MIN); }},
      {u"DOUBLE PRECISION", [](auto& s) { s.BindDouble(1, 2.5); }, sqdtFloat, sqdtFloat,
       [](auto& s) { EXPECT_EQ(s.ColumnAsDouble(0), 2.5); }},
      {u"float", [](auto& s) { s.BindDouble(u"v", -1e300); }, sqdtFloat, sqdtFloat,
       [](auto& s) { EXPECT_EQ(s.ColumnAsDouble(u"v"), -1e300); }},
      {u"TEXT", [](auto& s) { s.BindText(1, kSlovakLines); }, sqdtText, sqdtText,
       [](auto& s) { EXPECT_EQ(s.ColumnAsText(0), kSlovakLines); }},
      {u"nvarchar(40)", [](auto& s) { s.BindText(u"v", u""); }, sqdtText, sqdtText,
       [](auto& s) { EXPECT_EQ(s.ColumnAsText(0), u""); }},
      {u"BLOB", [&](auto& s) { s.BindBlobAsBytes(1, bytes); }, sqdtBlob, sqdtBlob,
       [&](auto& s) { EXPECT_EQ(s.ColumnAsBlobBytes(0), bytes); }},
      {u"BLOB", [](auto& s) { s.BindBlobAsBytes(1, TBytes()); }, sqdtBlob, sqdtBlob,
       [](auto& s) { EXPECT_EQ(s.ColumnAsBlobBytes(0), TBytes()); }},
      {u"clob", [](auto& s) { s.BindClob(1, kSlovak); }, sqdtClob, sqdtClob,
       [](auto& s) {
         EXPECT_EQ(s.ColumnAsText(0), kSlovak);
         EXPECT_EQ(s.ColumnAsClob(u"v"), kSlovak);
       }},
      {u"", [](auto& s) { s.BindNull(u"v"); }, sqdtNull, sqdtNull, [](auto& s) { EXPECT_EQ(s.ColumnAsText(0), u""); }},
  };
  for (TSQLite3Encoding encoding : {sqeUTF8, sqeUTF16}) {
    auto db = OpenDb(encoding, encoding == sqeUTF8 ? "utf8.db" : "utf16.db");
    int n = 0;
    for (const TTypeCase& c : cases) {
      SCOPED_TRACE(StringToUtf8(c.DeclType) + " encoding " + std::to_string(encoding));
      // Each case gets its own table, t1, t2 and so on. The numbering restarts for the second
      // encoding, which works because that one has its own file.
      String table = u"t" + IntToStr(++n);
      db->ExecSQL(u"CREATE TABLE " + table + u" (v " + c.DeclType + u")");
      auto insert = db->CreateStatement(u"INSERT INTO " + table + u" (v) VALUES (:v)");
      c.Bind(*insert);
      // An INSERT yields no row, so false means it is done; a failure would raise instead.
      EXPECT_FALSE(insert->Step());
      auto select = db->CreateStatement(u"SELECT v FROM " + table);
      ASSERT_TRUE(select->Step());
      EXPECT_EQ(select->ColumnType(0), c.Stored);
      EXPECT_EQ(select->ColumnTypeFromDeclType(0), c.Declared);
      EXPECT_TRUE(SameText(select->ColumnDeclType(0), c.DeclType));  // the library writes INT for int
      c.Check(*select);
      // The table holds the one inserted row, so the second Step ends the select.
      EXPECT_FALSE(select->Step());
    }
  }
}

TEST_F(SQLite3DB, UnknownDeclaredTypesFailTheAssertion) {
  auto db = OpenDb();
  // SQLite accepts any type name here, so the refusal can come only when the type is mapped. NULL
  // after d is a column constraint in SQLite's grammar, which leaves d without a declared type.
  db->ExecSQL(u"CREATE TABLE t (a BIGINT, b NUMERIC, c varchar(20), d NULL)");
  // Declared types belong to the prepared statement, so they can be read without a Step and from
  // an empty table.
  auto stmt = db->CreateStatement(u"SELECT a, b, c, d FROM t");
  EXPECT_TRUE(
      RaisesWithPart<EAssertionFailed>([&] { stmt->ColumnTypeFromDeclType(0); }, "Unknown declared type: BIGINT"));
  EXPECT_TRUE(
      RaisesWithPart<EAssertionFailed>([&] { stmt->ColumnTypeFromDeclType(1); }, "Unknown declared type: NUMERIC"));
  EXPECT_EQ(stmt->ColumnTypeFromDeclType(2), sqdtText);
  EXPECT_EQ(stmt->ColumnTypeFromDeclType(3), sqdtNull);
}

TEST_F(SQLite3DB, NullAndEmptyBlobAreTellApart) {
  auto db = OpenDb();
  db->ExecSQL(u"CREATE TABLE t (id INTEGER, v BLOB)");
  auto insert = db->CreateStatement(u"INSERT INTO t VALUES (?, ?)");
  // BindNull must stay first: the row with id 0 is expected to be NULL, and the rows after it
  // empty blobs.
  const std::function<void(TSQLite3Statement&)> binds[] = {
      [](auto& s) { s.BindNull(2); },
      [](auto& s) { s.BindBlobAsBytes(2, TBytes()); },
      [](auto& s) { s.BindBlobAsWideString(2, u""); },
      [](auto& s) { s.BindBlobAsAnsiString(2, RawByteString()); },
      [](auto& s) { s.BindBlob(2, u""); },
      [](auto& s) { s.BindClob(2, u""); },
      [](auto& s) {
        // This stream is gone before the Step that stores the row, so the bind must not depend on
        // it afterwards.
        TMemoryStream empty;
        s.BindBlob(2, &empty);
      },
  };
  int id = 0;
  for (const auto& bind : binds) {
    // Ids run from 0, and id ends as the number of binds, which bounds the loop over the remaining
    // rows below.
    insert->BindInteger(1, id++);
    bind(*insert);
    insert->Step();
    insert->Reset();
  }
  // typeof and length give SQLite's own view of the value, independent of the column readers under
  // test.
  auto select = db->CreateStatement(u"SELECT v, typeof(v), length(v) FROM t ORDER BY id");
  ASSERT_TRUE(select->Step());
  EXPECT_EQ(select->ColumnType(0), sqdtNull);
  // The readers are called while select stands on the NULL row. The one that asks by name must
  // also report the column by its index.
  const std::function<void()> readers[] = {[&] { select->ColumnAsBlobBytes(0); },
                                           [&] { select->ColumnAsBlobAnsiString(0); },
                                           [&] { select->ColumnAsBlobWideString(0); },
                                           [&] { select->ColumnAsBlob(0); },
                                           [&] { select->ColumnAsClob(u"v"); },
                                           [&] {
                                             TMemoryStream out;
                                             select->ColumnAsBlob(0, &out);
                                           }};
  for (const auto& read : readers) EXPECT_TRUE(RaisesWith<ESQLite3Error>(read, "Column 0 is NULL"));
  // Starts at 1 because row 0, the NULL, has been read already. Every reader must now return an
  // empty value instead of raising.
  for (int row = 1; row < id; ++row) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(select->Step());
    EXPECT_EQ(select->ColumnAsText(1), u"blob");
    EXPECT_EQ(select->ColumnAsInteger(2), 0);
    EXPECT_EQ(select->ColumnType(0), sqdtBlob);
    EXPECT_EQ(select->ColumnAsBlobBytes(0), TBytes());
    EXPECT_EQ(select->ColumnAsBlobAnsiString(0), RawByteString());
    EXPECT_EQ(select->ColumnAsBlobWideString(0), u"");
    EXPECT_EQ(select->ColumnAsBlob(0), u"");
    TMemoryStream out;
    select->ColumnAsBlob(0, &out);
    EXPECT_EQ(out.Size(), 0);
  }
}

TEST_F(SQLite3DB, BlobsInTheirTextForms) {
  auto db = OpenDb();
  db->ExecSQL(u"CREATE TABLE t (v BLOB)");
  auto insert = db->CreateStatement(u"INSERT INTO t VALUES (?)");
  // Stored as one byte per character, E8 9A 9E, which the raw read below confirms.
  insert->BindBlob(1, u"čšž");  // windows-1250
  insert->Step();
  insert->Reset();
  // The length 3 is given because the text holds a zero byte, where a plain literal would end.
  insert->BindBlobAsAnsiString(1, RawByteString("A\0B", 3));  // an odd byte count
  insert->Step();
  auto select = db->CreateStatement(u"SELECT v FROM t ORDER BY rowid");
  ASSERT_TRUE(select->Step());
  EXPECT_EQ(select->ColumnAsBlobAnsiString(0), RawByteString("\xE8\x9A\x9E"));
  EXPECT_EQ(select->ColumnAsBlob(0), u"čšž");
  ASSERT_TRUE(select->Step());
  // Bytes 41 00 form the unit U+0041. The single byte 42 left over is kept as U+0042 rather than
  // dropped, so the result is "AB".
  EXPECT_EQ(select->ColumnAsBlobWideString(0), String(u"A\u0042", 2));
}

TEST_F(SQLite3DB, StreamBlobsKeepTheStreamPosition) {
  auto db = OpenDb();
  db->ExecSQL(u"CREATE TABLE t (v BLOB)");
  TBytesStream source(nx_test::Utf8("0123456789"));
  // The stream stands in the middle on purpose: the bind must take all ten bytes from the start
  // and then put the position back to 4.
  source.SetPosition(4);
  auto insert = db->CreateStatement(u"INSERT INTO t VALUES (:v)");
  insert->BindBlob(u"v", &source);
  insert->Step();
  EXPECT_EQ(source.Position(), 4);
  // The cast selects the stream overload of BindBlob.
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { insert->BindBlob(1, static_cast<TStream*>(nullptr)); },
                                               "AStream must be assigned"));
  auto select = db->CreateStatement(u"SELECT v FROM t");
  ASSERT_TRUE(select->Step());
  TBytesStream target(nx_test::Utf8("ab"));
  // Reading into a stream writes at its current position, so the two bytes already there stay in
  // front of the blob.
  target.SetPosition(2);
  select->ColumnAsBlob(u"v", &target);
  EXPECT_EQ(TBytes(target.Bytes().begin(), target.Bytes().begin() + target.Size()), nx_test::Utf8("ab0123456789"));
}

TEST_F(SQLite3DB, SixtyFourBitValuesAreKeptWholeAlsoWhenCopiedRowToRow) {
  // Chosen so that a cut to 32 bits would show: 2^32 would become 0, and -2^31 - 1 would become
  // 2147483647.
  const Int64 values[] = {INT64_MAX, INT64_MIN, Int64(1) << 32, -(Int64(1) << 31) - 1, 0};
  auto db = OpenDb();
  db->ExecSQL(u"CREATE TABLE src (n INT64, d DOUBLE, s TEXT, b BLOB, c CLOB, z INTEGER)");
  db->ExecSQL(u"CREATE TABLE dst (n INT64, d DOUBLE, s TEXT, b BLOB, c CLOB, z INTEGER)");
  // The parameters match the columns of src in both name and order, as do those of the copy
  // statement below.
  auto insert = db->CreateStatement(u"INSERT INTO src VALUES (:n, :d, :s, :b, :c, :z)");
  const TBytes bytes = {0x81, 0x00, 0xFF};  // 0x81 is no windows-1250 character
  for (Int64 v : values) {
    insert->BindInt64(u"n", v);
    insert->BindDouble(u"d", 0.1);
    insert->BindText(u"s", kSlovak);
    insert->BindBlobAsBytes(u"b", bytes);
    // Three bytes must come back as three; rounding to whole UTF-16 units would change the length.
    insert->BindClobAsAnsiString(u"c", RawByteString("xyz"));  // an odd byte count
    insert->BindNull(u"z");
    insert->Step();
    insert->Reset();
  }
  auto select = db->CreateStatement(u"SELECT * FROM src ORDER BY rowid");
  auto copy = db->CreateStatement(u"INSERT INTO dst VALUES (:n, :d, :s, :b, :c, :z)");
  while (select->Step()) {
    EXPECT_EQ(select->ColumnType(0), sqdtInteger);
    // Takes the values from the row select stands on, so it has to run between two Steps of
    // select. The Reset after the insert readies copy for the next row.
    copy->BindSelectStatement(select.get());
    copy->Step();
    copy->Reset();
  }
  // z is read through typeof, because a NULL read as text would look the same as an empty text.
  auto check = db->CreateStatement(u"SELECT n, d, s, b, c, typeof(z) FROM dst ORDER BY rowid");
  // The rowid order is the order of insertion, so the rows line up with the values array.
  for (Int64 v : values) {
    ASSERT_TRUE(check->Step());
    EXPECT_EQ(check->ColumnAsInt64(0), v);
    EXPECT_EQ(check->ColumnAsDouble(1), 0.1);
    EXPECT_EQ(check->ColumnAsText(2), kSlovak);
    EXPECT_EQ(check->ColumnAsBlobBytes(3), bytes);
    EXPECT_EQ(check->ColumnAsClobAnsiString(4), RawByteString("xyz"));
    EXPECT_EQ(check->ColumnAsText(5), u"null");
  }
  EXPECT_FALSE(check->Step());
}

TEST_F(SQLite3DB, SlovakTextsRoundTripThroughEveryRoad) {
  for (TSQLite3Encoding encoding : {sqeUTF8, sqeUTF16}) {
    SCOPED_TRACE(int(encoding));
    auto db = OpenDb(encoding, encoding == sqeUTF8 ? "sk8.db" : "sk16.db");
    // Accented letters appear in the table name, a column name and the declared type, so each of
    // them has to survive the way into the schema and back.
    db->ExecSQL(u"CREATE TABLE účty (číslo INTEGER, meno ŽTEXT COLLATE ansi)");
    db->ExecSQL(u"INSERT INTO účty VALUES (1, '" + kSlovak + u"')");
    // The formatted call supplies the quotes for %s itself, unlike the pasted literal above.
    db->ExecSQL(u"INSERT INTO účty VALUES (%d, %s)", {2, kSlovakLines});
    auto insert = db->CreateStatement(u"INSERT INTO účty VALUES (3, :meno_účtu)");
    EXPECT_EQ(insert->ParamName(1), u":meno_účtu");
    EXPECT_EQ(insert->ParamIndex(u":meno_účtu"), 1);
    insert->BindText(u"meno_účtu", kSlovak + kSlovakLines);
    insert->Step();
    auto select = db->CreateStatement(u"SELECT číslo, meno FROM účty ORDER BY číslo");
    EXPECT_EQ(select->ColumnName(1), u"meno");
    EXPECT_EQ(select->ColumnIndex(u"ČÍSLO"), -1);  // only ASCII letters compare without case
    EXPECT_EQ(select->ColumnIndex(u"číslo"), 0);
    // The rows come in the order of číslo, 1 to 3: pasted literal, formatted value, bound
    // parameter.
    for (const String& expected : {kSlovak, kSlovakLines, kSlovak + kSlovakLines}) {
      ASSERT_TRUE(select->Step());
      EXPECT_EQ(select->ColumnAsText(u"MENO"), expected);
    }
    // Folding ASCII alone turns the stored name into "účTY" while "ÚČTY" stays as it is, so they
    // differ. The exact spelling folds the same way on both sides and is found.
    EXPECT_TRUE(db->TableExists(u"ÚČTY") == false);  // UPPER() of SQL folds ASCII letters only
    EXPECT_TRUE(db->TableExists(u"účty"));
    auto meta = db->GetTableColumnMetadata(u"účty", u"meno");
    EXPECT_EQ(meta->DeclDataType(), u"ŽTEXT");
    EXPECT_EQ(meta->Collation(), u"ansi");
    EXPECT_FALSE(meta->NotNull() || meta->PrimaryKey() || meta->AutoIncrement());
  }
}

TEST_F(SQLite3DB, CollationsCompareTheSlovakWay) {
  for (TSQLite3Encoding encoding : {sqeUTF8, sqeUTF16}) {
    SCOPED_TRACE(int(encoding));
    auto db = OpenDb(encoding, encoding == sqeUTF8 ? "c8.db" : "c16.db");
    // The collation is part of the column, so the ORDER BY below uses it without naming it.
    db->ExecSQL(u"CREATE TABLE t (v TEXT COLLATE ANSI)");
    for (const char16_t* word : {u"hora", u"chata", u"dom", u"čaj", u"cesta"})
      db->ExecSQL(u"INSERT INTO t VALUES (%s)", {word});
    auto select = db->CreateStatement(u"SELECT v FROM t ORDER BY v");
    std::vector<String> order;
    while (select->Step()) order.push_back(select->ColumnAsText(0));
    // Slovak sorts "č" as a letter after "c" and "ch" as one after "h". Plain code unit order
    // would give cesta, chata, dom, hora, čaj.
    EXPECT_EQ(order, (std::vector<String>{u"cesta", u"čaj", u"dom", u"hora", u"chata"}));
    // ansi_ic ignores case but not accents: "Ábel" equals "ábel" yet differs from "Abel".
    EXPECT_EQ(Single(*db, u"SELECT 'Ábel' = 'ábel' COLLATE ansi_ic"), u"1");
    EXPECT_EQ(Single(*db, u"SELECT 'Ábel' = 'ábel' COLLATE ansi"), u"0");
    EXPECT_EQ(Single(*db, u"SELECT 'Ábel' = 'Abel' COLLATE ansi_ic"), u"0");
  }
}

// ---------------------------------------------------------------------------
// SQL texts

TEST_F(SQLite3DB, ExecSQLRunsEveryStatementOfTheText) {
  auto db = OpenDb();
  // The blanks and the comment after the last semicolon must not count as a failing statement.
  db->ExecSQL(u"CREATE TABLE a (x INTEGER);\r\nINSERT INTO a VALUES (1); INSERT INTO a VALUES (2);  -- koniec\r\n");
  EXPECT_EQ(Count(*db, u"a"), 2);
  // A statement that yields a row, or fails, ends the run with the SQL in the text.
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db->ExecSQL(u"SELECT 1"); }, "another row available\r\nSELECT 1"));
  // The first INSERT takes effect before the second fails, and it stays, since no transaction
  // surrounds the text: the count goes from 2 to 3. The error quotes the whole text, not just the
  // failing part.
  const String twice = u"INSERT INTO a VALUES (3); INSERT INTO chýba VALUES (4)";
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db->ExecSQL(twice); }, "no such table: chýba\r\n" + StringToUtf8(twice)));
  EXPECT_EQ(Count(*db, u"a"), 3);
}

TEST_F(SQLite3DB, APreparedStatementHoldsExactlyOneStatement) {
  for (TSQLite3Encoding encoding : {sqeUTF8, sqeUTF16}) {
    SCOPED_TRACE(int(encoding));
    auto db = OpenDb(encoding, encoding == sqeUTF8 ? "p8.db" : "p16.db");
    db->ExecSQL(u"CREATE TABLE a (x INTEGER)");
    // The extra statement is found while preparing, so not even the DELETE runs. Here a blank line
    // separates the error from the SQL and a line break ends it, while ExecSQL uses a single break
    // between them.
    EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db->CreateStatement(u"DELETE FROM a; DROP TABLE a"); },
                                          "SQL text continues after the first statement\r\n\r\n"
                                          "DELETE FROM a; DROP TABLE a\r\n"));
    EXPECT_TRUE(db->TableExists(u"a"));
    EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { db->CreateStatement(u"SELEKT 1"); },
                                          "near \"SELEKT\": syntax error\r\n\r\nSELEKT 1\r\n"));
    // Blanks, semicolons and comments after the statement are no second statement.
    auto stmt = db->CreateStatement(u"SELECT 5; ;  -- hotovo\r\n/* koniec */");
    ASSERT_TRUE(stmt->Step());
    EXPECT_EQ(stmt->ColumnAsInteger(0), 5);

    TSQLite3Statement s;
    s.SetDatabase(db.get());
    // The second statement may also come on a later line, because the lines form one SQL text.
    // After the failure the object must not keep the first statement prepared.
    s.SQL()->Add(u"SELECT 1;");
    s.SQL()->Add(u"SELECT 2");
    EXPECT_THROW(s.Prepare(), ESQLite3Error);
    EXPECT_FALSE(s.Prepared());
  }
}

TEST_F(SQLite3DB, ChangingTheSQLFinalisesTheStatement) {
  auto db = OpenDb();
  TSQLite3Statement stmt;
  stmt.SetDatabase(db.get());
  stmt.SQL()->Add(u"SELECT 1");
  stmt.Prepare();
  EXPECT_TRUE(stmt.Step());
  // A change made directly in the line list is noticed as well. The text is now "SELECT 1"
  // followed by "+ 1", one statement that yields 2.
  stmt.SQL()->Add(u"+ 1");
  EXPECT_FALSE(stmt.Prepared());
  // Step does not prepare by itself, so after a change the caller has to call Prepare again.
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { stmt.Step(); }, "Statement is not prepared"));
  stmt.Prepare();
  ASSERT_TRUE(stmt.Step());
  EXPECT_EQ(stmt.ColumnAsInteger(0), 2);
  TStringList other;
  other.Add(u"SELECT 3");
  // Replacing the whole list has the same effect as editing it.
  stmt.SetSQL(other);
  EXPECT_FALSE(stmt.Prepared());
}

TEST_F(SQLite3DB, ParametersByIndexAndName) {
  auto db = OpenDb();
  // Both uses of :id share parameter 1, and ?3 claims number 3. The count is the highest number,
  // so it is 3 although just two parameters appear in the text.
  auto stmt = db->CreateStatement(u"SELECT :id, typeof(:id), ?3");
  EXPECT_EQ(stmt->ParamCount(), 3);
  EXPECT_EQ(stmt->ParamName(1), u":id");
  EXPECT_EQ(stmt->ParamName(3), u"?3");
  stmt->BindInteger(u"id", 5);
  stmt->BindText(3, u"tri");
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsInteger(0), 5);
  EXPECT_EQ(stmt->ColumnAsText(1), u"integer");
  EXPECT_EQ(stmt->ColumnAsText(2), u"tri");
  // Bound values stay over a reset, until they are cleared.
  stmt->Reset();
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsInteger(0), 5);
  stmt->Reset();
  stmt->ClearBindings();
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsText(1), u"null");
  // The statement is still in the middle of a run here, but the unknown name is found before any
  // value is bound.
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { stmt->BindInteger(u"nope", 1); }, "Unknown parameter name: :nope"));
  // SQLite rejects a bind on a running statement as misuse, so without this Reset the next check
  // would not get the range error.
  stmt->Reset();
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { stmt->BindInteger(9, 1); }, "column index out of range"));
  // The refused binds leave the statement usable.
  ASSERT_TRUE(stmt->Step());
  // Unknown column names read as the library reads a missing column.
  EXPECT_EQ(stmt->ColumnIndex(u"chýba"), -1);
  EXPECT_EQ(stmt->ColumnAsInteger(u"chýba"), 0);
  EXPECT_EQ(stmt->ColumnAsText(u"chýba"), u"");
}

TEST_F(SQLite3DB, HostileTextsInFormattedCallsStayData) {
  // The last text needs its length, 8, because it holds a zero character. "%s %d %%" shows that an
  // argument is not itself read as a format.
  const String hostile[] = {
      u"x'); DROP TABLE t; --",       u"\"; DROP TABLE t; --", u"' OR '1'='1", u"%s %d %%",
      u"Róbert'); DELETE FROM t; --", String(u"nul\0byte", 8),
  };
  auto db = OpenDb();
  db->ExecSQL(u"CREATE TABLE t (id INTEGER, name TEXT)");
  int id = 0;
  for (const String& h : hostile) {
    SCOPED_TRACE(StringToUtf8(h));
    db->ExecSQL(u"INSERT INTO t (id, name) VALUES (%d, %s)", {++id, h});
    // A placeholder that fills a whole quoted literal is accepted too, and the doubled %% stands
    // for one percent sign in a formatted text.
    db->ExecSQL(u"INSERT INTO t (id, name) VALUES (%d, '%s') /* 100%% */", {++id, h});
    // Limits the count to the two rows just added: after the second text id is 4, so id > 2 leaves
    // rows 3 and 4. A count of 2 means both forms stored exactly the same text.
    auto stmt = db->CreateStatement(u"SELECT count(*), min(name) FROM t WHERE name = %s AND id > %d", {h, id - 2});
    ASSERT_TRUE(stmt->Step());
    EXPECT_EQ(stmt->ColumnAsInteger(0), 2);
    EXPECT_EQ(stmt->ColumnAsText(1), h);
  }
  EXPECT_EQ(Count(*db, u"t"), 2 * static_cast<Int64>(std::size(hostile)));

  // An identifier placeholder is quoted as one.
  const String table = u"a\"; DROP TABLE t; --";
  db->ExecSQL(u"CREATE TABLE \"%s\" (v INTEGER)", {table});
  EXPECT_TRUE(db->TableExists(table));
  EXPECT_TRUE(db->TableExists(u"t"));
}

TEST_F(SQLite3DB, FormattedValuesKeepTheirTypes) {
  auto db = OpenDb();
  // An explicit index also moves the running one: after %0:d the plain %f takes argument 1, and
  // after %1:f the quoted %d takes argument 2, which is 7.
  auto stmt = db->CreateStatement(u"SELECT %d, typeof(%0:d), %f, typeof(%1:f), '%d', %.3s, %x, %u",
                                  {-5, 2.5, 7, u"abcdef", 255, 3000000000u});
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsInteger(0), -5);
  EXPECT_EQ(stmt->ColumnAsText(1), u"integer");
  EXPECT_EQ(stmt->ColumnAsDouble(2), 2.5);  // no decimal comma of the Slovak settings
  EXPECT_EQ(stmt->ColumnAsText(3), u"real");
  // A number inside quotes stays a text in SQL, unlike the bare %d in front.
  EXPECT_EQ(stmt->ColumnType(4), sqdtText);
  EXPECT_EQ(stmt->ColumnAsText(4), u"7");
  EXPECT_EQ(stmt->ColumnAsText(5), u"abc");
  EXPECT_EQ(stmt->ColumnAsText(6), u"FF");
  // Above the signed 32-bit maximum of 2147483647, so it is read as 64-bit.
  EXPECT_EQ(stmt->ColumnAsInt64(7), 3000000000);

  // A placeholder that is only part of a quoted text, a mismatched argument and "*" are refused.
  EXPECT_TRUE(
      RaisesWithPart<EConvertError>([&] { db->ExecSQL(u"SELECT 'a%s'", {u"b"}); }, "placeholder inside quotes"));
  // A placeholder in a comment is refused with the same message as one inside a quoted text.
  EXPECT_TRUE(
      RaisesWithPart<EConvertError>([&] { db->ExecSQL(u"SELECT 1 -- %s", {u"b"}); }, "placeholder inside quotes"));
  EXPECT_THROW(db->ExecSQL(u"SELECT %d", {u"text"}), EConvertError);
  EXPECT_THROW(db->ExecSQL(u"SELECT %*d", {3, 4}), EConvertError);
  EXPECT_EQ(Single(*db, u"SELECT 'a%' LIKE 'a%'"), u"1");  // unformatted texts keep their "%"
}

// ---------------------------------------------------------------------------
// Transactions and concurrency

TEST_F(SQLite3DB, RolledBackTransactionLeavesTheFileUnchanged) {
  {
    // The inner block closes the connection before the file is read for comparison.
    auto db = OpenDb();
    db->ExecSQL(u"CREATE TABLE t (id INTEGER, name TEXT)");
    for (int i = 0; i < 50; ++i) db->ExecSQL(u"INSERT INTO t VALUES (%d, %s)", {i, kSlovak});
  }
  const std::string before = nx_test::ReadFile(fFolder.File("test.db"));
  // Without this check two failed, empty reads would compare as equal.
  ASSERT_FALSE(before.empty());
  {
    auto db = OpenDb();
    db->BeginTransaction(sqttExclusive);
    EXPECT_TRUE(db->TransactionIsActive());
    db->ExecSQL(u"UPDATE t SET name = 'zmenené'");
    db->ExecSQL(u"DELETE FROM t WHERE id > 10");
    db->ExecSQL(u"CREATE TABLE u (v BLOB)");
    // The large blob needs new pages, so the rollback also has to undo growth of the file.
    db->ExecSQL(u"INSERT INTO u VALUES (zeroblob(100000))");
    db->RollBackTransaction();
    EXPECT_FALSE(db->TransactionIsActive());
    // Asked on the same connection, so the rollback must show there at once and not just after
    // reopening.
    EXPECT_EQ(Count(*db, u"t"), 50);
  }
  // Compares the whole file byte for byte, after the second connection has closed.
  EXPECT_EQ(nx_test::ReadFile(fFolder.File("test.db")), before);
  // A journal left behind would mean an unfinished transaction, which the next open would have to
  // deal with.
  EXPECT_FALSE(std::filesystem::exists(fFolder.File("test.db-journal")));
}

TEST_F(SQLite3DB, SecondConnectionReadsWhileTheFirstWrites) {
  auto writer = OpenDb();
  writer->ExecSQL(u"CREATE TABLE t (v INTEGER)");
  writer->ExecSQL(u"INSERT INTO t VALUES (1)");
  // The same default file name, so this is a second connection to the writer's database.
  auto reader = OpenDb();
  reader->SetBusyTimeOut(20);  // bounded wait for the writer's lock
  EXPECT_EQ(reader->BusyTimeOut(), 20);

  // IMMEDIATE takes the write lock at once but still lets others read. EXCLUSIVE would shut the
  // reader out and break the count below.
  writer->BeginTransaction(sqttImmediate);
  writer->ExecSQL(u"INSERT INTO t VALUES (2)");
  EXPECT_EQ(writer->LastInsertRowID(), 2);
  // The writer sees its own uncommitted row, so it counts 2 where the reader counts 1.
  EXPECT_EQ(Count(*writer, u"t"), 2);
  // The reader sees the last committed state; it cannot start a write of its own.
  EXPECT_EQ(Count(*reader, u"t"), 1);
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { reader->BeginTransaction(sqttImmediate); },
                                        "database is locked\r\nBEGIN IMMEDIATE TRANSACTION"));
  // The failed BEGIN must not set the flag.
  EXPECT_FALSE(reader->TransactionIsActive());

  // The commit needs the reader to hold no read lock. Count has already destroyed its statement by
  // then, so nothing blocks it.
  writer->CommitTransaction();
  EXPECT_FALSE(writer->TransactionIsActive());
  EXPECT_EQ(Count(*reader, u"t"), 2);
  // DEFERRED takes no lock until the first access, and the INSERT can then write because the other
  // transaction is over.
  reader->BeginTransaction(sqttDeferred);
  reader->ExecSQL(u"INSERT INTO t VALUES (3)");
  reader->CommitTransaction();
  EXPECT_EQ(Count(*writer, u"t"), 3);
}

// ---------------------------------------------------------------------------
// Pragmas and the schema

TEST_F(SQLite3DB, PragmaProperties) {
  TSQLite3Database db;
  db.SetFileName(fFolder.PathOf("pragma.db"));
  // Set before Open because SQLite settles the page size when the database is created.
  db.SetPageSize(8192);
  EXPECT_EQ(db.PageSize(), 8192);  // closed: the stored value
  db.Open();
  EXPECT_EQ(db.PageSize(), 8192);  // applied at open, to a new file
  // Has to come after Open; on a closed database this setter raises.
  db.SetTempStore(sqtsMemory);
  EXPECT_EQ(db.TempStore(), sqtsMemory);
  db.SetTempStore(sqtsFile);
  EXPECT_EQ(db.TempStore(), sqtsFile);
  db.SetSynchronous(sqsmOff);
  EXPECT_EQ(db.Synchronous(), sqsmOff);
  db.SetSynchronous(sqsmNormal);
  EXPECT_EQ(db.Synchronous(), sqsmNormal);
  // SQLite reads a negative cache size as KiB instead of pages, so the sign has to survive the
  // round trip.
  db.SetCacheSize(-4000);
  EXPECT_EQ(db.CacheSize(), -4000);
  db.SetDefaultCacheSize(500);
  EXPECT_EQ(db.DefaultCacheSize(), 500);
}

TEST_F(SQLite3DB, SchemaLookUps) {
  auto db = OpenDb();
  // The tables are created out of alphabetical order, so the sorted lists below cannot come from
  // the order of creation.
  db->ExecSQL(
      u"CREATE TABLE zeta (v INTEGER); CREATE TABLE Alfa (v INTEGER); CREATE INDEX ix_alfa ON Alfa (v);"
      u"CREATE VIEW pohlad AS SELECT v FROM zeta; CREATE TEMP TABLE docasna (v INTEGER)");
  EXPECT_TRUE(db->TableExists(u"ALFA"));
  EXPECT_FALSE(db->TableExists(u"pohlad"));
  EXPECT_TRUE(db->ViewExists(u"POHLAD"));
  EXPECT_TRUE(db->IndexExists(u"Ix_Alfa"));
  // Temporary tables live in a separate schema and are found or listed only when the extra
  // argument asks for them.
  EXPECT_FALSE(db->TableExists(u"docasna"));
  EXPECT_TRUE(db->TableExists(u"docasna", true));
  // The name is compared as data, so the quote in it cannot turn the condition into one that holds
  // for every table.
  EXPECT_FALSE(db->TableExists(u"x' OR '1'='1"));

  TStringList list;
  // An entry put in beforehand shows that GetTables appends. It stays first and is not sorted in
  // with the new names, so a caller wanting just the tables clears the list, as done below.
  list.Add(u"predtým");
  db->GetTables(&list);
  EXPECT_EQ(nx_test::Items(list), (std::vector<String>{u"predtým", u"Alfa", u"zeta"}));
  list.Clear();
  db->GetTables(&list, true);
  EXPECT_EQ(nx_test::Items(list), (std::vector<String>{u"Alfa", u"docasna", u"zeta"}));
  list.Clear();
  db->GetViews(&list);
  EXPECT_EQ(nx_test::Items(list), (std::vector<String>{u"pohlad"}));
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { db->GetTables(nullptr); }, "AList must be assigned"));

  EXPECT_TRUE(db->TableColumnMetadataSupported());
  // Created after the lists have been read, since k would otherwise appear among the expected
  // tables.
  db->ExecSQL(u"CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT, n TEXT NOT NULL COLLATE ansi_ic)");
  auto id = db->GetTableColumnMetadata(u"k", u"id");
  EXPECT_TRUE(id->PrimaryKey());
  EXPECT_TRUE(id->AutoIncrement());
  EXPECT_EQ(id->DeclDataType(), u"INTEGER");
  auto n = db->GetTableColumnMetadata(u"k", u"n");
  EXPECT_TRUE(n->NotNull());
  EXPECT_EQ(n->Collation(), u"ansi_ic");
  // An unknown column raises with the table and column in the text, instead of returning empty
  // metadata.
  EXPECT_TRUE(
      RaisesWith<ESQLite3Error>([&] { db->GetTableColumnMetadata(u"k", u"chýba"); }, "no such table column: k.chýba"));
}

// The transaction flag follows this object's own calls only: a failed BEGIN, COMMIT or
// ROLLBACK leaves it, and a transaction ended by other SQL is not seen.
TEST_F(SQLite3DB, TheTransactionFlagFollowsOnlyTheObjectsOwnCalls) {
  auto db = OpenDb();
  db->ExecSQL(u"CREATE TABLE t (v INTEGER)");
  // There is no transaction to end, so SQLite refuses, and the error carries the SQL that was
  // sent.
  EXPECT_TRUE(RaisesWithPart<ESQLite3Error>([&] { db->CommitTransaction(); }, "\r\nCOMMIT TRANSACTION"));
  EXPECT_FALSE(db->TransactionIsActive());
  EXPECT_THROW(db->RollBackTransaction(), ESQLite3Error);
  EXPECT_FALSE(db->TransactionIsActive());
  db->BeginTransaction(sqttDeferred);
  // SQLite does not nest BEGIN. The flag stays true from the first call, which is still in force.
  EXPECT_TRUE(RaisesWithPart<ESQLite3Error>([&] { db->BeginTransaction(sqttExclusive); },
                                            "\r\nBEGIN EXCLUSIVE TRANSACTION"));
  EXPECT_TRUE(db->TransactionIsActive());
  db->ExecSQL(u"INSERT INTO t VALUES (1)");
  // This ends the real transaction behind the object's back: the row is committed while the flag
  // still says active.
  db->ExecSQL(u"COMMIT");
  EXPECT_TRUE(db->TransactionIsActive());  // not asked of the library
  EXPECT_EQ(Count(*db, u"t"), 1);
  // SQLite has no transaction left to commit, so the call fails, and a failed call does not clear
  // the flag.
  EXPECT_THROW(db->CommitTransaction(), ESQLite3Error);
  EXPECT_TRUE(db->TransactionIsActive());
}

// Names of parameters are given to the by-name binds without their colon; the look-up
// takes the full name; statement operations need a prepared statement.
TEST_F(SQLite3DB, ParameterNamesAndUnpreparedStatements) {
  auto db = OpenDb();
  auto stmt = db->CreateStatement(u"SELECT :id");
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { stmt->ParamIndex(u"id"); }, "Unknown parameter name: id"));
  // The by-name bind adds a colon itself, so passing ":id" makes it look for "::id".
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { stmt->BindInteger(u":id", 1); }, "Unknown parameter name: ::id"));
  EXPECT_EQ(stmt->ParamIndex(u":id"), 1);
  // Parameter names are case-sensitive, unlike column names.
  EXPECT_TRUE(RaisesWith<ESQLite3Error>([&] { stmt->BindText(u"ID", u"x"); }, "Unknown parameter name: :ID"));
  // A blob is a clob only in a column declared exactly CLOB; the first column of a name
  // answers for it.
  db->ExecSQL(u"CREATE TABLE c (a clob, b CLOB(10), d TEXT)");
  // x'4100' is "A" in little-endian UTF-16, so the clob column reads back as that letter. The same
  // bytes in the other two columns stay a plain blob, since neither CLOB(10) nor TEXT is exactly
  // CLOB.
  db->ExecSQL(u"INSERT INTO c VALUES (x'4100', x'4100', x'4100')");
  auto read = db->CreateStatement(u"SELECT a, b, d, 1 AS x, 2 AS X FROM c");
  ASSERT_TRUE(read->Step());
  EXPECT_EQ(read->ColumnType(0), sqdtClob);
  EXPECT_EQ(read->ColumnAsText(0), u"A");
  EXPECT_EQ(read->ColumnType(1), sqdtBlob);
  EXPECT_EQ(read->ColumnType(2), sqdtBlob);
  // Column 4 is spelled exactly "X", but column 3 already matches without regard to case, so it
  // wins.
  EXPECT_EQ(read->ColumnIndex(u"X"), 3);
  // Has a database but nothing prepared. Reset tolerates that, while the other calls end in the
  // assertion.
  TSQLite3Statement idle;
  idle.SetDatabase(db.get());
  idle.Reset();  // not prepared: nothing
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { idle.ClearBindings(); }, "Statement is not prepared"));
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { idle.ParamCount(); }, "Statement is not prepared"));
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { idle.ColumnCount(); }, "Statement is not prepared"));
}

// Declared types map by the whole upper-cased text; column names match without regard to
// ASCII case only.
TEST_F(SQLite3DB, DeclaredTypesAndColumnNamesByTheirRules) {
  auto db = OpenDb();
  // l has no type at all and m just a NULL constraint; both map to sqdtNull.
  db->ExecSQL(u"CREATE TABLE d (a integer, b INT, c int64, e double precision, f Double, g FLOAT, h TEXT,"
              u" i nvarchar, j blob, k Clob, l, m NULL, n REAL, \"Číslo\" TEXT)");
  auto stmt = db->CreateStatement(u"SELECT * FROM d");
  // Covers columns 0 to 11, a to m. Columns 12 and 13, n and "Číslo", are checked on their own
  // below.
  const TSQLite3DataType known[] = {sqdtInteger, sqdtInteger, sqdtInt64, sqdtFloat, sqdtFloat, sqdtFloat,
                                    sqdtText,    sqdtText,    sqdtBlob,  sqdtClob,  sqdtNull,  sqdtNull};
  for (Integer c = 0; c < Integer(std::size(known)); ++c)
    EXPECT_EQ(stmt->ColumnTypeFromDeclType(c), known[c]) << StringToUtf8(stmt->ColumnDeclType(c));
  // REAL is a common SQLite type name but has no mapping here, so code asking for the declared
  // type must expect the assertion.
  EXPECT_TRUE(
      RaisesWithPart<EAssertionFailed>([&] { stmt->ColumnTypeFromDeclType(12); }, "Unknown declared type: REAL"));
  // "ČíSLO" differs from the stored "Číslo" in ASCII letters alone and matches. "číslo" differs in
  // the accented first letter, which is not folded.
  EXPECT_EQ(stmt->ColumnIndex(u"ČíSLO"), 13);
  EXPECT_EQ(stmt->ColumnIndex(u"číslo"), -1);
  EXPECT_EQ(stmt->ColumnIndex(u"A"), 0);
  // An empty text is bound as a text, not as NULL.
  auto empty = db->CreateStatement(u"SELECT typeof(:t), length(:t)");
  // One bind fills both uses of :t, so typeof and length look at the same value.
  empty->BindText(u"t", u"");
  ASSERT_TRUE(empty->Step());
  EXPECT_EQ(empty->ColumnAsText(0), u"text");
  EXPECT_EQ(empty->ColumnType(1), sqdtInteger);
  EXPECT_EQ(empty->ColumnAsInt64(1), 0);
}

}  // namespace
