/*
 * Fills the thread-pool settings in two steps and logs them. DoSetDefaults supplies values that
 * DoReadSection then uses as fallbacks for the counts, so it has to run first.
 */
#include "base/lib/Core/frame/threads/uThreadPoolConfigACe.h"

namespace {
constexpr Integer kThreadMaxAge = 300;
}

void TNxThreadPoolConfigACe::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  fThreadMaxAge = kThreadMaxAge;
  fThreadMainCount = cNxDefaultThreadMainCount;
  fThreadExecutingCount = cNxDefaultThreadExecutingCount;
}

// The age is read as an integer and kept as the unsigned value of its bits.
void TNxThreadPoolConfigACe::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  // A value of -1 in the file is kept as 4294967295, which makes the age practically unlimited.
  fThreadMaxAge = static_cast<Cardinal>(AReader->ReadInteger(u"ThreadMaxAge", kThreadMaxAge));
  fThreadMainCount = AReader->ReadInteger(u"ThreadMainCount", fThreadMainCount);
  fThreadExecutingCount = AReader->ReadInteger(u"ThreadExecutingCount", fThreadExecutingCount);
}

void TNxThreadPoolConfigACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  // The cast back to Integer logs the number as the file gave it, so -1 appears as -1.
  ALog->LogValue(u"ThreadMaxAge", static_cast<Integer>(GetThreadMaxAge()));
  ALog->LogValue(u"ThreadMainCount", GetThreadMainCount());
  ALog->LogValue(u"ThreadExecutingCount", GetThreadExecutingCount());
}
