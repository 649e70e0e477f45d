// A form that redirects whoever asks for a parent form to another form.
#pragma once

#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "platform/widgets/kernel/Forms.h"

namespace nvcl_test {

class TRedirectingForm : public TNxIntfControl<nx_widgets::TForm, INxRedirectParentForm> {
 public:
  explicit TRedirectingForm(nx_widgets::TCustomForm* ATarget) : TNxIntfControl(nullptr), fTarget(ATarget) {}
  nx_widgets::TCustomForm* GetRedirectedForm(bool) override { return fTarget; }

 private:
  nx_widgets::TCustomForm* fTarget;
};

}  // namespace nvcl_test
