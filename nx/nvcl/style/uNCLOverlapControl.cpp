/*
 * Carries the band of an overlapping control outward through the frames of the containers it is
 * nested in. TNCLOverlapper walks up the parents and asks each one that serves
 * INCLOverlappedControl to paint. The executor turns the screen rectangle into window coordinates,
 * fills the strip towards the edge and hands that strip back in screen coordinates as the start
 * for the next container. Its caches, keyed by direction and overlapping window, decide what is
 * filled, restored or asked to repaint.
 */
#include "nx/nvcl/style/uNCLOverlapControl.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::IntersectRect;

namespace {

// A null control or one without the interface gives nullptr, which ends the walks below.
TIntfPtr<INCLOverlappedControl> OverlappedOf(TControl* AControl) {
  auto* intf = dynamic_cast<IInterface*>(AControl);
  return intf ? Supports<INCLOverlappedControl>(intf) : nullptr;
}

// A band comes from its control as any screen rectangle: its places are held in the
// plane, so that moving it between screen and window never overflows.
TRect Moved(const TRect& R, int ADX, int ADY) {
  using nx_graphics::HeldWithin;
  using nx_graphics::kMaxPlace;
  // The sums are made in 64 bits, so they cannot wrap before HeldWithin limits them.
  return TRect{HeldWithin(int64_t(R.Left) + ADX, kMaxPlace), HeldWithin(int64_t(R.Top) + ADY, kMaxPlace),
               HeldWithin(int64_t(R.Right) + ADX, kMaxPlace), HeldWithin(int64_t(R.Bottom) + ADY, kMaxPlace)};
}

}  // namespace

// A top-level control's place is already a screen place. Any other is carried from its parent's
// client area to the top-level window first: (30, 50) there, in a form at (100, 200), gives (130,
// 250).
TPoint ControlScreenOrigin(const TControl* AControl) {
  const TControl* top = TopLevelOf(AControl);
  if (top == AControl) return TPoint{AControl->Left(), AControl->Top()};
  const TPoint inTop = AControl->Parent()->ClientToTop(TPoint{AControl->Left(), AControl->Top()});
  return TPoint{inTop.X + top->Left(), inTop.Y + top->Top()};
}

// In a window of 200 x 100, the rectangle {50, 20, 90, 40} gives {90, 20, 200, 40} for odRight and
// {50, 40, 90, 100} for odBottom.
TRect OverlapSideRect(const TRect& R, int AWidth, int AHeight, TNCLOverlappingDirection ADirection) {
  switch (ADirection) {
    case odLeft: return TRect{0, R.Top, R.Left, R.Bottom};
    case odRight: return TRect{R.Right, R.Top, AWidth, R.Bottom};
    case odTop: return TRect{R.Left, 0, R.Right, R.Top};
    default: return TRect{R.Left, R.Bottom, R.Right, AHeight};
  }
}

// ---------------------------------------------------------------------------
// TNCLOverlapper

void TNCLOverlapper::Overlap(TControl* AControl, TNCLOverlappingDirection ADirection, TColor AColor) {
  // Passed by reference to each container in turn: one that paints replaces it with its own strip,
  // so the next strip starts from there.
  TRect r = fScreenTabsRect;
  TControl* ancestor = AControl ? AControl->Parent() : nullptr;
  while (ancestor) {
    auto overlapped = OverlappedOf(ancestor);
    if (!overlapped) return;
    // A refusal leaves by break, not return, so that the loop below starts with this same
    // container and clears a strip it may still hold.
    if (!overlapped->PaintOverlap(fHWND, r, ADirection, AColor)) break;
    ancestor = ancestor->Parent();
  }
  // From the container that painted nothing upward, the strips of this window go.
  for (; ancestor; ancestor = ancestor->Parent()) {
    auto overlapped = OverlappedOf(ancestor);
    if (!overlapped) return;
    overlapped->RemoveOverlap(fHWND, ADirection);
  }
}

void TNCLOverlapper::RemoveOverlaps(TControl* AControl, TNCLOverlappingDirection ADirection) {
  for (TControl* ancestor = AControl ? AControl->Parent() : nullptr; ancestor; ancestor = ancestor->Parent()) {
    auto overlapped = OverlappedOf(ancestor);
    if (!overlapped) return;
    overlapped->RemoveOverlap(fHWND, ADirection);
  }
}

// ---------------------------------------------------------------------------
// TNCLOverlappedExecutor

bool TNCLOverlappedExecutor::ContainerVisible() {
  // The container is looked up by its handle, so one whose window is not known to the application
  // counts as not visible.
  TControl* control = Application().FindControl(fContainer->GetHandle());
  return control && control->Showing();
}

bool TNCLOverlappedExecutor::PaintOverlap(HWND AWnd, TRect& AScreenRect, TNCLOverlappingDirection ADirection,
                                          TColor AColor) {
  if (!ContainerVisible()) return false;
  const TPoint origin = fContainer->GetScreenOrigin();
  // With the container at (100, 200), the screen rectangle {150, 220, 190, 240} becomes {50, 20,
  // 90, 40} in its window before the side is chosen.
  const TRect s = fContainer->GetSideRect(Moved(AScreenRect, -origin.X, -origin.Y), ADirection);
  // Strips go into the frame only.
  if (!IntersectRect(fContainer->GetClientRectInWindow(), s).IsEmpty()) return false;
  StoreAndPaint(fRectCaches[ADirection], AWnd, s, AColor);
  // Written on success only: after a False answer the caller's rectangle is unchanged.
  AScreenRect = Moved(s, origin.X, origin.Y);
  return true;
}

void TNCLOverlappedExecutor::StoreAndPaint(TNxRectCache& ACache, HWND AWnd, const TRect& ARect, TColor AColor) {
  auto it = ACache.find(AWnd);
  if (it != ACache.end()) {
    // An equal rectangle is taken as still standing on the screen and is not filled again. That is
    // why ResetOverlaps has to empty the caches once the frame was painted anew.
    if (it->second == ARect) return;
    // Must come before the new rectangle is stored, since RestoreArea reads the old one from the
    // cache.
    RestoreArea(ACache, AWnd);
    ACache[AWnd] = ARect;
  } else {
    ACache.emplace(AWnd, ARect);
  }
  FillOverlap(ARect, AColor);
}

// With A {0, 0, 100, 10} and B {40, 0, 120, 10} the shared part is {40, 0, 100, 10}; A begins left
// of it, so its right side moves to 40 and {0, 0, 40, 10} remains.
TRect TNCLOverlappedExecutor::ExcludeRect(const TRect& A, const TRect& B) {
  const TRect i = IntersectRect(A, B);
  if (i.IsEmpty()) return A;
  TRect r = A;
  if (r.Top < i.Top) r.Bottom = i.Top;
  if (r.Bottom > i.Bottom) r.Top = i.Bottom;
  if (r.Left < i.Left) r.Right = i.Left;
  if (r.Right > i.Right) r.Left = i.Right;
  return r;
}

void TNCLOverlappedExecutor::RestoreArea(TNxRectCache& ACache, HWND AWnd) {
  auto it = ACache.find(AWnd);
  if (it == ACache.end()) return;
  TRect a = it->second;
  for (const auto& [other, rect] : ACache)
    if (other != AWnd) a = ExcludeRect(a, rect);
  FillOverlap(a, fContainer->GetBackgroundColor());
}

void TNCLOverlappedExecutor::FillOverlap(const TRect& ARect, TColor AColor) {
  const HWND h = fContainer->GetHandle();
  if (!h || ARect.IsEmpty()) return;
  // The fill goes to the window's surface, and Present then shows just this rectangle.
  TWindowBackend& backend = Application().Backend();
  nx_graphics::TRasterCanvas canvas(backend.Surface(h));
  canvas.Brush.Color = nx_graphics::ColorToRGB(AColor);
  canvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas.FillRect(ARect);
  backend.Present(h, TRegion(ARect));
}

void TNCLOverlappedExecutor::RemoveOverlap(HWND AWnd, TNCLOverlappingDirection ADirection) {
  TNxRectCache& cache = fRectCaches[ADirection];
  auto it = cache.find(AWnd);
  if (it == cache.end()) return;
  // Copied before the erase, which makes the iterator invalid. The entry goes even when the
  // container is hidden; only the fill depends on its being visible.
  const TRect r = it->second;
  cache.erase(it);
  if (ContainerVisible()) FillOverlap(r, fContainer->GetBackgroundColor());
}

void TNCLOverlappedExecutor::ResetOverlaps() {
  TApplication& app = Application();
  // The requests are posted, not sent, so the caches are already empty when the windows answer,
  // and their strips are painted again instead of being taken as present. Windows that no longer
  // exist are passed over.
  for (int d = odLeft; d <= odBottom; ++d)
    for (const auto& [wnd, rect] : fRectCaches[d])
      if (app.FindControl(wnd)) app.PostMessage(wnd, NXM_OVERLAPREPAINT, 0, d);
  for (TNxRectCache& cache : fRectCaches) cache.clear();
}

}  // namespace nx_nvcl
