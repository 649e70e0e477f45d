// The style hook of the framework's large scrolling controls (the grids and the code
// editor): the layer's scrolling hook with four changes. A dragged thumb does not scroll the
// control until the button is released (then one SB_THUMBPOSITION is posted); the square
// between the two bars is filled with "acl_ScrollBarBetweenColor" (clBtnFace without the
// style manager); a bar whose rectangle is impossible (a side outside 0 ... 1,048,576 pixels)
// or whose device context is empty is left undrawn; and while the named log "GridPaintMsg"
// is active every message and painting step is traced into it.
#pragma once

#include "base/lib/Core/frame/logs/uLogs.h"
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"

namespace nx_nvcl {

using nx_widgets::TCanvas;
using nx_widgets::TRect;

class TNCLScrollingStyleHook : public nx_widgets::TScrollingStyleHook {
 public:
  explicit TNCLScrollingStyleHook(nx_widgets::TWinControl* AControl) : TScrollingStyleHook(AControl) {}
  // The messages seen while the trace log was active.
  int NumberMessage() const { return FNumberMessage; }
  // Both sides of the rectangle within 0 ... 1,048,576 pixels.
  static bool UsableRect(const TRect& AR);
  // The colour of the square between the bars.
  static nx_graphics::TColor CornerColor();

 protected:
  // The log "GridPaintMsg" while it is active, else nil.
  virtual TNxMonitorLog* TraceLog();

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;
  void PaintBackground(TCanvas& ACanvas) override;
  void PaintNC(TCanvas& ACanvas) override;
  void DrawBorder(TCanvas& ACanvas) override;
  void DrawHorzScroll(TCanvas* ADC) override;
  void DrawVertScroll(TCanvas* ADC) override;
  void PaintScroll() override;

 private:
  // The control's name, "_" and the message number.
  String Suffix() const;
  template <class F>
  void Traced(const String& ABefore, const String& AAfter, const String& AException, F AStep);
  void DrawScroll(TCanvas* ADC, bool AVertical);
  void Refused(TNxMonitorLog* ALog, const String& AOperation, const String& ATag, const TRect& AR, bool ASize);

  int FNumberMessage = 0;
};

// Component message that repaints the bars.
constexpr Cardinal CM_NCLREPAINTSCROLL = 0xB02E;

// The hook for a control class with the style engine (each scrolling unit's start; its stop
// unregisters it).
void RegisterNCLScrollingStyleHook(nx_widgets::TClass AControlClass);
void UnregisterNCLScrollingStyleHook(nx_widgets::TClass AControlClass);

}  // namespace nx_nvcl
