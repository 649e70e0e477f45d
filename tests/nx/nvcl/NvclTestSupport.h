// Helpers of the control tests: an application of each test's own (headless), a shown form,
// and the comparison of a drawing with its golden picture in tests/data/nvcl (rewritten
// when NX_UPDATE_GOLDEN is set; look at the picture before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "platform/graphics/Png.h"
#include "platform/widgets/Forms.h"
#include "tests/platform/graphics/GraphicsTestHelpers.h"

namespace nvcl_test {

using namespace nx_widgets;

class NvclTest : public ::testing::Test {
 protected:
  THeadlessBackend& Headless() { return static_cast<THeadlessBackend&>(fApp.Backend()); }
  TApplication fApp;
};

inline std::string Narrow(const String& AText) { return std::string(AText.begin(), AText.end()); }

inline ::testing::AssertionResult MatchesGolden(const nx_graphics::TSurface& APicture, const std::string& AName) {
  const std::string file = std::string(NX_TEST_DATA_DIR) + "/nvcl/" + AName + ".png";
  if (std::getenv("NX_UPDATE_GOLDEN")) {
    nx_graphics::WritePngFile(Utf8ToString(file), APicture);
    return ::testing::AssertionSuccess();
  }
  if (!FileExists(Utf8ToString(file)))
    return ::testing::AssertionFailure() << file << " is missing (run with NX_UPDATE_GOLDEN=1 to make it)";
  static nx_test::TTempFolder folder("nvcl_golden");
  return graphics_test::SameImage(APicture, nx_graphics::ReadPngFile(Utf8ToString(file)), folder, AName);
}

}  // namespace nvcl_test
