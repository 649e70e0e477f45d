// The roll columns of the multi-line grid.
#include "nx/nvcl/multigrid/uNxMultiGridRoll.h"

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "base/lib/Core/model/uValidationRec.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/cmpl/uDataset.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/hosting/uNxSiteRequestTicket.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/IntfCast.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <vector>

namespace nx_nvcl {

// Validate raises this text while fInAsyncRequest is set. RollAnswer clears the flag when the
// answer arrives.
const char16_t* const SMultiGridRollPending = u"Validate is in async request";

namespace {

// Lets a unique_ptr release the parameters through TObject::Free, so they also go when a roll call
// or an event handler raises.
struct TMultiGridRollParamsFree {
  void operator()(TNxParameters* AParams) const { TObject::Free(AParams); }
};
using TMultiGridRollParams = std::unique_ptr<TNxParameters, TMultiGridRollParamsFree>;

TMultiGridRollParams NewMultiGridRollParams() { return TMultiGridRollParams(NxCreate<TNxParameters>()); }

// A second call with the same name replaces the value. LookUpText and CompleteText rely on this to
// override what FillRollParams has just written.
void MultiGridRollSetString(TNxParameters* AParams, const String& AName, const String& AValue) {
  AParams->GetOrCreateParam(dtString, AName)->SetAsString(AValue);
}

// Left, top, right and bottom as little-endian 32-bit integers.
TBytes MultiGridRollRectBytes(const TRect& ARect) {
  TBytes bytes(16);
  const int32_t sides[4] = {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
  // Side i takes bytes i*4 to i*4+3, so a Top of 300 (0x12C) puts 2C 01 00 00 into bytes 4 to 7.
  // The cast to unsigned makes a negative side shift as its two's complement: -1 gives four FF
  // bytes.
  for (size_t i = 0; i < 4; ++i)
    for (size_t b = 0; b < 4; ++b)
      bytes[i * 4 + b] = static_cast<Byte>((static_cast<uint32_t>(sides[i]) >> (8 * b)) & 0xFF);
  return bytes;
}

}  // namespace

// ---- TNxMultiGridCustomRollColumn

TNxMultiGridCustomRollColumn::TNxMultiGridCustomRollColumn(TComponent* AOwner)
    : TNxMultiGridCustomColumn(AOwner), FParameters(std::make_unique<TStringList>()) {
  SetComplete(true);
  SetKind(TNxGridColumtKind::ckUser);
}

TNxMultiGridCustomRollColumn::~TNxMultiGridCustomRollColumn() {
  // The ticket's callback captures this column, so it is detached before the members it would use
  // are torn down.
  DetachTicket();
  fInAsyncRequest = false;
  FRoll = nullptr;
  FParameters.reset();
  fExchangeWaitWinBoard.reset();
}

String TNxMultiGridCustomRollColumn::ClassID() const { return ZUDGuid::Pack(FClassID); }

void TNxMultiGridCustomRollColumn::SetClassID(const String& AValue) {
  // Text of any length other than 26, including empty text, yields the null class instead of an
  // error.
  SetClassGuid(AValue.size() == 26 ? ZUDGuid::Unpack(AValue) : TGUID());
}

void TNxMultiGridCustomRollColumn::SetClassGuid(const TGUID& AValue) {
  // An unchanged class keeps the roll already loaded; a changed one releases the roll obtained for
  // the old class.
  if (AValue == FClassID) return;
  FClassID = AValue;
  ReleaseRoll();
}

void TNxMultiGridCustomRollColumn::SetSecurityMask(Integer AValue) {
  // The mask is passed to GetRoll together with the class, so a roll obtained under the old mask
  // can't be kept.
  if (AValue == FSecurityMask) return;
  FSecurityMask = AValue;
  ReleaseRoll();
}

// At design time the stored name is returned untouched, even if empty. At run time an empty name
// is resolved once, from the roll's default key or else "Code", and stored, so later calls skip
// the roll.
String TNxMultiGridCustomRollColumn::TextField() {
  if (ComponentState() & csDesigning) return FTextField;
  if (FTextField.empty())
    if (TIntfPtr<INxRoll> roll = Roll()) FTextField = roll->GetDefaultTextKey();
  if (FTextField.empty()) FTextField = u"Code";
  return FTextField;
}

void TNxMultiGridCustomRollColumn::SetTextField(const String& AValue) {
  if (AValue != FTextField) FTextField = AValue;
}

void TNxMultiGridCustomRollColumn::SetParameters(const TStrings* AValue) {
  if (AValue) FParameters->Assign(*AValue);
}

void TNxMultiGridCustomRollColumn::SetDataText(const String& AValue) {
  // Called for its side effect, with the result ignored: OnCheckClassID gets a chance to set the
  // class, and the object column derives it from the field.
  ClassIDIsNull();
  if (AValue != FDataText) FDataText = AValue;
}

// Loads the roll on first use. While none is found, each call tries again and fires
// OnAfterLoadRoll again, so handlers must cope with repeated calls and with a null roll.
TIntfPtr<INxRoll> TNxMultiGridCustomRollColumn::Roll() {
  if (!FRoll) {
    ReleaseRoll();
    if (FClassID != TGUID())
      if (TIntfPtr<INxContext> context = GetContext())
        if (auto provider = Supports<INxRollProvider>(context)) FRoll = provider->GetRoll(FClassID, FSecurityMask);
    if (OnAfterLoadRoll) OnAfterLoadRoll(this, FRoll);
  }
  return FRoll;
}

bool TNxMultiGridCustomRollColumn::ClassIDIsNull() {
  // The event runs before the test, so a class that the handler sets already counts in the result.
  if (OnCheckClassID) OnCheckClassID(this);
  return FClassID == TGUID();
}

TIntfPtr<INxContext> TNxMultiGridCustomRollColumn::GetContext() {
  return Grid() ? Grid()->Context() : TIntfPtr<INxContext>();
}

String TNxMultiGridCustomRollColumn::NullID() {
  TIntfPtr<INxRoll> roll = Roll();
  return roll ? roll->GetNullID() : String();
}

// ---- the roll parameters

void TNxMultiGridCustomRollColumn::FillRollParams(TNxParameters* AParams, TNxValidate AType) {
  (void)AType;
  if (!AParams) return;
  // Anything the caller put in before is lost, so overrides such as _ID or _Text have to be set
  // after this method returns.
  AParams->Clear();
  MultiGridRollSetString(AParams, u"_ID", GetDataText());
  MultiGridRollSetString(AParams, u"_Text", FText);
  // Just the false case is written; for a forced field the parameter stays absent.
  if (!GetForcedField()) AParams->GetOrCreateParam(dtBoolean, u"_ForcedField")->SetAsBoolean(false);
  // Without a visible in-place editor the rectangle stays zero, and _Rect is still sent as 16 zero
  // bytes.
  TRect rect{0, 0, 0, 0};
  TNxInplaceEdit* editor = Grid() ? Grid()->InplaceEdit() : nullptr;
  if (editor && editor->EditorVisible()) rect = NCLRect::AbsoluteBoundsRect(editor);
  AParams->GetOrCreateParam(dtBytes, u"_Rect")->SetAsBytes(MultiGridRollRectBytes(rect));
  const String textField = TextField();
  if (!textField.empty()) MultiGridRollSetString(AParams, u"_TextField", textField);
  StringsToParams(FParameters.get(), AParams);
  // The column lies on the grid and belongs to the grid's form.
  if (Grid() && CFxCmplUlvex::IsControlOnSiteForm(this))
    AParams->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(Ticket());
}

void TNxMultiGridCustomRollColumn::ReadRollResult(TNxParameters* AParams) {
  // Presence is tested, not content: a missing parameter leaves the column's value alone, while a
  // present but empty one clears it.
  if (AParams->ParamExist(u"_ID")) SetDataText(AParams->ParamAsString(u"_ID", String()));
  if (AParams->ParamExist(u"_Text")) FText = AParams->ParamAsString(u"_Text", String());
}

void TNxMultiGridCustomRollColumn::BeforeValidate(bool AResult, TNxParameters* AParams, TNxValidate AType) {
  if (OnBeforeValidate) OnBeforeValidate(this, AResult, AParams, AType);
}

void TNxMultiGridCustomRollColumn::AfterValidate(bool AResult, TNxParameters* AParams, TNxValidate AType) {
  if (OnAfterValidate) OnAfterValidate(this, AResult, AParams, AType);
}

// ---- texts

String TNxMultiGridCustomRollColumn::LookUpText(const String& AID) {
  TMultiGridRollParams params = NewMultiGridRollParams();
  FillRollParams(params.get(), vkLookUp);
  // FillRollParams wrote the column's own ID. It is replaced because the caller may ask about
  // another one, as GetDisplayText does with the field's current value.
  MultiGridRollSetString(params.get(), u"_ID", AID);
  MultiGridRollSetString(params.get(), u"_TextField", TextField());
  TDataSet* data = ColumnLink().DataSource() ? ColumnLink().DataSource()->DataSet() : nullptr;
  // When the dataset denies access to the text field, the protected text is returned and the roll
  // isn't asked at all.
  if (data && !TComponentHelper::FieldNameAccessible(data, TextField(), FieldName())) {
    MultiGridRollSetString(params.get(), u"_Text", TFieldHelper::cProtectedText);
  } else {
    TIntfPtr<INxRoll> roll = Roll();
    NX_ASSERT(roll != nullptr, u"uNxMultiGrid: a roll column looks up without a roll");
    if (!fExchangeWaitWinBoard) fExchangeWaitWinBoard = std::make_unique<TNxExchangeWaitWinBoard>();
    fExchangeWaitWinBoard->Init(GetContext(), TNxExchangeWaitWinBoard::fmsModal);
    // The override lasts for this one lookup, so each way out of the try block below has to call
    // RestoreBoard.
    fExchangeWaitWinBoard->OverrideWithNullBoard();
    try {
      roll->LookUp(params.get());
    } catch (const EDataProtection&) {
      // A protection error turns into the protected text and execution continues to the
      // RestoreBoard after the try block. Other exceptions restore the board in their own handler
      // and are passed on.
      MultiGridRollSetString(params.get(), u"_Text", TFieldHelper::cProtectedText);
    } catch (...) {
      fExchangeWaitWinBoard->RestoreBoard();
      throw;
    }
    fExchangeWaitWinBoard->RestoreBoard();
  }
  return params->ParamAsString(u"_Text", String());
}

String TNxMultiGridCustomRollColumn::GetText() { return FText; }

String TNxMultiGridCustomRollColumn::GetDisplayText() {
  if (ComponentState() & csDesigning) return GetText();
  ClassIDIsNull();
  // Works from the field directly and leaves FDataText and FText unchanged, so it can be called
  // for painting other records.
  TField* field = ColumnLink().Active() ? Field() : nullptr;
  if (!field) return String();
  const String id = field->AsString();
  // An ID of ten zeros or of blanks means no reference: the text is empty, and neither the roll
  // nor OnGetTextEvent is called.
  if (id == u"0000000000" || Trim(id).empty()) return String();
  String text = LookUpText(id);
  if (fCallGetTextEvent && OnGetTextEvent) OnGetTextEvent(this, text);
  return text;
}

void TNxMultiGridCustomRollColumn::RefreshColumnText() {
  TNxMultiGridCustomColumn::RefreshColumnText();
  if (TField* field = Field()) {
    SetDataText(TFieldHelper::GetProtectedText(field));
    ClassIDIsNull();
    if (Roll()) {
      // FillRollParams sends FText as _Text, so the text of the previous record is cleared before
      // the lookup. If the lookup raises, the column is left empty rather than showing the old
      // text.
      FText.clear();
      FText = LookUpText(GetDataText());
    }
  } else {
    FText.clear();
    // With no field there is no value to read, so the column falls back to the roll's own null ID.
    if (TIntfPtr<INxRoll> roll = Roll()) SetDataText(roll->GetNullID());
  }
}

// ---- validation

bool TNxMultiGridCustomRollColumn::Validate(TNxValidate ATyp) {
  // There is one fInAsyncRequest and one fAsyncType per column, so a second validation can't start
  // before the first is answered.
  if (fInAsyncRequest) throw NxError::Create(cNxErrMultiGridRollPending, SMultiGridRollPending, esSerious);
  TIntfPtr<INxRoll> roll = Roll();
  if (!roll) return false;
  // A hidden column counts as valid without asking the roll or firing the validation events.
  if (!Visible()) return true;
  TMultiGridRollParams params = NewMultiGridRollParams();
  // Opens the window in which TNxMultiGridRollColumn::FillRollParams also calls the roll's
  // InitParams. Lookups, completion and the refill in ApplyValidation run outside it. The flag is
  // reset on the exception path too.
  fAllowRollInitParams = true;
  try {
    FillRollParams(params.get(), ATyp);
  } catch (...) {
    fAllowRollInitParams = false;
    throw;
  }
  fAllowRollInitParams = false;
  BeforeValidate(false, params.get(), ATyp);
  bool result = false;
  if (ATyp == vkList) {
    nx_widgets::TCustomForm* form = Grid() ? nx_widgets::GetParentForm(Grid()) : nullptr;
    result = FRoll ? ShowRoll(GetContext(), form, FRoll, params.get(), String())
                   : ShowRollByCLSID(GetContext(), form, FClassID, params.get(), FSecurityMask, String());
    // A list closed without a choice and without a pending request ends in EAbort, so UserAction
    // never reaches PostValidatedValue and nothing is written.
    if (!params->ParamAsBoolean(u"_AsyncRequest", false) && !result) throw EAbort(u"");
    fIDSelectedFromRoll = result;
  } else if (fIDSelectedFromRoll) {
    // An ID picked from the list is accepted without asking the roll again. This matters when
    // UpdateData runs before the choice is posted, since it validates with vkFindExact through
    // WriteID and CorrectDataText.
    result = true;
  } else {
    try {
      result = roll->DeprecatedValidate(ATyp, params.get(), pmOnlyIfOne);
    } catch (const EDataProtection&) {
      // Protected data isn't a failed validation: the result is true, so the ID is kept and the
      // protected text is shown in place of the real one.
      MultiGridRollSetString(params.get(), u"_Text", TFieldHelper::cProtectedText);
      result = true;
    }
  }
  // For a pending request nothing is applied here and the returned result is provisional. The type
  // is remembered because RollAnswer has to finish the validation with it.
  fInAsyncRequest = params->ParamAsBoolean(u"_AsyncRequest", false);
  fAsyncType = ATyp;
  if (fInAsyncRequest) {
    if (fTicket) fTicket->SetOutstanding();
  } else {
    ApplyValidation(ATyp, params.get(), result);
  }
  return result;
}

// Final step shared by the synchronous path in Validate and the late answer in RollAnswer.
void TNxMultiGridCustomRollColumn::ApplyValidation(TNxValidate ATyp, TNxParameters* AParams, bool AResult) {
  if (AResult) {
    ReadRollResult(AParams);
  } else if (TIntfPtr<INxRoll> roll = Roll()) {
    // After a failure the parameters are rebuilt from the column's current values, and the current
    // ID is checked exactly. If the roll finds it, it stays; otherwise the null ID replaces it.
    // AfterValidate then receives these rebuilt parameters.
    FillRollParams(AParams, vkFindExact);
    try {
      if (!roll->FindExact(AParams)) SetDataText(roll->GetNullID());
    } catch (const EDataProtection&) {
      FText = TFieldHelper::cProtectedText;
      SetDataText(roll->GetNullID());
    }
  }
  // Passing false is essential: true would run CorrectDataText, which calls Validate and would
  // lead back here.
  WriteID(false);
  AfterValidate(AResult, AParams, ATyp);
}

void TNxMultiGridCustomRollColumn::WriteID(bool ACorrect) {
  // Outside edit mode the field is left alone, and the correction step is skipped as well.
  if (!ColumnLink().Editing()) return;
  if (ACorrect) CorrectDataText();
  TField* field = Field();
  // The comparison avoids assigning an equal value, which would count as a change to the field.
  if (field && TFieldHelper::GetProtectedText(field) != GetDataText())
    TFieldHelper::SetProtectedText(field, GetDataText());
}

void TNxMultiGridCustomRollColumn::CorrectDataText() {
  // Event handlers run during Validate and may set the text again. The flag stops such a nested
  // call, and TReset clears it even when Validate raises.
  if (fCorrectingDataText) return;
  fCorrectingDataText = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{fCorrectingDataText};
  if (!ReadOnly() && !Validate(vkFindExact)) SetDataText(NullID());
}

void TNxMultiGridCustomRollColumn::UpdateData() { WriteID(true); }

void TNxMultiGridCustomRollColumn::SetText(const String& AText) {
  if (!ColumnLink().Active() || !Field()) return;
  // FText is set before the correction because Validate sends it to the roll as _Text; that is how
  // typed text is resolved to an ID.
  FText = AText;
  CorrectDataText();
  WriteID(false);
}

void TNxMultiGridCustomRollColumn::UserAction() {
  TNxMultiGridCustomColumn::UserAction();
  if (ReadOnly()) return;
  PostValidatedValue(Validate(vkList));
}

void TNxMultiGridCustomRollColumn::PostValidatedValue(bool AResult) {
  (void)AResult;
  // While a request is pending there is no value to post. RollAnswer calls this again once it has
  // cleared the flag.
  if (fInAsyncRequest || !ColumnLink().Active()) return;
  ColumnLink().Modified();
  try {
    ColumnLink().UpdateRecord();
  } catch (...) {
    // On a failed update the editor's text is selected, ready to be retyped, and the error still
    // reaches the caller.
    if (TNxInplaceEdit* editor = Grid() ? Grid()->InplaceEdit() : nullptr) editor->SelectAll();
    throw;
  }
  // The choice from the list is used up once posted; later validations ask the roll again.
  fIDSelectedFromRoll = false;
}

void TNxMultiGridCustomRollColumn::RollAnswer(TMessage& AMessage) {
  AMessage.Result = 0;
  // An answer with no request pending is ignored. The flag is cleared before anything else, since
  // PostValidatedValue returns early while it is set and Validate would raise.
  if (!fInAsyncRequest) return;
  fInAsyncRequest = false;
  auto* request = reinterpret_cast<INxSiteRequest*>(AMessage.WParam);
  TIntfPtr<INxValidateRequest> answer = request ? Supports<INxValidateRequest>(request) : nullptr;
  if (!answer) return;
  const bool result = answer->GetResult();
  // A list answered without a choice changes nothing, matching the EAbort of the synchronous path.
  // Other types go on even when they failed, because ApplyValidation then checks the current ID.
  if (fAsyncType != vkList || result) {
    ApplyValidation(fAsyncType, answer->GetParams(), result);
    PostValidatedValue(result);
  }
}

bool TNxMultiGridCustomRollColumn::CompleteText(String& AText) {
  TIntfPtr<INxRoll> roll = Roll();
  if (!roll) return false;
  TMultiGridRollParams params = NewMultiGridRollParams();
  FillRollParams(params.get(), vkFindPart);
  // The partial text typed so far replaces the column's text as the search key.
  MultiGridRollSetString(params.get(), u"_Text", AText);
  BeforeValidate(false, params.get(), vkFindPart);
  bool result = false;
  try {
    result = roll->FindPart(params.get());
  } catch (const EDataProtection&) {
    result = false;
  }
  // Runs before the result is read, so a handler can still adjust _Text and _ID. AText and the
  // column's ID change only on success.
  AfterValidate(result, params.get(), vkFindPart);
  if (result) {
    AText = params->ParamAsString(u"_Text", String());
    SetDataText(params->ParamAsString(u"_ID", String()));
  }
  return result;
}

bool TNxMultiGridCustomRollColumn::ReadOnlyByObject(const TIntfPtr<INxBusinessObject>& AObject) {
  if (!AObject || !ColumnLink().Active() || !Field()) return false;
  auto protection = Supports<INxObjectDataProtection>(AObject);
  // An object without the protection interface counts as readable. The path joins both names:
  // field Customer with text field Code is checked as "Customer.Code".
  const bool accessible = !protection || protection->CanReadField(FieldName() + u"." + TextField());
  SetReadOnly(!accessible);
  return ReadOnly();
}

void TNxMultiGridCustomRollColumn::AfterSetInplaceEdit(TNxInplaceEdit* AEdit) {
  TNxMultiGridCustomColumn::AfterSetInplaceEdit(AEdit);
  if (AEdit) AEdit->ResetColors(false);
}

// ---- the ticket

TNxSiteRequestTicket* TNxMultiGridCustomRollColumn::Ticket() {
  // Created when first needed and reused for later requests until DetachTicket drops it.
  if (!fTicket) fTicket = TNxSiteRequestTicket::New([this](TMessage& AMessage) { RollAnswer(AMessage); });
  return fTicket;
}

void TNxMultiGridCustomRollColumn::DetachTicket() {
  if (fTicket) fTicket->Detach();
  fTicket = nullptr;
}

// ---- TNxMultiGridRollColumn

void TNxMultiGridRollColumn::FillRollParams(TNxParameters* AParams, TNxValidate AType) {
  // The base method clears the parameters, so it has to run before InitParams adds the roll's own.
  TNxMultiGridCustomRollColumn::FillRollParams(AParams, AType);
  if (AParams && AllowRollInitParams())
    if (TIntfPtr<INxRoll> roll = Roll()) roll->InitParams(AParams);
}

// ---- TNxMultiGridObjectRollColumn

void TNxMultiGridObjectRollColumn::Loaded() {
  TNxMultiGridCustomRollColumn::Loaded();
  if ((ComponentState() & csDesigning) == 0) AssignClassIDFromField();
}

void TNxMultiGridObjectRollColumn::UpdateDataSource() {
  TNxMultiGridCustomRollColumn::UpdateDataSource();
  // Skipped while loading, when properties may still be incomplete; Loaded does the assignment
  // afterwards.
  if ((ComponentState() & (csDesigning | csLoading)) == 0) AssignClassIDFromField();
}

void TNxMultiGridObjectRollColumn::SetFieldName(const String& AValue) {
  TNxMultiGridCustomRollColumn::SetFieldName(AValue);
  if ((ComponentState() & csDesigning) == 0) AssignClassIDFromField();
}

bool TNxMultiGridObjectRollColumn::ClassIDIsNull() {
  // Retries while the class is still null, for instance when the dataset wasn't ready at load
  // time. This happens before the inherited method fires OnCheckClassID.
  if (ClassGuid() == TGUID()) AssignClassIDFromField();
  return TNxMultiGridCustomRollColumn::ClassIDIsNull();
}

TNxCustomObjectDataSet* TNxMultiGridObjectRollColumn::ObjectDataSet() {
  TDataSource* source = ColumnLink().DataSource();
  return source ? dynamic_cast<TNxCustomObjectDataSet*>(source->DataSet()) : nullptr;
}

bool TNxMultiGridObjectRollColumn::FindFieldOwner(TIntfPtr<INxLinkFieldValidation>& AOwner, Integer& ACode) {
  // The outputs are reset first, so an early return leaves a null owner and code 0.
  AOwner = nullptr;
  ACode = 0;
  TNxCustomObjectDataSet* objects = ObjectDataSet();
  if (!objects || FieldName().empty()) return false;
  auto current = Supports<INxLinkFieldValidation>(objects->CurrentObject());
  if (!current) return false;
  String name = FieldName();
  AOwner = Supports<INxLinkFieldValidation>(current->FindFieldOwner(name));
  if (!AOwner) return false;
  ACode = AOwner->GetRollFieldCode(name);
  return true;
}

void TNxMultiGridObjectRollColumn::AssignClassIDFromField() {
  TGUID rollClass{};
  Integer rollMask = 0;
  bool found = false;
  TNxCustomObjectDataSet* objects = ObjectDataSet();
  if (objects && !FieldName().empty()) {
    const TIntfPtr<INxObjectSpace> space = objects->ObjectSpace();
    const TGUID objectClass = objects->GetBusinessObjectCLSIDAsGUID();
    if (space && objectClass != TGUID()) {
      String name = FieldName();
      // The roll is derived from a newly created object of the dataset's class, not from the
      // current record, so it also works on an empty dataset.
      auto created = Supports<INxLinkFieldValidation>(space->CreateObject(objectClass));
      auto holder = created ? Supports<INxLinkFieldValidation>(created->FindClassFieldOwner(name)) : nullptr;
      if (holder) found = holder->GetFieldRollInfo(holder->GetRollFieldCode(name), rollClass, rollMask);
    }
  }
  if (!found) {
    // Discards whatever a failed GetFieldRollInfo may have left behind. The column then ends up
    // with no class, even if it had one before.
    rollClass = TGUID();
    rollMask = 0;
  }
  SetClassGuid(rollClass);
  SetSecurityMask(rollMask);
}

void TNxMultiGridObjectRollColumn::FillRollParams(TNxParameters* AParams, TNxValidate AType) {
  TNxMultiGridCustomRollColumn::FillRollParams(AParams, AType);
  if (!AParams) return;
  TIntfPtr<INxLinkFieldValidation> owner;
  Integer code = 0;
  if (!FindFieldOwner(owner, code)) return;
  // The record works on the request's tree: the object's roll parameters land in it.
  TNxBOFieldRollParams record = NxBOFieldRollParams::New(AParams);
  // InitParams depends on the owner supplying roll parameters, while BeforeFieldRollValidate runs
  // either way. Neither is tied to AllowRollInitParams, so both also happen for lookups.
  if (owner->GetFieldRollParams(code, record))
    if (TIntfPtr<INxRoll> roll = Roll()) roll->InitParams(record.Params());
  owner->BeforeFieldRollValidate(code, record, AType);
}

bool TNxMultiGridObjectRollColumn::GetForcedField() {
  TIntfPtr<INxLinkFieldValidation> owner;
  Integer code = 0;
  // Without an owner the field counts as not forced, and FillRollParams then writes _ForcedField
  // as false.
  return FindFieldOwner(owner, code) && owner->IsForcedField(code);
}

void TNxMultiGridObjectRollColumn::AfterValidate(bool AResult, TNxParameters* AParams, TNxValidate AType) {
  // OnAfterValidate fires first, so the owner sees the parameters as the handler left them.
  TNxMultiGridCustomRollColumn::AfterValidate(AResult, AParams, AType);
  TIntfPtr<INxLinkFieldValidation> owner;
  Integer code = 0;
  if (AParams && FindFieldOwner(owner, code))
    owner->AfterFieldRollValidate(code, AType, NxBOFieldRollParams::New(AParams), AResult);
}

}  // namespace nx_nvcl
