/*
 * Exposes the version header's compile-time constants through functions, so the values returned
 * are those this unit was built with.
 */
#include "base/lib/Core/shared/uVers.h"

#include "platform/runtime/SysUtils.h"

Integer GetMajorVersion() { return cNxMajorVersion; }
Integer GetMinorVersion() { return cNxMinorVersion; }
String GetVersionString() {
  return Format(u"%d.%d.%d%s", {cNxMajorVersion, cNxMinorVersion, cNxBuildVersion, String()});
}
TNxBuildKind GetBuildKind() { return bkDevelopment; }
