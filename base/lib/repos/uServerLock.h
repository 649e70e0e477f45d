// TNxServerLock: the client's handle on the server's lock service (INxComServerLock).
// Every key is confined to one lock space, the lock GUID and the connection GUID in
// packed form put before the caller's key, so that features and connections never meet
// on a key; the handle's time-out goes with every request. Held locks are not released
// when the handle is freed.
#pragma once

#include "base/lib/repos/iComServerLock.h"
#include "nx/zud/runtime/Core.Types.h"

// The class id of the lock service made by the root context's object factory.
inline constexpr TGUID CLSID_NxComServerLock = TGUID::Parse("{D3CDE404-4967-11D1-BB67-0020AFF92537}");

class TNxServerLock : public TObject {
 public:
  // Obtains the service from the root application context (its object factory); a
  // context or object that does not answer raises EIntfCastError.
  TNxServerLock(const TGUID& ALockID, const TGUID& AConnectionID, Integer ATimeOut);
  ~TNxServerLock() override = default;

  bool Acquire(const String& AKey);
  bool Acquire(const String& AKey, TNxLockInfo& ALockInfo);
  bool Acquire(const String& AKey, TNxLockInfo& ALockInfo, TNxParameters* AParameters);
  // As Acquire with lock information, asking the service not to release the lock from
  // its main list when the lock's holder ends.
  bool AcquireWA(const String& AKey, TNxLockInfo& ALockInfo);
  // The keys of the service's answer, without the lock-space prefix.
  TIntfPtr<INxHashSet<String>> Acquire(const TIntfPtr<INxHashSet<String>>& AKeys);
  void Release(const String& AKey);
  void Release(const String& AKey, const TGUID& ALockInfoGUID);
  void Release(const TIntfPtr<INxHashSet<String>>& AKeys);
  bool IsAcquired(const String& AKey);
  bool IsAcquired(const String& AKey, TNxLockInfo& ALockInfo, TNxParameters* AParameters);
  bool IsAnyAcquired(const String& AKeyPrefix);
  void ReleaseAll();

  // Runs AProc while no other caller on this machine runs it for the same file: waits
  // (without limit) for the machine-wide key "<computer> <file>", runs AProc and
  // releases the key, also when AProc raises.
  static void ClientAccessToLocalFile(const String& AFileName, const TProcRef<>& AProc);

  // The lock GUID of ClientAccessToLocalFile.
  static constexpr TGUID cLocalFileLockID = TGUID::Parse("{C8D83020-198C-413A-99D0-B804D5A84202}");

 private:
  String FullKey(const String& AKey) const { return fLockID + fConnectionID + AKey; }
  TIntfPtr<INxHashSet<String>> FullKeys(const TIntfPtr<INxHashSet<String>>& AKeys) const;

  TIntfPtr<INxComServerLock> fLocks;
  String fLockID;
  String fConnectionID;
  Integer fTimeOut;
};
