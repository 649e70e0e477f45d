// The wait-window object: the framework's wait window as an object that its owner starts,
// updates and stops, over the wait-window routines of the module's dialog services (the
// current wait-window manager). Every Start is matched by one Stop; a Stop without an
// open Start does nothing, so an object left half-used never closes another caller's
// wait window.
#pragma once

#include "nx/zud/system/uNRLInterfacedObject.h"

class INxWaitWinObject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{F85E099A-A9B0-4E7F-A4EF-3BF3B8F1B302}");
  // Shows a wait item; AMax is the length of a progress run (0: none), ATimeOut the delay
  // in milliseconds before the window appears.
  virtual void Start(const String& ACaption, const String& AText, Integer AMax, Integer ATimeOut) = 0;
  virtual void SetText(const String& AText) = 0;
  // Ends the item this object started last; the window hides ATimeOut ms later.
  virtual void Stop(Integer ATimeOut) = 0;
};

class CFxWaitWinObjectFactory {
 public:
  CFxWaitWinObjectFactory() = delete;
  // A wait-window object bound to the current wait-window manager (AOwner is not used).
  static TIntfPtr<INxWaitWinObject> New(TObject* AOwner = nullptr);
};
