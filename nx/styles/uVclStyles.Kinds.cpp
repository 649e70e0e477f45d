/*
 * Implements the kinds of style object a skin is built from: pictures, buttons, texts, colour
 * areas and roll panels, each painting itself on a canvas by its state. A Draw method typically
 * puts the font, colour or picture link for the state into the base fields, calls the shared
 * drawing routine and lets a scope guard put the old values back. Picture kinds meet in fDrawLink,
 * which DrawBitmap reads to cut the picture into nine parts or draw it whole. AfterLoad swaps
 * loaded links for those of the bitmap collection. RegisterStyleObjectKinds publishes the
 * properties and class names.
 */
#include "nx/styles/uVclStyles.Kinds.h"

#include <algorithm>

#include "platform/graphics/FrameControls.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_styles {

using namespace nx_graphics;

namespace {

// Runs its action when the scope ends, also by an exception.
template <class F>
class TFinally {
 public:
  explicit TFinally(F AAction) : fAction(std::move(AAction)) {}
  // The actions capture by reference, so a guard has to be declared after the variables it puts
  // back; it then runs while they still exist.
  ~TFinally() { fAction(); }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

 private:
  F fAction;
};

std::unique_ptr<TFont> NewFont() { return std::make_unique<TFont>(); }
std::unique_ptr<TseBitmapLink> NewLink() { return std::make_unique<TseBitmapLink>(); }

// A picture's two drawing flags, set for a while and put back.
class TImageFlags {
 public:
  // A null picture makes the whole object idle; callers pass null for a scaled picture, which then
  // keeps the flags it came with.
  TImageFlags(TseBitmap* AImage, bool AMasked) : fImage(AImage) {
    if (!fImage) return;
    fTransparent = fImage->Transparent();
    fAlphaBlend = fImage->AlphaBlend();
    fImage->SetTransparent(AMasked);
    fImage->SetAlphaBlend(AMasked);
  }
  ~TImageFlags() {
    if (!fImage) return;
    fImage->SetTransparent(fTransparent);
    fImage->SetAlphaBlend(fAlphaBlend);
  }
  TImageFlags(const TImageFlags&) = delete;
  TImageFlags& operator=(const TImageFlags&) = delete;

 private:
  TseBitmap* fImage;
  bool fTransparent = false, fAlphaBlend = false;
};

bool ControlState(TSeState AState) { return AState == ssHot || AState == ssPressed || AState == ssFocused; }

TRect Centred(int AWidth, int AHeight, const TRect& AIn) { return CenterRectIn(TRect{0, 0, AWidth, AHeight}, AIn); }

}  // namespace

PTypeInfo TypeInfoTileStyle() {
  // The position of a name is its ordinal: the published setters cast the stored number straight
  // to TscTileStyle, so the names have to stand in the order of the enum.
  static const TTypeInfo info =
      TTypeInfo::Enumeration(u"TscTileStyle", {u"tsTile", u"tsStretch", u"tsCenter", u"tsVertCenterStretch",
                                               u"tsVertCenterTile", u"tsHorzCenterStretch", u"tsHorzCenterTile"});
  return &info;
}

PTypeInfo TypeInfoSeAction() {
  static const TTypeInfo info = TTypeInfo::Enumeration(
      u"TSeAction", {u"sbaNone", u"sbaClose", u"sbaHelp", u"sbaMinimize", u"sbaMaximize", u"sbaRestore", u"sbaRollUp",
                     u"sbaRollDown", u"sbaTray", u"sbaSysMenu", u"sbaRollPanel", u"sbaCustom"});
  return &info;
}

PTypeInfo TypeInfoRollKind() {
  static const TTypeInfo info = TTypeInfo::Enumeration(u"TSeRollKind", {u"rkLeft", u"rkTop", u"rkRight", u"rkBottom"});
  return &info;
}

// ---------------------------------------------------------------------------
// TSeActiveObject

TSeActiveObject::TSeActiveObject(TComponent* AOwner)
    : TSeStyleObject(AOwner), fActiveFont(NewFont()), fDisabledFont(NewFont()) {}

// The fonts are copied only when the source is of this kind too. They are copied by value into the
// fonts this object owns, so the two objects do not share one. The other kinds' Assign methods
// follow the same pattern.
void TSeActiveObject::Assign(TComponent* ASource) {
  TSeStyleObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeActiveObject*>(ASource); src && src != this) {
    fActiveColor = src->fActiveColor;
    fActiveFont->Assign(*src->fActiveFont);
    fDisabledFont->Assign(*src->fDisabledFont);
  }
}

TFont& TSeActiveObject::CurrentFont() { return ControlState(fState) ? *fActiveFont : TSeStyleObject::CurrentFont(); }

void TSeActiveObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (fWidth <= 0 || fHeight <= 0) return;
  // DrawBase takes colour and font from fColor and fFont, so both are swapped for the call and put
  // back afterwards. fFont is only a pointer, so the fonts themselves stay untouched.
  const TColor colour = fColor;
  TFont* const font = fFont;
  TFinally restore([&] {
    fColor = colour;
    fFont = font;
  });
  // Being active wins over being disabled: with fActive true and fState ssDisabled the first
  // branch is taken. A disabled object that is not active changes its font only and keeps fColor.
  if (fActive || ControlState(fState)) {
    fColor = fActiveColor;
    fFont = fActiveFont.get();
  } else if (fState == ssDisabled) {
    fFont = fDisabledFont.get();
  }
  DrawBase(ACanvas, AClipRect, ADPI);
}

void TSeActiveObject::SetCharset(Byte ACharset) {
  TSeStyleObject::SetCharset(ACharset);
  fActiveFont->SetCharset(ACharset);
}

// ---------------------------------------------------------------------------
// TSeBitmapObject

TSeBitmapObject::TSeBitmapObject(TComponent* AOwner) : TSeStyleObject(AOwner), fBitmap(NewLink()) {
  // A borrowed pointer to the link that DrawBitmap paints. It rests on the normal picture; the
  // descendants point it at a state's picture for one drawing and then set it back.
  fDrawLink = fBitmap.get();
}

TSeBitmapObject::~TSeBitmapObject() = default;

void TSeBitmapObject::Assign(TComponent* ASource) {
  TSeStyleObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeBitmapObject*>(ASource); src && src != this) {
    // Copies into the existing link object instead of replacing it, which keeps fDrawLink pointing
    // to a live link.
    fBitmap->Assign(*src->fBitmap);
    fBorderTileStyle = src->fBorderTileStyle;
    fMaskedBorder = src->fMaskedBorder;
    fMaskedAngles = src->fMaskedAngles;
    fTileStyle = src->fTileStyle;
  }
}

// Exchanges a link as loaded for the one the bitmap collection gives for the same name and
// rectangle. Without a collection, or when it has no match, the loaded link stays as it is.
void TSeBitmapObject::ResolveLink(std::unique_ptr<TseBitmapLink>& ALink) {
  if (!fBitmaps) return;
  std::unique_ptr<TseBitmapLink> resolved = fBitmaps->GetBitmapLink(ALink->Name(), ALink->Rect());
  if (!resolved) return;
  // Asked before the move, because the move destroys the old link: if fDrawLink pointed to it, it
  // has to follow to the new one or it would be left dangling.
  const bool drawing = fDrawLink == ALink.get();
  ALink = std::move(resolved);
  if (drawing) fDrawLink = ALink.get();
  // The rectangle carries the four margins, not a position, so the margins must be loaded by now;
  // hence the links are resolved in AfterLoad.
  ALink->CheckingMasked(TRect{fMarginLeft, fMarginTop, fMarginRight, fMarginBottom});
}

void TSeBitmapObject::AfterLoad() {
  TSeStyleObject::AfterLoad();
  ResolveLink(fBitmap);
}

// The descendants narrow this to their own class, so a variant is at least of the kind of the
// object it stands in for. TSeSystemButton::PrepareVariant relies on this for its cast.
bool TSeBitmapObject::IsVariantClass(TSeStyleObject* AObject) const {
  return dynamic_cast<TSeBitmapObject*>(AObject) != nullptr;
}

void TSeBitmapObject::PrepareVariant(TSeStyleObject& AVariant) {
  AVariant.ApplyState(fState);
  AVariant.ApplyActive(fActive);
  AVariant.ApplyBounds(GetBounds());
}

// Hands the drawing to an object made for a higher DPI, if there is one of a fitting class. True
// means the variant has drawn and the caller must stop; false means the caller draws itself.
bool TSeBitmapObject::DrawDPIVariant(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  // 96 is the unscaled DPI of the platform. The off-screen and region passes below hand in 0, so
  // they also end here and use the object's own pictures.
  if (ADPI <= 96) return false;
  TSeStyleObject* variant = FindDPIVariant(ADPI);
  if (!variant || variant == this || !IsVariantClass(variant)) return false;
  PrepareVariant(*variant);
  TFinally finish([&] { FinishVariant(*variant); });
  variant->Draw(ACanvas, AClipRect, ADPI);
  return true;
}

void TSeBitmapObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (!fBitmap->IsAssigned() || fWidth <= 0 || fHeight <= 0 || fKind == skMaskOnly) return;
  if (DrawDPIVariant(ACanvas, AClipRect, ADPI)) return;
  DrawBitmap(ACanvas, AClipRect, ADPI);
}

// True for a picture of one of the four centred styles that has no margins along at least one
// axis. Margins of 4 left and right with 0 above and below count as a strip; 4 on all sides do
// not.
bool TSeBitmapObject::ScalesCentreStrip() const {
  const bool strip = fTileStyle == tsVertCenterStretch || fTileStyle == tsVertCenterTile ||
                     fTileStyle == tsHorzCenterStretch || fTileStyle == tsHorzCenterTile;
  return strip && (fMarginLeft + fMarginRight == 0 || fMarginTop + fMarginBottom == 0);
}

// Paints one of the parts cut by the margins. ASrc is in the picture's coordinates, ADst is
// relative to the object's top left corner. An empty source, as a margin of 0 gives, is skipped.
void TSeBitmapObject::DrawBitmapPart(TCanvas& ACanvas, const TseBitmapLink& ALink, bool AScaled, const TRect& ASrc,
                                     const TRect& ADst, TscTileStyle ATileStyle, bool AMasked) {
  if (ASrc.Width() <= 0 || ASrc.Height() <= 0) return;
  TseBitmap* image = ALink.Image();
  if (!image) return;
  TImageFlags flags(AScaled ? nullptr : image, AMasked);
  const TRect dst = OffsetRect(ADst, fLeft, fTop);
  if (ATileStyle == tsCenter) {
    // The part at natural size in the middle of its place.
    image->Draw(ACanvas, CenterRectIn(TRect{0, 0, ASrc.Width(), ASrc.Height()}, dst), ASrc);
    return;
  }
  image->Draw(ACanvas, dst, ASrc);
}

// Cuts the picture by the four margins into a centre, four borders and four corners. The corners
// keep their size and the other parts fill what lies between them, so a frame can grow without
// distorting its corners. With all margins 0 there is nothing to cut and DrawBitmapWhole takes
// over.
void TSeBitmapObject::DrawBitmap(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  TseBitmapLink* link = fDrawLink;
  if (!link->IsAssigned() || fWidth <= 0 || fHeight <= 0 || fKind == skMaskOnly) return;
  if (fMarginLeft == 0 && fMarginTop == 0 && fMarginRight == 0 && fMarginBottom == 0) {
    DrawBitmapWhole(ACanvas, AClipRect, ADPI);
    return;
  }
  TRect s = link->Rect();
  int ml = fMarginLeft, mt = fMarginTop, mr = fMarginRight, mb = fMarginBottom;
  int w = fWidth, h = fHeight;
  // The DPI this object's measures are made for; sizes are scaled by ADPI / v. With v 96 and ADPI
  // 144, a margin of 10 becomes 15.
  const int v = GetVariantDPI();
  const int savedLeft = fLeft, savedTop = fTop;
  std::unique_ptr<TseBitmapLink> scaled;
  {
    // ApplyBounds below only shifts the object and leaves fWidth and fHeight alone, so the old
    // left and top are enough to rebuild the bounds. The guard ends with this block, before the
    // text and the children are drawn, so they see the original place.
    TFinally restore([&] { ApplyBounds(TRect{savedLeft, savedTop, savedLeft + fWidth, savedTop + fHeight}); });
    // Only strips are scaled here; an object with margins on both axes is drawn from its unscaled
    // picture whatever ADPI is.
    if (ADPI > 96 && ADPI != v && ScalesCentreStrip()) {
      if (fTileStyle == tsVertCenterStretch || fTileStyle == tsHorzCenterTile) {
        w = MulDiv(w, ADPI, v);
        // Widens about the centre. With fLeft 10, fWidth 100 and w 150 the new left is 10 + (100 -
        // 150) / 2 = -15, and both the old and the new span are centred on 60. The parts are
        // offset by fLeft, so the object itself has to be moved.
        const int left = fLeft + (fWidth - w) / 2;
        ApplyBounds(TRect{left, fTop, left + fWidth, fTop + fHeight});
      } else {
        h = MulDiv(h, ADPI, v);
        const int top = fTop + (fHeight - h) / 2;
        ApplyBounds(TRect{fLeft, top, fLeft + fWidth, top + fHeight});
      }
      ml = MulDiv(ml, ADPI, v);
      mt = MulDiv(mt, ADPI, v);
      mr = MulDiv(mr, ADPI, v);
      mb = MulDiv(mb, ADPI, v);
      // scaled owns the resized picture while link only points to it, so scaled is declared
      // outside the block and lives until the drawing is done. The source rectangle is read again
      // because the resized picture has its own.
      scaled = link->GetScaledBitmapLink(MulDiv(s.Width(), ADPI, v), MulDiv(s.Height(), ADPI, v), ADPI);
      if (scaled) {
        link = scaled.get();
        s = link->Rect();
      }
    }
    const bool isScaled = scaled != nullptr;
    TRect d{0, 0, w, h};
    const TRect frame{0, 0, w, h};
    // d is the place the whole picture takes within the frame, still relative to the object. For a
    // picture 30 wide in a frame of 100 by 40, the vertical styles give 35 to 65 across the full
    // height of 40; the horizontal ones do the same with the axes swapped.
    switch (fTileStyle) {
      case tsCenter: d = CenterRectIn(TRect{0, 0, s.Width(), s.Height()}, frame); break;
      case tsVertCenterStretch:
      case tsVertCenterTile: d = Centred(s.Width(), h, frame); break;
      case tsHorzCenterStretch:
      case tsHorzCenterTile: d = Centred(w, s.Height(), frame); break;
      default: break;
    }
    // The centre, with the margins taken off both rectangles. For a 30 by 30 picture at the origin
    // with margins of 10, the source is 10,10 to 20,20; in a place of 100 by 50 it covers 10,10 to
    // 90,40. Centre, borders and corners each have a masking flag of their own.
    DrawBitmapPart(ACanvas, *link, isScaled, TRect{s.Left + ml, s.Top + mt, s.Right - mr, s.Bottom - mb},
                   TRect{d.Left + ml, d.Top + mt, d.Right - mr, d.Bottom - mb}, fTileStyle, link->Masked());
    const bool border = link->MaskedBorder();
    DrawBitmapPart(ACanvas, *link, isScaled, TRect{s.Left + ml, s.Top, s.Right - mr, s.Top + mt},
                   TRect{d.Left + ml, d.Top, d.Right - mr, d.Top + mt}, fBorderTileStyle, border);
    DrawBitmapPart(ACanvas, *link, isScaled, TRect{s.Left + ml, s.Bottom - mb, s.Right - mr, s.Bottom},
                   TRect{d.Left + ml, d.Bottom - mb, d.Right - mr, d.Bottom}, fBorderTileStyle, border);
    DrawBitmapPart(ACanvas, *link, isScaled, TRect{s.Left, s.Top + mt, s.Left + ml, s.Bottom - mb},
                   TRect{d.Left, d.Top + mt, d.Left + ml, d.Bottom - mb}, fBorderTileStyle, border);
    DrawBitmapPart(ACanvas, *link, isScaled, TRect{s.Right - mr, s.Top + mt, s.Right, s.Bottom - mb},
                   TRect{d.Right - mr, d.Top + mt, d.Right, d.Bottom - mb}, fBorderTileStyle, border);
    // The corners bypass DrawBitmapPart, which adds the object's position itself, so d is moved
    // here. It must not be moved earlier, or the parts above would be offset twice.
    d = OffsetRect(d, fLeft, fTop);
    TseBitmap* image = link->Image();
    TImageFlags flags(isScaled ? nullptr : image, link->MaskedAngles());
    image->Draw(ACanvas, d.Left, d.Top, TRect{s.Left, s.Top, s.Left + ml, s.Top + mt});
    image->Draw(ACanvas, d.Right - mr, d.Top, TRect{s.Right - mr, s.Top, s.Right, s.Top + mt});
    image->Draw(ACanvas, d.Left, d.Bottom - mb, TRect{s.Left, s.Bottom - mb, s.Left + ml, s.Bottom});
    image->Draw(ACanvas, d.Right - mr, d.Bottom - mb, TRect{s.Right - mr, s.Bottom - mb, s.Right, s.Bottom});
  }
  // Text comes after the picture and the children last, so that each lies on top of what was
  // painted before it.
  DrawObjectText(ACanvas, ADPI);
  Aligning(ADPI);
  DrawChild(ACanvas, AClipRect, ADPI);
}

void TSeBitmapObject::DrawBitmapWhole(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (fColor == clNone) {
    DrawBase(ACanvas, AClipRect, ADPI);
    DrawObjectText(ACanvas, ADPI);
    Aligning(ADPI);
    DrawChild(ACanvas, AClipRect, ADPI);
    return;
  }
  if (fWidth <= 0 || fHeight <= 0) return;
  TseBitmapLink* link = fDrawLink;
  TRect s = link->Rect();
  const int v = GetVariantDPI();
  int w = fWidth, h = fHeight, x = fLeft, y = fTop;
  std::unique_ptr<TseBitmapLink> scaled;
  if (ADPI > 96 && ADPI != v) {
    w = MulDiv(fWidth, ADPI, v);
    h = MulDiv(fHeight, ADPI, v);
    if (fTileStyle == tsCenter) {
      // Widens about the centre: an object at 0, 40 wide, at twice the DPI gives w 80 and x -20. A
      // scaled picture 32 wide is then placed at -20 + (80 - 32) / 2 = 4, which is also its
      // centred place in the 40.
      x += (fWidth - w) / 2;
      y += (fHeight - h) / 2;
    }
    scaled = link->GetScaledBitmapLink(MulDiv(s.Width(), ADPI, v), MulDiv(s.Height(), ADPI, v), ADPI);
    if (scaled) {
      link = scaled.get();
      s = link->Rect();
    }
  }
  TseBitmap* image = link->Image();
  {
    TImageFlags flags(scaled ? nullptr : image, link->Masked());
    const TRect b = GetBounds();
    switch (fTileStyle) {
      case tsTile:
        // An empty clip rectangle means no clipping, not nothing to draw; the off-screen and
        // region passes hand one in. Of the tile styles, only this one looks at the clip
        // rectangle.
        if (AClipRect.IsEmpty())
          image->Tile(ACanvas, b, s);
        else
          image->TileClip(ACanvas, b, AClipRect, s);
        break;
      case tsStretch: image->Draw(ACanvas, b, s); break;
      case tsCenter: image->Draw(ACanvas, x + (w - s.Width()) / 2, y + (h - s.Height()) / 2, s); break;
      case tsVertCenterStretch: image->Draw(ACanvas, Centred(s.Width(), h, b), s); break;
      case tsVertCenterTile: image->Tile(ACanvas, Centred(s.Width(), h, b), s); break;
      case tsHorzCenterStretch: image->Draw(ACanvas, Centred(w, s.Height(), b), s); break;
      case tsHorzCenterTile: image->Tile(ACanvas, Centred(w, s.Height(), b), s); break;
    }
  }
  // link and image may point into the scaled picture, so it is released only after their last use;
  // nothing below touches them.
  scaled.reset();
  DrawObjectText(ACanvas, ADPI);
  Aligning(ADPI);
  DrawChild(ACanvas, AClipRect, ADPI);
}

// Takes its own path only when a centred picture is larger than the object in some direction,
// where plain drawing would run past the edges. All other cases go to the base.
void TSeBitmapObject::SafeDraw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  const TRect s = fDrawLink->Rect();
  if (fTileStyle != tsCenter || !fDrawLink->IsAssigned() || (s.Width() <= fWidth && s.Height() <= fHeight)) {
    TSeStyleObject::SafeDraw(ACanvas, AClipRect, ADPI);
    return;
  }
  // The picture is larger than the object: drawn whole off screen, then shrunk into it.
  const int w = std::max(fWidth, s.Width()), h = std::max(fHeight, s.Height());
  if (!FitsOffScreen(w, h)) return;
  TseBitmap off;
  off.SetSize(w, h);
  off.Clear(0);
  const TRect saved = GetBounds();
  {
    TFinally restore([&] { ApplyBounds(saved); });
    // Moved to the origin, because Draw paints at the object's own position and the surface starts
    // at 0,0. Draw is virtual, so a state's picture is chosen as usual; DPI 0 keeps it at the
    // object's own scale.
    ApplyBounds(TRect{0, 0, w, h});
    Draw(off.Canvas(), TRect{}, 0);
  }
  off.SetAlphaBlend(true);
  off.Draw(ACanvas, saved, TRect{0, 0, w, h});
}

// No value means there is no picture or no area. A client or unmasked object gives its plain
// rectangle; otherwise the object is drawn on a mask and the region is read from that.
std::optional<TRegion> TSeBitmapObject::CreateRegion() {
  if (!fBitmap->IsAssigned() || fWidth <= 0 || fHeight <= 0) return std::nullopt;
  // A mask no picture can hold gives the plain rectangle.
  if (fKind == skClient || !fMasked || !FitsOffScreen(fWidth, fHeight)) return TRegion(GetBounds());
  TseBitmap mask;
  mask.SetSize(fWidth, fHeight);
  // Filled before drawing, so the pixels Draw leaves alone hold one known value when
  // RegionFromMask reads the mask.
  mask.Clear(kSeKeyPixel);
  const TRect saved = GetBounds();
  const TSeKind kind = fKind;
  {
    TFinally restore([&] {
      fKind = kind;
      ApplyBounds(saved);
    });
    // Draw returns at once for skMaskOnly, which would leave the mask empty, so the kind is
    // changed until the guard puts it back.
    if (fKind == skMaskOnly) fKind = skNone;
    ApplyBounds(TRect{0, 0, saved.Width(), saved.Height()});
    Draw(mask.Canvas(), kNullRect, 0);
  }
  return mask.RegionFromMask(saved.Left, saved.Top);
}

// ---------------------------------------------------------------------------
// TSeActiveBitmap

TSeActiveBitmap::TSeActiveBitmap(TComponent* AOwner)
    : TSeBitmapObject(AOwner), fActiveBitmap(NewLink()), fActiveFont(NewFont()) {}

void TSeActiveBitmap::Assign(TComponent* ASource) {
  TSeBitmapObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeActiveBitmap*>(ASource); src && src != this) {
    fActiveBitmap->Assign(*src->fActiveBitmap);
    fActiveFont->Assign(*src->fActiveFont);
  }
}

TFont& TSeActiveBitmap::CurrentFont() {
  return (fState == ssHot || fState == ssFocused) ? *fActiveFont : TSeBitmapObject::CurrentFont();
}

void TSeActiveBitmap::AfterLoad() {
  TSeBitmapObject::AfterLoad();
  ResolveLink(fActiveBitmap);
}

bool TSeActiveBitmap::IsVariantClass(TSeStyleObject* AObject) const {
  return dynamic_cast<TSeActiveBitmap*>(AObject) != nullptr;
}

// Draws with the active picture when the object is active or in a control state and such a picture
// exists; otherwise with whatever fDrawLink holds on entry. TSeSystemButton uses that to bring in
// its own hot and pressed pictures.
void TSeActiveBitmap::DrawActive(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  TseBitmapLink* const link = fDrawLink;
  TFinally restore([&] { fDrawLink = link; });
  if ((fActive || ControlState(fState)) && fActiveBitmap->IsAssigned()) fDrawLink = fActiveBitmap.get();
  DrawBitmap(ACanvas, AClipRect, ADPI);
}

void TSeActiveBitmap::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  // Does not ask for fBitmap, unlike the parent's Draw, since the active picture may be the only
  // one; DrawBitmap checks the link that is chosen in the end.
  if (fWidth <= 0 || fHeight <= 0) return;
  if (DrawDPIVariant(ACanvas, AClipRect, ADPI)) return;
  DrawActive(ACanvas, AClipRect, ADPI);
}

void TSeActiveBitmap::SetCharset(Byte ACharset) {
  TSeBitmapObject::SetCharset(ACharset);
  fActiveFont->SetCharset(ACharset);
}

// ---------------------------------------------------------------------------
// TSeSystemButton

TSeSystemButton::TSeSystemButton(TComponent* AOwner)
    : TSeActiveBitmap(AOwner), fBitmapPressed(NewLink()), fBitmapHot(NewLink()) {
  fKind = skSysButton;
}

void TSeSystemButton::Assign(TComponent* ASource) {
  TSeActiveBitmap::Assign(ASource);
  if (auto* src = dynamic_cast<TSeSystemButton*>(ASource); src && src != this) {
    fAction = src->fAction;
    fBitmapHot->Assign(*src->fBitmapHot);
    fBitmapPressed->Assign(*src->fBitmapPressed);
  }
}

void TSeSystemButton::AfterLoad() {
  TSeActiveBitmap::AfterLoad();
  ResolveLink(fBitmapHot);
  ResolveLink(fBitmapPressed);
}

bool TSeSystemButton::IsVariantClass(TSeStyleObject* AObject) const {
  return dynamic_cast<TSeSystemButton*>(AObject) != nullptr;
}

// The cast rests on DrawDPIVariant, which has asked IsVariantClass before. The variant draws with
// this button's action and button state; its own action is kept in fVariantAction until
// FinishVariant returns it.
void TSeSystemButton::PrepareVariant(TSeStyleObject& AVariant) {
  TSeActiveBitmap::PrepareVariant(AVariant);
  auto& button = static_cast<TSeSystemButton&>(AVariant);
  fVariantAction = button.fAction;
  button.fAction = fAction;
  button.fButtonState = fButtonState;
}

void TSeSystemButton::FinishVariant(TSeStyleObject& AVariant) {
  static_cast<TSeSystemButton&>(AVariant).fAction = fVariantAction;
}

void TSeSystemButton::ApplyChildState(TSeState AValue) {
  for (TSeStyleObject* c : Children()) c->ApplyState(AValue);
}

void TSeSystemButton::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (fWidth <= 0 || fHeight <= 0) return;
  if (DrawDPIVariant(ACanvas, AClipRect, ADPI)) return;
  if (fAction == sbaSysMenu) {
    // Forms and the application of the window layer carry no icon of their own: the
    // system's application icon stands for them.
    if (!dynamic_cast<nx_widgets::TCustomForm*>(fParentControl)) return;
    const TSurface icon = SystemApplicationIcon(kSmallIconSize);
    ACanvas.AlphaDraw(TRect{fLeft, fTop, fLeft + icon.Width(), fTop + icon.Height()}, icon, icon.BoundsRect(), 255,
                      true);
    return;
  }
  if (!fActive) {
    // An inactive button shows its children as disabled. Afterwards they are set to ssNormal,
    // whatever state they had before.
    ApplyChildState(ssDisabled);
    TFinally back([&] { ApplyChildState(ssNormal); });
    DrawActive(ACanvas, AClipRect, ADPI);
    return;
  }
  if (fButtonState == sbsNormal) {
    DrawActive(ACanvas, AClipRect, ADPI);
    return;
  }
  TseBitmapLink* const link = fDrawLink;
  const bool active = fActive;
  TFinally restore([&] {
    fDrawLink = link;
    ApplyActive(active);
    ApplyChildState(ssNormal);
  });
  const bool hover = fButtonState == sbsHover;
  TseBitmapLink* stateLink = hover ? fBitmapHot.get() : fBitmapPressed.get();
  // Without a picture for the state fDrawLink stays as it was, and the normal picture is drawn.
  if (stateLink->IsAssigned()) fDrawLink = stateLink;
  // DrawActive would prefer the active picture while fActive is true and so hide the hover or
  // pressed one. The guard above restores the flag.
  ApplyActive(false);
  ApplyChildState(hover ? ssHot : ssPressed);
  DrawActive(ACanvas, AClipRect, ADPI);
}

// Shows or hides the button to suit the window's state; hot, pressed and the other control states
// return before touching visibility. fVisible is written afresh, so a later call of ApplyState
// overrides what ApplySysButtons decided: apply the state first.
void TSeSystemButton::ApplyState(TSeState AValue) {
  TSeActiveBitmap::ApplyState(AValue);
  if (AValue != ssNormal && AValue != ssMaximized && AValue != ssMinimized && AValue != ssRollup) return;
  fVisible = true;
  bool hide = false;
  // A maximized window hides its maximize button and shows restore; a normal one does the reverse.
  // A minimized one hides minimize, maximize, roll up and roll down and leaves restore.
  switch (fAction) {
    case sbaMinimize: hide = AValue == ssMinimized; break;
    case sbaMaximize: hide = AValue == ssMaximized || AValue == ssMinimized; break;
    case sbaRestore: hide = AValue == ssNormal || AValue == ssRollup; break;
    case sbaRollUp: hide = AValue == ssMinimized || AValue == ssRollup; break;
    case sbaRollDown: hide = AValue == ssNormal || AValue == ssMaximized || AValue == ssMinimized; break;
    default: break;
  }
  if (hide) fVisible = false;
}

// Shows the button only if the bit for its action is in the set: a set holding just the close bit
// shows sbaClose and hides sbaHelp. Actions without a case, such as sbaCustom, keep their
// visibility.
void TSeSystemButton::ApplySysButtons(TSeWindowButtons AValue) {
  TSeActiveBitmap::ApplySysButtons(AValue);
  auto has = [AValue](TSeWindowButtonClass AButton) { return (AValue & WindowButton(AButton)) != 0; };
  switch (fAction) {
    case sbaClose: fVisible = has(kwbClose); break;
    case sbaHelp: fVisible = has(kwbHelp); break;
    case sbaMinimize: fVisible = has(kwbMin); break;
    case sbaMaximize: fVisible = has(kwbMax); break;
    // One action serves two bits, and fState tells which: kwbMaxRestore for a maximized window,
    // kwbMinRestore in each other state. The state therefore has to be applied before the buttons.
    case sbaRestore: fVisible = has(fState == ssMaximized ? kwbMaxRestore : kwbMinRestore); break;
    case sbaRollUp: fVisible = has(kwbRoll); break;
    case sbaRollDown: fVisible = has(kwbRollRestore); break;
    case sbaTray: fVisible = has(kwbTray); break;
    case sbaSysMenu: fVisible = has(kwbSysMenu); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// TSeButtonObject

TSeButtonObject::TSeButtonObject(TComponent* AOwner)
    : TSeBitmapObject(AOwner),
      fBitmapFocused(NewLink()),
      fBitmapHot(NewLink()),
      fBitmapPressed(NewLink()),
      fBitmapDisabled(NewLink()) {}

void TSeButtonObject::Assign(TComponent* ASource) {
  TSeBitmapObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeButtonObject*>(ASource); src && src != this) {
    fBitmapHot->Assign(*src->fBitmapHot);
    fBitmapFocused->Assign(*src->fBitmapFocused);
    fBitmapPressed->Assign(*src->fBitmapPressed);
    fBitmapDisabled->Assign(*src->fBitmapDisabled);
  }
}

void TSeButtonObject::AfterLoad() {
  TSeBitmapObject::AfterLoad();
  ResolveLink(fBitmapFocused);
  ResolveLink(fBitmapHot);
  ResolveLink(fBitmapPressed);
  ResolveLink(fBitmapDisabled);
}

bool TSeButtonObject::IsVariantClass(TSeStyleObject* AObject) const {
  return dynamic_cast<TSeButtonObject*>(AObject) != nullptr;
}

void TSeButtonObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (fWidth <= 0 || fHeight <= 0 || !fBitmap->IsAssigned()) return;
  if (DrawDPIVariant(ACanvas, AClipRect, ADPI)) return;
  TseBitmapLink* const link = fDrawLink;
  TFinally restore([&] { fDrawLink = link; });
  // A state counts only if its picture is assigned: ssHot without a hot picture fails all four
  // tests and leaves fDrawLink on the normal one.
  if (fState == ssFocused && fBitmapFocused->IsAssigned())
    fDrawLink = fBitmapFocused.get();
  else if (fState == ssHot && fBitmapHot->IsAssigned())
    fDrawLink = fBitmapHot.get();
  else if (fState == ssDisabled && fBitmapDisabled->IsAssigned())
    fDrawLink = fBitmapDisabled.get();
  else if (fState == ssPressed && fBitmapPressed->IsAssigned())
    fDrawLink = fBitmapPressed.get();
  DrawBitmap(ACanvas, AClipRect, ADPI);
}

// ---------------------------------------------------------------------------
// TSeTextObject

TSeTextObject::TSeTextObject(TComponent* AOwner)
    : TSeStyleObject(AOwner),
      fFontHot(NewFont()),
      fFontFocused(NewFont()),
      fFontPressed(NewFont()),
      fFontDisabled(NewFont()) {}

void TSeTextObject::Assign(TComponent* ASource) {
  TSeStyleObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeTextObject*>(ASource); src && src != this) {
    fFontHot->Assign(*src->fFontHot);
    fFontFocused->Assign(*src->fFontFocused);
    fFontPressed->Assign(*src->fFontPressed);
    fFontDisabled->Assign(*src->fFontDisabled);
  }
}

// Null stands for a state without a font of its own; CurrentFont then asks the base and Draw keeps
// fFont.
TFont* TSeTextObject::StateFont() const {
  switch (fState) {
    case ssHot: return fFontHot.get();
    case ssPressed: return fFontPressed.get();
    case ssFocused: return fFontFocused.get();
    case ssDisabled: return fFontDisabled.get();
    default: return nullptr;
  }
}

TFont& TSeTextObject::CurrentFont() {
  TFont* font = StateFont();
  return font ? *font : TSeStyleObject::CurrentFont();
}

void TSeTextObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (fWidth <= 0 || fHeight <= 0) return;
  TFont* const font = fFont;
  TFinally restore([&] { fFont = font; });
  if (TFont* state = StateFont()) fFont = state;
  DrawBase(ACanvas, AClipRect, 0);
}

void TSeTextObject::SetCharset(Byte ACharset) {
  TSeStyleObject::SetCharset(ACharset);
  for (TFont* f : {fFontHot.get(), fFontFocused.get(), fFontPressed.get(), fFontDisabled.get()})
    f->SetCharset(ACharset);
}

// ---------------------------------------------------------------------------
// TSeLinkStyleObject

void TSeLinkStyleObject::Assign(TComponent* ASource) {
  TSeStyleObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeLinkStyleObject*>(ASource); src && src != this) fLinkControl = src->fLinkControl;
}

void TSeLinkStyleObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  // A placeholder for another control: only the design state shows anything, a white box with the
  // linked control's name in it.
  if (fState != ssDesign || fWidth <= 0 || fHeight <= 0) return;
  const TRect b = GetBounds();
  FillRectSolid(ACanvas, b, clWhite);
  OutlineRect(ACanvas, b, clBlack);
  TFont font;
  font.SetName(u"Arial");
  font.SetStyle(fsItalic);
  font.SetColor(clBlack);
  ACanvas.Font = font.CanvasFont();
  TRect r = b;
  DrawTextTransparent(ACanvas, fLinkControl, r, 0x25);
}

// ---------------------------------------------------------------------------
// TSeActiveStyleObject

TSeActiveStyleObject::TSeActiveStyleObject(TComponent* AOwner) : TSeStyleObject(AOwner), fActiveFont(NewFont()) {}

void TSeActiveStyleObject::Assign(TComponent* ASource) {
  TSeStyleObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeActiveStyleObject*>(ASource); src && src != this) {
    fActiveColor = src->fActiveColor;
    fActiveFont->Assign(*src->fActiveFont);
  }
}

void TSeActiveStyleObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (fWidth <= 0 || fHeight <= 0) return;
  const TColor colour = fColor;
  TFont* const font = fFont;
  TFinally restore([&] {
    fColor = colour;
    fFont = font;
  });
  // Only focused and hot count here; fActive and ssPressed leave colour and font as they are.
  if (fState == ssFocused || fState == ssHot) {
    fColor = fActiveColor;
    fFont = fActiveFont.get();
  }
  DrawBase(ACanvas, AClipRect, ADPI);
}

// ---------------------------------------------------------------------------
// TSeColorButtonObject

TSeColorButtonObject::TSeColorButtonObject(TComponent* AOwner)
    : TSeStyleObject(AOwner),
      fHotFont(NewFont()),
      fPressedFont(NewFont()),
      fDisabledFont(NewFont()),
      fFocusedFont(NewFont()) {}

void TSeColorButtonObject::Assign(TComponent* ASource) {
  TSeStyleObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeColorButtonObject*>(ASource); src && src != this) {
    fHotColor = src->fHotColor;
    fHotFont->Assign(*src->fHotFont);
    fPressedColor = src->fPressedColor;
    fPressedFont->Assign(*src->fPressedFont);
    fFocusedColor = src->fFocusedColor;
    fFocusedFont->Assign(*src->fFocusedFont);
    fDisabledColor = src->fDisabledColor;
    fDisabledFont->Assign(*src->fDisabledFont);
  }
}

void TSeColorButtonObject::Draw(TCanvas& ACanvas, const TRect& AClipRect, int ADPI) {
  if (fWidth <= 0 || fHeight <= 0) return;
  const TFont* font = nullptr;
  TColor colour = fColor;
  // A state without a case leaves font null, and then neither font nor colour is changed below.
  switch (fState) {
    case ssHot: font = fHotFont.get(), colour = fHotColor; break;
    case ssPressed: font = fPressedFont.get(), colour = fPressedColor; break;
    case ssFocused: font = fFocusedFont.get(), colour = fFocusedColor; break;
    case ssDisabled: font = fDisabledFont.get(), colour = fDisabledColor; break;
    default: break;
  }
  // Here the contents of fOwnFont are overwritten, not just a pointer swapped as in the other
  // kinds, so a full copy is needed to bring them back. It is taken before the guard and before
  // any change.
  TFont kept;
  kept.Assign(*fOwnFont);
  const TColor keptColour = fColor;
  TFinally restore([&] {
    fOwnFont->Assign(kept);
    fColor = keptColour;
  });
  if (font) {
    fOwnFont->Assign(*font);
    fColor = colour;
  }
  DrawBase(ACanvas, AClipRect, 0);
}

// ---------------------------------------------------------------------------
// TSeRollPanelObject

void TSeRollPanelObject::Assign(TComponent* ASource) {
  TSeStyleObject::Assign(ASource);
  if (auto* src = dynamic_cast<TSeRollPanelObject*>(ASource); src && src != this) {
    fRollKind = src->fRollKind;
    fRollValue = src->fRollValue;
  }
}

// Toggles between the rolled size and the size before rolling. With a height of 100 and fRollValue
// 20, the first call stores 100 in fOldValue and rolls to 20; the second finds the height equal to
// fRollValue and goes back to 100.
void TSeRollPanelObject::Roll() {
  if (!Owner()) return;
  const bool horizontal = fRollKind == rkLeft || fRollKind == rkRight;
  const int size = horizontal ? fWidth : fHeight;
  int target;
  if (size != fRollValue) {
    fOldValue = size;
    target = fRollValue;
  } else {
    target = fOldValue;
  }
  TRect b = GetBounds();
  // The named edge moves and the one opposite stays: rkTop with a bottom of 100 and a target of 20
  // gives a top of 80.
  switch (fRollKind) {
    case rkLeft: b.Left = b.Right - target; break;
    case rkTop: b.Top = b.Bottom - target; break;
    case rkRight: b.Right = b.Left + target; break;
    case rkBottom: b.Bottom = b.Top + target; break;
  }
  ApplyBounds(b);
  RefreshOwner();
}

// Works off the waiting window messages, so their handlers run before Roll returns. Roll calls it
// last, when the new bounds are already set.
void TSeRollPanelObject::RefreshOwner() { nx_widgets::Application().ProcessMessages(); }

// ---------------------------------------------------------------------------
// Registration

namespace {

// Turns a getter that returns a reference into the pointer form the property table uses. The font
// still belongs to the object.
template <class C>
auto FontProp(TFont& (C::*AGetter)() const) {
  return [AGetter](C& AObject) -> TObject* { return &(AObject.*AGetter)(); };
}
// Copies the value into the font the object already has, and ignores null or an object of another
// class, for which the cast gives null.
template <class C>
auto FontSetter(TFont& (C::*AGetter)() const) {
  return [AGetter](C& AObject, TObject* AValue) {
    if (auto* f = dynamic_cast<TFont*>(AValue)) (AObject.*AGetter)().Assign(*f);
  };
}
template <class C>
auto LinkProp(TseBitmapLink& (C::*AGetter)() const) {
  return [AGetter](C& AObject) -> TObject* { return &(AObject.*AGetter)(); };
}
// As for fonts, the contents are copied and the link object stays, so pointers to it such as
// fDrawLink remain valid.
template <class C>
auto LinkSetter(TseBitmapLink& (C::*AGetter)() const) {
  return [AGetter](C& AObject, TObject* AValue) {
    if (auto* l = dynamic_cast<TseBitmapLink*>(AValue)) (AObject.*AGetter)().Assign(*l);
  };
}

PTypeInfo TypeInfoFontStyles() {
  // The set takes the address of the element type, so that has to be static too and built first.
  static const TTypeInfo element =
      TTypeInfo::Enumeration(u"TFontStyle", {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"});
  static const TTypeInfo set = TTypeInfo::SetOf(u"TFontStyles", &element);
  return &set;
}

// Values arrive as 64-bit integers and are narrowed by the setters: a Charset of 256 would become
// 0 as a Byte.
void PublishFont() {
  NxPublishClass<TFont>(u"TFont")
      .Int(
          u"Charset", [](TFont& f) { return f.Charset(); }, [](TFont& f, Int64 v) { f.SetCharset(Byte(v)); })
      .IntOfType(
          u"Color", TypeInfoColor(), [](TFont& f) { return f.Color(); },
          [](TFont& f, Int64 v) { f.SetColor(TColor(v)); })
      .Int(
          u"Height", [](TFont& f) { return f.Height(); }, [](TFont& f, Int64 v) { f.SetHeight(int(v)); })
      .Str(
          u"Name", [](TFont& f) { return f.Name(); }, [](TFont& f, const String& v) { f.SetName(v); })
      .Int(
          u"Size", [](TFont& f) { return f.Size(); }, [](TFont& f, Int64 v) { f.SetSize(int(v)); })
      .Set(
          u"Style", TypeInfoFontStyles(), [](TFont& f) { return f.Style(); },
          [](TFont& f, Int64 v) { f.SetStyle(unsigned(v)); });
}

// Publishes what all kinds have in common. The strings are the published names and are independent
// of the accessors, so renaming a method changes nothing for them.
void PublishStyleObject() {
  using O = TSeStyleObject;
  auto font = [](O& o) -> TObject* { return &o.Font(); };
  auto setFont = [](O& o, TObject* v) {
    if (auto* f = dynamic_cast<TFont*>(v)) o.SetFont(*f);
  };
  NxPublishClass<O>(u"TSeStyleObject")
      .Int64Prop(
          u"Tag", [](O& o) { return o.Tag(); }, [](O& o, Int64 v) { o.SetTag(v); })
      .Enum(
          u"Align", TypeInfoSeAlign(), [](O& o) { return o.Align(); }, [](O& o, Int64 v) { o.SetAlign(TSeAlign(v)); })
      .IntOfType(
          u"Color", TypeInfoColor(), [](O& o) { return o.Color(); }, [](O& o, Int64 v) { o.SetColor(TColor(v)); })
      .Bool(
          u"DrawIfOwner", [](O& o) { return o.DrawIfOwner(); }, [](O& o, Int64 v) { o.SetDrawIfOwner(v != 0); })
      .Object(u"Font", font, setFont)
      .Enum(
          u"Kind", TypeInfoSeKind(), [](O& o) { return o.Kind(); }, [](O& o, Int64 v) { o.SetKind(TSeKind(v)); })
      .Bool(
          u"Masked", [](O& o) { return o.Masked(); }, [](O& o, Int64 v) { o.SetMasked(v != 0); })
      .Int(
          u"Left", [](O& o) { return o.Left(); }, [](O& o, Int64 v) { o.SetLeft(int(v)); })
      .Int(
          u"Top", [](O& o) { return o.Top(); }, [](O& o, Int64 v) { o.SetTop(int(v)); })
      .Int(
          u"Height", [](O& o) { return o.Height(); }, [](O& o, Int64 v) { o.SetHeight(int(v)); })
      .Int(
          u"Width", [](O& o) { return o.Width(); }, [](O& o, Int64 v) { o.SetWidth(int(v)); })
      .Int(
          u"MarginLeft", [](O& o) { return o.MarginLeft(); }, [](O& o, Int64 v) { o.SetMarginLeft(int(v)); })
      .Int(
          u"MarginRight", [](O& o) { return o.MarginRight(); }, [](O& o, Int64 v) { o.SetMarginRight(int(v)); })
      .Int(
          u"MarginTop", [](O& o) { return o.MarginTop(); }, [](O& o, Int64 v) { o.SetMarginTop(int(v)); })
      .Int(
          u"MarginBottom", [](O& o) { return o.MarginBottom(); }, [](O& o, Int64 v) { o.SetMarginBottom(int(v)); })
      .Enum(
          u"TextAlign", TypeInfoSeTextAlign(), [](O& o) { return o.TextAlign(); },
          [](O& o, Int64 v) { o.SetTextAlign(TSeTextAlign(v)); })
      .Enum(
          u"TextEffect", TypeInfoSeTextEffect(), [](O& o) { return o.TextEffect(); },
          [](O& o, Int64 v) { o.SetTextEffect(TSeTextEffect(v)); })
      .Int(
          u"TextMarginLeft", [](O& o) { return o.TextMarginLeft(); },
          [](O& o, Int64 v) { o.SetTextMarginLeft(int(v)); })
      .Bool(
          u"TextShiftSysIton", [](O& o) { return o.TextShiftSysIton(); },
          [](O& o, Int64 v) { o.SetTextShiftSysIton(v != 0); })
      .Int(
          u"TextMarginRight", [](O& o) { return o.TextMarginRight(); },
          [](O& o, Int64 v) { o.SetTextMarginRight(int(v)); })
      .Bool(
          u"TextMarginRightStretch", [](O& o) { return o.TextMarginRightStretch(); },
          [](O& o, Int64 v) { o.SetTextMarginRightStretch(v != 0); })
      .Int(
          u"TextMarginTop", [](O& o) { return o.TextMarginTop(); }, [](O& o, Int64 v) { o.SetTextMarginTop(int(v)); })
      .Bool(
          u"FixPosition", [](O& o) { return o.FixPosition(); }, [](O& o, Int64 v) { o.SetFixPosition(v != 0); })
      .Int(
          u"CornerRadius", [](O& o) { return o.CornerRadius(); }, [](O& o, Int64 v) { o.SetCornerRadius(int(v)); })
      .Bool(
          u"FocusEffect", [](O& o) { return o.FocusEffect(); }, [](O& o, Int64 v) { o.SetFocusEffect(v != 0); })
      .Str(
          u"Params", [](O& o) { return o.Params(); }, [](O& o, const String& v) { o.SetParams(v); });
}

// Each class comes after the parent it names, for example TSeBitmapObject, then TSeActiveBitmap,
// then TSeSystemButton, and lists only what it adds.
void PublishKinds() {
  {
    using C = TSeActiveObject;
    NxPublishClass<C, TSeStyleObject>(u"TSeActiveObject")
        .IntOfType(
            u"ActiveColor", TypeInfoColor(), [](C& o) { return o.ActiveColor(); },
            [](C& o, Int64 v) { o.SetActiveColor(TColor(v)); })
        .Object(u"ActiveFont", FontProp(&C::ActiveFont), FontSetter(&C::ActiveFont))
        .Object(u"DisabledFont", FontProp(&C::DisabledFont), FontSetter(&C::DisabledFont));
  }
  {
    using C = TSeBitmapObject;
    NxPublishClass<C, TSeStyleObject>(u"TSeBitmapObject")
        .Object(u"Bitmap", LinkProp(&C::Bitmap), LinkSetter(&C::Bitmap))
        .Enum(
            u"BorderTileStyle", TypeInfoTileStyle(), [](C& o) { return o.BorderTileStyle(); },
            [](C& o, Int64 v) { o.SetBorderTileStyle(TscTileStyle(v)); })
        .Bool(
            u"MaskedBorder", [](C& o) { return o.MaskedBorder(); }, [](C& o, Int64 v) { o.SetMaskedBorder(v != 0); })
        .Bool(
            u"MaskedAngles", [](C& o) { return o.MaskedAngles(); }, [](C& o, Int64 v) { o.SetMaskedAngles(v != 0); })
        .Enum(
            u"TileStyle", TypeInfoTileStyle(), [](C& o) { return o.TileStyle(); },
            [](C& o, Int64 v) { o.SetTileStyle(TscTileStyle(v)); });
  }
  {
    using C = TSeActiveBitmap;
    NxPublishClass<C, TSeBitmapObject>(u"TSeActiveBitmap")
        .Object(u"ActiveBitmap", LinkProp(&C::ActiveBitmap), LinkSetter(&C::ActiveBitmap))
        .Object(u"ActiveFont", FontProp(&C::ActiveFont), FontSetter(&C::ActiveFont));
  }
  {
    using C = TSeSystemButton;
    NxPublishClass<C, TSeActiveBitmap>(u"TSeSystemButton")
        .Enum(
            u"Action", TypeInfoSeAction(), [](C& o) { return o.Action(); },
            [](C& o, Int64 v) { o.SetAction(TSeAction(v)); })
        .Object(u"BitmapHot", LinkProp(&C::BitmapHot), LinkSetter(&C::BitmapHot))
        .Object(u"BitmapPressed", LinkProp(&C::BitmapPressed), LinkSetter(&C::BitmapPressed));
  }
  {
    using C = TSeButtonObject;
    NxPublishClass<C, TSeBitmapObject>(u"TSeButtonObject")
        .Object(u"BitmapHot", LinkProp(&C::BitmapHot), LinkSetter(&C::BitmapHot))
        .Object(u"BitmapFocused", LinkProp(&C::BitmapFocused), LinkSetter(&C::BitmapFocused))
        .Object(u"BitmapPressed", LinkProp(&C::BitmapPressed), LinkSetter(&C::BitmapPressed))
        .Object(u"BitmapDisabled", LinkProp(&C::BitmapDisabled), LinkSetter(&C::BitmapDisabled));
  }
  {
    using C = TSeTextObject;
    NxPublishClass<C, TSeStyleObject>(u"TSeTextObject")
        .Object(u"FontHot", FontProp(&C::FontHot), FontSetter(&C::FontHot))
        .Object(u"FontFocused", FontProp(&C::FontFocused), FontSetter(&C::FontFocused))
        .Object(u"FontPressed", FontProp(&C::FontPressed), FontSetter(&C::FontPressed))
        .Object(u"FontDisabled", FontProp(&C::FontDisabled), FontSetter(&C::FontDisabled));
  }
  {
    using C = TSeLinkStyleObject;
    NxPublishClass<C, TSeStyleObject>(u"TSeLinkStyleObject")
        .Str(
            u"LinkControl", [](C& o) { return o.LinkControl(); }, [](C& o, const String& v) { o.SetLinkControl(v); });
  }
  {
    using C = TSeActiveStyleObject;
    NxPublishClass<C, TSeStyleObject>(u"TSeActiveStyleObject")
        .IntOfType(
            u"ActiveColor", TypeInfoColor(), [](C& o) { return o.ActiveColor(); },
            [](C& o, Int64 v) { o.SetActiveColor(TColor(v)); })
        .Object(u"ActiveFont", FontProp(&C::ActiveFont), FontSetter(&C::ActiveFont));
  }
  {
    using C = TSeColorButtonObject;
    NxPublishClass<C, TSeStyleObject>(u"TSeColorButtonObject")
        .IntOfType(
            u"HotColor", TypeInfoColor(), [](C& o) { return o.HotColor(); },
            [](C& o, Int64 v) { o.SetHotColor(TColor(v)); })
        .Object(u"HotFont", FontProp(&C::HotFont), FontSetter(&C::HotFont))
        .IntOfType(
            u"PressedColor", TypeInfoColor(), [](C& o) { return o.PressedColor(); },
            [](C& o, Int64 v) { o.SetPressedColor(TColor(v)); })
        .Object(u"PressedFont", FontProp(&C::PressedFont), FontSetter(&C::PressedFont))
        .IntOfType(
            u"FocusedColor", TypeInfoColor(), [](C& o) { return o.FocusedColor(); },
            [](C& o, Int64 v) { o.SetFocusedColor(TColor(v)); })
        .Object(u"FocusedFont", FontProp(&C::FocusedFont), FontSetter(&C::FocusedFont))
        .IntOfType(
            u"DisabledColor", TypeInfoColor(), [](C& o) { return o.DisabledColor(); },
            [](C& o, Int64 v) { o.SetDisabledColor(TColor(v)); })
        .Object(u"DisabledFont", FontProp(&C::DisabledFont), FontSetter(&C::DisabledFont));
  }
  {
    using C = TSeRollPanelObject;
    // The size remembered in fOldValue is not published: Roll fills it at run time.
    NxPublishClass<C, TSeStyleObject>(u"TSeRollPanelObject")
        .Enum(
            u"RollKind", TypeInfoRollKind(), [](C& o) { return o.RollKind(); },
            [](C& o, Int64 v) { o.SetRollKind(TSeRollKind(v)); })
        .Int(
            u"RollValue", [](C& o) { return o.RollValue(); }, [](C& o, Int64 v) { o.SetRollValue(int(v)); });
  }
}

}  // namespace

void RegisterStyleObjectKinds() {
  // A local static is initialised once, even with several threads, so further calls do nothing. If
  // a step throws, it stays uninitialised and the next call starts again from the first step.
  static const bool registered = [] {
    RegisterBitmapLinkClass();
    PublishFont();
    PublishStyleObject();
    PublishKinds();
    // Each name here equals the one the class was published under; a new kind needs both entries.
    AddStyleObjectClass<TSeStyleObject>(u"TSeStyleObject");
    AddStyleObjectClass<TSeActiveObject>(u"TSeActiveObject");
    AddStyleObjectClass<TSeBitmapObject>(u"TSeBitmapObject");
    AddStyleObjectClass<TSeActiveBitmap>(u"TSeActiveBitmap");
    AddStyleObjectClass<TSeSystemButton>(u"TSeSystemButton");
    AddStyleObjectClass<TSeButtonObject>(u"TSeButtonObject");
    AddStyleObjectClass<TSeTextObject>(u"TSeTextObject");
    AddStyleObjectClass<TSeLinkStyleObject>(u"TSeLinkStyleObject");
    AddStyleObjectClass<TSeActiveStyleObject>(u"TSeActiveStyleObject");
    AddStyleObjectClass<TSeColorButtonObject>(u"TSeColorButtonObject");
    AddStyleObjectClass<TSeRollPanelObject>(u"TSeRollPanelObject");
    return true;
  }();
  (void)registered;
}

}  // namespace nx_styles
