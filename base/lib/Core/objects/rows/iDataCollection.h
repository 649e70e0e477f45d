// The interfaces of data collections: the row sets behind the datasets of the dataset
// layer. A collection owns its data items (uDataItems) and has no cursor of its own; a
// navigator (uDataCollectionNavigator) is its cursor.
#pragma once

#include "base/lib/Core/model/iBusinessKeys.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/iGenericsSpecializedCollections.h"
#include "nx/zud/text/uClasses.h"
#include "platform/classes/Classes.h"

#include <functional>

class TNxDataItem;
class TNxParameter;
class TDataSet;
class INxKeysDefinition;

// What an item tells its collection, in this order of values.
enum TNxDataItemEventType : Byte { deRemove = 0, deInsert, deChangeKey, deDeleteData, deChangeGroupKey };

// Which way a page of rows is prefetched from the current row.
enum TNxPrefetchDirection : Byte { PrefetchPrev = 0, PrefetchNext };

// The items of a collection by reference; the list never frees them.
using INxDataItemList = INxList<TNxDataItem*>;

// Called with an item that is about to leave the collection's list.
using TNxDataItemNotifyEvent = std::function<void(TNxDataItem* AItem)>;

// Error codes of collections and navigators (NxError, severity esFatal).
constexpr Integer cNxErrIndexOutOfBounds = 3400;
constexpr Integer cNxErrBookmarkNotFound = 3401;
constexpr Integer cNxErrDataCollectionNotConnected = 3403;
constexpr Integer cNxErrKeyDataTypeCannotBeChanged = 3406;
constexpr Integer cNxErrKeyDataTypeInvalid = 3407;
constexpr Integer cNxErrDataCollectionInvalidOrder = 3408;

class INxCustomDataCollection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{84E71E07-00AB-420F-B0FA-2522C5E6F170}");
  virtual void ItemNotify(TNxDataItem* AItem, TNxDataItemEventType AEvent) = 0;
  // The cursor operations: a collection is moved through a navigator; these raise
  // "not implemented".
  virtual TNxDataItem* CurrentItem() = 0;
  virtual bool GotoID(const String& AOID) = 0;
  virtual bool ExistsID(const String& AOID) = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveLast() = 0;
  virtual bool MovePrev() = 0;
  virtual bool MoveNext() = 0;
  virtual bool FindInSort(const String& ASortValue) = 0;

  virtual Integer AddItem(TNxDataItem* Item) = 0;
  virtual void InsertItem(Integer Index, TNxDataItem* Item) = 0;
  virtual void RegisterLink(const TNxNotifyEvent& EventProc, bool Register) = 0;
  virtual Integer IndexOf(TNxDataItem* Item) = 0;
  virtual bool Exists(const TBytes& Item) = 0;
  virtual Integer IndexOfKey(const String& AKey, bool Partial, bool Approx) = 0;
  virtual Integer Remove(TNxDataItem* Item) = 0;
  virtual void Exchange(Integer Index1, Integer Index2) = 0;
  virtual void Move(Integer CurIndex, Integer NewIndex) = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Clear() = 0;
  virtual void BeginGroupUpdate() = 0;
  virtual void EndGroupUpdate() = 0;
  virtual void SortedSoftly() = 0;
  virtual Integer RecordCount() = 0;
  virtual bool IsEmpty() = 0;
  virtual bool Seek(const String& AKey, TNxSeekFlags AFlags, TBytes& DataBookmark) = 0;
  virtual bool SeekID(const String& AID, TBytes& DataBookmark) = 0;
  // The item of a bookmark: "Invalid bookmark" for a malformed one, NxError 3401 for
  // one whose item is not in this collection.
  virtual void GetDataItemByBookmark(const TBytes& ABookmark, TNxDataItem*& DataItem) = 0;
  virtual Integer GetDataItemIndexByOID(const String& AOID) = 0;
  virtual TIntfPtr<INxDataItemList> GetAllItems() = 0;
  virtual bool GetSorted() = 0;
  virtual void SetSorted(bool Value) = 0;
  virtual bool GetDescendingOrder() = 0;
  virtual void SetDescendingOrder(bool Value) = 0;
  virtual Integer GetCount() = 0;
  virtual TObject* GetDataPointer() = 0;
  virtual void SetDataPointer(TObject* Value) = 0;
  virtual String GetGroupKeyName() = 0;
  virtual void SetGroupKeyName(const String& Value) = 0;
  virtual Integer GetOrder() = 0;
  virtual void SetOrder(Integer Value) = 0;
  virtual bool GetGrouped() = 0;
  virtual void SetGrouped(bool Value) = 0;
  virtual TDataSet* GetDataset() = 0;
  virtual TNxDataItem* GetItem(Integer AIndex) = 0;
  virtual TIntfPtr<INxKeysDefinition> GetKeysDefinition() = 0;
  virtual void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& Value) = 0;
  virtual String GetKeyTitle() = 0;
  virtual void SetKeyTitle(const String& Value) = 0;
  virtual bool GetCheckBeforeSort() = 0;
  virtual void SetCheckBeforeSort(bool Value) = 0;
  virtual TNxKeyDataType GetKeyDataType() = 0;
  virtual void SetKeyDataType(TNxKeyDataType Value) = 0;
  virtual TNotifyEvent GetOnDataChange() = 0;
  virtual void SetOnDataChange(const TNotifyEvent& Value) = 0;
  virtual TNxDataItemNotifyEvent GetOnDeleteDataItem() = 0;
  virtual void SetOnDeleteDataItem(const TNxDataItemNotifyEvent& Value) = 0;
  virtual String GetOrderKeyName() = 0;
  virtual void PostFinished(TNxDataItem* AValue) = 0;
  virtual void SetMaxCapacity(Integer AValue) = 0;
  virtual void FillAllIDToParam(TNxParameter* AParam) = 0;
  virtual TNxDataItem* GetItemFromMemory(const String& AID) = 0;
  virtual Integer GetOptimalPageItemsCount() = 0;
};

class INxDataCollection : public virtual INxCustomDataCollection {
 public:
  NX_INTERFACE_GUID("{1A252A19-BF0E-4372-8108-214565C8773A}");
  // Asks the collection to load the data of a page of rows around AItem.
  virtual void Prefetch(Integer AItem, TNxPrefetchDirection ADirection) = 0;
};
