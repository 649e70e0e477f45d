// CFxExceptionProvider: switches the tracking of raised exceptions on and off
// (platform/os/ExceptionTracking), makes the stack recorded for the calling thread's last
// exception the text of Exception::StackTrace, and registers exception notifiers.
#pragma once

#include "base/lib/Core/frame/logs/iExceptionProvider.h"
#include "platform/runtime/SysUtils.h"

class CFxExceptionProvider {
 public:
  CFxExceptionProvider() = delete;
  // Starts the tracking; True (and the stack text installed) only when this start
  // switched it on; a nested start only counts up.
  static bool Hook();
  static bool IsHooked();
  // False when the tracking is not active; otherwise removes the stack text, counts
  // the tracking down (it stops at the last start) and answers True.
  static bool Unhook();
  static bool AddNotifier(const TNxExceptNotifyMethod& ANotifyMethod);
  static bool RemoveNotifier(const TNxExceptNotifyMethod& ANotifyMethod);
  // The stack text: one line per frame of the calling thread's last exception, each
  // followed by CR LF; empty when none was recorded.
  static String StackText();
};
