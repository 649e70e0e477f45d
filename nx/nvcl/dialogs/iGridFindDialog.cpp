/*
 * Forwards both grid searches to a find dialog service made anew for each call; if it cannot be
 * made, the error is raised before any search starts.
 */
#include "nx/nvcl/dialogs/iGridFindDialog.h"

void CFxGridFindDialog::ExecuteDBGridFindDialog(const TIntfPtr<INxContext>& AContext, TObject* AGrid,
                                                const String& AAddFields) {
  NewDialogServiceByCLSID<INxGridFindDialogService>(kGridFindDialogCLSID)
      ->ExecuteDBGridFindDialog(AContext, AGrid, AAddFields);
}

void CFxGridFindDialog::ExecuteMultiGridFindDialog(TObject* AGrid) {
  NewDialogServiceByCLSID<INxGridFindDialogService>(kGridFindDialogCLSID)->ExecuteMultiGridFindDialog(AGrid);
}
