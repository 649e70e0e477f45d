/*
 * Runs the life of a control: its place in a parent, its window, its messages, focus, layout and
 * painting. Messages enter through PerformMessage, pass the style hook and reach WndProc, which
 * sorts them into mouse, key, paint and text steps. A windowed control frees its children with
 * itself and makes its window only when one is needed. SetBounds moves that window and has the
 * children laid out again by Realign. Event handlers may destroy the control they were called for,
 * so fGone is tested before work goes on after them.
 */
#include "platform/widgets/kernel/Controls.h"

#include "platform/widgets/kernel/Docking.h"

#include "platform/runtime/Locale.h"
#include "platform/runtime/Scope.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <limits>

namespace nx_widgets {

using nx_graphics::IntersectRect;
using nx_graphics::TRasterCanvas;
using nx_graphics::TRegionCombine;

// A mouse message's key flags have no bit for Alt, so the result never holds ssAlt. KeyMessage
// takes its shift state from the application instead.
TShiftState MouseKeysToShiftState(WPARAM AKeys) {
  TShiftState s = 0;
  if (AKeys & MK_SHIFT) s |= ssShift;
  if (AKeys & MK_CONTROL) s |= ssCtrl;
  if (AKeys & MK_LBUTTON) s |= ssLeft;
  if (AKeys & MK_RBUTTON) s |= ssRight;
  if (AKeys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

bool IsPopupWindow(const TControl* AControl) {
  auto* w = dynamic_cast<const TWinControl*>(AControl);
  return w && w->PopupWindow();
}

// Stops at a pop-up window even when that has a parent, because its place and pixels do not lie
// inside the parent's window. GetParentForm goes past it to the root.
TControl* TopLevelOf(const TControl* AControl) {
  const TControl* c = AControl;
  while (c && c->Parent() && !IsPopupWindow(c)) c = c->Parent();
  return const_cast<TControl*>(c);
}

// A control counts as within itself; a null control or a null ancestor gives False.
bool IsWithin(const TControl* AControl, const TControl* AAncestor) {
  for (const TControl* c = AControl; c; c = c->Parent())
    if (c == AAncestor) return true;
  return false;
}

TWinControl* DeepestWindowAt(TWinControl& ATop, TPoint& APoint) {
  TWinControl* target = &ATop;
  APoint = TPoint{APoint.X - target->ClientOrigin().X, APoint.Y - target->ClientOrigin().Y};
  // The cast holds because ControlAtPos is asked for windowed controls only. Disabled children are
  // found too.
  while (auto* child = static_cast<TWinControl*>(target->ControlAtPos(APoint, true, true))) {
    // From the parent's client area into the child's: with the child at Left 10 and a frame of 2,
    // x 15 becomes 15 - 10 - 2 = 3.
    APoint = TPoint{APoint.X - child->Left() - child->ClientOrigin().X, APoint.Y - child->Top() - child->ClientOrigin().Y};
    target = child;
  }
  return target;
}

TPoint ClientToScreen(const TControl& AControl, TPoint APoint) {
  // ClientToTop already counts the frame of the top-level window, so only that window's own place
  // is missing. For a frameless control at Left 20 on a frameless window at Left 100, x 5 becomes
  // 25 and then 125.
  const TPoint top = AControl.ClientToTop(APoint);
  const TControl* topLevel = TopLevelOf(&AControl);
  return TPoint{topLevel->Left() + top.X, topLevel->Top() + top.Y};
}

TCustomForm* GetParentForm(const TControl* AControl) {
  const TControl* c = AControl;
  while (c && c->Parent()) c = c->Parent();
  // Null when the root of the parent chain is not a form.
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// The call is qualified because the derived parts are already gone here. When BeforeDestruction
// ran earlier, fGone makes this one do nothing.
TControl::~TControl() { TControl::BeforeDestruction(); }

void TControl::BeforeDestruction() {
  if (fGone) return;
  // Set before the rest, so calls that come back during the teardown see a control on its way out.
  // The parent is left last; until then Parent() still answers.
  fGone = true;
  Forget();
  DockingControlGone(*this);
  if (fParent) fParent->RemoveControl(this);
}

void TControl::Forget() { Application().ControlGone(this); }

TComponent* TControl::GetParentComponent() const { return fParent; }

TBasicAction* TControl::Action() const { return fActionLink ? fActionLink->Action() : nullptr; }

void TControl::SetAction(TBasicAction* AValue) {
  if (!AValue) {
    // The link's destructor takes it off the action's list. The control keeps the values it last
    // took.
    fActionLink.reset();
    return;
  }
  if (!fActionLink) {
    fActionLink = CreateActionLink();
    fActionLink->OnChange = [this](TObject* ASender) {
      // A freed action reports null here: the control keeps its values, and its link stays for the
      // next action.
      if (ASender) ActionChange(ASender, false);
    };
  }
  // Setting the link's action reports the change (OnChange above).
  fActionLink->SetAction(AValue);
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink() {
  return std::make_unique<TControlActionLink>(this);
}

bool TControl::ShowHint() const {
  // The question climbs until a control that does not follow its parent, or one without a parent,
  // answers with its own flag.
  if (fParentShowHint && fParent) return fParent->ShowHint();
  return fShowHint;
}

void TControl::SetBiDiMode(TBiDiMode AValue) {
  if (fBiDiMode == AValue) return;
  fBiDiMode = AValue;
  Perform(CM_BIDIMODECHANGED);
  Invalidate();
}

bool TControl::UseRightToLeftAlignment() const {
  return SysLocaleMiddleEast() && fBiDiMode == TBiDiMode::bdRightToLeft;
}

void TControl::ActionChange(TObject* Sender, bool ACheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (!action) return;
  // With ACheckDefaults the action fills in only an empty text or hint, and switches off only what
  // is still enabled or visible. Without it, as SetAction's handler calls this, all four values
  // are overwritten.
  if (!ACheckDefaults || Text().empty()) SetText(action->Caption());
  if (!ACheckDefaults || Enabled()) SetEnabled(action->Enabled());
  if (!ACheckDefaults || Visible()) SetVisible(action->Visible());
  if (!ACheckDefaults || fHint.empty()) fHint = action->Hint();
}

TRect TControl::ClientRect() const {
  const TSpacing n = NonClientWidths();
  // A frame wider than the control gives an empty client area, not a negative one: width 3 with 2
  // on each side gives max(0, -1) = 0.
  return TRect{0, 0, std::max(0, fWidth - n.Left - n.Right), std::max(0, fHeight - n.Top - n.Bottom)};
}

TPoint TControl::ClientOrigin() const {
  const TSpacing n = NonClientWidths();
  return TPoint{n.Left, n.Top};
}

TRect TControl::ClientRectInWindow() const {
  const TRect r = ClientRect();
  const TPoint o = ClientOrigin();
  return TRect{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == fParent) return;
  // Both checks run before the old parent is left, so a refused parent changes nothing here. A
  // ring of parents would keep the loops that climb through Parent() from ending.
  if (AParent == this) throw EInvalidOperation(u"A control cannot be its own parent");
  for (TWinControl* p = AParent; p; p = p->Parent())
    if (p == this) throw EInvalidOperation(u"A control cannot be a parent of its own parent");
  if (fParent) {
    // A graphic control invalidates through its parent, so this must come before RemoveControl
    // cuts the tie.
    Invalidate();
    fParent->RemoveControl(this);
  }
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
    Invalidate();
    // The new parent arranges its children again, whatever the child's alignment: an
    // aligned child takes its place, and a parent that sizes itself to its children fits
    // the new one.
    AParent->Realign();
  }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Places and sizes are held within the drawing layer's plane, so the edges (a place plus
  // a size) and the sums the layout makes of them stay within 32 bits.
  ALeft = nx_graphics::HeldWithin(ALeft, nx_graphics::kMaxPlace);
  ATop = nx_graphics::HeldWithin(ATop, nx_graphics::kMaxPlace);
  AWidth = nx_graphics::HeldWithin(AWidth, 0, nx_graphics::kMaxPlace);
  AHeight = nx_graphics::HeldWithin(AHeight, 0, nx_graphics::kMaxPlace);
  const TRect old = BoundsRect();
  const bool resized = AWidth != fWidth || AHeight != fHeight;
  if (old != TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight}) {
    // The parent repaints the place that is left and, below, the place that is taken.
    if (fParent) fParent->InvalidateRect(old);
    fLeft = ALeft;
    fTop = ATop;
    fWidth = AWidth;
    fHeight = AHeight;
    if (fParent) fParent->InvalidateRect(BoundsRect());
    BoundsChanged(resized);
    if (resized) Resize();
  }
  // A placement made by the parent's layout must neither overwrite the anchor record nor ask for
  // another layout. Any other call records the anchors anew, even when the bounds did not change.
  if (!fAligning) {
    UpdateAnchorRules();
    RequestAlign();
  }
}

void TControl::ChangeScale(int AM, int AD) {
  if (AD <= 0 || AM == AD) return;
  auto scaled = [AM, AD](int AValue) { return nx_graphics::MulDiv(AValue, AM, AD); };
  // A window without a parent keeps its place and its frame, and only the client area is scaled. A
  // client width of 300 with a frame of 2 on each side, scaled by 3/2, gives 450 + 4 = 454.
  if (!fParent && dynamic_cast<TWinControl*>(this)) {
    const TSpacing nc = NonClientWidths();
    const TRect client = ClientRect();
    SetBounds(fLeft, fTop, scaled(client.Width()) + nc.Left + nc.Right, scaled(client.Height()) + nc.Top + nc.Bottom);
    return;
  }
  // The edges are scaled and the size taken from them, so controls that touch still touch
  // afterwards. One that ends at 11 and a neighbour that starts there both use scaled(11), however
  // it rounds.
  const int left = scaled(fLeft), top = scaled(fTop);
  SetBounds(left, top, scaled(fLeft + fWidth) - left, scaled(fTop + fHeight) - top);
}

void TControl::SetBoundsByAlign(int ALeft, int ATop, int AWidth, int AHeight) {
  fAligning = true;
  try {
    SetBounds(ALeft, ATop, AWidth, AHeight);
  } catch (...) {
    // Cleared on the failing path too (an OnResize handler may throw), or later calls of SetBounds
    // would still pass for the layout's own.
    fAligning = false;
    throw;
  }
  fAligning = false;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::RequestAlign() {
  if (fParent && fAlign != TAlign::alNone) fParent->Realign();
}

void TControl::UpdateAnchorRules() {
  // The layout measures anchors from this snapshot: the control's bounds together with the size of
  // the parent's padded client area at the same moment. A parent size of 0 means there is no
  // usable snapshot yet.
  fAnchorBounds = BoundsRect();
  if (fParent) {
    const TRect r = fParent->AdjustClientRect();
    fAnchorParentWidth = r.Width();
    fAnchorParentHeight = r.Height();
  } else {
    fAnchorParentWidth = fAnchorParentHeight = 0;
  }
}

void TControl::SetAlign(TAlign AValue) {
  if (fAlign == AValue) return;
  const TAlign old = fAlign;
  fAlign = AValue;
  // A control moved between a vertical side (left, right) and a horizontal side (top, bottom)
  // takes along the size its old side gave it: its width becomes its height and back, so a
  // splitter keeps its thickness. Not while it is read from a stream, which sets its own size.
  auto vertical = [](TAlign A) { return A == TAlign::alLeft || A == TAlign::alRight; };
  auto horizontal = [](TAlign A) { return A == TAlign::alTop || A == TAlign::alBottom; };
  const TComponentState state = ComponentState();
  if (!(state & csLoading) && (!(state & csDesigning) || fParent) &&
      ((vertical(old) && horizontal(AValue)) || (horizontal(old) && vertical(AValue))))
    SetBounds(fLeft, fTop, fHeight, fWidth);
  // From here on the anchors place the control, so they count from where it stands now.
  if (AValue == TAlign::alNone) UpdateAnchorRules();
  if (fParent && (old != TAlign::alNone || AValue != TAlign::alNone)) fParent->Realign();
}

void TControl::SetAnchors(TAnchors AValue) {
  fAnchors = AValue;
  UpdateAnchorRules();
}

void TControl::SetMargins(const TSpacing& AValue) {
  fMargins = AValue;
  if (fAlignWithMargins) RequestAlign();
}

void TControl::SetAlignWithMargins(bool AValue) {
  fAlignWithMargins = AValue;
  RequestAlign();
}

void TControl::Show() {
  if (Parent()) Parent()->ShowControl(this);
  SetVisible(true);
}

void TControl::SetVisible(bool AValue) {
  if (fVisible == AValue) return;
  // Invalidate of a graphic control does nothing while it is hidden. Hiding therefore invalidates
  // before the flag changes, and showing after it.
  if (!AValue) Invalidate();
  fVisible = AValue;
  if (AValue) Invalidate();
  Perform(CM_VISIBLECHANGED, AValue ? 1 : 0);
  DockNotify(CM_VISIBLECHANGED, AValue ? 1 : 0, 0);
  // The layout passes over hidden controls, so an aligned one gives its strip back or claims it
  // again.
  if (fParent && fAlign != TAlign::alNone) fParent->Realign();
}

void TControl::SetEnabled(bool AValue) {
  if (fEnabled == AValue) return;
  fEnabled = AValue;
  Perform(CM_ENABLEDCHANGED, AValue ? 1 : 0);
  Invalidate();
}

bool TControl::Showing() const {
  // Asks only the Visible flags, not whether there is a window; IsSeen asks for that as well.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible()) return false;
  return true;
}

String TControl::Text() const { return fText; }

bool TControl::ExecuteAction(TBasicAction* AAction) {
  if (!AAction || !AAction->HandlesTarget(this)) return false;
  AAction->ExecuteTarget(this);
  return true;
}

bool TControl::UpdateAction(TBasicAction* AAction) {
  if (!AAction || !AAction->HandlesTarget(this)) return false;
  AAction->UpdateTarget(this);
  return true;
}

void TControl::SetName(const String& AValue) {
  // While designing, a text that equals the name follows a renaming: Button1 renamed to OkButton
  // shows OkButton, and a text of its own stays. The comparison must run before the base changes
  // the name.
  const bool follow = (ComponentState() & csDesigning) && !(ComponentState() & csLoading) && Text() == Name();
  TComponent::SetName(AValue);
  if (follow) SetText(AValue);
}

void TControl::SetText(const String& AValue) {
  if (fText == AValue) return;
  fText = AValue;
  Perform(CM_TEXTCHANGED);
  Invalidate();
  DockNotify(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&fText));
}

void TControl::SetColor(TColor AValue) {
  if (fColor == AValue) return;
  fColor = AValue;
  Perform(CM_COLORCHANGED);
  Invalidate();
}

void TControl::SetFont(const TFont& AValue) {
  if (fFont == AValue) return;
  fFont = AValue;
  Perform(CM_FONTCHANGED);
  Invalidate();
}

TPoint TControl::ClientToTop(TPoint APoint) const {
  // Through each window's frame into the window, then to the window's place in its parent;
  // the top-level window's pixels hold its frame too.
  for (const TControl* c = this;; c = c->Parent()) {
    const TPoint o = c->ClientOrigin();
    APoint.X += o.X;
    APoint.Y += o.Y;
    if (!c->Parent() || IsPopupWindow(c)) break;
    APoint.X += c->Left();
    APoint.Y += c->Top();
  }
  return APoint;
}

TPoint TControl::TopToClient(TPoint APoint) const {
  // The way up only shifts the point, so knowing where (0, 0) lands is enough to undo it.
  const TPoint origin = ClientToTop(TPoint{0, 0});
  return TPoint{APoint.X - origin.X, APoint.Y - origin.Y};
}

namespace {
TControlStyleMessageHandler gStyleMessageHandler = nullptr;
TControlDestroyHandler gStyleDestroyHandler = nullptr;
}  // namespace

// One pair of handlers serves the whole program; null in either place switches that hook off.
void SetControlStyleHandlers(TControlStyleMessageHandler AOnMessage, TControlDestroyHandler AOnDestroy) {
  gStyleMessageHandler = AOnMessage;
  gStyleDestroyHandler = AOnDestroy;
}

namespace {
TContextPopupHandler gContextPopupHandler = nullptr;
TMenuShortCutHandler gMenuShortCutHandler = nullptr;

// The pop-up menus of AControl and its parents, then the menu of its form, are asked in turn
// whether the key is one of their items' short cuts; the first that runs an item takes it.
bool MenusTakeShortCut(TWinControl& AControl, Word AKey, TShiftState AShift) {
  if (!gMenuShortCutHandler) return false;
  for (TControl* c = &AControl; c; c = c->Parent())
    if (TComponent* menu = c->PopupMenuComponent(); menu && gMenuShortCutHandler(*menu, AKey, AShift)) return true;
  TCustomForm* form = GetParentForm(&AControl);
  return form && form->Menu() && gMenuShortCutHandler(*form->Menu(), AKey, AShift);
}
}  // namespace

void SetContextPopupHandler(TContextPopupHandler AHandler) { gContextPopupHandler = AHandler; }
void SetMenuShortCutHandler(TMenuShortCutHandler AHandler) { gMenuShortCutHandler = AHandler; }

void TControl::SetPopupMenuComponent(TPopupMenu* AMenu, TComponent* AComponent) {
  if (fPopupMenu == AMenu) return;
  // The free notification brings the menu's end to Notification, which clears both pointers.
  // Without it ContextMenu would go on to use a freed menu. The old menu's notification is given
  // up before the pointers change.
  if (fPopupMenuComponent) fPopupMenuComponent->RemoveFreeNotification(this);
  fPopupMenu = AMenu;
  fPopupMenuComponent = AComponent;
  if (fPopupMenuComponent) fPopupMenuComponent->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove && AComponent && AComponent == fPopupMenuComponent) {
    fPopupMenu = nullptr;
    fPopupMenuComponent = nullptr;
  }
}

void TControl::ContextMenu(TMessage& AMessage) {
  // LParam is the screen point of the mouse, or -1 from the keyboard: then the menu opens at
  // the control's client origin.
  if (fPopupMenu && gContextPopupHandler) {
    const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
    const TPoint point = AMessage.LParam == -1 ? ClientToScreen(*this, TPoint{0, 0}) : TPoint{m.XPos(), m.YPos()};
    if (gContextPopupHandler(*this, *fPopupMenu, point)) {
      AMessage.Result = 1;
      return;
    }
  }
  // Without a menu, or when the handler did not take the request, the parent is asked with the
  // same message. A keyboard request keeps its -1, so the menu opens at the origin of the ancestor
  // that has one.
  if (fParent && !fGone) fParent->PerformMessage(AMessage);
}

LRESULT TControl::Perform(Cardinal AMsg, WPARAM AWParam, LPARAM ALParam) {
  // Delivered directly within this call and without a window, so it also serves graphic controls
  // and controls whose window is not made yet.
  TMessage m{AMsg, AWParam, ALParam, 0};
  PerformMessage(m);
  return m.Result;
}

namespace {
bool IsButtonPress(Cardinal AMsg) {
  switch (AMsg) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: return true;
    default: return false;
  }
}
}  // namespace

void TControl::PerformMessage(TMessage& AMessage) {
  // Adding WM_NCMOUSEOFFSET turns a press on the frame into the matching client message, so both
  // kinds count. Every form up the parent chain is told, as long as no handler on the way destroys
  // this control.
  if (IsButtonPress(AMessage.Msg) || IsButtonPress(AMessage.Msg + WM_NCMOUSEOFFSET))
    for (TControl* c = this; c && !fGone; c = c->Parent())
      if (auto* form = dynamic_cast<TCustomForm*>(c)) form->SendCancelMode(this);
  // Only windowed controls go through the style hook. When it answers True the message is finished
  // and WndProc does not see it.
  if (gStyleMessageHandler && !fGone)
    if (auto* w = dynamic_cast<TWinControl*>(this); w && gStyleMessageHandler(w, AMessage)) return;
  WndProc(AMessage);
}

void TControl::WndProc(TMessage& AMessage) {
  // Messages of this range that MouseMessage has no case for reach DefaultHandler from there.
  if (AMessage.Msg >= WM_MOUSEFIRST && AMessage.Msg <= WM_MOUSELAST) {
    MouseMessage(AMessage);
    return;
  }
  if (AMessage.Msg == WM_CONTEXTMENU) {
    ContextMenu(AMessage);
    return;
  }
  DefaultHandler(AMessage);
}

void TControl::MouseMessage(TMessage& AMessage) {
  const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
  const TShiftState shift = MouseKeysToShiftState(AMessage.WParam);
  const int x = m.XPos(), y = m.YPos();
  TApplication& app = Application();
  switch (AMessage.Msg) {
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const TMouseButton b = AMessage.Msg == WM_LBUTTONDOWN   ? TMouseButton::mbLeft
                             : AMessage.Msg == WM_RBUTTONDOWN ? TMouseButton::mbRight
                                                              : TMouseButton::mbMiddle;
      // The control that is pressed keeps the mouse until the button is released.
      if (b == TMouseButton::mbLeft) {
        fClicked = true;
        app.SetCapture(this);
      }
      MouseDown(b, shift, x, y);
      break;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      // The second press of a double-click: DblClick instead of a click when released.
      const TMouseButton b = AMessage.Msg == WM_LBUTTONDBLCLK   ? TMouseButton::mbLeft
                             : AMessage.Msg == WM_RBUTTONDBLCLK ? TMouseButton::mbRight
                                                                : TMouseButton::mbMiddle;
      if (b == TMouseButton::mbLeft) {
        fClicked = false;
        app.SetCapture(this);
      }
      DblClick();
      // ssDouble lets a handler tell the second press from the first.
      if (!fGone) MouseDown(b, shift | ssDouble, x, y);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const TMouseButton b = AMessage.Msg == WM_LBUTTONUP   ? TMouseButton::mbLeft
                             : AMessage.Msg == WM_RBUTTONUP ? TMouseButton::mbRight
                                                            : TMouseButton::mbMiddle;
      // A click needs a press that began here, the capture still held and a release inside the
      // client area. Dragging out and letting go gives only MouseUp.
      const bool clicked =
          b == TMouseButton::mbLeft && fClicked && app.Capture() == this && ClientRect().Contains(x, y);
      if (b == TMouseButton::mbLeft) fClicked = false;
      // Released before Click, so a handler that captures the mouse anew does not lose it again
      // right away.
      if (b == TMouseButton::mbLeft && app.Capture() == this) app.ReleaseCapture();
      if (clicked) Click();
      if (!fGone) MouseUp(b, shift, x, y);
      // The right button's release asks for the context menu at the mouse, on the screen.
      if (b == TMouseButton::mbRight && !fGone) {
        const TPoint p = ClientToScreen(*this, TPoint{x, y});
        Perform(WM_CONTEXTMENU, 0, PointToLParam(p.X, p.Y));
      }
      break;
    }
    default: DefaultHandler(AMessage);
  }
}

void TControl::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (OnMouseDown) OnMouseDown(this, AButton, AShift, AX, AY);
}

void TControl::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (OnMouseUp) OnMouseUp(this, AButton, AShift, AX, AY);
}

void TControl::Click() {
  // The control's own handler, else the action it shows.
  if (OnClick)
    OnClick(this);
  else if (fActionLink)
    fActionLink->Execute();
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

// A plain control has neither a window nor a way to its parent's pixels here; graphic and windowed
// controls override both.
void TControl::Invalidate() {}
void TControl::Update() {}

// ---------------------------------------------------------------------------
// TGraphicControl

void TGraphicControl::Invalidate() {
  if (Parent() && Visible()) Parent()->InvalidateRect(BoundsRect());
}

void TGraphicControl::Update() {
  if (Parent()) Parent()->Update();
}

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() { TWinControl::BeforeDestruction(); }

void TWinControl::BeforeDestruction() {
  if (fGone) return;
  // The style engine lets go of the control (and of its children's hooks) first.
  if (gStyleDestroyHandler) gStyleDestroyHandler(this);
  // The window goes first (with the children's), then the children themselves.
  DestroyHandle();
  // Each child leaves fControls through RemoveControl in its own teardown, which is what brings
  // the loop to its end. Taking them from the back frees the front of the z-order first.
  while (!fControls.empty()) {
    TControl* c = fControls.back();
    TObject::Free(c);
  }
  TControl::BeforeDestruction();
}

void TWinControl::Forget() {
  // The form moves the focus off the control first, then the application forgets it.
  if (TCustomForm* form = GetParentForm(this); form && form != this) form->ControlGone(this);
  TControl::Forget();
}

HWND TWinControl::Handle() {
  if (!fHandle) {
    if (fGone) throw EInvalidOperation(u"The control is being destroyed");
    // When the parent makes its window it also makes those of its children, so this control may
    // have one on return; hence the second test of fHandle.
    if (Parent()) Parent()->HandleNeeded();
    if (!fHandle) CreateHandle();
  }
  return fHandle;
}

void TWinControl::CreateHandle() {
  CreateWnd();
  Invalidate();
  for (TControl* c : std::vector<TControl*>(fControls))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
}

void TWinControl::CreateWnd() {
  TApplication& app = Application();
  TWindowParams p;
  p.Parent = Parent() ? Parent()->fHandle : 0;
  if (fPopupWindow && Parent()) {
    // Owned by the parent's top-level window, not inside it.
    p.Owner = static_cast<TWinControl*>(TopLevelOf(Parent()))->fHandle;
    p.Parent = 0;
  }
  p.Bounds = WindowBoundsInParent();
  p.Text = fText;
  p.Visible = Visible();
  p.Enabled = Enabled();
  // CreateParams may change anything prepared so far. The steps below read p again, so a Parent
  // that it sets to 0 gives a top-level window that skips the ordering among siblings.
  CreateParams(p);
  fHandle = app.Backend().CreateWindow(p);
  fNoActivateWindow = p.Parent == 0 && p.NoActivate;
  app.RegisterWindow(fHandle, this);
  // A child window takes its place among its siblings' windows by the z-order of the
  // controls (a window made again would otherwise come out on top).
  if (p.Parent != 0) {
    const auto& siblings = Parent()->fControls;
    // fControls runs from back to front. The next sibling in it that has a window is the one this
    // window is ordered against; when none follows, the new window stays where it was made. Pop-up
    // windows do not count, since they do not lie among the siblings.
    for (auto it = std::find(siblings.begin(), siblings.end(), this); it != siblings.end(); ++it) {
      auto* w = dynamic_cast<TWinControl*>(*it);
      if (w && w != this && w->fHandle && !w->fPopupWindow) {
        app.Backend().SetWindowOrder(fHandle, w->fHandle);
        break;
      }
    }
  }
}

void TWinControl::SetPopupWindow(bool AValue) {
  if (fPopupWindow == AValue) return;
  fPopupWindow = AValue;
  // Parent and owner are given to a window when it is created, so an existing one has to be made
  // again.
  RecreateWnd();
}

void TWinControl::DestroyHandle() {
  if (!fHandle) return;
  // The children's windows go while their parent's window still exists.
  for (TControl* c : fControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  TApplication& app = Application();
  // The text as the control answers it: a control that keeps its text in itself (an edit)
  // keeps it, the others take it back from their window.
  fText = Text();
  const HWND h = fHandle;
  // Cleared before the window is destroyed, so calls that come back meanwhile find a control
  // without one. The text had to be read earlier, because Text() asks the window as long as there
  // is a handle.
  fHandle = 0;
  app.UnregisterWindow(h);
  app.Backend().DestroyWindow(h);
}

void TWinControl::RecreateWnd() {
  // Without a window nothing is made: the first one will be created with the new settings anyway.
  if (!fHandle) return;
  TApplication& app = Application();
  TWinControl* focused = app.FocusedControl();
  bool keepFocus = false;
  // The focus may be on this control or on one inside it; all those windows go down together.
  for (TWinControl* c = focused; c; c = c->Parent())
    if (c == this) keepFocus = true;
  fRecreating = true;
  try {
    DestroyHandle();
    HandleNeeded();
  } catch (...) {
    fRecreating = false;
    throw;
  }
  fRecreating = false;
  // The new window's style bits may give it another frame.
  Realign();
  // The focus never left the control as far as the program sees it: the new window is
  // focused again without leaving and entering.
  if (keepFocus && focused->fHandle) focused->Perform(WM_SETFOCUS);
}

void PerformInWindowTree(TWinControl& AControl, Cardinal AMsg, WPARAM AWParam, LPARAM ALParam,
                         bool (*AInto)(const TWinControl&)) {
  // The control hears the message before its children, and the children are listed only
  // afterwards, so those its handler added or removed are accounted for. AInto, when given, keeps
  // the message out of whole branches.
  AControl.Perform(AMsg, AWParam, ALParam);
  std::vector<TWinControl*> children;
  for (int i = 0; i < AControl.ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(AControl.Controls(i))) children.push_back(w);
  auto stillChild = [&AControl](const TControl* AChild) {
    // Compared by address only: a child freed by an earlier handler is not touched.
    for (int i = 0; i < AControl.ControlCount(); ++i)
      if (AControl.Controls(i) == AChild) return true;
    return false;
  };
  for (TWinControl* w : children)
    if (stillChild(w) && (!AInto || AInto(*w))) PerformInWindowTree(*w, AMsg, AWParam, ALParam, AInto);
}

namespace {

// The user can see the control: it and every parent are visible, up to a form or another
// window of its own (a control without a parent and without a window is not shown).
bool IsSeen(const TWinControl& AControl) {
  const TWinControl* top = &AControl;
  for (; top->Parent(); top = top->Parent())
    if (!top->Visible()) return false;
  return top->Visible() && (dynamic_cast<const TCustomForm*>(top) || top->HandleAllocated());
}

// AControl became seen (or no longer is): it and the visible windowed controls under it hear
// CM_SHOWINGCHANGED.
void ShowingChanged(TWinControl& AControl, bool AShowing) {
  PerformInWindowTree(AControl, CM_SHOWINGCHANGED, AShowing ? 1 : 0, 0,
                      [](const TWinControl& AChild) { return AChild.Visible(); });
}

}  // namespace

void TWinControl::SetParent(TWinControl* AParent) {
  if (AParent == Parent()) return;
  // Compared with the state after the move, so CM_SHOWINGCHANGED goes out only on a real change:
  // moving from one shown parent to another sends none.
  const bool seen = IsSeen(*this);
  // The window was made inside the old parent's window and cannot stay. A new one is made at once
  // only when the new parent has a window already; otherwise it comes with the parent's.
  if (fHandle) DestroyHandle();
  TControl::SetParent(AParent);
  if (AParent && AParent->fHandle) HandleNeeded();
  if (IsSeen(*this) != seen) ShowingChanged(*this, !seen);
}

void TWinControl::InsertControl(TControl* AControl) {
  // The end of the list is the front of the z-order. Only windowed children enter the tab list, at
  // its end as well.
  fControls.push_back(AControl);
  AControl->fParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) fTabList.push_back(w);
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(fControls.begin(), fControls.end(), AControl);
  if (it == fControls.end()) return;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // The form is told while the control still has its parent and its place in both lists.
    if (TCustomForm* form = GetParentForm(this)) form->ControlGone(w);
    fTabList.erase(std::remove(fTabList.begin(), fTabList.end(), w), fTabList.end());
  }
  fControls.erase(it);
  AControl->fParent = nullptr;
  // Only an aligned child leaves a strip for the others to fill, and a parent that is going itself
  // needs no new layout.
  if (AControl->Align() != TAlign::alNone && !fGone) Realign();
}

TRect TWinControl::WindowBoundsInParent() const {
  const TRect r = BoundsRect();
  if (!Parent() || fPopupWindow) return r;
  // Left and Top count from the parent's client area, but the backend places child windows from
  // the corner of the parent's window. With a parent's frame of 2, a control at Left 10 has its
  // window at 12.
  const TPoint o = Parent()->ClientOrigin();
  return TRect{r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
}

void TWinControl::BoundsChanged(bool AResized) {
  if (fHandle) Application().Backend().SetWindowBounds(fHandle, WindowBoundsInParent());
  // A mere move needs no layout, because the children's places count from this control.
  if (AResized) Realign();
}

void TWinControl::SetVisible(bool AValue) {
  if (Visible() == AValue) return;
  const bool seen = IsSeen(*this);
  if (!AValue) {
    // A control that goes out of sight gives up the focus.
    if (TCustomForm* form = GetParentForm(this); form && form != this) form->ControlGone(this);
  }
  TControl::SetVisible(AValue);
  if (fHandle) Application().Backend().ShowWindow(fHandle, AValue);
  if (IsSeen(*this) != seen) ShowingChanged(*this, !seen);
}

void TWinControl::SetEnabled(bool AValue) {
  if (Enabled() == AValue) return;
  TControl::SetEnabled(AValue);
  if (fHandle) Application().Backend().EnableWindow(fHandle, AValue);
}

String TWinControl::Text() const {
  // While there is a window it holds the text that counts. fText serves before the window is made
  // and after DestroyWnd has fetched the text back.
  if (fHandle) return Application().Backend().GetWindowText(fHandle);
  return fText;
}

void TWinControl::SetText(const String& AValue) {
  if (Text() == AValue) return;
  fText = AValue;
  if (fHandle) Application().Backend().SetWindowText(fHandle, AValue);
  Perform(CM_TEXTCHANGED);
  Invalidate();
  DockNotify(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&fText));
}

TControl* TWinControl::ControlAtPos(TPoint APoint, bool AAllowDisabled, bool AWinControlsOnly) const {
  auto hit = [&](TControl* c) {
    return c->Visible() && (AAllowDisabled || c->Enabled()) && c->BoundsRect().Contains(APoint.X, APoint.Y);
  };
  // Two passes, each from front to back. Windowed children come first because graphic ones are
  // painted on the parent's own pixels and so lie behind every child window, wherever they stand
  // in fControls.
  for (auto it = fControls.rbegin(); it != fControls.rend(); ++it)
    if (dynamic_cast<TWinControl*>(*it) && !IsPopupWindow(*it) && hit(*it)) return *it;
  if (AWinControlsOnly) return nullptr;
  for (auto it = fControls.rbegin(); it != fControls.rend(); ++it)
    if (!dynamic_cast<TWinControl*>(*it) && hit(*it)) return *it;
  return nullptr;
}

// ---- alignment

void TWinControl::SetPadding(const TSpacing& AValue) {
  if (fPadding == AValue) return;
  fPadding = AValue;
  Realign();
}

void TWinControl::ChangeScale(int AM, int AD) {
  if (AD <= 0 || AM == AD) return;
  // The layout waits until the children and the control itself have their new sizes; otherwise
  // each child's new bounds could start one against half-scaled neighbours.
  DisableAlign();
  TFinally enable([this] { EnableAlign(); });
  // A copy: a child's scaling may add or take away controls (an overflow menu's button).
  const std::vector<TControl*> children = fControls;
  for (TControl* c : children)
    if (std::find(fControls.begin(), fControls.end(), c) != fControls.end()) {
      auto* w = dynamic_cast<TWinControl*>(c);
      // A pop-up window is a top-level window of its own and does not take part in its parent's
      // scaling.
      if (w && w->PopupWindow()) continue;
      c->ChangeScale(AM, AD);
    }
  TControl::ChangeScale(AM, AD);
}

void TWinControl::EnableAlign() {
  if (fAlignLevel == 0) return;
  // The calls nest: only the outermost lays out, and only when a layout was asked for meanwhile.
  if (--fAlignLevel == 0 && fAlignPending) Realign();
}

void TWinControl::Realign() {
  if (fAlignLevel > 0 || fAligningChildren) {
    // A layout asked for while it is held back is remembered for EnableAlign. One asked for from
    // inside a running layout is dropped, or placing the children could start it over without end.
    if (fAlignLevel > 0) fAlignPending = true;
    return;
  }
  fAlignPending = false;
  fAligningChildren = true;
  try {
    AlignControls();
  } catch (...) {
    fAligningChildren = false;
    throw;
  }
  fAligningChildren = false;
}

TRect TWinControl::AdjustClientRect() const {
  const TRect c = ClientRect();
  return TRect{fPadding.Left, fPadding.Top, c.Right - fPadding.Right, c.Bottom - fPadding.Bottom};
}

void TWinControl::AlignControls() {
  TRect r = AdjustClientRect();
  const int parentW = r.Width(), parentH = r.Height();
  // Anchored controls keep their distances to the anchored sides; a side pair without an
  // anchor keeps the control's centre at the same proportion.
  for (TControl* c : std::vector<TControl*>(fControls)) {
    if (c->Align() != TAlign::alNone || IsPopupWindow(c)) continue;
    // No parent size is on record yet: take the snapshot now and leave the control where it is.
    if (c->fAnchorParentWidth <= 0 || c->fAnchorParentHeight <= 0) {
      c->UpdateAnchorRules();
      continue;
    }
    // Everything is worked out from the snapshot, not from the present bounds, so a parent that
    // shrinks and grows back puts its controls where they were and rounding does not add up.
    const TRect b = c->fAnchorBounds;
    int left = b.Left, top = b.Top, width = b.Width(), height = b.Height();
    const TAnchors a = c->Anchors();
    // With a recorded width of 400 and now 500, dw is 100: both side anchors widen the control by
    // 100, the right one alone moves it by 100, the left one alone does neither. With no side
    // anchor, a control at 60 and 40 wide has its centre moved from 80 to 80 * 500 / 400 = 100, so
    // it goes to 80.
    const int dw = parentW - c->fAnchorParentWidth, dh = parentH - c->fAnchorParentHeight;
    if ((a & akLeft) && (a & akRight))
      width += dw;
    else if (a & akRight)
      left += dw;
    else if (!(a & akLeft))
      left = nx_graphics::MulDiv(b.Left + b.Width() / 2, parentW, c->fAnchorParentWidth) - width / 2;
    if ((a & akTop) && (a & akBottom))
      height += dh;
    else if (a & akBottom)
      top += dh;
    else if (!(a & akTop))
      top = nx_graphics::MulDiv(b.Top + b.Height() / 2, parentH, c->fAnchorParentHeight) - height / 2;
    c->SetBoundsByAlign(left, top, width, height);
  }
  // Each side cuts its strip off what the earlier ones left. Top and bottom therefore span the
  // full width, left and right share the height between them, and the client controls get the
  // rest.
  static constexpr TAlign kOrder[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                                      TAlign::alClient};
  for (TAlign align : kOrder) {
    std::vector<TControl*> list;
    for (TControl* c : fControls)
      if (c->Align() == align && c->Visible()) list.push_back(c);
    // The controls of one side keep their order from that side (ties: z-order).
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case TAlign::alTop: return a->Top() < b->Top();
        case TAlign::alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case TAlign::alLeft: return a->Left() < b->Left();
        case TAlign::alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      const TSpacing m = c->AlignWithMargins() ? c->Margins() : TSpacing{};
      const int w = c->Width(), h = c->Height();
      const int fullW = std::max(0, r.Width() - m.Left - m.Right);
      const int fullH = std::max(0, r.Height() - m.Top - m.Bottom);
      switch (align) {
        case TAlign::alTop:
          c->SetBoundsByAlign(r.Left + m.Left, r.Top + m.Top, fullW, h);
          // The margins belong to the strip: from r.Top 0, a height of 30 with margins of 3 above
          // and below puts the control at 3 and the next one's strip at 36.
          r.Top += h + m.Top + m.Bottom;
          break;
        case TAlign::alBottom:
          c->SetBoundsByAlign(r.Left + m.Left, r.Bottom - m.Bottom - h, fullW, h);
          r.Bottom -= h + m.Top + m.Bottom;
          break;
        case TAlign::alLeft:
          c->SetBoundsByAlign(r.Left + m.Left, r.Top + m.Top, w, fullH);
          r.Left += w + m.Left + m.Right;
          break;
        case TAlign::alRight:
          c->SetBoundsByAlign(r.Right - m.Right - w, r.Top + m.Top, w, fullH);
          r.Right -= w + m.Left + m.Right;
          break;
        // The rest is not used up, so several client controls lie on top of each other.
        default: c->SetBoundsByAlign(r.Left + m.Left, r.Top + m.Top, fullW, fullH); break;
      }
    }
  }
}

// ---- tab order and focus

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& l = Parent()->fTabList;
  return static_cast<int>(std::find(l.begin(), l.end(), this) - l.begin());
}

void TWinControl::SetTabOrder(int AValue) {
  if (!Parent()) return;
  auto& l = Parent()->fTabList;
  // Taken out first, so AValue counts among the others: in A, B, C, the value 2 for A gives B, C,
  // A. A negative or too large value means the end.
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  const size_t at = AValue < 0 ? l.size() : std::min(static_cast<size_t>(AValue), l.size());
  l.insert(l.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::ShowControl(TControl*) {
  // The base only passes the request up, naming itself as the control to show; no Visible flag is
  // touched.
  if (Parent()) Parent()->ShowControl(this);
}

bool TWinControl::CanFocus() const {
  // A hidden or disabled parent is enough to rule the control out.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return Application().FocusedControl() == this; }

void TWinControl::SetFocus() {
  // Inside a form the form decides about the focus. Only a form itself, or a control without one,
  // goes straight to the application, and then it throws when it cannot be focused.
  if (TCustomForm* form = GetParentForm(this); form && form != this) {
    form->FocusControl(this);
    return;
  }
  if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  Application().ChangeFocus(this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& AList) const {
  for (TWinControl* c : fTabList) {
    // Each control is followed at once by everything inside it, so tabbing goes through a
    // container before it moves on.
    AList.push_back(c);
    c->GetTabOrderList(AList);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* ACurrent, bool AGoForward, bool ACheckTabStop,
                                          bool ACheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  const int count = static_cast<int>(list.size());
  if (count == 0) return nullptr;
  int start = static_cast<int>(std::find(list.begin(), list.end(), ACurrent) - list.begin());
  // When ACurrent is not in the list, the start is chosen so that the first step lands on the
  // first control going forward, or the last going back. With three controls, forward starts at 2
  // and wraps to 0, and backward starts at 0 and wraps to 2.
  if (start == count) start = AGoForward ? count - 1 : 0;
  int i = start;
  do {
    if (AGoForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c != ACurrent && c->CanFocus() && (!ACheckTabStop || c->TabStop()) && (!ACheckParent || c->Parent() == this))
      return c;
  } while (i != start);
  // A full round, the starting place included, found nothing; ACurrent itself is not offered.
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* ACurrent, bool AGoForward, bool ACheckTabStop) {
  if (TWinControl* next = FindNextControl(ACurrent, AGoForward, ACheckTabStop, false)) next->SetFocus();
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::KeyDown(Word& AKey, TShiftState AShift) {
  if (OnKeyDown) OnKeyDown(this, AKey, AShift);
}

void TWinControl::KeyUp(Word& AKey, TShiftState AShift) {
  if (OnKeyUp) OnKeyUp(this, AKey, AShift);
}

void TWinControl::KeyPress(WideChar& AKey) {
  if (OnKeyPress) OnKeyPress(this, AKey);
}

// The form a control sits on (the nearest among its parents) when that form previews the
// keys of its controls; nil otherwise.
static TCustomForm* WinControlKeyPreviewForm(const TWinControl* AControl) {
  for (TWinControl* p = AControl->Parent(); p; p = p->Parent())
    if (auto* form = dynamic_cast<TCustomForm*>(p)) return form->KeyPreview() ? form : nullptr;
  return nullptr;
}

bool TWinControl::DoKeyPress(TMessage& AMessage) {
  TWMKey& m = static_cast<TWMKey&>(AMessage);
  // The previewing form and then the control may change the character through the reference. It is
  // written back to the message, where 0, like the result True, means it is used up.
  WideChar ch = static_cast<WideChar>(m.CharCode());
  if (TWinControl* preview = WinControlKeyPreviewForm(this)) preview->KeyPress(ch);
  if (ch != 0 && !fGone) KeyPress(ch);
  m.SetCharCode(ch);
  return ch == 0;
}

// A pressed key is offered in turn to the previewing form, the control, the context menu, the
// menus' short cuts and last the form as a dialog key; the first that takes it ends the road.
// Released keys go only to the form's and the control's KeyUp.
void TWinControl::KeyMessage(TMessage& AMessage) {
  if (AMessage.Msg == WM_CHAR) {
    DoKeyPress(AMessage);
    return;
  }
  TWMKey& m = static_cast<TWMKey&>(AMessage);
  const TShiftState shift = Application().ShiftState();
  // A previewing form takes the key first; what it sets to 0 the control never sees.
  TWinControl* preview = WinControlKeyPreviewForm(this);
  Word key = m.CharCode();
  if (AMessage.Msg == WM_KEYUP || AMessage.Msg == WM_SYSKEYUP) {
    if (preview) preview->KeyUp(key, shift);
    if (key != 0 && !fGone) KeyUp(key, shift);
    m.SetCharCode(key);
    return;
  }
  if (preview) preview->KeyDown(key, shift);
  if (key == 0 || fGone) {
    // Written back even when leaving early, since the message is what carries the outcome to the
    // caller.
    m.SetCharCode(key);
    return;
  }
  KeyDown(key, shift);
  m.SetCharCode(key);
  // Shift+F10 and the menu key the control did not use ask for its context menu, with no
  // point (LParam -1).
  if (key != 0 && !fGone && (key == VK_APPS || (key == VK_F10 && (shift & (ssShift | ssCtrl | ssAlt)) == ssShift))) {
    m.SetCharCode(0);
    Perform(WM_CONTEXTMENU, 0, -1);
    return;
  }
  // A key the control did not use that is a menu's short cut runs the item and is used up.
  if (key != 0 && !fGone && MenusTakeShortCut(*this, key, shift)) {
    m.SetCharCode(0);
    return;
  }
  // A key the control neither used nor wants goes to its form (a focused form is its own); a
  // key the form takes (a dialog key) is used up: the message's key becomes 0 and no
  // character follows it.
  if (key != 0 && !fGone && !WantsKey(key))
    if (TCustomForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGKEY, key) != 0) m.SetCharCode(0);
}

// ---- painting

void TWinControl::Invalidate() {
  if (fHandle) Application().Backend().InvalidateRegion(fHandle, TRegion(ClientRectInWindow()));
}

void TWinControl::InvalidateRect(const TRect& ARect) {
  if (!fHandle) return;
  const TPoint o = ClientOrigin();
  // Without a frame, client and window coordinates are the same and the rectangle goes on as it
  // is.
  if (o.X == 0 && o.Y == 0 && NonClientWidths() == TSpacing{}) {
    Application().Backend().InvalidateRegion(fHandle, TRegion(ARect));
    return;
  }
  // With a frame of 2, client x 0 to 50 becomes 2 to 52. The cut to the client area keeps a child
  // that reaches beyond it from marking the frame for painting.
  const TRect r{ARect.Left + o.X, ARect.Top + o.Y, ARect.Right + o.X, ARect.Bottom + o.Y};
  Application().Backend().InvalidateRegion(fHandle, TRegion(IntersectRect(r, ClientRectInWindow())));
}

TSpacing TWinControl::NonClientWidths() const {
  // The sunken edge is 2 wide and goes before the plain border of 1; the two do not add up.
  // PaintNonClient tests them in the same order, and the two must agree.
  const int w = (WindowExStyle() & WS_EX_CLIENTEDGE) ? 2 : (WindowStyle() & WS_BORDER) ? 1 : 0;
  return TSpacing{w, w, w, w};
}

void TWinControl::InvalidateFrame() {
  if (!fHandle) return;
  const TRegion frame =
      TRegion(TRect{0, 0, Width(), Height()}).Combine(TRegion(ClientRectInWindow()), TRegionCombine::rcDiff);
  if (!frame.IsEmpty()) Application().Backend().InvalidateRegion(fHandle, frame);
}

void TWinControl::FrameChanged() {
  // Another frame width shifts the client origin, so the child windows have to be placed again
  // although their Left and Top stay the same.
  for (TControl* c : fControls)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->fHandle)
      Application().Backend().SetWindowBounds(w->fHandle, w->WindowBoundsInParent());
  Realign();
  if (fHandle) Application().Backend().InvalidateRegion(fHandle, TRegion(TRect{0, 0, Width(), Height()}));
}

void TWinControl::PaintNonClient(TCanvas& ACanvas) {
  const TRect whole{0, 0, Width(), Height()};
  if (Color() != nx_graphics::clNone) {
    ACanvas.Brush.Color = Color();
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    // Fills the whole window; WM_NCPAINT has already taken the client area out of the clip, so
    // only the frame is touched.
    ACanvas.FillRect(whole);
  }
  if (WindowExStyle() & WS_EX_CLIENTEDGE) {
    TRect r = whole;
    ACanvas.DrawEdge(r, nx_graphics::EDGE_SUNKEN, nx_graphics::BF_RECT);
  } else if (WindowStyle() & WS_BORDER) {
    ACanvas.Brush.Color = nx_graphics::clWindowFrame;
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.FrameRect(whole);
  }
}

void TWinControl::Update() {
  // Paints at once, but only when part of the window is waiting for it.
  if (fHandle && !Application().Backend().UpdateRegion(fHandle).IsEmpty()) Application().SendMessage(fHandle, WM_PAINT);
}

bool TWinControl::RedrawSuspended() const {
  for (const TWinControl* c = this; c; c = c->Parent())
    if (c->fRedrawOff) return true;
  return false;
}

void TWinControl::RedrawWindow(Cardinal AFlags) {
  if (AFlags & RDW_INVALIDATE) Invalidate();
  // The flags reach windowed children at every depth, and with RDW_UPDATENOW those paint before
  // this control does.
  if (AFlags & RDW_ALLCHILDREN)
    for (TControl* c : fControls)
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->RedrawWindow(AFlags);
  if (AFlags & RDW_UPDATENOW) Update();
}

void TWinControl::PaintWindow() {
  // Leaves before the region is validated, so what is waiting stays waiting until redrawing is on
  // again. One suspended parent is enough.
  if (RedrawSuspended()) return;
  TWindowBackend& backend = Application().Backend();
  const TRegion update = backend.UpdateRegion(fHandle);
  // Validated before painting, so whatever a paint handler invalidates counts as new and is not
  // wiped out afterwards.
  backend.ValidateRegion(fHandle, update);
  if (update.IsEmpty()) return;
  if (NonClientWidths() == TSpacing{}) {
    PaintClient(backend.Surface(fHandle), update);
    backend.Present(fHandle, update);
    return;
  }
  // A framed window: the frame's part through WM_NCPAINT, the client's part on a picture of
  // the client area that goes back into the window's pixels.
  const TRect client = ClientRectInWindow();
  const TRegion frame = update.Combine(TRegion(client), TRegionCombine::rcDiff);
  if (!frame.IsEmpty()) Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(&frame));
  // Handlers of WM_NCPAINT may have destroyed the control or its window.
  if (fGone || !fHandle) return;
  TSurface& surface = backend.Surface(fHandle);
  // The client's part of the window's pixels (a window larger than its pixels keeps only
  // their top-left part).
  const TRect shown = IntersectRect(client, surface.BoundsRect());
  const TRegion inner = update.Combine(TRegion(shown), TRegionCombine::rcAnd);
  if (!inner.IsEmpty()) {
    TSurface part = surface.Part(shown);
    TRegion local = inner;
    // The picture counts from the client area's corner: with a frame of 2, window x 12 is 10 on
    // it.
    local.Offset(-client.Left, -client.Top);
    PaintClient(part, local);
    TRasterCanvas canvas(surface);
    // Only what was to be painted goes back, so the frame and untouched client pixels stay as they
    // are.
    canvas.IntersectClipRegion(inner);
    canvas.Draw(client.Left, client.Top, part);
  }
  backend.Present(fHandle, update);
}

void TWinControl::PaintClientArea(TSurface& ASurface, const TControl* AChild) {
  // Repaints the background, the control and its graphic children up to but without AChild, which
  // gives what lies behind AChild. With null all of them are painted.
  PaintClient(ASurface, TRegion(TRect{0, 0, ASurface.Width(), ASurface.Height()}), AChild);
}

void TWinControl::PaintClient(TSurface& ASurface, const TRegion& AUpdate, const TControl* AChild) {
  TSurface& surface = ASurface;
  const TRegion& update = AUpdate;
  TRasterCanvas canvas(surface);
  canvas.IntersectClipRegion(update);
  canvas.Font = Font();
  // clNone leaves the pixels that are already there. Otherwise the background comes first, then
  // the control's own painting, then the graphic children over it.
  if (Color() != nx_graphics::clNone) {
    canvas.Brush.Color = Color();
    canvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    canvas.FillRect(ClientRect());
  }
  Paint(canvas);
  PaintGraphicChildren(canvas, surface, update, AChild);
}

// The largest picture a graphic control paints on (256 MiB).
constexpr Int64 kMaxGraphicControlPicture = Int64(1) << 26;

void TWinControl::PaintGraphicChildren(TCanvas& ACanvas, TSurface& ASurface, const TRegion& AUpdate,
                                       const TControl* AChild) {
  // A graphic control paints on a picture of its own size that starts as the parent's
  // pixels under it; what it painted goes back inside the update region.
  for (TControl* c : fControls) {
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    if (c == AChild) break;  // the ones above it lie in front of it
    TRect bounds = c->BoundsRect();
    if (IntersectRect(bounds, AUpdate.Bounds()).IsEmpty()) continue;
    // The picture ends where the parent's pixels end; a control that starts so far before
    // them that no picture can hold the way to them is not seen.
    bounds.Right = std::min(bounds.Right, ASurface.Width());
    bounds.Bottom = std::min(bounds.Bottom, ASurface.Height());
    // The area is multiplied in 64 bits, as two long sides can pass 32. The limit counts pixels of
    // 4 bytes: 2^26 of them make the 256 MiB.
    if (bounds.IsEmpty() || bounds.Width() > nx_graphics::kMaxSurfaceSide ||
        bounds.Height() > nx_graphics::kMaxSurfaceSide ||
        Int64(bounds.Width()) * bounds.Height() > kMaxGraphicControlPicture)
      continue;
    TSurface own = ASurface.Part(bounds);
    {
      TRasterCanvas canvas(own);
      TRegion clip = AUpdate;
      // The update region moves from the parent's coordinates to the picture's: for a control at
      // Left 40, x 50 becomes 10.
      clip.Offset(-bounds.Left, -bounds.Top);
      canvas.IntersectClipRegion(clip);
      canvas.Font = c->Font();
      c->Paint(canvas);
    }
    // ACanvas serves all the children, so each one's clip has to be taken back before the next is
    // drawn.
    ACanvas.SaveClip();
    ACanvas.IntersectClipRect(bounds);
    ACanvas.Draw(bounds.Left, bounds.Top, own);
    ACanvas.RestoreClip();
  }
}

void TWinControl::ScrollBy(int ADX, int ADY) {
  for (TControl* c : fControls) {
    // Set directly and not through SetBounds, which would repaint and lay out for each child. The
    // pixels are moved once, at the end.
    c->fLeft += ADX;
    c->fTop += ADY;
    // The scrolled place becomes the new base for the anchors; otherwise the next layout would put
    // the control back.
    c->UpdateAnchorRules();
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->fHandle)
      Application().Backend().SetWindowBounds(w->fHandle, w->WindowBoundsInParent());
  }
  if (fHandle) ScrollRect(ADX, ADY, ClientRect(), ClientRect());
}

TRegion TWinControl::ScrollRect(int ADX, int ADY, const TRect& AScroll, const TRect& AClip) {
  if (!fHandle) return TRegion();
  const TPoint o = ClientOrigin();
  if (o.X == 0 && o.Y == 0) return Application().Backend().ScrollWindowRect(fHandle, ADX, ADY, AScroll, AClip);
  // The backend moves window pixels: the rectangles go into the client area's place.
  const TRect client = ClientRectInWindow();
  const TRect scroll{AScroll.Left + o.X, AScroll.Top + o.Y, AScroll.Right + o.X, AScroll.Bottom + o.Y};
  const TRect clip{AClip.Left + o.X, AClip.Top + o.Y, AClip.Right + o.X, AClip.Bottom + o.Y};
  TRegion uncovered = Application().Backend().ScrollWindowRect(fHandle, ADX, ADY, IntersectRect(scroll, client),
                                                               IntersectRect(clip, client));
  // Back into client coordinates, the ones the rectangles came in.
  uncovered.Offset(-o.X, -o.Y);
  return uncovered;
}

// ---- messages

void TWinControl::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CM_DOCKCLIENT:
      // LParam points to a TDockClientInfo; without one, or without a client in it, nothing is
      // docked and Result is 0 all the same.
      if (const auto* info = reinterpret_cast<const TDockClientInfo*>(AMessage.LParam); info && info->Client)
        DoAddDockClient(info->Client, info->DropRect);
      AMessage.Result = 0;
      return;
    case WM_PAINT:
      if (fHandle) PaintWindow();
      return;
    case WM_NCPAINT:
      // WParam is the address of a region, in window coordinates, that has to last only for this
      // call: PaintWindow passes one of its locals.
      if (fHandle && AMessage.WParam) {
        TRasterCanvas canvas(Application().Backend().Surface(fHandle));
        canvas.IntersectClipRegion(*reinterpret_cast<const TRegion*>(AMessage.WParam));
        canvas.ExcludeClipRect(ClientRectInWindow());
        canvas.Font = Font();
        PaintNonClient(canvas);
      }
      return;
    case WM_NCHITTEST: {
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      // The point counts from the window's outer corner. In a window of 100 by 100 with a frame of
      // 2, the point (1, 50) is on the border, (50, 50) in the client area and (120, 50) nowhere.
      AMessage.Result = ClientRectInWindow().Contains(m.XPos(), m.YPos())                  ? HTCLIENT
                        : TRect{0, 0, Width(), Height()}.Contains(m.XPos(), m.YPos()) ? HTBORDER
                                                                                       : HTNOWHERE;
      return;
    }
    case WM_SETREDRAW:
      // Switching redrawing on again paints nothing by itself; the region that PaintWindow left
      // standing is still there for the next paint.
      fRedrawOff = AMessage.WParam == 0;
      AMessage.Result = 0;
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR: KeyMessage(AMessage); return;
    // A character typed with Alt: the form asks its controls for an accelerator.
    case WM_SYSCHAR:
      if (TCustomForm* form = GetParentForm(this))
        AMessage.Result = form->Perform(CM_DIALOGCHAR, AMessage.WParam, AMessage.LParam | KEYDATA_ALTDOWN);
      return;
    case WM_SETTEXT:
      // LParam points to the new text (a String).
      if (fHandle && AMessage.LParam) {
        Application().Backend().SetWindowText(fHandle, *reinterpret_cast<const String*>(AMessage.LParam));
        AMessage.Result = 1;
      }
      return;
    case WM_GETTEXT:
      // LParam points to the String that receives the text; Result is its length.
      if (AMessage.LParam) {
        auto* out = reinterpret_cast<String*>(AMessage.LParam);
        *out = Text();
        AMessage.Result = static_cast<LRESULT>(out->size());
      }
      return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE: {
      // A graphic child under the mouse takes the message (unless another control has the
      // capture); a press focuses a windowed control that is a tab stop.
      TApplication& app = Application();
      TWMMouse& m = static_cast<TWMMouse&>(AMessage);
      // Disabled children are not found here, so a press on one counts for this control.
      TControl* target = app.Capture() ? app.Capture() : ControlAtPos(TPoint{m.XPos(), m.YPos()}, false);
      if (target && target != this && !dynamic_cast<TWinControl*>(target) &&
          (target->Parent() == this || app.Capture() == target)) {
        // Goes by way of the top-level window, because a graphic control that holds the capture
        // need not be a child of this one.
        const TPoint p = target->TopToClient(ClientToTop(TPoint{m.XPos(), m.YPos()}));
        target->Perform(AMessage.Msg, AMessage.WParam, PointToLParam(p.X, p.Y));
        return;
      }
      // The focus changes before the press is handled, so OnExit of the control that is left and
      // OnEnter of this one run before OnMouseDown. Those handlers may destroy this control, hence
      // the test that follows.
      if ((AMessage.Msg == WM_LBUTTONDOWN || AMessage.Msg == WM_LBUTTONDBLCLK) && fTabStop && CanFocus() && !Focused())
        SetFocus();
      if (fGone) return;
      TControl::WndProc(AMessage);
      return;
    }
    default: TControl::WndProc(AMessage);
  }
}

}  // namespace nx_widgets
