/*
 * Collects what is known about the process at start and hands it to the system log through
 * CFxLog::LogFmt. The version without arguments gathers the values and passes them to the one with
 * arguments, which does nothing while there is no system log.
 */
#include "base/lib/Core/frame/logs/uCmdLineSwitchesLog.h"

#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/zud/streams/iZUDFile.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/system/uCmdLineSwitches.h"

void WriteStartupLogLines() {
  WriteStartupLogLines(CmdLineParameters(), ZUDUlvexEnv::ZUDPackagePath(), ZUDSystem::GetCurrentDir());
}

void WriteStartupLogLines(const std::vector<String>& AParameters, const String& APackagePath,
                          const String& ACurrentDir) {
  TNxCustomLog* log = SysLog();
  if (!log) return;
  const String parameters = CmdLineParametersText(AParameters);
  // The parameters line is left out when there are none; the folder line is written either way.
  if (!parameters.empty())
    CFxLog::LogFmt(log, llSystem, u"Aplikácia bola spustená z príkazového riadka s týmito parametrami: %s",
                   {parameters});
  const String lineBreak(u"\r\n", 2);
  CFxLog::LogFmt(log, llSystem, u"%sZUDPackagePath: %sCurrent directory: %s",
                 {lineBreak, APackagePath + lineBreak, ACurrentDir + lineBreak});
}
