#include "nx/zud/threads/Thread.Printers.h"

#include "nx/zud/runtime/Thread.Vars.h"
#include "platform/os/Module.h"
#include "platform/os/SyncObjs.h"

namespace {

TCriticalSection* gPrintLock = nullptr;
thread_local TThreadPrinter* tPrinter = nullptr;

// A printer that is not the process-wide one (the main thread's) goes with its thread.
void FinalizeThreadPrinter() {
  if (!tPrinter || Printer() == tPrinter) return;
  delete tPrinter;
  tPrinter = nullptr;
}

struct TThreadPrintersUnit {
  TThreadPrintersUnit() {
    gPrintLock = new TCriticalSection;
    // A process-wide printer installed before (normally none) is left alone.
    // The process-wide printer, made here, is never destroyed.
    SetPrinter(NeverDestroyed(ThreadPrinter()));
    RegisterThreadFinalizeProc(FinalizeThreadPrinter);
  }
  ~TThreadPrintersUnit() {
    UnregisterThreadFinalizeProc(FinalizeThreadPrinter);
    delete gPrintLock;
    gPrintLock = nullptr;
  }
} gThreadPrintersUnit;

}  // namespace

void TThreadPrinter::LockPrint(const TProcRef<>& AProc) {
  TScopedLock lock(*gPrintLock);
  AProc();
}

void TThreadPrinter::SetPrinterIndex(Integer AValue) {
  LockPrint(TProcRef<>([this, AValue] {
    TPrinter* previous = SetPrinter(this);
    try {
      TPrinter::SetPrinterIndex(AValue);
    } catch (...) {
      SetPrinter(previous);
      throw;
    }
    SetPrinter(previous);
  }));
}

TThreadPrinter* ThreadPrinter() {
  if (!tPrinter) tPrinter = new TThreadPrinter;
  return tPrinter;
}
