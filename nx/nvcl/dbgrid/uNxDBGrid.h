// The framework's data grid: the styled data grid with user-defined columns (TNxColumn),
// an optional image column fed from an integer field, sort markers and title-click sorting
// through the dataset's sorter, a columns manager that keeps the column layouts, an
// information panel fed with record counts, and the services the grid finds lazily
// through its object space and application context (profiler, evaluator, report channel).
//
// The unit is split by subject: construction, painting and columns (uNxDBGrid.cpp), the
// services, columns manager, hints and information panel (uNxDBGrid.Services.cpp), the
// cell painter, sorter manager, typed string list, data link and utility images
// (uNxDBGrid.TitleMenu.cpp), title buttons and sorting (uNxDBGrid.Keys.cpp), the rows as
// text for the clipboard and the spreadsheet export (uNxDBGrid.Text.cpp).
#pragma once

#include "base/lib/Core/data/uValue.h"
#include "base/lib/Core/model/aClasses.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/objects/rows/iDataCollection.h"
#include "base/lib/Core/objects/rows/uNRLDataSetSort.h"
#include "nx/nvcl/grids/iNxGridComponents.h"
#include "nx/nvcl/grids/uDBGridPainter.h"
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "nx/nvcl/dbgrid/uNxColExtender.h"
#include "nx/nvcl/dbgrid/uNxDBGridText.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "nx/zud/runtime/iAppContext.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/iGenericsSpecializedCollections.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/graphics/ImageList.h"
#include "platform/runtime/Scope.h"
#include "platform/widgets/kernel/HintWindow.h"

#include <memory>

class TNxDataDataSet;
class TNxDataItem;
class TNxParameters;

namespace nx_nvcl {

class TNxAutoConfirmationMaster;

class TNxInfoGridPanel;
class TNxDBGrid;

enum TNxDBGridOption : unsigned { ngoAllowDelete = 0 };
using TNxDBGridOptions = uint32_t;
constexpr TNxDBGridOptions NxDBGridOpt(TNxDBGridOption AOption) { return TNxDBGridOptions{1} << AOption; }

enum class TNxHowToSelectCommonDataSet { hsAll, hsInverse };

using TNxDbGridAfterSelectionChangedEvent = std::function<void(TObject* ASender, TStrings* AList)>;
using TNxOnAcceptKeyEvent = std::function<void(Word AKey, TShiftState AShift, bool& AResult)>;
using TNxOnShowCellHint = std::function<void(String& ACellHintText, int AX, int AY)>;
using TDBGridOnCanVisibleColumnEvent = std::function<bool(TColumn* AColumn)>;
using TNxGetAdditionalFieldsForFindDialog = std::function<void(TObject* ASender, String& AFieldNames)>;
using TNxOnGetObjectSpaceEvent = std::function<TIntfPtr<INxObjectSpace>(TObject* ASender)>;
using TNxRebuildTitleMenuEvent = std::function<void(TNxPopupMenu* AMenu, TColumn* AColumn)>;

// The texts of the title menu.
extern const char16_t* const SNxTitleMenuHideColumn;     // "Skryť tento stĺpec"
extern const char16_t* const SNxTitleMenuColumnViews;    // "Zobrazenie stĺpcov"
extern const char16_t* const SNxTitleMenuColumnEditor;   // "Editor stĺpcov"
extern const char16_t* const SNxTitleMenuSortAscending;  // "Triediť vzostupne"
extern const char16_t* const SNxTitleMenuSortDescending;  // "Triediť zostupne"
extern const char16_t* const SNxTitleMenuSetSorting;     // "Nastaviť triedenie"
extern const char16_t* const SNxTitleMenuGlobal;         // "(globálna)"
extern const char16_t* const SNxTitleMenuDefault;        // "(východiskové)"

// The private message the grid posts itself to click a title: WParam the column index.
constexpr Cardinal NXM_DBGRIDTITLECLICK = 0x443B;
// The window layer's notice that the system colours changed (a control message).
constexpr Cardinal CM_SYSCOLORCHANGE = CM_BASE + 25;

// A dataset that pages its records from the server (implemented outside this module; the
// grid only tests for it). Such a dataset keeps its own selected rows over a refresh.
class INxPagingDataSet : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9669380A-9FEE-4F91-BBCA-FA16D9287982}");
};

// The total and the position a paging dataset knows (implemented outside this module).
class INxPagingRecordCount : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A15B586D-34A0-45BC-9861-71F2EEA6E286}");
  virtual Integer GetRecordCount() = 0;
  virtual Integer GetRecordPosition() = 0;
};

// A dataset that selects and inverts rows into a grid's selected-rows list itself
// (implemented outside this module).
class INxDataSetRowSelection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{69AF6C13-CF5F-4003-8A3F-894E94DF4472}");
  // Selects the rows of the ids (all rows for an empty or missing list).
  virtual void SelectRows(TBookmarkList* ASelectedRows, TStrings* AIds) = 0;
  virtual void InvertSelection(TBookmarkList* ASelectedRows) = 0;
};

// The texts of the selection's wait window.
extern const char16_t* const SNxDBGridSelectingCaption;     // "Odznačovanie záznamov"
extern const char16_t* const SNxDBGridSelectingText;        // "Označovanie záznamov v gride"
extern const char16_t* const SNxDBGridSelectingProgress;    // "Označovanie záznamov v gride: %s"
extern const char16_t* const SNxDBGridDeselectingCaption;   // "Odznačovanie záznamov"
extern const char16_t* const SNxDBGridDeselectingText;      // "Odznačovanie záznamov v gride"
extern const char16_t* const SNxDBGridDeselectingProgress;  // "Odznačovanie záznamov v gride: %s"

// The texts of the delete command.
extern const char16_t* const SNxDBGridDeleteCaption;          // "Mazanie"
extern const char16_t* const SNxDBGridDeleteWait;             // "Okamih, prosím"
extern const char16_t* const SNxDBGridDeleteCurrentQuestion;  // "Naozaj chcete vymazať aktuálny záznam?"
extern const char16_t* const SNxDBGridDeleteAnyway;           // "Chcete záznam napriek tomu zmazať?"
extern const char16_t* const SNxDBGridDeleteResultCaption;    // "Hromadné mazanie - výsledok"
extern const char16_t* const SNxDBGridDeleteResultText;       // "Počet zmazaných záznamov: %0:s"

// The class id of the real columns manager, made through the object-creation service.
extern const TGUID CLSID_NxGridColumnsManager;  // {22D38CFF-0433-4335-A5AD-BCD850E5A762}
// Datasets that keep their own selected rows over a refresh.
extern const TGUID IID_NxKeepSelectedRowsOnRefresh;  // {9669380A-9FEE-4F91-BBCA-FA16D9287982}

// The texts of the title-click sorting.
extern const char16_t* const SNxDBGridInfoCaption;   // "Informačný oznam"
extern const char16_t* const SNxDBGridCannotSortBy;  // "Za "%s" nie je momentálne triediť."

// The grid's data link: keeps the selected rows and the user-defined column caches in step
// with the dataset.
class TNxDBGridDataLink : public TGridDataLink {
 public:
  explicit TNxDBGridDataLink(TNxDBGrid* AGrid);

 protected:
  void DataSetChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** AField) override;

 private:
  TNxDBGrid* fNxGrid;
};

// The small pictures of the grid unit: 9 sort arrows, 16 x 16, cut from the strip
// "THEME_SORTARROWS" (144 x 16) that the unit draws itself.
class CFxUtilityImages {
 public:
  CFxUtilityImages() = delete;
  static void InitImages();
  static void DoneImages();
  // Fills the list again from the strip (a change of the system colours).
  static void ReloadImages();
  // The list; nil before InitImages and after DoneImages.
  static nx_graphics::TImageList* Images();
};

// The strip of the 9 sort arrows as the unit draws it, before the colour remap: white
// background, silver, grey and black ink.
nx_graphics::TSurface NxDBGridSortArrowsStrip();

class TNxDBGrid : public TNxIntfControl<TNCLDBGrid, INxAppContext2, INxAppContext, INxGridToColumnConnector, INxGrid,
                                        INxNavigatorGrid> {
 public:
  using Base =
      TNxIntfControl<TNCLDBGrid, INxAppContext2, INxAppContext, INxGridToColumnConnector, INxGrid, INxNavigatorGrid>;

  // The cell painter: whether and how a title cell shows a sort marker.
  class TNxCell : public TNCLCell {
   public:
    using TNCLCell::TNCLCell;
    void GetSortProperties(TColumn* ADrawColumn, bool ADown, bool& AShowSortMarker, TNxSortState& ASortState,
                           TSortMarker& ASortMarker, TField* AField, TGridDrawState& AState, int ACol, int ARow);
  };

  // Finds the dataset's sorter and the field a column sorts by.
  class TNxSorterManager {
   public:
    explicit TNxSorterManager(TNxDBGrid* AGrid) : fGrid(AGrid) {}
    TIntfPtr<INRLDataSetSort> GetSorter();
    // The column's field name; else the meaning of an active extender; else empty.
    static String GetFieldFromColumn(TColumn* AColumn);

   private:
    TNxDBGrid* fGrid;
  };

  // A string list that sorts its lines as business keys of one key data type.
  class TNxTypedStringList : public TStringList {
   public:
    TNxTypedStringList() = default;
    TNxKeyDataType DataType() const { return fDataType; }
    void SetDataType(TNxKeyDataType AValue) { fDataType = AValue; }
    void Sort() override;

   private:
    TNxKeyDataType fDataType = TNxKeyDataType::ktString;
  };

  // The pop-up menu of a column title: hiding the column, the column layouts of the
  // columns manager, the column editor, sorting by the column and the order dialog.
  class TNxTitleMenu : public TNxPopupMenu {
   public:
    // AOwner must be the grid (EInvalidCast otherwise).
    explicit TNxTitleMenu(TComponent* AOwner);
    void InitContext(const TIntfPtr<INxContext>& AContext) { fContext = AContext; }
    // Finds the clicked title column, rebuilds the items and pops up at the screen point.
    void Show(int AX, int AY, bool AColIsFixed);
    void RebuildMenus(bool AColIsFixed);
    // Runs AfterRebuildTitleMenu, then pops up when there is an item.
    void Popup(int AX, int AY) override;
    virtual TIntfPtr<INRLDataSetSort> GetSorter();
    TNxColumn* CurrentCol() const { return fCurrentCol; }
    // Which column the menu is about (what Show finds from the click).
    void SetCurrentCol(TNxColumn* AColumn) { fCurrentCol = AColumn; }

   private:
    nx_widgets::TMenuItem* NewItem(nx_widgets::TMenuItem* AParent, const String& ACaption, NativeInt ATag,
                                   nx_widgets::TNotifyEvent AOnClick);
    void AddLayoutItem(nx_widgets::TMenuItem* AParent, const TIntfPtr<INxGridLayout>& ALayout, bool AEnabledByColumns);
    bool IsActiveLayout(const TIntfPtr<INxGridLayout>& ALayout, bool AGlobalMustBe, bool ACheckGlobal);
    void HideColumnClick();
    // Uses the layout of that name and scope in the saved (or volatile) layouts, when still there.
    void UseListedLayout(bool AVolatile, const String& AName, bool AGlobal);
    void SortClick(TNRLDatasetSorting ADirection);
    void MemorySortingClick();
    void DynSQLSortingClick();

    TNxDBGrid* fGrid;
    TNxColumn* fCurrentCol = nullptr;
    TIntfPtr<INxContext> fContext;
  };

  explicit TNxDBGrid(TComponent* AOwner);
  ~TNxDBGrid() override;

  // ---- properties
  TNxInfoGridPanel* InfoGridPanel() const { return fInfoGridPanel; }
  void SetInfoGridPanel(TNxInfoGridPanel* AValue);
  nx_graphics::TImageList* Images() const { return fImages; }
  void SetImages(nx_graphics::TImageList* AValue);
  const String& ImageFieldName() const { return fImageFieldName; }
  void SetImageFieldName(const String& AValue);
  TNxDBGridOptions NxOptions() const { return fNxOptions; }
  void SetNxOptions(TNxDBGridOptions AValue) { fNxOptions = AValue; }
  bool ShowCellHint() const { return fShowCellHint; }
  void SetShowCellHint(bool AValue) { fShowCellHint = AValue; }
  bool ShowMemorySortingMenu() const { return fShowMemorySortingMenu; }
  void SetShowMemorySortingMenu(bool AValue) { fShowMemorySortingMenu = AValue; }
  const String& MultiSelectButtonCaption() const { return fMultiSelectButtonCaption; }
  void SetMultiSelectButtonCaption(const String& AValue);
  const String& MultiSelectButtonHint() const { return fMultiSelectButtonHint; }
  void SetMultiSelectButtonHint(const String& AValue);
  bool NoAutoColumnRestore() const { return fNoAutoColumnRestore; }
  void SetNoAutoColumnRestore(bool AValue) { fNoAutoColumnRestore = AValue; }
  TNxDBGridColumns& Columns() { return static_cast<TNxDBGridColumns&>(TNCLDBGrid::Columns()); }
  bool SuppressTitleColumnsSeparators() const { return fSuppressTitleColumnsSeparators; }
  void SetSuppressTitleColumnsSeparators(bool AValue) { fSuppressTitleColumnsSeparators = AValue; }
  TPoint MouseCoordinates() const { return fMouseCoordinates; }
  TNxRptEvaluator* Evaluator();
  TIntfPtr<INxGridManager> ColumnsMgr() { return GetColumnsMgr(); }
  // The grid identity's GUID as registry text ({8-4-4-4-12}) and packed (26 characters).
  String GridID();
  String GridIDPacked();
  TNxGridIdentification GridIdentification() const { return fGridIdentification; }
  void SetGridIdentification(const TNxGridIdentification& AValue);
  bool ColDefsAreSiteIndependent() override { return fColDefsAreSiteIndependent; }
  void SetColDefsAreSiteIndependent(bool AValue);
  TIntfPtr<INxObjectSpace> ObjectSpace();
  void SetSuppressSelectedCountRefresh(bool AValue) { fSuppressSelectedCountRefresh = AValue; }
  TColumn* ImageColumn() const { return fImageColumn; }
  int PaintCounter() const { return fPaintCounter; }
  bool DisconnectedFromAppServer() const { return fDisconnectedFromAppServer; }
  TNxDBGridPainter& Painter() { return *fPainter; }
  TNxSorterManager& SorterManager();
  TNxCell& NxCell() { return static_cast<TNxCell&>(Cell()); }
  TNxAutoConfirmationMaster& DeleteAutoConfirmation() { return *fDeleteAutoConfirmation; }
  TNxColumn* CurrentGridCol() const { return fCurrentGridCol; }
  // The title menu, made on first use.
  TNxTitleMenu& TitleMenu();
  // Fills AParentMenu (emptied first) with copies of the title menu's column views.
  void AddTitleMenuColumnItems(nx_widgets::TMenuItem* AParentMenu);

  // ---- painting control
  void DisablePaint() { ++fPaintCounter; }
  // Paints at once when the count returns to 0 (never below 0).
  void EnablePaint();
  void Invalidate() override;

  // ---- columns
  // The first column of the field, case ignored; an assertion fails when there is none.
  TNxColumn* GetColumnByFieldName(const String& AFieldName);
  void DeleteColumnByFieldName(const String& AFieldName);
  void DropColumn(const String& AColumnFieldName);
  // The columns whose field name or extender field name equals one of the names exactly.
  void DeleteColumnsByFieldNames(const std::vector<String>& AFieldNames);
  void HideColumnsByFieldNames(const std::vector<String>& AFieldNames);
  bool CanVisibleColumn(TColumn* AColumn);
  void DisableCheckColumnsDefinition() { ++fDisableCheckColumnsDefinitionCounter; }
  void EnableCheckColumnsDefinition();
  void UpdateGridImageColumn();
  int GetOffs() const;
  void DrawImage(TCanvas& ACanvas, TRect ARect, int AIndex, bool AIsFixed);
  using TNCLDBGrid::CellRect;

  // ---- services
  void CreateChannel() override;
  void DropChannel();
  void RefreshInfoGridPanel();

  // ---- title buttons and sorting
  void GetBtnParams(TColumn* AColumn, TFont& AFont, TColor& ABackground, TSortMarker& ASortMarker,
                    bool AIsDown) override;
  TNRLDatasetSorting NextSortingType(const String& AFieldName);
  bool IsSameSortField(const String& ASortName, const String& AItemName);
  bool ActiveRowSelected() override;
  // Sorts by the column of index AColumnIndex as a click on its title would.
  void HandleTitleClickMessage(int AColumnIndex);
  // Whether the dataset's rows can be walked by position; NxError without a dataset.
  bool IsDataSetSequenced();

  // ---- the vertical bar
  // Whether the vertical bar is there and has room on the window.
  bool ScrollBarVerticalIsVisible() const;
  // A sequenced dataset gets the vertical bar while it has more records than visible rows,
  // also when ScrollBars leaves it out (the answer to WM_NCCALCSIZE).
  void UpdateVertScrollBar() override;

  // ---- hints: the text the grid shows for the cell under the mouse and whether it shows one
  const String& CurrentHint() const { return fHint; }
  bool HintActive() const { return fHintActive; }
  TColumn* HintColumn() const { return fHintColumn; }
  // What shows the hints, made on first use.
  nx_widgets::THintController& HintController();
  void CancelHint();

  // ---- multi-select (uNxDBGrid.Select.cpp)
  void SetMultiSelect(bool AValue) override;
  // A bulk change inside a bracket reports once, when the outermost bracket closes.
  void BeginSelectedRowsChange() { ++fBeginEndSelectedRowsChangeCounter; }
  void EndSelectedRowsChange();
  bool IsDataSetDriven() const;
  bool IsDataDataSetDriven() const;
  bool IsDataDataSetDrivenForMark() const { return IsDataSetDriven(); }
  bool CheckSelectedRows();
  // The number of selected rows afterwards. An empty or missing id list means all rows.
  Integer SelectAll();
  Integer UnselectAll();
  Integer SelectRowsFromParams(TNxParameters* AParams);
  Integer SelectRows(const String& ARows);
  Integer SelectRows(TStrings* ARows);
  Integer SelectRowsInCommonDataSet(TNxHowToSelectCommonDataSet AHow, TStrings* AList);
  Integer UnSelectRows(TNxParameters* AParams);
  Integer InvertSelectedRows();
  bool GotoNextBookmark();
  bool GotoPrevBookmark();
  // The object id of a bookmark's row (an object dataset) and a bookmark's data item.
  String GetID(const TBytes& ABookmark);
  TNxDataItem* DataItem(const TBytes& ABookmark);
  // The ids of the selected rows (selection order); with AUseRowSelect the current row's
  // id when nothing is selected.
  void FillListFromSelectedRows(TStrings* AList, bool AUseRowSelect);
  void FillStringFromSelectedRows(String& AString, bool AUseRowSelect);
  // The current row's data item (its id); nothing on other datasets. Paging datasets refuse.
  void FillListFromCurrentRow(INxDataItemList* AList);
  void FillListFromCurrentRow(TStrings* AList);
  // The selected rows' data items in the selection's order; with AUseRowSelect the current
  // item when nothing is selected. Paging datasets refuse.
  void FillListFromSelectedRows(INxDataItemList* AList, bool AUseRowSelect);
  // The selected bookmarks (any dataset); with AUseRowSelect the current one when nothing
  // is selected.
  void FillListFromSelectedRows(INxBookmarkList* AList, bool AUseRowSelect);
  // The selected rows in the dataset's order (data items, their ids, bookmarks); the current
  // row when nothing is selected.
  void FillSortedListFromSelectedRows(INxDataItemList* AList);
  void FillSortedListFromSelectedRows(TStrings* AList);
  void FillSortedListFromSelectedRows(INxBookmarkList* AList);
  void FillSortedStringsFromSelectedRows(TStrings* AList);
  // The current row (with AActiveDetail or nothing selected), else the sorted selection.
  TIntfPtr<INxDataItemList> GetSelectedOrCurrentRows(bool AActiveDetail);
  // A string member with the id of every selected row is added to AParam.
  void SelectedToParam(TNxParameter* AParam);
  // The same lists in other containers: item references, ids in a list or a hash set, the
  // rows' business monikers (made by the object dataset from the ids).
  void FillListFromCurrentRow(INxList<String>* AList);
  void FillListFromSelectedRows(TList* AList, bool AUseRowSelect);
  void FillListFromSelectedRows(INxList<String>* AList, bool AUseRowSelect);
  void FillListFromSelectedRows(INxHashSet<String>* AList, bool AUseRowSelect);
  void FillListFromSelectedRows(INxList<TIntfPtr<INxBusinessMoniker>>* AList, bool AUseRowSelect);
  void FillSortedListFromSelectedRows(TList* AList);
  void FillSortedListFromSelectedRows(INxList<String>* AList);
  // Appends to AList without clearing it.
  void FillSortedListFromSelectedRows(INxList<TIntfPtr<INxBusinessMoniker>>* AList);
  // A new list of string values, the ids of the selected data items (the current item's id
  // when nothing is selected).
  INxValueListPtr GetSelectedIDs();

  // ---- delete (uNxDBGrid.Delete.cpp)
  // The delete-validation handler of a batch: asks the batch's confirmation.
  void ValidateDeleteForSelected(TNxDataDataSet* ADataSet, const String& AMsg, bool& APerform);
  bool CancelDeleteSelected() const { return fCancelDeleteSelected; }

  // ---- rows as text: clipboard, string list and spreadsheet export (uNxDBGrid.Text.cpp)
  // Each operation works through TNxDBGridText over this grid (its image column, kinds of
  // dataset, selected rows, profiler and message boxes); every copy and export first asks
  // the user's right to copy a list and refuses with "Neoprávnený prístup".
  // The selected rows (or the current row) of a data dataset to the clipboard, found by id;
  // nothing for another dataset. AWithQuestion asks before copying more than ALimit rows.
  void SaveDataToClipboard(bool AWithQuestion, int ALimit);
  // The same for any dataset, the rows found by their bookmarks.
  void SaveDataToClipboard2(bool AWithQuestion, int ALimit);
  // The rows of a data dataset into AList (cleared first) as one item; AWithColumnHeading 0
  // without the header line, 1 with it, 2 the column identifiers alone, one item each.
  void SaveDataToStrings(bool AWithQuestion, int AWithColumnHeading, bool ASelectRowsAgain, bool AShowWaitWin,
                         int ALimit, TStrings* AList);
  // The value of the pressed (else the selected) column in the current row, unquoted.
  void CopyCellContentToClipboard();
  // The rows into a spreadsheet application through a temporary UTF-8 file; the variants
  // fill AList with the ids of the exported rows.
  void ExportData(bool AWithQuestion, int ALimit);
  void ExportDataSequenced(TStrings* AList, bool AWithQuestion, int ALimit);
  void ExportDataNotSequenced(TStrings* AList, bool AWithQuestion, int ALimit);
  static String iConvertDisplayFormatToExcelFormat(const String& ADisplayFormat) {
    return TNxDBGridText::iConvertDisplayFormatToExcelFormat(ADisplayFormat);
  }
  static Variant iCreateOOValue(INxAutomationObject& AOOApp, const String& AName, const Variant& AValue) {
    return TNxDBGridText::iCreateOOValue(AOOApp, AName, AValue);
  }
  static Variant iGetOONumberFormatId(INxAutomationObject& AOOApp, INxAutomationObject& AOODoc,
                                      const String& ANumberFormat) {
    return TNxDBGridText::iGetOONumberFormatId(AOOApp, AOODoc, ANumberFormat);
  }
  // Brings the top-level window titled AWinTitle to the front (restores it when minimised);
  // false when there is no such window or no automation road on this machine.
  bool WinActivate(const String& AWinTitle);
  // The shared row texts: the header line with one identifier per exported cell, and the
  // line of the dataset's current record (cells with line breaks recorded when asked).
  void BuildHeaderLine(String& AText, TStrings& AIdentifiers, TDataSet* ADataSet);
  void BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet);
  void BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet, TNxMultiLineCells* AMultiLineCells,
                    int& ALine);
  static String FormatExportValue(TField* AField, TDataSet* ADataSet) {
    return TNxDBGridText::FormatExportValue(AField, ADataSet);
  }
  static void WriteTextFile(const String& AFileName, const String& AText, int ACodePage) {
    TNxDBGridText::WriteTextFile(AFileName, AText, ACodePage);
  }

  // ---- INxNavigatorGrid
  // The current record after one question, or every selected record in one batch.
  void DoDelete() override;
  void FindValueInGrid() override;
  Integer GetSelectedRowCount() override;
  void FillStringsFromSelectedRows(TStrings* AList) override;
  void SelectRows(TNxParameters* AIds) override;

  // ---- keyboard, mouse and range selection (uNxDBGrid.Keys.cpp)
  // Selection modes of a move.
  static constexpr int kNxDBGridMove = 0, kNxDBGridToggle = 1, kNxDBGridRange = 2;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  bool CanGridAcceptKey(Word AKey, TShiftState AShift) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  // Whether column ACol's title sorts: a sorter that can sort its field.
  bool CheckTitleButton(int ACol);
  void MoveAndSelectSequenced(bool ASelect, int ADistance, int AMode, bool AExtend, TShiftState AShift);
  // AKind: 0 relative, 1 first row, 2 last row.
  void MoveRows(int ADistance, int AKind);
  void MoveAndSelectRows(int ADistance, int AMode, TShiftState AShift);
  TGridCoord MouseCell() const { return fMouseCell; }
  bool MouseCellPainted() const { return fMouseCellPainted; }

  // ---- INxAppContext, INxAppContext2
  TIntfPtr<INxApplicationContext> GetAppContext() override;
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override { fAppContext = AAppContext; }

  // ---- INxGrid
  TDBGridColumns* GetColumns() override { return &TNCLDBGrid::Columns(); }
  TGUID GetGridID() override { return fGridIdentification.GridID; }

  // ---- INxGridToColumnConnector
  void DefaultDrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) override {
    TNCLDBGrid::DefaultDrawColumnCell(ARect, ADataCol, AColumn, AState);
  }
  bool Focused() override { return TNCLDBGrid::Focused(); }
  bool GetIsColumnFixed(int AColumnIndex) override { return TNCLDBGrid::GetIsColumnFixed(AColumnIndex); }
  TGridDataLink* GetDataLink() override { return &DataLink(); }
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return ObjectSpace(); }
  TNxRptEvaluator* GetEvaluator() override { return Evaluator(); }
  TColor GetColor() override { return Color(); }
  TCanvas* GetCanvas() override { return PaintCanvas(); }
  TComponentState GetComponentState() override { return ComponentState(); }
  int GetRow() override { return Row(); }
  TObject* GetInstance() override { return this; }
  int GetActiveRecord() override { return DataLink().ActiveRecord(); }
  TDataSet* GetDataSet() override { return DataLink().DataSet(); }

  // ---- events
  TNxDbGridAfterSelectionChangedEvent AfterSelectionChanged;
  TNxOnAcceptKeyEvent OnAcceptKey;
  TDBGridOnCanVisibleColumnEvent OnCanVisibleColumn;
  nx_widgets::TNotifyEvent OnChangeColumnsDefinition;
  TNxOnShowCellHint OnShowCellHint;
  TNxGetAdditionalFieldsForFindDialog OnGetAdditionalFieldsForFindDialog;
  TNxOnGetObjectSpaceEvent OnGetObjectSpace;
  TNxRebuildTitleMenuEvent AfterRebuildTitleMenu;

  void Loaded() override;
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;
  void LayoutChanged() override;
  TAlignment ColumnAlignment(int ACol) override;
  void DrawStyleCellText(TCanvas& ACanvas, TRect ATextRect, const String& AText, bool ATitleText,
                         unsigned ATextFormat) override;
  String GetFieldDisplayText(TField* AField) override;

 protected:
  TNVclCustomDBGrid* NewGridOfOwnClass(TComponent* AOwner) override { return new TNxDBGrid(AOwner); }
  virtual TIntfPtr<INxGridManager> GetColumnsMgr();
  std::unique_ptr<TNCLCell> CreateCell() override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  TDBGridColumns* CreateColumns() override;
  TGridDataLink* CreateGridDataLink() override;
  bool EditorCanShow() override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void DrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) override;
  bool ColumnCellPaintedOver(TColumn* AColumn) override;
  bool ShowVerticalLines() const override;
  int GetVertEdgeWidth() const override { return 4; }
  int GetFixedColumnCount() override;
  void GetIndicatorKind(int ARow, const TRect& ARect, int& AKind) override;
  bool SuppressEditorRefresh() override { return true; }
  int GetMinTitleRowHeight() override;
  int GetMinRowHeight() override;
  void ColWidthsChanged() override;
  void TitleClick(TColumn* AColumn) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  // The frame is calculated again after a change of size, as the window system does:
  // the vertical bar of a sequenced dataset follows the rows that now fit.
  void Resize() override;

 private:
  friend class TNxDBGridDataLink;
  // What the grid lends its text operations (uNxDBGrid.Text.cpp).
  class TTextSite;
  void CheckColumnsDefinition();
  void ImagesChanged(nx_graphics::TChangeLink& ALink);
  void DrawTwoFieldCell(const TRect& ARect, TColumn* AColumn);
  TIntfPtr<INxGridManager> NewColumnsManager();
  TIntfPtr<INxProfiler> GetProfiler();
  template <class T>
  friend class ::TProfilerScope;
  void ProfilerEnter(const String& AName);
  void ProfilerExit(const String& AName);
  void HandleHintMouseMove(const TPoint& APoint);
  void CalcVertScrollBarStyle();
  void SelectedRowsChanged(TObject* ASender);
  // The bookmark a data dataset gives the record of an item (the item's reference).
  static TBytes ItemBookmark(TNxDataItem* AItem);
  // The dataset's controls disabled for a scope.
  class TControlsOff {
   public:
    explicit TControlsOff(TDataSet* ADataSet) : fDataSet(ADataSet) { fDataSet->DisableControls(); }
    ~TControlsOff() { fDataSet->EnableControls(); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;

   private:
    TDataSet* fDataSet;
  };
  bool KeyDownSequenced(Word& AKey, TShiftState AShift);
  bool KeyDownNotSequenced(Word& AKey, TShiftState AShift);
  bool HandleGridKey(Word& AKey, TShiftState AShift, bool ASequenced);
  bool ScrollHorizontally(int ACode);
  bool UntouchedInsertRecord();
  void MoveUp(bool ASelect, int AMode, bool AExtend, TShiftState AShift);
  void MoveDown(bool ASelect, int AMode, bool AExtend, TShiftState AShift);
  int ItemIndexOfBookmark(const TBytes& ABookmark);
  void InvalidateSortMarker(TGridCoord ACoord);
  void MouseLeft();
  nx_widgets::TCustomForm* ParentFormOrNil();
  // The selected bookmarks in the set's order.
  std::vector<TBytes> SelectedSnapshot();
  void DoSelectedRowsChange();
  // ENotSupportedException naming AOperation for a paging dataset.
  void RefusePagingDataSet(const char16_t* AOperation);
  // The ids of the selected rows for the id lists, under the profiler name AProfile: the
  // data items' ids on a sequenced dataset, else (or with AByBookmark) the bookmarks' ids.
  void CollectSelectedIds(const char16_t* AProfile, bool AUseRowSelect, bool AByBookmark,
                          const std::function<void(const String&)>& AAdd);
  TDataSet* SourceDataSet() const;
  TNxDataDataSet* DataDataSet() const;
  Integer SelectRowsSequenced(TStrings* ARows);
  Integer SelectRowsNotSequenced(TStrings* ARows);
  Integer SelectRowsInCommonNotSequencedDataSet(TStrings* AList);
  bool GotoBookmarkSequenced(int AStep);
  bool GotoBookmarkNotSequenced(int AStep);
  TIntfPtr<INxList<TBytes>> GetSortedSelectedRows();

  TNxInfoGridPanel* fInfoGridPanel = nullptr;
  int fAnchorRecNo = 0;
  TBytes fAnchorBookmark;
  bool fLastSelection = false;
  int fLastSelectionDirection = 0;
  TBytes fLastSelectionBookmark;
  TShiftState fLastShift = 0;
  nx_graphics::TImageList* fImages = nullptr;
  std::unique_ptr<nx_graphics::TChangeLink> fImageChangeLink;
  String fImageFieldName;
  nx_widgets::TNotifyEvent fOldOnSelectedRowsChange;
  int fBeginEndSelectedRowsChangeCounter = 0;
  int fSelectedRowsChangeCounter = 0;
  String fActualConfirmationObjectName;
  bool fCancelDeleteSelected = false;
  TGridCoord fMouseCell{-1, -1};
  bool fMouseCellPainted = false;
  TNxDBGridOptions fNxOptions = NxDBGridOpt(ngoAllowDelete);
  TPoint fMouseCoordinates{};
  int fPaintCounter = 0;
  std::unique_ptr<TNxRptEvaluator> fEvaluator;
  TNxGridIdentification fGridIdentification{};
  bool fColDefsAreSiteIndependent = false;
  TColumn* fHintColumn = nullptr;
  String fHint;
  bool fHintActive = false;
  std::unique_ptr<nx_widgets::THintController> fHintController;
  std::unique_ptr<TNxAutoConfirmationMaster> fDeleteAutoConfirmation;
  bool fShowCellHint = false;
  String fMultiSelectButtonCaption;
  String fMultiSelectButtonHint;
  bool fNoAutoColumnRestore = false;
  TColumn* fImageColumn = nullptr;
  TIntfPtr<INxGridManager> fColumnsMgr;
  std::unique_ptr<TNxSorterManager> fSorterManager;
  TNxTitleMenu* fTitleMenu = nullptr;
  TNxColumn* fCurrentGridCol = nullptr;
  int fPressedColIndex = -1;
  int fDisableCheckColumnsDefinitionCounter = 0;
  bool fDisconnectedFromAppServer = false;
  bool fSuppressSelectedCountRefresh = false;
  std::unique_ptr<TNxDBGridPainter> fPainter;
  bool fSuppressTitleColumnsSeparators = false;
  bool fShowMemorySortingMenu = true;
  TIntfPtr<INxProfiler> fProfiler;
  TIntfPtr<INxApplicationContext> fAppContext;
  bool fAddActualBookmartToSortedSelectedRows = false;
  TIntfPtr<INxList<TBytes>> fSortedSelectedRows;
  bool fDestroying = false;
};

// The scrolling style hook for TNxDBGrid, registered when the unit starts.
void RegisterNxDBGridStyleHooks();
void UnregisterNxDBGridStyleHooks();

}  // namespace nx_nvcl
