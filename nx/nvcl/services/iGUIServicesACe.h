// The GUI services extension: holds the dialog services, which hand out parent-form
// objects (an INxParentForm shows a dialog modally over its form), and tells whether
// controls need widening for the user-interface language.
//
// The dialog services of this unit live in the namespace nx_nvcl: the module's message-box
// and file-dialog services (platform/os/DialogServices.h) already carry the global name
// INxDialogServices.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

class INxParentForm : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D6E19C0C-AD85-42A6-9AE5-5661742D403B}");
  // Shows ADialog modally over the parent form; answers its modal result.
  virtual int ShowModalOnMe(nx_widgets::TCustomForm* ADialog) = 0;
  virtual nx_widgets::TCustomForm* GetParentForm() = 0;
};

class INxDialogServices : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{88EFF80D-25D2-4DEF-9095-94832ACBA94E}");
  // A new parent-form object over AParentForm (nil allowed), each call a new one.
  virtual TIntfPtr<INxParentForm> NewParentForm(nx_widgets::TCustomForm* AParentForm) = 0;
};

}  // namespace nx_nvcl

class INxGUIServicesACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{929948D2-6BE0-48D2-B301-73F5E53B06DE}");
  virtual TIntfPtr<nx_nvcl::INxDialogServices> GetDialogServices() = 0;
  virtual void SetDialogServices(const TIntfPtr<nx_nvcl::INxDialogServices>& AValue) = 0;
  // True when the user-interface language's texts run longer than the design ("en", "de").
  virtual bool AdjustControlsNeeded() = 0;
};
