/*
 * Keeps business objects of one class in a slot list addressed by cookie, makes their monikers on
 * demand and keeps sorted indexes in step with their ids and keys. An add appends an item, enters
 * it into the active indexes and then runs the filter; a refused index entry is rolled back
 * through TIndexUndo. RebuildIndexes has to run before GetIndex: it lays out the index list from
 * the keys definition and builds the id index, while a key index is filled from fDataList on first
 * use. fOpened holds the cookies with a moniker, oldest first, and steers the trimming in
 * ReleaseUnusedMonikers.
 */
#include "base/lib/Core/objects/rows/uMonikerPackage.h"

#include "base/lib/Core/backend/commands/Backend.EntityTypes.h"
#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/objects/rows/uPackageDataCollection.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/repos/uRepObj.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Scope.h"

#include <algorithm>
#include <cmath>

const char16_t* const SNxDataPackageInvalidCookie = u"DataPackageInvalidCookie";
const char16_t* const SNxDataPackageNotIndexed = u"DataPackageNotIndexed";
const char16_t* const SNxDataPackageInvalidIndex = u"DataPackageInvalidIndex %d";
// The arguments go in by position: the key's name first, then the class description, which may be
// empty.
const char16_t* const SNxPackageKeyNotFound = u"V package není klíč %s (%s)";
const char16_t* const SNxPackageIndexAdd = u"Do kľúča %s nie je možné pridať hodnotu.";
const char16_t* const SNxPackageKeyValue = u"Nie je možné vrátiť hodnotu kľúča %d.";
// Takes the filter text first and the message of the underlying failure last.
const char16_t* const SNxPackageFilterKey =
    u"Nie je možné filtrovať za \"%s\". Pokiaľ ide o filtrovanie za def. položku, je možné, že nemáte pre tento "
    u"kľúč aktivované načítanie dát. To je možné zapnúť v agende Definovateľné položky tlačidlom \"Načítať dáta\". "
    u"%s";
const char16_t* const SNxPackageIndexLoading = u"Načítanie dát kľúča - %s...";
const char16_t* const SNxPackageIndexLoadingCount = u"Načítanie dát kľúča - %s - %d";
const char16_t* const SNxPackageIndexSorting = u"Triedim kľúč - %s";
const char16_t* const SNxPackagePrimaryKey = u"Primárny kľúč";
const char16_t* const SNxPackageWaitCaption = u"Balíček - %s";

namespace {

// The kind of moniker the moniker service makes for a package item.
constexpr Integer cPackageMonikerKind = 3;
// Every so many items an index build reports its progress.
constexpr Integer cIndexProgressStep = 100000;

// Being noreturn, it lets a caller use it as a guard and go on without a return of its own.
[[noreturn]] void RaisePackageError(Integer ACode, const String& AText, TNxErrorSeverity ASeverity = esFatal) {
  throw NxError::Create(ACode, AText, ASeverity);
}

// The number of references to the object behind an interface, the caller's none.
Integer ReferenceCount(IInterface* AIntf) {
  // _AddRef returns the count with the new reference in it, so one is taken off: an object held
  // only by its package item gives 2 here and 1 as the result.
  const Integer count = AIntf->_AddRef();
  AIntf->_Release();
  return count - 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxPackageItem

void TNxPackageItem::SetKeyCount(Integer AValue) {
  // A negative count is taken as 0. With no keys left the item counts as not initialized, which
  // makes GetKey answer with an empty text instead of an index error.
  fKeys.resize(size_t(std::max<Integer>(AValue, 0)));
  fKeysInitialized = !fKeys.empty();
}

// ---------------------------------------------------------------------------
// TNxPackageIndex

TNxPackageIndex::TNxPackageIndex(TNxMonikerPackage* APackage, bool ACaseSensitive)
    : TNxIndex(ACaseSensitive), fPackage(APackage) {}

String TNxPackageIndex::IndexName() {
  // The name is fixed by the first call, so the display name has to be set before a build or a
  // failing add asks for it; RebuildIndexes sets it before anything is built.
  if (!fIndexNameKnown) {
    fIndexName = !fPackage->Description().empty() && !fKeyDisplayName.empty() ? fKeyDisplayName
                                                                               : String(SNxPackagePrimaryKey);
    fIndexNameKnown = true;
  }
  return fIndexName;
}

void TNxPackageIndex::SetActive(bool AValue) {
  // An index that is already active is not built again. To force a new build it has to be
  // deactivated or cleared first, as RebuildIndexes does.
  if (AValue == fActive) return;
  if (!AValue) {
    // The entries stay in memory until Clear runs; the next Build starts with one.
    fActive = false;
    return;
  }
  // Build clears the index and with it the mark, so the mark can only be set afterwards. If Build
  // throws, it stays unset.
  Build();
  fActive = true;
}

void TNxPackageIndex::Build() {
  fPackage->WaitWinStart(SNxPackageIndexLoading, {IndexName()});
  try {
    Clear();
    const Integer count = fPackage->Count();
    // Leaves a tenth of headroom for later adds: 1000 slots reserve 1100, 15 slots reserve 16.
    // Count includes emptied slots, so the figure can exceed what is really entered.
    SetCapacity(count + Integer(std::trunc(count * 0.1)));
    BeginBuild();
    Integer n = 0;
    for (Integer cookie = fPackage->GetFirstCookie(); cookie >= 0; cookie = fPackage->GetNextCookie(cookie)) {
      ++n;
      // n counts valid items, not cookies, so the text changes at the 100000th and 200000th item
      // however many slots are empty.
      if (n % cIndexProgressStep == 0) fPackage->WaitWinChangeText(SNxPackageIndexLoadingCount, {IndexName(), n});
      // An item without this key is in no key index (as one added while indexed): its
      // key comes in with its keys, and a delete finds nothing to leave behind.
      const TNxPackageItem* item = fPackage->fDataList[size_t(cookie)].get();
      // Key index k reads Keys()[k - 1] and so needs at least k keys: an item with two keys enters
      // key index 2 but not key index 3. The id index takes every valid item.
      if (fKeyIndex == 0 || size_t(fKeyIndex) <= item->Keys().size())
        AddKey(TNxMonikerPackage::IndexKeyOf(item, fKeyIndex), cookie);
    }
    fPackage->WaitWinChangeText(SNxPackageIndexLoadingCount, {IndexName(), n});
    EndBuild();
  } catch (...) {
    // The window is stopped on this path too, since the start above would otherwise stay unmatched
    // when the error leaves.
    fPackage->WaitWinStop();
    // A failed build leaves an empty, inactive index that a later build can fill.
    Clear();
    throw;
  }
  fPackage->WaitWinStop();
}

void TNxPackageIndex::DoEndBuild() {
  if (fPackage->OnProfilerEnterProc) fPackage->OnProfilerEnterProc(u"Index_DoEndBuild");
  fPackage->WaitWinStart(SNxPackageIndexSorting, {IndexName()});
  // Runs on leaving the scope, also when the base class throws, so the window and the profiler get
  // their closing calls in the reverse order of the opening ones. When called within Build, this
  // start and stop nest inside the pair there.
  TFinally atEnd([this] {
    fPackage->WaitWinStop();
    if (fPackage->OnProfilerExitProc) fPackage->OnProfilerExitProc(u"Index_DoEndBuild");
  });
  // The guard has to exist before this call, as it is the step that can take long or fail.
  TNxIndex::DoEndBuild();
}

void TNxPackageIndex::AddKey(const String& AKey, NativeInt ADataRef) {
  try {
    TNxIndex::AddKey(AKey, ADataRef);
  } catch (const std::exception& e) {
    // The new message puts the index name on the first line and the original reason on the second,
    // so the cause is not lost when the error code changes.
    throw NxError::ConvertTo(e, cNxErrDataPackageIndexAdd,
                             Format(SNxPackageIndexAdd, {IndexName()}) + u"\r\n" + NxError::MessageOf(e), esSerious);
  }
}

void TNxPackageIndex::Clear() {
  TNxIndex::Clear();
  // An emptied index must not pass for a complete one. With the mark gone, the next
  // SetActive(true) fills it from the items again.
  fActive = false;
}

// ---------------------------------------------------------------------------
// TNxMonikerPackage: items

TNxMonikerPackage::TNxMonikerPackage()
    : fKeysDefinition(CfxKeysDefinitionFactory::New()), fWaitWin(CFxWaitWinObjectFactory::New(nullptr)) {}

TNxMonikerPackage::~TNxMonikerPackage() {
  Clear();
  // Clear keeps the index objects when the package was indexed, so they are released here, while
  // the package they point back to still exists.
  fIndexesList.clear();
}

TNxPackageItem* TNxMonikerPackage::GetItem(Integer ACookie) {
  // The range test comes first, because the slot test would otherwise read outside the list. A
  // slot emptied by Delete or UndoAdd counts as invalid just as a number out of range does.
  if (ACookie < 0 || ACookie >= Count() || !fDataList[size_t(ACookie)])
    RaisePackageError(cNxErrDataPackageInvalidCookie, SNxDataPackageInvalidCookie);
  return fDataList[size_t(ACookie)].get();
}

TNxPackageIndex* TNxMonikerPackage::ActiveKeyIndex(Integer AKeyPosition) {
  // Entry 0 belongs to the ids, so key 0 lives in entry 1. The test for negatives below matters:
  // position -1 wraps round to entry 0 and would hand out the id index as a key index.
  const size_t entry = size_t(AKeyPosition) + 1;
  if (AKeyPosition < 0 || entry >= fIndexesList.size()) return nullptr;
  TNxPackageIndex* index = fIndexesList[entry].fIndex.get();
  // An inactive index is left alone by the writers, since its later build reads the current keys
  // from the items. Callers check fIndexed themselves.
  return index->Active() ? index : nullptr;
}

String TNxMonikerPackage::IndexKeyOf(const TNxPackageItem* AItem, Integer AKeyIndex) {
  // Key index 0 is the id; key index 3 reads Keys()[2], and a key the item does not have reads as
  // an empty text.
  if (AKeyIndex == 0) return AItem->OID();
  const size_t key = size_t(AKeyIndex) - 1;
  return key < AItem->Keys().size() ? AItem->Keys()[key] : String();
}

Integer TNxMonikerPackage::AddItem(const String& AOID, TIndexUndo& AUndo) {
  fDataList.push_back(std::make_unique<TNxPackageItem>(AOID));
  ++fUsedItemCount;
  // The new item is last in the list, so its slot number is its cookie: with five slots present it
  // gets 5, even when some of those are empty.
  const Integer cookie = Count() - 1;
  if (fIndexed) {
    try {
      // Entry 0 exists whenever fIndexed is set, because RebuildIndexes creates it before setting
      // the flag.
      TNxPackageIndex* ids = fIndexesList[0].fIndex.get();
      ids->AddKey(AOID, cookie);
      // Recorded only after the index took the key, so an undo never deletes an entry that this
      // add did not make.
      AUndo.fEntries.emplace_back(ids, AOID);
    } catch (...) {
      // The slot is emptied but stays in the list. If cookie 5 is refused, the next add gets 6.
      UndoAdd(cookie, AUndo);
      throw;
    }
  }
  return cookie;
}

void TNxMonikerPackage::UndoAdd(Integer ACookie, const TIndexUndo& AUndo) {
  // Newest entry first, the reverse of the order they went in.
  for (auto it = AUndo.fEntries.rbegin(); it != AUndo.fEntries.rend(); ++it) it->first->DeleteKey(it->second, ACookie);
  if (ACookie >= 0 && ACookie < Count() && fDataList[size_t(ACookie)]) {
    // Resets the slot rather than erasing it, since erasing would shift the cookies of later
    // items. The test above keeps the used count from dropping twice for one item.
    fDataList[size_t(ACookie)].reset();
    --fUsedItemCount;
  }
  RemoveOpened(ACookie);
}

void TNxMonikerPackage::FilterItem(Integer ACookie) {
  if (!OnFilterItem) return;
  bool accept = true;
  // The handler sees the item with its id and whatever keys the add gave it, already in the
  // indexes. The pointer is only good until a rejection deletes the item.
  OnFilterItem(GetItem(ACookie), accept);
  // The calling Add still returns the cookie of a rejected item, so a caller that uses a filter
  // has to ask IsValidCookie before using it.
  if (!accept) Delete(ACookie);
}

Integer TNxMonikerPackage::Add(const String& AOID) {
  TIndexUndo undo;
  const Integer cookie = AddItem(AOID, undo);
  FilterItem(cookie);
  return cookie;
}

Integer TNxMonikerPackage::Add(const std::vector<String>& AValues, Integer AIdIndex) {
  // One value alone is the id; no value at all holds no id and adds nothing.
  if (AValues.size() == 1) return Add(AValues[0]);
  if (AIdIndex < 0 || size_t(AIdIndex) >= AValues.size())
    throw EArgumentOutOfRangeException(Format(u"The object id position %d lies outside the %d values",
                                              {AIdIndex, Integer(AValues.size())}));
  TIndexUndo undo;
  const Integer cookie = AddItem(AValues[size_t(AIdIndex)], undo);
  try {
    std::vector<String> keys;
    // The other values close up around the id: for A, B, C with AIdIndex 1 the id is B, A becomes
    // key 0 and C key 1.
    for (size_t i = 0; i < AValues.size(); ++i)
      if (Integer(i) != AIdIndex) keys.push_back(AValues[i]);
    if (fIndexed)
      for (size_t k = 0; k < keys.size(); ++k)
        if (TNxPackageIndex* index = ActiveKeyIndex(Integer(k))) {
          // Only key indexes already built need the entry; the others pick the key up from the
          // item when they are built.
          index->AddKey(keys[k], cookie);
          undo.fEntries.emplace_back(index, keys[k]);
        }
    TNxPackageItem* item = GetItem(cookie);
    item->SetKeyCount(Integer(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) item->SetKey(Integer(k), keys[k]);
  } catch (...) {
    // Takes out the id entry as well as the keys entered so far, so a key that is refused leaves
    // no trace of the item but an empty slot.
    UndoAdd(cookie, undo);
    throw;
  }
  // Runs after the keys are stored, so that the filter can judge by them and a rejection can find
  // them to remove from the indexes.
  FilterItem(cookie);
  return cookie;
}

Integer TNxMonikerPackage::Add(TNxCustomRowBuffer* ABuffer, Integer AIdIndex) {
  std::vector<String> values;
  const Integer n = ABuffer->Structure()->FieldCount();
  // Field order is kept, so AIdIndex is a field number of the buffer's structure.
  for (Integer i = 0; i < n; ++i) values.push_back(ABuffer->GetDataAsString(i));
  return Add(values, AIdIndex);
}

Integer TNxMonikerPackage::Add(const TIntfPtr<IEntityValues>& AValues) {
  return Add(HostGiven(AValues)->GetBuffer()->Get(), AValues->GetObjIdIndex());
}

Integer TNxMonikerPackage::Add(TNxParameters* AParams, Integer AIdIndex) {
  std::vector<String> values;
  for (Integer i = 0; i < AParams->Count(); ++i) values.push_back(AParams->Params(i)->GetAsString());
  return Add(values, AIdIndex);
}

Integer TNxMonikerPackage::Add(const TIntfPtr<INxBusinessMoniker>& AMoniker) {
  TIndexUndo undo;
  const Integer cookie = AddItem(HostGiven(AMoniker)->GetOID(), undo);
  try {
    // The moniker is set before the keys are read, so that GetMoniker inside DoPopulateKeys finds
    // this one and does not make another.
    GetItem(cookie)->SetMoniker(AMoniker);
    // A moniker handed in counts towards the limits like one made here, but no trimming is
    // started; that waits for the next GetMoniker that makes one.
    fOpened.push_back(cookie);
    // The item is new, so its keys are added rather than changed, and the undo record collects
    // them for the catch below.
    DoPopulateKeys(cookie, true, &undo);
  } catch (...) {
    UndoAdd(cookie, undo);
    throw;
  }
  FilterItem(cookie);
  return cookie;
}

void TNxMonikerPackage::Delete(Integer ACookie) {
  TNxPackageItem* item = GetItem(ACookie);
  // The key indexes are visited only when the id entry was found and removed. This has to happen
  // before the slot is reset, because the id and keys to look for are read from the item.
  if (fIndexed && fIndexesList[0].fIndex->DeleteKey(item->OID(), ACookie) && item->KeysInitialized())
    for (Integer k = 1; k < IndexCount(); ++k) {
      TNxPackageIndex* index = fIndexesList[size_t(k)].fIndex.get();
      // Index k holds Keys()[k - 1], so an item with two keys is taken out of indexes 1 and 2
      // only.
      if (index->Active() && k - 1 < item->KeyCount()) index->DeleteKey(item->Keys()[size_t(k - 1)], ACookie);
    }
  fDataList[size_t(ACookie)].reset();
  --fUsedItemCount;
  RemoveOpened(ACookie);
}

void TNxMonikerPackage::Clear() {
  fDataList.clear();
  fUsedItemCount = 0;
  fOpened.clear();
  // An indexed package empties its active indexes but keeps the index objects for the next
  // RebuildIndexes; one not indexed drops them.
  if (fIndexed) {
    for (TIndexEntry& entry : fIndexesList)
      if (entry.fIndex->Active()) entry.fIndex->Clear();
  } else {
    fIndexesList.clear();
  }
  // After a Clear the package is not indexed, so later adds enter nothing into indexes until
  // RebuildIndexes is called.
  DeactivateIndexes();
}

TNxMonikerPackage* TNxMonikerPackage::CloneStructure() {
  // The caller owns the result. The description, the wait window and the event handlers are not
  // carried over.
  TNxMonikerPackage* clone = NxCreate<TNxMonikerPackage>();
  clone->fObjectSpace = fObjectSpace;
  clone->fBusinessObjectCLSID = fBusinessObjectCLSID;
  clone->fMaxMonikers = fMaxMonikers;
  clone->fMinMonikers = fMinMonikers;
  // Both packages hold the same definition object, not a copy of it.
  clone->fKeysDefinition = fKeysDefinition;
  return clone;
}

TNxMonikerPackage* TNxMonikerPackage::Clone() {
  // Held by a unique_ptr until the end, so that a throw while copying frees the half-filled clone.
  std::unique_ptr<TNxMonikerPackage> clone(CloneStructure());
  for (Integer cookie = GetFirstCookie(); cookie >= 0; cookie = GetNextCookie(cookie)) {
    const TNxPackageItem* source = fDataList[size_t(cookie)].get();
    auto copy = std::make_unique<TNxPackageItem>(source->OID());
    copy->SetKeyCount(source->KeyCount());
    for (Integer k = 0; k < source->KeyCount(); ++k) copy->SetKey(k, source->Keys()[size_t(k)]);
    // Items are appended without gaps, so cookies differ between the two: items at 0, 2 and 5
    // arrive at 0, 1 and 2. The filter is not run on them.
    clone->fDataList.push_back(std::move(copy));
    ++clone->fUsedItemCount;
  }
  // Done once after the copying, so the id index is built in one go instead of growing item by
  // item.
  if (fIndexed) clone->RebuildIndexes();
  return clone.release();
}

// ---------------------------------------------------------------------------
// Cookies

Integer TNxMonikerPackage::GetFirstCookie() { return GetNextCookie(-1); }

Integer TNxMonikerPackage::GetNextCookie(Integer ACookie) {
  // Counted in 64 bits: the step after the largest cookie must not wrap round.
  for (Int64 cookie = std::max<Int64>(Int64(ACookie) + 1, 0); cookie < Count(); ++cookie)
    if (fDataList[size_t(cookie)]) return Integer(cookie);
  return -1;
}

bool TNxMonikerPackage::IsValidCookie(Integer ACookie) {
  return ACookie >= 0 && ACookie < Count() && fDataList[size_t(ACookie)];
}

// ---------------------------------------------------------------------------
// Monikers

void TNxMonikerPackage::RemoveOpened(Integer ACookie) {
  // A cookie that is not listed is no error, which lets Delete, SetOID and UndoAdd call this
  // without checking whether the item had a moniker. Erasing keeps the rest in order of age.
  auto it = std::find(fOpened.begin(), fOpened.end(), ACookie);
  if (it != fOpened.end()) fOpened.erase(it);
}

TIntfPtr<INxBusinessMoniker> TNxMonikerPackage::GetMoniker(Integer ACookie) {
  TNxPackageItem* item = GetItem(ACookie);
  // A moniker already present is returned as it is; its place in fOpened does not move, so age
  // there means time of opening, not of last use.
  if (item->Moniker()) return item->Moniker();
  TIntfPtr<INxBusinessObject> object;
  // The handler may supply the object itself. Only when it leaves the reference empty is the
  // moniker service asked, by class and id.
  if (OnGetBusinessObject) OnGetBusinessObject(item->OID(), object);
  if (object) {
    item->SetMoniker(HostGiven(object->CreateMoniker()));
  } else {
    const TIntfPtr<INxBusinessMonikerService> service =
        HostGiven(IntfCast<INxBusinessMonikerService>(HostGiven(fObjectSpace)->GetAppContext()));
    const TIntfPtr<INxBusinessMoniker> moniker =
        HostGiven(service->CreateBusinessMoniker(fBusinessObjectCLSID, item->OID(), cPackageMonikerKind));
    // A moniker from the service is tied to the package's object space before the item keeps it.
    moniker->ConnectToObjectSpace(fObjectSpace);
    item->SetMoniker(moniker);
  }
  fOpened.push_back(ACookie);
  // This second reference protects the moniker being returned: the trimming below sees a count of
  // 2 and keeps it.
  TIntfPtr<INxBusinessMoniker> result = item->Moniker();
  // With the default limits, the 201st opened moniker starts a trim that aims for 100, so trimming
  // does not run again on each new one.
  if (Integer(fOpened.size()) > fMaxMonikers) ReleaseUnusedMonikers();
  return result;
}

void TNxMonikerPackage::ReleaseUnusedMonikers() {
  size_t i = 0;
  // Can end above the minimum when too many monikers have to stay. With 7, 3, 9 opened, a minimum
  // of 1 and 7 in use, 3 and 9 go and 7 remains.
  while (Integer(fOpened.size()) > fMinMonikers && i < fOpened.size()) {
    const Integer cookie = fOpened[i];
    TNxPackageItem* item = IsValidCookie(cookie) ? fDataList[size_t(cookie)].get() : nullptr;
    if (item && item->Moniker()) {
      // A plain pointer on purpose: a counted one would add a reference and make the moniker look
      // as if someone else held it.
      INxBusinessMoniker* moniker = item->Moniker().get();
      bool keep = ReferenceCount(moniker) > 1;
      if (!keep && moniker->GetBinded()) {
        const TIntfPtr<INxBusinessObject> object = moniker->GetBusinessObject();
        // An object that is new or updated holds changes that would be lost with its moniker, so
        // it stays even when nobody else refers to it.
        keep = object && (object->GetState().Contains(osNew) || object->GetState().Contains(osUpdated));
      }
      if (keep) {
        ++i;
        continue;
      }
      item->SetMoniker(nullptr);
    }
    // Also reached for a cookie whose item or moniker is already gone. i is not advanced, because
    // the next cookie moves into this place.
    fOpened.erase(fOpened.begin() + std::ptrdiff_t(i));
  }
}

TIntfPtr<INxBusinessMoniker> TNxMonikerPackage::GetMonikerWithKeys(Integer ACookie) {
  TIntfPtr<INxBusinessMoniker> moniker = GetMoniker(ACookie);
  const TIntfPtr<INxMonikerKeysFacet> holder = IntfCast<INxMonikerKeysFacet>(moniker);
  holder->SetKeysDefinition(fKeysDefinition);
  TNxPackageItem* item = GetItem(ACookie);
  TStringList values;
  const Integer n = fKeysDefinition->GetKeyDescriptions()->GetCount();
  // The list always has one value per key description: keys the item lacks are passed as empty
  // texts and keys beyond the descriptions are left out.
  for (Integer k = 0; k < n; ++k) values.Add(k < item->KeyCount() ? item->Keys()[size_t(k)] : String());
  holder->SetKeyValues(&values);
  return moniker;
}

// ---------------------------------------------------------------------------
// Ids and keys

String TNxMonikerPackage::GetOID(Integer ACookie) { return GetItem(ACookie)->OID(); }

void TNxMonikerPackage::SetOID(Integer ACookie, const String& AValue) {
  TNxPackageItem* item = GetItem(ACookie);
  if (item->OID() == AValue) return;
  // The index goes first, so that if it throws, the item still has its old id and moniker.
  if (fIndexed) fIndexesList[0].fIndex->ChangeKey(item->OID(), ACookie, AValue);
  item->SetOID(AValue);
  // The old moniker stands for the old object, so it is dropped and the next GetMoniker makes one
  // for the new id. The key values are left as they were.
  item->SetMoniker(nullptr);
  RemoveOpened(ACookie);
}

String TNxMonikerPackage::GetKey(Integer ACookie, Integer AKeyIndex) {
  TNxPackageItem* item = GetItem(ACookie);
  // An item without keys gives an empty text for whatever AKeyIndex is asked; the range check
  // applies only once it has keys.
  if (!item->KeysInitialized()) return String();
  if (AKeyIndex < 0 || AKeyIndex >= item->KeyCount())
    RaisePackageError(cNxErrDataPackageKeyValue, Format(SNxPackageKeyValue, {AKeyIndex}) + u"\r\n" +
                                                     Format(u"List index out of bounds (%d)", {AKeyIndex}));
  return item->Keys()[size_t(AKeyIndex)];
}

void TNxMonikerPackage::SetKey(Integer ACookie, Integer AKeyIndex, const String& AValue) {
  TNxPackageItem* item = GetItem(ACookie);
  // An item without keys yet takes one per key description.
  const Integer room = std::max(item->KeyCount(), fKeysDefinition->GetKeyDescriptions()->GetCount());
  // An item with one key and three descriptions accepts positions 0 to 2, so a key may be set
  // before the ones ahead of it.
  if (AKeyIndex < 0 || AKeyIndex >= room)
    RaisePackageError(cNxErrDataPackageKeyValue, Format(SNxPackageKeyValue, {AKeyIndex}) + u"\r\n" +
                                                     Format(u"List index out of bounds (%d)", {AKeyIndex}));
  // Tells whether the item already has a place for this key. If not, the index entry is an
  // addition and the item has to grow below.
  const bool had = AKeyIndex < item->KeyCount();
  const String old = had ? item->Keys()[size_t(AKeyIndex)] : String();
  if (had && old == AValue) return;
  if (fIndexed) {
    TNxPackageIndex* changed = nullptr;
    // Together with changed, this records what the indexes took, so that the catch can put them
    // back.
    std::vector<std::pair<TNxPackageIndex*, String>> added;
    try {
      if (TNxPackageIndex* index = ActiveKeyIndex(AKeyIndex)) {
        // A pair the index lacks is entered rather than lost.
        if (had && index->ChangeKey(old, ACookie, AValue)) {
          changed = index;
        } else {
          index->AddKey(AValue, ACookie);
          added.emplace_back(index, AValue);
        }
      }
      // The keys before it that the item did not have yet come in empty, as a build
      // would take them.
      for (Integer k = item->KeyCount(); k < AKeyIndex; ++k)
        if (TNxPackageIndex* index = ActiveKeyIndex(k)) {
          index->AddKey(String(), ACookie);
          added.emplace_back(index, String());
        }
    } catch (...) {
      // Additions are removed newest first, then the changed entry gets its old value back; the
      // item itself has not been touched yet.
      for (auto it = added.rbegin(); it != added.rend(); ++it) it->first->DeleteKey(it->second, ACookie);
      if (changed) changed->UndoChangeKey(AValue, ACookie, old);
      throw;
    }
  }
  // Only now, with the indexes settled, does the item change. Since the position lay beyond the
  // key count, this can only grow the list.
  if (!had) item->SetKeyCount(AKeyIndex + 1);
  item->SetKey(AKeyIndex, AValue);
}

// ANew set means that the keys are entered without looking for old entries, so it suits only an
// item whose keys are in no index yet. There is no outer undo record, as the item stays even when
// this fails.
void TNxMonikerPackage::PopulateKeys(Integer ACookie, bool ANew) { DoPopulateKeys(ACookie, ANew, nullptr); }

void TNxMonikerPackage::DoPopulateKeys(Integer ACookie, bool ANew, TIndexUndo* AUndo) {
  TNxPackageItem* item = GetItem(ACookie);
  // Without key descriptions there is nothing to compute, and the business object is not asked
  // for.
  if (fKeysDefinition->GetKeyDescriptions()->GetCount() == 0) {
    item->SetKeyCount(0);
    return;
  }
  TStringList keys;
  // The object is given the current key values as its starting list, and the result is compared
  // with the item's own keys further down.
  for (const String& key : item->Keys()) keys.Add(key);
  // May make a moniker and so trim others; the item pointer stays good, since trimming touches
  // monikers and not slots.
  const TIntfPtr<INxBusinessObject> object = HostGiven(HostGiven(GetMoniker(ACookie))->GetBusinessObject());
  object->PopulateKeys(&keys, fKeysDefinition);
  if (fIndexed) {
    // What this call changed, so that a key an index refuses leaves every index as it was.
    struct TChange {
      TNxPackageIndex* fIndex;
      bool fAdded;
      String fOld, fNew;
    };
    std::vector<TChange> changes;
    try {
      for (Integer k = 0; k < keys.Count(); ++k) {
        TNxPackageIndex* index = ActiveKeyIndex(k);
        if (!index) continue;
        const bool had = k < item->KeyCount();
        // For an item with two keys and a computed list of three, keys 0 and 1 are changed where
        // they differ and key 2 is added.
        if (ANew || !had) {
          index->AddKey(keys[k], ACookie);
          changes.push_back({index, true, String(), keys[k]});
        } else if (item->Keys()[size_t(k)] != keys[k]) {
          // A pair the index lacks is entered rather than lost.
          if (index->ChangeKey(item->Keys()[size_t(k)], ACookie, keys[k]))
            changes.push_back({index, false, item->Keys()[size_t(k)], keys[k]});
          else {
            index->AddKey(keys[k], ACookie);
            changes.push_back({index, true, String(), keys[k]});
          }
        }
      }
    } catch (...) {
      // Undone newest first, with an added pair deleted and a changed one turned back to its old
      // value.
      for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        if (it->fAdded)
          it->fIndex->DeleteKey(it->fNew, ACookie);
        else
          it->fIndex->UndoChangeKey(it->fNew, ACookie, it->fOld);
      throw;
    }
    // Hands the additions to the caller, whose own undo must cover them if a later step fails. In
    // the Add that passes a record every change is an addition, because it sets ANew.
    if (AUndo)
      for (const TChange& change : changes)
        if (change.fAdded) AUndo->fEntries.emplace_back(change.fIndex, change.fNew);
  }
  // The item is written last, so a throw above leaves its keys matching the restored indexes.
  item->SetKeyCount(keys.Count());
  for (Integer k = 0; k < keys.Count(); ++k) item->SetKey(k, keys[k]);
}

String TNxMonikerPackage::ClassDescription() {
  // The class's description from the repository; empty when it cannot be read.
  try {
    // Without an object space there is no repository to ask, and the error texts that use this
    // simply show an empty description.
    const TIntfPtr<INxApplicationContext> context = fObjectSpace ? fObjectSpace->GetAppContext() : nullptr;
    if (!context) return String();
    std::unique_ptr<TNxClassDescriptor, void (*)(TObject*)> descriptor(NxCreate<TNxClassDescriptor>(context),
                                                                      &TObject::Free);
    return descriptor->Open(fBusinessObjectCLSID, toReadOnly) ? descriptor->Description : String();
  } catch (const std::exception&) {
    return String();
  }
}

String TNxMonikerPackage::GetKeyByName(const String& AKeyName, Integer ACookie) {
  // The position among the key descriptions is also the position in the item's keys, which is why
  // it can go straight to GetKey.
  const Integer position = fKeysDefinition->GetKeyDescriptions()->IndexOfName(AKeyName);
  if (position < 0)
    RaisePackageError(cNxErrDataPackageKeyNotFound, Format(SNxPackageKeyNotFound, {AKeyName, ClassDescription()}));
  return GetKey(ACookie, position);
}

String TNxMonikerPackage::GetKeyByName(const String& AFilter, const String& AKeyName, Integer ACookie) {
  try {
    return GetKeyByName(AKeyName, ACookie);
  } catch (const NxError& e) {
    // An NxError keeps its code and severity and only its text is wrapped. Handlers are tried in
    // order, so this one stands before the general one.
    throw NxError::Create(e.ErrorCode(), Format(SNxPackageFilterKey, {AFilter, e.Message()}), e.Severity());
  } catch (const std::exception& e) {
    throw EPackageGetKeyByName(Format(SNxPackageFilterKey, {AFilter, NxError::MessageOf(e)}));
  }
}

String TNxMonikerPackage::GetKeyByExpression(const String& AKeyExpression, Integer ACookie) {
  const Integer position = GetKeyIndexByExpression(AKeyExpression);
  if (position < 0)
    RaisePackageError(cNxErrDataPackageKeyNotFound,
                      Format(SNxPackageKeyNotFound, {u"Expression=" + AKeyExpression, ClassDescription()}));
  return GetKey(ACookie, position);
}

Integer TNxMonikerPackage::GetKeyIndexByExpression(const String& AIndexExpression) {
  // Gives a key position counted from 0, not an index number; GetIndexByExpression does that step.
  return fKeysDefinition->GetKeyDescriptions()->IndexOfExpression(AIndexExpression);
}

// ---------------------------------------------------------------------------
// Indexes

void TNxMonikerPackage::RebuildIndexes() {
  // Clearing also takes the active marks away, so a key index used earlier is built afresh when it
  // is next asked for.
  for (TIndexEntry& entry : fIndexesList) entry.fIndex->Clear();
  if (fIndexesList.empty()) {
    // Ids are compared with case and may not repeat, unlike the key indexes below, which ignore
    // case and allow repeats unless the key is unique.
    auto ids = std::make_unique<TNxPackageIndex>(this, true);
    ids->SetKeyIndex(0);
    ids->SetAllowDuplicates(false);
    ids->SetKeyDataType(ktASCIIString);
    fIndexesList.push_back({String(), std::move(ids)});
  } else {
    fIndexesList[0].fIndex->SetActive(false);
  }
  TNxKeyDescriptions* keys = fKeysDefinition->GetKeyDescriptions();
  for (Integer k = 0; k < keys->GetCount(); ++k) {
    const TNxBusinessKeyDescRecord key = keys->GetItem(k);
    const size_t entry = size_t(k) + 1;
    // An existing index object is reused and given the new key's settings, so a pointer to it
    // stays good through a rebuild.
    if (entry < fIndexesList.size()) {
      fIndexesList[entry].fName = key.Name();
      fIndexesList[entry].fIndex->SetActive(false);
    } else {
      fIndexesList.push_back({key.Name(), std::make_unique<TNxPackageIndex>(this, false)});
    }
    TNxPackageIndex* index = fIndexesList[entry].fIndex.get();
    // Shifted by one because key index 0 means the id: description 0 gets key index 1.
    index->SetKeyIndex(k + 1);
    index->SetKeyDisplayName(key.DisplayName());
    index->SetAllowDuplicates(!key.Flags.Contains(kfUnique));
    index->SetKeyDataType(key.DataType);
  }
  // Drops indexes left from a longer definition: going from three keys to one cuts four entries to
  // two, and pointers to the dropped indexes end with them.
  fIndexesList.resize(size_t(keys->GetCount()) + 1);
  fIndexed = true;
  // The id index is built at once, because AddItem, Delete and SetOID write to entry 0 without
  // asking whether it is active.
  fIndexesList[0].fIndex->SetActive(true);
}

TNxPackageIndex* TNxMonikerPackage::GetIndex(Integer AIndex) {
  if (!fIndexed) RaisePackageError(cNxErrDataPackageNotIndexed, SNxDataPackageNotIndexed);
  if (AIndex < 0 || AIndex >= IndexCount())
    RaisePackageError(cNxErrDataPackageInvalidIndex, Format(SNxDataPackageInvalidIndex, {AIndex}));
  TNxPackageIndex* index = fIndexesList[size_t(AIndex)].fIndex.get();
  // The first request for a key index pays for its build; later ones return at once. A build that
  // fails throws from here and is tried again on the next request.
  index->SetActive(true);
  return index;
}

TNxPackageIndex* TNxMonikerPackage::IndexByName(const String& AIndexName) {
  if (!fIndexed) RaisePackageError(cNxErrDataPackageNotIndexed, SNxDataPackageNotIndexed);
  // The first name that matches, ignoring case, wins, and going through GetIndex means that the
  // index found is also built.
  for (size_t i = 0; i < fIndexesList.size(); ++i)
    if (SameText(fIndexesList[i].fName, AIndexName)) return GetIndex(Integer(i));
  NX_ASSERT(false, u"The package has no index of that name");
  return nullptr;
}

Integer TNxMonikerPackage::GetIndexByKeyIndex(Integer AKeyIndex) {
  if (!fIndexed) RaisePackageError(cNxErrDataPackageNotIndexed, SNxDataPackageNotIndexed);
  // Starts at 1 to pass over the id index. Key position 2 looks for key index 3; the sum is taken
  // in 64 bits so that the largest Integer does not overflow. The index found is not built here.
  for (Integer i = 1; i < IndexCount(); ++i)
    if (fIndexesList[size_t(i)].fIndex->KeyIndex() == Int64(AKeyIndex) + 1) return i;
  return -1;
}

Integer TNxMonikerPackage::GetIndexByExpression(const String& AIndexExpression) {
  const Integer key = GetKeyIndexByExpression(AIndexExpression);
  // An unknown expression gives -1 even on a package that is not indexed; a known one raises the
  // not-indexed error there.
  return key < 0 ? -1 : GetIndexByKeyIndex(key);
}

// ---------------------------------------------------------------------------
// Collections and the wait window

void TNxMonikerPackage::SetDefaultKeysDefinition(const TGUID& ABusinessObjectCLSID, TStrings* ADefaultKeys,
                                                 String& ADefaultKey,
                                                 const TIntfPtr<INxMonikerPackageCustomKeys>& ACustomKeys) {
  NX_ASSERT(ACustomKeys, u"The custom keys are required");
  NX_ASSERT(fObjectSpace, u"The package has no object space");
  // The class's keys are read from a dummy object, so no real object has to be loaded.
  const TIntfPtr<INxBusinessObject> dummy = fObjectSpace->GetDummyObject(ABusinessObjectCLSID);
  if (!dummy) RaiseIntfCastError();
  // No names: every key of the class.
  const TIntfPtr<INxKeysStructure> classKeys = IntfCast<INxBusinessClassKeys>(dummy)->GetKeysByNames(nullptr);
  Integer position = 0;
  // Only the yes or no matters; the position written by the search is not used.
  const auto isClassKey = [&](const String& AName) { return classKeys->IndexOfName(AName, position); };

  TStringList names;  // compares ignoring case
  if (ADefaultKeys) names.AddStrings(*ADefaultKeys);
  for (Integer i = 0; i < classKeys->GetCount(); ++i) {
    const PNxBusinessKeyDescRecord key = classKeys->GetDesc(i);
    // Names already asked for are not repeated, so the caller's keys keep their places at the
    // front.
    if ((key->Flags.Contains(kfDefault) || key->Flags.Contains(kfInternal)) && names.IndexOf(key->Name()) < 0)
      names.Add(key->Name());
  }
  // Comes before the check against the class, so names added here are filtered like the others.
  ACustomKeys->Add(&names);
  // Runs backwards because a deletion shifts the later names down. From Code, X, Name, where X is
  // no key of the class, Code and Name remain in that order.
  for (Integer i = names.Count() - 1; i >= 0; --i)
    if (!isClassKey(names[i])) names.Delete(i);
  // Added after the filtering, so it needs its own check against the class.
  if (names.IndexOf(ADefaultKey) < 0 && isClassKey(ADefaultKey)) names.Add(ADefaultKey);

  // The indexes are not touched here, so an indexed package needs RebuildIndexes afterwards to
  // follow the new keys.
  CfxKeysDefinitionFunc::SetKeys(fKeysDefinition, ABusinessObjectCLSID, &names, fObjectSpace);

  const TNxKeyDescriptions* keys = fKeysDefinition->GetKeyDescriptions();
  // Looks in the finished definition rather than in names, so the default key handed back is one
  // the definition really holds.
  if (keys->IndexOfName(ADefaultKey) >= 0) return;
  for (Integer i = 0; i < keys->Count(); ++i)
    if (const TNxBusinessKeyDescRecord key = keys->GetItem(i); !key.Flags.Contains(kfInternal)) {
      ADefaultKey = key.Name();
      return;
    }
}

void TNxMonikerPackage::FillCollection(TNxCustPackageDataCollection* ACollection) {
  // Notifications are held back while the collection is emptied and refilled; the matching end
  // call stands on both ways out.
  ACollection->BeginStopNotifyLinks();
  try {
    ACollection->Clear();
    for (Integer cookie = GetFirstCookie(); cookie >= 0; cookie = GetNextCookie(cookie)) ACollection->AddCookie(cookie);
  } catch (...) {
    ACollection->EndStopNotifyLinks();
    throw;
  }
  ACollection->EndStopNotifyLinks();
}

void TNxMonikerPackage::SetWaitWin(const TIntfPtr<INxWaitWinObject>& AValue) {
  if (fObjectSpace)
    if (const TIntfPtr<INxApplicationContext> context = fObjectSpace->GetAppContext()) {
      void* found = nullptr;
      // The context is asked through the object space, so a package without one takes the window
      // unchecked.
      if (context->TryGetExtension(INxInteractiveACe::IID, &found) && found) {
        const TIntfPtr<INxInteractiveACe> interactive =
            TIntfPtr<INxInteractiveACe>::Attach(static_cast<INxInteractiveACe*>(found));
        // The window set before stays in place; it is not cleared.
        if (!interactive->GetIsInteractive()) return;
      }
    }
  fWaitWin = AValue;
}

void TNxMonikerPackage::WaitWinStart(const String& AText) {
  // Without a window the call does nothing, so the index code can report progress unconditionally.
  if (fWaitWin) fWaitWin->Start(Format(SNxPackageWaitCaption, {fDescription}), AText, 0, 0);
}

// The text is formatted here and handed on finished, so a percent sign inside an index name is not
// read as a placeholder again.
void TNxMonikerPackage::WaitWinStart(const String& AText, TVarRecs AParams) { WaitWinStart(Format(AText, AParams)); }

void TNxMonikerPackage::WaitWinChangeText(const String& AText) {
  if (fWaitWin) fWaitWin->SetText(AText);
}

void TNxMonikerPackage::WaitWinChangeText(const String& AText, TVarRecs AParams) {
  WaitWinChangeText(Format(AText, AParams));
}

void TNxMonikerPackage::WaitWinStop() {
  // Each start needs one stop; the index code guarantees this with its catch block and its scope
  // guard.
  if (fWaitWin) fWaitWin->Stop(100);
}
