/*
 * Supplies, reads and logs the single data protection setting, the cache life span.
 */
#include "base/lib/Core/frame/settings/uUlvexDataProtectionACe.h"

namespace {
constexpr Integer kCacheLifeSpan = 36000;
}

void TNxUlvexDataProtectionACe::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  fCacheLifeSpan = kCacheLifeSpan;
}

void TNxUlvexDataProtectionACe::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  // The fallback is the constant, not the field, so a read without the key gives 36000 whatever
  // the field held before.
  fCacheLifeSpan = AReader->ReadInteger(u"CacheLifeSpan", kCacheLifeSpan);
}

void TNxUlvexDataProtectionACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  ALog->LogValue(u"CacheLifeSpan", GetCacheLifeSpan());
}
