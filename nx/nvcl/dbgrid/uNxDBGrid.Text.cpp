// The data grid's rows as text: the copies to the clipboard and into a string list, the copy
// of one cell and the export into a spreadsheet application. The work is done by
// TNxDBGridText; the grid lends it what only the grid knows: its image column, the kinds of
// its dataset, the selection of rows by id (one report of the change), its profiler and the
// parent form of its message boxes.
#include "base/lib/Core/data/uParams.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "platform/runtime/OwnedPtr.h"

namespace nx_nvcl {

class TNxDBGrid::TTextSite : public TNxDBGridTextSite {
 public:
  explicit TTextSite(TNxDBGrid& AGrid) : TNxDBGridTextSite(AGrid), fNxGrid(AGrid) {}

  // The image column stands first when the grid shows images from an integer field.
  bool HasImageColumn() override { return !fNxGrid.ImageFieldName().empty() && fNxGrid.Images() != nullptr; }
  bool IsDataDataSetDriven() override { return fNxGrid.IsDataDataSetDriven(); }
  bool IsDataSetDriven() override { return fNxGrid.IsDataSetDriven(); }
  bool IsDataSetSequenced() override { return fNxGrid.IsDataSetSequenced(); }
  // Through the grid's own selection by ids: one bracket, one report of the change.
  void SelectRowsFromParams(const TNxParameters& AParams) override {
    TStringList ids;
    for (Integer i = 0; i < AParams.Count(); ++i) ids.Add(AParams.Params(i)->GetAsString());
    // An empty list would select every row.
    if (ids.Count() > 0) fNxGrid.SelectRows(&ids);
  }
  int ShowMessageBox(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                     int ADefault) override {
    return nx_nvcl::ShowMessageBox(ACaption, AText, AType, AButtons, ADefault, 0, fNxGrid.ParentFormOrNil(), false,
                                   0);
  }
  void ShowMessageBoxOk(const String& ACaption, const String& AText, TMsgDlgType AType) override {
    nx_nvcl::ShowMessageBoxOk(ACaption, AText, AType, fNxGrid.ParentFormOrNil(), false, 0);
  }
  void EnterProc(const String& AName) override { fNxGrid.ProfilerEnter(AName); }
  void ExitProc(const String& AName) override { fNxGrid.ProfilerExit(AName); }

 private:
  TNxDBGrid& fNxGrid;
};

void TNxDBGrid::SaveDataToClipboard(bool AWithQuestion, int ALimit) {
  TTextSite site(*this);
  TNxDBGridText(site).SaveDataToClipboard(AWithQuestion, ALimit);
}

void TNxDBGrid::SaveDataToClipboard2(bool AWithQuestion, int ALimit) {
  TTextSite site(*this);
  TNxDBGridText(site).SaveDataToClipboard2(AWithQuestion, ALimit);
}

void TNxDBGrid::SaveDataToStrings(bool AWithQuestion, int AWithColumnHeading, bool ASelectRowsAgain,
                                  bool AShowWaitWin, int ALimit, TStrings* AList) {
  TTextSite site(*this);
  TNxDBGridText(site).SaveDataToStrings(AWithQuestion, AWithColumnHeading, ASelectRowsAgain, AShowWaitWin, ALimit,
                                        AList);
}

void TNxDBGrid::CopyCellContentToClipboard() {
  TTextSite site(*this);
  TNxDBGridText(site).CopyCellContentToClipboard();
}

void TNxDBGrid::ExportData(bool AWithQuestion, int ALimit) {
  TTextSite site(*this);
  TNxDBGridText(site).ExportData(AWithQuestion, ALimit);
}

void TNxDBGrid::ExportDataSequenced(TStrings* AList, bool AWithQuestion, int ALimit) {
  TTextSite site(*this);
  TStringList own;
  TNxDBGridText(site).ExportDataSequenced(AList ? *AList : own, AWithQuestion, ALimit);
}

void TNxDBGrid::ExportDataNotSequenced(TStrings* AList, bool AWithQuestion, int ALimit) {
  TTextSite site(*this);
  TStringList own;
  TNxDBGridText(site).ExportDataNotSequenced(AList ? *AList : own, AWithQuestion, ALimit);
}

bool TNxDBGrid::WinActivate(const String& AWinTitle) {
  TTextSite site(*this);
  const TIntfPtr<INxSpreadsheetAutomation> automation = site.Automation();
  return automation && automation->ActivateWindow(AWinTitle);
}

void TNxDBGrid::BuildHeaderLine(String& AText, TStrings& AIdentifiers, TDataSet* ADataSet) {
  TTextSite site(*this);
  TNxDBGridText(site).BuildHeaderLine(AText, AIdentifiers, ADataSet);
}

void TNxDBGrid::BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet) {
  TTextSite site(*this);
  TNxDBGridText(site).BuildRowLine(AText, AIdentifiers, ADataSet);
}

void TNxDBGrid::BuildRowLine(String& AText, const TStrings& AIdentifiers, TDataSet* ADataSet,
                             TNxMultiLineCells* AMultiLineCells, int& ALine) {
  TTextSite site(*this);
  TNxDBGridText(site).BuildRowLine(AText, AIdentifiers, ADataSet, AMultiLineCells, ALine);
}

}  // namespace nx_nvcl
