// The suggestion pause shared by the edits that ask a roll for suggestions.
#include "nx/nvcl/services/uNxWhispererTimer.h"

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"

#include <algorithm>

namespace nx_nvcl {

Cardinal WhispererDelay(const TIntfPtr<INxApplicationContext>& AContext) {
  Integer delay = cNxWhispererDefaultDelay;
  if (auto client = TryGetExtension<INxUlvexClientACe>(AContext)) delay = client->GetDelayToShowWhisperer();
  // Held at 0 before the cast, since a negative delay would turn into a huge unsigned one: -5
  // gives 0.
  return static_cast<Cardinal>(std::max<Integer>(delay, 0));
}

TNxWhispererTimer::TNxWhispererTimer(std::function<void()> AOnElapsed) : fOnElapsed(std::move(AOnElapsed)) {}

TNxWhispererTimer::~TNxWhispererTimer() {
  delete fTimer;
  delete fRetired;
}

void TNxWhispererTimer::Start(Cardinal AInterval) {
  // Inside an event the retired timer may be the very one whose event is running, so it is left
  // alone until a later call.
  if (!fInEvent) {
    delete fRetired;
    fRetired = nullptr;
  }
  if (fTimer) {
    fTimer->SetEnabled(false);
  } else {
    fTimer = new nx_widgets::TTimer(nullptr);
    fTimer->SetEnabled(false);
    // The lambda keeps a plain pointer to this object, so the timer must not outlive it; the
    // destructor deletes both timers. The callback has to do its work through RunProfiled, as that
    // is what tells Stop an event is running.
    fTimer->SetOnTimer([this](TObject*) {
      if (fOnElapsed) fOnElapsed();
    });
  }
  fTimer->SetInterval(AInterval);
  fTimer->SetEnabled(true);
}

void TNxWhispererTimer::Stop() {
  if (!fInEvent) {
    delete fRetired;
    fRetired = nullptr;
  }
  if (!fTimer) return;
  fTimer->SetEnabled(false);
  if (fInEvent) {
    // Its own event is running: it goes once the event has returned.
    delete fRetired;
    fRetired = fTimer;
  } else {
    delete fTimer;
  }
  fTimer = nullptr;
}

bool TNxWhispererTimer::Pending() const { return fTimer && fTimer->Enabled(); }

void TNxWhispererTimer::RunProfiled(const TIntfPtr<INxProfiler>& AProfiler, const String& AClass,
                                    const std::function<void()>& AWork) {
  static const String method = u"ProcessChangeTimer";
  if (AProfiler) AProfiler->EnterProc(AClass, method, nullptr);
  // Only the outermost call clears the flag. A nested one leaves it set, because the outer event
  // has not returned yet.
  const bool outer = !fInEvent;
  fInEvent = true;
  try {
    AWork();
  } catch (...) {
    if (outer) fInEvent = false;
    if (AProfiler) AProfiler->ExitProc(AClass, method, nullptr);
    throw;
  }
  if (outer) fInEvent = false;
  if (AProfiler) AProfiler->ExitProc(AClass, method, nullptr);
}

}  // namespace nx_nvcl
