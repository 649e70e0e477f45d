// The profiler's shortcut on a real X server: Ctrl+Shift+Alt+F12 sent by xdotool to a form
// of the application reaches the profiler's project through the window layer's keys and
// opens the profiling window; Ctrl+Alt+F12 does not.
#include "tests/nx/nvcl/ProfilerProjectRun.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

namespace screen_test {
namespace {

using ScreenProfilerShortCutTest = ScreenTest;
using profiler_window_test::TProfilerProjectRun;

TEST_F(ScreenProfilerShortCutTest, CtrlShiftAltF12OpensTheProfilingWindow) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  nx_test::TTempFolder temp("screen_profiler");
  nx_test::TEnvGuard env("TMPDIR", temp.Root().string());
  TProfilerProjectRun run;

  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 160);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)) && fX->InputFocus() == XWindow(form); }))
      << "the form did not get the keyboard focus";
  XDoTool({"key", "--clearmodifiers", "ctrl+alt+F12"});
  Settle();
  EXPECT_EQ(TProfilerProjectRun::Window(), nullptr);
  XDoTool({"key", "--clearmodifiers", "ctrl+shift+alt+F12"});
  ASSERT_TRUE(PumpUntil([&] {
    nx_nvcl::TNxProfilingForm* window = TProfilerProjectRun::Window();
    return window && window->HandleAllocated() && fX->Viewable(XWindow(*window));
  })) << "the profiling window did not open";
  run.Stop();
}

}  // namespace
}  // namespace screen_test
