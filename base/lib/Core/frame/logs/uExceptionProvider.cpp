/*
 * Connects the exception tracking of the platform layer with Exception::StackTrace and with the
 * notifiers. Hook installs StackText as the provider once tracking has started, and Unhook takes
 * it away before counting the tracking down.
 */
#include "base/lib/Core/frame/logs/uExceptionProvider.h"

#include "nx/zud/threads/uNxStackWalk.h"

String CFxExceptionProvider::StackText() {
  // The frames belong to the calling thread, so the text has to be asked for on the thread that
  // raised.
  std::vector<void*> frames = nx_os::LastExceptionStack();
  if (frames.empty()) return String();
  return JoinStackLines(TNxJclStackInfoList(0, std::move(frames), false).Lines(false, false));
}

bool CFxExceptionProvider::Hook() {
  if (!nx_os::StartExceptionTracking()) return false;
  Exception::SetStackTraceProvider(&CFxExceptionProvider::StackText);
  return true;
}

bool CFxExceptionProvider::IsHooked() { return nx_os::ExceptionTrackingActive(); }

bool CFxExceptionProvider::Unhook() {
  if (!nx_os::ExceptionTrackingActive()) return false;
  Exception::SetStackTraceProvider(nullptr);
  nx_os::StopExceptionTracking();
  return true;
}

bool CFxExceptionProvider::AddNotifier(const TNxExceptNotifyMethod& ANotifyMethod) {
  return nx_os::AddExceptionNotifier(ANotifyMethod);
}

bool CFxExceptionProvider::RemoveNotifier(const TNxExceptNotifyMethod& ANotifyMethod) {
  return nx_os::RemoveExceptionNotifier(ANotifyMethod);
}
