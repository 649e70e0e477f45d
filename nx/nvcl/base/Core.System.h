// Utils: class-level services of the system unit. DoClipboard runs a clipboard action and
// retries it while another program holds the clipboard.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <functional>

extern const char16_t* const SClipboardError;        // "Chyba pri prístupe k schránke: %0:s%1:s"
extern const char16_t* const SClipboardNotBlocked;   // "Schránka nie je blokovaná"
extern const char16_t* const SClipboardHasNoOwner;   // "Schránka nemá vlastníka"

// The clipboard stayed busy through every attempt.
NX_DECLARE_EXCEPTION(EClipboard, Exception);

class Utils {
 public:
  Utils() = delete;

  static constexpr int cClipboardAttempts = 6;
  static constexpr Cardinal cClipboardPauseMs = 100;

  // Runs AProc; while it fails because the clipboard is busy (the window layer's
  // EClipboardException) it runs again after a pause of 100 ms on the application's
  // clock, six attempts at most. Then EClipboard with the last failure's text and the
  // report of who blocks and owns the clipboard. Any other exception leaves at once.
  static void DoClipboard(const std::function<void()>& AProc);

  // The report of who blocks and who owns the clipboard: a line break, the blocking
  // report, a line break, the owner report. The window system here names neither, so
  // the report says the clipboard is neither blocked nor owned.
  static String ClipboardDiagnostics();
};
