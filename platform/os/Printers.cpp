/*
 * Keeps the process-wide printer pointer in one atomic and checks a printer object's selection
 * against its own list of names.
 */
#include "platform/os/Printers.h"

#include <atomic>

namespace {
std::atomic<TPrinter*> gPrinter{nullptr};
}

void TPrinter::SetPrinterIndex(Integer AValue) {
  // -1 passes here, though GetPrinter then raises EPrinter, since it needs an entry of the list.
  if (AValue < -1 || AValue >= Integer(fPrinters.size())) throw EPrinter(u"Printer selected is not valid");
  fPrinterIndex = AValue;
}

void TPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, NativeInt& ADeviceMode) const {
  if (fPrinterIndex < 0 || fPrinterIndex >= Integer(fPrinters.size()))
    throw EPrinter(u"There is no default printer currently selected");
  ADevice = fPrinters[size_t(fPrinterIndex)];
  ADriver.clear();
  APort.clear();
  ADeviceMode = 0;
}

TPrinter* Printer() { return gPrinter.load(); }

TPrinter* SetPrinter(TPrinter* APrinter) { return gPrinter.exchange(APrinter); }
