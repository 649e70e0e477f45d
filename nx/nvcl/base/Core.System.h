// Utils: class-level services of the system unit. DoClipboard runs a clipboard action and
// retries it while another program holds the clipboard.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <functional>

extern const char16_t* const SClipboardError;          // "Chyba pri prístupe k schránke: %0:s%1:s"
extern const char16_t* const SClipboardBlockerUnknown; // "Nepodarilo sa získať handle blokujúci schránku (%0:s)"
extern const char16_t* const SClipboardNotBlocked;     // "Schránka nie je blokovaná"
extern const char16_t* const SClipboardBlockedBy;      // "Schránku blokuje okno: %0:s (hwnd $%1:x, proces %2:s)"
extern const char16_t* const SClipboardOwnerUnknown;   // "Nepodarilo sa získať vlastníka schránky (%0:s)"
extern const char16_t* const SClipboardHasNoOwner;     // "Schránka nemá vlastníka"
extern const char16_t* const SClipboardOwnedBy;        // "Vlastník schránky: %0:s (hwnd $%1:x)"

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
  // report, a line break, the owner report. The owner is the window the window system
  // names (on X the CLIPBOARD selection's owner) with the program of its process (as its
  // _NET_WM_PID names it; empty when it does not); a window system that cannot be asked is
  // reported with its reason. No window holds the clipboard open here (X has no such
  // lock), so the blocking report says it is not blocked.
  static String ClipboardDiagnostics();

  // What the window system answered about a window of the clipboard.
  struct TClipboardWindow {
    bool Asked = true;    // false: the query failed, Error says why
    String Error;
    UInt64 Window = 0;    // 0: no window
    String ClassName;     // the window's class (blocking report only)
    String ProcessFile;   // the program of the window's process; empty when unknown
  };
  // The two reports' texts for the answers.
  static String ClipboardBlockingReport(const TClipboardWindow& ABlocker);
  static String ClipboardOwnerReport(const TClipboardWindow& AOwner);
};
