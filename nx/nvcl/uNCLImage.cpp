/*
 * Lays partially transparent PNG pictures over white when they are assigned to a bitmap, and
 * registers the PNG and JPG picture classes. A static object registers them during static
 * initialisation and unregisters them when it is destroyed.
 */
#include "nx/nvcl/uNCLImage.h"

using namespace nx_graphics;

void TPNGImage::AssignTo(TGraphic& ADest) const {
  auto* bitmap = dynamic_cast<TBitmap*>(&ADest);
  // Another kind of destination, a picture without a header or one without partial transparency
  // takes the inherited path.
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
  // The fill must come before Draw, or it would cover the picture.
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
  // These names must match the class names given at registration.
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
