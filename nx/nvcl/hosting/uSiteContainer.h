// Site containers: the module's half of the link with a host site. A site is a host object
// with a form of its own (menu, client area, status bar); its container is told which site it
// hosts, lends the site's menu and controls to its own window through container pins, passes
// window events to the site, decides whether the site may close, and closes it.
//
// TNxCustomSiteContainer holds the link protocol (the site calls SetSite back from its
// SetContainer; the call-back is absorbed), visibility and focus, the close query and the
// hand-over of a site to the roll it came from. TNxFormSiteContainer is the container of a
// TSiteContainerForm: the form's menu, client panel and status-bar panel are its pins, and it
// can be frozen (its hosts disabled, the site neither closes nor hears keys). The form keeps
// the site's settings in the host's company cache under "SiteContainers\" and the site's
// packed class id, closes on NXM_SITECONTAINER with WParam 1 and redraws itself whole on
// NXM_SITEREDRAW.
//
// The window layer has no key preview: the form hands the site the keys that reach the form
// itself and the dialog keys its controls leave (as short cuts).
//
// Main thread only.
#pragma once

#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/nvcl/hosting/uContainerPins.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/Sets.h"

#include <memory>

enum TNxSiteContainerStatusItem : Byte { scActive, scVisible, scFocused, scPushed, scOverlaped };
using TNxSiteContainerStatus = TSet<TNxSiteContainerStatusItem>;

class INxSiteContainerProvider;

class INxSiteContainer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{28B1CC20-C19E-11D2-A712-006008A9D450}");
  virtual nx_widgets::TMenuItem* MenuItemByName(const String& AName) = 0;
  virtual nx_widgets::TWinControl* GetActiveControl() = 0;
  virtual void SetActiveControl(nx_widgets::TWinControl* Value) = 0;
  virtual TNxSiteContainerStatus GetStatus() = 0;
  virtual TIntfPtr<INxSiteContainerProvider> CreateProvider() = 0;
  virtual TIntfPtr<INxSite> GetSite() = 0;
  virtual void PostCloseSiteMessage() = 0;
  virtual void PostNotify(Integer ACode) = 0;
  virtual void MakeVisible() = 0;
  virtual void SetSite(const TIntfPtr<INxSite>& Value) = 0;
  virtual void UpdateContainer() = 0;
  virtual bool GetFrozen() = 0;
  virtual void Freeze(const String& AUserCaption, nx_widgets::TNotifyEvent AUserEvent) = 0;
  virtual void UnFreeze() = 0;
};

// The host's container into which sites are docked.
class INxSiteContainerProvider : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C1498FA0-E835-11D2-A0FB-006008ABDC8E}");
  virtual void PushSite(const TIntfPtr<INxSite>& ASite) = 0;
  virtual void PinSite(const TIntfPtr<INxSite>& ASite) = 0;
};

class INxRollInjection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C56D0C60-75F4-4F4A-97E5-A979FD4A3260}");
  virtual void SetRoll(const TIntfPtr<INxRoll>& ARoll) = 0;
};

class INxRollKeeper : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{42D3604F-B123-4B36-88CE-C8C46D4345D9}");
  virtual TIntfPtr<INxRoll> GetRoll() = 0;
};

// The caption of a container without a site (61856).
extern const char16_t* const SSiteContainerEmpty;  // "Prázdny"
// Freezing a frozen container.
constexpr Integer cSiteContainerAlreadyFrozen = 4700;
// The window system's help request; a frozen site-container form swallows it.
constexpr Cardinal NXM_SITEHELP = 0x0053;
extern const char16_t* const SSiteContainerAlreadyFrozen;  // "SiteContainerAlreadyFrozen"

namespace nx_nvcl {

class TSiteContainerForm;

class TNxCustomSiteContainer
    : public TInterfaced<TNxInterfacedObject, INxRollInjection, INxRollKeeper, INxSiteContainer> {
 public:
  TNxCustomSiteContainer();
  // Unlinks the site (its failures swallowed) while the container is still whole.
  void BeforeDestruction() override;
  ~TNxCustomSiteContainer() override;

  // Links or unlinks a site; the site's call-back from its SetContainer is absorbed. A site
  // whose linking fails has its form destroyed and stays stored (unlinked when the container
  // lets it go), and the failure passes on.
  void SetSite(const TIntfPtr<INxSite>& Value) override;
  TIntfPtr<INxSite> GetSite() override { return fSite; }
  // The site's close query, then not frozen; remembered as the prepared answer.
  bool CanCloseSiteNow();
  // Hands the site to the roll it belongs to, or closes it when it may close.
  void CloseSite();
  String GetCaption();
  bool Visible() const { return fVisible; }
  void SetVisible(bool Value);
  bool Focused() const { return fFocused; }
  void SetFocused(bool Value);

  nx_widgets::TWinControl* GetActiveControl() override;
  void SetActiveControl(nx_widgets::TWinControl* Value) override;
  TNxSiteContainerStatus GetStatus() override;
  TIntfPtr<INxSiteContainerProvider> CreateProvider() override { return nullptr; }
  void MakeVisible() override {}
  void UpdateContainer() override {}

  // The pins, in order, after the old ones are freed.
  void AddPins(std::initializer_list<TNxCustomContainerPin*> APins);
  void ClearPins();
  TNxContainerPinList* Pins() const { return fPins.get(); }

  void SetRoll(const TIntfPtr<INxRoll>& ARoll) override { fRoll = ARoll; }
  TIntfPtr<INxRoll> GetRoll() override { return fRoll; }

  virtual void GetDefaultSize(Integer& AWidth, Integer& AHeight);

 protected:
  // Where EnumComponents reports the site's parts (0 menu, 1 client, 2 status bar).
  virtual void AttachComponent(Integer AType, TComponent* AComponent) = 0;
  virtual void AfterLink();
  virtual void BeforeUnlink();
  virtual void BeforeActivatePins() {}
  virtual void AfterActivatePins() {}
  virtual nx_widgets::TWinControl* GetFocusedControl() { return nullptr; }
  virtual nx_widgets::TControl* FindControl(const String& AName, const String& AClass) { return nullptr; }

  TNxContainerPinList& PinList();
  // A reference held for the length of a call that may drop the last outside reference.
  TIntfPtr<INxSiteContainer> KeepAlive();

  TIntfPtr<INxSite> fSite;

 private:
  std::unique_ptr<TNxContainerPinList> fPins;
  bool fConnecting = false;
  bool fVisible = false;
  bool fFocused = false;
  bool fClosePrepared = false;
  bool fDestroying = false;
  std::unique_ptr<TNxComponentHolder> fActiveControl;
  TIntfPtr<INxRoll> fRoll;
};

// The container of a site-container form.
class TNxFormSiteContainer : public TNxCustomSiteContainer {
 public:
  explicit TNxFormSiteContainer(TSiteContainerForm* AForm);

  // Nil once the form is gone.
  TSiteContainerForm* Form() const;
  TNxMenuContainerPin* MenuPin() const { return fMenu; }
  TNxControlContainerPin* Panel() const { return fPanel; }
  TNxControlContainerPin* Statusbar() const { return fStatusbar; }

  nx_widgets::TMenuItem* MenuItemByName(const String& AName) override;
  void PostCloseSiteMessage() override { PostNotify(1); }
  // NXM_SITECONTAINER with WParam ACode to the form.
  void PostNotify(Integer ACode) override;
  void UpdateContainer() override;
  bool GetFrozen() override { return fFrozen; }
  // Raises NxError 4700 when frozen; disables the form's hosts, keeping their states.
  void Freeze(const String& AUserCaption, nx_widgets::TNotifyEvent AUserEvent) override;
  // The hosts get back the states the freeze kept.
  void UnFreeze() override;

 protected:
  void AttachComponent(Integer AType, TComponent* AComponent) override;
  void AfterLink() override;
  void BeforeUnlink() override;
  void BeforeActivatePins() override;
  nx_widgets::TWinControl* GetFocusedControl() override;
  nx_widgets::TControl* FindControl(const String& AName, const String& AClass) override;

 private:
  std::unique_ptr<TNxComponentHolder> fForm;
  TNxMenuContainerPin* fMenu;
  TNxControlContainerPin* fPanel;
  TNxControlContainerPin* fStatusbar;
  bool fFrozen = false;
  bool fFormHostDockSiteEnabled = true;
  bool fPanelHostControlEnabled = true;
  bool fStatusbarHostControlEnabled = true;
};

// The form a site is shown in.
class TSiteContainerForm : public TNCLForm {
 public:
  explicit TSiteContainerForm(TComponent* AOwner);
  // Close the linked site first (BeforeDestruction while the form is whole).
  void BeforeDestruction() override;
  ~TSiteContainerForm() override;

  TNxPanel* pnPanel;
  TNxPanel* pnStatusbar;
  TNxMainMenu* mnuMenu;

  TNxFormSiteContainer* Container() const { return fContainer; }
  const String& SiteCommand() const { return fSiteCommand; }
  // The dock site the form sits in; nil when it is not docked.
  nx_widgets::TWinControl* HostDockSite() const { return fHostDockSite; }
  void SetHostDockSite(nx_widgets::TWinControl* AValue) { fHostDockSite = AValue; }
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer AValue) { fHelpContext = AValue; }

  virtual void LinkContainer(TNxFormSiteContainer* AContainer);
  virtual void UnlinkContainer();
  virtual String GetPropertiesSubKey();
  virtual String GetPropertiesSection() { return u"SiteContainers"; }
  virtual void LoadProperties();
  virtual void SaveProperties();
  virtual void LoadingProperties(TNxParameters* AParams) {}
  virtual void SavingProperties(TNxParameters* AParams) {}
  virtual TIntfPtr<INxSiteContainer> CreateContainer();
  // A new container for ASite; the site links back through its SetContainer. A nil site is
  // refused (EArgumentNilException) before the site shown now is let go.
  virtual void InitSite(const TIntfPtr<INxSite>& ASite, const String& ASiteCommand);

  // The close of the form with the site's consent: the close query, then the close.
  void CloseForm();

  // The events of the form.
  virtual void FormShow();
  virtual void FormHide();
  // True when the form may close.
  virtual bool FormCloseQuery();
  void FormKeyPress(WideChar& AKey);
  void FormKeyDown(Word& AKey, nx_widgets::TShiftState AShift);
  void FormKeyUp(TObject* ASender, Word& AKey, nx_widgets::TShiftState AShift);
  // The site's answer to a short cut.
  bool FormShortCut(TWMKey& AMessage);

  bool Closing() const { return fClosing; }

 protected:
  void WndProc(TMessage& AMessage) override;
  void KeyDown(Word& AKey, nx_widgets::TShiftState AShift) override;
  void KeyUp(Word& AKey, nx_widgets::TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void CloseLinkedSite();
  bool ContainerFrozen() const { return fContainer != nullptr && fContainer->GetFrozen(); }
  // The company cache of the linked site's context; nil without one.
  TIntfPtr<INxCompanyCache> CompanyCache();

  TNxFormSiteContainer* fContainer = nullptr;
  bool fClosing = false;
  String fSiteCommand;

 private:
  nx_widgets::TWinControl* fHostDockSite = nullptr;
  Integer fHelpContext = 0;
};

}  // namespace nx_nvcl
