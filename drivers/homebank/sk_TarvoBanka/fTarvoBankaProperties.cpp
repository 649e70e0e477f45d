/*
 * Moves the bank's settings between the parameter set and the dialog's model fields, and picks how
 * the dialog is shown. The caller runs LoadingProperties, then ShowModal, and SavingProperties
 * only after OK. Loading and saving use the same keys, so a field added to one must be added to
 * the other.
 */
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaProperties.h"

#include "base/lib/vur/iVUR.h"
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaPropertiesForm.h"
#include "drivers/homebank/sk_TarvoBanka/uVisualMode.h"

const char16_t* const STarvoPropertiesCaption = u"%s - nastavenie parametrov";

TNxTarvoBankaPropertiesDialog::TNxTarvoBankaPropertiesDialog() {
  edExportFileNaming.SetMaxLength(4);
  edImportFileNaming.SetMaxLength(3);
  AddRow(tabExport, 1, &lblExportPath, edExportPath);
  AddRow(tabExport, 2, &lblRunAfterExport, edRunAfterExport);
  AddRow(tabExport, 3, &lblExportFileNaming, edExportFileNaming);
  AddRow(tabImport, 1, &lblImportPath, edImportPath);
  AddRow(tabImport, 2, &lblRunBeforeImport, edRunBeforeImport);
  AddRow(tabImport, 3, &lblImportFileNaming, edImportFileNaming);
  // The numbers skip 5 and 6, where the form places the shared encoding and default file name
  // rows, so they must stay in step with the form's AddRow calls.
  AddRow(tabImport, 4, nullptr, chkTrimZeros);
  AddRow(tabImport, 7, nullptr, chkRecogniseBankAccount);
}

void TNxTarvoBankaPropertiesDialog::FormCreate() {
  TNxCustomHBPropertiesDialogSK::FormCreate();
  SetCaption(Format(STarvoPropertiesCaption, {CFxVURBankCommon::BankName(hbbTarvoBanka_SK)}));
}

// The second argument of each read is the value shown when the key is missing: extensions DEX and
// ABO, zeros trimmed, own account not recognised.
void TNxTarvoBankaPropertiesDialog::LoadingProperties(TNxParameters& AParams) {
  TNxCustomHBPropertiesDialogSK::LoadingProperties(AParams);
  edExportPath.SetText(AParams.ParamAsString(vur_keys::ExportPath, u""));
  edRunAfterExport.SetText(AParams.ParamAsString(vur_keys::RunAfterExport, u""));
  edExportFileNaming.SetText(AParams.ParamAsString(vur_keys::ExportFileExt, u"DEX"));
  edImportPath.SetText(AParams.ParamAsString(vur_keys::ImportPath, u""));
  edRunBeforeImport.SetText(AParams.ParamAsString(vur_keys::RunBeforeImport, u""));
  edImportFileNaming.SetText(AParams.ParamAsString(vur_keys::ImportFileExt, u"ABO"));
  chkTrimZeros.SetChecked(AParams.ParamAsBoolean(vur_keys::TrimZeros, true));
  chkRecogniseBankAccount.SetChecked(AParams.ParamAsBoolean(vur_keys::RecogniseOwnBankAccount, false));
}

void TNxTarvoBankaPropertiesDialog::SavingProperties(TNxParameters& AParams) {
  TNxCustomHBPropertiesDialogSK::SavingProperties(AParams);
  const std::pair<const char16_t*, const TNxEdit*> texts[] = {
      {vur_keys::ExportPath, &edExportPath},   {vur_keys::RunAfterExport, &edRunAfterExport},
      {vur_keys::ExportFileExt, &edExportFileNaming}, {vur_keys::ImportPath, &edImportPath},
      {vur_keys::RunBeforeImport, &edRunBeforeImport}, {vur_keys::ImportFileExt, &edImportFileNaming},
  };
  // The caller empties the parameters before saving, so each key is created again here if it is
  // absent.
  for (const auto& [key, edit] : texts) AParams.GetOrCreateParam(dtString, key)->SetAsString(edit->Text());
  AParams.GetOrCreateParam(dtBoolean, vur_keys::TrimZeros)->SetAsBoolean(chkTrimZeros.Checked());
  AParams.GetOrCreateParam(dtBoolean, vur_keys::RecogniseOwnBankAccount)->SetAsBoolean(chkRecogniseBankAccount.Checked());
}

int32_t TNxTarvoBankaPropertiesDialog::ShowModal() {
  // Both ways work on this same model, so the caller saves the outcome alike.
  if (VisualModeScreenOpen()) return ShowTarvoBankaPropertiesForm(*this);
  return TNxCustomHBPropertiesDialogSK::ShowModal();
}
