/*
 * Builds a combo box from an edit part, a list part and a pop-up that holds the list. The style
 * decides which of them exist and where they lie; MakeParts and LayoutParts carry that out. The
 * parts pass their keys and messages to the box, and the box announces changes by sending
 * WM_COMMAND to itself, so that its window procedure raises the events. The list owns the items
 * and the selected index, and the edit's text follows a new selection. The drop-down opens and
 * closes in ShowDropDown, with the mouse captured by the list while it is open.
 */
#include "platform/widgets/controls/ComboBox.h"

#include "platform/text/Collation.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_widgets {

namespace {

bool IsEditStyle(TComboBoxStyle AStyle) {
  return AStyle == TComboBoxStyle::csDropDown || AStyle == TComboBoxStyle::csSimple;
}

bool IsOwnerDrawStyle(TComboBoxStyle AStyle) {
  return AStyle == TComboBoxStyle::csOwnerDrawFixed || AStyle == TComboBoxStyle::csOwnerDrawVariable;
}

constexpr Word kVkF4 = VK_F1 + 3;

bool IsSurrogateUnit(WideChar AChar) { return AChar >= 0xD800 && AChar <= 0xDFFF; }

// AText starts with APrefix, without regard to case.
bool StartsWithNoCase(const String& AText, const String& APrefix) {
  if (APrefix.size() > AText.size()) return false;
  return AnsiSameText(StringView(AText).substr(0, APrefix.size()), APrefix);
}

// The height of the edit part of a csSimple box.
constexpr int kSimpleEditHeight = 22;
// The space between a right-aligned item text and the right edge.
constexpr int kComboRightTextIndent = 2;

}  // namespace

// ---- the edit part

TComboEditPart::TComboEditPart(TCustomComboBox* ACombo) : TCustomEdit(nullptr), fCombo(ACombo) {
  SetTabStop(false);
}

// Messages take a detour through the box, which sees them first; ComboWndProc hands them back to
// DefaultPartProc.
void TComboEditPart::WndProc(TMessage& AMessage) { fCombo->ComboWndProc(AMessage, this); }

bool TComboEditPart::RequestColors(TCanvas& ACanvas) {
  return fCombo->Perform(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(&ACanvas), reinterpret_cast<LPARAM>(this)) != 0;
}

bool TComboEditPart::WantsKey(Word AKey) const { return TCustomEdit::WantsKey(AKey) || fCombo->WantsKey(AKey); }

// The box has the key first, then its drop-down and selection keys, and the edit gets what is
// left. Up and Down are set to zero in ComboKeyDown, so they change the item and do not move the
// caret.
void TComboEditPart::KeyDown(Word& AKey, TShiftState AShift) {
  fCombo->KeyDown(AKey, AShift);
  fCombo->ComboKeyDown(AKey, AShift);
  if (AKey != 0) TCustomEdit::KeyDown(AKey, AShift);
}

void TComboEditPart::KeyPress(WideChar& AKey) {
  // Auto-completion runs in here. A zero afterwards means that the character is already in the
  // text, or that a handler refused it.
  fCombo->KeyPress(AKey);
  if (AKey != 0) TCustomEdit::KeyPress(AKey);
}

void TComboEditPart::DoEnter() {
  TCustomEdit::DoEnter();
  fCombo->Perform(CM_ENTER);
}

void TComboEditPart::DoExit() {
  TCustomEdit::DoExit();
  // Focus that moves from the edit to the box itself stays inside the control; CM_EXIT in WndProc
  // covers the opposite way.
  if (Application().FocusedControl() != fCombo) fCombo->Perform(CM_EXIT);
}

void TComboEditPart::Change() {
  TCustomEdit::Change();
  fCombo->EditChanged();
}

// ---- the list part

TComboListPart::TComboListPart(TCustomComboBox* ACombo) : TCustomListBox(nullptr), fCombo(ACombo) {
  SetTabStop(false);
}

void TComboListPart::WndProc(TMessage& AMessage) { fCombo->ComboWndProc(AMessage, this); }

bool TComboListPart::CanFocus() const { return false; }

bool TComboListPart::RequestColors(TCanvas& ACanvas) {
  return fCombo->Perform(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(&ACanvas), reinterpret_cast<LPARAM>(this)) != 0;
}

TSpacing TComboListPart::NonClientWidths() const {
  const TSpacing own = TCustomListBox::NonClientWidths();
  // Asked once at a time: the handler may look at the list's geometry, which asks again.
  if (fCalculatingFrame || !HandleAllocated() || Width() <= 0 || Height() <= 0) return own;
  // The handler may narrow the proposed client area, and what it leaves out becomes the frame.
  // With a width of 100 and Left moved to 3 the left frame is 3 pixels.
  TNCCalcSizeParams params;
  params.WindowRect = TRect{0, 0, Width(), Height()};
  params.ProposedClient = TRect{own.Left, own.Top, Width() - own.Right, Height() - own.Bottom};
  fCalculatingFrame = true;
  try {
    const_cast<TComboListPart*>(this)->Perform(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
  } catch (...) {
    fCalculatingFrame = false;
    throw;
  }
  fCalculatingFrame = false;
  const TRect& c = params.ProposedClient;
  if (c.Left < 0 || c.Top < 0 || c.Right > Width() || c.Bottom > Height() || c.Right < c.Left || c.Bottom < c.Top)
    return own;
  return TSpacing{c.Left, c.Top, Width() - c.Right, Height() - c.Bottom};
}

void TComboListPart::DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  fCombo->DrawItem(ACanvas, AIndex, ARect, AState);
}

void TComboListPart::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (fCombo->DroppedDown()) {
    // The dropped list holds the mouse: a press outside it closes it without a choice, a
    // press on its scroll bar is the bar's.
    const TPoint origin = ClientOrigin();
    // The whole window in client coordinates, which is what AX and AY are in. With a frame of 2
    // pixels and a width of 100 it runs from -2 to 98.
    const TRect window{-origin.X, -origin.Y, Width() - origin.X, Height() - origin.Y};
    if (!window.Contains(AX, AY)) {
      fCombo->ShowDropDown(false, true, false);
      return;
    }
    if (!ClientRect().Contains(AX, AY)) {
      Perform((AShift & ssDouble) ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN, 0, PointToLParam(AX + origin.X, AY + origin.Y));
      return;
    }
  }
  TCustomListBox::MouseDown(AButton, AShift, AX, AY);
}

void TComboListPart::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TCustomListBox::MouseUp(AButton, AShift, AX, AY);
  // A click in the dropped list takes the item and closes the list.
  if (AButton == TMouseButton::mbLeft && fCombo->DroppedDown() && ItemAtPos(TPoint{AX, AY}, true) >= 0)
    fCombo->ShowDropDown(false, true, true);
  // Still open: the list keeps the mouse (the release gave it up).
  if (fCombo->DroppedDown()) Application().SetCapture(this);
}

// ---- the box

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(nx_graphics::clWindow);
  SetTabStop(true);
  // The list exists in each style and must be there before MakeParts, which gives it a parent.
  fList = new TComboListPart(this);
  MakeParts();
  SetBounds(0, 0, 145, 22);
}

void TCustomComboBox::BeforeDestruction() {
  // The parts are children (the list a child of the pop-up): the window layer frees them.
  TWinControl::BeforeDestruction();
  // Cleared so that the destructor does not free the parts a second time.
  fEdit = nullptr;
  fList = nullptr;
  fDropDown = nullptr;
}

// Frees the parts when BeforeDestruction has not run. The list goes before the pop-up, of which it
// may be a child.
TCustomComboBox::~TCustomComboBox() {
  if (fEdit) {
    fEdit->SetParent(nullptr);
    delete fEdit;
    fEdit = nullptr;
  }
  if (fList) {
    fList->SetParent(nullptr);
    delete fList;
    fList = nullptr;
  }
  if (fDropDown) {
    fDropDown->SetParent(nullptr);
    delete fDropDown;
    fDropDown = nullptr;
  }
}

// Brings the parts in line with fStyle and can be run again at each change of style: it creates,
// frees or moves what the new style needs.
void TCustomComboBox::MakeParts() {
  const bool editStyle = IsEditStyle(fStyle);
  if (editStyle && !fEdit) {
    fEdit = new TComboEditPart(this);
    fEdit->SetBorderStyle(fStyle == TComboBoxStyle::csSimple ? TEditBorderStyle::bsSingle : TEditBorderStyle::bsNone);
    fEdit->SetMaxLength(fMaxLength);
    fEdit->SetFont(Font());
    fEdit->SetEnabled(Enabled());
    if (fRightToLeft) fEdit->SetAlignment(taRightJustify);
    fEdit->SetParent(this);
    if (fEditReadOnly) fEdit->Perform(EM_SETREADONLY, 1);
    // A new edit starts with the text of the selected item, put there without a change notice.
    if (ItemIndex() >= 0) SetEditText(Item(ItemIndex()));
  } else if (!editStyle && fEdit) {
    // Asked before the edit is freed. fEdit is nil by the time SetFocus runs, so the focus goes to
    // the box itself.
    const bool hadFocus = fEdit->Focused();
    fEdit->SetParent(nullptr);
    delete fEdit;
    fEdit = nullptr;
    if (hadFocus && CanFocus()) SetFocus();
  }
  if (fEdit)
    fEdit->SetBorderStyle(fStyle == TComboBoxStyle::csSimple ? TEditBorderStyle::bsSingle : TEditBorderStyle::bsNone);
  if (fStyle == TComboBoxStyle::csSimple) {
    if (fDropDown && fDropDown->Visible()) fDropDown->HideWindow();
    // Without alNone the alignment left from a drop-down style would override the bounds
    // LayoutParts sets.
    fList->SetAlign(TAlign::alNone);
    fList->SetBorderStyle(TBorderStyle::bsSingle);
    fList->SetParent(this);
    fList->SetVisible(true);
  } else {
    if (!fDropDown) {
      fDropDown = new TNoActivatePopup(nullptr);
      fDropDown->SetColor(nx_graphics::clWindow);
      fDropDown->SetParent(this);
    }
    fList->SetBorderStyle(TBorderStyle::bsNone);
    fList->SetParent(fDropDown);
    fList->SetAlign(TAlign::alClient);
  }
}

void TCustomComboBox::LayoutParts() {
  if (fStyle == TComboBoxStyle::csSimple) {
    // A box 150 high gives 22 to the edit and 128 to the list; one lower than 22 leaves the list
    // no height.
    const int editHeight = std::min(Height(), kSimpleEditHeight);
    if (fEdit) fEdit->SetBounds(0, 0, Width(), editHeight);
    fList->SetBounds(0, editHeight, Width(), std::max(0, Height() - editHeight));
    return;
  }
  // The list is not placed here in the other styles: it fills the pop-up, whose size ShowDropDown
  // sets.
  if (fEdit) {
    const TRect r = EditRect();
    fEdit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

void TCustomComboBox::BoundsChanged(bool AResized) {
  TWinControl::BoundsChanged(AResized);
  if (AResized) LayoutParts();
}

TRect TCustomComboBox::ButtonRect() const {
  if (fStyle == TComboBoxStyle::csSimple) return TRect{};
  const TRect c = ClientRect();
  if (fRightToLeft) return TRect{c.Left + 1, c.Top + 1, c.Left + 1 + ComboButtonWidth, c.Bottom - 1};
  return TRect{c.Right - 1 - ComboButtonWidth, c.Top + 1, c.Right - 1, c.Bottom - 1};
}

TRect TCustomComboBox::EditRect() const {
  const TRect c = ClientRect();
  if (fStyle == TComboBoxStyle::csSimple) return TRect{0, 0, c.Right, std::min(c.Bottom, kSimpleEditHeight)};
  const int bottom = std::max(c.Top + 3, c.Bottom - 3);
  if (fRightToLeft) {
    const int left = ButtonRect().Right + 2;
    return TRect{left, c.Top + 3, std::max(left, c.Right - 3), bottom};
  }
  return TRect{c.Left + 3, c.Top + 3, std::max(c.Left + 3, ButtonRect().Left - 2), bottom};
}

void TCustomComboBox::SetBiDiRightToLeft(bool AValue) {
  if (fRightToLeft == AValue) return;
  fRightToLeft = AValue;
  if (fEdit) fEdit->SetAlignment(AValue ? taRightJustify : taLeftJustify);
  LayoutParts();
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle AValue) {
  if (fStyle == AValue) return;
  if (DroppedDown()) ShowDropDown(false, false, false);
  fStyle = AValue;
  MakeParts();
  LayoutParts();
  Invalidate();
}

void TCustomComboBox::SetItemHeight(int AValue) {
  fList->SetItemHeight(AValue);
  Invalidate();
}

void TCustomComboBox::SetMaxLength(int AValue) {
  fMaxLength = AValue < 0 ? 0 : AValue;
  if (fEdit) fEdit->SetMaxLength(fMaxLength);
}

// ---- items, selection and text

void TCustomComboBox::SetItems(const std::vector<String>& AItems) {
  fList->SetItems(AItems);
  if (fEdit) SetEditText(String());
  Invalidate();
}

void TCustomComboBox::DeleteItem(int AIndex) {
  fList->DeleteItem(AIndex);
  Invalidate();
}

// The double cast carries -1 through the unsigned parameter, and CB_SETCURSEL casts it back. Set
// this way, the selection brings no CBN_SELCHANGE and so no OnSelect.
void TCustomComboBox::SetItemIndex(int AValue) { Perform(CB_SETCURSEL, static_cast<WPARAM>(static_cast<NativeInt>(AValue))); }

String TCustomComboBox::Text() const {
  if (fEdit) return fEdit->Text();
  const int index = ItemIndex();
  return index >= 0 ? Item(index) : String();
}

void TCustomComboBox::SetText(const String& AValue) {
  if (fEdit) {
    SetEditText(AValue);
  } else {
    fList->SetItemIndex(IndexOf(AValue));
    Invalidate();
  }
}

int TCustomComboBox::SelStart() const { return fEdit ? fEdit->SelStart() : 0; }
int TCustomComboBox::SelLength() const { return fEdit ? fEdit->SelLength() : 0; }
void TCustomComboBox::SetSelStart(int AValue) {
  if (fEdit) fEdit->SetSelStart(AValue);
}
void TCustomComboBox::SetSelLength(int AValue) {
  if (fEdit) fEdit->SetSelLength(AValue);
}
String TCustomComboBox::SelText() const { return fEdit ? fEdit->SelText() : String(); }
void TCustomComboBox::SelectAll() {
  if (fEdit) fEdit->SelectAll();
}

// ---- focus

bool TCustomComboBox::HasFocus() const { return Focused() || (fEdit && fEdit->Focused()); }

bool TCustomComboBox::CanFocus() const { return TWinControl::CanFocus(); }

void TCustomComboBox::SetFocus() {
  if (fEdit && CanFocus()) {
    fEdit->SetFocus();
    return;
  }
  TWinControl::SetFocus();
}

void TCustomComboBox::DoEnter() {
  TWinControl::DoEnter();
  Invalidate();
}

void TCustomComboBox::DoExit() {
  if (DroppedDown()) ShowDropDown(false, true, false);
  TWinControl::DoExit();
  Invalidate();
}

// Enter and Esc are claimed just while the list is open, so otherwise they stay free for the form.
// Home, End and the page keys are claimed when there is no edit part, which would need them for
// its own caret.
bool TCustomComboBox::WantsKey(Word AKey) const {
  if (AKey == VK_UP || AKey == VK_DOWN || AKey == kVkF4) return true;
  if ((AKey == VK_RETURN || AKey == VK_ESCAPE) && DroppedDown()) return true;
  if (!fEdit && (AKey == VK_HOME || AKey == VK_END || AKey == VK_PRIOR || AKey == VK_NEXT)) return true;
  return false;
}

// ---- drop-down

bool TCustomComboBox::DroppedDown() const { return fDropDown && fDropDown->Visible(); }

void TCustomComboBox::ShowDropDown(bool AShow, bool AByUser, bool AAccept) {
  if (AShow) {
    if (fStyle == TComboBoxStyle::csSimple || DroppedDown() || !Showing()) return;
    // Sent before the rows are counted, so a handler of OnDropDown can still fill the list.
    Notify(CBN_DROPDOWN);
    const int rows = std::clamp(Count(), 1, fDropDownCount);
    const TControl* top = TopLevelOf(this);
    const TPoint corner = ClientToTop(TPoint{0, Height()});
    const TPoint at{top->Left() + corner.X, top->Top() + corner.Y};
    // The list is never larger than the screen it opens on; its rows scroll within.
    const TRect screen = Application().MonitorFromPoint(at).Bounds;
    // The wider of the wanted width and the box, held to the screen but not below the box: 3000
    // wanted by a box 145 wide on a screen of 1920 gives 1920.
    const int width = std::min(std::max(fDroppedListWidth, Width()), std::max(Width(), screen.Width()));
    // The product is formed in 64 bits, as a large item height times the rows could exceed an int.
    // The 2 pixels taken off here come back as the window's frame below.
    const int rowsHeight =
        nx_graphics::HeldWithin(static_cast<int64_t>(rows) * ItemHeight(), 0, std::max(0, screen.Height() - 2));
    fDropDown->SetBounds(at.X, at.Y, width, rowsHeight + 2);
    if (ItemIndex() >= 0) fList->MakeVisible(ItemIndex());
    fDropDown->ShowAt(at);
    // The rows show whole: a frame of the list's own (a style hook gives it one, known once
    // its window stands) comes on top of the window's.
    if (const int frame = rowsHeight - fList->ClientHeight(); frame > 0) {
      fDropDown->SetBounds(at.X, at.Y, width, rowsHeight + 2 + frame);
      if (ItemIndex() >= 0) fList->MakeVisible(ItemIndex());
    }
    // The list holds the mouse while it is open, so a press anywhere else closes it.
    Application().SetCapture(fList);
    Invalidate();
    return;
  }
  // Code run by the notice or by hiding the window may ask to close again; fClosing turns that
  // call away.
  if (!DroppedDown() || fClosing) return;
  fClosing = true;
  try {
    // Sent while the list still shows; a close by the program brings neither of the two.
    if (AByUser) Notify(AAccept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (Application().Capture() == fList) Application().ReleaseCapture();
    fDropDown->HideWindow();
  } catch (...) {
    fClosing = false;
    throw;
  }
  fClosing = false;
  // Comes after the window is hidden and fClosing is cleared, so a handler finds DroppedDown false
  // and may open the list again.
  Notify(CBN_CLOSEUP);
  Invalidate();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

// ---- notifications

void TCustomComboBox::Notify(Word ACode) { Perform(WM_COMMAND, MakeNotifyWParam(0, ACode)); }

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // A set OnSelect takes the place of OnChange for a new selection; OnChange comes when it is not
  // set.
  if (OnSelect) OnSelect(this);
  else Change();
}

// Selection by key or by typed prefix. The index is held to the list, and an unchanged one sends
// nothing: Up on item 0 asks for -1, gets 0 and ends here.
void TCustomComboBox::UserSelect(int AIndex) {
  if (Count() == 0) return;
  AIndex = std::clamp(AIndex, 0, Count() - 1);
  if (AIndex == ItemIndex()) return;
  fList->SetItemIndex(AIndex);
  Invalidate();
  Notify(CBN_SELCHANGE);
}

void TCustomComboBox::EditChanged() {
  // Only the user's changes: the texts the box puts there itself come without a notice.
  if (fEdit && fSettingEditText == 0) Notify(CBN_EDITCHANGE);
}

void TCustomComboBox::SetEditText(const String& AText) {
  if (!fEdit) return;
  // A count and not a flag, so that nested calls stay silent until the outermost is done.
  ++fSettingEditText;
  try {
    fEdit->SetText(AText);
  } catch (...) {
    --fSettingEditText;
    throw;
  }
  --fSettingEditText;
}

// ---- keys and mouse

void TCustomComboBox::KeyDown(Word& AKey, TShiftState AShift) { TWinControl::KeyDown(AKey, AShift); }

// A key set to zero counts as used. Where the method returns without that, the key goes on to the
// edit part or back to the caller.
void TCustomComboBox::ComboKeyDown(Word& AKey, TShiftState AShift) {
  if (AKey == 0) return;
  const bool alt = (AShift & ssAlt) != 0;
  if (AKey == kVkF4 || (alt && (AKey == VK_UP || AKey == VK_DOWN))) {
    if (DroppedDown()) ShowDropDown(false, true, true);
    else Perform(CB_SHOWDROPDOWN, 1);
    AKey = 0;
    return;
  }
  if (DroppedDown() && (AKey == VK_RETURN || AKey == VK_ESCAPE)) {
    // Both keys close the list; they differ in the notice sent, CBN_SELENDOK for Enter and
    // CBN_SELENDCANCEL for Esc.
    ShowDropDown(false, true, AKey == VK_RETURN);
    AKey = 0;
    return;
  }
  const int index = ItemIndex();
  // The step is one row less than the list shows, but at least one: 30 items with eight rows move
  // by 7, from item 3 to item 10.
  const int page = std::max(1, std::min(fDropDownCount, Count()) - 1);
  switch (AKey) {
    case VK_UP: UserSelect(index < 0 ? 0 : index - 1); break;
    case VK_DOWN: UserSelect(index + 1); break;
    case VK_HOME:
      if (fEdit) return;
      UserSelect(0);
      break;
    case VK_END:
      if (fEdit) return;
      UserSelect(Count() - 1);
      break;
    case VK_PRIOR:
      if (fEdit && !DroppedDown()) return;
      UserSelect(std::max(0, index - page));
      break;
    case VK_NEXT:
      if (fEdit && !DroppedDown()) return;
      UserSelect(std::max(0, index) + page);
      break;
    default: return;
  }
  AKey = 0;
}

void TCustomComboBox::KeyPress(WideChar& AKey) {
  TWinControl::KeyPress(AKey);
  if (AKey != 0) AutoCompleteKey(AKey);
}

void TCustomComboBox::AutoCompleteKey(WideChar& AKey) {
  if (!fAutoComplete) return;
  if (!fEdit) {
    const UInt64 now = Application().Now();
    // The typed prefix grows while the keys follow each other quickly. With a delay of 500, b at
    // 1000 and e at 1300 look for "be"; an e at 1500 instead starts anew with "e".
    if (!fHasSearched || now - fSearchTime >= fAutoCompleteDelay) fSearchText.clear();
    fSearchTime = now;
    fHasSearched = true;
    // Removes one whole character: the low half of a surrogate pair first, then the unit before
    // it.
    if (AKey == VK_BACK) {
      while (!fSearchText.empty() && fSearchText.back() >= 0xDC00 && fSearchText.back() <= 0xDFFF) fSearchText.pop_back();
      if (!fSearchText.empty()) fSearchText.pop_back();
      AKey = 0;
      return;
    }
    if (AKey < 32) return;
    fSearchText += AKey;
    // The first half of a pair waits for the second.
    if (AKey >= 0xD800 && AKey <= 0xDBFF) {
      AKey = 0;
      return;
    }
    // -1 lets the search begin at item 0. LParam holds the address of a String, not of plain
    // characters.
    const LRESULT found = Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fSearchText));
    if (found >= 0) UserSelect(static_cast<int>(found));
    AKey = 0;
    return;
  }
  // What is turned away here goes on to the edit untouched. Backspace is among it, so it deletes
  // the proposed rest and no new proposal is made.
  if (fStyle != TComboBoxStyle::csDropDown || AKey < 32 || IsSurrogateUnit(AKey)) return;
  // The platform completes only while the caret stands at the end of the text.
  const String text = fEdit->Text();
  // The rest proposed by the last completion is selected up to the end and therefore does not
  // stand in the way.
  const int selEnd = fEdit->SelStart() + fEdit->SelLength();
  if (selEnd != static_cast<int>(text.size())) return;
  // The selected rest is left out and the new key added: after "B" was completed to "Berlin",
  // typing e gives "Be" and proposes "rlin".
  const String typed = text.substr(0, static_cast<size_t>(fEdit->SelStart())) + String(1, AKey);
  String search = typed;
  const LRESULT found = Perform(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&search));
  if (found < 0) return;
  const String& item = Item(static_cast<int>(found));
  // Keeps the letters as typed and takes just the rest from the item. SetEditText is silent, which
  // is why the notice is sent by hand below.
  SetEditText(typed + item.substr(typed.size()));
  fEdit->SetSel(static_cast<int>(typed.size()), -1);
  fList->SetItemIndex(static_cast<int>(found));
  // The character is already in the text; left as it is, the edit would insert it again.
  AKey = 0;
  Notify(CBN_EDITCHANGE);
}

void TCustomComboBox::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft) {
    if (CanFocus() && !HasFocus()) SetFocus();
    if (fStyle != TComboBoxStyle::csSimple && (!fEdit || ButtonRect().Contains(AX, AY))) {
      if (DroppedDown()) ShowDropDown(false, true, false);
      else Perform(CB_SHOWDROPDOWN, 1);
    }
  }
  TWinControl::MouseDown(AButton, AShift, AX, AY);
}

// ---- painting

void TCustomComboBox::DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  if (OnDrawItem && IsOwnerDrawStyle(fStyle)) {
    OnDrawItem(this, AIndex, ARect, AState);
    return;
  }
  // Paint passes -1 when nothing is selected, which gives an empty text.
  const String text = AIndex >= 0 && AIndex < Count() ? Item(AIndex) : String();
  if (!fRightToLeft || text.empty()) {
    DrawDefaultItem(ACanvas, ARect, text);
    return;
  }
  // Right-aligned, as far in from the right edge as the default is from the left.
  ACanvas.FillRect(ARect);
  const int top = ARect.Top + std::max(0, (ARect.Height() - ACanvas.TextHeight(u"Ag")) / 2);
  const int left = ARect.Right - kComboRightTextIndent - ACanvas.TextWidth(text);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.TextRect(ARect, left, top, text);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
}

void TCustomComboBox::Paint(TCanvas& ACanvas) {
  const TRect client = ClientRect();
  const bool enabled = Enabled();
  ACanvas.Brush.Color = enabled ? Color() : nx_graphics::clBtnFace;
  ACanvas.FillRect(client);
  if (fStyle == TComboBoxStyle::csSimple) return;
  ACanvas.Brush.Color = nx_graphics::clBtnShadow;
  ACanvas.FrameRect(client);
  // The selected item in the list styles.
  if (!fEdit) {
    TRect r = EditRect();
    r.Left -= 1;
    r.Top -= 1;
    r.Bottom += 1;
    TOwnerDrawState state = odComboBoxEdit;
    if (!enabled) state |= odDisabled;
    // The box shows the selection colours just while it has the focus and the list is closed; an
    // open list shows its own selected row.
    if (HasFocus() && !DroppedDown()) state |= odSelected | odFocused;
    ACanvas.Font = Font();
    fList->SetDefaultItemColors(ACanvas, state);
    if (!(state & odSelected)) ACanvas.Brush.Color = enabled ? Color() : nx_graphics::clBtnFace;
    // Keeps a long text or an owner's drawing out of the button.
    ACanvas.SaveClip();
    ACanvas.IntersectClipRect(r);
    DrawItem(ACanvas, ItemIndex(), r, state);
    ACanvas.RestoreClip();
    if (state & odFocused) ACanvas.DrawFocusRect(r);
  }
  // The button with its arrow.
  const TRect b = ButtonRect();
  ACanvas.Brush.Color = nx_graphics::clBtnFace;
  ACanvas.FillRect(b);
  ACanvas.Pen.Color = nx_graphics::clBtnShadow;
  const int edge = fRightToLeft ? b.Right - 1 : b.Left;
  ACanvas.MoveTo(edge, b.Top);
  ACanvas.LineTo(edge, b.Bottom);
  const int cx = (b.Left + b.Right) / 2;
  const int cy = (b.Top + b.Bottom) / 2;
  const TColor arrow = enabled ? nx_graphics::clWindowText : nx_graphics::clGrayText;
  ACanvas.Pen.Color = arrow;
  ACanvas.Brush.Color = arrow;
  ACanvas.Polygon({TPoint{cx - 4, cy - 2}, TPoint{cx + 4, cy - 2}, TPoint{cx, cy + 2}});
}

// ---- messages

void TCustomComboBox::ComboWndProc(TMessage& AMessage, TWinControl* APart) {
  if (APart == fEdit && fEdit) {
    fEdit->DefaultPartProc(AMessage);
    return;
  }
  if (APart == fList) {
    // The list's selection changed by the user: the box's.
    if (AMessage.Msg == WM_COMMAND && AMessage.WParamHi() == LBN_SELCHANGE) {
      Invalidate();
      Notify(CBN_SELCHANGE);
      return;
    }
    // The list cannot take the focus, so a press on it in a csSimple box gives the focus to the
    // box.
    if (AMessage.Msg == WM_LBUTTONDOWN && CanFocus() && !HasFocus()) SetFocus();
    // The plain bar takes the second press of a double press as one more press.
    if (AMessage.Msg == WM_NCLBUTTONDBLCLK) AMessage.Msg = WM_NCLBUTTONDOWN;
    fList->DefaultPartProc(AMessage);
  }
}

void TCustomComboBox::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_COMMAND:
      switch (AMessage.WParamHi()) {
        // Selections made by the user arrive here, those set through CB_SETCURSEL do not. The text
        // is brought up to date before the events, so handlers read the new one.
        case CBN_SELCHANGE:
          if (fEdit) {
            SetEditText(ItemIndex() >= 0 ? Item(ItemIndex()) : String());
            fEdit->SelectAll();
          }
          Invalidate();
          Click();
          Select();
          return;
        case CBN_EDITCHANGE: Change(); return;
        case CBN_DROPDOWN: DropDown(); return;
        case CBN_CLOSEUP: CloseUp(); return;
        case CBN_SELENDOK:
        case CBN_SELENDCANCEL: return;
        default: break;
      }
      break;
    case CB_GETCURSEL: AMessage.Result = ItemIndex(); return;
    case CB_SETCURSEL: {
      int index = static_cast<int>(static_cast<NativeInt>(AMessage.WParam));
      if (index < -1 || index >= Count()) index = -1;
      fList->SetItemIndex(index);
      if (fEdit) SetEditText(index >= 0 ? Item(index) : String());
      Invalidate();
      AMessage.Result = index < 0 ? CB_ERR : index;
      return;
    }
    case CB_FINDSTRING: {
      const auto* search = reinterpret_cast<const String*>(AMessage.LParam);
      AMessage.Result = CB_ERR;
      if (!search || Count() == 0) return;
      const int start = static_cast<int>(static_cast<NativeInt>(AMessage.WParam));
      for (int n = 0; n < Count(); ++n) {
        // Starts behind the given item and wraps round, coming to that item last: with 5 items and
        // a start of 3 the order is 4, 0, 1, 2, 3.
        const int i = (start + 1 + n + Count()) % Count();
        if (StartsWithNoCase(Item(i), *search)) {
          AMessage.Result = i;
          return;
        }
      }
      return;
    }
    case CB_SHOWDROPDOWN:
      ShowDropDown(AMessage.WParam != 0, false, false);
      AMessage.Result = 1;
      return;
    case CB_GETDROPPEDSTATE: AMessage.Result = DroppedDown() ? 1 : 0; return;
    case CB_SETDROPPEDWIDTH:
      fDroppedListWidth = static_cast<int>(AMessage.WParam);
      AMessage.Result = std::max(fDroppedListWidth, Width());
      return;
    case CB_GETDROPPEDWIDTH: AMessage.Result = std::max(fDroppedListWidth, Width()); return;
    case CB_GETEDITSEL:
      // The start fills the low 16 bits and the end the high 16: a start of 2 with 3 selected
      // gives 5 * 65536 + 2 = 327682.
      AMessage.Result = fEdit ? static_cast<LRESULT>(static_cast<uint32_t>(fEdit->SelStart()) |
                                                     (static_cast<uint32_t>(fEdit->SelStart() + fEdit->SelLength()) << 16))
                              : 0;
      return;
    case CB_SETEDITSEL:
      if (fEdit) {
        // The signed cast lets -1 arrive as -1 and not as 65535.
        const int start = static_cast<int16_t>(AMessage.LParamLo());
        const int end = static_cast<int16_t>(AMessage.LParamHi());
        fEdit->SetSel(start, end);
      }
      AMessage.Result = fEdit ? 1 : CB_ERR;
      return;
    case CB_RESETCONTENT: SetItems({}); return;
    case EM_SETREADONLY:
      // Remembered without an edit part too; MakeParts applies it to the next one.
      fEditReadOnly = AMessage.WParam != 0;
      if (fEdit) fEdit->Perform(EM_SETREADONLY, AMessage.WParam);
      AMessage.Result = 1;
      return;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<TDrawItemStruct*>(AMessage.LParam);
      if (item && item->Canvas) DrawItem(*item->Canvas, item->ItemID, item->RcItem, item->ItemState);
      AMessage.Result = 1;
      return;
    }
    case WM_SETFOCUS:
      TWinControl::WndProc(AMessage);
      // As the platform's box: the keyboard goes to the edit part.
      if (fEdit && fEdit->CanFocus() && Application().FocusedControl() == this) fEdit->SetFocus();
      return;
    // The box's keys: KeyDown (OnKeyDown) first, then what the box does with the key.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      TWinControl::WndProc(AMessage);
      Word key = static_cast<TWMKey&>(AMessage).CharCode();
      ComboKeyDown(key, Application().ShiftState());
      static_cast<TWMKey&>(AMessage).SetCharCode(key);
      return;
    }
    // The box takes its presses itself: OnClick comes with a new selection (CBN_SELCHANGE),
    // not with a release of the mouse.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      // Must come before MouseDown, which may open the list. The list then takes the mouse for
      // itself, and capturing afterwards would take it away again.
      Application().SetCapture(this);
      MouseDown(TMouseButton::mbLeft, MouseKeysToShiftState(AMessage.WParam), m.XPos(), m.YPos());
      return;
    }
    case WM_LBUTTONUP: {
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      // When the press opened the list, the list holds the mouse by now and keeps it.
      if (Application().Capture() == this) Application().ReleaseCapture();
      MouseUp(TMouseButton::mbLeft, MouseKeysToShiftState(AMessage.WParam), m.XPos(), m.YPos());
      return;
    }
    case CM_EXIT:
      // The focus went on into the box's own edit part.
      if (fEdit && Application().FocusedControl() == fEdit) return;
      break;
    case CM_ENABLEDCHANGED:
      if (fEdit) fEdit->SetEnabled(Enabled());
      fList->SetEnabled(Enabled());
      Invalidate();
      break;
    default: break;
  }
  TWinControl::WndProc(AMessage);
}

}  // namespace nx_widgets
