// The overlap painter's two classes: TNCLOverlapper, which an overlapping control makes for
// its window and the screen rectangle of its band and asks to paint (or remove) its strips
// in the containers up its parents, and TNCLOverlappedExecutor, which does the work for a
// container: per direction a cache of the strip last painted for each overlapping window
// (window coordinates of the container), solid fills into the container's frame, the
// restoring of an old strip (less the strips of the other windows), and the repaint requests
// ($443C, posted) after the frame was painted anew.
#pragma once

#include "nx/nvcl/style/iNCLOverlapControl.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <array>
#include <map>

namespace nx_nvcl {

using nx_graphics::TColor;
using nx_graphics::TPoint;
using nx_graphics::TRect;

// The control's window's top-left corner (frame included) on the screen.
TPoint ControlScreenOrigin(const nx_widgets::TControl* AControl);
// The part of a window of AWidth x AHeight between ARect and the window's edge in the
// direction, as wide (or high) as ARect.
TRect OverlapSideRect(const TRect& ARect, int AWidth, int AHeight, TNCLOverlappingDirection ADirection);

class TNCLOverlapper : public TInterfaced<TNRLInterfacedObject, INCLOverlapper> {
 public:
  TNCLOverlapper(HWND AHWND, const TRect& AScreenTabsRect) : fHWND(AHWND), fScreenTabsRect(AScreenTabsRect) {}
  void Overlap(nx_widgets::TControl* AControl, TNCLOverlappingDirection ADirection, TColor AColor) override;
  void RemoveOverlaps(nx_widgets::TControl* AControl, TNCLOverlappingDirection ADirection) override;

 private:
  HWND fHWND;
  TRect fScreenTabsRect;
};

class TNCLOverlappedExecutor : public TInterfaced<TNRLInterfacedObject, INCLOverlappedControl> {
 public:
  using TNxRectCache = std::map<HWND, TRect>;

  explicit TNCLOverlappedExecutor(INCLOverlappedControlInfo* AContainer) : fContainer(AContainer) {}
  bool PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection, TColor AColor) override;
  void RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) override;
  void ResetOverlaps() override;
  // The cache of a direction (tests).
  const TNxRectCache& Cache(TNCLOverlappingDirection ADirection) const { return fRectCaches[ADirection]; }
  // A with the part it shares with B cut away, side by side (the result stays a rectangle).
  static TRect ExcludeRect(const TRect& A, const TRect& B);

 private:
  bool ContainerVisible();
  void StoreAndPaint(TNxRectCache& ACache, HWND AWnd, const TRect& ARect, TColor AColor);
  void RestoreArea(TNxRectCache& ACache, HWND AWnd);
  void FillOverlap(const TRect& ARect, TColor AColor);

  // The container is the executor's owner: a plain reference, so that the pair is no cycle.
  INCLOverlappedControlInfo* fContainer;
  std::array<TNxRectCache, 4> fRectCaches;
};

}  // namespace nx_nvcl
