// TNxUlvexServerACe: serves INxUlvexServerACe from section [Server] of "ULVEX.CFG".
#pragma once

#include "base/lib/Core/frame/settings/iUlvexServerACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

// Offers three server texts through the interface, read from the private fields by way of the
// inherited Get. DoSetDefaults empties the fields and DoReadSection then overlays the file's
// values, so a repeated load has to run both in that order to drop old values.
class TNxUlvexServerACe : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexServerACe> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  String GetOCIDLL() override { return Get(fOCIDLL); }
  String GetFBClientDLL() override { return Get(fFBClientDLL); }
  String GetSQLNCLIGUID() override { return Get(fSQLNCLIGUID); }

 protected:
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"Server"); }
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  String fFBClientDLL;
  String fOCIDLL;
  String fSQLNCLIGUID;
};
