/*
 * Maps packed class ids to structures and creates a missing one on demand, and holds the global
 * reference through which the manager is reached. A request tries the list under the read lock and
 * repeats the search under the write lock before it creates anything. Interfaces are handed out
 * through untyped pointers that carry a reference for the caller. The unit initialization has to
 * run before StructureManager::Read and Write find a manager.
 */
#include "base/lib/Core/model/uStructureManager.h"

#include "nx/zud/streams/iZUDGuid.h"

#include <mutex>

namespace {

// Asks AStructure for IID; a structure that does not serve it is a programming error.
void QueryStructure(const TIntfPtr<IInterface>& AStructure, const TGUID& IID, void** Obj) {
  NX_ASSERT(Obj, u"Assertion failure");
  *Obj = nullptr;
  const bool served = AStructure->QueryInterface(IID, Obj) == S_OK && *Obj;
  NX_ASSERT(served, u"Assertion failure");
}

std::mutex gStructureManagerLock;  // guards the global reference, not the manager
TIntfPtr<INxStructureManager> gStructureManager;

// Returns a reference of its own, so the manager stays alive for the caller even if finalization
// clears the global one meanwhile.
TIntfPtr<INxStructureManager> CurrentStructureManager() {
  std::lock_guard<std::mutex> guard(gStructureManagerLock);
  return gStructureManager;
}

}  // namespace

TNxCustStructureManager::TNxCustStructureManager() : fStructureList(dupError) {}

TNxCustStructureManager::~TNxCustStructureManager() {
  for (Integer i = 0; i < fStructureList.Count(); ++i) DisposeStructure(fStructureList.GetItem(i));
  // The null structure is not in fStructureList, so the loop above does not reach it.
  if (const auto nullStructure = Supports<INxManagerStructure>(fNullStructure)) {
    nullStructure->ReleaseClones();
    nullStructure->Clear();
  }
}

// The caller must hold fMREW. The result tells whether the key is registered, not whether IID is
// served, so GetStructure does not create a second structure for a key that exists.
bool TNxCustStructureManager::TryFind(const String& AKey, const TGUID& IID, void** Obj) {
  NX_ASSERT(Obj, u"Assertion failure");
  *Obj = nullptr;
  const TIntfPtr<IInterface> structure = fStructureList.FindObject(AKey);
  if (!structure) return false;
  if (structure->QueryInterface(IID, Obj) != S_OK) *Obj = nullptr;
  return true;
}

void TNxCustStructureManager::GetStructure(const TGUID& AClsid, const TGUID& IID, void** Obj) {
  GetStructure(ZUDGuid::Pack(AClsid), IID, Obj);
}

void TNxCustStructureManager::GetStructure(const String& AClsid, const TGUID& IID, void** Obj) {
  {
    // The block ends the read lock before the write lock is requested; a thread still holding its
    // own read lock would wait for itself.
    TScopedRead read(fMREW);
    if (TryFind(AClsid, IID, Obj)) return;
  }
  TScopedWrite write(fMREW);
  if (TryFind(AClsid, IID, Obj)) return;  // another thread may have made it meanwhile
  const TIntfPtr<IInterface> structure = CreateStructure(AClsid);
  // Comes before Add, so a structure that fails the query is not registered.
  QueryStructure(structure, IID, Obj);
  try {
    fStructureList.Add(AClsid, structure);
  } catch (...) {
    // QueryInterface took a reference for the caller. If Add fails, it is given back, since the
    // caller receives no structure.
    static_cast<IInterface*>(*Obj)->_Release();
    *Obj = nullptr;
    throw;
  }
}

bool TNxCustStructureManager::TryGetStructure(const TGUID& AClsid, const TGUID& IID, void** Obj) {
  return TryGetStructure(ZUDGuid::Pack(AClsid), IID, Obj);
}

bool TNxCustStructureManager::TryGetStructure(const String& AClsid, const TGUID& IID, void** Obj) {
  TScopedRead read(fMREW);
  return TryFind(AClsid, IID, Obj);
}

void TNxCustStructureManager::NewStructure(const TGUID& IID, void** Obj) {
  // The local reference ends on return, which leaves the caller with the only one. No lock is
  // needed, as nothing shared is touched.
  const TIntfPtr<IInterface> structure(static_cast<INxStructure*>(NxCreate<TNxNewStructure>()));
  QueryStructure(structure, IID, Obj);
}

void TNxCustStructureManager::GetNullStructure(const TGUID& IID, void** Obj) {
  // The write lock is taken even when the structure exists, because the test and the creation must
  // not be separated.
  TScopedWrite write(fMREW);
  if (!fNullStructure) fNullStructure = CreateStructure(ZUDGuid::NullPacked());
  QueryStructure(fNullStructure, IID, Obj);
}

// Takes no lock itself: RemoveStructure and ClearStructure call it under the write lock, the
// destructor without one.
void TNxCustStructureManager::DisposeStructure(const String& AKey) {
  if (const auto structure = Supports<INxManagerStructure>(fStructureList.FindObject(AKey))) {
    structure->ReleaseClones();
    structure->Clear();
  }
}

void TNxCustStructureManager::RemoveStructure(const TGUID& AClsid) {
  const String key = ZUDGuid::Pack(AClsid);
  TScopedWrite write(fMREW);
  // Must precede Delete, because the structure is looked up by its key. Holders keep an emptied
  // structure, and the next GetStructure for the class makes a new one they do not see.
  DisposeStructure(key);
  fStructureList.Delete(key);
}

void TNxCustStructureManager::ClearStructure(const TGUID& AClsid) {
  const String key = ZUDGuid::Pack(AClsid);
  TScopedWrite write(fMREW);
  DisposeStructure(key);
}

TIntfPtr<IInterface> TNxStructureManager::CreateStructure(const String& AClsid) {
  // GetStructure and GetNullStructure call this with the write lock held, so it must not call back
  // into the manager's locking methods.
  return TIntfPtr<IInterface>(static_cast<INxStructure*>(NxCreate<TNxManagerStructure>(AClsid)));
}

void StructureManager::Read(const TProcRef<TIntfPtr<INxStructureManager>>& AProc) {
  if (const auto manager = CurrentStructureManager()) AProc(manager);
}

void StructureManager::Write(const TProcRef<TIntfPtr<INxStructureManager>>& AProc) { AProc(CurrentStructureManager()); }

void StructureManagerUnitInitialization() {
  std::lock_guard<std::mutex> guard(gStructureManagerLock);
  // A repeated call keeps the existing manager and its structures.
  if (!gStructureManager)
    gStructureManager = TIntfPtr<INxStructureManager>(static_cast<INxStructureManager*>(NxCreate<TNxStructureManager>()));
}

void StructureManagerUnitFinalization() {
  // Declared outside the block so that it outlives the guard. Destroying the manager disposes its
  // structures, and a call to CurrentStructureManager during that would block on a mutex still
  // held.
  TIntfPtr<INxStructureManager> manager;
  {
    std::lock_guard<std::mutex> guard(gStructureManagerLock);
    manager = std::move(gStructureManager);
  }
  // The manager goes with this last reference, outside the lock.
}
