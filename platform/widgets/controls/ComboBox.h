// The combo box of the window layer: a list of text items with one selected (ItemIndex) and,
// by style, an edit part for free text (csDropDown, csSimple; a TCustomEdit child that holds
// the keyboard focus while the combo has it) and a list part (a TCustomListBox): dropped down
// in a non-activating pop-up below the box (csDropDown, csDropDownList, the owner-drawn
// styles) or always shown under the edit part (csSimple).
//
// As with the platform's combo box, what the user does reaches the control as messages to
// itself: a new selection in the list is WM_COMMAND with CBN_SELCHANGE in the high word of
// WParam (its default handling puts the item's text into the edit part, then Click, then
// Select: OnSelect or, without it, Change), a change of the edit part's text CBN_EDITCHANGE
// (Change: OnChange), opening and closing CBN_DROPDOWN / CBN_CLOSEUP (with CBN_SELENDOK or
// CBN_SELENDCANCEL before a close by the user; the open list holds the mouse, so a press
// outside it closes it without a choice), and the messages of the edit and list parts
// pass ComboWndProc first, so a descendant can look at them. The CB_ messages answer as the
// platform's (Messages.h): CB_GETCURSEL, CB_SETCURSEL (no notification), CB_FINDSTRING,
// CB_SHOWDROPDOWN, CB_GETDROPPEDSTATE, CB_SETDROPPEDWIDTH / CB_GETDROPPEDWIDTH,
// CB_GETEDITSEL / CB_SETEDITSEL, CB_RESETCONTENT; EM_SETREADONLY goes to the edit part.
//
// Keys: Up and Down (and in the list styles Home, End, PgUp, PgDn) choose the neighbouring
// item; F4 and Alt+Down/Alt+Up open or close the list; with the list open Enter takes the
// item (CBN_SELENDOK) and Esc closes without it (CBN_SELENDCANCEL). Typing: with
// AutoComplete the list styles search the items by the letters typed within
// AutoCompleteDelay milliseconds of each other (the application's clock), and csDropDown
// completes the typed text with the first item that starts with it (the rest selected, the
// typed letters kept as typed). Items are painted by DrawItem: OnDrawItem for the owner-drawn
// styles, else the text; WM_DRAWITEM with a TDrawItemStruct paints one into a given canvas.
// Before painting, the edit and list parts ask the box for their colours (WM_CTLCOLOREDIT,
// WM_CTLCOLORLISTBOX; a style hook answers them), and the list part's frame is the box's
// answer to WM_NCCALCSIZE. Right-to-left, the button sits at the left and the text is
// right-aligned.
#pragma once

#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/controls/ListBox.h"
#include "platform/widgets/kernel/PopupWindow.h"

namespace nx_widgets {

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// The width of the drop-down button of the plain look.
constexpr int ComboButtonWidth = 17;

class TCustomComboBox;

// The edit part: its messages pass the combo's ComboWndProc, its keys the combo's KeyDown
// and KeyPress first, and its focus is the combo's.
class TComboEditPart : public TCustomEdit {
 public:
  TComboEditPart(TCustomComboBox* ACombo);
  TCustomComboBox* Combo() const { return fCombo; }
  void WndProc(TMessage& AMessage) override;
  // The edit's own handling of a message (after the combo's look at it).
  void DefaultPartProc(TMessage& AMessage) { TCustomEdit::WndProc(AMessage); }
  bool WantsKey(Word AKey) const override;

 protected:
  // Asks the combo box for the colours (WM_CTLCOLOREDIT).
  bool RequestColors(TCanvas& ACanvas) override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void DoEnter() override;
  void DoExit() override;
  void Change() override;

 private:
  TCustomComboBox* fCombo;
};

// The list part.
class TComboListPart : public TCustomListBox {
 public:
  TComboListPart(TCustomComboBox* ACombo);
  TCustomComboBox* Combo() const { return fCombo; }
  void WndProc(TMessage& AMessage) override;
  void DefaultPartProc(TMessage& AMessage) { TCustomListBox::WndProc(AMessage); }
  // In the pop-up the list never takes the focus (the edit or the box keeps it).
  bool CanFocus() const override;
  void DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) override;
  // The frame: the list's own, or what the combo box's handling of WM_NCCALCSIZE makes of it.
  TSpacing NonClientWidths() const override;

 protected:
  // Asks the combo box for the colours (WM_CTLCOLORLISTBOX).
  bool RequestColors(TCanvas& ACanvas) override;
  // A press on the dropped list's frame is WM_NCLBUTTONDOWN, the second of a double press
  // WM_NCLBUTTONDBLCLK.
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 private:
  TCustomComboBox* fCombo;
  mutable bool fCalculatingFrame = false;
};

class TCustomComboBox : public TWinControl {
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  void BeforeDestruction() override;

  // Items.
  int Count() const { return fList->Count(); }
  const std::vector<String>& Items() const { return fList->Items(); }
  const String& Item(int AIndex) const { return fList->Item(AIndex); }
  TObject* ItemObject(int AIndex) const { return fList->ItemObject(AIndex); }
  // Replaces the items (nothing selected afterwards).
  virtual void SetItems(const std::vector<String>& AItems);
  int AddItem(const String& AText, TObject* AObject = nullptr) { return fList->AddItem(AText, AObject); }
  void InsertItem(int AIndex, const String& AText, TObject* AObject = nullptr) { fList->InsertItem(AIndex, AText, AObject); }
  void DeleteItem(int AIndex);
  void ClearItems() { SetItems({}); }
  int IndexOf(const String& AText) const { return fList->IndexOf(AText); }
  bool Sorted() const { return fList->Sorted(); }
  void SetSorted(bool AValue) { fList->SetSorted(AValue); }

  // The selected item; -1 none. Setting it (CB_SETCURSEL) raises no event; the edit part
  // shows the item's text (empty for -1).
  int ItemIndex() const { return fList->ItemIndex(); }
  virtual void SetItemIndex(int AValue);

  // The text: the edit part's, or in the list styles the selected item's.
  String Text() const override;
  // The edit part takes the text; the list styles select the item of that text (none when
  // no item has it).
  void SetText(const String& AValue) override;
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int AValue);
  void SetSelLength(int AValue);
  String SelText() const;
  void SelectAll();

  TComboBoxStyle Style() const { return fStyle; }
  virtual void SetStyle(TComboBoxStyle AValue);
  // The style has an edit part.
  bool HasEditPart() const { return fEdit != nullptr; }
  TComboEditPart* EditPart() const { return fEdit; }
  TComboListPart* ListPart() const { return fList; }
  // The pop-up the list drops down in (nil for csSimple).
  TNoActivatePopup* DropDownWindow() const { return fDropDown; }

  bool DroppedDown() const;
  void SetDroppedDown(bool AValue) { Perform(CB_SHOWDROPDOWN, AValue ? 1 : 0); }
  int DropDownCount() const { return fDropDownCount; }
  void SetDropDownCount(int AValue) { fDropDownCount = AValue < 1 ? 1 : AValue; }
  // The width of the dropped list (CB_SETDROPPEDWIDTH); never narrower than the box.
  int DroppedListWidth() const { return fDroppedListWidth; }
  int ItemHeight() const { return fList->ItemHeight(); }
  void SetItemHeight(int AValue);
  int MaxLength() const { return fMaxLength; }
  void SetMaxLength(int AValue);
  bool AutoComplete() const { return fAutoComplete; }
  void SetAutoComplete(bool AValue) { fAutoComplete = AValue; }
  Cardinal AutoCompleteDelay() const { return fAutoCompleteDelay; }
  void SetAutoCompleteDelay(Cardinal AValue) { fAutoCompleteDelay = AValue; }
  bool AutoDropDown() const { return fAutoDropDown; }
  void SetAutoDropDown(bool AValue) { fAutoDropDown = AValue; }
  bool AutoCloseUp() const { return fAutoCloseUp; }
  void SetAutoCloseUp(bool AValue) { fAutoCloseUp = AValue; }
  // The edit part's read-only flag.
  bool EditReadOnly() const { return fEdit && fEdit->ReadOnly(); }

  // The box or its edit part has the keyboard focus.
  bool HasFocus() const;
  void SetFocus() override;
  bool CanFocus() const override;
  // Right-to-left layout: the drop-down button at the left edge, the text right-aligned.
  bool BiDiRightToLeft() const { return fRightToLeft; }
  void SetBiDiRightToLeft(bool AValue);
  // The drop-down button's place (client coordinates); empty for csSimple.
  TRect ButtonRect() const;
  // The place of the edit part, or in the list styles of the selected item.
  TRect EditRect() const;

  // Paints item AIndex into ARect of ACanvas (the canvas's colours set for the state).
  virtual void DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState);

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;
  bool WantsKey(Word AKey) const override;

  // The messages of the edit and list parts pass here first; the default hands them to the
  // part's own handling.
  virtual void ComboWndProc(TMessage& AMessage, TWinControl* APart);

 protected:
  friend class TComboEditPart;
  friend class TComboListPart;
  // OnChange.
  virtual void Change();
  // OnSelect, or Change without one.
  virtual void Select();
  // Before the list opens: OnDropDown.
  virtual void DropDown();
  // After it closed: OnCloseUp.
  virtual void CloseUp();
  // OnKeyDown; what the box does with the key follows in ComboKeyDown.
  void KeyDown(Word& AKey, TShiftState AShift) override;
  // The box's keys after KeyDown: choosing items, opening and closing the list.
  virtual void ComboKeyDown(Word& AKey, TShiftState AShift);
  void KeyPress(WideChar& AKey) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DoEnter() override;
  void DoExit() override;
  void BoundsChanged(bool AResized) override;
  // Sends the notification to the box (WM_COMMAND, ACode in the high word).
  void Notify(Word ACode);
  // The user chose item AIndex: selected, CBN_SELCHANGE.
  void UserSelect(int AIndex);
  // The platform's incremental search of a key typed.
  void AutoCompleteKey(WideChar& AKey);
  // The edit part's text changed by the user.
  void EditChanged();
  // The box puts a text into its edit part (no CBN_EDITCHANGE).
  void SetEditText(const String& AText);

 protected:
  // Opens or closes the list; a close by the user sends CBN_SELENDOK (AAccept) or
  // CBN_SELENDCANCEL first.
  void ShowDropDown(bool AShow, bool AByUser, bool AAccept);

 private:
  void LayoutParts();
  void MakeParts();

  TComboBoxStyle fStyle = TComboBoxStyle::csDropDown;
  TComboEditPart* fEdit = nullptr;
  TComboListPart* fList = nullptr;
  TNoActivatePopup* fDropDown = nullptr;
  int fDropDownCount = 8;
  int fDroppedListWidth = 0;
  int fMaxLength = 0;
  bool fAutoComplete = true;
  Cardinal fAutoCompleteDelay = 500;
  bool fAutoDropDown = false;
  bool fAutoCloseUp = false;
  bool fRightToLeft = false;
  String fSearchText;
  UInt64 fSearchTime = 0;
  bool fHasSearched = false;
  bool fEditReadOnly = false;
  bool fClosing = false;
  int fSettingEditText = 0;
};

class TComboBox : public TCustomComboBox {
 public:
  using TCustomComboBox::TCustomComboBox;
};

}  // namespace nx_widgets
