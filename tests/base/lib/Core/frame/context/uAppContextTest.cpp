/*
 * Exercises an application context as a registry of extensions keyed by interface GUID: what
 * registering, looking up, unregistering and disposing do, alone and along a chain of parent and
 * child contexts. The test services count their initialisations and finalisations and append them
 * to the shared gEvents list, so a test can check how often and in which order the context called
 * them. Fixed scenarios pin single rules and message texts, and a random run compares long mixes
 * of operations with a simple model. A service whose counters are read after it has left its
 * context is kept alive by an extra interface reference.
 */
#include "base/lib/Core/frame/context/uAppContext.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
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

// Shared by every service of a test. Tests compare the whole list, so it has to be cleared between
// phases as well as between tests.
std::vector<std::string> gEvents;

// Members that override only where the class's interface list has them cannot say so.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
template <class I>
class TService : public TInterfaced<TNxApplicationContextExtension, I> {
 public:
  explicit TService(std::string name, std::vector<String> deps = {}) : fName(std::move(name)), fDeps(std::move(deps)) {}
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  // Has no `override` because IServiceB declares no Value; in TService<IServiceA> the same member
  // overrides the pure virtual one.
  int Value() { return fInits; }
  int fInits = 0;
  int fFinals = 0;
  bool fFailInit = false;
  bool fFailFinal = false;

 protected:
  // Throws before it counts or records, so a failed attempt leaves fInits at 0 and no event. After
  // one failure and one success Value() is therefore 1, not 2.
  void DoInit() override {
    if (fFailInit) throw EInvalidOperation(u"init failed");
    ++fInits;
    gEvents.push_back("init " + fName);
  }
  // The reverse order of DoInit: it counts and records first and throws last, so a finaliser that
  // fails still shows up in fFinals and gEvents.
  void DoFinalize() override {
    ++fFinals;
    gEvents.push_back("final " + fName);
    if (fFailFinal) throw EInvalidOperation(u"finalize failed");
  }
  // Dependencies are handed over as GUID texts in braces, as Braced makes them. Nothing is checked
  // here; a text that is no GUID surfaces when the context looks the service up.
  void GetDependencies(TStrings* AList) override {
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
  // The cast names one fixed base on the way to IInterface. The random test releases its looked-up
  // references along the same path.
  return TIntfPtr<IInterface>(static_cast<INxApplicationContextExtension*>(obj));
}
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
  // Holds the service beyond the context's own reference, so the raw pointer `a` stays usable for
  // the checks below.
  TIntfPtr<IInterface> keep = AsUnknown(a);
  Internals(root)->RegisterExtension(IServiceA::IID, keep);
  EXPECT_EQ(a->fInits, 0);  // registration does not initialise
  // The child holds no registration of its own, so the lookup climbs to the root. Value() returns
  // the number of initialisations, which has to stay 1 through the two further lookups from either
  // context.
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
  // The second service is refused and the first stays registered. The message names the interface
  // GUID, not the service.
  EXPECT_EQ(MessageOf<EApplicationContext>([&] {
              Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(NxCreate<TServiceA>("A2")));
            }),
            u"Doplnok " + guid + u" je už zaregistrovaný.");
  // The child itself holds nothing for this GUID, but its parent does, and that alone is enough to
  // refuse the registration.
  EXPECT_EQ(MessageOf<EApplicationContext>([&] {
              Internals(child)->RegisterExtension(IServiceA::IID, AsUnknown(NxCreate<TServiceA>("A3")));
            }),
            u"Doplnok " + guid + u" obsahuje rodičovský kontext.");
  const String guidB = Braced(IServiceB::IID);
  EXPECT_EQ(MessageOf<EApplicationContext>([&] { GetExtension<IServiceB>(child); }),
            u"Doplnok " + guidB + u" nie je zaregistrovaný.");
  void* out = nullptr;
  // The same missing extension is reported in four ways: GetExtension raises the context's own
  // error, QueryExtension returns a code, TryGetExtension returns false and a cast raises the cast
  // error.
  EXPECT_EQ(child->QueryExtension(IServiceB::IID, &out), E_NOINTERFACE);
  EXPECT_FALSE(child->TryGetExtension(IServiceB::IID, &out));
  EXPECT_THROW(IntfCast<IServiceB>(child), EIntfCastError);
  // The first registration stays in force.
  EXPECT_EQ(GetExtension<IServiceA>(root)->Value(), 1);

  // The parent is disposed before its child on purpose, so that the child's lookup further down
  // meets a disposed parent.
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
  // B names A as a dependency while A is not registered yet. Registration accepts this; the
  // dependency is only needed at the first lookup.
  auto* b = NxCreate<TServiceB>("B", std::vector<String>{Braced(IServiceA::IID)});
  Internals(root)->RegisterExtension(IServiceB::IID, AsUnknown(b));
  // Two passes show that the failure is not remembered as a result: each lookup looks for the
  // dependency anew, which is why registering A afterwards is enough to repair B.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(MessageOf<EApplicationContextDependenceNotFound>([&] { GetExtension<IServiceB>(root); }),
              u"Inicializácia vyžaduje doplnok " + Braced(IServiceA::IID) + u".");
  EXPECT_FALSE(b->GetInitialized());
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(NxCreate<TServiceA>("A")));
  EXPECT_TRUE(GetExtension<IServiceB>(root));
  EXPECT_EQ((std::vector<std::string>{"init A", "init B"}), gEvents);
  gEvents.clear();
  // Disposal: reverse order of initialisation, then reverse order of registration.
  IntfCast<INxDisposable>(root)->Dispose();
  // Both services are finalised twice. They were initialised as A, B, which reversed gives B, A;
  // they were registered as B, A, which reversed gives A, B.
  EXPECT_EQ((std::vector<std::string>{"final B", "final A", "final A", "final B"}), gEvents);
}

TEST_F(AppContextTest, FailedInitialisationIsRaisedAndTriedAgain) {
  auto root = NewContext();
  auto* a = NxCreate<TServiceA>("A");
  a->fFailInit = true;
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(a));
  // The exception of DoInit reaches the caller unchanged, even through Supports, which could
  // otherwise be expected to answer with an empty pointer.
  EXPECT_THROW(Supports<IServiceA>(root), EInvalidOperation);
  a->fFailInit = false;
  EXPECT_EQ(GetExtension<IServiceA>(root)->Value(), 1);
  IntfCast<INxDisposable>(root)->Dispose();
}

TEST_F(AppContextTest, ChildRegistrationHidesTheParentsAndOwnInterfacesWin) {
  auto root = NewContext();
  auto child = Internals(root)->NewChildContext();
  auto* childA = NxCreate<TServiceA>("childA");
  // The child has to register first. With the root's service already in place this call would be
  // refused, because ancestors are checked and descendants are not.
  Internals(child)->RegisterExtension(IServiceA::IID, AsUnknown(childA));
  auto* rootA = NxCreate<TServiceA>("rootA");
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(rootA));  // a parent is not checked
  // The nearest registration answers and the search ends there, so the root's service is not even
  // initialised.
  GetExtension<IServiceA>(child);
  EXPECT_EQ(childA->fInits, 1);
  EXPECT_EQ(rootA->fInits, 0);
  // The context answers for the interfaces it implements itself, and a cast to one of them gives
  // back the child, not its parent.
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
  // Unregistering takes the services out of the context, and their counters are read after that,
  // so the test needs references of its own.
  TIntfPtr<IInterface> keepA = AsUnknown(a);
  TIntfPtr<IInterface> keepB = AsUnknown(b);
  Internals(root)->UnregisterExtension(IServiceB::IID, false);  // not registered any more: no error next time
  // Nothing is registered for this GUID any more, so the request to dispose has no object to act
  // on and B's count stays at 0.
  Internals(root)->UnregisterExtension(IServiceB::IID, true);
  EXPECT_EQ(b->fFinals, 0);
  // A was never looked up and so never initialised, yet unregistering with disposal still runs its
  // finaliser once. The root's own disposal must not add a second run.
  Internals(root)->UnregisterExtension(IServiceA::IID, true);
  EXPECT_EQ(a->fFinals, 1);
  EXPECT_FALSE(TryGetExtension<IServiceA>(root));
  IntfCast<INxDisposable>(root)->Dispose();
  EXPECT_EQ(a->fFinals, 1);
}

// A nil registration (registration does not check what it stores) makes the lookup fail
// with the interface-cast error instead of calling through nil; disposal skips it.
TEST_F(AppContextTest, NilRegistrationFailsItsLookupCleanly) {
  auto root = NewContext();
  auto child = Internals(root)->NewChildContext();
  Internals(root)->RegisterExtension(IServiceA::IID, nullptr);
  void* out = nullptr;
  // Asked through the child, so the nil entry is found in the parent. It counts as a registration:
  // the answer is an error, not E_NOINTERFACE.
  EXPECT_THROW(child->QueryExtension(IServiceA::IID, &out), EIntfCastError);
  EXPECT_EQ(out, nullptr);
  EXPECT_THROW(Supports<IServiceA>(root), EIntfCastError);
  Internals(root)->UnregisterExtension(IServiceA::IID, true);
  EXPECT_FALSE(TryGetExtension<IServiceA>(root));
  // This nil entry is left in place so that the root's disposal has to pass over it.
  Internals(root)->RegisterExtension(IServiceB::IID, nullptr);
  IntfCast<INxDisposable>(child)->Dispose();
  IntfCast<INxDisposable>(root)->Dispose();
}

TEST_F(AppContextTest, RootContextLivesWithTheUnit) {
  ASSERT_TRUE(RootAppContext());
  EXPECT_TRUE(Supports<INxApplicationContextInternals>(RootAppContext()));
}

// Registration, unregistration and lookup over a small tree of contexts compared with a
// plain model: a lookup is answered by the nearest context of the chain that holds the
// interface (the extension's own answer, with no parent asked even when the extension does
// not implement it); a registration is refused when an ancestor holds the interface
// ("obsahuje rodičovský kontext") or the context itself does ("je už zaregistrovaný");
// unregistering with disposal disposes once. At the end every context is disposed: an
// extension that was initialised is disposed twice, any other once.
TEST_F(AppContextTest, RandomRegistryOperationsFollowTheChainModel) {
  struct TReg {
    // A plain pointer for reading the counters; `keep` owns the reference that makes this valid
    // after the contexts are disposed.
    TNxApplicationContextExtension* obj;
    TIntfPtr<IInterface> keep;
    bool isA;
    // Counts only disposals by unregistering. Those that come with the final disposal of the
    // contexts are added when the results are compared.
    int finals;      // expected DoFinalize calls so far
    bool inited;     // initialised while registered
    bool registered;
  };
  // Neither service class implements the third GUID, so a registration under it is found by a
  // lookup but always answers E_NOINTERFACE.
  const std::vector<TGUID> guids = {IServiceA::IID, IServiceB::IID,
                                    ZUDGuid::ToGuid(u"{5A0C2E11-0B7C-4F0D-8E43-7C1B2A9D00F1}")};
  // Each parent has a smaller index than its children, so the contexts can be created in index
  // order.
  const int parent[] = {-1, 0, 1, 0};  // a root, its child and grandchild, and a second child
  std::mt19937 rnd(20261216);
  for (int round = 0; round < 300; ++round) {
    std::vector<TIntfPtr<INxApplicationContext>> ctx(4);
    ctx[0] = NewContext();
    for (int c = 1; c < 4; ++c) ctx[c] = Internals(ctx[parent[c]])->NewChildContext();
    std::vector<TReg> regs;
    std::map<std::pair<int, int>, size_t> held;  // (context, interface) -> registration
    // Walks from context c up to the root and returns the first context that holds interface g, or
    // -1. If only context 0 holds g, a call with c = 2 visits 2, 1 and 0 and returns 0.
    auto holder = [&](int c, int g) -> int {
      for (; c >= 0; c = parent[c])
        if (held.count({c, g})) return c;
      return -1;
    };
    for (int step = 0; step < 30; ++step) {
      const int c = int(rnd() % 4), g = int(rnd() % guids.size());
      const String braced = Braced(guids[size_t(g)]);
      switch (rnd() % 3) {
        case 0: {  // register
          const bool isA = rnd() % 2 == 0;
          TReg r{};
          r.isA = isA;
          if (isA) {
            auto* o = NxCreate<TServiceA>("a");
            r.obj = o;
            r.keep = AsUnknown(o);
          } else {
            auto* o = NxCreate<TServiceB>("b");
            r.obj = o;
            r.keep = AsUnknown(o);
          }
          String expected;
          // The ancestors are checked before the context itself. Both can hold the interface when
          // the child registered first and the root later; a further registration in the child
          // then has to report the parent.
          if (parent[c] >= 0 && holder(parent[c], g) >= 0)
            expected = u"Doplnok " + braced + u" obsahuje rodičovský kontext.";
          else if (held.count({c, g}))
            expected = u"Doplnok " + braced + u" je už zaregistrovaný.";
          String got;
          try {
            Internals(ctx[size_t(c)])->RegisterExtension(guids[size_t(g)], r.keep);
          } catch (const EApplicationContext& e) {
            got = e.Message();
          }
          ASSERT_EQ(got, expected) << round << "/" << step;
          r.registered = expected.empty();
          if (r.registered) held[{c, g}] = regs.size();
          // A refused service is recorded too, with registered false, so the final check also
          // proves that it was never finalised.
          regs.push_back(r);
          break;
        }
        case 1: {  // unregister
          const bool dispose = rnd() % 2 == 0;
          Internals(ctx[size_t(c)])->UnregisterExtension(guids[size_t(g)], dispose);
          // Only context c's own entry counts. Unregistering an interface that an ancestor holds
          // changes nothing there, so the model does not call holder here.
          auto it = held.find({c, g});
          if (it != held.end()) {
            TReg& r = regs[it->second];
            // One finalisation even if the service was initialised before. Without disposal none
            // is added, and the context's later disposal does not touch the service either.
            if (dispose) ++r.finals;
            r.registered = false;
            held.erase(it);
          }
          break;
        }
        default: {  // look up
          void* out = nullptr;
          const HRESULT hr = ctx[size_t(c)]->QueryExtension(guids[size_t(g)], &out);
          const int at = holder(c, g);
          if (at < 0) {
            ASSERT_EQ(hr, E_NOINTERFACE) << round << "/" << step;
            break;
          }
          TReg& r = regs[held[{at, g}]];
          // Set before the type is considered: the context initialises the service it finds even
          // if that service then turns out not to implement the interface.
          r.inited = true;
          const bool implements = (g == 0 && r.isA) || (g == 1 && !r.isA);
          ASSERT_EQ(hr, implements ? S_OK : E_NOINTERFACE) << round << "/" << step;
          if (implements) {
            // The result must point to the part of the object that belongs to the requested
            // interface, so the expected address is built by casting down to the real class and
            // then up to that interface.
            void* want = r.isA ? static_cast<void*>(static_cast<IServiceA*>(static_cast<TServiceA*>(r.obj)))
                               : static_cast<void*>(static_cast<IServiceB*>(static_cast<TServiceB*>(r.obj)));
            ASSERT_EQ(out, want) << round << "/" << step;
            // Gives back the reference that a successful lookup hands out through the raw pointer.
            static_cast<IInterface*>(static_cast<INxApplicationContextExtension*>(r.obj))->_Release();
          }
          break;
        }
      }
    }
    // Descendants go before their ancestors: grandchild, second child, child, root.
    for (int c : {2, 3, 1, 0}) IntfCast<INxDisposable>(ctx[size_t(c)])->Dispose();
    for (size_t i = 0; i < regs.size(); ++i) {
      const TReg& r = regs[i];
      // Still registered and initialised gives 0 + 2, still registered but never looked up gives 0
      // + 1, and unregistered with disposal gives 1 + 0.
      const int want = r.finals + (r.registered ? (r.inited ? 2 : 1) : 0);
      const int got = r.isA ? static_cast<TServiceA*>(r.obj)->fFinals : static_cast<TServiceB*>(r.obj)->fFinals;
      ASSERT_EQ(got, want) << round << " registration " << i;
    }
  }
}

// Disposal order across a chain, a failing finaliser, and what a disposed context still answers.
TEST_F(AppContextTest, DisposalOrderAndDisposedContexts) {
  auto root = NewContext();
  auto child = Internals(root)->NewChildContext();
  auto* b = NxCreate<TServiceB>("B");
  b->fFailFinal = true;
  Internals(root)->RegisterExtension(IServiceB::IID, AsUnknown(b));
  auto* a = NxCreate<TServiceA>("A", std::vector<String>{Braced(IServiceB::IID)});
  TIntfPtr<IInterface> keepA = AsUnknown(a);
  // The service sits in the child while its dependency B sits in the root, so initialising A has
  // to climb the chain to find B.
  Internals(child)->RegisterExtension(IServiceA::IID, keepA);
  EXPECT_EQ(GetExtension<IServiceA>(child)->Value(), 1);
  // The lookup came through the child, yet each service gets the context that holds it.
  EXPECT_TRUE(b->GetAppContext() == root);
  EXPECT_TRUE(a->GetAppContext() == child);
  EXPECT_EQ((std::vector<std::string>{"init B", "init A"}), gEvents);
  gEvents.clear();
  // The child disposes only what it initialised and holds.
  IntfCast<INxDisposable>(child)->Dispose();
  // A appears once for its initialisation and once for its registration. B belongs to the root and
  // must not be finalised here.
  EXPECT_EQ((std::vector<std::string>{"final A", "final A"}), gEvents);
  EXPECT_FALSE(a->GetAppContext());
  // A disposed child reaches neither its own services nor its parent's.
  void* out = nullptr;
  EXPECT_EQ(child->QueryExtension(IServiceB::IID, &out), E_NOINTERFACE);
  EXPECT_TRUE(IntfCast<INxApplicationContext>(child) == child);
  gEvents.clear();
  // A finaliser that raises does not stop the disposal of the others.
  auto* a2 = NxCreate<TServiceA>("A2");
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(a2));
  EXPECT_NO_THROW(IntfCast<INxDisposable>(root)->Dispose());
  // B was initialised and raises in the first pass; the second pass takes the registrations in
  // reverse, A2 and then B again. A2 was never looked up, so it appears once.
  EXPECT_EQ((std::vector<std::string>{"final B", "final A2", "final B"}), gEvents);
  EXPECT_EQ(root->QueryExtension(IServiceB::IID, &out), E_NOINTERFACE);
}

// A failed initialisation keeps the context it was asked through; a dependency text that is
// not a GUID fails the lookup with the conversion error.
TEST_F(AppContextTest, FailedInitialisationKeepsItsContext) {
  auto root = NewContext();
  auto* a = NxCreate<TServiceA>("A");
  a->fFailInit = true;
  Internals(root)->RegisterExtension(IServiceA::IID, AsUnknown(a));
  void* out = nullptr;
  EXPECT_THROW(root->QueryExtension(IServiceA::IID, &out), EInvalidOperation);
  // The context is assigned before the initialisation runs and is not taken back when it fails, so
  // GetAppContext alone does not prove that a service is ready.
  EXPECT_TRUE(a->GetAppContext() == root);
  EXPECT_FALSE(a->GetInitialized());
  auto* b = NxCreate<TServiceB>("B", std::vector<String>{u"not a guid"});
  Internals(root)->RegisterExtension(IServiceB::IID, AsUnknown(b));
  // Even TryGetExtension raises here: false is reserved for an extension that is not found, not
  // for one that cannot be initialised.
  EXPECT_THROW(root->TryGetExtension(IServiceB::IID, &out), EConvertError);
  EXPECT_FALSE(b->GetInitialized());
  IntfCast<INxDisposable>(root)->Dispose();
}

}  // namespace
