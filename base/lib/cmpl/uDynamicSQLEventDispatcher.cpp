/*
 * Keeps a list of listeners without duplicates and passes messages on to those that implement
 * INxMessageListener. A listener given by interface is first resolved to its object, so both ways
 * of adding share one list and one check.
 */
#include "base/lib/cmpl/uDynamicSQLEventDispatcher.h"

#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/IntfCast.h"

#include <algorithm>

void TNxEventDispatcher::AddListener(TObject* AListener) {
  if (std::find(fListeners.begin(), fListeners.end(), AListener) == fListeners.end()) fListeners.push_back(AListener);
}

void TNxEventDispatcher::AddListener(IInterface* AListener) {
  if (!AListener) return;
  void* out = nullptr;
  if (AListener->QueryInterface(INxInstance::IID, &out) != S_OK || !out) return;
  TIntfPtr<INxInstance> instance = TIntfPtr<INxInstance>::Attach(static_cast<INxInstance*>(out));
  AddListener(instance->GetInstance());
}

void TNxEventDispatcher::RemoveListener(TObject* AListener) {
  auto it = std::find(fListeners.begin(), fListeners.end(), AListener);
  if (it != fListeners.end()) fListeners.erase(it);
}

void TNxEventDispatcher::DispatchEvent(const TMessage& AEvent) {
  TMessage message = AEvent;
  // The count is taken beforehand, so a listener added by a handler during the loop waits for the
  // next message.
  const size_t count = fListeners.size();
  for (size_t i = 0; i < count; ++i)
    if (auto* listener = dynamic_cast<INxMessageListener*>(fListeners[i])) listener->Dispatch(message);
}
