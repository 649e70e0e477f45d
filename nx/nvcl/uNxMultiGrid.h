// The multi-line record grid TNxMultiGrid: every record of a dataset is one row of fixed
// height, and inside the row the record's fields stand on several lines of columns arranged
// by layouts (a layout number, a line and an order per column). Rows are rendered into
// cached row images (TNxActiveRows) and copied to the screen; selected rows are a sorted
// list of bookmarks; the data link TNxGridLink hands the dataset's events to the grid, and
// event sinks follow the column layout.
#pragma once

#include "base/lib/Core/frame/iUlvex.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "nx/nvcl/uDataSetLinks.h"
#include "nx/nvcl/uNCLEdit.h"
#include "nx/nvcl/uNxPopupMenu.h"
#include "nx/nvcl/uWaitWin.h"
#include "nx/zud/iGenericsCollections.h"
#include "nx/zud/iGenericsCollectionsFactory.h"
#include "nx/zud/iFormatSettings.h"
#include "nx/zud/iProfiler.h"
#include "platform/DB.h"
#include "platform/Messages.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/PopupWindow.h"
#include "platform/widgets/ScrollBars.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TPoint;
using nx_graphics::TRect;

class TNxMultiGrid;
class TNxMultiGridCustomColumn;
class TNxActiveRows;
class TNxInplaceEdit;
class TNCLPopupCalendar;

// The framework messages the grid understands (platform/Messages.h): NXM_GRIDSETREADONLY
// (11022) sets ReadOnly from its WParam and answers 1; NXM_SITEHANDEDBACK (11023, sent to the
// controls of a re-parented container) and the destruction of the window release the row
// images; NXM_RECREATE (17423) recreates the window.

// Error codes of the grid.
constexpr Integer cNxErrMultiGridParent = 5400;
constexpr Integer cNxErrMultiGridDataSetClosed = 5401;
constexpr Integer cNxErrMultiGridParameter = 6;
extern const char16_t* const SMultiGridNotMultiGrid;     // "Grid is not TNxMultiGrid"
extern const char16_t* const SMultiGridDataSetClosed;    // "Dataset is closed"
extern const char16_t* const SMultiGridWrongParameter;   // "Nesprávna hodnota parametra"
extern const char16_t* const SMultiGridValueNotAllowed;  // "Táto hodnota nie je povolená: %s"
extern const char16_t* const SMultiGridInvalidDate;      // "Hodnota \"%s\" nie je platný dátum"
extern const char16_t* const SMultiGridNilColumn;        // "Column must not be nil!"
extern const char16_t* const SMultiGridCellError;        // "Chyba!"
extern const char16_t* const SMultiGridLinePart;         // "%d. časť riadku"
extern const char16_t* const SMultiGridWholeLine;        // "Celý riadok"

NX_DECLARE_EXCEPTION(EMultiGrid, Exception);
NX_DECLARE_EXCEPTION(EMultiGridNilColumn, EMultiGrid);

// Number text made ready for the conversion: blanks trimmed at both ends; the thousand
// separator removed unless it is the decimal separator; "." and "," become the decimal
// separator unless one of the separators is that character itself; an empty text is "0"
// and "-" is "-0".
String NormalizeNumberText(const String& AText, const TFormatSettings& AFS);
// The width of the text in the grid's font plus the larger of 10 and the width of "X".
int TextWidthWithMargin(TNxMultiGrid* AGrid, const String& AText);

// ---------------------------------------------------------------------------
// Columns

enum class TNxGridColumtKind : uint8_t { ckText, ckLookup, ckCombo, ckUser };
enum class TNxColumnButtonStyle : uint8_t { cbsAuto, cbsEllipsis, cbsNone };

using TNxColumnTextEvent = std::function<void(TNxMultiGridCustomColumn* Sender, String& AText)>;
using TNxColumnEvent = std::function<void(TNxMultiGridCustomColumn* Sender)>;
using TNxIsValidCharEvent = std::function<bool(TNxMultiGridCustomColumn* Sender, char16_t InputChar)>;
using TNxOnCompletionEvent = std::function<void(TNxMultiGridCustomColumn* Sender, String& AText)>;
using TNxOnAllowUserActionEvent = std::function<void(TNxMultiGridCustomColumn* Sender, bool& AAllow)>;

// The column base: placement (layout, line, order, width, height), the field it shows,
// the texts read and written, the character check, completion and the read-only state.
class TNxMultiGridCustomColumn : public TComponent {
 public:
  explicit TNxMultiGridCustomColumn(TComponent* AOwner);
  ~TNxMultiGridCustomColumn() override;

  TNxMultiGrid* Grid() const { return FGrid; }
  TField* Field() const { return FColumnLink->Field(); }
  TNxFieldDataLink& ColumnLink() { return *FColumnLink; }

  // Streaming: the grid is the column's parent; anything else is refused with NxError 5400.
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return FGrid != nullptr; }
  void SetParentComponent(TComponent* AValue) override;
  void Loaded() override;

  int Top() const { return FTop; }
  void SetTop(int AValue) {
    if (FTop != AValue) FTop = AValue;
  }
  int Left() const { return FLeft; }
  void SetLeftPos(int AValue) { FLeft = AValue; }
  TRect GetBoundsRect();

  const String& Caption();
  void SetCaption(const String& AValue);
  const String& Hint() const { return fHint; }
  void SetHint(const String& AValue);
  int Width() const { return FWidth; }
  void SetWidth(int AValue);
  // Set by the layout calculation without telling the grid.
  void SetWidthField(int AValue) { FWidth = AValue; }
  int SaveWidth() const { return FSaveWidth; }
  // The stored height while designed or loaded or while the grid has no window; else a
  // stored 19 reads as the grid's default row height, and never less than its text height.
  int Height();
  int StoredHeight() const { return FHeight; }
  void SetHeight(int AValue);
  int Layout() const { return FLayout; }
  // A layout below 0 is refused (EMultiGrid).
  void SetLayout(int AValue);
  int Line() const { return FLine; }
  void SetLine(int AValue);
  int Order() const { return FOrder; }
  void SetOrder(int AValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  bool Elastic() const { return FElastic; }
  void SetElastic(bool AValue);
  // The layout calculation clears a second elastic column of a line without notifying.
  void ClearElasticField() { FElastic = false; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool AValue);
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& AValue);
  TNxGridColumtKind Kind() const { return FKind; }
  void SetKind(TNxGridColumtKind AValue);
  // The column flag or a read-only field.
  bool ReadOnly() const;
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  TStrings* PickList();
  void SetPickList(TStrings* AValue);
  Cardinal DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(Cardinal AValue) { FDropDownRows = AValue; }
  TNxColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TNxColumnButtonStyle AValue) { FButtonStyle = AValue; }
  bool Complete() const { return FComplete; }
  void SetComplete(bool AValue) { FComplete = AValue; }
  int MaxTextWidth() const { return fMaxTextWidth; }
  void SetMaxTextWidth(int AValue) { fMaxTextWidth = AValue; }

  TAlignment Alignment() const { return GetAlignment(); }
  String Text() { return GetText(); }
  void SetTextValue(const String& AValue) { SetText(AValue); }
  String DisplayText() { return GetDisplayText(); }

  // Caption and width from the field of that name (its display name and DefaultWidth).
  void LoadFieldDefaults();
  int DefaultWidth();
  void SetReadOnlyBackup() { fReadOnlyBackup = true; }
  void SetNoReadOnlyBackup() { fReadOnlyBackup = false; }
  bool ReadOnlyBackup() const { return fReadOnlyBackup; }
  virtual String GetEditMask() const;
  int GetEditLimit() const;
  // Sets the editor up for this column each time the grid places it here: glyphs 2, 0, 4, 4,
  // the button colours from the style, the button only for a style other than the simple
  // one, the editor's data field.
  virtual void AfterSetInplaceEdit(TNxInplaceEdit* AEdit);
  // A column that chooses its value from a roll (suggestions, the roll window).
  virtual bool IsRollColumn() const { return false; }

  virtual TAlignment GetAlignment() const { return TAlignment::taLeftJustify; }
  virtual void UpdateDataSource();
  virtual void RefreshColumnText();
  virtual void ActiveChange();
  virtual void UpdateData() {}
  virtual void DataChange();
  virtual void Change();
  virtual String GetText();
  virtual String GetDisplayText() { return GetText(); }
  virtual bool IsValidChar(char16_t InputChar);
  virtual bool CompleteText(String& AText);
  virtual void SetText(const String& AText);
  virtual void CloseUp() {}
  virtual bool ReadOnlyByObject(const TIntfPtr<INxBusinessObject>& AObject) { return false; }
  virtual void UserAction();

  TNotifyEvent OnRefreshColumnText;
  TNxOnAllowUserActionEvent OnAllowUserAction;
  TNxColumnTextEvent OnGetTextEvent;
  TNxColumnTextEvent OnSetTextEvent;
  TNxColumnEvent OnUserActionEvent;
  TNxColumnEvent OnHeaderClick;
  TNxIsValidCharEvent IsValidCharEvent;
  TNxColumnEvent OnChangeEvent;
  TNxColumnEvent OnDataChangeEvent;
  TNxOnCompletionEvent OnCompletionEvent;

 protected:
  bool Destroying() const { return IsDestroying() || fDestroying; }
  // The read-only update after a data change.
  void UpdateReadOnly();
  void RefreshEditor();
  void NotifyGrid();

 private:
  TNxMultiGrid* FGrid = nullptr;
  int FTop = 0, FLeft = 0;
  bool FVisible = true;
  String FCaption;
  std::unique_ptr<TStringList> FPickList;
  int FSaveWidth = 0;
  int FWidth = 100, FHeight = 19;
  int FLayout = 0, FLine = 0, FOrder = 0;
  bool FReadOnly = false, FElastic = false;
  String FFieldName;
  TNxGridColumtKind FKind = TNxGridColumtKind::ckText;
  std::unique_ptr<TNxFieldDataLink> FColumnLink;
  Cardinal FDropDownRows = 7;
  TNxColumnButtonStyle FButtonStyle = TNxColumnButtonStyle::cbsAuto;
  bool FComplete = false;
  bool fReadOnlyBackup = false;
  bool FAutoSize = false;
  int fMaxTextWidth = 0;
  String fHint;
  TFormatSettings fFS;
  bool fDestroying = false;
};

// The general column: the field's alignment, and the field's character check asked once
// more after an accepting answer.
class TNxMultiGridColumn : public TNxMultiGridCustomColumn {
 public:
  using TNxMultiGridCustomColumn::TNxMultiGridCustomColumn;
  TAlignment GetAlignment() const override;
  bool IsValidChar(char16_t InputChar) override;
};

// ---------------------------------------------------------------------------
// The in-place editor and its pick list (uNxMultiGrid.Editor.cpp, typing aids in
// uNxMultiGrid.Typing.cpp)

enum class TNxEditStyle : uint8_t { esSimple, esEllipsis, esPickList, esDataList };

// The pick list: a list box with incremental search in a non-activating pop-up of the editor.
// Typed characters within 2 s of each other build a search prefix (at most 32 characters,
// any letter case); Backspace and Esc clear it. A mouse release closes the list through the
// editor, accepting when it lies inside the list.
class TNxPopupListbox : public nx_widgets::TCustomListBox {
 public:
  TNxPopupListbox(TComponent* AOwner, TNxInplaceEdit* AEditor);
  const String& SearchText() const { return FSearchText; }
  void KeyPress(WideChar& AKey) override;
  static constexpr UInt64 SearchResetMs = 2000;
  static constexpr size_t SearchMaxLength = 32;

 protected:
  void MouseUp(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 private:
  TNxInplaceEdit* FEditor;
  String FSearchText;
  UInt64 FSearchTickCount = 0;
};

// The data list: the records of a lookup field's lookup dataset, shown by its result field
// and chosen by its key field.
class TNxPopupDataList : public TNxPopupListbox {
 public:
  using TNxPopupListbox::TNxPopupListbox;
  // Fills the list from the dataset (its current record is kept) and selects the key.
  void Load(TDataSet* ADataSet, const String& AKeyField, const String& AListField, const Variant& AKeyValue,
            int ARows);
  void Clear();
  // The key of the selected record; Null without one.
  Variant KeyValue() const;
  int Rows() const { return FRows; }

 private:
  std::vector<Variant> FKeys;
  int FRows = 7;
};

using TNxGetCellDecimalPlacesEvent =
    std::function<void(TObject* Sender, TNxMultiGridCustomColumn*& AActColumn, Byte& ADecimalPlaces)>;
using TNxGetBoundaryValuesEvent =
    std::function<void(TObject* Sender, TNxMultiGridCustomColumn*& AActColumn, double& aMin, double& aMax)>;

// The grid's one text editor over the selected cell: a buttoned NCL edit with four styles
// (simple, ellipsis, pick list, data list), keys routed to the grid, its text handed to the
// grid's edit text, clipboard and undo guarded by the grid's CanEditModify.
class TNxInplaceEdit : public TNCLEdit {
 public:
  explicit TNxInplaceEdit(TComponent* AOwner);
  ~TNxInplaceEdit() override;

  TNxMultiGrid* Grid() const { return FGrid; }
  void SetGrid(TNxMultiGrid* AGrid) { FGrid = AGrid; }
  // Stops the suggestions, closes a list without accepting, places the editor at Loc.
  void Move(const TRect& Loc);
  void UpdateLoc(const TRect& Loc) { ShowAt(Loc, false); }
  void Hide();
  void Invalidate() override;
  // The editor's window rectangle in the grid's client coordinates equals ARect.
  bool PosEqual(const TRect& ARect) const;
  bool EditorVisible() const;
  void SetFocus() override;
  // The text set without the change handling (no completion, no suggestions).
  void InitValue(const String& AValue);
  void Deselect();
  void SetShowCaret();
  void SetHideCaret();
  // True: the button's normal, disabled and hot colours become the transparent $FF00FF;
  // False: the colours of the style.
  void ResetColors(bool AUseTransparent);
  virtual void UpdateFromColumn();

  TNxEditStyle EditStyle() const { return FEditStyle; }
  bool ListVisible() const { return FListVisible; }
  nx_widgets::TWinControl* ActiveList() const { return FActiveList; }
  TNxPopupListbox* PickList() const { return FPickList; }
  TNxPopupDataList* DataList() const { return FDataList; }
  Byte DecimalPlaces() const { return fDecimalPlaces; }
  bool DatePopupVisible() const { return fDatePopupVisible; }
  void SetDatePopupVisible(bool AValue) { fDatePopupVisible = AValue; }
  const String& LastText() const { return FLastText; }
  bool IsFocusing() const { return fIsFocusing; }
  // The edit rectangle of the text (client coordinates) set on each placement.
  const TRect& EditRect() const { return FEditRect; }
  // The height of the pick list or data list when dropped down.
  int ListHeight() const;

  void DropDownList();
  void CloseUpList(bool Accept);

  // The popup protocol, by style.
  bool CanApplyPopupValue() override { return true; }
  bool IsPopupVisible() override;
  void DropDownPopup(bool ADisableEdit) override;
  void CloseUpPopup(bool AAccept) override;
  void ButtonClick() override;
  bool IsValidChar(WideChar AKey) override;
  // The decimal places of a floating-point column: the field's precision, the grid's
  // OnGetCellDecimalPlaces, the business object's field information.
  Byte DecimalPlacesOfColumn(TNxMultiGridCustomColumn* AColumn);

  void WndProc(TMessage& AMessage) override;
  bool WantsKey(Word AKey) const override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void KeyUp(Word& AKey, TShiftState AShift) override;
  void DblClick() override;
  void Change() override;

 protected:
  bool EditCanModify() override;
  void MouseUp(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  friend class TNxPopupListbox;
  void ShowAt(const TRect& Loc, bool Redraw);
  void UpdateEditRect();
  void SetEditStyle(TNxEditStyle AStyle);
  void HandleDropDownKeys(Word& AKey, TShiftState AShift);
  // WM_CUT, WM_PASTE, WM_CLEAR and WM_UNDO: refused silently when the cell cannot be edited;
  // a failure puts the text from before back, selected.
  void GuardedEdit(TMessage& AMessage);
  void ListMouseUp(nx_widgets::TMouseButton AButton, int AX, int AY);
  bool WholeTextSelected() const;
  void FocusLost(nx_widgets::TWinControl* AFocused);
  // Typing aids.
  void CorrectNumericKey(WideChar& AKey);
  bool DateKeyDown(Word& AKey, TShiftState AShift);
  void DateKeyPress(WideChar& AKey);
  void ApplyDateStep(TDateTime ADate);
  void FormatThousands();
  bool ThousandsApply(TNxMultiGridCustomColumn* AColumn);

  String FLastText;
  TNxMultiGrid* FGrid = nullptr;
  Word FKey = 0;
  bool fBlock = false;
  TNxPopupDataList* FDataList = nullptr;
  TNxPopupListbox* FPickList = nullptr;
  nx_widgets::TNoActivatePopup* FDataPopup = nullptr;
  nx_widgets::TNoActivatePopup* FPickPopup = nullptr;
  nx_widgets::TWinControl* FActiveList = nullptr;
  TNxEditStyle FEditStyle = TNxEditStyle::esSimple;
  bool FListVisible = false;
  Byte fDecimalPlaces = 0;
  bool fWasCtrlSpace = false;
  bool FFormatting = false;
  bool fDatePopupVisible = false;
  TFormatSettings fFS;
  bool fIsFocusing = true;
  TRect FEditRect;
};

// ---- unit routines of the editor and the columns

// Shift, Alt and Ctrl as held now.
TShiftState CurrentShiftState();
// Removes one queued message AMessage of the window; a quit request taken out is posted again.
void DiscardQueuedMessage(HWND AWindow, Cardinal AMessage);
// The width unscaled to 96 dpi when the interface is scaled.
int UnscaledWidth(int AWidth);

// ---------------------------------------------------------------------------
// Column kinds (uNxMultiGrid.Kinds.cpp)

extern const char16_t* const SMultiGridBoolFalse;  // "Nie"
extern const char16_t* const SMultiGridBoolTrue;   // "Áno"
// The empty date text: two blanks, a point, two blanks, a point, four blanks.
extern const char16_t* const SMultiGridEmptyDate;
// The numeric-time column's mask when none is set.
extern const char16_t* const SMultiGridTimeMask;

// A Boolean field shown as "Nie" or "Áno", chosen from a two-item pick list.
class TNxMultiGridBooleanColumn : public TNxMultiGridCustomColumn {
 public:
  explicit TNxMultiGridBooleanColumn(TComponent* AOwner);
  String GetText() override;
  void SetText(const String& AText) override;
};

// Dates with the empty-date mask and the calendar pop-up (owned by the grid).
class TNxMultiGridDateColumn : public TNxMultiGridCustomColumn {
 public:
  explicit TNxMultiGridDateColumn(TComponent* AOwner);
  ~TNxMultiGridDateColumn() override;
  bool ShowTime() const { return fShowTime; }
  void SetShowTime(bool AValue) { fShowTime = AValue; }
  bool PopupVisible() const { return fPopupVisible; }
  void SetPopupVisible(bool AValue) { fPopupVisible = AValue; }
  // The calendar, made on first use.
  TNCLPopupCalendar* PopupWindow();
  bool HasPopup() const { return fPopup != nullptr; }
  String GetText() override;
  void SetText(const String& AText) override;
  void CloseUp() override;
  void UserAction() override;
  void AfterSetInplaceEdit(TNxInplaceEdit* AEdit) override;
  // Writes the date's whole day (keeping the time with ShowTime) while the link edits; an
  // invalid date clears the cell.
  void ApplyDate(TDateTime Value);
  void DropDown();
  void CloseUpPopup(bool AAccept);
  // The cancel-mode notification: closes without accepting unless ASender is the popup or
  // lies in it.
  void CancelMode(nx_widgets::TControl* ASender);

 private:
  bool fShowTime = false;
  bool fPopupVisible = false;
  TNCLPopupCalendar* fPopup = nullptr;
};

// A float field of seconds shown as hours, minutes and seconds under an edit mask.
class TNxMultiGridNumericTimeColumn : public TNxMultiGridCustomColumn {
 public:
  using TNxMultiGridCustomColumn::TNxMultiGridCustomColumn;
  const String& EditMask() const { return fMask; }
  void SetEditMask(const String& AValue) { fMask = AValue; }
  String GetEditMask() const override;
  String GetText() override;
  void SetText(const String& AText) override;

 private:
  String fMask;
};

class TNxMultiGridLookupColumn;
using TNxMultiGridLookupColumnEvent = std::function<void(TNxMultiGridLookupColumn* Sender)>;

// Stored values shown by name through name=value lines.
class TNxMultiGridLookupColumn : public TNxMultiGridCustomColumn {
 public:
  explicit TNxMultiGridLookupColumn(TComponent* AOwner);
  ~TNxMultiGridLookupColumn() override;
  // Made on first read; a change rebuilds the pick list.
  TStrings* Values();
  // nil frees the lines.
  void SetValues(TStrings* AValue);
  bool HasValues() const { return FValues != nullptr; }
  bool TextFromField() const { return fTextFromField; }
  void SetTextFromField(bool AValue) { fTextFromField = AValue; }
  bool RefreshValuesInGetText() const { return fRefreshValuesInGetText; }
  void SetRefreshValuesInGetText(bool AValue) { fRefreshValuesInGetText = AValue; }
  TNxMultiGridLookupColumnEvent OnGetValues;

  void Loaded() override;
  String GetText() override;
  bool IsValidChar(char16_t InputChar) override;
  void SetText(const String& AText) override;
  void AfterSetInplaceEdit(TNxInplaceEdit* AEdit) override;
  void RebuildPickList();

 private:
  std::unique_ptr<TStringList> FValues;
  bool fTextFromField = false;
  bool fRefreshValuesInGetText = false;
};

// ---------------------------------------------------------------------------
// Row image cache

// One visible row: its image, whether it must be drawn again, and the layout and image
// index of its record (computed once per image lifetime).
class TNxActiveRow {
 public:
  // Appended to the cache's list for a negative Index, else inserted at Index.
  TNxActiveRow(TNxActiveRows* AOwner, int Index);
  ~TNxActiveRow();
  TNxActiveRow(const TNxActiveRow&) = delete;
  TNxActiveRow& operator=(const TNxActiveRow&) = delete;

  void CreateBitmap(int AHeight, int AWidth);
  void DropBitmap() { FBitmap.reset(); }
  bool HasBitmap() const { return FBitmap != nullptr; }
  void ResetLayout() {
    DropBitmap();
    FLayout = -1;
  }
  void ResetImageIndex() { fImageIndex = -1; }
  bool Dirty() const { return FDirty || !FBitmap; }
  void SetDirty(bool AValue);
  // Made at the cache's size when there is none.
  nx_graphics::TSurface& Bitmap();
  int Layout();
  int ImageIndex();
  // The layout and image index as they stand, without computing them.
  int KnownLayout() const { return FLayout; }
  int KnownImageIndex() const { return fImageIndex; }

 private:
  int IndexInOwner() const;
  TNxActiveRows* FActiveRows;
  std::unique_ptr<nx_graphics::TSurface> FBitmap;
  bool FDirty = true;
  int FLayout = -1;
  int fImageIndex = -1;
};

class TNxActiveRows {
 public:
  using INxActiveRowList = INxList<TNxActiveRow*>;
  class TNxActiveRowList {
   public:
    static TIntfPtr<INxActiveRowList> New() { return CFxCollectionsFactory<TNxActiveRow*>::NewList(); }
  };

  explicit TNxActiveRows(TNxMultiGrid* AGrid);
  ~TNxActiveRows();
  TNxActiveRows(const TNxActiveRows&) = delete;
  TNxActiveRows& operator=(const TNxActiveRows&) = delete;

  TNxMultiGrid* Grid() const { return FGrid; }
  INxActiveRowList& List() { return *FRows; }
  int RowObjectCount() { return FRows->GetCount(); }

  int Width() const { return FWidth; }
  void SetWidth(int AValue);
  int Height() const { return FHeight; }
  void SetHeight(int AValue);
  int Count() const { return FCount; }
  void SetCount(int AValue);
  int WorkBitmapIndex() const { return FWorkBitmapIndex; }
  // NxError 6 for an index not below Count; -1 selects a header image made anew.
  void SetWorkBitmapIndex(int AValue);
  // The canvas on the work image; nil while none is selected.
  nx_graphics::TCanvas* Canvas() { return FCanvas.get(); }
  // The image the work canvas draws on; nil while none is selected.
  nx_graphics::TSurface* WorkSurface();
  nx_graphics::TSurface* HeaderBitmap() { return FHeaderBitmap.get(); }
  // Made (as dirty rows without images) up to Index.
  TNxActiveRow* Rows(int Index);
  bool Exists(int Index) { return Index >= 0 && Index < FRows->GetCount(); }

  void Clear();
  void Refresh();
  // The row objects move with their records and keep their images; every row is then
  // dirty (drawn again into the image it has), the rows that come in are new.
  void Scroll(int ACount);
  // While one lives with AKeep set, Clear and Refresh leave the row images as they are (the
  // grid link's answer to the dataset change that announces a scroll); one with AKeep clear
  // lifts that for its own life.
  class TKeepImages {
   public:
    TKeepImages(TNxActiveRows& ARows, bool AKeep) : fRows(ARows), fSaved(ARows.fKeepImages) { ARows.fKeepImages = AKeep; }
    ~TKeepImages() { fRows.fKeepImages = fSaved; }
    TKeepImages(const TKeepImages&) = delete;
    TKeepImages& operator=(const TKeepImages&) = delete;

   private:
    TNxActiveRows& fRows;
    bool fSaved;
  };
  bool KeepingImages() const { return fKeepImages; }
  // Lets the work image go (the work index becomes -2).
  void ReleaseWorkDC();
  bool HasWorkDC() const { return FCanvas != nullptr; }

 private:
  void EnsureImage(int I);
  void Trim();

  TNxMultiGrid* FGrid;
  TIntfPtr<INxActiveRowList> FRows;
  int FWorkBitmapIndex = -2;
  int FCount = 0;
  int FWidth = 0, FHeight = 0;
  std::unique_ptr<nx_graphics::TRasterCanvas> FCanvas;
  nx_graphics::TFont fCanvasFont;
  std::unique_ptr<nx_graphics::TSurface> FHeaderBitmap;
  bool fKeepImages = false;
};

// ---------------------------------------------------------------------------
// Data link and event sinks

// Follows the grid's column layout: told after every rebuild of the layouts.
class TNxGridEventCustomSink : public TObject {
 public:
  virtual void ColumnLayoutChanged();
};

class TNxGridLink : public TNxDataLink {
 public:
  explicit TNxGridLink(TNxMultiGrid* AGrid);
  TNxMultiGrid* Grid() const { return FGrid; }
  bool IsModified() const { return FModified; }
  bool InUpdateData() const { return FInUpdateData; }
  void Modified() { FModified = true; }
  // With a pending edit the current row is shown again (a record change of no field);
  // otherwise the dataset cancels.
  void Reset();

 protected:
  void UpdateData() override;
  // The platform announces a scroll first as a change of the whole dataset: when the rows
  // move, the grid answers that one keeping its row images, which the scroll then moves with
  // their records (and marks for drawing again).
  void DataSetScrolled(Integer ADistance) override;
  void DataSetChanged() override;
  void RecordChanged(TField* AField) override;

 private:
  TNxMultiGrid* FGrid;
  bool FModified = false;
  bool FInUpdateData = false;
  bool fScrollAnnounced = false;
};

// ---------------------------------------------------------------------------
// The exchange board of the wait window

class TNxExchangeWaitWinBoard {
 public:
  enum TNxForModalStatus : uint8_t { fmsNone, fmsAny, fmsModal, fmsModeless };
  TNxExchangeWaitWinBoard();
  ~TNxExchangeWaitWinBoard();
  void Init(const TIntfPtr<INxContext>& AContext, TNxForModalStatus AForModalStatus);
  void SetContext(const TIntfPtr<INxContext>& AContext) { fContext = AContext; }
  TNxForModalStatus ForModalStatus() const { return fForModalStatus; }
  void SetForModalStatus(TNxForModalStatus AValue) { fForModalStatus = AValue; }
  void OverrideBoard(const TIntfPtr<INxWaitWinBoard>& ANewBoard);
  void OverrideWithNullBoard();
  void RestoreBoard();
  int StackCount() { return fPreviousBoards->GetCount(); }

 private:
  TIntfPtr<INxList<TIntfPtr<INxWaitWinBoard>>> fPreviousBoards;
  TNxForModalStatus fForModalStatus = fmsNone;
  TIntfPtr<INxContext> fContext;
};

// ---------------------------------------------------------------------------
// The grid

// Scoped: the base grid has an option of the same name in this namespace.
enum class TNxMultiGridOption : unsigned {
  goHeaders = 0,
  goGap,
  goFixRowLines,
  goFixColLines,
  goRowLines,
  goColLines,
  goAllowDelete,
  goAllowInsert,
  goAllowAppend,
  goAllowEdit,
  goAlwaysShowEditor,
  goAlwaysShowSelection,
  goCancelOnExit,
  goMultiSelect,
  goRepaintAllLines,
  goClearHighlightRowOnLostFocus
};
using TNxMultiGridOptions = uint16_t;
constexpr TNxMultiGridOptions GridOption(TNxMultiGridOption AOption) {
  return static_cast<TNxMultiGridOptions>(1u << static_cast<unsigned>(AOption));
}
constexpr TNxMultiGridOptions cNxMultiGridDefaultOptions = 1023;
constexpr TNxMultiGridOptions cNxMultiGridLayoutOptions = 0x2C3F;

enum class TNxGridState : uint8_t { gsNormal, gsColSizing };

using TNxGetLayoutIndexEvent = std::function<void(TObject* Sender, int& Layout)>;
using TNxSelectFirstColumnEvent = std::function<void(TObject* Sender, TNxMultiGridCustomColumn*& Column)>;
using TNxGetCellFontPropsEvent =
    std::function<void(TObject* Sender, TNxMultiGridCustomColumn*& AActColumn, nx_graphics::TFont& AFont)>;
using TNxGetCellAlignmentEvent = std::function<void(TObject* Sender, TNxMultiGridCustomColumn*& AActColumn,
                                                    TAlignment& AAlignment, bool& AToUse)>;
using TNxGetBackgroundColorEvent =
    std::function<void(TObject* Sender, TNxMultiGridCustomColumn* AColumn, int AIndex, bool AMultiSelect,
                       bool ASelectedActiveRow, nx_graphics::TColor& ABckColor)>;
using TNxOnGetColumnReadOnlyEvent = std::function<void(TNxMultiGridCustomColumn* Sender, bool& AReadOnly)>;
using TNxOnCellChangeEvent = std::function<void(TNxMultiGridCustomColumn* AOldcolumn, TNxMultiGridCustomColumn* ANewColumn)>;

class TNxMultiGrid : public nx_widgets::TScrollingWinControl {
 public:
  using INxColumnList = INxList<TNxMultiGridCustomColumn*>;
  using INxLayoutList = INxList<TIntfPtr<INxColumnList>>;
  using INxSinkList = INxList<TNxGridEventCustomSink*>;
  using INxColumnComparer = IComparer<TNxMultiGridCustomColumn*>;
  class TNxColumnList {
   public:
    static TIntfPtr<INxColumnList> New() { return CFxCollectionsFactory<TNxMultiGridCustomColumn*>::NewList(); }
  };
  class TNxLayoutList {
   public:
    static TIntfPtr<INxLayoutList> New() { return CFxCollectionsFactory<TIntfPtr<INxColumnList>>::NewList(); }
  };
  class TNxSinkList {
   public:
    static TIntfPtr<INxSinkList> New() { return CFxCollectionsFactory<TNxGridEventCustomSink*>::NewList(); }
  };
  // Layout, then line, then order.
  class TNxColumnComparer {
   public:
    static TIntfPtr<INxColumnComparer> New();
  };

  // The colour rules of rows, lines, the frame and the header.
  class TNxMultiGridColors {
   public:
    TNxMultiGridColors() = delete;
    static nx_graphics::TColor GetBackgroundColor();
    static nx_graphics::TColor GetColorForHorizontalLineRow(bool ARowLine);
    static void GetColorsForRow(bool AReadOnly, bool AFocused, bool AIsActive, bool AIsSelect, bool AForcedRO,
                                bool AIsGap, nx_graphics::TColor& ABrushColor, nx_graphics::TColor& APenColor,
                                nx_graphics::TColor& AFontColor);
    static nx_graphics::TColor GetFocusedRowFrameColor(bool AFocused);
    static nx_graphics::TColor GetHeaderFontColor(bool AFocused, bool AHot);
  };

  // The selected rows: bookmarks sorted by the dataset's comparison, without duplicates.
  class TNxBookmarkList {
   public:
    explicit TNxBookmarkList(TNxMultiGrid* AGrid) : FGrid(AGrid) {}
    virtual ~TNxBookmarkList() = default;
    int Count() const { return static_cast<int>(FList.size()); }
    void AddItem(const TBookmark& Item);
    virtual void Clear();
    bool Find(const TBookmark& Item, int& Index);
    const TBookmark& GetItem(int Index) const;
    int IndexOf(const TBookmark& Item);
    void Delete();
    void DeleteItem(const TBookmark& Item);
    bool Refresh();
    void InvertItem(const TBookmark& Item);
    bool CurrentRowSelected();
    void SetCurrentRowSelected(bool AValue);
    void SetLinkActive(bool AValue);
    bool LinkActive() const { return FLinkActive; }
    // Whether the last Find was answered from the one-entry cache.
    bool LastFindFromCache() const { return fLastFromCache; }

   private:
    int Compare(const TBookmark& A, const TBookmark& B);
    TBookmark CurrentRow();
    void InsertItem(int Index, const TBookmark& Item);
    void DeleteAt(int Index);
    void ResetCache();

    std::vector<TBookmark> FList;
    TNxMultiGrid* FGrid;
    TBookmark FCache;
    int FCacheIndex = -1;
    bool FCacheFind = false;
    bool FLinkActive = false;
    bool fLastFromCache = false;
  };

  explicit TNxMultiGrid(TComponent* AOwner);
  ~TNxMultiGrid() override;

  void Loaded() override;
  void SetParent(nx_widgets::TWinControl* AParent) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;
  void WndProc(TMessage& AMessage) override;
  void Invalidate() override;
  void Paint(nx_graphics::TCanvas& ACanvas) override;
  uint32_t WindowStyle() const override;
  uint32_t WindowExStyle() const override;

  // ---- data
  TDataSource* DataSource() const { return FGridLink->DataSource(); }
  void SetDataSource(TDataSource* AValue);
  TNxGridLink& DataLink() { return *FGridLink; }
  TNxBookmarkList& SelectedRows() { return *FBookmarks; }
  bool MultiSelect() const { return HasOption(TNxMultiGridOption::goMultiSelect); }
  TDataSet* DataSet() const { return FGridLink->DataSet(); }

  // ---- options and settings
  TNxMultiGridOptions Options() const { return FOptions; }
  void SetOptions(TNxMultiGridOptions AValue);
  bool HasOption(TNxMultiGridOption AOption) const { return (FOptions & GridOption(AOption)) != 0; }
  nx_widgets::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(nx_widgets::TBorderStyle AValue);
  bool Ctl3D() const { return fCtl3D; }
  void SetCtl3D(bool AValue);
  // FGapSize with TNxMultiGridOption::goGap, else 0.
  int GapSize() const { return HasOption(TNxMultiGridOption::goGap) ? FGapSize : 0; }
  void SetGapSize(int AValue);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue);
  int DefaultLayout() const { return FDefaultLayout; }
  void SetDefaultLayout(int AValue);
  nx_graphics::TImageList* Images() const { return fImages; }
  void SetImages(nx_graphics::TImageList* AValue);
  const String& ImageFieldName() const { return fImageFieldName; }
  void SetImageFieldName(const String& AValue);
  bool RowImagesOn() const { return fImages != nullptr && !fImageFieldName.empty(); }
  // The image list's width + 3 when row images are on, else 0.
  int ImageCellWidth() const;

  // ---- columns and layouts
  void AddColumn(TNxMultiGridCustomColumn* AColumn);
  void InsertColumn(TNxMultiGridCustomColumn* AColumn);
  void RemoveColumn(TNxMultiGridCustomColumn* AColumn);
  void ClearColums();
  TNxMultiGridCustomColumn* ColumnByName(const String& AColumnName);
  void IncrementOrders(int ALayout, int ALine, int AFrom);
  static void RelocateColumns(const std::vector<TNxMultiGridCustomColumn*>& AColumns, int ANewLine, int ANewOrder,
                              int ANewWidth, bool ANewReadonly, bool ANewElastic);
  void BeginLayout() { ++FLayoutSupressCount; }
  void EndLayout();
  TNxMultiGridCustomColumn* GetColumn(int Index) { return FColumns->GetItem(Index); }
  int ColumnCount() { return FColumns->GetCount(); }
  int LayoutCount() { return FLayouts->GetCount(); }
  TIntfPtr<INxColumnList> GetLayouts(int Index);
  int ActiveLayout();
  INxColumnList& HiddenColumns() { return *fHiddenColumns; }
  void AddSink(TNxGridEventCustomSink* ASink) { fSinks->Add(ASink); }
  void RemoveSink(TNxGridEventCustomSink* ASink) { fSinks->Remove(ASink); }
  void RebuildLayouts();
  void CalcLayouts();
  // Called by the columns.
  void ColumnAdded(TNxMultiGridCustomColumn* AColumn);
  void ColumnRemoved(TNxMultiGridCustomColumn* AColumn);
  void ColumnChanged(TNxMultiGridCustomColumn* AColumn);
  // The columns' read-only question: OnGetColumnReadOnly (False without it).
  bool GetColumnReadOnly(TNxMultiGridCustomColumn* AColumn);

  // ---- geometry
  static constexpr int EdgeLeft = 10;
  static constexpr int EdgeRight = 10;
  int RowWidth() const;
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int AValue);
  int DefaultRowHeight() const;
  int DefaultTextHeight();
  int RowCount() const { return FRowCount; }
  int DataRowCount() const { return FDataRowCount; }
  void SetDataRowCount(int AValue);
  void UpdateRowCount();
  void UpdateDataRowCount();
  int RowIndex() const { return FRowIndex; }
  int ScreenRow(int ADataRow) const { return HasOption(TNxMultiGridOption::goHeaders) ? ADataRow + 1 : ADataRow; }
  TRect RowRect(int AScreenRow) const;
  TRect CellsRect(int AScreenRow) const;
  TRect RowStripRect(int AScreenRow) const;
  TRect RowInvalidRect(int AScreenRow) const;
  TRect CellRect(TNxMultiGridCustomColumn* AColumn, int AScreenRow);
  int RowAtPoint(TPoint P) const;
  int ColumnAtPoint(TPoint P, bool ARelative);
  int HeaderColumnAt(TPoint P);
  int ColumnIndexByOrder(TPoint P, int AOrder);
  // The layout of a data row (through the row image cache); -1 when there is none.
  int RowLayout(int ADataRow);

  // ---- visible line, sizing, default setting
  int VisibleLine() const { return fVisibleLine; }
  void SetVisibleLine(int AValue);
  int MaxLine();
  nx_nvcl::TNxPopupMenu& VisibleLinePopupMenu() { return *fVisibleLinePopupMenu; }
  // Fills the visible-line menu (PopupAt: the screen point is where it would open).
  void ShowVisibleLinePopup(int X, int Y);
  void ResizeColumn(TNxMultiGridCustomColumn* AColumn, int ANewWidth, bool ASameLayoutOnly);
  void ClearMaxTextWidths();
  void ApplyAutoSizeWidths();
  const String& DefaultSetting() const { return fDefaultSetting; }
  void RestoreFromDefaultSetting();
  String ColumnWidthsToText();
  void ApplyColumnWidthsText(const String& AText);
  void UpdateScrollBar();

  // ---- editing state the columns need
  bool EditMode() const { return FEditMode; }
  void SetEditMode(bool AValue);
  bool CanEditShow();
  bool CanModifyRecords();
  TNxInplaceEdit* InplaceEdit() const { return fInplaceEdit; }
  TNxMultiGridCustomColumn* SelectedColumn();
  void SetSelectedColumn(TNxMultiGridCustomColumn* AValue);
  TNxMultiGridCustomColumn* ActualColumn() { return SelectedColumn(); }
  void SetActualColumn(TNxMultiGridCustomColumn* AValue) { SetSelectedColumn(AValue); }
  void SetFirstColumn();
  int FindEditableColumn(bool AForward, int AStart, int& AWrap);
  int InplaceRow() const { return FInplaceRow; }
  int InplaceCol() const { return FInplaceCol; }
  // The grid or its editor has the focus.
  bool IsGridFocused() const;

  // ---- editing (uNxMultiGrid.Edit.cpp)
  void ShowEditor();
  void HideEditor();
  void HideEdit();
  void UpdateEditor();
  void ResetEditor();
  void EndColumnEdit(bool AClearLast);
  void TabMove(bool AForward);
  bool TabLeavesGrid(TShiftState AShift);
  void UpdateText();
  void AcceptRollPopup();
  // The editor's text; empty and ignored without an editor.
  String InplaceEditText() const;
  void SetInplaceEditText(const String& AValue);
  void FinalizeColumns();
  // Asked by the editor before a change: may the selected cell be edited now (the link is
  // then put into edit and marked modified).
  virtual bool CanEditModify();
  virtual bool CanEditAcceptKey(WideChar AKey);
  virtual void SetEditText(TNxMultiGridCustomColumn* AColumn, const String& AText);
  virtual void EditButtonClick();
  String GetEditText();
  const String& EditText() const { return FEditText; }
  bool EditTextModified() const { return FEditTextModified; }
  void SetEditTextModified(bool AValue) { FEditTextModified = AValue; }
  bool SuspendedEditMode() const { return FSuspendedEditMode; }
  void SetSuspendedEditMode(bool AValue) { FSuspendedEditMode = AValue; }
  bool InPlaceEditUpdating() const { return fInPlaceEditUpdating; }
  bool Clicking() const { return FClicking; }
  void SetClicking(bool AValue) { FClicking = AValue; }
  int WrapFlag() const { return FWrapFlag; }
  // The editor hands keys, key releases and double clicks to the grid's own handling.
  void EditorKeyDown(Word& AKey, TShiftState AShift) { KeyDown(AKey, AShift); }
  void EditorKeyPress(WideChar& AKey) { KeyPress(AKey); }
  void EditorKeyUp(Word& AKey, TShiftState AShift) { KeyUp(AKey, AShift); }
  void EditorDblClick() { DblClick(); }
  TNxGetCellDecimalPlacesEvent OnGetCellDecimalPlaces;
  TNxGetBoundaryValuesEvent OnGetBoundaryValues;

  // ---- painting
  TNxActiveRows& ActiveRows() { return *FActiveRows; }
  void InvalidateRow(int AScreenRow);
  void RepaintGrid();
  void RepaintRow(int ARow);
  void RepaintCurrentRow() { RepaintRow(FRowIndex); }
  void RepaintSelectedRows();
  bool IsRowSelected(int ADataRow);
  // How often a row image (or the header image) was rendered since creation.
  int RenderCount() const { return fRenderCount; }
  nx_graphics::TCanvas& MeasureCanvas();

  // ---- link handlers
  void LinkActive(TObject* Sender);
  void DataSetChanged(TObject* Sender);
  void DataSetScrolled(Integer ADistance);
  void EditingChanged(TObject* Sender);
  void RecordChanged(TObject* Sender, TField* AField);
  void FocusControl(TField** AField);
  void UpdateData();

  // ---- events
  TNotifyEvent OnLayoutsChange;
  TNotifyEvent OnLayoutsChanged;
  TNxOnCellChangeEvent OnCellChange;
  TNxGetLayoutIndexEvent OnLayoutIndexNeeded;
  TNxGetCellFontPropsEvent OnGetCellFontProps;
  TNxGetCellAlignmentEvent OnGetCellAlignment;
  TNxOnGetColumnReadOnlyEvent OnGetColumnReadOnly;
  TNxSelectFirstColumnEvent OnSelectFirstColumn;
  TNxGetBackgroundColorEvent OnGetBackgroundCellColor;
  TNxGetBackgroundColorEvent OnGetBackgroundColor;
  TNotifyEvent OnAfterDelete;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow() override;

 private:
  friend class TNxMultiGridCustomColumn;
  friend class TNxActiveRow;
  friend class TNxInplaceEdit;
  void ClearLayouts();
  // The index of the first visible column of the layout of the row at P whose cell (moved by
  // the cells of that row, or of the header, when AOffset) holds P; 0 when none.
  int LayoutColumnAt(TPoint P, bool AOffset, bool AHeader);
  void FreeRowImages();
  void SyncCurrentRow();
  void SetRowIndex(int ARow);
  // The first visible, not read-only column of the current row's layout showing AField.
  int FindFieldColumn(TField* AField);
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  bool Designing() const { return (ComponentState() & csDesigning) != 0; }
  bool Destroying() const { return IsDestroying() || fDestroyingGrid; }
  void GetRowColors(int ADataRow, bool AForceBackground, bool AForcedRO, bool AIsGap, nx_graphics::TColor& ABrush,
                    nx_graphics::TColor& APen, nx_graphics::TColor& AFont);
  bool CustomStyle() const;
  void DoPaint(nx_graphics::TCanvas& ACanvas, const TRect& APaintRect);
  void PaintDataRow(nx_graphics::TCanvas& ACanvas, int I);
  void PaintHeaderRow(nx_graphics::TCanvas& ACanvas, int ARowIndex);
  void RenderRow(int I, bool AHeader, bool ACurrent);
  void DrawHeaderCell(nx_graphics::TCanvas& ACanvas, TNxMultiGridCustomColumn* AColumn, bool AFirst,
                      const TRect& ACells, TRect ACell);
  void DrawDataCell(nx_graphics::TCanvas& ACanvas, TNxMultiGridCustomColumn* AColumn, int ADataRow, TRect ACell,
                    bool AMultiSelect, bool ASelected);
  void DrawRowEdgeLines(nx_graphics::TCanvas& ACanvas, const TRect& ARect, int ADataRow, bool ABottomOnly);
  void PaintGapCell(nx_graphics::TCanvas& ACanvas, int AScreenRow);
  void PaintImageCell(nx_graphics::TCanvas& ACanvas, int AScreenRow);
  void DrawIndicatorCellFrame(nx_graphics::TCanvas& ACanvas, TRect& ARect, int AScreenRow);
  void DrawIndicatorShape(nx_graphics::TCanvas& ACanvas, const TRect& ARect, int AType);
  bool VisibleLineButtonShown();

  TIntfPtr<INxSinkList> fSinks;
  int FDefaultLayout = 0;
  bool FReadOnly = false;
  int FLayoutSupressCount = 0;
  std::unique_ptr<TNxGridLink> FGridLink;
  TNxMultiGridOptions FOptions = cNxMultiGridDefaultOptions;
  nx_widgets::TBorderStyle FBorderStyle = nx_widgets::TBorderStyle::bsNone;
  bool fCtl3D = true;
  int FDataRowCount = 1;
  int FRowCount = 0;
  int FRowHeight = 0;
  int FRowIndex = 0;
  int FGapSize = 12;
  TIntfPtr<INxLayoutList> FLayouts;
  std::unique_ptr<TNxActiveRows> FActiveRows;
  TRect FPaintRect;
  int FInplaceCol = -1, FInplaceRow = -1;
  bool FEditMode = false;
  bool fDestroyingGrid = false;
  TIntfPtr<INxColumnList> FColumns;
  std::unique_ptr<nx_graphics::TSurface> fMeasureSurface;
  std::unique_ptr<nx_graphics::TRasterCanvas> fMeasureCanvas;
  TNxMultiGridCustomColumn* FLastSelectedColumn = nullptr;
  TNxMultiGridCustomColumn* FSelectedColumn = nullptr;
  // Editing state.
  TNxInplaceEdit* fInplaceEdit = nullptr;
  int FWrapFlag = 0;
  String FEditText;
  bool FEditTextModified = false;
  bool FSuspendedEditMode = false;
  bool FClicking = false;
  bool FInserting = false;
  bool FRecordChanged = false;
  bool FCanEditModify = false;
  int fHideLinesAfterEdit = -1;
  bool fInPlaceEditUpdating = false;
  TIntfPtr<INxProfiler> fProfiler;
  int fOldRecordCount = 0;
  nx_graphics::TImageList* fImages = nullptr;
  std::unique_ptr<nx_graphics::TChangeLink> fImageChangeLink;
  String fImageFieldName;
  std::unique_ptr<TNxBookmarkList> FBookmarks;
  TIntfPtr<INxColumnList> fHiddenColumns;
  int fVisibleLine = -1;
  std::unique_ptr<nx_nvcl::TNxPopupMenu> fVisibleLinePopupMenu;
  bool fEnableCalculateRowCount = true;
  String fDefaultSetting;
  int fDefaultTextHeightByFont = 0;
  nx_graphics::TFont fMeasuredFont;
  int fRenderCount = 0;
  // The scroll information last written.
  int fScrollMin = 0, fScrollMax = 4, fScrollPage = 0, fScrollPos = 0;
};

}  // namespace nx_nvcl
