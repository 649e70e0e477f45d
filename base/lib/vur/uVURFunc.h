// Services shared by the driver base and the exports: the before-import and
// after-export commands.
#pragma once

#include "platform/runtime/Types.h"

class TNxParameters;

// Sets the string parameter AName to its old text, CR LF (unless the old text is blank)
// and AText; the parameter is created when missing. Nothing happens without parameters.
void AppendParamText(TNxParameters* AParams, const String& AText, const String& AName);
// AppendParamText for "ErrorMessage_NV", the messages of a non-visual run.
void AddErrorMessageNV(TNxParameters* AParams, const String& AText);

// What became of a command run for the driver.
struct TNxCommandResult {
  bool Run = false;       // a command was given (the template was not blank)
  bool Started = false;   // its program could be started
  bool TimedOut = false;  // never set without a time-out; kept for callers that log it
  int32_t ExitCode = -1;  // the program's exit status once it ended
  String Program;         // the program as started (first argument)
  String NotStarted;      // why a given command was not started (empty when it was)
};

// Runs the command of the template and waits for its end. The template is split into
// arguments with shell-like quoting first; the placeholders %1-%5 are then filled in
// each argument (so a folder with blanks stays one argument); the program is started
// directly, never through a shell. A blank template runs nothing. A template that cannot
// be split (a quote not closed) is a command that could not be started: nothing runs and
// NotStarted tells why; the call itself never fails for it.
TNxCommandResult RunCommand(const String& ACommandTemplate, const String& AFolder, const String& AFileName);

// RunCommand for the driver's commands (AWhat names which, for the log): a command that
// was given but not started is written to the system log with the reason; the driver's
// operation goes on as if the command had run.
TNxCommandResult RunDriverCommand(const String& AWhat, const String& ACommandTemplate, const String& AFolder,
                                  const String& AFileName);
