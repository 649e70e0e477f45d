/*
 * Runs an external command built from a template and reports its outcome as a result record, and
 * gathers message lines in a string parameter. RunDriverCommand wraps RunCommand and adds the
 * logging, while AddErrorMessageNV is AppendParamText with a fixed name.
 */
#include "base/lib/vur/uVURFunc.h"

#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Process.h"
#include "platform/runtime/SysUtils.h"

TNxCommandResult RunCommand(const String& ACommandTemplate, const String& AFolder, const String& AFileName) {
  TNxCommandResult result;
  if (Trim(ACommandTemplate).empty()) return result;
  result.Run = true;
  std::vector<String> args;
  // Only the split is guarded here; an exception from the expansion or the start below reaches the
  // caller.
  try {
    args = nx_os::SplitCommandLine(ACommandTemplate);
  } catch (const Exception& e) {
    result.NotStarted = u"the command \"" + ACommandTemplate + u"\" cannot be split into arguments: " + e.Message();
    return result;
  }
  for (String& a : args) a = ExpandFileMacros(a, AFolder, AFileName);
  // Guards args[0] below; Run stays true here, with NotStarted empty.
  if (args.empty()) return result;
  result.Program = args[0];
  nx_os::TProcessInformation info;
  result.Started = ZUDSystem::ExecFile(args, false, true, info, false);
  if (!result.Started) result.NotStarted = u"the program \"" + result.Program + u"\" could not be started";
  result.TimedOut = info.TimedOut;
  result.ExitCode = info.ExitCode;
  return result;
}

TNxCommandResult RunDriverCommand(const String& AWhat, const String& ACommandTemplate, const String& AFolder,
                                  const String& AFileName) {
  TNxCommandResult result = RunCommand(ACommandTemplate, AFolder, AFileName);
  // Tests NotStarted, not Started, because a blank template also leaves Started false and must not
  // be logged.
  if (!result.NotStarted.empty())
    ReportUnraisedFailure(AWhat + u" was not run", std::make_exception_ptr(Exception(result.NotStarted)));
  return result;
}

void AppendParamText(TNxParameters* AParams, const String& AText, const String& AName) {
  if (!AParams) return;
  String old = AParams->ParamAsString(AName, String());
  // "A" then "B" gives "A\r\nB"; a blank old text gets no line break but keeps its spaces.
  String text = Trim(old).empty() ? old + AText : old + u"\r\n" + AText;
  AParams->GetOrCreateParam(dtString, AName)->SetAsString(text);
}

void AddErrorMessageNV(TNxParameters* AParams, const String& AText) {
  AppendParamText(AParams, AText, u"ErrorMessage_NV");
}
