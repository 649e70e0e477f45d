// The framework's controls as published classes (platform/classes/TypInfo): the buttons, speed
// buttons, labels, panels and image controls register under their class chains
// (TNCLButton < TNCLCustButton < TCustomButton, TNCLSpeedButton < TNCLCustSpeedButton <
// TVCLSpeedButton < TVCLCustomSpeedButton, TNCLLabel < TNCLCustLabel < TCustomLabel,
// TNCLPanel < TNCLCustPanel < TCustomPanel, TNCLImage < TNCLCustImage < TImage) with the
// properties they show, so that the services that go by class names and published
// properties (the read-only switch, form files, scripts) see them. The base constructors
// register, once.
#pragma once

namespace nx_nvcl {

void RegisterNCLControlClasses();

}  // namespace nx_nvcl
