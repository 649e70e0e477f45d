/*
 * Runs a roll request against a site and brings the answer back in the caller's parameter tree.
 * The entry functions at the end fetch the show object from a small type container; it takes or
 * creates the site, fills a request from the parameters, and loops over passes until the request
 * no longer waits. Each pass either shows the site in a modal form, popup or detailed, or docks it
 * in the host and returns, leaving the answer to be delivered later by message. The form keeps its
 * own placement between sessions and, while shown, lends the wait window manager its own board,
 * which it must give back on hide or destruction.
 */
#include "nx/nvcl/hosting/fRolForm.h"

#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/hosting/fRolPop.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/dialogs/uDialogWaitWinBoard.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "platform/runtime/IntfCast.h"

#include <algorithm>

namespace nx_nvcl {

namespace {

TIntfPtr<INxSimpleIOC> gRollFormParts;

// The "RollOperation" log while it is switched on; nil otherwise.
TNxCustomLog* RollOperationLog() {
  TNxCustomLog* log = FindModuleLog(u"RollOperation");
  return log && log->GetActive() ? log : nullptr;
}

// AText is built by the caller even while the log is off, so expensive texts should be guarded by
// RollOperationLog first, as Execute does for its parameter dumps.
void RollLogLine(TNxFineLogLevel ALevel, const String& AText) {
  if (TNxCustomLog* log = RollOperationLog()) CFxLog::Log(log, ALevel, AText);
}

// Enter and leave entries around a step, the leave entry also when it fails.
class TRollLogSection {
 public:
  explicit TRollLogSection(String AText) : fText(std::move(AText)) { RollLogLine(llEnter, fText); }
  ~TRollLogSection() { RollLogLine(llLeave, fText); }
  TRollLogSection(const TRollLogSection&) = delete;
  TRollLogSection& operator=(const TRollLogSection&) = delete;

 private:
  String fText;
};

const char16_t* RollRequestStatusName(TNxSiteRequestStatus AStatus) {
  switch (AStatus) {
    case srsWaiting: return u"srsWaiting";
    case srsAnswered: return u"srsAnswered";
    case srsCanceled: return u"srsCanceled";
  }
  return u"?";
}

// Runs from the static gRollFormUnit and again from each RollFormParts call. The early return
// keeps later calls from replacing the container, and the global is set only once the registration
// is complete.
void RollFormUnitInitialization() {
  if (gRollFormParts) return;
  TIntfPtr<INxSimpleIOC> parts = NewSimpleIOC();
  parts->RegisterType(u"ShowRoll",
                      [] { return TIntfPtr<IInterface>(static_cast<INxShowRoll*>(NxCreate<TNxShowRoll>())); });
  gRollFormParts = parts;
}

// Ties the container to the lifetime of the module. gRollFormParts is declared above it, so it is
// destroyed later and still exists when this destructor clears it.
struct TRollFormUnit {
  TRollFormUnit() { RollFormUnitInitialization(); }
  ~TRollFormUnit() { gRollFormParts = nullptr; }
} gRollFormUnit;

// Reads four bytes, lowest first, as a signed number: 2C 01 00 00 gives 300, FF FF FF FF gives -1.
// The step through uint8_t stops a byte of 80 or more from spreading its sign into the higher
// bits. The caller must make sure that AOffset + 4 bytes exist.
int32_t RollRectSide(const TBytes& ABytes, size_t AOffset) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(ABytes[AOffset + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

TIntfPtr<INxSimpleIOC> RollFormParts() {
  RollFormUnitInitialization();
  return gRollFormParts;
}

// Holds a coordinate in the signed 16-bit range: 40000 becomes 32767, while -100 stays, so
// positions left of or above the origin survive.
int RollPlacementValue(int AValue) { return std::clamp(AValue, -32768, 32767); }

// Limits a size to between 0 and twice the screen: on a screen of 1920, 5000 becomes 3840 and -5
// becomes 0. The inner clamp keeps the upper bound from going below 0, which std::clamp requires,
// and the doubling from overflowing.
int RollPlacementSize(int AValue, int AScreen) { return std::clamp(AValue, 0, 2 * std::clamp(AScreen, 0, 32767)); }

// Expects "_Rect" as 16 bytes holding Left, Top, Right and Bottom in that order. A missing tree, a
// missing parameter or a shorter value gives the null rectangle; bytes beyond the sixteenth are
// ignored.
TRect RollRequestRect(const TNxParameters* AParams) {
  TRect result = NCLRect::Null();
  TNxParameter* param = AParams ? AParams->ParamByName(u"_Rect") : nullptr;
  if (!param) return result;
  const TBytes bytes = param->GetAsBytes();
  if (bytes.size() < 16) return result;
  result.Left = RollRectSide(bytes, 0);
  result.Top = RollRectSide(bytes, 4);
  result.Right = RollRectSide(bytes, 8);
  result.Bottom = RollRectSide(bytes, 12);
  return result;
}

// ---------------------------------------------------------------------------
// TRollForm

TRollForm::TRollForm(TComponent* AOwner) : TSiteContainerForm(AOwner) {
  SetText(u"RollForm");
  SetPosition(nx_widgets::TPosition::poDesigned);
  SetBounds(Left(), Top(), 339, 291);
  // The bar closes the form at the bottom: 272 + 19 is the height of 291 set above, so the two
  // lines change together.
  pnStatusbar->SetBounds(0, 272, 339, 19);
  fWaitWinBoard = CreateWaitWinBoard();
  SetFormSizeConstraints(&fConstraints, 2);
}

TRollForm::~TRollForm() {
  // Covers a form destroyed while its board is still installed, without FormHide having run. The
  // manager must get the old board back before the form's own one is disposed of below.
  if (fWaitWinBoardExchanged) {
    fWaitWinBoardExchanged = false;
    WaitWinManager().SetBoard(fOldWaitWinBoard, false);
  }
  if (fWaitWinBoard) Dispose<TNxWaitWinManager::INxWaitWinBoard>::Now(fWaitWinBoard);
}

TIntfPtr<TNxWaitWinManager::INxWaitWinBoard> TRollForm::CreateWaitWinBoard() {
  return TIntfPtr<TNxWaitWinManager::INxWaitWinBoard>(
      static_cast<TNxWaitWinManager::INxWaitWinBoard*>(NxCreate<TNxDialogWaitWinBoard>(this)));
}

void TRollForm::LinkContainer(TNxFormSiteContainer* AContainer) {
  TSiteContainerForm::LinkContainer(AContainer);
  // A container linked from elsewhere gets the form's roll just as one made by CreateContainer
  // does.
  if (fContainer) fContainer->SetRoll(fRoll);
}

TIntfPtr<INxSiteContainer> TRollForm::CreateContainer() {
  TIntfPtr<INxSiteContainer> container = TSiteContainerForm::CreateContainer();
  IntfCast<INxRollInjection>(container)->SetRoll(fRoll);
  return container;
}

void TRollForm::LoadProperties() {
  // Stays set until FormShow, so that size messages arriving in between do not overwrite the
  // placement being loaded.
  fLoading = true;
  TSiteContainerForm::LoadProperties();
}

void TRollForm::LoadingProperties(TNxParameters* AParams) {
  TSiteContainerForm::LoadingProperties(AParams);
  const TRect screen = nx_widgets::Application().MonitorFromRect(TRect{}).Bounds;
  // The sizes are read before the positions because the default position centres the form with
  // them. With nothing stored on a 1920 x 1080 screen, the form is 600 x 400 at left (1920 - 600)
  // / 2 = 660 and top (1080 - 400) / 2 = 340.
  fWidth = RollPlacementSize(AParams->ParamAsInteger(u"LargeWidth", 600), screen.Width());
  fHeight = RollPlacementSize(AParams->ParamAsInteger(u"LargeHeight", 400), screen.Height());
  fLeft = RollPlacementValue(AParams->ParamAsInteger(u"LargeLeft", (screen.Width() - fWidth) / 2));
  fTop = RollPlacementValue(AParams->ParamAsInteger(u"LargeTop", (screen.Height() - fHeight) / 2));
  fState = AParams->ParamAsInteger(u"LargeState", 1);
}

void TRollForm::SavingProperties(TNxParameters* AParams) {
  TSiteContainerForm::SavingProperties(AParams);
  AParams->GetOrCreateParam(dtInteger, u"LargeWidth")->SetAsInteger(fWidth);
  AParams->GetOrCreateParam(dtInteger, u"LargeHeight")->SetAsInteger(fHeight);
  AParams->GetOrCreateParam(dtInteger, u"LargeLeft")->SetAsInteger(fLeft);
  AParams->GetOrCreateParam(dtInteger, u"LargeTop")->SetAsInteger(fTop);
  AParams->GetOrCreateParam(dtInteger, u"LargeState")->SetAsInteger(fState);
}

// Replaces fLeft and fTop with a position worked out from ARect and the current fWidth and
// fHeight, so the size has to be final before this call. The sides are clamped first, which keeps
// extreme values from the request out of the calculation.
void TRollForm::NormalizePosition(const TRect& ARect) {
  const TRect rect{RollPlacementValue(ARect.Left), RollPlacementValue(ARect.Top), RollPlacementValue(ARect.Right),
                   RollPlacementValue(ARect.Bottom)};
  const TPoint p = NCLRect::GetHappyPosition(rect, fWidth, fHeight, true);
  fLeft = p.X;
  fTop = p.Y;
}

void TRollForm::SetWaitWinBoard() {
  // The exchange is posted, not done at once, and takes place when WndProc handles the message.
  // Before the handle exists nothing is posted; FormShow therefore asks again after ShowForm did.
  if (HandleAllocated()) nx_widgets::Application().PostMessage(Handle(), NXM_TAKEWAITBOARD, 0, 0);
}

void TRollForm::FormShow() {
  TSiteContainerForm::FormShow();
  // Cleared before the placement is applied, so that from here on FormResize may record sizes
  // again.
  fLoading = false;
  // The size limits of the form (0: none) hold the placement.
  int width = fWidth, height = fHeight;
  // The maximum is applied after the minimum and wins if they conflict: a width of 600 with limits
  // 700 and 650 ends at 650. The limits act on local copies, so this step itself leaves the stored
  // size as it was.
  if (fConstraints.MinWidth > 0) width = std::max(width, static_cast<int>(fConstraints.MinWidth));
  if (fConstraints.MaxWidth > 0) width = std::min(width, static_cast<int>(fConstraints.MaxWidth));
  if (fConstraints.MinHeight > 0) height = std::max(height, static_cast<int>(fConstraints.MinHeight));
  if (fConstraints.MaxHeight > 0) height = std::min(height, static_cast<int>(fConstraints.MaxHeight));
  SetFormPlacement(this, fTop, fLeft, width, height, fState);
  SetWaitWinBoard();
}

void TRollForm::FormHide() {
  TSiteContainerForm::FormHide();
  // The close gives the thread its board back.
  if (fWaitWinBoardExchanged) {
    // With the flag cleared, the destructor does not restore the board a second time, and a later
    // activity message does not install the form's board again.
    fWaitWinBoardExchanged = false;
    WaitWinManager().SetBoard(fOldWaitWinBoard, false);
    fOldWaitWinBoard = nullptr;
  }
}

void TRollForm::FormResize() {
  // Sizes reported while loading or while hidden are not the user's, and recording them would
  // replace the placement that SavingProperties writes.
  if (fLoading || !Visible()) return;
  GetFormPlacement(this, fTop, fLeft, fWidth, fHeight, fState);
}

void TRollForm::CreateParams(nx_widgets::TWindowParams& AParams) {
  TSiteContainerForm::CreateParams(AParams);
  CFxShowWindows::CreateModalFormParams(this, AParams);
}

void TRollForm::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case NXM_TAKEWAITBOARD:
      // The old board is remembered only on the first message. ShowForm and FormShow can both post
      // one, and a second read would return the form's own board, which would then be "restored"
      // on close.
      if (!fWaitWinBoardExchanged) {
        fOldWaitWinBoard = WaitWinManager().Board();
        fWaitWinBoardExchanged = true;
      }
      WaitWinManager().SetBoard(fWaitWinBoard, false);
      if (HandleAllocated() && Visible()) ShowForm();
      return;
    case NXM_FORMACTIVITY:
      // Puts the form's board back in place on activation, but only after the exchange, when the
      // previous board is already remembered. The message then continues to the base class.
      if (AMessage.WParam == 1 && fWaitWinBoardExchanged && Visible()) WaitWinManager().SetBoard(fWaitWinBoard, false);
      break;
    case WM_SIZE:
      // The base class handles the new size first, so FormResize reads the finished placement. The
      // return keeps the message from reaching the base twice.
      TSiteContainerForm::WndProc(AMessage);
      FormResize();
      return;
    default: break;
  }
  TSiteContainerForm::WndProc(AMessage);
}

// ---------------------------------------------------------------------------
// TNxShowRoll

int TNxShowRoll::ShowModalForm(nx_widgets::TCustomForm* AForm, nx_widgets::TCustomForm* AParentForm) {
  return ShowModalDialog(AForm, AParentForm);
}

// Returns the result of the request, with the answer copied into AParams. A docked site whose
// request still waits returns false with "_AsyncRequest" set to true, which means not yet
// answered, not refused.
bool TNxShowRoll::Execute(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
                          const TIntfPtr<INxRoll>& ARoll, TNxParameters* AParams, const String& ASiteCommand) {
  TRollLogSection section(u"NxShowRoll");
  // Without a roll there is nothing to show, and without a parameter tree no request to
  // make and nowhere to put the answer: nothing is shown and nothing is chosen.
  if (!ARoll || !AParams) return false;
  // 1. The site: the roll's own, taken from it for the exchange, or a new one.
  TIntfPtr<INxSite> site = ARoll->GetRollSite();
  bool detailed = AParams->ParamAsBoolean(u"_Detailed", false);
  if (site) {
    ARoll->SetRollSite(nullptr);
    // A site already in async mode, which DockSite starts, is not used for a new detailed request;
    // dropping it here makes the next step create a fresh one.
    if (detailed)
      if (TIntfPtr<INxRollSite> rs = IntfCast<INxRollSite>(site); rs && rs->GetAsyncMode()) site = nullptr;
  }
  if (!site && AContext) site = IntfCast<INxSite>(AContext->CreateContextualObject(ARoll->SiteClassID()));
  // A context that makes no site for the roll's class (or no context at all): the cast fails
  // as for a wrong object.
  if (!site) RaiseIntfCastError();
  // The receiver and the site ID matter only for docking. If the context offers no request owner,
  // siteID stays zero and the detailed view opens as a window instead.
  TObject* receiver = AParams->ParamAsObject(u"_AsyncRequestObject", nullptr);
  TGUID siteID{};
  TIntfPtr<INxContextServiceLookup> lookup = Supports<INxContextServiceLookup>(AContext);
  if (lookup)
    if (TIntfPtr<IInterface> owner = lookup->GetService(kSiteRequestOwnerService))
      if (TIntfPtr<INxSiteRequestOwner> o = IntfCast<INxSiteRequestOwner>(owner)) siteID = o->GetSiteID();
  // Written before InitRequest, so the site can already read the mask from the request's
  // parameters.
  AParams->GetOrCreateParam(dtInteger, u"_RollMask")->SetAsInteger(ARoll->GetMask());

  // 2. The request.
  TIntfPtr<INxValidateRequest> request(static_cast<INxValidateRequest*>(NxCreate<TNxValidateRequest>()));
  request->SetParams(AParams);
  if (TNxCustomLog* log = RollOperationLog()) {
    CFxLog::Log(log, llEnter, u"NxShowRoll.InitRequest");
    CFxLog::Log(log, llSeriousText, u"Before: " + String(u"\r\n\r\n") + request->GetParams()->ShowValues());
  }
  site->InitRequest(TIntfPtr<IInterface>(static_cast<INxSiteRequest*>(request.get())));
  if (TNxCustomLog* log = RollOperationLog()) {
    CFxLog::Log(log, llSeriousText, u"After: " + String(u"\r\n\r\n") + request->GetParams()->ShowValues());
    CFxLog::Log(log, llLeave, u"NxShowRoll.InitRequest");
  }

  // Worked out before the loop because a pass may clear detailed. Without "_Detailed" the
  // parameter has no effect.
  const bool withoutDecision = detailed && AParams->ParamAsBoolean(u"_WithoutDecision", false);
  // A command the site answers in "_ExtendSiteCommand" holds for the next pass only.
  String nextCommand = ASiteCommand;
  bool result = false;
  do {
    // The command for the following pass falls back to ASiteCommand unless ShowForm puts another
    // in its place. If the caller passes A and the first pass is answered with B, the passes run
    // A, B, A.
    const String passCommand = nextCommand;
    nextCommand = ASiteCommand;
    site->VerifyFormExists();
    TIntfPtr<INxRollSite> rollSite = IntfCast<INxRollSite>(site);
    bool siteDetailed = rollSite->GetDetailed();
    // The caller's wish is forced on the site here and then forgotten, so a later switch by the
    // site back to the plain view is respected. siteDetailed is updated too, as it picks the form
    // and is compared again after the pass.
    if (detailed && !siteDetailed) {
      rollSite->SetDetailed(true);
      siteDetailed = true;
      detailed = false;
    }
    TRollForm* form;
    if (siteDetailed) {
      TIntfPtr<INxSiteContainerProvider> provider;
      if (lookup)
        if (TIntfPtr<IInterface> p = lookup->GetService(kSiteContainerProviderService))
          provider = IntfCast<INxSiteContainerProvider>(p);
      // Docking needs a host, a receiver and a site ID; if one is missing, a modal window is used.
      // It also ends the loop, since the answer then comes through the messenger. A popup pass
      // that switched the site to detailed can lead here on the next pass.
      if (provider && receiver && siteID != TGUID{})
        return DockSite(withoutDecision, site, request, siteID, receiver, AParams, provider, ARoll, passCommand);
      form = NewFormDetailed(site, ARoll);
    } else {
      form = NewFormNotDetailed(ARoll);
    }
    result = ShowForm(request, site, form, passCommand, nextCommand, AParentForm, AParams);
    // A pass after which the request still waits although the site kept its state would
    // only show the same window again: the request counts as cancelled.
    if (request->GetStatus() == srsWaiting && IntfCast<INxRollSite>(site)->GetDetailed() == siteDetailed)
      request->Cancel();
    RollLogLine(llSeriousText, u"Request.Status: " + String(RollRequestStatusName(request->GetStatus())));
  } while (request->GetStatus() == srsWaiting);
  return result;
}

// Prepares the form without attaching the site, which ShowForm does later. The roll is handed over
// only when it caches sites, and before that attachment, so that the form can pass it on to its
// container. The caller owns the returned form.
TRollForm* TNxShowRoll::NewFormDetailed(const TIntfPtr<INxSite>& ASite, const TIntfPtr<INxRoll>& ARoll) {
  TRollLogSection section(u"NxShowRoll.NewFormDetailed");
  auto* form = new TRollForm(nullptr);
  TIntfPtr<INxRollSite> rollSite = IntfCast<INxRollSite>(ASite);
  rollSite->DisableCommand();
  if (ARoll->HasSiteCaching()) form->SetRoll(ARoll);
  rollSite->DetailedChanged();
  return form;
}

// The popup is a TRollForm as well, so ShowForm treats both kinds alike. Unlike the detailed
// variant, this one leaves the site untouched.
TRollForm* TNxShowRoll::NewFormNotDetailed(const TIntfPtr<INxRoll>& ARoll) {
  TRollLogSection section(u"NxShowRoll.NewFormNotDetailed");
  auto* form = new TRollPopupForm(nullptr);
  if (ARoll->HasSiteCaching()) form->SetRoll(ARoll);
  return form;
}

bool TNxShowRoll::ShowForm(const TIntfPtr<INxValidateRequest>& ARequest, const TIntfPtr<INxSite>& ASite,
                           TRollForm* AForm, const String& ASiteCommand, String& ANextSiteCommand,
                           nx_widgets::TCustomForm* AParentForm, TNxParameters* AParams) {
  // Frees the form on every way out, including an exception during set-up or the modal loop, so
  // callers must not use the pointer after ShowForm.
  struct TFreeForm {
    TRollForm* Form;
    ~TFreeForm() { TObject::Free(Form); }
  } freeForm{AForm};
  AForm->InitSite(ASite, ASiteCommand);
  ::TSizeConstraints& c = AForm->Constraints();
  // The site receives the form's present limits and may change them in place; what it leaves alone
  // keeps its value. They are written back before the form is shown, because FormShow applies them
  // to the size.
  Integer minW = c.MinWidth, minH = c.MinHeight, maxW = c.MaxWidth, maxH = c.MaxHeight;
  ASite->GetConstraints(minW, minH, maxW, maxH);
  c.MinWidth = minW, c.MinHeight = minH, c.MaxWidth = maxW, c.MaxHeight = maxH;
  AForm->NormalizePosition(RollRequestRect(AParams));
  AForm->SetText(ASite->GetCaption());
  AForm->SetWaitWinBoard();
  ShowModalForm(AForm, AParentForm);
  // The outcome is read from the request, not from the modal result, so closing the window without
  // an answer leaves the request waiting for Execute to judge.
  const bool result = ARequest->GetResult();
  const String extend = ARequest->GetParams()->ParamAsString(u"_ExtendSiteCommand", String());
  if (!extend.empty()) {
    ANextSiteCommand = extend;
    // Taken: a later pass does not see it again.
    ARequest->GetParams()->DeleteByName(u"_ExtendSiteCommand");
  }
  // Copied after the deletion above, so the command already taken is not among the values handed
  // to the caller.
  AParams->Assign(ARequest->GetParams());
  return result;
}

// Puts the site into the host and returns at once. Usually the request is queued for AReceiver and
// false is returned; if it was settled during docking, its result is returned directly. On an
// exception the request is cancelled, the site closed and the exception passed on.
bool TNxShowRoll::DockSite(bool AWithoutDecision, const TIntfPtr<INxSite>& ASite,
                           const TIntfPtr<INxValidateRequest>& ARequest, const TGUID& ASiteID, TObject* AReceiver,
                           TNxParameters* AParams, const TIntfPtr<INxSiteContainerProvider>& AProvider,
                           const TIntfPtr<INxRoll>& ARoll, const String& ASiteCommand) {
  TRollLogSection section(u"NxShowRoll.DockSite");
  TIntfPtr<INxRollSite> rollSite = IntfCast<INxRollSite>(ASite);
  if (AWithoutDecision)
    rollSite->SetRolled(false);
  else
    rollSite->StartAsyncMode();
  // Set ahead of the docking, so it has to be taken back on both paths where no later message
  // comes: a failed docking and a request already settled.
  AParams->GetOrCreateParam(dtBoolean, u"_AsyncRequest")->SetAsBoolean(true);
  const bool inOtherSlot = AParams->ParamAsBoolean(u"_InOtherSlot", false);
  try {
    TIntfPtr<INxSiteDocking> docking = Supports<INxSiteDocking>(ASite);
    if (docking) docking->BeforeDock();
    if (inOtherSlot)
      AProvider->PinSite(ASite);
    else
      AProvider->PushSite(ASite);
    // Done after the push or pin, when the site can have a container, and before the command is
    // applied. It gives a docked container the roll, as TRollForm does for its own.
    if (ARoll->HasSiteCaching())
      if (TIntfPtr<INxSiteContainer> container = ASite->GetContainer())
        IntfCast<INxRollInjection>(container)->SetRoll(ARoll);
    ASite->ApplySiteCommand(ASiteCommand);
    if (docking) docking->AfterDock();
    rollSite->DetailedChanged();
  } catch (...) {
    AParams->GetOrCreateParam(dtBoolean, u"_AsyncRequest")->SetAsBoolean(false);
    // Nothing will answer the request of a site that did not dock.
    ARequest->Cancel();
    ASite->Close();
    throw;
  }
  // A host that answered (or cancelled) while the site was being docked has nothing left to
  // deliver: the answer goes back now, as from a window. Queued before the docking, it would
  // reach a receiver that does not yet know it waits (and drops it), or be delivered by a
  // queue the host runs while docking before it has answered.
  if (ARequest->GetStatus() != srsWaiting) {
    AParams->Assign(ARequest->GetParams());
    // Has to follow the Assign, since the copied parameters may still carry the value true from
    // before the docking.
    AParams->GetOrCreateParam(dtBoolean, u"_AsyncRequest")->SetAsBoolean(false);
    return ARequest->GetResult();
  }
  // From here the messenger delivers the answer to AReceiver as NXM_ROLLANSWER, and the request
  // must still be waiting when it is added.
  SiteRequestMessenger()->Add(TIntfPtr<INxSiteRequest>(static_cast<INxSiteRequest*>(ARequest.get())), ASiteID,
                              NXM_ROLLANSWER, AReceiver);
  return false;
}

bool ShowRoll(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
              const TIntfPtr<INxRoll>& ARoll, TNxParameters* AParams, const String& ASiteCommand) {
  TIntfPtr<INxShowRoll> show = IntfCast<INxShowRoll>(RollFormParts()->New(u"ShowRoll"));
  return show->Execute(AContext, AParentForm, ARoll, AParams, ASiteCommand);
}

// Returns false without showing anything if the context provides no rolls or has none for this
// class and mask. The caller cannot tell this from a request that ended without a choice.
bool ShowRollByCLSID(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
                     const TGUID& AClassID, TNxParameters* AParams, Integer AMask, const String& ASiteCommand) {
  TIntfPtr<INxRollProvider> provider = Supports<INxRollProvider>(AContext);
  TIntfPtr<INxRoll> roll = provider ? provider->GetRoll(AClassID, AMask) : nullptr;
  if (!roll) return false;
  return ShowRoll(AContext, AParentForm, roll, AParams, ASiteCommand);
}

}  // namespace nx_nvcl
