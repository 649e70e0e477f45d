/*
 * Builds a push button whose right end can drop a menu, and paints it either directly or through a
 * style hook. The string list is the source of the menu: a change to it or to the delimiter clears
 * the menu and builds it again, each leaf's Tag holding its index in the list. Mouse handling
 * records which part the pointer is over, and both Click and Paint read that one field. A linked
 * multi-action refills the same list, so its items take the same path.
 */
#include "nx/nvcl/menus/uNCLComboButton.h"

#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/graphics/TextRender.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_graphics;
using namespace nx_widgets;

void DrawComboButtonArrow(TCanvas& ACanvas, int ACX, int ACY, TColor AColor) {
  ACanvas.Pen.Color = AColor;
  ACanvas.Pen.Style = TPenStyle::psSolid;
  ACanvas.Pen.Width = 1;
  // LineTo leaves out its end pixel, hence the + 1: k = 3 covers ACX - 3 to ACX + 3, and k = 0
  // still draws the tip pixel.
  for (int k = 3; k >= 0; --k) {
    ACanvas.MoveTo(ACX - k, ACY - k);
    ACanvas.LineTo(ACX + k + 1, ACY - k);
  }
}

// ---------------------------------------------------------------------------
// TNCLCustComboButton

TNCLCustComboButton::TNCLCustComboButton(TComponent* AOwner)
    : TNCLCustButton(AOwner), fPopup(std::make_unique<TNCLPopupMenu>(nullptr)), fItems(std::make_unique<TStringList>()) {
  fItems->OnChange = [this](TObject*) { BuildMenu(); };
  fPopupWidth = 20;
  SetTabStop(true);
}

// The lambda captures this, so it is detached first: a change notice during teardown must not run
// BuildMenu on a half-destroyed button.
TNCLCustComboButton::~TNCLCustComboButton() { fItems->OnChange = nullptr; }

bool TNCLCustComboButton::HasMenu() const { return fItems->Count() > 1 || fForcedMenu; }

void TNCLCustComboButton::SetSubItemsDelimiter(const String& AValue) {
  if (fSubItemsDelimiter == AValue) return;
  fSubItemsDelimiter = AValue;
  BuildMenu();
}

void TNCLCustComboButton::SetPopupWidth(int AValue) {
  // A width a window can have: none below 0 (no drop-down part), none beyond 32767.
  fPopupWidth = std::clamp(AValue, 0, 32767);
  Invalidate();
}

// With delimiter "|", "A|B|C" first gives caption A; reading B makes A a sub-menu, reading C makes
// B a sub-menu inside A, and C is left as the clickable leaf. With an empty delimiter the whole
// string is the caption.
void TNCLCustComboButton::BuildMenu() {
  TMenuItem* root = fPopup->Items();
  root->Clear();
  for (int i = 0; i < fItems->Count(); ++i) {
    TMenuItem* parent = root;
    String caption = fItems->Get(i);
    if (!fSubItemsDelimiter.empty()) {
      String rest = caption;
      caption = ZUDToken::GetToken(rest, fSubItemsDelimiter);
      // Every token but the last names a sub-menu.
      while (!rest.empty()) {
        const String next = ZUDToken::GetToken(rest, fSubItemsDelimiter);
        // No further token in the rest means the current caption is already the leaf.
        if (next.empty()) break;
        // An existing entry is reused, so strings with the same leading part meet in one sub-menu.
        TMenuItem* sub = parent->Find(caption);
        if (!sub) {
          sub = new TMenuItem(fPopup.get());
          sub->SetCaption(caption);
          parent->Add(sub);
        }
        parent = sub;
        caption = next;
      }
    }
    auto* item = new TMenuItem(fPopup.get());
    item->SetCaption(caption);
    // Must precede InitMenuItem, which looks up the short cut by Tag. Entries made only as
    // sub-menus get neither index nor click handler.
    item->SetTag(i);
    InitMenuItem(item);
    item->OnClick = [this](TObject* ASender) {
      auto* clicked = static_cast<TMenuItem*>(ASender);
      ItemClick(clicked, static_cast<int>(clicked->Tag()));
    };
    parent->Add(item);
  }
  // The drop-down part comes or goes with the items.
  Invalidate();
}

void TNCLCustComboButton::InitMenuItem(TMenuItem* AItem) {
  NX_ASSERT(AItem != nullptr, String(SAssertionFailure) + u" (uNCLCustComboButton, line 504)");
  auto* multi = dynamic_cast<TNCLCustMultiAction*>(Action());
  if (!multi) return;
  TNCLCustMultiAction::TNCLShortCutList* shortCuts = multi->ExtendedShortCuts();
  const NativeInt tag = AItem->Tag();
  // The short-cut list may be shorter than the item list, so the index is checked; an empty entry
  // leaves the item without a short cut.
  if (tag >= 0 && tag < shortCuts->Count() && !shortCuts->Get(static_cast<int>(tag)).empty())
    AItem->SetShortCut(shortCuts->GetShortCuts(static_cast<int>(tag)));
}

void TNCLCustComboButton::SetButtonStyle(bool ADefault) {
  if (ADefault == fIsFocused) return;
  fIsFocused = ADefault;
  Invalidate();
}

int TNCLCustComboButton::GetCaptionRight() {
  const int result = TNCLCustButton::GetCaptionRight();
  return HasMenu() ? result - fPopupWidth : result;
}

int TNCLCustComboButton::GetOptimalWidth() {
  const int result = TNCLCustButton::GetOptimalWidth();
  return HasMenu() ? result + fPopupWidth : result;
}

void TNCLCustComboButton::Click() {
  // PopupOnly counts only while there is a menu; without one the click falls through to the
  // handler with index 0.
  if ((fPopupOnly || fMouseButtonPart == TMouseButtonPart::mbpPopup) && HasMenu()) {
    DropDown();
    return;
  }
  // The linked action is not executed by a click on the main part.
  if (fOnCLick) fOnCLick(this, 0);
}

void TNCLCustComboButton::DropDown() {
  if (auto* action = dynamic_cast<TNCLAction*>(Action())) {
    // Brings the action's enabled state up to date before it is tested.
    action->Update();
    if (!action->Enabled()) return;
  }
  if (!Enabled()) return;
  TMenuItem* root = fPopup->Items();
  if (!fForcedMenu && root->Count() > 0) root->Items(0)->SetDefault(true);
  // Runs before the flag below is read, so the handler can still change the menu or suppress it by
  // setting DoNotPopupMenu.
  if (fOnPopup) fOnPopup(this);
  if (fDoNotPopupMenu) return;
  const TPoint origin = ClientToScreen(*this, TPoint{0, 0});
  fPopup->SetPopupComponent(this);
  fPopup->Popup(origin.X, origin.Y + Height());
}

void TNCLCustComboButton::ItemClick(TObject* Sender, int AIndex) {
  (void)Sender;
  // With an action linked the button's handler runs unless it is the action's execute
  // handler, which it never is: that one takes no index. So an item handler a multi-action
  // handed over gets the chosen index.
  if (fOnCLick && Action()) {
    fOnCLick(this, AIndex);
    return;
  }
  // With an action linked, this is reached only when no handler is set; the action then runs
  // without learning the index.
  if (!(ComponentState() & csDesigning) && ActionLink()) {
    ActionLink()->Execute();
    return;
  }
  if (fOnCLick) fOnCLick(this, AIndex);
}

void TNCLCustComboButton::ActionChange(TObject* Sender, bool ACheckDefaults) {
  TNCLCustButton::ActionChange(Sender, ACheckDefaults);
  auto* multi = dynamic_cast<TNCLCustMultiAction*>(Sender);
  if (!multi) return;
  // Assigning triggers a rebuild with the old delimiter; the next call rebuilds again only if the
  // delimiter differs.
  fItems->Assign(*multi->Items());
  SetSubItemsDelimiter(multi->SubItemsDelimiter());
  // With ACheckDefaults a handler already present is kept, whereas items, pop-up handler and hint
  // are replaced regardless.
  if (!ACheckDefaults || !fOnCLick) {
    fOnCLick = multi->OnExecuteItem;
    fOnClickFromAction = true;
  }
  fOnPopup = multi->OnPopup;
  SetHint(multi->ControlHint());
}

void TNCLCustComboButton::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // MouseMove ignores positions while this is false, so it is set first; the pressed part is then
  // known before the inherited code handles the press.
  fMouseInControl = true;
  MouseMove(AShift, AX, AY);
  TNCLCustButton::MouseDown(AButton, AShift, AX, AY);
}

void TNCLCustComboButton::MouseMove(TShiftState AShift, int AX, int AY) {
  TNCLCustButton::MouseMove(AShift, AX, AY);
  if (!fMouseInControl) return;
  // At width 100 and PopupWidth 20, X = 80 is the first drop-down pixel and 79 the last of the
  // main part.
  const TMouseButtonPart part =
      AX >= Width() - fPopupWidth && HasMenu() ? TMouseButtonPart::mbpPopup : TMouseButtonPart::mbpMain;
  if (part == fMouseButtonPart) return;
  fMouseButtonPart = part;
  Invalidate();
}

void TNCLCustComboButton::KeyDown(Word& AKey, TShiftState AShift) {
  // The mask demands Alt without Shift or Ctrl but ignores other bits, such as mouse buttons.
  if (AKey == VK_DOWN && (AShift & (ssAlt | ssShift | ssCtrl)) == ssAlt) {
    DropDown();
    return;
  }
  TNCLCustButton::KeyDown(AKey, AShift);
}

void TNCLCustComboButton::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CM_MOUSEENTER:
      TNCLCustButton::WndProc(AMessage);
      if (!fMouseInControl && !(ComponentState() & csDesigning)) {
        fMouseInControl = true;
        Invalidate();
      }
      return;
    case CM_MOUSELEAVE:
      TNCLCustButton::WndProc(AMessage);
      if (fMouseInControl) {
        fMouseInControl = false;
        Invalidate();
      }
      return;
    case BM_SETSTYLE: {
      TNCLCustButton::WndProc(AMessage);
      // Other style bits are masked off so that only the button kind is compared.
      const uint32_t type = static_cast<uint32_t>(AMessage.WParam) & BS_TYPEMASK;
      SetButtonStyle(type == BS_DEFPUSHBUTTON || type == BS_DEFSPLITBUTTON || type == BS_DEFCOMMANDLINK);
      return;
    }
    default: TNCLCustButton::WndProc(AMessage);
  }
}

void TNCLCustComboButton::Paint(TCanvas& ACanvas) {
  if (!NCLStylesEnabled()) {
    TNCLCustButton::Paint(ACanvas);
    return;
  }
  TCustomStyleServices& style = StyleServices();
  const bool selected = Pressed();
  const bool focusedItem = Focused();
  const bool menu = HasMenu();
  // Disabled wins over pressed, pressed over hot; pressed and hot apply only to the part under the
  // pointer, the default look to both.
  auto stateOf = [&](TMouseButtonPart APart) {
    if (!Enabled()) return tbPushButtonDisabled;
    if (selected && fMouseButtonPart == APart) return tbPushButtonPressed;
    if (fMouseInControl && fMouseButtonPart == APart) return tbPushButtonHot;
    return fIsFocused || focusedItem ? tbPushButtonDefaulted : tbPushButtonNormal;
  };

  // 1. The main part.
  const TRect client = ClientRect();
  const TThemedElementDetails details = style.GetElementDetails(stateOf(TMouseButtonPart::mbpMain));
  // Covers the full client area, so the drop-down face must be drawn later, on top of it.
  style.DrawElement(ACanvas, details, client);
  TRect content = client;
  if (!style.GetElementContentRect(ACanvas, details, client, content)) content = client;
  const int margin = content.Left - client.Left;

  // 2. The main part's share and its focus rectangle.
  TRect focusMain = content;
  if (menu) {
    // The right edge is already inset by the border, so only the remainder comes off: width 100,
    // margin 3 and PopupWidth 20 give 97 - 17 = 80, where the drop-down part begins.
    content.Right -= fPopupWidth - margin;
    if (!fForcedMenu) focusMain = content;
  }

  // 3. The caption.
  ACanvas.Font = Font();
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  TRect text{content.Left + margin, content.Top, content.Right - margin, content.Bottom};
  ACanvas.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);

  // 4. The drop-down part.
  TRect focusDrop;
  if (menu) {
    TRect drop{Width() - fPopupWidth, client.Top, client.Right, client.Bottom};
    // A disabled button or a forced menu gets no separate face; the main face shows through under
    // the arrow.
    if (Enabled() && !fForcedMenu) {
      const TThemedElementDetails dropDetails = style.GetElementDetails(stateOf(TMouseButtonPart::mbpPopup));
      style.DrawElement(ACanvas, dropDetails, drop);
      TRect dropContent = drop;
      if (style.GetElementContentRect(ACanvas, dropDetails, drop, dropContent)) drop = dropContent;
      // Taken before the one-pixel shift, which is meant for the line and arrow only.
      focusDrop = drop;
      drop.Left += 1;
      drop.Right += 1;
    }
    const TColor fontColor = Font().Color;
    if (!NCLSystemStyleActive()) {
      ACanvas.Pen.Color = fontColor;
      ACanvas.MoveTo(drop.Left - 1, 1);
      ACanvas.LineTo(drop.Left - 1, drop.Bottom - 1);
    }
    DrawComboButtonArrow(ACanvas, (drop.Left + drop.Right) / 2 - 1, (drop.Top + drop.Bottom) / 2 + 1, fontColor);
  }

  // 5. The focus rectangles.
  if (focusedItem) {
    ACanvas.DrawFocusRect(focusMain);
    if (menu && !fForcedMenu) ACanvas.DrawFocusRect(focusDrop);
  }
}

// ---------------------------------------------------------------------------
// TNCLCustComboButtonStyleHook

void TNCLCustComboButtonStyleHook::PaintFace(TCanvas& ACanvas, bool AMouseInControl) {
  TNCLButtonStyleHook::PaintFace(ACanvas, AMouseInControl);
  auto* button = dynamic_cast<TNCLCustComboButton*>(Control());
  // Counts the items rather than asking HasMenu, so ForcedMenu alone brings no arrow here.
  if (!StyleServices().Available() || !button || !button->Items() || button->Items()->Count() <= 1) return;
  if (button->IsCommandLink()) return;
  // Centres the arrow in the drop-down part: width 100 and PopupWidth 20 give 100 - 9 - 1 = 90.
  const int cx = button->Width() - (button->PopupWidth() - 1) / 2 - 1;
  const int cy = button->Height() / 2 + 1;
  DrawComboButtonArrow(ACanvas, cx, cy, button->Font().Color);
}

void RegisterNCLComboButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNCLComboButton),
                                                        StyleHookClassOf<TNCLCustComboButtonStyleHook>());
}

void UnregisterNCLComboButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNCLComboButton),
                                                          &typeid(TNCLCustComboButtonStyleHook));
}

namespace {
// The static object below ties the hook's registration to program start and its removal to exit.
struct TNCLComboButtonUnit {
  TNCLComboButtonUnit() { RegisterNCLComboButtonStyleHook(); }
  ~TNCLComboButtonUnit() { UnregisterNCLComboButtonStyleHook(); }
} gNCLComboButtonUnit;
}  // namespace

}  // namespace nx_nvcl
