#include <gtest/gtest.h>

#include "adopted/nal/mt/MtMemDS.h"
#include "tests/adopted/nal/mt/MemTableFixture.h"
#include "tests/support/ExceptionMessage.h"

#include <algorithm>
#include <climits>

using namespace nx_test;

namespace {

constexpr Integer cFirstId = INT_MIN + 1;

// ---------------------------------------------------------------------------
// Layout

TEST(MtMemoryDataLayout, RowDataHoldsAFlagByteAndTheValueWidthPerStoredDefinition) {
  auto t = NewTable({{u"I", ftInteger},
                     {u"S", ftString, 10},
                     {u"W", ftWideString, 5},
                     {u"B", ftBlob},
                     {u"D", ftDate},
                     {u"V", ftVariant},
                     {u"G", ftGuid, 38},
                     {u"M", ftMemo},
                     {u"L", ftLargeint},
                     {u"Y", ftVarBytes, 6}},
                    false);
  for (Integer i = 0; i < t->FieldDefs().Count(); ++i) t->FieldDefs().Items(i)->CreateField(t.get());
  TField* calc = new TIntegerField;
  calc->SetFieldName(u"C");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(t.get());
  t->Open();
  // I 1+4, S 1+11, W 1+12, B none, D 1+4, V 1+24, G 1+39, M none, L 1+8, Y 1+8
  EXPECT_EQ(t->RecordSize(), 5 + 12 + 13 + 5 + 25 + 40 + 9 + 9);
  EXPECT_EQ(t->Offsets(), (std::vector<Word>{0, 5, 17, 30, 30, 35, 60, 100, 100, 109}));
  EXPECT_EQ(t->BookmarkOfs(), t->RecordSize() + 5);  // one calculated integer: flag and 4 bytes
  EXPECT_EQ(t->BlobOfs(), t->BookmarkOfs() + 5);
  EXPECT_EQ(t->RecBufSize(), t->BlobOfs() + 2 * static_cast<Integer>(sizeof(void*)));

  // Values of every kind go in and come back.
  t->OnCalcFields = [](TDataSet* ds) { ds->FieldByName(u"C")->SetAsInteger(ds->FieldByName(u"I")->AsInteger() * 2); };
  t->Append();
  t->FieldByName(u"I")->SetAsInteger(21);
  t->FieldByName(u"S")->SetAsString(u"abc");
  t->FieldByName(u"W")->SetAsString(u"čšž");
  t->FieldByName(u"D")->SetAsDateTime(EncodeDate(2024, 12, 31));
  t->FieldByName(u"L")->SetAsLargeInt(1LL << 40);
  t->FieldByName(u"M")->SetAsString(u"memo");
  t->Post();
  EXPECT_EQ(t->FieldByName(u"C")->AsInteger(), 42);
  EXPECT_EQ(t->FieldByName(u"S")->AsString(), u"abc");
  EXPECT_EQ(t->FieldByName(u"W")->AsString(), u"čšž");
  EXPECT_EQ(t->FieldByName(u"D")->AsDateTime(), EncodeDate(2024, 12, 31));
  EXPECT_EQ(t->FieldByName(u"L")->AsLargeInt(), 1LL << 40);
  EXPECT_EQ(t->FieldByName(u"M")->AsString(), u"memo");
  EXPECT_TRUE(t->FieldByName(u"G")->IsNull());
}

TEST(MtMemoryDataLayout, ARecordOfExactly65535BytesOpensAndOneMoreByteOverflows) {
  auto fits = NewTable({{u"B", ftBytes, 65534}});
  EXPECT_TRUE(fits->Active());
  EXPECT_EQ(fits->RecordSize(), 65535);

  auto big = NewTable({{u"B", ftBytes, 65535}}, false);
  EXPECT_TRUE(RaisesWith<EMtMemDSRecordSizeOverflow>(
      [&] { big->Open(); },
      "Bola prekročená veľkosť pamäte pre riadok datasetu (max. možná veľkosť 65535, aktuálna veľkosť 65536)."));
  EXPECT_FALSE(big->Active());
}

// Float fields without a display format get one from the decimal places the handler
// gives when the definitions are brought up to date.
TEST(MtMemoryDataLayout, FloatFieldsTakeADisplayFormatFromTheHandlersDecimalPlaces) {
  auto t = NewTable({{u"A", ftFloat}, {u"B", ftCurrency}, {u"C", ftFloat}, {u"D", ftFloat}, {u"I", ftInteger}});
  t->FieldByName(u"C")->SetDisplayWidth(3);
  static_cast<TFloatField*>(t->FieldByName(u"D"))->DisplayFormat = u"0.00";
  std::vector<String> asked;
  t->OnGetFieldFormatDecimalPlaces = [&](TObject* Sender, TField* AField, Byte& APlaces, Byte& AMandatory) {
    EXPECT_EQ(Sender, t.get());
    EXPECT_EQ(APlaces, 0);
    asked.push_back(AField->FieldName());
    AField->SetDisplayWidth(AField->FieldName() == u"C" ? 3 : 12);
    APlaces = AField->FieldName() == u"B" ? 0 : 2;
    AMandatory = AField->FieldName() == u"A" ? 1 : 0;
    return true;
  };
  t->FieldDefs().Update();
  EXPECT_EQ(asked, (std::vector<String>{u"A", u"B", u"C"}));
  auto format = [&](const char16_t* AName) { return static_cast<TFloatField*>(t->FieldByName(AName))->DisplayFormat; };
  // 12 - 2 - 1 "#", "0,", "." with one "0" and max(2 - 1, 9) "#".
  EXPECT_EQ(format(u"A"), u"#########0,.0#########");
  EXPECT_EQ(format(u"B"), u"###########0,");
  EXPECT_EQ(format(u"C"), u"0,.#########");
  EXPECT_EQ(format(u"D"), u"0.00");
  // A handler that answers False leaves the format alone; places below the mandatory
  // ones stop with an assertion.
  static_cast<TFloatField*>(t->FieldByName(u"A"))->DisplayFormat = String();
  static_cast<TFloatField*>(t->FieldByName(u"B"))->DisplayFormat = String();
  t->OnGetFieldFormatDecimalPlaces = [](TObject*, TField* AField, Byte& APlaces, Byte& AMandatory) {
    APlaces = 1;
    AMandatory = 2;
    return AField->FieldName() != u"A";
  };
  EXPECT_THROW(t->FieldDefs().Update(), EAssertionFailed);
  EXPECT_EQ(format(u"A"), u"");
  EXPECT_EQ(format(u"B"), u"");
}

TEST(MtMemoryDataLayout, SupportedTypesAreTheStoredAndTheBlobTypes) {
  for (TFieldType type : {ftString, ftSmallint, ftBCD, ftADT, ftVariant, ftGuid, ftBlob, ftWideMemo, ftOraClob})
    EXPECT_TRUE(TMtMemoryData::IsSupportedFieldType(type)) << int(type);
  for (TFieldType type : {ftUnknown, ftCursor, ftInterface, ftArray, ftDataSet, ftFMTBcd, ftSingle})
    EXPECT_FALSE(TMtMemoryData::IsSupportedFieldType(type)) << int(type);
}

// ---------------------------------------------------------------------------
// Identities, auto-increment, record numbers, bookmarks

TEST(MtMemoryDataRows, IdentitiesRestartAfterEmptyTableWhileAutoIncrementGoesOn) {
  auto t = NewTable({{u"N", ftInteger}, {u"A", ftAutoInc}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2)});
  t->First();
  EXPECT_EQ(IdOf(t->GetBookmark()), cFirstId);
  EXPECT_EQ(t->FieldByName(u"A")->AsInteger(), 1);
  t->Last();
  EXPECT_EQ(IdOf(t->GetBookmark()), cFirstId + 1);
  EXPECT_EQ(t->FieldByName(u"A")->AsInteger(), 2);

  t->EmptyTable();
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_EQ(t->LastID(), TMtMemoryData::cNoRowID);
  AppendValues(t.get(), u"N", {Variant(3)});
  EXPECT_EQ(IdOf(t->GetBookmark()), cFirstId);
  EXPECT_EQ(t->FieldByName(u"A")->AsInteger(), 3);

  // Deleting the last row restarts the numbering too; closing restarts auto-increment.
  t->Delete();
  EXPECT_EQ(t->LastID(), TMtMemoryData::cNoRowID);
  t->Close();
  t->Open();
  EXPECT_EQ(t->NextAutoInc(), 1);
}

// Emptying a table frees everything its rows hold outside the table's own memory: texts in
// variants, blobs, a row made on the heap that joined the table. (This test program runs
// under the leak checker: anything left over fails it at exit.) The table works on after.
TEST(MtMemoryDataRows, EmptyingFreesWhatTheRowsHoldBesideTheTablesMemory) {
  const String longText(200, u'x');  // far beyond any small-text buffer
  for (const TDef def : {TDef{u"V", ftVariant}, TDef{u"M", ftMemo}}) {
    SCOPED_TRACE(StringToUtf8(def.Name));
    auto t = NewTable({{u"N", ftInteger}, def});
    AppendValues(t.get(), def.Name, {Variant(longText + u"1"), Variant(longText + u"2")});
    t->EmptyTable();
    AppendValues(t.get(), def.Name, {Variant(String(u"after"))});
    EXPECT_EQ(Column(t.get(), def.Name), (std::vector<std::string>{"after"}));
    t->Last();
    t->Delete();
    AppendValues(t.get(), def.Name, {Variant(longText)});
  }  // the table goes with a row holding the long text

  // Plain rows beside a heap row, one of the plain ones deleted before the emptying.
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2), Variant(3)});
  new TMemoryRecord(t.get());  // joins the table as its last row, owned by it
  t->Refresh();
  t->First();
  t->Delete();
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"2", "3", "<null>"}));
  t->EmptyTable();
  EXPECT_EQ(t->RecordCount(), 0);
  AppendValues(t.get(), u"N", {Variant(4), Variant(5)});
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"4", "5"}));
  new TMemoryRecord(t.get());  // and one more left to the table's end
}

// Rows take the memory of deleted and emptied rows again: a new row starts without
// values whatever the row before it in that memory held.
TEST(MtMemoryDataRows, NewRowsInTheMemoryOfDeletedRowsStartEmpty) {
  auto t = NewTable({{u"I", ftInteger}, {u"S", ftString, 20}});
  std::vector<std::string> expected;
  for (Integer i = 0; i < 200; ++i) {
    t->Append();
    t->FieldByName(u"I")->SetAsInteger(i);
    t->FieldByName(u"S")->SetAsString(u"row " + IntToStr(i));
    t->Post();
    if (i % 3) expected.push_back(std::to_string(i));
  }
  t->First();
  while (!t->Eof())
    if (t->FieldByName(u"I")->AsInteger() % 3 == 0)
      t->Delete();
    else
      t->Next();
  for (Integer i = 0; i < 100; ++i) {
    t->Append();
    t->FieldByName(u"I")->SetAsInteger(1000 + i);
    if (i % 2 == 0) t->FieldByName(u"S")->SetAsString(u"new " + IntToStr(i));
    t->Post();
    expected.push_back(std::to_string(1000 + i));
  }
  EXPECT_EQ(Column(t.get(), u"I"), expected);
  const std::vector<std::string> texts = Column(t.get(), u"S");
  for (Integer i = 0; i < 100; ++i)
    EXPECT_EQ(texts[texts.size() - 100 + size_t(i)], i % 2 ? "<null>" : "new " + std::to_string(i)) << i;

  t->EmptyTable();
  AppendValues(t.get(), u"I", {Variant(7), Variant()});
  EXPECT_EQ(Column(t.get(), u"I"), (std::vector<std::string>{"7", "<null>"}));
  EXPECT_EQ(Column(t.get(), u"S"), (std::vector<std::string>{"<null>", "<null>"}));
}

TEST(MtMemoryDataRows, AutoIncrementFieldsOfARowShareOneValueThatReplacesWhatWasTyped) {
  auto t = NewTable({{u"A1", ftAutoInc}, {u"A2", ftAutoInc}});
  t->Append();
  t->FieldByName(u"A1")->SetAsInteger(77);
  t->Post();
  t->Append();
  t->Post();
  t->First();
  EXPECT_EQ(t->FieldByName(u"A1")->AsInteger(), 1);
  EXPECT_EQ(t->FieldByName(u"A2")->AsInteger(), 1);
  t->Next();
  EXPECT_EQ(t->FieldByName(u"A1")->AsInteger(), 2);
  EXPECT_EQ(t->FieldByName(u"A2")->AsInteger(), 2);
}

TEST(MtMemoryDataRows, InsertPlacesTheRowBeforeTheCurrentOne) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(3)});
  t->Last();
  t->Insert();
  t->FieldByName(u"N")->SetAsInteger(2);
  t->Post();
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(MtMemoryDataRows, RecordNumbers) {
  auto t = NewTable({{u"N", ftInteger}});
  EXPECT_EQ(t->RecNo(), 0);
  AppendValues(t.get(), u"N", {Variant(10), Variant(20), Variant(30)});
  t->SetRecNo(2);
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 20);
  EXPECT_EQ(t->RecNo(), 2);
  t->SetRecNo(0);
  t->SetRecNo(4);
  EXPECT_EQ(t->RecNo(), 2);
}

TEST(MtMemoryDataRows, BookmarksCompareByCreationOrderWhereverTheRowsStand) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2)});
  t->First();
  TBookmark first = t->GetBookmark();
  t->Next();
  TBookmark second = t->GetBookmark();
  t->SortOnFields(u"N", false, true);
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(t->CompareBookmarks(first, second), -1);
  EXPECT_EQ(t->CompareBookmarks(second, first), 1);
  EXPECT_EQ(t->CompareBookmarks(TBookmark(), first), -1);
  EXPECT_EQ(t->CompareBookmarks(first, TBookmark()), 1);
  EXPECT_EQ(t->CompareBookmarks(TBookmark(), TBookmark()), 0);

  EXPECT_TRUE(t->BookmarkValid(first));
  Integer none = TMtMemoryData::cNoRowID;
  TBookmark noRow(4);
  std::memcpy(noRow.data(), &none, 4);
  EXPECT_FALSE(t->BookmarkValid(noRow));
  t->Close();
  EXPECT_FALSE(t->BookmarkValid(first));
}

// A bookmark finds its row from wherever the cursor stands (before it, after it, at either
// end), after a sort moved the rows and a delete closed a gap; a row the filter hides leaves
// the cursor where it was.
TEST(MtMemoryDataRows, BookmarksFindTheirRowsFromAnyCursorPosition) {
  auto t = NewTable({{u"N", ftInteger}});
  std::vector<Variant> values;
  for (int i = 1; i <= 40; ++i) values.push_back(Variant(i));
  AppendValues(t.get(), u"N", values);
  std::vector<std::pair<TBookmark, int>> marks;
  for (t->First(); !t->Eof(); t->Next()) marks.emplace_back(t->GetBookmark(), t->FieldByName(u"N")->AsInteger());
  t->SortOnFields(u"N", false, true);
  t->Locate(u"N", Variant(13), {});
  t->Delete();
  auto at = [&](const char* AWhere) {
    for (const auto& [mark, n] : marks) {
      if (n == 13) continue;
      if (std::strcmp(AWhere, "first") == 0) t->First();
      if (std::strcmp(AWhere, "last") == 0) t->Last();
      t->GotoBookmark(mark);
      EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), n) << AWhere;
    }
  };
  at("first");
  at("last");
  at("walking");
  std::reverse(marks.begin(), marks.end());
  at("walking back");

  t->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"N")->AsInteger() % 2 == 0; });
  t->SetFiltered(true);
  t->Locate(u"N", Variant(20), {});
  t->GotoBookmark(marks.front().first);  // 40: shown
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 40);
  t->GotoBookmark(marks[1].first);  // 39: hidden, the cursor stays
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 40);
}

// ---------------------------------------------------------------------------
// Values

TEST(MtMemoryDataValues, NullsVariantsAndEmptyTexts) {
  auto t = NewTable({{u"S", ftWideString, 10}, {u"V", ftVariant}, {u"D", ftDate}});
  t->Append();
  std::vector<Byte> emptyText(22, 0);
  t->FieldByName(u"S")->SetData(emptyText.data());  // an empty text with its flag set
  t->FieldByName(u"V")->SetAsVariant(Variant(42));
  t->Post();
  EXPECT_FALSE(t->FieldByName(u"S")->IsNull());
  EXPECT_EQ(t->FieldByName(u"V")->AsInteger(), 42);
  EXPECT_TRUE(t->FieldByName(u"D")->IsNull());

  t->Edit();
  t->FieldByName(u"V")->SetAsVariant(Variant::Null());
  t->Post();
  EXPECT_TRUE(t->FieldByName(u"V")->IsNull());
  t->Edit();
  Variant empty;
  t->FieldByName(u"V")->SetData(&empty);
  t->Post();
  EXPECT_TRUE(t->FieldByName(u"V")->IsNull());
}

// Each stored type keeps the value its field hands it, whatever the width of the row's slot:
// a decimal field hands the table a double, which its wider slot holds with room to spare.
TEST(MtMemoryDataValues, EachStoredTypeKeepsItsFieldsValue) {
  const struct {
    TFieldType type;
    Integer size;
    Variant value;
  } rows[] = {
      {ftString, 6, Variant(String(u"abc"))},   {ftFixedChar, 3, Variant(String(u"xyz"))},
      {ftWideString, 5, Variant(String(u"Účet"))}, {ftSmallint, 0, Variant(-12345)},
      {ftWord, 0, Variant(65535)},                {ftBoolean, 0, Variant(true)},
      {ftInteger, 0, Variant(INT_MIN)},           {ftLargeint, 0, Variant(Int64(1) << 40)},
      {ftFloat, 0, Variant(-2.5)},                {ftCurrency, 0, Variant(1234.5)},
      {ftBCD, 0, Variant(2.5)},                   {ftBCD, 0, Variant(-1e300)},
  };
  for (const auto& r : rows) {
    auto t = NewTable({{u"A", r.type, r.size}, {u"N", ftInteger}});
    t->Append();
    t->FieldByName(u"A")->SetAsVariant(r.value);
    t->FieldByName(u"N")->SetAsInteger(7);
    t->Post();
    t->Append();
    t->Post();
    t->First();
    EXPECT_EQ(t->FieldByName(u"A")->AsVariant().AsString(), r.value.AsString()) << int(r.type);
    EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 7) << int(r.type);
    t->Next();
    EXPECT_TRUE(t->FieldByName(u"A")->IsNull()) << int(r.type);
  }
}

TEST(MtMemoryDataValues, WritingOutsideEditingAndReadOnlyFieldsAreRefused) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1)});
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->FieldByName(u"N")->SetAsInteger(2); },
                                         "Dataset not in edit or insert mode"));
  t->Edit();
  t->FieldByName(u"N")->SetReadOnly(true);
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->FieldByName(u"N")->SetAsInteger(2); },
                                         "Field 'N' cannot be modified"));
}

// ---------------------------------------------------------------------------
// Blobs

TEST(MtMemoryDataBlobs, CancelKeepsTheStoredBlobAndPostStoresTheNewOne) {
  auto t = NewTable({{u"N", ftInteger}, {u"M", ftMemo}});
  t->Append();
  t->FieldByName(u"M")->SetAsString(u"stored");
  t->Post();
  EXPECT_FALSE(t->FieldByName(u"M")->IsNull());

  t->Edit();
  {
    std::unique_ptr<TStream> s = t->CreateBlobStream(t->FieldByName(u"M"), bmReadWrite);
    s->Seek(0, soEnd);
    s->WriteBuffer(" more", 5);
  }
  EXPECT_EQ(t->FieldByName(u"M")->AsString(), u"stored more");
  t->Cancel();
  EXPECT_EQ(t->FieldByName(u"M")->AsString(), u"stored");

  t->Edit();
  t->FieldByName(u"M")->SetAsString(u"new");
  t->Post();
  EXPECT_EQ(t->FieldByName(u"M")->AsString(), u"new");
  t->Edit();
  t->FieldByName(u"M")->Clear();
  t->Post();
  EXPECT_TRUE(t->FieldByName(u"M")->IsNull());
}

TEST(MtMemoryDataBlobs, StreamsReadPositionsAndRefuseWritingInBrowse) {
  auto t = NewTable({{u"M", ftBlob}});
  t->Append();
  t->FieldByName(u"M")->SetAsBytes(TBytes{1, 2, 3, 4});
  t->Post();
  std::unique_ptr<TStream> s = t->CreateBlobStream(t->FieldByName(u"M"), bmRead);
  EXPECT_EQ(s->Size(), 4);
  EXPECT_EQ(s->Seek(-1, soEnd), 3);
  Byte b = 0;
  EXPECT_EQ(s->Read(&b, 1), 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(s->Read(&b, 1), 0);
  EXPECT_EQ(s->Write(&b, 1), 0);
  s->Seek(-10, soBeginning);
  EXPECT_EQ(s->Read(&b, 1), 0);
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->CreateBlobStream(t->FieldByName(u"M"), bmWrite); },
                                         "Dataset not in edit or insert mode"));
  t->Edit();
  t->FieldByName(u"M")->SetReadOnly(true);
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->CreateBlobStream(t->FieldByName(u"M"), bmWrite); },
                                         "Field 'M' cannot be modified"));
}

// Positions at the extremes of a 64-bit offset, and writes that would make a blob larger
// than a stream count can tell, write nothing and keep the blob; a write that must be
// whole fails as a write error.
TEST(MtMemoryDataBlobs, StreamsAtExtremePositionsWriteNothing) {
  auto t = NewTable({{u"M", ftBlob}});
  t->Append();
  t->FieldByName(u"M")->SetAsBytes(TBytes{1, 2, 3});
  t->Post();
  t->Edit();
  std::unique_ptr<TStream> s = t->CreateBlobStream(t->FieldByName(u"M"), bmReadWrite);
  const Byte data[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  Byte b = 0;
  struct Case {
    Int64 offset;
    TSeekOrigin origin;
    Int64 then;  // a second move from there
  } cases[] = {
      {INT64_MAX, soBeginning, 1},  {INT64_MIN, soBeginning, -1}, {INT64_MAX, soEnd, 0},
      {INT64_MAX - 1, soBeginning, 0}, {Int64(INT32_MAX) - 2, soBeginning, 0}, {Int64(1) << 40, soBeginning, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    s->Seek(c.offset, c.origin);
    s->Seek(c.then, soCurrent);
    EXPECT_EQ(s->Write(data, 10), 0);
    EXPECT_EQ(s->Read(&b, 1), 0);
    EXPECT_THROW(s->WriteBuffer(data, 10), EWriteError);
    EXPECT_EQ(s->Size(), 3);
  }
  s.reset();
  t->Post();
  EXPECT_EQ(t->FieldByName(u"M")->AsBytes(), (TBytes{1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Filter, delete, close

TEST(MtMemoryDataFilter, FilteredWithoutHandlerShowsAllAndRecordCountCountsAll) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2), Variant(3), Variant(4)});
  t->SetFiltered(true);
  EXPECT_EQ(Column(t.get(), u"N").size(), 4u);
  t->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"N")->AsInteger() % 2 == 0; });
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"2", "4"}));
  EXPECT_EQ(t->RecordCount(), 4);
  EXPECT_FALSE(t->IsSequenced());
}

TEST(MtMemoryDataFilter, DeletingInAFilteredTableLandsOnTheNearestAcceptedRowBefore) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(2), Variant(3), Variant(4), Variant(6)});
  t->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"N")->AsInteger() % 2 == 0; });
  t->SetFiltered(true);
  t->Last();
  t->Prior();  // on 4
  t->Delete();
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 6);  // the platform shows the row after when none before is left
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"2", "6"}));
}

TEST(MtMemoryDataFilter, AFailingFilterHandlerAcceptsAndFetchingGoesOn) {
  TRecordingDialogs dialogs;
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2)});
  t->SetOnFilterRecord([](TDataSet* ds, bool&) {
    if (ds->FieldByName(u"N")->AsInteger() == 1) throw EConvertError(u"broken filter");
  });
  t->SetFiltered(true);
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"1", "2"}));
  ASSERT_FALSE(dialogs->Calls.empty());
  EXPECT_EQ(dialogs->Calls[0].Text, u"broken filter");
}

// A handler without Filtered hides nothing; setting Filtered on a closed table only keeps
// the value; emptying a closed table does nothing; the platform's look-up finds nothing.
TEST(MtMemoryDataFilter, AHandlerFiltersOnlyAFilteredTable) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2), Variant(3)});
  t->SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"N")->AsInteger() != 2; });
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(t->IsSequenced());
  const Variant found = t->Lookup(u"N", Variant(1), u"N");
  EXPECT_EQ(found.VarType(), varBoolean);
  EXPECT_FALSE(found.AsBoolean());
  t->Close();
  t->SetFiltered(true);
  t->EmptyTable();
  EXPECT_TRUE(t->Filtered());
  t->Open();
  AppendValues(t.get(), u"N", {Variant(1), Variant(2), Variant(3)});
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(t->RecordCount(), 3);
}

// The platform's insert-record and append-record: before the first row, at the cursor and
// at the end; auto-increment values as for posted rows.
TEST(MtMemoryDataRows, InsertAndAppendRecordPlaceTheirRows) {
  auto t = NewTable({{u"N", ftInteger}, {u"A", ftAutoInc}});
  t->InsertRecord({Variant(2), Variant(50)});
  t->InsertRecord({Variant(1), Variant()});
  t->AppendRecord({Variant(3), Variant()});
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(t.get(), u"A"), (std::vector<std::string>{"2", "1", "3"}));
}

TEST(MtMemoryDataLifecycle, ClosingWhileInsertingDiscardsTheRowWithoutCancelEvents) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1)});
  int cancels = 0;
  t->BeforeCancel = [&](TDataSet*) { ++cancels; };
  t->AfterCancel = [&](TDataSet*) { ++cancels; };
  t->Append();
  t->FieldByName(u"N")->SetAsInteger(2);
  t->Close();
  EXPECT_EQ(cancels, 0);
  t->Open();
  EXPECT_EQ(t->RecordCount(), 0);
}

TEST(MtMemoryDataLifecycle, PersistentFieldsKeepTheirDefinitionsAcrossReopening) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  TField* f = new TWideStringField;
  f->SetFieldName(u"NAME");
  f->SetSize(30);
  f->SetDataSet(t.get());
  t->Open();
  EXPECT_EQ(t->FieldDefs().Count(), 1);
  EXPECT_EQ(t->RecordSize(), 1 + 62);
  AppendValues(t.get(), u"NAME", {Variant(String(u"Ján"))});
  t->Close();
  t->Open();
  EXPECT_EQ(t->FieldCount(), 1);
  EXPECT_EQ(t->RecordCount(), 0);
}

// ---------------------------------------------------------------------------
// Rules met only on their own road

// Setting Filtered to a new value on an open table moves to the first row, the same value
// does not; a new filter handler moves to the first row only in a filtered table; a handler
// that refuses and then fails keeps its refusal.
TEST(MtMemoryDataFilter, FilterChangesMoveToTheFirstRowAndAFailedRefusalStands) {
  TRecordingDialogs dialogs;
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2), Variant(3), Variant(4)});
  t->SetRecNo(3);
  t->SetFiltered(false);
  EXPECT_EQ(t->RecNo(), 3);
  t->SetFiltered(true);
  EXPECT_EQ(t->RecNo(), 1);
  t->SetRecNo(3);
  t->SetFiltered(true);
  EXPECT_EQ(t->RecNo(), 3);
  t->SetOnFilterRecord([](TDataSet* ds, bool& accept) {
    if (ds->FieldByName(u"N")->AsInteger() == 2) {
      accept = false;
      throw EConvertError(u"refused, then broken");
    }
  });
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 1);
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"1", "3", "4"}));
  t->SetFiltered(false);
  t->SetRecNo(3);
  t->SetOnFilterRecord(nullptr);
  EXPECT_EQ(t->RecNo(), 3);
  for (Integer n : {0, -1, 5, INT_MIN, INT_MAX}) {
    t->SetRecNo(n);
    EXPECT_EQ(t->RecNo(), 3) << n;
  }
}

// A writing stream empties the blob at once; when a stream that changed the blob goes, the
// field's change event is raised once.
TEST(MtMemoryDataBlobs, AWritingStreamEmptiesTheBlobAndItsEndTellsTheChange) {
  auto t = NewTable({{u"M", ftBlob}});
  t->Append();
  t->FieldByName(u"M")->SetAsBytes(TBytes{1, 2, 3});
  t->Post();
  int changes = 0;
  t->FieldByName(u"M")->OnChange = [&](TField*) { ++changes; };
  t->Edit();
  {
    std::unique_ptr<TStream> s = t->CreateBlobStream(t->FieldByName(u"M"), bmWrite);
    EXPECT_EQ(s->Size(), 0);
  }
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(t->FieldByName(u"M")->AsBytes().empty());
  {
    std::unique_ptr<TStream> s = t->CreateBlobStream(t->FieldByName(u"M"), bmReadWrite);
    const Byte data[2] = {7, 8};
    s->WriteBuffer(data, 2);
  }
  EXPECT_EQ(changes, 2);
  {
    std::unique_ptr<TStream> s = t->CreateBlobStream(t->FieldByName(u"M"), bmRead);
    Byte b[2] = {};
    EXPECT_EQ(s->Read(b, 2), 2);
  }
  EXPECT_EQ(changes, 2);
  t->Post();
  EXPECT_EQ(t->FieldByName(u"M")->AsBytes(), (TBytes{7, 8}));
}

// A bookmark is valid up to the last identity handed out: after emptying, the identities
// of rows that are gone are invalid until new rows take them again.
TEST(MtMemoryDataRows, BookmarksOfRowsBeyondTheLastIdentityAreInvalid) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2)});
  t->Last();
  const TBookmark second = t->GetBookmark();
  EXPECT_TRUE(t->BookmarkValid(second));
  t->EmptyTable();
  EXPECT_FALSE(t->BookmarkValid(second));
  AppendValues(t.get(), u"N", {Variant(3)});
  EXPECT_FALSE(t->BookmarkValid(second));
  AppendValues(t.get(), u"N", {Variant(4)});
  EXPECT_TRUE(t->BookmarkValid(second));
}

// A field object of a type the table cannot keep is named by its display name.
TEST(MtMemoryDataLayout, AFieldObjectOfAnUnknownTypeIsNamedByItsLabel) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  TField* n = new TIntegerField;
  n->SetFieldName(u"N");
  n->SetDataSet(t.get());
  TField* detail = new TDataSetField;
  detail->SetFieldName(u"DETAIL");
  detail->SetDisplayLabel(u"Položky");
  detail->SetDataSet(t.get());
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->Open(); }, "Field 'Položky' is of an unknown type"));
  EXPECT_FALSE(t->Active());
}

// Posting does not ask for the required fields.
TEST(MtMemoryDataRows, PostingLeavesRequiredFieldsToTheirOwners) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  t->FieldDefs().Add(u"N", ftInteger, 0, true);
  t->FieldDefs().Add(u"S", ftWideString, 5, true);
  t->Open();
  ASSERT_TRUE(t->FieldByName(u"N")->Required());
  t->Append();
  t->Post();
  EXPECT_EQ(t->RecordCount(), 1);
  EXPECT_TRUE(t->FieldByName(u"N")->IsNull());
}

// Sizes no value can have: a negative size is refused naming the field, and sizes whose
// row would pass the limit (however large, the largest integer included) give the overflow
// with the row's true size; the table stays closed and nothing is written beside a row.
TEST(MtMemoryDataLayout, NegativeAndHugeFieldSizesAreRefused) {
  for (TFieldType type : {ftBytes, ftVarBytes, ftString, ftFixedChar, ftWideString}) {
    auto t = NewTable({{u"B", type, -100}, {u"N", ftInteger}}, false);
    EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->Open(); }, "Field 'B' has an invalid size -100")) << int(type);
    EXPECT_FALSE(t->Active()) << int(type);
  }
  const struct {
    TFieldType type;
    Integer size;
    const char* actual;
  } huge[] = {
      {ftString, INT_MAX, "2147483649"},
      {ftWideString, 1 << 30, "2147483651"},
      {ftWideString, INT_MAX, "4294967297"},
      {ftBytes, INT_MAX, "2147483648"},
      {ftVarBytes, INT_MAX, "2147483650"},
  };
  for (const auto& h : huge) {
    auto t = NewTable({{u"B", h.type, h.size}, {u"N", ftInteger}}, false);
    EXPECT_TRUE(RaisesWithPart<EMtMemDSRecordSizeOverflow>(
        [&] { t->Open(); },
        std::string("(max. možná veľkosť 65535, aktuálna veľkosť ") + std::to_string(std::stoll(h.actual) + 5) + ")."))
        << int(h.type);
    EXPECT_FALSE(t->Active());
  }
  auto pair = NewTable({{u"A", ftBytes, 40000}, {u"B", ftBytes, 40000}}, false);
  EXPECT_TRUE(RaisesWithPart<EMtMemDSRecordSizeOverflow>([&] { pair->Open(); }, "aktuálna veľkosť 80002)."));

  // A field object of a negative size is refused the same way.
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  TField* f = new TBytesField;
  f->SetFieldName(u"RAW");
  f->SetSize(-5);
  f->SetDataSet(t.get());
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->Open(); }, "Field 'RAW' has an invalid size -5"));
}

// A calculated field has a value while browsing, editing, inserting and calculating; a
// filter handler reads it as NULL, and a filter handler may not write a data field.
TEST(MtMemoryDataFilter, TheFilterSeesNoCalculatedValuesAndWritesNoData) {
  TRecordingDialogs dialogs;
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  TField* n = new TIntegerField;
  n->SetFieldName(u"N");
  n->SetDataSet(t.get());
  TField* c = new TIntegerField;
  c->SetFieldName(u"C");
  c->SetFieldKind(fkCalculated);
  c->SetDataSet(t.get());
  t->OnCalcFields = [](TDataSet* ds) { ds->FieldByName(u"C")->SetAsInteger(ds->FieldByName(u"N")->AsInteger() * 2); };
  t->Open();
  AppendValues(t.get(), u"N", {Variant(1), Variant(2)});
  EXPECT_EQ(t->FieldByName(u"C")->AsInteger(), 4);
  std::vector<bool> nulls;
  t->SetOnFilterRecord([&](TDataSet* ds, bool& accept) {
    nulls.push_back(ds->FieldByName(u"C")->IsNull());
    accept = true;
    if (ds->FieldByName(u"N")->AsInteger() == 2) ds->FieldByName(u"N")->SetAsInteger(3);
  });
  t->SetFiltered(true);
  EXPECT_EQ(Column(t.get(), u"N"), (std::vector<std::string>{"1", "2"}));
  ASSERT_FALSE(nulls.empty());
  for (bool isNull : nulls) EXPECT_TRUE(isNull);
  ASSERT_FALSE(dialogs->Calls.empty());
  EXPECT_EQ(dialogs->Calls[0].Text, u"Dataset not in edit or insert mode");
}

}  // namespace
