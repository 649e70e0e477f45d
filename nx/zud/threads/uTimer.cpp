/*
 * Supplies the base timer's thread: StartThread creates it suspended and resumes it, and
 * WaitForThread later waits on the same fHandle and closes it.
 */
#include "nx/zud/threads/uTimer.h"

#include "nx/zud/system/iZUDSystem.h"
#include "platform/runtime/SysUtils.h"
#include "platform/os/Threads.h"

#include <cerrno>

TNxTimer::TNxTimer(const String& AName) : TNxTimerAllPlatforms(AName) {}

// The stop must happen here, because it calls the virtual WaitForThread, which no longer reaches
// this class once the base destructor runs.
TNxTimer::~TNxTimer() {
  if (fStarted) TNxTimerAllPlatforms::BeforeDestruction();
}

void TNxTimer::StartThread() {
  void* parameter = LoopParameter();
  fHandle = Integer(ZUDSystem::BeginThread(nullptr, 0, &TimerLoop, parameter, nx_os::CREATE_SUSPENDED_FLAG, fThreadID));
  if (fHandle == 0) {
    const int err = errno;
    // TimerLoop normally frees its parameter, but here no thread exists to run it.
    FreeLoopParameter(parameter);
    throw EThread(Format(u"Thread creation error: %s", {ZUDSystem::SysErrorMessage(err)}));
  }
  if (nx_os::ResumeThread(Cardinal(fHandle)) < 0) {
    const int err = errno;
    if (err != 0) throw EThread(Format(u"Thread Error: %s (%d)", {ZUDSystem::SysErrorMessage(err), err}));
  }
}

void TNxTimer::WaitForThread() {
  switch (nx_os::WaitForThread(Cardinal(fHandle), Cardinal(fWaitTimeout))) {
    case nx_os::WAIT_OBJECT_0:
      break;
    case 0x80:
      AssertFailed(Format(u"Timer (%s): ABANDONED", {fName}), "uTimer", 118);
    case nx_os::WAIT_TIMEOUT_RESULT:
      AssertFailed(Format(u"Timer (%s): TIMEOUT", {fName}), "uTimer", 121);
    default:
      AssertFailed(u"Timer: " + fName, "uTimer", 123);
  }
  // Closing the handle of the ended thread joins it.
  if (fHandle != 0) nx_os::CloseThread(Cardinal(fHandle));
}
