/*
 * Checks how a structure manager hands out structures by class id: one shared structure for each
 * id, made on the first GetStructureAs and only looked up by TryGetStructureAs. Clearing empties a
 * structure but keeps it registered, while removing also drops it from the manager. Most tests
 * build a manager of their own. The last two also use the global one behind StructureManager::Read
 * and Write, so they must leave it usable and free of their classes for whatever runs later in the
 * process.
 */
#include "base/lib/Core/model/uStructureManager.h"

#include "nx/zud/streams/iZUDGuid.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace {

TIntfPtr<INxStructureManager> NewManager() {
  return TIntfPtr<INxStructureManager>(static_cast<INxStructureManager*>(NxCreate<TNxStructureManager>()));
}

// RegisterField takes the address of a record, so callers keep the returned value in a named
// variable before they register it.
TNxBusinessFieldDescRecord Field(const char16_t* AName, Integer ACode) {
  TNxBusinessFieldDescRecord d;
  d.Name = AName;
  d.Code = ACode;
  d.DataType = dtString;
  return d;
}

// A manager with one class of a new id whose definition holds the field "A".
struct TOneClass {
  // Members are initialised in the order they are declared, and Service and Def are built from
  // Manager and Clsid, so those two must stay ahead of them.
  TIntfPtr<INxStructureManager> Manager = NewManager();
  decltype(Supports<INxStructureManagerService>(Manager)) Service = Supports<INxStructureManagerService>(Manager);
  TGUID Clsid = ZUDGuid::CreateNew();
  decltype(Manager->GetStructureAs<INxStructureDefinition>(Clsid)) Def =
      Manager->GetStructureAs<INxStructureDefinition>(Clsid);
  TNxBusinessFieldDescRecord FieldA = Field(u"A", 1);
  TOneClass() { Def->RegisterField(&FieldA); }
  // std::tie holds references to the members, not copies, so the TOneClass object must outlive the
  // names a test binds to them.
  auto Parts() const { return std::tie(Manager, Service, Clsid, Def); }
};

TEST(StructureManagerTest, GetStructureFromEightThreadsMakesOne) {
  // A race may not show in one attempt, so each round starts again with a new manager and an id it
  // has not seen.
  for (int round = 0; round < 20; ++round) {
    const auto manager = NewManager();
    const TGUID clsid = ZUDGuid::CreateNew();
    // The vector has its full size before the threads start. Each thread writes only its own
    // element, so the results need no lock, and they are read after the joins.
    std::vector<TIntfPtr<INxStructure>> got(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run.
    for (size_t i = 0; i < got.size(); ++i)
      threads.emplace_back([&, i] { got[i] = manager->GetStructureAs<INxStructure>(clsid); });
    for (auto& t : threads) t.join();
    for (const auto& s : got) {
      ASSERT_TRUE(s);
      EXPECT_EQ(s, got[0]);
    }
    EXPECT_EQ(got[0]->GetClsid(), ZUDGuid::Pack(clsid));
  }
}

TEST(StructureManagerTest, TryGetStructureCreatesNothing) {
  const auto manager = NewManager();
  const TGUID clsid = ZUDGuid::CreateNew();
  TIntfPtr<INxStructure> found;
  EXPECT_FALSE(manager->TryGetStructureAs(clsid, found));
  EXPECT_FALSE(found);
  // The second miss shows that the first lookup did not register the id as a side effect.
  EXPECT_FALSE(manager->TryGetStructureAs(clsid, found));

  const auto made = manager->GetStructureAs<INxStructureDefinition>(clsid);
  EXPECT_TRUE(manager->TryGetStructureAs(clsid, found));
  EXPECT_EQ(found, made);
  // The GUID and its packed text reach the same structure.
  EXPECT_EQ(manager->GetStructureAs<INxStructure>(ZUDGuid::Pack(clsid)), made);
  TIntfPtr<INxBOFieldsStructure> fields;
  EXPECT_TRUE(manager->TryGetStructureAs(ZUDGuid::Pack(clsid), fields));
  EXPECT_EQ(fields, made);

  // A structure asked for an interface it does not serve: found, but nothing given.
  TIntfPtr<INxStructureManager> foreign;
  // True only says that the class is registered. A caller must also test the pointer, which stays
  // empty when the structure lacks the interface.
  EXPECT_TRUE(manager->TryGetStructureAs(clsid, foreign));
  EXPECT_FALSE(foreign);
  // GetStructureAs has no result flag for an interface that is not served, so it throws.
  EXPECT_THROW(manager->GetStructureAs<INxStructureManager>(ZUDGuid::CreateNew()), EAssertionFailed);
}

TEST(StructureManagerTest, ClearAndRemove) {
  TOneClass one;
  const auto& [manager, service, clsid, def] = one.Parts();
  const auto fields = Supports<INxFieldsStructure>(def);
  const auto filter = fields->EmptyFilter();
  // The clone is kept in a variable on purpose: while it is held, a new clone cannot get the same
  // address, so the inequality below proves that a new one was made.
  const auto clone = fields->Clone(&filter);

  service->ClearStructure(clsid);
  EXPECT_EQ(fields->GetCount(), 0);
  EXPECT_NE(fields->Clone(&filter), clone);  // the cached clone is gone
  EXPECT_EQ(manager->GetStructureAs<INxStructureDefinition>(clsid), def);  // still registered

  service->RemoveStructure(clsid);
  TIntfPtr<INxStructure> found;
  EXPECT_FALSE(manager->TryGetStructureAs(clsid, found));
  const auto again = manager->GetStructureAs<INxStructure>(clsid);
  // The fixture still holds the removed structure, so a new one at the same address is ruled out
  // here too.
  EXPECT_NE(again, def);  // a new, separate structure
  service->RemoveStructure(ZUDGuid::CreateNew());  // an unknown class: nothing happens
}

// Destroying a manager empties every structure it registered (holders keep an empty one);
// clearing an unknown class does nothing; a cleared structure is filled again.
TEST(StructureManagerTest, DestructionEmptiesTheRegisteredStructures) {
  // Both pointers are declared outside the block so that they outlive the manager, which is
  // released with its service at the closing brace.
  TIntfPtr<INxStructureDefinition> kept;
  TIntfPtr<INxStructureDefinition> unregistered;
  {
    auto manager = NewManager();
    const auto service = Supports<INxStructureManagerService>(manager);
    const TGUID clsid = ZUDGuid::CreateNew();
    kept = manager->GetStructureAs<INxStructureDefinition>(clsid);
    unregistered = manager->NewStructureAs<INxStructureDefinition>();
    auto a = Field(u"A", 1);
    kept->RegisterField(&a);
    unregistered->RegisterField(&a);
    service->ClearStructure(ZUDGuid::CreateNew());
    // The field is still there, so clearing the unknown id did not touch this structure.
    EXPECT_EQ(Supports<INxFieldsStructure>(kept)->GetCount(), 1);
    service->ClearStructure(clsid);
    auto b = Field(u"B", 2);
    kept->RegisterField(&b);
    // The count is 1 and not 2: A went with the clearing and only B was registered after it.
    EXPECT_EQ(Supports<INxFieldsStructure>(manager->GetStructureAs<INxStructure>(clsid))->GetCount(), 1);
  }
  EXPECT_EQ(Supports<INxFieldsStructure>(kept)->GetCount(), 0);
  EXPECT_EQ(Supports<INxFieldsStructure>(unregistered)->GetCount(), 1);  // never registered
}

TEST(StructureManagerTest, NullAndNewStructures) {
  const auto manager = NewManager();
  const auto null1 = manager->GetNullStructureAs<INxStructure>();
  // Asking through another interface gives the same null structure, not a second one.
  EXPECT_EQ(manager->GetNullStructureAs<INxFieldsStructure>(), null1);
  EXPECT_EQ(null1->GetClsid(), String(26, u'0'));
  // The class id of zeros gets an ordinary structure, although the null structure reports 26 zeros
  // as its own id.
  EXPECT_NE(manager->GetStructureAs<INxStructure>(TGUID()), null1);

  const auto new1 = manager->NewStructureAs<INxStructureDefinition>();
  const auto new2 = manager->NewStructureAs<INxStructureDefinition>();
  // Each call makes a separate structure. Neither belongs to a class, which is why GetClsid gives
  // an empty text below.
  EXPECT_NE(new1, new2);
  auto prefixed = Field(u"U_X", 100);
  new1->RegisterField(&prefixed);
  EXPECT_EQ(Supports<INxFieldsStructure>(new1)->GetCount(), 1);
  EXPECT_EQ(Supports<INxStructure>(new1)->GetClsid(), u"");
}

TEST(StructureManagerTest, GlobalManagerReadAndWrite) {
  const TGUID clsid = ZUDGuid::CreateNew();
  TIntfPtr<INxStructureDefinition> written;
  StructureManager::Write([&](const TIntfPtr<INxStructureManager>& AManager) {
    // A failed ASSERT_TRUE leaves only this lambda, not the whole test.
    ASSERT_TRUE(AManager);
    written = AManager->GetStructureAs<INxStructureDefinition>(clsid);
    auto field = Field(u"Code", 1);
    written->RegisterField(&field);
  });
  // Starting at -1 tells a callback that never ran from a structure with no fields, which would
  // give 0.
  Integer count = -1;
  StructureManager::Read([&](const TIntfPtr<INxStructureManager>& AManager) {
    // The field registered in the Write call is seen here, so both calls reach the same manager.
    count = AManager->GetStructureAs<INxBOFieldsStructure>(clsid)->GetCount();
  });
  EXPECT_EQ(count, 1);
  Supports<INxStructureManagerService>(written)  // not a manager: no service
      ? ADD_FAILURE()
      : SUCCEED();
  // The global manager outlives this test, so the class is taken out again.
  StructureManager::Write([&](const TIntfPtr<INxStructureManager>& AManager) {
    Supports<INxStructureManagerService>(AManager)->RemoveStructure(clsid);
  });
}

// Removing a class disposes its structure as clearing does: holders keep an empty one.
// The null class id given as GUID or as its packed text is an ordinary class, apart from
// the null structure. Once the module is finalised, Read calls nothing and Write passes nil.
TEST(StructureManagerTest, RemovalEmptiesTheStructureAndFinalisationEndsTheGlobal) {
  TOneClass one;
  const auto& [manager, service, clsid, def] = one.Parts();
  service->RemoveStructure(clsid);
  EXPECT_EQ(Supports<INxFieldsStructure>(def)->GetCount(), 0);

  const auto zero = manager->GetStructureAs<INxStructure>(String(26, u'0'));
  // The structure made from the packed text comes back for the GUID, so both forms name one entry,
  // and removing by GUID below removes it.
  EXPECT_EQ(manager->GetStructureAs<INxStructure>(TGUID()), zero);
  EXPECT_NE(manager->GetNullStructureAs<INxStructure>(), zero);
  service->RemoveStructure(TGUID());
  TIntfPtr<INxStructure> found;
  EXPECT_FALSE(manager->TryGetStructureAs(TGUID(), found));

  StructureManagerUnitFinalization();
  // The callbacks only set flags, and the expectations wait until the module is initialised again.
  bool read = false, written = false, writtenNil = false;
  StructureManager::Read([&](const TIntfPtr<INxStructureManager>&) { read = true; });
  StructureManager::Write([&](const TIntfPtr<INxStructureManager>& AManager) {
    written = true;
    writtenNil = !AManager;
  });
  // Later users of the global manager depend on this call, since without it Read would go on
  // calling nothing.
  StructureManagerUnitInitialization();
  EXPECT_FALSE(read);
  EXPECT_TRUE(written);
  EXPECT_TRUE(writtenNil);
  // The flag is still false from the finalised phase, so true now means that Read ran its callback
  // with a manager that is not nil.
  StructureManager::Read([&](const TIntfPtr<INxStructureManager>& AManager) { read = static_cast<bool>(AManager); });
  EXPECT_TRUE(read);
}

}  // namespace
