// Log levels of the logging framework. The logs themselves (TNxCustomLog, CFxLog and
// the global system log) live with the logging framework.
#pragma once

#include <cstdint>

enum TNxLogLevel : uint8_t {
  logSystem = 0,
  logCritical = 1,
  logError = 2,
  logWarning = 3,
  logNotice = 4,
  logInfo = 5,
  logDebug = 6
};

enum TNxFineLogLevel : uint8_t {
  llSystem = 0,
  llCritical = 1,
  llException = 2,
  llWarning = 3,
  llEnter = 4,
  llLeave = 5,
  llSeriousText = 6,
  llText = 7,
  llDebug = 8
};

class TNxCustomLog;
