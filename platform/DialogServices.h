// Message boxes and the file selection dialog, reached through one narrow interface
// until the widget layer stands. Two implementations: a recording one that tests
// script (answers to questions, the file to choose) and a console one for the host
// program (messages to the terminal, questions and file choices read from it).
#pragma once

#include "platform/Interfaces.h"
#include "platform/Types.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

// Message types of the message boxes.
enum TNxMsgDlgType : int32_t {
  mdError = 0,
  mdWarning = 1,
  mdConfirm = 2,
  mdInformation = 3,
  mdExclamation = 4,
  mdStop = 5,
};
// Button sets.
enum TNxMsgDlgButtons : int32_t {
  mdbOk = 0,
  mdbOkCancel = 1,
  mdbRetryCancel = 2,
  mdbYesNo = 3,
  mdbYesNoCancel = 4,
  mdbAbortRetryIgnore = 5,
  mdbYesYesAllCancel = 6,
};
// Modal results.
constexpr int32_t mrNone = 0;
constexpr int32_t mrOk = 1;
constexpr int32_t mrCancel = 2;
constexpr int32_t mrYes = 6;
constexpr int32_t mrNo = 7;

// One file of the folder a file selection dialog lists.
struct TNxFileListEntry {
  String Name;           // bare name
  TDateTime Modified{};  // modification time (local)
};
// Text of the second column of a file selection dialog.
using TNxFileDescriptionFunc = std::function<String(const TNxFileListEntry&)>;

class INxDialogServices : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0B6E2F41-8C3D-4F7A-9E25-6A1D4C8B3F70}");
  // A modal message box with one OK button.
  virtual void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) = 0;
  // A modal message box with a button set; returns the modal result.
  virtual int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                                 TNxMsgDlgButtons aButtons, int32_t aDefaultButton) = 0;
  // Lists the files of the folder that match the mask, sorted by name, and returns the
  // chosen file's full path (the folder with a trailing delimiter, then the name);
  // empty when cancelled.
  virtual String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                         const TNxFileDescriptionFunc& aDescription) = 0;
};

// The files of a folder that match the mask (case-insensitive), sorted by name;
// folders are left out. An unreadable folder gives an empty list.
std::vector<TNxFileListEntry> GatherSelectableFiles(const String& aRootFolder, const String& aMask);

// The module's dialog services; the console implementation until one is installed.
TIntfPtr<INxDialogServices> DialogServices();
// Installs the services (nullptr restores the console implementation); returns the
// ones installed before.
TIntfPtr<INxDialogServices> SetDialogServices(const TIntfPtr<INxDialogServices>& aServices);

// What a recording implementation saw.
struct TNxRecordedDialog {
  enum TKind { rdMessageOk, rdMessage, rdFileSelection } Kind = rdMessageOk;
  String Caption;
  String Text;  // message text; for a file selection the mask
  TNxMsgDlgType Type = mdInformation;
  TNxMsgDlgButtons Buttons = mdbOk;
  String RootFolder;
  std::vector<String> ListedFiles;  // file selection: the names listed
  std::vector<String> Descriptions; // file selection: their second column
};

class TNxRecordingDialogServices : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  // Answers to message boxes with buttons, in order; mrNo when none is queued.
  std::deque<int32_t> Answers;
  // Names to choose in file selections, in order (a bare name is joined to the folder,
  // an empty text cancels); cancels when none is queued.
  std::deque<String> ChosenFiles;
  std::vector<TNxRecordedDialog> Calls;

  void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) override;
  int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                         TNxMsgDlgButtons aButtons, int32_t aDefaultButton) override;
  String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                 const TNxFileDescriptionFunc& aDescription) override;
};

class TNxConsoleDialogServices : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  // Writes to aOut and reads answers from aIn (standard error and input by default).
  explicit TNxConsoleDialogServices(std::FILE* aIn = stdin, std::FILE* aOut = stderr) : fIn(aIn), fOut(aOut) {}
  void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) override;
  int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                         TNxMsgDlgButtons aButtons, int32_t aDefaultButton) override;
  String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                 const TNxFileDescriptionFunc& aDescription) override;

 private:
  void WriteBox(const String& aCaption, const String& aText, TNxMsgDlgType aType);
  // One line from the input without its line end; false at the end of the input.
  bool ReadLine(std::string& aLine);
  std::FILE* fIn;
  std::FILE* fOut;
};
