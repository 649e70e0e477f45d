// The framework's progress bar: the window layer's progress bar under the framework's class
// names, 17 pixels high when made in code (a form that loads one sets its own height).
#pragma once

#include "platform/widgets/controls/ExtControls.h"

namespace nx_nvcl {

class TNCLCustProgressBar : public nx_widgets::TProgressBar {
 public:
  explicit TNCLCustProgressBar(TComponent* AOwner) : TProgressBar(AOwner) { SetHeight(17); }
};

class TNCLProgressBar : public TNCLCustProgressBar {
 public:
  using TNCLCustProgressBar::TNCLCustProgressBar;
};

}  // namespace nx_nvcl
