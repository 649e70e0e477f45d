// The platform's picture classes: a graphic holds one picture as 32-bit RGBA and reads and
// writes it in its file format. TBitmap (BMP), TIcon (ICO), TPngImage (PNG), TJPEGImage
// (JPEG), TGIFImage (GIF, the first frame) and TMetafile (EMF: recognised, not shown; loading
// one fails). Bitmap resources are pictures registered by name and read back with
// TBitmap::LoadFromResourceName. TPicture keeps the registry of file formats by extension.
//
// Every reader checks a picture's size before it makes room for it (PictureFormats.h).
#pragma once

#include "platform/classes/Streams.h"
#include "platform/graphics/RasterCanvas.h"

#include <functional>
#include <memory>

namespace nx_graphics {

NX_DECLARE_EXCEPTION(EResNotFound, Exception);

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };
enum class TTransparentMode { tmAuto, tmFixed };
enum class TAlphaFormat { afIgnored, afDefined, afPremultiplied };

class TBitmap;

class TGraphic : public TObject {
 public:
  int Width() const { return fSurface.Width(); }
  int Height() const { return fSurface.Height(); }
  bool Empty() const { return fSurface.IsEmpty(); }
  // The picture; pixels are RGBA, alpha not premultiplied.
  const TSurface& Surface() const { return fSurface; }
  TSurface& Surface() { return fSurface; }

  // Reads the picture from the stream's position to its end; raises EInvalidGraphic for
  // data that is no picture of the class's format (the picture is then unchanged).
  virtual void LoadFromStream(TStream& AStream) = 0;
  virtual void SaveToStream(TStream& AStream) const = 0;
  void LoadFromFile(const String& AFileName);
  void SaveToFile(const String& AFileName) const;

  // Draws the picture into ARect (stretched), blending by its alpha.
  virtual void Draw(TCanvas& ACanvas, const TRect& ARect) const;
  // Copies ASource's picture; a class may refuse a source it cannot take.
  virtual void Assign(const TGraphic& ASource);
  // Gives the picture to ADest (the class's own rules); the base lets ADest assign it.
  virtual void AssignTo(TGraphic& ADest) const;

  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool AValue) { fTransparent = AValue; }

 protected:
  TSurface fSurface;
  bool fTransparent = false;
};

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// A Windows bitmap.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }

  // New sides (the picture is kept where it overlaps, the rest black).
  void SetSize(int AWidth, int AHeight);
  TPixelFormat PixelFormat() const { return fPixelFormat; }
  void SetPixelFormat(TPixelFormat AValue) { fPixelFormat = AValue; }
  TAlphaFormat AlphaFormat() const { return fAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat AValue) { fAlphaFormat = AValue; }
  TTransparentMode TransparentMode() const { return fTransparentMode; }
  void SetTransparentMode(TTransparentMode AValue) { fTransparentMode = AValue; }
  // The transparent colour: with tmAuto the colour of the bottom-left pixel.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor AValue);
  // The bitmap's palette (24-bit colours), as read from a palette file.
  const std::vector<TColor>& Palette() const { return fPalette; }
  void SetPalette(std::vector<TColor> AValue) { fPalette = std::move(AValue); }

  // True once the bitmap has a picture (the platform's handle).
  bool HandleAllocated() const { return !fSurface.IsEmpty(); }
  // The mask: one byte a pixel, 0 where the picture is transparent; empty when the
  // bitmap has none.
  const std::vector<uint8_t>& Mask() const { return fMask; }
  void SetMask(std::vector<uint8_t> AMask) { fMask = std::move(AMask); }

  // A canvas drawing on the picture (valid until the next SetSize or load).
  TCanvas& Canvas();

  // BMP: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit fields.
  void LoadFromStream(TStream& AStream) override;
  // 32 bits per pixel with pf32bit, else 24.
  void SaveToStream(TStream& AStream) const override;
  void Draw(TCanvas& ACanvas, const TRect& ARect) const override;
  void Assign(const TGraphic& ASource) override;
  // The bitmap resource AName (names compared ignoring case). AInstance names the module
  // whose resources are read; this platform has one set of resources, so it is not used.
  // Raises EResNotFound "Resource %s not found" when there is no such resource.
  void LoadFromResourceName(uintptr_t AInstance, const String& AName);

 private:
  void Changed();
  TPixelFormat fPixelFormat = TPixelFormat::pf24bit;
  TAlphaFormat fAlphaFormat = TAlphaFormat::afIgnored;
  TTransparentMode fTransparentMode = TTransparentMode::tmAuto;
  TColor fTransparentColor = clDefault;
  std::vector<TColor> fPalette;
  std::vector<uint8_t> fMask;
  std::unique_ptr<TRasterCanvas> fCanvas;
};

// An icon: the largest picture of an icon file, its transparency as alpha.
class TIcon : public TGraphic {
 public:
  // ICO: PNG entries and bitmap entries (1 to 32 bits per pixel with their AND mask).
  void LoadFromStream(TStream& AStream) override;
  // One 32-bit entry (sides up to 256).
  void SaveToStream(TStream& AStream) const override;
  bool HandleAllocated() const { return !fSurface.IsEmpty(); }
  // Takes APicture as the icon's picture (alpha 0 transparent).
  void SetPicture(TSurface APicture) { fSurface = std::move(APicture); }
  // Drops the picture and gives it to the caller.
  TSurface ReleaseHandle();
};

class TPngImage : public TGraphic {
 public:
  void LoadFromStream(TStream& AStream) override;
  void SaveToStream(TStream& AStream) const override;
  void AssignTo(TGraphic& ADest) const override;
  void Assign(const TGraphic& ASource) override;
  // True after a PNG was read (its first chunk is the header) or a picture assigned.
  bool HasHeader() const { return fHasHeader; }
  // Partial transparency: the picture has an alpha channel or a transparency chunk.
  bool HasPartialTransparency() const { return fAlphaChannel; }
  // The palette of a palette picture, empty otherwise.
  const std::vector<TColor>& Palette() const { return fPalette; }

 private:
  bool fHasHeader = false;
  bool fAlphaChannel = false;
  std::vector<TColor> fPalette;
};

class TJPEGImage : public TGraphic {
 public:
  void LoadFromStream(TStream& AStream) override;
  // Quality 90.
  void SaveToStream(TStream& AStream) const override;
};

// The first frame of a GIF, on its logical screen (transparent where the frame leaves it).
class TGIFImage : public TGraphic {
 public:
  void LoadFromStream(TStream& AStream) override;
  void SaveToStream(TStream& AStream) const override;
};

// Enhanced metafiles are recognised but cannot be shown: there is no metafile renderer on
// this platform. Loading one and saving raise EInvalidGraphic.
class TMetafile : public TGraphic {
 public:
  void LoadFromStream(TStream& AStream) override;
  void SaveToStream(TStream& AStream) const override;
};

// Bitmap resources: pictures the program registers by name, made when they are loaded.
using TBitmapResourceProc = std::function<TSurface()>;
// Registers (or replaces) the resource AName.
void RegisterBitmapResource(const String& AName, TBitmapResourceProc AProc);
void UnregisterBitmapResource(const String& AName);
// Names compared ignoring ASCII case.
bool BitmapResourceExists(const String& AName);

// A picture of any registered format, chosen by file extension.
class TPicture {
 public:
  // Registers a file format: extension without the dot ("PNG"), description, class name
  // and the factory. A later registration of an extension replaces the earlier one.
  static void RegisterFileFormat(const String& AExtension, const String& ADescription, const String& AClassName,
                                 TGraphicFactory AFactory);
  // Removes every format of the class.
  static void UnregisterGraphicClass(const String& AClassName);
  // The factory of an extension (compared ignoring case), empty when none is registered.
  static TGraphicFactory FileFormatFactory(const String& AExtension);
  static String FileFormatDescription(const String& AExtension);

  TGraphic* Graphic() const { return fGraphic.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> AGraphic) { fGraphic = std::move(AGraphic); }
  // The graphic as a bitmap: a new, empty one when the picture holds none or another kind.
  TBitmap& Bitmap();
  // By the file's extension; raises EInvalidGraphic "Unknown picture file extension (.x)"
  // for an extension of no registered format.
  void LoadFromFile(const String& AFileName);

 private:
  std::unique_ptr<TGraphic> fGraphic;
};

}  // namespace nx_graphics
