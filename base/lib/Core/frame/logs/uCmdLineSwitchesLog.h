// The start-up lines of the command-line unit: when the module loads, the system log
// gets the parameters the process was started with (when there are any) and the
// package folder with the current directory, at the level llSystem.
#pragma once

#include "platform/runtime/Types.h"

#include <vector>

// Writes the two lines for this process (run once by the frame's unit initialisation).
void WriteStartupLogLines();
// The same for the given parameters (1 to the count), package folder and current
// directory.
void WriteStartupLogLines(const std::vector<String>& AParameters, const String& APackagePath,
                          const String& ACurrentDir);
