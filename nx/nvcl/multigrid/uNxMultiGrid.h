// The multi-line record grid TNxMultiGrid: every record of a dataset is one row of fixed
// height, and inside the row the record's fields stand on several lines of columns arranged
// by layouts (a layout number, a line and an order per column). Rows are rendered into
// cached row images (TNxActiveRows) and copied to the screen; selected rows are a sorted
// list of bookmarks; the data link TNxGridLink hands the dataset's events to the grid, and
// event sinks follow the column layout.
#pragma once

#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/objects/rows/iDataCollection.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "base/lib/Core/objects/business/uWhispererItems.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/grids/uVclGrids.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "nx/nvcl/services/uNxWhispererTimer.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/containers/iGenericsSpecializedCollections.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/data/DB.h"
#include "platform/os/Messages.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/controls/ListBox.h"
#include "platform/widgets/kernel/PopupWindow.h"
#include "platform/widgets/stylehooks/ScrollBars.h"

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

// The framework messages the grid understands (platform/os/Messages.h): NXM_GRIDSETREADONLY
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
  virtual void SetFieldName(const String& AValue);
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
  virtual int GetEditLimit() const;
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
  // The clipboard title keys the column by its field name and this suffix (after a "."),
  // when it is not empty.
  virtual String ClipboardKeySuffix() { return String(); }
  // The clipboard copies the column's text as a field-less cell.
  virtual bool CopiesAsTextOnly() const { return false; }

  // The data-binding services of a component, asked for the column and a link.
  bool IsDBAware(TDataLink* ADataLink) const { return TComponentHelper::IsDataLinkActive(ADataLink); }
  void DBAwareSetReadOnly(TDataLink* ADataLink, bool AValue) { TComponentHelper::SetDataLinkReadOnly(ADataLink, AValue); }
  // Not while the column is loaded.
  void DBAwareSetReadOnlyRegardCL(TDataLink* ADataLink, bool AValue) {
    if ((ComponentState() & csLoading) == 0) TComponentHelper::SetDataLinkReadOnly(ADataLink, AValue);
  }
  bool DBAwareGetReadOnly(TDataLink* ADataLink, bool AComponentValue) const {
    return TComponentHelper::GetDataLinkReadOnly(ADataLink, AComponentValue);
  }
  bool DBAwareGetEnabled(TDataLink* ADataLink) const { return TComponentHelper::GetDataLinkEnabled(ADataLink); }
  void DBAwareSetEnabled(TDataLink* ADataLink, bool AValue) { TComponentHelper::SetDataLinkEnabled(ADataLink, AValue); }
  // The application context of the column's owner, else the root one.
  TIntfPtr<INxApplicationContext> OwnerAppContext() const { return TComponentHelper::GetAppContext(this); }
  // The data-protection checks: whether the link's field, a field named on a dataset, or a
  // field object may be shown (True when the dataset has no protection).
  bool DataProtectionAccessible(TDataLink* ADataLink) const { return TComponentHelper::FieldAccessible(ADataLink); }
  bool DataProtectionAccessible(TDataSet* ADataSet, const String& AFieldName, const String& AObjectLinkField) const {
    return TComponentHelper::FieldNameAccessible(ADataSet, AFieldName, AObjectLinkField);
  }
  bool DataProtectionAccessible(TDataSet* ADataSet, TField* AField) const {
    return TComponentHelper::FieldObjectAccessible(ADataSet, AField);
  }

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
  const String& SearchText() const { return FSearch.Text(); }
  void KeyPress(WideChar& AKey) override;
  // The focus stays with the editor, which hands the list its keys: a press on the list
  // does not take it.
  bool CanFocus() const override { return false; }

 protected:
  void MouseUp(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 private:
  TNxInplaceEdit* FEditor;
  TListTypeAhead FSearch;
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

  // ---- roll suggestions while typing (uNxMultiGrid.Whisperer.cpp)
  // In a roll column whose roll has suggestions, a pause in typing asks the roll for the
  // objects matching the text and drops them down in the roll's suggestion list; a chosen
  // suggestion writes its object id into the column's field.
  // The suggestion list, only for a roll column whose roll has suggestions.
  TNCLPopupWindow* CreatePopupWindow() override;
  // The chosen suggestion (the list's current value) into the field.
  void ApplyPopupValue() override;
  // The list's text sink: the text set, the caret at its end.
  void SetTextFromPopup(TObject* Sender, const String& AText);
  // After a change of the text: (re)starts the pause, configuring the roll first while the
  // list is closed. Nothing while the NCL edit suppresses suggestion updates, without a list,
  // on a disabled, hidden or read-only editor.
  void StartWhisperer();
  // The roll told the column's request parameters (a find by part); without suggestions
  // the list is freed.
  void ConfigureWhisperer();
  // A blank text stops the pause and closes the list; else the pause restarts in full.
  void StartChangeTimer();
  void StopChangeTimer();
  // The end of the pause (Sender nil: run at once by a key, which may then take a single
  // suggestion).
  void ProcessChangeTimer(TObject* Sender);
  // The list refilled for the text: dropped down with suggestions (a single one taken with
  // AAcceptSingle), closed without.
  void RefreshWhisperer(bool AAcceptSingle);
  // Empties the list.
  void ResetWhisperer();
  // The pause in milliseconds (the client setting of the root application context).
  Cardinal GetWhispererDelay();
  // Writes the suggestion's object id into the column's field; nothing for a missing item,
  // an empty id or while a pick or data list is dropped down.
  void ApplyWhispererItem(const TIntfPtr<INxWhispererItem>& AItem);
  // The rows of the open list; 0 while it is closed.
  int WhispererItemCount();
  // The business object of the grid's current record (object datasets only), else nil.
  TIntfPtr<INxBusinessObject> GetCurrentObject();
  // The suggestion list of a roll column is dropped down.
  bool RollPopupDropped();
  // The timer of the running pause; nil when idle.
  nx_widgets::TTimer* ChangeTimer() const { return fChangeTimer.Timer(); }
  // Enter, Up and Down in a roll column before the grid acts on them: True when the key
  // stays with the suggestion list and the grid must not see it.
  bool WhispererChildKey(Word AKey);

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
  // Roll suggestions.
  // CloseUpPopup of a roll column: a pending pause or a closed list takes the roll's first
  // match for modified text.
  void CloseUpRollPopup(bool AAccept);
  // WM_KEYDOWN through WhispererChildKey: a kept Up or Down goes to the suggestion list only,
  // a kept Enter is used up. True when the message is done.
  bool KeepChildKey(TMessage& AMessage);
  TNxWhispererTimer fChangeTimer{[this] { ProcessChangeTimer(fChangeTimer.Timer()); }};
  TIntfPtr<INxProfiler> fProfiler;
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
  // Its names are texts, whatever the stored field is.
  bool CopiesAsTextOnly() const override { return true; }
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

  // Both let the work image go first when this row is the work row (its index becomes -2).
  void CreateBitmap(int AHeight, int AWidth);
  void DropBitmap();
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
  // A blank image of AWidth x AHeight, on the memory of one given back when there is one.
  std::unique_ptr<nx_graphics::TSurface> NewImage(int AWidth, int AHeight);
  void GiveBackImage(std::unique_ptr<nx_graphics::TSurface> AImage);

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
  // Images of rows that went, kept for the rows that come (a page scroll replaces them all).
  std::vector<std::unique_ptr<nx_graphics::TSurface>> fSpareImages;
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

// What the data navigator asks of a multi-line grid, handed out by the grid (without
// reference counting) when the navigator asks it for INxNavigatorGrid.
class TNxMultiGridNavigatorLink : public TObject, public INxNavigatorGrid {
 public:
  explicit TNxMultiGridNavigatorLink(TNxMultiGrid* AGrid) : fGrid(AGrid) {}
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  void DoDelete() override;
  void FindValueInGrid() override;
  Integer GetSelectedRowCount() override;
  void FillStringsFromSelectedRows(TStrings* AList) override;
  void SelectRows(TNxParameters* AIds) override;

 private:
  TNxMultiGrid* fGrid;
};

class TNxMultiGrid : public TNxIntfControl<nx_widgets::TScrollingWinControl> {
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
  // The editor goes before the window layer frees the grid's children (it is one of them).
  void BeforeDestruction() override;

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
  // The cell of a column whose layout starts at (ALeft, ATop): extents a stored form may
  // carry are held within a place, the sides within a pixel sum.
  static TRect ColumnCell(TNxMultiGridCustomColumn* AColumn, int ALeft, int ATop);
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

  // ---- keyboard, mouse and navigation
  // What a key or the scroll bar asks of the grid; none of them does anything while the
  // link is inactive. The last three are the grid's own keys (visible line, find).
  enum class TNxGridAction : uint8_t {
    gaNone, gaToggleEditMode, gaPrevCell, gaNextCell, gaPrevRecord, gaNextRecord, gaScrollUp, gaScrollDown,
    gaPageUp, gaPageDown, gaFirstRecord, gaLastRecord, gaInsertRecord, gaAppendRecord, gaDelete, gaCancel,
    gaExtendUp, gaExtendDown, gaExtendPageUp, gaExtendPageDown, gaToggleUp, gaToggleDown, gaInvertPageUp,
    gaInvertPageDown, gaToggleDownInsert, gaSelectAll, gaUnselectAll, gaCopy,
    gaToggleVisibleLine, gaVisibleLineMenu, gaFind
  };
  // The action of a key pressed while the grid has the focus (modifiers other than Shift,
  // Ctrl and Alt are ignored; the set is compared whole).
  static TNxGridAction GridKeyAction(Word AKey, nx_widgets::TShiftState AShift);
  void DoGridAction(TNxGridAction AAction);
  // Moves the dataset by ADistance records; AScrolling keeps the current record's screen
  // row while the window moves. Down on the last record appends when the grid may.
  void MoveBy(int ADistance, bool AScrolling);
  // The data row ADataRow becomes the current record.
  void GoToRow(int ADataRow);
  // The keyboard's range selection of rows; AInvert inverts instead of setting.
  void ExtendSelection(bool ASelect, int ADistance, bool AInvert, bool AExtend, nx_widgets::TShiftState AShift);
  // After a plain move: the selection anchor follows the current row.
  void SyncSelection();
  // Takes the focus when the grid can; whether it has it then (True when it cannot take it).
  bool FocusGrid();
  // A key of the editor (or another child) before the child handles it; True when the grid
  // used it and the child must not.
  bool ChildKey(nx_widgets::TWinControl* AChild, Word AKey);
  // The child's dialog code: whether it wants all keys or Tab for itself.
  virtual LRESULT ChildDialogCode(nx_widgets::TWinControl* AChild);
  // The column whose right edge the header point lies on; nil when none.
  TNxMultiGridCustomColumn* SizingColumnAt(int AX, int AY);
  TNxGridState GridState() const { return fGridState; }
  // The rectangle of the header's visible-line button.
  TRect VisibleLineButtonRect() const;
  // The header's hint and whether it is shown.
  const String& GridHint() const { return fGridHint; }
  bool GridHintShown() const { return fGridHintShown; }

  // ---- selected rows, clipboard, delete and find
  // Changes of the selection are bracketed; the outermost end repaints at once.
  void BeginSelectedRowsChange() { ++fBeginEndSelectedRowsChangeCounter; }
  void EndSelectedRowsChange();
  // The item of selected bookmark AIndex; nil past the end or for another dataset.
  TNxDataItem* GetSelectedDataItem(int AIndex);
  void SelectAll();
  void UnselectAll();
  void InvertSelectedRows();
  // Selects the rows whose ids are the string values of AParams (all rows for nil);
  // answers the number of selected rows; 0 for a dataset other than a data dataset.
  int SelectRows(TNxParameters* AParams);
  // The same for ids separated by ";": an empty entry ends the list.
  int SelectRows(const String& ARows);
  int SelectRowsInCommonDataSet(bool AHow, TNxParameters* AParams);
  int UnSelectRows(TNxParameters* AParams);
  void FillListFromSelectedRows(TStrings* AList, bool AUseRowSelect);
  void FillListFromSelectedRows(INxDataItemList* AList, bool AUseRowSelect);
  void FillListFromSelectedRows(std::vector<TNxDataItem*>* AList, bool AUseRowSelect);
  void FillListFromSelectedRows(INxBookmarkList* AList, bool AUseRowSelect);
  void FillSortedListFromSelectedRows(INxDataItemList* AList);
  void FillSortedListFromSelectedRows(std::vector<TNxDataItem*>* AList);
  void FillSortedStringsFromSelectedRows(TStrings* AList);
  void FillStringsFromSelectedRows(TStrings* AList);
  // The selected rows (or the current one) as tab-separated text with a title line.
  void SaveSelectedRowsToClipboard();
  // The title line of the clipboard text; AColumns receives the columns it names.
  String GetTitleForClipboard(std::vector<TNxMultiGridCustomColumn*>& AColumns);
  // The current record's line of the clipboard text (without the line break).
  String GetRowTextForClipboard(const std::vector<TNxMultiGridCustomColumn*>& AColumns);
  // Deletes the selected rows or the current one, after asking.
  void DoDelete();
  virtual void DoAfterDelete();
  void FindValueInGrid();
  // The context the grid works in: OnGetContext, else the one found for the grid and its
  // data source.
  TIntfPtr<INxContext> Context();
  TNxOnGetContextEvent OnGetContext;
  TNxInfoGridPanel* InfoGridPanel() const { return fInfoGridPanel; }
  void SetInfoGridPanel(TNxInfoGridPanel* AValue);
  void UpdateInfoPanel();
  // The confirmations of one bulk delete.
  TNxAutoConfirmationMaster& DeleteAutoConfirmation() { return *fDeleteAutoConfirmation; }
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;

  // The editor's state the child keys ask for, and the editor's close-ups.
  virtual bool EditorListDropped() { return fInplaceEdit && fInplaceEdit->ListVisible(); }
  virtual bool EditorRollPopupDropped() { return fInplaceEdit && fInplaceEdit->RollPopupDropped(); }
  virtual int EditorPopupItemCount() { return fInplaceEdit ? fInplaceEdit->WhispererItemCount() : 0; }
  virtual bool EditorCalendarShown() { return fInplaceEdit && fInplaceEdit->DatePopupVisible(); }
  virtual void EditorCloseUpList(bool AAccept) {
    if (fInplaceEdit) fInplaceEdit->CloseUpList(AAccept);
  }
  virtual void EditorCloseUpPopup(bool AAccept) {
    if (fInplaceEdit) fInplaceEdit->CloseUpPopup(AAccept);
  }
  // A character typed on the grid goes on to the editor just shown.
  virtual void PostCharToEditor(WideChar AChar);
  virtual bool IsEditorWindow(HWND AWindow) const {
    return fInplaceEdit && fInplaceEdit->HandleAllocated() && fInplaceEdit->Handle() == AWindow;
  }

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow() override;
  void KeyDown(Word& AKey, nx_widgets::TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void MouseMove(nx_widgets::TShiftState AShift, int AX, int AY) override;
  void MouseUp(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  // The grid is left: the focus is neither on the grid nor inside it, nor borrowed by a
  // modal form over the grid's form. Reached from the grid and from its editor.
  void DoExit() override;
  bool WantsKey(Word AKey) const override;

 private:
  friend class TNxMultiGridCustomColumn;
  friend class TNxActiveRow;
  friend class TNxInplaceEdit;
  bool FocusStaysWithGrid();
  void ClearLayouts();
  // A column taken out by the visible-line filter joins the hidden list; it tells the grid
  // when it is freed there, having no grid to leave then.
  void HideColumn(TNxMultiGridCustomColumn* AColumn);
  // Takes the hidden column at AIndex out of the hidden list and answers it.
  TNxMultiGridCustomColumn* UnhideColumn(int AIndex);
  // The index of the first visible column of the layout of the row at P whose cell (moved by
  // the cells of that row, or of the header, when AOffset) holds P; 0 when none.
  int LayoutColumnAt(TPoint P, bool AOffset, bool AHeader);
  void FreeRowImages();
  // Unhooks the in-place editor from the grid and frees it.
  void FreeInplaceEditor();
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

  // ---- keyboard, mouse and navigation
  // Handles the key, mouse, scroll and focus messages; False for the others.
  bool InputMessage(TMessage& AMessage);
  void ScrollMessage(TMessage& AMessage);
  // The thumb's whole position for a scroll message that carries its low 16 bits.
  int TrackedThumbPos(Word AMessagePos);
  void LeftButtonDown(TMessage& AMessage);
  void UpdateHeaderHint(int AX, int AY);
  int fAnchorRecNo = 0;
  TBookmark fAnchorBookmark;
  bool fLastSelection = false;
  nx_widgets::TShiftState fLastShift = 0;
  TNxGridState fGridState = TNxGridState::gsNormal;
  TNxMultiGridCustomColumn* fSizingColumn = nullptr;
  int fSizingPos = 0, fOriginalSize = 0;
  TPoint fHitTest{};
  bool fVisibleLineClick = false;
  TNxMultiGridCustomColumn* fHintColumn = nullptr;
  String fGridHint;
  bool fGridHintShown = false;

  // ---- selected rows, clipboard, delete and find
  void ValidateDeleteOfRow(TNxDataDataSet* ADataSet, const String& AMsg, bool& APerform);
  void DeleteSelectedRows();
  void DeleteCurrentRow();
  nx_widgets::TCustomForm* DialogParentForm();
  int fBeginEndSelectedRowsChangeCounter = 0;
  int fSelectedRowsChangeCounter = 0;
  TNxInfoGridPanel* fInfoGridPanel = nullptr;
  std::unique_ptr<TNxAutoConfirmationMaster> fDeleteAutoConfirmation;
  TGUID fDeleteDlgIdent{};
  bool fCancelDeleteSelected = false;
  String fActualConfirmationObjectName;
  std::unique_ptr<TNxMultiGridNavigatorLink> fNavigatorGrid;
};

}  // namespace nx_nvcl
