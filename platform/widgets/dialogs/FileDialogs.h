// The open, save and folder dialogs of the window layer: modal forms built from the layer's
// own controls (a folder list, a file list, a name edit, a filter combo, confirm and cancel
// buttons), the same headless and on a screen. Names are listed as the file system gives
// them: UTF-8 names decoded, bytes that do not decode shown as U+FFFD while the entry keeps
// its real name; the lists show the folder's own entries and step into a linked folder only
// when the user picks it; chosen paths are given with "/". Every text the dialogs show is in
// the one table of FileDialogText.
#pragma once

#include "platform/widgets/controls/ComboBox.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/controls/ListBox.h"

#include <string>

namespace nx_widgets {

// The options of the file dialogs (the platform's bits) that the layer honours.
using TOpenOptions = uint32_t;
constexpr TOpenOptions ofOverwritePrompt = 1u << 1;
constexpr TOpenOptions ofHideReadOnly = 1u << 2;
constexpr TOpenOptions ofEnableSizing = 1u << 19;

// The options of the folder dialog (kept, not consulted).
using TSelectDirExtOpts = uint32_t;

// The record a file dialog runs with: its owner window (0: none).
struct TOpenFileNameData {
  HWND hwndOwner = 0;
};

enum class TFileDialogText {
  fdtOpen, fdtSave, fdtSelectFolder, fdtCancel, fdtFolderLabel, fdtNameLabel, fdtTypeLabel, fdtOverwrite,
  fdtFileMissing, fdtFolderMissing
};
// The dialogs' texts; the three messages hold one "%s" for the name.
String FileDialogText(TFileDialogText AText);

// One entry of a listed folder: the name as shown and its bytes on disk.
struct TFileDialogEntry {
  String Shown;
  std::string Name;
  bool Folder = false;
};

class TFileDialogForm;

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner);

  const String& DefaultExt() const { return fDefaultExt; }
  void SetDefaultExt(const String& AValue) { fDefaultExt = AValue; }
  // "description|patterns|description|patterns...", patterns separated by ";".
  const String& Filter() const { return fFilter; }
  void SetFilter(const String& AValue) { fFilter = AValue; }
  // 1-based, as the platform counts.
  int FilterIndex() const { return fFilterIndex; }
  void SetFilterIndex(int AValue) { fFilterIndex = AValue; }
  const String& InitialDir() const { return fInitialDir; }
  void SetInitialDir(const String& AValue) { fInitialDir = AValue; }
  const String& Title() const { return fTitle; }
  void SetTitle(const String& AValue) { fTitle = AValue; }
  TOpenOptions Options() const { return fOptions; }
  void SetOptions(TOpenOptions AValue) { fOptions = AValue; }
  const String& FileName() const { return fFileName; }
  void SetFileName(const String& AValue) { fFileName = AValue; }

  // Runs the dialog owned by the active form.
  virtual bool Execute();
  // Runs the dialog owned by the form of AParentWnd (0: none) on the calling thread, which
  // must be the main one. True when the user confirmed; FileName and FilterIndex then hold
  // the choice.
  virtual bool Execute(HWND AParentWnd);
  virtual bool IsSaveDialog() const { return false; }

 protected:
  using TDialogFunc = std::function<bool(TOpenFileNameData&)>;
  // Runs the dialog function with the record (the owner may be changed first).
  virtual bool TaskModalDialog(const TDialogFunc& AFunc, TOpenFileNameData& AData) { return AFunc(AData); }

 private:
  bool RunDialog(TOpenFileNameData& AData);
  String fDefaultExt, fFilter, fInitialDir, fTitle, fFileName;
  int fFilterIndex = 1;
  TOpenOptions fOptions = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  bool IsSaveDialog() const override { return true; }
};

// The folder dialog: ACaption above the folder list, starting in ADirectory (the current
// folder when empty); on confirm ADirectory becomes the chosen folder. ARoot (when given) is
// the highest folder the dialog goes up to.
bool SelectDirectory(const String& ACaption, const String& ARoot, String& ADirectory, TSelectDirExtOpts AOptions,
                     TWinControl* AParent);

// The small push button of the dialogs: a framed face with its caption, clicked by the
// mouse, Space or Enter.
class TFileDialogButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TNotifyEvent OnPress;
  void Paint(TCanvas& ACanvas) override;
  bool WantsKey(Word AKey) const override { return AKey == VK_RETURN || AKey == VK_SPACE; }

 protected:
  void Click() override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  // The focus comes and goes: the button paints again with its focus frame or without.
  void DoEnter() override;
  void DoExit() override;
};

// The dialog form; open, save and folder dialogs differ in what they list and confirm.
class TFileDialogForm : public TCustomForm {
 public:
  enum class TKind { fkOpen, fkSave, fkFolder };
  TFileDialogForm(TKind AKind, const String& ATitle, const String& ACaption);

  TKind Kind() const { return fKind; }
  // The folder listed, with "/" between its parts (no trailing "/" but for the root); its
  // bytes on disk.
  String Folder() const;
  const std::string& FolderBytes() const { return fFolder; }
  // Lists AFolder (bytes); false (nothing changed) when it cannot be read.
  bool ChangeFolder(const std::string& AFolder);
  // The highest folder the dialog goes up to ("/" unless set).
  void SetRoot(const std::string& ARoot);
  // The entries of the folder list and the file list, in their lists' order.
  const std::vector<TFileDialogEntry>& FolderEntries() const { return fFolders; }
  const std::vector<TFileDialogEntry>& FileEntries() const { return fListed; }
  void SetFilter(const String& AFilter, int AIndex);
  int FilterIndex() const;
  void SetOptions(TOpenOptions AValue) { fOptions = AValue; }
  void SetDefaultExt(const String& AValue) { fDefaultExt = AValue; }

  TListBox* FolderList() const { return fFolderList; }
  TListBox* FileList() const { return fFileList; }
  TCustomEdit* NameEdit() const { return fNameEdit; }
  TComboBox* FilterCombo() const { return fFilterCombo; }
  TFileDialogButton* ConfirmButton() const { return fConfirm; }
  TFileDialogButton* CancelButton() const { return fCancel; }

  // Confirms as the confirm button does: checks the name (and asks before overwriting);
  // true when the dialog closed with mrOk.
  bool Confirm();
  // The chosen path after mrOk, and its bytes.
  String Chosen() const;
  const std::string& ChosenBytes() const { return fChosen; }

  void Paint(TCanvas& ACanvas) override;

 protected:
  bool DialogKey(Word AKey, TShiftState AShift) override;

 private:
  void Layout();
  void FillFiles();
  void OpenFolderEntry(int AIndex);
  void FileClicked();
  // The path of a name typed or chosen: a name relative to the listed folder or absolute.
  std::string Resolve(const std::string& AName) const;
  // A message box over the dialog: a question (Yes answers true) or a notice.
  bool Ask(const String& AText, bool AQuestion);

  TKind fKind;
  String fCaption;
  std::string fFolder;
  std::string fRoot = "/";
  // The entry the name edit holds since a click in the file list (its real bytes).
  std::string fPickedName;
  String fPickedShown;
  std::vector<TFileDialogEntry> fFolders, fFiles;
  // The files the file list shows (those of the filter).
  std::vector<TFileDialogEntry> fListed;
  std::vector<String> fPatterns;
  TOpenOptions fOptions = 0;
  String fDefaultExt;
  std::string fChosen;
  TListBox* fFolderList = nullptr;
  TListBox* fFileList = nullptr;
  TCustomEdit* fNameEdit = nullptr;
  TComboBox* fFilterCombo = nullptr;
  TFileDialogButton* fConfirm = nullptr;
  TFileDialogButton* fCancel = nullptr;
};

}  // namespace nx_widgets
