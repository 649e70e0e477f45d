// The bitmap descriptor's image as an icon: a stored bitmap is converted (opaque, as a
// bitmap without mask or transparency is), a stored icon is read directly, an icon stored at the first
// version is still read as one, and data that are neither raise the picture reader's error.
#include "base/lib/Core/data/uPersistent.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/repos/uRepObj.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/graphics/Pictures.h"

#include <gtest/gtest.h>

namespace rep_obj_icon_test {

using namespace nx_graphics;

TBytes StreamBytes(const TGraphic& AGraphic) {
  TMemoryStream stream;
  AGraphic.SaveToStream(stream);
  TBytes bytes(static_cast<size_t>(stream.Size()));
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
  return bytes;
}

// A descriptor that read AData as stored at AVersion.
TOwnedPtr<TNxBitmapDescriptor> Stored(Integer AVersion, const TBytes& AData) {
  TMemoryStream stream;
  {
    TNxWriter w(&stream, 1024);
    w.WriteInteger(AVersion);
    w.WriteInteger(static_cast<Integer>(AData.size()));
    if (!AData.empty()) w.Write(AData.data(), static_cast<Integer>(AData.size()));
    w.FlushBuffer();
  }
  stream.SetPosition(0);
  TOwnedPtr<TNxBitmapDescriptor> d(new TNxBitmapDescriptor(RootAppContext()));
  TNxReader r(&stream, 1024);
  d->ReadData(&r);
  return d;
}

// A 3 x 2 bitmap, white in its bottom-left pixel, blue elsewhere.
TBytes BitmapBytes() {
  TBitmap bitmap(3, 2);
  bitmap.Surface().Fill(MakePixel(0, 0, 255));
  bitmap.Surface().SetPixel(0, 1, MakePixel(255, 255, 255));
  return StreamBytes(bitmap);
}

// A 2 x 2 icon: one transparent pixel, three half-transparent red ones.
TBytes IconBytes() {
  TIcon icon;
  TSurface picture(2, 2, MakePixel(255, 0, 0, 128));
  picture.SetPixel(1, 0, MakePixel(0, 0, 0, 0));
  icon.SetPicture(std::move(picture));
  return StreamBytes(icon);
}

TEST(BitmapDescriptorIcon, BitmapsAreConvertedAndIconsReadDirectly) {
  {
    auto d = Stored(2, BitmapBytes());
    TIcon icon;
    d->Data()->SetPosition(5);  // the read starts from the beginning whatever the position
    d->GetDataAsIcon(&icon);
    ASSERT_EQ(icon.Width(), 3);
    ASSERT_EQ(icon.Height(), 2);
    EXPECT_EQ(icon.Surface().Pixel(2, 0), MakePixel(0, 0, 255));
    // Without a mask or a transparent colour every pixel of a 24-bit bitmap is opaque.
    EXPECT_EQ(PixelAlpha(icon.Surface().Pixel(0, 1)), 255);
  }
  for (Integer version : {1, 2}) {
    SCOPED_TRACE(version);
    auto d = Stored(version, IconBytes());
    TIcon icon;
    d->GetDataAsIcon(&icon);
    ASSERT_EQ(icon.Width(), 2);
    EXPECT_EQ(PixelAlpha(icon.Surface().Pixel(1, 0)), 0);
    EXPECT_EQ(icon.Surface().Pixel(0, 1), MakePixel(255, 0, 0, 128));
  }
}

TEST(BitmapDescriptorIcon, DataThatAreNoPictureOrNoIconRaise) {
  TIcon icon;
  // Version 1 and no icon: taken for a bitmap, which it is not.
  EXPECT_THROW(Stored(1, TBytes{0x89, 'P', 'N', 'G', 1, 2, 3})->GetDataAsIcon(&icon), EInvalidGraphic);
  // Version 2 and no bitmap: read as an icon, which it is not.
  EXPECT_THROW(Stored(2, TBytes{'G', 'I', 'F', '8'})->GetDataAsIcon(&icon), EInvalidGraphic);
  EXPECT_THROW(Stored(2, TBytes{})->GetDataAsIcon(&icon), EInvalidGraphic);
  EXPECT_TRUE(icon.Empty());
  EXPECT_THROW(Stored(2, IconBytes())->GetDataAsIcon(nullptr), EAssertionFailed);
}

}  // namespace rep_obj_icon_test
