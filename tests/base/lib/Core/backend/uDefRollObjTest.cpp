// The roll definition: its stream (version 4 written, versions 1 to 3 read), clearing, and
// the dynamic SQL, program point and relation it creates or completes when saved and
// removes when deleted.
#include "base/lib/Core/backend/uDefRollObj.h"

#include "base/lib/Core/backend/uDynamicSQLDescriptors.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/iZUDGuid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace def_roll_test {

using nx_test::TRepoTestBase;
using nx_test::TStorageKind;

// The ids all differ, so a GUID that lands in the wrong field shows up as a failed comparison.
const TGUID kRoll = TGUID::Parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
const TGUID kClass = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
const TGUID kSite = TGUID::Parse("{22222222-3333-4444-5555-666666666666}");
const TGUID kSql = TGUID::Parse("{33333333-4444-5555-6666-777777777777}");
const TGUID kPoint = TGUID::Parse("{44444444-5555-6666-7777-888888888888}");
const TGUID kBitmap = TGUID::Parse("{55555555-6666-7777-8888-999999999999}");

// Runs the callback on a writer over a memory stream and answers the bytes, so that expected
// streams are built with the same primitives a stored one uses.
TBytes DefRollWritten(const std::function<void(TNxWriter&)>& AWrite) {
  TNRLMemoryStream stream;
  {
    TNxWriter w(&stream, 1024);
    AWrite(w);
    // Moves what the writer still holds in its buffer to the stream, which is read only after the
    // writer is gone.
    w.FlushBuffer();
  }
  return stream.ToBytes();
}

// A stored stream of the given version: the descriptor base's class id and version, then
// the fields that version holds.
TBytes DefRollStream(Integer AVersion) {
  // The order of these calls is the stored format. The fields carry no names, so moving or leaving
  // out one call shifts the meaning of all that follow.
  return DefRollWritten([&](TNxWriter& w) {
    w.WriteInteger(82);
    w.WriteInteger(AVersion);
    w.WriteString(u"Roll");
    w.WriteString(u"Číselník");
    w.WriteString(u"BO");
    w.WriteString(u"Objekt");
    w.WriteString(ZUDGuid::Pack(kClass));
    w.WriteString(u"Site");
    w.WriteString(u"Stránka");
    w.WriteString(u"Popis");
    w.WriteString(u"Page");
    // Read back as SiteDefaultPosition, which the version test expects to be 7.
    w.WriteInteger(7);
    w.WriteString(ZUDGuid::Pack(kSite));
    w.WriteString(u"Sql");
    w.WriteString(ZUDGuid::Pack(kSql));
    w.WriteString(u"Point");
    w.WriteString(ZUDGuid::Pack(kPoint));
    // This flag is System, present in each version; the one written after the bitmap id is
    // HideSystemFields.
    w.WriteBoolean(true);
    w.WriteString(ZUDGuid::Pack(kBitmap));
    // Each version after the first adds one field at the end. A version 3 stream therefore holds
    // the flag and the path but no collection name.
    if (AVersion > 1) w.WriteBoolean(true);
    if (AVersion > 2) w.WriteString(u"Cesta");
    if (AVersion > 3) w.WriteString(u"webapi");
  });
}

TEST(DefRollStream, AStreamCutShortIsRefusedAndLeavesNoHalfRead) {
  // Held for the whole test, because the descriptors are created on the application this context
  // hands out.
  TIntfPtr<nx_test::TRepoTestContext> holder(new nx_test::TRepoTestContext(TStorageKind::Memory, String()));
  const TBytes whole = DefRollStream(4);
  // The cuts fall near the start, in the middle and one byte before the end. The last one damages
  // only the final string, so a reader that took a short last field as empty would be caught here.
  for (size_t cut : {size_t(4), size_t(9), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    // A new descriptor for each cut, so nothing left by one failed load can affect the next.
    TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
    EXPECT_THROW(d->LoadFromBytes(TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))), Exception);
  }
}

// Fixture for the tests that go through a repository. They share the fixed roll id, and Save is
// their common start: it stores the roll, and the SQL, program point and relation come into being
// through that one call.
class DefRollDescriptor : public TRepoTestBase {
 protected:
  TOwnedPtr<TNxDefRollDescriptor> New() { return TOwnedPtr<TNxDefRollDescriptor>(NxCreate<TNxDefRollDescriptor>(App())); }
  // Sets only part of the fields. The two ids are parameters because a null one decides which
  // related items are left out.
  void Fill(TNxDefRollDescriptor& d, const TGUID& ASql, const TGUID& APoint) {
    d.RollName = u"Roll";
    d.RollUserName = u"Číselník";
    d.BOCLSID = kClass;
    d.DynSQLName = u"Sql";
    d.DynSQLID = ASql;
    d.ProgPointName = u"Point";
    d.ProgPointID = APoint;
    d.System = true;
  }
  void Save(const TGUID& ASql, const TGUID& APoint) {
    auto d = New();
    // A failed assertion leaves only this helper, not the calling test, which then goes on with
    // nothing stored.
    ASSERT_TRUE(d->Open(kRoll, toWriteOnly));
    Fill(*d, ASql, APoint);
    // Stores the roll; the tests look for the related items only after this call.
    d->Flush();
  }
  // Refreshes first, so an iterator created before a later Save still sees its result. Entries of
  // another type are skipped by the cast, and null means that no SQL with the fixed id is stored.
  // The pointer comes from the iterator's items, so callers keep the iterator in scope while they
  // use it.
  TNxDynamicSQLDescriptor* StoredSql(TNxDynamicSQLIterator& AIt) {
    AIt.Refresh();
    for (Integer i = 0; i < AIt.Count(); ++i)
      if (auto* s = dynamic_cast<TNxDynamicSQLDescriptor*>(AIt.GetItems(i)); s && s->SQLID() == kSql) return s;
    return nullptr;
  }
};

TEST(DefRollStream, ReadsEveryVersionAndWritesTheCurrentOne) {
  TIntfPtr<nx_test::TRepoTestContext> holder(new nx_test::TRepoTestContext(TStorageKind::Memory, String()));
  nx_test::TRepoTestContext& context = *holder;
  for (Integer version = 1; version <= 4; ++version) {
    TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(context.AsApp()));
    // Values that must not survive the load. A version 1 stream holds none of these three fields,
    // so reading it has to reset the flag to false and both texts to empty instead of leaving them
    // alone.
    d->BOWebAPICollectionName = u"stale";
    d->SiteDefaultPath = u"stale";
    d->HideSystemFields = true;
    d->LoadFromBytes(DefRollStream(version));
    SCOPED_TRACE(version);
    EXPECT_EQ(u"Roll", d->RollName);
    EXPECT_EQ(u"Číselník", d->RollUserName);
    EXPECT_EQ(7, d->SiteDefaultPosition);
    EXPECT_TRUE(d->BOCLSID == kClass);
    EXPECT_TRUE(d->SiteCLSID == kSite);
    EXPECT_TRUE(d->DynSQLID == kSql);
    EXPECT_TRUE(d->ProgPointID == kPoint);
    EXPECT_TRUE(d->BitmapID == kBitmap);
    EXPECT_EQ(ZUDGuid::Pack(kClass), d->BOCLSIDPacked());
    EXPECT_TRUE(d->System);
    // The expectations follow the stream's version: for version 2 the flag is true, while the path
    // and the collection name are empty.
    EXPECT_EQ(version > 1, d->HideSystemFields);
    EXPECT_EQ(version > 2 ? u"Cesta" : u"", d->SiteDefaultPath);
    EXPECT_EQ(version > 3 ? u"webapi" : u"", d->BOWebAPICollectionName);
    // Written back always as version 4, and read back the same.
    const TBytes written = d->SaveToBytes();
    // Only here can the bytes be compared with the input; the older streams lack fields that the
    // written one has.
    if (version == 4) {
      EXPECT_EQ(DefRollStream(4), written);
    }
    TOwnedPtr<TNxDefRollDescriptor> again(NxCreate<TNxDefRollDescriptor>(context.AsApp()));
    again->LoadFromBytes(written);
    // ReadVersion tells the version found in the stream, so it is 4 here even when the first
    // descriptor was loaded from version 1.
    EXPECT_EQ(4, again->ReadVersion());
    EXPECT_EQ(written, again->SaveToBytes());
  }
  TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(context.AsApp()));
  d->LoadFromBytes(DefRollStream(4));
  d->ClearData();
  EXPECT_TRUE(d->RollName.empty() && d->BOName.empty() && d->SiteDefaultPath.empty());
  EXPECT_TRUE(d->BOCLSID == TGUID() && d->DynSQLID == TGUID() && d->BitmapID == TGUID());
  EXPECT_EQ(0, d->SiteDefaultPosition);
  EXPECT_FALSE(d->System);
  EXPECT_FALSE(d->HideSystemFields);
  // Clearing the data does not touch the version to be written or the repository key.
  EXPECT_EQ(4, d->GetVersion());
  EXPECT_EQ(u"\\DEFROLLS", d->GetDescriptorKey());
}

TEST_P(DefRollDescriptor, SavingCreatesTheSqlProgramPointAndRelation) {
  Save(kSql, kPoint);
  {
    auto d = New();
    ASSERT_TRUE(d->Open(kRoll, toReadOnly));
    EXPECT_EQ(u"Roll", d->RollName);
  }
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  TNxDynamicSQLDescriptor* sql = StoredSql(*sqls);
  // Ends the test before the pointer is used; the later assertions on counts and pointers protect
  // the lines after them in the same way.
  ASSERT_NE(nullptr, sql);
  EXPECT_EQ(u"Sql", sql->Name);
  EXPECT_TRUE(sql->System);
  ASSERT_EQ(1, sql->DataSetCount());
  TNxDynamicSQLDatasetDesc* main = sql->GetDataSets(0);
  EXPECT_EQ(u"MAIN", main->Name);
  // The placeholders in braces are stored as they are, not filled in. The alias A in the text has
  // to agree with the alias entry, the conditions and the keys checked below.
  EXPECT_EQ(u"SELECT {LIMIT} {FIELDS} FROM DefRollData A\r\n{JOIN}\r\n{WHERE}\r\n{ORDERBY}", main->SQL);
  EXPECT_EQ(u"Číselník", main->DisplayLabel);
  ASSERT_EQ(1, main->AliasCount());
  EXPECT_EQ(u"A", main->GetAliases(0)->Alias);
  EXPECT_EQ(ZUDGuid::Pack(kClass), main->GetAliases(0)->CLSID);

  struct TRow {
    const char16_t* Name;
    const char16_t* Template;
  };
  // The conditions every roll gets. The last one has no template and instead carries its own
  // caption, type and parameters, checked separately below.
  const TRow rows[] = {{u"ID", u"LKR4PB0W0NEL3DW201C0CX3F40"},
                       {u"Code", u"2GH0OO0G2NEL3C5V00CA141B44"},
                       {u"Name", u"2KH0OO0G2NEL3C5V00CA141B44"},
                       {u"Hidden", u"W25BBPY1QCA4X3HAZSGTA1YEDW"},
                       {u"CLSID", u""}};
  ASSERT_EQ(5, sql->ConditionCount());
  for (const TRow& row : rows) {
    TNxDynamicSQLConditionDesc* c = sql->GetCondition(row.Name);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(row.Template, c->Template);
    EXPECT_EQ(u"A", c->Alias);
    EXPECT_EQ(0, c->DataSet);
  }
  ASSERT_EQ(1, sql->GetCondition(u"ID")->Params()->Count());
  // Ties the ID condition to the roll's business class through the packed form of BOCLSID.
  EXPECT_EQ(u"CLASSID=" + ZUDGuid::Pack(kClass), sql->GetCondition(u"ID")->Params()->Get(0));
  // Asked for in lower case although the condition is named CLSID, so the lookup does not regard
  // case.
  TNxDynamicSQLConditionDesc* clsid = sql->GetCondition(u"clsid");
  EXPECT_EQ(u"Třída objektu", clsid->Caption);
  EXPECT_EQ(ctSpecial, clsid->DataType);
  EXPECT_EQ(1, clsid->SpecialSubtype);
  ASSERT_EQ(5, clsid->Params()->Count());
  EXPECT_EQ(u"Hidden=True", clsid->Params()->Get(0));
  EXPECT_EQ(u"Names=CLSID", clsid->Params()->Get(3));
  // The packed id is wrapped in single quotes inside the parameter text, unlike in the ID
  // condition above.
  EXPECT_EQ(u"Values='" + ZUDGuid::Pack(kClass) + u"'", clsid->Params()->Get(4));
  ASSERT_NE(nullptr, clsid->GetKindParams(static_cast<TNxDynSQLConditionKind>(1)));
  EXPECT_EQ(u"{ALIAS}.CLSID = {:VALUE}",
            clsid->GetKindParams(static_cast<TNxDynSQLConditionKind>(1))->SQL()->Get(0));
  ASSERT_EQ(2, sql->KeyCount());
  EXPECT_EQ(u"A.Code", sql->GetKey(u"Code", 0)->SQL);
  EXPECT_EQ(u"Kód", sql->GetKey(u"Code", 0)->DisplayLabel);
  EXPECT_EQ(u"Názov", sql->GetKey(u"Name", 0)->DisplayLabel);

  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  // The iterator's names are packed ids. IndexOf gives a position, so 0 or more means that the
  // point exists.
  EXPECT_GE(points->Names()->IndexOf(ZUDGuid::Pack(kPoint)), 0);
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), kPoint));
  ASSERT_EQ(1, relations->Count());
  // The relations iterator is opened for one program point, and its names are the packed ids of
  // the SQLs tied to it.
  EXPECT_EQ(ZUDGuid::Pack(kSql), relations->Names()->Get(0));
}

TEST_P(DefRollDescriptor, AnExistingSqlIsCompletedNotOverwritten) {
  {
    TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
    TNxDynamicSQLDescriptor* sql = sqls->NewSQL(kSql);
    ASSERT_NE(nullptr, sql);
    TNxDynamicSQLDatasetDesc* main = sql->NewDataSet();
    // Spelled in another case than the MAIN a roll creates. The count of one data set after saving
    // shows that the two are taken as the same; "CODE" below does this for a condition.
    main->Name = u"main";
    main->SQL = u"SELECT own";
    TNxDynamicSQLKeyDesc* key = sql->NewKey();
    key->ID = u"Code";
    key->SQL = u"A.OwnCode";
    TNxDynamicSQLConditionDesc* code = sql->NewCondition();
    code->ID = u"CODE";
    code->Template = u"own";
    // Stores the SQL prepared by hand before the roll is saved, so the save meets an existing one.
    sql->Flush();
  }
  Save(kSql, kPoint);
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  TNxDynamicSQLDescriptor* sql = StoredSql(*sqls);
  ASSERT_NE(nullptr, sql);
  ASSERT_EQ(1, sql->DataSetCount());
  EXPECT_EQ(u"SELECT own", sql->GetDataSets(0)->SQL);
  // One condition was there and four are added. Of the two keys only Name is new, while Code keeps
  // its own SQL.
  EXPECT_EQ(5, sql->ConditionCount());
  EXPECT_EQ(u"own", sql->GetCondition(u"Code")->Template);
  ASSERT_EQ(2, sql->KeyCount());
  EXPECT_EQ(u"A.OwnCode", sql->GetKey(u"Code", 0)->SQL);
  EXPECT_EQ(u"A.Name", sql->GetKey(u"Name", 0)->SQL);
  // Saving again adds nothing more.
  Save(kSql, kPoint);
  // Fetched again because StoredSql refreshes the iterator; the earlier pointer is not used after
  // that.
  sql = StoredSql(*sqls);
  EXPECT_EQ(5, sql->ConditionCount());
  EXPECT_EQ(2, sql->KeyCount());
}

TEST_P(DefRollDescriptor, NullIdsCreateNothingOfTheirKind) {
  // With a null SQL id there is nothing to tie the program point to, so no relation appears
  // either, but the point itself is still created.
  Save(TGUID(), kPoint);
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  EXPECT_EQ(0, sqls->Count());
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), kPoint));
  EXPECT_EQ(0, relations->Count());
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  EXPECT_EQ(1, points->Count());
}

TEST_P(DefRollDescriptor, WithoutAProgramPointTheSqlIsStillMade) {
  // The opposite case: a null program point id must not keep the SQL from being stored.
  Save(kSql, TGUID());
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  ASSERT_NE(StoredSql(*sqls), nullptr);
  EXPECT_EQ(u"Sql", StoredSql(*sqls)->Name);
}

TEST_P(DefRollDescriptor, DeleteRemovesTheRelatedItems) {
  Save(kSql, kPoint);
  auto e = New();
  // Opening loads the ids of the SQL and the program point into this new descriptor, and read-only
  // mode is enough for Delete.
  ASSERT_TRUE(e->Open(kRoll, toReadOnly));
  EXPECT_TRUE(e->Delete());
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  EXPECT_EQ(0, sqls->Count());
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  EXPECT_EQ(0, points->Count());
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), kPoint));
  EXPECT_EQ(0, relations->Count());
  auto f = New();
  // Opening a roll that is gone answers false and does not raise.
  EXPECT_FALSE(f->Open(kRoll, toReadOnly));
}

// Runs every TEST_P of the fixture once per storage kind. A further kind added here gets the whole
// set of tests.
INSTANTIATE_TEST_SUITE_P(Storages, DefRollDescriptor, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite));

}  // namespace def_roll_test
