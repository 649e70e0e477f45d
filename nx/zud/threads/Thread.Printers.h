// Per-thread printers: each thread has its own TThreadPrinter (ThreadPrinter), and every
// change of a printer's selection runs under one module-wide print lock with that
// printer installed as the process-wide printer for the duration. The main thread's
// printer is the process-wide printer from the module's load on; a printer of another
// thread is freed when that thread runs its per-thread finalizers.
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "platform/os/Printers.h"

class TThreadPrinter : public TPrinter {
 public:
  // Runs AProc under the print lock (re-entrant); the lock is left also when AProc
  // raises, and the exception passes on.
  static void LockPrint(const TProcRef<>& AProc);
  Integer GetPrinterIndex() const override { return TPrinter::GetPrinterIndex(); }
  // Under the print lock: installs this printer process-wide, sets the index, and puts
  // the previous process-wide printer back (also when setting raises).
  void SetPrinterIndex(Integer AValue) override;
};

// The calling thread's printer, made on first use.
TThreadPrinter* ThreadPrinter();
