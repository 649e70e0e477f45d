/*
 * Fills the script debugger settings with defaults, overlays them with the file's values and logs
 * the outcome through the getters. The defaults must be set first, as reading uses them as
 * fallbacks.
 */
#include "base/lib/Core/frame/settings/uUlvexScriptDebuggerACe.h"

#include "base/lib/Core/frame/settings/uUlvexClientACe.h"

void TNxUlvexScriptDebuggerACe::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  // Uses the constant defined with the client settings, so changing it there changes this default
  // too.
  fIP = kNxLoopbackHostName;
  fPort = 8438;
  fEnabled = true;
}

void TNxUlvexScriptDebuggerACe::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  fIP = AReader->ReadString(u"IP", fIP);
  fPort = AReader->ReadInteger(u"PORT", fPort);
  fEnabled = AReader->ReadBool(u"Enabled", fEnabled);
}

void TNxUlvexScriptDebuggerACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  ALog->LogValue(u"IP", GetIP());
  ALog->LogValue(u"PORT", GetPort());
  ALog->LogValue(u"Enabled", GetEnabled());
}
