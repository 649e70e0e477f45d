/*
 * Runs a folder dialog and a save dialog over a parent form. The static save operations lead step
 * by step to ExecuteDialog, which builds, fills, runs and frees a dialog in one callback on the
 * main thread. The dialog's own Execute overloads go from form to window handle, with the window
 * check and the profiler calls on the way, and end in the base class. TaskModalDialog puts the
 * stored parent window into the dialog data, so that window has to be set before the base class
 * runs.
 */
#include "nx/nvcl/services/uNCLFileDialogs.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/services/iNCLSystemDialogs.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/zud/threads/iThreads.h"

#include <memory>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

// The veil over the parent form for the scope, taken off in every case.
class TNCLParentVeil {
 public:
  explicit TNCLParentVeil(TCustomForm* AParent) : fParent(AParent) {
    if (fParent) TWinControlHelper::BlurDialog(fParent, RootAppContext());
  }
  ~TNCLParentVeil() {
    if (fParent) TWinControlHelper::RemoveBlur(fParent);
  }
  // A copy would take the blur off a second time when it is destroyed.
  TNCLParentVeil(const TNCLParentVeil&) = delete;
  TNCLParentVeil& operator=(const TNCLParentVeil&) = delete;

 private:
  TCustomForm* fParent;
};

void NCLCheckCanShowWindow(const String& AWindowInfo) {
  // Without the interactive extension nothing is checked and the dialog goes ahead. Any result of
  // the check is ignored, so only an exception from it stops the dialog.
  if (auto interactive = TryGetExtension<INxInteractiveACe>(RootAppContext()))
    interactive->CheckCanShowWindow(AWindowInfo, nullptr);
}

}  // namespace

bool SelectDirectoryDialog(const String& ACaption, String& ADirectory, TCustomForm* AParentForm) {
  TNCLParentVeil veil(AParentForm);
  String folder = ADirectory;
  if (!SelectDirectory(ACaption, String(), folder, kNCLSelectDirOptions, AParentForm)) return false;
  ADirectory = folder;
  return true;
}

// ---------------------------------------------------------------------------
// TNCLSaveDialog

TIntfPtr<INxProfiler> TNCLSaveDialog::Profiler() {
  if (!fProfilerFetched) {
    // Set before the lookup, so a context without a profiler is asked only once and later calls
    // return the empty pointer.
    fProfilerFetched = true;
    if (auto ace = TryGetExtension<INxProfilerACe>(RootAppContext())) fProfiler = ace->GetUserInteractionProfiler();
  }
  return fProfiler;
}

bool TNCLSaveDialog::TaskModalDialog(const TDialogFunc& AFunc, TOpenFileNameData& AData) {
  NCLSystemDialogs::SetDialogDataParentWnd(fParentWnd, AData);
  return TSaveDialog::TaskModalDialog(AFunc, AData);
}

bool TNCLSaveDialog::Execute() {
  const TIntfPtr<INxProfiler> profiler = Profiler();
  if (profiler) profiler->EnterProc(u"NCLSaveDialog", u"Execute", nullptr);
  try {
    NCLCheckCanShowWindow(ClassName());
    const HWND parent = fModalParentForm && fModalParentForm->HandleAllocated() ? fModalParentForm->Handle() : 0;
    // Goes to the window-handle overload, which makes the window check again, so a direct call to
    // it is checked too.
    const bool result = Execute(parent);
    if (profiler) profiler->ExitProc(u"NCLSaveDialog", u"Execute", nullptr);
    return result;
  } catch (...) {
    // Keeps EnterProc and ExitProc paired when the check or the dialog throws.
    if (profiler) profiler->ExitProc(u"NCLSaveDialog", u"Execute", nullptr);
    throw;
  }
}

bool TNCLSaveDialog::Execute(HWND AParentWnd) {
  NCLCheckCanShowWindow(ClassName());
  fParentWnd = AParentWnd;
  return ZUDThreadHelper::CallOnMainThread<bool>([this, AParentWnd] { return TSaveDialog::Execute(AParentWnd); });
}

bool TNCLSaveDialog::Execute(TCustomForm* AParentForm) {
  SetModalParentForm(AParentForm);
  return Execute();
}

bool TNCLSaveDialog::ExecuteDialog(const String& AFilter, const String& ADefaultExt, const String& AInitialDir,
                                   const String& ATitle, TOpenOptions AOptions, int& AFilterIndex, String& AFileName,
                                   TCustomForm* AParentForm) {
  std::function<bool(int&, String&)> run = [&](int& AIndex, String& AName) {
    // A parent sentinel stands for "no owner": it is never used as a form.
    TCustomForm* parent = IsParentSentinel(AParentForm) ? nullptr : AParentForm;
    // Freed through TObject::Free rather than delete, on every way out of the callback, exceptions
    // included.
    std::unique_ptr<TNCLSaveDialog, void (*)(TNCLSaveDialog*)> dialog(new TNCLSaveDialog(parent),
                                                                      [](TNCLSaveDialog* D) { TObject::Free(D); });
    dialog->SetModalParentForm(parent);
    dialog->SetDefaultExt(ADefaultExt);
    dialog->SetFilter(AFilter);
    dialog->SetFilterIndex(AIndex);
    dialog->SetInitialDir(AInitialDir);
    dialog->SetTitle(ATitle);
    dialog->SetOptions(AOptions);
    dialog->SetFileName(AName);
    // Declared after the dialog, so it is destroyed first: the blur is gone before the dialog is
    // freed.
    TNCLParentVeil veil(parent);
    // The declared type of parent picks the form overload, even when the pointer is null.
    if (!dialog->Execute(parent)) return false;
    AName = dialog->FileName();
    AIndex = dialog->FilterIndex();
    return true;
  };
  return ZUDThreadHelper::CallOnMainThread<int, String, bool>(AFilterIndex, AFileName, run);
}

bool TNCLSaveDialog::ExecuteSimpleDialog(const String& AFilter, const String& ADefaultExt, const String& AInitialDir,
                                         const String& ATitle, int& AFilterIndex, String& AFileName,
                                         TCustomForm* AParentForm) {
  return ExecuteDialog(AFilter, ADefaultExt, AInitialDir, ATitle, kNCLSimpleDialogOptions, AFilterIndex, AFileName,
                       AParentForm);
}

bool TNCLSaveDialog::ExecuteSimpleDialog(TNCLFileDialogFilterKind AFilterKind, const String& AInitialDir,
                                         const String& ADefaultExt, const String& ATitle, int& AFilterIndex,
                                         String& AFileName, TCustomForm* AParentForm) {
  // The directory and the extension change places here: this overload takes AInitialDir first, the
  // one it calls takes ADefaultExt first. Both are String, so the compiler would not notice a
  // mix-up.
  return ExecuteSimpleDialog(GetFilterText(AFilterKind), ADefaultExt, AInitialDir, ATitle, AFilterIndex, AFileName,
                             AParentForm);
}

bool TNCLSaveDialog::ExecuteSimpleDialog(TNCLFileDialogFilterKind AFilterKind, const String& AInitialDir,
                                         const String& ADefaultExt, const String& ATitle, String& AFileName,
                                         TCustomForm* AParentForm) {
  // Filters count from 1; the index the user ends on is dropped with this local.
  int index = 1;
  return ExecuteSimpleDialog(AFilterKind, AInitialDir, ADefaultExt, ATitle, index, AFileName, AParentForm);
}

}  // namespace nx_nvcl
