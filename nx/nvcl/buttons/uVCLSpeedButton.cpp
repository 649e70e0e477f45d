/*
 * Draws a speed button and runs its mouse, group and action behaviour. Windows messages enter
 * through WndProc, the mouse handlers turn them into a state, and Paint hands that state to the
 * button's glyph painter, which lays out and draws glyph and caption. Painters cut state pictures
 * on first use and store them in size-matched image lists held by one process-wide cache, so each
 * painter must give its slots back before it changes its glyph or dies. Buttons of a group keep
 * each other exclusive by a message sent through their common parent. The globals carry no
 * locking.
 */
#include "nx/nvcl/buttons/uVCLSpeedButton.h"

#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "platform/os/Messages.h"
#include "platform/runtime/Locale.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_graphics;
using nx_widgets::StyleServices;
using nx_widgets::TStyleManager;
using nx_widgets::TTextFormat;
using nx_widgets::TThemedElementDetails;

namespace {

// The one glyph cache and the painters that share it.
TVCLGlyphCache* gGlyphCache = nullptr;
// Counts living painters so that the last one to go can free the cache; the constructor and
// destructor of TVCLButtonGlyph keep it in step.
int gPainterCount = 0;
int gLiveButtons = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Text flags and the greyed look

TTextFormat DrawTextFlagsToTextFormat(unsigned AFlags) {
  using namespace nx_widgets;
  // Bits without an entry here are dropped. DT_LEFT and DT_TOP are zero in Windows and cannot be
  // tested as bits, so tfLeft and tfTop do not come out of this table.
  static const std::pair<unsigned, TTextFormatFlag> flags[] = {
      {DT_BOTTOM, tfBottom},         {DT_CALCRECT, tfCalcRect},     {DT_CENTER, tfCenter},
      {0x2000, tfEditControl},       {DT_END_ELLIPSIS, tfEndEllipsis}, {0x4000, tfPathEllipsis},
      {0x40, tfExpandTabs},          {0x200, tfExternalLeading},    {DT_NOCLIP, tfNoClip},
      {DT_NOPREFIX, tfNoPrefix},     {DT_RIGHT, tfRight},           {DT_RTLREADING, tfRtlReading},
      {DT_SINGLELINE, tfSingleLine}, {DT_VCENTER, tfVerticalCenter}, {DT_WORDBREAK, tfWordBreak},
      {0x100000, tfHidePrefix},      {0x80000, tfNoFullWidthCharBreak}, {0x200000, tfPrefixOnly},
      {0x80, tfTabStop},             {0x40000, tfWordEllipsis}};
  TTextFormat result = 0;
  for (const auto& [dt, flag] : flags)
    if (AFlags & dt) result |= flag;
  return result;
}

namespace {

// Contradictory formats: centred beats left and right, left beats right, vertically centred
// beats top and bottom, top beats bottom, word break beats single line.
TTextFormat ResolveTextFormat(TTextFormat AFormat) {
  using namespace nx_widgets;
  // The order gives the precedence: centring has already removed tfLeft when the next line lets
  // left remove right. With all three set, only tfCenter remains.
  if (AFormat & tfCenter) AFormat &= ~(tfLeft | tfRight);
  if (AFormat & tfLeft) AFormat &= ~tfRight;
  if (AFormat & tfVerticalCenter) AFormat &= ~(tfTop | tfBottom);
  if (AFormat & tfTop) AFormat &= ~tfBottom;
  if (AFormat & tfWordBreak) AFormat &= ~tfSingleLine;
  return AFormat;
}

}  // namespace

unsigned ResolveDrawTextFlags(unsigned AFlags) {
  // A round trip through the text format does the resolving, so bits without a format counterpart
  // are lost on the way. For example DT_CENTER | DT_RIGHT comes back as DT_CENTER.
  return nx_widgets::TextFormatToDrawTextFlags(ResolveTextFormat(DrawTextFlagsToTextFormat(AFlags)));
}

TSurface GreyedImage(const TSurface& AImage) {
  TSurface result = AImage;
  for (TPixel& p : result.Pixels()) {
    const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
    // The weights add up to 100, so the result stays within 0..255. For r=200, g=100, b=50 the
    // light is 12450 / 100 = 124 and the grey 124 + 131 / 2 = 189; black becomes 127 and white
    // stays 255.
    const int light = (30 * r + 59 * g + 11 * b) / 100;
    const int grey = light + (255 - light) / 2;
    p = MakePixel(grey, grey, grey, PixelAlpha(p));
  }
  return result;
}

void DrawPushButtonFrame(TCanvas& ACanvas, TRect& ARect, bool APushed) {
  // The caller's brush is put back at the end, so only ARect and the pixels change.
  const TBrush brush = ACanvas.Brush;
  ACanvas.Brush = TBrush{clBtnFace, TBrushStyle::bsSolid};
  ACanvas.FillRect(ARect);
  // BF_ADJUST makes DrawEdge shrink ARect to the area inside the edge; PaintClassic relies on that
  // to place the dither and the glyph.
  ACanvas.DrawEdge(ARect, APushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  ACanvas.Brush = brush;
}

// ---------------------------------------------------------------------------
// TVCLGlyphList, TVCLGlyphCache

int TVCLGlyphList::AddMasked(const TSurface& AImage, TColor AMaskColor) {
  // The colour is read from the slice handed in, not from the whole glyph, so each state picture
  // is masked by its own bottom-left pixel. An empty image has no pixel to read and gets clNone.
  if (AMaskColor == clDefault)
    AMaskColor = AImage.IsEmpty() ? clNone : PixelToColor(AImage.Pixel(0, AImage.Height() - 1));
  const auto free = std::find(fUsed.begin(), fUsed.end(), false);
  int index;
  if (free == fUsed.end()) {
    // The list and fUsed grow together, so a slot number is valid in both. On failure nothing has
    // been recorded yet and the caller gets -1.
    index = TImageList::AddMasked(AImage, AMaskColor);
    if (index < 0) return -1;
    fUsed.push_back(true);
  } else {
    // A freed slot: the list is laid anew with the new picture in that slot.
    index = int(free - fUsed.begin());
    // A scratch list applies the mask to the new picture; if that fails, the shared list is still
    // untouched.
    TImageList masked(Width(), Height());
    if (masked.AddMasked(AImage, AMaskColor) < 0) return -1;
    std::vector<TSurface> images;
    // All pictures are copied out before Clear empties the list. They go back in the same order
    // and number, because other painters hold slot numbers into this list and fUsed is not
    // rebuilt. With slots 0, 1, 2 and slot 1 free, 0 and 2 return unchanged around the new
    // picture.
    for (int i = 0; i < Count(); ++i) images.push_back(i == index ? masked.Image(0) : Image(i));
    Clear();
    for (const TSurface& image : images) TImageList::Add(image);
    *free = true;
  }
  // Reached for a new slot and for a reused one, but not after a failure, so fCount equals the
  // number of true marks in fUsed.
  ++fCount;
  return index;
}

void TVCLGlyphList::Delete(int AIndex) {
  if (!Used(AIndex)) return;
  // Only the mark changes. The old picture stays in the image list until AddMasked reuses the
  // slot, which keeps the slot numbers of the other painters valid.
  fUsed[size_t(AIndex)] = false;
  --fCount;
}

TVCLGlyphCache::~TVCLGlyphCache() {
  // The cache owns its lists and deletes those that were not returned one by one.
  for (TVCLGlyphList* list : fGlyphLists) delete list;
}

TVCLGlyphList* TVCLGlyphCache::GetList(int AWidth, int AHeight) {
  for (auto it = fGlyphLists.rbegin(); it != fGlyphLists.rend(); ++it)
    if ((*it)->Width() == AWidth && (*it)->Height() == AHeight) return *it;
  // The new list has no used slot yet; the caller fills one through AddMasked and later hands the
  // list to ReturnList.
  fGlyphLists.push_back(TVCLGlyphList::CreateSize(AWidth, AHeight));
  return fGlyphLists.back();
}

void TVCLGlyphCache::ReturnList(TVCLGlyphList* AList) {
  // Each painter that lets go of a list calls this, but while another painter still uses a slot
  // the call does nothing. The one that frees the last slot gets the list deleted, so its pointer
  // must not be used afterwards.
  if (!AList || AList->UsedCount() != 0) return;
  const auto it = std::find(fGlyphLists.begin(), fGlyphLists.end(), AList);
  if (it != fGlyphLists.end()) fGlyphLists.erase(it);
  delete AList;
}

TVCLGlyphCache* TVCLGlyphCache::Instance() { return gGlyphCache; }

// ---------------------------------------------------------------------------
// TVCLButtonGlyph

TVCLButtonGlyph::TVCLButtonGlyph(nx_widgets::TControl* AControl) : fControl(AControl) {
  if (!gGlyphCache) gGlyphCache = new TVCLGlyphCache;
  ++gPainterCount;
}

TVCLButtonGlyph::~TVCLButtonGlyph() {
  // Must come first: it returns this painter's slots and list, and only then can the cache be
  // found empty below.
  Invalidate();
  if (--gPainterCount == 0 && gGlyphCache && gGlyphCache->Empty()) {
    delete gGlyphCache;
    gGlyphCache = nullptr;
  }
}

void TVCLButtonGlyph::Invalidate() {
  for (int& index : fIndexs) {
    // -1 marks a state whose picture has not been made, so only slots this painter really took are
    // freed.
    if (index != -1 && fGlyphList) fGlyphList->Delete(index);
    index = -1;
  }
  // Follows the loop because ReturnList deletes a list only at a used count of zero. The pointer
  // is then dropped, and the next MakeStatePicture asks the cache again, perhaps for another size.
  if (fGlyphList && gGlyphCache) gGlyphCache->ReturnList(fGlyphList);
  fGlyphList = nullptr;
}

void TVCLButtonGlyph::GlyphChanged() {
  Invalidate();
  // Remembered for MakeStatePicture, which uses it as the mask when the glyph's transparent mode
  // is tmFixed.
  fTransparentColor = fOriginal.TransparentColor();
  if (OnChange) OnChange();
}

void TVCLButtonGlyph::SetGlyph(const TBitmap& AValue) {
  // The slots were cut from the old picture, so they are given up before fOriginal is replaced.
  Invalidate();
  fOriginal.Assign(AValue);
  GlyphChanged();
  // The height test guards the division. A 64 x 16 picture gives 4 glyphs and 80 x 16 gives 5,
  // which becomes 1; 40 x 16 is no whole multiple and keeps the previous count. A width of 0 gives
  // 0, which SetNumGlyphs ignores.
  if (AValue.Height() > 0 && AValue.Width() % AValue.Height() == 0) {
    int glyphs = AValue.Width() / AValue.Height();
    if (glyphs > 4) glyphs = 1;
    SetNumGlyphs(glyphs);
  }
}

void TVCLButtonGlyph::ClearGlyph() {
  if (fOriginal.Empty()) return;
  fOriginal.Assign(TBitmap());
  GlyphChanged();
}

void TVCLButtonGlyph::SetNumGlyphs(int AValue) {
  if (AValue > 4) AValue = 4;
  // An unchanged count returns before OnChange, so it costs no redraw and keeps the pictures
  // already made.
  if (AValue < 1 || AValue == fNumGlyphs) return;
  Invalidate();
  fNumGlyphs = AValue;
  GlyphChanged();
}

int TVCLButtonGlyph::MakeStatePicture(TButtonState AState) {
  // With fewer than three pictures there is none for the pressed state, so it shares the slot of
  // the up state. The other states without a picture take a slot of their own, filled with the
  // first picture.
  if (AState == bsDown && fNumGlyphs < 3) AState = bsUp;
  if (fIndexs[AState] != -1) return fIndexs[AState];
  if (fOriginal.Empty()) return -1;
  const int width = fOriginal.Width() / fNumGlyphs;
  const int height = fOriginal.Height();
  // A glyph narrower than its number of pictures gives a width of 0 and no picture; the upper
  // bounds limit the size of the shared lists.
  if (width < 1 || width > 4096 || height > 4096) return -1;
  if (!fGlyphList) {
    if (!gGlyphCache) gGlyphCache = new TVCLGlyphCache;
    // The list is chosen once per glyph, since all its slices have the same size. Invalidate
    // clears the pointer whenever the glyph or the number of pictures changes.
    fGlyphList = gGlyphCache->GetList(width, height);
  }
  // The state's slice (the first one for a state the glyph has no picture of) on the face
  // colour, copied as it is.
  const int column = (int(AState) < fNumGlyphs ? int(AState) : 0) * width;
  const TSurface slice = fOriginal.Surface().Part(Bounds(column, 0, width, height));
  // clDefault lets AddMasked take the slice's bottom-left pixel as the mask colour.
  const TColor mask = fOriginal.TransparentMode() == nx_graphics::TTransparentMode::tmFixed ? fTransparentColor : clDefault;
  // A failed AddMasked stores -1, which equals "not made", so the next call tries again.
  fIndexs[AState] = fGlyphList->AddMasked(slice, mask);
  return fIndexs[AState];
}

TButtonLayoutResult TVCLButtonGlyph::ComputeLayout(TCanvas& ACanvas, const TRect& AClient, TPoint AOffset,
                                                   const String& ACaption, TButtonLayout ALayout, int AMargin,
                                                   int ASpacing, unsigned ABiDiFlags) {
  // DT_RIGHT asks for the mirrored layout here. It swaps the left and right layouts only; top and
  // bottom stay.
  if (ABiDiFlags & DT_RIGHT) {
    if (ALayout == blGlyphLeft)
      ALayout = blGlyphRight;
    else if (ALayout == blGlyphRight)
      ALayout = blGlyphLeft;
  }
  const int W = AClient.Width(), H = AClient.Height();
  TPoint glyphSize;
  // An image list with an index beats the glyph, in the same order as in DrawButtonGlyph. With
  // neither, the glyph size stays 0 x 0.
  if (fImages && ImageIndex >= 0)
    glyphSize = TPoint{fImages->Width(), fImages->Height()};
  else if (!fOriginal.Empty())
    glyphSize = TPoint{fOriginal.Width() / fNumGlyphs, fOriginal.Height()};
  TPoint textSize;
  if (!ACaption.empty()) {
    TRect bounds{0, 0, W, 0};
    // DT_CALCRECT measures without drawing, using the font now on ACanvas, so that font must be
    // set before. W is the width a word-breaking caption wraps at.
    ACanvas.DrawText(ACaption, bounds, DT_CALCRECT | ABiDiFlags);
    textSize = TPoint{bounds.Width(), bounds.Height()};
  }
  // Margins and spacings are the program's own integers: the sums run in 64 bits and the
  // places are held in the plane at the end.
  int64_t glyphX = 0, glyphY = 0, textX = 0, textY = 0;
  const bool horizontal = ALayout == blGlyphLeft || ALayout == blGlyphRight;
  if (horizontal)
    glyphY = (H - glyphSize.Y + 1) / 2;
  else
    glyphX = (W - glyphSize.X + 1) / 2;
  int64_t margin = AMargin, spacing = ASpacing;
  // With glyph or caption missing there is nothing to keep apart. A lone 16 x 16 glyph in a 23 x
  // 22 client thus lands at (23 - 16 + 1) / 2 = 4 and (22 - 16 + 1) / 2 = 3.
  if (textSize.X == 0 || glyphSize.X == 0) spacing = 0;
  const int64_t total = horizontal ? W : H;
  const int64_t glyph = horizontal ? glyphSize.X : glyphSize.Y;
  const int64_t text = horizontal ? textSize.X : textSize.Y;
  // Margin -1 centres glyph and caption as one block. In a width of 100 with a glyph of 16, a text
  // of 40 and a spacing of 4, margin is (100 - 16 - 40 - 4 + 1) / 2 = 20, so the glyph starts at
  // 20 and the text at 40.
  if (margin == -1) {
    if (spacing < 0) {
      // With both automatic, the free room is split in three equal parts: (100 - 16 - 40) / 3 = 14
      // before, between and, up to rounding, after.
      spacing = (total - glyph - text) / 3;
      margin = spacing;
    } else {
      margin = (total - glyph - text - spacing + 1) / 2;
    }
  } else if (spacing < 0) {
    // With a given margin, the text is centred in what the glyph leaves: for margin 10, (100 - 10
    // - 16 - 40) / 2 = 17.
    spacing = (total - margin - glyph - text) / 2;
  }
  textY = (H - textSize.Y + 1) / 2;
  switch (ALayout) {
    case blGlyphLeft:
      glyphX = margin;
      textX = margin + glyphSize.X + spacing;
      break;
    case blGlyphRight:
      // The layouts with the glyph right or at the bottom count from the far edge: the margin lies
      // beyond the glyph and the text is placed back from it.
      glyphX = W - margin - glyphSize.X;
      textX = glyphX - spacing - textSize.X;
      break;
    case blGlyphTop:
      textX = (W - textSize.X + 1) / 2;
      glyphY = margin;
      textY = glyphSize.Y + margin + spacing;
      break;
    case blGlyphBottom:
      textX = (W - textSize.X + 1) / 2;
      glyphY = H - margin - glyphSize.Y;
      textY = glyphY - spacing - textSize.Y;
      break;
  }
  const int64_t dx = static_cast<int64_t>(AClient.Left) + AOffset.X, dy = static_cast<int64_t>(AClient.Top) + AOffset.Y;
  auto place = [](int64_t AValue) { return nx_graphics::HeldWithin(AValue, nx_graphics::kMaxPlace); };
  TButtonLayoutResult result;
  result.GlyphPos = TPoint{place(glyphX + dx), place(glyphY + dy)};
  const int left = place(textX + dx), top = place(textY + dy);
  // The far edges are added to the held near ones, so the rectangle keeps the measured text size
  // unless it reaches the limit itself.
  result.TextBounds = TRect{left, top, place(int64_t(left) + textSize.X), place(int64_t(top) + textSize.Y)};
  return result;
}

TRect TVCLButtonGlyph::Draw(TCanvas& ACanvas, const TRect& AClient, TPoint AOffset, const String& ACaption,
                            TButtonLayout ALayout, int AMargin, int ASpacing, TButtonState AState, bool ATransparent,
                            unsigned ABiDiFlags, bool AMouseInControl) {
  const TButtonLayoutResult layout =
      ComputeLayout(ACanvas, AClient, AOffset, ACaption, ALayout, AMargin, ASpacing, ABiDiFlags);
  DrawButtonGlyph(ACanvas, layout.GlyphPos, AState, ATransparent, AMouseInControl);
  DrawButtonText(ACanvas, ACaption, layout.TextBounds, AState, ABiDiFlags);
  return layout.TextBounds;
}

void TVCLButtonGlyph::DrawButtonGlyph(TCanvas& ACanvas, TPoint APos, TButtonState AState, bool ATransparent,
                                      bool AMouseInControl) {
  using namespace nx_widgets;
  if (fImages && ImageIndex >= 0) {
    int index = ImageIndex;
    // Later lines win, so disabled, pressed and latched images overrule the hot one. A state index
    // of -1 keeps the index chosen so far.
    if (AMouseInControl && HotImageIndex != -1) index = HotImageIndex;
    if (AState == bsDisabled && DisabledImageIndex != -1) index = DisabledImageIndex;
    if (AState == bsDown && PressedImageIndex != -1) index = PressedImageIndex;
    if (AState == bsExclusive && SelectedImageIndex != -1) index = SelectedImageIndex;
    // An index outside the list draws nothing, and the glyph is not used in its place.
    if (index < 0 || index >= fImages->Count()) return;
    if (AState == bsDisabled && DisabledImageIndex == -1) {
      const TSurface greyed = GreyedImage(fImages->Image(index));
      ACanvas.AlphaDraw(Bounds(APos.X, APos.Y, fImages->Width(), fImages->Height()), greyed, greyed.BoundsRect(), 255,
                        true);
    } else {
      fImages->Draw(ACanvas, APos.X, APos.Y, index);
    }
    return;
  }
  if (fOriginal.Empty()) return;
  // Must run before fGlyphList is read below: the first call for a glyph is what gives the painter
  // its list.
  const int index = MakeStatePicture(AState);
  if (index < 0) return;
  const TRect target = Bounds(APos.X, APos.Y, fGlyphList->Width(), fGlyphList->Height());
  if (ThemesEnabled) {
    const TThemedButton button = AState == bsDisabled                          ? tbPushButtonDisabled
                                 : AState == bsDown || AState == bsExclusive ? tbPushButtonPressed
                                                                              : tbPushButtonNormal;
    StyleServices().DrawIcon(ACanvas, StyleServices().GetElementDetails(button), target, fGlyphList, index);
  } else if (ATransparent || AState == bsExclusive) {
    fGlyphList->Draw(ACanvas, APos.X, APos.Y, index);
  } else {
    const TBrush brush = ACanvas.Brush;
    ACanvas.Brush = TBrush{clBtnFace, TBrushStyle::bsSolid};
    ACanvas.FillRect(target);
    ACanvas.Brush = brush;
    fGlyphList->Draw(ACanvas, APos.X, APos.Y, index);
  }
}

void TVCLButtonGlyph::DrawButtonText(TCanvas& ACanvas, const String& ACaption, TRect ATextBounds, TButtonState AState,
                                     unsigned ABiDiFlags) {
  using namespace nx_widgets;
  // The text is drawn without a ground of its own, so the face behind it stays. The brush style is
  // not put back.
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  const unsigned flags = ABiDiFlags | DT_CENTER | DT_VCENTER | DT_NOCLIP;
  if (!ThemesEnabled) {
    if (AState == bsDisabled) {
      const TColor saved = ACanvas.Font.Color;
      // The etched look: a highlight copy one pixel down and right, then the shadow copy over it.
      // In the other order the highlight would cover the darker text.
      TRect shifted{ATextBounds.Left + 1, ATextBounds.Top + 1, ATextBounds.Right + 1, ATextBounds.Bottom + 1};
      ACanvas.Font.Color = clBtnHighlight;
      ACanvas.DrawText(ACaption, shifted, flags);
      ACanvas.Font.Color = clBtnShadow;
      ACanvas.DrawText(ACaption, ATextBounds, flags);
      ACanvas.Font.Color = saved;
    } else {
      ACanvas.DrawText(ACaption, ATextBounds, flags);
    }
    return;
  }
  TColor colour;
  if (DrawAsLink) {
    colour = AState == bsDisabled ? DrawAsLinkDisabledColor : DrawAsLinkEnabledColor;
  } else {
    TCustomStyleServices& style = StyleServices();
    // GetElementColor is called first and fills in the colour. The font colour replaces it when
    // the style has none or, for a button that is not disabled, when no custom style is active or
    // ThemeTextColor is off. A disabled caption therefore takes the style's colour even without
    // seFont.
    if (!style.GetElementColor(ThemeDetails, ecTextColor, colour) || colour == clNone ||
        (AState != bsDisabled && (!TStyleManager::IsCustomStyleActive() || !ThemeTextColor)))
      colour = ACanvas.Font.Color;
  }
  // The flags can hold DT_RIGHT, added for right-to-left layout, next to DT_CENTER. Resolving
  // drops it, and the caption is centred in the rectangle ComputeLayout made for it.
  TTextFormat format = ResolveTextFormat(DrawTextFlagsToTextFormat(flags));
  if (PaintOnGlass) format |= tfComposited;
  TStyleTextOptions options;
  options.Flags = stfTextColor | stfGlowSize;
  options.TextColor = colour;
  options.GlowSize = 20;
  StyleServices().DrawText(ACanvas, ThemeDetails, ACaption, ATextBounds, format, options);
}

// ---------------------------------------------------------------------------
// TVCLCustomSpeedButton

TVCLCustomSpeedButton::TVCLCustomSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), fGlyph(std::make_unique<TVCLButtonGlyph>(this)) {
  RegisterNCLControlClasses();
  // A change of the glyph inside the painter, such as ClearGlyph, repaints the button through this
  // callback.
  fGlyph->OnChange = [this] { Invalidate(); };
  fImageChangeLink.OnChange = [this](nx_graphics::TChangeLink& ALink) { ImageListChange(ALink); };
  SetBounds(0, 0, 23, 22);
  SetColor(clBtnFace);
  ++gLiveButtons;
}

TVCLCustomSpeedButton::~TVCLCustomSpeedButton() { --gLiveButtons; }

int TVCLCustomSpeedButton::LiveCount() { return gLiveButtons; }

void TVCLCustomSpeedButton::SetDown(bool AValue) {
  // Without a group a button cannot latch, so any request counts as up.
  if (fGroupIndex == 0) AValue = false;
  if (AValue == fDown) return;
  // A button that is down rises here only with AllowAllUp. Otherwise it is released by
  // ButtonPressed, when another button of the group goes down.
  if (fDown && !fAllowAllUp) return;
  fDown = AValue;
  if (AValue) {
    // After a mouse press the state is already bsDown and MouseUp repaints by itself; a change
    // made by code starts at bsUp and needs this.
    if (fState == bsUp) Invalidate();
    fState = bsExclusive;
    // Comes after fDown is set, because the siblings read Down of the sender to decide whether to
    // rise.
    UpdateExclusive();
  } else {
    fState = bsUp;
    Repaint();
  }
}

void TVCLCustomSpeedButton::SetGroupIndex(int AValue) {
  if (AValue == fGroupIndex) return;
  fGroupIndex = AValue;
  UpdateExclusive();
}

void TVCLCustomSpeedButton::SetAllowAllUp(bool AValue) {
  if (AValue == fAllowAllUp) return;
  fAllowAllUp = AValue;
  UpdateExclusive();
}

void TVCLCustomSpeedButton::UpdateExclusive() {
  if (fGroupIndex == 0 || !Parent()) return;
  nx_widgets::TWinControl* parent = Parent();
  // The message reaches every child of the parent, this button included; ButtonPressed ignores its
  // own sender and other groups. It is also sent when the group index or AllowAllUp changes, not
  // only on a press.
  for (int i = 0; i < parent->ControlCount(); ++i)
    parent->Controls(i)->Perform(CM_BUTTONPRESSED, WPARAM(fGroupIndex), reinterpret_cast<LPARAM>(this));
}

void TVCLCustomSpeedButton::ButtonPressed(int AGroup, TVCLCustomSpeedButton* ASender) {
  if (AGroup != fGroupIndex || !ASender || ASender == this) return;
  if (ASender->Down() && fDown) {
    // The fields are set directly: SetDown would refuse to raise the button while AllowAllUp is
    // off.
    fDown = false;
    fState = bsUp;
    if (auto* action = dynamic_cast<nx_widgets::TCustomAction*>(Action())) action->SetChecked(false);
    Invalidate();
  }
  // Taken over also when neither button is down, so that the setting stays the same across the
  // group.
  fAllowAllUp = ASender->AllowAllUp();
}

std::unique_ptr<nx_widgets::TControlActionLink> TVCLCustomSpeedButton::CreateActionLink() {
  return std::make_unique<TVCLSpeedButtonActionLink>(this);
}

void TVCLCustomSpeedButton::ActionChange(TObject* Sender, bool ACheckDefaults) {
  TGraphicControl::ActionChange(Sender, ACheckDefaults);
  auto* action = dynamic_cast<nx_widgets::TCustomAction*>(Sender);
  if (!action) return;
  // With ACheckDefaults the action fills in only values still at their default: a button already
  // in group 3 keeps 3, one in group 0 takes the action's index.
  if (!ACheckDefaults || fGroupIndex == 0) SetGroupIndex(action->GroupIndex());
  // The link remembers the action's index itself, because IsImageIndexLinked compares with this
  // copy and a button without Images still has to count as linked.
  if (auto* link = dynamic_cast<TVCLSpeedButtonActionLink*>(ActionLink())) link->SetLinkedImageIndex(action->ImageIndex());
  if (Images()) {
    if (!ACheckDefaults || ImageIndex() == -1) SetImageIndex(action->ImageIndex());
    return;
  }
  // Without a list of its own, an empty glyph takes the action's picture from its action
  // list, on the fuchsia ground of the list's size.
  nx_widgets::TCustomActionList* list = action->ActionList();
  TImageList* pictures = list ? list->Images() : nullptr;
  if (!Glyph().Empty() || !pictures || action->ImageIndex() < 0 || action->ImageIndex() >= pictures->Count()) return;
  TSurface glyph(pictures->Width(), pictures->Height(), nx_graphics::ColorToPixel(nx_graphics::clFuchsia));
  {
    // The canvas lives only in this block, so it is gone before the surface it drew on becomes the
    // glyph.
    nx_graphics::TRasterCanvas canvas(glyph);
    pictures->Draw(canvas, 0, 0, action->ImageIndex());
  }
  SetGlyph(glyph);
}

// ---------------------------------------------------------------------------
// TVCLSpeedButtonActionLink

TVCLSpeedButtonActionLink::TVCLSpeedButtonActionLink(TVCLCustomSpeedButton* AClient)
    : TControlActionLink(AClient), fClient(AClient) {}

bool TVCLSpeedButtonActionLink::IsCheckedLinked() const {
  // The button follows the action only while both show the same value. Once its Down has been
  // changed separately, the link stops overwriting it.
  return TControlActionLink::IsCheckedLinked() && fClient->Down() == CustomAction()->Checked();
}

bool TVCLSpeedButtonActionLink::IsGroupIndexLinked() const {
  return TControlActionLink::IsGroupIndexLinked() && fClient->GroupIndex() == CustomAction()->GroupIndex();
}

bool TVCLSpeedButtonActionLink::IsImageIndexLinked() const {
  return TControlActionLink::IsImageIndexLinked() && fImageIndex == CustomAction()->ImageIndex();
}

void TVCLSpeedButtonActionLink::SetChecked(bool AValue) {
  if (IsCheckedLinked()) fClient->SetDown(AValue);
}

void TVCLSpeedButtonActionLink::SetGroupIndex(int AValue) {
  if (IsGroupIndexLinked()) fClient->SetGroupIndex(AValue);
}

void TVCLSpeedButtonActionLink::SetImageIndex(int AValue) {
  if (!IsImageIndexLinked()) return;
  fImageIndex = AValue;
  if (fClient->Images()) fClient->SetImageIndex(AValue);
}

void TVCLCustomSpeedButton::SetFlat(bool AValue) {
  if (AValue == fFlat) return;
  fFlat = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::SetLayout(TButtonLayout AValue) {
  if (AValue == fLayout) return;
  fLayout = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::SetSpacing(int AValue) {
  if (AValue == fSpacing) return;
  fSpacing = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::SetMargin(int AValue) {
  // -1 is the lowest margin accepted and means centred; smaller values are ignored.
  if (AValue == fMargin || AValue < -1) return;
  fMargin = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::SetTransparent(bool AValue) {
  if (AValue == fTransparent) return;
  fTransparent = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::SetGlyph(const TBitmap& AValue) {
  fGlyph->SetGlyph(AValue);
  Invalidate();
}

void TVCLCustomSpeedButton::SetGlyph(const TSurface& AValue) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(nx_graphics::TPixelFormat::pf32bit);
  bitmap.Surface() = AValue;
  SetGlyph(bitmap);
}

void TVCLCustomSpeedButton::SetNumGlyphs(int AValue) {
  // The painter clamps or ignores some values, so the counts are compared around the call: asking
  // for 9 when 4 is set changes nothing and causes no repaint.
  const int before = fGlyph->NumGlyphs();
  fGlyph->SetNumGlyphs(AValue);
  if (fGlyph->NumGlyphs() != before) Invalidate();
}

void TVCLCustomSpeedButton::SetImages(TImageList* AValue) {
  if (AValue == fGlyph->Images()) return;
  // The button has one change link, so it leaves the old list before joining the new one;
  // otherwise changes of the old list would still reach it.
  if (fImageChangeLink.Sender()) fImageChangeLink.Sender()->UnRegisterChanges(&fImageChangeLink);
  fGlyph->SetImages(AValue);
  if (AValue) {
    AValue->RegisterChanges(&fImageChangeLink);
    // Glyph and image list exclude each other: setting a list empties the glyph.
    fGlyph->ClearGlyph();
  }
  Invalidate();
}

void TVCLCustomSpeedButton::ImageListChange(nx_graphics::TChangeLink& ALink) {
  // A freed list leaves the link without one: the button lets go of it too.
  if (!ALink.Sender()) fGlyph->SetImages(nullptr);
  if (!(ComponentState() & csLoading)) Invalidate();
}

void TVCLCustomSpeedButton::SetPainterIndex(int& AField, int AValue) {
  if (AValue == AField) return;
  AField = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::SetImageIndex(int AValue) { SetPainterIndex(fGlyph->ImageIndex, AValue); }

void TVCLCustomSpeedButton::SetHotImageIndex(int AValue) { SetPainterIndex(fGlyph->HotImageIndex, AValue); }

void TVCLCustomSpeedButton::SetPressedImageIndex(int AValue) { SetPainterIndex(fGlyph->PressedImageIndex, AValue); }

void TVCLCustomSpeedButton::SetDisabledImageIndex(int AValue) { SetPainterIndex(fGlyph->DisabledImageIndex, AValue); }

void TVCLCustomSpeedButton::SetSelectedImageIndex(int AValue) { SetPainterIndex(fGlyph->SelectedImageIndex, AValue); }

void TVCLCustomSpeedButton::SetDrawTextFlags(unsigned AValue) {
  if (AValue == fDrawTextFlags) return;
  fDrawTextFlags = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::SetDrawTransparentBorder(bool AValue) {
  if (AValue == fDrawTransparentBorder) return;
  fDrawTransparentBorder = AValue;
  Repaint();
}

void TVCLCustomSpeedButton::SetDrawAsLink(bool AValue) {
  if (AValue == fDrawAsLink) return;
  fDrawAsLink = AValue;
  // The value is held twice: the button's copy decides on underline and face, the painter's on the
  // caption colour.
  fGlyph->DrawAsLink = AValue;
  if (AValue) SetCursor(nx_widgets::crHandPoint);
}

void TVCLCustomSpeedButton::SetDrawAsLinkEnabledColor(TColor AValue) {
  fDrawAsLinkEnabledColor = AValue;
  fGlyph->DrawAsLinkEnabledColor = AValue;
}

void TVCLCustomSpeedButton::SetDrawAsLinkDisabledColor(TColor AValue) {
  fDrawAsLinkDisabledColor = AValue;
  fGlyph->DrawAsLinkDisabledColor = AValue;
}

void TVCLCustomSpeedButton::SetStyleElements(TStyleElements AValue) {
  if (AValue == fStyleElements) return;
  fStyleElements = AValue;
  Invalidate();
}

void TVCLCustomSpeedButton::AdjustContentRect(TRect& AClient, const TRect& ABounds) { AClient = ABounds; }

unsigned TVCLCustomSpeedButton::BiDiDrawTextFlags() const {
  unsigned flags = fDrawTextFlags;
  // Aligned right to left, the painter mirrors the layout; read right to left, the caption.
  if (UseRightToLeftAlignment()) flags |= nx_graphics::DT_RIGHT;
  if (SysLocaleMiddleEast() && BiDiMode() != nx_widgets::TBiDiMode::bdLeftToRight) flags |= DT_RTLREADING;
  return flags;
}

// ---- mouse

bool TVCLCustomSpeedButton::Inside(int AX, int AY) const {
  return AX >= 0 && AX < Width() && AY >= 0 && AY <= Height();
}

void TVCLCustomSpeedButton::WndProc(TMessage& AMessage) {
  using namespace nx_widgets;
  switch (AMessage.Msg) {
    case WM_LBUTTONDBLCLK: {
      // The second press of a double-click: the double-click event only on a down button.
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      Application().SetCapture(this);
      if (fDown) DblClick();
      MouseDown(TMouseButton::mbLeft, MouseKeysToShiftState(AMessage.WParam) | ssDouble, m.XPos(), m.YPos());
      return;
    }
    case WM_LBUTTONUP: {
      // The release clicks from MouseUp, after the state changed.
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      // Capture goes first, because MouseUp ends in UpdateTracking, and without styles MouseEnter
      // turns a button hot only while nothing holds the capture.
      if (Application().Capture() == this) Application().ReleaseCapture();
      MouseUp(TMouseButton::mbLeft, MouseKeysToShiftState(AMessage.WParam), m.XPos(), m.YPos());
      return;
    }
    case CM_BUTTONPRESSED:
      ButtonPressed(int(AMessage.WParam), reinterpret_cast<TVCLCustomSpeedButton*>(AMessage.LParam));
      return;
    case CM_ENABLEDCHANGED:
      // Makes the picture of the new state ahead of the repaint. Paint then moves fState to or
      // from bsDisabled.
      fGlyph->MakeStatePicture(Enabled() ? bsUp : bsDisabled);
      UpdateTracking();
      Repaint();
      return;
    case CM_TEXTCHANGED: Invalidate(); return;
    case CM_DIALOGCHAR:
      // Alt with the caption's underlined letter clicks an enabled, visible button whose
      // parent shows.
      if (nx_graphics::IsAccel(static_cast<char16_t>(AMessage.WParam), Text()) && Enabled() && Visible() &&
          Parent() && Parent()->Showing()) {
        Click();
        AMessage.Result = 1;
        return;
      }
      TGraphicControl::WndProc(AMessage);
      return;
    case CM_MOUSEENTER: MouseEnter(); return;
    case CM_MOUSELEAVE: MouseLeave(); return;
    default: TGraphicControl::WndProc(AMessage);
  }
}

void TVCLCustomSpeedButton::MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX,
                                      int AY) {
  TGraphicControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != nx_widgets::TMouseButton::mbLeft || !Enabled()) return;
  // A latched button keeps its bsExclusive look while pressed, but the press still starts a drag
  // so that the release can click.
  if (!fDown) {
    fState = bsDown;
    Invalidate();
  }
  fDragging = true;
}

void TVCLCustomSpeedButton::MouseMove(nx_widgets::TShiftState AShift, int AX, int AY) {
  TGraphicControl::MouseMove(AShift, AX, AY);
  if (fDragging) {
    // While the button is held, it looks pressed only with the mouse over it. A latched button
    // stays bsExclusive inside and outside.
    TButtonState state = fDown ? bsExclusive : bsUp;
    if (Inside(AX, AY)) state = fDown ? bsExclusive : bsDown;
    if (state != fState) {
      fState = state;
      Invalidate();
    }
  } else if (!fMouseInControl) {
    UpdateTracking();
  }
}

void TVCLCustomSpeedButton::MouseUp(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) {
  TGraphicControl::MouseUp(AButton, AShift, AX, AY);
  // Paint clears fDragging when it finds the button disabled, so a button disabled and painted
  // during a press does not click on release.
  if (!fDragging) return;
  fDragging = false;
  const bool click = Inside(AX, AY);
  if (fGroupIndex == 0) {
    fState = bsUp;
    // Reset so that UpdateTracking below finds out afresh whether the mouse is still over the
    // button.
    fMouseInControl = false;
    if (click) Invalidate();
  } else if (click) {
    // May be refused when the button is the down one of a group without AllowAllUp; fDown then
    // stays true and the repaint below redraws the latched look.
    SetDown(!fDown);
    if (fDown) Repaint();
  } else {
    if (fDown) fState = bsExclusive;
    Repaint();
  }
  // Called after the state has changed, so a click handler reads the new Down.
  if (click) Click();
  UpdateTracking();
}

void TVCLCustomSpeedButton::MouseEnter() {
  // A designed button never turns hot; a flat one that drags by itself neither.
  if (ComponentState() & csDesigning) return;
  const bool wanted = fFlat && !fMouseInControl && Enabled() && DragMode() != nx_widgets::TDragMode::dmAutomatic &&
                      !nx_widgets::Application().Capture();
  // With styles enabled, a button that is not flat turns hot too, as the style has a hot face for
  // it.
  if (wanted || StyleServices().Enabled()) {
    fMouseInControl = true;
    if (Enabled()) Repaint();
  }
}

void TVCLCustomSpeedButton::MouseLeave() {
  const bool wanted = fFlat && fMouseInControl && Enabled() && !fDragging;
  if (wanted || StyleServices().Enabled()) {
    fMouseInControl = false;
    if (Enabled()) Repaint();
  }
}

void TVCLCustomSpeedButton::UpdateTracking() {
  if (!fFlat || !Enabled()) return;
  const bool inside = nx_widgets::Application().MouseControl() == this;
  // Set to the opposite on purpose: MouseEnter and MouseLeave, reached through WndProc, act on a
  // flat button without styles only when the flag changes.
  fMouseInControl = !inside;
  Perform(inside ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

// ---- painting

void TVCLCustomSpeedButton::Paint(TCanvas& ACanvas) {
  if (!Enabled()) {
    // The state follows Enabled at paint time. The drag ends too, so a later release is ignored.
    fState = bsDisabled;
    fDragging = false;
  } else if (fState == bsDisabled) {
    // fDown survives being disabled, so a latched button comes back latched.
    fState = fDown && fGroupIndex != 0 ? bsExclusive : bsUp;
  }
  // Must be set before the painter runs, since ComputeLayout measures the caption with the canvas
  // font.
  ACanvas.Font = Font();
  if (fDrawAsLink) ACanvas.Font.Style |= fsUnderline;
  if (StyleServices().Enabled())
    PaintThemed(ACanvas);
  else
    PaintClassic(ACanvas);
}

void TVCLCustomSpeedButton::PaintThemed(TCanvas& ACanvas) {
  using namespace nx_widgets;
  TCustomStyleServices& style = StyleServices();
  // The parent has painted what lies behind; an opaque button covers it.
  if (!fTransparent) {
    ACanvas.Brush = TBrush{Color(), TBrushStyle::bsSolid};
    ACanvas.FillRect(ClientRect());
  }
  // The first match wins: a disabled button is never drawn pressed or hot, and a pressed one hides
  // the hot look.
  const TThemedButton button = fState == bsDisabled                          ? tbPushButtonDisabled
                               : fState == bsDown || fState == bsExclusive ? tbPushButtonPressed
                               : fMouseInControl                           ? tbPushButtonHot
                                                                           : tbPushButtonNormal;
  const TThemedElementDetails details = style.GetElementDetails(button);
  const bool custom = TStyleManager::IsCustomStyleActive();
  TRect bounds = ClientRect();
  if (fDrawTransparentBorder && custom) bounds = TRect{bounds.Left + 1, bounds.Top + 1, bounds.Right - 1, bounds.Bottom - 1};
  const bool pressed = button == tbPushButtonPressed;
  const bool hot = button == tbPushButtonHot;
  if (fFlat || custom) {
    // A flat button shows a face only when pressed or hot. Under a custom style, the link look and
    // DrawHotAsExclusive suppress the face in all states.
    bool face = !fFlat || pressed || hot;
    if (custom) face = face && !fDrawAsLink && !fDrawHotAsExclusive;
    if (face) style.DrawElement(ACanvas, details, bounds);
  } else if (!fDrawAsLink) {
    style.DrawElement(ACanvas, details, bounds);
  }
  // Asked for even when no face was drawn, so the glyph and caption are laid out in the element's
  // content area in either case.
  style.GetElementContentRect(ACanvas, details, bounds, bounds);
  TPoint offset;
  if (pressed && fFlat && !custom) offset = TPoint{1, 0};
  fGlyph->PaintOnGlass = false;
  fGlyph->ThemeDetails = details;
  // Both paint paths set this before Draw, because the painter chooses its way of drawing glyph
  // and text by it.
  fGlyph->ThemesEnabled = true;
  fGlyph->ThemeTextColor = (fStyleElements & seFont) != 0;
  TRect client;
  AdjustContentRect(client, bounds);
  // The hot look borrows the pressed picture, also for a latched button; fState itself stays as it
  // was.
  const TButtonState state = fMouseInControl && fState != bsDisabled && fDrawHotAsExclusive ? bsDown : fState;
  fGlyph->Draw(ACanvas, client, offset, Text(), fLayout, fMargin, fSpacing, state, fTransparent, BiDiDrawTextFlags(),
               false);
}

void TVCLCustomSpeedButton::PaintClassic(TCanvas& ACanvas) {
  TRect bounds = ClientRect();
  const bool down = fState == bsDown || fState == bsExclusive;
  if (fFlat) {
    // The edge shows the button's place also while it is designed.
    if (down || (fMouseInControl && fState != bsDisabled) || (ComponentState() & csDesigning)) {
      // DrawEdge takes the rectangle by reference, so it gets a copy; bounds is narrowed once,
      // below, whether an edge was drawn or not.
      TRect edge = bounds;
      ACanvas.DrawEdge(edge, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else if (!fTransparent) {
      ACanvas.Brush = TBrush{Color(), TBrushStyle::bsSolid};
      ACanvas.FillRect(bounds);
    }
    bounds = TRect{bounds.Left + 1, bounds.Top + 1, bounds.Right - 1, bounds.Bottom - 1};
  } else {
    DrawPushButtonFrame(ACanvas, bounds, down);
  }
  // A flat latched button loses the dither while the mouse is over it. The empty test keeps a
  // button too small for its edge from making a surface without pixels.
  if (fState == bsExclusive && (!fFlat || !fMouseInControl) && !bounds.IsEmpty()) {
    // The latched look: a dither of the face and highlight colours.
    TSurface dither(bounds.Width(), bounds.Height());
    const TPixel face = ColorToPixel(clBtnFace), light = ColorToPixel(clBtnHighlight);
    for (int y = 0; y < dither.Height(); ++y)
      for (int x = 0; x < dither.Width(); ++x)
        dither.SetPixel(x, y, (bounds.Left + x + bounds.Top + y) % 2 == 0 ? face : light);
    ACanvas.Draw(bounds.Left, bounds.Top, dither);
  }
  // A pressed or latched button moves its glyph and caption one pixel right and down, which fits
  // the sunken edge.
  const TPoint offset = down ? TPoint{1, 1} : TPoint{0, 0};
  fGlyph->ThemesEnabled = false;
  TRect client;
  AdjustContentRect(client, bounds);
  fGlyph->Draw(ACanvas, client, offset, Text(), fLayout, fMargin, fSpacing, fState, fTransparent, BiDiDrawTextFlags(),
               false);
}

}  // namespace nx_nvcl
