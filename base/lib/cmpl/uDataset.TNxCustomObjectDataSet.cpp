#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/shared/NALCRC32.h"
#include "base/lib/Core/objects/business/uBusObjExt.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/model/iScriptEngine.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Scope.h"

#include <algorithm>
#include <map>

// ---------------------------------------------------------------------------
// Object datasets

namespace {

const NxError* AsNxError(const Exception& E) { return dynamic_cast<const NxError*>(&E); }
bool IsNxErrorCode(const Exception& E, Integer ACode) {
  const NxError* e = AsNxError(E);
  return e && e->ErrorCode() == ACode;
}
bool IsKnownNxError(const Exception& E) {
  const NxError* e = AsNxError(E);
  return e && e->Known();
}

// The row filled from the object as data protection allows.
void FillRowFromObject(TNxParameters* ARow, const TIntfPtr<INxBusinessObject>& AObject) {
  const TIntfPtr<INxBusinessData> data = FacetOf<INxBusinessData>(AObject);
  TIntfPtr<IRc<TNxParameters>> enabled;
  if (data->ExcludeDisabledFields(ARow, enabled, false, false)) {
    data->GetFieldValues(enabled->Get(), false);
    data->FillValuesFromEnabledFields(ARow, enabled->Get(), dpfmClear);
  } else {
    data->GetFieldValues(ARow, false);
  }
}

// The classes of link fields whose change data protection hears about.
const TGUID cProtectionLinkClasses[] = {TGUID::Parse("{C8AE0624-B1B5-11D1-950D-0000E8D78F59}"),
                                        TGUID::Parse("{6817F487-E1E5-40CA-9724-8F7C5944F2F1}"),
                                        TGUID::Parse("{5B0190E2-BCCA-11D1-950D-0000E8D78F59}"),
                                        TGUID::Parse("{C78C0122-2625-4298-94C3-E789E6116CFC}")};

}  // namespace

Integer TNxMonikerDataCollection::AddMoniker(const TIntfPtr<INxBusinessMoniker>& AMoniker) {
  auto* item = static_cast<TNxMonikerStandaloneData*>(CreateDataItem());
  item->SetMoniker(AMoniker);
  return AddItem(item);
}

const std::vector<String>& TNxCustomObjectDataSet::AssignedEventNames() {
  static const std::vector<String> names = {
      u"OnClose", u"OnInsertObject", u"OnBeforePrefillObject", u"OnFinalPrefillObject", u"OnDeleteObject",
      u"OnChangeOrder", u"OnGetObjectSpace", u"AfterCancel", u"AfterClose", u"AfterDelete", u"AfterEdit",
      u"AfterInsert", u"AfterPost", u"AfterScroll", u"AfterOpen", u"BeforeCancel", u"BeforeClose", u"BeforeDelete",
      u"BeforeEdit", u"BeforeInsert", u"BeforeOpen", u"BeforePost", u"BeforeScroll", u"OnCalcFields",
      u"OnDeleteError", u"OnEditError", u"OnFilterRecord", u"OnNewRecord", u"OnPostError", u"OnValidate",
      u"OnValidateDelete", u"OnGetFakeFields", u"OnSetFakeFields", u"OnFocusControl", u"OnBeforeFocusControl",
      u"OnValidateHide", u"OnAfterUpdateFields", u"OnCorrectField", u"OnSoftValidateAbort",
      u"OnItemValidateCannotDeleteMessage", u"OnCanAddIndex", u"OnAddIndex", u"OnAfterSort", u"OnParentForm"};
  return names;
}

TNxCustomObjectDataSet::TNxCustomObjectDataSet(TComponent* AOwner)
    : TNxDataDataSet(AOwner), fMappings(std::make_unique<TStringList>()) {}

TNxCustomObjectDataSet::~TNxCustomObjectDataSet() = default;

HRESULT TNxCustomObjectDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INxCustomObjectDataSet::IID) {
    *AObj = static_cast<INxCustomObjectDataSet*>(this);
    return S_OK;
  }
  if (AIID == INxDatasetFields::IID) {
    *AObj = static_cast<INxDatasetFields*>(this);
    return S_OK;
  }
  if (AIID == INxObjectSpaceKeeper::IID) {
    *AObj = static_cast<INxObjectSpaceKeeper*>(this);
    return S_OK;
  }
  if (AIID == INxDatasetDataProtection::IID) {
    *AObj = static_cast<INxDatasetDataProtection*>(this);
    return S_OK;
  }
  if (AIID == INxDatasetHashOfCurrentObject::IID) {
    *AObj = static_cast<INxDatasetHashOfCurrentObject*>(this);
    return S_OK;
  }
  if (AIID == INxDatasetHashOfActiveBuffer::IID) {
    *AObj = static_cast<INxDatasetHashOfActiveBuffer*>(this);
    return S_OK;
  }
  if (AIID == INxContextualObject::IID) {
    *AObj = static_cast<INxContextualObject*>(this);
    return S_OK;
  }
  return TNxDataDataSet::QueryInterface(AIID, AObj);
}

TIntfPtr<INxBusinessObject> TNxCustomObjectDataSet::ObjectOfItem(TNxDataItem* AItem) {
  auto* data = dynamic_cast<TNxMonikerData*>(AItem);
  if (!data) return nullptr;
  const TIntfPtr<INxBusinessMoniker> moniker = data->Moniker();
  return moniker ? moniker->GetBusinessObject() : nullptr;
}

TIntfPtr<INxBusinessObject> TNxCustomObjectDataSet::CurrentObject() {
  if (State() == dsInsert || AfterInsertCalcFields()) return fNewObject;
  TNxDataItem* item = nullptr;
  try {
    item = CurrentItem();
  } catch (const EDatabaseError&) {
    item = nullptr;
  }
  if (!item) return nullptr;
  try {
    return ObjectOfItem(item);
  } catch (const NxError& e) {
    if (e.ErrorCode() == cNxErrObjectGone) return nullptr;
    throw;
  }
}

String TNxCustomObjectDataSet::CurrentObjectOID() {
  if (!Active()) return String();
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  return object ? object->GetOID() : String();
}

TIntfPtr<INxBusinessObject> TNxCustomObjectDataSet::ActiveObject() {
  if (AfterInsertCalcFields()) return fNewObject;
  if (State() == dsInsert) {
    TRecordBuffer buffer = nullptr;
    if (GetActiveRecBuf(buffer) && buffer == fActiveBufferFromInsert) return fNewObject;
  }
  TNxDataItem* item = nullptr;
  try {
    item = ActiveItem();
  } catch (const Exception&) {
    // A buffer without a valid bookmark (a record being inserted) has no item.
    item = nullptr;
  }
  return item ? ObjectOfItem(item) : nullptr;
}

String TNxCustomObjectDataSet::BusinessObjectCLSID() {
  // Made anew while it is still the null class: a read before the class is known must
  // not fix the dataset at no class.
  static const String null = ZUDGuid::Pack(TGUID());
  if (fPackedBusinessObjectCLSID.empty() || fPackedBusinessObjectCLSID == null)
    fPackedBusinessObjectCLSID = ZUDGuid::Pack(GetBusinessObjectCLSID());
  return fPackedBusinessObjectCLSID;
}

void TNxCustomObjectDataSet::SetBusinessObjectCLSID(const String&) {
  AssertFailed(u"Assertion failure", __FILE__, __LINE__);
}

TIntfPtr<INxBusinessObject> TNxCustomObjectDataSet::DoInsertObject() {
  return OnInsertObject ? OnInsertObject(this) : nullptr;
}

TIntfPtr<INxObjectSpace> TNxCustomObjectDataSet::GetObjectSpaceFromOwner() {
  return CFxCmplUlvex::FindObjectSpace(fOnGetObjectSpace, {Owner()});
}

TIntfPtr<INxContext> TNxCustomObjectDataSet::GetContext() {
  const TIntfPtr<INxObjectSpace> space = ObjectSpace();
  return space ? CreateContextFromCache(TIntfPtr<IInterface>(space)) : nullptr;
}

void TNxCustomObjectDataSet::PrepareExternalLoadCache() {
  if (const TIntfPtr<INxObjectSpaceInjection> injection = Supports<INxObjectSpaceInjection>(fExternalLoadCache))
    injection->SetObjectSpace(ObjectSpace());
}

TIntfPtr<INxObjectSpace> TNxCustomObjectDataSet::CheckObjectSpace() {
  TIntfPtr<INxObjectSpace> space = ObjectSpace();
  if (!space) throw Exception(NxDataSetConsts::SObjectSpaceNotAssigned);
  return space;
}

TIntfPtr<INxKeysDefinition> TNxCustomObjectDataSet::CreateKeysDefinition() {
  return CfxKeysDefinitionFactory::New(GetBusinessObjectCLSID(), static_cast<TStrings*>(nullptr), ObjectSpace());
}

String TNxCustomObjectDataSet::DoBookmarkToID(const TBookmark& ABookmark) {
  TNxDataItem* item = nullptr;
  Collection()->GetDataItemByBookmark(ABookmark, item);
  return item ? item->GetID() : String();
}

void TNxCustomObjectDataSet::AssignSortFrom(TNxDataDataSet* ASource) {
  Collection()->SetSorted(false);
  Collection()->SetDescendingOrder(ASource->Collection()->GetDescendingOrder());
  SetKeyTitle(ASource->KeyTitle());
  Collection()->SetSorted(ASource->Collection()->GetSorted());
}

void TNxCustomObjectDataSet::AssignGroupingFrom(TNxDataDataSet* ASource) {
  SetGrouped(ASource->Grouped());
  SetGroupFieldName(ASource->GroupFieldName());
  SetGroupKeyName(ASource->GroupKeyName());
}

TIntfPtr<INxBusinessObject> TNxCustomObjectDataSet::CreateBusinessObject() {
  TIntfPtr<INxBusinessObject> result = DoInsertObject();
  if (!result) {
    const TIntfPtr<INxObjectSpace> space = CheckObjectSpace();
    result = space->CreateObject(GetBusinessObjectCLSID());
    if (result) {
      result->New();
      if (OnBeforePrefillObject) OnBeforePrefillObject(this, result);
      result->Prefill();
    }
  }
  if (!result) RaiseDatabaseError(NxDataSetConsts::SInsertNotSupported);
  if (OnFinalPrefillObject) OnFinalPrefillObject(this, result);
  return result;
}

void TNxCustomObjectDataSet::LoadObjectIntoRow(const TIntfPtr<INxBusinessObject>& AObject) {
  FillRowFromObject(Row(), AObject);
}

void TNxCustomObjectDataSet::DoOnNewRecord() {
  fNewObject = CreateBusinessObject();
  if (fCarriedObject) fNewObject->Assign(fCarriedObject);
  {
    TProfilerScope profile(*this, u"DataProtectionDoOnNewRecord");
    LoadObjectIntoRow(fNewObject);
  }
  RowToBuffer(Row(), ActiveBuffer(), true, false);
  fActiveBufferFromInsert = ActiveBuffer();
  NotifyLinkedDataSets(1);
  TNxDataDataSet::DoOnNewRecord();
}

void TNxCustomObjectDataSet::UpdateFields(bool AWithoutChilds, bool AWithChangeFields) {
  if (!Active()) return;
  if (const TIntfPtr<INxBusinessObject> object = CurrentObject()) {
    TProfilerScope profile(*this, u"DataProtectionInternalUpdateFields");
    LoadObjectIntoRow(object);
  }
  RowToBuffer(Row(), ActiveBuffer(), true, AWithChangeFields);
  const bool marker = AfterInsertCalcFields();
  if (State() == dsInsert) SetAfterInsertCalcFields(true);
  {
    TFinally restore([&] { SetAfterInsertCalcFields(marker); });
    TValueScope notNotify(fDoNotNotifyChilds, AWithoutChilds);
    GetCalcFields(ActiveBuffer());
  }
  fDoNotNotifyChilds = false;
  if (IsEditMode(State())) SetModifiedFlag(true);
  DataEvent(deRecordChange, 0);
  if (OnAfterUpdateFields) OnAfterUpdateFields(this);
}

void TNxCustomObjectDataSet::AppendWithCarry() {
  fCarriedObject = CurrentObject();
  TFinally atEnd([&] { fCarriedObject = nullptr; });
  TNxDataDataSet::AppendWithCarry();
}

void TNxCustomObjectDataSet::Hide() {
  TValueScope temporary(fTemporaryDelete, true);
  Delete();
}

void TNxCustomObjectDataSet::InternalDelete() {
  TNxDataItem* item = CurrentItem();
  if (!item) RaiseDatabaseError(NxDataSetConsts::SNoRecords, this);
  if (fTemporaryDelete && OnValidateHide)
    OnValidateHide(this, CurrentObject());
  else
    ValidateDeleteItem(item);
  PostItem(item, uoDelete);
  if (fRecNo >= RecordCount() && RecordCount() >= 0) --fRecNo;
}

void TNxCustomObjectDataSet::DeleteItem(TNxDataItem* AItem) {
  try {
    if (OnDeleteObject)
      OnDeleteObject(this, ObjectOfItem(AItem));
    else
      TNxDataDataSet::DeleteItem(AItem);
  } catch (const Exception& E) {
    String text = E.Message();
    if (IsNxErrorCode(E, cNxErrValidationFailed))
      if (auto* data = dynamic_cast<TNxMonikerData*>(AItem)) {
        String field;
        text = data->GetErrorMsg(field);
      }
    try {
      RefreshItem(AItem);
    } catch (const NxError& R) {
      if (R.ErrorCode() == cNxErrObjectNotFound) SilentAbort();
    }
    if (dynamic_cast<const EAbort*>(&E)) SilentAbort();
    if (!IsKnownNxError(E)) RaiseDatabaseError(text);
    throw;
  }
}

void TNxCustomObjectDataSet::SaveItem(TNxDataItem* AItem) {
  try {
    TNxDataDataSet::SaveItem(AItem);
  } catch (const Exception& E) {
    const TIntfPtr<INxBusinessObject> object = ObjectOfItem(AItem);
    auto* data = dynamic_cast<TNxMonikerData*>(AItem);
    const bool invalid = object && object->GetState().Contains(osInvalid);
    const bool validation = IsNxErrorCode(E, cNxErrValidationFailed);
    if (!invalid && validation && data) {
      String field;
      const String msg = data->GetErrorMsg(field);
      DialogServices()->ShowMessageBoxOk(GetItemTitle(AItem), msg, mdWarning);
      FocusControl(field);
      SilentAbort();
    }
    String tail;
    if (invalid) {
      String saveMessage;
      if (validation && data) {
        String field;
        saveMessage = data->GetErrorMsg(field);
      }
      bool recovered = false;
      if (!object->GetState().Contains(osNew)) {
        try {
          RefreshItem(AItem);
        } catch (const Exception& R) {
          if (IsKnownNxError(E)) throw;
          if (!InteractiveErrorMessages()) RaiseDatabaseError(R.Message());
          RaiseDatabaseError(Format(NxDataSetConsts::SRefreshFailed, {R.Message()}) + cCrLf +
                             String(NxDataSetConsts::SCannotSaveRecord));
        }
        recovered = true;
      } else if (AutomaticRecover) {
        object->New();
        object->Prefill();
        recovered = true;
      }
      if (recovered) {
        NotifyLinkedDataSets(1);
        UpdateFields(true, false);
        tail = saveMessage.empty()
                   ? String(NxDataSetConsts::SRecordReloaded)
                   : Format(NxDataSetConsts::SSaveMessageTail, {String(NxDataSetConsts::SRecordReloaded), saveMessage});
      }
    } else {
      tail = cCrLf + String(NxDataSetConsts::SCannotSaveRecord);
    }
    if (IsKnownNxError(E)) throw;
    if (!InteractiveErrorMessages()) RaiseDatabaseError(E.Message());
    RaiseDatabaseError(E.Message() + tail);
  }
}

void TNxCustomObjectDataSet::RefreshBeforeStep(bool AInform) {
  try {
    if (AInform && InteractiveMode) {
      TNxDataItem* item = CurrentItem();
      if (item && item->NeedRefreshBeforeEdit())
        DialogServices()->ShowMessageBoxOk(NxDataSetConsts::SInformationCaption,
                                           NxDataSetConsts::SRecordChangedByOther, mdInformation);
    }
    RefreshCurrentItem();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception&) {
    DialogServices()->ShowMessageBoxOk(NxDataSetConsts::SErrorCaption, NxDataSetConsts::SRecordNotFoundRefresh, mdError);
    SilentAbort();
  }
}

void TNxCustomObjectDataSet::DoBeforeEdit() {
  if (RefreshBeforeEdit) RefreshBeforeStep(true);
  TNxDataDataSet::DoBeforeEdit();
}

void TNxCustomObjectDataSet::DoBeforeDelete() {
  if (RefreshBeforeDelete) RefreshBeforeStep(false);
  TNxDataDataSet::DoBeforeDelete();
}

void TNxCustomObjectDataSet::RefreshCurrentItem() {
  TValueScope refreshMode(fRefreshCurrentItemMode, true);
  RefreshItem(CurrentItem());
  UpdateFields(true, false);
  NotifyLinkedDataSets(1);
}

void TNxCustomObjectDataSet::InternalCancel() {
  try {
    const TIntfPtr<INxBusinessObject> object = CurrentObject();
    if (object && !object->GetState().Contains(osNew) && (ForcedRefresh || object->GetState().Contains(osUpdated)))
      RefreshItem(CurrentItem());
  } catch (...) {
    // Cancelling goes on whatever the refresh did.
  }
  TNxDataDataSet::InternalCancel();
}

void TNxCustomObjectDataSet::SoftValidateAbort() {
  UpdateFields(false, false);
  TNxDataDataSet::SoftValidateAbort();
}

void TNxCustomObjectDataSet::DoAfterPost() {
  fNewObject = nullptr;
  fCarriedObject = nullptr;
  fActiveBufferFromInsert = nullptr;
  TNxDataDataSet::DoAfterPost();
}

void TNxCustomObjectDataSet::DoAfterCancel() {
  fNewObject = nullptr;
  fCarriedObject = nullptr;
  fActiveBufferFromInsert = nullptr;
  TNxDataDataSet::DoAfterCancel();
}

void TNxCustomObjectDataSet::OpenData() {
  if (OnOpen) OnOpen(this);
}

void TNxCustomObjectDataSet::CloseData() {
  if (OnClose) OnClose(this);
}

TNxBusinessFieldDescArray TNxCustomObjectDataSet::GetFieldDescriptions(TStrings* AFieldNames) {
  const TIntfPtr<INxBusinessObject> dummy = CheckObjectSpace()->GetDummyObject(GetBusinessObjectCLSID());
  return FacetOf<INxBusinessData>(dummy)->GetFieldDescriptions(AFieldNames, FieldsSource);
}

void TNxCustomObjectDataSet::InitRow(TStrings* AFieldNames, TNxParameters* ARow) {
  const TIntfPtr<INxBusinessObject> dummy = CheckObjectSpace()->GetDummyObject(GetBusinessObjectCLSID());
  FacetOf<INxBusinessData>(dummy)->GetFields(AFieldNames, ARow);
}

void TNxCustomObjectDataSet::InternalInitFieldDefs() {
  TNxDataDataSet::InternalInitFieldDefs();
  const TIntfPtr<INxObjectSpace> space = ObjectSpace();
  // Only float fields take a format, so without one no object is made for them.
  const bool hasFloatField =
      std::any_of(Fields().begin(), Fields().end(), [](TField* F) { return dynamic_cast<TFloatField*>(F) != nullptr; });
  if (!space || !hasFloatField) return;
  const TIntfPtr<INxBusinessObject> object = space->CreateObject(GetBusinessObjectCLSID());
  const TIntfPtr<INxFieldInfoExtension> infos = Supports<INxFieldInfoExtension>(object);
  if (!infos) return;
  object->NewWithoutIdentity();
  for (TField* field : Fields()) {
    auto* floatField = dynamic_cast<TFloatField*>(field);
    if (!floatField) continue;
    if (const TIntfPtr<INxFieldInfo> info = infos->FindField(field->FieldName()))
      floatField->DisplayFormat = info->GetDisplayFormat();
  }
}

void TNxCustomObjectDataSet::AfterSetFieldData(TField* AField, TRecordBuffer ARecBuf) {
  if (Options().Contains(doNoUpdate) || !ForcedFieldUpdates) return;
  BufferToRow(Row(), ARecBuf, true);
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  {
    TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
    CollectFieldParams(params.get(), AField, false);
    if (params->Count() > 0 && object) {
      try {
        FacetOf<INxBusinessData>(object)->SetFieldValues(params.get());
      } catch (const NxError& e) {
        if (e.ErrorCode() != cNxErrValueChangeNotAllowed) throw;
        DialogServices()->ShowMessageBoxOk(
            NxDataSetConsts::SWarningCaption,
            Format(NxDataSetConsts::SForcedUpdateRefused, {AField->DisplayLabel(), AField->DisplayLabel(), e.Message()}),
            mdWarning);
        SilentAbort();
      }
    }
  }
  StoreFakeFields(ARecBuf, AField);
  if (object) LoadObjectIntoRow(object);
  RowToBuffer(Row(), ARecBuf, true, false);
  LoadFakeFields(ARecBuf);
  DataEvent(deRecordChange, 0);
  if (!fDoNotNotifyChilds) NotifyLinkedDataSets(2);
}

void TNxCustomObjectDataSet::DoOnCalcFields() {
  TProfilerScope profile(*this, u"DoOnCalcFields");
  try {
    TIntfPtr<INxBusinessObject> object;
    TNxDataItem* item = nullptr;
    if (AfterInsertCalcFields() || State() == dsInsert)
      object = fNewObject;
    else
      item = Navigator()->GetCurrentItem();
    for (TField* field : Fields()) {
      if (!field->Calculated() || !field->Visible()) continue;
      const String& name = field->FieldName();
      const size_t dot = name.find(u'.');
      if (dot == String::npos || name.find(u'.', dot + 1) != String::npos) continue;
      try {
        if (!object && item) object = ObjectOfItem(item);
        if (!object) continue;
        const TIntfPtr<INxBusinessData> data = FacetOf<INxBusinessData>(object);
        const TIntfPtr<INxBusinessMoniker> link = data->ResolveReference(data->GetFieldCode(name.substr(0, dot)));
        if (!link) continue;
        const TIntfPtr<INxBusinessObject> linked = link->GetBusinessObject();
        if (!linked) continue;
        TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
        params->Add(TNxParameter::CreateFromDataType(dtString, name.substr(dot + 1)));
        FacetOf<INxBusinessData>(linked)->GetFieldValues(params.get(), false);
        field->SetAsString(params->Params(0)->GetAsString());
      } catch (...) {
        // A link field that cannot be read stays as it is.
      }
    }
    TNxDataDataSet::DoOnCalcFields();
  } catch (...) {
    // Calculated fields never stop the record from showing.
  }
}

bool TNxCustomObjectDataSet::AccessibleByField(TField* AField) {
  if (!AField) return true;
  const TIntfPtr<INxBusinessObject> object = ActiveObject();
  if (!object) return true;
  return FacetOf<INxObjectDataProtection>(object)->CanReadField(AField->FieldName());
}

bool TNxCustomObjectDataSet::Accessible(const String& AFieldName, const String& AObjectLinkField) {
  return AccessibleByField(FindField(Trim(AObjectLinkField).empty() ? AFieldName : AObjectLinkField));
}

bool TNxCustomObjectDataSet::GetFieldData(TField* AField, void* ABuffer) {
  if (const TIntfPtr<INxBusinessObject> object = ActiveObject())
    if (!AccessibleByField(AField))
      throw EDataProtection_CannotRead(
          Format(NxDataSetConsts::SProtectedValue, {AField->FieldName(), object->GetDisplayTypeName(), object->GetOID()}));
  return TNxDataDataSet::GetFieldData(AField, ABuffer);
}

void TNxCustomObjectDataSet::SetFieldData(TField* AField, const void* ABuffer) {
  const TIntfPtr<INxBusinessObject> object = ActiveObject();
  if (object && !AccessibleByField(AField))
    throw EDataProtection_CannotRead(
        Format(NxDataSetConsts::SProtectedValue, {AField->FieldName(), object->GetDisplayTypeName(), object->GetOID()}));
  TNxDataDataSet::SetFieldData(AField, ABuffer);
  if (!object || !IsIdFieldName(AField->FieldName())) return;
  const TIntfPtr<INxBusinessData> data = IntfCast<INxBusinessData>(object);
  const PNxBusinessFieldDescRecord desc = data ? data->GetFieldDesc(AField->FieldName()) : nullptr;
  if (!desc || !desc->Kind.Contains(fkObjectLink) || desc->Kind.Contains(fkOwned)) return;
  for (const TGUID& c : cProtectionLinkClasses)
    if (desc->CLSID == c) {
      FacetOf<INxObjectDataProtection>(object)->LinkFieldChanged(AField->FieldName());
      return;
    }
}

uint32_t TNxCustomObjectDataSet::HashOfActiveBuffer() {
  TRecordBuffer buffer = ActiveBuffer();
  return buffer ? NALCRC32::Calc(buffer, RecordSize()) : 0;
}

uint32_t TNxCustomObjectDataSet::HashOfCurrentObject() {
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  if (!object) return 0;
  const TIntfPtr<INxBusinessData> data = FacetOf<INxBusinessData>(object);
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  data->GetFields(nullptr, params.get());
  data->GetFieldValues(params.get(), false);
  return NALCRC32::Calc(params->Text());
}

void TNxCustomObjectDataSet::WriteBlobToObject(TField* AField) {
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  if (!object) return;
  const TIntfPtr<INxBusinessData> data = FacetOf<INxBusinessData>(object);
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  TStringList names;
  names.Add(AField->FieldName());
  data->GetFields(&names, params.get());
  if (TNxParameter* p = params->ParamByName(AField->FieldName())) {
    TRecordBuffer buffer = nullptr;
    if (GetActiveRecBuf(buffer)) {
      TStream* stream = GetBlobCacheStream(AField, buffer);
      stream->Seek(0, soBeginning);
      if (auto* raw = dynamic_cast<TNxRawParameter*>(p))
        raw->LoadDataFromStream(stream);
      else if (auto* memo = dynamic_cast<TNxCustomMemoParameter*>(p))
        memo->LoadDataFromStream(stream);
    }
  }
  data->SetFieldValues(params.get());
}

bool TNxCustomObjectDataSet::RefreshAndRestoreLastSelectedItem() {
  TProfilerScope profile(*this, u"RefreshAndRestoreLastSelectedItem");
  bool result = false;
  static const String cNoId = u"0000000000";
  String id = cNoId;
  try {
    TNxDataItem* item = ActiveItem();
    if (item && IsAcceptedByFilter()) id = item->GetID();
  } catch (...) {
    // No remembered row.
  }
  {
    TValueScope noScrollEvent(AfterScroll, nullptr);
    Refresh();
  }
  if (id != cNoId) {
    result = SeekID(id);
    if (!result) {
      DoLastSelectedItemNotFound();
      DoAfterScroll();
    }
  } else {
    DoAfterScroll();
  }
  return result;
}

TIntfPtr<INxBusinessMoniker> TNxCustomObjectDataSet::GetMonikerById(const String& AId) {
  TBytes bookmark;
  Collection()->SeekID(AId, bookmark);
  TNxDataItem* item = nullptr;
  Collection()->GetDataItemByBookmark(bookmark, item);
  auto* data = dynamic_cast<TNxMonikerData*>(item);
  const TIntfPtr<INxBusinessMoniker> moniker = data ? data->Moniker() : nullptr;
  if (!moniker) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  return moniker;
}

namespace {
TNxMonikerData* FindMonikerItem(const TIntfPtr<INxCustomDataCollection>& ACollection, const String& AId) {
  TBytes bookmark;
  if (!ACollection->SeekID(AId, bookmark)) return nullptr;
  TNxDataItem* item = nullptr;
  ACollection->GetDataItemByBookmark(bookmark, item);
  return dynamic_cast<TNxMonikerData*>(item);
}
}  // namespace

void TNxCustomObjectDataSet::DataChanged(const String& AId) {
  if (TNxMonikerData* item = FindMonikerItem(Collection(), AId)) item->DataChanged();
}

void TNxCustomObjectDataSet::RefreshDataItem(const String& AId) {
  if (TNxMonikerData* item = FindMonikerItem(Collection(), AId)) RefreshItem(item);
}

void TNxCustomObjectDataSet::SetSelected(TNxDataItem* AItem, bool ARefresh) {
  if (!AItem) return;
  AItem->SetSelected(true);
  if (ARefresh) RefreshItem(AItem);
}

void TNxCustomObjectDataSet::SetSelected(const String& AId, bool ARefresh) {
  if (TNxMonikerData* item = FindMonikerItem(Collection(), AId)) SetSelected(item, ARefresh);
}

void TNxCustomObjectDataSet::SetSelected(const TIntfPtr<INxHashSet<String>>& AIds, bool ARefresh) {
  if (!AIds) return;
  for (Integer i = 0; i < Collection()->GetCount(); ++i) {
    TNxDataItem* item = Collection()->GetItem(i);
    if (AIds->Contains(item->GetID())) SetSelected(item, ARefresh);
  }
}

bool TNxCustomObjectDataSet::AssignEventProperty(const String& AName, TNxCustomObjectDataSet* S) {
  using TCopy = std::function<void(TNxCustomObjectDataSet* D, TNxCustomObjectDataSet* S)>;
  static const std::map<String, TCopy> copies = {
      {u"OnClose", [](auto* D, auto* S) { D->OnClose = S->OnClose; }},
      {u"OnInsertObject", [](auto* D, auto* S) { D->OnInsertObject = S->OnInsertObject; }},
      {u"OnBeforePrefillObject", [](auto* D, auto* S) { D->OnBeforePrefillObject = S->OnBeforePrefillObject; }},
      {u"OnFinalPrefillObject", [](auto* D, auto* S) { D->OnFinalPrefillObject = S->OnFinalPrefillObject; }},
      {u"OnDeleteObject", [](auto* D, auto* S) { D->OnDeleteObject = S->OnDeleteObject; }},
      {u"OnChangeOrder", [](auto* D, auto* S) { D->OnChangeOrder = S->OnChangeOrder; }},
      {u"OnGetObjectSpace", [](auto* D, auto* S) { D->SetOnGetObjectSpace(S->OnGetObjectSpace()); }},
      {u"AfterCancel", [](auto* D, auto* S) { D->AfterCancel = S->AfterCancel; }},
      {u"AfterClose", [](auto* D, auto* S) { D->AfterClose = S->AfterClose; }},
      {u"AfterDelete", [](auto* D, auto* S) { D->AfterDelete = S->AfterDelete; }},
      {u"AfterEdit", [](auto* D, auto* S) { D->AfterEdit = S->AfterEdit; }},
      {u"AfterInsert", [](auto* D, auto* S) { D->AfterInsert = S->AfterInsert; }},
      {u"AfterPost", [](auto* D, auto* S) { D->AfterPost = S->AfterPost; }},
      {u"AfterScroll", [](auto* D, auto* S) { D->AfterScroll = S->AfterScroll; }},
      {u"AfterOpen", [](auto* D, auto* S) { D->AfterOpen = S->AfterOpen; }},
      {u"BeforeCancel", [](auto* D, auto* S) { D->BeforeCancel = S->BeforeCancel; }},
      {u"BeforeClose", [](auto* D, auto* S) { D->BeforeClose = S->BeforeClose; }},
      {u"BeforeDelete", [](auto* D, auto* S) { D->BeforeDelete = S->BeforeDelete; }},
      {u"BeforeEdit", [](auto* D, auto* S) { D->BeforeEdit = S->BeforeEdit; }},
      {u"BeforeInsert", [](auto* D, auto* S) { D->BeforeInsert = S->BeforeInsert; }},
      {u"BeforeOpen", [](auto* D, auto* S) { D->BeforeOpen = S->BeforeOpen; }},
      {u"BeforePost", [](auto* D, auto* S) { D->BeforePost = S->BeforePost; }},
      {u"BeforeScroll", [](auto* D, auto* S) { D->BeforeScroll = S->BeforeScroll; }},
      {u"OnCalcFields", [](auto* D, auto* S) { D->OnCalcFields = S->OnCalcFields; }},
      {u"OnDeleteError", [](auto* D, auto* S) { D->OnDeleteError = S->OnDeleteError; }},
      {u"OnEditError", [](auto* D, auto* S) { D->OnEditError = S->OnEditError; }},
      {u"OnFilterRecord", [](auto* D, auto* S) { D->SetOnFilterRecord(S->OnFilterRecord()); }},
      {u"OnNewRecord", [](auto* D, auto* S) { D->OnNewRecord = S->OnNewRecord; }},
      {u"OnPostError", [](auto* D, auto* S) { D->OnPostError = S->OnPostError; }},
      {u"OnValidate", [](auto* D, auto* S) { D->OnValidate = S->OnValidate; }},
      {u"OnValidateDelete", [](auto* D, auto* S) { D->OnValidateDelete = S->OnValidateDelete; }},
      {u"OnGetFakeFields", [](auto* D, auto* S) { D->OnGetFakeFields = S->OnGetFakeFields; }},
      {u"OnSetFakeFields", [](auto* D, auto* S) { D->OnSetFakeFields = S->OnSetFakeFields; }},
      {u"OnFocusControl", [](auto* D, auto* S) { D->OnFocusControl = S->OnFocusControl; }},
      {u"OnBeforeFocusControl", [](auto* D, auto* S) { D->OnBeforeFocusControl = S->OnBeforeFocusControl; }},
      {u"OnValidateHide", [](auto* D, auto* S) { D->OnValidateHide = S->OnValidateHide; }},
      {u"OnAfterUpdateFields", [](auto* D, auto* S) { D->OnAfterUpdateFields = S->OnAfterUpdateFields; }},
      {u"OnCorrectField", [](auto* D, auto* S) { D->OnCorrectField = S->OnCorrectField; }},
      {u"OnSoftValidateAbort", [](auto* D, auto* S) { D->OnSoftValidateAbort = S->OnSoftValidateAbort; }},
      {u"OnItemValidateCannotDeleteMessage",
       [](auto* D, auto* S) { D->OnItemValidateCannotDeleteMessage = S->OnItemValidateCannotDeleteMessage; }},
      {u"OnParentForm", [](auto* D, auto* S) { D->OnParentForm = S->OnParentForm; }},
  };
  const auto it = copies.find(AName);
  if (it == copies.end()) return false;
  it->second(this, S);
  return true;
}

void TNxCustomObjectDataSet::NxAssignDataset(TNxCustomObjectDataSet* ASource) {
  if (!ASource) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  // The scripts that refer to the source now refer to this dataset.
  if (const TIntfPtr<INxObjectSpace> space = ASource->ObjectSpace())
    if (const TIntfPtr<INxContext> context = CreateContextFromCache(TIntfPtr<IInterface>(space)))
      if (const TIntfPtr<INxCentralCache> central = context->GetCentralCache())
        if (const auto replacement = Supports<INxScriptDatasetReplacement>(central->GetScriptEngine()))
          replacement->ReplaceDataSet(ASource->ClassName(), ASource, this);
  if (PublishesBusinessObjectCLSID()) SetBusinessObjectCLSID(ASource->BusinessObjectCLSID());
  while (ASource->FieldCount() > 0) ASource->Fields()[0]->SetDataSet(this);
  SetAutoCalcFields(ASource->AutoCalcFields());
  SetCachedUpdates(ASource->CachedUpdates());
  SetFiltered(ASource->Filtered());
  ForcedFieldUpdates = ASource->ForcedFieldUpdates;
  RefreshBeforeEdit = ASource->RefreshBeforeEdit;
  RefreshBeforeDelete = ASource->RefreshBeforeDelete;
  ForcedRefresh = ASource->ForcedRefresh;
  SetMasterSource(ASource->MasterSource());
  SetMasterFields(ASource->MasterFields());
  SetOptions(ASource->Options());
  SetSelectFieldName(ASource->SelectFieldName());
  AssignSortFrom(ASource);
  SetReadOnly(ASource->ReadOnly());
  AssignGroupingFrom(ASource);
  SetLoadCache(ASource->LoadCache());
  if (KeyNamesProperty() && ASource->KeyNamesProperty()) KeyNamesProperty()->Assign(*ASource->KeyNamesProperty());
  SetMappings(ASource->Mappings());
  for (const String& name : AssignedEventNames()) AssignEventProperty(name, ASource);
}

void TNxCustomObjectDataSet::AddNewItem(TNxDataItem* AItem, bool AAppend) {
  if (AAppend || Navigator()->IsEOF() || Collection()->IsEmpty())
    Collection()->AddItem(AItem);
  else
    Collection()->InsertItem(Navigator()->GetCurrent(), AItem);
}
