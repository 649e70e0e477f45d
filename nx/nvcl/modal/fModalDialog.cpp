/*
 * Gives modal dialogs a common life: a hosted frame controller, settings stored per company and a
 * controlled way to close. The first show loads the stored parameters into the dialog and its
 * frame; a close query gathers them again and saves them if they changed. CloseModal serves the OK
 * and Cancel buttons and the window's close message: it sets the modal result, asks FormCloseQuery
 * and then FormClose, and takes the result back on a refusal. InitContext has to come before the
 * first show, because without a context nothing is loaded or saved.
 */
#include "nx/nvcl/modal/fModalDialog.h"

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/dialogs/uNCLDialogParts.h"
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"
#include "nx/nvcl/hosting/uNxFrameController.h"
#include "nx/zud/runtime/uError.h"

namespace nx_nvcl {

using namespace nx_widgets;

const char16_t* const SModalDialogLoadFailed = u"Nepodarilo sa načítať parametre nastavenia.";
const char16_t* const SModalDialogSaveFailed = u"Nepodarilo sa uložiť parametre nastavenia.";
const char16_t* const SNoApplicationContext = u"Aplikačný kontext nie je k dispozícii!";

namespace {

TNxParameters* NewModalDialogParams() { return NxCreate<TNxParameters>(); }

TRect ModalDialogScreen() { return Application().MonitorFromPoint(TPoint{0, 0}).Bounds; }

}  // namespace

// ---------------------------------------------------------------------------
// TNxCustomModalDialog

TNxCustomModalDialog::TNxCustomModalDialog(TComponent* AOwner) : TNxIntfControl(AOwner) {
  SetText(u"Filter");
  SetPosition(TPosition::poScreenCenter);
  SetDialogClientSize(this, 331, 162);
  auto controller = TNxFrameController::Parts()->New(u"FrameController");
  fFrameController = Supports<INxFrameController>(controller);
}

TNxCustomModalDialog::~TNxCustomModalDialog() {
  if (fFrameController)
    if (auto disposable = Supports<INxDisposable>(fFrameController)) disposable->Dispose();
}

void TNxCustomModalDialog::AfterConstruction() {
  TNxIntfControl::AfterConstruction();
  OnShow = [this](TObject*) { FormShow(); };
  AfterCreate();
}

void TNxCustomModalDialog::InitContext(const TIntfPtr<INxContext>& AContext) {
  fContext = AContext ? CloneCompanyContext(AContext) : nullptr;
  // Starts with an empty set, so that SaveStoredProperties has something to compare with even if
  // loading fails or never happens.
  if (!fLoadPars) fLoadPars.reset(NewModalDialogParams());
  if (auto contextual = Supports<INxContextualObject2>(fFrameController)) contextual->InitContext(AContext);
  if (AContext) ConnectToAppContext(AContext->GetAppContext());
  AfterInitContext();
}

void TNxCustomModalDialog::ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) {
  fAppContext = AAppContext;
  if (auto connect = Supports<INxAppContext2>(fFrameController)) connect->ConnectToAppContext(AAppContext);
}

TIntfPtr<INxApplicationContext> TNxCustomModalDialog::GetAppContext() {
  // Taken from the context on first need and then kept. With neither at hand a fatal error is
  // raised, so callers never receive null.
  if (!fAppContext && fContext) fAppContext = fContext->GetAppContext();
  if (!fAppContext) throw NxError::Create(cNoApplicationContext, SNoApplicationContext, esFatal);
  return fAppContext;
}

TIntfPtr<INxObjectSpace> TNxCustomModalDialog::GetObjectSpace() {
  NX_ASSERT(fContext != nullptr, u"TNxCustomModalDialog.GetObjectSpace: no context");
  return fContext->GetObjectSpace();
}

TCustomForm* TNxCustomModalDialog::MessageParent() {
  // The dialog is the parent only while it is visible. Before that the message goes to the parent
  // form, then to the form the owner redirects to, and to null when there is neither.
  if (Visible()) return this;
  if (fParentForm) return fParentForm;
  if (auto redirect = SupportsObject<INxRedirectParentForm>(Owner())) return redirect->GetRedirectedForm(true);
  return nullptr;
}

int TNxCustomModalDialog::MessageBox(const String& ACaption, const String& AText, TMsgDlgType AType,
                                     TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, bool AWithBeep) {
  return ShowMessageBox(ACaption, AText, AType, AButtons, ADefault, AParams, MessageParent(), AWithBeep, 0);
}

void TNxCustomModalDialog::ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType,
                                       bool AWithBeep) {
  ShowMessageBoxOk(ACaption, AText, AType, MessageParent(), AWithBeep, 0);
}

String TNxCustomModalDialog::GetPropertiesKey() { return u"CustModalDlg\\" + GetPropertiesName() + u"\\"; }

String TNxCustomModalDialog::GetPropertiesName() { return Name(); }

bool TNxCustomModalDialog::CanStoreSize() {
  // A fixed border keeps its designed size, as in TModalDialog, whose constructor sets bsDialog.
  return BorderStyle() == TFormBorderStyle::bsSizeable || BorderStyle() == TFormBorderStyle::bsSizeToolWin;
}

void TNxCustomModalDialog::LoadPropertiesOnce() {
  if (!UseStoredProperties() || fPropertyLoaded) return;
  // Set before loading, so a load that raises is not tried again at the next show.
  fPropertyLoaded = true;
  LoadStoredProperties();
}

void TNxCustomModalDialog::StorageFailed(const char16_t* AText) {
  try {
    // Rethrows the exception being handled in order to sort it by type, so this may be called only
    // from a catch block; elsewhere a bare throw ends the program. Communication errors go on to
    // the caller, other library exceptions become a message, and anything else passes through.
    throw;
  } catch (const ETCPError&) {
    throw;
  } catch (const Exception&) {
    ShowMessage(u"Chyba", AText, mdError, false);
  }
}

void TNxCustomModalDialog::LoadStoredProperties() {
  if (!fContext) return;
  std::unique_ptr<TNxParameters, void (*)(TNxParameters*)> params(NewModalDialogParams(),
                                                                  [](TNxParameters* P) { TObject::Free(P); });
  try {
    if (auto cache = fContext->GetCompanyCache()) cache->LoadPropertiesForCompany(GetPropertiesKey(), params.get());
  } catch (...) {
    // A failed read is not reported. A fresh set replaces what may be half filled, and the dialog
    // opens with its defaults.
    params.reset(NewModalDialogParams());
  }
  try {
    LoadingProperties(*params);
    AfterLoadingProperties();
    // Becomes the baseline for the comparison in SaveStoredProperties. It is replaced only when
    // everything above succeeded.
    fLoadPars.reset(params->Clone());
  } catch (...) {
    StorageFailed(SModalDialogLoadFailed);
  }
}

void TNxCustomModalDialog::LoadingProperties(TNxParameters& AParams) {
  if (CanStoreSize()) {
    // A stored size counts only if it is smaller than the monitor at point 0,0: with a height of
    // 1080, a stored 1000 is used while 1080 or 1200 is ignored.
    const TRect screen = ModalDialogScreen();
    if (AParams.ParamExist(u"FH"))
      if (const Integer h = AParams.ParamAsInteger(u"FH", 0); h < screen.Height()) SetHeight(h);
    if (AParams.ParamExist(u"FW"))
      if (const Integer w = AParams.ParamAsInteger(u"FW", 0); w < screen.Width()) SetWidth(w);
  }
  if (AParams.ParamExist(u"RollComboEdits"))
    LoadRollComboEditExtraProperties(AParams.ParamByName(u"RollComboEdits"), this, String());
  if (auto frame = Supports<INxFrame>(fFrameController)) frame->LoadProperties(&AParams);
}

void TNxCustomModalDialog::SavingProperties(TNxParameters& AParams) {
  if (CanStoreSize()) {
    // The normal position is the restored one, so a maximized dialog stores the size it returns to
    // and not that of the screen.
    const TWindowPlacement placement = GetWindowPlacement();
    AParams.GetOrCreateParam(dtInteger, u"FH")->SetAsInteger(placement.NormalPosition.Height());
    AParams.GetOrCreateParam(dtInteger, u"FW")->SetAsInteger(placement.NormalPosition.Width());
  }
  SaveRollComboEditExtraProperties(AParams.GetOrCreateParam(dtList, u"RollComboEdits"), this, String());
  if (auto frame = Supports<INxFrame>(fFrameController)) frame->SaveProperties(&AParams);
}

void TNxCustomModalDialog::SaveStoredProperties() {
  if (!fContext) return;
  std::unique_ptr<TNxParameters, void (*)(TNxParameters*)> params(NewModalDialogParams(),
                                                                  [](TNxParameters* P) { TObject::Free(P); });
  try {
    SavingProperties(*params);
    // Nothing is written when the values equal those loaded.
    if (fLoadPars && IsSameParams(params.get(), fLoadPars.get())) return;
    if (auto cache = fContext->GetCompanyCache()) cache->SavePropertiesForCompany(GetPropertiesKey(), params.get());
  } catch (...) {
    StorageFailed(SModalDialogSaveFailed);
  }
}

void TNxCustomModalDialog::FormShow() {
  // The frame receives its stored parameters here, before its own FormShow runs.
  LoadPropertiesOnce();
  if (fFrameController) {
    fFrameController->SetIsInteractive(true);
    fFrameController->FormShow();
  }
}

bool TNxCustomModalDialog::FormCloseQuery() {
  // Saves whatever the modal result is, so cancelling keeps the settings too. A communication
  // error raised here reaches CloseModal, which then refuses the close.
  if (UseStoredProperties()) SaveStoredProperties();
  return true;
}

bool TNxCustomModalDialog::CloseModal(int AResult) {
  // Refuses a second close while the first is still being checked, for example when a message box
  // shown by the validation lets another close message through.
  if (fClosing) return false;
  fClosing = true;
  // Clears the flag on each way out, including an exception; if it stayed set, the dialog could no
  // longer be closed.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{fClosing};
  // Set before the checks because FormCloseQuery and FormClose read it to tell OK from the rest.
  SetModalResult(AResult);
  try {
    if (FormCloseQuery() && FormClose()) return true;
  } catch (...) {
    // A close query or hook that raises refuses the close: the run must not end with the
    // result it was checking.
    SetModalResult(mrNone);
    throw;
  }
  SetModalResult(mrNone);
  return false;
}

void TNxCustomModalDialog::CreateParams(TWindowParams& AParams) {
  TNxIntfControl::CreateParams(AParams);
  CFxShowWindows::CreateModalFormParams(this, AParams);
}

void TNxCustomModalDialog::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case NCLM_MSGBOXREPAINT:
      Invalidate();
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
      return;
    case WM_CLOSE:
      if (Modal()) {
        // Closing the window counts as Cancel. The message ends here even when the close is
        // refused, so the inherited handler cannot close the dialog after all.
        CloseModal(mrCancel);
        return;
      }
      break;
    default: break;
  }
  TNxIntfControl::WndProc(AMessage);
}

// ---------------------------------------------------------------------------
// TModalDialog

TModalDialog::TModalDialog(TComponent* AOwner) : TNxCustomModalDialog(AOwner) {
  SetText(u"ModalDialog");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  // The form sees the keys first (F1 for help wherever the focus is).
  SetKeyPreview(true);
  SetDialogClientSize(this, 320, 308);

  pnClient = new TNxPanel(this);
  pnClient->SetName(u"pnClient");
  pnClient->SetParent(this);
  pnClient->SetAlign(TAlign::alClient);
  pnClient->SetBorderWidth(5);
  pnClient->SetCaption(u" ");

  pnBottom = new TNxPanel(this);
  pnBottom->SetName(u"pnBottom");
  pnBottom->SetParent(this);
  pnBottom->SetAlign(TAlign::alBottom);
  pnBottom->SetHeight(33);
  pnBottom->SetCaption(u" ");
  pnBottom->SetBottomInModalDialog(true);

  pnButtons = new TNxPanel(this);
  pnButtons->SetName(u"pnButtons");
  pnButtons->SetParent(pnBottom);
  pnButtons->SetAlign(TAlign::alRight);
  pnButtons->SetBounds(0, 0, 243, 33);
  pnButtons->SetCaption(u" ");

  // Buttons are 75 wide and start 81 apart, which leaves gaps of 6. The last one ends at 162 + 75
  // = 237, 6 short of the panel's 243.
  auto button = [this](const char16_t* AName, const char16_t* ACaption, int ALeft) {
    auto* b = new TNxButton(this);
    b->SetName(AName);
    b->SetParent(pnButtons);
    b->SetBounds(ALeft, 5, 75, 23);
    b->SetCaption(ACaption);
    return b;
  };
  btnOK = button(u"btnOK", u"&OK", 0);
  btnOK->SetDefault(true);
  btnOK->OnClick = [this](TObject*) { btnOKClick(); };
  btnCancel = button(u"btnCancel", u"Storno", 81);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->OnClick = [this](TObject*) {
    // The button has set the modal result: the close protocol decides whether it stands.
    CloseModal(mrCancel);
  };
  btnHelp = button(u"btnHelp", u"Nápoveda", 162);
  btnHelp->OnClick = [](TObject*) {
    // The window layer has no help system: the click shows nothing and keeps the dialog open.
  };
}

void TModalDialog::AfterConstruction() {
  // After the form is made (and scaled to the screen): the bottom row is laid out for the
  // screen.
  TNxCustomModalDialog::AfterConstruction();
  // SetHelpContext ignores an unchanged value. Starting from 0 makes the -1 a real change, so the
  // help button is hidden and the row laid out again.
  fHelpContext = 0;
  SetHelpContext(-1);
}

void TModalDialog::SetHelpContext(int AValue) {
  if (AValue == fHelpContext) return;
  fHelpContext = AValue;
  btnHelp->SetVisible(AValue >= 0);
  ActualizeButtonsPanel();
}

void TModalDialog::ActualizeButtonsPanel() { pnBottom->BottomInModalDialogAdjust(); }

void TModalDialog::HideCancel() {
  btnCancel->SetVisible(false);
  ActualizeButtonsPanel();
}

bool TModalDialog::DoValidate() {
  // An exception counts as a failed validation here. FormCloseQuery calls Validate directly
  // instead, so there the exception travels on through CloseModal.
  try {
    return Validate();
  } catch (...) {
    return false;
  }
}

void TModalDialog::btnOKClick() {
  // Moving the focus to the button makes the control being edited give it up and finish its input
  // first. If that control holds on to the focus, the check below keeps the dialog open.
  SetActiveControl(btnOK);
  if (HandleAllocated() && Visible() && ActiveControl() == btnOK && btnOK->CanFocus()) FocusControl(btnOK);
  if (ActiveControl() != btnOK) return;
  CloseModal(mrOk);
}

bool TModalDialog::FormCloseQuery() {
  // Called for its saving; the result is not needed, since the base version returns true or
  // raises. Validation follows only for OK, so Cancel works with invalid input.
  TNxCustomModalDialog::FormCloseQuery();
  if (ModalResult() == mrOk && !Validate()) return false;
  return true;
}

bool TModalDialog::FormClose() {
  bool keepOpen = false;
  // Anything other than mrOk, including the close message, takes the cancel hook. Either hook can
  // keep the dialog open through its argument.
  if (ModalResult() == mrOk)
    BeforeOKClose(keepOpen);
  else
    BeforeCancelClose(keepOpen);
  return !keepOpen;
}

void TModalDialog::KeyUp(Word& AKey, TShiftState AShift) {
  constexpr Word kModalDialogVK_F1 = 0x70;
  // Only F1 without modifiers is consumed, by setting the key to 0; Shift+F1 and the like go to
  // the inherited handler.
  if (AKey == kModalDialogVK_F1 && (AShift & (ssShift | ssCtrl | ssAlt)) == 0) {
    // Help for a context >= 0; the window layer has no help system to call.
    AKey = 0;
    return;
  }
  TNxCustomModalDialog::KeyUp(AKey, AShift);
}

void TModalDialog::FillComboBox(TNCLCustComboBox* ACombo, const std::vector<String>& AItems, int AItemIndex) {
  if (!ACombo) return;
  ::FillComboBox(*ACombo, AItems, false);
  // The index is set after filling, because it refers to the new items.
  ACombo->SetItemIndex(AItemIndex);
}

}  // namespace nx_nvcl
