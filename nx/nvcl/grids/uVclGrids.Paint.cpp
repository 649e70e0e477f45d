// The grid base: painting of the margins, lines, cells of the four regions, highlight,
// focus rectangles, row edge strips, the empty area and the focus frame.
//
// A right-to-left grid paints in left-to-right coordinates through a mirroring canvas
// (TMirrorCanvas: the canvas of the window layer has no mapping modes); while it does,
// GridRectToClientRect answers unmirrored rectangles. The line and focus-rectangle
// corrections a mapping mode needs (a pixel more for lines, swapped sides for focus
// rectangles) have no place here: the mirroring canvas maps rectangles exactly.
#include "nx/nvcl/grids/uVclGrids.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <optional>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TPenStyle;

namespace {

// The grid's element colours come from a custom style: the platform's own style has none
// for grids (its answers are the plain look's, the same for every element), so under it the
// services count as disabled and the classic values apply.
bool GridElementColor(TThemedGrid AElement, TElementColor AKind, TColor& AColor) {
  // AColor is written just on success. Callers rely on this: they load a fallback into the
  // variable first, call this, and may ignore the result, so a style without an answer leaves the
  // fallback in place.
  TCustomStyleServices& services = StyleServices();
  if (!services.Enabled() || !TStyleManager::IsCustomStyleActive()) return false;
  TColor c = nx_graphics::clNone;
  if (!services.GetElementColor(services.GetElementDetails(AElement), AKind, c) || c == nx_graphics::clNone)
    return false;
  AColor = c;
  return true;
}

// ADefault is a by-value copy that serves as input and output: GridElementColor replaces it when
// the style has a colour and leaves it alone otherwise.
TColor GridElementColorOr(TThemedGrid AElement, TElementColor AKind, TColor ADefault) {
  GridElementColor(AElement, AKind, ADefault);
  return ADefault;
}

// Both sides are resolved before the comparison, so a system colour and a literal value that show
// the same on screen count as equal.
bool SameRgb(TColor A, TColor B) { return nx_graphics::ColorToRGB(A) == nx_graphics::ColorToRGB(B); }

// The themed look is there when the style services answer the grid's cell colours.
bool ThemedGridAvailable() {
  TColor c;
  return GridElementColor(tgCellNormal, ecFillColor, c);
}

// The rectangle meets the canvas's visible region (not only its bounding box: a paint of
// the uncovered strip and the selection row has a box that covers the whole body).
bool GridRectOnCanvas(TCanvas& ACanvas, const TRect& ARect, const TRect& AClipBounds) {
  // The bounding box is the cheap test and rejects most of a scrolled-out grid; the costlier
  // region tests below run for rectangles that pass it.
  if (nx_graphics::IntersectRect(ARect, AClipBounds).IsEmpty()) return false;
  // A raster canvas shows its region's rectangles: one of them meeting the cell is enough.
  if (const auto* raster = dynamic_cast<const nx_graphics::TRasterCanvas*>(&ACanvas)) {
    for (const TRect& r : raster->ClipRegion().Rects())
      if (!nx_graphics::IntersectRect(ARect, r).IsEmpty()) return true;
    return false;
  }
  // Other canvases do not show their region, so the clip is narrowed to the rectangle for a moment
  // and its bounds are read. SaveClip and RestoreClip must stay paired, or the narrowed clip would
  // cut off all later painting.
  ACanvas.SaveClip();
  ACanvas.IntersectClipRect(ARect);
  const bool visible = !ACanvas.ClipBounds().IsEmpty();
  ACanvas.RestoreClip();
  return visible;
}

}  // namespace

// The four themed getters read the normal cell or normal fixed cell element and fall back to a
// fixed colour or to the grid's own property, so they give a usable colour without a custom style
// too.
TColor TNVclCustomGrid::GetThemedLineColor() {
  return GridElementColorOr(tgCellNormal, ecBorderColor, nx_graphics::clSilver);
}
TColor TNVclCustomGrid::GetThemedColor() { return GridElementColorOr(tgCellNormal, ecFillColor, Color()); }
TColor TNVclCustomGrid::GetThemedFixedLineColor() {
  return GridElementColorOr(tgFixedCellNormal, ecBorderColor, nx_graphics::clBlack);
}
TColor TNVclCustomGrid::GetThemedFixedColor() { return GridElementColorOr(tgFixedCellNormal, ecFillColor, fFixedColor); }

TColor TNVclCustomGrid::GetHighlightColor() {
  switch (fInternalDrawingStyle) {
    case TGridDrawingStyle::gdsThemed:
      return TStyleManager::IsCustomStyleActive() ? StyleServices().GetStyleColor(scGrid) : nx_graphics::clHighlight;
    case TGridDrawingStyle::gdsGradient: return StyleServices().GetSystemColor(nx_graphics::clHighlight);
    default: return nx_graphics::clHighlight;
  }
}

// The grid is the active control while it or its editor has the focus (the editor's focus
// stands for the grid's).
bool TNVclCustomGrid::HasActiveFocus() const { return Focused() || (fInplaceEdit && fInplaceEdit->Focused()); }

// ARect is taken by value, so the inset stays local and the caller's rectangle keeps its size.
// With the inset, 10,20,60,40 becomes 11,21,59,39.
void TNVclCustomGrid::FocusRectangle(TCanvas& ACanvas, TRect ARect) {
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  if (fInternalDrawingStyle == TGridDrawingStyle::gdsThemed && !TStyleManager::IsCustomStyleActive()) {
    ++ARect.Left;
    ++ARect.Top;
    --ARect.Right;
    --ARect.Bottom;
  }
  ACanvas.DrawFocusRect(ARect);
}

void TNVclCustomGrid::Paint(TCanvas& AScreenCanvas) {
  // 1. A right-to-left grid paints through the mirror; 13 undoes it (also on failure).
  std::optional<nx_graphics::TMirrorCanvas> mirror;
  // ClientWidth is the axis of the mirroring: everything up to step 13 computes left-to-right
  // positions and the mirror turns them over.
  if (UseRightToLeftAlignment()) mirror.emplace(AScreenCanvas, ClientWidth());
  // Declared after the mirror and therefore destroyed before it: when an exception leaves Paint,
  // both pointers are null before the mirror they may point to is gone.
  struct TResetCanvas {
    TNVclCustomGrid& Grid;
    ~TResetCanvas() {
      Grid.fPaintCanvas = nullptr;
      Grid.fPaintMirror = nullptr;
    }
  } resetCanvas{*this};
  // DrawStyledCell and DrawCellHighlight get no canvas argument; they draw on fPaintCanvas and
  // return at once when it is null. Both pointers must therefore be set before any cell is
  // painted.
  fPaintMirror = mirror ? &*mirror : nullptr;
  fPaintCanvas = mirror ? static_cast<TCanvas*>(&*mirror) : &AScreenCanvas;
  TCanvas& ACanvas = *fPaintCanvas;

  // fDrawingStyle is what was asked for, fInternalDrawingStyle what can be drawn now.
  // ThemedGridAvailable needs a custom style, so past this block the themed look stands just while
  // one is active; without one a themed grid paints as classic and returns to themed in a later
  // paint once the colours are there.
  if (fInternalDrawingStyle == TGridDrawingStyle::gdsThemed && !ThemedGridAvailable())
    fInternalDrawingStyle = TGridDrawingStyle::gdsClassic;
  else if (fInternalDrawingStyle != fDrawingStyle &&
           (fDrawingStyle != TGridDrawingStyle::gdsThemed || ThemedGridAvailable()))
    fInternalDrawingStyle = fDrawingStyle;

  // 2. The colours of this paint.
  fInternalColor = Color();
  // Each branch of the switch must set all three colours, since they have no initial value;
  // fInternalColor, the body colour, starts from Color() and is replaced just where a style
  // answers.
  TColor lineColor, fixedLineColor, fixedColor;
  const bool clientStyled = TStyleManager::IsCustomStyleActive();
  switch (fInternalDrawingStyle) {
    case TGridDrawingStyle::gdsThemed:
      lineColor = GetThemedLineColor();
      if (clientStyled) fInternalColor = GetThemedColor();
      fixedLineColor = GetThemedFixedLineColor();
      fixedColor = GetThemedFixedColor();
      break;
    case TGridDrawingStyle::gdsGradient:
      lineColor = 0xF0F0F0;
      // Lines in the colour of the body would vanish, so they are shifted in luminance first. The
      // style's answers come after this and win over the shifted value.
      if (SameRgb(lineColor, fInternalColor)) lineColor = ShiftColorLuminance(lineColor, -45);
      GridElementColor(tgGradientCellNormal, ecBorderColor, lineColor);
      GridElementColor(tgGradientCellNormal, ecFillColor, fInternalColor);
      fixedLineColor = ShiftColorLuminance(0xF0F0F0, -45);
      GridElementColor(tgGradientFixedCellNormal, ecBorderColor, fixedLineColor);
      fixedColor = Color();
      GridElementColor(tgGradientFixedCellNormal, ecFillColor, fixedColor);
      break;
    default:
      lineColor = nx_graphics::clSilver;
      if (SameRgb(lineColor, fInternalColor)) lineColor = ShiftColorLuminance(lineColor, -45);
      GridElementColor(tgClassicCellNormal, ecBorderColor, lineColor);
      GridElementColor(tgClassicCellNormal, ecFillColor, fInternalColor);
      fixedLineColor = nx_graphics::clBlack;
      GridElementColor(tgClassicFixedCellNormal, ecBorderColor, fixedLineColor);
      fixedColor = fFixedColor;
      GridElementColor(tgClassicFixedCellNormal, ecFillColor, fixedColor);
      break;
  }
  // This comes after the switch on purpose: it needs the final body colour, and on a silver body
  // it overrides whatever line colour was chosen above, a style's border colour included.
  if (SameRgb(fInternalColor, nx_graphics::clSilver)) lineColor = nx_graphics::clGray;

  // 3. Margins.
  TGridDrawInfo d;
  CalcDrawInfo(d);
  const int he = GetHorzEdgeWidth();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = fInternalColor;
  // The four fills cover the margin left of the fixed rows, the part right of the grid's extent
  // beside them, the strip above the first row and the area below the extent. The side margins of
  // the scrolling rows are left to PaintRowEdges.
  ACanvas.FillRect(TRect{0, 0, d.Horz.GridBegin, d.Vert.FixedBoundary});
  ACanvas.FillRect(TRect{d.Horz.GridExtent, 0, ClientWidth(), d.Vert.FixedBoundary});
  ACanvas.FillRect(TRect{0, 0, ClientWidth(), d.Vert.GridBegin});
  ACanvas.FillRect(TRect{0, d.Vert.GridExtent, ClientWidth(), ClientHeight()});

  // 4. Lines.
  if (d.Horz.EffectiveLineWidth > 0 || d.Vert.EffectiveLineWidth > 0)
    PaintLines(ACanvas, d, lineColor, fixedLineColor, fixedColor);

  // 5. Selection and the frame edges of fixed cells.
  const TGridRect selection = Selection();
  // Two flag sets, because the raised edge of a fixed cell is drawn in two calls: right and
  // bottom, then left and top. With both fixed line options off the sets are zero and PaintCells
  // draws no edge.
  unsigned frame1 = 0, frame2 = 0;
  if (HasOption(goFixedVertLine)) {
    frame1 |= nx_graphics::BF_RIGHT;
    frame2 |= nx_graphics::BF_LEFT;
  }
  if (HasOption(goFixedHorzLine)) {
    frame1 |= nx_graphics::BF_BOTTOM;
    frame2 |= nx_graphics::BF_TOP;
  }

  // 6. The four regions.
  PaintCells(ACanvas, d, 0, 0, d.Horz.GridBegin, d.Vert.GridBegin, d.Horz.FixedBoundary, d.Vert.FixedBoundary,
             fixedColor, gdFixed, selection, frame1, frame2);
  // The scrolling columns start fColOffset pixels before the fixed boundary: with a boundary of 50
  // and an offset of 12 the first one starts at 38. The body call below must use the same start,
  // or headers and cells would not line up.
  PaintCells(ACanvas, d, fTopLeft.X, 0, d.Horz.FixedBoundary - fColOffset, d.Vert.GridBegin, d.Horz.GridBoundary,
             d.Vert.FixedBoundary, fixedColor, gdFixed, selection, frame1, frame2);
  PaintCells(ACanvas, d, 0, fTopLeft.Y, d.Horz.GridBegin, d.Vert.FixedBoundary, d.Horz.FixedBoundary,
             d.Vert.GridBoundary, fixedColor, gdFixed, selection, frame1, frame2);
  PaintCells(ACanvas, d, fTopLeft.X, fTopLeft.Y, d.Horz.FixedBoundary - fColOffset, d.Vert.FixedBoundary,
             d.Horz.GridBoundary, d.Vert.GridBoundary, fInternalColor, 0, selection, frame1, frame2);

  // 7. Row edge strips.
  PaintRowEdges(ACanvas, d);

  // 8. Row-select focus.
  if (!fDesigning && HasOption(goRowSelect) && fDefaultDrawing && Focused() && ShowRowSelectFocus()) {
    // PaintCells draws no focus rectangle for single cells under goRowSelect; this one around the
    // whole selection takes their place.
    const TRect r = GridRectToClientRect(selection, false);
    if (!r.IsEmpty()) FocusRectangle(ACanvas, r);
  }

  // 9. The body colour back to the grid colour when the client is not styled.
  if (!clientStyled) fInternalColor = Color();

  // 10, 11. The area right of and below the cells.
  const TColor emptyColor =
      fInternalDrawingStyle == TGridDrawingStyle::gdsThemed ? GetThemedColor() : GetInternalColor();
  // The fills run after the cells and edge strips, so they must start where those end. If the
  // columns reach the grid's extent there is nothing to fill.
  if (d.Horz.GridBoundary < d.Horz.GridExtent) {
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Brush.Color = emptyColor;
    // Shifted right by the edge width to spare the strips PaintRowEdges has just drawn: with a
    // boundary of 300, an edge of 8 and an extent of 500, the strips take 300 to 308 and this fill
    // 308 to 508.
    ACanvas.FillRect(TRect{d.Horz.GridBoundary + he, 0, d.Horz.GridExtent + he, ClientHeight()});
    ACanvas.FillRect(TRect{0, 0, d.Horz.GridBegin, d.Vert.FixedBoundary});
    // Fixed rows have no edge strips, so beside them the fill starts right at the boundary,
    // without the shift.
    ACanvas.FillRect(TRect{d.Horz.GridBoundary, 0, ClientWidth(), d.Vert.FixedBoundary});
  }
  if (d.Vert.GridBoundary < d.Vert.GridExtent) {
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Brush.Color = emptyColor;
    ACanvas.FillRect(TRect{0, d.Vert.GridBoundary, ClientWidth(), ClientHeight()});
  }

  // 12. The frame around the focused rows.
  if (HasFocusFrame()) DrawFocusFrame(ACanvas, d);

  // 13. The mirror undone: the feedback of a drag is placed in screen coordinates.
  fPaintMirror = nullptr;
  fPaintCanvas = &AScreenCanvas;
  mirror.reset();

  // The sizing line or move marker of a mouse drag under way.
  if (fGridState != TGridState::gsNormal && fGridState != TGridState::gsSelecting)
    PaintFeedback(AScreenCanvas, d);
}

// Fills the gaps between cells, region by region. A set of lines whose option is off is still
// painted, in the region's background colour, because PaintCells leaves the gaps untouched and old
// pixels would stay there.
void TNVclCustomGrid::PaintLines(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo, TColor ALineColor,
                                 TColor AFixedLineColor, TColor AFixedColor) {
  const TGridAxisDrawInfo& h = ADrawInfo.Horz;
  const TGridAxisDrawInfo& v = ADrawInfo.Vert;
  // An upper bound for the lines of one set, taken from the axis with more cells. With last
  // visible cell 20, first cell 5 and 1 fixed it is 20 - 5 + 1 + 3 = 19; the reserve holds two
  // points for each line.
  const int segmentLimit =
      std::max(h.LastFullVisibleCell - fTopLeft.X + fFixedCols, v.LastFullVisibleCell - fTopLeft.Y + fFixedRows) + 3;
  std::vector<TPoint> points;
  points.reserve(static_cast<size_t>(segmentLimit) * 2);
  const bool vertical = ShowVerticalLines();

  // One set of lines along an axis: AMajor 0 vertical lines (x positions), 1 horizontal.
  auto lineSet = [&](const int (&ABounds)[4], int AMajor, int AFirstCell, TColor AColor) {
    const TGridAxisDrawInfo& axis = AMajor == 0 ? h : v;
    if (axis.EffectiveLineWidth == 0) return;
    const int width = axis.EffectiveLineWidth;
    const int minor = 1 - AMajor;
    // The first line lies behind the first cell, not before it. From bound 0 with extent 64 and
    // line width 3, pos is 0 + 1 + 64 = 65; the band then starts 1 before it and fills 64 to 67,
    // exactly the gap.
    int pos = ABounds[AMajor] + axis.EffectiveLineWidth / 2 + axis.GetExtent(AFirstCell);
    // One line width past the region's end is allowed, so that the line behind the last cell is
    // still drawn.
    const int stop = ABounds[2 + AMajor] + axis.EffectiveLineWidth;
    const int spanFrom = ABounds[minor], spanTo = ABounds[2 + minor];
    int cell = AFirstCell;
    // The vector is shared by all sets to reuse its memory, so each set must begin by emptying it.
    points.clear();
    int used = 0;
    while (true) {
      // A line of the pen width is drawn as a filled band of that width around pos: pos lies
      // width / 2 into the gap, so the band starts width / 2 before it and fills the gap.
      if (AMajor == 0) {
        points.push_back({pos, spanFrom});
        points.push_back({pos, spanTo});
      } else {
        points.push_back({spanFrom, pos});
        points.push_back({spanTo, pos});
      }
      used += 4;
      int step;
      // Cells that do not advance the position are passed over, so no line is drawn twice at one
      // place. An extent of -1 with a line width of 1 gives step 0, and the search goes on to the
      // next cell.
      do {
        ++cell;
        step = axis.GetExtent(cell) + axis.EffectiveLineWidth;
        // No cell of the default extent moves the line: none of them gets one.
        if (step <= 0 && axis.StandsFrom(cell)) cell = std::max(cell, axis.LastFullVisibleCell + 1);
      } while (step <= 0 && cell <= axis.LastFullVisibleCell);
      pos += step;
      // Each line adds 4 to used, so the last test ends the set after segmentLimit lines even if
      // the positions have not reached the stop.
      if (pos > stop || cell > axis.LastFullVisibleCell || used >= 4 * segmentLimit) break;
    }
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Brush.Color = AColor;
    const int before = width / 2;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
      const TPoint a = points[i], b = points[i + 1];
      if (AMajor == 0)
        ACanvas.FillRect(TRect{a.X - before, a.Y, a.X - before + width, b.Y});
      else
        ACanvas.FillRect(TRect{a.X, a.Y - before, b.X, a.Y - before + width});
    }
  };

  // Bounds holds left, top, right, bottom. In lineSet, index AMajor and 2 + AMajor are therefore
  // start and end along the axis, while minor and 2 + minor give the span of each line; another
  // order here would break that indexing.
  struct TGroup {
    int Bounds[4];
    bool HorzOn, VertOn;
    int FirstCol, FirstRow;
    TColor On, Off;
  };
  const TGroup groups[4] = {
      {{h.GridBegin, v.GridBegin, h.FixedBoundary, v.FixedBoundary},
       HasOption(goFixedHorzLine), HasOption(goFixedVertLine), 0, 0, AFixedLineColor, AFixedColor},
      {{h.FixedBoundary, v.GridBegin, h.GridBoundary, v.FixedBoundary},
       HasOption(goFixedHorzLine), HasOption(goFixedVertLine), fTopLeft.X, 0, ALineColor, fInternalColor},
      {{h.FixedBoundary, v.FixedBoundary, h.GridBoundary, v.GridBoundary},
       HasOption(goHorzLine), HasOption(goVertLine) && vertical, fTopLeft.X, fTopLeft.Y, ALineColor, fInternalColor},
      {{h.GridBegin, v.FixedBoundary, h.FixedBoundary, v.GridBoundary},
       HasOption(goFixedHorzLine), HasOption(goFixedVertLine), 0, fTopLeft.Y, AFixedLineColor, AFixedColor}};
  for (const TGroup& g : groups) {
    // A region without width or height, as with no fixed cells on an axis, gets no lines; lineSet
    // itself would draw at least one.
    if (g.Bounds[2] - g.Bounds[0] <= 0 || g.Bounds[3] - g.Bounds[1] <= 0) continue;
    // With ShowVerticalLines off the column gaps are not painted at all, not even in the
    // background colour.
    auto verticals = [&] {
      if (vertical) lineSet(g.Bounds, 0, g.FirstCol, g.VertOn ? g.On : g.Off);
    };
    auto horizontals = [&] { lineSet(g.Bounds, 1, g.FirstRow, g.HorzOn ? g.On : g.Off); };
    // The set painted last lies on top at the crossings. Horizontals that are switched off are
    // background bands and must go first, or they would cut the vertical lines into pieces;
    // visible horizontals go last for the same reason.
    if (g.HorzOn) {
      verticals();
      horizontals();
    } else {
      horizontals();
      verticals();
    }
  }
}

// Walks the rows and columns of one region from the given start and keeps the running pixel
// position. Per cell the order is background or highlight, content through DrawCell, raised edge,
// focus rectangle; a later step paints over an earlier one.
void TNVclCustomGrid::PaintCells(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo, int ACol, int ARow, int AStartX,
                                 int AStartY, int AStopX, int AStopY, TColor AColor,
                                 TGridDrawState AIncludeDrawState, const TGridRect& ASelection, unsigned AFrameFlags1,
                                 unsigned AFrameFlags2) {
  const TRect clip = ACanvas.ClipBounds();
  const bool activeFocus = HasActiveFocus();
  // The bounds are inclusive on both ends, as with the selection test below.
  auto inHot = [&](int c, int r) {
    const TGridRect& hr = fHotTrackCell.Rect;
    return c >= hr.Left && c <= hr.Right && r >= hr.Top && r <= hr.Bottom;
  };
  int top = AStartY;
  for (int row = ARow; top < AStopY && row < fRowCount; ++row) {
    // Rows and columns without a size show nothing, however many follow.
    if (ADrawInfo.Vert.NoSizeFrom(row)) break;
    // The sum is formed in 64 bits, so adding a huge extent to a large position cannot overflow
    // before GridPixelSum turns it into a pixel value.
    const int bottom = GridPixelSum(Int64(top) + ADrawInfo.Vert.GetExtent(row));
    int left = AStartX;
    for (int col = ACol; left < AStopX && col < fColCount; ++col) {
      if (ADrawInfo.Horz.NoSizeFrom(col)) break;
      const int width = ADrawInfo.Horz.GetExtent(col);
      // Such a column takes no room, not even its line: left stays where it is. This agrees with
      // PaintLines, where -1 and a line width of 1 add up to no step.
      if (width == -1) continue;
      const int right = GridPixelSum(Int64(left) + width);
      TRect where{left, top, right, bottom};
      // A cell outside the clip is not drawn, but left still moves past it further down, so the
      // following cells keep their places.
      if (right > left && GridRectOnCanvas(ACanvas, where, clip)) {
        TGridDrawState state = AIncludeDrawState;
        if (HasOption(goFixedHotTrack) && inHot(col, row)) state |= gdHotTrack;
        if (fHotTrackCell.Pressed && inHot(col, row)) state |= gdPressed;
        const bool focused = activeFocus && col == fCurrent.X && row == fCurrent.Y;
        if (focused) state |= gdFocused;
        if (col >= ASelection.Left && col <= ASelection.Right && row >= ASelection.Top && row <= ASelection.Bottom)
          state |= gdSelected;
        // The caret needs screen coordinates, while left and right are unmirrored here. In a
        // mirrored grid 400 wide, a cell ending at 120 has its screen left edge at 280. With the
        // focus in the inplace editor the caret is not touched.
        if (focused && Application().FocusedControl() == this)
          Application().SetCaretPos(CanvasMirrored() ? ClientWidth() - right : left, top);
        // The inplace editor shows this cell's content, so neither background nor text is painted
        // for it.
        const bool editorCovers = (state & gdFocused) && HasOption(goEditing) && fEditorMode && !fDesigning;
        if (!editorCovers) {
          // Set anew for each cell, because the drawing below changes the font colour and the next
          // cell would inherit it.
          ACanvas.Font = Font();
          if (fDefaultDrawing || fDesigning) {
            // The focused cell of a selection keeps the normal look, unless goDrawFocusSelected or
            // goRowSelect asks for the highlight there too. Other selected cells are highlighted
            // in any case.
            if ((state & gdSelected) &&
                (!(state & gdFocused) || HasOption(goDrawFocusSelected) || HasOption(goRowSelect)))
              DrawCellHighlight(where, state, col, row);
            else
              DrawStyledCell(where, AColor, state, col, row, sstNxNone);
          }
          // A pressed cell's content moves one pixel right and down. The move is made on a copy,
          // since where is still needed unmoved for the edge and the focus rectangle.
          TRect cellRect = where;
          if (state & gdPressed) {
            ++cellRect.Left;
            ++cellRect.Top;
          }
          DrawCell(col, row, cellRect, state);
          if (fDefaultDrawing && (state & gdFixed) && (AFrameFlags1 | AFrameFlags2) &&
              fInternalDrawingStyle == TGridDrawingStyle::gdsClassic && !(state & gdPressed)) {
            TRect frame = where;
            // Without a fixed line on one axis the frame grows over that gap, so the edges of
            // neighbouring cells join. With horizontal lines alone, a cell from 0 to 64 and a line
            // width of 1, the frame ends at 65.
            if (!(AFrameFlags1 & nx_graphics::BF_RIGHT))
              frame.Right += ADrawInfo.Horz.EffectiveLineWidth;
            else if (!(AFrameFlags1 & nx_graphics::BF_BOTTOM))
              frame.Bottom += ADrawInfo.Vert.EffectiveLineWidth;
            if (!TStyleManager::IsCustomStyleActive()) {
              TRect edge = frame;
              ACanvas.DrawEdge(edge, nx_graphics::BDR_RAISEDINNER, AFrameFlags1);
              // The rectangle is restored before the second call, so both pairs of edges are laid
              // out from the same frame whatever the first call did to it.
              edge = frame;
              ACanvas.DrawEdge(edge, nx_graphics::BDR_RAISEDINNER, AFrameFlags2);
            }
          }
          if (fDefaultDrawing && !fDesigning && (state & gdFocused) &&
              !(TStyleManager::IsCustomStyleActive() && HasOption(goDrawFocusSelected)) &&
              !(HasOption(goEditing) && HasOption(goAlwaysShowEditor)) && !HasOption(goRowSelect))
            FocusRectangle(ACanvas, where);
        }
      }
      left = GridPixelSum(Int64(right) + ADrawInfo.Horz.EffectiveLineWidth);
    }
    top = GridPixelSum(Int64(bottom) + ADrawInfo.Vert.EffectiveLineWidth);
  }
}

void TNVclCustomGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  DrawCellExt(ACol, ARow, ARect, AState, true);
}

// Paints the background and sets the font colour that the following DrawCell finds on the canvas.
// There are three ways through: themed fixed cells, gradient fixed cells, and a plain fill for
// everything else.
void TNVclCustomGrid::DrawStyledCell(const TRect& ARect, TColor AColor, TGridDrawState AState, int ACol, int ARow,
                                     TNxSortState ASortState) {
  TCanvas* canvas = fPaintCanvas;
  if (!canvas) return;
  TCanvas& c = *canvas;
  const bool custom = TStyleManager::IsCustomStyleActive();
  const bool hot = AState & gdHotTrack, pressed = AState & gdPressed;
  TCustomStyleServices& services = StyleServices();
  if (fInternalDrawingStyle == TGridDrawingStyle::gdsThemed && (AState & gdFixed)) {
    TRect r = ARect;
    if (!custom) {
      --r.Top;
      ++r.Bottom;
    }
    TRect clip = r;
    // The clip does not reach left of the client area, and its right side is one pixel wider than
    // the cell.
    clip.Left = std::max(clip.Left, 0);
    ++clip.Right;
    // Row 0 alone gets the header element; fixed cells in other rows get a plain fill.
    if (ARow == 0) {
      if (custom) {
        ++r.Bottom;
        ++clip.Bottom;
      }
      TThemedHeader element = thHeaderItemNormal;
      // The sort state goes before the mouse state: a sorted column looks pressed even while it is
      // hot.
      if (ASortState & (sstNxUp | sstNxDown))
        element = thHeaderItemPressed;
      else if (pressed)
        element = thHeaderItemPressed;
      else if (hot)
        element = thHeaderItemHot;
      const TThemedElementDetails details = services.GetElementDetails(element);
      c.SaveClip();
      c.IntersectClipRect(clip);
      services.DrawElement(c, details, r, &clip);
      c.RestoreClip();
      TColor text;
      if (services.GetElementColor(details, ecTextColor, text) && text != nx_graphics::clNone) c.Font.Color = text;
    } else {
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = AColor;
      // The first column's fill spans all fixed columns: widths of 30 and 20 give a right side of
      // Left + 50. The columns after it are drawn later and lie on top.
      if (ACol == 0) {
        int sum = 0;
        for (int i = 0; i < fFixedCols; ++i) sum = GridPixelSum(Int64(sum) + GridPixelBound(GetColWidths(i)));
        r.Right = r.Left + sum;
      }
      c.FillRect(r);
    }
    c.Brush.Style = TBrushStyle::bsClear;
    return;
  }
  if (fInternalDrawingStyle == TGridDrawingStyle::gdsGradient && (AState & gdFixed)) {
    TRect r = ARect;
    // Without a fixed line the gradient runs one pixel further, into the gap on that side.
    if (!HasOption(goFixedVertLine)) ++r.Right;
    if (!HasOption(goFixedHorzLine)) ++r.Bottom;
    TColor start = fGradientStartColor, end = fGradientEndColor;
    // Pressed goes before hot: the gradient is turned upside down instead of being shifted in
    // luminance.
    if (pressed)
      std::swap(start, end);
    else if (hot) {
      start = ShiftColorLuminance(start, 19);
      end = ShiftColorLuminance(end, 19);
    }
    if (services.Enabled()) {
      const TThemedGrid element = pressed ? tgGradientFixedCellPressed
                                  : hot   ? tgGradientFixedCellHot
                                          : tgGradientFixedCellNormal;
      // A style's gradient colours replace the swapped or shifted ones, so pressed and hot must
      // differ through the element asked for.
      GridElementColor(element, ecGradientColor1, start);
      GridElementColor(element, ecGradientColor2, end);
      TColor text;
      if (GridElementColor(element, ecTextColor, text)) c.Font.Color = text;
    }
    c.GradientFill(r, nx_graphics::ColorToRGB(start), nx_graphics::ColorToRGB(end),
                   nx_graphics::TGradientDirection::gdVertical);
    c.Brush.Style = TBrushStyle::bsClear;
    return;
  }
  TColor color = AColor;
  bool haveElement = false;
  TThemedGrid element = tgClassicCellNormal;
  if (services.Enabled()) {
    haveElement = true;
    // PaintCells sends a selected cell here just when it is focused and both goDrawFocusSelected
    // and goRowSelect are off, so it takes the normal element.
    const bool selectedLook = (AState & gdSelected) && HasOption(goDrawFocusSelected);
    switch (fInternalDrawingStyle) {
      case TGridDrawingStyle::gdsClassic:
        if (AState & gdFixed)
          element = pressed ? tgClassicFixedCellPressed : hot ? tgClassicFixedCellHot : tgClassicFixedCellNormal;
        else
          element = selectedLook ? tgClassicCellSelected : tgClassicCellNormal;
        break;
      case TGridDrawingStyle::gdsThemed: element = selectedLook ? tgCellSelected : tgCellNormal; break;
      default: element = selectedLook ? tgGradientCellSelected : tgGradientCellNormal; break;
    }
    if (custom) GridElementColor(element, ecFillColor, color);
  }
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = color;
  c.FillRect(ARect);
  if (pressed && !custom) {
    // The right and bottom sides move in by one pixel, and the two calls draw from separate copies
    // of this rectangle.
    TRect r = ARect;
    --r.Right;
    --r.Bottom;
    TRect edge = r;
    c.DrawEdge(edge, nx_graphics::BDR_SUNKENINNER, nx_graphics::BF_LEFT | nx_graphics::BF_TOP);
    edge = r;
    c.DrawEdge(edge, nx_graphics::BDR_SUNKENINNER, nx_graphics::BF_RIGHT | nx_graphics::BF_BOTTOM);
    c.Brush.Style = TBrushStyle::bsClear;
  }
  TColor text;
  if (haveElement && custom && GridElementColor(element, ecTextColor, text)) c.Font.Color = text;
}

// Fills a selected cell according to the drawing style and sets the text colour for DrawCell. ACol
// matters because in row selection the first, middle and last columns form one continuous bar.
void TNVclCustomGrid::DrawCellHighlight(const TRect& ARect, TGridDrawState AState, int ACol, int ARow) {
  (void)ARow;
  TCanvas* canvas = fPaintCanvas;
  if (!canvas) return;
  TCanvas& c = *canvas;
  TCustomStyleServices& services = StyleServices();
  const bool custom = TStyleManager::IsCustomStyleActive();
  const bool rowSelecting = HasOption(goRowSelect) || (AState & gdRowSelected);
  TThemedGrid element = fInternalDrawingStyle == TGridDrawingStyle::gdsClassic  ? tgClassicCellSelected
                        : fInternalDrawingStyle == TGridDrawingStyle::gdsThemed ? tgCellSelected
                                                                                : tgGradientCellSelected;
  TRect drawRect = ARect;
  if (services.Enabled() && rowSelecting) {
    // The row-selected elements of a style are reached as base, base + 1 and base + 2 for left,
    // middle and right, so they must stay adjacent and in this order in the enumeration.
    const int base = fInternalDrawingStyle == TGridDrawingStyle::gdsClassic  ? tgClassicCellRowSelectedLeft
                     : fInternalDrawingStyle == TGridDrawingStyle::gdsThemed ? tgCellRowSelectedLeft
                                                                             : tgGradientCellRowSelectedLeft;
    // With 1 fixed column of 6, column 1 is the left piece, 2 to 4 are middle pieces and 5 is the
    // right one. A single body column matches the left test first; fixed columns keep the
    // single-cell element.
    if (ACol >= fFixedCols + 1 && ACol <= fColCount - 2) {
      element = static_cast<TThemedGrid>(base + 1);
      // The element is drawn 4 pixels wider on the sides that join a neighbour, while ARect is
      // passed along as the limit.
      drawRect.Left -= 4;
      drawRect.Right += 4;
    } else if (ACol == fFixedCols) {
      element = static_cast<TThemedGrid>(base);
      drawRect.Right += 4;
    } else if (ACol == fColCount - 1) {
      element = static_cast<TThemedGrid>(base + 2);
      drawRect.Left -= 4;
    }
  }
  TColor textColor = nx_graphics::clHighlightText;
  switch (fInternalDrawingStyle) {
    case TGridDrawingStyle::gdsThemed: {
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = custom ? services.GetStyleColor(scGrid) : GetHighlightColor();
      c.FillRect(ARect);
      if (!custom) {
        const TThemedElementDetails details = services.GetElementDetails(element);
        services.DrawElement(c, details, drawRect, &ARect);
        TColor t;
        if (services.GetElementColor(details, ecTextColor, t) && t != nx_graphics::clNone) textColor = t;
      } else {
        TColor t;
        if (GridElementColor(element, ecTextColor, t)) textColor = t;
      }
      break;
    }
    case TGridDrawingStyle::gdsGradient: {
      const TColor highlight = services.GetSystemColor(nx_graphics::clHighlight);
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = highlight;
      // The frame goes first, and the gradient then covers all of it but the borders that should
      // remain.
      c.FrameRect(ARect);
      TRect r = ARect;
      if (!rowSelecting) {
        ++r.Left;
        ++r.Top;
        --r.Right;
        --r.Bottom;
      } else {
        // In a selected row the gradient covers the side borders between cells: a middle cell
        // 100,0,160,20 is filled from 100,1 to 160,19. The left border stays in the first body
        // column and the right one in the last.
        ++r.Top;
        --r.Bottom;
        if (ACol == fFixedCols) ++r.Left;
        if (ACol == fColCount - 1) --r.Right;
      }
      TColor start = ShiftColorLuminance(highlight, 45), end = ShiftColorLuminance(highlight, 10);
      GridElementColor(element, ecGradientColor1, start);
      GridElementColor(element, ecGradientColor2, end);
      c.GradientFill(r, nx_graphics::ColorToRGB(start), nx_graphics::ColorToRGB(end),
                     nx_graphics::TGradientDirection::gdVertical);
      GridElementColor(element, ecTextColor, textColor);
      break;
    }
    default: {
      TColor back = nx_graphics::clHighlight, text = nx_graphics::clHighlightText;
      GridElementColor(element, ecFillColor, back);
      GridElementColor(element, ecTextColor, text);
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = back;
      c.Font.Color = text;
      c.FillRect(ARect);
      // The classic look leaves with a solid brush in the highlight colour, while the other two
      // end with a clear brush, so text drawn over their gradient or element does not fill its
      // background.
      return;
    }
  }
  c.Font.Color = textColor;
  c.Brush.Style = TBrushStyle::bsClear;
}

// Draws one strip per row on both sides of the columns, following the same row positions as
// PaintCells. It starts below the fixed rows, so these have no strips, and does nothing when the
// edge width is zero.
void TNVclCustomGrid::PaintRowEdges(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo) {
  const int he = GetHorzEdgeWidth();
  if (he <= 0) return;
  const TRect clip = ACanvas.ClipBounds();
  int y = ADrawInfo.Vert.FixedBoundary;
  for (int row = fTopLeft.Y; y < ADrawInfo.Vert.GridBoundary && row < fRowCount; ++row) {
    if (ADrawInfo.Vert.NoSizeFrom(row)) break;
    const int bottom = GridPixelSum(Int64(y) + ADrawInfo.Vert.GetExtent(row));
    const TRect left{0, y, he, bottom};
    const TRect right{ADrawInfo.Horz.GridBoundary, y, ADrawInfo.Horz.GridBoundary + he, bottom};
    if (!left.IsEmpty() && GridRectOnCanvas(ACanvas, left, clip))
      DrawRowEdge(left, row, true, ADrawInfo.Vert.EffectiveLineWidth);
    if (!right.IsEmpty() && GridRectOnCanvas(ACanvas, right, clip))
      DrawRowEdge(right, row, false, ADrawInfo.Vert.EffectiveLineWidth);
    // The gap of the horizontal line is not part of the strip's rectangle; DrawRowEdge gets the
    // line width separately.
    y = GridPixelSum(Int64(bottom) + ADrawInfo.Vert.EffectiveLineWidth);
  }
}

// Uses the rows of the selection for top and bottom and takes left and right from the grid's
// layout, so the frame encloses whole rows whichever columns are selected.
void TNVclCustomGrid::DrawFocusFrame(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo) {
  TGridRect range = Selection();
  if (!HasOption(goRowSelect)) {
    range.Left = 0;
    range.Right = fColCount - 1;
  }
  TRect r = GridRectToClientRect(range, false);
  if (r.IsEmpty()) return;
  // The frame takes in the line above and the line below the rows: rows from 40 to 60 with a line
  // width of 1 give 39 to 61.
  r.Top -= ADrawInfo.Vert.EffectiveLineWidth;
  r.Bottom += ADrawInfo.Vert.EffectiveLineWidth;
  r.Left = 0;
  // The right margin is taken to be as wide as the left one: with GridBegin 8 and a boundary of
  // 300 the frame ends at 308.
  r.Right = ADrawInfo.Horz.GridBoundary + ADrawInfo.Horz.GridBegin;
  // The cells are already painted, so the interior must stay clear; a solid brush would cover
  // them.
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.Pen.Style = TPenStyle::psSolid;
  ACanvas.Pen.Width = 1;
  ACanvas.Pen.Color = GetFocusFrameColor();
  ACanvas.RoundRect(r, 2, 2);
}

void TNVclCustomGrid::PaintNonClient(TCanvas& ACanvas) {
  // The inherited painting goes first, so that whatever AfterEraseBackground draws is not painted
  // over by it.
  TScrollingWinControl::PaintNonClient(ACanvas);
  AfterEraseBackground();
}

}  // namespace nx_nvcl
