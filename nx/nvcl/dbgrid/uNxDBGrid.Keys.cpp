// The data grid's title buttons and sorting: the markers the titles ask for, the title
// click that sorts through the dataset's sorter (ascending first, then flipping), the
// refusal box, the private title-click message and the mouse bookkeeping around them.
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "platform/runtime/Scope.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "platform/os/Messages.h"

#include <cstdlib>

namespace nx_nvcl {

namespace {
// A shift state can also carry mouse button bits; masking with this leaves the keys alone, so that
// the exact comparisons below work.
constexpr TShiftState kNxDBGridModifiers = nx_widgets::ssShift | nx_widgets::ssCtrl | nx_widgets::ssAlt;

// One record towards the end of a walk of ARemaining records; false when the walk ends
// (nothing remains, or the dataset's end or beginning is reached).
bool NxDBGridStepTowards(TDataSet* ADataSet, int& ARemaining) {
  // The sign of ARemaining gives the direction and the count runs towards 0. Callers handle the
  // current record before each step, so a walk of 2 handles 3 records: the starting one and the
  // two reached. Hitting either end leaves the count as it was.
  if (ARemaining == 0) return false;
  if (ARemaining > 0) {
    ADataSet->Next();
    if (ADataSet->Eof()) return false;
    --ARemaining;
  } else {
    ADataSet->Prior();
    if (ADataSet->Bof()) return false;
    ++ARemaining;
  }
  return true;
}
}  // namespace

const char16_t* const SNxDBGridInfoCaption = u"Informačný oznam";
const char16_t* const SNxDBGridCannotSortBy = u"Za \"%s\" nie je momentálne triediť.";

// ASortName is the field taken from the column, AItemName the name of a sorter item; the order
// matters, because the first is looked up as a business key. The cheap name comparison comes
// first, and a missing object space, key interface or structure just leads on to the sorter's own
// comparison.
bool TNxDBGrid::IsSameSortField(const String& ASortName, const String& AItemName) {
  if (SameText(ASortName, AItemName)) return true;
  // An object dataset's sorter may name its item by the expression of the business key
  // that the column's field names.
  if (auto* objects = dynamic_cast<TNxCustomObjectDataSet*>(DataLink().DataSet()))
    if (const TIntfPtr<INxObjectSpace> space = objects->ObjectSpace())
      if (const auto keys = IntfCast<INxBusinessClassKeys>(space->GetDummyObject(objects->GetBusinessObjectCLSID())))
        if (const TIntfPtr<INxKeysStructure> structure = keys->GetKeysByNames(nullptr)) {
          PNxBusinessKeyDescRecord desc = nullptr;
          if (structure->FindDesc(ASortName, desc) && desc && SameText(desc->Expression(), AItemName)) return true;
        }
  return CNRLSorterLegacy::CompareField(ASortName, AItemName);
}

void TNxDBGrid::GetBtnParams(TColumn* AColumn, TFont& AFont, TColor& ABackground, TSortMarker& ASortMarker,
                             bool AIsDown) {
  if (!Designing() && AColumn) {
    if (auto sorter = SorterManager().GetSorter()) {
      const String field = TNxSorterManager::GetFieldFromColumn(AColumn);
      if (!field.empty() && sorter->CanSortField(field)) {
        // A sortable field starts without a marker, so a column missing from the sorting items
        // shows none. For a field that cannot be sorted the caller's marker stays untouched.
        ASortMarker = TSortMarker::smNone;
        for (Integer i = 0; i < sorter->GetSortingItemsCount(); ++i) {
          auto item = sorter->GetSortingItems(i);
          if (item && IsSameSortField(field, item->GetName())) {
            ASortMarker = item->GetSortingType() == dssDescending ? TSortMarker::smDown : TSortMarker::smUp;
            break;
          }
        }
      }
    }
  }
  // Called last, so that the inherited code receives the marker worked out above.
  TNCLDBGrid::GetBtnParams(AColumn, AFont, ABackground, ASortMarker, AIsDown);
}

// Flips the direction of the first sorting item that matches the field. A column not sorted yet
// starts ascending, so repeated clicks give ascending, descending, ascending.
TNRLDatasetSorting TNxDBGrid::NextSortingType(const String& AFieldName) {
  auto sorter = SorterManager().GetSorter();
  if (!sorter) return dssAscending;
  for (Integer i = 0; i < sorter->GetSortingItemsCount(); ++i) {
    auto item = sorter->GetSortingItems(i);
    if (item && IsSameSortField(AFieldName, item->GetName()))
      return item->GetSortingType() == dssDescending ? dssAscending : dssDescending;
  }
  return dssAscending;
}

void TNxDBGrid::TitleClick(TColumn* AColumn) {
  // A pending edit is posted before anything else, even when the click turns out not to sort, so
  // that the rows are not reordered under an open edit.
  if (TDataSet* ds = DataLink().DataSet()) CFxDataset::PostIfInEditModes(ds);
  auto sorter = SorterManager().GetSorter();
  // Sorting needs the click to end on the column where the button went down, which MouseDown keeps
  // in fPressedColIndex. Otherwise the click is left to the inherited handling.
  if (!AColumn || fPressedColIndex != AColumn->Index() || HasDBOption(dgDisableSorting) || !sorter) {
    TNCLDBGrid::TitleClick(AColumn);
    return;
  }
  const String field = TNxSorterManager::GetFieldFromColumn(AColumn);
  if (!sorter->CanSortField(field)) return;
  const TNRLDatasetSorting type = NextSortingType(field);
  // The horizontal scroll position is kept over the sort and put back afterwards. Painting is off
  // in between, and both the normal and the exception path must switch it on again.
  const int left = LeftCol();
  DisablePaint();
  try {
    // The crate holds just the clicked field, with its new direction and the caption to show for
    // it.
    TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
    crate->Add(field, type, AColumn->Title().Caption());
    if (!sorter->SortData(crate)) {
      TCustomForm* form = Parent() ? NCLDialog::GetParentForm(this) : nullptr;
      NCLMessageBox::ShowMessage(SNxDBGridInfoCaption, Format(SNxDBGridCannotSortBy, {AColumn->Title().Caption()}),
                                 mdInformation, false, form, 0);
    }
    SetLeftCol(left);
  } catch (...) {
    EnablePaint();
    throw;
  }
  EnablePaint();
  TNCLDBGrid::TitleClick(AColumn);
}

// Performs a title click without the mouse. An index outside the columns is ignored.
void TNxDBGrid::HandleTitleClickMessage(int AColumnIndex) {
  if (AColumnIndex < 0 || AColumnIndex >= TNCLDBGrid::Columns().Count()) return;
  const int old = fPressedColIndex;
  // TitleClick sorts only if this index equals the clicked column's, so it is set for the call and
  // restored on both ways out.
  fPressedColIndex = AColumnIndex;
  try {
    TColumn* column = TNCLDBGrid::Columns().Items(AColumnIndex);
    TitleClick(column);
    SetSelectedIndex(AColumnIndex);
    fCurrentGridCol = dynamic_cast<TNxColumn*>(column);
    SetPressedColumn(column);
  } catch (...) {
    fPressedColIndex = old;
    throw;
  }
  fPressedColIndex = old;
}

bool TNxDBGrid::ActiveRowSelected() { return TNCLDBGrid::ActiveRowSelected(); }

void TNxDBGrid::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  fMouseCoordinates = TPoint{AX, AY};
  if (DataDataSet() && DataLink().Active()) {
    const TGridCoord cell = MouseCoord(AX, AY);
    // Rows from the current one to the clicked one: a click on grid row 5 while row 3 is current
    // gives 2, a click above gives a negative distance.
    const int distance = cell.Y - Row();
    const bool sequenced = IsDataSetSequenced();
    // The selecting calls get plain ssShift instead of AShift. With the mouse button bit in it the
    // state would differ from fLastShift after a keyboard selection, and the range would start
    // anew.
    if ((AShift & kNxDBGridModifiers) == nx_widgets::ssShift && AButton == TMouseButton::mbLeft) {
      if (sequenced)
        MoveAndSelectSequenced(true, distance, kNxDBGridRange, true, nx_widgets::ssShift);
      else
        MoveAndSelectRows(distance, kNxDBGridRange, nx_widgets::ssShift);
      // A press on a title button is left out of the plain move, so that clicking a title to sort
      // does not change the current record. The indicator column's title cell does not count as a
      // button.
      Invalidate();
    } else if (!TitleButtons() || cell.Y >= TitleOffset() || cell.X < IndicatorOffset()) {
      if (sequenced)
        MoveAndSelectSequenced(false, distance, kNxDBGridMove, false, AShift);
      else
        MoveRows(distance, 0);
    }
  }
  TNCLDBGrid::MouseDown(AButton, AShift, AX, AY);
  if (MultiSelect() && DataLink().Active() && (AShift & nx_widgets::ssCtrl)) RefreshInfoGridPanel();
  // Read after the inherited call, which may set the pressed column; -1 means that no title is
  // pressed, and TitleClick then does not sort.
  fPressedColIndex = PressedColumn() ? PressedColumn()->Index() : -1;
}

void TNxDBGrid::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TNCLDBGrid::MouseUp(AButton, AShift, AX, AY);
  const TGridCoord cell = MouseCoord(AX, AY);
  // A right click on the titles without modifier keys opens the title menu; the last argument
  // tells it whether the click was on the indicator column.
  if (cell.Y >= 0 && cell.Y < TitleOffset() && HasDBOption(dgTitles) && TitleButtons() &&
      (AShift & kNxDBGridModifiers) == 0 && AButton == TMouseButton::mbRight) {
    const TPoint screen = nx_widgets::ClientToScreen(*this, TPoint{AX, AY});
    TitleMenu().Show(screen.X, screen.Y, cell.X < IndicatorOffset());
  }
  // Cleared first, so that a click outside the data columns leaves no stale column behind. With an
  // indicator offset of 1, grid cell 3 is data column 2.
  fCurrentGridCol = nullptr;
  const int dataCol = cell.X - IndicatorOffset();
  if (cell.Y >= 0 && dataCol >= 0 && dataCol < TNCLDBGrid::Columns().Count())
    fCurrentGridCol = dynamic_cast<TNxColumn*>(TNCLDBGrid::Columns().Items(dataCol));
}

// ---- keyboard

bool TNxDBGrid::CanGridAcceptKey(Word AKey, TShiftState AShift) {
  bool result = TNCLDBGrid::CanGridAcceptKey(AKey, AShift);
  // The handler is given the inherited answer and can change it in either direction.
  if (OnAcceptKey) OnAcceptKey(AKey, AShift, result);
  return result;
}

void TNxDBGrid::KeyDown(Word& AKey, TShiftState AShift) {
  TProfilerScope profile(*this, u"KeyDown");
  // The user's handler runs first and gets the key by reference, so what follows works with the
  // key as the handler left it.
  if (OnKeyDown) OnKeyDown(this, AKey, AShift);
  if (!DataLink().Active() || !CanGridAcceptKey(AKey, AShift)) return;
  // A result of true means that the inherited grid should still see the key; false means it has
  // been dealt with here.
  const bool goOn = IsDataSetSequenced() ? KeyDownSequenced(AKey, AShift) : KeyDownNotSequenced(AKey, AShift);
  if (!goOn) return;
  const TShiftState mods = AShift & kNxDBGridModifiers;
  // HandleGridKey lets these two combinations through, so they are stopped here before the
  // inherited grid can act on them as an insert or a delete.
  if (AKey == VK_INSERT && (mods & nx_widgets::ssShift) && (mods & nx_widgets::ssAlt)) return;
  if (AKey == VK_DELETE && (mods & nx_widgets::ssShift) && (mods & nx_widgets::ssCtrl)) return;
  // The handler has already run for this key. It is taken off while the inherited method works, so
  // that it is not called a second time, and put back even after an exception.
  nx_widgets::TKeyEvent user = std::move(OnKeyDown);
  OnKeyDown = nullptr;
  try {
    TNCLDBGrid::KeyDown(AKey, AShift);
  } catch (...) {
    OnKeyDown = std::move(user);
    throw;
  }
  OnKeyDown = std::move(user);
}

bool TNxDBGrid::KeyDownSequenced(Word& AKey, TShiftState AShift) { return HandleGridKey(AKey, AShift, true); }

bool TNxDBGrid::KeyDownNotSequenced(Word& AKey, TShiftState AShift) { return HandleGridKey(AKey, AShift, false); }

bool TNxDBGrid::ScrollHorizontally(int ACode) {
  // Scrolls only where whole rows are selected or highlighted. The result tells whether the left
  // column really changed; callers negate it, so a key that scrolled nothing goes on to the
  // inherited grid.
  if (!HasDBOption(dgRowSelect) && !RowHighlight()) return false;
  const int before = LeftCol();
  // The codes are those of WM_HSCROLL: 0 and 1 scroll one column left and right, 2 and 3 a page
  // left and right.
  Perform(WM_HSCROLL, static_cast<WPARAM>(ACode), 0);
  return LeftCol() != before;
}

// The dispatcher for both kinds of dataset; it needs an open dataset, which KeyDown has checked.
// The modifier blocks compare exactly, so a combination without a block of its own, such as
// Shift+Alt, falls through to the inherited grid.
bool TNxDBGrid::HandleGridKey(Word& AKey, TShiftState AShift, bool ASequenced) {
  TDataSet* ds = DataLink().DataSet();
  const TShiftState mods = AShift & kNxDBGridModifiers;
  const int visible = VisibleRowCount();
  const int count = ds->RecordCount();
  constexpr TShiftState shift = nx_widgets::ssShift, ctrl = nx_widgets::ssCtrl, alt = nx_widgets::ssAlt;
  // A range or toggle step over ADistance rows.
  auto select = [&](int ADistance, int AMode, bool AExtend) {
    // AExtend matters to sequenced datasets only; the other walk takes its decision from the mode
    // and the shift state.
    if (ASequenced)
      MoveAndSelectSequenced(true, ADistance, AMode, AExtend, AShift);
    else
      MoveAndSelectRows(ADistance, AMode, AShift);
  };
  auto move = [&](int ADistance, int AKind) {
    if (ASequenced)
      MoveAndSelectSequenced(false, ADistance, kNxDBGridMove, false, AShift);
    else
      MoveRows(ADistance, AKind);
  };
  if (mods == (ctrl | alt)) {
    if (AKey != VK_INSERT) return true;
    // On a read-only grid the key is still consumed, so the inherited grid does not get to insert
    // either.
    if (!ReadOnly()) ds->Append();
    return false;
  }
  if (mods == ctrl) {
    switch (AKey) {
      case VK_LEFT: return !ScrollHorizontally(2);
      case VK_RIGHT: return !ScrollHorizontally(3);
      case VK_INSERT:
      case u'A':
        if (MultiSelect()) SelectAll();
        return false;
      case VK_DELETE:
        if (MultiSelect()) UnselectAll();
        return false;
      case u'F':
        // The search needs the active record to lie within the link's records, which fails on an
        // empty dataset. The key is passed on in both cases.
        if (DataLink().ActiveRecord() < DataLink().RecordCount()) FindValueInGrid();
        return true;
      default: return true;
    }
  }
  if (mods == alt) {
    switch (AKey) {
      case VK_UP: GotoPrevBookmark(); return false;
      case VK_DOWN: GotoNextBookmark(); return false;
      case VK_INSERT:
        if (!ReadOnly()) ds->Insert();
        return false;
      case VK_DELETE:
        // DoDelete checks read-only again, as well as the delete option, and asks the user before
        // deleting.
        if (!ReadOnly()) DoDelete();
        return false;
      default: return true;
    }
  }
  if (mods == shift || mods == (ctrl | shift)) {
    // Shift alone extends a range; with Ctrl added the rows are toggled instead.
    const int mode = mods == shift ? kNxDBGridRange : kNxDBGridToggle;
    switch (AKey) {
      case VK_PRIOR: select(-visible, mode, true); Invalidate(); return false;
      case VK_NEXT: select(visible, mode, true); Invalidate(); return false;
      // An unsequenced dataset gives no usable distance to its ends, so the walk gets the largest
      // one and stops at Bof or Eof. The lower value is -2147483647 because the walk takes
      // std::abs of it, which the smallest int would overflow. A sequenced move is cut to the
      // records there are.
      case VK_HOME: select(ASequenced ? -count : -2147483647, mode, true); Invalidate(); return false;
      case VK_END: select(ASequenced ? count : 2147483647, mode, true); Invalidate(); return false;
      case VK_UP: select(-1, mode, mods == shift); return false;
      case VK_DOWN: select(1, mode, mods == shift); return false;
      case u'A':
        // Shift+A is ordinary typing and goes on to the inherited grid; Ctrl+Shift+A clears the
        // selection.
        if (mods == shift) return true;
        if (MultiSelect()) UnselectAll();
        return false;
      default: return true;
    }
  }
  if (mods != 0) return true;
  switch (AKey) {
    case VK_PRIOR: move(-visible, 0); return false;
    case VK_NEXT: move(visible, 0); return false;
    // Kinds 1 and 2 of MoveRows mean the first and the last record; the distance is then ignored.
    case VK_HOME: ASequenced ? move(-count, 0) : MoveRows(0, 1); return false;
    case VK_END: ASequenced ? move(count, 0) : MoveRows(0, 2); return false;
    case VK_LEFT: return !ScrollHorizontally(0);
    case VK_RIGHT: return !ScrollHorizontally(1);
    case VK_UP: MoveUp(false, kNxDBGridMove, false, AShift); return false;
    case VK_DOWN: MoveDown(false, kNxDBGridMove, false, AShift); return false;
    case VK_INSERT:
      // Toggles the current row and steps one down, so that repeated presses select row after row.
      // Without multi-selection the key does nothing.
      if (MultiSelect()) select(1, kNxDBGridToggle, false);
      return false;
    default: return true;
  }
}

// A freshly inserted record in which nothing has been entered, neither in the dataset nor in a
// control still holding its text. Moving off such a record drops it instead of posting it.
bool TNxDBGrid::UntouchedInsertRecord() {
  TDataSet* ds = DataLink().DataSet();
  return ds->State() == dsInsert && !ds->Modified() && !DataLink().IsModified();
}

void TNxDBGrid::MoveUp(bool ASelect, int AMode, bool AExtend, TShiftState AShift) {
  TDataSet* ds = DataLink().DataSet();
  // Going up from an untouched new record at the end just takes it back; no further step is made,
  // since the cancel already leaves that record.
  if (UntouchedInsertRecord() && DataLink().Eof()) {
    ds->Cancel();
    return;
  }
  if (IsDataSetSequenced())
    MoveAndSelectSequenced(ASelect, -1, AMode, AExtend, AShift);
  else
    MoveRows(-1, 0);
}

void TNxDBGrid::MoveDown(bool ASelect, int AMode, bool AExtend, TShiftState AShift) {
  TDataSet* ds = DataLink().DataSet();
  if (!UntouchedInsertRecord()) {
    if (IsDataSetSequenced())
      MoveAndSelectSequenced(ASelect, 1, AMode, AExtend, AShift);
    else
      MoveRows(1, 0);
  } else if (DataLink().Eof()) {
    // The untouched new record is the last row already: it stays as it is (appending again
    // would take it back and make another).
    return;
  } else {
    // An untouched record inserted between others is dropped, and that counts as the move.
    ds->Cancel();
  }
  // A step past the last record opens a new one if the dataset and the grid allow editing. The
  // step has to be able to reach Eof for this, which is why MoveAndSelectSequenced does not cut a
  // plain move made from the last record.
  if (DataLink().Eof() && ds->CanModify() && !ReadOnly() && HasDBOption(dgEditing)) ds->Append();
}

// AKind 0 moves by ADistance, 1 goes to the first record, 2 to the last. Distance 0 with kind 0
// moves nothing but still ends a running range selection.
void TNxDBGrid::MoveRows(int ADistance, int AKind) {
  TDataSet* ds = DataLink().DataSet();
  BeginUpdate();
  try {
    if (ADistance != 0 || AKind != 0) {
      auto* data = DataDataSet();
      // With a filter handler set, all three kinds of move are made record by record, and each
      // walk stops at the dataset's end or beginning.
      if (data && data->OnFilterRecord()) {
        if (AKind == 1) {
          while (!ds->Bof()) ds->Prior();
        } else if (AKind == 2) {
          while (!ds->Eof()) ds->Next();
        } else {
          for (int d = ADistance; d > 0 && !ds->Eof(); --d) ds->Next();
          for (int d = ADistance; d < 0 && !ds->Bof(); ++d) ds->Prior();
        }
      } else if (AKind == 1) {
        ds->First();
      } else if (AKind == 2) {
        ds->Last();
      } else {
        ds->MoveBy(ADistance);
      }
    }
    // Forgets the shift state, so that the next Shift move starts a new range at the record
    // reached here.
    fLastShift = 0;
    RefreshInfoGridPanel();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // Repaints at once only when no outer update lock is left; otherwise that is left to the outer
  // caller.
  if (UpdateLock() == 0) Update();
}

void TNxDBGrid::MoveAndSelectRows(int ADistance, int AMode, TShiftState AShift) {
  TDataSet* ds = DataLink().DataSet();
  BeginSelectedRowsChange();
  BeginUpdate();
  try {
    const TBytes current = ds->GetBookmark();
    // A new selection starts when the modifiers change or are not Shift alone. The starting row is
    // toggled, and its new state becomes the state the range spreads: starting on a selected row
    // therefore unselects.
    if (AShift != fLastShift || (AShift & kNxDBGridModifiers) != nx_widgets::ssShift) {
      if (MultiSelect() && DataLink().Active()) SelectedRows().SetCurrentRowSelected(!SelectedRows().CurrentRowSelected());
      fLastSelection = SelectedRows().CurrentRowSelected();
      fLastSelectionDirection = ADistance;
      fLastSelectionBookmark = current;
    }
    // Back on the starting record the range may turn the other way, so the new direction counts as
    // the original one.
    if (current == fLastSelectionBookmark) fLastSelectionDirection = ADistance;
    if (ADistance != 0) {
      // The lock is 1 only if the BeginUpdate above was the first one; a nested call leaves the
      // controls to its caller.
      const bool outermost = UpdateLock() == 1;
      if (outermost) ds->DisableControls();
      try {
        int remaining = ADistance;
        while (true) {
          if (AMode == kNxDBGridToggle) {
            if (std::abs(remaining) > 1) SelectedRows().SetCurrentRowSelected(!SelectedRows().CurrentRowSelected());
          } else if (AMode == kNxDBGridRange) {
            // Going on in the first direction spreads the starting state: from unselected row 5,
            // two rows down selects 5, 6 and 7. Walking against that direction clears the rows
            // instead.
            const bool against =
                (ADistance > 0 && fLastSelectionDirection < 0) || (ADistance < 0 && fLastSelectionDirection > 0);
            SelectedRows().SetCurrentRowSelected(fLastSelection && !against);
          }
          if (!NxDBGridStepTowards(ds, remaining)) break;
        }
      } catch (...) {
        if (outermost) ds->EnableControls();
        throw;
      }
      if (outermost) ds->EnableControls();
    }
    fLastShift = AShift;
    RefreshInfoGridPanel();
  } catch (...) {
    EndUpdate();
    EndSelectedRowsChange();
    throw;
  }
  EndUpdate();
  if (UpdateLock() == 0) Update();
  EndSelectedRowsChange();
}

// Gives the item's position in the collection, or -1 for another kind of dataset, an empty
// bookmark, or a bookmark that is not found or makes the lookup raise. Callers must skip -1.
int TNxDBGrid::ItemIndexOfBookmark(const TBytes& ABookmark) {
  TNxDataDataSet* data = DataDataSet();
  if (!data || ABookmark.empty()) return -1;
  TNxDataItem* item = nullptr;
  try {
    data->Collection()->GetDataItemByBookmark(ABookmark, item);
  } catch (const Exception&) {
    return -1;
  }
  return item ? data->Collection()->IndexOf(item) : -1;
}

void TNxDBGrid::MoveAndSelectSequenced(bool ASelect, int ADistance, int AMode, bool AExtend, TShiftState AShift) {
  TDataSet* ds = DataLink().DataSet();
  BeginSelectedRowsChange();
  BeginUpdate();
  try {
    const int r = ds->RecNo();
    const int n = ds->RecordCount();
    if (r >= 0 && n >= 1) {
      // Keeps the target within 1 to n: from record 3 a distance of -5 becomes -2, from record 8
      // of 10 a distance of 5 becomes 2. A plain move from the last record stays uncut, so that it
      // can run into Eof and let MoveDown append.
      if (r + ADistance < 1) ADistance = 1 - r;
      if ((ASelect || r != n) && r + ADistance > n) ADistance = n - r;
      if (fAnchorRecNo == 0) fAnchorRecNo = 1;
      // Changed modifiers, or anything but Shift alone, set a new anchor. It is kept both as a
      // record number and as a bookmark, because the two ways of marking below compare different
      // things.
      if (AShift != fLastShift || (AShift & kNxDBGridModifiers) != nx_widgets::ssShift) {
        fAnchorRecNo = ds->RecNo();
        fAnchorBookmark = ds->GetBookmark();
        if (MultiSelect() && DataLink().Active() && ASelect)
          SelectedRows().SetCurrentRowSelected(!SelectedRows().CurrentRowSelected());
        fLastSelection = SelectedRows().CurrentRowSelected();
      }
      if (ADistance != 0) {
        const bool extend = MultiSelect() && ASelect && AExtend;
        TNxDataDataSet* data = DataDataSet();
        auto change = [&](const TBytes& ABookmark, bool AValue) {
          if (AMode == kNxDBGridToggle)
            SelectedRows().ToggleBookmark(ABookmark);
          else if (AValue)
            SelectedRows().SelectBookmark(ABookmark);
          else
            SelectedRows().UnselectBookmark(ABookmark);
        };
        // Without a filter handler the dataset can jump, and the rows passed are marked afterwards
        // through the item collection. An extending move that lacks this, for a filter or another
        // kind of dataset, walks the records below.
        if ((data && !ds->OnFilterRecord()) || !extend) {
          const int start = data ? ItemIndexOfBookmark(ds->GetBookmark()) : 0;
          // A distance beyond the link's buffer is made as a direct jump by record number; shorter
          // ones scroll by MoveBy.
          if (std::abs(ADistance) > DataLink().BufferCount()) {
            if (r + ADistance > n)
              ds->Last();
            else
              ds->SetRecNo(r + ADistance);
          } else {
            ds->MoveBy(ADistance);
          }
          if (extend) {
            const int anchor = ItemIndexOfBookmark(fAnchorBookmark);
            const int now = ItemIndexOfBookmark(ds->GetBookmark());
            std::vector<TNxDataItem*> items;
            if (auto all = data->Collection()->GetAllItems())
              for (Integer i = 0; i < all->GetCount(); ++i) items.push_back(all->GetItem(i));
            // Covers the rows between the old and the new position, both included. Indexes outside
            // the collection are skipped, which also takes care of a -1 from a failed lookup.
            for (int g = std::min(start, now); g <= std::max(start, now); ++g) {
              if (g == anchor || g < 0 || g >= static_cast<int>(items.size())) continue;
              // Rows further from the anchor take the anchor's state, rows passed on the way back
              // the opposite. With a selected anchor at 4, moving to 7 marks 5, 6 and 7; moving
              // back to 5 unmarks 7 and 6, while 5, where the move ends, stays in the range.
              const bool away = (ADistance > 0 && anchor < g) || (ADistance < 0 && g < anchor);
              const bool mark = away ? fLastSelection : !fLastSelection;
              if (away || g != now) change(ItemBookmark(items[g]), mark);
            }
          }
        } else {
          // Every record walked would otherwise reload what hangs on the dataset's scroll.
          TControlsOff off(ds);
          TValueScope<TDataSetNotifyEvent> noAfterScroll(ds->AfterScroll, nullptr);
          int remaining = ADistance;
          while (true) {
            const int recNo = ds->RecNo();
            // The same rule by record number. The anchor keeps its state, and a remaining count of
            // 0 marks the record where the walk ends, which is not cleared on the way back.
            if (recNo != fAnchorRecNo) {
              const bool away = (ADistance > 0 && fAnchorRecNo < recNo) || (ADistance < 0 && recNo < fAnchorRecNo);
              const bool mark = away ? fLastSelection : !fLastSelection;
              if (away || remaining != 0) change(ds->GetBookmark(), mark);
            }
            if (!NxDBGridStepTowards(ds, remaining)) break;
          }
        }
      }
      // The next key with the same Shift state then continues from this anchor instead of setting
      // a new one.
      fLastShift = AShift;
      RefreshInfoGridPanel();
    }
  } catch (...) {
    EndUpdate();
    EndSelectedRowsChange();
    throw;
  }
  EndUpdate();
  if (UpdateLock() == 0) Update();
  EndSelectedRowsChange();
}

// ---- the hot sort marker

void TNxDBGrid::InvalidateSortMarker(TGridCoord ACoord) {
  // Callers may pass the {-1, -1} that stands for no cell, or a position outside the grid; neither
  // is invalidated.
  if (!HandleAllocated() || ACoord.X < 0 || ACoord.Y < 0) return;
  TRect r = CellRect(ACoord.X, ACoord.Y);
  // Only the right 10 pixels of the cell are redrawn, which keeps mouse movement over the titles
  // cheap.
  r.Left = r.Right - 10;
  InvalidateRect(r);
}

void TNxDBGrid::MouseMove(TShiftState AShift, int AX, int AY) {
  if (nx_widgets::StyleServices().Enabled()) {
    const TGridCoord cell = MouseCoord(AX, AY);
    const TGridCoord old = fMouseCell;
    // Entering another title cell repaints the old and the new one. Moving from there to a cell
    // that is no title takes the second branch once; after that the cleared flag stops further
    // repaints until a title is entered again.
    if (!(cell == fMouseCell) && cell.Y >= 0 && cell.Y < TitleOffset() && cell.X >= IndicatorOffset()) {
      fMouseCell = cell;
      fMouseCellPainted = true;
      InvalidateSortMarker(old);
      InvalidateSortMarker(cell);
    } else if (fMouseCellPainted && !(cell == fMouseCell)) {
      fMouseCellPainted = false;
      fMouseCell = cell;
      InvalidateSortMarker(old);
      InvalidateSortMarker(cell);
    }
  }
  TNCLDBGrid::MouseMove(AShift, AX, AY);
}

void TNxDBGrid::MouseLeft() {
  const TGridCoord old = fMouseCell;
  // Reset before the repaint is requested, so that painting finds no hot cell; the old position is
  // kept for the invalidation.
  fMouseCell = TGridCoord{-1, -1};
  if (fMouseCellPainted) {
    fMouseCellPainted = false;
    InvalidateSortMarker(old);
  }
}

// A title acts as a button only if the sorter can sort by the column's field; without a sorter, or
// for an index outside the columns, the answer is false.
bool TNxDBGrid::CheckTitleButton(int ACol) {
  auto sorter = SorterManager().GetSorter();
  if (!sorter || ACol < 0 || ACol >= TNCLDBGrid::Columns().Count()) return false;
  return sorter->CanSortField(TNxSorterManager::GetFieldFromColumn(TNCLDBGrid::Columns().Items(ACol)));
}

}  // namespace nx_nvcl
