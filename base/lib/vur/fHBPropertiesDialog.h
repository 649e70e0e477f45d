// The properties dialog shared by the home-banking drivers, as a model without widgets:
// the page control with the payment-order, statement and signature tabs, the encoding,
// default-file and statement-file-after-processing controls, the defaults button, the
// keys they load and save, and the checks before the dialog closes with OK.
#pragma once

#include "adopted/nal/iNALCryptObjects.h"
#include "base/lib/vur/uVURDriver.h"

#include <vector>

class TNxCustomHBPropertiesDialog : public TNxVURPropertiesDialog {
 public:
  TNxCustomHBPropertiesDialog();
  // Runs FormCreate, which asks the Support operations of the most derived class.
  void AfterConstruction() override;

  bool CanStoreProperties() override { return false; }
  void AfterLoadingProperties() override;
  void LoadingProperties(TNxParameters& AParams) override;
  void SavingProperties(TNxParameters& AParams) override;
  bool Validate() override;
  String StandInText() override;

  // What the bank supports; false here, a bank's dialog overrides what it supports.
  virtual bool SupportEncoding() { return false; }
  virtual bool SupportDefaultImportFileName() { return false; }
  virtual bool SupportExportSignature() { return false; }

  // Form events.
  virtual void FormCreate();
  void btnDefaultClick();
  void cbStatementFileAfterProcessChange() { UpdateMoveToDirectoryState(); }
  // The folder edit is read-only unless the move action is selected.
  void UpdateMoveToDirectoryState();
  // Fills the combo box with the three statement-file actions, valued "0" to "2".
  static void FillStatementFileActions(TNxComboBox& AComboBox);

  // The certificate stores of the current user, when the bank signs its payment files.
  const TIntfPtr<INxCryptCertStores>& CertSystemStores() const { return fCertSystemStores; }

  TNxPageControl pgcMain{u"pgcMain"};
  TNxTabSheet tabExport{u"tabExport", u"&Platobné príkazy", pgcMain};
  TNxTabSheet tabImport{u"tabImport", u"&Bankové výpisy", pgcMain};
  TNxTabSheet tabSignature{u"tabSignature", u"&Podpis", pgcMain};
  TNxPageControl pgcSignature{u"pgcSignature", &tabSignature};
  TNxTabSheet tabExportSignature{u"tabExportSignature", u"Platobné príkazy", pgcSignature};

  TNxLabel lblExportEncoding{u"lblExportEncoding", u"Kódovanie výst.súboru:", &tabExport};
  TNxComboBox cbExportEncoding{u"cbExportEncoding", &tabExport};
  TNxLabel lblImportEncoding{u"lblImportEncoding", u"Kódovanie vst.súboru:", &tabImport};
  TNxComboBox cbImportEncoding{u"cbImportEncoding", &tabImport};
  TNxLabel lblDefaultImportFileName{u"lblDefaultImportFileName", u"Meno defaultného súboru:", &tabImport};
  TNxEdit edDefaultImportFileName{u"edDefaultImportFileName", &tabImport};
  TNxLabel lblFileAfterProcess{u"lblFileAfterProcess", u"Súbor výpisu po spracovaní:", &tabImport};
  TNxComboBox cbStatementFileAfterProcess{u"cbStatementFileAfterProcess", &tabImport};
  TNxLabel lblStatementFileMoveToDirectory{u"lblStatementFileMoveToDirectory", u"výpisu presunúť do zložky:",
                                           &tabImport};
  TNxDirectoryEdit edStatementFileMoveToDirectory{u"edStatementFileMoveToDirectory", &tabImport};
  TNxControl btnDefault{u"btnDefault"};

 protected:
  // One row of the dialog in tab order: a control and the caption that names it.
  struct TRow {
    TNxTabSheet* Sheet;
    int Order;  // place in the sheet's tab order
    const TNxLabel* Label;
    TNxControl* Control;
  };
  void AddRow(TNxTabSheet& ASheet, int AOrder, const TNxLabel* ALabel, TNxControl& AControl);

 private:
  std::vector<TRow> fRows;
  TIntfPtr<INxCryptCertStores> fCertSystemStores;
};

// The validation messages.
extern const char16_t* const SHBNoDefaultFileExtension;  // "Meno defaultného importného súboru ..."
extern const char16_t* const SHBNoMoveFolder;            // "Nie je vyplnená zložka ..."
extern const char16_t* const SHBWarningCaption;          // "Upozornenie"
