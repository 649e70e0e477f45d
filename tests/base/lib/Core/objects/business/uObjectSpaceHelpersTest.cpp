#include <gtest/gtest.h>

#include "base/lib/Core/objects/rows/uDataItems.h"
#include "base/lib/Core/objects/rows/uMonikerStandaloneData.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/BackendPersistenceTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestObjectSpace.h"

namespace {

constexpr TGUID kHelpersClass = TGUID::Parse("{6B7C0F10-1A2B-4C3D-8E9F-001122334455}");

TEST(ObjectSpaceHelpers, ThePersistClassIdComesFromTheDummyObject) {
  auto space = nx_test::NewTestObjectSpace();
  space->AddClass(kHelpersClass, nullptr);
  const TIntfPtr<INxObjectSpace> os(space.get());
  EXPECT_TRUE(ObjectSpaceLookupAndGet(os, kHelpersClass) == kHelpersClass);
  // A class without a dummy object: the failed cast reaches the caller.
  EXPECT_THROW(ObjectSpaceLookupAndGet(os, TGUID::Parse("{00000000-0000-0000-0000-0000000000AA}")), EIntfCastError);
  EXPECT_THROW(ObjectSpaceLookupAndGet(nullptr, kHelpersClass), EAssertionFailed);
}

TEST(ObjectSpaceHelpers, TheVersionOfAStoredObjectIsReadThroughTheCachedVersionAction) {
  auto space = nx_test::NewTestObjectSpace();
  space->VersionTable.Versions[{u"ISSUEDINVOICES", u"INV0000001"}] = 7;
  const TIntfPtr<INxObjectSpace> os(space.get());
  const struct {
    const char16_t* table;
    const char16_t* id;
    bool found;
    Integer version;  // after the call; -5 untouched
  } rows[] = {
      {u"ISSUEDINVOICES", u"INV0000001", true, 7},
      {u"ISSUEDINVOICES", u"INV0000002", false, -5},  // no such object
      {u"RECEIVEDINVOICES", u"INV0000001", false, -5},
  };
  for (const auto& r : rows) {
    Integer version = -5;
    EXPECT_EQ(CFxDynammicSqlClass::GetObjectVersion(os, String(r.table), String(r.id), version), r.found);
    EXPECT_EQ(version, r.version);
  }
  // Every read asked with the query cache allowed, parameters in their order.
  EXPECT_EQ(space->VersionTable.Executed,
            (std::vector<String>{u"ISSUEDINVOICES/INV0000001/cache", u"ISSUEDINVOICES/INV0000002/cache",
                                 u"RECEIVEDINVOICES/INV0000001/cache"}));
  space->VersionTable.Failure = u"no connection";
  Integer version = 0;
  EXPECT_TRUE(nx_test::RaisesWith<Exception>(
      [&] { CFxDynammicSqlClass::GetObjectVersion(os, String(u"T"), String(u"X"), version); }, "no connection"));
}

// ---------------------------------------------------------------------------
// The version query on the server: the dynamic-SQL class's action 13 of the SQL
// descriptor, run as a backend action over the loopback wire, on each database kind of
// the build (SQLite, Firebird embedded, Firebird on the run's server).

constexpr TGUID kPartnerClass = TGUID::Parse("{6B7C0F10-1A2B-4C3D-8E9F-0011223344AA}");

class ObjectVersionOnTheServer : public ::testing::TestWithParam<nx_backend_test::TSQLSessionKind> {
 protected:
  ObjectVersionOnTheServer() {
    if (!fSession->Available()) return;
    fSession->Exec(u"INSERT INTO PARTNER (ID, VER) VALUES ('P000000001', 1)");
    fSession->Exec(u"INSERT INTO PARTNER (ID, VER) VALUES ('P000000002', 7)");
  }
  void SetUp() override {
    if (!fSession->Available()) GTEST_SKIP() << "no database of this kind for this run";
  }
  std::vector<std::string> Versions() { return fSession->Rows(u"SELECT ID, VER FROM PARTNER ORDER BY ID"); }

  nx_backend_test::TVersionServer fServer{GetParam(), kPartnerClass, u"PARTNER"};
  nx_backend_test::TSQLTestSession* fSession = fServer.Session.get();
  nx_backend_test::TBackendObjectSpace* fSpace = fServer.Space.get();
};

TEST_P(ObjectVersionOnTheServer, TheStoredVersionIsReadFromTheClassTable) {
  const TIntfPtr<INxObjectSpace> os = fSpace->AsSpace();
  const struct {
    const char16_t* id;
    bool found;
    Integer version;  // after the call; -5 untouched
  } rows[] = {{u"P000000002", true, 7},
              {u"P000000001", true, 1},
              {u"P000000009", false, -5},
              {u"' OR ''='", false, -5},  // a value, never a piece of the query
              {u"", false, -5}};
  for (const auto& r : rows) {
    Integer byName = -5, byClass = -5;
    EXPECT_EQ(CFxDynammicSqlClass::GetObjectVersion(os, String(u"PARTNER"), String(r.id), byName), r.found);
    EXPECT_EQ(byName, r.version);
    EXPECT_EQ(CFxDynammicSqlClass::GetObjectVersion(os, kPartnerClass, String(r.id), byClass), r.found);
    EXPECT_EQ(byClass, r.version);
  }
  EXPECT_EQ(fSession->fPrepared.back(), "SELECT VER FROM PARTNER WHERE ID = :ID");
  // A table name that is more than a name reaches neither the database nor the caller as
  // a version: the server refuses it.
  Integer version = -5;
  EXPECT_TRUE(nx_test::RaisesWith<TError>(
      [&] {
        CFxDynammicSqlClass::GetObjectVersion(os, String(u"PARTNER WHERE 1 = 1; DELETE FROM PARTNER --"),
                                              String(u"P000000001"), version);
      },
      "The value of the macro parameter @{TableName} is not an SQL name."));
  EXPECT_EQ(version, -5);
  EXPECT_EQ(Versions(), (std::vector<std::string>{"P000000001|1", "P000000002|7"}));
}

// What an edit with refresh-before-edit asks first: whether the row changed since the
// object was loaded.
TEST_P(ObjectVersionOnTheServer, RefreshBeforeEditComparesWithTheStoredRow) {
  TIntfPtr<nx_test::TTestBusinessObject> object(
      NxCreate<nx_test::TTestBusinessObject>(kPartnerClass, String(u"P000000002"), fSpace->AsSpace()));
  object->SetVersion(7);
  TOwnedPtr<TNxMonikerStandaloneData> item(NxCreate<TNxMonikerStandaloneData>(
      TIntfPtr<INxBusinessMoniker>(NxCreate<nx_test::TTestBusinessMoniker>(object))));
  EXPECT_FALSE(item->NeedRefreshBeforeEdit());
  fSession->Exec(u"UPDATE PARTNER SET VER = 8 WHERE ID = 'P000000002'");  // another user saved it
  EXPECT_TRUE(item->NeedRefreshBeforeEdit());
  object->SetVersion(8);  // reloaded
  EXPECT_FALSE(item->NeedRefreshBeforeEdit());
  fSession->Exec(u"DELETE FROM PARTNER WHERE ID = 'P000000002'");  // no row: nothing to refresh from
  EXPECT_FALSE(item->NeedRefreshBeforeEdit());
}

INSTANTIATE_TEST_SUITE_P(Sessions, ObjectVersionOnTheServer,
                         ::testing::ValuesIn(nx_backend_test::SessionKinds()),
                         [](const ::testing::TestParamInfo<nx_backend_test::TSQLSessionKind>& AInfo) {
                           return std::string(nx_backend_test::NameOf(AInfo.param));
                         });

TEST(ObjectSpaceHelpers, TheVersionReaderOfTheDataItemsIsInstalled) {
  const auto installed = SetObjectVersionReader(nullptr);
  EXPECT_TRUE(static_cast<bool>(installed));
  SetObjectVersionReader(installed);
}

TEST(ObjectSpaceHelpers, DataProtectionErrorsCarryTheirMessage) {
  try {
    throw EDataProtection_CannotRead(u"Nemáte právo čítať hodnotu.");
  } catch (const EDataProtection& e) {
    EXPECT_EQ(e.Message(), u"Nemáte právo čítať hodnotu.");
  }
}

}  // namespace
