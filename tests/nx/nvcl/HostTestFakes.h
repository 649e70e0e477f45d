// Stand-ins for the host's rolls, roll sites, roll provider and report channels: every
// operation answers nil, empty, zero or false and notes its name in Calls; a test derives
// from them and overrides what it needs. (A site stand-in needs the site container's
// interface, which the sites are handed, complete.)
#pragma once

#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <string>
#include <vector>

namespace host_fakes {

class TTestRoll : public TInterfaced<TInterfacedObject, INxRoll> {
 public:
  std::vector<std::string> Calls;
  TIntfPtr<INxSite> RollSite;  // only kept and handed back

  String GetNullID() override { return u"0000000000"; }
  bool DeprecatedValidate(TNxValidate, TNxParameters*, TNxPrefillingMethod) override {
    return Note("DeprecatedValidate"), false;
  }
  TGUID SiteClassID() override { return TGUID(); }
  bool HasSiteCaching() override { return false; }
  TIntfPtr<INxSite> GetRollSite() override { return RollSite; }
  void SetRollSite(const TIntfPtr<INxSite>& ASite) override {
    RollSite = ASite;
    Note("SetRollSite");
  }
  void EditableFields(TStrings*, TStrings*) override { Note("EditableFields"); }
  Integer GetMask() override { return 0; }
  bool LookUp(TNxParameters*) override { return Note("LookUp"), false; }
  bool FindExact(TNxParameters*) override { return Note("FindExact"), false; }
  bool FindPart(TNxParameters*) override { return Note("FindPart"), false; }
  TIntfPtr<INxWhispererItems> GetWhispererItems(const String&, bool, const TIntfPtr<INxBusinessObject>&) override {
    return Note("GetWhispererItems"), nullptr;
  }
  Integer GetWhispererMinWidth() override { return 0; }
  bool HasWhisperer() override { return false; }
  bool HasOnlyAutoCompleteDataSource() override { return false; }
  void ConfigWhisperer(const String&, TNxParameters*) override { Note("ConfigWhisperer"); }
  void InitParams(TNxParameters*) override { Note("InitParams"); }
  String GetDefaultTextKey() override { return String(); }

 protected:
  void Note(const char* AName) { Calls.push_back(AName); }
};

class TTestRollSite : public TInterfaced<TInterfacedObject, INxRollSite> {
 public:
  std::vector<std::string> Calls;

  bool GetDetailed() override { return false; }
  void SetDetailed(bool) override { Note("SetDetailed"); }
  bool GetRolled() override { return false; }
  void SetRolled(bool) override { Note("SetRolled"); }
  void StartAsyncMode() override { Note("StartAsyncMode"); }
  void DisableCommand() override { Note("DisableCommand"); }
  bool GetAsyncMode() override { return false; }
  void StopDetailed() override { Note("StopDetailed"); }
  void GetDefaultSmallSize(Integer&, Integer&) override { Note("GetDefaultSmallSize"); }
  void DetailedChanged() override { Note("DetailedChanged"); }
  TGUID RollCLSID() override { return TGUID(); }

 protected:
  void Note(const char* AName) { Calls.push_back(AName); }
};

// The roll provider of a context: the roll registered for a class id, else nil.
class TTestRollProvider : public TInterfaced<TInterfacedObject, INxRollProvider> {
 public:
  TGUID ClassID{};
  TIntfPtr<INxRoll> Roll;
  TIntfPtr<INxRoll> GetRoll(const TGUID& AClassID, Integer) override { return AClassID == ClassID ? Roll : nullptr; }
};

// The report-channel service of an application context: channels named "C1", "C2", ...
class TTestReportChannels : public TInterfaced<TNxApplicationContextExtension, INxReportChannelsACe> {
 public:
  std::vector<String> Open;
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  TIntfPtr<INxReportChannel> FindChannel(const String&) override { return nullptr; }
  String CreateChannel(const TIntfPtr<INxObjectSpace>&) override {
    Open.push_back(u"C" + IntToStr(static_cast<Integer>(++fMade)));
    return Open.back();
  }
  void DropChannel(const String& AName) override { std::erase(Open, AName); }

 private:
  int fMade = 0;
};

}  // namespace host_fakes
