#include "nx/nvcl/style/iDPIScaling.h"

#include "base/lib/Core/frame/iUlvexClientACe.h"
#include "nx/zud/iZUDFloats.h"
#include "platform/runtime/SysUtils.h"
#include "platform/graphics/Graphics.h"

#include <cmath>

int CFxDPIScaling::ScreenDPI() { return nx_graphics::ScreenPixelsPerInch(); }

bool CFxDPIScaling::IsDefaultDPI() { return ScreenDPI() == cDesignDPI; }

bool CFxDPIScaling::ScaleUI(const TIntfPtr<INxApplicationContext>& AAppContext) {
  NX_ASSERT(AAppContext, u"CFxDPIScaling.ScaleUI(): param AAppContext = nil");
  if (IsDefaultDPI()) return false;
  if (auto client = TryGetExtension<INxUlvexClientACe>(AAppContext)) return client->GetScaleUI();
  return true;
}

int CFxDPIScaling::FontHeightForDPI(int ADPI) {
  if (ADPI <= cDesignDPI) return cDesignFontHeight;
  return static_cast<int>(std::floor(static_cast<double>(ADPI) * cDesignFontHeight / cDesignDPI));
}

int CFxDPIScaling::ScaleByFontHeight(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return nx_graphics::MulDiv(AValue, ScreenFontHeight(), cDesignFontHeight);
}

int CFxDPIScaling::UnscaleByFontHeight(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return nx_graphics::MulDiv(AValue, cDesignFontHeight, ScreenFontHeight());
}

int CFxDPIScaling::Scale(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return static_cast<int>(ZUDFloat::Round(AValue * (ScreenDPI() / 96.0), ctArithmetic, 0));
}

int CFxDPIScaling::Unscale(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return static_cast<int>(ZUDFloat::Round(AValue / (ScreenDPI() / 96.0), ctArithmetic, 0));
}
