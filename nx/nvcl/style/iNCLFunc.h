// The small drawing and layout services of the control library: rectangle and point
// arithmetic with the monitors' work areas and the placement of a popup beside a control
// (NCLRect), colour channels, blending, contrast and HSL (CFxColor), text drawn with a soft
// one-pixel shade, also turned (CFxCanvas, TCanvasHelper), text measures in the style, the
// colour of a styled tab page and the extra spacing of tab captions (CFxTheme), and click
// handlers run once from the message queue (TNCLDelayedEvent, DelayNotifyEvent).
#pragma once

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "nx/nvcl/base/uVclPageControl.h"
#include "platform/graphics/Graphics.h"
#include "platform/widgets/kernel/Themes.h"

#include <cstdint>

#include <vector>

namespace nx_nvcl {

using nx_graphics::TColor;
using nx_widgets::TControl;
using nx_widgets::TStyleColor;
using nx_widgets::TTextFormat;

class NCLRect {
 public:
  NCLRect() = delete;
  // Sums and differences run in 64 bits and stop at the ends of the 32-bit plane.
  static int Height(const TRect& R) { return nx_graphics::HeldWithinPlane(int64_t{R.Bottom} - R.Top); }
  static int Width(const TRect& R) { return nx_graphics::HeldWithinPlane(int64_t{R.Right} - R.Left); }
  static void Grow(TRect& R, int Delta);
  static void RelativeMove(TRect& R, int DX, int DY) { MoveBy(R, DX, DY); }
  static void MoveBy(TRect& R, int DeltaX, int DeltaY);
  static void MoveBy(TRect& R, TPoint Delta) { MoveBy(R, Delta.X, Delta.Y); }
  static void MoveBy(TPoint& P, int DeltaX, int DeltaY);
  static void MoveByHorz(TPoint& P, int DeltaX) { MoveBy(P, DeltaX, 0); }
  static void MoveByVert(TPoint& P, int DeltaY) { MoveBy(P, 0, DeltaY); }
  static void MoveByHorz(TRect& R, int DeltaX) { MoveBy(R, DeltaX, 0); }
  static void MoveByVert(TRect& R, int DeltaY) { MoveBy(R, 0, DeltaY); }
  static void MoveTo(TRect& R, int X, int Y);
  static void MoveHorz(TRect& R, int X);
  static void MoveVert(TRect& R, int Y);
  static TRect SetRect(int Left, int Top, int Right, int Bottom) { return TRect{Left, Top, Right, Bottom}; }
  static TRect SetPoint(TPoint TopLeft, TPoint BottomRight) {
    return TRect{TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y};
  }
  static TPoint SetPoint(int X, int Y) { return TPoint{X, Y}; }
  static TRect Bounds(int aLeft, int aTop, int aWidth, int aHeight) {
    return TRect{aLeft, aTop, nx_graphics::HeldWithinPlane(int64_t{aLeft} + aWidth),
                 nx_graphics::HeldWithinPlane(int64_t{aTop} + aHeight)};
  }
  static TRect Null() { return TRect{}; }
  static TPoint NullPoint() { return TPoint{}; }
  static TPoint NullPoint(TPoint& P) { return P = TPoint{}; }
  static bool IsNull(const TRect& R) { return R.Left == 0 && R.Top == 0 && R.Right == 0 && R.Bottom == 0; }
  static bool IsNullSize(const TRect& R) { return Width(R) == 0 && Height(R) == 0; }
  static bool IsValid(const TRect& R) { return R.Left <= R.Right && R.Top <= R.Bottom; }
  static bool sAreValid(const std::vector<TRect>& Arr);
  static bool IsSquare(const TRect& R) { return Width(R) == Height(R); }
  // P strictly inside R.
  static bool Point(const TRect& R, TPoint P);
  // R1 within R2, edges may touch.
  static bool Include(const TRect& R1, const TRect& R2);
  // The common part; the null rectangle when there is none.
  static TRect Intersection(const TRect& R1, const TRect& R2);
  static bool IsIntersection(const TRect& R1, const TRect& R2) { return !IsNull(Intersection(R1, R2)); }
  static TPoint CentralPoint(const TRect& R);
  static TPoint Shift(TPoint P1, TPoint P2) {
    return TPoint{nx_graphics::HeldWithinPlane(int64_t{P2.X} - P1.X), nx_graphics::HeldWithinPlane(int64_t{P2.Y} - P1.Y)};
  }
  static bool Compare(const TRect& R1, const TRect& R2) { return R1 == R2; }
  // The control's bounds on the screen.
  static TRect AbsoluteBoundsRect(const TControl* AControl);
  // The work area of the active form's monitor; without an active form the primary one's.
  static TRect GetScreenBounds();
  static TRect GetScreenBounds(int AMonitorIndex);
  static TPoint GetMonitorLeftTopPoint();
  static TPoint GetPrimaryMonitorZeroPoint();
  static bool IsRectInAnyMonitor(const TRect& R);
  // The top-left corner for a popup of AWidth x AHeight beside the control at AControlRect
  // (screen coordinates): the first of twelve places that lies within a monitor's work area,
  // else the centre of the work area.
  static TPoint GetHappyPosition(const TRect& AControlRect, int AWidth, int AHeight, bool AShifted);
};

class CFxColor {
 public:
  CFxColor() = delete;
  // Note the order of the channels: red, blue, green.
  static void DecodeColor(TColor AColor, int& ARed, int& ABlue, int& AGreen);
  // A channel of 255 or more becomes 255, a negative one 0.
  static int EncodeColor(int ARed, int ABlue, int AGreen);
  // APercent of the way from AColor2 toward AColor1 (100 gives AColor1).
  static TColor BlendColors(TColor AColor1, TColor AColor2, int APercent);
  static int FontColorForBackColor(TColor AColor);
  static TColor GetVisibleContrastColor(TColor ABackGroundColor);
  // Hue, saturation and luminance from 0 to 1.
  static void ConvertRGB2HSL(Byte ARed, Byte AGreen, Byte ABlue, double& AHue, double& ASaturation,
                             double& ALuminance);
  static void ConvertHSL2RGB(double AHue, double ASaturation, double ALuminance, Byte& ARed, Byte& AGreen,
                             Byte& ABlue);
  // The style colour of a name (case ignored); scEdit for any other text.
  static TStyleColor StringToStyleColor(const String& AColorStr);
};

// Rotated text output on a canvas: the font's orientation, in tenths of a degree.
class TCanvasHelper {
 public:
  TCanvasHelper() = delete;
  // Sets the canvas font's orientation to AAngle (the font keeps it) and writes the text
  // at (AX, AY) over a transparent background.
  static void AngleTextOut(TCanvas& ACanvas, int AAngle, int AX, int AY, const String& AText);
  // Writes the text turned by AAngle with a copy of the font; the canvas font stays as it
  // was.
  static void RotatedFontTextOut(TCanvas& ACanvas, int AX, int AY, int AAngle, const String& AText);
};

// Text drawn twice to look firmer: a shade blended 35 % from the font colour onto the
// background, one pixel aside, then the text itself.
class CFxCanvas {
 public:
  CFxCanvas() = delete;
  static void TextOutCondens(TCanvas& ACanvas, int AX, int AY, const String& AText);
  static void TextRectCondens(TCanvas& ACanvas, TRect& ARect, const String& AText, TTextFormat ATextFormat);
  static void AngleTextOutCondens(TCanvas& ACanvas, int AAngle, int AX, int AY, const String& AText);
};

class CFxTheme {
 public:
  CFxTheme() = delete;
  // The height of "Wg" on a single line in the style.
  static int TextHeight(TCanvas& AHandle, const nx_widgets::TThemedElementDetails& ADetails);
  static int TextHeightEx(TCanvas& AHandle, const nx_widgets::TThemedElementDetails& ADetails, const String& AText,
                          TTextFormat ATextFlags);
  // The colour of a styled tab page's body, computed once and kept.
  static TColor GetTabSheetColor();
  static void ResetTabSheetColor();
  // An enclosing tab sheet whose tab is visible.
  static bool CheckTabSheetParent(const TControl* AControl);
  // Adds or removes the extra spacing (two no-break spaces) of the tab captions.
  static void UpdateTabsCaption(INxWexoStyleManagerACe* AStylesManager, TNVclPageControl* APageControl);
  // Whether the captions get the spacing: Vista or later, style services on, the system
  // style selected.
  static bool TabCaptionSpacingWanted(INxWexoStyleManagerACe* AStylesManager);
  static void ApplyTabsCaptionSpacing(TNVclPageControl* APageControl, bool AWanted);
};

// A click handler run once from the message queue ($078F).
class TNCLDelayedEvent : public TWinControl {
 public:
  TNCLDelayedEvent(void* AIdent);
  // True: the call is swallowed (queued or already pending); False: the call came back
  // from the queue (ASender is then the first caller's sender) and the caller works now.
  bool DelayEvent(const TNotifyEvent& AEvent, TObject*& ASender);
  // Lets the queued clicks meet the pending run, then ends it.
  void StopEvent();
  void* Ident() const { return fIdent; }
  bool Started() const { return fStarted; }
  void WndProc(TMessage& AMessage) override;

 private:
  TNotifyEvent fEvent;
  TObject* fSender = nullptr;
  bool fStarted = false;
  void* fIdent;
};

bool DelayNotifyEvent(const TNotifyEvent& AEvent, TObject*& ASender, void* AIdent);
void StopDelayedNotifyEvent(void* AIdent);
// Drops the event pending under AIdent without running it (its owner is going away); the
// message already queued for it finds no window.
void CancelDelayedNotifyEvent(void* AIdent);
// The delayed events pending (for tests).
int DelayedEventCount();

}  // namespace nx_nvcl
