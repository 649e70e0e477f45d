/*
 * Exercises the operation catalog, the lookup of security points, the rights checks built on them
 * and the script hook that can change a check's answer. One scripted object plays the host's
 * definition manager, rights manager, script engine, security point and both caches, so a check
 * that starts from a context ends up in that object by every route. It is steered through public
 * fields set before the call, and it records the queries it receives, which lets the tests compare
 * the questions asked as well as the answers. The scripting switch outlives a single test, so the
 * tests of checks and hooks set it through a scope object before making any call.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/data/uContainers.h"
#include "base/lib/Core/objects/business/uSecurityOperations.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestContext.h"

#include <functional>
#include <map>

namespace security_operations_test {

// GetPoint below knows kPoint alone and answers nil for kUnknownPoint.
constexpr TGUID kPoint = TGUID::Parse("{A0000000-0000-0000-0000-000000000001}");
constexpr TGUID kUnknownPoint = TGUID::Parse("{A0000000-0000-0000-0000-0000000000FF}");
constexpr TGUID kView = TGUID::Parse("{AB5BCECE-839D-492D-B3F8-F4FB32518A85}");    // Zobraziť
constexpr TGUID kCorrect = TGUID::Parse("{7492C553-8004-416E-A662-07F53A3D4AA5}");  // Opraviť
constexpr TGUID kPrint = TGUID::Parse("{853C304B-9B54-43F6-8D3E-ECC993361843}");    // Tlačiť
constexpr TGUID kUnlisted = TGUID::Parse("{B0000000-0000-0000-0000-000000000001}");  // in no catalog

// The host's security services and script engine, scripted by the test.
class TSecurity : public TInterfaced<TInterfacedObject, INxSecurityDefinitionManager, INxSecurityManager,
                                     INxScriptingEngine, INxSecurityPoint, INxCentralCache, INxCompanyCache> {
 public:
  // INxSecurityDefinitionManager: one point.
  TIntfPtr<INxSecurityPoint> GetPoint(const String& APointID) override {
    // The failure is tested before the id, so once PointFailure is set every lookup raises, even
    // one for a point that does not exist.
    if (!PointFailure.empty()) throw Exception(PointFailure);
    // Points are compared in their packed text form, the form in which the checks hand over the
    // id.
    if (APointID != ZUDGuid::Pack(kPoint)) return nullptr;
    return TIntfPtr<INxSecurityPoint>(static_cast<INxSecurityPoint*>(this));
  }
  // No classes, the one point (twice when PointListedTwice), no privileges.
  void EnumClasses(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  void EnumPoints(TNxSecurityEnumFuncClass AFunc, const TIntfPtr<IInterface>& AEnumData) override {
    // The second round passes the same object again, so a receiver that dropped duplicates would
    // be noticed.
    for (int i = 0; i < (PointListedTwice ? 2 : 1); ++i)
      AFunc(TIntfPtr<INxSecurityCommon>(static_cast<INxSecurityPoint*>(this)), AEnumData);
  }
  void EnumPrivileges(TNxSecurityEnumFuncClass, const TIntfPtr<IInterface>&) override {}
  // INxSecurityPoint
  String Get_Name() override { return u"Bankové výpisy"; }
  String Get_GroupName() override { return u"Financie"; }
  Integer GetOperationID(const TGUID& AOperation) override {
    auto it = Operations.find(ZUDGuid::Pack(AOperation));
    // -1 stands for an operation the point does not have. An empty TGUID is not in the map and
    // takes this way too.
    return it == Operations.end() ? -1 : it->second;
  }
  // INxSecurityManager
  bool PointAccessCheck(const String& ALoginID, const String& APointID, Integer AMask) override {
    // Recorded before the failure is raised, so that a query that fails still shows up in Checks;
    // the row "access query fails" relies on this.
    Checks.push_back(ALoginID + u"/" + APointID + u"/" + IntToStr(AMask));
    if (AccessFailure) AccessFailure();
    // All bits of the mask must be granted. With Granted 9 (bits 0 and 3) and mask 4 the result of
    // the AND is 0, not 4, so access is denied.
    return (Granted & AMask) == AMask;
  }
  // INxScriptingEngine
  bool IsAvailableScript(TNxScriptKind AKind, const String& AScriptID) override {
    Asked.push_back(IntToStr(Integer(AKind)) + u"/" + AScriptID);
    return ScriptAvailable;
  }
  Variant Run1(TNxScriptKind, const String&, const String& AHookName, Variant& AParams) override {
    Hooks.push_back(AHookName);
    // Seen is taken before Script runs and therefore holds what the caller passed in, not what the
    // script made of it.
    Seen = CFxVariant::ArrayElements(AParams);
    // The script answers by changing AParams in place; the return value stays empty and carries
    // nothing back.
    if (Script) Script(AParams);
    return Variant();
  }
  // What the checks do not call.
  Variant Run(TNxScriptKind, const String&, const String&, const Variant&) override { return Variant(); }
  bool HasScript(TNxScriptKind, const String&, const String&) override { return false; }
  Variant CreateScriptingArgs(const std::vector<Variant>& AArgs) override { return VarArrayOf(AArgs); }
  void ClearCache(TNxScriptKind) override {}
  String ScriptSignature(TNxScriptKind, const String&, const String&) override { return String(); }
  TIntfPtr<INxList<TScriptFunction>> GetScriptFuncs(const TNxScriptKinds&,
                                                    const std::function<bool(const TScriptFunction&)>&) override {
    return nullptr;
  }
  // The caches
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  TIntfPtr<INxSecurityDefinitionManager> GetSecurityDefinitionManager() override {
    return TIntfPtr<INxSecurityDefinitionManager>(static_cast<INxSecurityDefinitionManager*>(this));
  }
  TIntfPtr<INxSecurityManager> GetSecurityManager() override {
    return TIntfPtr<INxSecurityManager>(static_cast<INxSecurityManager*>(this));
  }
  TIntfPtr<INxScriptingEngine> GetScriptEngine() override {
    // Counted on each request, so a test can tell "the engine was never asked" from "the engine
    // was asked but had no script".
    ++EngineAsked;
    return TIntfPtr<INxScriptingEngine>(static_cast<INxScriptingEngine*>(this));
  }
  // User and login ids differ on purpose: the expected queries begin with LOGIN00007, so a check
  // that passed the user id would fail.
  String GetUserID() override { return u"USER000001"; }
  String GetLoginID() override { return u"LOGIN00007"; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  void LoadPropertiesForCompany(const String&, TNxParameters*) override {}
  void SavePropertiesForCompany(const String&, TNxParameters*) override {}

  // Operation to index within the point. The index selects the bit of the access mask: index 0
  // asks for mask 1, index 2 for mask 4. Index 40 is there to lie beyond the mask.
  std::map<String, Integer> Operations{{ZUDGuid::Pack(kView), 0}, {ZUDGuid::Pack(kCorrect), 2},
                                       {ZUDGuid::Pack(kUnlisted), 3}, {ZUDGuid::Pack(kPrint), 40}};
  // A set of bits, nothing granted by default. Tests use -1, which has all bits set, where a
  // refusal must not come from missing rights.
  Integer Granted = 0;
  bool PointListedTwice = false;
  String PointFailure;
  // A function rather than a text like PointFailure, so that a test chooses the exception type; a
  // lost connection is treated differently from other errors.
  std::function<void()> AccessFailure;
  bool ScriptAvailable = true;
  std::function<void(Variant&)> Script;
  std::vector<String> Checks, Asked, Hooks;
  std::vector<Variant> Seen;
  int EngineAsked = 0;
};

// Hands out the same TSecurity as central and as company cache, so the login id, the definitions,
// the rights and the engine all come from one place.
class TContext : public nx_test::TTestContextBase<TNxInterfacedObject> {
 public:
  explicit TContext(TIntfPtr<TSecurity> ASecurity) : fSecurity(std::move(ASecurity)) {}
  TIntfPtr<INxCentralCache> GetCentralCache() override {
    return TIntfPtr<INxCentralCache>(static_cast<INxCentralCache*>(fSecurity.get()));
  }
  TIntfPtr<INxCompanyCache> GetCompanyCache() override {
    return TIntfPtr<INxCompanyCache>(static_cast<INxCompanyCache*>(fSecurity.get()));
  }

 private:
  TIntfPtr<TSecurity> fSecurity;
};

// The scripting switch as the test sets it; off again afterwards.
struct TScriptingScope {
  explicit TScriptingScope(bool AOn) {
    // Switching off is done explicitly as well, so the state does not depend on what ran before.
    if (AOn) CFxScripting::SetOn();
    else CFxScripting::Stop();
  }
  // Runs also when a fatal assertion leaves the test early, so scripting does not stay on for the
  // next test.
  ~TScriptingScope() { CFxScripting::Stop(); }
};

// The members are initialized in the order they are declared: the context is built from security
// and the interface pointer from made, so the order must stay.
struct SecurityFixture {
  TIntfPtr<TSecurity> security{new TSecurity};
  TIntfPtr<TContext> made{NxCreate<TContext>(security)};
  TIntfPtr<INxContext> context{static_cast<INxContext*>(made.get())};
  const String point = ZUDGuid::Pack(kPoint);
};

// ---------------------------------------------------------------------------
// The catalog

TEST(OperationsCatalog, DefinitionHas275RowsIn19GroupsAndTheSlovakBuildRegisters274) {
  const auto& rows = OperationCatalogDefinition();
  ASSERT_EQ(rows.size(), 275u);
  std::map<Integer, int> perGroup;
  int given = 0;
  for (const auto& row : rows) {
    ++perGroup[row.Group];
    // GuidGiven counts as 0 or 1, so the sum is the number of rows whose id is given.
    given += row.GuidGiven;
  }
  const std::map<Integer, int> expected{{1, 5},  {2, 49}, {3, 18}, {4, 89}, {5, 17}, {6, 1},  {7, 17},
                                        {8, 1},  {9, 36}, {10, 3}, {11, 2}, {12, 1}, {13, 3}, {14, 1},
                                        {15, 1}, {16, 3}, {17, 4}, {18, 23}, {19, 1}};
  EXPECT_EQ(perGroup, expected);
  EXPECT_EQ(given, 10);  // the other operation ids are not known to this module

  const std::vector<String> names = OperationCatalogNames();
  // Must be fatal: the lines below index up to 273 and would read past the end of a shorter list.
  ASSERT_EQ(names.size(), 274u);
  // Registration order: group 1 first, then groups 2 to 19.
  EXPECT_EQ(names[0], u"Zobraziť");
  // The positions follow from the group sizes. Group 1 has 5 rows and fills 0 to 4, group 2 has 49
  // and fills 5 to 53, so group 3 starts at 54. A row added to or dropped from an early group
  // shifts all later positions.
  EXPECT_EQ(names[4], u"Spracovať");
  EXPECT_EQ(names[5], u"Spustiť");
  EXPECT_EQ(names[53], u"Meniť vyrobené množstvo");
  EXPECT_EQ(names[54], u"Vykonať");
  EXPECT_EQ(names[273], u"Synchronizovať pracovníkov");
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Oprava spôsobu rovnomerného odpisovania DNM"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Doplnenie chýbajúcich období na zaúčtované odpisy"), 1);
  // A name may occur in several groups.
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Vyhradzovať užívateľa na nepoužitom čísle"), 3);
}

// The last row is an id outside the catalog: it gets the fallback name instead of an error.
TEST(OperationsCatalog, TheGivenOperationIdsHaveTheirNames) {
  const struct {
    const char* guid;
    const char16_t* name;
  } rows[] = {
      {"{AB5BCECE-839D-492D-B3F8-F4FB32518A85}", u"Zobraziť"},
      {"{6AABC728-D35A-4DAE-81C7-AE03FB58E6C6}", u"Použiť"},
      {"{2141A86D-8185-4330-8C49-FE0406B41996}", u"Spustiť"},
      {"{7492C553-8004-416E-A662-07F53A3D4AA5}", u"Opraviť"},
      {"{853C304B-9B54-43F6-8D3E-ECC993361843}", u"Tlačiť"},
      {"{20F299B4-5B47-4515-87E6-7A7F58B407A4}", u"Vymazať"},
      {"{FF29BFCA-B8FC-4ED1-BDC9-F1293E123EC5}", u"Pridať"},
      {"{01E8CF28-B93C-45CD-89EF-4DAE19B7CAD6}", u"Nastaviť e-banking"},
      {"{818B18D5-EE8A-41D1-9F8E-25F987BAD54B}", u"Odoslať plat.príkaz e-bankingom"},
      {"{34C9A485-3A17-48EC-9E8F-0C00959A422C}", u"Prijať bank.výpis e-bankingom"},
      {"{B0000000-0000-0000-0000-000000000001}", u"Nedefinované"},
  };
  for (const auto& r : rows) EXPECT_EQ(GetOperationName(TGUID::Parse(r.guid)), r.name) << r.guid;
}

// ---------------------------------------------------------------------------
// Security points

TEST(SecurityPoints, AnUnknownPointIsTheHiddenError3105) {
  SecurityFixture f;
  try {
    // The fake answers nil for this id; turning nil into an error is the work of
    // FindSecurityPoint.
    FindSecurityPoint(f.security->GetSecurityDefinitionManager(), kUnknownPoint);
    FAIL() << "no error";
  } catch (const NxHiddenError& e) {
    EXPECT_EQ(e.ErrorCode(), 3105);
    EXPECT_EQ(e.Severity(), esFatal);
    EXPECT_EQ(e.Message(), u"SecurityPointNotFound");
  }
  EXPECT_EQ(GetPointOperationIndex(f.context, f.point, kCorrect), 2);
  EXPECT_EQ(GetPointOperationIndex(f.context, f.point, TGUID()), -1);
}

// The list travels through the host as a plain IInterface and the callback casts it back, so the
// type of the data is checked only when the callback runs.
TEST(SecurityPoints, TheEnumerationCallbackCollectsDefinitionsIntoTheCallersList) {
  auto security = TIntfPtr<TSecurity>(new TSecurity);
  TIntfPtr<INxSecurityDefinitionManager> definitions = security->GetSecurityDefinitionManager();
  TIntfPtr<INxInterfaceList> list = TNxInterfaceList::New();
  TIntfPtr<IInterface> data(static_cast<IInterface*>(list.get()));

  definitions->EnumClasses(&TNxSecurityEnumFunc::SecurityEnumFunc, data);
  EXPECT_EQ(list->GetCount(), 0);
  security->PointListedTwice = true;  // a list keeps what the host hands it, in order
  definitions->EnumPoints(&TNxSecurityEnumFunc::SecurityEnumFunc, data);
  ASSERT_EQ(list->GetCount(), 2);
  TIntfPtr<INxSecurityPoint> point = IntfCast<INxSecurityPoint>(list->GetItem(0));
  EXPECT_EQ(point->Get_Name(), u"Bankové výpisy");
  EXPECT_EQ(list->GetItem(1).get(), list->GetItem(0).get());

  // Data that is no interface list, or nil, is refused before anything is added.
  TIntfPtr<IInterface> notAList(static_cast<IInterface*>(static_cast<INxSecurityManager*>(security.get())));
  // The security object implements many interfaces but no interface list, so the cast in the
  // callback fails. The count checked afterwards is still 2.
  EXPECT_THROW(definitions->EnumPoints(&TNxSecurityEnumFunc::SecurityEnumFunc, notAList), EIntfCastError);
  EXPECT_THROW(definitions->EnumPoints(&TNxSecurityEnumFunc::SecurityEnumFunc, nullptr), EIntfCastError);
  EXPECT_EQ(list->GetCount(), 2);
}

TEST(SecurityPoints, PathTexts) {
  SecurityFixture f;
  // The path is group, point and operation joined by arrows. The name of the operation comes from
  // the catalog, so kUnlisted gets the fallback name although the point itself has an index for
  // it.
  EXPECT_EQ(GetSecurityOperationPath(f.context, f.point, kCorrect), u"Financie->Bankové výpisy->Opraviť");
  EXPECT_EQ(GetSecurityOperationPath(f.context, f.point, kUnlisted), u"Financie->Bankové výpisy->Nedefinované");
  // Here an unknown point gives an empty text, and so does a failing lookup below; neither raises,
  // unlike FindSecurityPoint.
  EXPECT_EQ(GetSecurityOperationPath(f.context, ZUDGuid::Pack(kUnknownPoint), kCorrect), u"");
  f.security->PointFailure = u"definitions unavailable";
  EXPECT_EQ(GetSecurityOperationPath(f.context, f.point, kCorrect), u"");
}

// The rows separate three outcomes. An operation the point lacks is allowed without a query, an
// index beyond the mask or a failed lookup is denied without one, and otherwise the rights manager
// decides. Where granted is -1 and the answer is still false, the refusal cannot come from the
// rights.
TEST(SecurityPoints, ChecksAskTheMaskOfTheOperationAndFailClosed) {
  const struct {
    const char* what;
    TGUID point, operation;
    Integer granted;
    const char16_t* pointFailure;
    bool accessFails;
    bool answer;
    const char16_t* check;  // the access query made, empty when none
  } rows[] = {
      {"granted bit 2", kPoint, kCorrect, 4, u"", false, true, u"LOGIN00007/{point}/4"},
      {"granted bit 0", kPoint, kView, 1, u"", false, true, u"LOGIN00007/{point}/1"},
      {"denied", kPoint, kCorrect, 1 | 8, u"", false, false, u"LOGIN00007/{point}/4"},
      {"index beyond the mask", kPoint, kPrint, -1, u"", false, false, u""},  // index 40: no bit for it
      {"operation the point lacks", kPoint, TGUID(), 0, u"", false, true, u""},
      {"unknown point", kUnknownPoint, kCorrect, -1, u"", false, false, u""},
      {"definitions fail", kPoint, kCorrect, -1, u"lookup failed", false, false, u""},
      {"access query fails", kPoint, kCorrect, -1, u"", true, false, u"LOGIN00007/{point}/4"},
  };
  TScriptingScope scripting(false);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // A new fixture for each row, so Checks and EngineAsked start empty.
    SecurityFixture f;
    f.security->Granted = r.granted;
    f.security->PointFailure = r.pointFailure;
    if (r.accessFails) f.security->AccessFailure = [] { throw Exception(u"rights unavailable"); };
    EXPECT_EQ(CanPerformOperation(f.context, r.point, r.operation), r.answer);
    String expected = r.check;
    if (!expected.empty()) {
      // 7 is the length of the placeholder {point}; the packed id of the row takes its place.
      expected.replace(expected.find(u"{point}"), 7, ZUDGuid::Pack(r.point));
      EXPECT_EQ(f.security->Checks, std::vector<String>{expected});
    } else {
      EXPECT_TRUE(f.security->Checks.empty());
    }
    EXPECT_EQ(f.security->EngineAsked, 0);  // scripting off: the hook does nothing
  }
}

// Other exceptions turn into a refusal, as the table above shows, but ETCPDisconnected must pass
// through, whether the rights query or the point lookup raises it.
TEST(SecurityPoints, ALostConnectionReachesTheCaller) {
  TScriptingScope scripting(false);
  SecurityFixture f;
  f.security->AccessFailure = [] { throw ETCPDisconnected(u"lost"); };
  EXPECT_THROW(CanBasePerformOperation(f.context, f.point, kCorrect), ETCPDisconnected);
  f.security->AccessFailure = nullptr;
  f.security->PointFailure = u"x";
  // A definition manager that loses the connection: also the caller's.
  class TDisconnecting : public TSecurity {
   public:
    TIntfPtr<INxSecurityPoint> GetPoint(const String&) override { throw ETCPDisconnected(u"lost"); }
  };
  // The fixture creates a plain TSecurity, so the context for the derived class is put together by
  // hand.
  TIntfPtr<TSecurity> lost(new TDisconnecting);
  TIntfPtr<TContext> made(NxCreate<TContext>(lost));
  EXPECT_THROW(CanBasePerformOperation(TIntfPtr<INxContext>(made.get()), f.point, kCorrect), ETCPDisconnected);
}

// ---------------------------------------------------------------------------
// The system event hook

TEST(SysEventHook, TheServiceScriptSeesTheContextAndCanDenyWhatTheMaskGrants) {
  TScriptingScope scripting(true);
  SecurityFixture f;
  // 4 is the bit of index 2, the index of kCorrect. The mask alone would allow the operation, so
  // the refusal can only come from the script.
  f.security->Granted = 4;
  f.security->Script = [](Variant& AParams) {
    std::vector<Variant> items = CFxVariant::ArrayElements(AParams);
    items[2] = Variant(false);  // element 1 of the hook's array, after the context
    // ArrayElements gave a separate vector, so the changed items have to be written back for the
    // caller to see them.
    AParams = CFxVariant::ArrayOf(items);
  };
  EXPECT_FALSE(CanBasePerformOperation(f.context, f.point, kCorrect));
  EXPECT_EQ(f.security->Asked, std::vector<String>{u"5/" + ZUDGuid::Pack(cNxSysEventScriptId)});
  EXPECT_EQ(f.security->Hooks, std::vector<String>{u"_CanBasePerformOperation_Hook"});
  ASSERT_EQ(f.security->Seen.size(), 4u);
  // The context goes to the script as the address of its TObject part. The cast matters, because
  // an interface pointer to the same object may hold another address.
  EXPECT_EQ(f.security->Seen[0].AsInt64(), PointerAsInt64(static_cast<TObject*>(f.made.get())));
  EXPECT_EQ(f.security->Seen[1].AsString(), ZUDGuid::Pack(kCorrect));
  // The answer as it stood before the script changed it; the snapshot was taken first.
  EXPECT_TRUE(f.security->Seen[2].AsBoolean());
  EXPECT_EQ(f.security->Seen[3].AsString(), u"Financie->Bankové výpisy->Opraviť");
}

TEST(SysEventHook, AnUndefinedOperationIsAllowedWithoutTheManagerButTheHookStillRuns) {
  TScriptingScope scripting(true);
  SecurityFixture f;
  // The empty id has no index in the point, so the check allows it without asking for rights, and
  // that answer then goes through the hook.
  EXPECT_TRUE(CanBasePerformOperation(f.context, f.point, TGUID()));
  EXPECT_TRUE(f.security->Checks.empty());
  EXPECT_EQ(f.security->Hooks.size(), 1u);
  // A script that wrecks the array denies.
  f.security->Script = [](Variant& AParams) { AParams = Variant::Null(); };
  EXPECT_FALSE(CanBasePerformOperation(f.context, f.point, TGUID()));
}

// With scripting off the engine is not even fetched. With it on, the engine is fetched once,
// reports no script, and no hook is run.
TEST(SysEventHook, WithoutAScriptOrWithScriptingOffTheParametersComeBackAsGiven) {
  for (bool on : {false, true}) {
    TScriptingScope scripting(on);
    SecurityFixture f;
    f.security->ScriptAvailable = false;
    Variant params = CFxVariant::ArrayOf({Variant(1), Variant(u"x")});
    CallSysEventHook(f.context, u"_Any_Hook", params);
    const auto items = CFxVariant::ArrayElements(params);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].AsInteger(), 1);
    EXPECT_EQ(items[1].AsString(), u"x");
    EXPECT_TRUE(f.security->Hooks.empty());
    EXPECT_EQ(f.security->EngineAsked, on ? 1 : 0);
  }
  // The scopes of the loop have ended, so scripting is off here. A nil context still raises, which
  // means it is checked before the switch is looked at.
  EXPECT_THROW(
      {
        Variant params;
        CallSysEventHook(nullptr, u"_Any_Hook", params);
      },
      EAssertionFailed);
}

}  // namespace security_operations_test
