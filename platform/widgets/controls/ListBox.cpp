/*
 * Keeps texts with parallel objects and selection flags, draws the rows in view and turns keys and
 * mouse presses into selection changes. The three arrays share one index, so code that inserts,
 * deletes or sorts must treat them alike and then bring the current item, top row and scroll bar
 * into line. Keys and presses that select go through UserMoveTo, which sends LBN_SELCHANGE to the
 * control itself, and WndProc turns that into Click and Change. The program's own setters send no
 * such notice. Paint asks for its colours by a message, which the style hook can answer.
 */
#include "platform/widgets/controls/ListBox.h"

#include "platform/text/Collation.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/graphics/RasterCanvas.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace nx_widgets {

namespace {

constexpr uint32_t kListClientEdge = 0x00000200u;  // WS_EX_CLIENTEDGE
constexpr int kListTextIndent = 2;

bool SameTextNoCase(const String& A, const String& B) { return AnsiSameText(A, B); }

}  // namespace

// The caller sets the brush and font colours beforehand. A line of 12 pixels in a row of 16 starts
// 2 below the row's top, and text taller than the row starts at its top.
void DrawDefaultItem(TCanvas& ACanvas, const TRect& ARect, const String& AText) {
  ACanvas.FillRect(ARect);
  if (AText.empty()) return;
  const int top = ARect.Top + std::max(0, (ARect.Height() - ACanvas.TextHeight(u"Ag")) / 2);
  // The clear brush keeps the text from painting a background of its own. It must go back to solid
  // afterwards, or the next row's FillRect would not fill.
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.TextRect(ARect, ARect.Left + kListTextIndent, top, AText);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
}

TCustomListBox::TCustomListBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetColor(nx_graphics::clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

uint32_t TCustomListBox::WindowExStyle() const {
  return fBorderStyle == TBorderStyle::bsSingle ? kListClientEdge : 0;
}

void TCustomListBox::SetBorderStyle(TBorderStyle AValue) {
  if (fBorderStyle == AValue) return;
  fBorderStyle = AValue;
  FrameChanged();
  // The border changes the client area and with it the number of rows that fit, so the bar is
  // worked out again.
  UpdateScrollBar();
}

bool TCustomListBox::WantsKey(Word AKey) const {
  return AKey == VK_UP || AKey == VK_DOWN || AKey == VK_LEFT || AKey == VK_RIGHT || AKey == VK_PRIOR ||
         AKey == VK_NEXT || AKey == VK_HOME || AKey == VK_END;
}

// ---- items

void TCustomListBox::SetItems(const std::vector<String>& AItems) {
  // A selection dragged with the mouse ends with the items it ran over.
  fTracking = false;
  // All per-item state starts afresh: objects become null, nothing is selected and the list is
  // back at its top. Sorting comes after the arrays have equal lengths, since SortItems indexes
  // all three together.
  fItems = AItems;
  fObjects.assign(fItems.size(), nullptr);
  fSelected.assign(fItems.size(), false);
  fItemIndex = -1;
  fAnchor = -1;
  fTopIndex = 0;
  if (fSorted) SortItems();
  UpdateScrollBar();
  Invalidate();
}

// In a sorted list the text goes after its equals: "b" added to "a", "B", "c" lands at index 2.
// The binary search relies on the items being in AnsiCompareText order already. The result is the
// index actually used.
int TCustomListBox::AddItem(const String& AText, TObject* AObject) {
  int index = Count();
  if (fSorted)
    index = static_cast<int>(std::upper_bound(fItems.begin(), fItems.end(), AText,
                                              [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; }) -
                             fItems.begin());
  InsertItem(index, AText, AObject);
  return index;
}

void TCustomListBox::InsertItem(int AIndex, const String& AText, TObject* AObject) {
  // An index equal to Count is allowed and appends.
  if (AIndex < 0 || AIndex > Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  fItems.insert(fItems.begin() + AIndex, AText);
  fObjects.insert(fObjects.begin() + AIndex, AObject);
  fSelected.insert(fSelected.begin() + AIndex, false);
  // The current item and the anchor move along with their rows. With either at -1 nothing shifts,
  // as AIndex is at least 0 here.
  if (fItemIndex >= AIndex) ++fItemIndex;
  if (fAnchor >= AIndex) ++fAnchor;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::DeleteItem(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  fItems.erase(fItems.begin() + AIndex);
  fObjects.erase(fObjects.begin() + AIndex);
  fSelected.erase(fSelected.begin() + AIndex);
  // Deleting the current item leaves none current; its successor does not take over.
  if (fItemIndex == AIndex) fItemIndex = -1;
  else if (fItemIndex > AIndex) --fItemIndex;
  if (fAnchor >= Count()) fAnchor = -1;
  // Fewer items may leave the old top row too far down, so it is clamped before the scroll bar
  // takes it over.
  fTopIndex = ClampTop(fTopIndex);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetItem(int AIndex, const String& AText) {
  // Only the text changes: object and selection stay, and a sorted list is not sorted again. A bad
  // index makes at() throw std::out_of_range; a negative one becomes a huge size_t and fails the
  // same way.
  fItems.at(static_cast<size_t>(AIndex)) = AText;
  Invalidate();
}

void TCustomListBox::Clear() { SetItems({}); }

int TCustomListBox::IndexOf(const String& AText) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextNoCase(fItems[static_cast<size_t>(i)], AText)) return i;
  return -1;
}

void TCustomListBox::SetSorted(bool AValue) {
  // Switching sorting off leaves the items in their present order.
  if (fSorted == AValue) return;
  fSorted = AValue;
  if (fSorted) {
    SortItems();
    Invalidate();
  }
}

// Sorts indices rather than texts, so that one permutation can be applied to texts, objects and
// flags. With "c", "a", "b" the order is 1, 2, 0, and a current item 0 ends up at 2. The sort is
// stable, so equal texts keep their sequence.
void TCustomListBox::SortItems() {
  std::vector<size_t> order(fItems.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return AnsiCompareText(fItems[a], fItems[b]) < 0; });
  std::vector<String> items;
  std::vector<TObject*> objects;
  std::vector<bool> selected;
  int itemIndex = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    items.push_back(fItems[order[i]]);
    objects.push_back(fObjects[order[i]]);
    selected.push_back(fSelected[order[i]]);
    if (static_cast<int>(order[i]) == fItemIndex) itemIndex = static_cast<int>(i);
  }
  fItems.swap(items);
  fObjects.swap(objects);
  fSelected.swap(selected);
  fItemIndex = itemIndex;
  // The old anchor row is not traced through the sort; the current item becomes the anchor.
  fAnchor = itemIndex;
}

// ---- selection

void TCustomListBox::SetItemIndex(int AValue) {
  // An index out of range means no selection and is no error. With multiple selection the new item
  // replaces all flags.
  if (AValue < -1 || AValue >= Count()) AValue = -1;
  if (fMultiSelect) {
    std::fill(fSelected.begin(), fSelected.end(), false);
    if (AValue >= 0) fSelected[static_cast<size_t>(AValue)] = true;
  }
  fItemIndex = AValue;
  fAnchor = AValue;
  if (AValue >= 0) MakeVisible(AValue);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool AValue) {
  if (fMultiSelect == AValue) return;
  fMultiSelect = AValue;
  // The flags are used only with multiple selection, so a change of mode rebuilds them from the
  // current item alone.
  std::fill(fSelected.begin(), fSelected.end(), false);
  if (fMultiSelect && fItemIndex >= 0) fSelected[static_cast<size_t>(fItemIndex)] = true;
  Invalidate();
}

bool TCustomListBox::Selected(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  return fMultiSelect ? static_cast<bool>(fSelected[static_cast<size_t>(AIndex)]) : AIndex == fItemIndex;
}

void TCustomListBox::SetSelected(int AIndex, bool AValue) {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  if (fMultiSelect) {
    fSelected[static_cast<size_t>(AIndex)] = AValue;
    // With multiple selection, selecting a row makes it current only if no row was. Deselecting
    // never changes the current item.
    if (AValue && fItemIndex < 0) fItemIndex = AIndex;
  } else if (AValue) {
    fItemIndex = AIndex;
  } else if (fItemIndex == AIndex) {
    fItemIndex = -1;
  }
  Invalidate();
}

int TCustomListBox::SelCount() const {
  // -1 says that the count does not apply to a single-selection list.
  if (!fMultiSelect) return -1;
  return static_cast<int>(std::count(fSelected.begin(), fSelected.end(), true));
}

void TCustomListBox::ClearSelection() {
  std::fill(fSelected.begin(), fSelected.end(), false);
  // With multiple selection the current item stays, as it also marks the focused row and the place
  // from which the keys move.
  if (!fMultiSelect) fItemIndex = -1;
  Invalidate();
}

void TCustomListBox::SelectAll() {
  if (!fMultiSelect) return;
  std::fill(fSelected.begin(), fSelected.end(), true);
  Invalidate();
}

// ---- geometry and scrolling

namespace {
// The row height of a list whose program set none.
constexpr int kDefaultItemHeight = 16;
// The height of a line of text in AFont (measured once for each font).
int TextLineHeight(const nx_graphics::TFont& AFont) {
  // Only the font measured last is kept, one per thread. Two lists with different fonts that take
  // turns therefore measure again each time.
  thread_local nx_graphics::TFont measured;
  thread_local int height = -1;
  if (height < 0 || !(measured == AFont)) {
    TSurface scratch(1, 1);
    nx_graphics::TRasterCanvas canvas(scratch);
    canvas.Font = AFont;
    height = canvas.TextHeight(u"Ágjy");
    measured = AFont;
  }
  return height;
}
}  // namespace

int TCustomListBox::ItemHeight() const {
  // A height the program set (another than the default) is kept: it sizes the list by it.
  if (fStyle != TListBoxStyle::lbStandard || fItemHeight != kDefaultItemHeight) return fItemHeight;
  // With the default of 16, a font whose line is 20 high gives rows of 20 and one of 13 still
  // gives 16.
  return std::max(fItemHeight, TextLineHeight(Font()));
}

void TCustomListBox::SetItemHeight(int AValue) {
  // Heights of 0 or less are ignored, since the row height serves as a divisor in VisibleCount,
  // Paint and ItemAtPos.
  if (AValue <= 0 || AValue == fItemHeight) return;
  fItemHeight = AValue;
  fTopIndex = ClampTop(fTopIndex);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle AValue) {
  if (fStyle == AValue) return;
  fStyle = AValue;
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

// Counts whole rows only: 97 pixels at 16 a row give 6. The minimum of 1 keeps paging and
// scrolling going in a client area lower than one row.
int TCustomListBox::VisibleCount() const { return std::max(1, ClientHeight() / ItemHeight()); }

// The last page stays full: 20 items with 6 visible allow a top row of 0 to 14. When everything
// fits, only 0 is left.
int TCustomListBox::ClampTop(int AValue) const {
  return std::clamp(AValue, 0, std::max(0, Count() - VisibleCount()));
}

void TCustomListBox::SetTopIndex(int AValue) {
  const int top = ClampTop(AValue);
  if (top == fTopIndex) return;
  fTopIndex = top;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::MakeVisible(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  // Through the message, so that a list part's owner sees the scrolling.
  if (AIndex < fTopIndex) Perform(LB_SETTOPINDEX, static_cast<WPARAM>(AIndex));
  else if (AIndex >= fTopIndex + VisibleCount()) Perform(LB_SETTOPINDEX, static_cast<WPARAM>(AIndex - VisibleCount() + 1));
}

void TCustomListBox::UpdateScrollBar() {
  // As the platform's list: the bar shows only while the items do not fit.
  const bool needed = Count() > VisibleCount();
  if (needed != HasScrollBar(SB_VERT)) SetScrollBarsShown(false, needed);
  // The range ends at the last item and the page is the visible count. On a standard scroll bar,
  // 20 items with a page of 6 then let the thumb reach 14, the same limit as ClampTop's.
  SetScrollInfo(SB_VERT, 0, std::max(0, Count() - 1), VisibleCount(), fTopIndex);
}

void TCustomListBox::Resize() {
  TScrollingWinControl::Resize();
  // A taller list may need an earlier top row: with 20 items, top 14 becomes 10 once 10 rows fit.
  fTopIndex = ClampTop(fTopIndex);
  UpdateScrollBar();
}

TRect TCustomListBox::ItemRect(int AIndex) const {
  // Rows far above or below the client area lie at the ends of the plane.
  const int64_t top = (static_cast<int64_t>(AIndex) - fTopIndex) * ItemHeight();
  return TRect{0, nx_graphics::HeldWithin(top, nx_graphics::kMaxPixelSum), ClientWidth(),
               nx_graphics::HeldWithin(top + ItemHeight(), nx_graphics::kMaxPixelSum)};
}

int TCustomListBox::ItemAtPos(TPoint APoint, bool AExisting) const {
  // Without AExisting, a point above or beside the rows counts as the top row and one below the
  // last item as that item, so a drag keeps a target outside the list. An empty list gives -1
  // either way.
  if (APoint.Y < 0 || APoint.X < 0 || APoint.X >= ClientWidth()) return AExisting ? -1 : (Count() > 0 ? fTopIndex : -1);
  const int index = fTopIndex + APoint.Y / ItemHeight();
  if (index < Count()) return index;
  return AExisting ? -1 : Count() - 1;
}

// ---- painting

void TCustomListBox::SetDefaultItemColors(TCanvas& ACanvas, TOwnerDrawState AState) const {
  if (AState & odSelected) {
    ACanvas.Brush.Color = nx_graphics::clHighlight;
    ACanvas.Font.Color = nx_graphics::clHighlightText;
  } else if (fRequested) {
    ACanvas.Brush.Color = fRequestedBack;
    ACanvas.Font.Color = fRequestedText;
    // Leaves before the grey text below, so the answered font colour holds for disabled rows too.
    // Selected rows never come here and keep the highlight.
    return;
  } else {
    ACanvas.Brush.Color = Color();
    ACanvas.Font.Color = Font().Color;
  }
  if (AState & odDisabled) ACanvas.Font.Color = nx_graphics::clGrayText;
}

bool TCustomListBox::RequestColors(TCanvas& ACanvas) {
  // The message carries the canvas itself in WParam. A non-zero result means that its brush and
  // font colours have been set.
  return Perform(CN_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(&ACanvas), reinterpret_cast<LPARAM>(this)) != 0;
}

void TCustomListBox::DrawItem(TCanvas& ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  // The handler is not given the canvas; Paint keeps it in fPaintCanvas while the rows are drawn.
  // A list in the standard style ignores the handler.
  if (OnDrawItem && fStyle != TListBoxStyle::lbStandard) {
    OnDrawItem(this, AIndex, ARect, AState);
    return;
  }
  DrawDefaultItem(ACanvas, ARect, AIndex >= 0 && AIndex < Count() ? Item(AIndex) : String());
}

void TCustomListBox::Paint(TCanvas& ACanvas) {
  // The window layer has filled the background in Color; only the visible rows are drawn.
  const TRect client = ClientRect();
  const bool focused = Focused();
  const bool enabled = Enabled();
  // One row more than the whole ones covers a row cut off at the bottom, and Count limits it.
  const int last = std::min(Count(), fTopIndex + client.Height() / ItemHeight() + 1);
  // The program's own drawing is kept inside its row; the default drawing clips its text.
  const bool clip = static_cast<bool>(OnDrawItem);
  ACanvas.Font = Font();  // once: the rows change only its colour
  // The colour request: an answer paints the rows (and the space below them) in its colours.
  ACanvas.Brush.Color = Color();
  fRequested = RequestColors(ACanvas);
  if (fRequested) {
    fRequestedBack = ACanvas.Brush.Color;
    fRequestedText = ACanvas.Font.Color;
    ACanvas.FillRect(client);
  } else {
    ACanvas.Font.Color = Font().Color;
  }
  fPaintCanvas = &ACanvas;
  for (int i = fTopIndex; i < last; ++i) {
    const TRect r = ItemRect(i);
    TOwnerDrawState state = 0;
    if (Selected(i)) state |= odSelected;
    if (focused && i == fItemIndex) state |= odFocused;
    if (!enabled) state |= odDisabled;
    SetDefaultItemColors(ACanvas, state);
    if (clip) {
      ACanvas.SaveClip();
      ACanvas.IntersectClipRect(r);
    }
    try {
      // A throwing handler must not leave its clip on the canvas, nor fPaintCanvas pointing at a
      // canvas whose painting is over.
      DrawItem(ACanvas, i, r, state);
    } catch (...) {
      if (clip) ACanvas.RestoreClip();
      fPaintCanvas = nullptr;
      fRequested = false;
      throw;
    }
    if (clip) ACanvas.RestoreClip();
    // The frame's edges beyond the client area would not show: it is drawn just around it.
    if (state & odFocused) ACanvas.DrawFocusRect(IntersectRect(r, TRect{-1, -1, client.Right + 1, client.Bottom + 1}));
  }
  fPaintCanvas = nullptr;
  fRequested = false;
}

// ---- the user

void TCustomListBox::NotifySelChange() { Perform(WM_COMMAND, MakeNotifyWParam(0, LBN_SELCHANGE)); }

void TCustomListBox::Change() {
  if (OnChange) OnChange(this);
}

// AIndex may lie past either end and is clamped, so KeyDown need not check its targets. In a
// single-selection list both flags have no effect.
void TCustomListBox::UserMoveTo(int AIndex, bool AExtend, bool AToggle) {
  if (Count() == 0) return;
  AIndex = std::clamp(AIndex, 0, Count() - 1);
  // The current item alone does not decide this: toggling or reselecting the current row changes
  // only flags, which are compared below.
  bool changed = AIndex != fItemIndex;
  if (fMultiSelect) {
    const std::vector<bool> before = fSelected;
    if (AToggle) {
      fSelected[static_cast<size_t>(AIndex)] = !fSelected[static_cast<size_t>(AIndex)];
      fAnchor = AIndex;
    } else if (AExtend && fExtendedSelect && fAnchor >= 0) {
      // The range is rebuilt from a fixed anchor each time: with anchor 3, going to 5 selects 3 to
      // 5, and then going to 1 selects 1 to 3.
      std::fill(fSelected.begin(), fSelected.end(), false);
      for (int i = std::min(fAnchor, AIndex); i <= std::max(fAnchor, AIndex); ++i) fSelected[static_cast<size_t>(i)] = true;
    } else {
      std::fill(fSelected.begin(), fSelected.end(), false);
      fSelected[static_cast<size_t>(AIndex)] = true;
      fAnchor = AIndex;
    }
    changed = changed || before != fSelected;
  } else {
    fAnchor = AIndex;
  }
  fItemIndex = AIndex;
  MakeVisible(AIndex);
  Invalidate();
  // Sent last, when selection and scrolling are settled, because it runs the program's handlers.
  if (changed) NotifySelChange();
}

void TCustomListBox::KeyDown(Word& AKey, TShiftState AShift) {
  TScrollingWinControl::KeyDown(AKey, AShift);
  // The inherited call comes first, and a key set to 0 there is not handled again.
  if (AKey == 0 || Count() == 0) return;
  // With no current item, the place just above the top row stands in, so Down selects the top row
  // itself.
  const int current = fItemIndex < 0 ? fTopIndex - 1 : fItemIndex;
  const bool extend = (AShift & ssShift) != 0;
  int target = -2;
  switch (AKey) {
    case VK_UP:
    case VK_LEFT: target = std::max(0, current - 1); break;
    case VK_DOWN:
    case VK_RIGHT: target = current + 1; break;
    case VK_PRIOR: target = std::max(0, current - (VisibleCount() - 1)); break;
    // Moves one row less than a page, so one row stays in view: from item 2 with 6 visible rows to
    // item 7.
    case VK_NEXT: target = std::max(0, current) + (VisibleCount() - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count() - 1; break;
    case VK_SPACE:
      if (fMultiSelect && fItemIndex >= 0) {
        // Space acts only with multiple selection. It toggles with Ctrl or without extended
        // selection, and otherwise selects the current row alone. In other lists the key passes on
        // unchanged.
        UserMoveTo(fItemIndex, false, (AShift & ssCtrl) != 0 || !fExtendedSelect);
        AKey = 0;
      }
      return;
    default: return;
  }
  UserMoveTo(target, extend, false);
  AKey = 0;
}

void TCustomListBox::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    // A press on the empty space below the last item selects nothing.
    const int index = ItemAtPos(TPoint{AX, AY}, true);
    if (index >= 0) {
      const bool toggle = fMultiSelect && ((AShift & ssCtrl) != 0 || !fExtendedSelect);
      UserMoveTo(index, (AShift & ssShift) != 0, toggle);
      // A toggling press starts no drag, because extending from it would wipe out the other
      // selected rows.
      fTracking = !toggle;
    }
  }
  TScrollingWinControl::MouseDown(AButton, AShift, AX, AY);
  // As a list box of the platform: the second press selects first, then the double-click is
  // told. Its handler may change the items (a folder entered) or free the list: nothing of
  // the list is touched afterwards.
  if (std::exchange(fDoubleClicked, false)) {
    fTracking = false;
    Perform(WM_COMMAND, MakeNotifyWParam(0, LBN_DBLCLK));
  }
}

void TCustomListBox::MouseMove(TShiftState AShift, int AX, int AY) {
  TScrollingWinControl::MouseMove(AShift, AX, AY);
  if (fTracking && (AShift & ssLeft)) {
    const int index = ItemAtPos(TPoint{AX, AY}, false);
    // Acts only when the pointer reaches another row, so small movements within one row send
    // nothing. With multiple selection the drag extends from the anchor.
    if (index >= 0 && index != fItemIndex) UserMoveTo(index, fMultiSelect, false);
  }
}

void TCustomListBox::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft) fTracking = false;
  TScrollingWinControl::MouseUp(AButton, AShift, AX, AY);
}

void TCustomListBox::Click() {
  // OnClick comes with a change of the selection (LBN_SELCHANGE), not with every release.
  if (fInSelChange) TScrollingWinControl::Click();
}

void TCustomListBox::DblClick() {
  // Comes before the press's MouseDown, which tells it.
  fDoubleClicked = true;
}

void TCustomListBox::DoEnter() {
  TScrollingWinControl::DoEnter();
  // The focus frame is drawn only while the list has the focus, so gaining or losing it needs a
  // repaint.
  Invalidate();
}

void TCustomListBox::DoExit() {
  TScrollingWinControl::DoExit();
  Invalidate();
}

void TCustomListBox::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    // Each case only proposes a top row; SetTopIndex clamps it, which is why SB_BOTTOM can simply
    // pass Count. Codes not listed, such as the end of scrolling, do nothing.
    case WM_VSCROLL: {
      int top = fTopIndex;
      switch (AMessage.WParamLo()) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= VisibleCount(); break;
        case SB_PAGEDOWN: top += VisibleCount(); break;
        // The bar's whole position: the message's word holds no more than 65535 items.
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = ThumbPos(SB_VERT, AMessage.WParamHi()); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = Count(); break;
        default: return;
      }
      SetTopIndex(top);
      return;
    }
    case WM_MOUSEWHEEL: {
      // The high word is signed: negative means towards the user and scrolls down. Each message
      // moves three rows, whatever the size of its delta.
      const int delta = static_cast<int16_t>(AMessage.WParamHi());
      SetTopIndex(fTopIndex + (delta < 0 ? 3 : -3));
      return;
    }
    case WM_COMMAND:
      if (AMessage.WParamHi() == LBN_SELCHANGE) {
        // Lets Click through for just this call. The flag is cleared on an exception too, or later
        // clicks that change no selection would fire OnClick.
        fInSelChange = true;
        try {
          Click();
        } catch (...) {
          fInSelChange = false;
          throw;
        }
        fInSelChange = false;
        Change();
        return;
      }
      if (AMessage.WParamHi() == LBN_DBLCLK) {
        // Calls the inherited method on purpose: the list's own DblClick only sets the flag that
        // led here.
        TScrollingWinControl::DblClick();
        return;
      }
      break;
    case LB_SETCURSEL:
      // The cast through NativeInt keeps -1 intact, which clears the selection. The result is the
      // index actually set, so -1 for one out of range.
      SetItemIndex(static_cast<int>(static_cast<NativeInt>(AMessage.WParam)));
      AMessage.Result = fItemIndex;
      return;
    case LB_GETCURSEL: AMessage.Result = fItemIndex; return;
    case LB_GETCOUNT: AMessage.Result = Count(); return;
    case LB_GETTOPINDEX: AMessage.Result = fTopIndex; return;
    case LB_SETTOPINDEX: SetTopIndex(static_cast<int>(AMessage.WParam)); return;
    default: break;
  }
  TScrollingWinControl::WndProc(AMessage);
}

// ---- the style hook

TListBoxStyleHook::TListBoxStyleHook(TWinControl* AControl) : TScrollingStyleHook(AControl) { UpdateColors(); }

// Keeps the colours for the control's present enabled state, so a colour request needs no style
// lookup. They must be fetched again when that state changes, which WndProc does on
// CM_ENABLEDCHANGED.
void TListBoxStyleHook::UpdateColors() {
  TCustomStyleServices& style = StyleServices();
  const bool enabled = Control()->Enabled();
  fBrushColor = style.GetStyleColor(enabled ? scListBox : scListBoxDisabled);
  fFontColor = style.GetStyleFontColor(enabled ? sfListItemTextNormal : sfListItemTextDisabled);
}

void TListBoxStyleHook::WndProc(TMessage& AMessage) {
  const Cardinal msg = AMessage.Msg;
  // Takes the colour requests in both their WM_ and CN_ forms; the list's RequestColors sends the
  // latter.
  if ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || (msg >= CN_CTLCOLORMSGBOX && msg <= CN_CTLCOLORSTATIC)) {
    if (auto* canvas = reinterpret_cast<TCanvas*>(AMessage.WParam)) {
      canvas->Brush.Color = fBrushColor;
      canvas->Font.Color = fFontColor;
    }
    // The non-zero result makes RequestColors report an answer, and Paint then uses these colours
    // for the unselected rows and the space below them.
    AMessage.Result = 1;
    fHandled = true;
    return;
  }
  if (msg == CM_ENABLEDCHANGED) UpdateColors();
  TScrollingStyleHook::WndProc(AMessage);
}

}  // namespace nx_widgets
