/*
 * Lines up a panel's children and moves the ones that do not fit into a pop-up holding a second
 * box of the same class. One layout pass parks the more button, lets the base class align the edge
 * children, brings back controls moved out earlier, sorts them, places them one after another,
 * then walks from the far end of the line moving out what does not fit. Opening the pop-up records
 * the box in a list shared by all boxes and puts two hooks in front of the application's handlers;
 * both walk that list to decide what to close. The overflow parts are made during a pass and freed
 * before the panel's own children are.
 */
#include "nx/nvcl/menus/uNCLControlBox.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/os/Messages.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_graphics;
using namespace nx_widgets;

namespace {

// The anchors must be exactly left and top: a control that is also anchored right keeps its own
// bounds. Hidden controls take a place in the line only at design time.
bool ControlBoxPlaces(const TControl* AControl, bool ADesigning) {
  return AControl->Align() == TAlign::alNone && AControl->Anchors() == (akLeft | akTop) &&
         (AControl->Visible() || ADesigning);
}

// The pop-up window is itself a child of the box, so the layout has to tell it apart from the
// controls in the line.
bool ControlBoxIsPopup(const TControl* AControl) {
  auto* w = dynamic_cast<const TWinControl*>(AControl);
  return w && w->PopupWindow();
}

// The height a control takes in the line after it moved between the box and the pop-up: a
// separator panel 2, anything else 25 (scaled by the font height).
int ControlBoxLineHeight(const TControl* AControl) {
  return CFxDPIScaling::ScaleByFontHeight(dynamic_cast<const TNCLPanel*>(AControl) ? 2 : 25);
}

// Gap, more-button size and offset and the top band are the program's integers: the layout
// sums them in 64 bits and holds places and sizes in the plane.
int ControlBoxPlace(int64_t AValue) { return HeldWithin(AValue, kMaxPlace); }
// A negative difference, as when a right edge has ended up left of the left edge, becomes a size
// of 0.
int ControlBoxSide(int64_t AValue) { return HeldWithin(AValue, 0, kMaxSurfaceSide); }

// Shared edges count as inside.
bool ControlBoxInside(const TRect& AInner, const TRect& AOuter) {
  return AInner.Left >= AOuter.Left && AInner.Top >= AOuter.Top && AInner.Right <= AOuter.Right &&
         AInner.Bottom <= AOuter.Bottom;
}

// The boxes whose pop-up is open, the one opened last at the end.
std::vector<TNCLCustControlBox*>& OpenMorePopups() {
  // One list for the whole program, built on first use. It holds plain pointers, so a box must
  // take itself out before it is gone.
  static std::vector<TNCLCustControlBox*> boxes;
  return boxes;
}

// Does nothing for a box that is not listed, so callers need not check first.
void ForgetOpenMorePopup(TNCLCustControlBox* ABox) {
  auto& boxes = OpenMorePopups();
  boxes.erase(std::remove(boxes.begin(), boxes.end(), ABox), boxes.end());
}

bool ControlBoxPress(Cardinal AMsg) {
  switch (AMsg) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: return true;
    default: return false;
  }
}

// The pop-up of the controls that do not fit: a window without a frame, so that it is as
// large as the more box it shows and no moved control is cut at its edge.
class TControlBoxMorePopup : public TNoActivatePopup {
 public:
  using TNoActivatePopup::TNoActivatePopup;
  uint32_t WindowStyle() const override { return TNoActivatePopup::WindowStyle() & ~WS_BORDER; }
};

}  // namespace

// The input of the application passes here before its window; the hook stays in front of
// whatever handler was there.
struct TControlBoxInputHook {
  // Holds a copy of the handler that was installed before, empty when there was none.
  std::function<void(TWindowMsg&, bool&)> Previous;
  void operator()(TWindowMsg& AMsg, bool& AHandled) const {
    TNCLCustControlBox::MorePopupInput(AMsg, AHandled);
    // An Escape consumed by a pop-up stops here; the earlier handler never sees it.
    if (!AHandled && Previous) Previous(AMsg, AHandled);
  }
};

void TNCLCustControlBox::MorePopupInput(TWindowMsg& AMsg, bool& AHandled) {
  // The hook stays installed after the last pop-up closes, so this is the usual way out for a
  // message.
  if (OpenMorePopups().empty()) return;
  // Closing may free nothing, but the list changes while it is walked: a copy is walked.
  const std::vector<TNCLCustControlBox*> boxes = OpenMorePopups();
  if (AMsg.Message == WM_KEYDOWN && AMsg.WParam == VK_ESCAPE) {
    // The pop-up opened last takes Escape, as its own window would.
    TNCLCustControlBox* box = boxes.back();
    box->CloseMorePopup();
    AHandled = true;
    return;
  }
  // Adding the offset turns a press on a window's non-client area into its client counterpart, so
  // a press on a title bar or scroll bar counts too.
  const bool press = ControlBoxPress(AMsg.Message) || ControlBoxPress(AMsg.Message + WM_NCMOUSEOFFSET);
  if (!press) return;
  TControl* target = Application().FindControl(AMsg.Hwnd);
  for (TNCLCustControlBox* box : boxes) {
    // A pop-up that was freed or hidden some other way is only dropped from the list.
    if (!box->fMoreFrm || !box->fMoreFrm->Visible()) {
      ForgetOpenMorePopup(box);
      continue;
    }
    // A press elsewhere: the pop-up loses what would have been its activation.
    const bool inPopup = IsWithin(target, box->fMoreFrm);
    // The more button is left out because its click opens the pop-up: closing on the press would
    // make the click hide and show it again.
    if (!inPopup && target != box->fMoreBtn && box->fMoreButtonShow) box->CloseMorePopup();
  }
}

// The actions the application executes pass here; the hook stays in front of whatever
// handler was there and never handles the action itself.
struct TControlBoxActionHook {
  std::function<void(TBasicAction*, bool&)> Previous;
  void operator()(TBasicAction* AAction, bool& AHandled) const {
    TNCLCustControlBox::MorePopupAction(AAction);
    // Called whether or not a pop-up closed, unlike in the input hook: closing is a side effect
    // and the action still has to run.
    if (Previous) Previous(AAction, AHandled);
  }
};

void TNCLCustControlBox::MorePopupAction(TBasicAction* AAction) {
  if (!AAction) return;
  // The action of a control in an open pop-up closes that pop-up.
  const std::vector<TNCLCustControlBox*> boxes = OpenMorePopups();
  // Only the direct children of each more box are compared, by the identity of their action. One
  // match is enough to close a box, and closing edits the shared list, which is why a copy is
  // walked here as well.
  for (TNCLCustControlBox* box : boxes) {
    if (!box->fMoreButtonShow || !box->fMoreCB) continue;
    for (int i = 0; i < box->fMoreCB->ControlCount(); ++i)
      if (box->fMoreCB->Controls(i)->Action() == AAction) {
        box->CloseMorePopup();
        break;
      }
  }
}

TNCLCustControlBox::TNCLCustControlBox(TComponent* AOwner) : TNCLPanel(AOwner) {
  SetBounds(Left(), Top(), 80, 120);
}

// After BeforeDestruction the overflow pointers are already null and FreeOverflow does nothing.
// The list is cleared separately because FreeOverflow touches it only when there is a pop-up.
TNCLCustControlBox::~TNCLCustControlBox() {
  FreeOverflow();
  ForgetOpenMorePopup(this);
}

void TNCLCustControlBox::BeforeDestruction() {
  // Before the panel frees its children: the pop-up (with the more box and the controls then
  // in it) and the more button go first, so nothing of the overflow outlives the box.
  FreeOverflow();
  TNCLPanel::BeforeDestruction();
}

// The button goes first because it may be parked in the pop-up, and freeing its parent first could
// take it along and leave fMoreBtn dangling. The more box is owned by the pop-up and goes with it,
// so its pointer is only cleared. Nulling the pointers lets this run twice.
void TNCLCustControlBox::FreeOverflow() {
  if (fMoreBtn) {
    TObject::Free(fMoreBtn);
    fMoreBtn = nullptr;
  }
  if (fMoreFrm) {
    fMoreFrm->HideWindow();
    ForgetOpenMorePopup(this);
    TObject::Free(fMoreFrm);
    fMoreFrm = nullptr;
    fMoreCB = nullptr;
  }
}

bool TNCLCustControlBox::IsVertical() const {
  return fLayoutDirection == TLayoutDirection::ldVertical || fLayoutDirection == TLayoutDirection::ldVerticalBottom;
}

// Realign runs the layout pass through AlignControls; Invalidate repaints even when no child
// moved.
void TNCLCustControlBox::LayoutChanged() {
  Realign();
  Invalidate();
}

void TNCLCustControlBox::SetLayoutType(TLayoutType AValue) {
  if (fLayoutType == AValue) return;
  fLayoutType = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetLayoutDirection(TLayoutDirection AValue) {
  if (fLayoutDirection == AValue) return;
  fLayoutDirection = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetLayoutDistance(int AValue) {
  if (fLayoutDistance == AValue) return;
  fLayoutDistance = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetMoreButtonShow(bool AValue) {
  fMoreButtonShow = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetMoreButtonSize(int AValue) {
  fMoreButtonSize = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetMoreButtonOffset(int AValue) {
  fMoreButtonOffset = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetMoreButtonCaption(const String& AValue) {
  fMoreButtonCaption = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetMoreButtonShortCaption(const String& AValue) {
  fMoreButtonShortCaption = AValue;
  LayoutChanged();
}

void TNCLCustControlBox::SetTopOffsetColor(TColor AValue) {
  fTopOffsetColor = AValue;
  // The colour changes no bounds, so a repaint is enough and no layout runs.
  Invalidate();
}

void TNCLCustControlBox::SetVisible(bool AValue) {
  // The pop-up is a window of its own, so it is closed explicitly before the box disappears.
  if (!AValue) CloseMorePopup();
  TNCLPanel::SetVisible(AValue);
}

TRect TNCLCustControlBox::AdjustClientRect() const {
  TRect r = TNCLPanel::AdjustClientRect();
  // The layout pass starts from this rectangle, so the line begins below the band: with a base top
  // of 1 and an offset of 30 it starts at 31.
  r.Top = ControlBoxPlace(int64_t{r.Top} + fTopOffset);
  return r;
}

void TNCLCustControlBox::Loaded() {
  TNCLPanel::Loaded();
  Realign();
}

void TNCLCustControlBox::WndProc(TMessage& AMessage) {
  // The reset comes before the panel handles the message, so anything the panel does in response
  // already runs after it.
  if (AMessage.Msg == NXM_STYLECOLORSCHANGED) CFxTheme::ResetTabSheetColor();
  TNCLPanel::WndProc(AMessage);
}

void TNCLCustControlBox::Paint(TCanvas& ACanvas) {
  TNCLPanel::Paint(ACanvas);
  if (fTopOffset <= 0) return;
  // The band's own colour is used only under a custom style; with styles off or the system style
  // active it is plain clWindow.
  ACanvas.Brush.Color = NCLStylesEnabled() && !NCLSystemStyleActive() ? fTopOffsetColor : clWindow;
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.FillRect(TRect{0, 0, Width(), fTopOffset - 1});
}

// ---- ordering

void TNCLCustControlBox::SortControls(std::vector<TControl*>& AList) {
  // Position gives the first order and tab order then rearranges it, each control without a tab
  // entry travelling with the focusable one before it. Take label L1, edit E1, label L2, edit E2
  // by position and a tab order of E2, E1: L1 stays in front, E2 comes next, then E1 with L2
  // behind it, giving L1, E2, E1, L2.
  const bool vertical = IsVertical();
  std::stable_sort(AList.begin(), AList.end(), [vertical](TControl* A, TControl* B) {
    return vertical ? A->Top() < B->Top() : A->Left() < B->Left();
  });
  // Aligned controls go behind the others, so none of them separates a focusable control from the
  // labels that follow it. Both steps are stable, so controls at equal positions keep their child
  // order.
  std::stable_partition(AList.begin(), AList.end(), [](TControl* c) { return c->Align() == TAlign::alNone; });
  std::vector<TControl*> work;
  work.swap(AList);
  std::vector<TWinControl*> tabList;
  GetTabOrderList(tabList);
  auto inTabList = [&](TControl* c) { return std::find(tabList.begin(), tabList.end(), c) != tabList.end(); };
  // Controls ahead of the first focusable one have nothing to follow and stay at the front.
  while (!work.empty() && !inTabList(work.front())) {
    AList.push_back(work.front());
    work.erase(work.begin());
  }
  for (TWinControl* focusable : tabList) {
    auto it = std::find(work.begin(), work.end(), static_cast<TControl*>(focusable));
    // The tab list may name controls that are not in the list being sorted; they are skipped.
    if (it == work.end()) continue;
    const auto j = it - work.begin();
    AList.push_back(*it);
    work.erase(it);
    // Erasing the focusable control moved its follower to index j, and each further erase does the
    // same, so j stays put until the next focusable control is reached.
    while (j < static_cast<std::ptrdiff_t>(work.size()) && !inTabList(work[static_cast<size_t>(j)])) {
      AList.push_back(work[static_cast<size_t>(j)]);
      work.erase(work.begin() + j);
    }
  }
  AList.insert(AList.end(), work.begin(), work.end());
}

// ---- the layout pass

void TNCLCustControlBox::AlignControls() {
  // While the box is freed its aligned children leave it one by one: nothing is laid out
  // again, least of all an overflow made anew after the box let go of its own.
  if (IsDestroying()) return;
  // Kept unchanged through the pass: it shows later which edges the aligned children moved and is
  // the base for the more button's place.
  const TRect saved = AdjustClientRect();
  if (fMoreButtonShow) PrepareMoreButton();

  // The aligned children take their edges (the window layer's alignment); what they leave
  // is the line's rectangle, kept LayoutDistance from them.
  TNCLPanel::AlignControls();
  TRect rect = saved;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() == TAlign::alNone || !c->Visible() || ControlBoxIsPopup(c)) continue;
    switch (c->Align()) {
      case TAlign::alTop: rect.Top = std::max(rect.Top, c->Top() + c->Height()); break;
      case TAlign::alBottom: rect.Bottom = std::min(rect.Bottom, c->Top()); break;
      case TAlign::alLeft: rect.Left = std::max(rect.Left, c->Left() + c->Width()); break;
      case TAlign::alRight: rect.Right = std::min(rect.Right, c->Left()); break;
      // A child aligned in any other way, such as one filling the client area, leaves the line no
      // height.
      default: rect.Top = rect.Bottom; break;
    }
  }
  const int64_t d = fLayoutDistance;
  // The gap is added only at an edge that an aligned child took. A 30 high top child with a
  // distance of 8 makes the line start at 38 instead of 0.
  if (rect.Top > saved.Top) rect.Top = ControlBoxPlace(rect.Top + d);
  if (rect.Bottom < saved.Bottom) rect.Bottom = ControlBoxPlace(rect.Bottom - d);
  if (rect.Left > saved.Left) rect.Left = ControlBoxPlace(rect.Left + d);
  if (rect.Right < saved.Right) rect.Right = ControlBoxPlace(rect.Right - d);

  // This must come before the children are collected, since only controls whose parent is this box
  // enter the list.
  if (fMoreButtonShow) BringBackFromMoreBox();

  std::vector<TControl*> list;
  for (int i = 0; i < ControlCount(); ++i)
    if (!ControlBoxIsPopup(Controls(i))) list.push_back(Controls(i));
  SortControls(list);

  const bool forward =
      fLayoutDirection == TLayoutDirection::ldVertical || fLayoutDirection == TLayoutDirection::ldHorizontal;
  const bool vertical = IsVertical();
  std::vector<TControl*> order = list;
  // Lines running from the far edge place their last control first, so that on screen the order
  // still reads from top to bottom or left to right.
  if (!forward) std::reverse(order.begin(), order.end());
  for (TControl* c : order) {
    if (!ControlBoxPlaces(c, Designing()) || c == fMoreBtn) continue;
    TRect r = rect;
    // Only a vertical line is inset on both sides across its direction. r is a fresh copy for each
    // control, so the inset does not add up.
    if (vertical) {
      r.Left = ControlBoxPlace(r.Left + d);
      r.Right = ControlBoxPlace(r.Right - d);
    }
    switch (fLayoutDirection) {
      case TLayoutDirection::ldVertical:
        // Each control takes its slot and rect shrinks by the slot and the gap: from top 0 with
        // distance 8, two 25 high controls stand at 0 to 25 and 33 to 58. What remains of rect
        // after the loop is the free space the overflow step works with.
        r.Bottom = ControlBoxPlace(int64_t{r.Top} + c->Height());
        rect.Top = ControlBoxPlace(r.Bottom + d);
        break;
      case TLayoutDirection::ldHorizontal:
        r.Right = ControlBoxPlace(int64_t{r.Left} + c->Width());
        rect.Left = ControlBoxPlace(r.Right + d);
        break;
      case TLayoutDirection::ldVerticalBottom:
        r.Top = ControlBoxPlace(int64_t{r.Bottom} - c->Height());
        rect.Bottom = ControlBoxPlace(r.Top - d);
        break;
      case TLayoutDirection::ldHorizontalRight:
        r.Left = ControlBoxPlace(int64_t{r.Right} - c->Width());
        rect.Right = ControlBoxPlace(r.Left - d);
        break;
    }
    // ltAutosize keeps the stretched extent; the other types restore the control's own size across
    // the line and shift it. In a vertical line with rect 0 to 200, distance 8 and a 100 wide
    // control, it starts as 8 to 108; ltCenter shifts by 46 to 54 to 154, ltOpposite by 92 to 100
    // to 200.
    if (fLayoutType != TLayoutType::ltAutosize) {
      int64_t shift = 0;
      if (vertical) {
        r.Right = ControlBoxPlace(int64_t{r.Left} + c->Width());
        if (fLayoutType == TLayoutType::ltCenter) shift = (int64_t{rect.Right} - r.Right) / 2;
        if (fLayoutType == TLayoutType::ltOpposite) shift = int64_t{rect.Right} - r.Right;
        r.Left = ControlBoxPlace(r.Left + shift);
        r.Right = ControlBoxPlace(r.Right + shift);
      } else {
        r.Bottom = ControlBoxPlace(int64_t{r.Top} + c->Height());
        if (fLayoutType == TLayoutType::ltCenter) shift = (int64_t{rect.Bottom} - r.Bottom) / 2;
        if (fLayoutType == TLayoutType::ltOpposite) shift = int64_t{rect.Bottom} - r.Bottom;
        r.Top = ControlBoxPlace(r.Top + shift);
        r.Bottom = ControlBoxPlace(r.Bottom + shift);
      }
    }
    c->SetBounds(r.Left, r.Top, ControlBoxSide(int64_t{r.Right} - r.Left),
                 ControlBoxSide(int64_t{r.Bottom} - r.Top));
  }

  if (fMoreButtonShow && fMoreCB) {
    const int64_t size = fMoreButtonSize, offset = fMoreButtonOffset;
    int moreTop = 0, moreLeft = 0;
    switch (fLayoutDirection) {
      case TLayoutDirection::ldVertical:
        // The place closest to the end that the button may take. With a bottom of 300, size 18 and
        // offset 5 it is 277; in a box only 20 high the sum is -3, and the offset from the top, 5,
        // is used.
        moreTop = ControlBoxPlace(std::max(saved.Bottom - size - offset, saved.Top + offset));
        break;
      case TLayoutDirection::ldHorizontal:
        moreLeft = ControlBoxPlace(std::max(rect.Right - size - offset, saved.Left + offset));
        break;
      default:
        moreLeft = ControlBoxPlace(rect.Left + offset);
        moreTop = ControlBoxPlace(rect.Top + offset);
        break;
    }
    // Otherwise each resize and new parent below could lay out the more box again. The count must
    // be balanced, so alignment is enabled again on an exception too.
    fMoreCB->DisableAlign();
    try {
      std::vector<TControl*> reverse = order;
      // The walk starts at the control placed last, the first to run out of room.
      std::reverse(reverse.begin(), reverse.end());
      for (TControl* c : reverse) {
        if (c == fMoreBtn || c->Parent() != this) continue;
        if (c->Align() != TAlign::alNone || !c->Visible()) continue;
        // Taken before the move, which changes the control's bounds; the freed space and the
        // button's place are worked out from it.
        const TRect b = c->BoundsRect();
        const TRect more = fMoreBtn->BoundsRect();
        const bool moreShown = fMoreBtn->Parent() == this && fMoreBtn->Visible();
        bool stays = false;
        // Once shown, the button must fit into the free space itself, or another control has to
        // go. Take a box 100 high, distance 8, button size 18, offset 5 and controls at 0 to 40,
        // 48 to 88 and 96 to 136. The third passes 100 and moves, and the button lands at 77,
        // above the free space starting at 88. So the second moves too, the button goes to 50, and
        // the first stays because 40 is less than 45.
        if (!(moreShown && !ControlBoxInside(more, rect))) {
          switch (fLayoutDirection) {
            case TLayoutDirection::ldVertical:
              // A coordinate of -1 means the button is still parked, so only the box's edge
              // counts. The comparison is strict: a control ending exactly on the edge moves out.
              stays = b.Bottom < rect.Bottom && (more.Top == -1 || b.Bottom < more.Top - offset);
              break;
            case TLayoutDirection::ldHorizontal:
              stays = b.Right < rect.Right && (more.Left == -1 || b.Right < more.Left - offset);
              break;
            case TLayoutDirection::ldVerticalBottom:
              stays = b.Top > rect.Top && (more.Top == -1 || b.Top > more.Bottom + offset);
              break;
            case TLayoutDirection::ldHorizontalRight:
              stays = b.Left > rect.Left && (more.Left == -1 || b.Left > more.Right + offset);
              break;
          }
        }
        if (stays) continue;
        MoveIntoMoreBox(c);
        switch (fLayoutDirection) {
          // Gives the moved control's slot and the gap before it back to the free space, which the
          // button is then tested against.
          case TLayoutDirection::ldVertical: rect.Top = ControlBoxPlace(b.Top - d); break;
          case TLayoutDirection::ldHorizontal: rect.Left = ControlBoxPlace(b.Left - d); break;
          case TLayoutDirection::ldVerticalBottom: rect.Bottom = ControlBoxPlace(b.Bottom + d); break;
          case TLayoutDirection::ldHorizontalRight: rect.Right = ControlBoxPlace(b.Right + d); break;
        }
        // Repeated after each move, because the button follows the last control that is left.
        PlaceMoreButton(order, c, b, rect, moreTop, moreLeft);
      }
    } catch (...) {
      fMoreCB->EnableAlign();
      throw;
    }
    fMoreCB->EnableAlign();
  }
}

// ---- the overflow

void TNCLCustControlBox::PrepareMoreButton() {
  // Made once and reused by later passes. The box owns the pop-up and the pop-up owns the more
  // box. The more box keeps its own MoreButtonShow off, so it makes no overflow in turn.
  if (!fMoreFrm) {
    fMoreFrm = new TControlBoxMorePopup(this);
    fMoreFrm->SetParent(this);
    fMoreFrm->SetBounds(0, 0, 0, 0);
    fMoreCB = new TNCLCustControlBox(fMoreFrm);
    fMoreCB->SetParent(fMoreFrm);
    fMoreCB->SetBevelWidth(1);
    // The fields are written directly because the setters would each start a layout.
    fMoreCB->fLayoutDirection = fLayoutDirection;
    fMoreCB->fLayoutDistance = fLayoutDistance;
    fMoreCB->fLayoutType = fLayoutType;
    fMoreCB->SetBounds(0, 0, 0, 0);
    // Keeps the pop-up as long as the more box along the line; the extent across it is set in
    // MoveIntoMoreBox. The handler captures this box, which frees the more box before it goes.
    fMoreCB->OnResize = [this](TObject*) {
      if (!fMoreFrm || !fMoreCB) return;
      if (IsVertical())
        fMoreFrm->SetHeight(fMoreCB->Height());
      else
        fMoreFrm->SetWidth(fMoreCB->Width());
    };
  }
  if (!fMoreBtn) {
    fMoreBtn = new TNCLButton(this);
    fMoreBtn->OnClick = [this](TObject*) { OpenMorePopup(); };
  }
  // Parked: in the pop-up, hidden, at (-1, -1), which the overflow takes as not shown.
  fMoreBtn->SetParent(fMoreFrm);
  fMoreBtn->SetTabOrder(-1);
  // The long caption needs a size of 15 in a vertical line and 30 in a horizontal one, so the
  // default size of 18 gives the long caption only in a vertical line.
  const bool large = fMoreButtonSize >= (IsVertical() ? 15 : 30);
  fMoreBtn->SetCaption(large ? fMoreButtonCaption : fMoreButtonShortCaption);
  fMoreBtn->SetShowHint(true);
  fMoreBtn->SetHint(u"Ďalšie tlačidlá");
  fMoreBtn->SetVisible(false);
  if (IsVertical())
    fMoreBtn->SetBounds(-1, -1, fMoreBtn->Width(), ControlBoxSide(fMoreButtonSize));
  else
    fMoreBtn->SetBounds(-1, -1, ControlBoxSide(fMoreButtonSize), fMoreBtn->Height());
}

void TNCLCustControlBox::BringBackFromMoreBox() {
  if (!fMoreCB) return;
  fMoreCB->DisableAlign();
  try {
    // Runs backwards because each new parent takes the control out of the list being walked.
    for (int i = fMoreCB->ControlCount() - 1; i >= 0; --i) {
      TControl* c = fMoreCB->Controls(i);
      if (c == fMoreBtn) continue;
      c->SetParent(this);
      // The height is set anew and the earlier one is not remembered, so a control that has been
      // through the more box comes back at the line height.
      c->SetHeight(ControlBoxLineHeight(c));
      const bool fromTheEnd = fLayoutDirection == TLayoutDirection::ldVerticalBottom ||
                              fLayoutDirection == TLayoutDirection::ldHorizontalRight;
      // In a line filled from the far edge the controls moved out are those at its start. Position
      // -1 and tab order 0 put them back in front when SortControls runs.
      if (fLayoutDirection == TLayoutDirection::ldVerticalBottom) c->SetTop(-1);
      if (fLayoutDirection == TLayoutDirection::ldHorizontalRight) c->SetLeft(-1);
      if (auto* w = dynamic_cast<TWinControl*>(c); w && fromTheEnd) w->SetTabOrder(0);
    }
  } catch (...) {
    fMoreCB->EnableAlign();
    throw;
  }
  fMoreCB->EnableAlign();
}

void TNCLCustControlBox::MoveIntoMoreBox(TControl* AControl) {
  const int64_t d = fLayoutDistance;
  const TSize screen = MorePopupLimit();
  auto across = [](int64_t AValue, int ALimit) { return HeldWithin(AValue, 0, ALimit); };
  if (IsVertical()) {
    // Along the line the more box grows by the control and one gap; across it, it is as wide as
    // the widest control with a gap on both sides. From an empty 0 by 0 box, two 100 by 25
    // controls with distance 8 give 116 by 33 and then 116 by 66.
    fMoreCB->SetBounds(0, 0, across(std::max<int64_t>(fMoreCB->Width(), AControl->Width() + 2 * d), screen.cx),
                       across(int64_t{fMoreCB->Height()} + AControl->Height() + d, screen.cy));
  } else {
    fMoreCB->SetBounds(0, 0, across(int64_t{fMoreCB->Width()} + AControl->Width() + d, screen.cx),
                       across(std::max<int64_t>(fMoreCB->Height(), AControl->Height() + 2 * d), screen.cy));
  }
  AControl->SetParent(fMoreCB);
  AControl->SetHeight(ControlBoxLineHeight(AControl));
  const bool fromTheStart =
      fLayoutDirection == TLayoutDirection::ldVertical || fLayoutDirection == TLayoutDirection::ldHorizontal;
  // A forward line loses its last control first, so each control moved later belongs before those
  // already there; position -1 and tab order 0 put it at the front.
  if (fLayoutDirection == TLayoutDirection::ldVertical) AControl->SetTop(-1);
  if (fLayoutDirection == TLayoutDirection::ldHorizontal) AControl->SetLeft(-1);
  if (auto* w = dynamic_cast<TWinControl*>(AControl); w && fromTheStart) w->SetTabOrder(0);
  if (IsVertical())
    fMoreFrm->SetWidth(across(std::max<int64_t>(fMoreFrm->Width(), AControl->Width() + 2 * d), screen.cx));
  else
    fMoreFrm->SetHeight(across(std::max<int64_t>(fMoreFrm->Height(), AControl->Height() + 2 * d), screen.cy));
}

TSize TNCLCustControlBox::MorePopupLimit() const {
  // A pop-up window never exceeds the screen it opens on.
  const TRect screen = Application().MonitorFromRect(NCLRect::AbsoluteBoundsRect(this)).Bounds;
  return TSize{std::clamp(screen.Width(), 0, kMaxSurfaceSide), std::clamp(screen.Height(), 0, kMaxSurfaceSide)};
}

void TNCLCustControlBox::PlaceMoreButton(const std::vector<TControl*>& AList, TControl* AMoved,
                                         const TRect& AMovedBounds, const TRect& ARect, int AMoreTop,
                                         int AMoreLeft) {
  // Finds the far edge of the last control that stays in front of the moved one; it remains 0 when
  // none does.
  int m = 0;
  for (TControl* c : AList) {
    if (!c->Visible() || c->Parent() != this || c == AMoved || c == fMoreBtn) continue;
    if (fLayoutDirection == TLayoutDirection::ldVertical && c->Top() + c->Height() <= AMovedBounds.Top)
      m = std::max(m, c->Top() + c->Height());
    if (fLayoutDirection == TLayoutDirection::ldHorizontal && c->Left() + c->Width() <= AMovedBounds.Left)
      m = std::max(m, c->Left() + c->Width());
  }
  // Takes the button out of its parking place; from now on the pass sees it as shown and tests the
  // remaining controls against it.
  fMoreBtn->SetParent(this);
  fMoreBtn->SetVisible(true);
  int64_t left = fMoreBtn->Left(), top = fMoreBtn->Top(), width = fMoreBtn->Width(), height = fMoreBtn->Height();
  const int64_t offset2 = 2 * int64_t{fMoreButtonOffset};
  switch (fLayoutDirection) {
    // The button stands two offsets behind the last remaining control but never beyond the limit:
    // with that control ending at 40, offset 5 and a limit of 77 it goes to 50.
    case TLayoutDirection::ldVertical: top = std::min<int64_t>(AMoreTop, m + offset2); break;
    case TLayoutDirection::ldHorizontal: left = std::min<int64_t>(AMoreLeft, m + offset2); break;
    case TLayoutDirection::ldVerticalBottom: top = AMoreTop; break;
    case TLayoutDirection::ldHorizontalRight: left = AMoreLeft; break;
  }
  const TRect client = ClientRect();
  if (IsVertical()) {
    // Across the line the button takes about half the box and sits at its far side: a client width
    // and box width of 116 without border and a distance of 8 give width 54 at left 54. It is cut
    // where an aligned child has taken that edge.
    width = (int64_t{Width()} - BorderWidth() - 8) / 2;
    left = client.Right - width - BorderWidth() - fLayoutDistance;
    if (left + width > ARect.Right) width = ARect.Right - left;
  } else {
    height = (int64_t{Height()} - BorderWidth() - 8) / 2;
    top = client.Bottom - height - BorderWidth() - fLayoutDistance;
    if (top + height > ARect.Bottom) height = ARect.Bottom - top;
  }
  fMoreBtn->SetBounds(ControlBoxPlace(left), ControlBoxPlace(top), ControlBoxSide(width), ControlBoxSide(height));

  // The more button takes the tab order of a focusable control at or below it: walking the
  // line, the first such control, replaced by each later one that stands no lower than the
  // one taken.
  int tabOrder = -1;
  int previousTop = 0;
  for (TControl* c : AList) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || w == fMoreBtn || !w->TabStop() || w->Top() < fMoreBtn->Top()) continue;
    if (tabOrder < 0 || w->Top() <= previousTop) {
      tabOrder = w->TabOrder();
      previousTop = w->Top();
    }
  }
  // Tab order 0 is a valid result, so only a negative value means that no control was found.
  fMoreBtn->SetTabOrder(tabOrder < 0 ? 999 : tabOrder);
}

void TNCLCustControlBox::OpenMorePopup() {
  // An empty more box has nothing to show, so the click has no effect.
  if (!fMoreFrm || !fMoreCB || fMoreCB->ControlCount() == 0) return;
  fMoreCB->SetAutoSize(true);
  fMoreCB->Realign();
  fMoreCB->Invalidate();
  // Sized to its controls once; from here on its size is the one worked out below (the
  // automatic sizing, which knows nothing of a line running from the far edge, would shrink
  // it again on every layout).
  fMoreCB->SetAutoSize(false);
  fMoreCB->SetAlign(IsVertical() ? TAlign::alTop : TAlign::alLeft);
  const TSize screen = MorePopupLimit();
  // Along the line each control takes its size and 8 (a left-to-right line its width).
  int64_t along = 0;
  // Three 25 high controls in a vertical line give 3 times 33, so 99, held to the height of the
  // screen.
  for (int i = 0; i < fMoreCB->ControlCount(); ++i)
    along += (IsVertical() ? fMoreCB->Controls(i)->Height() : fMoreCB->Controls(i)->Width()) + 8;
  if (IsVertical())
    fMoreCB->SetHeight(HeldWithin(along, 0, screen.cy));
  else
    fMoreCB->SetWidth(HeldWithin(along, 0, screen.cx));
  fMoreFrm->SetBounds(fMoreFrm->Left(), fMoreFrm->Top(), std::min(fMoreCB->Width(), screen.cx),
                      std::min(fMoreCB->Height(), screen.cy));
  // The more box now has the size it is shown at: its controls are laid out for that size.
  fMoreCB->Realign();
  const TRect anchor = NCLRect::AbsoluteBoundsRect(fMoreBtn);
  fMoreFrm->ShowAt(NCLRect::GetHappyPosition(anchor, fMoreFrm->Width(), fMoreFrm->Height(), false));
  // Removing the box first keeps it in the list once and moves it to the end when it is opened
  // again, which is where Escape looks.
  ForgetOpenMorePopup(this);
  OpenMorePopups().push_back(this);
  TApplication& app = Application();
  // The type test keeps the hook from wrapping itself each time a pop-up opens. If another handler
  // has replaced it since, the test fails and the hook goes in front of that one.
  if (!app.OnMessage.target<TControlBoxInputHook>()) app.OnMessage = TControlBoxInputHook{app.OnMessage};
  if (!app.OnActionExecute.target<TControlBoxActionHook>())
    app.OnActionExecute = TControlBoxActionHook{app.OnActionExecute};
}

void TNCLCustControlBox::CloseMorePopup() {
  // Nothing is freed here, so the same pop-up can be shown again. Without a pop-up only the list
  // is touched.
  ForgetOpenMorePopup(this);
  if (fMoreFrm) fMoreFrm->HideWindow();
}

}  // namespace nx_nvcl
