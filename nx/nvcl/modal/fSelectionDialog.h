// The selection dialogs: modal list dialogs on the framework's modal dialog. A list over a
// data source with a navigator (TNxCustomSelectionDialog), the same over an in-memory dataset
// of its own with a read-only list (TNxMemorySelectionDialog), and the file-selection dialog
// (TNxFileSelectionDialog) that lists the files of one folder matching a mask list, sorted by
// name, with an optional description column, preselects a file and answers the chosen file's
// path.
//
// The dialog can keep its placement and column widths in a parameter tree of the caller: the
// member list "FileSelDialogForm" with "Top", "Left", "Width", "Height", "State" and
// "GridColumns" (every column's width followed by ";").
//
// TNxFileSelectionDialogServices puts the module's file selection (platform/os/DialogServices) on
// this dialog and passes everything else on to the services it wraps.
#pragma once

#include "adopted/nal/mt/uNxMemoryData.h"
#include "nx/ncl/uNCLFileIterator.h"
#include "nx/nvcl/modal/fModalDialog.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "platform/os/DialogServices.h"

#include <functional>

class TNxParameters;
class TWideStringField;

namespace nx_nvcl {

class TNxDBNavigator;

// The grid of the selection dialogs: the framework's data grid, which sorts by a title click
// through the dataset's sorter.
using TNxSelectionGrid = TNxDBGrid;

// The file-selection dialog's iterator: the framework's iterator as it stands.
class TNxFileIterator : public TNCLFileIterator {
 public:
  using TNCLFileIterator::TNCLFileIterator;
};

class TNxCustomSelectionDialog : public TModalDialog {
 public:
  explicit TNxCustomSelectionDialog(TComponent* AOwner);

  TNxSelectionGrid* grdList = nullptr;
  TDataSource* dsMain = nullptr;
  TNxDBNavigator* dbNavigator = nullptr;

  // A double click in the list clicks OK when it is enabled.
  void grdListDblClick();
};

class TNxMemorySelectionDialog : public TNxCustomSelectionDialog {
 public:
  explicit TNxMemorySelectionDialog(TComponent* AOwner);
  ~TNxMemorySelectionDialog() override;

  TNxMemoryDataset* dtMain = nullptr;
};

// Describes a file: (its full path, its size, time and attributes).
using TNxGetFileDescriptionRoutine = std::function<String(const String& AFileName, const TNCLFileInfo& AFileInfo)>;
using TNxGetFileDescriptionWithContextRoutine =
    std::function<String(const String& AFileName, const TNCLFileInfo& AFileInfo, const TIntfPtr<INxContext>& AContext)>;

class TNxFileSelectionDialog : public TNxMemorySelectionDialog {
 public:
  // Create with NxCreate (the form's handlers are wired in AfterCreate).
  explicit TNxFileSelectionDialog(TComponent* AOwner);

  TWideStringField* dtMainFileName = nullptr;
  TWideStringField* dtMainDescription = nullptr;
  TNxFileIterator* FileIterator = nullptr;

  const String& FileMask() const { return fFileMask; }
  // Masks separated by ";".
  void SetFileMask(const String& AValue) { fFileMask = AValue; }
  void SetGetDescriptionRoutine(TNxGetFileDescriptionRoutine AValue) { fGetDescriptionRountine = std::move(AValue); }
  void SetGetDescriptionWithContextRoutine(TNxGetFileDescriptionWithContextRoutine AValue) {
    fGetDescriptionWithContextRountine = std::move(AValue);
  }
  TNxParameters* ParamsEx() const { return fParamsEx; }
  // Where the dialog keeps its placement and column widths (not owned), or nil.
  void SetParamsEx(TNxParameters* AValue) { fParamsEx = AValue; }

  // Lists the root folder of the iterator into the dataset.
  void ListFiles();
  // Whether the file (a full path) passes the mask list.
  bool FileMatches(const String& AFileName) const;

  bool UseStoredProperties() override { return false; }
  void AfterCreate() override;
  void BeforeDestruction() override;

 protected:
  void FormShow() override;
  // Sized by the user (a frame dragged, the window maximised): the last column takes the
  // width the others leave free, so the list fills the grid.
  void BoundsChanged(bool AResized) override;

 private:
  void FileIteratorActivate();
  void FileIteratorAddFileQuery(const String& AFileName, const TNCLFileInfo& AFileInfo, bool& ACanAdd);
  void FileIteratorAddFile(const String& AFileName, const TNCLFileInfo& AFileInfo);
  // The placement and the column widths from the settings; false when they hold no widths.
  bool LoadSettings();
  void SaveSettings();
  // The least client size that shows the grid's titles, a row and the buttons.
  void SetSizeableMinimum();
  void FitLastColumn();

  String fFileMask;
  TNxGetFileDescriptionRoutine fGetDescriptionRountine;
  TNxGetFileDescriptionWithContextRoutine fGetDescriptionWithContextRountine;
  TNxParameters* fParamsEx = nullptr;
  bool fLoadingSettings = false;
};

// Lists the files of ARootFolder (no sub-folders) that match AFileMask (masks separated by
// ";", letter case aside) sorted by name, with the description column when AGetDescription is
// given, preselects ASelectedFileName (exact letter case; else the first file) and shows the
// dialog over AParentForm. Answers the root folder with a trailing delimiter followed by the
// chosen name; "" on Cancel or for an empty list. With AParamsEx the dialog's placement and
// column widths are read from and written to it.
String ShowFileSelectionDialog(TCustomForm* AParentForm, const String& ACaption, const String& ARootFolder,
                               const String& AFileMask, const TNxGetFileDescriptionRoutine& AGetDescription,
                               const String& ASelectedFileName, TNxParameters* AParamsEx);

// The steps of ShowFileSelectionDialog before the dialog shows: the dialog made, the files
// listed under the wait window, sorted and the one to preselect made current. The caller
// frees the dialog.
TNxFileSelectionDialog* PrepareFileSelectionDialog(const String& ACaption, const String& ARootFolder,
                                                   const String& AFileMask,
                                                   const TNxGetFileDescriptionRoutine& AGetDescription,
                                                   const String& ASelectedFileName, TNxParameters* AParamsEx);

// The module's description function as the dialog's routine: it gets the file's bare name and
// its modification time.
TNxGetFileDescriptionRoutine FileDescriptionRoutineOf(const TNxFileDescriptionFunc& ADescription);
// The module's file selection on the dialog (its placement and column widths kept in
// ASettings when given).
String ShowFileSelectionDialogFor(const String& ACaption, const String& ARootFolder, const String& AMask,
                                  const TNxFileDescriptionFunc& ADescription, TNxParameters* ASettings = nullptr);

class TNxFileSelectionDialogServices : public ::TNxDialogServicesDecorator {
 public:
  using ::TNxDialogServicesDecorator::TNxDialogServicesDecorator;
  String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                 const TNxFileDescriptionFunc& aDescription,
                                 TNxParameters* aSettings = nullptr) override {
    return ShowFileSelectionDialogFor(aCaption, aRootFolder, aMask, aDescription, aSettings);
  }
};

}  // namespace nx_nvcl
