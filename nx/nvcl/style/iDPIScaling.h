// CFxDPIScaling: design-time pixel sizes (made at 96 dots per inch) to the screen's
// resolution and back, the font height for a resolution, and whether the user interface
// is to be scaled at all.
#pragma once

#include "nx/zud/runtime/iAppContext.h"

class CFxDPIScaling {
 public:
  CFxDPIScaling() = delete;
  static constexpr int cDesignDPI = 96;
  static constexpr int cDesignFontHeight = -11;

  // False at 96 dpi; otherwise the [Client] setting ScaleUI when the context serves the
  // client settings, else True. A nil context is an assertion.
  static bool ScaleUI(const TIntfPtr<INxApplicationContext>& AAppContext);
  static bool IsDefaultDPI();
  // -11 up to 96 dpi; else the largest integer not above ADPI x -11 / 96.
  static int FontHeightForDPI(int ADPI);
  static int ScreenFontHeight() { return FontHeightForDPI(ScreenDPI()); }
  static int ScaleByFontHeight(int AValue);
  static int UnscaleByFontHeight(int AValue);
  // AValue x (dpi / 96), halves away from zero.
  static int Scale(int AValue);
  static int Unscale(int AValue);

 private:
  static int ScreenDPI();
};
