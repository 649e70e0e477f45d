// INxUlvexBIACe: section [WexoBI] of "ULVEX.CFG" (the BI server and its Java runtime).
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

class INxUlvexBIACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{26C35C31-06E4-4596-B202-358B237EB3D6}");
  virtual String GetJREPath() = 0;
  virtual bool GetEnabled() = 0;
  virtual Integer GetPort() = 0;
  // The file's server name; when it is empty, the client settings' server name.
  virtual String GetServerName() = 0;
  // "http" or "https".
  virtual String GetProtocol() = 0;
  // Empty, or a path without a leading and with a trailing "/".
  virtual String GetServerPath() = 0;
  // protocol://server:port/path
  virtual String GetServer() = 0;
  virtual String GetAdditionalJavaParam() = 0;
  virtual bool GetAutoStart() = 0;
  virtual bool GetAutoClean() = 0;
};
