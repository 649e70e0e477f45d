// INxUlvexScriptingACe: the scripting settings of the application context. The script
// object asks them whether registered items marked deprecated, malfunctioning or
// experimental are hidden from scripts; where the settings are stored is the host's
// business (the extension is registered by the host).
#pragma once

#include "nx/zud/runtime/iAppContext.h"

class INxUlvexScriptingACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{1E0B6F0C-7D5A-4E44-9C53-3B9B0F7E6A21}");
  virtual bool GetHideDeprecated() = 0;
  virtual bool GetHideMalfunction() = 0;
  virtual bool GetHideExperimental() = 0;
};
