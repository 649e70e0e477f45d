// The find and order-by entries: the dialog is made by class id through the root context's
// object-creation service and called through its interface with the caller's arguments;
// answers and by-reference results come back; a context without the service, a class
// that offers no dialog interface or no object at all raise the interface-cast error.
#include "nx/nvcl/iGridFindDialog.h"

#include "nx/nvcl/iOrderByDialog.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <map>
#include <vector>

namespace grid_find_dialog_test {

using namespace nvcl_test;

// Records every call of either dialog and answers as told.
class TFakeDialogs : public TInterfaced<TInterfacedObject, INxGridFindDialogService, INxOrderByDialogService> {
 public:
  // Refers to the fixture's list, so the recorded lines outlive the fake, which is made anew for
  // each creation request.
  std::vector<std::string>& Calls;
  // Returned by both Execute overloads and the memory dialog; only the memory dialog also ties its
  // by-reference results to it.
  bool Answer = true;
  explicit TFakeDialogs(std::vector<std::string>& ACalls) : Calls(ACalls) {}

  void ExecuteDBGridFindDialog(const TIntfPtr<INxContext>& AContext, TObject* AGrid, const String& AAddFields) override {
    // Pointers are recorded as 1 or 0 for set or null, so a null context with a grid and
    // "CODE;NAME" gives "dbgrid 0 1 CODE;NAME".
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
    // The leading word tells the two Execute overloads apart in the shared list; of the arguments
    // only the sort key source is recorded.
    Calls.push_back("provider " + Narrow(ASortKeysSource));
    return Answer;
  }
  bool ExecuteMemoryDialog(const TIntfPtr<INxContext>&, String& ASortedColumns, bool& ADescending,
                           TStringList* AllColumns, nx_widgets::TWinControl*) override {
    // Recorded before the results are overwritten, so the line shows the values the caller passed
    // in. AllColumns is dereferenced, so a test that reaches this method must pass a list.
    Calls.push_back("memory " + Narrow(ASortedColumns) + " " + std::to_string(ADescending) + " " +
                    Narrow(AllColumns->Text()));
    // A refusal must leave both by-reference arguments untouched. On acceptance the direction is
    // flipped rather than set, so the result depends on the value passed in.
    if (Answer) {
      ASortedColumns = u"NAME;ID";
      ADescending = !ADescending;
    }
    return Answer;
  }
};

// Lists neither dialog interface, so creation succeeds and only the cast to the wanted interface
// can fail.
class TPlainObject : public TInterfacedObject {};

// The object-creation service registered with the root context for the test.
class TFakeFactory : public TInterfaced<TNxApplicationContextExtension, INxObjectFactory> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  // Maps a class id to a maker that runs on each request. Tests replace or clear entries to change
  // what the next creation yields.
  std::map<TGUID, std::function<TIntfPtr<IInterface>()>> Classes;
  std::vector<TGUID> Asked;
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    // Noted before the lookup, so an id with no maker is recorded too.
    Asked.push_back(ACLSID);
    auto it = Classes.find(ACLSID);
    // An unknown id yields a null object without an exception, which leaves raising the error to
    // the code that asked for the dialog.
    AObject = it == Classes.end() ? nullptr : it->second();
  }
};

class GridFindDialog : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fFactory = NxCreate<TFakeFactory>();
    fFactoryRef = TIntfPtr<INxObjectFactory>(static_cast<INxObjectFactory*>(fFactory));
    // The fake has two dialog interfaces, so the cast names one as the route to IInterface. The
    // same maker can serve both class ids, since the order-by interface is obtained from the
    // object by an interface cast.
    auto made = [this] { return TIntfPtr<IInterface>(static_cast<INxGridFindDialogService*>(NxCreate<TFakeDialogs>(fCalls))); };
    fFactory->Classes[kGridFindDialogCLSID] = made;
    fFactory->Classes[kOrderByDialogCLSID] = made;
    Internals()->RegisterExtension(INxObjectFactory::IID, TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(fFactory)));
  }
  void TearDown() override {
    // Runs before the base teardown and while the fixture's members, which the makers use through
    // the captured this, still exist.
    Internals()->UnregisterExtension(INxObjectFactory::IID, false);
    NvclTest::TearDown();
  }
  static TIntfPtr<INxApplicationContextInternals> Internals() {
    return IntfCast<INxApplicationContextInternals>(RootAppContext());
  }

  std::vector<std::string> fCalls;
  TFakeFactory* fFactory = nullptr;
  TIntfPtr<INxObjectFactory> fFactoryRef;  // keeps the factory while it is not registered
};

TEST_F(GridFindDialog, FindEntriesMakeTheFindClassAndPassTheirArguments) {
  TObject grid;
  CFxGridFindDialog::ExecuteDBGridFindDialog(nullptr, &grid, u"CODE;NAME");
  CFxGridFindDialog::ExecuteMultiGridFindDialog(&grid);
  EXPECT_EQ(fCalls, (std::vector<std::string>{"dbgrid 0 1 CODE;NAME", "multigrid 1"}));
  // Two entries, because each call asks for its own dialog object.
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
  // The memory line holds the incoming "ID" and 0, not the results, and the list's text ends its
  // single line with a line break.
  EXPECT_EQ(fCalls, (std::vector<std::string>{"dynsql 1 0 MAIN", "provider X", "memory ID 0 ID=Cislo\r\n"}));
  // The fake answers to both interfaces, so a wrong class id would still give the right results;
  // only the recorded id reveals it.
  EXPECT_EQ(fFactory->Asked.front(), kOrderByDialogCLSID);
}

TEST_F(GridFindDialog, ARefusedMemoryDialogLeavesTheOrderAsItWas) {
  // Replaces the maker from SetUp. The answer has to be set inside the maker, as the test never
  // holds the dialog that the entry creates.
  fFactory->Classes[kOrderByDialogCLSID] = [this] {
    auto* d = NxCreate<TFakeDialogs>(fCalls);
    d->Answer = false;
    return TIntfPtr<IInterface>(static_cast<INxOrderByDialogService*>(d));
  };
  TStringList all;
  String sorted = u"ID";
  // Starts as true so that an unwanted flip would show as false.
  bool descending = true;
  EXPECT_FALSE(CFxOrderByDialog::ExecuteMemoryDialog(nullptr, sorted, descending, &all, nullptr));
  EXPECT_EQ(sorted, u"ID");
  EXPECT_TRUE(descending);
}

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
  // The column list may be null here because the cast throws before the fake, which would
  // dereference it, is reached.
  EXPECT_THROW(CFxOrderByDialog::ExecuteMemoryDialog(nullptr, sorted, descending, nullptr, nullptr), EIntfCastError);
  // A context that is no object-creation service.
  Internals()->UnregisterExtension(INxObjectFactory::IID, false);
  EXPECT_THROW(CFxOrderByDialog::Execute(TIntfPtr<INxDynamicSQL>(), nullptr, nullptr, nullptr, u"MAIN"),
               EIntfCastError);
  Internals()->RegisterExtension(INxObjectFactory::IID, TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(fFactory)));
  // None of the four failures got as far as a dialog method.
  EXPECT_TRUE(fCalls.empty());
}

}  // namespace grid_find_dialog_test
