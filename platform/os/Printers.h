// The printer object of the runtime. There is no print system on this platform: the
// list of printers is empty, the default printer (index -1) is the only choice, and
// asking for the selected printer's device reports that there is none.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <vector>

NX_DECLARE_EXCEPTION(EPrinter, Exception);

class TPrinter : public TObject {
 public:
  // The names of the printers (none here).
  const std::vector<String>& Printers() const { return fPrinters; }
  // The selected printer's index in Printers(); -1 for the default printer.
  virtual Integer GetPrinterIndex() const { return fPrinterIndex; }
  // -1 selects the default printer; an index outside Printers() raises EPrinter
  // "Printer selected is not valid".
  virtual void SetPrinterIndex(Integer AValue);
  // The device, driver and port of the selected printer; raises EPrinter "There is no
  // default printer currently selected" when there is none.
  void GetPrinter(String& ADevice, String& ADriver, String& APort, NativeInt& ADeviceMode) const;

 protected:
  // For a printer object that knows printers (the device is the name; driver and port
  // are empty, the device mode 0). The selection goes back to the default printer.
  void SetPrinters(std::vector<String> APrinters) {
    fPrinters = std::move(APrinters);
    fPrinterIndex = -1;
  }

 private:
  std::vector<String> fPrinters;
  Integer fPrinterIndex = -1;
};

// The process-wide printer (nil until one is installed).
TPrinter* Printer();
// Installs APrinter as the process-wide printer and returns the previous one; the
// caller keeps owning both.
TPrinter* SetPrinter(TPrinter* APrinter);
