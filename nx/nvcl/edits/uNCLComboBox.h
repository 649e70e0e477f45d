// The framework's combo box: the window layer's combo box bound to one dataset field, with
// stored values behind the shown items (Values, matched to Items by position), a read-only
// state merged with the dataset's data protection (a hidden field shows "*****"), a dropped
// list as wide as its longest item, and an incremental search that can take the items'
// letter case (CorrectCaseByList). TNCLCustComboBox holds the behaviour, TNCLComboBox
// publishes it, TNxComboBox (the class forms place) keeps its item index over a re-creation
// of the window and takes the state of the properties dialog's headless combo box.
//
// Cut, paste, clear and undo are guarded: refused silently on a read-only box or a style
// without an edit part; the text is taken before the edit part acts, and any failure puts
// it back (all selected) and calls EditActionFailed, so no half change is left.
//
// TNCLCustComboBoxStyleHook paints the box under a custom style: a rounded frame in the
// named colours, the drop-down button from the "ComponentImages" list, the edit and list
// colours, and a styled scroll bar on the dropped list with its own repeat timers.
#pragma once

#include "nx/ncl/uNxControls.h"
#include "nx/nvcl/base/iDataLinkControl.h"
#include "nx/nvcl/base/iNxValuedComboBox.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/controls/ComboBox.h"
#include "platform/widgets/stylehooks/StyleHooks.h"
#include "platform/widgets/kernel/ThemedParts.h"

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_widgets::TComboBoxStyle;
using nx_widgets::TNotifyEvent;
using nx_widgets::TShiftState;

class TNCLCustComboBox
    : public TNxIntfControl<nx_widgets::TCustomComboBox, INxDataLinkControl, INxCorrectDataProtectionAccessible,
                            INxValuedComboBox> {
 public:
  explicit TNCLCustComboBox(TComponent* AOwner);
  ~TNCLCustComboBox() override;

  // Data binding.
  String DataField() const;
  void SetDataField(const String& AValue);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* AValue);
  // The link's field while the link is active, else nil.
  TField* Field() const;
  // Right to left by the bound field's rule.
  bool UseRightToLeftAlignment() const override;
  TNxFieldDataLink* DataLink() const { return fDataLink; }
  // Paints the box as a copy (a row of a grid) into ACanvas: the field's edit text while the
  // link is active (else the box's text) in a plain box of the same kind, size and font —
  // the list styles select it when it is one of the items. The box itself is not touched.
  void PaintCopy(TCanvas& ACanvas);

  // The stored values: line i belongs to item i.
  const std::vector<String>& Values() const { return fValues; }
  void SetValues(const std::vector<String>& AValue) override;
  // A data field and a data source are set.
  bool IsDataBound() const override;
  bool EnableValues() const { return !fValues.empty(); }
  // Shows the value (an item's when it matches, else by style the text itself or nothing).
  void ShowValue(const String& AValue, bool AForce);
  // The value of the selection (see the style rules); free text of a csDropDown box with
  // Values is never a value.
  String GetSelectedValue() const;

  bool ReadOnly() const;
  void SetReadOnly(bool AValue);
  bool ShowFrameOnFocus() const { return fShowFrameOnFocus; }
  void SetShowFrameOnFocus(bool AValue) { fShowFrameOnFocus = AValue; }
  int DroppedWidth() const { return fDroppedWidth; }
  void SetDroppedWidth(int AValue) { fDroppedWidth = AValue; }
  bool CorrectCaseByList() const { return fCorrectCaseByList; }
  void SetCorrectCaseByList(bool AValue) { fCorrectCaseByList = AValue; }
  // The style the program chose (kept while the protection mask forces csDropDown).
  TComboBoxStyle OrigComboBoxStyle() const { return fOrigComboBoxStyle; }
  void SetStyle(TComboBoxStyle AValue) override;
  void SetItemIndex(int AValue) override;
  void SetItems(const std::vector<String>& AItems) override;
  // Sorts the items with their objects; Values keep their order.
  void SortItems();

  // Streaming: ItemIndex while no link is active and it is not -1; Values while there are
  // some; Text while no link is active, it is not empty and not the name (any case).
  bool IsItemIndexStored() const;
  bool IsValuesStored() const { return EnableValues(); }
  bool IsTextStored() const;
  // After the properties were read: the read-only state to the link; while designed the
  // display is worked out again.
  void Loaded() override;
  // While designed, an empty text takes the new name.
  void SetName(const String& AValue) override;
  // An action the box itself declines goes to the link while the link is active.
  bool ExecuteAction(nx_widgets::TBasicAction* AAction) override;
  bool UpdateAction(nx_widgets::TBasicAction* AAction) override;

  TNotifyEvent OnValueChanged;

  // INxDataLinkControl, INxCorrectDataProtectionAccessible
  bool IsDataLinkActive() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool AValue) override;
  void CorrectDataProtectionAccessible() override;

  // The hooks, in their fixed order; the checks refuse (silent abort) on a read-only box or
  // a style without an edit part.
  virtual void EditActionFailed() {}
  virtual void DoAfterPaste() {}
  virtual void DoAfterCut() {}
  virtual void DoAfterUndo() {}
  virtual void DoAfterClear() {}
  virtual void CheckCanCut();
  virtual void CheckCanPaste();
  virtual void CheckCanUndo();
  virtual void CheckCanClear();
  virtual void DoAfterEditActionUnlinked() {}

  void WndProc(TMessage& AMessage) override;
  void ComboWndProc(TMessage& AMessage, nx_widgets::TWinControl* APart) override;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void Change() override;
  void Click() override;
  void DropDown() override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void CreateWnd() override;

  void EnsureDataLink();
  bool FieldAccessible() const;
  void LinkDataChanged();
  void LinkUpdateData();
  void UpdateEditReadOnly();
  void ApplyReadOnlyColor();
  // Selects the first item that starts with ASearch, taking its letter case.
  bool CorrectCaseSelectItem(const String& ASearch);
  bool IsValidChar(WideChar AKey);
  // The item the box shows for a field value: through Values when it has them, else the
  // item of that text; -1 for the empty value and for none.
  int ItemIndexOfValue(const String& AValue) const;

 private:
  void ValuesChanged();
  void SetStyleForProtection(TComboBoxStyle AValue);
  void DataLinkKeyPress(WideChar& AKey);
  // The key rule of a value binding (the data link, a binding's edit link): a character of
  // code 32 or more that it refuses beeps and is dropped (False); Esc shows the value again
  // and selects all text (the key dropped with ADropEscape); Backspace, Ctrl+V, Ctrl+X and
  // characters of code 32 or more enter edit mode and are dropped when it is refused.
  bool ValueBindingKeyRule(WideChar& AKey, const std::function<bool(WideChar)>& AIsValidChar,
                           const std::function<void()>& AReset, const std::function<bool()>& AEdit, bool ADropEscape);
  // The search of the case-correcting key handling (after the binding's edit link).
  void CorrectCaseSearch(WideChar& AKey, bool& AEnded);
  void CorrectCaseKeyPress(WideChar& AKey, bool& AEnded);
  // The shared form of cut, paste, clear and undo; AAct lets the edit part act.
  void GuardedEditAction(Cardinal AMsg, const std::function<void()>& AAct);
  void ExitCombo(TMessage& AMessage);

  TNxFieldDataLink* fDataLink = nullptr;
  // The plain box that paints the copies.
  std::unique_ptr<nx_widgets::TCustomComboBox> fPaintControl;
  bool fShowFrameOnFocus = true;
  bool FReadOnly = false;
  bool fBaseReadOnly = false;
  TComboBoxStyle fOrigComboBoxStyle = TComboBoxStyle::csDropDown;
  bool fDataProtectionChangingStyle = false;
  std::vector<String> fValues;
  int fDroppedWidth = -1;
  bool fCorrectCaseByList = false;
  UInt64 FLastTime = 0;
  String FFilter;
};

class TNCLComboBox : public TNCLCustComboBox {
 public:
  explicit TNCLComboBox(TComponent* AOwner);
};

class TNxComboBox : public TNCLComboBox {
 public:
  using TNCLComboBox::TNCLComboBox;
  int RestoreItemIndex() const { return fRestoreItemIndex; }
  // Name, items, values, index, visibility, enabled and read-only states of the headless box.
  void AssignModel(const ::TNxComboBox& AModel);

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  int fRestoreItemIndex = -1;
};

// ---- the style hook

class TNCLCustComboBoxStyleHook : public nx_widgets::TStyleHook {
 public:
  explicit TNCLCustComboBoxStyleHook(nx_widgets::TWinControl* AControl);
  ~TNCLCustComboBoxStyleHook() override;

  bool HandleMessage(TMessage& AMessage) override;

  // The drop-down button's place: the client area less 2 pixels, 15 wide at the right (18
  // at the left for right-to-left), those widths at the screen's resolution.
  TRect ButtonRect() const;
  // The index in "ComponentImages": 2 hidden; 0 disabled, 2 enabled, 4 with the mouse in
  // the box; plus 1 with the focus.
  int ButtonImageIndex() const;
  // The frame's pen and brush colour names for the box's state.
  void FrameColorNames(String& APen, String& ABrush) const;
  // Paints the frame and button into ACanvas (an off-screen picture drawn at 0, 0).
  virtual void Paint(TCanvas& ACanvas);
  // Sends WM_DRAWITEM for item AIndex in ARect.
  virtual void DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, bool AFocused);
  bool MouseInControl() const { return fMouseInControl; }
  bool MouseOnButton() const { return fMouseOnButton; }
  TColor BrushColor() const { return fBrushColor; }
  TColor FontColor() const { return fFontColor; }

  // ---- the dropped list's scroll bar (list window coordinates)
  struct TListGeometry {
    TRect ScrollArea, Bounds, UpButton, DownButton, Track, Thumb, UpperTrack, LowerTrack;
    int InvisibleCount = 0;
    int SliderSize = 0;
  };
  // The geometry for a list window of AWidth x AHeight with ACount items of AItemHeight,
  // the first shown being ATopIndex.
  static TListGeometry ListGeometry(int AWidth, int AHeight, int ACount, int AItemHeight, int ATopIndex, bool ASimple,
                                    bool ARightToLeft);
  TListGeometry CurrentListGeometry() const;
  // The list part's messages seen by the hook; true when it took them.
  bool ListBoxWndProc(TMessage& AMessage);
  int ListBoxTimerCode() const { return fListBoxTimerCode; }
  // Draws the list's scroll bar in the style's elements (track, thumb and arrows in their
  // states) through an off-screen picture of the bar's size, onto the list's window canvas.
  void DrawListScrollBar(TCanvas& ACanvas);
  // Fills the list's frame (its window outside the client area) with the style's window-frame
  // colour; nothing for a list of 5000 pixels or more either way.
  void DrawListBorder(TCanvas& ACanvas);
  nx_widgets::TThemedScrollBar VSliderState() const { return fVSliderState; }
  nx_widgets::TThemedScrollBar VUpState() const { return fVUpState; }
  nx_widgets::TThemedScrollBar VDownState() const { return fVDownState; }

 private:
  TNCLCustComboBox* Combo() const;
  void UpdateColors();
  void StartListBoxTimer(int ACode);
  void StopListBoxTimer();
  void ListScrollTo(int ATopIndex);
  void ListTimer();

  TPoint fDownPos, fMovePos;
  int fDownSliderPos = 0;
  int fOldIdx = 0;
  int fInvsibleCount = 0;
  nx_widgets::TThemedScrollBar fVSliderState;
  nx_widgets::TThemedScrollBar fVUpState;
  nx_widgets::TThemedScrollBar fVDownState;
  bool fMouseOnButton = false;
  bool fMouseInControl = false;
  int fListBoxTimerCode = 0;
  bool fListBoxUpBtnDown = false, fListBoxDownBtnDown = false;
  bool fListBoxTrackUpDown = false, fListBoxTrackDownDown = false;
  nx_graphics::TImageList* fButtonImageList = nullptr;
  TColor fBrushColor = nx_graphics::clWindow;
  TColor fFontColor = nx_graphics::clWindowText;
};

void RegisterNCLComboBoxStyleHook();
void UnregisterNCLComboBoxStyleHook();

}  // namespace nx_nvcl
