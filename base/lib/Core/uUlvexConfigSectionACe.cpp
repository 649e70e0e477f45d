/*
 * Forms the default configuration file name by appending ULVEX.CFG directly to the package path,
 * adding no separator.
 */
#include "base/lib/Core/uUlvexConfigSectionACe.h"

#include "nx/zud/iZUDFile.h"

String TNxUlvexConfigSectionACe::GetDefaultConfigFileName() { return ZUDUlvexEnv::ZUDPackagePath() + u"ULVEX.CFG"; }
