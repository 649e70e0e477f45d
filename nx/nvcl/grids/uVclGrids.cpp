// The grid base: model, geometry, size changes and the streamed extents.
#include "nx/nvcl/grids/uVclGrids.h"

#include "platform/classes/TypInfo.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nx_nvcl {

using namespace nx_widgets;

// Keeps the state of a grid control (counts, fixed cells, extents, current cell, anchor, top-left)
// and turns it into pixel rectangles and back. Extent tables come into being with the first
// individual setting; until then one default stands for the whole axis. Geometry queries build a
// fresh TGridDrawInfo from the current fields, so the fields have to be right before a position is
// asked for. Count setters run through ResizeGrid and ApplyResize, which refit tables, current
// cell, anchor and top-left before SizeChanged is told. Changed widths, heights or line width also
// sync the scroll ranges and the editor.
const char16_t* const SGridIndexOutOfRange = u"Grid index out of range";
const char16_t* const SFixedColTooBig = u"Fixed column count must be less than column count";
const char16_t* const SFixedRowTooBig = u"Fixed row count must be less than row count";
const char16_t* const STooManyDeleted = u"Too many rows or columns deleted";
const char16_t* const SGridTooLarge = u"Grid too large for operation";
const char16_t* const SCannotInsertDeleteGridRows = u"Cannot insert or delete rows from grid";

String TGridRect::ToString() const { return Format(u"(%d, %d)(%d, %d)", {Left, Top, Right, Bottom}); }

// ---- extents arrays

void ModifyExtents(TGridExtents& AExtents, int AIndex, int AAmount, int ADefault) {
  if (AAmount == 0) return;
  // Slot 0 of a table holds the number of entries and the values start at slot 1, so a table for 5
  // columns has 6 elements. An empty vector means that there is no table and counts as size 0.
  const Int64 oldSize = AExtents.empty() ? 0 : AExtents[0];
  if (AIndex < 0 || AIndex > oldSize) throw EInvalidGridOperation(SGridIndexOutOfRange);
  // Summed in Int64, so that a large amount reaches the range checks below instead of overflowing.
  const Int64 newSize = oldSize + AAmount;
  if (newSize < 0) throw EInvalidGridOperation(STooManyDeleted);
  if (newSize >= MaxGridExtents) throw EInvalidGridOperation(SGridTooLarge);
  // A table cut to nothing becomes an empty vector again, not a vector holding a lone 0, so the
  // empty() tests elsewhere keep meaning that the default applies.
  if (newSize == 0) {
    AExtents.clear();
    AExtents.shrink_to_fit();
    return;
  }
  AExtents.resize(static_cast<size_t>(newSize) + 1);
  for (Int64 i = AIndex + 1; i <= newSize; ++i) AExtents[static_cast<size_t>(i)] = ADefault;
  AExtents[0] = static_cast<int>(newSize);
}

// Grows or cuts at the end: with the old size as index, the entries that stay are left alone. From
// 3 entries to 5, slots 4 and 5 take the default and slot 0 becomes 5. From 5 to 3, the fill loop
// would start at slot 6 and writes nothing.
void UpdateExtents(TGridExtents& AExtents, int ANewSize, int ADefault) {
  const int oldSize = AExtents.empty() ? 0 : AExtents[0];
  ModifyExtents(AExtents, oldSize, ANewSize - oldSize, ADefault);
}

// Both ends must lie in 0..ACount-1. The move methods call this before they change anything,
// because MoveExtent ignores a bad index silently and the current cell would otherwise be shifted
// out of the matrix.
void CheckMoveIndices(int AFromIndex, int AToIndex, int ACount) {
  if (AFromIndex < 0 || AToIndex < 0 || AFromIndex >= ACount || AToIndex >= ACount)
    throw EInvalidGridOperation(SGridIndexOutOfRange);
}

void MoveExtent(TGridExtents& AExtents, int AFromIndex, int AToIndex) {
  if (AExtents.empty() || AFromIndex == AToIndex) return;
  const int n = AExtents[0];
  // Guarded: entries outside the array are defaults and have nothing to move.
  if (AFromIndex < 0 || AToIndex < 0 || AFromIndex >= n || AToIndex >= n) return;
  const int value = AExtents[static_cast<size_t>(AFromIndex) + 1];
  // The ranges overlap, so entries sliding down are copied forward and entries sliding up are
  // copied backward; the other direction would overwrite values not yet read. With values a b c d
  // e, moving index 1 to 3 gives a c d b e, and moving 3 to 1 gives a d b c e.
  if (AFromIndex < AToIndex)
    std::move(AExtents.begin() + AFromIndex + 2, AExtents.begin() + AToIndex + 2, AExtents.begin() + AFromIndex + 1);
  else
    std::move_backward(AExtents.begin() + AToIndex + 1, AExtents.begin() + AFromIndex + 1,
                       AExtents.begin() + AFromIndex + 2);
  AExtents[static_cast<size_t>(AToIndex) + 1] = value;
}

bool CompareExtents(const TGridExtents& A, const TGridExtents& B) {
  if (A.empty() && B.empty()) return true;
  if (!A.empty() && A[0] < 0) return true;
  return A == B;
}

// ---- the streamed extents

std::vector<int> ReadGridExtentsList(TComponentReader& AReader, int ACount) {
  // The list has to hold exactly ACount integers: a shorter one fails at the entry where something
  // else stands in place of an integer, a longer one at the check for the closing marker. The
  // caller gets a complete vector or an exception, so it can read first and change the grid
  // afterwards.
  if (AReader.ReadValueType() != vaList) throw EReadError(u"Grid extents: a list was expected");
  std::vector<int> values;
  // The clamp makes a negative count 0 before the cast to size_t and caps the reservation at 4096,
  // so a huge count takes memory only as entries really arrive.
  values.reserve(static_cast<size_t>(std::clamp(ACount, 0, 4096)));
  for (int i = 0; i < ACount; ++i) {
    const TValueType type = AReader.NextValue();
    if (type != vaInt8 && type != vaInt16 && type != vaInt32)
      throw EReadError(Format(u"Grid extents: entry %d of %d is not an integer", {i, ACount}));
    values.push_back(static_cast<int>(AReader.ReadInteger()));
  }
  if (AReader.ReadValueType() != vaNull)
    throw EReadError(Format(u"Grid extents: the list holds more than %d entries", {ACount}));
  return values;
}

// Counterpart of ReadGridExtentsList: the values stand between the same two markers and no count
// is written, so the reader has to know it from the grid's own column or row count.
void WriteGridExtentsList(TComponentWriter& AWriter, const std::vector<int>& AValues) {
  AWriter.WriteValueType(vaList);
  for (int v : AValues) AWriter.WriteInteger(v);
  AWriter.WriteValueType(vaNull);
}

// ---- rectangles and colours

void DiffRects(const TRect& R1, const TRect& R2, TRect (&AResult)[4]) {
  // Cleared first because build leaves its rectangle untouched when it finds no covered stretch;
  // the zero rectangle then means that this side has no strip.
  for (TRect& r : AResult) r = TRect{0, 0, 0, 0};
  // The comparisons are strict, so rectangles that merely touch, or of which one is empty, do not
  // intersect. Both are then handed back whole and the last two results stay empty.
  const bool intersect = std::max(R1.Left, R2.Left) < std::min(R1.Right, R2.Right) &&
                         std::max(R1.Top, R2.Top) < std::min(R1.Bottom, R2.Bottom);
  if (!intersect) {
    AResult[0] = R1;
    AResult[1] = R2;
    return;
  }
  const TRect U{std::min(R1.Left, R2.Left), std::min(R1.Top, R2.Top), std::max(R1.Right, R2.Right),
                std::max(R1.Bottom, R2.Bottom)};
  const TRect I{std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
                std::min(R1.Bottom, R2.Bottom)};
  // Edges count as inside on all four sides, because the points tested lie on the border of U,
  // where the right and bottom edges of the inputs are too.
  auto inside = [&](TPoint P) {
    auto in = [&](const TRect& R) { return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom; };
    return in(R1) || in(R2);
  };
  // Takes three points along one side of U and finds the covered stretch: from P1 to P3 if both
  // are covered, from P1 to P2 if P3 is not, from P2 to P3 if P1 is not. The stretch has no
  // thickness until the line after the call moves one edge to the border of I.
  auto build = [&](TPoint P1, TPoint P2, TPoint P3, TRect& R) {
    if (inside(P1)) {
      const TPoint br = inside(P3) ? P3 : P2;
      R = TRect{P1.X, P1.Y, br.X, br.Y};
    } else if (inside(P2)) {
      R = TRect{P2.X, P2.Y, P3.X, P3.Y};
    }
  };
  // Example: (0,0,10,10) and (5,5,15,15) give U (0,0,15,15) and I (5,5,10,10). The strips become
  // (0,0,5,10), (5,0,10,5), (10,5,15,15) and (5,10,10,15), an area of 150, which is both squares
  // less twice their common 25. Equal inputs give four strips without width or height, which the
  // caller skips.
  build({U.Left, U.Top}, {U.Left, I.Top}, {U.Left, I.Bottom}, AResult[0]);
  if (AResult[0] != TRect{0, 0, 0, 0}) AResult[0].Right = I.Left;
  build({I.Left, U.Top}, {I.Right, U.Top}, {U.Right, U.Top}, AResult[1]);
  if (AResult[1] != TRect{0, 0, 0, 0}) AResult[1].Bottom = I.Top;
  build({U.Right, I.Top}, {U.Right, I.Bottom}, {U.Right, U.Bottom}, AResult[2]);
  if (AResult[2] != TRect{0, 0, 0, 0}) AResult[2].Left = I.Right;
  build({U.Left, U.Bottom}, {I.Left, U.Bottom}, {I.Right, U.Bottom}, AResult[3]);
  if (AResult[3] != TRect{0, 0, 0, 0}) AResult[3].Top = I.Bottom;
}

namespace {

// The 240-step HLS scale. Hue 0..239, luminance and saturation 0..240.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

struct TGridHls {
  int H = 0, L = 0, S = 0;
};

// Works in integers and adds half the divisor before each division, so results are rounded, not
// cut. Pure red (255, 0, 0) gives L = 61455 / 510 = 120, S = 61327 / 255 = 240 and H = 0.
TGridHls GridRgbToHls(TColor AColor) {
  const int r = nx_graphics::GetRValue(AColor), g = nx_graphics::GetGValue(AColor), b = nx_graphics::GetBValue(AColor);
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  TGridHls hls;
  hls.L = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  // Greys leave here, before the divisions by delta, which would be zero for them.
  if (cMax == cMin) {
    hls.S = 0;
    hls.H = 160;  // undefined hue: the platform's convention
    return hls;
  }
  const int delta = cMax - cMin;
  // Neither divisor can be zero: cMax is above cMin at this point, so their sum is at least 1 and
  // at most 509.
  if (hls.L <= kHlsMax / 2)
    hls.S = (delta * kHlsMax + (cMax + cMin) / 2) / (cMax + cMin);
  else
    hls.S = (delta * kHlsMax + (2 * kRgbMax - cMax - cMin) / 2) / (2 * kRgbMax - cMax - cMin);
  const int rDelta = ((cMax - r) * (kHlsMax / 6) + delta / 2) / delta;
  const int gDelta = ((cMax - g) * (kHlsMax / 6) + delta / 2) / delta;
  const int bDelta = ((cMax - b) * (kHlsMax / 6) + delta / 2) / delta;
  // The largest channel picks the third of the hue circle (red at 0, green at 80, blue at 160) and
  // the other two shift the hue within it. For (255, 0, 128) bDelta is 20 and gDelta 40, so H is
  // -20 and wraps to 220 below.
  if (r == cMax)
    hls.H = bDelta - gDelta;
  else if (g == cMax)
    hls.H = kHlsMax / 3 + rDelta - bDelta;
  else
    hls.H = 2 * kHlsMax / 3 + gDelta - rDelta;
  if (hls.H < 0) hls.H += kHlsMax;
  if (hls.H > kHlsMax) hls.H -= kHlsMax;
  return hls;
}

// Reads one channel from a curve over the hue circle: it climbs from n1 to n2 over 0..39, stays at
// n2 up to 119, falls back over 120..159 and is n1 after that. A single wrap is enough because the
// caller shifts a hue by no more than 80 either way.
int GridHueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

TColor GridHlsToRgb(const TGridHls& AHls) {
  // Without saturation the hue has no effect, so the three channels get the same rounded grey.
  if (AHls.S == 0) {
    const int v = (AHls.L * kRgbMax + kHlsMax / 2) / kHlsMax;
    return nx_graphics::RGB(v, v, v);
  }
  // m2 is the upper and m1 the lower level of the curve; red, green and blue read it a third of
  // the circle apart. H 0, L 120, S 240 gives m2 = 240 and m1 = 0, and the hues 80, 0 and -80
  // (wrapped to 160) read 240, 0 and 0, which scales to (255, 0, 0).
  const int m2 = AHls.L <= kHlsMax / 2 ? (AHls.L * (kHlsMax + AHls.S) + kHlsMax / 2) / kHlsMax
                                       : AHls.L + AHls.S - (AHls.L * AHls.S + kHlsMax / 2) / kHlsMax;
  const int m1 = 2 * AHls.L - m2;
  auto channel = [&](int hue) {
    return std::clamp((GridHueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, 255);
  };
  return nx_graphics::RGB(channel(AHls.H + kHlsMax / 3), channel(AHls.H), channel(AHls.H - kHlsMax / 3));
}

}  // namespace

// ASteps counts on the 0..240 luminance scale, not in percent; a negative number darkens. Hue and
// saturation are kept, and a shift past either end stops at black or white. ColorToRGB comes first
// because a system colour has no channel values of its own to convert.
TColor ShiftColorLuminance(TColor AColor, int ASteps) {
  TGridHls hls = GridRgbToHls(nx_graphics::ColorToRGB(AColor));
  hls.L = std::clamp(hls.L + ASteps, 0, kHlsMax);
  return GridHlsToRgb(hls);
}

// ---- published class

namespace {

void RegisterGridClasses() {
  // The initializer of a function-local static runs once, so the classes are published with the
  // first grid constructed and later constructors pass straight through.
  static const bool registered = [] {
    using G = TNVclCustomGrid;
    auto grid = NxPublishClass<G>(u"TNVclCustomGrid");
    // Values are written through the ordinary setters, so one set by name meets the same range
    // checks and side effects as one set from code.
    grid.Int(
            u"ColCount", [](G& g) { return g.ColCount(); }, [](G& g, Int64 v) { g.SetColCount(int(v)); })
        .Int(
            u"RowCount", [](G& g) { return g.RowCount(); }, [](G& g, Int64 v) { g.SetRowCount(int(v)); })
        .Int(
            u"FixedCols", [](G& g) { return g.FixedCols(); }, [](G& g, Int64 v) { g.SetFixedCols(int(v)); })
        .Int(
            u"FixedRows", [](G& g) { return g.FixedRows(); }, [](G& g, Int64 v) { g.SetFixedRows(int(v)); })
        .Int(
            u"DefaultColWidth", [](G& g) { return g.DefaultColWidth(); },
            [](G& g, Int64 v) { g.SetDefaultColWidth(int(v)); })
        .Int(
            u"DefaultRowHeight", [](G& g) { return g.DefaultRowHeight(); },
            [](G& g, Int64 v) { g.SetDefaultRowHeight(int(v)); })
        .Int(
            u"GridLineWidth", [](G& g) { return g.GridLineWidth(); },
            [](G& g, Int64 v) { g.SetGridLineWidth(int(v)); });
    // The parent is named as the second type and is published first; a class added to the chain
    // goes after its parent.
    NxPublishClass<TNVclCustomDrawGrid, G>(u"TNVclCustomDrawGrid");
    NxPublishClass<TNVclDrawGrid, TNVclCustomDrawGrid>(u"TNVclDrawGrid");
    NxPublishClass<TNVclStringGrid, TNVclDrawGrid>(u"TNVclStringGrid");
    return true;
  }();
  (void)registered;
}

}  // namespace

// ---- construction

TNVclCustomGrid::TNVclCustomGrid(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  RegisterGridClasses();
  fOptions = GridOpts(goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goFixedRowDefAlign);
  fDesignOptionsBoost = GridOpts(goRowSizing, goColSizing);
  // With 0xF0F0F0 the luminance is 115455 / 510 = 226; 25 steps less is 201, which converts back
  // to 51375 / 240 = 214, the grey 0xD6D6D6.
  fGradientEndColor = ShiftColorLuminance(0xF0F0F0, -25);
  SetColor(nx_graphics::clWindow);
  SetTabStop(true);
  // The starting size is made of the cells alone; grid lines are not added.
  SetBounds(Left(), Top(), fColCount * fDefaultColWidth, fRowCount * fDefaultRowHeight);
  ResetPosition();
  Observers().OnObserverAdded = [this](int AID, nx_widgets::IObserver* AObserver) { ObserverAdded(AID, AObserver); };
}

// Once BeforeDestruction has run the field is null and there is no editor left for this call to
// free.
TNVclCustomGrid::~TNVclCustomGrid() { FreeInplaceEditor(); }

void TNVclCustomGrid::BeforeDestruction() {
  // The editor goes first, then the control with its other children.
  FreeInplaceEditor();
  TScrollingWinControl::BeforeDestruction();
}

void TNVclCustomGrid::FreeInplaceEditor() {
  // The field is cleared before the object is freed, so code reached while the editor goes down
  // finds no editor instead of one half destroyed.
  TNVclInplaceEdit* editor = fInplaceEdit;
  fInplaceEdit = nullptr;
  TObject::Free(editor);
}

void TNVclCustomGrid::ResetPosition() {
  // The view and the current cell go to the first cell that is not fixed. With row select the
  // anchor sits in the last column, so that Selection, which spans current cell and anchor, covers
  // the row to its end.
  fTopLeft = {fFixedCols, fFixedRows};
  fCurrent = fTopLeft;
  fAnchor = fCurrent;
  if (HasOption(goRowSelect)) fAnchor.X = fColCount - 1;
}

// The border is part of the window's extended style, which is why SetBorderStyle makes an existing
// window anew.
uint32_t TNVclCustomGrid::WindowExStyle() const {
  return fBorderStyle == TBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0;
}

uint32_t TNVclCustomGrid::WindowStyle() const { return TScrollingWinControl::WindowStyle(); }

void TNVclCustomGrid::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  fInternalDrawingStyle = fDrawingStyle;
  UpdateScrollBarsShown();
  // The ranges are taken once the window shows (the pump delivers this after the showing).
  Application().PostMessage(Handle(), NXM_GRIDSYNCRANGES);
}

// ---- counts

void TNVclCustomGrid::SetColCount(int AValue) {
  if (AValue == fColCount) return;
  // A grid keeps at least one column: zero and negative counts become 1, and the second comparison
  // ends the call if that is the count already.
  if (AValue <= 0) AValue = 1;
  if (AValue == fColCount) return;
  // Fixed columns must stay fewer than the columns, so they are lowered first: with 2 fixed
  // columns, a new count of 2 leaves 1 fixed. This also resets the position, still measured
  // against the old count.
  if (fFixedCols >= AValue) SetFixedCols(AValue - 1);
  ChangeSize(AValue, fRowCount);
  // The row selection has to reach the new last column; the anchor still stands where the old
  // count put it.
  if (HasOption(goRowSelect)) {
    fAnchor.X = fColCount - 1;
    Invalidate();
  }
}

void TNVclCustomGrid::SetRowCount(int AValue) {
  if (AValue == fRowCount) return;
  if (AValue <= 0) AValue = 1;
  if (AValue == fRowCount) return;
  // Lowered before the count, as for the columns. No anchor follow-up is needed, since row select
  // stretches the selection along X only.
  if (fFixedRows >= AValue) SetFixedRows(AValue - 1);
  ChangeSize(fColCount, AValue);
}

void TNVclCustomGrid::ChangeSize(int ANewColCount, int ANewRowCount) { ResizeGrid(ANewColCount, ANewRowCount); }

void TNVclCustomGrid::SetFixedCols(int AValue) {
  if (AValue == fFixedCols) return;
  if (AValue < 0) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (AValue >= fColCount) throw EInvalidGridOperation(SFixedColTooBig);
  // The checks above leave at least one column that is not fixed, so ResetPosition finds a cell to
  // go to. Any change of the fixed count therefore drops the selection and scrolls back to the
  // start.
  fFixedCols = AValue;
  ResetPosition();
  Invalidate();
}

void TNVclCustomGrid::SetFixedRows(int AValue) {
  if (AValue == fFixedRows) return;
  if (AValue < 0) throw EInvalidGridOperation(SGridIndexOutOfRange);
  if (AValue >= fRowCount) throw EInvalidGridOperation(SFixedRowTooBig);
  fFixedRows = AValue;
  ResetPosition();
  Invalidate();
}

void TNVclCustomGrid::SetDefaultColWidth(int AValue) {
  // Individual widths are given up for the new default. There is no early return for an equal
  // value, so setting the same default again still resets columns that had a width of their own.
  fColWidths.clear();
  fDefaultColWidth = AValue;
  ColWidthsChanged();
  Invalidate();
}

void TNVclCustomGrid::SetDefaultRowHeight(int AValue) {
  if (AValue == fDefaultRowHeight) return;
  fRowHeights.clear();
  fDefaultRowHeight = AValue;
  RowHeightsChanged();
  Invalidate();
}

void TNVclCustomGrid::CheckExtentIndex(const TGridExtents& AExtents, int AIndex, int ACount) const {
  (void)AExtents;
  if (AIndex < 0 || AIndex >= ACount) throw EInvalidGridOperation(SGridIndexOutOfRange);
}

namespace {
// A missing table and an index outside it both give the default, so readers need no check of their
// own. The value of cell AIndex is in slot AIndex + 1.
int ExtentAt(const TGridExtents& AExtents, int AIndex, int ADefault) {
  return !AExtents.empty() && AIndex >= 0 && AIndex < AExtents[0] ? AExtents[static_cast<size_t>(AIndex) + 1]
                                                                    : ADefault;
}
}  // namespace

int TNVclCustomGrid::GetColWidths(int AIndex) const { return ExtentAt(fColWidths, AIndex, fDefaultColWidth); }

void TNVclCustomGrid::SetColWidths(int AIndex, int AValue) {
  // The first individual width creates the table, filled with the default for the other columns.
  // The grid has at least one column, so the table is not empty and slot 0 can be read in the next
  // line.
  if (fColWidths.empty()) UpdateExtents(fColWidths, fColCount, fDefaultColWidth);
  CheckExtentIndex(fColWidths, AIndex, fColWidths[0]);
  int& slot = fColWidths[static_cast<size_t>(AIndex) + 1];
  if (slot == AValue) return;
  // While alignment is disabled, as in ChangeScale, neither the repaint nor the range sync is done
  // per column; the code that disabled it does both once at the end.
  if (!AlignDisabled()) Invalidate();
  slot = AValue;
  ColWidthsChanged();
}

int TNVclCustomGrid::GetRowHeights(int AIndex) const { return ExtentAt(fRowHeights, AIndex, fDefaultRowHeight); }

void TNVclCustomGrid::SetRowHeights(int AIndex, int AValue) {
  if (fRowHeights.empty()) UpdateExtents(fRowHeights, fRowCount, fDefaultRowHeight);
  CheckExtentIndex(fRowHeights, AIndex, fRowHeights[0]);
  int& slot = fRowHeights[static_cast<size_t>(AIndex) + 1];
  if (slot == AValue) return;
  if (!AlignDisabled()) Invalidate();
  slot = AValue;
  RowHeightsChanged();
}

// Without a table every column is a tab stop: the default is 1.
bool TNVclCustomGrid::GetTabStops(int AIndex) const { return ExtentAt(fTabStops, AIndex, 1) != 0; }

void TNVclCustomGrid::SetTabStops(int AIndex, bool AValue) {
  if (fTabStops.empty()) UpdateExtents(fTabStops, fColCount, 1);
  CheckExtentIndex(fTabStops, AIndex, fTabStops[0]);
  fTabStops[static_cast<size_t>(AIndex) + 1] = AValue ? 1 : 0;
}

TGridAlignment TNVclCustomGrid::GetColAlignments(int AIndex) const {
  return static_cast<TGridAlignment>(ExtentAt(fColAlignments, AIndex, static_cast<int>(fDefaultColAlignment)));
}

void TNVclCustomGrid::SetColAlignments(int AIndex, TGridAlignment AValue) {
  if (fColAlignments.empty()) UpdateExtents(fColAlignments, fColCount, static_cast<int>(fDefaultColAlignment));
  CheckExtentIndex(fColAlignments, AIndex, fColAlignments[0]);
  fColAlignments[static_cast<size_t>(AIndex) + 1] = static_cast<int>(AValue);
  InvalidateGridRect(TGridRect(AIndex, 0, AIndex, VisibleRowCount() + 1));
}

TGridAlignment TNVclCustomGrid::GetCellAlignments(int ACol, int ARow) const {
  // The options can hold fixed columns or fixed rows to the default alignment, whatever the column
  // itself is set to; other cells follow their column.
  if ((HasOption(goFixedColDefAlign) && ACol < fFixedCols) || (HasOption(goFixedRowDefAlign) && ARow < fFixedRows))
    return fDefaultColAlignment;
  return GetColAlignments(ACol);
}

void TNVclCustomGrid::SetDefaultColAlignment(TGridAlignment AValue) {
  // The table stores plain alignments, with no mark for columns that merely took the default, so
  // it is dropped as a whole to let the new default show.
  fColAlignments.clear();
  fDefaultColAlignment = AValue;
  Invalidate();
}

void TNVclCustomGrid::SetGridLineWidth(int AValue) {
  if (AValue == fGridLineWidth) return;
  fGridLineWidth = AValue;
  if (!AlignDisabled()) SyncScrollRanges();
  SyncInplaceEditor();
  Invalidate();
}

// ---- position and selection

void TNVclCustomGrid::SetCol(int AValue) {
  // Goes the same way as a cell chosen by key: MoveFocusTo scrolls it into view, takes the anchor
  // along, syncs the editor and reports a click. An index outside the grid throws in
  // MoveCurrentCell.
  if (AValue != fCurrent.X) MoveFocusTo(AValue, fCurrent.Y, true);
}

void TNVclCustomGrid::SetRow(int AValue) {
  if (AValue != fCurrent.Y) MoveFocusTo(fCurrent.X, AValue, true);
}

void TNVclCustomGrid::SetLeftCol(int AValue) {
  if (AValue != fTopLeft.X) MoveTopLeft(AValue, fTopLeft.Y);
}

void TNVclCustomGrid::SetTopRow(int AValue) {
  if (AValue != fTopLeft.Y) MoveTopLeft(fTopLeft.X, AValue);
}

TGridRect TNVclCustomGrid::Selection() const {
  // Current cell and anchor may lie in any order; the result is sorted so that Left <= Right and
  // Top <= Bottom.
  return TGridRect(std::min(fCurrent.X, fAnchor.X), std::min(fCurrent.Y, fAnchor.Y), std::max(fCurrent.X, fAnchor.X),
                   std::max(fCurrent.Y, fAnchor.Y));
}

void TNVclCustomGrid::SetSelection(const TGridRect& AValue) {
  // The old range is taken before the fields change, because InvalidateSelectionChange compares it
  // with the new one. SelectCell is not asked here, the view is not scrolled and no click is
  // reported.
  const TGridRect old = Selection();
  fAnchor = AValue.TopLeft();
  fCurrent = AValue.BottomRight();
  InvalidateSelectionChange(old);
}

void TNVclCustomGrid::SetOptions(TGridOptions AValue) {
  if (AValue == fOptions) return;
  // Row select wins over a permanently shown editor: if both are asked for, the editor option is
  // removed before the options are stored.
  if (AValue & GridOpt(goRowSelect)) AValue &= ~GridOpt(goAlwaysShowEditor);
  fOptions = AValue;
  if (!fEditorMode) {
    if (HasOption(goAlwaysShowEditor))
      ShowInplaceEditor();
    else
      HideInplaceEditor();
  }
  // The current cell re-applied, kept inside the matrix (a selection set from code may lie
  // outside it).
  if (HasOption(goRowSelect))
    MoveCurrentCell(std::clamp(fCurrent.X, 0, fColCount - 1), std::clamp(fCurrent.Y, 0, fRowCount - 1), true, false);
  Invalidate();
}

void TNVclCustomGrid::SetRightToLeft(bool AValue) {
  if (fRightToLeft == AValue) return;
  fRightToLeft = AValue;
  Invalidate();
}

void TNVclCustomGrid::SetScrollBars(TGridScrollBars AValue) {
  if (fScrollBars == AValue) return;
  fScrollBars = AValue;
  // The window has to be made again for the new bars; without a window the stored value is enough
  // until CreateWnd runs.
  if (HandleAllocated()) RecreateWnd();
  UpdateScrollBarsShown();
}

void TNVclCustomGrid::SetBorderStyle(TBorderStyle AValue) {
  if (fBorderStyle == AValue) return;
  fBorderStyle = AValue;
  // WindowExStyle is read when a window is created, so an existing one is recreated to gain or
  // lose its edge.
  if (HandleAllocated()) RecreateWnd();
  FrameChanged();
}

void TNVclCustomGrid::SetDrawingStyle(TGridDrawingStyle AValue) {
  if (fDrawingStyle == AValue) return;
  fDrawingStyle = AValue;
  fInternalDrawingStyle = AValue;
  Repaint();
}

void TNVclCustomGrid::SetFixedColor(TColor AValue) {
  if (fFixedColor == AValue) return;
  fFixedColor = AValue;
  Invalidate();
}

void TNVclCustomGrid::SetGradientStartColor(TColor AValue) {
  if (fGradientStartColor == AValue) return;
  fGradientStartColor = AValue;
  if (HandleAllocated()) Repaint();
}

void TNVclCustomGrid::SetGradientEndColor(TColor AValue) {
  if (fGradientEndColor == AValue) return;
  fGradientEndColor = AValue;
  if (HandleAllocated()) Repaint();
}

void TNVclCustomGrid::SetDefaultDrawing(bool AValue) {
  if (fDefaultDrawing == AValue) return;
  fDefaultDrawing = AValue;
  Invalidate();
}

void TNVclCustomGrid::EndUpdate() {
  // An EndUpdate without a matching begin is ignored instead of driving the count below zero. With
  // nested updates the outermost end makes up for the sync and the repaint that ApplyResize left
  // out.
  if (fUpdateCount == 0) return;
  if (--fUpdateCount == 0) {
    SyncScrollRanges();
    Invalidate();
  }
}

// ---- draw info and geometry

void TNVclCustomGrid::CalcFixedParts(TGridDrawInfo& ADrawInfo) const {
  // If vertical lines are not shown, the mask is 0 and the test below gives a line width of 0, so
  // columns are laid out without gaps whatever the options say.
  const TGridOptions vertLines = ShowVerticalLines() ? GridOpts(goFixedVertLine, goVertLine) : 0;
  TGridAxisDrawInfo& h = ADrawInfo.Horz;
  h.GridBegin = GetHorzEdgeWidth();
  h.EffectiveLineWidth = (fOptions & vertLines) ? LayoutLineWidth() : 0;
  // A null table tells the axis to use DefaultExtent for its cells. The pointer refers to the
  // grid's own vector, so a TGridDrawInfo is to be used before that table is changed or resized.
  h.Extents = fColWidths.empty() ? nullptr : &fColWidths;
  h.DefaultExtent = fDefaultColWidth;
  // Computed after the begin, line width and extents are set, since the sum over the fixed cells
  // rests on them.
  h.FixedBoundary = h.AdvanceOver(h.GridBegin, 0, fFixedCols);
  h.FixedCellCount = fFixedCols;
  h.FirstGridCell = fTopLeft.X;
  h.GridCellCount = fColCount;

  TGridAxisDrawInfo& v = ADrawInfo.Vert;
  v.GridBegin = GetVertEdgeWidth();
  v.EffectiveLineWidth = (fOptions & GridOpts(goFixedHorzLine, goHorzLine)) ? LayoutLineWidth() : 0;
  v.Extents = fRowHeights.empty() ? nullptr : &fRowHeights;
  v.DefaultExtent = fDefaultRowHeight;
  v.FixedBoundary = v.AdvanceOver(v.GridBegin, 0, fFixedRows);
  v.FixedCellCount = fFixedRows;
  v.FirstGridCell = fTopLeft.Y;
  v.GridCellCount = fRowCount;
}

namespace {
// Walks from the first scrolled cell until the limit is passed. With a fixed boundary of 65,
// columns taking 65 pixels with their line, a line of 1 and a limit of 320, the boundary goes 130,
// 195, 260, 325. The last value is over 321, so the third column is the last fully visible one,
// FullVisBoundary stays at 260 and GridBoundary becomes 320.
void CalcGridAxis(TGridAxisDrawInfo& AAxis, int ALimit) {
  AAxis.GridExtent = ALimit;
  AAxis.GridBoundary = AAxis.FixedBoundary;
  AAxis.FullVisBoundary = AAxis.FixedBoundary;
  AAxis.LastFullVisibleCell = AAxis.FirstGridCell;
  for (int i = AAxis.FirstGridCell; i < AAxis.GridCellCount; ++i) {
    const int extent = AAxis.GetExtent(i);
    // From a cell on which no cell moves the boundary, the rest is known at once (a grid
    // of two billion empty rows is walked no further): hidden cells leave everything as
    // it is; empty ones without lines are all fully visible, unless the first one is not.
    if (extent < 0 && AAxis.NoSizeFrom(i)) break;
    if (extent < 0) continue;
    if (AAxis.StandsFrom(i) && AAxis.GridBoundary <= ALimit + AAxis.EffectiveLineWidth) {
      AAxis.LastFullVisibleCell = AAxis.GridCellCount - 1;
      AAxis.FullVisBoundary = AAxis.GridBoundary;
      break;
    }
    AAxis.GridBoundary = AAxis.Advance(AAxis.GridBoundary, i);
    // The line after a cell may fall outside the limit and the cell still counts as fully visible,
    // hence the added line width. If even the first cell does not fit, LastFullVisibleCell ends up
    // one below FirstGridCell.
    if (AAxis.GridBoundary > ALimit + AAxis.EffectiveLineWidth) {
      AAxis.LastFullVisibleCell = i - 1;
      AAxis.GridBoundary = ALimit;
      break;
    }
    AAxis.LastFullVisibleCell = i;
    AAxis.FullVisBoundary = AAxis.GridBoundary;
  }
}
}  // namespace

void TNVclCustomGrid::CalcDrawInfoFor(TGridDrawInfo& ADrawInfo, int AWidth, int AHeight) const {
  CalcFixedParts(ADrawInfo);
  // The width comes in without the edges while the limit is a position counted from the window's
  // side, so the near edge is added back: a client width of 400 with edges of 2 gives 396 and then
  // 398.
  CalcGridAxis(ADrawInfo.Horz, AWidth + ADrawInfo.Horz.GridBegin);
  CalcGridAxis(ADrawInfo.Vert, AHeight + ADrawInfo.Vert.GridBegin);
}

void TNVclCustomGrid::CalcDrawInfo(TGridDrawInfo& ADrawInfo) const {
  CalcDrawInfoFor(ADrawInfo, ClientWidth() - 2 * GetHorzEdgeWidth(), ClientHeight() - 2 * GetVertEdgeWidth());
}

// Gives the position where cell ALine begins. A cell out of view, scrolled off before the first
// visible one or past the extent, gets GridBegin instead, and callers have to allow for that.
int TNVclCustomGrid::LinePos(const TGridAxisDrawInfo& AAxis, int ALine) const {
  int start, pos;
  if (ALine < AAxis.FixedCellCount) {
    start = 0;
    pos = AAxis.GridBegin;
  } else {
    if (ALine < AAxis.FirstGridCell) return AAxis.GridBegin;
    start = AAxis.FirstGridCell;
    pos = AAxis.FixedBoundary;
  }
  for (int i = start; i < ALine; ++i) {
    // An extent of -1 marks a hidden cell, which takes up neither room nor a line.
    if (AAxis.GetExtent(i) != -1) pos = AAxis.Advance(pos, i);
    if (pos > AAxis.GridExtent) return AAxis.GridBegin;
    // The rest (cells of the default extent, hidden or moving the position back or not at
    // all) passes the extent no more.
    if (i + 1 >= AAxis.DefaultFrom() && i + 1 < ALine &&
        (AAxis.GetExtent(i + 1) == -1 || AAxis.StandsFrom(i + 1)))
      return AAxis.AdvanceOver(pos, i + 1, ALine);
  }
  return pos;
}

bool TNVclCustomGrid::CalcAxis(const TGridAxisDrawInfo& AAxis, int AGridRectMin, int AGridRectMax, int& AScreenRectMin,
                               int& AScreenRectMax, bool AIncludeLine) const {
  // The range begins among cells scrolled out between the fixed ones and the first visible one. If
  // it ends there too, nothing shows; otherwise it is cut to start at the first visible cell.
  if (AGridRectMin >= AAxis.FixedCellCount && AGridRectMin < AAxis.FirstGridCell) {
    if (AGridRectMax < AAxis.FirstGridCell) return false;
    AGridRectMin = AAxis.FirstGridCell;
  }
  if (AGridRectMax > AAxis.LastFullVisibleCell) {
    AGridRectMax = AAxis.LastFullVisibleCell;
    if (AGridRectMax < AAxis.GridCellCount - 1) ++AGridRectMax;
    if (LinePos(AAxis, AGridRectMax) == 0) --AGridRectMax;
  }
  AScreenRectMin = LinePos(AAxis, AGridRectMin);
  // LinePos falls back to GridBegin for a cell out of view, so the end is kept from landing before
  // the start.
  AScreenRectMax = std::max(LinePos(AAxis, AGridRectMax), AScreenRectMin);
  AScreenRectMax += AAxis.GetExtent(AGridRectMax);
  AScreenRectMax = std::min(AScreenRectMax, AAxis.GridBegin + AAxis.GridExtent);
  if (AIncludeLine) AScreenRectMax += AAxis.EffectiveLineWidth;
  return true;
}

TRect TNVclCustomGrid::GridRectToClientRect(const TGridRect& ARange, bool AIncludeLine) const {
  TRect result{0, 0, 0, 0};
  // A range with its ends reversed is empty, not swapped.
  if (ARange.Right < ARange.Left || ARange.Bottom < ARange.Top) return result;
  TGridDrawInfo d;
  CalcDrawInfo(d);
  // One cell past the last fully visible one is let through, as it may still be partly in view.
  if (ARange.Left > d.Horz.LastFullVisibleCell + 1 || ARange.Top > d.Vert.LastFullVisibleCell + 1) return result;
  TRect r;
  if (!CalcAxis(d.Horz, ARange.Left, ARange.Right, r.Left, r.Right, AIncludeLine)) return result;
  if (!CalcAxis(d.Vert, ARange.Top, ARange.Bottom, r.Top, r.Bottom, AIncludeLine)) return result;
  // The layout is computed left to right and then mirrored, so the two sides change roles: in a
  // client width of 400, 10..70 becomes 330..390. If the canvas is mirrored already, doing it here
  // as well would turn it back.
  if (UseRightToLeftAlignment() && !CanvasMirrored()) {
    const int left = r.Left;
    r.Left = ClientWidth() - r.Right;
    r.Right = ClientWidth() - left;
  }
  return r;
}

TRect TNVclCustomGrid::CellRect(int ACol, int ARow) const {
  return GridRectToClientRect(TGridRect(ACol, ARow, ACol, ARow), false);
}

TRect TNVclCustomGrid::CellRangeRect(int ALeft, int ATop, int ARight, int ABottom) const {
  return GridRectToClientRect(TGridRect(ALeft, ATop, ARight, ABottom), false);
}

namespace {
// Finds the first cell whose end lies beyond APos; the line after a cell thus belongs to that
// cell. Positions before FixedBoundary are looked up among the fixed cells, others from the first
// scrolled cell on, and -1 means past the last cell.
int GridAxisCellAt(const TGridAxisDrawInfo& AAxis, int APos) {
  if (APos < AAxis.FixedBoundary) {
    int line = AAxis.GridBegin;
    for (int i = 0; i < AAxis.FixedCellCount; ++i) {
      line = AAxis.Advance(line, i);
      if (line > APos) return i;
    }
    return -1;
  }
  int line = AAxis.FixedBoundary;
  for (int i = AAxis.FirstGridCell; i < AAxis.GridCellCount; ++i) {
    line = AAxis.Advance(line, i);
    if (line > APos) return i;
    // The line moves no further forward: no later cell is past the point either.
    if (AAxis.StandsFrom(i)) break;
  }
  return -1;
}
}  // namespace

TGridCoord TNVclCustomGrid::PointToCell(int AX, int AY, const TGridDrawInfo& ADrawInfo) const {
  if (UseRightToLeftAlignment()) AX = ClientWidth() - AX;
  return {GridAxisCellAt(ADrawInfo.Horz, AX), GridAxisCellAt(ADrawInfo.Vert, AY)};
}

TGridCoord TNVclCustomGrid::MouseCoord(int AX, int AY) const {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  TGridCoord c = PointToCell(AX, AY, d);
  // A point that misses on one axis hits no cell, so both coordinates become -1 and callers can
  // test either.
  if (c.X == -1) c.Y = -1;
  if (c.Y == -1) c.X = -1;
  return c;
}

void TNVclCustomGrid::MouseToCell(int AX, int AY, int& ACol, int& ARow) const {
  const TGridCoord c = MouseCoord(AX, AY);
  ACol = c.X;
  ARow = c.Y;
}

namespace {
// Walks back from AStart to find the lowest top-left that still shows AStart in full. With an
// extent of 320, a line of 1, a fixed boundary of 65 and cells taking 65 with their line, starting
// at 8 the line goes 321, 256, 191, 126, 61; the last is before the boundary, so the answer is 6.
// A cell larger than the view is its own answer.
int GridMaxTopLeft(const TGridAxisDrawInfo& AAxis, int AStart) {
  int result = AStart;
  if (AStart < AAxis.FixedCellCount) return result;
  int line = AAxis.GridExtent + AAxis.EffectiveLineWidth;
  for (int i = AStart; i >= AAxis.FixedCellCount; --i) {
    const int extent = AAxis.GetExtent(i);
    // Cells of the default extent that are hidden, or that leave the line where it is once
    // one of them did, are passed at once down to the first cell of their run.
    const int runStart = std::max(AAxis.DefaultFrom(), AAxis.FixedCellCount);
    if (extent < 0) {
      if (i > runStart) i = runStart;
      continue;
    }
    line = AAxis.Retreat(line, i);
    if (line < AAxis.FixedBoundary) {
      // AStart is hidden or empty and no other cell was accepted, so the first cell that has a
      // size but does not fit is taken, to have something to show.
      if (result == AStart && AAxis.GetExtent(AStart) <= 0) result = i;
      break;
    }
    if (i > runStart && AAxis.StandsFrom(i)) i = runStart;
    result = i;
  }
  return result;
}
}  // namespace

TGridCoord TNVclCustomGrid::MaxTopLeftFor(TGridCoord ACell, const TGridDrawInfo& ADrawInfo) const {
  return {GridMaxTopLeft(ADrawInfo.Horz, ACell.X), GridMaxTopLeft(ADrawInfo.Vert, ACell.Y)};
}

int TNVclCustomGrid::GridWidth() const {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  return d.Horz.GridBoundary;
}

int TNVclCustomGrid::GridHeight() const {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  return d.Vert.GridBoundary;
}

int TNVclCustomGrid::VisibleColCount() const {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  // Gives 0 if even the first cell does not fit. Hidden columns between the first and the last
  // visible one are counted too, as this is a difference of indexes.
  return d.Horz.LastFullVisibleCell - fTopLeft.X + 1;
}

int TNVclCustomGrid::VisibleRowCount() const {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  return d.Vert.LastFullVisibleCell - fTopLeft.Y + 1;
}

int TNVclCustomGrid::CharsToColWidth(int AChars, const String& ACaption, TObject* AColumnObject) {
  (void)AColumnObject;
  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  const int zero = engine.TextWidth(Font(), u"0");
  const int average = engine.AverageCharWidth(Font());
  // Counted wide: a field's huge character count gives the widest width, not an overflow.
  long long result = static_cast<long long>(AChars) * (zero - average) + average + 4;
  // The caption can widen the column but not narrow it.
  if (!ACaption.empty()) result = std::max<long long>(result, engine.TextWidth(Font(), ACaption) + 4);
  return static_cast<int>(std::clamp<long long>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int TNVclCustomGrid::TextWidthToColWidth(int ATextLength, const String& ACaption, TObject* AColumnObject) {
  // The measure does not need a window here: the font engine measures without one.
  return CharsToColWidth(ATextLength, ACaption, AColumnObject);
}

// ---- current cell, anchor and top-left

void TNVclCustomGrid::MoveCurrentCell(int ACol, int ARow, bool AMoveAnchor, bool AShow) {
  if (ACol < 0 || ARow < 0 || ACol >= fColCount || ARow >= fRowCount)
    throw EInvalidGridOperation(SGridIndexOutOfRange);
  // SelectCell can refuse the move. It is asked before any field changes, so a refusal leaves
  // selection, editor and scroll position as they were.
  if (!SelectCell(ACol, ARow)) return;
  const TGridRect oldSelection = Selection();
  const TGridCoord oldCurrent = fCurrent;
  fCurrent = {ACol, ARow};
  if (!HasOption(goAlwaysShowEditor)) HideInplaceEditor();
  // Without range select the anchor follows the current cell even if the caller asked to leave it,
  // so the selection cannot grow beyond one cell, or one row with row select.
  if (AMoveAnchor || !HasOption(goRangeSelect)) {
    fAnchor = fCurrent;
    if (HasOption(goRowSelect)) fAnchor.X = fColCount - 1;
  }
  // With row select the column has no meaning of its own; taking the leftmost scrolled one keeps
  // the scrolling below from moving the view sideways to reach ACol.
  if (HasOption(goRowSelect)) fCurrent.X = fTopLeft.X;
  if (AShow) ScrollCellIntoView(fCurrent);
  InvalidateSelectionChange(oldSelection);
  // InvalidateSelectionChange leaves out the part common to the old and the new selection, so the
  // cell that lost the focus and the one that got it are invalidated on their own.
  InvalidateCellAt(oldCurrent.X, oldCurrent.Y);
  InvalidateCellAt(ACol, ARow);
}

void TNVclCustomGrid::MoveAnchorTo(TGridCoord ACell) {
  // Extending a selection needs range select and a grid that is not being edited; otherwise the
  // request becomes a plain move of the current cell.
  if (!(HasOption(goRangeSelect) && !HasOption(goEditing))) {
    MoveCurrentCell(ACell.X, ACell.Y, true, true);
    return;
  }
  const TGridRect oldSelection = Selection();
  fAnchor = ACell;
  if (HasOption(goRowSelect)) fAnchor.X = fColCount - 1;
  ScrollCellIntoView(ACell);
  InvalidateSelectionChange(oldSelection);
}

void TNVclCustomGrid::MoveFocusTo(int ACol, int ARow, bool AMoveAnchor) {
  MoveCurrentCell(ACol, ARow, AMoveAnchor, true);
  SyncInplaceEditor();
  // A cell chosen by the keys or by Col and Row is told as a click, as one chosen by the mouse.
  GridClick();
}

void TNVclCustomGrid::ScrollCellIntoView(TGridCoord ACell) {
  // Without a window there is no client area to measure against, so the top-left stays as it is.
  if (!HandleAllocated()) return;
  TGridDrawInfo d;
  CalcDrawInfo(d);
  if (fTopLeft.X <= ACell.X && ACell.X <= d.Horz.LastFullVisibleCell && fTopLeft.Y <= ACell.Y &&
      ACell.Y <= d.Vert.LastFullVisibleCell)
    return;
  const TGridCoord old = fTopLeft;
  const TGridCoord m = MaxTopLeftFor(ACell, d);
  // Whatever is still waiting to be painted is painted now, while fTopLeft matches the pixels on
  // screen; after the change it would be drawn in the new layout.
  PaintNow();
  // A cell before the view becomes the new first one. A cell behind it moves the view just far
  // enough to show it in full, which is the limit MaxTopLeftFor worked out. The two axes are
  // settled separately.
  if (ACell.X < fTopLeft.X)
    fTopLeft.X = ACell.X;
  else if (ACell.X > d.Horz.LastFullVisibleCell)
    fTopLeft.X = m.X;
  if (ACell.Y < fTopLeft.Y)
    fTopLeft.Y = ACell.Y;
  else if (ACell.Y > d.Vert.LastFullVisibleCell)
    fTopLeft.Y = m.Y;
  TopLeftMoved(old);
}

void TNVclCustomGrid::MoveTopLeft(int ALeft, int ATop) {
  if (ALeft == fTopLeft.X && ATop == fTopLeft.Y) return;
  PaintNow();
  const TGridCoord old = fTopLeft;
  fTopLeft = {ALeft, ATop};
  TopLeftMoved(old);
}

void TNVclCustomGrid::PaintNow() {
  if (HandleAllocated()) Update();
}

// ---- size changes

void TNVclCustomGrid::ResizeGrid(int ACols, int ARows) {
  TGridDrawInfo oldDrawInfo;
  const bool hadWindow = HandleAllocated();
  // Measured before the counts change, since ApplyResize compares the old layout with the new one
  // to see how much has to be repainted.
  if (hadWindow) CalcDrawInfo(oldDrawInfo);
  const int oldCols = fColCount, oldRows = fRowCount;
  fColCount = std::max(1, ACols);
  fRowCount = std::max(1, ARows);
  if (fFixedCols >= fColCount) fFixedCols = fColCount - 1;
  if (fFixedRows >= fRowCount) fFixedRows = fRowCount - 1;
  try {
    ApplyResize(oldCols, oldRows, hadWindow ? &oldDrawInfo : nullptr);
  } catch (...) {
    fColCount = oldCols;
    fRowCount = oldRows;
    // The tables are fitted back to the old counts without a draw info, which leaves out the
    // comparison of layouts; the full Invalidate after it covers the repaint. A second failure is
    // swallowed so that the first one reaches the caller.
    try {
      ApplyResize(oldCols, oldRows, nullptr);
    } catch (...) {
      // Best-effort restore: the first failure, passed on below, is what the caller sees.
    }
    Invalidate();
    throw;
  }
}

void TNVclCustomGrid::ApplyResize(int AOldColCount, int AOldRowCount, const TGridDrawInfo* AOldDrawInfo) {
  // Existing tables are brought to the new counts before anything measures the grid; missing ones
  // stay missing, so a grid with default extents costs no memory per cell.
  if (!fColWidths.empty()) UpdateExtents(fColWidths, fColCount, fDefaultColWidth);
  if (!fTabStops.empty()) UpdateExtents(fTabStops, fColCount, 1);
  if (!fColAlignments.empty()) UpdateExtents(fColAlignments, fColCount, static_cast<int>(fDefaultColAlignment));
  if (!fRowHeights.empty()) UpdateExtents(fRowHeights, fRowCount, fDefaultRowHeight);
  auto clamp = [&](TGridCoord c) {
    return TGridCoord{std::clamp(c.X, 0, fColCount - 1), std::clamp(c.Y, 0, fRowCount - 1)};
  };
  const TGridCoord current = clamp(fCurrent);
  // The current cell goes before the anchor, because this move sets the anchor too; the anchor is
  // then compared as it stands after the move.
  if (current != fCurrent) MoveCurrentCell(current.X, current.Y, true, true);
  const TGridCoord anchor = clamp(fAnchor);
  if (anchor != fAnchor) MoveAnchorTo(anchor);
  if (fTopLeft.X >= fColCount || fTopLeft.Y >= fRowCount) {
    // Keeps the top-left inside the matrix; the range sync below moves it to the maximum.
    fTopLeft = {std::min(fTopLeft.X, fColCount - 1), std::min(fTopLeft.Y, fRowCount - 1)};
  }
  if (fUpdateCount == 0) {
    // If the top-left moved, or for a virtual view, no cell can be taken as still in place and the
    // whole grid is repainted.
    if (fVirtualView || (AOldDrawInfo && (fTopLeft.X != AOldDrawInfo->Horz.FirstGridCell ||
                                          fTopLeft.Y != AOldDrawInfo->Vert.FirstGridCell))) {
      Invalidate();
    } else if (HandleAllocated() && AOldDrawInfo) {
      TGridDrawInfo d;
      CalcDrawInfo(d);
      // Cells up to the last one fully visible in both layouts have not moved, so only the strip
      // from that column to the right and the strip from that row down are invalidated.
      const int col = std::min(AOldDrawInfo->Horz.LastFullVisibleCell, d.Horz.LastFullVisibleCell);
      const int row = std::min(AOldDrawInfo->Vert.LastFullVisibleCell, d.Vert.LastFullVisibleCell);
      TRect r = CellRect(col, 0);
      r.Right = ClientWidth();
      r.Bottom = ClientHeight();
      InvalidateRect(r);
      r = CellRect(0, row);
      r.Right = ClientWidth();
      r.Bottom = ClientHeight();
      InvalidateRect(r);
    }
    SyncScrollRanges();
  }
  SizeChanged(AOldColCount, AOldRowCount);
}

void TNVclCustomGrid::AdjustCellCount(int AIndex, int AAmount, bool ARows) {
  if (AAmount == 0) return;
  TGridCoord newCurrent = fCurrent;
  const int oldCols = fColCount, oldRows = fRowCount;
  TGridRect moving(fFixedCols, fFixedRows, fColCount - 1, fRowCount - 1);
  int& count = ARows ? fRowCount : fColCount;
  // Cells can be removed only as far as they exist from AIndex on: with 10 rows and index 8,
  // removing 2 leaves 8 and passes, removing 3 leaves 7 and throws.
  if (static_cast<Int64>(count) + AAmount < AIndex) throw EInvalidGridOperation(STooManyDeleted);
  if (static_cast<Int64>(count) + AAmount > std::numeric_limits<int>::max())
    throw EInvalidGridOperation(SGridTooLarge);
  TGridExtents& extents = ARows ? fRowHeights : fColWidths;
  const int defaultExtent = ARows ? fDefaultRowHeight : fDefaultColWidth;
  // The distance by which the cells behind the change shift, negative for a deletion. Without a
  // table it is the amount times the default. With one, the extents of the deleted cells are added
  // up, which has to happen before ModifyExtents rewrites them.
  int pixels = GridPixelSum(Int64(AAmount) * GridPixelBound(defaultExtent));
  if (AAmount < 0 && !extents.empty()) {
    pixels = 0;
    for (int i = AIndex; i <= AIndex - AAmount - 1; ++i)
      pixels = GridPixelSum(Int64(pixels) - GridPixelBound(ExtentAt(extents, i, defaultExtent)));
  }
  // The table is changed before the count, so a range error thrown from here leaves the count as
  // it was.
  if (!extents.empty()) ModifyExtents(extents, AIndex, AAmount, defaultExtent);
  if (!ARows) {
    if (!fTabStops.empty()) ModifyExtents(fTabStops, AIndex, AAmount, 1);
    if (!fColAlignments.empty())
      ModifyExtents(fColAlignments, AIndex, AAmount, static_cast<int>(fDefaultColAlignment));
  }
  count += AAmount;
  int& cur = ARows ? newCurrent.Y : newCurrent.X;
  // A current cell before AIndex stays. One inside a deleted range goes to AIndex and one behind
  // it shifts along: deleting 2 rows at index 3 takes row 4 to 3 and row 7 to 5.
  if (cur >= AIndex) {
    if (AAmount < 0 && cur < AIndex - AAmount)
      cur = AIndex;
    else
      cur += AAmount;
  }
  int& rangeStart = ARows ? moving.Top : moving.Left;
  int& rangeEnd = ARows ? moving.Bottom : moving.Right;
  const int topLeft = ARows ? fTopLeft.Y : fTopLeft.X;
  rangeStart = AIndex;
  // If the change lies wholly before the first scrolled cell, the range is ended there as well.
  // For cells scrolled out of view the rectangle then comes out empty and no pixels are moved.
  if (AIndex + std::abs(AAmount) <= topLeft) rangeEnd = topLeft - 1;
  const TRect r = GridRectToClientRect(moving, true);
  if (!r.IsEmpty() && HandleAllocated()) {
    if (ARows)
      ScrollRect(0, pixels, r, r);
    else
      ScrollRect(pixels, 0, r, r);
    PaintNow();
  }
  SizeChanged(oldCols, oldRows);
  // A deletion at the end can leave the index one past the last cell, and MoveCurrentCell would
  // throw for that.
  newCurrent.X = std::clamp(newCurrent.X, 0, fColCount - 1);
  newCurrent.Y = std::clamp(newCurrent.Y, 0, fRowCount - 1);
  if (newCurrent != fCurrent) MoveCurrentCell(newCurrent.X, newCurrent.Y, true, true);
}

void TNVclCustomGrid::MoveColumnTo(int AFromIndex, int AToIndex) {
  if (AFromIndex == AToIndex) return;
  // The current cell, the anchor and the editor follow the move: both ends stay in the matrix.
  CheckMoveIndices(AFromIndex, AToIndex, fColCount);
  const bool hasWidths = !fColWidths.empty();
  if (hasWidths) {
    MoveExtent(fColWidths, AFromIndex, AToIndex);
    MoveExtent(fTabStops, AFromIndex, AToIndex);
    MoveExtent(fColAlignments, AFromIndex, AToIndex);
  }
  // Renumbers a column index the way the move renumbers the columns. Moving 1 to 4 sends 1 to 4
  // and takes 2, 3 and 4 down by one; moving 4 to 1 sends 4 to 1 and takes 1, 2 and 3 up by one.
  auto adjust = [&](int& c) {
    if (c == AFromIndex)
      c = AToIndex;
    else if (AFromIndex < AToIndex && c > AFromIndex && c <= AToIndex)
      --c;
    else if (AFromIndex > AToIndex && c >= AToIndex && c < AFromIndex)
      ++c;
  };
  adjust(fCurrent.X);
  adjust(fAnchor.X);
  // An editor column of -1 means that the editor stands on no cell, so there is nothing to
  // renumber.
  if (fInplaceCol != -1) adjust(fInplaceCol);
  // Only the columns between the two ends changed places; the others keep their pixels.
  InvalidateGridRect(TGridRect(std::min(AFromIndex, AToIndex), 0, std::max(AFromIndex, AToIndex), VisibleRowCount() + fTopLeft.Y));
  DoColumnMoved(AFromIndex, AToIndex);
  if (hasWidths) ColWidthsChanged();
  SyncInplaceEditor();
}

void TNVclCustomGrid::MoveRowTo(int AFromIndex, int AToIndex) {
  CheckMoveIndices(AFromIndex, AToIndex, fRowCount);
  const bool hasHeights = !fRowHeights.empty();
  if (hasHeights) MoveExtent(fRowHeights, AFromIndex, AToIndex);
  auto adjust = [&](int& r) {
    if (r == AFromIndex)
      r = AToIndex;
    else if (AFromIndex < AToIndex && r > AFromIndex && r <= AToIndex)
      --r;
    else if (AFromIndex > AToIndex && r >= AToIndex && r < AFromIndex)
      ++r;
  };
  // Equal indexes pass the range check and skip the renumbering, but the notification below still
  // goes out.
  if (AFromIndex != AToIndex) {
    adjust(fCurrent.Y);
    adjust(fAnchor.Y);
    if (fInplaceRow != -1) adjust(fInplaceRow);
  }
  DoRowMoved(AFromIndex, AToIndex);
  if (hasHeights) RowHeightsChanged();
  SyncInplaceEditor();
}

void TNVclCustomGrid::DeleteColumn(int AIndex) {
  if (AIndex < 0 || AIndex >= fColCount) throw EInvalidGridOperation(SGridIndexOutOfRange);
  // The column is first moved to the end, which shifts the ones behind it down with their extents,
  // and the shorter count then cuts it off. In a grid with one column, SetColCount raises the 0
  // back to 1 and the column stays.
  MoveColumnTo(AIndex, fColCount - 1);
  SetColCount(fColCount - 1);
}

void TNVclCustomGrid::DeleteRow(int AIndex) {
  if (AIndex < 0 || AIndex >= fRowCount) throw EInvalidGridOperation(SGridIndexOutOfRange);
  // As with columns, the row is moved last and then cut off; the sole row of a grid is not
  // removed.
  MoveRowTo(AIndex, fRowCount - 1);
  SetRowCount(fRowCount - 1);
}

// ---- invalidation

void TNVclCustomGrid::InvalidateGridRect(const TGridRect& ARange) {
  if (!HandleAllocated()) return;
  const TRect r = GridRectToClientRect(ARange, true);
  if (!r.IsEmpty()) InvalidateRect(r);
}

void TNVclCustomGrid::InvalidateCellAt(int ACol, int ARow) { InvalidateGridRect(TGridRect(ACol, ARow, ACol, ARow)); }

void TNVclCustomGrid::InvalidateRowEdges(const TGridRect& ARange) {
  const int he = GetHorzEdgeWidth();
  if (he <= 0 || !HandleAllocated()) return;
  const TRect r = GridRectToClientRect(ARange, true);
  if (r.IsEmpty()) return;
  const int line = LayoutLineWidth();
  // The cells begin behind the edge, so their rectangle leaves out the strips at both sides; these
  // are invalidated separately, together with the line above the rows.
  InvalidateRect(TRect{0, r.Top - line, he, r.Bottom});
  InvalidateRect(TRect{ClientWidth() - he, r.Top - line, ClientWidth(), r.Bottom});
}

void TNVclCustomGrid::InvalidateRows(int AFirst, int ALast) {
  if (ALast < AFirst) return;
  // Reaches one column past the fully visible ones, so that a partly visible column at the side is
  // repainted too. GridRectToClientRect cuts off what lies beyond.
  const TGridRect range(0, AFirst, fTopLeft.X + VisibleColCount() + 1, ALast);
  InvalidateGridRect(range);
  InvalidateRowEdges(range);
}

void TNVclCustomGrid::InvalidateColumn(int ACol) {
  InvalidateGridRect(TGridRect(ACol, 0, ACol, fTopLeft.Y + VisibleRowCount() + 1));
}

void TNVclCustomGrid::InvalidateRowsFullWidth(const TGridRect& ARange) {
  if (!HandleAllocated()) return;
  TGridDrawInfo d;
  CalcDrawInfo(d);
  TRect r = GridRectToClientRect(ARange, true);
  if (r.IsEmpty()) return;
  // Widened by the lines above and below, and sideways to the whole client area, so the space
  // beside the last column is repainted as well.
  r.Top -= d.Vert.EffectiveLineWidth;
  r.Bottom += d.Vert.EffectiveLineWidth;
  r.Left = 0;
  r.Right = ClientWidth();
  InvalidateRect(r);
}

void TNVclCustomGrid::InvalidateSelectionChange(const TGridRect& AOldSelection) {
  if (!HandleAllocated()) return;
  // Both ranges are measured in the layout of this moment, so callers scroll first and call this
  // afterwards. Cells selected before and after are left alone.
  const TRect r1 = GridRectToClientRect(AOldSelection, true);
  const TRect r2 = GridRectToClientRect(Selection(), true);
  TRect parts[4];
  DiffRects(r1, r2, parts);
  for (const TRect& r : parts)
    if (!r.IsEmpty()) InvalidateRect(r);
}

void TNVclCustomGrid::InvalidateSelection() {
  if (TStyleManager::IsCustomStyleActive())
    Invalidate();
  else
    InvalidateGridRect(Selection());
}

// Also decides the layout: CalcFixedParts gives columns a line width of 0 when this is false, so
// cell positions differ between a custom style and the platform's look.
bool TNVclCustomGrid::ShowVerticalLines() const { return !TStyleManager::IsCustomStyleActive(); }

// ---- notifications

void TNVclCustomGrid::DoFixedCellClick(int ACol, int ARow) {
  if (OnFixedCellClick) OnFixedCellClick(this, ACol, ARow);
}

void TNVclCustomGrid::TopLeftChanged() {
  if (fEditorMode && fInplaceEdit) SyncInplaceEditor();
}

void TNVclCustomGrid::ColWidthsChanged() {
  // ChangeScale disables alignment while it sets many widths, and syncs the ranges itself when
  // done.
  if (!AlignDisabled()) SyncScrollRanges();
  SyncInplaceEditor();
}

void TNVclCustomGrid::RowHeightsChanged() {
  if (!AlignDisabled()) SyncScrollRanges();
  SyncInplaceEditor();
}

void TNVclCustomGrid::ChangeScale(int AM, int AD) {
  if (AD == 0 || AM == AD) return;
  // Keeps the per-cell setters below from syncing the scroll ranges each time. It has to be
  // matched by EnableAlign on both ways out, which is why the catch block repeats the closing
  // steps before it passes the exception on.
  DisableAlign();
  try {
    // An extent scaled past the integer range stays at its end: a wide cell stays wide and
    // keeps its sign (a negative extent hides the cell).
    const auto scaled = [&](int AExtent) { return nx_graphics::HeldWithinPlane(Int64{AM} * AExtent / AD); };
    // Assigned directly, since SetDefaultColWidth would clear the individual widths that are
    // scaled next. Scaling by 3 / 2 takes 64 to 96 and 25 to 37, as the division drops the
    // fraction.
    fDefaultColWidth = scaled(fDefaultColWidth);
    // The check matters: SetColWidths would create a table for a grid that has none.
    if (!fColWidths.empty())
      for (int i = 0; i < fColCount; ++i) SetColWidths(i, scaled(GetColWidths(i)));
    fDefaultRowHeight = scaled(fDefaultRowHeight);
    if (!fRowHeights.empty())
      for (int i = 0; i < fRowCount; ++i) SetRowHeights(i, scaled(GetRowHeights(i)));
    // The control's own size after its cells': a size taken with the cells of the old scale
    // would scroll back the rows that no longer seemed to fit.
    nx_widgets::TScrollingWinControl::ChangeScale(AM, AD);
    if (fInplaceEdit && fInplaceEdit->EditorVisible()) fInplaceEdit->Move(CellRect(fCurrent.X, fCurrent.Y));
  } catch (...) {
    EnableAlign();
    SyncScrollRanges();
    Invalidate();
    throw;
  }
  EnableAlign();
  SyncScrollRanges();
  Invalidate();
}

// ---- streaming

std::vector<int> TNVclCustomGrid::ExtentsValues(const TGridExtents& AExtents, int ACount, int ADefault) {
  // Writes out one value per cell, without the leading count of the table, and fills in the
  // default where there is no table. The result has the length that ReadGridExtentsList asks for.
  std::vector<int> values(static_cast<size_t>(std::max(0, ACount)));
  for (int i = 0; i < ACount; ++i) values[static_cast<size_t>(i)] = ExtentAt(AExtents, i, ADefault);
  return values;
}

void TNVclCustomGrid::ReadColWidths(TComponentReader& AReader) {
  // The list is read to its end before the first width is set, so a malformed one throws with the
  // grid's widths unchanged. The column count must already be the one the list was written with.
  const std::vector<int> values = ReadGridExtentsList(AReader, fColCount);
  for (int i = 0; i < fColCount; ++i) SetColWidths(i, values[static_cast<size_t>(i)]);
}

void TNVclCustomGrid::ReadRowHeights(TComponentReader& AReader) {
  const std::vector<int> values = ReadGridExtentsList(AReader, fRowCount);
  for (int i = 0; i < fRowCount; ++i) SetRowHeights(i, values[static_cast<size_t>(i)]);
}

void TNVclCustomGrid::ReadColAlignments(TComponentReader& AReader) {
  const std::vector<int> values = ReadGridExtentsList(AReader, fColCount);
  // The values are cast to TGridAlignment below, so they are checked as a whole first; a bad one
  // throws before any column is changed.
  for (int v : values)
    if (v < 0 || v > 2) throw EReadError(Format(u"Grid extents: %d is no column alignment", {v}));
  for (int i = 0; i < fColCount; ++i) SetColAlignments(i, static_cast<TGridAlignment>(values[static_cast<size_t>(i)]));
}

void TNVclCustomGrid::DefineProperties(TFiler& AFiler) { DefinePropertiesAgainst(AFiler, nullptr); }

void TNVclCustomGrid::DefinePropertiesAgainst(TFiler& AFiler, const TNVclCustomGrid* AAncestor) {
  // With this off the three properties are not defined at all, which leaves out reading as well as
  // writing.
  if (!fSaveCellExtents) return;
  auto hasData = [&](const TGridExtents& AMine, const TGridExtents TNVclCustomGrid::* AMember) {
    // Against an ancestor, a table is stored when CompareExtents finds a difference; without one,
    // when the table exists. A grid with default extents therefore stores no lists.
    if (AAncestor) return !CompareExtents(AMine, AAncestor->*AMember);
    return !AMine.empty();
  };
  AFiler.DefineProperty(
      u"ColWidths", [this](TComponentReader& r) { ReadColWidths(r); },
      [this](TComponentWriter& w) {
        WriteGridExtentsList(w, ExtentsValues(fColWidths, fColCount, fDefaultColWidth));
      },
      hasData(fColWidths, &TNVclCustomGrid::fColWidths));
  AFiler.DefineProperty(
      u"RowHeights", [this](TComponentReader& r) { ReadRowHeights(r); },
      [this](TComponentWriter& w) {
        WriteGridExtentsList(w, ExtentsValues(fRowHeights, fRowCount, fDefaultRowHeight));
      },
      hasData(fRowHeights, &TNVclCustomGrid::fRowHeights));
  AFiler.DefineProperty(
      u"ColAligments", [this](TComponentReader& r) { ReadColAlignments(r); },
      [this](TComponentWriter& w) {
        WriteGridExtentsList(w, ExtentsValues(fColAlignments, fColCount, static_cast<int>(fDefaultColAlignment)));
      },
      hasData(fColAlignments, &TNVclCustomGrid::fColAlignments));
}

// ---- window messages that belong to the model

void TNVclCustomGrid::Resize() {
  TScrollingWinControl::Resize();
  // The base class goes first; the scroll ranges depend on how many cells fit into the new size.
  SyncScrollRanges();
  Invalidate();
}

bool TNVclCustomGrid::WantsKey(Word AKey) const {
  switch (AKey) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return true;
    // Tab moves between cells only if goTabs is set and whole rows are not selected; otherwise the
    // grid does not claim the key.
    case VK_TAB: return !HasOption(goRowSelect) && HasOption(goTabs);
    // Return is claimed only by a grid that can be edited.
    case VK_RETURN: return HasOption(goEditing);
    default: return false;
  }
}

}  // namespace nx_nvcl
