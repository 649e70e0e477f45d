// The panels that CFxCtrls makes in code: a bordered panel, a transparent panel around one
// label, and every label of a control moved onto a panel of its own (under a style, so that
// the labels take the panels' colours).
#pragma once

#include "nx/nvcl/uNxPanel.h"

namespace nx_nvcl {

class CFxCtrlsPanels {
 public:
  CFxCtrlsPanels() = delete;
  // A panel owned by AOwner: the given Align, no bevels, no border style, the border width,
  // the parent and the name, an empty caption. An owner is asserted.
  static TNxPanel* CreateBorderedPanel(TComponent* AOwner, TWinControl* AParent, const String& AName,
                                       int ABorderWidth, nx_widgets::TAlign AAlign);
  // A transparent, automatically sized panel without border or bevels at the label's place,
  // in AParent; the label moves into it. Owner, parent and label are asserted.
  static TNxPanel* CreateLabelPanel(TComponent* AOwner, TWinControl* AParent, TControl* ALabel);
  // With visual styles enabled: each label that is a direct child of AControl gets its
  // bounds unscaled and goes onto a label panel of its own. The control is asserted.
  static void PassPanelUnderAllLabels(TWinControl* AControl);
};

}  // namespace nx_nvcl
