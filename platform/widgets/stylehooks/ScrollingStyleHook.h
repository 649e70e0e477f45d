// The style hook of a scrolling control (TScrollingWinControl): the control paints its frame
// and then the hook draws the scroll bars over it in the style's scroll-bar elements, and
// the hook drags the thumbs itself: while a thumb is pressed it sends SB_THUMBTRACK with the
// thumb's place; on the release SB_THUMBPOSITION and SB_ENDSCROLL. Arrows and the track are
// left to the control (they scroll at once). The arrow and the thumb under the mouse are drawn
// hot, an arrow held down pressed; all are normal again once the mouse has left the bars.
//
// The painting steps are separate operations so that a descendant can wrap them: PaintNC
// (the whole frame), DrawBorder, PaintScroll (both bars), DrawHorzScroll / DrawVertScroll
// (one bar onto a canvas; nil is an empty device context), Paint and PaintBackground (the
// client area; the control's own painting does it, the hook's are empty).
#pragma once

#include "platform/widgets/stylehooks/ScrollBars.h"
#include "platform/widgets/stylehooks/StyleHooks.h"
#include "platform/widgets/kernel/ThemedParts.h"

namespace nx_widgets {

constexpr Cardinal WM_NCLBUTTONUP = 0x00A2;

class TScrollingStyleHook : public TStyleHook {
 public:
  explicit TScrollingStyleHook(TWinControl* AControl) : TStyleHook(AControl) {}
  // Runs WndProc; answers whether the hook handled the message.
  bool HandleMessage(TMessage& AMessage) override;

  TThemedScrollBar VertSliderState() const { return fVertSliderState; }
  TThemedScrollBar HorzSliderState() const { return fHorzSliderState; }
  // The thumb's place while dragged (a fraction of a position).
  double ScrollPos() const { return FScrollPos; }
  TScrollingWinControl* ScrollControl() const { return dynamic_cast<TScrollingWinControl*>(Control()); }

  // The rectangles, window coordinates (from the control's bars).
  virtual TRect VertScrollRect();
  virtual TRect VertUpButtonRect();
  virtual TRect VertDownButtonRect();
  virtual TRect VertSliderRect();
  virtual TRect HorzScrollRect();
  virtual TRect HorzLeftButtonRect();
  virtual TRect HorzRightButtonRect();
  virtual TRect HorzSliderRect();

 protected:
  // The message dispatch; sets fHandled when the hook took the message.
  virtual void WndProc(TMessage& AMessage);
  // The control's own handling of the message (not through the hook again).
  void CallDefaultProc(TMessage& AMessage);
  virtual void Paint(TCanvas& ACanvas) {}
  virtual void PaintBackground(TCanvas& ACanvas) {}
  virtual void PaintNC(TCanvas& ACanvas);
  virtual void DrawBorder(TCanvas& ACanvas) {}
  virtual void DrawHorzScroll(TCanvas* ADC);
  virtual void DrawVertScroll(TCanvas* ADC);
  // Both bars into the window.
  virtual void PaintScroll();
  void DrawElement(TCanvas& ACanvas, TThemedScrollBar AElement, const TRect& AR);

  bool fHandled = false;
  double FScrollPos = 0;
  TThemedScrollBar fVertSliderState = tsThumbBtnVertNormal;
  TThemedScrollBar fHorzSliderState = tsThumbBtnHorzNormal;
  TThemedScrollBar fVertUpState = tsArrowBtnUpNormal, fVertDownState = tsArrowBtnDownNormal;
  TThemedScrollBar fHorzLeftState = tsArrowBtnLeftNormal, fHorzRightState = tsArrowBtnRightNormal;

 private:
  void StartDrag(int ABar, int AX, int AY);
  void Track(int AX, int AY);
  void EndDrag();
  // The parts' states for the mouse at AX, AY (window coordinates): the arrow or thumb under
  // it hot, an arrow pressed with APressed, the rest normal (a dragged thumb stays pressed);
  // the bars are drawn again when a state changed.
  void MouseStates(int AX, int AY, bool APressed);
  // Every part normal: the mouse has left the bars.
  void MouseGone();
  int fDragOffset = 0;
};

}  // namespace nx_widgets
