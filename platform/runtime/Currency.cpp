#include "platform/runtime/Currency.h"

#include <cmath>

#include "platform/runtime/SysUtils.h"

Currency Currency::FromDouble(double AValue) {
  double scaled = std::round(AValue * Scale);  // half away from zero
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
    throw ERangeError(u"Range check error");
  return FromScaled(static_cast<int64_t>(scaled));
}
