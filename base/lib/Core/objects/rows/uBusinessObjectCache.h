// The business-object cache: loaded business objects by class id and object id, kept in
// a least-recently-used managed cache of at most 10000 objects, with the object space
// that loads the misses; and the load cache, the reference-counted face of one such
// cache that a dataset shares with the monikers of its rows.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/shared/uManagedCache.h"
#include "platform/runtime/OwnedPtr.h"

using INxBusinessObjectManagedCache = INxManagedCache<String, TIntfPtr<INxBusinessObject>>;

class TNxBusinessObjectCache : public TObject {
 public:
  TNxBusinessObjectCache();
  ~TNxBusinessObjectCache() override;

  const TIntfPtr<INxObjectSpace>& ObjectSpace() const { return fObjectSpace; }
  // The managed cache under it (its policy may be changed through SetForgetWhen).
  const TIntfPtr<INxBusinessObjectManagedCache>& Cache() const { return fCache; }

  // Replaces the object space; the cached objects stay.
  void ConnectToObjectSpace(const TIntfPtr<INxObjectSpace>& AObjectSpace);
  // The cached object, else the object space's (remembered when there is one); nil
  // when the object space has none. Needs a connected object space for a miss.
  TIntfPtr<INxBusinessObject> LoadBusinessObject(const TGUID& ACLSID, const String& AOID, bool ATest);
  void ClearLoadedBusinessObjects();
  // Forgets the own objects and takes those of ASource, oldest first; the object space
  // is not copied.
  void Assign(TNxBusinessObjectCache* ASource);

  // The key of an object: the packed class id followed by the object id.
  static String BusinessObjectKey(const TGUID& ACLSID, const String& AOID);

 private:
  TIntfPtr<INxBusinessObjectManagedCache> fCache;
  TIntfPtr<INxObjectSpace> fObjectSpace;
};

class INxBusinessObjectLoadCacheInternalServices : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A17342DB-042D-4207-B7A4-26280F211150}");
  // Takes the objects of ASource (nil: nothing changes).
  virtual void AssignBusinessObjectLoadCache(TNxBusinessObjectCache* ASource) = 0;
  // The inner cache, owned by the load cache.
  virtual TNxBusinessObjectCache* GetBusinessObjectCache() = 0;
};

// Its interface id is that of the internal services, so a query by that id yields the
// internal services: holders get this interface from the creating code and never query
// for it. It declares no IID of its own, so that no typed query can mistake the one for
// the other.
inline constexpr TGUID IID_INxBusinessObjectLoadCache = INxBusinessObjectLoadCacheInternalServices::IID;
class INxBusinessObjectLoadCache : public virtual IInterface {
 public:
  virtual TIntfPtr<INxBusinessObject> LoadBusinessObject(const TGUID& ACLSID, const String& AOID, bool ATest) = 0;
  virtual void ClearLoadedBusinessObjects() = 0;
};

// A moniker that loads its business object through a load cache handed to it from
// outside (a dataset's, shared by the monikers of its rows).
class INxExternalLoadCache : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D8BD457B-5C0B-4D7F-9978-80300750BCC1}");
  // Nil while none was handed over.
  virtual TIntfPtr<INxBusinessObjectLoadCache> GetExternalLoadCache() = 0;
  virtual void SetExternalLoadCache(const TIntfPtr<INxBusinessObjectLoadCache>& AValue) = 0;
};

// A dataset that can share its own load cache with the monikers of its rows: what the
// data items below the dataset layer ask of their collection's dataset.
class INxDataSetLoadCache : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3E9B6C1D-58A2-4F07-9D4B-7C21E0A5F863}");
  // Whether the dataset keeps a load cache for its rows.
  virtual bool GetLoadCache() = 0;
  // The dataset's load cache, made at the first call; never nil.
  virtual TIntfPtr<INxBusinessObjectLoadCache> GetExternalLoadCache() = 0;
};

class TNxBusinessObjectLoadCache
    : public TInterfaced<TNxInterfacedObject, INxObtainObjectSpace, INxObjectSpaceInjection,
                         INxBusinessObjectLoadCacheInternalServices>,
      public virtual INxBusinessObjectLoadCache {
 public:
  TNxBusinessObjectLoadCache();
  ~TNxBusinessObjectLoadCache() override;

  TIntfPtr<INxObjectSpace> GetObjectSpace() override;
  void SetObjectSpace(const TIntfPtr<INxObjectSpace>& AValue) override;
  void AssignBusinessObjectLoadCache(TNxBusinessObjectCache* ASource) override;
  TNxBusinessObjectCache* GetBusinessObjectCache() override { return fBusinessObjectCache.get(); }
  TIntfPtr<INxBusinessObject> LoadBusinessObject(const TGUID& ACLSID, const String& AOID, bool ATest) override;
  void ClearLoadedBusinessObjects() override;

 private:
  TOwnedPtr<TNxBusinessObjectCache> fBusinessObjectCache;
};
