/*
 * Keeps each record as one block of bytes and serves fields, blobs, bookmarks, filtering and
 * master-detail links from it. InitRecordLayout must run before buffers are allocated, as it fixes
 * where data, calculated fields, blob slots, record info and bookmark lie. GetFieldData and
 * SetFieldData ask GetActiveRecBuf which buffer the current state means, then go to the field's
 * offset. Blob slots hold pointers to streams that the buffer owns, and TNxBlobStream works on
 * those. The master link compares master values and refreshes the dataset when they change.
 */
#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Scope.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// ---------------------------------------------------------------------------
// TNxMasterDataLink

TNxMasterDataLink::TNxMasterDataLink(TNxCustomDataSet* ADataSet)
    : fDataSet(ADataSet), fMasterFields(NxCreate<TNxParameters>()) {}

// Fills AParams with the master's current values of the fields named in MasterFields. The list is
// emptied first, so a missing or closed master leaves it empty rather than stale.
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

// Two separate conditions: the values are taken whenever this dataset is open, the refresh also
// needs an active link. When the master closes, the stored values thus become empty and the rows
// stay as they are.
void TNxMasterDataLink::ActiveChanged() {
  if (!fDataSet->MasterFields().empty() && fDataSet->Active()) GetMasterValues(fMasterFields.get());
  if (fDataSet->Active() && Active()) fDataSet->Refresh();
}

void TNxMasterDataLink::CheckBrowseMode() {
  if (fDataSet->Active()) fDataSet->CheckBrowseMode();
}

// Refreshes the detail rows only when a linking value differs, so a change to some other master
// field costs no reload.
void TNxMasterDataLink::RecordChanged(TField* AField) {
  (void)AField;
  if (fDataSet->MasterFields().empty() || !fDataSet->Active()) return;
  TOwnedPtr<TNxParameters> values(NxCreate<TNxParameters>());
  GetMasterValues(values.get());
  // An empty stored set counts as changed, since there is nothing to compare with. The new values
  // are stored before the refresh, so a nested call during it compares against them.
  bool refresh = fMasterFields->Count() == 0 || !fMasterFields->IsSame(values.get(), ckBasic);
  fMasterFields->Assign(values.get());
  values.reset();
  // The object datasets' refresh-current-item mode comes with them.
  if (refresh && !Eof()) fDataSet->Refresh();
}

// ---------------------------------------------------------------------------
// TNxCustomDataSet

TNxCustomDataSet::TNxCustomDataSet(TComponent* AOwner)
    : TNxCommonDataSet(AOwner),
      fMasterLink(std::make_unique<TNxMasterDataLink>(this)),
      fDataParams(NxCreate<TNxParameters>()) {}

// The link points back to this dataset, so it goes first, while the members it uses still exist.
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

// The profiler is kept once found; until then each call asks the root context again, and callers
// must expect null.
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
  // A dataset that depends on itself through a chain of masters would refresh without end.
  if (IsLinkedTo(AValue)) RaiseDatabaseError(DBConsts::SCircularDataLink, this);
  fMasterLink->SetDataSource(AValue);
}

namespace {
std::atomic<TNxComponentFormFunc> gComponentFormFunc{nullptr};
}  // namespace

// Returns the function installed before, so that a caller can put it back. Until one is installed,
// ComponentForm answers nullptr.
TNxComponentFormFunc SetComponentFormFunc(TNxComponentFormFunc AFunc) { return gComponentFormFunc.exchange(AFunc); }

TObject* ComponentForm(TComponent* AComponent) {
  const TNxComponentFormFunc func = gComponentFormFunc.load();
  return func && AComponent ? func(AComponent) : nullptr;
}

// The owner's form wins; the form of the master source's owner is only the fallback.
TObject* TNxCustomDataSet::GetParentForm() {
  if (TObject* form = ComponentForm(Owner())) return form;
  if (TDataSource* master = MasterSource()) return ComponentForm(master->Owner());
  return nullptr;
}

void TNxCustomDataSet::SetMasterFields(const String& AValue) {
  CheckInactive();
  fMasterFields = AValue;
}

void TNxCustomDataSet::SetDataParams(TNxParameters* AValue) { fDataParams->Assign(AValue); }

// ---------------------------------------------------------------------------
// Layout

void TNxCustomDataSet::AddToRecordSize(Integer ASize) {
  // The sum is checked as an Integer before the cast to Word: 65000 + 1000 would otherwise wrap to
  // 464 and later offsets would overlap.
  if (static_cast<Integer>(FRecordSize) + ASize > cMaxRecordSize) throw ENxDataSetException(SMaxRowSizeExceeded);
  FRecordSize = static_cast<Word>(FRecordSize + ASize);
}

// Lays the areas out one behind another: field data, calculated fields, blob slots, record info,
// bookmark. With AOpen false just the field offsets are dropped; the sizes stay, and FreeBlobCache
// still needs them to find the slots of buffers freed later.
void TNxCustomDataSet::InitRecordLayout(bool AOpen) {
  fOffsets.clear();
  if (!AOpen) return;
  fOffsets.assign(static_cast<size_t>(FieldCount()), 0);
  FRecordSize = 0;
  for (Integer i = 0; i < FieldCount(); ++i) {
    TField* f = Fields()[i];
    // Each field gets an offset, also one that takes no room in the data area, so that fOffsets
    // can be indexed by field index. Data sizes 4, blob, 8 give offsets 0, 4, 4 and a record size
    // of 12.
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

// Needs FRecInfoOfs, so it runs last in the layout. The bookmark closes the buffer, and its end is
// the size that AllocRecordBuffer uses.
void TNxCustomDataSet::CalcRecordLayout() {
  FBookmarkOfs = static_cast<Word>(FRecInfoOfs + cRecInfoSize);
  FRecBufSize = static_cast<Word>(FBookmarkOfs + BookmarkSize());
}

// ---------------------------------------------------------------------------
// Record buffers

TRecordBuffer TNxCustomDataSet::AllocRecordBuffer() { return new Byte[FRecBufSize]{}; }

void TNxCustomDataSet::FreeRecordBuffer(TRecordBuffer& ABuffer) {
  if (!ABuffer) return;
  // The streams belong to the buffer and must be freed before its memory goes. A new buffer is
  // zeroed, so slots never used read as nullptr here.
  FreeBlobCache(ABuffer);
  delete[] ABuffer;
  ABuffer = nullptr;
}

void TNxCustomDataSet::InitRecord(TRecordBuffer ABuffer) {
  // InternalInitRecord zeroes the whole buffer, slots included; streams not freed before that
  // would be lost.
  FreeBlobCache(ABuffer);
  TNxCommonDataSet::InitRecord(ABuffer);
}

void TNxCustomDataSet::InternalInitRecord(TRecordBuffer ABuffer) {
  std::memset(ABuffer, 0, FRecBufSize);
}

// Saves the calculated values before wiping them. CalcFieldChanged compares with this copy,
// because the record itself no longer holds the old values when the new ones are written.
void TNxCustomDataSet::ClearCalcFields(TRecordBuffer ABuffer) {
  const size_t size = static_cast<size_t>(CalcFieldsSize());
  fOldCalcFieldsBuffer.assign(ABuffer + FRecordSize, ABuffer + FRecordSize + size);
  std::memset(ABuffer + FRecordSize, 0, size);
}

void TNxCustomDataSet::GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) {
  AData.assign(ABuffer + FBookmarkOfs, ABuffer + FBookmarkOfs + BookmarkSize());
}

void TNxCustomDataSet::SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) {
  // A bookmark of another length is fitted: a longer one is cut, a shorter one padded with zeros.
  // With a bookmark size of 8, 5 given bytes are followed by 3 zero bytes.
  const size_t n = std::min(AData.size(), static_cast<size_t>(BookmarkSize()));
  std::memset(ABuffer + FBookmarkOfs, 0, static_cast<size_t>(BookmarkSize()));
  if (n) std::memcpy(ABuffer + FBookmarkOfs, AData.data(), n);
}

TBookmarkFlag TNxCustomDataSet::GetBookmarkFlag(TRecordBuffer ABuffer) {
  // The flag is a single byte, 8 bytes into the record info area; SetBookmarkFlag writes the same
  // place.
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

// Creates the stream on first demand and leaves it in the slot, so later calls for the same field
// and buffer get the same one. The caller must not free it; FreeBlobCache does.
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
    // The slot is cleared before the stream is freed, so the buffer never points to a dead stream
    // and a second call finds nothing to do.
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
    // An empty dataset has an active buffer but no record in it, so browsing gives none.
    case dsBrowse: ARecBuf = IsEmpty() ? nullptr : ActiveBuffer(); break;
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue: ARecBuf = ActiveBuffer(); break;
    case dsCalcFields: ARecBuf = CalcBuffer(); break;
    // Set by FilterRecord for the time of the filter event, so field reads there see the record
    // under test and not the active one.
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
    // A calculated field is stored as a presence byte followed by its value. At offset 10 with 4
    // data bytes, byte 10 tells whether there is a value and bytes 11 to 14 hold it.
    const Byte* p = recBuf + FRecordSize + AField->Offset();
    if (!p[0]) return false;
    std::memcpy(ABuffer, p + 1, size);
    return true;
  }
  Byte* fieldBuf = recBuf + fOffsets.at(static_cast<size_t>(AField->Index()));
  // Runs before the copy, so whatever it puts into the record buffer is what the caller gets. Data
  // fields have no presence byte: a value cleared by SetFieldData is read back as zero bytes.
  BeforeGetFieldData(AField, fieldBuf);
  std::memcpy(ABuffer, fieldBuf, size);
  // Only the caller's copy is normalised; the bytes in the record stay as they are.
  if (IsDateType(AField->DataType())) NormaliseDateTime(AField->DataType(), ABuffer);
  return true;
}

// Compares with the values saved by ClearCalcFields. Null to null is no change, null to a value or
// back is one, and two values are compared byte by byte.
bool TNxCustomDataSet::CalcFieldChanged(TField* AField, const void* ANewValue) {
  const size_t ofs = static_cast<size_t>(AField->Offset());
  const size_t size = static_cast<size_t>(AField->DataSize());
  // An offset beyond the saved copy counts as present, which makes every outcome below a change.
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
    // A saved copy of another size belongs to no current layout, so the field is then taken as
    // changed.
    if (fOldCalcFieldsBuffer.size() == static_cast<size_t>(CalcFieldsSize())) changed = CalcFieldChanged(AField, ABuffer);
    Byte* p = recBuf + FRecordSize + AField->Offset();
    p[0] = ABuffer ? 1 : 0;
    if (ABuffer) std::memcpy(p + 1, ABuffer, size);
  } else {
    // While calculated fields are being worked out, data fields must not be written.
    if (state == dsCalcFields) RaiseDatabaseError(DBConsts::SNotEditing, this);
    if (AField->ReadOnly() && state != dsSetKey && state != dsFilter)
      DatabaseErrorFmt(DBConsts::SFieldReadOnly, {AField->DisplayName()}, this);
    // Validation comes before the write, so a validator that raises leaves the record as it was.
    AField->Validate(ABuffer);
    if (AField->FieldKind() != fkInternalCalc) {
      Byte* fieldBuf = recBuf + fOffsets.at(static_cast<size_t>(AField->Index()));
      if (ABuffer)
        std::memcpy(fieldBuf, ABuffer, size);
      else
        std::memset(fieldBuf, 0, size);
    }
    // Comes before the change event, so its handlers find this work done.
    if (state == dsEdit || state == dsInsert || state == dsSetKey) AfterSetFieldData(AField, recBuf);
  }
  // Values set while calculating, filtering or in dsNewValue raise no event, nor does a calculated
  // field that kept its value.
  if (changed && state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(AField));
}

// ---------------------------------------------------------------------------
// Rows

void TNxCustomDataSet::BufferToRow(TNxParameters* ARow, TRecordBuffer ARecBuf, bool AWithBlobs) {
  // Copies only fields that the row knows by name; calculated fields and unmatched ones are passed
  // over without an error.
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
  // The outermost call decides about change events for the nested ones too. A field's Change can
  // lead back here, and a nested call with false then still reports changes if the outer one asked
  // for them.
  if (fRecursionCnt == 0) fWithChangeFields = AWithChangeFields;
  ++fRecursionCnt;
  // The nesting ends with the call, also when it raises.
  TFinally leave([this] {
    if (--fRecursionCnt == 0) fWithChangeFields = false;
  });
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
        // The clone has the member's type, so the buffer's old value, read into it, compares with
        // the new one like for like.
        TOwnedPtr<TNxParameter> current(member->Clone());
        FieldDataToParameter(current.get(), f, fieldBuf);
        different = !current->IsSame(member, ckBasic);
      }
      ParameterToFieldData(member, f, fieldBuf);
      // Fired after the new value is in the buffer. Fields further on in the loop have not been
      // copied yet, so a handler may still see their old values.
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
  // The event runs in a temporary state. State, filter buffer and modified flag are kept aside, so
  // a nested call gives the outer one back its own record.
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
  // Raises the flag again if it was lost on the way; otherwise filtering would make a pending edit
  // look unmodified.
  if (wasModified && !Modified()) SetModifiedFlag(true);
  return accept;
}

// Asks the same event about the dataset as it stands: unlike FilterRecord it switches neither
// state nor buffer, and an exception from the event reaches the caller.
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
  // Leaving a method is logged without AText, so a text passed at this level does not appear.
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
  // Without a record the stream stays unopened: Read and Write then return 0 and Truncate does
  // nothing.
  if (FDataSet->GetActiveRecBuf(FBuffer)) {
    if (FDataSet->State() == dsFilter)
      DatabaseErrorFmt(DBConsts::SFilterFieldAccess, {AField->DisplayName()}, FDataSet);
    FOpened = true;
    // Opening for write cuts the old content at once and marks the stream modified, so the blob is
    // cleared even if nothing is written.
    if (AMode == bmWrite) Truncate();
  }
}

// Writes reach the cached stream at once, but the object and the change event wait until here, so
// several writes give one event. Errors are shown, as none may leave a destructor.
TNxBlobStream::~TNxBlobStream() {
  if (FOpened && FModified) FField->SetModified(true);
  if (!FModified) return;
  // The object holds the new blob before the field's change event runs, so the event
  // reads it there and a failing event cannot keep it from the object.
  try {
    if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(FDataSet)) objects->WriteBlobToObject(FField);
    FDataSet->DataEvent(deFieldChange, reinterpret_cast<NativeInt>(FField));
  } catch (...) {
    ApplicationHandleException(this);
  }
}

TStream* TNxBlobStream::CacheStream() { return FDataSet->GetBlobCacheStream(FField, FBuffer); }

Integer TNxBlobStream::Read(void* ABuffer, Integer ACount) {
  if (FMode == bmWrite) DatabaseErrorFmt(DBConsts::SFieldCannotBeRead, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return 0;
  TStream* s = CacheStream();
  // Several blob streams may share the cached stream, so each keeps its own position and seeks
  // there before every access.
  s->Seek(FPosition, soBeginning);
  Integer n = s->Read(ABuffer, ACount);
  FPosition = s->Position();
  return n;
}

// With 10 bytes to write, 2147483637 is the last position accepted; beyond it 0 is returned and
// the blob is untouched. Subtracting the count from the limit, instead of adding it to the
// position, keeps the check itself from overflowing.
Integer TNxBlobStream::Write(const void* ABuffer, Integer ACount) {
  if (FMode == bmRead) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return 0;
  // A blob ends within what a stream count can tell (the largest 32-bit value).
  if (FPosition < 0 || ACount < 0 || FPosition > INT32_MAX - ACount) return 0;
  TStream* s = CacheStream();
  s->Seek(FPosition, soBeginning);
  Integer n = s->Write(ABuffer, ACount);
  FPosition = s->Position();
  FModified = true;
  FDataSet->AfterSetFieldData(FField, FBuffer);
  return n;
}

// Only notes the position; the blob does not grow here. From the end the offset is added to the
// size, so -10 on 100 bytes gives 90.
Int64 TNxBlobStream::Seek(Int64 AOffset, TSeekOrigin AOrigin) {
  // Positions may lie beyond the blob, but within 64 bits.
  auto from = [AOffset](Int64 ABase) {
    Int64 r;
    // On overflow the position stops at the nearest limit: 5 added to INT64_MAX - 1 gives
    // INT64_MAX instead of a negative number.
    return __builtin_add_overflow(ABase, AOffset, &r) ? (AOffset > 0 ? INT64_MAX : INT64_MIN) : r;
  };
  switch (AOrigin) {
    case soBeginning: FPosition = AOffset; break;
    case soCurrent: FPosition = from(FPosition); break;
    case soEnd: FPosition = from(FOpened ? CacheStream()->Size() : 0); break;
  }
  return FPosition;
}

void TNxBlobStream::Truncate() {
  if (FMode == bmRead) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {FField->DisplayName()}, FDataSet);
  if (!FOpened) return;
  // The blob cut there would be as long as the position: not beyond 32 bits.
  if (FPosition < 0 || FPosition > INT32_MAX) throw EStreamError(u"Invalid stream size");
  TStream* s = CacheStream();
  s->Seek(FPosition, soBeginning);
  s->SetSize(FPosition);
  FPosition = s->Position();
  FModified = true;
}
