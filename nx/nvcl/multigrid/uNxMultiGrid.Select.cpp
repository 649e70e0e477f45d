// The multi-line grid's work on many rows: selecting and unselecting all rows or the rows
// named by ids, inverting, the lists of selected items, ids and bookmarks, the clipboard copy
// (with the user's right checked first), the deletion of the current or the selected rows
// with their confirmations, the find dialog, and what the data navigator asks of the grid.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/objects/business/uSecurityOperations.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/nvcl/base/Core.System.h"
#include "nx/nvcl/base/uVclDBCtrls.h"
#include "nx/nvcl/dialogs/iGridFindDialog.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/numbers/uNumEditFunc.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/GuidUtils.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/runtime/Format.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_nvcl {

// Keeps the picked rows as bookmarks in FBookmarks and runs the work over that set. A
// TNxDataDataSet is mostly handled through its item collection, with ids looked up in a sorted
// index, while other datasets are walked with the cursor, which is then put back. Nested begin/end
// brackets do their repaint only at the outermost end, and small scope objects close wait windows
// and re-enable controls even when an exception leaves early. Copying and deleting start from the
// same set and fall back to the current row when it is empty. The data navigator reaches these
// operations through a link object that forwards to the grid.
const char16_t* const SMultiGridMissingRight = u"Nemáte oprávnenie na operáciu: %s";

namespace {

// The security point and the operation of copying a list to the clipboard.
constexpr TGUID MultiGridCopyPoint = TGUID::Parse("{D0305A86-0353-4D63-ADC5-B7A639142C04}");
constexpr TGUID MultiGridCopyOperation = TGUID::Parse("{C514B726-C989-444B-92BF-7F56C291AE8F}");
// The error of a dataset that cannot reach a record that is gone.
constexpr Integer MultiGridRecordGone = 3401;

const char16_t* const SMultiGridUnselecting = u"Odznačovanie záznamov";
const char16_t* const SMultiGridSelectingRows = u"Označovanie záznamov v gride";
const char16_t* const SMultiGridSelectingProgress = u"Označovanie záznamov v gride: %s";
const char16_t* const SMultiGridUnselectingRows = u"Odznačovanie záznamov v gride";
const char16_t* const SMultiGridUnselectingProgress = u"Odznačovanie záznamov v gride: %s";
const char16_t* const SMultiGridFillingClipboard = u"Doplňujem dáta do clipboardu";
const char16_t* const SMultiGridDeleting = u"Mazanie";
const char16_t* const SMultiGridMoment = u"Okamih, prosím";
const char16_t* const SMultiGridWarning = u"Upozornenie";
const char16_t* const SMultiGridDeletedCount = u"Počet zmazaných záznamov: %0:s";
const char16_t* const SMultiGridDeleteCurrent = u"Naozaj chcete vymazať aktuálny záznam?";
const char16_t* const SMultiGridDeleteAnyway = u"Chcete záznam napriek tomu zmazať?";
const char16_t* const SMultiGridNoRight = u"Neoprávnený prístup";

// A wait window for the span of the scope, closed with a 100 ms delay.
struct TMultiGridWait {
  // The window opens in the constructor and closes in the destructor, so an early return or an
  // exception cannot leave it on the screen. Copying is deleted because a second copy would close
  // it twice.
  TMultiGridWait(const String& ACaption, const String& AText) { WaitWinStart(ACaption, AText, 0); }
  TMultiGridWait(const String& ACaption, const String& AText, int AMax) {
    WaitWinStartProgress(ACaption, AText, AMax, 0);
  }
  ~TMultiGridWait() { WaitWinStop(100); }
  TMultiGridWait(const TMultiGridWait&) = delete;
  TMultiGridWait& operator=(const TMultiGridWait&) = delete;
};

// The dataset's controls disabled for the span of the scope.
struct TMultiGridControlsOff {
  // The dataset pointer is used without a null check and must outlive the scope. DisableControls
  // calls are counted by the dataset, so such scopes can be nested.
  explicit TMultiGridControlsOff(TDataSet* ADataSet) : DataSet(ADataSet) { DataSet->DisableControls(); }
  ~TMultiGridControlsOff() { DataSet->EnableControls(); }
  TMultiGridControlsOff(const TMultiGridControlsOff&) = delete;
  TMultiGridControlsOff& operator=(const TMultiGridControlsOff&) = delete;
  TDataSet* DataSet;
};

// A selection change bracket for the span of the scope.
struct TMultiGridSelectionChange {
  // Declare this before a wait object in the same scope: locals are destroyed in reverse order, so
  // the wait window closes first and the repaint of the outermost bracket comes after it.
  explicit TMultiGridSelectionChange(TNxMultiGrid* AGrid) : Grid(AGrid) { Grid->BeginSelectedRowsChange(); }
  ~TMultiGridSelectionChange() { Grid->EndSelectedRowsChange(); }
  TMultiGridSelectionChange(const TMultiGridSelectionChange&) = delete;
  TMultiGridSelectionChange& operator=(const TMultiGridSelectionChange&) = delete;
  TNxMultiGrid* Grid;
};

// The ids of a collection's items with their items, sorted for bisection.
struct TMultiGridIdIndex {
  // The item pointers are borrowed, not owned. An index is built, sorted and searched within one
  // call, while the dataset still holds its collection.
  std::vector<std::pair<String, TNxDataItem*>> Items;
  template <class TLess>
  void Sort(TLess ALess) {
    // The stable sort keeps items with equal ids in collection order, so Find gives the one that
    // stands earliest in the collection.
    std::stable_sort(Items.begin(), Items.end(), [&](const auto& A, const auto& B) { return ALess(A.first, B.first); });
  }
  // The first entry whose id compares equal to AKey (ACompare(id, key): <0, 0, >0).
  template <class TCompare>
  TNxDataItem* Find(TCompare ACompare) const {
    // Lower-bound bisection over the half-open range lo..hi. With ids A, C, C, E and key C, mid
    // goes 2, 1, 0 and lo ends at 1, the first C. It works only when ACompare follows the same
    // order that Sort used.
    size_t lo = 0, hi = Items.size();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (ACompare(Items[mid].first) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    // The search may end past the last entry or on a larger id, so both are ruled out before the
    // item is returned. A null result means that the id is not in the collection.
    return lo < Items.size() && ACompare(Items[lo].first) == 0 ? Items[lo].second : nullptr;
  }
};

// Decides which clipboard cells go out as bare text. Field types that are not listed here get
// quotes from GetRowTextForClipboard.
bool MultiGridNumericField(TField* AField) {
  switch (AField->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle: return true;
    default: return false;
  }
}

// The entries come back in collection order and unsorted, because the callers compare ids in
// different ways. Each must call Sort with its own order before Find. A dataset without a
// collection gives an empty index, in which nothing is found.
TMultiGridIdIndex MultiGridIdIndexOf(TNxDataDataSet* ADataSet) {
  TMultiGridIdIndex index;
  TIntfPtr<INxCustomDataCollection> items = ADataSet->Collection();
  const Integer count = items ? items->GetCount() : 0;
  index.Items.reserve(static_cast<size_t>(count));
  for (Integer i = 0; i < count; ++i)
    if (TNxDataItem* item = items->GetItem(i)) index.Items.emplace_back(item->GetID(), item);
  return index;
}

}  // namespace

// ---- the selection bracket and the info panel

void TNxMultiGrid::EndSelectedRowsChange() {
  // Closes one level of the bracket. With two nested Begin calls the counter goes 2, 1, 0 and only
  // the second End resets the change counter and repaints. An End without a Begin is pulled back
  // to 0 before the assertion, so later brackets still count correctly.
  --fBeginEndSelectedRowsChangeCounter;
  if (fBeginEndSelectedRowsChangeCounter < 0) {
    fBeginEndSelectedRowsChangeCounter = 0;
    NX_ASSERT(false, u"base/lib/cmpl/uNxMultiGrid: EndSelectedRowsChange without BeginSelectedRowsChange");
  }
  if (fBeginEndSelectedRowsChangeCounter > 0) return;
  fSelectedRowsChangeCounter = 0;
  // A selection bracket may close while the grid is being torn down, when it must no longer paint.
  if (!Destroying()) Repaint();
}

// The panel is not owned by the grid. The free notification is withdrawn from the old panel before
// the new one is registered, so the grid stays tied to one panel at a time. Null detaches the
// panel, and the closing update then does nothing.
void TNxMultiGrid::SetInfoGridPanel(TNxInfoGridPanel* AValue) {
  if (AValue == fInfoGridPanel) return;
  if (fInfoGridPanel) fInfoGridPanel->RemoveFreeNotification(this);
  fInfoGridPanel = AValue;
  if (fInfoGridPanel) {
    fInfoGridPanel->FreeNotification(this);
    fInfoGridPanel->SetMultiSelect(MultiSelect());
  }
  UpdateInfoPanel();
}

// Pushes the record count, the current record number and the size of the selection to the panel.
// It can be called at any time: without a panel or an active link, or during destruction, it
// simply returns.
void TNxMultiGrid::UpdateInfoPanel() {
  if (Destroying() || fInfoGridPanel == nullptr || !FGridLink || !FGridLink->Active()) return;
  TDataSet* ds = FGridLink->DataSet();
  fInfoGridPanel->SetAllCount(ds->RecordCount());
  fInfoGridPanel->SetActual(ds->RecNo());
  fInfoGridPanel->SetSelectedCount(FBookmarks->Count());
}

// The grid itself is the first component handed to the context search, and the data source is
// added only when one is assigned, so the list holds no null.
TIntfPtr<INxContext> TNxMultiGrid::Context() {
  std::vector<TComponent*> components{this};
  if (DataSource()) components.push_back(DataSource());
  return CFxCmplUlvex::FindContext(OnGetContext, components);
}

nx_widgets::TCustomForm* TNxMultiGrid::DialogParentForm() { return nx_widgets::GetParentForm(this); }

// ---- selected items

TNxDataItem* TNxMultiGrid::GetSelectedDataItem(int AIndex) {
  // Turns the bookmark at AIndex into its data item. Null comes back for another kind of dataset,
  // an index out of range or a missing collection, and item starts as null for a lookup that sets
  // nothing. Callers therefore test each result.
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr || AIndex < 0 || AIndex >= FBookmarks->Count()) return nullptr;
  TNxDataItem* item = nullptr;
  if (TIntfPtr<INxCustomDataCollection> items = dds->Collection())
    items->GetDataItemByBookmark(FBookmarks->GetItem(AIndex), item);
  return item;
}

// ---- selecting and unselecting

void TNxMultiGrid::SelectAll() {
  if (!MultiSelect()) return;
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active()) return;
  // A null parameter list means all rows to SelectRows, which reads them from the collection and
  // does not have to move the cursor unless a filter handler is set.
  if (dynamic_cast<TNxDataDataSet*>(ds)) {
    SelectRows(static_cast<TNxParameters*>(nullptr));
    return;
  }
  {
    TMultiGridSelectionChange change(this);
    TMultiGridWait wait(SMultiGridUnselecting, SMultiGridSelectingRows);
    if (!ds->IsEmpty()) {
      TMultiGridControlsOff off(ds);
      // The walk below scrolls through the whole dataset, so the AfterScroll handler is taken off
      // to keep it from running for each record. It goes back on after the cursor has returned,
      // and also when the walk throws.
      TDataSetNotifyEvent afterScroll = ds->AfterScroll;
      ds->AfterScroll = nullptr;
      try {
        // The place is remembered only for a dataset that has rows, since the walk ends at the end
        // of the data and the user's current row must be restored.
        const TBookmark place = ds->GetBookmark();
        ds->First();
        while (!ds->Eof()) {
          FBookmarks->AddItem(ds->GetBookmark());
          ds->Next();
        }
        ds->GotoBookmark(place);
      } catch (...) {
        ds->AfterScroll = afterScroll;
        throw;
      }
      ds->AfterScroll = afterScroll;
    }
  }
  RepaintGrid();
}

// Drops the whole selection, whatever the dataset type. For a TNxDataDataSet the null argument
// makes UnSelectRows clear everything, provided the dataset is active.
void TNxMultiGrid::UnselectAll() {
  if (!MultiSelect()) return;
  if (dynamic_cast<TNxDataDataSet*>(DataSet())) {
    UnSelectRows(nullptr);
    return;
  }
  TMultiGridSelectionChange change(this);
  TMultiGridWait wait(SMultiGridUnselecting, SMultiGridSelectingRows);
  FBookmarks->Clear();
}

void TNxMultiGrid::InvertSelectedRows() {
  if (!MultiSelect()) return;
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active()) return;
  if (dynamic_cast<TNxDataDataSet*>(ds)) {
    // The ids of the selected rows must be collected before SelectAll, which adds the rest to the
    // same set. With rows A, B, C and B selected, the ids hold B, SelectAll gives A, B, C, and
    // unselecting B leaves A and C. With nothing selected the list is empty, UnSelectRows returns
    // at once and all rows stay selected.
    TOwnedPtr<TNxParameters> ids(NxCreate<TNxParameters>());
    for (int i = 0; i < FBookmarks->Count(); ++i)
      if (TNxDataItem* item = GetSelectedDataItem(i)) ids->New<TNxStringParameter>(String())->SetAsString(item->GetID());
    // This outer bracket joins the two inner ones of SelectAll and UnSelectRows, so their own ends
    // do not trigger the bracket repaint in between.
    TMultiGridSelectionChange change(this);
    SelectAll();
    UnSelectRows(ids.get());
    return;
  }
  TMultiGridSelectionChange change(this);
  TMultiGridWait wait(SMultiGridUnselecting, SMultiGridSelectingRows);
  if (ds->IsEmpty()) return;
  const TBookmark place = ds->GetBookmark();
  std::vector<TBookmark> selected;
  // A copy of the old selection is needed here for the same reason: SelectAll changes FBookmarks,
  // and the copied bookmarks are then taken out of the full set.
  for (int i = 0; i < FBookmarks->Count(); ++i) selected.push_back(FBookmarks->GetItem(i));
  SelectAll();
  for (const TBookmark& b : selected) FBookmarks->DeleteItem(b);
  ds->GotoBookmark(place);
}

// Adds rows to the present selection without clearing it first. A null list takes all rows, an
// empty one takes none and returns 0 without looking at the selection. Otherwise the result is the
// size of the whole selection afterwards, not the number of rows added.
int TNxMultiGrid::SelectRows(TNxParameters* AParams) {
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr || !dds->Active() || (AParams && AParams->Count() == 0)) return 0;
  // With a filter handler set, the rows are visited through the dataset instead of the collection,
  // so only rows that the dataset itself steps onto can be selected.
  if (dds->OnFilterRecord()) return SelectRowsInCommonDataSet(false, AParams);
  int result = 0;
  {
    TMultiGridSelectionChange change(this);
    TMultiGridWait wait(SMultiGridUnselecting, SMultiGridSelectingRows);
    // The text is renewed at indexes 0, 100, 200 and so on, which keeps the window from being
    // redrawn for each row. The number shown is the size of the selection, not the loop index.
    auto progress = [this](Integer I) {
      if (I % 100 == 0) WaitWinSetText(Format(SMultiGridSelectingProgress, {IntToStr(FBookmarks->Count())}));
    };
    TMultiGridIdIndex index;
    TIntfPtr<INxCustomDataCollection> items = dds->Collection();
    const Integer count = items ? items->GetCount() : 0;
    for (Integer i = 0; i < count; ++i) {
      TNxDataItem* item = items->GetItem(i);
      if (AParams)
        index.Items.emplace_back(item->GetID(), item);
      else
        FBookmarks->AddItem(item->AsDataBookmark());
      progress(i);
    }
    if (AParams) {
      // Sorting the ids once lets each parameter be found by bisection instead of a pass through
      // the whole collection. The order must be that of the business key comparison used in the
      // search below.
      index.Sort([](const String& A, const String& B) {
        return CfxBusinessKeyTyped::Compare(dtString, A, B) < 0;
      });
      for (Integer i = 0; i < AParams->Count(); ++i) {
        TNxParameter* p = AParams->Params(i);
        // CompareParameterWithString puts the parameter on the left, while Find expects the id on
        // the left, so the sign is turned round. Without the minus the bisection would go the
        // wrong way.
        TNxDataItem* found = index.Find(
            [p](const String& AId) { return -CfxBusinessKeyTyped::CompareParameterWithString(p, AId); });
        if (found) FBookmarks->AddItem(found->AsDataBookmark());
        progress(i);
      }
    }
    result = FBookmarks->Count();
  }
  RepaintGrid();
  UpdateInfoPanel();
  return result;
}

// Takes ids separated by semicolons and adds their rows to the present selection. An id that is
// not found is passed over, and the result is the size of the whole selection.
int TNxMultiGrid::SelectRows(const String& ARows) {
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr || !dds->Active()) return 0;
  int result = 0;
  {
    TMultiGridSelectionChange change(this);
    TMultiGridWait wait(SMultiGridUnselecting, SMultiGridSelectingRows);
    TMultiGridIdIndex index = MultiGridIdIndexOf(dds);
    // Sort and search both use the same text comparison with the same flag. Changing only one of
    // them would break the bisection.
    index.Sort([](const String& A, const String& B) { return CFxString::AnsiCompareTextWithStringSort(A, B, false) < 0; });
    size_t start = 0;
    // For "A1; A2;;A3" the first two tokens are A1 and A2, trimmed, and the third is empty, so A3
    // is never reached. The loop allows start to equal the length, as after a trailing semicolon,
    // where substr still gives an empty string. After a last token without a semicolon, start is
    // one past the length and the loop ends.
    while (start <= ARows.size()) {
      size_t end = ARows.find(u';', start);
      if (end == String::npos) end = ARows.size();
      const String token = Trim(ARows.substr(start, end - start));
      // A blank entry ends the list.
      if (token.empty()) break;
      TNxDataItem* found =
          index.Find([&token](const String& AId) { return CFxString::AnsiCompareTextWithStringSort(AId, token, false); });
      if (found) FBookmarks->AddItem(found->AsDataBookmark());
      start = end + 1;
    }
    result = FBookmarks->Count();
  }
  RepaintGrid();
  UpdateInfoPanel();
  return result;
}

// Works by moving the cursor through the dataset, so it sees the rows the dataset offers. With
// AHow set it flips each row; otherwise it adds the rows whose id is in AParams, or all rows when
// there is no list to compare with or the dataset is not a TNxDataDataSet.
int TNxMultiGrid::SelectRowsInCommonDataSet(bool AHow, TNxParameters* AParams) {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active()) return 0;
  auto* dds = dynamic_cast<TNxDataDataSet*>(ds);
  int result = 0;
  {
    TMultiGridWait wait(SMultiGridUnselecting, SMultiGridSelectingRows);
    TMultiGridControlsOff off(ds);
    // An empty bookmark marks a dataset without rows, for which there is no place to return to
    // after the walk.
    const TBookmark place = ds->IsEmpty() ? TBookmark() : ds->GetBookmark();
    ds->First();
    int n = 0;
    while (!ds->Eof()) {
      if (AHow) {
        FBookmarks->InvertItem(ds->GetBookmark());
      } else if (dds && AParams && AParams->Count() > 0) {
        // A row without a current item gets an empty id. Ids are compared here as plain strings
        // for exact equality, one parameter after another, and the inner loop stops at the first
        // match.
        const String id = dds->CurrentItem() ? dds->CurrentItem()->GetID() : String();
        for (Integer i = 0; i < AParams->Count(); ++i)
          if (AParams->Params(i)->GetAsString() == id) {
            FBookmarks->AddItem(ds->GetBookmark());
            break;
          }
      } else {
        FBookmarks->AddItem(ds->GetBookmark());
      }
      if (++n % 100 == 0) WaitWinSetText(Format(SMultiGridSelectingProgress, {IntToStr(FBookmarks->Count())}));
      ds->Next();
    }
    if (!place.empty()) ds->GotoBookmark(place);
    result = FBookmarks->Count();
  }
  return result;
}

// With a list it removes the named rows and returns how many stay selected. With null it clears
// the selection and returns 0, and an empty list changes nothing. Ids that are not in the
// collection are ignored.
int TNxMultiGrid::UnSelectRows(TNxParameters* AParams) {
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr || !dds->Active() || (AParams && AParams->Count() == 0)) return 0;
  int result = 0;
  {
    TMultiGridSelectionChange change(this);
    if (AParams) {
      TMultiGridWait wait(SMultiGridUnselecting, SMultiGridUnselectingRows);
      TMultiGridIdIndex index = MultiGridIdIndexOf(dds);
      // The order must match the negated parameter comparison below, just as in SelectRows.
      index.Sort([](const String& A, const String& B) { return CfxBusinessKeyTyped::Compare(dtString, A, B) < 0; });
      for (Integer i = 0; i < AParams->Count(); ++i) {
        TNxParameter* p = AParams->Params(i);
        if (TNxDataItem* found =
                index.Find([p](const String& AId) { return -CfxBusinessKeyTyped::CompareParameterWithString(p, AId); }))
          FBookmarks->DeleteItem(found->AsDataBookmark());
        if (i % 100 == 0) WaitWinSetText(Format(SMultiGridUnselectingProgress, {IntToStr(FBookmarks->Count())}));
      }
      result = FBookmarks->Count();
    } else {
      FBookmarks->Clear();
    }
  }
  RepaintGrid();
  if (AParams) UpdateInfoPanel();
  return result;
}

// ---- the lists of selected rows

void TNxMultiGrid::FillListFromSelectedRows(TStrings* AList, bool AUseRowSelect) {
  // Replaces the contents of the list with the ids of the selected rows, in the order of
  // FBookmarks. For another kind of dataset the list is left as it was, because the return comes
  // before Clear.
  NX_ASSERT(AList != nullptr, u"base/lib/cmpl/uNxMultiGrid: FillListFromSelectedRows without a list");
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr) return;
  AList->Clear();
  // Bookmarks that no longer lead to an item are skipped, so the list can be shorter than the
  // selection.
  for (int i = 0; i < FBookmarks->Count(); ++i)
    if (TNxDataItem* item = GetSelectedDataItem(i)) AList->Add(item->GetID());
  // The current row stands in only when nothing is selected at all. A selection whose items have
  // all gone gives an empty list, not the current row.
  if (FBookmarks->Count() == 0 && AUseRowSelect)
    if (TNxDataItem* item = dds->CurrentItem()) AList->Add(item->GetID());
}

void TNxMultiGrid::FillListFromSelectedRows(INxDataItemList* AList, bool AUseRowSelect) {
  NX_ASSERT(AList != nullptr, u"base/lib/cmpl/uNxMultiGrid: FillListFromSelectedRows without a list");
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr) return;
  AList->Clear();
  for (int i = 0; i < FBookmarks->Count(); ++i)
    if (TNxDataItem* item = GetSelectedDataItem(i)) AList->Add(item);
  if (FBookmarks->Count() == 0 && AUseRowSelect)
    if (TNxDataItem* item = dds->CurrentItem()) AList->Add(item);
}

// The vector receives borrowed item pointers, which the caller must not free and should not keep
// beyond the life of the dataset's items.
void TNxMultiGrid::FillListFromSelectedRows(std::vector<TNxDataItem*>* AList, bool AUseRowSelect) {
  NX_ASSERT(AList != nullptr, u"base/lib/cmpl/uNxMultiGrid: FillListFromSelectedRows without a list");
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr) return;
  AList->clear();
  for (int i = 0; i < FBookmarks->Count(); ++i)
    if (TNxDataItem* item = GetSelectedDataItem(i)) AList->push_back(item);
  if (FBookmarks->Count() == 0 && AUseRowSelect)
    if (TNxDataItem* item = dds->CurrentItem()) AList->push_back(item);
}

// Bookmarks are copied without being resolved to items, so unlike in the other overloads the
// entries of rows that are gone stay in the list.
void TNxMultiGrid::FillListFromSelectedRows(INxBookmarkList* AList, bool AUseRowSelect) {
  NX_ASSERT(AList != nullptr, u"base/lib/cmpl/uNxMultiGrid: FillListFromSelectedRows without a list");
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr) return;
  AList->Clear();
  for (int i = 0; i < FBookmarks->Count(); ++i) AList->Add(FBookmarks->GetItem(i));
  if (FBookmarks->Count() == 0 && AUseRowSelect && dds->CurrentItem()) AList->Add(dds->GetBookmark());
}

// Goes through a vector and then copies. AList is cleared even when the dataset is of another
// kind, in which case it ends empty.
void TNxMultiGrid::FillSortedListFromSelectedRows(INxDataItemList* AList) {
  NX_ASSERT(AList != nullptr, u"base/lib/cmpl/uNxMultiGrid: FillSortedListFromSelectedRows without a list");
  std::vector<TNxDataItem*> items;
  FillSortedListFromSelectedRows(&items);
  AList->Clear();
  for (TNxDataItem* item : items) AList->Add(item);
}

// Gives the selected items in the order of the collection, not in the order of the bookmarks. With
// an empty selection the current item is the only entry, with no flag needed to ask for it.
void TNxMultiGrid::FillSortedListFromSelectedRows(std::vector<TNxDataItem*>* AList) {
  NX_ASSERT(AList != nullptr, u"base/lib/cmpl/uNxMultiGrid: FillSortedListFromSelectedRows without a list");
  auto* dds = dynamic_cast<TNxDataDataSet*>(DataSet());
  if (dds == nullptr) return;
  AList->clear();
  if (FBookmarks->Count() == 0) {
    if (TNxDataItem* item = dds->CurrentItem()) AList->push_back(item);
    return;
  }
  TIntfPtr<INxCustomDataCollection> items = dds->Collection();
  const Integer count = items ? items->GetCount() : 0;
  int index = 0;
  // The second condition ends the pass as soon as all selected rows have been met. With 2 rows
  // selected among 10000, both near the start, the rest of the collection is not visited.
  for (Integer i = 0; i < count && static_cast<int>(AList->size()) < FBookmarks->Count(); ++i) {
    TNxDataItem* item = items->GetItem(i);
    // Only the yes or no of Find matters; the position it writes to index is not used.
    if (FBookmarks->Find(item->AsDataBookmark(), index)) AList->push_back(item);
  }
}

void TNxMultiGrid::FillSortedStringsFromSelectedRows(TStrings* AList) {
  NX_ASSERT(AList != nullptr, u"base/lib/cmpl/uNxMultiGrid: FillSortedStringsFromSelectedRows without a list");
  // The type is tested before anything else so that the caller's list keeps its contents for
  // another kind of dataset, which the item overload would not ensure.
  if (dynamic_cast<TNxDataDataSet*>(DataSet()) == nullptr) return;
  std::vector<TNxDataItem*> items;
  FillSortedListFromSelectedRows(&items);
  AList->Clear();
  for (TNxDataItem* item : items) AList->Add(item->GetID());
}

void TNxMultiGrid::FillStringsFromSelectedRows(TStrings* AList) { FillListFromSelectedRows(AList, true); }

// ---- the clipboard

String TNxMultiGrid::GetTitleForClipboard(std::vector<TNxMultiGridCustomColumn*>& AColumns) {
  // Builds the heading and, along the way, appends to AColumns the columns that the rows will use.
  // It must therefore run before GetRowTextForClipboard, so that headings and cells stand in the
  // same order.
  String title;
  std::vector<String> keys;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
    if (!c->Visible() || c->Field() == nullptr || Trim(c->FieldName()).empty()) continue;
    String key = c->FieldName();
    const String textField = c->ClipboardKeySuffix();
    // The suffix is part of the key, so columns on one field with different suffixes are all
    // copied, while a second visible column with the same key is dropped.
    if (!textField.empty()) key += u"." + textField;
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    AColumns.push_back(c);
    title += c->Caption() + u"\t";
  }
  while (!title.empty() && title.back() == u'\t') title.pop_back();
  return title;
}

// Formats the row the dataset stands on, so the caller must move the cursor first. Trailing tabs
// are cut at the end, which means that empty cells at the right edge leave no trace, while those
// in the middle keep their place.
String TNxMultiGrid::GetRowTextForClipboard(const std::vector<TNxMultiGridCustomColumn*>& AColumns) {
  TDataSet* ds = DataSet();
  String row;
  for (TNxMultiGridCustomColumn* c : AColumns) {
    TField* field = c->CopiesAsTextOnly() ? nullptr : ds->FindField(c->FieldName());
    const String text = c->DisplayText();
    // A date that is set but equal to the null date becomes an empty cell instead of its display
    // text. The accessibility test comes before the value is read.
    if (field && dynamic_cast<TDateTimeField*>(field) &&
        TComponentHelper::FieldNameAccessible(ds, field->FieldName(), String()) &&
        !field->IsNull() && field->AsDateTime() == CFxDate::NullDate()) {
      row += u"\t";
    } else if (field && (field->DataType() == ftString || field->DataType() == ftWideString)) {
      // Quotes inside the text are doubled so that the cell keeps its bounds: 5" pipe goes out as
      // "5"" pipe". Tabs and line breaks in the text then stay within the quoted cell.
      row += u"\"" + ReplaceAllOccurrences(text, u"\"", u"\"\"") + u"\"\t";
    } else if (field && MultiGridNumericField(field)) {
      row += text + u"\t";
    } else {
      row += u"\"" + text + u"\"\t";
    }
  }
  while (!row.empty() && row.back() == u'\t') row.pop_back();
  return row;
}

// The right is checked before the dataset is touched. A missing context counts as a refusal, and
// the message then has an empty operation path.
void TNxMultiGrid::SaveSelectedRowsToClipboard() {
  TIntfPtr<INxContext> context = Context();
  if (!context || !CanPerformOperation(context, MultiGridCopyPoint, MultiGridCopyOperation)) {
    const String path =
        context ? GetSecurityOperationPath(context, ZUDGuid::Pack(MultiGridCopyPoint), MultiGridCopyOperation) : String();
    ShowMessageBoxOk(SMultiGridNoRight, Format(SMultiGridMissingRight, {path}), mdExclamation, DialogParentForm(), false,
                     0);
    return;
  }
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active()) return;
  std::vector<TNxMultiGridCustomColumn*> columns;
  const String title = GetTitleForClipboard(columns);
  String rows;
  {
    TMultiGridWait wait(String(), SMultiGridFillingClipboard, FBookmarks->Count());
    // The position is taken in two forms before the rows are visited, because the copy moves the
    // cursor. Which one is used to go back is decided after the loop.
    const int recNo = ds->RecNo();
    const TBookmark place = ds->IsEmpty() ? TBookmark() : ds->GetBookmark();
    try {
      if (auto* dds = dynamic_cast<TNxDataDataSet*>(ds)) {
        TStringList ids;
        // The ids come in collection order, so the copied rows do too, and with no selection the
        // list holds the current row. An id that SeekID cannot reach adds no line.
        FillSortedStringsFromSelectedRows(&ids);
        for (int i = 0; i < ids.Count(); ++i) {
          if (dds->SeekID(ids[i])) rows += GetRowTextForClipboard(columns) + u"\r\n";
          WaitWinStepIt();
        }
      } else if (FBookmarks->Count() > 0) {
        for (int i = 0; i < FBookmarks->Count(); ++i) {
          // A selected record that is gone is left out; the dataset stayed on another one.
          if (DataSetGotoBookmarkIfThere(*ds, FBookmarks->GetItem(i)))
            rows += GetRowTextForClipboard(columns) + u"\r\n";
          WaitWinStepIt();
        }
      } else {
        rows += GetRowTextForClipboard(columns) + u"\r\n";
      }
    } catch (...) {
      // After a failure the bookmark is enough to bring the cursor back before the error goes on
      // to the caller.
      if (!place.empty()) ds->GotoBookmark(place);
      throw;
    }
    // The record number of a sequenced dataset, else its bookmark.
    if (ds->IsSequenced() && recNo > 0)
      ds->SetRecNo(recNo);
    else if (!place.empty())
      ds->GotoBookmark(place);
  }
  // The heading is always the first line. Each copied row ends with its own line break, so the
  // text ends with one as well.
  const String text = title + u"\r\n" + rows;
  Utils::DoClipboard([&text] { nx_widgets::Clipboard().SetAsText(text); });
}

// ---- deleting

void TNxMultiGrid::DoAfterDelete() {
  if (OnAfterDelete) OnAfterDelete(this);
}

// The entry point for deleting, also for the navigator. The grid must allow it, be linked to an
// active dataset, not be read-only and not be in design mode, and the dataset must accept changes.
// The two methods called below do not repeat these tests.
void TNxMultiGrid::DoDelete() {
  if (!HasOption(TNxMultiGridOption::goAllowDelete) || !FGridLink->Active() || FReadOnly || Designing()) return;
  TDataSet* ds = FGridLink->DataSet();
  if (!ds->CanModify()) return;
  if (MultiSelect() && FBookmarks->Count() > 0)
    DeleteSelectedRows();
  else
    DeleteCurrentRow();
}

void TNxMultiGrid::DeleteCurrentRow() {
  TDataSet* ds = FGridLink->DataSet();
  const TDataSetState st = ds->State();
  const bool editing = st == dsEdit || st == dsInsert || st == dsSetKey;
  // An empty dataset has nothing to delete, but one in an edit state may hold a record that is not
  // yet stored, so the request goes on.
  if (ds->IsEmpty() && !editing) return;
  if (ShowMessageBox(nx_widgets::Application().Title(), SMultiGridDeleteCurrent, mdWarning, mdbYesNo, 2, 0, DialogParentForm(),
                     false, 0) != mrYes)
    return;
  {
    TMultiGridWait wait(SMultiGridDeleting, SMultiGridMoment);
    ds->Delete();
  }
  DoAfterDelete();
}

// Runs as the OnValidateDelete handler while DeleteSelectedRows is deleting a row, and hands the
// answer back in APerform. Only Yes lets the row go. Cancel refuses it and also sets the flag that
// DeleteSelectedRows reads when a deletion has failed.
void TNxMultiGrid::ValidateDeleteOfRow(TNxDataDataSet* ADataSet, const String& AMsg, bool& APerform) {
  (void)ADataSet;
  const String caption = nx_widgets::Application().Title() + u" " + fActualConfirmationObjectName;
  const String text = AMsg + u"\r\n" + SMultiGridDeleteAnyway;
  // The same fDeleteDlgIdent is passed for all questions of one run, since DeleteSelectedRows
  // creates it once before its loop.
  switch (fDeleteAutoConfirmation->ShowDialog(DialogParentForm(), caption, text, 2, fDeleteDlgIdent, nullptr)) {
    case mrCancel:
      APerform = false;
      fCancelDeleteSelected = true;
      break;
    case mrYes: APerform = true; break;
    default: APerform = false; break;
  }
}

void TNxMultiGrid::DeleteSelectedRows() {
  TDataSet* ds = FGridLink->DataSet();
  const TDataSetState st = ds->State();
  // EAbort is the silent exception, so a dataset in the middle of an edit stops the action without
  // an error message.
  if (st == dsEdit || st == dsInsert || st == dsSetKey) throw EAbort(u"");
  if (ShowMessageBox(nx_widgets::Application().Title(), DeleteMarkedRecordsQuestion(FBookmarks->Count()), mdWarning, mdbYesNo, 2,
                     0, DialogParentForm(), false, 0) != mrYes)
    return;
  std::vector<TBookmark> marked;
  // The loop below removes bookmarks from FBookmarks as rows are deleted, so it runs over a copy.
  // Walking the live list would skip entries.
  for (int i = 0; i < FBookmarks->Count(); ++i) marked.push_back(FBookmarks->GetItem(i));
  auto* dds = dynamic_cast<TNxDataDataSet*>(ds);
  auto* headerDs = dynamic_cast<TNxNotPositionedRowsObjectDataSet*>(ds);
  auto* objectDs = dynamic_cast<TNxCustomObjectDataSet*>(ds);
  int deleted = 0;
  // What is switched here and in the next lines has to be undone on both ways out. Anything added
  // to this setup needs its counterpart in the catch block and in the lines after it.
  ds->DisableControls();
  try {
    if (dds) dds->OnValidateDelete = [this](TNxDataDataSet* D, const String& M, bool& P) { ValidateDeleteOfRow(D, M, P); };
    if (headerDs) headerDs->SetUpdateHeaderDatasetFields(false);
    fDeleteAutoConfirmation->Start(SMultiGridDeleting, SMultiGridMoment);
    fDeleteDlgIdent = CreateGUID();
    fCancelDeleteSelected = false;
    for (const TBookmark& b : marked) {
      fDeleteAutoConfirmation->Update();
      try {
        // A dataset that stays where it was fails here too: the record it stayed on was not
        // selected.
        DataSetGotoBookmarkOrFail(*ds, b);
      } catch (const ENxDatabaseError& E) {
        // Only the error for a vanished record is taken as harmless. Any other database error
        // leaves the loop, goes through the clean-up and reaches the caller.
        if (E.ErrorCode() != MultiGridRecordGone) throw;
        // The row is gone already: it counts as deleted.
        FBookmarks->DeleteItem(b);
        ++deleted;
        continue;
      }
      // The name is cleared for each row, because a row without a moniker would otherwise show the
      // name of the one before in questions and errors.
      fActualConfirmationObjectName.clear();
      if (objectDs) {
        auto* row = dynamic_cast<TNxMonikerData*>(objectDs->CurrentItem());
        // The row's own moniker is preferred. The business object is asked only when the row is of
        // another type or has no moniker.
        if (row && row->HasMoniker()) {
          if (TIntfPtr<INxBusinessMoniker> moniker = row->GetMoniker()) fActualConfirmationObjectName = moniker->GetDisplayName();
        } else if (TIntfPtr<INxBusinessObject> object = objectDs->CurrentObject()) {
          if (TIntfPtr<INxBusinessMoniker> moniker = object->CreateMoniker())
            fActualConfirmationObjectName = moniker->GetDisplayName();
        }
      }
      try {
        ds->Delete();
        // The bookmark goes only after Delete has succeeded, so a failed row stays selected. With
        // 5 rows marked, 1 already gone and 1 failing, deleted ends at 4 and the failed row
        // remains in the selection.
        FBookmarks->DeleteItem(b);
        ++deleted;
      } catch (const std::exception& E) {
        // A failed row is recorded under its display name and the run goes on with the next one,
        // unless the user has cancelled in the confirmation.
        fDeleteAutoConfirmation->AddConvertedError(E, fActualConfirmationObjectName);
        if (fCancelDeleteSelected) break;
      }
    }
    fDeleteAutoConfirmation->ShowResultDialog(DialogParentForm(), SMultiGridWarning,
                                              Format(SMultiGridDeletedCount, {IntToStr(deleted)}));
  } catch (...) {
    fDeleteDlgIdent = TGUID{};
    fDeleteAutoConfirmation->Stop();
    if (dds) dds->OnValidateDelete = nullptr;
    if (headerDs) headerDs->SetUpdateHeaderDatasetFields(true);
    ds->EnableControls();
    throw;
  }
  fDeleteDlgIdent = TGUID{};
  fDeleteAutoConfirmation->Stop();
  if (dds) dds->OnValidateDelete = nullptr;
  if (headerDs) headerDs->SetUpdateHeaderDatasetFields(true);
  // Controls are switched on before the final message and OnAfterDelete, so the handler works with
  // a dataset that updates its controls again.
  ds->EnableControls();
  ShowDeletedRecordsMessage(deleted, DialogParentForm());
  DoAfterDelete();
}

// ---- find

void TNxMultiGrid::FindValueInGrid() {
  // Pending edits are posted before the dialog opens, so the search does not start over a record
  // that is still being changed.
  PostDataSetIfInEditModes(DataSet(), nullptr, nullptr, false);
  CFxGridFindDialog::ExecuteMultiGridFindDialog(this);
}

// ---- what the navigator asks

HRESULT TNxMultiGrid::QueryInterface(const TGUID& IID, void** Obj) {
  // The navigator interface is answered by the separate link object, not by the grid itself. All
  // other ids, and a null Obj, are left to the base class.
  if (IID == INxNavigatorGrid::IID && Obj) {
    *Obj = static_cast<INxNavigatorGrid*>(fNavigatorGrid.get());
    return S_OK;
  }
  return TNxIntfControl::QueryInterface(IID, Obj);
}

// Knows only the navigator interface and the base interface. For other ids the out pointer is set
// to null, so the caller is not left with an old value.
HRESULT TNxMultiGridNavigatorLink::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_NOINTERFACE;
  if (IID == INxNavigatorGrid::IID || IID == IInterface::IID) {
    *Obj = static_cast<INxNavigatorGrid*>(this);
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

void TNxMultiGridNavigatorLink::DoDelete() { fGrid->DoDelete(); }
void TNxMultiGridNavigatorLink::FindValueInGrid() { fGrid->FindValueInGrid(); }
// Counts bookmarks, so it gives 0 when only the current row is active, although
// FillStringsFromSelectedRows would then deliver that row's id.
Integer TNxMultiGridNavigatorLink::GetSelectedRowCount() { return fGrid->SelectedRows().Count(); }
void TNxMultiGridNavigatorLink::FillStringsFromSelectedRows(TStrings* AList) { fGrid->FillStringsFromSelectedRows(AList); }
void TNxMultiGridNavigatorLink::SelectRows(TNxParameters* AIds) {
  // Exactly these rows: the earlier selection goes first.
  fGrid->UnselectAll();
  // The null test matters: SelectRows takes null as all rows, whereas here a null list has to
  // leave nothing selected.
  if (AIds) fGrid->SelectRows(AIds);
}

}  // namespace nx_nvcl
