// TNxBuildInfoACe: serves INxBuildInfoACe; reads [SERVICEPACK] Version of
// "ServicePack.ver" in the module's own folder.
#pragma once

#include "base/lib/Core/frame/context/iBuildInfoACe.h"
#include "base/lib/Core/frame/context/uCfgReaderACe.h"

// Joins the configuration section base with the build information interface: the protected
// overrides supply the file, section, default and reading of the hot-fix number, and the public
// methods answer from it.
class TNxBuildInfoACe : public TInterfaced<TNxConfigSectionACe, INxBuildInfoACe> {
 public:
  // Locking through either base takes the same lock, that of the configuration section.
  void Lock() override { TNxConfigSectionACe::Lock(); }
  void Unlock() override { TNxConfigSectionACe::Unlock(); }
  bool HasHotfix() override;
  Integer GetHotfixVersion() override;
  Integer GetMajorVersion() override;
  Integer GetMinorVersion() override;
  Integer GetBuildVersion() override;
  String GetNationalLocalization() override;
  Integer GetSystemID() override;
  String GetRawSystemCode() override;
  String VersionString() override;
  String VersionStringWithHotFix() override;
  String BuildConfiguration() override { return u"release"; }

 protected:
  String GetDefaultConfigFileName() override;
  void DoFillConfigSections(TStrings* ASections) override;
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  // The hot-fix number; 0 means there is none, which HasHotfix relies on.
  Integer fVersion = 0;
};
