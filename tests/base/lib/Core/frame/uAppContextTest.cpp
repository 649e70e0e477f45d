/*
 * Checks the application context, which holds services by interface id and initialises them on
 * first lookup. The tests register small recording services, look them up through a context or its
 * child, and then read the counters on the service objects and the shared event log. Between them
 * they pin down when a service is initialised, which context of a chain serves it, in what order
 * services are finalised, and the exact error texts. The tests that create contexts also dispose
 * them explicitly, because finalisation is part of what is checked.
 */
#include "base/lib/Core/frame/uAppContext.h"

#include "nx/zud/iZUDGuid.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class IServiceA : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{5A0C2E11-0B7C-4F0D-8E43-7C1B2A9D0001}");
  virtual int Value() = 0;
};
class IServiceB : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{5A0C2E11-0B7C-4F0D-8E43-7C1B2A9D0002}");
};

// Shared by the recording services, because the counters on a single object cannot show the order
// between two services. The fixture empties it before each test.
std::vector<std::string> gEvents;

// Members that override only where the class's interface list has them cannot say so.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
// Recording service for an interface I. It counts and logs its own initialisations and
// finalisations, can be told to fail, and reports the dependencies handed to its constructor.
template <class I>
class TService : public TInterfaced<TNxApplicationContextExtension, I> {
 public:
  explicit TService(std::string name, std::vector<String> deps = {}) : fName(std::move(name)), fDeps(std::move(deps)) {}
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  // Gives the number of completed initialisations, so a result of 1 shows both that the lookup
  // reached this object and that it was initialised exactly once.
  int Value() { return fInits; }
  int fInits = 0;
  int fFinals = 0;
  bool fFailInit = false;

 protected:
  void DoInit() override {
    // Thrown before the counter and the log are touched, so a failed attempt leaves no trace in
    // either.
    if (fFailInit) throw EInvalidOperation(u"init failed");
    ++fInits;
    gEvents.push_back("init " + fName);
  }
  void DoFinalize() override {
    ++fFinals;
    gEvents.push_back("final " + fName);
  }
  void GetDependencies(TStrings* AList) override {
    // Dependencies are interface ids in the text form that Braced produces, not service names.
    for (const auto& d : fDeps) AList->Add(d);
  }

 private:
  std::string fName;
  std::vector<String> fDeps;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

class TServiceA : public TService<IServiceA> {
 public:
  using TService::TService;
  int Value() override { return fInits; }
};
using TServiceB = TService<IServiceB>;

TIntfPtr<INxApplicationContext> NewContext() { return NxCreate<TNxApplicationContext>(); }
TIntfPtr<INxApplicationContextInternals> Internals(const TIntfPtr<INxApplicationContext>& c) {
  return IntfCast<INxApplicationContextInternals>(c);
}
template <class T>
TIntfPtr<IInterface> AsUnknown(T* obj) {
  return TIntfPtr<IInterface>(static_cast<INxApplicationContextExtension*>(obj));
}
// The same text form serves the dependency lists and the expected error messages, so both follow
// the interface's id.
String Braced(const TGUID& g) { return ZUDGuid::ToString(g); }

using nx_test::MessageOf;

class AppContextTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents.clear(); }
};

TEST_F(AppContextTest, FirstLookupInitialisesOnceWhicheverContextOfTheChainAsks) {
  auto root = NewContext();
  auto child = Internals(root)->NewChildContext();
  auto* a = NxCreate<TServiceA>("A");
  TIntfPtr<IInterface> keep = AsUnknown(a);
  Internals(root)->RegisterExtension(IServiceA::IID, keep);
  EXPECT_EQ(a->fInits, 0);  // registration does not initialise
  // The child holds nothing itself; the lookup climbs to the root, where the service is
  // initialised.
  EXPECT_EQ(GetExtension<IServiceA>(child)->Value(), 1);
  EXPECT_EQ(TryGetExtension<IServiceA>(root)->Value(), 1);
  EXPECT_EQ(Supports<IServiceA>(child)->Value(), 1);  // a cast of the context reaches it
  EXPECT_EQ(a->fInits, 1);
  EXPECT_TRUE(a->GetInitialized());
  EXPECT_TRUE(a->GetAppContext() == root);  // initialised with the context that holds it
  IntfCast<INxDisposable>(child)->Dispose();
  IntfCast<INxDisposable>(root)->Dispose();
}

TEST_F(AppContextTest, ErrorsCarryTheirTexts) {
  auto root = NewContext();
  auto child = Internals(root)->NewChildContext();
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(NxCreate<TServiceA>("A")));
  const String guid = Braced(IServiceA::IID);
  EXPECT_EQ(MessageOf<EApplicationContext>([&] {
              Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(NxCreate<TServiceA>("A2")));
            }),
            u"Doplnok " + guid + u" je už zaregistrovaný.");
  EXPECT_EQ(MessageOf<EApplicationContext>([&] {
              // A child may not register what its parent already holds. The opposite order is
              // accepted, as ChildRegistrationHidesTheParentsAndOwnInterfacesWin shows.
              Internals(child)->RegisterExtension(IServiceA::IID, AsUnknown(NxCreate<TServiceA>("A3")));
            }),
            u"Doplnok " + guid + u" obsahuje rodičovský kontext.");
  const String guidB = Braced(IServiceB::IID);
  EXPECT_EQ(MessageOf<EApplicationContext>([&] { GetExtension<IServiceB>(child); }),
            u"Doplnok " + guidB + u" nie je zaregistrovaný.");
  void* out = nullptr;
  // The same missing service seen three ways: a result code, a plain false, and a cast error that
  // differs from the EApplicationContext raised by GetExtension.
  EXPECT_EQ(child->QueryExtension(IServiceB::IID, &out), E_NOINTERFACE);
  EXPECT_FALSE(child->TryGetExtension(IServiceB::IID, &out));
  EXPECT_THROW(IntfCast<IServiceB>(child), EIntfCastError);
  // The first registration stays in force.
  EXPECT_EQ(GetExtension<IServiceA>(root)->Value(), 1);

  // The root goes before its child here, so that the child's lookup through a disposed parent can
  // be checked below.
  IntfCast<INxDisposable>(root)->Dispose();
  const String disposed = u"Operácia nie je vykonateľná, pretože inštancia už uvoľnila svoje zdroje!";
  EXPECT_EQ(MessageOf<EApplicationContext>([&] {
              Internals(root)->RegisterExtension(IServiceB::IID, AsUnknown(NxCreate<TServiceB>("B")));
            }),
            disposed);
  EXPECT_EQ(MessageOf<EApplicationContext>([&] { Internals(root)->UnregisterExtension(IServiceA::IID, true); }), disposed);
  IntfCast<INxDisposable>(root)->Dispose();  // a second time: no effect
  EXPECT_FALSE(TryGetExtension<IServiceA>(child));  // the disposed parent serves nothing
  IntfCast<INxDisposable>(child)->Dispose();
}

TEST_F(AppContextTest, MissingDependencyFailsEveryLookupUntilItIsRegistered) {
  auto root = NewContext();
  auto* b = NxCreate<TServiceB>("B", std::vector<String>{Braced(IServiceA::IID)});
  Internals(root)->RegisterExtension(IServiceB::IID, AsUnknown(b));
  // Two rounds, because the first failure must not leave B marked as initialised: the second
  // lookup has to raise the same error again.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(MessageOf<EApplicationContextDependenceNotFound>([&] { GetExtension<IServiceB>(root); }),
              u"Inicializácia vyžaduje doplnok " + Braced(IServiceA::IID) + u".");
  EXPECT_FALSE(b->GetInitialized());
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(NxCreate<TServiceA>("A")));
  EXPECT_TRUE(GetExtension<IServiceB>(root));
  // A was registered after B but is initialised first, since B depends on it. The two failed
  // lookups added no events.
  EXPECT_EQ((std::vector<std::string>{"init A", "init B"}), gEvents);
  gEvents.clear();
  // Disposal: reverse order of initialisation, then reverse order of registration.
  IntfCast<INxDisposable>(root)->Dispose();
  // Initialisation ran A, B, which reversed gives final B, final A. Registration ran B, A, which
  // reversed gives final A, final B. DoFinalize therefore runs twice for each service and has to
  // cope with that.
  EXPECT_EQ((std::vector<std::string>{"final B", "final A", "final A", "final B"}), gEvents);
}

TEST_F(AppContextTest, FailedInitialisationIsRaisedAndTriedAgain) {
  auto root = NewContext();
  auto* a = NxCreate<TServiceA>("A");
  a->fFailInit = true;
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(a));
  // The service's own exception comes through unchanged; Supports does not turn it into an empty
  // result.
  EXPECT_THROW(Supports<IServiceA>(root), EInvalidOperation);
  a->fFailInit = false;
  // The value is 1 and not 2, because the failed attempt threw before counting.
  EXPECT_EQ(GetExtension<IServiceA>(root)->Value(), 1);
  IntfCast<INxDisposable>(root)->Dispose();
}

TEST_F(AppContextTest, ChildRegistrationHidesTheParentsAndOwnInterfacesWin) {
  auto root = NewContext();
  auto child = Internals(root)->NewChildContext();
  auto* childA = NxCreate<TServiceA>("childA");
  // The child must register first: once the root holds the interface, this call would raise.
  Internals(child)->RegisterExtension(IServiceA::IID, AsUnknown(childA));
  auto* rootA = NxCreate<TServiceA>("rootA");
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(rootA));  // a parent is not checked
  GetExtension<IServiceA>(child);
  EXPECT_EQ(childA->fInits, 1);
  EXPECT_EQ(rootA->fInits, 0);
  // Interfaces the context implements itself are answered by the context, so the cast gives back
  // the same object.
  EXPECT_TRUE(IntfCast<INxApplicationContext>(child) == child);
  EXPECT_TRUE(IntfCast<INxDisposable>(child));
  IntfCast<INxDisposable>(child)->Dispose();
  IntfCast<INxDisposable>(root)->Dispose();
}

TEST_F(AppContextTest, UnregisterKeepsOtherIndexesAndDisposesOnce) {
  auto root = NewContext();
  auto* a = NxCreate<TServiceA>("A");
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(a));
  auto* b = NxCreate<TServiceB>("B");
  Internals(root)->RegisterExtension(IServiceB::IID, AsUnknown(b));
  // These references keep both objects alive, so their counters can still be read after the
  // context has let go of them.
  TIntfPtr<IInterface> keepA = AsUnknown(a);
  TIntfPtr<IInterface> keepB = AsUnknown(b);
  Internals(root)->UnregisterExtension(IServiceB::IID, false);  // not registered any more: no error next time
  Internals(root)->UnregisterExtension(IServiceB::IID, true);
  // Still 0 after both calls: the first removed B without finalising it, and the second, although
  // passed true, found nothing to finalise.
  EXPECT_EQ(b->fFinals, 0);
  Internals(root)->UnregisterExtension(IServiceA::IID, true);
  // Passing true finalises the service on removal, even though A was never looked up and so never
  // initialised.
  EXPECT_EQ(a->fFinals, 1);
  EXPECT_FALSE(TryGetExtension<IServiceA>(root));
  IntfCast<INxDisposable>(root)->Dispose();
  // Disposal reaches only services still held, so A is not finalised a second time.
  EXPECT_EQ(a->fFinals, 1);
}

TEST_F(AppContextTest, RootContextLivesWithTheUnit) {
  ASSERT_TRUE(RootAppContext());
  // The shared root is only inspected, not disposed, since a disposed context refuses further
  // registrations.
  EXPECT_TRUE(Supports<INxApplicationContextInternals>(RootAppContext()));
}

}  // namespace
