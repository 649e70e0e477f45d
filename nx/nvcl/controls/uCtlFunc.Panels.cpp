// The panels that CFxCtrls makes in code.
#include "nx/nvcl/controls/uCtlFunc.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/controls/uNxPanel.h"

#include <vector>

// Named one by one: the whole namespace at file scope would meet the datasets' names of the
// same spelling in a batch of sources compiled together.
using nx_nvcl::TNCLCustPanel;
using nx_nvcl::NCLStylesEnabled;
using nx_nvcl::TCustomLabel;
using nx_nvcl::TNxPanel;
using namespace nx_widgets;

namespace {
constexpr const char16_t* kCtlPanelsAssertion = u"Assertion failure";
}

// The caption is cleared after the name is set, so it ends empty even if naming the panel gave it
// a text.
TNxPanel* CFxCtrls::CreateBorderedPanel(TComponent* AOwner, TWinControl* AParent, const String& AName, int ABorderWidth,
                                        nx_widgets::TAlign AAlign) {
  NX_ASSERT(AOwner != nullptr, kCtlPanelsAssertion);
  auto* panel = new TNxPanel(AOwner);
  panel->SetAlign(AAlign);
  panel->SetBevelInner(TBevelCut::bvNone);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetBorderStyle(TBorderStyle::bsNone);
  panel->SetBorderWidth(ABorderWidth);
  panel->SetParent(AParent);
  panel->SetName(AName);
  panel->SetCaption(String());
  return panel;
}

TNxPanel* CFxCtrls::CreateLabelPanel(TComponent* AOwner, TWinControl* AParent, TControl* ALabel) {
  NX_ASSERT(AOwner != nullptr, kCtlPanelsAssertion);
  NX_ASSERT(AParent != nullptr, kCtlPanelsAssertion);
  NX_ASSERT(ALabel != nullptr, kCtlPanelsAssertion);
  auto* panel = new TNxPanel(AOwner);
  panel->SetParentBackground(true);
  panel->SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcTransparent);
  panel->SetBorderStyle(TBorderStyle::bsNone);
  panel->SetBevelInner(TBevelCut::bvNone);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetCaption(String());
  // The panel takes over the label's place before the label moves into it, as the label's
  // coordinates then count from the panel. A label at (20, 30) sized 80 by 15 gives a panel with
  // those bounds and a label at (0, 0). AutoSize comes last, when the label is already in its
  // final place.
  panel->SetBounds(ALabel->Left(), ALabel->Top(), ALabel->Width(), ALabel->Height());
  panel->SetParent(AParent);
  ALabel->SetParent(panel);
  ALabel->SetBounds(0, 0, ALabel->Width(), ALabel->Height());
  panel->SetAutoSize(true);
  return panel;
}

// Gives each label directly on the control a transparent panel of its own, and does nothing while
// styles are off. Labels deeper down are not reached.
void CFxCtrls::PassPanelUnderAllLabels(TWinControl* AControl) {
  NX_ASSERT(AControl != nullptr, kCtlPanelsAssertion);
  if (!NCLStylesEnabled()) return;
  // The labels are collected first because CreateLabelPanel moves each one out of AControl and
  // adds a panel to it, which would shift the indexes of a running loop.
  std::vector<TControl*> labels;
  for (int i = 0; i < AControl->ControlCount(); ++i)
    if (auto* label = dynamic_cast<TCustomLabel*>(AControl->Controls(i))) labels.push_back(label);
  for (TControl* label : labels) {
    label->SetBounds(CFxDPIScaling::Unscale(label->Left()), CFxDPIScaling::Unscale(label->Top()),
                     CFxDPIScaling::Unscale(label->Width()), CFxDPIScaling::Unscale(label->Height()));
    CreateLabelPanel(AControl, AControl, label);
  }
}
