/*
 * Presents the entries of a moniker package as data items, each of which stores a cookie and asks
 * the package for its OID, keys and moniker. The package is reached through the collection's data
 * pointer, so an item outside a collection has none; some calls then answer empty, others raise a
 * fatal error through CheckedPackage. The collection also loads entity values ahead of need:
 * NeedPrefetch tells whether an item still lacks them, and PrefetchItems loads a batch in one run.
 */
#include "base/lib/Core/objects/rows/uPackageDataCollection.h"

#include "base/lib/Core/backend/commands/Backend.Entity.h"
#include "base/lib/Core/backend/commands/Backend.Svc.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/containers/uGenericsDictionary.h"
#include "platform/data/DB.h"
#include "platform/runtime/IntfCast.h"

// ---------------------------------------------------------------------------
// TNxCustPackageDataCollection

TNxDataItem* TNxCustPackageDataCollection::CreateDataItem() { return NxCreate<TNxMonikerPackageData>(); }

Integer TNxCustPackageDataCollection::AddCookie(Integer ACookie) {
  // The cast is unchecked, so an override of CreateDataItem must still return a
  // TNxMonikerPackageData. The cookie is set before the item joins the collection.
  auto* item = static_cast<TNxMonikerPackageData*>(CreateDataItem());
  item->SetCookie(ACookie);
  return AddItem(item);
}

TNxDataItem* TNxCustPackageDataCollection::FindDataItem(Integer ACookie) {
  // A linear scan that skips items of other classes and returns the first one with the cookie;
  // GetPackageItem raises for such items instead.
  for (Integer i = 0; i < GetCount(); ++i)
    if (auto* item = dynamic_cast<TNxMonikerPackageData*>(GetItem(i)); item && item->Cookie() == ACookie) return item;
  return nullptr;
}

TNxMonikerPackageData* TNxCustPackageDataCollection::GetPackageItem(Integer AIndex) {
  auto* item = dynamic_cast<TNxMonikerPackageData*>(GetItem(AIndex));
  if (!item) throw EInvalidCast(u"Invalid class typecast");
  return item;
}

bool TNxCustPackageDataCollection::NeedPrefetch(Integer AItem, TNxPrefetchDirection) {
  if (fDataset && fDataset->Destroying()) return false;
  const TIntfPtr<INxBusinessMoniker> moniker = HostGiven(GetPackageItem(AItem)->GetMoniker());
  // Values are wanted only for a moniker that is not bound and has no entity values yet.
  return !moniker->GetBinded() && !moniker->GetEntityValues();
}

void TNxCustPackageDataCollection::PrefetchItems(const std::vector<TNxDataItem*>& AItems) {
  NX_ASSERT(!AItems.empty(), u"A prefetch needs at least one item");
  NX_ASSERT(fDataset, u"The collection has no dataset");
  // The monikers are held for the whole run, so none of them is trimmed before it gets
  // its values.
  std::vector<TIntfPtr<INxBusinessMoniker>> monikers;
  for (TNxDataItem* item : AItems) {
    auto* data = dynamic_cast<TNxMonikerData*>(item);
    NX_ASSERT(data, u"A prefetched item must be bound to a moniker");
    monikers.push_back(HostGiven(data->GetMoniker()));
  }
  // One query serves the whole batch and takes its class from the first moniker, so the items are
  // expected to share that class.
  const TGUID classId = monikers.front()->GetCLSID();
  TArray<String> fieldNames;
  for (Integer i = 0; i < fDataset->Fields().Count(); ++i) fieldNames.push_back(fDataset->Fields()[i]->FieldName());
  const TIntfPtr<INxObjectSpace> space =
      HostGiven(IntfCast<INxObjectSpaceKeeper>(dynamic_cast<IInterface*>(fDataset))->GetObjectSpace());

  const Op::TEntityCache cache = CFxDictionaryFactory<String, TIntfPtr<IEntityValues>>::New();
  const TIntfPtr<IEntityQuery> query = EntityQuery::Prepare(space, classId, fieldNames);
  TArray<TOp<TIntfPtr<IEntityValues>>> ops;
  // One operation per moniker, in the same order, which lets the last loop pair value k with
  // moniker k.
  for (const TIntfPtr<INxBusinessMoniker>& moniker : monikers)
    ops.push_back(Op::LoadEntity(space, query, moniker->GetOID(), cache));
  const TVec<TIntfPtr<IEntityValues>> values = Run::Ops<TIntfPtr<IEntityValues>>(space, ops);
  for (size_t k = 0; k < monikers.size(); ++k) monikers[k]->SetEntityValues(values.GetItem(Integer(k)));
}

// ---------------------------------------------------------------------------
// TNxMonikerPackageData

void TNxMonikerPackageData::SetCookie(Integer AValue) {
  if (AValue == fCookie) return;
  fCookie = AValue;
  NotifyCollection(deChangeKey);
}

TNxMonikerPackage* TNxMonikerPackageData::Package() {
  return Collection() ? dynamic_cast<TNxMonikerPackage*>(Collection()->GetDataPointer()) : nullptr;
}

TNxMonikerPackage* TNxMonikerPackageData::CheckedPackage() {
  TNxMonikerPackage* package = Package();
  if (!package) throw NxError::Create(cNxErrDataPackageInvalidCookie, SNxDataPackageInvalidCookie, esFatal);
  return package;
}

String TNxMonikerPackageData::GetKey() {
  if (!Collection()) return String();
  const Integer order = Collection()->GetOrder();
  // Order 0 or below gives the OID, order 3 gives package key 2; both need a package.
  return order <= 0 ? CheckedPackage()->GetOID(fCookie) : CheckedPackage()->GetKey(fCookie, order - 1);
}

String TNxMonikerPackageData::GetGroupKey() {
  if (!Collection() || !Collection()->GetGrouped()) return String();
  try {
    // A standard exception while reading the group key counts as having no group key, whereas
    // GetKey lets its errors through.
    return CheckedPackage()->GetKeyByName(GetGroupKeyName(), fCookie);
  } catch (const std::exception&) {
    return String();
  }
}

void TNxMonikerPackageData::Save() {
  TNxMonikerData::Save();
  // The OID is read after the base Save, so the package records the one the moniker has by then.
  CheckedPackage()->SetOID(fCookie, HostGiven(GetMoniker())->GetOID());
}

String TNxMonikerPackageData::GetAdditionalKey(Integer AIndex) {
  TNxMonikerPackage* package = Package();
  return package ? package->GetKey(fCookie, AIndex) : String();
}

String TNxMonikerPackageData::GetAdditionalKeyByName(const String& AName) {
  TNxMonikerPackage* package = Package();
  return package ? package->GetKeyByName(AName, fCookie) : String();
}

String TNxMonikerPackageData::GetAdditionalKeyByExpression(const String& AExpression) {
  TNxMonikerPackage* package = Package();
  return package ? package->GetKeyByExpression(AExpression, fCookie) : String();
}

void TNxMonikerPackageData::DataChanged() {
  // Both keys must be read before PopulateKeys to have something to compare with afterwards. When
  // the main key differs, only that change is reported; the group key is compared just when the
  // main key stayed the same.
  const String key = GetKey(), groupKey = GetGroupKey();
  CheckedPackage()->PopulateKeys(fCookie, false);
  if (GetKey() != key)
    NotifyCollection(deChangeKey);
  else if (GetGroupKey() != groupKey)
    NotifyCollection(deChangeGroupKey);
}

TIntfPtr<INxBusinessMoniker> TNxMonikerPackageData::GetMoniker() {
  TIntfPtr<INxBusinessMoniker> moniker = CheckedPackage()->GetMoniker(fCookie);
  if (!fAlreadyCalledConnectToExternalLoadCache) {
    // Set before the attempt, so later calls skip the connection even if this one found no cache
    // to connect.
    fAlreadyCalledConnectToExternalLoadCache = true;
    ConnectToExternalLoadCache(moniker);
  }
  return moniker;
}

void TNxMonikerPackageData::ConnectToExternalLoadCache(const TIntfPtr<INxBusinessMoniker>& AMoniker) {
  const TIntfPtr<INxExternalLoadCache> target = Supports<INxExternalLoadCache>(AMoniker);
  // A cache the moniker already has is kept.
  if (!target || target->GetExternalLoadCache()) return;
  TDataSet* dataset = Collection() ? Collection()->GetDataset() : nullptr;
  const TIntfPtr<INxDataSetLoadCache> source = SupportsObject<INxDataSetLoadCache>(dataset);
  if (source && source->GetLoadCache()) target->SetExternalLoadCache(source->GetExternalLoadCache());
}

String TNxMonikerPackageData::GetMonikerOID() {
  return Collection() ? CheckedPackage()->GetOID(fCookie) : String();
}

bool TNxMonikerPackageData::HasMoniker() {
  // Looks at the package entry directly, so merely asking does not go through GetMoniker and its
  // cache connection.
  return Collection() ? static_cast<bool>(CheckedPackage()->GetItem(fCookie)->Moniker()) : false;
}
