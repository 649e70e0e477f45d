// The window layer's progress bar, splitter and bevel.
//
// TProgressBar shows Position between Min and Max as a bar filled from the left (from the
// bottom when vertical), in blocks unless Smooth; in a custom style as the style's progress
// elements, otherwise in the plain look (a sunken frame, the bar in BarColor on
// BackgroundColor; clDefault takes the system colours).
//
// TSplitter lies between an aligned control and the rest of its parent: dragging it with the
// left button resizes the control before it (the sibling aligned to the same side whose edge
// touches the splitter). The new size is kept at MinSize or above, and at most what leaves
// MinSize to a client-aligned sibling (without one, MinSize of free room beside the controls
// aligned to either edge); with AutoSnap a size under MinSize snaps to 0.
// ResizeStyle rsUpdate resizes while dragging, the others when the button is released
// (rsNone resizes when released too, it only shows nothing meanwhile). OnMoved follows a
// resize, OnPaint the painting.
//
// TBevel draws a box, a frame or a line in the classic two colours (highlight and shadow,
// swapped for a raised bevel); bsSpacer draws nothing.
#pragma once

#include "platform/widgets/kernel/Controls.h"

namespace nx_widgets {

enum class TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* AOwner);

  int Min() const { return fMin; }
  int Max() const { return fMax; }
  // Min above Max raises EInvalidOperation; Position is kept in the range.
  void SetRange(int AMin, int AMax);
  void SetMin(int AValue) { SetRange(AValue, fMax); }
  void SetMax(int AValue) { SetRange(fMin, AValue); }
  int Position() const { return fPosition; }
  // Kept between Min and Max; a change repaints and fires OnChange.
  void SetPosition(int AValue);
  int Step() const { return fStep; }
  void SetStep(int AValue) { fStep = AValue; }
  void StepIt() { StepBy(fStep); }
  // A step past either end stops there.
  void StepBy(int ADelta) { SetPosition(nx_graphics::HeldWithin(static_cast<int64_t>(fPosition) + ADelta, fMin, fMax)); }
  TProgressBarOrientation Orientation() const { return fOrientation; }
  void SetOrientation(TProgressBarOrientation AValue);
  bool Smooth() const { return fSmooth; }
  void SetSmooth(bool AValue);
  TColor BarColor() const { return fBarColor; }
  void SetBarColor(TColor AValue);
  TColor BackgroundColor() const { return fBackgroundColor; }
  void SetBackgroundColor(TColor AValue);
  // The filled part of the client area at the current position.
  TRect BarRect() const;

  TNotifyEvent OnChange;

  void Paint(TCanvas& ACanvas) override;

 private:
  int fMin = 0, fMax = 100, fPosition = 0, fStep = 10;
  TProgressBarOrientation fOrientation = TProgressBarOrientation::pbHorizontal;
  bool fSmooth = false;
  TColor fBarColor = nx_graphics::clDefault;
  TColor fBackgroundColor = nx_graphics::clDefault;
};

enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// The cursors of a splitter: the platform's horizontal and vertical split shapes.
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;

class TSplitter : public TGraphicControl {
 public:
  explicit TSplitter(TComponent* AOwner);

  bool AutoSnap() const { return fAutoSnap; }
  void SetAutoSnap(bool AValue) { fAutoSnap = AValue; }
  int MinSize() const { return fMinSize; }
  // At least 1.
  void SetMinSize(int AValue) { fMinSize = AValue < 1 ? 1 : AValue; }
  TResizeStyle ResizeStyle() const { return fResizeStyle; }
  void SetResizeStyle(TResizeStyle AValue) { fResizeStyle = AValue; }
  // The control the splitter resizes now (nil when none touches it).
  TControl* FindControl() const;
  // Sets the horizontal or vertical split cursor for the alignment.
  void SetSplitterAlign(TAlign AValue);

  TNotifyEvent OnMoved;
  TNotifyEvent OnPaint;

  void Paint(TCanvas& ACanvas) override;

 protected:
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 private:
  bool Horizontal() const { return Align() == TAlign::alTop || Align() == TAlign::alBottom; }
  // The size for the mouse at (AX, AY) (the splitter's client coordinates).
  int NewSize(int AX, int AY) const;
  void ApplySize(int ASize);

  bool fAutoSnap = true;
  int fMinSize = 30;
  TResizeStyle fResizeStyle = TResizeStyle::rsPattern;
  TControl* fControl = nullptr;
  // Where the drag began, in the parent's coordinates.
  TPoint fDownPoint;
  int fStartSize = 0;
  int fMaxSize = 0;
  bool fDragging = false;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* AOwner);

  TBevelShape Shape() const { return fShape; }
  void SetShape(TBevelShape AValue);
  TBevelStyle Style() const { return fStyle; }
  void SetStyle(TBevelStyle AValue);

  void Paint(TCanvas& ACanvas) override;

 private:
  TBevelShape fShape = bsBox;
  TBevelStyle fStyle = bsLowered;
};

}  // namespace nx_widgets
