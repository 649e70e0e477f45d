/*
 * Runs a bar of buttons that moves through a dataset and inserts, deletes, searches and reorders
 * its rows. A click goes through BtnClickHandler to BtnClick, which calls the dataset or a linked
 * grid; the data link reports back through DataChanged, EditingChanged and ActiveChanged, which
 * set what is enabled. ArrangeButtons lays out the bar and puts action buttons that do not fit
 * into a menu whose items click the hidden buttons. Everything shares the Buttons array, indexed
 * by button kind. It is filled in the constructor and emptied in BeforeDestruction, so code that
 * can run during destruction tests it first.
 */
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/iSeekRowDataSet.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/runtime/IntfCast.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <vector>

namespace nx_nvcl {

using nx_widgets::TMenuItem;
using nx_widgets::TMouseButton;
using nx_widgets::TShiftState;

namespace {

constexpr const char16_t* kNavImageList = u"DBNavigatorImages2020";
// The gap between the moving buttons and the action buttons.
constexpr int kNavActionGap = 35;

// Creation order; also the order of the moving buttons on the bar.
constexpr TNxNavigateBtn kNavCreationOrder[kNxNavButtonCount] = {
    nxnbPrior, nxnbNext, nxnbFirst, nxnbLast, nxnbUp, nxnbDown, nxnbFind, nxnbInsert, nxnbAppend, nxnbDelete,
    nxnbUser1, nxnbUser2, nxnbUser3, nxnbUser4, nxnbUser5, nxnbUser6, nxnbUser7, nxnbUser8, nxnbUser9};

// Rests on the numbering of the kinds: the moving ones come first. ArrangeButtons also takes the
// first entries of kNavCreationOrder as the moving ones, so the two orders may differ only within
// the group.
bool NavIsMoving(TNxNavigateBtn AKind) { return AKind <= kNxNavLastMoving; }

}  // namespace

// ---------------------------------------------------------------------------
// TNxNavButton

TNxNavButton::TNxNavButton(TComponent* AOwner) : TNxSpeedButton(AOwner) {}

TNxDBNavigator* TNxNavButton::Navigator() const { return dynamic_cast<TNxDBNavigator*>(Parent()); }

// Measures the text on a throwaway 1 by 1 canvas with the button's own font, so it does not depend
// on the button being painted. ArrangeButtons and OverflowIntoMenu take their widths from here.
int TNxNavButton::GetOptimalWidth() {
  TSurface surface(1, 1);
  nx_graphics::TRasterCanvas canvas(surface);
  canvas.Font = Font();
  int result;
  if (!NCLStylesEnabled() || !NCLSystemStyleActive()) {
    // The padding is two letters W: a text 40 pixels wide with a W of 10 gives 60. The hotkey mark
    // is stripped first so that it does not count as width.
    result = canvas.TextWidth(nx_graphics::StripHotkey(Text())) + 2 * canvas.TextWidth(u"W");
  } else {
    nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
    const nx_widgets::TThemedElementDetails details = style.GetElementDetails(nx_widgets::tbPushButtonNormal);
    TRect extent;
    const bool measured =
        style.GetTextExtent(canvas, details, Text(), nx_widgets::tfLeft | nx_widgets::tfSingleLine, nullptr, extent);
    NX_ASSERT(measured, SAssertionFailure);
    result = extent.Width();
    const TRect bounds{0, 0, Width(), Height()};
    TRect content;
    // The left inset of the theme's content area is taken four times: a text of 40 with an inset
    // of 3 gives 52. When the theme gives no content area, the bare text width stays.
    if (style.GetElementContentRect(canvas, details, bounds, content)) result += 4 * (content.Left - bounds.Left);
  }
  if (MarkDropDown() && DropDownMenu()) result += GetDropDownMarkWidth();
  return result;
}

void TNxNavButton::Paint(TCanvas& ACanvas) {
  TNxSpeedButton::Paint(ACanvas);
  if (NCLStylesEnabled() && Enabled() && !Text().empty()) return;
  TNxDBNavigator* nav = Navigator();
  // The overflow button is never given an index, so its FIndex can match the kind of a real
  // button; comparing with GetButton keeps it from drawing that button's focus frame.
  if (!nav || !nav->Focused() || nav->FocusedButton() != FIndex || nav->GetButton(FIndex) != this) return;
  TRect r{3, 3, Width() - 3, Height() - 3};
  if (State() == bsDown) r = TRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
  ACanvas.DrawFocusRect(r);
}

void TNxNavButton::WndProc(TMessage& AMessage) {
  // The base goes first, so that a handler reading Enabled() already sees the new state.
  TNxSpeedButton::WndProc(AMessage);
  if (AMessage.Msg == CM_ENABLEDCHANGED && fOnEnabledChange) fOnEnabledChange(this);
}

void TNxNavButton::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TNxSpeedButton::MouseDown(AButton, AShift, AX, AY);
  if ((FNavStyle & nsAllowTimer) == 0) return;
  if (!FRepeatTimer) {
    FRepeatTimer = new nx_widgets::TTimer(this);
    FRepeatTimer->SetOnTimer([this](TObject* ASender) { TimerExpired(ASender); });
  }
  // TimerExpired leaves the interval at 100 ms, so each press sets it back to 400: the first
  // repeat comes after 400 ms, the later ones every 100 ms until MouseUp stops the timer.
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetEnabled(true);
}

void TNxNavButton::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TNxSpeedButton::MouseUp(AButton, AShift, AX, AY);
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TNxNavButton::TimerExpired(TObject*) {
  FRepeatTimer->SetInterval(100);
  // Ticks pass without a click while the button is not drawn down or has lost the mouse capture;
  // the timer itself runs on, so repeating resumes when both hold again.
  if (State() == bsDown && nx_widgets::Application().Capture() == this) {
    try {
      Click();
    } catch (...) {
      // A failing command stops the repetition; otherwise the same failure would come back with
      // every tick while the button is held.
      FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

// ---------------------------------------------------------------------------
// TNxNavMenuItem

TNxNavMenuItem::TNxNavMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}

// The button's handler captures this item, so the link must be cut before the item goes.
TNxNavMenuItem::~TNxNavMenuItem() { UnbindNavButton(); }

// Ties the item's enabled state to the button. Only later changes come through the handler, so the
// caller copies the present state itself. The free notification lets the item forget a button that
// is destroyed first.
void TNxNavMenuItem::BindNavButton(TNxNavButton* ANavButton) {
  UnbindNavButton();
  fNavButton = ANavButton;
  if (!fNavButton) return;
  fNavButton->fOnEnabledChange = [this](TObject*) { SetEnabled(fNavButton->Enabled()); };
  fNavButton->FreeNotification(this);
}

void TNxNavMenuItem::UnbindNavButton() {
  if (!fNavButton) return;
  fNavButton->fOnEnabledChange = nullptr;
  fNavButton->RemoveFreeNotification(this);
  fNavButton = nullptr;
}

void TNxNavMenuItem::Notification(TComponent* AComponent, TOperation AOperation) {
  TMenuItem::Notification(AComponent, AOperation);
  // The button is going: it is forgotten, not touched.
  if (AOperation == TOperation::opRemove && AComponent == fNavButton) fNavButton = nullptr;
}

// ---------------------------------------------------------------------------
// TNxNavDataLink

TNxNavDataLink::TNxNavDataLink(TNxDBNavigator* ANav) : FNavigator(ANav) {
  OnEditingChanged = [this](TObject*) {
    if (FNavigator) FNavigator->EditingChanged();
  };
  OnDataSetChanged = [this](TObject*) {
    if (FNavigator) FNavigator->DataChanged();
  };
  OnActiveChanged = [this](TObject*) {
    if (FNavigator) FNavigator->ActiveChanged();
  };
}

// The three handlers above test this pointer, so an event raised from here on does not reach the
// navigator.
TNxNavDataLink::~TNxNavDataLink() { FNavigator = nullptr; }

// ---------------------------------------------------------------------------
// TNxDBNavigator

String TNxDBNavigator::DefaultCaption(TNxNavigateBtn AKind) {
  // Indexed by the kind itself, so the texts must stand in the order of the kinds from nxnbFirst
  // to nxnbDelete, which is not the order of the buttons on the bar.
  static const char16_t* const kCaptions[] = {u"Prvý", u"Predchádzajúci", u"Ďalší", u"Posledný", u"Nahor",
                                              u"Dole", u"Hľadať", u"Vložiť", u"Pridať", u"Vymazať"};
  if (AKind <= nxnbDelete) return kCaptions[AKind];
  // The user kinds are numbered from 1: nxnbUser3 gives "User3".
  return Format(u"User%d", {int(AKind) - int(nxnbUser1) + 1});
}

String TNxDBNavigator::DefaultHint(TNxNavigateBtn AKind) {
  switch (AKind) {
    case nxnbFind: return u"Hľadať (Ctrl+F)";
    case nxnbInsert: return u"Vložiť (Alt+Ins)";
    case nxnbAppend: return u"Pridať (Ctrl+Alt+Ins)";
    case nxnbDelete: return u"Vymazať (Alt+Del)";
    default: return DefaultCaption(AKind);
  }
}

TNxDBNavigator::TNxDBNavigator(TComponent* AOwner) : TNxCustomDBNavigator(AOwner) {
  // The texts must be in place before InitButtons, which ends by handing them to the buttons
  // through ApplyCaptions.
  for (int k = 0; k < kNxNavButtonCount; ++k) {
    fCaptions[size_t(k)] = DefaultCaption(TNxNavigateBtn(k));
    fHints[size_t(k)] = DefaultHint(TNxNavigateBtn(k));
  }
  fConfirmText = u"Vymazať riadok?";
  FDataLink = std::make_unique<TNxNavDataLink>(this);
  InitButtons();
  SetBounds(Left(), Top(), 241, 25);
}

TNxDBNavigator::~TNxDBNavigator() {
  // Normally gone already (BeforeDestruction); the buttons went with the children.
  FDataLink.reset();
}

void TNxDBNavigator::BeforeDestruction() {
  // The data source is let go while the buttons still exist, so a change reported by the detaching
  // finds them intact.
  if (FDataLink) {
    FDataLink->SetDataSource(nullptr);
    FDataLink.reset();
  }
  for (TNxNavButton* b : Buttons)
    if (b) b->fOnEnabledChange = nullptr;
  // The children, the overflow button among them, are freed by the base now; nothing may
  // reach them through the navigator meanwhile (a focus change repaints a button).
  Buttons.fill(nullptr);
  // ActiveChanged and ArrangeButtons take a null here as the sign that the navigator is being
  // destroyed and return at once.
  fDropDownButton = nullptr;
  TNxCustomDBNavigator::BeforeDestruction();
}

HRESULT TNxDBNavigator::QueryInterface(const TGUID& IID, void** Obj) {
  if (IID == INxDataLinkControl::IID) {
    *Obj = static_cast<INxDataLinkControl*>(this);
    return S_OK;
  }
  return TNxCustomDBNavigator::QueryInterface(IID, Obj);
}

// Creates the buttons in bar order but stores each under its kind. The positions are provisional,
// 25 pixels apart, until ArrangeButtons can run; 19 buttons leave x at 475.
void TNxDBNavigator::InitButtons() {
  int x = 0;
  for (TNxNavigateBtn k : kNavCreationOrder) {
    auto* b = new TNxNavButton(this);
    b->SetFlat(NavIsMoving(k));
    b->SetIndex(k);
    b->SetVisible(InNavButtonSet(FVisibleButtons, k));
    b->SetEnabled(true);
    b->SetBounds(x, 0, 25, 18);
    b->SetDrawTextFlags(b->DrawTextFlags() | nx_graphics::DT_END_ELLIPSIS);
    b->SetEnabled(false);  // the glyph is made again
    b->SetEnabled(true);
    b->OnClick = [this](TObject* ASender) { BtnClickHandler(ASender); };
    // The button is captured directly, so BtnMouseDown does not depend on the type of the sender.
    b->OnMouseDown = [this, b](TObject*, TMouseButton, TShiftState, int, int) { BtnMouseDown(b); };
    b->SetParent(this);
    if (!NavIsMoving(k)) {
      b->SetDrawAsLink(true);
      b->SetDrawAsLinkEnabledColor(NCLGetWEXOColorOr(u"acl_LabelLink", nx_graphics::clHotLight));
      b->SetDrawAsLinkDisabledColor(NCLGetWEXOColorOr(u"acl_LabelLinkDisabled", nx_graphics::clGrayText));
    }
    b->SetImageListName(kNavImageList);
    b->SetDrawHotAsExclusive(true);
    Buttons[size_t(k)] = b;
    x += 25;
  }
  const std::pair<TNxNavigateBtn, int> images[] = {{nxnbPrior, 0}, {nxnbNext, 1}, {nxnbFirst, 2}, {nxnbLast, 3},
                                                   {nxnbFind, 4},  {nxnbUp, 5},   {nxnbDown, 6}};
  for (const auto& [kind, index] : images) Buttons[size_t(kind)]->SetImageIndex(index);
  CreateDropDownButton(x);
  ApplyCaptions();
  // Only these two repeat while held down; MouseDown starts the timer for buttons carrying this
  // flag alone.
  for (TNxNavigateBtn k : {nxnbPrior, nxnbNext}) Buttons[size_t(k)]->SetNavStyle(Buttons[size_t(k)]->NavStyle() | nsAllowTimer);
}

void TNxDBNavigator::CreateDropDownButton(int AX) {
  // Not a component of the navigator's: it is freed by the navigator's destructor.
  fDropDownButton = new TNxNavButton(nullptr);
  fDropDownButton->SetFlat(false);
  fDropDownButton->SetVisible(false);
  fDropDownButton->SetEnabled(true);
  fDropDownButton->SetBounds(AX, 0, 25, 18);
  fDropDownButton->SetEnabled(false);
  fDropDownButton->SetEnabled(true);
  fDropDownButton->OnClick = [this](TObject*) { fDropDownButton->CheckBtnMenuDropDown(); };
  fDropDownButton->SetParent(this);
  fDropDownButton->SetLayout(blGlyphRight);
  fDropDownButton->SetText(u"Viac");
  fDropDownButton->SetHint(u"Ďalšie voľby ...");
  fDropDownButton->SetFont(Font());
  fDropDownButton->SetMarkDropDown(true);
  fOverflowMenu = new TNxPopupMenu(this);
  fDropDownButton->SetDropDownMenu(fOverflowMenu);
  // It takes no room until OverflowIntoMenu gives it a place and a width.
  fDropDownButton->SetBounds(0, 0, 0, 0);
}

// Hints go to every button, but captions only to a group set to show text: FBtnMoveCaptionType
// decides for the moving buttons, FBtnCaptionType for the rest. A glyph is removed before the text
// is set.
void TNxDBNavigator::ApplyCaptions() {
  for (int k = 0; k < kNxNavButtonCount; ++k) {
    TNxNavButton* b = Buttons[size_t(k)];
    b->SetHint(fHints[size_t(k)]);
    const bool moving = NavIsMoving(TNxNavigateBtn(k));
    if ((moving && FBtnMoveCaptionType == TNxNavButtonCaptionType::nxnbtText) ||
        (!moving && FBtnCaptionType == TNxNavButtonCaptionType::nxnbtText)) {
      if (!b->Glyph().Empty()) b->SetGlyph(nx_graphics::TBitmap());
      b->SetText(fCaptions[size_t(k)]);
    }
  }
}

void TNxDBNavigator::ApplyVisibility() {
  for (int k = 0; k < kNxNavButtonCount; ++k)
    Buttons[size_t(k)]->SetVisible(InNavButtonSet(FVisibleButtons, TNxNavigateBtn(k)));
}

void TNxDBNavigator::ArrangeButtons() {
  // Until the window exists and loading is over the setters only store their values; CreateWnd and
  // Loaded call this again, so nothing set earlier is lost.
  if (Loading() || !HandleAllocated() || !Buttons[0] || !fDropDownButton) return;
  // The moving width is stored as set (any 32-bit value); the bar lays the buttons out with
  // it taken within the 16-bit range of window coordinates, from 0 to 32767 pixels, so the
  // running x stays in range and each button can be painted.
  const int moveWidth = std::clamp(FBtnMoveWidth, 0, 32767);
  int x = 0;
  for (int i = 0; i <= int(kNxNavLastMoving); ++i) {
    TNxNavButton* b = Buttons[size_t(kNavCreationOrder[i])];
    if (InNavButtonSet(FVisibleButtons, b->Index())) {
      b->SetBounds(x, 0, moveWidth, Height());
      x += moveWidth;
    } else {
      b->SetBounds(Width() + 1, 0, 0, 0);
    }
  }
  // The gap is added whatever number of moving buttons is visible: three of them at 25 pixels put
  // the first action button at 3 * 25 + 35 = 110.
  x += kNavActionGap;
  const int actionStart = x;
  fDropDownButton->SetVisible(false);
  // Undoes the hiding that OverflowIntoMenu did in the previous pass. Without it a button once
  // moved to the menu would stay there after the bar grew wide enough.
  ApplyVisibility();
  for (int k = int(nxnbInsert); k < kNxNavButtonCount; ++k) {
    TNxNavButton* b = Buttons[size_t(k)];
    if (b->Visible()) {
      const int w = b->GetOptimalWidth();
      b->SetBounds(x, 0, w, Height());
      x += w;
    } else {
      // A button outside FVisibleButtons is parked beyond the right edge with no size.
      b->SetBounds(Width() + 1, 0, 0, 0);
    }
  }
  // A bar exactly x wide counts as fitting. A left-aligned bar widens itself to x; with another
  // alignment the width is taken as given and the surplus goes into the menu, starting again from
  // the first action button.
  if (!DesigningNav() && x > Width()) {
    if (Align() == nx_widgets::TAlign::alLeft)
      SetWidth(x);
    else
      OverflowIntoMenu(actionStart);
  }
  ApplyCaptions();
}

// Keeps action buttons as long as the overflow button still fits behind them. With AX 110, a bar
// of 300, a menu button of 50 and buttons of 80, the first fits (110 + 80 + 50 = 240) and the
// second does not (190 + 80 + 50 = 320), so the menu button stands at 190 and the second and later
// ones go into the menu.
void TNxDBNavigator::OverflowIntoMenu(int AX) {
  fOverflowMenu->Items()->Clear();
  const int dropWidth = fDropDownButton->GetOptimalWidth();
  fDropDownButton->SetWidth(dropWidth);
  bool overflowed = false;
  int x = AX;
  for (int k = int(nxnbInsert); k < kNxNavButtonCount; ++k) {
    TNxNavButton* b = Buttons[size_t(k)];
    if (!b->Visible()) continue;
    // After the first button that does not fit all later ones go to the menu too, even narrower
    // ones, so the order stays the same across bar and menu.
    if (!overflowed && x + b->Width() + dropWidth <= Width()) {
      x += b->Width();
      continue;
    }
    if (!overflowed) {
      overflowed = true;
      fDropDownButton->SetBounds(x, fDropDownButton->Top(), dropWidth, Height());
      fDropDownButton->SetMarkDropDown(true);
      fDropDownButton->SetVisible(true);
    }
    auto* item = new TNxNavMenuItem(fOverflowMenu);
    item->SetCaption(b->Text());
    item->SetTag(k);
    item->SetEnabled(b->Enabled());
    // The button is looked up by its kind at the time of the click, so a menu choice takes the
    // same road as a click on the button, with the same events and checks.
    item->OnClick = [this](TObject* ASender) {
      Buttons[size_t(static_cast<TMenuItem*>(ASender)->Tag())]->Click();
    };
    fOverflowMenu->Items()->Add(item);
    item->BindNavButton(b);
    // The hidden button still holds the enabled state and the click handler that the menu item
    // relies on.
    b->SetVisible(false);
  }
}

void TNxDBNavigator::SetVisibleButtons(TNxButtonSet Value) {
  // Bits beyond the known kinds are dropped: with 19 buttons the mask is 0x7FFFF.
  FVisibleButtons = Value & ((TNxButtonSet(1) << kNxNavButtonCount) - 1);
  // Done here as well because ArrangeButtons returns early while there is no window or loading is
  // still going on.
  ApplyVisibility();
  ArrangeButtons();
  Invalidate();
}

void TNxDBNavigator::SetBtnMoveWidth(int Value) {
  FBtnMoveWidth = Value;
  ArrangeButtons();
  Invalidate();
}

void TNxDBNavigator::SetBtnWidth(int Value) {
  FBtnWidth = Value;
  if (DesigningNav()) ArrangeButtons();
  Invalidate();
}

void TNxDBNavigator::SetBtnCaptionType(TNxNavButtonCaptionType Value) {
  if (Value == FBtnCaptionType) return;
  FBtnCaptionType = Value;
  ArrangeButtons();
  Invalidate();
}

void TNxDBNavigator::SetBtnMoveCaptionType(TNxNavButtonCaptionType Value) {
  if (Value == FBtnMoveCaptionType) return;
  FBtnMoveCaptionType = Value;
  ArrangeButtons();
  Invalidate();
}

void TNxDBNavigator::SetCaption(TNxNavigateBtn AKind, const String& Value) {
  if (fCaptions[size_t(AKind)] == Value) return;
  fCaptions[size_t(AKind)] = Value;
  ApplyCaptions();
}

void TNxDBNavigator::SetHint(TNxNavigateBtn AKind, const String& Value) {
  if (fHints[size_t(AKind)] == Value) return;
  fHints[size_t(AKind)] = Value;
  ApplyCaptions();
}

// Compares with the same function the constructor fills the captions from, so a caption never
// changed counts as not stored.
bool TNxDBNavigator::IsCaptionStored(TNxNavigateBtn AKind) const {
  return fCaptions[size_t(AKind)] != DefaultCaption(AKind);
}
bool TNxDBNavigator::IsHintStored(TNxNavigateBtn AKind) const { return fHints[size_t(AKind)] != DefaultHint(AKind); }
bool TNxDBNavigator::IsConfirmTextStored() const { return fConfirmText != u"Vymazať riadok?"; }

// Kinds below nxnbUser1 answer false; the flags are indexed from the first user kind, so nxnbUser3
// reads entry 2.
bool TNxDBNavigator::AllwaysEnabledUser(TNxNavigateBtn AUser) const {
  return AUser >= nxnbUser1 && fAllwaysEnabledUser[size_t(AUser - nxnbUser1)];
}

void TNxDBNavigator::SetAllwaysEnabledUser(TNxNavigateBtn AUser, bool Value) {
  if (AUser >= nxnbUser1) fAllwaysEnabledUser[size_t(AUser - nxnbUser1)] = Value;
}

void TNxDBNavigator::CreateWnd() {
  TNxCustomDBNavigator::CreateWnd();
  ArrangeButtons();
}

void TNxDBNavigator::Resize() {
  TNxCustomDBNavigator::Resize();
  ArrangeButtons();
}

void TNxDBNavigator::Loaded() {
  // The base must come first: ArrangeButtons does nothing while Loading() still holds. The layout
  // and the enabled states held back during loading are made up for here.
  TNxCustomDBNavigator::Loaded();
  ArrangeButtons();
  ActiveChanged();
  for (TNxNavButton* b : Buttons) b->SetFont(Font());
}

void TNxDBNavigator::ChangeScale(int AM, int AD) {
  if (AD <= 0 || AM == AD) return;
  // The stored widths are scaled before the base runs, so a resize it sets off already lays out
  // with the new values: a width of 24 scaled by 144/96 becomes 36.
  FBtnWidth = nx_graphics::MulDiv(FBtnWidth, AM, AD);
  FBtnMoveWidth = nx_graphics::MulDiv(FBtnMoveWidth, AM, AD);
  TNxCustomDBNavigator::ChangeScale(AM, AD);
  ArrangeButtons();
}

void TNxDBNavigator::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_GETDLGCODE:
      // Asks for the arrow keys; otherwise a dialog would use them to move between controls and
      // KeyDown would not see them.
      AMessage.Result = DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TNxCustomDBNavigator::WndProc(AMessage);
      // The focus frame is drawn by the button, so it has to be repainted when the navigator gains
      // or loses focus. The entry is null during destruction.
      if (TNxNavButton* b = Buttons[size_t(FFocusedButton)]) b->Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TNxCustomDBNavigator::WndProc(AMessage);
      if (!Loading()) ActiveChanged();
      return;
    case WM_SIZE:
      TNxCustomDBNavigator::WndProc(AMessage);
      ArrangeButtons();
      AMessage.Result = 0;
      return;
    case NXM_NAVIGATORCOLOR:
      if (NCLStylesEnabled()) {
        SetPanelColor(TNCLPanelColor::pcDefault);
      } else {
        SetPanelColor(TNCLPanelColor::pcCustomStrict);
        SetColor(nx_graphics::clBtnFace);
      }
      return;
    default:
      TNxCustomDBNavigator::WndProc(AMessage);
  }
}

void TNxDBNavigator::KeyDown(Word& AKey, TShiftState AShift) {
  if (!Buttons[0]) return TNxCustomDBNavigator::KeyDown(AKey, AShift);
  const TNxNavigateBtn old = FFocusedButton;
  int k = int(FFocusedButton);
  switch (AKey) {
    case VK_SPACE:
      // The enabled state is tested here because Click() is called directly, without the mouse
      // handling of the button.
      if (Buttons[size_t(k)]->Enabled()) Buttons[size_t(k)]->Click();
      return;
    case VK_LEFT:
      while (k > 0) {
        --k;
        // The walk stops at the first visible button, so those moved into the menu are passed
        // over.
        if (Buttons[size_t(k)]->Visible()) break;
      }
      break;
    case VK_RIGHT:
      while (k < kNxNavButtonCount - 1) {
        ++k;
        if (Buttons[size_t(k)]->Visible()) break;
      }
      break;
    default:
      TNxCustomDBNavigator::KeyDown(AKey, AShift);
      return;
  }
  if (TNxNavigateBtn(k) != old) {
    FFocusedButton = TNxNavigateBtn(k);
    Buttons[size_t(old)]->Invalidate();
    Buttons[size_t(k)]->Invalidate();
  }
}

void TNxDBNavigator::BtnMouseDown(TNxNavButton* AButton) {
  const TNxNavigateBtn old = FFocusedButton;
  // Set before SetFocus, because the WM_SETFOCUS handler repaints whatever button this names. When
  // the navigator already has the focus no such message comes, so the old and the new button are
  // repainted here.
  FFocusedButton = AButton->Index();
  if (TabStop() && !Focused() && CanFocus()) {
    SetFocus();
  } else if (TabStop() && Focused() && old != FFocusedButton) {
    Buttons[size_t(old)]->Invalidate();
    Buttons[size_t(FFocusedButton)]->Invalidate();
  }
}

// Looks at the parents only, from the nearest up to the top; a navigator without a parent refuses.
// Clicks also come from the repeat timer, the menu and the space key, which do not pass through
// the parents' mouse handling.
bool TNxDBNavigator::AncestorsAllowClick() const {
  for (const TControl* c = Parent(); c; c = c->Parent())
    if (!c->Enabled() || !c->Visible()) return false;
  return Parent() != nullptr;
}

void TNxDBNavigator::BtnClickHandler(TObject* ASender) {
  if (!AncestorsAllowClick()) return;
  BtnClick(static_cast<TNxNavButton*>(ASender)->Index());
}

// ---------------------------------------------------------------------------
// Data

void TNxDBNavigator::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (!Loading()) ActiveChanged();
  // Lets Notification detach the link when the data source is destroyed before the navigator.
  if (Value) Value->FreeNotification(this);
}

void TNxDBNavigator::SetReadOnly(bool Value) {
  if (Value == fReadOnly) return;
  fReadOnly = Value;
  ActiveChanged();
}

// The two grid links exclude each other: setting one clears the other. Setting the value already
// held changes nothing, so assigning null to an empty link leaves the other grid in place.
void TNxDBNavigator::SetNxMultiGrid(TComponent* Value) {
  if (Value == fNxMultiGrid) return;
  fNxMultiGrid = Value;
  fNxDBGrid = nullptr;
  if (Value) Value->FreeNotification(this);
}

void TNxDBNavigator::SetNxDBGrid(TComponent* Value) {
  if (Value == fNxDBGrid) return;
  fNxDBGrid = Value;
  fNxMultiGrid = nullptr;
  if (Value) Value->FreeNotification(this);
}

void TNxDBNavigator::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxCustomDBNavigator::Notification(AComponent, AOperation);
  if (AOperation != TOperation::opRemove) return;
  // The link may be gone already, since notifications can still arrive after BeforeDestruction has
  // released it.
  if (FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
  if (AComponent == fNxMultiGrid) fNxMultiGrid = nullptr;
  if (AComponent == fNxDBGrid) fNxDBGrid = nullptr;
}

TIntfPtr<INxNavigatorGrid> TNxDBNavigator::Grid(TComponent* AComponent) const {
  return AComponent ? SupportsObject<INxNavigatorGrid>(AComponent) : nullptr;
}

void TNxDBNavigator::ChangeEnabled() {
  if (OnChangeEnabled) OnChangeEnabled(this);
}

void TNxDBNavigator::DataChanged() {
  if (!Buttons[0]) return;
  TDataSet* d = FDataLink->DataSet();
  // Everything read from the dataset below hangs on this flag, so a missing or closed dataset is
  // not asked for its position.
  const bool active = Enabled() && FDataLink->Active() && d;
  const bool hasRecord = active && !d->IsEmpty();
  const bool up = active && !d->Bof();
  const bool down = active && !d->Eof();
  Buttons[nxnbFirst]->SetEnabled(up);
  Buttons[nxnbPrior]->SetEnabled(up);
  Buttons[nxnbNext]->SetEnabled(down);
  Buttons[nxnbLast]->SetEnabled(down);
  Buttons[nxnbUp]->SetEnabled(up && !fReadOnly);
  Buttons[nxnbDown]->SetEnabled(down && !fReadOnly);
  Buttons[nxnbFind]->SetEnabled(hasRecord && (fNxMultiGrid || fNxDBGrid));
  Buttons[nxnbDelete]->SetEnabled(!fReadOnly && Enabled() && FDataLink->Active() && d && d->CanModify() && hasRecord);
  Buttons[nxnbInsert]->SetEnabled(!fReadOnly);
  Buttons[nxnbAppend]->SetEnabled(!fReadOnly);
  ChangeEnabled();
}

void TNxDBNavigator::EditingChanged() {
  if (!Buttons[0]) return;
  TDataSet* d = FDataLink->DataSet();
  const bool canInsert = !fReadOnly && Enabled() && FDataLink->Active() && d && d->CanModify();
  Buttons[nxnbInsert]->SetEnabled(canInsert);
  Buttons[nxnbAppend]->SetEnabled(canInsert);
  ChangeEnabled();
}

void TNxDBNavigator::ActiveChanged() {
  if (!fDropDownButton) return;  // being destroyed
  // The order matters: DataChanged sets Insert and Append by fReadOnly alone, and EditingChanged
  // then narrows them to a dataset that can be modified.
  if (Enabled() && FDataLink->Active()) {
    DataChanged();
    EditingChanged();
  } else {
    for (int k = int(nxnbFirst); k <= int(nxnbDelete); ++k) Buttons[size_t(k)]->SetEnabled(false);
  }
  // Runs after both branches, so a flagged user button is enabled even without active data. User
  // buttons without the flag keep the state they have.
  for (int k = int(nxnbUser1); k < kNxNavButtonCount; ++k)
    if (fAllwaysEnabledUser[size_t(k - nxnbUser1)]) Buttons[size_t(k)]->SetEnabled(true);
  fDropDownButton->SetEnabled(true);
  ChangeEnabled();
}

// OnBeforeClick comes first, then BeforeAction, which can veto the command; a veto also skips
// OnClick. With no data source, or an inactive one, no command runs but OnClick still fires, so
// user buttons work without data. At design time none of these events is raised.
void TNxDBNavigator::BtnClick(TNxNavigateBtn Index) {
  const bool designing = DesigningNav();
  if (!designing && OnBeforeClick) OnBeforeClick(this, Index);
  TDataSource* source = DataSource();
  if (source && source->State() != dsInactive) {
    bool allow = true;
    if (!designing && BeforeAction) BeforeAction(this, Index, allow);
    if (!allow) return;
    TDataSet* d = source->DataSet();
    switch (Index) {
      case nxnbFirst: d->First(); break;
      case nxnbPrior: d->Prior(); break;
      case nxnbNext: d->Next(); break;
      case nxnbLast: d->Last(); break;
      case nxnbUp: MoveRows(false); break;
      case nxnbDown: MoveRows(true); break;
      case nxnbFind:
        if (auto grid = Grid(fNxMultiGrid))
          grid->FindValueInGrid();
        else if (auto dbGrid = Grid(fNxDBGrid))
          dbGrid->FindValueInGrid();
        break;
      case nxnbInsert: d->Insert(); break;
      case nxnbAppend: {
        // An empty dataset that is not being edited inserts instead.
        const TDataSetState state = d->State();
        if (d->RecordCount() == 0 && state != dsEdit && state != dsInsert && state != dsSetKey)
          d->Insert();
        else
          d->Append();
        break;
      }
      case nxnbDelete: {
        // The multi-grid is preferred to the single grid, and either takes over the whole
        // deletion. FConfirmDelete is consulted only when there is no grid; a cancelled question
        // leaves without OnClick.
        TIntfPtr<INxNavigatorGrid> grid = Grid(fNxMultiGrid);
        if (!grid) grid = Grid(fNxDBGrid);
        if (grid) {
          grid->DoDelete();
        } else {
          if (FConfirmDelete &&
              NCLMessageBox::Show(u"Potvrdenie", fConfirmText, mdConfirm, mdbOkCancel, 0, 0, false,
                                  nx_widgets::GetParentForm(this), 0) == mrCancel)
            return;
          d->Delete();
        }
        break;
      }
      default: break;  // the user buttons have no command of their own
    }
  }
  if (!designing && OnClick) OnClick(this, Index);
}

// An assigned handler replaces the built-in move entirely. Otherwise the dataset must offer
// INxMoveRecord, and without it nothing moves. Controls are disabled for the whole run and enabled
// again on failure too, since the seeking below would otherwise show in them.
void TNxDBNavigator::MoveRows(bool ADown) {
  const TNotifyEvent& handler = ADown ? OnMoveDown : OnMoveUp;
  if (handler) {
    handler(this);
    return;
  }
  TDataSet* d = DataSource()->DataSet();
  d->DisableControls();
  try {
    TIntfPtr<INxMoveRecord> mover = SupportsObject<INxMoveRecord>(d);
    if (mover) {
      auto move = [&] { ADown ? mover->MoveDown() : mover->MoveUp(); };
      TIntfPtr<INxNavigatorGrid> grid = Grid(fNxMultiGrid);
      // Only the current row moves when there is no multi-grid, nothing is selected in it, or the
      // dataset is being edited.
      if (!grid || grid->GetSelectedRowCount() == 0 || d->State() == dsEdit || d->State() == dsInsert) {
        move();
      } else {
        // The rows are found by id and position: a dataset that cannot answer is a cast failure.
        TIntfPtr<INxSeekRowDataSet> rows = SupportsObject<INxSeekRowDataSet>(d);
        if (!rows) RaiseIntfCastError();
        const TBookmark bookmark = d->GetBookmark();
        TStringList ids;
        grid->FillStringsFromSelectedRows(&ids);
        std::vector<NavPosRec> list;
        for (int i = 0; i < ids.Count(); ++i)
          // An id the dataset does not know is left out: moving whatever row is current
          // instead would reorder rows the user did not select.
          if (rows->SeekID(ids[i])) list.push_back(NavPosRec::Create(ids[i], rows->GetRowPosition()));
        // The row nearest the target goes first. Take rows A B C D with B and C selected and moved
        // down one place each: C then B gives A D B C, while B then C would swap the two and swap
        // them back, leaving the order unchanged.
        std::sort(list.begin(), list.end(), [ADown](const NavPosRec& A, const NavPosRec& B) {
          return ADown ? A.fPos > B.fPos : A.fPos < B.fPos;
        });
        // Positions count from 1. When the leading row is already at the edge nothing moves, so
        // the selection keeps its shape: of 5 rows with 3 and 5 selected, a move down leaves 3
        // where it is.
        if (!list.empty() && list.front().fPos != (ADown ? d->RecordCount() : 1)) {
          for (const NavPosRec& row : list) {
            // Sought again by id, because each move shifts rows and the positions noted before the
            // sort no longer hold.
            rows->SeekID(row.fOID);
            move();
          }
        }
        // The seeks have moved the dataset's cursor, so the row that was current before is made
        // current again.
        d->GotoBookmark(bookmark);
        TNxParameters selected;
        for (size_t i = 0; i < list.size(); ++i)
          selected.AddNew(TNxParameter::CreateParam<TNxStringParameter>(Format(u"ID%d", {int(i)})))
              ->SetAsString(list[i].fOID);
        // Selects the moved rows again by id, under the names ID0, ID1 and so on; ids the dataset
        // did not find are not among them.
        grid->SelectRows(&selected);
      }
    }
  } catch (...) {
    d->EnableControls();
    throw;
  }
  d->EnableControls();
}

}  // namespace nx_nvcl
