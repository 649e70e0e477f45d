/*
 * Ties exception tracking to the life of a project: run preparation installs the hook and then the
 * log's notifier, and disposal removes them in the same order. The steps after the hook are taken
 * only when it succeeds. Progress lines go through HookedLine, which drops them when its log is
 * absent or inactive.
 */
#include "base/lib/Core/frame/projects/uWindowsProject.h"

#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/logs/uExceptionHookLog.h"
#include "base/lib/Core/frame/logs/uExceptionProvider.h"
#include "base/lib/Core/frame/logs/uLogs.h"

namespace {

// Debug lines go to the log "ExceptionHooked" when it exists and is active.
void HookedLine(const String& AText) {
  TNxCustomLog* log = FindModuleLog(u"ExceptionHooked");
  if (log && log->GetActive()) CFxLog::Log(log, llDebug, AText);
}

}  // namespace

void TNxWindowsProject::DoRunPreparation(INxProject* AProject) {
  TNxProjectExtension::DoRunPreparation(AProject);
  HookExceptions(AProject);
}

void TNxWindowsProject::DoDispose() {
  TNxProjectExtension::DoDispose();
  UnhookExceptions();
}

void TNxWindowsProject::HookExceptions(INxProject* AProject) {
  if (!CFxExceptionProvider::Hook()) {
    // Failure is reported through the project rather than HookedLine, so it does not depend on the
    // "ExceptionHooked" log.
    AProject->Log(llDebug, u"Exception system NOT hooked");
    return;
  }
  TNxExceptionHookLog* hookLog = ExceptionHookLog();
  // Without this log there is no notifier to add, but the hook itself stays installed.
  if (!hookLog) return;
  HookedLine(u"Exception system hooked");
  HookedLine(CFxExceptionProvider::AddNotifier(hookLog->GetExceptNotifier()) ? u"Exception notifier installed"
                                                                             : u"Exception notifier NOT installed");
  HookedLine(hookLog->GetActive() ? u"ExceptionHookLog activated" : u"ExceptionHookLog NOT activated");
}

void TNxWindowsProject::UnhookExceptions() {
  if (!CFxExceptionProvider::Unhook()) return;
  HookedLine(u"Exception system unhooked");
  TNxExceptionHookLog* hookLog = ExceptionHookLog();
  if (hookLog && CFxExceptionProvider::RemoveNotifier(hookLog->GetExceptNotifier()))
    HookedLine(u"Exception notifier uninstalled");
}
