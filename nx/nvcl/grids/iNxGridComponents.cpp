// The null columns manager's lazily made lists and layouts.
#include "nx/nvcl/grids/iNxGridComponents.h"

namespace nx_nvcl {

using TDummyManager = TNxDummyGridColumnsManager;

// The new layout is not kept by the list: the caller's reference is the one that holds it, and
// GetCount stays 0 afterwards.
TIntfPtr<INxGridLayout> TDummyManager::TNxDummyGridLayouts::New() {
  return TIntfPtr<INxGridLayout>(static_cast<INxGridLayout*>(NxCreate<TNxDummyGridLayout>()));
}

TIntfPtr<INxGridLayouts> TDummyManager::GetLayouts() {
  if (!fLayouts) fLayouts = TIntfPtr<INxGridLayouts>(static_cast<INxGridLayouts*>(NxCreate<TNxDummyGridLayouts>()));
  return fLayouts;
}

// Kept apart from fLayouts, so the two getters hand out different list objects.
TIntfPtr<INxGridLayouts> TDummyManager::GetVolatileLayouts() {
  if (!fVolatileLayouts)
    fVolatileLayouts = TIntfPtr<INxGridLayouts>(static_cast<INxGridLayouts*>(NxCreate<TNxDummyGridLayouts>()));
  return fVolatileLayouts;
}

// Fills the field passed in on the first call and answers the same object afterwards. The layout
// comes from GetLayouts, so asking for a factory layout first also creates fLayouts, though the
// layout is not added to that list.
TIntfPtr<INxGridLayout> TDummyManager::LayoutOnce(TIntfPtr<INxGridLayout>& AField) {
  if (!AField) AField = GetLayouts()->New();
  return AField;
}

TIntfPtr<INxGridLayout> TDummyManager::GetFactoryLayout() { return LayoutOnce(fFactoryLayout); }
TIntfPtr<INxGridLayout> TDummyManager::GetCloseLayout() { return LayoutOnce(fCloseLayout); }
TIntfPtr<INxGridLayout> TDummyManager::GetUnsavedColumnsLayout() { return LayoutOnce(fUnsavedColumnsLayout); }

}  // namespace nx_nvcl
