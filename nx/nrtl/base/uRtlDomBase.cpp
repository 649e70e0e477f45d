/*
 * Hands out the object's IInterface pointer uncounted and clears the output for other identifiers.
 */
#include "nx/nrtl/base/uRtlDomBase.h"

HRESULT TUtilsNoRefCount::QueryInterface(const TGUID& iid, void** obj) {
  if (!obj) return E_NOINTERFACE;
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}
