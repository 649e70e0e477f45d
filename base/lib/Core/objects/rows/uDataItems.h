// Data items: the rows of a data collection. TNxDataItem is the abstract row that knows
// its collection, its key, its group and its multi-select mark; TNxMonikerData is the row
// bound to one business object through its moniker, turning every row operation into
// calls on that object. Also the item list and the data bookmark of an item.
#pragma once

#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/objects/rows/iDataCollection.h"
#include "nx/zud/runtime/iProfiler.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/Scope.h"

#include <functional>

NX_DECLARE_EXCEPTION(EBookmark, Exception);

extern const char16_t* const SNxInvalidBookmark;  // "Invalid bookmark"

// A row of a data collection. Not reference counted: its owning collection frees it (with
// TObject::Free, so BeforeDestruction tells the collection first).
class TNxDataItem : public TInterfaced<TNxNoRefCountObject, INxProfilerInjection2> {
 public:
  TNxDataItem() = default;
  ~TNxDataItem() override;
  // Tells the collection that the item leaves it.
  void BeforeDestruction() override;

  // The owning collection; nil while the item belongs to none. The reference is not
  // counted: a collection frees the items it owns before it goes.
  INxCustomDataCollection* Collection() const { return fCollection; }
  // Moves the item: the old collection removes it, the new one adds it.
  void SetCollection(INxCustomDataCollection* Value);
  // Sets the owner without telling anyone; for collections taking or releasing an item.
  void SetCollectionField(INxCustomDataCollection* Value) { fCollection = Value; }

  bool Selected() const { return fSelected; }
  void SetSelected(bool Value) { fSelected = Value; }
  Integer GroupID() const { return fGroupID; }
  void SetGroupID(Integer Value) { fGroupID = Value; }
  String Key() { return GetKey(); }
  String GroupKey() { return GetGroupKey(); }
  String ID() { return GetID(); }

  // The item's key under the owning collection's current order.
  virtual String GetKey() = 0;
  // The owning collection's group key name; empty without a collection.
  virtual String GetGroupKeyName();
  virtual String GetGroupKey() { return String(); }
  virtual void GetFieldValues(TNxParameters* AParams) = 0;
  virtual void SetFieldValues(TNxParameters* AParams) = 0;
  virtual void Refresh() = 0;
  virtual void Save() = 0;
  virtual void Delete() = 0;
  // The name of the field at fault; the base passes: Msg empty, ACanSave as given.
  virtual String Validate(String& Msg, bool& ACanSave);
  virtual bool ValidateDelete(String& Msg, bool& ACanDelete);
  virtual String GetID() { return String(); }
  virtual String GetAdditionalKey(Integer AIndex) { return String(); }
  virtual String GetAdditionalKeyByName(const String& AName) { return String(); }
  virtual String GetAdditionalKeyByExpression(const String& AExpression) { return String(); }
  virtual String GetDisplayName() { return String(); }
  virtual bool NeedRefreshBeforeEdit() { return true; }
  // The 8 bytes of the item's address: valid while the item lives, and turned back
  // into an item only by a collection that finds it among its own.
  virtual TBytes AsDataBookmark();

  // Tells the owning collection (when there is one) about a change of the item.
  void NotifyCollection(TNxDataItemEventType Event);

  // INxProfilerInjection2: the class id is not used.
  void SetProfiler2(const TIntfPtr<INxProfiler>& AValue, const String& APackedClsid) override;

 protected:
  template <class>
  friend class TProfilerScope;
  void ProfilerEnter(const String& AMethod);
  void ProfilerExit(const String& AMethod);

 private:
  INxCustomDataCollection* fCollection = nullptr;
  bool fSelected = false;
  Integer fGroupID = 0;
  TIntfPtr<INxProfiler> fProfiler;
};

// The address a data bookmark holds: "Invalid bookmark" (EBookmark) unless it has 8
// bytes. The address is a token to look up among live items, never to be followed.
NativeUInt DataBookmarkAddress(const TBytes& ABookmark);
// Whether the bookmark names that item (false for a malformed bookmark).
bool DataBookmarkIs(const TBytes& ABookmark, const TNxDataItem* AItem);

// The stored version of an object in its table: True with AVersion when its row was
// read, False when there is none. The object-space helpers install the reader.
using TNxObjectVersionReader = std::function<bool(const TIntfPtr<INxObjectSpace>& AObjectSpace,
                                                  const TGUID& APersistClsid, const String& AId, Integer& AVersion)>;
// Puts a reader in place (an empty one removes it); returns the previous one.
TNxObjectVersionReader SetObjectVersionReader(TNxObjectVersionReader AReader);

// A row bound to a business object through its moniker.
class TNxMonikerData : public TNxDataItem {
 public:
  void GetFieldValues(TNxParameters* AParams) override;
  void SetFieldValues(TNxParameters* AParams) override;
  // Reloads a loaded, not new object.
  void Refresh() override;
  void Save() override;
  void Delete() override;
  String Validate(String& Msg, bool& ACanSave) override;
  bool ValidateDelete(String& Msg, bool& ACanDelete) override;
  String GetID() override { return GetMonikerOID(); }
  String GetDisplayName() override;
  // True when the version stored in the object's row differs from the loaded one.
  bool NeedRefreshBeforeEdit() override;

  virtual TIntfPtr<INxBusinessMoniker> GetMoniker() = 0;
  virtual String GetMonikerOID() = 0;
  virtual bool HasMoniker() = 0;
  // Called after field values were written, after Save and after a Refresh that reloaded.
  virtual void DataChanged() {}

  TIntfPtr<INxBusinessMoniker> Moniker() { return GetMoniker(); }
  String MonikerOID() { return GetMonikerOID(); }
  // The object's error text; AErrorFld receives the field in error.
  String GetErrorMsg(String& AErrorFld);

 protected:
  TIntfPtr<INxBusinessObject> BusinessObject();
};

class CFxDataItemListFactory {
 public:
  CFxDataItemListFactory() = delete;
  // A new, empty list of item references.
  static TIntfPtr<INxDataItemList> New();
};
