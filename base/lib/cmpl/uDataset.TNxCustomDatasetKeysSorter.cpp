/*
 * Sorts an object dataset by the business keys of its class, one field at a time. A field name is
 * first resolved to a key index through lists built once from the keys structure; the key is then
 * looked up in, or added to, the dataset's keys definition, and its place there becomes the
 * collection's order. GetCurrentSortCrate goes the other way, from the order back to a field name.
 */
#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/model/uBusinessKeys.h"
#include "nx/zud/text/iGenericsSpecializedCollectionsFactory.h"
#include "platform/runtime/IntfCast.h"

// ---------------------------------------------------------------------------
// TNxCustomDatasetKeysSorter

TIntfPtr<INxKeysStructure> TNxCustomDatasetKeysSorter::GetKeysStructure() {
  const TIntfPtr<INxObjectSpace> space = HostGiven(fDataSet->ObjectSpace());
  const TIntfPtr<INxBusinessObject> dummy = HostGiven(space->GetDummyObject(fDataSet->GetBusinessObjectCLSID()));
  const TIntfPtr<INxBusinessClassKeys> keys = IntfCast<INxBusinessClassKeys>(dummy);
  if (!keys) RaiseIntfCastError();
  return keys->GetKeysByNames(nullptr);
}

void TNxCustomDatasetKeysSorter::BuildKeyLists() {
  if (fKeyNames) return;
  auto names = CFxSpecializedCollectionsFactory<void>::NewIntegerStrings();
  auto expressions = CFxSpecializedCollectionsFactory<void>::NewIntegerStrings();
  const TIntfPtr<INxKeysStructure> keys = GetKeysStructure();
  for (Integer i = 0; keys && i < keys->GetCount(); ++i) {
    // Rejected keys leave gaps, so each entry carries its index in the full structure. If key 1 of
    // 0, 1, 2 is refused, the last key still carries 2.
    const PNxBusinessKeyDescRecord desc = keys->GetDesc(i);
    if (!desc || !AcceptKey(*desc)) continue;
    names->AddData(desc->Name(), i);
    expressions->AddData(desc->Expression(), i);
  }
  // Both lists are stored only when complete: if reading the keys raises, fKeyNames stays null and
  // the next call builds them anew.
  fKeyNames = names;
  fKeyExpressions = expressions;
}

TIntfPtr<INxIntegerStrings> TNxCustomDatasetKeysSorter::GetKeyNames() {
  BuildKeyLists();
  return fKeyNames;
}

TIntfPtr<INxIntegerStrings> TNxCustomDatasetKeysSorter::GetKeyExpressions() {
  BuildKeyLists();
  return fKeyExpressions;
}

String TNxCustomDatasetKeysSorter::MapFieldName(const String& AFieldName) {
  TStrings* list = GetFieldList();
  if (!list) return String();
  for (Integer i = 0; i < list->Count(); ++i)
    if (list->Names(i) == AFieldName) return list->ValueFromIndex(i);
  return String();
}

// Tries the exact expression first, then the key name, then the name mapped by the field list, and
// last the looser legacy comparison. Returns the index in the keys structure, or -1.
Integer TNxCustomDatasetKeysSorter::KeyIndexOfField(const String& AFieldName) {
  const auto names = GetKeyNames();
  const auto expressions = GetKeyExpressions();
  Integer position = expressions->IndexOf(AFieldName);
  if (position < 0) position = names->IndexOf(AFieldName);
  if (position < 0) {
    const String mapped = MapFieldName(AFieldName);
    if (!mapped.empty()) position = names->IndexOf(mapped);
  }
  if (position < 0)
    for (Integer i = 0; i < names->GetCount(); ++i)
      if (CNRLSorterLegacy::CompareField(AFieldName, names->GetString(i))) {
        position = i;
        break;
      }
  // The position may come from either list; that works because both are filled in step.
  return position < 0 ? -1 : expressions->GetDataValue(position);
}

String TNxCustomDatasetKeysSorter::KeyNameOfIndex(Integer AIndex) {
  const auto names = GetKeyNames();
  for (Integer i = 0; i < names->GetCount(); ++i)
    if (names->GetDataValue(i) == AIndex) return names->GetString(i);
  return String();
}

String TNxCustomDatasetKeysSorter::GetKeyNameOfField(const String& AFieldName) {
  const Integer index = KeyIndexOfField(AFieldName);
  if (index < 0) return String();
  const PNxBusinessKeyDescRecord desc = GetKeysStructure()->GetDesc(index);
  return desc ? desc->Name() : String();
}

void TNxCustomDatasetKeysSorter::AfterOrderChanged() {
  // A closed or unsorted dataset has no rows to bring into line, but the event below is fired all
  // the same.
  if (fDataSet->Active() && fDataSet->Collection()->GetSorted()) {
    fDataSet->Resync(0);
    fDataSet->UpdateCursorPos();
  }
  if (fDataSet->OnChangeOrder) fDataSet->OnChangeOrder(fDataSet);
}

// Returns false if the field has no key or the key cannot be added; more than one field raises.
// Sorting is switched off first, so order and direction are set before it is switched on again.
bool TNxCustomDatasetKeysSorter::DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  if (ADataCrate->GetCount() > 1) throw ENRLDataSetSorterException(NxDataSetConsts::SSortSeveralFields);
  const TIntfPtr<INRLFldSortProps> item = ADataCrate->GetItems(0);
  const Integer key = KeyIndexOfField(item->GetName());
  if (key == -1) return false;
  const TIntfPtr<INxCustomDataCollection> collection = fDataSet->Collection();
  collection->SetSorted(false);
  const String keyName = KeyNameOfIndex(key);
  const TIntfPtr<INxKeysDefinition> definition = fDataSet->KeysDefinition();
  Integer position = definition ? definition->GetKeyDescriptions()->IndexOfName(keyName) : -1;
  const bool descending = item->GetSortingType() == dssDescending;
  if (position < 0 && !TryAddKey(keyName, descending, position)) return false;
  // TryAddKey may itself have switched sorting on; the order must then already be the one wanted.
  if (collection->GetSorted()) {
    if (collection->GetOrder() != position + 1) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
    return true;
  }
  // Orders count from 1, positions from 0: the first key, position 0, is order 1.
  collection->SetOrder(position + 1);
  collection->SetDescendingOrder(descending);
  fDataSet->SetKeyTitle(item->GetTitle());
  collection->SetSorted(true);
  AfterOrderChanged();
  return true;
}

// Stricter than DoSortData: the key must already be in the definition, as nothing is added here.
bool TNxCustomDatasetKeysSorter::DoCanSortField(const String& AFieldName) {
  const Integer key = KeyIndexOfField(AFieldName);
  if (key == -1) return false;
  const TIntfPtr<INxKeysDefinition> definition = fDataSet->KeysDefinition();
  return definition && definition->GetKeyDescriptions()->IndexOfName(KeyNameOfIndex(key)) >= 0;
}

TIntfPtr<INRLFieldsSortCrate> TNxCustomDatasetKeysSorter::GetCurrentSortCrate() {
  TIntfPtr<INRLFieldsSortCrate> crate(new TNRLFieldsSortCrate());
  const TIntfPtr<INxCustomDataCollection> collection = fDataSet->Collection();
  const Integer order = collection->GetOrder();
  const TIntfPtr<INxKeysDefinition> definition = collection->GetKeysDefinition();
  // Unsorted data or an order outside the definition, such as 3 with 2 keys, gives an empty crate.
  if (!collection->GetSorted() || order < 1 || !definition || order > definition->GetKeyDescriptions()->Count())
    return crate;
  String name = definition->GetKeyDescriptions()->GetItem(order - 1).Name();
  // Reverses MapFieldName: the first entry whose value is the key name supplies the field name,
  // and without one the key name stays.
  if (TStrings* list = GetFieldList())
    for (Integer i = 0; i < list->Count(); ++i)
      if (SameText(list->ValueFromIndex(i), name)) {
        name = list->Names(i);
        break;
      }
  crate->Add(name, collection->GetDescendingOrder() ? dssDescending : dssAscending, String());
  return crate;
}
