// TNxUlvexScriptDebuggerACe: serves INxUlvexScriptDebuggerACe from section
// [ScriptDebugger] of "ULVEX.CFG".
#pragma once

#include "base/lib/Core/frame/settings/iUlvexScriptDebuggerACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

// Offers the script debugger's address, port and enabled flag through the interface. DoSetDefaults
// has to fill the fields before DoReadSection, which keeps the present value where a key is
// missing; the getters then return them through the inherited Get.
class TNxUlvexScriptDebuggerACe : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexScriptDebuggerACe> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  String GetIP() override { return Get(fIP); }
  Integer GetPort() override { return Get(fPort); }
  bool GetEnabled() override { return Get(fEnabled); }

 protected:
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"ScriptDebugger"); }
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  String fIP;
  // Zero until the hooks run; DoSetDefaults makes it 8438.
  Integer fPort = 0;
  bool fEnabled = true;
};
