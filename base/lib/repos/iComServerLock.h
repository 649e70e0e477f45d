// The records of a server lock (TNxLockInfo, TNxServerLockParameters) and the lock
// service of the host's server (INxComServerLock), which the module only calls.
#pragma once

#include "nx/zud/containers/iGenericsCollections.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/OwnedPtr.h"

class TNxParameters;

struct TNxLockInfo {
  TDateTime CreatedAt = 0;
  Integer TimeOut = 0;
  String UserName;
  String MachineName;
  String WexoLoginUserName;
  uint64_t ClientPID = 0;
  TGUID GUID;
  bool IsOwnLock = false;

  // Numbers 0, texts empty, the null GUID, not an own lock.
  void Init() { *this = TNxLockInfo(); }
};

class INxServerLockParameters : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{29F31291-B427-406E-9F09-6EC8139E2B05}");
  // A copy of the lock information.
  virtual TNxLockInfo GetLockInfo() = 0;
  // The tree the object owns.
  virtual TNxParameters* GetParameters() = 0;
};

class TNxServerLockParameters : public TInterfaced<TInterfacedObject, INxServerLockParameters> {
 public:
  // Copies the lock information and AParameters (nil leaves the own tree empty).
  TNxServerLockParameters(const TNxLockInfo& ALockInfo, const TNxParameters* AParameters);
  ~TNxServerLockParameters() override;

  TNxLockInfo GetLockInfo() override { return fLockInfo; }
  TNxParameters* GetParameters() override { return fParameters.get(); }

 private:
  TNxLockInfo fLockInfo;
  TOwnedPtr<TNxParameters> fParameters;
};

// The lock service of the server: locks named by a key, held across threads, processes
// and machines.
class INxComServerLock : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D3CDE403-4967-11D1-BB67-0020AFF92537}");
  virtual bool Lock(const String& AKey, Integer ATimeOut) = 0;
  virtual bool Lock(const String& AKey, Integer ATimeOut, TNxLockInfo& ALockInfo,
                    bool AReleaseFromMainListAtDestroy) = 0;
  virtual bool Lock(const String& AKey, Integer ATimeOut, TNxLockInfo& ALockInfo, TNxParameters* AParameters,
                    bool AReleaseFromMainListAtDestroy) = 0;
  virtual TIntfPtr<INxHashSet<String>> Lock(const TIntfPtr<INxHashSet<String>>& AKeys, Integer ATimeOut) = 0;
  virtual void Unlock(const String& AKey) = 0;
  virtual void Unlock(const String& AKey, const TGUID& ALockInfoGUID) = 0;
  virtual void Unlock(const TIntfPtr<INxHashSet<String>>& AKeys) = 0;
  virtual bool IsAnyLocked(const String& AKeyPrefix) = 0;
  virtual bool IsLocked(const String& AKey) = 0;
  virtual bool IsLocked(const String& AKey, TNxLockInfo& ALockInfo, TNxParameters* AParameters) = 0;
  virtual void UnlockAll() = 0;
};
