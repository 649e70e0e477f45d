/*
 * Scrolls by moving the child controls themselves, so a child's Top is its position in the content
 * minus fScrolled. Bar messages, the wheel and range updates all go through SetVertScrollPosition,
 * which keeps the offset, the children and the bar in step.
 */
#include "platform/widgets/controls/ScrollBox.h"

#include <algorithm>

namespace nx_widgets {

namespace {
constexpr int kScrollBoxLine = 16;
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {}

void TScrollBox::UpdateScrollRange() {
  if (fUpdating) return;
  // Showing or hiding the bar can change the client area and lead back here through Resize; the
  // flag stops that nested call.
  fUpdating = true;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (TControl* c = Controls(i); c->Visible()) bottom = std::max(bottom, c->Top() + c->Height() + fScrolled);
  // The bar takes room from the client area: decide with the height it leaves.
  const bool needed = bottom > Height();
  if (needed != HasScrollBar(SB_VERT)) SetScrollBarsShown(false, needed);
  const int page = ClientHeight();
  // Positions are zero-based, hence bottom - 1. With content of 300 and a page of 200, the last
  // position is 299 - 200 + 1 = 100.
  SetScrollInfo(SB_VERT, 0, needed ? bottom - 1 : 0, needed ? page : 0, fScrolled);
  fUpdating = false;
  // Pulls the offset back when the range has shrunk, or to 0 when the bar is gone.
  SetVertScrollPosition(fScrolled);
}

void TScrollBox::SetVertScrollPosition(int APos) {
  const int pos = HasScrollBar(SB_VERT) ? std::clamp(APos, 0, MaxScrollPos(SB_VERT)) : 0;
  const int delta = pos - fScrolled;
  if (delta == 0) return;
  fScrolled = pos;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Going from 30 to 50 gives a delta of 20, so a child at 100 moves to 80.
    c->SetTop(c->Top() - delta);
  }
  SetScrollPos(SB_VERT, pos);
  Invalidate();
}

void TScrollBox::Resize() {
  TScrollingWinControl::Resize();
  UpdateScrollRange();
}

void TScrollBox::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == WM_VSCROLL) {
    const int page = std::max(1, ClientHeight());
    const Word code = static_cast<Word>(AMessage.WParam & 0xFFFF);
    const int track = static_cast<int>((AMessage.WParam >> 16) & 0xFFFF);
    switch (code) {
      case SB_LINEUP: SetVertScrollPosition(fScrolled - kScrollBoxLine); break;
      case SB_LINEDOWN: SetVertScrollPosition(fScrolled + kScrollBoxLine); break;
      case SB_PAGEUP: SetVertScrollPosition(fScrolled - page); break;
      case SB_PAGEDOWN: SetVertScrollPosition(fScrolled + page); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: SetVertScrollPosition(track); break;
      case SB_TOP: SetVertScrollPosition(0); break;
      case SB_BOTTOM: SetVertScrollPosition(MaxScrollPos(SB_VERT)); break;
      default: break;
    }
    AMessage.Result = 0;
    return;
  }
  if (AMessage.Msg == WM_MOUSEWHEEL) {
    const auto delta = static_cast<int16_t>((AMessage.WParam >> 16) & 0xFFFF);
    // A notch towards the user is -120, giving -1 * 3 * 16 = -48, which is subtracted and scrolls
    // down 48 pixels.
    SetVertScrollPosition(fScrolled - delta / 120 * 3 * kScrollBoxLine);
    AMessage.Result = 0;
    return;
  }
  TScrollingWinControl::WndProc(AMessage);
}

}  // namespace nx_widgets
