// TNxWindowsProject: the project extension of the exception hook. The hook itself is
// not part of this module yet; the extension takes its place in the project's order.
#pragma once

#include "base/lib/Core/uProjectExtension.h"

class TNxWindowsProject : public TNxProjectExtension {};
