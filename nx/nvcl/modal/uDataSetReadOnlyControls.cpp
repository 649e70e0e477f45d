/*
 * Gives the datasets a rule for reaching and switching their bound controls, and remembers the
 * rule it replaces. The rule's walk reports a control's kind and appends its direct children,
 * without descending further itself. Install and uninstall share the saved rule and a flag, so a
 * repeated call of either changes nothing.
 */
#include "nx/nvcl/modal/uDataSetReadOnlyControls.h"

#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"

namespace nx_nvcl {

namespace {
TNxReadOnlyControlsRule gDataSetReadOnlyControlsPrevious;
bool gDataSetReadOnlyControlsInstalled = false;

TNxReadOnlyControlKind DataSetReadOnlyControlsWalk(TComponent* AControl, std::vector<TComponent*>& AChildren) {
  // The page control is tested before the general windowed control, so that its pages are listed
  // through GetPage and not through Controls.
  if (auto* pages = dynamic_cast<TNxPageControl*>(AControl)) {
    for (int i = 0; i < pages->PageCount(); ++i) AChildren.push_back(pages->TNVclPageControl::GetPage(i));
    return TNxReadOnlyControlKind::rckPageControl;
  }
  if (auto* windowed = dynamic_cast<nx_widgets::TWinControl*>(AControl)) {
    for (int i = 0; i < windowed->ControlCount(); ++i) AChildren.push_back(windowed->Controls(i));
    return TNxReadOnlyControlKind::rckWindowed;
  }
  return TNxReadOnlyControlKind::rckOther;
}

void DataSetReadOnlyControlsSet(TComponent* AControl, bool AReadOnly) {
  CFxCtrls::SetReadOnly(dynamic_cast<nx_widgets::TControl*>(AControl), AReadOnly);
}
}  // namespace

void InstallDataSetReadOnlyControls() {
  // A second install would save this very rule as the previous one, and uninstalling could no
  // longer bring back the earlier rule.
  if (gDataSetReadOnlyControlsInstalled) return;
  TNxReadOnlyControlsRule rule;
  rule.Walk = &DataSetReadOnlyControlsWalk;
  rule.SetReadOnly = &DataSetReadOnlyControlsSet;
  gDataSetReadOnlyControlsPrevious = SetReadOnlyControlsRule(rule);
  gDataSetReadOnlyControlsInstalled = true;
}

void UninstallDataSetReadOnlyControls() {
  if (!gDataSetReadOnlyControlsInstalled) return;
  SetReadOnlyControlsRule(gDataSetReadOnlyControlsPrevious);
  gDataSetReadOnlyControlsPrevious = TNxReadOnlyControlsRule();
  gDataSetReadOnlyControlsInstalled = false;
}

}  // namespace nx_nvcl
