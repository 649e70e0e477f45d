// The process's command-line switches. A parameter is a switch when it has at least two
// characters and begins with "--", "-" or "/"; its name follows the prefix and is
// compared without case (ASCII letters only). Parameter 0, the program, is never looked
// at. Since the module runs inside its host, the command line is the host's; every call
// reads it again.
#pragma once

#include "platform/runtime/Types.h"

#include <vector>

// The parameters 1 to the parameter count of the process's command line.
std::vector<String> CmdLineParameters();

// True when some switch names exactly AName (-Name, --name, /NAME; not -Name=1).
bool HasCmdLineSwitch(const String& AName);
bool HasCmdLineSwitch(const String& AName, const std::vector<String>& AParameters);

// The value of the first switch whose name begins with AName: the rest after AName,
// with one leading ":" or "=" removed; empty when no switch matches.
String GetCmdLineSwitchValue(const String& AName);
String GetCmdLineSwitchValue(const String& AName, const std::vector<String>& AParameters);

// The parameters joined, each followed by a blank, with blanks trimmed from both ends.
String CmdLineParametersText(const std::vector<String>& AParameters);
