// Test support for the settings services: a service registered in a context of its
// own over a sandboxed "ULVEX.CFG", and a capture of what the logs "AppContextExtension"
// and "SysLog" write on the calling thread.
#pragma once

#include "FrameTestSupport.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/context/uCfgReaderACe.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/frame/logs/uMonitorLog.h"

#include <string>

// Log lines to the calling thread's ring while it lives, with "ULVEX.CFG" holding AText
// (its sections come first, so their keys count) and the log sections; afterwards the logs are turned off again.
class TLogCapture {
 public:
  TLogCapture(const TFrameSandbox& ABox, const std::string& AText) : fBox(ABox) {
    fBox.Write("ULVEX.CFG", AText + "\n[Client]\n[Server]\n"
                                "[Log.AppContextExtension]\nEnabled=1\nLevel=6\nTarget=memory\n"
                                "CanFormatText=0\nLineFormat=%1:s\n"
                                "[Log.SysLog]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n");
    ReadLogsConfiguration(String());
    MonitorList()->Remove();
  }
  ~TLogCapture() {
    MonitorList()->Remove();
    fBox.Write("ULVEX.CFG", "[Client]\n[Server]\n");
    ReadLogsConfiguration(String());
  }
  String Text() { return MonitorList()->Get()->Summary(); }

 private:
  const TFrameSandbox& fBox;
};

// A context of its own with the service T registered under I.
template <class I, class T>
class TSettingsUnderTest {
 public:
  TSettingsUnderTest() {
    fContext = NxCreate<TNxApplicationContext>();
    Register<I, T>();
    fService = GetExtension<I>(fContext);
  }
  ~TSettingsUnderTest() { IntfCast<INxDisposable>(fContext)->Dispose(); }
  template <class J, class U>
  void Register() {
    IntfCast<INxApplicationContextInternals>(fContext)->RegisterExtension(
        J::IID, TIntfPtr<IInterface>(static_cast<J*>(NxCreate<U>())));
  }
  I* operator->() { return fService.get(); }
  I* get() { return fService.get(); }
  void Reload() { IntfCast<INxCfgSectionACe>(fService)->Reload(); }
  void LogConfiguration() { IntfCast<INxCfgSectionACe>(fService)->LogConfiguration(); }
  const TIntfPtr<INxApplicationContext>& Context() const { return fContext; }

 private:
  TIntfPtr<INxApplicationContext> fContext;
  TIntfPtr<I> fService;
};

// The text of a value as the tables of the tests write it.
inline String ValueText(bool AValue) { return AValue ? u"1" : u"0"; }
inline String ValueText(Integer AValue) { return IntToStr(AValue); }
inline String ValueText(Cardinal AValue) { return UIntToStr(AValue); }
inline String ValueText(const String& AValue) { return AValue; }
