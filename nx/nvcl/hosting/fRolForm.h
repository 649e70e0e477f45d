// Showing a roll: the host's site of a roll class hosted in a window until the user picks a
// record, the answer handed back through a validate request.
//
// TNxShowRoll (the "ShowRoll" service of the unit's parts registry) runs the exchange: each
// pass shows the site as a pop-up beside the asking control (TRollPopupForm, the rolled
// state), as a large window (TRollForm, the detailed state), or docks it into the host's main
// window, where the answer arrives later as NXM_ROLLANSWER through the request messenger at
// the receiver given in "_AsyncRequestObject" (a control, or an object that takes part
// through INxSiteRequestReceiver). A site that switches between rolled and detailed while its
// window is open leaves the request waiting and is shown again in the other kind of window; a
// request still waiting after a pass in which the site did not switch counts as cancelled.
//
// TRollForm keeps its placement under "RollFormContainers\<packed class id of the site>"
// ("LargeWidth" 600, "LargeHeight" 400, "LargeLeft"/"LargeTop" centred, "LargeState" 1), and
// while it is open waits started on its thread are shown in its title (NXM_TAKEWAITBOARD).
//
// The "RollOperation" log, which writes whole request trees, is written only while switched
// on.
#pragma once

#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "nx/nvcl/hosting/uSiteContainer.h"
#include "nx/nvcl/dialogs/uWaitWin.h"

class INxShowRoll : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7D5CD5D4-C98A-4C83-BF91-672C630D800C}");
  virtual bool Execute(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
                       const TIntfPtr<INxRoll>& ARoll, TNxParameters* AParams, const String& ASiteCommand) = 0;
};

// Marker interfaces the roll pop-up answers.
class INCLRollPopupForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{399AEC3C-85A9-4393-A0D4-AFB918607D4C}");
};

namespace nx_nvcl {

// The requesting control's screen rectangle kept in "_Rect": 16 bytes, the four sides as
// little-endian 32-bit integers (left, top, right, bottom). A missing or short value gives
// the null rectangle.
TRect RollRequestRect(const TNxParameters* AParams);
// A stored position, or a side of the request's rectangle, as a roll window takes it: within
// the signed 16-bit range of window coordinates, so that placing the window never leaves the
// integer range (a damaged settings store may hold any 32-bit value).
int RollPlacementValue(int AValue);
// A stored width or height as a roll window takes it: from 0 to twice the screen's extent
// AScreen (more than the screen still shows the large window maximised, and no window is
// made and painted far beyond the screen).
int RollPlacementSize(int AValue, int AScreen);

class TRollForm : public TSiteContainerForm {
 public:
  explicit TRollForm(TComponent* AOwner);
  ~TRollForm() override;

  const TIntfPtr<INxRoll>& Roll() const { return fRoll; }
  void SetRoll(const TIntfPtr<INxRoll>& AValue) { fRoll = AValue; }

  void LinkContainer(TNxFormSiteContainer* AContainer) override;
  String GetPropertiesSection() override { return u"RollFormContainers"; }
  void LoadProperties() override;
  void LoadingProperties(TNxParameters* AParams) override;
  void SavingProperties(TNxParameters* AParams) override;
  TIntfPtr<INxSiteContainer> CreateContainer() override;
  void FormShow() override;
  void FormHide() override;

  // The place beside ARect (screen) where a window of the form's size fits.
  void NormalizePosition(const TRect& ARect);
  // Asks the form (posted) to make its board the thread's current one.
  void SetWaitWinBoard();

  // The placement to show and to store.
  int PlacementLeft() const { return fLeft; }
  int PlacementTop() const { return fTop; }
  int PlacementWidth() const { return fWidth; }
  int PlacementHeight() const { return fHeight; }
  int PlacementState() const { return fState; }
  bool Loading() const { return fLoading; }
  ::TSizeConstraints& Constraints() { return fConstraints; }
  const TIntfPtr<TNxWaitWinManager::INxWaitWinBoard>& WaitWinBoard() const { return fWaitWinBoard; }

 protected:
  virtual TIntfPtr<TNxWaitWinManager::INxWaitWinBoard> CreateWaitWinBoard();
  void WndProc(TMessage& AMessage) override;
  void CreateParams(nx_widgets::TWindowParams& AParams) override;
  void FormResize();

  bool fLoading = false;
  TIntfPtr<INxRoll> fRoll;
  int fLeft = 0, fTop = 0, fWidth = 0, fHeight = 0, fState = 0;
  ::TSizeConstraints fConstraints;  // the model's form size limits (not the window layer's)

 private:
  TIntfPtr<TNxWaitWinManager::INxWaitWinBoard> fWaitWinBoard;
  bool fWaitWinBoardExchanged = false;
  TIntfPtr<TNxWaitWinManager::INxWaitWinBoard> fOldWaitWinBoard;
};

class TNxShowRoll : public TInterfaced<TNxInterfacedObject, INxShowRoll> {
 public:
  bool Execute(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
               const TIntfPtr<INxRoll>& ARoll, TNxParameters* AParams, const String& ASiteCommand) override;

 protected:
  // Shows the form modally over the parent.
  virtual int ShowModalForm(nx_widgets::TCustomForm* AForm, nx_widgets::TCustomForm* AParentForm);

 private:
  TRollForm* NewFormDetailed(const TIntfPtr<INxSite>& ASite, const TIntfPtr<INxRoll>& ARoll);
  TRollForm* NewFormNotDetailed(const TIntfPtr<INxRoll>& ARoll);
  // Shows the site in AForm with ASiteCommand; a command the site answers becomes
  // ANextSiteCommand.
  bool ShowForm(const TIntfPtr<INxValidateRequest>& ARequest, const TIntfPtr<INxSite>& ASite, TRollForm* AForm,
                const String& ASiteCommand, String& ANextSiteCommand, nx_widgets::TCustomForm* AParentForm,
                TNxParameters* AParams);
  // Docks the site into the provider; its request is queued for the receiver afterwards,
  // unless the host answered it while docking: that answer is returned at once.
  bool DockSite(bool AWithoutDecision, const TIntfPtr<INxSite>& ASite, const TIntfPtr<INxValidateRequest>& ARequest,
                const TGUID& ASiteID, TObject* AReceiver, TNxParameters* AParams,
                const TIntfPtr<INxSiteContainerProvider>& AProvider, const TIntfPtr<INxRoll>& ARoll,
                const String& ASiteCommand);
};

// The "ShowRoll" service's Execute. Without a roll or a parameter tree nothing is shown and
// the answer is False; without a context only the site the roll holds can be shown (a new
// one fails with the cast error of a context that makes none).
bool ShowRoll(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
              const TIntfPtr<INxRoll>& ARoll, TNxParameters* AParams, const String& ASiteCommand);
// The roll of AClassID for AMask from the context's roll provider, shown with ShowRoll.
// Without a provider or a roll nothing is shown and the answer is False.
bool ShowRollByCLSID(const TIntfPtr<INxContext>& AContext, nx_widgets::TCustomForm* AParentForm,
                     const TGUID& AClassID, TNxParameters* AParams, Integer AMask, const String& ASiteCommand);
// The unit's parts registry ("ShowRoll"); tests exchange the service through it.
TIntfPtr<INxSimpleIOC> RollFormParts();

}  // namespace nx_nvcl
