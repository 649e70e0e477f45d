// TNxACeWithLogSupport: a service with a log. GetLog returns the shared log
// "AppContextExtension" (made with the unit, reading its configuration).
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/logs/uLogs.h"

class TNxACeWithLogSupport : public TNxApplicationContextExtension {
 public:
  virtual TNxCustomLog* GetLog();
  void Log(TNxFineLogLevel ALevel, const String& AText);
  void LogFmt(TNxFineLogLevel ALevel, const String& AFormat, TVarRecs AArgs);
};

// The shared log; nil outside the unit's lifetime.
TNxCustomLog* AppContextExtensionLog();
void AppContextExtUnitInitialization();
void AppContextExtUnitFinalization();
