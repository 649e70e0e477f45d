// The draw grid (events for the grid's hooks) and the string grid with its sparse storage.
#include "nx/nvcl/grids/uVclGrids.h"

#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace nx_nvcl {

using namespace nx_widgets;

// ---- draw grid

void TNVclCustomDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (!OnDrawCell) return;
  // The handler works in screen coordinates: the rectangle mirrored, the canvas's mirroring
  // off around the call.
  if (!CanvasMirrored()) {
    OnDrawCell(this, ACol, ARow, ARect, AState);
    return;
  }
  // The rectangle is mapped while the canvas is still mirrored, before the switch on the next
  // line.
  const TRect r = fPaintMirror->MapRect(ARect);
  fPaintMirror->SetMirrored(false);
  // A destructor turns mirroring back on, so the rest of the painting is right even when the
  // handler throws.
  struct TRestoreMirror {
    nx_graphics::TMirrorCanvas* Mirror;
    ~TRestoreMirror() { Mirror->SetMirrored(true); }
  } restore{fPaintMirror};
  OnDrawCell(this, ACol, ARow, r, AState);
}

bool TNVclCustomDrawGrid::SelectCell(int ACol, int ARow) {
  // Starts as true: without a handler the cell may be selected, and a handler refuses it by
  // setting the value to false.
  bool result = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, result);
  return result;
}

String TNVclCustomDrawGrid::FetchEditMask(int ACol, int ARow) {
  String result;
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, result);
  return result;
}

String TNVclCustomDrawGrid::FetchEditText(int ACol, int ARow) {
  String result;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, result);
  return result;
}

void TNVclCustomDrawGrid::StoreEditText(int ACol, int ARow, const String& AValue) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, AValue);
}

void TNVclCustomDrawGrid::DoColumnMoved(int AFromIndex, int AToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, AFromIndex, AToIndex);
}

void TNVclCustomDrawGrid::DoRowMoved(int AFromIndex, int AToIndex) {
  if (OnRowMoved) OnRowMoved(this, AFromIndex, AToIndex);
}

void TNVclCustomDrawGrid::TopLeftChanged() {
  // The base class reacts first, so the event handler runs after the grid's own work.
  TNVclCustomGrid::TopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TNVclCustomDrawGrid::FetchPickListItems(int ACol, int ARow, TStrings& AItems) {
  if (OnGetPickListItems) OnGetPickListItems(ACol, ARow, AItems);
}

// ---- sparse pointer array

TSparsePointerArray::TSparsePointerArray(TSPAQuantum AQuantum)
    : fIndexMask(AQuantum == TSPAQuantum::SPASmall ? 15 : 255),
      fSecShift(AQuantum == TSPAQuantum::SPASmall ? 4 : 8),
      fSectionSize(AQuantum == TSPAQuantum::SPASmall ? 16 : 256) {}

TSparsePointerArray::~TSparsePointerArray() {
  for (void** section : fSecDir) delete[] section;
}

// The high bits of the index choose a section and the low bits a slot: with sections of 256, index
// 300 is slot 44 of section 1. A missing section reads as null and is not created.
void* TSparsePointerArray::GetAt(int AIndex) const {
  if (AIndex < 0) return nullptr;
  // Repeated reads of one index are answered from the cache. Negative indexes have already
  // returned, so the value -1 in fCachedIndex matches nothing.
  if (AIndex == fCachedIndex) return fCachedValue;
  const size_t sec = static_cast<size_t>(AIndex) >> fSecShift;
  void* item = nullptr;
  if (sec < fSecDir.size() && fSecDir[sec]) item = fSecDir[sec][static_cast<unsigned>(AIndex) & fIndexMask];
  fCachedIndex = AIndex;
  fCachedValue = item;
  return item;
}

// Returns the address of the slot for writing and creates its section if needed. AIndex must not
// be negative; PutAt checks that.
void** TSparsePointerArray::MakeAt(int AIndex) {
  const size_t sec = static_cast<size_t>(AIndex) >> fSecShift;
  if (fSecDir.size() <= sec) fSecDir.resize(sec + 1, nullptr);
  // The trailing parentheses zero the new section. Without them the unused slots would hold
  // garbage that reads as items.
  if (!fSecDir[sec]) fSecDir[sec] = new void*[fSectionSize]();
  fHighBound = std::max(fHighBound, AIndex);
  // The caller is about to write through the returned pointer, which could leave the cached value
  // stale.
  fCachedIndex = -1;
  return &fSecDir[sec][static_cast<unsigned>(AIndex) & fIndexMask];
}

void TSparsePointerArray::PutAt(int AIndex, void* AItem) {
  if (AIndex < 0) return;
  // Clearing a slot that is already empty must not allocate a section for it or raise the high
  // bound.
  if (!AItem && !GetAt(AIndex)) return;
  *MakeAt(AIndex) = AItem;
  // Only the removal of the topmost item can lower the bound; gaps below it do not matter.
  if (!AItem && AIndex == fHighBound) ResetHighBound();
}

// Visits the stored items in ascending index order and stops at the first non-zero result, which
// it returns. The slot is read before the call and not after it, so a callback may free the item
// it is given.
int TSparsePointerArray::ForAll(const std::function<int(int, void*)>& AFunc) const {
  for (size_t sec = 0; sec < fSecDir.size(); ++sec) {
    void** section = fSecDir[sec];
    if (!section) continue;
    for (unsigned slot = 0; slot < fSectionSize; ++slot)
      if (void* item = section[slot]) {
        const int result = AFunc(static_cast<int>((sec << fSecShift) + slot), item);
        if (result != 0) return result;
      }
  }
  return 0;
}

// The last index holding an item, looked for backwards from the old bound.
void TSparsePointerArray::ResetHighBound() {
  for (long long index = fHighBound; index >= 0;) {
    const size_t sec = static_cast<size_t>(index) >> fSecShift;
    void** section = sec < fSecDir.size() ? fSecDir[sec] : nullptr;
    if (!section) {
      // Jumps to the last slot of the section before: with sections of 16, index 37 in a missing
      // section 2 continues at 31. From section 0 it gives -1, which ends the loop.
      index = static_cast<long long>(sec << fSecShift) - 1;  // the whole section is empty
      continue;
    }
    if (section[static_cast<unsigned>(index) & fIndexMask]) {
      fHighBound = static_cast<int>(index);
      return;
    }
    --index;
  }
  // With no item left the bound is -1, which TSparseList::Put turns into a count of 0.
  fHighBound = -1;
}

int TSparsePointerArray::SectionCount() const {
  // Counts allocated sections, including those whose items have all been removed since, as
  // clearing a slot does not free its section.
  return static_cast<int>(std::count_if(fSecDir.begin(), fSecDir.end(), [](void** s) { return s != nullptr; }));
}

// ---- sparse list

TSparseList::TSparseList(TSPAQuantum AQuantum)
    : fList(std::make_unique<TSparsePointerArray>(AQuantum)), fQuantum(AQuantum) {}

// The count is the highest index plus one, so the largest index has no room.
void TSparseList::CheckIndex(int AIndex) {
  if (AIndex < 0 || AIndex == std::numeric_limits<int>::max())
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
}

// An index past the count is no error here and reads as null.
void* TSparseList::Get(int AIndex) const {
  CheckIndex(AIndex);
  return fList->GetAt(AIndex);
}

void TSparseList::Put(int AIndex, void* AItem) {
  CheckIndex(AIndex);
  fList->PutAt(AIndex, AItem);
  // The count follows the highest stored item, so clearing the last one can shrink it by more than
  // one: with items at 2 and 7, putting null at 7 leaves a count of 3.
  fCount = fList->HighBound() + 1;
}

// The indexes from AFrom on that hold an item, ascending: the shifts below walk the items,
// never the empty indexes between them (a sparse row can end near the grid's extent).
static std::vector<int> ItemIndexesFrom(const TSparsePointerArray& AList, int AFrom) {
  // The indexes are gathered before anything moves. Shifting during the walk would let it meet an
  // item again at its new place.
  std::vector<int> indexes;
  AList.ForAll([&](int AIndex, void*) {
    if (AIndex >= AFrom) indexes.push_back(AIndex);
    return 0;
  });
  return indexes;
}

void TSparseList::Insert(int AIndex, void* AItem) {
  CheckIndex(AIndex);
  // The count already reaches the largest index: one more entry would have no index, and
  // the last one would be pushed out of reach.
  if (fCount == std::numeric_limits<int>::max()) CheckIndex(fCount);
  const std::vector<int> moved = ItemIndexesFrom(*fList, AIndex);
  // Goes from the last item down so that each target slot is already free: with items at 3 and 4
  // and an insert at 3, 4 goes to 5 first and then 3 to 4.
  for (auto i = moved.rbegin(); i != moved.rend(); ++i) {
    fList->PutAt(*i + 1, fList->GetAt(*i));
    fList->PutAt(*i, nullptr);
  }
  fList->PutAt(AIndex, AItem);
  // An insert past the end stretches the list to reach it: a count of 3 and an index of 10 give
  // 11. A null item counts as an entry as well.
  fCount = std::max(fCount, AIndex) + 1;
}

// Removes the entry and closes the gap, but does not free the item; that is left to the owner of
// the pointers.
void TSparseList::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= fCount) return;
  const std::vector<int> moved = ItemIndexesFrom(*fList, AIndex + 1);
  fList->PutAt(AIndex, nullptr);
  // Ascending order here, the opposite of Insert, since each item moves down into a slot that has
  // just been emptied.
  for (int i : moved) {
    fList->PutAt(i - 1, fList->GetAt(i));
    fList->PutAt(i, nullptr);
  }
  --fCount;
}

// The target index is counted after the removal, so the item ends up exactly there: moving 2 to 5
// shifts 3..5 down to 2..4 and puts the item at 5.
void TSparseList::Move(int AFromIndex, int AToIndex) {
  if (AFromIndex == AToIndex) return;
  void* item = Get(AFromIndex);
  Delete(AFromIndex);
  Insert(AToIndex, item);
}

void TSparseList::Exchange(int AIndex1, int AIndex2) {
  // The first item has to be held aside before its slot is overwritten. Either side may be empty,
  // in which case the other item simply changes place.
  void* item = Get(AIndex1);
  Put(AIndex1, Get(AIndex2));
  Put(AIndex2, item);
}

void TSparseList::Clear() {
  // Replacing the array frees its sections but not the items they point to, so owners delete those
  // first.
  fList = std::make_unique<TSparsePointerArray>(fQuantum);
  fCount = 0;
}

// ---- string sparse list

namespace {
// The content of one used cell. A cell with neither text nor object normally has no item at all,
// which is what keeps the list sparse. The object is only referred to; deleting an item leaves it
// alone.
struct TStrItem {
  TObject* FObject = nullptr;
  String FString;
};
TStrItem* AsItem(void* APointer) { return static_cast<TStrItem*>(APointer); }
}  // namespace

TStringSparseList::TStringSparseList(TSPAQuantum AQuantum) : fList(AQuantum) {}

TStringSparseList::~TStringSparseList() {
  fList.ForAll([](int, void* AItem) {
    delete AsItem(AItem);
    return 0;
  });
}

String TStringSparseList::Get(Integer AIndex) const {
  const TStrItem* item = AsItem(fList.Get(AIndex));
  return item ? item->FString : String();
}

TObject* TStringSparseList::GetObject(Integer AIndex) const {
  const TStrItem* item = AsItem(fList.Get(AIndex));
  return item ? item->FObject : nullptr;
}

void TStringSparseList::Changed() {
  if (OnChange) OnChange(this);
}

// Replaces the text and keeps the cell's object. Empty text without an object stores null, so the
// cell takes no item.
void TStringSparseList::Put(Integer AIndex, const String& AText) {
  TStrItem* old = AsItem(fList.Get(AIndex));
  TObject* object = old ? old->FObject : nullptr;
  TStrItem* item = (AText.empty() && !object) ? nullptr : new TStrItem{object, AText};
  try {
    // The new item is stored before the old one is deleted: a failing store leaves the old item in
    // place, and AText may even refer to the old item's own string.
    fList.Put(AIndex, item);
  } catch (...) {
    delete item;
    throw;
  }
  delete old;
  Changed();
}

void TStringSparseList::PutObject(Integer AIndex, TObject* AObject) {
  TStrItem* item = AsItem(fList.Get(AIndex));
  if (item) {
    // An existing item is changed in place and keeps its text. Setting null on an empty cell
    // creates nothing, though Changed is still called.
    item->FObject = AObject;
  } else if (AObject) {
    auto fresh = std::make_unique<TStrItem>(TStrItem{AObject, String()});
    fList.Put(AIndex, fresh.get());
    // Ownership passes to the list only after it has taken the pointer; if Put throws, the
    // unique_ptr still frees the item.
    fresh.release();
  }
  Changed();
}

void TStringSparseList::Insert(Integer AIndex, const String& AText) { InsertObject(AIndex, AText, nullptr); }

void TStringSparseList::InsertObject(Integer AIndex, const String& AText, TObject* AObject) {
  // An item is made here even for empty text and no object, unlike in Put.
  auto item = std::make_unique<TStrItem>(TStrItem{AObject, AText});
  fList.Insert(AIndex, item.get());
  item.release();
  Changed();
}

void TStringSparseList::Delete(Integer AIndex) {
  // A negative index is the sparse list's error; one past the items deletes nothing.
  delete AsItem(fList.Get(AIndex));
  fList.Delete(AIndex);
  Changed();
}

// Swaps only the two item pointers, so text and object travel together.
void TStringSparseList::Exchange(Integer AIndex1, Integer AIndex2) { fList.Exchange(AIndex1, AIndex2); }

void TStringSparseList::Move(Integer ACurIndex, Integer ANewIndex) {
  // The item (or its absence) moves as it is; positions beyond the count are cells too.
  if (ACurIndex == ANewIndex) return;
  fList.Move(ACurIndex, ANewIndex);
  Changed();
}

void TStringSparseList::Clear() {
  // The items must be freed while the list can still reach them; fList.Clear drops the pointers
  // without deleting.
  fList.ForAll([](int, void* AItem) {
    delete AsItem(AItem);
    return 0;
  });
  fList.Clear();
  Changed();
}

// Counts the stored items, not the positions: items at 2 and 7 give 2, although the list's count
// is 8.
int TStringSparseList::ItemCount() const {
  int count = 0;
  fList.ForAll([&](int, void*) {
    ++count;
    return 0;
  });
  return count;
}

// Writes the number of items, then an index and a text for each in ascending order, which ReadList
// insists on. Objects are not written.
void TStringSparseList::WriteList(TComponentWriter& AWriter) const {
  AWriter.WriteInteger(ItemCount());
  fList.ForAll([&](int AIndex, void* AItem) {
    AWriter.WriteInteger(AIndex);
    AWriter.WriteString(AsItem(AItem)->FString);
    return 0;
  });
}

void TStringSparseList::ReadList(TComponentReader& AReader) {
  auto readInt = [&](const char16_t* AWhat) {
    // The type is looked at before the value is read, so a wrong value is reported with the name
    // of what was expected.
    const TValueType type = AReader.NextValue();
    if (type != vaInt8 && type != vaInt16 && type != vaInt32)
      throw EReadError(String(u"String list: ") + AWhat + u" is not an integer");
    return AReader.ReadInteger();
  };
  const Int64 count = readInt(u"the item count");
  if (count < 0 || count >= MaxGridExtents) throw EReadError(Format(u"String list: bad item count %d", {count}));
  std::vector<std::pair<int, String>> pairs;
  // Reserves room for 4096 pairs at most, so that a huge count in a damaged stream does not claim
  // memory before any item has been read.
  pairs.reserve(static_cast<size_t>(std::min<Int64>(count, 4096)));
  Int64 previous = -1;
  for (Int64 i = 0; i < count; ++i) {
    const Int64 index = readInt(u"an item index");
    // Each index must be above the one before, which rules out duplicates and, with previous
    // starting at -1, negative values. Insert shifts later items, so out-of-order indexes would
    // push earlier ones from their places.
    if (index <= previous || index >= MaxGridExtents)
      throw EReadError(Format(u"String list: item index %d out of order or range", {index}));
    previous = index;
    pairs.emplace_back(static_cast<int>(index), AReader.ReadString());
  }
  // Insertion starts only after the whole stream has been read and checked; a read error therefore
  // leaves the list as it was.
  for (const auto& [index, text] : pairs) Insert(index, text);
}

void TStringSparseList::DefineProperties(TFiler& AFiler) {
  AFiler.DefineProperty(
      u"List", [this](TComponentReader& r) { ReadList(r); }, [this](TComponentWriter& w) { WriteList(w); }, true);
}

// ---- row and column views

TGridCoord TStringGridStrings::Position(int AIndex) const {
  // The sign of fIndex tells rows from columns and the offset of one keeps 0 free for a view bound
  // to nothing: 1 is row 0, -1 is column 0 and -4 is column 3.
  if (fIndex > 0) return {AIndex, fIndex - 1};
  if (fIndex < 0) return {-fIndex - 1, AIndex};
  return {-1, -1};
}

Integer TStringGridStrings::GetCount() const {
  // A row view has one string per grid column, and a column view one per grid row.
  if (fIndex > 0) return fGrid->ColCount();
  if (fIndex < 0) return fGrid->RowCount();
  return 0;
}

String TStringGridStrings::Get(Integer AIndex) const {
  const TGridCoord p = Position(AIndex);
  return p.X == -1 ? String() : fGrid->GetCells(p.X, p.Y);
}

TObject* TStringGridStrings::GetObject(Integer AIndex) const {
  const TGridCoord p = Position(AIndex);
  return p.X == -1 ? nullptr : fGrid->GetObjects(p.X, p.Y);
}

void TStringGridStrings::Put(Integer AIndex, const String& AText) {
  const TGridCoord p = Position(AIndex);
  // An unbound view passes -1 as the column, which SetCells refuses with an EListError, while
  // reading from such a view just gives an empty string.
  fGrid->SetCells(p.X, p.Y, AText);
}

void TStringGridStrings::PutObject(Integer AIndex, TObject* AObject) {
  const TGridCoord p = Position(AIndex);
  fGrid->SetObjects(p.X, p.Y, AObject);
}

// The number of strings is fixed by the grid, so the text goes into the first cell without text,
// and -1 means that there was none. Empty text is stored as a space, or the next Add would take
// the same cell again.
Integer TStringGridStrings::Add(const String& AText) {
  const Integer count = GetCount();
  for (Integer i = 0; i < count; ++i)
    if (Get(i).empty()) {
      Put(i, AText.empty() ? String(u" ") : AText);
      return i;
    }
  return -1;
}

void TStringGridStrings::Assign(const TStrings& ASource) {
  BeginUpdate();
  try {
    // Copies only as far as the shorter side reaches; the remaining cells of a longer view keep
    // their content.
    const Integer n = std::min(ASource.GetCount(), GetCount());
    for (Integer i = 0; i < n; ++i) {
      Put(i, ASource.Get(i));
      PutObject(i, ASource.GetObject(i));
    }
  } catch (...) {
    // The update must also be ended on failure, or the grid would go on holding back its repaints.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringGridStrings::Clear() {
  if (fIndex > 0) {
    TStringSparseList* row = fGrid->RowData(fIndex - 1);
    if (!row) return;
    // The indexes are copied first because the calls below change the very list that ForAll would
    // be walking.
    std::vector<int> indexes;
    row->List().ForAll([&](int AIndex, void*) {
      indexes.push_back(AIndex);
      return 0;
    });
    for (int i : indexes) {
      // The object goes first: with it gone, storing empty text removes the item, whereas in the
      // other order an item without content would remain.
      fGrid->SetObjects(i, fIndex - 1, nullptr);
      fGrid->SetCells(i, fIndex - 1, String());
    }
  } else if (fIndex < 0) {
    for (int row = GetCount() - 1; row >= 0; --row) {
      fGrid->SetObjects(-fIndex - 1, row, nullptr);
      fGrid->SetCells(-fIndex - 1, row, String());
    }
  }
}

// Deleting or inserting one string would change the length of a single row or column, which a
// rectangular grid cannot have, so these calls raise an error.
void TStringGridStrings::Delete(Integer) { throw EInvalidGridOperation(SCannotInsertDeleteGridRows); }

void TStringGridStrings::Insert(Integer, const String&) { throw EInvalidGridOperation(SCannotInsertDeleteGridRows); }

void TStringGridStrings::InsertObject(Integer, const String&, TObject*) {
  throw EInvalidGridOperation(SCannotInsertDeleteGridRows);
}

void TStringGridStrings::SetUpdateState(bool AUpdating) { fGrid->ViewUpdateState(AUpdating); }

// ---- string grid

namespace {
// T must be the type that was put into the list, since the void pointers carry no type for the
// delete.
template <class T>
void FreeSparseItems(TSparseList& AList) {
  AList.ForAll([](int, void* AItem) {
    delete static_cast<T*>(AItem);
    return 0;
  });
  AList.Clear();
}
}  // namespace

// Section sizes are chosen once, from the counts the base constructor has set, and are not changed
// when the grid is resized later. Large grids get sections of 256 slots, others of 16.
TNVclStringGrid::TNVclStringGrid(TComponent* AOwner)
    : TNVclDrawGrid(AOwner),
      fData(RowCount() > 256 ? TSPAQuantum::SPALarge : TSPAQuantum::SPASmall),
      fRows(RowCount() > 256 ? TSPAQuantum::SPALarge : TSPAQuantum::SPASmall),
      fCols(ColCount() > 512 ? TSPAQuantum::SPALarge : TSPAQuantum::SPASmall) {}

TNVclStringGrid::~TNVclStringGrid() {
  FreeSparseItems<TStringGridStrings>(fRows);
  FreeSparseItems<TStringGridStrings>(fCols);
  FreeSparseItems<TStringSparseList>(fData);
}

// Null means that nothing has been written to the row yet. A negative row raises the list's error.
TStringSparseList* TNVclStringGrid::RowData(int ARow) const { return static_cast<TStringSparseList*>(fData.Get(ARow)); }

// Rows get their cell list on the first write, so an untouched row costs no list.
TStringSparseList& TNVclStringGrid::EnsureRow(int ARow) {
  TStringSparseList* row = RowData(ARow);
  if (!row) {
    auto fresh =
        std::make_unique<TStringSparseList>(ColCount() > 512 ? TSPAQuantum::SPALarge : TSPAQuantum::SPASmall);
    fData.Put(ARow, fresh.get());
    row = fresh.release();
  }
  return *row;
}

// Creates the view on first use and hands out the same one afterwards. AIndex is its place in the
// list and AViewIndex the signed number that Position decodes.
TStringGridStrings& TNVclStringGrid::EnsureView(TSparseList& AViews, int AIndex, int AViewIndex) {
  auto* view = static_cast<TStringGridStrings*>(AViews.Get(AIndex));
  if (!view) {
    auto fresh = std::make_unique<TStringGridStrings>(this, AViewIndex);
    AViews.Put(AIndex, fresh.get());
    view = fresh.release();
  }
  return *view;
}

String TNVclStringGrid::GetCells(int ACol, int ARow) const {
  const TStringSparseList* row = RowData(ARow);
  return row ? row->Get(ACol) : String();
}

void TNVclStringGrid::SetCells(int ACol, int ARow, const String& AValue) {
  // Tested before EnsureRow so that a negative column does not leave a new, empty row behind.
  if (ACol < 0) throw EListError(Format(u"List index out of bounds (%d)", {ACol}));
  EnsureRow(ARow).Put(ACol, AValue);
  EnsureView(fCols, ACol, -ACol - 1);
  EnsureView(fRows, ARow, ARow + 1);
  CellUpdate(ACol, ARow);
}

TObject* TNVclStringGrid::GetObjects(int ACol, int ARow) const {
  const TStringSparseList* row = RowData(ARow);
  return row ? row->GetObject(ACol) : nullptr;
}

void TNVclStringGrid::SetObjects(int ACol, int ARow, TObject* AValue) {
  if (ACol < 0) throw EListError(Format(u"List index out of bounds (%d)", {ACol}));
  EnsureRow(ARow).PutObject(ACol, AValue);
  EnsureView(fCols, ACol, -ACol - 1);
  EnsureView(fRows, ARow, ARow + 1);
  CellUpdate(ACol, ARow);
}

// The list refuses an index it has no room for (below 0, or the largest) before the view's
// number is made from it: minus the index less one for a column, the index plus one for a row.
TStrings& TNVclStringGrid::GetCols(int AIndex) {
  (void)fCols.Get(AIndex);
  return EnsureView(fCols, AIndex, -AIndex - 1);
}

TStrings& TNVclStringGrid::GetRows(int AIndex) {
  (void)fRows.Get(AIndex);
  return EnsureView(fRows, AIndex, AIndex + 1);
}

// During an update the change is only noted, and ViewUpdateState repaints the whole grid at the
// end; otherwise just this cell is invalidated.
void TNVclStringGrid::CellUpdate(int ACol, int ARow) {
  if (fUpdating || IsUpdating())
    fNeedsUpdating = true;
  else
    InvalidateCellAt(ACol, ARow);
  // The editor is reloaded when the current cell changes under it, except when the change came
  // from the editor through StoreEditText.
  if (ACol == Col() && ARow == Row() && fEditUpdate == 0) ResetInplaceEditor();
}

void TNVclStringGrid::ViewUpdateState(bool AUpdating) {
  fUpdating = AUpdating;
  // The repaint waits until neither a view nor the grid itself is updating, and is left out if no
  // cell was written.
  if (!AUpdating && !IsUpdating() && fNeedsUpdating) {
    Invalidate();
    fNeedsUpdating = false;
  }
}

String TNVclStringGrid::FetchEditText(int ACol, int ARow) {
  String result = GetCells(ACol, ARow);
  // The handler receives the stored text and may replace it before it goes to the editor.
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, result);
  return result;
}

void TNVclStringGrid::StoreEditText(int ACol, int ARow, const String& AValue) {
  // While this counter is above zero CellUpdate leaves the editor alone, so storing its text does
  // not reset it. It has to come down on an exception too.
  ++fEditUpdate;
  try {
    if (GetCells(ACol, ARow) != AValue) SetCells(ACol, ARow, AValue);
  } catch (...) {
    --fEditUpdate;
    throw;
  }
  --fEditUpdate;
  // The event is raised after the text is stored, and also when the text was unchanged.
  TNVclDrawGrid::StoreEditText(ACol, ARow, AValue);
}

void TNVclStringGrid::DoColumnMoved(int AFromIndex, int AToIndex) {
  // Columns have no storage of their own, so every stored row moves its own cell. This is done
  // before the event, whose handler then reads the cells in their new order.
  fData.ForAll([&](int, void* AItem) {
    static_cast<TStringSparseList*>(AItem)->Move(AFromIndex, AToIndex);
    return 0;
  });
  Invalidate();
  TNVclDrawGrid::DoColumnMoved(AFromIndex, AToIndex);
}

void TNVclStringGrid::DoRowMoved(int AFromIndex, int AToIndex) {
  // A row moves as one pointer with all its cells. The row and column views stay, as they are tied
  // to positions and not to content.
  fData.Move(AFromIndex, AToIndex);
  Invalidate();
  TNVclDrawGrid::DoRowMoved(AFromIndex, AToIndex);
}

void TNVclStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (!DefaultDrawing()) {
    // Without default drawing the full cell rectangle goes to the inherited method, which also
    // deals with a mirrored canvas.
    TNVclDrawGrid::DrawCell(ACol, ARow, ARect, AState);
    return;
  }
  // One pixel is left free on each side; both the handler and the text below get this smaller
  // rectangle, and cells with nothing left inside are skipped.
  TRect r{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
  if (r.IsEmpty()) return;
  if (OnDrawCell) {
    OnDrawCell(this, ACol, ARow, r, AState);
    return;
  }
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  const String text = GetCells(ACol, ARow);
  if (text.empty()) return;
  const int width = canvas->TextWidth(text);
  int x;
  switch (GetCellAlignments(ACol, ARow)) {
    case TGridAlignment::taRightJustify: x = r.Right - width - 5; break;
    // With a left edge of 10, a width of 100 and text 40 wide, x is 40. Wider text gives a start
    // left of the cell, and TextRect clips it to r.
    case TGridAlignment::taCenter: x = r.Left + (r.Width() - width) / 2; break;
    default: x = r.Left + 5; break;
  }
  const int y = r.Top + (r.Height() - canvas->TextHeight(text)) / 2;
  // A clear brush keeps the text from painting over the background already drawn in the cell.
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsClear;
  canvas->TextRect(r, x, y, text);
}

}  // namespace nx_nvcl
