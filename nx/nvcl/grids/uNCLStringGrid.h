// The framework's string grid over the grid base's string grid: options per column (caption,
// sorting, resizing, cell options), a click on a sortable header cell sorting the data rows
// (the clicked column the only key, a second click flipping its direction; numbers and dates
// told from texts by the column's cells), proportional resizing of the resizable columns to
// the client width, a cursor in the first column of the current row, a hover strip on the
// header cells and, under a custom style, the named style colours.
//
// Rows are sorted by their cells themselves: a cell holding a line break stays one cell.
// TNxStringGrid is the class forms place: its default row and header heights and its
// vertical lines follow the module's grid display settings.
#pragma once

#include "nx/nvcl/grids/uDBGridPainter.h"
#include "nx/nvcl/grids/uVclGrids.h"
#include "platform/graphics/Pictures.h"

#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TBitmap;

enum class TNVclAlignVert { avMiddle, avTop, avBottom };
enum class TNVclAlignHoriz { ahLeft, ahRight, ahMiddle };
enum class TNCLSortDirection { sdAscending, sdDescending };
enum class TNCLStringGridSortType { gsAutomatic, gsString, gsNumeric, gsDateTime };

// Options of one kind of cell of a column; the grid itself reads only Level.
struct TNCLCellOptions {
  TNVclAlignVert AlignVert = TNVclAlignVert::avMiddle;
  TNVclAlignHoriz AlignHoriz = TNVclAlignHoriz::ahLeft;
  nx_graphics::TFont* Font = nullptr;
  TColor BackgroundColor = nx_graphics::clNone;
  // The left indent of the cell text in pixels.
  int Level = 0;
};

class TNCLCustStringGrid;
class TNCLListColumnOptions;

class TNCLColumnOptions {
 public:
  explicit TNCLColumnOptions(TNCLListColumnOptions* AOwner) : fOwner(AOwner) {}
  int Column() const { return fColumn; }
  void SetColumn(int AValue) { fColumn = AValue; }
  bool EnableSort() const { return fEnableSort; }
  void SetEnableSort(bool AValue) { fEnableSort = AValue; }
  // The place in the sort order (0 the first key); -1 not sorted.
  int OrderSorted() const { return fOrderSorted; }
  void SetOrderSorted(int AValue) { fOrderSorted = AValue; }
  TNCLSortDirection SortDirection() const { return fSortDirection; }
  void SetSortDirection(TNCLSortDirection AValue) { fSortDirection = AValue; }
  TNCLStringGridSortType SortType() const { return fSortType; }
  void SetSortType(TNCLStringGridSortType AValue) { fSortType = AValue; }
  bool SortCaseSensitive() const { return fSortCaseSensitive; }
  void SetSortCaseSensitive(bool AValue) { fSortCaseSensitive = AValue; }
  const String& Caption() const { return fCaption; }
  // Also writes the text into the header cell of the column (a failing write is ignored).
  void SetCaption(const String& AValue);
  TNCLCellOptions& HeaderOptions() { return fHeaderOptions; }
  TNCLCellOptions& ColOptions() { return fColOptions; }
  bool EnableResize() const { return fEnableResize; }
  void SetEnableResize(bool AValue) { fEnableResize = AValue; }
  int MinResize() const { return fMinResize; }
  void SetMinResize(int AValue) { fMinResize = AValue; }

 private:
  TNCLListColumnOptions* fOwner;
  int fColumn = -1;
  bool fEnableSort = false;
  int fOrderSorted = -1;
  TNCLSortDirection fSortDirection = TNCLSortDirection::sdAscending;
  TNCLStringGridSortType fSortType = TNCLStringGridSortType::gsAutomatic;
  bool fSortCaseSensitive = false;
  String fCaption;
  TNCLCellOptions fHeaderOptions;
  TNCLCellOptions fColOptions;
  bool fEnableResize = false;
  int fMinResize = 0;
};

// The column options of a grid, owned.
class TNCLListColumnOptions {
 public:
  explicit TNCLListColumnOptions(TNCLCustStringGrid* AOwner) : fOwner(AOwner) {}
  TNCLCustStringGrid* Owner() const { return fOwner; }
  int Count() const { return static_cast<int>(fItems.size()); }
  TNCLColumnOptions* Items(int AIndex) const { return fItems.at(static_cast<size_t>(AIndex)).get(); }
  // The options of column ACol, made (and kept) when the column has none yet.
  TNCLColumnOptions* GetColumnOptions(int ACol);
  // The first options whose OrderSorted is AOrder; nil when none.
  TNCLColumnOptions* GetColumnOptionsSort(int AOrder) const;
  void ClearOrderSort();
  void DeleteColumnOptions(int ACol);

 private:
  TNCLCustStringGrid* fOwner;
  std::vector<std::unique_ptr<TNCLColumnOptions>> fItems;
};

// One data row while the grid sorts: its cells and the row it came from.
struct TNCLSortedListEntry {
  std::vector<String> Cells;
  int RowNum = 0;
};

using TNCLOnAlignHoriz = std::function<TNVclAlignHoriz(TObject* ASender, int ACol, int ARow)>;
using TNCLClickSortEvent = std::function<void(TObject* ASender, int ACol, int ARow)>;

class TNCLCustStringGrid : public TNVclStringGrid {
 public:
  // The marker of a sortable header cell: the data grid's (smNone, smDown or smUp here).
  using TSortMarker = nx_nvcl::TSortMarker;

  explicit TNCLCustStringGrid(TComponent* AOwner);
  ~TNCLCustStringGrid() override;

  bool ResizeCol() const { return fResizeCol; }
  void SetResizeCol(bool AValue) { fResizeCol = AValue; }
  int ResizeSpace() const { return fResizeSpace; }
  void SetResizeSpace(int AValue) { fResizeSpace = AValue; }
  bool ClickSort() const { return fClickSort; }
  // Repaints the header row when there is one.
  void SetClickSort(bool AValue);
  bool VisibleCursor() const { return fVisibleCursor; }
  // Repaints the current row while the grid is visible.
  void SetVisibleCursor(bool AValue);
  int DefaultHeaderHeight() const { return fDefaultHeaderHeight; }
  void SetDefaultHeaderHeight(int AValue);
  TNCLListColumnOptions& ColumnsOptions() { return *fColumnsOptions; }
  // The header cell under the mouse ((-1, -1) for none) and whether its strip is shown.
  TGridCoord MouseCell() const { return fMouseCell; }
  bool MouseCellPainted() const { return fMouseCellPainted; }
  // The marker the header cell of ACol shows.
  TSortMarker SortMarkerOf(int ACol);

  // Inserts a row at AIndex (the end for an index outside the rows) holding AStrings, or
  // empty for nil.
  void InsertRow(int AIndex, const TStrings* AStrings);
  void DeleteRow(int AIndex) override;
  // The current row's cells.
  TStrings& SelRow() { return GetRows(Row()); }
  // Writes each column's caption into its header cell.
  void UpdateOptions();
  // Makes (ACol, ARow), raised to the first non-fixed cell, the current cell when it may
  // be selected, scrolling it into view.
  virtual void MoveTo(int ACol, int ARow);
  // Detects the sort columns' types and sorts by the sort order (not while editing, not
  // with fewer than two data rows).
  virtual void SortByOptions();
  // The type of column ACol by its data cells: numeric when every cell is a number (the
  // thread's thousand separator left out), else date-time when every cell is a date,
  // else string; an empty cell is neither.
  TNCLStringGridSortType DetectSortType(int ACol) const;
  // The comparison of two rows' cells by the sort order: negative, 0 or positive.
  int CompareRows(const std::vector<String>& A, const std::vector<String>& B) const;

  // The default text painters (for OnDrawCell handlers as well).
  void DrawStandartHeaderText(const TRect& ARect, TAlignment AAlignment, const String& AText);
  void DrawStandartHeaderText(const TRect& ARect, const String& AText) {
    DrawStandartHeaderText(ARect, taLeftJustify, AText);
  }
  void DrawStandartText(const TRect& ARect, const String& AText, TNVclAlignHoriz AHorizontalAlignment);
  void DrawStandartText(const TRect& ARect, const String& AText) { DrawStandartText(ARect, AText, TNVclAlignHoriz::ahLeft); }

  // The record colour of a row (the edge strips, the highlight and the cursor).
  TColor RecordColor(int ARow) const;

  TNCLOnAlignHoriz OnAlignHoriz;
  TNCLClickSortEvent OnClickSort;

  void Loaded() override;
  void WndProc(TMessage& AMessage) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 protected:
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void DrawCellHighlight(const TRect& ARect, TGridDrawState AState, int ACol, int ARow) override;
  bool SelectCell(int ACol, int ARow) override;
  int GetHorzEdgeWidth() const override { return 10; }
  void DrawRowEdge(const TRect& ARect, int ARow, bool AIsLeft, int ALineWidth) override;
  bool HasFocusFrame() const override { return true; }
  TColor GetFocusFrameColor() const override;
  TColor GetHighlightColor() override { return RecordColor(Row()); }
  TColor GetThemedLineColor() override;
  TColor GetThemedColor() override;
  TColor GetThemedFixedLineColor() override;
  TColor GetThemedFixedColor() override;
  bool ShowRowSelectFocus() const override;
  void SizeChanged(int AOldColCount, int AOldRowCount) override;
  void Resize() override;
  virtual void Sort();
  virtual int GetDefaultRowHeight() { return 25; }
  virtual int GetDefaultHeaderHeight() { return 30; }
  // Repaints row ARow: across the whole width under a custom style (when forced or the
  // current row), else the row's cells.
  void RepaintRow(int ARow, bool AForce);

 private:
  void PaintHeaderCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, TNVclAlignHoriz AAlign, TSortMarker AMarker);
  void DrawCursor(const TRect& ARect);
  void InvalidateStrip(TGridCoord ACell);

  bool fResizeCol = false;
  int fResizeSpace = 4;
  std::unique_ptr<TNCLListColumnOptions> fColumnsOptions;
  std::vector<TNCLSortedListEntry> fSortedList;
  bool fClickSort = false;
  TBitmap fBtmSort, fBtmSortUp, fBtmSortDown, fBtmCursor;
  // Draws the sort markers of the sortable headers.
  TNxDBGridPainter fPainter;
  bool fVisibleCursor = false;
  TGridCoord fMouseCell{-1, -1};
  bool fMouseCellPainted = false;
  int fDefaultHeaderHeight = 30;
};

class TNCLStringGrid : public TNCLCustStringGrid {
 public:
  using TNCLCustStringGrid::TNCLCustStringGrid;
};

class TNxStringGrid : public TNCLStringGrid {
 public:
  using TNCLStringGrid::TNCLStringGrid;

 protected:
  bool ShowVerticalLines() const override;
  int GetDefaultRowHeight() override;
  int GetDefaultHeaderHeight() override;
};

// The scrolling style hook of the framework for both grid classes, registered when the
// unit starts.
void RegisterNCLStringGridStyleHooks();
void UnregisterNCLStringGridStyleHooks();

}  // namespace nx_nvcl
