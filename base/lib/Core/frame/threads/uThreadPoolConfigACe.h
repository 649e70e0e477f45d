// TNxThreadPoolConfigACe: serves INxThreadPoolConfigACe from section
// [AsynchronousTaskProcessing] of "ULVEX.CFG".
#pragma once

#include "base/lib/Core/frame/threads/iThreadPoolConfigACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

// Holds the three settings and serves them through the base's Get. The base drives the protected
// methods, which name the section, set the defaults, read and log.
class TNxThreadPoolConfigACe : public TInterfaced<TNxUlvexConfigSectionACe, INxThreadPoolConfigACe> {
 public:
  // Forwards to the section base, so locking through the interface and through the base ends in
  // the same lock.
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  Cardinal GetThreadMaxAge() override { return Get(fThreadMaxAge); }
  Integer GetThreadExecutingCount() override { return Get(fThreadExecutingCount); }
  Integer GetThreadMainCount() override { return Get(fThreadMainCount); }

 protected:
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"AsynchronousTaskProcessing"); }
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  // The zeros are only placeholders until DoSetDefaults has run.
  Cardinal fThreadMaxAge = 0;
  Integer fThreadMainCount = 0;
  Integer fThreadExecutingCount = 0;
};
