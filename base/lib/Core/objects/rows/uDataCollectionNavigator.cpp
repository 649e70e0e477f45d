/*
 * Keeps an index, an item pointer and a status in step while the rows beneath them change.
 * SetCurrent goes from index to item, SetBookmark from item to index, and both put the cursor back
 * on a row. A change in the collection arrives through the registered link at Synchronize, which
 * looks the kept item up again and repositions only when its index differs. Relative moves meet in
 * DoMove, which may leave the rows for nsBOF or nsEOF. fStatusChanged records such a change, so
 * the next positioning is carried out even on the same row.
 */
#include "base/lib/Core/objects/rows/uDataCollectionNavigator.h"

#include "base/lib/Core/objects/rows/uDataItems.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/runtime/uError.h"

namespace {

[[noreturn]] void RaiseNavigatorError(Integer ACode, const String& AText) {
  throw NxError::Create(ACode, AText, esFatal);
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxNavigator

void TNxNavigator::BeforeDestruction() {
  if (fCollection) {
    // The link carries this object's address, so it has to go before the navigator does; otherwise
    // a later data change would call a destroyed object.
    fCollection->RegisterLink(Link(), false);
    fCollection = nullptr;
  }
  TNxInterfacedObject::BeforeDestruction();
}

void TNxNavigator::SetStatus(TNxNavigatorStatus s) {
  if (s == fStatus) return;
  fStatus = s;
  fStatusChanged = true;
}

void TNxNavigator::CheckConnected() {
  if (!fCollection) RaiseNavigatorError(cNxErrDataCollectionNotConnected, u"DataCollectionNotConnected");
}

void TNxNavigator::LinkChanged(TObject* Sender) {
  CheckConnected();
  // At nsBOF, nsEOF or nsDeleted the cursor stands on no row, so there is no position to follow.
  if (fStatus == nsBrowse) Synchronize(Sender);
}

// ---------------------------------------------------------------------------
// TNxDataCollectionNavigator

void TNxDataCollectionNavigator::SetCollection(const TIntfPtr<INxCustomDataCollection>& Value) {
  if (Value == fCollection) return;
  if (fCollection) fCollection->RegisterLink(Link(), false);
  fCollection = Value;
  if (!fCollection) return;
  fCollection->RegisterLink(Link(), true);
  // Must precede Refresh, which returns at once at nsBOF or nsEOF: a cursor left there by the
  // previous collection would not take row 0.
  SetStatus(nsBrowse);
  fCurrent = 0;
  Refresh();
}

void TNxDataCollectionNavigator::Synchronize(TObject* /*Sender*/) {
  const Integer i = fCollection->IndexOf(fBookmark);
  if (i == fCurrent) return;
  // The item has left the collection. fCurrent stays as it is, so Refresh can take the row that
  // now has that index.
  if (i == -1) {
    fBookmark = nullptr;
    SetStatus(nsDeleted);
  }
  // A handler replaces the default repositioning: neither Refresh nor Resync runs here after it.
  if (fOnSynchronize) {
    fOnSynchronize(this);
    return;
  }
  if (fStatus == nsDeleted)
    Refresh();
  else
    Resync();
}

void TNxDataCollectionNavigator::SetCurrent(Integer Value) {
  CheckConnected();
  if (Value == fCurrent && !fStatusChanged) return;
  // Checked before any field changes, so a bad index leaves the cursor where it was.
  if (Value < 0 || Value >= GetCount()) RaiseNavigatorError(cNxErrIndexOutOfBounds, u"IndexOutOfBounds");
  fStatusChanged = false;
  fStatus = nsBrowse;
  // Compared with the old fCurrent, hence before it is overwritten. With 10 rows, going from 3 to
  // 5 prefetches forward, from 5 to 3 backward, and from 3 to 9 also backward, since nothing
  // follows the last row.
  const TNxPrefetchDirection direction =
      Value >= fCurrent && Value != GetCount() - 1 ? PrefetchNext : PrefetchPrev;
  fCurrent = Value;
  fBookmark = fCollection->GetItem(Value);
  if (!fIsClosing) {
    if (const TIntfPtr<INxDataCollection> collection = Supports<INxDataCollection>(fCollection))
      collection->Prefetch(Value, direction);
  }
}

void TNxDataCollectionNavigator::SetBookmark(TNxDataItem* Value) {
  CheckConnected();
  if (Value == fBookmark && !fStatusChanged) return;
  const Integer index = fCollection->IndexOf(Value);
  if (index == -1) RaiseNavigatorError(cNxErrBookmarkNotFound, u"BookmarkNotFound");
  fStatusChanged = false;
  fStatus = nsBrowse;
  fBookmark = Value;
  fCurrent = index;
}

TNxDataItem* TNxDataCollectionNavigator::ItemOfBookmark(const TBytes& ABookmark) {
  CheckConnected();
  TNxDataItem* item = nullptr;
  fCollection->GetDataItemByBookmark(ABookmark, item);
  return item;
}

TBytes TNxDataCollectionNavigator::GetBookmarkDelphi() {
  if (!fBookmark) RaiseNavigatorError(cNxErrBookmarkNotFound, u"BookmarkNotFound");
  return fBookmark->AsDataBookmark();
}

void TNxDataCollectionNavigator::SetBookmarkDelphi(const TBytes& Value) { SetBookmark(ItemOfBookmark(Value)); }

void TNxDataCollectionNavigator::GotoBookmark(const TBytes& ABookmark, Integer& fRecNo) {
  SetBookmark(ItemOfBookmark(ABookmark));
  fRecNo = fCurrent;
}

TNxDataItem* TNxDataCollectionNavigator::GetCurrentItem() {
  CheckConnected();
  // fCurrent keeps its last index while the cursor is off the rows, so the status has to be tested
  // too.
  if (fStatus != nsBrowse || fCollection->GetCount() == 0) return nullptr;
  return fCollection->GetItem(fCurrent);
}

void TNxDataCollectionNavigator::MoveFirst() {
  if (GetCount() > 0) SetCurrent(0);
}

void TNxDataCollectionNavigator::MoveLast() {
  if (GetCount() > 0) SetCurrent(GetCount() - 1);
}

void TNxDataCollectionNavigator::Move(Integer Rows) {
  if (Rows == 0) return;
  if (IsEmpty())
    SetStatus(nsBOF);
  else
    DoMove(Rows);
}

void TNxDataCollectionNavigator::MovePrevAndGetResult(TGetResult& Result) {
  MovePrev();
  // Result is written only at the beginning; otherwise the caller's value stands.
  if (IsBOF()) Result = grBOF;
}

void TNxDataCollectionNavigator::MoveToBOF() {
  MoveFirst();
  // Stepping back from row 0 gives target -1 in DoMove, which sets nsBOF. An empty collection
  // already counts as BOF and needs no step.
  if (!IsBOF()) MovePrev();
}

void TNxDataCollectionNavigator::MoveToEOF() {
  MoveLast();
  if (!IsEOF()) MoveNext();
}

void TNxDataCollectionNavigator::MoveFirstBeforeClose() {
  // Makes SetCurrent skip the prefetch. It is reset on the exception path too, or later moves
  // would no longer prefetch.
  fIsClosing = true;
  try {
    MoveFirst();
  } catch (...) {
    fIsClosing = false;
    throw;
  }
  fIsClosing = false;
}

void TNxDataCollectionNavigator::Refresh() {
  CheckConnected();
  if (fStatus == nsBOF || fStatus == nsEOF) return;
  if (IsEmpty())
    SetStatus(nsBOF);
  else
    DoRefresh();
}

void TNxDataCollectionNavigator::Resync() {
  CheckConnected();
  if (fStatus == nsBOF || fStatus == nsEOF) return;
  if (IsEmpty())
    SetStatus(nsBOF);
  else
    DoResync();
}

bool TNxDataCollectionNavigator::InternalFirstGotoID(Integer& fRecno, const String& fIDForOpen) {
  for (Integer i = 0; i < GetCount(); ++i) {
    if (fCollection->GetItem(i)->GetID() != fIDForOpen) continue;
    // Stops one row short, so that a following MoveNext lands on the row sought: found at 7,
    // fRecno is 6. Found at 0, fRecno is -1, the cursor stays and the result is false, as it is
    // when nothing matches.
    fRecno = i - 1;
    if (fRecno < 0) return false;
    SetCurrent(fRecno);
    return true;
  }
  return false;
}

void TNxDataCollectionNavigator::SetPositionToID(Integer& fRecno, const String& AID) {
  for (Integer i = 0; i < GetCount(); ++i) {
    if (fCollection->GetItem(i)->GetID() != AID) continue;
    fRecno = i;
    SetCurrent(i);
    return;
  }
}

void TNxDataCollectionNavigator::SetChanged(const String& AId) {
  const Integer i = fCollection->IndexOfKey(AId, false, false);
  if (i >= 0) fCollection->GetItem(i)->SetSelected(true);
}

bool TNxDataCollectionNavigator::FindInSort(const String&) { ZUDSystem::NotImplemented(); }

void TNxDataCollectionNavigator::DoMove(Integer Rows) {
  // Held in 64 bits: a step count near either end of its range must still land beyond
  // that end, not wrap round into the rows.
  Int64 target;
  // nsBOF counts as position -1 and nsEOF as position Count. With 5 rows, one step forward from
  // nsBOF gives 0 and one step back from nsEOF gives 4.
  switch (fStatus) {
    case nsBOF: target = Int64(Rows) - 1; break;
    case nsEOF: target = Int64(GetCount()) + Rows; break;
    default: target = Int64(fCurrent) + Rows; break;
  }
  if (target < 0) {
    SetStatus(nsBOF);
  } else if (target >= GetCount()) {
    SetStatus(nsEOF);
  } else {
    SetStatus(nsBrowse);
    SetCurrent(Integer(target));
  }
}

TNxDataItem* TNxDataCollectionNavigator::DoRefresh() {
  // Keeps the position, not the item: with current row 4 of 5 deleted, min(4, 3) gives 3. Refresh
  // has ruled out an empty collection, for which GetItem(0) would fail.
  fCurrent = std::max(0, std::min(fCurrent, GetCount() - 1));
  fStatusChanged = false;
  fStatus = nsBrowse;
  fBookmark = fCollection->GetItem(fCurrent);
  return fBookmark;
}

Integer TNxDataCollectionNavigator::DoResync() {
  // Unlike DoRefresh, this keeps the item and takes over its new index, so a bookmark that is no
  // longer a row is an error.
  const Integer i = fCollection->IndexOf(fBookmark);
  if (i == -1) RaiseNavigatorError(cNxErrBookmarkNotFound, u"BookmarkNotFound");
  fStatusChanged = false;
  fStatus = nsBrowse;
  fCurrent = i;
  return i;
}
