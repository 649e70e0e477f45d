/*
 * Holds data items in a list, owns those whose collection field points back to it, and keeps them
 * in key order while fSorted is set. Adding and deleting end in DataChanged, which renumbers the
 * groups, fires fOnDataChange and then calls the registered links unless they are held back. An
 * item leaves its old collection through a deRemove notification before it is placed here. Key
 * type and direction choose the comparer for a sort; sorted inserts and key searches then share
 * one binary search, which relies on the list really standing in that order.
 */
#include "base/lib/Core/objects/rows/uDataCollection.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/text/iGenericsSpecializedCollectionsFactory.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/Format.h"

const char16_t* const SNxSortingCollection = u"Radenie kolekcie...";
const char16_t* const SNxSortingCollectionByKey = u"podľa kľúča: %s";

namespace {

[[noreturn]] void RaiseCollectionError(Integer ACode, const String& AText) {
  throw NxError::Create(ACode, AText, esFatal);
}

// The keys of numeric types are compared whole, never by prefix.
bool IsNumericKeyType(TNxKeyDataType AType) {
  return AType == ktInteger || AType == ktFloat || AType == ktCurrency || AType == ktDateTime;
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxDataItemCollection

TNxDataItemCollection::TNxDataItemCollection(TDataSet* ADataset)
    : fLinks(CFxSpecializedCollectionsFactory<>::NewNotifyEventList()), fDataset(ADataset) {}

// ---------------------------------------------------------------------------
// Comparers

Integer TNxDataCollection::TNxDataItemCustomComparer::Compare(TNxDataItem* const& Left, TNxDataItem* const& Right) {
  String key1, key2;
  bool failed1 = false, failed2 = false;
  try {
    key1 = Left->GetKey();
  } catch (...) {
    failed1 = true;  // an item without a key sorts after the others
  }
  try {
    key2 = Right->GetKey();
  } catch (...) {
    failed2 = true;
  }
  Integer result;
  if (failed1 || failed2) {
    result = failed1 == failed2 ? 0 : (failed1 ? 1 : -1);
  } else {
    result = CompareKeys(key1, key2);
    if (result == 0) {
      String id1, id2;
      // An id that cannot be read ties as empty: a sort must not stop half-way.
      try {
        id1 = Left->GetID();
      } catch (...) {
        // id1 stays empty: the comparison must answer, whatever the item raises.
      }
      try {
        id2 = Right->GetID();
      } catch (...) {
        // id2 stays empty, as id1 above.
      }
      result = CompareText(id1, id2);
    }
  }
  // The sign is turned for ids and missing keys too, so a descending sort puts items without a key
  // first and equal keys in falling id order.
  return fDescOrder ? -result : result;
}

Integer TNxDataCollection::TNxDataItemStringComparer::CompareKeys(const String& Key1, const String& Key2) {
  return CFxString::AnsiCompareTextWithStringSort(Key1, Key2, true);
}

Integer TNxDataCollection::TNxDataItemASCIIComparer::CompareKeys(const String& Key1, const String& Key2) {
  return CompareText(Key1, Key2);
}

Integer TNxDataCollection::TNxDataItemIntegerComparer::CompareKeys(const String& Key1, const String& Key2) {
  return CfxBusinessKey::Compare(ktInteger, Key1, Key2);
}

Integer TNxDataCollection::TNxDataItemFloatComparer::CompareKeys(const String& Key1, const String& Key2) {
  return CfxBusinessKey::Compare(ktFloat, Key1, Key2);
}

// Comparers are made at first use and kept, two slots for each kind of key: the even one
// ascending, the odd one descending. ktFloat descending gives slot 6 + 1 = 7, and 7 / 2 = 3 picks
// the float comparer, which serves ktDateTime as well. A type without a case, such as ktCurrency,
// returns nil, and SetKeyDataType refuses it for that reason.
TIntfPtr<IComparer<TNxDataItem*>> TNxDataCollection::GetComparer(TNxKeyDataType AKeyDataType, bool ADescending) {
  Integer slot;
  switch (AKeyDataType) {
    case ktString: slot = 0; break;
    case ktASCIIString: slot = 2; break;
    case ktInteger: slot = 4; break;
    case ktFloat:
    case ktDateTime: slot = 6; break;
    default: return nullptr;
  }
  if (ADescending) ++slot;
  auto& c = fComparers.fComparers[size_t(slot)];
  if (!c) {
    switch (slot / 2) {
      case 0: c = new TNxDataItemStringComparer(ADescending); break;
      case 1: c = new TNxDataItemASCIIComparer(ADescending); break;
      case 2: c = new TNxDataItemIntegerComparer(ADescending); break;
      default: c = new TNxDataItemFloatComparer(ADescending); break;
    }
  }
  return c;
}

// ---------------------------------------------------------------------------
// TNxDataCollection: items and notification

TNxDataCollection::TNxDataCollection(TDataSet* ADataset)
    : TInterfaced(ADataset), fItems(CFxDataItemListFactory::New()) {}

void TNxDataCollection::BeforeDestruction() {
  // The owned items go first; an item that sits in the list without being owned (it
  // is being moved) is only let go.
  const TArray<TNxDataItem*> items = fItems->ToArray();
  // The list is emptied before the items are freed, so it never holds a freed item. Neither
  // fOnDeleteDataItem nor the links are called on this path.
  fItems->Clear();
  for (TNxDataItem* item : items) {
    if (item->Collection() != Self()) continue;
    item->SetCollectionField(nullptr);
    TObject::Free(item);
  }
  TInterfaced::BeforeDestruction();
}

void TNxDataCollection::ItemNotify(TNxDataItem* AItem, TNxDataItemEventType AEvent) {
  switch (AEvent) {
    case deRemove:
      // Clearing the owner first makes Delete take the item out of the list without freeing it, as
      // Delete frees only items that still belong to this collection.
      AItem->SetCollectionField(nullptr);
      Remove(AItem);
      break;
    case deInsert:
      AItem->SetCollectionField(nullptr);
      AddItem(AItem);
      break;
    case deChangeKey:
      if (fSorted) {
        // The new key may belong elsewhere in the order, so the item is taken out and placed
        // again.
        InsertSorted(AItem);
        DataChanged();
      }
      break;
    case deDeleteData:
      break;
    case deChangeGroupKey:
      GroupsChanged();
      break;
  }
}

void TNxDataCollection::DataChanged() {
  // Groups are renumbered first, so the handler and the links read current group numbers, unless a
  // group update is open.
  GroupsChanged();
  if (fOnDataChange) fOnDataChange(this);
  if (fStopNotifyLinks == 0) CallLinks();
}

void TNxDataCollection::EndStopNotifyLinks() {
  // Holds are counted: only the outermost end calls the links, once, whether or not anything
  // changed meanwhile.
  if (--fStopNotifyLinks == 0) CallLinks();
}

void TNxDataCollection::CallLinks() {
  const Integer n = fLinks->GetCount();
  // A link that unregisters while the links are called shortens the list.
  for (Integer i = 0; i < n && i < fLinks->GetCount(); ++i) fLinks->GetItem(i)(this);
}

void TNxDataCollection::GroupsChanged() {
  if (fGrouped && fGroupUpdateCount == 0) UpdateGroupIDs(-1);
}

// Numbers the runs of neighbouring items with equal group keys, starting at 0. Equal keys that do
// not stand together get different numbers: keys A, A, B, A give 0, 0, 1, 2. With AFromIndex above
// 0 the numbering goes on from the item before it, whose number must already be right.
void TNxDataCollection::UpdateGroupIDs(Integer AFromIndex) {
  if (GetCount() == 0 || AFromIndex >= GetCount()) return;
  Integer number, start;
  String key;
  if (AFromIndex <= 0) {
    TNxDataItem* first = GetItem(0);
    first->SetGroupID(0);
    number = 0;
    key = first->GroupKey();
    start = 1;
  } else {
    TNxDataItem* before = GetItem(AFromIndex - 1);
    number = before->GroupID();
    key = before->GroupKey();
    start = AFromIndex;
  }
  for (Integer i = start; i < GetCount(); ++i) {
    TNxDataItem* item = GetItem(i);
    const String k = item->GroupKey();
    if (k != key) {
      key = k;
      ++number;
    }
    item->SetGroupID(number);
  }
}

TNxDataItem* TNxDataCollection::CurrentItem() { ZUDSystem::NotImplemented(); }
bool TNxDataCollection::GotoID(const String&) { ZUDSystem::NotImplemented(); }
bool TNxDataCollection::ExistsID(const String&) { ZUDSystem::NotImplemented(); }
void TNxDataCollection::MoveFirst() { ZUDSystem::NotImplemented(); }
void TNxDataCollection::MoveLast() { ZUDSystem::NotImplemented(); }
bool TNxDataCollection::MovePrev() { ZUDSystem::NotImplemented(); }
bool TNxDataCollection::MoveNext() { ZUDSystem::NotImplemented(); }
bool TNxDataCollection::FindInSort(const String&) { ZUDSystem::NotImplemented(); }
void TNxDataCollection::SetMaxCapacity(Integer) { ZUDSystem::NotImplemented(); }

Integer TNxDataCollection::AddItem(TNxDataItem* Item) {
  Item->NotifyCollection(deRemove);
  Integer index;
  if (fSorted) {
    index = InsertSorted(Item);
  } else {
    index = fItems->Add(Item);
  }
  Item->SetCollectionField(Self());
  DataChanged();
  return index;
}

void TNxDataCollection::InsertItem(Integer Index, TNxDataItem* Item) {
  // In a sorted collection the key decides the place, so Index is neither used nor checked.
  if (fSorted) {
    AddItem(Item);
    return;
  }
  // The place is checked against the list as it will be once the item has left its owner
  // (this collection among them), before it leaves: a place outside it is refused and the
  // item stays where it was.
  const Integer room = GetCount() - (Item->Collection() == Self() && fItems->IndexOf(Item) >= 0 ? 1 : 0);
  // With three items here, one of them may be put at 0 to 2, an item from outside at 0 to 3.
  if (Index < 0 || Index > room) RaiseCollectionError(cNxErrIndexOutOfBounds, u"IndexOutOfBounds");
  Item->NotifyCollection(deRemove);
  fItems->Insert(Index, Item);
  Item->SetCollectionField(Self());
  DataChanged();
}

void TNxDataCollection::RegisterLink(const TNxNotifyEvent& EventProc, bool Register) {
  if (Register)
    fLinks->Add(EventProc);
  else
    fLinks->Remove(EventProc);
}

Integer TNxDataCollection::IndexOf(TNxDataItem* Item) { return fItems->IndexOf(Item); }

bool TNxDataCollection::Exists(const TBytes& Item) {
  if (Item.size() != 8) return false;
  // The address taken from the bookmark is only compared with the items in the list, never
  // followed.
  const NativeUInt address = DataBookmarkAddress(Item);
  for (Integer i = 0; i < GetCount(); ++i)
    if (reinterpret_cast<NativeUInt>(fItems->GetItem(i)) == address) return true;
  return false;
}

Integer TNxDataCollection::Remove(TNxDataItem* Item) {
  const Integer index = IndexOf(Item);
  if (index != -1) Delete(index);
  return index;
}

void TNxDataCollection::Exchange(Integer Index1, Integer Index2) {
  if (!fSorted) fItems->Exchange(Index1, Index2);
  DataChanged();
}

void TNxDataCollection::Move(Integer CurIndex, Integer NewIndex) {
  if (fSorted) return;
  fItems->Move(CurIndex, NewIndex);
  DataChanged();
}

void TNxDataCollection::Delete(Integer Index) {
  TNxDataItem* item = GetItem(Index);
  // The handler runs while the item is still alive and in the list.
  if (fOnDeleteDataItem) fOnDeleteDataItem(item);
  fItems->Delete(Index);
  // An item whose owner was cleared is on its way to another place and stays alive. One that still
  // belongs here is freed, so a caller must not use it after Delete.
  if (item->Collection() == Self()) {
    item->SetCollectionField(nullptr);
    TObject::Free(item);
  }
  DataChanged();
}

void TNxDataCollection::Clear() {
  // The open group update replaces a renumbering after each deletion by a single one at the end.
  // fOnDataChange still fires for each deleted item.
  BeginGroupUpdate();
  try {
    for (Integer i = GetCount() - 1; i >= 0; --i) Delete(i);
  } catch (...) {
    EndGroupUpdate();
    throw;
  }
  EndGroupUpdate();
}

void TNxDataCollection::EndGroupUpdate() {
  --fGroupUpdateCount;
  GroupsChanged();
}

TNxDataItem* TNxDataCollection::GetItem(Integer AIndex) {
  if (AIndex < 0 || AIndex >= GetCount()) RaiseCollectionError(cNxErrIndexOutOfBounds, u"IndexOutOfBounds");
  return fItems->GetItem(AIndex);
}

TIntfPtr<INxDataItemList> TNxDataCollection::GetAllItems() {
  TIntfPtr<INxDataItemList> list = CFxDataItemListFactory::New();
  for (Integer i = 0; i < GetCount(); ++i) list->Add(fItems->GetItem(i));
  return list;
}

void TNxDataCollection::FillAllIDToParam(TNxParameter* AParam) {
  for (Integer i = 0; i < GetCount(); ++i) AParam->NewFromDataType(dtString, String())->SetAsString(GetItem(i)->GetID());
}

TNxDataItem* TNxDataCollection::GetItemFromMemory(const String& AID) {
  for (Integer i = 0; i < GetCount(); ++i)
    if (fItems->GetItem(i)->GetID() == AID) return fItems->GetItem(i);
  return nullptr;
}

// Hands PrefetchItems up to one page of items from AItem on, clipped at the end of the list. With
// 25 items and a page of 10, PrefetchNext from 20 takes 20 to 24; the other direction from 3 takes
// 3, 2, 1, 0.
void TNxDataCollection::Prefetch(Integer AItem, TNxPrefetchDirection ADirection) {
  if (!NeedPrefetch(AItem, ADirection)) return;
  GetItem(AItem);  // the index must be valid
  const Integer page = GetOptimalPageItemsCount();
  std::vector<TNxDataItem*> items;
  if (ADirection == PrefetchNext) {
    const Integer n = std::min(page, GetCount() - AItem);
    for (Integer i = 0; i < n; ++i) items.push_back(GetItem(AItem + i));
  } else {
    const Integer n = std::min(page, AItem + 1);
    for (Integer i = 0; i < n; ++i) items.push_back(GetItem(AItem - i));
  }
  PrefetchItems(items);
}

void TNxDataCollection::SetGroupKeyName(const String& Value) {
  if (Value == fGroupKeyName) return;
  fGroupKeyName = Value;
  GroupsChanged();
}

void TNxDataCollection::SetGrouped(bool Value) {
  if (Value == fGrouped) return;
  fGrouped = Value;
  GroupsChanged();
}

// ---------------------------------------------------------------------------
// Order and sorting

void TNxDataCollection::SetOrder(Integer Value) {
  if (Value == fOrder) return;
  NX_ASSERT(!(fCheckBeforeSort && fSorted), u"The order of a sorted collection cannot change");
  fOrder = Value;
  UpdateOrderKey();
  if (fSorted) Resort();
}

// Clearing the flag leaves the items where they stand; setting it goes through Resort, which sets
// fSorted itself.
void TNxDataCollection::SetSorted(bool Value) {
  if (Value == fSorted) return;
  if (!Value)
    fSorted = false;
  else
    Resort();
}

void TNxDataCollection::SetDescendingOrder(bool Value) {
  if (Value == fDescendingOrder) return;
  NX_ASSERT(!(fCheckBeforeSort && fSorted), u"The direction of a sorted collection cannot change");
  fDescendingOrder = Value;
  if (fSorted) Resort();
}

void TNxDataCollection::SetKeyDataType(TNxKeyDataType Value) {
  if (Value == fKeyDataType) return;
  NX_ASSERT(!(fCheckBeforeSort && fSorted), u"The key data type of a sorted collection cannot change");
  // With a key definition the type comes from the key of the current order, through
  // UpdateOrderKey, so it cannot be set by hand.
  if (fKeysDefinition) RaiseCollectionError(cNxErrKeyDataTypeCannotBeChanged, u"KeyDataTypeCannotBeChanged");
  if (!GetComparer(Value, false)) RaiseCollectionError(cNxErrKeyDataTypeInvalid, u"KeyDataTypeInvalid");
  fKeyDataType = Value;
  if (fSorted) Resort();
}

void TNxDataCollection::SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& Value) {
  if (Value == fKeysDefinition) return;
  NX_ASSERT(!(fKeysDefinition && fSorted), u"The key definition of a sorted collection cannot be replaced");
  fKeysDefinition = Value;
  UpdateOrderKey();
}

// Marks the collection sorted without sorting it. The caller vouches that the items already stand
// in the order of the current key type and direction; otherwise the binary search in IndexOfKey
// can miss keys and new items can land in wrong places.
void TNxDataCollection::SortedSoftly() {
  NX_ASSERT(!(fCheckBeforeSort && fSorted), u"The collection is sorted already");
  fSorted = true;
}

// fOrder counts the keys from 1, so order 2 reads GetItem(1). Without a definition, or with an
// order of 0 or less, the key type stays as it was and only the name is emptied.
void TNxDataCollection::UpdateOrderKey() {
  fOrderKeyName.clear();
  if (!fKeysDefinition || fOrder <= 0) return;
  TNxKeyDescriptions* keys = fKeysDefinition->GetKeyDescriptions();
  if (keys->Count() < fOrder) RaiseCollectionError(cNxErrDataCollectionInvalidOrder, u"DataCollectionInvalidOrder");
  const TNxBusinessKeyDescRecord key = keys->GetItem(fOrder - 1);
  fKeyDataType = key.DataType;
  fOrderKeyName = key.Name();
}

void TNxDataCollection::Resort() {
  // The definition may have changed since the order was set: a missing key, or another name in its
  // place, is refused before any item moves.
  if (fKeysDefinition && fOrder > 0) {
    TNxKeyDescriptions* keys = fKeysDefinition->GetKeyDescriptions();
    if (keys->Count() < fOrder) RaiseCollectionError(cNxErrDataCollectionInvalidOrder, u"DataCollectionInvalidOrder");
    if (keys->GetItem(fOrder - 1).Name() != fOrderKeyName)
      RaiseCollectionError(cNxErrDataCollectionInvalidOrder, u"DataCollectionInvalidOrderName");
  }
  Sort();
  DataChanged();
  fSorted = true;
}

void TNxDataCollection::Sort() {
  String text = SNxSortingCollection;
  if (!fKeyTitle.empty()) text += Format(SNxSortingCollectionByKey, {fKeyTitle});
  WaitWinStart(text);
  try {
    const TIntfPtr<IComparer<TNxDataItem*>> comparer = GetComparer(fKeyDataType, fDescendingOrder);
    NX_ASSERT(comparer, u"No comparer for the key data type");
    fItems->Sort(comparer);
  } catch (...) {
    WaitWinStop();
    throw;
  }
  WaitWinStop();
}

// Puts the item at the place of its key and makes this collection its owner; telling the links is
// left to the caller. An item already listed is taken out first, so that the search sees only
// items in order, and it is taken out through fItems because Delete would free it.
Integer TNxDataCollection::InsertSorted(TNxDataItem* Item) {
  if (Item->Collection() == Self()) {
    const Integer index = IndexOf(Item);
    if (index >= 0) fItems->Delete(index);
  } else {
    Item->NotifyCollection(deRemove);
    Item->SetCollectionField(Self());
  }
  Integer position;
  try {
    position = IndexOfKey(Item->GetKey(), false, true);
  } catch (...) {
    // An item without a key stands where the sort puts such items: last, or first in a
    // descending order. It stays in the list either way.
    position = fDescendingOrder ? 0 : -1;
  }
  // IndexOfKey answers -1 for an empty list and for a key behind all others; both mean append.
  if (position == -1) {
    fItems->Add(Item);
    return GetCount() - 1;
  }
  fItems->Insert(position, Item);
  return position;
}

Integer TNxDataCollection::CompareItemKey(Integer AIndex, const String& AKey, bool APartial) {
  String key;
  try {
    key = fItems->GetItem(AIndex)->GetKey();
  } catch (...) {
    return 1;  // after every key, as the sort places it
  }
  // A longer key is cut to the length sought: ABCD sought by AB compares as AB and matches, while
  // a shorter key A stays whole.
  if (APartial && key.size() > AKey.size()) key.resize(AKey.size());
  return CfxBusinessKey::Compare(fKeyDataType, key, AKey);
}

Integer TNxDataCollection::IndexOfKey(const String& AKey, bool Partial, bool Approx) {
  const Integer count = GetCount();
  if (count == 0) return -1;
  // Approx has no effect on an unsorted list, which is scanned from the start for a match.
  if (!fSorted) {
    for (Integer i = 0; i < count; ++i)
      if (CompareItemKey(i, AKey, Partial) == 0) return i;
    return -1;
  }
  Integer lo = 0, hi = count - 1, result = -1, last = -1, mid = 0;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    Integer c = CompareItemKey(mid, AKey, Partial);
    // With the sign turned, the same halving serves a descending list.
    if (fDescendingOrder) c = -c;
    last = c;
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      // A match is noted and the search goes on to the left, so the first of several equal keys
      // wins: in 10, 20, 20, 30 the key 20 gives 1.
      if (c == 0) result = mid;
    }
  }
  // Without a match, the last step tells where the key would stand. In 10, 20, 30 the key 25 ends
  // at mid 2 with last above 0 and gives 2; the key 35 ends at mid 2 with last below 0 and gives
  // 3, which the next line turns into -1.
  if (Approx && result == -1) result = last < 0 ? mid + 1 : mid;
  if (result >= count) result = -1;
  return result;
}

bool TNxDataCollection::Seek(const String& AKey, TNxSeekFlags AFlags, TBytes& DataBookmark) {
  const bool partial = AFlags.Contains(sfPartial) && !IsNumericKeyType(fKeyDataType);
  const bool approx = AFlags.Contains(sfApprox);
  Integer i = IndexOfKey(AKey, partial, approx);
  // Starts at the first hit and moves on only past items whose bookmark raised. Without sfApprox
  // the next item must still match the key; with it, the next item is taken whatever its key.
  while (i >= 0) {
    try {
      DataBookmark = GetItem(i)->AsDataBookmark();
      break;
    } catch (...) {
      // An item whose bookmark cannot be made is skipped.
    }
    ++i;
    if (i >= GetCount()) {
      i = -1;
    } else if (!(CompareItemKey(i, AKey, partial) == 0 || approx)) {
      i = -1;
    }
  }
  return i >= 0;
}

// Scans in list order, so the first of several equal ids counts. DataBookmark stays as it was when
// no id matches.
bool TNxDataCollection::SeekID(const String& AID, TBytes& DataBookmark) {
  for (Integer i = 0; i < GetCount(); ++i) {
    TNxDataItem* item = fItems->GetItem(i);
    if (item->GetID() == AID) {
      DataBookmark = item->AsDataBookmark();
      return true;
    }
  }
  return false;
}

void TNxDataCollection::GetDataItemByBookmark(const TBytes& ABookmark, TNxDataItem*& DataItem) {
  const NativeUInt address = DataBookmarkAddress(ABookmark);
  for (Integer i = 0; i < GetCount(); ++i) {
    TNxDataItem* item = fItems->GetItem(i);
    if (reinterpret_cast<NativeUInt>(item) == address) {
      DataItem = item;
      return;
    }
  }
  RaiseCollectionError(cNxErrBookmarkNotFound, u"BookmarkNotFound");
}

Integer TNxDataCollection::GetDataItemIndexByOID(const String& AOID) {
  // An unknown id gives -1, but an exception while the bookmark is made goes on to the caller,
  // unlike in Seek.
  TBytes bookmark;
  if (!SeekID(AOID, bookmark)) return -1;
  TNxDataItem* item = nullptr;
  GetDataItemByBookmark(bookmark, item);
  return IndexOf(item);
}
