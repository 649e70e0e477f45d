// The properties dialog of Tarvo Banka as a model without widgets: the export and import
// folders, commands and file extensions, and the two statement check boxes, over the
// shared home-banking dialog. Statements can be imported from a fixed file name.
#pragma once

#include "base/lib/vur/fHBPropertiesDialogSK.h"

class TNxTarvoBankaPropertiesDialog : public TNxCustomHBPropertiesDialogSK {
 public:
  TNxTarvoBankaPropertiesDialog();
  bool SupportDefaultImportFileName() override { return true; }
  void FormCreate() override;
  void LoadingProperties(TNxParameters& AParams) override;
  void SavingProperties(TNxParameters& AParams) override;
  // On the screen of the visual mode the dialog's form; the console stand-in otherwise.
  int32_t ShowModal() override;

  TNxLabel lblExportPath{u"lblExportPath", u"Cesta na ukladanie vygenerovaného platobného príkazu:", &tabExport};
  TNxDirectoryEdit edExportPath{u"edExportPath", &tabExport};
  TNxLabel lblRunAfterExport{u"lblRunAfterExport", u"Po exporte spustiť:", &tabExport};
  TNxEdit edRunAfterExport{u"edRunAfterExport", &tabExport};
  TNxLabel lblExportFileNaming{u"lblExportFileNaming", u"Prípona výstupného súboru:", &tabExport};
  TNxEdit edExportFileNaming{u"edExportFileNaming", &tabExport};
  TNxLabel lblImportPath{u"lblImportPath", u"Cesta k súborom bankových výpisov:", &tabImport};
  TNxDirectoryEdit edImportPath{u"edImportPath", &tabImport};
  TNxLabel lblRunBeforeImport{u"lblRunBeforeImport", u"Pred importom spustiť:", &tabImport};
  TNxEdit edRunBeforeImport{u"edRunBeforeImport", &tabImport};
  TNxLabel lblImportFileNaming{u"lblImportFileNaming", u"Prípona súboru výpisu (identifikuje klienta):", &tabImport};
  TNxEdit edImportFileNaming{u"edImportFileNaming", &tabImport};
  TNxCheckBox chkTrimZeros{u"chkTrimZeros", u"Vo variabilnom symbole orezávať nuly zľava", &tabImport};
  TNxCheckBox chkRecogniseBankAccount{u"chkRecogniseBankAccount", u"Rozpoznávať číslo vlastného bankového účtu",
                                      &tabImport};
};

extern const char16_t* const STarvoPropertiesCaption;  // "%s - nastavenie parametrov"
