// The file of a loaded module (the shared library or the program) found with dladdr.
#pragma once

#include "platform/Types.h"

// The absolute file name of the module that contains Address; empty when unknown.
String ModuleFileNameOf(const void* Address);
