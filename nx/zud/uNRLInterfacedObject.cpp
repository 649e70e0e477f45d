/*
 * Manages the lifetime of reference-counted objects, including their application context and a
 * holder through which an object keeps itself alive.
 */
#include "nx/zud/uNRLInterfacedObject.h"

#include <typeinfo>

#include "nx/zud/iZUDTypeCast.h"
#include "platform/DebugOutput.h"
#include "platform/SysUtils.h"

String TNRLInterfacedObject::GetDebugText() {
  return Format(u"%s (%p)", {ClassName(), static_cast<const void*>(ZUDTypeCast::TObjectToPointer(this))});
}

void TNRLInterfacedObject::AfterConstruction() {
  TInterfacedObject::AfterConstruction();
  fRefCount.fetch_sub(1, std::memory_order_acq_rel);
}

int32_t TNRLInterfacedObject::_Release() {
  if (fDestroying.load(std::memory_order_relaxed)) return 0;
  // A count of 1 makes this the last release, so the flag is up before destruction starts and a
  // reference dropped during it returns 0 above.
  fDestroying.store(RefCount() == 1, std::memory_order_relaxed);
  const std::type_info& type = typeid(*this);  // the object may be gone when we report
  try {
    return TInterfacedObject::_Release();
  } catch (...) {
    OutputDebugString(
        Format(u"Error in %s.ObjRelease()\r\n%s", {ClassNameOf(type), ExceptionMessageOf(std::current_exception())}));
    throw;
  }
}

void TNRLInterfacedObject2::ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) {
  fAppContext = AAppContext;
  ConnectedToAppContext();
}

void TNRLInterfacedObject2::Dispose() {
  // Runs again from BeforeDestruction after an explicit Dispose, so it must cope with a null
  // context.
  DisconnectAppContext();
  fAppContext = nullptr;
}

void TNRLInterfacedObject2::BeforeDestruction() {
  Dispose();
  TInterfaced::BeforeDestruction();
}

TNxInterfacedObject::~TNxInterfacedObject() {
  if (fHolder) {
    fHolder->Abandon();
    TObject::Free(fHolder);
  }
}

void TNxInterfacedObject::Hold() {
  TNxInterfaceHolder* old = fHolder;
  // Made before the old holder is freed, whose reference could otherwise be the last and destroy
  // this object.
  fHolder = NxCreate<TNxInterfaceHolder>(TIntfPtr<IInterface>(static_cast<IInterface*>(this)));
  TObject::Free(old);
}

void TNxInterfacedObject::Unhold() {
  if (TNxInterfaceHolder* h = fHolder) {
    // Cleared first, so a destructor started by this Free finds no holder to free twice.
    fHolder = nullptr;
    TObject::Free(h);  // may free this object: nothing of it is used afterwards
  }
}

int32_t TNxRefCountImplementation::Release(TObject* AObject, std::atomic<int32_t>& fRefCount) {
  // fetch_sub returns the old count, so 1 gives r = 0 and frees AObject.
  int32_t r = fRefCount.fetch_sub(1) - 1;
  if (r == 0) TObject::Free(AObject);
  return r;
}
