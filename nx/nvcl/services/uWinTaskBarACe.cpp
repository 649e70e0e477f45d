/*
 * Passes task-bar progress and tab calls on to the shell's list in fTaskBarList3, which DoInit
 * creates and DoFinalize releases. Each call tests that pointer first and reports True only for
 * S_OK, so a failed creation leaves the extension usable but idle. The calls for all windows
 * repeat the single-window call over the main window and the visible forms and drop the single
 * results.
 */
#include "nx/nvcl/services/uWinTaskBarACe.h"

#include "platform/widgets/kernel/Forms.h"

using namespace nx_widgets;

int TNxWinTaskBarACe::ProgressFlag(TNxTaskBarProgressState AValue) {
  switch (AValue) {
    case tbpsIndeterminate: return TBPF_INDETERMINATE;
    case tbpsNormal: return TBPF_NORMAL;
    case tbpsError: return TBPF_ERROR;
    case tbpsPaused: return TBPF_PAUSED;
    // A state without a case of its own takes the progress display away.
    default: return TBPF_NOPROGRESS;
  }
}

void TNxWinTaskBarACe::DoInit() {
  TNxApplicationContextExtension::DoInit();
  fTaskBarList3 = CreateTaskBarList();
}

void TNxWinTaskBarACe::DoFinalize() {
  // The reverse of DoInit: the list is released while the base extension is still initialised.
  fTaskBarList3 = nullptr;
  TNxApplicationContextExtension::DoFinalize();
}

TIntfPtr<ITaskbarList3> TNxWinTaskBarACe::CreateTaskBarList() {
  try {
    TIntfPtr<ITaskbarList3> list = NewTaskBarList();
    // The shell requires HrInit to succeed before any other method of the list is used. A list
    // that fails it is released on return.
    if (!list || list->HrInit() != S_OK) return nullptr;
    return list;
  } catch (...) {
    // Whatever failed on the way, there is no list: the task bar simply shows nothing.
    return nullptr;
  }
}

TIntfPtr<ITaskbarList3> TNxWinTaskBarACe::NewTaskBarList() { return NewShellTaskbarList(); }

NativeUInt TNxWinTaskBarACe::MainWindowHandle() {
  // The application's main form where it names one; none (0) before that, whichever form
  // came first (the window layer has no application window of its own to stand in).
  TCustomForm* main = Application().MainForm();
  return main && main->HandleAllocated() ? main->Handle() : 0;
}

std::vector<NativeUInt> TNxWinTaskBarACe::AllWindows() {
  // The main window comes first, as 0 if there is none. A visible main form that is also among the
  // forms appears twice and simply gets the same call again.
  std::vector<NativeUInt> windows{MainWindowHandle()};
  for (TCustomForm* form : Application().Forms())
    if (form->HandleAllocated() && form->Visible()) windows.push_back(form->Handle());
  return windows;
}

bool TNxWinTaskBarACe::SetProgressState(NativeUInt AHandle, TNxTaskBarProgressState AValue) {
  return fTaskBarList3 && fTaskBarList3->SetProgressState(AHandle, ProgressFlag(AValue)) == S_OK;
}

void TNxWinTaskBarACe::SetProgressStateAll(TNxTaskBarProgressState AValue) {
  if (!fTaskBarList3) return;
  for (NativeUInt h : AllWindows()) SetProgressState(h, AValue);
}

bool TNxWinTaskBarACe::SetProgressValue(NativeUInt AHandle, UInt64 ACurrent, UInt64 AMax) {
  return fTaskBarList3 && fTaskBarList3->SetProgressValue(AHandle, ACurrent, AMax) == S_OK;
}

void TNxWinTaskBarACe::SetProgressValueAll(UInt64 ACurrent, UInt64 AMax) {
  if (!fTaskBarList3) return;
  for (NativeUInt h : AllWindows()) SetProgressValue(h, ACurrent, AMax);
}

bool TNxWinTaskBarACe::AddTab(NativeUInt AHandle) { return fTaskBarList3 && fTaskBarList3->AddTab(AHandle) == S_OK; }

bool TNxWinTaskBarACe::DeleteTab(NativeUInt AHandle) {
  return fTaskBarList3 && fTaskBarList3->DeleteTab(AHandle) == S_OK;
}

bool TNxWinTaskBarACe::RegisterTab(NativeUInt ATab, NativeUInt AHandle) {
  return fTaskBarList3 && fTaskBarList3->RegisterTab(ATab, AHandle) == S_OK;
}

bool TNxWinTaskBarACe::UnregisterTab(NativeUInt ATab) {
  return fTaskBarList3 && fTaskBarList3->UnregisterTab(ATab) == S_OK;
}
