// The framework's roots for objects handed out as interfaces.
//
// TNRLInterfacedObject: reference-counted with a guarded release: once a release has
// started to free the object, the references that its destruction takes and drops
// never start a second destruction (every further release answers 0).
// Count protocol: the count is 1 while the constructor runs (so the constructor may
// hand itself out as an interface) and AfterConstruction takes it back. Create these
// objects with NxCreate<T>(...) (a plain `new` leaves the count one too high).
// Descendants that override AfterConstruction or BeforeDestruction call the
// inherited version.
//
// TNRLInterfacedObject2: connects to an application context; Dispose (also run by the
// last release, before destruction, so overrides of DisconnectAppContext run) calls
// DisconnectAppContext and drops the context.
// TNxInterfacedObject: can hold itself alive (Hold/Unhold) and names its instance.
// TNRLCOMObject / TNxCOMObject: the same guarantees for COM-visible objects
// (uComObj): a guarded ObjRelease, the debug text, and for TNxCOMObject Hold/Unhold,
// its instance and the class id of the factory that made it.
// TNxNoRefCountObject: hands out interfaces without counting; its owner frees it.
// TNxRefCountImplementation / TNxNoRefCountImplementation: the same behaviour as
// static helpers for classes that cannot derive from these bases.
#pragma once

#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/runtime/iAppContext.h"
#include "nx/zud/system/uComObj.h"
#include "platform/runtime/Interfaces.h"

#include <atomic>
#include <exception>
#include <typeinfo>

class INxHeldObject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A700E7EB-B21A-45BD-8F98-7EE18ECFFE8D}");
  // Keeps the object alive by a reference from itself (at most one).
  virtual void Hold() = 0;
  // Lets that reference go; may free the object.
  virtual void Unhold() = 0;
};

class INxInstance : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4ADA26F6-ACF9-11D1-950D-0000E8D78F59}");
  // The implementing object.
  virtual TObject* GetInstance() = 0;
};

class TNRLInterfacedObject : public TInterfacedObject {
 public:
  TNRLInterfacedObject() { fRefCount.store(1, std::memory_order_relaxed); }

  // "<class name> (<address as 16 upper-case hexadecimal digits>)"
  virtual String GetDebugText();
  virtual bool CanRelease() { return true; }

  int32_t _Release() override;
  void AfterConstruction() override;
  // Does nothing: an object of this family may be freed while references exist;
  // its owner answers for them.
  void BeforeDestruction() override {}

 protected:
  // Runs a clean-up step of BeforeDestruction. The last release usually comes from a
  // smart pointer that cannot pass an exception on: a step that raises is written to the
  // debugger output as a failing release is, and the object goes all the same.
  template <class F>
  void DestructionStep(F&& AStep) noexcept {
    try {
      AStep();
    } catch (...) {
      ReportReleaseFailure(typeid(*this), std::current_exception());
    }
  }
  // "Error in <class>.ObjRelease()" and the message, to the debugger output.
  static void ReportReleaseFailure(const std::type_info& AType, const std::exception_ptr& AError) noexcept;

  std::atomic<bool> fDestroying{false};
};

class TNRLInterfacedObject2
    : public TInterfaced<TNRLInterfacedObject, INxAppContext2, INxAppContext, INxDisposable> {
 public:
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override;
  TIntfPtr<INxApplicationContext> GetAppContext() override { return fAppContext; }
  // May run more than once (explicitly and again before destruction).
  void Dispose() override;
  void BeforeDestruction() override;

 protected:
  // Hooks for descendants; they must bear a second call and a call without context.
  virtual void DisconnectAppContext() {}
  virtual void ConnectedToAppContext() {}

  TIntfPtr<INxApplicationContext> fAppContext;
};

// Holds one counted interface reference for as long as it lives.
class TNxInterfaceHolder : public TObject {
 public:
  explicit TNxInterfaceHolder(TIntfPtr<IInterface> AInterface) : fInterface(std::move(AInterface)) {}
  const TIntfPtr<IInterface>& GetInterface() const { return fInterface; }
  // Gives the reference up without releasing it.
  void Abandon() { fInterface.Detach(); }

 private:
  TIntfPtr<IInterface> fInterface;
};

class TNxInterfacedObject : public TInterfaced<TNRLInterfacedObject, INxHeldObject, INxInstance> {
 public:
  // An object freed while it is held lets the self-reference go without a release.
  ~TNxInterfacedObject() override;
  void Hold() override;
  void Unhold() override;
  TObject* GetInstance() override { return this; }

 private:
  TNxInterfaceHolder* fHolder = nullptr;
};

class INxCOMObject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4ADA26F5-ACF9-11D1-950D-0000E8D78F59}");
  // The class id of the factory that made the object.
  virtual TGUID GetCOMCLSID() = 0;
};

class TNRLCOMObject : public TComObject {
 public:
  int32_t ObjAddRef() override { return TComObject::ObjAddRef(); }
  // The guarded release of TNRLInterfacedObject over the COM count.
  int32_t ObjRelease() override;
  virtual String GetDebugText();
  virtual bool CanRelease() { return true; }
  // True when the class's own name has exactly these bytes (case-sensitive).
  bool FastClassNameIs(const std::string& AClassName) const;

 protected:
  std::atomic<bool> fDestroying{false};
};

class TNxCOMObject : public TInterfaced<TNRLCOMObject, INxHeldObject, INxCOMObject, INxInstance> {
 public:
  ~TNxCOMObject() override;
  void Hold() override;
  void Unhold() override;
  TObject* GetInstance() override { return this; }
  // Asserts that a factory made the object.
  TGUID GetCOMCLSID() override;

 private:
  TNxInterfaceHolder* fHolder = nullptr;
};

namespace nx_detail {
template <class... Is, class Self>
HRESULT LookupInterface(Self* AObject, const TGUID& IID, void** Obj) {
  if (!Obj) return E_NOINTERFACE;
  if (QueryOwn<Self, IInterface, Is...>(AObject, IID, Obj)) return S_OK;
  *Obj = nullptr;
  return E_NOINTERFACE;
}
}  // namespace nx_detail

// Answers IInterface and the interfaces listed (descendants list theirs through
// TInterfaced<TNxNoRefCountObject, ...>); _AddRef and _Release count nothing.
class TNxNoRefCountObject : public TObject, public virtual IInterface {
 public:
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return nx_detail::LookupInterface<>(this, IID, Obj); }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

// For a class that keeps its own count: its QueryInterface, _AddRef and _Release
// forward here, its constructor calls MyNewInstance and its AfterConstruction
// MyAfterConstruction.
class TNxRefCountImplementation {
 public:
  TNxRefCountImplementation() = delete;
  // 0 with the interface (IInterface or one of Is) in Obj, else E_NOINTERFACE and nil.
  template <class... Is, class Self>
  static HRESULT QueryInterface(Self* AObject, const TGUID& IID, void** Obj) {
    return nx_detail::LookupInterface<Is...>(AObject, IID, Obj);
  }
  static int32_t AddRef(std::atomic<int32_t>& fRefCount) { return fRefCount.fetch_add(1) + 1; }
  // At 0 the object is freed (BeforeDestruction, then its virtual destructor).
  static int32_t Release(TObject* AObject, std::atomic<int32_t>& fRefCount);
  static void MyNewInstance(std::atomic<int32_t>& fRefCount) { fRefCount.store(1); }
  static void MyAfterConstruction(std::atomic<int32_t>& fRefCount) { fRefCount.fetch_sub(1); }
};

class TNxNoRefCountImplementation {
 public:
  TNxNoRefCountImplementation() = delete;
  template <class... Is, class Self>
  static HRESULT QueryInterface(Self* AObject, const TGUID& IID, void** Obj) {
    return nx_detail::LookupInterface<Is...>(AObject, IID, Obj);
  }
  static int32_t AddRef() { return -1; }
  static int32_t Release() { return -1; }
};
