// Shared pieces of the window-layer tests: each test runs on an application of its own
// (headless), and a windowed control that writes the messages and events it receives
// into a log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/widgets/kernel/Forms.h"

namespace widgets_test {

using namespace nx_widgets;

// Each test has an application of its own, freed after the test's controls.
class WidgetTest : public ::testing::Test {
 protected:
  THeadlessBackend& Headless() { return static_cast<THeadlessBackend&>(fApp.Backend()); }
  TApplication fApp;
};

inline std::string Narrow(const String& AText) { return std::string(AText.begin(), AText.end()); }

// A panel that logs "<name>:<event>" lines into a shared log.
class TLogPanel : public TWinControl {
 public:
  TLogPanel(TComponent* AOwner, TWinControl* AParent, std::vector<std::string>& ALog, const String& AName)
      : TWinControl(AOwner), fLog(ALog) {
    SetName(AName);
    if (AParent) SetParent(AParent);
    SetTabStop(true);
  }
  std::vector<std::string>& fLog;
  std::vector<Cardinal> Received;

  void WndProc(TMessage& AMessage) override {
    Received.push_back(AMessage.Msg);
    if (AMessage.Msg == WM_USER + 1) {
      fLog.push_back(Narrow(Name()) + ":user " + std::to_string(AMessage.WParam));
      AMessage.Result = 42;
      return;
    }
    if (AMessage.Msg == WM_SETFOCUS) fLog.push_back(Narrow(Name()) + ":setfocus");
    if (AMessage.Msg == WM_KILLFOCUS) fLog.push_back(Narrow(Name()) + ":killfocus");
    TWinControl::WndProc(AMessage);
  }

 protected:
  void DoEnter() override { fLog.push_back(Narrow(Name()) + ":enter"); }
  void DoExit() override { fLog.push_back(Narrow(Name()) + ":exit"); }
  void KeyPress(WideChar& AKey) override {
    // Typing goes into the window's own text, as in an edit window.
    SetText(Text() + String(1, AKey));
  }
};

}  // namespace widgets_test
