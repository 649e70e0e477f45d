/*
 * Places the settings file in the package folder for the section classes derived from this base.
 */
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

#include "nx/zud/streams/iZUDFile.h"

// The name is appended without a separator, so the package path has to end with one.
String TNxUlvexConfigSectionACe::GetDefaultConfigFileName() { return ZUDUlvexEnv::ZUDPackagePath() + u"ULVEX.CFG"; }
