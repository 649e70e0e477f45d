// The shell's task-bar list (progress on a window's task-bar button, tab thumbnails). The
// window systems this layer runs on have no such object: NewTaskBarList raises, and its
// callers go on without one. Tests hand in their own list.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/os/Messages.h"

namespace nx_widgets {

// The progress flags of the task-bar list.
constexpr int TBPF_NOPROGRESS = 0;
constexpr int TBPF_INDETERMINATE = 1;
constexpr int TBPF_NORMAL = 2;
constexpr int TBPF_ERROR = 4;
constexpr int TBPF_PAUSED = 8;

class ITaskbarList3 : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{EA1AFB91-9E28-4B86-90E9-9E9F8A5EEFAF}");
  virtual HRESULT HrInit() = 0;
  virtual HRESULT SetProgressState(HWND AWindow, int AFlags) = 0;
  virtual HRESULT SetProgressValue(HWND AWindow, UInt64 ACompleted, UInt64 ATotal) = 0;
  virtual HRESULT AddTab(HWND AWindow) = 0;
  virtual HRESULT DeleteTab(HWND AWindow) = 0;
  virtual HRESULT RegisterTab(HWND ATab, HWND AWindow) = 0;
  virtual HRESULT UnregisterTab(HWND ATab) = 0;
};

// The shell's task-bar list object; raises EOSError where the window system has none.
TIntfPtr<ITaskbarList3> NewShellTaskbarList();

}  // namespace nx_widgets
