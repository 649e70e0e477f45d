#include "base/lib/vur/uVURFunc.h"

#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/iZUDSystem.h"
#include "platform/os/Process.h"
#include "platform/runtime/SysUtils.h"

TNxCommandResult RunCommand(const String& ACommandTemplate, const String& AFolder, const String& AFileName) {
  TNxCommandResult result;
  if (Trim(ACommandTemplate).empty()) return result;
  result.Run = true;
  std::vector<String> args = nx_os::SplitCommandLine(ACommandTemplate);
  for (String& a : args) a = ExpandFileMacros(a, AFolder, AFileName);
  if (args.empty()) return result;
  result.Program = args[0];
  nx_os::TProcessInformation info;
  result.Started = ZUDSystem::ExecFile(args, false, true, info, false);
  result.TimedOut = info.TimedOut;
  result.ExitCode = info.ExitCode;
  return result;
}

void AppendParamText(TNxParameters* AParams, const String& AText, const String& AName) {
  if (!AParams) return;
  String old = AParams->ParamAsString(AName, String());
  String text = Trim(old).empty() ? AText : old + u"\r\n" + AText;
  AParams->GetOrCreateParam(dtString, AName)->SetAsString(text);
}

void AddErrorMessageNV(TNxParameters* AParams, const String& AText) {
  AppendParamText(AParams, AText, u"ErrorMessage_NV");
}
