// The row image cache of the multi-line grid and its selected-rows list.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "nx/nvcl/base/uVclDBCtrls.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/Format.h"

namespace nx_nvcl {

// ---- TNxActiveRow

TNxActiveRow::TNxActiveRow(TNxActiveRows* AOwner, int Index) : FActiveRows(AOwner) {
  // The row enters the owner's list by itself, so callers just create it with new. A negative
  // index appends; any other index inserts at that position.
  if (Index < 0)
    FActiveRows->List().Add(this);
  else
    FActiveRows->List().Insert(Index, this);
}

TNxActiveRow::~TNxActiveRow() {
  // The image is returned while the row is still listed. Removing itself from the list is what
  // lets the loops that delete the last row come to an end.
  DropBitmap();
  FActiveRows->List().Remove(this);
}

// The position doubles as the record index on the grid's link, so it changes when rows are
// inserted or deleted in front.
int TNxActiveRow::IndexInOwner() const { return FActiveRows->List().IndexOf(const_cast<TNxActiveRow*>(this)); }

void TNxActiveRow::CreateBitmap(int AHeight, int AWidth) {
  DropBitmap();
  // Negative sizes become 0. The arguments swap here: this method takes height first, NewImage
  // takes width first.
  FBitmap = FActiveRows->NewImage(std::max(AWidth, 0), std::max(AHeight, 0));
  FDirty = true;
}

void TNxActiveRow::DropBitmap() {
  // The work canvas lets go of the image first: it must not draw on an image that is freed
  // or that another row takes from the spare ones.
  if (FBitmap && FActiveRows->WorkSurface() == FBitmap.get()) FActiveRows->ReleaseWorkDC();
  FActiveRows->GiveBackImage(std::move(FBitmap));
}

void TNxActiveRow::SetDirty(bool AValue) {
  FDirty = AValue;
  if (AValue) {
    // A value of -1 marks layout and image index as unknown, so both are determined again on next
    // use. Clearing the dirty flag keeps them.
    FLayout = -1;
    fImageIndex = -1;
  }
}

nx_graphics::TSurface& TNxActiveRow::Bitmap() {
  if (!FBitmap) CreateBitmap(FActiveRows->Height(), FActiveRows->Width());
  return *FBitmap;
}

// Runs AStep with the grid's link on this row's record (when the link is active) and puts
// the link back afterwards, also when AStep raises.
template <class F>
void ActiveRowOnRecord(TNxGridLink& ALink, int AIndex, F&& AStep) {
  // With an inactive link there is no record to move to, and AStep runs where it is.
  const bool active = ALink.Active();
  const int saved = active ? ALink.ActiveRecord() : 0;
  if (active) ALink.SetActiveRecord(AIndex);
  try {
    AStep();
  } catch (...) {
    if (active) ALink.SetActiveRecord(saved);
    throw;
  }
  if (active) ALink.SetActiveRecord(saved);
}

int TNxActiveRow::Layout() {
  if (FLayout >= 0) return FLayout;
  TNxMultiGrid* grid = FActiveRows->Grid();
  // The default is taken only if such a layout exists: default 2 with 3 layouts gives 2, but with
  // 2 layouts FLayout stays -1 unless the event sets it. A negative result isn't cached, so the
  // next call tries again.
  if (grid->DefaultLayout() < grid->LayoutCount()) FLayout = grid->DefaultLayout();
  ActiveRowOnRecord(grid->DataLink(), IndexInOwner(), [&] {
    if (!grid->OnLayoutIndexNeeded) return;
    try {
      grid->OnLayoutIndexNeeded(grid, FLayout);
    } catch (...) {
      // Layout 0 is stored before the error is passed on, so a failing handler isn't called again
      // for this row until it is marked dirty.
      FLayout = 0;
      throw;
    }
  });
  return FLayout;
}

int TNxActiveRow::ImageIndex() {
  // Values below 0 are not treated as cached, so a row without an image reads the field on each
  // call.
  if (fImageIndex >= 0) return fImageIndex;
  TNxMultiGrid* grid = FActiveRows->Grid();
  ActiveRowOnRecord(grid->DataLink(), IndexInOwner(), [&] {
    fImageIndex = -1;
    if (grid->DataLink().DataSet())
      fImageIndex = grid->DataLink().DataSet()->FieldByName(grid->ImageFieldName())->AsInteger();
  });
  return fImageIndex;
}

// ---- TNxActiveRows

TNxActiveRows::TNxActiveRows(TNxMultiGrid* AGrid) : FGrid(AGrid), FRows(TNxActiveRowList::New()) {
  fCanvasFont.Name = u"MS Shell Dlg 2";
}

TNxActiveRows::~TNxActiveRows() {
  ReleaseWorkDC();
  Clear();
  FRows = nullptr;
}

void TNxActiveRows::SetWidth(int AValue) {
  if (AValue == FWidth) return;
  // Rows, header and spare images all have the old size, so they are dropped before the new one is
  // stored.
  Clear();
  FWidth = AValue;
}

void TNxActiveRows::SetHeight(int AValue) {
  if (AValue == FHeight) return;
  Clear();
  FHeight = AValue;
}

void TNxActiveRows::Trim() {
  while (FRows->GetCount() > FCount) delete FRows->Last();
}

void TNxActiveRows::SetCount(int AValue) {
  if (AValue == FCount) return;
  FCount = std::max(AValue, 0);
  // The work image may belong to a row that goes.
  if (FWorkBitmapIndex >= FCount) ReleaseWorkDC();
  // Shrinking deletes rows from the end. Growing creates nothing here; EnsureImage adds rows on
  // demand.
  Trim();
}

std::unique_ptr<nx_graphics::TSurface> TNxActiveRows::NewImage(int AWidth, int AHeight) {
  while (!fSpareImages.empty()) {
    std::unique_ptr<nx_graphics::TSurface> image = std::move(fSpareImages.back());
    fSpareImages.pop_back();
    // Spares of another size are freed as they are passed over. A matching one is wiped to 0,
    // since it still holds the drawing of its former row.
    if (image->Width() == AWidth && image->Height() == AHeight) {
      image->Fill(0);
      return image;
    }
  }
  return std::make_unique<nx_graphics::TSurface>(AWidth, AHeight);
}

void TNxActiveRows::GiveBackImage(std::unique_ptr<nx_graphics::TSurface> AImage) {
  // Keeps at most one spare more than the row count: with FCount 10 the eleventh is still accepted
  // and the twelfth is freed. A null image is ignored.
  if (AImage && fSpareImages.size() <= static_cast<size_t>(std::max(FCount, 0))) fSpareImages.push_back(std::move(AImage));
}

void TNxActiveRows::EnsureImage(int I) {
  if (I < 0) {
    // The old header image goes to the end of the spares, where NewImage looks first, so an
    // unchanged size normally gets the same image back, wiped.
    GiveBackImage(std::move(FHeaderBitmap));
    FHeaderBitmap = NewImage(std::max(FWidth, 0), std::max(FHeight, 0));
    return;
  }
  while (FRows->GetCount() < I + 1) new TNxActiveRow(this, -1);
}

TNxActiveRow* TNxActiveRows::Rows(int Index) {
  if (Index < 0) throw NxError::Create(cNxErrMultiGridParameter, SMultiGridWrongParameter, esSerious);
  EnsureImage(Index);
  return FRows->GetItem(Index);
}

void TNxActiveRows::ReleaseWorkDC() {
  // -2 stands for no work image, -1 for the header and 0 or more for a row.
  FWorkBitmapIndex = -2;
  FCanvas.reset();
}

nx_graphics::TSurface* TNxActiveRows::WorkSurface() { return FCanvas ? &FCanvas->Surface() : nullptr; }

void TNxActiveRows::SetWorkBitmapIndex(int AValue) {
  if (AValue == FWorkBitmapIndex) return;
  if (AValue >= FCount) throw NxError::Create(cNxErrMultiGridParameter, SMultiGridWrongParameter, esSerious);
  // The canvas must go before EnsureImage, which may give back the very header image it draws on.
  ReleaseWorkDC();
  EnsureImage(AValue);
  nx_graphics::TSurface& surface = AValue < 0 ? *FHeaderBitmap : FRows->GetItem(AValue)->Bitmap();
  FCanvas = std::make_unique<nx_graphics::TRasterCanvas>(surface);
  FCanvas->Font = fCanvasFont;
  // Set last, so if creating the image or canvas raises, the index still says that there is no
  // work image.
  FWorkBitmapIndex = AValue;
}

void TNxActiveRows::Clear() {
  if (fKeepImages) return;
  if (FWorkBitmapIndex >= 0) ReleaseWorkDC();
  while (FRows->GetCount() > 0) delete FRows->Last();
  if (FWorkBitmapIndex == -1) ReleaseWorkDC();
  FHeaderBitmap.reset();
  // Has to come after the rows are deleted, because their destructors hand their images to the
  // spares.
  fSpareImages.clear();
}

void TNxActiveRows::Refresh() {
  if (fKeepImages) return;
  // Rows and images stay; they are just marked for redrawing.
  for (int i = 0; i < FRows->GetCount(); ++i) FRows->GetItem(i)->SetDirty(true);
}

void TNxActiveRows::Scroll(int ACount) {
  // Row positions shift below, so a row's work index would no longer match its image. A header
  // canvas isn't affected and stays.
  if (FWorkBitmapIndex >= 0) ReleaseWorkDC();
  if (ACount > 0) {
    // Rows leaving at the top are deleted and the others move up; those missing at the end are
    // created on demand.
    for (int i = 0; i < ACount && FRows->GetCount() > 0; ++i) delete FRows->First();
  } else if (ACount < 0) {
    // More new rows than the cache keeps would all be trimmed again: as many as it keeps.
    const int64_t inserted = std::min<int64_t>(-static_cast<int64_t>(ACount), std::max(FCount, 0));
    // New rows go in at the front and Trim cuts the end: with 10 cached rows and ACount -3, three
    // are inserted and the last three deleted. The 64-bit type keeps negating the smallest int
    // from overflowing.
    for (int64_t i = 0; i < inserted; ++i) new TNxActiveRow(this, 0);
    Trim();
  }
  // Every row shows another record now: all are drawn again, into the images they keep.
  for (int i = 0; i < FRows->GetCount(); ++i) FRows->GetItem(i)->SetDirty(true);
}

// ---- TNxMultiGrid::TNxBookmarkList

int TNxMultiGrid::TNxBookmarkList::Compare(const TBookmark& A, const TBookmark& B) {
  return FGrid->DataSet()->CompareBookmarks(A, B);
}

void TNxMultiGrid::TNxBookmarkList::ResetCache() {
  // Inserting or deleting shifts positions, so a remembered index, including that of a miss, would
  // be wrong afterwards.
  FCache.clear();
  FCacheIndex = -1;
  FCacheFind = false;
}

bool TNxMultiGrid::TNxBookmarkList::Find(const TBookmark& Item, int& Index) {
  fLastFromCache = false;
  // Repeated queries for the same bookmark skip the search. Misses are cached too, with the
  // position where the item would be inserted.
  if (FCacheIndex >= 0 && !Item.empty() && Item == FCache) {
    fLastFromCache = true;
    Index = FCacheIndex;
    return FCacheFind;
  }
  // Binary search over a list kept in Compare order. Looking for the item at index 3 of 5 tries 2,
  // then 3; the match sets H to 2 and L to 3, which ends the loop. On a miss, L is the insertion
  // position that preserves the order.
  int L = 0, H = Count() - 1;
  bool found = false;
  while (L <= H) {
    const int I = static_cast<int>((static_cast<unsigned>(L) + static_cast<unsigned>(H)) >> 1);
    const int C = Compare(FList[static_cast<size_t>(I)], Item);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        found = true;
        L = I;
      }
    }
  }
  Index = L;
  FCache = Item;
  FCacheIndex = L;
  FCacheFind = found;
  return found;
}

const TBookmark& TNxMultiGrid::TNxBookmarkList::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FList[static_cast<size_t>(Index)];
}

void TNxMultiGrid::TNxBookmarkList::InsertItem(int Index, const TBookmark& Item) {
  // Index equal to Count is allowed here, unlike in GetItem and DeleteAt, because it appends.
  if (Index < 0 || Index > Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FList.insert(FList.begin() + Index, Item);
  ResetCache();
}

void TNxMultiGrid::TNxBookmarkList::DeleteAt(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FList.erase(FList.begin() + Index);
  ResetCache();
}

void TNxMultiGrid::TNxBookmarkList::AddItem(const TBookmark& Item) {
  if (Item.empty()) return;
  int index = 0;
  // Inserting at the position Find reports keeps the list sorted and free of duplicates, which the
  // binary search depends on.
  if (!Find(Item, index)) InsertItem(index, Item);
}

void TNxMultiGrid::TNxBookmarkList::DeleteItem(const TBookmark& Item) {
  if (Item.empty()) return;
  int index = 0;
  if (Find(Item, index)) DeleteAt(index);
}

void TNxMultiGrid::TNxBookmarkList::InvertItem(const TBookmark& Item) {
  if (Item.empty()) return;
  int index = 0;
  if (Find(Item, index))
    DeleteAt(index);
  else
    InsertItem(index, Item);
}

int TNxMultiGrid::TNxBookmarkList::IndexOf(const TBookmark& Item) {
  int index = 0;
  return Find(Item, index) ? index : -1;
}

void TNxMultiGrid::TNxBookmarkList::Clear() {
  if (FList.empty()) return;
  FList.clear();
  ResetCache();
  FGrid->Invalidate();
}

void TNxMultiGrid::TNxBookmarkList::SetLinkActive(bool AValue) {
  if (AValue == FLinkActive) return;
  // Bookmarks are tied to the open dataset, so the selection is dropped both on activation and on
  // deactivation.
  Clear();
  FLinkActive = AValue;
}

TBookmark TNxMultiGrid::TNxBookmarkList::CurrentRow() {
  if (!FLinkActive) throw NxError::Create(cNxErrMultiGridDataSetClosed, SMultiGridDataSetClosed, esSerious);
  return FGrid->DataSet()->GetBookmark();
}

bool TNxMultiGrid::TNxBookmarkList::CurrentRowSelected() {
  int index = 0;
  return Find(CurrentRow(), index);
}

void TNxMultiGrid::TNxBookmarkList::SetCurrentRowSelected(bool AValue) {
  const TBookmark current = CurrentRow();
  if (current.empty()) return;
  int index = 0;
  // Nothing to do if the state already matches. Otherwise index is either the insertion position
  // or the entry to delete.
  if (Find(current, index) == AValue) return;
  if (AValue)
    InsertItem(index, current);
  else
    DeleteAt(index);
  FGrid->InvalidateRow(FGrid->ScreenRow(FGrid->RowIndex()));
}

void TNxMultiGrid::TNxBookmarkList::Delete() {
  TDataSet* dataset = FGrid->DataSet();
  dataset->DisableControls();
  try {
    // Runs backwards so that removing an entry doesn't shift those still to come. An entry leaves
    // the list after its record is deleted, so an error keeps the remaining ones selected.
    for (int i = Count() - 1; i >= 0; --i) {
      DataSetGotoBookmarkOrFail(*dataset, FList[static_cast<size_t>(i)]);
      dataset->Delete();
      DeleteAt(i);
    }
  } catch (...) {
    dataset->EnableControls();
    throw;
  }
  dataset->EnableControls();
}

bool TNxMultiGrid::TNxBookmarkList::Refresh() {
  TDataSet* dataset = FGrid->DataSet();
  bool result = false;
  try {
    // Settles a pending edit first, so the bookmarks are checked against a dataset in browse mode.
    dataset->CheckBrowseMode();
    for (int i = Count() - 1; i >= 0; --i)
      if (!dataset->BookmarkValid(FList[static_cast<size_t>(i)])) {
        result = true;
        DeleteAt(i);
      }
  } catch (...) {
    // Entries may already be gone when an error occurs, so the grid is repainted before the error
    // is passed on.
    if (result) FGrid->Invalidate();
    throw;
  }
  if (result) FGrid->Invalidate();
  return result;
}

}  // namespace nx_nvcl
