// The data-aware grid base and its columns.
//
// TNVclCustomDBGrid shows the records of a dataset on the grid base (uVclGrids): one record
// per data row, one field per column. It reads the dataset only through its data link
// TGridDataLink, whose window of buffered records are the grid's rows, so the grid never
// fetches more records than fit on the screen. The columns (TDBGridColumns of TColumn, each
// with a TColumnTitle) follow their field and the grid until an attribute is assigned; the
// collection is either in the default state (one column per visible field, rebuilt with the
// dataset's layout) or customised (bound to fields by name). Several rows can be selected;
// they are kept as a set of bookmarks (TBookmarkList).
//
// Raw coordinates count the indicator column and the title rows; data coordinates do not:
// data column = raw column - IndicatorOffset, data row = raw row - TitleOffset.
//
// The unit is split by subject: columns and their stream (uVclDBGrids.Columns.cpp), the grid,
// its data link, layout and vertical scrolling (uVclDBGrids.cpp), the selected rows
// (uVclDBGrids.Bookmarks.cpp), painting (uVclDBGrids.Paint.cpp), keyboard, mouse and editing
// (uVclDBGrids.Input.cpp).
#pragma once

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "nx/nvcl/grids/uVclGrids.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/data/DB.h"
#include "platform/widgets/menus/Menus.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TFont;

class TNVclCustomDBGrid;
class TDBGridColumns;
class TColumn;

// The grid posts itself this to run a layout rebuild that was asked for while locked.
constexpr Cardinal NXM_DEFERLAYOUT = 0x464;

// The fixed texts of the data grid's errors and questions.
extern const char16_t* const STooManyColumns;       // "Grid requested to display more than 256 columns"
extern const char16_t* const SDataSetClosedGrid;    // "Cannot perform this operation on a closed dataset"
extern const char16_t* const SDataSetUnidirectional;  // "Operation not allowed on a unidirectional dataset"
extern const char16_t* const SDeleteRecordQuestion;   // "Delete record?"
extern const char16_t* const SDeleteMultipleRecordsQuestion;  // "Delete all selected records?"
extern const char16_t* const SListIndexOutOfBounds;   // "List index out of bounds (%d)"

// ---- columns (uVclDBGrids.Columns.cpp)

enum TColumnValue : uint16_t {
  cvColor = 0x0001,
  cvWidth = 0x0002,
  cvFont = 0x0004,
  cvAlignment = 0x0008,
  cvReadOnly = 0x0010,
  cvTitleColor = 0x0020,
  cvTitleCaption = 0x0040,
  cvTitleAlignment = 0x0080,
  cvTitleFont = 0x0100,
  cvImeMode = 0x0200,
  cvImeName = 0x0400
};
using TColumnValues = uint16_t;

enum class TColumnButtonStyle : Byte { cbsAuto = 0, cbsEllipsis = 1, cbsNone = 2 };
enum class TDBGridColumnsState : Byte { csDefault = 0, csCustomized = 1 };

// No input-method preference.
constexpr Byte imDontCare = 3;

class TColumnTitle {
 public:
  explicit TColumnTitle(TColumn* AColumn);
  TColumn* Column() const { return fColumn; }

  TAlignment Alignment() const;
  void SetAlignment(TAlignment AValue);
  String Caption() const;
  void SetCaption(const String& AValue);
  TColor Color() const;
  void SetColor(TColor AValue);
  const TFont& Font() const;
  void SetFont(const TFont& AValue);

  TAlignment DefaultAlignment() const { return taLeftJustify; }
  TColor DefaultColor() const;
  TFont DefaultFont() const;
  String DefaultCaption() const;
  bool IsFontScaled() const { return fIsFontScaled; }
  void SetIsFontScaled(bool AValue) { fIsFontScaled = AValue; }

  // Copies the attributes assigned in ASource's column.
  void Assign(const TColumnTitle& ASource);
  void RestoreDefaults();
  // The font back to the default unless it is assigned.
  void RefreshDefaultFont();

 private:
  friend class TColumn;
  friend class TDBGridColumns;
  friend class TNVclCustomDBGrid;
  TColumn* fColumn;
  String fCaption;
  mutable TFont fFont;
  TColor fColor = nx_graphics::clBtnFace;
  TAlignment fAlignment = taLeftJustify;
  bool fIsFontScaled = false;
};

class TColumn : public TObject {
 public:
  // Made through the collection (Add); a new column is stored (customised).
  explicit TColumn(TDBGridColumns* ACollection);
  ~TColumn() override;
  TColumn(const TColumn&) = delete;
  TColumn& operator=(const TColumn&) = delete;

  TDBGridColumns* Collection() const { return fCollection; }
  TNVclCustomDBGrid* Grid() const;
  int Index() const;
  // Moves the column (and the columns of its child fields) to AValue.
  void SetIndex(int AValue);

  TAlignment Alignment() const;
  void SetAlignment(TAlignment AValue);
  TColor Color() const;
  void SetColor(TColor AValue);
  const TFont& Font() const;
  void SetFont(const TFont& AValue);
  bool ReadOnly() const;
  void SetReadOnly(bool AValue);
  Byte ImeMode() const;
  void SetImeMode(Byte AValue);
  String ImeName() const;
  void SetImeName(const String& AValue);
  // -1 when the column is not showing.
  int Width() const;
  void SetWidth(int AValue);
  TColumnButtonStyle ButtonStyle() const { return fButtonStyle; }
  void SetButtonStyle(TColumnButtonStyle AValue);
  Cardinal DropDownRows() const { return fDropDownRows; }
  void SetDropDownRows(Cardinal AValue) { fDropDownRows = AValue; }
  bool Expanded() const;
  void SetExpanded(bool AValue);
  const String& FieldName() const { return fFieldName; }
  void SetFieldName(const String& AValue);
  // The pick list, made on first use.
  TStrings& PickList();
  bool HasPickList() const { return fPickList != nullptr; }
  // Copies AValue's items; nil frees the pick list.
  void SetPickList(const TStrings* AValue);
  nx_widgets::TPopupMenu* PopupMenu() const { return fPopupMenu; }
  void SetPopupMenu(nx_widgets::TPopupMenu* AValue);
  TColumnTitle& Title() { return *fTitle; }
  const TColumnTitle& Title() const { return *fTitle; }
  void SetTitle(const TColumnTitle& AValue) { fTitle->Assign(AValue); }
  bool Visible() const;
  void SetVisible(bool AValue);
  // The column's own flags, whatever its parents say.
  bool VisibleFlag() const { return fVisible; }
  bool ExpandedFlag() const { return fExpanded; }

  TColumnValues AssignedValues() const { return fAssignedValues; }
  bool Expandable() const;
  // Binds the field by name first when it can.
  TField* Field() const;
  void SetField(TField* AValue);
  TColumn* ParentColumn() const;
  int Depth() const;
  bool Showing() const;
  // The assigned width, else the default, shown or not.
  int RealWidth() const;
  String DisplayName() const;
  bool Stored() const { return fStored; }
  void SetStored(bool AValue) { fStored = AValue; }
  bool IsFontScaled() const { return fIsFontScaled; }
  void SetIsFontScaled(bool AValue) { fIsFontScaled = AValue; }

  TColor DefaultColor() const;
  TFont DefaultFont() const;
  TAlignment DefaultAlignment() const;
  bool DefaultReadOnly() const;
  Byte DefaultImeMode() const;
  String DefaultImeName() const;
  int DefaultWidth() const;

  virtual void Assign(const TColumn& ASource);
  void RestoreDefaults();
  void RefreshDefaultFont();
  // The columns stream: a column class writes its own properties after the column's (name and
  // value pairs), and reads back a name it knows (false: not its own).
  virtual void WriteExtraProperties(TComponentWriter& AWriter) const { (void)AWriter; }
  virtual bool ReadExtraProperty(const String& AName, TComponentReader& AReader) {
    (void)AName;
    (void)AReader;
    return false;
  }
  // Tells the collection of a change of this column (AAllItems: of the whole collection).
  void Changed(bool AAllItems);

 protected:
  friend class TColumnTitle;
  friend class TDBGridColumns;
  friend class TNVclCustomDBGrid;

  TDBGridColumns* fCollection;
  mutable TField* fField = nullptr;
  String fFieldName;
  TColor fColor = nx_graphics::clWindow;
  int fWidth = 64;
  std::unique_ptr<TColumnTitle> fTitle;
  mutable TFont fFont;
  Byte fImeMode = imDontCare;
  String fImeName;
  std::unique_ptr<TStrings> fPickList;
  nx_widgets::TPopupMenu* fPopupMenu = nullptr;
  Cardinal fDropDownRows = 7;
  TColumnButtonStyle fButtonStyle = TColumnButtonStyle::cbsAuto;
  TAlignment fAlignment = taLeftJustify;
  bool fReadonly = false;
  TColumnValues fAssignedValues = 0;
  bool fVisible = true;
  bool fExpanded = true;
  bool fStored = true;
  bool fIsFontScaled = false;
};

// The column classes a columns stream may name, by class name; TColumn is registered.
using TColumnFactory = std::function<TColumn*(TDBGridColumns*)>;

class TDBGridColumns {
 public:
  explicit TDBGridColumns(TNVclCustomDBGrid* AGrid, TColumnFactory AColumnClass = nullptr,
                          const String& AColumnClassName = u"TColumn");
  virtual ~TDBGridColumns();
  TDBGridColumns(const TDBGridColumns&) = delete;
  TDBGridColumns& operator=(const TDBGridColumns&) = delete;

  TNVclCustomDBGrid* Grid() const { return fGrid; }
  int Count() const { return static_cast<int>(fItems.size()); }
  // EListError for an index out of range.
  TColumn* Items(int AIndex) const;
  TColumn* operator[](int AIndex) const { return Items(AIndex); }
  // Assigns AValue into the column at AIndex.
  void SetColumn(int AIndex, const TColumn& AValue);
  TColumn* Add();
  TColumn* AddDefaultColumn();
  void Clear();
  void Delete(int AIndex);
  // Frees AColumn (one of this collection's).
  void Remove(TColumn* AColumn);
  // Moves the item at AFrom to ATo (no column rules; TColumn::SetIndex has them).
  void Move(int AFrom, int ATo);
  int IndexOf(const TColumn* AColumn) const;

  TDBGridColumnsState State() const;
  void SetState(TDBGridColumnsState AValue);
  void RebuildColumns();
  void RestoreDefaults();
  // Copies ASource's columns (their assigned attributes) into this collection.
  void Assign(const TDBGridColumns& ASource);

  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }

  // The columns stream: the collection's own versioned format (see the .cpp). A stream that
  // cannot be read raises EReadError and leaves the collection as it was.
  void SaveToStream(TStream& AStream) const;
  void LoadFromStream(TStream& AStream);
  void SaveToFile(const String& AFileName) const;
  void LoadFromFile(const String& AFileName);

  const String& ColumnClassName() const { return fColumnClassName; }
  // The column classes a stream may create; a class name not registered is a read error.
  static void RegisterColumnClass(const String& AName, TColumnFactory AFactory);
  static TColumnFactory FindColumnClass(const String& AName);

 protected:
  friend class TColumn;
  // One item changed (nil: all of them).
  virtual void Update(TColumn* AItem);
  void Changed(TColumn* AItem);
  TColumn* NewItem();

 private:
  TNVclCustomDBGrid* fGrid;
  TColumnFactory fColumnClass;
  String fColumnClassName;
  std::vector<std::unique_ptr<TColumn>> fItems;
  int fUpdateCount = 0;
  bool fPendingAll = false;
};

// ---- the data link

class TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TNVclCustomDBGrid* AGrid) : fGrid(AGrid) {}

  // Maps the next data column to the field named (none: -1). EInvalidGridOperation when the
  // map is full; a field missing from a non-sparse map raises the dataset's error.
  bool AddMapping(const String& AFieldName);
  void ClearMapping();
  // The field of data column AIndex; nil out of range or unmapped.
  TField* GetFields(int AIndex) const;
  int GetMappedIndex(int AIndex) const;
  int FieldCount() const { return fFieldCount; }
  bool DefaultFields() const;
  bool SparseMap() const { return fSparseMap; }
  void SetSparseMap(bool AValue) { fSparseMap = AValue; }
  void Modified() { fModified = true; }
  bool IsModified() const { return fModified; }
  void ClearModified() { fModified = false; }
  bool InUpdateData() const { return fInUpdateData; }
  // Re-reads the record when it was changed here, else cancels the dataset's edit.
  void Reset();
  // Writes the editor's text to the field (the update-data step).
  void PostData() { UpdateData(); }
  // The highest map capacity.
  static constexpr int MaxMapSize = 0x0FFFFFFF;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer ADistance) override;
  void FocusControl(TField** AField) override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* AField) override;
  void UpdateData() override;

 private:
  TNVclCustomDBGrid* fGrid;
  int fFieldCount = 0;
  std::vector<int> fFieldMap;
  bool fModified = false;
  bool fInUpdateData = false;
  bool fSparseMap = false;
};

// ---- the selected rows (uVclDBGrids.Bookmarks.cpp)

class TBookmarkList : public TObject {
 public:
  explicit TBookmarkList(TNVclCustomDBGrid* AGrid);
  ~TBookmarkList() override;
  TBookmarkList(const TBookmarkList&) = delete;
  TBookmarkList& operator=(const TBookmarkList&) = delete;

  int Count() const { return fList->GetCount(); }
  const TIntfPtr<INxHashSet<TBytes>>& List() const { return fList; }
  bool Find(const TBytes& AItem) const { return fList->Contains(AItem); }
  bool Contains(const TBytes& AValue) const { return fList->Contains(AValue); }
  bool GetSelected(const TBytes& AIndex) const { return Find(AIndex); }
  void SetSelected(const TBytes& ACurrent, bool AValue);
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool AValue);
  // The dataset's bookmark of its current record; EInvalidGridOperation on a closed link.
  TBytes CurrentBookmark() const;
  void AddItem(const TBytes& ABookmark);
  // EListError "List index out of bounds (%d)" when the bookmark is not in the set.
  void DeleteItem(const TBytes& ABookmark);
  void Clear();
  void BeginUpdate() { ++fUpdates; }
  void EndUpdate();
  // The elements in the set's order, cached until the next change.
  const std::vector<TBytes>& ToArray();
  bool FindInArray(const TBytes& AItem, int& AIndex);
  int IndexOfInArray(const TBytes& AItem);
  // The first bookmark of the set; the list must not be empty.
  TBytes SomeOne() const;
  // Deletes every selected record.
  void Delete();
  // Drops the bookmarks whose records are gone; true when one was dropped.
  bool Refresh();
  void SetLinkActive(bool AValue);
  bool LinkActive() const { return fLinkActive; }
  // The selection helpers: an empty bookmark changes nothing; each add and remove is told
  // as SetSelected tells it. SelectBookmark adds a bookmark not held, UnselectBookmark
  // removes a held one, ToggleBookmark does the one or the other, AddBookmarks adds every
  // bookmark of ASource in its enumeration order.
  void SelectBookmark(const TBytes& ABookmark);
  void UnselectBookmark(const TBytes& ABookmark);
  void ToggleBookmark(const TBytes& ABookmark);
  void AddBookmarks(const TBookmarkList& ASource);
  void AddBookmarks(const ::TBookmarkList& ASource);
  auto begin() const { return fList->begin(); }
  auto end() const { return fList->end(); }

  nx_widgets::TNotifyEvent OnChange;

 private:
  void DoChange();
  std::vector<TBytes> Snapshot() const;

  TIntfPtr<INxHashSet<TBytes>> fList;
  std::vector<TBytes> fTempArray;
  TNVclCustomDBGrid* fGrid;
  bool fLinkActive = false;
  int fUpdates = 0;
};

// ---- the grid

enum TDBGridOption : unsigned {
  dgEditing = 0, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect, dgTitleClick,
  dgTitleHotTrack, dgDisableColumnEditing, dgDisableSorting
};
using TDBGridOptions = uint32_t;
constexpr TDBGridOptions DBGridOpt(TDBGridOption AOption) { return TDBGridOptions{1} << AOption; }
template <class... T>
constexpr TDBGridOptions DBGridOpts(T... AOptions) {
  return (TDBGridOptions{0} | ... | DBGridOpt(AOptions));
}
// dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
// dgConfirmDelete, dgCancelOnExit, dgTitleClick, dgTitleHotTrack.
constexpr TDBGridOptions DefaultDBGridOptions = 0x6CFD;

// The indicator's record states and their glyph codes (image = code - 33).
enum TIndicatorKind : int { ikBrowse = 0, ikEdit = 1, ikInsert = 2, ikSelected = 3, ikSelectedCurrent = 4 };
int IndicatorCode(int AKind);
// Draws indicator glyph AIndex (0 arrow, 1 pencil, 2 star, 3 dot, 4 arrow with dot), a square
// of IndicatorGlyphSize (13 x 13 made at 96 dpi, grown pixel for pixel on a screen of another
// resolution), with its top-left corner at (AX, AY).
void DrawIndicatorGlyph(TCanvas& ACanvas, int AIndex, int AX, int AY, TColor AColor);
constexpr int IndicatorImageSize = 13;
// The side of an indicator glyph on the screen.
int IndicatorGlyphSize();

using TDrawDataCellEvent = std::function<void(TObject* ASender, const TRect& ARect, TField* AField, TGridDrawState AState)>;
using TDrawColumnCellEvent =
    std::function<void(TObject* ASender, const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState)>;
using TDBGridClickEvent = std::function<void(TColumn* AColumn)>;
// Answers a question of the grid (the delete confirmation): true unless cancelled.
using TDBGridConfirmEvent = std::function<bool(const String& AText)>;

class TDBGridInplaceEdit;

class TNVclCustomDBGrid : public TNVclCustomGrid {
 public:
  explicit TNVclCustomDBGrid(TComponent* AOwner);
  ~TNVclCustomDBGrid() override;
  void BeforeDestruction() override;

  // ---- properties
  TDataSource* DataSource() const { return fDataLink->DataSource(); }
  void SetDataSource(TDataSource* AValue);
  TDBGridColumns& Columns() { return *fColumns; }
  void SetColumns(const TDBGridColumns& AValue) { fColumns->Assign(AValue); }
  TDBGridOptions Options() const { return fOptions; }
  void SetOptions(TDBGridOptions AValue);
  bool HasDBOption(TDBGridOption AOption) const { return (fOptions & DBGridOpt(AOption)) != 0; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool AValue);
  const TFont& TitleFont() const { return fTitleFont; }
  void SetTitleFont(const TFont& AValue);
  bool DefaultDrawing() const { return fDefaultDrawingDB; }
  void SetDefaultDrawing(bool AValue) { fDefaultDrawingDB = AValue; }
  TBookmarkList& SelectedRows() { return *fBookmarks; }
  TField* SelectedField() const;
  void SetSelectedField(TField* AValue);
  int SelectedIndex() const { return Col() - fIndicatorOffset; }
  void SetSelectedIndex(int AValue);
  int FieldCount() const { return fDataLink->FieldCount(); }
  int VerticalRowPadding() const { return fVerticalRowPadding; }
  void SetVerticalRowPadding(int AValue);
  Byte ImeMode() const { return fImeMode; }
  void SetImeMode(Byte AValue) { fImeMode = AValue; }
  const String& ImeName() const { return fImeName; }
  void SetImeName(const String& AValue) { fImeName = AValue; }
  TGridDataLink& DataLink() { return *fDataLink; }
  int TitleOffset() const { return fTitleOffset; }
  int IndicatorOffset() const { return fIndicatorOffset; }
  int IndicatorWidth() const { return fIndicatorWidth; }
  // The raw row where the current-record indicator was painted last.
  int SelRow() const { return fSelRow; }
  bool LayoutFromDataset() const { return fLayoutFromDataset; }
  bool UpdateFields() const { return fUpdateFields; }
  bool AcquireFocus() const { return fAcquireFocus; }
  void SetAcquireFocus(bool AValue) { fAcquireFocus = AValue; }
  int UpdateLock() const { return fUpdateLock; }
  int LayoutLock() const { return fLayoutLock; }
  const std::vector<TColumn*>& VisibleColumns() const { return fVisibleColumns; }
  bool IsLoading() const { return (ComponentState() & csLoading) != 0; }

  // ---- operations
  void DefaultDrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState);
  void DefaultDrawDataCell(const TRect& ARect, TField* AField, TGridDrawState AState);
  bool ValidFieldIndex(int AFieldIndex) const;
  TField* GetFields(int AFieldIndex) const { return fDataLink->GetFields(AFieldIndex); }
  bool GetIsColumnFixed(int AColumnIndex) const { return AColumnIndex < FixedCols() - fIndicatorOffset; }
  // For a column of a nested-dataset field: the nested rows in a grid of this grid's class,
  // floating in a dock form at the current cell (or at AX/AY where given); a grid shown for
  // that dataset already is shown and focused again. The grids popped up go when the link's
  // active state changes.
  void ShowPopupEditor(TColumn* AColumn, int AX = INT32_MIN, int AY = INT32_MIN);

  // ---- layout control
  void BeginLayout();
  void EndLayout();
  void CancelLayout();
  bool TryBeginLayout();
  void BeginUpdate() { ++fUpdateLock; }
  // At the last level a layout that waited for the lock is posted again.
  void EndUpdate();
  void DeferLayout();
  // Whether a deferred layout message is queued.
  bool DeferredLayoutQueued();

  // ---- the virtual operations of the descendants
  virtual TAlignment ColumnAlignment(int ACol);
  virtual void DrawStyleCellText(TCanvas& ACanvas, TRect ATextRect, const String& AText, bool ATitleText,
                                 unsigned ATextFormat);
  virtual String GetCellText(int ARow, int ACol);
  virtual void BuildFieldMap();
  virtual String GetFieldDisplayText(TField* AField);
  virtual bool IsHighlighted(int ADataCol, int ADataRow, const String& AValue, TGridDrawState AState);
  virtual void LayoutChanged();
  virtual void DataLinkActiveChanged(bool AValue);
  // A new grid of this grid's own class, owned by AOwner (the pop-up editor's grid).
  virtual TNVclCustomDBGrid* NewGridOfOwnClass(TComponent* AOwner) { return new TNVclCustomDBGrid(AOwner); }
  virtual void ScrollRows(int ADistance);
  virtual void ApplyColumnAttributes();
  virtual void UpdateVertScrollBar();
  virtual int GetFixedColumnCount() { return fIndicatorOffset; }
  virtual bool ActiveRowSelected() { return false; }
  virtual bool RowSelected(int ADataRow);
  virtual void GetIndicatorKind(int ARow, const TRect& ARect, int& AKind) {}
  virtual void DrawIndicator(const TRect& ARect, bool AStyleServicesEnabled, int ACode, TColor AColor, int AX);
  virtual void DrawIndicatorLines(const TRect& ARect, bool AStyleServicesEnabled) {}
  virtual bool SuppressEditorRefresh() { return false; }
  virtual TColor GetTitleFontColor(TColumn* AColumn) { return nx_graphics::clNone; }
  virtual TColor GetTitleBackColor(TColumn* AColumn) { return nx_graphics::clBtnFace; }
  virtual int GetMinTitleRowHeight() { return 0; }
  virtual int GetMinRowHeight() { return DefaultRowHeight(); }

  // ---- painting helpers (uVclDBGrids.Paint.cpp)
  String SafeFieldText(TField* AField);
  bool IsFieldRightToLeft(TField* AField, TAlignment AAlignment) const;
  void DrawCellText(TCanvas& ACanvas, const TRect& ARect, int ADX, int ADY, const String& AText,
                    TAlignment AAlignment, bool ARightToLeft, int ARightClip);
  TRect CalcTitleCellRect(TColumn* AColumn, int ARow, TColumn*& AMasterColumn);
  // With several title rows a title cell stands for every cell its title covers (the
  // indicator's corner is one piece).
  TGridRect CellToGridRect(TGridCoord ACell) override;
  // The title text's place in a header cell (3 pixels in, room for a sort marker); the string
  // grid's headers share it.
  static TRect CalcTitleTextRect(TCanvas& ACanvas, const TRect& ARect, TGridDrawState AState, const String& AText,
                                 TAlignment AAlignment);
  TRect GetTitleTextRect(int AIndex, const TRect& ARect, TGridDrawState AState);

  // ---- keyboard, mouse, editing (uVclDBGrids.Input.cpp)
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  bool TakeFocus();
  void MoveToColumn(int ACol, int ADirection);
  void WndProc(TMessage& AMessage) override;
  // The form stream's "Columns" entry: the columns while they are customised.
  void DefineProperties(TFiler& AFiler) override;
  // A change of scale (AM / AD): the indicator and, after the grid base, the assigned fonts
  // not scaled yet and, while loading, the column widths that differ from the default.
  void ChangeScale(int AM, int AD) override;

  // ---- events
  nx_widgets::TNotifyEvent OnColEnter;
  nx_widgets::TNotifyEvent OnColExit;
  TDrawDataCellEvent OnDrawDataCell;
  TDrawColumnCellEvent OnDrawColumnCell;
  nx_widgets::TNotifyEvent OnEditButtonClick;
  TMovedEvent OnColumnMoved;
  TDBGridClickEvent OnCellClick;
  TDBGridClickEvent OnTitleClick;
  // The delete confirmation; without a handler a message box with OK and Cancel asks.
  TDBGridConfirmEvent OnConfirm;

  // Bookkeeping the tests read.
  int DeferredLayoutPosts() const { return fDeferPosts; }

 protected:
  friend class TGridDataLink;
  friend class TBookmarkList;
  friend class TDBGridColumns;
  friend class TColumn;
  friend class TColumnTitle;
  friend class TDBGridInplaceEdit;

  virtual void DoCellClick(TColumn* AColumn);
  // A column of the grid is being freed: a descendant forgets what it kept of it.
  virtual void ColumnFreeing(TColumn* AColumn) {}
  virtual void DoColEnter();
  virtual void DoColExit();
  virtual TDBGridColumns* CreateColumns();
  virtual TGridDataLink* CreateGridDataLink();
  virtual void DoDrawDataCell(const TRect& ARect, TField* AField, TGridDrawState AState);
  virtual void DrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState);
  virtual void DrawColumnCellDefault(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) {}
  // True where DrawColumnCell fills the whole of AColumn's data cell opaquely before anything
  // else sees the canvas: the default text under it would never show and is left out.
  virtual bool ColumnCellPaintedOver(TColumn* AColumn) {
    (void)AColumn;
    return false;
  }
  virtual void DoEditButtonClick();
  virtual void TitleClick(TColumn* AColumn);
  // Frees the grids the pop-up editor made, with the forms they float in.
  void FreePopupGrids();

  // Overrides of the grid base.
  int CharsToColWidth(int AChars, const String& ACaption, TObject* AColumnObject) override;
  TNVclInplaceEdit* NewInplaceEditor() override;
  bool EditorCanShow() override;
  void DrawCellExt(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, bool AFlag) override;
  void DrawStyledCell(const TRect& ARect, TColor AColor, TGridDrawState AState, int ACol, int ARow,
                      TNxSortState ASortState) override;
  void DrawCellHighlight(const TRect& ARect, TGridDrawState AState, int ACol, int ARow) override;
  TColor GetInternalColor() override;
  void TopLeftChanged() override;
  void ColWidthsChanged() override;
  void DoColumnMoved(int AFromIndex, int AToIndex) override;
  bool EditorAcceptsKey(WideChar AKey) override;
  bool EditorCanModify() override;
  // What EditorCanModify asks, for any field of the grid's dataset (puts the dataset into edit
  // state when it may).
  bool CanModifyField(TField* AField);
  String FetchEditText(int ACol, int ARow) override;
  void StoreEditText(int ACol, int ARow, const String& AValue) override;
  int FetchEditLimit() override;
  String FetchEditMask(int ACol, int ARow) override;
  TEditStyle FetchEditStyle(int ACol, int ARow) override;
  void FetchPickListItems(int ACol, int ARow, TStrings& AItems) override;
  bool OwnsVertScrollBar() const override { return true; }
  void Resize() override;
  void CreateWnd() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void Loaded() override;
 public:
  // Placed for the first time: the layout is made again, now by the rules of the grid's own
  // class (made inside the constructors, it took the bases' minimum heights and fixed columns).
  void SetParent(nx_widgets::TWinControl* AParent) override;
 protected:

  // The layout and the rows.
  void RebuildLayout();
  void UpdateRowCount();
  void SyncActiveRow();
  void InvalidateTitles();
  bool IsFieldReadOnly(TField* AField) const;
  void LinkEditingChanged();
  void LinkRecordChanged(TField* AField);
  // The editor loads the selected field's text again (the value changed under it).
  void ReloadEditor();
  void LinkFocusControl(TField** AField);
  void LinkDataSetChanged();
  void LinkLayoutChanged();
  void LinkUpdateData();
  void VertScroll(Word ACode, int APos);
  void PostEditText();
  // Input steps.
  void ClearSelection();
  void DoSelection(bool ASelect, int ADirection, TShiftState AShift);
  void NextRow(bool ASelect, TShiftState AShift);
  void PriorRow(bool ASelect, TShiftState AShift);
  bool UntouchedInsert();
  void Tab(bool AGoForward);
  void DeleteData();
  void DrawTitleCell(int ACol, int ARow, TColumn* AColumn, const TRect& ACellRect, TGridDrawState& AState);
  // The ancestor of AColumn (or AColumn itself) that owns the title level ARow.
  static TColumn* TitleOwnerAt(TColumn* AColumn, int ARow);
  // Whether the dataset shows its object fields as trees of columns.
  bool ObjectView() const;
  // Object views: no sizing from an object's title above the column; a dragged title moves its
  // object, among the columns of the object's own parent.
  void HitTestSizing(int AX, int AY, TGridState& AState, int& AIndex, int& ASizingPos, int& ASizingOfs,
                     TGridDrawInfo& ADrawInfo) override;
  bool StartColDrag(int& AOrigin, int& ADestination, TPoint AMousePt) override;
  bool AcceptColDrag(int AOrigin, int& ADestination, TPoint AMousePt) override;
  bool FinishColDrag(int AOrigin, int& ADestination, TPoint AMousePt) override;
  // A title or data cell of a column (data coordinates; ARawRow the grid's row).
  void PaintColumnCell(int ACol, int ARow, int ARawRow, const TRect& ARect, TGridDrawState& AState);
  int RowPixels() const;

  TFont fTitleFont;
  bool fReadOnly = false;
  bool fUserChange = false;
  bool fIsESCKey = false;
  bool fLayoutFromDataset = false;
  TDBGridOptions fOptions = DefaultDBGridOptions;
  int fTitleOffset = 1;
  int fIndicatorOffset = 1;
  int fIndicatorWidth = 17;
  int fUpdateLock = 0;
  int fLayoutLock = 0;
  bool fInColExit = false;
  bool fDefaultDrawingDB = true;
  bool fSelfChangingTitleFont = false;
  bool fSelecting = false;
  // The column whose title the user drags in an object view.
  TColumn* fDragCol = nullptr;
  int fSelRow = 0;
  std::unique_ptr<TGridDataLink> fDataLink;
  String fEditText;
  std::unique_ptr<TDBGridColumns> fColumns;
  std::vector<TColumn*> fVisibleColumns;
  std::unique_ptr<TBookmarkList> fBookmarks;
  TBytes fSelectionAnchor;
  // The anchor's record number where the dataset keeps record numbers, else 0.
  int fSelectionAnchorRecNo = 0;
  bool fOldScrollBarVisible = false;
  int fVerticalRowPadding = 7;
  UInt64 fLastScrollTime = 0;
  bool fHasScrolled = false;
  bool fUpdateFields = true;
  bool fAcquireFocus = true;
  TGridRect fSelectionOnKillFocus;
  Byte fImeMode = imDontCare;
  String fImeName;
  int fDeferPosts = 0;
  bool fDeferWaiting = false;
  bool fDestroying = false;
  bool fPlaced = false;
};

// The same grid with its properties published.
class TNVclDBGrid : public TNVclCustomDBGrid {
 public:
  using TNVclCustomDBGrid::TNVclCustomDBGrid;

 protected:
  TNVclCustomDBGrid* NewGridOfOwnClass(TComponent* AOwner) override { return new TNVclDBGrid(AOwner); }
};

// The lookup list: a list box showing one field (ListField) of the rows of a lookup dataset
// (reached through ListSource) and keeping the key (KeyField) of the chosen row. The rows are
// read when the source and both fields are set; the dataset's current row stays where it was.
// KeyValue is the chosen row's key, else the value last set (which selects the row whose key
// equals it, none when no row has it).
class TPopupDataList : public TPopupListbox {
 public:
  explicit TPopupDataList(TComponent* AOwner);
  TDataSource* ListSource() const { return fListSource; }
  void SetListSource(TDataSource* AValue);
  const String& KeyField() const { return fKeyField; }
  void SetKeyField(const String& AValue);
  const String& ListField() const { return fListField; }
  void SetListField(const String& AValue);
  // The rows shown at once when dropped down.
  int RowCount() const { return fRowCount; }
  void SetRowCount(int AValue) { fRowCount = std::max(1, AValue); }
  Variant KeyValue() const;
  void SetKeyValue(const Variant& AValue);
  // No key, no row chosen.
  void ClearValue();
  const std::vector<Variant>& Keys() const { return fKeys; }

 private:
  void LoadRows();
  void SelectKey();

  TDataSource* fListSource = nullptr;
  String fKeyField;
  String fListField;
  int fRowCount = 7;
  Variant fKeyValue;
  std::vector<Variant> fKeys;
};

// The grid's editor: the list editor with the column's pick list, or, for a lookup column,
// the lookup list over the lookup dataset, whose chosen key goes to the record's key field.
class TDBGridInplaceEdit : public TNVclInplaceEditList {
 public:
  explicit TDBGridInplaceEdit(TComponent* AOwner);
  ~TDBGridInplaceEdit() override;
  void BeforeDestruction() override;
  void EditButtonClicked() override;
  void LoadFromGrid() override;
  void DropDown() override;
  void CloseUp(bool AAccept) override;

  // Set by the grid while it chooses the edit style of a lookup column.
  bool UseDataList() const { return fUseDataList; }
  void SetUseDataList(bool AValue) { fUseDataList = AValue; }
  // The lookup list, nil until a lookup column needed it.
  TPopupDataList* DataList() const { return fDataList; }
  TDataSource& LookupSource() { return *fLookupSource; }

 protected:
  void StorePickedValue(const String& AValue) override;

 private:
  void FreeDataList();

  nx_widgets::TNoActivatePopup* fDataPopup = nullptr;
  TPopupDataList* fDataList = nullptr;
  bool fUseDataList = false;
  std::unique_ptr<TDataSource> fLookupSource;
};

}  // namespace nx_nvcl
