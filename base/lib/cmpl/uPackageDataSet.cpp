/*
 * Shows the entries of a moniker package as dataset rows and keeps both in step. Each row item
 * holds a package cookie, and the collection reaches the package through its data pointer.
 * AfterConstruction sets up the collection and the sorter, the package is set while the dataset is
 * closed, and opening hands the package's keys to the collection before any automatic filling.
 * When a sort needs a key the package lacks, the sorter adds it, rebuilds the indexes and switches
 * the order. The compact dataset brings its own package and sets its keys before that same
 * opening.
 */
#include "base/lib/cmpl/uPackageDataSet.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

namespace NxDataSetConsts {
const char16_t* const SPackageNotSet = u"Package doesn't set.";
const char16_t* const SPackageKeyMissing =
    u"Definícia kľúča %s nebola nájdená, kľúč nie je možné pridať do package datasetu.";
}  // namespace NxDataSetConsts

// ---------------------------------------------------------------------------
// TNxPackageDataCollection

void TNxPackageDataCollection::WaitWinStart(const String& AText) {
  if (TNxMonikerPackage* package = Package()) package->WaitWinStart(AText);
}

void TNxPackageDataCollection::WaitWinChangeText(const String& AText) {
  if (TNxMonikerPackage* package = Package()) package->WaitWinChangeText(AText);
}

void TNxPackageDataCollection::WaitWinStop() {
  if (TNxMonikerPackage* package = Package()) package->WaitWinStop();
}

// ---------------------------------------------------------------------------
// TNxPackageDataSet

TNxPackageDataSet::TNxPackageDataSet(TComponent* AOwner) : TNxCustomObjectDataSet(AOwner) {}

void TNxPackageDataSet::AfterConstruction() {
  TNxCustomObjectDataSet::AfterConstruction();
  // CreateCollection is virtual, so a descendant may supply another collection. One of a foreign
  // class is refused here, since later methods use fCollection without a check.
  fCollection = dynamic_cast<TNxPackageDataCollection*>(Collection().get());
  if (!fCollection) throw EInvalidCast(u"Invalid class typecast");
  // Made here and not in the constructor, where a virtual call would miss the CreateSorter of a
  // descendant.
  fSorter = CreateSorter();
}

TNxPackageDataSet::~TNxPackageDataSet() {
  // Filters that cannot be disposed are only let go.
  if (fRollFilters && Supports<INxDisposable>(fRollFilters))
    Dispose<INxRollFilters>::Now(fRollFilters);
  fRollFilters = nullptr;
}

HRESULT TNxPackageDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INRLDataSetSort::IID || AIID == INRLSort::IID) {
    *AObj = static_cast<INRLDataSetSort*>(this);
    return S_OK;
  }
  if (AIID == INxPackageDatasetInternals::IID) {
    *AObj = static_cast<INxPackageDatasetInternals*>(this);
    return S_OK;
  }
  return TNxCustomObjectDataSet::QueryInterface(AIID, AObj);
}

TIntfPtr<INxCustomDataCollection> TNxPackageDataSet::CreateCollection() {
  return TIntfPtr<INxCustomDataCollection>(
      static_cast<INxCustomDataCollection*>(NxCreate<TNxPackageDataCollection>(this)));
}

TIntfPtr<INRLSorter> TNxPackageDataSet::CreateSorter() {
  return TIntfPtr<INRLSorter>(static_cast<INRLSorter*>(new TNxSorter(this)));
}

TNxMonikerPackage* TNxPackageDataSet::Package() {
  TNxMonikerPackage* package = fCollection ? fCollection->Package() : nullptr;
  if (!package) RaiseDatabaseError(NxDataSetConsts::SPackageNotSet);
  return package;
}

void TNxPackageDataSet::SetPackage(TNxMonikerPackage* AValue) {
  CheckInactive();
  fCollection->SetDataPointer(AValue);
}

void TNxPackageDataSet::SetRollFilters(const TIntfPtr<INxRollFilters>& AValue) {
  if (fRollFilters) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  fRollFilters = AValue;
  if (fRollFilters) fRollFilters->SetOnGetObjectSpace(OnGetObjectSpace());
}

void TNxPackageDataSet::DeleteCookie(Integer ACookie) {
  if (TNxDataItem* item = fCollection->FindDataItem(ACookie)) fCollection->Remove(item);
}

void TNxPackageDataSet::UpdateKeysDefinitions() { fCollection->SetKeysDefinition(Package()->KeysDefinition()); }

void TNxPackageDataSet::SetBusinessObjectCLSID(const String& AValue) {
  CheckInactive();
  Package()->SetBusinessObjectCLSID(ZUDGuid::Unpack(AValue));
  ForgetPackedBusinessObjectCLSID();
}

void TNxPackageDataSet::SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) {
  CheckInactive();
  // Changes the definition inside the package; the collection takes it over at the next open,
  // through UpdateKeysDefinitions.
  Package()->KeysDefinition()->Assign(AValue);
}

void TNxPackageDataSet::SetOnGetObjectSpace(const TNxOnGetObjectSpaceEvent& AValue) {
  TNxCustomObjectDataSet::SetOnGetObjectSpace(AValue);
  // The event is called at once with this dataset as sender. An empty event leaves the package's
  // present object space in place.
  if (HasPackage() && AValue) Package()->SetObjectSpace(AValue(this));
}

TIntfPtr<INxObjectSpace> TNxPackageDataSet::GetObjectSpaceFromOwner() {
  if (HasPackage())
    if (const TIntfPtr<INxObjectSpace>& space = Package()->ObjectSpace()) return space;
  return TNxCustomObjectDataSet::GetObjectSpaceFromOwner();
}

bool TNxPackageDataSet::AssignEventProperty(const String& AName, TNxCustomObjectDataSet* ASource) {
  auto* source = dynamic_cast<TNxPackageDataSet*>(ASource);
  if (AName == u"OnCanAddIndex") {
    // A name known here counts as handled even when the source is of another class; the handler is
    // then left as it was.
    if (source) OnCanAddIndex = source->OnCanAddIndex;
    return true;
  }
  if (AName == u"OnAddIndex") {
    if (source) OnAddIndex = source->OnAddIndex;
    return true;
  }
  if (AName == u"OnAfterSort") {
    if (auto* sort = dynamic_cast<INRLDataSetSort*>(ASource)) fOnAfterSort = sort->GetOnAfterSort();
    return true;
  }
  return TNxCustomObjectDataSet::AssignEventProperty(AName, ASource);
}

TNxDataItem* TNxPackageDataSet::NewItem() {
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  if (!object) RaiseDatabaseError(NxDataSetConsts::SInsertNotSupported);
  const Integer cookie = Package()->Add(HostGiven(object->CreateMoniker()));
  return NxCreate<TNxMonikerPackageData>(cookie);
}

void TNxPackageDataSet::DiscardItem(TNxDataItem* AItem) {
  auto* item = dynamic_cast<TNxMonikerPackageData*>(AItem);
  if (item && HasPackage() && Package()->IsValidCookie(item->Cookie())) Package()->Delete(item->Cookie());
}

void TNxPackageDataSet::DeleteItem(TNxDataItem* AItem) {
  auto* item = dynamic_cast<TNxMonikerPackageData*>(AItem);
  // The cookie is read before the inherited delete, because the item may be gone afterwards. An
  // item of another class gives -1, and the package is then left alone.
  const Integer cookie = item ? item->Cookie() : -1;
  TNxCustomObjectDataSet::DeleteItem(AItem);
  if (cookie >= 0 && HasPackage() && Package()->IsValidCookie(cookie)) Package()->Delete(cookie);
}

bool TNxPackageDataSet::SeekID(const String& AId) {
  // Order 0 stands apart from the keys, as TryAddKey gives the key at position k the order k + 1.
  // Sorted by it, the list itself is searched for the id.
  if (fCollection->GetSorted() && fCollection->GetOrder() == 0) return Seek(AId, TNxSeekFlags());
  TNxMonikerPackage* package = Package();
  if (!package->Indexed()) return TNxCustomObjectDataSet::SeekID(AId);
  NativeInt data = -1;
  // The index answers with a cookie. With rows added cookie by cookie the package can hold an id
  // that has no row, so a hit here may still end as not found.
  if (!package->GetIndex(0)->SeekKey(AId, data)) return false;
  TNxDataItem* found = fCollection->FindDataItem(Integer(data));
  if (!found) return false;
  SetDataBookmark(found);
  return true;
}

bool TNxPackageDataSet::CanSortField(const String& AFieldName) {
  if (GetBusinessObjectCLSID() == TGUID()) return false;
  return Sorter()->CanSortField(AFieldName);
}

void TNxPackageDataSet::OpenData() {
  const bool sorted = fCollection->GetSorted();
  // Sorting is off while the list gets its keys, and both ways out put the former setting back, so
  // a failed open does not change it.
  fCollection->SetSorted(false);
  try {
    UpdateKeysDefinitions();
  } catch (...) {
    fCollection->SetSorted(sorted);
    throw;
  }
  fCollection->SetSorted(sorted);
  TNxCustomObjectDataSet::OpenData();
  // Comes after the keys are in place and the sorting is restored, so the items enter a list that
  // already has its definition.
  if (AutoFill) Package()->FillCollection(fCollection);
}

void TNxPackageDataSet::DoAfterOpen() {
  TNxCustomObjectDataSet::DoAfterOpen();
  fSorter->ActualizeSortingInfo();
}

// ---------------------------------------------------------------------------
// TNxPackageDataSet::TNxSorter

void TNxPackageDataSet::TNxSorter::AfterSortData() {
  auto* dataSet = static_cast<TNxPackageDataSet*>(fDataSet);
  if (const TNotifyEvent event = dataSet->GetOnAfterSort()) event(dataSet);
}

bool TNxPackageDataSet::TNxSorter::TryAddKey(const String& AKeyName, bool ADescending, Integer& AIndex) {
  auto* dataSet = static_cast<TNxPackageDataSet*>(fDataSet);
  if (dataSet->OnCanAddIndex && !dataSet->OnCanAddIndex()) return false;
  const TIntfPtr<INxKeysStructure> structure = GetKeysStructure();
  Integer position = -1;
  if (!structure || !structure->IndexOfName(AKeyName, position) || !structure->GetDesc(position))
    throw ENRLDataSetSorterException(Format(NxDataSetConsts::SPackageKeyMissing, {AKeyName}));
  TNxMonikerPackage* package = dataSet->Package();
  TNxKeyDescriptions* keys = package->KeysDefinition()->GetKeyDescriptions();
  // The order of steps matters from here on: the items get their values of the new key, the
  // indexes are rebuilt over them, and then the collection is switched to the key.
  AIndex = keys->Add(*structure->GetDesc(position));
  // The items get their value of the new key; without it they could not be ordered by
  // it (an item that holds fewer keys than the definition answers no value for them).
  for (Integer cookie = package->GetFirstCookie(); cookie >= 0; cookie = package->GetNextCookie(cookie))
    if (package->GetItem(cookie)->KeyCount() < keys->GetCount()) package->PopulateKeys(cookie, false);
  package->RebuildIndexes();
  const TIntfPtr<INxCustomDataCollection> collection = dataSet->Collection();
  // If Add answers position 2, the order is 3.
  collection->SetOrder(AIndex + 1);
  collection->SetDescendingOrder(ADescending);
  AfterOrderChanged();
  if (dataSet->OnAddIndex) dataSet->OnAddIndex(this);
  return true;
}

// ---------------------------------------------------------------------------
// TNxCompactDataSet

TNxCompactDataSet::TNxCompactDataSet(TComponent* AOwner)
    : TNxPackageDataSet(AOwner), fKeyNames(std::make_unique<TStringList>()),
      fOwnPackage(NxCreateOwned<TNxMonikerPackage>()) {}

void TNxCompactDataSet::AfterConstruction() {
  TNxPackageDataSet::AfterConstruction();
  // The inherited step has to come first, because SetPackage writes through fCollection, which is
  // filled there.
  SetPackage(fOwnPackage.get());
}

TNxCompactDataSet::~TNxCompactDataSet() {
  // The items (none after closing) must not reach a freed package.
  if (PackageCollection()) PackageCollection()->SetDataPointer(nullptr);
  fOwnPackage.reset();
  fKeyNames.reset();
}

void TNxCompactDataSet::SetKeyNames(TStrings* AValue) {
  CheckInactive();
  if (AValue)
    fKeyNames->Assign(*AValue);
  else
    fKeyNames->Clear();
}

TIntfPtr<INxObjectSpace> TNxCompactDataSet::GetObjectSpaceFromOwner() {
  TIntfPtr<INxObjectSpace> space = TNxPackageDataSet::GetObjectSpaceFromOwner();
  // From then on the inherited method finds the space in the package and no longer asks the event
  // or the owner.
  if (space && !fOwnPackage->ObjectSpace()) fOwnPackage->SetObjectSpace(space);
  return space;
}

void TNxCompactDataSet::OpenData() {
  const TIntfPtr<INxObjectSpace> space = CheckObjectSpace();
  // Has to precede the inherited opening, which hands the package's definition to the collection.
  CfxKeysDefinitionFunc::SetKeys(fOwnPackage->KeysDefinition(), fOwnPackage->BusinessObjectCLSID(), fKeyNames.get(),
                                 space);
  TNxPackageDataSet::OpenData();
}
