/*
 * Checks how a pair of source and target class ids is resolved to a link manager, using
 * registrations kept under \BOLinkManagers and the object factory of the root context. The fixture
 * plugs an in-memory storage and a factory into that context; Register writes a registration to
 * the storage, and ManagerOf runs the lookup and reads which class id the factory was asked for.
 * The lookup table is shared by all calls and read once, so a registration added after a lookup is
 * found only after FreeCache.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/objects/business/uBOLinkManager.h"
#include "base/lib/repos/uRepos.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/support/ExceptionMessage.h"

#include <atomic>
#include <map>
#include <thread>

namespace {

constexpr TGUID kOrders = TGUID::Parse("{11111111-0000-0000-0000-000000000001}");
constexpr TGUID kInvoices = TGUID::Parse("{11111111-0000-0000-0000-000000000002}");
constexpr TGUID kPayments = TGUID::Parse("{11111111-0000-0000-0000-000000000003}");
constexpr TGUID kOrderInvoiceLinks = TGUID::Parse("{22222222-0000-0000-0000-000000000001}");
constexpr TGUID kOrderPaymentLinks = TGUID::Parse("{22222222-0000-0000-0000-000000000002}");
constexpr TGUID kNotALinkManager = TGUID::Parse("{22222222-0000-0000-0000-000000000003}");

// Keeps the class id it was made for, so a test can tell which registration the lookup chose.
class TLinkManager : public TInterfaced<TInterfacedObject, INxBOLinkManager> {
 public:
  explicit TLinkManager(const TGUID& AClass) : fClass(AClass) {}
  TGUID fClass;
};

// The root context's object factory while a test runs: it makes link managers (and a
// plain object for kNotALinkManager).
class TLinkManagerFactory : public TInterfaced<TNxApplicationContextExtension, INxObjectFactory> {
 public:
  // Accepts whatever id it is given: apart from kNotALinkManager, each one yields a TLinkManager.
  // An error in a test therefore comes from the lookup or the cast, not from here.
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    if (ACLSID == kNotALinkManager)
      AObject = TIntfPtr<IInterface>(new TInterfacedObject);
    else
      AObject = TIntfPtr<IInterface>(static_cast<INxBOLinkManager*>(new TLinkManager(ACLSID)));
  }
};

// The root context's local storage: the storages of a repository test context.
class TLocalStorage
    : public TInterfaced<TNxApplicationContextExtension, INxLocalStorageProviderACe, INxComStorageProvider> {
 public:
  // The object is its own provider, so a caller going through GetProvider ends up in
  // AcquireStorage below.
  TIntfPtr<INxComStorageProvider> GetProvider() override {
    return TIntfPtr<INxComStorageProvider>(static_cast<INxComStorageProvider*>(this));
  }
  // Each call asks the same fContext for a storage, which is how a lookup through the root context
  // sees what Register wrote through fContext.
  TIntfPtr<INxComStorage> AcquireStorage() override { return fContext->NewStorage(); }
  void ReleaseStorage(const TIntfPtr<INxComStorage>&) override {}
  TIntfPtr<nx_test::TRepoTestContext> fContext{new nx_test::TRepoTestContext(nx_test::TStorageKind::Memory, u"")};
};

// The root context's local storage (in memory) and object factory for the scope; the
// link-manager table is forgotten before and after.
class BOLinkManager : public ::testing::Test {
 protected:
  // The table goes first, since an earlier test in the same process may have filled it from its
  // own storage. Both extensions are registered under an interface id and passed as exactly that
  // interface.
  BOLinkManager() {
    CNxBOLinkManager::FreeCache();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxLocalStorageProviderACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxLocalStorageProviderACe*>(fStorage.get())));
    internals->RegisterExtension(INxObjectFactory::IID,
                                 TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(fFactory.get())));
  }
  // The root context outlives the fixture, so both extensions have to leave it here. The members
  // fStorage and fFactory are destroyed only after this body and are still alive while they are
  // unregistered.
  ~BOLinkManager() override {
    CNxBOLinkManager::FreeCache();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->UnregisterExtension(INxObjectFactory::IID, false);
    internals->UnregisterExtension(INxLocalStorageProviderACe::IID, false);
  }

  // One registration is a subkey named by the packed manager id, holding the packed source and
  // target ids as two values. A failed ASSERT_TRUE leaves only this method; the calling test goes
  // on.
  void Register(const TGUID& AManager, const TGUID& ASource, const TGUID& ATarget) {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(fStorage->fContext->AsApp(), true));
    r->SetRootKey(CLASSES_ROOT);
    ASSERT_TRUE(r->OpenKey(u"\\BOLinkManagers\\" + ZUDGuid::Pack(AManager), true));
    r->WriteString(u"SourceCLSID", ZUDGuid::Pack(ASource));
    r->WriteString(u"TargetCLSID", ZUDGuid::Pack(ATarget));
    r->CloseKey();
  }

  // Usable only where the factory makes a TLinkManager, because it reads fClass from the result.
  TGUID ManagerOf(const TGUID& ASource, const TGUID& ATarget) {
    auto made = CNxBOLinkManager::New(ASource, ATarget);
    return dynamic_cast<TLinkManager*>(made.get())->fClass;
  }

  TIntfPtr<TLocalStorage> fStorage{NxCreate<TLocalStorage>()};
  TIntfPtr<TLinkManagerFactory> fFactory{NxCreate<TLinkManagerFactory>()};
};

// Both registrations share the source kOrders, so a lookup that compared the source alone could
// not pass.
TEST_F(BOLinkManager, EachPairResolvesToItsOwnLinkManager) {
  Register(kOrderInvoiceLinks, kOrders, kInvoices);
  Register(kOrderPaymentLinks, kOrders, kPayments);
  EXPECT_TRUE(ManagerOf(kOrders, kInvoices) == kOrderInvoiceLinks);
  EXPECT_TRUE(ManagerOf(kOrders, kPayments) == kOrderPaymentLinks);
  EXPECT_TRUE(CNxBOLinkManager::LinkManagerCLSID(kOrders, kPayments) == kOrderPaymentLinks);
}

// The registered pair runs from orders to invoices. Asking from invoices to orders must fail, so a
// registration counts in one direction only.
TEST_F(BOLinkManager, AnUnregisteredPairRaises19402WithBothPackedIdsSourceFirst) {
  Register(kOrderInvoiceLinks, kOrders, kInvoices);
  try {
    CNxBOLinkManager::New(kInvoices, kOrders);  // the pair in the other order
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 19402);
    EXPECT_EQ(e.Severity(), esSerious);
    EXPECT_EQ(e.Message(), u"Nepodarilo sa nájsť manažéra väzieb pre zdrojové CLSID " + ZUDGuid::Pack(kInvoices) +
                               u" a cieľové CLSID " + ZUDGuid::Pack(kOrders) + u".");
  }
}

// Nothing has created \BOLinkManagers in this test's storage, and the missing key gives the same
// error 19402 as a missing pair.
TEST_F(BOLinkManager, WithoutTheRegistrationKeyEveryLookupRaises) {
  try {
    CNxBOLinkManager::LinkManagerCLSID(kOrders, kInvoices);
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 19402);
  }
}

TEST_F(BOLinkManager, TheTableIsReadOnceUntilFreeCache) {
  Register(kOrderInvoiceLinks, kOrders, kInvoices);
  EXPECT_TRUE(ManagerOf(kOrders, kInvoices) == kOrderInvoiceLinks);
  // This reaches the storage, but the table was already read by the ManagerOf call above, so the
  // next lookup still fails.
  Register(kOrderPaymentLinks, kOrders, kPayments);
  EXPECT_THROW(CNxBOLinkManager::New(kOrders, kPayments), NxError);  // not seen yet
  CNxBOLinkManager::FreeCache();
  EXPECT_TRUE(ManagerOf(kOrders, kPayments) == kOrderPaymentLinks);
}

// The pair is found and the factory does return an object. The failure comes later, from the cast
// to INxBOLinkManager, hence EIntfCastError and not error 19402.
TEST_F(BOLinkManager, AnObjectWithoutTheLinkManagerInterfaceFailsTheCast) {
  Register(kNotALinkManager, kInvoices, kPayments);
  EXPECT_THROW(CNxBOLinkManager::New(kInvoices, kPayments), EIntfCastError);
}

// Two link managers registered for one pair: the lookup yields one of them rather than
// failing; a registration whose ids are not 26-character packed ids reads as the null
// class ids and spoils no other lookup.
TEST_F(BOLinkManager, ARepeatedPairOrMalformedIdsLeaveTheOtherRegistrationsUsable) {
  Register(kOrderInvoiceLinks, kOrders, kInvoices);
  Register(kOrderPaymentLinks, kOrders, kInvoices);
  Register(kNotALinkManager, kInvoices, kPayments);
  {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(fStorage->fContext->AsApp(), true));
    r->SetRootKey(CLASSES_ROOT);
    ASSERT_TRUE(r->OpenKey(u"\\BOLinkManagers\\short", true));
    // Both lengths miss 26: the emoji is two UTF-16 units and the other text has 27 characters,
    // one too many.
    r->WriteString(u"SourceCLSID", u"\U0001F600");
    r->WriteString(u"TargetCLSID", String(27, u'Z'));
    r->CloseKey();
  }
  const TGUID found = ManagerOf(kOrders, kInvoices);
  EXPECT_TRUE(found == kOrderInvoiceLinks || found == kOrderPaymentLinks);
  EXPECT_TRUE(CNxBOLinkManager::LinkManagerCLSID(kInvoices, kPayments) == kNotALinkManager);
  // Source, target and the key name "short" all read as null ids, so the null pair finds the null
  // manager.
  EXPECT_TRUE(CNxBOLinkManager::LinkManagerCLSID(TGUID(), TGUID()) == TGUID());
}

}  // namespace

namespace {

// A registration key without subkeys is no registration; a registration without its
// source value links the null class id; several threads asking at once after FreeCache
// all get their answer from the one table.
TEST_F(BOLinkManager, AnEmptyKeyMissingValuesAndLookupsFromSeveralThreads) {
  {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(fStorage->fContext->AsApp(), true));
    r->SetRootKey(CLASSES_ROOT);
    ASSERT_TRUE(r->OpenKey(u"\\BOLinkManagers", true));
    r->CloseKey();
  }
  EXPECT_THROW(CNxBOLinkManager::LinkManagerCLSID(TGUID(), TGUID()), NxError);
  // The refused lookup may already have read the empty table, which would hide the registration
  // written next.
  CNxBOLinkManager::FreeCache();
  {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(fStorage->fContext->AsApp(), true));
    r->SetRootKey(CLASSES_ROOT);
    ASSERT_TRUE(r->OpenKey(u"\\BOLinkManagers\\" + ZUDGuid::Pack(kOrderPaymentLinks), true));
    r->WriteString(u"TargetCLSID", ZUDGuid::Pack(kPayments));
    r->CloseKey();
  }
  Register(kOrderInvoiceLinks, kOrders, kInvoices);
  EXPECT_TRUE(CNxBOLinkManager::LinkManagerCLSID(TGUID(), kPayments) == kOrderPaymentLinks);
  CNxBOLinkManager::FreeCache();
  // FreeCache has just run, so the four threads compete for the first reading of the table. The
  // counter is atomic because they share it, and it is checked only after all have been joined.
  std::vector<std::thread> threads;
  std::atomic<int> right{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      if (CNxBOLinkManager::LinkManagerCLSID(kOrders, kInvoices) == kOrderInvoiceLinks) ++right;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(right.load(), 4);
}

}  // namespace
