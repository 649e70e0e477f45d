/*
 * Presents a collection of business object monikers as a dataset and sorts it through a separate
 * sorter object. Monikers come in one at a time through AddMoniker or all together through
 * FillFromCollectionMoniker, and both give them the keys definition that the collection uses. The
 * sorting methods pass their calls to the sorter, which is made on first use and then kept.
 */
#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/Scope.h"

// ---------------------------------------------------------------------------
// TNxObjectDataSet

TNxObjectDataSet::TNxObjectDataSet(TComponent* AOwner)
    : TNxCustomObjectDataSet(AOwner), fIOC(NewSimpleIOC()) {
  // The sorter comes from the dataset's own container, made for this dataset.
  fIOC->RegisterType(cSorterKey, TIOCFunc([this]() -> TIntfPtr<IInterface> {
                       return TIntfPtr<IInterface>(static_cast<INRLSorter*>(new TNxSorter(this)));
                     }));
}

HRESULT TNxObjectDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INRLDataSetSort::IID || AIID == INRLSort::IID) {
    *AObj = static_cast<INRLDataSetSort*>(this);
    return S_OK;
  }
  return TNxCustomObjectDataSet::QueryInterface(AIID, AObj);
}

// CheckInactive comes first because the class may not change under an open dataset. The packed
// form and the keys definition belong to the old class, so both are dropped; GetKeysDefinition
// makes a new definition when next asked.
void TNxObjectDataSet::SetBusinessObjectCLSID(const String& AValue) {
  CheckInactive();
  fBusinessObjectCLSID = ZUDGuid::Unpack(AValue);
  ForgetPackedBusinessObjectCLSID();
  SetKeysDefinition(nullptr);
}

TIntfPtr<INxKeysDefinition> TNxObjectDataSet::GetKeysDefinition() {
  TIntfPtr<INxKeysDefinition> keys = Collection()->GetKeysDefinition();
  if (!keys) {
    keys = CreateKeysDefinition();
    SetKeysDefinition(keys);
  }
  return keys;
}

// A new definition is handed to the monikers already in the collection before the base class
// stores it, so old and new items share one. Null is not handed on: the monikers then keep the
// definition they have.
void TNxObjectDataSet::SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) {
  if (AValue)
    for (Integer i = 0; i < Collection()->GetCount(); ++i)
      if (auto* item = dynamic_cast<TNxMonikerData*>(Collection()->GetItem(i)))
        if (const TIntfPtr<INxBusinessMoniker> moniker = item->Moniker())
          if (const auto facet = Supports<INxMonikerKeysFacet>(moniker)) facet->SetKeysDefinition(AValue);
  TNxCustomObjectDataSet::SetKeysDefinition(AValue);
}

TIntfPtr<INxCustomDataCollection> TNxObjectDataSet::CreateCollection() {
  return TIntfPtr<INxCustomDataCollection>(static_cast<INxMonikerDataCollection*>(NxCreate<TNxMonikerDataCollection>(this)));
}

// The item is built around a new moniker of the current object, so without a current object an
// insert is refused with an error. The keys are read straight from the collection, which means
// that a missing definition is not created here.
TNxDataItem* TNxObjectDataSet::NewItem() {
  const TIntfPtr<INxBusinessObject> object = CurrentObject();
  if (!object) RaiseDatabaseError(NxDataSetConsts::SInsertNotSupported);
  const TIntfPtr<INxBusinessMoniker> moniker = HostGiven(object->CreateMoniker());
  if (const TIntfPtr<INxKeysDefinition> keys = Collection()->GetKeysDefinition())
    if (const auto facet = Supports<INxMonikerKeysFacet>(moniker)) facet->SetKeysDefinition(keys);
  return NxCreate<TNxMonikerStandaloneData>(moniker);
}

Integer TNxObjectDataSet::AddMoniker(const TIntfPtr<INxBusinessMoniker>& AMoniker) {
  if (!AMoniker) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  if (const auto facet = Supports<INxMonikerKeysFacet>(AMoniker)) facet->SetKeysDefinition(GetKeysDefinition());
  return MonikerCollection()->AddMoniker(AMoniker);
}

// Replaces the whole content. Each accepted row gets a new moniker made from its business object,
// so the source collection's own monikers are not stored, although the filter handler sees the
// source row. Sorting is off during the fill, and TFinally restores it even if a handler throws.
void TNxObjectDataSet::FillFromCollectionMoniker(const TIntfPtr<INxBusinessMonikerCollection>& ACollMoniker) {
  if (!ACollMoniker) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  const TIntfPtr<INxCustomDataCollection> collection = Collection();
  const bool sorted = collection->GetSorted();
  collection->SetSorted(false);
  TFinally atEnd([&] { collection->SetSorted(sorted); });
  collection->Clear();
  const TIntfPtr<INxKeysDefinition> keys = CfxKeysDefinitionFactory::New(
      ACollMoniker->GetCLSID(), static_cast<TStrings*>(nullptr), ACollMoniker->GetObjectSpace());
  SetKeysDefinition(keys);
  for (Integer i = 0; i < ACollMoniker->GetCount(); ++i) {
    const TIntfPtr<INxBusinessMoniker> row = ACollMoniker->GetMoniker(i);
    const TNxObjectState state = row->GetState();
    if (state.Contains(osDeleted) || state.Contains(osMarkForDelete)) continue;
    bool accept = true;
    if (OnFilterRowEvent) OnFilterRowEvent(row, accept);
    if (!accept) continue;
    const TIntfPtr<INxBusinessMoniker> moniker = HostGiven(row->GetBusinessObject())->CreateMoniker();
    if (const auto facet = Supports<INxMonikerKeysFacet>(moniker)) facet->SetKeysDefinition(keys);
    MonikerCollection()->AddMoniker(moniker);
  }
}

TIntfPtr<INRLSorter> TNxObjectDataSet::CreateSorter() { return IntfCast<INRLSorter>(fIOC->New(cSorterKey)); }

// The returned pointer is not owned by the caller: fSorter keeps the object alive. CreateSorter
// runs only while fSorter is empty.
INRLSorter* TNxObjectDataSet::Sorter() {
  if (!fSorter) fSorter = CreateSorter();
  return fSorter.get();
}

bool TNxObjectDataSet::SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  TProfilerScope profile(*this, u"SortData");
  bool result;
  result = Sorter()->SortData(ADataCrate);
  return result;
}

bool TNxObjectDataSet::SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) {
  return Sorter()->SortByField(AFieldName, ASortingType);
}
bool TNxObjectDataSet::CanSortField(const String& AFieldName) { return Sorter()->CanSortField(AFieldName); }
Integer TNxObjectDataSet::GetSortingItemsCount() { return Sorter()->GetSortingItemsCount(); }
TIntfPtr<INRLFldSortProps> TNxObjectDataSet::GetSortingItems(Integer AIndex) { return Sorter()->GetSortingItems(AIndex); }

bool TNxObjectDataSet::AssignEventProperty(const String& AName, TNxCustomObjectDataSet* ASource) {
  if (AName == u"OnAfterSort") {
    auto* source = dynamic_cast<TNxObjectDataSet*>(ASource);
    if (source) fOnAfterSort = source->fOnAfterSort;
    // The name counts as handled even when the source is of another class; the dataset then keeps
    // the handler it has.
    return true;
  }
  return TNxCustomObjectDataSet::AssignEventProperty(AName, ASource);
}
