// INxBuildInfoACe: the version and build of the framework and the hot-fix number of
// "ServicePack.ver" beside the module.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

class INxBuildInfoACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{82417FCA-43C4-41CC-A420-EE87E59B3648}");
  virtual bool HasHotfix() = 0;
  virtual Integer GetHotfixVersion() = 0;
  virtual Integer GetMajorVersion() = 0;
  virtual Integer GetMinorVersion() = 0;
  virtual Integer GetBuildVersion() = 0;
  virtual String GetNationalLocalization() = 0;
  virtual Integer GetSystemID() = 0;
  virtual String GetRawSystemCode() = 0;
  virtual String VersionString() = 0;
  virtual String VersionStringWithHotFix() = 0;
  virtual String BuildConfiguration() = 0;
};
