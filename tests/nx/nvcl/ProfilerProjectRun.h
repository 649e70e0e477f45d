// The profiler's project of the tests of the profiler's windows, started as the module
// starts it, with the window layer's part installed.
#pragma once

#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/profilerw/uProfilerProject.h"
#include "nx/nvcl/profiler/fProfilingForm.h"
#include "nx/zud/runtime/iDisposable.h"
#include "platform/runtime/IntfCast.h"

namespace profiler_window_test {

// The profiler's project started as the module starts it, with the window layer's part
// installed (the window factory and the key hook); Stop disposes it as the module unloads.
// AConnected False starts it without the application context the module connects first.
class TProfilerProjectRun {
 public:
  explicit TProfilerProjectRun(bool AConnected = true) {
    fPrevious = SetProfilerWindowInstaller(nullptr);
    nx_nvcl::InstallProfilerWindows();
    if (AConnected) IntfCast<INxAppContext2>(fExtension)->ConnectToAppContext(Top());
    fExtension->RegisterAplicationContextExtensions(fProject.get(), Top());
    fExtension->InitializeAplicationContextExtensions(fProject.get(), Top());
  }
  ~TProfilerProjectRun() {
    Stop();
    SetProfilerWindowInstaller(fPrevious);
  }
  void Stop() {
    if (fStopped) return;
    fStopped = true;
    fContext->Dispose();
    IntfCast<INxDisposable>(fExtension)->Dispose();
  }
  // The profiling window the shortcut made; nil before.
  static nx_nvcl::TNxProfilingForm* Window() {
    for (nx_widgets::TCustomForm* form : nx_widgets::Application().Forms())
      if (auto* window = dynamic_cast<nx_nvcl::TNxProfilingForm*>(form)) return window;
    return nullptr;
  }

 private:
  class TProject : public TInterfaced<TInterfacedObject, INxProject> {
   public:
    void Log(TNxFineLogLevel, const String&) override {}
    void SetErrorExitCode() override {}
    void LogFmt(TNxFineLogLevel, const String&, TVarRecs) override {}
    String ApplicationTitle() override { return String(); }
    Integer GetExitCode() override { return 0; }
    TIntfPtr<INxApplication> GetApplication() override { return nullptr; }
  };
  TIntfPtr<INxApplicationContext> Top() const {
    return TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(fContext.get()));
  }
  TNxProfilerWindowInstaller fPrevious;
  TIntfPtr<TNxApplicationContext> fContext{NxCreate<TNxApplicationContext>()};
  TIntfPtr<INxProjectExtension> fExtension = TNxProfilerProject::New();
  TIntfPtr<TProject> fProject{NxCreate<TProject>()};
  bool fStopped = false;
};

}  // namespace profiler_window_test
