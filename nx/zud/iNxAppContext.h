// The connection of an object to an application context. The application context
// itself belongs to the application frame; this unit declares only its identity,
// which objects store, hand out and clear as a counted reference.
#pragma once

#include "platform/Interfaces.h"

class INxApplicationContext : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E395D0C7-0C42-4C84-8FF1-515E2DA16686}");
};

// The context an object is connected to (none when it is not connected).
class INxAppContext : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BA350903-83CA-4CF9-96CB-A30AA5C5E366}");
  virtual TIntfPtr<INxApplicationContext> GetAppContext() = 0;
};

// Connects an object to a context.
class INxAppContext2 : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B833DFC4-E513-4B06-B376-61115FD84BB7}");
  virtual void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) = 0;
};
