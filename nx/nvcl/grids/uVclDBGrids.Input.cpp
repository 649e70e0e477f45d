// The data grid's keyboard, mouse and editing.
#include "nx/nvcl/grids/uVclDBGrids.h"

#include "nx/nvcl/base/CFxShowWindows.h"
#include "platform/runtime/Scope.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <limits>

namespace nx_nvcl {

using nx_widgets::Application;
using nx_widgets::ssAlt;
using nx_widgets::ssCtrl;
using nx_widgets::ssDouble;
using nx_widgets::ssShift;

// ---- focus and columns

bool TNVclCustomDBGrid::TakeFocus() {
  // A grid that does not acquire the focus, cannot have it or is being designed answers true, so
  // MouseDown still handles the press.
  if (!fAcquireFocus || !CanFocus() || Designing()) return true;
  if (!Focused()) SetFocus();
  // The answer comes from where the focus ended up, not from having called SetFocus. The grid's
  // own inplace editor counts as the grid.
  TWinControl* focused = Application().FocusedControl();
  return focused == this || (focused && focused == InplaceEditor());
}

void TNVclCustomDBGrid::DoColEnter() {
  // The column's input-method settings apply to the grid and its editor.
  if (SelectedIndex() >= 0 && SelectedIndex() < fColumns->Count()) {
    TColumn* c = fColumns->Items(SelectedIndex());
    fImeMode = c->ImeMode();
  }
  if (OnColEnter) OnColEnter(this);
}

void TNVclCustomDBGrid::DoColExit() {
  if (OnColExit) OnColExit(this);
}

void TNVclCustomDBGrid::DoCellClick(TColumn* AColumn) {
  if (OnCellClick) OnCellClick(AColumn);
}

void TNVclCustomDBGrid::TitleClick(TColumn* AColumn) {
  if (HasDBOption(dgTitleClick) && OnTitleClick) OnTitleClick(AColumn);
}

// A handler takes the place of the popup editor; it does not run in addition to it.
void TNVclCustomDBGrid::DoEditButtonClick() {
  if (OnEditButtonClick)
    OnEditButtonClick(this);
  else if (SelectedIndex() >= 0 && SelectedIndex() < fColumns->Count())
    ShowPopupEditor(fColumns->Items(SelectedIndex()));
}

// ACol is a raw grid column, counted with the indicator column. ADirection is the step used to
// skip columns of zero width; 0 takes the column as given, hidden or not.
void TNVclCustomDBGrid::MoveToColumn(int ACol, int ADirection) {
  // Pending text is written to the selected field, so it has to go out before the exit event and
  // SetCol can select another one.
  fDataLink->PostData();
  // The lower bound is applied last, so a grid without data columns gives fIndicatorOffset and not
  // a smaller index.
  ACol = std::max(std::min(ACol, ColCount() - 1), fIndicatorOffset);
  if (ADirection != 0) {
    while (ACol >= fIndicatorOffset && ACol < ColCount() && GetColWidths(ACol) <= 0) ACol += ADirection;
    // Nothing visible lies that way, so the cell stays. With 5 raw columns and column 4 hidden, a
    // step right from 3 goes to 4, then 5, and returns here.
    if (ACol < fIndicatorOffset || ACol >= ColCount()) return;
  }
  if (ACol == Col()) return;
  // An OnColExit handler may move the column itself. The flag lets that nested move go through
  // without raising the exit event again.
  if (!fInColExit) {
    fInColExit = true;
    const int before = Col();
    try {
      DoColExit();
    } catch (...) {
      // Left set, the flag would suppress the exit event for later moves.
      fInColExit = false;
      throw;
    }
    fInColExit = false;
    // The handler has already gone to another column: its move stands and this one is dropped.
    if (Col() != before) return;
  }
  if (!HasDBOption(dgAlwaysShowEditor)) HideInplaceEditor();
  SetCol(ACol);
  DoColEnter();
}

// The result is the widest of the characters, the caption and the title. With a "0" of 7 pixels,
// 20 characters give 144; a caption of 160 pixels raises that to 164.
int TNVclCustomDBGrid::CharsToColWidth(int AChars, const String& ACaption, TObject* AColumnObject) {
  // A field's characters at the width of "0" each (the fonts here have no overhang); the
  // average character width is no overhang, and subtracting it would leave a field of
  // twenty characters about thirty pixels wide.
  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  // Counted wide: a field of a huge display width gets the widest column, not an overflow.
  const long long chars = static_cast<long long>(AChars) * engine.TextWidth(Font(), u"0") + 4;
  int result = static_cast<int>(std::clamp<long long>(chars, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  if (!ACaption.empty()) result = std::max(result, engine.TextWidth(Font(), ACaption) + 4);
  if (HasDBOption(dgTitles))
    if (auto* column = dynamic_cast<TColumn*>(AColumnObject)) {
      // The title is measured in its own font, which may differ from the grid's.
      const int title =
          nx_graphics::TFontEngine::Pinned().TextWidth(column->Title().Font(), column->Title().Caption()) + 4;
      result = std::max(result, title);
    }
  return result;
}

// ---- rows and selection

void TNVclCustomDBGrid::ClearSelection() {
  // Without dgMultiSelect this does nothing, so callers need not test the option. Ending
  // fSelecting makes the next Shift+arrow set a new anchor.
  if (HasDBOption(dgMultiSelect)) {
    fBookmarks->Clear();
    fSelecting = false;
  }
}

// True for a new record in which neither the dataset nor the data link has noted a change, so
// cancelling it loses no input. Row moves and leaving the grid rely on this.
bool TNVclCustomDBGrid::UntouchedInsert() {
  TDataSet* ds = fDataLink->DataSet();
  return ds && ds->State() == dsInsert && !ds->Modified() && !fDataLink->IsModified();
}

// Moves the current record by ADirection (1 or -1) and adjusts the marked rows. Steps away from
// the anchor mark the row arrived at, steps back towards it unmark the row being left.
void TNVclCustomDBGrid::DoSelection(bool ASelect, int ADirection, TShiftState AShift) {
  TDataSet* ds = fDataLink->DataSet();
  BeginUpdate();
  try {
    bool selectAfter = false;
    if (HasDBOption(dgMultiSelect) && fDataLink->Active()) {
      // A step without Shift, or one that is not meant to select, ends the marked range before
      // moving.
      if (!ASelect || !(AShift & ssShift)) {
        ClearSelection();
      } else if (fSelecting) {
        // Where the current row lies from the anchor: by record number where the dataset
        // keeps them, as bookmarks may compare by when their records were made, not by
        // where the grid shows them (a sorted table, a data collection).
        const int recNo = fSelectionAnchorRecNo > 0 ? ds->RecNo() : 0;
        const int side = recNo > 0 ? (recNo < fSelectionAnchorRecNo ? -1 : (recNo > fSelectionAnchorRecNo ? 1 : 0))
                                   : ds->CompareBookmarks(ds->GetBookmark(), fSelectionAnchor);
        // With the anchor at record 5 and rows 5 to 7 marked, Up from 7 has side 1 and direction
        // -1: row 7 is unmarked and the move ends on 6. At the anchor itself side is 0, so either
        // direction extends the range.
        if (side == -ADirection)
          fBookmarks->SetCurrentRowSelected(false);
        else
          selectAfter = true;
      } else {
        // 0 stands for no usable record number and makes the later steps compare bookmarks
        // instead.
        fSelectionAnchorRecNo = ds->IsSequenced() ? std::max(ds->RecNo(), 0) : 0;
        fSelectionAnchor = ds->GetBookmark();
        fBookmarks->SetCurrentRowSelected(true);
        fSelecting = true;
        selectAfter = true;
      }
    }
    // SetCurrentRowSelected acts on the current record, so unmarking has to come before this move
    // and marking after it.
    ds->MoveBy(ADirection);
    if (selectAfter) fBookmarks->SetCurrentRowSelected(true);
  } catch (...) {
    // BeginUpdate needs its EndUpdate also when a dataset event throws; otherwise the grid would
    // stay in its update state.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TNVclCustomDBGrid::NextRow(bool ASelect, TShiftState AShift) {
  TDataSet* ds = fDataLink->DataSet();
  // On an untouched new row at the end there is nothing below, so the grid stays. Elsewhere
  // cancelling the row is itself the step down, and no MoveBy follows.
  if (UntouchedInsert()) {
    if (ds->Eof()) return;
    ds->Cancel();
  } else {
    DoSelection(ASelect, 1, AShift);
  }
  // A step down from the last record sets Eof, and an editable grid then opens a new record. A
  // read-only grid, or one without dgEditing, stays on the last row.
  if (ds->Eof() && ds->CanModify() && !fReadOnly && HasDBOption(dgEditing)) ds->Append();
}

void TNVclCustomDBGrid::PriorRow(bool ASelect, TShiftState AShift) {
  TDataSet* ds = fDataLink->DataSet();
  // Cancelling an untouched row at the end already brings back the record above it, so a further
  // move would skip one.
  if (UntouchedInsert() && ds->Eof())
    ds->Cancel();
  else
    DoSelection(ASelect, -1, AShift);
}

// Looks for the next column that is a tab stop, passing to the neighbouring record at either edge.
// With fIndicatorOffset 1 and ColCount 4, a forward Tab from column 3 reaches 4, moves to the next
// row and goes on at column 1.
void TNVclCustomDBGrid::Tab(bool AGoForward) {
  const int start = Col();
  int col = start;
  BeginUpdate();
  try {
    for (;;) {
      const int before = col;
      if (AGoForward) {
        ++col;
        if (col >= ColCount()) {
          NextRow(false, 0);
          col = fIndicatorOffset;
        }
      } else {
        --col;
        if (col < fIndicatorOffset) {
          PriorRow(false, 0);
          col = ColCount() - 1;
        }
      }
      // Coming round to the starting column ends the search, so it also ends when no column is a
      // tab stop.
      if (col == start || col == before) break;
      if (GetTabStops(col)) break;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // Direction 0, because the loop has already chosen the column. When it came back to the start,
  // only pending data is posted.
  MoveToColumn(col, 0);
}

void TNVclCustomDBGrid::DeleteData() {
  TDataSet* ds = fDataLink->DataSet();
  // An empty dataset has no record to delete, so no question is asked either.
  if (fReadOnly || !ds || ds->IsEmpty() || !ds->CanModify()) return;
  if (HasDBOption(dgConfirmDelete)) {
    // One marked row and no marked row both mean a single record, hence the same question.
    const String text = fBookmarks->Count() < 2 ? SDeleteRecordQuestion : SDeleteMultipleRecordsQuestion;
    bool go;
    // OnConfirm replaces the message box. Without it, any answer but Cancel goes on to delete.
    if (OnConfirm)
      go = OnConfirm(text);
    else
      go = CFxShowWindows::MessageBox(text, u"Confirm",
                                      MessageBoxFlags::MB_OKCANCEL | MessageBoxFlags::MB_ICONQUESTION, 0) != IDCANCEL;
    if (!go) return;
  }
  // Marked rows take precedence over the current record, which is deleted only when none is
  // marked.
  if (fBookmarks->Count() == 0)
    ds->Delete();
  else
    fBookmarks->Delete();
}

// ---- keyboard

void TNVclCustomDBGrid::KeyDown(Word& AKey, TShiftState AShift) {
  // The handler runs first and can swallow the key by setting it to 0. It is called even while the
  // dataset is closed.
  if (OnKeyDown) OnKeyDown(this, AKey, AShift);
  if (AKey == 0 || !fDataLink->Active() || !CanGridAcceptKey(AKey, AShift)) return;
  TDataSet* ds = fDataLink->DataSet();
  // The arrows are swapped before the dispatch, so below VK_LEFT means the lower column index in
  // either layout.
  if (UseRightToLeftAlignment()) {
    if (AKey == VK_LEFT)
      AKey = VK_RIGHT;
    else if (AKey == VK_RIGHT)
      AKey = VK_LEFT;
  }
  const bool ctrl = (AShift & ssCtrl) != 0;
  const int visible = VisibleRowCount();
  // With a single data column or row selection there is no column to go to, so Home and End move
  // to the first and last record instead.
  const bool oneColumn = ColCount() - fIndicatorOffset <= 1 || HasDBOption(dgRowSelect);
  BeginUpdate();
  try {
    if (ctrl) {
      switch (AKey) {
        case VK_UP:
        case VK_PRIOR:
          ClearSelection();
          // ActiveRecord is the current record's index among the buffered ones, so from index 3
          // this moves back 3, to the first buffered row.
          ds->MoveBy(-fDataLink->ActiveRecord());
          break;
        case VK_DOWN:
        case VK_NEXT:
          ClearSelection();
          // With 10 buffered records and index 3 this moves 10 - 3 - 1 = 6 on, to index 9, the
          // last buffered row.
          ds->MoveBy(fDataLink->BufferCount() - fDataLink->ActiveRecord() - 1);
          break;
        case VK_HOME:
          ClearSelection();
          ds->First();
          break;
        case VK_END:
          ClearSelection();
          ds->Last();
          break;
        // The direction points inwards from the edge, so a hidden first column is passed over for
        // the next visible one. Ctrl+Right does the same from the other end.
        case VK_LEFT: MoveToColumn(fIndicatorOffset, 1); break;
        case VK_RIGHT: MoveToColumn(ColCount() - 1, -1); break;
        case VK_DELETE: DeleteData(); break;
        default: break;
      }
    } else {
      switch (AKey) {
        // Up and Down pass true, so that Shift extends the marked range. The row moves of Left and
        // Right below pass false and clear the range even with Shift.
        case VK_UP: PriorRow(true, AShift); break;
        case VK_DOWN: NextRow(true, AShift); break;
        case VK_PRIOR:
          ClearSelection();
          ds->MoveBy(-visible);
          break;
        case VK_NEXT:
          ClearSelection();
          ds->MoveBy(visible);
          break;
        case VK_HOME:
          if (oneColumn) {
            ClearSelection();
            ds->First();
          } else {
            MoveToColumn(fIndicatorOffset, 1);
          }
          break;
        case VK_END:
          if (oneColumn) {
            ClearSelection();
            ds->Last();
          } else {
            MoveToColumn(ColCount() - 1, -1);
          }
          break;
        case VK_LEFT:
          // With whole rows selected the arrow has no cell to move to and steps through the
          // records.
          if (HasDBOption(dgRowSelect))
            PriorRow(false, AShift);
          else
            MoveToColumn(Col() - 1, -1);
          break;
        case VK_RIGHT:
          if (HasDBOption(dgRowSelect))
            NextRow(false, AShift);
          else
            MoveToColumn(Col() + 1, 1);
          break;
        case VK_TAB:
          // A Tab the grid does not take (no dgTabs, or row select) is the dialog's: it moves
          // the focus and never the grid's current cell or record.
          if (!(AShift & ssAlt) && WantsKey(VK_TAB)) Tab(!(AShift & ssShift));
          break;
        case VK_ESCAPE:
          fDataLink->Reset();
          ClearSelection();
          if (!HasDBOption(dgAlwaysShowEditor)) HideInplaceEditor();
          break;
        case VK_INSERT:
          // The same conditions as for the record NextRow appends: the dataset, the grid and its
          // options all have to allow editing.
          if (ds->CanModify() && !fReadOnly && HasDBOption(dgEditing)) {
            ClearSelection();
            ds->Insert();
          }
          break;
        case VK_F2: SetEditorMode(true); break;
        default: break;
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TNVclCustomDBGrid::KeyPress(WideChar& AKey) {
  fIsESCKey = false;
  // Enter posts the pending data before the inherited handling of the key. With dgAlwaysShowEditor
  // it is not posted here.
  if (!HasDBOption(dgAlwaysShowEditor) && AKey == u'\r') fDataLink->PostData();
  TNVclCustomGrid::KeyPress(AKey);
}

// ---- mouse

void TNVclCustomDBGrid::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // When the focus did not reach the grid or its editor, the press is dropped and record, column
  // and selection stay as they are.
  if (!TakeFocus()) return;
  // The second press of a double click only raises DblClick; running on would, with Ctrl held,
  // toggle the row's mark again.
  if (AButton == TMouseButton::mbLeft && (AShift & ssDouble)) {
    DblClick();
    return;
  }
  // Sizing lines are tested before cells, because a point on a line also lies in or next to a
  // cell.
  if (IsOverSizingLine(AX, AY)) {
    fDataLink->PostData();
    TNVclCustomGrid::MouseDown(AButton, AShift, AX, AY);
    return;
  }
  const TGridCoord cell = MouseCoord(AX, AY);
  // A press outside the cells chooses no record, but it still posts an edit in progress.
  if (cell.X < 0 || cell.Y < 0) {
    if (fDataLink->Editing()) fDataLink->PostData();
    TNVclCustomGrid::MouseDown(AButton, AShift, AX, AY);
    return;
  }
  if (cell.Y < fTitleOffset && cell.X >= fIndicatorOffset && cell.X - fIndicatorOffset < fColumns->Count()) {
    // The expand button of an object's title: the strip its painting gives the button, at
    // the title's right (at its left where the grid lays out right to left unmirrored).
    TColumn* master = nullptr;
    // master receives the column that owns the title cell in this title row, which can be a parent
    // of the column under the mouse.
    TRect title = CalcTitleCellRect(fColumns->Items(cell.X - fIndicatorOffset), cell.Y, master);
    const int buttonWidth = nx_widgets::ScrollBarSize();
    // With both kinds of grid lines the title is one pixel narrower at each side.
    if (HasDBOption(dgRowLines) && HasDBOption(dgColLines)) {
      ++title.Left;
      --title.Right;
    }
    // A title no wider than the button has no button area, and a press there is an ordinary title
    // press.
    if (master && master->Expandable() && title.Width() > buttonWidth) {
      const bool leftward = UseRightToLeftAlignment() && !CanvasMirrored();
      const bool onButton = leftward ? AX >= title.Left && AX < title.Left + buttonWidth
                                     : AX >= title.Right - buttonWidth && AX < title.Right;
      if (onButton) {
        master->SetExpanded(!master->Expanded());
        // The press is used up here, so the grid must not keep the mouse captured as if a drag
        // could follow.
        if (Application().Capture() == this) Application().ReleaseCapture();
        return;
      }
    }
  }
  // A title press never changes the record. It reaches the inherited code, where moving and sizing
  // of columns start, only when the design state or one of these options calls for it.
  if (cell.Y < fTitleOffset) {
    if (Designing() || HasDBOption(dgColumnResize) || HasDBOption(dgTitleClick)) {
      fDataLink->PostData();
      TNVclCustomGrid::MouseDown(AButton, AShift, AX, AY);
    }
    return;
  }
  if (!fDataLink->Active()) return;
  TDataSet* ds = fDataLink->DataSet();
  BeginUpdate();
  try {
    // Posting and hiding the editor come before the move, while the edit text still belongs to the
    // current record and column.
    fDataLink->PostData();
    HideInplaceEditor();
    // The cell before the press is kept because the editor opens on a click only when that cell
    // was already the current one.
    const TGridCoord old{Col(), Row()};
    if (cell.Y != Row()) {
      int distance = cell.Y - Row();
      // An untouched new row vanishes when the dataset moves off it, so the distance shrinks by
      // one. With the new row at 3 and a press on row 5, the distance 2 becomes 1. Upwards this
      // holds only at the end, where cancelling already lands on the record above: -1 becomes 0.
      if (UntouchedInsert()) {
        if (distance > 0)
          --distance;
        else if (ds->Eof())
          ++distance;
      }
      ds->MoveBy(distance);
    }
    // A press on the indicator, or any press under row selection, changes the record but not the
    // column.
    if (cell.X >= fIndicatorOffset && !HasDBOption(dgRowSelect)) MoveToColumn(cell.X, 0);
    if (AButton == TMouseButton::mbLeft && HasDBOption(dgMultiSelect) && fDataLink->Active()) {
      // A press ends the keyboard range, so the next Shift+arrow starts from the row pressed here.
      fSelecting = false;
      if (AShift & ssCtrl) {
        // Ctrl toggles this row and keeps the other marks; a plain press leaves this row as the
        // only one marked.
        fBookmarks->SetCurrentRowSelected(!fBookmarks->CurrentRowSelected());
      } else {
        fBookmarks->Clear();
        fBookmarks->SetCurrentRowSelected(true);
      }
    }
    // The first click on a cell makes it current and the next one opens the editor. With
    // dgAlwaysShowEditor the first click is enough.
    if ((AButton == TMouseButton::mbLeft && TGridCoord{Col(), Row()} == old && old.X == cell.X) ||
        HasDBOption(dgAlwaysShowEditor)) {
      if (HasDBOption(dgEditing)) ShowInplaceEditor();
    } else if (InplaceEditor()) {
      InplaceEditor()->InvalidateEditor();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TNVclCustomDBGrid::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // Read before the inherited call, which finishes a sizing and with it the state; the release
  // that ends a sizing must not count as a click.
  const TGridState state = GridState();
  TNVclCustomGrid::MouseUp(AButton, AShift, AX, AY);
  if (state == TGridState::gsRowSizing || state == TGridState::gsColSizing) return;
  // A release over the visible editor belongs to the editor, not to the cell under it.
  if (InplaceEditor() && InplaceEditor()->EditorVisible() && InplaceEditor()->BoundsRect().Contains(AX, AY))
    return;
  if (AButton != TMouseButton::mbLeft) return;
  const TGridCoord cell = MouseCoord(AX, AY);
  const int dataCol = cell.X - fIndicatorOffset;
  // The indicator column and the space beyond the last column raise no click event.
  if (cell.Y < 0 || dataCol < 0 || dataCol >= fColumns->Count()) return;
  if (cell.Y < fTitleOffset)
    TitleClick(fColumns->Items(dataCol));
  else
    DoCellClick(fColumns->Items(dataCol));
}

// A modal form opened over the grid's form (a question, a confirmation) only borrows the focus:
// the record being inserted or edited is left as it is, the focus comes back to it.
void TNVclCustomDBGrid::DoExit() {
  // Focus passing to the grid's own editor is not leaving the grid, so nothing is posted or
  // cancelled then.
  if (!fReadOnly && fDataLink->Active() && !(InplaceEditor() && Application().FocusedControl() == InplaceEditor()) &&
      !FocusBorrowedByModal()) {
    try {
      if (HasDBOption(dgCancelOnExit) && UntouchedInsert())
        fDataLink->DataSet()->Cancel();
      else
        fDataLink->PostData();
    } catch (...) {
      // When posting fails the focus returns to the grid, so the user stays at the record that was
      // refused, and the error is passed on.
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  TNVclCustomGrid::DoExit();
}

// ---- columns moved and sized

void TNVclCustomDBGrid::DoColumnMoved(int AFromIndex, int AToIndex) {
  // The base grid counts raw columns, the columns collection and the event count data columns:
  // with an indicator, raw 3 is data column 2.
  const int from = AFromIndex - fIndicatorOffset, to = AToIndex - fIndicatorOffset;
  if (from >= 0 && from < fColumns->Count()) fColumns->Items(from)->SetIndex(to);
  if (OnColumnMoved) OnColumnMoved(this, from, to);
}

bool TNVclCustomDBGrid::ObjectView() const {
  TDataSet* ds = fDataLink->DataSet();
  return ds && ds->ObjectView();
}

void TNVclCustomDBGrid::HitTestSizing(int AX, int AY, TGridState& AState, int& AIndex, int& ASizingPos, int& ASizingOfs,
                                      TGridDrawInfo& ADrawInfo) {
  TNVclCustomGrid::HitTestSizing(AX, AY, AState, AIndex, ASizingPos, ASizingOfs, ADrawInfo);
  // Only in an object view do titles nest, so that a line between columns can run beneath a shared
  // parent title.
  if (AState != TGridState::gsColSizing || !ObjectView()) return;
  const int row = MouseCoord(AX, AY).Y;
  const int index = AIndex - fIndicatorOffset;
  // Title rows above the column's own depth belong to its parents, and no sizing starts there. A
  // column at depth 2 can be sized in title row 2 and in the data rows, but not in title rows 0
  // and 1.
  if (row >= 0 && row < fTitleOffset && index >= 0 && index < fColumns->Count() &&
      row < fColumns->Items(index)->Depth())
    AState = TGridState::gsNormal;
}

bool TNVclCustomDBGrid::StartColDrag(int& AOrigin, int& ADestination, TPoint AMousePt) {
  fDragCol = nullptr;
  const int index = AOrigin - fIndicatorOffset;
  if (!ObjectView() || index < 0 || index >= fColumns->Count())
    return TNVclCustomGrid::StartColDrag(AOrigin, ADestination, AMousePt);
  const int row = MouseCoord(AMousePt.X, AMousePt.Y).Y;
  // The title row under the mouse decides whether the column itself or one of its parents is
  // dragged. With no row there, fTitleOffset is used, which lies below the title rows.
  fDragCol = TitleOwnerAt(fColumns->Items(index), row >= 0 ? row : fTitleOffset);
  // The drag starts from the owner's own index, which may lie left of the column pressed.
  AOrigin = fDragCol->Index() + fIndicatorOffset;
  ADestination = AOrigin;
  return TNVclCustomGrid::StartColDrag(AOrigin, ADestination, AMousePt);
}

bool TNVclCustomDBGrid::AcceptColDrag(int AOrigin, int& ADestination, TPoint AMousePt) {
  // A column that a layout change took away during the drag is no longer followed.
  if (fDragCol && fColumns->IndexOf(fDragCol) < 0) fDragCol = nullptr;
  // Without a followed column the drag is an ordinary one, with no groups to respect.
  if (!fDragCol) return TNVclCustomGrid::AcceptColDrag(AOrigin, ADestination, AMousePt);
  // The last column of AColumn's group: the column itself and the columns under it.
  auto lastOfGroup = [this](TColumn* AColumn) {
    // This relies on a group's columns following their parent without a gap: a parent at 2 with
    // children at 3 and 4 gives 4.
    int last = AColumn->Index();
    while (last + 1 < fColumns->Count()) {
      TColumn* p = fColumns->Items(last + 1)->ParentColumn();
      while (p && p != AColumn) p = p->ParentColumn();
      if (!p) break;
      ++last;
    }
    return last;
  };
  TColumn* parent = fDragCol->ParentColumn();
  // The destination may lie on the indicator or past the end; the clamp gives the search below an
  // existing column to start from.
  const int index = std::clamp(ADestination - fIndicatorOffset, 0, fColumns->Count() - 1);
  // Climbs from the column under the mouse to the one that shares the dragged column's parent, so
  // a column moves only among its siblings and never into another group.
  TColumn* sibling = fColumns->Items(index);
  while (sibling && sibling->ParentColumn() != parent) sibling = sibling->ParentColumn();
  const bool rightward = ADestination > AOrigin;
  int to;
  // No sibling means the mouse is outside the parent's group, and the drop is held at the group's
  // near edge. parent cannot be null here, because for a top-level column the climb always ends at
  // a top-level sibling.
  if (!sibling)
    to = rightward ? lastOfGroup(parent) : parent->Index() + 1;
  else
    to = rightward ? lastOfGroup(sibling) : sibling->Index();
  // With fIndicatorOffset 1, dragging column 0 rightward over child 3 of parent 2, whose children
  // are 3 and 4, finds sibling 2, takes its last column 4 and gives raw column 5: the whole group
  // is passed.
  ADestination = to + fIndicatorOffset;
  return TNVclCustomGrid::AcceptColDrag(AOrigin, ADestination, AMousePt);
}

bool TNVclCustomDBGrid::FinishColDrag(int AOrigin, int& ADestination, TPoint AMousePt) {
  fDragCol = nullptr;
  return TNVclCustomGrid::FinishColDrag(AOrigin, ADestination, AMousePt);
}

void TNVclCustomDBGrid::ColWidthsChanged() {
  TNVclCustomGrid::ColWidthsChanged();
  // Default columns of an inactive link do not take over widths. TryBeginLayout is tested last, so
  // the layout is entered only when the widths will be copied and each success is matched by
  // EndLayout.
  if (IsLoading() || (!fDataLink->Active() && fColumns->State() == TDBGridColumnsState::csDefault) ||
      !TryBeginLayout())
    return;
  try {
    for (int i = 0; i < fColumns->Count(); ++i) {
      const int raw = i + fIndicatorOffset;
      // The collection can hold more columns than the grid shows at the moment; those keep their
      // width.
      if (raw < ColCount()) fColumns->Items(i)->SetWidth(GetColWidths(raw));
    }
  } catch (...) {
    EndLayout();
    throw;
  }
  EndLayout();
}

// ---- editing

TNVclInplaceEdit* TNVclCustomDBGrid::NewInplaceEditor() { return new TDBGridInplaceEdit(this); }

// While the layout is locked, columns are being changed, so the editor does not show for a cell
// that may no longer match its column.
bool TNVclCustomDBGrid::EditorCanShow() { return fLayoutLock == 0 && TNVclCustomGrid::EditorCanShow(); }

namespace {

// The characters a field's text can be made of: signs and digits for whole numbers, also the
// decimal separator and the exponent for other numbers, any character for the rest.
bool FieldAcceptsChar(const TField& AField, WideChar AKey) {
  // Each character is judged alone, not its place in the text: a sign is accepted in the middle of
  // a number too.
  const bool digitOrSign = (AKey >= u'0' && AKey <= u'9') || AKey == u'+' || AKey == u'-';
  switch (AField.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return digitOrSign;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return digitOrSign || AKey == FormatSettings().DecimalSeparator || AKey == u'E' || AKey == u'e';
    default: return true;
  }
}

}  // namespace

bool TNVclCustomDBGrid::EditorAcceptsKey(WideChar AKey) {
  TField* f = fDataLink->Active() ? SelectedField() : nullptr;
  return f && FieldAcceptsChar(*f, AKey);
}

// This is more than a question: on success the dataset has been put into edit state.
bool TNVclCustomDBGrid::EditorCanModify() { return CanModifyField(SelectedField()); }

// f need not be the selected field: CloseUp passes the key field of a lookup. The column tests
// still concern the selected column, the field tests f itself.
bool TNVclCustomDBGrid::CanModifyField(TField* f) {
  if (fReadOnly || !fDataLink->Active() || fDataLink->ReadOnly()) return false;
  const int index = SelectedIndex();
  if (index < 0 || index >= fColumns->Count() || fColumns->Items(index)->ReadOnly()) return false;
  if (!f || f->ReadOnly() || !f->DataSet() || !f->DataSet()->CanModify()) return false;
  switch (f->DataType()) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftWideMemo:
      // These types are not set from plain text, so they can be edited only when an OnSetText
      // handler converts it.
      if (!f->OnSetText) return false;
      break;
    default: break;
  }
  // Edit comes last, after the tests that change nothing, so a refusal by them leaves the
  // dataset's state alone. Modified then tells the link that there is something to post.
  const bool editing = fDataLink->Edit();
  if (editing) fDataLink->Modified();
  return editing;
}

String TNVclCustomDBGrid::FetchEditText(int ACol, int ARow) {
  (void)ACol;
  (void)ARow;
  // The editor always stands on the selected field of the current record, so the cell's
  // coordinates are not needed. The text kept here is what PostEditText later compares with the
  // field.
  fEditText.clear();
  if (fDataLink->Active())
    if (TField* f = SelectedField()) fEditText = f->Text();
  return fEditText;
}

void TNVclCustomDBGrid::StoreEditText(int ACol, int ARow, const String& AValue) {
  (void)ACol;
  (void)ARow;
  // Typing reaches only this copy; the field gets it in PostEditText.
  fEditText = AValue;
}

int TNVclCustomDBGrid::FetchEditLimit() {
  TField* f = SelectedField();
  // Only string fields have a length to limit by; the others report 0.
  if (f && (f->DataType() == ftString || f->DataType() == ftWideString)) return f->Size();
  return 0;
}

String TNVclCustomDBGrid::FetchEditMask(int ACol, int ARow) {
  (void)ACol;
  (void)ARow;
  TField* f = fDataLink->Active() ? SelectedField() : nullptr;
  return f ? f->EditMask() : String();
}

TEditStyle TNVclCustomDBGrid::FetchEditStyle(int ACol, int ARow) {
  (void)ARow;
  auto* editor = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor());
  // One editor serves all columns, so the lookup list chosen for a former column is switched off
  // first. Only the lookup case below switches it on again.
  if (editor) editor->SetUseDataList(false);
  const int index = ACol - fIndicatorOffset;
  if (index < 0 || index >= fColumns->Count()) return TEditStyle::esSimple;
  TColumn* c = fColumns->Items(index);
  // An explicit button style is settled before the field is looked at, so a lookup column with
  // cbsNone has no list.
  switch (c->ButtonStyle()) {
    case TColumnButtonStyle::cbsEllipsis: return TEditStyle::esEllipsis;
    case TColumnButtonStyle::cbsNone: return TEditStyle::esSimple;
    default: break;
  }
  TField* f = c->Field();
  if (f && f->Lookup()) {
    // The lookup list needs its key field modifiable; its items come from the lookup dataset.
    TDataSet* ds = fDataLink->DataSet();
    TField* key = ds ? ds->FindField(f->KeyFields) : nullptr;
    // Only a read-only state set on the column itself counts here, not one it merely derives.
    const bool columnLocked = (c->AssignedValues() & cvReadOnly) && c->ReadOnly();
    if (key && !key->ReadOnly() && key->DataSet()->CanModify() && !columnLocked && !f->ReadOnly() &&
        fDataLink->Active() && !fDataLink->ReadOnly() && f->LookupDataSet()) {
      // The editor drops down the lookup list, which chooses by key.
      if (editor) editor->SetUseDataList(true);
      return TEditStyle::esPickList;
    }
    return TEditStyle::esSimple;
  }
  if (c->HasPickList() && c->PickList().Count() > 0 && !c->ReadOnly()) return TEditStyle::esPickList;
  if (f && (f->DataType() == ftReference || f->DataType() == ftDataSet)) return TEditStyle::esEllipsis;
  return TEditStyle::esSimple;
}

void TNVclCustomDBGrid::FetchPickListItems(int ACol, int ARow, TStrings& AItems) {
  (void)ARow;
  const int index = ACol - fIndicatorOffset;
  if (index < 0 || index >= fColumns->Count()) return;
  TColumn* c = fColumns->Items(index);
  TField* f = c->Field();
  if (f && f->Lookup() && f->LookupDataSet()) {
    // The lookup dataset's result values, in its order.
    TDataSet* lookup = f->LookupDataSet();
    TField* result = lookup->FindField(f->LookupResultField);
    if (!result || !lookup->Active()) return;
    // Reading the items moves the lookup dataset's current record, so its place is kept and
    // restored. Controls are disabled meanwhile, so those bound to it do not follow the loop.
    const TBookmark here = lookup->GetBookmark();
    lookup->DisableControls();
    try {
      for (lookup->First(); !lookup->Eof(); lookup->Next()) AItems.Add(result->DisplayText());
      if (!here.empty()) lookup->GotoBookmark(here);
    } catch (...) {
      lookup->EnableControls();
      throw;
    }
    lookup->EnableControls();
    return;
  }
  if (c->HasPickList()) AItems.Assign(c->PickList());
}

void TNVclCustomDBGrid::PostEditText() {
  TField* f = SelectedField();
  // Unchanged text is not written, so merely visiting a cell does not set the field.
  if (!f || f->Text() == fEditText) return;
  if (!f->Lookup()) {
    f->SetText(fEditText);
    return;
  }
  // A lookup column's list shows the lookup dataset's results: the chosen one's key goes to
  // the key field, when that may be modified.
  TDataSet* ds = fDataLink->DataSet();
  TDataSet* lookup = f->LookupDataSet();
  TField* key = ds ? ds->FindField(f->KeyFields) : nullptr;
  if (!lookup || !lookup->Active() || !key || key->ReadOnly() || !ds->CanModify()) return;
  const TBookmark here = lookup->GetBookmark();
  lookup->DisableControls();
  try {
    // The text is all there is to go by, so when two lookup rows show the same result the first
    // one found gives the key. Text that matches no row leaves the key as it was.
    if (lookup->Locate(f->LookupResultField, Variant(fEditText)))
      key->SetAsVariant(lookup->FieldByName(f->LookupKeyFields)->AsVariant());
    if (!here.empty()) lookup->GotoBookmark(here);
  } catch (...) {
    lookup->EnableControls();
    throw;
  }
  lookup->EnableControls();
}

void TNVclCustomDBGrid::LinkRecordChanged(TField* AField) {
  if (!HandleAllocated()) return;
  // A null field stands for the whole record. Otherwise every column showing the field is
  // repainted, as several may share it.
  if (!AField) {
    Invalidate();
  } else {
    for (int i = 0; i < fColumns->Count(); ++i)
      if (fColumns->Items(i)->Field() == AField) InvalidateColumn(i + fIndicatorOffset);
  }
  if (SuppressEditorRefresh()) return;
  TField* selected = SelectedField();
  // The editor reloads only when the field's text differs from the edit text, so a change that
  // came from the editor itself does not disturb it.
  if ((!AField || AField == selected) && selected && selected->Text() != fEditText && InplaceEditor()) {
    ReloadEditor();
    InplaceEditor()->Deselect();
  }
}

void TNVclCustomDBGrid::ReloadEditor() {
  if (!InplaceEditor()) return;
  InplaceEditor()->InvalidateEditor();
  // A shown editor takes the field's text again at once; a hidden one when it shows.
  ResetInplaceEditor();
}

// The data link's request to write out pending input ends in PostEditText, which works from the
// grid's own copy of the text.
void TNVclCustomDBGrid::LinkUpdateData() { PostEditText(); }

// ---- the editor

// ---- the lookup list

namespace {

bool DBGridSameKey(const Variant& A, const Variant& B) {
  // Null matches nothing, not even another null, so an empty key field selects no row.
  if (A.IsNull() || B.IsNull()) return false;
  // Compared as text, so keys of different numeric types still match when they read the same.
  return A.AsString() == B.AsString();
}

}  // namespace

TPopupDataList::TPopupDataList(TComponent* AOwner) : TPopupListbox(AOwner) {}

void TPopupDataList::SetListSource(TDataSource* AValue) {
  // Unlike the two field setters this reloads even for the same source, because the dataset behind
  // it may have been exchanged.
  fListSource = AValue;
  LoadRows();
}

void TPopupDataList::SetKeyField(const String& AValue) {
  if (fKeyField == AValue) return;
  fKeyField = AValue;
  LoadRows();
}

void TPopupDataList::SetListField(const String& AValue) {
  if (fListField == AValue) return;
  fListField = AValue;
  LoadRows();
}

Variant TPopupDataList::KeyValue() const {
  // The chosen row decides; without one the key last set is returned, so closing the list with no
  // choice keeps the record's key.
  const int index = ItemIndex();
  if (index >= 0 && index < static_cast<int>(fKeys.size())) return fKeys[static_cast<size_t>(index)];
  return fKeyValue;
}

void TPopupDataList::SetKeyValue(const Variant& AValue) {
  fKeyValue = AValue;
  SelectKey();
}

void TPopupDataList::ClearValue() {
  fKeyValue = Variant::Null();
  SetItemIndex(-1);
}

void TPopupDataList::SelectKey() {
  int found = -1;
  for (size_t i = 0; i < fKeys.size() && found < 0; ++i)
    if (DBGridSameKey(fKeys[i], fKeyValue)) found = static_cast<int>(i);
  // With no match the index is -1, which clears the selection.
  SetItemIndex(found);
}

void TPopupDataList::LoadRows() {
  // fKeys and the list's items are filled in step, so an item's index is also the index of its
  // key. A closed dataset or a field not found leaves both empty.
  fKeys.clear();
  std::vector<String> texts;
  TDataSet* ds = fListSource ? fListSource->DataSet() : nullptr;
  TField* key = ds && ds->Active() ? ds->FindField(fKeyField) : nullptr;
  TField* shown = ds && ds->Active() ? ds->FindField(fListField) : nullptr;
  if (key && shown) {
    const TBookmark here = ds->GetBookmark();
    ds->DisableControls();
    // Runs when the block is left, also by an exception: the place is restored while controls are
    // still disabled, so they do not follow the way back.
    TFinally restore([&] {
      if (!here.empty()) ds->GotoBookmark(here);
      ds->EnableControls();
    });
    for (ds->First(); !ds->Eof(); ds->Next()) {
      fKeys.push_back(key->AsVariant());
      texts.push_back(shown->DisplayText());
    }
  }
  SetItems(texts);
  // The items are new, so the row of the kept key has to be found again.
  SelectKey();
}

// ---- the grid's editor

TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* AOwner)
    : TNVclInplaceEditList(AOwner), fLookupSource(std::make_unique<TDataSource>(nullptr)) {}

TDBGridInplaceEdit::~TDBGridInplaceEdit() { FreeDataList(); }

void TDBGridInplaceEdit::BeforeDestruction() {
  // The destructor calls FreeDataList as well; the second call finds null pointers and does
  // nothing.
  FreeDataList();
  TNVclInplaceEditList::BeforeDestruction();
}

void TDBGridInplaceEdit::FreeDataList() {
  // The popup owns the list, so freeing it frees both. The members are cleared first, so code that
  // runs during the release finds no list to use.
  nx_widgets::TNoActivatePopup* popup = fDataPopup;
  if (ActiveList() == fDataList && fDataList) SetActiveList(nullptr);
  fDataPopup = nullptr;
  fDataList = nullptr;
  if (!popup) return;
  popup->SetParent(nullptr);
  TObject::Free(popup);
}

void TDBGridInplaceEdit::EditButtonClicked() {
  if (auto* grid = dynamic_cast<TNVclCustomDBGrid*>(Grid()))
    grid->DoEditButtonClick();
  else
    TNVclInplaceEditList::EditButtonClicked();
}

void TDBGridInplaceEdit::LoadFromGrid() {
  TNVclInplaceEditList::LoadFromGrid();
  auto* grid = dynamic_cast<TNVclCustomDBGrid*>(Grid());
  if (!grid) return;
  const int index = grid->SelectedIndex();
  if (index < 0 || index >= grid->Columns().Count()) return;
  TColumn* c = grid->Columns()[index];
  SetFont(c->Font());
  if (c->ReadOnly()) SetEditLimit(-1);
  SetDropDownRows(static_cast<int>(c->DropDownRows()));
  // FetchEditStyle sets this flag for lookup columns with a modifiable key; other columns keep the
  // list the inherited code chose.
  if (!fUseDataList) return;
  // Popup and list are made at the first lookup column and used again for later ones. The popup
  // has no owner, so FreeDataList has to free it.
  if (!fDataList) {
    fDataPopup = new nx_widgets::TNoActivatePopup(nullptr);
    fDataPopup->SetParent(this);
    fDataList = new TPopupDataList(fDataPopup);
    fDataList->SetParent(fDataPopup);
    fDataList->SetAlign(nx_widgets::TAlign::alClient);
    fDataList->OnListMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) { ListMouseUp(b, s, x, y); };
  }
  SetActiveList(fDataList);
}

void TDBGridInplaceEdit::DropDown() {
  auto* grid = dynamic_cast<TNVclCustomDBGrid*>(Grid());
  const int index = grid ? grid->SelectedIndex() : -1;
  // A list already open, or one that is not the lookup list, is left to the inherited code.
  if (ListVisible() || !fDataList || ActiveList() != fDataList) {
    // The pick list opens as many rows high as the column says at this moment.
    if (!ListVisible() && index >= 0 && index < grid->Columns().Count())
      SetDropDownRows(static_cast<int>(grid->Columns()[index]->DropDownRows()));
    TNVclInplaceEditList::DropDown();
    return;
  }
  if (index < 0 || index >= grid->Columns().Count()) return;
  TColumn* c = grid->Columns()[index];
  TField* f = c->Field();
  TDataSet* ds = grid->DataLink().DataSet();
  if (!f || !f->Lookup() || !ds) return;
  fDataList->SetColor(Color());
  fDataList->SetFont(Font());
  fDataList->SetRowCount(static_cast<int>(c->DropDownRows()));
  fLookupSource->SetDataSet(f->LookupDataSet());
  // CloseUp leaves the list without a source, so the two field names load nothing yet.
  // SetListSource comes last and reads the rows once, with both names in place.
  fDataList->SetKeyField(f->LookupKeyFields);
  fDataList->SetListField(f->LookupResultField);
  fDataList->SetListSource(fLookupSource.get());
  // Drops the key of the previous opening, which would otherwise remain if the key field is not
  // found.
  fDataList->ClearValue();
  if (TField* key = ds->FindField(f->KeyFields)) fDataList->SetKeyValue(key->AsVariant());
  // With 7 rows allowed and 3 items the list is 3 rows high; an empty list still gets one row.
  const int rows = std::min(fDataList->RowCount(), std::max(1, fDataList->Count()));
  ShowListPopup(fDataPopup, Width(), rows * fDataList->ItemHeight() + 4);
  SetListVisible(true);
  InvalidateEditor();
}

void TDBGridInplaceEdit::CloseUp(bool AAccept) {
  if (!ListVisible() || !fDataList || ActiveList() != fDataList) {
    TNVclInplaceEditList::CloseUp(AAccept);
    return;
  }
  if (Application().Capture()) Application().Capture()->Perform(WM_CANCELMODE);
  // Read before the source is taken away: that empties the rows, and KeyValue would then fall back
  // to the key set at opening.
  const Variant value = fDataList->KeyValue();
  fDataPopup->HideWindow();
  SetListVisible(false);
  // Rows are dropped at closing, so the next opening reads the lookup dataset afresh.
  fDataList->SetListSource(nullptr);
  fLookupSource->SetDataSet(nullptr);
  InvalidateEditor();
  if (!AAccept) return;
  auto* grid = dynamic_cast<TNVclCustomDBGrid*>(Grid());
  TField* f = grid ? grid->SelectedField() : nullptr;
  TDataSet* ds = grid ? grid->DataLink().DataSet() : nullptr;
  TField* key = f && f->Lookup() && ds ? ds->FindField(f->KeyFields) : nullptr;
  // The key field is the one written, so it is asked for, not the lookup field. A yes also puts
  // the dataset into edit state, which the assignment below needs.
  if (!key || !grid->CanModifyField(key)) return;
  key->SetAsVariant(value);
  // The lookup field now shows the chosen row: the editor and the grid's text follow it, so
  // that posting does not look the row up again by its text.
  grid->fEditText = f->Text();
  SetText(grid->fEditText);
  SelectAll();
}

// A pick list's choice goes to the record as typed text would: only when the editor may
// modify the field (which puts the dataset into edit state), as the edit text and as the
// field's text; the editor then shows the field.
void TDBGridInplaceEdit::StorePickedValue(const String& AValue) {
  auto* grid = dynamic_cast<TNVclCustomDBGrid*>(Grid());
  if (!grid) {
    TNVclInplaceEditList::StorePickedValue(AValue);
    return;
  }
  TField* f = grid->SelectedField();
  // Asked before any text is stored, so a refusal leaves the edit text and the field as they were.
  if (!f || !grid->EditorCanModify()) return;
  grid->fEditText = AValue;
  f->SetText(AValue);
  // The text is read back from the field, which may present the value in another form than the
  // picked one.
  SetText(f->Text());
  SelectAll();
}

}  // namespace nx_nvcl
