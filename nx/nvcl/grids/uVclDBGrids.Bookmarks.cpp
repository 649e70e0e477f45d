// The data grid's selected rows: a set of dataset bookmarks.
#include "nx/nvcl/grids/uVclDBGrids.h"

#include "nx/nvcl/base/uVclDBCtrls.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/runtime/IntfCast.h"

namespace nx_nvcl {

// The selection is kept as a hash set of bookmark bytes, which holds no duplicates and has no
// positions. fTempArray is a copy of it with indexes, built on demand by ToArray, so a method that
// changes fList has to clear fTempArray as well, or index lookups would see the old selection.
TBookmarkList::TBookmarkList(TNVclCustomDBGrid* AGrid) : fList(CFxHashSetFactory<TBytes>::New()), fGrid(AGrid) {}

TBookmarkList::~TBookmarkList() {
  fUpdates = 1;  // the grid is going: nothing to repaint or tell
  OnChange = nullptr;
  Clear();
}

void TBookmarkList::DoChange() {
  if (OnChange) OnChange(this);
}

// Returns a copy, so that a caller such as Delete or Refresh can remove bookmarks from the set
// while it walks the result.
std::vector<TBytes> TBookmarkList::Snapshot() const {
  TArray<TBytes> all = fList->ToArray();
  return std::vector<TBytes>(all.begin(), all.end());
}

void TBookmarkList::AddItem(const TBytes& ABookmark) {
  fList->Add(ABookmark);
  fTempArray.clear();  // before the change handler, which may read the list
  if (fUpdates == 0) DoChange();
}

void TBookmarkList::DeleteItem(const TBytes& ABookmark) {
  if (!fList->Contains(ABookmark)) throw EListError(SListIndexOutOfBounds);
  fList->Remove(ABookmark);
  fTempArray.clear();
  DoChange();
}

// An empty bookmark or a state that already holds ends here, so neither the change event nor a
// repaint follows.
void TBookmarkList::SetSelected(const TBytes& ACurrent, bool AValue) {
  if (ACurrent.empty() || Find(ACurrent) == AValue) return;
  if (AValue)
    AddItem(ACurrent);
  else
    DeleteItem(ACurrent);
  if (fUpdates == 0 && fGrid) fGrid->InvalidateRow(fGrid->Row());
}

// Throws while the link is inactive or there is no dataset, so the two current-row methods that
// call it throw then as well.
TBytes TBookmarkList::CurrentBookmark() const {
  if (!fLinkActive || !fGrid || !fGrid->DataLink().DataSet()) throw EInvalidGridOperation(SDataSetClosedGrid);
  return fGrid->DataLink().DataSet()->GetBookmark();
}

bool TBookmarkList::CurrentRowSelected() const {
  const TBytes current = CurrentBookmark();
  return !current.empty() && Find(current);
}

// The bookmark is fetched once, so the test and the change concern the same record.
void TBookmarkList::SetCurrentRowSelected(bool AValue) {
  const TBytes current = CurrentBookmark();
  if (current.empty() || Find(current) == AValue) return;
  if (AValue)
    AddItem(current);
  else
    DeleteItem(current);
  if (fGrid) fGrid->InvalidateRow(fGrid->Row());
}

void TBookmarkList::Clear() {
  if (fList->GetCount() == 0) return;
  fList->Clear();
  fTempArray.clear();
  if (fUpdates == 0) {
    if (fGrid) fGrid->Invalidate();
    DoChange();
  }
}

// Only the call that brings the counter to 0 tells the handler and repaints: at a nesting of 2 the
// first call just leaves 1. A call without an open update does nothing.
void TBookmarkList::EndUpdate() {
  if (fUpdates <= 0) return;
  if (--fUpdates == 0) {
    DoChange();
    if (fGrid) fGrid->Invalidate();
  }
}

// The reference shows the cached copy, which the next change to the selection empties. A caller
// that changes the selection meanwhile should work on its own copy.
const std::vector<TBytes>& TBookmarkList::ToArray() {
  if (fTempArray.empty()) fTempArray = Snapshot();
  return fTempArray;
}

// AIndex is written at each step, so after a failed search it holds the last position, and in an
// empty list it is untouched. Only the result tells whether the item was found. The dataset judges
// equality when there is one, else the bytes do.
bool TBookmarkList::FindInArray(const TBytes& AItem, int& AIndex) {
  const std::vector<TBytes>& items = ToArray();
  TDataSet* ds = fGrid ? fGrid->DataLink().DataSet() : nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    AIndex = static_cast<int>(i);
    const bool same = ds ? ds->CompareBookmarks(items[i], AItem) == 0 : items[i] == AItem;
    if (same) return true;
  }
  return false;
}

// With three bookmarks and no match FindInArray leaves index at 2, hence the test of its result
// before index is used.
int TBookmarkList::IndexOfInArray(const TBytes& AItem) {
  int index = -1;
  return FindInArray(AItem, index) ? index : -1;
}

TBytes TBookmarkList::SomeOne() const {
  NX_ASSERT(Count() > 0, u"TBookmarkList.SomeOne on an empty list (uVclDBGrids)");
  for (const TBytes& b : *fList) return b;
  return TBytes();
}

// ---- the selection helpers

void TBookmarkList::SelectBookmark(const TBytes& ABookmark) {
  if (!ABookmark.empty() && !Find(ABookmark)) SetSelected(ABookmark, true);
}

void TBookmarkList::UnselectBookmark(const TBytes& ABookmark) {
  if (!ABookmark.empty() && Find(ABookmark)) SetSelected(ABookmark, false);
}

void TBookmarkList::ToggleBookmark(const TBytes& ABookmark) {
  if (!ABookmark.empty()) SetSelected(ABookmark, !Find(ABookmark));
}

void TBookmarkList::AddBookmarks(const TBookmarkList& ASource) {
  if (&ASource == this) return;  // every bookmark is held already
  for (const TBytes& bookmark : ASource.Snapshot()) SelectBookmark(bookmark);
}

void TBookmarkList::AddBookmarks(const ::TBookmarkList& ASource) {
  for (const TBytes& bookmark : ASource) SelectBookmark(bookmark);
}

// The selection is dropped on each call, even when AValue is the state already held.
void TBookmarkList::SetLinkActive(bool AValue) {
  Clear();
  fLinkActive = AValue;
}

// Deletes the selected records from the dataset, with its controls disabled meanwhile. They are
// enabled again on both ways out, since an exception would otherwise leave them disabled.
void TBookmarkList::Delete() {
  TDataSet* ds = fGrid ? fGrid->DataLink().DataSet() : nullptr;
  if (!ds) return;
  ds->DisableControls();
  try {
    for (const TBytes& bookmark : Snapshot()) {
      // A dataset that could not go there (the record is gone or filtered out, or the bytes
      // were never its bookmark) stays where it was: that record was not selected.
      DataSetGotoBookmarkOrFail(*ds, bookmark);
      // The record goes first and its bookmark after it: when the dataset refuses with an
      // exception, that bookmark and the ones not reached yet stay selected.
      ds->Delete();
      DeleteItem(bookmark);
    }
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

// Drops the bookmarks whose records no longer exist for the dataset. The result is true when the
// dataset reported an invalid one, false without a dataset.
bool TBookmarkList::Refresh() {
  TDataSet* ds = fGrid ? fGrid->DataLink().DataSet() : nullptr;
  if (!ds) return false;
  TIntfPtr<INxOwnGetInvalidBookmaks> own;
  if (auto* intf = dynamic_cast<IInterface*>(ds)) own = Supports<INxOwnGetInvalidBookmaks>(intf);
  ds->CheckBrowseMode();
  bool result = false;
  // A dataset that can judge a whole list is asked once for it. A single bookmark goes through the
  // plain check below instead.
  if (own && Count() != 1) {
    // The dataset's question takes the core's list of bookmarks.
    ::TBookmarkList asked;
    for (const TBytes& b : Snapshot()) asked.Add(b);
    TIntfPtr<INxHashSet<TBytes>> invalid = own->GetInvalidBookmarks(asked);
    if (invalid) {
      TArray<TBytes> gone = invalid->ToArray();
      result = !gone.empty();
      // DeleteItem throws for a bookmark the set does not hold, so each reported one is looked up
      // first.
      for (const TBytes& b : gone)
        if (Find(b)) DeleteItem(b);
    }
    return result;
  }
  for (const TBytes& b : Snapshot()) {
    if (!ds->BookmarkValid(b)) {
      result = true;
      DeleteItem(b);
    }
  }
  return result;
}

}  // namespace nx_nvcl
