// The pictures of a visual style: named 32-bit bitmaps (TseBitmap), links to a rectangle of
// one of them (TseBitmapLink, with a cache of copies scaled for a screen resolution), the
// owning list of a style's pictures (TseBitmapList), and the small text, token and canvas
// routines the whole style engine shares.
//
// A pixel is a raw 32-bit value 0xAARRGGBB (TseColor); the key colour red 127, green 0,
// blue 127 marks the transparent parts of a picture, and a pixel whose alpha is below 255
// counts as masked. In a stream a picture is its name, width, height and the pixels bottom
// row first, each pixel the bytes blue, green, red, alpha; in memory the pixels are a
// surface of the drawing layer, so the canvas draws them directly.
#pragma once

#include "platform/classes/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterCanvas.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nx_styles {

// What a style file's reader still has before the end of its stream.
inline Int64 BytesLeft(TStream& AStream) { return AStream.Size() - AStream.Position(); }

using nx_graphics::TCanvas;
using nx_graphics::TColor;
using nx_graphics::TPixel;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_graphics::TRegion;
using nx_graphics::TSize;
using nx_graphics::TSurface;

// A raw pixel value, 0xAARRGGBB.
using TseColor = uint32_t;
// The key colour as a colour value and as the raw pixel (alpha 0) pictures hold.
constexpr TColor kSeKeyColor = 0x7F007F;
constexpr TseColor kSeKeyPixel = 0x007F007F;
// The largest side of a picture read from a stream.
constexpr int kSeMaxBitmapSide = 16384;

// A style file or stream that is not well formed: a short read, a count or size that does
// not fit the bytes left, a value outside its range.
NX_DECLARE_EXCEPTION(EStyleFormatError, EReadError);

// ---- rectangles

// Positions, sizes and margins of a style file (any 32-bit value) and the rectangles objects
// are placed on are held within +-kSeMaxCoordinate, far beyond any screen: the sums and
// differences the drawing makes of a few of them then stay within 32 bits.
constexpr int kSeMaxCoordinate = nx_graphics::kMaxPlace;
// The largest screen resolution the style services draw at (64 times 96 dots per inch); a
// larger one is held at it, so scaled sizes and the glyphs drawn line by line stay bounded.
constexpr int kSeMaxDpi = 96 * 64;
constexpr int SeCoordinate(int64_t AValue) {
  return nx_graphics::HeldWithin(AValue, kSeMaxCoordinate);
}
constexpr TRect SeCoordinates(const TRect& R) {
  return TRect{SeCoordinate(R.Left), SeCoordinate(R.Top), SeCoordinate(R.Right), SeCoordinate(R.Bottom)};
}
// R held within the engine's coordinates (a rectangle may span the 32-bit plane), then inset by
// DX on the left and right and DY at the top and bottom.
constexpr TRect SeInset(const TRect& R, int DX, int DY) {
  const TRect h = SeCoordinates(R);
  return TRect{h.Left + DX, h.Top + DY, h.Right - DX, h.Bottom - DY};
}

// The null rectangle: empty, and as a clip rectangle "no clipping".
constexpr TRect kNullRect{-1, -1, -1, -1};
inline TRect OffsetRect(const TRect& R, int DX, int DY) {
  return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}
// Whether two rectangles share a pixel (empty rectangles share none).
bool RectsIntersect(const TRect& A, const TRect& B);

// The most pixels an off-screen picture made while drawing may have (256 MiB).
constexpr int64_t kSeMaxOffScreenPixels = int64_t(1) << 26;
// Whether a part drawn off screen at AWidth x AHeight can have its picture: both sides above
// 0 and within a surface's 32768 pixels, and no more than kSeMaxOffScreenPixels in all. A
// place that cannot (empty, inverted or beyond any screen) is drawn as nothing.
bool FitsOffScreen(int AWidth, int AHeight);

class TseBitmapLink;

class TseBitmap : public TObject {
 public:
  TseBitmap() = default;
  // The links to the picture still alive let go of it (they link nothing).
  ~TseBitmap() override;
  TseBitmap(const TseBitmap&) = delete;
  TseBitmap& operator=(const TseBitmap&) = delete;

  const String& Name() const { return fName; }
  void SetName(const String& AValue) { fName = AValue; }
  // Draw with the per-pixel alpha.
  bool AlphaBlend() const { return fAlphaBlend; }
  void SetAlphaBlend(bool AValue) { fAlphaBlend = AValue; }
  // Draw with the key colour transparent.
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool AValue) { fTransparent = AValue; }

  int Width() const { return fSurface.Width(); }
  int Height() const { return fSurface.Height(); }
  bool Empty() const { return fSurface.IsEmpty(); }
  // Resizes; every pixel becomes 0.
  void SetSize(int AWidth, int AHeight);
  // Raw pixel access; outside the picture 0 (and setting does nothing).
  TseColor Pixel(int AX, int AY) const;
  void SetPixel(int AX, int AY, TseColor AValue);
  TSurface& Surface() { return fSurface; }
  const TSurface& Surface() const { return fSurface; }
  // A canvas drawing on the picture's own pixels.
  TCanvas& Canvas();

  // Width, height and pixels of ASource (not its name or flags).
  void Assign(const TseBitmap& ASource);
  // Every pixel the raw value AColor.
  void Clear(TseColor AColor);
  // The alpha byte of every pixel, colours kept.
  void ClearAlpha(Byte AAlpha);

  // The picture (or its part ASrc) at natural size at (AX, AY), or into ADst.
  void Draw(TCanvas& ACanvas, int AX, int AY) const;
  void Draw(TCanvas& ACanvas, int AX, int AY, const TRect& ASrc) const;
  void Draw(TCanvas& ACanvas, const TRect& ADst) const;
  // The main draw: alpha blend when AlphaBlend, else key-colour transparency when
  // Transparent, else a plain copy (stretched when the sizes differ).
  void Draw(TCanvas& ACanvas, const TRect& ADst, const TRect& ASrc) const;
  // ADst filled with copies of ASrc from its top-left corner, the last row and column cut
  // (cut tiles take the top-left of ASrc).
  void Tile(TCanvas& ACanvas, const TRect& ADst, const TRect& ASrc) const;
  // As Tile, drawing only the tiles that meet ADstClip (all when it is empty), each whole.
  void TileClip(TCanvas& ACanvas, const TRect& ADst, const TRect& ADstClip, const TRect& ASrc) const;

  // The bitmap record: name, width, height, bottom-up BGRA pixels. Reading checks the sizes
  // against the bytes left (EStyleFormatError).
  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;

  // Quarter turns into ADest, which is sized Height x Width: counter-clockwise and clockwise.
  void Rotate90_1(TseBitmap& ADest) const;
  void Rotate90_2(TseBitmap& ADest) const;
  // Rows mirrored in place.
  void FlipVert();

  // A new link to the rectangle of this picture, named as the picture; the caller owns it.
  std::unique_ptr<TseBitmapLink> GetBitmapLink(const TRect& ARect);
  std::unique_ptr<TseBitmapLink> GetBitmapLink(const String& ARect);

  // The region of every pixel that is not the raw key pixel, moved by (AX, AY); none for
  // an empty picture.
  std::optional<TRegion> RegionFromMask(int AX, int AY) const;

 private:
  String fName;
  bool fAlphaBlend = false;
  bool fTransparent = false;
  TSurface fSurface;
  std::unique_ptr<nx_graphics::TRasterCanvas> fCanvas;
  // The links to this picture (a link tells the picture when it links another or goes).
  friend class TseBitmapLink;
  std::vector<TseBitmapLink*> fLinks;
};

// An ordered list of pictures that owns them.
class TseBitmapList : public TObject {
 public:
  TseBitmapList() = default;
  TseBitmapList(const TseBitmapList&) = delete;
  TseBitmapList& operator=(const TseBitmapList&) = delete;

  int Count() const { return static_cast<int>(fItems.size()); }
  // Nil when the index is outside the list.
  TseBitmap* GetImage(int AIndex) const;
  int IndexOf(const TseBitmap* AImage) const;
  // Takes the picture over; answers it.
  TseBitmap* Add(std::unique_ptr<TseBitmap> AImage);
  // Puts AImage in the place of the picture at AIndex and hands that one back.
  std::unique_ptr<TseBitmap> Replace(int AIndex, std::unique_ptr<TseBitmap> AImage);
  // Takes AImage out of the list and hands it back; nil when it is not in the list.
  std::unique_ptr<TseBitmap> Extract(const TseBitmap* AImage);
  void Reserve(size_t ACount) { fItems.reserve(ACount); }
  void Clear() { fItems.clear(); }

  // The first picture of the name (ASCII case ignored); nil if none.
  TseBitmap* GetBitmapByName(StringView AName) const;
  // New links owned by the caller; nil when the picture is not in the list.
  std::unique_ptr<TseBitmapLink> GetBitmapLink(TseBitmap* AImage, const TRect& ARect) const;
  std::unique_ptr<TseBitmapLink> GetBitmapLink(StringView AName, const TRect& ARect) const;
  std::unique_ptr<TseBitmapLink> GetBitmapLink(StringView AName, const String& ARect) const;

 private:
  std::vector<std::unique_ptr<TseBitmap>> fItems;
};

// A rectangle of a picture, named by the picture's name. Its published properties Name,
// Left, Top, Right and Bottom are its stored form inside a style object.
class TseBitmapLink : public TObject {
 public:
  TseBitmapLink() = default;
  ~TseBitmapLink() override;
  TseBitmapLink(const TseBitmapLink&) = delete;
  TseBitmapLink& operator=(const TseBitmapLink&) = delete;

  // The linked picture; nil once that picture is freed.
  TseBitmap* Image() const { return fImage; }
  void SetImage(TseBitmap* AImage);
  const TRect& Rect() const { return fRect; }
  void SetRect(const TRect& ARect) { fRect = SeCoordinates(ARect); }
  const String& Name() const { return fName; }
  void SetName(const String& AValue) { fName = AValue; }
  int Left() const { return fRect.Left; }
  int Top() const { return fRect.Top; }
  int Right() const { return fRect.Right; }
  int Bottom() const { return fRect.Bottom; }
  void SetLeft(int AValue) { fRect.Left = SeCoordinate(AValue); }
  void SetTop(int AValue) { fRect.Top = SeCoordinate(AValue); }
  void SetRight(int AValue) { fRect.Right = SeCoordinate(AValue); }
  void SetBottom(int AValue) { fRect.Bottom = SeCoordinate(AValue); }
  bool MaskedBorder() const { return fMaskedBorder; }
  bool MaskedAngles() const { return fMaskedAngles; }
  bool Masked() const { return fMasked; }

  // Picture, rectangle, name and the three masked flags (not the scaled cache).
  void Assign(const TseBitmapLink& ASource);
  // The link record: the name as a style string, then the four edges (32-bit signed).
  void LoadFromStream(TStream& AStream);
  void SaveToStream(TStream& AStream) const;

  // Sets the masked flags from the alpha of the linked part: with all margins 0 the first
  // masked pixel sets all three; otherwise masked pixels in the corners set MaskedAngles,
  // in the edges MaskedBorder and in the centre Masked.
  void CheckingMasked() { CheckingMasked(TRect{}); }
  void CheckingMasked(const TRect& AMargin);

  // A link (owned by the caller) to a copy of the linked part resampled to AWidth x AHeight
  // for the resolution ADPI; the copy is kept in the cache, one per resolution, and a later
  // call for the same resolution answers it whatever size it asks for. Nil when nothing is
  // linked or a size is not above 0.
  std::unique_ptr<TseBitmapLink> GetScaledBitmapLink(int AWidth, int AHeight, int ADPI);

  // A picture is set and the rectangle has an area.
  bool IsAssigned() const;

  // The linked part at natural size at (AX, AY) of a canvas or of a picture.
  void Draw(TCanvas& ACanvas, int AX, int AY) const;
  void Draw(TseBitmap& ABitmap, int AX, int AY) const;

 private:
  friend class TseBitmap;  // a picture that goes clears the links to it
  TseBitmap* fImage = nullptr;
  TRect fRect;
  String fName;
  bool fMaskedBorder = false;
  bool fMaskedAngles = false;
  bool fMasked = false;
  std::unique_ptr<TseBitmapList> fScaledBitmaps;
};

// Registers TseBitmapLink's published properties (done by the style engine's start; more
// calls do nothing).
void RegisterBitmapLinkClass();

// ---- shared routines

// A style string: a 32-bit unsigned count of UTF-16 code units, then the code units.
// Reading checks the count against the bytes left (EStyleFormatError).
String ReadStyleString(TStream& AStream);
void WriteStyleString(TStream& AStream, StringView AText);
// The text before the first separator (space ( ) , : ; =), trimmed; the source loses it and
// the separator. Without a separator the whole source, trimmed, and the source empties.
String NextWord(String& ASource);
// The same with the given separator characters.
String CutToken(String& ASource, StringView ASeparators);
// Four NextWord tokens as Left, Top, Right, Bottom; (0, 0, 0, 0) when one is no integer.
TRect TextToRect(StringView AText);
// ARect moved to the centre of ABounds (offsets truncated toward zero).
TRect CenterRectIn(const TRect& ARect, const TRect& ABounds);
// The text drawn with a clear background; answers DrawText's result.
int DrawTextTransparent(TCanvas& ACanvas, const String& AText, TRect& ARect, unsigned AFlags);
// The text turned by a quarter (clockwise or not) drawn into ARect.
int DrawTextRotated(TCanvas& ACanvas, const String& AText, const TRect& ARect, unsigned AFlags, bool AClockwise);
// The width of the text laid out with AFlags and DT_CALCRECT.
int MeasureTextWidth(TCanvas& ACanvas, const String& AText, unsigned AFlags);
void FillRectSolid(TCanvas& ACanvas, const TRect& ARect, TColor AColor);
void OutlineRect(TCanvas& ACanvas, const TRect& ARect, TColor AColor);
void FillRoundedRect(TCanvas& ACanvas, const TRect& ARect, int ARadius, TColor AColor);
// A frame-control glyph (platform/graphics/FrameControls) in one colour.
void DrawSystemGlyph(TCanvas& ACanvas, const TRect& ARect, unsigned AType, unsigned AState, TColor AColor);
// The text, or when it is wider than AMaxWidth its longest start that fits with "..."
// after it ("..." alone when not even the first character fits).
String FitTextWithEllipsis(TCanvas& ACanvas, const String& AText, int AMaxWidth);
// The lowest and third bytes exchanged.
constexpr uint32_t SwapRedBlue(uint32_t AValue) {
  return (AValue & 0xFF00FF00u) | ((AValue & 0xFFu) << 16) | ((AValue >> 16) & 0xFFu);
}
// The colour (system colours resolved) as an opaque raw pixel.
inline TseColor RawOf(TColor AColor) {
  return 0xFF000000u | SwapRedBlue(static_cast<uint32_t>(nx_graphics::ColorToRGB(AColor)) & 0xFFFFFFu);
}

}  // namespace nx_styles
