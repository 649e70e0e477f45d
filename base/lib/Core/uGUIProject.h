// TNxGUIProject: the project extension of the GUI services. The services (image lists,
// task bar, dialog services, thread pool, style manager) are not part of this module
// yet; the extension takes its place in the project's order.
#pragma once

#include "base/lib/Core/uProjectExtension.h"

class TNxCustomGUIProject : public TNxProjectExtension {};
class TNxCustomGUIProjectWithStyle : public TNxCustomGUIProject {};
class TNxGUIProject : public TNxCustomGUIProjectWithStyle {};
