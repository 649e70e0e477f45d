/*
 * Holds the drawing helpers of the controls: rectangle and monitor arithmetic, colour mixing,
 * turned and shaded text, theme measurements and delayed click events. The rectangle code computes
 * in 64 bits and then holds the result within the plane, so extreme coordinates do not wrap. The
 * shaded text builds on the colour blending and on AngleTextOut. Two pieces of state outlive a
 * call: the cached tab sheet colour, valid until it is reset, and the list of delayed events,
 * which owns one hidden control per ident until that ident is cancelled.
 */
#include "nx/nvcl/style/iNCLFunc.h"

#include "nx/zud/system/iZUDSystem.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/RasterCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace nx_nvcl {

using namespace nx_widgets;
using namespace nx_graphics;

// ---------------------------------------------------------------------------
// NCLRect

void NCLRect::Grow(TRect& R, int Delta) {
  // A negative Delta shrinks, and too large a one makes the edges cross: 10 to 20 with -6 becomes
  // 16 to 14.
  R = TRect{HeldWithinPlane(int64_t{R.Left} - Delta), HeldWithinPlane(int64_t{R.Top} - Delta),
            HeldWithinPlane(int64_t{R.Right} + Delta), HeldWithinPlane(int64_t{R.Bottom} + Delta)};
}

void NCLRect::MoveBy(TRect& R, int DeltaX, int DeltaY) {
  // Each edge is held on its own, so a rectangle pushed against the end of the plane loses size
  // instead of wrapping.
  R = TRect{HeldWithinPlane(int64_t{R.Left} + DeltaX), HeldWithinPlane(int64_t{R.Top} + DeltaY),
            HeldWithinPlane(int64_t{R.Right} + DeltaX), HeldWithinPlane(int64_t{R.Bottom} + DeltaY)};
}

void NCLRect::MoveBy(TPoint& P, int DeltaX, int DeltaY) {
  P = TPoint{HeldWithinPlane(int64_t{P.X} + DeltaX), HeldWithinPlane(int64_t{P.Y} + DeltaY)};
}

void NCLRect::MoveTo(TRect& R, int X, int Y) {
  MoveHorz(R, X);
  MoveVert(R, Y);
}

// Width is taken from the old R, since the new rectangle is complete before it is assigned.
void NCLRect::MoveHorz(TRect& R, int X) { R = TRect{X, R.Top, HeldWithinPlane(int64_t{X} + Width(R)), R.Bottom}; }

void NCLRect::MoveVert(TRect& R, int Y) { R = TRect{R.Left, Y, R.Right, HeldWithinPlane(int64_t{Y} + Height(R))}; }

TPoint NCLRect::CentralPoint(const TRect& R) {
  // Half the size is cut towards zero: 0 to 5 has its centre at 2.
  return TPoint{HeldWithinPlane(R.Left + (int64_t{R.Right} - R.Left) / 2),
                HeldWithinPlane(R.Top + (int64_t{R.Bottom} - R.Top) / 2)};
}

bool NCLRect::sAreValid(const std::vector<TRect>& Arr) {
  // An empty list counts as valid.
  return std::all_of(Arr.begin(), Arr.end(), [](const TRect& R) { return IsValid(R); });
}

bool NCLRect::Point(const TRect& R, TPoint P) {
  // All four edges lie outside, so a rectangle one pixel wide contains no point at all.
  return R.Left < P.X && P.X < R.Right && R.Top < P.Y && P.Y < R.Bottom;
}

// True when R1 lies within R2; shared edges are allowed. The order of the arguments matters.
bool NCLRect::Include(const TRect& R1, const TRect& R2) {
  return R1.Left >= R2.Left && R1.Top >= R2.Top && R1.Right <= R2.Right && R1.Bottom <= R2.Bottom;
}

TRect NCLRect::Intersection(const TRect& R1, const TRect& R2) {
  // For rectangles that do not meet the edges come out crossed: 0 to 10 and 20 to 30 give left 20
  // and right 10. What IsValid refuses is answered as Null.
  const TRect r{std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
                std::min(R1.Bottom, R2.Bottom)};
  return IsValid(r) ? r : Null();
}

TRect NCLRect::AbsoluteBoundsRect(const TControl* AControl) {
  const TRect b = AControl->BoundsRect();
  if (!AControl->Parent()) return b;
  // The parent's client point of the corner, in its top-level window, on the screen.
  const TControl* top = TopLevelOf(AControl->Parent());
  const TPoint p = AControl->Parent()->ClientToTop(TPoint{b.Left, b.Top});
  TRect r = Bounds(p.X, p.Y, Width(b), Height(b));
  MoveBy(r, top->Left(), top->Top());
  return r;
}

namespace {

TMonitorInfo PrimaryMonitor() {
  const auto monitors = Application().Monitors();
  for (const TMonitorInfo& m : monitors)
    if (m.Primary) return m;
  // Without a monitor marked as primary the first one stands in, and without any monitor an empty
  // record.
  return monitors.empty() ? TMonitorInfo{} : monitors.front();
}

}  // namespace

TRect NCLRect::GetScreenBounds() {
  // The work area of the active form's monitor; the primary monitor counts only while no form is
  // active.
  if (TCustomForm* form = Application().ActiveForm()) return Application().MonitorFromRect(form->BoundsRect()).WorkArea;
  return PrimaryMonitor().WorkArea;
}

TRect NCLRect::GetScreenBounds(int AMonitorIndex) {
  const auto monitors = Application().Monitors();
  if (AMonitorIndex < 0 || AMonitorIndex >= static_cast<int>(monitors.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {AMonitorIndex}));
  return monitors[static_cast<size_t>(AMonitorIndex)].WorkArea;
}

TPoint NCLRect::GetMonitorLeftTopPoint() {
  TCustomForm* form = Application().ActiveForm();
  if (!form) return TPoint{};
  // The corner of the whole monitor, not of its work area; GetHappyPosition needs the two to
  // compare.
  const TRect b = Application().MonitorFromRect(form->BoundsRect()).Bounds;
  return TPoint{b.Left, b.Top};
}

TPoint NCLRect::GetPrimaryMonitorZeroPoint() {
  for (const TMonitorInfo& m : Application().Monitors())
    if (m.Primary) return TPoint{m.WorkArea.Left, m.WorkArea.Top};
  return TPoint{};
}

bool NCLRect::IsRectInAnyMonitor(const TRect& R) {
  const auto monitors = Application().Monitors();
  // The rectangle must fit into the work area of one monitor; one that straddles two monitors
  // fails.
  return std::any_of(monitors.begin(), monitors.end(), [&](const TMonitorInfo& m) { return Include(R, m.WorkArea); });
}

// Finds a place for a popup of the given size beside a control: the first of twelve candidates
// that lies wholly in a monitor's work area. If none fits, the popup is centred on the screen.
TPoint NCLRect::GetHappyPosition(const TRect& AControlRect, int AWidth, int AHeight, bool AShifted) {
  using nx_graphics::HeldWithin;
  using nx_graphics::kMaxPlace;
  const TRect S = GetScreenBounds();
  const TPoint O = GetMonitorLeftTopPoint();
  const TPoint Sh = Shift(O, TPoint{S.Left, S.Top});
  // The sums run in 64 bits: a control or a popup at the ends of the 32-bit range gives
  // places far off every monitor, never a wrapped one.
  const int64_t SW = Width(S), SH = Height(S), W = AWidth, H = AHeight;
  const TPoint centre{HeldWithin(S.Left + (SW - W) / 2, kMaxPlace), HeldWithin(S.Top + (SH - H) / 2, kMaxPlace)};
  // A null rectangle means there is no control to stand beside.
  if (IsNull(AControlRect)) return centre;
  const int64_t L = AControlRect.Left, T = AControlRect.Top, R = AControlRect.Right, B = AControlRect.Bottom;
  // The order is the preference: first below or beside the control, then above it or aligned with
  // its bottom, then centred along one axis. With a work area 1040 high, a control from 1020 to
  // 1040 and a popup 30 high, the first four would end at 1070 or 1050, so the fifth, above the
  // control at 990, is the first that can fit.
  const int64_t candidates[12][2] = {
      {L, B},               {R, T},               {R - W, B},      {L - W, T},
      {L, T - H},           {R, B - H},           {R - W, T - H},  {L - W, B - H},
      {(SW - W) / 2, B},    {(SW - W) / 2, T - H}, {R, (SH - H) / 2}, {L - W, (SH - H) / 2},
  };
  for (const auto& c : candidates) {
    const TRect place{HeldWithin(c[0], kMaxPlace), HeldWithin(c[1], kMaxPlace), HeldWithin(c[0] + W, kMaxPlace),
                      HeldWithin(c[1] + H, kMaxPlace)};
    if (IsRectInAnyMonitor(place)) {
      TPoint p{place.Left, place.Top};
      if (AShifted) MoveBy(p, -Sh.X, -Sh.Y);
      return p;
    }
  }
  return centre;
}

// ---------------------------------------------------------------------------
// CFxColor

void CFxColor::DecodeColor(TColor AColor, int& ARed, int& ABlue, int& AGreen) {
  // Red is the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255. Note the order of the
  // parameters, with blue before green, here and in EncodeColor.
  ARed = AColor & 0xFF;
  AGreen = (AColor >> 8) & 0xFF;
  ABlue = (AColor >> 16) & 0xFF;
}

int CFxColor::EncodeColor(int ARed, int ABlue, int AGreen) {
  // Values above 255 are held there, but a negative one keeps its low byte, so -1 becomes 255.
  auto channel = [](int C) { return C >= 255 ? 255 : C & 0xFF; };
  return channel(ARed) | (channel(AGreen) << 8) | (channel(ABlue) << 16);
}

// APercent is the share of AColor1: channels 200 and 100 at 35 give 135. System colours are
// resolved to RGB first, as their raw values hold no channels.
TColor CFxColor::BlendColors(TColor AColor1, TColor AColor2, int APercent) {
  int r1, b1, g1, r2, b2, g2;
  DecodeColor(ColorToRGB(AColor1), r1, b1, g1);
  DecodeColor(ColorToRGB(AColor2), r2, b2, g2);
  if (APercent == 50) return EncodeColor((r1 + r2) / 2, (b1 + b2) / 2, (g1 + g2) / 2);
  auto mix = [APercent](int C1, int C2) {
    // (C1 - C2) x APercent / 100 rounded down; the product first, so that 100 % is exact.
    const double c = C2 + std::floor(static_cast<double>(C1 - C2) * APercent / 100.0);
    // Needed for a percentage outside 0 to 100, which would otherwise leave the channel's range.
    return c >= 255 ? 255 : c <= 0 ? 0 : static_cast<int>(c);
  };
  return EncodeColor(mix(r1, r2), mix(b1, b2), mix(g1, g2));
}

int CFxColor::FontColorForBackColor(TColor AColor) {
  int r, b, g;
  DecodeColor(AColor, r, b, g);
  // Green counts one and a half times. A grey of 64 gives 74.7 and takes white text, a grey of 80
  // gives 93.3 and takes black. AColor must already be RGB, as system colours are not resolved
  // here.
  return (r + b + g * 3.0 / 2.0) / 3.0 < 86 ? 0xFFFFFF : 0;
}

TColor CFxColor::GetVisibleContrastColor(TColor ABackGroundColor) {
  if (ABackGroundColor == clDefault) return clBlack;
  int r, b, g;
  DecodeColor(ColorToRGB(ABackGroundColor), r, b, g);
  // Weighted brightness against half of 255: pure red gives 76.5 and gets white, pure green 150.45
  // and gets black.
  return r * 0.3 + g * 0.59 + b * 0.11 > 127.5 ? clBlack : clWhite;
}

// All three results run from 0 to 1, the hue as a part of the full circle. Pure red gives hue 0,
// saturation 1 and luminance 0.5.
void CFxColor::ConvertRGB2HSL(Byte ARed, Byte AGreen, Byte ABlue, double& AHue, double& ASaturation,
                              double& ALuminance) {
  const double r = ARed / 255.0, g = AGreen / 255.0, b = ABlue / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  ALuminance = (mx + mn) / 2;
  // Greys stop here; for black and white the divisors below would be 0.
  if (ALuminance == 0 || mx == mn)
    ASaturation = 0;
  else if (ALuminance <= 0.5)
    ASaturation = (mx - mn) / (mx + mn);
  else
    ASaturation = (mx - mn) / (2 - mx - mn);
  double degrees = 0;
  if (mx != mn) {
    const double d = mx - mn;
    if (r == mx) {
      degrees = (AGreen - ABlue) / 255.0 / d * 60;
      // Hues between magenta and red come out negative and are turned once round the circle.
      if (AGreen < ABlue) degrees += 360;
    } else if (g == mx) {
      degrees = (ABlue - ARed) / 255.0 / d * 60 + 120;
    } else {
      degrees = (ARed - AGreen) / 255.0 / d * 60 + 240;
    }
  }
  AHue = degrees / 360;
}

void CFxColor::ConvertHSL2RGB(double AHue, double ASaturation, double ALuminance, Byte& ARed, Byte& AGreen,
                              Byte& ABlue) {
  auto toByte = [](double F) { return static_cast<Byte>(std::clamp(std::lround(F * 255), 0L, 255L)); };
  if (ASaturation <= 0) {
    // No saturation: the grey of the luminance.
    ARed = AGreen = ABlue = toByte(ALuminance);
    return;
  }
  // q and p are the highest and lowest channel levels, and each channel reads the same curve a
  // third of the circle apart. Hue 0, saturation 1 and luminance 0.5 give q = 1 and p = 0, so red
  // is 255 and the others are 0.
  const double q = ALuminance < 0.5 ? ALuminance * (1 + ASaturation) : ALuminance + ASaturation - ALuminance * ASaturation;
  const double p = 2 * ALuminance - q;
  auto channel = [&](double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * 6 * (2.0 / 3 - t);
    return p;
  };
  ARed = toByte(channel(AHue + 1.0 / 3));
  AGreen = toByte(channel(AHue));
  ABlue = toByte(channel(AHue - 1.0 / 3));
}

TStyleColor CFxColor::StringToStyleColor(const String& AColorStr) {
  static const char16_t* const kNames[kStyleColorCount] = {
      u"border", u"buttondisabled", u"buttonfocused", u"buttonhot", u"buttonnormal", u"buttonpressed",
      u"categorybuttons", u"categorybuttonsgradientbase", u"categorybuttonsgradientend", u"categorypanelgroup",
      u"combobox", u"comboboxdisabled", u"edit", u"editdisabled", u"grid", u"genericbackground",
      u"genericgradientbase", u"genericgradientend", u"hintgradientbase", u"hintgradientend", u"listbox",
      u"listboxdisabled", u"listview", u"panel", u"paneldisabled", u"splitter", u"toolbargradientbase",
      u"toolbargradientend", u"treeview", u"window"};
  // The index found is cast to the enumeration, so the names must stand in the order of
  // TStyleColor. Case does not matter; an unknown or empty name gives scEdit.
  for (int i = 0; i < kStyleColorCount; ++i)
    if (SameText(AColorStr, kNames[i])) return static_cast<TStyleColor>(i);
  return nx_widgets::scEdit;
}

// ---------------------------------------------------------------------------
// Turned and condensed text

void TCanvasHelper::AngleTextOut(TCanvas& ACanvas, int AAngle, int AX, int AY, const String& AText) {
  const TBrushStyle brush = ACanvas.Brush.Style;
  // A clear brush keeps the text from painting a background box. Only the brush style is put back;
  // the font keeps the new orientation.
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.Font.Orientation = AAngle;
  ACanvas.TextOut(AX, AY, AText);
  ACanvas.Brush.Style = brush;
}

void TCanvasHelper::RotatedFontTextOut(TCanvas& ACanvas, int AX, int AY, int AAngle, const String& AText) {
  // The whole font is saved and restored here, while the brush stays as the caller set it, so a
  // filled brush also paints behind the text.
  const TFont old = ACanvas.Font;
  ACanvas.Font.Orientation = AAngle;
  ACanvas.TextOut(AX, AY, AText);
  ACanvas.Font = old;
}

namespace {

// The shade of the text: the font colour blended 35 % onto the pixel at the origin.
TColor ShadeColor(TCanvas& ACanvas, int AX, int AY) {
  // Must be read before any text is drawn, or the pixel could already show the text. Where the
  // canvas gives no pixel, the brush colour serves as the ground.
  TColor under = ACanvas.GetPixel(AX, AY);
  if (under == clNone) under = ACanvas.Brush.Color;
  return CFxColor::BlendColors(ACanvas.Font.Color, under, 35);
}

// Brush style, font style and colour kept over the two passes.
struct TCondensState {
  TCanvas& Canvas;
  TBrushStyle Brush;
  unsigned Style;
  TColor Color;
  explicit TCondensState(TCanvas& ACanvas)
      : Canvas(ACanvas), Brush(ACanvas.Brush.Style), Style(ACanvas.Font.Style), Color(ACanvas.Font.Color) {}
  ~TCondensState() {
    Canvas.Brush.Style = Brush;
    Canvas.Font.Style = Style;
    Canvas.Font.Color = Color;
  }
};

}  // namespace

void CFxCanvas::TextOutCondens(TCanvas& ACanvas, int AX, int AY, const String& AText) {
  const TColor shade = ShadeColor(ACanvas, AX, AY);
  TCondensState keep(ACanvas);
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  // Bold text skips the shade pass and is drawn once. Other text gets a shade one pixel to the
  // right, with the real text over it.
  if (!(ACanvas.Font.Style & fsBold)) {
    ACanvas.Font.Color = shade;
    ACanvas.TextOut(HeldWithinPlane(int64_t{AX} + 1), AY, AText);
  }
  ACanvas.Font.Color = keep.Color;
  ACanvas.TextOut(AX, AY, AText);
}

void CFxCanvas::TextRectCondens(TCanvas& ACanvas, TRect& ARect, const String& AText, TTextFormat ATextFormat) {
  const TColor shade = ShadeColor(ACanvas, ARect.Left, ARect.Top);
  TCondensState keep(ACanvas);
  const unsigned flags = TextFormatToDrawTextFlags(ATextFormat);
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  if (!(ACanvas.Font.Style & fsBold)) {
    ACanvas.Font.Color = shade;
    // A moved copy, so whatever the first pass does to its rectangle does not reach the caller's
    // ARect.
    TRect moved{HeldWithinPlane(int64_t{ARect.Left} + 1), ARect.Top, HeldWithinPlane(int64_t{ARect.Right} + 1),
                ARect.Bottom};
    ACanvas.DrawText(AText, moved, flags);
  }
  ACanvas.Font.Color = keep.Color;
  ACanvas.DrawText(AText, ARect, flags);
}

void CFxCanvas::AngleTextOutCondens(TCanvas& ACanvas, int AAngle, int AX, int AY, const String& AText) {
  const TColor shade = ShadeColor(ACanvas, AX, AY);
  TCondensState keep(ACanvas);
  // The shade's step follows the text direction in eighths of a circle, with angles in tenths of a
  // degree: 0 steps right, 450 right and down, 900 down. Beyond 1125 either way the step stays 0
  // and both passes fall on the same place.
  int dx = 0, dy = 0;
  if (AAngle > 675 && AAngle <= 1125)
    dx = 0, dy = 1;
  else if (AAngle > 225 && AAngle <= 675)
    dx = 1, dy = 1;
  else if (AAngle > -225 && AAngle <= 225)
    dx = 1, dy = 0;
  else if (AAngle > -675 && AAngle <= -225)
    dx = 1, dy = -1;
  else if (AAngle > -1125 && AAngle <= -675)
    dx = 0, dy = -1;
  // Both passes without bold; the style comes back only at the end.
  ACanvas.Font.Style &= ~static_cast<unsigned>(fsBold);
  ACanvas.Font.Color = shade;
  TCanvasHelper::AngleTextOut(ACanvas, AAngle, HeldWithinPlane(int64_t{AX} + dx), HeldWithinPlane(int64_t{AY} + dy),
                              AText);
  ACanvas.Font.Color = keep.Color;
  TCanvasHelper::AngleTextOut(ACanvas, AAngle, AX, AY, AText);
}

// ---------------------------------------------------------------------------
// CFxTheme

namespace {
TColor gTabSheetColor = clNone;
// Tells whether the stored colour still holds. A reset clears only this flag, and the next request
// draws and reads again.
bool gTabSheetColorKnown = false;
// A caption ending in this character counts as already spaced, so the same request can be repeated
// without adding more.
constexpr char16_t kNoBreakSpace = u'\u00A0';
}  // namespace

int CFxTheme::TextHeight(TCanvas& AHandle, const TThemedElementDetails& ADetails) {
  NX_ASSERT(StyleServices().Enabled(), u"Assertion failure");
  // The sample has a tall letter and one with a descender, so its extent covers a full line.
  return TextHeightEx(AHandle, ADetails, u"Wg", tfSingleLine);
}

int CFxTheme::TextHeightEx(TCanvas& AHandle, const TThemedElementDetails& ADetails, const String& AText,
                           TTextFormat ATextFlags) {
  TRect extent;
  const bool measured = StyleServices().GetTextExtent(AHandle, ADetails, AText, ATextFlags, nullptr, extent);
  NX_ASSERT(measured, u"Assertion failure");
  return extent.Bottom - extent.Top;
}

TColor CFxTheme::GetTabSheetColor() {
  if (!gTabSheetColorKnown) {
    // The theme is asked for its body by drawing it off screen and reading one pixel a little
    // inside the edge. The result is kept, so ResetTabSheetColor has to be called when the theme
    // changes.
    TSurface bitmap(300, 300, ColorToPixel(clWhite));
    TRasterCanvas canvas(bitmap);
    StyleServices().DrawElement(canvas, StyleServices().GetElementDetails(ttBody), TRect{0, 0, 300, 300});
    gTabSheetColor = PixelToColor(bitmap.Pixel(10, 10));
    gTabSheetColorKnown = true;
  }
  return gTabSheetColor;
}

void CFxTheme::ResetTabSheetColor() { gTabSheetColorKnown = false; }

bool CFxTheme::CheckTabSheetParent(const TControl* AControl) {
  NX_ASSERT(AControl != nullptr, u"Assertion failure");
  // The search starts at the parent, so a tab sheet passed in does not count itself. Sheets with a
  // hidden tab are passed over and the search goes on upwards.
  for (const TControl* c = AControl->Parent(); c; c = c->Parent())
    if (auto* sheet = dynamic_cast<const TNvclTabSheet*>(c); sheet && sheet->TabVisible()) return true;
  return false;
}

bool CFxTheme::TabCaptionSpacingWanted(INxWexoStyleManagerACe* AStylesManager) {
  // Spacing is wanted only for the system style under enabled themes; a nil manager answers False.
  return ZUDSystem::GetWindowsVersion() >= ZUDSystem::wvWinVista && StyleServices().Enabled() && AStylesManager &&
         AStylesManager->GetSelectedStyle() == ssSystem;
}

void CFxTheme::UpdateTabsCaption(INxWexoStyleManagerACe* AStylesManager, TNVclPageControl* APageControl) {
  NX_ASSERT(APageControl != nullptr, u"Assertion failure");
  ApplyTabsCaptionSpacing(APageControl, TabCaptionSpacingWanted(AStylesManager));
}

// Adds two no-break spaces to each caption, or takes two characters off a spaced one. Captions
// already in the wanted state are not set again.
void CFxTheme::ApplyTabsCaptionSpacing(TNVclPageControl* APageControl, bool AWanted) {
  NX_ASSERT(APageControl != nullptr, u"Assertion failure");
  for (int i = 0; i < APageControl->PageCount(); ++i) {
    TNvclTabSheet* page = APageControl->GetPage(i);
    const String caption = page->Text();
    const bool spaced = !caption.empty() && caption.back() == kNoBreakSpace;
    if (!spaced && AWanted)
      page->SetText(caption + String(2, kNoBreakSpace));
    else if (spaced && !AWanted)
      page->SetText(caption.substr(0, caption.size() >= 2 ? caption.size() - 2 : 0));
  }
}

// ---------------------------------------------------------------------------
// Delayed events

namespace {

std::vector<std::unique_ptr<TNCLDelayedEvent>>& DelayedEvents() {
  static std::vector<std::unique_ptr<TNCLDelayedEvent>> list;
  return list;
}

// Answers nil for an ident that has no event; DelayNotifyEvent then makes one, which keeps it to
// one per ident.
TNCLDelayedEvent* FindDelayed(void* AIdent) {
  for (auto& e : DelayedEvents())
    if (e->Ident() == AIdent) return e.get();
  return nullptr;
}

}  // namespace

TNCLDelayedEvent::TNCLDelayedEvent(void* AIdent) : TWinControl(nullptr), fIdent(AIdent) {
  TWinControl::SetVisible(false);
}

// True tells the handler to leave at once, False to do its work. The first call stores the event
// and posts a message; when that arrives, the handler runs again with this control as sender, gets
// its original sender back and goes on. Calls in between are swallowed with True until the event
// is stopped or cancelled.
bool TNCLDelayedEvent::DelayEvent(const TNotifyEvent& AEvent, TObject*& ASender) {
  if (ASender == this) {
    ASender = fSender;
    return false;
  }
  if (fStarted) return true;
  fEvent = AEvent;
  fSender = ASender;
  fStarted = true;
  Application().PostMessage(Handle(), NXM_DELAYEDCLICK);
  return true;
}

void TNCLDelayedEvent::StopEvent() {
  // Waiting messages are run while fStarted is still set, so clicks queued during the work are
  // swallowed rather than started anew.
  Application().ProcessMessages();
  fStarted = false;
}

void TNCLDelayedEvent::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == NXM_DELAYEDCLICK) {
    // The handler may end the event and free this control: nothing of it is used after.
    const TNotifyEvent event = fEvent;
    // Passing this control as the sender is what lets DelayEvent recognise the second call.
    if (event) event(this);
    return;
  }
  TWinControl::WndProc(AMessage);
}

// The handler calls this first and returns if it answers True. After its work it has to call
// StopDelayedNotifyEvent or CancelDelayedNotifyEvent with the same ident, or later clicks stay
// swallowed.
bool DelayNotifyEvent(const TNotifyEvent& AEvent, TObject*& ASender, void* AIdent) {
  TNCLDelayedEvent* e = FindDelayed(AIdent);
  if (!e) {
    // A hidden window of its own: the list owns it, so no parent may free it.
    auto made = std::make_unique<TNCLDelayedEvent>(AIdent);
    e = made.get();
    DelayedEvents().push_back(std::move(made));
  }
  return e->DelayEvent(AEvent, ASender);
}

void StopDelayedNotifyEvent(void* AIdent) {
  TNCLDelayedEvent* e = FindDelayed(AIdent);
  if (!e) return;
  e->StopEvent();
  CancelDelayedNotifyEvent(AIdent);
}

// Removes the event without running the waiting messages first, unlike StopDelayedNotifyEvent. An
// unknown ident is ignored.
void CancelDelayedNotifyEvent(void* AIdent) {
  TNCLDelayedEvent* e = FindDelayed(AIdent);
  if (!e) return;
  auto& list = DelayedEvents();
  // Taken out of the list before it is freed (freeing may run messages of its own).
  auto it = std::find_if(list.begin(), list.end(), [e](const auto& p) { return p.get() == e; });
  if (it == list.end()) return;
  std::unique_ptr<TNCLDelayedEvent> gone = std::move(*it);
  list.erase(it);
}

int DelayedEventCount() { return static_cast<int>(DelayedEvents().size()); }

}  // namespace nx_nvcl
