/*
 * Draws and runs a tabbed page control in custom styles, and layers the framework's page switching
 * on top of it. Under a custom style, painting goes from background to plain tabs to the selected
 * tab, then extends the tab strip into the surrounding containers; the same objects also serve as
 * containers that page controls inside them paint onto. Page changes pass from a request through
 * the pages' consent to the activation, which then refreshes actions, navigators, focus and
 * captions. Both the controls and their sheets can hold a frame controller, disposed with its
 * holder. Positions and depths depend on the tab position, so a change to one side's arithmetic
 * usually has counterparts in several switches.
 */
#include "nx/nvcl/hosting/uNCLPageControl.h"

#include "nx/nvcl/style/iAntiFlicker.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/style/uNCLOverlapControl.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "platform/graphics/TextRender.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

using namespace nx_widgets;

namespace {
// A styled number of the page control in pixels: the published values are the user's, so
// they are held to the places a window can have.
int StyledPixels(int AValue) {
  // The published number is scaled by the font height first and limited afterwards, so the limit
  // applies to the pixels that are really used in rectangles.
  return nx_graphics::HeldWithin(CFxDPIScaling::ScaleByFontHeight(AValue), nx_graphics::kMaxPlace);
}

// The tab area's depth: the tab height for every row of tabs.
int StripDepth(int ATabHeight, int ARows) {
  // The product is formed in 64 bits, so a large height times many rows cannot overflow before it
  // is limited. A row count of 0 still gives one row: height 25 gives a depth of 25, and three
  // rows give 75.
  return nx_graphics::HeldWithin(static_cast<int64_t>(ATabHeight) * std::max(1, ARows), nx_graphics::kMaxPixelSum);
}


// The separators of action categories: punctuation, brackets and white space.
constexpr char16_t kPageCategorySeparators[] = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";

// Runs AProc with the redraw of the control's parent suspended (directly without a parent
// window: suspending would make windows for a control being destroyed, whose pages change
// while they are freed).
void PageControlQuietly(TWinControl* AControl, bool ADestroying, const std::function<void()>& AProc) {
  TWinControl* parent = AControl->Parent();
  if (parent && parent->HandleAllocated() && !ADestroying)
    CFxAntiFlicker::Run(parent, AProc, true, false);
  else
    AProc();
}

bool PageControlOnModalDialog(TControl* AControl) {
  return static_cast<bool>(TControlHelper::FindInterface<INxModalDialogLook>(AControl));
}

// The disposable part of a frame controller is disposed once the controller is let go of.
void DisposePageFrameController(TIntfPtr<INxFrameController>& AController) {
  // The controller is moved into a local first, so the caller's field is already empty when
  // Dispose runs and code called back from there finds no half-disposed controller. The local
  // keeps the object alive until the end of the function.
  TIntfPtr<INxFrameController> controller = std::move(AController);
  AController = nullptr;
  if (auto disposable = Supports<INxDisposable>(controller)) disposable->Dispose();
}

}  // namespace

// ---- TNCLCustPageControl

int TNCLCustPageControl::TabToPageIndex(int TabIndex) {
  // Hidden pages have no tab, so each hidden page met up to the running index pushes the answer
  // one further. With pages A (hidden), B, C (hidden) and D, tab 1 starts at n = 1, becomes 2 at A
  // and 3 at C, and answers 3, which is D. A negative index, or one past the last visible tab,
  // answers -1.
  if (TabIndex < 0) return -1;
  int n = TabIndex;
  for (int i = 0; i < PageCount() && i <= n; ++i)
    if (!GetPage(i)->TabVisible()) ++n;
  return n < PageCount() ? n : -1;
}

// ---- TNCLPageControl

TNCLPageControl::TNCLPageControl(TComponent* AOwner) : TNCLCustPageControl(AOwner) {}

// The overlap interfaces are tried first, and whatever they do not answer goes on to the base
// class. The helper's name says that references are not counted, so holding one of these
// interfaces must not be relied on to keep the control alive.
HRESULT TNCLPageControl::QueryInterface(const TGUID& IID, void** Obj) {
  if (TNxNoRefCountImplementation::QueryInterface<INCLOverlappedControlInfo, INCLOverlappedControl>(this, IID, Obj) ==
      S_OK)
    return S_OK;
  return TNCLCustPageControl::QueryInterface(IID, Obj);
}

TThemedTab TNCLPageControl::TabElementState(TTabPosition APosition, bool ASelected, bool AFocused, bool AHot) {
  // Per position: selected and focused, selected, hot, other.
  static constexpr TThemedTab kStates[4][4] = {
      {ttTabItemHot, ttTabItemSelected, ttTabItemHot, ttTabItemFocused},
      {ttTabItemBothEdgeHot, ttTabItemBothEdgeSelected, ttTabItemBothEdgeHot, ttTabItemBothEdgeFocused},
      {ttTabItemLeftEdgeHot, ttTabItemLeftEdgeSelected, ttTabItemLeftEdgeHot, ttTabItemLeftEdgeFocused},
      {ttTabItemRightEdgeHot, ttTabItemRightEdgeSelected, ttTabItemRightEdgeHot, ttTabItemRightEdgeFocused}};
  // Selection wins over hovering, and the focus matters for a selected tab alone: an unselected
  // hot tab takes column 2 even while the control is focused. The row is the numeric value of
  // APosition, so the table's row order is tied to the order of that enumeration.
  const int column = ASelected ? (AFocused ? 0 : 1) : AHot ? 2 : 3;
  return kStates[static_cast<int>(APosition)][column];
}

// Answers whether APage is the active page's rightful successor: asking for the page already
// active answers true without raising an event. Otherwise OnChanging may clear allow, which leaves
// the page as it was and answers false; OnChange follows once the base setter has run.
bool TNCLPageControl::NxSetActivePage(TNCLTabSheet* APage) {
  if (APage == TNVclPageControl::ActivePage()) return true;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (allow) {
    TNVclPageControl::SetActivePage(APage);
    if (OnChange) OnChange(this);
  }
  return allow;
}

void TNCLPageControl::SetActivePageIndex(int Value) {
  // The index is compared before and after the base setter, so PageActivated runs when the active
  // page's index really moved and not when the same index is set again.
  const int before = ActivePageIndex();
  TNVclPageControl::SetActivePageIndex(Value);
  if (ActivePageIndex() != before) PageActivated();
}

// Looks through the whole chain of parents, so a page control counts as nested even with panels or
// frames between it and the outer one. Colours, margins and the client rectangle for overlaps all
// depend on this answer.
bool TNCLPageControl::IsNested() const {
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (dynamic_cast<TNVclPageControl*>(p)) return true;
  return false;
}

namespace {
// Searches depth first through windowed children, and ends at the first page control found.
bool PageControlInside(const TWinControl* AControl) {
  for (int i = 0; i < AControl->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(AControl->Controls(i))) {
      if (dynamic_cast<TNVclPageControl*>(w) || PageControlInside(w)) return true;
    }
  return false;
}
}  // namespace

// True when the active page has no page control inside it at any depth, or when no page is active.
// Page controls on the other pages do not count, so the answer can change with the active page.
bool TNCLPageControl::Uppermost() const {
  TNvclTabSheet* page = TNVclPageControl::ActivePage();
  return !page || !PageControlInside(page);
}

void TNCLPageControl::SetExpandTabsToTop(bool AValue) {
  if (fExpandTabsToTop == AValue) return;
  fExpandTabsToTop = AValue;
  Invalidate();
}

int TNCLPageControl::DetermineTabHeight() {
  // The published height applies under a custom style alone; otherwise the base class measures the
  // tabs. Code that needs the height in both cases must call this method, while the styled
  // painting reads fStyledTabHeight directly.
  if (TStyleManager::IsCustomStyleActive()) return StyledPixels(fStyledTabHeight);
  return TNCLCustPageControl::DetermineTabHeight();
}

int TNCLPageControl::DetermineTabPadding() {
  if (TStyleManager::IsCustomStyleActive()) return StyledPixels(fStyledTabPadding);
  return TNCLCustPageControl::DetermineTabPadding();
}

void TNCLPageControl::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == WM_MOUSEWHEEL) {
    // The two halves of LParam are taken as signed 16-bit numbers, so a point left of or above the
    // control stays negative. The point is read relative to this control, which is why
    // TNCLTabSheet::WndProc adds the page's offset before it passes the wheel on.
    const int x = static_cast<int16_t>(AMessage.LParam & 0xFFFF);
    const int y = static_cast<int16_t>((AMessage.LParam >> 16) & 0xFFFF);
    const int band = CFxDPIScaling::ScaleByFontHeight(45);
    bool inBand = false;
    switch (TabPosition()) {
      case TTabPosition::tpTop: inBand = y < band; break;
      case TTabPosition::tpBottom: inBand = y >= Height() - band; break;
      case TTabPosition::tpLeft: inBand = x < band; break;
      case TTabPosition::tpRight: inBand = x >= Width() - band; break;
    }
    // Tabs scrolled out of sight have empty rectangles: the strip's arrows tell that the
    // row does not fit once it has been scrolled.
    int tabsWidth = 0;
    for (int i = 0; i < Tabs().Count(); ++i) tabsWidth += TabRect(i).Width();
    // Scrolling needs a single row of tabs that does not fit: with tabs of 150, 150 and 150 in a
    // width of 400 the sum 450 is enough. Turning the wheel down gives a negative delta and
    // scrolls forward by one, turning it up scrolls back.
    if (inBand && !MultiLine() && (tabsWidth > Width() || TabWindow().HasUpDown())) {
      const int delta = static_cast<int16_t>(AMessage.WParamHi());
      ScrollTabs(delta < 0 ? 1 : -1);
      Invalidate();
    }
    // Wheel messages end here whether or not they scrolled the strip, so the base class gets none
    // of them.
    return;
  }
  // The tab height and padding come from different sources with and without a custom style, so the
  // tab size is worked out again. The message then goes on to the base class like any other.
  if (AMessage.Msg == NXM_STYLECOLORSCHANGED) UpdateTabSize();
  if (AMessage.Msg == WM_ERASEBKGND) {
    // The message's canvas gets the styled background; the erasing is done in any case.
    if (AMessage.WParam && TStyleManager::IsCustomStyleActive() && StyleServices().Available())
      PaintStyledBackground(*reinterpret_cast<TCanvas*>(AMessage.WParam));
    // A result of 1 tells the system that the background is done, so it does not erase the window
    // itself and cause flicker. Paint sends this message too, with its own canvas in WParam.
    AMessage.Result = 1;
    return;
  }
  // -1 stands for no hot tab. Without this the last tab hovered would stay lit once the mouse has
  // left the control.
  if (AMessage.Msg == CM_MOUSELEAVE) SetHotTab(-1);
  if (AMessage.Msg == NXM_OVERLAPREPAINT) {
    // Any window may post it: a direction that is none of the four is ignored.
    if (AMessage.LParam >= odLeft && AMessage.LParam <= odBottom)
      OverlapAncestors(static_cast<TNCLOverlappingDirection>(AMessage.LParam));
    return;
  }
  TNCLCustPageControl::WndProc(AMessage);
}

namespace {
nx_graphics::TColor PageControlColor(const char16_t* AName, nx_graphics::TColor AFallback) {
  return NCLGetWEXOColorOr(AName, AFallback);
}
}  // namespace

void TNCLPageControl::MouseMove(TShiftState AShift, int AX, int AY) {
  TNCLCustPageControl::MouseMove(AShift, AX, AY);
  SetHotTab(IndexOfTabAt(AX, AY));
}

void TNCLPageControl::SetHotTab(int AIndex) {
  // MouseMove calls this for every movement, so an unchanged index must leave without a repaint.
  // The hot tab is drawn by DrawStyledTab, hence the invalidation under a custom style alone.
  if (fHotTab == AIndex) return;
  fHotTab = AIndex;
  if (TStyleManager::IsCustomStyleActive()) Invalidate();
}

void TNCLPageControl::Paint(TCanvas& ACanvas) {
  if (!TStyleManager::IsCustomStyleActive()) {
    TNCLCustPageControl::Paint(ACanvas);
    return;
  }
  // The window is erased first (the whole background, the pages' margins included), then
  // the background around the page area is painted again.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&ACanvas));
  // Excluding the page area keeps the second painting off the pages. The clip must be restored
  // before the tabs are drawn, or they would be cut by the same exclusion.
  ACanvas.SaveClip();
  ACanvas.ExcludeClipRect(AdjustClientRect());
  PaintStyledBackground(ACanvas);
  ACanvas.RestoreClip();
  const int selected = TabIndex();
  for (int i = 0; i < Tabs().Count(); ++i)
    if (i != selected) DrawStyledTab(ACanvas, i);
  // The selected tab comes last because DrawStyledTab widens tab rectangles by a few pixels: its
  // marker and caption then lie over its neighbours instead of under them. TabIndex may be -1 when
  // no tab is selected, which the range test covers.
  if (selected >= 0 && selected < Tabs().Count()) DrawStyledTab(ACanvas, selected);
  // The strip runs on into the containers around, unless the control is in the dialog look
  // or its page hides the tab.
  TNvclTabSheet* active = TNVclPageControl::ActivePage();
  if (!(active && !active->TabVisible()) && !PageControlOnModalDialog(this)) {
    // A strip along the top or bottom runs on to the left and right; one along a side runs on
    // upwards and downwards.
    const bool vertical = TabPosition() == TTabPosition::tpLeft || TabPosition() == TTabPosition::tpRight;
    OverlapAncestors(vertical ? odTop : odLeft);
    OverlapAncestors(vertical ? odBottom : odRight);
  }
  // What the page controls inside painted onto this one is gone with this painting.
  ResetOverlaps();
}

void TNCLPageControl::DestroyWnd() {
  // The overlaps must be taken back while the window still exists, since the overlapper is built
  // from its handle and its place on the screen. The test also keeps Handle() from making a window
  // just to remove overlaps from it.
  if (HandleAllocated()) {
    // Every direction: a new tab position makes the window again after the position has
    // changed, while the strips painted lie across the old strip.
    TIntfPtr<INCLOverlapper> overlapper(NxCreate<TNCLOverlapper>(Handle(), ScreenTabStrip()));
    for (TNCLOverlappingDirection direction : {odLeft, odRight, odTop, odBottom})
      overlapper->RemoveOverlaps(this, direction);
  }
  TNCLCustPageControl::DestroyWnd();
}

TRect TNCLPageControl::TabStripRect() {
  // The depth is laid off from the edge the tabs are on. For a height of 300 and a depth of 50,
  // tabs at the bottom give the strip from 250 to 300. The styled height is used here even when no
  // custom style is active.
  const int depth = StripDepth(StyledPixels(fStyledTabHeight), RowCount());
  const int w = Width(), h = Height();
  switch (TabPosition()) {
    case TTabPosition::tpTop: return TRect{0, 0, w, depth};
    case TTabPosition::tpBottom: return TRect{0, h - depth, w, h};
    case TTabPosition::tpLeft: return TRect{0, 0, depth, h};
    case TTabPosition::tpRight: return TRect{w - depth, 0, w, h};
  }
  return TRect{0, 0, w, h};
}

TRect TNCLPageControl::ScreenTabStrip() {
  // Adds the control's origin on the screen to the strip's own coordinates, so the rectangle holds
  // for the control's position at the moment of the call. It is computed afresh for each
  // overlapper, because the control may have moved.
  const TPoint origin = ControlScreenOrigin(this);
  const TRect strip = TabStripRect();
  return TRect{strip.Left + origin.X, strip.Top + origin.Y, strip.Right + origin.X, strip.Bottom + origin.Y};
}

nx_graphics::TColor TNCLPageControl::StripColor() const {
  // 0 in fTabSpecialColor means that no special colour is set. The overlaps continue the strip in
  // this colour, and PaintStyledBackground picks its strip colour by the same rule; the two must
  // agree or a seam shows where they meet.
  return fTabSpecialColor != 0 ? fTabSpecialColor
                               : PageControlColor(u"acl_UnfocusedControlHighlightLight", nx_graphics::clBtnFace);
}

void TNCLPageControl::OverlapAncestors(uint8_t ADirection) {
  // Without a window there is no strip on the screen to continue, and asking for the handle here
  // would create one.
  if (!HandleAllocated()) return;
  TIntfPtr<INCLOverlapper> overlapper(NxCreate<TNCLOverlapper>(Handle(), ScreenTabStrip()));
  overlapper->Overlap(this, static_cast<TNCLOverlappingDirection>(ADirection), StripColor());
}

// ---- the page control as a container of overlaps

TIntfPtr<INCLOverlappedControl> TNCLPageControl::OverlappedExecutor() {
  // The executor is made on first need and kept, so the overlaps it keeps track of survive from
  // one call to the next. It is given this control as its source of information, which is why the
  // control answers for its origin, side rectangles and colour.
  if (!fOverlappedExecutor)
    fOverlappedExecutor = TIntfPtr<INCLOverlappedControl>(static_cast<INCLOverlappedControl*>(
        NxCreate<TNCLOverlappedExecutor>(static_cast<INCLOverlappedControlInfo*>(this))));
  return fOverlappedExecutor;
}

TPoint TNCLPageControl::GetScreenOrigin() { return ControlScreenOrigin(this); }

TRect TNCLPageControl::GetSideRect(const TRect& ARect, TNCLOverlappingDirection ADirection) {
  // The common side rectangle is cut back to leave out this control's own tabs, so a strip painted
  // by an inner page control does not cover them. With tabs of height 25 at the top, a rectangle
  // starting at 10 starts at 25 instead.
  TRect r = OverlapSideRect(ARect, Width(), Height(), ADirection);
  // Off the tab strip.
  const int tabs = DetermineTabHeight();
  switch (TabPosition()) {
    case TTabPosition::tpTop: r.Top = std::max(r.Top, tabs); break;
    case TTabPosition::tpBottom: r.Bottom = std::min(r.Bottom, Height() - tabs); break;
    case TTabPosition::tpLeft: r.Left = std::max(r.Left, tabs); break;
    case TTabPosition::tpRight: r.Right = std::min(r.Right, Width() - tabs); break;
  }
  return r;
}

TRect TNCLPageControl::GetClientRectInWindow() {
  TRect r = ClientRectInWindow();
  TNvclTabSheet* active = TNVclPageControl::ActivePage();
  // A nested control takes its active page's client rectangle instead of its own, moved into its
  // own coordinates by way of the screen. With this control at (100, 100) and the page at (104,
  // 130), the page's corner (0, 0) becomes (4, 30).
  if (IsNested() && active) {
    const TPoint own = ControlScreenOrigin(this), page = ControlScreenOrigin(active);
    const TRect inPage = active->ClientRectInWindow();
    r = TRect{inPage.Left + page.X - own.X, inPage.Top + page.Y - own.Y, inPage.Right + page.X - own.X,
              inPage.Bottom + page.Y - own.Y};
  }
  const int side = CFxDPIScaling::ScaleByFontHeight(4);
  const int tabs = StyledPixels(fStyledTabHeight);
  // Three sides are inset by the side width and the side with the tabs by the tab height. For a
  // rectangle of 400 by 300, a side of 4 and tabs of 25 at the top, the result is {4, 25, 396,
  // 296}.
  TRect inset{r.Left + side, r.Top + side, r.Right - side, r.Bottom - side};
  switch (TabPosition()) {
    case TTabPosition::tpTop: inset.Top = r.Top + tabs; break;
    case TTabPosition::tpBottom: inset.Bottom = r.Bottom - tabs; break;
    case TTabPosition::tpLeft: inset.Left = r.Left + tabs; break;
    case TTabPosition::tpRight: inset.Right = r.Right - tabs; break;
  }
  return inset;
}

nx_graphics::TColor TNCLPageControl::GetBackgroundColor() {
  // The order of the choices matters: the special colour wins, then the blank colour for a nested
  // control or a page with a hidden tab, then the highlight. PaintStyledBackground chooses its
  // background in the same order, so change the two together.
  if (fTabSpecialColor != 0) return fTabSpecialColor;
  TNvclTabSheet* active = TNVclPageControl::ActivePage();
  if ((active && !active->TabVisible()) || IsNested()) return PageControlColor(u"acl_BlankColor", nx_graphics::clWindow);
  return PageControlColor(u"acl_UnfocusedControlHighlightLight", nx_graphics::clBtnFace);
}

bool TNCLPageControl::PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection,
                                   nx_graphics::TColor AColor) {
  return OverlappedExecutor()->PaintOverlap(AWnd, AScreenRect, ADirection, AColor);
}

void TNCLPageControl::RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) {
  OverlappedExecutor()->RemoveOverlap(AWnd, ADirection);
}

void TNCLPageControl::ResetOverlaps() {
  // Reads the field rather than calling OverlappedExecutor(), so a control that was never painted
  // onto does not get an executor just to reset it.
  if (fOverlappedExecutor) fOverlappedExecutor->ResetOverlaps();
}

// Fills the whole control first, then lays the strip or a blank band on top, then the forced
// borders. Each step paints over the previous one, so their order decides what is seen. The caller
// sets the clip: the erase paints everything, while Paint leaves out the page area the second
// time.
void TNCLPageControl::PaintStyledBackground(TCanvas& ACanvas) {
  using nx_graphics::TColor;
  const TColor highlight = PageControlColor(u"acl_UnfocusedControlHighlightLight", nx_graphics::clBtnFace);
  const TColor blank = PageControlColor(u"acl_BlankColor", nx_graphics::clWindow);
  TNvclTabSheet* active = TNVclPageControl::ActivePage();
  const bool hiddenOrNested = (active && !active->TabVisible()) || IsNested();
  TColor back = highlight, strip = highlight;
  if (fTabSpecialColor != 0)
    back = strip = fTabSpecialColor;
  else if (hiddenOrNested)
    back = blank;
  const int th = StyledPixels(fStyledTabHeight);
  const int depth = StripDepth(th, RowCount());
  const int w = Width(), h = Height();
  TRect stripRect{0, 0, w, h};
  // pageArea is used by the forced borders alone. It begins two tab heights from the edge with the
  // tabs, whatever the number of rows: with tabs of 25 at the top it starts at 50.
  TRect pageArea{0, 0, w, h};
  switch (TabPosition()) {
    case TTabPosition::tpTop: stripRect.Bottom = depth; pageArea.Top += 2 * th; break;
    case TTabPosition::tpBottom: stripRect.Top = h - depth; pageArea.Bottom -= 2 * th; break;
    case TTabPosition::tpLeft: stripRect.Right = depth; pageArea.Left += 2 * th; break;
    case TTabPosition::tpRight: stripRect.Left = w - depth; pageArea.Right -= 2 * th; break;
  }
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = back;
  ACanvas.FillRect(TRect{0, 0, w, h});
  // A nested control has the blank background, so its strip needs a fill of its own. In the other
  // branch the strip already has the background's colour, and the band marks the start of the
  // page.
  if (IsNested() && active && active->TabVisible()) {
    ACanvas.Brush.Color = strip;
    ACanvas.FillRect(stripRect);
  } else {
    // The blank band beside the strip on the page side, shortened by the side insets.
    const int band = CFxDPIScaling::ScaleByFontHeight(6);
    const int base = CFxDPIScaling::ScaleByFontHeight(4);
    // Margins count while the page aligns with them; otherwise an empty spacing stands in. With a
    // width of 400, a base of 4, margins of 6, a depth of 25 and a band of 6, top tabs give the
    // band {10, 25, 390, 31}, which lines up with the page's own edges set by ApplyMargins.
    const bool margins = active && active->AlignWithMargins();
    const TSpacing m = margins ? active->Margins() : TSpacing{};
    TRect r = stripRect;
    switch (TabPosition()) {
      case TTabPosition::tpTop: r = TRect{base + m.Left, depth, w - base - m.Right, depth + band}; break;
      case TTabPosition::tpBottom: r = TRect{base + m.Left, h - depth - band, w - base - m.Right, h - depth}; break;
      case TTabPosition::tpLeft: r = TRect{depth, base + m.Top, depth + band, h - base - m.Bottom}; break;
      case TTabPosition::tpRight: r = TRect{w - depth - band, base + m.Top, w - depth, h - base - m.Bottom}; break;
    }
    ACanvas.Brush.Color = blank;
    ACanvas.FillRect(r);
  }
  // Forced borders in the strip colour: the left, right, top and bottom bands of the page area.
  const int edge = CFxDPIScaling::ScaleByFontHeight(4);
  ACanvas.Brush.Color = strip;
  if (fForcedBorderLeft) ACanvas.FillRect(TRect{pageArea.Left, pageArea.Top, edge, pageArea.Bottom});
  if (fForcedBorderRight)
    ACanvas.FillRect(TRect{pageArea.Right - edge, pageArea.Top, pageArea.Right, pageArea.Bottom});
  if (fForcedBorderTop) ACanvas.FillRect(TRect{pageArea.Left, pageArea.Top, pageArea.Right, pageArea.Top + edge});
  if (fForcedBorderBottom)
    ACanvas.FillRect(TRect{pageArea.Left, pageArea.Bottom - edge, pageArea.Right, pageArea.Bottom});
}

int TNCLPageControl::TabImageIndex(int ATabIndex) {
  // The strip counts visible tabs and the images belong to pages, so the index is translated
  // first. -1 means no icon, either because the page names none or because the tab has no page.
  const int page = TabToPageIndex(ATabIndex);
  return page >= 0 ? GetPage(page)->ImageIndex() : -1;
}

// Draws one tab in layers: the focus mark and marker lines of a selected tab, then the icon, then
// the caption. All positions derive from the tab's rectangle after it has been widened, so a
// change to that step moves every layer.
void TNCLPageControl::DrawStyledTab(TCanvas& ACanvas, int AIndex) {
  const int T = StyledPixels(fStyledTabUnderlineThickness);
  const int C = StyledPixels(fStyledTabUnderlineToClientOffset);
  const int H = StyledPixels(fStyledTabHighlightTopOffset);
  const int X = StyledPixels(fStyledTabTextTopOffset);
  const int TH = StyledPixels(fStyledTabHeight);
  // A percentage, so unlike the pixel values above it is not scaled.
  const int P = fStyledTabUnderlineOverLapPct;
  // The tab's icon, when its page names one of the list.
  TImageList* images = Images();
  const int imageIndex = images ? TabImageIndex(AIndex) : -1;
  // The page's image index is checked against the list's count, as a page may name an image that
  // the list does not have; the tab is then drawn as one without an icon.
  const bool icon = images && imageIndex >= 0 && imageIndex < images->Count();
  const int imageWidth = icon ? images->Width() : 0, imageHeight = icon ? images->Height() : 0;
  TRect R = TabRect(AIndex);
  const TTabPosition pos = TabPosition();
  // Only tabs of the first row are raised, recognised by a top edge that lies within one tab
  // height of the control's edge.
  if (pos == TTabPosition::tpTop && fExpandTabsToTop && R.Top < DetermineTabHeight()) R.Top -= 2;
  // Tabs scrolled out of sight have empty rectangles and are skipped, as are those starting left
  // of the control. The test must come before the widening below, which could turn an empty
  // rectangle into one that is not.
  if (R.Left < 0 || R.IsEmpty()) return;
  switch (pos) {
    case TTabPosition::tpTop: R.Right += 2; break;
    case TTabPosition::tpBottom: R.Bottom += 3; R.Top += 1; break;
    case TTabPosition::tpLeft: R.Left = std::max(0, R.Left - 2); R.Top += 2; R.Bottom += 2; break;
    case TTabPosition::tpRight: R.Right += 2; R.Left -= 2; R.Top += 2; R.Bottom += 2; break;
  }
  const bool selected = AIndex == TabIndex();
  const bool hot = AIndex == fHotTab;
  const bool lit = selected || hot;
  const bool vertical = pos == TTabPosition::tpLeft || pos == TTabPosition::tpRight;
  const String caption = Tabs().Get(AIndex);
  TCustomStyleServices& style = TStyleManager::ActiveStyle();
  const TThemedElementDetails details = style.GetElementDetails(TabElementState(pos, selected, Focused(), hot));
  ACanvas.Font = Font();
  // The control's font supplies the face and style, while its height is worked out from the styled
  // font size and the screen's resolution. The font must be complete before the caption is
  // measured for the marker's length.
  ACanvas.Font.Height = nx_graphics::FontHeightFromSize(fStyledTabFontSize, nx_graphics::ScreenPixelsPerInch());
  // The caption's colour: the named one for a plain tab, the element's text colour (when the
  // style has one) for the others.
  if (!lit) {
    ACanvas.Font.Color = PageControlColor(u"acl_TabControlFontColorNormal", ACanvas.Font.Color);
  } else {
    nx_graphics::TColor color;
    if (style.GetElementColor(details, ecTextColor, color) && color != nx_graphics::clNone) ACanvas.Font.Color = color;
  }
  if (selected && style.Enabled()) {
    const int span = vertical ? R.Height() : R.Width();
    // The caption's width grown by P percent, rounded down, in 64 bits: P is the user's.
    const int64_t grown = static_cast<int64_t>(ACanvas.TextWidth(caption)) * (static_cast<int64_t>(P) + 100);
    // Integer division cuts towards zero, so a negative remainder takes one off to reach the
    // floor. It arises for a percentage below -100: a width of 33 with P = -150 gives -1650, which
    // divides to -16 with remainder -50 and ends as -17.
    const int64_t floored = grown / 100 - (grown % 100 < 0 ? 1 : 0);
    // The marker is never longer than the tab. A caption of 80 with P = 20 grows to 96; in a tab
    // 120 wide, M is then 12 from the tab's start, while in one 90 wide L is cut to 90 and M falls
    // on the start itself.
    const int L = nx_graphics::HeldWithin(floored, -nx_graphics::kMaxPlace, span);
    const int M = (span - L) / 2 + (vertical ? R.Top : R.Left);  // L <= span: the floor
    if (Focused()) {
      const nx_graphics::TColor focus =
          fTabSpecialColor == PageControlColor(u"acl_BlankColor", nx_graphics::clWindow)
              ? PageControlColor(u"acl_PageControlFocusLight", nx_graphics::clHighlight)
              : PageControlColor(u"acl_PageControlFocusDark", nx_graphics::clHighlight);
      ACanvas.Pen.Color = focus;
      ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
      ACanvas.Brush.Color = focus;
      const int B = R.Bottom, Rt = R.Right;
      TRect mark;
      // The mark spans the marker's length and is measured from the tab's bottom or right edge.
      // For a top tab with B = 27, TH = 25, H = 3 and C = 2 it runs from 27 - 22 = 5 down to 25.
      // It is drawn before the lines and the caption, so they stay visible on it.
      switch (pos) {
        case TTabPosition::tpTop: mark = TRect{M, B - (TH - H), M + L, B - C}; break;
        case TTabPosition::tpBottom: mark = TRect{M, B - (TH - H), M + L, B - H}; break;
        case TTabPosition::tpLeft: mark = TRect{Rt - (TH - H), M, Rt - C, M + L}; break;
        case TTabPosition::tpRight: mark = TRect{Rt - (TH - H), M, Rt - H, M + L}; break;
      }
      ACanvas.RoundRect(mark, 2, 2);
    }
    ACanvas.Pen.Color = PageControlColor(u"acl_PageControlMarker", nx_graphics::clHighlight);
    // The thickness comes from the number of lines drawn, not from the pen, so the pen must be one
    // pixel wide.
    ACanvas.Pen.Width = 1;
    // Only the lines that fall on the control are drawn.
    int first = C, last = C + T - 1;
    // With C = 2 and T = 3, k runs from 2 to 4, and a top tab ending at 27 gets lines at 25, 24
    // and 23. The limits follow from keeping each line between 0 and the control's last pixel,
    // which also bounds the loop when the user's thickness is huge. A thickness of 0 draws no
    // line.
    switch (pos) {
      case TTabPosition::tpTop: first = std::max(first, R.Bottom - Height() + 1); last = std::min(last, R.Bottom); break;
      case TTabPosition::tpBottom: first = std::max(first, -R.Top); last = std::min(last, Height() - 1 - R.Top); break;
      case TTabPosition::tpLeft: first = std::max(first, R.Right - Width() + 1); last = std::min(last, R.Right); break;
      case TTabPosition::tpRight: first = std::max(first, -R.Left); last = std::min(last, Width() - 1 - R.Left); break;
    }
    for (int k = first; k <= last; ++k) {
      switch (pos) {
        case TTabPosition::tpTop: ACanvas.MoveTo(M, R.Bottom - k); ACanvas.LineTo(M + L, R.Bottom - k); break;
        case TTabPosition::tpBottom: ACanvas.MoveTo(M, R.Top + k); ACanvas.LineTo(M + L, R.Top + k); break;
        case TTabPosition::tpLeft: ACanvas.MoveTo(R.Right - k, M); ACanvas.LineTo(R.Right - k, M + L); break;
        case TTabPosition::tpRight: ACanvas.MoveTo(R.Left + k, M); ACanvas.LineTo(R.Left + k, M + L); break;
      }
    }
  }
  // The icon; along a side strip the caption keeps clear of it.
  TRect captionArea = R;
  if (icon) {
    TRect place;
    switch (pos) {
      case TTabPosition::tpTop:
      case TTabPosition::tpBottom: {
        // A selected tab's icon moves one pixel away from the page: up for top tabs, down for
        // bottom tabs.
        const int shift = selected ? (pos == TTabPosition::tpTop ? -1 : 1) : 0;
        const int top = R.Top + (R.Height() - imageHeight) / 2 + shift;
        place = TRect{R.Left + 3, top, R.Left + 3 + imageWidth, top + imageHeight};
        break;
      }
      case TTabPosition::tpLeft: {
        const int left = R.Left + (R.Width() - imageWidth) / 2;
        place = TRect{left, R.Bottom - 3 - imageHeight, left + imageWidth, R.Bottom - 3};
        // The caption of a left tab reads upwards, so the icon at the bottom comes before the
        // text, and the caption keeps to the room above it. On the right side the text reads
        // downwards and the icon sits at the top.
        captionArea.Bottom = place.Top;
        break;
      }
      case TTabPosition::tpRight: {
        const int left = R.Left + (R.Width() - imageWidth) / 2;
        place = TRect{left, R.Top + 3, left + imageWidth, R.Top + 3 + imageHeight};
        captionArea.Top = place.Bottom;
        break;
      }
    }
    // The style draws it; a style that cannot, leaves it to the list.
    if (!style.DrawIcon(ACanvas, details, place, images, imageIndex)) images->Draw(ACanvas, place.Left, place.Top, imageIndex);
  }
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  if (vertical) {
    const int cx = ACanvas.TextWidth(caption), cy = ACanvas.TextHeight(caption);
    const int midX = (captionArea.Left + captionArea.Right) / 2, midY = (captionArea.Top + captionArea.Bottom) / 2;
    const int saved = ACanvas.Font.Orientation;
    const bool left = pos == TTabPosition::tpLeft;
    // Angles are in tenths of a degree, so 900 is a quarter turn to the left. The text then starts
    // at the lower end and its height runs across the tab. For a middle of (15, 60) and a caption
    // 40 long and 14 high, left tabs start at (8, 80) and right tabs at (22, 40).
    const int angle = left ? 900 : -900;
    const int x = left ? midX - cy / 2 : midX + cy / 2;
    const int y = left ? midY + cx / 2 : midY - cx / 2;
    if (lit)
      CFxCanvas::AngleTextOutCondens(ACanvas, angle, x, y, caption);
    else
      TCanvasHelper::AngleTextOut(ACanvas, angle, x, y, caption);
    ACanvas.Font.Orientation = saved;
  } else {
    // The caption with its accelerator hidden, then the accelerator's underline alone.
    TRect text = captionArea;
    // With a bottom of 27, a tab height of 25 and an offset of 4, the text starts at 6. If C = 2
    // and T = 3, the marker's lines begin at 22, which leaves 16 pixels: enough for a caption 14
    // high, so it is centred between 6 and 22.
    text.Top = R.Bottom - (TH - X);
    // Top tabs: the caption is centred above the marker's lines, which lie in the lower part of
    // the tab; centred down to the tab's edge its descenders stood on the marker. It keeps the
    // whole tab when the room above the marker is shorter than the caption.
    if (pos == TTabPosition::tpTop && R.Bottom - (C + T) - text.Top >= ACanvas.TextHeight(caption))
      text.Bottom = R.Bottom - (C + T);
    const TTextFormat format = tfCenter | tfVerticalCenter | tfSingleLine;
    if (lit)
      CFxCanvas::TextRectCondens(ACanvas, text, caption, format | tfHidePrefix);
    else
      ACanvas.DrawText(caption, text, TextFormatToDrawTextFlags(format | tfHidePrefix));
    // This pass must use the same rectangle and alignment as the one before, or the underline
    // would not fall beneath its letter.
    ACanvas.DrawText(caption, text, TextFormatToDrawTextFlags(format | tfPrefixOnly));
  }
}

String TNCLPageControl::TabbedParentPath() { return TWinControlHelper::TabbedParentPath(this); }
bool TNCLPageControl::IsOnVisiblePage() { return TWinControlHelper::IsOnVisiblePage(this); }

bool TNCLPageControl::NxSetActivePage(const TIntfPtr<INCLTabSheet>& APage) {
  // Nil is passed on as no page, while an interface whose control is no TNCLTabSheet raises an
  // exception rather than quietly clearing the active page. The rest, including the OnChanging
  // question, is left to the overload taking a sheet.
  auto* sheet = APage ? dynamic_cast<TNCLTabSheet*>(APage->GetControl()) : nullptr;
  if (APage && !sheet) throw Exception(u"NxSetActivePage: the page is not a tab sheet of the control library");
  return NxSetActivePage(sheet);
}

TIntfPtr<INCLTabSheet> TNCLPageControl::GetActivePage() {
  return SupportsObject<INCLTabSheet>(TNVclPageControl::ActivePage());
}

void TNCLPageControl::SetActivePage(const TIntfPtr<INCLTabSheet>& APage) {
  // Goes straight to the base setter, so the OnChanging and OnChange calls of NxSetActivePage are
  // not made here. A nil interface, or a control that is no tab sheet, is passed on as no page.
  TNVclPageControl::SetActivePage(APage ? dynamic_cast<TNvclTabSheet*>(APage->GetControl()) : nullptr);
}

// ---- TNCLTabSheet

String TNCLTabSheet::TabbedParentPath() { return TWinControlHelper::TabbedParentPath(this); }
bool TNCLTabSheet::IsOnVisiblePage() { return TWinControlHelper::IsOnVisiblePage(this); }

TIntfPtr<INCLPageControl> TNCLTabSheet::GetPageControl() { return SupportsObject<INCLPageControl>(PageControl()); }

void TNCLTabSheet::DeactivatePage() {
  // A page being destroyed is not told of its deactivation, since the overridden handlers reach
  // for its frame, which may already be on its way out.
  if (!IsDestroying()) DoDeactivatePage();
}

void TNCLTabSheet::ActivatePage() {
  if (!IsDestroying()) DoActivatePage();
}

// A page being destroyed agrees without asking, so no handler can hold up the change away from it.
bool TNCLTabSheet::CanChange() { return IsDestroying() ? true : DoCanChange(); }

void TNCLTabSheet::ApplyMargins() {
  // The page gets margins when it stands in an outermost page control with visible tabs and
  // outside the dialog look. In the other cases, a missing or foreign page control included, the
  // alignment with margins is switched off.
  auto* pages = dynamic_cast<TNCLPageControl*>(PageControl());
  TNvclTabSheet* active = pages ? pages->ActivePage() : nullptr;
  if (!pages || pages->IsNested() || (active && !active->TabVisible()) || PageControlOnModalDialog(pages)) {
    SetAlignWithMargins(false);
    return;
  }
  // The difference of two scaled values, not a scaled 6: the page control's own inset is the
  // scaled 4, so both together give exactly the scaled 10, with no rounding error between them.
  // The side with the tabs gets 0 so that the page meets the strip.
  const int m = CFxDPIScaling::ScaleByFontHeight(10) - CFxDPIScaling::ScaleByFontHeight(4);
  TSpacing margins{m, m, m, m};
  switch (pages->TabPosition()) {
    case TTabPosition::tpTop: margins.Top = 0; break;
    case TTabPosition::tpBottom: margins.Bottom = 0; break;
    case TTabPosition::tpLeft: margins.Left = 0; break;
    case TTabPosition::tpRight: margins.Right = 0; break;
  }
  SetAlignWithMargins(true);
  SetMargins(margins);
}

TIntfPtr<INCLOverlappedControl> TNCLTabSheet::OverlappedExecutor() {
  if (!fOverlappedExecutor)
    fOverlappedExecutor = TIntfPtr<INCLOverlappedControl>(static_cast<INCLOverlappedControl*>(
        NxCreate<TNCLOverlappedExecutor>(static_cast<INCLOverlappedControlInfo*>(this))));
  return fOverlappedExecutor;
}

TPoint TNCLTabSheet::GetScreenOrigin() { return ControlScreenOrigin(this); }

TRect TNCLTabSheet::GetSideRect(const TRect& ARect, TNCLOverlappingDirection ADirection) {
  return OverlapSideRect(ARect, Width(), Height(), ADirection);
}

nx_graphics::TColor TNCLTabSheet::GetBackgroundColor() {
  // A sheet always reports the blank colour, the colour of the page itself, where the page control
  // has to choose between its strip, special and blank colours.
  return PageControlColor(u"acl_BlankColor", nx_graphics::clWindow);
}

bool TNCLTabSheet::PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection,
                                nx_graphics::TColor AColor) {
  return OverlappedExecutor()->PaintOverlap(AWnd, AScreenRect, ADirection, AColor);
}

void TNCLTabSheet::RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) {
  OverlappedExecutor()->RemoveOverlap(AWnd, ADirection);
}

void TNCLTabSheet::ResetOverlaps() {
  if (fOverlappedExecutor) fOverlappedExecutor->ResetOverlaps();
}

void TNCLTabSheet::WndProc(TMessage& AMessage) {
  // The page takes no wheel of its own: it goes on to the page control, whose band along
  // the tabs reaches into the page.
  if (AMessage.Msg == WM_MOUSEWHEEL) {
    if (auto* pages = dynamic_cast<TNCLPageControl*>(PageControl())) {
      // Turns the point from the page's coordinates into the page control's. A point (10, 5) on a
      // page at (4, 29) becomes (14, 34), which for top tabs still lies in an unscaled band of 45.
      const int x = static_cast<int16_t>(AMessage.LParam & 0xFFFF) + Left();
      const int y = static_cast<int16_t>((AMessage.LParam >> 16) & 0xFFFF) + Top();
      AMessage.Result = pages->Perform(WM_MOUSEWHEEL, AMessage.WParam, PointToLParam(x, y));
      return;
    }
  }
  TNxIntfControl::WndProc(AMessage);
  // The base class handles the message first. What inner page controls had painted onto this
  // page's frame has then been painted over, so the record of it is dropped.
  if (AMessage.Msg == WM_NCPAINT) ResetOverlaps();
}

void TNCLTabSheet::DoShow() {
  // The margins are set before the base class shows the page, so it appears in its final place. In
  // the designer they are left alone, which keeps the values set there.
  const auto* pages = PageControl();
  if (!pages || !pages->Designing()) ApplyMargins();
  TNvclTabSheet::DoShow();
}

// ---- TNxCustomPageControl

TNxCustomPageControl::~TNxCustomPageControl() {
  // The controller outlives the page control only without its handler, which would reach back.
  if (fActionListController) {
    fActionListController->OnPrepare = nullptr;
    fActionListController->RemoveFreeNotification(this);
    fActionListController = nullptr;
  }
  DisposePageFrameController(fFrameController);
}

void TNxCustomPageControl::SetActionListController(TNxActionListController* AValue) {
  if (AValue == fActionListController) return;
  if (TNxActionListController* old = fActionListController) {
    // The field is emptied before the old controller is touched, so nothing called from here finds
    // it still attached. Its actions are refreshed after the handler is gone, which lets them
    // settle without this control's say.
    fActionListController = nullptr;
    old->RemoveFreeNotification(this);
    old->OnPrepare = nullptr;
    old->RefreshActions();
  }
  fActionListController = AValue;
  if (AValue) {
    // Asks to be told when the controller is freed, so that Notification can clear the field. The
    // handler below captures this control by its bare pointer, so it has to be taken off again
    // before the control goes, as the destructor does.
    AValue->FreeNotification(this);
    AValue->OnPrepare = [this](TObject* Sender, nx_widgets::TContainedAction* AAction, bool& Active) {
      PrepareActionForPage(Sender, AAction, Active);
    };
    AValue->RefreshActions();
  }
}

void TNxCustomPageControl::PrepareActionForPage(TObject*, nx_widgets::TContainedAction* AAction, bool& Active) {
  // An action is inactive unless its category names the current sheet, so with no sheet, or two
  // candidates that CurrentSheet cannot decide between, the controller's actions are all reported
  // inactive.
  Active = false;
  if (TNvclTabSheet* page = CurrentSheet()) Active = CategoryNamesPage(AAction->Category(), page->Name());
}

void TNxCustomPageControl::Notification(TComponent* AComponent, ::TOperation AOperation) {
  TNCLPageControl::Notification(AComponent, AOperation);
  // The controller is already being freed here, so the field is merely cleared; its handler and
  // notification need no undoing.
  if (AOperation == ::TOperation::opRemove && AComponent == fActionListController) fActionListController = nullptr;
}

HRESULT TNxCustomPageControl::QueryInterface(const TGUID& IID, void** Obj) {
  if (TNxNoRefCountImplementation::QueryInterface<INxFrameControllerInjection, INxFrameControllerKeeper>(
          this, IID, Obj) == S_OK)
    return S_OK;
  return TNCLPageControl::QueryInterface(IID, Obj);
}

bool TNxCustomPageControl::NxSetActivePage(TNCLTabSheet* APage) {
  // Narrows the choice to framework sheets: any other sheet raises an exception, while nil passes
  // on to ShowPage, where TNxPageControl refuses it with an exception of its own.
  auto* sheet = dynamic_cast<TNxTabSheet*>(APage);
  if (APage && !sheet) throw Exception(u"NxSetActivePage: the page is not a framework tab sheet");
  return ShowPage(sheet);
}

// Agrees without changing the page; the real switch is made by the override in TNxPageControl.
bool TNxCustomPageControl::ShowPage(TNxTabSheet*) { return true; }

TNvclTabSheet* TNxCustomPageControl::CurrentSheet() const {
  // Without an active page, a page shown with its tab hidden can still be the current one. It
  // counts if it is the sole one of its kind; a second such page makes the choice ambiguous and
  // answers nil.
  if (TNvclTabSheet* active = TNVclPageControl::ActivePage()) return active;
  TNvclTabSheet* found = nullptr;
  for (int i = 0; i < PageCount(); ++i) {
    TNvclTabSheet* page = TNVclPageControl::GetPage(i);
    if (page->Visible() && !page->TabVisible()) {
      if (found) return nullptr;
      found = page;
    }
  }
  return found;
}

bool TNxCustomPageControl::CategoryNamesPage(const String& ACategory, const String& APageName) {
  // The star counts as a wildcard only when it is the whole category. It is also one of the
  // separators, so inside a longer category it merely divides names.
  if (ACategory == u"*") return true;
  String rest = ACategory;
  while (true) {
    // Each call takes the next name off the front of rest, and an empty token ends the search. For
    // the category "Orders;Lines" and a page named "lines", the first token fails and the second
    // matches, as case is ignored. An empty category matches no page.
    const String token = ZUDToken::GetToken(rest, kPageCategorySeparators);
    if (token.empty()) return false;
    if (SameText(token, APageName)) return true;
  }
}

void TNxCustomPageControl::DoPageActivated() {
  // The new page's frame takes over the editable state found for this control before the base
  // class announces the activation, so handlers that run then see the frame with the right
  // read-only state.
  if (auto state = TControlHelper::FindInterface<INxEditableState>(this))
    if (auto* sheet = dynamic_cast<TNxTabSheet*>(TNVclPageControl::ActivePage()))
      if (auto frame = Supports<INxFrame>(sheet->GetFrameController())) frame->SetReadOnly(!state->GetEditable());
  TNCLPageControl::DoPageActivated();
}

void TNxCustomPageControl::ChangeActivePage(TNvclTabSheet* Page) {
  // Redrawing is suspended for a real change to another page with a visible tab. The remaining
  // calls go to the base class directly and are spared the cost of redrawing the parent.
  if (Page && Page != TNVclPageControl::ActivePage() && Page->TabVisible())
    PageControlQuietly(this, IsDestroying(), [&] { TNCLPageControl::ChangeActivePage(Page); });
  else
    TNCLPageControl::ChangeActivePage(Page);
}

void TNxCustomPageControl::Change() {
  PageControlQuietly(this, IsDestroying(), [&] {
    TNCLPageControl::Change();
    // The refresh runs after the base class's change, because PrepareActionForPage judges the
    // actions by the page current at that moment. It stays inside the suspended redraw, so page
    // and actions appear together.
    if (fActionListController && !IsDestroying()) fActionListController->RefreshActions();
  });
}

void TNxCustomPageControl::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == CM_DIALOGCHAR) {
    TCustomForm* form = GetParentForm(this);
    // An active control that offers INxPageAcceleratorsOff keeps the character: the page control
    // leaves the message unanswered, and no tab is selected by its accelerator.
    if (form && SupportsObject<INxPageAcceleratorsOff>(form->ActiveControl())) return;
  }
  // The strip's own accelerator handling selects by the index among the visible tabs, so a
  // page behind hidden tabs is the one its caption names.
  TNCLPageControl::WndProc(AMessage);
}

// ---- TNxTabSheet

TNxTabSheet::~TNxTabSheet() { DisposePageFrameController(fFrameController); }

HRESULT TNxTabSheet::QueryInterface(const TGUID& IID, void** Obj) {
  if (TNxNoRefCountImplementation::QueryInterface<INxFrameControllerInjection, INxFrameControllerKeeper>(
          this, IID, Obj) == S_OK)
    return S_OK;
  return TNCLTabSheet::QueryInterface(IID, Obj);
}

TNxPageControl* TNxTabSheet::NxPageControl() const { return dynamic_cast<TNxPageControl*>(PageControl()); }

// Nil when there is no controller or when the controller is not a frame, so callers have to test
// the answer.
TIntfPtr<INxFrame> TNxTabSheet::Frame() const { return Supports<INxFrame>(fFrameController); }

void TNxTabSheet::DoDeactivatePage() {
  // The frame is deactivated before the base class acts, and in DoActivatePage it is activated
  // after it. The frame is thus active only within the time its page is.
  if (auto frame = Frame()) frame->Deactivate();
  TNCLTabSheet::DoDeactivatePage();
}

void TNxTabSheet::DoActivatePage() {
  TNCLTabSheet::DoActivatePage();
  if (auto frame = Frame()) frame->Activate();
}

bool TNxTabSheet::DoCanChange() {
  // The base class is asked first, and the frame's CanLeave is called only if it agrees. CanLeave
  // may involve the user, so it should not run for a change already refused.
  bool result = TNCLTabSheet::DoCanChange();
  if (result)
    if (auto frame = Frame()) result = frame->CanLeave();
  return result;
}

// ---- TNxPageControl

bool TNxPageControl::ShowPage(TNxTabSheet* APage) {
  if (!APage) throw Exception(u"ShowPage: no page given");
  // A page shown with its tab hidden is not the active page but can be the current one. Asking for
  // it again counts as success, with neither the consent nor a change notification.
  if (!ActivePage() && APage == CurrentPage()) return true;
  if (APage == ActivePage()) return true;
  // Consent is asked before anything changes: a refusal answers false and leaves the active page
  // in place. The base setter does not announce the change here, so NotifyChange follows it
  // explicitly, within the same suspended redraw.
  const bool result = CanChange();
  if (result)
    PageControlQuietly(this, IsDestroying(), [&] {
      TNVclPageControl::SetActivePage(APage);
      NotifyChange();
    });
  return result;
}

bool TNxPageControl::SetPageVisible(TNxTabSheet* APage, bool AVisible) {
  if (!APage) throw Exception(u"SetPageVisible: no page given");
  // The answer tells whether the wanted state differs from the present one. It is therefore true
  // as well when OnSetPageVisible refuses and the tab stays as it was; a caller that needs the
  // outcome has to read TabVisible afterwards.
  const bool result = AVisible != APage->TabVisible();
  if (!result) return false;
  bool canVisible = true;
  if (OnSetPageVisible) OnSetPageVisible(this, APage, canVisible);
  if (!canVisible) return result;
  // When the active page is to be hidden, a neighbouring page is selected first, while the page
  // still has its place among the visible tabs.
  if (APage == ActivePage() && !AVisible) SelectNextPage(false, true);
  HandleNeeded();
  APage->SetTabVisible(AVisible);
  return result;
}

void TNxPageControl::SetOwnerDrawTabs() {
  // DrawOwnTab has no caption placement for tabs at the top, so that position is ruled out before
  // the drawing is handed over to it.
  NX_ASSERT(TabPosition() != TTabPosition::tpTop, u"Owner-drawn tabs need a position other than the top");
  SetOwnerDraw(true);
  OnDrawTab = [this](TNVclCustomTabControl*, int ATabIndex, const TRect& ARect, bool AActive) {
    DrawOwnTab(ATabIndex, ARect, AActive);
  };
}

void TNxPageControl::DrawOwnTab(int TabIndex, const TRect& Rect, bool Active) {
  TCanvas* canvas = Canvas();
  // The strip passes the index of a tab, which differs from the page's index as soon as an earlier
  // page is hidden. A tab without a page is left undrawn.
  const int pageIndex = TabToPageIndex(TabIndex);
  if (!canvas || pageIndex < 0) return;
  canvas->Brush.Color = nx_graphics::clBtnFace;
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas->FillRect(Rect);
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsClear;
  const String caption = TNVclPageControl::GetPage(pageIndex)->Text();
  const auto extent = canvas->TextExtent(caption);
  const int cx = extent.cx, cy = extent.cy;
  const int w = Rect.Width(), h = Rect.Height();
  const int savedOrientation = canvas->Font.Orientation;
  switch (TabPosition()) {
    case TTabPosition::tpBottom: {
      const int dy = (h - cy) / 2;
      // The active tab's caption moves half the free space further down. With a tab 30 high and
      // text 14 high, dy is 8, so the caption starts 8 below the top, or 12 when active.
      canvas->TextOut(Rect.Left + (w - cx) / 2, Rect.Top + dy + (Active ? dy / 2 : 0), caption);
      break;
    }
    case TTabPosition::tpLeft: {
      // With a tab 30 wide and text 14 high, d is 8, or 4 for the active tab, whose caption thus
      // sits nearer the outer edge. At 900 tenths of a degree the text runs upwards, so it starts
      // at the lower end.
      int d = (w - cy) / 2;
      if (Active) d /= 2;
      canvas->Font.Orientation = 900;
      canvas->TextOut(Rect.Left + d, Rect.Bottom - (h - cx) / 2, caption);
      break;
    }
    case TTabPosition::tpRight: {
      int d = (w - cy) / 2;
      if (Active) d /= 2;
      // 2700 tenths of a degree make the text run downwards, with its top towards the right. That
      // is why x is counted back from the right edge and y starts at the upper end.
      canvas->Font.Orientation = 2700;
      canvas->TextOut(Rect.Right - d, Rect.Top + (h - cx) / 2, caption);
      break;
    }
    case TTabPosition::tpTop: break;
  }
  // The canvas is shared by all tabs, and a turned font left behind would tilt later text and
  // distort the next measurement.
  canvas->Font.Orientation = savedOrientation;
}

void TNxPageControl::UpdateFirstFocus() {
  if (Focused() || !OnGetFirstFocus) return;
  TNxTabSheet* page = ActivePage();
  TWinControl* control = nullptr;
  OnGetFirstFocus(this, page, control);
  // The handler may leave the control nil, which means no wish. A control that is not inside the
  // page is refused as well, since the selection below works within the page.
  if (!page || !control || !TControlHelper::CanFocusInForm(this)) return;
  if (!TWinControlHelper::ContainsControlDeep(page, control)) return;
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  TWinControl* active = form->ActiveControl();
  // A focus held by a control elsewhere on the form is left there: the page takes it over only
  // when nothing is focused, or when the page itself or a control inside it has it.
  if (active && active != page && !TWinControlHelper::ContainsControlDeep(page, active)) return;
  // Select the control before it, then the next one: the focus lands on it in tab order.
  TWinControlHelper::SelectNext(page, control, false, true);
  TWinControlHelper::SelectNext(page, form->ActiveControl(), true, true);
}

namespace {
void ShowPageNavigators(TWinControl* AControl, bool AVisible) {
  for (int i = 0; i < AControl->ControlCount(); ++i) {
    // A navigator's visibility is set and its own children are not searched; other windowed
    // controls are searched to any depth.
    if (auto* navigator = dynamic_cast<TNxCustomDBNavigator*>(AControl->Controls(i)))
      navigator->SetVisible(AVisible);
    else if (auto* w = dynamic_cast<TWinControl*>(AControl->Controls(i)))
      ShowPageNavigators(w, AVisible);
  }
}
}  // namespace

void TNxPageControl::UpdateNavigators() {
  for (int i = 0; i < PageCount(); ++i) {
    TNvclTabSheet* page = TNVclPageControl::GetPage(i);
    // Navigators on the active page are shown and those on the other pages hidden, so this has to
    // run after every change of page. It overrides a visibility set on a navigator by other code.
    ShowPageNavigators(page, page == TNVclPageControl::ActivePage());
  }
}

void TNxPageControl::UpdateTabsCaption() {
  if (IsDestroying()) return;
  if (auto manager = NCLStyleManager()) CFxTheme::UpdateTabsCaption(manager.get(), this);
}

void TNxPageControl::Change() {
  // The base class completes the change first. Navigators follow before the focus, so the first
  // focus is chosen among controls whose visibility is already settled. Captions are updated in
  // the designer too, unlike in Loaded and UpdateActivePage.
  TNxCustomPageControl::Change();
  if (!Designing()) {
    UpdateNavigators();
    UpdateFirstFocus();
  }
  UpdateTabsCaption();
}

void TNxPageControl::Loaded() {
  TNxCustomPageControl::Loaded();
  if (!Designing()) UpdateTabsCaption();
}

void TNxPageControl::UpdateActivePage() {
  TNxCustomPageControl::UpdateActivePage();
  if (!Designing()) UpdateTabsCaption();
}

void TNxPageControl::CreateWnd() {
  TNxCustomPageControl::CreateWnd();
  // Brings back the page that was active before the window was made again. A value of -1 means
  // there is nothing to restore, as with the first window.
  if (fRestorePageIndex >= 0) SetActivePageIndex(fRestorePageIndex);
}

void TNxPageControl::DestroyWnd() {
  // The old value is cleared first, so a plain destruction leaves nothing for a later window to
  // restore. The index is read before the base class takes the window down, and only when the
  // window is to be made again outside loading and design.
  fRestorePageIndex = -1;
  if (Recreating() && !Loading() && !Designing()) fRestorePageIndex = ActivePageIndex();
  TNxCustomPageControl::DestroyWnd();
}

void TNxPageControl::AssignModel(const ::TNxPageControl& AModel) {
  // Pages are matched by name, ignoring case. A model sheet without a counterpart is skipped, and
  // a page the model does not mention keeps its state.
  auto find = [&](const String& AName) -> TNxTabSheet* {
    for (int i = 0; i < PageCount(); ++i)
      if (TNxTabSheet* page = GetPage(i); page && SameText(page->Name(), AName)) return page;
    return nullptr;
  };
  for (const ::TNxTabSheet* sheet : AModel.Pages())
    if (TNxTabSheet* page = find(sheet->Name())) page->SetTabVisible(sheet->TabVisible());
  // The active page is set after the tabs' visibility, so it is chosen among the final tabs. The
  // base setter is used, which means neither CanChange nor a frame's CanLeave can refuse the
  // model's page. Without an active page in the model, the present one stays.
  if (const ::TNxTabSheet* active = AModel.ActivePage())
    if (TNxTabSheet* page = find(active->Name())) TNVclPageControl::SetActivePage(page);
  SetVisible(AModel.Visible());
  SetEnabled(AModel.Enabled());
}

}  // namespace nx_nvcl
