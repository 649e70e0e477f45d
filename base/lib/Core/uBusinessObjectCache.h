// The business-object cache: loaded business objects by class id and object id, kept in
// a least-recently-used managed cache of at most 10000 objects, with the object space
// that loads the misses; and the load cache, the reference-counted face of one such
// cache that a dataset shares with the monikers of its rows.
#pragma once

#include "base/lib/Core/iBusinessObject.h"
#include "base/lib/Core/uManagedCache.h"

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
  TNxBusinessObjectCache* GetBusinessObjectCache() override { return fBusinessObjectCache; }
  TIntfPtr<INxBusinessObject> LoadBusinessObject(const TGUID& ACLSID, const String& AOID, bool ATest) override;
  void ClearLoadedBusinessObjects() override;

 private:
  TNxBusinessObjectCache* fBusinessObjectCache;
};
