#include "nx/zud/system/uNRLInterfacedObject.h"

#include <typeinfo>

#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/SysUtils.h"

namespace {

String DebugTextOf(TObject* AObject) {
  return Format(u"%s (%p)", {AObject->ClassName(), static_cast<const void*>(ZUDTypeCast::TObjectToPointer(AObject))});
}

void WriteReleaseFailure(const std::type_info& AType, const std::exception_ptr& AError) {
  OutputDebugString(Format(u"Error in %s.ObjRelease()\r\n%s", {ClassNameOf(AType), ExceptionMessageOf(AError)}));
}

// The release that may free the object: once it has begun to free it, every further
// release (from the destructor chain) answers 0 and does nothing.
template <class F>
int32_t GuardedRelease(std::atomic<bool>& ADestroying, int32_t ACount, const std::type_info& AType, F ABaseRelease) {
  if (ADestroying.load(std::memory_order_relaxed)) return 0;
  ADestroying.store(ACount == 1, std::memory_order_relaxed);
  try {
    return ABaseRelease();
  } catch (...) {
    WriteReleaseFailure(AType, std::current_exception());
    throw;
  }
}

// At most one self-reference; the count never touches zero in between.
void HoldSelf(TNxInterfaceHolder*& AHolder, IInterface* ASelf) {
  TNxInterfaceHolder* old = AHolder;
  AHolder = NxCreate<TNxInterfaceHolder>(TIntfPtr<IInterface>(ASelf));
  TObject::Free(old);
}

void UnholdSelf(TNxInterfaceHolder*& AHolder) {
  if (TNxInterfaceHolder* h = AHolder) {
    AHolder = nullptr;
    TObject::Free(h);  // may free the object: nothing of it is used afterwards
  }
}

// An object freed while it is held lets the self-reference go without a release.
void AbandonHolder(TNxInterfaceHolder*& AHolder) {
  if (AHolder) {
    AHolder->Abandon();
    TObject::Free(AHolder);
    AHolder = nullptr;
  }
}

}  // namespace

String TNRLInterfacedObject::GetDebugText() { return DebugTextOf(this); }

void TNRLInterfacedObject::ReportReleaseFailure(const std::type_info& AType, const std::exception_ptr& AError) noexcept {
  try {
    WriteReleaseFailure(AType, AError);
  } catch (...) {
    // Nothing is left to tell it to: the release goes on without the line.
  }
}

void TNRLInterfacedObject::AfterConstruction() {
  TInterfacedObject::AfterConstruction();
  fRefCount.fetch_sub(1, std::memory_order_acq_rel);
}

int32_t TNRLInterfacedObject::_Release() {
  // The type is taken first: the object may be gone when a failure is reported.
  return GuardedRelease(fDestroying, RefCount(), typeid(*this), [this] { return TInterfacedObject::_Release(); });
}

void TNRLInterfacedObject2::ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) {
  fAppContext = AAppContext;
  ConnectedToAppContext();
}

void TNRLInterfacedObject2::Dispose() {
  DisconnectAppContext();
  fAppContext = nullptr;
}

void TNRLInterfacedObject2::BeforeDestruction() {
  DestructionStep([this] { Dispose(); });
  TInterfaced::BeforeDestruction();
}

TNxInterfacedObject::~TNxInterfacedObject() { AbandonHolder(fHolder); }
void TNxInterfacedObject::Hold() { HoldSelf(fHolder, static_cast<IInterface*>(this)); }
void TNxInterfacedObject::Unhold() { UnholdSelf(fHolder); }

int32_t TNRLCOMObject::ObjRelease() {
  return GuardedRelease(fDestroying, RefCount(), typeid(*this), [this] { return TComObject::ObjRelease(); });
}

String TNRLCOMObject::GetDebugText() { return DebugTextOf(this); }

bool TNRLCOMObject::FastClassNameIs(const std::string& AClassName) const {
  return StringToUtf8(ClassName()) == AClassName;
}

TNxCOMObject::~TNxCOMObject() { AbandonHolder(fHolder); }
void TNxCOMObject::Hold() { HoldSelf(fHolder, static_cast<INxHeldObject*>(this)); }
void TNxCOMObject::Unhold() { UnholdSelf(fHolder); }

TGUID TNxCOMObject::GetCOMCLSID() {
  NX_ASSERT(FFactory != nullptr, u"The object was not made by a factory");
  return FFactory->ClassID();
}

int32_t TNxRefCountImplementation::Release(TObject* AObject, std::atomic<int32_t>& fRefCount) {
  int32_t r = fRefCount.fetch_sub(1) - 1;
  if (r == 0) TObject::Free(AObject);
  return r;
}
