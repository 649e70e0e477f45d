#include "nx/nvcl/base/Core.System.h"

#include "platform/runtime/Format.h"
#include "platform/os/Threads.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/kernel/Forms.h"

const char16_t* const SClipboardError = u"Chyba pri prístupe k schránke: %0:s%1:s";
const char16_t* const SClipboardNotBlocked = u"Schránka nie je blokovaná";
const char16_t* const SClipboardHasNoOwner = u"Schránka nemá vlastníka";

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

String Utils::ClipboardDiagnostics() {
  return cLineBreak + SClipboardNotBlocked + cLineBreak + SClipboardHasNoOwner;
}

void Utils::DoClipboard(const std::function<void()>& AProc) {
  String failure;
  for (int failures = 0;;) {
    try {
      AProc();
      return;
    } catch (const nx_widgets::EClipboardException& e) {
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
  } catch (const Exception&) {
    diagnostics.clear();
  }
  throw EClipboard(Format(SClipboardError, {cLineBreak + failure, diagnostics}));
}
