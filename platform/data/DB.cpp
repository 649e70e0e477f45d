/*
 * Keeps a small ring of record buffers over a cursor that a descendant supplies through GetRecord
 * and the Internal... operations, and keeps fields, data sources and data links in step with it.
 * Navigation and editing settle a pending change, move the cursor or edit the record, rebuild or
 * shift the ring, and then send an event. Events run from TDataSet::DataEvent through the data
 * sources to their links, where each link shows a slice of the ring that starts at its
 * fFirstRecord. The link with the most rows sets the size of the ring. fState decides what is
 * allowed, and data sources and links hold their own copies derived from it.
 */
#include "platform/data/DB.h"

#include "platform/text/Collation.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/Scope.h"
#include "platform/runtime/OwnedPtr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Errors

void DatabaseError(const String& Message, const TComponent* AComponent) {
  if (AComponent && !AComponent->Name().empty()) throw EDatabaseError(Format(u"%s: %s", {AComponent->Name(), Message}));
  throw EDatabaseError(Message);
}

void DatabaseErrorFmt(const String& Message, TVarRecs Args, const TComponent* AComponent) {
  DatabaseError(Format(Message, Args), AComponent);
}

// ---------------------------------------------------------------------------
// Types

String FieldTypeName(TFieldType AType) {
  // The array is indexed by the enum value, so a name must stand at the position of its type. The
  // assertion below checks the number of names, not their order.
  static const char16_t* const names[] = {
      u"Unknown",    u"String",          u"SmallInt",      u"Integer",     u"Word",         u"Boolean",
      u"Float",      u"Currency",        u"BCD",           u"Date",        u"Time",         u"DateTime",
      u"Bytes",      u"VarBytes",        u"AutoInc",       u"Blob",        u"Memo",         u"Graphic",
      u"FmtMemo",    u"ParadoxOle",      u"DBaseOle",      u"TypedBinary", u"Cursor",       u"FixedChar",
      u"WideString", u"LargeInt",        u"ADT",           u"Array",       u"Reference",    u"DataSet",
      u"OraBlob",    u"OraClob",         u"Variant",       u"Interface",   u"IDispatch",    u"Guid",
      u"TimeStamp",  u"FMTBcd",          u"FixedWideChar", u"WideMemo",    u"OraTimeStamp", u"OraInterval",
      u"LongWord",   u"ShortInt",        u"Byte",          u"Extended",    u"Connection",   u"Params",
      u"Stream",     u"TimeStampOffset", u"Object",        u"Single"};
  static_assert(sizeof(names) / sizeof(names[0]) == ftSingle + 1, "one name per field type");
  return AType <= ftSingle ? String(names[AType]) : String(u"Unknown");
}

bool IsBlobFieldType(TFieldType AType) {
  switch (AType) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
  }
}

// Splits a date into a day number and the milliseconds of the day, taking the time from the
// magnitude. 1.5 gives Date DateDelta + 1 and Time 43200000; -1.25 gives Date DateDelta - 1 and
// Time 21600000.
TTimeStamp DateTimeToTimeStamp(TDateTime AValue) {
  TTimeStamp r;
  double ms = std::round(AValue * MSecsPerDay);
  // A NaN or an infinity has no int64_t value to be cast to, so it comes back as a default stamp.
  if (!std::isfinite(ms) || std::fabs(ms) > 9.0e17) return r;
  auto whole = static_cast<int64_t>(ms);
  r.Time = static_cast<Integer>((whole < 0 ? -whole : whole) % MSecsPerDay);
  r.Date = static_cast<Integer>(DateDelta + whole / MSecsPerDay);
  return r;
}

// Undoes DateTimeToTimeStamp. Before day zero the time counts away from zero, so Date DateDelta -
// 1 with Time 21600000 gives -1 - 0.25 = -1.25 and not -0.75.
TDateTime TimeStampToDateTime(const TTimeStamp& AValue) {
  double days = static_cast<double>(AValue.Date) - DateDelta;
  double frac = static_cast<double>(AValue.Time) / MSecsPerDay;
  return days < 0 ? days - frac : days + frac;
}

// Three native layouts are read: a 4-byte day number for ftDate, 4 bytes of milliseconds for
// ftTime, and for other types an 8-byte double counting milliseconds from day 0. They are copied
// with memcpy, so ANative needs no particular alignment.
TTimeStamp NativeToTimeStamp(TFieldType AType, const void* ANative) {
  TTimeStamp r;
  if (AType == ftDate) {
    std::memcpy(&r.Date, ANative, 4);
  } else if (AType == ftTime) {
    std::memcpy(&r.Time, ANative, 4);
    // DateDelta is the day that TimeStampToDateTime turns into 0, so a bare time converts to a
    // pure fraction of a day.
    r.Date = DateDelta;
  } else {
    double ms;
    std::memcpy(&ms, ANative, 8);
    if (ms != 0.0) {
      double whole = std::round(ms);
      double days = std::trunc(whole / MSecsPerDay);
      // A value beyond the 32-bit day numbers is no time stamp: it reads as day 0.
      if (std::isfinite(whole) && days >= -2147483648.0 && days <= 2147483647.0) {
        // For example 129600000 ms gives day 1 and a remainder of 43200000 ms, which is noon.
        r.Date = static_cast<Integer>(days);
        r.Time = static_cast<Integer>(whole - days * MSecsPerDay);
      }
    }
  }
  // A negative millisecond count leaves a negative remainder here. Time is raised to 0 and Date to
  // 1, the lowest values this function returns.
  if (r.Time < 0) r.Time = 0;
  if (r.Date < 1) r.Date = 1;
  return r;
}

void TimeStampToNative(TFieldType AType, const TTimeStamp& AValue, void* ANative) {
  if (AType == ftDate) {
    std::memcpy(ANative, &AValue.Date, 4);
  } else if (AType == ftTime) {
    std::memcpy(ANative, &AValue.Time, 4);
  } else {
    // The product is taken in double because the milliseconds of an ordinary date do not fit 32
    // bits.
    double ms = static_cast<double>(AValue.Date) * MSecsPerDay + AValue.Time;
    std::memcpy(ANative, &ms, 8);
  }
}

// ---------------------------------------------------------------------------
// Field definitions

TFieldDef::TFieldDef(TFieldDefs* AOwner, const String& AName, TFieldType ADataType, Integer ASize, bool ARequired,
                     Integer AFieldNo)
    : fOwner(AOwner), fName(AName), fDataType(ADataType), fSize(ASize), fRequired(ARequired), fFieldNo(AFieldNo) {}

Integer TFieldDef::Index() const {
  for (Integer i = 0; i < fOwner->Count(); ++i)
    if (fOwner->Items(i) == this) return i;
  return -1;
}

// Names are compared without regard to case, as Find goes through AnsiSameText. The new definition
// is numbered from the count before it is added, so numbers start at 1. The list owns the
// definition, and the returned pointer stays valid while the list grows because only the owning
// pointers are moved.
TFieldDef* TFieldDefs::Add(const String& AName, TFieldType ADataType, Integer ASize, bool ARequired) {
  if (AName.empty()) DatabaseError(DBConsts::SFieldNameMissing, fDataSet);
  if (Find(AName)) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {AName}, fDataSet);
  fItems.push_back(std::make_unique<TFieldDef>(this, AName, ADataType, ASize, ARequired, Count() + 1));
  return fItems.back().get();
}

TFieldDef* TFieldDefs::Find(const String& AName) const {
  Integer i = IndexOf(AName);
  return i < 0 ? nullptr : Items(i);
}

Integer TFieldDefs::IndexOf(const String& AName) const {
  for (Integer i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), AName)) return i;
  return -1;
}

void TFieldDefs::Assign(const TFieldDefs& ASource) {
  // Assigning a list to itself would otherwise clear the source before it is read.
  if (&ASource == this) return;
  Clear();
  for (const auto& d : ASource.fItems) Add(d->Name(), d->DataType(), d->Size(), d->Required());
}

// Builds the field in an owning pointer, so an error on the way frees it. With a dataset the field
// joins its list, and TFields::Clear frees it later; with a null ADataSet it belongs to the
// caller.
TField* TFieldDef::CreateField(TDataSet* ADataSet) {
  TOwnedPtr<TField> f(CreateDefaultField(fDataType));
  if (!f) DatabaseErrorFmt(DBConsts::SUnknownFieldType, {fName}, ADataSet);
  f->fFieldName = fName;
  // A size of 0 keeps the size the field class starts with, except for blobs, which take the
  // definition's size even when it is 0.
  if (fSize > 0 || f->IsBlob()) f->fSize = fSize;
  f->fRequired = fRequired;
  if (ADataSet) {
    if (ADataSet->FindField(fName)) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {fName}, ADataSet);
    ADataSet->fFields.Add(f.get());
  }
  return f.release();
}

void TFieldDefs::Update() {
  if (fDataSet) fDataSet->InternalInitFieldDefs();
  // Set after the descendant has filled the definitions, so an exception there leaves the list
  // marked as not updated.
  fUpdated = true;
}

// ---------------------------------------------------------------------------
// TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
  // The field leaves its parent and its dataset's list first, so neither keeps a pointer to it.
  if (fParentField) SetParentField(nullptr);
  if (fDataSet) fDataSet->fFields.Remove(this);
}

// Moves the field between datasets. Both must be closed and the name must be free in the new one;
// these checks come before the first change, so a refusal leaves the field where it was.
void TField::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == fDataSet) return;
  if (fDataSet) fDataSet->CheckInactive();
  if (ADataSet) {
    ADataSet->CheckInactive();
    if (ADataSet->FindField(FullName())) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {DisplayName()}, ADataSet);
  }
  if (fDataSet) fDataSet->fFields.Remove(this);
  if (ADataSet) ADataSet->fFields.Add(this);
}

void TField::SetFieldName(const String& AValue) {
  if (fDataSet) {
    fDataSet->CheckInactive();
    // The parents' part of the full name stays.
    const String own = FullName();
    // If FullName reads "Addr.City" and the field's own name is "City", the first five characters
    // are kept, and the new name "Town" is checked as "Addr.Town".
    const String full = own.substr(0, own.size() - fFieldName.size()) + AValue;
    TField* other = fDataSet->FindField(full);
    if (other && other != this) DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {full}, fDataSet);
  }
  fFieldName = AValue;
}

void TField::SetFieldKind(TFieldKind AValue) {
  if (fDataSet) fDataSet->CheckInactive();
  fFieldKind = AValue;
}

void TField::SetSize(Integer AValue) {
  if (fDataSet) fDataSet->CheckInactive();
  fSize = AValue;
}

Integer TField::Index() const { return fDataSet ? fDataSet->fFields.IndexOf(this) : -1; }

void TField::SetIndex(Integer AValue) {
  if (!fDataSet) return;
  const Integer old = Index();
  // Move clamps the index and may leave the field in place, so the position is compared afterwards
  // and the layout event goes out only for a real move. Unlike the other setters, this one works
  // on an open dataset.
  fDataSet->fFields.Move(this, AValue);
  if (Index() != old && fDataSet->Active()) fDataSet->DataEvent(deLayoutChange, 0);
}

Integer TField::GetDataSize() const { return 0; }

// Returns false for a null value. While a validation runs, the value comes from the buffer under
// test, and a null fValidateBuffer stands for a null value. A null ABuffer copies nothing there
// and just asks whether there is a value.
bool TField::GetData(void* ABuffer) {
  if (!fDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  if (fValidating) {
    if (!fValidateBuffer) return false;
    if (ABuffer) std::memcpy(ABuffer, fValidateBuffer, static_cast<size_t>(GetDataSize()));
    return true;
  }
  return fDataSet->GetFieldData(this, ABuffer);
}

void TField::SetData(const void* ABuffer) {
  if (!fDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
  fDataSet->SetFieldData(this, ABuffer);
}

void TField::Validate(const void* ABuffer) {
  if (!OnValidate) return;
  // The handler reads the value being validated, not the one in the record.
  TValueScope validating(fValidating, true);
  TValueScope validateBuffer(fValidateBuffer, ABuffer);
  OnValidate(this);
}

void TField::CloseBlobOfDataSet() {
  if (fDataSet) fDataSet->CloseBlob(this);
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

void TField::FocusControl() {
  if (!fDataSet) return;
  TField* field = this;
  // The event carries the address of this local pointer, valid only during the call. Links receive
  // it as a TField**, so one link can change what the next one sees.
  fDataSet->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(&field));
}

// Looks up the current key values in the other dataset. FieldValues gives a plain value for one
// key field and an array for several. If the lookup dataset is missing or closed, the field keeps
// what it had, which during CalculateFields is the cleared value.
void TField::CalcLookupValue() {
  if (fLookupDataSet && fLookupDataSet->Active())
    SetAsVariant(fLookupDataSet->Lookup(LookupKeyFields, fDataSet->FieldValues(KeyFields), LookupResultField));
}

void TField::AccessError(const String& ATypeName) {
  DatabaseErrorFmt(DBConsts::SFieldAccessError, {DisplayName(), ATypeName});
}

// The base accessors refuse with an error naming the field and the type asked for. A field class
// overrides those it can serve.
String TField::GetAsString() { AccessError(u"String"); }
void TField::SetAsStringValue(const String&) { AccessError(u"String"); }
Integer TField::GetAsInteger() { AccessError(u"Integer"); }
void TField::SetAsIntegerValue(Integer) { AccessError(u"Integer"); }
void TField::SetAsLargeIntValue(Int64) { AccessError(u"LargeInt"); }
double TField::GetAsFloat() { AccessError(u"Float"); }
void TField::SetAsFloatValue(double) { AccessError(u"Float"); }
TDateTime TField::GetAsDateTime() { AccessError(u"DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError(u"DateTime"); }
bool TField::GetAsBoolean() { AccessError(u"Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError(u"Boolean"); }
TBytes TField::GetAsBytes() { AccessError(u"Bytes"); }
void TField::SetAsBytesValue(const TBytes&) { AccessError(u"Bytes"); }
Variant TField::GetAsVariant() { AccessError(u"Variant"); }
void TField::SetVarValue(const Variant&) { AccessError(u"Variant"); }

Variant TField::AsVariant() {
  if (IsNull()) return Variant::Null();
  return GetAsVariant();
}

// Null and Empty both clear the field here. SetFieldValues differs: it skips Empty before it gets
// this far.
void TField::SetAsVariant(const Variant& AValue) {
  if (AValue.IsNull() || AValue.IsEmpty())
    Clear();
  else
    SetVarValue(AValue);
}

// A handler replaces the field's own formatting entirely. The flag true asks for the text to show;
// Text passes false through the same path.
String TField::DisplayText() {
  String text;
  if (OnGetText)
    OnGetText(this, text, true);
  else
    GetText(text, true);
  return text;
}

String TField::Text() {
  String text;
  if (OnGetText)
    OnGetText(this, text, false);
  else
    GetText(text, false);
  return text;
}

void TField::SetText(const String& AValue) {
  if (OnSetText)
    OnSetText(this, AValue);
  else
    SetAsStringValue(AValue);
}

// ---------------------------------------------------------------------------
// TFields

TField* TFields::Fields(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) DatabaseError(DBConsts::SFieldIndexError, fDataSet);
  return fList[static_cast<size_t>(AIndex)];
}

TField* TFields::FindField(const String& AName) const {
  // A field of the top level is its own name: no full name is built for it.
  for (TField* f : fList) {
    if (f->ParentField() ? AnsiSameText(f->FullName(), AName) : AnsiSameText(f->FieldName(), AName)) return f;
  }
  return nullptr;
}

TField* TFields::FieldByName(const String& AName) const {
  TField* f = FindField(AName);
  if (!f) DatabaseErrorFmt(DBConsts::SFieldNotFound, {AName}, fDataSet);
  return f;
}

Integer TFields::IndexOf(const TField* AField) const {
  auto it = std::find(fList.begin(), fList.end(), AField);
  return it == fList.end() ? -1 : static_cast<Integer>(it - fList.begin());
}

// Length of the block made of the field at AIndex and the fields under it. It counts neighbours
// and stops at the first field that is no part of it, so it relies on child fields standing
// directly after their parent.
Integer TFields::RunLength(Integer AIndex) const {
  Integer end = AIndex + 1;
  while (end < Count() && fList[static_cast<size_t>(end)]->IsPartOf(fList[static_cast<size_t>(AIndex)])) ++end;
  return end - AIndex;
}

void TFields::Move(TField* AField, Integer AIndex) {
  const Integer from = IndexOf(AField);
  if (from < 0) return;
  // The field was found, so the list holds at least one entry and the bounds of the clamp are in
  // order.
  const Integer to = std::clamp<Integer>(AIndex, 0, Count() - 1);
  // An object field moves with the fields under it, and goes past the whole of an object
  // field it moves over to the right, so that child fields stay after their parents.
  const Integer length = RunLength(from);
  // A target inside the moving block itself would change nothing.
  if (to >= from && to < from + length) return;
  Integer at = to;
  // The block is erased before it is inserted, so its own length is taken off. Moving a single
  // field from 0 to 1, where an object field with two children stands, gives 1 + 3 - 1 = 3, just
  // behind the last child.
  if (to > from) at = to + RunLength(to) - length;
  std::vector<TField*> run(fList.begin() + from, fList.begin() + from + length);
  fList.erase(fList.begin() + from, fList.begin() + from + length);
  fList.insert(fList.begin() + at, run.begin(), run.end());
}

// Does not look for duplicate names; CreateField and SetDataSet do that before they call it.
void TFields::Add(TField* AField) {
  fList.push_back(AField);
  AField->fDataSet = fDataSet;
}

// Detaches the field without freeing it.
void TFields::Remove(TField* AField) {
  auto it = std::find(fList.begin(), fList.end(), AField);
  if (it != fList.end()) fList.erase(it);
  AField->fDataSet = nullptr;
}

// Frees the fields from the end, so children go before the parents they follow. The list entry and
// fDataSet are cleared first; otherwise the field's destructor would call back into Remove.
void TFields::Clear() {
  while (!fList.empty()) {
    TField* f = fList.back();
    fList.pop_back();
    f->fDataSet = nullptr;
    TObject::Free(f);
  }
}

// ---------------------------------------------------------------------------
// TDataSet: opening and closing

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), fFields(this), fFieldDefs(this) {}

// Closes the dataset while the descendant is still whole, since closing calls its virtual
// operations. fDestroying is set first, so SetActive skips the close events and drops a pending
// change without Cancel.
void TDataSet::BeforeDestruction() {
  fDestroying = true;
  if (Active() || fState == dsOpening) {
    try {
      SetActive(false);
    } catch (...) {
      ReportUnraisedFailure(u"Closing a dataset that is freed", std::current_exception());
      // A listener that refused to hear of the close stopped it before the cursor was
      // closed: the dataset goes all the same, so its cursor is closed here.
      if (!fBuffers.empty()) {
        try {
          CloseCursor();
        } catch (...) {
          ReportUnraisedFailure(u"Closing a dataset that is freed", std::current_exception());
        }
      }
    }
  }
  TComponent::BeforeDestruction();
}

TDataSet::~TDataSet() {
  // With this set, sources that detach below do not make RemoveDataSource resize the ring, which
  // would call buffer operations of a descendant that is already gone.
  fDestroying = true;
  // A dataset deleted without BeforeDestruction cannot reach its descendant's cursor
  // operations any more; its buffers are the descendant's and stay unreleased.
  if (!fBuffers.empty())
    ReportUnraisedFailure(
        u"Deleting a dataset",
        std::make_exception_ptr(EInvalidOperation(u"An open dataset must be freed with TObject::Free")));
  while (!fDataSources.empty()) fDataSources.back()->SetDataSet(nullptr);
  fFields.Clear();
}

// Opens or closes the dataset; asking for the state it already has does nothing unless an opening
// is under way. A failed open is cleaned up and its exception passed on.
void TDataSet::SetActive(bool AValue) {
  if (Active() == AValue && fState != dsOpening) return;
  if (AValue) {
    DoBeforeOpen();
    try {
      OpenCursor(false);
    } catch (...) {
      if (fState != dsOpening) {
        try {
          // If InternalOpen failed, fInternalOpenComplete is still false, so this call takes its
          // closing branch: state inactive, cursor closed.
          OpenCursorComplete();
        } catch (...) {
          // The failure of the opening itself is the one passed on.
        }
      }
      throw;
    }
    // An opening left in dsOpening is not finished here. A later OpenCursorComplete runs
    // DoInternalOpen and settles the state.
    if (fState != dsOpening) OpenCursorComplete();
  } else {
    if (!fDestroying) DoBeforeClose();
    // A pending change is cancelled with its events; a dataset being freed drops it.
    if ((fState == dsEdit || fState == dsInsert) && !fDestroying) Cancel();
    // The state changes before the buffers go, so links that are told of it become inactive while
    // the record they showed still exists.
    SetState(dsInactive);
    CloseCursor();
    if (!fDestroying) DoAfterClose();
  }
}

void TDataSet::OpenCursor(bool AInfoQuery) {
  if (AInfoQuery)
    InternalInitFieldDefs();
  else if (fState != dsOpening)
    DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  // Noted before InternalOpen, which may create fields of its own and so hide that none were
  // there.
  fDefaultFields = fFields.Count() == 0;
  InternalOpen();
  fInternalOpenComplete = true;
  // Needs the open cursor, as UpdateBufferCount returns without one. It allocates the ring and
  // reads the first records into it.
  UpdateBufferCount();
  // Reading the first record cleared fBOF in ActivateBuffers, so it is set again here.
  fBOF = true;
}

// Ends an opening. It runs InternalOpen if that was put off, then goes to dsBrowse, or back to
// dsInactive when the open did not complete. After-scroll is sent only when there is a record to
// stand on.
void TDataSet::OpenCursorComplete() {
  try {
    if (fState == dsOpening) DoInternalOpen();
  } catch (...) {
    SetState(dsInactive);
    CloseCursor();
    throw;
  }
  if (fInternalOpenComplete) {
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    SetState(dsInactive);
    CloseCursor();
  }
}

// The buffers go back through FreeRecordBuffer before InternalClose, while the cursor is still
// there.
void TDataSet::CloseCursor() {
  fInternalOpenComplete = false;
  FreeFieldBuffers();
  ClearBuffers();
  SetBufListSize(0);
  InternalClose();
  // Zero makes the next open pass the equality test in SetBufferCount, which otherwise would
  // return without allocating a ring of the same size.
  fBufferCount = 0;
  fDefaultFields = false;
}

void TDataSet::CheckActive() const {
  if (fState == dsInactive) DatabaseError(DBConsts::SDataSetClosed, this);
}

void TDataSet::SetObjectView(bool AValue) {
  CheckInactive();
  fObjectView = AValue;
}

void TDataSet::CheckInactive() const {
  if (fState != dsInactive) DatabaseError(DBConsts::SDataSetOpen, this);
}

void TDataSet::CheckCanModify() {
  if (!GetCanModify()) DatabaseError(DBConsts::SDataSetReadOnly, this);
}

// Brings the dataset to rest before a move or a new edit. A changed record is posted; an edited or
// inserted record that nobody changed is cancelled, so an untouched new record disappears.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (fState) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      // Tested after UpdateRecord, because links write their pending input into the fields there
      // and that can set fModified.
      if (fModified)
        Post();
      else
        Cancel();
      break;
    case dsSetKey: Post(); break;
    default: break;
  }
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  // Puts the cursor on the active record, so the refresh and the Resync after it work around the
  // row the user sees.
  UpdateCursorPos();
  InternalRefresh();
  if (Active()) Resync(0);
  DoAfterRefresh();
}

void TDataSet::SetState(TDataSetState AValue) {
  if (fState == AValue) return;
  fState = AValue;
  // Each change of state starts unmodified. It is cleared before the event so that listeners find
  // the new state complete.
  fModified = false;
  DataEvent(deUpdateState, 0);
}

// ---------------------------------------------------------------------------
// Fields

TField* TDataSet::FieldByName(const String& AName) const { return fFields.FieldByName(AName); }

// Appends to AList without clearing it. "Id; Name;" gives two fields: blanks around a name are
// trimmed and empty parts skipped. An unknown name raises an error.
void TDataSet::GetFieldList(std::vector<TField*>& AList, const String& AFieldNames) const {
  size_t pos = 0;
  while (pos <= AFieldNames.size()) {
    size_t end = AFieldNames.find(u';', pos);
    if (end == String::npos) end = AFieldNames.size();
    String name = Trim(StringView(AFieldNames).substr(pos, end - pos));
    if (!name.empty()) AList.push_back(FieldByName(name));
    pos = end + 1;
  }
}

// One name gives the bare value, several give an array starting at 0, and no name gives an array
// without elements.
Variant TDataSet::FieldValues(const String& AFieldNames) {
  std::vector<TField*> list;
  GetFieldList(list, AFieldNames);
  if (list.size() == 1) return list[0]->AsVariant();
  std::vector<Variant> values;
  for (TField* f : list) values.push_back(f->AsVariant());
  return VarArrayOf(values);
}

void TDataSet::CreateFields() {
  for (Integer i = 0; i < fFieldDefs.Count(); ++i) fFieldDefs.Items(i)->CreateField(this);
}

void TDataSet::DestroyFields() { fFields.Clear(); }

void TDataSet::InitFieldDefsFromFields() {
  // Existing definitions win. Otherwise they are derived from the fields, leaving out calculated
  // and lookup fields, whose values are not read from the cursor. Full names are used because
  // BindFields searches by them.
  if (fFieldDefs.Count() != 0) return;
  for (TField* f : fFields)
    if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)
      fFieldDefs.Add(f->FullName(), f->DataType(), f->Size(), f->Required());
}

// Ties the fields to the record layout on opening, or releases them when ABinding is false. The
// counters restart at zero either way, so the offsets depend on this one pass over the list.
void TDataSet::BindFields(bool ABinding) {
  fCalcFieldsSize = 0;
  fBlobFieldCount = 0;
  fInternalCalcFields = false;
  for (TField* f : fFields) {
    if (!ABinding) {
      f->Bind(false);
      f->fFieldNo = 0;
      continue;
    }
    if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) {
      f->fFieldNo = -1;
      // Calculated and lookup fields lie one after another in their own area, each taking its data
      // size plus one byte. Data sizes 4 and 8 give offsets 0 and 5 and a total of 14.
      f->fOffset = fCalcFieldsSize;
      fCalcFieldsSize += f->GetDataSize() + 1;
    } else {
      TFieldDef* def = fFieldDefs.Find(f->FullName());
      if (!def) DatabaseErrorFmt(DBConsts::SFieldNotFound, {f->DisplayName()}, this);
      // The types must be equal, except that ftString and ftFixedChar may stand for each other.
      if (def->DataType() != f->DataType() && !(f->DataType() == ftFixedChar && def->DataType() == ftString) &&
          !(f->DataType() == ftString && def->DataType() == ftFixedChar))
        DatabaseErrorFmt(DBConsts::SFieldTypeMismatch,
                         {f->DisplayName(), FieldTypeName(f->DataType()), FieldTypeName(def->DataType())}, this);
      f->fFieldNo = def->FieldNo();
      if (f->FieldKind() == fkInternalCalc) fInternalCalcFields = true;
      if (f->IsBlob()) {
        f->fSize = def->Size();
        // For a blob the offset is its ordinal among the blob fields, 0, 1, 2 and so on, not a
        // byte position.
        f->fOffset = fBlobFieldCount++;
      }
    }
    f->Bind(true);
  }
}

void TDataSet::GetCalcFields(TRecordBuffer ABuffer) {
  if (fCalcFieldsSize <= 0 && !fInternalCalcFields) return;
  // The state is swapped directly and not through SetState, so no listener is told and fModified
  // survives.
  TValueScope calcState(fState, dsCalcFields);
  CalculateFields(ABuffer);
}

void TDataSet::CalculateFields(TRecordBuffer ABuffer) {
  fCalcBuffer = ABuffer;
  if (fState != dsInternalCalc) {
    // Old results are cleared first, then lookups are filled, so the OnCalcFields handler can
    // already read them. In dsInternalCalc neither step runs.
    ClearCalcFields(ABuffer);
    for (TField* f : fFields)
      if (f->FieldKind() == fkLookup) f->CalcLookupValue();
  }
  DoOnCalcFields();
}

void TDataSet::RefreshCalcFields() {
  if (Active() && fRecordCount > 0) GetCalcFields(ActiveBuffer());
}

void TDataSet::UpdateCalcFields() {
  if (fState == dsSetKey) return;
  if (fCalcFieldsSize > 0 && fAutoCalcFields) GetCalcFields(ActiveBuffer());
}

void TDataSet::FreeFieldBuffers() {
  for (TField* f : fFields) f->FreeBuffers();
}

void TDataSet::CheckRequiredFields() {
  for (TField* f : fFields)
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
      f->FocusControl();
      DatabaseErrorFmt(DBConsts::SFieldRequired, {f->DisplayName()}, this);
    }
}

void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::InitRecord(TRecordBuffer ABuffer) {
  InternalInitRecord(ABuffer);
  ClearCalcFields(ABuffer);
  // Insert into an empty dataset and Append replace this flag with bfBOF or bfEOF afterwards.
  SetBookmarkFlag(ABuffer, bfInserted);
}

// ---------------------------------------------------------------------------
// The buffer ring

void TDataSet::SetBufListSize(Integer AValue) {
  // One buffer more than asked for is kept. The spare, at index fRecordCount, receives the next
  // record read, so a failed read does not harm a visible one. Zero releases the whole ring.
  size_t want = AValue > 0 ? static_cast<size_t>(AValue) + 1 : 0;
  while (fBuffers.size() > want) {
    TRecordBuffer b = fBuffers.back();
    fBuffers.pop_back();
    FreeRecordBuffer(b);
  }
  while (fBuffers.size() < want) fBuffers.push_back(AllocRecordBuffer());
}

void TDataSet::SetBufferCount(Integer AValue) {
  constexpr Integer MaxBufferCount = 1024;
  AValue = std::clamp(AValue, 1, MaxBufferCount);
  if (AValue == fBufferCount) return;
  if (fBufferCount > AValue && fRecordCount > 0) {
    // Keep the active record inside the smaller ring.
    Integer delta = std::max(0, fActiveRecord - AValue + 1);
    for (Integer i = 0; i < AValue; ++i) MoveBuffer(i + delta, i);
    fActiveRecord -= delta;
    if (fCurrentRecord != -1) fCurrentRecord -= delta;
    if (fRecordCount > AValue) fRecordCount = AValue;
    for (TDataSource* ds : fDataSources)
      for (TDataLink* link : ds->fDataLinks) link->fFirstRecord = std::max(0, link->fFirstRecord - delta);
  }
  // The temporary buffer after the last one must stay the one at fRecordCount.
  SetBufListSize(AValue);
  fBufferCount = AValue;
  // A larger ring fills up with following records first and then with preceding ones. Those push
  // the rows already present down, so the first row of each link moves by the same number.
  GetNextRecords();
  Integer prior = GetPriorRecords();
  for (TDataSource* ds : fDataSources)
    for (TDataLink* link : ds->fDataLinks) link->fFirstRecord += prior;
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  // A dataset without links still needs one row. Sources and links call this whenever they come,
  // go or change their number of rows.
  Integer count = 1;
  for (TDataSource* ds : fDataSources)
    for (TDataLink* link : ds->fDataLinks) count = std::max(count, link->fBufferCount);
  SetBufferCount(count);
}

// Rotates the buffer pointers between the two positions; record contents stay where they are. With
// [a, b, c, d], moving 0 to 3 gives [b, c, d, a] and moving 3 to 0 gives [d, a, b, c].
void TDataSet::MoveBuffer(Integer ACurIndex, Integer ANewIndex) {
  if (ACurIndex == ANewIndex) return;
  TRecordBuffer b = fBuffers[static_cast<size_t>(ACurIndex)];
  if (ACurIndex < ANewIndex)
    std::move(fBuffers.begin() + ACurIndex + 1, fBuffers.begin() + ANewIndex + 1, fBuffers.begin() + ACurIndex);
  else
    std::move_backward(fBuffers.begin() + ANewIndex, fBuffers.begin() + ACurIndex, fBuffers.begin() + ACurIndex + 1);
  fBuffers[static_cast<size_t>(ANewIndex)] = b;
}

void TDataSet::ClearBuffers() {
  fRecordCount = 0;
  fActiveRecord = 0;
  // -1 means that no buffer is known to match the cursor, so the next SetCurrentRecord positions
  // it anew. Both end flags true mark an empty ring.
  fCurrentRecord = -1;
  fBOF = true;
  fEOF = true;
}

void TDataSet::ActivateBuffers() {
  fRecordCount = 1;
  fActiveRecord = 0;
  fCurrentRecord = 0;
  fBOF = false;
  fEOF = false;
}

// Moves the descendant's cursor to the record in the buffer, unless it is there already. A row
// flagged bfBOF or bfEOF has no record of its own, so the cursor goes to that end of the data.
void TDataSet::SetCurrentRecord(Integer AIndex) {
  if (fCurrentRecord == AIndex) return;
  TRecordBuffer b = fBuffers[static_cast<size_t>(AIndex)];
  switch (GetBookmarkFlag(b)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(b); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
  }
  fCurrentRecord = AIndex;
}

void TDataSet::UpdateCursorPos() {
  if (fRecordCount > 0) SetCurrentRecord(fActiveRecord);
}

// Reads the record after the last one in the ring into the spare buffer. A failed read leaves the
// ring as it was.
bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (fRecordCount > 0) {
    SetCurrentRecord(fRecordCount - 1);
    // In this case of an insert the cursor stands on a record that still has to be shown below the
    // new row. gmCurrent reads it; gmNext would step past it.
    if (fState == dsInsert && fCurrentRecord == fActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  bool ok = GetRecord(fBuffers[static_cast<size_t>(fRecordCount)], mode, true) == grOK;
  if (ok) {
    // With room left the spare just becomes the last row. In a full ring the first row becomes the
    // new spare and the others slide up: [1, 2, 3] plus 4 gives [2, 3, 4]. fActiveRecord is not
    // changed, so the same index then means the following record.
    if (fRecordCount == 0)
      ActivateBuffers();
    else if (fRecordCount < fBufferCount)
      ++fRecordCount;
    else
      MoveBuffer(0, fRecordCount);
    fCurrentRecord = fRecordCount - 1;
  } else {
    CursorPosChanged();
  }
  return ok;
}

bool TDataSet::GetPriorRecord() {
  if (fRecordCount > 0) SetCurrentRecord(0);
  bool ok = GetRecord(fBuffers[static_cast<size_t>(fRecordCount)], gmPrior, true) == grOK;
  if (ok) {
    if (fRecordCount == 0) {
      ActivateBuffers();
    } else {
      // The spare goes to the front. With room left, count and active index both grow, so the
      // active record stays the same; in a full ring the last row drops out as the new spare and
      // the active index means the preceding record.
      MoveBuffer(fRecordCount, 0);
      if (fRecordCount < fBufferCount) {
        ++fRecordCount;
        ++fActiveRecord;
      }
    }
    fCurrentRecord = 0;
  } else {
    CursorPosChanged();
  }
  return ok;
}

Integer TDataSet::GetNextRecords() {
  Integer n = 0;
  while (fRecordCount < fBufferCount && GetNextRecord()) ++n;
  return n;
}

Integer TDataSet::GetPriorRecords() {
  Integer n = 0;
  while (fRecordCount < fBufferCount && GetPriorRecord()) ++n;
  return n;
}

// Rebuilds the ring around the cursor. rmExact insists on the record at the cursor and raises an
// error if it is gone. Otherwise the next record and then the prior one may take its place, as
// after a delete, and if none is found the ring is left empty.
void TDataSet::Resync(TResyncMode AMode) {
  TRecordBuffer temp = fBuffers[static_cast<size_t>(fRecordCount)];
  if (AMode & rmExact) {
    CursorPosChanged();
    if (GetRecord(temp, gmCurrent, true) != grOK) DatabaseError(DBConsts::SRecordNotFound, this);
  } else if (GetRecord(temp, gmCurrent, false) != grOK && GetRecord(temp, gmNext, false) != grOK &&
             GetRecord(temp, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // The number of rows wanted above the record: half the ring for rmCenter, so 4 for a ring of 10,
  // or else the old active index, so that the row does not jump.
  Integer count = (AMode & rmCenter) ? (fBufferCount - 1) / 2 : fActiveRecord;
  // Must come before ActivateBuffers, which sets fRecordCount to 1 and would lose the position of
  // the spare.
  MoveBuffer(fRecordCount, 0);
  ActivateBuffers();
  while (count > 0 && GetPriorRecord()) --count;
  // Rows below are filled first. If the data ends early, prior records fill what is left.
  GetNextRecords();
  GetPriorRecords();
  DataEvent(deDataSetChange, 0);
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    fBOF = true;
    throw;
  }
  // ActivateBuffers has cleared the flag on the first record read, so it is set again. fEOF stays
  // true if no record came.
  fBOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    fEOF = true;
    throw;
  }
  fEOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// Before-scroll comes always; the move, its scroll event and after-scroll only when
// there is room to move in that direction.
Integer TDataSet::MoveBy(Integer ADistance) {
  CheckBrowseMode();
  // The result is the distance really moved, with its sign, and is smaller than asked for when an
  // end is met. scrollCount is something else: how far the rows slid inside the ring.
  Integer result = 0;
  DoBeforeScroll();
  if (!((ADistance > 0 && !fEOF) || (ADistance < 0 && !fBOF))) return 0;
  fBOF = false;
  fEOF = false;
  Integer scrollCount = 0;
  while (ADistance > 0) {
    if (fActiveRecord < fRecordCount - 1) {
      ++fActiveRecord;
    } else {
      // Rows slide only when the ring is already full; otherwise the new record is added and the
      // active index moves to it. In a full ring of 3 with row 2 active, MoveBy(2) reads twice,
      // leaves the index at 2 and sends a scrollCount of -2.
      Integer shift = fRecordCount < fBufferCount ? 0 : 1;
      if (!GetNextRecord()) {
        // Arriving on the last record does not set fEOF; a further step that finds nothing does.
        fEOF = true;
        break;
      }
      scrollCount -= shift;
      if (fActiveRecord < fRecordCount - 1) ++fActiveRecord;
    }
    --ADistance;
    ++result;
  }
  while (ADistance < 0) {
    if (fActiveRecord > 0) {
      --fActiveRecord;
    } else {
      Integer shift = fRecordCount < fBufferCount ? 0 : 1;
      if (!GetPriorRecord()) {
        fBOF = true;
        break;
      }
      scrollCount += shift;
      if (fActiveRecord > 0) --fActiveRecord;
    }
    ++ADistance;
    --result;
  }
  DataEvent(deDataSetScroll, scrollCount);
  DoAfterScroll();
  return result;
}

// ---------------------------------------------------------------------------
// Bookmarks

bool TDataSet::BookmarkAvailable() {
  return (fState == dsBrowse || fState == dsEdit || fState == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
  TBookmark b;
  if (BookmarkAvailable()) {
    b.resize(static_cast<size_t>(fBookmarkSize));
    GetBookmarkData(ActiveBuffer(), b);
  }
  return b;
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark) {
  if (ABookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(ABookmark);
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

// ---------------------------------------------------------------------------
// Editing

void TDataSet::CheckOperation(void (TDataSet::*AOperation)(), const TDataSetErrorEvent& AErrorEvent) {
  for (;;) {
    try {
      // Repeated for each attempt, since the failed operation or the handler may have moved the
      // cursor.
      UpdateCursorPos();
      (this->*AOperation)();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      // Without a handler the action stays daFail and the original exception goes on. daAbort
      // turns it into EAbort, and daRetry runs the loop again. Exceptions other than
      // EDatabaseError do not reach the handler.
      if (AErrorEvent) AErrorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort(u"Operation aborted");
      // daRetry: once more
    }
  }
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // A new-record handler that raises takes the insert back: Resync rebuilds the ring from the
    // cursor, and the new row is gone.
    UpdateCursorPos();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync(0);
    throw;
  }
  // Defaults set by the new-record handler do not count as a change, so CheckBrowseMode can still
  // drop the untouched record.
  fModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Taken before the ring changes. The new row gets the bookmark of the record it is inserted in
  // front of, which gives it a place in the data.
  TBookmark oldCurrent = GetBookmark();
  // The spare becomes the new row and pushes the others down. In a full ring [a, b, c] with b
  // active the result is [a, new, b], and c becomes the spare.
  MoveBuffer(fRecordCount, fActiveRecord);
  TRecordBuffer b = ActiveBuffer();
  InitRecord(b);
  if (fRecordCount == 0)
    SetBookmarkFlag(b, bfBOF);
  else
    SetBookmarkData(b, oldCurrent);
  if (fRecordCount < fBufferCount) ++fRecordCount;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer b = fBuffers[0];
  InitRecord(b);
  // The flag makes SetCurrentRecord call InternalLast, so GetPriorRecords below fills the rows
  // above with the last records of the data.
  SetBookmarkFlag(b, bfEOF);
  fRecordCount = 1;
  fBOF = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Edit() {
  if (fState == dsEdit || fState == dsInsert) return;
  // There is no record to edit in an empty dataset, so editing starts a new one.
  if (fRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  // Runs before the state changes, so a refused edit leaves the dataset browsing.
  CheckOperation(&TDataSet::DoInternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::UpdateRecord() {
  if (!IsEditMode(fState)) DatabaseError(DBConsts::SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Post() {
  // The links write their input into the fields first, so the before-post handler and the
  // required-field check see the final values.
  UpdateRecord();
  if (fState != dsEdit && fState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  // If this raises, the state is still dsEdit or dsInsert and the values stay, so the user can
  // correct them and post again.
  CheckOperation(&TDataSet::DoInternalPost, OnPostError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync(0);
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (fState != dsEdit && fState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  UpdateCursorPos();
  // A row being inserted exists only in the ring, and the Resync below removes it; an edit has to
  // be undone by the descendant.
  if (fState == dsEdit) InternalCancel();
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync(0);
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  if (fState == dsInsert || fState == dsSetKey) {
    Cancel();
    return;
  }
  if (fRecordCount == 0) DatabaseError(DBConsts::SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::DoInternalDelete, OnDeleteError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  // The deleted record can no longer be read, so the next one takes its row, or the prior one if
  // it was the last.
  Resync(0);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::SetFieldValues(const std::vector<Variant>& AValues) {
  // Values go to the fields by position. Surplus values are ignored, and fields beyond the last
  // value are left alone.
  for (size_t i = 0; i < AValues.size() && i < static_cast<size_t>(fFields.Count()); ++i) {
    if (AValues[i].IsEmpty()) continue;  // Empty leaves the field as it is
    fFields[static_cast<Integer>(i)]->SetAsVariant(AValues[i]);
  }
}

void TDataSet::InsertRecord(const std::vector<Variant>& AValues) {
  Insert();
  try {
    SetFieldValues(AValues);
    Post();
  } catch (...) {
    // Leaves no half-filled record behind. If the failure came after the post was done, the state
    // is dsBrowse and Cancel does nothing.
    Cancel();
    throw;
  }
}

void TDataSet::AppendRecord(const std::vector<Variant>& AValues) {
  Append();
  try {
    SetFieldValues(AValues);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Events to data sources

void TDataSet::DisableControls() {
  // Calls nest, and the outermost one records the state to compare with when EnableControls brings
  // the count back to zero.
  if (fDisableCount == 0) {
    fDisableState = fState;
    fEnableEvent = deDataSetChange;
  }
  ++fDisableCount;
}

void TDataSet::EnableControls() {
  if (fDisableCount == 0) return;
  if (--fDisableCount != 0) return;
  // What was missed is made up for by at most two events: the state if it differs, then one change
  // event if the dataset was open before and is open now.
  if (fDisableState != fState) DataEvent(deUpdateState, 0);
  if (fDisableState != dsInactive && fState != dsInactive) DataEvent(fEnableEvent, 0);
}

bool TDataSet::IsLinkedTo(TDataSource* ADataSource) {
  // A chain longer than the number of datasets can only be a cycle; stop there too.
  for (int guard = 0; ADataSource && guard < 10000; ++guard) {
    TDataSet* ds = ADataSource->DataSet();
    if (!ds) break;
    if (ds == this) return true;
    ADataSource = ds->DataSource();
  }
  return false;
}

void TDataSet::DataEvent(TDataEvent AEvent, NativeInt AInfo) {
  bool notify = !(ControlsDisabled() || fState == dsBlockRead);
  TField* changed = nullptr;
  switch (AEvent) {
    case deFieldChange:
      changed = reinterpret_cast<TField*>(AInfo);
      // Calculated and lookup fields do not mark the record as modified, because their values are
      // derived.
      if (changed->FieldKind() == fkData || changed->FieldKind() == fkInternalCalc) fModified = true;
      // Done before the listeners are told, so they find calculated values that match the change.
      UpdateCalcFields();
      break;
    case dePropertyChange: fFieldDefs.SetUpdated(false); break;
    default: break;
  }
  if (notify) {
    if (!fDataSources.empty()) NotifyDataSources(AEvent, AInfo);
  } else if ((AEvent == deUpdateState && fState == dsInactive) || AEvent == deLayoutChange) {
    // A close that nobody heard of is remembered as a layout change. If the dataset is open again
    // when controls are enabled, the states are equal, and this event is what makes the links
    // rebuild.
    fEnableEvent = deLayoutChange;
  }
  // The field's own change event comes last and is sent even while controls are disabled.
  if (changed) changed->Change();
}

// Apart from DataEvent, which a dataset without data sources calls several times a row.
void TDataSet::NotifyDataSources(TDataEvent AEvent, NativeInt AInfo) {
  // A data source may leave the dataset while it is told; walk a copy.
  std::vector<TDataSource*> sources = fDataSources;
  for (TDataSource* ds : sources)
    if (std::find(fDataSources.begin(), fDataSources.end(), ds) != fDataSources.end()) ds->DataEvent(AEvent, AInfo);
}

void TDataSet::AddDataSource(TDataSource* ADataSource) {
  fDataSources.push_back(ADataSource);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* ADataSource) {
  auto it = std::find(fDataSources.begin(), fDataSources.end(), ADataSource);
  if (it != fDataSources.end()) fDataSources.erase(it);
  if (!fDestroying) UpdateBufferCount();
}

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Nothing can be raised from here: a link that fails while it is let go is reported,
  // and the other links and the dataset are let go all the same.
  while (!fDataLinks.empty()) {
    try {
      // RemoveDataLink takes the link off the list before it tells the link, so the loop moves on
      // even if that call raises.
      fDataLinks.back()->SetDataSource(nullptr);
    } catch (...) {
      ReportUnraisedFailure(u"Freeing a data source", std::current_exception());
    }
  }
  try {
    SetDataSet(nullptr);
  } catch (...) {
    ReportUnraisedFailure(u"Freeing a data source", std::current_exception());
  }
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == fDataSet) return;
  if (ADataSet && IsLinkedTo(ADataSet)) DatabaseError(DBConsts::SCircularDataLink, this);
  if (fDataSet) {
    fDataSet->RemoveFreeNotification(this);
    fDataSet->RemoveDataSource(this);
    // The links let go of the old dataset (and its fields) before they hear of the new one,
    // also when both are open.
    fDataSet = nullptr;
    // With fDataSet null the state becomes dsInactive. Going straight from one browsing dataset to
    // another would show SetStateValue two equal states, and no link would be told.
    NotifyState();
  }
  fDataSet = ADataSet;
  if (fDataSet) {
    fDataSet->FreeNotification(this);
    // The ring is sized for the links here, before NotifyState makes them active and lets them
    // work out their range.
    fDataSet->AddDataSource(this);
  }
  NotifyState();
}

bool TDataSource::IsLinkedTo(TDataSet* ADataSet) const {
  // Linked when ADataSet's chain of master sources leads back here (a chain longer than
  // any real one can only be a cycle).
  for (int guard = 0; ADataSet && guard < 10000; ++guard) {
    TDataSource* master = ADataSet->DataSource();
    if (!master) break;
    if (master == this) return true;
    ADataSet = master->DataSet();
  }
  return false;
}

void TDataSource::SetEnabled(bool AValue) {
  if (fEnabled == AValue) return;
  fEnabled = AValue;
  NotifyState();
}

void TDataSource::Edit() {
  if (fAutoEdit && fState == dsBrowse && fDataSet) fDataSet->Edit();
}

void TDataSource::Notification(TComponent* AComponent, TOperation AOperation) {
  if (AOperation == TOperation::opRemove && AComponent == fDataSet) {
    fDataSet->RemoveDataSource(this);
    fDataSet = nullptr;
    NotifyState();
  }
}

void TDataSource::NotifyState() {
  // A disabled source, or one whose dataset is being freed, looks closed to its links whatever the
  // dataset's real state is.
  SetStateValue(fEnabled && fDataSet && !fDataSet->fDestroying ? fDataSet->State() : dsInactive);
}

void TDataSource::SetStateValue(TDataSetState AValue) {
  if (fState == AValue) return;
  TDataSetState prior = fState;
  // Stored before the links are told, since TDataLink::UpdateState reads it back.
  fState = AValue;
  NotifyLinks(deUpdateState, 0);
  if (IsDestroying()) return;
  if (OnStateChange) OnStateChange(this);
  // Coming from inactive, handlers also get a data change with a null field, because there is a
  // new record to show and no other event announces it here.
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::NotifyLinks(TDataEvent AEvent, NativeInt AInfo) {
  // Links may leave while they are told; walk a copy and skip those gone.
  std::vector<TDataLink*> links = fDataLinks;
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    if (std::find(fDataLinks.begin(), fDataLinks.end(), *it) != fDataLinks.end()) (*it)->DataEvent(AEvent, AInfo);
}

void TDataSource::DataEvent(TDataEvent AEvent, NativeInt AInfo) {
  // A state event must pass even while the source is inactive, as it is what wakes the source;
  // other events are dropped in that state.
  if (AEvent == deUpdateState) {
    NotifyState();
    return;
  }
  if (fState == dsInactive) return;
  NotifyLinks(AEvent, AInfo);
  switch (AEvent) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
      if (OnDataChange) OnDataChange(this, AEvent == deFieldChange ? reinterpret_cast<TField*>(AInfo) : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default: break;
  }
}

void TDataSource::AddDataLink(TDataLink* ALink) {
  fDataLinks.push_back(ALink);
  ALink->fDataSource = this;
  // The ring has to be large enough before UpdateState activates the link and places its first row
  // in it.
  if (fDataSet) fDataSet->UpdateBufferCount();
  ALink->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* ALink) {
  // Cleared first, so that UpdateState below finds no source and makes the link inactive. The ring
  // shrinks only after that.
  ALink->fDataSource = nullptr;
  auto it = std::find(fDataLinks.begin(), fDataLinks.end(), ALink);
  if (it != fDataLinks.end()) fDataLinks.erase(it);
  ALink->UpdateState();
  if (fDataSet && !fDataSet->fDestroying) fDataSet->UpdateBufferCount();
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink() {
  // No override runs here any more: leave quietly.
  if (fDataSource) {
    auto& links = fDataSource->fDataLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (TDataSet* ds = fDataSource->fDataSet; ds && !ds->fDestroying) ds->UpdateBufferCount();
    fDataSource = nullptr;
  }
}

void TDataLink::SetDataSource(TDataSource* AValue) {
  if (AValue == fDataSource) return;
  if (fDataSource) fDataSource->RemoveDataLink(this);
  if (AValue) AValue->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool AValue) {
  if (fReadOnly == AValue) return;
  fReadOnly = AValue;
  UpdateState();
}

void TDataLink::SetBufferCount(Integer AValue) {
  if (AValue < 1) AValue = 1;
  if (fBufferCount == AValue) return;
  fBufferCount = AValue;
  if (fActive) {
    // The first call brings the active record into the new number of rows. Resizing the ring can
    // then shift fFirstRecord, so the range is fitted once more to the ring's final size.
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

Integer TDataLink::ActiveRecord() const {
  if (!fActive) return 0;
  const TDataSet* ds = DataSet();
  // Ring indexes become rows of this link: active record 5 with first record 3 is row 2.
  // SetActiveRecord adds the same offset back.
  return ds->State() == dsSetKey ? 0 : ds->fActiveRecord - fFirstRecord;
}

void TDataLink::SetActiveRecord(Integer AValue) {
  if (!fActive) return;
  TDataSet* ds = DataSet();
  if (ds->State() == dsSetKey) return;
  Integer target = AValue + fFirstRecord;
  if (target < 0 || target >= ds->fRecordCount) return;
  // Only the index changes: the cursor does not move and no event is sent. A caller that just
  // wants to read another row has to put the old value back.
  ds->fActiveRecord = target;
}

Integer TDataLink::RecordCount() const {
  if (!fActive) return 0;
  const TDataSet* ds = DataSet();
  if (ds->State() == dsSetKey) return 1;
  // With 5 rows, 7 records in the ring and first record 4, three rows are filled.
  return std::min(fBufferCount, ds->fRecordCount - fFirstRecord);
}

bool TDataLink::Edit() {
  if (!fReadOnly && fDataSource) fDataSource->Edit();
  // fEditing has been brought up to date by the state event if the dataset did go into edit. It
  // stays false when the link is read-only or the source does not edit by itself.
  return fEditing;
}

void TDataLink::UpdateRecord() {
  // While set, field and record changes do not reach RecordChanged, so the link is not refreshed
  // by the values it is writing. TFinally clears it also when UpdateData raises.
  fUpdating = true;
  TFinally updated([this] { fUpdating = false; });
  UpdateData();
}

bool TDataLink::Eof() const {
  const TDataSet* ds = DataSet();
  return !fActive || !ds || ds->Eof();
}

void TDataLink::UpdateState() {
  SetActive(fDataSource && fDataSource->State() != dsInactive);
  SetEditing(fDataSource && IsEditMode(fDataSource->State()) && !fReadOnly);
}

void TDataLink::UpdateRange() {
  const TDataSet* ds = DataSet();
  // The first row is kept where the active record is visible and the slice stays within the ring.
  // With a ring of 10, 4 rows and record 6 active the limits are 3 and 6, so a first record of 0
  // becomes 3.
  Integer minFirst = std::max(0, ds->fActiveRecord - fBufferCount + 1);
  Integer maxFirst = std::max(0, std::min(ds->fBufferCount - fBufferCount, ds->fActiveRecord));
  fFirstRecord = std::clamp(fFirstRecord, minFirst, std::max(minFirst, maxFirst));
}

void TDataLink::SetActive(bool AValue) {
  if (fActive == AValue) return;
  fActive = AValue;
  if (AValue)
    UpdateRange();
  else
    fFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool AValue) {
  if (fEditing == AValue) return;
  fEditing = AValue;
  EditingChanged();
}

void TDataLink::DataEvent(TDataEvent AEvent, NativeInt AInfo) {
  if (AEvent == deUpdateState) {
    UpdateState();
    return;
  }
  if (!fActive) return;
  switch (AEvent) {
    case deFieldChange:
    case deRecordChange:
      if (!fUpdating) RecordChanged(reinterpret_cast<TField*>(AInfo));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      Integer count = 0;
      const TDataSet* ds = DataSet();
      if (ds->State() != dsSetKey) {
        Integer active = ds->fActiveRecord;
        // AInfo is the scroll count from MoveBy, or 0 for the other two events. The slice first
        // follows the records that slid, then moves just far enough to show the active one. With 3
        // rows in a ring of 3 and AInfo -1, first is -1 and last is 1; active 2 gives count 1, so
        // fFirstRecord returns to 0 and the view scrolls by 1.
        Integer first = fFirstRecord + static_cast<Integer>(AInfo);
        Integer last = first + fBufferCount - 1;
        if (active > last)
          count = active - last;
        else if (active < first)
          count = active - first;
        fFirstRecord = first + count;
      }
      if (AEvent == deDataSetChange)
        DataSetChanged();
      else if (AEvent == deDataSetScroll)
        DataSetScrolled(count);
      else
        LayoutChanged();
      break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(AInfo)); break;
    default: break;
  }
}
