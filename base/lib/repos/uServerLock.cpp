/*
 * Puts the handle's lock space in front of the caller's keys and passes the calls on to the lock
 * service. The service is fetched once, when the handle is built, and is shared by its methods
 * together with the two packed GUIDs and the time-out. Single keys go through FullKey and sets
 * through FullKeys; only the set form of Acquire has to turn full keys back into the caller's.
 */
#include "base/lib/repos/uServerLock.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/system/ZUDDllFunc.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/os/Threads.h"

namespace {

// The factory hands back a plain IInterface, so a second cast is needed to reach the lock
// interface.
TIntfPtr<INxComServerLock> LockService() {
  TIntfPtr<IInterface> made;
  IntfCast<INxObjectFactory>(RootAppContext())->CreateByCLSID(made, CLSID_NxComServerLock);
  return IntfCast<INxComServerLock>(made);
}

}  // namespace

TNxServerLock::TNxServerLock(const TGUID& ALockID, const TGUID& AConnectionID, Integer ATimeOut)
    : fLocks(LockService()),
      fLockID(ZUDGuid::Pack(ALockID)),
      fConnectionID(ZUDGuid::Pack(AConnectionID)),
      fTimeOut(ATimeOut) {}

TIntfPtr<INxHashSet<String>> TNxServerLock::FullKeys(const TIntfPtr<INxHashSet<String>>& AKeys) const {
  TIntfPtr<INxHashSet<String>> full = CFxHashSetFactory<String>::New();
  AKeys->Each([&](const String& key) { full->Add(FullKey(key)); });
  return full;
}

bool TNxServerLock::Acquire(const String& AKey) { return fLocks->Lock(FullKey(AKey), fTimeOut); }

bool TNxServerLock::Acquire(const String& AKey, TNxLockInfo& ALockInfo) {
  return fLocks->Lock(FullKey(AKey), fTimeOut, ALockInfo, true);
}

bool TNxServerLock::Acquire(const String& AKey, TNxLockInfo& ALockInfo, TNxParameters* AParameters) {
  return fLocks->Lock(FullKey(AKey), fTimeOut, ALockInfo, AParameters, true);
}

bool TNxServerLock::AcquireWA(const String& AKey, TNxLockInfo& ALockInfo) {
  return fLocks->Lock(FullKey(AKey), fTimeOut, ALockInfo, false);
}

TIntfPtr<INxHashSet<String>> TNxServerLock::Acquire(const TIntfPtr<INxHashSet<String>>& AKeys) {
  TIntfPtr<INxHashSet<String>> answer = fLocks->Lock(FullKeys(AKeys), fTimeOut);
  TIntfPtr<INxHashSet<String>> result = CFxHashSetFactory<String>::New();
  // FullKey puts both packed GUIDs first, so their joint length is where the caller's key starts:
  // with a prefix of 6, "LLLCCCorder" gives "order". A key no longer than the prefix becomes an
  // empty string, and a null answer gives an empty set.
  const size_t prefix = fLockID.size() + fConnectionID.size();
  if (answer) answer->Each([&](const String& key) { result->Add(key.size() > prefix ? key.substr(prefix) : String()); });
  return result;
}

void TNxServerLock::Release(const String& AKey) { fLocks->Unlock(FullKey(AKey)); }

void TNxServerLock::Release(const String& AKey, const TGUID& ALockInfoGUID) {
  fLocks->Unlock(FullKey(AKey), ALockInfoGUID);
}

void TNxServerLock::Release(const TIntfPtr<INxHashSet<String>>& AKeys) { fLocks->Unlock(FullKeys(AKeys)); }

bool TNxServerLock::IsAcquired(const String& AKey) { return fLocks->IsLocked(FullKey(AKey)); }

bool TNxServerLock::IsAcquired(const String& AKey, TNxLockInfo& ALockInfo, TNxParameters* AParameters) {
  return fLocks->IsLocked(FullKey(AKey), ALockInfo, AParameters);
}

bool TNxServerLock::IsAnyAcquired(const String& AKeyPrefix) { return fLocks->IsAnyLocked(FullKey(AKeyPrefix)); }

void TNxServerLock::ReleaseAll() { fLocks->UnlockAll(); }

void TNxServerLock::ClientAccessToLocalFile(const String& AFileName, const TProcRef<>& AProc) {
  // Each caller uses the same empty connection GUID, so callers on different connections do meet
  // on the key.
  TOwnedPtr<TNxServerLock> lock(NxCreate<TNxServerLock>(cLocalFileLockID, TGUID(), -1));
  // The computer name keeps equal paths on two machines apart.
  const String key = NALJclUtils::GetLocalComputerName() + u" " + AFileName;
  while (!lock->Acquire(key)) nx_os::SleepMs(10);
  try {
    AProc();
  } catch (...) {
    // Freeing the handle does not unlock, so without this release the next caller for the file
    // would keep polling in the loop above.
    lock->Release(key);
    throw;
  }
  lock->Release(key);
}
