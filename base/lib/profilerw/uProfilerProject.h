// TNxProfilerProject: the profiler's project extension. It registers the profiler
// extension in the top application context, registers the 28 areas, creates the data
// store and hands it over, starts profiling when the host was started with the switch
// "ProfilingAutoStart" (-, -- or / before it, any letter case), and answers the shortcut
// Ctrl+Shift+Alt+F12 that opens the profiling window. Disposing it disposes the data
// store, which deletes the event file.
#pragma once

#include "base/lib/Core/frame/projects/iProjectExtension.h"
#include "base/lib/Core/frame/projects/uProjectExtension.h"
#include "nx/profilere/iProfilerIntf.h"

#include <functional>

// A key as the widget layer delivers it, before the key message is dispatched.
struct TNxProfilerKeyEvent {
  Word Key = 0;  // virtual-key code
  bool Ctrl = false;
  bool Shift = false;
  bool Alt = false;
};

class TNxProfilerProject;

// What the window layer adds once the profiler is initialised: the profiling window's factory
// and the key hook that hands every key to ShortCut. It answers what undoes the key hook,
// which the project runs when it is disposed. Set by the window layer (nx/nvcl:
// InstallProfilerWindows); without it there is no window and no shortcut.
using TNxProfilerWindowInstaller =
    std::function<std::function<void()>(TNxProfilerProject& AProject, const TIntfPtr<INxProfilerACe>& AProfiler)>;
// Answers the installer in place before.
TNxProfilerWindowInstaller SetProfilerWindowInstaller(TNxProfilerWindowInstaller AInstaller);

class TNxProfilerProject : public TNxProjectExtension {
 public:
  static constexpr Word cShortCutKey = 0x7B;  // F12
  static constexpr const char16_t* cAutoStartSwitch = u"ProfilingAutoStart";

  static TIntfPtr<INxProjectExtension> New();

  // The shortcut test: Ctrl, F12, Shift and Alt, in this order; when all hold, the
  // profiling window is shown. The key is never marked handled (the result says only
  // whether the window was asked for). EProjectException without an application context.
  bool ShortCut(const TNxProfilerKeyEvent& AKey);

  TIntfPtr<INxProfilerDataStore> DataStore() const { return fProfilerDataStore; }

 protected:
  void DoDispose() override;
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void DoInitializeAplicationContextExtensions(INxProject* AProject,
                                               const TIntfPtr<INxApplicationContext>& ATopAppContext) override;

 private:
  TIntfPtr<INxProfilerDataStore> fProfilerDataStore;
  bool fShortCutInstalled = false;
  std::function<void()> fUninstallWindows;
};
