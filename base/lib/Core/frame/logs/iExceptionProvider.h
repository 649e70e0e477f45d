// The notifier of raised exceptions: a procedure with its object, called on the raising
// thread with the raised object (nil for objects that are not TObject), the address it
// was raised from and whether it came from the operating system.
#pragma once

#include "platform/os/ExceptionTracking.h"

using TNxExceptNotifyMethod = nx_os::TExceptNotifier;
