/*
 * Keeps a reference to a roll's record in step across four places: the id, the shown text, the
 * bound field and a connected control. An id that is set goes through SetDataTextEx and
 * RollValidate, a typed text through AdmitChange and CorrectDataText; validation ends in
 * AfterValidation, which takes over the answer and stores it to the field. The roll is loaded on
 * first use and dropped when the security mask changes. A roll window may answer later: a ticket
 * then brings the answer to RollAnswer, and fInAsyncRequest refuses another choice until then.
 * Admit comes last, updating the record and reporting a marked change.
 */
#include "nx/nvcl/hosting/uNxCustRollComboEdit.h"

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "nx/zud/text/iZUDStringConvert.h"
#include "nx/zud/runtime/uError.h"
#include "platform/classes/TypInfo.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace nx_nvcl {

// ---- the roll display and the suggestion list, registered by their units

namespace {

// A static inside the function is made at the first call, so a unit can register its factory
// during program start whatever the order of the units.
TNxRollComboEditPopupFactory& RollEditPopupFactory() {
  static TNxRollComboEditPopupFactory factory;
  return factory;
}

}  // namespace

// The last registration wins; an empty function brings back the built-in list.
void RegisterRollComboEditPopupFactory(TNxRollComboEditPopupFactory AFactory) {
  RollEditPopupFactory() = std::move(AFactory);
}

TNCLPopupWindow* NewRollComboEditPopup(TComponent* AOwner) {
  return RollEditPopupFactory() ? RollEditPopupFactory()(AOwner) : new TNxRollComboEditPopup(AOwner);
}

// ---- the ticket an asynchronous answer comes back through

namespace {

constexpr const char16_t* kRollEditUnit = u"uNxCustRollComboEdit";

// The receiver of a docked roll window's answer. The messenger keeps it, not the edit: an
// edit freed before the answer leaves its ticket detached, and the answer then reaches
// nobody. A ticket lives while its edit does or while an answer is outstanding. Only the
// answer of the request queued last reaches the edit: an older one (of a docking that
// failed) is let go as delivered. A request the messenger drops undelivered (its site's
// queue cancelled) ends the edit's wait without an answer.
class TRollEditAnswerTicket : public TObject, public INxSiteRequestReceiver {
 public:
  TRollEditAnswerTicket(TNxCustRollComboEdit* AEdit, std::function<void(TMessage&)> AHandler,
                        std::function<void()> ADropHandler)
      : fEdit(AEdit), fHandler(std::move(AHandler)), fDropHandler(std::move(ADropHandler)) {}
  // A result of 0 tells that the item is delivered and takes it off the count; another result
  // leaves it counted. The pending request is forgotten before the handler runs, so a request
  // queued by the handler is not lost.
  void Dispatch(TNxSiteRequestMessage& AMessage) override {
    AMessage.Result = 0;
    const bool pending = fPending && AMessage.Request == fPending.get();
    if (pending) {
      fPending = nullptr;
      fOutstanding = false;
    }
    // An older request, or one whose edit has gone, is counted off without calling the handler.
    if (!pending || !fEdit) {
      Delivered();
      return;
    }
    TMessage message;
    message.Msg = AMessage.Msg;
    // The request travels as a plain pointer in WParam, and RollAnswer casts it back.
    message.WParam = reinterpret_cast<WPARAM>(AMessage.Request);
    message.LParam = static_cast<LPARAM>(AMessage.Unused);
    message.Result = 0;
    // The edit's handlers may free the edit and make others meanwhile: this ticket stays.
    try {
      Guarded([&] { fHandler(message); });
    } catch (const EAbort&) {
      // An abort still reports its result and counts the item off before it goes on.
      AMessage.Result = static_cast<NativeInt>(message.Result);
      if (AMessage.Result == 0) Delivered();
      throw;
    }
    AMessage.Result = static_cast<NativeInt>(message.Result);
    if (AMessage.Result == 0) Delivered();
  }
  void Queued(const TIntfPtr<INxSiteRequest>& ARequest) override {
    // The newest request replaces the one before, while the count goes on including the older
    // items still queued.
    fPending = ARequest;
    ++fQueued;
  }
  void Dropped(const TIntfPtr<INxSiteRequest>& ARequest) override {
    // The item is gone whichever request it belonged to, so it is counted off first; the edit's
    // wait ends only for the newest one.
    Delivered();
    if (!fPending || ARequest.get() != fPending.get()) return;
    fPending = nullptr;
    fOutstanding = false;
    if (fEdit) Guarded([&] { fDropHandler(); });
  }
  // The handlers hold a plain pointer to the edit. Once detached, neither Dispatch nor Dropped
  // calls them.
  void Detach() { fEdit = nullptr; }
  // The edit waits for the answer (not when it came already, while the roll docked).
  void SetOutstanding() { fOutstanding = fPending != nullptr; }
  // Gone only when nothing can reach it any more: no edit, no item queued for it.
  bool Disposable() const { return !fEdit && !fOutstanding && fQueued == 0 && !fDispatching; }

 private:
  void Delivered() {
    if (fQueued > 0) --fQueued;
  }
  template <class F>
  void Guarded(F AStep) {
    // While set, the ticket is not disposable, so a ticket made by a handler does not clear this
    // one away in the middle of its call. Reset on an exception too.
    fDispatching = true;
    try {
      AStep();
    } catch (...) {
      fDispatching = false;
      throw;
    }
    fDispatching = false;
  }

  TNxCustRollComboEdit* fEdit;
  std::function<void(TMessage&)> fHandler;
  std::function<void()> fDropHandler;
  // Held as a reference and not just an address: another request cannot take the same address
  // while it is being compared.
  TIntfPtr<INxSiteRequest> fPending;
  int fQueued = 0;  // the items the messenger holds for this ticket
  bool fOutstanding = false;
  bool fDispatching = false;
};

// Owns the tickets. They are allocated one by one, so their addresses stay the same when the
// vector grows; the index and the parameters passed to a roll hold plain pointers to them.
std::vector<std::unique_ptr<TRollEditAnswerTicket>>& RollEditTickets() {
  static std::vector<std::unique_ptr<TRollEditAnswerTicket>> tickets;
  return tickets;
}

TRollEditAnswerTicket* NewRollEditTicket(TNxCustRollComboEdit* AEdit, std::function<void(TMessage&)> AHandler,
                                         std::function<void()> ADropHandler) {
  auto& tickets = RollEditTickets();
  // Tickets that nothing can reach any more are cleared away here, whenever a new one is made.
  tickets.erase(std::remove_if(tickets.begin(), tickets.end(), [](const auto& T) { return T->Disposable(); }),
                tickets.end());
  tickets.push_back(std::make_unique<TRollEditAnswerTicket>(AEdit, std::move(AHandler), std::move(ADropHandler)));
  return tickets.back().get();
}

TRollEditAnswerTicket* RollEditTicketOf(TNxCustRollComboEdit* AEdit, bool ACreate,
                                        const std::function<void(TMessage&)>& AHandler,
                                        const std::function<void()>& ADropHandler);

// The edits' own tickets.
std::vector<std::pair<TNxCustRollComboEdit*, TRollEditAnswerTicket*>>& RollEditTicketIndex() {
  static std::vector<std::pair<TNxCustRollComboEdit*, TRollEditAnswerTicket*>> index;
  return index;
}

// One ticket for each edit, made on first demand. If it exists, the handlers passed are ignored,
// so MarkAnswerOutstanding may pass null ones along with ACreate false.
TRollEditAnswerTicket* RollEditTicketOf(TNxCustRollComboEdit* AEdit, bool ACreate,
                                        const std::function<void(TMessage&)>& AHandler,
                                        const std::function<void()>& ADropHandler) {
  auto& index = RollEditTicketIndex();
  for (auto& entry : index)
    if (entry.first == AEdit) return entry.second;
  if (!ACreate) return nullptr;
  TRollEditAnswerTicket* ticket = NewRollEditTicket(AEdit, AHandler, ADropHandler);
  index.emplace_back(AEdit, ticket);
  return ticket;
}

// The entry must go together with the edit: a later edit could be created at the same address and
// would inherit the detached ticket.
void DetachRollEditTicket(TNxCustRollComboEdit* AEdit) {
  auto& index = RollEditTicketIndex();
  for (auto it = index.begin(); it != index.end(); ++it)
    if (it->first == AEdit) {
      it->second->Detach();
      index.erase(it);
      return;
    }
}

// Setting a search key counts as editing too; a null dataset does not.
bool RollEditDatasetEditing(TDataSet* ADataSet) {
  return ADataSet && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert || ADataSet->State() == dsSetKey);
}

void RollEditShowError(const Exception& AError) {
  ShowMessageBoxOk(u"Chyba", AError.Message(), mdExclamation, nullptr, true, 0);
}

}  // namespace

// ---- life

TNxCustRollComboEdit::TNxCustRollComboEdit(TComponent* AOwner) : TNxCustComboEdit(AOwner) {
  fParameters = new TStringList();
}

TNxCustRollComboEdit::~TNxCustRollComboEdit() {
  // Detached first, so that a late answer does not reach an edit half taken down.
  DetachRollEditTicket(this);
  fRoll = nullptr;
  fChangeTimer.Stop();
  SetPopupMenu(nullptr);
  // The suggestion list first: it may still call back into the edit while it goes.
  FreePopupWindow();
  delete fParameters;
  fParameters = nullptr;
}

void TNxCustRollComboEdit::BeforeDestruction() {
  // Set before the timer is stopped: from here on CreatePopupWindow answers null and no new list
  // is made for an edit that is going.
  fGoing = true;
  StopChangeTimer();
  TNxCustComboEdit::BeforeDestruction();
}

void TNxCustRollComboEdit::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxCustComboEdit::Notification(AComponent, AOperation);
  if (AOperation != TOperation::opRemove) return;
  // The counterpart of FreeNotification in SetConnectedControl: without it the pointer would
  // outlive the control.
  if (AComponent == fConnectedControl) fConnectedControl = nullptr;
}

// ---- the roll

void TNxCustRollComboEdit::SetSecurityMask(Integer AValue) {
  if (fSecurityMask == AValue) return;
  fSecurityMask = AValue;
  // The roll was obtained with the old mask; the next GetRoll asks for one with the new mask.
  DropRoll();
}

TIntfPtr<INxRoll> TNxCustRollComboEdit::GetRoll() {
  // A load that brought no roll is tried again at the next call, for example once a context
  // exists.
  if (!fRoll) LoadRoll(fClassID, fSecurityMask);
  return fRoll;
}

void TNxCustRollComboEdit::DropRoll() { fRoll = nullptr; }

void TNxCustRollComboEdit::LoadRoll(const TGUID& AClassID, Integer AMask) {
  fRoll = nullptr;
  if (AClassID != TGUID()) {
    TIntfPtr<INxContext> context = GetContext();
    // Too early to tell: it leaves before the event, and a later call loads again.
    if (!context) return;
    if (auto provider = Supports<INxRollProvider>(context)) fRoll = provider->GetRoll(AClassID, AMask);
  }
  // Runs even when no roll was found or no class is set, so the handler must expect null.
  if (OnAfterLoadRoll) OnAfterLoadRoll(this, fRoll);
  if (fRoll && !fDisableRollPopupMenu) {
    // The roll brings the context menu along, but only if it has fields to choose from.
    TStringList names, values;
    fRoll->EditableFields(&names, &values);
    if (names.Count() > 0) CreateRollPopupMenu();
  }
}

// A missing class is allowed in the designer; at run time it is a fatal error that names the
// control.
void TNxCustRollComboEdit::CheckClassID() {
  if (ComponentState() & csDesigning) return;
  if (fClassID == TGUID())
    throw NxError::CreateFmt(2500, u"Nesprávna trieda číselníka (%s)", esFatal, {u"Control=" + Name()});
}

// ---- the value

String TNxCustRollComboEdit::GetDataText() { return OnGetDataText ? OnGetDataText(this, fDataText) : fDataText; }

// Assigns an id from the program. fDisableAdmiting is held meanwhile, also across an exception, so
// that the change is not reported through OnAdmit; the resulting text becomes the new
// fPreviousText.
void TNxCustRollComboEdit::SetDataText(const String& AValue) {
  fDisableAdmiting = true;
  try {
    SetDataTextEx(AValue, false);
  } catch (...) {
    fDisableAdmiting = false;
    throw;
  }
  fDisableAdmiting = false;
  fPreviousText = EditText();
}

// True only after a successful lookup: false means either an unchanged id or one that was not
// found. DataChange relies on this to refresh the text itself. AForce looks up an unchanged id
// again.
bool TNxCustRollComboEdit::SetDataTextEx(const String& AValue, bool AForce) {
  CheckClassID();
  if (!AForce && AValue == GetDataText()) return false;
  fDataText = AValue;
  fDataTextChanged = true;
  if (!RollValidate(vkLookUp)) return false;
  UpdateConnectedControl(false);
  return true;
}

bool TNxCustRollComboEdit::ValidateWithAlert(const String& AFieldDescription, const String& AWholeText) {
  // Searches by the present text and id. On failure the caller's whole text, if there is one,
  // replaces the standard message, and the focus goes to the edit.
  const bool result = RollValidate(vkFindExact);
  if (!result) {
    const String text = !AWholeText.empty() ? AWholeText : Format(u"Je nutné vyplniť údaj %s.", {AFieldDescription});
    ShowMessageBoxOk(u"Nevyplnený údaj", text, mdWarning, nullptr, true, 0);
    TControlHelper::FocusControl(this);
  }
  return result;
}

bool TNxCustRollComboEdit::IsEmpty() { return IsEmptyOID(GetDataText()); }

void TNxCustRollComboEdit::Prefill() {
  // Emptied first, so that the prefilling does not start from the old id.
  SetDataTextEx(String(), false);
  RollValidate(vkPrefill);
}

nx_widgets::TControl* TNxCustRollComboEdit::GetControlForSizing() {
  // A handler may name another control whose size counts; a null answer falls back to the edit.
  if (OnGetControlForSizing)
    if (nx_widgets::TControl* control = OnGetControlForSizing()) return control;
  return this;
}

TNxCustRollComboEdit::TRequestParams TNxCustRollComboEdit::NewRequestParams() {
  return TRequestParams(NxCreate<TNxParameters>());
}

void TNxCustRollComboEdit::FillRequestParams(TNxParameters* AParams, TNxValidate AType) {
  fDoSetParamsEvent = true;
  fHackType = AType;
  try {
    SetRequestParams(AParams, AType);
  } catch (...) {
    fDoSetParamsEvent = false;
    throw;
  }
  fDoSetParamsEvent = false;
}

void TNxCustRollComboEdit::SetRequestParams(TNxParameters* AParams, TNxValidate AType) {
  FillParams(AParams, GetDataText(), EditText(), AType);
}

void TNxCustRollComboEdit::FillParams(TNxParameters* AParams, const String& AID, const String& AText,
                                      TNxValidate AType) {
  (void)AType;
  if (!AParams) return;
  // Cleared first, because FindExactTokens uses one object for several tokens and the answer to
  // one must not enter the request for the next.
  AParams->Clear();
  AParams->GetOrCreateParam(dtString, u"_ID")->SetAsString(AID);
  AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(AText);
  AParams->GetOrCreateParam(dtBoolean, u"_ForcedField")->SetAsBoolean(GetForcedField());
  AParams->GetOrCreateParam(dtBoolean, u"_MultiChoice")->SetAsBoolean(GetMultiChoice());
  // The screen rectangle: left, top, right and bottom as little-endian 32-bit integers.
  const TRect rect = NCLRect::AbsoluteBoundsRect(this);
  TBytes bytes(16);
  const int32_t sides[4] = {rect.Left, rect.Top, rect.Right, rect.Bottom};
  // Lowest byte first: a left of 300 (0x12C) becomes 2C 01 00 00, and right starts at byte 8. The
  // unsigned cast gives negative positions, as on a screen to the left, a defined shift: -1
  // becomes four bytes FF.
  for (size_t i = 0; i < 4; ++i)
    for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<Byte>((static_cast<uint32_t>(sides[i]) >> (8 * b)) & 0xFF);
  AParams->GetOrCreateParam(dtBytes, u"_Rect")->SetAsBytes(bytes);
  if (!fTextField.empty()) AParams->GetOrCreateParam(dtString, u"_TextField")->SetAsString(fTextField);
  // The configured parameters come after the standard ones, which are then already in place.
  StringsToParams(fParameters, AParams);
  if (CFxCmplUlvex::IsControlOnSiteForm(this))
    AParams->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(AnswerTicket());
}

bool TNxCustRollComboEdit::RollValidate(TNxValidate AType) {
  // A choice from the list needs the window and goes through ValidateByRollWindow instead.
  if (AType == vkList) throw EAssertionFailed(String(u"Assertion failure (") + kRollEditUnit + u", line 1028)");
  TIntfPtr<INxRoll> roll = GetRoll();
  if (!roll) return false;
  // A disabled edit counts as valid and leaves before AfterValidation: the value, the text and the
  // field stay untouched.
  if (!Enabled()) return true;
  TRequestParams params = NewRequestParams();
  FillRequestParams(params.get(), AType);
  bool answer = false;
  try {
    answer = roll->DeprecatedValidate(AType, params.get(), GetPrefilling());
  } catch (const EDataProtection&) {
    // A record the user may not see is still a valid reference, so it passes with the masking text
    // in place of its own.
    params->GetOrCreateParam(dtString, u"_Text")->SetAsString(TFieldHelper::cProtectedText);
    answer = true;
  }
  // The old text belongs to another record. AfterValidation searches once more with the present
  // text and would otherwise find that record for the new id.
  if (!answer && AType == vkLookUp) SetEditText(String());
  AfterValidation(AType, params.get(), answer);
  return answer;
}

// Common end of a validation, immediate or by window. The value is settled first and stored to the
// field next, so the OnAfterValidate handler finds both up to date.
void TNxCustRollComboEdit::AfterValidation(TNxValidate AType, TNxParameters* AParams, bool AResult) {
  bool result = AResult;
  if (result) {
    ApplyValidationResult(AParams);
  } else if (TIntfPtr<INxRoll> roll = GetRoll()) {
    SetRequestParams(AParams, vkFindExact);
    try {
      // Second attempt by the id and text now held. A record found leaves them as they are; none
      // found clears the value, and the result stays false in both cases.
      if (!roll->FindExact(AParams)) ClearValue();
    } catch (const EDataProtection&) {
      SetEditText(TFieldHelper::cProtectedText);
      AParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(TFieldHelper::cProtectedText);
      result = true;
    }
  }
  StoreToField();
  DoAfterValidate(result, AParams, AType);
  UpdateConnectedControl(false);
  // While a key is being handled, the text from before it is kept.
  if (!fWasKeyDown) fTextBeforeKeyDown = EditText();
}

void TNxCustRollComboEdit::ApplyValidationResult(TNxParameters* AParams) {
  if (!AParams) return;
  if (AParams->ParamExist(u"_ID")) {
    const String id = AParams->ParamAsString(u"_ID", String());
    // Only a different id marks the change for Admit, and not while SetDataText runs.
    if (id != fDataText) {
      fDataText = id;
      if (AdmitOnValidatedChange() && !fDisableAdmiting) fChangeAdmited = true;
    }
  }
  const bool before = fDoNotFindFirstValid;
  fDoNotFindFirstValid = true;
  try {
    // The text is fetched anew for fTextField; the one in AParams is not used. The flag is held
    // for the change of text and then gets its former value back, on an exception too.
    ChangeEditText(GetFieldText(fTextField));
  } catch (...) {
    fDoNotFindFirstValid = before;
    throw;
  }
  fDoNotFindFirstValid = before;
}

void TNxCustRollComboEdit::DoAfterValidate(bool AResult, TNxParameters* AParams, TNxValidate AType) {
  if (OnAfterValidate) OnAfterValidate(this, AResult, AParams, AType);
}

void TNxCustRollComboEdit::DoBeforeValidate(bool AResult, TNxParameters* AParams, TNxValidate AType) {
  if (OnBeforeValidate) OnBeforeValidate(this, AResult, AParams, AType);
}

String TNxCustRollComboEdit::GetFieldText(const String& AFieldName) {
  CheckClassID();
  TRequestParams params = NewRequestParams();
  FillRequestParams(params.get(), vkLookUp);
  // Asks for another field of the same record. FillParams adds this parameter only when fTextField
  // is set, and it is not added here.
  if (params->ParamExist(u"_TextField")) params->ParamByName(u"_TextField")->SetAsString(AFieldName);
  TDataSet* data = DataLink() ? DataLink()->DataSet() : nullptr;
  // Access to the field is checked before the roll is asked, so a protected text is not even
  // looked up.
  if (IsDataLinkActive() && Field() && !TComponentHelper::FieldNameAccessible(data, AFieldName, DataField())) {
    params->GetOrCreateParam(dtString, u"_Text")->SetAsString(TFieldHelper::cProtectedText);
  } else if (fRoll) {
    try {
      fRoll->LookUp(params.get());
    } catch (const EDataProtection&) {
      params->GetOrCreateParam(dtString, u"_Text")->SetAsString(TFieldHelper::cProtectedText);
    }
  }
  return params->ParamAsString(u"_Text", String());
}

// Makes the id follow the typed text: a text found exactly brings its id, an empty or unknown one
// clears the value. A read-only edit is left alone and answers false.
bool TNxCustRollComboEdit::CorrectDataText() {
  if (fCorrectingDataText) return false;
  fCorrectingDataText = true;
  // Resets the flag on every way out, exceptions included. The flag itself stops a second run when
  // the field's update leads back here through UpdateData.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{fCorrectingDataText};
  if (ReadOnly()) return false;
  const bool answer = !EditText().empty() && RollValidate(vkFindExact);
  if (!answer) ClearValue();
  return answer;
}

void TNxCustRollComboEdit::Admit(bool AResult) {
  TNxFieldDataLink* link = DataLink();
  if (IsDataLinkActive() && !ReadOnly() && RollEditDatasetEditing(link->DataSet())) {
    try {
      // Must succeed before anything is reported. If it raises, the text is selected and focused
      // for correction, and fChangeAdmited stays set for the next attempt.
      link->UpdateRecord();
    } catch (...) {
      SelectAll();
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  if (fChangeAdmited) {
    // Cleared before the event, so that a handler which leads to Admit again does not get the same
    // change twice.
    fChangeAdmited = false;
    if (OnAdmit) OnAdmit(this, AResult);
  }
}

void TNxCustRollComboEdit::AdmitChange() {
  // While a window's answer is awaited, RollAnswer will do the admitting.
  if (fInAsyncRequest || ReadOnly()) return;
  // Text typed within the pause has not reached the list yet, so a suggestion is applied before
  // the text is checked.
  if (HasPendingPopupValue() && EditCanModify()) TryApplyPopupValue();
  TNxFieldDataLink* link = DataLink();
  // A bound edit whose link is unmodified has nothing to admit; an unbound one is checked every
  // time.
  if (!link || link->IsModified() || !link->DataSource()) {
    Admit(CorrectDataText());
    if (GetMultiChoice()) fTextFirst.clear();
  }
}

void TNxCustRollComboEdit::ClearValue() {
  SetEditText(String());
  // The roll says what its empty id is. In multi choice or without a class the id becomes an empty
  // string.
  TIntfPtr<INxRoll> roll = fClassID == TGUID() || GetMultiChoice() ? nullptr : GetRoll();
  fDataText = roll ? roll->GetNullID() : String();
  UpdateConnectedControl(true);
}

// ---- the roll window

void TNxCustRollComboEdit::EditButtonClick() {
  TNxCustComboEdit::EditButtonClick();
  if (ReadOnly()) {
    OpenRollForDetails();
    return;
  }
  try {
    const bool result = ValidateByRollWindow();
    // With an answer outstanding nothing is chosen yet; admitting is left to RollAnswer.
    if (!fInAsyncRequest) Admit(result);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    RollEditShowError(e);
  }
}

bool TNxCustRollComboEdit::ShowRollForValidation(TNxParameters* AParams) {
  return ShowRollByCLSID(GetContext(), nx_widgets::GetParentForm(this), fClassID, AParams, fSecurityMask, String());
}

bool TNxCustRollComboEdit::ValidateByRollWindow() {
  // One choice at a time: a second window would compete for the same answer.
  if (fInAsyncRequest) throw NxError::Create(2501, u"Validate is in async request", esSerious);
  if (!GetRoll() || fTextField.empty()) return false;
  if (!Enabled()) return true;
  TRequestParams params = NewRequestParams();
  FillRequestParams(params.get(), vkList);
  // The text was changed but not resolved, so the held id no longer fits it. The window then
  // starts from the first record matching the text, or from no id.
  if (EditText() != GetFieldText(fTextField))
    params->GetOrCreateParam(dtString, u"_ID")->SetAsString(FindFirstValid(EditText()) ? fIDFirst : String());
  const bool answer = ShowRollForValidation(params.get());
  // Read after the call, because the window reports through this parameter that it will answer
  // later.
  fInAsyncRequest = params->ParamAsBoolean(u"_AsyncRequest", false);
  if (fInAsyncRequest) {
    MarkAnswerOutstanding();
    return answer;
  }
  // Closed without a choice: the abort skips both AfterValidation and the admitting, and the value
  // stays as it was.
  if (!answer) throw EAbort(u"");
  AfterValidation(vkList, params.get(), true);
  return true;
}

void TNxCustRollComboEdit::RollAnswer(TMessage& AMessage) {
  AMessage.Result = 0;
  // Nothing is awaited, as with the answer of a window opened for details, so it is ignored. The
  // result 0 lets the ticket count it as delivered.
  if (!fInAsyncRequest) return;
  // Ended before the answer is applied, so that handlers may open the roll again. An answer that
  // is negative or of another kind just ends the wait.
  fInAsyncRequest = false;
  auto* request = reinterpret_cast<INxSiteRequest*>(AMessage.WParam);
  TIntfPtr<INxValidateRequest> validate = request ? Supports<INxValidateRequest>(request) : nullptr;
  if (validate && validate->GetResult()) {
    AfterValidation(vkList, validate->GetParams(), true);
    Admit(true);
  }
}

TObject* TNxCustRollComboEdit::AnswerTicket() {
  // Both handlers refer to this edit, which the destructor detaches from the ticket. A dropped
  // request ends the wait and leaves the value alone.
  return RollEditTicketOf(
      this, true, [this](TMessage& AMessage) { RollAnswer(AMessage); }, [this] { fInAsyncRequest = false; });
}

void TNxCustRollComboEdit::MarkAnswerOutstanding() {
  if (TRollEditAnswerTicket* ticket = RollEditTicketOf(this, false, nullptr, nullptr)) ticket->SetOutstanding();
}

// ---- the field

void TNxCustRollComboEdit::StoreToField() {
  ValidateEdit();
  TNxFieldDataLink* link = DataLink();
  // Writes only while the record is being edited; showing a record does not change it.
  if (!IsDataLinkActive() || !link->Editing() || !RollEditDatasetEditing(link->DataSet()) || !link->Field()) return;
  TField* field = link->Field();
  bool cut = false;
  if (GetMultiChoice() && (field->DataType() == ftString || field->DataType() == ftWideString) &&
      field->Size() < static_cast<int>(GetDataText().size())) {
    ShowMessageBoxOk(u"Príliš mnoho odkazov",
                     u"Do danej položky nie je možné vybrať také množstvo odkazov z číselníka.\r\n"
                     u"Prebytočné odkazy budú odstránené.",
                     mdInformation, nullptr, true, 0);
    // Cut at the last whole id that fits: never half an id.
    const String text = GetDataText();
    // With a size of 15, two ids of 10 characters and a separator make 21: the cut falls inside
    // the second id, and only the first is kept. With a size of 10 the cut falls on the separator
    // and the first id stays whole.
    String kept = text.substr(0, static_cast<size_t>(std::max(field->Size(), 0)));
    if (kept.size() < text.size() && text[kept.size()] != u';') {
      const size_t separator = kept.rfind(u';');
      kept = separator == String::npos ? String() : kept.substr(0, separator);
    }
    while (!kept.empty() && kept.back() == u';') kept.pop_back();
    // Leads back here through AfterValidation, this time with ids shortened to fit the field, so
    // the message does not appear for them again.
    SetDataTextEx(kept, false);
    cut = true;
  }
  TFieldHelper::SetProtectedText(field, GetDataText());
  // Shows what was actually stored, after the surplus ids have gone.
  if (cut) DataChange();
}

void TNxCustRollComboEdit::UpdateData() {
  if (!IsDataLinkActive() || !Field())
    throw EAssertionFailed(String(u"Assertion failure (") + kRollEditUnit + u", line 1561)");
  // The typed text is resolved before the id is written; otherwise the field would get the id of
  // the previous text.
  CorrectDataText();
  TFieldHelper::SetProtectedText(Field(), GetDataText());
}

void TNxCustRollComboEdit::DataChange() {
  TField* field = DataLink() ? DataLink()->Field() : nullptr;
  if (!field) return;
  CheckClassID();
  // The alignment and the edit mask follow the field's; unlike a plain edit the field's
  // size does not limit the text: that is the id's.
  SetAlignment(field->Alignment());
  if (EditMask() != field->EditMask()) SetEditMask(field->EditMask());
  fDataTextChanged = false;
  const String value = field->DataType() == ftMemo || field->DataType() == ftWideMemo
                           ? TFieldHelper::GetProtectedAsString(field)
                           : TFieldHelper::GetProtectedText(field);
  // False also when the id is unchanged. The record's text may still be out of date, so it is
  // fetched again along with the connected control's caption.
  if (!SetDataTextEx(value, false)) {
    ChangeEditText(GetFieldText(fTextField));
    UpdateConnectedControl(false);
  }
}

void TNxCustRollComboEdit::DataFieldChanged() {
  // Only an object dataset tells whether a field takes several records: a user-defined
  // field says so in its edit method ("_MultiChoice"); a fixed field keeps the mode set.
  auto* data = dynamic_cast<TNxCustomObjectDataSet*>(DataSource() ? DataSource()->DataSet() : nullptr);
  // Without an object dataset there is no description to ask, so the edit takes a single record.
  if (!data) {
    fMultiChoice = false;
    return;
  }
  TIntfPtr<INxObjectSpace> space = data->ObjectSpace();
  if (!space || DataField().empty()) return;
  // The space's dummy object is enough to describe the fields, so the dataset needs no current
  // record here.
  TIntfPtr<INxBusinessObject> dummy = space->GetDummyObject(data->GetBusinessObjectCLSIDAsGUID());
  TIntfPtr<INxBusinessData> business = dummy ? Supports<INxBusinessData>(dummy) : nullptr;
  PNxBusinessFieldDescRecord desc = business ? business->GetFieldDesc(DataField()) : nullptr;
  if (!desc || IsFixedFieldCode(desc->Code)) return;
  TStringList method;
  business->GetFieldEditMethod(desc->Code, &method);
  // A value that is no Boolean counts as False.
  const String value = method.Values(u"_MultiChoice");
  try {
    fMultiChoice = !value.empty() && ZUDStringConvert::StrToBool(value);
  } catch (const EConvertError&) {
    fMultiChoice = false;
  }
}

// ---- the connected control

void TNxCustRollComboEdit::SetConnectedControl(nx_widgets::TControl* AValue) {
  // The caption is written through the property information, so a control without a published
  // Caption is refused before anything changes.
  if (AValue && !GetPropInfo(AValue, u"Caption"))
    throw Exception(Format(u"Prvok %s nie je možné použiť, pretože nemá zverejnenú vlastnosť caption",
                           {AValue->ClassName() + u"." + AValue->Name()}));
  const bool designing = ComponentState() & csDesigning;
  if (fConnectedControl) {
    // The control let go is emptied, or it would keep the caption of a record no longer connected
    // to it.
    if (!designing) SetStrProp(fConnectedControl, GetPropInfo(fConnectedControl, u"Caption"), String());
    fConnectedControl->RemoveFreeNotification(this);
  }
  fConnectedControl = AValue;
  if (fConnectedControl) {
    // Asks to be told when the control is freed; Notification then clears the pointer.
    fConnectedControl->FreeNotification(this);
    if (!designing) SetStrProp(fConnectedControl, GetPropInfo(fConnectedControl, u"Caption"), String());
  }
}

// Chooses the caption: empty on clearing or without a field, looked up for a field of its own, and
// the edit's text when both show the same field. In that last case an unchanged id uses the
// remembered caption, so half-typed text does not appear there.
void TNxCustRollComboEdit::UpdateConnectedControl(bool AClear) {
  if (!fConnectedControl) return;
  String caption;
  if (!AClear) {
    const String dataText = GetDataText();
    if (fConnectedControlField.empty()) {
      caption.clear();
    } else if (fConnectedControlField != fTextField) {
      caption = GetFieldText(fConnectedControlField);
    } else if (dataText != fDataTextForActualConnectedControlText) {
      caption = EditText();
    } else {
      caption = fActualConnectedControlText;
    }
    // The caption is remembered together with its id and replaced only when the id changes.
    if (dataText != fDataTextForActualConnectedControlText) {
      fActualConnectedControlText = caption;
      fDataTextForActualConnectedControlText = dataText;
    }
  }
  if (PPropInfo prop = GetPropInfo(fConnectedControl, u"Caption")) SetStrProp(fConnectedControl, prop, caption);
}

void TNxCustRollComboEdit::ChangeEditText(const String& AText) {
  if (AText != EditText()) {
    const bool empty = AText.empty();  // AText may be the previous text, which changes now
    TNxCustComboEdit::ChangeEditText(AText);
    if (!(ComponentState() & csDesigning)) UpdateConnectedControl(empty);
  } else if (AText.empty() && IsEmptyOID(GetDataText())) {
    // The text was already empty, but the caption may still show the record that has gone.
    UpdateConnectedControl(true);
  }
}

void TNxCustRollComboEdit::SetParameters(const TStrings* AValue) {
  // The strings are copied and the list stays the caller's; null leaves the present parameters.
  if (AValue) fParameters->Assign(*AValue);
}

// ---- read-only

void TNxCustRollComboEdit::SetReadOnly(bool AValue) {
  // The state asked for is kept apart from the one in effect, so that SetExtraProperties can work
  // it out again for another text field.
  fBaseReadOnly = AValue;
  TDataSet* data = DataLink() ? DataLink()->DataSet() : nullptr;
  const bool protectedField =
      IsDataLinkActive() && Field() && !TComponentHelper::FieldNameAccessible(data, fTextField, DataField());
  // A field the user may not see makes the edit read-only whatever was asked for, and the menu
  // item for details is disabled with it.
  TNxCustComboEdit::SetReadOnly(protectedField || AValue);
  if (TNxPopupMenu* menu = PopupMenu())
    for (int i = 0; i < menu->Items()->Count(); ++i)
      if (menu->Items()->Items(i)->Caption() == u"Otvoriť agendu na vyhľadanie detailov")
        menu->Items()->Items(i)->SetEnabled(!protectedField);
}

void TNxCustRollComboEdit::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_CUT:
    case WM_PASTE:
      // Set before the base handles the message, so that the change of text it brings already
      // counts as the user's.
      fChangedByUser = true;
      TNxCustComboEdit::WndProc(AMessage);
      return;
    case WM_CONTEXTMENU:
      // The roll may bring the menu along; the control then opens it.
      GetRoll();
      // Goes on to the base below, which by now finds the menu that loading the roll may have
      // made.
      break;
    case nx_widgets::EM_REPLACESEL:
      // The program's text in place of the selection counts as the user's change. The record
      // goes into edit first: that reloads the field's text, which the new text then replaces.
      if (IsDataLinkActive()) DataLink()->Edit();
      TNxCustComboEdit::WndProc(AMessage);
      fChangedByUser = true;
      return;
    // An answer sent straight to the edit as a message is handled like one that comes through the
    // ticket.
    case NXM_ROLLANSWER: RollAnswer(AMessage); return;
    default: break;
  }
  TNxCustComboEdit::WndProc(AMessage);
  // A read-only roll edit keeps its button: it opens the roll for details.
  if (AMessage.Msg == EM_SETREADONLY && Button()) Button()->SetEnabled(true);
}

}  // namespace nx_nvcl

namespace nx_nvcl {

namespace {
// The unit's start and stop: the roll edits take the edits' look under a custom style.
struct TNxCustRollComboEditUnit {
  // Runs when the static object below is made at program start; its destructor takes the hook back
  // at the end of the program.
  TNxCustRollComboEditUnit() { RegisterNCLEditStyleHook(&typeid(TNxCustRollComboEdit)); }
  ~TNxCustRollComboEditUnit() { UnregisterNCLEditStyleHook(&typeid(TNxCustRollComboEdit)); }
} gNxCustRollComboEditUnit;
}  // namespace

}  // namespace nx_nvcl
