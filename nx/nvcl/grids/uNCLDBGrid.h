// The styled data grid: the data-aware grid base painted in the named colours of the
// framework's style, with whole-row selection, record colours by current row, selection and
// focus, its own multi-select switch (the base's dgMultiSelect is never set), title colours by
// the sort marker, cell colour events, a wheel that moves by rows (with Ctrl by columns) only
// while the grid lies in the active window, and an optional trace of its window messages into
// the log "GridPaintMsg".
#pragma once

#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/nvcl/style/uDBGridColors.h"
#include "nx/nvcl/grids/uVclDBGrids.h"

#include <memory>

namespace nx_nvcl {

class TNCLDBGrid;

// The sort marker of a title (painted by the data grid).
enum class TSortMarker { smNone, smDown, smUp, smNA };

using TGetBtnParamsEvent = std::function<void(TObject* ASender, TField* AField, TFont& AFont, TColor& ABackground,
                                              TSortMarker& ASortMarker, bool AIsDown)>;
using TGetCellPropsEvent = std::function<void(TObject* ASender, TField* AField, TFont& AFont, TColor& ABackground)>;
using TGetCellParamsEvent =
    std::function<void(TObject* ASender, TField* AField, TFont& AFont, TColor& ABackground, bool AHighlight)>;


// The column collection of the styled grid: a change of the whole collection lays the grid
// out once more.
class TNCLDBGridColumns : public TDBGridColumns {
 public:
  using TDBGridColumns::TDBGridColumns;

 protected:
  void Update(TColumn* AItem) override;
};

class TNCLDBGrid : public TNVclCustomDBGrid {
 public:
  // The cell painter: the record colours of a row.
  class TNCLCell : public TObject {
   public:
    explicit TNCLCell(TNCLDBGrid* AGrid);
    // Colours the canvas for the data cell (brush, pen and font); always false.
    bool Highlight(int ADataCol, int ADataRow, const String& AValue, TGridDrawState AState);
    TColor GetHighlightBackgroundColor(bool ARowIsActual, bool ARowIsSelected);
    TColor GetHighlightFontColor(bool ARowIsActual, bool ARowIsSelected);
    bool ColorsInitialized() const { return fColorsInitialized; }
    // Fires the grid's OnGetBtnParams with this cell as the sender.
    void DoGetBtnParams(TField* AField, TColor& ABackground, TSortMarker& ASortMarker, bool AIsDown);
    void GetBtnParams(TColumn* AColumn, TFont& AFont, TColor& ABackground, TSortMarker& ASortMarker, bool AIsDown);
    TNCLDBGrid* Grid() const { return fGrid; }
    TCanvas* Canvas() const;
    TGridDataLink& DataLink() const { return fGrid->DataLink(); }
    int FixedCols() const { return fGrid->FixedCols(); }
    int FixedRows() const { return fGrid->FixedRows(); }
    bool TitleButtons() const { return fGrid->TitleButtons(); }

   private:
    void InitColors();
    TColor RecordColor(const TNxDBGridColors& AColors, bool ABackground, bool ARowIsActual, bool ARowIsSelected);

    TNCLDBGrid* fGrid;
    std::unique_ptr<TNxDBGridFontColors> fFontColors;
    std::unique_ptr<TNxDBGridBackgroundColors> fBackgroundColors;
    bool fColorsInitialized = false;
  };

  explicit TNCLDBGrid(TComponent* AOwner);
  ~TNCLDBGrid() override;

  // The options with dgMultiSelect exactly when MultiSelect is set; the base never holds it.
  TDBGridOptions Options() const;
  void SetOptions(TDBGridOptions AValue);
  bool MultiSelect() const { return fMultiSelect; }
  virtual void SetMultiSelect(bool AValue);
  int SelCount();
  bool TitleButtons() const { return fTitleButtons; }
  void SetTitleButtons(bool AValue);
  int RowsHeight() const { return DefaultRowHeight(); }
  void SetRowsHeight(int AValue);
  bool SuppressIndicatorColumn() const { return fSuppressIndicatorColumn; }
  void SetSuppressIndicatorColumn(bool AValue) { fSuppressIndicatorColumn = AValue; }
  bool IgnoreRestoreHighlightColor() const { return fIgnoreRestoreHighlightColor; }
  void SetIgnoreRestoreHighlightColor(bool AValue) { fIgnoreRestoreHighlightColor = AValue; }
  bool LastFindingValueInGridSuccessful() const { return fLastFindingValueInGridSuccessful; }
  void SetLastFindingValueInGridSuccessful(bool AValue) { fLastFindingValueInGridSuccessful = AValue; }
  bool RowHighlight() const { return fRowHighlight; }
  void SetRowHighlight(bool AValue) { fRowHighlight = AValue; }
  int EdgeHorizontal() const { return GetHorzEdgeWidth(); }
  int EdgeVertical() const { return GetVertEdgeWidth(); }
  // The bottom of the fixed rows.
  int FixedRowsHeight() const;
  TColumn* PressedColumn() const { return fPressedCol; }
  TNCLCell& Cell() { return *fCell; }
  // The message counter of the trace log.
  int NumberMessage() const { return fNumberMessage; }

  // Finds the record whose AField equals AValue and keeps up to APosition records visible
  // after it; whether it was found.
  bool Locate(const String& AField, const Variant& AValue, int APosition);

  virtual void GetBtnParams(TColumn* AColumn, TFont& AFont, TColor& ABackground, TSortMarker& ASortMarker,
                            bool AIsDown);
  // The column of raw column ARawCol; nil for the indicator, out of range or an inactive link.
  virtual TColumn* ColumnAt(int ARawCol);
  virtual void DoGetCellParams(TField* AField, TFont& AFont, TColor& ABackground, bool AHighlight);

  bool ActiveRowSelected() override;
  TColor GetHighlightColor() override;
  void LayoutChanged() override { TNVclCustomDBGrid::LayoutChanged(); }

  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;
  void PaintNonClient(TCanvas& ACanvas) override;
  void Loaded() override;

  TGetBtnParamsEvent OnGetBtnParams;
  TGetCellPropsEvent OnGetCellProps;
  TGetCellParamsEvent OnGetCellParams;
  nx_widgets::TNotifyEvent OnTopLeftChanged;

 protected:
  TNVclCustomDBGrid* NewGridOfOwnClass(TComponent* AOwner) override { return new TNCLDBGrid(AOwner); }
  virtual std::unique_ptr<TNCLCell> CreateCell();
  // A descendant's cell painter, made again once its CreateCell answers.
  void RecreateCell() { fCell = CreateCell(); }
  // A title button is held down (on fPressedCol).
  bool Pressed() const { return fPressed; }
  void SetPressedColumn(TColumn* AColumn) { fPressedCol = AColumn; }
  // The pressed column freed (the host took it away): no column is pressed.
  void ColumnFreeing(TColumn* AColumn) override {
    if (AColumn == fPressedCol) fPressedCol = nullptr;
  }
  // The trace log "GridPaintMsg" while active, else nil.
  virtual TNxMonitorLog* TraceLog();

  bool EditorCanShow() override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  bool IsHighlighted(int ADataCol, int ADataRow, const String& AValue, TGridDrawState AState) override;
  void DrawColumnCellDefault(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) override;
  bool ColumnCellPaintedOver(TColumn* AColumn) override;
  int GetMinTitleRowHeight() override { return 30; }
  int GetMinRowHeight() override { return 25; }
  TColor GetTitleFontColor(TColumn* AColumn) override;
  TColor GetTitleBackColor(TColumn* AColumn) override;
  void DrawIndicator(const TRect& ARect, bool AStyleServicesEnabled, int ACode, TColor AColor, int AX) override;
  void DrawIndicatorLines(const TRect& ARect, bool AStyleServicesEnabled) override;
  int GetHorzEdgeWidth() const override { return 5; }
  void DrawRowEdge(const TRect& ARect, int ARow, bool AIsLeft, int ALineWidth) override;
  TColor GetThemedLineColor() override;
  TColor GetThemedColor() override;
  TColor GetThemedFixedLineColor() override;
  TColor GetThemedFixedColor() override;
  TColor GetFocusFrameColor() const override;
  TColor GetInternalColor() override;
  TDBGridColumns* CreateColumns() override;
  void TopLeftChanged() override;

 private:
  friend class TNCLCell;
  TSortMarker MarkerOf(TColumn* AColumn);
  // Runs AStep bracketed by trace entries while the trace log is active.
  template <class F>
  void Traced(const char16_t* ABefore, const char16_t* AAfter, const char16_t* AExceptMessage,
              const char16_t* AException, F AStep);
  bool HandleWheel(TMessage& AMessage);

  bool fTitleButtons = false;
  bool fRowHighlight = true;
  bool fMultiSelect = false;
  TColumn* fPressedCol = nullptr;
  bool fPressed = false;
  int fDrawCellRow = -1;
  bool fLastFindingValueInGridSuccessful = false;
  std::unique_ptr<TNCLCell> fCell;
  int fNumberMessage = 0;
  bool fIgnoreRestoreHighlightColor = false;
  bool fSuppressIndicatorColumn = false;
};

// The styled grid's image index under a custom style for an indicator code (33 ... 37) and
// the grid's focus; -1 for none.
int NCLDBGridIndicatorImage(int ACode, bool AFocused);

// The scrolling style hook for TNCLDBGrid, registered when the unit starts.
void RegisterNCLDBGridStyleHooks();
void UnregisterNCLDBGridStyleHooks();

}  // namespace nx_nvcl
