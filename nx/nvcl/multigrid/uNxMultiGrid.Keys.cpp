// The multi-line grid's keyboard, mouse, scroll bar and focus: the grid actions, the key
// tables of the grid and of its editor, the wheel and the scroll messages, clicks to rows and
// columns, column sizing in the header with its cursor, the header hints, moving through the
// dataset (Down on the last record appends) and the keyboard's range selection of rows.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "nx/nvcl/base/uControlHelpers.h"
#include "platform/runtime/Format.h"
#include "platform/widgets/controls/ExtControls.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

#include <algorithm>

namespace nx_nvcl {

using nx_widgets::TShiftState;
using nx_widgets::ssAlt;
using nx_widgets::ssCtrl;
using nx_widgets::ssShift;

namespace {

// The vertical scroll messages being handled in the module (one UI thread).
int MultiGridVertScrolling = 0;

// The key tables compare the whole shift state for equality, so a mouse button bit left in it
// would make each of those tests fail.
constexpr TShiftState MultiGridKeyMods = ssShift | ssAlt | ssCtrl;
constexpr Word MultiGridKeyF2 = VK_F1 + 1;

// The shift state as the key tables compare it: Shift, Ctrl and Alt only.
TShiftState MultiGridKeyShift(TShiftState AShift) { return AShift & MultiGridKeyMods; }

}  // namespace

// ---- the key table of the focused grid

TNxMultiGrid::TNxGridAction TNxMultiGrid::GridKeyAction(Word AKey, TShiftState AShift) {
  // The tests ask for the exact set of modifiers: Ctrl+Shift+Alt+Up is neither shift nor
  // ctrlShift, so it ends as the plain gaPrevRecord.
  const TShiftState s = MultiGridKeyShift(AShift);
  const bool shift = s == ssShift, ctrlShift = s == (ssCtrl | ssShift);
  switch (AKey) {
    case VK_ESCAPE: return TNxGridAction::gaCancel;
    case VK_SPACE:
      if (s == ssCtrl) return TNxGridAction::gaToggleVisibleLine;
      if (ctrlShift) return TNxGridAction::gaVisibleLineMenu;
      return TNxGridAction::gaNone;
    case VK_PRIOR:
      return shift ? TNxGridAction::gaExtendPageUp : ctrlShift ? TNxGridAction::gaInvertPageUp : TNxGridAction::gaPageUp;
    case VK_NEXT:
      return shift       ? TNxGridAction::gaExtendPageDown
             : ctrlShift ? TNxGridAction::gaInvertPageDown
                         : TNxGridAction::gaPageDown;
    // These four keys ignore the modifiers here. KeyDown takes Shift+Alt+Left and Shift+Alt+Right
    // for column sizing before it asks this table.
    case VK_END: return TNxGridAction::gaLastRecord;
    case VK_HOME: return TNxGridAction::gaFirstRecord;
    case VK_LEFT: return TNxGridAction::gaPrevRecord;
    case VK_RIGHT: return TNxGridAction::gaNextRecord;
    case VK_UP:
      return shift ? TNxGridAction::gaExtendUp : ctrlShift ? TNxGridAction::gaToggleUp : TNxGridAction::gaPrevRecord;
    case VK_DOWN:
      return shift       ? TNxGridAction::gaExtendDown
             : ctrlShift ? TNxGridAction::gaToggleDown
                         : TNxGridAction::gaNextRecord;
    case VK_INSERT:
      // Insert is matched by exact modifiers, so Shift+Insert gives gaNone and KeyDown leaves that
      // key unconsumed.
      if (s == 0) return TNxGridAction::gaToggleDownInsert;
      if (s == ssCtrl) return TNxGridAction::gaSelectAll;
      if (s == ssAlt) return TNxGridAction::gaInsertRecord;
      if (s == (ssCtrl | ssAlt)) return TNxGridAction::gaAppendRecord;
      return TNxGridAction::gaNone;
    case VK_DELETE:
      if (s == ssCtrl) return TNxGridAction::gaUnselectAll;
      if (s == ssAlt) return TNxGridAction::gaDelete;
      return TNxGridAction::gaNone;
    case 'A':
      if (s == ssCtrl) return TNxGridAction::gaSelectAll;
      if (ctrlShift) return TNxGridAction::gaUnselectAll;
      return TNxGridAction::gaNone;
    case 'C': return s == ssCtrl ? TNxGridAction::gaCopy : TNxGridAction::gaNone;
    case 'F': return s == ssCtrl ? TNxGridAction::gaFind : TNxGridAction::gaNone;
    case MultiGridKeyF2: return TNxGridAction::gaToggleEditMode;
    default: return TNxGridAction::gaNone;
  }
}

// Runs one action, from a key, the wheel or the scroll bar, and does nothing while the link is
// inactive. The cases that return look after selection and editor themselves; the cases that break
// are plain moves and reach SyncSelection, which puts the selection anchor on the new record.
void TNxMultiGrid::DoGridAction(TNxGridAction AAction) {
  if (!FGridLink->Active()) return;
  TDataSet* ds = FGridLink->DataSet();
  // A page is as many records as the link buffers, so paging follows the buffer size; the upward
  // actions pass it negated.
  const int page = FGridLink->BufferCount();
  // Adding a record needs its own option, a grid that may show an editor and a grid that is not
  // read-only; Insert and Append differ just in the option.
  auto mayAdd = [this](TNxMultiGridOption AOption) { return HasOption(AOption) && CanEditShow() && !FReadOnly; };
  switch (AAction) {
    case TNxGridAction::gaNone: return;
    case TNxGridAction::gaToggleEditMode: SetEditMode(!FEditMode); return;
    case TNxGridAction::gaPrevCell: TabMove(false); return;
    case TNxGridAction::gaNextCell: TabMove(true); return;
    case TNxGridAction::gaPrevRecord: MoveBy(-1, false); break;
    case TNxGridAction::gaNextRecord: MoveBy(1, false); break;
    case TNxGridAction::gaScrollUp: MoveBy(-1, true); break;
    case TNxGridAction::gaScrollDown: MoveBy(1, true); break;
    case TNxGridAction::gaPageUp: MoveBy(-page, false); break;
    case TNxGridAction::gaPageDown: MoveBy(page, false); break;
    case TNxGridAction::gaFirstRecord: ds->First(); break;
    case TNxGridAction::gaLastRecord: ds->Last(); break;
    case TNxGridAction::gaInsertRecord:
      if (mayAdd(TNxMultiGridOption::goAllowInsert)) {
        // The new record has to exist before the edit mode goes on, so that the editor opens on it
        // and not on the record that was current.
        ds->Insert();
        SetEditMode(true);
        SetFirstColumn();
      }
      return;
    case TNxGridAction::gaAppendRecord:
      if (mayAdd(TNxMultiGridOption::goAllowAppend)) {
        CFxDataset::Append(ds);
        SetEditMode(true);
        SetFirstColumn();
      }
      return;
    case TNxGridAction::gaDelete: DoDelete(); return;
    case TNxGridAction::gaCancel:
      FGridLink->Reset();
      ds->Cancel();
      // With goAlwaysShowEditor the edit mode outlives a cancel; otherwise Escape also leaves it.
      if (!HasOption(TNxMultiGridOption::goAlwaysShowEditor)) SetEditMode(false);
      return;
    // The last argument is remembered as the shift state of this step. A following step with
    // ssShift again keeps the anchor, and that is how repeated Shift+Up grows one range.
    case TNxGridAction::gaExtendUp: ExtendSelection(true, -1, false, true, ssShift); return;
    case TNxGridAction::gaExtendDown: ExtendSelection(true, 1, false, true, ssShift); return;
    case TNxGridAction::gaExtendPageUp:
      // A page step can change the marks of many rows at once, so the whole grid is invalidated
      // and not just the rows the cursor left and reached.
      ExtendSelection(true, -page, false, true, ssShift);
      Invalidate();
      return;
    case TNxGridAction::gaExtendPageDown:
      ExtendSelection(true, page, false, true, ssShift);
      Invalidate();
      return;
    // With AExtend false no range is marked: ExtendSelection flips the row being left, if
    // multi-selection is on, and then moves one record.
    case TNxGridAction::gaToggleUp: ExtendSelection(true, -1, true, false, ssCtrl | ssShift); return;
    case TNxGridAction::gaToggleDown: ExtendSelection(true, 1, true, false, ssCtrl | ssShift); return;
    case TNxGridAction::gaInvertPageUp:
      ExtendSelection(true, -page, true, true, ssCtrl | ssShift);
      Invalidate();
      return;
    case TNxGridAction::gaInvertPageDown:
      ExtendSelection(true, page, true, true, ssCtrl | ssShift);
      Invalidate();
      return;
    case TNxGridAction::gaToggleDownInsert: ExtendSelection(true, 1, true, false, 0); return;
    case TNxGridAction::gaSelectAll: SelectAll(); return;
    case TNxGridAction::gaUnselectAll: UnselectAll(); return;
    case TNxGridAction::gaCopy: SaveSelectedRowsToClipboard(); return;
    // -1 stands for no visible line, so a shown line of whatever index goes to -1 and -1 goes to
    // 0.
    case TNxGridAction::gaToggleVisibleLine: SetVisibleLine(fVisibleLine == -1 ? 0 : -1); return;
    case TNxGridAction::gaVisibleLineMenu: ShowVisibleLinePopup(0, 0); return;
    case TNxGridAction::gaFind:
      if (!ds->IsEmpty()) FindValueInGrid();
      return;
  }
  // The moves: the selection anchor follows.
  SyncSelection();
}

// ---- keys of the focused grid

bool TNxMultiGrid::WantsKey(Word AKey) const {
  // Arrows and characters (the dialog code 129); Tab and Enter stay the form's.
  return AKey == VK_LEFT || AKey == VK_RIGHT || AKey == VK_UP || AKey == VK_DOWN;
}

// The inherited handler runs first and can consume the key by setting it to 0. Column sizing comes
// next and the key table last; a key with no action keeps its value, which tells the caller it was
// not used.
void TNxMultiGrid::KeyDown(Word& AKey, TShiftState AShift) {
  TScrollingWinControl::KeyDown(AKey, AShift);
  if (AKey == 0) return;
  const TShiftState s = MultiGridKeyShift(AShift);
  // This has to come before the table, which reads Left and Right as record moves whatever the
  // modifiers. The key is consumed even with no selected column, so it cannot turn into a move.
  if (s == (ssShift | ssAlt) && (AKey == VK_LEFT || AKey == VK_RIGHT)) {
    if (TNxMultiGridCustomColumn* c = SelectedColumn()) ResizeColumn(c, c->Width() + (AKey == VK_LEFT ? -2 : 2), false);
    AKey = 0;
    return;
  }
  const TNxGridAction action = GridKeyAction(AKey, s);
  if (action == TNxGridAction::gaNone) return;
  AKey = 0;
  DoGridAction(action);
}

void TNxMultiGrid::KeyPress(WideChar& AKey) {
  // Worked out before the inherited call, which may change AKey; the key is therefore compared
  // with VK_RETURN again afterwards.
  const bool enterEdits = !HasOption(TNxMultiGridOption::goAlwaysShowEditor) && AKey == VK_RETURN;
  if (enterEdits && FGridLink->Active()) FGridLink->UpdateRecord();
  TScrollingWinControl::KeyPress(AKey);
  if (enterEdits && AKey == VK_RETURN) {
    // Enter opens the editor when the edit mode is off. When it is on, the key is just consumed.
    if (!FEditMode) {
      EndColumnEdit(true);
      ShowEditor();
    }
    AKey = 0;
  }
}

// ---- keys of the editor (or another child) before the child sees them

LRESULT TNxMultiGrid::ChildDialogCode(nx_widgets::TWinControl* AChild) { return AChild->Perform(WM_GETDLGCODE); }

// Offers the grid a key meant for its editor or another child and returns true when the child must
// not get it. Most cases only choose an action, which runs at the end; popups are closed on the
// spot and reported through answered.
bool TNxMultiGrid::ChildKey(nx_widgets::TWinControl* AChild, Word AKey) {
  if (Designing() || AChild == nullptr || AChild == this) return false;
  const TShiftState shift = MultiGridKeyShift(nx_widgets::Application().ShiftState());
  if (OnKeyDown) {
    // The handler sees the key before the grid does and can stop it by setting it to 0.
    OnKeyDown(AChild, AKey, shift);
    if (AKey == 0) return true;
  }
  // The child's dialog code decides what it keeps: DLGC_WANTALLKEYS holds back Up, Down, Home, End
  // and the page keys from the grid, DLGC_WANTTAB holds back Tab.
  const LRESULT code = ChildDialogCode(AChild);
  const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0, wantsTab = (code & DLGC_WANTTAB) != 0;
  const bool listOpen = EditorListDropped(), calendar = EditorCalendarShown(), rollDropped = EditorRollPopupDropped();
  const bool popupOpen = listOpen || calendar || rollDropped;
  const bool ctrl = (shift & ssCtrl) != 0, alt = (shift & ssAlt) != 0;
  const bool isShift = shift == ssShift, ctrlShift = shift == (ssCtrl | ssShift);
  // A popup with a single item has nothing to step through, so Up and Down can accept it and move
  // to another record.
  const bool oneRollItem = EditorPopupItemCount() == 1;
  TNxGridAction action = TNxGridAction::gaNone;
  bool answered = false;
  switch (AKey) {
    case VK_TAB:
      if (ctrl || wantsTab) break;
      // The popup's choice is accepted while its cell is still current, before the focus or the
      // column changes.
      AcceptRollPopup();
      if (TabLeavesGrid(shift)) {
        // The focus leaves the grid: the grid hears the key, then the control before the grid
        // or after its editor takes the focus (the editor follows the grid in the tab order,
        // so a step back from the editor would only reach the grid).
        Word key = AKey;
        // KeyDown takes its key by reference and may zero it, hence the local copy. Tab has no
        // entry in the grid's table, so it triggers no grid action here.
        KeyDown(key, shift);
        const bool back = (shift & ssShift) != 0;
        if (nx_widgets::TCustomForm* form = GetParentForm(this))
          form->SelectNext(back ? static_cast<nx_widgets::TWinControl*>(this) : AChild, !back, true);
        return true;
      }
      action = (shift & ssShift) != 0 ? TNxGridAction::gaPrevCell : TNxGridAction::gaNextCell;
      break;
    case VK_RETURN:
      // Enter counts as answered only when it closes the roll popup. Otherwise the text is taken
      // over and the method still returns false, so the key goes on.
      if (rollDropped) {
        EditorCloseUpPopup(true);
        answered = true;
      } else if (shift == 0) {
        UpdateText();
        // UpdateData is skipped when the editor's text is empty or holds nothing but blanks.
        if (!Trim(InplaceEditText()).empty()) UpdateData();
      }
      break;
    case VK_ESCAPE:
      // Escape closes one open popup without accepting it. With none open it is not consumed, and
      // no cancel action is started from here.
      if (listOpen) {
        EditorCloseUpList(false);
        answered = true;
      } else if (calendar) {
        if (TNxMultiGridCustomColumn* c = SelectedColumn()) c->CloseUp();
        answered = true;
      } else if (rollDropped) {
        EditorCloseUpPopup(false);
        answered = true;
      }
      break;
    case VK_SPACE:
      if (shift == ssCtrl) action = TNxGridAction::gaToggleVisibleLine;
      else if (ctrlShift) action = TNxGridAction::gaVisibleLineMenu;
      break;
    case VK_PRIOR:
    case VK_NEXT:
      // The shared table is used here, so Shift+Page Down extends the selection from inside the
      // editor as it does from the grid.
      if (!wantsAll) action = GridKeyAction(AKey, shift);
      break;
    case VK_END:
      // Without Ctrl the key stays with the editor.
      if (!wantsAll && !rollDropped && ctrl) action = TNxGridAction::gaLastRecord;
      break;
    case VK_HOME:
      if (!wantsAll && ctrl) action = TNxGridAction::gaFirstRecord;
      break;
    case VK_UP:
      if (wantsAll) break;
      // With no popup open, Up acts on the grid's rows. With one open the key is left to it,
      // unless the popup has exactly one item.
      if (!popupOpen) {
        action = isShift ? TNxGridAction::gaExtendUp : ctrlShift ? TNxGridAction::gaToggleUp : TNxGridAction::gaPrevRecord;
      } else if (oneRollItem) {
        EditorCloseUpPopup(true);
        action = TNxGridAction::gaPrevRecord;
      }
      break;
    case VK_DOWN:
      if (wantsAll) break;
      if (!popupOpen) {
        // Alt+Down with no popup open is not taken and reaches the child; with a popup open the
        // same key closes it and is consumed.
        if (!alt)
          action = isShift     ? TNxGridAction::gaExtendDown
                   : ctrlShift ? TNxGridAction::gaToggleDown
                               : TNxGridAction::gaNextRecord;
      } else if (alt) {
        EditorCloseUpPopup(true);
        answered = true;
      } else if (oneRollItem) {
        EditorCloseUpPopup(true);
        action = TNxGridAction::gaNextRecord;
      }
      break;
    case VK_DELETE:
      if (shift == ssCtrl) action = TNxGridAction::gaUnselectAll;
      else if (shift == ssAlt) action = TNxGridAction::gaDelete;
      break;
    case MultiGridKeyF2: action = TNxGridAction::gaToggleEditMode; break;
    default: break;
  }
  // A chosen action counts as consumed even if DoGridAction then finds nothing to do, for example
  // on an inactive link.
  if (action != TNxGridAction::gaNone) {
    DoGridAction(action);
    return true;
  }
  return answered;
}

void TNxMultiGrid::PostCharToEditor(WideChar AChar) {
  // The character is posted, not sent, so the editor gets it from the queue after the current
  // message. Without a window there is no target and the character is dropped.
  if (fInplaceEdit && fInplaceEdit->HandleAllocated())
    nx_widgets::Application().PostMessage(fInplaceEdit->Handle(), WM_CHAR, static_cast<WPARAM>(AChar));
}

// ---- wheel, scroll bar and focus

bool TNxMultiGrid::FocusGrid() {
  if (Focused()) return true;
  // A grid that cannot take the focus in its form still reports success, so callers carry on.
  // False is returned only when SetFocus was tried and the focus did not arrive.
  if (!TControlHelper::CanFocusInForm(this)) return true;
  SetFocus();
  return Focused();
}

int TNxMultiGrid::TrackedThumbPos(Word AMessagePos) {
  // The message carries only the low 16 bits of the position; the bar knows the whole of it
  // (also when the style's hook dragged the thumb and posted the end of the drag).
  return ThumbPos(nx_widgets::SB_VERT, AMessagePos);
}

void TNxMultiGrid::ScrollMessage(TMessage& AMessage) {
  const bool vertical = AMessage.Msg == WM_VSCROLL;
  // Handling a scroll moves the dataset, which can bring another vertical message in before this
  // one ends; that nested message is dropped. Horizontal messages are not counted.
  if (vertical && MultiGridVertScrolling > 0) return;
  if (vertical) ++MultiGridVertScrolling;
  // The destructor lowers the counter on the early returns and on exceptions too. A missed
  // decrement would make the grid ignore vertical scrolling from then on.
  struct TGuard {
    bool On;
    ~TGuard() {
      if (On) --MultiGridVertScrolling;
    }
  } guard{vertical};
  // In edit mode the focus is left where it is, so scrolling does not pull it out of the editor.
  if (!FEditMode && !FocusGrid()) return;
  if (!FGridLink->Active()) return;
  TDataSet* ds = FGridLink->DataSet();
  switch (AMessage.WParamLo()) {
    case nx_widgets::SB_LINEUP: DoGridAction(TNxGridAction::gaScrollUp); break;
    case nx_widgets::SB_LINEDOWN: DoGridAction(TNxGridAction::gaScrollDown); break;
    case nx_widgets::SB_PAGEUP: DoGridAction(TNxGridAction::gaPageUp); break;
    case nx_widgets::SB_PAGEDOWN: DoGridAction(TNxGridAction::gaPageDown); break;
    case nx_widgets::SB_TOP: DoGridAction(TNxGridAction::gaFirstRecord); break;
    case nx_widgets::SB_BOTTOM: DoGridAction(TNxGridAction::gaLastRecord); break;
    case nx_widgets::SB_THUMBPOSITION: {
      const int p = TrackedThumbPos(AMessage.WParamHi());
      // Without record numbers the bar works as a five-position switch: 0 goes to the first
      // record, 1 a page up, 2 stays, 3 a page down, 4 goes to the last record.
      if (!ds->IsSequenced()) {
        switch (p) {
          case 0: DoGridAction(TNxGridAction::gaFirstRecord); break;
          case 1: DoGridAction(TNxGridAction::gaPageUp); break;
          case 3: DoGridAction(TNxGridAction::gaPageDown); break;
          case 4: DoGridAction(TNxGridAction::gaLastRecord); break;
          default: break;
        }
      } else if (p > 1 && p >= ds->RecordCount()) {
        // With 100 records, position 100 or more goes to the last record, 40 goes to record 40,
        // and 0 or 1 to the first.
        DoGridAction(TNxGridAction::gaLastRecord);
      } else if (p > 1) {
        // This move bypasses DoGridAction, so the anchor has to be synchronised here.
        ds->SetRecNo(p);
        SyncSelection();
      } else {
        DoGridAction(TNxGridAction::gaFirstRecord);
      }
      break;
    }
    default: break;  // thumb tracking and the end of scrolling
  }
}

// Returns true when the message is finished, including the cases that have already passed it to
// the inherited window procedure themselves; false lets the normal handling go on.
bool TNxMultiGrid::InputMessage(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_MOUSEWHEEL: {
      // The wheel delta is a signed 16-bit value: 0xFF88 must read as -120, not 65416, or turning
      // down would move up. One message moves one record, however large the delta.
      const int delta = static_cast<int16_t>(AMessage.WParamHi());
      if (delta != 0 && !EditorRollPopupDropped() && TWinControlHelper::IsInActiveWindow(this))
        DoGridAction(delta < 0 ? TNxGridAction::gaNextRecord : TNxGridAction::gaPrevRecord);
      // The wheel is reported as handled even when nothing moved, for instance while a roll popup
      // is dropped.
      AMessage.Result = 1;
      return true;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: ScrollMessage(AMessage); return true;
    case WM_CHAR: {
      const auto ch = static_cast<WideChar>(AMessage.WParam);
      // Backspace and characters from the space upwards start editing; other control characters
      // such as Enter (13) and Escape (27) are left to the normal handling.
      if (CanEditShow() && !FReadOnly && (ch == VK_BACK || ch >= u' ')) {
        // The editor has to be shown first, because the character is posted to its window.
        ShowEditor();
        PostCharToEditor(ch);
        return true;
      }
      return false;
    }
    case WM_GETDLGCODE: AMessage.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_LBUTTONDOWN: LeftButtonDown(AMessage); return true;
    case WM_LBUTTONUP: {
      // Only a press that began on the visible line button is finished here. Releasing outside the
      // button drops the toggle, but the capture is still given back.
      if (!fVisibleLineClick) return false;
      fVisibleLineClick = false;
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      if (VisibleLineButtonShown() && VisibleLineButtonRect().Contains(m.XPos(), m.YPos()))
        SetVisibleLine(fVisibleLine == -1 ? 0 : -1);
      if (nx_widgets::Application().Capture() == this) nx_widgets::Application().ReleaseCapture();
      return true;
    }
    case WM_SETFOCUS: {
      TScrollingWinControl::WndProc(AMessage);
      // WParam names the window that lost the focus. Coming back from the grid's own editor needs
      // no refresh of the row and the editor.
      if (!IsEditorWindow(static_cast<HWND>(AMessage.WParam))) {
        InvalidateRow(ScreenRow(FRowIndex));
        UpdateEditor();
      }
      if (FSuspendedEditMode) {
        // The flag is cleared after UpdateEditor, so that call still runs with the suspended state
        // set.
        UpdateEditor();
        FSuspendedEditMode = false;
      }
      if (!FEditMode) InvalidateRow(ScreenRow(FRowIndex));
      RepaintGrid();
      return true;
    }
    case WM_KILLFOCUS: {
      TScrollingWinControl::WndProc(AMessage);
      // The focus going to the grid's own editor suspends nothing: the edit goes on there, and
      // a suspended edit would make the editor reload the typed text instead of the field's
      // (Escape) and come back when the grid gets the focus from a hidden editor.
      const bool toEditor = IsEditorWindow(static_cast<HWND>(AMessage.WParam));
      // The edit mode is saved before HideEditor can run, so the saved value is the one from the
      // moment the focus was lost.
      if (!toEditor) FSuspendedEditMode = FEditMode;
      if (FEditMode && !toEditor && !HasOption(TNxMultiGridOption::goAlwaysShowEditor)) HideEditor();
      if (!FEditMode) InvalidateRow(ScreenRow(FRowIndex));
      RepaintCurrentRow();
      RepaintSelectedRows();
      return true;
    }
    default: return false;
  }
}

// The window layer tells the exit only to the control that loses the focus, so the grid
// hears it from its editor too. The focus going to the grid or into it (its editor) leaves
// nothing, and a modal form opened over the grid's form only borrows the focus.
bool TNxMultiGrid::FocusStaysWithGrid() {
  TWinControl* now = nx_widgets::Application().FocusedControl();
  // With no focused control in the application the focus has really left, so the exit work must
  // run.
  if (!now) return false;
  if (now == this || TWinControlHelper::ContainsControlDeep(this, now)) return true;
  nx_widgets::TCustomForm* form = nx_widgets::GetParentForm(now);
  // A modal form counts as borrowing the focus only if it is not the form that holds the grid.
  return form && form->Modal() && form != nx_widgets::GetParentForm(this);
}

// Settles the current record when the focus really leaves: an untouched new record is cancelled if
// goCancelOnExit is set, and in the other cases pending changes are written through the link.
void TNxMultiGrid::DoExit() {
  if (FocusStaysWithGrid()) return;
  // The rows are marked dirty so that they are drawn again without the highlight.
  if (HasOption(TNxMultiGridOption::goClearHighlightRowOnLostFocus))
    for (int i = 0; i < FActiveRows->RowObjectCount(); ++i) FActiveRows->Rows(i)->SetDirty(true);
  if (FGridLink->Active()) {
    TDataSet* ds = FGridLink->DataSet();
    try {
      if (HasOption(TNxMultiGridOption::goCancelOnExit) && ds->State() == dsInsert && !ds->Modified() &&
          !FGridLink->IsModified())
        ds->Cancel();
      else
        FGridLink->UpdateRecord();
    } catch (...) {
      // If the record cannot be written, the focus is taken back and the exception goes on. The
      // inherited exit is then not reached, and the user stays on the record that needs attention.
      SetFocus();
      throw;
    }
  }
  TScrollingWinControl::DoExit();
}

// ---- mouse

TRect TNxMultiGrid::VisibleLineButtonRect() const {
  if (CustomStyle()) {
    // With a custom style the button is 16 pixels wide and centred over the left columns: a span
    // of 40 gives (40 - 16) / 2 = 12, so it runs from 12 to 28.
    const int span = EdgeLeft + GapSize() + ImageCellWidth();
    return TRect{(span - 16) / 2, 0, (span - 16) / 2 + 16, FRowHeight};
  }
  return TRect{0, 0, GapSize(), FRowHeight};
}

// The tests go from the special areas to the rows: the visible line button, the header, then the
// data rows. A row click moves the dataset first and takes the focus last.
void TNxMultiGrid::LeftButtonDown(TMessage& AMessage) {
  const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
  const TPoint p{m.XPos(), m.YPos()};
  if (!FGridLink->Active()) {
    TScrollingWinControl::WndProc(AMessage);
    return;
  }
  const bool headers = HasOption(TNxMultiGridOption::goHeaders);
  if (headers && VisibleLineButtonShown() && VisibleLineButtonRect().Contains(p.X, p.Y)) {
    // The press is only noted; the line is toggled by WM_LBUTTONUP if the button is released over
    // the same rectangle.
    fVisibleLineClick = true;
    if (FocusGrid()) TScrollingWinControl::WndProc(AMessage);
    return;
  }
  if (headers && p.X >= GapSize() && p.Y >= 0 && p.Y <= FRowHeight) {
    TScrollingWinControl::WndProc(AMessage);
    return;
  }
  TNxMultiGridCustomColumn* old = SelectedColumn();
  for (int i = 0; i < FDataRowCount; ++i) {
    // The row is widened by both edges, so a click on the border beside the cells still selects
    // it.
    TRect r = RowRect(ScreenRow(i));
    r.Left -= EdgeLeft;
    r.Right += EdgeRight;
    if (!r.Contains(p.X, p.Y)) continue;
    FClicking = true;
    try {
      // The row changes before the column is looked up, and the layout is taken for the clicked
      // row, since rows can have different layouts.
      if (i != FRowIndex) GoToRow(i);
      if (FEditMode) {
        bool taken = false;
        const int c = ColumnAtPoint(p, true);
        TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(i));
        // A click on a read-only column or outside the columns leaves FInplaceCol as it was and
        // passes false to EndColumnEdit.
        if (layout && c >= 0 && c < layout->GetCount() && !layout->GetItem(c)->ReadOnly()) {
          FInplaceCol = c;
          taken = true;
        }
        AcceptRollPopup();
        FGridLink->UpdateRecord();
        EndColumnEdit(taken);
        UpdateEditor();
      }
    } catch (...) {
      // FClicking has to be reset on the error path as well, or the grid would go on as if the
      // click were still being handled.
      FClicking = false;
      throw;
    }
    FClicking = false;
    break;
  }
  TNxMultiGridCustomColumn* now = SelectedColumn();
  // The event compares columns, not rows: a click on another row that leaves the same column
  // selected does not fire it.
  if (now != old && OnCellChange) OnCellChange(old, now);
  if (FocusGrid()) TScrollingWinControl::WndProc(AMessage);
}

// Finds the visible column whose right border lies near the point, or null. MouseDown uses it to
// start sizing and MouseMove to pick the cursor.
TNxMultiGridCustomColumn* TNxMultiGrid::SizingColumnAt(int AX, int AY) {
  if (!HasOption(TNxMultiGridOption::goHeaders)) return nullptr;
  const TRect cells = CellsRect(0);
  if (!(AX > cells.Left && AX < cells.Right && AY > cells.Top && AY < cells.Bottom)) return nullptr;
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FRowIndex));
  if (!layout) return nullptr;
  const int shift = EdgeLeft + GapSize() + ImageCellWidth();
  for (int i = 0; i < layout->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = layout->GetItem(i);
    if (!c->Visible()) continue;
    // The zone is the border pixel widened by 3 on both sides and tested strictly. A border at x =
    // 170 gives 167 to 174, so 168 to 173 hit; fixed column lines add one more pixel on the right.
    TRect zone{c->Left() + c->Width(), c->Top(), c->Left() + c->Width() + 1, c->Top() + c->Height()};
    zone.Left += shift;
    zone.Right += shift;
    if (HasOption(TNxMultiGridOption::goFixColLines) && HasOption(TNxMultiGridOption::goColLines)) zone.Right += 1;
    if (!HasOption(TNxMultiGridOption::goRowLines)) zone.Bottom += 1;
    zone.Left -= 3;
    zone.Right += 3;
    if (AX > zone.Left && AX < zone.Right && AY > zone.Top && AY < zone.Bottom) return c;
  }
  return nullptr;
}

void TNxMultiGrid::MouseDown(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // Other bits are stripped so that the test for ssRight means the right button alone, with no
  // modifier, other button or double click.
  const TShiftState buttons = AShift & (MultiGridKeyMods | nx_widgets::ssLeft | nx_widgets::ssRight |
                                        nx_widgets::ssMiddle | nx_widgets::ssDouble);
  if (AButton == nx_widgets::TMouseButton::mbRight && buttons == nx_widgets::ssRight && MaxLine() > 0 &&
      AX <= GapSize() && AY <= FRowHeight) {
    ShowVisibleLinePopup(AX, AY);
    return;
  }
  if (AButton == nx_widgets::TMouseButton::mbLeft && (AShift & nx_widgets::ssDouble) == 0)
    if (TNxMultiGridCustomColumn* c = SizingColumnAt(AX, AY)) {
      // Sizing keeps the column, the starting x and the starting width, from which MouseMove and
      // MouseUp work out the new width. The inherited handler does not see this press.
      fGridState = TNxGridState::gsColSizing;
      fSizingColumn = c;
      fSizingPos = AX;
      fOriginalSize = c->Width();
      return;
    }
  TScrollingWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TNxMultiGrid::MouseMove(TShiftState AShift, int AX, int AY) {
  fHitTest = TPoint{AX, AY};
  if (fGridState == TNxGridState::gsColSizing && fSizingColumn)
    ResizeColumn(fSizingColumn, AX + fOriginalSize - fSizingPos, (AShift & ssCtrl) != 0);
  // While sizing, the split cursor stays even when the pointer drifts off the border.
  SetCursor(fGridState == TNxGridState::gsColSizing || SizingColumnAt(AX, AY) ? nx_widgets::crHSplit
                                                                              : nx_widgets::crDefault);
  UpdateHeaderHint(AX, AY);
  TScrollingWinControl::MouseMove(AShift, AX, AY);
}

void TNxMultiGrid::MouseUp(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (fGridState == TNxGridState::gsColSizing) {
    try {
      // The release point sets the final width, as no move message need have come for it. The
      // state is reset after the inherited handler, and on an exception too, or later moves would
      // go on sizing.
      if (fSizingColumn) ResizeColumn(fSizingColumn, AX + fOriginalSize - fSizingPos, (AShift & ssCtrl) != 0);
      TScrollingWinControl::MouseUp(AButton, AShift, AX, AY);
    } catch (...) {
      fGridState = TNxGridState::gsNormal;
      fSizingColumn = nullptr;
      throw;
    }
    fGridState = TNxGridState::gsNormal;
    fSizingColumn = nullptr;
    return;
  }
  TScrollingWinControl::MouseUp(AButton, AShift, AX, AY);
}

void TNxMultiGrid::UpdateHeaderHint(int AX, int AY) {
  // Hiding keeps the old text but forgets the column, so entering the same column again sets its
  // hint anew.
  auto hide = [this] {
    fGridHintShown = false;
    fHintColumn = nullptr;
  };
  if (!HasOption(TNxMultiGridOption::goHeaders) || Designing() || AY > FRowHeight) {
    hide();
    return;
  }
  // Over the gap the hint names Ctrl+Space and Ctrl+Shift+Space, the same keys GridKeyAction maps
  // to toggling the line and opening its menu.
  if (AX < GapSize() && MaxLine() > 0) {
    const String text =
        Format(u"Prepne zobrazenie riadku (%s)", {nx_widgets::ShortCutToText(nx_widgets::ShortCut(VK_SPACE, ssCtrl))}) +
        u"\r\n" +
        Format(u"Otvorí ponuku (%s)", {nx_widgets::ShortCutToText(nx_widgets::ShortCut(VK_SPACE, ssCtrl | ssShift))});
    if (text != fGridHint) fGridHint = text;
    fGridHintShown = true;
    fHintColumn = nullptr;
    return;
  }
  const TPoint p{AX, AY};
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FRowIndex));
  const TRect cells = CellsRect(0);
  if (layout)
    for (int i = 0; i < layout->GetCount(); ++i) {
      TNxMultiGridCustomColumn* c = layout->GetItem(i);
      if (!c->Visible()) continue;
      TRect r = c->GetBoundsRect();
      // Column bounds are relative to the cell area, so they are shifted by its corner before the
      // mouse point is tested.
      r = TRect{r.Left + cells.Left, r.Top + cells.Top, r.Right + cells.Left, r.Bottom + cells.Top};
      if (!r.Contains(p.X, p.Y)) continue;
      // The text is set only on entering a column. A column with a blank hint shows its caption
      // instead.
      if (c != fHintColumn) {
        fHintColumn = c;
        fGridHint = Trim(c->Hint()).empty() ? c->Caption() : c->Hint();
      }
      fGridHintShown = true;
      return;
    }
  hide();
}

// ---- moving through the dataset

void TNxMultiGrid::MoveBy(int ADistance, bool AScrolling) {
  if (!FGridLink->Active() || ADistance == 0) return;
  TDataSet* ds = FGridLink->DataSet();
  if (ds->State() == dsInsert) {
    // Pending input must reach the record before Modified is read, or a new record with freshly
    // typed text would look untouched and be cancelled.
    ds->UpdateRecord();
    if (!ds->Modified() && !FGridLink->IsModified()) {
      // An untouched new record at the end has nothing below it, so Down keeps it. Otherwise it is
      // cancelled, and that takes the place of the move: ADistance is not applied.
      if (ADistance >= 0 && ds->Eof()) return;
      ds->Cancel();
      EndColumnEdit(true);
      ResetEditor();
      return;
    }
    ds->Post();
  }
  // A pending edit of an existing record is settled here, before the cursor leaves it.
  ds->CheckBrowseMode();
  RepaintCurrentRow();
  if (!AScrolling) {
    ds->MoveBy(ADistance);
  } else if (ADistance < 1) {
    // Scrolling overshoots the edge of the buffer to shift the view, then steps back. In row 3, a
    // step of -1 first moves -4, past the top row, then +3, for a net -1. Near the first record
    // the shorter distance really moved is used, so the net result still holds.
    const int moved = ds->MoveBy(ADistance - FRowIndex);
    ds->MoveBy(ADistance - moved);
  } else {
    // Downwards with 10 buffered rows and the cursor in row 3, a step of 1 first moves 1 + 10 - 3
    // - 1 = 7, one past the bottom row, then -6, for a net +1.
    const int moved = ds->MoveBy(ADistance + FGridLink->BufferCount() - FRowIndex - 1);
    ds->MoveBy(ADistance - moved);
  }
  // Only a single step down past the last record appends. Page Down and the scroll bar's line step
  // stop at the end without making a record.
  if (ADistance == 1 && ds->Eof() && !AScrolling && HasOption(TNxMultiGridOption::goAllowAppend) && CanEditShow() &&
      !FReadOnly) {
    CFxDataset::Append(ds);
    SetEditMode(true);
    SetFirstColumn();
  } else if (FEditMode && FSelectedColumn == nullptr) {
    UpdateEditor();
  }
  RepaintCurrentRow();
}

void TNxMultiGrid::GoToRow(int ADataRow) {
  RepaintCurrentRow();
  if (!FGridLink->Active() || ADataRow >= FDataRowCount) return;
  TDataSet* ds = FGridLink->DataSet();
  int c = FRowIndex;
  // An unmodified new record shown last disappears when it is left.
  if (FGridLink->Editing() && !ds->Modified() && !FGridLink->IsModified() && FRowIndex == FDataRowCount - 1) c -= 1;
  // With five rows shown and the untouched new record in row 4, going to row 2 counts from 3, so
  // the move is -1; the new record's own row no longer counts.
  ds->MoveBy(ADataRow - c);
  SyncSelection();
  RepaintRow(ADataRow);
}

// ---- the keyboard's selection of rows

void TNxMultiGrid::SyncSelection() { ExtendSelection(false, 0, false, false, 0); }

// Moves by ADistance and marks rows on the way. The anchor is the row where the Shift run began
// and fLastSelection is the mark it was left with; AInvert flips rows instead, and AExtend false
// moves without marking a range. SyncSelection uses it with distance 0 just to set the anchor.
void TNxMultiGrid::ExtendSelection(bool ASelect, int ADistance, bool AInvert, bool AExtend, TShiftState AShift) {
  BeginSelectedRowsChange();
  // Whatever way the method ends, the shift state is remembered for the next call and the change
  // opened above is closed again.
  struct TFinally {
    TNxMultiGrid* G;
    TShiftState Shift;
    ~TFinally() {
      G->fLastShift = Shift;
      G->UpdateInfoPanel();
      G->EndSelectedRowsChange();
    }
  } finally{this, AShift};
  TDataSet* ds = FGridLink->DataSet();
  if (ds == nullptr || !ds->Active()) return;
  auto* dds = dynamic_cast<TNxDataDataSet*>(ds);
  const int recNo = ds->RecNo(), count = ds->RecordCount();
  if (recNo < 0 || count < 1) return;
  // The target is kept inside the dataset: from record 98 of 100 a step of 10 becomes 2.
  // Shift+Down on the last record becomes 0, so extending does not reach the append in MoveBy.
  if (ADistance != 0) ADistance = std::clamp(recNo + ADistance, 1, count) - recNo;
  if (fAnchorRecNo == 0) fAnchorRecNo = 1;
  // The anchor stays only when Shift alone follows Shift alone. SyncSelection passes 0, so the
  // first Shift step after a plain move starts a new run.
  if ((fLastShift != AShift || AShift != ssShift) && recNo <= count) {
    fAnchorRecNo = recNo;
    fAnchorBookmark = ds->GetBookmark();
    // The starting row is flipped and its new mark leads the run: starting on an unselected row
    // selects the rows that follow, starting on a selected one clears them.
    if (MultiSelect() && FGridLink->Active() && ASelect) FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    fLastSelection = FBookmarks->CurrentRowSelected();
  }
  if (ADistance == 0) {
    RepaintCurrentRow();
    return;
  }
  const bool doSelect = recNo <= count && MultiSelect() && ASelect && AExtend;
  auto change = [this, AInvert](const TBookmark& ABookmark, bool ABeyond) {
    if (AInvert)
      FBookmarks->InvertItem(ABookmark);
    else if (ABeyond ? fLastSelection : !fLastSelection)
      FBookmarks->AddItem(ABookmark);
    else
      FBookmarks->DeleteItem(ABookmark);
  };
  // Without an item collection, rows are reached only by moving to them, so the range is walked
  // one record at a time to get the bookmarks.
  if (dds == nullptr && doSelect) {
    const int step = ADistance > 0 ? 1 : -1;
    int distance = ADistance;
    for (;;) {
      const int current = ds->RecNo();
      // The anchor is skipped because its mark was already set when the run began.
      if (current != fAnchorRecNo) {
        const bool beyond = step > 0 ? current > fAnchorRecNo : current < fAnchorRecNo;
        // The last row reached is changed only if it lies beyond the anchor. On the way back it is
        // still part of the selection and keeps its mark.
        if (beyond || distance != 0) change(ds->GetBookmark(), beyond);
      }
      if (distance == 0) break;
      MoveBy(step, false);
      distance -= step;
    }
    return;
  }
  const TIntfPtr<INxCustomDataCollection> items = dds ? dds->Collection() : nullptr;
  // The starting index must be read before MoveBy, which changes the current item. With a
  // collection, one move is enough and the range is marked by index afterwards.
  const int start = items ? items->IndexOf(dds->CurrentItem()) : 0;
  MoveBy(ADistance, false);
  if (!doSelect || !items) return;
  const int now = items->IndexOf(dds->CurrentItem());
  // If the anchor's bookmark no longer finds an item, the row just reached serves as the anchor
  // and is left unchanged.
  int anchor = now;
  TNxDataItem* anchorItem = nullptr;
  if (!fAnchorBookmark.empty()) items->GetDataItemByBookmark(fAnchorBookmark, anchorItem);
  if (anchorItem) anchor = items->IndexOf(anchorItem);
  // A negative index means the current item was not found in the collection, so there is no range
  // to mark.
  if (start < 0 || now < 0) return;
  for (int k = std::min(start, now); k <= std::max(start, now); ++k) {
    if (k == anchor) continue;
    const bool beyond = (ADistance > 0 && k > anchor) || (ADistance < 0 && k < anchor);
    // The same rule as in the walk above: the row just reached is left alone when the move heads
    // back towards the anchor.
    if (beyond || k != now) change(items->GetItem(k)->AsDataBookmark(), beyond);
  }
}

}  // namespace nx_nvcl
