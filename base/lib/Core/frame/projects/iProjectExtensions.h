// INxProjectExtensions: the project's list of extensions; every notification goes to
// every extension in registration order.
#pragma once

#include "base/lib/Core/frame/projects/iProjectExtension.h"

#include <vector>

NX_DECLARE_EXCEPTION(EProjectExtensions, Exception);
NX_DECLARE_EXCEPTION(ECannotRegisterNil, EProjectExtensions);

class INxProjectExtensions : public virtual INxProjectNotifications {
 public:
  NX_INTERFACE_GUID("{290AD589-18AA-45A6-AE9A-B0E68A743B57}");
};

class INxProjectExtensionsInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A9519B8D-6C20-464B-A8F4-810C4D4F241F}");
  virtual void RegisterExtension(const TIntfPtr<INxProjectExtension>& AExtension) = 0;
  virtual void RegisterExtensions(const std::vector<TIntfPtr<INxProjectExtension>>& AExtensions) = 0;
};
