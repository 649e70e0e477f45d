/*
 * Registers the PNG and JPEG picture classes for the life of the program and fills image controls
 * from image lists or named resources. A static object registers the formats at start-up and
 * removes them at exit. The control's two loaders put their result into its Picture and then
 * report the change.
 */
#include "nx/nvcl/controls/uNCLImage.h"

#include "nx/nvcl/services/uHelperTBitMap.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"

using namespace nx_graphics;

// Only a PNG with partial transparency going to a bitmap is handled here; other cases use the
// inherited assignment. The bitmap is sized and given its 32-bit format first, then filled white,
// and the picture is drawn over that ground.
void TPNGImage::AssignTo(TGraphic& ADest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(&ADest);
  if (!bitmap || !HasHeader() || !HasPartialTransparency()) {
    TNCLPngImage::AssignTo(ADest);
    return;
  }
  bitmap->SetSize(Width(), Height());
  bitmap->SetPixelFormat(TPixelFormat::pf32bit);
  bitmap->SetAlphaFormat(TAlphaFormat::afDefined);
  TCanvas& canvas = bitmap->Canvas();
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(Rect(0, 0, Width(), Height()));
  if (!Palette().empty()) bitmap->SetPalette(Palette());
  Draw(canvas, Rect(0, 0, Width(), Height()));
}

void RegisterNCLImageFormats() {
  TPicture::RegisterFileFormat(u"PNG", u"Portable Network Graphics", u"TPNGImage",
                               [] { return std::make_unique<TPNGImage>(); });
  TPicture::RegisterFileFormat(u"JPG", u"jpeg file", u"TNxGDIPPicture",
                               [] { return std::make_unique<TNxGDIPPicture>(); });
}

void UnregisterNCLImageFormats() {
  // The names must match those given at registration, as they are the keys for removal.
  TPicture::UnregisterGraphicClass(u"TPNGImage");
  TPicture::UnregisterGraphicClass(u"TNxGDIPPicture");
}

namespace {
// The unit's initialisation and finalisation.
struct TNCLImageUnit {
  TNCLImageUnit() { RegisterNCLImageFormats(); }
  ~TNCLImageUnit() { UnregisterNCLImageFormats(); }
} gNCLImageUnit;
}  // namespace

// ---------------------------------------------------------------------------
// TNCLCustImage

namespace nx_nvcl {

TNCLCustImage::TNCLCustImage(TComponent* AOwner) : TImage(AOwner) { RegisterNCLControlClasses(); }

void TNCLCustImage::SetImageIndex(int AValue) {
  // Negative and unchanged indexes are ignored, so neither causes a reload.
  if (AValue == fImageIndex || AValue < 0) return;
  fImageIndex = AValue;
  if (fImageListName.empty()) return;
  TBitmap& bitmap = Picture().Bitmap();
  TBitmapHelper::LoadFromImageList(bitmap, fImageListName, fImageIndex);
  // Without AutoSize the control takes the picture's size itself; an empty bitmap leaves the
  // bounds alone instead of shrinking them to nothing.
  if (!AutoSize() && !bitmap.Empty()) SetBounds(Left(), Top(), bitmap.Width(), bitmap.Height());
  PictureChanged();
}

void TNCLCustImage::LoadFromResourceName(uintptr_t AInstance, const String& AResName, const String& AExtension) {
  // Case does not matter, but a leading dot does: "png" is accepted, ".png" ends in the exception.
  const String extension = UpperCase(AExtension);
  if (extension == u"BMP") {
    Picture().Bitmap().LoadFromResourceName(AInstance, AResName);
  } else if (extension == u"PNG") {
    // The resources of this platform are pictures: the PNG takes the resource's picture.
    TBitmap resource;
    resource.LoadFromResourceName(AInstance, AResName);
    auto png = std::make_unique<TPNGImage>();
    png->Assign(resource);
    // The picture takes ownership only once the PNG is complete, so a load that throws leaves the
    // former picture in place.
    Picture().SetGraphic(std::move(png));
  } else {
    throw ENCLImage(Exception::SafeFormat(u"Neznáma prípona súboru (%s %s)", {AResName, AExtension}));
  }
  PictureChanged();
}

}  // namespace nx_nvcl
