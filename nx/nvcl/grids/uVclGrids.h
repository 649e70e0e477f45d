// The framework's grid base and the grids on it.
//
// TNVclCustomGrid is a windowed control showing a matrix of cells: a band of fixed columns
// on the left and fixed rows on top that do not scroll, a scrollable body, a current cell
// with an anchor spanning the selection, per-cell extents (a negative one hides the cell),
// sizing and moving of columns and rows with the mouse, hot-tracked fixed cells and an
// in-place editor (TNVclInplaceEdit, TNVclInplaceEditList with its pick list). Descendants
// change it through its virtual hooks: edge margins, row edge strips, the frame around the
// focused rows, colours. TNVclCustomDrawGrid fires events for its hooks; TNVclStringGrid
// keeps a string and an object per cell in sparse storage (TSparsePointerArray, TSparseList,
// TStringSparseList) and paints the strings.
//
// The unit is split by subject: model, geometry and streams (uVclGrids.cpp), scrolling and
// the scroll bars (uVclGrids.Scroll.cpp), painting (uVclGrids.Paint.cpp), keyboard and mouse
// (uVclGrids.Input.cpp), the in-place editor (uVclGrids.Editor.cpp), the draw and string
// grids (uVclGrids.StringGrid.cpp).
//
// Grid errors raise EInvalidGridOperation with fixed English texts; the sparse lists raise
// the runtime's EListError. Everything runs on the user-interface thread.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/graphics/MirrorCanvas.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/InputMethod.h"
#include "platform/widgets/controls/ListBox.h"
#include "platform/widgets/kernel/PopupWindow.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_widgets::TMouseButton;
using nx_widgets::TShiftState;

NX_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

// F2 puts a grid into editing.
constexpr Word VK_F2 = 0x71;
// A grid posts itself this when its window is made, to take its scroll ranges once the
// window shows.
constexpr Cardinal NXM_GRIDSYNCRANGES = 0x4C11;

// The fixed texts of the grid errors.
extern const char16_t* const SGridIndexOutOfRange;        // "Grid index out of range"
extern const char16_t* const SFixedColTooBig;             // "Fixed column count must be less than column count"
extern const char16_t* const SFixedRowTooBig;             // "Fixed row count must be less than row count"
extern const char16_t* const STooManyDeleted;             // "Too many rows or columns deleted"
extern const char16_t* const SGridTooLarge;               // "Grid too large for operation"
extern const char16_t* const SCannotInsertDeleteGridRows; // "Cannot insert or delete rows from grid"

// The highest number of entries an extents array may reach (it must stay below this).
constexpr int MaxGridExtents = 134217726;

struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// An inclusive range of cells.
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  TGridRect() = default;
  TGridRect(int ALeft, int ATop, int ARight, int ABottom) : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  TGridCoord TopLeft() const { return {Left, Top}; }
  TGridCoord BottomRight() const { return {Right, Bottom}; }
  // "(Left, Top)(Right, Bottom)".
  String ToString() const;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum TGridOption : unsigned {
  goFixedVertLine = 0, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
  goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking,
  goFixedColClick, goFixedRowClick, goFixedHotTrack, goFixedColDefAlign, goFixedRowDefAlign
};
// A set of TGridOption: bit n for option n.
using TGridOptions = uint32_t;
constexpr TGridOptions GridOpt(TGridOption AOption) { return TGridOptions{1} << AOption; }
template <class... T>
constexpr TGridOptions GridOpts(T... AOptions) {
  return (TGridOptions{0} | ... | GridOpt(AOptions));
}

enum TGridDrawStateBit : unsigned {
  gdSelected = 1, gdFocused = 2, gdFixed = 4, gdRowSelected = 8, gdHotTrack = 16, gdPressed = 32, gdSortMarker = 64
};
using TGridDrawState = unsigned;

enum class TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
enum class TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
enum class TEditStyle { esSimple, esEllipsis, esPickList };
enum class TGridScrollBars { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TGridAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// The sort markers of the data grids' header cells; the base passes sstNxNone.
enum TNxSortStateBit : unsigned { sstNxNone = 1, sstNxUp = 2, sstNxDown = 4 };
using TNxSortState = unsigned;

struct THotTrackCellInfo {
  bool Pressed = false;
  TMouseButton Button = TMouseButton::mbLeft;
  // (-1, -1, -1, -1): no hot cell.
  TGridRect Rect{-1, -1, -1, -1};
  TGridCoord Coord() const { return Rect.TopLeft(); }
};

class TNVclCustomGrid;

// The layout's pixel bounds. Widths, heights and the line width may hold any 32-bit value
// (a form stream carries them as they are): the layout takes a cell's extent and the line
// width within MaxGridPixels, and holds a running sum along an axis within MaxGridPixelSum,
// so one more step never leaves the integer range. The stored values stay as they are.
constexpr int MaxGridPixels = nx_graphics::kMaxPlace;
constexpr int MaxGridPixelSum = nx_graphics::kMaxPixelSum;
inline int GridPixelSum(Int64 AValue) {
  return nx_graphics::HeldWithin(AValue, MaxGridPixelSum);
}
inline int GridPixelBound(int AValue) { return std::clamp(AValue, -MaxGridPixels, MaxGridPixels); }

// One axis of the visible layout (pixels or cell indexes).
struct TGridAxisDrawInfo {
  int GridBegin = 0;
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;
  int GridBoundary = 0;
  int GridExtent = 0;
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;
  int FixedCellCount = 0;
  int FirstGridCell = 0;
  int GridCellCount = 0;
  // The extents of the axis: an extents array (slot 0 the count) or none, and the default.
  const std::vector<int>* Extents = nullptr;
  int DefaultExtent = 0;
  int GetExtent(int AIndex) const {
    return GridPixelBound(Extents && AIndex >= 0 && AIndex < (*Extents)[0]
                              ? (*Extents)[static_cast<size_t>(AIndex) + 1]
                              : DefaultExtent);
  }
  // The first cell from which on every cell has the default extent.
  int DefaultFrom() const { return Extents ? (*Extents)[0] : 0; }
  // Whether no cell from AIndex on has a size (the default extent is 0 or less): they show
  // nothing, however many there are.
  bool NoSizeFrom(int AIndex) const { return AIndex >= DefaultFrom() && GetExtent(AIndex) <= 0; }
  // Whether no cell from AIndex on moves a position forward (not even by its line).
  bool StandsFrom(int AIndex) const {
    return AIndex >= DefaultFrom() && Int64(GetExtent(AIndex)) + EffectiveLineWidth <= 0;
  }
  // APos moved past cell AIndex and its line, forward or back.
  int Advance(int APos, int AIndex) const { return GridPixelSum(Int64(APos) + GetExtent(AIndex) + EffectiveLineWidth); }
  // APos moved past the cells AFrom to ATo - 1 and their lines, the cells of extent -1 left
  // out; the cells of the default extent at once, however many.
  int AdvanceOver(int APos, int AFrom, int ATo) const {
    const int arrayEnd = std::min(ATo, DefaultFrom());
    for (int i = AFrom; i < arrayEnd; ++i)
      if (GetExtent(i) != -1) APos = Advance(APos, i);
    const int first = std::max(AFrom, arrayEnd);
    if (first >= ATo || GetExtent(first) == -1) return APos;
    return GridPixelSum(Int64(APos) + (Int64(ATo) - first) * (Int64(GetExtent(first)) + EffectiveLineWidth));
  }
  int Retreat(int APos, int AIndex) const { return GridPixelSum(Int64(APos) - GetExtent(AIndex) - EffectiveLineWidth); }
};

struct TGridDrawInfo {
  TGridAxisDrawInfo Horz;
  TGridAxisDrawInfo Vert;
};

// Extents arrays: empty means absent (every cell has the default); else slot 0 holds the
// number N of cells and slots 1..N their values.
using TGridExtents = std::vector<int>;
// Resizes at AIndex by AAmount, new slots from AIndex on set to ADefault; raises the grid
// errors for an index outside the array, a count below 0 or one reaching MaxGridExtents.
void ModifyExtents(TGridExtents& AExtents, int AIndex, int AAmount, int ADefault);
void UpdateExtents(TGridExtents& AExtents, int ANewSize, int ADefault);
void MoveExtent(TGridExtents& AExtents, int AFromIndex, int AToIndex);
bool CompareExtents(const TGridExtents& A, const TGridExtents& B);

// The readers and writer of the streamed extents ("ColWidths", "RowHeights", "ColAligments"):
// byte 1, one integer per cell in the writer's compact form, byte 0. The reader takes exactly
// ACount integers (each of the 1-, 2- or 4-byte forms) and the end byte and answers them;
// anything else raises EReadError and nothing is answered.
std::vector<int> ReadGridExtentsList(TComponentReader& AReader, int ACount);
void WriteGridExtentsList(TComponentWriter& AWriter, const std::vector<int>& AValues);

// Up to four rectangles covering the parts of R1 and R2 that are not in both.
void DiffRects(const TRect& R1, const TRect& R2, TRect (&AResult)[4]);

// A colour's luminance moved by ASteps of the 240-step HLS scale (negative darker). The
// hue and saturation are kept; the rounding is to the nearest integer at each conversion.
TColor ShiftColorLuminance(TColor AColor, int ASteps);

class TNVclInplaceEdit;
class TNVclInplaceEditList;

using TFixedCellClickEvent = std::function<void(TObject* ASender, int ACol, int ARow)>;

class TNVclCustomGrid : public nx_widgets::TScrollingWinControl, public IDefinedProperties {
 public:
  explicit TNVclCustomGrid(TComponent* AOwner);
  ~TNVclCustomGrid() override;
  void BeforeDestruction() override;

  // ---- counts and extents
  int ColCount() const { return fColCount; }
  void SetColCount(int AValue);
  int RowCount() const { return fRowCount; }
  void SetRowCount(int AValue);
  int FixedCols() const { return fFixedCols; }
  void SetFixedCols(int AValue);
  int FixedRows() const { return fFixedRows; }
  void SetFixedRows(int AValue);
  int DefaultColWidth() const { return fDefaultColWidth; }
  void SetDefaultColWidth(int AValue);
  int DefaultRowHeight() const { return fDefaultRowHeight; }
  void SetDefaultRowHeight(int AValue);
  int GetColWidths(int AIndex) const;
  void SetColWidths(int AIndex, int AValue);
  int GetRowHeights(int AIndex) const;
  void SetRowHeights(int AIndex, int AValue);
  bool GetTabStops(int AIndex) const;
  void SetTabStops(int AIndex, bool AValue);
  TGridAlignment GetColAlignments(int AIndex) const;
  void SetColAlignments(int AIndex, TGridAlignment AValue);
  TGridAlignment GetCellAlignments(int ACol, int ARow) const;
  TGridAlignment DefaultColAlignment() const { return fDefaultColAlignment; }
  void SetDefaultColAlignment(TGridAlignment AValue);
  int GridLineWidth() const { return fGridLineWidth; }
  void SetGridLineWidth(int AValue);
  // The line width the layout works with: the stored one within 0..MaxGridPixels.
  int LayoutLineWidth() const { return std::clamp(fGridLineWidth, 0, MaxGridPixels); }
  bool SaveCellExtents() const { return fSaveCellExtents; }
  void SetSaveCellExtents(bool AValue) { fSaveCellExtents = AValue; }
  const TGridExtents& ColWidthsArray() const { return fColWidths; }
  const TGridExtents& RowHeightsArray() const { return fRowHeights; }

  // ---- position and selection
  int Col() const { return fCurrent.X; }
  void SetCol(int AValue);
  int Row() const { return fCurrent.Y; }
  void SetRow(int AValue);
  int LeftCol() const { return fTopLeft.X; }
  void SetLeftCol(int AValue);
  int TopRow() const { return fTopLeft.Y; }
  void SetTopRow(int AValue);
  TGridCoord Anchor() const { return fAnchor; }
  TGridRect Selection() const;
  void SetSelection(const TGridRect& AValue);
  int ColOffset() const { return fColOffset; }

  TGridOptions Options() const { return fOptions; }
  void SetOptions(TGridOptions AValue);
  bool HasOption(TGridOption AOption) const { return (fOptions & GridOpt(AOption)) != 0; }
  TGridOptions DesignOptionsBoost() const { return fDesignOptionsBoost; }
  void SetDesignOptionsBoost(TGridOptions AValue) { fDesignOptionsBoost = AValue; }
  // The grid is being designed (the design options are added to hit tests).
  bool Designing() const { return fDesigning; }
  void SetDesigning(bool AValue) { fDesigning = AValue; }
  // Right-to-left layout.
  bool UseRightToLeftAlignment() const override { return fRightToLeft; }
  void SetRightToLeft(bool AValue);

  TGridScrollBars ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TGridScrollBars AValue);
  nx_widgets::TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(nx_widgets::TBorderStyle AValue);
  TGridDrawingStyle DrawingStyle() const { return fDrawingStyle; }
  void SetDrawingStyle(TGridDrawingStyle AValue);
  TGridDrawingStyle InternalDrawingStyle() const { return fInternalDrawingStyle; }
  TColor FixedColor() const { return fFixedColor; }
  void SetFixedColor(TColor AValue);
  TColor GradientStartColor() const { return fGradientStartColor; }
  void SetGradientStartColor(TColor AValue);
  TColor GradientEndColor() const { return fGradientEndColor; }
  void SetGradientEndColor(TColor AValue);
  bool DefaultDrawing() const { return fDefaultDrawing; }
  void SetDefaultDrawing(bool AValue);
  bool GreyIfReadOnly() const { return fGreyIfReadOnly; }
  void SetGreyIfReadOnly(bool AValue) { fGreyIfReadOnly = AValue; }
  bool VirtualView() const { return fVirtualView; }
  void SetVirtualView(bool AValue) { fVirtualView = AValue; }
  bool EditorMode() const { return fEditorMode; }
  void SetEditorMode(bool AValue);
  TGridState GridState() const { return fGridState; }
  const THotTrackCellInfo& HotTrackCell() const { return fHotTrackCell; }

  // ---- geometry
  void CalcDrawInfo(TGridDrawInfo& ADrawInfo) const;
  void CalcDrawInfoFor(TGridDrawInfo& ADrawInfo, int AWidth, int AHeight) const;
  void CalcFixedParts(TGridDrawInfo& ADrawInfo) const;
  TRect CellRect(int ACol, int ARow) const;
  TRect CellRangeRect(int ALeft, int ATop, int ARight, int ABottom) const;
  TRect GridRectToClientRect(const TGridRect& ARange, bool AIncludeLine) const;
  TGridCoord PointToCell(int AX, int AY, const TGridDrawInfo& ADrawInfo) const;
  TGridCoord MouseCoord(int AX, int AY) const;
  void MouseToCell(int AX, int AY, int& ACol, int& ARow) const;
  TGridCoord MaxTopLeftFor(TGridCoord ACell, const TGridDrawInfo& ADrawInfo) const;
  int GridWidth() const;
  int GridHeight() const;
  int VisibleColCount() const;
  int VisibleRowCount() const;
  int TextWidthToColWidth(int ATextLength, const String& ACaption, TObject* AColumnObject);
  virtual int CharsToColWidth(int AChars, const String& ACaption, TObject* AColumnObject);

  // ---- updates and operations
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  bool IsUpdating() const { return fUpdateCount > 0; }
  void MoveCurrentCell(int ACol, int ARow, bool AMoveAnchor, bool AShow);
  void MoveAnchorTo(TGridCoord ACell);
  void MoveFocusTo(int ACol, int ARow, bool AMoveAnchor);
  void MoveTopLeft(int ALeft, int ATop);
  void ScrollCellIntoView(TGridCoord ACell);
  void ResizeGrid(int ACols, int ARows);
  void AdjustCellCount(int AIndex, int AAmount, bool ARows);
  void MoveColumnTo(int AFromIndex, int AToIndex);
  void MoveRowTo(int AFromIndex, int AToIndex);
  virtual void DeleteColumn(int AIndex);
  virtual void DeleteRow(int AIndex);
  void InvalidateCellAt(int ACol, int ARow);
  void InvalidateGridRect(const TGridRect& ARange);
  void InvalidateRow(int ARow) { InvalidateRows(ARow, ARow); }
  // Rows AFirst to ALast as one area (what invalidating each of them covers).
  void InvalidateRows(int AFirst, int ALast);
  void InvalidateColumn(int ACol);
  void InvalidateRowsFullWidth(const TGridRect& ARange);
  void InvalidateAll() { Invalidate(); }
  void InvalidateRowEdges(const TGridRect& ARange);
  // The DPI change: the bounds, and the widths and heights scaled by AM / AD.
  void ChangeScale(int AM, int AD) override;

  // ---- scrolling (uVclGrids.Scroll.cpp)
  void TopLeftMoved(TGridCoord AOldTopLeft);
  void ScrollCells(int ADX, int ADY, const TGridDrawInfo& ADrawInfo);
  void SyncScrollRanges();
  void SyncScrollPositions();
  void ScrollBarAction(int ABar, int ACode, int APos, bool AUseRightToLeft);
  // The 0..127 scale position of a bar, and whether it can scroll.
  int GridScrollPos(int ABar) const { return ScrollPos(ABar); }
  int GridScrollMax(int ABar) const { return ScrollInfo(ABar).Max; }

  // ---- the in-place editor (uVclGrids.Editor.cpp)
  TNVclInplaceEdit* InplaceEditor() const { return fInplaceEdit; }
  void ShowInplaceEditor();
  void HideInplaceEditor();
  void SyncInplaceEditor();
  void RemoveInplaceEditor();
  void CommitEditText();
  void ResetInplaceEditor();
  void ShowEditorWithChar(WideChar AChar);
  virtual bool EditorCanShow();
  bool HasActiveFocus() const;
  // The time (application clock) of the last left press on the grid itself, plus 1; 0 when
  // there was none since the editor took one as a double-click.
  UInt64 LastClickTime() const { return fLastClickTime; }

  TFixedCellClickEvent OnFixedCellClick;
  // Asked first when the wheel turns towards the user (down) or away (up); true takes the
  // wheel and the grid does nothing more.
  std::function<bool(nx_widgets::TShiftState, TPoint)> OnMouseWheelDown;
  std::function<bool(nx_widgets::TShiftState, TPoint)> OnMouseWheelUp;

  // ---- the window layer
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;
  bool WantsKey(Word AKey) const override;
  uint32_t WindowExStyle() const override;
  uint32_t WindowStyle() const override;
  void DefineProperties(TFiler& AFiler) override;
  // The extents properties, written when they differ from AAncestor's (without one: when
  // the grid has per-cell values).
  void DefinePropertiesAgainst(TFiler& AFiler, const TNVclCustomGrid* AAncestor);
  // The canvas of the paint under way (set during Paint), else nil.
  TCanvas* PaintCanvas() const { return fPaintCanvas; }

  // Public for the draw grid's users and the tests: the keyboard and mouse entries.
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  bool DoMouseWheelDown(TShiftState AShift, TPoint AMousePos);
  // The designer's hit test: the point lies over a divider that may be dragged.
  bool IsOverSizingLine(int AX, int AY);
  bool DoMouseWheelUp(TShiftState AShift, TPoint AMousePos);

  // Painting state (uVclGrids.Paint.cpp) kept for the hooks.
  TColor InternalColor() const { return fInternalColor; }
  // The paint under way draws through a mirrored canvas (a right-to-left grid): cell
  // rectangles are then answered in left-to-right coordinates, which the canvas mirrors.
  bool CanvasMirrored() const { return fPaintMirror != nullptr && fPaintMirror->Mirrored(); }

 protected:
  // The program's wheel handler for a WM_MOUSEWHEEL; true when it took the wheel.
  bool WheelTakenByHandler(const TMessage& AMessage);
  friend class TNVclInplaceEdit;
  friend class TNVclInplaceEditList;
  friend class TNxUpdateScrollRange;

  // ---- virtual hooks, base behaviour in the cpp files
  virtual void AfterEraseBackground() {}
  virtual void HitTestSizing(int AX, int AY, TGridState& AState, int& AIndex, int& ASizingPos, int& ASizingOfs,
                             TGridDrawInfo& ADrawInfo);
  virtual TNVclInplaceEdit* NewInplaceEditor();
  virtual TGridRect CellToGridRect(TGridCoord ACell) { return TGridRect(ACell.X, ACell.Y, ACell.X, ACell.Y); }
  virtual void InvalidateSelectionChange(const TGridRect& AOldSelection);
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  virtual void DrawCellExt(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, bool AFlag) {}
  virtual void DrawStyledCell(const TRect& ARect, TColor AColor, TGridDrawState AState, int ACol, int ARow,
                              TNxSortState ASortState);
  virtual void DrawCellHighlight(const TRect& ARect, TGridDrawState AState, int ACol, int ARow);
  virtual bool SelectCell(int ACol, int ARow) { return true; }
  virtual TColor GetInternalColor() { return fInternalColor; }
  virtual bool ShowVerticalLines() const;
  virtual void InvalidateSelection();
  virtual int GetHorzEdgeWidth() const { return 0; }
  virtual int GetVertEdgeWidth() const { return 0; }
  virtual void DrawRowEdge(const TRect& ARect, int ARow, bool AIsLeft, int ALineWidth) {}
  virtual bool HasFocusFrame() const { return false; }
  virtual TColor GetFocusFrameColor() const { return 0; }
  virtual TColor GetHighlightColor();
  virtual TColor GetThemedLineColor();
  virtual TColor GetThemedColor();
  virtual TColor GetThemedFixedLineColor();
  virtual TColor GetThemedFixedColor();
  virtual bool ShowRowSelectFocus() const { return true; }
  // A descendant that keeps the vertical bar itself (its range, position and visibility):
  // the grid's scroll ranges then leave that bar alone.
  virtual bool OwnsVertScrollBar() const { return false; }

  // ---- notifications
  virtual bool EditorAcceptsKey(WideChar AKey) { return true; }
  virtual bool CanGridAcceptKey(Word AKey, TShiftState AShift) { return true; }
  virtual bool EditorCanModify() { return fCanEditModify; }
  virtual void DoFixedCellClick(int ACol, int ARow);
  virtual String FetchEditText(int ACol, int ARow) { return String(); }
  virtual void StoreEditText(int ACol, int ARow, const String& AValue) {}
  virtual int FetchEditLimit() { return 0; }
  virtual String FetchEditMask(int ACol, int ARow) { return String(); }
  virtual TEditStyle FetchEditStyle(int ACol, int ARow) { return TEditStyle::esSimple; }
  virtual void FetchPickListItems(int ACol, int ARow, TStrings& AItems) {}
  virtual void DoColumnMoved(int AFromIndex, int AToIndex) {}
  virtual void DoRowMoved(int AFromIndex, int AToIndex) {}
  virtual void SizeChanged(int AOldColCount, int AOldRowCount) {}
  virtual void TopLeftChanged();
  virtual void ExtendSelectionTowards(unsigned ADirections);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual bool StartColDrag(int& AOrigin, int& ADestination, TPoint AMousePt) { return true; }
  virtual bool StartRowDrag(int& AOrigin, int& ADestination, TPoint AMousePt) { return true; }
  virtual bool AcceptColDrag(int AOrigin, int& ADestination, TPoint AMousePt) { return true; }
  virtual bool AcceptRowDrag(int AOrigin, int& ADestination, TPoint AMousePt) { return true; }
  virtual bool FinishColDrag(int AOrigin, int& ADestination, TPoint AMousePt) { return true; }
  virtual bool FinishRowDrag(int AOrigin, int& ADestination, TPoint AMousePt) { return true; }

  // OnClick fires where the grid says (a cell chosen), not on every release of the button.
  void Click() override;
  void Resize() override;
  void CreateWnd() override;
  void DoEnter() override;
  void DoExit() override;
  // Whether the focus has gone to a modal form other than the grid's own.
  bool FocusBorrowedByModal() const;
  void PaintNonClient(TCanvas& ACanvas) override;

  // Painting helpers.
  void DrawFocusFrame(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo);
  void PaintRowEdges(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo);
  void DrawSizingLine(const TGridDrawInfo& ADrawInfo);
  void DrawMoveMarker();
  void FocusRectangle(TCanvas& ACanvas, TRect ARect);

  TCanvas* fPaintCanvas = nullptr;
  // The mirroring canvas of a right-to-left paint under way, else nil.
  nx_graphics::TMirrorCanvas* fPaintMirror = nullptr;
  TColor fInternalColor = nx_graphics::clNone;
  TGridState fGridState = TGridState::gsNormal;
  THotTrackCellInfo fHotTrackCell;

 private:
  void FreeInplaceEditor();
  void ApplyResize(int AOldColCount, int AOldRowCount, const TGridDrawInfo* AOldDrawInfo);
  void ResetPosition();
  void CheckExtentIndex(const TGridExtents& AExtents, int AIndex, int ACount) const;
  void ChangeSize(int ANewColCount, int ANewRowCount);
  int LinePos(const TGridAxisDrawInfo& AAxis, int ALine) const;
  bool CalcAxis(const TGridAxisDrawInfo& AAxis, int AGridRectMin, int AGridRectMax, int& AScreenRectMin,
                int& AScreenRectMax, bool AIncludeLine) const;
  void UpdateScrollBarsShown();
  void SetAxisBar(int ABar, bool AScrollable);
  int ScrollPosFor(int ABar, const TGridDrawInfo& ADrawInfo) const;
  void PixelScroll(int ACode, int APos, int ADirection, const TGridDrawInfo& ADrawInfo);
  void PaintNow();
  void LoadInplaceEditor();
  void GridClick();
  void StartGridTimer();
  void StopGridTimer();
  int MulDivPixels(int AValue) const;
  TRect MoveMarkerRect() const;
  void PaintFeedback(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo);
  bool IsEditorWindow(HWND AWindow) const;
  void CancelMode();
  void MoveAndScroll(int AMouse, int ACellHit, TGridDrawInfo& ADrawInfo, TGridAxisDrawInfo& AAxis, int ABar,
                     TPoint AMousePt);
  // The data-binding observers (edit-grid link, position link).
  void ObserverAdded(int AID, nx_widgets::IObserver* AObserver);
  nx_widgets::IEditGridLinkObserver* GridEditLink() const;
  // Posts the bound record when it is being edited; with ARecover a failure resets the
  // edit and takes the focus back before it goes on.
  void ObserverPost(bool ARecover);
  // MoveCurrentCell (or MoveFocusTo) between the position link's changing and changed.
  void ObservedMove(int ACol, int ARow, bool AFocus, bool AMoveAnchor);
  void TimerTick();
  void UpdateHotTrack(int AX, int AY);
  // The split cursor over a divider (a sizing state), the grid's own cursor elsewhere.
  void ShowSizingCursor(TGridState AState);
  void ClearHotTrack();
  int MaxCellAlong(const TGridAxisDrawInfo& AAxis, int AStart, bool AForColumns) const;
  void ReadColWidths(TComponentReader& AReader);
  void ReadRowHeights(TComponentReader& AReader);
  void ReadColAlignments(TComponentReader& AReader);
  static std::vector<int> ExtentsValues(const TGridExtents& AExtents, int ACount, int ADefault);
  void PaintLines(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo, TColor ALineColor, TColor AFixedLineColor,
                  TColor AFixedColor);
  void PaintCells(TCanvas& ACanvas, const TGridDrawInfo& ADrawInfo, int ACol, int ARow, int AStartX, int AStartY,
                  int AStopX, int AStopY, TColor AColor, TGridDrawState AIncludeDrawState,
                  const TGridRect& ASelection, unsigned AFrameFlags1, unsigned AFrameFlags2);

  TGridCoord fAnchor;
  nx_widgets::TBorderStyle fBorderStyle = nx_widgets::TBorderStyle::bsSingle;
  bool fCanEditModify = true;
  int fColCount = 5;
  TGridCoord fCurrent;
  int fDefaultColWidth = 64;
  int fDefaultRowHeight = 24;
  TGridDrawingStyle fDrawingStyle = TGridDrawingStyle::gdsThemed;
  int fFixedCols = 1;
  int fFixedRows = 1;
  TColor fFixedColor = nx_graphics::clBtnFace;
  TColor fGradientEndColor = 0;
  TColor fGradientStartColor = nx_graphics::clWhite;
  int fGridLineWidth = 1;
  TGridOptions fOptions = 0;
  TPoint fPanPoint;
  int fRowCount = 5;
  TGridScrollBars fScrollBars = TGridScrollBars::ssBoth;
  TGridCoord fTopLeft;
  int fSizingIndex = 0, fSizingPos = 0, fSizingOfs = 0;
  int fMoveIndex = 0, fMovePos = 0;
  TPoint fHitTest;
  TNVclInplaceEdit* fInplaceEdit = nullptr;
  int fInplaceCol = -1, fInplaceRow = -1;
  int fColOffset = 0;
  bool fDefaultDrawing = true;
  bool fEditorMode = false;
  TGridExtents fColWidths, fRowHeights, fTabStops, fColAlignments;
  int fUpdateCount = 0;
  TGridAlignment fDefaultColAlignment = TGridAlignment::taLeftJustify;
  bool fEditorModeBeforeMoving = false;
  bool fGreyIfReadOnly = false;
  bool fSaveCellExtents = true;
  TGridOptions fDesignOptionsBoost = 0;
  bool fVirtualView = false;
  TGridDrawingStyle fInternalDrawingStyle = TGridDrawingStyle::gdsThemed;
  bool fDesigning = false;
  bool fRightToLeft = false;
  bool fSyncingRanges = false;
  bool fTimerRunning = false;
  UInt64 fLastClickTime = 0;
  bool fClickAllowed = false;
  TPoint fLastMouse;
  // The grid's own cursor while a split cursor stands in for it over a divider.
  nx_widgets::TCursor fCursorBeforeSplit = nx_widgets::crDefault;
  nx_widgets::TCursor fSplitCursorShown = nx_widgets::crDefault;
};

// ---- the in-place editor (uVclGrids.Editor.cpp)

class TNVclInplaceEdit : public nx_widgets::TCustomMaskEdit {
 public:
  explicit TNVclInplaceEdit(TComponent* AOwner);

  TNVclCustomGrid* Grid() const { return fGrid; }
  void SetGrid(TNVclCustomGrid* AGrid) { fGrid = AGrid; }
  // Caret after the last character, nothing selected.
  void Deselect();
  void InvalidateEditor();
  void HideEditor();
  bool PosEqual(const TRect& ARect) const;
  void UpdateLoc(const TRect& ALoc);
  bool EditorVisible() const;
  void Move(const TRect& ALoc);
  void FocusEditor();
  // The text length limit: 0 none, -1 read only (every modifying key refused).
  int EditLimit() const { return fEditLimit; }
  void SetEditLimit(int AValue) { fEditLimit = AValue; }
  bool EditCanModify() override;
  virtual void ApplyTextRect();
  virtual void LoadFromGrid();
  // The text rectangle set by ApplyTextRect (client coordinates).
  const TRect& TextRect() const { return fTextRect; }

  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void WndProc(TMessage& AMessage) override;
  // The edit's keys, Tab when the grid has goTabs and Enter when it edits.
  bool WantsKey(Word AKey) const override;

 protected:
  void KeyUp(Word& AKey, TShiftState AShift) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DblClick() override;
  // A double click at (AX, AY) that the editor lets pass without a trace.
  virtual bool IgnoresDoubleClickAt(int AX, int AY) const {
    (void)AX;
    (void)AY;
    return false;
  }
  void Change() override;
  void DoExit() override;
  void InternalMove(const TRect& ALoc, bool ARedraw);
  void SendToGrid(Word& AKey, TShiftState AShift);
  bool CaretAtLeft() const;
  bool CaretAtRight() const;

  TNVclCustomGrid* fGrid = nullptr;
  int fEditLimit = 0;
  TRect fTextRect;
  // Set while the editor is loaded from the grid: no write-back of the text being set.
  bool fLoading = false;
};

// The pick list of the list editor: a top-level list box with incremental search.
// The typed search of a pop-up list: printable characters typed within two seconds of each
// other build a prefix (at most 32 characters) that selects the first item starting with it,
// case aside; Backspace and Esc start it again. The grids' pick lists share it.
class TListTypeAhead {
 public:
  static constexpr UInt64 ResetMs = 2000;
  static constexpr size_t MaxLength = 32;
  const String& Text() const { return fText; }
  // Answers true when the key was used up by the search (AKey is then 0).
  bool KeyPress(nx_widgets::TCustomListBox& AList, WideChar& AKey);

 private:
  String fText;
  UInt64 fTickCount = 0;
};

class TPopupListbox : public nx_widgets::TCustomListBox {
 public:
  explicit TPopupListbox(TComponent* AOwner);
  // The editor keeps the focus while its list is open: a click in the list chooses a row
  // without taking the focus (which would close the list before the row is chosen).
  bool CanFocus() const override { return false; }
  const String& SearchText() const { return fSearch.Text(); }
  void KeyPress(WideChar& AKey) override;
  std::function<void(TMouseButton, TShiftState, int, int)> OnListMouseUp;

 protected:
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 private:
  TListTypeAhead fSearch;
};

// The string list a pick list is filled through (the list box's items).
class TPickListStrings;

using TOnGetPickListItems = std::function<void(int ACol, int ARow, TStrings& AItems)>;

class TNVclInplaceEditList : public TNVclInplaceEdit {
 public:
  explicit TNVclInplaceEditList(TComponent* AOwner);
  ~TNVclInplaceEditList() override;
  void BeforeDestruction() override;

  TWinControl* ActiveList() const { return fActiveList; }
  int ButtonWidth() const { return fButtonWidth; }
  void SetButtonWidth(int AValue) { fButtonWidth = AValue; }
  int DropDownRows() const { return fDropDownRows; }
  void SetDropDownRows(int AValue) { fDropDownRows = AValue; }
  TEditStyle EditStyle() const { return fEditStyle; }
  bool ListVisible() const { return fListVisible; }
  TPopupListbox* PickList();
  bool PickListLoaded() const { return fPickListLoaded; }
  // The height the pick list drops down with: DropDownRows or the item count rows of 11
  // pixels, plus 4.
  int DropDownHeight() const;
  bool Pressed() const { return fPressed; }
  TRect ButtonRect() const;
  virtual void DropDown();
  virtual void CloseUp(bool AAccept);
  void RestoreContents();
  virtual void DropDownKeys(Word& AKey, TShiftState AShift);
  virtual void EditButtonClicked();
  void ApplyTextRect() override;
  void LoadFromGrid() override;

  TOnGetPickListItems OnGetPickListitems;
  nx_widgets::TNotifyEvent OnEditButtonClick;

  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

  // The input-method state in force when the editor took the focus, and whether the editor
  // changed it since (the data grid applies a column's input method): then it is put back
  // when the editor loses the focus.
  const String& OriginalImeName() const { return fOriginalImeName; }
  nx_widgets::TImeMode OriginalImeMode() const { return fOriginalImeMode; }
  nx_widgets::HKL OriginalKbLayout() const { return fOriginalKbLayout; }
  bool NeedRestoreImeName() const { return fNeedRestoreImeName; }
  void SetNeedRestoreImeName(bool AValue) { fNeedRestoreImeName = AValue; }
  // The pointer is over the editor (kept while the style services are enabled).
  bool MouseInControl() const { return fMouseInControl; }

 protected:
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DblClick() override;
  bool IgnoresDoubleClickAt(int AX, int AY) const override;
  void DoExit() override;
  // A descendant's own list (a lookup list) in place of the pick list.
  void SetActiveList(TWinControl* AList) { fActiveList = AList; }
  void SetListVisible(bool AValue) { fListVisible = AValue; }
  // Shows the pop-up holding a list under the editor (above it when the screen ends first).
  void ShowListPopup(nx_widgets::TNoActivatePopup* APopup, int AWidth, int AHeight);
  // A left click inside the active list accepts its choice.
  void ListMouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY);
  // A value chosen from the pick list (closing it or by a double click): the editor's text,
  // marked modified, and the cell's.
  virtual void StorePickedValue(const String& AValue);

 private:
  void FreePickList();
  void LoadPickItems();
  void RemovePendingChar();
  // AControl is the editor, its active list or a control inside either.
  bool IsOwnControl(const TControl* AControl) const;
  void TrackButton(int AX, int AY);
  void StopTracking();
  void PaintButton(TCanvas& ACanvas);

  int fButtonWidth = nx_widgets::ScrollBarSize();
  nx_widgets::TNoActivatePopup* fPopup = nullptr;
  TPopupListbox* fPickList = nullptr;
  TWinControl* fActiveList = nullptr;
  TEditStyle fEditStyle = TEditStyle::esSimple;
  int fDropDownRows = 0;
  bool fListVisible = false;
  bool fTracking = false;
  bool fPressed = false;
  bool fPickListLoaded = false;
  bool fMouseInControl = false;
  String fOriginalImeName;
  nx_widgets::TImeMode fOriginalImeMode = nx_widgets::TImeMode::imDontCare;
  nx_widgets::HKL fOriginalKbLayout = 0;
  bool fNeedRestoreImeName = false;
};

// ---- the draw grid and the string grid (uVclGrids.StringGrid.cpp)

using TDrawCellEvent = std::function<void(TObject* ASender, int ACol, int ARow, const TRect& ARect, TGridDrawState AState)>;
using TSelectCellEvent = std::function<void(TObject* ASender, int ACol, int ARow, bool& ACanSelect)>;
using TGetEditEvent = std::function<void(TObject* ASender, int ACol, int ARow, String& AValue)>;
using TSetEditEvent = std::function<void(TObject* ASender, int ACol, int ARow, const String& AValue)>;
using TMovedEvent = std::function<void(TObject* ASender, int AFromIndex, int AToIndex)>;

class TNVclCustomDrawGrid : public TNVclCustomGrid {
 public:
  using TNVclCustomGrid::TNVclCustomGrid;

  TMovedEvent OnColumnMoved;
  TDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TMovedEvent OnRowMoved;
  TSelectCellEvent OnSelectCell;
  TSetEditEvent OnSetEditText;
  nx_widgets::TNotifyEvent OnTopLeftChanged;
  TOnGetPickListItems OnGetPickListItems;
  TEditStyle CellEditStyle = TEditStyle::esSimple;

 protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(int ACol, int ARow) override;
  bool ShowVerticalLines() const override { return true; }
  String FetchEditMask(int ACol, int ARow) override;
  String FetchEditText(int ACol, int ARow) override;
  void StoreEditText(int ACol, int ARow, const String& AValue) override;
  void DoColumnMoved(int AFromIndex, int AToIndex) override;
  void DoRowMoved(int AFromIndex, int AToIndex) override;
  void TopLeftChanged() override;
  TEditStyle FetchEditStyle(int ACol, int ARow) override { return CellEditStyle; }
  void FetchPickListItems(int ACol, int ARow, TStrings& AItems) override;
};

class TNVclDrawGrid : public TNVclCustomDrawGrid {
 public:
  using TNVclCustomDrawGrid::TNVclCustomDrawGrid;
};

enum class TSPAQuantum { SPASmall, SPALarge };

// A sparse array of pointers: a directory of sections of 16 (small) or 256 (large) slots,
// sections made on the first write into them.
class TSparsePointerArray {
 public:
  explicit TSparsePointerArray(TSPAQuantum AQuantum);
  ~TSparsePointerArray();
  TSparsePointerArray(const TSparsePointerArray&) = delete;
  TSparsePointerArray& operator=(const TSparsePointerArray&) = delete;

  void* GetAt(int AIndex) const;
  void PutAt(int AIndex, void* AItem);
  // Visits the non-null items in ascending order until AFunc answers non-zero (answered).
  int ForAll(const std::function<int(int, void*)>& AFunc) const;
  void ResetHighBound();
  int HighBound() const { return fHighBound; }
  int SectionCount() const;

 private:
  void** MakeAt(int AIndex);
  std::vector<void**> fSecDir;
  unsigned fIndexMask;
  unsigned fSecShift;
  int fHighBound = -1;
  unsigned fSectionSize;
  mutable int fCachedIndex = -1;
  mutable void* fCachedValue = nullptr;
};

class TSparseList {
 public:
  explicit TSparseList(TSPAQuantum AQuantum);
  void* Get(int AIndex) const;
  void Put(int AIndex, void* AItem);
  void Insert(int AIndex, void* AItem);
  void Delete(int AIndex);
  void Move(int AFromIndex, int AToIndex);
  void Exchange(int AIndex1, int AIndex2);
  void Clear();
  int ForAll(const std::function<int(int, void*)>& AFunc) const { return fList->ForAll(AFunc); }
  int Count() const { return fCount; }
  const TSparsePointerArray& Array() const { return *fList; }

 private:
  static void CheckIndex(int AIndex);
  std::unique_ptr<TSparsePointerArray> fList;
  int fCount = 0;
  TSPAQuantum fQuantum;
};

// The strings of one grid row: an item only for a cell with a text or an object.
class TStringSparseList : public TStrings, public IDefinedProperties {
 public:
  explicit TStringSparseList(TSPAQuantum AQuantum);
  ~TStringSparseList() override;

  String Get(Integer AIndex) const override;
  Integer GetCount() const override { return fList.Count(); }
  TObject* GetObject(Integer AIndex) const override;
  void Put(Integer AIndex, const String& AText) override;
  void PutObject(Integer AIndex, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer AIndex) override;
  void Insert(Integer AIndex, const String& AText) override;
  void InsertObject(Integer AIndex, const String& AText, TObject* AObject) override;
  void Exchange(Integer AIndex1, Integer AIndex2) override;
  void Move(Integer ACurIndex, Integer ANewIndex) override;
  // The cell has an item.
  bool HasItem(int AIndex) const { return fList.Get(AIndex) != nullptr; }
  int ItemCount() const;
  const TSparseList& List() const { return fList; }

  // "List": the number of items, then (index, text) of each in index order.
  void DefineProperties(TFiler& AFiler) override;
  void WriteList(TComponentWriter& AWriter) const;
  // Reads a "List" value: a count that the remaining bytes can hold, then that many pairs
  // of a non-negative index below MaxGridExtents (ascending) and a string. A bad value
  // raises EReadError before the list is touched.
  void ReadList(TComponentReader& AReader);

  nx_widgets::TNotifyEvent OnChange;

 private:
  void Changed();
  TSparseList fList;
};

class TNVclStringGrid;

// A row (FIndex > 0: row FIndex - 1) or column (FIndex < 0: column -FIndex - 1) of a string
// grid seen as a string list.
class TStringGridStrings : public TStrings {
 public:
  TStringGridStrings(TNVclStringGrid* AGrid, int AIndex) : fGrid(AGrid), fIndex(AIndex) {}
  String Get(Integer AIndex) const override;
  Integer GetCount() const override;
  TObject* GetObject(Integer AIndex) const override;
  void Put(Integer AIndex, const String& AText) override;
  void PutObject(Integer AIndex, TObject* AObject) override;
  Integer Add(const String& AText) override;
  void Assign(const TStrings& ASource) override;
  void Clear() override;
  void Delete(Integer AIndex) override;
  void Insert(Integer AIndex, const String& AText) override;
  void InsertObject(Integer AIndex, const String& AText, TObject* AObject) override;

 protected:
  void SetUpdateState(bool AUpdating) override;

 private:
  TGridCoord Position(int AIndex) const;
  TNVclStringGrid* fGrid;
  int fIndex;
};

class TNVclStringGrid : public TNVclDrawGrid {
 public:
  explicit TNVclStringGrid(TComponent* AOwner);
  ~TNVclStringGrid() override;

  String GetCells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const String& AValue);
  TObject* GetObjects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, TObject* AValue);
  TStrings& GetCols(int AIndex);
  void SetCols(int AIndex, const TStrings& AValue) { GetCols(AIndex).Assign(AValue); }
  TStrings& GetRows(int AIndex);
  void SetRows(int AIndex, const TStrings& AValue) { GetRows(AIndex).Assign(AValue); }
  // The row's cell list, nil when the row has none.
  TStringSparseList* RowData(int ARow) const;

 protected:
  friend class TStringGridStrings;
  String FetchEditText(int ACol, int ARow) override;
  void StoreEditText(int ACol, int ARow, const String& AValue) override;
  void DoColumnMoved(int AFromIndex, int AToIndex) override;
  void DoRowMoved(int AFromIndex, int AToIndex) override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;

 private:
  TStringSparseList& EnsureRow(int ARow);
  TStringGridStrings& EnsureView(TSparseList& AViews, int AIndex, int AViewIndex);
  void CellUpdate(int ACol, int ARow);
  void ViewUpdateState(bool AUpdating);

  bool fUpdating = false;
  bool fNeedsUpdating = false;
  int fEditUpdate = 0;
  TSparseList fData;
  TSparseList fRows;
  TSparseList fCols;
};

}  // namespace nx_nvcl
