// A recorded profile for the tests of the profiler's windows: the profiler of the fixture
// with the 28 areas registered, and a recording on two threads of business-object saves
// with script calls inside, a persist action with parameters and an application-server
// load of the class kProfilerClass, TCP messages of 3, 24 and 25 bytes, a backend command,
// and a class name with a double quote. The descriptors of kProfilerClass: SQL persistence
// "ORDERS" with object action 3 "Reload".
#pragma once

#include "base/lib/profilerw/uProfilerAreas.h"
#include "nx/nvcl/profiler/fProfilingHandlerFrame.h"
#include "nx/profilere/uProfilerMethods.h"
#include "nx/profilere/uProfilerOutput.h"
#include "tests/nx/nvcl/ProfilerProjectRun.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/profilere/ProfilerTestSupport.h"

#include <functional>
#include <thread>

namespace profiler_window_test {

inline const String kProfilerClass = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // a packed class id

class TProfilerWindowDescriptors : public TNxProfilerDescriptorSource {
 public:
  TIntfPtr<INxApplicationContext> Context;
  std::unique_ptr<TNxPersistSQLClassDescriptor, void (*)(TObject*)> OpenPersistSQL(const String& APackedId) override {
    std::unique_ptr<TNxPersistSQLClassDescriptor, void (*)(TObject*)> d(nullptr, &TObject::Free);
    if (APackedId != kProfilerClass) return d;
    d.reset(NxCreate<TNxPersistSQLClassDescriptor>(Context));
    d->Name = u"ORDERS";
    d->CmdSelect = u"SELECT ID, NAME FROM ORDERS WHERE ID = :ID";
    d->SetCmdObjectAction(3, u"SELECT * FROM ORDERS WHERE ID = :ID");
    d->SetCmdObjectActionName(3, u"Reload");
    return d;
  }
  std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)> OpenClass(const String&) override {
    return std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)>(nullptr, &TObject::Free);
  }
};

inline String ProfilerHexBytes(int ACount) {
  String hex;
  for (int i = 0; i < ACount; ++i) hex += IntToHex(0x41 + i % 26, 2);
  return hex;
}

// One thread's share of the recording.
inline void RecordProfilerWork(const TIntfPtr<INxProfilerACe>& AProfiler, int ARepeat) {
  TIntfPtr<INxProfiler> bo = AProfiler->GetBOProfiler(), scr = AProfiler->GetSCRProfiler();
  for (int i = 0; i < ARepeat; ++i) {
    bo->EnterProc(u"Order", u"Save", nullptr);
    scr->EnterProc(u"unit", u"unit?proc?-1", nullptr);
    scr->ExitProc(u"unit", u"unit?proc?-1", nullptr);
    bo->ExitProc(u"Order", u"Save", nullptr);
  }
  bo->EnterProc(u"Order", u"Load", nullptr);
  bo->ExitProc(u"Order", u"Load", nullptr);
}

inline void RecordProfilerFixture(const TIntfPtr<INxProfilerACe>& AProfiler) {
  std::thread other([&] { RecordProfilerWork(AProfiler, 2); });
  other.join();
  RecordProfilerWork(AProfiler, 3);
  TIntfPtr<INxProfiler> pa = AProfiler->GetPSAProfiler(), tcp = AProfiler->GetTCPProfiler(),
                        bnd = AProfiler->GetBackendProfiler(), bo = AProfiler->GetBOProfiler(),
                        srv = AProfiler->GetSRVProfiler();
  const String params = String(u"Load?O3a=1") + char16_t(30) + u"b=2";
  pa->EnterProc(kProfilerClass, params, nullptr);
  pa->ExitProc(kProfilerClass, params, nullptr);
  srv->EnterProc(kProfilerClass, u"Load", nullptr);
  srv->ExitProc(kProfilerClass, u"Load", nullptr);
  for (int bytes : {3, 24, 25}) {
    const String method = u"Cls?Meth" + IntToStr(bytes) + u"?3?" + ProfilerHexBytes(bytes);
    tcp->EnterProc(u"Cls", method, nullptr);
    tcp->ExitProc(u"Cls", method, nullptr);
  }
  bnd->EnterProc(u"Cmd", u"Run", nullptr);
  bnd->ExitProc(u"Cmd", u"Run", nullptr);
  bo->EnterProc(u"Quote\"d", u"Save", nullptr);
  bo->ExitProc(u"Quote\"d", u"Save", nullptr);
}

// The fixture's calls replayed into a statistics output with fixed counters, on the threads
// 101 and 202 (what the pictures show stays the same from run to run).
inline void ReplayProfilerFixture(const TIntfPtr<INxProfilerOutput>& AOutput) {
  TIntfPtr<INxProfilerOutputExport> out = IntfCast<INxProfilerOutputExport>(AOutput);
  Int64 counter = 1000;
  std::function<void(Cardinal, const String&, const String&, const String&, Int64, std::function<void()>)> call =
      [&](Cardinal AThread, const String& AArea, const String& AClass, const String& AMethod, Int64 ATicks,
          std::function<void()> AInner) {
        TIntfPtr<INxProfilerMathodCallData> data = TNxProfilerMathodCallData::New(AArea, AClass, AMethod, AThread);
        out->ProcessEnterProc(data, counter, nullptr);
        counter += 7;
        if (AInner) AInner();
        counter += ATicks;
        out->ProcessExitProc(data, counter, nullptr, 0);
      };
  for (Cardinal thread : {101u, 202u}) {
    const int repeat = thread == 101 ? 3 : 2;
    for (int i = 0; i < repeat; ++i)
      call(thread, u"BO", u"Order", u"Save", 400 + 50 * i,
           [&] { call(thread, u"SCR", u"unit", u"unit?proc?-1", 120 + 10 * i, nullptr); });
    call(thread, u"BO", u"Order", u"Load", 90, nullptr);
  }
  call(101, u"PA", kProfilerClass, String(u"Load?O3a=1") + char16_t(30) + u"b=2", 210, nullptr);
  call(101, u"SRV", kProfilerClass, u"Load", 180, nullptr);
  Int64 ticks = 150;
  for (int bytes : {3, 24, 25})
    call(101, u"TCP", u"Cls", u"Cls?Meth" + IntToStr(bytes) + u"?3?" + ProfilerHexBytes(bytes), ticks -= 10, nullptr);
  call(101, u"BND", u"Cmd", u"Run", 60, nullptr);
  call(101, u"BO", u"Quote\"d", u"Save", 75, nullptr);
  out->ProcessEnd();
}

// The replayed fixture as a profile file of the three groupings.
inline void WriteProfilerFixtureFile(const TIntfPtr<INxProfilingHandler>& AHandler, const String& AFileName) {
  TNxProfileOutputs outputs;
  outputs[0] = CFxProfilerOutputStatistic::New(AHandler);
  ReplayProfilerFixture(outputs[0]);
  const TNxOutputGroupBy groupings[] = {ogbAreaMethod, ogbArea};
  for (size_t i = 1; i < outputs.size(); ++i) {
    outputs[i] = CFxProfilerOutputStatistic::New(AHandler);
    IntfCast<INxExportStatistics>(outputs[0])
        ->ExportStatistics(TIntfPtr<IInterface>(static_cast<INxProfilerOutput*>(outputs[i].get())), groupings[i - 1]);
  }
  TMemoryStream stream;
  CFxProfilerOutputStatistic::WriteProfile(&stream, outputs);
  CFxProfilerOutputStatistic::DisposeOutputs(outputs);
  stream.SaveToFile(AFileName);
}

// The profiler with its areas, for a test of the window layer.
class ProfilerWindowTest : public nvcl_test::NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fDescriptors.Context = Context();
    TNxProfilerDescriptorSource::SetCurrent(&fDescriptors);
    RegisterProfilerAreas(fProfiler.ACe);
    fProfiler.Controller()->SetFrequency(1000000);
  }
  void TearDown() override {
    TNxProfilerDescriptorSource::SetCurrent(nullptr);
    fDescriptors.Context = nullptr;
    NCLControlsTest::TearDown();
  }
  // A click on a list's column header, as the user's: the pointer comes over it first.
  void ClickHeader(nx_nvcl::TNxProfilerListView& AList, int ACol) {
    AList.ScrollCellIntoView(nx_nvcl::TGridCoord{ACol, AList.TopRow()});
    const nx_graphics::TRect r = AList.CellRect(ACol, 0);
    nx_widgets::TUserInput::MouseMove(AList, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    nx_widgets::TUserInput::Click(AList, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    fApp.ProcessMessages();
  }
  TIntfPtr<INxApplicationContext> Context() const {
    return TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(fProfiler.Context.get()));
  }

  nx_profiler_test::TProfilerFixture fProfiler;
  TProfilerWindowDescriptors fDescriptors;
};

}  // namespace profiler_window_test
