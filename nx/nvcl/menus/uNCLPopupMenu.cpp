/*
 * Shows a tree of menu items as an action bar and runs that bar until it closes. Popup brings the
 * items up to date, links a new bar to the action manager, has LoadMenu turn items into entries,
 * lays the bar out and starts its loop. Sub-menus begin as one empty entry that SubMenuOpening
 * replaces with the real ones. While a bar shows, FPopupMenu points to it and FFinalizePopup holds
 * the closure that frees it, which runs once, from DoExitMenu or from the destructor. The item
 * control reads entry, action and style state afresh when it paints, except for its image list,
 * which it looks up once.
 */
#include "nx/nvcl/menus/uNCLPopupMenu.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/Format.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

namespace nx_nvcl {

using nx_widgets::Application;
using nx_widgets::TCustomAction;
using nx_widgets::TMenuItemControl;

const char16_t* const SStyleNotRegistered = u"A style named %s has not been registered";
const char16_t* const SActionManagerNotAssigned = u"%s ActionManager property has not been assigned";

namespace {

// The system command of the keyboard menu (Alt or F10), masked with $FFF0.
constexpr WPARAM kSysCommandKeyMenu = 0xF100;
// The group of radio items without one of their own, and of " .." items.
constexpr int kRadioGroup = 255;
// The Windows version whose menus the themed item imitates (the classic look is for older ones).
constexpr int kPlatformMajorVersion = 6;

}  // namespace

// ---------------------------------------------------------------------------
// Style

nx_widgets::TMenuItemControlClass TNxCorrectedPopupStyle::GetControlClass(nx_widgets::TCustomActionPopupMenu&,
                                                                         TMenuEntry&) {
  // Every bar of this layer is a pop-up action bar.
  if (NCLSystemStyleActive() && kPlatformMajorVersion < 6) return &nx_widgets::CreateMenuItemControl<nx_widgets::TXPStyleMenuItem>;
  return &nx_widgets::CreateMenuItemControl<TNxThemedMenuItem>;
}

// ---------------------------------------------------------------------------
// TMenuAction

TMenuAction::TMenuAction(TComponent* AOwner, TMenuItem* AMenuItem) : TCustomAction(AOwner), FMenuItem(AMenuItem) {}

bool TMenuAction::Execute() {
  if (FMenuItem && FMenuItem->OnClick) FMenuItem->OnClick(FMenuItem);
  return true;
}

// ---------------------------------------------------------------------------
// TNCLCustActionPopupMenuEx

void TNCLCustActionPopupMenuEx::LoadMenu(TMenuEntry& AClients, TMenuItem* AMenu) {
  // Entries are appended to what AClients already holds, so both callers clear it first. A null
  // AMenu adds nothing.
  if (!AMenu) return;
  TActionManager* manager = ActionManager();
  for (int i = 0; i < AMenu->Count(); ++i) {
    TMenuItem* item = AMenu->Items(i);
    TMenuEntry& client = AClients.Add();
    // The caption with the accelerator the menu's rethinking gave it.
    String caption = item->ShownCaption();
    client.Caption = caption;
    client.Item = item;
    client.Action = item->Action();
    client.Enabled = item->Enabled();
    // The placeholder has no Item, and that is how SubMenuOpening tells it from a loaded entry. A
    // visible parent gets no TMenuAction, because its OnClick belongs to the opening of the
    // sub-menu.
    if (item->Count() > 0 && item->Visible()) {
      client.Add();  // the placeholder, filled when the sub-menu opens
    } else if (!caption.empty() && !item->Action() && caption != u"-") {
      // The bar that loads the entries owns the action, so it goes with that bar and not with the
      // menu. Items with an action of their own, separators and items without a caption do not get
      // one.
      auto* action = new TMenuAction(this, item);
      if (manager) manager->AddAction(action);
      action->SetTag(item->Tag());
      action->SetHelpContext(item->HelpContext());
      action->SetAutoCheck(item->AutoCheck());
      action->OnExecute = item->OnClick;
      action->SetImageIndex(item->ImageIndex());
      action->SetVisible(item->Visible());
      action->SetChecked(item->Checked());
      action->SetHint(item->Hint());
      // DrawGlyph takes a group above 0 as the sign of a radio mark, so a radio item left in group
      // 0 has to be moved: it becomes 255, a radio item in group 3 stays in 3, and a plain item in
      // 0 keeps 0 and its check mark.
      action->SetGroupIndex(item->RadioItem() && item->GroupIndex() == 0 ? kRadioGroup : item->GroupIndex());
      action->SetShortCut(item->ShortCut());
      action->SetEnabled(item->Enabled());
      client.Action = action;
      client.Default = item->Default();
    }
    // Reached for the item's own action as well as for one made above, so either of them receives
    // the caption.
    if (auto* action = dynamic_cast<TCustomAction*>(client.Action)) {
      // The length is tested first because size() - 3 would wrap around for a shorter caption.
      // "Small .." has 8 characters: the last three match from position 5, the caption becomes
      // "Small" and a group of 0 becomes 255.
      if (caption.size() >= 3 && caption.compare(caption.size() - 3, 3, u" ..") == 0) {
        caption.resize(caption.size() - 3);
        action->SetCaption(caption);
        if (action->GroupIndex() == 0) action->SetGroupIndex(kRadioGroup);
      } else {
        action->SetCaption(caption);
      }
    }
    // Assigned a second time because the " .." may have been cut off since the first. An entry
    // without an action keeps the suffix.
    client.Caption = caption;
    client.ShortCut = item->ShortCut();
    client.HelpContext = item->HelpContext();
    client.ImageIndex = item->ImageIndex();
    client.Visible = item->Visible() && !item->LineHidden();
  }
}

void TNCLCustActionPopupMenuEx::SubMenuOpening(TMenuItemControl& AControl) {
  TXPStylePopupMenu::SubMenuOpening(AControl);
  TMenuEntry& client = AControl.Entry();
  // No entries means nothing to open, and a first entry with an Item means that the sub-menu is
  // loaded already. The parent's OnClick therefore runs once for a loaded entry, not at each
  // opening.
  if (client.Count() == 0 || client.Items(0).Item) return;
  // Still the placeholder: the item's handler may fill its sub-items now.
  TMenuItem* item = client.Item;
  if (!item) return;
  // The handler has to run before the entries are built, since LoadMenu copies the items as they
  // are at that moment.
  if (item->OnClick) item->OnClick(item);
  // What the handler added is rethought as the tree was when the menu popped up.
  item->RethinkHotkeys();
  item->RethinkLines();
  // Takes the placeholder out; LoadMenu only appends, so it would otherwise stay as an empty first
  // entry.
  client.Clear();
  LoadMenu(client, item);
}

void TNCLCustActionPopupMenuEx::WndProc(::TMessage& AMessage) {
  // Windows keeps the low four bits of WParam for its own use, so a value such as 0xF103 has to
  // match as well. Other system commands go on to the inherited handler.
  if (AMessage.Msg == WM_SYSCOMMAND && (AMessage.WParam & 0xFFF0) == kSysCommandKeyMenu) {
    AMessage.Result = 0;
    return;
  }
  TXPStylePopupMenu::WndProc(AMessage);
}

// ---------------------------------------------------------------------------
// TNCLAutoBreakPopupMenu

std::unique_ptr<nx_widgets::TMenuPopup> TNCLAutoBreakPopupMenu::CreateSubMenu() {
  // The sub-bar has no owner component; the returned pointer carries its ownership. It gets the
  // same menu as its parent because DrawGlyph asks that menu whether it is being designed, and it
  // borrows the colour map, which the closure made in Popup keeps alive.
  auto sub = std::make_unique<TNCLAutoBreakPopupMenu>(nullptr);
  sub->OnGetControlClass = OnGetControlClass;
  sub->SetPopupMenu(PopupMenu());
  sub->SetDesignable(false);
  sub->SetAnimationStyle(AnimationStyle());
  if (ColorMap()) sub->SetColorMap(ColorMap());
  return sub;
}

void TNCLAutoBreakPopupMenu::BeforeLayout() {
  TNCLCustActionPopupMenuEx::BeforeLayout();
  // Each layout starts again at the first column. Without this a bar laid out twice would put its
  // controls after the end of the previous pass.
  fNextLeft = 0;
  fNextTop = 0;
}

void TNCLAutoBreakPopupMenu::PositionControl(TMenuItemControl& AControl) {
  TNCLCustActionPopupMenuEx::PositionControl(AControl);
  // Only the size is kept from the inherited placement; the position is replaced below.
  const int h = AControl.Height(), w = AControl.Width();
  const nx_widgets::TMonitorInfo monitor = Application().MonitorFromPoint(TPoint{Left(), Top()});
  // On a monitor 1080 pixels high, 49 controls of 22 pixels reach 1078. The 50th would reach 1100,
  // so it starts a new column at the top and fNextTop becomes 22. A control that ends exactly at
  // the monitor's height still fits.
  if (monitor.Bounds.Height() < fNextTop + h) {
    // The step is the width of the control that opens the new column, so the columns line up when
    // the controls of a bar share one width.
    fNextLeft += w;
    AControl.SetBounds(fNextLeft, 0, w, h);
    fNextTop = h;
    return;
  }
  AControl.SetBounds(fNextLeft, fNextTop, w, h);
  fNextTop += h;
}

void TNCLAutoBreakPopupMenu::ControlsCreated() {
  TNCLCustActionPopupMenuEx::ControlsCreated();
  // Placed again for the new size (a shown pop-up whose entries were loaded again).
  if (Visible()) {
    const TPoint p = Position(TPoint{Left(), Top()});
    SetBounds(p.X, p.Y, Width(), Height());
  }
}

TPoint TNCLAutoBreakPopupMenu::Position(TPoint APoint) {
  // The inherited placement; this bar keeps itself on the monitor its own way.
  TPoint p = Placement(APoint);
  // A sub-bar is placed beside the selected item of its parent and keeps the inherited vertical
  // position. A root bar has no such parent and goes straight to the clamping.
  if (auto* parent = dynamic_cast<TNCLCustActionPopupMenuEx*>(ParentMenu())) {
    if (TMenuItemControl* selected = parent->Selected()) {
      const TRect r = selected->ClientBounds();
      p.X = nx_widgets::ClientToScreen(*parent, TPoint{r.Right, r.Top}).X - 6;
      const nx_widgets::TMonitorInfo monitor = Application().MonitorFromPoint(p);
      // Example with a monitor ending at 1920 and a bar 200 wide: an item whose right edge is at
      // 1800 gives 1794, and 1994 is too far. With the parent's left edge at 1650 the bar moves to
      // 1453, overlapping the parent by 3 pixels instead of 6.
      if (p.X + Width() > monitor.Bounds.Right) p.X = parent->Left() - Width() + 3;
    }
  }
  // Kept on the monitor of the top-left corner.
  const TRect m = Application().MonitorFromPoint(p).Bounds;
  // The right and bottom edges are corrected before the left and top ones, so a bar larger than
  // the monitor keeps its top-left corner in view. A width of 2000 on a monitor from 0 to 1920
  // gives -81 first and then 0.
  if (p.X + Width() > m.Left + m.Width()) p.X = m.Left + m.Width() - Width() - 1;
  if (p.X < m.Left) p.X = m.Left;
  if (p.Y + Height() > m.Top + m.Height()) p.Y = m.Top + m.Height() - Height() - 1;
  if (p.Y < m.Top) p.Y = m.Top;
  return p;
}

bool TNCLAutoBreakPopupMenu::DoKeyDown(Word AKey, TShiftState AShift) {
  // Only an item without entries is handled here, so that on a parent item the arrow keys keep
  // their inherited meaning.
  if ((AKey == VK_LEFT || AKey == VK_RIGHT) && Selected() && Selected()->Entry().Count() == 0) {
    const TRect& r = Selected()->Bounds;
    // Probes one pixel beside the selected control at the height of its top edge. A control is
    // found there only if another column adjoins; otherwise the key goes to the inherited handler.
    if (TMenuItemControl* c = ItemAtPos(TPoint{AKey == VK_LEFT ? r.Left - 1 : r.Right + 1, r.Top})) {
      SelectItem(c);
      return true;
    }
  }
  return TNCLCustActionPopupMenuEx::DoKeyDown(AKey, AShift);
}

// ---------------------------------------------------------------------------
// TNxThemedMenuItem

nx_graphics::TImageList* TNxThemedMenuItem::SystemImageList() const {
  // The flag is needed beside the pointer because null is also a valid answer: without it a
  // control with no list would search again at each drawing. The answer holds for the life of the
  // control.
  if (!FLookedUp) {
    FLookedUp = true;
    if (nx_widgets::StyleServices().Available() && !NCLSystemStyleActive())
      if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
        FSystemImageList = registry->GetImageList(u"PopupMenuImages");
  }
  return FSystemImageList;
}

void TNxThemedMenuItem::CalcBounds(TCanvas& ACanvas) {
  // The bold style is set on the shared screen menu font, so that the inherited measuring allows
  // for the wider text. It stays set after this call until DrawText or the next Popup clears it.
  if (Entry().Default) nx_widgets::ScreenMenuFont().Style |= nx_graphics::fsBold;
  TThemedMenuItem::CalcBounds(ACanvas);
  Bounds.Right += 25;
}

nx_graphics::TSize TNxThemedMenuItem::ImageSize() const {
  // Under a custom style the size is fixed, whatever the size of the images that DrawGlyph draws.
  if (SystemImageList()) return nx_graphics::TSize{20, 20};
  return TThemedMenuItem::ImageSize();
}

void TNxThemedMenuItem::DrawText(TCanvas& ACanvas, const TRect& ARect, const String& AText) {
  nx_widgets::ScreenMenuFont().Style &= ~unsigned(nx_graphics::fsBold);
  TThemedMenuItem::DrawText(ACanvas, ARect, AText);
}

void TNxThemedMenuItem::DrawGlyph(TCanvas& ACanvas, const TRect& ARect) {
  // With the popup list there are two layers: first an image from a list named in the hint, or
  // else a check or radio mark, and then the entry's own image over it. Without the list the
  // inherited drawing does everything.
  nx_graphics::TImageList* list = SystemImageList();
  if (!list) {
    TThemedMenuItem::DrawGlyph(ACanvas, ARect);
    return;
  }
  const TRect item = ClientBounds();
  const int h = item.Height();
  auto* action = dynamic_cast<TCustomAction*>(Entry().Action);
  auto drawAt = [&](nx_graphics::TImageList& AList, int AIndex) {
    // An index outside the list draws nothing. The image is centred in a square as high as the
    // item: for a height of 24 and an image of 16, it starts 4 pixels in, plus the scaled margin
    // on the left.
    if (AIndex < 0 || AIndex >= AList.Count()) return;
    AList.Draw(ACanvas, item.Left + CFxDPIScaling::ScaleByFontHeight(2) + (h - AList.Width()) / 2,
               item.Top + (h - AList.Height()) / 2, AIndex);
  };
  bool drawn = false;
  // The hint names an image list: "text~List" or "text~Normal~Selected".
  if (action && action->ImageIndex() >= 0) {
    const String hint = action->Hint();
    const size_t first = hint.find(u'~');
    if (first != String::npos) {
      String name = hint.substr(first + 1);
      const size_t second = name.find(u'~');
      // For the hint "Open~Small~SmallHot" the name is first "Small~SmallHot"; a selected item
      // then takes "SmallHot" and any other "Small". With "Open~Small" both states use "Small".
      if (second != String::npos) name = Selected() ? name.substr(second + 1) : name.substr(0, second);
      if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
        if (nx_graphics::TImageList* named = registry->GetImageList(name)) {
          // A name that the registry does not know leaves drawn false, so a checked item still
          // gets its mark below.
          drawAt(*named, action->ImageIndex());
          drawn = true;
        }
    }
  }
  if (!drawn && action && action->Checked()) {
    const auto* menuAction = dynamic_cast<TMenuAction*>(action);
    // LoadMenu copies the item's Tag to the action, so an item in group 0 can also ask for the
    // radio mark with a Tag of 255.
    const bool radio = action->GroupIndex() > 0 || (menuAction && menuAction->Tag() == kRadioGroup);
    // The list holds each mark twice, the selected form two places after the plain one: 4 and 6
    // for the check mark, 8 and 10 for the radio mark, and 0 and 2 for the arrow in
    // DrawSubMenuArrow.
    drawAt(*list, radio ? (Selected() ? 10 : 8) : (Selected() ? 6 : 4));
  }
  // The item's own image: greyed while the item is disabled (not while designed); large icons
  // of a square list smaller than 32 pixels are placed as 32 pixels high.
  nx_graphics::TImageList* images = nx_widgets::TCustomActionPopupMenu::ImagesOf(*this);
  const int index = Entry().ImageIndex;
  if (images && index >= 0 && index < images->Count()) {
    auto* bar = dynamic_cast<nx_widgets::TCustomActionPopupMenu*>(&Popup());
    const nx_widgets::TActionBarItem* clients = bar ? bar->RootActionClient() : nullptr;
    int glyphHeight = images->Height();
    // For a 24 x 24 list in an item 40 pixels high, the image starts at (40 - 32) / 2 = 4 instead
    // of 8.
    if (clients && !clients->SmallIcons && images->Width() == images->Height() && images->Height() < 32)
      glyphHeight = 32;
    auto* own = dynamic_cast<TNCLCustActionPopupMenuEx*>(&Popup());
    const bool designing = own && own->PopupMenu() && (own->PopupMenu()->ComponentState() & csDesigning);
    const int x = item.Left + 10, y = item.Top + (h - glyphHeight) / 2;
    if (Entry().IsEnabled() || designing) {
      images->Draw(ACanvas, x, y, index);
    } else {
      const nx_graphics::TSurface greyed = GreyedImage(images->Image(index));
      ACanvas.AlphaDraw(nx_graphics::Bounds(x, y, images->Width(), images->Height()), greyed, greyed.BoundsRect(), 255,
                        true);
    }
  }
}

void TNxThemedMenuItem::DrawSubMenuArrow(TCanvas& ACanvas, const TRect& ARect) {
  nx_graphics::TImageList* list = SystemImageList();
  if (!list) {
    TThemedMenuItem::DrawSubMenuArrow(ACanvas, ARect);
    return;
  }
  const TRect item = ClientBounds();
  const int index = Selected() ? 2 : 0;
  if (index < list->Count())
    list->Draw(ACanvas, item.Right - list->Width() - 2, item.Top + (item.Height() - list->Height()) / 2, index);
}

// ---------------------------------------------------------------------------
// TNCLCustPopupMenu

TNCLCustPopupMenu::TNCLCustPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {
  FActionManager = new TActionManager(this);
  // Asks to be told when the manager is freed on its own, so that Notification can clear the
  // pointer.
  FActionManager->FreeNotification(this);
  nx_widgets::TPopupList::Add(this);
  if (!(ComponentState() & (csDesigning | csLoading))) {
    nx_widgets::TActionBarStyleList& styles = nx_widgets::ActionBarStyles();
    FActionManager->SetStyle(styles.Find(styles.DefaultStyleName()));
    // The menu owns this style and the manager only points to it, which the destructor has to
    // respect.
    fCorrectedStyle = std::make_unique<TNxCorrectedPopupStyle>();
    SetStyle(fCorrectedStyle.get());
  }
}

TNCLCustPopupMenu::~TNCLCustPopupMenu() {
  if (FPopupMenu) {
    // The handler is detached before closing, so that CloseMenu cannot reach DoExitMenu and call
    // OnExitMenu on a menu that is being destroyed. The clean-up it would have done follows here.
    FPopupMenu->OnExitMenuLoop = nullptr;
    FPopupMenu->CloseMenu();
    if (FFinalizePopup) {
      // Moved out and cleared before the call, so that the closure cannot run a second time.
      const std::function<void()> finalize = std::move(FFinalizePopup);
      FFinalizePopup = nullptr;
      finalize();
    }
  }
  nx_widgets::TPopupList::Remove(this);
  // The manager must let go of the menu's own style before that style is freed. A style set from
  // elsewhere is left in place.
  if (FActionManager && FActionManager->Style() == fCorrectedStyle.get()) FActionManager->SetStyle(nullptr);
  fCorrectedStyle.reset();
}

void TNCLCustPopupMenu::Notification(TComponent* AComponent, ::TOperation AOperation) {
  TPopupMenu::Notification(AComponent, AOperation);
  if (AOperation == ::TOperation::opRemove && AComponent == FActionManager) FActionManager = nullptr;
}

TActionBarStyle* TNCLCustPopupMenu::Style() const { return FActionManager ? FActionManager->Style() : nullptr; }

void TNCLCustPopupMenu::SetStyle(TActionBarStyle* AValue) {
  if (FActionManager) FActionManager->SetStyle(AValue);
}

bool TNCLCustPopupMenu::StyleNameStored(const TNCLCustPopupMenu* AAncestor) const {
  // Styles are compared as objects, not by name.
  if (AAncestor) return Style() != AAncestor->Style();
  nx_widgets::TActionBarStyleList& styles = nx_widgets::ActionBarStyles();
  return Style() != styles.Find(styles.DefaultStyleName());
}

String TNCLCustPopupMenu::StyleNameToWrite() const {
  if (TActionBarStyle* style = Style()) return style->GetStyleName();
  // Without a style the first registered one lends its name. With none registered the name is
  // empty, which ReadStyleName ignores.
  nx_widgets::TActionBarStyleList& styles = nx_widgets::ActionBarStyles();
  return styles.Count() > 0 ? styles.Styles(0)->GetStyleName() : String();
}

void TNCLCustPopupMenu::ReadStyleName(const String& AName) {
  if (AName.empty()) return;
  TActionBarStyle* style = nx_widgets::ActionBarStyles().Find(AName);
  if (!style) {
    // While designed the form goes on loading: the application's handler shows the fault.
    if (!(ComponentState() & csDesigning)) throw EActionBandsError(Format(SStyleNotRegistered, {AName}));
    // ApplicationHandleException receives only the sender, so the error is thrown and caught on
    // the spot to be the current exception while it runs.
    try {
      throw EActionBandsError(Format(SStyleNotRegistered, {AName}));
    } catch (const EActionBandsError&) {
      ApplicationHandleException(this);
    }
    return;
  }
  SetStyle(style);
}

void TNCLCustPopupMenu::Popup(int AX, int AY) {
  if (FPopupMenu) return;
  // A point far off every screen is brought near first; the clamp then puts the bar on the
  // monitor, without sums that leave the 32-bit range.
  AX = nx_graphics::HeldWithin(AX, nx_graphics::kMaxSurfaceSide);
  AY = nx_graphics::HeldWithin(AY, nx_graphics::kMaxSurfaceSide);
  // A default item is measured in the bold screen menu font, which its drawing turns back; a
  // menu measured but closed before it was drawn left it bold. Each menu starts plain.
  nx_widgets::ScreenMenuFont().Style &= ~unsigned(nx_graphics::fsBold);
  // The point and OnPopup.
  TPopupMenu::Popup(AX, AY);
  if (!(ComponentState() & csDesigning)) {
    // The items are updated from their actions first, then accelerators and separators are worked
    // out, and LoadMenu further down copies the result. In another order the bar would show stale
    // captions.
    for (int i = 0; i < Items()->Count(); ++i) Items()->Items(i)->InitiateAction();
    Items()->RethinkHotkeys();
    Items()->RethinkLines();
  }

  FPopupMenu = new TNCLAutoBreakPopupMenu(nullptr);
  if (FActionManager) FActionManager->ClearActionBars();
  FPopupMenu->SetDesignable(false);
  FPopupMenu->SetAnimationStyle(nx_widgets::TAnimationStyle::asNone);
  FPopupMenu->SetPopupMenu(this);
  FPopupMenu->OnGetControlClass = OnGetControlClass;
  if (FActionManager) FActionManager->SetImages(Images());
  if (FActionManager) {
    nx_widgets::TActionBarItem& bar = FActionManager->AddActionBar();
    bar.Vertical = true;
    bar.AutoSize = false;
    // Gives the bar its ActionClient. Without a manager this step is skipped, and the check below
    // turns that into an error.
    bar.SetActionBar(FPopupMenu);
  }
  if (!FPopupMenu->ActionClient()) {
    // Freed before the error, so that the menu opens again afterwards.
    if (FActionManager) FActionManager->ClearActionBars();
    delete FPopupMenu;
    FPopupMenu = nullptr;
    throw EActionBandsError(Format(SActionManagerNotAssigned, {Name()}));
  }

  // The bar holds only a plain pointer to the colour map, so the closure below shares its
  // ownership.
  std::shared_ptr<nx_widgets::TCustomActionBarColorMap> colorMap = Style()->CreateColorMap(*FPopupMenu);
  FPopupMenu->SetColorMap(colorMap.get());
  FPopupMenu->ClearClients();
  FPopupMenu->LoadMenu(*FPopupMenu->ActionClient(), Items());
  // Laid out where it will show, so that the monitor of that place counts.
  FPopupMenu->SetBounds(AX, AY, FPopupMenu->Width(), FPopupMenu->Height());
  FPopupMenu->RecreateControls();

  TNCLCustActionPopupMenuEx* popup = FPopupMenu;
  FFinalizePopup = [this, popup, colorMap]() mutable {
    // The order matters: the manager drops its reference while the bar still exists, then the bar
    // is deleted, and only then is the colour map released that the bar points to.
    if (FActionManager) FActionManager->ClearActionBars();
    delete popup;
    colorMap.reset();
    if (FPopupMenu == popup) FPopupMenu = nullptr;
  };
  FPopupMenu->OnExitMenuLoop = [this](TObject* ASender) { DoExitMenu(ASender); };
  // The bar may already be deleted through DoExitMenu when this returns, so nothing after it may
  // use FPopupMenu.
  FPopupMenu->Popup(AX, AY);
}

void TNCLCustPopupMenu::DoExitMenu(TObject*) {
  if (FFinalizePopup) {
    const std::function<void()> finalize = std::move(FFinalizePopup);
    FFinalizePopup = nullptr;
    finalize();
  }
  // Called after the clean-up, so a handler finds MenuActive() false and may open the menu again.
  if (OnExitMenu) OnExitMenu(this);
}

}  // namespace nx_nvcl
