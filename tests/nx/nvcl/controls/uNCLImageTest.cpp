// The image control of named pictures: the picture of a registry list taken when the index
// is set (sizes with and without AutoSize, ignored and repeated indexes, an unknown list),
// pictures of resources by extension with the unknown-extension error, and the golden
// picture of the message-box icons in the plain system style and in a style built in code.
#include "nx/nvcl/controls/uNCLImage.h"

#include "nx/nvcl/services/iImageListACe.h"
#include "platform/classes/ComponentStreams.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using namespace nvcl_test;
using namespace nx_nvcl;

class ImageControl : public NvclTest {
 protected:
  TImageListRegistry fRegistry;
};

TEST_F(ImageControl, TheIndexLoadsTheListsPictureAndItsSize) {
  TForm form(nullptr);
  TNCLImage image(&form);
  image.SetParent(&form);
  EXPECT_EQ(-1, image.ImageIndex());
  EXPECT_TRUE(image.ImageListName().empty());
  image.SetImageListName(u"MessageBoxTypeImages");
  EXPECT_EQ(nullptr, image.Picture().Graphic()) << "the name alone loads nothing";
  EXPECT_TRUE(image.IsPictureStored());
  image.SetImageIndex(2);
  EXPECT_FALSE(image.IsPictureStored());
  EXPECT_EQ(32, image.Width());
  EXPECT_EQ(32, image.Height());
  nx_graphics::TBitmap& bitmap = image.Picture().Bitmap();
  EXPECT_EQ(32, bitmap.Width());
  EXPECT_EQ(nx_graphics::TTransparentMode::tmFixed, bitmap.TransparentMode());
  EXPECT_EQ(nx_graphics::clFuchsia, bitmap.TransparentColor());
  // -1 and the same index again change nothing (the picture is not loaded again).
  bitmap.Surface().SetPixel(0, 0, nx_graphics::ColorToPixel(nx_graphics::clLime));
  image.SetImageIndex(-1);
  image.SetImageIndex(2);
  EXPECT_EQ(2, image.ImageIndex());
  EXPECT_EQ(nx_graphics::ColorToPixel(nx_graphics::clLime), image.Picture().Bitmap().Surface().Pixel(0, 0));
  // With AutoSize the control takes the size AutoSize gives it.
  TNCLImage sized(&form);
  sized.SetBounds(0, 0, 50, 60);
  sized.SetAutoSize(true);
  sized.SetImageListName(u"MessageBoxTypeImagesSmall");
  sized.SetImageIndex(0);
  EXPECT_EQ(24, sized.Width());
  EXPECT_EQ(24, sized.Height());
}

TEST_F(ImageControl, AListThatIsNotRegisteredRaises) {
  TForm form(nullptr);
  TNCLImage image(&form);
  image.SetImageListName(u"NicTakeho");
  EXPECT_EQ("ImageList s menom 'NicTakeho' neexistuje",
            Narrow(nx_test::MessageOf<EImageListACe>([&] { image.SetImageIndex(1); })));
}

TEST_F(ImageControl, ResourcesAreReadByTheirExtension) {
  nx_graphics::RegisterBitmapResource(u"NCLIMAGETEST", [] { return Filled(12, 10, nx_graphics::clTeal); });
  TForm form(nullptr);
  TNCLImage image(&form);
  image.SetAutoSize(true);
  image.LoadFromResourceName(0, u"NCLIMAGETEST", u"png");
  EXPECT_NE(nullptr, dynamic_cast<TPNGImage*>(image.Picture().Graphic()));
  EXPECT_EQ(12, image.Width());
  EXPECT_EQ(10, image.Height());
  image.LoadFromResourceName(0, u"NCLIMAGETEST", u"Bmp");
  ASSERT_NE(nullptr, dynamic_cast<nx_graphics::TBitmap*>(image.Picture().Graphic()));
  EXPECT_EQ(nx_graphics::ColorToPixel(nx_graphics::clTeal), image.Picture().Graphic()->Surface().Pixel(3, 3));
  EXPECT_EQ(u"Neznáma prípona súboru (NCLIMAGETEST gif)",
            nx_test::MessageOf<ENCLImage>([&] { image.LoadFromResourceName(0, u"NCLIMAGETEST", u"gif"); }));
  EXPECT_THROW(image.LoadFromResourceName(0, u"NIEJETAKY", u"BMP"), nx_graphics::EResNotFound);
  nx_graphics::UnregisterBitmapResource(u"NCLIMAGETEST");
}

// The index is the control's own before any list is named: set first, it is kept, and
// naming the list afterwards loads nothing; an index whose list is not registered is kept
// though its picture could not be loaded.
TEST_F(ImageControl, AnIndexSetBeforeTheListIsKeptAndLoadsNothingLater) {
  TForm form(nullptr);
  TNCLImage image(&form);
  image.SetBounds(0, 0, 50, 60);
  image.SetImageIndex(2);
  EXPECT_EQ(2, image.ImageIndex());
  EXPECT_EQ(nullptr, image.Picture().Graphic());
  image.SetImageListName(u"MessageBoxTypeImages");
  image.SetImageIndex(2);  // the same index: nothing
  EXPECT_EQ(nullptr, image.Picture().Graphic());
  EXPECT_EQ(50, image.Width());
  image.SetImageIndex(1);
  EXPECT_EQ(32, image.Width());

  TNCLImage unknown(&form);
  unknown.SetImageListName(u"NicTakeho");
  EXPECT_THROW(unknown.SetImageIndex(4), EImageListACe);
  EXPECT_EQ(4, unknown.ImageIndex());

  // A form file names the list, then the index: the picture is the list's.
  TMemoryStream binary;
  ObjectTextToBinary(u"object I: TNCLImage\n"
                     u"  ImageListName = 'MessageBoxTypeImages'\n"
                     u"  ImageIndex = 3\n"
                     u"end\n",
                     binary);
  TNCLImage read(&form);
  read.SetBounds(0, 0, 10, 10);
  binary.SetPosition(0);
  TComponentReader(binary).ReadRootComponent(read);
  EXPECT_EQ(3, read.ImageIndex());
  EXPECT_EQ(32, read.Width());
  EXPECT_FALSE(read.IsPictureStored());
}

// The six message-box icons on a form, as a message box shows them.
nx_graphics::TSurface MessageBoxIcons() {
  TForm form(nullptr);
  form.SetBounds(0, 0, 6 * 40 + 8, 48);
  for (int i = 0; i < 6; ++i) {
    auto* image = new TNCLImage(&form);
    image->SetParent(&form);
    image->SetBounds(8 + i * 40, 8, 10, 10);
    image->SetImageListName(u"MessageBoxTypeImages");
    image->SetImageIndex(i);
    EXPECT_EQ(32, image->Width());
  }
  form.ShowForm();
  return RenderToSurface(form);
}

TEST_F(ImageControl, GoldenMessageBoxIconsInThePlainStyleAndAStyle) {
  std::vector<std::vector<nx_graphics::TSurface>> rows;
  rows.push_back({MessageBoxIcons()});
  {
    TKitStyle kit;
    rows.push_back({MessageBoxIcons()});
  }
  EXPECT_TRUE(MatchesGolden(Grid(rows), "image_control_message_box_icons"));
}

}  // namespace
