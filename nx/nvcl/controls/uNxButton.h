// TNxButton: the application's leaf class of the framework button, the button that forms
// place. An action assigned to it is followed through the control library's link
// (TNCLActionLink), so the hint of a TNCLAction shows its short cut; under a custom style it
// is painted by the framework button's hook, like a TNCLButton.
#pragma once

#include "nx/nvcl/controls/uNCLButton.h"

namespace nx_nvcl {

class TNxButton : public TNCLButton {
 public:
  using TNCLButton::TNCLButton;

 protected:
  std::unique_ptr<nx_widgets::TControlActionLink> CreateActionLink() override;
};

// The hook of TNxButton with the style engine (done by the unit's start; the stop
// unregisters it).
void RegisterNxButtonStyleHook();
void UnregisterNxButtonStyleHook();

}  // namespace nx_nvcl
