// The framework's file dialogs: the folder dialog with the parent form dimmed, and the save
// dialog that runs on the main thread whatever thread calls it, owned by its parent form,
// refused where the application context forbids windows and profiled; with class operations
// that run a whole save dialog from a filter text or a filter kind.
#pragma once

#include "nx/ncl/iNCLFileDialogs.h"
#include "nx/zud/runtime/iProfiler.h"
#include "platform/widgets/dialogs/FileDialogs.h"

namespace nx_nvcl {

using nx_widgets::TCustomForm;
using nx_widgets::TOpenOptions;

// The folder dialog with ACaption over its folder list, starting in ADirectory, over
// AParentForm (dimmed while it is open; nil: none). True with ADirectory the chosen folder;
// False leaves ADirectory.
bool SelectDirectoryDialog(const String& ACaption, String& ADirectory, TCustomForm* AParentForm);

// The options of the folder dialog: file-system folders only, the new look, an edit box,
// a typed name validated, no button for a new folder.
constexpr nx_widgets::TSelectDirExtOpts kNCLSelectDirOptions = 42;

class TNCLSaveDialog : public nx_widgets::TSaveDialog {
 public:
  using TSaveDialog::TSaveDialog;

  TCustomForm* ModalParentForm() const { return fModalParentForm; }
  void SetModalParentForm(TCustomForm* AValue) { fModalParentForm = AValue; }
  HWND ParentWnd() const { return fParentWnd; }

  // Profiled ("NCLSaveDialog", "Execute"), checked, then Execute with the parent form's window.
  bool Execute() override;
  // The interactive check on the calling thread, then the dialog on the main thread (the
  // caller waits).
  bool Execute(HWND AParentWnd) override;
  virtual bool Execute(TCustomForm* AParentForm);

  // A whole save dialog; AParentForm may be nil or a parent sentinel (no owner, nothing
  // dimmed). AFilterIndex and AFileName go in and come back chosen on True.
  static bool ExecuteDialog(const String& AFilter, const String& ADefaultExt, const String& AInitialDir,
                            const String& ATitle, TOpenOptions AOptions, int& AFilterIndex, String& AFileName,
                            TCustomForm* AParentForm);
  // ExecuteDialog with overwrite prompt, hidden read-only box and resizing.
  static bool ExecuteSimpleDialog(const String& AFilter, const String& ADefaultExt, const String& AInitialDir,
                                  const String& ATitle, int& AFilterIndex, String& AFileName,
                                  TCustomForm* AParentForm);
  static bool ExecuteSimpleDialog(TNCLFileDialogFilterKind AFilterKind, const String& AInitialDir,
                                  const String& ADefaultExt, const String& ATitle, int& AFilterIndex,
                                  String& AFileName, TCustomForm* AParentForm);
  // Starts on the first filter.
  static bool ExecuteSimpleDialog(TNCLFileDialogFilterKind AFilterKind, const String& AInitialDir,
                                  const String& ADefaultExt, const String& ATitle, String& AFileName,
                                  TCustomForm* AParentForm);

 protected:
  bool TaskModalDialog(const TDialogFunc& AFunc, nx_widgets::TOpenFileNameData& AData) override;

 private:
  TIntfPtr<INxProfiler> Profiler();
  TCustomForm* fModalParentForm = nullptr;
  HWND fParentWnd = 0;
  TIntfPtr<INxProfiler> fProfiler;
  bool fProfilerFetched = false;
};

// The options of ExecuteSimpleDialog ($80006).
constexpr TOpenOptions kNCLSimpleDialogOptions =
    nx_widgets::ofOverwritePrompt | nx_widgets::ofHideReadOnly | nx_widgets::ofEnableSizing;

}  // namespace nx_nvcl
