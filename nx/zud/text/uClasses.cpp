/*
 * Builds the platform's lists and adds owning, keyed and callback-driven tools to them. The object
 * string list sends the release of attached objects through PutObject, so replacing, deleting and
 * clearing follow one path. The interface list keeps two stores: sorted keys in fValues, whose
 * data value is the slot of the interface in fObjects. Key indexes move as keys come and go, while
 * slots stay fixed until Clear. The sort and search functions see only positions and leave access
 * to the data to the callbacks.
 */
#include "nx/zud/text/uClasses.h"

std::unique_ptr<TNRLStringList> NewStringList() { return std::make_unique<TNRLStringList>(); }

std::unique_ptr<TList> NewList() { return std::make_unique<TList>(); }

std::unique_ptr<TObjectList> NewObjectList(bool AOwnsObjects) { return std::make_unique<TObjectList>(AOwnsObjects); }

// ---------------------------------------------------------------------------
// TNxObjectStringList

TNxObjectStringList::~TNxObjectStringList() {
  // The handlers go first so that Clear reports nothing from a list being destroyed. Clear has to
  // run here, while this class's PutObject is still in force; in the base destructor a virtual
  // call no longer reaches it.
  OnChange = nullptr;
  OnChanging = nullptr;
  Clear();
}

void TNxObjectStringList::PutObject(Integer Index, TObject* AObject) {
  TObject* old = GetObject(Index);
  // Going on would free the object and then store the dead pointer again.
  if (old == AObject) return;
  TObject::Free(old);
  TNRLStringList::PutObject(Index, AObject);
}

void TNxObjectStringList::Delete(Integer Index) {
  // The object goes while Index still names its item; after the deletion the next item has that
  // index.
  PutObject(Index, nullptr);
  TNRLStringList::Delete(Index);
}

void TNxObjectStringList::Clear() {
  for (Integer i = 0; i < GetCount(); ++i) PutObject(i, nullptr);
  TNRLStringList::Clear();
}

// ---------------------------------------------------------------------------
// TNxSortedInterfaceList

TNxSortedInterfaceList::TNxSortedInterfaceList() : TNxSortedInterfaceList(dupError) {}

TNxSortedInterfaceList::TNxSortedInterfaceList(TDuplicates ADuplicates)
    : fValues(CFxCollectionsFactory<Integer>::NewStrings()) {
  fValues->SetSorted(true);
  fValues->SetDuplicates(ADuplicates);
}

Integer TNxSortedInterfaceList::Add(const String& AValue, const TIntfPtr<IInterface>& AObject) {
  // The interface goes in first: a key the key list refuses or ignores leaves it there
  // without a key.
  Integer p = fObjects.Add(AObject);
  // The data value ties key to slot: after adding "b" and then "a", the keys a, b carry 1, 0, so
  // GetObject(0) reads slot 1.
  fValues->AddData(AValue, p);
  return p;
}

void TNxSortedInterfaceList::Delete(const String& AValue) {
  Integer i = IndexOf(AValue);
  if (i >= 0) Delete(i);
}

void TNxSortedInterfaceList::Delete(Integer AIndex) {
  // The slot is emptied, not removed, since removal would shift the slots stored with other keys.
  // Its number must be read before the key goes.
  fObjects.Put(fValues->GetDataValue(AIndex), nullptr);
  fValues->Delete(AIndex);
}

void TNxSortedInterfaceList::Clear() {
  fValues->Clear();
  fObjects.Clear();
}

Integer TNxSortedInterfaceList::IndexOf(const String& AValue) const { return fValues->IndexOf(AValue); }

bool TNxSortedInterfaceList::Find(const String& AValue, Integer& AIndex) const {
  AIndex = IndexOf(AValue);
  return AIndex >= 0;
}

TIntfPtr<IInterface> TNxSortedInterfaceList::FindObject(const String& AValue) const {
  Integer i = IndexOf(AValue);
  if (i < 0) return nullptr;
  return fObjects.Get(fValues->GetDataValue(i));
}

TIntfPtr<IInterface> TNxSortedInterfaceList::FindObjectByKey(Integer AnIndex) const {
  return FindObject(GetItem(AnIndex));
}

String TNxSortedInterfaceList::GetItem(Integer AIndex) const { return fValues->GetString(AIndex); }

TIntfPtr<IInterface> TNxSortedInterfaceList::GetObject(Integer AIndex) const {
  return fObjects.Get(fValues->GetDataValue(AIndex));
}

void TNxSortedInterfaceList::SetObject(Integer AIndex, const TIntfPtr<IInterface>& AValue) {
  fObjects.Put(fValues->GetDataValue(AIndex), AValue);
}

TIntfPtr<IInterface> TNxSortedInterfaceList::GetObjectByObjectIndex(Integer AIndex) const {
  return fObjects.Get(AIndex);
}

Integer TNxSortedInterfaceList::GetObjectIndexOf(const String& AValue) const {
  return fValues->GetDataValue(IndexOf(AValue));
}

// ---------------------------------------------------------------------------
// Sorting and searching through callbacks

void NxQuickSort(Integer L, Integer R, void* AData, TNxSortExchangeProc AExchange, TNxSortCompareProc ACompare) {
  NxQuickSortObj(L, R, AData, AExchange, TNxSortCompareObject(ACompare));
}

void NxQuickSortObj(Integer L, Integer R, void* AData, TNxSortExchangeProc AExchange,
                    const TNxSortCompareObject& ACompare) {
  QuickSortPositions(
      L, R, [&](Integer i, Integer j) { return ACompare(AData, i, j); },
      [&](Integer i, Integer j) { AExchange(AData, i, j); });
}

Integer NxBinarySearch(void* AData, const void* AValue, Integer ACount, const TNxGetItemObject& AGetItem,
                       const TNxCompareValuesProcObject& ACompare, bool& AFound) {
  Integer index;
  // The item is the first operand, so a negative answer from ACompare means that the item sorts
  // before AValue.
  AFound = BinarySearchPositions(
      ACount, [&](Integer i) { return ACompare(AGetItem(AData, i), AValue); }, true, index);
  return index;
}
