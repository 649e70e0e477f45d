// The data grid's multi-select: the kinds of dataset, the change brackets that report a
// bulk change once, selecting, deselecting and inverting by id lists or all rows, the walk
// among selected rows, the lists made from the selection and the navigator's questions.
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/objects/rows/uDataItems.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/dialogs/iGridFindDialog.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "platform/runtime/Scope.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/runtime/uError.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"

#include <algorithm>

namespace nx_nvcl {

const char16_t* const SNxDBGridSelectingCaption = u"Odznačovanie záznamov";
const char16_t* const SNxDBGridSelectingText = u"Označovanie záznamov v gride";
// The %s receives the count of selected rows, which Progress turns into text before formatting.
const char16_t* const SNxDBGridSelectingProgress = u"Označovanie záznamov v gride: %s";
const char16_t* const SNxDBGridDeselectingCaption = u"Odznačovanie záznamov";
const char16_t* const SNxDBGridDeselectingText = u"Odznačovanie záznamov v gride";
const char16_t* const SNxDBGridDeselectingProgress = u"Odznačovanie záznamov v gride: %s";

namespace {

// The wait window of a bulk operation: shown at once, closed with a 100 ms delay.
class TNxDBGridWait {
 public:
  TNxDBGridWait(const String& ACaption, const String& AText) { WaitWinManager().Start(ACaption, AText, 0, 0); }
  ~TNxDBGridWait() { WaitWinManager().Stop(100); }
  // Copying is forbidden because each copy's destructor would stop the wait window once more,
  // against a single Start.
  TNxDBGridWait(const TNxDBGridWait&) = delete;
  TNxDBGridWait& operator=(const TNxDBGridWait&) = delete;
  void Progress(const char16_t* AFormat, int ASelected) { WaitWinManager().SetText(Format(AFormat, {IntToStr(ASelected)})); }
};

// The items of a data dataset's collection in collection order.
std::vector<TNxDataItem*> NxDBGridItems(TNxDataDataSet* ADataSet) {
  // Plain pointers into the collection, which the vector does not own. A null result from
  // GetAllItems gives an empty vector, so callers simply loop over nothing.
  std::vector<TNxDataItem*> items;
  if (auto all = ADataSet->Collection()->GetAllItems())
    for (Integer i = 0; i < all->GetCount(); ++i) items.push_back(all->GetItem(i));
  return items;
}

// The index of AKey in a list sorted by CompareText (the first equal entry); -1 when absent.
int NxDBGridBisect(const TStringList& AList, const std::function<int(const String&)>& ACompare) {
  // The list must already be sorted in the order ACompare implies, where a negative result means
  // the key lies before the entry. For key B in A, B, B, C the first probe is index 1, an equal
  // entry; the search then goes on in index 0 only, finds A too small and returns 1.
  int lo = 0, hi = AList.Count() - 1, found = -1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = ACompare(AList.Get(mid));
    if (c == 0) {
      // An equal entry is remembered and the search continues to its left, so that among
      // duplicates the lowest index is returned.
      found = mid;
      hi = mid - 1;
    } else if (c < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return found;
}

}  // namespace

// Builds the bookmark from the item's address, lowest byte first: address 0x12345678 becomes 78 56
// 34 12 followed by zeros. Sequenced code can thus select or test an item without moving the
// dataset's cursor. The bytes must equal those the dataset gives for the same row, or Contains
// would miss it, and they mean something only while the item lives.
TBytes TNxDBGrid::ItemBookmark(TNxDataItem* AItem) {
  TBytes result(TNxDataDataSet::cDataBookmarkSize, 0);
  const uint64_t address = reinterpret_cast<uintptr_t>(AItem);
  for (size_t i = 0; i < result.size(); ++i) result[i] = Byte(address >> (8 * i));
  return result;
}

// ---- switch and bracket

void TNxDBGrid::SetMultiSelect(bool AValue) {
  TNCLDBGrid::SetMultiSelect(AValue);
  // The panel gets the value read back from the grid, after the base class has handled the change,
  // and not the raw argument.
  if (fInfoGridPanel) fInfoGridPanel->SetMultiSelect(MultiSelect());
  if (Designing() && !AValue) {
    fMultiSelectButtonCaption.clear();
    fMultiSelectButtonHint.clear();
  }
}

void TNxDBGrid::SetMultiSelectButtonCaption(const String& AValue) {
  // The condition covers both tests together: only at design time is a caption made of blanks
  // stored as empty. At run time the text is kept exactly as given.
  fMultiSelectButtonCaption = Designing() && Trim(AValue).empty() ? String() : AValue;
}

void TNxDBGrid::SetMultiSelectButtonHint(const String& AValue) {
  fMultiSelectButtonHint = Designing() && Trim(AValue).empty() ? String() : AValue;
}

// Handles one change of the selection. The earlier handler runs first, then the change is counted
// and the cached sorted list dropped, since it no longer matches the selection. The bracket of its
// own makes a lone change report at once, while a change inside an outer bracket only adds to the
// counter.
void TNxDBGrid::SelectedRowsChanged(TObject* ASender) {
  BeginSelectedRowsChange();
  try {
    if (fOldOnSelectedRowsChange) fOldOnSelectedRowsChange(ASender);
    ++fSelectedRowsChangeCounter;
    fSortedSelectedRows = nullptr;
  } catch (...) {
    // The bracket is closed on failure too; otherwise the nesting counter would stay raised and
    // later changes would never be reported.
    EndSelectedRowsChange();
    throw;
  }
  EndSelectedRowsChange();
}

// Closes one bracket level, and only the outermost one reports. With two nested brackets and 50
// row changes, the inner end takes the level from 2 to 1 and returns; the outer end reaches 0,
// finds 50 changes and calls DoSelectedRowsChange once. A bracket without changes reports nothing.
void TNxDBGrid::EndSelectedRowsChange() {
  --fBeginEndSelectedRowsChangeCounter;
  if (fBeginEndSelectedRowsChangeCounter < 0) {
    // The level is put back to zero before the assertion, so that an unmatched end does not
    // unbalance the brackets that follow.
    fBeginEndSelectedRowsChangeCounter = 0;
    AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  }
  if (fBeginEndSelectedRowsChangeCounter > 0) return;
  const bool changed = fSelectedRowsChangeCounter > 0;
  // Cleared before the handler is called, so that a selection change made inside the handler is
  // counted afresh.
  fSelectedRowsChangeCounter = 0;
  if (changed) DoSelectedRowsChange();
}

void TNxDBGrid::DoSelectedRowsChange() {
  if (!AfterSelectionChanged) return;
  TStringList list;
  // False keeps the current row from standing in for an empty selection: after everything is
  // deselected the handler gets an empty list.
  FillListFromSelectedRows(&list, false);
  AfterSelectionChanged(this, &list);
}

// ---- kinds of dataset

TDataSet* TNxDBGrid::SourceDataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

bool TNxDBGrid::IsDataSetDriven() const { return SourceDataSet() != nullptr; }

bool TNxDBGrid::IsDataDataSetDriven() const { return dynamic_cast<TNxDataDataSet*>(SourceDataSet()) != nullptr; }

TNxDataDataSet* TNxDBGrid::DataDataSet() const { return dynamic_cast<TNxDataDataSet*>(SourceDataSet()); }

// Needs a dataset derived from TNxCustomObjectDataSet and throws for another kind, as well as when
// there is no dataset at all.
String TNxDBGrid::GetID(const TBytes& ABookmark) {
  auto* ds = dynamic_cast<TNxCustomObjectDataSet*>(SourceDataSet());
  if (!ds) throw EInvalidCast(u"Invalid class typecast");
  return ds->BookmarkToID(ABookmark);
}

// The way back from a bookmark to its data item. Paging datasets are refused before the cast is
// tried; the result is null when the lookup finds no item, so callers test it before use.
TNxDataItem* TNxDBGrid::DataItem(const TBytes& ABookmark) {
  TDataSet* ds = SourceDataSet();
  if (ds && SupportsObject<INxPagingDataSet>(ds))
    throw NxError::Create(0, u"GetSelectedDataItem not implemented on PagingDataSet", esSerious);
  TNxDataDataSet* data = DataDataSet();
  if (!data) throw EInvalidCast(u"Invalid class typecast");
  TNxDataItem* item = nullptr;
  data->Collection()->GetDataItemByBookmark(ABookmark, item);
  return item;
}

std::vector<TBytes> TNxDBGrid::SelectedSnapshot() {
  // Read from the set itself: the list's cached array is renewed only after its change
  // handlers ran, and this grid reads the selection inside them.
  std::vector<TBytes> result;
  for (const TBytes& bookmark : SelectedRows()) result.push_back(bookmark);
  return result;
}

bool TNxDBGrid::CheckSelectedRows() { return SelectedRows().Count() > 0; }

// ---- selecting

Integer TNxDBGrid::SelectAll() { return SelectRowsFromParams(nullptr); }

Integer TNxDBGrid::UnselectAll() { return UnSelectRows(nullptr); }

Integer TNxDBGrid::SelectRowsFromParams(TNxParameters* AParams) {
  TStringList ids;
  if (AParams) {
    // Null and empty differ here: null means all rows, an empty set means none. Without this
    // return an empty set would leave ids empty, which SelectRows takes as a request for every
    // row.
    if (AParams->Count() == 0) return 0;
    // The key type is judged by the first parameter alone; the others are converted to strings
    // without such a test.
    if (CfxBusinessKeyTyped::KeyDataTypeFromDataType(AParams->Params(0)->DataType()) != ktString)
      throw NxError::Create(0, u"Selecting rows based on params works only for IDs", esSerious);
    ParamValuesToStrings(AParams, &ids);
  }
  return SelectRows(&ids);
}

Integer TNxDBGrid::SelectRows(const String& ARows) {
  TStringList ids;
  ZUDString::Split(ARows, u";", &ids);
  return SelectRows(&ids);
}

Integer TNxDBGrid::SelectRows(TStrings* ARows) {
  TProfilerScope profile(*this, u"SelectRows");
  if (!IsDataSetDriven()) return 0;
  return IsDataSetSequenced() ? SelectRowsSequenced(ARows) : SelectRowsNotSequenced(ARows);
}

// Selects straight from the collection without moving the cursor. With ids it first builds a
// sorted index of all items and then looks up each id by bisection, instead of scanning the
// collection for each one. Ids without an item are passed over. Rows selected before stay
// selected.
Integer TNxDBGrid::SelectRowsSequenced(TStrings* ARows) {
  TDataSet* ds = SourceDataSet();
  TNxDataDataSet* data = DataDataSet();
  // The direct road reads the collection and does not ask OnFilterRecord, so a dataset with such a
  // handler is walked row by row instead. The same goes for datasets that have no data item
  // collection.
  if (ds->OnFilterRecord() || !data) return SelectRowsInCommonDataSet(TNxHowToSelectCommonDataSet::hsAll, ARows);
  // A null list and an empty one both mean all rows.
  const bool byIds = ARows && ARows->Count() > 0;
  BeginSelectedRowsChange();
  Integer result = 0;
  try {
    // Declared inside the try block, so the wait window is told to stop before the closing bracket
    // runs the change handler, and also when an exception leaves the block.
    TNxDBGridWait wait(SNxDBGridSelectingCaption, SNxDBGridSelectingText);
    TNxTypedStringList typed;
    std::vector<TNxDataItem*> items = NxDBGridItems(data);
    int n = 0;
    for (TNxDataItem* item : items) {
      if (byIds) {
        // The item's pointer travels with its id through the sort, so the index found later leads
        // directly to the item.
        typed.AddObject(item->ID(), reinterpret_cast<TObject*>(item));
      } else {
        const TBytes bookmark = ItemBookmark(item);
        SelectedRows().SelectBookmark(bookmark);
      }
      // The text is renewed at the 1st, 101st, 201st item and so on, because doing it for each row
      // would slow a large selection.
      if (n++ % 100 == 0) wait.Progress(SNxDBGridSelectingProgress, SelectedRows().Count());
    }
    if (byIds) {
      typed.Sort();
      for (Integer i = 0; i < ARows->Count(); ++i) {
        const String id = ARows->Get(i);
        const int at = NxDBGridBisect(typed, [&](const String& AEntry) { return CfxBusinessKey::Compare(ktString, id, AEntry); });
        if (at >= 0) {
          const TBytes bookmark = ItemBookmark(reinterpret_cast<TNxDataItem*>(typed.GetObject(at)));
          SelectedRows().SelectBookmark(bookmark);
        }
        if (i % 100 == 0) wait.Progress(SNxDBGridSelectingProgress, SelectedRows().Count());
      }
    }
    // The size of the whole selection, including rows selected earlier, and not the number just
    // added.
    result = SelectedRows().Count();
  } catch (...) {
    EndSelectedRowsChange();
    Invalidate();
    throw;
  }
  EndSelectedRowsChange();
  Invalidate();
  return result;
}

Integer TNxDBGrid::SelectRowsNotSequenced(TStrings* ARows) {
  BeginSelectedRowsChange();
  Integer result = 0;
  try {
    result = SelectRowsInCommonNotSequencedDataSet(ARows);
  } catch (...) {
    EndSelectedRowsChange();
    throw;
  }
  EndSelectedRowsChange();
  return result;
}

Integer TNxDBGrid::SelectRowsInCommonNotSequencedDataSet(TStrings* AList) {
  TDataSet* ds = SourceDataSet();
  auto selector = SupportsObject<INxDataSetRowSelection>(ds);
  // A dataset that can select rows by itself is given the work, together with the id list; others
  // are walked row by row.
  if (!selector) return SelectRowsInCommonDataSet(TNxHowToSelectCommonDataSet::hsAll, AList);
  TNxDBGridWait wait(SNxDBGridSelectingCaption, SNxDBGridSelectingText);
  TControlsOff off(ds);
  const TBookmark here = ds->GetBookmark();
  selector->SelectRows(&SelectedRows(), AList);
  // The cursor is moved back only if the selector left it on another row.
  if (!here.empty() && ds->CompareBookmarks(here, ds->GetBookmark()) != 0) ds->GotoBookmark(here);
  return SelectedRows().Count();
}

// The general road: it visits each row the dataset offers from First to Eof. With hsInverse every
// row is toggled and the id list plays no part; with hsAll rows already selected are left alone.
// It opens no change bracket itself, so a caller that wants a single report has to hold one.
Integer TNxDBGrid::SelectRowsInCommonDataSet(TNxHowToSelectCommonDataSet AHow, TStrings* AList) {
  TProfilerScope profile(*this, u"SelectRowsInCommonDataSet");
  TDataSet* ds = SourceDataSet();
  TNxDBGridWait wait(SNxDBGridSelectingCaption, SNxDBGridSelectingText);
  TControlsOff off(ds);
  const TBookmark here = ds->GetBookmark();
  TNxDataDataSet* data = DataDataSet();
  const bool useList = data && AList && AList->Count() > 0;
  int n = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const TBytes bookmark = ds->GetBookmark();
    const bool selected = SelectedRows().Contains(bookmark);
    if (AHow == TNxHowToSelectCommonDataSet::hsInverse) {
      SelectedRows().ToggleBookmark(bookmark);
    } else if (!selected) {
      if (!useList) {
        SelectedRows().SelectBookmark(bookmark);
      } else if (TNxDataItem* item = data->CurrentItem()) {
        if (AList->IndexOf(item->ID()) >= 0) SelectedRows().SelectBookmark(bookmark);
      }
    }
    if (++n % 100 == 0) wait.Progress(SNxDBGridSelectingProgress, SelectedRows().Count());
  }
  // The starting row may no longer be valid after the walk. Then the cursor goes to the first row,
  // as it would otherwise stay at the end.
  if (!here.empty() && ds->BookmarkValid(here)) {
    if (ds->CompareBookmarks(here, ds->GetBookmark()) != 0) ds->GotoBookmark(here);
  } else {
    ds->First();
  }
  return SelectedRows().Count();
}

// ---- deselecting and inverting

Integer TNxDBGrid::UnSelectRows(TNxParameters* AParams) {
  if (!IsDataSetDriven()) return 0;
  if (AParams && AParams->Count() == 0) return 0;
  TNxDataDataSet* data = DataDataSet();
  if (!AParams && !data) {
    // On this road the result is the count that was selected before clearing; the bracketed road
    // below returns what is still selected.
    const Integer before = SelectedRows().Count();
    SelectedRows().Clear();
    return before;
  }
  const bool sequenced = IsDataSetSequenced();
  if (!data) throw EInvalidCast(u"Invalid class typecast");
  BeginSelectedRowsChange();
  Integer result = 0;
  try {
    if (!AParams) {
      SelectedRows().Clear();
    } else if (sequenced) {
      TNxDBGridWait wait(SNxDBGridDeselectingCaption, SNxDBGridDeselectingText);
      TStringList ids;
      for (TNxDataItem* item : NxDBGridItems(data)) ids.AddObject(item->ID(), reinterpret_cast<TObject*>(item));
      ids.Sort();
      for (Integer i = 0; i < AParams->Count(); ++i) {
        TNxParameter* member = AParams->Params(i);
        // The parameter is the left side of the comparison and the list entry the right, as the
        // bisection expects. A negative result sends the search to the lower half.
        const int at = NxDBGridBisect(
            ids, [&](const String& AEntry) { return CfxBusinessKeyTyped::CompareParameterWithString(member, AEntry); });
        if (at >= 0) {
          const TBytes bookmark = ItemBookmark(reinterpret_cast<TNxDataItem*>(ids.GetObject(at)));
          SelectedRows().UnselectBookmark(bookmark);
        }
        if (i % 100 == 0) wait.Progress(SNxDBGridDeselectingProgress, SelectedRows().Count());
      }
    } else {
      TNxDBGridWait wait(SNxDBGridDeselectingCaption, SNxDBGridDeselectingText);
      TStringList ids;
      ParamValuesToStrings(AParams, &ids);
      ids.Sort();
      TControlsOff off(data);
      const TBookmark here = data->GetBookmark();
      // A copy is walked because UnselectBookmark changes the selection during the loop.
      const std::vector<TBytes> snapshot = SelectedSnapshot();
      int n = 0;
      for (const TBytes& bookmark : snapshot) {
        if (ids.IndexOf(GetID(bookmark)) >= 0) SelectedRows().UnselectBookmark(bookmark);
        if (n++ % 100 == 0) wait.Progress(SNxDBGridDeselectingProgress, SelectedRows().Count());
      }
      // Restores the row the user was on, in case resolving the ids moved the cursor.
      if (!here.empty() && data->CompareBookmarks(here, data->GetBookmark()) != 0) data->GotoBookmark(here);
    }
    result = SelectedRows().Count();
  } catch (...) {
    EndSelectedRowsChange();
    Invalidate();
    throw;
  }
  EndSelectedRowsChange();
  Invalidate();
  return result;
}

// Inverts a sequenced data dataset by noting the selected ids, selecting all rows and deselecting
// the noted ones. With rows A, B, C, D and B and D selected, SelectAll gives four rows,
// UnSelectRows takes away B and D, and A and C remain, so the result is 2. Other datasets use
// their own selector or the toggling walk.
Integer TNxDBGrid::InvertSelectedRows() {
  TProfilerScope profile(*this, u"InvertSelectedRows");
  TDataSet* ds = SourceDataSet();
  if (!ds) return 0;
  if (!IsDataSetSequenced()) {
    auto selector = SupportsObject<INxDataSetRowSelection>(ds);
    if (!selector) return SelectRowsInCommonDataSet(TNxHowToSelectCommonDataSet::hsInverse, nullptr);
    TNxDBGridWait wait(SNxDBGridSelectingCaption, SNxDBGridSelectingText);
    selector->InvertSelection(&SelectedRows());
    return SelectedRows().Count();
  }
  if (!DataDataSet()) return SelectRowsInCommonDataSet(TNxHowToSelectCommonDataSet::hsInverse, nullptr);
  TNxParameters ids;
  // The ids must be gathered before SelectAll, after which the old selection can no longer be told
  // from the new one.
  for (const TBytes& bookmark : SelectedSnapshot())
    if (TNxDataItem* item = DataItem(bookmark)) ids.New<TNxStringParameter>(String())->SetAsString(item->ID());
  // The outer bracket joins both steps into one report; without it the handler would also see the
  // passing state with all rows selected.
  BeginSelectedRowsChange();
  try {
    SelectAll();
    if (ids.Count() > 0) UnSelectRows(&ids);
  } catch (...) {
    EndSelectedRowsChange();
    throw;
  }
  EndSelectedRowsChange();
  return SelectedRows().Count();
}

// ---- walking among the selected rows

bool TNxDBGrid::GotoNextBookmark() { return IsDataSetSequenced() ? GotoBookmarkSequenced(1) : GotoBookmarkNotSequenced(1); }

bool TNxDBGrid::GotoPrevBookmark() { return IsDataSetSequenced() ? GotoBookmarkSequenced(-1) : GotoBookmarkNotSequenced(-1); }

// Searches the collection from the neighbour of the current row in the direction of AStep, so the
// current row itself never counts as a hit. With rows 1 and 4 selected and the cursor on 2, a step
// of 1 tests 3 and stops at 4, and a step of -1 stops at 1. Without a selected row on that side
// the cursor stays and the result is false.
bool TNxDBGrid::GotoBookmarkSequenced(int AStep) {
  TNxDataDataSet* data = DataDataSet();
  if (!data) return false;
  std::vector<TNxDataItem*> items = NxDBGridItems(data);
  TNxDataItem* current = data->CurrentItem();
  const auto at = std::find(items.begin(), items.end(), current);
  if (!current || at == items.end()) return false;
  for (long i = (at - items.begin()) + AStep; i >= 0 && i < static_cast<long>(items.size()); i += AStep)
    if (SelectedRows().Contains(ItemBookmark(items[i]))) {
      data->SetDataBookmark(items[i]);
      return true;
    }
  return false;
}

// Sorts the selection into the dataset's order and keeps the list until the selection changes. The
// caller gets the cached list itself, not a copy, so it must not alter it.
TIntfPtr<INxList<TBytes>> TNxDBGrid::GetSortedSelectedRows() {
  if (fSortedSelectedRows) return fSortedSelectedRows;
  TNxDataDataSet* data = DataDataSet();
  if (!data) throw EInvalidCast(u"Invalid class typecast");
  // The dataset orders the data layer's bookmark list.
  ::TBookmarkList copy;
  for (const TBytes& bookmark : SelectedSnapshot()) copy.Add(bookmark);
  // The current row joins the list only while GotoBookmarkNotSequenced asks for it, to give the
  // walk a place to start from.
  if (fAddActualBookmartToSortedSelectedRows) copy.Add(data->GetBookmark());
  fSortedSelectedRows = data->SortBookmarkList(copy);
  return fSortedSelectedRows;
}

// Finds the neighbour in the sorted selection. With A, C, F selected and the cursor on C, a step
// of 1 goes from index 1 to 2, which is F. If the cursor is on the unselected D, the list becomes
// A, C, D, F for this call, so the steps lead to F or C.
bool TNxDBGrid::GotoBookmarkNotSequenced(int AStep) {
  if (SelectedRows().Count() == 0) return false;
  TNxDataDataSet* data = DataDataSet();
  if (!data) throw EInvalidCast(u"Invalid class typecast");
  bool moved = false;
  TControlsOff off(data);
  try {
    const TBytes current = data->GetBookmark();
    const bool currentOut = !SelectedRows().Contains(current);
    fAddActualBookmartToSortedSelectedRows = currentOut;
    // A cached list holds only selected rows, so it must be built again with the current row in
    // it.
    if (currentOut) fSortedSelectedRows = nullptr;
    auto sorted = GetSortedSelectedRows();
    int index = -1;
    for (Integer i = 0; i < sorted->GetCount(); ++i)
      if (sorted->GetItem(i) == current) {
        index = i;
        break;
      }
    const int target = index + AStep;
    // If the current row is not found, index stays -1 and a step of 1 would give target 0. Asking
    // for more than 0 when going forward refuses that jump to the first entry; going back, the
    // target -2 fails by itself.
    if ((AStep > 0 ? target > 0 : target >= 0) && target < sorted->GetCount()) {
      data->GotoBookmark(sorted->GetItem(target));
      moved = true;
    }
  } catch (...) {
    if (fAddActualBookmartToSortedSelectedRows) fSortedSelectedRows = nullptr;
    fAddActualBookmartToSortedSelectedRows = false;
    throw;
  }
  // The list with the extra row must not stay in the cache, or the next walk would treat an
  // unselected row as selected. The catch block does the same.
  if (fAddActualBookmartToSortedSelectedRows) fSortedSelectedRows = nullptr;
  fAddActualBookmartToSortedSelectedRows = false;
  return moved;
}

// ---- lists from the selection

void TNxDBGrid::CollectSelectedIds(const char16_t* AProfile, bool AUseRowSelect, bool AByBookmark,
                                   const std::function<void(const String&)>& AAdd) {
  TProfilerScope profile(*this, AProfile);
  TNxDataDataSet* data = DataDataSet();
  if (!data) return;
  if (!AByBookmark && IsDataSetSequenced()) {
    // The ids of the data items; only that road refuses a paging dataset.
    TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
    FillListFromSelectedRows(items.get(), AUseRowSelect);
    for (Integer i = 0; i < items->GetCount(); ++i) AAdd(items->GetItem(i)->ID());
  } else {
    for (const TBytes& bookmark : SelectedSnapshot()) AAdd(GetID(bookmark));
    // The current row stands in only when nothing is selected, and only if its bookmark is still
    // valid.
    if (SelectedRows().Count() == 0 && AUseRowSelect) {
      const TBytes current = data->GetBookmark();
      if (!current.empty() && data->BookmarkValid(current)) AAdd(GetID(current));
    }
  }
}

void TNxDBGrid::FillListFromSelectedRows(TStrings* AList, bool AUseRowSelect) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  CollectSelectedIds(u"FillListFromSelectedRows.TStrings", AUseRowSelect, false,
                     [AList](const String& AId) { AList->Add(AId); });
}

void TNxDBGrid::FillListFromSelectedRows(INxList<String>* AList, bool AUseRowSelect) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  CollectSelectedIds(u"FillListFromSelectedRows.INxList", AUseRowSelect, false,
                     [AList](const String& AId) { AList->Add(AId); });
}

void TNxDBGrid::FillListFromSelectedRows(INxHashSet<String>* AList, bool AUseRowSelect) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  CollectSelectedIds(u"FillListFromSelectedRows.INxList", AUseRowSelect, false,
                     [AList](const String& AId) { AList->Add(AId); });
}

void TNxDBGrid::FillListFromSelectedRows(INxList<TIntfPtr<INxBusinessMoniker>>* AList, bool AUseRowSelect) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  std::vector<String> ids;
  // The ids are asked for by bookmark, which avoids the data item list and with it the refusal of
  // paging datasets.
  CollectSelectedIds(u"FillListFromSelectedRows.INxListOfMonikers", AUseRowSelect, true,
                     [&ids](const String& AId) { ids.push_back(AId); });
  if (ids.empty()) return;
  auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(SourceDataSet());
  if (!objects) throw EInvalidCast(u"Invalid class typecast");
  for (const String& id : ids) AList->Add(objects->GetMonikerById(id));
}

void TNxDBGrid::FillListFromSelectedRows(TList* AList, bool AUseRowSelect) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  FillListFromSelectedRows(items.get(), AUseRowSelect);
  // Cleared only after the temporary list was filled, so an exception leaves the caller's list as
  // it was. The pointers stored afterwards are not owned by AList.
  AList->Clear();
  for (Integer i = 0; i < items->GetCount(); ++i) AList->Add(items->GetItem(i));
}

void TNxDBGrid::FillListFromCurrentRow(INxList<String>* AList) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  TNxDataDataSet* data = DataDataSet();
  if (!data) return;
  if (TNxDataItem* item = data->CurrentItem()) AList->Add(item->ID());
}

void TNxDBGrid::FillStringsFromSelectedRows(TStrings* AList) { FillListFromSelectedRows(AList, true); }

void TNxDBGrid::FillStringFromSelectedRows(String& AString, bool AUseRowSelect) {
  TProfilerScope profile(*this, u"FillStringFromSelectedRows");
  TStringList list;
  FillListFromSelectedRows(&list, AUseRowSelect);
  AString.clear();
  for (Integer i = 0; i < list.Count(); ++i) {
    // The separator goes between ids only, giving A;B;C. SelectRows splits its string at the same
    // sign, so the text can be handed back to it.
    if (i > 0) AString += u";";
    AString += list.Get(i);
  }
}

void TNxDBGrid::RefusePagingDataSet(const char16_t* AOperation) {
  TDataSet* ds = SourceDataSet();
  if (ds && SupportsObject<INxPagingDataSet>(ds))
    throw ENotSupportedException(Format(u"Method %0:s is not supported on PagingDataSet", {String(AOperation)}));
}

void TNxDBGrid::FillListFromCurrentRow(INxDataItemList* AList) {
  RefusePagingDataSet(u"FillListFromCurrentRow");
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  TNxDataDataSet* data = DataDataSet();
  if (!data) return;
  if (TNxDataItem* item = data->CurrentItem()) AList->Add(item);
}

void TNxDBGrid::FillListFromCurrentRow(TStrings* AList) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  FillListFromCurrentRow(items.get());
  AList->Clear();
  for (Integer i = 0; i < items->GetCount(); ++i) AList->Add(items->GetItem(i)->ID());
}

void TNxDBGrid::FillListFromSelectedRows(INxDataItemList* AList, bool AUseRowSelect) {
  RefusePagingDataSet(u"FillListFromSelectedRows");
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  TNxDataDataSet* data = DataDataSet();
  if (!data) return;
  for (const TBytes& bookmark : SelectedSnapshot())
    if (TNxDataItem* item = DataItem(bookmark)) AList->Add(item);
  // Both counts are tested: if rows are selected but none of them gives an item, the list stays
  // empty and the current row is not passed off as the selection.
  if (AList->GetCount() == 0 && SelectedRows().Count() == 0 && AUseRowSelect)
    if (TNxDataItem* item = data->CurrentItem()) AList->Add(item);
}

void TNxDBGrid::FillListFromSelectedRows(INxBookmarkList* AList, bool AUseRowSelect) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  TDataSet* ds = SourceDataSet();
  if (!ds) return;
  for (const TBytes& bookmark : SelectedSnapshot()) AList->Add(bookmark);
  if (SelectedRows().Count() == 0 && AUseRowSelect && ds->Active() && !ds->IsEmpty()) AList->Add(ds->GetBookmark());
}

void TNxDBGrid::FillSortedListFromSelectedRows(INxDataItemList* AList) {
  RefusePagingDataSet(u"FillSortedListFromSelectedRows");
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  TNxDataDataSet* data = DataDataSet();
  if (!data) return;
  const Integer selected = SelectedRows().Count();
  // With no selection the current row is always used; unlike the unsorted lists, there is no flag
  // to prevent it.
  if (selected == 0) {
    if (TNxDataItem* item = data->CurrentItem()) AList->Add(item);
    return;
  }
  // The collection's order; the walk ends once every selected row was met.
  for (TNxDataItem* item : NxDBGridItems(data)) {
    if (AList->GetCount() >= selected) break;
    if (SelectedRows().Contains(ItemBookmark(item))) AList->Add(item);
  }
}

void TNxDBGrid::FillSortedListFromSelectedRows(TStrings* AList) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  FillSortedListFromSelectedRows(items.get());
  AList->Clear();
  for (Integer i = 0; i < items->GetCount(); ++i) AList->Add(items->GetItem(i)->ID());
}

void TNxDBGrid::FillSortedListFromSelectedRows(INxBookmarkList* AList) {
  TProfilerScope profile(*this, u"FillSortedListFromSelectedRows");
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  TDataSet* ds = SourceDataSet();
  if (!ds) return;
  TNxDataDataSet* data = DataDataSet();
  if (SelectedRows().Count() == 0) {
    if (data) {
      if (data->CurrentItem()) AList->Add(data->GetBookmark());
    } else if (ds->Active() && !ds->IsEmpty()) {
      AList->Add(ds->GetBookmark());
    }
    return;
  }
  if (IsDataSetSequenced()) {
    if (data) {
      TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
      FillSortedListFromSelectedRows(items.get());
      // Item and bookmark convert into each other, so the sorted item list serves here without
      // moving the cursor.
      for (Integer i = 0; i < items->GetCount(); ++i) AList->Add(ItemBookmark(items->GetItem(i)));
      return;
    }
    // Another dataset: walked from its first row; it is left on its last one.
    TControlsOff off(ds);
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const TBytes bookmark = ds->GetBookmark();
      if (SelectedRows().Contains(bookmark)) AList->Add(bookmark);
    }
    return;
  }
  auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(ds);
  if (!objects) throw EInvalidCast(u"Invalid class typecast");
  ::TBookmarkList copy;
  // A dataset that is not sequenced sorts a copy of the bookmarks itself, so the selection keeps
  // its own order.
  for (const TBytes& bookmark : SelectedSnapshot()) copy.Add(bookmark);
  if (auto sorted = objects->SortBookmarkList(copy))
    for (Integer i = 0; i < sorted->GetCount(); ++i) AList->Add(sorted->GetItem(i));
}

void TNxDBGrid::FillSortedStringsFromSelectedRows(TStrings* AList) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  AList->Clear();
  TNxDataDataSet* data = DataDataSet();
  if (!data) return;
  if (SelectedRows().Count() == 0) {
    if (TNxDataItem* item = data->CurrentItem()) AList->Add(item->ID());
    return;
  }
  if (IsDataSetSequenced()) {
    // The sequenced case goes through the data items, which give the collection's order; the rest
    // of the method sorts bookmarks and turns them into ids.
    FillSortedListFromSelectedRows(AList);
    return;
  }
  ::TBookmarkList copy;
  for (const TBytes& bookmark : SelectedSnapshot()) copy.Add(bookmark);
  if (auto sorted = data->SortBookmarkList(copy))
    for (Integer i = 0; i < sorted->GetCount(); ++i) AList->Add(GetID(sorted->GetItem(i)));
}

void TNxDBGrid::FillSortedListFromSelectedRows(TList* AList) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  FillSortedListFromSelectedRows(items.get());
  AList->Clear();
  for (Integer i = 0; i < items->GetCount(); ++i) AList->Add(items->GetItem(i));
}

void TNxDBGrid::FillSortedListFromSelectedRows(INxList<String>* AList) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  TStringList ids;
  FillSortedStringsFromSelectedRows(&ids);
  AList->Clear();
  for (Integer i = 0; i < ids.Count(); ++i) AList->Add(ids.Get(i));
}

void TNxDBGrid::FillSortedListFromSelectedRows(INxList<TIntfPtr<INxBusinessMoniker>>* AList) {
  if (!AList) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  TStringList ids;
  FillSortedStringsFromSelectedRows(&ids);
  if (ids.Count() == 0) return;
  auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(SourceDataSet());
  if (!objects) throw EInvalidCast(u"Invalid class typecast");
  for (Integer i = 0; i < ids.Count(); ++i) AList->Add(objects->GetMonikerById(ids.Get(i)));
}

INxValueListPtr TNxDBGrid::GetSelectedIDs() {
  INxValueListPtr result = NewValueList();
  TIntfPtr<INxDataItemList> items = CFxDataItemListFactory::New();
  FillListFromSelectedRows(items.get(), true);
  for (Integer i = 0; i < items->GetCount(); ++i) result->Add(items->GetItem(i)->ID());
  return result;
}

TIntfPtr<INxDataItemList> TNxDBGrid::GetSelectedOrCurrentRows(bool AActiveDetail) {
  TIntfPtr<INxDataItemList> result = CFxDataItemListFactory::New();
  // An active detail takes the current row even when other rows are selected. Otherwise the sorted
  // selection is used, and the current row if it is empty.
  if (AActiveDetail || SelectedRows().Count() == 0)
    FillListFromCurrentRow(result.get());
  else
    FillSortedListFromSelectedRows(result.get());
  return result;
}

void TNxDBGrid::SelectedToParam(TNxParameter* AParam) {
  if (!AParam) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  // Only selected rows are added, each as a string value under AParam; with an empty selection the
  // current row is not put in its place.
  for (const TBytes& bookmark : SelectedSnapshot())
    AParam->NewFromDataType(dtString, String())->SetAsString(GetID(bookmark));
}

// ---- the navigator's questions

Integer TNxDBGrid::GetSelectedRowCount() { return SelectedRows().Count(); }

// Replaces the selection, where the other overloads add to it. Null or an empty set leaves nothing
// selected. The bracket joins the clearing and the selecting into one report.
void TNxDBGrid::SelectRows(TNxParameters* AIds) {
  BeginSelectedRowsChange();
  try {
    SelectedRows().Clear();
    if (AIds) SelectRowsFromParams(AIds);
  } catch (...) {
    EndSelectedRowsChange();
    throw;
  }
  EndSelectedRowsChange();
}

void TNxDBGrid::FindValueInGrid() {
  String fields;
  // The handler may extend the field list, so it has to run before the dialog is opened with it.
  if (OnGetAdditionalFieldsForFindDialog) OnGetAdditionalFieldsForFindDialog(this, fields);
  CFxGridFindDialog::ExecuteDBGridFindDialog(CFxCmplUlvex::FindContext(nullptr, {this, DataSource()}), this, fields);
}

}  // namespace nx_nvcl
