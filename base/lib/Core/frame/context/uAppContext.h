// The application context: the framework's service registry keyed by interface GUID,
// with a parent chain, and the base of every service (application-context extension).
// A service initialises on the first lookup of its interface through any context of
// the chain that holds its registration; a context's own interface query reaches the
// services of the context and of its ancestors.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "nx/zud/containers/uGenericsDictionary.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/IntfCast.h"
#include "platform/os/SyncObjs.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

NX_DECLARE_EXCEPTION(EApplicationContext, Exception);
NX_DECLARE_EXCEPTION(EApplicationContextDependenceNotFound, EApplicationContext);

class TNxApplicationContext
    : public TInterfaced<TInterfacedObject, INxStyle, INxDisposable, INxApplicationContextInternals,
                         INxApplicationContext> {
 public:
  TNxApplicationContext() = default;
  explicit TNxApplicationContext(const TIntfPtr<INxApplicationContext>& AParent);
  ~TNxApplicationContext() override;

  // Own interfaces first, then the registered services of this context and its chain.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  // INxApplicationContext
  void GetExtension(const TGUID& aIID, void** aObj) override;
  bool TryGetExtension(const TGUID& aIID, void** aObj) override;
  HRESULT QueryExtension(const TGUID& aIID, void** aObj) override;
  // INxApplicationContextInternals
  void RegisterExtension(const TGUID& aIID, const TIntfPtr<IInterface>& aExtension) override;
  void UnregisterExtension(const TGUID& aIID, bool aDispose) override;
  TIntfPtr<INxApplicationContext> NewChildContext() override;
  void CheckNotInParents(const TGUID& aIID) override;
  // INxDisposable
  void Dispose() override;

  // True when the chain serves the interface (initialising its service as a lookup does).
  bool Serves(const TGUID& aIID);

 private:
  // The lookup; AFound receives the object that answered, so an untyped answer can be
  // released through it.
  HRESULT Lookup(const TGUID& aIID, void** aObj, TIntfPtr<IInterface>& AFound);
  std::vector<TIntfPtr<IInterface>> fExtensions;
  TIntfPtr<INxDictionary<TGUID, Integer>> fIIDs = CFxDictionaryFactory<TGUID, Integer>::New();
  TIntfPtr<INxApplicationContext> fParent;
  TIntfPtr<INxApplicationContextInternals> fParentInternals;
  TCriticalSection fLock;
  std::vector<TIntfPtr<INxApplicationContextExtensionInternals>> fInitOrder;
  bool fDisposed = false;
};

class TNxApplicationContextExtension
    : public TInterfaced<TInterfacedObject, INxDisposable, INxApplicationContextExtensionInternals,
                         INxApplicationContextExtension> {
 public:
  TNxApplicationContextExtension() = default;

  bool GetInitialized() override { return fIntialized; }
  bool Init(const TIntfPtr<INxApplicationContext>& aAppContext) override;
  void Lock() override { fLock.Enter(); }
  void Unlock() override { fLock.Leave(); }
  // No guard: every call runs DoFinalize.
  void Dispose() override;

  void CheckDependencies();
  TIntfPtr<INxApplicationContext> GetAppContext() const { return fAppContext; }

 protected:
  virtual void DoInit() {}
  virtual void DoFinalize() {}
  // Adds the braced GUID texts of the services this one needs.
  virtual void GetDependencies(TStrings* AList) { (void)AList; }

  bool fIntialized = false;
  TIntfPtr<INxApplicationContext> fAppContext;
  TCriticalSection fLock;
};

// Holds an extension's lock for a scope.
class TNxACeLockGuard {
 public:
  explicit TNxACeLockGuard(INxApplicationContextExtension* AExt) : fExt(AExt) { fExt->Lock(); }
  ~TNxACeLockGuard() { fExt->Unlock(); }
  TNxACeLockGuard(const TNxACeLockGuard&) = delete;
  TNxACeLockGuard& operator=(const TNxACeLockGuard&) = delete;

 private:
  INxApplicationContextExtension* fExt;
};

// The module's root context; nil before the unit's initialisation and after its
// finalisation.
TIntfPtr<INxApplicationContext> RootAppContext();
// Creates the root context (unit initialisation).
void AppContextUnitInitialization();
// Disposes the root context and drops it (unit finalisation).
void AppContextUnitFinalization();
