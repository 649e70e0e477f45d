// The style engine (TStyleEngine): gives each windowed control, on its first message while
// a custom style is active, one style hook of the hook class registered last for the
// nearest class of its class chain that has an entry (stopping before TControl), keeps the
// hooks in one table for the process, and frees them when their control is destroyed
// (children first), when their hook class is unregistered, and when the engine stops.
//
// The operating system's window-creation hook that such an engine installs elsewhere has
// no counterpart in the window layer: hooks are made on the first message only.
#pragma once

#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_styles {

using nx_widgets::TClass;
using nx_widgets::TStyleHook;

class TStyleEngine : public nx_widgets::TCustomStyleEngine {
 public:
  // The one engine (stateless; the table is the unit's).
  static TStyleEngine& Instance();

  bool HandleMessage(nx_widgets::TWinControl* AControl, TMessage& AMessage,
                     const nx_widgets::TStyleHookWndMethod& ADefWndProc) override;
  void Notification(TStyleEngineNotification AOperation, void* AData) override;
  // Releases the hooks of the control's windowed children, then its own; nothing for a
  // control without a hook.
  virtual void ReleaseControlHook(nx_widgets::TWinControl* AControl);
  // Releases the hooks of every control of the class (or a descendant) whose hook is of the
  // hook class (or a descendant).
  virtual void ReleaseHooksOfClass(TClass AControlClass, TClass AStyleHookClass);
  static void ReleaseAllControlHooks();

  // The hook of a control; nil if none. The number of hooks.
  static TStyleHook* HookOf(const nx_widgets::TWinControl* AControl);
  static int HookCount();
};

// The engine unit's start and stop, counted: the first start makes the hook table and
// connects the window layer's style handler; the last stop frees every hook and the table,
// after which notifications are ignored.
void StyleEngineUnitStart();
void StyleEngineUnitStop();

}  // namespace nx_styles
