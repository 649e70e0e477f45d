/*
 * Keeps the module's tickets in one list and turns a delivered site request into a window message
 * for the owner's handler. New first frees the tickets that report themselves disposable, so flags
 * set by Dispatch and Detach take effect at the next New.
 */
#include "nx/nvcl/hosting/uNxSiteRequestTicket.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Held by unique_ptr, so growing or pruning the vector never moves a ticket that callers hold by
// raw pointer.
std::vector<std::unique_ptr<TNxSiteRequestTicket>>& SiteRequestTickets() {
  static std::vector<std::unique_ptr<TNxSiteRequestTicket>> tickets;
  return tickets;
}

}  // namespace

TNxSiteRequestTicket* TNxSiteRequestTicket::New(THandler AHandler) {
  auto& tickets = SiteRequestTickets();
  tickets.erase(std::remove_if(tickets.begin(), tickets.end(), [](const auto& T) { return T->Disposable(); }),
                tickets.end());
  tickets.push_back(std::make_unique<TNxSiteRequestTicket>(std::move(AHandler)));
  return tickets.back().get();
}

void TNxSiteRequestTicket::Dispatch(TNxSiteRequestMessage& AMessage) {
  fOutstanding = false;
  if (!fAttached || !fHandler) {
    // Zero makes the messenger count the item as delivered.
    AMessage.Result = 0;
    return;
  }
  TMessage message;
  message.Msg = AMessage.Msg;
  message.WParam = reinterpret_cast<WPARAM>(AMessage.Request);
  message.LParam = static_cast<LPARAM>(AMessage.Unused);
  message.Result = static_cast<LRESULT>(AMessage.Result);
  // The owner's handler may free the owner and make other tickets meanwhile: this one stays.
  fDispatching = true;
  try {
    fHandler(message);
  } catch (...) {
    fDispatching = false;
    throw;
  }
  fDispatching = false;
  AMessage.Result = static_cast<NativeInt>(message.Result);
}
