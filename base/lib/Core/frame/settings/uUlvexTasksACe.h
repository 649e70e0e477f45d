// TNxUlvexTasksACe: serves INxUlvexTasksACe from section [Tasks] of "ULVEX.CFG".
#pragma once

#include "base/lib/Core/frame/settings/iUlvexTasksACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

// Offers the tasks URL through the interface. DoSetDefaults clears the field before DoReadSection
// fills it from the file, and GetURL returns it through the inherited Get, so a caller has to
// handle an empty text.
class TNxUlvexTasksACe : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexTasksACe> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  String GetURL() override { return Get(fURL); }

 protected:
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"Tasks"); }
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  String fURL;
};
