// Message boxes and the file selection dialog, reached through one narrow interface
// until the widget layer stands. Two implementations: a recording one that tests
// script (answers to questions, the file to choose) and a console one for the host
// program (messages to the terminal, questions and file choices read from it).
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/Types.h"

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
// The caller's settings (the application frame's parameter tree), where a dialog keeps its
// placement; only handed through here.
class TNxParameters;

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
  // empty when cancelled. With aSettings a dialog on the screen keeps its placement and
  // column widths there.
  virtual String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                         const TNxFileDescriptionFunc& aDescription,
                                         TNxParameters* aSettings = nullptr) = 0;
  // The wait window of the calling code: a new item shown after aTimeOut ms (0: at
  // once), the text of the innermost item, and the end of the innermost item (the
  // window hides aTimeOut ms after the last one ended). Every start has one stop.
  virtual void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) = 0;
  virtual void WaitWinSetText(const String& aText) = 0;
  virtual void WaitWinStop(int32_t aTimeOut) = 0;
};

// The files of a folder that match the mask (case-insensitive), sorted by name;
// folders are left out. An unreadable folder gives an empty list.
std::vector<TNxFileListEntry> GatherSelectableFiles(const String& aRootFolder, const String& aMask);

// The module's dialog services; the console implementation until one is installed.
TIntfPtr<INxDialogServices> DialogServices();
// Installs the services (nullptr restores the console implementation); returns the
// ones installed before.
TIntfPtr<INxDialogServices> SetDialogServices(const TIntfPtr<INxDialogServices>& aServices);

// The wait-window routines of the framework, through the module's dialog services.
void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut);
void WaitWinSetText(const String& aText);
void WaitWinStop(int32_t aTimeOut);

// The application's standard handling of the exception being handled (call it inside a
// catch block): a silent abort (EAbort) is dropped, any other failure is shown in an
// error message box titled "Chyba" through the dialog services. aSender is the object
// in whose work the failure came; it is not shown.
void ApplicationHandleException(const TObject* aSender);

// What a recording implementation saw.
struct TNxRecordedDialog {
  enum TKind { rdMessageOk, rdMessage, rdFileSelection, rdWaitStart, rdWaitText, rdWaitStop } Kind = rdMessageOk;
  String Caption;
  String Text;  // message text; for a file selection the mask; a wait window's text
  int32_t TimeOut = 0;  // wait windows: the delay of the start or of the hiding
  TNxMsgDlgType Type = mdInformation;
  TNxMsgDlgButtons Buttons = mdbOk;
  String RootFolder;
  std::vector<String> ListedFiles;  // file selection: the names listed
  std::vector<String> Descriptions; // file selection: their second column
};

// Dialog services that pass every call on to the services they wrap; a wrapper overrides
// only what it changes.
class TNxDialogServicesDecorator : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  explicit TNxDialogServicesDecorator(const TIntfPtr<INxDialogServices>& AInner) : fInner(AInner) {}
  void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) override {
    fInner->ShowMessageBoxOk(aCaption, aText, aType);
  }
  int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType, TNxMsgDlgButtons aButtons,
                         int32_t aDefaultButton) override {
    return fInner->ShowMessageBox(aCaption, aText, aType, aButtons, aDefaultButton);
  }
  String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                 const TNxFileDescriptionFunc& aDescription,
                                 TNxParameters* aSettings = nullptr) override {
    return fInner->ShowFileSelectionDialog(aCaption, aRootFolder, aMask, aDescription, aSettings);
  }
  void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) override {
    fInner->WaitWinStart(aCaption, aText, aTimeOut);
  }
  void WaitWinSetText(const String& aText) override { fInner->WaitWinSetText(aText); }
  void WaitWinStop(int32_t aTimeOut) override { fInner->WaitWinStop(aTimeOut); }
  const TIntfPtr<INxDialogServices>& Inner() const { return fInner; }

 private:
  TIntfPtr<INxDialogServices> fInner;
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
                                 const TNxFileDescriptionFunc& aDescription,
                                 TNxParameters* aSettings = nullptr) override;
  void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) override;
  void WaitWinSetText(const String& aText) override;
  void WaitWinStop(int32_t aTimeOut) override;
  // Wait-window items started and not yet stopped.
  int32_t WaitWinDepth = 0;
};

class TNxConsoleDialogServices : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  // Writes to aOut and reads answers from aIn (standard error and input by default). With
  // aTerminalOnly an answer is waited for only where aIn is a terminal: elsewhere (a job's
  // pipe, a file) only what is there already is read, and a question with nothing there is
  // answered at once as at the end of the input (No, Cancel, no file), so an unattended run
  // never waits for a person.
  explicit TNxConsoleDialogServices(std::FILE* aIn = stdin, std::FILE* aOut = stderr, bool aTerminalOnly = false)
      : fIn(aIn), fOut(aOut), fTerminalOnly(aTerminalOnly) {}
  void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) override;
  int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                         TNxMsgDlgButtons aButtons, int32_t aDefaultButton) override;
  String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                 const TNxFileDescriptionFunc& aDescription,
                                 TNxParameters* aSettings = nullptr) override;
  // A terminal has no wait window; progress texts would only clutter the messages.
  void WaitWinStart(const String&, const String&, int32_t) override {}
  void WaitWinSetText(const String&) override {}
  void WaitWinStop(int32_t) override {}

 private:
  void WriteBox(const String& aCaption, const String& aText, TNxMsgDlgType aType);
  // One line from the input without its line end; false at the end of the input.
  bool ReadLine(std::string& aLine);
  // The same without waiting where the input is no terminal: false when nothing is there.
  bool ReadLineWithoutWaiting(std::string& aLine);
  std::FILE* fIn;
  std::FILE* fOut;
  bool fTerminalOnly;
};
