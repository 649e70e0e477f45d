/*
 * Runs a clipboard action with retries and, once they run out, throws an error that says who owns
 * the clipboard. DoClipboard drives the work and calls ClipboardDiagnostics only after the last
 * failure. The diagnostics query the window system, and the two report functions only turn the
 * answers into text.
 */
#include "nx/nvcl/base/Core.System.h"

#include "platform/runtime/Format.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/Threads.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/kernel/Forms.h"

const char16_t* const SClipboardError = u"Chyba pri prístupe k schránke: %0:s%1:s";
const char16_t* const SClipboardBlockerUnknown = u"Nepodarilo sa získať handle blokujúci schránku (%0:s)";
const char16_t* const SClipboardNotBlocked = u"Schránka nie je blokovaná";
const char16_t* const SClipboardBlockedBy = u"Schránku blokuje okno: %0:s (hwnd $%1:x, proces %2:s)";
const char16_t* const SClipboardOwnerUnknown = u"Nepodarilo sa získať vlastníka schránky (%0:s)";
const char16_t* const SClipboardHasNoOwner = u"Schránka nemá vlastníka";
const char16_t* const SClipboardOwnedBy = u"Vlastník schránky: %0:s (hwnd $%1:x)";

namespace {

const String cLineBreak = u"\r\n";

// A pause between attempts: headless the application's clock is virtual and only moves
// (no test waits); on a screen the thread sleeps.
void ClipboardPause() {
  nx_widgets::TApplication& app = nx_widgets::Application();
  if (app.Backend().HasOwnClock())
    nx_os::SleepMs(Utils::cClipboardPauseMs);
  else
    app.AdvanceClock(Utils::cClipboardPauseMs);
}

}  // namespace

String Utils::ClipboardBlockingReport(const TClipboardWindow& ABlocker) {
  // Asked is tested first because a failed query can leave Window at 0, which would otherwise read
  // as "not blocked".
  if (!ABlocker.Asked) return Format(SClipboardBlockerUnknown, {ABlocker.Error});
  if (ABlocker.Window == 0) return SClipboardNotBlocked;
  return Format(SClipboardBlockedBy, {ABlocker.ClassName, ABlocker.Window, ABlocker.ProcessFile});
}

String Utils::ClipboardOwnerReport(const TClipboardWindow& AOwner) {
  if (!AOwner.Asked) return Format(SClipboardOwnerUnknown, {AOwner.Error});
  if (AOwner.Window == 0) return SClipboardHasNoOwner;
  return Format(SClipboardOwnedBy, {AOwner.ProcessFile, AOwner.Window});
}

String Utils::ClipboardDiagnostics() {
  // Nothing holds the clipboard open on this window system: the blocking report's window is
  // none.
  const TClipboardWindow blocker;
  TClipboardWindow owner;
  Int64 process = 0;
  owner.Asked = nx_widgets::Application().Backend().ClipboardOwner(owner.Window, process, owner.Error);
  // The program is looked up only for a real owner window; otherwise process may still hold its
  // initial 0.
  if (owner.Asked && owner.Window != 0) owner.ProcessFile = nx_os::ProcessFileName(process);
  return cLineBreak + ClipboardBlockingReport(blocker) + cLineBreak + ClipboardOwnerReport(owner);
}

void Utils::DoClipboard(const std::function<void()>& AProc) {
  String failure;
  for (int failures = 0;;) {
    try {
      AProc();
      return;
    } catch (const nx_widgets::EClipboardException& e) {
      // The sixth failure leaves the loop without a pause, so a clipboard that stays busy costs
      // five pauses, 500 ms in all. AProc starts from the beginning each time and must tolerate
      // being repeated.
      if (++failures >= cClipboardAttempts) {
        failure = e.Message();
        break;
      }
    }
    ClipboardPause();
  }
  String diagnostics;
  try {
    diagnostics = ClipboardDiagnostics();
  } catch (...) {
    // Whatever stops the report, the caller still learns that the clipboard was busy.
    diagnostics.clear();
  }
  // The diagnostics bring their own leading line break, so when they are empty the message simply
  // ends after the failure text.
  throw EClipboard(Format(SClipboardError, {cLineBreak + failure, diagnostics}));
}
