/*
 * Checks that objects, in-memory datasets and SQLite tables survive a trip through a binary data
 * tree. The object tests save under a child name and load by the ClassID attribute, the dataset
 * tests drive a small in-memory dataset, and the SQLite tests share a fixture that opens a
 * database file in a temporary folder. Several tests look into the tree between saving and
 * loading, so the stored shape is pinned as well as the reloaded values. One test builds its tree
 * by hand to reach a flag that saving a table does not set.
 */
#include "base/lib/Core/data/uMarshal.h"

#include "base/lib/Core/data/uContainers.h"
#include "nx/zud/streams/NRLZLibFunc.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

namespace {

// --- a dataset stand-in in memory ----------------------------------------------------------

struct TCell {
  // A new cell starts as NULL, so a row that is appended and posted without being filled reads as
  // all NULLs. The setters go through Set, which clears the flag.
  bool Null = true;
  String Text;
  Int64 Int = 0;
  double Float = 0;
  TBytes Bytes;
};

// Keeps definitions and rows in plain vectors. Append starts a pending row, and the field methods
// work on it until Post adds it to Rows or Cancel drops it; with no pending row they work on the
// row at Cursor. The data members are public so that a test can fill Defs and inspect Rows
// directly.
class TMemDataSet : public TNxMarshalDataSet {
 public:
  struct TDef {
    String Name;
    Integer Type;
    Integer Size;
  };
  std::vector<TDef> Defs;
  std::vector<std::vector<TCell>> Rows;
  Integer Cursor = 0;
  bool IsActive = false;
  // Set between Append and Post or Cancel. The number of cells is taken from Defs at Append, so
  // the definitions have to be in place first.
  std::optional<std::vector<TCell>> Pending;

  bool Active() override { return IsActive; }
  void Open() override {
    IsActive = true;
    Cursor = 0;
  }
  void Close() override {
    IsActive = false;
    // Closing drops the rows but keeps the definitions; emptying Defs takes ClearFieldDefs.
    Rows.clear();
  }
  Integer RecordCount() override { return static_cast<Integer>(Rows.size()); }
  void First() override { Cursor = 0; }
  void Next() override { ++Cursor; }
  bool Eof() override { return Cursor >= RecordCount(); }
  void Append() override { Pending = std::vector<TCell>(Defs.size()); }
  // Needs Cursor on an existing row. Cursor keeps its value, so afterwards it points at the row
  // that followed, or at the end if the last row was deleted.
  void Delete() override { Rows.erase(Rows.begin() + Cursor); }
  void Post() override {
    if (Pending) Rows.push_back(*Pending);
    // Must come after the copy into Rows. With Pending empty again, Cell reads from Rows, and the
    // cursor is put on the row just added.
    Pending.reset();
    Cursor = RecordCount() - 1;
  }
  void Cancel() override { Pending.reset(); }
  // The position is kept in one byte, which covers 0 to 255; the datasets in these tests have at
  // most two rows. GotoBookmark takes an empty bookmark as the first row.
  TBytes GetBookmark() override { return TBytes{static_cast<Byte>(Cursor)}; }
  void GotoBookmark(const TBytes& A) override { Cursor = A.empty() ? 0 : A[0]; }
  void ClearFieldDefs() override { Defs.clear(); }
  void AddFieldDef(const String& AName, Integer AType, Integer ASize, bool) override {
    Defs.push_back({AName, AType, ASize});
  }
  Integer FieldDefCount() override { return static_cast<Integer>(Defs.size()); }
  String FieldDefName(Integer I) override { return Defs[I].Name; }
  Integer FieldDefDataType(Integer I) override { return Defs[I].Type; }
  Integer FieldDefSize(Integer I) override { return Defs[I].Size; }
  Integer FieldCount() override { return static_cast<Integer>(Defs.size()); }
  Integer FieldDataType(Integer I) override { return Defs[I].Type; }
  TCell& Cell(Integer I) { return Pending ? (*Pending)[I] : Rows[Cursor][I]; }
  TCell& Set(Integer I) {
    Cell(I).Null = false;
    return Cell(I);
  }
  bool FieldIsNull(Integer I) override { return Cell(I).Null; }
  // Replacing the whole cell sets Null and also removes an old value of whichever kind the cell
  // held.
  void SetFieldNull(Integer I) override { Cell(I) = TCell(); }
  String GetFieldText(Integer I) override { return Cell(I).Text; }
  void SetFieldText(Integer I, const String& A) override { Set(I).Text = A; }
  Integer GetFieldInteger(Integer I) override { return static_cast<Integer>(Cell(I).Int); }
  void SetFieldInteger(Integer I, Integer A) override { Set(I).Int = A; }
  Int64 GetFieldInt64(Integer I) override { return Cell(I).Int; }
  void SetFieldInt64(Integer I, Int64 A) override { Set(I).Int = A; }
  bool GetFieldBoolean(Integer I) override { return Cell(I).Int != 0; }
  // Booleans share the integer slot as 0 or 1, which is why the round-trip test reads a true field
  // as Int 1.
  void SetFieldBoolean(Integer I, bool A) override { Set(I).Int = A; }
  double GetFieldFloat(Integer I) override { return Cell(I).Float; }
  void SetFieldFloat(Integer I, double A) override { Set(I).Float = A; }
  TBytes GetFieldBytes(Integer I) override { return Cell(I).Bytes; }
  void SetFieldBytes(Integer I, const TBytes& A) override { Set(I).Bytes = A; }
};

// Saves a string list as a child node, loads it by its stored class id, then repeats the load from
// a tree that went through a byte stream.
TEST(Marshal, ObjectsRoundTripByClassId) {
  auto list = TNxStringList::New({u"x", u"y"});
  auto tree = NewBinaryDataTree();
  NxMarshal()->Save(tree, u"list", list);
  auto node = tree->GetChild(u"list");
  ASSERT_TRUE(node);
  // The stored id is the name without the TNx prefix of the C++ class, so trees depend on this
  // text and not on the C++ type name.
  EXPECT_EQ(node->ReadStringAttribute(u"ClassID", u""), u"StringList");
  EXPECT_EQ(node->GetFirstChild()->GetName(), u"Item");

  auto loaded = Supports<INxStringList>(NxMarshal()->Load(tree, u"list"));
  ASSERT_TRUE(loaded);
  // The two items are joined by one line break and none follows the last item.
  EXPECT_EQ(loaded->GetTextStr(), u"x\r\ny");

  auto ints = TNxIntegerList::New({1, 2});
  auto clone = NxMarshal()->CloneObject(ints);
  EXPECT_TRUE(clone->SameAs(ints));
  EXPECT_FALSE(NxMarshal()->CloneObject(list)->SameAs(list));  // string lists never compare
  // The lookup ignores case and answers with the registered spelling.
  EXPECT_EQ(NxMarshal()->GetClassDisplayName(u"integerlist"), u"IntegerList");

  // Through the tree's bytes as well.
  TBytesStream stream;
  tree->SaveToStream(&stream);
  // Saving leaves the position behind the written bytes, so the stream has to be rewound before it
  // can be read.
  stream.SetPosition(0);
  auto reread = NewBinaryDataTree();
  reread->LoadFromStream(&stream);
  EXPECT_EQ(Supports<INxStringList>(NxMarshal()->Load(reread, u"list"))->GetCount(), 2);
}

// Separates absence from error: a null object saved under a name leaves no child and loads as
// null, while a node that is present but names no known class raises.
TEST(Marshal, AbsentObjectsAndUnknownClasses) {
  auto tree = NewBinaryDataTree();
  NxMarshal()->Save(tree, u"none", nullptr);
  EXPECT_FALSE(tree->GetFirstChild());
  EXPECT_FALSE(NxMarshal()->Load(tree, u"none"));
  EXPECT_FALSE(NxMarshal()->Load(nullptr));
  auto bare = tree->AddChild(u"bare");
  EXPECT_TRUE(
      nx_test::RaisesWith<ENxMarshal>([&] { NxMarshal()->Load(bare); }, "Nepodarilo sa vytvoriť objekt triedy \"\"."));
  // The same node is used again, now with a class id that no class has. The message quotes the id,
  // which was empty in the check before.
  bare->WriteStringAttribute(u"ClassID", u"Nothing", u"");
  EXPECT_TRUE(nx_test::RaisesWith<ENxMarshal>([&] { NxMarshal()->Load(bare); },
                                              "Nepodarilo sa vytvoriť objekt triedy \"Nothing\"."));
  // Without a child name there is nothing to leave out, so this overload asserts on a null object.
  EXPECT_THROW(NxMarshal()->Save(tree, INxSerializablePtr()), EAssertionFailed);
}

TEST(Marshal, FactoryRefusesDoubleRegistration) {
  // A separate factory keeps the registrations of this test away from the one behind NxMarshal().
  TIntfPtr<TNxSerializableObjectFactory> factory(NxCreate<TNxSerializableObjectFactory>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxStringList>());
  EXPECT_THROW(factory->RegisterClass(TNxSerializableClass::Of<TNxStringList>()), EAssertionFailed);
  // Creation finds the class without regard to case. After UnregisterClass the same class gives a
  // null object and an empty display name.
  EXPECT_TRUE(factory->CreateObject(u"STRINGLIST"));
  factory->UnregisterClass(TNxSerializableClass::Of<TNxStringList>());
  EXPECT_FALSE(factory->CreateObject(u"StringList"));
  EXPECT_EQ(factory->GetClassDisplayName(u"StringList"), u"");
}

// Sends one filled row and one row of NULLs with six field types through the tree into a dataset
// that already has other definitions and a row.
TEST(Marshal, DataSetRoundTripKeepsNullsAndBytes) {
  TMemDataSet source;
  source.Defs = {{u"Name", mftString, 20}, {u"Count", mftInteger, 0}, {u"Ok", mftBoolean, 0},
                 {u"Amount", mftFloat, 0}, {u"Data", mftBlob, 0},     {u"Big", mftLargeint, 0}};
  source.Open();
  source.Append();
  source.SetFieldText(0, u"prvý");
  source.SetFieldInteger(1, 7);
  source.SetFieldBoolean(2, true);
  source.SetFieldFloat(3, 12.5);
  source.SetFieldBytes(4, {0, 1, 2, 0xFF});
  source.SetFieldInt64(5, 0x123456789ALL);
  source.Post();
  source.Append();  // a row of NULLs
  source.Post();
  // Parked on the second row so that a restored position can be told from the 0 that First would
  // leave.
  source.Cursor = 1;

  auto tree = NewBinaryDataTree();
  NxMarshal()->SaveDataSet(tree, u"ds", &source);
  EXPECT_EQ(source.Cursor, 1);  // position restored
  auto ds = tree->GetChild(u"ds");
  auto firstRow = ds->GetChild(u"Rows")->GetFirstChild();
  EXPECT_EQ(firstRow->GetName(), u"Row");
  // Data is the fifth field, hence four GetNext calls. Its bytes are stored as Base64: 00 01 02
  // gives AAEC and the single FF gives /w==.
  EXPECT_EQ(firstRow->GetFirstChild()->GetNext()->GetNext()->GetNext()->GetNext()->GetAsString(), u"AAEC/w==");
  EXPECT_FALSE(ds->GetChild(u"FieldDefs")->GetLastChild()->GetChild(u"Size"));  // size 0 not stored

  TMemDataSet target;
  // Old content in the target shows that loading replaces definitions and rows instead of adding
  // to them: afterwards there are six definitions and two rows.
  target.Defs = {{u"Old", mftInteger, 0}};
  target.Open();
  target.Append();
  target.SetFieldInteger(0, 1);
  target.Post();
  NxMarshal()->LoadDataSet(tree, u"ds", &target);
  ASSERT_EQ(target.Defs.size(), 6u);
  EXPECT_EQ(target.Defs[0].Size, 20);
  ASSERT_EQ(target.Rows.size(), 2u);
  EXPECT_EQ(target.Rows[0][0].Text, u"prvý");
  EXPECT_EQ(target.Rows[0][1].Int, 7);
  EXPECT_EQ(target.Rows[0][2].Int, 1);
  EXPECT_EQ(target.Rows[0][3].Float, 12.5);
  EXPECT_EQ(target.Rows[0][4].Bytes, (TBytes{0, 1, 2, 0xFF}));
  EXPECT_EQ(target.Rows[0][5].Int, 0x123456789ALL);
  for (const auto& cell : target.Rows[1]) EXPECT_TRUE(cell.Null);

  // Without the child the dataset stays closed without definitions.
  NxMarshal()->LoadDataSet(tree, u"missing", &target);
  // The target was open and filled by the load before, so this also shows that a missing child
  // closes it and clears it.
  EXPECT_FALSE(target.Active());
  EXPECT_TRUE(target.Defs.empty());
}

TEST(Marshal, DataSetRefusesUnknownFieldTypes) {
  TMemDataSet source;
  // 99 is none of the field types the marshaller handles. Saving asserts on it even though the
  // only cell is NULL.
  source.Defs = {{u"X", 99, 0}};
  source.Open();
  source.Append();
  source.Post();
  auto tree = NewBinaryDataTree();
  EXPECT_THROW(NxMarshal()->SaveDataSet(tree, u"ds", &source), EAssertionFailed);
}

// Gives each test an open SQLite database in a folder of its own. Members are destroyed in reverse
// order, so db goes before folder; swapping the two would let the folder object go while the
// database file is still in use.
class MarshalSQLite : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetFileName(folder.Path() + u"/db.sqlite");
    db.Open();
  }
  nx_test::TTempFolder folder;
  TSQLite3Database db;
};

// Saves a table with typed, NULL and out-of-range looking values, checks the tree, loads it into a
// new table and reads that back with plain SQL.
TEST_F(MarshalSQLite, TableRoundTripWithNullsBlobsAnd64BitIntegers) {
  db.ExecSQL(u"CREATE TABLE \"src tab\" (id INTEGER, big BIGINT, name TEXT, amount DOUBLE, data BLOB, memo CLOB)");
  db.ExecSQL(u"INSERT INTO \"src tab\" VALUES (%d, %d, %s, %f, NULL, %s)",
             {1, Int64(0x7FFFFFFFFFFFLL), u"a'b", 1.5, u"m"});
  db.ExecSQL(u"INSERT INTO \"src tab\" VALUES (NULL, NULL, NULL, NULL, NULL, NULL)");
  // 4294967297 is 2^32 + 1 in a column declared INTEGER. Read as 32 bits it would become 1, so the
  // value shows that the column is carried with 64 bits.
  db.ExecSQL(u"INSERT INTO \"src tab\" (id, data) VALUES (4294967297, x'00789C')");

  auto tree = NewBinaryDataTree();
  NxMarshal()->SaveSQLite3Table(tree, u"t", &db, u"src tab");
  auto defs = tree->GetChild(u"t")->GetChild(u"FieldDefs");
  std::vector<Integer> types;
  for (auto d = defs->GetFirstChild(); d; d = d->GetNext()) types.push_back(d->ReadInteger(u"DataType", 0));
  // One code for each declared column type in table order, so INTEGER gives 3, BIGINT 25, TEXT 1,
  // DOUBLE 6, BLOB 15 and CLOB 16.
  EXPECT_EQ(types, (std::vector<Integer>{3, 25, 1, 6, 15, 16}));
  auto rows = tree->GetChild(u"t")->GetChild(u"Rows");
  EXPECT_EQ(rows->GetFirstChild()->GetName(), u"R");
  // Blobs are stored raw, never as Base64, and never marked compressed.
  auto lastBlob = rows->GetLastChild()->GetFirstChild()->GetNext()->GetNext()->GetNext()->GetNext();
  EXPECT_EQ(lastBlob->GetAsData(), (TBytes{0x00, 0x78, 0x9C}));
  EXPECT_FALSE(lastBlob->ReadBooleanAttribute(u"Compressed", false));

  // The table name holds a double quote and further statement text. It has to be quoted with the
  // inner quote doubled, as the SELECT below does, to remain a single identifier.
  NxMarshal()->LoadSQLite3Table(tree, u"t", &db, u"copy\"; DROP TABLE x; --");
  auto stmt = db.CreateStatement(
      u"SELECT id, big, name, amount, data, memo, typeof(id) FROM \"copy\"\"; DROP TABLE x; --\" ORDER BY ROWID");
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsInteger(0), 1);
  EXPECT_EQ(stmt->ColumnAsInt64(1), 0x7FFFFFFFFFFFLL);
  EXPECT_EQ(stmt->ColumnAsText(2), u"a'b");
  EXPECT_EQ(stmt->ColumnAsDouble(3), 1.5);
  EXPECT_EQ(stmt->ColumnType(4), sqdtNull);
  EXPECT_EQ(stmt->ColumnAsClob(5), u"m");
  ASSERT_TRUE(stmt->Step());
  // The second source row was inserted as all NULLs, and no column may come back as 0 or empty
  // text.
  for (Integer i = 0; i < 6; ++i) EXPECT_EQ(stmt->ColumnType(i), sqdtNull) << i;
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsInt64(0), 4294967297LL);
  EXPECT_EQ(stmt->ColumnAsBlobBytes(4), (TBytes{0x00, 0x78, 0x9C}));
  EXPECT_EQ(stmt->ColumnType(1), sqdtNull);  // bindings do not leak from the row before
  EXPECT_FALSE(stmt->Step());
}

// Random rows of every column kind through a saved tree into a new table: numbers at
// the extremes of their types, texts with NUL, Slovak letters, quotes and characters
// beyond the BMP, and blobs of any bytes (also empty, also zlib-like) come back as
// they went in, in their order.
TEST_F(MarshalSQLite, RandomRowsRoundTrip) {
  db.ExecSQL(u"CREATE TABLE src (i INTEGER, b BIGINT, d DOUBLE, t TEXT, x BLOB, c CLOB)");
  // The fixed seed makes each run draw the same rows, so a failing row number can be reproduced.
  std::mt19937_64 rng(5106);
  const Int64 ints[] = {INT64_MIN, INT64_MIN + 1, INT32_MIN, -1, 0, 1, INT32_MAX, Int64(INT32_MAX) + 1, INT64_MAX};
  const double doubles[] = {0.0, -1.5, 1e308, -1e-308, 4.9e-324, 0.1, 123456789.125};
  // The NUL piece needs an explicit length, because a literal would end at the NUL and give an
  // empty string.
  const String pieces[] = {u"a", u"'", u"\"", u"ž", u"Ľ", String(u"\0", 1), u"\U0001F600", u"\r\n", u"; --"};
  struct Row {
    Int64 i, b;
    double d;
    String t, c;
    TBytes x;
  };
  std::vector<Row> rows;
  // Joins 0 to 5 pieces, so empty texts occur too.
  auto text = [&] {
    String s;
    for (int n = rng() % 6; n > 0; --n) s += pieces[rng() % std::size(pieces)];
    return s;
  };
  db.BeginTransaction(sqttDeferred);  // one write to the file for the whole test
  auto insert = db.CreateStatement(u"INSERT INTO src VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (int n = 0; n < 200; ++n) {
    // Half of the b values come from the list of extremes and half are any 64-bit pattern; the
    // doubles are mixed in the same way. A braced list is evaluated left to right, so the draws
    // keep their order.
    Row r{ints[rng() % std::size(ints)], rng() % 2 ? ints[rng() % std::size(ints)] : Int64(rng()),
          rng() % 2 ? doubles[rng() % std::size(doubles)] : double(Int64(rng())) / 7, text(), text(), {}};
    // About a third of the blobs start with the two bytes of a common zlib header, followed by 0
    // to 19 random bytes. They must be stored as they are and not be taken for compressed data.
    if (rng() % 3 == 0) r.x = {0x78, 0x9C};
    for (int k = rng() % 20; k > 0; --k) r.x.push_back(uint8_t(rng()));
    insert->BindInt64(1, r.i);
    insert->BindInt64(2, r.b);
    insert->BindDouble(3, r.d);
    insert->BindText(4, r.t);
    insert->BindBlobAsBytes(5, r.x);
    insert->BindClob(6, r.c);
    insert->Step();
    // A statement that has been stepped must be reset before it can be bound and run for the next
    // row.
    insert->Reset();
    rows.push_back(r);
  }
  auto tree = NewBinaryDataTree();
  // Both calls run while the transaction of this test is open, so the marshaller has to work
  // inside a transaction held by its caller.
  NxMarshal()->SaveSQLite3Table(tree, u"t", &db, u"src");
  NxMarshal()->LoadSQLite3Table(tree, u"t", &db, u"copy");
  db.CommitTransaction();
  // Rows are compared by position, so they are read in insertion order, which also checks that the
  // order survived.
  auto stmt = db.CreateStatement(u"SELECT i, b, d, t, x, c FROM copy ORDER BY ROWID");
  for (size_t n = 0; n < rows.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "row " << n);
    ASSERT_TRUE(stmt->Step());
    const Row& r = rows[n];
    EXPECT_EQ(stmt->ColumnAsInt64(0), r.i);
    EXPECT_EQ(stmt->ColumnAsInt64(1), r.b);
    EXPECT_EQ(stmt->ColumnAsDouble(2), r.d);
    EXPECT_EQ(stmt->ColumnAsText(3), r.t);
    EXPECT_EQ(stmt->ColumnAsBlobBytes(4), r.x);
    EXPECT_EQ(stmt->ColumnAsClob(5), r.c);
  }
  EXPECT_FALSE(stmt->Step());
}

// With no rows to copy, the field definitions alone must be enough to create the target table.
TEST_F(MarshalSQLite, EmptyTableKeepsItsSchema) {
  db.ExecSQL(u"CREATE TABLE e (a INTEGER, b TEXT)");
  auto tree = NewBinaryDataTree();
  NxMarshal()->SaveSQLite3Table(tree, u"t", &db, u"e");
  NxMarshal()->LoadSQLite3Table(tree, u"t", &db, u"e2");
  EXPECT_TRUE(db.TableExists(u"e2"));
  auto stmt = db.CreateStatement(u"SELECT count(*) FROM e2");
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsInteger(0), 0);
  EXPECT_EQ(stmt->ColumnCount(), 1);
  auto cols = db.CreateStatement(u"SELECT a, b FROM e2");
  // The declared type is known from the prepared statement, so no Step is needed on the empty
  // table.
  EXPECT_EQ(cols->ColumnDeclType(1), u"TEXT");
  // An absent child creates nothing.
  NxMarshal()->LoadSQLite3Table(tree, u"absent", &db, u"e3");
  EXPECT_FALSE(db.TableExists(u"e3"));
}

TEST_F(MarshalSQLite, CompressedFlagInflatesBlobs) {
  // A blob marked compressed (as a stored tree may carry it) is inflated; unmarked bytes
  // that happen to look like zlib are stored as they are.
  auto tree = NewBinaryDataTree();
  auto t = tree->AddChild(u"t");
  auto def = t->AddChild(u"FieldDefs")->AddChild(u"FieldDef");
  // 15 is the code that the table round trip expects for a BLOB column.
  def->WriteInteger(u"DataType", 15, 0);
  def->WriteString(u"Name", u"b", u"");
  auto rows = t->AddChild(u"Rows");
  TBytesStream plain(TBytes{'h', 'i'});
  TBytesStream packed;
  NRLZLibFunc::Compress(&plain, &packed, 0, 6);
  TBytes zbytes = packed.Bytes();
  // Cuts the copied buffer to the size of the stream, so that the node holds exactly the
  // compressed bytes.
  zbytes.resize(static_cast<size_t>(packed.Size()));
  auto f1 = rows->AddChild(u"R")->AddChild(u"F");
  f1->SetAsData(zbytes);
  f1->WriteBooleanAttribute(u"Compressed", true, false);
  // Same bytes as in the first row but without the flag. The two rows differ in nothing else, so
  // the flag alone decides whether the blob is inflated.
  rows->AddChild(u"R")->AddChild(u"F")->SetAsData(zbytes);
  NxMarshal()->LoadSQLite3Table(tree, u"t", &db, u"z");
  auto stmt = db.CreateStatement(u"SELECT b FROM z ORDER BY ROWID");
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsBlobBytes(0), (TBytes{'h', 'i'}));
  ASSERT_TRUE(stmt->Step());
  EXPECT_EQ(stmt->ColumnAsBlobBytes(0), zbytes);
}

}  // namespace
