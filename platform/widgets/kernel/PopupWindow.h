// A pop-up window that never takes activation or the keyboard focus: the window an edit
// drops down beside itself (a calendar, a list of choices). It is a top-level window owned
// by its parent's top-level window (TWinControl::PopupWindow), its bounds are on the
// screen, and it is made with TWindowParams::NoActivate, which on an X display is an
// override-redirect window the window manager leaves alone. Its frame is a one-pixel border
// (WS_BORDER). Pressing in it activates nothing, the focus stays where it is (in the edit,
// which goes on receiving the keys and forwards what the pop-up needs).
#pragma once

#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_widgets {

// Window style bits of a pop-up (besides WS_BORDER, Themes.h).
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000u;

class TNoActivatePopup : public TWinControl {
 public:
  // Hidden, not a tab stop; AOwner frees it. Give it a parent (the edit it belongs to)
  // before it is shown.
  explicit TNoActivatePopup(TComponent* AOwner);

  // Moves the window's top-left corner to AOrigin (screen coordinates), keeping its size,
  // and shows it without activating it.
  void ShowAt(TPoint AOrigin);
  // Hides the window; nothing else moves.
  void HideWindow() { SetVisible(false); }

  // Never focused: not by a click, the tab order or a program.
  bool CanFocus() const override { return false; }
  void SetFocus() override {}

  uint32_t WindowStyle() const override { return WS_POPUP | WS_BORDER | WS_CLIPCHILDREN; }

  // WM_SETFOCUS never reaches the control; WM_MOUSEACTIVATE answers MA_NOACTIVATE.
  void WndProc(TMessage& AMessage) override;

 protected:
  void CreateParams(TWindowParams& AParams) override;
};

}  // namespace nx_widgets
