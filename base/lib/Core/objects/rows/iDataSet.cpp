/*
 * Supplies shared pieces for datasets, grids and the evaluator: conversion of field values and
 * types, field texts masked by data protection, notification dispatch, bookmark sets and bookmarks
 * made from object references. The protected text methods all ask TFieldHelper::Accessible first,
 * which passes the question to the field's dataset. Object bookmarks share one table guarded by a
 * mutex: ObjectToBookmark enters an object and BookmarkToKnownObject finds only entered ones.
 * ForgetObject has to run before the object is freed, or the table would keep a dangling pointer.
 */
#include "base/lib/Core/objects/rows/iDataSet.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"

TFieldToEvaluatorData FieldToEvaluatorData(TField* AField) {
  TFieldToEvaluatorData result;
  if (!AField) return result;
  result.DataType = AField->DataType();
  switch (AField->DataType()) {
    case ftString:
    case ftVarBytes:
    case ftMemo:
    case ftWideString:
    case ftGuid: result.DataString = AField->AsString(); break;
    case ftSmallint:
    case ftInteger:
    case ftWord: result.DataInt = AField->AsInteger(); break;
    case ftBoolean: result.DataBoolean = AField->AsBoolean(); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: result.DataDouble = AField->AsFloat(); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      result.DataString = AField->AsString();
      result.DataDouble = AField->AsFloat();
      break;
    // Replaces the type stored above, so a field of type ftLargeint or ftBlob reads as unknown
    // with cleared values instead of passing for a real zero or empty text.
    default: result.DataType = ftUnknown; break;
  }
  return result;
}

bool TFieldHelper::Accessible(TField* AField) {
  if (!AField) throw EArgumentNilException(u"Parameter AField must be specified");
  // The empty link name asks about the field as the dataset's own, not as one reached through an
  // object link.
  return TComponentHelper::FieldNameAccessible(AField->DataSet(), AField->FieldName(), String());
}

String TFieldHelper::GetProtectedAsString(TField* AField) {
  return Accessible(AField) ? AField->AsString() : String(cProtectedText);
}

String TFieldHelper::GetProtectedDisplayText(TField* AField) {
  return Accessible(AField) ? AField->DisplayText() : String(cProtectedText);
}

String TFieldHelper::GetProtectedText(TField* AField) {
  return Accessible(AField) ? AField->Text() : String(cProtectedText);
}

void TFieldHelper::SetProtectedText(TField* AField, const String& AValue) {
  if (Accessible(AField)) AField->SetText(AValue);
}

// ---------------------------------------------------------------------------
// Notification handlers

void TNxDataSetNotifyEventHandler::Invoke(TDataSet* ADataSet) {
  // The method runs from a copy: it may dispose its own handler, which lets fEvent go
  // (and with it what the method holds) while the method is still running.
  if (!fEvent) return;
  const TDataSetNotifyEvent event = fEvent;
  event(ADataSet);
}

void TNxDataSetNotifyEventHandler::Dispose() {
  TNxEventHandler<TNxDataSetNotifyEventType>::Dispose();
  fEvent = nullptr;
}

void TNxDataSetNotifyEventHandlers::Invoke(TNxDataSetNotifyEventType AType, TDataSet* ADataSet) {
  // The live list, by position: a handler may add or drop handlers while it runs, or
  // dispose the registry (the list then stays alive until the walk ends).
  const TIntfPtr<INxList<THandler>> handlers = fEventHandlers;
  if (!handlers) return;
  // The count is read again on each pass because handlers can change the list. Testing
  // fEventHandlers as well stops the walk once a handler has disposed the registry.
  for (Integer i = 0; i < handlers->GetCount() && fEventHandlers; ++i) {
    const THandler handler = handlers->GetItem(i);
    if (!handler->GetActive() || handler->EventType() != AType) continue;
    if (TIntfPtr<INxDataSetNotifyEventHandler> h = Supports<INxDataSetNotifyEventHandler>(handler)) h->Invoke(ADataSet);
  }
}

// ---------------------------------------------------------------------------
// Bookmarks

TBookmarkList::TBookmarkList() : fItems(CFxHashSetFactory<TBookmark>::New(0)) {}

void TBookmarkList::Add(const TBookmark& ABookmark) {
  if (ABookmark.empty() || fItems->Contains(ABookmark)) return;
  fItems->Add(ABookmark);
  Changed();
}

void TBookmarkList::Remove(const TBookmark& ABookmark) {
  if (!fItems->Contains(ABookmark)) throw EListError(u"Item not found");
  fItems->Remove(ABookmark);
  Changed();
}

void TBookmarkList::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the counter cannot drop below zero.
  if (fUpdateCount == 0) return;
  // Updates nest: after two BeginUpdate calls the first EndUpdate lowers the count to 1 and stays
  // silent, and the second reaches 0 and tells OnChange.
  if (--fUpdateCount == 0 && fChangedInUpdate) {
    // Cleared before the call, so a handler that opens and closes an update of its own does not
    // report the same change again.
    fChangedInUpdate = false;
    if (OnChange) OnChange(this);
  }
}

void TBookmarkList::Changed() {
  if (fUpdateCount > 0)
    fChangedInUpdate = true;
  else if (OnChange)
    OnChange(this);
}

const char16_t* const SNxBookmarkSizeMismatch = u"Dáta bookmarku nemajú zodpovedajúcu veľkosť.";

NativeUInt CFxBookmark::BookmarkToObject(const TBookmark& ABookmark) {
  if (ABookmark.size() != sizeof(uint64_t)) throw ENxDataSetException(SNxBookmarkSizeMismatch);
  uint64_t v = 0;
  // The lowest byte comes first on every machine: bytes 34 12 (hex) followed by six zero bytes
  // give 0x1234. The loop in ObjectToBookmark has to keep the same order.
  for (size_t i = 0; i < sizeof(v); ++i) v |= uint64_t(ABookmark[i]) << (8 * i);
  return NativeUInt(v);
}

namespace {
// The objects handed out as bookmarks, by their reference.
struct TKnownBookmarkObjects {
  std::mutex Lock;
  std::unordered_map<NativeUInt, TObject*> Objects;
};
TKnownBookmarkObjects& KnownBookmarkObjects() {
  // Created on the first call; C++ guarantees that this happens once even when several threads
  // arrive together.
  static TKnownBookmarkObjects known;
  return known;
}
}  // namespace

TBookmark CFxBookmark::ObjectToBookmark(TObject* AObject) {
  const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(AObject));
  TBookmark bookmark(sizeof(v));
  for (size_t i = 0; i < sizeof(v); ++i) bookmark[i] = static_cast<Byte>(v >> (8 * i));
  TKnownBookmarkObjects& known = KnownBookmarkObjects();
  std::lock_guard<std::mutex> guard(known.Lock);
  // A further bookmark for the same object rewrites the same entry, so one ForgetObject is enough
  // however many were made.
  known.Objects[static_cast<NativeUInt>(v)] = AObject;
  return bookmark;
}

void CFxBookmark::ForgetObject(TObject* AObject) {
  TKnownBookmarkObjects& known = KnownBookmarkObjects();
  std::lock_guard<std::mutex> guard(known.Lock);
  // Erasing an absent key does nothing, so an object that never had a bookmark may be forgotten
  // too.
  known.Objects.erase(static_cast<NativeUInt>(reinterpret_cast<uintptr_t>(AObject)));
}

TObject* CFxBookmark::BookmarkToKnownObject(const TBookmark& ABookmark) {
  const NativeUInt key = BookmarkToObject(ABookmark);
  TKnownBookmarkObjects& known = KnownBookmarkObjects();
  std::lock_guard<std::mutex> guard(known.Lock);
  auto it = known.Objects.find(key);
  if (it == known.Objects.end()) throw ENxDataSetException(SNxBookmarkSizeMismatch);
  return it->second;
}

TNxDataType FieldTypeToNxDataType(TFieldType AFieldType) {
  switch (AFieldType) {
    case ftString: return dtString;
    case ftSmallint: return dtSmallint;
    case ftInteger: return dtInteger;
    case ftWord: return dtWord;
    case ftBoolean: return dtBoolean;
    case ftFloat: return dtFloat;
    case ftCurrency: return dtCurrency;
    case ftBCD: return dtBCD;
    case ftDate: return dtDate;
    case ftTime: return dtTime;
    case ftDateTime: return dtDateTime;
    case ftBytes: return dtBytes;
    case ftVarBytes: return dtVarBytes;
    case ftAutoInc: return dtAutoInc;
    case ftBlob: return dtBlob;
    case ftMemo: return dtMemo;
    case ftGraphic: return dtGraphic;
    case ftFmtMemo: return dtFmtMemo;
    case ftTypedBinary: return dtTypedBinary;
    case ftCursor: return dtCursor;
    // Wide and plain strings share one parameter type, as do both memo kinds, so the mapping
    // cannot be reversed. Field types without a case, such as ftGuid, give dtUnknown.
    case ftWideString: return dtString;
    case ftLargeint: return dtInt64;
    case ftWideMemo: return dtMemo;
    default: return dtUnknown;
  }
}

const TBookmark& TNxBookmarks::Items(Integer AIndex) const {
  // Tested before the cast, because a negative index would turn into a huge size_t.
  if (AIndex < 0 || AIndex >= Count()) throw EArgumentOutOfRangeException(u"Argument out of range");
  return fItems[static_cast<size_t>(AIndex)];
}

// AComparison has to be a consistent ordering that returns 0 for equal bookmarks, as std::sort
// relies on it. Bookmarks that compare equal may change their relative order.
void TNxBookmarks::Sort(const TComparison& AComparison) {
  std::sort(fItems.begin(), fItems.end(),
            [&AComparison](const TBookmark& A, const TBookmark& B) { return AComparison(A, B) < 0; });
}
