/*
 * Checks how dynamic SQL descriptors and their relatives are stored, read back, edited and looked
 * up. The plain tests build streams or items in memory and compare exact bytes or results, while
 * the parameterised ones run against two kinds of repository storage. Byte streams are made with
 * the same writer class the descriptors use, so older versions and broken input can be put
 * together value by value, in the order the reader takes them. The text parsers are tested twice:
 * against fixed cases, and against random texts checked by a second, simpler algorithm written out
 * in the test. The program point cache is static and outlives a single test, so its test has to
 * empty it first.
 */
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptors.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/backend/sql/uDynamicSQLDescriptorAliasSQLJoin.h"
#include "base/lib/Core/backend/sql/uSql.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>

namespace {

using nx_test::TRepoTestBase;
using nx_test::TRootStorageScope;
using nx_test::TStorageKind;
using L = CFxLocalization;

// The names don't tie an id to one role: kPoint is also used as the id of a template, a reporting
// group and a field list, and kController as the id of a new descriptor. What matters is that the
// values differ, since several tests expect a lookup with one of the other ids to find nothing.
const TGUID kSql = TGUID::Parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
const TGUID kController = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
const TGUID kPoint = TGUID::Parse("{22222222-3333-4444-5555-666666666666}");
const TGUID kPoint2 = TGUID::Parse("{33333333-4444-5555-6666-777777777777}");
const TGUID kSource = TGUID::Parse("{44444444-5555-6666-7777-888888888888}");

// Takes int so that character literals and values above 0x7F can stand side by side in one braced
// list; each is cut down to a byte here.
TBytes Hex(std::initializer_list<int> ABytes) {
  TBytes b;
  for (int v : ABytes) b.push_back(Byte(v));
  return b;
}

TBytes Cat(std::initializer_list<TBytes> AParts) {
  TBytes b;
  for (const TBytes& p : AParts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The bytes a writer makes of the values AWrite writes.
TBytes Written(const std::function<void(TNxWriter&)>& AWrite) {
  TNRLMemoryStream stream;
  {
    // The writer collects output in a buffer of its own, so it is flushed and goes out of scope
    // before the stream is turned into bytes. Reading the stream without the flush could miss the
    // tail of what AWrite wrote.
    TNxWriter w(&stream, 1024);
    AWrite(w);
    w.FlushBuffer();
  }
  return stream.ToBytes();
}

// Fixture for the tests that need a repository. Store, Stored and KeyExists each open a repository
// of their own under ROOT and go past the descriptor classes, so a test can plant raw bytes for a
// descriptor to read, or look at exactly what a descriptor left behind.
class DynSqlDescriptors : public TRepoTestBase {
 protected:
  template <class T>
  TOwnedPtr<T> New() {
    return TOwnedPtr<T>(NxCreate<T>(App()));
  }
  // The ASSERT inside ends only this helper, not the test that called it: after a failed write the
  // test goes on, already marked as failed.
  void Store(const String& AKey, const TBytes& AStream) {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), true));
    r->SetRootKey(ROOT);
    ASSERT_TRUE(r->WriteValuesEx(AKey, true, false, u"Data;", VarArrayOf({Variant::FromBytes(AStream)})));
  }
  // Gives empty bytes both when the key is missing and when its Data value is not an array, so an
  // empty result alone doesn't tell the two apart; KeyExists does.
  TBytes Stored(const String& AKey) {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), true));
    r->SetRootKey(ROOT);
    if (!r->OpenKey(AKey, false)) return {};
    OleVariant v = r->Storage()->ReadData(u"Data");
    return v.IsArray() ? v.AsBytes() : TBytes();
  }
  bool KeyExists(const String& AKey) {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), true));
    r->SetRootKey(ROOT);
    return r->OpenKey(AKey, false);
  }
  // Writes a descriptor through the write-only cycle.
  template <class T>
  void Write(const std::function<bool(T&)>& AOpen, const std::function<void(T&)>& AFill) {
    // T has to be named by the caller, because it can't be deduced from a lambda passed as
    // std::function. A failed open returns before BeginUpdate, so AFill never runs on a descriptor
    // that isn't open. The filling has to lie between BeginUpdate and EndUpdate; the tests read
    // the stored bytes as soon as this helper has returned.
    TOwnedPtr<T> d = New<T>();
    ASSERT_TRUE(AOpen(*d));
    d->BeginUpdate();
    AFill(*d);
    d->EndUpdate();
  }
};

// ---------------------------------------------------------------------------
// The stored form

TEST(DynSqlStream, EmptyDescriptorBytes) {
  nx_test::TRepoTestContext context(TStorageKind::Memory, String());
  // The context is a local object with a reference count. The extra reference keeps the count
  // above zero while the descriptors made from it take and release theirs.
  context._AddRef();
  TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  d->Name = u"X";
  // Read in order: 02 48 is the class id 72, 02 06 the version 6, 08 the false System flag, 12
  // with four zero bytes the empty NationalLocalization, and 06 01 58 the name X. Then come the 16
  // raw bytes of the controller id, 08 for SingleKeys, and three zero counts for conditions, data
  // sets and keys. Other tests cut pieces out of the stream by these positions, so a change of
  // layout has to be carried over to their offsets as well.
  EXPECT_EQ(d->SaveToBytes(), Cat({Hex({0x02, 0x48, 0x02, 0x06, 0x08, 0x12, 0, 0, 0, 0, 0x06, 0x01, 0x58}),
                                   TBytes(16, 0), Hex({0x08, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00})}));
}

// The first byte names the encoding. 06 is followed by a one-byte length, 0C by a four-byte
// length, both with one byte per character; 12 has a four-byte count of UTF-16 units and 14 a
// four-byte count of UTF-8 bytes. UTF-8 is taken only when it is shorter: "abč" needs 4 bytes
// against 6 and gets 14, while "č" needs 2 against 2 and stays UTF-16 as 0D 01. The empty text
// uses 12 with a zero count.
TEST(DynSqlStream, ValueEncodings) {
  struct TCase {
    String text;
    TBytes bytes;
  };
  const std::vector<TCase> strings = {
      {String(), Hex({0x12, 0, 0, 0, 0})},
      {u"abc", Hex({0x06, 0x03, 'a', 'b', 'c'})},
      {u"abč", Hex({0x14, 4, 0, 0, 0, 'a', 'b', 0xC4, 0x8D})},
      {u"č", Hex({0x12, 1, 0, 0, 0, 0x0D, 0x01})},
  };
  for (const TCase& c : strings)
    EXPECT_EQ(Written([&](TNxWriter& w) { w.WriteString(c.text); }), c.bytes) << StringToUtf8(c.text);
  TBytes long300 = Written([](TNxWriter& w) { w.WriteString(String(300, u'x')); });
  EXPECT_EQ(TBytes(long300.begin(), long300.begin() + 5), Hex({0x0C, 0x2C, 0x01, 0, 0}));
  // One tag byte, four length bytes and 300 characters; the length 300 is 0x012C, lowest byte
  // first.
  EXPECT_EQ(long300.size(), 305u);
  // An integer takes the smallest of three sizes that holds it: tag 02 with one byte, 03 with two
  // and 04 with four, lowest byte first. So 1000, which is 0x03E8, is stored as E8 03.
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteInteger(100); }), Hex({0x02, 0x64}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteInteger(1000); }), Hex({0x03, 0xE8, 0x03}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteInteger(100000); }), Hex({0x04, 0xA0, 0x86, 0x01, 0x00}));
}

// The boundaries of the value encodings in a stored descriptor: a name of 255 and 256
// ASCII characters, texts whose UTF-8 form is as long as twice their code units or
// shorter, and a key's data-set number at each edge of the integer sizes.
TEST(DynSqlStream, EncodingBoundariesInTheStoredForm) {
  nx_test::TRepoTestContext context(TStorageKind::Memory, String());
  context._AddRef();
  // The stored name: after class id, version, System and NationalLocalization (10
  // bytes), before the controller id and the four counts and flag (23 bytes).
  auto nameBytes = [&](const String& AName) {
    TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
    d->Name = AName;
    const TBytes all = d->SaveToBytes();
    // What is cut off behind the name is 16 bytes of controller id, 1 byte for SingleKeys and 3
    // counts of 2 bytes each. This holds only while the descriptor has no items and the controller
    // id is the last thing of variable meaning before them; for the name X, 36 bytes in all leave
    // 3.
    return TBytes(all.begin() + 10, all.end() - 23);
  };
  const TBytes b255 = nameBytes(String(255, u'x'));
  // 255 is the last length that fits the one-byte form: 2 bytes of header and 255 characters. One
  // character more moves to the four-byte form, with 5 bytes of header and 261 in all.
  ASSERT_EQ(b255.size(), 257u);
  EXPECT_EQ(TBytes(b255.begin(), b255.begin() + 2), Hex({0x06, 0xFF}));
  const TBytes b256 = nameBytes(String(256, u'x'));
  ASSERT_EQ(b256.size(), 261u);
  EXPECT_EQ(TBytes(b256.begin(), b256.begin() + 5), Hex({0x0C, 0x00, 0x01, 0, 0}));
  EXPECT_EQ(nameBytes(u"a"), Hex({0x06, 1, 'a'}));
  EXPECT_EQ(nameBytes(u"\u00E9"), Hex({0x12, 1, 0, 0, 0, 0xE9, 0}));  // two UTF-8 bytes: not shorter
  EXPECT_EQ(nameBytes(u"a\u00E9"), Hex({0x14, 3, 0, 0, 0, 'a', 0xC3, 0xA9}));
  // A key's DataSet: after the counts and the key's empty ID and SQL (46 bytes), before
  // its DisplayLabel, NationalLocalization and Hidden (11 bytes).
  auto dataSetBytes = [&](Integer AValue) {
    TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
    d->Name = u"X";
    TNxDynamicSQLKeyDesc* key = d->NewKey();
    // Cleared so that the ID takes a known 5 bytes whatever NewKey has put there; the offset used
    // below depends on it.
    key->ID = String();
    key->DataSet = AValue;
    const TBytes all = d->SaveToBytes();
    // The 46 bytes are the 36 of a descriptor named X without items, of which the last 2 are the
    // key count, plus 5 each for the empty ID and SQL. The 11 behind the number are two empty
    // texts of 5 bytes and one boolean.
    return TBytes(all.begin() + 46, all.end() - 11);
  };
  // The values come in pairs on both sides of each limit: 127 fits one byte and 128 needs two,
  // 32767 fits two and 32768 needs four. The negative side checks the sign: -129 is FF7F in 16
  // bits and is stored as 7F FF.
  const std::vector<std::pair<Integer, TBytes>> integers = {
      {-128, Hex({0x02, 0x80})},          {127, Hex({0x02, 0x7F})},
      {128, Hex({0x03, 0x80, 0x00})},     {-129, Hex({0x03, 0x7F, 0xFF})},
      {32767, Hex({0x03, 0xFF, 0x7F})},   {-32768, Hex({0x03, 0x00, 0x80})},
      {32768, Hex({0x04, 0x00, 0x80, 0, 0})}, {-32769, Hex({0x04, 0xFF, 0x7F, 0xFF, 0xFF})},
      {INT_MIN, Hex({0x04, 0, 0, 0, 0x80})},  {INT_MAX, Hex({0x04, 0xFF, 0xFF, 0xFF, 0x7F})}};
  for (const auto& [value, bytes] : integers) EXPECT_EQ(dataSetBytes(value), bytes) << value;
}

// Lookups that ignore letter case do so for national letters too; a key's ID counts its
// case; a condition's lines come back split at CR, LF and CR LF.
TEST(DynSqlItems, NationalLettersInLookupsAndLineBreaksInLines) {
  nx_test::TRepoTestContext context(TStorageKind::Memory, String());
  context._AddRef();
  TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  TNxDynamicSQLDatasetDesc* items = d->NewDataSet();
  items->Name = u"Položky";
  TNxDynamicSQLFieldDesc* amount = items->NewField();
  amount->FieldName = u"Čiastka";
  TNxDynamicSQLConditionDesc* code = d->NewCondition();
  code->ID = u"Kód";
  TNxDynamicSQLKeyDesc* key = d->NewKey();
  key->ID = u"Kód";
  EXPECT_EQ(d->DataSetByName(u"POLOŽKY"), items);
  EXPECT_EQ(items->FieldByName(u"čIASTKA"), amount);
  EXPECT_EQ(d->GetCondition(u"KÓD"), code);
  // Unlike the data set, field and condition lookups above, the key lookup compares the ID
  // exactly, so the upper-case form has to miss.
  EXPECT_EQ(d->GetKey(u"KÓD", 0), nullptr);
  EXPECT_EQ(d->GetKey(u"Kód", 0), key);
  // CR LF has to count as one break. Taken as two, it would give an empty line between c=3 and d=4
  // and five lines instead of four.
  code->Params()->SetText(u"a=1\rb=2\nc=3\r\nd=4");
  TOwnedPtr<TNxDynamicSQLDescriptor> back(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  back->LoadFromBytes(d->SaveToBytes());
  EXPECT_EQ(nx_test::Items(*back->GetConditions(0)->Params()), (std::vector<String>{u"a=1", u"b=2", u"c=3", u"d=4"}));
}

// A full descriptor: written, stored and read back.
void Fill(TNxDynamicSQLDescriptor& d) {
  // The values are chosen so that a field that is lost or swapped shows up after reading. Limit,
  // Clearable, OriginalFieldName and the condition's Description are set too, although they don't
  // belong to the stored form: the round-trip test expects them back at their defaults.
  d.System = true;
  d.NationalLocalization = u"SK";
  d.Name = u"Faktúry";
  d.ControllerCLSID = kController;
  d.SingleKeys = true;
  TNxDynamicSQLDatasetDesc* main = d.NewDataSet();
  main->Name = u"MAIN";
  main->SQL = u"SELECT A.* FROM Item A {JOIN} {WHERE}";
  main->DisplayLabel = u"Položky";
  // Not stored; after reading, the limit is expected to be 0 again.
  main->Limit = 7;
  TNxDynamicSQLAliasDesc* a = main->NewAlias();
  a->Alias = u"A";
  a->CLSID = u"CLS";
  a->JoinSQL = u"JOIN Item B ON B.Parent_ID = A.ID";
  a->Clearable = true;
  TNxDynamicSQLFieldDesc* f = main->NewField();
  f->Expression = u"A.Code";
  f->FieldName = u"Code";
  f->FieldSize = 20;
  f->DataType = dtString;
  f->NationalLocalization = u"CZ, SK";
  f->OriginalFieldName = u"runtime";
  TNxDynamicSQLDatasetDesc* rows = d.NewDataSet();
  rows->Name = u"ROWS";
  rows->Master = u"MAIN";
  TNxDynamicSQLConditionDesc* c = d.NewCondition();
  c->ID = u"Code";
  // A position in the descriptor's list of data sets, counted from 0, so this condition belongs to
  // ROWS.
  c->DataSet = 1;
  c->DataType = ctDateTime;
  c->SpecialSubtype = 17;
  c->Caption = u"Kód";
  c->Params()->Add(u"Hidden=True");
  c->Params()->Add(u"Names=CLSID");
  c->Template = u"TPL";
  c->Alias = u"A";
  c->Description()->Add(u"not stored");
  // Added out of order: written in ordinal order.
  c->NewKindParams(ckList)->SQL()->Add(u"{ALIAS}.Code IN ({:VALUE})");
  c->NewKindParams(ckSingle)->SQL()->Add(u"{ALIAS}.Code = {:VALUE}");
  // Asking for a kind that is already there gives the existing entry, so this adds a second line
  // to the single kind and the condition ends up with two kinds, not three.
  c->NewKindParams(ckSingle)->SQL()->Add(u"OR 1 = 0");
  TNxDynamicSQLKeyDesc* k = d.NewKey();
  k->ID = u"Code";
  k->SQL = u"A.Code";
  k->DataSet = 0;
  k->Hidden = true;
}

// Stores the descriptor from Fill, reads it into a new object and checks the fields one by one,
// then saves the object once more and compares bytes. The second part also catches stored values
// that no field check looks at.
TEST_P(DynSqlDescriptors, DescriptorRoundTripsThroughTheRepository) {
  Write<TNxDynamicSQLDescriptor>([](auto& d) { return d.Open(kSql, toWriteOnly); }, Fill);
  // Byte 0 is the tag of a one-byte integer, so byte 1 is the class id itself.
  EXPECT_EQ(Stored(u"\\DYNSQL\\DYNSQLS\\" + ZUDGuid::Pack(kSql))[1], 72);
  auto d = New<TNxDynamicSQLDescriptor>();
  ASSERT_TRUE(d->Open(kSql, toReadOnly));
  EXPECT_EQ(d->ReadVersion(), 6);
  EXPECT_TRUE(d->System);
  EXPECT_EQ(d->NationalLocalization, u"SK");
  EXPECT_EQ(d->Name, u"Faktúry");
  EXPECT_TRUE(d->ControllerCLSID == kController);
  EXPECT_TRUE(d->SingleKeys);
  EXPECT_TRUE(d->SQLID() == kSql);
  ASSERT_EQ(d->DataSetCount(), 2);
  TNxDynamicSQLDatasetDesc* main = d->GetDataSets(0);
  EXPECT_EQ(main->Name, u"MAIN");
  EXPECT_EQ(main->SQL, u"SELECT A.* FROM Item A {JOIN} {WHERE}");
  EXPECT_EQ(main->Limit, 0);
  ASSERT_EQ(main->AliasCount(), 1);
  EXPECT_EQ(main->GetAliases(0)->JoinSQL, u"JOIN Item B ON B.Parent_ID = A.ID");
  EXPECT_FALSE(main->GetAliases(0)->Clearable);
  ASSERT_EQ(main->FieldCount(), 1);
  EXPECT_EQ(main->FieldByName(u"CODE")->Expression, u"A.Code");
  EXPECT_EQ(main->GetFields(0)->FieldSize, 20);
  EXPECT_EQ(main->GetFields(0)->DataType, dtString);
  // The set is worked out from the stored text "CZ, SK"; the text is what the stream holds.
  EXPECT_TRUE(main->GetFields(0)->Legislatives() == (L::TKindSet{L::lkCzech, L::lkSlovak}));
  EXPECT_TRUE(main->GetFields(0)->OriginalFieldName.empty());
  EXPECT_EQ(d->GetDataSets(1)->Master, u"MAIN");
  ASSERT_EQ(d->ConditionCount(), 1);
  TNxDynamicSQLConditionDesc* c = d->GetConditions(0);
  EXPECT_EQ(c->DataSet, 1);
  EXPECT_EQ(c->DataType, ctDateTime);
  EXPECT_EQ(c->SpecialSubtype, 17);
  EXPECT_EQ(c->Caption, u"Kód");
  EXPECT_EQ(nx_test::Items(*c->Params()), (std::vector<String>{u"Hidden=True", u"Names=CLSID"}));
  EXPECT_EQ(c->Description()->Count(), 0);
  ASSERT_EQ(c->KindParamsCount(), 2);
  EXPECT_EQ(nx_test::Items(*c->GetKindParams(ckSingle)->SQL()),
            (std::vector<String>{u"{ALIAS}.Code = {:VALUE}", u"OR 1 = 0"}));
  EXPECT_EQ(nx_test::Items(*c->GetKindParams(ckList)->SQL()), (std::vector<String>{u"{ALIAS}.Code IN ({:VALUE})"}));
  ASSERT_EQ(d->KeyCount(), 1);
  EXPECT_TRUE(d->GetKeys(0)->Hidden);
  EXPECT_EQ(d->GetKeys(0)->SQL, u"A.Code");
  // Written again, the bytes are the same.
  TOwnedPtr<TNxDynamicSQLDescriptor> again = New<TNxDynamicSQLDescriptor>();
  ASSERT_TRUE(again->Open(kSql, toReadOnly));
  // Holds only if reading takes in everything that writing puts out and nothing gets a new default
  // on the way.
  EXPECT_EQ(again->SaveToBytes(), Stored(u"\\DYNSQL\\DYNSQLS\\" + ZUDGuid::Pack(kSql)));
  // Kinds are written in ordinal order: the single kind (1) before the list kind (3).
  const TBytes bytes = again->SaveToBytes();
  // Lines are stored as one text in which each line, the last one too, is followed by CR LF. The
  // searched bytes are the ordinal 1 directly followed by that text.
  const TBytes single = Written([](TNxWriter& w) { w.WriteInteger(1); w.WriteString(u"{ALIAS}.Code = {:VALUE}\r\nOR 1 = 0\r\n"); });
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), single.begin(), single.end()), bytes.end());
}

// The preamble and the rest of an older stream, condition by condition.
TBytes OldStream(Integer AVersion) {
  // Builds a stream as a given older version would hold it. NationalLocalization of the descriptor
  // and its items appears from version 2, the key's Hidden flag from version 3 and the alias's
  // JoinSQL from version 5. The values carry no names, only their order, so one write too many or
  // too few makes the reader take what follows for something else.
  return Written([AVersion](TNxWriter& w) {
    w.WriteInteger(72);
    w.WriteInteger(AVersion);
    w.WriteBoolean(false);
    if (AVersion >= 2) w.WriteString(u"CZ");
    w.WriteString(u"Old");
    WriteGuidRaw(&w, kController);
    // no SingleKeys
    w.WriteInteger(1);
    w.WriteString(u"ID");
    w.WriteInteger(0);
    w.WriteString(String());
    w.WriteInteger(1);
    // This text sits between the condition's data type and its SpecialSubtype. Version 6 has the
    // two integers next to each other, so the reader has to skip a text here for older versions
    // only.
    w.WriteString(u"discarded");  // up to version 5
    w.WriteInteger(3);
    w.WriteString(u"Id");
    w.WriteString(u"Hidden=True\r\n");
    w.WriteString(String());
    w.WriteString(u"A");
    if (AVersion >= 2) w.WriteString(u"SK");
    // The kinds have no count in front; pairs of ordinal and text follow each other until the list
    // end.
    w.WriteListBegin();
    w.WriteInteger(1);
    w.WriteString(u"A.ID = {:VALUE}\r\n");
    w.WriteInteger(9);  // an unknown kind: kept, not written again
    w.WriteString(u"x\r\n");
    w.WriteListEnd();
    w.WriteInteger(1);
    w.WriteString(u"MAIN");
    w.WriteString(u"SELECT * FROM T {JOIN} {WHERE}");
    w.WriteString(String());
    w.WriteString(u"Hlavný");
    if (AVersion >= 2) w.WriteString(String());
    w.WriteInteger(1);
    for (const char16_t* s : {u"A", u"C", u"P", u"D"}) w.WriteString(s);
    if (AVersion >= 5) w.WriteString(u"JOIN U ON U.ID = A.U_ID");
    w.WriteInteger(1);
    for (const char16_t* s : {u"A.ID", u"ID", u"Id", u""}) w.WriteString(s);
    w.WriteInteger(4);
    w.WriteInteger(Integer(dtInteger));
    if (AVersion >= 2) w.WriteString(String());
    w.WriteInteger(1);
    w.WriteString(u"K");
    w.WriteString(u"A.ID");
    w.WriteInteger(0);
    w.WriteString(u"Kľúč");
    if (AVersion >= 2) w.WriteString(String());
    if (AVersion >= 3) w.WriteBoolean(true);
  });
}

TEST_P(DynSqlDescriptors, OlderStreamsRead) {
  // The two versions are the ends of what OldStream can vary: version 1 has none of the values
  // tied to a version, version 5 has all of them, and both carry the discarded text.
  for (Integer version : {1, 5}) {
    Store(u"\\DYNSQL\\DYNSQLS\\" + ZUDGuid::Pack(kSql), OldStream(version));
    auto d = New<TNxDynamicSQLDescriptor>();
    ASSERT_TRUE(d->Open(kSql, toReadOnly)) << version;
    EXPECT_EQ(d->ReadVersion(), version);
    EXPECT_EQ(d->Name, u"Old");
    EXPECT_TRUE(d->ControllerCLSID == kController);
    EXPECT_FALSE(d->SingleKeys);
    EXPECT_EQ(d->NationalLocalization, version >= 2 ? u"CZ" : u"");
    ASSERT_EQ(d->ConditionCount(), 1);
    TNxDynamicSQLConditionDesc* c = d->GetConditions(0);
    EXPECT_EQ(c->DataType, ctInteger);
    EXPECT_EQ(c->SpecialSubtype, 3);
    EXPECT_EQ(c->Caption, u"Id");
    EXPECT_EQ(c->NationalLocalization, version >= 2 ? u"SK" : u"");
    EXPECT_EQ(nx_test::Items(*c->GetKindParams(ckSingle)->SQL()), (std::vector<String>{u"A.ID = {:VALUE}"}));
    // The entry with ordinal 9 can be reached after reading, which is why the rewritten stream
    // below is checked for having dropped it.
    EXPECT_NE(c->GetKindParams(TNxDynSQLConditionKind(9)), nullptr);
    TNxDynamicSQLDatasetDesc* main = d->DataSetByName(u"main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetAliases(0)->JoinSQL, version >= 5 ? u"JOIN U ON U.ID = A.U_ID" : u"");
    EXPECT_EQ(main->GetFields(0)->DataType, dtInteger);
    EXPECT_EQ(d->GetKeys(0)->DisplayLabel, u"Kľúč");
    // Version 1 ends the key before this flag, so the key isn't hidden there; version 5 stores
    // true.
    EXPECT_EQ(d->GetKeys(0)->Hidden, version >= 3);
    // Written again as version 6: the unknown kind is gone, the rest reads back the same.
    const TBytes rewritten = d->SaveToBytes();
    // Saving uses the current format whatever version was read, so the new object reports version
    // 6 even though d still came from version 1 or 5.
    TOwnedPtr<TNxDynamicSQLDescriptor> back = New<TNxDynamicSQLDescriptor>();
    back->LoadFromBytes(rewritten);
    EXPECT_EQ(back->ReadVersion(), 6);
    EXPECT_EQ(back->GetConditions(0)->KindParamsCount(), 1);
    EXPECT_EQ(back->GetKeys(0)->DisplayLabel, u"Kľúč");
  }
}

// Kind ordinals beyond the known ones at the extremes of the stored integer: none of them
// may stand in for a known kind, so the lines of the single-value kind stay its own and only
// they are written again.
TEST(DynSqlStream, UnknownKindOrdinalsNeverStandInForKnownOnes) {
  // A version 6 stream written by hand, because a descriptor would not write unknown kinds.
  // SingleKeys is present as a boolean before the count of conditions, and there is no text
  // between the condition's two integers.
  const TBytes stream = Written([](TNxWriter& w) {
    w.WriteInteger(72);
    w.WriteInteger(6);
    w.WriteBoolean(false);
    w.WriteString(String());
    w.WriteString(u"K");
    WriteGuidRaw(&w, kController);
    w.WriteBoolean(false);
    w.WriteInteger(1);  // one condition
    for (const char16_t* s : {u"ID"}) w.WriteString(s);
    w.WriteInteger(0);
    w.WriteString(String());
    w.WriteInteger(0);
    w.WriteInteger(0);
    w.WriteString(u"Id");
    w.WriteString(String());
    w.WriteString(String());
    w.WriteString(u"A");
    w.WriteString(String());
    w.WriteListBegin();
    w.WriteInteger(1);
    w.WriteString(u"A.ID = {:VALUE}\r\n");
    // 257 and -255 both have 1 as their lowest byte, the ordinal of the single kind. If the reader
    // cut the stored integer to a byte before checking its range, their "wrong" lines would end up
    // in that kind. The lowest byte of INT_MIN is 0 and that of INT_MAX is 255, which tries the
    // same at other places.
    for (Integer kind : {257, -255, 7, INT_MAX, INT_MIN}) {
      w.WriteInteger(kind);
      w.WriteString(u"wrong\r\n");
    }
    w.WriteListEnd();
    w.WriteInteger(0);  // no data sets
    w.WriteInteger(0);  // no keys
  });
  nx_test::TRepoTestContext context(TStorageKind::Memory, String());
  context._AddRef();
  TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  d->LoadFromBytes(stream);
  ASSERT_EQ(d->ConditionCount(), 1);
  TNxDynamicSQLConditionDesc* c = d->GetConditions(0);
  // Walks through the ordinals from ckUnknown to ckNull, so an unknown value that landed on
  // another known kind is noticed too, not just one that hit the single kind.
  for (Integer kind = ckUnknown; kind <= ckNull; ++kind) {
    TNxDynamicSQLConditionKindParamDesc* entry = c->GetKindParams(TNxDynSQLConditionKind(kind));
    if (kind == ckSingle) {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(nx_test::Items(*entry->SQL()), (std::vector<String>{u"A.ID = {:VALUE}"}));
    } else {
      EXPECT_EQ(entry, nullptr) << kind;
    }
  }
  TOwnedPtr<TNxDynamicSQLDescriptor> back(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  back->LoadFromBytes(d->SaveToBytes());
  EXPECT_EQ(back->GetConditions(0)->KindParamsCount(), 1);
}

TEST_P(DynSqlDescriptors, ABrokenStreamFailsTheOpen) {
  TBytes stream = OldStream(5);
  // The last 6 bytes of this version are the key's empty NationalLocalization, 5 bytes, and its
  // Hidden flag, 1 byte. The cut falls exactly between two values, so the reader doesn't meet a
  // damaged value but runs out of data where it expects another one.
  stream.resize(stream.size() - 6);
  Store(u"\\DYNSQL\\DYNSQLS\\" + ZUDGuid::Pack(kSql), stream);
  auto d = New<TNxDynamicSQLDescriptor>();
  // A stream that can't be read has to raise an exception. A plain false from Open would look to
  // the caller like an ordinary refusal to open.
  EXPECT_THROW(d->Open(kSql, toReadOnly), Exception);
  // Another class's stream.
  Store(u"\\DYNSQL\\DYNSQLS\\" + ZUDGuid::Pack(kSql), Written([](TNxWriter& w) {
          w.WriteInteger(60);
          w.WriteInteger(6);
        }));
  // A new object, so that nothing left over from the failed open above can influence the result.
  auto other = New<TNxDynamicSQLDescriptor>();
  EXPECT_THROW(other->Open(kSql, toReadOnly), Exception);
}

TEST(DynSqlItems, Legislatives) {
  struct TCase {
    String text;
    L::TKindSet set;
  };
  // The cases fix the scan: pieces are trimmed, letter case doesn't count, and the first blank
  // piece ends everything. So "CZ,,SK" gives CZ alone and ",SK" nothing at all, while the wholly
  // empty text stands for all three.
  const std::vector<TCase> reads = {
      {u"SK, CH", {L::lkSlovak, L::lkSwitzer}},
      {String(), {L::lkCzech, L::lkSlovak, L::lkSwitzer}},
      {u"CZ,,SK", {L::lkCzech}},
      {u",SK", {}},
      {u" sk ,cz", {L::lkCzech, L::lkSlovak}},
  };
  for (const TCase& c : reads) EXPECT_TRUE(LegislativesFromText(c.text) == c.set) << StringToUtf8(c.text);
  EXPECT_THROW(LegislativesFromText(u"DE"), EAssertionFailed);
  EXPECT_EQ(LegislativesToText({L::lkCzech, L::lkSwitzer}), u"CZ, CH");
  EXPECT_EQ(LegislativesToText({L::lkSwitzer, L::lkSlovak}), u"SK, CH");
  EXPECT_EQ(LegislativesToText({L::lkCzech, L::lkSlovak, L::lkSwitzer}), u"");
  // The full and the empty set share the empty text, and reading that text gives the full set. An
  // empty set therefore doesn't survive being written and read.
  EXPECT_EQ(LegislativesToText({}), u"");
  TNxDynamicSQLKeyDesc key;
  key.SetLegislatives({L::lkSlovak});
  EXPECT_EQ(key.NationalLocalization, u"SK");
}

// Legislative codes over random texts of codes, separators and blanks, against the rule
// written out here: pieces cut at ",", trimmed, the first blank piece ends the scan.
TEST(DynSqlItems, LegislativesOfRandomTexts) {
  // Besides the codes in mixed case there are pieces of blanks, a tab and line breaks, because
  // trimming removes every character up to the space, not just spaces.
  const std::vector<String> pieces = {u"CZ", u"SK", u"CH", u"sk", u"cH", u" Cz", u"SK\t", u"", u" ", u"\r\n"};
  // A fixed seed gives the same texts on each run, so a failing text can be reproduced.
  std::mt19937 random(117);
  for (int round = 0; round < 3000; ++round) {
    String text;
    const int n = static_cast<int>(random() % 5);
    for (int i = 0; i < n; ++i) {
      if (i > 0) text += u',';
      text += pieces[random() % pieces.size()];
    }
    L::TKindSet expected;
    // Only a text without any character means all legislatives. One empty piece gives that text,
    // whereas two empty pieces give "," and fall into the scan, which ends at once with the empty
    // set.
    if (text.empty()) {
      expected = {L::lkCzech, L::lkSlovak, L::lkSwitzer};
    } else {
      size_t start = 0;
      for (;;) {
        const size_t comma = text.find(u',', start);
        String piece = text.substr(start, comma == String::npos ? String::npos : comma - start);
        while (!piece.empty() && piece.front() <= u' ') piece.erase(0, 1);
        while (!piece.empty() && piece.back() <= u' ') piece.pop_back();
        // Ends the scan, not just this piece: from "cH, ,SK" only CH is taken.
        if (piece.empty()) break;
        for (char16_t& ch : piece) ch = static_cast<char16_t>(ch >= u'a' && ch <= u'z' ? ch - 32 : ch);
        // The last choice needs no comparison, since the pieces hold no codes other than these
        // three.
        expected.Include(piece == u"CZ" ? L::lkCzech : piece == u"SK" ? L::lkSlovak : L::lkSwitzer);
        if (comma == String::npos) break;
        start = comma + 1;
      }
    }
    ASSERT_TRUE(LegislativesFromText(text) == expected) << StringToUtf8(text);
    // Written back, the set gives its codes in the order CZ, SK, CH, or the empty text
    // for the full and the empty set.
    String written;
    // The full set is left out here and an empty set adds nothing in the loop, so both give the
    // empty text.
    if (!(expected == L::TKindSet{L::lkCzech, L::lkSlovak, L::lkSwitzer}))
      for (auto [kind, code] : {std::pair{L::lkCzech, u"CZ"}, std::pair{L::lkSlovak, u"SK"},
                                std::pair{L::lkSwitzer, u"CH"}})
        if (expected.Contains(kind)) written += (written.empty() ? String() : String(u", ")) + code;
    ASSERT_EQ(LegislativesToText(expected), written) << StringToUtf8(text);
  }
}

// Master fields of random texts against the scan written out here: after each ":" the
// longest run of ASCII letters, digits, "_" and "$" is a name, and the name and the one
// character after it are dropped.
TEST(DynSqlItems, MasterFieldsOfRandomTexts) {
  // The colon is there three times so that parameters turn up often. The letter with a caron has
  // to end a name because only ASCII letters count, and the last character is two UTF-16 units, so
  // a random pick can also put half of it into the text.
  const String alphabet = u":::Ab9_$ =,'\u010D)\U0001F600";
  std::mt19937 random(1170);
  TNxDynamicSQLDatasetDesc d;
  for (int round = 0; round < 4000; ++round) {
    String sql;
    const int n = static_cast<int>(random() % 16);
    for (int i = 0; i < n; ++i) sql += alphabet[random() % alphabet.size()];
    std::vector<String> names;
    String rest = sql;
    for (size_t colon; (colon = rest.find(u':')) != String::npos;) {
      // Everything up to and including the colon goes. The dropping of one more character after
      // the name has visible effects: in ":A:b=1" the second colon goes with A, so b is never
      // found, and in "::X" the second colon goes with an empty name.
      rest.erase(0, colon + 1);
      size_t len = 0;
      while (len < rest.size() && ((rest[len] >= u'A' && rest[len] <= u'Z') || (rest[len] >= u'a' && rest[len] <= u'z') ||
                                   (rest[len] >= u'0' && rest[len] <= u'9') || rest[len] == u'_' || rest[len] == u'$'))
        ++len;
      const String name = rest.substr(0, len);
      // The limit covers a name that reaches the end of the text, where there is no further
      // character to drop.
      rest.erase(0, std::min(rest.size(), len + 1));
      // Names are kept once, in the order they first appear, and compared with their letter case.
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    String expected;
    for (const String& name : names) expected += (expected.empty() ? String() : String(u",")) + name;
    d.SQL = sql;
    ASSERT_EQ(d.MasterFields(), expected) << StringToUtf8(sql);
  }
}

TEST_P(DynSqlDescriptors, EditingAndLookups) {
  auto d = New<TNxDynamicSQLDescriptor>();
  TNxDynamicSQLDatasetDesc* sets[3] = {d->NewDataSet(), d->NewDataSet(), d->NewDataSet()};
  for (TNxDynamicSQLDatasetDesc* s : sets) {
    // A new data set starts with a generated name of eight digits or capital letters.
    EXPECT_EQ(s->Name.size(), 8u);
    for (char16_t ch : s->Name) EXPECT_TRUE((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z'));
  }
  std::vector<TNxDynamicSQLConditionDesc*> conditions;
  for (Integer ds : {0, 1, 2}) {
    conditions.push_back(d->NewCondition());
    conditions.back()->DataSet = ds;
  }
  TNxDynamicSQLKeyDesc* key = d->NewKey();
  key->ID = u"Code";
  key->DataSet = 2;
  conditions[0]->ID = u"Code";
  // Removing a data set from the middle has to move the positions held by conditions and keys.
  // Those at 0 stay, those on the deleted position 1 go to 0, and those at 2 become 1 so that they
  // still mean the same data set.
  d->DeleteDataSet(sets[1]);
  EXPECT_EQ(d->DataSetCount(), 2);
  EXPECT_EQ(conditions[0]->DataSet, 0);
  EXPECT_EQ(conditions[1]->DataSet, 0);
  EXPECT_EQ(conditions[2]->DataSet, 1);
  EXPECT_EQ(key->DataSet, 1);
  // The key is found only by its exact ID together with its current data set: the first lookup
  // misses by letter case, the next by the number. Conditions have no data set in their lookup and
  // ignore case.
  EXPECT_EQ(d->GetKey(u"code", 1), nullptr);
  EXPECT_EQ(d->GetKey(u"Code", 0), nullptr);
  EXPECT_EQ(d->GetKey(u"Code", 1), key);
  EXPECT_EQ(d->GetCondition(u"code"), conditions[0]);
  EXPECT_EQ(d->GetCondition(u"none"), nullptr);
  d->DeleteCondition(conditions[0]);
  EXPECT_EQ(d->ConditionCount(), 2);
  EXPECT_THROW(d->GetConditions(5), Exception);
  // Pointers to the remaining items stay usable after other items have been deleted; the test goes
  // on with one it took before both deletions.
  TNxDynamicSQLConditionDesc* c = conditions[1];
  EXPECT_EQ(c->NewKindParams(ckRange), c->NewKindParams(ckRange));
  EXPECT_EQ(c->GetKindParams(ckSingle), nullptr);
  d->ClearData();
  EXPECT_EQ(d->ConditionCount() + d->DataSetCount() + d->KeyCount(), 0);
}

TEST(DynSqlItems, MasterFieldsAndMarks) {
  TNxDynamicSQLDatasetDesc d;
  d.SQL = u"SELECT * FROM T WHERE T.A = :ID AND T.B = :X OR T.C = :ID";
  // ID occurs twice in the text and once in the result.
  EXPECT_EQ(d.MasterFields(), u"ID,X");
  d.SQL = u"WHERE A=:A,:B)";
  EXPECT_EQ(d.MasterFields(), u"A,B");
  d.SQL = u"no parameters";
  EXPECT_EQ(d.MasterFields(), u"");
  struct TCase {
    String sql;
    bool matching;
  };
  // The rule behind the cases: each FROM outside parentheses needs both a join mark and a where
  // mark after it, before the next such FROM. Without any FROM there is nothing to miss, so
  // "SELECT 1" matches. Marks before the first FROM don't count, nor do marks inside a subselect,
  // and in the UNION case the second FROM lacks its where mark.
  const std::vector<TCase> cases = {
      {u"SELECT * FROM T {JOIN} {WHERE}", true},
      {u"SELECT * FROM T {join} {AndWhere}", true},
      {u"SELECT * FROM T {WHERE}", false},
      {u"SELECT * FROM T {JOIN} {ANDWHERE} UNION SELECT * FROM U {JOIN}", false},
      {u"SELECT 1", true},
      {u"{JOIN} {WHERE} SELECT * FROM T", false},
      {u"SELECT * FROM T WHERE X IN (SELECT Y FROM U {JOIN} {WHERE})", false},
      {u"SELECT * FROM T {JOIN} WHERE X IN (SELECT Y FROM U) {ANDWHERE}", true},
  };
  for (const TCase& c : cases) {
    d.SQL = c.sql;
    EXPECT_EQ(d.MatchingJoinWhereMarks(), c.matching) << StringToUtf8(c.sql);
  }
}

TEST(DynSqlItems, JoinBinding) {
  struct TCase {
    String fragment;
    bool result;
    String alias, field;
  };
  // A comparison is read as four parts: alias, field, alias, field. For "A.ID = B.Parent_ID" with
  // B being joined, the third part is B, so the first two, A and ID, are the parent. When B stands
  // on the left, the parent is in the last two. Four names of a dotted right side are one part too
  // many: this clears the result but still counts as success, whereas text the tokenizer rejects
  // gives false.
  const std::vector<TCase> cases = {
      {u"LEFT JOIN Item B ON A.ID = B.Parent_ID", true, u"A", u"ID"},
      {u"JOIN Item B ON B.Parent_ID = A.ID", true, u"A", u"ID"},
      {u"JOIN Item b ON B.Parent_ID = A.ID AND B.Kind = 'x'", true, u"A", u"ID"},
      {u"JOIN Item B ON B.P = A.ID AND B.Q = C.ID", true, u"A", u"ID"},
      {u"JOIN Item B ON A.ID = B.P.Q.R", true, u"", u""},
      {u"JOIN Item B ON B.P = :ID", true, u"", u""},
      {u"JOIN Item B ON B.P = :A = :B", true, u"", u""},
      {u"JOIN Item B ON B.P ? A.ID", false, u"", u""},
      // the parts of an earlier comparison stay where a shorter one leaves them
      {u"JOIN Item B ON C.X = D.Y OR B.Z", true, u"D", u"Y"},
      // a found field is cleared by every later matching step; the alias stays
      {u"JOIN Item B ON B.P = A.ID AND C.X = D.Y AND E.F = G.H", true, u"A", u""},
      {u"JOIN Item B ON C.X = D.Y AND B.P = A.ID", true, u"A", u"ID"},
      {u"JOIN Item B ON C.X = D.Y", true, u"", u""},
      {u"JOIN Item B ON A.ID = B.P AND B", true, u"A", u"ID"},
      {u"", true, u"", u""},
  };
  for (const TCase& c : cases) {
    TIntfPtr<INxSQLJoin> join(NxCreate<TNxSQLJoin>());
    // Filled beforehand so that a result left untouched is noticed; both members have to be
    // overwritten, also when the call gives false.
    TNxSQLJoinBindingResult r{u"old", u"old"};
    EXPECT_EQ(join->FindParentBinding(c.fragment, r), c.result) << StringToUtf8(c.fragment);
    EXPECT_EQ(r.Alias, c.alias) << StringToUtf8(c.fragment);
    EXPECT_EQ(r.FieldName, c.field) << StringToUtf8(c.fragment);
  }
  TNxDynamicSQLAliasDesc alias;
  EXPECT_EQ(alias.SQLJoinBinding().Alias, u"");
  alias.JoinSQL = u"JOIN Item B ON B.Parent_ID = A.ID";
  // Resolved once (the empty text resolved it): later changes do not count.
  EXPECT_EQ(alias.SQLJoinBinding().Alias, u"");
  TNxDynamicSQLAliasDesc failing;
  // The tokenizer doesn't accept the question mark, so the parse fails. The answer is an empty
  // binding, just as for an empty text, but it isn't kept.
  failing.JoinSQL = u"JOIN ? B";
  EXPECT_EQ(failing.SQLJoinBinding().Alias, u"");
  failing.JoinSQL = u"JOIN Item B ON B.Parent_ID = A.ID";  // a failed parse is tried again
  EXPECT_EQ(failing.SQLJoinBinding().Alias, u"A");
  // By now a parse has succeeded, so the binding is fixed and A stays although the text names C.
  failing.JoinSQL = u"JOIN Item B ON B.Parent_ID = C.ID";
  EXPECT_EQ(failing.SQLJoinBinding().Alias, u"A");
}

// The tokens of a text as (kind, text); false when the tokenizer stops on it.
bool SqlTokens(const String& AText, std::vector<std::pair<TNxSqlToken, String>>& ATokens) {
  // Tokens read before the stop remain in ATokens. The test below needs them, since a walk that
  // ends early can still give a valid result for a text that can't be read to its end.
  try {
    TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(AText);
    for (; !t->Eof(); t->Next()) ATokens.emplace_back(t->GetCurrent()->GetToken(), t->GetCurrent()->GetValue());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Join fragments and data-set texts made at random, against the walks over their tokens
// written out here: the parent binding of a join and the marks after each top-level FROM.
TEST(DynSqlItems, JoinBindingAndMarksOfRandomTexts) {
  const std::vector<String> pieces = {u"A.ID", u"b.Parent_ID", u"B.P", u"=", u"AND", u"OR", u"'s'", u":p", u"x",
                                      u"(",    u")",           u"C.K", u"?", u"\"Q\".R", u"ON", u"Item"};
  std::mt19937 random(11170);
  for (int round = 0; round < 200; ++round) {
    // Three rounds in four start with a regular join head. The others may lack ON altogether or
    // have it at an odd place.
    String fragment = random() % 4 ? String(u"LEFT JOIN Item B ON ") : String();
    const int n = int(random() % 12);
    for (int i = 0; i < n; ++i) fragment += pieces[random() % pieces.size()] + u" ";
    std::vector<std::pair<TNxSqlToken, String>> tokens;
    const bool read = SqlTokens(fragment, tokens);
    String joined, found, foundAlias, part[4];
    int counter = 0;
    bool on = false, checked = true, stopped = false;
    // Looks for the joined alias on the left side first, then on the right, and takes the parent
    // from the other side. The field is cleared at the start but the alias isn't, so a later
    // comparison without a match leaves the alias of an earlier one standing with an empty field.
    auto match = [&] {
      found.clear();
      if (AnsiUpperCase(joined) == AnsiUpperCase(part[0])) {
        found = part[3];
        foundAlias = part[2];
      } else if (AnsiUpperCase(joined) == AnsiUpperCase(part[2])) {
        found = part[1];
        foundAlias = part[0];
      }
    };
    for (const auto& [kind, text] : tokens) {
      if (on && kind != nstWhiteSpace) {
        if (kind == nstAnd || kind == nstOr) {
          match();
          // Only the position goes back; the parts keep their text. A shorter comparison after
          // this one is then matched together with leftovers: after "C.X = D.Y OR B.Z" the parts
          // are B, Z, D, Y, and the parent comes out as D.Y.
          counter = 0;
        } else if (kind == nstIdent || kind == nstString) {
          if (counter == 4) {
            found.clear();
            foundAlias.clear();
            for (String& p : part) p.clear();
            stopped = true;  // the tokens after this one are never read
            break;
          }
          if (counter > 4) {
            checked = false;  // past the fourth part after parameters: left open
            break;
          }
          part[counter++] = text;
        } else if (kind == nstParameter) {
          // A parameter takes the place of an alias and a field, so it needs two free parts. From
          // the third position on, the second one would lie outside the four, and such texts
          // aren't compared.
          if (counter >= 3) {
            checked = false;
            break;
          }
          part[counter].clear();
          part[counter + 1].clear();
          counter += 2;
        }
      } else if (!on && kind == nstIdent) {
        // Each identifier before ON replaces the one before it, so in "JOIN Item B ON" the alias B
        // remains, not the table name.
        joined = text;
      } else if (!on && kind == nstOn) {
        on = true;
      }
    }
    // The last comparison has no AND or OR after it to trigger the match. It is tried only if no
    // field has been found, so "A.ID = B.P AND B" keeps the result of its first comparison.
    if (Trim(found).empty()) match();
    TIntfPtr<INxSQLJoin> join(NxCreate<TNxSQLJoin>());
    TNxSQLJoinBindingResult r{u"old", u"old"};
    const bool result = join->FindParentBinding(fragment, r);
    // Texts left open are still passed to FindParentBinding above, so an exception there would
    // fail the test; only the result isn't compared.
    if (!checked) continue;
    // A fifth part ends the reading, so a character the tokenizer would reject further on is never
    // reached and the call still succeeds.
    const bool ok = read || stopped;
    ASSERT_EQ(result, ok) << StringToUtf8(fragment);
    ASSERT_EQ(r.Alias, ok ? foundAlias : String()) << StringToUtf8(fragment);
    ASSERT_EQ(r.FieldName, ok ? found : String()) << StringToUtf8(fragment);
  }

  // The comment and the quoted text contain FROM without being one, and "{X}" and "{ WHERE}" look
  // like marks without matching. None of them may change the outcome.
  const std::vector<String> sqlPieces = {u"SELECT", u"*",       u"FROM",    u"T",      u"{JOIN}", u"{join}",
                                         u"{WHERE}", u"{AndWhere}", u"{X}",   u"(",      u")",      u"UNION",
                                         u"WHERE",  u"a",       u"/* FROM */", u"'FROM'", u"{ WHERE}"};
  TNxDynamicSQLDatasetDesc d;
  for (int round = 0; round < 200; ++round) {
    String sql;
    const int n = int(random() % 14);
    for (int i = 0; i < n; ++i) sql += sqlPieces[random() % sqlPieces.size()] + u" ";
    std::vector<std::pair<TNxSqlToken, String>> tokens;
    ASSERT_TRUE(SqlTokens(sql, tokens)) << StringToUtf8(sql);
    // Parentheses come at random, so the depth can go below zero. A FROM behind a surplus closing
    // one then doesn't count as top-level either.
    int depth = 0;
    std::vector<std::pair<bool, bool>> sets;  // (where, join) after each top-level FROM
    for (const auto& [kind, text] : tokens) {
      if (kind == nstLeftParen) ++depth;
      if (kind == nstRightParen) --depth;
      if (kind == nstFrom && depth == 0) sets.emplace_back(false, false);
      // A mark belongs to the latest top-level FROM. With no FROM so far there is nothing it could
      // belong to, and it is ignored.
      if (kind == nstReplacement2 && depth == 0 && !sets.empty()) {
        const String upper = AnsiUpperCase(text);
        if (upper == u"{WHERE}" || upper == u"{ANDWHERE}") sets.back().first = true;
        if (upper == u"{JOIN}") sets.back().second = true;
      }
    }
    // Starts as true, so a text without a top-level FROM matches.
    bool expected = true;
    for (const auto& [where, joinMark] : sets) expected = expected && where && joinMark;
    d.SQL = sql;
    ASSERT_EQ(d.MatchingJoinWhereMarks(), expected) << StringToUtf8(sql);
  }
}

TEST_P(DynSqlDescriptors, IteratorNewAndDelete) {
  Write<TNxDynamicSQLDescriptor>([](auto& d) { return d.Open(kSql, toWriteOnly); }, Fill);
  TOwnedPtr<TNxDynamicSQLIterator> it(NxCreate<TNxDynamicSQLIterator>(App()));
  ASSERT_EQ(it->Count(), 1);
  auto* item = dynamic_cast<TNxDynamicSQLDescriptor*>(it->GetItems(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Name, u"Faktúry");
  EXPECT_EQ(item->ConditionCount(), 1);
  // Fetching again rereads without doubling the items.
  it->Refresh();
  // The item is fetched again after Refresh instead of using the pointer from before, since
  // rereading may have replaced the object.
  item = dynamic_cast<TNxDynamicSQLDescriptor*>(it->GetItems(0));
  EXPECT_EQ(item->ConditionCount(), 1);
  // With an id that is already stored, NewSQL gives the stored descriptor with its content, not an
  // empty one. The next call uses an id without a descriptor and gets one that can be filled and
  // written.
  TNxDynamicSQLDescriptor* stored = it->NewSQL(kSql);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Name, u"Faktúry");
  TNxDynamicSQLDescriptor* fresh = it->NewSQL(kController);
  ASSERT_NE(fresh, nullptr);
  fresh->BeginUpdate();
  fresh->Name = u"Nový";
  fresh->EndUpdate();
  EXPECT_EQ(it->Count(), 2);
  // No descriptor is stored under this id, so there is nothing to delete and the answer is false.
  EXPECT_FALSE(it->DeleteSQL(kPoint));
  EXPECT_TRUE(it->DeleteSQL(kSql));
  EXPECT_EQ(it->Count(), 1);
  EXPECT_FALSE(KeyExists(u"\\DYNSQL\\DYNSQLS\\" + ZUDGuid::Pack(kSql)));
}

// ---------------------------------------------------------------------------
// Templates, program points, relations, field information

TEST_P(DynSqlDescriptors, TemplateRoundTripsAndReadsVersionOne) {
  const TGUID id = kPoint;
  Write<TNxTemplateDescriptor>([&](auto& d) { return d.Open(id, toWriteOnly); },
                               [](auto& d) {
                                 // The lines of Description and Params differ in number and text,
                                 // so the two lists can't be exchanged in the stream without being
                                 // noticed.
                                 d.NationalLocalization = u"CH";
                                 d.Name = u"Dátum";
                                 d.DataType = 3;
                                 d.SpecialSubType = 22;
                                 d.Caption = u"Dátum dokladu";
                                 d.Description()->SetText(u"one\r\ntwo\r\n");
                                 d.Params()->SetText(u"a=1\r\nb=2\r\nc=3\r\n");
                                 d.DefaultAlias = u"A";
                                 d.ConditionKinds()->NewFromDataType(dtString, u"1")->SetAsString(u"x = {:VALUE}");
                               });
  {
    auto d = New<TNxTemplateDescriptor>();
    ASSERT_TRUE(d->Open(id, toReadOnly));
    EXPECT_EQ(d->Name, u"Dátum");
    EXPECT_EQ(d->DataType, 3);
    EXPECT_EQ(d->SpecialSubType, 22);
    EXPECT_EQ(nx_test::Items(*d->Description()), (std::vector<String>{u"one", u"two"}));
    EXPECT_EQ(nx_test::Items(*d->Params()), (std::vector<String>{u"a=1", u"b=2", u"c=3"}));
    EXPECT_EQ(d->DefaultAlias, u"A");
    ASSERT_NE(d->ConditionKinds()->ParamByName(u"1"), nullptr);
    EXPECT_EQ(d->ConditionKinds()->ParamByName(u"1")->GetAsString(), u"x = {:VALUE}");
    // A template loses its name here as well, unlike the SQL descriptor, whose ClearData keeps it.
    d->ClearData();
    EXPECT_TRUE(d->Name.empty() && d->Params()->Count() == 0 && d->ConditionKinds()->Count() == 0);
  }
  TOwnedPtr<TNxParameters> kinds(NxCreate<TNxParameters>());
  // Replaces the template stored above under the same key. In version 1 the name follows the
  // System flag directly, without a NationalLocalization text, so a reader that expected one would
  // take "Old" for it.
  Store(u"\\DYNSQL\\DYNSQLTEMPLATES\\" + ZUDGuid::Pack(id), Written([&](TNxWriter& w) {
          w.WriteInteger(78);
          w.WriteInteger(1);
          w.WriteBoolean(true);
          w.WriteString(u"Old");
          w.WriteInteger(0);
          w.WriteInteger(0);
          w.WriteString(u"C");
          w.WriteString(String());
          w.WriteString(String());
          w.WriteString(String());
          w.WriteObject(kinds.get());
        }));
  auto old = New<TNxTemplateDescriptor>();
  ASSERT_TRUE(old->Open(id, toReadOnly));
  EXPECT_EQ(old->Name, u"Old");
  EXPECT_TRUE(old->NationalLocalization.empty());
  EXPECT_TRUE(old->System);
}

TEST_P(DynSqlDescriptors, ReportingGroupSiteAndRelations) {
  // Covers the reporting group with its site, including an older stream without one, then the
  // relation between a program point and a source, and last the key of a group relation.
  Write<TNxRepGroupDescriptor>([](auto& d) { return d.Open(kPoint, toWriteOnly); },
                               [](auto& d) {
                                 d.Name = u"Skupina";
                                 d.SiteID = kController;
                               });
  {
    auto g = New<TNxRepGroupDescriptor>();
    ASSERT_TRUE(g->Open(kPoint, toReadOnly));
    EXPECT_TRUE(g->SiteID == kController);
    g->ClearData();
    EXPECT_TRUE(g->SiteID == TGUID());
    EXPECT_TRUE(g->Name.empty());
  }
  // A version-3 stream has no site: the one held stays.
  const TBytes v3 = Written([](TNxWriter& w) {
    w.WriteInteger(74);
    w.WriteInteger(3);
    w.WriteBoolean(false);
    w.WriteString(String());
    w.WriteString(u"Stará");
  });
  auto g = New<TNxRepGroupDescriptor>();
  g->SiteID = kSource;
  g->LoadFromBytes(v3);
  EXPECT_EQ(g->Name, u"Stará");
  EXPECT_TRUE(g->SiteID == kSource);

  // A relation lies one level under its program point and holds the preamble only.
  Write<TNxProgPointRelationDescriptor>([](auto& d) { return d.Open(kPoint, kSource, toWriteOnly); },
                                        [](auto&) {});
  const String key = u"\\DYNSQL\\PROGPOINTS\\" + ZUDGuid::Pack(kPoint) + u"\\" + ZUDGuid::Pack(kSource);
  // 2 bytes for the class id 70, 2 for the version 6, 1 for the System flag and 5 for the empty
  // NationalLocalization. Unlike for the other descriptors, neither name nor content follows.
  EXPECT_EQ(Stored(key), Hex({0x02, 70, 0x02, 0x06, 0x08, 0x12, 0, 0, 0, 0}));
  // The iterator is bound to one program point and lists what lies under that point's key, so the
  // id of the item it finds is the last part of the path, the source.
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), kPoint));
  ASSERT_EQ(relations->Count(), 1);
  auto* relation = dynamic_cast<TNxProgPointRelationDescriptor*>(relations->GetItems(0));
  ASSERT_NE(relation, nullptr);
  EXPECT_TRUE(relation->GUID() == kSource);
  EXPECT_FALSE(relations->DeleteRelation(kPoint2));
  EXPECT_TRUE(relations->DeleteRelation(kSource));
  EXPECT_FALSE(KeyExists(key));
  TOwnedPtr<TNxRepGroupRelationDescriptor> groupRelation(NxCreate<TNxRepGroupRelationDescriptor>(App()));
  // Only the master is set and no id of its own, so the key ends at the level of the group.
  groupRelation->SetMaster(kPoint);
  EXPECT_EQ(groupRelation->DescriptorKey(), u"\\DYNSQL\\REPORTING_GROUPS\\" + ZUDGuid::Pack(kPoint));
}

TEST_P(DynSqlDescriptors, FieldInformation) {
  const TGUID id = kPoint;
  Write<TNxBOFieldInfoDescriptor>([&](auto& d) { return d.Open(id, toWriteOnly); },
                                  [](auto& d) {
                                    d.NewFieldInfo(1, 10, false);
                                    d.NewFieldInfo(2, 20, true);
                                    // Code 1 is already there, so the count stays at 2. The new
                                    // entry takes the last place instead of the old one's, which
                                    // is why the stored bytes below have code 2 with mask 20 first
                                    // and code 1 with mask 11 second.
                                    TNxBOFieldInfoDesc* again = d.NewFieldInfo(1, 11, true);
                                    EXPECT_EQ(d.BOFieldInfoCount(), 2);
                                    EXPECT_EQ(d.GetFieldInfo(1), again);
                                  });
  EXPECT_EQ(Stored(u"\\DYNSQL\\BOFIELDS\\" + ZUDGuid::Pack(id)),
            Hex({0x02, 89, 0x02, 1, 0x02, 2, 0x02, 2, 0x02, 20, 0x09, 0x02, 1, 0x02, 11, 0x09}));
  // A stream holding a code twice keeps both.
  Store(u"\\DYNSQL\\BOFIELDS\\" + ZUDGuid::Pack(id),
        Hex({0x02, 89, 0x02, 1, 0x02, 2, 0x02, 5, 0x02, 1, 0x08, 0x02, 5, 0x02, 2, 0x09}));
  auto d = New<TNxBOFieldInfoDescriptor>();
  ASSERT_TRUE(d->Open(id, toReadOnly));
  // Adding by code replaces an entry with the same code, but reading takes the entries as they
  // come: both have code 5, with masks 1 and 2.
  ASSERT_EQ(d->BOFieldInfoCount(), 2);
  EXPECT_EQ(d->GetFieldInfo(1)->SecurityMask(), 2);
  EXPECT_TRUE(d->GetFieldInfo(1)->WithNull());
  d->DeleteFieldInfo(d->GetFieldInfo(0));
  EXPECT_EQ(d->BOFieldInfoCount(), 1);
}

TEST_P(DynSqlDescriptors, FieldInformationCountsFromTheStreamAreNotTrusted) {
  // The count is given as raw bytes so that it can disagree with the one entry that follows. The
  // four-byte values are INT_MAX, INT_MIN and -1, lowest byte first.
  struct TCase {
    const char* name;
    TBytes count;  // the stored number of entries, followed by one entry
    bool reads;    // else refused as a broken stream
  } cases[] = {
      {"largest", Hex({0x04, 0xFF, 0xFF, 0xFF, 0x7F}), false},
      {"smallest", Hex({0x04, 0x00, 0x00, 0x00, 0x80}), false},
      {"minus one", Hex({0x04, 0xFF, 0xFF, 0xFF, 0xFF}), false},
      {"two for one", Hex({0x02, 2}), false},
      {"one", Hex({0x02, 1}), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Class id 89 and version 1, the count under test, and one complete entry with code 7, mask 3
    // and a true flag. With a count of 2 the data ends where the second entry should begin.
    const TBytes stream = Cat({Hex({0x02, 89, 0x02, 1}), c.count, Hex({0x02, 7, 0x02, 3, 0x09})});
    auto d = New<TNxBOFieldInfoDescriptor>();
    // If loading added to the list instead of starting over, the readable case would find two
    // entries, with code 99 in front.
    d->NewFieldInfo(99, 1, false);  // reading starts from an empty list
    if (c.reads) {
      d->LoadFromBytes(stream);
      ASSERT_EQ(d->BOFieldInfoCount(), 1);
      EXPECT_EQ(d->GetFieldInfo(0)->FieldCode(), 7);
      EXPECT_EQ(d->GetFieldInfo(0)->SecurityMask(), 3);
      EXPECT_TRUE(d->GetFieldInfo(0)->WithNull());
    } else {
      EXPECT_THROW(d->LoadFromBytes(stream), Exception);
    }
  }
}

TEST_P(DynSqlDescriptors, ProgramPointCache) {
  // The cache belongs to the class, not to a context, so it could still hold the points of an
  // earlier run with the other storage.
  CFxDynSql::FreeProgPoints();
  Write<TNxProgPointDescriptor>([](auto& d) { return d.Open(kPoint, toWriteOnly); },
                                [](auto& d) { d.Name = u"Faktúry"; });
  Write<TNxProgPointRelationDescriptor>([](auto& d) { return d.Open(kPoint, kSource, toWriteOnly); },
                                        [](auto&) {});
  Write<TNxDynamicSQLDescriptor>([](auto& d) { return d.Open(kSource, toWriteOnly); },
                                 [](auto& d) {
                                   d.Name = u"Zdroj";
                                   d.NewCondition()->ID = u"Code";
                                 });
  // The first question fills the cache. From here on names come from memory, so the point added
  // below stays unknown until FreeProgPoints is called.
  EXPECT_EQ(CFxDynSql::GetProgPointName(App(), kPoint), u"Faktúry");
  EXPECT_EQ(CFxDynSql::GetProgPointName(App(), kPoint2), u"");
  EXPECT_EQ(CFxDynSql::GetProgPointForDynSource(App(), kSource), ZUDGuid::Pack(kPoint));
  // A source without a relation gives 26 zeros, not an empty text, so callers can't test for
  // emptiness here.
  EXPECT_EQ(CFxDynSql::GetProgPointForDynSource(App(), kSql), String(26, u'0'));
  // A program point added later is not seen until the cache is freed.
  Write<TNxProgPointDescriptor>([](auto& d) { return d.Open(kPoint2, toWriteOnly); },
                                [](auto& d) { d.Name = u"Sklad"; });
  EXPECT_EQ(CFxDynSql::GetProgPointName(App(), ZUDGuid::Pack(kPoint2)), u"");
  CFxDynSql::FreeProgPoints();
  EXPECT_EQ(CFxDynSql::GetProgPointName(App(), ZUDGuid::Pack(kPoint2)), u"Sklad");
  CFxDynSql::TList guids = TNxStrings<String>::New();
  // An entry put in beforehand shows that filling replaces the list: only the two program points
  // remain.
  guids->AddData(u"stale", u"x");
  CFxDynSql::FillProgPointGuids(App(), guids);
  EXPECT_EQ(guids->GetCount(), 2);
  EXPECT_EQ(guids->IndexOf(u"stale"), -1);
  CFxDynSql::FreeProgPoints();
  EXPECT_THROW(CFxDynSql::FillProgPoints(App(), nullptr, guids), EAssertionFailed);

  EXPECT_EQ(CFxDynSql::GetDynSourceName(App(), kSource), u"Zdroj");
  // ExistConditionByName takes no context argument, unlike the calls above, so the storage has to
  // be set up for it through this scope.
  TRootStorageScope root(fContext);
  EXPECT_TRUE(CFxDynSql::ExistConditionByName(u"code", kSource));
  EXPECT_FALSE(CFxDynSql::ExistConditionByName(u"name", kSource));
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  EXPECT_TRUE(points->DeleteProgPoint(kPoint2));
  // The second call finds the point already gone and reports it with false instead of an
  // exception.
  EXPECT_FALSE(points->DeleteProgPoint(kPoint2));
}

// Legislative scans, deleting a foreign data set, lines with an empty one, and what ClearData keeps.
TEST(DynSqlItems, DescriptorEdges) {
  // The unknown code DE comes after the blank piece, where the scan has already ended, so it
  // raises nothing. In the next line it is reached and does.
  EXPECT_TRUE(LegislativesFromText(u"CZ,,DE") == (L::TKindSet{L::lkCzech}));
  EXPECT_THROW(LegislativesFromText(u"CZ, DE"), EAssertionFailed);
  // Blanks aren't the same as the empty text: the first piece is blank and ends the scan with
  // nothing, while the empty text would give all three.
  EXPECT_TRUE(LegislativesFromText(u"   ") == (L::TKindSet{}));

  nx_test::TRepoTestContext context(TStorageKind::Memory, String());
  context._AddRef();
  TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  d->Name = u"N";
  d->ControllerCLSID = kController;
  d->SingleKeys = true;
  d->System = true;
  d->NationalLocalization = u"SK";
  TNxDynamicSQLDatasetDesc* ds = d->NewDataSet();
  TNxDynamicSQLConditionDesc* cond = d->NewCondition();
  cond->DataSet = 0;
  cond->Params()->Add(u"A=1");
  cond->Params()->Add(u"");
  cond->Params()->Add(u"B=2");
  // deleting a data set that is not the descriptor's changes nothing and frees nothing
  TNxDynamicSQLDatasetDesc foreign;
  // The foreign data set is a local object, so the descriptor must not take it over or free it.
  // The condition's position has to stay at 0 too, which means that the search for the data set
  // comes before any position is moved.
  EXPECT_ANY_THROW(d->DeleteDataSet(&foreign));
  EXPECT_ANY_THROW(d->DeleteDataSet(nullptr));
  EXPECT_EQ(d->DataSetCount(), 1);
  EXPECT_EQ(cond->DataSet, 0);
  (void)ds;
  // lines: each followed by CR LF and read back by line
  TOwnedPtr<TNxDynamicSQLDescriptor> back(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  back->LoadFromBytes(d->SaveToBytes());
  // The empty line in the middle survives because each line has its own CR LF, so the text holds
  // two breaks in a row.
  EXPECT_EQ(nx_test::Items(*back->GetConditions(0)->Params()), (std::vector<String>{u"A=1", u"", u"B=2"}));
  EXPECT_TRUE(back->SingleKeys);
  // ClearData keeps the name, the controller and SingleKeys
  d->ClearData();
  EXPECT_EQ(d->Name, u"N");
  EXPECT_TRUE(d->ControllerCLSID == kController);
  EXPECT_TRUE(d->SingleKeys);
  EXPECT_FALSE(d->System);
  EXPECT_EQ(d->NationalLocalization, u"");
  EXPECT_EQ(d->DataSetCount() + d->ConditionCount(), 0);
}

// A kind twice in one condition's list: one entry, the later lines.
TEST(DynSqlStream, AKindTwiceFillsOneEntryAndHostileCountsFail) {
  const TBytes stream = Written([](TNxWriter& w) {
    w.WriteInteger(72);
    w.WriteInteger(6);
    w.WriteBoolean(false);
    w.WriteString(String());
    w.WriteString(u"K");
    WriteGuidRaw(&w, kController);
    // Even a version 6 stream can lack the flag, so the version can't tell the reader whether it
    // is there. The tag of the value has to: 08 or 09 for a boolean, 02 here for the integer that
    // is already the count of conditions.
    w.WriteInteger(1);  // no SingleKeys: one condition
    w.WriteString(u"ID");
    w.WriteInteger(0);
    w.WriteString(String());
    w.WriteInteger(0);
    w.WriteInteger(0);
    w.WriteString(u"Id");
    w.WriteString(String());
    w.WriteString(String());
    w.WriteString(u"A");
    w.WriteString(String());
    w.WriteListBegin();
    // Ordinal 2 is the range kind. It comes back after the single kind, so the repetition isn't
    // next to the first one and the reader has to look through the entries it already has.
    w.WriteInteger(2);
    w.WriteString(u"first\r\n");
    w.WriteInteger(1);
    w.WriteString(u"single\r\n");
    w.WriteInteger(2);
    w.WriteString(u"second\r\nthird\r\n");
    w.WriteListEnd();
    w.WriteInteger(0);
    w.WriteInteger(0);
  });
  nx_test::TRepoTestContext context(TStorageKind::Memory, String());
  context._AddRef();
  TOwnedPtr<TNxDynamicSQLDescriptor> d(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  d->LoadFromBytes(stream);
  EXPECT_FALSE(d->SingleKeys);
  TNxDynamicSQLConditionDesc* c = d->GetConditions(0);
  EXPECT_EQ(c->KindParamsCount(), 2);
  // The later text replaces the earlier one; "first" is neither kept in front nor given an entry
  // of its own.
  EXPECT_EQ(nx_test::Items(*c->GetKindParams(ckRange)->SQL()), (std::vector<String>{u"second", u"third"}));
  const TBytes again = d->SaveToBytes();
  TOwnedPtr<TNxDynamicSQLDescriptor> back(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
  back->LoadFromBytes(again);
  EXPECT_EQ(nx_test::Items(*back->GetConditions(0)->GetKindParams(ckRange)->SQL()),
            (std::vector<String>{u"second", u"third"}));
  EXPECT_EQ(nx_test::Items(*back->GetConditions(0)->GetKindParams(ckSingle)->SQL()), std::vector<String>{u"single"});
  // Counts at the extremes with nothing behind them fail in the reader, without a crash.
  for (Integer count : {INT_MAX, -1, INT_MIN}) {
    // The stream ends directly after the count of conditions. Whether the reader refuses the
    // number or runs out of data behind it, the outcome has to be an Exception.
    const TBytes hostile = Written([&](TNxWriter& w) {
      w.WriteInteger(72);
      w.WriteInteger(6);
      w.WriteBoolean(false);
      w.WriteString(String());
      w.WriteString(u"K");
      WriteGuidRaw(&w, kController);
      w.WriteInteger(count);
    });
    TOwnedPtr<TNxDynamicSQLDescriptor> h(NxCreate<TNxDynamicSQLDescriptor>(context.AsApp()));
    EXPECT_THROW(h->LoadFromBytes(hostile), Exception) << count;
  }
}

// Runs each test of the fixture twice, once on memory storage and once on SQLite, with the storage
// kind in the test's name. The plain tests make their own memory context where they need one and
// don't depend on this.
INSTANTIATE_TEST_SUITE_P(Storages, DynSqlDescriptors, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite),
                         nx_test::StorageKindName);

}  // namespace
