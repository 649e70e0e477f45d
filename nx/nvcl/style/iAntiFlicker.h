// CFxAntiFlicker: runs a piece of work on a windowed control while the control neither
// repaints nor re-aligns its children, and repaints it once at the end. Only the outermost
// Run on a control suspends; nested Runs on it just run their work.
#pragma once

#include "platform/runtime/SysUtils.h"
#include "platform/widgets/kernel/Controls.h"

#include <functional>

// A window answered WM_SETREDRAW with something other than 0.
NX_DECLARE_EXCEPTION(ENCLSetRedraw, Exception);

class CFxAntiFlicker {
 public:
  CFxAntiFlicker() = delete;
  static constexpr const char16_t* cSetRedrawNotSupported = u"Windows správa WM_SETREDRAW nie je podporovaná.";
  // Redraw is suspended only for a control that is on a visible page; alignment whenever
  // asked. What was suspended is resumed also when AProc raises (the exception passes on).
  static void Run(nx_widgets::TWinControl* AControl, const std::function<void()>& AProc, bool AWithDisableRedraw,
                  bool AWithDisableAlign);
  // At least one control is suspended now.
  static bool Active();

 private:
  static void DisableRedraw(nx_widgets::TWinControl* AControl);
  static void EnableRedraw(nx_widgets::TWinControl* AControl);
};
