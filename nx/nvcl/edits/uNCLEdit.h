// The control library's single-line edit: the base of every one-line edit of the system
// (combo edits, the roll edit, file-name and directory edits, the grids' in-place editors).
//
// TNCLCustEdit is the layer's masked edit with
// - a binding to one dataset field through a TNxFieldDataLink (the text shows the field,
//   typing puts the dataset into edit mode, leaving writes the text back);
// - a read-only state merged with the dataset's data protection: a field the protection
//   hides shows "*****" and stays read-only and disabled;
// - the drop-down protocol: one pop-up made on demand by CreatePopupWindow, shown below the
//   edit, closed with accept or cancel, the focus and caret given back;
// - guarded clipboard messages: refused silently when read-only, and a failure restores the
//   text from before (selected) instead of leaving half a change;
// - Enter, Esc and Ctrl+Enter: with the pop-up open they close it (accept, cancel, accept),
//   else Enter and Esc go to the form as CM_DIALOGKEY, so the dialog's buttons act;
// - empty virtual hooks, in a fixed order, for descendants.
// TNxEdit (the class forms place) asks a dataset that validates characters which typed
// characters the field takes, and takes the state of the headless edit of the properties
// dialog's model (AssignModel).
#pragma once

#include "nx/ncl/uNxControls.h"
#include "nx/nvcl/base/iDataLinkControl.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/zud/runtime/iProfiler.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/stylehooks/StyleHooks.h"
#include "platform/graphics/ImageList.h"

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TPoint;
using nx_widgets::TNotifyEvent;
using TShortCut = Word;
using nx_widgets::TShiftState;
using nx_widgets::TWinControl;

class TNCLPopupWindow;
}  // namespace nx_nvcl

namespace nx_widgets {
class TPopupMenu;
}  // namespace nx_widgets

namespace nx_nvcl {

class TNCLCustEdit
    : public TNxIntfControl<nx_widgets::TCustomMaskEdit, INxDataLinkControl, INxCorrectDataProtectionAccessible> {
 public:
  explicit TNCLCustEdit(TComponent* AOwner);
  ~TNCLCustEdit() override;

  // Data binding.
  String DataField() const;
  void SetDataField(const String& AValue);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* AValue);
  // The bound field while the link is active, else nil.
  TField* Field() const;
  // Right to left by the bound field's rule.
  bool UseRightToLeftAlignment() const override;
  // An action the edit does not take itself runs on the data source of an active link.
  bool ExecuteAction(nx_widgets::TBasicAction* AAction) override;
  bool UpdateAction(nx_widgets::TBasicAction* AAction) override;
  // At design time an empty text takes the new name.
  void SetName(const String& AValue) override;
  TNxFieldDataLink* DataLink() const { return fDataLink; }

  // The effective read-only state (the link's with a data source, else the edit's own).
  bool ReadOnly() const;
  void SetReadOnly(bool AValue);
  // Enabled only while the bound field is accessible.
  void SetEnabled(bool AValue) override;

  bool ShowFrameOnFocus() const { return fShowFrameOnFocus; }
  void SetShowFrameOnFocus(bool AValue) { fShowFrameOnFocus = AValue; }
  bool AutoSelectOnEnter() const { return fAutoSelectOnEnter; }
  void SetAutoSelectOnEnter(bool AValue) { fAutoSelectOnEnter = AValue; }
  bool DisableWhispererWindowUpdate() const { return fDisableWhispererWindowUpdate; }
  // Set by a descendant while it rewrites its own text, so that no suggestion list updates.
  void SetDisableWhispererWindowUpdate(bool AValue) { fDisableWhispererWindowUpdate = AValue; }
  bool DisableEditOnPopup() const { return fDisableEditOnPopup; }
  void SetDisableEditOnPopup(bool AValue) { fDisableEditOnPopup = AValue; }
  bool ForcedFocusOnPopupClose() const { return fForcedFocusOnPopupClose; }
  void SetForcedFocusOnPopupClose(bool AValue) { fForcedFocusOnPopupClose = AValue; }
  // The edit's own read-only flag (the window's), apart from the merged state.
  bool EditReadOnly() const { return TCustomMaskEdit::ReadOnly(); }
  bool EditFocused() const { return fFocused; }

  // After the properties were read: the edit's flag goes to the link.
  void Loaded() override;
  // Whether the text is stored with the form.
  bool IsTextStored() const;

  // The pop-up.
  TNCLPopupWindow* GetPopupWindow();
  bool GetPopupVisible() { return IsPopupVisible(); }
  void FreePopupWindow();
  TPoint GetPopupPosition(TNCLPopupWindow* APopup);

  // INxDataLinkControl, INxCorrectDataProtectionAccessible
  bool IsDataLinkActive() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool AValue) override;
  void CorrectDataProtectionAccessible() override;

  // Hooks and steps, in their fixed order.
  virtual void DataFieldChanged() {}
  virtual void DataSourceChanged() {}
  virtual bool DataLinkQuery() { return false; }
  virtual void DoValidateEdit() { ValidateEdit(); }
  virtual void UpdateData();
  virtual void BeforeActiveChange() {}
  virtual void ActiveChange() {}
  virtual void BeforeDataChange() {}
  virtual void DataChange();
  virtual void BeforeEditingChange() {}
  virtual void EditingChange();
  virtual void SetEditReadOnly(bool AValue) { TCustomMaskEdit::SetReadOnly(AValue); }
  virtual TNCLPopupWindow* CreatePopupWindow() { return nullptr; }
  virtual void BeforeDropDown() {}
  virtual void BeforeCloseUp() {}
  virtual bool CanApplyPopupValue() { return false; }
  virtual void ApplyPopupValue() {}
  virtual bool IsPopupVisible();
  virtual void DropDownPopup(bool ADisableEdit);
  virtual void CloseUpPopup(bool AAccept);
  virtual bool AcceptOnFocusLoss() { return false; }
  virtual bool HasPendingPopupValue() { return false; }
  virtual bool IsValidChar(WideChar AKey);
  virtual bool ValidateInput() { return true; }
  virtual void EditStateChanged() {}
  virtual void DoCheckCursor() { CheckCursor(); }
  virtual void ClipboardFailed() {}
  virtual void AfterPaste() {}
  virtual void AfterCut() {}
  virtual void AfterUndo() {}
  virtual void AfterClear() {}
  virtual void CheckCanPaste();
  virtual void CheckCanCut();
  virtual void CheckCanUndo();
  virtual void CheckCanClear();
  virtual void AfterUnlinkedChange() {}
  virtual void BeforeExit() {}

  void WndProc(TMessage& AMessage) override;
  // The edit takes every key but Tab itself (Enter and Esc included: it hands them to the
  // form as CM_DIALOGKEY when no pop-up is open).
  bool WantsKey(Word AKey) const override { return AKey != VK_TAB; }

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  bool EditCanModify() override;
  void Reset() override;
  void Change() override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void DoEnter() override;
  void DoExit() override;

  void CreateDataLink();
  bool HasField() const;
  bool FieldAccessible() const;
  // While the form reader fills the edit's properties.
  bool Loading() const { return (ComponentState() & csLoading) != 0; }
  void SetFocused(bool AValue);
  void DoDropDown();
  void TryApplyPopupValue();
  void ApplyPopupValueAndSelect();
  void RecreateCaret();
  // The edit is a proper ancestor of AControl.
  bool IsDescendant(TControl* AControl) const;

 private:
  // A field bound (or changed) since ReadOnly or Enabled was last set: a field the
  // protection hides never leaves the edit writable or enabled.
  void ApplyFieldProtection();
  void DoActiveChange(TObject*);
  void DoDataChange(TObject*);
  void DoEditingChange(TObject*);
  void DoUpdateData(TObject*);
  void DataLinkKeyDown(Word& AKey, TShiftState AShift);
  void DataLinkKeyPress(WideChar& AKey, bool AValid);
  bool HandleSpecialKey(WideChar& AKey);
  bool DatasetEditing() const;
  // The shared shape of the four clipboard messages.
  void GuardedClipboard(TMessage& AMessage, void (TNCLCustEdit::*ACheck)(), void (TNCLCustEdit::*AAfter)(), bool AUnlinkedSteps);
  void ExitEdit(TMessage& AMessage);

  TNxFieldDataLink* fDataLink = nullptr;
  bool fShowFrameOnFocus = true;
  bool fFocused = false;
  bool fAutoSelectOnEnter = false;
  bool fBaseReadOnly = false;
  TNCLPopupWindow* fPopup = nullptr;
  bool fDisableWhispererWindowUpdate = false;
  bool fDisableEditOnPopup = false;
  bool fForcedFocusOnPopupClose = true;
};

class TNCLCustButtonedEdit;

// The button of a buttoned edit as others see it: its width. The edit owns the button; the
// interface counts no references.
class INCLEditButton : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{630A961D-3A02-4395-A814-AC2DEF15B811}");
  virtual int Width() const = 0;
};

// An edit with a button inside it: the button.
class INCLButtonInCustomEdit : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B2E0F279-58A4-4F0E-9E8D-7E482B56E6D2}");
  virtual TIntfPtr<INCLEditButton> GetButtonIntf() = 0;
};

// The button inside a buttoned edit: the glyph (a small window at the edit's right edge)
// and the images it shows.
class TNCLEditButton : public TInterfaced<TNxNoRefCountObject, INCLEditButton> {
 public:
  enum class TButtonState { bsNormal, bsHot, bsPushed };

  // The glyph: draws the button's image for its state over the state's background.
  class TGlyph : public nx_widgets::TWinControl {
   public:
    TGlyph(TNCLEditButton* AButton, TNCLCustButtonedEdit* AEdit);
    // A glyph freed with the edit's child windows (the edit freed through its owner or
    // parent) tells its button, which then has none left to free.
    ~TGlyph() override;
    TButtonState State() const { return fState; }
    void SetState(TButtonState AValue);
    // The image index shown now; -1 for none.
    int GetStateImageIndex();
    void ResetBitmapIndex() { fBitMapIndexLoaded = -1; }
    const nx_graphics::TSurface& Bitmap() const { return fBitMap; }
    void Paint(TCanvas& ACanvas) override;
    void WndProc(TMessage& AMessage) override;
    void Click() override;
    bool IsMouseOver() const { return fMouseOver; }

   private:
    void LoadBitmap(int AIndex);
    TNCLEditButton* fButton;
    TNCLCustButtonedEdit* fEdit;
    TButtonState fState = TButtonState::bsNormal;
    nx_graphics::TSurface fBitMap;
    int fBitMapIndexLoaded = -1;
    bool fMouseOver = false;
  };

  explicit TNCLEditButton(TNCLCustButtonedEdit* AEditControl);
  ~TNCLEditButton() override;

  TNCLCustButtonedEdit* GetEditControl() const { return fEditControl; }
  TGlyph* Glyph() const { return fGlyph; }
  // The glyph's place inside the edit (its size, border and bevels).
  void UpdateBounds();

  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int AValue);
  int HotImageIndex() const { return fHotImageIndex; }
  void SetHotImageIndex(int AValue);
  int PressedImageIndex() const { return fPressedImageIndex; }
  void SetPressedImageIndex(int AValue);
  int DisabledImageIndex() const { return fDisabledImageIndex; }
  void SetDisabledImageIndex(int AValue);
  // The width of the list's images, as made (96 dpi); the glyph is that wide at the
  // screen's resolution.
  int ImageWidth() const { return fImageWidth; }
  void SetImageWidth(int AValue);
  int Width() const override;
  // The menu a press of the button shows (below the edit) instead of clicking; not owned.
  nx_widgets::TPopupMenu* DropDownMenu() const { return fDropDownMenu; }
  void SetDropDownMenu(nx_widgets::TPopupMenu* AValue);
  bool Visible() const;
  void SetVisible(bool AValue);
  bool Enabled() const;
  void SetEnabled(bool AValue);
  void Click();

 private:
  // A changed image index repaints the glyph.
  void SetIndex(int& AField, int AValue);
  TNCLCustButtonedEdit* fEditControl;
  TGlyph* fGlyph = nullptr;
  nx_widgets::TPopupMenu* fDropDownMenu = nullptr;
  int fImageIndex = -1;
  int fHotImageIndex = -1;
  int fPressedImageIndex = -1;
  int fDisabledImageIndex = -1;
  int fImageWidth = 16;
};

using nx_widgets::TBevelCut;
using nx_widgets::TBevelKind;
enum TBevelEdge : unsigned { beLeft = 1, beTop = 2, beRight = 4, beBottom = 8 };

// The single-line edit with a button at its right edge (hidden until shown). The button's
// click (a mouse click, or the click key Alt+Down while the button shows) opens the edit's
// pop-up, or closes it with accept when it is open, unless OnButtonClick is set. A button
// with a drop-down menu shows the menu below the edit on the press instead of clicking.
class TNCLCustButtonedEdit : public TNCLCustEdit, public virtual INCLButtonInCustomEdit {
 public:
  explicit TNCLCustButtonedEdit(TComponent* AOwner);
  ~TNCLCustButtonedEdit() override;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  // INCLButtonInCustomEdit: the button.
  TIntfPtr<INCLEditButton> GetButtonIntf() override;

  TNCLEditButton* Button() const { return fButton; }
  // The button's image list: the one set, else under a custom style the shared
  // "ComponentImages" list.
  nx_graphics::TImageList* GetImages();
  void SetImages(nx_graphics::TImageList* AList);
  TShortCut ClickKey() const { return fClickKey; }
  void SetClickKey(TShortCut AValue) { fClickKey = AValue; }
  TNotifyEvent OnButtonClick;

  // The bevels (they narrow the button's place).
  TBevelKind BevelKind() const { return fBevelKind; }
  void SetBevelKind(TBevelKind AValue);
  TBevelCut BevelInner() const { return fBevelInner; }
  void SetBevelInner(TBevelCut AValue);
  TBevelCut BevelOuter() const { return fBevelOuter; }
  void SetBevelOuter(TBevelCut AValue);
  unsigned BevelEdges() const { return fBevelEdges; }
  void SetBevelEdges(unsigned AValue);
  int BevelWidth() const { return fBevelWidth; }
  void SetBevelWidth(int AValue);

  // The button's backgrounds per state; $FF00FF paints none.
  TColor EditButtonNormalColor() const { return fEditButtonNormalColor; }
  TColor EditButtonDisabledColor() const { return fEditButtonDisabledColor; }
  TColor EditButtonHotColor() const { return fEditButtonHotColor; }
  TColor EditButtonFocusedColor() const { return fEditButtonFocusedColor; }
  void SetEditButtonFocusedColor(TColor AValue) { fEditButtonFocusedColor = AValue; }
  void SetEditButtonColors(TColor ANormal, TColor ADisabled, TColor AHot) {
    fEditButtonNormalColor = ANormal;
    fEditButtonDisabledColor = ADisabled;
    fEditButtonHotColor = AHot;
  }

  // The button's colours once the edit is made, by the most derived class's rule (the
  // constructor can reach only this class's own).
  void AfterConstruction() override;
  virtual void InitButtonImages();
  virtual void ResetButtonColors();
  // The button's face where no image list gives it a picture (the system style): nothing
  // here, the glyph showing the edit's ground.
  virtual void PaintPlainButton(nx_widgets::TCanvas& ACanvas, const nx_graphics::TRect& ARect, bool APushed) {}
  virtual void EditButtonClick();
  virtual void ButtonClick();
  // The right margin keeps the button's width + 1 free while it shows.
  void UpdateEditMargins();
  void ImageListChange() { if (HandleAllocated()) UpdateEditMargins(); }
  void WndProc(TMessage& AMessage) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The button's place settled first (the shared image list gives its width when it is
  // first taken), then the edit painted round it.
  void Paint(TCanvas& ACanvas) override;

 protected:
  void KeyDown(Word& AKey, TShiftState AShift) override;
  // A freed drop-down menu of the button is let go.
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  friend class TNCLEditButton;
  void GlyphClick();
  // A bevel changed: the edit's frame changed, as a border change tells it (the button
  // moves).
  template <class T>
  void SetBevel(T& AField, T AValue) {
    if (AField == AValue) return;
    AField = AValue;
    Perform(CM_BORDERCHANGED);
  }
  // Ties the edit to AList's changes (and to its freeing); nil unties it.
  void LinkImages(nx_graphics::TImageList* AList);
  nx_graphics::TImageList* fImages = nullptr;
  bool fImagesShared = false;
  // Tells the edit of changes of its image list, and of the list's freeing.
  nx_graphics::TChangeLink fImageChangeLink;
  TNCLEditButton* fButton = nullptr;
  TShortCut fClickKey = 32808;
  TColor fEditButtonNormalColor = 0xFF00FF;
  TColor fEditButtonDisabledColor = 0xFF00FF;
  TColor fEditButtonHotColor = 0xFF00FF;
  TColor fEditButtonFocusedColor = 0xFF00FF;
  // The components' profiler, taken on the first click of the button.
  TIntfPtr<INxProfiler> fProfiler;
  TBevelKind fBevelKind = TBevelKind::bkNone;
  TBevelCut fBevelInner = TBevelCut::bvRaised;
  TBevelCut fBevelOuter = TBevelCut::bvLowered;
  unsigned fBevelEdges = beLeft | beTop | beRight | beBottom;
  int fBevelWidth = 1;
};

// The edit's look under a custom style: its colours, its background and its rounded frame.
// The hook keeps the edit's font and brush colours and takes them again when the edit's
// read-only or enabled state, colour or font changes, when it is asked for its colours and
// when the style's colours change; it leaves those messages to the edit. It paints the frame
// (WM_NCPAINT) and the background (WM_ERASEBKGND, the button's glyph left out); an erased
// background has the frame painted again. Under the system style it does nothing.
// Registered for TNCLEdit and TNxEdit when the unit starts (and for the directory edits by
// their units).
class TNCLCustEditStyleHook : public nx_widgets::TStyleHook {
 public:
  explicit TNCLCustEditStyleHook(nx_widgets::TWinControl* AControl);
  bool HandleMessage(TMessage& AMessage) override;
  TColor FontColor() const { return fFontColor; }
  TColor BrushColor() const { return fBrushColor; }
  // The font and background colours of an edit (disabled: read-only or not enabled).
  static void GetEditColors(nx_widgets::TWinControl* AControl, TColor& AFontColor, TColor& ABackColor);
  // The named colour of the frame for the control's state.
  static String FrameColorName(nx_widgets::TWinControl* AControl);
  // The client area in the brush colour; the button's glyph of a buttoned edit is left out.
  virtual void PaintBackground(TCanvas& ACanvas);
  // The frame on a canvas of the whole window: the outer two rings in the background, a
  // rounded frame in the state's colour.
  virtual void PaintNC(TCanvas& ACanvas);

 private:
  void UpdateColors();
  // The frame's part of the window to be painted again.
  void InvalidateNC();
  TColor fFontColor = nx_graphics::clWindowText;
  TColor fBrushColor = nx_graphics::clWindow;
};

// The edit hook with the style engine for a class of edits (the unit's start registers it for
// TNCLEdit and TNxEdit, its stop unregisters it).
void RegisterNCLEditStyleHook(nx_widgets::TClass AControlClass);
void UnregisterNCLEditStyleHook(nx_widgets::TClass AControlClass);

class TNCLEdit : public TNCLCustButtonedEdit {
 public:
  using TNCLCustButtonedEdit::TNCLCustButtonedEdit;
};

// The dataset's character check of the application's edits: a character the edit takes is
// also asked of the bound dataset's INxValidationCharObject.
bool NxDatasetAcceptsChar(TNCLCustEdit& AEdit, bool AEditAccepts, WideChar AKey);
// Name, text, MaxLength, visibility, enabled and read-only states of a headless edit.
void AssignNxEditModel(TNCLCustEdit& AEdit, const ::TNxEdit& AModel);

class TNxEdit : public TNCLEdit {
 public:
  using TNCLEdit::TNCLEdit;
  bool IsValidChar(WideChar AKey) override;
  // Name, text, MaxLength, visibility, enabled and read-only states of the headless edit.
  void AssignModel(const ::TNxEdit& AModel);
};

}  // namespace nx_nvcl
