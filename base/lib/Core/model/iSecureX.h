// The common base of the host's security definitions (classes, points and privileges)
// and the callback that collects them into an interface list while the security
// definition manager enumerates them.
#pragma once

#include "platform/runtime/Interfaces.h"

// A security class, point or privilege as the host defines it.
class INxSecurityCommon : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E3371191-392B-4D15-A03C-71E4467CE183}");
};

// The enumeration callback: called once per definition with the caller's data.
using TNxSecurityEnumProc = void (*)(const TIntfPtr<INxSecurityCommon>& INTF, const TIntfPtr<IInterface>& EnumData);

class TNxSecurityEnumFunc : public TObject {
 public:
  // Adds INTF to the interface list EnumData refers to; EnumData that is nil or not an
  // interface list raises EIntfCastError and adds nothing.
  static void SecurityEnumFunc(const TIntfPtr<INxSecurityCommon>& INTF, const TIntfPtr<IInterface>& EnumData);
};
using TNxSecurityEnumFuncClass = TNxSecurityEnumProc;
