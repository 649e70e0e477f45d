// The overlap painter's interfaces: a control paints strips of its own colour into the
// non-client frames of the containers around it, beside a band of its own (the tab strip of
// a styled page control), so that the band runs on through their frames. Containers that
// accept such strips implement INCLOverlappedControl and describe themselves through
// INCLOverlappedControlInfo; the overlapping control asks through an INCLOverlapper.
#pragma once

#include "platform/widgets/kernel/Controls.h"

enum TNCLOverlappingDirection : uint8_t { odLeft = 0, odRight, odTop, odBottom };

// NXM_OVERLAPREPAINT ($443C, platform/os/Messages.h) is posted to an overlapping window after a
// container repainted its frame (WParam 0, LParam the direction): the window repeats its
// overlap request for that direction.

class INCLOverlapper : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9FE4654A-D367-4321-8C23-13D8E45CF31E}");
  virtual void Overlap(nx_widgets::TControl* AControl, TNCLOverlappingDirection ADirection,
                       nx_graphics::TColor AColor) = 0;
  virtual void RemoveOverlaps(nx_widgets::TControl* AControl, TNCLOverlappingDirection ADirection) = 0;
};

class INCLOverlappedControl : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{673ECAAF-BE31-499C-9788-653A40AD0DD8}");
  // Paints the strip beside AScreenRect into the frame; True with AScreenRect then the strip
  // (screen coordinates), False when the container paints none.
  virtual bool PaintOverlap(HWND AWnd, nx_graphics::TRect& AScreenRect, TNCLOverlappingDirection ADirection,
                            nx_graphics::TColor AColor) = 0;
  virtual void RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) = 0;
  // After the frame was painted anew: every overlapping window is asked to paint again.
  virtual void ResetOverlaps() = 0;
};

class INCLOverlappedControlInfo : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{ECA2A1C9-A670-40F4-BA08-63D498BDED0C}");
  // The container's top-left corner (frame included) on the screen.
  virtual nx_graphics::TPoint GetScreenOrigin() = 0;
  // The part of the container beside ARect (window coordinates) in the direction.
  virtual nx_graphics::TRect GetSideRect(const nx_graphics::TRect& ARect, TNCLOverlappingDirection ADirection) = 0;
  virtual HWND GetHandle() = 0;
  virtual nx_graphics::TRect GetClientRectInWindow() = 0;
  virtual nx_graphics::TColor GetBackgroundColor() = 0;
};
