// A lock service for tests (exclusive keys, every call recorded) and the object factory
// that a test registers in the root context to hand it out.
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/repos/uServerLock.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/runtime/IntfCast.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace nx_test {

// The lock service of the tests: exclusive keys, every call recorded.
class TFakeLockService : public TInterfaced<TInterfacedObject, INxComServerLock> {
 public:
  // The insert decides: a key not yet in fHeld is taken and gives true, a held one gives false at
  // once. The time-out is noted but not waited for, and the same caller gets no second hold. Two
  // calls of Lock("A", 5) return true then false, leaving fRefusals at 1 and two entries in
  // fCalls.
  bool Lock(const String& AKey, Integer ATimeOut) override {
    std::unique_lock guard(fLock);
    Note(u"Lock " + AKey, ATimeOut);
    const bool got = fHeld.insert(AKey).second;
    if (!got) ++fRefusals;
    // Refused attempts notify too, so a thread waiting on fChanged can wake when fRefusals grows.
    fChanged.notify_all();
    return got;
  }
  bool Lock(const String& AKey, Integer ATimeOut, TNxLockInfo& ALockInfo, bool AReleaseFromMainListAtDestroy) override {
    ALockInfo.UserName = u"holder";
    {
      // The inner block frees fLock before the two-argument Lock takes it again; std::mutex is not
      // recursive, so it must not be held across that call.
      std::unique_lock guard(fLock);
      fLastReleaseFlag = AReleaseFromMainListAtDestroy;
    }
    return Lock(AKey, ATimeOut);
  }
  bool Lock(const String& AKey, Integer ATimeOut, TNxLockInfo& ALockInfo, TNxParameters* AParameters,
            bool AReleaseFromMainListAtDestroy) override {
    fLastParameters = AParameters;
    return Lock(AKey, ATimeOut, ALockInfo, AReleaseFromMainListAtDestroy);
  }
  // Takes each key on its own, not all or nothing: with B already held, a request for A and B
  // returns a set with A alone, and A stays held until it is unlocked.
  TIntfPtr<INxHashSet<String>> Lock(const TIntfPtr<INxHashSet<String>>& AKeys, Integer ATimeOut) override {
    TIntfPtr<INxHashSet<String>> got = CFxHashSetFactory<String>::New();
    AKeys->Each([&](const String& k) {
      if (Lock(k, ATimeOut)) got->Add(k);
    });
    return got;
  }
  void Unlock(const String& AKey) override {
    std::unique_lock guard(fLock);
    // An unheld key is noted as well, and the erase then does nothing.
    Note(u"Unlock " + AKey, 0);
    fHeld.erase(AKey);
    fChanged.notify_all();
  }
  // The GUID is kept for the test to read and is not compared with anything; the key alone decides
  // what is released.
  void Unlock(const String& AKey, const TGUID& ALockInfoGUID) override {
    fLastGuid = ALockInfoGUID;
    Unlock(AKey);
  }
  void Unlock(const TIntfPtr<INxHashSet<String>>& AKeys) override {
    AKeys->Each([&](const String& k) { Unlock(k); });
  }
  // An empty prefix matches any held key; a key shorter than the prefix does not match.
  bool IsAnyLocked(const String& AKeyPrefix) override {
    std::unique_lock guard(fLock);
    for (const String& k : fHeld)
      if (k.compare(0, AKeyPrefix.size(), AKeyPrefix) == 0) return true;
    return false;
  }
  bool IsLocked(const String& AKey) override {
    std::unique_lock guard(fLock);
    return fHeld.count(AKey) != 0;
  }
  bool IsLocked(const String& AKey, TNxLockInfo& ALockInfo, TNxParameters* AParameters) override {
    fLastParameters = AParameters;
    ALockInfo.UserName = u"holder";
    return IsLocked(AKey);
  }
  void UnlockAll() override {
    std::unique_lock guard(fLock);
    Note(u"UnlockAll", 0);
    fHeld.clear();
  }

  // Takes no lock itself, so the caller must hold fLock. Pushing to both lists keeps fCalls[i] and
  // fTimeOuts[i] about the same call.
  void Note(const String& AText, Integer ATimeOut) {
    fCalls.push_back(AText);
    fTimeOuts.push_back(ATimeOut);
  }

  std::mutex fLock;
  std::condition_variable fChanged;
  std::set<String> fHeld;
  std::vector<String> fCalls;
  std::vector<Integer> fTimeOuts;
  int fRefusals = 0;
  bool fLastReleaseFlag = false;
  TNxParameters* fLastParameters = nullptr;
  TGUID fLastGuid;
};

// The root context's object factory while a test runs: it makes the lock service.
class TLockFactory : public TInterfaced<TNxApplicationContextExtension, INxObjectFactory> {
 public:
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    // A failed ASSERT_TRUE returns from this method, so for another class id AObject is left as it
    // was.
    ASSERT_TRUE(ACLSID == CLSID_NxComServerLock);
    AObject = fService;
  }
  TIntfPtr<TFakeLockService> fService{new TFakeLockService};
};

// Registers a lock factory in the root context for the scope.
class TRootLockFactoryScope {
 public:
  TRootLockFactoryScope() {
    IntfCast<INxApplicationContextInternals>(RootAppContext())->RegisterExtension(INxObjectFactory::IID, fFactory);
  }
  ~TRootLockFactoryScope() {
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxObjectFactory::IID, false);
  }
  TFakeLockService& Service() { return *fFactory->fService; }
  TIntfPtr<TLockFactory> fFactory{new TLockFactory};
};

}  // namespace nx_test
