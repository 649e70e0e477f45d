// The find and order-by entries: the dialog is made by class id through the root context's
// object-creation service and called through its interface with the caller's arguments;
// answers and by-reference results come back; a context without the service, a class
// that offers no dialog interface or no object at all raise the interface-cast error.
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/nvcl/dialogs/iGridFindDialog.h"

#include "nx/nvcl/dialogs/iOrderByDialog.h"
#include "base/lib/cmpl/uDynamicSQLDataSetCompact.h"
#include "base/lib/cmpl/uDynamicSQLEventDispatcher.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/menus/MenuSession.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <map>
#include <vector>

namespace grid_find_dialog_test {

using namespace nvcl_test;

// Records every call of either dialog and answers as told.
class TFakeDialogs : public TInterfaced<TInterfacedObject, INxGridFindDialogService, INxOrderByDialogService> {
 public:
  // A reference, because the entry points make a dialog for one call and the test gets no hold of
  // it; the log has to outlive the object that writes it. It is bound to the fixture's fCalls.
  std::vector<std::string>& Calls;
  // Result of both Execute overloads and of ExecuteMemoryDialog; the two find methods return
  // nothing and ignore it. A test that wants a refusal has to set it in the maker, before the
  // dialog is handed out.
  bool Answer = true;
  explicit TFakeDialogs(std::vector<std::string>& ACalls) : Calls(ACalls) {}

  void ExecuteDBGridFindDialog(const TIntfPtr<INxContext>& AContext, TObject* AGrid, const String& AAddFields) override {
    // Pointers are logged as 1 or 0 by a test against null, so the line does not depend on
    // addresses: no context, a grid and u"CODE;NAME" give "dbgrid 0 1 CODE;NAME".
    Calls.push_back("dbgrid " + std::to_string(AContext != nullptr) + " " + std::to_string(AGrid != nullptr) + " " +
                    Narrow(AAddFields));
  }
  void ExecuteMultiGridFindDialog(TObject* AGrid) override {
    Calls.push_back("multigrid " + std::to_string(AGrid != nullptr));
  }
  bool Execute(const TIntfPtr<INxDynamicSQL>&, nx_widgets::TCustomForm* AParentForm, nx_widgets::TWinControl*,
               TStrings* AReportOrderParams, const String& ASortKeysSource) override {
    Calls.push_back("dynsql " + std::to_string(AParentForm != nullptr) + " " +
                    std::to_string(AReportOrderParams != nullptr) + " " + Narrow(ASortKeysSource));
    return Answer;
  }
  bool Execute(const TIntfPtr<INxDatasetProvider>&, const TIntfPtr<INxObjectSpace>&, nx_widgets::TCustomForm*,
               nx_widgets::TWinControl*, TStrings*, const String& ASortKeysSource) override {
    Calls.push_back("provider " + Narrow(ASortKeysSource));
    return Answer;
  }
  // Logs the order as it came in, before changing it, so one call shows both directions: the log
  // holds the caller's values and the by-reference arguments hold the answer. AllColumns is read
  // without a check and must not be null when this fake is reached.
  bool ExecuteMemoryDialog(const TIntfPtr<INxContext>&, String& ASortedColumns, bool& ADescending,
                           TStringList* AllColumns, nx_widgets::TWinControl*) override {
    Calls.push_back("memory " + Narrow(ASortedColumns) + " " + std::to_string(ADescending) + " " +
                    Narrow(AllColumns->Text()));
    // The arguments are written on acceptance alone; a refusal returns false with both untouched,
    // which is what the refusal test compares against. The direction is flipped, not set, so the
    // result depends on what the caller passed.
    if (Answer) {
      ASortedColumns = u"NAME;ID";
      ADescending = !ADescending;
    }
    return Answer;
  }
};

// Adds no interface of its own, so an object is made but the cast to a dialog interface has
// nothing to find.
class TPlainObject : public TInterfacedObject {};

// The object-creation service registered with the root context for the test.
class TFakeFactory : public TInterfaced<TNxApplicationContextExtension, INxObjectFactory> {
 public:
  // Locking goes straight to the context extension's own implementation; the fake adds nothing to
  // it.
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  // Maker for each class id. It is run anew on each request, so replacing an entry in the middle
  // of a test affects the next dialog made.
  std::map<TGUID, std::function<TIntfPtr<IInterface>()>> Classes;
  std::vector<TGUID> Asked;
  // The id is noted before the lookup, so Asked also holds ids that have no class. An unknown id
  // sets AObject to null and raises nothing here; the error the tests expect must therefore come
  // from the code that asked.
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    Asked.push_back(ACLSID);
    auto it = Classes.find(ACLSID);
    AObject = it == Classes.end() ? nullptr : it->second();
  }
};

class GridFindDialog : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fFactory = NxCreate<TFakeFactory>();
    fFactoryRef = TIntfPtr<INxObjectFactory>(static_cast<INxObjectFactory*>(fFactory));
    // One maker serves both ids, since TFakeDialogs implements both services and the caller casts
    // the result to the one it needs. The static_cast picks one of the two interface bases for the
    // way to IInterface.
    auto made = [this] { return TIntfPtr<IInterface>(static_cast<INxGridFindDialogService*>(NxCreate<TFakeDialogs>(fCalls))); };
    fFactory->Classes[kGridFindDialogCLSID] = made;
    fFactory->Classes[kOrderByDialogCLSID] = made;
    Internals()->RegisterExtension(INxObjectFactory::IID, TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(fFactory)));
  }
  void TearDown() override {
    // The factory is taken out of the root context before the base class tears down, so a later
    // test does not meet this test's factory. A test that unregisters it has to register it again
    // before it ends.
    Internals()->UnregisterExtension(INxObjectFactory::IID, false);
    NvclTest::TearDown();
  }
  static TIntfPtr<INxApplicationContextInternals> Internals() {
    return IntfCast<INxApplicationContextInternals>(RootAppContext());
  }

  std::vector<std::string> fCalls;
  // Typed access to Classes and Asked without ownership; fFactoryRef is what keeps the object
  // behind it.
  TFakeFactory* fFactory = nullptr;
  TIntfPtr<INxObjectFactory> fFactoryRef;  // keeps the factory while it is not registered
};

TEST_F(GridFindDialog, FindEntriesMakeTheFindClassAndPassTheirArguments) {
  // A bare TObject is enough for a grid here: the fake looks no further than whether the pointer
  // is null.
  TObject grid;
  CFxGridFindDialog::ExecuteDBGridFindDialog(nullptr, &grid, u"CODE;NAME");
  CFxGridFindDialog::ExecuteMultiGridFindDialog(&grid);
  EXPECT_EQ(fCalls, (std::vector<std::string>{"dbgrid 0 1 CODE;NAME", "multigrid 1"}));
  // Two entries for two calls: each call asks for a new dialog, none is kept from the call before.
  EXPECT_EQ(fFactory->Asked, (std::vector<TGUID>{kGridFindDialogCLSID, kGridFindDialogCLSID}));
}

TEST_F(GridFindDialog, OrderEntriesAnswerAndReturnTheChosenOrder) {
  nx_widgets::TForm form(nullptr);
  EXPECT_TRUE(CFxOrderByDialog::Execute(TIntfPtr<INxDynamicSQL>(), &form, &form, nullptr, u"MAIN"));
  EXPECT_TRUE(CFxOrderByDialog::Execute(TIntfPtr<INxDatasetProvider>(), TIntfPtr<INxObjectSpace>(), &form, &form,
                                        nullptr, u"X"));
  TStringList all;
  all.Add(u"ID=Cislo");
  String sorted = u"ID";
  bool descending = false;
  EXPECT_TRUE(CFxOrderByDialog::ExecuteMemoryDialog(nullptr, sorted, descending, &all, &form));
  EXPECT_EQ(sorted, u"NAME;ID");
  EXPECT_TRUE(descending);
  // The memory line shows "ID" and 0, the values at entry, although sorted and descending have
  // already become "NAME;ID" and true. The line break at its end comes from the string list's
  // Text, which ends each line with one.
  EXPECT_EQ(fCalls, (std::vector<std::string>{"dynsql 1 0 MAIN", "provider X", "memory ID 0 ID=Cislo\r\n"}));
  EXPECT_EQ(fFactory->Asked.front(), kOrderByDialogCLSID);
}

TEST_F(GridFindDialog, ARefusedMemoryDialogLeavesTheOrderAsItWas) {
  // The default maker leaves Answer true, and the entry point creates the dialog itself, so the
  // refusal is set inside a replacement maker.
  fFactory->Classes[kOrderByDialogCLSID] = [this] {
    auto* d = NxCreate<TFakeDialogs>(fCalls);
    d->Answer = false;
    return TIntfPtr<IInterface>(static_cast<INxOrderByDialogService*>(d));
  };
  TStringList all;
  String sorted = u"ID";
  // Starts true so that a wrongly applied answer would be seen: the fake's flip would turn it to
  // false.
  bool descending = true;
  EXPECT_FALSE(CFxOrderByDialog::ExecuteMemoryDialog(nullptr, sorted, descending, &all, nullptr));
  EXPECT_EQ(sorted, u"ID");
  EXPECT_TRUE(descending);
}

// The stages build on each other: first an object without the interface, then no object, then no
// service at all. The class map is emptied on the way and stays empty, so a call that needs a
// working dialog cannot be added after that point without filling it again.
TEST_F(GridFindDialog, MissingServicesRaiseTheInterfaceCastError) {
  TObject grid;
  // A class that offers neither dialog interface.
  fFactory->Classes[kGridFindDialogCLSID] = [] { return TIntfPtr<IInterface>(NxCreate<TPlainObject>()); };
  EXPECT_THROW(CFxGridFindDialog::ExecuteMultiGridFindDialog(&grid), EIntfCastError);
  // No class registered for the id: the factory makes nothing.
  fFactory->Classes.clear();
  EXPECT_THROW(CFxGridFindDialog::ExecuteDBGridFindDialog(nullptr, &grid, u""), EIntfCastError);
  String sorted;
  bool descending = false;
  // The null column list is never read, because the call fails before a dialog exists.
  EXPECT_THROW(CFxOrderByDialog::ExecuteMemoryDialog(nullptr, sorted, descending, nullptr, nullptr), EIntfCastError);
  // A context that is no object-creation service.
  Internals()->UnregisterExtension(INxObjectFactory::IID, false);
  EXPECT_THROW(CFxOrderByDialog::Execute(TIntfPtr<INxDynamicSQL>(), nullptr, nullptr, nullptr, u"MAIN"),
               EIntfCastError);
  // Puts back what TearDown will unregister. The factory survived the gap through fFactoryRef.
  Internals()->RegisterExtension(INxObjectFactory::IID, TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(fFactory)));
  // None of the failing calls got as far as a dialog method.
  EXPECT_TRUE(fCalls.empty());
}

// ---- the title menu of a grid over a dynamic SQL's dataset

class TGridFindOrderLink : public TInterfaced<TInterfacedObject, INxOrderLink> {
 public:
  explicit TGridFindOrderLink(String AID) : ID(std::move(AID)) {}
  TNxOrderKind GetUsedKind() override { return Kind; }
  void SetUsedKind(TNxOrderKind Value) override { Kind = Value; }
  String GetID() override { return ID; }
  void SetOrder(Integer Value) override { Order = Value; }
  String GetTemporarySortFieldName() override { return String(); }
  void SetTemporarySortFieldName(const String&) override {}
  String ID;
  TNxOrderKind Kind = okNone;
  // Starts at -1, a value that differs from the positions 0 and 1 expected later, so a link that
  // was never given a place shows up.
  Integer Order = -1;
};

// A dynamic SQL with the order links "Name" and "Date"; the order the dialog "chose" is what
// FillSortCrate gives.
class TGridFindDynSQL : public TInterfaced<TInterfacedObject, INxDynamicSQL> {
 public:
  TIntfPtr<INxPersistAction> GetSQLAction(Integer) override { return nullptr; }
  Integer IndexOfDataSet(TDataSet*) override { return -1; }
  TNxCustomDataSet* DataSetByName(const String&) override { return nullptr; }
  bool GetSortedByObjectKey() override { return false; }
  void SetSortedbyObjectKey(bool) override {}
  void SetSortObjectKeyName(const String&) override {}
  bool SupportsObjectKeySorting() override { return false; }
  bool GetPreferSortedByObjectKey() override { return false; }
  Integer GetOrderCount() override { return Integer(Orders.size()); }
  // Hands out the link itself, not a copy, so what the dataset sets on it can be read back from
  // Orders. The index is not checked and must lie in 0 to GetOrderCount() - 1.
  TIntfPtr<INxOrderLink> GetOrders(Integer AnIndex) override {
    return TIntfPtr<INxOrderLink>(Orders[size_t(AnIndex)].get());
  }
  TNxEventDispatcher* GetEventDispatcher() override { return &Dispatcher; }
  // Appends the chosen fields in the sequence of Chosen and counts the reading; Fills tells a
  // refused dialog from an accepted one.
  void FillSortCrate(TIntfPtr<INRLFieldsSortCrate>& ACrate) override {
    ++Fills;
    for (const auto& [name, sorting] : Chosen) ACrate->Add(name, sorting, String());
  }

  std::vector<TIntfPtr<TGridFindOrderLink>> Orders{TIntfPtr<TGridFindOrderLink>(new TGridFindOrderLink(u"Name")),
                                                    TIntfPtr<TGridFindOrderLink>(new TGridFindOrderLink(u"Date"))};
  // The reverse of the sequence in Orders, so the expected positions cannot come from the links'
  // own indexes by chance.
  std::vector<std::pair<String, TNRLDatasetSorting>> Chosen{{u"Date", dssDescending}, {u"Name", dssAscending}};
  int Fills = 0;
  TNxEventDispatcher Dispatcher;
};

class TGridFindFactory : public TNxDynamicSQLDataSetFactory {
 public:
  using TNxDynamicSQLDataSetFactory::TNxDynamicSQLDataSetFactory;
  // Makes nothing; the test creates its dataset directly and passes this factory to it.
  TNxCustomDataSet* CreateDataset() override { return nullptr; }
};

TEST_F(GridFindDialog, TheTitleMenuOfADynamicSQLDatasetSetsTheOrderThroughTheDialog) {
  TIntfPtr<TGridFindDynSQL> sql(new TGridFindDynSQL());
  // The resolver gives the same dynamic SQL whichever object it is asked for. It captures sql by
  // reference, so sql is declared first and outlives the factory.
  TGridFindFactory factory([&](TObject*) { return TIntfPtr<INxDynamicSQL>(sql.get()); });
  TOwnedPtr<TNxDynSQLCompactDataSet> data(NxCreate<TNxDynSQLCompactDataSet>(nullptr, &factory));
  // A dataset of no business class sorts nothing.
  data->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(TGUID::Parse("{5B0C7E41-2D3A-4C8F-9E61-0A7D3F2B8C14}")));
  TDataSource source(nullptr);
  source.SetDataSet(data.get());
  nx_widgets::TForm form(nullptr);
  auto* grid = new nx_nvcl::TNxDBGrid(&form);
  grid->SetParent(&form);
  grid->Columns().Add()->SetFieldName(u"Name");
  grid->SetDataSource(&source);
  grid->SetBounds(0, 0, 300, 200);
  grid->SetTitleButtons(true);
  // The order item of the dynamic SQL, whatever the memory-sorting switch says.
  grid->SetShowMemorySortingMenu(false);
  form.Show();
  fApp.ProcessMessages();
  // A right click on the column's title; in the menu the user sees, Down to the last item
  // and Enter.
  std::vector<String> shown;
  // The hook must be in place before the right click, as it acts when the menu's session starts.
  // It records the captions and presses the keys for the first session alone: once shown has
  // entries it returns false, so shown must be emptied before chooseOrder is called again.
  auto chooseOrder = [&] {
    nx_widgets::SetMenuSessionHook([&](nx_widgets::TMenuSession&) {
      if (!shown.empty()) return false;
      nx_widgets::TMenuItem* items = grid->TitleMenu().Items();
      for (int i = 0; i < items->Count(); ++i) shown.push_back(items->Items(i)->Caption());
      // One Down for each caption that is not a separator, since Down passes over separators: with
      // A, -, B two presses reach B.
      for (const String& caption : shown)
        if (caption != u"-") nx_widgets::TUserInput::PressKey(VK_DOWN);
      nx_widgets::TUserInput::PressKey(VK_RETURN);
      return true;
    });
    fApp.AdvanceClock(1000);
    // Row 0 holds the titles and the single field column stands at grid column 1. The click goes 5
    // pixels inside the cell's corner.
    const TRect title = grid->CellRect(1, 0);
    nx_widgets::TUserInput::MouseDown(*grid, title.Left + 5, title.Top + 5, nx_widgets::TMouseButton::mbRight);
    nx_widgets::TUserInput::MouseUp(*grid, title.Left + 5, title.Top + 5, nx_widgets::TMouseButton::mbRight);
    fApp.ProcessMessages();
    // The hook refers to locals of this test and must not stay installed after them.
    nx_widgets::SetMenuSessionHook(nullptr);
  };
  chooseOrder();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), u"Nastaviť triedenie");
  EXPECT_EQ(shown[shown.size() - 2], u"-");

  // Confirmed: the dialog gets the parent form, no report parameters and "MAIN"; the order it
  // left in the dynamic SQL is sorted by.
  EXPECT_EQ(fCalls, (std::vector<std::string>{"dynsql 1 0 MAIN"}));
  EXPECT_EQ(sql->Fills, 1);
  // Chosen was Date descending, then Name ascending. Date is Orders[1] and gets position 0; Name
  // is Orders[0] and gets position 1.
  EXPECT_EQ(sql->Orders[1]->Kind, okDescending);
  EXPECT_EQ(sql->Orders[1]->Order, 0);
  EXPECT_EQ(sql->Orders[0]->Kind, okAscending);
  EXPECT_EQ(sql->Orders[0]->Order, 1);

  // Refused: the order stays, the dynamic SQL is not read.
  fFactory->Classes[kOrderByDialogCLSID] = [this] {
    auto* d = NxCreate<TFakeDialogs>(fCalls);
    d->Answer = false;
    return TIntfPtr<IInterface>(static_cast<INxOrderByDialogService*>(d));
  };
  // A different order from the one in force: if the refused dialog's choice were read after all,
  // Name would turn descending and the check on Orders[0] below would fail.
  sql->Chosen = {{u"Name", dssDescending}};
  shown.clear();
  chooseOrder();
  // The second entry proves that the dialog was opened and refused, and not that the menu failed
  // to reach it.
  EXPECT_EQ(fCalls.size(), 2u);
  EXPECT_EQ(sql->Fills, 1);
  EXPECT_EQ(sql->Orders[0]->Kind, okAscending);
  // The grid lets go of the source and the source of the dataset while all three still exist, so
  // nothing depends on the order in which the locals are destroyed.
  grid->SetDataSource(nullptr);
  source.SetDataSet(nullptr);
}

// ---- the identifiers, the dialog's life and the data grid's Ctrl+F

TEST(GridFindDialogIds, ClassAndInterfaceIdentifiers) {
  // The ids are compared with their written text, since a changed digit would still compile and
  // the fake factory, keyed by the same constants, would not notice. The text is added to the
  // message to name the pair that failed.
  const std::pair<TGUID, const char*> ids[] = {
      {INxObjectFactory::IID, "{87AC64E0-87FF-4CA5-B81C-AD494942703D}"},
      {kGridFindDialogCLSID, "{D551BB27-A2AB-44E0-BA8F-71C25A1C705A}"},
      {INxGridFindDialogService::IID, "{E574ED1F-A4A4-41B8-808A-EFC8D70B8997}"},
      {kOrderByDialogCLSID, "{F2DA4D70-9316-4B90-AA92-630D6043FD06}"},
      {INxOrderByDialogService::IID, "{88F94AA4-B0DA-414D-AEF9-3F157322B860}"},
  };
  for (const auto& [id, text] : ids) EXPECT_EQ(id, TGUID::Parse(text)) << text;
}

// A find dialog that keeps the grid and the field names it was given, counts the living
// dialogs and can fail as a dialog may.
class TKeptFindDialog : public TInterfaced<TInterfacedObject, INxGridFindDialogService> {
 public:
  // The state is static because the dialog is created and released inside the call under test,
  // leaving no instance to ask. Living balances itself through constructor and destructor; the
  // other three keep their values until a test resets them.
  static inline int Living = 0;
  static inline TObject* Grid = nullptr;
  static inline String Fields;
  static inline bool Fails = false;
  TKeptFindDialog() { ++Living; }
  ~TKeptFindDialog() override { --Living; }
  void ExecuteDBGridFindDialog(const TIntfPtr<INxContext>&, TObject* AGrid, const String& AAddFields) override {
    // Grid and fields are stored before the possible throw, so a failing call is recorded too.
    Grid = AGrid;
    Fields = AAddFields;
    if (Fails) throw Exception(u"dialog failed");
  }
  void ExecuteMultiGridFindDialog(TObject* AGrid) override { Grid = AGrid; }
};

TEST_F(GridFindDialog, CtrlFInTheDataGridOpensTheFindDialogWithItsFields) {
  fFactory->Classes[kGridFindDialogCLSID] = [] {
    return TIntfPtr<IInterface>(static_cast<INxGridFindDialogService*>(NxCreate<TKeptFindDialog>()));
  };
  // Clears what an earlier use may have left in the statics, so the checks below see this test's
  // call.
  TKeptFindDialog::Grid = nullptr;
  TKeptFindDialog::Fields.clear();
  TKeptFindDialog::Fails = false;
  auto table = dbgrid_test::NumberedTable(3);
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  nx_widgets::TForm form(nullptr);
  auto* grid = new nx_nvcl::TNxDBGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 300, 200);
  grid->SetDataSource(&source);
  // The grid's own event supplies the field names; they have to arrive at the dialog unchanged as
  // AAddFields.
  grid->OnGetAdditionalFieldsForFindDialog = [](TObject*, String& AFields) { AFields = u"CODE;NAME"; };
  form.Show();
  // The key press goes to the focused control, so the grid needs the focus before Ctrl+F.
  grid->SetFocus();
  fApp.ProcessMessages();

  nx_widgets::TUserInput::PressKey(u'F', nx_widgets::ssCtrl);
  EXPECT_EQ(TKeptFindDialog::Grid, grid);
  EXPECT_EQ(TKeptFindDialog::Fields, u"CODE;NAME");
  EXPECT_EQ(fFactory->Asked, (std::vector<TGUID>{kGridFindDialogCLSID}));
  EXPECT_EQ(TKeptFindDialog::Living, 0) << "the dialog is let go after the call";

  // What the dialog raises reaches the caller; the dialog is let go all the same.
  TKeptFindDialog::Fails = true;
  EXPECT_THROW(CFxGridFindDialog::ExecuteDBGridFindDialog(nullptr, grid, u""), Exception);
  EXPECT_EQ(TKeptFindDialog::Living, 0);
  // Static, so it would otherwise make the dialog throw in a later use as well.
  TKeptFindDialog::Fails = false;
  grid->SetDataSource(nullptr);
  source.SetDataSet(nullptr);
}

}  // namespace grid_find_dialog_test
