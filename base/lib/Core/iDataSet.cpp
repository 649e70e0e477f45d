/*
 * Supports datasets with field conversion for the evaluator, a list of event handlers, a bookmark
 * list and type mapping. The handler list goes from Add through Fire to Dispose, after which it
 * accepts no more handlers. The conversions keep no state.
 */
#include "base/lib/Core/iDataSet.h"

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
    // The type copied above is withdrawn for fields without a case. A ftLargeint or ftBlob field
    // thus arrives as ftUnknown with all values at their defaults.
    default: result.DataType = ftUnknown; break;
  }
  return result;
}

String GetProtectedDisplayText(TField* AField) { return AField->DisplayText(); }

// ---------------------------------------------------------------------------
// Notification handlers

void TNxDataSetNotifyEventHandlers::Add(const TIntfPtr<INxDataSetNotifyEventHandler>& AHandler) {
  // Null handlers and late registrations are dropped silently, and a handler already listed is not
  // added again, so one event calls it once.
  if (fDisposed || !AHandler) return;
  for (const auto& h : fHandlers)
    if (h == AHandler) return;
  fHandlers.push_back(AHandler);
}

void TNxDataSetNotifyEventHandlers::Remove(const TIntfPtr<INxDataSetNotifyEventHandler>& AHandler) {
  for (auto it = fHandlers.begin(); it != fHandlers.end(); ++it)
    if (*it == AHandler) {
      fHandlers.erase(it);
      return;
    }
}

void TNxDataSetNotifyEventHandlers::Fire(TNxDataSetNotifyEventType AType, TDataSet* ADataSet) {
  // A handler may register or drop handlers while it runs: the list of the call counts.
  const std::vector<TIntfPtr<INxDataSetNotifyEventHandler>> handlers = fHandlers;
  // The copy also holds a reference to each handler, so one removed during the loop stays alive
  // and is still called if active.
  for (const auto& h : handlers) {
    // The active state is asked just before each call, so a handler switched off by an earlier one
    // is skipped.
    if (h->GetEventType() != AType || !h->GetActive()) continue;
    if (TDataSetNotifyEvent e = h->GetEvent()) e(ADataSet);
  }
}

void TNxDataSetNotifyEventHandlers::Dispose() {
  // The flag is set before the list is cleared, so an Add made while handlers are being released
  // has no effect.
  fDisposed = true;
  fHandlers.clear();
}

// ---------------------------------------------------------------------------
// Bookmarks

void TBookmarkList::Add(const TBookmark& ABookmark) {
  // Keeps bookmarks unique by a linear search, in the order they were first added.
  if (!Find(ABookmark)) fItems.push_back(ABookmark);
}

bool TBookmarkList::Find(const TBookmark& ABookmark) const {
  for (const TBookmark& b : fItems)
    if (b == ABookmark) return true;
  return false;
}

const char16_t* const SNxBookmarkSizeMismatch = u"Dáta bookmarku nemajú zodpovedajúcu veľkosť.";

NativeUInt CFxBookmark::BookmarkToObject(const TBookmark& ABookmark) {
  // Eight bytes are required on every platform, even where NativeUInt has only 32 bits.
  if (ABookmark.size() != sizeof(uint64_t)) throw ENxDataSetException(SNxBookmarkSizeMismatch);
  uint64_t v = 0;
  // The first byte is the lowest: 02 01 followed by six zero bytes gives 2 + 256 = 258.
  for (size_t i = 0; i < sizeof(v); ++i) v |= uint64_t(ABookmark[i]) << (8 * i);
  return NativeUInt(v);
}

// The mapping cannot be reversed: ftString and ftWideString both give dtString, and ftMemo and
// ftWideMemo both give dtMemo.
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
    case ftWideString: return dtString;
    case ftLargeint: return dtInt64;
    case ftWideMemo: return dtMemo;
    default: return dtUnknown;
  }
}
