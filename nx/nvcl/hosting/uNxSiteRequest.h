// Requests handed to a host site and the module-wide messenger that queues them per site.
//
// A request is waiting, answered or cancelled; the validate request carries a parameter
// tree and a Boolean result. The messenger keeps one queue per site (by the site's packed
// identity) until the site's window can take them: Proceed delivers each queued request as
// a message to its receiver, and an item stays queued while its handler answers a
// non-zero Result. Receivers are controls (the message enters their WndProc) or objects
// that take part through INxSiteRequestReceiver; any other receiver handles nothing, and
// its items count as delivered.
//
// Main thread only.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/os/Messages.h"
#include "platform/runtime/OwnedPtr.h"

#include <map>
#include <memory>
#include <vector>

enum TNxSiteRequestStatus : Byte { srsWaiting = 0, srsAnswered = 1, srsCanceled = 2 };

class INxSiteRequest : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6845BE60-FE47-11D2-A0FC-006008ABDC8E}");
  virtual TNxSiteRequestStatus GetStatus() = 0;
  virtual void Answer() = 0;
  virtual void Cancel() = 0;
};

class INxValidateRequest : public virtual INxSiteRequest {
 public:
  NX_INTERFACE_GUID("{03B9FFC0-FE91-11D2-B36B-CEBBA0936994}");
  virtual TNxParameters* GetParams() = 0;
  virtual void SetParams(TNxParameters* AParams) = 0;
  virtual bool GetResult() = 0;
  virtual void SetResult(bool AValue) = 0;
};

// The record a receiver gets. It lies over the window layer's TMessage: Request in WParam
// (a reference the messenger keeps for the delivery), Unused in LParam, Result in Result.
struct TNxSiteRequestMessage {
  Cardinal Msg = 0;
  INxSiteRequest* Request = nullptr;
  NativeInt Unused = 0;
  NativeInt Result = 0;

  // The record of a message a control received; Request is nil for other messages.
  static TNxSiteRequestMessage FromMessage(const TMessage& AMessage);
};

// How an object that is not a control receives requests. Such a receiver also learns when
// a request is queued for it and when the messenger lets go of one undelivered (the site's
// queue was cancelled), so that it need not wait for an answer that never comes.
class INxSiteRequestReceiver {
 public:
  virtual ~INxSiteRequestReceiver() = default;
  virtual void Dispatch(TNxSiteRequestMessage& AMessage) = 0;
  virtual void Queued(const TIntfPtr<INxSiteRequest>& ARequest) {}
  virtual void Dropped(const TIntfPtr<INxSiteRequest>& ARequest) {}
};

class TNxCustomSiteRequest : public TInterfaced<TNxInterfacedObject, INxSiteRequest> {
 public:
  TNxSiteRequestStatus GetStatus() override { return fStatus; }
  // Only a waiting request becomes answered.
  void Answer() override;
  void Cancel() override { fStatus = srsCanceled; }

 protected:
  TNxSiteRequestStatus fStatus = srsWaiting;
};

class TNxValidateRequest : public TInterfaced<TNxCustomSiteRequest, INxValidateRequest> {
 public:
  TNxValidateRequest();
  TNxParameters* GetParams() override { return fParams.get(); }
  // Copies AParams into the request's own tree (nil empties it).
  void SetParams(TNxParameters* AParams) override;
  bool GetResult() override { return fResult; }
  void SetResult(bool AValue) override { fResult = AValue; }

 private:
  TOwnedPtr<TNxParameters> fParams;
  bool fResult = false;
};

class TNxSiteRequestItem : public TObject {
 public:
  TNxSiteRequestItem(TIntfPtr<INxSiteRequest> ARequest, Cardinal AMsg, TObject* AObject)
      : fRequest(std::move(ARequest)), fMsg(AMsg), fObject(AObject) {}
  // Delivers the request to the receiver. ADispatched: Result still 0 afterwards. A
  // handler's silent abort sets ADispatched the same way and is raised again; any other
  // exception leaves ADispatched False and passes on.
  void DispatchMessage(bool& ADispatched);
  const TIntfPtr<INxSiteRequest>& Request() const { return fRequest; }
  Cardinal Msg() const { return fMsg; }
  TObject* Object() const { return fObject; }
  // The item's number among all the messenger ever queued: a walk finds the item it
  // delivered by it, even when a handler freed that item and queued another in its memory.
  UInt64 Serial() const { return fSerial; }

 private:
  friend class TNxSiteRequestMessenger;
  TIntfPtr<INxSiteRequest> fRequest;
  Cardinal fMsg;
  TObject* fObject;  // not owned
  UInt64 fSerial = 0;
};

class TNxSiteRequestMessenger : public TObject {
 public:
  ~TNxSiteRequestMessenger() override;
  // Appends to the site's queue, making the queue when the site has none.
  void Add(const TIntfPtr<INxSiteRequest>& ARequest, const TGUID& ASiteID, Cardinal AMsg, TObject* AObject);
  // Delivers the site's queue in order; items whose handler answered non-zero stay. A
  // silent abort of a handler is raised again after the walk; another exception ends it.
  void Proceed(const TGUID& ASiteID);
  // Drops the site's queue, last item first; the requests are not told, the receivers that
  // take part through INxSiteRequestReceiver are (Dropped, in the same order).
  void Cancel(const TGUID& ASiteID);
  // The number of items queued for the site.
  Integer QueuedCount(const TGUID& ASiteID) const;
  bool HasQueue(const TGUID& ASiteID) const;

 private:
  using TQueue = std::vector<std::unique_ptr<TNxSiteRequestItem>>;
  static void ClearQueue(TQueue& AQueue);
  std::map<String, TQueue> fSites;  // sorted by the packed site identity
  UInt64 fLastSerial = 0;
};

// The module's messenger; made when the unit starts, freed when it finishes.
TNxSiteRequestMessenger* SiteRequestMessenger();
