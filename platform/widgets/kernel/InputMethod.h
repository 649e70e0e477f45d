// The input methods of the user interface: a stand-in for the system's input-method editor
// and keyboard layouts. It keeps the state controls read and set - the active input method
// by name, the active keyboard layout, each window's input-method mode and the place of its
// composition window - and does nothing else: this platform has no input-method editor of
// its own (Available answers False until one is declared present, as tests do).
//
// Everything runs on the user-interface thread.
#pragma once

#include "platform/os/Messages.h"
#include "platform/graphics/Graphics.h"

#include <map>

namespace nx_widgets {

// The input-method mode of a window; imDontCare leaves the mode as it is.
enum class TImeMode {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel,
  imHanguel
};

// A keyboard layout handle; 0 none.
using HKL = NativeUInt;

class TInputMethod {
 public:
  // The state of the user interface (one per process).
  static TInputMethod& Current();

  // A system input-method editor is present.
  bool Available() const { return fAvailable; }
  void SetAvailable(bool AValue) { fAvailable = AValue; }

  // The active input method's name; "" when none is active.
  const String& ImeName() const { return fImeName; }
  void SetImeName(const String& AValue) { fImeName = AValue; }

  // The active keyboard layout.
  HKL KeyboardLayout() const { return fKeyboardLayout; }
  void ActivateKeyboardLayout(HKL ALayout) { fKeyboardLayout = ALayout; }

  // A window's mode (imDontCare for a window never set); setting imDontCare keeps the mode.
  TImeMode Mode(HWND AWindow) const;
  void SetMode(HWND AWindow, TImeMode AMode);

  // Where a window's composition text shows (client coordinates); False when never placed.
  bool CompositionPoint(HWND AWindow, nx_graphics::TPoint& APoint) const;
  void SetCompositionPoint(HWND AWindow, nx_graphics::TPoint APoint);

  // Forgets a window (its window is gone).
  void ForgetWindow(HWND AWindow);
  // Back to the state at start: no editor, no input method, layout 0, no windows.
  void Reset();

 private:
  bool fAvailable = false;
  String fImeName;
  HKL fKeyboardLayout = 0;
  std::map<HWND, TImeMode> fModes;
  std::map<HWND, nx_graphics::TPoint> fComposition;
};

}  // namespace nx_widgets
