// The data collection: the in-memory row set behind a dataset. An ordered list of data
// items that it owns, with change notification to its owner and to any number of links
// (the navigators), group numbers over runs of rows with the same group key, a prefetch
// hook for pages of rows, and its order: sorting by one key of a key definition or by
// object id, with cached comparers, binary key search and seeking by prefix or nearest
// position. The collection has no cursor; a navigator is its cursor.
#pragma once

#include "base/lib/Core/objects/rows/iDataCollection.h"
#include "base/lib/Core/model/uBusinessKeys.h"
#include "base/lib/Core/objects/rows/uDataItems.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

#include <array>
#include <vector>

extern const char16_t* const SNxSortingCollection;       // "Radenie kolekcie..."
extern const char16_t* const SNxSortingCollectionByKey;  // "podľa kľúča: %s"

// The base of the collections: links, the owner's slot and events, the dataset.
class TNxDataItemCollection : public TNxInterfacedObject {
 public:
  explicit TNxDataItemCollection(TDataSet* ADataset);

 protected:
  TIntfPtr<INxNotifyEventList> fLinks;
  TObject* fDataPointer = nullptr;
  TNotifyEvent fOnDataChange;
  TNxDataItemNotifyEvent fOnDeleteDataItem;
  TDataSet* fDataset;
};

class TNxDataCollection : public TInterfaced<TNxDataItemCollection, INxCustomDataCollection, INxDataCollection> {
 public:
  // Orders two items by their keys (then ids) under one key data type and direction.
  class TNxDataItemCustomComparer : public TInterfaced<TInterfacedObject, IComparer<TNxDataItem*>> {
   public:
    explicit TNxDataItemCustomComparer(bool ADescOrder) : fDescOrder(ADescOrder) {}
    // Items whose key cannot be computed sort after the others; equal keys by id.
    Integer Compare(TNxDataItem* const& Left, TNxDataItem* const& Right) override;

   protected:
    virtual Integer CompareKeys(const String& Key1, const String& Key2) = 0;

   private:
    bool fDescOrder;
  };
  class TNxDataItemStringComparer : public TNxDataItemCustomComparer {
    using TNxDataItemCustomComparer::TNxDataItemCustomComparer;
    Integer CompareKeys(const String& Key1, const String& Key2) override;
  };
  class TNxDataItemASCIIComparer : public TNxDataItemCustomComparer {
    using TNxDataItemCustomComparer::TNxDataItemCustomComparer;
    Integer CompareKeys(const String& Key1, const String& Key2) override;
  };
  class TNxDataItemIntegerComparer : public TNxDataItemCustomComparer {
    using TNxDataItemCustomComparer::TNxDataItemCustomComparer;
    Integer CompareKeys(const String& Key1, const String& Key2) override;
  };
  class TNxDataItemFloatComparer : public TNxDataItemCustomComparer {
    using TNxDataItemCustomComparer::TNxDataItemCustomComparer;
    Integer CompareKeys(const String& Key1, const String& Key2) override;
  };
  // The comparers, each made on first use and kept for the collection's life: string,
  // ASCII, integer and float, each ascending then descending.
  struct TNxComparerCache {
    std::array<TIntfPtr<IComparer<TNxDataItem*>>, 8> fComparers;
  };

  explicit TNxDataCollection(TDataSet* ADataset);
  // Frees the items the collection owns, in index order.
  void BeforeDestruction() override;

  // --- item events and notification
  void ItemNotify(TNxDataItem* AItem, TNxDataItemEventType AEvent) override;
  virtual void DataChanged();
  virtual void GroupsChanged();
  virtual void UpdateGroupIDs(Integer AFromIndex);
  // A new, free item of the collection's item class; nil here.
  virtual TNxDataItem* CreateDataItem() { return nullptr; }
  virtual void Sort();
  // Wait hooks around a long operation; empty here.
  virtual void WaitWinStart(const String& AText) {}
  virtual void WaitWinChangeText(const String& AText) {}
  virtual void WaitWinStop() {}
  void BeginStopNotifyLinks() { ++fStopNotifyLinks; }
  // Calls every link once when the last bracket closes.
  void EndStopNotifyLinks();

  // --- the cursor operations: "not implemented"
  TNxDataItem* CurrentItem() override;
  bool GotoID(const String& AOID) override;
  bool ExistsID(const String& AOID) override;
  void MoveFirst() override;
  void MoveLast() override;
  bool MovePrev() override;
  bool MoveNext() override;
  bool FindInSort(const String& ASortValue) override;
  void SetMaxCapacity(Integer AValue) override;

  // --- items
  Integer AddItem(TNxDataItem* Item) override;
  void InsertItem(Integer Index, TNxDataItem* Item) override;
  void RegisterLink(const TNxNotifyEvent& EventProc, bool Register) override;
  Integer IndexOf(TNxDataItem* Item) override;
  bool Exists(const TBytes& Item) override;
  Integer Remove(TNxDataItem* Item) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;
  void Delete(Integer Index) override;
  void Clear() override;
  void BeginGroupUpdate() override { ++fGroupUpdateCount; }
  void EndGroupUpdate() override;
  Integer RecordCount() override { return GetCount(); }
  bool IsEmpty() override { return GetCount() == 0; }
  Integer GetCount() override { return fItems->GetCount(); }
  // NxError 3400 "IndexOutOfBounds" outside 0 .. Count - 1.
  TNxDataItem* GetItem(Integer AIndex) override;
  TIntfPtr<INxDataItemList> GetAllItems() override;
  void FillAllIDToParam(TNxParameter* AParam) override;
  TNxDataItem* GetItemFromMemory(const String& AID) override;
  void PostFinished(TNxDataItem* AValue) override {}
  Integer GetOptimalPageItemsCount() override { return 60; }
  void Prefetch(Integer AItem, TNxPrefetchDirection ADirection) override;
  virtual bool NeedPrefetch(Integer AItem, TNxPrefetchDirection ADirection) { return false; }
  virtual void PrefetchItems(const std::vector<TNxDataItem*>& AItems) {}

  // --- order, sorting and key search
  void SortedSoftly() override;
  Integer IndexOfKey(const String& AKey, bool Partial, bool Approx) override;
  bool Seek(const String& AKey, TNxSeekFlags AFlags, TBytes& DataBookmark) override;
  bool SeekID(const String& AID, TBytes& DataBookmark) override;
  void GetDataItemByBookmark(const TBytes& ABookmark, TNxDataItem*& DataItem) override;
  Integer GetDataItemIndexByOID(const String& AOID) override;
  bool GetSorted() override { return fSorted; }
  void SetSorted(bool Value) override;
  bool GetDescendingOrder() override { return fDescendingOrder; }
  void SetDescendingOrder(bool Value) override;
  Integer GetOrder() override { return fOrder; }
  void SetOrder(Integer Value) override;
  TNxKeyDataType GetKeyDataType() override { return fKeyDataType; }
  void SetKeyDataType(TNxKeyDataType Value) override;
  TIntfPtr<INxKeysDefinition> GetKeysDefinition() override { return fKeysDefinition; }
  void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& Value) override;
  String GetKeyTitle() override { return fKeyTitle; }
  void SetKeyTitle(const String& Value) override { fKeyTitle = Value; }
  bool GetCheckBeforeSort() override { return fCheckBeforeSort; }
  void SetCheckBeforeSort(bool Value) override { fCheckBeforeSort = Value; }
  String GetOrderKeyName() override { return fOrderKeyName; }

  // --- properties
  TObject* GetDataPointer() override { return fDataPointer; }
  void SetDataPointer(TObject* Value) override { fDataPointer = Value; }
  String GetGroupKeyName() override { return fGroupKeyName; }
  void SetGroupKeyName(const String& Value) override;
  bool GetGrouped() override { return fGrouped; }
  void SetGrouped(bool Value) override;
  TDataSet* GetDataset() override { return fDataset; }
  TNotifyEvent GetOnDataChange() override { return fOnDataChange; }
  void SetOnDataChange(const TNotifyEvent& Value) override { fOnDataChange = Value; }
  TNxDataItemNotifyEvent GetOnDeleteDataItem() override { return fOnDeleteDataItem; }
  void SetOnDeleteDataItem(const TNxDataItemNotifyEvent& Value) override { fOnDeleteDataItem = Value; }

  // The comparer of a key data type and direction; nil for ktUnknown and ktCurrency.
  TIntfPtr<IComparer<TNxDataItem*>> GetComparer(TNxKeyDataType AKeyDataType, bool ADescending);

 protected:
  // This collection as its items see it.
  INxCustomDataCollection* Self() { return static_cast<INxCustomDataCollection*>(this); }
  // Puts an item at its key position; returns its index.
  Integer InsertSorted(TNxDataItem* Item);

 private:
  // Calls every link, in registration order.
  void CallLinks();
  void UpdateOrderKey();
  void Resort();
  // Item AIndex's key against AKey (cut to AKey's length when APartial); an item whose
  // key cannot be computed counts as greater.
  Integer CompareItemKey(Integer AIndex, const String& AKey, bool APartial);

  TIntfPtr<INxDataItemList> fItems;
  bool fSorted = false;
  Integer fOrder = -1;
  TNxKeyDataType fKeyDataType = ktString;
  TIntfPtr<INxKeysDefinition> fKeysDefinition;
  String fOrderKeyName;
  String fGroupKeyName;
  bool fGrouped = false;
  Integer fGroupUpdateCount = 0;
  Integer fStopNotifyLinks = 0;
  bool fDescendingOrder = false;
  String fKeyTitle;
  bool fCheckBeforeSort = false;
  TNxComparerCache fComparers;
};
