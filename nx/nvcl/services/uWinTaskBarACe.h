// TNxWinTaskBarACe: serves INxWinTaskBarACe over the shell's task-bar list, made when the
// context first hands the extension out. Without the list (it could not be made or did not
// initialise) every call does nothing and answers False.
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/services/iWinTaskBarACe.h"
#include "platform/widgets/kernel/TaskBarList.h"

class TNxWinTaskBarACe : public TInterfaced<TNxApplicationContextExtension, INxWinTaskBarACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  bool SetProgressState(NativeUInt AHandle, TNxTaskBarProgressState AValue) override;
  void SetProgressStateAll(TNxTaskBarProgressState AValue) override;
  bool SetProgressValue(NativeUInt AHandle, UInt64 ACurrent, UInt64 AMax) override;
  void SetProgressValueAll(UInt64 ACurrent, UInt64 AMax) override;
  bool AddTab(NativeUInt AHandle) override;
  bool DeleteTab(NativeUInt AHandle) override;
  bool RegisterTab(NativeUInt ATab, NativeUInt AHandle) override;
  bool UnregisterTab(NativeUInt ATab) override;

  // The flag a progress state is sent as.
  static int ProgressFlag(TNxTaskBarProgressState AValue);
  // The main window: the application's main form's window; 0 while it names none.
  static NativeUInt MainWindowHandle();

 protected:
  void DoInit() override;
  void DoFinalize() override;
  // NewTaskBarList, initialised; nil when it could not be made or initialised.
  virtual TIntfPtr<nx_widgets::ITaskbarList3> CreateTaskBarList();
  // The shell's task-bar list (raises where there is none).
  virtual TIntfPtr<nx_widgets::ITaskbarList3> NewTaskBarList();

 private:
  // The windows of SetProgressStateAll and SetProgressValueAll, in order.
  static std::vector<NativeUInt> AllWindows();
  TIntfPtr<nx_widgets::ITaskbarList3> fTaskBarList3;
};
