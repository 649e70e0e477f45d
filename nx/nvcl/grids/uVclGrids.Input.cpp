// The grid base: keyboard, mouse, wheel, sizing and moving of columns and rows, hot fixed
// cells, the auto-scroll timer, focus and the window messages of the grid.
//
// The feedback lines of sizing and moving are drawn by the paint (the window layer has no
// canvas outside it): marking one for drawing invalidates its strip, and the paint draws it
// in XOR over the cells while the state lasts.
#include "nx/nvcl/grids/uVclGrids.h"

#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/controls/ExtControls.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {
// WndProc compares WParam with this id, so ticks of other timers on the same window go on to the
// base class.
constexpr NativeUInt kGridTimerId = 1;
constexpr Cardinal kGridTimerInterval = 60;
// The directions of ExtendSelectionTowards.
constexpr unsigned kDirLeft = 1, kDirRight = 2, kDirUp = 4, kDirDown = 8;
}  // namespace

// ---- the data-binding observers

void TNVclCustomGrid::ObserverAdded(int AID, IObserver* AObserver) {
  // Observers of other ids are left alone, since the two hooks below belong to the edit link of a
  // grid.
  if (AID != TObservers::EditGridLinkID) return;
  // The lambda captures the grid and reads fCurrent.X when it is called, so the link gets the
  // column of that moment and not the one at registration. The grid therefore has to outlive the
  // callback.
  if (auto* link = dynamic_cast<IEditGridLinkObserver*>(AObserver))
    link->SetOnObserverCurrent([this] { return fCurrent.X; });
  if (auto* callback = dynamic_cast<IObserverUpdateCallback*>(AObserver)) callback->SetOnObserverUpdate([] {});
}

IEditGridLinkObserver* TNVclCustomGrid::GridEditLink() const { return Observers().EditGridLink(); }

// Writes a pending edit through the link before the current cell moves; without a link, or when it
// is not editing, nothing happens. A failing Update is rethrown in both modes, so the caller's
// move does not take place. With ARecover the edit is dropped and the focus taken back first;
// without it the link keeps its state.
void TNVclCustomGrid::ObserverPost(bool ARecover) {
  IEditGridLinkObserver* link = GridEditLink();
  if (!link || !link->IsEditing()) return;
  try {
    link->Update();
  } catch (...) {
    if (ARecover) {
      link->Reset();
      if (CanFocus()) SetFocus();
    }
    throw;
  }
}

// The keyboard tells the position link of a changed row only; a click tells it always.
void TNVclCustomGrid::ObservedMove(int ACol, int ARow, bool AFocus, bool AMoveAnchor) {
  // Has to be worked out before the move, because the move changes fCurrent and the comparison at
  // the end would then find equal rows.
  const bool rowChanges = ARow != fCurrent.Y;
  if (rowChanges) Observers().PositionChanging();
  if (AFocus)
    MoveFocusTo(ACol, ARow, AMoveAnchor);
  else
    MoveCurrentCell(ACol, ARow, AMoveAnchor, true);
  // With AFocus, going from column 2 to 3 of the same row tells the link nothing; without it, the
  // same step still sends PositionChanged. PositionChanging goes out for a new row only, so a
  // PositionChanged can come without it.
  if (rowChanges || !AFocus) Observers().PositionChanged();
}

// ---- keyboard

void TNVclCustomGrid::KeyDown(Word& AKey, TShiftState AShift) {
  TScrollingWinControl::KeyDown(AKey, AShift);
  if (IEditGridLinkObserver* link = GridEditLink()) {
    // These keys change the data, so the link must agree to edit before it is told of a
    // modification.
    if (AKey == VK_DELETE || (AKey == VK_INSERT && (AShift & ssShift))) {
      if (link->Edit()) link->Modified();
    }
  }
  // A refused key becomes 0, which matches no case below, so it moves neither the current cell nor
  // the top left one.
  if (!CanGridAcceptKey(AKey, AShift)) AKey = 0;
  TGridCoord newCurrent = fCurrent;
  TGridCoord newTopLeft = fTopLeft;
  TGridDrawInfo d;
  CalcDrawInfo(d);
  // The page is the distance between the first and the last fully visible cell, so one cell of the
  // old page stays in view: columns 3 to 8 give a page of 5, not 6. The lower limit of 1 keeps
  // paging going when a single cell fills the window.
  const int pageWidth = std::max(1, d.Horz.LastFullVisibleCell - fTopLeft.X);
  const int pageHeight = std::max(1, d.Vert.LastFullVisibleCell - fTopLeft.Y);
  // Turns the left and right keys round in a right-to-left grid, where higher columns lie further
  // left.
  const int dir = UseRightToLeftAlignment() ? -1 : 1;
  const bool rowSelect = HasOption(goRowSelect);
  bool repaintAll = false;
  // A page from the last cell of a grid of the largest counts lies beyond int; the moves
  // below are held to the grid anyway.
  auto byPage = [](int& AValue, int64_t ADelta) { AValue = nx_graphics::HeldWithinPlane(int64_t{AValue} + ADelta); };
  // With Ctrl the page keys jump to the edges of the visible rows, Home and End to the corners of
  // the scrollable cells, and Up and Down scroll the view while the current cell stays where it
  // is.
  if (AShift & ssCtrl) {
    switch (AKey) {
      case VK_PRIOR: newCurrent.Y = fTopLeft.Y; break;
      case VK_NEXT: newCurrent.Y = d.Vert.LastFullVisibleCell; break;
      case VK_END:
        newCurrent = {fColCount - 1, fRowCount - 1};
        repaintAll = UseRightToLeftAlignment();
        break;
      case VK_HOME:
        newCurrent = {fFixedCols, fFixedRows};
        repaintAll = UseRightToLeftAlignment();
        break;
      case VK_LEFT:
        // With row select the whole row is current, so there is no column to page to.
        if (!rowSelect) {
          // The cell and the view shift by the same amount, which keeps the current cell at its
          // place in the window until a limit is met. With a page of 5, column 12 goes to 7, or to
          // 17 in a right-to-left grid.
          byPage(newCurrent.X, -int64_t{pageWidth} * dir);
          byPage(newTopLeft.X, -int64_t{pageWidth} * dir);
        }
        break;
      case VK_RIGHT:
        if (!rowSelect) {
          byPage(newCurrent.X, int64_t{pageWidth} * dir);
          byPage(newTopLeft.X, int64_t{pageWidth} * dir);
        }
        break;
      case VK_UP: --newTopLeft.Y; break;
      case VK_DOWN: ++newTopLeft.Y; break;
      default: break;
    }
  } else {
    switch (AKey) {
      case VK_TAB:
        // A Tab the grid does not take (no goTabs, or row select) is the dialog's: it moves
        // the focus and never the current cell.
        if (!(AShift & ssAlt) && WantsKey(VK_TAB)) {
          TShiftState shift = AShift;
          // At most one round through every cell: a grid without any tab stop ends on the
          // same column of the next row.
          const Int64 limit = Int64(fColCount) * fRowCount + 1;
          Int64 steps = 0;
          do {
            if (shift & ssShift) {
              --newCurrent.X;
              if (newCurrent.X < fFixedCols) {
                newCurrent.X = fColCount - 1;
                --newCurrent.Y;
                if (newCurrent.Y < fFixedRows) newCurrent.Y = fRowCount - 1;
              }
              shift &= ~ssShift;
            } else {
              ++newCurrent.X;
              // Past the last column the walk goes on at the first scrollable column of the next
              // row, and past the last row at the first scrollable row. With 5 columns, 1 of them
              // fixed, a step from column 4 gives 5, which wraps to 1.
              if (newCurrent.X >= fColCount) {
                newCurrent.X = fFixedCols;
                ++newCurrent.Y;
                if (newCurrent.Y >= fRowCount) newCurrent.Y = fFixedRows;
              }
            }
          } while (!GetTabStops(newCurrent.X) && newCurrent.X != fCurrent.X && ++steps < limit);
        }
        break;
      case VK_PRIOR:
        byPage(newCurrent.Y, -int64_t{pageHeight});
        byPage(newTopLeft.Y, -int64_t{pageHeight});
        break;
      case VK_NEXT:
        byPage(newCurrent.Y, pageHeight);
        byPage(newTopLeft.Y, pageHeight);
        break;
      case VK_END:
        // With row select Home and End go to the first and last row, as a change of column would
        // not show.
        if (rowSelect)
          newCurrent.Y = fRowCount - 1;
        else
          newCurrent.X = fColCount - 1;
        break;
      case VK_HOME:
        if (rowSelect)
          newCurrent.Y = fFixedRows;
        else
          newCurrent.X = fFixedCols;
        break;
      case VK_LEFT:
        // With row select the left and right keys step through the rows, using the same mirrored
        // direction as the columns.
        if (rowSelect)
          newCurrent.Y -= dir;
        else
          newCurrent.X -= dir;
        break;
      case VK_RIGHT:
        if (rowSelect)
          newCurrent.Y += dir;
        else
          newCurrent.X += dir;
        break;
      case VK_UP: --newCurrent.Y; break;
      case VK_DOWN: ++newCurrent.Y; break;
      case VK_F2: SetEditorMode(true); break;
      default: break;
    }
  }
  // The furthest top left cell that is worth scrolling to, worked out for the last cell of the
  // grid.
  const TGridCoord m = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, d);
  // If the whole grid fits, m can lie below the first scrollable cell; the inner max keeps the
  // upper limit from falling under the lower one, which std::clamp does not allow.
  newTopLeft.X = std::clamp(newTopLeft.X, fFixedCols, std::max(fFixedCols, m.X));
  newTopLeft.Y = std::clamp(newTopLeft.Y, fFixedRows, std::max(fFixedRows, m.Y));
  if (newTopLeft != fTopLeft) MoveTopLeft(newTopLeft.X, newTopLeft.Y);
  // This holds the overshoot of the paging and arrow keys within the scrollable cells. It relies
  // on at least one column and one row beyond the fixed ones, as std::clamp needs a lower limit
  // that is not above the upper.
  newCurrent.X = std::clamp(newCurrent.X, fFixedCols, fColCount - 1);
  newCurrent.Y = std::clamp(newCurrent.Y, fFixedRows, fRowCount - 1);
  // Posted before the move: if the link rejects the data, the exception leaves the current cell on
  // the row being edited.
  ObserverPost(true);
  // Shift leaves the anchor in place, so the cells between it and the new current cell become the
  // selection; without Shift the anchor goes along.
  if (newCurrent != fCurrent) ObservedMove(newCurrent.X, newCurrent.Y, true, !(AShift & ssShift));
  if (repaintAll) Invalidate();
}

// Sends typed characters past the edit link while the editor is open, then lets Enter open or
// close the editor. Setting AKey to 0 marks a character as used up, and the later steps depend on
// it.
void TNVclCustomGrid::KeyPress(WideChar& AKey) {
  TScrollingWinControl::KeyPress(AKey);
  IEditGridLinkObserver* link = GridEditLink();
  if (fEditorMode && link && AKey != 0) {
    if (AKey > 31 && !link->IsValidChar(AKey)) {
      MessageBeep(0);
      AKey = 0;
    } else if (AKey == u'\r') {
      // AKey is left as it is here, so that after a successful post the Enter below can still
      // close the editor. If the post throws, the editor stays open.
      ObserverPost(true);
    } else if (AKey == 27) {
      link->Reset();
      AKey = 0;
    } else if (AKey == 8 || AKey == 22 || AKey == 24 || AKey > 31) {
      // Characters that would alter the text need the link in its editing state first; when it
      // refuses, the character is swallowed and the text stays as it was.
      if (link->Edit())
        link->Modified();
      else
        AKey = 0;
    }
  }
  // When the editor is to be shown permanently, Enter does not toggle it and the character is
  // passed on unchanged.
  if (!HasOption(goAlwaysShowEditor) && AKey == u'\r') {
    if (fEditorMode)
      HideInplaceEditor();
    else
      ShowInplaceEditor();
    AKey = 0;
  }
}

// ---- mouse

void TNVclCustomGrid::Click() {
  // The base click runs only while GridClick has opened this gate. A click raised from elsewhere,
  // such as one on a fixed cell or at the end of a sizing drag, is dropped.
  if (fClickAllowed) TScrollingWinControl::Click();
}

// Opens the gate for one Click and closes it again even if a click handler throws; otherwise later
// clicks from other sources would get through.
void TNVclCustomGrid::GridClick() {
  fClickAllowed = true;
  try {
    Click();
  } catch (...) {
    fClickAllowed = false;
    throw;
  }
  fClickAllowed = false;
}

// Decides what the button press begins and records it in fGridState, which MouseMove, TimerTick,
// MouseUp and the paint then follow. The order of the tests matters: a divider wins over the fixed
// cell it lies in, and a fixed cell over the scrollable ones.
void TNVclCustomGrid::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  RemoveInplaceEditor();
  if (!fDesigning && (CanFocus() || !GetParentForm(this))) {
    if (!Focused() && CanFocus()) SetFocus();
    // If a handler has kept the focus from arriving, the press is given up: the capture is
    // released and no drag, selection or base handling follows.
    if (!HasActiveFocus()) {
      Application().ReleaseCapture();
      return;
    }
  }
  // Kept for TimerTick, which goes on scrolling while the mouse rests and sends no moves.
  fLastMouse = TPoint{AX, AY};
  if (AButton == TMouseButton::mbLeft && (AShift & ssDouble)) {
    // The layer has run DblClick already (OnDblClick).
  } else if (AButton == TMouseButton::mbLeft) {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    // The hit test writes straight into the drag fields, so a press on a divider has already
    // entered the sizing state when this returns; elsewhere it leaves gsNormal.
    HitTestSizing(AX, AY, fGridState, fSizingIndex, fSizingPos, fSizingOfs, d);
    if (fGridState != TGridState::gsNormal) {
      // The hit test measures from the right edge in a right-to-left grid, but the line is drawn
      // in client coordinates. In a client 400 wide, a line measured at 100 is drawn at 300.
      if (fGridState == TGridState::gsColSizing && UseRightToLeftAlignment())
        fSizingPos = ClientWidth() - fSizingPos;
      DrawSizingLine(d);
    } else {
      const TGridCoord cell = PointToCell(AX, AY, d);
      // A negative coordinate means that the point lies on no cell, so both are tested before the
      // comparison with the fixed counts.
      if (cell.X >= 0 && cell.Y >= 0 && (cell.X < fFixedCols || cell.Y < fFixedRows)) {
        // Remembered because the editor is hidden for the press. It is put back below if no drag
        // begins, or in MouseUp when the drag ends.
        fEditorModeBeforeMoving = fEditorMode;
        if (fEditorMode) HideInplaceEditor();
        if (fHotTrackCell.Rect.Left != -1) {
          fHotTrackCell.Pressed = true;
          fHotTrackCell.Button = AButton;
          InvalidateGridRect(fHotTrackCell.Rect);
        }
        bool moving = false;
        const TPoint point{AX, AY};
        if (HasOption(goRowMoving) && cell.X >= 0 && cell.X < fFixedCols && cell.Y >= fFixedRows) {
          // fMoveIndex stays the row picked up, and fMovePos follows the mouse as the drop target.
          // They start equal, and a release in that state moves nothing.
          fMoveIndex = fMovePos = cell.Y;
          if (StartRowDrag(fMoveIndex, fMovePos, point)) {
            fGridState = TGridState::gsRowMoving;
            moving = true;
          }
        } else if (HasOption(goColMoving) && cell.Y >= 0 && cell.Y < fFixedRows && cell.X >= fFixedCols) {
          fMoveIndex = fMovePos = cell.X;
          if (StartColDrag(fMoveIndex, fMovePos, point)) {
            fGridState = TGridState::gsColMoving;
            moving = true;
          }
        }
        if (moving) {
          PaintNow();
          DrawMoveMarker();
          StartGridTimer();
        } else {
          fEditorMode = fEditorModeBeforeMoving;
          SyncInplaceEditor();
        }
      } else if (cell.X >= 0 && cell.Y >= 0) {
        if (HasOption(goEditing)) {
          // A click on the cell that is already current opens the editor; a click on another one
          // moves there first and lets the editor follow.
          if (cell == fCurrent) {
            ShowInplaceEditor();
          } else {
            // Comes before the move, so an edit that cannot be posted keeps the current cell. No
            // recovery is asked for here: the exception goes on with the link still holding the
            // edit.
            ObserverPost(false);
            const bool rowChanges = cell.Y != fCurrent.Y;
            if (rowChanges) Observers().PositionChanging();
            MoveCurrentCell(cell.X, cell.Y, true, true);
            SyncInplaceEditor();
            Observers().PositionChanged();
          }
          // With goEditing there is no selecting state, so the click is raised on the press. In
          // the branch below it waits for the release in MouseUp.
          GridClick();
        } else {
          fGridState = TGridState::gsSelecting;
          StartGridTimer();
          // With Shift only the anchor goes to the clicked cell and the current cell stays, which
          // stretches the selection. Without Shift both go there and a new selection starts.
          if (AShift & ssShift) {
            MoveAnchorTo(cell);
          } else {
            ObserverPost(false);
            ObservedMove(cell.X, cell.Y, false, true);
          }
        }
      }
    }
  }
  TScrollingWinControl::MouseDown(AButton, AShift, AX, AY);
}

// Finds the divider under a point and reports the state, the cell whose size it sets, the line's
// position and its distance from the mouse. With no hit the state is gsNormal, the index is -1,
// and position and offset are left unset. The extents in ADrawInfo are overwritten with the client
// size, as the edge test needs them.
void TNVclCustomGrid::HitTestSizing(int AX, int AY, TGridState& AState, int& AIndex, int& ASizingPos,
                                    int& ASizingOfs, TGridDrawInfo& ADrawInfo) {
  AState = TGridState::gsNormal;
  AIndex = -1;
  TGridOptions options = fOptions;
  // The designer can make sizing available even when the grid's own options leave it out.
  if (fDesigning) options |= fDesignOptionsBoost;
  if (!(options & GridOpts(goRowSizing, goColSizing))) return;
  ADrawInfo.Horz.GridExtent = ClientWidth() - ADrawInfo.Horz.GridBegin;
  ADrawInfo.Vert.GridExtent = ClientHeight() - ADrawInfo.Vert.GridBegin;
  auto axisTest = [&](const TGridAxisDrawInfo& AAxis, int APos, TGridState ASizingState) {
    const int w = AAxis.EffectiveLineWidth;
    const int grab = std::max(7, w);
    const int back = w < 7 ? (7 - w) / 2 : 0;
    int line = AAxis.FixedBoundary;
    for (int i = AAxis.FirstGridCell; i < AAxis.GridCellCount; ++i) {
      // The sum is the far edge of cell i, where its divider begins; it is formed in 64 bits so
      // that large extents do not overflow first. The width of the divider itself is added at the
      // end of the round.
      line = GridPixelSum(Int64(line) + AAxis.GetExtent(i));
      if (line > AAxis.GridBoundary) break;
      if (AAxis.StandsFrom(i) && line > Int64(APos) + back) {
        // From here each cell moves the line back by the same step (or not at all): the
        // first line that comes down to the point is worked out, not walked to.
        const Int64 step = -(Int64(AAxis.GetExtent(i)) + w);
        if (step == 0) break;
        const Int64 cells = (line - (Int64(APos) + back) + step - 1) / step;
        // The cells run out before the line gets back to the point, so no divider lies there.
        if (cells >= Int64(AAxis.GridCellCount) - i) break;
        i += static_cast<int>(cells);
        line = GridPixelSum(line - cells * step);
      }
      if (line - back <= APos && APos <= line - back + grab) {
        AState = ASizingState;
        ASizingPos = line;
        // Keeps the line from jumping to the mouse when the drag starts: a line at 100 grabbed at
        // 98 gives 2, and a move to 120 then puts it at 122.
        ASizingOfs = line - APos;
        AIndex = i;
        return;
      }
      // A line that stands still or goes back never comes to a point it has passed.
      if (AAxis.StandsFrom(i)) break;
      line += w;
    }
    // When the grid reaches the window's edge, the last cell may be cut off and its divider out of
    // sight. The edge then stands in for it: with an extent of 400 and back 3, points 397 to 400
    // size the cell after the last fully visible one, or the last cell if there is none after it.
    if (AAxis.GridBoundary == AAxis.GridExtent && AAxis.GridExtent - back <= APos && APos <= AAxis.GridExtent) {
      AState = ASizingState;
      ASizingPos = AAxis.GridExtent;
      ASizingOfs = AAxis.GridExtent - APos;
      AIndex = std::min(AAxis.LastFullVisibleCell + 1, AAxis.GridCellCount - 1);
    }
  };
  const bool rtl = UseRightToLeftAlignment();
  const bool rightOfFixed =
      rtl ? AX < ClientWidth() - ADrawInfo.Horz.FixedBoundary : AX > ADrawInfo.Horz.FixedBoundary;
  // Columns are sized from the strip of the fixed rows and rows from that of the fixed columns, so
  // a press among the scrollable cells does not start a sizing.
  if ((options & GridOpt(goColSizing)) && rightOfFixed && AY < ADrawInfo.Vert.FixedBoundary) {
    // The axis counts from the side where the columns begin, so the point is mirrored for a
    // right-to-left grid.
    axisTest(ADrawInfo.Horz, rtl ? ClientWidth() - AX : AX, TGridState::gsColSizing);
  } else if ((options & GridOpt(goRowSizing)) && AY > ADrawInfo.Vert.FixedBoundary &&
             (rtl ? AX > ClientWidth() - ADrawInfo.Horz.FixedBoundary : AX < ADrawInfo.Horz.FixedBoundary)) {
    axisTest(ADrawInfo.Vert, AY, TGridState::gsRowSizing);
  }
}

// Works with local variables, so asking does not disturb a drag that is under way.
bool TNVclCustomGrid::IsOverSizingLine(int AX, int AY) {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  TGridState state;
  int index, pos, ofs;
  HitTestSizing(AX, AY, state, index, pos, ofs, d);
  return state != TGridState::gsNormal;
}

void TNVclCustomGrid::MouseMove(TShiftState AShift, int AX, int AY) {
  fLastMouse = TPoint{AX, AY};
  TGridDrawInfo d;
  CalcDrawInfo(d);
  switch (fGridState) {
    case TGridState::gsRowSizing:
    case TGridState::gsColSizing:
      // Called on both sides of the change: the first call repaints the strip at the old position,
      // which removes the line there, and the second makes the paint draw it at the new one.
      DrawSizingLine(d);
      fSizingPos = (fGridState == TGridState::gsRowSizing ? AY : AX) + fSizingOfs;
      DrawSizingLine(d);
      break;
    case TGridState::gsSelecting:
    case TGridState::gsRowMoving:
    case TGridState::gsColMoving: {
      const TGridCoord cell = PointToCell(AX, AY, d);
      // Takes cells up to one past the last fully visible, so a partly shown cell can be reached.
      // Fixed cells and points outside the grid fail the test; for those the timer does the
      // scrolling.
      if (cell.X >= fFixedCols && cell.Y >= fFixedRows && cell.X <= d.Horz.LastFullVisibleCell + 1 &&
          cell.Y <= d.Vert.LastFullVisibleCell + 1) {
        if (fGridState == TGridState::gsSelecting) {
          // Skips moves within the same cell, which would otherwise set the same selection again
          // at each movement of the mouse.
          if (cell != fAnchor) MoveAnchorTo(cell);
        } else if (fGridState == TGridState::gsRowMoving) {
          MoveAndScroll(AY, cell.Y, d, d.Vert, SB_VERT, TPoint{AX, AY});
        } else {
          MoveAndScroll(AX, cell.X, d, d.Horz, SB_HORZ, TPoint{AX, AY});
        }
      }
      break;
    }
    default: {
      if (fDesigning) return;
      UpdateHotTrack(AX, AY);
      // The cursor over a divider tells that it can be dragged.
      TGridState state;
      int index, pos, ofs;
      HitTestSizing(AX, AY, state, index, pos, ofs, d);
      ShowSizingCursor(state);
      break;
    }
  }
  TScrollingWinControl::MouseMove(AShift, AX, AY);
}

void TNVclCustomGrid::ShowSizingCursor(TGridState AState) {
  const TCursor split = AState == TGridState::gsRowSizing   ? crVSplit
                        : AState == TGridState::gsColSizing ? crHSplit
                                                            : crDefault;
  if (split != crDefault) {
    // The own cursor is saved only when the split cursor first appears. Going straight from a row
    // divider to a column divider would otherwise store the row cursor as the one to return to.
    if (fSplitCursorShown == crDefault) fCursorBeforeSplit = Cursor();
    fSplitCursorShown = split;
    SetCursor(split);
  } else if (fSplitCursorShown != crDefault) {
    // Back to the grid's own cursor, unless the program has set another meanwhile.
    if (Cursor() == fSplitCursorShown) SetCursor(fCursorBeforeSplit);
    fSplitCursorShown = crDefault;
  }
}

// Marks the fixed cell under the mouse as hot, provided its row or column can be clicked. A left
// edge of -1 in the rectangle stands for no hot cell.
void TNVclCustomGrid::UpdateHotTrack(int AX, int AY) {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  const TGridCoord cell = PointToCell(AX, AY, d);
  const bool clickable = (HasOption(goFixedRowClick) && cell.Y >= 0 && cell.Y < fFixedRows) ||
                         (HasOption(goFixedColClick) && cell.X >= 0 && cell.X < fFixedCols);
  if (clickable && cell.X >= 0 && cell.Y >= 0) {
    // A reference to the field, so it changes with the assignment below; the old cell has to be
    // invalidated before that.
    const TGridRect& hr = fHotTrackCell.Rect;
    const bool inside = cell.X >= hr.Left && cell.X <= hr.Right && cell.Y >= hr.Top && cell.Y <= hr.Bottom;
    if (!inside) {
      if (hr.Left != -1) InvalidateGridRect(hr);
      fHotTrackCell.Rect = CellToGridRect(cell);
      // A press counts only on the cell where it happened, so going over to another hot cell
      // cancels it.
      fHotTrackCell.Pressed = false;
      InvalidateGridRect(fHotTrackCell.Rect);
    }
  } else {
    ClearHotTrack();
  }
}

void TNVclCustomGrid::ClearHotTrack() {
  if (fHotTrackCell.Rect.Left != -1) InvalidateGridRect(fHotTrackCell.Rect);
  fHotTrackCell.Rect = TGridRect(-1, -1, -1, -1);
  fHotTrackCell.Pressed = false;
}

// Moves the drop target of a dragged row or column to the cell under the mouse, scrolling when the
// mouse is beyond the visible range. Both MouseMove and TimerTick call it. AAxis has to be the
// axis inside ADrawInfo, because recalculating ADrawInfo after a scroll is what refreshes it.
void TNVclCustomGrid::MoveAndScroll(int AMouse, int ACellHit, TGridDrawInfo& ADrawInfo, TGridAxisDrawInfo& AAxis,
                                    int ABar, TPoint AMousePt) {
  if (ABar == SB_HORZ && UseRightToLeftAlignment()) AMouse = ClientWidth() - AMouse;
  // Nothing changes if the target is the same, or if it already stands at the first or last cell
  // and the mouse pulls further out.
  if (ACellHit == fMovePos || (fMovePos == AAxis.FixedCellCount && AMouse < AAxis.FixedBoundary) ||
      (fMovePos == AAxis.GridCellCount - 1 && AMouse > AAxis.GridBoundary))
    return;
  // Invalidates the marker at the old target; this must come before fMovePos changes, because the
  // marker's place is worked out from it.
  DrawMoveMarker();
  if (AMouse < AAxis.FixedBoundary) {
    if (fMovePos > AAxis.FixedCellCount) {
      ScrollBarAction(ABar, SB_LINEUP, 0, false);
      PaintNow();
      CalcDrawInfo(ADrawInfo);
    }
    ACellHit = AAxis.FirstGridCell;
  } else if (AMouse >= AAxis.FullVisBoundary) {
    // The view scrolls only once the target stands on the last visible cell. With cells 3 to 8
    // visible and the target at 5, the first call brings it to 8; the next one scrolls by a line
    // and takes the new last cell, 9.
    if (fMovePos == AAxis.LastFullVisibleCell && fMovePos < AAxis.GridCellCount - 1) {
      ScrollBarAction(ABar, SB_LINEDOWN, 0, false);
      PaintNow();
      CalcDrawInfo(ADrawInfo);
    }
    ACellHit = AAxis.LastFullVisibleCell;
  } else if (ACellHit < 0) {
    // A point on no cell keeps the target where it was.
    ACellHit = fMovePos;
  }
  // The drag handlers can refuse a target; the marker then stays at the last accepted one.
  const bool accept = fGridState == TGridState::gsColMoving ? AcceptColDrag(fMoveIndex, ACellHit, AMousePt)
                                                            : AcceptRowDrag(fMoveIndex, ACellHit, AMousePt);
  if (accept) fMovePos = ACellHit;
  DrawMoveMarker();
}

// Moves the anchor by at most one cell in each direction given and stops at the first and last
// scrollable cells. Two directions together make one diagonal step, so the selection is updated
// once.
void TNVclCustomGrid::ExtendSelectionTowards(unsigned ADirections) {
  TGridCoord cell = fAnchor;
  if ((ADirections & kDirLeft) && cell.X > fFixedCols) --cell.X;
  if ((ADirections & kDirRight) && cell.X < fColCount - 1) ++cell.X;
  if ((ADirections & kDirUp) && cell.Y > fFixedRows) --cell.Y;
  if ((ADirections & kDirDown) && cell.Y < fRowCount - 1) ++cell.Y;
  if (cell != fAnchor) MoveAnchorTo(cell);
}

// Continues the drag from the last known mouse position, so the grid keeps scrolling while the
// mouse is held still outside the cells.
void TNVclCustomGrid::TimerTick() {
  const TPoint point = fLastMouse;
  TGridDrawInfo d;
  CalcDrawInfo(d);
  const TGridCoord cell = PointToCell(point.X, point.Y, d);
  switch (fGridState) {
    case TGridState::gsSelecting: {
      unsigned directions = 0;
      if (UseRightToLeftAlignment()) {
        // Mirrored limits: in a client 400 wide with the last full column ending at 380, a point
        // left of 20 extends towards higher columns.
        if (point.X < ClientWidth() - d.Horz.FullVisBoundary) directions |= kDirRight;
        if (point.X > ClientWidth() - d.Horz.FixedBoundary) directions |= kDirLeft;
      } else {
        if (point.X < d.Horz.FixedBoundary) directions |= kDirLeft;
        if (point.X > d.Horz.FullVisBoundary) directions |= kDirRight;
      }
      if (point.Y < d.Vert.FixedBoundary) directions |= kDirUp;
      if (point.Y > d.Vert.FullVisBoundary) directions |= kDirDown;
      if (directions) ExtendSelectionTowards(directions);
      break;
    }
    case TGridState::gsRowMoving: MoveAndScroll(point.Y, cell.Y, d, d.Vert, SB_VERT, point); break;
    case TGridState::gsColMoving: MoveAndScroll(point.X, cell.X, d, d.Horz, SB_HORZ, point); break;
    default: break;
  }
}

void TNVclCustomGrid::StartGridTimer() {
  if (HandleAllocated()) Application().SetTimer(Handle(), kGridTimerId, kGridTimerInterval);
  fTimerRunning = true;
}

void TNVclCustomGrid::StopGridTimer() {
  if (fTimerRunning && HandleAllocated()) Application().KillTimer(Handle(), kGridTimerId);
  fTimerRunning = false;
}

// Ends what MouseDown began. Apart from the selecting case, the work is done while fGridState
// still names the drag, as the feedback and the choice of rows or columns depend on it; the state
// is normal again before the base class and its handlers run.
void TNVclCustomGrid::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  try {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    switch (fGridState) {
      case TGridState::gsSelecting:
        // Takes the release point into the selection first, in case the mouse went on since the
        // last move.
        MouseMove(AShift, AX, AY);
        StopGridTimer();
        SyncInplaceEditor();
        GridClick();
        break;
      case TGridState::gsRowSizing:
      case TGridState::gsColSizing: {
        // Invalidates the line where it was last drawn, so it has to come before the position is
        // mirrored.
        DrawSizingLine(d);
        if (fGridState == TGridState::gsColSizing && UseRightToLeftAlignment())
          fSizingPos = ClientWidth() - fSizingPos;
        const bool cols = fGridState == TGridState::gsColSizing;
        const TGridAxisDrawInfo& axis = cols ? d.Horz : d.Vert;
        // The new size is the distance from the cell's start to the divider, and the start is
        // found by walking the visible cells before it. If that walk ends at 180 and the divider
        // was dropped at 220, the cell becomes 40 wide.
        int start = axis.FixedBoundary;
        for (int i = axis.FirstGridCell; i < fSizingIndex; ++i) start = axis.Advance(start, i);
        const int extent = fSizingPos - start;
        // A divider dragged onto or past the cell's start would leave it 1 pixel or less.
        if (extent > 1) {
          if (cols)
            SetColWidths(fSizingIndex, extent);
          else
            SetRowHeights(fSizingIndex, extent);
        }
        break;
      }
      case TGridState::gsRowMoving:
      case TGridState::gsColMoving: {
        DrawMoveMarker();
        StopGridTimer();
        const TPoint point{AX, AY};
        const bool rows = fGridState == TGridState::gsRowMoving;
        // The handler has the last word; a refusal, or a drop on the starting place, leaves the
        // order unchanged.
        const bool finish = rows ? FinishRowDrag(fMoveIndex, fMovePos, point) : FinishColDrag(fMoveIndex, fMovePos, point);
        if (finish && fMoveIndex != fMovePos) {
          if (rows)
            MoveRowTo(fMoveIndex, fMovePos);
          else
            MoveColumnTo(fMoveIndex, fMovePos);
        }
        fEditorMode = fEditorModeBeforeMoving;
        SyncInplaceEditor();
        break;
      }
      default: {
        SyncInplaceEditor();
        const TGridCoord cell = MouseCoord(AX, AY);
        // Pressed is cleared as soon as the mouse goes over to another cell, so finding it still
        // set means that press and release belong to the same hot cell.
        if (AButton == TMouseButton::mbLeft && fHotTrackCell.Pressed && fHotTrackCell.Rect.Left != -1 &&
            fHotTrackCell.Rect.Top != -1) {
          if ((HasOption(goFixedColClick) && cell.X >= 0 && cell.X < fFixedCols) ||
              (HasOption(goFixedRowClick) && cell.Y >= 0 && cell.Y < fFixedRows))
            DoFixedCellClick(cell.X, cell.Y);
        }
        break;
      }
    }
  } catch (...) {
    // Without this an exception from a handler would leave the grid in the drag, and the next
    // mouse move would carry on with it while no button is down.
    fGridState = TGridState::gsNormal;
    fHotTrackCell.Pressed = false;
    InvalidateGridRect(fHotTrackCell.Rect);
    throw;
  }
  fGridState = TGridState::gsNormal;
  fHotTrackCell.Pressed = false;
  InvalidateGridRect(fHotTrackCell.Rect);
  TScrollingWinControl::MouseUp(AButton, AShift, AX, AY);
}

// ---- feedback lines

void TNVclCustomGrid::DrawSizingLine(const TGridDrawInfo& ADrawInfo) {
  // The line's strip is painted anew; the paint draws the line while the state lasts.
  if (!HandleAllocated()) return;
  // One pixel at 96 dots per inch, 2 at 192. The strip reaches that far to both sides of the line,
  // so a pen of this width is covered.
  const int width = std::max(1, MulDivPixels(1));
  if (fGridState == TGridState::gsRowSizing)
    InvalidateRect(TRect{0, fSizingPos - width, ClientWidth(), fSizingPos + width + 1});
  else if (fGridState == TGridState::gsColSizing)
    InvalidateRect(TRect{fSizingPos - width, 0, fSizingPos + width + 1, ADrawInfo.Vert.GridBoundary + 1});
}

void TNVclCustomGrid::DrawMoveMarker() {
  if (!HandleAllocated()) return;
  const TRect r = MoveMarkerRect();
  if (!r.IsEmpty()) InvalidateRect(r);
}

int TNVclCustomGrid::MulDivPixels(int AValue) const {
  return nx_graphics::MulDiv(AValue, nx_graphics::ScreenPixelsPerInch(), 96);
}

// Gives the strip around the edge where the dragged row or column would land. DrawMoveMarker
// invalidates it and PaintFeedback takes the line's position from it, so the two agree. In other
// states it is empty.
TRect TNVclCustomGrid::MoveMarkerRect() const {
  if (fGridState == TGridState::gsRowMoving) {
    const TRect cell = CellRect(0, fMovePos);
    // Going down, the row lands behind the target, going up, before it: row 3 dragged to 6 shows
    // the marker under row 6, dragged to 1 it shows above row 1.
    const int y = fMoveIndex < fMovePos ? cell.Bottom : cell.Top;
    return TRect{0, y - 3, ClientWidth(), y + 3};
  }
  if (fGridState == TGridState::gsColMoving) {
    const TRect cell = CellRect(fMovePos, 0);
    int x;
    // In a right-to-left grid the next column lies to the left, so the two edges change places.
    if (UseRightToLeftAlignment())
      x = fMoveIndex < fMovePos ? cell.Left : cell.Right;
    else
      x = fMoveIndex < fMovePos ? cell.Right : cell.Left;
    return TRect{x - 3, 0, x + 3, ClientHeight()};
  }
  return TRect{0, 0, 0, 0};
}

// Called for painting over the finished cells; it draws nothing unless a sizing or moving is under
// way. The pen is put back at the end so that later drawing does not inherit the XOR mode.
void TNVclCustomGrid::PaintFeedback(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo) {
  const nx_graphics::TPen saved = ACanvas.Pen;
  ACanvas.Pen.Mode = nx_graphics::TPenMode::pmXor;
  ACanvas.Pen.Color = nx_graphics::clWhite;
  if (fGridState == TGridState::gsRowSizing || fGridState == TGridState::gsColSizing) {
    ACanvas.Pen.Style = nx_graphics::TPenStyle::psDot;
    ACanvas.Pen.Width = std::max(1, MulDivPixels(1));
    if (fGridState == TGridState::gsRowSizing) {
      if (UseRightToLeftAlignment()) {
        // The cells lie against the right edge here, so the line runs from there back over the
        // width of the grid.
        ACanvas.MoveTo(ADrawInfo.Horz.GridExtent, fSizingPos);
        ACanvas.LineTo(ADrawInfo.Horz.GridExtent - ADrawInfo.Horz.GridBoundary, fSizingPos);
      } else {
        ACanvas.MoveTo(0, fSizingPos);
        ACanvas.LineTo(ADrawInfo.Horz.GridBoundary, fSizingPos);
      }
    } else {
      ACanvas.MoveTo(fSizingPos, 0);
      ACanvas.LineTo(fSizingPos, ADrawInfo.Vert.GridBoundary);
    }
  } else if (fGridState == TGridState::gsRowMoving || fGridState == TGridState::gsColMoving) {
    ACanvas.Pen.Style = nx_graphics::TPenStyle::psSolid;
    ACanvas.Pen.Width = 5;
    const TRect r = MoveMarkerRect();
    if (fGridState == TGridState::gsRowMoving) {
      // Adding 3 undoes the margin of MoveMarkerRect and gives the edge itself; the pen of 5 fits
      // into the strip of 6.
      ACanvas.MoveTo(0, r.Top + 3);
      ACanvas.LineTo(ClientWidth(), r.Top + 3);
    } else {
      ACanvas.MoveTo(r.Left + 3, 0);
      ACanvas.LineTo(r.Left + 3, ClientHeight());
    }
  }
  ACanvas.Pen = saved;
}

// ---- cancel, wheel, focus

void TNVclCustomGrid::CancelMode() {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  switch (fGridState) {
    case TGridState::gsSelecting: StopGridTimer(); break;
    case TGridState::gsRowSizing:
    case TGridState::gsColSizing: DrawSizingLine(d); break;
    case TGridState::gsRowMoving:
    case TGridState::gsColMoving:
      DrawMoveMarker();
      StopGridTimer();
      break;
    default: break;
  }
  fGridState = TGridState::gsNormal;
}

bool TNVclCustomGrid::WheelTakenByHandler(const TMessage& AMessage) {
  // The high word is signed, and without the cast a downward turn would look like a large upward
  // one: 0xFF88 has to be read as -120.
  const int delta = static_cast<int16_t>(AMessage.WParamHi());
  const TShiftState shift = MouseKeysToShiftState(AMessage.WParamLo());
  // The handler's result decides whether the grid still scrolls itself. It gets an empty point,
  // not the position of the mouse.
  if (delta < 0 && OnMouseWheelDown) return OnMouseWheelDown(shift, TPoint{});
  if (delta > 0 && OnMouseWheelUp) return OnMouseWheelUp(shift, TPoint{});
  return false;
}

// With a current cell the wheel moves that cell by one row; without one, marked by -1, it scrolls
// the view. It reports the wheel as handled even at the last row, where nothing moves.
bool TNVclCustomGrid::DoMouseWheelDown(TShiftState AShift, TPoint AMousePos) {
  (void)AShift;
  (void)AMousePos;
  if (fCurrent.X == -1 || fCurrent.Y == -1) {
    if (fTopLeft.Y < fRowCount - 1) SetTopRow(fTopLeft.Y + 1);
  } else if (fCurrent.Y < fRowCount - 1) {
    SetRow(fCurrent.Y + 1);
    Observers().PositionChanged();
  }
  return true;
}

bool TNVclCustomGrid::DoMouseWheelUp(TShiftState AShift, TPoint AMousePos) {
  (void)AShift;
  (void)AMousePos;
  if (fCurrent.X == -1 || fCurrent.Y == -1) {
    if (fTopLeft.Y > fFixedRows) SetTopRow(fTopLeft.Y - 1);
  } else if (fCurrent.Y > fFixedRows) {
    SetRow(fCurrent.Y - 1);
    Observers().PositionChanged();
  }
  return true;
}

void TNVclCustomGrid::DoEnter() { TScrollingWinControl::DoEnter(); }

// True if the focus now lies in a modal form other than the grid's own. DoExit uses this to tell a
// dialog opened over the grid from a real change of control.
bool TNVclCustomGrid::FocusBorrowedByModal() const {
  TWinControl* now = Application().FocusedControl();
  if (!now) return false;
  TCustomForm* form = GetParentForm(now);
  return form && form->Modal() && form != GetParentForm(const_cast<TNVclCustomGrid*>(this));
}

// The editor's focus counts as the grid's: moving into the editor is no exit, and leaving
// the editor for another control is the grid's exit. A modal form opened over the grid only
// borrows the focus: the grid is not left, and the editor stays for the focus to come back.
void TNVclCustomGrid::DoExit() {
  // These tests come before the post, so moving into the editor or opening a dialog does not write
  // the pending edit.
  if (fInplaceEdit && Application().FocusedControl() == fInplaceEdit) return;
  if (FocusBorrowedByModal()) return;
  // If the post fails, the exception skips the base exit and the hiding of the editor, and the
  // recovery asks for the focus back.
  ObserverPost(true);
  TScrollingWinControl::DoExit();
  if (!HasOption(goAlwaysShowEditor)) HideInplaceEditor();
}

bool TNVclCustomGrid::IsEditorWindow(HWND AWindow) const {
  return fInplaceEdit && fInplaceEdit->HandleAllocated() && AWindow != 0 && fInplaceEdit->Handle() == AWindow;
}

void TNVclCustomGrid::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The end of scrolling carries no movement of its own, so it is consumed without an action.
      if (AMessage.WParamLo() != SB_ENDSCROLL)
        ScrollBarAction(AMessage.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, AMessage.WParamLo(), AMessage.WParamHi(),
                        true);
      return;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<int16_t>(AMessage.WParamHi());
      // The program's handlers come first; the grid moves only if they leave the message to it.
      if (WheelTakenByHandler(AMessage)) {
        AMessage.Result = 1;
        return;
      }
      if (delta < 0)
        DoMouseWheelDown(MouseKeysToShiftState(AMessage.WParamLo()), TPoint{});
      else if (delta > 0)
        DoMouseWheelUp(MouseKeysToShiftState(AMessage.WParamLo()), TPoint{});
      AMessage.Result = 1;
      return;
    }
    case WM_TIMER:
      if (AMessage.WParam == kGridTimerId) {
        // A tick can still be waiting in the queue when the timer is stopped, so the state is
        // tested again; such a late tick is consumed without effect.
        if (fGridState == TGridState::gsSelecting || fGridState == TGridState::gsRowMoving ||
            fGridState == TGridState::gsColMoving)
          TimerTick();
        return;
      }
      break;
    case WM_CANCELMODE:
      if (fInplaceEdit) fInplaceEdit->Perform(WM_CANCELMODE);
      CancelMode();
      break;
    case WM_CHAR:
      // Typing on the grid opens the editor with that character as its first input, and the
      // message ends here instead of going on to the base class.
      if (HasOption(goEditing) && (AMessage.WParam == 8 || AMessage.WParam > 31)) {
        ShowEditorWithChar(static_cast<WideChar>(AMessage.WParam));
        return;
      }
      break;
    case WM_SETFOCUS:
      TScrollingWinControl::WndProc(AMessage);
      Application().CreateCaret(Handle(), 0, 0);
      // WParam names the window that loses the focus. If it is the editor, the focus has only
      // moved within the grid and nothing needs to be refreshed.
      if (!IsEditorWindow(static_cast<HWND>(AMessage.WParam))) {
        InvalidateSelection();
        SyncInplaceEditor();
      }
      return;
    case WM_KILLFOCUS:
      TScrollingWinControl::WndProc(AMessage);
      Application().DestroyCaret();
      InvalidateSelection();
      // Here WParam names the window that gets the focus. When it is not the editor, the text is
      // committed before the editor is hidden.
      if (!IsEditorWindow(static_cast<HWND>(AMessage.WParam)) && fInplaceEdit) {
        CommitEditText();
        fInplaceEdit->HideEditor();
      }
      return;
    // The coordinates are signed: with the mouse captured, points left of or above the window are
    // negative.
    case WM_MOUSEMOVE: fHitTest = TPoint{static_cast<int16_t>(AMessage.LParamLo()), static_cast<int16_t>(AMessage.LParamHi())};
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      fLastClickTime = Application().Now() + 1;  // 0 stands for no press
      break;
    case NXM_GRIDSYNCRANGES:
    case CM_VISIBLECHANGED:
      // The base class has to take in the new visibility before the ranges are worked out from it;
      // the grid's own message needs no such step.
      if (AMessage.Msg == CM_VISIBLECHANGED) TScrollingWinControl::WndProc(AMessage);
      SyncScrollRanges();
      return;
    case CM_SHOWINGCHANGED:
      // Seen at last with a parent that was hidden: the ranges skipped while unseen come now.
      TScrollingWinControl::WndProc(AMessage);
      if (AMessage.WParam) SyncScrollRanges();
      return;
    case CM_MOUSELEAVE:
      ClearHotTrack();
      // During a drag the split cursor stays, even when the mouse leaves the grid.
      if (fGridState == TGridState::gsNormal) ShowSizingCursor(TGridState::gsNormal);
      break;
    case CM_FONTCHANGED:
      // The base class goes first, so that the editor is given the font as it stands after the
      // change.
      TScrollingWinControl::WndProc(AMessage);
      if (fInplaceEdit) fInplaceEdit->SetFont(Font());
      return;
    default: break;
  }
  TScrollingWinControl::WndProc(AMessage);
}

}  // namespace nx_nvcl
