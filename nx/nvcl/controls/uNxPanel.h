// TNxPanel: the application's leaf class of the framework panel, the panel that forms place
// (dialog pages, bottom bars); it behaves exactly as TNCLPanel.
#pragma once

#include "nx/nvcl/controls/uNCLPanel.h"

namespace nx_nvcl {

class TNxPanel : public TNCLPanel {
 public:
  using TNCLPanel::TNCLPanel;
};

}  // namespace nx_nvcl
