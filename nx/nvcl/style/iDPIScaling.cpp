#include "nx/nvcl/style/iDPIScaling.h"

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "platform/runtime/SysUtils.h"
#include "platform/graphics/Graphics.h"

#include <cmath>
#include <cstdint>
#include <limits>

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

// MulDiv, but a result beyond the integer range stops at its end instead of MulDiv's -1
// (rounding only moves a quotient at an end further out).
static int HeldMulDiv(int AValue, int ANumerator, int ADenominator) {
  const int64_t quotient = static_cast<int64_t>(AValue) * ANumerator / ADenominator;
  if (quotient >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (quotient <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return nx_graphics::MulDiv(AValue, ANumerator, ADenominator);
}

int CFxDPIScaling::ScaleByFontHeight(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return HeldMulDiv(AValue, ScreenFontHeight(), cDesignFontHeight);
}

int CFxDPIScaling::UnscaleByFontHeight(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return HeldMulDiv(AValue, cDesignFontHeight, ScreenFontHeight());
}

// A scaled value beyond the integer range stops at its end. The product of two integers over
// 96 stays far inside the 64-bit range, so the rounded double converts exactly.
static int RoundedToInt(double AValue) {
  return nx_graphics::HeldWithin(static_cast<int64_t>(ZUDFloat::Round(AValue, ctArithmetic, 0)),
                                 std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int CFxDPIScaling::Scale(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return RoundedToInt(AValue * (ScreenDPI() / 96.0));
}

int CFxDPIScaling::Unscale(int AValue) {
  if (IsDefaultDPI()) return AValue;
  return RoundedToInt(AValue / (ScreenDPI() / 96.0));
}
