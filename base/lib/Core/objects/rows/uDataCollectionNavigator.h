// The navigator: the cursor over a data collection. It keeps the current row as an index
// and as the item itself, knows whether it stands before the first or after the last
// row, follows the collection's changes through a registered link, and asks the
// collection to prefetch a page of rows whenever the current row moves.
#pragma once

#include "base/lib/Core/objects/rows/iDataCollection.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/data/DB.h"

enum TNxNavigatorStatus : Byte { nsBrowse = 0, nsBOF, nsEOF, nsDeleted };

class INxDataCollectionNavigator : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D60A913E-50B7-4F25-89C5-F4942A29BBCD}");
  virtual bool InternalFirstGotoID(Integer& fRecno, const String& fIDForOpen) = 0;
  virtual void SetPositionToID(Integer& fRecno, const String& AID) = 0;
  virtual void SetChanged(const String& AId) = 0;
  virtual void Refresh() = 0;
  virtual void Resync() = 0;
  virtual void MoveFirst() = 0;
  virtual void MovePrev() = 0;
  virtual void MoveNext() = 0;
  virtual void MoveLast() = 0;
  virtual void Move(Integer Rows) = 0;
  virtual void MoveFirstBeforeClose() = 0;
  virtual void MoveToNavigatorCountIncOne() = 0;
  virtual bool FindInSort(const String& ASortValue) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsBOF() = 0;
  virtual bool IsEOF() = 0;
  virtual void GotoBookmark(const TBytes& ABookmark, Integer& fRecNo) = 0;
  virtual TIntfPtr<INxCustomDataCollection> GetCollection() = 0;
  virtual void SetCollection(const TIntfPtr<INxCustomDataCollection>& Value) = 0;
  virtual Integer GetCurrent() = 0;
  virtual void SetCurrent(Integer Value) = 0;
  virtual TNxDataItem* GetBookmark() = 0;
  virtual void SetBookmark(TNxDataItem* Value) = 0;
  virtual TNxDataItem* GetCurrentItem() = 0;
  virtual Integer GetCount() = 0;
  virtual TNxNavigatorStatus GetStatus() = 0;
  virtual TBytes GetBookmarkDelphi() = 0;
  virtual void SetBookmarkDelphi(const TBytes& Value) = 0;
  virtual TNotifyEvent GetOnSynchronize() = 0;
  virtual void SetOnSynchronize(const TNotifyEvent& Value) = 0;
  virtual void MoveToBOF() = 0;
  virtual void MoveToEOF() = 0;
  virtual void MovePrevAndGetResult(TGetResult& Result) = 0;
  virtual void ClearBookmark() = 0;
};

class TNxNavigator : public TNxInterfacedObject {
 public:
  // Disconnects the link from the collection.
  void BeforeDestruction() override;

  TNxNavigatorStatus Status() const { return fStatus; }
  virtual void SetCollection(const TIntfPtr<INxCustomDataCollection>& Value) = 0;
  virtual void Synchronize(TObject* Sender) = 0;

 protected:
  // The status s; a change is remembered until the next positioning.
  void SetStatus(TNxNavigatorStatus s);
  // NxError 3403 "DataCollectionNotConnected" without a collection.
  void CheckConnected();
  // The handler the collection calls on every data change.
  void LinkChanged(TObject* Sender);
  TNxNotifyEvent Link() { return TNxNotifyEvent::Of<&TNxNavigator::LinkChanged>(this); }

  TNxNavigatorStatus fStatus = nsBrowse;
  bool fStatusChanged = false;
  TIntfPtr<INxCustomDataCollection> fCollection;
  TNotifyEvent fOnSynchronize;
};

class TNxDataCollectionNavigator : public TInterfaced<TNxNavigator, INxDataCollectionNavigator> {
 public:
  void SetCollection(const TIntfPtr<INxCustomDataCollection>& Value) override;
  void Synchronize(TObject* Sender) override;

  virtual void DoMove(Integer Rows);
  virtual TNxDataItem* DoRefresh();
  virtual Integer DoResync();

  // INxDataCollectionNavigator
  bool InternalFirstGotoID(Integer& fRecno, const String& fIDForOpen) override;
  void SetPositionToID(Integer& fRecno, const String& AID) override;
  void SetChanged(const String& AId) override;
  void Refresh() override;
  void Resync() override;
  void MoveFirst() override;
  void MovePrev() override { Move(-1); }
  void MoveNext() override { Move(1); }
  void MoveLast() override;
  void Move(Integer Rows) override;
  void MoveFirstBeforeClose() override;
  void MoveToNavigatorCountIncOne() override { Move(GetCount() + 1); }
  bool FindInSort(const String& ASortValue) override;
  bool IsEmpty() override { return fCollection->IsEmpty(); }
  bool IsBOF() override { return fStatus == nsBOF || IsEmpty(); }
  bool IsEOF() override { return fStatus == nsEOF || IsEmpty(); }
  void GotoBookmark(const TBytes& ABookmark, Integer& fRecNo) override;
  TIntfPtr<INxCustomDataCollection> GetCollection() override { return fCollection; }
  Integer GetCurrent() override { return fCurrent; }
  // NxError 3400 outside the rows; prefetches around the new row.
  void SetCurrent(Integer Value) override;
  TNxDataItem* GetBookmark() override { return fBookmark; }
  // NxError 3401 when the item is not a row of the collection.
  void SetBookmark(TNxDataItem* Value) override;
  TNxDataItem* GetCurrentItem() override;
  Integer GetCount() override { return fCollection->GetCount(); }
  TNxNavigatorStatus GetStatus() override { return fStatus; }
  // The current row as a data bookmark; needs a current row.
  TBytes GetBookmarkDelphi() override;
  // "Invalid bookmark" for a malformed one; NxError 3401 for one that names no row.
  void SetBookmarkDelphi(const TBytes& Value) override;
  TNotifyEvent GetOnSynchronize() override { return fOnSynchronize; }
  void SetOnSynchronize(const TNotifyEvent& Value) override { fOnSynchronize = Value; }
  void MoveToBOF() override;
  void MoveToEOF() override;
  void MovePrevAndGetResult(TGetResult& Result) override;
  void ClearBookmark() override {}

 private:
  // The row a data bookmark names: NxError 3401 when there is none.
  TNxDataItem* ItemOfBookmark(const TBytes& ABookmark);

  Integer fCurrent = 0;
  TNxDataItem* fBookmark = nullptr;
  bool fIsClosing = false;
};
