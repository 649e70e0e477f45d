/*
 * Collects context objects in a list and answers interface queries on their behalf, so whoever
 * holds the container can reach them through a single QueryInterface call.
 */
#include "nx/nvcl/hosting/uNxNullFrame.h"

#include "nx/zud/containers/iGenericsCollectionsFactory.h"

namespace nx_nvcl {

TNxFrameContextContainer::TNxFrameContextContainer()
    : fItems(CFxCollectionsFactory<TIntfPtr<IInterface>>::NewList()) {}

void TNxFrameContextContainer::Add(const TArray<TIntfPtr<IInterface>>& AArray) {
  for (const auto& item : AArray) fItems->Add(item);
}

HRESULT TNxFrameContextContainer::QueryInterface(const TGUID& IID, void** Obj) {
  HRESULT own = TInterfaced::QueryInterface(IID, Obj);
  if (own == S_OK || !Obj || !fItems) return own;
  for (Integer i = 0; i < fItems->GetCount(); ++i) {
    TIntfPtr<IInterface> item = fItems->GetItem(i);
    // Nil elements, and answers of S_OK with a nil result, are passed over and the search goes on.
    if (item && item->QueryInterface(IID, Obj) == S_OK && *Obj) return S_OK;
  }
  *Obj = nullptr;
  return own;
}

}  // namespace nx_nvcl
