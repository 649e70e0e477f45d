// The grid base: following top-left changes on screen, the scroll ranges and positions on a
// 0..127 scale, the scroll-bar actions and the pixel scrolling of a single-column grid.
#include "nx/nvcl/grids/uVclGrids.h"

#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

// Cell positions are scaled onto 0 to this value by RoundedScale, so a bar's range does not grow
// with the cell count. The horizontal bar of a single-column grid is the exception: its range is
// in pixels.
constexpr int kScrollSteps = 127;

// The pixel distance between two first cells of an axis: negative when the index grew. The
// sum stops once it passes ALimit (the caller then repaints instead of scrolling).
int AxisShift(const TGridAxisDrawInfo& AAxis, int AOld, int ANew, int ALimit) {
  if (AOld == ANew) return 0;
  const int lo = std::min(AOld, ANew), hi = std::max(AOld, ANew);
  // Int64 keeps the running sum from overflowing before the limit test sees it. With extents of
  // 64, lines of 1 and a move from cell 2 to cell 5, the sum is 195 and the result -195; with a
  // limit of 150 it is cut to -151.
  Int64 sum = 0;
  for (int i = lo; i < hi && sum <= ALimit; ++i) {
    const int extent = AAxis.GetExtent(i);
    // Hidden or empty cells of the default extent add nothing, however many they are.
    if (i >= AAxis.DefaultFrom() && (extent < 0 || Int64(extent) + AAxis.EffectiveLineWidth == 0)) break;
    // A negative extent marks a cell that takes no room, so its grid line is left out too.
    if (extent >= 0) sum += extent + AAxis.EffectiveLineWidth;
  }
  // The cut to ALimit + 1 still compares greater than the limit, which is what TopLeftMoved tests,
  // and it makes the narrowing to int lossless.
  const int shift = static_cast<int>(std::min<Int64>(sum, Int64(ALimit) + 1));
  return AOld < ANew ? -shift : shift;
}

// Rounds A x B / C to the nearest integer (C > 0).
int RoundedScale(Int64 A, Int64 B, Int64 C) {
  // The product is taken in 64 bits. Negative values are rounded on their magnitude, because
  // integer division truncates towards zero: 635 / 10 gives 64 and -635 / 10 gives -64.
  const Int64 n = A * B;
  return static_cast<int>(n >= 0 ? (n + C / 2) / C : -((-n + C / 2) / C));
}

}  // namespace

// Expects fTopLeft to hold the new position already, with the old one passed in. TopLeftChanged
// runs last, and also without a window handle, so descendants hear of the move in both cases.
void TNVclCustomGrid::TopLeftMoved(TGridCoord AOldTopLeft) {
  SyncScrollPositions();
  if (HandleAllocated()) {
    TGridDrawInfo d;
    CalcDrawInfo(d);
    const int width = d.Horz.GridBoundary - d.Horz.FixedBoundary;
    const int height = d.Vert.GridBoundary - d.Vert.FixedBoundary;
    const int dx = AxisShift(d.Horz, AOldTopLeft.X, fTopLeft.X, width);
    const int dy = AxisShift(d.Vert, AOldTopLeft.Y, fTopLeft.Y, height);
    // A shift larger than the scrollable area leaves no old pixels worth keeping, so everything is
    // repainted. AxisShift returns at most one above the limit, which is enough to end up here.
    if (std::abs(dx) > width || std::abs(dy) > height)
      Invalidate();
    else if (dx != 0 || dy != 0)
      ScrollCells(dx, dy, d);
  }
  TopLeftChanged();
}

// Moves the pixels already on screen by the given distances; negative values move them left or up.
// The draw info must describe the grid after the move, as both callers pass it or, for a pixel
// offset, an equal layout.
void TNVclCustomGrid::ScrollCells(int ADX, int ADY, const TGridDrawInfo& ADrawInfo) {
  if (!HandleAllocated()) return;
  const int he = GetHorzEdgeWidth();
  const TGridAxisDrawInfo& h = ADrawInfo.Horz;
  const TGridAxisDrawInfo& v = ADrawInfo.Vert;
  // The same rectangle serves as scroll area and clip, so pixels never spill over the fixed cells
  // beside it.
  auto scroll = [&](const TRect& R, int dx, int dy) {
    if (!R.IsEmpty()) ScrollRect(dx, dy, R, R);
  };
  if (ADX != 0 && ADY != 0) {
    // A diagonal move needs three separate scrolls: the fixed rows move only sideways, the fixed
    // columns only up or down, and the body both ways. The corner where fixed rows and columns
    // meet stays put.
    scroll(TRect{h.FixedBoundary, 0, he + h.GridExtent, v.FixedBoundary}, ADX, 0);
    scroll(TRect{0, v.FixedBoundary, h.FixedBoundary, v.GridExtent}, 0, ADY);
    scroll(TRect{h.FixedBoundary, v.FixedBoundary, he + h.GridExtent, v.GridExtent}, ADX, ADY);
  } else if (ADY != 0) {
    scroll(TRect{0, v.FixedBoundary, he + h.GridExtent, v.GridExtent}, 0, ADY);
  } else if (ADX != 0) {
    if (UseRightToLeftAlignment()) {
      // The area is mirrored about the client width and the distance changes sign. With a client
      // width of 400, an extent of 390 and a fixed boundary of 50, it runs from 10 to 350.
      scroll(TRect{ClientWidth() - h.GridExtent, 0, ClientWidth() - h.FixedBoundary, v.GridExtent}, -ADX, 0);
    } else {
      // The trailing columns, those reaching into the right edge margin, are painted anew.
      int start = 0, sum = 0;
      for (int i = fColCount - 1; i >= 0; --i) {
        if (i >= h.DefaultFrom() && h.GetExtent(i) <= 0) {
          // The run of columns of the default extent adds nothing, or takes away: at once.
          const int runStart = h.DefaultFrom();
          // The multiplication is done in 64 bits because the run can be very long. Setting i to
          // the start of the run lets the loop's own decrement continue with the column before it.
          sum = GridPixelSum(Int64(sum) + (Int64(i) - runStart + 1) * h.GetExtent(i));
          i = runStart;
          continue;
        }
        sum = GridPixelSum(Int64(sum) + h.GetExtent(i));
        // The walk ends at the first column, counted from the right, that makes the sum wider than
        // the edge margin. If none does, start stays 0 and all columns are repainted.
        if (sum > he) {
          start = i;
          break;
        }
      }
      const TGridRect trailing(start, 0, fColCount - 1, fRowCount);
      InvalidateGridRect(trailing);
      InvalidateRowEdges(trailing);
      // Unlike the other scrolls this one stops at the grid extent and leaves the edge margin out;
      // the trailing columns invalidated above cover that part.
      scroll(TRect{h.FixedBoundary, 0, h.GridExtent, v.GridExtent}, ADX, 0);
    }
  }
  if (HasOption(goRowSelect)) {
    // With whole rows selected the current column follows the first scrolled column. It is written
    // directly, so no cell selection is run for it.
    if (ADX != 0) fCurrent.X = fTopLeft.X;
    if (HasFocusFrame())
      InvalidateRowsFullWidth(Selection());
    else
      InvalidateGridRect(Selection());
  }
}

// Walks back from AStart to find the earliest first cell that still leaves AStart fully in view.
// With an extent of 300, lines of 1, a fixed boundary of 50 and cells of 100, and Retreat taking
// 101 per cell, the line goes 301, 200, 99, -2, so two cells fit and the result is AStart - 1.
int TNVclCustomGrid::MaxCellAlong(const TGridAxisDrawInfo& AAxis, int AStart, bool AForColumns) const {
  int result = AStart;
  // A start inside the fixed cells has nothing to scroll: columns answer with the first scrollable
  // index, rows with the start itself.
  if (AStart < AAxis.FixedCellCount) return AForColumns ? AAxis.FixedCellCount : result;
  int line = AAxis.GridExtent + AAxis.EffectiveLineWidth;
  bool stopped = false;
  for (int i = AStart; i >= AAxis.FixedCellCount; --i) {
    const int extent = AAxis.GetExtent(i);
    if (extent <= 0) {
      // A run of empty cells of the default extent is passed at once.
      if (i > AAxis.DefaultFrom() && i > AAxis.FixedCellCount) i = std::max(AAxis.DefaultFrom(), AAxis.FixedCellCount);
      continue;
    }
    line = AAxis.Retreat(line, i);
    if (line < AAxis.FixedBoundary) {
      // If no sized cell has fitted and AStart itself is empty, the sized cell that overflowed
      // becomes the result; otherwise the view would begin on a cell that shows nothing.
      if (result == AStart && AAxis.GetExtent(AStart) <= 0) result = i;
      stopped = true;
      break;
    }
    result = i;
  }
  // When all columns fit and the first scrollable one is empty, the loop has skipped it and result
  // lies further right. Going back to it makes SyncScrollRanges see nothing to scroll.
  if (AForColumns && !stopped && AAxis.GetExtent(AAxis.FixedCellCount) <= 0) result = AAxis.FixedCellCount;
  return result;
}

void TNVclCustomGrid::SetAxisBar(int ABar, bool AScrollable) {
  const int max = AScrollable ? kScrollSteps : 0;
  const TScrollInfo& info = ScrollInfo(ABar);
  // The bar is touched only when its range differs, and the old position is cut to the new
  // maximum.
  if (info.Min != 0 || info.Max != max) SetScrollInfo(ABar, 0, max, 0, std::min(info.Pos, max), true);
}

void TNVclCustomGrid::UpdateScrollBarsShown() {
  const bool horzAllowed = fScrollBars == TGridScrollBars::ssHorizontal || fScrollBars == TGridScrollBars::ssBoth;
  const bool vertAllowed = fScrollBars == TGridScrollBars::ssVertical || fScrollBars == TGridScrollBars::ssBoth;
  const bool horz = horzAllowed && ScrollInfo(SB_HORZ).Max > ScrollInfo(SB_HORZ).Min;
  // If the vertical bar is managed elsewhere, its present state is taken as the wanted one, so the
  // comparison below can never change it.
  const bool vert = OwnsVertScrollBar() ? HasScrollBar(SB_VERT)
                                        : vertAllowed && ScrollInfo(SB_VERT).Max > ScrollInfo(SB_VERT).Min;
  if (horz != HasScrollBar(SB_HORZ) || vert != HasScrollBar(SB_VERT)) SetScrollBarsShown(horz, vert);
}

void TNVclCustomGrid::SyncScrollRanges() {
  // Nothing is measured while the grid is hidden, has no handle or is inside an update. The last
  // flag stops a nested call, since changing a bar can resize the client area and lead back here.
  if (fScrollBars == TGridScrollBars::ssNone || !HandleAllocated() || !Showing() || fUpdateCount > 0 ||
      fSyncingRanges)
    return;
  fSyncingRanges = true;
  const TGridCoord old = fTopLeft;
  bool painted = false;
  // Pending painting has to be finished while fTopLeft still has its old value; the later scroll
  // in TopLeftMoved moves existing pixels and needs them to match the old position. Once per call
  // is enough.
  auto paintOnce = [&] {
    if (!painted) PaintNow();
    painted = true;
  };
  try {
    const bool horzAllowed = fScrollBars == TGridScrollBars::ssHorizontal || fScrollBars == TGridScrollBars::ssBoth;
    const bool vertAllowed = fScrollBars == TGridScrollBars::ssVertical || fScrollBars == TGridScrollBars::ssBoth;
    // Showing or hiding a bar changes the client area: the ranges are taken again until
    // the bars stay as they are (at most a few rounds).
    for (int round = 0; round < 4; ++round) {
      const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
      const int he = GetHorzEdgeWidth(), ve = GetVertEdgeWidth();
      TGridDrawInfo d;
      if (horzAllowed) {
        if (fColCount == 1) {
          // For a single column the range is the number of pixels that do not fit: a width of 500
          // in a client of 300 gives 0..200.
          const int range = std::max(0, GridPixelBound(GetColWidths(0)) - clientWidth);
          const TScrollInfo& info = ScrollInfo(SB_HORZ);
          if (info.Max != range) SetScrollInfo(SB_HORZ, 0, range, 0, std::min(info.Pos, range), true);
        } else {
          CalcDrawInfoFor(d, clientWidth - 2 * he, clientHeight - 2 * ve);
          const int maxX = MaxCellAlong(d.Horz, fColCount - 1, true);
          SetAxisBar(SB_HORZ, fFixedCols < maxX);
          // When the grid shrinks or gets more room, the old first column may lie past the last
          // useful one: with 12 on screen and a new maximum of 9, the grid goes back to 9, but
          // never into the fixed columns.
          if (maxX < old.X) {
            paintOnce();
            fTopLeft.X = std::max(maxX, fFixedCols);
          }
        }
      } else {
        SetAxisBar(SB_HORZ, false);
      }
      // Taken again because the first column may just have been pulled back, and because the
      // single-column branch has not filled d.
      CalcDrawInfoFor(d, clientWidth - 2 * he, clientHeight - 2 * ve);
      const TGridCoord maxTopLeft = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, d);
      if (OwnsVertScrollBar()) {
        if (maxTopLeft.Y < old.Y) {
          paintOnce();
          fTopLeft.Y = std::max(maxTopLeft.Y, fFixedRows);
        }
      } else if (vertAllowed) {
        SetAxisBar(SB_VERT, fFixedRows < maxTopLeft.Y);
        if (maxTopLeft.Y < old.Y) {
          paintOnce();
          fTopLeft.Y = std::max(maxTopLeft.Y, fFixedRows);
        }
      } else {
        SetAxisBar(SB_VERT, false);
      }
      UpdateScrollBarsShown();
      // An unchanged client size means the bars did not alter the room the ranges were based on,
      // so the result stands.
      if (ClientWidth() == clientWidth && ClientHeight() == clientHeight) break;
    }
  } catch (...) {
    // Without this reset an exception would leave the flag set and block all later range syncs.
    fSyncingRanges = false;
    throw;
  }
  // Cleared before the notifications below, so that a range sync requested by a TopLeftChanged
  // override is not dropped.
  fSyncingRanges = false;
  SyncScrollPositions();
  if (fTopLeft != old) TopLeftMoved(old);
}

int TNVclCustomGrid::ScrollPosFor(int ABar, const TGridDrawInfo& ADrawInfo) const {
  const TGridCoord m = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, ADrawInfo);
  if (ABar == SB_HORZ) {
    const int denominator = m.X - fFixedCols;
    // With 1 fixed column, a maximum of 21 and a first column of 6, this is 5 x 127 / 20, rounded
    // to 32; a right-to-left grid then shows 95. A grid with nothing to scroll starts from 0.
    int pos = denominator > 0 ? RoundedScale(fTopLeft.X - fFixedCols, kScrollSteps, denominator) : 0;
    pos = std::clamp(pos, 0, kScrollSteps);
    if (UseRightToLeftAlignment()) pos = kScrollSteps - pos;
    return pos;
  }
  const int denominator = m.Y - fFixedRows;
  const int pos = denominator > 0 ? RoundedScale(fTopLeft.Y - fFixedRows, kScrollSteps, denominator) : 0;
  return std::clamp(pos, 0, kScrollSteps);
}

void TNVclCustomGrid::SyncScrollPositions() {
  if (!HandleAllocated()) return;
  TGridDrawInfo d;
  CalcDrawInfo(d);
  if (HasScrollBar(SB_HORZ) || ScrollInfo(SB_HORZ).Max > 0) {
    int pos;
    if (fColCount == 1) {
      const int w = d.Horz.GetExtent(d.Horz.FirstGridCell);
      const int space = ClientWidth() - d.Horz.FixedBoundary;
      // In a left-to-right grid with a column of 300, an offset of 150 and room for 200, the
      // offset goes back to 100. PixelScroll calls this method again after the change, so the
      // nested call sets both bars and this one can return.
      if (fColOffset > 0 && w - fColOffset < space) {
        // The column got wider room: the offset is pulled back.
        ScrollBarAction(SB_HORZ, SB_THUMBPOSITION, std::max(0, w - space), true);
        return;
      }
      pos = fColOffset;
      if (UseRightToLeftAlignment()) pos = (w - space) - pos;
    } else {
      pos = ScrollPosFor(SB_HORZ, d);
    }
    if (ScrollPos(SB_HORZ) != pos) SetScrollPos(SB_HORZ, pos, true);
  }
  if (!OwnsVertScrollBar() && (HasScrollBar(SB_VERT) || ScrollInfo(SB_VERT).Max > 0)) {
    const int pos = ScrollPosFor(SB_VERT, d);
    if (ScrollPos(SB_VERT) != pos) SetScrollPos(SB_VERT, pos, true);
  }
  if (TStyleManager::IsCustomStyleActive()) InvalidateFrame();
}

// Works out the new pixel offset of the only column, limits it to the part that does not fit, then
// moves the picture and the bar. ADirection is -1 when the bar runs from right to left, which
// reverses the steps and mirrors thumb positions.
void TNVclCustomGrid::PixelScroll(int ACode, int APos, int ADirection, const TGridDrawInfo& ADrawInfo) {
  int value = fColOffset;
  const int w = ADrawInfo.Horz.GetExtent(ADrawInfo.Horz.FirstGridCell);
  const int space = ClientWidth() - ADrawInfo.Horz.FixedBoundary;
  const int lineStep = nx_graphics::TFontEngine::Pinned().TextWidth(Font(), u"0");
  switch (ACode) {
    case SB_LINEUP: value -= lineStep * ADirection; break;
    case SB_LINEDOWN: value += lineStep * ADirection; break;
    case SB_PAGEUP: value -= space * ADirection; break;
    case SB_PAGEDOWN: value += space * ADirection; break;
    case SB_THUMBPOSITION: value = ADirection == 1 ? APos : (w - space) - APos; break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the value stays as it was, so dragging does nothing until the
      // final SB_THUMBPOSITION.
      if (HasOption(goThumbTracking)) value = ADirection == 1 ? APos : (w - space) - APos;
      break;
    case SB_TOP: value = 0; break;
    case SB_BOTTOM: value = w - space; break;
    default: break;
  }
  // A column narrower than the room would give a negative limit: the offset stays at 0.
  value = std::clamp(value, 0, std::max(0, w - space));
  if (value == fColOffset) return;
  const int old = fColOffset;
  fColOffset = value;
  // A growing offset moves the picture left, hence old minus new: from 0 to 40 scrolls by -40.
  ScrollCells(old - value, 0, ADrawInfo);
  InvalidateGridRect(TGridRect(0, 0, 0, fFixedRows));
  PaintNow();
  SyncScrollPositions();
}

void TNVclCustomGrid::ScrollBarAction(int ABar, int ACode, int APos, bool AUseRightToLeft) {
  // Only horizontal steps use the direction; rows are always stepped with 1.
  const int direction = UseRightToLeftAlignment() && AUseRightToLeft ? -1 : 1;
  if (Visible() && CanFocus() && TabStop() && !fDesigning && !Focused()) SetFocus();
  TGridDrawInfo d;
  CalcDrawInfo(d);
  if (ABar == SB_HORZ && fColCount == 1) {
    PixelScroll(ACode, APos, direction, d);
    return;
  }
  const TGridCoord m = MaxTopLeftFor({fColCount - 1, fRowCount - 1}, d);
  TGridCoord n = fTopLeft;
  auto step = [&](int AValue, int AK, bool AHorz) {
    const int minimum = AHorz ? fFixedCols : fFixedRows;
    const int maximum = AHorz ? m.X : m.Y;
    const int topLeft = AHorz ? fTopLeft.X : fTopLeft.Y;
    auto thumb = [&] {
      // The reverse of ScrollPosFor: on a range of 1..21, thumb 32 gives 5 and so cell 6.
      // Mirrored, thumb 95 gives 15, and 21 - 15 is cell 6 again.
      const int offset = RoundedScale(APos, maximum - minimum, kScrollSteps);
      return AHorz && AK != 1 ? maximum - offset : minimum + offset;
    };
    switch (ACode) {
      case SB_LINEUP: return AValue - AK;
      case SB_LINEDOWN: return AValue + AK;
      case SB_PAGEUP: {
        // A page back ends where the present first cell would be the last one to fit. The distance
        // is at least 1, so a cell larger than the view cannot stop paging.
        const TGridCoord back = MaxTopLeftFor(fTopLeft, d);
        return AValue - AK * std::max(1, topLeft - (AHorz ? back.X : back.Y));
      }
      case SB_PAGEDOWN:
        // A page forward makes the last fully visible cell the first: from 5 with 14 fully
        // visible, it goes to 14.
        return AValue + AK * std::max(1, (AHorz ? d.Horz.LastFullVisibleCell : d.Vert.LastFullVisibleCell) - topLeft);
      case SB_THUMBPOSITION: return thumb();
      case SB_THUMBTRACK: return HasOption(goThumbTracking) ? thumb() : AValue;
      case SB_TOP: return minimum;
      case SB_BOTTOM: return maximum;
      default: return AValue;
    }
  };
  // A step that lands in the run of empty cells of the default extent takes, at once, the
  // further steps of its size that pass the run (forward: to the end; back: to the first
  // cell before the run), however many cells the run has.
  auto passEmptyRun = [](const TGridAxisDrawInfo& AAxis, int AValue, int APrevious, int AMaximum) {
    if (!AAxis.NoSizeFrom(AValue) || AValue == APrevious) return AValue;
    if (AValue > APrevious) return std::max(AValue, AMaximum);
    const Int64 back = Int64(APrevious) - AValue;
    // Rounds up to the number of further steps needed to leave the run. If the run starts at 10, a
    // step of 5 from 1000 lands on 995; 198 more steps give 5, while 197 would give 10, still
    // inside.
    const Int64 steps = (Int64(AValue) - (AAxis.DefaultFrom() - 1) + back - 1) / back;
    return static_cast<int>(std::max<Int64>(Int64(AValue) - steps * back, std::numeric_limits<int>::min()));
  };
  if (ABar == SB_HORZ) {
    int previous;
    // The action is repeated while it lands on a column without width. The test against the
    // previous value ends the loop for absolute codes such as SB_TOP or a thumb position, which
    // give the same cell each time.
    do {
      previous = n.X;
      n.X = passEmptyRun(d.Horz, step(n.X, direction, true), previous, m.X);
    } while (n.X > fFixedCols && n.X < m.X && GetColWidths(n.X) <= 0 && n.X != previous);
  } else {
    int previous;
    do {
      previous = n.Y;
      n.Y = passEmptyRun(d.Vert, step(n.Y, 1, false), previous, m.Y);
    } while (n.Y > fFixedRows && n.Y < m.Y && GetRowHeights(n.Y) <= 0 && n.Y != previous);
  }
  // The upper limit is raised to the fixed count where needed, because std::clamp requires the
  // lower bound not to exceed the upper.
  n.X = std::clamp(n.X, fFixedCols, std::max(fFixedCols, m.X));
  n.Y = std::clamp(n.Y, fFixedRows, std::max(fFixedRows, m.Y));
  if (n != fTopLeft) MoveTopLeft(n.X, n.Y);
}

}  // namespace nx_nvcl
