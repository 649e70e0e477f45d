#include "nx/nvcl/hosting/uNxSiteRequest.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/kernel/Controls.h"

#include <algorithm>

TNxSiteRequestMessage TNxSiteRequestMessage::FromMessage(const TMessage& AMessage) {
  TNxSiteRequestMessage result;
  result.Msg = AMessage.Msg;
  result.Request = reinterpret_cast<INxSiteRequest*>(AMessage.WParam);
  result.Unused = static_cast<NativeInt>(AMessage.LParam);
  result.Result = static_cast<NativeInt>(AMessage.Result);
  return result;
}

void TNxCustomSiteRequest::Answer() {
  if (fStatus == srsWaiting) fStatus = srsAnswered;
}

TNxValidateRequest::TNxValidateRequest() : fParams(NxCreateOwned<TNxParameters>()) {}

void TNxValidateRequest::SetParams(TNxParameters* AParams) {
  if (AParams == fParams.get()) return;
  if (AParams == nullptr) {
    fParams->Clear();
    return;
  }
  fParams->Assign(AParams);
}

namespace {

// The receiver's handler for the message, or its default handler.
void SiteRequestDeliver(TObject* AObject, TNxSiteRequestMessage& AMessage) {
  if (auto* control = dynamic_cast<nx_widgets::TControl*>(AObject)) {
    TMessage message;
    message.Msg = AMessage.Msg;
    message.WParam = reinterpret_cast<WPARAM>(AMessage.Request);
    message.LParam = static_cast<LPARAM>(AMessage.Unused);
    message.Result = static_cast<LRESULT>(AMessage.Result);
    try {
      control->PerformMessage(message);
    } catch (...) {
      AMessage.Result = static_cast<NativeInt>(message.Result);
      throw;
    }
    AMessage.Result = static_cast<NativeInt>(message.Result);
    return;
  }
  if (auto* receiver = dynamic_cast<INxSiteRequestReceiver*>(AObject)) receiver->Dispatch(AMessage);
}

}  // namespace

void TNxSiteRequestItem::DispatchMessage(bool& ADispatched) {
  ADispatched = false;
  TIntfPtr<INxSiteRequest> request = fRequest;  // kept alive for the delivery
  TNxSiteRequestMessage message;
  message.Msg = fMsg;
  message.Request = request.get();
  message.Result = 0;
  try {
    SiteRequestDeliver(fObject, message);
  } catch (const EAbort&) {
    ADispatched = message.Result == 0;
    throw EAbort(u"");
  }
  ADispatched = message.Result == 0;
}

TNxSiteRequestMessenger::~TNxSiteRequestMessenger() {
  while (!fSites.empty()) {
    auto last = std::prev(fSites.end());
    ClearQueue(last->second);
    fSites.erase(last);
  }
}

void TNxSiteRequestMessenger::ClearQueue(TQueue& AQueue) {
  while (!AQueue.empty()) AQueue.pop_back();
}

void TNxSiteRequestMessenger::Add(const TIntfPtr<INxSiteRequest>& ARequest, const TGUID& ASiteID, Cardinal AMsg,
                                  TObject* AObject) {
  auto item = std::make_unique<TNxSiteRequestItem>(ARequest, AMsg, AObject);
  item->fSerial = ++fLastSerial;
  fSites[ZUDGuid::Pack(ASiteID)].push_back(std::move(item));
  if (auto* receiver = dynamic_cast<INxSiteRequestReceiver*>(AObject)) receiver->Queued(ARequest);
}

void TNxSiteRequestMessenger::Proceed(const TGUID& ASiteID) {
  const String key = ZUDGuid::Pack(ASiteID);
  auto found = fSites.find(key);
  if (found == fSites.end()) return;
  bool aborted = false;
  // Handlers may add to, walk or cancel this or another site's queue: the queue is looked up
  // again after each delivery, and the delivered item is found there by its serial (it may
  // have moved, or gone and left its memory to an item queued meanwhile).
  std::size_t index = 0;
  while (true) {
    found = fSites.find(key);
    if (found == fSites.end() || index >= found->second.size()) break;
    TNxSiteRequestItem* item = found->second[index].get();
    const UInt64 serial = item->Serial();
    bool dispatched = false;
    bool abortedHere = false;
    try {
      item->DispatchMessage(dispatched);
    } catch (const EAbort&) {
      abortedHere = true;
    } catch (...) {
      // Any other failure ends the walk; the failing item and the rest stay queued.
      throw;
    }
    aborted = aborted || abortedHere;
    found = fSites.find(key);
    if (found == fSites.end()) break;  // the queue was cancelled by the handler
    TQueue& queue = found->second;
    auto at = std::find_if(queue.begin(), queue.end(), [serial](const auto& AItem) { return AItem->Serial() == serial; });
    if (at == queue.end()) continue;  // gone under the handler; the item now at index is next
    index = static_cast<std::size_t>(at - queue.begin());
    if (dispatched)
      queue.erase(at);
    else
      ++index;
  }
  found = fSites.find(key);
  if (found != fSites.end() && found->second.empty()) fSites.erase(found);
  if (aborted) throw EAbort(u"");
}

void TNxSiteRequestMessenger::Cancel(const TGUID& ASiteID) {
  auto found = fSites.find(ZUDGuid::Pack(ASiteID));
  if (found == fSites.end()) return;
  TQueue queue = std::move(found->second);
  fSites.erase(found);
  // The receivers are told after the queue is gone (a receiver may queue anew).
  std::vector<std::pair<INxSiteRequestReceiver*, TIntfPtr<INxSiteRequest>>> dropped;
  for (auto it = queue.rbegin(); it != queue.rend(); ++it)
    if (auto* receiver = dynamic_cast<INxSiteRequestReceiver*>((*it)->Object()))
      dropped.emplace_back(receiver, (*it)->Request());
  ClearQueue(queue);
  for (auto& [receiver, request] : dropped) receiver->Dropped(request);
}

Integer TNxSiteRequestMessenger::QueuedCount(const TGUID& ASiteID) const {
  auto found = fSites.find(ZUDGuid::Pack(ASiteID));
  return found == fSites.end() ? 0 : static_cast<Integer>(found->second.size());
}

bool TNxSiteRequestMessenger::HasQueue(const TGUID& ASiteID) const {
  return fSites.find(ZUDGuid::Pack(ASiteID)) != fSites.end();
}

TNxSiteRequestMessenger* SiteRequestMessenger() {
  static TOwnedPtr<TNxSiteRequestMessenger> messenger(NxCreateOwned<TNxSiteRequestMessenger>());
  return messenger.get();
}
