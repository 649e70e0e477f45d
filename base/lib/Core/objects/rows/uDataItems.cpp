/*
 * Implements rows at two levels. The base row reports joining and leaving to its collection
 * through ItemNotify and gives out its own address as a bookmark. The moniker row holds no field
 * values here: its operations fetch the business object through the moniker when called, ask it
 * for the interface they need and pass the work on, with DataChanged following a successful write,
 * save or reload. The reader of stored versions is one process-wide slot, guarded by a lock and
 * used by NeedRefreshBeforeEdit.
 */
#include "base/lib/Core/objects/rows/uDataItems.h"

#include "nx/zud/streams/ZUDBytes.h"
#include "nx/zud/containers/uGenericsCollections.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/IntfCast.h"

#include <cstring>
#include <mutex>

const char16_t* const SNxInvalidBookmark = u"Invalid bookmark";

namespace {

// Guards the slot itself, not the calls made through the reader.
std::mutex gVersionReaderLock;
TNxObjectVersionReader& VersionReader() {
  static TNxObjectVersionReader reader;
  return reader;
}

// The interface asked of a business object; a missing one raises the cast error.
template <class I>
TIntfPtr<I> Facet(const TIntfPtr<INxBusinessObject>& AObject) {
  // Raising here lets callers use the result without a nil test.
  const TIntfPtr<I> r = IntfCast<I>(AObject);
  if (!r) RaiseIntfCastError();
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxDataItem

TNxDataItem::~TNxDataItem() {
  // Freed without BeforeDestruction (plain delete): the collection must not keep the
  // address of a freed item.
  if (fCollection) {
    // An exception leaving a destructor would terminate the program, so a failing notification is
    // only reported.
    try {
      NotifyCollection(deRemove);
    } catch (...) {
      ReportUnraisedFailure(u"TNxDataItem.Destroy", std::current_exception());
    }
  }
}

void TNxDataItem::BeforeDestruction() {
  // Sent while the row is still whole, so the collection can call its virtual methods, such as
  // GetKey. In the destructor the derived part is already gone.
  NotifyCollection(deRemove);
  TNxNoRefCountObject::BeforeDestruction();
}

void TNxDataItem::SetCollection(INxCustomDataCollection* Value) {
  // Without this test, setting the same collection again would remove the row and insert it anew.
  if (Value == fCollection) return;
  // The order matters because NotifyCollection addresses whatever fCollection holds: the old
  // collection must hear deRemove before the field changes, and the new one deInsert after. A nil
  // on either side just skips that notice.
  NotifyCollection(deRemove);
  fCollection = Value;
  NotifyCollection(deInsert);
}

void TNxDataItem::NotifyCollection(TNxDataItemEventType Event) {
  if (fCollection) fCollection->ItemNotify(this, Event);
}

String TNxDataItem::GetGroupKeyName() { return fCollection ? fCollection->GetGroupKeyName() : String(); }

String TNxDataItem::Validate(String& Msg, bool& /*ACanSave*/) {
  Msg.clear();
  return String();
}

bool TNxDataItem::ValidateDelete(String& Msg, bool& /*ACanDelete*/) {
  Msg.clear();
  return true;
}

TBytes TNxDataItem::AsDataBookmark() { return ZUDBytes::PointerToBytes(this); }

void TNxDataItem::SetProfiler2(const TIntfPtr<INxProfiler>& AValue, const String& /*APackedClsid*/) {
  fProfiler = AValue;
}

void TNxDataItem::ProfilerEnter(const String& AMethod) {
  if (fProfiler) fProfiler->EnterProc(ClassName(), AMethod, nullptr);
}

void TNxDataItem::ProfilerExit(const String& AMethod) {
  if (fProfiler) fProfiler->ExitProc(ClassName(), AMethod, nullptr);
}

// ---------------------------------------------------------------------------
// Bookmarks

NativeUInt DataBookmarkAddress(const TBytes& ABookmark) {
  if (ABookmark.size() != sizeof(uint64_t)) throw EBookmark(SNxInvalidBookmark);
  uint64_t v = 0;
  // Least significant byte first: bytes 10 02 (hex) followed by six zeros give 16 + 2 * 256 = 528.
  // Each byte is widened before the shift, since shifting an int by 32 or more is undefined.
  for (size_t i = 0; i < sizeof(v); ++i) v |= uint64_t(ABookmark[i]) << (8 * i);
  return NativeUInt(v);
}

bool DataBookmarkIs(const TBytes& ABookmark, const TNxDataItem* AItem) {
  // The size is tested here as well, so that a malformed bookmark answers false instead of raising
  // EBookmark.
  if (ABookmark.size() != sizeof(uint64_t) || !AItem) return false;
  return DataBookmarkAddress(ABookmark) == reinterpret_cast<NativeUInt>(AItem);
}

TNxObjectVersionReader SetObjectVersionReader(TNxObjectVersionReader AReader) {
  std::lock_guard<std::mutex> lock(gVersionReaderLock);
  // The previous reader is handed back, so a caller can put it in place again later.
  return std::exchange(VersionReader(), std::move(AReader));
}

// ---------------------------------------------------------------------------
// TNxMonikerData

TIntfPtr<INxBusinessObject> TNxMonikerData::BusinessObject() {
  const TIntfPtr<INxBusinessMoniker> moniker = GetMoniker();
  if (!moniker) RaiseIntfCastError();
  TIntfPtr<INxBusinessObject> object = moniker->GetBusinessObject();
  if (!object) RaiseIntfCastError();
  return object;
}

void TNxMonikerData::GetFieldValues(TNxParameters* AParams) {
  TProfilerScope profile(*this, u"GetFieldValues");
  TIntfPtr<INxBusinessObject> object;
  bool invalid;
  // Only reaching the object and reading its state are covered; an error while the values
  // themselves are read goes on to the caller.
  try {
    object = BusinessObject();
    invalid = object->GetState().Contains(osInvalid);
  } catch (...) {
    // An object that cannot be reached reads as an invalid one: cleared values.
    invalid = true;
  }
  if (invalid) {
    for (Integer i = 0; AParams && i < AParams->Count(); ++i) AParams->Params(i)->ClearData();
  } else {
    const TIntfPtr<INxBusinessData> data = Facet<INxBusinessData>(object);
    TIntfPtr<IRc<TNxParameters>> enabled;
    // True means that a separate parameter set in enabled is to be used: the values are read into
    // it and then carried over to AParams. Otherwise AParams is filled directly.
    if (data->ExcludeDisabledFields(AParams, enabled, false, false)) {
      data->GetFieldValues(enabled->Get(), false);
      data->FillValuesFromEnabledFields(AParams, enabled->Get(), dpfmClear);
    } else {
      data->GetFieldValues(AParams, false);
    }
  }
}

void TNxMonikerData::SetFieldValues(TNxParameters* AParams) {
  TProfilerScope profile(*this, u"SetFieldValues");
  // Unlike GetFieldValues, an object that cannot be reached raises here, so a write is not
  // silently lost.
  const TIntfPtr<INxBusinessData> data = Facet<INxBusinessData>(BusinessObject());
  TIntfPtr<IRc<TNxParameters>> enabled;
  if (data->ExcludeDisabledFields(AParams, enabled, true, false)) {
    data->SetFieldValues(enabled->Get());
    data->FillValuesFromEnabledFields(AParams, enabled->Get(), dpfmIgnore);
  } else {
    data->SetFieldValues(AParams);
  }
  DataChanged();
}

void TNxMonikerData::Refresh() {
  if (!HasMoniker()) return;
  const TIntfPtr<INxBusinessMoniker> moniker = GetMoniker();
  // These cases return without calling DataChanged, because nothing was reloaded.
  if (!moniker || !moniker->IsLoaded() || moniker->GetState().Contains(osNew)) return;
  BusinessObject()->Refresh();
  DataChanged();
}

void TNxMonikerData::Save() {
  BusinessObject()->Save();
  DataChanged();
}

void TNxMonikerData::Delete() { BusinessObject()->Delete(); }

String TNxMonikerData::Validate(String& Msg, bool& ACanSave) {
  Msg.clear();
  String result;
  // Stays false when the hard validation fails, so the error text is fetched in that case too.
  // When only SoftValidate fails, ACanSave is true and Msg is still filled, so callers must look
  // at both.
  bool soft = false;
  const TIntfPtr<INxBusinessObject> object = BusinessObject();
  const TIntfPtr<INxObjectSpace> space = Facet<INxBusinessObjectSpaceLink>(object)->GetObjectSpace();
  if (!space) RaiseIntfCastError();
  // A transaction already open belongs to the caller and is neither committed nor rolled back
  // here.
  const bool ownTransaction = !space->GetInTransaction();
  if (ownTransaction) space->StartTransaction(taReadCommited);
  try {
    object->Invalidate();
    ACanSave = object->Validate();
    if (ACanSave) soft = object->SoftValidate();
    // GetErrorMsg also writes the field at fault into result, which stays empty when both
    // validations pass.
    if (!soft) Msg = object->GetErrorMsg(result);
    // Reached after a failed validation too; only an exception leads to the rollback.
    if (ownTransaction) space->Commit();
  } catch (...) {
    if (ownTransaction) space->RollBack();
    throw;
  }
  return result;
}

bool TNxMonikerData::ValidateDelete(String& Msg, bool& ACanDelete) {
  Msg.clear();
  bool result = false;
  const TIntfPtr<INxBusinessObject> object = BusinessObject();
  object->ClearValidateErrors();
  ACanDelete = object->CanDelete();
  // Asked only when CanDelete agrees. ACanDelete true with a false result therefore means that
  // only SoftDelete objected, and Msg holds its text.
  if (ACanDelete) result = object->SoftDelete();
  if (!result) {
    String field;
    Msg = object->GetErrorMsg(field);
  }
  return result;
}

String TNxMonikerData::GetDisplayName() {
  const TIntfPtr<INxBusinessMoniker> moniker = GetMoniker();
  if (!moniker) RaiseIntfCastError();
  return moniker->GetDisplayName();
}

bool TNxMonikerData::NeedRefreshBeforeEdit() {
  bool result = TNxDataItem::NeedRefreshBeforeEdit();
  const TIntfPtr<INxBusinessObject> object = BusinessObject();
  const TIntfPtr<INxBusinessObjectSpaceLink> link = Facet<INxBusinessObjectSpaceLink>(object);
  const TGUID persistClsid = link->GetPersistCLSID();
  const TIntfPtr<INxObjectSpace> space = link->GetObjectSpace();
  const String id = GetMonikerOID();
  TNxObjectVersionReader reader;
  {
    // The reader is copied out and called after the lock is released, so a slow read does not
    // block SetObjectVersionReader, and a reader that calls it does not deadlock.
    std::lock_guard<std::mutex> lock(gVersionReaderLock);
    reader = VersionReader();
  }
  if (!reader) throw ENotImplemented(u"not implemented");
  Integer stored = 0;
  // Loaded version 3 against stored version 4 gives true; equal versions, or no stored row, give
  // false.
  if (reader(space, persistClsid, id, stored))
    result = object->GetVersion() != stored;
  else
    result = false;
  return result;
}

String TNxMonikerData::GetErrorMsg(String& AErrorFld) { return BusinessObject()->GetErrorMsg(AErrorFld); }

// ---------------------------------------------------------------------------

TIntfPtr<INxDataItemList> CFxDataItemListFactory::New() { return NxCreate<TNxList<TNxDataItem*>>(); }
