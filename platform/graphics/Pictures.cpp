/*
 * Moves pictures between streams, graphics objects and canvases. Loading reads the rest of a
 * stream into memory, has the format functions decode it and only then replaces the object's
 * surface, so data that cannot be decoded leaves the old picture in place. Saving encodes the
 * surface and writes the bytes in one go. TBitmap also keeps a mask and a canvas tied to its
 * surface, which must be dropped when the surface is replaced. Two process-wide tables, each with
 * its own lock, map lower-case names to resource makers and file extensions to graphic factories.
 */
#include "platform/graphics/Pictures.h"

#include "platform/os/Module.h"

#include <map>
#include <mutex>

#include "platform/files/Files.h"
#include "platform/graphics/PictureFormats.h"
#include "platform/graphics/Png.h"

namespace nx_graphics {

namespace {

// The bytes from the stream's position to its end.
TBytes RestOf(TStream& AStream) {
  // Reading leaves the stream at its end, so a picture followed by other data in the same stream
  // takes that data with it. Nothing left gives an empty array, which the BMP, ICO and PNG readers
  // refuse by its size before they touch a byte.
  const Int64 left = AStream.Size() - AStream.Position();
  if (left <= 0) return {};
  if (left > 0x7FFFFFFF) throw EInvalidGraphic(u"The picture data is larger than 2 GiB.");
  TBytes data(static_cast<size_t>(left));
  AStream.ReadBuffer(data.data(), static_cast<NativeInt>(left));
  return data;
}

void WriteAll(TStream& AStream, const TBytes& AData) {
  if (!AData.empty()) AStream.WriteBuffer(AData.data(), static_cast<NativeInt>(AData.size()));
}

// Only A to Z are folded, independent of any locale. Other letters keep their case, so names that
// differ in the case of an accented letter are different keys.
String AsciiLower(const String& AText) {
  String out = AText;
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// Lock guards Procs, and every function that touches the map holds it. The keys must go through
// AsciiLower both when stored and when looked up.
struct TResources {
  std::mutex Lock;
  std::map<String, TBitmapResourceProc> Procs;  // by lower-case name
};
// Made on first use, so registrations that run before main find it ready, whatever the order of
// static initialisation.
TResources& Resources() {
  static TResources* resources = NeverDestroyed(new TResources());  // lives to the end of the process
  return *resources;
}

struct TFileFormat {
  String Description, ClassName;
  TGraphicFactory Factory;
};
// Several extensions may share one ClassName, which is what UnregisterGraphicClass removes them
// by.
struct TFileFormats {
  std::mutex Lock;
  std::map<String, TFileFormat> ByExtension;  // lower case
};
TFileFormats& FileFormats() {
  static TFileFormats* formats = NeverDestroyed(new TFileFormats());
  return *formats;
}

}  // namespace

// ---- TGraphic

void TGraphic::LoadFromFile(const String& AFileName) {
  TFileStream file(AFileName, fmOpenRead);
  LoadFromStream(file);
}

void TGraphic::SaveToFile(const String& AFileName) const {
  TFileStream file(AFileName, fmCreate);
  SaveToStream(file);
}

void TGraphic::Draw(TCanvas& ACanvas, const TRect& ARect) const {
  if (Empty()) return;
  ACanvas.AlphaDraw(ARect, fSurface, fSurface.BoundsRect(), 255, true);
}

// Copies the picture and the transparent flag and nothing else. Classes with further state
// override this to bring that state in line with the new picture.
void TGraphic::Assign(const TGraphic& ASource) {
  if (&ASource == this) return;
  fSurface = ASource.Surface();
  fTransparent = ASource.Transparent();
}

void TGraphic::AssignTo(TGraphic& ADest) const { ADest.Assign(*this); }

// ---- TBitmap

void TBitmap::Changed() { fCanvas.reset(); }

void TBitmap::SetSize(int AWidth, int AHeight) {
  // The sides are raised to 1 for the check alone, so zero or negative sides pass and give an
  // empty bitmap below, while a side over the limit is refused.
  CheckPictureSides(std::max(AWidth, 1), std::max(AHeight, 1), "bitmap");
  // With unchanged sides the mask and the canvas are kept too.
  if (AWidth == Width() && AHeight == Height()) return;
  TSurface sized(std::max(AWidth, 0), std::max(AHeight, 0), kOpaque);
  for (int y = 0; y < std::min(sized.Height(), fSurface.Height()); ++y)
    for (int x = 0; x < std::min(sized.Width(), fSurface.Width()); ++x) sized.Row(y)[x] = fSurface.Row(y)[x];
  fSurface = std::move(sized);
  // The mask has one byte per pixel of the old size and would no longer match.
  fMask.clear();
  Changed();
}

TCanvas& TBitmap::Canvas() {
  // The canvas works on fSurface itself and is reused until Changed drops it. Assign and
  // LoadFromResourceName drop it as well, so a reference should not be held across them.
  if (!fCanvas) fCanvas = std::make_unique<TRasterCanvas>(fSurface);
  return *fCanvas;
}

TColor TBitmap::TransparentColor() const {
  // tmFixed without a colour set falls through to the pixel rule. An empty bitmap has no pixel to
  // ask and gives clDefault.
  if (fTransparentMode == TTransparentMode::tmFixed && fTransparentColor != clDefault) return fTransparentColor;
  if (fSurface.IsEmpty()) return clDefault;
  return PixelToColor(fSurface.Pixel(0, fSurface.Height() - 1));
}

void TBitmap::SetTransparentColor(TColor AValue) {
  fTransparentColor = AValue;
  // Setting a colour also switches the mode: clDefault goes back to the corner pixel, and any
  // other value fixes the colour.
  fTransparentMode = AValue == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
}

void TBitmap::LoadFromStream(TStream& AStream) {
  const TBytes data = RestOf(AStream);
  TBmpInfo info;
  TSurface picture = DecodeBmp(data.data(), data.size(), &info);
  fSurface = std::move(picture);
  fPalette = std::move(info.Palette);
  // DecodeBmp accepts six bit counts, so the last case is 24. The format only records the file's
  // depth, as the surface holds full pixels whatever it says; SaveToStream and Draw look at it for
  // pf32bit.
  fPixelFormat = info.BitCount == 32 ? TPixelFormat::pf32bit
                 : info.BitCount == 1 ? TPixelFormat::pf1bit
                 : info.BitCount == 4 ? TPixelFormat::pf4bit
                 : info.BitCount == 8 ? TPixelFormat::pf8bit
                 : info.BitCount == 16 ? TPixelFormat::pf16bit
                                       : TPixelFormat::pf24bit;
  // Alpha read from a 32-bit file stays in the surface, but Draw ignores it until SetAlphaFormat
  // is called.
  fAlphaFormat = TAlphaFormat::afIgnored;
  fMask.clear();
  Changed();
}

void TBitmap::SaveToStream(TStream& AStream) const {
  // Lower depths are not written back: a bitmap loaded with 8 bits and a palette is saved with 24
  // bits.
  WriteAll(AStream, EncodeBmp(fSurface, fPixelFormat == TPixelFormat::pf32bit));
}

void TBitmap::Draw(TCanvas& ACanvas, const TRect& ARect) const {
  if (Empty()) return;
  // The transparent flag comes first, so a 32-bit bitmap with alpha is then drawn by its key
  // colour and not blended.
  if (fTransparent)
    ACanvas.TransparentDraw(ARect, fSurface, fSurface.BoundsRect(), TransparentColor());
  else if (fPixelFormat == TPixelFormat::pf32bit && fAlphaFormat != TAlphaFormat::afIgnored)
    ACanvas.AlphaDraw(ARect, fSurface, fSurface.BoundsRect(), 255, true);
  else
    ACanvas.StretchDraw(ARect, fSurface, fSurface.BoundsRect());
}

void TBitmap::Assign(const TGraphic& ASource) {
  if (&ASource == this) return;
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&ASource)) {
    fSurface = bitmap->fSurface;
    fTransparent = bitmap->fTransparent;
    fPixelFormat = bitmap->fPixelFormat;
    fAlphaFormat = bitmap->fAlphaFormat;
    fTransparentMode = bitmap->fTransparentMode;
    fTransparentColor = bitmap->fTransparentColor;
    fPalette = bitmap->fPalette;
    fMask = bitmap->fMask;
  } else {
    // Another kind: its picture with its alpha.
    fSurface = ASource.Surface();
    // Both settings are needed for the alpha to count: Draw blends only with this pair, and
    // SaveToStream keeps the fourth byte only with pf32bit.
    fPixelFormat = TPixelFormat::pf32bit;
    fAlphaFormat = TAlphaFormat::afDefined;
    fMask.clear();
  }
  Changed();
}

void TBitmap::LoadFromResourceName(uintptr_t AInstance, const String& AName) {
  (void)AInstance;
  // The maker is copied out under the lock and called after it is released. The mutex is not
  // recursive, so a maker that itself registers or looks up a resource would otherwise block
  // forever.
  TBitmapResourceProc proc;
  {
    std::lock_guard<std::mutex> lock(Resources().Lock);
    auto it = Resources().Procs.find(AsciiLower(AName));
    if (it != Resources().Procs.end()) proc = it->second;
  }
  if (!proc) throw EResNotFound(Exception::SafeFormat(u"Resource %s not found", {AName}));
  TSurface picture = proc();
  for (TPixel& p : picture.Pixels()) p |= kOpaque;  // resources are opaque bitmaps
  fSurface = std::move(picture);
  fPixelFormat = TPixelFormat::pf24bit;
  fAlphaFormat = TAlphaFormat::afIgnored;
  fMask.clear();
  fPalette.clear();
  Changed();
}

// ---- TIcon

void TIcon::LoadFromStream(TStream& AStream) {
  const TBytes data = RestOf(AStream);
  fSurface = DecodeIco(data.data(), data.size());
}

void TIcon::SaveToStream(TStream& AStream) const { WriteAll(AStream, EncodeIco(fSurface)); }

TSurface TIcon::ReleaseHandle() {
  TSurface out = std::move(fSurface);
  // A moved-from surface has no promised state, so a new one is put in its place to make Empty and
  // HandleAllocated report that the picture is gone.
  fSurface = TSurface();
  return out;
}

// ---- TPngImage

void TPngImage::LoadFromStream(TStream& AStream) {
  const TBytes data = RestOf(AStream);
  TPngInfo info;
  // Should decoding throw, none of the members below has been changed, so the flags and the
  // palette still belong to the old picture.
  fSurface = DecodePngChecked(data.data(), data.size(), &info);
  fHasHeader = true;
  fAlphaChannel = info.AlphaChannel;
  fPalette = std::move(info.Palette);
}

void TPngImage::SaveToStream(TStream& AStream) const { WriteAll(AStream, EncodePng(fSurface)); }

void TPngImage::Assign(const TGraphic& ASource) {
  TGraphic::Assign(ASource);
  fHasHeader = !fSurface.IsEmpty();
  fAlphaChannel = false;
  // The source has no PNG chunks to consult, so the pixels decide: the first one that is not fully
  // opaque settles it. The old palette belonged to the earlier picture and is cleared.
  for (TPixel p : fSurface.Pixels())
    if (PixelAlpha(p) != 255) {
      fAlphaChannel = true;
      break;
    }
  fPalette.clear();
}

void TPngImage::AssignTo(TGraphic& ADest) const {
  // A bitmap takes the picture with its alpha.
  if (auto* bitmap = dynamic_cast<TBitmap*>(&ADest)) {
    bitmap->Assign(*this);
    return;
  }
  ADest.Assign(*this);
}

// ---- TJPEGImage, TGIFImage, TMetafile

void TJPEGImage::LoadFromStream(TStream& AStream) {
  const TBytes data = RestOf(AStream);
  fSurface = DecodeJpeg(data.data(), data.size());
}

void TJPEGImage::SaveToStream(TStream& AStream) const { WriteAll(AStream, EncodeJpeg(fSurface, 90)); }

void TGIFImage::LoadFromStream(TStream& AStream) {
  const TBytes data = RestOf(AStream);
  fSurface = DecodeGif(data.data(), data.size());
  // TGraphic::Draw blends by alpha whether or not this is set. The flag is for callers of
  // Transparent and travels with TGraphic::Assign; TBitmap::Assign does not take it from a GIF.
  fTransparent = true;
}

void TGIFImage::SaveToStream(TStream& AStream) const { WriteAll(AStream, EncodeGif(fSurface)); }

void TMetafile::LoadFromStream(TStream& AStream) {
  (void)AStream;
  throw EInvalidGraphic(u"Enhanced metafiles (EMF) cannot be shown: this system has no metafile renderer.");
}

void TMetafile::SaveToStream(TStream& AStream) const {
  (void)AStream;
  throw EInvalidGraphic(u"Enhanced metafiles (EMF) cannot be written: this system has no metafile renderer.");
}

// ---- resources

void RegisterBitmapResource(const String& AName, TBitmapResourceProc AProc) {
  std::lock_guard<std::mutex> lock(Resources().Lock);
  Resources().Procs[AsciiLower(AName)] = std::move(AProc);
}

void UnregisterBitmapResource(const String& AName) {
  std::lock_guard<std::mutex> lock(Resources().Lock);
  Resources().Procs.erase(AsciiLower(AName));
}

bool BitmapResourceExists(const String& AName) {
  std::lock_guard<std::mutex> lock(Resources().Lock);
  return Resources().Procs.count(AsciiLower(AName)) != 0;
}

// ---- TPicture

void TPicture::RegisterFileFormat(const String& AExtension, const String& ADescription, const String& AClassName,
                                  TGraphicFactory AFactory) {
  std::lock_guard<std::mutex> lock(FileFormats().Lock);
  FileFormats().ByExtension[AsciiLower(AExtension)] = TFileFormat{ADescription, AClassName, std::move(AFactory)};
}

void TPicture::UnregisterGraphicClass(const String& AClassName) {
  std::lock_guard<std::mutex> lock(FileFormats().Lock);
  auto& formats = FileFormats().ByExtension;
  for (auto it = formats.begin(); it != formats.end();)
    it = it->second.ClassName == AClassName ? formats.erase(it) : std::next(it);
}

TGraphicFactory TPicture::FileFormatFactory(const String& AExtension) {
  std::lock_guard<std::mutex> lock(FileFormats().Lock);
  auto it = FileFormats().ByExtension.find(AsciiLower(AExtension));
  // Returns a copy, so the caller can run the factory without the lock and even after the format
  // has been unregistered.
  return it == FileFormats().ByExtension.end() ? TGraphicFactory() : it->second.Factory;
}

String TPicture::FileFormatDescription(const String& AExtension) {
  std::lock_guard<std::mutex> lock(FileFormats().Lock);
  auto it = FileFormats().ByExtension.find(AsciiLower(AExtension));
  return it == FileFormats().ByExtension.end() ? String() : it->second.Description;
}

TBitmap& TPicture::Bitmap() {
  // The cast also gives null when there is no graphic. Replacing one of another kind destroys it,
  // and a pointer obtained earlier from Graphic is then no longer valid.
  if (!dynamic_cast<TBitmap*>(fGraphic.get())) fGraphic = std::make_unique<TBitmap>();
  return static_cast<TBitmap&>(*fGraphic);
}

void TPicture::LoadFromFile(const String& AFileName) {
  // The folder is cut off first, so a dot in a directory name is not taken for the start of the
  // extension. The last dot counts: "a.b.PNG" gives "PNG", while a name without a dot gives an
  // empty extension and is refused.
  const String name = ExtractFileName(AFileName);
  const size_t dot = name.rfind(u'.');
  const String ext = dot == String::npos ? String() : name.substr(dot + 1);
  TGraphicFactory factory = FileFormatFactory(ext);
  if (ext.empty() || !factory)
    throw EInvalidGraphic(Exception::SafeFormat(u"Unknown picture file extension (.%s)", {ext}));
  // The file is loaded into a new graphic, which replaces the old one only when that succeeds. A
  // failed load leaves the current picture as it was.
  std::unique_ptr<TGraphic> graphic = factory();
  graphic->LoadFromFile(AFileName);
  fGraphic = std::move(graphic);
}

}  // namespace nx_graphics
