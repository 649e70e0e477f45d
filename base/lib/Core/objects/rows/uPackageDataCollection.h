// The package data collection and its data items: a moniker package (uMonikerPackage)
// under a dataset. The collection's data pointer is the package; each data item refers
// to its package item by cookie only and reads its key, group key, additional keys,
// moniker and object id from the package. A page of items is prefetched as one batch of
// entity loads sharing one cache.
#pragma once

#include "base/lib/Core/objects/rows/uBusinessObjectCache.h"
#include "base/lib/Core/objects/rows/uDataCollection.h"
#include "base/lib/Core/objects/rows/uMonikerPackage.h"

class TNxCustPackageDataCollection : public TNxDataCollection {
 public:
  using TNxDataCollection::TNxDataCollection;

  // A package data item without cookie.
  TNxDataItem* CreateDataItem() override;
  // A new data item for the cookie, appended; returns its index.
  Integer AddCookie(Integer ACookie);
  // The first item with that cookie; nil when none.
  TNxDataItem* FindDataItem(Integer ACookie);
  class TNxMonikerPackageData* GetPackageItem(Integer AIndex);

  // True when the item's moniker has neither an object nor entity values (false while
  // the dataset is being destroyed).
  bool NeedPrefetch(Integer AItem, TNxPrefetchDirection ADirection) override;
  // Loads the entity values of every item in one backend exchange and hands them to the
  // items' monikers; nothing is handed over when a load fails.
  void PrefetchItems(const std::vector<TNxDataItem*>& AItems) override;
};

class TNxMonikerPackageData : public TNxMonikerData {
 public:
  TNxMonikerPackageData() = default;
  explicit TNxMonikerPackageData(Integer ACookie) : fCookie(ACookie) {}

  Integer Cookie() const { return fCookie; }
  // A new cookie changes the item's key.
  void SetCookie(Integer AValue);
  // The collection's data pointer; nil without a collection.
  TNxMonikerPackage* Package();

  String GetKey() override;
  String GetGroupKey() override;
  // Saves, then takes over the object id a new object received.
  void Save() override;
  String GetAdditionalKey(Integer AIndex) override;
  String GetAdditionalKeyByName(const String& AName) override;
  String GetAdditionalKeyByExpression(const String& AExpression) override;
  // Reads the keys from the object again and tells the collection what changed.
  void DataChanged() override;
  // The package's moniker of the cookie. The first call also connects it to the
  // dataset's load cache (see ConnectToExternalLoadCache).
  TIntfPtr<INxBusinessMoniker> GetMoniker() override;
  String GetMonikerOID() override;
  bool HasMoniker() override;

 private:
  // The package; NxError 3301 when the item has none to name its cookie in.
  TNxMonikerPackage* CheckedPackage();
  // Hands the dataset's load cache to a moniker that takes one and has none yet, when
  // the collection's dataset keeps a load cache.
  void ConnectToExternalLoadCache(const TIntfPtr<INxBusinessMoniker>& AMoniker);

  Integer fCookie = -1;
  bool fAlreadyCalledConnectToExternalLoadCache = false;
};
