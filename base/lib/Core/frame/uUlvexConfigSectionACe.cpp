/*
 * Appends the file name directly to the package path, which must bring its own trailing separator.
 */
#include "base/lib/Core/frame/uUlvexConfigSectionACe.h"

#include "nx/zud/iZUDFile.h"

String TNxUlvexConfigSectionACe::GetDefaultConfigFileName() { return ZUDUlvexEnv::ZUDPackagePath() + u"ULVEX.CFG"; }
