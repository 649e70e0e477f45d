// A parent that prescribes the font colour of the labels lying on it (the panel).
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/graphics/Graphics.h"

class INxLabelOnPanel : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{853446DC-247F-40A9-B6C8-46041070424F}");
  // True when a colour is prescribed (then in AColor).
  virtual bool GetLabelFontColor(nx_graphics::TColor& AColor) = 0;
};
