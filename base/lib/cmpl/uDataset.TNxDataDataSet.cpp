#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/frame/projects/uDLLProject.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/regex/iRegex.h"
#include "nx/zud/runtime/uError.h"
#include "platform/os/DialogServices.h"
#include "platform/text/Collation.h"
#include "platform/runtime/Scope.h"

#include <algorithm>

// ===========================================================================
// The data dataset

namespace {

// A data field whose name begins with "FAKE_" (any letter case) takes its value from
// the fake-field events.
bool IsFakeFieldName(const String& AName) {
  return AName.size() >= 5 && SameText(StringView(AName).substr(0, 5), u"FAKE_");
}

// The field type of a descriptor's data type.
TFieldType NxDataTypeToFieldType(TNxDataType AType) {
  switch (AType) {
    case dtString: return ftWideString;
    case dtSmallint: return ftSmallint;
    case dtInteger: return ftInteger;
    case dtWord: return ftWord;
    case dtBoolean: return ftBoolean;
    case dtFloat: return ftFloat;
    case dtCurrency: return ftCurrency;
    case dtBCD: return ftBCD;
    case dtDate: return ftDate;
    case dtTime: return ftTime;
    case dtDateTime: return ftDateTime;
    case dtBytes:
    case dtVarBytes:
    case dtBlob: return ftBlob;
    case dtAutoInc: return ftAutoInc;
    case dtMemo: return ftWideMemo;
    case dtGraphic: return ftGraphic;
    case dtFmtMemo: return ftFmtMemo;
    case dtTypedBinary: return ftTypedBinary;
    case dtCursor: return ftCursor;
    case dtInt64: return ftLargeint;
    default: return ftUnknown;
  }
}

// The size a field definition of the type carries: none for the fixed-size types.
Integer FieldDefSize(TFieldType AType, Integer ASize) {
  switch (AType) {
    case ftUnknown:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftLargeint: return 0;
    default: return ASize;
  }
}

// The display format of the field classes that have one.
String* DisplayFormatOf(TField* AField) {
  if (auto* n = dynamic_cast<TNumericField*>(AField)) return &n->DisplayFormat;
  if (auto* d = dynamic_cast<TDateTimeField*>(AField)) return &d->DisplayFormat;
  return nullptr;
}

Integer CountOf(const String& AText, char16_t AChar) {
  return static_cast<Integer>(std::count(AText.begin(), AText.end(), AChar));
}

String ApplicationTitle() {
  try {
    if (TIntfPtr<INxProject> project = Supports<INxProject>(TNxDLLProject::Project()))
      if (TIntfPtr<INxApplication> app = project->GetApplication()) return app->GetTitle();
  } catch (...) {
    // No title to be had: the caption stays empty.
  }
  return String();
}

}  // namespace

// ---------------------------------------------------------------------------
// Update store

TNxDataUpdateBucket* TNxDataUpdateCollection::FindBucket(TNxDataItem* AItem) const {
  for (Integer i = 0; i < Count(); ++i) {
    auto* bucket = static_cast<TNxDataUpdateBucket*>(Items(i));
    if (bucket->DataItem() == AItem) return bucket;
  }
  return nullptr;
}

TNxBucket* TNxDataUpdateBucket::Create(const TNxBucketData& AData) const {
  auto* result = new TNxDataUpdateBucket(static_cast<TNxDataItem*>(TNxBucket(AData).GetAsObject()));
  result->SetState(fState);
  return result;
}

TNxDataItem* TNxDataUpdateBucket::DataItem() const { return static_cast<TNxDataItem*>(AsObject()); }

TNxDataDataSet* TNxDataUpdateBucket::DataSet() const {
  auto* owner = dynamic_cast<TNxDataUpdateCollection*>(Owner());
  if (!owner) throw EInvalidCast(u"Invalid class typecast");
  return owner->DataSet();
}

void TNxDataUpdateBucket::Apply() {
  TNxDataDataSet* dataSet = DataSet();
  TNxDataItem* item = DataItem();
  if (fState.Contains(uoDelete)) {
    // An object that never reached its store has nothing to delete there. Items that
    // are no moniker rows cannot tell: they are deleted at their source.
    bool stored = true;
    if (auto* monikerItem = dynamic_cast<TNxMonikerData*>(item))
      if (TIntfPtr<INxBusinessMoniker> moniker = monikerItem->Moniker())
        if (TIntfPtr<INxBusinessObject> object = moniker->GetBusinessObject())
          stored = !object->GetState().Contains(osNew);
    if (stored) dataSet->DeleteItem(item);
    dataSet->Deleted()->Remove(item);
  } else {
    dataSet->SaveItem(item);
  }
  dataSet->Updates()->Remove(this);
}

void TNxDataUpdateBucket::Cancel() {
  TNxDataDataSet* dataSet = DataSet();
  TNxDataItem* item = DataItem();
  if (dataSet->Options().Contains(doAutoSelectOnPost)) item->SetSelected(false);
  if (fState.Contains(uoNew)) {
    dataSet->DiscardItem(item);
    dataSet->Collection()->Remove(item);
  } else if (fState.Contains(uoDelete)) {
    item->SetCollection(dataSet->Collection().get());
  } else {
    dataSet->RefreshItem(item);
  }
  dataSet->Updates()->Remove(this);
}

// ---------------------------------------------------------------------------
// TNxDataDataSet: life

TNxDataDataSet::TNxDataDataSet(TComponent* AOwner)
    : TNxCustomDataSet(AOwner),
      fRow(NxCreate<TNxParameters>()),
      fUpdates(std::make_unique<TNxDataUpdateCollection>(this)),
      fFakeFields(NxCreate<TNxParameters>()),
      fEventHandlers(NxCreate<TNxDataSetNotifyEventHandlers>()) {}

void TNxDataDataSet::AfterConstruction() {
  TNxCustomDataSet::AfterConstruction();
  fCollection = CreateCollection();
  fNavigator = CreateNavigator();
  fNavigator->SetCollection(fCollection);
  fDeleted = TIntfPtr<INxCustomDataCollection>(NxCreate<TNxDataCollection>(nullptr));
}

TNxDataDataSet::~TNxDataDataSet() {
  // The platform closed the dataset in BeforeDestruction, with every member in place.
  fUpdates.reset();
  fDeleted = nullptr;
  fNavigator = nullptr;
  if (fCollection) {
    TIntfPtr<INxCustomDataCollection> collection = std::move(fCollection);
    fCollection = nullptr;
    if (TIntfPtr<INxDisposable> disposable = Supports<INxDisposable>(collection)) disposable->Dispose();
  }
  fFakeFields.reset();
  fRow.reset();
  fLinkedDatasetList.clear();
  if (fEventHandlers) fEventHandlers->Dispose();
}

HRESULT TNxDataDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INxOwnGetInvalidBookmaks::IID) {
    *AObj = static_cast<INxOwnGetInvalidBookmaks*>(this);
    return S_OK;
  }
  if (AIID == INxDatasetEvents::IID) {
    *AObj = static_cast<INxDatasetEvents*>(this);
    return S_OK;
  }
  if (AIID == INxValidationCharObject::IID) {
    *AObj = static_cast<INxValidationCharObject*>(this);
    return S_OK;
  }
  return TNxCustomDataSet::QueryInterface(AIID, AObj);
}

TIntfPtr<INxDataCollectionNavigator> TNxDataDataSet::CreateNavigator() {
  return TIntfPtr<INxDataCollectionNavigator>(NxCreate<TNxDataCollectionNavigator>());
}

void TNxDataDataSet::SetCachedUpdates(bool AValue) {
  CheckInactive();
  fCachedUpdates = AValue;
}

void TNxDataDataSet::SetReadOnly(bool AValue) {
  CheckInactive();
  fReadOnly = AValue;
}

TObject* TNxDataDataSet::GetParentForm() {
  return OnParentForm ? OnParentForm() : TNxCustomDataSet::GetParentForm();
}

// ---------------------------------------------------------------------------
// Opening and closing

void TNxDataDataSet::InternalOpen() {
  TProfilerScope profile(*this, u"InternalOpen");
  WriteDataSetLog(llEnter, u"InternalOpen", String());
  TFinally atEnd([&] { WriteDataSetLog(llLeave, u"InternalOpen", String()); });
  InitBookmarkSize();
  InternalInitFieldDefs();
  if (DefaultFields()) {
    CreateFields();
    PerfectFields();
    // The group and selection fields are made when missing; one that cannot join
    // the dataset is dropped without a word.
    auto addCalculated = [this](const String& AName, TField* AField) {
      AField->SetFieldName(AName);
      AField->SetFieldKind(fkCalculated);
      try {
        AField->SetDataSet(this);
      } catch (...) {
        TObject::Free(AField);
      }
    };
    if (!fGroupFieldName.empty() && !FindField(fGroupFieldName))
      addCalculated(fGroupFieldName, NxCreate<TIntegerField>(nullptr));
    if (!fSelectFieldName.empty() && !FindField(fSelectFieldName))
      addCalculated(fSelectFieldName, NxCreate<TBooleanField>(nullptr));
  }
  BindFields(true);
  InitRecordLayout(true);

  fFakeFields->ClearMembers();
  TOwnedPtr<TStringList> names(NxCreate<TStringList>());
  for (TField* f : Fields()) {
    if (f->FieldKind() != fkData) continue;
    if (IsFakeFieldName(f->FieldName())) {
      if (TNxParameter* p = FieldToParameter(f)) fFakeFields->Add(p);
    } else {
      names->Add(f->FieldName());
    }
  }
  InitRow(names.get(), fRow.get());

  fDeleted->SetDataPointer(fCollection->GetDataPointer());
  BeginGroupUpdate();
  {
    TFinally endGroup([&] { EndGroupUpdate(); });
    OpenData();
  }
  fRecNo = -1;
  fIsOpen = true;
  InternalFirst();
}

void TNxDataDataSet::InternalClose() {
  TProfilerScope profile(*this, u"InternalClose");
  WriteDataSetLog(llEnter, u"InternalClose", String());
  TFinally atEnd([&] { WriteDataSetLog(llLeave, u"InternalClose", String()); });
  TNxCustomDataSet::InternalClose();
  fNavigator->MoveFirstBeforeClose();
  fIsOpen = false;
  CloseData();
  // Pending cached updates are applied, not dropped.
  ApplyUpdates();
  fCollection->Clear();
  fDeleted->Clear();
  fUpdates->Clear();
  InitRecordLayout(false);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
}

// ---------------------------------------------------------------------------
// Field definitions

void TNxDataDataSet::InternalInitFieldDefs() {
  TProfilerScope profile(*this, u"InternalInitFieldDefs");
  FieldDefs().Clear();
  TOwnedPtr<TStringList> names(NxCreate<TStringList>());
  for (TField* f : Fields()) {
    if (f->FieldKind() == fkData ? !IsFakeFieldName(f->FieldName())
                                 : f->FieldKind() == fkCalculated && f->Visible() && CountOf(f->FieldName(), u'.') == 1)
      names->Add(f->FieldName());
  }
  const TNxBusinessFieldDescArray descs = GetFieldDescriptions(names.get());
  for (const TNxBusinessFieldDescRecord& d : descs) {
    const TFieldType type = NxDataTypeToFieldType(d.DataType);
    const Integer size = FieldDefSize(type, d.Size);
    FieldDefs().Add(d.Name, type, size, false);
    TField* f = FieldCount() > 0 ? FindField(d.Name) : nullptr;
    if (!f) continue;
    if (f->Size() != size) f->SetSize(size);
    if (String* format = DisplayFormatOf(f); format && format->empty()) *format = d.DisplayFormat();
    f->SetAlignment(FieldAlignmentToAlignment(d.Alignment));
    if (f->DisplayName() == f->FieldName()) f->SetDisplayLabel(d.DisplayLabel());
    if (auto* ff = dynamic_cast<TFloatField*>(f)) {
      ff->Precision = d.Precision;
      if (ff->DisplayFormat.empty()) ff->DisplayFormat = GetFloatDisplayFormat(d.Size, d.Precision);
      if (d.Kind.Contains(fkDurationInS) && !f->OnGetText)
        f->OnGetText = [this](TField* Sender, String& Text, bool DisplayText) {
          DurationFieldGetText(Sender, Text, DisplayText);
        };
    }
  }
  for (TField* f : Fields())
    if (f->FieldKind() == fkData && IsFakeFieldName(f->FieldName()))
      FieldDefs().Add(f->FieldName(), f->DataType(), FieldDefSize(f->DataType(), f->DataSize()), false);
  std::vector<String> described;
  for (Integer i = 0; i < names->GetCount(); ++i) described.push_back(names->Get(i));
  for (TField* f : Fields()) {
    if (auto* dt = dynamic_cast<TDateTimeField*>(f)) {
      if (dt->DisplayFormat.empty() &&
          std::find(described.begin(), described.end(), f->FieldName()) == described.end())
        dt->DisplayFormat = ZUDFormatSettings::New().ShortDateFormat;
    } else if (auto* ff = dynamic_cast<TFloatField*>(f)) {
      if (ff->DisplayFormat.find(u',') == String::npos) {
        if (ff->DisplayFormat.empty()) ff->DisplayFormat = GetFloatDisplayFormat(f->DisplayWidth(), ff->Precision);
        ff->DisplayFormat += u",";
      }
    }
  }
  if (OnCorrectField)
    for (TField* f : Fields()) OnCorrectField(this, f);
}

void TNxDataDataSet::PerfectFields() {
  TOwnedPtr<TStringList> names(NxCreate<TStringList>());
  for (TField* f : Fields())
    if (f->FieldKind() == fkData) names->Add(f->FieldName());
  for (const TNxBusinessFieldDescRecord& d : GetFieldDescriptions(names.get())) {
    TField* f = FieldByName(d.Name);
    if (f->DisplayName() == f->FieldName()) f->SetDisplayLabel(d.DisplayLabel());
    f->SetDisplayWidth(d.DisplayWidth);
    f->SetReadOnly(!d.Kind.Contains(fkPersistent) ||
                   (d.Code >= cNxFirstUserFieldCode && d.Kind.Contains(fkAutoRO)));
  }
}

void TNxDataDataSet::CreateDefaultFields() {
  if (FieldCount() > 0) return;
  FieldDefs().Update();
  CreateFields();
  PerfectFields();
}

void TNxDataDataSet::DurationFieldGetText(TField* Sender, String& Text, bool DisplayText) {
  if (!DisplayText) return;
  if (auto* ff = dynamic_cast<TFloatField*>(Sender))
    Text = CFxDateTime::FormatDurationInS(ff->AsFloat(), ff->Precision, false);
  else if (dynamic_cast<TNumericField*>(Sender))
    Text = CFxDateTime::FormatDurationInS(Sender->AsInteger(), 0, false);
  else
    Text = Sender->AsString();
}

// ---------------------------------------------------------------------------
// Records

TGetResult TNxDataDataSet::GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) {
  TProfilerScope profile(*this, u"GetRecord");
  fFieldValueFromBusinessObjectToDatasetLastErrorText.clear();
  TGetResult result = grOK;
  try {
    if (fCollection->IsEmpty()) {
      result = grEOF;
    } else {
      bool accepted = true;
      do {
        result = grOK;
        switch (AGetMode) {
          case gmCurrent:
            if (fNavigator->IsBOF())
              result = grBOF;
            else if (fNavigator->IsEOF())
              result = grEOF;
            break;
          case gmNext:
            fNavigator->MoveNext();
            if (fNavigator->IsEOF()) result = grEOF;
            break;
          case gmPrior: fNavigator->MovePrevAndGetResult(result); break;
        }
        if (result != grOK) break;
        try {
          FillRecordBookmark(ABuffer);
          LoadRowFromItem(fNavigator->GetCurrentItem(), ABuffer);
          GetCalcFields(ABuffer);
          accepted = FilterRecord(ABuffer);
        } catch (const Exception& e) {
          fFieldValueFromBusinessObjectToDatasetLastErrorText = e.Message();
          result = grError;
        }
        if (AGetMode == gmCurrent && !accepted) result = grError;
      } while (result == grOK && !accepted);
    }
    UpdateRecNo(result, ADoCheck, fRecNo);
  } catch (...) {
    result = grError;
  }
  return result;
}

void TNxDataDataSet::LoadRowFromItem(TNxDataItem* AItem, TRecordBuffer ABuffer) {
  if (!AItem) RaiseDatabaseError(SNoRecords, this);
  AItem->GetFieldValues(fRow.get());
  RowToBuffer(fRow.get(), ABuffer, true, false);
  LoadFakeFields(ABuffer);
}

void TNxDataDataSet::UpdateRecNo(TGetResult AResult, bool ADoCheck, Integer& ARecNo) {
  switch (AResult) {
    case grOK: ARecNo = fNavigator->GetCurrent(); break;
    case grBOF: ARecNo = -1; break;
    case grEOF: ARecNo = RecordCount(); break;
    case grError:
      if (ADoCheck) RaiseDatabaseError(SNoRecords, this);
      break;
  }
}

TBytes TNxDataDataSet::ItemToBookmark(TNxDataItem* AItem) {
  TBytes result(cDataBookmarkSize, 0);
  const uint64_t address = reinterpret_cast<uintptr_t>(AItem);
  for (size_t i = 0; i < result.size(); ++i) result[i] = Byte(address >> (8 * i));
  return result;
}

void TNxDataDataSet::FillRecordBookmark(TRecordBuffer ABuffer) {
  SetBookmarkFlag(ABuffer, bfCurrent);
  TNxDataItem* item = fNavigator->GetCurrentItem();
  if (!item) RaiseDatabaseError(SNoRecords, this);
  SetBookmarkData(ABuffer, item->AsDataBookmark());
}

void TNxDataDataSet::InternalFirst() {
  fRecNo = -1;
  if (!fIDForOpen.empty() && fNavigator->InternalFirstGotoID(fRecNo, fIDForOpen)) return;
  fIDForOpen.clear();
  fNavigator->MoveToBOF();
}

void TNxDataDataSet::InternalLast() {
  fRecNo = RecordCount();
  fNavigator->MoveToEOF();
}

void TNxDataDataSet::InternalGotoBookmark(const TBookmark& ABookmark) {
  try {
    fNavigator->GotoBookmark(ABookmark, fRecNo);
  } catch (const NxError& e) {
    RaiseDatabaseError(SBookmarkNotFound, nullptr, e.ErrorCode());
  } catch (const Exception&) {
    RaiseDatabaseError(SBookmarkNotFound);
  }
}

Integer TNxDataDataSet::GetRecNo() {
  UpdateCursorPos();
  if (RecordCount() == 0) return 0;
  if (fRecNo == -1) return 1;
  return fRecNo + 1;
}

void TNxDataDataSet::SetRecNoValue(Integer AValue) {
  CheckBrowseMode();
  if (AValue < 1 || AValue > RecordCount()) return;
  DoBeforeScroll();
  TFinally atEnd([&] { DoAfterScroll(); });
  fRecNo = AValue - 1;
  fNavigator->SetCurrent(AValue - 1);
  Resync(0);
}

Integer TNxDataDataSet::CompareBookmarks(const TBookmark& ABookmark1, const TBookmark& ABookmark2) {
  if (ABookmark1.empty() && ABookmark2.empty()) return 0;
  if (ABookmark1.empty()) return 1;
  if (ABookmark2.empty()) return -1;
  const auto a = static_cast<Int64>(CFxBookmark::BookmarkToObject(ABookmark1));
  const auto b = static_cast<Int64>(CFxBookmark::BookmarkToObject(ABookmark2));
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool TNxDataDataSet::BookmarkValid(const TBookmark& ABookmark) { return fCollection->Exists(ABookmark); }

TNxDataItem* TNxDataDataSet::DataBookmark() {
  if (!BookmarkAvailable()) return nullptr;
  TNxDataItem* item = nullptr;
  fCollection->GetDataItemByBookmark(GetBookmark(), item);
  return item;
}

void TNxDataDataSet::SetDataBookmark(TNxDataItem* AItem) {
  if (!AItem) throw EArgumentNilException(u"Parameter AItem must be specified");
  GotoBookmark(AItem->AsDataBookmark());
}

TNxDataItem* TNxDataDataSet::CurrentItem() {
  if (State() == dsInactive || State() == dsInsert) return nullptr;
  if (fNavigator->IsEmpty() || fAfterInsertCalcFields) return nullptr;
  UpdateCursorPos();
  if (State() != dsCalcFields && fNavigator->GetStatus() != nsBrowse && ActiveRecord() < BufferedRecordCount())
    Resync(0);
  return fNavigator->GetCurrentItem();
}

TNxDataItem* TNxDataDataSet::ActiveItem() {
  if (fNavigator->IsEmpty()) return nullptr;
  TRecordBuffer buffer = nullptr;
  if (!GetActiveRecBuf(buffer)) return nullptr;
  TBookmark bookmark;
  GetBookmarkData(buffer, bookmark);
  TNxDataItem* item = nullptr;
  fCollection->GetDataItemByBookmark(bookmark, item);
  return item;
}

bool TNxDataDataSet::GetActiveRecBuf(TRecordBuffer& ARecBuf) {
  if (fFakeFieldsBuffer) {
    ARecBuf = fFakeFieldsBuffer;
    return true;
  }
  return TNxCustomDataSet::GetActiveRecBuf(ARecBuf);
}

void TNxDataDataSet::BeforeGetFieldData(TField* AField, Byte* AFieldBuf) {
  TNxCustomDataSet::BeforeGetFieldData(AField, AFieldBuf);
  if (!DirectFieldReading()) return;
  const bool readsOther = !IsEditMode(State()) || (CurrentRecord() != -1 && CurrentRecord() != ActiveRecord());
  if (!readsOther) return;
  TNxDataItem* item = ActiveItem();
  if (!item) return;
  if (AField->IsBlob()) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  TNxParameter* param = CreateFieldParameter(AField->DataType(), AField->FieldName());
  if (!param) return;
  params->Add(param);
  item->GetFieldValues(params.get());
  for (Integer i = 0; i < params->Count(); ++i)
    if (SameText(params->Params(i)->Name(), AField->FieldName()))
      ParameterToFieldData(params->Params(i), AField, AFieldBuf);
}

bool TNxDataDataSet::GetFieldData(TField* AField, void* ABuffer) {
  bool result = TNxCustomDataSet::GetFieldData(AField, ABuffer);
  if (result && State() != dsInsert && State() != dsCalcFields && State() != dsFilter && !fFakeFieldsBuffer &&
      Bof() && Eof())
    result = false;
  return result;
}

bool TNxDataDataSet::IsSequenced() {
  if (Filtered())
    if (TDataSource* source = MasterSource())
      if (TDataSet* master = source->DataSet())
        if (master->OnFilterRecord()) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Message boxes

bool TNxDataDataSet::AskQuestion(const String& ACaption, const String& AText) {
  return DialogServices()->ShowMessageBox(ACaption, AText, mdConfirm, mdbYesNo, 0) == mrYes;
}

void TNxDataDataSet::ShowWarning(const String& ACaption, const String& AText) {
  DialogServices()->ShowMessageBoxOk(ACaption, AText, mdWarning);
}

String TNxDataDataSet::GetItemTitle(TNxDataItem* AItem) {
  String title = AItem ? AItem->GetDisplayName() : String();
  if (Trim(title).empty()) title = ApplicationTitle();
  return title;
}

String TNxDataDataSet::GetSoftValidateQuestion() { return SSaveAnyway; }

void TNxDataDataSet::SoftValidateAbort() {
  if (OnSoftValidateAbort) OnSoftValidateAbort(this);
  SilentAbort();
}

// ---------------------------------------------------------------------------
// Item operations

void TNxDataDataSet::RefreshItem(TNxDataItem* AItem) {
  if (AItem && !fOptions.Contains(doNoRefresh)) AItem->Refresh();
}

void TNxDataDataSet::SaveItem(TNxDataItem* AItem) {
  if (!fOptions.Contains(doNoSave)) AItem->Save();
}

void TNxDataDataSet::DoDeleteItem(TNxDataItem* AItem) {
  if (!fOptions.Contains(doNoDelete)) AItem->Delete();
}

void TNxDataDataSet::CollectFieldParams(TNxParameters* AParams, TField* AField, bool AFromFake) {
  AParams->ClearMembers();
  TNxParameters* source = AFromFake ? fFakeFields.get() : fRow.get();
  for (TField* f : Fields()) {
    if (AField && f != AField) continue;
    if (f->FieldKind() != fkData || f->ReadOnly()) continue;
    if (TNxParameter* p = source->ParamByName(f->FieldName())) AParams->Add(p->Clone());
  }
}

void TNxDataDataSet::StoreRowToItem(TNxDataItem* AItem, TRecordBuffer ABuffer) {
  if (fOptions.Contains(doNoUpdate)) return;
  BufferToRow(fRow.get(), ABuffer, true);
  {
    TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
    CollectFieldParams(params.get(), nullptr, false);
    if (params->Count() > 0) {
      try {
        AItem->SetFieldValues(params.get());
      } catch (const NxError& e) {
        if (e.ErrorCode() != cNxErrValueChangeNotAllowed) throw;
        ShowWarning(SWarningCaption, SValueChangeNotAllowed);
        SilentAbort();
      }
    }
  }
  StoreFakeFields(ABuffer, nullptr);
}

void TNxDataDataSet::ValidateItem(TNxDataItem* AItem) {
  if (fOptions.Contains(doNoValidate)) return;
  bool canSave = true;
  String msg;
  const String faultField = AItem->Validate(msg, canSave);
  if (!canSave) {
    if (msg.empty()) msg = SCannotSaveUnspecified;
    ShowWarning(GetItemTitle(AItem), msg);
    FocusControl(faultField);
    SilentAbort();
  }
  if (faultField.empty() || fOptions.Contains(doNoSoftValidate)) return;
  bool perform = true;
  if (OnValidate)
    OnValidate(this, msg, perform);
  else
    perform = AskQuestion(GetItemTitle(AItem), msg + cCrLf + GetSoftValidateQuestion());
  if (!perform) {
    FocusControl(faultField);
    SoftValidateAbort();
  }
}

void TNxDataDataSet::ValidateDeleteItem(TNxDataItem* AItem) {
  if (fOptions.Contains(doNoValidateDelete)) return;
  bool canDelete = true;
  String msg;
  if (AItem->ValidateDelete(msg, canDelete)) return;
  if (fOptions.Contains(doNoSoftDelete)) return;
  bool perform = true;
  if (canDelete) {
    if (OnValidateDelete)
      OnValidateDelete(this, msg, perform);
    else
      perform = AskQuestion(GetItemTitle(AItem), msg + cCrLf + SDeleteAnyway);
    if (!perform) SilentAbort();
    return;
  }
  if (OnValidateDelete) {
    // The handler stops the deletion only by raising.
    OnValidateDelete(this, msg, perform);
    return;
  }
  bool show = true;
  msg += cCrLf;
  msg += SCannotDeleteRecord;
  if (OnItemValidateCannotDeleteMessage) OnItemValidateCannotDeleteMessage(this, msg, show);
  if (show) ShowWarning(GetItemTitle(AItem), msg);
  SilentAbort();
}

void TNxDataDataSet::PostItem(TNxDataItem* AItem, TNxDataUpdateOperation AOperation) {
  if (fOptions.Contains(doAutoSelectOnPost)) AItem->SetSelected(true);
  if (fCachedUpdates) {
    RecordCachedUpdate(AItem, AOperation);
    return;
  }
  if (AOperation == uoDelete) {
    DeleteItem(AItem);
    fCollection->Remove(AItem);
  } else {
    SaveItem(AItem);
  }
}

void TNxDataDataSet::RecordCachedUpdate(TNxDataItem* AItem, TNxDataUpdateOperation AOperation) {
  TNxDataUpdateBucket* bucket = fUpdates->FindBucket(AItem);
  TNxDataUpdateOperations old = bucket ? bucket->State() : TNxDataUpdateOperations();
  if (AOperation == uoDelete) {
    if (bucket) fUpdates->Remove(bucket);
    if (old.Contains(uoNew)) {
      // The item never reached its source: it simply goes.
      DiscardItem(AItem);
      fCollection->Remove(AItem);
      return;
    }
    AItem->SetCollection(fDeleted.get());
    auto* deleted = new TNxDataUpdateBucket(AItem);
    deleted->SetState(old.Include(uoDelete));
    fUpdates->Add(deleted);
    return;
  }
  if (!bucket) {
    bucket = new TNxDataUpdateBucket(AItem);
    fUpdates->Add(bucket);
  }
  bucket->SetState(bucket->State().Include(AOperation));
}

void TNxDataDataSet::ResyncIfOpen() {
  if (!IsCursorOpen() || !Active()) return;
  UpdateCursorPos();
  Resync(0);
}

void TNxDataDataSet::ApplyUpdates() {
  while (fUpdates->Count() > 0) static_cast<TNxDataUpdateBucket*>(fUpdates->Items(0))->Apply();
  ResyncIfOpen();
}

void TNxDataDataSet::CancelUpdates() {
  while (fUpdates->Count() > 0) static_cast<TNxDataUpdateBucket*>(fUpdates->Items(0))->Cancel();
  ResyncIfOpen();
}

// ---------------------------------------------------------------------------
// Posting and deleting

void TNxDataDataSet::SetNavigatorBookmark(TNxDataItem* AItem) { fNavigator->SetBookmarkDelphi(ItemToBookmark(AItem)); }

void TNxDataDataSet::DropTrialItem(TNxDataItem* AItem, bool AWasEOF) {
  DiscardItem(AItem);
  fCollection->Remove(AItem);
  if (AWasEOF) fNavigator->MoveToNavigatorCountIncOne();
}

void TNxDataDataSet::InternalAddRecord(TRecordBuffer ABuffer, bool AAppend) {
  TNxDataItem* item = NewItem();
  AddNewItem(item, AAppend);
  try {
    if (!fAppendRecordWithoutData) StoreRowToItem(item, ABuffer);
    PostItem(item, uoNew);
  } catch (...) {
    DiscardItem(item);
    fCollection->Remove(item);
    throw;
  }
}

void TNxDataDataSet::InternalPost() {
  const TDataSetState state = State();
  if (!IsEditMode(state)) return;
  if (state != dsEdit && fAppendRecordWithoutData) {
    // AppendRecord and InsertRecord of a record without data reach the post: the item
    // is made, placed and posted as the add-record step does, and becomes current.
    const bool append = fAppendWithoutDataAppends || fNavigator->IsEOF();
    TNxDataItem* item = NewItem();
    AddNewItem(item, append);
    try {
      PostItem(item, uoNew);
    } catch (...) {
      DiscardItem(item);
      fCollection->Remove(item);
      throw;
    }
    if (fCollection->IndexOf(item) >= 0) SetNavigatorBookmark(item);
    fCollection->PostFinished(item);
    return;
  }
  TNxDataItem* item;
  TNxDataUpdateOperation operation;
  bool wasEOF = false;
  if (state == dsEdit) {
    item = CurrentItem();
    operation = uoUpdate;
    if (!item) RaiseDatabaseError(SNoRecords, this);
  } else {
    operation = uoNew;
    item = NewItem();
    wasEOF = fNavigator->IsEOF();
    AddNewItem(item, wasEOF);
  }
  try {
    if (state != dsEdit) SetNavigatorBookmark(item);
    StoreRowToItem(item, ActiveBuffer());
    ValidateItem(item);
    PostItem(item, operation);
  } catch (...) {
    if (state != dsEdit) DropTrialItem(item, wasEOF);
    try {
      throw;
    } catch (const EAbort&) {
      throw;
    } catch (const EDatabaseError&) {
      throw;
    } catch (const NxError& e) {
      if (e.Known()) throw;
      String text = e.Message();
      if (fInteractiveErrorMessages) text += cCrLf + String(SCannotSaveRecord);
      RaiseDatabaseError(text);
    } catch (const Exception& e) {
      String text = e.Message();
      if (fInteractiveErrorMessages) text += cCrLf + String(SCannotSaveRecord);
      RaiseDatabaseError(text);
    }
  }
  fCollection->PostFinished(item);
}

void TNxDataDataSet::InternalDelete() {
  TProfilerScope profile(*this, u"InternalDelete");
  TNxDataItem* item = CurrentItem();
  if (!item) RaiseDatabaseError(SNoRecords, this);
  ValidateDeleteItem(item);
  PostItem(item, uoDelete);
  if (fRecNo >= RecordCount()) --fRecNo;
}

bool TNxDataDataSet::ValidateNow() {
  const TDataSetState state = State();
  if (!IsEditMode(state)) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  // The navigator follows the record being edited, as before a post.
  UpdateCursorPos();
  try {
    if (state == dsEdit) {
      TNxDataItem* item = CurrentItem();
      if (!item) RaiseDatabaseError(SNoRecords, this);
      StoreRowToItem(item, ActiveBuffer());
      ValidateItem(item);
    } else {
      TNxDataItem* item = NewItem();
      const bool wasEOF = fNavigator->IsEOF();
      AddNewItem(item, wasEOF);
      TFinally atEnd([&] { DropTrialItem(item, wasEOF); });
      SetNavigatorBookmark(item);
      StoreRowToItem(item, ActiveBuffer());
      ValidateItem(item);
    }
  } catch (const EAbort&) {
    return false;
  } catch (const EDatabaseError& e) {
    String text = e.Message();
    if (fInteractiveErrorMessages) text += cCrLf + String(SCannotSaveRecord);
    RaiseDatabaseError(text);
  }
  return true;
}

void TNxDataDataSet::AppendRecordWithoutData() {
  TValueScope withoutData(fAppendRecordWithoutData, true);
  TValueScope appends(fAppendWithoutDataAppends, true);
  AppendRecord({});
}

void TNxDataDataSet::InsertRecordWithoutData() {
  const bool empty = RecordCount() == 0;
  TValueScope withoutData(fAppendRecordWithoutData, true);
  TValueScope appends(fAppendWithoutDataAppends, empty);
  if (empty)
    AppendRecord({});
  else
    InsertRecord({});
}

// ---------------------------------------------------------------------------
// Notifications, focus and linked datasets

void TNxDataDataSet::AddEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) { fEventHandlers->Add(AEvent); }

void TNxDataDataSet::RemoveEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) {
  fEventHandlers->Remove(AEvent);
}

void TNxDataDataSet::FireNotifyEvent(TNxDataSetNotifyEventType AType) { fEventHandlers->Invoke(AType, this); }

void TNxDataDataSet::DoBeforeOpen() {
  FireNotifyEvent(neBeforeOpen);
  TNxCustomDataSet::DoBeforeOpen();
}
void TNxDataDataSet::DoAfterOpen() {
  TNxCustomDataSet::DoAfterOpen();
  FireNotifyEvent(neAfterOpen);
}
void TNxDataDataSet::DoBeforeClose() {
  FireNotifyEvent(neBeforeClose);
  TNxCustomDataSet::DoBeforeClose();
}
void TNxDataDataSet::DoAfterClose() {
  TNxCustomDataSet::DoAfterClose();
  FireNotifyEvent(neAfterClose);
}
void TNxDataDataSet::DoBeforeInsert() {
  FireNotifyEvent(neBeforeInsert);
  TNxCustomDataSet::DoBeforeInsert();
}
void TNxDataDataSet::DoAfterInsert() {
  {
    TValueScope afterInsert(fAfterInsertCalcFields, true);
    GetCalcFields(ActiveBuffer());
  }
  TNxCustomDataSet::DoAfterInsert();
  FireNotifyEvent(neAfterInsert);
}
void TNxDataDataSet::DoBeforeEdit() {
  FireNotifyEvent(neBeforeEdit);
  TNxCustomDataSet::DoBeforeEdit();
}
void TNxDataDataSet::DoAfterEdit() {
  TNxCustomDataSet::DoAfterEdit();
  FireNotifyEvent(neAfterEdit);
}
void TNxDataDataSet::DoBeforePost() {
  FireNotifyEvent(neBeforePost);
  TNxCustomDataSet::DoBeforePost();
}
void TNxDataDataSet::DoAfterPost() {
  TNxCustomDataSet::DoAfterPost();
  FireNotifyEvent(neAfterPost);
}
void TNxDataDataSet::DoBeforeCancel() {
  FireNotifyEvent(neBeforeCancel);
  TNxCustomDataSet::DoBeforeCancel();
}
void TNxDataDataSet::DoAfterCancel() {
  TNxCustomDataSet::DoAfterCancel();
  FireNotifyEvent(neAfterCancel);
}
void TNxDataDataSet::DoBeforeDelete() {
  FireNotifyEvent(neBeforeDelete);
  TNxCustomDataSet::DoBeforeDelete();
}
void TNxDataDataSet::DoAfterDelete() {
  TNxCustomDataSet::DoAfterDelete();
  FireNotifyEvent(neAfterDelete);
}
void TNxDataDataSet::DoBeforeScroll() {
  FireNotifyEvent(neBeforeScroll);
  TNxCustomDataSet::DoBeforeScroll();
}
void TNxDataDataSet::DoAfterScroll() {
  TNxCustomDataSet::DoAfterScroll();
  FireNotifyEvent(neAfterScroll);
}

bool TNxDataDataSet::FocusControl(const String& AFieldName) {
  bool focused = false;
  try {
    // A focused control is not flashed: the flash setting is off in this build.
    if (OnBeforeFocusControl) OnBeforeFocusControl(this, AFieldName, focused);
    if (!focused) {
      if (TField* field = FindField(AFieldName)) {
        focused = true;
        field->FocusControl();
      } else if (OnFocusControl) {
        OnFocusControl(this, AFieldName, focused);
      }
    }
  } catch (...) {
    // Focusing is a courtesy; it never stops the caller.
  }
  return focused;
}

void TNxDataDataSet::AssignLinks(TNxDataDataSet* ASource) {
  if (!ASource || ASource == this) return;
  std::vector<TNxDataDataSet*> moved;
  moved.swap(ASource->fLinkedDatasetList);
  for (TNxDataDataSet* d : moved) AddLinkedDataSet(d);
}

void TNxDataDataSet::AddLinkedDataSet(TNxDataDataSet* ADataSet) {
  if (ADataSet) fLinkedDatasetList.push_back(ADataSet);
}

void TNxDataDataSet::RemoveLinkedDataSet(TNxDataDataSet* ADataSet) {
  if (!ADataSet) return;
  auto it = std::find(fLinkedDatasetList.begin(), fLinkedDatasetList.end(), ADataSet);
  if (it != fLinkedDatasetList.end()) fLinkedDatasetList.erase(it);
}

void TNxDataDataSet::NotifyLinkedDataSets(Integer AKind) {
  const std::vector<TNxDataDataSet*> linked = fLinkedDatasetList;
  for (TNxDataDataSet* d : linked) d->LinkedDataSetNotify(this, AKind);
}

// ---------------------------------------------------------------------------
// Keys, grouping, seeking and locating

void TNxDataDataSet::SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) {
  fCollection->SetKeysDefinition(AValue);
  if (Active() && fCollection->GetSorted()) {
    Resync(0);
    UpdateCursorPos();
  }
}

void TNxDataDataSet::SetGrouped(bool AValue) {
  fCollection->SetGrouped(AValue);
  if (AValue && Active()) Resync(0);
}

void TNxDataDataSet::SetGroupKeyName(const String& AValue) {
  fCollection->SetGroupKeyName(AValue);
  if (Active() && Grouped()) Resync(0);
}

void TNxDataDataSet::SetGroupFieldName(const String& AValue) {
  fGroupFieldName = AValue;
  if (Active() && Grouped()) Resync(0);
}

void TNxDataDataSet::SetSelectFieldName(const String& AValue) {
  fSelectFieldName = AValue;
  if (Active()) Resync(0);
}

void TNxDataDataSet::BeginGroupUpdate() { fCollection->BeginGroupUpdate(); }

void TNxDataDataSet::EndGroupUpdate() {
  fCollection->EndGroupUpdate();
  if (Active() && Grouped()) Resync(0);
}

bool TNxDataDataSet::Seek(const String& AKey, TNxSeekFlags AFlags) {
  TProfilerScope profile(*this, u"Seek");
  bool result;
  TBookmark bookmark = GetBookmark();
  result = fCollection->Seek(AKey, AFlags, bookmark);
  // Found or not, the records are read again from the bookmark.
  GotoBookmark(bookmark);
  return result;
}

bool TNxDataDataSet::SeekID(const String& AId) {
  TProfilerScope profile(*this, u"SeekID");
  bool result = false;
  if (IsSequenced() && fCollection->GetSorted() && fCollection->GetOrder() == 0) {
    result = Seek(AId, TNxSeekFlags());
  } else if (!IsEmptyOID(AId)) {
    TBookmark bookmark = GetBookmark();
    if (fCollection->SeekID(AId, bookmark)) {
      GotoBookmark(bookmark);
      result = true;
    }
  }
  return result;
}

void TNxDataDataSet::OpenWithSeek(const String& AId, bool ADoResync) {
  fIDForOpen = AId;
  TFinally atEnd([&] { fIDForOpen.clear(); });
  Open();
  if (ADoResync) {
    if (!fIDForOpen.empty())
      fNavigator->SetPositionToID(fRecNo, fIDForOpen);
    else
      fNavigator->MoveFirst();
    Resync(0);
  }
}

bool TNxDataDataSet::LocateRecordMatches(const std::vector<TField*>& AFields, const Variant& AKeyValues,
                                         bool APartialKey, bool ACaseInsensitive) {
  for (size_t i = 0; i < AFields.size(); ++i) {
    TField* field = AFields[i];
    const Variant value =
        AFields.size() == 1 ? AKeyValues
                            : VarArrayGet(AKeyValues, {VarArrayLowBound(AKeyValues, 1) + static_cast<Integer>(i)});
    bool match;
    if (field->DataType() == ftWideString) {
      if (value.IsNull()) {
        match = field->IsNull();
      } else {
        String text = field->AsString();
        const String sought = value.AsString();
        if (APartialKey && text.size() > sought.size()) text.resize(sought.size());
        match = (ACaseInsensitive ? AnsiCompareText(text, sought) : AnsiCompareStr(text, sought)) == 0;
      }
    } else {
      const Variant current = field->Value();
      if (current.IsNull() || value.IsNull())
        match = current.IsNull() && value.IsNull();
      else
        match = VarCompareOp(current, value, TVarOp::opCmpEQ);
    }
    if (!match) return false;
  }
  return true;
}

bool TNxDataDataSet::Locate(const String& AKeyFields, const Variant& AKeyValues, bool APartialKey,
                            bool ACaseInsensitive) {
  CheckBrowseMode();
  if (IsEmpty()) return false;
  std::vector<TField*> fields;
  GetFieldList(fields, AKeyFields);
  if (fields.size() == 1 && AKeyFields == u"ID" && SeekID(AKeyValues.IsNull() ? String() : AKeyValues.AsString()))
    return true;
  if (LocateRecordMatches(fields, AKeyValues, APartialKey, ACaseInsensitive)) return true;
  DisableControls();
  bool found = false;
  TFinally atEnd([&] { EnableControls(); });
  const TBookmark bookmark = GetBookmark();
  First();
  while (!Eof()) {
    if (LocateRecordMatches(fields, AKeyValues, APartialKey, ACaseInsensitive)) {
      found = true;
      break;
    }
    Next();
  }
  if (!found && BookmarkValid(bookmark)) GotoBookmark(bookmark);
  return found;
}

void TNxDataDataSet::FindInSort(const String& ASortValue) {
  fNavigator->FindInSort(ASortValue);
  if (!IsEmpty()) {
    Resync(rmExact);
    DoAfterScroll();
  }
}

TIntfPtr<INxList<TBytes>> TNxDataDataSet::SortBookmarkList(const TBookmarkList& ABookmarks) {
  TIntfPtr<INxList<TBytes>> result = CFxCollectionsFactory<TBytes>::NewList();
  DisableControls();
  TFinally atEnd([&] { EnableControls(); });
  const TBookmark bookmark = GetBookmark();
  First();
  while (!Eof()) {
    const TBookmark current = GetBookmark();
    if (ABookmarks.Find(current)) result->Add(current);
    Next();
  }
  if (!bookmark.empty()) GotoBookmark(bookmark);
  return result;
}

TIntfPtr<INxHashSet<TBytes>> TNxDataDataSet::GetInvalidBookmarks(const TBookmarkList& ABookmarks) {
  TIntfPtr<INxHashSet<TBytes>> present = CFxHashSetFactory<TBytes>::New(0);
  TIntfPtr<INxHashSet<TBytes>> result = CFxHashSetFactory<TBytes>::New(0);
  const TIntfPtr<INxDataItemList> items = fCollection->GetAllItems();
  for (Integer i = 0; i < items->GetCount(); ++i) present->Add(items->GetItem(i)->AsDataBookmark());
  for (const TBytes& b : ABookmarks)
    if (!present->Contains(b)) result->Add(b);
  return result;
}

bool TNxDataDataSet::IsValidChar(const String& AFieldName, char16_t Key) {
  if (Trim(AFieldName).empty() || IsFakeFieldName(AFieldName)) return true;
  if (Fields().FieldByName(AFieldName)->Calculated()) return true;
  TOwnedPtr<TStringList> names(NxCreate<TStringList>());
  names->Add(AFieldName);
  const TNxBusinessFieldDescArray descs = GetFieldDescriptions(names.get());
  if (descs.size() != 1 || Trim(descs[0].ValidChars).empty()) return true;
  return ZUDRegEx::Match(String(1, Key), descs[0].ValidChars);
}

TIntfPtr<INxListOfMonikers> TNxDataDataSet::DoGetAllMonikers() {
  TIntfPtr<INxListOfMonikers> result = CFxCollectionsFactory<TIntfPtr<INxBusinessMoniker>>::NewList();
  const TIntfPtr<INxDataItemList> items = fCollection->GetAllItems();
  for (Integer i = 0; i < items->GetCount(); ++i) {
    auto* item = dynamic_cast<TNxMonikerData*>(items->GetItem(i));
    if (!item) throw EInvalidCast(u"Invalid class typecast");
    result->Add(item->Moniker());
  }
  return result;
}

// ---------------------------------------------------------------------------
// Fake fields and calculated fields

void TNxDataDataSet::LoadFakeFields(TRecordBuffer ABuffer) {
  if (fFakeFields->Count() == 0 || !OnGetFakeFields) return;
  fFakeFieldsBuffer = ABuffer;
  TFinally atEnd([&] { fFakeFieldsBuffer = nullptr; });
  OnGetFakeFields(this, fFakeFields.get());
  RowToBuffer(fFakeFields.get(), ABuffer, true, false);
}

void TNxDataDataSet::StoreFakeFields(TRecordBuffer ABuffer, TField* AField) {
  if (fFakeFields->Count() == 0 || !OnSetFakeFields) return;
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  CollectFieldParams(params.get(), AField, true);
  if (params->Count() == 0) return;
  fFakeFieldsBuffer = ABuffer;
  TFinally atEnd([&] { fFakeFieldsBuffer = nullptr; });
  BufferToRow(params.get(), ABuffer, true);
  OnSetFakeFields(this, params.get());
}

void TNxDataDataSet::DoOnCalcFields() {
  TProfilerScope profile(*this, u"DoOnCalcFields2");
  TNxDataItem* item = fNavigator->GetCurrentItem();
  if (!fGroupFieldName.empty() && fCollection->GetGrouped()) {
    TField* field = FieldByName(fGroupFieldName);
    if (field->Calculated() && item) field->SetAsInteger(item->GroupID());
  }
  if (!fSelectFieldName.empty()) {
    TField* field = FieldByName(fSelectFieldName);
    if (field->Calculated() && item) field->SetAsBoolean(item->Selected());
  }
  TNxCustomDataSet::DoOnCalcFields();
}
