// The roll definition: its stream (version 4 written, versions 1 to 3 read), clearing, and
// the dynamic SQL, program point and relation it creates or completes when saved and
// removes when deleted.
#include "base/lib/Core/backend/sql/uDefRollObj.h"

#include "base/lib/Core/backend/sql/uDynamicSQLDescriptors.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace def_roll_test {

using nx_test::TRepoTestBase;
using nx_test::TStorageKind;

// The identity a definition is opened and stored under. It is not a field of the stream, unlike
// the other GUIDs here, which all differ so that a mix-up shows.
const TGUID kRoll = TGUID::Parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
const TGUID kClass = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
const TGUID kSite = TGUID::Parse("{22222222-3333-4444-5555-666666666666}");
const TGUID kSql = TGUID::Parse("{33333333-4444-5555-6666-777777777777}");
const TGUID kPoint = TGUID::Parse("{44444444-5555-6666-7777-888888888888}");
const TGUID kBitmap = TGUID::Parse("{55555555-6666-7777-8888-999999999999}");

// Gives the bytes that AWrite produces through a real writer. The writer buffers, so it is flushed
// before the stream is copied; otherwise the last part could be absent from the result.
TBytes DefRollWritten(const std::function<void(TNxWriter&)>& AWrite) {
  TNRLMemoryStream stream;
  {
    TNxWriter w(&stream, 1024);
    AWrite(w);
    w.FlushBuffer();
  }
  return stream.ToBytes();
}

// A stored stream of the given version: the descriptor base's class id and version, then
// the fields that version holds.
TBytes DefRollStream(Integer AVersion) {
  // The order of the calls is the stored format, since values carry no field names. Newer versions
  // add fields at the end and change nothing before them.
  return DefRollWritten([&](TNxWriter& w) {
    // 82 is the class id under which TNxDefRollDescriptor is registered; IsMadeThroughItsClassId
    // checks this.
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
    w.WriteInteger(7);
    w.WriteString(ZUDGuid::Pack(kSite));
    w.WriteString(u"Sql");
    w.WriteString(ZUDGuid::Pack(kSql));
    w.WriteString(u"Point");
    w.WriteString(ZUDGuid::Pack(kPoint));
    w.WriteBoolean(true);
    w.WriteString(ZUDGuid::Pack(kBitmap));
    // Version 1 ends with the bitmap, 2 adds HideSystemFields, 3 the site path and 4 the web API
    // collection name. A version 3 stream thus has two of these three.
    if (AVersion > 1) w.WriteBoolean(true);
    if (AVersion > 2) w.WriteString(u"Cesta");
    if (AVersion > 3) w.WriteString(u"webapi");
  });
}

TEST(DefRollStream, AStreamCutShortIsRefusedAndLeavesNoHalfRead) {
  // The holder keeps the context alive for as long as the descriptors made from it are in use.
  TIntfPtr<nx_test::TRepoTestContext> holder(new nx_test::TRepoTestContext(TStorageKind::Memory, String()));
  const TBytes whole = DefRollStream(4);
  // Two cuts near the start, one in the middle and one that loses just the final byte.
  for (size_t cut : {size_t(4), size_t(9), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    // A new descriptor for each cut, so that nothing read before a failure carries over to the
    // next one.
    TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
    EXPECT_THROW(d->LoadFromBytes(TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))), Exception);
  }
}

// Fixture for the tests that store definitions; each of them runs once per storage kind listed at
// the end of the file.
class DefRollDescriptor : public TRepoTestBase {
 protected:
  // The new object has no identity yet. It must be opened before Flush or Delete can work on a
  // stored definition.
  TOwnedPtr<TNxDefRollDescriptor> New() { return TOwnedPtr<TNxDefRollDescriptor>(NxCreate<TNxDefRollDescriptor>(App())); }
  // Sets the fields that the related items are made from; the site and bitmap fields keep their
  // initial values. A null id stands for "no such item".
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
  // Opening for writing creates the definition when it is not there yet, and Flush stores it
  // together with its related items. A failed ASSERT leaves just this helper, so the calling test
  // goes on.
  void Save(const TGUID& ASql, const TGUID& APoint) {
    auto d = New();
    ASSERT_TRUE(d->Open(kRoll, toWriteOnly));
    Fill(*d, ASql, APoint);
    d->Flush();
  }
  // Refreshes first, so an iterator made before a save also sees what that save stored. Callers do
  // not free the result; they keep the iterator alive and ask again after another save.
  TNxDynamicSQLDescriptor* StoredSql(TNxDynamicSQLIterator& AIt) {
    AIt.Refresh();
    for (Integer i = 0; i < AIt.Count(); ++i)
      if (auto* s = dynamic_cast<TNxDynamicSQLDescriptor*>(AIt.GetItems(i)); s && s->SQLID() == kSql) return s;
    // Null means that no SQL with the id kSql is stored.
    return nullptr;
  }
};

TEST(DefRollStream, ReadsEveryVersionAndWritesTheCurrentOne) {
  TIntfPtr<nx_test::TRepoTestContext> holder(new nx_test::TRepoTestContext(TStorageKind::Memory, String()));
  nx_test::TRepoTestContext& context = *holder;
  for (Integer version = 1; version <= 4; ++version) {
    TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(context.AsApp()));
    // The three fields that older versions lack get wrong values beforehand. Loading has to reset
    // them: after a version 1 stream the flag is False and both texts are empty, not "stale".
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
    EXPECT_EQ(version > 1, d->HideSystemFields);
    EXPECT_EQ(version > 2 ? u"Cesta" : u"", d->SiteDefaultPath);
    EXPECT_EQ(version > 3 ? u"webapi" : u"", d->BOWebAPICollectionName);
    // Written back always as version 4, and read back the same.
    const TBytes written = d->SaveToBytes();
    // Older streams cannot be compared this way: version 2 written back as version 4 has an empty
    // path and collection name, where DefRollStream(4) has "Cesta" and "webapi".
    if (version == 4) {
      EXPECT_EQ(DefRollStream(4), written);
    }
    // Loading the upgraded bytes and saving them once more must change nothing, whichever version
    // they came from.
    TOwnedPtr<TNxDefRollDescriptor> again(NxCreate<TNxDefRollDescriptor>(context.AsApp()));
    again->LoadFromBytes(written);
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
  // The version is a property of the class and not loaded data, so clearing leaves it at 4.
  EXPECT_EQ(4, d->GetVersion());
  EXPECT_EQ(u"\\DEFROLLS", d->GetDescriptorKey());
}

TEST_P(DefRollDescriptor, SavingCreatesTheSqlProgramPointAndRelation) {
  Save(kSql, kPoint);
  {
    // The scope lets go of the reading descriptor before the related items are looked at.
    auto d = New();
    ASSERT_TRUE(d->Open(kRoll, toReadOnly));
    EXPECT_EQ(u"Roll", d->RollName);
  }
  // Made after the save, through the same application context, so it reads what was stored and not
  // the descriptor's own objects.
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  TNxDynamicSQLDescriptor* sql = StoredSql(*sqls);
  ASSERT_NE(nullptr, sql);
  EXPECT_EQ(u"Sql", sql->Name);
  EXPECT_TRUE(sql->System);
  ASSERT_EQ(1, sql->DataSetCount());
  TNxDynamicSQLDatasetDesc* main = sql->GetDataSets(0);
  EXPECT_EQ(u"MAIN", main->Name);
  // The parts in braces are stored literally, as placeholders inside the SQL text.
  EXPECT_EQ(u"SELECT {LIMIT} {FIELDS} FROM DefRollData A\r\n{JOIN}\r\n{WHERE}\r\n{ORDERBY}", main->SQL);
  EXPECT_EQ(u"Číselník", main->DisplayLabel);
  ASSERT_EQ(1, main->AliasCount());
  EXPECT_EQ(u"A", main->GetAliases(0)->Alias);
  // The alias is tied to the class in BOCLSID, in packed form, and the label above comes from
  // RollUserName.
  EXPECT_EQ(ZUDGuid::Pack(kClass), main->GetAliases(0)->CLSID);

  // The expected template for each condition. CLSID has none, because its SQL text sits in its
  // kind parameters, which are checked further down.
  struct TRow {
    const char16_t* Name;
    const char16_t* Template;
  };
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
  // The ID condition learns through this parameter which class it refers to.
  EXPECT_EQ(u"CLASSID=" + ZUDGuid::Pack(kClass), sql->GetCondition(u"ID")->Params()->Get(0));
  // The condition is stored as "CLSID"; finding it as "clsid" shows that the lookup ignores case.
  TNxDynamicSQLConditionDesc* clsid = sql->GetCondition(u"clsid");
  EXPECT_EQ(u"Třída objektu", clsid->Caption);
  EXPECT_EQ(ctSpecial, clsid->DataType);
  EXPECT_EQ(1, clsid->SpecialSubtype);
  // The parameters are read by index below, so their order is part of what is checked. The last
  // one fixes the value to the definition's own class, in quotes.
  ASSERT_EQ(5, clsid->Params()->Count());
  EXPECT_EQ(u"Hidden=True", clsid->Params()->Get(0));
  EXPECT_EQ(u"AlwaysUsed=True", clsid->Params()->Get(1));
  EXPECT_EQ(u"NeverShow=True", clsid->Params()->Get(2));
  EXPECT_EQ(u"Names=CLSID", clsid->Params()->Get(3));
  EXPECT_EQ(u"Values='" + ZUDGuid::Pack(kClass) + u"'", clsid->Params()->Get(4));
  // The kind parameters must exist before the next line reads through the pointer, hence ASSERT.
  ASSERT_NE(nullptr, clsid->GetKindParams(static_cast<TNxDynSQLConditionKind>(1)));
  EXPECT_EQ(u"{ALIAS}.CLSID = {:VALUE}",
            clsid->GetKindParams(static_cast<TNxDynSQLConditionKind>(1))->SQL()->Get(0));
  ASSERT_EQ(2, sql->KeyCount());
  EXPECT_EQ(u"A.Code", sql->GetKey(u"Code", 0)->SQL);
  EXPECT_EQ(u"Kód", sql->GetKey(u"Code", 0)->DisplayLabel);
  EXPECT_EQ(u"Názov", sql->GetKey(u"Name", 0)->DisplayLabel);

  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  // Program points are listed under their packed GUIDs, not under the names that users see.
  EXPECT_GE(points->Names()->IndexOf(ZUDGuid::Pack(kPoint)), 0);
  // Relations are kept per program point, and each entry is named by the packed id of the SQL it
  // leads to.
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), kPoint));
  ASSERT_EQ(1, relations->Count());
  EXPECT_EQ(ZUDGuid::Pack(kSql), relations->Names()->Get(0));
}

// The SQL is prepared with a data set, a key and a condition of its own. Saving the definition
// must keep these three and add just what is absent.
TEST_P(DefRollDescriptor, AnExistingSqlIsCompletedNotOverwritten) {
  {
    // The scope ends the use of this iterator before Save works on the same SQL.
    TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
    TNxDynamicSQLDescriptor* sql = sqls->NewSQL(kSql);
    ASSERT_NE(nullptr, sql);
    TNxDynamicSQLDatasetDesc* main = sql->NewDataSet();
    // Lower case on purpose: if "main" were not matched with "MAIN", the save would add a second
    // data set and the count below would be 2.
    main->Name = u"main";
    main->SQL = u"SELECT own";
    TNxDynamicSQLKeyDesc* key = sql->NewKey();
    key->ID = u"Code";
    key->SQL = u"A.OwnCode";
    TNxDynamicSQLConditionDesc* code = sql->NewCondition();
    // Here too the case differs from the "Code" that a save would create, so a match by exact text
    // would give six conditions.
    code->ID = u"CODE";
    code->Template = u"own";
    // Stores the prepared SQL, so that the save below finds it.
    sql->Flush();
  }
  Save(kSql, kPoint);
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  TNxDynamicSQLDescriptor* sql = StoredSql(*sqls);
  ASSERT_NE(nullptr, sql);
  ASSERT_EQ(1, sql->DataSetCount());
  EXPECT_EQ(u"SELECT own", sql->GetDataSets(0)->SQL);
  // The prepared condition plus ID, Name, Hidden and CLSID, which the save added.
  EXPECT_EQ(5, sql->ConditionCount());
  EXPECT_EQ(u"own", sql->GetCondition(u"Code")->Template);
  ASSERT_EQ(2, sql->KeyCount());
  EXPECT_EQ(u"A.OwnCode", sql->GetKey(u"Code", 0)->SQL);
  // The absent key comes with the standard text, next to the kept "A.OwnCode".
  EXPECT_EQ(u"A.Name", sql->GetKey(u"Name", 0)->SQL);
  // Saving again adds nothing more.
  Save(kSql, kPoint);
  // The pointer is fetched again because StoredSql refreshes the iterator; the one from before the
  // second save should not be used.
  sql = StoredSql(*sqls);
  EXPECT_EQ(5, sql->ConditionCount());
  EXPECT_EQ(2, sql->KeyCount());
}

// Without an SQL there is nothing to relate, so the relation is left out as well, while the
// program point is still made.
TEST_P(DefRollDescriptor, NullIdsCreateNothingOfTheirKind) {
  Save(TGUID(), kPoint);
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  EXPECT_EQ(0, sqls->Count());
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), kPoint));
  EXPECT_EQ(0, relations->Count());
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  EXPECT_EQ(1, points->Count());
}

TEST_P(DefRollDescriptor, WithoutAProgramPointTheSqlIsStillMade) {
  Save(kSql, TGUID());
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  ASSERT_NE(StoredSql(*sqls), nullptr);
  // Looks the SQL up a second time, which refreshes the iterator again.
  EXPECT_EQ(u"Sql", StoredSql(*sqls)->Name);
}

TEST_P(DefRollDescriptor, DeleteRemovesTheRelatedItems) {
  Save(kSql, kPoint);
  auto e = New();
  // Opening for reading is enough to delete; Delete takes the ids of the related items from the
  // loaded definition.
  ASSERT_TRUE(e->Open(kRoll, toReadOnly));
  EXPECT_TRUE(e->Delete());
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  EXPECT_EQ(0, sqls->Count());
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  EXPECT_EQ(0, points->Count());
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), kPoint));
  EXPECT_EQ(0, relations->Count());
  auto f = New();
  // The definition itself is gone too, and opening it reports that by returning false rather than
  // by throwing.
  EXPECT_FALSE(f->Open(kRoll, toReadOnly));
}

// Every field through its own distinct value, so that two fields swapped alike in reading
// and writing still show: the bytes written by code are compared with the fields written
// one by one in their stored order, and those bytes read back give every property.
struct TDefRollValues {
  const char* Name;
  // The first two rows have the flags as true/false and false/true, so exchanging the two would
  // show.
  bool System;
  bool HideSystemFields;
  Integer Position;
  String Text;  // a mark every text field carries, placed before the field's own name
};

// Each text is the row's mark plus the name of its own field, such as "xSiteName" for the mark
// "x", so no two texts are alike. The five GUID fields likewise get five different constants.
void SetAll(TNxDefRollDescriptor& d, const TDefRollValues& v) {
  d.RollName = v.Text + u"RollName";
  d.RollUserName = v.Text + u"RollUserName";
  d.BOName = v.Text + u"BOName";
  d.BOUserName = v.Text + u"BOUserName";
  d.BOCLSID = kClass;
  d.SiteName = v.Text + u"SiteName";
  d.SiteUserName = v.Text + u"SiteUserName";
  d.SiteUserDescription = v.Text + u"SiteUserDescription";
  d.SiteDefaultPage = v.Text + u"SiteDefaultPage";
  d.SiteDefaultPosition = v.Position;
  d.SiteCLSID = kSite;
  d.DynSQLName = v.Text + u"DynSQLName";
  d.DynSQLID = kSql;
  d.ProgPointName = v.Text + u"ProgPointName";
  d.ProgPointID = kPoint;
  d.System = v.System;
  d.BitmapID = kBitmap;
  d.HideSystemFields = v.HideSystemFields;
  d.SiteDefaultPath = v.Text + u"SiteDefaultPath";
  d.BOWebAPICollectionName = v.Text + u"BOWebAPICollectionName";
}

TEST(DefRollStream, EveryFieldHasItsOwnPlace) {
  TIntfPtr<nx_test::TRepoTestContext> holder(new nx_test::TRepoTestContext(TStorageKind::Memory, String()));
  // Besides ordinary values the rows cover the limits of the position, a lone surrogate that must
  // survive unchanged, 300 characters whose length does not fit into one byte, and a nul inside a
  // text. That last String needs the explicit length 3, or it would end after "a".
  const TDefRollValues rows[] = {
      {"plain", true, false, 7, u""},
      {"flags the other way", false, true, -1, u"x"},
      {"smallest position, Slovak", false, false, std::numeric_limits<Integer>::min(), u"Čučoriedka ľ "},
      {"largest position, surrogate pair and an unpaired one", true, true, std::numeric_limits<Integer>::max(),
       String(u"\U0001F600") + char16_t(0xD800) + u"a"},
      {"a text longer than 255 bytes", true, false, 0, String(300, u'w')},
      {"a text with a nul", false, true, 65536, String(u"a\0b", 3)},
  };
  for (const TDefRollValues& v : rows) {
    SCOPED_TRACE(v.Name);
    // These bytes are put together without the descriptor, so they are independent proof of the
    // order it writes.
    const TBytes expected = DefRollWritten([&](TNxWriter& w) {
      w.WriteInteger(82);
      w.WriteInteger(4);
      w.WriteString(v.Text + u"RollName");
      w.WriteString(v.Text + u"RollUserName");
      w.WriteString(v.Text + u"BOName");
      w.WriteString(v.Text + u"BOUserName");
      w.WriteString(ZUDGuid::Pack(kClass));
      w.WriteString(v.Text + u"SiteName");
      w.WriteString(v.Text + u"SiteUserName");
      w.WriteString(v.Text + u"SiteUserDescription");
      w.WriteString(v.Text + u"SiteDefaultPage");
      w.WriteInteger(v.Position);
      w.WriteString(ZUDGuid::Pack(kSite));
      w.WriteString(v.Text + u"DynSQLName");
      w.WriteString(ZUDGuid::Pack(kSql));
      w.WriteString(v.Text + u"ProgPointName");
      w.WriteString(ZUDGuid::Pack(kPoint));
      w.WriteBoolean(v.System);
      w.WriteString(ZUDGuid::Pack(kBitmap));
      w.WriteBoolean(v.HideSystemFields);
      w.WriteString(v.Text + u"SiteDefaultPath");
      w.WriteString(v.Text + u"BOWebAPICollectionName");
    });
    TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
    SetAll(*d, v);
    EXPECT_EQ(expected, d->SaveToBytes());

    TOwnedPtr<TNxDefRollDescriptor> r(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
    // A second object reads the hand-made bytes rather than the output of the first, so reading is
    // tested apart from writing.
    r->LoadFromBytes(expected);
    EXPECT_EQ(v.Text + u"RollName", r->RollName);
    EXPECT_EQ(v.Text + u"RollUserName", r->RollUserName);
    EXPECT_EQ(v.Text + u"BOName", r->BOName);
    EXPECT_EQ(v.Text + u"BOUserName", r->BOUserName);
    EXPECT_EQ(v.Text + u"SiteName", r->SiteName);
    EXPECT_EQ(v.Text + u"SiteUserName", r->SiteUserName);
    EXPECT_EQ(v.Text + u"SiteUserDescription", r->SiteUserDescription);
    EXPECT_EQ(v.Text + u"SiteDefaultPage", r->SiteDefaultPage);
    EXPECT_EQ(v.Position, r->SiteDefaultPosition);
    EXPECT_EQ(v.Text + u"DynSQLName", r->DynSQLName);
    EXPECT_EQ(v.Text + u"ProgPointName", r->ProgPointName);
    EXPECT_EQ(v.System, r->System);
    EXPECT_EQ(v.HideSystemFields, r->HideSystemFields);
    EXPECT_EQ(v.Text + u"SiteDefaultPath", r->SiteDefaultPath);
    EXPECT_EQ(v.Text + u"BOWebAPICollectionName", r->BOWebAPICollectionName);
    EXPECT_TRUE(r->BOCLSID == kClass && r->SiteCLSID == kSite && r->DynSQLID == kSql && r->ProgPointID == kPoint &&
                r->BitmapID == kBitmap);
    // The packed accessors are derived from the GUID fields; BOCLSIDPacked is covered by the
    // version test.
    EXPECT_EQ(ZUDGuid::Pack(kSite), r->SiteCLSIDPacked());
    EXPECT_EQ(ZUDGuid::Pack(kSql), r->DynSQLIDPacked());
    EXPECT_EQ(ZUDGuid::Pack(kPoint), r->ProgPointIDPacked());
    EXPECT_EQ(ZUDGuid::Pack(kBitmap), r->BitmapIDPacked());

    // Clearing after loading leaves every field empty, null, 0 or False.
    r->ClearData();
    // The pointers lead to the live fields of r, so the loops see what ClearData left there and
    // not copies made earlier.
    for (const String* text : {&r->RollName, &r->RollUserName, &r->BOName, &r->BOUserName, &r->SiteName,
                               &r->SiteUserName, &r->SiteUserDescription, &r->SiteDefaultPage, &r->DynSQLName,
                               &r->ProgPointName, &r->SiteDefaultPath, &r->BOWebAPICollectionName})
      EXPECT_EQ(u"", *text);
    for (const TGUID* id : {&r->BOCLSID, &r->SiteCLSID, &r->DynSQLID, &r->ProgPointID, &r->BitmapID})
      EXPECT_TRUE(ZUDGuid::IsNull(*id));
    EXPECT_EQ(String(26, u'0'), r->BitmapIDPacked());
    EXPECT_EQ(0, r->SiteDefaultPosition);
    EXPECT_FALSE(r->System);
    EXPECT_FALSE(r->HideSystemFields);
  }
}

// The integer 82 at the head of a stream leads to the class through this registry, so the number
// must stay tied to this type.
TEST(DefRollStream, IsMadeThroughItsClassId) {
  const TNxPersistentClass cls = FindPersistentClass(82);
  // Stops here when nothing is registered, since the next line reads through the entry's type
  // pointer.
  ASSERT_TRUE(cls);
  // Compares the exact type; a class derived from the descriptor would not pass.
  EXPECT_TRUE(*cls.Type == typeid(TNxDefRollDescriptor));
}

// A stream cut short at any place, or one whose counts and lengths are out of reach, is
// refused with the reader's error; nothing is read past the end and nothing huge is
// reserved.
TEST(DefRollStream, CutOrHostileStreamsAreRefused) {
  TIntfPtr<nx_test::TRepoTestContext> holder(new nx_test::TRepoTestContext(TStorageKind::Memory, String()));
  for (Integer version = 1; version <= 4; ++version) {
    const TBytes whole = DefRollStream(version);
    // The bound leaves out the whole stream, which is valid and would load. The version in the
    // head decides which fields are expected, so a version 4 stream that ends where version 3
    // would is still refused.
    for (size_t cut = 2; cut < whole.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "version " << version << " cut " << cut);
      TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
      EXPECT_THROW(d->LoadFromBytes(TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))),
                   Exception);
    }
  }
  // The first text's tag with a 32-bit length or count that the stream cannot hold.
  struct THostile {
    const char* Name;
    Byte Tag;
    // Signed, because both negative and oversized lengths have to be tried.
    int32_t Length;
  };
  // For wide text the count is in two-byte characters: 0x40000000 of them need 0x80000000 bytes,
  // one more than a signed 32-bit number can hold. A size check made after doubling in 32 bits
  // would therefore miss it.
  const THostile hostile[] = {
      {"long text, negative", vaLString, -1},           {"long text, largest", vaLString, INT32_MAX},
      {"long text, smallest", vaLString, INT32_MIN},    {"wide text, negative", vaWString, -2},
      {"wide text, largest", vaWString, INT32_MAX},     {"wide text, half the range", vaWString, 0x40000000},
      {"UTF-8 text, negative", vaUTF8String, -1},       {"UTF-8 text, largest", vaUTF8String, INT32_MAX},
  };
  for (const THostile& h : hostile) {
    SCOPED_TRACE(h.Name);
    TBytes bytes = DefRollWritten([&](TNxWriter& w) {
      w.WriteInteger(82);
      w.WriteInteger(4);
      // The tag and four raw length bytes are written by hand, since WriteString would store the
      // true length.
      w.WriteValue(static_cast<TValueType>(h.Tag));
      w.Write(&h.Length, 4);
      // Leaves a few real bytes after the false length, so the reader is not simply at the end of
      // the stream.
      w.WriteString(u"tail");
    });
    TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
    EXPECT_THROW(d->LoadFromBytes(bytes), Exception);
  }
  // Identities that are no packed GUIDs (empty, too short, too long, outside the alphabet)
  // are refused or read without harm.
  for (const char16_t* odd : {u"", u"!!", u"zzzzzzzzzzzzzzzzzzzzzzzzzz", u"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"}) {
    SCOPED_TRACE(StringToUtf8(odd));
    const TBytes bytes = DefRollWritten([&](TNxWriter& w) {
      w.WriteInteger(82);
      w.WriteInteger(4);
      // The four texts from RollName to BOUserName, after which the odd text stands in the place
      // of BOCLSID.
      for (int i = 0; i < 4; ++i) w.WriteString(u"t");
      w.WriteString(odd);
      for (int i = 0; i < 4; ++i) w.WriteString(u"t");
      w.WriteInteger(1);
      // Fills SiteCLSID with an empty text and the names and ids of the SQL and the program point
      // with the odd one.
      for (int i = 0; i < 5; ++i) w.WriteString(i == 0 ? String() : String(odd));
      w.WriteBoolean(false);
      w.WriteString(odd);
      w.WriteBoolean(false);
      w.WriteString(u"");
      w.WriteString(u"");
    });
    TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
    // Either outcome is accepted, loading or an Exception; the test fails if anything else is
    // thrown or the process breaks down.
    try {
      d->LoadFromBytes(bytes);
    } catch (const Exception&) {
    }
  }
  // A text where the position is stored, and a version no reader knows of.
  const TBytes wrongKind = DefRollWritten([&](TNxWriter& w) {
    w.WriteInteger(82);
    w.WriteInteger(4);
    // Nine texts fill the fields from RollName to SiteDefaultPage, so the text "7" stands where
    // the integer position belongs.
    for (int i = 0; i < 9; ++i) w.WriteString(u"t");
    w.WriteString(u"7");
  });
  TOwnedPtr<TNxDefRollDescriptor> d(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
  EXPECT_THROW(d->LoadFromBytes(wrongKind), Exception);
  // Values just below and just above the known range 1 to 4, and the limits of the type.
  for (Integer version : {0, -1, 5, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()}) {
    SCOPED_TRACE(version);
    TBytes bytes = DefRollStream(4);
    TBytes odd = DefRollWritten([&](TNxWriter& w) {
      w.WriteInteger(82);
      w.WriteInteger(version);
    });
    // The class id and version of the whole stream are replaced by those of the odd one.
    const TBytes head = DefRollWritten([&](TNxWriter& w) {
      w.WriteInteger(82);
      w.WriteInteger(4);
    });
    odd.insert(odd.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()), bytes.end());
    TOwnedPtr<TNxDefRollDescriptor> e(NxCreate<TNxDefRollDescriptor>(holder->AsApp()));
    // As above, both loading and an Exception are accepted.
    try {
      e->LoadFromBytes(odd);
    } catch (const Exception&) {
    }
  }
}

// The created SQL and program point take the definition's names and its system mark, also
// when the SQL was there before (it is named again, its contents only completed).
TEST_P(DefRollDescriptor, RelatedItemsTakeTheNamesAndTheSystemMark) {
  // The first pass creates the items and the second meets them already stored, so it shows that
  // names and marks are updated as well.
  for (bool system : {false, true}) {
    SCOPED_TRACE(system);
    {
      auto d = New();
      ASSERT_TRUE(d->Open(kRoll, toWriteOnly));
      Fill(*d, kSql, kPoint);
      d->System = system;
      d->DynSQLName = system ? u"Druhý" : u"Prvý";
      d->ProgPointName = system ? u"Bod 2" : u"Bod 1";
      d->Flush();
    }
    // New iterators in each pass, so the second one does not look at items read during the first.
    TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
    TNxDynamicSQLDescriptor* sql = StoredSql(*sqls);
    ASSERT_NE(nullptr, sql);
    EXPECT_EQ(system ? u"Druhý" : u"Prvý", sql->Name);
    EXPECT_EQ(system, sql->System);
    TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
    // The lookup goes by packed GUID, which stays the same while the name changes from "Bod 1" to
    // "Bod 2".
    auto* point = dynamic_cast<TNxProgPointDescriptor*>(points->GetItemByName(ZUDGuid::Pack(kPoint)));
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(system ? u"Bod 2" : u"Bod 1", point->Name);
    EXPECT_EQ(system, point->System);
  }
}

// Without a program point the relation is still made (under the null id), and deleting the
// definition takes it away with the SQL.
TEST_P(DefRollDescriptor, WithoutAProgramPointTheRelationIsMadeAndDeleted) {
  // In contrast to a null SQL id, which prevents the relation, a null program point id is used as
  // a key like any other.
  Save(kSql, TGUID());
  {
    TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), TGUID()));
    ASSERT_EQ(1, relations->Count());
    EXPECT_EQ(ZUDGuid::Pack(kSql), relations->Names()->Get(0));
  }
  auto d = New();
  ASSERT_TRUE(d->Open(kRoll, toReadOnly));
  EXPECT_TRUE(d->Delete());
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), TGUID()));
  EXPECT_EQ(0, relations->Count());
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  EXPECT_EQ(0, sqls->Count());
}

// Deleting one definition removes only what it refers to: another definition's SQL, program
// point and relation stay; a definition without SQL removes its program point.
TEST_P(DefRollDescriptor, DeleteRemovesOnlyItsOwnItems) {
  // The second definition shares no id with the first, so whatever remains after the delete can be
  // traced to its owner.
  const TGUID otherRoll = TGUID::Parse("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
  const TGUID otherSql = TGUID::Parse("{77777777-8888-9999-AAAA-BBBBBBBBBBBB}");
  const TGUID otherPoint = TGUID::Parse("{88888888-9999-AAAA-BBBB-CCCCCCCCCCCC}");
  Save(kSql, kPoint);
  {
    auto d = New();
    ASSERT_TRUE(d->Open(otherRoll, toWriteOnly));
    Fill(*d, otherSql, otherPoint);
    d->Flush();
  }
  {
    auto d = New();
    ASSERT_TRUE(d->Open(kRoll, toReadOnly));
    EXPECT_TRUE(d->Delete());
  }
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  ASSERT_EQ(1, sqls->Count());
  // A count of one would not tell which item survived, so the name is checked too.
  EXPECT_EQ(ZUDGuid::Pack(otherSql), sqls->Names()->Get(0));
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  ASSERT_EQ(1, points->Count());
  EXPECT_EQ(ZUDGuid::Pack(otherPoint), points->Names()->Get(0));
  TOwnedPtr<TNxProgPointRelationsIterator> relations(NxCreate<TNxProgPointRelationsIterator>(App(), otherPoint));
  EXPECT_EQ(1, relations->Count());
  {
    auto other = New();
    // The other definition can still be opened, so the delete did not reach beyond its own entry.
    ASSERT_TRUE(other->Open(otherRoll, toReadOnly));
    EXPECT_EQ(u"Roll", other->RollName);
  }

  // The deleted definition is stored again, now without an SQL, to show that removing the program
  // point does not depend on one.
  Save(TGUID(), kPoint);
  auto d = New();
  ASSERT_TRUE(d->Open(kRoll, toReadOnly));
  EXPECT_TRUE(d->Delete());
  // The iterator was made before the last save and delete, so it has to be refreshed before it is
  // asked again.
  points->Refresh();
  // What remains is the other definition's point; a negative index means that kPoint is not in the
  // list.
  EXPECT_EQ(1, points->Count());
  EXPECT_LT(points->Names()->IndexOf(ZUDGuid::Pack(kPoint)), 0);
}

// A definition that holds no identity (never opened, or its opening failed) deletes no
// stored definition: the folder of all definitions stays with what it holds.
TEST_P(DefRollDescriptor, DeleteWithoutAnIdentityKeepsEveryDefinition) {
  Save(kSql, kPoint);
  const TGUID missing = TGUID::Parse("{99999999-AAAA-BBBB-CCCC-DDDDDDDDDDDD}");
  // The first pass never calls Open, the second calls it for an id that is not stored; neither may
  // leave an identity behind.
  for (bool tried : {false, true}) {
    SCOPED_TRACE(tried);
    auto d = New();
    if (tried) {
      EXPECT_FALSE(d->Open(missing, toReadOnly));
    }
    // The refusal is a return value of false, not an exception.
    EXPECT_FALSE(d->Delete());
    // Opened with a separate object, so the stored state is tested and not something held in d.
    auto kept = New();
    ASSERT_TRUE(kept->Open(kRoll, toReadOnly));
    EXPECT_EQ(u"Roll", kept->RollName);
  }
}

// Saving a definition that was never opened is refused with an error: nothing is stored, and
// no SQL, program point or relation is made for a definition that is not there.
TEST_P(DefRollDescriptor, SavingADefinitionNotOpenIsRefused) {
  auto d = New();
  Fill(*d, kSql, kPoint);
  // Flush must fail before it makes any related item, otherwise the counts below would not be 0.
  EXPECT_THROW(d->Flush(), EDescriptor);
  TOwnedPtr<TNxDynamicSQLIterator> sqls(NxCreate<TNxDynamicSQLIterator>(App()));
  EXPECT_EQ(0, sqls->Count());
  TOwnedPtr<TNxProgPointIterator> points(NxCreate<TNxProgPointIterator>(App()));
  EXPECT_EQ(0, points->Count());
  // The temporary descriptor lives until the end of this statement, long enough for Open.
  EXPECT_FALSE(New()->Open(kRoll, toReadOnly));
}

// Runs each TEST_P above once in memory and once on SQLite. The DefRollStream tests are plain
// TESTs and run once, with a memory context.
INSTANTIATE_TEST_SUITE_P(Storages, DefRollDescriptor, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite));

}  // namespace def_roll_test
