// The sample sheet program: it writes a PNG that reads back with the sheet's samples.
#include <cstdlib>

#include "tests/platform/graphics/GraphicsTestHelpers.h"

namespace {

using namespace graphics_test;

TEST(NxRender, DrawsTheSampleSheet) {
  nx_test::TTempFolder folder("nxrender");
  const std::string out = folder.File("sheet.png");
  const std::string command = std::string(NX_NXRENDER_PATH) + " '" + out + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const TSurface sheet = ReadPngFile(Utf8ToString(out));
  EXPECT_EQ(sheet.Width(), 640);
  EXPECT_EQ(sheet.Height(), 480);
  EXPECT_EQ(PixelToColor(sheet.Pixel(0, 0)), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelToColor(sheet.Pixel(16, 12)), clNavy);           // the first rectangle's outline
  EXPECT_EQ(PixelToColor(sheet.Pixel(80, 60)), clYellow);         // its inner rectangle
  EXPECT_EQ(PixelToColor(sheet.Pixel(16, 172)), clNavy);          // the gradient's first column
  // Drawn twice, the sheet is the same picture.
  const std::string again = folder.File("again.png");
  ASSERT_EQ(std::system((std::string(NX_NXRENDER_PATH) + " '" + again + "' > /dev/null").c_str()), 0);
  EXPECT_TRUE(SameImage(ReadPngFile(Utf8ToString(again)), sheet, folder, "sheet"));
  // Without an output file it says how to call it.
  EXPECT_NE(std::system((std::string(NX_NXRENDER_PATH) + " 2> /dev/null").c_str()), 0);
}

}  // namespace
