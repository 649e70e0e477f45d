// INxProject: what a project extension may ask of the project that runs it.
#pragma once

#include "base/lib/Core/frame/logs/iLogLevels.h"
#include "nx/zud/runtime/iZUDApplication.h"
#include "platform/runtime/SysUtils.h"

class INxProject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{02288C3A-5FC9-46B1-A877-55F4EF877981}");
  virtual void SetErrorExitCode() = 0;
  virtual void Log(TNxFineLogLevel ALevel, const String& AText) = 0;
  virtual void LogFmt(TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams) = 0;
  virtual String ApplicationTitle() = 0;
  virtual Integer GetExitCode() = 0;
  virtual TIntfPtr<INxApplication> GetApplication() = 0;
};
