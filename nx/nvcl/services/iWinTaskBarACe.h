// The task-bar extension: the progress display and the tab thumbnails of the application's
// task-bar button, through the shell's task-bar list. The wait windows show their progress
// there.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

enum TNxTaskBarProgressState { tbpsNone, tbpsIndeterminate, tbpsNormal, tbpsError, tbpsPaused };

class INxWinTaskBarACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{DD1DA14A-2BBC-4FCD-AAEA-73530431AD23}");
  // Each Boolean call answers whether the shell took it; without a task-bar list every
  // call answers False.
  virtual bool SetProgressState(NativeUInt AHandle, TNxTaskBarProgressState AValue) = 0;
  // On the main window, then on every visible form with a window, in the order of forms.
  virtual void SetProgressStateAll(TNxTaskBarProgressState AValue) = 0;
  virtual bool SetProgressValue(NativeUInt AHandle, UInt64 ACurrent, UInt64 AMax) = 0;
  virtual void SetProgressValueAll(UInt64 ACurrent, UInt64 AMax) = 0;
  virtual bool AddTab(NativeUInt AHandle) = 0;
  virtual bool DeleteTab(NativeUInt AHandle) = 0;
  virtual bool RegisterTab(NativeUInt ATab, NativeUInt AHandle) = 0;
  virtual bool UnregisterTab(NativeUInt ATab) = 0;
};
