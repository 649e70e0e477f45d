// The form a component lies on, as the datasets ask for it when they show message boxes:
// a form answers itself (or the form it redirects its dialogs to), a frame the form of its
// owner, else of its parent control; any other component none. InstallDataSetParentForm
// gives the datasets this rule (the GUI extensions do it when the run is prepared).
#pragma once

#include "platform/classes/Classes.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

nx_widgets::TCustomForm* DataSetComponentForm(TComponent* AComponent);
// Makes DataSetComponentForm the datasets' rule; UninstallDataSetParentForm puts back the
// rule that was there before.
void InstallDataSetParentForm();
void UninstallDataSetParentForm();

}  // namespace nx_nvcl
