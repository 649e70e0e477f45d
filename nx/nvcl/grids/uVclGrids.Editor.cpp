// The in-place editor of the grid base: when it shows, what it loads, where its text goes,
// its keys, and the list editor with its ellipsis button and pick list.
#include "nx/nvcl/grids/uVclGrids.h"

#include "platform/text/Collation.h"
#include "platform/graphics/FrameControls.h"
#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/kernel/PopupWindow.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {
// Both the list's item height and DropDownHeight use this value, so the popup fits whole rows: 5
// rows need 5 * 11 + 4 = 59 pixels.
constexpr int kPickItemHeight = 11;

// The editor's popup that holds the pick list: freed with the editor.
class TGridPickListPopup : public TNoActivatePopup {
 public:
  using TNoActivatePopup::TNoActivatePopup;
};
}  // namespace

// ---- grid side

bool TNVclCustomGrid::EditorCanShow() {
  // Row selection rules the editor out even with goEditing set. fEditorMode is only the wish to
  // edit; the other conditions decide whether it can be met now.
  if (!HasOption(goEditing) || HasOption(goRowSelect) || !fEditorMode || fDesigning || !HandleAllocated()) return false;
  // Without goAlwaysShowEditor the editor shows only while the grid has the active focus.
  return HasOption(goAlwaysShowEditor) || HasActiveFocus();
}

// The grid is passed as owner only; SyncInplaceEditor sets the grid link and the parent
// afterwards.
TNVclInplaceEdit* TNVclCustomGrid::NewInplaceEditor() { return new TNVclInplaceEditList(this); }

void TNVclCustomGrid::SetEditorMode(bool AValue) {
  if (AValue) {
    ShowInplaceEditor();
    // Loading a cell selects all its text; here the caret goes to the end instead, so that typing
    // adds to the text rather than replacing it.
    if (fInplaceEdit) fInplaceEdit->Deselect();
  } else {
    HideInplaceEditor();
  }
}

void TNVclCustomGrid::ShowInplaceEditor() {
  // Set before the sync, because EditorCanShow tests it. It stays set when the editor cannot show
  // yet, so a later sync can still bring the editor up.
  fEditorMode = true;
  SyncInplaceEditor();
}

void TNVclCustomGrid::HideInplaceEditor() {
  // Cleared first: the commit below calls into the grid, and a SyncInplaceEditor made from there
  // then returns without showing the editor again.
  fEditorMode = false;
  RemoveInplaceEditor();
}

// Binds the editor to the current cell. fInplaceCol and fInplaceRow remember the cell the text
// belongs to, which CommitEditText needs once fCurrent has moved on.
void TNVclCustomGrid::LoadInplaceEditor() {
  fInplaceCol = fCurrent.X;
  fInplaceRow = fCurrent.Y;
  fInplaceEdit->LoadFromGrid();
  // A limit of -1 marks the cell as one whose text cannot be changed.
  fCanEditModify = fInplaceEdit->EditLimit() != -1;
  fInplaceEdit->SetColor(Color());
  fInplaceEdit->SetFont(Font());
  fInplaceEdit->SelectAll();
}

// Brings the editor into line with the current cell: creates it on first use, reloads it when the
// cell has changed, then places it. If the editor holds cell (2, 3) and fCurrent is (2, 4), the
// text is stored to (2, 3), the editor hides, and (2, 4) is loaded. If the cell is the same, the
// text is left alone and only the position is updated.
void TNVclCustomGrid::SyncInplaceEditor() {
  if (!EditorCanShow()) return;
  if (!fInplaceEdit) {
    fInplaceEdit = NewInplaceEditor();
    fInplaceEdit->SetGrid(this);
    fInplaceEdit->SetParent(this);
    LoadInplaceEditor();
  } else if (fInplaceCol != fCurrent.X || fInplaceRow != fCurrent.Y) {
    RemoveInplaceEditor();
    LoadInplaceEditor();
  }
  // Asked again because the store and the load above call into the grid, which can change the
  // state. An empty cell rectangle makes Move hide the editor.
  if (EditorCanShow()) fInplaceEdit->Move(CellRect(fCurrent.X, fCurrent.Y));
}

void TNVclCustomGrid::RemoveInplaceEditor() {
  if (!fInplaceEdit) return;
  // The destructor does the hiding, so the editor lets go of its cell and disappears even when
  // CommitEditText throws. The cell is reset to -1 before HideEditor, so a commit set off by the
  // focus change stores nothing.
  struct THideAlways {
    TNVclCustomGrid& Grid;
    ~THideAlways() {
      Grid.fInplaceCol = -1;
      Grid.fInplaceRow = -1;
      Grid.fInplaceEdit->HideEditor();
    }
  } hide{*this};
  CommitEditText();
}

// Writes to the cell the editor was loaded from, not to the current one. With either index at -1
// no cell is bound and the text is not stored.
void TNVclCustomGrid::CommitEditText() {
  if (fInplaceEdit && fInplaceCol != -1 && fInplaceRow != -1)
    StoreEditText(fInplaceCol, fInplaceRow, fInplaceEdit->Text());
}

// Drops the text without storing it: with the cell at -1 the sync skips the commit and loads the
// current cell afresh. Use HideInplaceEditor or RemoveInplaceEditor where the text must be kept.
void TNVclCustomGrid::ResetInplaceEditor() {
  fInplaceCol = -1;
  fInplaceRow = -1;
  SyncInplaceEditor();
}

// The character is posted to the editor's window, so it goes through the editor's own key
// handling. If this call has just loaded the cell, all its text is selected and the character
// replaces it.
void TNVclCustomGrid::ShowEditorWithChar(WideChar AChar) {
  ShowInplaceEditor();
  if (fInplaceEdit && fInplaceEdit->EditorVisible())
    Application().PostMessage(fInplaceEdit->Handle(), WM_CHAR, static_cast<WPARAM>(AChar));
}

// ---- the editor

TNVclInplaceEdit::TNVclInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetTabStop(false);
  SetBorderStyle(TEditBorderStyle::bsNone);
  // Hidden until InternalMove gives it a cell rectangle.
  SetVisible(false);
}

bool TNVclInplaceEdit::EditCanModify() { return fGrid ? fGrid->EditorCanModify() : true; }

void TNVclInplaceEdit::LoadFromGrid() {
  if (!fGrid) return;
  // Keeps Change from committing while the text is replaced; otherwise the empty text set below
  // would be written to the grid.
  fLoading = true;
  try {
    // The old cell's text is cleared before the mask changes, so that it is not held against the
    // new cell's mask.
    SetText(String());
    SetEditMask(fGrid->FetchEditMask(fGrid->Col(), fGrid->Row()));
    SetText(fGrid->FetchEditText(fGrid->Col(), fGrid->Row()));
    fEditLimit = fGrid->FetchEditLimit();
    // Both 0 and -1 give a maximum length of 0; the -1 case is told apart through EditLimit in
    // LoadInplaceEditor.
    SetMaxLength(fEditLimit > 0 ? fEditLimit : 0);
    SetModified(false);
  } catch (...) {
    // Left set, the flag would stop all later typing from reaching the cell.
    fLoading = false;
    throw;
  }
  fLoading = false;
}

void TNVclInplaceEdit::Change() {
  TCustomMaskEdit::Change();
  // The cell follows every keystroke.
  if (!fLoading && fGrid) fGrid->CommitEditText();
}

// An empty selection at the end of the text, which puts the caret there.
void TNVclInplaceEdit::Deselect() { SetSel(static_cast<int>(Text().size()), static_cast<int>(Text().size())); }

// Also repaints the grid under the editor, which has to be drawn once the editor moves or hides.
// BoundsRect is in the parent's coordinates, hence the test that the grid is the parent.
void TNVclInplaceEdit::InvalidateEditor() {
  Invalidate();
  if (fGrid && Parent() == fGrid) fGrid->InvalidateRect(BoundsRect());
}

void TNVclInplaceEdit::HideEditor() {
  // A second call does nothing, so neither the focus nor the grid's painting is disturbed.
  if (!Visible()) return;
  InvalidateEditor();
  // The focus goes to the grid before the window hides, so that it never passes to another
  // control (which would be the grid's exit).
  if (Focused() && fGrid && fGrid->CanFocus()) fGrid->SetFocus();
  SetVisible(false);
}

bool TNVclInplaceEdit::PosEqual(const TRect& ARect) const { return BoundsRect() == ARect; }

bool TNVclInplaceEdit::EditorVisible() const { return Visible(); }

// Repaints the new place every time, while UpdateLoc does so only if the editor was hidden.
void TNVclInplaceEdit::Move(const TRect& ALoc) { InternalMove(ALoc, true); }

void TNVclInplaceEdit::UpdateLoc(const TRect& ALoc) { InternalMove(ALoc, false); }

// Places and shows the editor, or hides it for an empty rectangle, such as that of a cell out of
// view.
void TNVclInplaceEdit::InternalMove(const TRect& ALoc, bool ARedraw) {
  if (ALoc.IsEmpty()) {
    HideEditor();
    return;
  }
  HandleNeeded();
  // Read before SetVisible, since afterwards a newly shown editor could not be told from one that
  // was already there.
  ARedraw = ARedraw || !Visible();
  // Invalidates the old place; the call after SetBounds covers the new one.
  InvalidateEditor();
  SetBounds(ALoc.Left, ALoc.Top, ALoc.Width(), ALoc.Height());
  SetVisible(true);
  // The text rectangle is worked out from Width and Height, so it must follow SetBounds.
  ApplyTextRect();
  if (ARedraw) InvalidateEditor();
  // The editor takes the focus only from the grid itself, so moving it does not pull the focus
  // away from another control.
  if (fGrid && fGrid->Focused()) SetFocus();
}

void TNVclInplaceEdit::FocusEditor() {
  if (Visible() && CanFocus()) SetFocus();
}

// Insets the left, top and right by 2 pixels: an editor of 64 by 20 gets {2, 2, 62, 20}.
void TNVclInplaceEdit::ApplyTextRect() { fTextRect = TRect{2, 2, Width() - 2, Height()}; }

// Tab and Enter are claimed only if the grid's options call for them; without a grid, neither is.
bool TNVclInplaceEdit::WantsKey(Word AKey) const {
  if (AKey == VK_TAB) return fGrid && fGrid->HasOption(goTabs);
  if (AKey == VK_RETURN) return fGrid && fGrid->HasOption(goEditing);
  return TCustomMaskEdit::WantsKey(AKey);
}

// The key counts as used whatever the grid did with it; the zero stops KeyDown before OnKeyDown
// and the base class.
void TNVclInplaceEdit::SendToGrid(Word& AKey, TShiftState AShift) {
  if (fGrid) fGrid->KeyDown(AKey, AShift);
  AKey = 0;
}

// True when a further move to the left would leave the text: the caret is at 0 with nothing or the
// whole text selected. A partial selection gives false, so the key first acts inside the editor.
bool TNVclInplaceEdit::CaretAtLeft() const {
  const int length = static_cast<int>(Text().size());
  return CaretIndex() == 0 && SelStart() == 0 && (SelLength() == 0 || SelLength() == length);
}

// The mirror of CaretAtLeft. In "abc" with "bc" selected, SelStart is 1 and SelLength is 2, so the
// result is false and the key stays in the editor.
bool TNVclInplaceEdit::CaretAtRight() const {
  const int length = static_cast<int>(Text().size());
  return CaretIndex() == length && (SelStart() == 0 || SelLength() == 0) && SelStart() + SelLength() == length;
}

// Sorts keys between grid and editor. Keys that move between cells go through SendToGrid and end
// here as 0; the rest pass the grid's OnKeyDown, which may also zero them, and then reach the base
// class.
void TNVclInplaceEdit::KeyDown(Word& AKey, TShiftState AShift) {
  const bool alwaysShow = fGrid && fGrid->HasOption(goAlwaysShowEditor);
  const bool shiftKeys = AShift & (ssShift | ssCtrl | ssAlt);
  switch (AKey) {
    case VK_TAB:
      if (!(AShift & ssAlt)) SendToGrid(AKey, AShift);
      break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: SendToGrid(AKey, AShift); break;
    // Plain Insert is the grid's. Shift+Insert pastes, so it is dropped where the text cannot
    // change; Ctrl+Insert passes on.
    case VK_INSERT:
      if (!shiftKeys)
        SendToGrid(AKey, AShift);
      else if (AShift == ssShift && !EditCanModify())
        AKey = 0;
      break;
    case VK_LEFT:
    case VK_HOME:
      // With goAlwaysShowEditor the arrows must also be able to leave the cell: they do so with
      // Ctrl, or once the caret is at the edge. Otherwise they move the caret.
      if (alwaysShow && ((AShift & ssCtrl) || CaretAtLeft())) SendToGrid(AKey, AShift);
      break;
    case VK_RIGHT:
    case VK_END:
      if (alwaysShow && ((AShift & ssCtrl) || CaretAtRight())) SendToGrid(AKey, AShift);
      break;
    case VK_DELETE:
      if (AShift & ssCtrl)
        SendToGrid(AKey, AShift);
      else if (!EditCanModify())
        AKey = 0;
      break;
    case VK_F2:
      // The handler comes first and can take F2 by changing the key; only if it is still F2 does
      // the caret go to the end. The base class does not get this key.
      if (fGrid && fGrid->OnKeyDown) fGrid->OnKeyDown(fGrid, AKey, AShift);
      if (AKey == VK_F2) {
        Deselect();
        AKey = 0;
      }
      return;
    default: break;
  }
  if (AKey == 0) return;
  if (fGrid && fGrid->OnKeyDown) fGrid->OnKeyDown(fGrid, AKey, AShift);
  if (AKey != 0) TCustomMaskEdit::KeyDown(AKey, AShift);
}

void TNVclInplaceEdit::KeyPress(WideChar& AKey) {
  // The grid may replace or clear the character, so the checks below work on what it leaves.
  if (fGrid) fGrid->KeyPress(AKey);
  // Control characters, below 32, skip this test; Backspace and the clipboard keys are handled in
  // the switch.
  if (AKey >= 32 && fGrid && !fGrid->EditorAcceptsKey(AKey)) {
    AKey = 0;
    MessageBeep(0);
  }
  switch (AKey) {
    // Enter toggles the selection and is not typed. With "abc" fully selected the caret goes to
    // the end; pressed again there, SelStart is 3 and the whole text is selected.
    case u'\r': {
      const int length = static_cast<int>(Text().size());
      if (SelStart() != 0)
        SelectAll();
      else if (SelStart() + SelLength() == length)
        Deselect();
      else
        SelectAll();
      AKey = 0;
      break;
    }
    case u'\t':
    case 27: AKey = 0; break;
    // Backspace, Ctrl+V and Ctrl+X change the text, so they need a modifiable cell. Ctrl+C, which
    // is 3, falls to the default case and passes.
    case 8:
    case 22:
    case 24:
      if (!EditCanModify()) AKey = 0;
      break;
    default:
      if (AKey >= 32 && !EditCanModify()) AKey = 0;
      break;
  }
  if (AKey != 0) TCustomMaskEdit::KeyPress(AKey);
}

void TNVclInplaceEdit::KeyUp(Word& AKey, TShiftState AShift) {
  if (fGrid && fGrid->OnKeyUp) fGrid->OnKeyUp(fGrid, AKey, AShift);
}

void TNVclInplaceEdit::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TCustomMaskEdit::MouseDown(AButton, AShift, AX, AY);
}

void TNVclInplaceEdit::DoExit() {
  TCustomMaskEdit::DoExit();
  // Focus going back to the grid is not an exit from it; focus going anywhere else is, and the
  // grid is told.
  if (fGrid && Application().FocusedControl() != fGrid) fGrid->DoExit();
}

void TNVclInplaceEdit::DblClick() {
  if (fGrid) fGrid->DblClick();
}

// Handles what must be settled before the edit control sees the message.
void TNVclInplaceEdit::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_LBUTTONDOWN:
      // A press soon after a press on the grid is the second press of a double-click.
      if (fGrid && fGrid->fLastClickTime != 0 &&
          Application().Now() + 1 - fGrid->fLastClickTime <= Application().DoubleClickTime()) {
        // Cleared so that one press on the grid pairs with one press here; a third press is an
        // ordinary one again.
        fGrid->fLastClickTime = 0;
        AMessage.Msg = WM_LBUTTONDBLCLK;
      }
      break;
    case WM_MOUSEWHEEL:
      if (fGrid) {
        // The wheel scrolls the grid and does not reach the editor.
        fGrid->PerformMessage(AMessage);
        return;
      }
      break;
    // These messages can arrive without a key, so the checks in KeyDown and KeyPress do not cover
    // them.
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      if (!EditCanModify()) return;
      break;
    default: break;
  }
  // Placed after the switch so that a press turned into a double-click above is tested too. The
  // signed casts keep negative coordinates negative.
  if (AMessage.Msg == WM_LBUTTONDBLCLK &&
      IgnoresDoubleClickAt(static_cast<int16_t>(AMessage.LParamLo()), static_cast<int16_t>(AMessage.LParamHi())))
    return;
  TCustomMaskEdit::WndProc(AMessage);
}

// ---- the pick list

TPopupListbox::TPopupListbox(TComponent* AOwner) : TCustomListBox(AOwner) {
  SetTabStop(false);
  SetBorderStyle(TBorderStyle::bsSingle);
}

// Selects the first item that starts with the characters typed in quick succession, ignoring case.
// Typing "a" then "b" looks for "ab"; after a pause longer than ResetMs the "b" starts a new
// search. Returns true when it has used the key.
bool TListTypeAhead::KeyPress(nx_widgets::TCustomListBox& AList, WideChar& AKey) {
  // Backspace and Escape start the search over but are left for the list to handle.
  if (AKey == 8 || AKey == 27) {
    fText.clear();
    return false;
  }
  if (AKey < 32) return false;
  const UInt64 now = Application().Now();
  if (now - fTickCount > ResetMs) fText.clear();
  fTickCount = now;
  // At MaxLength further characters are swallowed, though they still renew the time of the last
  // key.
  if (fText.size() < MaxLength) fText += AKey;
  const String lowered = AnsiLowerCase(fText);
  for (int i = 0; i < AList.Count(); ++i)
    if (AnsiLowerCase(AList.Item(i)).rfind(lowered, 0) == 0) {
      AList.SetItemIndex(i);
      break;
    }
  // The key is used up even if nothing matched, in which case the selection stays where it was.
  AKey = 0;
  return true;
}

void TPopupListbox::KeyPress(WideChar& AKey) {
  if (!fSearch.KeyPress(*this, AKey)) TCustomListBox::KeyPress(AKey);
}

void TPopupListbox::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TCustomListBox::MouseUp(AButton, AShift, AX, AY);
  if (OnListMouseUp) OnListMouseUp(AButton, AShift, AX, AY);
}

TNVclInplaceEditList::TNVclInplaceEditList(TComponent* AOwner) : TNVclInplaceEdit(AOwner) {}

TNVclInplaceEditList::~TNVclInplaceEditList() { FreePickList(); }

// The window handle may still exist here, so the input method can be told to forget it. The
// destructor's later FreePickList finds nothing left to free.
void TNVclInplaceEditList::BeforeDestruction() {
  if (HandleAllocated()) TInputMethod::Current().ForgetWindow(Handle());
  FreePickList();
  TNVclInplaceEdit::BeforeDestruction();
}

// The fields are cleared before the popup is freed, so code that runs during the teardown finds no
// list. The popup owns the list box, which goes with it.
void TNVclInplaceEditList::FreePickList() {
  nx_widgets::TNoActivatePopup* popup = fPopup;
  fPopup = nullptr;
  fPickList = nullptr;
  fActiveList = nullptr;
  if (!popup) return;
  popup->SetParent(nullptr);
  TObject::Free(popup);
}

// Created on first use. The popup has no owner, so FreePickList must free it.
TPopupListbox* TNVclInplaceEditList::PickList() {
  if (!fPickList) {
    fPopup = new TGridPickListPopup(nullptr);
    fPopup->SetParent(this);
    fPickList = new TPopupListbox(fPopup);
    fPickList->SetParent(fPopup);
    fPickList->SetAlign(TAlign::alClient);
    fPickList->SetItemHeight(kPickItemHeight);
    fPickList->OnListMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) { ListMouseUp(b, s, x, y); };
  }
  return fPickList;
}

void TNVclInplaceEditList::LoadFromGrid() {
  // Only the esPickList style sets an active list; for the others a null here keeps DropDown from
  // doing anything.
  fActiveList = nullptr;
  // Each cell may have its own items, so they are fetched again when next needed.
  fPickListLoaded = false;
  fButtonWidth = ScrollBarSize();
  fEditStyle = fGrid ? fGrid->FetchEditStyle(fGrid->Col(), fGrid->Row()) : TEditStyle::esSimple;
  if (fEditStyle == TEditStyle::esPickList) fActiveList = PickList();
  TNVclInplaceEdit::LoadFromGrid();
}

// The button sits on the right, or on the left in right-to-left layout. With a width of 100 and a
// button of 17 it spans 83 to 100, or 0 to 17.
TRect TNVclInplaceEditList::ButtonRect() const {
  if (fGrid && fGrid->UseRightToLeftAlignment()) return TRect{0, 0, fButtonWidth, Height()};
  return TRect{Width() - fButtonWidth, 0, Width(), Height()};
}

void TNVclInplaceEditList::ApplyTextRect() {
  TNVclInplaceEdit::ApplyTextRect();
  // Keeps the text clear of the button. With a width of 100 and a button of 17, the right edge
  // goes from 98 to 79; right-to-left, the left edge goes from 2 to 17.
  if (fEditStyle != TEditStyle::esSimple) {
    if (fGrid && fGrid->UseRightToLeftAlignment())
      fTextRect.Left += fButtonWidth - 2;
    else
      fTextRect.Right -= fButtonWidth + 2;
  }
  // The composition of a system input-method editor shows where the text starts.
  TInputMethod& ime = TInputMethod::Current();
  if (ime.Available() && HandleAllocated()) ime.SetCompositionPoint(Handle(), TPoint{fTextRect.Left, fTextRect.Top});
}

void TNVclInplaceEditList::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    // Remembers the input method's state on entry, for WM_KILLFOCUS to put back if
    // fNeedRestoreImeName is set.
    case WM_SETFOCUS: {
      const TInputMethod& ime = TInputMethod::Current();
      fOriginalImeName = ime.ImeName();
      fOriginalImeMode = ime.Mode(Handle());
      fOriginalKbLayout = ime.KeyboardLayout();
      break;
    }
    case WM_KILLFOCUS:
      if (fNeedRestoreImeName) {
        TInputMethod& ime = TInputMethod::Current();
        ime.ActivateKeyboardLayout(fOriginalKbLayout);
        ime.SetMode(Handle(), fOriginalImeMode);
        fNeedRestoreImeName = false;
      }
      // Losing the focus closes the list without taking its selection.
      CloseUp(false);
      break;
    case CM_CANCELMODE: {
      // A press on another control than the editor and its list closes the list.
      auto* sender = reinterpret_cast<TControl*>(AMessage.LParam);
      if (fListVisible && !IsOwnControl(sender)) CloseUp(false);
      break;
    }
    // Also reached from CloseUp, which sends this message to the control holding the capture.
    case WM_CANCELMODE: StopTracking(); break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (StyleServices().Enabled()) {
        fMouseInControl = AMessage.Msg == CM_MOUSEENTER;
        InvalidateEditor();
      }
      break;
    default: break;
  }
  TNVclInplaceEdit::WndProc(AMessage);
}

// Walks up the parents, so a child of the editor or of its list counts as its own. A null control
// gives false.
bool TNVclInplaceEditList::IsOwnControl(const TControl* AControl) const {
  for (const TControl* c = AControl; c; c = c->Parent())
    if (c == this || (fActiveList && c == fActiveList)) return true;
  return false;
}

void TNVclInplaceEditList::LoadPickItems() {
  if (fPickListLoaded || !fPickList) return;
  if (fGrid) {
    TStringList items;
    fGrid->FetchPickListItems(fGrid->Col(), fGrid->Row(), items);
    // Runs after the grid's own fetch, so the handler sees those items and can change them.
    if (OnGetPickListitems) OnGetPickListitems(fGrid->Col(), fGrid->Row(), items);
    std::vector<String> texts;
    for (Integer i = 0; i < items.GetCount(); ++i) texts.push_back(items.Get(i));
    fPickList->SetItems(texts);
  }
  // An empty list does not count as loaded, so the next call asks for items again.
  fPickListLoaded = fPickList->Count() > 0;
}

// Caps the rows at fDropDownRows if that is positive: with a cap of 8, 20 items give 8 * 11 + 4 =
// 92 pixels and 3 items give 37.
int TNVclInplaceEditList::DropDownHeight() const {
  if (!fPickList) return 4;
  const int count = fPickList->Count();
  const int rows = fDropDownRows > 0 && count >= fDropDownRows ? fDropDownRows : count;
  return rows * kPickItemHeight + 4;
}

void TNVclInplaceEditList::DropDown() {
  // A list of a descendant's own is shown by the descendant.
  if (fListVisible || !fActiveList || fActiveList != fPickList) return;
  {
    LoadPickItems();
    fPickList->SetColor(Color());
    fPickList->SetFont(Font());
    const String text = Text();
    // Starts on the item equal to the editor's text; an empty text selects nothing.
    fPickList->SetItemIndex(text.empty() ? -1 : fPickList->IndexOf(text));
  }
  // At least as wide as the editor, and wider if the longest item needs it.
  int width = Width();
  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  for (const String& item : fPickList->Items()) width = std::max(width, engine.TextWidth(Font(), item) + 4);
  ShowListPopup(fPopup, width, DropDownHeight());
  fListVisible = true;
  InvalidateEditor();
}

void TNVclInplaceEditList::ShowListPopup(nx_widgets::TNoActivatePopup* APopup, int AWidth, int AHeight) {
  const TPoint origin = ClientToScreen(*this, TPoint{0, 0});
  int screenHeight = 0;
  for (const TMonitorInfo& m : Application().Backend().Monitors())
    screenHeight = std::max(screenHeight, m.Bounds.Bottom);
  // Opens below the editor, or above it if it would pass the lowest monitor edge. With that edge
  // at 1080, an editor at 1050 of height 20 and a list of 92, 1070 + 92 is too far, so y becomes
  // 1050 - 92 = 958. With no monitors reported it stays below.
  int y = origin.Y + Height();
  if (screenHeight > 0 && y + AHeight > screenHeight) y = origin.Y - AHeight;
  APopup->SetBounds(origin.X, y, AWidth, AHeight);
  APopup->ShowAt(TPoint{origin.X, y});
}

// Does nothing unless the built-in list is open, so callers need not check first.
void TNVclInplaceEditList::CloseUp(bool AAccept) {
  if (!fListVisible || fActiveList != fPickList || !fPickList) return;
  // Ends a mouse press in progress, on the button or in the list, before the popup goes away.
  if (Application().Capture()) Application().Capture()->Perform(WM_CANCELMODE);
  const int index = fPickList->ItemIndex();
  const bool haveValue = index >= 0;
  const String value = haveValue ? fPickList->Item(index) : String();
  fPopup->HideWindow();
  // Cleared before the value is stored, so a CloseUp set off by the store returns at once.
  fListVisible = false;
  InvalidateEditor();
  // Picking the text already shown stores nothing.
  if (AAccept && haveValue && value != Text()) StorePickedValue(value);
}

void TNVclInplaceEditList::StorePickedValue(const String& AValue) {
  SetText(AValue);
  SetModified(true);
  // Stored directly to the grid's current cell, whereas CommitEditText uses the cell that was
  // loaded.
  if (fGrid) fGrid->StoreEditText(fGrid->Col(), fGrid->Row(), AValue);
}

// Enter accepts and Escape cancels, both only while the list is open. Alt with Up or Down opens
// the list, or closes it and accepts. Keys used here come back as 0; others are left for KeyDown.
void TNVclInplaceEditList::DropDownKeys(Word& AKey, TShiftState AShift) {
  switch (AKey) {
    case VK_RETURN:
    case VK_ESCAPE:
      if (fListVisible && !(AShift & ssAlt)) {
        CloseUp(AKey == VK_RETURN);
        AKey = 0;
      }
      break;
    case VK_UP:
    case VK_DOWN:
      if (AShift & ssAlt) {
        if (fListVisible)
          CloseUp(true);
        else
          DropDown();
        AKey = 0;
      }
      break;
    default: break;
  }
}

void TNVclInplaceEditList::EditButtonClicked() {
  if (OnEditButtonClick) OnEditButtonClick(fGrid);
}

void TNVclInplaceEditList::KeyDown(Word& AKey, TShiftState AShift) {
  if (fEditStyle == TEditStyle::esPickList) {
    DropDownKeys(AKey, AShift);
    if (AKey == 0) return;
    if (fListVisible && fActiveList) {
      // A key left over while the list is open goes to the list, followed there by its
      // character where the keyboard makes none (Backspace starts the list's search again).
      if (fActiveList->HandleAllocated())
        Application().DispatchMessage(
            TWindowMsg{fActiveList->Handle(), WM_KEYDOWN, static_cast<WPARAM>(AKey), 1, Application().Now()});
      // While the list is open no key gets past this point, so the arrows do not change the grid's
      // row.
      AKey = 0;
      return;
    }
  }
  // Ctrl+Enter and Alt+Down are the keyboard's way to press the ellipsis button.
  if (fEditStyle == TEditStyle::esEllipsis &&
      ((AKey == VK_RETURN && (AShift & ssCtrl)) || (AKey == VK_DOWN && (AShift & ssAlt)))) {
    EditButtonClicked();
    AKey = 0;
    RemovePendingChar();
    return;
  }
  TNVclInplaceEdit::KeyDown(AKey, AShift);
}

// A character the key queued is not typed into the editor; the next one the user types is.
void TNVclInplaceEditList::RemovePendingChar() {
  TWindowMsg pending;
  if (HandleAllocated()) Application().PeekMessage(pending, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
}

void TNVclInplaceEditList::KeyPress(WideChar& AKey) {
  // A list of another class does not match the cast; its characters go to the editor instead.
  if (fEditStyle == TEditStyle::esPickList && fListVisible && dynamic_cast<TPopupListbox*>(fActiveList)) {
    static_cast<TPopupListbox*>(fActiveList)->KeyPress(AKey);
    AKey = 0;
    return;
  }
  TNVclInplaceEdit::KeyPress(AKey);
}

void TNVclInplaceEditList::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft && fEditStyle != TEditStyle::esSimple && ButtonRect().Contains(AX, AY)) {
    if (fListVisible) {
      CloseUp(false);
    } else {
      // With the capture, moves and the release arrive here even when the mouse has left the
      // button.
      Application().SetCapture(this);
      fTracking = true;
      TrackButton(AX, AY);
      if (fActiveList) DropDown();
    }
    // A press on the button does not reach the edit control, so the caret and selection stay put.
    return;
  }
  TNVclInplaceEdit::MouseDown(AButton, AShift, AX, AY);
}

void TNVclInplaceEditList::MouseMove(TShiftState AShift, int AX, int AY) {
  if (fTracking) {
    TrackButton(AX, AY);
    if (fListVisible && fActiveList) {
      // Dragged from the button into the open list: the list takes the press from here on.
      const TPoint screen = ClientToScreen(*this, TPoint{AX, AY});
      const TPoint origin = ClientToScreen(*fActiveList, TPoint{0, 0});
      const TPoint inList{screen.X - origin.X, screen.Y - origin.Y};
      if (fActiveList->ClientRect().Contains(inList.X, inList.Y)) {
        // Must come before the press is passed on: it releases the editor's capture, leaving the
        // list free to take its own.
        StopTracking();
        fActiveList->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(inList.X, inList.Y));
        return;
      }
    }
  }
  TNVclInplaceEdit::MouseMove(AShift, AX, AY);
}

void TNVclInplaceEditList::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // Read before StopTracking, which clears fPressed. Letting go outside the button therefore does
  // not count as a click.
  const bool wasPressed = fPressed;
  StopTracking();
  if (AButton == TMouseButton::mbLeft && fEditStyle == TEditStyle::esEllipsis && wasPressed) EditButtonClicked();
  TNVclInplaceEdit::MouseUp(AButton, AShift, AX, AY);
}

void TNVclInplaceEditList::TrackButton(int AX, int AY) {
  const bool pressed = ButtonRect().Contains(AX, AY);
  // Repaints the button only when its state changes, not on every mouse move.
  if (pressed != fPressed) {
    fPressed = pressed;
    InvalidateRect(ButtonRect());
  }
}

void TNVclInplaceEditList::StopTracking() {
  if (!fTracking) return;
  // The point (-1, -1) is outside the button, so this releases it and repaints it if it was down.
  TrackButton(-1, -1);
  fTracking = false;
  // Only the editor's own capture is released; one taken by another control in the meantime is
  // left alone.
  if (Application().Capture() == this) Application().ReleaseCapture();
}

void TNVclInplaceEditList::ListMouseUp(TMouseButton AButton, TShiftState, int AX, int AY) {
  // Releasing the mouse outside the list's client area keeps the list open with nothing picked.
  if (AButton == TMouseButton::mbLeft && fActiveList && fActiveList->ClientRect().Contains(AX, AY)) CloseUp(true);
}

bool TNVclInplaceEditList::IgnoresDoubleClickAt(int AX, int AY) const {
  return fEditStyle != TEditStyle::esSimple && ButtonRect().Contains(AX, AY);
}

void TNVclInplaceEditList::DblClick() {
  // A double-click handler on the grid takes precedence over the button styles' own action.
  if (fEditStyle == TEditStyle::esSimple || (fGrid && fGrid->OnDblClick)) {
    TNVclInplaceEdit::DblClick();
    return;
  }
  if (fEditStyle == TEditStyle::esPickList && (!fActiveList || fActiveList == fPickList)) {
    PickList();
    LoadPickItems();
    const int count = fPickList->Count();
    if (count == 0) return;
    // Steps to the item after the current text and wraps round: with A, B and C, "B" gives index
    // 2, and "C" gives 3, which becomes 0.
    int index = fPickList->IndexOf(Text()) + 1;
    if (index >= count) index = 0;
    fPickList->SetItemIndex(index);
    StorePickedValue(fPickList->Item(index));
    SelectAll();
    return;
  }
  if (fEditStyle == TEditStyle::esEllipsis) {
    EditButtonClicked();
    return;
  }
  TNVclInplaceEdit::DblClick();
}

void TNVclInplaceEditList::DoExit() {
  // The list closes, without accepting, before the grid hears of the exit.
  CloseUp(false);
  TNVclInplaceEdit::DoExit();
}

void TNVclInplaceEditList::RestoreContents() {
  Undo();
  // Writes the restored text back, since the cell has been following the typing.
  if (fGrid) fGrid->CommitEditText();
}

void TNVclInplaceEditList::Paint(TCanvas& ACanvas) {
  TNVclInplaceEdit::Paint(ACanvas);
  if (fEditStyle != TEditStyle::esSimple) PaintButton(ACanvas);
}

// The button: the style's element when the style services draw it, else the classic
// raised button (ellipsis) or the system's combo button (pick list).
void TNVclInplaceEditList::PaintButton(TCanvas& ACanvas) {
  TCustomStyleServices& services = StyleServices();
  const TRect button = ButtonRect();
  if (fEditStyle == TEditStyle::esEllipsis) {
    // Pressed wins over hot, so a held button looks held while the mouse is over it.
    const TThemedButton element = fPressed          ? tbPushButtonPressed
                                  : fMouseInControl ? tbPushButtonHot
                                                    : tbPushButtonNormal;
    // The classic drawing is also used when the services are on but cannot draw this element.
    if (!services.Enabled() || !services.DrawElement(ACanvas, services.GetElementDetails(element), button)) {
      TRect r = button;
      ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
      ACanvas.Brush.Color = nx_graphics::clBtnFace;
      ACanvas.FillRect(r);
      ACanvas.DrawEdge(r, nx_graphics::EDGE_RAISED,
                       nx_graphics::BF_RECT | nx_graphics::BF_MIDDLE | (fPressed ? unsigned(nx_graphics::BF_FLAT) : 0u));
    }
    TColor dots = nx_graphics::clBlack;
    if (TStyleManager::IsCustomStyleActive()) {
      dots = nx_graphics::clBtnText;
      TColor text;
      // The style's own text colour is used only if it defines one; otherwise the dots keep
      // clBtnText.
      if (services.GetElementColor(services.GetElementDetails(tbPushButtonNormal), ecTextColor, text) &&
          text != nx_graphics::clNone)
        dots = text;
    }
    // A dot is an eighth of the button's width, but at least 1 pixel. A button of 17 gives 2, so
    // the dots start at x - 4, x and x + 4.
    const int side = fButtonWidth < 8 ? 1 : std::max(1, fButtonWidth / 8);
    // Shifts the dots one pixel right and down while the button is held.
    const int pressed = fPressed ? 1 : 0;
    const int x = button.Left + button.Width() / 2 - 1 + pressed;
    const int y = button.Top + button.Height() / 2 - 1 + pressed;
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.Brush.Color = dots;
    for (int dx : {-2 * side, 0, 2 * side}) ACanvas.FillRect(TRect{x + dx, y, x + dx + side, y + side});
  } else {
    // Without an active list there is nothing to open, so the button is drawn disabled.
    const TThemedComboBox element = !fActiveList      ? tcDropDownButtonDisabled
                                    : fPressed        ? tcDropDownButtonPressed
                                    : fMouseInControl ? tcDropDownButtonHot
                                                      : tcDropDownButtonNormal;
    if (!services.Enabled() || !services.DrawElement(ACanvas, services.GetElementDetails(element), button)) {
      unsigned state = nx_graphics::DFCS_SCROLLCOMBOBOX;
      if (!fActiveList) state |= nx_graphics::DFCS_INACTIVE;
      if (fPressed) state |= nx_graphics::DFCS_FLAT | nx_graphics::DFCS_PUSHED;
      nx_graphics::DrawFrameControl(ACanvas, button, nx_graphics::DFC_SCROLL, state);
    }
  }
  // Keeps anything painted later on this canvas from covering the button.
  ACanvas.ExcludeClipRect(button);
}

}  // namespace nx_nvcl
