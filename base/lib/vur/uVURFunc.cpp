#include "base/lib/vur/uVURFunc.h"

#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/iZUDSystem.h"
#include "platform/Process.h"
#include "platform/SysUtils.h"

TNxCommandResult RunCommand(const String& aCommandTemplate, const String& aFolder, const String& aFileName) {
  TNxCommandResult result;
  if (Trim(aCommandTemplate).empty()) return result;
  result.Run = true;
  std::vector<String> args = nx_os::SplitCommandLine(aCommandTemplate);
  for (String& a : args) a = ExpandFileMacros(a, aFolder, aFileName);
  if (args.empty()) return result;
  result.Program = args[0];
  nx_os::TProcessInformation info;
  result.Started = ZUDSystem::ExecFile(args, false, true, info, false);
  result.TimedOut = info.TimedOut;
  result.ExitCode = info.ExitCode;
  return result;
}

void AppendParamText(TNxParameters* aParams, const String& aText, const String& aName) {
  if (!aParams) return;
  String old = aParams->ParamAsString(aName, String());
  String text = Trim(old).empty() ? aText : old + u"\r\n" + aText;
  aParams->GetOrCreateParam(dtString, aName)->SetAsString(text);
}

void AddErrorMessageNV(TNxParameters* aParams, const String& aText) {
  AppendParamText(aParams, aText, u"ErrorMessage_NV");
}
