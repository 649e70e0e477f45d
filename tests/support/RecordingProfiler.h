// A profiler that writes "enter <class> <method>" and "exit <class> <method>" lines for each
// section (" data" after them when method data came along), and the profiler extension of a
// context that hands it out for the areas a test chooses (the others answer nil).
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/runtime/SysUtils.h"

#include <string>
#include <vector>

namespace nx_test {

// All four EnterProc and ExitProc overloads end in Note, which appends one line to fCalls, so the
// vector keeps the order of the calls. Nothing here pairs an exit with its enter or takes a lock:
// nesting is for the test to check, and calls from several threads at once need their own
// synchronization.
class TRecordingProfiler : public TInterfaced<TInterfacedObject, INxProfiler> {
 public:
  // Grows until the test clears it; nothing in the class empties it.
  std::vector<std::string> fCalls;
  void EnterProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) override {
    Note("enter", AClass, AMethod, AMD);
  }
  // The number becomes decimal text, so entering method 7 of class A gives "enter A 7", the same
  // line a method named "7" would give.
  void EnterProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) override {
    Note("enter", AClass, Utf8ToString(std::to_string(AMethod)), AMD);
  }
  void ExitProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) override {
    Note("exit", AClass, AMethod, AMD);
  }
  void ExitProc(const String& AClass, Integer AMethod, const TIntfPtr<INxMethodData>& AMD) override {
    Note("exit", AClass, Utf8ToString(std::to_string(AMethod)), AMD);
  }
  bool GetEnabled() override { return true; }
  String GetArea() override { return u"TEST"; }
  // Nil whatever the arguments, so a line ends in " data" only when the caller passes an object it
  // got elsewhere.
  TIntfPtr<INxMethodData> NewMethodData(const std::vector<String>&, const std::vector<TNxVarRec>&) override {
    return nullptr;
  }
  TIntfPtr<INxProfilerOwner> GetOwner() override { return nullptr; }

 private:
  // AMD is only tested for nil; what it holds is not recorded. The names are turned into UTF-8, so
  // a test can compare the lines with plain string literals.
  void Note(const char* AWhat, const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) {
    fCalls.push_back(std::string(AWhat) + " " + StringToUtf8(AClass) + " " + StringToUtf8(AMethod) +
                     (AMD ? " data" : ""));
  }
};

// The profiler extension (registrable with a context): the backend, user-interaction and
// components areas answer the profilers set.
class TRecordingProfilerACe : public TInterfaced<TNxApplicationContextExtension, INxProfilerACe> {
 public:
  // One profiler may be set in several of these fields: its lines then stand in one list in call
  // order, without telling which area they came from.
  TIntfPtr<INxProfiler> fBackend;
  TIntfPtr<INxProfiler> fUserInteraction;
  TIntfPtr<INxProfiler> fComponents;
  // The call names the base class because a plain Lock() here would call this override again
  // without end; Unlock does the same.
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  TIntfPtr<INxProfiler> GetBackendProfiler() override { return fBackend; }
  TIntfPtr<INxProfiler> GetUserInteractionProfiler() override { return fUserInteraction; }
  TIntfPtr<INxProfiler> GetCPNTProfiler() override { return fComponents; }
// The override makes the compiler reject a getter that no base declares as virtual with this
// signature.
#define NX_TEST_NO_PROFILER(Getter) \
  TIntfPtr<INxProfiler> Getter() override { return nullptr; }
  NX_TEST_NO_PROFILER(GetBOProfiler)
  NX_TEST_NO_PROFILER(GetPSAProfiler)
  NX_TEST_NO_PROFILER(GetSCRProfiler)
  NX_TEST_NO_PROFILER(GetTCPProfiler)
  NX_TEST_NO_PROFILER(GetRollProfiler)
  NX_TEST_NO_PROFILER(GetPCHProfiler)
  NX_TEST_NO_PROFILER(GetSRVProfiler)
  NX_TEST_NO_PROFILER(GetALAProfiler)
  NX_TEST_NO_PROFILER(GetSITEProfiler)
  NX_TEST_NO_PROFILER(GetSGProfiler)
  NX_TEST_NO_PROFILER(GetEProfiler)
  NX_TEST_NO_PROFILER(GetUFProfiler)
  NX_TEST_NO_PROFILER(GetStoreClosingProfiler)
  NX_TEST_NO_PROFILER(GetRestoreConnectionProfiler)
  NX_TEST_NO_PROFILER(GetUpdateConnectionProfiler)
  NX_TEST_NO_PROFILER(GetFrameProfiler)
  NX_TEST_NO_PROFILER(GetShellProfiler)
  NX_TEST_NO_PROFILER(GetCRPProfiler)
  NX_TEST_NO_PROFILER(GetSCMProfiler)
  NX_TEST_NO_PROFILER(GetAutoServerTaskProfiler)
  NX_TEST_NO_PROFILER(GetServiceManagerProfiler)
  NX_TEST_NO_PROFILER(GetDataSetProfiler)
  NX_TEST_NO_PROFILER(GetDataProtectionProfiler)
  NX_TEST_NO_PROFILER(GetDynamicSQLProfiler)
  NX_TEST_NO_PROFILER(GetCacheProfiler)
  NX_TEST_NO_PROFILER(GetWebAPIProfiler)
#undef NX_TEST_NO_PROFILER
};

}  // namespace nx_test
