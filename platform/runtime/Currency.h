// The fixed-point money type of the framework: a 64-bit integer counting
// ten-thousandths, so four decimal places are exact.
#pragma once

#include "platform/runtime/Types.h"

#include <compare>

struct Currency {
  static constexpr int64_t Scale = 10000;
  int64_t Scaled = 0;  // the value times 10000

  static constexpr Currency FromScaled(int64_t AScaled) {
    Currency c;
    c.Scaled = AScaled;
    return c;
  }
  // The value rounded half away from zero to four places; ERangeError outside the range.
  static Currency FromDouble(double AValue);
  double ToDouble() const { return static_cast<double>(Scaled) / Scale; }

  friend constexpr bool operator==(const Currency&, const Currency&) = default;
  friend constexpr auto operator<=>(const Currency&, const Currency&) = default;
};
