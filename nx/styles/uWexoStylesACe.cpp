/*
 * Answers a style's requests for element details, content rectangles, element painting and text
 * painting, handling the special cases here and passing the rest to TNxFriendlyCustomStyle.
 * DoDrawText is the hub for text: it first brings the rectangle and DPI into range, then picks by
 * element, part and state between plain transparent drawing, DrawCaptionWithObjects,
 * DrawWindowCaption and the inherited drawing. The two caption methods paint through fSource and
 * return false until a style is loaded, which LoadStyleFromFile does. Drawing that changes the
 * canvas here runs inside a TCanvasStateScope.
 */
#include "nx/styles/uWexoStylesACe.h"

#include "platform/files/Files.h"

#include <limits>

namespace nx_styles {

using namespace nx_graphics;
using namespace nx_widgets;

namespace {


}  // namespace

TThemedElementDetails TNxWexoStyle::GetElementDetails(TThemedButton ADetail) {
  if (ADetail == tbPushButtonDefaulted) return TThemedElementDetails{teButton, 1, kbdsPressed};
  return TNxFriendlyCustomStyle::GetElementDetails(ADetail);
}

TThemedElementDetails TNxWexoStyle::GetElementDetails(TThemedExplorerBar) {
  return TThemedElementDetails{teButton, 1, kbdsNormal};
}

TThemedElementDetails TNxWexoStyle::GetElementDetails(TThemedStartPanel) {
  return TThemedElementDetails{tePanel, 0, 0};
}

bool TNxWexoStyle::DoGetElementContentRect(TCanvas& ADC, const TThemedElementDetails& ADetails,
                                           const TRect& ABoundingRect, TRect& AContentRect, int ADPI) {
  const bool result = TNxFriendlyCustomStyle::DoGetElementContentRect(ADC, ADetails, ABoundingRect, AContentRect, ADPI);
  // No width and no height, told by the edges (a difference of far edges would not fit 32 bits).
  if (AContentRect.Right == AContentRect.Left && AContentRect.Bottom == AContentRect.Top) {
    // The fallback turns even a false result into true. A rectangle empty in one direction only,
    // say 0 wide and 20 high, is passed on unchanged.
    AContentRect = ABoundingRect;
    return true;
  }
  return result;
}

void TNxWexoStyle::DrawSortArrow(TCanvas& ADC, const TRect& AR, int AState) {
  // Other states draw nothing, though DoDrawElement still reports the element as drawn.
  if (AState != 0 && AState != 1) return;
  // The arrow reaches 12 pixels right of and 11 below the corner (its lines end one further):
  // a corner that close to the end of the coordinates lies off every surface.
  constexpr int kReach = 16;
  // The limit is lowered instead of the corner being raised, so the test itself cannot overflow.
  if (AR.Left > std::numeric_limits<int>::max() - kReach || AR.Top > std::numeric_limits<int>::max() - kReach) return;
  TCanvasStateScope scope(ADC);
  const TColor colour = StyleServices().GetStyleFontColor(sfHeaderSectionTextNormal);
  ADC.Pen = TPen{colour, 1, TPenStyle::psSolid, TPenMode::pmCopy};
  ADC.Brush = TBrush{colour, TBrushStyle::bsSolid};
  const int l = AR.Left, t = AR.Top;
  // State 0 points up, state 1 down. With the corner at (100, 50), state 0 draws from (104, 61) to
  // (112, 61), up to the tip (108, 57) and back.
  const int base = AState == 0 ? t + 11 : t + 7, tip = AState == 0 ? t + 7 : t + 11;
  ADC.MoveTo(l + 4, base);
  ADC.LineTo(l + 12, base);
  ADC.LineTo(l + 8, tip);
  ADC.LineTo(l + 4, base);
  // A border fill spreads until it meets the outline colour, so the outline must be closed, drawn
  // in this same colour, and the start point must lie inside it: 9 or 8 down, between base and
  // tip.
  ADC.FloodFill(l + 8, AState == 0 ? t + 9 : t + 8, colour, TFillStyle::fsBorder);
}

bool TNxWexoStyle::DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR,
                                 const TRect* AClipRect, int ADPI) {
  if (ADetails.Element == teHeader && ADetails.Part == 16) {
    DrawSortArrow(ADC, AR, ADetails.State);
    return true;
  }
  try {
    return TNxFriendlyCustomStyle::DoDrawElement(ADC, ADetails, AR, AClipRect, ADPI);
  } catch (const std::exception&) {
    // A window part that cannot be painted is left out.
    if (ADetails.Element == teWindow) return false;
    // Failures of other elements travel on unchanged to the caller.
    throw;
  }
}

TColor TNxWexoStyle::ToolBarAcceleratorColor(TColor AUnder) {
  if (AUnder == clNone) return GetStyleFontColor(sfToolItemTextNormal);
  // Resolves a system colour to real channels before they are averaged. Channels 200, 150 and 100
  // give 150 and so the selected colour; 128 three times gives the normal one.
  const TColor c = nx_graphics::ColorToRGB(AUnder);
  const double brightness = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3.0;
  return GetStyleFontColor(brightness < 140 ? sfToolItemTextNormal : sfToolItemTextSelected);
}

bool TNxWexoStyle::DoDrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR,
                              TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI) {
  // As in the general style services: a place anywhere in the 32-bit plane is held within the
  // engine's coordinates first, so the own layouts' sums stay within 32 bits.
  if (SeCoordinates(AR) != AR || ADPI > kSeMaxDpi) {
    // The work is done on the held copy by a second call. Copying it back hands a measured size to
    // the caller, and also means that AR returns held within range when the text is only painted.
    TRect held = SeCoordinates(AR);
    const bool result = DoDrawText(ADC, ADetails, AS, held, AFlags, AOptions, std::min(ADPI, kSeMaxDpi));
    AR = held;
    return result;
  }
  const int part = ADetails.Part, state = ADetails.State;
  if (ADetails.Element == teTextLabel && part == 0 && AOptions.TextColor != clWindowText) {
    TCanvasStateScope scope(ADC);
    ADC.Font.Color = ColorToRGB(AOptions.TextColor);
    TRect r = AR;
    DrawTextTransparent(ADC, AS, r, TextFormatToDrawTextFlags(AFlags));
    return true;
  }
  // Only centred, wrapping captions that are really painted come here. Measuring stays with the
  // inherited method, because DrawCaptionWithObjects takes its rectangle as const and cannot
  // return a size.
  if (ADetails.Element == teButton && part == 1 && !AS.empty() && (AFlags & tfCenter) && (AFlags & tfWordBreak) &&
      !(AFlags & tfCalcRect))
    return DrawCaptionWithObjects(ADC, ADetails, AS, AR, AFlags, AOptions.TextColor);
  if (ADetails.Element == teMenu && part == 0 && (state == tmPopupItemNormal || state == tmPopupItemHot) &&
      !AS.empty()) {
    if (AFlags & tfCalcRect) return TNxFriendlyCustomStyle::DoDrawText(ADC, ADetails, AS, AR, AFlags, AOptions, 0);
    return DrawCaptionWithObjects(ADC, ADetails, AS, AR, AFlags, AOptions.TextColor);
  }
  if (ADetails.Element == teWindow) return DrawWindowCaption(ADC, ADetails, AS, AR, AFlags, AOptions, ADPI);
  TStyleTextOptions options = AOptions;
  // The pixel at the text's top left corner stands for the whole ground, so the button must be
  // painted before its caption. The colour goes into a copy of the options, with the flag that
  // marks it as set.
  if (ADetails.Element == teToolBar && part == 0 && state == ttbButtonNormal && AS.find(u'&') != String::npos) {
    options.TextColor = ToolBarAcceleratorColor(ADC.GetPixel(AR.Left, AR.Top));
    options.Flags |= stfTextColor;
  }
  return TNxFriendlyCustomStyle::DoDrawText(ADC, ADetails, AS, AR, AFlags, options, 0);
}

// Separates two alignments: the text block is measured and moved within the box here, while
// DT_CENTER or DT_RIGHT aligns each line within that block. Text that is not horizontal is left to
// the style's own drawing.
void DrawButtonText(TSeStyle& AStyle, TCanvas& ACanvas, const TSeTextInfo& AText) {
  if (AText.Orientation != ktxoHorizontal) {
    TSeTextInfo text = AText;
    text.Style &= static_cast<TSeTextStyles>(~TextStyle(ktxsWordEllipsis));
    AStyle.DrawStyleText(ACanvas, text, 0);
    return;
  }
  unsigned flags = 0;
  TSeTextAlign2 align = AText.Align;
  // Right-to-left reading mirrors left alignments only; centred and right ones stay as they are.
  if (AText.Style & TextStyle(ktxsRTLReading)) {
    flags |= DT_RTLREADING;
    if (align == ktxaTopLeft) align = ktxaTopRight;
    if (align == ktxaMiddleLeft) align = ktxaMiddleRight;
    if (align == ktxaBottomLeft) align = ktxaBottomRight;
  }
  const std::pair<TSeTextStyle, unsigned> styles[] = {{ktxsNoPrefix, DT_NOPREFIX},
                                                      {ktxsWordBreak, DT_WORDBREAK},
                                                      {ktxsSingleLine, DT_SINGLELINE},
                                                      {ktxsEndEllipsis, DT_END_ELLIPSIS},
                                                      {ktxsExpandTabs, DT_EXPANDTABS}};
  // Word ellipsis has no entry in the table, which is how horizontal text loses it.
  for (const auto& [style, flag] : styles)
    if (AText.Style & TextStyle(style)) flags |= flag;
  const TRect& box = AText.Rect;
  TRect r = box;
  if (align != ktxaTopLeft) {
    const bool centre = align == ktxaTopCenter || align == ktxaMiddleCenter || align == ktxaBottomCenter;
    const bool right = align == ktxaTopRight || align == ktxaMiddleRight || align == ktxaBottomRight;
    if (centre) flags |= DT_CENTER;
    if (right) flags |= DT_RIGHT;
    // DT_CALCRECT only sets r to the text's size and paints nothing. For a box 100 by 30 and a
    // text 40 by 16, middle centre gives dx 30 and dy 7. A text wider than the box gives a
    // negative dx, so when centred it overhangs on both sides.
    DrawTextTransparent(ACanvas, AText.Text, r, flags | DT_CALCRECT);
    int dx = 0, dy = 0;
    if (centre) dx = (box.Width() - r.Width()) / 2;
    if (right) dx = box.Width() - r.Width();
    if (align == ktxaMiddleLeft || align == ktxaMiddleCenter || align == ktxaMiddleRight)
      dy = (box.Height() - r.Height()) / 2;
    if (align == ktxaBottomLeft || align == ktxaBottomCenter || align == ktxaBottomRight) dy = box.Height() - r.Height();
    r = OffsetRect(r, dx, dy);
  }
  DrawTextTransparent(ACanvas, AText.Text, r, flags);
}

bool TNxWexoStyle::DrawCaptionWithObjects(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS,
                                          const TRect& AR, TTextFormat AFlags, TColor ATextColor) {
  // Must come before any use of fSource below.
  if (!HasLoadedStyle(this)) return false;
  TCanvasStateScope scope(ADC);
  ADC.Font.Color = ATextColor;
  const unsigned flags = TextFormatToDrawTextFlags(AFlags);
  if (ADetails.Element == teButton) {
    // Without a "Button" object nothing is painted, yet the caption still counts as handled.
    if (fSource->StyleSource().GetObjectByName(u"Button")) DrawButtonText(*fSource, ADC, MakeTextInfo(AR, AS, flags));
    return true;
  }
  TSeTextInfo text;
  text.Rect = AR;
  text.Text = AS;
  // Menu item texts ignore the caller's flags and are laid out as a single line from the top left.
  text.Align = ktxaTopLeft;
  text.Style = TextStyle(ktxsSingleLine);
  text.Orientation = ktxoHorizontal;
  if (AR.Left > 0 || AR.Top > 0) fSource->LabelDrawText(klscLabel, ADC, TSeLabelInfo{kldsNormal}, text, kDefaultObject);
  return true;
}

bool TNxWexoStyle::DrawWindowCaption(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS,
                                     const TRect& AR, TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI) {
  if (!HasLoadedStyle(this)) return false;
  TCanvasStateScope scope(ADC);
  ADC.Font.Color = AOptions.TextColor;
  const bool small = ADetails.Part == 78;
  const TSeWindowSubclass subclass = small ? kwscToolWindow : kwscStandard;
  const TSeWindowInfo info = MakeWindowInfo(AR, ADetails.State == 1 ? WindowDrawState(kwdsActive) : 0,
                                            TRect{-1, -1, -1, -1}, 0, AS, false);
  TRect title = fSource->WindowGetTitleRect(subclass, info, 0, kDefaultObject);
  const int screen = ScreenPixelsPerInch();
  // Enlarges the title only when the wanted DPI exceeds the screen's: a bottom of 30 at 96 becomes
  // 45 at 144.
  if (screen < ADPI) title.Bottom = MulDiv(title.Bottom, ADPI, screen);
  // A standard window's title starts at the left edge of AR; a tool window keeps the style's own
  // start unless that lies left of AR.
  if (!small || title.Left < AR.Left) title.Left = AR.Left;
  title.Right = AR.Right;
  // Moves the title's top down by the part of AR above zero: with AR.Top at -8, a top of 4 becomes
  // 12.
  if (AR.Top < 0) title.Top -= AR.Top;
  fSource->WindowDrawText(subclass, ADC, info, title, (AFlags & tfRtlReading) != 0, 0, kDefaultObject);
  return true;
}

void TNxWexoStyle::LoadStyleFromFile(const String& AFileName) {
  // Returns before the file is opened, so without a style object even a missing file raises
  // nothing.
  if (!fSource) return;
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
  fSource->LoadFromStream(stream);
}

}  // namespace nx_styles
