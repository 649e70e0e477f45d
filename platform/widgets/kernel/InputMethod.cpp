/*
 * Keeps each window's mode and composition point in two maps keyed by handle, where a missing
 * entry means never set and handle 0 is not stored.
 */
#include "platform/widgets/kernel/InputMethod.h"

namespace nx_widgets {

TInputMethod& TInputMethod::Current() {
  static TInputMethod state;
  return state;
}

TImeMode TInputMethod::Mode(HWND AWindow) const {
  auto it = fModes.find(AWindow);
  return it == fModes.end() ? TImeMode::imDontCare : it->second;
}

void TInputMethod::SetMode(HWND AWindow, TImeMode AMode) {
  if (AWindow == 0 || AMode == TImeMode::imDontCare) return;
  fModes[AWindow] = AMode;
}

// APoint is left untouched when the result is False.
bool TInputMethod::CompositionPoint(HWND AWindow, nx_graphics::TPoint& APoint) const {
  auto it = fComposition.find(AWindow);
  if (it == fComposition.end()) return false;
  APoint = it->second;
  return true;
}

void TInputMethod::SetCompositionPoint(HWND AWindow, nx_graphics::TPoint APoint) {
  if (AWindow != 0) fComposition[AWindow] = APoint;
}

// Without this, a later window given the same handle value would inherit the old entries.
void TInputMethod::ForgetWindow(HWND AWindow) {
  fModes.erase(AWindow);
  fComposition.erase(AWindow);
}

void TInputMethod::Reset() { *this = TInputMethod(); }

}  // namespace nx_widgets
