/*
 * Finds the form for a component by climbing through frames, and can swap this search in as the
 * component-form function the datasets call. Installing keeps the previous function in a
 * file-level variable, and uninstalling puts it back.
 */
#include "nx/nvcl/base/uDataSetParentForm.h"

#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/base/CFxShowWindows.h"

namespace nx_nvcl {

namespace {
TNxComponentFormFunc gDataSetParentFormPrevious = nullptr;
bool gDataSetParentFormInstalled = false;

TObject* DataSetComponentFormAsObject(TComponent* AComponent) { return DataSetComponentForm(AComponent); }
}  // namespace

nx_widgets::TCustomForm* DataSetComponentForm(TComponent* AComponent) {
  // A frame's owner or parent may be another frame: walked in a loop.
  for (TComponent* c = AComponent; c;) {
    if (auto* form = dynamic_cast<nx_widgets::TCustomForm*>(c)) {
      // The redirect's answer is final for this form, even when it is nil.
      if (TIntfPtr<INxRedirectParentForm> redirect = SupportsObject<INxRedirectParentForm>(form))
        return redirect->GetRedirectedForm(true);
      return form;
    }
    auto* frame = dynamic_cast<nx_widgets::TFrame*>(c);
    if (!frame) return nullptr;
    // The owner is tried first, by recursion; only when it yields no form does the loop go on with
    // the parent.
    if (nx_widgets::TCustomForm* form = DataSetComponentForm(frame->Owner())) return form;
    c = frame->Parent();
  }
  return nullptr;
}

void InstallDataSetParentForm() {
  // A second install would save this rule as its own predecessor, and uninstalling could then no
  // longer bring back the earlier one.
  if (gDataSetParentFormInstalled) return;
  gDataSetParentFormPrevious = SetComponentFormFunc(&DataSetComponentFormAsObject);
  gDataSetParentFormInstalled = true;
}

void UninstallDataSetParentForm() {
  if (!gDataSetParentFormInstalled) return;
  SetComponentFormFunc(gDataSetParentFormPrevious);
  gDataSetParentFormPrevious = nullptr;
  gDataSetParentFormInstalled = false;
}

}  // namespace nx_nvcl
