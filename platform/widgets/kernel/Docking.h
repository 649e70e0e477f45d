// Docking: a control whose DragKind is dkDock moves between windowed controls that are dock
// sites (TWinControl::DockSite), by the program (TControl::ManualDock) or by the user
// dragging it (TControl::BeginDrag, which a site starts from its own handling of a press).
// The sites hear of it by messages: CM_DOCKCLIENT (a client comes; the default handling makes
// it a child of the site through DoAddDockClient), CM_UNDOCKCLIENT (a client is about to
// leave; DoRemoveDockClient after it left), CM_DOCKNOTIFICATION (a client's text or
// visibility changed). A client docked nowhere floats: a form as the top-level window it is,
// any other control on a window of its own at its place on the screen.
//
// A dock drag takes the mouse from the application's input (TApplication::MouseInput) once
// it has moved beyond the drag threshold; the window layer draws no dock rectangle while
// dragging (there is no drawing over other windows on the screen).
#pragma once

#include "platform/widgets/kernel/Controls.h"

namespace nx_widgets {

// CM_DOCKCLIENT's LParam: the client and the screen rectangle it is dropped on.
struct TDockClientInfo {
  TControl* Client = nullptr;
  TRect DropRect;
};

// CM_DOCKNOTIFICATION's LParam: the client and the message it heard.
struct TDockNotifyInfo {
  TControl* Client = nullptr;
  Cardinal ClientMsg = 0;
  WPARAM MsgWParam = 0;
  LPARAM MsgLParam = 0;
};

// The distance the mouse moves with the button down before a drag begins.
constexpr int kDockDragThreshold = 5;

// The application's input while a dock drag runs: answers whether the drag took it. The
// mouse message comes with its point on the top-level window ATopLevel.
bool DockDragMouse(TControl& ATopLevel, TPoint ATop, Cardinal AMsg);
bool DockDragKey(Word AKey);

// The control goes: it leaves its site's clients, a site's clients forget it, a drag of it
// ends.
void DockingControlGone(TControl& AControl);

}  // namespace nx_widgets
