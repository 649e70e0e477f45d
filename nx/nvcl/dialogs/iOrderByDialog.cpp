/*
 * Forwards the three kinds of ordering to a dialog service made anew for each call, and returns
 * the service's answer unchanged.
 */
#include "nx/nvcl/dialogs/iOrderByDialog.h"

#include "nx/nvcl/dialogs/iGridFindDialog.h"

// The temporary pointer keeps the service until Execute returns, so nothing is carried over to the
// next call. If the service cannot be made, the helper throws and ADynSQL is not touched.
bool CFxOrderByDialog::Execute(const TIntfPtr<INxDynamicSQL>& ADynSQL, nx_widgets::TCustomForm* AParentForm,
                               nx_widgets::TWinControl* AParentControl, TStrings* AReportOrderParams,
                               const String& ASortKeysSource) {
  return NewDialogServiceByCLSID<INxOrderByDialogService>(kOrderByDialogCLSID)
      ->Execute(ADynSQL, AParentForm, AParentControl, AReportOrderParams, ASortKeysSource);
}

bool CFxOrderByDialog::Execute(const TIntfPtr<INxDatasetProvider>& AProvider,
                               const TIntfPtr<INxObjectSpace>& AObjectSpace, nx_widgets::TCustomForm* AParentForm,
                               nx_widgets::TWinControl* AParentControl, TStrings* AReportOrderParams,
                               const String& ASortKeysSource) {
  return NewDialogServiceByCLSID<INxOrderByDialogService>(kOrderByDialogCLSID)
      ->Execute(AProvider, AObjectSpace, AParentForm, AParentControl, AReportOrderParams, ASortKeysSource);
}

// ASortedColumns and ADescending are passed by reference, so the service can read the current
// order from them and write the new one back.
bool CFxOrderByDialog::ExecuteMemoryDialog(const TIntfPtr<INxContext>& AContext, String& ASortedColumns,
                                           bool& ADescending, TStringList* AllColumns,
                                           nx_widgets::TWinControl* WParent) {
  return NewDialogServiceByCLSID<INxOrderByDialogService>(kOrderByDialogCLSID)
      ->ExecuteMemoryDialog(AContext, ASortedColumns, ADescending, AllColumns, WParent);
}
