// Shared pieces of the control library's tests: a headless application of the test's own,
// the root context's interactive mode for the test, and the comparison of a drawing with its
// golden picture in tests/data/nvcl (rewritten when NX_UPDATE_GOLDEN is set; look at the
// picture before committing it).
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/context/uInteractiveACe.h"
#include "platform/files/Files.h"
#include "platform/runtime/IntfCast.h"
#include "platform/graphics/Png.h"
#include "platform/os/Threads.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/platform/graphics/GraphicsTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nvcl_test {

using namespace nx_widgets;

inline std::string Narrow(const String& AText) {
  std::string out;
  for (char16_t c : AText) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The screen at ADpi for the guard's scope; the resolution before comes back however the
// scope ends.
struct TDpiGuard {
  int Before = nx_graphics::ScreenPixelsPerInch();
  explicit TDpiGuard(int ADpi) { nx_graphics::SetScreenPixelsPerInch(ADpi); }
  ~TDpiGuard() { nx_graphics::SetScreenPixelsPerInch(Before); }
};

// Each test has an application of its own and an interactive root context; the test may
// turn it non-interactive.
class NvclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxInteractiveACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxInteractiveACe*>(NxCreate<TNxInteractiveACe>())));
    fInteractive = GetExtension<INxInteractiveACe>(RootAppContext());
  }
  void TearDown() override {
    fInteractive = nullptr;
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxInteractiveACe::IID, true);
  }
  THeadlessBackend& Headless() { return static_cast<THeadlessBackend&>(fApp.Backend()); }

  TApplication fApp;
  TIntfPtr<INxInteractiveACe> fInteractive;
};

// Runs AWork on a worker thread while the main thread serves the calls the worker hands it
// (for about ten seconds at the most); answers whether the work finished.
inline bool RunOnWorker(TApplication& AApp, const std::function<void()>& AWork) {
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    AWork();
    finished = true;
  });
  for (int i = 0; i < 2000 && !finished; ++i) {
    AApp.ProcessMessages();
    nx_os::CheckSynchronize(5);
  }
  worker.join();
  return finished;
}

// Two monitors side by side, the second one's work area below a bar of 30.
class TTwoMonitorsBackend : public THeadlessBackend {
 public:
  std::vector<TMonitorInfo> Monitors() override {
    return {TMonitorInfo{TRect{0, 0, 1920, 1080}, TRect{0, 0, 1920, 1040}, true},
            TMonitorInfo{TRect{1920, 0, 3200, 1024}, TRect{1920, 30, 3200, 1024}, false}};
  }
};

// The user's steps for the modal forms as they come, taken in each while it stays open (its
// modal loop asks the hook once); a form still open after the last step fails the test and
// is ended, so that none hangs. Installed as the application's modal hook while it lives.
class TModalSteps {
 public:
  using TStep = std::function<void(TCustomForm&)>;
  explicit TModalSteps(TApplication& AApp) : fApp(AApp) {
    fApp.SetModalHook([this](TCustomForm& AForm) {
      while (fNext < fSteps.size() && AForm.ModalResult() == mrNone) fSteps[fNext++](AForm);
      if (AForm.ModalResult() == mrNone) {
        ADD_FAILURE() << "a dialog is still open after the user's last step";
        AForm.SetModalResult(mrAbort);
      }
    });
  }
  ~TModalSteps() { fApp.SetModalHook(nullptr); }
  TModalSteps(const TModalSteps&) = delete;
  TModalSteps& operator=(const TModalSteps&) = delete;
  // The steps of the forms to come.
  void Set(std::vector<TStep> ASteps) {
    fSteps = std::move(ASteps);
    fNext = 0;
  }
  bool AllTaken() const { return fNext == fSteps.size(); }

 private:
  TApplication& fApp;
  std::vector<TStep> fSteps;
  size_t fNext = 0;
};

inline ::testing::AssertionResult MatchesGolden(const nx_graphics::TSurface& APicture, const std::string& AName) {
  const std::string file = std::string(NX_TEST_DATA_DIR) + "/nvcl/" + AName + ".png";
  if (std::getenv("NX_UPDATE_GOLDEN")) {
    nx_graphics::WritePngFile(Utf8ToString(file), APicture);
    return ::testing::AssertionSuccess();
  }
  if (!FileExists(Utf8ToString(file)))
    return ::testing::AssertionFailure() << file << " is missing (run with NX_UPDATE_GOLDEN=1 to make it)";
  static nx_test::TTempFolder folder("nvcl_golden");
  return graphics_test::SameImage(APicture, nx_graphics::ReadPngFile(Utf8ToString(file)), folder, AName);
}

// A user's click in the middle of AControl (a button, a radio button, a check box).
inline void ClickMiddle(TControl& AControl) { TUserInput::Click(AControl, AControl.Width() / 2, AControl.Height() / 2); }

// The user closes AForm with the window system's close button (the window layer handles the
// request before this returns).
inline void CloseByUser(TCustomForm& AForm) {
  TInputEvent e;
  e.Kind = TInputKind::ikClose;
  e.Window = AForm.Handle();
  Application().DeliverInput(e);
  Application().ProcessMessages();
}

// A shown form whose one control has the focus: the user's keys reach that control first,
// then the pop-up menus of the control and the form's main menu.
struct TFocusedForm {
  TForm Form{nullptr};
  TWinControl* Focus = nullptr;
  TFocusedForm() {
    Form.SetBounds(100, 100, 300, 200);
    Focus = new TWinControl(&Form);
    Focus->SetBounds(10, 10, 100, 24);
    Focus->SetTabStop(true);
    Focus->SetParent(&Form);
    Form.Show();
    Focus->SetFocus();
  }
};

// AKey pressed ATimes, queued as the window system gives the keys, none handled yet: quick
// presses that TUserInput (it handles the queue after each key) cannot make. The modifiers
// are held by the caller.
inline void QueueKeyPresses(TApplication& AApp, Word AKey, int ATimes) {
  for (int i = 0; i < ATimes; ++i)
    for (TInputKind kind : {TInputKind::ikKeyDown, TInputKind::ikKeyUp}) {
      TInputEvent e;
      e.Kind = kind;
      e.Key = AKey;
      AApp.DeliverInput(e);
    }
}

// A press and a release of the left button at (AX, AY) of AControl's client area, queued as
// the window system gives them, not yet handled: a second click that reaches the queue before
// the first is handled, which TUserInput (it handles the queue after each event) cannot make.
inline void QueueClick(TApplication& AApp, TControl& AControl, int AX, int AY) {
  for (TInputKind kind : {TInputKind::ikMouseDown, TInputKind::ikMouseUp}) {
    TInputEvent e;
    e.Kind = kind;
    e.Window = GetParentForm(&AControl)->Handle();
    e.Point = AControl.ClientToTop(TPoint{AX, AY});
    AApp.DeliverInput(e);
  }
}

}  // namespace nvcl_test
