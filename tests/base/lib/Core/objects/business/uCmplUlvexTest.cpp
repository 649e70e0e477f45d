// Finding the context and object space of components, site forms and the sorting
// defaults of selection lists.
#include <gtest/gtest.h>

#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "base/lib/Core/data/uParams.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/support/TestContext.h"
#include "tests/support/TestObjectSpace.h"

#include <map>
#include <memory>

namespace {

// A component (or a control, when given a parent) that answers interfaces; its
// references do not count, its owner frees it.
class TIntfComponent : public TComponent, public virtual IInterface {
 public:
  TIntfComponent(TComponent* AOwner, TComponent* AParent = nullptr, bool AIsControl = false)
      : TComponent(AOwner), fParent(AParent), fIsControl(AIsControl || AParent) {}
  HRESULT QueryInterface(const TGUID&, void** AObj) override {
    if (AObj) *AObj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  TComponent* GetParentComponent() const override { return fParent; }
  bool HasParent() const override { return fIsControl; }

 private:
  TComponent* fParent;
  bool fIsControl;
};

// A component that offers a context (nil until one is set).
class TContextual : public TInterfaced<TIntfComponent, INxContextualObject> {
 public:
  using TInterfaced::TInterfaced;
  TIntfPtr<INxContext> GetContext() override { return Context; }
  TIntfPtr<INxContext> Context;
};

class TSiteFormOwner : public TInterfaced<TIntfComponent, INxSiteForm> {
 public:
  using TInterfaced::TInterfaced;
};

class TContextualDataSet : public nx_test::TArrayDataSet, public INxContextualObject {
 public:
  using TArrayDataSet::TArrayDataSet;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    if (AIID == INxContextualObject::IID) {
      *AObj = static_cast<INxContextualObject*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  TIntfPtr<INxContext> GetContext() override { return Context; }
  TIntfPtr<INxContext> Context;
};

class TContext : public nx_test::TTestContextBase<TInterfacedObject> {
 public:
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return Space; }
  TIntfPtr<INxObjectSpace> Space;
};

TIntfPtr<TContext> NewContext(const TIntfPtr<INxObjectSpace>& ASpace = nullptr) {
  auto c = TIntfPtr<TContext>(NxCreate<TContext>());
  c->Space = ASpace;
  return c;
}

TIntfPtr<INxContext> AsContext(const TIntfPtr<TContext>& AContext) { return TIntfPtr<INxContext>(AContext); }

TEST(ContextLookup, EventFirstThenTheComponentsInOrder) {
  TComponent root;
  auto* plain = new TIntfComponent(&root);
  auto* withContext = new TContextual(&root);
  auto* other = new TContextual(&root);
  auto fromComponent = NewContext(), fromEvent = NewContext(), fromOther = NewContext();
  withContext->Context = AsContext(fromComponent);
  other->Context = AsContext(fromOther);

  int eventCalls = 0;
  TNxOnGetContextEvent event = [&](TObject* Sender) {
    ++eventCalls;
    EXPECT_EQ(Sender, nullptr);
    return AsContext(fromEvent);
  };
  EXPECT_EQ(CFxCmplUlvex::FindContext(event, {withContext}).get(), AsContext(fromEvent).get());
  EXPECT_EQ(eventCalls, 1);
  TNxOnGetContextEvent silent = [](TObject*) { return TIntfPtr<INxContext>(); };
  EXPECT_EQ(CFxCmplUlvex::FindContext(silent, {nullptr, plain, withContext, other}).get(),
            AsContext(fromComponent).get());
  EXPECT_FALSE(CFxCmplUlvex::FindContext(nullptr, {}));
  EXPECT_FALSE(CFxCmplUlvex::FindContext(nullptr, {plain, nullptr}));
}

TEST(ContextLookup, OwnerDataSourceAndParentChain) {
  TComponent root;
  // A grid without a context of its own, owned by a form that has one.
  auto* form = new TContextual(&root);
  auto formContext = NewContext();
  form->Context = AsContext(formContext);
  auto* grid = new TIntfComponent(form);
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {grid}).get(), AsContext(formContext).get());

  // An edit on a panel on a frame: neither the edit, the panel nor their owner (a data
  // module without context) offer one; the frame does.
  auto* dataModule = new TIntfComponent(&root);
  auto* frame = new TContextual(&root, nullptr, true);
  auto frameContext = NewContext();
  frame->Context = AsContext(frameContext);
  auto* panel = new TIntfComponent(dataModule, frame);
  auto* edit = new TIntfComponent(dataModule, panel);
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {edit}).get(), AsContext(frameContext).get());
  // Only the owner itself is asked, not the owner's owner.
  auto* inner = new TIntfComponent(new TIntfComponent(form));
  EXPECT_FALSE(CFxCmplUlvex::FindContext(nullptr, {inner}));

  // A data source without a context, owned by a data module without one, finds the
  // context of its data set.
  auto* dataSet = new TContextualDataSet(&root);
  auto dataContext = NewContext();
  dataSet->Context = AsContext(dataContext);
  auto* source = new TDataSource(dataModule);
  EXPECT_FALSE(CFxCmplUlvex::FindContext(nullptr, {source}));
  source->SetDataSet(dataSet);
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {source}).get(), AsContext(dataContext).get());
}

TEST(ContextLookup, ALongParentChainFindsTheContextAtItsTop) {
  TComponent root;
  auto* top = new TContextual(&root, nullptr, true);
  auto context = NewContext();
  top->Context = AsContext(context);
  TComponent* c = top;
  for (int i = 0; i < 2000; ++i) c = new TIntfComponent(&root, c);
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {c}).get(), AsContext(context).get());
}

TEST(ContextLookup, FindObjectSpaceStopsAtTheFirstContext) {
  TComponent root;
  auto space = TIntfPtr<INxObjectSpace>(nx_test::NewTestObjectSpace());
  auto* without = new TContextual(&root);
  without->Context = AsContext(NewContext());  // a context without an object space
  auto* with = new TContextual(&root);
  with->Context = AsContext(NewContext(space));
  EXPECT_FALSE(CFxCmplUlvex::FindObjectSpace(nullptr, {without, with}));
  EXPECT_EQ(CFxCmplUlvex::FindObjectSpace(nullptr, {with, without}).get(), space.get());
  auto other = TIntfPtr<INxObjectSpace>(nx_test::NewTestObjectSpace());
  EXPECT_EQ(CFxCmplUlvex::FindObjectSpace([&](TObject*) { return other; }, {with}).get(), other.get());
  EXPECT_EQ(CFxCmplUlvex::FindObjectSpace([](TObject*) { return TIntfPtr<INxObjectSpace>(); }, {with}).get(),
            space.get());
}

TEST(ContextLookup, IsControlOnSiteForm) {
  TComponent root;
  auto* site = new TSiteFormOwner(&root);
  auto* form = new TIntfComponent(site, nullptr, true);  // the topmost control
  auto* panel = new TIntfComponent(site, form);
  auto* edit = new TIntfComponent(&root, panel);
  EXPECT_TRUE(CFxCmplUlvex::IsControlOnSiteForm(edit));   // the panel's owner is the site
  EXPECT_TRUE(CFxCmplUlvex::IsControlOnSiteForm(panel));
  EXPECT_FALSE(CFxCmplUlvex::IsControlOnSiteForm(form));  // the top control's owner is not asked
  auto* orphan = new TIntfComponent(nullptr, panel);      // no owner: the walk stops
  EXPECT_FALSE(CFxCmplUlvex::IsControlOnSiteForm(orphan));
  delete orphan;
  EXPECT_FALSE(CFxCmplUlvex::IsControlOnSiteForm(new TIntfComponent(site)));  // no parent
  EXPECT_FALSE(CFxCmplUlvex::IsControlOnSiteForm(nullptr));
}

// An object space whose company stores properties per subkey.
class TUlvexCompanySpace : public TInterfaced<nx_test::TTestObjectSpace, INxCompanyCache> {
 public:
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  String GetUserID() override { return User; }
  String GetLoginID() override { return User; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  void LoadPropertiesForCompany(const String& ASubKey, TNxParameters* AParams) override {
    AParams->Clear();
    auto it = Stored.find(ASubKey);
    if (it != Stored.end()) AParams->Assign(it->second.get());
  }
  void SavePropertiesForCompany(const String& ASubKey, TNxParameters* AParams) override {
    auto& slot = Stored[ASubKey];
    slot.reset(NxCreate<TNxParameters>());
    slot->Assign(AParams);
  }
  String User = u"USER000001";
  std::map<String, TOwnedPtr<TNxParameters>> Stored;
};

TEST(SortingDefaults, PerUserInTheCompanyProperties) {
  auto company = TIntfPtr<TUlvexCompanySpace>(NxCreate<TUlvexCompanySpace>());
  auto space = TIntfPtr<INxObjectSpace>(company);
  bool show = false, sorted = true;
  CFxCmplUlvex::LoadDefaultValueOfSorting(space, show, sorted);  // nothing stored yet
  EXPECT_TRUE(show);
  EXPECT_FALSE(sorted);

  CFxCmplUlvex::SaveDefaultValueOfSorting(space, false, true);
  ASSERT_EQ(company->Stored.count(u"USER000001/ShowFirstDisplayName"), 1u);
  TNxParameters* stored = company->Stored[u"USER000001/ShowFirstDisplayName"].get();
  EXPECT_EQ(stored->Count(), 2);
  EXPECT_EQ(stored->ParamByName(u"%s/ShowFirstDisplayName")->DataType(), dtBoolean);
  EXPECT_EQ(stored->ParamByName(u"%s/SortObjectField")->DataType(), dtBoolean);
  show = true, sorted = false;
  CFxCmplUlvex::LoadDefaultValueOfSorting(space, show, sorted);
  EXPECT_FALSE(show);
  EXPECT_TRUE(sorted);

  company->User = u"USER000002";  // another user's defaults are separate
  CFxCmplUlvex::LoadDefaultValueOfSorting(space, show, sorted);
  EXPECT_TRUE(show);
  EXPECT_FALSE(sorted);

  show = false, sorted = true;
  CFxCmplUlvex::LoadDefaultValueOfSorting(nullptr, show, sorted);  // nil: kept as they are
  EXPECT_FALSE(show);
  EXPECT_TRUE(sorted);
  CFxCmplUlvex::SaveDefaultValueOfSorting(nullptr, true, true);
  EXPECT_EQ(company->Stored.size(), 1u);
}

}  // namespace
