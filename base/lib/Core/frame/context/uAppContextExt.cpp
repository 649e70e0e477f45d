/*
 * Holds one shared log in an atomic pointer and lets services write to it. Unless GetLog is
 * overridden, the unit's initialisation must come before the first Log or LogFmt, as both assert
 * that there is a log.
 */
#include "base/lib/Core/frame/context/uAppContextExt.h"

#include <atomic>

namespace {
std::atomic<TNxCustomLog*> gLog{nullptr};
}

TNxCustomLog* AppContextExtensionLog() { return gLog.load(); }

void AppContextExtUnitInitialization() {
  if (!gLog.load()) gLog.store(NxCreate<TNxCustomLog>(u"AppContextExtension", true));
}

// The pointer is cleared before the log is freed, so later callers get nil.
void AppContextExtUnitFinalization() { TObject::Free(gLog.exchange(nullptr)); }

TNxCustomLog* TNxACeWithLogSupport::GetLog() { return AppContextExtensionLog(); }

void TNxACeWithLogSupport::Log(TNxFineLogLevel ALevel, const String& AText) {
  TNxCustomLog* log = GetLog();
  NX_ASSERT(log != nullptr, u"Log instance is nil (uAppContextExt)");
  CFxLog::Log(log, ALevel, AText);
}

void TNxACeWithLogSupport::LogFmt(TNxFineLogLevel ALevel, const String& AFormat, TVarRecs AArgs) {
  TNxCustomLog* log = GetLog();
  NX_ASSERT(log != nullptr, u"Log instance is nil (uAppContextExt)");
  CFxLog::LogFmt(log, ALevel, AFormat, AArgs);
}
