/*
 * Draws and runs a strip of tabs, and on top of it a page control that shows one sheet at a time.
 * Items, selection and layout live in a TTabWindow that is made on first need and can be dropped;
 * the tabs then wait in a saved list and return with the next window. Clicks, arrow keys and
 * accelerators ask CanChange, move the selection, then call NotifyChange, through which the page
 * control activates the sheet stored with the selected tab. Sheets keep their own shown flag and
 * ask the page control to insert, delete, move or rewrite their tab. FPages holds every sheet in
 * order, hidden tabs included, so page indexes and tab indexes differ and must be converted.
 */
#include "nx/nvcl/base/uVclPageControl.h"

#include "platform/widgets/kernel/Docking.h"

#include "platform/text/Collation.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Locale.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <limits>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TFontEngine;

namespace {

// The tab window's texts are read into a buffer of this many characters.
constexpr size_t kTabTextBuffer = 4096;

}  // namespace

// The tabs kept while there is no tab window: the selected index follows its entry when
// tabs are inserted or deleted before it.
class TNVclCustomTabControl::TSavedTabs : public TStringList {
 public:
  // The index is held by reference: SaveTabs passes the control's FSaveTabIndex, so edits of the
  // saved list adjust that field directly.
  explicit TSavedTabs(int& ASelected) : fSelected(ASelected) {}
  // With tab 2 selected, an insertion at 2 or before moves the selection to 3, and one at 3 leaves
  // it at 2. A selection of -1 stays -1, since no index lies at or below it.
  void InsertObject(Integer Index, const String& S, TObject* AObject) override {
    TStringList::InsertObject(Index, S, AObject);
    if (fSelected >= Index) ++fSelected;
  }
  // With tab 3 selected, deleting tab 1 gives 2, and deleting tab 3 itself gives -1, no selection.
  void Delete(Integer Index) override {
    TStringList::Delete(Index);
    if (fSelected == Index)
      fSelected = -1;
    else if (fSelected > Index)
      --fSelected;
  }

 private:
  int& fSelected;
};

// ---------------------------------------------------------------------------
// TTabStrings

TTabWindow& TTabStrings::Window() const { return FTabControl->TabWindow(); }

// Window() makes the tab window if there is none, so even asking for the count can create it and
// bring back the saved tabs.
Integer TTabStrings::GetCount() const { return Window().ItemCount(); }

String TTabStrings::Get(Integer Index) const {
  TTabItem item;
  if (!Window().GetItem(Index, item))
    throw EListError(Format(u"Failed to retrieve tab at index %d", {Index}));
  // One place of the buffer is held back, so a text of 4096 characters comes back as its first
  // 4095.
  if (item.Text.size() > kTabTextBuffer - 1) item.Text.resize(kTabTextBuffer - 1);
  return item.Text;
}

TObject* TTabStrings::GetObject(Integer Index) const {
  TTabItem item;
  if (!Window().GetItem(Index, item)) throw EListError(Format(u"Failed to get object at index %d", {Index}));
  return item.Param;
}

void TTabStrings::Put(Integer Index, const String& S) {
  // The image index is asked for again with each new text. That is why rewriting a caption is also
  // enough to refresh a tab's image.
  if (!Window().SetItemText(Index, S, FTabControl->GetImageIndex(Index)))
    throw EListError(Format(u"Failed to set tab \"%s\" at index %d", {S, Index}));
  FTabControl->TabsChanged();
}

// The object has no effect on how the strip looks, so unlike Put this needs no new layout.
void TTabStrings::PutObject(Integer Index, TObject* AObject) {
  if (!Window().SetItemParam(Index, AObject)) throw EListError(Format(u"Failed to set object at index %d", {Index}));
}

void TTabStrings::Clear() {
  Window().DeleteAllItems();
  FTabControl->TabsChanged();
}

void TTabStrings::Delete(Integer Index) {
  if (!Window().DeleteItem(Index)) throw EListError(Format(u"Failed to delete tab at index %d", {Index}));
  FTabControl->TabsChanged();
}

void TTabStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
  TTabItem item;
  item.Text = S;
  item.Param = AObject;
  // The image is asked for before the item exists in the window. In the page control this works
  // because the sheet is already in its list and counted as shown by then.
  item.Image = FTabControl->GetImageIndex(Index);
  if (Window().InsertItem(Index, item) < 0)
    throw EListError(Format(u"Failed to set tab \"%s\" at index %d", {S, Index}));
  FTabControl->TabsChanged();
}

// While updating, FUpdating makes TabsChanged return at once and FRedrawOff does the same for
// Paint, so a batch of edits costs one layout at its end.
void TTabStrings::SetUpdateState(bool Updating) {
  FTabControl->FUpdating = Updating;
  FTabControl->FRedrawOff = Updating;
  // Both flags are down by now, otherwise the closing TabsChanged would return without doing
  // anything.
  if (!Updating) {
    FTabControl->Invalidate();
    FTabControl->TabsChanged();
  }
}

// ---------------------------------------------------------------------------
// TNVclCustomTabControl

TNVclCustomTabControl::TNVclCustomTabControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(Left(), Top(), 289, 193);
  // As long as this flag is set, AdjustClientRect answers the plain client rectangle instead of
  // making a tab window, which is why it is cleared only after SetBounds.
  FConstructing = false;
  // The base setter is called by name, because this class's own one also remakes the tab window.
  TWinControl::SetTabStop(true);
  FTabs = std::make_unique<TTabStrings>(this);
  FImageChangeLink.OnChange = [this](nx_graphics::TChangeLink& ALink) {
    // Without a sender there is no list to measure, so the image size goes back to zero, and no
    // window is made just for that.
    if (!ALink.Sender()) {
      if (FTabWindow) FTabWindow->SetImageSize(0, 0);
      TabsChanged();
      return;
    }
    ImageListChange();
  };
}

TNVclCustomTabControl::~TNVclCustomTabControl() = default;

uint32_t TNVclCustomTabControl::TabWindowStyle() const {
  // Both tables are indexed by the enum values, so their entries must stay in the order of
  // TTabPosition and TTabStyle.
  static constexpr uint32_t kPosition[] = {0, TCS_BOTTOM, TCS_VERTICAL, TCS_VERTICAL | TCS_RIGHT};
  static constexpr uint32_t kStyle[] = {0, TCS_BUTTONS, TCS_BUTTONS | TCS_FLATBUTTONS};
  // Read right to left (a Middle-East system and any reading order but left to right), the
  // left and the right side change places.
  TTabPosition position = FTabPosition;
  if (SysLocaleMiddleEast() && BiDiMode() != nx_widgets::TBiDiMode::bdLeftToRight) {
    if (position == TTabPosition::tpLeft)
      position = TTabPosition::tpRight;
    else if (position == TTabPosition::tpRight)
      position = TTabPosition::tpLeft;
  }
  uint32_t s = kPosition[static_cast<int>(position)] | kStyle[static_cast<int>(FStyle)];
  if (FRaggedRight) s |= TCS_RAGGEDRIGHT;
  // The bits set here are read when the window is made. A property that feeds one must therefore
  // remake the window or, as SetRaggedRight does, change the live style.
  if (!TabStop()) s |= TCS_FOCUSNEVER;
  if (FMultiLine) s |= TCS_MULTILINE;
  if (FMultiSelect) s |= TCS_MULTISELECT;
  if (FOwnerDraw && !FDesigning) s |= TCS_OWNERDRAWFIXED;
  // A width of 0 leaves the tabs to be sized by their content, so only a width other than 0 asks
  // for the fixed-width bit.
  if (FTabSize.X != 0) s |= TCS_FIXEDWIDTH;
  if (FHotTrack && !FDesigning) s |= TCS_HOTTRACK;
  if (FScrollOpposite) s |= TCS_SCROLLOPPOSITE;
  return s;
}

// Gives the tab window and makes it on first use. Code that must not create one tests FTabWindow
// instead of calling this.
TTabWindow& TNVclCustomTabControl::TabWindow() {
  if (FTabWindow) return *FTabWindow;
  // The member is set before the steps below because UpdateTabSize and the restoring of the tabs
  // call TabWindow again; they must find this window, not start another.
  FTabWindow = std::make_unique<TTabWindow>(TabWindowStyle());
  // What follows the making of the window: images, the padding of a custom style, the tab
  // size, and the tabs kept while there was no window.
  if (Images()) FTabWindow->SetImageSize(Images()->Width(), Images()->Height());
  if (TStyleManager::IsCustomStyleActive()) FTabWindow->SetPadding(DetermineTabPadding(), 7);
  LayoutTabs();
  if (TabWidth() != 0 || DetermineTabHeight() != 0) UpdateTabSize();
  if (FSaveTabs) {
    // The list is moved out before the copy, so GetTabs answers the live tabs from here on and a
    // nested call finds nothing left to restore.
    std::unique_ptr<TSavedTabs> saved = std::move(FSaveTabs);
    FTabs->Assign(*saved);
    // The call is virtual: in a page control it also activates the page of the restored tab,
    // unless a change of page is already running.
    SetTabIndex(FSaveTabIndex);
  }
  return *FTabWindow;
}

// Does nothing without a window, when a saved list already exists, or when there are no tabs. Only
// text and object are kept; the image index is asked for again when the tabs return.
void TNVclCustomTabControl::SaveTabs() {
  if (!FTabWindow || FSaveTabs || FTabWindow->ItemCount() == 0) return;
  auto saved = std::make_unique<TSavedTabs>(FSaveTabIndex);
  TTabItem item;
  for (int i = 0; i < FTabWindow->ItemCount(); ++i) {
    FTabWindow->GetItem(i, item);
    saved->AddObject(item.Text, item.Param);
  }
  // The selection is read after the list is filled, since the list adjusts this same field on
  // insertions and this write must have the last word.
  FSaveTabIndex = FTabWindow->CurSel();
  FSaveTabs = std::move(saved);
}

void TNVclCustomTabControl::CreateWnd() {
  TWinControl::CreateWnd();
  (void)TabWindow();
  // TabWindow returns early when the window was made before the handle, so the layout is run here
  // for that case too.
  LayoutTabs();
}

void TNVclCustomTabControl::DestroyWnd() {
  // The tabs outlive the window.
  SaveTabs();
  FTabWindow.reset();
  TWinControl::DestroyWnd();
}

// Applies a changed style bit. With a handle the whole control window is made again; without one
// the tabs are saved and the tab window dropped, to be made on next use with the new style. With
// neither, there is nothing to remake.
void TNVclCustomTabControl::RecreateTabWindow() {
  if (HandleAllocated()) {
    RecreateWnd();
  } else if (FTabWindow) {
    SaveTabs();
    FTabWindow.reset();
  }
  Invalidate();
  Realign();
}

void TNVclCustomTabControl::LayoutTabs() {
  if (FTabWindow) FTabWindow->Layout(Font(), Width(), Height());
}

// While a saved list exists, reads and edits go to it, so changing tabs does not force a tab
// window into being.
TStrings& TNVclCustomTabControl::GetTabs() {
  if (FSaveTabs) return *FSaveTabs;
  return *FTabs;
}

// A point outside the client area answers -1 before the tab window is touched.
int TNVclCustomTabControl::IndexOfTabAt(int X, int Y) {
  if (!ClientRect().Contains(X, Y)) return -1;
  unsigned flags = 0;
  return TabWindow().HitTest(TPoint{X, Y}, flags);
}

// Outside the client area the answer is the empty set; inside it but on no tab it is htNowhere.
THitTests TNVclCustomTabControl::GetHitTestInfoAt(int X, int Y) {
  if (!ClientRect().Contains(X, Y)) return 0;
  unsigned flags = 0;
  if (TabWindow().HitTest(TPoint{X, Y}, flags) < 0) return htNowhere;
  THitTests r = 0;
  if (flags & TCHT_NOWHERE) r |= htNowhere;
  const bool icon = (flags & TCHT_ONITEMICON) != 0, label = (flags & TCHT_ONITEMLABEL) != 0;
  // Both bits together mean the tab as a whole, without telling icon from label, so only htOnItem
  // is reported.
  if (icon && label) {
    r |= htOnItem;
  } else {
    if (icon || label) r |= htOnItem;
    if (icon) r |= htOnIcon;
    if (label) r |= htOnLabel;
  }
  return r;
}

TRect TNVclCustomTabControl::TabRect(int Index) { return TabWindow().ItemRect(Index); }

int TNVclCustomTabControl::RowCount() { return TabWindow().RowCount(); }

// Scrolls by clicking the strip's own arrows. A Delta of -3 over 10 tabs clicks three times, two
// pixels inside the left edge. Delta is widened to 64 bits before its absolute value is taken,
// since the smallest int has no positive counterpart.
void TNVclCustomTabControl::ScrollTabs(int Delta) {
  TTabWindow& w = TabWindow();
  if (!w.HasUpDown()) return;
  const TRect r = w.UpDownRect();
  const TPoint p{Delta < 0 ? r.Left + 2 : r.Right - 2, r.Top + 2};
  // No more clicks than there are tabs to scroll past: the rest would find the arrow at its end.
  const int64_t clicks = std::min<int64_t>(std::abs(static_cast<int64_t>(Delta)), w.ItemCount());
  for (int64_t i = 0; i < clicks; ++i) w.ClickUpDown(p);  // button down and up: one click
  Invalidate();
}

void TNVclCustomTabControl::UpdateTabSize() {
  TabWindow().SetItemSize(FTabSize.X, DetermineTabHeight());
  TabsChanged();
}

// Called after a change to the tabs that may alter their size. Without a handle there is nothing
// to lay out or repaint, but the children are still realigned.
void TNVclCustomTabControl::TabsChanged() {
  if (FUpdating) return;
  if (HandleAllocated()) {
    LayoutTabs();
    Invalidate();
  }
  Realign();
}

int TNVclCustomTabControl::TabIndex() { return TabWindow().CurSel(); }

// Moves the selection without asking OnChanging or calling OnChange. Callers acting for the user
// do both around it.
void TNVclCustomTabControl::SetTabIndex(int Value) {
  TabWindow().SetCurSel(Value);
  Invalidate();
}

// Without a handler the change is allowed; a handler refuses it by setting the flag to false.
bool TNVclCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TNVclCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TNVclCustomTabControl::NotifyChange() {
  // Change comes first: in the page control it brings the active page in line with the selected
  // tab before PageActivated runs.
  Change();
  PageActivated();
}

// A tab uses the image with its own index unless the handler puts another number in r.
int TNVclCustomTabControl::GetImageIndex(int TabIndex) {
  int r = TabIndex;
  if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, r);
  return r;
}

void TNVclCustomTabControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  if (OnDrawTab)
    OnDrawTab(this, TabIndex, Rect, Active);
  else if (FCanvas)
    FCanvas->FillRect(Rect);
}

// Answers false, and notifies nobody, for an index out of range, for the tab already selected and
// for a refused change.
bool TNVclCustomTabControl::UserSelectTab(int AIndex) {
  TTabWindow& w = TabWindow();
  if (AIndex < 0 || AIndex >= w.ItemCount() || AIndex == w.CurSel()) return false;
  // The tab window asks before it changes (TCN_SELCHANGING) and tells after (TCN_SELCHANGE).
  if (!CanChange()) return false;
  // This sets the window's selection directly, not through SetTabIndex, so the page control
  // changes its page only in NotifyChange, after the strip has moved.
  w.SetCurSel(AIndex);
  Invalidate();
  NotifyChange();
  return true;
}

void TNVclCustomTabControl::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft) {
    TTabWindow& w = TabWindow();
    // The arrows are tested before the tabs because tabs can run on beneath them; Paint cuts the
    // strip off at their left edge.
    if (w.HasUpDown() && w.UpDownRect().Contains(AX, AY)) {
      w.ClickUpDown(TPoint{AX, AY});
      Invalidate();
    } else {
      const int tab = IndexOfTabAt(AX, AY);
      if (tab >= 0) UserSelectTab(tab);
    }
  }
  TWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TNVclCustomTabControl::KeyDown(Word& AKey, TShiftState AShift) {
  // The inherited handling goes first, so a key handler can take the key by setting it to 0, which
  // ends the work here.
  TWinControl::KeyDown(AKey, AShift);
  if (AKey == 0 || (AShift & (ssCtrl | ssAlt))) return;
  const int count = TabWindow().ItemCount();
  const int cur = TabWindow().CurSel();
  int next = -1;
  if (AKey == VK_LEFT || AKey == VK_UP)
    next = cur - 1;
  else if (AKey == VK_RIGHT || AKey == VK_DOWN)
    next = cur + 1;
  else if (AKey == VK_HOME)
    next = 0;
  else if (AKey == VK_END)
    next = count - 1;
  else
    return;
  // The selection does not wrap: Left on tab 0 gives -1 and changes nothing, yet the key still
  // counts as used. With no tabs, End gives -1 as well.
  if (next >= 0 && next < count) UserSelectTab(next);
  AKey = 0;
}

void TNVclCustomTabControl::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == CM_DIALOGCHAR) {
    const char16_t key = static_cast<char16_t>(AMessage.WParam);
    TStrings& tabs = GetTabs();
    for (int i = 0; i < tabs.Count(); ++i) {
      // The first tab with a matching accelerator that can be selected wins. A disabled page is
      // passed over, so a later tab with the same letter can still answer.
      if (nx_graphics::IsAccel(key, tabs.Get(i)) && IsTabSelectable(i) && CanFocus()) {
        // The key counts as handled even when CanChange then refuses.
        AMessage.Result = 1;
        if (CanChange()) {
          SetTabIndex(i);
          NotifyChange();
        }
        // The loop must end here: SetTabIndex can make the tab window, which frees the saved list
        // that tabs may refer to.
        return;
      }
    }
  } else if (AMessage.Msg == CM_FONTCHANGED) {
    // The tabs are measured in the new font, as after a change of size.
    TWinControl::WndProc(AMessage);
    if (HandleAllocated()) {
      LayoutTabs();
      Invalidate();
      Realign();
    }
    return;
  } else if (AMessage.Msg == CM_BIDIMODECHANGED) {
    // The side of the tabs may change with the reading order.
    TWinControl::WndProc(AMessage);
    RecreateTabWindow();
    return;
  } else if (AMessage.Msg == CM_TEXTCHANGED || AMessage.Msg == CM_ENABLEDCHANGED) {
    TWinControl::WndProc(AMessage);
    Invalidate();
    return;
  } else if (AMessage.Msg == WM_LBUTTONDOWN || AMessage.Msg == WM_LBUTTONDBLCLK) {
    // A press on the strip selects a tab without taking the focus (the tab window takes it
    // only by keyboard): the press goes past the layer's focusing of tab stops.
    TControl::WndProc(AMessage);
    return;
  } else if (AMessage.Msg == WM_SETFOCUS || AMessage.Msg == WM_KILLFOCUS) {
    // The focus rectangle of the selected tab.
    TWinControl::WndProc(AMessage);
    Invalidate();
    return;
  }
  TWinControl::WndProc(AMessage);
}

TRect TNVclCustomTabControl::AdjustClientRect() const {
  // The tab window is made on demand even in this const method, so constness is cast away for it
  // and for the saved rectangle.
  auto* self = const_cast<TNVclCustomTabControl*>(this);
  TRect r = ClientRect();
  if (FConstructing && !FTabWindow) return r;  // no children yet: nothing to place in it
  try {
    TTabWindow& w = self->TabWindow();
    r = w.AdjustRect(false, r);
    if (FTabPosition != TTabPosition::tpTop) self->FSavedAdjustRect = r;
  } catch (const Exception&) {
    // A tab window that cannot lay out answers the last good rectangle.
    r = FSavedAdjustRect;
  }
  // Tabs on top get two more pixels between strip and page: an adjusted top of 24 becomes 26.
  if (FTabPosition == TTabPosition::tpTop) r.Top += 2;
  return r;
}

void TNVclCustomTabControl::BoundsChanged(bool AResized) {
  // The tabs are laid out before the inherited handling, so a client rectangle asked for during it
  // already fits the new size.
  if (AResized) LayoutTabs();
  TWinControl::BoundsChanged(AResized);
  if (AResized) Invalidate();
}

// ---- property setters

void TNVclCustomTabControl::SetHotTrack(bool Value) {
  if (FHotTrack == Value) return;
  FHotTrack = Value;
  // Hot tracking is a style bit read when the tab window is made, so the window is replaced;
  // SaveTabs carries texts, objects and selection across.
  RecreateTabWindow();
}

void TNVclCustomTabControl::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  RecreateTabWindow();
}

void TNVclCustomTabControl::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateTabWindow();
}

void TNVclCustomTabControl::SetRaggedRight(bool Value) {
  if (FRaggedRight == Value) return;
  FRaggedRight = Value;
  // Set on the live window, no re-creation.
  if (FTabWindow) {
    FTabWindow->SetStyle(Value ? FTabWindow->Style() | TCS_RAGGEDRIGHT : FTabWindow->Style() & ~TCS_RAGGEDRIGHT);
    TabsChanged();
  }
}

void TNVclCustomTabControl::SetScrollOpposite(bool Value) {
  if (FScrollOpposite == Value) return;
  FScrollOpposite = Value;
  // The field is written directly, not through SetMultiLine, so the window is remade once.
  // SetMultiLine(false) clears FScrollOpposite in turn, which keeps the two consistent.
  if (Value) FMultiLine = true;
  RecreateTabWindow();
}

void TNVclCustomTabControl::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  // Tabs at the left or right side need several lines, so the position must change before
  // MultiLine can be turned off.
  if (!Value && (FTabPosition == TTabPosition::tpLeft || FTabPosition == TTabPosition::tpRight))
    throw EListError(u"MultiLine must be True when TabPosition is tpLeft or tpRight");
  FMultiLine = Value;
  if (!Value) FScrollOpposite = false;
  RecreateTabWindow();
}

void TNVclCustomTabControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  // Button styles go only with tabs on top. SetTabPosition checks the same rule from its side, so
  // to move buttons to the bottom the style must first return to tsTabs.
  if (Value != TTabStyle::tsTabs && FTabPosition != TTabPosition::tpTop)
    throw EInvalidOperation(u"Tab style incompatible with current tab position");
  FStyle = Value;
  RecreateTabWindow();
}

void TNVclCustomTabControl::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  if (Value != TTabPosition::tpTop && FStyle != TTabStyle::tsTabs)
    throw EInvalidOperation(u"Tab position incompatible with current tab style");
  FTabPosition = Value;
  // A side position turns on MultiLine itself, so setting the position first is enough.
  if (Value == TTabPosition::tpLeft || Value == TTabPosition::tpRight) FMultiLine = true;
  RecreateTabWindow();
}

// A tab size is kept in 16 bits: a negative one, or one beyond them, is refused rather than
// stored wrapped.
void TNVclCustomTabControl::CheckTabSize(int Value) const {
  // Lets 0 to 32767 pass. Stored in 16 bits, 40000 would turn into -25536.
  if (Value < 0 || Value > std::numeric_limits<int16_t>::max())
    throw EInvalidOperation(Format(u"%s property out of range", {ClassName()}));
}

void TNVclCustomTabControl::SetTabHeight(int Value) {
  // The check comes before the store, so a refused value leaves the old size in place.
  CheckTabSize(Value);
  if (FTabSize.Y == Value) return;
  FTabSize.Y = static_cast<int16_t>(Value);
  UpdateTabSize();
}

void TNVclCustomTabControl::SetTabWidth(int Value) {
  CheckTabSize(Value);
  if (FTabSize.X == Value) return;
  // The old width decides how much work is needed: 80 to 120 only resizes the tabs, while 0 to 80
  // or 80 to 0 switches TCS_FIXEDWIDTH and needs a new window.
  const int old = FTabSize.X;
  FTabSize.X = static_cast<int16_t>(Value);
  // The fixed-width bit stays: only the size changes; else the window is made again.
  if (old != 0 && Value != 0)
    UpdateTabSize();
  else
    RecreateTabWindow();
}

void TNVclCustomTabControl::SetTabStop(bool Value) {
  if (TabStop() == Value) return;
  TWinControl::SetTabStop(Value);
  if (!FDesigning) RecreateTabWindow();
}

bool TNVclCustomTabControl::IsTabHeightStored() { return !TStyleManager::IsCustomStyleActive() && DetermineTabHeight() != 0; }

void TNVclCustomTabControl::SetImages(TImageList* Value) {
  if (Images() == Value) return;
  if (Images()) Images()->UnRegisterChanges(&FImageChangeLink);
  if (Value) {
    // Registering must come first, because the lines below read Images() and count on it being the
    // new list.
    Value->RegisterChanges(&FImageChangeLink);
    SyncImageIndexes();
    TabWindow().SetImageSize(Images()->Width(), Images()->Height());
  } else if (FTabWindow) {
    FTabWindow->SetImageSize(0, 0);
  }
  TabsChanged();
}

void TNVclCustomTabControl::ImageListChange() {
  SyncImageIndexes();
  if (Images()) TabWindow().SetImageSize(Images()->Width(), Images()->Height());
  TabsChanged();
}

void TNVclCustomTabControl::UpdateTabImages() {
  TTabWindow& w = TabWindow();
  for (int i = 0; i < w.ItemCount(); ++i) {
    if (!w.SetItemImage(i, GetImageIndex(i))) {
      // The item is fetched only for its text in the message. The exception leaves before
      // TabsChanged, with the earlier tabs already updated.
      TTabItem item;
      w.GetItem(i, item);
      throw EListError(Format(u"Failed to set tab \"%s\" at index %d", {item.Text, i}));
    }
  }
  TabsChanged();
}

void TNVclCustomTabControl::ChangeScale(int M, int D) {
  if (M == D) return;
  TWinControl::ChangeScale(M, D);
  // Both sizes are worked out before either setter runs, since SetTabWidth may remake the window.
  // Scaled by 144/96, a width of 80 becomes 120; a result above 32767 is refused by CheckTabSize.
  const int width = nx_graphics::MulDiv(FTabSize.X, M, D);
  const int height = nx_graphics::MulDiv(DetermineTabHeight(), M, D);
  SetTabWidth(width);
  SetTabHeight(height);
}

void TNVclCustomTabControl::Loaded() {
  FLoading = false;
  if (Images()) UpdateTabImages();
  if (FScrollOpposite) Realign();
}

// ---- painting

void TNVclCustomTabControl::Paint(TCanvas& ACanvas) {
  if (FRedrawOff) return;
  // DrawTab needs the canvas but does not receive it, so it is lent through FCanvas. The small
  // struct takes it back on each way out, exceptions included.
  FCanvas = &ACanvas;
  struct TReset {
    TCanvas*& Canvas;
    ~TReset() { Canvas = nullptr; }
  } reset{FCanvas};
  TTabWindow& w = TabWindow();
  const TRect client = ClientRect();
  const bool buttons = FStyle != TTabStyle::tsTabs;
  if (!buttons) {
    // The body: the frame around the pages.
    TRect body = w.AdjustRect(false, client);
    // AdjustRect gives the room for the page; the frame is drawn two pixels outside it, so the
    // page does not cover it.
    body = TRect{body.Left - 2, body.Top - 2, body.Right + 2, body.Bottom + 2};
    ACanvas.Brush.Color = Color();
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    TRect edge = body;
    ACanvas.DrawEdge(edge, nx_graphics::EDGE_RAISED, nx_graphics::BF_RECT);
  }
  // Tabs are clipped at the left edge of the arrows, if there are any, so a half-scrolled tab does
  // not show beneath them.
  ACanvas.IntersectClipRect(TRect{0, 0, w.HasUpDown() ? w.UpDownRect().Left : client.Right, client.Bottom});
  // The selected tab is painted after the others because it covers part of the body's frame and
  // may overlap its neighbours.
  const int sel = w.CurSel();
  for (int i = 0; i < w.ItemCount(); ++i)
    if (i != sel && !w.ItemRect(i).IsEmpty()) PaintTab(ACanvas, i, w.ItemRect(i), false);
  if (sel >= 0 && !w.ItemRect(sel).IsEmpty()) PaintTab(ACanvas, sel, w.ItemRect(sel), true);
  // The arrows lie outside the clip, so it must be lifted before they are drawn.
  ACanvas.RestoreClip();
  if (w.HasUpDown()) {
    // The scroll arrows: two small buttons.
    const TRect r = w.UpDownRect();
    const int half = r.Width() / 2;
    for (int k = 0; k < 2; ++k) {
      TRect b{r.Left + k * half, r.Top, r.Left + (k + 1) * half, r.Bottom};
      ACanvas.Brush.Color = nx_graphics::clBtnFace;
      ACanvas.FillRect(b);
      ACanvas.DrawEdge(b, nx_graphics::EDGE_RAISED, nx_graphics::BF_RECT);
      const int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
      ACanvas.Brush.Color = nx_graphics::clBtnText;
      ACanvas.Pen.Color = nx_graphics::clBtnText;
      // The sign turns the triangle. With cx at 10, the left arrow (d = -1) has its base at 12 and
      // its tip at 8; the right one has them at 8 and 12.
      const int d = k == 0 ? -1 : 1;
      ACanvas.Polygon({TPoint{cx - 2 * d, cy - 4}, TPoint{cx + 2 * d, cy}, TPoint{cx - 2 * d, cy + 4}});
    }
  }
}

void TNVclCustomTabControl::PaintTab(TCanvas& ACanvas, int AIndex, const TRect& ARect, bool AActive) {
  using namespace nx_graphics;
  TTabWindow& w = TabWindow();
  TTabItem item;
  w.GetItem(AIndex, item);
  ACanvas.Font = Font();
  ACanvas.Brush.Color = Color();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  const bool vertical = FTabPosition == TTabPosition::tpLeft || FTabPosition == TTabPosition::tpRight;
  TRect face = ARect;
  if (FStyle == TTabStyle::tsTabs) {
    // The side facing the body gets no edge, so that a tab looks joined to it.
    unsigned sides = BF_RECT;
    switch (FTabPosition) {
      case TTabPosition::tpTop: sides = BF_LEFT | BF_TOP | BF_RIGHT; break;
      case TTabPosition::tpBottom: sides = BF_LEFT | BF_BOTTOM | BF_RIGHT; break;
      case TTabPosition::tpLeft: sides = BF_LEFT | BF_TOP | BF_BOTTOM; break;
      case TTabPosition::tpRight: sides = BF_TOP | BF_RIGHT | BF_BOTTOM; break;
    }
    ACanvas.FillRect(ARect);
    TRect e = ARect;
    ACanvas.DrawEdge(e, EDGE_RAISED, sides);
    // The selected tab opens into the body: the body's frame under it is covered.
    if (AActive) {
      // The strip covered is three pixels deep and stops two pixels short of the tab's side edges.
      // A top tab of 10, 2, 60, 22 fills 12, 21, 58, 24.
      TRect join = ARect;
      switch (FTabPosition) {
        case TTabPosition::tpTop: join = TRect{ARect.Left + 2, ARect.Bottom - 1, ARect.Right - 2, ARect.Bottom + 2}; break;
        case TTabPosition::tpBottom: join = TRect{ARect.Left + 2, ARect.Top - 2, ARect.Right - 2, ARect.Top + 1}; break;
        case TTabPosition::tpLeft: join = TRect{ARect.Right - 1, ARect.Top + 2, ARect.Right + 2, ARect.Bottom - 2}; break;
        case TTabPosition::tpRight: join = TRect{ARect.Left - 2, ARect.Top + 2, ARect.Left + 1, ARect.Bottom - 2}; break;
      }
      ACanvas.FillRect(join);
    }
    face = TRect{ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom - 2};
  } else {
    // A flat button that is not selected falls through both cases and gets no edge.
    TRect e = ARect;
    if (AActive)
      ACanvas.DrawEdge(e, EDGE_SUNKEN, BF_RECT);
    else if (FStyle == TTabStyle::tsButtons)
      ACanvas.DrawEdge(e, EDGE_RAISED, BF_RECT);
    face = TRect{ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom - 2};
  }
  if (item.Highlighted) {
    ACanvas.Brush.Color = clHighlight;
    ACanvas.FillRect(face);
  }
  if (FOwnerDraw && !FDesigning) {
    // The highlight may have changed the brush, so it is set back and the owner's drawing starts
    // with the control's colour.
    ACanvas.Brush.Color = Color();
    DrawTab(AIndex, ARect, AActive);
    return;
  }
  // The image and the caption, centred as one block.
  const bool image = Images() && item.Image >= 0 && item.Image < Images()->Count();
  // The caption's accelerator is underlined, not shown as "&".
  const String plain = nx_widgets::StripHotkey(item.Text);
  const int textWidth = ACanvas.TextWidth(plain);
  const int textHeight = ACanvas.TextHeight(plain);
  // An image takes its width plus a gap of 3. With a 16-pixel image and a 40-pixel caption the
  // block is 59, so in a tab 80 wide it starts 10 pixels from the left.
  const int block = (image ? Images()->Width() + 3 : 0) + textWidth;
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  // Being disabled outweighs the highlight: the caption is then grey either way.
  ACanvas.Font.Color = !Enabled() ? clGrayText : item.Highlighted ? clHighlightText : Font().Color;
  TRect focus;
  if (!vertical) {
    int x = ARect.Left + (ARect.Width() - block) / 2;
    if (image) {
      Images()->Draw(ACanvas, x, ARect.Top + (ARect.Height() - Images()->Height()) / 2, item.Image);
      x += Images()->Width() + 3;
    }
    const int y = ARect.Top + (ARect.Height() - textHeight) / 2;
    TRect text{x, y, x + textWidth, y + textHeight};
    // The caption goes in with its "&", which DrawText turns into the underline; the stripped text
    // served only for measuring.
    ACanvas.DrawText(item.Text, text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    focus = TRect{x - 2, y - 1, x + textWidth + 2, y + textHeight + 1};
  } else {
    // Along a vertical strip the caption runs upward on the left, downward on the right.
    const bool up = FTabPosition == TTabPosition::tpLeft;
    const int x = ARect.Left + (ARect.Width() - textHeight) / 2;
    const int y0 = ARect.Top + (ARect.Height() - block) / 2;
    if (image) Images()->Draw(ACanvas, ARect.Left + (ARect.Width() - Images()->Width()) / 2,
                             up ? y0 + textWidth + 3 : y0, item.Image);
    // Upward text starts at its lower end, with the image below it. For a tab 80 high, text 40 and
    // image 16, the text runs from 50 up to 10 and the image starts at 53. Downward, the image
    // starts at 10 and the text runs from 29 to 69.
    const int ty = up ? y0 + textWidth : y0 + (image ? Images()->Width() + 3 : 0);
    // Font orientation counts tenths of a degree, counter-clockwise: 900 reads upward, 2700
    // downward.
    ACanvas.Font.Orientation = up ? 900 : 2700;
    // Text turned to read downward has its top on the right, so its starting point moves over by
    // the text height.
    ACanvas.TextOut(up ? x : x + textHeight, ty, plain);
    ACanvas.Font.Orientation = 0;
    // For upward text ty is the lower end, so the focus rectangle starts a text width above it.
    const int top = up ? ty - textWidth : ty;
    focus = TRect{x - 1, top - 2, x + textHeight + 1, top + textWidth + 2};
  }
  if (AActive && Focused()) ACanvas.DrawFocusRect(focus);
}

// ---------------------------------------------------------------------------
// TNvclTabSheet

TNvclTabSheet::TNvclTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetAlign(TAlign::alClient);
  // A sheet starts hidden; ChangeActivePage shows it when it becomes the active page.
  TWinControl::SetVisible(false);
}

TNvclTabSheet::~TNvclTabSheet() {
  if (FPageControl) {
    // Clearing this pointer keeps DoRemoveDockClient from freeing a sheet that is already being
    // destroyed.
    if (FPageControl->FUndockingPage == this) FPageControl->FUndockingPage = nullptr;
    FPageControl->RemovePage(this);
  }
}

void TNvclTabSheet::SetPageControl(TNVclPageControl* APageControl) {
  if (FPageControl == APageControl) return;
  if (FPageControl) FPageControl->RemovePage(this);
  // The parent is set before InsertPage, because inserting the tab can make this sheet the active
  // page at once. With a null page control the sheet loses its parent too.
  SetParent(APageControl);
  if (APageControl) {
    APageControl->InsertPage(this);
    SyncImageIndexAndName();
  }
}

int TNvclTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  const auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TNvclTabSheet::SetPageIndex(int Value) {
  if (!FPageControl) return;
  const int maxIndex = FPageControl->PageCount() - 1;
  if (Value > maxIndex || Value < 0)
    throw EListError(
        Format(u"%d is an invalid PageIndex value.  PageIndex must be between 0 and %d", {Value, maxIndex}));
  // The tab index is derived from the page order, so the old one must be read before the list
  // changes.
  const int oldTab = TabIndex();
  auto& pages = FPageControl->FPages;
  const int cur = PageIndex();
  if (cur == Value) return;
  pages.erase(pages.begin() + cur);
  // Value is the final position, counted after the removal. With A, B (tab hidden) and C, moving C
  // to 0 gives C, A, B, and its tab goes from 1 to 0.
  pages.insert(pages.begin() + Value, this);
  if (oldTab >= 0) FPageControl->MoveTab(oldTab, TabIndex());
}

// Counts the shown tabs before this sheet. For A shown, B hidden and C shown, the results are 0,
// -1 and 1.
int TNvclTabSheet::TabIndex() const {
  if (!FTabShowing) return -1;
  int r = 0;
  for (TNvclTabSheet* p : FPageControl->FPages) {
    if (p == this) return r;
    if (p->FTabShowing) ++r;
  }
  return -1;
}

void TNvclTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  UpdateTabShowing();
}

void TNvclTabSheet::UpdateTabShowing() { SetTabShowing(FPageControl != nullptr && FTabVisible); }

// Keeps the flag and the strip in step. To show, the flag goes up first, because InsertTab asks
// for TabIndex, which is -1 without it.
void TNvclTabSheet::SetTabShowing(bool Value) {
  if (FTabShowing == Value) return;
  if (Value) {
    FTabShowing = true;
    FPageControl->InsertTab(this);
  } else {
    // To hide, the index is taken while the flag is still up and handed on, since TabIndex answers
    // -1 afterwards.
    const int index = TabIndex();
    FTabShowing = false;
    FPageControl->DeleteTab(this, index);
  }
}

// During reading, or with the tab hidden, only the field is stored. There is no early return for
// an equal value, because UpdateTabHighlights passes the stored value back in to bring it to the
// strip.
void TNvclTabSheet::SetHighlighted(bool Value) {
  if (!FReading) {
    if (!FPageControl) throw EInvalidOperation(u"PageControl must first be assigned");
    if (FTabShowing) {
      FPageControl->TabWindow().HighlightItem(TabIndex(), Value);
      FPageControl->Invalidate();
    }
  }
  FHighlighted = Value;
}

void TNvclTabSheet::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // The platform's image lists carry no names: the name stays as it is.
  if (FTabShowing) FPageControl->UpdateTab(this);
}

void TNvclTabSheet::SetImageName(const String& Value) {
  if (FImageName == Value) return;
  FImageName = Value;
}

void TNvclTabSheet::SyncImageIndexAndName() {
  // Only image lists with image names reconcile index and name; the platform's have none.
}

void TNvclTabSheet::DoHide() {
  if (OnHide) OnHide(this);
}

void TNvclTabSheet::DoShow() {
  if (OnShow) OnShow(this);
}

void TNvclTabSheet::WndProc(TMessage& AMessage) {
  TWinControl::WndProc(AMessage);
  // A new caption is passed to the strip only while there is a tab to carry it.
  if (AMessage.Msg == CM_TEXTCHANGED && FTabShowing) FPageControl->UpdateTab(this);
  if (AMessage.Msg == CM_SHOWINGCHANGED) {
    // The user sees the sheet now (its page is active on a shown form), or no longer; a
    // handler's error goes to the application and stops nothing.
    try {
      if (AMessage.WParam)
        DoShow();
      else
        DoHide();
    } catch (...) {
      ApplicationHandleException(this);
    }
  }
}

void TNvclTabSheet::Paint(TCanvas& ACanvas) {
  // The page's own background: the colour of the control (painted by the window layer).
  TWinControl::Paint(ACanvas);
}

// ---------------------------------------------------------------------------
// TNVclPageControl

TNVclPageControl::TNVclPageControl(TComponent* AOwner) : TNVclCustomTabControl(AOwner) {}

// Clearing each sheet's pointer also keeps a sheet destroyed later from calling back into this
// control through its destructor.
TNVclPageControl::~TNVclPageControl() {
  // The pages belong to their owner: they only lose their page control.
  for (TNvclTabSheet* p : FPages) p->FPageControl = nullptr;
  FPages.clear();
}

// Walks the pages in a circle and looks at the starting page last, so CurPage itself comes back
// when it is the only one that qualifies. Null means that no page does.
TNvclTabSheet* TNVclPageControl::FindNextPage(TNvclTabSheet* CurPage, bool GoForward, bool CheckTabVisible,
                                              bool CheckTabEnabled) {
  const int count = PageCount();
  if (count == 0) return nullptr;
  int start = static_cast<int>(std::find(FPages.begin(), FPages.end(), CurPage) - FPages.begin());
  // For a page not in the list, or null, the start is chosen so that the first step lands on page
  // 0 going forward and on the last page going back.
  if (start == count) start = GoForward ? count - 1 : 0;
  int i = start;
  do {
    if (GoForward) {
      if (++i == count) i = 0;
    } else {
      if (i == 0) i = count;
      --i;
    }
    TNvclTabSheet* p = FPages[static_cast<size_t>(i)];
    if (!((CheckTabVisible && !p->TabVisible()) || (CheckTabEnabled && !p->Enabled()))) return p;
  } while (i != start);
  return nullptr;
}

void TNVclPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TNvclTabSheet* page = FindNextPage(FActivePage, GoForward, CheckTabVisible, false);
  // The handler is asked only when there really is another page to go to.
  if (page && page != FActivePage && CanChange()) {
    SetActivePage(page);
    NotifyChange();
  }
}

TNvclTabSheet* TNVclPageControl::GetPage(int Index) const {
  if (Index < 0 || Index >= PageCount())
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FPages[static_cast<size_t>(Index)];
}

int TNVclPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TNVclPageControl::SetActivePageIndex(int Value) {
  // An index out of range means no active page, not an error.
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

void TNVclPageControl::SetActivePage(TNvclTabSheet* Page) {
  if (Page && Page->PageControl() != this) return;
  // While the flag is up, SetTabIndex moves the strip without calling SetActivePage again. The
  // guard lowers it even when a handler throws.
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{FInSetActivePage};
  FInSetActivePage = true;
  ChangeActivePage(Page);
  if (!Page)
    SetTabIndex(-1);
  else if (Page == FActivePage)
    SetTabIndex(Page->TabIndex());
}

void TNVclPageControl::ChangeActivePage(TNvclTabSheet* Page) {
  if (FActivePage == Page) return;
  TCustomForm* form = GetParentForm(this);
  // Leaving the old page: the control with the focus on it leaves first; an exit handler
  // that moves the focus elsewhere refuses the change.
  if (form && FActivePage && form->ActiveControl() && IsWithin(form->ActiveControl(), FActivePage)) {
    // Moving the focus from the inner control to its sheet makes that control's exit handling run
    // while the old page is still active.
    form->SetActiveControl(FActivePage);
    if (form->ActiveControl() != FActivePage) {
      // The strip may already show the new tab, so it is put back on the page that stays.
      SetTabIndex(FActivePage->TabIndex());
      return;
    }
  }
  if (FActivePage)
    if (INxFrameControllerTabSheet* fc = FActivePage->FrameController()) fc->DeactivatePage();
  if (Page) {
    // The new page is shown before the old one is hidden, so the focus can pass straight to it; if
    // the page cannot take it, the page control does.
    Page->SetVisible(true);
    if (form && FActivePage && form->ActiveControl() == FActivePage) {
      if (Page->CanFocus())
        form->SetActiveControl(Page);
      else
        form->SetActiveControl(this);
    }
    if (!Page->TabVisible() && !Designing() && TStyleManager::IsCustomStyleActive()) {
      Page->Invalidate();
      Page->Update();
    }
  }
  if (FActivePage) FActivePage->SetVisible(false);
  FActivePage = Page;
  // When the focus came along to the new sheet, it goes on to the first control there. A focus
  // elsewhere on the form is left alone.
  if (form && FActivePage && form->ActiveControl() == FActivePage)
    if (TWinControl* first = FActivePage->FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

void TNVclPageControl::ShowControl(TControl* AControl) {
  if (auto* sheet = dynamic_cast<TNvclTabSheet*>(AControl); sheet && sheet->PageControl() == this) SetActivePage(sheet);
  TNVclCustomTabControl::ShowControl(AControl);
}

// With page A hidden and B and C visible, tab 0 gives page 1, tab 1 gives page 2, and tab 2 gives
// -1.
int TNVclPageControl::TabToPageIndex(int TabIndex) {
  if (TabIndex < 0 || TabIndex >= PageCount()) return -1;
  int seen = 0;
  for (int i = 0; i < PageCount(); ++i)
    if (FPages[static_cast<size_t>(i)]->TabVisible()) {
      if (seen == TabIndex) return i;
      ++seen;
    }
  return -1;
}

bool TNVclPageControl::IsTabSelectable(int TabIndex) {
  const int page = TabToPageIndex(TabIndex);
  return page >= 0 && FPages[static_cast<size_t>(page)]->Enabled();
}

int TNVclPageControl::GetImageIndex(int TabIndex) {
  if (OnGetImageIndex) return TNVclCustomTabControl::GetImageIndex(TabIndex);
  // The page of the tab: count the pages passed over whose tab is hidden.
  int visible = 0, hidden = 0;
  // For pages A, B (hidden) and C, tab 1 stops at C with two visible and one hidden, so the index
  // is 1 + 1 = 2. A tab past the last one ends beyond the list and gives -1.
  for (TNvclTabSheet* p : FPages) {
    if (p->TabVisible())
      ++visible;
    else
      ++hidden;
    if (visible == TabIndex + 1) break;
  }
  const int index = TabIndex + hidden;
  return index >= 0 && index < PageCount() ? FPages[static_cast<size_t>(index)]->ImageIndex() : -1;
}

void TNVclPageControl::SyncImageIndexes() {
  for (TNvclTabSheet* p : FPages) p->SyncImageIndexAndName();
}

void TNVclPageControl::SetTabIndex(int Value) {
  TNVclCustomTabControl::SetTabIndex(Value);
  // The first test breaks the circle with SetActivePage. A negative value clears the strip's
  // selection but leaves the active page as it is.
  if (FInSetActivePage || Value < 0 || Value >= PageCount()) return;
  const int index = TabToPageIndex(Value);
  if (index >= 0 && index < PageCount()) SetActivePage(FPages[static_cast<size_t>(index)]);
}

void TNVclPageControl::UpdateActivePage() {
  const int tab = TabIndex();
  // The cast relies on InsertTab storing the sheet as the object of its tab. Without a selected
  // tab there is no active page.
  SetActivePage(tab >= 0 ? static_cast<TNvclTabSheet*>(GetTabs().GetObject(tab)) : nullptr);
}

void TNVclPageControl::DoPageActivated() {
  if (FActivePage)
    if (INxFrameControllerTabSheet* fc = FActivePage->FrameController()) fc->ActivatePage();
}

bool TNVclPageControl::DoPageCanChange() {
  if (FActivePage)
    if (INxFrameControllerTabSheet* fc = FActivePage->FrameController()) return fc->CanChange();
  return true;
}

void TNVclPageControl::Change() {
  // An active page whose tab is hidden leaves the strip without a selection; taking the page from
  // the strip would then deactivate it.
  if (TabIndex() >= 0) UpdateActivePage();
  TNVclCustomTabControl::Change();
}

void TNVclPageControl::InsertPage(TNvclTabSheet* Page) {
  FPages.push_back(Page);
  // The sheet must be in the list and know its page control before its tab is shown, since both
  // are used to find the tab's place.
  Page->FPageControl = this;
  Page->UpdateTabShowing();
}

void TNVclPageControl::RemovePage(TNvclTabSheet* Page) {
  const bool wasActive = Page == FActivePage;
  TNvclTabSheet* next = nullptr;
  if (wasActive) {
    // The successor is looked up while the page is still in the list, as its place there says who
    // comes next. In the designer, pages with hidden tabs count too.
    next = FindNextPage(Page, true, !Designing(), false);
    if (next == Page) next = nullptr;
  }
  // The tab goes first, because SetTabShowing reaches the strip through FPageControl, which the
  // next line clears.
  Page->SetTabShowing(false);
  Page->FPageControl = nullptr;
  FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
  if (fLastInsertedPage == Page) fLastInsertedPage = nullptr;
  // The page going is left as any active page is (told and hidden) while it still counts as
  // the active one; a page its focus keeps (an exit handler refused the change) is active no
  // longer either, since it no longer belongs here.
  if (wasActive) SetActivePage(next);
  if (FActivePage == Page) FActivePage = nullptr;
}

void TNVclPageControl::InsertTab(TNvclTabSheet* Page) {
  GetTabs().InsertObject(Page->TabIndex(), Page->Text(), Page);
  fLastInsertedPage = Page;
  // The active page follows whichever tab the strip has selected after the insertion.
  UpdateActivePage();
}

void TNVclPageControl::DeleteTab(TNvclTabSheet* Page, int Index) {
  const bool updateIndex = Page == FActivePage;
  GetTabs().Delete(Index);
  if (updateIndex) {
    // The tab that moves into the gap is selected, or the new last one. Of three tabs, deleting
    // index 2 selects 1; deleting the only tab gives -1.
    if (Index >= GetTabs().Count()) Index = GetTabs().Count() - 1;
    SetTabIndex(Index);
  }
  UpdateActivePage();
}

void TNVclPageControl::MoveTab(int CurIndex, int NewIndex) { GetTabs().Move(CurIndex, NewIndex); }

void TNVclPageControl::UpdateTab(TNvclTabSheet* Page) { GetTabs().Put(Page->TabIndex(), Page->Text()); }

void TNVclPageControl::UpdateTabHighlights() {
  for (TNvclTabSheet* p : FPages) p->SetHighlighted(p->Highlighted());
}

void TNVclPageControl::Loaded() {
  TNVclCustomTabControl::Loaded();
  if (FActivePage != fLastInsertedPage) {
    TNvclTabSheet* stored = FActivePage;
    // Activating the page that is already active does nothing, so going to the last inserted page
    // and back is what puts the stored one through a full change.
    SetActivePage(fLastInsertedPage);
    SetActivePage(stored);
  }
  // Highlights set during reading were only stored in the sheets, so they are brought to the strip
  // now.
  UpdateTabHighlights();
}

void TNVclPageControl::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  // The loop runs over a copy, so a callback may add or remove pages without upsetting it.
  const std::vector<TNvclTabSheet*> pages = FPages;
  for (TNvclTabSheet* p : pages) aProc(p);
}

void TNVclPageControl::SetChildOrder(TComponent* aChild, int aOrder) {
  // The sheet belongs to this control, so there is at least one page and the upper bound is never
  // below 0.
  if (auto* sheet = dynamic_cast<TNvclTabSheet*>(aChild); sheet && sheet->PageControl() == this)
    sheet->SetPageIndex(std::clamp(aOrder, 0, PageCount() - 1));
}

TNVclTabSheetClass TNVclPageControl::GetTabSheetClass() {
  return [](TComponent* AOwner) { return new TNvclTabSheet(AOwner); };
}

TNvclTabSheet* TNVclPageControl::PageOfDockClient(TControl* Client) const {
  if (!Client) return nullptr;
  for (TNvclTabSheet* p : FPages)
    if (Client->Parent() == p) return p;
  return nullptr;
}

TControl* TNVclPageControl::DockClientAtTab(int X, int Y) {
  const int hit = IndexOfTabAt(X, Y);
  if (hit < 0) return nullptr;
  TNvclTabSheet* page = nullptr;
  // Steps to the tab under the point: starting from null, the first step gives the first visible
  // page, so tab 1 takes two steps.
  for (int i = 0; i <= hit; ++i) page = FindNextPage(page, true, true, false);
  if (!page || page->ControlCount() == 0) return nullptr;
  TControl* first = page->Controls(0);
  // Only a control docked here counts; one placed on the page in the ordinary way is not dragged
  // off by its tab.
  return first->HostDockSite() == this ? first : nullptr;
}

void TNVclPageControl::DoAddDockClient(TControl* Client, const TRect& ARect) {
  // The field is set only while CM_DOCKCLIENT is handled; the client then goes onto the new sheet,
  // not onto the page control itself.
  if (FNewDockSheet)
    Client->SetParent(FNewDockSheet);
  else
    TNVclCustomTabControl::DoAddDockClient(Client, ARect);
}

void TNVclPageControl::DoRemoveDockClient(TControl* Client) {
  TNVclCustomTabControl::DoRemoveDockClient(Client);
  if (!FUndockingPage) return;
  // The strip moves on before the sheet is freed, and the pointer is read only afterwards, since
  // the sheet's destructor clears it if a handler destroys the sheet meanwhile.
  if (!IsDestroying()) SelectNextPage(true, true);
  TNvclTabSheet* page = FUndockingPage;
  FUndockingPage = nullptr;
  TObject::Free(page);
}

void TNVclPageControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
  TNVclCustomTabControl::GetSiteInfo(Client, InfluenceRect, MousePos, CanDock);
  // A client already on one of the pages is not docked here again by a drag.
  if (PageOfDockClient(Client)) CanDock = false;
}

void TNVclPageControl::WndProc(TMessage& AMessage) {
  if (DockSite()) {
    switch (AMessage.Msg) {
      case CM_DOCKCLIENT: {
        AMessage.Result = 0;
        const auto* info = reinterpret_cast<const TDockClientInfo*>(AMessage.LParam);
        TControl* client = info ? info->Client : nullptr;
        if (!client) return;
        // A client already docked here gets no second sheet; its page just moves to the end.
        if (TNvclTabSheet* page = PageOfDockClient(client)) {
          page->SetPageIndex(PageCount() - 1);
          return;
        }
        TNvclTabSheet* sheet = GetTabSheetClass()(this);
        // This must be set before the inherited handling, whose dock-add hook reads it, and it is
        // cleared on both ways out.
        FNewDockSheet = sheet;
        try {
          if (dynamic_cast<TCustomForm*>(client)) sheet->SetText(client->Text());
          sheet->SetPageControl(this);
          TNVclCustomTabControl::WndProc(AMessage);  // the dock-add hook puts the client on the sheet
        } catch (...) {
          FNewDockSheet = nullptr;
          TObject::Free(sheet);
          throw;
        }
        FNewDockSheet = nullptr;
        // The tab follows the client's visibility, and a hidden client does not become the active
        // page.
        sheet->SetTabVisible(client->Visible());
        if (client->Visible()) SetActivePage(sheet);
        client->SetAlign(TAlign::alClient);
        return;
      }
      case CM_UNDOCKCLIENT: {
        AMessage.Result = 0;
        auto* client = reinterpret_cast<TControl*>(AMessage.LParam);
        if (TNvclTabSheet* page = PageOfDockClient(client)) {
          // Only marks the sheet. It is freed in DoRemoveDockClient, once the client has left it.
          FUndockingPage = page;
          client->SetAlign(TAlign::alNone);
        }
        return;
      }
      case CM_DOCKNOTIFICATION: {
        const auto* info = reinterpret_cast<const TDockNotifyInfo*>(AMessage.LParam);
        if (TNvclTabSheet* page = info ? PageOfDockClient(info->Client) : nullptr) {
          if (info->ClientMsg == WM_SETTEXT && info->MsgLParam) {
            const String& text = *reinterpret_cast<const String*>(info->MsgLParam);
            // A tab has one line, so the caption ends at the first line break: "Log", a break and
            // "more" gives "Log". Without a break the whole text is taken.
            page->SetText(text.substr(0, text.find_first_of(u"\r\n")));
          } else if (info->ClientMsg == CM_VISIBLECHANGED) {
            page->SetTabVisible(info->MsgWParam != 0);
          }
        }
        break;
      }
      case WM_LBUTTONDOWN: {
        // The inherited handling selects the tab first, so a drag starts from the page just shown.
        TNVclCustomTabControl::WndProc(AMessage);
        const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
        if (Style() == TTabStyle::tsTabs)
          if (TControl* client = DockClientAtTab(m.XPos(), m.YPos())) client->BeginDrag(false);
        return;
      }
      case WM_LBUTTONDBLCLK: {
        TNVclCustomTabControl::WndProc(AMessage);
        const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
        if (TControl* client = DockClientAtTab(m.XPos(), m.YPos())) client->ManualDock(nullptr);
        return;
      }
      default: break;
    }
  }
  if (AMessage.Msg == CM_DIALOGKEY && AMessage.WParam == VK_TAB) {
    TApplication& app = Application();
    const TShiftState shift = app.ShiftState();
    // Ctrl+Tab acts only when the focus is inside this control, and Shift reverses it. The key is
    // then used up even if no other page can be selected.
    if ((shift & ssCtrl) && app.FocusedControl() && IsWithin(app.FocusedControl(), this)) {
      SelectNextPage(!(shift & ssShift), true);
      AMessage.Result = 1;
      return;
    }
  }
  TNVclCustomTabControl::WndProc(AMessage);
}

}  // namespace nx_nvcl
