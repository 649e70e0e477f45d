// TNxUlvexBIACE: serves INxUlvexBIACe from section [WexoBI] of "ULVEX.CFG". The
// protocol and the path are normalised when read.
#pragma once

#include "base/lib/Core/frame/settings/iUlvexBIACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

// Turns one settings section into typed getters. DoFillConfigSections names the section,
// DoSetDefaults and DoReadSection are the hooks that fill the private fields, and the getters hand
// the fields out through the inherited Get. Lock and Unlock pass straight on to the section base,
// so the interface and the base share one lock.
class TNxUlvexBIACE : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexBIACe> {
 public:
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  String GetJREPath() override { return Get(fJREPath); }
  bool GetEnabled() override { return Get(fEnabled); }
  Integer GetPort() override { return Get(fPort); }
  String GetServerName() override;
  String GetProtocol() override { return Get(fProtocol); }
  String GetServerPath() override { return Get(fServerPath); }
  // No field of this class holds a server value, so the result is put together at the call.
  String GetServer() override;
  String GetAdditionalJavaParam() override { return Get(fAdditionJavaParam); }
  bool GetAutoStart() override { return Get(fAutoStart); }
  bool GetAutoClean() override { return Get(fAutoClean); }

  // Static, so it can be used on a text without a settings object.
  static String NormalizeProtocol(const String& AValue);
  static String NormalizePath(const String& AValue);

 protected:
  void DoFillConfigSections(TStrings* ASections) override { ASections->Add(u"WexoBI"); }
  void DoSetDefaults() override;
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  String fJREPath;
  bool fEnabled = true;
  Integer fPort = 0;
  String fServerName;
  String fProtocol;
  String fServerPath;
  String fAdditionJavaParam;
  bool fAutoStart = true;
  bool fAutoClean = true;
};
