/*
 * Checks how a context is created from a cache object and cloned for a company, with fakes in
 * place of the host, and pins token records and interface ids. The fake caches hand out a context
 * whose connection name tells which cache interfaces were listed, so a test reads the route from a
 * name. The fake context notes the level it was cloned at, and its clone notes the class it is
 * told, so the company clone can be checked at both ends.
 */
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/frame/projects/iUlvex.h"

#include "platform/runtime/IntfCast.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

namespace {

// A context as the host would give one; Clone gives a context that may offer the host's
// company-context interface and records the class it is told.
class TFakeContext : public nx_test::TTestContextBase<TInterfacedObject> {
 public:
  explicit TFakeContext(String AName, bool AOffersHost = true) : fName(std::move(AName)), fOffersHost(AOffersHost) {}
  String GetConnectionName() override { return fName; }
  // Defined after TFakeHostContext, because it creates one and that class derives from this one.
  TIntfPtr<INxContext> Clone(TNxContextLevel ALevel) override;

  String fName;
  bool fOffersHost;
  // Starts at a level other than clCompany, so that clCompany seen after a call must have come
  // through Clone.
  TNxContextLevel fClonedAt = clCentral;
};

// Adds the host interface to the fake context: a cast to INxHostCompanyContext succeeds here and
// fails on a plain TFakeContext.
class TFakeHostContext : public TInterfaced<TFakeContext, INxHostCompanyContext> {
 public:
  using TInterfaced::TInterfaced;
  void SetContextClass(const TGUID& AClassId) override { fToldClass = AClassId; }
  TGUID fToldClass{};
};

// The level is noted on the context being cloned, not on the clone. The clone's name is derived
// from the origin's: "ctx" gives "ctx clone".
TIntfPtr<INxContext> TFakeContext::Clone(TNxContextLevel ALevel) {
  fClonedAt = ALevel;
  if (fOffersHost) return TIntfPtr<INxContext>(new TFakeHostContext(fName + u" clone"));
  return TIntfPtr<INxContext>(new TFakeContext(fName + u" clone"));
}

// Members that override only where the class's interface list has them cannot say so.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
// The parameter pack becomes the interface list, so one template serves as a company cache, a
// central cache or both.
template <class... Caches>
class TFakeCache : public TInterfaced<TInterfacedObject, Caches...> {
 public:
  TIntfPtr<INxContext> CreateContext() override { return TIntfPtr<INxContext>(new TFakeContext(Name())); }
  // The company cache's user id and the central cache's managers (overrides only where
  // that cache is listed).
  String GetUserID() { return u"USER000001"; }
  String GetLoginID() { return u"LOGIN00001"; }
  Variant GetParameterValue(const TGUID&) { return Variant(); }
  void LoadPropertiesForCompany(const String&, TNxParameters*) {}
  void SavePropertiesForCompany(const String&, TNxParameters*) {}
  TIntfPtr<INxSecurityDefinitionManager> GetSecurityDefinitionManager() { return nullptr; }
  TIntfPtr<INxSecurityManager> GetSecurityManager() { return nullptr; }
  TIntfPtr<INxScriptingEngine> GetScriptEngine() { return nullptr; }
  // The fold joins one word for each listed interface in list order, so central then company gives
  // "centralcompany". The empty pack needs its own branch, since a fold over + has no value for
  // it.
  static String Name() {
    if constexpr (sizeof...(Caches) == 0)
      return u"none";
    else
      return (String(std::is_same_v<Caches, INxCompanyCache> ? u"company" : u"central") + ...);
  }
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
class TNoCache : public TInterfacedObject {};

String NameOf(const TIntfPtr<INxContext>& AContext) { return AContext ? AContext->GetConnectionName() : u"nil"; }

TEST(UlvexTest, CreateContextFromCacheAsksTheCompanyCacheFirst) {
  EXPECT_EQ(NameOf(CreateContextFromCache(nullptr)), u"nil");
  EXPECT_EQ(NameOf(CreateContextFromCache(TIntfPtr<IInterface>(new TNoCache))), u"nil");
  EXPECT_EQ(NameOf(CreateContextFromCache(TIntfPtr<IInterface>(new TFakeCache<INxCompanyCache>))), u"company");
  EXPECT_EQ(NameOf(CreateContextFromCache(TIntfPtr<IInterface>(new TFakeCache<INxCentralCache>))), u"central");
  // Both: the company cache answers.
  auto* both = new TFakeCache<INxCentralCache, INxCompanyCache>;
  // The raw pointer stays usable for the checks below because this reference keeps the object
  // alive.
  TIntfPtr<IInterface> held(static_cast<INxCompanyCache*>(both));
  EXPECT_EQ(NameOf(CreateContextFromCache(held)), both->Name());
  EXPECT_EQ(NameOf(static_cast<INxCompanyCache*>(both)->CreateContext()), u"centralcompany");
}

TEST(UlvexTest, CloneCompanyContextClonesAtCompanyLevelAndTellsTheHostTheClass) {
  // Kept as a raw pointer to read fClonedAt later; the reference in the next line owns the object.
  auto* origin = new TFakeContext(u"ctx");
  TIntfPtr<INxContext> context(origin);
  TIntfPtr<INxContext> clone = CloneCompanyContext(context);
  EXPECT_EQ(origin->fClonedAt, clCompany);
  EXPECT_EQ(NameOf(clone), u"ctx clone");
  auto host = IntfCast<INxHostCompanyContext>(clone);
  EXPECT_EQ(dynamic_cast<TFakeHostContext*>(host.get())->fToldClass,
            TGUID::Parse("{C01BD842-03C4-11D3-A0FC-006008ABDC8E}"));
  // A clone without the host's interface fails the cast; no context fails an assertion.
  TIntfPtr<INxContext> plain(new TFakeContext(u"plain", false));
  EXPECT_THROW(CloneCompanyContext(plain), EIntfCastError);
  EXPECT_THROW(CloneCompanyContext(nullptr), EAssertionFailed);
}

TEST(UlvexTest, TokenRecordsWithAndWithoutRefresh) {
  TJWTAccessData access(u"acc", 300);
  EXPECT_EQ(access.fAccess.fToken, u"acc");
  EXPECT_EQ(access.fAccess.fExpiration, 300);
  // Without refresh arguments the optional part is Nothing, yet its value can still be read as an
  // empty token with expiration 0.
  EXPECT_TRUE(access.fRefresh.GetIsNothing());
  EXPECT_EQ(access.fRefresh.fValue.fToken, u"");
  EXPECT_EQ(access.fRefresh.fValue.fExpiration, 0);
  TJWTAccessData both(u"acc", 300, u"ref", 900);
  ASSERT_TRUE(both.fRefresh.GetIsJust());
  EXPECT_EQ(both.fRefresh.fValue.fToken, u"ref");
  EXPECT_EQ(both.fRefresh.fValue.fExpiration, 900);
}

// The company and central cache ids differ in a single digit (CBCF21A4 and CBCF21A7), so a slip
// there would make one look like the other.
TEST(UlvexTest, InterfaceIdsOfTheHostSession) {
  EXPECT_EQ(INxContext::IID, TGUID::Parse("{E192C0A0-BAAF-11D2-A712-006008A9D450}"));
  EXPECT_EQ(INxContextualObject::IID, TGUID::Parse("{8F799520-C804-11D2-A712-006008A9D450}"));
  EXPECT_EQ(INxContextualObject2::IID, TGUID::Parse("{57E9DA7B-029E-46ED-AC28-CC64A73AC17E}"));
  EXPECT_EQ(INxCompanyCache::IID, TGUID::Parse("{CBCF21A4-E77E-11D1-9911-00E0ED0111A9}"));
  EXPECT_EQ(INxCentralCache::IID, TGUID::Parse("{CBCF21A7-E77E-11D1-9911-00E0ED0111A9}"));
}

}  // namespace
