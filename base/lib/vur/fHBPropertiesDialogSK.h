// The Slovak layer of the home-banking properties dialog: the payment-order tab is the
// page shown first.
#pragma once

#include "base/lib/vur/fHBPropertiesDialog.h"

class TNxCustomHBPropertiesDialogSK : public TNxCustomHBPropertiesDialog {
 public:
  TNxCustomHBPropertiesDialogSK() { pgcMain.SetActivePage(&tabExport); }
  void FormCreate() override {
    TNxCustomHBPropertiesDialog::FormCreate();
    pgcMain.SetActivePage(&tabExport);
  }
};
