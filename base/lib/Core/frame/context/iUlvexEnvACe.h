// INxUlvexEnvACe: where the platform lives (the module folder, the local folder of
// "LOCALDIR" and its sub-folders) and the user flags kept in the current user's
// registry key "\Software\Wexo Software\Ulvex" (two of them overridable by environment
// variables).
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

class INxUlvexEnvACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{E13ABA32-1328-4AFA-B21D-438AD054C0A5}");
  virtual String GetExePath() = 0;
  virtual String GetLocalDir() = 0;
  virtual String GetDevtoolsDir() = 0;
  virtual String GetDefsDir_Export() = 0;
  virtual String GetDefsDir_Report() = 0;
  virtual String GetDefsDir_B2BExport() = 0;
  virtual String GetDefsDir_UserForms() = 0;
  virtual String GetDatabaseDir() = 0;
  virtual bool Exists(const String& APath) = 0;
  virtual bool IsFromLocalDir(const String& APath) = 0;
  virtual bool GetIsSystemUser() = 0;
  virtual void SetIsSystemUser(bool Value) = 0;
  virtual bool GetIsDeveloper() = 0;
  virtual void SetIsDeveloper(bool Value) = 0;
  virtual bool GetIsWageDeveloper() = 0;
  virtual bool GetIsSecretOle() = 0;
  virtual void SetIsSecretOle(bool Value) = 0;
};
