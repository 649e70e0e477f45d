// A monitor log for the tests that keeps the texts written to it, switched on and off by On;
// and a module log switched into the calling thread's memory ring for one test.
#pragma once

#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/frame/logs/uMonitorLog.h"

#include <vector>

namespace nvcl_test {

class TLinesLog : public TNxMonitorLog {
 public:
  std::vector<String> Lines;
  bool On = false;
  bool GetActive() override { return On; }
  void WriteEvent(TNxLogLevel, const String& AText) override { Lines.push_back(AText); }
  void WriteEventFmt(TNxLogLevel, const String& AText, TVarRecs) override { Lines.push_back(AText); }
  void WriteEventAndData(TNxLogLevel, const String& AText, const char16_t*, Integer) override { Lines.push_back(AText); }
  void WriteEventAndData(TNxLogLevel, const String& AText, const String&) override { Lines.push_back(AText); }
  void WriteEventAndDataFmt(TNxLogLevel, const String& AText, TVarRecs, const char16_t*, Integer) override {
    Lines.push_back(AText);
  }
  void WriteEventAndDataFmt(TNxLogLevel, const String& AText, TVarRecs, const String&) override { Lines.push_back(AText); }
  void WriteException(const String& AText, const TObject*, TNxLogLevel) override { Lines.push_back(AText); }
  void WriteExceptionFmt(const String& AText, TVarRecs, const TObject*, TNxLogLevel) override { Lines.push_back(AText); }
  void WriteWndMessage(const String& AText, const TNxWndMessage&, TNxLogLevel) override { Lines.push_back(AText); }
  void WriteWndMessageFmt(const String& AText, TVarRecs, const TNxWndMessage&, TNxLogLevel) override {
    Lines.push_back(AText);
  }
  void EnterSection(const String& AText, TNxLogLevel) override { Lines.push_back(AText); }
  void EnterSection(const String& AText, TVarRecs, TNxLogLevel) override { Lines.push_back(AText); }
  void LeaveSection(const String& AText, TNxLogLevel) override { Lines.push_back(AText); }
  void LeaveSection(const String& AText, TVarRecs, TNxLogLevel) override { Lines.push_back(AText); }
};

// The module log AName writes every level into the calling thread's memory ring while the
// object lives; Text() is what the ring holds.
class TModuleLogInMemory {
 public:
  explicit TModuleLogInMemory(const String& AName) : fLog(FindModuleLog(AName)) {
    MonitorList()->Remove();
    if (!fLog) return;
    fTargets = fLog->Targets();
    fLevel = fLog->RawLevel();
    fEnabled = fLog->GetEnabled();
    fLog->SetTargets(LogTargetBit(ltMemory));
    fLog->SetLevel(logDebug);
    fLog->SetEnabled(true);
  }
  ~TModuleLogInMemory() {
    if (fLog) {
      fLog->SetEnabled(fEnabled);
      fLog->SetLevel(TNxLogLevel(fLevel));
      fLog->SetTargets(fTargets);
    }
    MonitorList()->Remove();
  }
  bool Exists() const { return fLog != nullptr; }
  String Text() { return MonitorList()->Get()->Summary(); }

 private:
  TNxCustomLog* fLog;
  TNxLogTargets fTargets{};
  uint8_t fLevel = 0;
  bool fEnabled = false;
};

}  // namespace nvcl_test
