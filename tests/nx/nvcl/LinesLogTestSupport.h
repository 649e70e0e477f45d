// A monitor log for the tests that keeps the texts written to it, switched on and off by On.
#pragma once

#include "base/lib/Core/frame/uLogs.h"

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

}  // namespace nvcl_test
