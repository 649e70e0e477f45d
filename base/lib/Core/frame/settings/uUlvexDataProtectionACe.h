// TNxUlvexDataProtectionACe: serves INxUlvexDataProtectionACe from section
// [DataProtection] of "ULVEX.CFG".
#pragma once

#include "base/lib/Core/frame/settings/iUlvexDataProtectionACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

// Offers the cache life span through the interface. The protected hooks name the section, set the
// default and read the file's value into the field, which the getter returns through the inherited
// Get.
class TNxUlvexDataProtectionACe : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexDataProtectionACe> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  Integer GetCacheLifeSpan() override { return Get(fCacheLifeSpan); }

 protected:
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"DataProtection"); }
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  // Zero until DoSetDefaults or DoReadSection has run; the default is then 36000.
  Integer fCacheLifeSpan = 0;
};
