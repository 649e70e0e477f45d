// The fakes of the roll-column tests: a roll of two currencies, a context that hands it out
// by class id and records the masks asked for, the roll list answering as the test says,
// and a site form (the roll list may answer its controls later).
#pragma once

#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "nx/nvcl/hosting/fRolForm.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "nx/zud/runtime/uError.h"
#include "nx/nvcl/multigrid/uNxMultiGridRoll.h"
#include "tests/nx/nvcl/HostTestFakes.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/TestContext.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace multigrid_roll_test {

using namespace nx_nvcl;
using nx_widgets::TForm;

constexpr TGUID kCurrencyClass = TGUID::Parse("{5D0C9A61-2B7E-4C1F-9E33-7A1B2C3D4E5F}");
constexpr TGUID kCurrencySite = TGUID::Parse("{0E7B1F42-6C55-4A8D-B1E2-93F04A6C7D18}");

struct TCurrency {
  const char16_t* ID;
  const char16_t* Code;
  const char16_t* Name;
};
constexpr TCurrency kCurrencies[] = {{u"0000000001", u"EUR", u"Euro"}, {u"0000000002", u"USD", u"Dolár"}};

// The roll of currencies: looks up by "_ID", finds by the code in "_Text" (exactly or by its
// beginning) and answers the field "_TextField" names ("Code" or "Name").
class TCurrencyRoll : public host_fakes::TTestRoll {
 public:
  String DefaultTextKey;
  bool ProtectLookUp = false;
  // A look-up that fails with an error other than the data protection's.
  bool FailLookUp = false;
  // The thread's wait-window board while the last look-up ran.
  TIntfPtr<TNxWaitWinManager::INxWaitWinBoard> BoardDuringLookUp;
  std::vector<std::vector<String>> InitParamNames;

  static String FieldOf(const TCurrency& ARecord, const String& AField) {
    return AField == u"Name" ? String(ARecord.Name) : String(ARecord.Code);
  }
  static void Answer(TNxParameters* AParams, const TCurrency& ARecord) {
    AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(ARecord.ID);
    AParams->GetOrCreateParam(dtString, u"_Text")
        ->SetAsString(FieldOf(ARecord, AParams->ParamAsString(u"_TextField", u"Code")));
  }
  bool LookUp(TNxParameters* AParams) override {
    Note("LookUp");
    BoardDuringLookUp = WaitWinManager().ActiveBoard();
    if (ProtectLookUp) throw EDataProtection(u"protected");
    if (FailLookUp) throw Exception(u"the roll is gone");
    for (const TCurrency& c : kCurrencies)
      if (AParams->ParamAsString(u"_ID", String()) == c.ID) return Answer(AParams, c), true;
    AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(String());
    return false;
  }
  bool FindExact(TNxParameters* AParams) override {
    Note("FindExact");
    for (const TCurrency& c : kCurrencies)
      if (SameText(AParams->ParamAsString(u"_Text", String()), c.Code)) return Answer(AParams, c), true;
    return false;
  }
  bool FindPart(TNxParameters* AParams) override {
    Note("FindPart");
    const String part = AParams->ParamAsString(u"_Text", String());
    for (const TCurrency& c : kCurrencies)
      if (!part.empty() && part.size() <= String(c.Code).size() &&
          SameText(String(c.Code).substr(0, part.size()), part))
        return Answer(AParams, c), true;
    return false;
  }
  bool DeprecatedValidate(TNxValidate AType, TNxParameters* AParams, TNxPrefillingMethod) override {
    Note("DeprecatedValidate");
    if (AType == vkLookUp) return LookUp(AParams);
    if (AType == vkFindPart) return FindPart(AParams);
    return FindExact(AParams);
  }
  void InitParams(TNxParameters* AParams) override {
    Note("InitParams");
    AParams->GetOrCreateParam(dtString, u"RollOwn")->SetAsString(u"1");
  }
  String GetDefaultTextKey() override { return DefaultTextKey; }
};

class TRollContext
    : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxRollProvider, INxContextServiceLookup> {
 public:
  TIntfPtr<IInterface> GetService(const TGUID&) override { return nullptr; }
  TIntfPtr<INxRoll> Roll;
  std::vector<Integer> Masks;
  TIntfPtr<INxRoll> GetRoll(const TGUID& AClassID, Integer AMask) override {
    Masks.push_back(AMask);
    return AClassID == kCurrencyClass ? Roll : nullptr;
  }
  TIntfPtr<INxApplicationContext> GetAppContext() override { return RootAppContext(); }
};

// The roll list: answers as the test says and keeps a copy of the request.
class TFakeShowRoll : public TInterfaced<TInterfacedObject, INxShowRoll> {
 public:
  std::function<bool(TNxParameters*)> Answer;
  int Shown = 0;
  bool Execute(const TIntfPtr<INxContext>&, nx_widgets::TCustomForm*, const TIntfPtr<INxRoll>&, TNxParameters* AParams,
               const String&) override {
    ++Shown;
    return Answer ? Answer(AParams) : false;
  }
};

// A form the host hosts a site on: its controls may be answered later.
class TSiteForm : public TNxIntfControl<TForm, INxSiteForm> {
 public:
  using TNxIntfControl::TNxIntfControl;
};

// The roll parts every roll-column test needs: the roll, the context that hands it out, the
// roll list, the validate request a docked list answers through, a site form and the grid
// on it (the test gives the grid its data).
class MultiGridRollFixture : public nvcl_test::NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fRoll = new TCurrencyRoll;
    fRollHeld = TIntfPtr<INxRoll>(fRoll);
    fContext = new TRollContext;
    fContextHeld = TIntfPtr<INxContext>(fContext);
    fContext->Roll = fRollHeld;
    fShow = new TFakeShowRoll;
    fShowHeld = TIntfPtr<INxShowRoll>(fShow);
    RollFormParts()->Exchange(u"ShowRoll", [this] { return TIntfPtr<IInterface>(static_cast<INxShowRoll*>(fShow)); });
    fForm.SetBounds(0, 0, 400, 200);
    fGrid.OnGetContext = [this](TObject*) { return fContextHeld; };
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    RollFormParts()->RestoreAll();
    NCLControlsTest::TearDown();
  }
  template <class T>
  T* AddColumn(const String& AField, int AOrder, int AWidth) {
    auto* c = new T(&fForm);
    c->SetName(u"col" + AField);
    c->SetFieldName(AField);
    c->SetLayout(0);
    c->SetLine(0);
    c->SetOrder(AOrder);
    c->SetWidth(AWidth);
    fGrid.AddColumn(c);
    return c;
  }
  void Place() {
    fGrid.SetParent(&fForm);
    fGrid.SetBounds(0, 0, 300, 120);
    fForm.Show();
    fApp.ProcessMessages();
  }
  // The request parameters of the next validation, as the column hands them to the roll.
  std::unique_ptr<TNxParameters> CaptureRequestOf(TNxMultiGridCustomRollColumn* AColumn, TNxValidate AType) {
    std::unique_ptr<TNxParameters> seen;
    AColumn->OnBeforeValidate = [&](TObject*, bool, TNxParameters* AParams, TNxValidate) {
      seen.reset(static_cast<TNxParameters*>(AParams->Clone()));
    };
    AColumn->Validate(AType);
    AColumn->OnBeforeValidate = nullptr;
    return seen;
  }
  int RollCalls(const char* AName) const {
    return static_cast<int>(std::count(fRoll->Calls.begin(), fRoll->Calls.end(), std::string(AName)));
  }
  // The roll list docks: the request is queued for the site, its receiver the request object.
  void DockRollList() {
    fShow->Answer = [this](TNxParameters* AParams) {
      TObject* receiver = AParams->ParamAsObject(u"_AsyncRequestObject", nullptr);
      EXPECT_NE(receiver, nullptr);
      SiteRequestMessenger()->Add(fRequest, kCurrencySite, NXM_ROLLANSWER, receiver);
      AParams->GetOrCreateParam(dtBoolean, u"_AsyncRequest")->SetAsBoolean(true);
      return false;
    };
  }
  // AColumn's roll list docks: the validation waits for the answer, and a second one while
  // it waits raises 2501.
  void ValidateByDockedList(TNxMultiGridCustomRollColumn* AColumn) {
    DockRollList();
    EXPECT_FALSE(AColumn->Validate(vkList));
    EXPECT_TRUE(AColumn->InAsyncRequest());
    try {
      AColumn->Validate(vkFindExact);
      ADD_FAILURE() << "a second request while an answer is awaited";
    } catch (const NxError& e) {
      EXPECT_EQ(e.ErrorCode(), 2501);
      EXPECT_EQ(e.Message(), u"Validate is in async request");
    }
  }
  void Answer(bool AResult, const TCurrency& ARecord) {
    std::unique_ptr<TNxParameters> answer(NxCreate<TNxParameters>());
    answer->GetOrCreateParam(dtString, u"_ID")->SetAsString(ARecord.ID);
    answer->GetOrCreateParam(dtString, u"_Text")->SetAsString(ARecord.Code);
    fRequest->SetParams(answer.get());
    fRequest->SetResult(AResult);
    SiteRequestMessenger()->Proceed(kCurrencySite);
  }

  TCurrencyRoll* fRoll = nullptr;
  TIntfPtr<INxRoll> fRollHeld;
  TRollContext* fContext = nullptr;
  TIntfPtr<INxContext> fContextHeld;
  TFakeShowRoll* fShow = nullptr;
  TIntfPtr<INxShowRoll> fShowHeld;
  TIntfPtr<INxValidateRequest> fRequest{NxCreate<TNxValidateRequest>()};
  TSiteForm fForm{nullptr};
  TNxMultiGrid fGrid{nullptr};
  TDataSource fSource{nullptr};
};

}  // namespace multigrid_roll_test
