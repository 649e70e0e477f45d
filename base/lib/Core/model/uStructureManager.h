// The structure manager: the process-wide registry of class structures, one per
// business class, found by the packed class id, created empty on first request and
// kept until it is removed or the module unloads. It also hands out new, unregistered
// structures and one shared null structure.
//
// Lookups run under the shared read lock; creating a class's structure and the null
// structure run under the exclusive write lock, with the lookup repeated inside it, so
// each class id gets exactly one structure. RemoveStructure and ClearStructure take the
// write lock too. Registration into a structure and reading from it are not guarded
// here.
#pragma once

#include "base/lib/Core/model/uStructure.h"
#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/text/uClasses.h"
#include "platform/os/SyncObjs.h"

class INxStructureManager : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4189C510-6BB7-49DF-8235-5F3567E7B6B6}");
  // The structure of the class (created when missing) as the interface IID in Obj; a
  // structure that does not serve IID fails an assertion.
  virtual void GetStructure(const TGUID& AClsid, const TGUID& IID, void** Obj) = 0;
  virtual void GetStructure(const String& AClsid, const TGUID& IID, void** Obj) = 0;
  // True when the class has a structure (Obj stays nil when it does not serve IID);
  // nothing is created.
  virtual bool TryGetStructure(const TGUID& AClsid, const TGUID& IID, void** Obj) = 0;
  virtual bool TryGetStructure(const String& AClsid, const TGUID& IID, void** Obj) = 0;
  // A new structure registered nowhere, owned by the caller through Obj.
  virtual void NewStructure(const TGUID& IID, void** Obj) = 0;
  // The one structure of the null class id, created on first request.
  virtual void GetNullStructure(const TGUID& IID, void** Obj) = 0;

  // Typed forms of the above.
  template <class I, class K>
  TIntfPtr<I> GetStructureAs(const K& AClsid) {
    void* obj = nullptr;
    GetStructure(AClsid, I::IID, &obj);
    return TIntfPtr<I>::Attach(static_cast<I*>(obj));
  }
  template <class I, class K>
  bool TryGetStructureAs(const K& AClsid, TIntfPtr<I>& AResult) {
    void* obj = nullptr;
    const bool found = TryGetStructure(AClsid, I::IID, &obj);
    AResult = TIntfPtr<I>::Attach(static_cast<I*>(obj));
    return found;
  }
  template <class I>
  TIntfPtr<I> NewStructureAs() {
    void* obj = nullptr;
    NewStructure(I::IID, &obj);
    return TIntfPtr<I>::Attach(static_cast<I*>(obj));
  }
  template <class I>
  TIntfPtr<I> GetNullStructureAs() {
    void* obj = nullptr;
    GetNullStructure(I::IID, &obj);
    return TIntfPtr<I>::Attach(static_cast<I*>(obj));
  }
};

class INxStructureManagerService : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{79BED8DB-14E4-4DA1-8CBD-976F7C3AE909}");
  // Empties the class's structure and drops it from the registry; holders keep theirs.
  virtual void RemoveStructure(const TGUID& AClsid) = 0;
  // Empties the class's structure; it stays registered and is refilled by the next
  // registrations.
  virtual void ClearStructure(const TGUID& AClsid) = 0;
};

class TNxCustStructureManager
    : public TInterfaced<TNxInterfacedObject, INxStructureManager, INxStructureManagerService> {
 public:
  TNxCustStructureManager();
  // Disposes every registered structure in key order.
  ~TNxCustStructureManager() override;

  void GetStructure(const TGUID& AClsid, const TGUID& IID, void** Obj) override;
  void GetStructure(const String& AClsid, const TGUID& IID, void** Obj) override;
  bool TryGetStructure(const TGUID& AClsid, const TGUID& IID, void** Obj) override;
  bool TryGetStructure(const String& AClsid, const TGUID& IID, void** Obj) override;
  void NewStructure(const TGUID& IID, void** Obj) override;
  void GetNullStructure(const TGUID& IID, void** Obj) override;

  void RemoveStructure(const TGUID& AClsid) override;
  void ClearStructure(const TGUID& AClsid) override;

 protected:
  virtual TIntfPtr<IInterface> CreateStructure(const String& AClsid) = 0;

 private:
  bool TryFind(const String& AKey, const TGUID& IID, void** Obj);
  void DisposeStructure(const String& AKey);

  TNxSortedInterfaceList fStructureList;
  TIntfPtr<IInterface> fNullStructure;
  TLightweightMREW fMREW;
};

class TNxStructureManager : public TNxCustStructureManager {
 protected:
  TIntfPtr<IInterface> CreateStructure(const String& AClsid) override;
};

// The global manager, created when the business-object units initialise and released
// when they finalise.
class StructureManager {
 public:
  StructureManager() = delete;
  // Calls AProc with the manager; does nothing once the manager is gone.
  static void Read(const TProcRef<TIntfPtr<INxStructureManager>>& AProc);
  // Calls AProc with the manager, or with nil once the manager is gone.
  static void Write(const TProcRef<TIntfPtr<INxStructureManager>>& AProc);
};

void StructureManagerUnitInitialization();
void StructureManagerUnitFinalization();
