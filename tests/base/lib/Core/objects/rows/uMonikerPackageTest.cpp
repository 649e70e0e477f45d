/*
 * Exercises a package of business object ids with optional key values, the sorted indexes over
 * them, and the rows that read from the package. A package hands out cookies, which are slot
 * numbers; indexes map an id or a key back to a cookie, and a collection row keeps a cookie and
 * asks the package for everything else. Indexes exist after RebuildIndexes, a key index is filled
 * when it is first asked for, and from then on each change must either reach all filled indexes or
 * be undone in all of them. Monikers are made on demand through the application context and
 * trimmed when too many are open. The later tests cover load caches, prefetching over a loopback
 * backend, standalone rows and bookmark selection.
 */
#include "base/lib/Core/objects/rows/uMonikerPackage.h"

#include <gtest/gtest.h>

#include <climits>

#include <map>
#include <random>

#include "base/lib/Core/backend/commands/Backend.EntityTypes.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/objects/rows/uMonikerStandaloneData.h"
#include "base/lib/Core/objects/rows/uPackageDataCollection.h"
#include "base/lib/Core/model/uStructure.h"
#include "tests/base/lib/Core/DataCollectionTestSupport.h"
#include "tests/base/lib/Core/SQLSessionTestSupport.h"
#include "tests/platform/ArrayDataSet.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/TestObjectSpace.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

namespace {

using nx_test::ErrorCodeOf;
using nx_test::TTestBusinessObject;
using nx_test::Utf8Of;

const TGUID kItemClass = TGUID::Parse("{B2200000-0000-0000-0000-000000000161}");

// A moniker of a package item: its id, an object once bound, entity values, and the
// key holder (unless made without one).
class TItemMoniker : public nx_test::TTestMonikerBase<TNxInterfacedObject> {
 public:
  TItemMoniker(String AOID, TIntfPtr<TTestBusinessObject> AObject) : fOID(std::move(AOID)), fObject(std::move(AObject)) {}
  String fOID;
  TIntfPtr<TTestBusinessObject> fObject;
  bool fKeyHolder = true;
  bool fTakesLoadCache = true;

  // Switching off one of the two flags makes the moniker deny that interface, with a null out
  // pointer, as COM asks for. All other requests go to the base class.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    if ((iid == INxMonikerKeysFacet::IID && !fKeyHolder) || (iid == INxExternalLoadCache::IID && !fTakesLoadCache)) {
      *obj = nullptr;
      return E_NOINTERFACE;
    }
    return TTestMonikerBase::QueryInterface(iid, obj);
  }
  String GetOID() override { return fOID; }
  // Counts the connections, so a test can show that the package connects a new moniker exactly
  // once.
  void ConnectToObjectSpace(const TIntfPtr<INxObjectSpace>&) override { ++fConnects; }
  bool GetBinded() override { return static_cast<bool>(fObject); }
  bool GetIsNull() override { return fOID.empty(); }
  TIntfPtr<INxBusinessObject> GetBusinessObject() override { return TIntfPtr<INxBusinessObject>(fObject.get()); }
  TGUID GetCLSID() override { return kItemClass; }
  String GetDisplayName() override { return fOID; }
  TNxObjectState GetState() override { return fObject ? fObject->GetState() : TNxObjectState(); }
  bool IsLoaded() override { return static_cast<bool>(fObject); }
  int fConnects = 0;
};

TIntfPtr<TItemMoniker> NewMoniker(const String& AOID, TIntfPtr<TTestBusinessObject> AObject = nullptr) {
  return TIntfPtr<TItemMoniker>(NxCreate<TItemMoniker>(AOID, std::move(AObject)));
}
TIntfPtr<INxBusinessMoniker> AsMoniker(const TIntfPtr<TItemMoniker>& AMoniker) {
  return TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(AMoniker.get()));
}

// The application context of the package's object space: the moniker service (it binds
// a moniker to the object registered under its id) over loopback backend services.
class TPackageApp : public TInterfaced<nx_backend_test::TLoopbackAppContext, INxBusinessMonikerService> {
 public:
  // An id without a registered object still gets a moniker, only an unbound one. Each request is
  // logged first, which lets a test prove that a second GetMoniker did not come here.
  TIntfPtr<INxBusinessMoniker> CreateBusinessMoniker(const TGUID& ACLSID, const String& AOID, Integer AFlags) override {
    Requests.push_back(AOID);
    EXPECT_TRUE(ACLSID == kItemClass);
    EXPECT_EQ(AFlags, 3);
    const auto it = Objects.find(AOID);
    TIntfPtr<TItemMoniker> moniker = NewMoniker(AOID, it == Objects.end() ? nullptr : it->second);
    // This raw pointer is good only as long as someone holds the moniker. After a trim or an id
    // change it may dangle until the next request for that id replaces it.
    Made[AOID] = moniker.get();
    return AsMoniker(moniker);
  }
  std::map<String, TIntfPtr<TTestBusinessObject>> Objects;
  // The last moniker made per id, not held (the package decides how long it lives).
  std::map<String, TItemMoniker*> Made;
  std::vector<String> Requests;
};

class TConnection : public TInterfaced<TInterfacedObject, IConnectionItem> {
 public:
  TSessionConnectionItem GetItem() override { return TSessionConnectionItem::Create(kItemClass, false, u"p", u"c", false); }
};

// The test object space with a connection and the package application context.
class TPackageSpace : public nx_test::TTestObjectSpace {
 public:
  // Each call makes a new connection item, so two results must not be compared by address.
  TIntfPtr<IConnectionItem> GetConnection() override { return TIntfPtr<IConnectionItem>(new TConnection); }
};

// Records the calls of a package's wait window.
class TRecordingWaitWin : public TInterfaced<TInterfacedObject, INxWaitWinObject> {
 public:
  // Starts may nest. Depth goes up here and down in Stop, so a value of 0 at the end means each
  // window opened was also closed, even when an exception came between.
  void Start(const String& ACaption, const String& AText, Integer, Integer) override {
    Calls.push_back("start " + Utf8Of(ACaption) + " | " + Utf8Of(AText));
    ++Depth;
  }
  void SetText(const String& AText) override { Calls.push_back("text " + Utf8Of(AText)); }
  void Stop(Integer) override {
    Calls.push_back("stop");
    --Depth;
  }
  std::vector<std::string> Calls;
  int Depth = 0;
};

TNxBusinessKeyDescRecord Key(const String& AName, const String& ADisplayName, TNxKeyDataType AType,
                             bool AUnique = false) {
  TNxBusinessKeyDescRecord key;
  key.SetName(AName);
  key.SetDisplayName(ADisplayName);
  // The expression differs from the name, NAME against NAME_EXPR, so a lookup that mixes up the
  // two finds nothing.
  key.SetExpression(AName + u"_EXPR");
  key.DataType = AType;
  if (AUnique) key.Flags = TNxBusinessKeyFlags{kfUnique};
  return key;
}

// Gives each test an empty package joined to a test space and an application context. Keys are not
// defined here; a test that needs them calls AddKeys before it adds items.
class MonikerPackage : public ::testing::Test {
 protected:
  MonikerPackage() {
    fSpace->SetAppContext(TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(fApp.get())));
    // The class is registered without a keys structure. The test of the default keys replaces this
    // entry with a real one.
    fSpace->AddClass(kItemClass, nullptr);
    fPackage->SetObjectSpace(TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(fSpace.get())));
    fPackage->SetBusinessObjectCLSID(kItemClass);
  }
  // The objects refer to the space, and the space to the context that holds them.
  ~MonikerPackage() override {
    // The package goes first and lets go of its monikers. Clearing the objects and the context
    // then breaks the ring of counted references; with the ring closed, none of the three would be
    // freed.
    fPackage.reset();
    fApp->Objects.clear();
    fSpace->SetAppContext(nullptr);
  }
  // Keys NAME (text) and NUM (integer, unique).
  void AddKeys() {
    fPackage->KeysDefinition()->GetKeyDescriptions()->Add(Key(u"NAME", u"Meno", ktString));
    fPackage->KeysDefinition()->GetKeyDescriptions()->Add(Key(u"NUM", u"Číslo", ktInteger, true));
  }
  // The cookie the index finds for the key; -1 when none.
  static Integer Seek(TNxPackageIndex* AIndex, const String& AKey) {
    // The start value -1 is never a valid cookie, so it can stand for "not found".
    NativeInt ref = -1;
    return AIndex->SeekKey(AKey, ref) ? Integer(ref) : -1;
  }
  TIntfPtr<TTestBusinessObject> AddObject(const String& AOID) {
    TIntfPtr<TTestBusinessObject> object(NxCreate<TTestBusinessObject>(
        kItemClass, AOID, TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(fSpace.get()))));
    // Registering the object under its id is what makes the moniker service return a bound moniker
    // for it. Without this the moniker has no object.
    fApp->Objects[AOID] = object;
    return object;
  }

  TIntfPtr<TPackageApp> fApp{NxCreate<TPackageApp>()};
  TIntfPtr<TPackageSpace> fSpace{NxCreate<TPackageSpace>()};
  TOwnedPtr<TNxMonikerPackage> fPackage{NxCreate<TNxMonikerPackage>()};
};

// Cookies are slot numbers that callers keep, so a delete must not shift the others. With slots 0,
// 1 and 2 and slot 1 deleted, the walk goes from 0 to 2, Count stays 3, UsedItemCount falls to 2,
// and the next add gets 3.
TEST_F(MonikerPackage, DeletedCookiesLeaveEmptiedSlotsUntilClear) {
  EXPECT_EQ(fPackage->GetFirstCookie(), -1);  // empty package
  EXPECT_EQ(fPackage->GetNextCookie(-1), -1);
  for (const char16_t* oid : {u"A000000001", u"A000000002", u"A000000003"}) fPackage->Add(String(oid));
  fPackage->Delete(1);
  EXPECT_EQ(fPackage->GetNextCookie(0), 2);
  EXPECT_EQ(fPackage->Count(), 3);
  EXPECT_EQ(fPackage->UsedItemCount(), 2);
  EXPECT_EQ(fPackage->Add(u"A000000004"), 3);  // the emptied slot is not reused
  // The four bad cookies are below the range, the emptied slot, the first one past the end (slots
  // 0 to 3 exist by now) and one far outside.
  for (Integer cookie : {-1, 1, 4, 99}) {
    EXPECT_FALSE(fPackage->IsValidCookie(cookie)) << cookie;
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetOID(cookie); }), 3301) << cookie;
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->Delete(cookie); }), 3301) << cookie;
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetMoniker(cookie); }), 3301) << cookie;
  }
  EXPECT_EQ(fPackage->GetOID(2), u"A000000003");
  fPackage->Clear();
  EXPECT_EQ(fPackage->Count(), 0);
  EXPECT_EQ(fPackage->Add(u"B000000001"), 0);  // cookies start again
}

TEST_F(MonikerPackage, ARejectedItemGetsACookieThatIsNoLongerValid) {
  fPackage->OnFilterItem = [](TNxPackageItem* AItem, bool& Accept) { Accept = AItem->OID() != u"X000000001"; };
  const Integer kept = fPackage->Add(u"A000000001");
  const Integer rejected = fPackage->Add(u"X000000001");
  EXPECT_TRUE(fPackage->IsValidCookie(kept));
  // The refused item still uses up slot 1, so a caller has to test the returned cookie before
  // using it.
  EXPECT_EQ(rejected, 1);
  EXPECT_FALSE(fPackage->IsValidCookie(rejected));
  EXPECT_EQ(fPackage->UsedItemCount(), 1);
}

TEST_F(MonikerPackage, ADuplicateObjectIdRaises3306AndKeepsTheEarlierEntry) {
  AddKeys();
  fPackage->RebuildIndexes();
  // The second argument is the position of the id among the values; the remaining values become
  // the keys in their order.
  fPackage->Add({u"A000000001", u"Eva", u"1"}, 0);
  fPackage->GetIndex(1);  // the NAME index is built and kept up to date from now on
  try {
    // Here the id sits at position 1, so the keys are "Ján" and "2". Only the id collides with the
    // first item.
    fPackage->Add({u"Ján", u"A000000001", u"2"}, 1);
    ADD_FAILURE() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 3306);
    EXPECT_EQ(e.Severity(), esSerious);
    // rfind with start position 0 is a "starts with" test: it can match at the very beginning or
    // not at all.
    EXPECT_EQ(Utf8Of(e.Message()).rfind("Do kľúča Primárny kľúč nie je možné pridať hodnotu.\r\n", 0), 0u)
        << Utf8Of(e.Message());
  }
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000001"), 0);
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Ján"), -1);  // the failed add left nothing behind
  EXPECT_EQ(fPackage->UsedItemCount(), 1);
  EXPECT_FALSE(fPackage->IsValidCookie(1));

  // A unique key index refuses a second value the same way, and the add is undone whole.
  fPackage->GetIndex(2);
  // The id and the name are new, and only the number "1" is taken. The entries already made for
  // the id and the name must therefore be taken out again.
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->Add({u"A000000002", u"Ján", u"1"}, 0); }), 3306);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000002"), -1);
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Ján"), -1);
  EXPECT_EQ(Seek(fPackage->GetIndex(2), u"1"), 0);
}

TEST_F(MonikerPackage, HostileCookiesKeyNumbersAndIndexNumbersGiveTheirErrors) {
  AddKeys();
  fPackage->Add({u"A000000001", u"Eva", u"1"}, 0);
  fPackage->Add(u"A000000002");  // no keys
  // Two items exist, so 0 and 1 are valid and 2 is the first number past the end. The extreme
  // values would expose an overflow in a range check that adds or subtracts.
  for (const Integer cookie : {INT_MIN, -2, -1, 2, INT_MAX}) {
    SCOPED_TRACE(cookie);
    EXPECT_FALSE(fPackage->IsValidCookie(cookie));
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->SetOID(cookie, u"B000000001"); }), 3301);
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetKey(cookie, 0); }), 3301);
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->SetKey(cookie, 0, u"x"); }), 3301);
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->PopulateKeys(cookie, false); }), 3301);
    EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetMonikerWithKeys(cookie); }), 3301);
  }
  // Stepping on from any number ends without wrapping round.
  EXPECT_EQ(fPackage->GetNextCookie(INT_MAX), -1);
  EXPECT_EQ(fPackage->GetNextCookie(1), -1);

  // A key number outside the stored keys: 3307 with the number; an item without keys reads ''.
  EXPECT_EQ(fPackage->GetKey(1, 0), u"");
  EXPECT_EQ(fPackage->GetKey(1, INT_MAX), u"");
  // The item stores two keys, so 0 and 1 are valid. Both neighbours of that range are tried along
  // with the extremes.
  for (const Integer key : {INT_MIN, -1, 2, INT_MAX}) {
    SCOPED_TRACE(key);
    try {
      fPackage->GetKey(0, key);
      ADD_FAILURE() << "no error";
    } catch (const NxError& e) {
      EXPECT_EQ(e.ErrorCode(), 3307);
      EXPECT_EQ(e.Severity(), esFatal);
      EXPECT_EQ(Utf8Of(e.Message()).rfind("Nie je možné vrátiť hodnotu kľúča " + std::to_string(key) + ".\r\n", 0), 0u)
          << Utf8Of(e.Message());
    }
    // Writing a key that is not there is refused and changes no key.
    EXPECT_THROW(fPackage->SetKey(0, key, u"x"), Exception);
    EXPECT_EQ(fPackage->GetKey(0, 0), u"Eva");
    EXPECT_EQ(fPackage->GetKey(0, 1), u"1");
  }

  // The object id's position must lie among the values; nothing is added otherwise.
  for (const Integer idIndex : {INT_MIN, -1, 3, INT_MAX}) {
    SCOPED_TRACE(idIndex);
    EXPECT_THROW(fPackage->Add({u"C000000001", u"Jana", u"3"}, idIndex), Exception);
    EXPECT_EQ(fPackage->UsedItemCount(), 2);
  }
  EXPECT_THROW(fPackage->Add(std::vector<String>{}, 0), Exception);  // no values: no id
  EXPECT_EQ(fPackage->Count(), 2);
  // One value alone is the id, wherever the id was said to be.
  const Integer alone = fPackage->Add(std::vector<String>{u"D000000001"}, 7);
  EXPECT_EQ(fPackage->GetOID(alone), u"D000000001");
  EXPECT_EQ(fPackage->GetKey(alone, 0), u"");
  fPackage->Delete(alone);

  // Index numbers: 3303 before the indexes exist, then 3304 with the number.
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetIndex(0); }), 3303);
  fPackage->RebuildIndexes();
  for (const Integer index : {INT_MIN, -1, fPackage->IndexCount(), INT_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(nx_test::MessageOf<NxError>([&] { fPackage->GetIndex(index); }),
              u"DataPackageInvalidIndex " + IntToStr(index));
  }
  EXPECT_EQ(fPackage->GetIndexByKeyIndex(INT_MAX), -1);
  EXPECT_EQ(fPackage->GetIndexByKeyIndex(INT_MIN), -1);
  EXPECT_EQ(fPackage->GetIndexByExpression(u""), -1);
  EXPECT_EQ(fPackage->GetIndexByExpression(u"name_expr"), 1);  // expressions ignore case
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetKeyByName(u"", 0); }), 3305);
  // Key lookups by name ignore case too, as the expressions do.
  EXPECT_EQ(fPackage->GetKeyByName(u"num", 0), u"1");
}

// The id index and the key indexes compare differently. "a000000001" and "A000000001" are two ids
// and may stand side by side, while "Eva" and "EVA" are equal keys, which the NAME index accepts
// because it is not unique.
TEST_F(MonikerPackage, ObjectIdsAreCaseSensitiveAndKeyTextsAreNot) {
  AddKeys();
  fPackage->RebuildIndexes();
  fPackage->Add({u"a000000001", u"Eva", u"1"}, 0);
  fPackage->Add({u"A000000001", u"EVA", u"2"}, 0);  // another id: no duplicate
  fPackage->Add({u"\u00E1000000001", u"\u00C9va", u"3"}, 0);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"a000000001"), 0);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000001"), 1);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"\u00C1000000001"), -1);  // only a-z fold, and ids not at all
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"eVA"), 0);                // the first of the equal keys
  // Key texts fold accented letters as well, so "éVA" finds "Éva" at cookie 2, and a plain "e"
  // does not match it.
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"\u00E9VA"), 2);
  EXPECT_EQ(fPackage->GetIndex(2)->KeyDataType(), ktInteger);
  EXPECT_EQ(fPackage->GetIndex(0)->KeyDataType(), ktASCIIString);
}

// An application context that says whether it may show windows.
class TInteractivity : public TInterfaced<TInterfacedObject, INxInteractiveACe> {
 public:
  void Lock() override {}
  void Unlock() override {}
  bool GetIsInteractive() override { return Interactive; }
  void SetToNonInteractive() override { Interactive = false; }
  bool GetSuppressMessages() override { return false; }
  void SetSuppressMessages(bool) override {}
  void CheckCanShowWindow(const String&, INxCannotShowFormErrorMessage*) override {}
  bool Interactive = true;
};

class TInteractivityApp : public TPackageApp {
 public:
  bool TryGetExtension(const TGUID& AIID, void** AObj) override {
    // Other extensions, the moniker service among them, must still reach the base context.
    if (AIID != INxInteractiveACe::IID) return TPackageApp::TryGetExtension(AIID, AObj);
    // The caller receives an owned reference through a raw pointer, so the count is raised before
    // it is handed over.
    Interactivity->_AddRef();
    *AObj = static_cast<INxInteractiveACe*>(Interactivity.get());
    return true;
  }
  TIntfPtr<TInteractivity> Interactivity{NxCreate<TInteractivity>()};
};

// Whether a new wait window is accepted depends on the context at the moment of the call. The same
// setter is tried without a space, with an interactive context and with a non-interactive one.
TEST(MonikerPackageWaitWindow, ANonInteractiveContextKeepsTheWaitWindowItHas) {
  TIntfPtr<TInteractivityApp> app(NxCreate<TInteractivityApp>());
  TIntfPtr<TPackageSpace> space(NxCreate<TPackageSpace>());
  space->SetAppContext(TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(app.get())));
  TOwnedPtr<TNxMonikerPackage> package(NxCreate<TNxMonikerPackage>());
  // A new package already has a wait window of its own, so code that reports progress need not
  // check for null.
  const TIntfPtr<INxWaitWinObject> own = package->WaitWin();
  ASSERT_TRUE(own);
  TIntfPtr<INxWaitWinObject> other(NxCreate<TRecordingWaitWin>());
  package->SetWaitWin(other);  // no object space: taken
  EXPECT_EQ(package->WaitWin().get(), other.get());
  package->SetWaitWin(own);
  package->SetObjectSpace(TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(space.get())));
  package->SetWaitWin(other);  // interactive: taken
  EXPECT_EQ(package->WaitWin().get(), other.get());
  app->Interactivity->SetToNonInteractive();
  package->SetWaitWin(own);  // not interactive: ignored
  EXPECT_EQ(package->WaitWin().get(), other.get());
  package.reset();
  space->SetAppContext(nullptr);
}

// A wait window that refuses, once, the first call whose text starts with a given text.
class TFailingWaitWin : public TRecordingWaitWin {
 public:
  explicit TFailingWaitWin(std::string APrefix) : fPrefix(std::move(APrefix)) {}
  void Start(const String& ACaption, const String& AText, Integer AMax, Integer ATimeOut) override {
    // Refusing comes before the base call, so a refused Start neither logs nor raises Depth. The
    // Depth check in the test then counts only windows that really opened.
    Refuse(AText);
    TRecordingWaitWin::Start(ACaption, AText, AMax, ATimeOut);
  }
  void SetText(const String& AText) override {
    Refuse(AText);
    TRecordingWaitWin::SetText(AText);
  }

 private:
  void Refuse(const String& AText) {
    // The empty test is needed because each text starts with an empty prefix; without it the
    // window would go on refusing after the first failure.
    if (fPrefix.empty() || Utf8Of(AText).rfind(fPrefix, 0) != 0) return;
    // Cleared before the throw, so the next build with the same window runs through.
    fPrefix.clear();
    throw Exception(u"wait window closed");
  }
  std::string fPrefix;
};

TEST_F(MonikerPackage, AnIndexBuildThatFailedBuildsAgainAndStillRefusesDuplicateIds) {
  // The build fails while the keys are read (the build is open) or when the sort
  // begins (the last EndBuild has been called).
  for (const char* failAt : {"Načítanie dát kľúča - Primárny kľúč - 2", "Triedim kľúč"}) {
    TOwnedPtr<TNxMonikerPackage> package(NxCreate<TNxMonikerPackage>());
    // The raw pointer is for reading Depth; the counted pointer on the next line keeps the object
    // alive.
    auto* wait = new TFailingWaitWin(failAt);
    TIntfPtr<INxWaitWinObject> waitWin(wait);
    package->SetWaitWin(waitWin);
    package->Add(u"A000000001");
    package->Add(u"A000000002");
    EXPECT_THROW(package->RebuildIndexes(), Exception) << failAt;
    // The build had opened at least one window when it failed, and the exception must still close
    // it.
    EXPECT_EQ(wait->Depth, 0) << failAt;
    TNxPackageIndex* ids = package->GetIndex(0);  // built anew
    ASSERT_TRUE(ids->Builded()) << failAt;
    EXPECT_EQ(Seek(ids, u"A000000002"), 1) << failAt;
    // A half-built index could have lost its duplicate check. The add must be refused, and the
    // count below must stay at the two ids.
    EXPECT_EQ(ErrorCodeOf([&] { package->Add(u"A000000001"); }), 3306) << failAt;
    EXPECT_EQ(ids->Count(), 2) << failAt;
  }
}

TEST_F(MonikerPackage, KeysOfCurrencyAndUnknownTypeAreIndexed) {
  // A currency key compares as a number; a key without a type as text.
  fPackage->KeysDefinition()->GetKeyDescriptions()->Add(Key(u"PRICE", u"Cena", ktCurrency));
  fPackage->KeysDefinition()->GetKeyDescriptions()->Add(Key(u"NOTE", u"Poznámka", ktUnknown));
  fPackage->Add({u"A000000001", u"10,5", u"b"}, 0);
  fPackage->Add({u"A000000002", u"9", u"A"}, 0);
  fPackage->Add({u"A000000003", u"100", u"c"}, 0);
  fPackage->RebuildIndexes();
  EXPECT_EQ(fPackage->GetIndex(1)->KeyDataType(), ktCurrency);
  EXPECT_EQ(fPackage->GetIndex(2)->KeyDataType(), ktUnknown);
  // Walks one index from its start and collects the cookies, which makes the sort order visible.
  auto order = [&](Integer AIndex) {
    std::vector<NativeInt> cookies;
    fPackage->GetIndex(AIndex)->Iterate([&](String&, NativeInt& ref, const void*, Integer) { cookies.push_back(ref); },
                                        false, nullptr);
    return cookies;
  };
  // Compared as texts the order would be "10,5", "100", "9", that is cookies 0, 2, 1. The expected
  // 1, 0, 2 shows that the values are compared as numbers, with the comma as decimal separator.
  EXPECT_EQ(order(1), (std::vector<NativeInt>{1, 0, 2}));  // 9, 10,5, 100
  EXPECT_EQ(order(2), (std::vector<NativeInt>{1, 0, 2}));  // A, b, c
  String found;
  NativeInt ref = -1;
  // No key equals 10, so the approximate seek moves on to the next greater entry and returns its
  // text in found.
  EXPECT_TRUE(fPackage->GetIndex(1)->SeekKeyEx(u"10", found, ref, TNxSeekFlags{sfApprox, sfPartial}));
  EXPECT_EQ(found, u"10,5");  // whole numbers: the next greater one
}

TEST_F(MonikerPackage, IndexesAreBuiltOnFirstUseAndFollowEveryChange) {
  AddKeys();
  fPackage->SetDescription(u"Partneri");
  auto* wait = new TRecordingWaitWin;
  TIntfPtr<INxWaitWinObject> waitWin(wait);
  fPackage->SetWaitWin(waitWin);
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetIndex(0); }), 3303);
  fPackage->RebuildIndexes();  // on an empty package
  EXPECT_TRUE(fPackage->Indexed());
  // One index for the ids and one for each of the two keys. The ids come first, so key n has index
  // n + 1.
  EXPECT_EQ(fPackage->IndexCount(), 3);
  for (Integer bad : {-1, 3}) EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetIndex(bad); }), 3304) << bad;

  fPackage->Add({u"A000000001", u"Eva", u"7"}, 0);
  fPackage->Add({u"A000000002", u"Adam", u"3"}, 0);
  fPackage->Add({u"A000000003", u"Eva", u"5"}, 0);
  EXPECT_FALSE(fPackage->IndexByName(u"num") == nullptr);  // names ignore case; this builds it
  // The pointer is kept on purpose: it is used again after Clear and a second rebuild to show that
  // the index object survives both.
  TNxPackageIndex* names = fPackage->GetIndex(1);
  EXPECT_TRUE(names->Active());
  EXPECT_EQ(names->Count(), 3);
  // Cookies 0 and 2 share this name, and the seek answers with the first of them.
  EXPECT_EQ(Seek(names, u"eva"), 0);  // key indexes ignore case
  EXPECT_EQ(Seek(fPackage->GetIndex(2), u"3"), 1);
  EXPECT_EQ(names->IndexName(), u"Meno");
  EXPECT_EQ(fPackage->GetIndex(0)->IndexName(), u"Primárny kľúč");
  EXPECT_EQ(wait->Depth, 0);
  EXPECT_EQ(wait->Calls.front(), "start Balíček - Partneri | Načítanie dát kľúča - Primárny kľúč...");
  EXPECT_NE(std::find(wait->Calls.begin(), wait->Calls.end(), "text Načítanie dát kľúča - Meno - 3"), wait->Calls.end());
  EXPECT_NE(std::find(wait->Calls.begin(), wait->Calls.end(), "start Balíček - Partneri | Triedim kľúč - Meno"),
            wait->Calls.end());

  // Moves cookie 0 from "Eva" to "Zora" in the filled index. The seek for "Eva" then has to find
  // cookie 2, the other item with that name.
  fPackage->SetKey(0, 0, u"Zora");
  EXPECT_EQ(Seek(names, u"Zora"), 0);
  EXPECT_EQ(Seek(names, u"Eva"), 2);
  // A changed id has to be entered under the new value and removed under the old one, or the old
  // id would still lead to this item.
  fPackage->SetOID(1, u"B000000002");
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"B000000002"), 1);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000002"), -1);
  fPackage->Delete(2);
  EXPECT_EQ(Seek(names, u"Eva"), -1);
  EXPECT_EQ(Seek(fPackage->GetIndex(2), u"5"), -1);

  // Key 1 is NUM, and its index number is 2 because the id index takes number 0.
  EXPECT_EQ(fPackage->GetIndexByKeyIndex(1), 2);
  EXPECT_EQ(fPackage->GetIndexByExpression(u"name_expr"), 1);
  EXPECT_EQ(fPackage->GetIndexByExpression(u"NONE"), -1);

  // Clear keeps the index objects; a rebuild brings them back over the new items.
  fPackage->Clear();
  // After Clear the indexes are no longer in use although their objects remain, so the package
  // needs RebuildIndexes before GetIndex works on the new items.
  EXPECT_FALSE(fPackage->Indexed());
  EXPECT_EQ(fPackage->IndexCount(), 3);
  fPackage->Add({u"C000000001", u"Ida", u"1"}, 0);
  fPackage->RebuildIndexes();
  EXPECT_EQ(fPackage->GetIndex(1), names);
  EXPECT_EQ(Seek(names, u"Ida"), 0);
  EXPECT_EQ(Seek(names, u"Zora"), -1);
}

TEST_F(MonikerPackage, WithoutDescriptionEveryIndexIsThePrimaryKey) {
  AddKeys();
  fPackage->RebuildIndexes();
  // The package has no description here, and then even the indexes of NAME and NUM go by the
  // primary key's name. With a description set, as in the test before, index 1 is called "Meno".
  for (Integer i = 0; i < fPackage->IndexCount(); ++i) EXPECT_EQ(fPackage->GetIndex(i)->IndexName(), u"Primárny kľúč");
}

// Up to 200 monikers may be open, and the next one trims them to 100. Without exceptions cookies
// 101 to 200 remain. If cookie 0 has to be kept, it takes one of the hundred places, so the rest
// are the 99 cookies from 102 to 200.
TEST_F(MonikerPackage, The201stMonikerTrimsToTheHundredNewestUnused) {
  struct TCase {
    const char* fName;
    bool fHoldFirst;
    bool fFirstIsNew;
    std::vector<Integer> fExpectedHead;  // the oldest opened cookies after the trim
  };
  for (const TCase& c : {TCase{"none held", false, false, {101, 102}}, TCase{"first held", true, false, {0, 102}},
                         TCase{"first unsaved", false, true, {0, 102}}}) {
    TOwnedPtr<TNxMonikerPackage> package(NxCreate<TNxMonikerPackage>());
    package->SetObjectSpace(fPackage->ObjectSpace());
    package->SetBusinessObjectCLSID(kItemClass);
    for (Integer i = 0; i < 201; ++i) package->Add(Format(u"A%.9d", {i}));
    // Registered before the first GetMoniker, so that the service binds the moniker of cookie 0 to
    // the unsaved object.
    if (c.fFirstIsNew) AddObject(u"A000000000")->SetState(TNxObjectState{osNew});
    // Cookie 0 is opened first and is therefore the oldest, the first candidate for the trim.
    // Whether it may go is what the three cases vary.
    TIntfPtr<INxBusinessMoniker> held = package->GetMoniker(0);
    if (!c.fHoldFirst) held = nullptr;
    for (Integer i = 1; i < 200; ++i) package->GetMoniker(i);
    // Exactly 200 open monikers are still within the limit and nothing is trimmed.
    EXPECT_EQ(package->OpenedCookies().size(), 200u) << c.fName;
    package->GetMoniker(200);
    ASSERT_EQ(package->OpenedCookies().size(), 100u) << c.fName;
    EXPECT_EQ(package->OpenedCookies()[0], c.fExpectedHead[0]) << c.fName;
    EXPECT_EQ(package->OpenedCookies()[1], c.fExpectedHead[1]) << c.fName;
    EXPECT_EQ(package->OpenedCookies().back(), 200) << c.fName;
    // Cookie 1 is released in all three cases and cookie 150 is kept in all three, so these checks
    // need no column in the table.
    EXPECT_FALSE(package->GetItem(1)->Moniker()) << c.fName;
    EXPECT_TRUE(package->GetItem(150)->Moniker()) << c.fName;
    fApp->Objects.clear();
  }
}

TEST_F(MonikerPackage, MonikersAreMadeOnceByTheServiceOrFromTheGivenObject) {
  fPackage->Add(u"A000000001");
  TIntfPtr<INxBusinessMoniker> first = fPackage->GetMoniker(0);
  // The same pointer comes back and the request log holds one id: the item keeps its moniker and
  // the service is not asked twice.
  EXPECT_EQ(fPackage->GetMoniker(0).get(), first.get());
  EXPECT_EQ(fApp->Requests, std::vector<String>{u"A000000001"});
  EXPECT_EQ(fApp->Made[u"A000000001"]->fConnects, 1);

  // A business object handed by the event makes the moniker itself.
  struct TOwnMonikerObject : public TTestBusinessObject {
    using TTestBusinessObject::TTestBusinessObject;
    // Returns a moniker without an object, which is enough to show that the package used this
    // method and not the service.
    TIntfPtr<INxBusinessMoniker> CreateMoniker() override { return AsMoniker(NewMoniker(GetOID())); }
  };
  fPackage->OnGetBusinessObject = [](const String& AOID, TIntfPtr<INxBusinessObject>& AObject) {
    AObject = TIntfPtr<INxBusinessObject>(
        static_cast<INxBusinessObject*>(NxCreate<TOwnMonikerObject>(kItemClass, AOID, nullptr)));
  };
  fPackage->Add(u"A000000002");
  EXPECT_EQ(fPackage->GetMoniker(1)->GetOID(), u"A000000002");
  // The count is still 1 from the first item, so the moniker of the second did not come from the
  // service.
  EXPECT_EQ(fApp->Requests.size(), 1u);

  // A package without object space cannot make monikers: a clear error, no crash.
  TOwnedPtr<TNxMonikerPackage> bare(NxCreate<TNxMonikerPackage>());
  bare->Add(u"A000000003");
  EXPECT_THROW(bare->GetMoniker(0), EIntfCastError);
}

// Follows one item whose keys are read from its object. PopulateKeys must swap old and new entries
// in the active index, also for an item that entered the package without keys.
TEST_F(MonikerPackage, KeysComeFromTheObjectAndFollowItsChanges) {
  AddKeys();
  TIntfPtr<TTestBusinessObject> object = AddObject(u"A000000001");
  object->SetNamedValue(u"NAME", u"Eva");
  object->SetNamedValue(u"NUM", u"12");
  fPackage->RebuildIndexes();
  fPackage->GetIndex(1);
  const Integer cookie = fPackage->Add(u"A000000001");
  // An item without stored keys reads as an empty text. Once it has keys, a number past them is
  // error 3307, as checked further down.
  EXPECT_EQ(fPackage->GetKey(cookie, 0), u"");  // no keys yet
  fPackage->PopulateKeys(cookie, false);
  EXPECT_EQ(fPackage->GetKey(cookie, 0), u"Eva");
  EXPECT_EQ(fPackage->GetKeyByName(u"num", cookie), u"12");
  EXPECT_EQ(fPackage->GetKeyByExpression(u"NAME_EXPR", cookie), u"Eva");
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Eva"), cookie);  // entered, though the item had no keys before
  object->SetNamedValue(u"NAME", u"Ema");
  fPackage->PopulateKeys(cookie, false);
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Ema"), cookie);
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Eva"), -1);

  TIntfPtr<INxBusinessMoniker> withKeys = fPackage->GetMonikerWithKeys(cookie);
  TItemMoniker* made = fApp->Made[u"A000000001"];
  EXPECT_EQ(made->fKeysDefinition.get(), fPackage->KeysDefinition().get());
  // The values are those of the second PopulateKeys, so GetMonikerWithKeys passes on what the item
  // holds now.
  EXPECT_EQ(made->fKeyValues, (std::vector<String>{u"Ema", u"12"}));

  EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetKey(cookie, 2); }), 3307);
  try {
    fPackage->GetKeyByName(u"CITY", cookie);
    ADD_FAILURE() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 3305);
    EXPECT_EQ(Utf8Of(e.Message()), "V package není klíč CITY ()");
  }
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetKeyByExpression(u"X", cookie); }), 3305);
  try {
    // This form takes a display text first and the key name second. It raises the same code 3305
    // but begins with a sentence for the user about filtering.
    fPackage->GetKeyByName(u"Mesto", u"CITY", cookie);
    ADD_FAILURE() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 3305);
    EXPECT_EQ(Utf8Of(e.Message()).rfind("Nie je možné filtrovať za \"Mesto\".", 0), 0u);
    EXPECT_NE(Utf8Of(e.Message()).find("V package není klíč CITY"), std::string::npos);
  }
}

TEST_F(MonikerPackage, ItemsThatHadNoKeysWhenAKeyIndexWasBuiltLeaveNoStaleEntries) {
  AddKeys();
  TIntfPtr<TTestBusinessObject> object = AddObject(u"A000000001");
  object->SetNamedValue(u"NAME", u"Eva");
  object->SetNamedValue(u"NUM", u"12");
  for (const char16_t* oid : {u"A000000001", u"A000000002", u"A000000003"}) fPackage->Add(String(oid));
  fPackage->RebuildIndexes();
  TNxPackageIndex* names = fPackage->GetIndex(1);  // built while no item has keys
  // The keys an index holds for one cookie.
  auto keysOf = [&](Integer ACookie) {
    // Matching by cookie and not by key also brings up an entry left under an empty or outdated
    // text.
    std::vector<String> keys;
    names->Iterate([&](String& k, NativeInt& ref, const void*, Integer) { if (ref == ACookie) keys.push_back(k); },
                   false, nullptr);
    return keys;
  };
  fPackage->PopulateKeys(0, false);
  EXPECT_EQ(keysOf(0), std::vector<String>{u"Eva"});
  // SetKey on an item without keys has to create them and enter the value in the index that is
  // already active.
  fPackage->SetKey(1, 0, u"Adam");
  EXPECT_EQ(keysOf(1), std::vector<String>{u"Adam"});
  fPackage->Delete(2);
  EXPECT_TRUE(keysOf(2).empty());  // a deleted item is found by no key
  NativeInt ref = -1;
  // No entry may stand under the empty text, although all three items had no keys when the index
  // was built. The count of 2 below is "Eva" and "Adam".
  EXPECT_FALSE(names->SeekKey(u"", ref));
  EXPECT_EQ(names->Count(), 2);
}

TEST_F(MonikerPackage, AnIdOrUniqueKeyChangedToOneTakenRaises3306AndKeepsTheOldEntry) {
  AddKeys();
  fPackage->RebuildIndexes();
  fPackage->Add({u"A000000001", u"Eva", u"1"}, 0);
  fPackage->Add({u"A000000002", u"Ján", u"2"}, 0);
  TNxPackageIndex* numbers = fPackage->GetIndex(2);  // NUM is unique
  // The id belongs to cookie 0. The refusal must come without losing the old entry, or the item
  // would be in the package and yet not be found by its id.
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->SetOID(1, u"A000000001"); }), 3306);
  EXPECT_EQ(fPackage->GetOID(1), u"A000000002");
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000002"), 1);  // still found by its id
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000001"), 0);
  // Key 1 is NUM, and "1" is held by cookie 0. Setting NAME to a value in use would be accepted,
  // since that key is not unique.
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->SetKey(1, 1, u"1"); }), 3306);
  EXPECT_EQ(fPackage->GetKey(1, 1), u"2");
  EXPECT_EQ(Seek(numbers, u"2"), 1);
  EXPECT_EQ(Seek(numbers, u"1"), 0);
  // A delete after the refusals leaves no entry of the item behind.
  fPackage->Delete(1);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000002"), -1);
  EXPECT_EQ(Seek(numbers, u"2"), -1);
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Ján"), -1);
}

TEST_F(MonikerPackage, KeysThatAUniqueIndexRefusesLeaveEveryIndexAsItWas) {
  AddKeys();
  // The new name "Zora" is free and the new number "1" is not. The name could therefore be
  // exchanged before the number is refused, and that exchange has to be undone.
  AddObject(u"A000000002")->SetNamedValue(u"NAME", u"Zora");
  fApp->Objects[u"A000000002"]->SetNamedValue(u"NUM", u"1");  // taken by the first item
  fPackage->RebuildIndexes();
  fPackage->Add({u"A000000001", u"Eva", u"1"}, 0);
  const Integer cookie = fPackage->Add({u"A000000002", u"Ján", u"2"}, 0);
  TNxPackageIndex* names = fPackage->GetIndex(1);
  TNxPackageIndex* numbers = fPackage->GetIndex(2);
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->PopulateKeys(cookie, false); }), 3306);
  EXPECT_EQ(fPackage->GetKey(cookie, 0), u"Ján");
  EXPECT_EQ(Seek(names, u"Ján"), cookie);
  EXPECT_EQ(Seek(names, u"Zora"), -1);
  EXPECT_EQ(Seek(numbers, u"2"), cookie);
  fPackage->Delete(cookie);
  // Deleting afterwards shows that nothing was left behind: each index holds the one entry of the
  // first item.
  EXPECT_EQ(names->Count(), 1);
  EXPECT_EQ(numbers->Count(), 1);
}

// Runs random operations on the package and on a simple model side by side. After each step the
// items must match the model, and each active index must hold exactly the entries the model
// implies. Operations the model expects to be refused must raise 3306 and change nothing.
TEST_F(MonikerPackage, RandomisedChangesKeepEveryActiveIndexInStepWithTheItems) {
  AddKeys();  // NAME, and NUM whose index refuses a value it holds already
  // The fixed seed repeats the same run with the same standard library. The distribution is left
  // to the library, so the steps may differ between toolchains.
  std::mt19937 rnd(8161);
  auto pick = [&](int AFrom, int ATo) { return std::uniform_int_distribution<int>(AFrom, ATo)(rnd); };
  // The items as the package should hold them: cookie to id and keys (none for an item
  // added without keys).
  struct TModelItem {
    String oid;
    std::vector<String> keys;
  };
  std::map<Integer, TModelItem> model;
  bool active[3] = {false, false, false};  // the key indexes are built on first use
  int nextId = 0;
  auto newId = [&] {
    const String oid = u"A" + Format(u"%.9d", {Integer(nextId++)});
    AddObject(oid);  // the object behind the id, for keys populated from it
    return oid;
  };
  auto randomKey = [&](Integer AKey) {
    // Four names and six numbers are few on purpose: equal keys and refused numbers come up often
    // in 1500 steps.
    return AKey == 0 ? String(1, char16_t(u'a' + pick(0, 3))) : IntToStr(pick(0, 5));
  };
  // Whether the active index of key 1 holds the value for another item than ACookie.
  auto numberTaken = [&](const String& AValue, Integer ACookie) {
    // A number is refused only while its index is filled. Before that, equal numbers may enter the
    // package, and they stay there when the index is built later.
    if (!fPackage->Indexed() || !active[2]) return false;
    for (const auto& [cookie, item] : model)
      if (cookie != ACookie && item.keys.size() > 1 && item.keys[1] == AValue) return true;
    return false;
  };
  using TEntries = std::vector<std::pair<String, NativeInt>>;
  auto entriesOf = [](TNxPackageIndex* AIndex) {
    TEntries r;
    AIndex->Iterate([&](String& k, NativeInt& ref, const void*, Integer) { r.emplace_back(k, ref); }, false, nullptr);
    // Sorted by key and cookie because the order among equal keys is not under test here.
    std::sort(r.begin(), r.end());
    return r;
  };
  auto validCookie = [&] {
    // Needs a model that is not empty; the branches that call it check this first.
    auto it = model.begin();
    std::advance(it, pick(0, int(model.size()) - 1));
    return it->first;
  };
  for (int step = 0; step < 1500; ++step) {
    const int op = pick(0, 9);
    if (op <= 2) {
      const String oid = newId();
      if (op == 0) {
        model[fPackage->Add(oid)] = {oid, {}};
      } else {
        const std::vector<String> keys{randomKey(0), randomKey(1)};
        if (numberTaken(keys[1], -1)) {
          // The refused add may use up a slot, which does no harm here because the model stores
          // only cookies the package returned.
          EXPECT_EQ(ErrorCodeOf([&] { fPackage->Add({oid, keys[0], keys[1]}, 0); }), 3306) << "step " << step;
        } else {
          model[fPackage->Add({oid, keys[0], keys[1]}, 0)] = {oid, keys};
        }
      }
    } else if (op == 3 && !model.empty()) {
      const Integer cookie = validCookie();
      fPackage->Delete(cookie);
      model.erase(cookie);
    } else if (op == 4 && !model.empty()) {
      const Integer cookie = validCookie();
      const Integer k = Integer(pick(0, 1));
      const String value = randomKey(k);
      std::vector<String>& keys = model[cookie].keys;
      // Setting a key to the value it already has is no change, so it must pass even when an index
      // built over equal numbers holds that value for another item too.
      const bool same = Integer(keys.size()) > k && keys[size_t(k)] == value;
      if (!same && k == 1 && numberTaken(value, cookie)) {
        EXPECT_EQ(ErrorCodeOf([&] { fPackage->SetKey(cookie, k, value); }), 3306) << "step " << step;
      } else {
        fPackage->SetKey(cookie, k, value);
        // Setting key 1 on an item without keys creates key 0 as an empty text, and the index of
        // key 0 must then contain that empty entry.
        if (Integer(keys.size()) <= k) keys.resize(size_t(k) + 1);
        keys[size_t(k)] = value;
      }
    } else if (op == 5 && !model.empty()) {
      const Integer cookie = validCookie();
      const Integer other = validCookie();
      if (other != cookie && pick(0, 2) == 0) {  // an id another item has
        // The id index is what finds a taken id, so without indexes the change is not tried. It
        // would put the same id into the model twice.
        if (fPackage->Indexed()) {
          EXPECT_EQ(ErrorCodeOf([&] { fPackage->SetOID(cookie, model[other].oid); }), 3306) << "step " << step;
        }
      } else {
        const String oid = newId();
        fPackage->SetOID(cookie, oid);
        model[cookie].oid = oid;
      }
    } else if (op == 6 && fPackage->Indexed()) {
      const Integer k = Integer(pick(1, 2));
      fPackage->GetIndex(k);
      active[k] = true;
    } else if (op == 7) {
      fPackage->RebuildIndexes();
      // A rebuild leaves the key indexes to be filled on the next request, so the model marks them
      // inactive and stops expecting refusals from them.
      active[1] = active[2] = false;
    } else if (op == 8 && pick(0, 9) == 0) {
      fPackage->Clear();
      model.clear();
      active[1] = active[2] = false;
    } else if (op == 9 && !model.empty()) {  // the keys come from the object
      const Integer cookie = validCookie();
      const std::vector<String> keys{randomKey(0), randomKey(1)};
      TTestBusinessObject* object = fApp->Objects[model[cookie].oid].get();
      object->SetNamedValue(u"NAME", keys[0]);
      object->SetNamedValue(u"NUM", keys[1]);
      const std::vector<String>& had = model[cookie].keys;
      // A number that stays the same is not refused, even if another item shares it; only a change
      // to a taken number is.
      if (numberTaken(keys[1], cookie) && (had.size() < 2 || had[1] != keys[1])) {
        EXPECT_EQ(ErrorCodeOf([&] { fPackage->PopulateKeys(cookie, false); }), 3306) << "step " << step;
      } else {
        fPackage->PopulateKeys(cookie, false);
        model[cookie].keys = keys;
      }
    }
    ASSERT_EQ(fPackage->UsedItemCount(), Integer(model.size()));
    for (const auto& [cookie, item] : model) {
      ASSERT_EQ(fPackage->GetOID(cookie), item.oid);
      for (size_t k = 0; k < item.keys.size(); ++k) ASSERT_EQ(fPackage->GetKey(cookie, Integer(k)), item.keys[k]);
    }
    // GetIndex would raise 3303 without indexes, so the comparison of entries is skipped until the
    // next rebuild.
    if (!fPackage->Indexed()) continue;
    TEntries expected[3];
    for (const auto& [cookie, item] : model) {
      expected[0].emplace_back(item.oid, cookie);
      // The entry for key k goes to index k + 1, because index 0 holds the ids. An item without
      // keys adds nothing to the key indexes.
      for (size_t k = 0; k < item.keys.size(); ++k) expected[k + 1].emplace_back(item.keys[k], cookie);
    }
    for (Integer i = 0; i < 3; ++i) {
      // A key index is looked at only while it is active: asking for it builds it.
      if (i > 0 && !active[i]) continue;
      std::sort(expected[i].begin(), expected[i].end());
      ASSERT_EQ(entriesOf(fPackage->GetIndex(i)), expected[i]) << "index " << i << " step " << step;
    }
  }
}

TEST_F(MonikerPackage, DeletingFromAUniqueKeyIndexBuiltOverEqualKeysTakesTheItemsOwnEntry) {
  AddKeys();
  fPackage->RebuildIndexes();
  // NUM is unique, but its index is built only now, over items that share a value.
  for (const char16_t* oid : {u"A000000001", u"A000000002", u"A000000003", u"A000000004"})
    fPackage->Add({String(oid), u"Eva", u"1"}, 0);
  // Filling a unique index does not refuse equal values that are already in the package, so all
  // four items enter it under "1".
  TNxPackageIndex* numbers = fPackage->GetIndex(2);
  auto refs = [&] {
    std::vector<NativeInt> r;
    numbers->Iterate([&](String&, NativeInt& ref, const void*, Integer) { r.push_back(ref); }, false, nullptr);
    std::sort(r.begin(), r.end());
    return r;
  };
  ASSERT_EQ(refs(), (std::vector<NativeInt>{0, 1, 2, 3}));
  // Key "1" matches four entries, so the delete has to pick the one with cookie 2. Removing the
  // first match instead would drop another item from the index and leave a dead cookie in it.
  fPackage->Delete(2);
  EXPECT_EQ(refs(), (std::vector<NativeInt>{0, 1, 3}));
  fPackage->Delete(0);
  EXPECT_EQ(refs(), (std::vector<NativeInt>{1, 3}));
  fPackage->Delete(3);
  EXPECT_EQ(refs(), (std::vector<NativeInt>{1}));
}

TEST_F(MonikerPackage, ARefusedKeyPutsBackAnEarlierKeyThatABuildLetInTwice) {
  fPackage->KeysDefinition()->GetKeyDescriptions()->Add(Key(u"CODE", u"Kód", ktString, true));
  fPackage->KeysDefinition()->GetKeyDescriptions()->Add(Key(u"NUM", u"Číslo", ktInteger, true));
  // The code "b" is free and the number "3" belongs to the third item, so the update gets past the
  // first unique index and fails at the second.
  AddObject(u"A000000002")->SetNamedValue(u"CODE", u"b");
  fApp->Objects[u"A000000002"]->SetNamedValue(u"NUM", u"3");  // taken by the third item
  fPackage->RebuildIndexes();
  fPackage->Add({u"A000000001", u"a", u"1"}, 0);
  const Integer cookie = fPackage->Add({u"A000000002", u"a", u"2"}, 0);  // the same code
  fPackage->Add({u"A000000003", u"c", u"3"}, 0);
  TNxPackageIndex* codes = fPackage->GetIndex(1);  // built over both "a"
  fPackage->GetIndex(2);
  // The way back is the hard part: "a" must return for this cookie although cookie 0 also holds
  // "a". Put back through the ordinary duplicate check it would be refused and the entry would be
  // lost.
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->PopulateKeys(cookie, false); }), 3306);
  std::vector<std::pair<String, NativeInt>> entries;
  codes->Iterate([&](String& k, NativeInt& ref, const void*, Integer) { entries.emplace_back(k, ref); }, false,
                 nullptr);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::pair<String, NativeInt>>{{u"a", 0}, {u"a", cookie}, {u"c", 2}}));
  EXPECT_EQ(fPackage->GetKey(cookie, 0), u"a");
}

TEST_F(MonikerPackage, AnAddedMonikerBringsItsKeysAndAFailedOneLeavesNothing) {
  AddKeys();
  fPackage->RebuildIndexes();
  fPackage->GetIndex(1);
  TIntfPtr<TTestBusinessObject> object = AddObject(u"A000000001");
  object->SetNamedValue(u"NAME", u"Eva");
  // Adding a moniker reads the keys from its object at once, without a PopulateKeys call, and
  // counts the cookie as opened.
  const Integer cookie = fPackage->Add(AsMoniker(NewMoniker(u"A000000001", object)));
  EXPECT_EQ(fPackage->GetKey(cookie, 0), u"Eva");
  EXPECT_EQ(fPackage->OpenedCookies(), std::vector<Integer>{cookie});
  // A moniker without object cannot give keys: the add is taken back whole.
  EXPECT_THROW(fPackage->Add(AsMoniker(NewMoniker(u"A000000002"))), EIntfCastError);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000002"), -1);
  EXPECT_EQ(fPackage->OpenedCookies(), std::vector<Integer>{cookie});
  EXPECT_EQ(fPackage->UsedItemCount(), 1);
}

TEST_F(MonikerPackage, ACloneHasConsecutiveCookiesAndItsOwnIndexes) {
  AddKeys();
  fPackage->SetMaxMonikers(7);
  for (const char16_t* oid : {u"A000000001", u"A000000002", u"A000000003"}) fPackage->Add({String(oid), u"n", u"1"}, 0);
  // The package now has the live cookies 0 and 2. The clone numbers them 0 and 1, so cookies of
  // one package must not be used in the other.
  fPackage->Delete(1);
  fPackage->RebuildIndexes();
  TOwnedPtr<TNxMonikerPackage> clone(fPackage->Clone());
  EXPECT_EQ(clone->Count(), 2);
  EXPECT_EQ(clone->GetOID(1), u"A000000003");
  EXPECT_EQ(clone->GetKey(1, 0), u"n");
  EXPECT_TRUE(clone->Indexed());
  EXPECT_EQ(Seek(clone->GetIndex(0), u"A000000003"), 1);
  EXPECT_EQ(clone->MaxMonikers(), 7);
  // The keys definition is the same object in both packages, not a copy, so a change to it shows
  // in both.
  EXPECT_EQ(clone->KeysDefinition().get(), fPackage->KeysDefinition().get());
}

// What a key index build shows and tells the profiler; the index objects through
// rebuilds and clears; the checks of the lookups by name and key number.
TEST_F(MonikerPackage, IndexBuildTextsProfilerAndIndexObjects) {
  AddKeys();
  fPackage->SetDescription(u"D");
  auto* wait = new TRecordingWaitWin;
  TIntfPtr<INxWaitWinObject> waitWin(wait);
  fPackage->SetWaitWin(waitWin);
  std::vector<std::string> profiler;
  fPackage->OnProfilerEnterProc = [&](const String& AName) { profiler.push_back("enter " + Utf8Of(AName)); };
  fPackage->OnProfilerExitProc = [&](const String& AName) { profiler.push_back("exit " + Utf8Of(AName)); };
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->IndexByName(u"NAME"); }), 3303);
  EXPECT_EQ(ErrorCodeOf([&] { fPackage->GetIndexByKeyIndex(0); }), 3303);
  fPackage->Add({u"A000000001", u"Eva", u"1"}, 0);
  fPackage->Add({u"A000000002", u"Adam", u"2"}, 0);
  fPackage->RebuildIndexes();
  // The rebuild has already reported the id index. The logs are emptied so that the lists below
  // hold the NAME index alone.
  wait->Calls.clear();
  profiler.clear();
  fPackage->GetIndex(1);
  // The sort window opens inside the one for reading, so both stops come at the end. The text with
  // the count 2 is the final report after the last item.
  EXPECT_EQ(wait->Calls, (std::vector<std::string>{"start Balíček - D | Načítanie dát kľúča - Meno...",
                                                   "text Načítanie dát kľúča - Meno - 2",
                                                   "start Balíček - D | Triedim kľúč - Meno", "stop", "stop"}));
  EXPECT_EQ(profiler, (std::vector<std::string>{"enter Index_DoEndBuild", "exit Index_DoEndBuild"}));
  // With indexes present an unknown name is an assertion, not the error 3303 that was raised
  // before the rebuild.
  EXPECT_THROW(fPackage->IndexByName(u"NOPE"), EAssertionFailed);
  wait->Calls.clear();
  fPackage->WaitWinStart(u"%d z %s", {7, u"x"});
  fPackage->WaitWinChangeText(u"%d", {8});
  fPackage->WaitWinStop();
  EXPECT_EQ(wait->Calls, (std::vector<std::string>{"start Balíček - D | 7 z x", "text 8", "stop"}));

  // The structure of a clone: no description, events or wait window of this one.
  fPackage->SetMinMonikers(5);
  TOwnedPtr<TNxMonikerPackage> empty(fPackage->CloneStructure());
  EXPECT_EQ(empty->Count(), 0);
  EXPECT_EQ(empty->MinMonikers(), 5);
  EXPECT_EQ(empty->Description(), u"");
  EXPECT_FALSE(empty->OnProfilerEnterProc);
  EXPECT_NE(empty->WaitWin().get(), waitWin.get());

  // A key gone from the definition takes its index with it at the next rebuild; a clear
  // of a package that is not indexed frees every index object.
  TNxBusinessKeyDescRecord name = fPackage->KeysDefinition()->GetKeyDescriptions()->GetItem(0);
  fPackage->KeysDefinition()->GetKeyDescriptions()->Clear();
  fPackage->KeysDefinition()->GetKeyDescriptions()->Add(name);
  fPackage->RebuildIndexes();
  // The id index and the one for NAME are left; the index of NUM is gone.
  EXPECT_EQ(fPackage->IndexCount(), 2);
  fPackage->DeactivateIndexes();
  fPackage->Clear();
  EXPECT_EQ(fPackage->IndexCount(), 0);
}

TEST_F(MonikerPackage, AnIndexBuildReportsEveryHundredThousandthItem) {
  auto* wait = new TRecordingWaitWin;
  TIntfPtr<INxWaitWinObject> waitWin(wait);
  fPackage->SetWaitWin(waitWin);
  // One item more than 100000, so the report at the round number and the closing report with the
  // total appear as two separate texts.
  for (Integer i = 0; i < 100001; ++i) fPackage->Add(IntToStr(i));
  fPackage->RebuildIndexes();
  EXPECT_EQ(wait->Calls, (std::vector<std::string>{"start Balíček -  | Načítanie dát kľúča - Primárny kľúč...",
                                                   "text Načítanie dát kľúča - Primárny kľúč - 100000",
                                                   "text Načítanie dát kľúča - Primárny kľúč - 100001",
                                                   "start Balíček -  | Triedim kľúč - Primárny kľúč", "stop",
                                                   "stop"}));
}

// Added monikers are never trimmed on the way in; an id change drops the item's moniker;
// an unsaved object keeps its moniker through a trim; a moniker with keys gets the
// definition and the item's values; a rejected item leaves no index entry; the lookups by
// expression and the filter form name what is missing.
TEST_F(MonikerPackage, MonikersKeysAndRejectedItems) {
  AddKeys();
  fPackage->SetMaxMonikers(2);
  fPackage->SetMinMonikers(1);
  std::vector<nx_test::TTestBusinessMoniker*> made;
  for (Integer i = 0; i < 4; ++i) {
    TIntfPtr<TTestBusinessObject> object = AddObject(Format(u"A%.9d", {i}));
    object->SetNamedValue(u"NAME", u"n" + IntToStr(i));
    object->SetNamedValue(u"NUM", IntToStr(i));
    // The package owns the moniker after the add. The raw pointers in made may be followed only
    // while the item still keeps it.
    made.push_back(NxCreate<nx_test::TTestBusinessMoniker>(object));
    fPackage->Add(TIntfPtr<INxBusinessMoniker>(static_cast<INxBusinessMoniker*>(made.back())));
  }
  // Four monikers are open although the maximum is 2, so adding does not trim.
  EXPECT_EQ(fPackage->OpenedCookies(), (std::vector<Integer>{0, 1, 2, 3}));
  fPackage->SetOID(1, u"B000000001");
  EXPECT_FALSE(fPackage->GetItem(1)->Moniker());
  // The moniker belonged to the old id, so it is dropped and its cookie leaves the list. The other
  // cookies keep their order.
  EXPECT_EQ(fPackage->OpenedCookies(), (std::vector<Integer>{0, 2, 3}));
  fPackage->SetOID(2, u"A000000002");  // the same id: nothing changes
  EXPECT_TRUE(fPackage->GetItem(2)->Moniker());

  TIntfPtr<INxBusinessMoniker> withKeys = fPackage->GetMonikerWithKeys(2);
  EXPECT_EQ(made[2]->fKeysDefinition.get(), fPackage->KeysDefinition().get());
  EXPECT_EQ(made[2]->fKeyValues, (std::vector<String>{u"n2", u"2"}));
  // Lets go of the extra reference; otherwise the moniker of cookie 2 would count as in use and
  // survive the trim below.
  withKeys = nullptr;
  fApp->Objects[u"A000000000"]->SetState(TNxObjectState{osUpdated});
  fPackage->ReleaseUnusedMonikers();
  // The minimum is 1, and the unsaved object of cookie 0 takes that place. Cookie 3 is newer but
  // unused, so it is released.
  EXPECT_EQ(fPackage->OpenedCookies(), (std::vector<Integer>{0}));

  const std::string missing = Utf8Of(nx_test::MessageOf<NxError>([&] { fPackage->GetKeyByExpression(u"FOO", 0); }));
  EXPECT_EQ(missing.rfind("V package není klíč Expression=FOO (", 0), 0u) << missing;
  EXPECT_EQ(fPackage->GetKeyByExpression(u"num_expr", 3), u"3");
  try {
    fPackage->GetKeyByName(u"Filter", u"NOPE", 0);
    ADD_FAILURE() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 3305);
    EXPECT_EQ(e.Severity(), esFatal);
    EXPECT_EQ(Utf8Of(e.Message()).rfind("Nie je možné filtrovať za \"Filter\". Pokiaľ ide o filtrovanie za def. položku, "
                                        "je možné, že nemáte pre tento kľúč aktivované načítanie dát. To je možné zapnúť v "
                                        "agende Definovateľné položky tlačidlom \"Načítať dáta\". V package není klíč NOPE (",
                                        0),
              0u)
        << Utf8Of(e.Message());
  }

  TOwnedPtr<TNxMonikerPackage> clone(fPackage->Clone());
  EXPECT_FALSE(clone->Indexed());
  // A clone starts without monikers, even for an item whose original has one open, while the keys
  // are copied.
  EXPECT_FALSE(clone->GetItem(0)->Moniker());
  EXPECT_EQ(clone->GetKey(3, 0), u"n3");

  fPackage->RebuildIndexes();
  fPackage->GetIndex(1);
  fPackage->OnFilterItem = [](TNxPackageItem* AItem, bool& Accept) { Accept = AItem->OID() != u"X000000001"; };
  // The id stands at position 1 here, so the filter sees "X000000001" as the id and "Nora" as the
  // first key.
  EXPECT_FALSE(fPackage->IsValidCookie(fPackage->Add({u"Nora", u"X000000001", u"9"}, 1)));
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"X000000001"), -1);
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Nora"), -1);
  // Values beyond the keys of the definition are kept with the item.
  const Integer extra = fPackage->Add({u"C000000001", u"Ida", u"5", u"more"}, 0);
  // NAME and NUM are keys 0 and 1, so the extra value can be read as key 2 although no index
  // exists for it.
  EXPECT_EQ(fPackage->GetKey(extra, 2), u"more");
  EXPECT_EQ(Seek(fPackage->GetIndex(1), u"Ida"), extra);
}

// Parameters and entity values give their values as texts in order: the id at its position, the
// others the keys, entered into the active key indexes.
TEST_F(MonikerPackage, ParametersAndEntityValuesAddTheIdAndTheKeysInOrder) {
  AddKeys();
  fPackage->RebuildIndexes();
  fPackage->GetIndex(2);
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  params->GetOrCreateParam(dtString, u"NAME")->SetAsString(u"Zora");
  params->GetOrCreateParam(dtString, u"ID")->SetAsString(u"P000000001");
  params->GetOrCreateParam(dtInteger, u"NUM")->SetAsInteger(12);
  // Position 1 is the ID parameter, so the parameters around it, NAME and NUM, become keys 0 and
  // 1.
  const Integer cookie = fPackage->Add(params.get(), 1);
  EXPECT_EQ(fPackage->GetOID(cookie), u"P000000001");
  EXPECT_EQ(fPackage->GetKey(cookie, 0), u"Zora");
  EXPECT_EQ(fPackage->GetKey(cookie, 1), u"12");
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"P000000001"), cookie);
  // The integer parameter arrives in the index as the text "12", the same form that GetKey
  // returns.
  EXPECT_EQ(Seek(fPackage->GetIndex(2), u"12"), cookie);

  // Entity values: one text per field of the current row, the id at the "ID" field.
  auto buffer = TRc<TNxRowBuffer>::New(NxCreate<TNxRowBuffer>());
  TNxRowBufferStructure* structure = buffer->Get()->Structure();
  structure->BeginUpdate();
  structure->AddNewField()->Init(u"NAME", dtString, 10);
  structure->CalculateRecordSize();
  structure->AddNewField()->Init(u"ID", dtString, 10);
  structure->CalculateRecordSize();
  structure->AddNewField()->Init(u"NUM", dtInteger, 0);
  structure->CalculateRecordSize();
  structure->EndUpdate();
  // The fields are addressed in the order they were added above: 0 is NAME, 1 is ID and 2 is NUM.
  buffer->Get()->SetStrData(0, u"Ida");
  buffer->Get()->SetStrData(1, u"P000000002");
  buffer->Get()->SetIntData(2, Integer(-7));
  const Integer fromEntity =
      fPackage->Add(TIntfPtr<IEntityValues>(TEntityValues::Create(buffer, nullptr, TVec<TEntityValuesField>()).get()));
  // No position is passed for entity values; the id is found by the field name, here in the middle
  // of the row.
  EXPECT_EQ(fPackage->GetOID(fromEntity), u"P000000002");
  EXPECT_EQ(fPackage->GetKey(fromEntity, 0), u"Ida");
  EXPECT_EQ(fPackage->GetKey(fromEntity, 1), u"-7");
  EXPECT_EQ(Seek(fPackage->GetIndex(2), u"-7"), fromEntity);
}

// ---------------------------------------------------------------------------
// The package data collection

// The custom-keys hook of a package: records the names it was handed, then adds its own.
class TCustomKeys : public TInterfaced<TInterfacedObject, INxMonikerPackageCustomKeys> {
 public:
  explicit TCustomKeys(std::vector<String> AAdded) : fAdded(std::move(AAdded)) {}
  void Add(TStrings* AKeyNames) override {
    // The names are recorded before the hook adds its own, so Seen holds just what the package
    // handed over.
    for (Integer i = 0; i < AKeyNames->Count(); ++i) Seen.push_back((*AKeyNames)[i]);
    for (const String& name : fAdded) AKeyNames->Add(name);
  }
  std::vector<String> Seen;

 private:
  std::vector<String> fAdded;
};

TEST_F(MonikerPackage, DefaultKeysComeFromTheClassTheCallerAndTheHook) {
  // The class's keys: ID (internal), CODE (default), NAME, NUM, CITY.
  const TIntfPtr<INxStructure> structure(static_cast<INxStructure*>(NxCreate<TNxStructure>()));
  const auto def = Supports<INxStructureDefinition>(structure);
  TNxBusinessKeyDescRecord id;
  // The ID key is the internal one. It matters below, where the fallback for an unknown default
  // key has to pass over it.
  id.InitializeIDKey();
  def->RegisterKey(&id);
  TNxBusinessKeyDescRecord code = Key(u"CODE", u"Kód", ktString);
  code.Flags = TNxBusinessKeyFlags{kfDefault};
  def->RegisterKey(&code);
  for (const char16_t* name : {u"NAME", u"NUM", u"CITY"}) {
    TNxBusinessKeyDescRecord key = Key(name, name, ktString);
    def->RegisterKey(&key);
  }
  fSpace->AddClass(kItemClass, Supports<INxKeysStructure>(structure));

  // One row of the table describes the three sources of names, the default key asked for, and what
  // must come out.
  struct TCase {
    const char* fName;
    std::vector<String> fDefaultKeys;
    std::vector<String> fHookAdds;
    String fDefaultKey;
    std::vector<String> fExpectedSeen;  // what the hook was handed
    std::vector<String> fExpectedKeys;  // the package's key names afterwards
    String fExpectedDefaultKey;
  };
  // In the first row the caller gives NAME and BOGUS, and the class adds ID and CODE. The hook
  // sees these four and adds city and NOPE. BOGUS and NOPE are no keys of the class and fall away,
  // and NUM joins at the end as the default key.
  const TCase cases[] = {
      {"caller, class and hook keys; unknown names dropped; default key appended",
       {u"NAME", u"BOGUS"}, {u"city", u"NOPE"}, u"NUM",
       {u"NAME", u"BOGUS", u"ID", u"CODE"}, {u"NAME", u"ID", u"CODE", u"CITY", u"NUM"}, u"NUM"},
      {"names compare ignoring case", {u"code"}, {}, u"Name",
       {u"code", u"ID"}, {u"CODE", u"ID", u"NAME"}, u"Name"},
      {"a default key that is no key of the class becomes the first non-internal key", {}, {}, u"BOGUS",
       {u"ID", u"CODE"}, {u"ID", u"CODE"}, u"CODE"},
      {"a default key already listed is not added twice", {u"NUM"}, {}, u"NUM",
       {u"NUM", u"ID", u"CODE"}, {u"NUM", u"ID", u"CODE"}, u"NUM"},
  };
  for (const TCase& c : cases) {
    TStringList defaults;
    for (const String& name : c.fDefaultKeys) defaults.Add(name);
    TIntfPtr<TCustomKeys> hook(NxCreate<TCustomKeys>(c.fHookAdds));
    // A copy is passed because the argument is changed in place when the default key is unknown:
    // BOGUS comes back as CODE.
    String defaultKey = c.fDefaultKey;
    fPackage->SetDefaultKeysDefinition(kItemClass, &defaults, defaultKey,
                                       TIntfPtr<INxMonikerPackageCustomKeys>(hook.get()));
    EXPECT_EQ(hook->Seen, c.fExpectedSeen) << c.fName;
    TStringList names;
    fPackage->KeysDefinition()->FillKeyNames(&names);
    EXPECT_EQ(nx_test::Items(names), c.fExpectedKeys) << c.fName;
    EXPECT_EQ(defaultKey, c.fExpectedDefaultKey) << c.fName;
  }

  // Only internal keys: the default key stays as it was.
  const TIntfPtr<INxStructure> internalOnly(static_cast<INxStructure*>(NxCreate<TNxStructure>()));
  // With ID as the single key there is no non-internal key to fall back on.
  Supports<INxStructureDefinition>(internalOnly)->RegisterKey(&id);
  fSpace->AddClass(kItemClass, Supports<INxKeysStructure>(internalOnly));
  String defaultKey = u"CODE";
  fPackage->SetDefaultKeysDefinition(kItemClass, nullptr, defaultKey,
                                     TIntfPtr<INxMonikerPackageCustomKeys>(NxCreate<TCustomKeys>(std::vector<String>{})));
  EXPECT_EQ(fPackage->KeysDefinition()->GetKeyDescriptions()->Count(), 1);
  EXPECT_EQ(defaultKey, u"CODE");

  // A class without keys structure is an interface error.
  fSpace->AddClass(kItemClass, nullptr);
  // Raised even though the caller passes no names of its own, because the class has to supply the
  // list of possible keys.
  EXPECT_THROW(fPackage->SetDefaultKeysDefinition(kItemClass, nullptr, defaultKey,
                                                  TIntfPtr<INxMonikerPackageCustomKeys>(
                                                      NxCreate<TCustomKeys>(std::vector<String>{}))),
               EIntfCastError);
}

// Adds a collection over a package with three items, of which the middle one is deleted. Positions
// in the collection and cookies therefore differ: position 1 shows cookie 2.
class PackageDataCollection : public MonikerPackage {
 protected:
  PackageDataCollection() {
    AddKeys();
    for (const char16_t* oid : {u"A000000001", u"A000000002", u"A000000003"})
      fPackage->Add({String(oid), String(u"n-") + oid, String(u"k") + oid}, 0);
    fPackage->Delete(1);
    fCollection->SetDataPointer(fPackage.get());
    fCollection->SetKeysDefinition(fPackage->KeysDefinition());
  }
  // Made without a dataset. The tests of the load cache and the prefetch need one and build their
  // own collection.
  TIntfPtr<TNxCustPackageDataCollection> fCollection{NxCreate<TNxCustPackageDataCollection>(nullptr)};
};

TEST_F(PackageDataCollection, ItemsReadTheirKeysFromThePackageByCookie) {
  fPackage->FillCollection(fCollection.get());
  ASSERT_EQ(fCollection->GetCount(), 2);
  TNxMonikerPackageData* item = fCollection->GetPackageItem(1);
  EXPECT_EQ(item->Cookie(), 2);
  // Searches by cookie, not by position, so the deleted cookie 1 gives nullptr although a row
  // stands at position 1.
  EXPECT_EQ(fCollection->FindDataItem(2), item);
  EXPECT_EQ(fCollection->FindDataItem(1), nullptr);
  fCollection->SetOrder(0);
  EXPECT_EQ(item->GetKey(), u"A000000003");
  // Order 0 uses the object id as key, and order n uses key n - 1, so order 2 reads NUM.
  fCollection->SetOrder(2);
  EXPECT_EQ(item->GetKey(), u"kA000000003");
  EXPECT_EQ(item->GetAdditionalKeyByName(u"NAME"), u"n-A000000003");
  EXPECT_EQ(item->GetMonikerOID(), u"A000000003");
  EXPECT_EQ(item->GetGroupKey(), u"");  // not grouped
  fCollection->SetGroupKeyName(u"NAME");
  fCollection->SetGrouped(true);
  EXPECT_EQ(item->GetGroupKey(), u"n-A000000003");
  fCollection->SetGroupKeyName(u"NONE");
  EXPECT_EQ(item->GetGroupKey(), u"");  // a failing key read gives no group
  // HasMoniker only looks and does not create. The moniker appears with GetMoniker on the next
  // line.
  EXPECT_FALSE(item->HasMoniker());
  item->GetMoniker();
  EXPECT_TRUE(item->HasMoniker());

  // A data item whose cookie names no package item.
  fCollection->SetOrder(0);
  // Cookie 1 was deleted in the fixture. Adding the row is accepted, and the error 3301 appears
  // only when the row asks the package.
  TNxMonikerPackageData* stray = fCollection->GetPackageItem(fCollection->AddCookie(1));
  EXPECT_EQ(ErrorCodeOf([&] { stray->GetKey(); }), 3301);
  EXPECT_EQ(ErrorCodeOf([&] { stray->HasMoniker(); }), 3301);
  // Without a collection an item has no key, id or moniker.
  TOwnedPtr<TNxMonikerPackageData> free(NxCreate<TNxMonikerPackageData>(0));
  EXPECT_EQ(free->GetKey(), u"");
  EXPECT_EQ(free->GetMonikerOID(), u"");
  EXPECT_FALSE(free->HasMoniker());
  EXPECT_EQ(free->GetAdditionalKey(0), u"");

  // An empty package fills an empty collection.
  fPackage->Clear();
  fPackage->FillCollection(fCollection.get());
  EXPECT_EQ(fCollection->GetCount(), 0);
}

TEST_F(PackageDataCollection, SavingANewObjectStoresItsNewIdInThePackage) {
  fPackage->RebuildIndexes();
  const Integer index = fCollection->AddCookie(0);
  TNxMonikerPackageData* item = fCollection->GetPackageItem(index);
  TIntfPtr<TTestBusinessObject> object = AddObject(u"A000000001");
  object->SetNamedValue(u"NAME", u"Nový");
  item->GetMoniker();
  // The pointer is valid here because the package keeps the moniker that GetMoniker has just made.
  TItemMoniker* moniker = fApp->Made[u"A000000001"];
  moniker->fOID = u"N000000001";  // the id the object received when saved
  item->Save();
  EXPECT_EQ(object->Calls().front(), u"Save");
  EXPECT_EQ(fPackage->GetOID(0), u"N000000001");
  // The save must carry the new id through to the index, so that the item is found under it and no
  // longer under the old one.
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"N000000001"), 0);
  EXPECT_EQ(Seek(fPackage->GetIndex(0), u"A000000001"), -1);
  EXPECT_EQ(fPackage->GetKey(0, 0), u"Nový");  // DataChanged read the keys again
}

// A dataset that keeps a load cache for its rows when asked to.
class TLoadCacheDataSet : public nx_test::TArrayDataSet, public INxDataSetLoadCache {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    // A request for the basic interface is answered with the same pointer as the cache interface,
    // so this object can be passed on as a plain interface too.
    if (iid == INxDataSetLoadCache::IID || iid == IInterface::IID) {
      *obj = static_cast<INxDataSetLoadCache*>(this);
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  // The object is not counted: the test's owning pointer decides its lifetime, and AddRef and
  // Release must not free it.
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  bool GetLoadCache() override { return LoadCache; }
  TIntfPtr<INxBusinessObjectLoadCache> GetExternalLoadCache() override {
    // The requests are counted while the cache is made once, so a test can tell a repeated
    // question from a second cache.
    ++CacheRequests;
    if (!Cache) Cache = TIntfPtr<INxBusinessObjectLoadCache>(NxCreate<TNxBusinessObjectLoadCache>());
    return Cache;
  }
  bool LoadCache = true;
  int CacheRequests = 0;
  TIntfPtr<INxBusinessObjectLoadCache> Cache;
};

TEST_F(PackageDataCollection, TheFirstMonikerOfAnItemGetsTheDatasetsLoadCache) {
  TOwnedPtr<TLoadCacheDataSet> dataset(NxCreate<TLoadCacheDataSet>());
  TIntfPtr<TNxCustPackageDataCollection> collection(NxCreate<TNxCustPackageDataCollection>(dataset.get()));
  collection->SetDataPointer(fPackage.get());
  // Looks up the last moniker made for the id the cookie has now, so after SetOID it follows the
  // new moniker.
  const auto monikerOf = [&](Integer ACookie) { return fApp->Made[fPackage->GetOID(ACookie)]; };

  // Off: no moniker is connected and the dataset makes no cache.
  dataset->LoadCache = false;
  // The row asks for its moniker while the cache is off. That uses up its one chance, as the next
  // part shows.
  TNxMonikerPackageData* off = collection->GetPackageItem(collection->AddCookie(0));
  off->GetMoniker();
  EXPECT_FALSE(monikerOf(0)->fLoadCache);
  EXPECT_EQ(dataset->CacheRequests, 0);

  // On: the first moniker of each item gets the dataset's one cache.
  dataset->LoadCache = true;
  fPackage->SetOID(0, u"B000000001");  // drops the moniker
  off->GetMoniker();
  EXPECT_FALSE(monikerOf(0)->fLoadCache);  // its first moniker was asked for already
  // A second row for the same cookie has not asked for a moniker yet, so it connects the cache to
  // the moniker the package already holds.
  TNxMonikerPackageData* first = collection->GetPackageItem(collection->AddCookie(0));
  first->GetMoniker();
  ASSERT_TRUE(monikerOf(0)->fLoadCache);
  EXPECT_EQ(monikerOf(0)->fLoadCache.get(), dataset->Cache.get());
  first->GetMoniker();
  // The second GetMoniker of this row does not ask the dataset again.
  EXPECT_EQ(dataset->CacheRequests, 1);

  // A moniker with a cache of its own keeps it; one that takes no cache is left alone.
  fPackage->GetMoniker(2);
  const TIntfPtr<INxBusinessObjectLoadCache> own(NxCreate<TNxBusinessObjectLoadCache>());
  // Set by hand before the row asks for the moniker, to show that an existing cache is not
  // replaced.
  monikerOf(2)->fLoadCache = own;
  collection->GetPackageItem(collection->AddCookie(2))->GetMoniker();
  EXPECT_EQ(monikerOf(2)->fLoadCache.get(), own.get());
  // The new id discards the moniker with its own cache. The next GetMoniker makes a fresh one, on
  // which the flag is then switched off.
  fPackage->SetOID(2, u"A000000004");
  fPackage->GetMoniker(2);
  monikerOf(2)->fTakesLoadCache = false;
  collection->GetPackageItem(collection->AddCookie(2))->GetMoniker();
  EXPECT_FALSE(monikerOf(2)->fLoadCache);
  EXPECT_EQ(dataset->CacheRequests, 1);

  // A collection without dataset connects nothing.
  fPackage->SetOID(2, u"A000000005");
  fCollection->AddCookie(2);
  fCollection->GetPackageItem(0)->GetMoniker();
  EXPECT_FALSE(monikerOf(2)->fLoadCache);
}

// The dataset of the prefetch: its object space through INxObjectSpaceKeeper.
class TSpaceDataSet : public nx_test::TArrayDataSet, public INxObjectSpaceKeeper {
 public:
  explicit TSpaceDataSet(TIntfPtr<INxObjectSpace> ASpace) : fSpace(std::move(ASpace)) {}
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    if (iid == INxObjectSpaceKeeper::IID || iid == IInterface::IID) {
      *obj = static_cast<INxObjectSpaceKeeper*>(this);
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  // Not counted, for the same reason as in the dataset above: the fixture owns it.
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return fSpace; }
  TIntfPtr<INxObjectSpace> fSpace;
};

// Puts the package on a loopback server over a real table, so a prefetch runs through commands and
// exchanges that can be counted. The base fixture's space is used by the dataset, and the dataset
// by the collection, so the members below must keep their order.
class PackagePrefetch : public MonikerPackage {
 protected:
  PackagePrefetch() {
    BackendEntityUnitInitialization();
    fSession->Exec(u"CREATE TABLE ITEMS (ID VARCHAR(10), NAME VARCHAR(20))");
    // The class query loads one row by its object id. An id without a row in ITEMS makes that load
    // fail, which the test of the failed load relies on.
    fSession->AddClass(kItemClass, u"SELECT ID, NAME FROM ITEMS WHERE ID = :OBJID", u"", u"", u"", u"");
    fApp->fServer = nx_backend_test::TTestContext::Make(
        TIntfPtr<nx_backend_test::TTestSession>(fSession.get()));
  }
  // N items in the package and the collection, rows for those not in AMissing.
  void Fill(Integer ACount, Integer AMissing = -1) {
    for (Integer i = 0; i < ACount; ++i) {
      const String oid = Format(u"P%.9d", {i});
      // The item with the number AMissing enters the package without a table row; the default -1
      // leaves none out.
      if (i != AMissing) fSession->Exec(u"INSERT INTO ITEMS VALUES ('" + oid + u"', 'n" + oid + u"')");
      fPackage->Add(oid);
    }
    fPackage->FillCollection(fCollection.get());
  }
  TItemMoniker* MonikerOf(Integer AIndex) {
    return fApp->Made[fPackage->GetOID(fCollection->GetPackageItem(AIndex)->Cookie())];
  }
  int BatchesSent() {
    int n = 0;
    // Adds up the batch commands over all the sessions the context has made, since the prefetch
    // may open its own.
    for (auto& s : fApp->fMade) n += int(std::count(s->fSentClasses.begin(), s->fSentClasses.end(), "TBatchCmd"));
    return n;
  }

  TIntfPtr<nx_backend_test::TSQLTestSession> fSession{new nx_backend_test::TSQLTestSession};
  TOwnedPtr<TSpaceDataSet> fDataSet{
      NxCreate<TSpaceDataSet>(TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(fSpace.get())))};
  TIntfPtr<TNxCustPackageDataCollection> fCollection{NxCreate<TNxCustPackageDataCollection>(fDataSet.get())};
  void SetUp() override { fCollection->SetDataPointer(fPackage.get()); }
};

// A page covers 60 items from the start position, here 0 to 59 of 75. All of them must arrive in
// one exchange carrying one batch, not in 60 separate loads.
TEST_F(PackagePrefetch, APageOfSixtyItemsIsOneBatchRoundTripOnTheLoopback) {
  Fill(75);
  EXPECT_TRUE(fCollection->NeedPrefetch(0, PrefetchNext));
  nx_backend_test::OnFreshThread([&] { fCollection->Prefetch(0, PrefetchNext); });
  EXPECT_EQ(fApp->Exchanges(), 1);
  EXPECT_EQ(BatchesSent(), 1);
  for (Integer i = 0; i < 60; ++i) {
    TItemMoniker* moniker = MonikerOf(i);
    // ASSERT stops the test here, because the lines below follow these pointers.
    ASSERT_TRUE(moniker && moniker->fEntityValues) << i;
    EXPECT_EQ(moniker->fEntityValues->GetObjId(), moniker->fOID) << i;
    TNxRowBuffer* row = moniker->fEntityValues->GetBuffer()->Get();
    EXPECT_EQ(row->GetStrData(row->Structure()->FindField(u"NAME")), u"n" + moniker->fOID) << i;
  }
  EXPECT_FALSE(fCollection->NeedPrefetch(0, PrefetchNext));  // values already there
  // Position 59 is the last of the page, which together with the check at 60 pins down where the
  // page ends.
  EXPECT_FALSE(fCollection->NeedPrefetch(59, PrefetchNext));
  // The item after the page has its moniker (asked by the check) but no values.
  EXPECT_TRUE(fCollection->NeedPrefetch(60, PrefetchNext));
}

TEST_F(PackagePrefetch, ALastItemAloneIsOneLoadAndAFailedLoadHandsNothingOver) {
  Fill(3, 1);
  // Position 2 is the last item, so the page holds a single load, and that one is sent without a
  // batch around it.
  nx_backend_test::OnFreshThread([&] { fCollection->Prefetch(2, PrefetchNext); });
  EXPECT_EQ(fApp->Exchanges(), 1);
  EXPECT_EQ(BatchesSent(), 0);  // one operation goes alone
  EXPECT_TRUE(MonikerOf(2)->fEntityValues);

  // This page includes item 1, which has no row. Item 0 could be loaded, but its values must not
  // be handed over either: the page succeeds as a whole or not at all.
  nx_backend_test::OnFreshThread([&] {
    EXPECT_THROW(fCollection->Prefetch(0, PrefetchNext), NxError);  // the row of item 1 is missing
  });
  EXPECT_FALSE(MonikerOf(0)->fEntityValues);
  EXPECT_FALSE(MonikerOf(1)->fEntityValues);
}

TEST_F(PackagePrefetch, AnObjectBoundMonikerNeedsNoPrefetch) {
  // Registered before Fill, so that the moniker made for the item is bound and already has its
  // data.
  AddObject(u"P000000000");
  Fill(1);
  EXPECT_FALSE(fCollection->NeedPrefetch(0, PrefetchNext));
  nx_backend_test::OnFreshThread([&] { fCollection->Prefetch(0, PrefetchNext); });
  EXPECT_EQ(fApp->Exchanges(), 0);
}

// What an item tells its sorted collection: a changed key moves it (the collection's data
// change), a changed group key alone or nothing changed does not; a new cookie is a new
// key. An order below 1 keys the item by its object id.
TEST_F(PackageDataCollection, ChangedKeysAndCookiesAreToldToTheCollection) {
  TIntfPtr<TTestBusinessObject> a1 = AddObject(u"A000000001");
  // Both values equal the keys the package already holds, so the first DataChanged below finds
  // nothing new and must stay silent.
  a1->SetNamedValue(u"NAME", u"n-A000000001");
  a1->SetNamedValue(u"NUM", u"kA000000001");
  fPackage->FillCollection(fCollection.get());
  // Order 1 sorts by NAME, the key that is changed next.
  fCollection->SetOrder(1);
  fCollection->SetSorted(true);
  TNxMonikerPackageData* item = fCollection->GetPackageItem(0);
  ASSERT_EQ(item->Cookie(), 0);
  item->GetMoniker();
  int changes = 0;
  fCollection->SetOnDataChange([&](TObject*) { ++changes; });
  item->DataChanged();
  EXPECT_EQ(changes, 0);
  a1->SetNamedValue(u"NAME", u"zzz");
  item->DataChanged();
  EXPECT_EQ(changes, 1);
  // "zzz" sorts behind "n-A000000003", so the row moves from position 0 to position 1.
  EXPECT_EQ(fCollection->GetItem(1), item);
  EXPECT_EQ(item->GetKey(), u"zzz");
  fCollection->SetGroupKeyName(u"NUM");
  fCollection->SetGrouped(true);
  changes = 0;
  a1->SetNamedValue(u"NUM", u"k2");
  item->DataChanged();
  // NUM is only the group key here and the order is by NAME, so the new value is stored but the
  // row stays where it is.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(item->GetGroupKey(), u"k2");
  changes = 0;
  // The row has cookie 0 already, so this must not be reported as a change.
  item->SetCookie(0);
  EXPECT_EQ(changes, 0);
  item->SetCookie(2);
  EXPECT_EQ(changes, 1);
  // Any order below 1 uses the id, as order 0 does, so the key turns from the name into
  // "A000000003", the id of the new cookie 2.
  fCollection->SetOrder(-1);
  EXPECT_EQ(item->GetKey(), u"A000000003");
  EXPECT_EQ(item->GetAdditionalKey(0), u"n-A000000003");
  EXPECT_EQ(item->GetAdditionalKeyByExpression(u"NAME_EXPR"), u"n-A000000003");
}

// ---------------------------------------------------------------------------
// Standalone moniker items

TEST(MonikerStandaloneData, KeysComeFromTheMonikersKeyHolder) {
  TIntfPtr<TItemMoniker> moniker = NewMoniker(u"S000000001");
  moniker->fKeysDefinition = CfxKeysDefinitionFactory::New();
  moniker->fKeysDefinition->GetKeyDescriptions()->Add(Key(u"NAME", u"Meno", ktString));
  moniker->fKeysDefinition->GetKeyDescriptions()->Add(Key(u"CITY", u"Mesto", ktString));
  moniker->fKeyValues = {u"Eva", u"Nitra"};

  TIntfPtr<TNxDataCollection> collection = nx_test::NewCollection();
  collection->SetKeysDefinition(moniker->fKeysDefinition);
  auto* item = NxCreate<TNxMonikerStandaloneData>(AsMoniker(moniker));
  // The order comes from the collection, so without one the row cannot tell which key is meant and
  // answers with an empty text.
  EXPECT_EQ(item->GetKey(), u"");  // no collection yet
  collection->AddItem(item);
  collection->SetOrder(0);
  EXPECT_EQ(item->GetKey(), u"S000000001");
  collection->SetOrder(2);
  // Order 2 is key 1, the CITY value; order 0 above gave the id.
  EXPECT_EQ(item->GetKey(), u"Nitra");
  EXPECT_EQ(item->GetAdditionalKeyByName(u"name"), u"Eva");
  EXPECT_EQ(item->GetAdditionalKeyByExpression(u"CITY_EXPR"), u"Nitra");
  // An unknown expression gives an empty text here, where the package raises 3305.
  EXPECT_EQ(item->GetAdditionalKeyByExpression(u"NONE"), u"");
  EXPECT_EQ(item->GetGroupKey(), u"");
  collection->SetGroupKeyName(u"NAME");
  collection->SetGrouped(true);
  EXPECT_EQ(item->GetGroupKey(), u"Eva");
  EXPECT_TRUE(item->HasMoniker());
  EXPECT_EQ(item->GetMonikerOID(), u"S000000001");

  // A moniker without key holder: no key by expression, an interface error by number.
  collection->SetGrouped(false);
  TIntfPtr<TItemMoniker> plain = NewMoniker(u"S000000002");
  // Makes the moniker deny the keys interface, which splits the two lookups below: by expression
  // it is tolerated, by number it raises.
  plain->fKeyHolder = false;
  item->SetMoniker(AsMoniker(plain));
  EXPECT_EQ(item->GetAdditionalKeyByExpression(u"CITY_EXPR"), u"");
  EXPECT_THROW(item->GetAdditionalKey(0), EIntfCastError);

  // Without a moniker: no moniker, and its id is a clear error.
  item->SetMoniker(nullptr);
  EXPECT_FALSE(item->HasMoniker());
  EXPECT_THROW(item->GetMonikerOID(), EIntfCastError);
}

// ---------------------------------------------------------------------------
// Selecting grid rows

TEST(BookmarkListHelper, SelectUnselectToggleAndTakeOverASelection) {
  TBookmarkList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  // Bookmarks of 8 bytes that differ in the first byte, so they are three distinct entries for the
  // list.
  const TBookmark a{1, 0, 0, 0, 0, 0, 0, 0}, b{2, 0, 0, 0, 0, 0, 0, 0}, c{3, 0, 0, 0, 0, 0, 0, 0};

  // An empty bookmark changes nothing and tells nothing.
  for (const auto& op : {&TBookmarkListHelper::SelectBookmark, &TBookmarkListHelper::UnselectBookmark,
                         &TBookmarkListHelper::ToggleBookmark})
    op(list, TBookmark());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(changes, 0);

  TBookmarkListHelper::SelectBookmark(list, a);
  TBookmarkListHelper::SelectBookmark(list, a);  // held: nothing
  // The first select reports one change; the repeated one finds the bookmark in the list and must
  // not report.
  EXPECT_EQ(changes, 1);
  TBookmarkListHelper::UnselectBookmark(list, b);  // not held: nothing, no list error
  EXPECT_EQ(changes, 1);
  TBookmarkListHelper::UnselectBookmark(list, a);
  EXPECT_FALSE(list.Find(a));
  EXPECT_EQ(changes, 2);

  // Toggling twice leaves the selection as it was.
  TBookmarkListHelper::SelectBookmark(list, c);
  TBookmarkListHelper::ToggleBookmark(list, b);
  EXPECT_TRUE(list.Find(b));
  TBookmarkListHelper::ToggleBookmark(list, b);
  EXPECT_FALSE(list.Find(b));
  EXPECT_EQ(list.Count(), 1);
  // Two notices so far, then one for selecting c and one for each of the two toggles of b, which
  // makes 5.
  EXPECT_EQ(changes, 5);

  // Taking over another selection adds what is missing; one notice inside an update.
  TBookmarkList other;
  // The list holds c by now, so taking over this selection has to add a and b and leave c as a
  // single entry.
  for (const TBookmark& x : {a, b, c}) other.Add(x);
  list.BeginUpdate();
  TBookmarkListHelper::AddBookmarks(list, other);
  list.EndUpdate();
  EXPECT_EQ(list.Count(), 3);
  // Two bookmarks were added but the count rises by one, because the notices are held back until
  // EndUpdate.
  EXPECT_EQ(changes, 6);
  // Source and target are the same list here, so the helper must not change the list it is walking
  // through.
  TBookmarkListHelper::AddBookmarks(list, list);  // its own selection: nothing
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(other.Count(), 3);
}

}  // namespace
