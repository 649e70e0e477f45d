// TNxUlvexUnusedNumbersACe: serves INxUlvexUnusedNumbersACe from section
// [UnusedNumbers] of "ULVEX.CFG". The integers have lower bounds; a value below one is
// raised to it with a warning in the log.
#pragma once

#include "base/lib/Core/frame/settings/iUlvexUnusedNumbersACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

class TNxUlvexUnusedNumbersACe : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexUnusedNumbersACe> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  Integer CleanInterval() override { return Get(fCleanInterval); }
  Integer CleanCorrectedTimeDelta() override { return Get(fCleanCorrectedTimeDelta); }
  Integer NewOrdNumberTryInterval() override { return Get(fNewOrdNumberTryInterval); }
  Integer MaxProcessed() override { return Get(fMaxProcessed); }
  bool CleanerDeactivate() override { return Get(fCleanerDeactivate); }

 protected:
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"UnusedNumbers"); }
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  Integer fCleanInterval = 0;
  Integer fCleanCorrectedTimeDelta = 0;
  Integer fNewOrdNumberTryInterval = 0;
  Integer fMaxProcessed = 0;
  bool fCleanerDeactivate = false;
};
