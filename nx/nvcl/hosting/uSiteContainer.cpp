/*
 * Joins a host site to a container and the container to a form, and takes them apart again when
 * either end closes. InitSite gives the site a new container; the site's call back into SetSite
 * attaches its parts to the pins, and LinkContainer then tells the form. Show, hide and key events
 * travel from the form through the container to the site, while a close runs the site's query,
 * CloseSite and UnlinkContainer. The form's fContainer is a raw pointer that UnlinkContainer
 * clears, so FormShow and CloseLinkedSite hold a reference of their own and test the pointer again
 * after calls into the site.
 */
#include "nx/nvcl/hosting/uSiteContainer.h"

#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/IntfCast.h"

const char16_t* const SSiteContainerEmpty = u"Prázdny";
const char16_t* const SSiteContainerAlreadyFrozen = u"SiteContainerAlreadyFrozen";

namespace nx_nvcl {

namespace {

// The "SiteOperation" log while it is active; nil otherwise.
TNxCustomLog* SiteContainerLog() {
  TNxCustomLog* log = FindModuleLog(u"SiteOperation");
  return log && log->GetActive() ? log : nullptr;
}

void SiteContainerLogLine(TNxFineLogLevel ALevel, const String& AText) {
  if (TNxCustomLog* log = SiteContainerLog()) CFxLog::Log(log, ALevel, AText);
}

TIntfPtr<INxWindowEvents> SiteWindowEvents(const TIntfPtr<INxSite>& ASite) {
  return ASite ? IntfCast<INxWindowEvents>(ASite) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxCustomSiteContainer

TNxCustomSiteContainer::TNxCustomSiteContainer() : fActiveControl(std::make_unique<TNxComponentHolder>()) {}

void TNxCustomSiteContainer::BeforeDestruction() {
  fDestroying = true;
  try {
    SetSite(nullptr);
  } catch (...) {
    // A site that fails to let go cannot stop the container from going.
  }
  TNxInterfacedObject::BeforeDestruction();
}

TNxCustomSiteContainer::~TNxCustomSiteContainer() {
  ClearPins();
  fPins.reset();
  fActiveControl.reset();
}

TIntfPtr<INxSiteContainer> TNxCustomSiteContainer::KeepAlive() {
  // During destruction, or at a count of zero, a temporary reference would fall back to zero on
  // release and free the object in the middle of the call. Callers then get nil and run without
  // one.
  if (fDestroying || RefCount() <= 0) return nullptr;
  return TIntfPtr<INxSiteContainer>(static_cast<INxSiteContainer*>(this));
}

TNxContainerPinList& TNxCustomSiteContainer::PinList() {
  if (!fPins) fPins = std::make_unique<TNxContainerPinList>(false);
  return *fPins;
}

void TNxCustomSiteContainer::SetSite(const TIntfPtr<INxSite>& Value) {
  const String name = ClassName() + u".SetSite";
  SiteContainerLogLine(llEnter, name);
  // fConnecting marks the site's call-back out of its own SetContainer; letting it through would
  // start a second link or unlink inside the first. Setting the site already held does nothing
  // either.
  if (fConnecting || Value.get() == fSite.get()) {
    SiteContainerLogLine(llLeave, name);
    return;
  }
  TIntfPtr<INxSiteContainer> keep = KeepAlive();
  fConnecting = true;
  try {
    // The old site is let go before the new one is stored, because BeforeUnlink works on fSite. If
    // letting go throws, fSite still holds the old site and the new one is never touched.
    if (fSite) {
      BeforeUnlink();
      fSite->SetContainer(nullptr);
    }
    fSite = Value;
    if (fSite) {
      try {
        fSite->SetContainer(TIntfPtr<INxSiteContainer>(static_cast<INxSiteContainer*>(this)));
        TNxCustomLog* log = SiteContainerLog();
        if (log) {
          CFxLog::Log(log, llEnter, name + u".Link");
          String formClass;
          if (TIntfPtr<INxSiteFormClass> cls = Supports<INxSiteFormClass>(fSite)) formClass = cls->GetFormClassName();
          log->WriteEvent(logInfo, u"FormClass: " + formClass);
        }
        AfterLink();
        if (log) CFxLog::Log(log, llLeave, name + u".Link");
      } catch (...) {
        TIntfPtr<INxSite> failed = fSite;
        // fConnecting is still set, so the site's call-back with nil is absorbed and fSite keeps
        // the failed site.
        try {
          failed->SetContainer(nullptr);
        } catch (...) {
          // Best-effort clean-up: the link's own failure, passed on below, is what the caller sees.
        }
        // The site stays linked: it still holds its object and hears BeforeContainerUnlink
        // when the container lets it go.
        failed->DestroyForm(true);
        throw;
      }
    }
  } catch (...) {
    // Without this reset each later SetSite would return at its first test, and the container
    // could never change its site again.
    fConnecting = false;
    SiteContainerLogLine(llLeave, name);
    throw;
  }
  fConnecting = false;
  SiteContainerLogLine(llLeave, name);
}

void TNxCustomSiteContainer::AfterLink() {
  // The pins receive the site's menu and controls before the site hears that the link stands.
  fSite->EnumComponents(-1, [this](Integer AType, TComponent* AComponent) { AttachComponent(AType, AComponent); });
  fSite->AfterContainerLink();
}

// Hides first, while the site can still take its Deactivate and Hide events and the pins still
// hold its parts. The prepared close answer and the remembered control belong to the site that
// leaves, so neither may carry over to the next one.
void TNxCustomSiteContainer::BeforeUnlink() {
  if (fVisible) SetVisible(false);
  fSite->BeforeContainerUnlink();
  if (fPins) fPins->Reset();
  fClosePrepared = false;
  fActiveControl->SetComponent(nullptr);
}

// Asks the site first and tests the freeze second, so a frozen container refuses even when the
// site agrees. Keeping the answer in fClosePrepared lets a CloseSite that follows go ahead without
// a second query.
bool TNxCustomSiteContainer::CanCloseSiteNow() {
  bool result = true;
  if (fSite) SiteWindowEvents(fSite)->CloseQuery(result);
  if (result) result = !GetFrozen();
  fClosePrepared = result;
  return result;
}

// Has two ways out. If the roll holds no site yet, the site is handed to it and unlinked, which
// leaves fSite nil and skips the plain close. Otherwise the site is detached and closed when the
// prepared answer or a fresh query allows it; a refusal on the roll path leads to one more query
// there. A site that refuses stays linked, so a caller that must know the outcome has to look at
// GetSite.
void TNxCustomSiteContainer::CloseSite() {
  TIntfPtr<INxSiteContainer> keep = KeepAlive();
  bool askAgain = false;
  if (fSite && fRoll && !fRoll->GetRollSite()) {
    if (fClosePrepared || CanCloseSiteNow()) {
      TIntfPtr<INxSite> site = fSite;
      TIntfPtr<INxRoll> roll = fRoll;
      roll->SetRollSite(site);
      SetSite(nullptr);
      if (TIntfPtr<INxSite> rollSite = roll->GetRollSite())
        if (TIntfPtr<INxRollSite> rs = Supports<INxRollSite>(rollSite)) rs->StopDetailed();
    } else {
      askAgain = true;
    }
  }
  if (fSite && ((!askAgain && fClosePrepared) || CanCloseSiteNow())) {
    TIntfPtr<INxSite> site = fSite;
    // The site's call-back into SetSite does the unlinking here and empties fSite; the local
    // reference keeps the site for the Close that follows.
    site->SetContainer(nullptr);
    site->Close();
  }
}

String TNxCustomSiteContainer::GetCaption() { return fSite ? fSite->GetCaption() : String(SSiteContainerEmpty); }

// The order depends on the direction. Hiding drops the focus, tells the site, then switches the
// pins off; showing switches the pins on, then tells the site. The site thus hears both events
// while its pins are active. fVisible changes before BeforeActivatePins because the form container
// sizes its status bar by it.
void TNxCustomSiteContainer::SetVisible(bool Value) {
  if (fVisible == Value) return;
  if (!Value && fFocused) SetFocused(false);
  fVisible = Value;
  if (!Value && fSite) SiteWindowEvents(fSite)->Hide();
  BeforeActivatePins();
  try {
    if (fPins) fPins->SetActive(Value);
  } catch (...) {
    AfterActivatePins();
    throw;
  }
  AfterActivatePins();
  if (Value && fSite) SiteWindowEvents(fSite)->Show();
}

// Gaining the focus shows the container first, then focuses the control remembered at the last
// loss. Losing it remembers the form's active control before Deactivate, whose handler could move
// the focus. Without a site nothing is activated or remembered.
void TNxCustomSiteContainer::SetFocused(bool Value) {
  if (fFocused == Value) return;
  if (Value && !fVisible) SetVisible(true);
  fFocused = Value;
  if (!fSite) return;
  if (Value) {
    SiteWindowEvents(fSite)->Activate();
    if (TComponent* held = fActiveControl->Component()) {
      FocusControlIfAssigned(dynamic_cast<nx_widgets::TControl*>(held));
    } else if (!fActiveControl->ComponentName().empty()) {
      // With no component held but a name still known, the control is looked up on the form by
      // name and class. A match that is not a TWinControl is passed over.
      if (auto* win = dynamic_cast<nx_widgets::TWinControl*>(
              FindControl(fActiveControl->ComponentName(), fActiveControl->ComponentClass())))
        FocusControlIfAssigned(win);
    }
  } else {
    fActiveControl->SetComponent(GetFocusedControl());
    SiteWindowEvents(fSite)->Deactivate();
  }
}

nx_widgets::TWinControl* TNxCustomSiteContainer::GetActiveControl() {
  if (fFocused) return GetFocusedControl();
  return dynamic_cast<nx_widgets::TWinControl*>(fActiveControl->Component());
}

// Without the focus the control is only noted, for SetFocused to use later, and only if it lies in
// one of the pins. Nil is ignored, so it cannot clear the remembered control.
void TNxCustomSiteContainer::SetActiveControl(nx_widgets::TWinControl* Value) {
  if (!Value) return;
  if (fFocused) {
    TControlHelper::FocusControl(Value);
  } else if (fPins && fPins->ContainsControl(Value)) {
    fActiveControl->SetComponent(Value);
  }
}

TNxSiteContainerStatus TNxCustomSiteContainer::GetStatus() {
  TNxSiteContainerStatus result;
  if (fSite) result.Include(scActive);
  if (fVisible) result.Include(scVisible);
  if (fFocused) result.Include(scFocused);
  return result;
}

void TNxCustomSiteContainer::GetDefaultSize(Integer& AWidth, Integer& AHeight) {
  AWidth = 0;
  AHeight = 0;
  if (fSite) fSite->GetDefaultSize(AWidth, AHeight);
}

void TNxCustomSiteContainer::AddPins(std::initializer_list<TNxCustomContainerPin*> APins) {
  ClearPins();
  for (TNxCustomContainerPin* pin : APins) PinList().Add(pin);
}

// The pins are reset before they are freed. TNxFormSiteContainer keeps raw pointers to the same
// pins, so after its constructor neither this nor AddPins may be called while those pointers are
// still in use.
void TNxCustomSiteContainer::ClearPins() {
  if (!fPins) return;
  fPins->Reset();
  fPins->DeleteAll();
}

// ---------------------------------------------------------------------------
// TNxFormSiteContainer

TNxFormSiteContainer::TNxFormSiteContainer(TSiteContainerForm* AForm)
    : fForm(std::make_unique<TNxComponentHolder>()),
      fMenu(new TNxMenuContainerPin(AForm->mnuMenu)),
      fPanel(new TNxControlContainerPin(AForm->pnPanel)),
      fStatusbar(new TNxControlContainerPin(AForm->pnStatusbar)) {
  fForm->SetComponent(AForm);
  AddPins({fMenu, fPanel, fStatusbar});
}

// The static_cast holds because the constructor alone fills the holder, and with a
// TSiteContainerForm.
TSiteContainerForm* TNxFormSiteContainer::Form() const { return static_cast<TSiteContainerForm*>(fForm->Component()); }

// A component of an unexpected class casts to nil, so its pin is given nil. Other type codes are
// ignored.
void TNxFormSiteContainer::AttachComponent(Integer AType, TComponent* AComponent) {
  switch (AType) {
    case 0: fMenu->SetMenu(dynamic_cast<TMenu*>(AComponent)); break;
    case 1: fPanel->SetControl(dynamic_cast<nx_widgets::TControl*>(AComponent)); break;
    case 2: fStatusbar->SetControl(dynamic_cast<nx_widgets::TControl*>(AComponent)); break;
    default: break;
  }
}

void TNxFormSiteContainer::AfterLink() {
  TNxCustomSiteContainer::AfterLink();
  if (TSiteContainerForm* form = Form()) form->LinkContainer(this);
}

// The form saves its settings and forgets the container before the base hides the site. A FormHide
// set off by the form's Close then finds no container, and the hiding is left to the base.
void TNxFormSiteContainer::BeforeUnlink() {
  if (TSiteContainerForm* form = Form()) form->UnlinkContainer();
  TNxCustomSiteContainer::BeforeUnlink();
}

void TNxFormSiteContainer::BeforeActivatePins() {
  TSiteContainerForm* form = Form();
  if (!form) return;
  nx_widgets::TControl* bar = fStatusbar->Control();
  // The panel takes the height of the site's bar: a bar 24 high in a visible container gives 24,
  // while a hidden container or a site without a bar gives 0.
  form->pnStatusbar->SetHeight(Visible() && bar ? bar->Height() : 0);
}

nx_widgets::TWinControl* TNxFormSiteContainer::GetFocusedControl() {
  TSiteContainerForm* form = Form();
  return form ? form->ActiveControl() : nullptr;
}

nx_widgets::TControl* TNxFormSiteContainer::FindControl(const String& AName, const String& AClass) {
  TSiteContainerForm* form = Form();
  if (!form) return nullptr;
  nx_widgets::TControl* found = FindControlByName(form, AName);
  return found && (AClass.empty() || found->ClassName() == AClass) ? found : nullptr;
}

// While the container is hidden the site's own menu is searched first and the form's menu is the
// fallback. While it is visible only the form's menu is searched, since the pin then lends the
// site's menu to it.
nx_widgets::TMenuItem* TNxFormSiteContainer::MenuItemByName(const String& AName) {
  if (!Visible())
    if (TMenu* menu = fMenu->Menu())
      if (nx_widgets::TMenuItem* item = FindMenuItemByName(AName, menu->Items())) return item;
  TSiteContainerForm* form = Form();
  return form ? FindMenuItemByName(AName, form->mnuMenu->Items()) : nullptr;
}

// The message is queued, so the caller returns before the form acts. PostCloseSiteMessage, for
// example, queues code 1, which WndProc later turns into CloseForm.
void TNxFormSiteContainer::PostNotify(Integer ACode) {
  TSiteContainerForm* form = Form();
  if (form) nx_widgets::Application().PostMessage(form->Handle(), NXM_SITECONTAINER, static_cast<WPARAM>(ACode), 0);
}

void TNxFormSiteContainer::UpdateContainer() {
  TNxCustomSiteContainer::UpdateContainer();
  if (TSiteContainerForm* form = Form(); form && fSite) form->SetHelpContext(fSite->GetHelpContext());
}

// A second freeze is refused because it would record the disabled hosts as the state to restore. A
// panel host enabled beforehand is kept as true, disabled, and enabled again by UnFreeze; one
// already disabled is kept as false and stays disabled. Both arguments are ignored.
void TNxFormSiteContainer::Freeze(const String&, nx_widgets::TNotifyEvent) {
  if (fFrozen)
    throw NxError::Create(cSiteContainerAlreadyFrozen, SSiteContainerAlreadyFrozen, esSerious);
  fFrozen = true;
  TSiteContainerForm* form = Form();
  if (nx_widgets::TWinControl* dock = form ? form->HostDockSite() : nullptr) {
    fFormHostDockSiteEnabled = dock->Enabled();
    dock->SetEnabled(false);
  }
  if (nx_widgets::TWinControl* host = fPanel->HostControl()) {
    fPanelHostControlEnabled = host->Enabled();
    host->SetEnabled(false);
  }
  if (nx_widgets::TWinControl* host = fStatusbar->HostControl()) {
    fStatusbarHostControlEnabled = host->Enabled();
    host->SetEnabled(false);
  }
}

// Must follow a Freeze: the kept states are written back without a test of fFrozen, and they start
// out true.
void TNxFormSiteContainer::UnFreeze() {
  TSiteContainerForm* form = Form();
  if (nx_widgets::TWinControl* dock = form ? form->HostDockSite() : nullptr) dock->SetEnabled(fFormHostDockSiteEnabled);
  if (nx_widgets::TWinControl* host = fPanel->HostControl()) host->SetEnabled(fPanelHostControlEnabled);
  if (nx_widgets::TWinControl* host = fStatusbar->HostControl()) host->SetEnabled(fStatusbarHostControlEnabled);
  fFrozen = false;
}

// ---------------------------------------------------------------------------
// TSiteContainerForm

TSiteContainerForm::TSiteContainerForm(TComponent* AOwner) : TNCLForm(AOwner) {
  SetText(u"SiteContainerForm");
  SetBounds(Left(), Top(), 366, 309);
  // The site sees the keys of every control on the form first.
  SetKeyPreview(true);
  mnuMenu = new TNxMainMenu(this);
  mnuMenu->SetName(u"mnuMenu");
  SetMenu(mnuMenu);
  pnStatusbar = new TNxPanel(this);
  pnStatusbar->SetName(u"pnStatusbar");
  pnStatusbar->SetParent(this);
  pnStatusbar->SetAlign(nx_widgets::TAlign::alBottom);
  pnStatusbar->SetHeight(19);
  pnPanel = new TNxPanel(this);
  pnPanel->SetName(u"pnPanel");
  pnPanel->SetParent(this);
  pnPanel->SetAlign(nx_widgets::TAlign::alClient);
  OnShow = [this](TObject*) { FormShow(); };
  OnHide = [this](TObject*) { FormHide(); };
}

void TSiteContainerForm::BeforeDestruction() {
  // While the whole form stands: its settings hooks are still its own.
  CloseLinkedSite();
  TNCLForm::BeforeDestruction();
}

TSiteContainerForm::~TSiteContainerForm() {
  // Finds nothing to do after BeforeDestruction, which leaves fContainer nil.
  CloseLinkedSite();
  // The base's own tear-down must not reach the events of a form that is gone.
  OnShow = nullptr;
  OnHide = nullptr;
}

void TSiteContainerForm::CloseLinkedSite() {
  if (!fContainer) return;
  TIntfPtr<INxSiteContainer> keep(static_cast<INxSiteContainer*>(fContainer));
  // Stays set, as the form is going: it stops UnlinkContainer from calling Close and makes
  // FormCloseQuery answer True at once.
  fClosing = true;
  try {
    // A successful close comes back through UnlinkContainer and clears fContainer, so the test
    // below catches only a site that stayed.
    fContainer->CloseSite();
  } catch (...) {
    // The form goes in any case.
  }
  // A site that refused (or a frozen container) stays linked to a container without a form,
  // but its menu and controls go home first: the form's panels would free them with
  // themselves.
  if (fContainer && fContainer->GetSite()) {
    try {
      fContainer->SetVisible(false);
    } catch (...) {
      // The form goes in any case.
    }
  }
  fContainer = nullptr;
}

void TSiteContainerForm::InitSite(const TIntfPtr<INxSite>& ASite, const String& ASiteCommand) {
  // Refused before the site shown now is let go.
  if (!ASite) throw EArgumentNilException(u"Parameter ASite must be specified");
  if (fContainer) fContainer->SetSite(nullptr);
  TIntfPtr<INxSiteContainer> container = CreateContainer();
  // fContainer is not set here: the site calls SetSite on the new container, and AfterLink reaches
  // LinkContainer, which stores it.
  ASite->SetContainer(container);
  // Kept for FormShow, which applies it to the site whenever the form is shown with one.
  fSiteCommand = ASiteCommand;
}

TIntfPtr<INxSiteContainer> TSiteContainerForm::CreateContainer() {
  return TIntfPtr<INxSiteContainer>(static_cast<INxSiteContainer*>(NxCreate<TNxFormSiteContainer>(this)));
}

void TSiteContainerForm::LinkContainer(TNxFormSiteContainer* AContainer) {
  // Stored before loading, because both the settings key and the company cache are found through
  // the container's site.
  fContainer = AContainer;
  LoadProperties();
}

void TSiteContainerForm::UnlinkContainer() {
  // Has to run before fContainer is cleared, or there would be no cache to save to.
  SaveProperties();
  fContainer = nullptr;
  // With fClosing unset the site has left by itself, and an empty form closes after it. During a
  // close already under way, the caller finishes the job.
  if (!fClosing) Close();
}

String TSiteContainerForm::GetPropertiesSubKey() {
  TGUID clsid{};
  if (fContainer)
    if (TIntfPtr<INxCOMObject> com = IntfCast<INxCOMObject>(fContainer->GetSite())) clsid = com->GetCOMCLSID();
  // Sites with the same class id share one stored set of settings.
  return GetPropertiesSection() + u"\\" + ZUDGuid::Pack(clsid);
}

TIntfPtr<INxCompanyCache> TSiteContainerForm::CompanyCache() {
  if (!fContainer) return nullptr;
  TIntfPtr<INxContextualObject> contextual = IntfCast<INxContextualObject>(fContainer->GetSite());
  TIntfPtr<INxContext> context = contextual ? contextual->GetContext() : nullptr;
  return context ? context->GetCompanyCache() : nullptr;
}

void TSiteContainerForm::LoadProperties() {
  TOwnedPtr<TNxParameters> params(new TNxParameters());
  if (TIntfPtr<INxCompanyCache> cache = CompanyCache())
    cache->LoadPropertiesForCompany(GetPropertiesSubKey(), params.get());
  // Runs even without a cache, with an empty tree, so an override must cope with absent values.
  LoadingProperties(params.get());
}

void TSiteContainerForm::SaveProperties() {
  TOwnedPtr<TNxParameters> params(new TNxParameters());
  SavingProperties(params.get());
  if (fContainer)
    if (TIntfPtr<INxCompanyCache> cache = CompanyCache())
      cache->SavePropertiesForCompany(GetPropertiesSubKey(), params.get());
}

void TSiteContainerForm::CloseForm() {
  if (FormCloseQuery()) Close();
}

// Answers True at once while a close is running, so a nested call does not ask the site again.
// Otherwise the site is asked and, if it agrees, closed right here on the prepared answer.
// fClosing keeps UnlinkContainer from closing the form meanwhile; that is left to the caller, as
// in CloseForm. The flag is cleared on a refusal or exception too, so a later attempt asks afresh.
bool TSiteContainerForm::FormCloseQuery() {
  if (fClosing) return true;
  fClosing = true;
  bool canClose = false;
  try {
    canClose = fContainer == nullptr || fContainer->CanCloseSiteNow();
    if (canClose && fContainer) {
      TIntfPtr<INxSiteContainer> keep(static_cast<INxSiteContainer*>(fContainer));
      fContainer->CloseSite();
    }
  } catch (...) {
    fClosing = false;
    throw;
  }
  fClosing = false;
  return canClose;
}

void TSiteContainerForm::FormShow() {
  if (!fContainer) return;
  TIntfPtr<INxSiteContainer> keep(static_cast<INxSiteContainer*>(fContainer));
  fContainer->SetVisible(true);
  // Showing can make the site leave, which clears fContainer; the same holds for the command and
  // OpenDone below, hence the test before the focus.
  if (!fContainer) return;
  if (TIntfPtr<INxSite> site = fContainer->GetSite()) {
    site->ApplySiteCommand(fSiteCommand);
    site->OpenDone();
  }
  if (fContainer) fContainer->SetFocused(true);
}

// A frozen container keeps its visible and focused state even though its form is hidden.
void TSiteContainerForm::FormHide() {
  if (!fContainer || fContainer->GetFrozen()) return;
  TIntfPtr<INxSiteContainer> keep(static_cast<INxSiteContainer*>(fContainer));
  fContainer->SetFocused(false);
  fContainer->SetVisible(false);
}

void TSiteContainerForm::FormKeyPress(WideChar& AKey) {
  if (!fContainer || fContainer->GetFrozen() || !fContainer->GetSite()) return;
  IntfCast<INxWindowEvents>(fContainer->GetSite())->KeyPress(AKey);
}

void TSiteContainerForm::FormKeyDown(Word& AKey, nx_widgets::TShiftState AShift) {
  if (!fContainer || fContainer->GetFrozen() || !fContainer->GetSite()) return;
  IntfCast<INxWindowEvents>(fContainer->GetSite())->KeyDown(AKey, AShift);
}

void TSiteContainerForm::FormKeyUp(TObject* ASender, Word& AKey, nx_widgets::TShiftState AShift) {
  // The main form's handler hears the key before the site does. ContainerFrozen is False without a
  // container, so a form with no site still passes the key on.
  if (!ContainerFrozen())
    if (nx_widgets::TCustomForm* main = nx_widgets::Application().MainForm(); main && main != this && main->OnKeyUp)
      main->OnKeyUp(ASender, AKey, AShift);
  if (!fContainer || fContainer->GetFrozen() || !fContainer->GetSite()) return;
  IntfCast<INxWindowEvents>(fContainer->GetSite())->KeyUp(AKey, AShift);
}

bool TSiteContainerForm::FormShortCut(TWMKey& AMessage) {
  if (!fContainer || fContainer->GetFrozen() || !fContainer->GetSite()) return false;
  return IntfCast<INxWindowEvents>(fContainer->GetSite())->IsShortCut(AMessage);
}

// The site can swallow a key by setting AKey to 0; the base then never sees it. KeyUp and KeyPress
// follow the same rule.
void TSiteContainerForm::KeyDown(Word& AKey, nx_widgets::TShiftState AShift) {
  FormKeyDown(AKey, AShift);
  if (AKey != 0) TNCLForm::KeyDown(AKey, AShift);
}

void TSiteContainerForm::KeyUp(Word& AKey, nx_widgets::TShiftState AShift) {
  FormKeyUp(this, AKey, AShift);
  if (AKey != 0) TNCLForm::KeyUp(AKey, AShift);
}

void TSiteContainerForm::KeyPress(WideChar& AKey) {
  FormKeyPress(AKey);
  if (AKey != 0) TNCLForm::KeyPress(AKey);
}

void TSiteContainerForm::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case NXM_SITECONTAINER:
      // Other codes are swallowed without effect.
      if (AMessage.WParam == 1) CloseForm();
      return;
    case NXM_SITEREDRAW:
      // The window, its frame and every child at once.
      InvalidateFrame();
      Invalidate();
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
      Update();
      return;
    case NXM_SITEHELP:
      if (ContainerFrozen()) return;
      break;
    case WM_CLOSE:
      // The message does not reach the base, so a close asked for by the window system also has to
      // pass the site's query.
      CloseForm();
      return;
    case CM_DIALOGKEY: {
      // A key the focused control left: the site's short cuts come first.
      TWMKey key;
      // The dialog key is repacked as a key-down record for the site. Result 1 reports it as
      // handled; a key the site declines goes on to the base.
      key.Msg = WM_KEYDOWN;
      key.WParam = AMessage.WParam;
      key.LParam = AMessage.LParam;
      if (FormShortCut(key)) {
        AMessage.Result = 1;
        return;
      }
      break;
    }
    default: break;
  }
  TNCLForm::WndProc(AMessage);
}

}  // namespace nx_nvcl
