// A host site as the site containers and the roll display see it: a form of its own with a
// menu ("miSiteFile"), a client panel, a status-bar panel and a small view; it links back to
// the container it is given, notes every call, and answers as a roll site (rolled or
// detailed, asynchronous mode, default small size). Its context serves a company cache that
// keeps parameter trees per key, the roll provider, the service lookup and new sites.
#pragma once

#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "nx/nvcl/hosting/uSiteContainer.h"
#include "tests/nx/nvcl/CompanyCacheFake.h"
#include "tests/nx/nvcl/HostTestFakes.h"
#include "tests/support/TestContext.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace site_fakes {

using namespace nx_widgets;

using TSiteCompanyCache = nvcl_test::TTestCompanyCache;

class TTestSite;

// The host's context: company cache, roll provider, service lookup (the owner of requests
// and the container provider) and the new sites it makes.
class TSiteContext
    : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxRollProvider, INxContextServiceLookup> {
 public:
  TIntfPtr<INxCompanyCache> Cache{new TSiteCompanyCache()};
  TIntfPtr<INxCompanyCache> GetCompanyCache() override { return Cache; }
  TSiteCompanyCache& Storage() { return *dynamic_cast<TSiteCompanyCache*>(Cache.get()); }
  // INxRollProvider
  TGUID RollClass{};
  TIntfPtr<INxRoll> Roll;
  TIntfPtr<INxRoll> GetRoll(const TGUID& AClassID, Integer) override { return AClassID == RollClass ? Roll : nullptr; }
  // INxContextServiceLookup
  std::map<TGUID, TIntfPtr<IInterface>> Services;
  TIntfPtr<IInterface> GetService(const TGUID& AServiceID) override {
    auto it = Services.find(AServiceID);
    return it == Services.end() ? nullptr : it->second;
  }
  // New sites.
  std::function<TIntfPtr<INxContextualObject>(const TGUID&)> MakeSite;
  TIntfPtr<INxContextualObject> CreateContextualObject(const TGUID& AClassId) override {
    return MakeSite ? MakeSite(AClassId) : nullptr;
  }
};

class TRequestOwner : public TInterfaced<TInterfacedObject, INxSiteRequestOwner> {
 public:
  TGUID SiteID{};
  TGUID GetSiteID() override { return SiteID; }
};

class TContainerProvider : public TInterfaced<TInterfacedObject, INxSiteContainerProvider> {
 public:
  std::vector<std::string> Calls;
  bool Fail = false;
  // What the host does while it docks the site.
  std::function<void()> OnPush;
  void PushSite(const TIntfPtr<INxSite>&) override {
    Calls.push_back("PushSite");
    if (Fail) throw Exception(u"docking failed");
    if (OnPush) OnPush();
  }
  void PinSite(const TIntfPtr<INxSite>&) override { Calls.push_back("PinSite"); }
};

class TTestSite : public TInterfaced<TInterfacedObject, INxSite, INxWindowEvents, INxContextualObject, INxCOMObject,
                                     INxRollSite, INxSiteFormClass> {
 public:
  explicit TTestSite(TIntfPtr<INxContext> AContext = nullptr) : Context(std::move(AContext)) {
    SiteForm = new TForm(nullptr);
    SiteForm->SetName(u"SiteForm");
    Menu = new TMainMenu(SiteForm);
    auto* file = new TMenuItem();
    file->SetName(u"miSiteFile");
    file->SetCaption(u"Súbor lokality");
    Menu->Items()->Add(file);
    Client = new TWinControl(SiteForm);
    Client->SetName(u"SiteClient");
    Client->SetParent(SiteForm);
    Client->SetBounds(0, 0, 200, 100);
    Client->SetAlign(TAlign::alClient);
    Edit = new TWinControl(SiteForm);
    Edit->SetName(u"SiteEdit");
    Edit->SetTabStop(true);
    Edit->SetParent(Client);
    Edit->SetBounds(5, 5, 80, 20);
    Status = new TWinControl(SiteForm);
    Status->SetName(u"SiteStatus");
    Status->SetParent(SiteForm);
    Status->SetBounds(0, 100, 200, 23);
    Status->SetAlign(TAlign::alBottom);
    Small = new TWinControl(SiteForm);
    Small->SetName(u"SiteSmall");
    Small->SetParent(SiteForm);
    Small->SetBounds(0, 0, 150, 80);
    Small->SetAlign(TAlign::alClient);
  }
  ~TTestSite() override { TObject::Free(SiteForm); }

  std::vector<std::string> Calls;
  TIntfPtr<INxContext> Context;
  TIntfPtr<INxSiteContainer> Container;
  TForm* SiteForm;
  TMainMenu* Menu;
  TWinControl* Client;
  TWinControl* Edit;
  TWinControl* Status;
  TWinControl* Small;
  TGUID ClsId{};
  bool CanClose = true;
  bool FailLink = false;
  bool Detailed = false;
  bool Rolled = true;
  bool AsyncMode = false;
  Integer SmallWidth = 320, SmallHeight = 240;
  bool ShortCutAnswer = false;
  TIntfPtr<INxValidateRequest> Request;
  std::vector<String> SiteCommands;
  std::function<void()> OnOpenDone;

  // INxSite
  String GetCaption() override { return u"Odberatelia"; }
  Integer GetHelpContext() override { return 77; }
  void GetDefaultSize(Integer& AWidth, Integer& AHeight) override { AWidth = 500, AHeight = 300; }
  void EnumComponents(Integer, const TNxEnumComponentsProc& AProc) override {
    Note("EnumComponents");
    AProc(0, Menu);
    AProc(1, Client);
    AProc(2, Status);
    AProc(4, Small);
  }
  void SetContainer(const TIntfPtr<INxSiteContainer>& Value) override {
    Note(Value ? "SetContainer" : "SetContainer(nil)");
    TIntfPtr<INxSiteContainer> old = Container;
    Container = Value;
    // The site tells the container it got, or the one it leaves.
    if (Value)
      Value->SetSite(TIntfPtr<INxSite>(static_cast<INxSite*>(this)));
    else if (old)
      old->SetSite(nullptr);
  }
  TIntfPtr<INxSiteContainer> GetContainer() override { return Container; }
  void AfterContainerLink() override {
    Note("AfterContainerLink");
    if (FailLink) throw Exception(u"link failed");
  }
  void BeforeContainerUnlink() override { Note("BeforeContainerUnlink"); }
  void Close() override { Note("Close"); }
  void DestroyForm(bool) override { Note("DestroyForm"); }
  void ApplySiteCommand(const String& ASiteCommand) override {
    Note("ApplySiteCommand");
    SiteCommands.push_back(ASiteCommand);
  }
  void OpenDone() override {
    Note("OpenDone");
    if (OnOpenDone) OnOpenDone();
  }
  // The site may narrow the window's minimum width (0: it leaves the limits alone).
  Integer MinWidthAnswer = 0;
  void GetConstraints(Integer& AMinWidth, Integer&, Integer&, Integer&) override {
    if (MinWidthAnswer > 0) AMinWidth = MinWidthAnswer;
  }
  void InitRequest(const TIntfPtr<IInterface>& ARequest) override {
    Note("InitRequest");
    Request = IntfCast<INxValidateRequest>(ARequest);
  }
  void VerifyFormExists() override { Note("VerifyFormExists"); }
  // INxWindowEvents
  void CloseQuery(bool& ACanClose) override {
    Note("CloseQuery");
    ACanClose = CanClose;
  }
  void Show() override { Note("Show"); }
  void Hide() override { Note("Hide"); }
  void Activate() override { Note("Activate"); }
  void Deactivate() override { Note("Deactivate"); }
  void Resize() override {}
  void KeyPress(char16_t& AKey) override { Note("KeyPress:" + std::to_string(int(AKey))); }
  void KeyDown(Word& AKey, TShiftState) override {
    Note("KeyDown:" + std::to_string(AKey));
    if (UseKeyDown != 0 && AKey == UseKeyDown) AKey = 0;
  }
  // The key the site uses up in its key-down (0: none).
  Word UseKeyDown = 0;
  void KeyUp(Word& AKey, TShiftState) override { Note("KeyUp:" + std::to_string(AKey)); }
  bool WantKeyEvents() override { return true; }
  void GotFocus() override {}
  void LostFocus() override {}
  bool DoNotConfirmWhenClose() override { return false; }
  bool IsShortCut(TWMKey& AMessage) override {
    Note("IsShortCut:" + std::to_string(AMessage.CharCode()));
    return ShortCutAnswer;
  }
  bool HandleExtendedShortCuts(TWMKey&) override { return false; }
  // INxContextualObject, INxCOMObject, INxSiteFormClass
  TIntfPtr<INxContext> GetContext() override { return Context; }
  TGUID GetCOMCLSID() override { return ClsId; }
  String GetFormClassName() override { return u"TTestSiteForm"; }
  // INxRollSite
  bool GetDetailed() override { return Detailed; }
  void SetDetailed(bool AValue) override {
    Note(AValue ? "SetDetailed(1)" : "SetDetailed(0)");
    Detailed = AValue;
  }
  bool GetRolled() override { return Rolled; }
  void SetRolled(bool AValue) override {
    Note(AValue ? "SetRolled(1)" : "SetRolled(0)");
    Rolled = AValue;
  }
  void StartAsyncMode() override {
    Note("StartAsyncMode");
    AsyncMode = true;
  }
  void DisableCommand() override { Note("DisableCommand"); }
  bool GetAsyncMode() override { return AsyncMode; }
  void StopDetailed() override { Note("StopDetailed"); }
  void GetDefaultSmallSize(Integer& AWidth, Integer& AHeight) override {
    AWidth = SmallWidth;
    AHeight = SmallHeight;
  }
  void DetailedChanged() override { Note("DetailedChanged"); }
  TGUID RollCLSID() override { return TGUID(); }

  bool Called(const std::string& AName) const {
    for (const std::string& c : Calls)
      if (c == AName) return true;
    return false;
  }
  int CountOf(const std::string& AName) const {
    int n = 0;
    for (const std::string& c : Calls) n += c == AName;
    return n;
  }

 private:
  void Note(std::string AName) { Calls.push_back(std::move(AName)); }
};

// A roll that hands out and takes back its cached site.
class TSiteRoll : public host_fakes::TTestRoll {
 public:
  bool Caching = false;
  Integer Mask = 0;
  TGUID SiteClass = TGUID::Parse("{5A1E0000-0000-0000-0000-000000000001}");
  bool HasSiteCaching() override { return Caching; }
  Integer GetMask() override { return Mask; }
  TGUID SiteClassID() override { return SiteClass; }
};

}  // namespace site_fakes
