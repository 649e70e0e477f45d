#include "base/lib/cmpl/uDataset.h"

#include "base/lib/Core/shared/NALCRC32.h"
#include "base/lib/Core/frame/uAppContext.h"
#include "base/lib/Core/objects/uBusObjExt.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/model/iScriptEngine.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "base/lib/Core/objects/uObjectSpaceHelpers.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/backend/uRowBuffer.h"
#include "nx/zud/iGenericsSpecializedCollectionsFactory.h"
#include "nx/zud/iZUDGuid.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/frame/uDLLProject.h"
#include "base/lib/Core/frame/uLogs.h"
#include "nx/zud/NRLMemoryStream.h"
#include "nx/zud/iDateTime.h"
#include "nx/zud/iFormatSettings.h"
#include "nx/zud/iGenericsCollectionsFactory.h"
#include "nx/zud/iRegex.h"
#include "nx/zud/uError.h"
#include "nx/zud/iZUDToken.h"
#include "platform/DialogServices.h"
#include "platform/Collation.h"
#include "platform/Format.h"
#include "platform/IntfCast.h"

#include <algorithm>
#include <map>
#include <cstring>

namespace NxDataSetConsts {
const char16_t* const SMaxRowSizeExceeded =
    u"Bola prekročená max. veľkosť alokovanej pamäti pre riadok datasetu.\r\n"
    u"K tejto situácii môže dôjsť, pokiaľ select dopyt vracia viac stĺpcov s text. výrazmi.\r\n"
    u"Pokiaľ bola použitá konštrukcia pre vrátenie všetkých stĺpcov (select * from ...), je vhodné vrátiť len "
    u"stĺpce, ktoré sú skutočne potrebné.\r\n"
    u"Pokiaľ sa vracajú len stĺpce, ktoré sú potrebné, pretypujte stĺpce pomocou CAST funkcie na text. typ s "
    u"určenou dĺžkou.";
const char16_t* const SFieldToParamError = u"Chyba pri prevode poľa do parametrov";
const char16_t* const SUnsupportedFtString = u"Unsuported data type ftString.";
const char16_t* const SUnknownGetFieldDataState = u"Neznámy stav datasetu pri volaní GetFieldData";
}  // namespace NxDataSetConsts

using namespace NxDataSetConsts;

namespace {

template <class T>
T ReadNative(const void* P) {
  T v;
  std::memcpy(&v, P, sizeof v);
  return v;
}

template <class T>
void WriteNative(void* P, T AValue) {
  std::memcpy(P, &AValue, sizeof AValue);
}

bool IsDateType(TFieldType AType) { return AType == ftDate || AType == ftTime || AType == ftDateTime; }

// A date, time or date-time value in native form, normalised in place (day 1 at the
// least, no negative time).
void NormaliseDateTime(TFieldType AType, void* ANative) {
  TimeStampToNative(AType, NativeToTimeStamp(AType, ANative), ANative);
}

// Memo and raw parameters carry blobs.
TNxCustomMemoParameter* AsMemo(TNxParameter* AParam) { return dynamic_cast<TNxCustomMemoParameter*>(AParam); }
TNxRawParameter* AsRaw(TNxParameter* AParam) { return dynamic_cast<TNxRawParameter*>(AParam); }

TNxCustomLog* DataSetLog() { return FindModuleLog(u"DataSet"); }

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

TNxParameter* CreateFieldParameter(TFieldType AFieldType, const String& AName) {
  TNxDataType type = FieldTypeToNxDataType(AFieldType);
  if (type == dtUnknown) return nullptr;
  return TNxParameter::CreateFromDataType(type, AName);
}

TNxParameter* FieldToParameter(TField* AField) {
  TOwnedPtr<TNxParameter> param(CreateFieldParameter(AField->DataType(), AField->FieldName()));
  if (!param) return nullptr;
  TBytes buffer(static_cast<size_t>(std::max(AField->DataSize(), 0)) + 1, 0);
  // A field without a value leaves the buffer zero-filled.
  AField->GetData(buffer.data());
  FieldDataToParameter(param.get(), AField, buffer.data());
  return param.release();
}

void FieldDataToParameter(TNxParameter* AParam, TField* AField, const void* ABuffer) {
  if (!AParam) return;
  if (AField->IsBlob()) {
    TOwnedPtr<TNRLMemoryStream> stream(NxCreate<TNRLMemoryStream>());
    static_cast<TBlobField*>(AField)->SaveToStream(stream.get());
    stream->SetPosition(0);
    if (TNxRawParameter* raw = AsRaw(AParam))
      raw->LoadDataFromStream(stream.get());
    else if (TNxCustomMemoParameter* memo = AsMemo(AParam))
      memo->LoadDataFromStream(stream.get());
    else
      throw ENxDataSetException(SFieldToParamError);
    return;
  }
  if (!ABuffer) return;
  const Integer size = AField->DataSize();
  switch (AField->DataType()) {
    case ftString: AssertFailed(SUnsupportedFtString, __FILE__, __LINE__);
    case ftInteger: AParam->SetAsInteger(ReadNative<int32_t>(ABuffer)); break;
    // The platform keeps a Boolean in 16 bits; any bit set is true.
    case ftBoolean: AParam->SetAsBoolean(ReadNative<uint16_t>(ABuffer) != 0); break;
    case ftFloat: AParam->SetAsFloat(ReadNative<double>(ABuffer)); break;
    // A currency field's native value is a double, as it is written back.
    case ftCurrency: AParam->SetAsFloat(ReadNative<double>(ABuffer)); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      AParam->SetAsDateTime(TimeStampToDateTime(NativeToTimeStamp(AField->DataType(), ABuffer)));
      break;
    case ftWideString: {
      // At most the field's characters: the terminator may be missing in a full value.
      const char16_t* text = static_cast<const char16_t*>(ABuffer);
      Integer maxChars = size / 2, len = 0;
      while (len < maxChars && ReadNative<char16_t>(text + len) != 0) ++len;
      AParam->SetData(ABuffer, 2 * len);
      break;
    }
    case ftLargeint: AParam->SetAsInt64(ReadNative<int64_t>(ABuffer)); break;
    default: AParam->SetData(ABuffer, size); break;
  }
}

void ParameterToFieldData(TNxParameter* AParam, TField* AField, void* ABuffer) {
  if (!AParam || !ABuffer) return;
  const Integer size = AField->DataSize();
  switch (AField->DataType()) {
    case ftString: AssertFailed(SUnsupportedFtString, __FILE__, __LINE__);
    case ftSmallint:
    case ftWord: WriteNative<uint16_t>(ABuffer, static_cast<uint16_t>(AParam->GetAsInteger())); break;
    case ftInteger: WriteNative<int32_t>(ABuffer, AParam->GetAsInteger()); break;
    // The whole 16-bit Boolean, so no byte of an earlier value stays behind.
    case ftBoolean: WriteNative<uint16_t>(ABuffer, AParam->GetAsBoolean() ? 1 : 0); break;
    case ftFloat:
    case ftCurrency: WriteNative<double>(ABuffer, AParam->GetAsFloat()); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      TimeStampToNative(AField->DataType(), DateTimeToTimeStamp(AParam->GetAsDateTime()), ABuffer);
      break;
    case ftWideString:
      std::memset(ABuffer, 0, static_cast<size_t>(size));
      // The last character stays the terminator.
      AParam->GetData(ABuffer, std::max(size - 2, 0));
      break;
    case ftLargeint: WriteNative<int64_t>(ABuffer, AParam->GetAsInt64()); break;
    default: AParam->GetData(ABuffer, size); break;
  }
}

void PostDataSetIfInEditModes(TDataSet* ADataSet, TObject* AParentForm, TObject* AReserved, bool ANoSoftValidate) {
  (void)AParentForm;
  (void)AReserved;
  // The soft validation of the data datasets comes with them.
  (void)ANoSoftValidate;
  NX_ASSERT(ADataSet != nullptr, u"Assertion failure");
  if (IsEditMode(ADataSet->State())) ADataSet->Post();
}

// ---------------------------------------------------------------------------
// TNxMasterDataLink

TNxMasterDataLink::TNxMasterDataLink(TNxCustomDataSet* ADataSet)
    : fDataSet(ADataSet), fMasterFields(NxCreate<TNxParameters>()) {}

void TNxMasterDataLink::GetMasterValues(TNxParameters* AParams) {
  AParams->ClearMembers();
  TDataSet* master = DataSet();
  if (!master || !master->Active()) return;
  String names = fDataSet->MasterFields();
  while (!names.empty()) {
    String name = ZUDToken::GetToken(names, u";, \r\n");
    if (name.empty()) continue;
    if (TNxParameter* p = FieldToParameter(master->FieldByName(name))) AParams->Add(p);
  }
}

void TNxMasterDataLink::ActiveChanged() {
  if (!fDataSet->MasterFields().empty() && fDataSet->Active()) GetMasterValues(fMasterFields.get());
  if (fDataSet->Active() && Active()) fDataSet->Refresh();
}

void TNxMasterDataLink::CheckBrowseMode() {
  if (fDataSet->Active()) fDataSet->CheckBrowseMode();
}

void TNxMasterDataLink::RecordChanged(TField* AField) {
  (void)AField;
  if (fDataSet->MasterFields().empty() || !fDataSet->Active()) return;
  TOwnedPtr<TNxParameters> values(NxCreate<TNxParameters>());
  GetMasterValues(values.get());
  bool refresh = fMasterFields->Count() == 0 || !fMasterFields->IsSame(values.get(), ckBasic);
  fMasterFields->Assign(values.get());
  values.reset();
  // The object datasets' refresh-current-item mode comes with them.
  if (refresh && !Eof()) fDataSet->Refresh();
}

// ---------------------------------------------------------------------------
// TNxCommonDataSet

TNxCommonDataSet::TNxCommonDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TNxCommonDataSet::~TNxCommonDataSet() { TObject::Free(std::exchange(fHolder, nullptr)); }

HRESULT TNxCommonDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INxDataSetToEvaluator::IID || AIID == IInterface::IID) {
    *AObj = static_cast<INxDataSetToEvaluator*>(this);
    return S_OK;
  }
  if (AIID == INxHeldObject::IID) {
    *AObj = static_cast<INxHeldObject*>(this);
    return S_OK;
  }
  if (AIID == INxInstance::IID) {
    *AObj = static_cast<INxInstance*>(this);
    return S_OK;
  }
  if (AIID == INxDataSetLoadCache::IID) {
    *AObj = static_cast<INxDataSetLoadCache*>(this);
    return S_OK;
  }
  *AObj = nullptr;
  return E_NOINTERFACE;
}

TIntfPtr<INxBusinessObjectLoadCache> TNxCommonDataSet::ExternalLoadCache() {
  if (!fExternalLoadCache) {
    fExternalLoadCache = TIntfPtr<INxBusinessObjectLoadCache>(NxCreate<TNxBusinessObjectLoadCache>());
    PrepareExternalLoadCache();
  }
  return fExternalLoadCache;
}

void TNxCommonDataSet::SetActive(bool AValue) {
  if (Active() == AValue && State() != dsOpening) return;
  if (AValue) {
    TDataSet::SetActive(true);
    return;
  }
  if (!Destroying()) DoBeforeClose();
  // A pending edit, insert or key stays as it is: the state goes inactive directly.
  SetState(dsInactive);
  CloseCursor();
  if (!Destroying()) DoAfterClose();
}

void TNxCommonDataSet::InternalClose() {
  if (fLoadCache && fExternalLoadCache) fExternalLoadCache->ClearLoadedBusinessObjects();
}

void TNxCommonDataSet::Resync(TResyncMode AMode) {
  if (State() == dsEdit || State() == dsInsert) return;
  try {
    TDataSet::Resync(AMode);
  } catch (const EDatabaseError&) {
    if (Trim(fFieldValueFromBusinessObjectToDatasetLastErrorText).empty()) throw;
    throw NxError::Create(0, fFieldValueFromBusinessObjectToDatasetLastErrorText, esSerious);
  }
}

TFieldToEvaluatorData TNxCommonDataSet::GetFieldToEvaluatorData(const String& FieldName) {
  return FieldToEvaluatorData(FindField(FieldName));
}

String TNxCommonDataSet::GetFieldDisplayText(const String& FieldName) {
  TField* field = FindField(FieldName);
  return field ? TFieldHelper::GetProtectedDisplayText(field) : String();
}

void TNxCommonDataSet::Hold() {
  TNxInterfaceHolder* previous = std::exchange(
      fHolder, new TNxInterfaceHolder(TIntfPtr<IInterface>(static_cast<INxDataSetToEvaluator*>(this))));
  TObject::Free(previous);
}

void TNxCommonDataSet::Unhold() { TObject::Free(std::exchange(fHolder, nullptr)); }

// ---------------------------------------------------------------------------
// TNxCustomDataSet

TNxCustomDataSet::TNxCustomDataSet(TComponent* AOwner)
    : TNxCommonDataSet(AOwner),
      fMasterLink(std::make_unique<TNxMasterDataLink>(this)),
      fDataParams(NxCreate<TNxParameters>()) {}

TNxCustomDataSet::~TNxCustomDataSet() {
  fMasterLink.reset();
  fDataParams.reset();
}

HRESULT TNxCustomDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INxProfilerProperty::IID) {
    *AObj = static_cast<INxProfilerProperty*>(this);
    return S_OK;
  }
  return TNxCommonDataSet::QueryInterface(AIID, AObj);
}

TIntfPtr<INxProfiler> TNxCustomDataSet::GetProfiler() {
  if (!fProfiler)
    if (TIntfPtr<INxProfilerACe> ace = TryGetExtension<INxProfilerACe>(RootAppContext()))
      fProfiler = ace->GetDataSetProfiler();
  return fProfiler;
}

void TNxCustomDataSet::RaiseDatabaseError(const String& AMsg, const TComponent* AComponent, Integer AErrorCode) {
  if (AComponent && !AComponent->Name().empty())
    throw ENxDatabaseError(Format(u"%s: %s", {AComponent->Name(), AMsg}), AErrorCode);
  throw ENxDatabaseError(AMsg, AErrorCode);
}

void TNxCustomDataSet::SetMasterSource(TDataSource* AValue) {
  if (IsLinkedTo(AValue)) RaiseDatabaseError(DBConsts::SCircularDataLink, this);
  fMasterLink->SetDataSource(AValue);
}

void TNxCustomDataSet::SetMasterFields(const String& AValue) {
  CheckInactive();
  fMasterFields = AValue;
}

void TNxCustomDataSet::SetDataParams(TNxParameters* AValue) { fDataParams->Assign(AValue); }

// ---------------------------------------------------------------------------
// Layout

void TNxCustomDataSet::AddToRecordSize(Integer ASize) {
  if (static_cast<Integer>(FRecordSize) + ASize > cMaxRecordSize) throw ENxDataSetException(SMaxRowSizeExceeded);
  FRecordSize = static_cast<Word>(FRecordSize + ASize);
}

void TNxCustomDataSet::InitRecordLayout(bool AOpen) {
  fOffsets.clear();
  if (!AOpen) return;
  fOffsets.assign(static_cast<size_t>(FieldCount()), 0);
  FRecordSize = 0;
  for (Integer i = 0; i < FieldCount(); ++i) {
    TField* f = Fields()[i];
    fOffsets[static_cast<size_t>(i)] = FRecordSize;
    if (f->FieldNo() > 0 && !f->IsBlob()) {
      // Values are copied as bytes here; a variant is no such value.
      if (f->DataType() == ftVariant) DatabaseErrorFmt(DBConsts::SUnknownFieldType, {f->DisplayName()}, this);
      AddToRecordSize(f->DataSize());
    }
  }
  // The areas behind the data must fit the 16-bit offsets as well.
  const Integer total = FRecordSize + CalcFieldsSize() + cBlobSlotSize * BlobFieldCount() + cRecInfoSize +
                        std::max(BookmarkSize(), 0);
  if (total > cMaxRecordSize) throw ENxDataSetException(SMaxRowSizeExceeded);
  FBlobCacheOfs = static_cast<Word>(FRecordSize + CalcFieldsSize());
  FRecInfoOfs = static_cast<Word>(FBlobCacheOfs + cBlobSlotSize * BlobFieldCount());
  CalcRecordLayout();
}

void TNxCustomDataSet::CalcRecordLayout() {
  FBookmarkOfs = static_cast<Word>(FRecInfoOfs + cRecInfoSize);
  FRecBufSize = static_cast<Word>(FBookmarkOfs + BookmarkSize());
}

// ---------------------------------------------------------------------------
// Record buffers

TRecordBuffer TNxCustomDataSet::AllocRecordBuffer() { return new Byte[FRecBufSize]{}; }

void TNxCustomDataSet::FreeRecordBuffer(TRecordBuffer& ABuffer) {
  if (!ABuffer) return;
  FreeBlobCache(ABuffer);
  delete[] ABuffer;
  ABuffer = nullptr;
}

void TNxCustomDataSet::InitRecord(TRecordBuffer ABuffer) {
  FreeBlobCache(ABuffer);
  TNxCommonDataSet::InitRecord(ABuffer);
}

void TNxCustomDataSet::InternalInitRecord(TRecordBuffer ABuffer) {
  std::memset(ABuffer, 0, FRecBufSize);
}

void TNxCustomDataSet::ClearCalcFields(TRecordBuffer ABuffer) {
  const size_t size = static_cast<size_t>(CalcFieldsSize());
  fOldCalcFieldsBuffer.assign(ABuffer + FRecordSize, ABuffer + FRecordSize + size);
  std::memset(ABuffer + FRecordSize, 0, size);
}

void TNxCustomDataSet::GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) {
  AData.assign(ABuffer + FBookmarkOfs, ABuffer + FBookmarkOfs + BookmarkSize());
}

void TNxCustomDataSet::SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) {
  const size_t n = std::min(AData.size(), static_cast<size_t>(BookmarkSize()));
  std::memset(ABuffer + FBookmarkOfs, 0, static_cast<size_t>(BookmarkSize()));
  if (n) std::memcpy(ABuffer + FBookmarkOfs, AData.data(), n);
}

TBookmarkFlag TNxCustomDataSet::GetBookmarkFlag(TRecordBuffer ABuffer) {
  return static_cast<TBookmarkFlag>(ABuffer[FRecInfoOfs + 8]);
}

void TNxCustomDataSet::SetBookmarkFlag(TRecordBuffer ABuffer, TBookmarkFlag AValue) {
  ABuffer[FRecInfoOfs + 8] = static_cast<Byte>(AValue);
}

void TNxCustomDataSet::InternalSetToRecord(TRecordBuffer ABuffer) {
  TBookmark bookmark;
  GetBookmarkData(ABuffer, bookmark);
  InternalGotoBookmark(bookmark);
}

void TNxCustomDataSet::InternalHandleException() { ApplicationHandleException(this); }

void TNxCustomDataSet::InternalRefresh() {
  Close();
  Open();
}

// ---------------------------------------------------------------------------
// Blob cache

// The slots are not aligned: they are read and written as bytes.
TStream* TNxCustomDataSet::BlobAt(TRecordBuffer ARecBuf, Integer ABlobIndex) const {
  static_assert(sizeof(TStream*) <= cBlobSlotSize);
  TStream* stream = nullptr;
  std::memcpy(&stream, ARecBuf + FBlobCacheOfs + cBlobSlotSize * ABlobIndex, sizeof stream);
  return stream;
}

void TNxCustomDataSet::SetBlobAt(TRecordBuffer ARecBuf, Integer ABlobIndex, TStream* AStream) const {
  std::memcpy(ARecBuf + FBlobCacheOfs + cBlobSlotSize * ABlobIndex, &AStream, sizeof AStream);
}

TStream* TNxCustomDataSet::GetBlobCacheStream(TField* AField, TRecordBuffer ARecBuf) {
  NX_ASSERT(AField->IsBlob() && AField->Offset() >= 0 && AField->Offset() < BlobFieldCount(), u"Assertion failure");
  TStream* stream = BlobAt(ARecBuf, AField->Offset());
  if (!stream) {
    stream = NxCreate<TNRLMemoryStream>();
    SetBlobAt(ARecBuf, AField->Offset(), stream);
  }
  return stream;
}

void TNxCustomDataSet::FreeBlobCache(TRecordBuffer ARecBuf) {
  for (Integer i = 0; i < BlobFieldCount(); ++i) {
    TStream* stream = BlobAt(ARecBuf, i);
    SetBlobAt(ARecBuf, i, nullptr);
    if (stream) TObject::Free(stream);
  }
}

std::unique_ptr<TStream> TNxCustomDataSet::CreateBlobStream(TField* AField, TBlobStreamMode AMode) {
  TBlobField* blob = dynamic_cast<TBlobField*>(AField);
  NX_ASSERT(blob != nullptr, u"Assertion failure");
  return std::make_unique<TNxBlobStream>(blob, AMode);
}

// ---------------------------------------------------------------------------
// Field data

bool TNxCustomDataSet::GetActiveRecBuf(TRecordBuffer& ARecBuf) {
  switch (State()) {
    case dsBrowse: ARecBuf = IsEmpty() ? nullptr : ActiveBuffer(); break;
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue: ARecBuf = ActiveBuffer(); break;
    case dsCalcFields: ARecBuf = CalcBuffer(); break;
    case dsFilter: ARecBuf = fFilterBuffer; break;
    default: ARecBuf = nullptr; break;
  }
  return ARecBuf != nullptr;
}

void TNxCustomDataSet::BeforeGetFieldData(TField* AField, Byte* AFieldBuf) {
  NX_ASSERT(AField != nullptr && AFieldBuf != nullptr, u"Assertion failure");
}

bool TNxCustomDataSet::GetFieldData(TField* AField, void* ABuffer) {
  if (!ABuffer) return true;
  TRecordBuffer recBuf = nullptr;
  if (!GetActiveRecBuf(recBuf)) return false;
  const size_t size = static_cast<size_t>(AField->DataSize());
  if (AField->FieldNo() <= 0) {
    switch (State()) {
      case dsBrowse:
      case dsEdit:
      case dsInsert:
      case dsCalcFields:
      case dsFilter: break;
      default: AssertFailed(SUnknownGetFieldDataState, __FILE__, __LINE__);
    }
    const Byte* p = recBuf + FRecordSize + AField->Offset();
    if (!p[0]) return false;
    std::memcpy(ABuffer, p + 1, size);
    return true;
  }
  Byte* fieldBuf = recBuf + fOffsets.at(static_cast<size_t>(AField->Index()));
  BeforeGetFieldData(AField, fieldBuf);
  std::memcpy(ABuffer, fieldBuf, size);
  if (IsDateType(AField->DataType())) NormaliseDateTime(AField->DataType(), ABuffer);
  return true;
}

bool TNxCustomDataSet::CalcFieldChanged(TField* AField, const void* ANewValue) {
  const size_t ofs = static_cast<size_t>(AField->Offset());
  const size_t size = static_cast<size_t>(AField->DataSize());
  const bool oldPresent = ofs >= fOldCalcFieldsBuffer.size() || fOldCalcFieldsBuffer[ofs] != 0;
  if (!ANewValue || !oldPresent) return oldPresent != (ANewValue != nullptr);
  if (ofs + 1 + size > fOldCalcFieldsBuffer.size()) return true;
  return std::memcmp(fOldCalcFieldsBuffer.data() + ofs + 1, ANewValue, size) != 0;
}

void TNxCustomDataSet::SetFieldData(TField* AField, const void* ABuffer) {
  const TDataSetState state = State();
  switch (state) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc: break;
    default: RaiseDatabaseError(DBConsts::SNotEditing, this);
  }
  TRecordBuffer recBuf = nullptr;
  // Set-key and internal-calc states have no buffer here: refused rather than lost.
  if (!GetActiveRecBuf(recBuf)) RaiseDatabaseError(DBConsts::SNotEditing, this);
  const size_t size = static_cast<size_t>(AField->DataSize());
  bool changed = true;
  if (AField->FieldNo() <= 0) {
    if (fOldCalcFieldsBuffer.size() == static_cast<size_t>(CalcFieldsSize())) changed = CalcFieldChanged(AField, ABuffer);
    Byte* p = recBuf + FRecordSize + AField->Offset();
    p[0] = ABuffer ? 1 : 0;
    if (ABuffer) std::memcpy(p + 1, ABuffer, size);
  } else {
    if (state == dsCalcFields) RaiseDatabaseError(DBConsts::SNotEditing, this);
    if (AField->ReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseErrorFmt(DBConsts::SFieldReadOnly, {AField->DisplayName()}, this);
    AField->Validate(ABuffer);
    if (AField->FieldKind() != fkInternalCalc) {
      Byte* fieldBuf = recBuf + fOffsets.at(static_cast<size_t>(AField->Index()));
      if (ABuffer)
        std::memcpy(fieldBuf, ABuffer, size);
      else
        std::memset(fieldBuf, 0, size);
    }
    if (state == dsEdit || state == dsInsert || state == dsSetKey) AfterSetFieldData(AField, recBuf);
  }
  if (changed && state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(AField));
}

// ---------------------------------------------------------------------------
// Rows

void TNxCustomDataSet::BufferToRow(TNxParameters* ARow, TRecordBuffer ARecBuf, bool AWithBlobs) {
  for (Integer i = 0; i < FieldCount(); ++i) {
    TField* f = Fields()[i];
    if (f->FieldNo() <= 0) continue;
    TNxParameter* member = ARow->ParamByName(f->FieldName());
    if (!member) continue;
    if (!f->IsBlob()) {
      FieldDataToParameter(member, f, ARecBuf + fOffsets.at(static_cast<size_t>(i)));
    } else if (AWithBlobs) {
      if (TNxRawParameter* raw = AsRaw(member))
        raw->LoadDataFromStream(GetBlobCacheStream(f, ARecBuf));
      else if (TNxCustomMemoParameter* memo = AsMemo(member))
        memo->LoadDataFromStream(GetBlobCacheStream(f, ARecBuf));
    }
  }
}

void TNxCustomDataSet::RowToBuffer(TNxParameters* ARow, TRecordBuffer ARecBuf, bool AWithBlobs,
                                   bool AWithChangeFields) {
  if (fRecursionCnt == 0) fWithChangeFields = AWithChangeFields;
  ++fRecursionCnt;
  // The nesting ends with the call, also when it raises.
  struct TLeave {
    TNxCustomDataSet* d;
    ~TLeave() {
      if (--d->fRecursionCnt == 0) d->fWithChangeFields = false;
    }
  } leave{this};
  TIntfPtr<TNxParameters::INxFastFind> find = ARow->FastFind();
  for (Integer i = 0; i < FieldCount(); ++i) {
    TField* f = Fields()[i];
    if (f->FieldNo() <= 0) continue;
    TNxParameter* member = nullptr;
    if (!find->TryFind(f->FieldName(), member) || !member) continue;
    if (!f->IsBlob()) {
      Byte* fieldBuf = ARecBuf + fOffsets.at(static_cast<size_t>(i));
      bool different = false;
      if (fWithChangeFields) {
        TOwnedPtr<TNxParameter> current(member->Clone());
        FieldDataToParameter(current.get(), f, fieldBuf);
        different = !current->IsSame(member, ckBasic);
      }
      ParameterToFieldData(member, f, fieldBuf);
      if (different) f->Change();
    } else if (AWithBlobs) {
      if (TNxRawParameter* raw = AsRaw(member))
        raw->SaveDataToStream(GetBlobCacheStream(f, ARecBuf));
      else if (TNxCustomMemoParameter* memo = AsMemo(member))
        memo->SaveDataToStream(GetBlobCacheStream(f, ARecBuf));
    }
  }
}

// ---------------------------------------------------------------------------
// Filter

bool TNxCustomDataSet::FilterRecord(TRecordBuffer ARecBuf) {
  bool accept = true;
  if (!Filtered() || !OnFilterRecord()) return true;
  const bool wasModified = Modified();
  const TDataSetState saved = State();
  const TRecordBuffer savedBuffer = fFilterBuffer;
  SetTempState(dsFilter);
  fFilterBuffer = ARecBuf;
  try {
    OnFilterRecord()(this, accept);
  } catch (...) {
    // The record is still fetched; the failure is shown, Accept stays as it was.
    ApplicationHandleException(this);
  }
  SetTempState(saved);
  fFilterBuffer = savedBuffer;
  if (wasModified && !Modified()) SetModifiedFlag(true);
  return accept;
}

bool TNxCustomDataSet::IsAcceptedByFilter() {
  bool accept = true;
  if (!Filtered() || !OnFilterRecord()) return true;
  OnFilterRecord()(this, accept);
  return accept;
}

// ---------------------------------------------------------------------------
// Profiler and log

void TNxCustomDataSet::ProfilerEnter(const String& AMethod) {
  if (TIntfPtr<INxProfiler> p = GetProfiler()) p->EnterProc(ClassName(), AMethod, nullptr);
}

void TNxCustomDataSet::ProfilerExit(const String& AMethod) {
  if (TIntfPtr<INxProfiler> p = GetProfiler()) p->ExitProc(ClassName(), AMethod, nullptr);
}

void TNxCustomDataSet::WriteDataSetLog(TNxFineLogLevel ALevel, const String& AMethod, const String& AText) {
  TNxCustomLog* log = DataSetLog();
  if (!log || !log->GetActive()) return;
  if (ALevel == llLeave)
    CFxLog::Log(log, ALevel, Format(u"%0:s(%1:s).%2:s", {ClassName(), Name(), AMethod}));
  else
    CFxLog::LogFmt(log, ALevel, u"%0:s(%1:s).%2:s %3:s ", {ClassName(), Name(), AMethod, AText});
}

// ---------------------------------------------------------------------------
// TNxBlobStream

TNxBlobStream::TNxBlobStream(TBlobField* AField, TBlobStreamMode AMode)
    : FField(AField), FMode(AMode), FFieldNo(AField->FieldNo()) {
  FDataSet = dynamic_cast<TNxCustomDataSet*>(AField->DataSet());
  if (!FDataSet) throw EInvalidCast(u"Invalid class typecast");
  if (FDataSet->GetActiveRecBuf(FBuffer)) {
    if (FDataSet->State() == dsFilter)
      DatabaseErrorFmt(DBConsts::SFilterFieldAccess, {AField->DisplayName()}, FDataSet);
    FOpened = true;
    if (AMode == bmWrite) Truncate();
  }
}

TNxBlobStream::~TNxBlobStream() {
  if (FOpened && FModified) FField->SetModified(true);
  if (!FModified) return;
  try {
    FDataSet->DataEvent(deFieldChange, reinterpret_cast<NativeInt>(FField));
    if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(FDataSet)) objects->WriteBlobToObject(FField);
  } catch (...) {
    ApplicationHandleException(this);
  }
}

TStream* TNxBlobStream::CacheStream() { return FDataSet->GetBlobCacheStream(FField, FBuffer); }

Integer TNxBlobStream::Read(void* ABuffer, Integer ACount) {
  if (FMode == bmWrite) DatabaseErrorFmt(DBConsts::SFieldCannotBeRead, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return 0;
  TStream* s = CacheStream();
  s->Seek(FPosition, soBeginning);
  Integer n = s->Read(ABuffer, ACount);
  FPosition = s->Position();
  return n;
}

Integer TNxBlobStream::Write(const void* ABuffer, Integer ACount) {
  if (FMode == bmRead) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return 0;
  TStream* s = CacheStream();
  s->Seek(FPosition, soBeginning);
  Integer n = s->Write(ABuffer, ACount);
  FPosition = s->Position();
  FModified = true;
  FDataSet->AfterSetFieldData(FField, FBuffer);
  return n;
}

Int64 TNxBlobStream::Seek(Int64 AOffset, TSeekOrigin AOrigin) {
  switch (AOrigin) {
    case soBeginning: FPosition = AOffset; break;
    case soCurrent: FPosition += AOffset; break;
    case soEnd: FPosition = AOffset + (FOpened ? CacheStream()->Size() : 0); break;
  }
  return FPosition;
}

void TNxBlobStream::Truncate() {
  if (FMode == bmRead) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return;
  TStream* s = CacheStream();
  s->Seek(FPosition, soBeginning);
  s->SetSize(FPosition);
  FPosition = s->Position();
  FModified = true;
}

// ===========================================================================
// The data dataset

namespace NxDataSetConsts {
const char16_t* const SCannotSaveRecord = u"Záznam nie je možné uložiť.";
const char16_t* const SCannotSaveUnspecified =
    u"Objekt nespĺňa podmienky pre uloženie. Konkrétnu príčinu nie je možné v tejto chvíli špecifikovať.";
const char16_t* const SSaveAnyway = u"Chcete záznam napriek tomu uložiť?";
const char16_t* const SDeleteAnyway = u"Chcete záznam napriek tomu zmazať?";
const char16_t* const SCannotDeleteRecord = u"Záznam nie je možné zmazať.";
const char16_t* const SWarningCaption = u"Upozornenie";
const char16_t* const SValueChangeNotAllowed = u"Zmena hodnoty niektorých položiek nie je povolená.";
const char16_t* const SNotAllowedInDesignMode = u"Not allowed in design mode.";
const char16_t* const SNoRecords = u"No Records";
const char16_t* const SBookmarkNotFound = u"Bookmark not found";
}  // namespace NxDataSetConsts

namespace {

constexpr Integer cNxErrValueChangeNotAllowed = 1531;
constexpr const char16_t* cCrLf = u"\r\n";

// A data field whose name begins with "FAKE_" (any letter case) takes its value from
// the fake-field events.
bool IsFakeFieldName(const String& AName) {
  return AName.size() >= 5 && SameText(StringView(AName).substr(0, 5), u"FAKE_");
}

[[noreturn]] void SilentAbort() { throw EAbort(u"Operation aborted"); }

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

TObject* TNxDataDataSet::GetParentForm() { return OnParentForm ? OnParentForm() : nullptr; }

// ---------------------------------------------------------------------------
// Opening and closing

void TNxDataDataSet::InternalOpen() {
  ProfilerEnter(u"InternalOpen");
  WriteDataSetLog(llEnter, u"InternalOpen", String());
  try {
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
    try {
      OpenData();
    } catch (...) {
      EndGroupUpdate();
      throw;
    }
    EndGroupUpdate();
    fRecNo = -1;
    fIsOpen = true;
    InternalFirst();
  } catch (...) {
    WriteDataSetLog(llLeave, u"InternalOpen", String());
    ProfilerExit(u"InternalOpen");
    throw;
  }
  WriteDataSetLog(llLeave, u"InternalOpen", String());
  ProfilerExit(u"InternalOpen");
}

void TNxDataDataSet::InternalClose() {
  ProfilerEnter(u"InternalClose");
  WriteDataSetLog(llEnter, u"InternalClose", String());
  try {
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
  } catch (...) {
    WriteDataSetLog(llLeave, u"InternalClose", String());
    ProfilerExit(u"InternalClose");
    throw;
  }
  WriteDataSetLog(llLeave, u"InternalClose", String());
  ProfilerExit(u"InternalClose");
}

// ---------------------------------------------------------------------------
// Field definitions

void TNxDataDataSet::InternalInitFieldDefs() {
  ProfilerEnter(u"InternalInitFieldDefs");
  try {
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
  } catch (...) {
    ProfilerExit(u"InternalInitFieldDefs");
    throw;
  }
  ProfilerExit(u"InternalInitFieldDefs");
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
  ProfilerEnter(u"GetRecord");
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
  ProfilerExit(u"GetRecord");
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
  try {
    fRecNo = AValue - 1;
    fNavigator->SetCurrent(AValue - 1);
    Resync(0);
  } catch (...) {
    DoAfterScroll();
    throw;
  }
  DoAfterScroll();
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

void TNxDataDataSet::SetDataBookmark(TNxDataItem* AItem) { GotoBookmark(AItem->AsDataBookmark()); }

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
  ProfilerEnter(u"InternalDelete");
  try {
    TNxDataItem* item = CurrentItem();
    if (!item) RaiseDatabaseError(SNoRecords, this);
    ValidateDeleteItem(item);
    PostItem(item, uoDelete);
    if (fRecNo >= RecordCount()) --fRecNo;
  } catch (...) {
    ProfilerExit(u"InternalDelete");
    throw;
  }
  ProfilerExit(u"InternalDelete");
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
      try {
        SetNavigatorBookmark(item);
        StoreRowToItem(item, ActiveBuffer());
        ValidateItem(item);
      } catch (...) {
        DropTrialItem(item, wasEOF);
        throw;
      }
      DropTrialItem(item, wasEOF);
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
  const bool saved = fAppendRecordWithoutData, savedAppends = fAppendWithoutDataAppends;
  fAppendRecordWithoutData = fAppendWithoutDataAppends = true;
  try {
    AppendRecord({});
  } catch (...) {
    fAppendRecordWithoutData = saved;
    fAppendWithoutDataAppends = savedAppends;
    throw;
  }
  fAppendRecordWithoutData = saved;
  fAppendWithoutDataAppends = savedAppends;
}

void TNxDataDataSet::InsertRecordWithoutData() {
  const bool saved = fAppendRecordWithoutData, savedAppends = fAppendWithoutDataAppends;
  const bool empty = RecordCount() == 0;
  fAppendRecordWithoutData = true;
  fAppendWithoutDataAppends = empty;
  try {
    if (empty)
      AppendRecord({});
    else
      InsertRecord({});
  } catch (...) {
    fAppendRecordWithoutData = saved;
    fAppendWithoutDataAppends = savedAppends;
    throw;
  }
  fAppendRecordWithoutData = saved;
  fAppendWithoutDataAppends = savedAppends;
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
  const bool saved = fAfterInsertCalcFields;
  fAfterInsertCalcFields = true;
  try {
    GetCalcFields(ActiveBuffer());
  } catch (...) {
    fAfterInsertCalcFields = saved;
    throw;
  }
  fAfterInsertCalcFields = saved;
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
  ProfilerEnter(u"Seek");
  bool result;
  try {
    TBookmark bookmark = GetBookmark();
    result = fCollection->Seek(AKey, AFlags, bookmark);
    // Found or not, the records are read again from the bookmark.
    GotoBookmark(bookmark);
  } catch (...) {
    ProfilerExit(u"Seek");
    throw;
  }
  ProfilerExit(u"Seek");
  return result;
}

bool TNxDataDataSet::SeekID(const String& AId) {
  ProfilerEnter(u"SeekID");
  bool result = false;
  try {
    if (IsSequenced() && fCollection->GetSorted() && fCollection->GetOrder() == 0) {
      result = Seek(AId, TNxSeekFlags());
    } else if (!IsEmptyOID(AId)) {
      TBookmark bookmark = GetBookmark();
      if (fCollection->SeekID(AId, bookmark)) {
        GotoBookmark(bookmark);
        result = true;
      }
    }
  } catch (...) {
    ProfilerExit(u"SeekID");
    throw;
  }
  ProfilerExit(u"SeekID");
  return result;
}

void TNxDataDataSet::OpenWithSeek(const String& AId, bool ADoResync) {
  fIDForOpen = AId;
  try {
    Open();
    if (ADoResync) {
      if (!fIDForOpen.empty())
        fNavigator->SetPositionToID(fRecNo, fIDForOpen);
      else
        fNavigator->MoveFirst();
      Resync(0);
    }
  } catch (...) {
    fIDForOpen.clear();
    throw;
  }
  fIDForOpen.clear();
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
  try {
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
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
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
  try {
    const TBookmark bookmark = GetBookmark();
    First();
    while (!Eof()) {
      const TBookmark current = GetBookmark();
      if (ABookmarks.Find(current)) result->Add(current);
      Next();
    }
    if (!bookmark.empty()) GotoBookmark(bookmark);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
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
  try {
    OnGetFakeFields(this, fFakeFields.get());
    RowToBuffer(fFakeFields.get(), ABuffer, true, false);
  } catch (...) {
    fFakeFieldsBuffer = nullptr;
    throw;
  }
  fFakeFieldsBuffer = nullptr;
}

void TNxDataDataSet::StoreFakeFields(TRecordBuffer ABuffer, TField* AField) {
  if (fFakeFields->Count() == 0 || !OnSetFakeFields) return;
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  CollectFieldParams(params.get(), AField, true);
  if (params->Count() == 0) return;
  fFakeFieldsBuffer = ABuffer;
  try {
    BufferToRow(params.get(), ABuffer, true);
    OnSetFakeFields(this, params.get());
  } catch (...) {
    fFakeFieldsBuffer = nullptr;
    throw;
  }
  fFakeFieldsBuffer = nullptr;
}

void TNxDataDataSet::DoOnCalcFields() {
  ProfilerEnter(u"DoOnCalcFields2");
  try {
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
  } catch (...) {
    ProfilerExit(u"DoOnCalcFields2");
    throw;
  }
  ProfilerExit(u"DoOnCalcFields2");
}

// ---------------------------------------------------------------------------
// Object datasets

namespace NxDataSetConsts {
const char16_t* const SObjectSpaceNotAssigned = u"ObjectSpace is not Assigned.";
const char16_t* const SInsertNotSupported = u"DataSet doesn't support inserting data.";
const char16_t* const SProtectedValue =
    u"Nemáte oprávnenie k hodnote chránenej položky \"%0:s\" z triedy \"%1:s\" záznamu \"%2:s\"!";
const char16_t* const SForcedUpdateRefused =
    u"Zmena hodnoty \"%s\" nie je povolená alebo nie je povolená zmena inej hodnoty, ktorá se zmení po zmene "
    u"položky \"%s\".\r\n%s";
const char16_t* const SRecordChangedByOther =
    u"Editovaný záznam bol zmenený iným užívateľom a už nie je platný.\r\n\r\nZáznam bude pred editáciou občerstvený.";
const char16_t* const SRecordNotFoundRefresh =
    u"Záznam nenájdený. Je možné, že ho zmazal iný užívateľ.\r\nOdporúčame občerstviť agendu.";
const char16_t* const SRefreshFailed =
    u"Dáta nebolo možné občerstviť. Záznam bol pravdepodobne zmazaný iným užívateľom. Odporúčame vám ukončiť "
    u"editáciu a občerstviť agendu.\r\n%s";
const char16_t* const SRecordReloaded =
    u"\r\nPrípadné vami vykonané zmeny nebolo možné uložiť. Záznam bol znovu načítaný (obnovený podľa aktuálneho "
    u"stavu v databáze), teda vami vykonané zmeny boli zabudnuté. Teraz môžete v editácii pokračovať, požadované "
    u"zmeny zadať znovu a pokúsiť sa záznam opäť uložiť alebo celú editáciu zrušiť.";
const char16_t* const SSaveMessageTail = u"%s\r\n\r\nHlásenie získané v priebehu ukladania:\r\n%s";
const char16_t* const SErrorCaption = u"Chyba";
const char16_t* const SInformationCaption = u"Informačný oznam";
const char16_t* const SContinueQuestion = u"Pokračovať?";
const char16_t* const SNotAssignedHeaderDataSet = u"NotAssignedHeaderDataSet";
const char16_t* const SSortSeveralFields =
    u"Nie je možné triediť prostredníctvom viacerých položiek pomocou kľúča na business objekte";
}  // namespace NxDataSetConsts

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

template <class I>
TIntfPtr<I> FacetOf(const TIntfPtr<INxBusinessObject>& AObject) {
  TIntfPtr<I> r = IntfCast<I>(AObject);
  if (!r) RaiseIntfCastError();
  return r;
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

// Runs AStep with the flag set, resetting it afterwards also on failure.
template <class F>
void WithFlag(bool& AFlag, bool AValue, F AStep) {
  const bool saved = AFlag;
  AFlag = AValue;
  try {
    AStep();
  } catch (...) {
    AFlag = saved;
    throw;
  }
  AFlag = saved;
}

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
  if (fPackedBusinessObjectCLSID.empty()) fPackedBusinessObjectCLSID = ZUDGuid::Pack(GetBusinessObjectCLSID());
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
  ProfilerEnter(u"DataProtectionDoOnNewRecord");
  try {
    LoadObjectIntoRow(fNewObject);
  } catch (...) {
    ProfilerExit(u"DataProtectionDoOnNewRecord");
    throw;
  }
  ProfilerExit(u"DataProtectionDoOnNewRecord");
  RowToBuffer(Row(), ActiveBuffer(), true, false);
  fActiveBufferFromInsert = ActiveBuffer();
  NotifyLinkedDataSets(1);
  TNxDataDataSet::DoOnNewRecord();
}

void TNxCustomObjectDataSet::UpdateFields(bool AWithoutChilds, bool AWithChangeFields) {
  if (!Active()) return;
  if (const TIntfPtr<INxBusinessObject> object = CurrentObject()) {
    ProfilerEnter(u"DataProtectionInternalUpdateFields");
    try {
      LoadObjectIntoRow(object);
    } catch (...) {
      ProfilerExit(u"DataProtectionInternalUpdateFields");
      throw;
    }
    ProfilerExit(u"DataProtectionInternalUpdateFields");
  }
  RowToBuffer(Row(), ActiveBuffer(), true, AWithChangeFields);
  const bool marker = AfterInsertCalcFields();
  if (State() == dsInsert) SetAfterInsertCalcFields(true);
  try {
    WithFlag(fDoNotNotifyChilds, AWithoutChilds, [this] { GetCalcFields(ActiveBuffer()); });
  } catch (...) {
    SetAfterInsertCalcFields(marker);
    throw;
  }
  SetAfterInsertCalcFields(marker);
  fDoNotNotifyChilds = false;
  if (IsEditMode(State())) SetModifiedFlag(true);
  DataEvent(deRecordChange, 0);
  if (OnAfterUpdateFields) OnAfterUpdateFields(this);
}

void TNxCustomObjectDataSet::AppendWithCarry() {
  fCarriedObject = CurrentObject();
  try {
    TNxDataDataSet::AppendWithCarry();
  } catch (...) {
    fCarriedObject = nullptr;
    throw;
  }
  fCarriedObject = nullptr;
}

void TNxCustomObjectDataSet::Hide() {
  WithFlag(fTemporaryDelete, true, [this] { Delete(); });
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
  WithFlag(fRefreshCurrentItemMode, true, [this] {
    RefreshItem(CurrentItem());
    UpdateFields(true, false);
    NotifyLinkedDataSets(1);
  });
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
  ProfilerEnter(u"DoOnCalcFields");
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
  ProfilerExit(u"DoOnCalcFields");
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
  ProfilerEnter(u"RefreshAndRestoreLastSelectedItem");
  bool result = false;
  try {
    static const String cNoId = u"0000000000";
    String id = cNoId;
    try {
      TNxDataItem* item = ActiveItem();
      if (item && IsAcceptedByFilter()) id = item->GetID();
    } catch (...) {
      // No remembered row.
    }
    TDataSetNotifyEvent afterScroll = AfterScroll;
    AfterScroll = nullptr;
    try {
      Refresh();
    } catch (...) {
      AfterScroll = afterScroll;
      throw;
    }
    AfterScroll = afterScroll;
    if (id != cNoId) {
      result = SeekID(id);
      if (!result) {
        DoLastSelectedItemNotFound();
        DoAfterScroll();
      }
    } else {
      DoAfterScroll();
    }
  } catch (...) {
    ProfilerExit(u"RefreshAndRestoreLastSelectedItem");
    throw;
  }
  ProfilerExit(u"RefreshAndRestoreLastSelectedItem");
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
  if (auto* objects = dynamic_cast<TNxObjectDataSet*>(this)) objects->SetBusinessObjectCLSID(ASource->BusinessObjectCLSID());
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

// ---------------------------------------------------------------------------
// TNxObjectDataSet

TNxObjectDataSet::TNxObjectDataSet(TComponent* AOwner) : TNxCustomObjectDataSet(AOwner) {}

HRESULT TNxObjectDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INRLDataSetSort::IID || AIID == INRLSort::IID) {
    *AObj = static_cast<INRLDataSetSort*>(this);
    return S_OK;
  }
  return TNxCustomObjectDataSet::QueryInterface(AIID, AObj);
}

void TNxObjectDataSet::SetBusinessObjectCLSID(const String& AValue) {
  CheckInactive();
  fBusinessObjectCLSID = ZUDGuid::Unpack(AValue);
  SetKeysDefinition(nullptr);
}

TIntfPtr<INxKeysDefinition> TNxObjectDataSet::GetKeysDefinition() {
  TIntfPtr<INxKeysDefinition> keys = Collection()->GetKeysDefinition();
  if (!keys) {
    keys = CreateKeysDefinition();
    SetKeysDefinition(keys);
  }
  return keys;
}

void TNxObjectDataSet::SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) {
  if (AValue)
    for (Integer i = 0; i < Collection()->GetCount(); ++i)
      if (auto* item = dynamic_cast<TNxMonikerData*>(Collection()->GetItem(i)))
        if (const TIntfPtr<INxBusinessMoniker> moniker = item->Moniker())
          if (const auto facet = Supports<INxMonikerKeysFacet>(moniker)) facet->SetKeysDefinition(AValue);
  TNxCustomObjectDataSet::SetKeysDefinition(AValue);
}

TIntfPtr<INxCustomDataCollection> TNxObjectDataSet::CreateCollection() {
  return TIntfPtr<INxCustomDataCollection>(static_cast<INxMonikerDataCollection*>(NxCreate<TNxMonikerDataCollection>(this)));
}

TNxDataItem* TNxObjectDataSet::NewItem() {
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  if (!object) RaiseDatabaseError(NxDataSetConsts::SInsertNotSupported);
  const TIntfPtr<INxBusinessMoniker> moniker = HostGiven(object->CreateMoniker());
  if (const TIntfPtr<INxKeysDefinition> keys = Collection()->GetKeysDefinition())
    if (const auto facet = Supports<INxMonikerKeysFacet>(moniker)) facet->SetKeysDefinition(keys);
  return NxCreate<TNxMonikerStandaloneData>(moniker);
}

void TNxCustomObjectDataSet::AddNewItem(TNxDataItem* AItem, bool AAppend) {
  if (AAppend || Navigator()->IsEOF() || Collection()->IsEmpty())
    Collection()->AddItem(AItem);
  else
    Collection()->InsertItem(Navigator()->GetCurrent(), AItem);
}

Integer TNxObjectDataSet::AddMoniker(const TIntfPtr<INxBusinessMoniker>& AMoniker) {
  if (!AMoniker) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  if (const auto facet = Supports<INxMonikerKeysFacet>(AMoniker)) facet->SetKeysDefinition(GetKeysDefinition());
  return MonikerCollection()->AddMoniker(AMoniker);
}

void TNxObjectDataSet::FillFromCollectionMoniker(const TIntfPtr<INxBusinessMonikerCollection>& ACollMoniker) {
  if (!ACollMoniker) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  const TIntfPtr<INxCustomDataCollection> collection = Collection();
  const bool sorted = collection->GetSorted();
  collection->SetSorted(false);
  try {
    collection->Clear();
    const TIntfPtr<INxKeysDefinition> keys = CfxKeysDefinitionFactory::New(
        ACollMoniker->GetCLSID(), static_cast<TStrings*>(nullptr), ACollMoniker->GetObjectSpace());
    SetKeysDefinition(keys);
    for (Integer i = 0; i < ACollMoniker->GetCount(); ++i) {
      const TIntfPtr<INxBusinessMoniker> row = ACollMoniker->GetMoniker(i);
      const TNxObjectState state = row->GetState();
      if (state.Contains(osDeleted) || state.Contains(osMarkForDelete)) continue;
      bool accept = true;
      if (OnFilterRowEvent) OnFilterRowEvent(row, accept);
      if (!accept) continue;
      const TIntfPtr<INxBusinessMoniker> moniker = HostGiven(row->GetBusinessObject())->CreateMoniker();
      if (const auto facet = Supports<INxMonikerKeysFacet>(moniker)) facet->SetKeysDefinition(keys);
      MonikerCollection()->AddMoniker(moniker);
    }
  } catch (...) {
    collection->SetSorted(sorted);
    throw;
  }
  collection->SetSorted(sorted);
}

TIntfPtr<INRLSorter> TNxObjectDataSet::CreateSorter() {
  return TIntfPtr<INRLSorter>(static_cast<INRLSorter*>(new TNxSorter(this)));
}

INRLSorter* TNxObjectDataSet::Sorter() {
  if (!fSorter) fSorter = CreateSorter();
  return fSorter.get();
}

bool TNxObjectDataSet::SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  ProfilerEnter(u"SortData");
  bool result;
  try {
    result = Sorter()->SortData(ADataCrate);
  } catch (...) {
    ProfilerExit(u"SortData");
    throw;
  }
  ProfilerExit(u"SortData");
  return result;
}

bool TNxObjectDataSet::SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) {
  return Sorter()->SortByField(AFieldName, ASortingType);
}
bool TNxObjectDataSet::CanSortField(const String& AFieldName) { return Sorter()->CanSortField(AFieldName); }
Integer TNxObjectDataSet::GetSortingItemsCount() { return Sorter()->GetSortingItemsCount(); }
TIntfPtr<INRLFldSortProps> TNxObjectDataSet::GetSortingItems(Integer AIndex) { return Sorter()->GetSortingItems(AIndex); }

bool TNxObjectDataSet::AssignEventProperty(const String& AName, TNxCustomObjectDataSet* ASource) {
  if (AName == u"OnAfterSort") {
    auto* source = dynamic_cast<TNxObjectDataSet*>(ASource);
    if (source) fOnAfterSort = source->fOnAfterSort;
    return true;
  }
  return TNxCustomObjectDataSet::AssignEventProperty(AName, ASource);
}

// ---------------------------------------------------------------------------
// The rows dataset

void TNxHeaderDataLink::ActiveChanged() {
  if (fRowsDataSet) fRowsDataSet->HeaderChanged();
  TDataLink::ActiveChanged();
}

TNxNotPositionedRowsObjectDataSet::TNxNotPositionedRowsObjectDataSet(TComponent* AOwner)
    : TNxObjectDataSet(AOwner), fHeaderLink(std::make_unique<TNxHeaderDataLink>(this)) {
  fHandlerOnBeforePost = TIntfPtr<INxDataSetNotifyEventHandler>(
      new TNxDataSetNotifyEventHandler(neBeforePost, true, [this](TDataSet* D) { HeaderBeforePost(D); }));
  fHandlerOnBeforeCancel = TIntfPtr<INxDataSetNotifyEventHandler>(
      new TNxDataSetNotifyEventHandler(neBeforeCancel, true, [this](TDataSet* D) { HeaderBeforeCancel(D); }));
}

void TNxNotPositionedRowsObjectDataSet::BeforeDestruction() {
  SetHeaderDataSet(nullptr);
  fHeaderLink->SetDataSource(nullptr);
  TNxObjectDataSet::BeforeDestruction();
}

TNxNotPositionedRowsObjectDataSet::~TNxNotPositionedRowsObjectDataSet() {
  if (fHeaderDataSet) SetHeaderDataSet(nullptr);
  fHandlerOnBeforePost = nullptr;
  fHandlerOnBeforeCancel = nullptr;
}

TIntfPtr<INRLSorter> TNxNotPositionedRowsObjectDataSet::CreateSorter() {
  return TIntfPtr<INRLSorter>(static_cast<INRLSorter*>(new TNxSorter(this)));
}

void TNxNotPositionedRowsObjectDataSet::SetHeaderSource(TDataSource* AValue) {
  fHeaderLink->SetDataSource(AValue);
  HeaderChanged();
}

void TNxNotPositionedRowsObjectDataSet::HeaderChanged() {
  if (fHeaderLink->Active()) SetHeaderDataSet(fHeaderLink->DataSet());
}

void TNxNotPositionedRowsObjectDataSet::SetHeaderDataSet(TDataSet* ADataSet) {
  if (ADataSet == fHeaderDataSet && (ADataSet || !fHeaderDataSet)) return;
  if (TNxCustomObjectDataSet* old = fHeaderDataSet) {
    old->RemoveLinkedDataSet(this);
    old->RemoveEvent(fHandlerOnBeforePost);
    old->RemoveEvent(fHandlerOnBeforeCancel);
    old->RemoveFreeNotification(this);
    fHeaderDataSet = nullptr;
    if (HeaderDatasetBeforeSet) HeaderDatasetBeforeSet(old);
  }
  fHeaderDataSet = dynamic_cast<TNxCustomObjectDataSet*>(ADataSet);
  if (!fHeaderDataSet) return;
  fHeaderDataSet->AddLinkedDataSet(this);
  fHeaderDataSet->AddEvent(fHandlerOnBeforePost);
  fHeaderDataSet->AddEvent(fHandlerOnBeforeCancel);
  fHeaderDataSet->FreeNotification(this);
  if (HeaderDatasetAfterSet) HeaderDatasetAfterSet(fHeaderDataSet);
}

void TNxNotPositionedRowsObjectDataSet::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxObjectDataSet::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove && AComponent == fHeaderDataSet) fHeaderDataSet = nullptr;
}

void TNxNotPositionedRowsObjectDataSet::SetUpdateHeaderDatasetFields(bool AValue) {
  const bool switchedOn = AValue && !fUpdateHeaderDatasetFields;
  fUpdateHeaderDatasetFields = AValue;
  if (switchedOn) RefreshHeaderFields();
}

TIntfPtr<INxBusinessMonikerCollection> TNxNotPositionedRowsObjectDataSet::GetRowsCollection() {
  if (!fHeaderDataSet)
    throw NxError::Create(cNxErrNotAssignedHeaderDataSet, NxDataSetConsts::SNotAssignedHeaderDataSet, esSerious);
  const TIntfPtr<INxBusinessObject> header = fHeaderDataSet->CurrentObject();
  if (!header) return nullptr;
  if (OnGetRowsCollection)
    if (TIntfPtr<INxBusinessMonikerCollection> rows = OnGetRowsCollection(header)) return rows;
  return FacetOf<INxHeaderRows>(header)->GetRows();
}

void TNxNotPositionedRowsObjectDataSet::OpenData() {
  TNxObjectDataSet::OpenData();
  const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  const TIntfPtr<INxCustomDataCollection> collection = Collection();
  const bool sorted = collection->GetSorted();
  collection->SetSorted(false);
  try {
    collection->Clear();
    for (Integer i = 0; i < rows->GetCount(); ++i) {
      const TIntfPtr<INxBusinessMoniker> row = rows->GetMoniker(i);
      const TNxObjectState state = row->GetState();
      if (state.Contains(osDeleted) || state.Contains(osMarkForDelete)) continue;
      bool accept = true;
      if (OnFilterRowEvent) OnFilterRowEvent(row, accept);
      if (accept) MonikerCollection()->AddMoniker(row);
    }
  } catch (...) {
    collection->SetSorted(sorted);
    throw;
  }
  collection->SetSorted(sorted);
}

void TNxNotPositionedRowsObjectDataSet::DoAfterOpen() {
  TNxObjectDataSet::DoAfterOpen();
  Sorter()->ActualizeSortingInfo();
}

TIntfPtr<INxBusinessObject> TNxNotPositionedRowsObjectDataSet::DoInsertObject() {
  TIntfPtr<INxBusinessObject> result = TNxObjectDataSet::DoInsertObject();
  if (result) return result;
  if (const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection()) {
    result = rows->AddNewObject();
    if (result) result->Prefill();
  }
  return result;
}

void TNxNotPositionedRowsObjectDataSet::PutHeaderIntoEdit() {
  TDataSource* source = HeaderSource();
  TDataSet* header = source ? source->DataSet() : nullptr;
  if (!header || IsEditMode(header->State())) return;
  header->Edit();
  if (auto* common = dynamic_cast<TNxCommonDataSet*>(header)) common->SetModifiedFlag(true);
}

void TNxNotPositionedRowsObjectDataSet::DoBeforeInsert() {
  TNxObjectDataSet::DoBeforeInsert();
  PutHeaderIntoEdit();
}

void TNxNotPositionedRowsObjectDataSet::DoBeforeEdit() {
  TNxObjectDataSet::DoBeforeEdit();
  PutHeaderIntoEdit();
}

void TNxNotPositionedRowsObjectDataSet::DoDeleteItem(TNxDataItem* AItem) { HostGiven(ObjectOfItem(AItem))->MarkForDelete(); }

void TNxNotPositionedRowsObjectDataSet::InternalDelete() {
  TNxObjectDataSet::InternalDelete();
  if (!HideDeletedDependentRows) return;
  const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  for (Integer i = 0; i < rows->GetCount(); ++i) {
    const TIntfPtr<INxBusinessObject> object = rows->GetBusinessObject(i);
    if (!object || !object->GetState().Contains(osMarkForDelete)) continue;
    const String id = object->GetOID();
    for (Integer j = 0; j < Collection()->GetCount(); ++j)
      if (Collection()->GetItem(j)->GetID() == id) {
        Collection()->Delete(j);
        break;
      }
  }
}

void TNxNotPositionedRowsObjectDataSet::DoBeforeCancel() {
  TNxObjectDataSet::DoBeforeCancel();
  if (State() == dsInsert) {
    const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
    if (const TIntfPtr<INxBusinessObject> object = CurrentObject()) {
      if (OnDeleteObject)
        OnDeleteObject(this, object);
      else
        object->MarkForDelete();
      if (rows) {
        const Integer index = rows->IndexOfObject(object);
        if (index != -1) rows->Remove(index);
      }
    }
  }
  RefreshHeaderFields();
}

void TNxNotPositionedRowsObjectDataSet::DoAfterPost() {
  TNxObjectDataSet::DoAfterPost();
  RefreshHeaderFields();
}

void TNxNotPositionedRowsObjectDataSet::DoAfterDelete() {
  TNxObjectDataSet::DoAfterDelete();
  RefreshHeaderFields();
}

void TNxNotPositionedRowsObjectDataSet::RefreshHeaderFields() {
  TDataSource* source = HeaderSource();
  auto* header = source ? dynamic_cast<TNxCustomObjectDataSet*>(source->DataSet()) : nullptr;
  if (header && fUpdateHeaderDatasetFields) header->UpdateFields(false, false);
}

void TNxNotPositionedRowsObjectDataSet::HeaderBeforePost(TDataSet*) {
  if (State() != dsEdit && State() != dsInsert) return;
  const TNxDataDataSetOptions saved = Options();
  if (saved.Contains(doNoValidate)) {
    Post();
    return;
  }
  SetOptions(TNxDataDataSetOptions(saved).Include(doNoSoftValidate));
  try {
    Post();
  } catch (...) {
    SetOptions(saved);
    throw;
  }
  SetOptions(saved);
}

void TNxNotPositionedRowsObjectDataSet::HeaderBeforeCancel(TDataSet*) {
  if (State() == dsEdit || State() == dsInsert) Cancel();
}

void TNxNotPositionedRowsObjectDataSet::LinkedDataSetNotify(TNxDataDataSet* ASender, Integer AKind) {
  if (OnLinkedDatasetNotificationEvent) OnLinkedDatasetNotificationEvent(ASender, AKind);
  if (AKind == 1) {
    if (IsEditMode(State())) Cancel();
    if (Active()) {
      RefreshAndRestoreLastSelectedItem();
      NotifyLinkedDataSets(1);
    }
  } else if (AKind == 2) {
    UpdateFields(false, false);
  }
}

String TNxNotPositionedRowsObjectDataSet::GetSoftValidateQuestion() { return NxDataSetConsts::SContinueQuestion; }

void TNxNotPositionedRowsObjectDataSet::RowsFocusControl(Integer ACollectionIndex, const String& AFieldName) {
  const TIntfPtr<INxBusinessMonikerCollection> rows = GetRowsCollection();
  if (!rows) return;
  const String id = rows->GetOID(ACollectionIndex);
  for (Integer i = 0; i < Collection()->GetCount(); ++i)
    if (Collection()->GetItem(i)->GetID() == id) {
      First();
      MoveBy(i);
      FocusControl(AFieldName);
      return;
    }
}

void TNxNotPositionedRowsObjectDataSet::TNxSorter::AfterSortData() {
  auto* rows = static_cast<TNxNotPositionedRowsObjectDataSet*>(fDataSet);
  if (const TNotifyEvent event = rows->GetOnAfterSort()) event(rows);
}

// ---------------------------------------------------------------------------
// TNxCustomDatasetKeysSorter

TIntfPtr<INxKeysStructure> TNxCustomDatasetKeysSorter::GetKeysStructure() {
  const TIntfPtr<INxObjectSpace> space = HostGiven(fDataSet->ObjectSpace());
  const TIntfPtr<INxBusinessObject> dummy = HostGiven(space->GetDummyObject(fDataSet->GetBusinessObjectCLSID()));
  const TIntfPtr<INxBusinessClassKeys> keys = IntfCast<INxBusinessClassKeys>(dummy);
  if (!keys) RaiseIntfCastError();
  return keys->GetKeysByNames(nullptr);
}

void TNxCustomDatasetKeysSorter::BuildKeyLists() {
  if (fKeyNames) return;
  auto names = CFxSpecializedCollectionsFactory<void>::NewIntegerStrings();
  auto expressions = CFxSpecializedCollectionsFactory<void>::NewIntegerStrings();
  const TIntfPtr<INxKeysStructure> keys = GetKeysStructure();
  for (Integer i = 0; keys && i < keys->GetCount(); ++i) {
    const PNxBusinessKeyDescRecord desc = keys->GetDesc(i);
    if (!desc || !AcceptKey(*desc)) continue;
    names->AddData(desc->Name(), i);
    expressions->AddData(desc->Expression(), i);
  }
  fKeyNames = names;
  fKeyExpressions = expressions;
}

TIntfPtr<INxIntegerStrings> TNxCustomDatasetKeysSorter::GetKeyNames() {
  BuildKeyLists();
  return fKeyNames;
}

TIntfPtr<INxIntegerStrings> TNxCustomDatasetKeysSorter::GetKeyExpressions() {
  BuildKeyLists();
  return fKeyExpressions;
}

String TNxCustomDatasetKeysSorter::MapFieldName(const String& AFieldName) {
  TStrings* list = GetFieldList();
  if (!list) return String();
  for (Integer i = 0; i < list->Count(); ++i)
    if (list->Names(i) == AFieldName) return list->ValueFromIndex(i);
  return String();
}

Integer TNxCustomDatasetKeysSorter::KeyIndexOfField(const String& AFieldName) {
  const auto names = GetKeyNames();
  const auto expressions = GetKeyExpressions();
  Integer position = expressions->IndexOf(AFieldName);
  if (position < 0) position = names->IndexOf(AFieldName);
  if (position < 0) {
    const String mapped = MapFieldName(AFieldName);
    if (!mapped.empty()) position = names->IndexOf(mapped);
  }
  if (position < 0)
    for (Integer i = 0; i < names->GetCount(); ++i)
      if (CNRLSorterLegacy::CompareField(AFieldName, names->GetString(i))) {
        position = i;
        break;
      }
  return position < 0 ? -1 : expressions->GetDataValue(position);
}

String TNxCustomDatasetKeysSorter::KeyNameOfIndex(Integer AIndex) {
  const auto names = GetKeyNames();
  for (Integer i = 0; i < names->GetCount(); ++i)
    if (names->GetDataValue(i) == AIndex) return names->GetString(i);
  return String();
}

String TNxCustomDatasetKeysSorter::GetKeyNameOfField(const String& AFieldName) {
  const Integer index = KeyIndexOfField(AFieldName);
  if (index < 0) return String();
  const PNxBusinessKeyDescRecord desc = GetKeysStructure()->GetDesc(index);
  return desc ? desc->Name() : String();
}

void TNxCustomDatasetKeysSorter::AfterOrderChanged() {
  if (fDataSet->Active() && fDataSet->Collection()->GetSorted()) {
    fDataSet->Resync(0);
    fDataSet->UpdateCursorPos();
  }
  if (fDataSet->OnChangeOrder) fDataSet->OnChangeOrder(fDataSet);
}

bool TNxCustomDatasetKeysSorter::DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  if (ADataCrate->GetCount() > 1) throw ENRLDataSetSorterException(NxDataSetConsts::SSortSeveralFields);
  const TIntfPtr<INRLFldSortProps> item = ADataCrate->GetItems(0);
  const Integer key = KeyIndexOfField(item->GetName());
  if (key == -1) return false;
  const TIntfPtr<INxCustomDataCollection> collection = fDataSet->Collection();
  collection->SetSorted(false);
  const String keyName = KeyNameOfIndex(key);
  const TIntfPtr<INxKeysDefinition> definition = fDataSet->KeysDefinition();
  Integer position = definition ? definition->GetKeyDescriptions()->IndexOfName(keyName) : -1;
  const bool descending = item->GetSortingType() == dssDescending;
  if (position < 0 && !TryAddKey(keyName, descending, position)) return false;
  if (collection->GetSorted()) {
    if (collection->GetOrder() != position + 1) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
    return true;
  }
  collection->SetOrder(position + 1);
  collection->SetDescendingOrder(descending);
  fDataSet->SetKeyTitle(item->GetTitle());
  collection->SetSorted(true);
  AfterOrderChanged();
  return true;
}

bool TNxCustomDatasetKeysSorter::DoCanSortField(const String& AFieldName) {
  const Integer key = KeyIndexOfField(AFieldName);
  if (key == -1) return false;
  const TIntfPtr<INxKeysDefinition> definition = fDataSet->KeysDefinition();
  return definition && definition->GetKeyDescriptions()->IndexOfName(KeyNameOfIndex(key)) >= 0;
}

TIntfPtr<INRLFieldsSortCrate> TNxCustomDatasetKeysSorter::GetCurrentSortCrate() {
  TIntfPtr<INRLFieldsSortCrate> crate(new TNRLFieldsSortCrate());
  const TIntfPtr<INxCustomDataCollection> collection = fDataSet->Collection();
  const Integer order = collection->GetOrder();
  const TIntfPtr<INxKeysDefinition> definition = collection->GetKeysDefinition();
  if (!collection->GetSorted() || order < 1 || !definition || order > definition->GetKeyDescriptions()->Count())
    return crate;
  String name = definition->GetKeyDescriptions()->GetItem(order - 1).Name();
  if (TStrings* list = GetFieldList())
    for (Integer i = 0; i < list->Count(); ++i)
      if (SameText(list->ValueFromIndex(i), name)) {
        name = list->Names(i);
        break;
      }
  crate->Add(name, collection->GetDescendingOrder() ? dssDescending : dssAscending, String());
  return crate;
}

// ---------------------------------------------------------------------------
// CFxDataset

void CFxDataset::Append(TDataSet* ADataset) {
  if (!ADataset) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  const TDataSetState state = ADataset->State();
  if (ADataset->RecordCount() == 0 && state != dsEdit && state != dsInsert && state != dsSetKey)
    ADataset->Insert();
  else
    ADataset->Append();
}

bool CFxDataset::CanChangeDataset(TDataSet* ADataSet) {
  if (!ADataSet) return false;
  const TDataSetState state = ADataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

void CFxDataset::PostIfInEditModes(TDataSet* ADataSet) {
  if (CanChangeDataset(ADataSet)) ADataSet->Post();
}

void CFxDataset::FillDatasetDefs(TNxRowBufferStructure* AStructure, TNxCustomDataSet* ADataSet) {
  ADataSet->FieldDefs().Clear();
  for (Integer i = 0; i < AStructure->FieldCount(); ++i) {
    const TNxRowBufferField& f = AStructure->Field(i);
    TFieldType type;
    switch (f.fDataType) {
      case dtString: type = ftWideString; break;
      case dtSmallint: type = ftSmallint; break;
      case dtInteger: type = ftInteger; break;
      case dtWord: type = ftWord; break;
      case dtBoolean: type = ftBoolean; break;
      case dtFloat: type = ftFloat; break;
      case dtCurrency: type = ftCurrency; break;
      case dtBCD: type = ftBCD; break;
      case dtDate: type = ftDate; break;
      case dtTime: type = ftTime; break;
      case dtDateTime: type = ftDateTime; break;
      case dtBytes:
      case dtVarBytes:
      case dtBlob: type = ftBlob; break;
      case dtAutoInc: type = ftAutoInc; break;
      case dtMemo: type = ftWideMemo; break;
      case dtGraphic: type = ftGraphic; break;
      case dtFmtMemo: type = ftFmtMemo; break;
      case dtTypedBinary: type = ftTypedBinary; break;
      case dtCursor: type = ftCursor; break;
      case dtInt64: type = ftLargeint; break;
      default: type = ftUnknown; break;
    }
    if (UpperCase(f.fFieldName).find(u"$DATE") != String::npos) type = ftDateTime;
    Integer size = 0;
    switch (type) {
      case ftUnknown: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
      case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftLargeint: size = 0; break;
      default: size = f.fDataType == dtString ? f.GetCharLength() : f.GetDataSize(); break;
    }
    ADataSet->FieldDefs().Add(f.fFieldName, type, size, true);
  }
}
