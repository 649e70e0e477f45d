/*
 * Lets script variants share an object by reference count and free it when the last reference
 * goes. A variant carries the object's address and a TARCInfo record; Copy and Clear move the
 * record's counter, and Clear starts the freeing at zero. For a component, a guard listens for its
 * destruction, so a record that is still referenced gets marked and later use raises an error. A
 * separate table, under one lock, lists objects handed out as plain addresses, and ObjectOfValue
 * accepts a nonzero integer only when it is listed there.
 */
#include "nx/zud/text/uVariantARC.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<TARCLogProc> gLogProc{nullptr};
std::atomic<TARCScriptingInfoSource> gScriptingInfoSource{nullptr};
std::atomic<TARCNativeCallstackSource> gNativeCallstackSource{nullptr};

PARCInfo InfoOfData(const TVarData& d) { return static_cast<PARCInfo>(d.VPointer2); }

// A null record passes, so variants without one raise nothing here.
void CheckUseOf(PARCInfo AInfo) {
  if (AInfo && AInfo->fInstanceIsReleased)
    throw EVariantARCUseAfterInstanceRelease(u"Objekt je použitý po svojom uvoľnení\r\n\r\n" + AInfo->ScriptingInfo() +
                                             u"\r\n\r\n" + AInfo->DebugInfo());
}

String OperationName(TOperation AOperation) {
  return AOperation == TOperation::opInsert ? String(u"opInsert") : String(u"opRemove");
}

}  // namespace

// Returns the previous procedure, so a caller can put it back later.
TARCLogProc SetARCLogProc(TARCLogProc AProc) { return gLogProc.exchange(AProc); }
TARCScriptingInfoSource SetARCScriptingInfoSource(TARCScriptingInfoSource ASource) {
  return gScriptingInfoSource.exchange(ASource);
}
TARCNativeCallstackSource SetARCNativeCallstackSource(TARCNativeCallstackSource ASource) {
  return gNativeCallstackSource.exchange(ASource);
}

void ARCLog(TARCLogLevel ALevel, const std::function<String()>& AGetText) {
  // The pointer is loaded once, so a concurrent change to null cannot fall between the test and
  // the call. Without a log procedure the text is never built.
  if (TARCLogProc p = gLogProc.load()) p(ALevel, AGetText);
}

// ---------------------------------------------------------------------------
// Observers

TARCObservers::~TARCObservers() {
  // The list owns its observers. An observer's destructor detaches it from its owner, which would
  // alter the list during the loop, so the list is emptied and the owners are cleared before
  // anything is deleted.
  std::vector<TARCObserver*> observers;
  observers.swap(fObservers);
  for (TARCObserver* o : observers) o->fOwner = nullptr;
  for (TARCObserver* o : observers) delete o;
}

TARCObserver* TARCObservers::New(const TARCObserverNotify& AOnNotify) { return new TARCObserver(this, AOnNotify); }

void TARCObservers::Attach(TARCObserver* AObserver) {
  if (std::find(fObservers.begin(), fObservers.end(), AObserver) == fObservers.end()) fObservers.push_back(AObserver);
}

void TARCObservers::Detach(TARCObserver* AObserver) {
  auto it = std::find(fObservers.begin(), fObservers.end(), AObserver);
  if (it != fObservers.end()) fObservers.erase(it);
}

void TARCObservers::Notify(TObject* AInstance) {
  std::vector<TARCObserver*> observers = fObservers;  // an observer may detach itself
  for (TARCObserver* o : observers) {
    try {
      if (o->fOnNotify) o->fOnNotify(AInstance);
    } catch (...) {
      // An observer's failure must not keep the others from hearing of the freeing.
    }
  }
}

TARCObserver::TARCObserver(TARCObservers* AOwner, const TARCObserverNotify& AOnNotify)
    : fOwner(AOwner), fOnNotify(AOnNotify) {
  // Attaching here and detaching in the destructor lets a caller delete an observer early without
  // leaving its pointer in the list.
  if (fOwner) fOwner->Attach(this);
}

TARCObserver::~TARCObserver() {
  if (fOwner) fOwner->Detach(this);
}

// ---------------------------------------------------------------------------
// Guard

String TARCGuardComponent::Description(const TObject* AComponent) {
  return AComponent ? Description(AComponent, AComponent->ClassName()) : String(u"nil");
}

String TARCGuardComponent::Description(const TObject* AComponent, const String& AClassName) {
  return Format(u"instance %0:x of type %1:s", {uint64_t(reinterpret_cast<uintptr_t>(AComponent)), AClassName});
}

String TARCGuardComponent::Describe(TComponent* AComponent) const {
  // The guarded component tells of its freeing from its base destructor, where its own
  // class is already gone; it is named by the class it had when the guard was made.
  if (AComponent && AComponent == fGuardedComponent) return Description(AComponent, fGuardedClassName);
  return Description(AComponent);
}

TARCGuardComponent::TARCGuardComponent(TComponent* AGuardedComponent, PARCInfo ARCInfo)
    : TComponent(nullptr), fARCInfo(ARCInfo), fGuardedComponent(AGuardedComponent) {
  // FreeNotification asks the component to report its destruction to this guard. The class name is
  // stored now because Describe needs it at that time. A null component gives a guard that watches
  // nothing.
  if (fGuardedComponent) {
    fGuardedClassName = fGuardedComponent->ClassName();
    fGuardedComponent->FreeNotification(this);
  }
  ARCLog(TARCLogLevel::llSeriousText,
         [&] { return Format(u"create guard for %0:s", {Description(fGuardedComponent)}); });
}

TARCGuardComponent::~TARCGuardComponent() {
  ARCLog(TARCLogLevel::llSeriousText, [&] { return Format(u"guard destroyed %0:s", {Description(this)}); });
}

bool TARCGuardComponent::IsOwned() const {
  // An owner frees the component, and so does the parent control of a control (a
  // control's parent component is its parent).
  return fGuardedComponent && (fGuardedComponent->Owner() || fGuardedComponent->GetParentComponent());
}

void TARCGuardComponent::Notification(TComponent* AComponent, TOperation Operation) {
  ARCLog(TARCLogLevel::llSeriousText, [&] {
    return Format(u"guard notification for %0:s, operation %1:s", {Describe(AComponent), OperationName(Operation)});
  });
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == fGuardedComponent && fARCInfo) {
    // Taken before fGuardedComponent is cleared, since Describe recognises the dying component by
    // that field and the log text below is built only afterwards.
    const String description = Describe(AComponent);
    PARCInfo info = fARCInfo;
    // Both links are cut before the call because ReleasedByARCGuard may delete the record, and the
    // guard outlives it as a part of the dying component.
    fARCInfo = nullptr;
    fGuardedComponent = nullptr;
    info->ReleasedByARCGuard(AComponent);
    // The dying component frees the guard with itself.
    AComponent->InsertComponent(this);
    ARCLog(TARCLogLevel::llSeriousText,
           [&] { return Format(u"guard notified of freeing %0:s", {description}); });
  } else if (Operation == TOperation::opRemove && AComponent == fGuardedComponent) {
    // Reached when the record has already let go of the guard, as during FreeInstance; forgetting
    // the component is all that remains, and the guard stays with whoever deletes it.
    fGuardedComponent = nullptr;
  }
}

// ---------------------------------------------------------------------------
// TARCInfo

PARCInfo TARCInfo::New(TObject* AInstance, const TARCFreeProc& AFreeProc) {
  auto* info = new TARCInfo;
  info->fARCFreeProc = AFreeProc;
  // The address is kept as an integer and is zero for a null object; Drop then frees only the
  // record.
  info->fInstance = reinterpret_cast<NativeInt>(AInstance);
  try {
    if (TARCScriptingInfoSource source = gScriptingInfoSource.load())
      source(info->fScriptingCallstack, info->fScriptingType);
    if (TARCNativeCallstackSource source = gNativeCallstackSource.load()) info->fCallstack = source();
    if (auto* component = dynamic_cast<TComponent*>(AInstance)) info->fARCGuard = new TARCGuardComponent(component, info);
  } catch (...) {
    // No variant holds the record yet, so a failing source or guard must free it here before the
    // exception goes on.
    delete info->fARCGuard;
    delete info;
    throw;
  }
  if (AInstance) info->fClassName = AInstance->ClassName();
  return info;
}

void TARCInfo::IncRefCounter() {
  // Counts at every level up the group chain, so the root's counter is the total for its members:
  // members held 1 and 2 times add 3 to the root.
  for (PARCInfo i = this; i; i = i->fGroupInfo) ++i->fRefCounter;
}

void TARCInfo::DecRefCounter() {
  for (PARCInfo i = this; i; i = i->fGroupInfo) --i->fRefCounter;
}

int32_t TARCInfo::EffectiveRefCount() const {
  // The root's counter decides about freeing; without a group that is the record's own counter.
  const TARCInfo* i = this;
  while (i->fGroupInfo) i = i->fGroupInfo;
  return i->fRefCounter;
}

void TARCInfo::Drop() {
  if (fGroupInfo) {
    // In a group only the root goes on to free an instance; each member below it just removes its
    // own record once the root has been dealt with.
    fGroupInfo->Drop();
    DropInfo();
    return;
  }
  // A component with an owner stays, and so does its record: the guard finishes the
  // job when the owner frees the component.
  if (fARCGuard && fARCGuard->IsOwned()) return;
  // FreeInstance may decline to free, for a released or expropriated instance, yet the record goes
  // in either case because no reference is left.
  if (fInstance) FreeInstance();
  DropInfo();
}

void TARCInfo::FreeInstance() {
  if (fInstanceIsReleased) {
    ARCLog(TARCLogLevel::llText,
           [&] { return Format(u"instance of type %0:s already released", {fClassName}); });
    return;
  }
  if (fExpropriated) {
    ARCLog(TARCLogLevel::llText,
           [&] { return Format(u"instance of type %0:s is expropriated from freeing by ARC", {fClassName}); });
    return;
  }
  // Observers hear of the freeing while the object is still whole, before the free procedure runs.
  NotifyFree(Instance());
  // Freeing a component notifies its guard. With the link still set, that would lead to
  // ReleasedByARCGuard, which would tell the observers again and delete this record while Drop is
  // still using it.
  if (fARCGuard) fARCGuard->fARCInfo = nullptr;
  ARCLog(TARCLogLevel::llText,
         [&] { return Format(u"arc free instance %0:x: %1:s", {uint64_t(fInstance), fClassName}); });
  try {
    if (fARCFreeProc) fARCFreeProc(Instance());
  } catch (...) {
    // The free procedure's failure is dropped: the reference is gone either way and
    // the freeing was logged before the procedure ran.
  }
}

void TARCInfo::DropInfo() {
  fClassName.clear();
  fFreeObservers.reset();
  TARCGuardComponent* guard = fARCGuard;
  // The guard is unlinked in both directions before its deletion, so nothing it triggers can come
  // back to this record.
  fARCGuard = nullptr;
  if (guard) {
    guard->fARCInfo = nullptr;
    delete guard;
  }
  // The record is gone after this, so callers such as Drop and Clear must not touch it once
  // DropInfo returns.
  delete this;
}

void TARCInfo::NotifyFree(TObject* AInstance) {
  if (fFreeObservers) fFreeObservers->Notify(AInstance);
}

void TARCInfo::ReleasedByARCGuard(TComponent* AComponent) {
  fARCGuard = nullptr;  // the guard now belongs to the dying component
  NotifyFree(AComponent);
  // Variants that still refer to the record need it to report the misuse, so it is only marked,
  // and the last Clear removes it. With no references left, as for an owned component that Drop
  // left alone, it deletes itself.
  if (EffectiveRefCount() != 0) {
    MarkAsReleased();
    return;
  }
  fClassName.clear();
  fFreeObservers.reset();
  delete this;
}

String TARCInfo::ScriptingInfo() const {
  return Format(u"Scripting type: %0:s", {fScriptingType}) + u"\r\nScripting callstack when created:\r\n" +
         fScriptingCallstack;
}

String TARCInfo::DebugInfo() const {
  String s = Format(u"ARC: class: %0:s, rc: %1:d, owned: %2:s", {fClassName, fRefCounter, u"-1"});
  if (fExpropriated) s += u", ownership expropriated";
  if (fInstanceIsReleased) s += u", already released !!!";
  if (!fCallstack.empty()) s += u"\r\ncallstack when created:\r\n" + fCallstack;
  return s;
}

// ---------------------------------------------------------------------------
// The variant type

TARCDataVariantType& TARCDataVariantType::Instance() {
  // Created and registered on the first call; the language runs this initialisation once even when
  // several threads arrive together.
  static TARCDataVariantType* instance = [] {
    auto* t = new TARCDataVariantType();  // lives for the whole process, as the type registry does
    RegisterCustomVariantType(t);
    return t;
  }();
  return *instance;
}

void TARCDataVariantType::Copy(TVarData& dest, const TVarData& source) {
  // Overwrites dest without releasing a reference it may hold, so dest must hold none on entry.
  // The new reference is counted in the record and its groups.
  dest = source;
  if (PARCInfo info = InfoOfData(source)) info->IncRefCounter();
}

void TARCDataVariantType::Clear(TVarData& v) {
  PARCInfo info = InfoOfData(v);
  // The variant is emptied before the count drops, because dropping may run the free procedure and
  // observers, which must not find the old record in it.
  v.VPointer2 = nullptr;
  v.VInt64 = 0;
  if (!info) return;
  info->DecRefCounter();
  // The group total is tested first. With members held 1 and 2 times, clearing the first leaves
  // its own count 0 and the total 2, so only that member's record goes.
  if (info->EffectiveRefCount() == 0)
    info->Drop();
  else if (info->fRefCounter == 0 && info->fGroupInfo)
    info->DropInfo();
}

void TARCDataVariantType::CastTo(TVarData& dest, const TVarData& source, TVarType AVarType) {
  if (source.VType != VarType()) TCustomVariantType::CastTo(dest, source, AVarType);
  CheckUseOf(InfoOfData(source));
  if (AVarType != varInt64)
    throw EVariantARCUnsupportedCastTo(
        Format(u"Konverzia z variantov ARC typu do variantov typu %0:d nie je podporovaná", {int(AVarType)}));
  // The result is the bare address without a reference, so it does not keep the object alive.
  dest.VType = varInt64;
  dest.VInt64 = source.VInt64;
}

bool TARCDataVariantType::CompareOp(const TVarData& ALeft, const TVarData& ARight, TVarOp AOp) {
  if (AOp != TVarOp::opCmpEQ && AOp != TVarOp::opCmpNE) return TCustomVariantType::CompareOp(ALeft, ARight, AOp);
  // An ARC variant counts as its address and a byte as its value, so comparing with a byte 0 asks
  // whether the object is null. Release is not checked, so a variant whose object is gone still
  // compares by its old address.
  auto operand = [&](const TVarData& d, uint64_t& out) {
    if (d.VType == VarType()) out = static_cast<uint64_t>(d.VInt64);
    else if (d.VType == varByte) out = d.VByte;
    else return false;
    return true;
  };
  uint64_t a, b;
  if (!operand(ALeft, a) || !operand(ARight, b)) return TCustomVariantType::CompareOp(ALeft, ARight, AOp);
  // For opCmpNE the right side is false, so the result is true exactly when the values differ.
  return (a == b) == (AOp == TVarOp::opCmpEQ);
}

// ---------------------------------------------------------------------------
// Objects handed out by address

namespace {

// Watches a handed-out component and forgets its address when it is freed.
class TKnownObjectGuard : public TComponent {
 public:
  explicit TKnownObjectGuard(TComponent* AWatched) : TComponent(nullptr), fWatched(AWatched) {
    AWatched->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* fWatched;
};

// The addresses handed out, each with the guard of a component (nil for other objects) and
// the observers of its withdrawal (nil until one is added).
// Scripts of several threads may ask, so one lock guards the table; it lives for the
// whole process, since components may be freed during its shut-down.
struct TKnownObject {
  TKnownObjectGuard* Guard = nullptr;
  std::unique_ptr<TARCObservers> Observers;
};
struct TKnownObjects {
  std::mutex Lock;
  std::unordered_map<const void*, TKnownObject> Entries;
};

TKnownObjects& KnownObjects() {
  static TKnownObjects* known = new TKnownObjects;
  return *known;
}

// Tells the observers of a withdrawn object, outside the table's lock (they may hand out
// or withdraw objects themselves), and frees them.
void NotifyWithdrawn(std::unique_ptr<TARCObservers> AObservers, const void* AObject) {
  if (AObservers) AObservers->Notify(const_cast<TObject*>(static_cast<const TObject*>(AObject)));
}

void TKnownObjectGuard::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove || AComponent != fWatched) return;
  fWatched = nullptr;
  TKnownObjects& known = KnownObjects();
  // Moved out under the lock and notified after it ends; the mutex is not recursive, so an
  // observer that calls HandOut or Withdraw would otherwise block itself.
  std::unique_ptr<TARCObservers> observers;
  {
    std::lock_guard lock(known.Lock);
    auto it = known.Entries.find(AComponent);
    // The entry may carry another guard, when the object was withdrawn and handed out again or
    // when this guard lost the race in HandOut; that entry is not this guard's to erase.
    if (it != known.Entries.end() && it->second.Guard == this) {
      observers = std::move(it->second.Observers);
      known.Entries.erase(it);
    }
  }
  NotifyWithdrawn(std::move(observers), AComponent);
  // The dying component frees the guard with itself.
  AComponent->InsertComponent(this);
}

}  // namespace

void TARCData::HandOut(TObject* AObject) {
  if (!AObject) return;
  TKnownObjects& known = KnownObjects();
  {
    std::lock_guard lock(known.Lock);
    // Spares making a guard for a listed object. It settles nothing for good, since another thread
    // may add the object once the lock is released.
    if (known.Entries.count(AObject)) return;
  }
  // The guard is made and dropped outside the lock: its free notifications reach the
  // component's own code.
  auto* component = dynamic_cast<TComponent*>(AObject);
  std::unique_ptr<TKnownObjectGuard> guard(component ? new TKnownObjectGuard(component) : nullptr);
  {
    std::lock_guard lock(known.Lock);
    // The insertion decides between threads that both passed the first test. The winner's guard is
    // released to the table's care; a loser's is destroyed by its unique_ptr after the lock ends.
    // An object that is not a component has no guard, so its entry stays until Withdraw.
    if (known.Entries.emplace(AObject, TKnownObject{guard.get(), nullptr}).second) guard.release();
  }
}

void TARCData::Withdraw(TObject* AObject) {
  TKnownObjects& known = KnownObjects();
  TKnownObjectGuard* guard = nullptr;
  std::unique_ptr<TARCObservers> observers;
  {
    std::lock_guard lock(known.Lock);
    auto it = known.Entries.find(AObject);
    if (it == known.Entries.end()) return;
    guard = it->second.Guard;
    observers = std::move(it->second.Observers);
    known.Entries.erase(it);
  }
  // Deleted outside the lock, since this reaches the component's own code. The entry is already
  // gone, so no other caller can get hold of this guard.
  delete guard;
  NotifyWithdrawn(std::move(observers), AObject);
}

TARCObserver* TARCData::AddWithdrawObserver(const TObject* AObject, const TARCObserverNotify& AOnNotify) {
  TKnownObjects& known = KnownObjects();
  std::lock_guard lock(known.Lock);
  auto it = known.Entries.find(AObject);
  // Gives null for an object that is not listed. Otherwise the entry owns the observer, which is
  // freed after the withdrawal has been reported, so the pointer must not be used beyond that.
  if (it == known.Entries.end()) return nullptr;
  if (!it->second.Observers) it->second.Observers = std::make_unique<TARCObservers>();
  return it->second.Observers->New(AOnNotify);
}

bool TARCData::IsHandedOut(const void* AAddress) {
  TKnownObjects& known = KnownObjects();
  std::lock_guard lock(known.Lock);
  return known.Entries.count(AAddress) != 0;
}

// ---------------------------------------------------------------------------
// TARCData

Variant TARCData::New(TObject* obj) {
  return New(obj, [](TObject* AInstance) {
    // The mask ignores the top bit of the counter; a nonzero rest means that interface references
    // exist, and the last of them has to free the object.
    if (auto* intf = dynamic_cast<TInterfacedObject*>(AInstance); intf && (intf->RefCount() & 0x7FFFFFFF) != 0)
      return;  // its interface references hold it
    TObject::Free(AInstance);
  });
}

Variant TARCData::New(TObject* obj, const TARCFreeProc& freeProc) {
  TARCDataVariantType& type = TARCDataVariantType::Instance();
  PARCInfo info = TARCInfo::New(obj, freeProc);
  TVarData d{};
  // The type is registered before its VarType is read, and the record before the variant is
  // filled, so a failure in TARCInfo::New leaves no half-made variant.
  d.VType = type.VarType();
  d.VInt64 = reinterpret_cast<NativeInt>(obj);
  d.VPointer2 = info;
  return Variant::FromVarData(d);
}

PARCInfo TARCData::InfoOf(const Variant& v) { return IsARCData(v) ? InfoOfData(v.Data()) : nullptr; }

TObject* TARCData::ObjectOf(const Variant& v) {
  if (!IsARCData(v)) return nullptr;
  // Raises for a released object, so the address below is given out only while the record does not
  // count it as gone.
  CheckUseOf(InfoOfData(v.Data()));
  return reinterpret_cast<TObject*>(v.Data().VInt64);
}

TObject* TARCData::ObjectOfValue(const Variant& V) {
  if (IsARCData(V)) return ObjectOf(V);
  const int64_t address = V.AsInt64();
  if (address == 0) return nullptr;
  const void* object = reinterpret_cast<const void*>(static_cast<intptr_t>(address));
  // The table is searched by address alone, so an unlisted integer is refused without reading the
  // memory it points to.
  if (!IsHandedOut(object)) throw EInvalidCast(u"Invalid class typecast");
  return reinterpret_cast<TObject*>(static_cast<intptr_t>(address));
}

void TARCData::Expropriate(const Variant& V) {
  if (PARCInfo info = InfoOf(V)) info->Expropriate();
}

int32_t TARCData::RefCount(const Variant& V) {
  PARCInfo info = InfoOf(V);
  // For a grouped record this is the total of the whole group, not the number of variants holding
  // this one object.
  return info ? info->EffectiveRefCount() : 0;
}

TARCObserver* TARCData::AddFreeObserver(const Variant& V, const TARCObserverNotify& AOnNotify) {
  PARCInfo info = InfoOf(V);
  if (!info) throw EVariantARC(u"Not an ARC variant");
  // The list is made for the first observer and belongs to the record, so the returned observer is
  // freed with it at the latest.
  if (!info->fFreeObservers) info->fFreeObservers = std::make_unique<TARCObservers>();
  return info->fFreeObservers->New(AOnNotify);
}

void TARCData::CheckUse(const Variant& V) { CheckUseOf(InfoOf(V)); }
