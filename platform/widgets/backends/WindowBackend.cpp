/*
 * Keeps windows entirely in memory: a map from handle to parameters, pixel surface, update region
 * and child list, which the other calls look up and change. Invalidation, resizing and scrolling
 * add to a window's update region, the caller paints into the surface, and validation takes the
 * painted part out again. Parent and child windows are tied by handles, with each child list
 * running from lowest to topmost. Changing visibility, owner, dialog kind or minimum size here
 * only records the value; no pixels or update regions change with it.
 */
#include "platform/widgets/backends/WindowBackend.h"

#include "platform/os/Threads.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cstring>

namespace nx_widgets {

using nx_graphics::IntersectRect;
using nx_graphics::TRegionCombine;

namespace {

// The surface may be smaller than the bounds ask for: each side is clamped first, then the rows
// are cut so that the pixel total stays within kMaxHeadlessWindowPixels. A width of 8192 leaves at
// most 16777216 / 8192 = 2048 rows. Code that needs the real pixel area must therefore use the
// surface's BoundsRect, not Params.Bounds.
TSurface MakeSurface(const TRect& ABounds) {
  const int width = nx_graphics::HeldWithin(ABounds.Width(), 0, nx_graphics::kMaxSurfaceSide);
  int height = nx_graphics::HeldWithin(ABounds.Height(), 0, nx_graphics::kMaxSurfaceSide);
  // A width of 0 must skip this division.
  if (width > 0) height = std::min(height, kMaxHeadlessWindowPixels / width);
  return TSurface(width, height, nx_graphics::ColorToPixel(nx_graphics::clBtnFace));
}

}  // namespace

// Throws for an unknown handle, 0 included. The reference stays good while other windows come and
// go, because std::map does not move its elements, but it ends when this window is destroyed.
THeadlessBackend::TWindow& THeadlessBackend::Get(HWND AWindow) {
  auto it = fWindows.find(AWindow);
  if (it == fWindows.end()) throw EInvalidOperation(u"Invalid window handle");
  return it->second;
}

HWND THeadlessBackend::CreateWindow(const TWindowParams& AParams) {
  const HWND handle = fNext++;
  TWindow& w = fWindows[handle];
  w.Params = AParams;
  if (!AParams.MessageOnly) {
    w.Pixels = MakeSurface(AParams.Bounds);
    // A new window starts wholly in need of painting; a message-only one keeps an empty surface
    // and update region.
    w.Update = TRegion(w.Pixels.BoundsRect());
  }
  if (AParams.Parent) Get(AParams.Parent).Children.push_back(handle);
  return handle;
}

// An unknown handle is ignored here, where Get would throw. Child windows are not destroyed along
// with their parent: their entries stay, and destroying one later simply finds no parent list to
// leave.
void THeadlessBackend::DestroyWindow(HWND AWindow) {
  auto it = fWindows.find(AWindow);
  if (it == fWindows.end()) return;
  if (auto parent = fWindows.find(it->second.Params.Parent); parent != fWindows.end()) {
    std::vector<HWND>& list = parent->second.Children;
    list.erase(std::remove(list.begin(), list.end(), AWindow), list.end());
  }
  fWindows.erase(it);
  if (fActiveWindow == AWindow) fActiveWindow = 0;
  if (fCaptureWindow == AWindow) fCaptureWindow = 0;
}

void THeadlessBackend::SetWindowBounds(HWND AWindow, const TRect& ABounds) {
  TWindow& w = Get(AWindow);
  const bool resized = ABounds.Width() != w.Params.Bounds.Width() || ABounds.Height() != w.Params.Bounds.Height();
  w.Params.Bounds = ABounds;
  // A pure move ends here and keeps both pixels and pending updates, since these are in client
  // coordinates.
  if (w.Params.MessageOnly || !resized) return;
  // The old pixels stay at the top left; the whole window is painted again.
  TSurface fresh = MakeSurface(ABounds);
  const int cw = std::min(fresh.Width(), w.Pixels.Width());
  for (int y = 0; y < std::min(fresh.Height(), w.Pixels.Height()); ++y)
    std::copy(w.Pixels.Row(y), w.Pixels.Row(y) + cw, fresh.Row(y));
  w.Pixels = std::move(fresh);
  w.Update = TRegion(w.Pixels.BoundsRect());
}

void THeadlessBackend::ShowWindow(HWND AWindow, bool AVisible) { Get(AWindow).Params.Visible = AVisible; }
void THeadlessBackend::EnableWindow(HWND AWindow, bool AEnabled) { Get(AWindow).Params.Enabled = AEnabled; }
void THeadlessBackend::SetWindowText(HWND AWindow, const String& AText) { Get(AWindow).Params.Text = AText; }
String THeadlessBackend::GetWindowText(HWND AWindow) { return Get(AWindow).Params.Text; }
TRect THeadlessBackend::WindowBounds(HWND AWindow) { return Get(AWindow).Params.Bounds; }
bool THeadlessBackend::WindowVisible(HWND AWindow) { return Get(AWindow).Params.Visible; }
bool THeadlessBackend::WindowEnabled(HWND AWindow) { return Get(AWindow).Params.Enabled; }

void THeadlessBackend::InvalidateRegion(HWND AWindow, const TRegion& ARegion) {
  TWindow& w = Get(AWindow);
  if (w.Params.MessageOnly) return;
  // A rectangle that one band of the update region holds already changes nothing (a row
  // invalidated again and again while the whole window waits for its paint).
  if (ARegion.Rects().size() == 1) {
    const TRect& r = ARegion.Rects()[0];
    for (const TRect& u : w.Update.Rects())
      if (IntersectRect(r, u) == r) return;
  }
  w.Update =
      w.Update.Combine(ARegion, TRegionCombine::rcOr).Combine(TRegion(w.Pixels.BoundsRect()), TRegionCombine::rcAnd);
}

// Needs no clipping to the surface, because taking a region away cannot make the update region
// larger.
void THeadlessBackend::ValidateRegion(HWND AWindow, const TRegion& ARegion) {
  TWindow& w = Get(AWindow);
  w.Update = w.Update.Combine(ARegion, TRegionCombine::rcDiff);
}

TRegion THeadlessBackend::UpdateRegion(HWND AWindow) { return Get(AWindow).Update; }

TSurface& THeadlessBackend::Surface(HWND AWindow) { return Get(AWindow).Pixels; }

TRegion THeadlessBackend::ScrollWindowRect(HWND AWindow, int ADX, int ADY, const TRect& AScroll, const TRect& AClip) {
  TWindow& w = Get(AWindow);
  const TRect scroll = IntersectRect(AScroll, w.Pixels.BoundsRect());
  const TRect area = IntersectRect(scroll, AClip);
  if (area.IsEmpty()) return TRegion();
  // Each pixel of the area takes the pixel ADX, ADY before it, when that one lies in the
  // scrolled rectangle; the rest is uncovered.
  const TRect moved =
      IntersectRect(TRect{scroll.Left + ADX, scroll.Top + ADY, scroll.Right + ADX, scroll.Bottom + ADY}, area);
  // Rows are moved in the direction that reads each source row before it is overwritten.
  const int width = moved.Width();
  // The source columns and rows lie inside the surface because moved is cut to the shifted scroll
  // rectangle. With ADY = -10 on a fully clipped-in area of rows 0 to 100, moved is rows 0 to 90,
  // each read from 10 rows further down, and rows 90 to 100 are uncovered. When ADY is 0, source
  // and target share a row, so the copy must be memmove.
  for (int i = 0; i < moved.Height(); ++i) {
    const int y = ADY > 0 ? moved.Bottom - 1 - i : moved.Top + i;
    std::memmove(w.Pixels.Row(y) + moved.Left, w.Pixels.Row(y - ADY) + moved.Left - ADX,
                 sizeof(nx_graphics::TPixel) * width);
  }
  const TRegion areaRegion(area);
  // Taken from the whole scrolled rectangle, not just the clipped area, since unpainted pixels can
  // move in from outside the clip. It must be read before the update region is rewritten below.
  TRegion shifted = w.Update.Combine(TRegion(scroll), TRegionCombine::rcAnd);
  shifted.Offset(ADX, ADY);
  const TRegion uncovered = areaRegion.Combine(TRegion(moved), TRegionCombine::rcDiff);
  // Pending parts outside the area stay; inside it they are replaced by their moved copies and the
  // uncovered strip. In the example above, a pending row 50 becomes row 40.
  w.Update = w.Update.Combine(areaRegion, TRegionCombine::rcDiff)
                 .Combine(shifted.Combine(areaRegion, TRegionCombine::rcAnd), TRegionCombine::rcOr)
                 .Combine(uncovered, TRegionCombine::rcOr);
  return uncovered;
}

void THeadlessBackend::WaitForEvents(Cardinal ATimeoutMs) { nx_os::CheckSynchronize(ATimeoutMs); }

void THeadlessBackend::SetWindowOwner(HWND AWindow, HWND AOwner) { Get(AWindow).Params.Owner = AOwner; }

void THeadlessBackend::SetWindowSizeable(HWND AWindow, bool ASizeable) { Get(AWindow).Params.Sizeable = ASizeable; }

void THeadlessBackend::SetWindowDialog(HWND AWindow, bool ADialog, bool ANoCloseButton) {
  TWindowParams& p = Get(AWindow).Params;
  p.Dialog = ADialog;
  p.NoCloseButton = ANoCloseButton;
}

void THeadlessBackend::SetWindowMinimumSize(HWND AWindow, int AWidth, int AHeight) {
  TWindowParams& p = Get(AWindow).Params;
  p.MinWidth = AWidth;
  p.MinHeight = AHeight;
}

// Removes the window from the list, then inserts it just before ABelow: with children 1, 2, 3,
// putting 1 below 3 gives 2, 1, 3. If ABelow is 0 or no sibling, find answers the end and the
// window goes on top.
void THeadlessBackend::SetWindowOrder(HWND AWindow, HWND ABelow) {
  const HWND parent = Get(AWindow).Params.Parent;
  if (!parent) return;
  std::vector<HWND>& list = Get(parent).Children;
  list.erase(std::remove(list.begin(), list.end(), AWindow), list.end());
  auto at = std::find(list.begin(), list.end(), ABelow);
  list.insert(at, AWindow);
}

const TWindowParams& THeadlessBackend::WindowParams(HWND AWindow) { return Get(AWindow).Params; }

bool THeadlessBackend::SetClipboardText(const String& AText) {
  fClipboardText = AText;
  // Kept apart from the text, so that an empty string which was set still counts as clipboard
  // text.
  fHasClipboardText = true;
  return true;
}

std::vector<TMonitorInfo> THeadlessBackend::Monitors() {
  const TRect r{0, 0, fScreenWidth, fScreenHeight};
  return {TMonitorInfo{r, r, true}};
}

int THeadlessBackend::MessageBox(const TMessageBoxParams& AParams) {
  if (!OnMessageBox)
    throw EInvalidOperation(u"The message box \"" + AParams.Caption + u"\" has nobody to answer it without a screen");
  // The handler's answer is passed on as it is, without a check that it is the Id of one of the
  // buttons.
  return OnMessageBox(AParams);
}

}  // namespace nx_widgets
