/*
 * Implements the serialisable containers: string and GUID lists over a hashed string list, other
 * lists over a vector of pointer-sized items, string-keyed maps with one owned slot per entry, and
 * boxed scalars. The custom base classes work on raw items and the typed classes convert values on
 * the way in and out, so integers, pointers and interfaces share one search and one insertion
 * path. Pointer-based lists and maps save and load by walking a data tree's children and handing
 * each to the virtual SaveItem and LoadItem. Interface lists count references in ItemAdded and
 * ItemRemoved. ContainersUnitInitialization makes the classes known to the marshaller.
 */
#include "base/lib/Core/data/uContainers.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/Format.h"

#include <algorithm>

namespace {

// In English: the list already contains the value; nothing can be inserted into a sorted list;
// interface objects and pointers support neither saving nor loading. The sorted message also
// serves for replacing an item in a sorted list and for clearing a sorted interface list that
// still holds items.
const char16_t* const SNxListDuplicate = u"Zoznam už obsahuje hodnotu %s";
const char16_t* const SNxListSorted = u"Nie je možné vkladať do zoradeného zoznamu.";
const char16_t* const SNxListIntfSave = u"Interface objekt nepodporuje serializáciu";
const char16_t* const SNxListIntfLoad = u"Interface objekt nepodporuje deserializáciu";
const char16_t* const SNxListPointerSave = u"Smerník nepodporuje serializáciu";
const char16_t* const SNxListPointerLoad = u"Smerník nepodporuje deserializáciu";

// Node names of the stored form. Lists write Item but read each child whatever its name; maps tell
// Key from Value by name when loading, so data already stored depends on these two spellings.
const char16_t* const cItem = u"Item";
const char16_t* const cKey = u"Key";
const char16_t* const cValue = u"Value";
const char16_t* const cObject = u"Object";

// Orders two items by their low 32 bits read as signed integers.
Integer CompareLow32(const void* A, const void* B) {
  // The cast drops the upper half of a 64-bit pointer, so an item holding 0xFFFFFFFF counts as -1
  // and sorts before 0. For the items of an integer list this is plain numeric order.
  const auto a = static_cast<int32_t>(reinterpret_cast<intptr_t>(A));
  const auto b = static_cast<int32_t>(reinterpret_cast<intptr_t>(B));
  // Compared rather than subtracted, because a difference such as -2147483648 minus 1 does not fit
  // in 32 bits.
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Kept so that finalization unregisters the very factory that was registered. Null means nothing
// is registered, and both unit functions test for that first.
INxSerializableFactoryPtr gContainersFactory;

// The set operations of the string and integer lists: membership is the other list's
// IndexOf (under its own rules).
template <class L>
TIntfPtr<L> ComplementOf(L* ASelf, const TIntfPtr<L>& AList, TIntfPtr<L> AResult) {
  // A null list excludes nothing, so the result is then a full copy. Repeated items are judged one
  // by one: 1, 2, 2, 3 without 2 gives 1, 3.
  for (Integer i = 0; i < ASelf->GetCount(); ++i)
    if (!AList || AList->IndexOf(ASelf->GetItem(i)) == -1) AResult->Add(ASelf->GetItem(i));
  return AResult;
}

// Keeps the order and the repeats of ASelf: 1, 2, 2, 3 with 2, 3 gives 2, 2, 3. A null list counts
// as empty and gives an empty result.
template <class L>
TIntfPtr<L> IntersectionOf(L* ASelf, const TIntfPtr<L>& AList, TIntfPtr<L> AResult) {
  if (!AList) return AResult;
  for (Integer i = 0; i < ASelf->GetCount(); ++i)
    if (AList->IndexOf(ASelf->GetItem(i)) != -1) AResult->Add(ASelf->GetItem(i));
  return AResult;
}

// Copies ASelf whole, repeats included, then adds what the growing result does not hold yet. So 1,
// 1, 2 with 2, 3, 3 gives 1, 1, 2, 3: the second 3 is found in the result. Membership is tested
// here by the result's IndexOf, not by that of either operand.
template <class L>
TIntfPtr<L> UnionOf(L* ASelf, const TIntfPtr<L>& AList, TIntfPtr<L> AResult) {
  for (Integer i = 0; i < ASelf->GetCount(); ++i) AResult->Add(ASelf->GetItem(i));
  if (AList)
    for (Integer i = 0; i < AList->GetCount(); ++i)
      if (AResult->IndexOf(AList->GetItem(i)) == -1) AResult->Add(AList->GetItem(i));
  return AResult;
}

// Fills a new item node; a refused item leaves no node behind.
template <class Fill>
void SaveRefusable(const INxDataTreeNodePtr& AItem, Fill&& AFill) {
  // Catches everything, since a save may be refused with ENxList or fail deeper down. The rethrow
  // ends the whole save; nodes of items written before this one stay in the tree.
  try {
    AFill(AItem);
  } catch (...) {
    AItem->Delete();
    throw;
  }
}

}  // namespace

// --- string lists -------------------------------------------------------------------------

TNxCustomStringList::TNxCustomStringList() : fItems(std::make_unique<TNxHashedStringList>()) {
  // Equal strings are kept unless the caller chooses another policy. The set operations count on
  // this when they add repeated items to a fresh list.
  fItems->SetDuplicates(dupAccept);
}

// Adds to whatever the list holds and does not empty it first. GUID lists load through here too,
// as their items are strings in packed form.
void TNxCustomStringList::DoLoad(const INxDataTreeNodePtr& AData) {
  for (auto child = AData->GetFirstChild(); child; child = child->GetNext()) fItems->Add(child->GetAsString());
}

void TNxCustomStringList::DoSave(const INxDataTreeNodePtr& AData) {
  for (Integer i = 0; i < fItems->Count(); ++i) AData->AddChild(cItem)->SetAsString(fItems->Get(i));
}

INxStringListPtr TNxStringList::New() { return INxStringListPtr(NxCreate<TNxStringList>()); }

INxStringListPtr TNxStringList::New(std::initializer_list<String> AItems) {
  auto list = New();
  for (const auto& item : AItems) list->Add(item);
  return list;
}

// The string is copied before the deletion, because afterwards the index belongs to the next item
// or to none.
String TNxStringList::Remove(Integer AIndex) {
  String result = fItems->Get(AIndex);
  fItems->Delete(AIndex);
  return result;
}

// Removes the single entry that IndexOf reports; other equal strings stay. A value that is not
// found changes nothing.
void TNxStringList::RemoveValue(const String& AValue) {
  const Integer index = fItems->IndexOf(AValue);
  if (index >= 0) fItems->Delete(index);
}

// Trims each item and leaves out blank ones, so "a", " ", "b" joined with "," and a quote as both
// prefix and suffix gives 'a','b'. The prefix and suffix go around each item, the separator only
// between items.
String TNxStringList::Join(const String& ASeparator, const String& APrefix, const String& ASuffix) {
  String result;
  for (Integer i = 0; i < fItems->Count(); ++i) {
    const String item = Trim(fItems->Get(i));
    if (item.empty()) continue;
    // Tests the result and not the index, because blank items may have been skipped before the
    // first one that counts. From that one on the result is never empty, as the item itself is
    // not.
    if (!result.empty()) result += ASeparator;
    result += APrefix + item + ASuffix;
  }
  return result;
}

// Replaces the content with the trimmed pieces of AValue. A blank text leaves the list empty, and
// an empty separator makes the whole text one item; without that case the search would match at
// pos itself and the loop would not advance.
void TNxStringList::Split(const String& ASeparator, const String& AValue) {
  Clear();
  if (Trim(AValue).empty()) return;
  if (ASeparator.empty()) {
    fItems->Add(Trim(AValue));
    return;
  }
  size_t pos = 0;
  while (pos < AValue.size()) {
    const size_t at = AValue.find(ASeparator, pos);
    if (at == String::npos) {
      fItems->Add(Trim(StringView(AValue).substr(pos)));
      pos = AValue.size();
    } else {
      fItems->Add(Trim(StringView(AValue).substr(pos, at - pos)));
      // Steps over the whole separator. After a trailing one pos equals the size and the loop
      // ends, so "a;" gives one item, while "a;;b" gives "a", an empty string and "b".
      pos = at + ASeparator.size();
    }
  }
}

INxStringListPtr TNxStringList::Complement(const INxStringListPtr& AList) {
  return ComplementOf<INxStringList>(this, AList, New());
}

INxStringListPtr TNxStringList::Intersection(const INxStringListPtr& AList) {
  return IntersectionOf<INxStringList>(this, AList, New());
}

INxStringListPtr TNxStringList::Union(const INxStringListPtr& AList) {
  return UnionOf<INxStringList>(this, AList, New());
}

// Works in place: the test runs against this list as it grows, so a value repeated in AList is
// added once. Values already here keep their places.
void TNxStringList::MergeWith(const INxStringListPtr& AList) {
  if (!AList) return;
  for (Integer i = 0; i < AList->GetCount(); ++i)
    if (IndexOf(AList->GetItem(i)) == -1) Add(AList->GetItem(i));
}

// Appends the items of AList without clearing first and without testing for membership; only the
// list's own duplicates policy can hold an item back.
void TNxStringList::CopyFrom(const INxStringListPtr& AList) {
  if (!AList) return;
  for (Integer i = 0; i < AList->GetCount(); ++i) Add(AList->GetItem(i));
}

TIntfPtr<INxGUIDList> TNxGUIDList::New() { return TIntfPtr<INxGUIDList>(NxCreate<TNxGUIDList>()); }
// GUIDs live in the string list in packed form. Searching, replacing and inserting pack the value
// in the same way, so equal GUIDs meet as equal strings.
Integer TNxGUIDList::Add(const TGUID& AValue) { return fItems->Add(ZUDGuid::Pack(AValue)); }
void TNxGUIDList::Insert(const TGUID& AValue, Integer AIndex) { fItems->Insert(AIndex, ZUDGuid::Pack(AValue)); }
TGUID TNxGUIDList::Remove(Integer AIndex) {
  const TGUID result = GetItem(AIndex);
  fItems->Delete(AIndex);
  return result;
}
void TNxGUIDList::RemoveValue(const TGUID& AValue) {
  const Integer index = IndexOf(AValue);
  if (index >= 0) fItems->Delete(index);
}
TGUID TNxGUIDList::GetItem(Integer AIndex) { return ZUDGuid::Unpack(fItems->Get(AIndex)); }
void TNxGUIDList::SetItem(Integer AIndex, const TGUID& AValue) { fItems->Put(AIndex, ZUDGuid::Pack(AValue)); }
Integer TNxGUIDList::IndexOf(const TGUID& AValue) { return fItems->IndexOf(ZUDGuid::Pack(AValue)); }

// --- pointer lists ------------------------------------------------------------------------------

TNxCustomPointerList::TNxCustomPointerList() : fCompareValues(CompareLow32) {}

TNxCustomPointerList::~TNxCustomPointerList() = default;

// Empties the list while the object is still whole: during the base destructor a virtual call
// would no longer reach the derived ItemRemoved, and an interface list would keep its references.
// Sorting is switched off first because an interface list refuses to clear while sorted and
// filled.
void TNxCustomPointerList::BeforeDestruction() {
  fSorted = false;
  DoClear();
  TNxSerializableObject::BeforeDestruction();
}

// Guards the operations that name a position, since in a sorted list the position follows from the
// value. It runs before anything is changed.
void TNxCustomPointerList::RefuseSorted() {
  if (fSorted) throw ENxList(SNxListSorted);
}

TNxCompareValuesProcObject TNxCustomPointerList::CompareOf(const TNxCompareValuesProcObject& ACompare) const {
  return ACompare ? ACompare : fCompareValues;
}

// Sorts only on the change from unsorted to sorted; switching off leaves the items where they are.
// The sort is stable, so items that compare equal keep their order. Duplicates already present
// stay, whatever the policy.
void TNxCustomPointerList::SetSorted(bool AValue) {
  if (AValue == fSorted) return;
  fSorted = AValue;
  if (fSorted)
    std::stable_sort(fItems.begin(), fItems.end(), [this](void* a, void* b) { return fCompareValues(a, b) < 0; });
}

void TNxCustomPointerList::Exchange(Integer AIndex1, Integer AIndex2) {
  // The two results are dropped: the calls are there for the range check, which throws before the
  // swap touches anything.
  ItemAt(AIndex1);
  ItemAt(AIndex2);
  std::swap(fItems[static_cast<size_t>(AIndex1)], fItems[static_cast<size_t>(AIndex2)]);
}

void* TNxCustomPointerList::ItemAt(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= static_cast<Integer>(fItems.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return fItems[static_cast<size_t>(AIndex)];
}

// Appends while unsorted, and the duplicates policy plays no part then. While sorted, the search
// supplies the position: adding 4 to 1, 3, 3, 5 gives index 3. On a match dupIgnore answers with
// the index of the existing item, dupError throws, and dupAccept inserts in front of the equal
// ones.
Integer TNxCustomPointerList::AddItem(void* AValue) {
  Integer index = static_cast<Integer>(fItems.size());
  if (fSorted) {
    if (FindFirstItem(AValue, index, nullptr)) {
      if (fDuplicates == dupIgnore) return index;
      if (fDuplicates == dupError) throw ENxList(Format(SNxListDuplicate, {ItemToString(AValue)}));
    }
  }
  fItems.insert(fItems.begin() + index, AValue);
  ItemAdded(AValue);
  return index;
}

void TNxCustomPointerList::InsertItem(void* AValue, Integer AIndex) {
  RefuseSorted();
  // An index equal to the count is allowed and appends.
  if (AIndex < 0 || AIndex > static_cast<Integer>(fItems.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  fItems.insert(fItems.begin() + AIndex, AValue);
  ItemAdded(AValue);
}

// Does not call ItemRemoved: whatever reference the list held passes to the caller, who has to
// hand it on or release it.
void* TNxCustomPointerList::RemoveItem(Integer AIndex) {
  void* item = ItemAt(AIndex);
  fItems.erase(fItems.begin() + AIndex);
  return item;
}

void TNxCustomPointerList::PutItem(Integer AIndex, void* AValue) {
  RefuseSorted();
  void* old = ItemAt(AIndex);
  // The new item is counted before the old one is released. If both are the same object, releasing
  // first could destroy it while it is being stored again.
  ItemAdded(AValue);
  fItems[static_cast<size_t>(AIndex)] = AValue;
  ItemRemoved(old);
}

// While sorted, equality is what the list's comparison says; while unsorted, it is identity of the
// stored pointer value, and the comparison is not asked.
Integer TNxCustomPointerList::IndexOfItem(void* AValue) {
  if (fSorted) {
    Integer index = -1;
    return FindFirstItem(AValue, index, nullptr) ? index : -1;
  }
  auto it = std::find(fItems.begin(), fItems.end(), AValue);
  return it == fItems.end() ? -1 : static_cast<Integer>(it - fItems.begin());
}

// Unsorted, it scans from the front and leaves AIndex untouched on a miss. Sorted, AIndex is set
// on a miss too, to the place where the value belongs. A comparison passed for a sorted list must
// agree with the order the items are in, or the halving discards the wrong side.
bool TNxCustomPointerList::FindFirstItem(void* AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) {
  const auto compare = CompareOf(ACompare);
  if (!fSorted) {
    for (size_t i = 0; i < fItems.size(); ++i)
      if (compare(fItems[i], AValue) == 0) {
        AIndex = static_cast<Integer>(i);
        return true;
      }
    return false;
  }
  // Throughout the loop the items below lo sort before the value and those above hi do not. A
  // match therefore moves hi down as well, to look for an earlier equal item.
  Integer lo = 0, hi = GetCount() - 1;
  bool found = false;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    const Integer c = compare(fItems[static_cast<size_t>(mid)], AValue);
    if (c < 0) {
      lo = mid + 1;
    } else {
      if (c == 0) found = true;
      hi = mid - 1;
    }
  }
  // For 3 in 1, 3, 3, 5: mid 1 matches and hi becomes 0, mid 0 is smaller and lo becomes 1, which
  // is the answer. For 4, lo ends at 3 with found false.
  AIndex = lo;
  return found;
}

bool TNxCustomPointerList::FindLastItem(void* AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) {
  const auto compare = CompareOf(ACompare);
  if (!fSorted) {
    for (Integer i = GetCount() - 1; i >= 0; --i)
      if (compare(fItems[static_cast<size_t>(i)], AValue) == 0) {
        AIndex = i;
        return true;
      }
    return false;
  }
  Integer lo = 0, hi = GetCount() - 1;
  bool found = false;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    const Integer c = compare(fItems[static_cast<size_t>(mid)], AValue);
    if (c > 0) {
      hi = mid - 1;
    } else {
      if (c == 0) found = true;
      lo = mid + 1;
    }
  }
  // For 3 in 1, 3, 3, 5 mid runs through 1, 2 and 3, and hi ends at 2. On a miss hi is the last
  // item that sorts before the value, or -1 if there is none.
  AIndex = hi;
  return found;
}

// Position counts: 1, 2 differs from 2, 1. With equal counts of zero no item is asked, so here an
// empty list matches an empty list of another kind.
bool TNxCustomPointerList::SameItems(const INxSerializablePtr& AObject) {
  auto other = Supports<INxCommonList>(AObject);
  if (!other || other->GetCount() != GetCount()) return false;
  for (Integer i = 0; i < GetCount(); ++i)
    if (!ItemEquals(i, AObject)) return false;
  return true;
}

void TNxCustomPointerList::LoadItem(const INxDataTreeNodePtr& AData) {
  AddItem(TNxIntegerList::ToItem(AData ? AData->GetAsInteger() : 0));
}

void TNxCustomPointerList::SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  AData->SetAsInteger(TNxIntegerList::ToInteger(ItemAt(AIndex)));
}

// Eight hex digits of the low 32 bits. Integer lists use it too, so a refused duplicate 255 is
// reported as 000000FF.
String TNxCustomPointerList::ItemToString(void* AValue) {
  return IntToHex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(AValue)), 8);
}

void TNxCustomPointerList::DoLoad(const INxDataTreeNodePtr& AData) {
  for (auto child = AData->GetFirstChild(); child; child = child->GetNext()) LoadItem(child);
}

void TNxCustomPointerList::DoSave(const INxDataTreeNodePtr& AData) {
  for (Integer i = 0; i < GetCount(); ++i)
    SaveRefusable(AData->AddChild(cItem), [&](const INxDataTreeNodePtr& AItem) { SaveItem(AItem, i); });
}

void TNxCustomPointerList::DoClear() {
  // The items are moved out first, so code that runs while an item is released sees an already
  // empty list. Sorting and the comparison are kept; the duplicates policy returns to dupAccept.
  std::vector<void*> items;
  items.swap(fItems);
  for (void* item : items) ItemRemoved(item);
  fDuplicates = dupAccept;
}

TIntfPtr<INxPointerList> TNxPointerList::New() { return TIntfPtr<INxPointerList>(NxCreate<TNxPointerList>()); }

void TNxPointerList::RemoveValue(void* const& AValue) {
  const Integer index = IndexOf(AValue);
  if (index >= 0) RemoveItem(index);
}
bool TNxPointerList::Exist(void* const& AValue, const TNxCompareValuesProcObject& ACompare) {
  Integer index = 0;
  return FindFirstItem(AValue, index, ACompare);
}
bool TNxPointerList::FindFirst(void* const& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) {
  return FindFirstItem(AValue, AIndex, ACompare);
}
bool TNxPointerList::FindLast(void* const& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) {
  return FindLastItem(AValue, AIndex, ACompare);
}
// Refusal comes per item, so an empty pointer list still loads and saves.
void TNxPointerList::LoadItem(const INxDataTreeNodePtr&) { throw ENxList(SNxListPointerLoad); }
void TNxPointerList::SaveItem(const INxDataTreeNodePtr&, Integer) { throw ENxList(SNxListPointerSave); }
bool TNxPointerList::ItemEquals(Integer AIndex, const INxSerializablePtr& AOther) {
  auto other = Supports<INxPointerList>(AOther);
  return other && other->GetItem(AIndex) == ItemAt(AIndex);
}

INxIntegerListPtr TNxIntegerList::New() { return INxIntegerListPtr(NxCreate<TNxIntegerList>()); }

INxIntegerListPtr TNxIntegerList::New(std::initializer_list<Integer> AValues) {
  auto list = New();
  for (Integer v : AValues) list->Add(v);
  return list;
}

void TNxIntegerList::RemoveValue(Integer AValue) {
  const Integer index = IndexOf(AValue);
  if (index >= 0) RemoveItem(index);
}

String TNxIntegerList::Join(const String& ASeparator, const String& APrefix, const String& ASuffix) {
  String result;
  for (Integer i = 0; i < GetCount(); ++i) {
    if (i > 0) result += ASeparator;
    result += APrefix + IntToStr(GetItem(i)) + ASuffix;
  }
  return result;
}

INxIntegerListPtr TNxIntegerList::Complement(const INxIntegerListPtr& AList) {
  return ComplementOf<INxIntegerList>(this, AList, New());
}

INxIntegerListPtr TNxIntegerList::Intersection(const INxIntegerListPtr& AList) {
  return IntersectionOf<INxIntegerList>(this, AList, New());
}

INxIntegerListPtr TNxIntegerList::Union(const INxIntegerListPtr& AList) {
  return UnionOf<INxIntegerList>(this, AList, New());
}

bool TNxIntegerList::ItemEquals(Integer AIndex, const INxSerializablePtr& AOther) {
  auto other = Supports<INxIntegerList>(AOther);
  return other && other->GetItem(AIndex) == GetItem(AIndex);
}

// A sorted list with items must be set unsorted before it can be cleared; an empty one passes.
void TNxCustomInterfaceList::DoClear() {
  if (fSorted && !fItems.empty()) throw ENxList(SNxListSorted);
  TNxCustomPointerList::DoClear();
}
void TNxCustomInterfaceList::LoadItem(const INxDataTreeNodePtr&) { throw ENxList(SNxListIntfLoad); }
void TNxCustomInterfaceList::SaveItem(const INxDataTreeNodePtr&, Integer) { throw ENxList(SNxListIntfSave); }
void TNxCustomInterfaceList::ItemAdded(void* AValue) {
  if (AValue) static_cast<IInterface*>(AValue)->_AddRef();
}
void TNxCustomInterfaceList::ItemRemoved(void* AValue) {
  if (AValue) static_cast<IInterface*>(AValue)->_Release();
}

TIntfPtr<INxInterfaceList> TNxInterfaceList::New() { return TIntfPtr<INxInterfaceList>(NxCreate<TNxInterfaceList>()); }
// Attach takes over the reference that RemoveItem left uncounted, so the count stays balanced
// without a further _AddRef.
TNxInterfaceList::TItem TNxInterfaceList::Remove(Integer AIndex) {
  return TItem::Attach(static_cast<IInterface*>(RemoveItem(AIndex)));
}
void TNxInterfaceList::RemoveValue(const TItem& AValue) {
  const Integer index = IndexOf(AValue);
  // Nobody receives the item here, so the list's reference has to be released by hand.
  if (index >= 0) ItemRemoved(RemoveItem(index));
}
bool TNxInterfaceList::Exist(const TItem& AValue, const TNxCompareValuesProcObject& ACompare) {
  Integer index = 0;
  return FindFirstItem(AValue.get(), index, ACompare);
}
bool TNxInterfaceList::FindFirst(const TItem& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) {
  return FindFirstItem(AValue.get(), AIndex, ACompare);
}
bool TNxInterfaceList::FindLast(const TItem& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) {
  return FindLastItem(AValue.get(), AIndex, ACompare);
}
bool TNxInterfaceList::ItemEquals(Integer AIndex, const INxSerializablePtr& AOther) {
  auto other = Supports<INxInterfaceList>(AOther);
  return other && other->GetItem(AIndex).get() == ItemAt(AIndex);
}

// --- maps ------------------------------------------------------------------------------------------

TNxCustomPointerMap::TNxCustomPointerMap() : fItems(std::make_unique<TNxHashedStringList>()) {}

TNxCustomPointerMap::~TNxCustomPointerMap() = default;

void TNxCustomPointerMap::BeforeDestruction() {
  DoClear();
  TNxSerializableObject::BeforeDestruction();
}

INxStringListPtr TNxCustomPointerMap::MapAllKeys() {
  auto keys = TNxStringList::New();
  for (Integer i = 0; i < fItems->Count(); ++i) keys->Add(fItems->Get(i));
  return keys;
}

TNxCustomPointerMap::TSlot* TNxCustomPointerMap::SlotOf(const String& AKey) const {
  const Integer index = fItems->IndexOf(AKey);
  return index >= 0 ? SlotAt(index) : nullptr;
}

// The slot stays owned here until the list has taken it, so an exception or a refused key frees
// it. A grown count is the sign that the key was new; the returned index alone does not tell.
Integer TNxCustomPointerMap::AddSlot(const String& AKey, void* APointer, const TIntfPtr<IInterface>& AIntf) {
  auto slot = std::make_unique<TSlot>();
  slot->Pointer = APointer;
  slot->Intf = AIntf;
  const Integer count = fItems->Count();
  const Integer index = fItems->AddObject(AKey, slot.get());
  if (fItems->Count() > count) slot.release();  // else the key was present: it keeps its value
  return index;
}

void TNxCustomPointerMap::DeleteSlot(Integer AIndex) {
  // Takes the slot over before its entry goes, as the list holds only a bare pointer. The slot is
  // freed on return, which also drops its interface reference.
  std::unique_ptr<TSlot> slot(SlotAt(AIndex));
  fItems->Delete(AIndex);
}

void TNxCustomPointerMap::LoadItem(const INxDataTreeNodePtr&, const String&) { throw ENxList(SNxListPointerLoad); }
void TNxCustomPointerMap::SaveItem(const INxDataTreeNodePtr&, Integer) { throw ENxList(SNxListPointerSave); }

// The entries are a flat run of children: Key holding the key, then Value holding the
// value. Maps saved by earlier versions hold each entry in a child of its own (Item),
// with Key and Value below it; they still load.
void TNxCustomPointerMap::DoLoad(const INxDataTreeNodePtr& AData) {
  for (auto child = AData->GetFirstChild(); child;) {
    INxDataTreeNodePtr next = child->GetNext();
    if (SameText(child->GetName(), cKey)) {
      // A Key with no Value after it is an entry without a value. With children Key a, Value, Key
      // b, Key c, Value, entry b is loaded with a null node and c still gets its own.
      INxDataTreeNodePtr value = next && SameText(next->GetName(), cValue) ? next : nullptr;
      LoadItem(value, child->GetAsString());
      if (value) next = value->GetNext();
    } else {
      LoadItem(child->GetChild(cValue), child->ReadString(cKey, u""));
    }
    child = next;
  }
}

void TNxCustomPointerMap::DoSave(const INxDataTreeNodePtr& AData) {
  for (Integer i = 0; i < fItems->Count(); ++i) {
    SaveRefusable(AData->AddChild(cKey), [&](const INxDataTreeNodePtr& AKey) {
      AKey->SetAsString(fItems->Get(i));
      // Key and Value are siblings. If the value is refused, the inner call deletes the Value node
      // and the rethrow makes the outer one delete the Key node, so no half entry is left.
      SaveRefusable(AData->AddChild(cValue), [&](const INxDataTreeNodePtr& AValue) { SaveItem(AValue, i); });
    });
  }
}

void TNxCustomPointerMap::DoClear() {
  while (fItems->Count() > 0) DeleteSlot(fItems->Count() - 1);
}

TIntfPtr<INxPointerMap> TNxPointerMap::New() { return TIntfPtr<INxPointerMap>(NxCreate<TNxPointerMap>()); }
void* TNxPointerMap::RemoveKey(const String& AKey) {
  const Integer index = fItems->IndexOf(AKey);
  return index >= 0 ? Remove(index) : nullptr;
}
// Null stands for a missing key as well as for a stored null; IndexOfKey tells the two apart.
void* TNxPointerMap::GetValue(const String& AKey) {
  TSlot* slot = SlotOf(AKey);
  return slot ? slot->Pointer : nullptr;
}
// Overwrites the value of a present key, where Add would keep the old one.
void TNxPointerMap::SetValue(const String& AKey, void* const& AValue) {
  if (TSlot* slot = SlotOf(AKey))
    slot->Pointer = AValue;
  else
    Add(AKey, AValue);
}
void* TNxPointerMap::Remove(Integer AIndex) {
  void* result = SlotAt(AIndex)->Pointer;
  DeleteSlot(AIndex);
  return result;
}

TIntfPtr<INxClassMap> TNxClassMap::New() { return TIntfPtr<INxClassMap>(NxCreate<TNxClassMap>()); }
TNxClassRef TNxClassMap::RemoveKey(const String& AKey) {
  const Integer index = fItems->IndexOf(AKey);
  return index >= 0 ? Remove(index) : nullptr;
}
TNxClassRef TNxClassMap::GetValue(const String& AKey) {
  TSlot* slot = SlotOf(AKey);
  return slot ? Ref(slot->Pointer) : nullptr;
}
void TNxClassMap::SetValue(const String& AKey, const TNxClassRef& AValue) {
  if (TSlot* slot = SlotOf(AKey))
    slot->Pointer = Ptr(AValue);
  else
    Add(AKey, AValue);
}
TNxClassRef TNxClassMap::Remove(Integer AIndex) {
  TNxClassRef result = Ref(SlotAt(AIndex)->Pointer);
  DeleteSlot(AIndex);
  return result;
}

void TNxCustomInterfaceMap::LoadItem(const INxDataTreeNodePtr&, const String&) { throw ENxList(SNxListIntfLoad); }
void TNxCustomInterfaceMap::SaveItem(const INxDataTreeNodePtr&, Integer) { throw ENxList(SNxListIntfSave); }

TIntfPtr<INxInterfaceMap> TNxInterfaceMap::New() { return TIntfPtr<INxInterfaceMap>(NxCreate<TNxInterfaceMap>()); }
TNxInterfaceMap::TItem TNxInterfaceMap::RemoveKey(const String& AKey) {
  const Integer index = fItems->IndexOf(AKey);
  return index >= 0 ? Remove(index) : nullptr;
}
TNxInterfaceMap::TItem TNxInterfaceMap::GetValue(const String& AKey) {
  TSlot* slot = SlotOf(AKey);
  return slot ? slot->Intf : nullptr;
}
void TNxInterfaceMap::SetValue(const String& AKey, const TItem& AValue) {
  if (TSlot* slot = SlotOf(AKey))
    slot->Intf = AValue;
  else
    Add(AKey, AValue);
}
TNxInterfaceMap::TItem TNxInterfaceMap::Remove(Integer AIndex) {
  // Moves the reference out before the slot is freed, so the object lives on in the result.
  TItem result = std::move(SlotAt(AIndex)->Intf);
  DeleteSlot(AIndex);
  return result;
}

TIntfPtr<INxSerializableMap> TNxSerializableMap::New() {
  return TIntfPtr<INxSerializableMap>(NxCreate<TNxSerializableMap>());
}
Integer TNxSerializableMap::Add(const String& AKey, const TItem& AValue) {
  return AddSlot(AKey, nullptr, TIntfPtr<IInterface>(AValue.get()));
}
TNxSerializableMap::TItem TNxSerializableMap::RemoveKey(const String& AKey) {
  const Integer index = fItems->IndexOf(AKey);
  return index >= 0 ? Remove(index) : nullptr;
}
TNxSerializableMap::TItem TNxSerializableMap::GetValue(const String& AKey) {
  TSlot* slot = SlotOf(AKey);
  // Slots hold plain IInterface references, so the serialisable interface is asked for again on
  // each read.
  return slot ? Supports<INxSerializable>(slot->Intf) : nullptr;
}
void TNxSerializableMap::SetValue(const String& AKey, const TItem& AValue) {
  if (TSlot* slot = SlotOf(AKey))
    slot->Intf = TIntfPtr<IInterface>(AValue.get());
  else
    Add(AKey, AValue);
}
TNxSerializableMap::TItem TNxSerializableMap::GetItem(Integer AIndex) {
  return Supports<INxSerializable>(SlotAt(AIndex)->Intf);
}
void TNxSerializableMap::SetItem(Integer AIndex, const TItem& AValue) {
  SlotAt(AIndex)->Intf = TIntfPtr<IInterface>(AValue.get());
}
TNxSerializableMap::TItem TNxSerializableMap::Remove(Integer AIndex) {
  TItem result = Supports<INxSerializable>(SlotAt(AIndex)->Intf);
  DeleteSlot(AIndex);
  return result;
}
// An entry without a value node is kept under its key with a null value. If a key occurs twice in
// the data, the first value stays, since Add does not overwrite.
void TNxSerializableMap::LoadItem(const INxDataTreeNodePtr& AData, const String& AKey) {
  TItem value = AData ? NxMarshal()->Load(AData, cObject) : nullptr;
  Add(AKey, value);
}
void TNxSerializableMap::SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex) {
  NX_ASSERT(AData != nullptr, SAssertionFailure);
  NxMarshal()->Save(AData, cObject, GetItem(AIndex));
}

// --- boxed values -------------------------------------------------------------------------------------

TIntfPtr<INxInteger> TNxInteger::New(Integer AValue) {
  TIntfPtr<INxInteger> result(NxCreate<TNxInteger>());
  result->SetValue(AValue);
  return result;
}
// Null stands for the default, so a caller that gets null has to read it as ADefault: NewOrNil(5,
// 5) gives null, NewOrNil(6, 5) a box holding 6.
TIntfPtr<INxInteger> TNxInteger::NewOrNil(Integer AValue, Integer ADefault) {
  return AValue == ADefault ? nullptr : New(AValue);
}
TIntfPtr<INxInt64> TNxInt64::New(Int64 AValue) {
  TIntfPtr<INxInt64> result(NxCreate<TNxInt64>());
  result->SetValue(AValue);
  return result;
}
TIntfPtr<INxBoolean> TNxBoolean::New(bool AValue) {
  TIntfPtr<INxBoolean> result(NxCreate<TNxBoolean>());
  result->SetValue(AValue);
  return result;
}
TIntfPtr<INxBoolean> TNxBoolean::NewOrNil(bool AValue, bool ADefault) {
  return AValue == ADefault ? nullptr : New(AValue);
}
TIntfPtr<INxString> TNxString::New(const String& AValue) {
  TIntfPtr<INxString> result(NxCreate<TNxString>());
  result->SetValue(AValue);
  return result;
}
TIntfPtr<INxString> TNxString::NewOrNil(const String& AValue, const String& ADefault) {
  return AValue == ADefault ? nullptr : New(AValue);
}

// --- registration ---------------------------------------------------------------------------------------

void ContainersUnitInitialization() {
  // A second call does nothing, so the factory is registered once. A new container class has to be
  // added to the list below for this factory to know it.
  if (gContainersFactory) return;
  TIntfPtr<TNxSerializableObjectFactory> factory(NxCreate<TNxSerializableObjectFactory>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxStringList>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxGUIDList>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxPointerList>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxIntegerList>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxInterfaceList>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxPointerMap>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxClassMap>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxInterfaceMap>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxSerializableMap>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxInteger>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxInt64>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxBoolean>());
  factory->RegisterClass(TNxSerializableClass::Of<TNxString>());
  gContainersFactory = INxSerializableFactoryPtr(factory.get());
  NxMarshal()->RegisterFactory(gContainersFactory);
}

void ContainersUnitFinalization() {
  if (!gContainersFactory) return;
  // The marshaller may already be gone at shutdown. Clearing the variable afterwards lets
  // initialization run again.
  if (NxMarshal()) NxMarshal()->UnregisterFactory(gContainersFactory);
  gContainersFactory = nullptr;
}
