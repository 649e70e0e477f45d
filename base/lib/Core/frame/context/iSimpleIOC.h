// The service container's interface: a text key mapped to a factory that makes a new
// service object on request; factories can be exchanged and all exchanges undone.
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

// The factory: a reference-counted callable returning a new object.
using TIOCFunc = TFuncRef<TIntfPtr<IInterface>>;

class INxSimpleIOC : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{8B2DF6C4-A307-403F-A3B2-27E662B9551B}");
  virtual void RegisterType(const String& AName, const TIOCFunc& AProc) = 0;
  virtual TIntfPtr<IInterface> New(const String& AName) = 0;
  // The second retrieval entry; the same as New.
  virtual TIntfPtr<IInterface> NewInstance(const String& AName) = 0;
  virtual void Exchange(const String& AName, const TIOCFunc& AProc) = 0;
  virtual void RestoreAll() = 0;
};

NX_DECLARE_EXCEPTION(ESimpleIOC, Exception);
NX_DECLARE_EXCEPTION(ESimpleIOC_EmptyTypeName, ESimpleIOC);
NX_DECLARE_EXCEPTION(ESimpleIOC_NilProc, ESimpleIOC);
NX_DECLARE_EXCEPTION(ESimpleIOC_AlreadyRegistered, ESimpleIOC);
NX_DECLARE_EXCEPTION(ESimpleIOC_HaveNotBeenRegistered, ESimpleIOC);
