// NCLDialog: the one road by which every modal window of the framework is shown (message
// boxes, modal dialogs, choice, confirmation and selection dialogs, the driver's dialogs).
// Around the window layer's own modal loop it checks that the application may show windows,
// resolves the parent form (the two parent sentinels and redirecting parents included),
// turns the border style and the position into a dialog's, pauses the wait windows, veils the
// parent while the dialog is open (only when the [Client] setting "ModalDialogVeil" asks for
// it) and puts everything back afterwards.
//
// The whole road runs on the main thread: a call from another thread is handed over with
// ZUDThreadHelper::CallOnMainThread and waits for the modal result, so the form's border,
// position and the veil are never touched off the main thread.
//
// The window layer has no application window (no hidden owner of all forms, no task-bar
// button of its own): the steps that hide it from the task bar or keep its extended style
// have nothing to act on.
#pragma once

#include "nx/nvcl/base/CFxShowWindows.h"

namespace nx_nvcl {

// A dialog that loads its stored properties before it is shown.
class INxCutomModalDialog : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{F2491324-A6BC-475F-A31D-F358CC98C6B3}");
  virtual void DialogLoadProperties() = 0;
};

// Marker: a dialog that gets no veil over its parent.
class INxShowWithoutVeil : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{556B4BED-1235-4ADC-B947-B59229DA17B1}");
};

class NCLDialog {
 public:
  NCLDialog() = delete;

  // Shows AForm modally over AParentForm (nil, a form or a parent sentinel); answers the
  // modal result. In a non-interactive application raises ECannotShowWindow before anything
  // is touched.
  static int ShowModal(TCustomForm* AForm, TCustomForm* AParentForm);
  // The same over the form AParentControl lies on (pass a typed pointer: a bare nullptr
  // would name both overloads).
  static int ShowModal(TCustomForm* AForm, nx_widgets::TControl* AParentControl);
  // AControl itself when it is a form, else the first form among its parents. AControl must
  // not be nil and must lie on a form (asserted).
  static TCustomForm* GetParentForm(nx_widgets::TControl* AControl);

  // Lets go of the user-interaction profiler kept since the first show that found one (the
  // GUI extensions do it when they are disposed).
  static void ReleaseProfiler();

 private:
  static int DoShowModal(TCustomForm* AForm, TCustomForm* AParentForm);
};

}  // namespace nx_nvcl
