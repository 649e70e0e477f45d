// The rule by which the object datasets switch their bound controls to read-only: a page
// control is walked through its pages, any other windowed control through its child
// controls, and a control is switched by CFxCtrls::SetReadOnly. InstallDataSetReadOnlyControls
// gives the datasets this rule (the GUI extensions do it when the run is prepared).
#pragma once

namespace nx_nvcl {

// Makes the controls' rule the datasets' one; UninstallDataSetReadOnlyControls puts back
// the rule that was there before.
void InstallDataSetReadOnlyControls();
void UninstallDataSetReadOnlyControls();

}  // namespace nx_nvcl
