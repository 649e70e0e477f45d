// INxInteractiveACe: whether the framework may show windows. Every message box, modal
// dialog and file dialog first calls CheckCanShowWindow; a context set non-interactive
// turns such an attempt into ECannotShowWindow instead of a window.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

// A form that wants its own text in the exception when it cannot be shown.
class INxCannotShowFormErrorMessage : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{28ADDD9D-3280-4337-A18B-14E67C308570}");
  virtual String GetErrorMessage() = 0;
};

class INxInteractiveACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{3B3C9C24-0E23-44ED-8466-3024DF24011F}");
  virtual bool GetIsInteractive() = 0;
  // Nothing sets the mode back.
  virtual void SetToNonInteractive() = 0;
  virtual bool GetSuppressMessages() = 0;
  virtual void SetSuppressMessages(bool AValue) = 0;
  // Nothing in an interactive context; otherwise raises ECannotShowWindow with AForm's
  // text when AForm is given, else naming AWindowInfo.
  virtual void CheckCanShowWindow(const String& AWindowInfo, INxCannotShowFormErrorMessage* AForm) = 0;
};
