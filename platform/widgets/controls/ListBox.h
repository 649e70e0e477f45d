// The list box of the window layer: a column of text items of one height with a vertical
// scroll bar (TScrollingWinControl), one selected item (ItemIndex) or, with MultiSelect, any
// set of them, the item shown at the top (TopIndex), the keys of a list (arrows, page keys,
// Home, End; with MultiSelect Shift extends and Ctrl+Space toggles), the mouse (a press
// selects, Shift/Ctrl with MultiSelect extend or toggle, a double press is OnDblClick) and the
// wheel. Items are painted by DrawItem: OnDrawItem when set for an owner-drawn style, else the
// text on the canvas's brush (the selection colours set before, as the platform does). Only
// the visible rows are painted, so a list of any length costs the same per page.
//
// The notifications of the platform's list reach the control as messages too: a change of
// the selection by the user sends LBN_SELCHANGE in WM_COMMAND to the list itself (OnClick,
// OnChange), a double press LBN_DBLCLK (OnDblClick); LB_SETTOPINDEX, LB_GETTOPINDEX,
// LB_SETCURSEL, LB_GETCURSEL and LB_GETCOUNT answer as the platform's do.
#pragma once

#include "platform/os/Messages.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"

#include <functional>
#include <vector>

namespace nx_widgets {

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual };

// The state of an item being painted.
enum TOwnerDrawStateBit : unsigned { odSelected = 1, odFocused = 2, odDisabled = 4, odComboBoxEdit = 8 };
using TOwnerDrawState = unsigned;

// The record of WM_DRAWITEM: what to paint (CtlType ODT_LISTBOX or ODT_COMBOBOX, the item,
// its state) and where (the canvas, the rectangle).
struct TDrawItemStruct {
  Cardinal CtlType = 0;
  Cardinal CtlID = 0;
  int ItemID = -1;
  Cardinal ItemAction = 0;
  TOwnerDrawState ItemState = 0;
  HWND HwndItem = 0;
  TCanvas* Canvas = nullptr;
  TRect RcItem;
  NativeUInt ItemData = 0;
};

// What WM_NCCALCSIZE points to (window coordinates): the window and the client rectangle
// proposed for it, which the handler may change.
struct TNCCalcSizeParams {
  TRect WindowRect;
  TRect ProposedClient;
};

// The platform's default item: ARect filled with the canvas's brush, AText 2 pixels in,
// centred in height, in the canvas's font (clipped to ARect).
void DrawDefaultItem(TCanvas& ACanvas, const TRect& ARect, const String& AText);

class TCustomListBox;
using TDrawItemEvent = std::function<void(TWinControl* AControl, int AIndex, const TRect& ARect, TOwnerDrawState AState)>;

class TCustomListBox : public TScrollingWinControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);

  // The items and an object for each (not owned).
  int Count() const { return static_cast<int>(fItems.size()); }
  const std::vector<String>& Items() const { return fItems; }
  const String& Item(int AIndex) const { return fItems.at(static_cast<size_t>(AIndex)); }
  TObject* ItemObject(int AIndex) const { return fObjects.at(static_cast<size_t>(AIndex)); }
  // Replaces all items (the selection and the top go back to none and 0).
  void SetItems(const std::vector<String>& AItems);
  // Adds an item at the end (sorted in place when Sorted); answers its index.
  int AddItem(const String& AText, TObject* AObject = nullptr);
  void InsertItem(int AIndex, const String& AText, TObject* AObject = nullptr);
  void DeleteItem(int AIndex);
  void SetItem(int AIndex, const String& AText);
  void Clear();
  // The first item equal to AText without regard to case; -1 when none.
  int IndexOf(const String& AText) const;
  bool Sorted() const { return fSorted; }
  void SetSorted(bool AValue);

  // The selected item (the focused one with MultiSelect); -1 for none. Setting it by the
  // program raises no event; with MultiSelect it selects that item alone.
  int ItemIndex() const { return fItemIndex; }
  virtual void SetItemIndex(int AValue);
  bool MultiSelect() const { return fMultiSelect; }
  void SetMultiSelect(bool AValue);
  bool ExtendedSelect() const { return fExtendedSelect; }
  void SetExtendedSelect(bool AValue) { fExtendedSelect = AValue; }
  bool Selected(int AIndex) const;
  void SetSelected(int AIndex, bool AValue);
  int SelCount() const;
  void ClearSelection();
  void SelectAll();

  // The first visible item.
  int TopIndex() const { return fTopIndex; }
  void SetTopIndex(int AValue);
  // Rows that fit wholly in the client area (at least 1).
  int VisibleCount() const;
  // The height of a row: the one set for a list the program draws, or set by the program; a
  // standard list's rows of the default height are at least as high as its font's text, so
  // that a larger font (a screen of more dots per inch) gets rows that hold it.
  int ItemHeight() const;
  void SetItemHeight(int AValue);
  TListBoxStyle Style() const { return fStyle; }
  void SetStyle(TListBoxStyle AValue);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue);
  // Brings the item into view.
  void MakeVisible(int AIndex);

  // The row of the item in client coordinates (also for items out of view).
  TRect ItemRect(int AIndex) const;
  // The item at the point: with AExisting only a point on an item answers one (else -1);
  // without, a point below the last item answers the last one.
  int ItemAtPos(TPoint APoint, bool AExisting) const;

  // Paints item AIndex in ARect: OnDrawItem for an owner-drawn style, else the text on the
  // canvas's brush. The canvas's brush and font colour are set for the state before.
  virtual void DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState);
  // The platform's colours of an item (brush and font colour; the canvas has the list's
  // font): selection colours, else the list's own or, while painting, those the colour
  // request answered.
  void SetDefaultItemColors(TCanvas& ACanvas, TOwnerDrawState AState) const;

  TNotifyEvent OnChange;
  TDrawItemEvent OnDrawItem;

  uint32_t WindowExStyle() const override;
  bool WantsKey(Word AKey) const override;
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

 protected:
  // The canvas a DrawItem paints on while the list paints; nil outside.
  TCanvas* fPaintCanvas = nullptr;
  // The colour request before the rows are painted (the canvas holds the list's colours):
  // CN_CTLCOLORLISTBOX to the list itself; answers whether the canvas's brush and font
  // colours were set for the list.
  virtual bool RequestColors(TCanvas& ACanvas);
  // A change of the selection by the user: LBN_SELCHANGE to the list (Click, then Change).
  void NotifySelChange();
  virtual void Change();
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  // OnClick only with a change of the selection; a double press is LBN_DBLCLK (OnDblClick).
  void Click() override;
  void DblClick() override;
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;
  // The user moves the focus to AIndex: selects it (the range from the anchor with
  // AExtend, toggling nothing); notifies when anything changed.
  void UserMoveTo(int AIndex, bool AExtend, bool AToggle);

 private:
  void UpdateScrollBar();
  void SortItems();
  int ClampTop(int AValue) const;

  std::vector<String> fItems;
  std::vector<TObject*> fObjects;
  std::vector<bool> fSelected;
  int fItemIndex = -1;
  int fAnchor = -1;
  int fTopIndex = 0;
  int fItemHeight = 16;
  bool fMultiSelect = false;
  bool fExtendedSelect = true;
  bool fSorted = false;
  bool fTracking = false;
  // The second press of a double-click came: LBN_DBLCLK follows once the press has selected.
  bool fDoubleClicked = false;
  bool fInSelChange = false;
  TListBoxStyle fStyle = TListBoxStyle::lbStandard;
  TBorderStyle fBorderStyle = TBorderStyle::bsSingle;
  // The colours a colour request answered, for the rows of one painting.
  bool fRequested = false;
  TColor fRequestedBack = nx_graphics::clWindow;
  TColor fRequestedText = nx_graphics::clWindowText;
};

class TListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
};

// The style hook of a list box: the style's scroll bars (TScrollingStyleHook) and the list's
// colours, answered to its colour requests: the style's list colour (scListBox, disabled
// scListBoxDisabled) behind the item font colour (sfListItemTextNormal, disabled
// sfListItemTextDisabled). Colours are read again when the enabled state changes.
class TListBoxStyleHook : public TScrollingStyleHook {
 public:
  explicit TListBoxStyleHook(TWinControl* AControl);
  TColor BrushColor() const { return fBrushColor; }
  TColor FontColor() const { return fFontColor; }

 protected:
  void WndProc(TMessage& AMessage) override;
  void UpdateColors();

 private:
  TColor fBrushColor = nx_graphics::clWindow;
  TColor fFontColor = nx_graphics::clWindowText;
};

}  // namespace nx_widgets
