// The application context interfaces: the framework's service registry keyed by
// interface GUID. Declared with the runtime because the object bases connect to a
// context; the application frame implements them.
#pragma once

#include "platform/runtime/Interfaces.h"

class INxApplicationContext : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E395D0C7-0C42-4C84-8FF1-515E2DA16686}");
  virtual void GetExtension(const TGUID& aIID, void** aObj) = 0;
  virtual bool TryGetExtension(const TGUID& aIID, void** aObj) = 0;
  virtual HRESULT QueryExtension(const TGUID& aIID, void** aObj) = 0;
};

class INxApplicationContextInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{61953AAC-207F-4A23-9FA8-0BEA9EE7AD8D}");
  virtual void RegisterExtension(const TGUID& aIID, const TIntfPtr<IInterface>& aExtension) = 0;
  virtual void UnregisterExtension(const TGUID& aIID, bool aDispose) = 0;
  virtual TIntfPtr<INxApplicationContext> NewChildContext() = 0;
  virtual void CheckNotInParents(const TGUID& aIID) = 0;
};

class INxApplicationContextExtension : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9C4907C3-F0E0-4544-A32D-3C75F63292E7}");
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class INxApplicationContextExtensionInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B9ABED0A-3BE6-4F5B-A26F-A8076FBDC3C7}");
  virtual bool GetInitialized() = 0;
  virtual bool Init(const TIntfPtr<INxApplicationContext>& aAppContext) = 0;
};

// The context an object is connected to (nil when none).
class INxAppContext : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BA350903-83CA-4CF9-96CB-A30AA5C5E366}");
  virtual TIntfPtr<INxApplicationContext> GetAppContext() = 0;
};

// Connects an object to a context.
class INxAppContext2 : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B833DFC4-E513-4B06-B376-61115FD84BB7}");
  virtual void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& aAppContext) = 0;
};

// The run environment of the host's session; its operations are the host's.
class INxRunEnvironment : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3C1F2E7A-8B44-4D0B-9E61-6A2F0C5D7B10}");
};

// The host's object factory, served by the application context: makes the object (or
// gives the registered service) of a class id.
class INxObjectFactory : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{87AC64E0-87FF-4CA5-B81C-AD494942703D}");
  virtual void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) = 0;
};

// Typed front ends of the context's lookups.
template <class I>
TIntfPtr<I> TryGetExtension(const TIntfPtr<INxApplicationContext>& AContext) {
  void* out = nullptr;
  if (AContext && AContext->TryGetExtension(I::IID, &out) && out) return TIntfPtr<I>::Attach(static_cast<I*>(out));
  return nullptr;
}
template <class I>
TIntfPtr<I> GetExtension(const TIntfPtr<INxApplicationContext>& AContext) {
  void* out = nullptr;
  AContext->GetExtension(I::IID, &out);
  return TIntfPtr<I>::Attach(static_cast<I*>(out));
}
