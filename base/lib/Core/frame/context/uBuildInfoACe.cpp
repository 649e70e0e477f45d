/*
 * Answers version questions from two sources: the major, minor and build numbers and the system
 * data come from other units, while the hot-fix number is read from a configuration section into
 * fVersion. The hot-fix methods fetch it through Get, and the longer version text is built on
 * them.
 */
#include "base/lib/Core/frame/context/uBuildInfoACe.h"

#include "base/lib/Core/shared/uVers.h"
#include "nx/zud/runtime/iLocalization.h"
#include "nx/zud/runtime/iWexoSystem.h"
#include "platform/files/Files.h"
#include "platform/os/Module.h"

#include <cstdlib>

String TNxBuildInfoACe::GetDefaultConfigFileName() { return NxModuleFolder() + u"ServicePack.ver"; }
void TNxBuildInfoACe::DoFillConfigSections(TStrings* ASections) { ASections->Add(u"SERVICEPACK"); }
void TNxBuildInfoACe::DoSetDefaults() {
  TNxConfigSectionACe::DoSetDefaults();
  fVersion = 0;
}
void TNxBuildInfoACe::DoReadSection(INxSectionReader* AReader) {
  TNxConfigSectionACe::DoReadSection(AReader);
  // The present value is passed as the default, so an absent entry leaves fVersion as it was.
  fVersion = AReader->ReadInteger(u"Version", fVersion);
}
void TNxBuildInfoACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxConfigSectionACe::DoLogConfiguration(ALog);
  ALog->LogValue(u"Version", GetHotfixVersion());
}

bool TNxBuildInfoACe::HasHotfix() { return Get(fVersion) != 0; }
Integer TNxBuildInfoACe::GetHotfixVersion() { return Get(fVersion); }
// The leading :: picks the global function; without it the method would call itself without end.
Integer TNxBuildInfoACe::GetMajorVersion() { return ::GetMajorVersion(); }
Integer TNxBuildInfoACe::GetMinorVersion() { return ::GetMinorVersion(); }
Integer TNxBuildInfoACe::GetBuildVersion() { return cNxBuildVersion; }
String TNxBuildInfoACe::GetNationalLocalization() { return CFxLocalization::Code(); }
Integer TNxBuildInfoACe::GetSystemID() { return ZUDWexoSystem::SystemID(); }
String TNxBuildInfoACe::GetRawSystemCode() { return ZUDWexoSystem::RawSystemCode(); }
String TNxBuildInfoACe::VersionString() { return GetVersionString(); }
String TNxBuildInfoACe::VersionStringWithHotFix() {
  if (!HasHotfix()) return VersionString();
  // With major 1, minor 2, build 3 and hot-fix 4 the text begins 1.2.3.4.
  return Format(u"%d.%d.%d.%d%s", {GetMajorVersion(), GetMinorVersion(), GetBuildVersion(), GetHotfixVersion(), String()});
}
