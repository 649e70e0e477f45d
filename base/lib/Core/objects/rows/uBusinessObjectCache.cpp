/*
 * Keeps loaded business objects in memory under a key made of class id and object id, and goes to
 * the object space only when a lookup misses. The load cache owns one such cache and forwards its
 * calls to it, so the holders of one load cache share both the objects and the object space. An
 * object space has to be connected before the first miss; hits and clearing work without one.
 */
#include "base/lib/Core/objects/rows/uBusinessObjectCache.h"

#include "nx/zud/streams/iZUDGuid.h"

namespace {
// A least-recently-used cache of at most this many objects.
constexpr Integer cBusinessObjectCacheMaxItems = 10000;
}  // namespace

// ---------------------------------------------------------------------------
// TNxBusinessObjectCache

TNxBusinessObjectCache::TNxBusinessObjectCache()
    : fCache(NxCreate<TNxManagedCache<String, TIntfPtr<INxBusinessObject>>>(0, cBusinessObjectCacheMaxItems)) {}

TNxBusinessObjectCache::~TNxBusinessObjectCache() {
  fCache = nullptr;
  fObjectSpace = nullptr;
}

String TNxBusinessObjectCache::BusinessObjectKey(const TGUID& ACLSID, const String& AOID) {
  // The class id in front keeps equal object ids of different classes apart.
  return ZUDGuid::Pack(ACLSID) + AOID;
}

void TNxBusinessObjectCache::ConnectToObjectSpace(const TIntfPtr<INxObjectSpace>& AObjectSpace) {
  fObjectSpace = AObjectSpace;
}

TIntfPtr<INxBusinessObject> TNxBusinessObjectCache::LoadBusinessObject(const TGUID& ACLSID, const String& AOID,
                                                                       bool ATest) {
  const String key = BusinessObjectKey(ACLSID, AOID);
  TIntfPtr<INxBusinessObject> result;
  // An object whose id changed since it was cached is not the one asked for.
  if (fCache->Find(key, result) && result && result->GetOID() != AOID) fCache->Remove(key);
  // The first Find may have left the stale object in result. It is dropped here, and the second
  // Find misses when the entry was removed above, so the object is loaded afresh.
  result = nullptr;
  if (fCache->Find(key, result) && result) return result;
  NX_ASSERT(fObjectSpace, u"TNxBusinessObjectCache: no object space is connected.");
  result = fObjectSpace->Load(ACLSID, AOID, ATest, sbocEnable);
  // A nil answer is not remembered, so the next call for that id asks the object space again.
  if (result) fCache->Add(key, result);
  return result;
}

void TNxBusinessObjectCache::ClearLoadedBusinessObjects() { fCache->Clear(); }

void TNxBusinessObjectCache::Assign(TNxBusinessObjectCache* ASource) {
  if (ASource == this) return;  // emptying first would lose every object
  ClearLoadedBusinessObjects();
  fCache->Assign(ASource->fCache);
}

// ---------------------------------------------------------------------------
// TNxBusinessObjectLoadCache

TNxBusinessObjectLoadCache::TNxBusinessObjectLoadCache() : fBusinessObjectCache(NxCreate<TNxBusinessObjectCache>()) {}

TNxBusinessObjectLoadCache::~TNxBusinessObjectLoadCache() = default;

TIntfPtr<INxObjectSpace> TNxBusinessObjectLoadCache::GetObjectSpace() { return fBusinessObjectCache->ObjectSpace(); }

void TNxBusinessObjectLoadCache::SetObjectSpace(const TIntfPtr<INxObjectSpace>& AValue) {
  fBusinessObjectCache->ConnectToObjectSpace(AValue);
}

void TNxBusinessObjectLoadCache::AssignBusinessObjectLoadCache(TNxBusinessObjectCache* ASource) {
  if (ASource) fBusinessObjectCache->Assign(ASource);
}

TIntfPtr<INxBusinessObject> TNxBusinessObjectLoadCache::LoadBusinessObject(const TGUID& ACLSID, const String& AOID,
                                                                           bool ATest) {
  return fBusinessObjectCache->LoadBusinessObject(ACLSID, AOID, ATest);
}

void TNxBusinessObjectLoadCache::ClearLoadedBusinessObjects() { fBusinessObjectCache->ClearLoadedBusinessObjects(); }
