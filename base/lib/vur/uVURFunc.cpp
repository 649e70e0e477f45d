#include "base/lib/vur/uVURFunc.h"

#include "base/lib/Core/uMixFunc.h"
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
