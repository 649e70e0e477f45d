// TNxMessageBoxWhenErrorProject: shows errors reported to the project in a message box.
// The DLL project reports none; the message box itself comes with the dialogs.
#pragma once

#include "base/lib/Core/uProjectExtension.h"

class TNxMessageBoxWhenErrorProject : public TNxProjectExtension {};
