// The object and interface model.
//
// TObject is the root of the framework's classes. Construction and destruction that
// must run the most-derived overrides go through NxCreate and TObject::Free (or the
// last _Release of an interfaced object), which call AfterConstruction after the
// constructor and BeforeDestruction before the destructor.
//
// Interfaces derive virtually from IInterface, carry their GUID as IID and are
// reference-counted intrusively; TIntfPtr<I> is the one smart pointer for them.
// A class implements interfaces through TInterfaced<Base, I1, I2, ...>, which
// answers QueryInterface for the listed interfaces and defers to Base for the rest.
#pragma once

#include "platform/runtime/Guid.h"
#include "platform/runtime/Types.h"

#include <atomic>
#include <typeinfo>
#include <utility>

#define NX_INTERFACE_GUID(text) static constexpr TGUID IID = TGUID::Parse(text)

// The bare name (without namespaces) of a C++ type, as ClassName spells it.
String ClassNameOf(const std::type_info& type);

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  // The class name as the framework spells it (without namespaces).
  virtual String ClassName() const;
  // True when this object is of class T or derived from it.
  template <class T>
  bool InheritsFrom() const {
    return dynamic_cast<const T*>(this) != nullptr;
  }

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Runs MarkDestroying and BeforeDestruction, then deletes; nil is ignored.
  static void Free(TObject* obj);

 protected:
  // The first step of freeing, before BeforeDestruction and every destructor: an object that
  // others ask whether it is being destroyed (a component) marks itself here.
  virtual void MarkDestroying() {}
};

// Creates an object and runs its AfterConstruction.
template <class T, class... A>
T* NxCreate(A&&... args) {
  T* obj = new T(std::forward<A>(args)...);
  try {
    obj->AfterConstruction();
  } catch (...) {
    delete obj;
    throw;
  }
  return obj;
}

// Frees an object created with NxCreate (or new) and sets the pointer to nullptr.
template <class T>
void FreeAndNil(T*& obj) {
  T* o = obj;
  obj = nullptr;
  TObject::Free(o);
}

class IInterface {
 public:
  NX_INTERFACE_GUID("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;

 protected:
  virtual ~IInterface() = default;
};

// The one smart pointer for interfaces: holds one counted reference.
template <class T>
class TIntfPtr {
 public:
  TIntfPtr() noexcept = default;
  TIntfPtr(std::nullptr_t) noexcept {}
  TIntfPtr(T* p) noexcept : fPtr(p) {
    if (fPtr) fPtr->_AddRef();
  }
  TIntfPtr(const TIntfPtr& o) noexcept : TIntfPtr(o.fPtr) {}
  TIntfPtr(TIntfPtr&& o) noexcept : fPtr(std::exchange(o.fPtr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  TIntfPtr(const TIntfPtr<U>& o) noexcept : TIntfPtr(static_cast<T*>(o.get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  TIntfPtr(TIntfPtr<U>&& o) noexcept : fPtr(static_cast<T*>(o.Detach())) {}
  ~TIntfPtr() { reset(); }

  TIntfPtr& operator=(const TIntfPtr& o) noexcept {
    TIntfPtr(o).swap(*this);
    return *this;
  }
  TIntfPtr& operator=(TIntfPtr&& o) noexcept {
    TIntfPtr(std::move(o)).swap(*this);
    return *this;
  }
  TIntfPtr& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  void reset() noexcept {
    if (T* p = std::exchange(fPtr, nullptr)) p->_Release();
  }
  void swap(TIntfPtr& o) noexcept { std::swap(fPtr, o.fPtr); }
  // Gives up the reference without releasing it.
  T* Detach() noexcept { return std::exchange(fPtr, nullptr); }
  // Takes over a reference that is already counted for us.
  static TIntfPtr Attach(T* p) noexcept {
    TIntfPtr r;
    r.fPtr = p;
    return r;
  }

  T* get() const noexcept { return fPtr; }
  T* operator->() const noexcept { return fPtr; }
  T& operator*() const noexcept { return *fPtr; }
  explicit operator bool() const noexcept { return fPtr != nullptr; }

  template <class U>
  friend bool operator==(const TIntfPtr& a, const TIntfPtr<U>& b) noexcept {
    return IdentityOf(a.fPtr) == IdentityOf(b.get());
  }
  friend bool operator==(const TIntfPtr& a, std::nullptr_t) noexcept { return a.fPtr == nullptr; }

 private:
  template <class U>
  static const void* IdentityOf(U* p) noexcept {
    return p ? static_cast<const void*>(dynamic_cast<const IInterface*>(p)) : nullptr;
  }
  T* fPtr = nullptr;
};

// Asks any interface for another one by GUID; empty when it is not supported.
template <class I, class U>
TIntfPtr<I> Supports(U* obj) {
  if (!obj) return nullptr;
  void* out = nullptr;
  if (static_cast<IInterface*>(obj)->QueryInterface(I::IID, &out) == S_OK && out)
    return TIntfPtr<I>::Attach(static_cast<I*>(out));
  return nullptr;
}
template <class I, class U>
TIntfPtr<I> Supports(const TIntfPtr<U>& obj) {
  return Supports<I>(obj.get());
}
template <class I, class U>
bool Supports(const TIntfPtr<U>& obj, TIntfPtr<I>& out) {
  out = Supports<I>(obj.get());
  return static_cast<bool>(out);
}
// Asks an object (a component, a dataset, ...) that may implement interfaces for one;
// empty for nil, for an object without interfaces and when it is not supported.
template <class I>
TIntfPtr<I> SupportsObject(TObject* obj) {
  return Supports<I>(dynamic_cast<IInterface*>(obj));
}

// Base of reference-counted objects: frees itself with the last reference.
class TInterfacedObject : public TObject, public virtual IInterface {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  int32_t RefCount() const { return fRefCount.load(std::memory_order_acquire); }

 protected:
  std::atomic<int32_t> fRefCount{0};
};

namespace nx_detail {
template <class Self, class I, class... Rest>
bool QueryOwn(Self* self, const TGUID& iid, void** obj) {
  if (iid == I::IID) {
    static_cast<I*>(self)->_AddRef();
    *obj = static_cast<I*>(self);
    return true;
  }
  if constexpr (sizeof...(Rest) > 0)
    return QueryOwn<Self, Rest...>(self, iid, obj);
  else
    return false;
}
}  // namespace nx_detail

// Base + the interfaces a class implements. QueryInterface answers the listed
// interfaces first and then asks Base.
template <class Base, class... Is>
class TInterfaced : public Base, public virtual Is... {
 public:
  using Base::Base;
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    if (!obj) return E_NOINTERFACE;
    if constexpr (sizeof...(Is) > 0)
      if (nx_detail::QueryOwn<TInterfaced, Is...>(this, iid, obj)) return S_OK;
    return Base::QueryInterface(iid, obj);
  }
  int32_t _AddRef() override { return Base::_AddRef(); }
  int32_t _Release() override { return Base::_Release(); }
};
