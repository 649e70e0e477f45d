// Helpers of the drawing tests: a surface filled with one colour, and the comparison of two
// pictures pixel by pixel that, when they differ, writes both beside each other in the
// test's temporary folder for review.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Png.h"
#include "platform/graphics/RasterCanvas.h"
#include "tests/support/TempFolder.h"

namespace graphics_test {

using namespace nx_graphics;

inline TSurface Filled(int AWidth, int AHeight, TColor AColor) {
  return TSurface(AWidth, AHeight, ColorToPixel(AColor));
}

// Compares after an encode-decode round trip of the actual picture, as a reviewer would see it.
inline ::testing::AssertionResult SameImage(const TSurface& AActual, const TSurface& AExpected,
                                            const nx_test::TTempFolder& AFolder, const std::string& AName) {
  const TSurface decoded = AActual.IsEmpty() ? AActual : DecodePng(EncodePng(AActual));
  if (decoded == AExpected) return ::testing::AssertionSuccess();
  const std::string actualFile = AFolder.File(AName + ".actual.png");
  const std::string expectedFile = AFolder.File(AName + ".expected.png");
  if (!AActual.IsEmpty()) WritePngFile(Utf8ToString(actualFile), AActual);
  if (!AExpected.IsEmpty()) WritePngFile(Utf8ToString(expectedFile), AExpected);
  auto result = ::testing::AssertionFailure() << AName << ": pictures differ (written to " << actualFile << " and "
                                              << expectedFile << ")";
  if (decoded.Width() != AExpected.Width() || decoded.Height() != AExpected.Height())
    return result << "; sizes " << decoded.Width() << "x" << decoded.Height() << " and " << AExpected.Width() << "x"
                  << AExpected.Height();
  for (int y = 0; y < decoded.Height(); ++y)
    for (int x = 0; x < decoded.Width(); ++x)
      if (decoded.Pixel(x, y) != AExpected.Pixel(x, y))
        return result << "; first at (" << x << ", " << y << "): " << std::hex << decoded.Pixel(x, y) << " instead of "
                      << AExpected.Pixel(x, y);
  return result;
}

}  // namespace graphics_test
