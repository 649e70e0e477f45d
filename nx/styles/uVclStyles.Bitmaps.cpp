/*
 * Keeps the pictures of a style, the links that name a rectangle of a picture, and the text,
 * stream and drawing helpers around them. Surfaces hold red in the lowest byte while TseColor
 * values and stored pixels start with blue, so colours are exchanged whenever they cross that
 * border. A picture lists the links that point at it and clears their pointers when it dies, so a
 * link may outlive its picture and then draws nothing. The drawing methods of pictures and links
 * end in one Draw, which chooses between alpha, key colour and plain copy. Sizes read from a
 * stream are tested against the bytes left before memory is taken for them.
 */
#include "nx/styles/uVclStyles.Bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/classes/TypInfo.h"
#include "platform/graphics/FrameControls.h"

namespace nx_styles {

using namespace nx_graphics;

namespace {

// A surface pixel (red in the lowest byte) and the raw value (blue in the lowest byte) are
// the same bytes with red and blue exchanged.
constexpr TPixel ToPixel(TseColor AValue) { return SwapRedBlue(AValue); }
constexpr TseColor ToRaw(TPixel AValue) { return SwapRedBlue(AValue); }

bool IsMasked(TPixel APixel) { return PixelAlpha(APixel) < 255; }

[[noreturn]] void BadRecord(const String& AWhat) { throw EStyleFormatError(u"Style data: " + AWhat); }

// The linked part resampled to AWidth x AHeight with a linear filter over premultiplied
// colours, so transparent pixels do not darken the edges.
TSurface ResampleLinear(const TSurface& ASource, int AWidth, int AHeight) {
  TSurface result(AWidth, AHeight, 0);
  const int sw = ASource.Width(), sh = ASource.Height();
  if (sw == 0 || sh == 0) return result;
  // The two neighbouring source positions that a target position is mixed from, along one axis.
  struct TTap {
    int I0, I1;
    int W1;  // weight of I1 in 1/256
  };
  // Matches pixel centres, not corners. Going from 2 to 4 pixels gives the positions -0.25, 0.25,
  // 0.75 and 1.25. The ends are clamped to 0 and 1, and the middle two mix the source pixels with
  // W1 of 64 and 192.
  auto taps = [](int ADst, int ASrc) {
    std::vector<TTap> t(static_cast<size_t>(ADst));
    for (int i = 0; i < ADst; ++i) {
      double pos = (i + 0.5) * ASrc / ADst - 0.5;
      pos = std::clamp(pos, 0.0, static_cast<double>(ASrc - 1));
      const int i0 = static_cast<int>(std::floor(pos));
      const int i1 = std::min(i0 + 1, ASrc - 1);
      t[static_cast<size_t>(i)] = TTap{i0, i1, static_cast<int>(std::lround((pos - i0) * 256))};
    }
    return t;
  };
  const std::vector<TTap> xs = taps(AWidth, sw), ys = taps(AHeight, sh);
  // Premultiplied channels r, g, b, a of one pixel.
  auto channels = [](TPixel p, int* c) {
    const int a = PixelAlpha(p);
    c[0] = (p & 0xFF) * a;
    c[1] = ((p >> 8) & 0xFF) * a;
    c[2] = ((p >> 16) & 0xFF) * a;
    // Alpha is multiplied by 255 so that it has the same scale as the premultiplied colours and
    // can pass through the same mixing.
    c[3] = a * 255;
  };
  for (int y = 0; y < AHeight; ++y) {
    const TTap& ty = ys[static_cast<size_t>(y)];
    const TPixel* r0 = ASource.Row(ty.I0);
    const TPixel* r1 = ASource.Row(ty.I1);
    TPixel* out = result.Row(y);
    for (int x = 0; x < AWidth; ++x) {
      const TTap& tx = xs[static_cast<size_t>(x)];
      int p00[4], p01[4], p10[4], p11[4];
      channels(r0[tx.I0], p00);
      channels(r0[tx.I1], p01);
      channels(r1[tx.I0], p10);
      channels(r1[tx.I1], p11);
      int64_t v[4];
      for (int k = 0; k < 4; ++k) {
        // A full channel reaches 255 * 255 * 65536 = 4,261,478,400 after both axes, which is too
        // much for a signed 32-bit value.
        const int64_t top = int64_t(p00[k]) * (256 - tx.W1) + int64_t(p01[k]) * tx.W1;
        const int64_t bottom = int64_t(p10[k]) * (256 - tx.W1) + int64_t(p11[k]) * tx.W1;
        v[k] = top * (256 - ty.W1) + bottom * ty.W1;  // scaled by 65536
      }
      // Half the divisor is added to round to the nearest value: an opaque and a clear pixel in
      // equal parts give 127.5, which becomes 128.
      const int64_t a = (v[3] + (int64_t(255) << 15)) / (int64_t(255) << 16);  // 0..255
      // A fully transparent result has no colour to recover, and the division by alpha below would
      // be a division by zero.
      if (a <= 0) {
        out[x] = 0;
        continue;
      }
      auto colour = [&](int k) {
        // Dividing by alpha takes the premultiplication back: red 200 mixed equally with a clear
        // pixel returns as 199 at alpha 128, not as a darkened 100. The clamp is needed because
        // alpha was rounded first: 255 at a true alpha of 1.4, rounded to 1, would come out as
        // 357.
        return static_cast<TPixel>(std::clamp<int64_t>((v[k] + (a << 15)) / (a << 16), 0, 255));
      };
      out[x] = MakePixel(static_cast<int>(colour(0)), static_cast<int>(colour(1)), static_cast<int>(colour(2)),
                         static_cast<int>(a));
    }
  }
  return result;
}

}  // namespace

// Right and bottom edges are exclusive, so rectangles that only touch, such as 0..10 and 10..20,
// do not intersect.
bool RectsIntersect(const TRect& A, const TRect& B) {
  return !A.IsEmpty() && !B.IsEmpty() && A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// The routines here that make a work surface from a caller's size ask this first. It also refuses
// zero and negative sides, so they need no separate test for an empty place.
bool FitsOffScreen(int AWidth, int AHeight) {
  constexpr int kMaxSide = 32768;  // a surface's largest side
  return AWidth > 0 && AHeight > 0 && AWidth <= kMaxSide && AHeight <= kMaxSide &&
         int64_t(AWidth) * AHeight <= kSeMaxOffScreenPixels;
}

// ---------------------------------------------------------------------------
// TseBitmap

TseBitmap::~TseBitmap() {
  // The pointers are cleared directly, because SetImage would remove entries from fLinks while
  // this loop walks it.
  for (TseBitmapLink* link : fLinks) link->fImage = nullptr;
}

// The old pixels are lost and the new ones start fully transparent. The canvas made for the former
// surface is dropped, so a reference taken from Canvas() earlier must not be used after this call;
// the same holds for Assign.
void TseBitmap::SetSize(int AWidth, int AHeight) {
  fSurface = TSurface(AWidth, AHeight, 0);
  fCanvas.reset();
}

TseColor TseBitmap::Pixel(int AX, int AY) const { return ToRaw(fSurface.Pixel(AX, AY)); }

void TseBitmap::SetPixel(int AX, int AY, TseColor AValue) { fSurface.SetPixel(AX, AY, ToPixel(AValue)); }

TCanvas& TseBitmap::Canvas() {
  if (!fCanvas) fCanvas = std::make_unique<TRasterCanvas>(fSurface);
  return *fCanvas;
}

// Copies the pixels only: the name, the drawing flags and the links of this picture stay as they
// are.
void TseBitmap::Assign(const TseBitmap& ASource) {
  if (&ASource == this) return;
  fSurface = ASource.fSurface;
  fCanvas.reset();
}

void TseBitmap::Clear(TseColor AColor) { fSurface.Fill(ToPixel(AColor)); }

// Gives every pixel the alpha AAlpha and leaves its colour alone, so 255 makes the whole picture
// opaque.
void TseBitmap::ClearAlpha(Byte AAlpha) {
  const TPixel alpha = static_cast<TPixel>(AAlpha) << 24;
  for (TPixel& p : fSurface.Pixels()) p = (p & 0x00FFFFFFu) | alpha;
}

void TseBitmap::Draw(TCanvas& ACanvas, int AX, int AY) const {
  Draw(ACanvas, TRect{AX, AY, AX + Width(), AY + Height()}, fSurface.BoundsRect());
}

void TseBitmap::Draw(TCanvas& ACanvas, int AX, int AY, const TRect& ASrc) const {
  Draw(ACanvas, TRect{AX, AY, AX + ASrc.Width(), AY + ASrc.Height()}, ASrc);
}

void TseBitmap::Draw(TCanvas& ACanvas, const TRect& ADst) const { Draw(ACanvas, ADst, fSurface.BoundsRect()); }

// Alpha blending wins when both flags are set. The key colour is looked at only for a transparent
// picture without alpha blending.
void TseBitmap::Draw(TCanvas& ACanvas, const TRect& ADst, const TRect& ASrc) const {
  if (fAlphaBlend) {
    ACanvas.AlphaDraw(ADst, fSurface, ASrc, 255, true);
  } else if (fTransparent) {
    ACanvas.TransparentDraw(ADst, fSurface, ASrc, kSeKeyColor);
  } else {
    // StretchDraw follows the canvas's copy mode, so a plain copy is forced for this call and the
    // caller's mode is put back.
    const TCopyMode mode = ACanvas.CopyMode;
    ACanvas.CopyMode = TCopyMode::cmSrcCopy;
    ACanvas.StretchDraw(ADst, fSurface, ASrc);
    ACanvas.CopyMode = mode;
  }
}

// The empty rectangle tells TileClip that there is no extra clip.
void TseBitmap::Tile(TCanvas& ACanvas, const TRect& ADst, const TRect& ASrc) const {
  TileClip(ACanvas, ADst, TRect{}, ASrc);
}

// Tiles are counted from the top left corner of ADst, so the pattern does not shift when only a
// part is repainted. In a place 100 wide, a tile 30 wide gives columns 0 to 3, the last one cut to
// 90..100.
void TseBitmap::TileClip(TCanvas& ACanvas, const TRect& ADst, const TRect& ADstClip, const TRect& ASrc) const {
  // The places may span the whole 32-bit plane: sizes and tile positions are taken in 64 bits.
  const int64_t w = int64_t{ASrc.Right} - ASrc.Left, h = int64_t{ASrc.Bottom} - ASrc.Top;
  if (w <= 0 || h <= 0 || ADst.IsEmpty()) return;
  // Only the tiles that meet the canvas's clip (and ADstClip when given) are drawn, so a
  // large place tiled with a small picture costs what can show.
  TRect visible = nx_graphics::IntersectRect(ADst, ACanvas.ClipBounds());
  // An empty ADstClip means no restriction, not that nothing is visible.
  if (!ADstClip.IsEmpty()) visible = nx_graphics::IntersectRect(visible, ADstClip);
  if (visible.IsEmpty()) return;
  // The last visible pixel is Right - 1, as the edge is exclusive. With tiles 30 wide from 0, a
  // visible span of 35..60 needs column 1 only (35 / 30 and 59 / 30), while 35..65 needs columns 1
  // and 2.
  const int64_t firstColumn = (visible.Left - int64_t{ADst.Left}) / w, lastColumn = (visible.Right - 1 - int64_t{ADst.Left}) / w;
  const int64_t firstRow = (visible.Top - int64_t{ADst.Top}) / h, lastRow = (visible.Bottom - 1 - int64_t{ADst.Top}) / h;
  for (int64_t c = firstColumn; c <= lastColumn; ++c) {
    for (int64_t r = firstRow; r <= lastRow; ++r) {
      // A tile starts inside ADst, so its edges, cut at ADst's, are 32-bit coordinates.
      const int64_t left = ADst.Left + c * w, top = ADst.Top + r * h;
      const int64_t right = std::min<int64_t>(left + w, ADst.Right), bottom = std::min<int64_t>(top + h, ADst.Bottom);
      const TRect tile{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
      // A tile cut at the edge of ADst takes an equally cut source, since otherwise Draw would
      // squeeze the whole picture into the smaller place.
      const TRect src = (right - left == w && bottom - top == h)
                            ? ASrc
                            : TRect{ASrc.Left, ASrc.Top, static_cast<int>(ASrc.Left + (right - left)),
                                    static_cast<int>(ASrc.Top + (bottom - top))};
      Draw(ACanvas, tile, src);
    }
  }
}

void TseBitmap::LoadFromStream(TStream& AStream) {
  // The name is read first, so the errors below can say which picture they are about.
  fName = ReadStyleString(AStream);
  int32_t size[2];
  AStream.ReadBuffer(size, 8);
  const int width = size[0], height = size[1];
  // A record without rows, or with a width no picture can have, carries no pixels.
  if (height <= 0 || width <= 0) {
    SetSize(0, 0);
    return;
  }
  if (width > kSeMaxBitmapSide || height > kSeMaxBitmapSide)
    BadRecord(u"picture \"" + fName + u"\" is larger than " + IntToStr(kSeMaxBitmapSide) + u" pixels on a side");
  // Four bytes are stored per pixel, so 100 x 50 needs 20,000 bytes. The test comes before
  // SetSize, so a size that the stream cannot fill fails before the surface is made.
  const Int64 bytes = Int64(width) * height * 4;
  if (bytes > BytesLeft(AStream)) BadRecord(u"picture \"" + fName + u"\" has fewer pixels than its size");
  SetSize(width, height);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // Rows are stored from the bottom up, and SaveToStream writes them in the same order.
  for (int y = height - 1; y >= 0; --y) {
    AStream.ReadBuffer(row.data(), static_cast<NativeInt>(row.size()));
    TPixel* out = fSurface.Row(y);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &row[static_cast<size_t>(x) * 4];  // blue, green, red, alpha
      out[x] = MakePixel(p[2], p[1], p[0], p[3]);
    }
  }
}

void TseBitmap::SaveToStream(TStream& AStream) const {
  WriteStyleString(AStream, fName);
  const int32_t size[2] = {Width(), Height()};
  AStream.WriteBuffer(size, 8);
  std::vector<uint8_t> row(static_cast<size_t>(Width()) * 4);
  for (int y = Height() - 1; y >= 0; --y) {
    const TPixel* in = fSurface.Row(y);
    for (int x = 0; x < Width(); ++x) {
      uint8_t* p = &row[static_cast<size_t>(x) * 4];
      // The surface pixel 0x80112233 is written as the bytes 11 22 33 80: blue, green, red and
      // alpha.
      p[0] = static_cast<uint8_t>(in[x] >> 16);
      p[1] = static_cast<uint8_t>(in[x] >> 8);
      p[2] = static_cast<uint8_t>(in[x]);
      p[3] = static_cast<uint8_t>(in[x] >> 24);
    }
    AStream.WriteBuffer(row.data(), static_cast<NativeInt>(row.size()));
  }
}

// A quarter turn counter-clockwise: the top right pixel lands at the top left. ADest is not
// resized here, so it must already be as wide as this picture is high and as high as it is wide,
// and it must be another picture.
void TseBitmap::Rotate90_1(TseBitmap& ADest) const {
  const int w = Width(), h = Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ADest.fSurface.SetPixel(y, w - 1 - x, fSurface.Row(y)[x]);
}

// The quarter turn clockwise, with the same demands on ADest: the top left pixel lands at the top
// right.
void TseBitmap::Rotate90_2(TseBitmap& ADest) const {
  const int w = Width(), h = Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ADest.fSurface.SetPixel(h - 1 - y, x, fSurface.Row(y)[x]);
}

// Swaps rows from the outside in. With 5 rows, 0 and 4 and then 1 and 3 change places, and the
// middle row stays.
void TseBitmap::FlipVert() {
  const int h = Height();
  for (int r = 0; r < h / 2; ++r) std::swap_ranges(fSurface.Row(r), fSurface.Row(r) + Width(), fSurface.Row(h - 1 - r));
}

// The caller owns the link, and the picture only notes it in its list. The link takes the
// picture's name as well, because its stream record holds the name and not the pointer.
std::unique_ptr<TseBitmapLink> TseBitmap::GetBitmapLink(const TRect& ARect) {
  auto link = std::make_unique<TseBitmapLink>();
  link->SetImage(this);
  link->SetName(fName);
  link->SetRect(ARect);
  return link;
}

std::unique_ptr<TseBitmapLink> TseBitmap::GetBitmapLink(const String& ARect) {
  return GetBitmapLink(TextToRect(ARect));
}

std::optional<TRegion> TseBitmap::RegionFromMask(int AX, int AY) const {
  if (Empty()) return std::nullopt;
  return TRegion::FromPixelKey(fSurface, ToPixel(kSeKeyPixel), AX, AY);
}

// ---------------------------------------------------------------------------
// TseBitmapList

TseBitmap* TseBitmapList::GetImage(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) return nullptr;
  return fItems[static_cast<size_t>(AIndex)].get();
}

int TseBitmapList::IndexOf(const TseBitmap* AImage) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[static_cast<size_t>(i)].get() == AImage) return i;
  return -1;
}

TseBitmap* TseBitmapList::Add(std::unique_ptr<TseBitmap> AImage) {
  fItems.push_back(std::move(AImage));
  return fItems.back().get();
}

// Hands the former picture back to the caller, with its links still attached to it. An index out
// of range throws from at(), whereas GetImage answers null.
std::unique_ptr<TseBitmap> TseBitmapList::Replace(int AIndex, std::unique_ptr<TseBitmap> AImage) {
  std::swap(fItems.at(static_cast<size_t>(AIndex)), AImage);
  return AImage;
}

// Moves the ownership out without destroying the picture, so its address and the links to it stay
// valid.
std::unique_ptr<TseBitmap> TseBitmapList::Extract(const TseBitmap* AImage) {
  const int index = IndexOf(AImage);
  if (index < 0) return nullptr;
  std::unique_ptr<TseBitmap> image = std::move(fItems[static_cast<size_t>(index)]);
  fItems.erase(fItems.begin() + index);
  return image;
}

// Names are compared without regard to case, and among equal names the one added first is found.
TseBitmap* TseBitmapList::GetBitmapByName(StringView AName) const {
  for (const auto& b : fItems)
    if (SameText(b->Name(), AName)) return b.get();
  return nullptr;
}

// A picture that is not in this list is refused like a null one.
std::unique_ptr<TseBitmapLink> TseBitmapList::GetBitmapLink(TseBitmap* AImage, const TRect& ARect) const {
  if (!AImage || IndexOf(AImage) < 0) return nullptr;
  return AImage->GetBitmapLink(ARect);
}

std::unique_ptr<TseBitmapLink> TseBitmapList::GetBitmapLink(StringView AName, const TRect& ARect) const {
  TseBitmap* image = GetBitmapByName(AName);
  return image ? image->GetBitmapLink(ARect) : nullptr;
}

// A text that is no rectangle becomes the empty one, so a known name still gives a link, but one
// for which IsAssigned is false.
std::unique_ptr<TseBitmapLink> TseBitmapList::GetBitmapLink(StringView AName, const String& ARect) const {
  return GetBitmapLink(AName, TextToRect(ARect));
}

// ---------------------------------------------------------------------------
// TseBitmapLink

TseBitmapLink::~TseBitmapLink() { SetImage(nullptr); }

// Keeps both sides in step: the link leaves the former picture's list before it enters the new
// one. The early return prevents a second entry for the same picture. The last entry fills the
// gap, so the order in fLinks means nothing.
void TseBitmapLink::SetImage(TseBitmap* AImage) {
  if (fImage == AImage) return;
  if (fImage) {
    std::vector<TseBitmapLink*>& links = fImage->fLinks;
    auto it = std::find(links.begin(), links.end(), this);
    if (it != links.end()) {
      *it = links.back();
      links.pop_back();
    }
  }
  fImage = AImage;
  if (fImage) fImage->fLinks.push_back(this);
}

void TseBitmapLink::Assign(const TseBitmapLink& ASource) {
  if (&ASource == this) return;
  SetImage(ASource.fImage);
  fRect = ASource.fRect;
  fName = ASource.fName;
  fMaskedBorder = ASource.fMaskedBorder;
  fMaskedAngles = ASource.fMaskedAngles;
  fMasked = ASource.fMasked;
}

// Reads the name and the rectangle but attaches no picture: the pointer stays as it was until
// SetImage is called.
void TseBitmapLink::LoadFromStream(TStream& AStream) {
  fName = ReadStyleString(AStream);
  int32_t edges[4];
  AStream.ReadBuffer(edges, 16);
  SetRect(TRect{edges[0], edges[1], edges[2], edges[3]});
}

void TseBitmapLink::SaveToStream(TStream& AStream) const {
  WriteStyleString(AStream, fName);
  const int32_t edges[4] = {fRect.Left, fRect.Top, fRect.Right, fRect.Bottom};
  AStream.WriteBuffer(edges, 16);
}

// Notes where the linked part has pixels that are not fully opaque, with the margins dividing it
// into corners, edges and centre. For a part of 30 x 20 with margins of 5, the centre is 5..25 by
// 5..15. Without a picture all three flags stay false.
void TseBitmapLink::CheckingMasked(const TRect& AMargin) {
  fMaskedBorder = fMaskedAngles = fMasked = false;
  if (!fImage) return;
  const TSurface& s = fImage->Surface();
  const int ml = AMargin.Left, mt = AMargin.Top, mr = AMargin.Right, mb = AMargin.Bottom;
  const TRect& r = fRect;
  // The rectangle may reach beyond the picture, so only the part that has pixels is scanned.
  const int x0 = std::max(r.Left, 0), x1 = std::min(r.Right, s.Width());
  const int y0 = std::max(r.Top, 0), y1 = std::min(r.Bottom, s.Height());
  const bool noMargins = ml == 0 && mt == 0 && mr == 0 && mb == 0;
  const TRect corners[4] = {{r.Left, r.Top, r.Left + ml, r.Top + mt},
                            {r.Right - mr, r.Top, r.Right, r.Top + mt},
                            {r.Right - mr, r.Bottom - mb, r.Right, r.Bottom},
                            {r.Left, r.Bottom - mb, r.Left + ml, r.Bottom}};
  const TRect edges[4] = {{r.Left + ml, r.Top, r.Right - mr, r.Top + mt},
                          {r.Left + ml, r.Bottom - mb, r.Right - mr, r.Bottom},
                          {r.Left, r.Top + mt, r.Left + ml, r.Bottom - mb},
                          {r.Right - mr, r.Top + mt, r.Right, r.Bottom - mb}};
  const TRect centre{r.Left + ml, r.Top + mt, r.Right - mr, r.Bottom - mb};
  for (int y = y0; y < y1; ++y) {
    const TPixel* row = s.Row(y);
    for (int x = x0; x < x1; ++x) {
      if (!IsMasked(row[x])) continue;
      // Without margins there are no separate zones, so the first such pixel sets all three flags
      // and ends the scan.
      if (noMargins) {
        fMaskedBorder = fMaskedAngles = fMasked = true;
        return;
      }
      for (const TRect& c : corners) fMaskedAngles = fMaskedAngles || c.Contains(x, y);
      for (const TRect& e : edges) fMaskedBorder = fMaskedBorder || e.Contains(x, y);
      fMasked = fMasked || centre.Contains(x, y);
    }
  }
}

// The scaled picture is kept in this link's own list under the DPI as its name, and the result is
// a link to it. When this link is destroyed, that picture goes too and the returned link loses its
// image.
std::unique_ptr<TseBitmapLink> TseBitmapLink::GetScaledBitmapLink(int AWidth, int AHeight, int ADPI) {
  if (!fImage || !FitsOffScreen(AWidth, AHeight) || !FitsOffScreen(fRect.Width(), fRect.Height())) return nullptr;
  if (!fScaledBitmaps) fScaledBitmaps = std::make_unique<TseBitmapList>();
  const String key = IntToStr(ADPI);
  if (fScaledBitmaps->Count() > 0)
    if (TseBitmap* cached = fScaledBitmaps->GetBitmapByName(key))
      return cached->GetBitmapLink(TRect{0, 0, AWidth, AHeight});
  // The linked part drawn as the picture's flags say onto a transparent work picture, then
  // resampled into the scaled picture, which draws with its alpha.
  TSurface work(fRect.Width(), fRect.Height(), 0);
  TRasterCanvas canvas(work);
  fImage->Draw(canvas, work.BoundsRect(), fRect);
  auto scaled = std::make_unique<TseBitmap>();
  scaled->SetName(key);
  // Replacing the surface directly is possible here because no canvas has been made for the new
  // picture yet.
  scaled->Surface() = ResampleLinear(work, AWidth, AHeight);
  scaled->SetAlphaBlend(true);
  TseBitmap* kept = fScaledBitmaps->Add(std::move(scaled));
  return kept->GetBitmapLink(TRect{0, 0, kept->Width(), kept->Height()});
}

bool TseBitmapLink::IsAssigned() const {
  return fImage != nullptr && int64_t(fRect.Right - fRect.Left) * (fRect.Bottom - fRect.Top) > 0;
}

void TseBitmapLink::Draw(TCanvas& ACanvas, int AX, int AY) const {
  if (fImage) fImage->Draw(ACanvas, AX, AY, fRect);
}

void TseBitmapLink::Draw(TseBitmap& ABitmap, int AX, int AY) const {
  if (fImage) fImage->Draw(ABitmap.Canvas(), AX, AY, fRect);
}

// The static initialiser runs once, so calling this again does not publish the class twice.
void RegisterBitmapLinkClass() {
  static const bool registered = [] {
    NxPublishClass<TseBitmapLink>(u"TseBitmapLink")
        .Str(
            u"Name", [](TseBitmapLink& l) { return l.Name(); }, [](TseBitmapLink& l, const String& v) { l.SetName(v); })
        .Int(
            u"Left", [](TseBitmapLink& l) { return l.Left(); }, [](TseBitmapLink& l, Int64 v) { l.SetLeft(int(v)); })
        .Int(
            u"Top", [](TseBitmapLink& l) { return l.Top(); }, [](TseBitmapLink& l, Int64 v) { l.SetTop(int(v)); })
        .Int(
            u"Right", [](TseBitmapLink& l) { return l.Right(); }, [](TseBitmapLink& l, Int64 v) { l.SetRight(int(v)); })
        .Int(
            u"Bottom", [](TseBitmapLink& l) { return l.Bottom(); },
            [](TseBitmapLink& l, Int64 v) { l.SetBottom(int(v)); });
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------
// Shared routines

String ReadStyleString(TStream& AStream) {
  uint32_t count = 0;
  AStream.ReadBuffer(&count, 4);
  // The count is in UTF-16 units of two bytes. It is widened before doubling, as a large count
  // would overflow 32 bits, and tested before the string is allocated.
  if (Int64(count) * 2 > BytesLeft(AStream)) BadRecord(u"a text is longer than the data left");
  String text(count, u'\0');
  if (count) AStream.ReadBuffer(text.data(), NativeInt(count) * 2);
  return text;
}

// Writes what ReadStyleString reads: "AB" becomes the count 2 and four bytes of text.
void WriteStyleString(TStream& AStream, StringView AText) {
  const uint32_t count = static_cast<uint32_t>(AText.size());
  AStream.WriteBuffer(&count, 4);
  if (count) AStream.WriteBuffer(AText.data(), NativeInt(count) * 2);
}

// Takes the text before the first separator and removes both from ASource; without a separator the
// whole rest is the token. Each separator ends a token, so two in a row give an empty one between
// them.
String CutToken(String& ASource, StringView ASeparators) {
  const size_t at = ASource.find_first_of(ASeparators);
  String token;
  if (at == String::npos) {
    token = Trim(ASource);
    ASource.clear();
  } else {
    token = Trim(StringView(ASource).substr(0, at));
    ASource.erase(0, at + 1);
  }
  return token;
}

String NextWord(String& ASource) { return CutToken(ASource, u" (),:;="); }

// Expects four integers with a single separator between them, as in "0,0,16,16". With "0, 0, 16,
// 16" the blank after the comma yields an empty word, and the answer is the empty rectangle. Text
// after the fourth number is ignored.
TRect TextToRect(StringView AText) {
  String rest(AText);
  int edges[4];
  for (int& e : edges)
    if (!TryStrToInt(NextWord(rest), e)) return TRect{};
  return TRect{edges[0], edges[1], edges[2], edges[3]};
}

// Keeps the size of ARect and ignores its position. A width of 10 in 0..25 gives 7..17, and a
// width of 30 sticks out on both sides as -2..28.
TRect CenterRectIn(const TRect& ARect, const TRect& ABounds) {
  // Rectangles may span the whole 32-bit plane: widths are taken in 64 bits, and an edge
  // beyond the plane stops at its end.
  auto edge = [](int64_t AValue) { return HeldWithinPlane(AValue); };
  const int64_t width = int64_t{ARect.Right} - ARect.Left, height = int64_t{ARect.Bottom} - ARect.Top;
  const int64_t left = ABounds.Left + (int64_t{ABounds.Right} - ABounds.Left - width) / 2;
  const int64_t top = ABounds.Top + (int64_t{ABounds.Bottom} - ABounds.Top - height) / 2;
  return TRect{edge(left), edge(top), edge(left + width), edge(top + height)};
}

// The clear brush keeps DrawText from painting a background behind the letters. ARect is passed on
// by reference, so flags that calculate the rectangle change the caller's.
int DrawTextTransparent(TCanvas& ACanvas, const String& AText, TRect& ARect, unsigned AFlags) {
  const TBrushStyle style = ACanvas.Brush.Style;
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  const int result = ACanvas.DrawText(AText, ARect, AFlags);
  ACanvas.Brush.Style = style;
  return result;
}

// Writes the text level on a work picture with the sides exchanged, then turns it pixel by pixel.
// For a place 20 wide and 100 high the work picture is 100 x 20, and its top left pixel goes to
// (19, 0) clockwise or to (0, 99) otherwise. The answer is DrawText's for the level text.
int DrawTextRotated(TCanvas& ACanvas, const String& AText, const TRect& ARect, unsigned AFlags, bool AClockwise) {
  const int w = std::max(ARect.Width(), 0), h = std::max(ARect.Height(), 0);
  if (!FitsOffScreen(w, h)) return 0;
  TseBitmap result;
  result.SetSize(w, h);
  result.Clear(kSeKeyPixel);
  TseBitmap work;
  work.SetSize(h, w);
  work.Clear(kSeKeyPixel);
  work.Canvas().Font = ACanvas.Font;
  TRect area{0, 0, h, w};
  const int answer = DrawTextTransparent(work.Canvas(), AText, area, AFlags);
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < h; ++x) {
      const TseColor p = work.Pixel(x, y);
      // Pixels that still have the key colour are background and are left out. Alpha is masked
      // off, so the colour alone decides.
      if ((p & 0xFFFFFFu) == (kSeKeyPixel & 0xFFFFFFu)) continue;
      if (AClockwise)
        result.SetPixel(w - 1 - y, x, p);
      else
        result.SetPixel(y, h - 1 - x, p);
    }
  result.SetTransparent(true);
  result.Draw(ACanvas, ARect.Left, ARect.Top);
  return answer;
}

// DT_CALCRECT measures without drawing, and as the rectangle starts at 0, its right edge is the
// width.
int MeasureTextWidth(TCanvas& ACanvas, const String& AText, unsigned AFlags) {
  TRect r{0, 0, 0, 0};
  ACanvas.DrawText(AText, r, AFlags | DT_CALCRECT);
  return r.Right;
}

// The brush is left as set here, and the two routines below leave brush and pen changed too, so a
// caller that needs the former values has to keep them.
void FillRectSolid(TCanvas& ACanvas, const TRect& ARect, TColor AColor) {
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = AColor;
  ACanvas.FillRect(ARect);
}

void OutlineRect(TCanvas& ACanvas, const TRect& ARect, TColor AColor) {
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.Pen.Style = TPenStyle::psSolid;
  ACanvas.Pen.Color = AColor;
  ACanvas.Rectangle(ARect);
}

// RoundRect draws its border with the pen, so the pen gets the fill colour to leave no visible
// outline.
void FillRoundedRect(TCanvas& ACanvas, const TRect& ARect, int ARadius, TColor AColor) {
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = AColor;
  ACanvas.Pen.Style = TPenStyle::psSolid;
  ACanvas.Pen.Color = AColor;
  ACanvas.RoundRect(ARect, ARadius, ARadius);
}

// Lets the system draw the control on a work picture and keeps only its black pixels as the glyph.
// They take AColor, and the others become the key colour, which the transparent drawing leaves
// out. Nothing is drawn when the place does not fit or the system call fails.
void DrawSystemGlyph(TCanvas& ACanvas, const TRect& APlace, unsigned AType, unsigned AState, TColor AColor) {
  // Held within the engine's coordinates first: the place may span the 32-bit plane.
  const TRect ARect = SeCoordinates(APlace);
  const int w = ARect.Width(), h = ARect.Height();
  if (!FitsOffScreen(w, h)) return;
  TseBitmap glyph;
  glyph.SetSize(w, h);
  if (!DrawFrameControl(glyph.Canvas(), TRect{0, 0, w, h}, AType, AState)) return;
  // ColorToRGB resolves system colours and gives red in the lowest byte, so red 0x0000FF becomes
  // 0xFFFF0000 here.
  const TseColor colour = 0xFF000000u | SwapRedBlue(static_cast<uint32_t>(ColorToRGB(AColor)) & 0xFFFFFFu);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) glyph.SetPixel(x, y, (glyph.Pixel(x, y) & 0xFFFFFFu) == 0 ? colour : kSeKeyPixel);
  glyph.SetTransparent(true);
  glyph.Draw(ACanvas, ARect.Left, ARect.Top);
}

// Each trial is measured with the dots attached, so the result fits as soon as one letter is kept.
// With 10 pixels for every character and a limit of 60, "abcdefgh" becomes "abc...". When not even
// one letter fits, the dots alone are returned, even if they are wider than the limit.
String FitTextWithEllipsis(TCanvas& ACanvas, const String& AText, int AMaxWidth) {
  if (ACanvas.TextWidth(AText) <= AMaxWidth) return AText;
  String kept;
  for (char16_t c : AText) {
    if (ACanvas.TextWidth(kept + c + u"...") > AMaxWidth) break;
    kept += c;
  }
  return kept + u"...";
}

}  // namespace nx_styles
