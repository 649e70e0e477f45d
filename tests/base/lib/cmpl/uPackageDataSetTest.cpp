#include <gtest/gtest.h>

#include "base/lib/cmpl/uPackageDataSet.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestContext.h"

#include <memory>

using namespace nx_test;

namespace {

// The item world with a package of its class; each object's key values are its
// values under the key names ("Name", "Qty").
struct TPackageWorld : TItemWorld {
  TOwnedPtr<TNxMonikerPackage> Package = NxCreateOwned<TNxMonikerPackage>();
  std::vector<TIntfPtr<TTestBusinessObject>> Objects;

  TPackageWorld() {
    Package->SetBusinessObjectCLSID(kItemClass);
    Package->SetObjectSpace(SpaceIntf());
    Space->PrefillValues = {{u"QTY", u"0"}};
  }
  // A stored object put into the package; its cookie.
  Integer Put(const String& AId, const String& AName, const String& AQty) {
    TIntfPtr<TTestBusinessObject> o = Stored(AId, AName, AQty);
    o->SetNamedValue(u"Name", AName);
    o->SetNamedValue(u"Qty", AQty);
    Objects.push_back(o);
    return Package->Add(MonikerOf(o));
  }
};

// A package dataset freed with the scope.
template <class T = TNxPackageDataSet>
struct TScope {
  TOwnedPtr<T> d{NxCreate<T>(nullptr)};
  T* operator->() const { return d.get(); }
};

std::vector<String> Names(TDataSet* D) {
  std::vector<String> r;
  for (D->First(); !D->Eof(); D->Next()) r.push_back(Field(D, u"NAME"));
  return r;
}

TEST(PackageDataSet, AutoFillShowsThePackageAndRecordsBecomeOrLeaveEntries) {
  TPackageWorld w;
  w.Put(u"0000000001", u"alfa", u"1");
  w.Put(u"0000000002", u"beta", u"2");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->AutoFill = true;
  d->Open();
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"alfa", u"beta"}));

  // A new record becomes a package entry and a row of the table.
  d->Append();
  d->FieldByName(u"NAME")->SetAsString(u"gama");
  d->Post();
  EXPECT_EQ(w.Package->UsedItemCount(), 3);
  EXPECT_EQ(w.Package->GetOID(2), u"0500000001");
  EXPECT_EQ(d->CurrentObjectOID(), u"0500000001");
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000001:alfa:1", u"0000000002:beta:2", u"0500000001:gama:0"}));

  // A deleted record leaves the package and the table.
  d->First();
  d->Delete();
  EXPECT_FALSE(w.Package->IsValidCookie(0));
  EXPECT_EQ(w.Package->UsedItemCount(), 2);
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000002:beta:2", u"0500000001:gama:0"}));
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"beta", u"gama"}));

  // Reopening fills the list from the package again.
  d->Close();
  d->Open();
  EXPECT_EQ(d->RecordCount(), 2);
}

TEST(PackageDataSet, WithoutAutoFillTheCallerChoosesTheCookies) {
  TPackageWorld w;
  for (auto [id, name] : {std::pair{u"0000000001", u"alfa"}, {u"0000000002", u"beta"}, {u"0000000003", u"gama"}})
    w.Put(id, name, u"1");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->Open();
  EXPECT_EQ(d->RecordCount(), 0);
  d->Close();
  d->OnOpen = [](TNxCustomObjectDataSet* D) {
    static_cast<TNxPackageDataSet*>(D)->AddCookie(2);
    static_cast<TNxPackageDataSet*>(D)->AddCookie(0);
  };
  d->Open();
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"gama", u"alfa"}));
  // Only the list loses the cookie.
  d->DeleteCookie(2);
  d->DeleteCookie(7);  // not in the list: nothing
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"alfa"}));
  EXPECT_TRUE(w.Package->IsValidCookie(2));
  EXPECT_EQ(w.Store->Rows().size(), 3u);
}

TEST(PackageDataSet, FailedInsertOrDeleteLeavesThePackageAsItWas) {
  TPackageWorld w;
  w.Put(u"0000000001", u"alfa", u"1");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->AutoFill = true;
  d->InteractiveMode = false;
  d->Open();

  // The insert's entry goes again when its save fails.
  d->OnFinalPrefillObject = [](TNxCustomObjectDataSet*, const TIntfPtr<INxBusinessObject>& O) {
    dynamic_cast<TTestBusinessObject*>(O.get())->SaveError = 1234;
  };
  d->Append();
  d->FieldByName(u"NAME")->SetAsString(u"gama");
  EXPECT_THROW(d->Post(), EDatabaseError);
  EXPECT_EQ(w.Package->UsedItemCount(), 1);
  EXPECT_EQ(w.Package->Count(), 2);
  EXPECT_FALSE(w.Package->IsValidCookie(1));
  d->Cancel();
  EXPECT_EQ(d->RecordCount(), 1);

  // A refused delete keeps the cookie.
  w.Objects[0]->DeleteError = 1234;
  d->First();
  EXPECT_THROW(d->Delete(), EDatabaseError);
  EXPECT_TRUE(w.Package->IsValidCookie(0));
  EXPECT_EQ(d->RecordCount(), 1);
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000001:alfa:1"}));
}

// With cached updates a deleted record waits off the list; applying the delete still
// reaches its package entry and its row, cancelling brings the record back.
TEST(PackageDataSet, CachedDeleteIsAppliedThroughThePackageOrCancelled) {
  TPackageWorld w;
  w.Put(u"0000000001", u"alfa", u"1");
  w.Put(u"0000000002", u"beta", u"2");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->AutoFill = true;
  d->SetCachedUpdates(true);
  d->Open();

  d->First();
  d->Delete();
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"beta"}));
  EXPECT_TRUE(w.Package->IsValidCookie(0));
  EXPECT_EQ(w.Store->Rows().size(), 2u);
  d->ApplyUpdates();
  EXPECT_FALSE(w.Package->IsValidCookie(0));
  EXPECT_EQ(w.Package->UsedItemCount(), 1);
  EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000002:beta:2"}));
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"beta"}));

  d->First();
  d->Delete();
  EXPECT_EQ(d->RecordCount(), 0);
  d->CancelUpdates();
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"beta"}));
  EXPECT_TRUE(w.Package->IsValidCookie(1));

  // Closing applies what is pending.
  d->First();
  d->Delete();
  d->Close();
  EXPECT_EQ(w.Package->UsedItemCount(), 0);
  EXPECT_TRUE(w.Store->Rows().empty());
}

// Its own package is freed last: freeing the dataset applies a pending cached delete
// through the package first.
TEST(CompactDataSet, FreedWithAPendingCachedDeleteAppliesItFirst) {
  TItemWorld w;
  const TIntfPtr<INxObjectSpace> space = w.SpaceIntf();
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  auto b = w.Stored(u"0000000002", u"beta", u"1");
  {
    TScope<TNxCompactDataSet> d;
    d->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kItemClass));
    d->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
    d->Package()->Add(MonikerOf(a));
    d->Package()->Add(MonikerOf(b));
    d->AutoFill = true;
    d->SetCachedUpdates(true);
    d->Open();
    d->First();
    d->Delete();
    d->ApplyUpdates();
    EXPECT_EQ(w.Store->Rows(), (std::vector<String>{u"0000000002:beta:1"}));
    d->First();
    d->Delete();
    EXPECT_EQ(w.Store->Rows().size(), 1u);
  }
  EXPECT_TRUE(w.Store->Rows().empty());
}

TEST(PackageDataSet, SeekIDThroughTheIndexOrTheSortedList) {
  TPackageWorld w;
  for (auto [id, name] : {std::pair{u"0000000001", u"alfa"}, {u"0000000002", u"beta"}, {u"0000000003", u"gama"}})
    w.Put(id, name, u"1");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->OnOpen = [](TNxCustomObjectDataSet* D) {
    static_cast<TNxPackageDataSet*>(D)->AddCookie(0);
    static_cast<TNxPackageDataSet*>(D)->AddCookie(2);
  };
  d->Open();

  // Not indexed: the list is scanned.
  EXPECT_TRUE(d->SeekID(u"0000000003"));
  EXPECT_EQ(d->CurrentObjectOID(), u"0000000003");

  w.Package->RebuildIndexes();
  d->First();
  // Known to the index, but its cookie is not in the list: False, no move.
  EXPECT_FALSE(d->SeekID(u"0000000002"));
  EXPECT_EQ(d->CurrentObjectOID(), u"0000000001");
  EXPECT_TRUE(d->SeekID(u"0000000003"));
  EXPECT_EQ(d->CurrentObjectOID(), u"0000000003");

  // An id the index does not hold (the item changed behind it) is found only through
  // the list sorted by id, which the seek uses even though the package is indexed.
  w.Package->GetItem(0)->SetOID(u"0000000009");
  EXPECT_FALSE(d->SeekID(u"0000000009"));
  d->Collection()->SetOrder(0);
  d->Collection()->SetSorted(true);
  d->Refresh();
  EXPECT_TRUE(d->SeekID(u"0000000009"));
  EXPECT_EQ(d->Collection()->IndexOf(d->CurrentItem()), 1);
}

TEST(PackageDataSet, RowsLoadThroughTheDatasetsLoadCacheWhenItKeepsOne) {
  for (const bool loadCache : {false, true}) {
    TPackageWorld w;
    w.Put(u"0000000001", u"alfa", u"1");
    w.Put(u"0000000002", u"beta", u"2");
    TScope<> d;
    d->SetPackage(w.Package.get());
    d->AutoFill = true;
    d->SetLoadCache(loadCache);
    d->Open();
    EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"alfa", u"beta"}));
    for (Integer cookie : {0, 1}) {
      const TIntfPtr<INxExternalLoadCache> moniker = Supports<INxExternalLoadCache>(w.Package->GetMoniker(cookie));
      ASSERT_TRUE(moniker);
      if (loadCache)
        EXPECT_EQ(moniker->GetExternalLoadCache().get(), d->ExternalLoadCache().get()) << cookie;
      else
        EXPECT_FALSE(moniker->GetExternalLoadCache()) << cookie;
    }
  }
}

TEST(PackageDataSet, PackageClassAndKeysOnlyWhileClosed) {
  TPackageWorld w;
  TScope<> d;
  EXPECT_EQ(MessageOf<ENxDatabaseError>([&] { d->Package(); }), u"Package doesn't set.");
  d->SetPackage(w.Package.get());
  d->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kItemClass));
  EXPECT_EQ(w.Package->BusinessObjectCLSID(), kItemClass);
  TStringList names;
  names.Add(u"Qty");
  d->SetKeysDefinitionValue(CfxKeysDefinitionFactory::New(kItemClass, &names, w.SpaceIntf()));
  ASSERT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->Count(), 1);
  EXPECT_EQ(d->KeysDefinition(), w.Package->KeysDefinition());
  d->Open();
  EXPECT_EQ(d->Collection()->GetKeysDefinition(), w.Package->KeysDefinition());
  EXPECT_THROW(d->SetPackage(nullptr), EDatabaseError);
  EXPECT_THROW(d->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(TGUID())), EDatabaseError);
  EXPECT_THROW(d->SetKeysDefinitionValue(nullptr), EDatabaseError);
  TIntfPtr<INxPackageDatasetInternals> internals = Supports<INxPackageDatasetInternals>(
      TIntfPtr<IInterface>(static_cast<INxPackageDatasetInternals*>(d.d.get())));
  ASSERT_TRUE(internals);
  EXPECT_EQ(internals->GetPackage(), w.Package.get());
  EXPECT_GT(internals->GetBufferCount(), 0);
}

class TRollFilters : public TInterfaced<TNxInterfacedObject, INxRollFilters, INxDisposable> {
 public:
  explicit TRollFilters(int* ADisposed) : fDisposed(ADisposed) {}
  void SetOnGetObjectSpace(const TNxOnGetObjectSpaceEvent& AValue) override { Event = AValue; }
  void Dispose() override { ++*fDisposed; }
  TNxOnGetObjectSpaceEvent Event;

 private:
  int* fDisposed;
};

TEST(PackageDataSet, ObjectSpaceEventAndRollFilters) {
  TPackageWorld w;
  int asked = 0;
  TIntfPtr<INxObjectSpace> space = w.SpaceIntf();
  TObject* sender = nullptr;
  auto event = [&](TObject* ASender) {
    ++asked;
    sender = ASender;
    return space;
  };
  int disposed = 0;
  {
    TScope<> d;
    // Without a package the event is only stored.
    d->SetOnGetObjectSpaceValue(event);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(d->OnGetObjectSpace());
    // With one, its answer becomes the package's object space.
    w.Package->SetObjectSpace(nullptr);
    d->SetPackage(w.Package.get());
    d->SetOnGetObjectSpaceValue(event);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sender, d.d.get());
    EXPECT_EQ(w.Package->ObjectSpace(), space);
    // The package's object space is the dataset's.
    EXPECT_EQ(d->ObjectSpace(), space);
    EXPECT_EQ(asked, 1);

    TIntfPtr<TRollFilters> filters(NxCreate<TRollFilters>(&disposed));
    d->SetRollFilters(TIntfPtr<INxRollFilters>(filters.get()));
    EXPECT_TRUE(filters->Event);
    EXPECT_THROW(d->SetRollFilters(TIntfPtr<INxRollFilters>(filters.get())), EAssertionFailed);
  }
  EXPECT_EQ(disposed, 1);
}

TEST(PackageDataSetSort, SortsByPackageKeysAddingTheMissingOnes) {
  TPackageWorld w;
  w.Put(u"0000000001", u"beta", u"3");
  w.Put(u"0000000002", u"alfa", u"1");
  w.Put(u"0000000003", u"gama", u"2");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->AutoFill = true;
  d->Open();
  std::vector<String> events;
  d->OnAddIndex = [&](TObject* S) { events.push_back(dynamic_cast<TNxPackageDataSet::TNxSorter*>(S) ? u"add" : u"?"); };
  d->SetOnAfterSort([&](TObject* S) { events.push_back(S == d.d.get() ? u"sorted" : u"?"); });

  // Every accepted key of the class is offered, internal ones never.
  EXPECT_TRUE(d->CanSortField(u"NAME"));
  EXPECT_TRUE(d->CanSortField(u"QTY_EXPR"));
  EXPECT_FALSE(d->CanSortField(u"HIDDEN"));
  EXPECT_FALSE(d->CanSortField(u"OTHER"));
  EXPECT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->Count(), 0);

  // The missing key is added to the package, the indexes rebuilt, then sorted.
  EXPECT_TRUE(d->SortByField(u"NAME", dssDescending));
  EXPECT_EQ(events, (std::vector<String>{u"add", u"sorted"}));
  ASSERT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->Count(), 1);
  EXPECT_TRUE(w.Package->Indexed());
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"gama", u"beta", u"alfa"}));
  EXPECT_EQ(d->GetSortingItems(0)->GetName(), u"NAME");

  // A second key: the items that hold their keys get the new one too.
  EXPECT_TRUE(d->SortByField(u"QTY_EXPR", dssAscending));
  ASSERT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->Count(), 2);
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"alfa", u"gama", u"beta"}));
  // Back to a key the package has: nothing added.
  events.clear();
  EXPECT_TRUE(d->SortByField(u"Name", dssAscending));
  EXPECT_EQ(events, (std::vector<String>{u"sorted"}));
  EXPECT_EQ(Names(d.d.get()), (std::vector<String>{u"alfa", u"beta", u"gama"}));

  // The sort state is reported after opening.
  d->Close();
  d->Open();
  ASSERT_EQ(d->GetSortingItemsCount(), 1);
  EXPECT_EQ(d->GetSortingItems(0)->GetName(), u"Name");
}

TEST(PackageDataSetSort, OnCanAddIndexAndAKeyMissingInTheClass) {
  TPackageWorld w;
  w.Put(u"0000000001", u"beta", u"3");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->AutoFill = true;
  d->Open();
  d->OnCanAddIndex = [] { return false; };
  EXPECT_FALSE(d->SortByField(u"NAME", dssAscending));
  EXPECT_FALSE(d->Collection()->GetSorted());
  EXPECT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->Count(), 0);

  // The sorter knows the class's keys from its first use; a key the class has dropped
  // since then cannot be added to the package.
  d->OnCanAddIndex = nullptr;
  const TIntfPtr<INxStructure> keys(static_cast<INxStructure*>(NxCreate<TNxStructure>()));
  auto qty = KeyDesc(u"Qty", u"QTY_EXPR");
  Supports<INxStructureDefinition>(keys)->RegisterKey(&qty);
  const auto fields = w.Space->DummyOf(kItemClass)->FieldDescs;
  w.Space->AddClass(kItemClass, Supports<INxKeysStructure>(keys));
  w.Space->DummyOf(kItemClass)->FieldDescs = fields;
  EXPECT_EQ(MessageOf<ENRLDataSetSorterException>([&] { d->SortByField(u"NAME", dssAscending); }),
            u"Definícia kľúča Name nebola nájdená, kľúč nie je možné pridať do package datasetu.");
  EXPECT_FALSE(d->Collection()->GetSorted());
  EXPECT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->Count(), 0);
}

// A field that is the expression of one key and the name of another sorts by the first;
// the crate's title becomes the key title; adding the key and sorting each tell of the
// changed order; the list's sort shows in the package's wait window. The legacy match pairs
// a field with "_ID" or "$DATE" with its key.
TEST(PackageDataSetSort, AnExpressionBeforeANameAndTheTitleOfTheCrate) {
  TPackageWorld w;
  const TGUID otherClass = TGUID::Parse("{3C1E0B52-6A11-4F0E-9D41-7A2B5C9E10AA}");
  const TIntfPtr<INxStructure> keys(static_cast<INxStructure*>(NxCreate<TNxStructure>()));
  for (auto k : {KeyDesc(u"A", u"B"), KeyDesc(u"B", u"X"), KeyDesc(u"Qty", u"QTY_EXPR")})
    Supports<INxStructureDefinition>(keys)->RegisterKey(&k);
  w.Space->AddClass(otherClass, Supports<INxKeysStructure>(keys));
  w.Space->DummyOf(otherClass)->FieldDescs = w.Space->DummyOf(kItemClass)->FieldDescs;
  w.Package->SetBusinessObjectCLSID(otherClass);
  for (auto [id, a] : {std::pair{u"0000000001", u"2"}, {u"0000000002", u"1"}, {u"0000000003", u"3"}}) {
    TIntfPtr<TTestBusinessObject> o = w.Stored(id, a, u"1");
    o->SetNamedValue(u"A", a);
    o->SetNamedValue(u"B", u"z");
    w.Objects.push_back(o);
    w.Package->Add(MonikerOf(o));
  }
  // The list's sort shows itself in the package's wait window.
  struct TWait : TInterfaced<TInterfacedObject, INxWaitWinObject> {
    void Start(const String& ACaption, const String& AText, Integer, Integer) override {
      Calls.push_back(ACaption + u" | " + AText);
    }
    void SetText(const String&) override {}
    void Stop(Integer) override { Calls.push_back(u"stop"); }
    std::vector<String> Calls;
  };
  auto* wait = new TWait;
  TIntfPtr<INxWaitWinObject> waitWin(wait);
  w.Package->SetWaitWin(waitWin);
  w.Package->SetDescription(u"P");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->AutoFill = true;
  d->Open();
  int orders = 0;
  d->OnChangeOrder = [&](TObject*) { ++orders; };
  TIntfPtr<INRLFieldsSortCrate> crate(new TNRLFieldsSortCrate());
  crate->Add(u"B", dssAscending, u"Titul");
  EXPECT_TRUE(d->SortData(crate));
  EXPECT_NE(std::find(wait->Calls.begin(), wait->Calls.end(), u"Balíček - P | Radenie kolekcie...podľa kľúča: Titul"),
            wait->Calls.end());
  EXPECT_EQ(std::count(wait->Calls.begin(), wait->Calls.end(), u"stop") * 2, Integer(wait->Calls.size()));
  ASSERT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->Count(), 1);
  EXPECT_EQ(w.Package->KeysDefinition()->GetKeyDescriptions()->GetItem(0).Name(), u"A");
  EXPECT_EQ(d->KeyTitle(), u"Titul");
  EXPECT_EQ(orders, 2);
  std::vector<String> ids;
  for (d->First(); !d->Eof(); d->Next()) ids.push_back(d->CurrentObjectOID());
  EXPECT_EQ(ids, (std::vector<String>{u"0000000002", u"0000000001", u"0000000003"}));
  EXPECT_TRUE(d->CanSortField(u"qty_ID"));
  EXPECT_TRUE(d->CanSortField(u"Qty$DATE"));
  EXPECT_FALSE(d->CanSortField(u""));
}

// On a key order the package's id index finds the row; a new record goes in at the row
// where it was inserted.
TEST(PackageDataSet, SeekIDOnAKeyOrderAndInsertAtTheCurrentRow) {
  TPackageWorld w;
  for (auto [id, name] : {std::pair{u"0000000001", u"c"}, {u"0000000002", u"a"}, {u"0000000003", u"b"}})
    w.Put(id, name, u"1");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->AutoFill = true;
  d->Open();
  ASSERT_TRUE(d->SortByField(u"NAME", dssAscending));
  ASSERT_TRUE(w.Package->Indexed());
  d->First();
  EXPECT_TRUE(d->SeekID(u"0000000001"));
  EXPECT_EQ(d->Collection()->IndexOf(d->CurrentItem()), 2);
  EXPECT_FALSE(d->SeekID(u"0000000009"));
  EXPECT_EQ(d->CurrentObjectOID(), u"0000000001");

  d->Close();

  TScope<> unsorted;
  unsorted->SetPackage(w.Package.get());
  unsorted->AutoFill = true;
  unsorted->Open();
  unsorted->Next();
  unsorted->Insert();
  unsorted->FieldByName(u"NAME")->SetAsString(u"new");
  unsorted->Post();
  EXPECT_EQ(Names(unsorted.d.get()), (std::vector<String>{u"c", u"new", u"a", u"b"}));
  EXPECT_EQ(static_cast<TNxMonikerPackageData*>(unsorted->Collection()->GetItem(1))->Cookie(), 3);
}

TEST(PackageDataSetSort, NullClassSortsNothing) {
  TPackageWorld w;
  w.Package->SetBusinessObjectCLSID(TGUID());
  TScope<> d;
  d->SetPackage(w.Package.get());
  for (const char16_t* field : {u"NAME", u"Name", u"QTY_EXPR", u"ID"}) EXPECT_FALSE(d->CanSortField(field)) << U8(field);
}

// ---------------------------------------------------------------------------
// The compact dataset

class TPackageSpaceContext : public TTestContextBase<TInterfacedObject> {
 public:
  explicit TPackageSpaceContext(TIntfPtr<INxObjectSpace> ASpace) : fSpace(std::move(ASpace)) {}
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return fSpace; }

 private:
  TIntfPtr<INxObjectSpace> fSpace;
};

// An owner whose context has the object space.
class TSpaceOwner : public TComponent, public INxContextualObject {
 public:
  explicit TSpaceOwner(const TIntfPtr<INxObjectSpace>& ASpace) : fContext(new TPackageSpaceContext(ASpace)) {}
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    if (AIID == INxContextualObject::IID || AIID == IInterface::IID) {
      *AObj = static_cast<INxContextualObject*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  TIntfPtr<INxContext> GetContext() override {
    ++Asked;
    return fContext;
  }
  int Asked = 0;

 private:
  TIntfPtr<INxContext> fContext;
};

TEST(CompactDataSet, OwnsItsPackageAndFillsItsKeysFromKeyNames) {
  TItemWorld w;
  TScope<TNxCompactDataSet> d;
  TNxMonikerPackage* package = d->Package();  // its own, freed with it
  ASSERT_NE(package, nullptr);
  d->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kItemClass));
  d->SetMaxMonikers(20);
  d->SetMinMonikers(10);
  EXPECT_EQ(package->MaxMonikers(), 20);
  EXPECT_EQ(d->MinMonikers(), 10);
  TStringList names;
  names.Add(u"Qty");
  names.Add(u"Name");
  d->SetKeyNames(&names);
  EXPECT_EQ(MessageOf<Exception>([&] { d->Open(); }), u"ObjectSpace is not Assigned.");

  const TIntfPtr<INxObjectSpace> space = w.SpaceIntf();
  d->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
  auto a = w.Stored(u"0000000001", u"alfa", u"1");
  a->SetNamedValue(u"Name", u"alfa");
  package->Add(MonikerOf(a));
  d->AutoFill = true;
  d->Open();
  TNxKeyDescriptions* keys = package->KeysDefinition()->GetKeyDescriptions();
  ASSERT_EQ(keys->Count(), 2);
  EXPECT_EQ(keys->IndexOfName(u"Name") >= 0 && keys->IndexOfName(u"Qty") >= 0, true);
  EXPECT_EQ(d->RecordCount(), 1);
  EXPECT_THROW(d->SetKeyNames(&names), EDatabaseError);
  d->Close();
  // Reopening replaces the keys by those named now.
  names.Clear();
  names.Add(u"Name");
  d->SetKeyNames(&names);
  d->Open();
  ASSERT_EQ(keys->Count(), 1);
  EXPECT_EQ(keys->GetItem(0).Name(), u"Name");
}

TEST(CompactDataSet, TheObjectSpaceFoundThroughTheOwnerIsKeptInThePackage) {
  TItemWorld w;
  TSpaceOwner owner(w.SpaceIntf());
  TOwnedPtr<TNxCompactDataSet> d(NxCreate<TNxCompactDataSet>(&owner));
  EXPECT_EQ(d->Package()->ObjectSpace(), nullptr);
  EXPECT_EQ(d->ObjectSpace(), w.SpaceIntf());
  EXPECT_EQ(owner.Asked, 1);
  EXPECT_EQ(d->Package()->ObjectSpace(), w.SpaceIntf());
  // Answered from the package afterwards.
  EXPECT_EQ(d->ObjectSpace(), w.SpaceIntf());
  EXPECT_EQ(owner.Asked, 1);
}

// The class id read while still unset is made again once the class is known; a dataset
// that publishes the class id (the object dataset, the compact dataset) takes the source's
// class when it is assigned from another dataset.
TEST(CompactDataSet, ClassIdReadBeforeItIsSetAndTakenOverWhenAssigned) {
  TItemWorld w;
  const String none = ZUDGuid::Pack(TGUID()), item = ZUDGuid::Pack(kItemClass);
  TOwnedPtr<TNxObjectDataSet> source{NxCreate<TNxObjectDataSet>(nullptr)};
  EXPECT_EQ(source->BusinessObjectCLSID(), none);
  source->SetBusinessObjectCLSIDValue(item);
  EXPECT_EQ(source->BusinessObjectCLSID(), item);

  TScope<TNxCompactDataSet> compact;
  EXPECT_EQ(compact->BusinessObjectCLSID(), none);
  compact->NxAssignDataset(source.get());
  EXPECT_EQ(compact->GetBusinessObjectCLSIDAsGUID(), kItemClass);
  EXPECT_EQ(compact->BusinessObjectCLSID(), item);

  TOwnedPtr<TNxObjectDataSet> objects{NxCreate<TNxObjectDataSet>(nullptr)};
  EXPECT_EQ(objects->BusinessObjectCLSID(), none);
  objects->NxAssignDataset(compact.d.get());
  EXPECT_EQ(objects->GetBusinessObjectCLSIDAsGUID(), kItemClass);
  EXPECT_EQ(objects->BusinessObjectCLSID(), item);

  // A class set later is the one read afterwards.
  TGUID other = kItemClass;
  other.D1 ^= 1;
  objects->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(other));
  EXPECT_EQ(objects->BusinessObjectCLSID(), ZUDGuid::Pack(other));
  compact->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(other));
  EXPECT_EQ(compact->BusinessObjectCLSID(), ZUDGuid::Pack(other));
}

TEST(CompactDataSet, NxAssignDatasetTakesTheKeyNamesAndPackageEvents) {
  TItemWorld w;
  TScope<TNxCompactDataSet> source, target;
  source->KeyNames()->Add(u"Name");
  int added = 0;
  source->OnAddIndex = [&](TObject*) { ++added; };
  source->OnCanAddIndex = [] { return false; };
  target->NxAssignDataset(source.d.get());
  EXPECT_EQ(target->KeyNames()->Count(), 1);
  ASSERT_TRUE(target->OnAddIndex);
  target->OnAddIndex(nullptr);
  EXPECT_EQ(added, 1);
  ASSERT_TRUE(target->OnCanAddIndex);
  EXPECT_FALSE(target->OnCanAddIndex());
}

}  // namespace

namespace {

TEST(PackageDataSet, CookiesThePackageDoesNotHoldAreRefusedClearly) {
  TPackageWorld w;
  w.Put(u"0000000001", u"alfa", u"1");
  TScope<> d;
  d->SetPackage(w.Package.get());
  d->OnOpen = [](TNxCustomObjectDataSet* D) {
    auto* p = static_cast<TNxPackageDataSet*>(D);
    p->AddCookie(0);
    p->AddCookie(-1);
    p->AddCookie(INT32_MAX);
    p->AddCookie(INT32_MIN);
  };
  // Each row is either read or refused with an error the caller can show; nothing is
  // read from outside the package.
  try {
    d->Open();
    for (d->First(); !d->Eof(); d->Next()) (void)Field(d.d.get(), u"NAME");
  } catch (const Exception&) {
  }
  d->DeleteCookie(INT32_MIN);
  d->DeleteCookie(-1);
  EXPECT_TRUE(w.Package->IsValidCookie(0));
  EXPECT_FALSE(w.Package->IsValidCookie(-1));
  EXPECT_FALSE(w.Package->IsValidCookie(INT32_MAX));
  EXPECT_FALSE(w.Package->IsValidCookie(INT32_MIN));
}

}  // namespace
