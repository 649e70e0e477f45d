/*
 * Shows messages, questions, file choices and waiting notices through one replaceable service
 * object. The free functions fetch it with DialogServices, which makes a console one when none is
 * set, and call it after gServicesLock is released, so a question that waits for its user does not
 * keep other threads from fetching or replacing the object. The recording implementation notes its
 * calls and answers from queues filled beforehand, while the console one prints to a stream and
 * takes answers through ReadLine. Both list files with GatherSelectableFiles.
 */
#include "platform/os/DialogServices.h"

#include "platform/files/AtomicFile.h"
#include "platform/os/DebugOutput.h"
#include "platform/files/Files.h"
#include "platform/text/Masks.h"
#include "platform/runtime/SysUtils.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <mutex>

namespace {

std::mutex gServicesLock;
TIntfPtr<INxDialogServices> gServices;

const char* TypeTitle(TNxMsgDlgType aType) {
  switch (aType) {
    case mdError: return "Error";
    case mdWarning: return "Warning";
    case mdConfirm: return "Confirm";
    case mdInformation: return "Information";
    case mdExclamation: return "Exclamation";
    case mdStop: return "Stop";
  }
  return "Message";
}

// A name that contains the delimiter counts as a path and is kept even when it is relative; other
// names are put under the folder: "/data" and "a.txt" give "/data/a.txt".
String JoinToFolder(const String& aFolder, const String& aName) {
  if (aName.find(PathDelim) != String::npos) return aName;
  return aFolder.empty() ? aName : IncludeTrailingPathDelimiter(aFolder) + aName;
}

}  // namespace

std::vector<TNxFileListEntry> GatherSelectableFiles(const String& aRootFolder, const String& aMask) {
  std::vector<TNxFileListEntry> result;
  const String folder = aRootFolder.empty() ? String(u"./") : IncludeTrailingPathDelimiter(aRootFolder);
  for (const String& name : ListFolder(folder)) {
    const String full = folder + name;
    if (!FileExists(full)) continue;
    if (!aMask.empty() && !MatchesMask(name, aMask)) continue;
    TNxFileListEntry entry;
    entry.Name = name;
    FileModifiedTime(full, entry.Modified);
    result.push_back(std::move(entry));
  }
  // The console numbers the entries and the recording lists them by position, so the order must
  // not depend on the folder's listing.
  std::sort(result.begin(), result.end(),
            [](const TNxFileListEntry& a, const TNxFileListEntry& b) { return a.Name < b.Name; });
  return result;
}

TIntfPtr<INxDialogServices> DialogServices() {
  std::lock_guard<std::mutex> lock(gServicesLock);
  if (!gServices) gServices = TIntfPtr<INxDialogServices>(new TNxConsoleDialogServices(stdin, stderr, true));
  return gServices;
}

// The object returned is null when none was set or made yet. Null may be passed back: the next
// DialogServices call then makes a console one.
TIntfPtr<INxDialogServices> SetDialogServices(const TIntfPtr<INxDialogServices>& aServices) {
  std::lock_guard<std::mutex> lock(gServicesLock);
  TIntfPtr<INxDialogServices> previous = gServices;
  gServices = aServices;
  return previous;
}

void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) {
  DialogServices()->WaitWinStart(aCaption, aText, aTimeOut);
}

void WaitWinSetText(const String& aText) { DialogServices()->WaitWinSetText(aText); }

void WaitWinStop(int32_t aTimeOut) { DialogServices()->WaitWinStop(aTimeOut); }

void ApplicationHandleException(const TObject*) {
  try {
    // Rethrows the exception being handled, so this must be called while a catch block is active;
    // with no exception in hand the program ends by std::terminate. The EAbort handler has to
    // stand before the general one, or the abort would be shown.
    throw;
  } catch (const EAbort&) {
    // The silent abort: the user was told already, or wanted it.
  } catch (...) {
    DialogServices()->ShowMessageBoxOk(u"Chyba", ExceptionMessageOf(std::current_exception()), mdError);
  }
}

// ---------------------------------------------------------------------------
// Recording implementation

void TNxRecordingDialogServices::WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) {
  TNxRecordedDialog call;
  call.Kind = TNxRecordedDialog::rdWaitStart;
  call.Caption = aCaption;
  call.Text = aText;
  call.TimeOut = aTimeOut;
  Calls.push_back(std::move(call));
  ++WaitWinDepth;
}

void TNxRecordingDialogServices::WaitWinSetText(const String& aText) {
  TNxRecordedDialog call;
  call.Kind = TNxRecordedDialog::rdWaitText;
  call.Text = aText;
  Calls.push_back(std::move(call));
}

void TNxRecordingDialogServices::WaitWinStop(int32_t aTimeOut) {
  TNxRecordedDialog call;
  call.Kind = TNxRecordedDialog::rdWaitStop;
  call.TimeOut = aTimeOut;
  Calls.push_back(std::move(call));
  // A stop without a start is recorded too, but the depth stays at 0: start, stop, stop leaves
  // three calls and depth 0.
  if (WaitWinDepth > 0) --WaitWinDepth;
}

void TNxRecordingDialogServices::ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) {
  TNxRecordedDialog call;
  call.Kind = TNxRecordedDialog::rdMessageOk;
  call.Caption = aCaption;
  call.Text = aText;
  call.Type = aType;
  Calls.push_back(std::move(call));
}

int32_t TNxRecordingDialogServices::ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                                                   TNxMsgDlgButtons aButtons, int32_t) {
  TNxRecordedDialog call;
  call.Kind = TNxRecordedDialog::rdMessage;
  call.Caption = aCaption;
  call.Text = aText;
  call.Type = aType;
  call.Buttons = aButtons;
  Calls.push_back(std::move(call));
  // Answers are used in order, one a question, and are not checked against aButtons. With one
  // mrYes queued the first question gets mrYes and the next gets mrNo.
  if (Answers.empty()) return mrNo;
  int32_t answer = Answers.front();
  Answers.pop_front();
  return answer;
}

String TNxRecordingDialogServices::ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder,
                                                           const String& aMask,
                                                           const TNxFileDescriptionFunc& aDescription, TNxParameters*) {
  TNxRecordedDialog call;
  call.Kind = TNxRecordedDialog::rdFileSelection;
  call.Caption = aCaption;
  call.Text = aMask;
  call.RootFolder = aRootFolder;
  // The description function is called for each listed file, as on the console, and its text gets
  // the same index as the name.
  for (const TNxFileListEntry& entry : GatherSelectableFiles(aRootFolder, aMask)) {
    call.ListedFiles.push_back(entry.Name);
    call.Descriptions.push_back(aDescription ? aDescription(entry) : String());
  }
  Calls.push_back(std::move(call));
  if (ChosenFiles.empty()) return String();
  String chosen = ChosenFiles.front();
  ChosenFiles.pop_front();
  // An empty queued name stands for one cancelled dialog, so a cancel can come between two
  // choices. The name is not checked against the listed files.
  return chosen.empty() ? String() : JoinToFolder(aRootFolder, chosen);
}

// ---------------------------------------------------------------------------
// Console implementation

void TNxConsoleDialogServices::WriteBox(const String& aCaption, const String& aText, TNxMsgDlgType aType) {
  String text = aText;
  // CR LF line ends of the messages become plain line ends on the terminal.
  text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
  std::fprintf(fOut, "[%s] %s\n%s\n", TypeTitle(aType), StringToUtf8(aCaption).c_str(), StringToUtf8(text).c_str());
  std::fflush(fOut);
}

// False means nothing was read; an empty line gives true with aLine empty. A last line without a
// line end still counts: "ab" at the end of input gives true, and the next call false.
bool TNxConsoleDialogServices::ReadLine(std::string& aLine) {
  aLine.clear();
  if (!fIn) return false;
  if (fTerminalOnly) return ReadLineWithoutWaiting(aLine);
  int c;
  bool any = false;
  while ((c = std::fgetc(fIn)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c != '\r') aLine.push_back(static_cast<char>(c));
  }
  return any;
}

// On a terminal the read waits for the user. Elsewhere poll with timeout 0 looks before each
// character, so a pipe that stays open and silent ends the line instead of hanging the program.
bool TNxConsoleDialogServices::ReadLineWithoutWaiting(std::string& aLine) {
  // Straight from the handle, a character at a time: what the C library might hold read
  // ahead would not be seen by the look whether something is there.
  const int fd = ::fileno(fIn);
  const bool terminal = ::isatty(fd);
  bool any = false;
  for (;;) {
    if (!terminal) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 0) <= 0) {
        if (!any) {
          std::fprintf(fOut, "(no terminal to answer at)\n");
          std::fflush(fOut);
        }
        break;
      }
    }
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    // A signal came before any character did, so the read is tried again; end of input and other
    // errors end the line below.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r') aLine.push_back(c);
  }
  return any;
}

void TNxConsoleDialogServices::ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) {
  WriteBox(aCaption, aText, aType);
}

int32_t TNxConsoleDialogServices::ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                                                 TNxMsgDlgButtons aButtons, int32_t aDefaultButton) {
  WriteBox(aCaption, aText, aType);
  // Other button sets are answered at once, without reading input.
  if (aButtons != mdbYesNo && aButtons != mdbYesNoCancel) return mrOk;
  // The default button value 2 names the second button (No).
  const bool defaultYes = aDefaultButton == 1;
  for (;;) {
    std::fprintf(fOut, "%s ", defaultYes ? "[Y/n]" : "[y/N]");
    std::fflush(fOut);
    std::string line;
    // When nothing can be read the answer is Cancel or No even if the default is Yes; the default
    // is for a user who enters an empty line.
    if (!ReadLine(line)) return aButtons == mdbYesNoCancel ? mrCancel : mrNo;
    String answer = Trim(Utf8ToString(line));
    if (answer.empty()) return defaultYes ? mrYes : mrNo;
    if (SameText(answer, u"y") || SameText(answer, u"yes") || SameText(answer, u"a") || SameText(answer, u"ano"))
      return mrYes;
    if (SameText(answer, u"n") || SameText(answer, u"no") || SameText(answer, u"nie")) return mrNo;
    // "c" counts when there is a Cancel button; text that matches nothing asks again.
    if (aButtons == mdbYesNoCancel && SameText(answer, u"c")) return mrCancel;
  }
}

String TNxConsoleDialogServices::ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder,
                                                         const String& aMask,
                                                         const TNxFileDescriptionFunc& aDescription, TNxParameters*) {
  std::fprintf(fOut, "%s\n", StringToUtf8(aCaption).c_str());
  std::vector<TNxFileListEntry> files = GatherSelectableFiles(aRootFolder, aMask);
  if (files.empty()) {
    std::fprintf(fOut, "(%s: no files matching %s)\n", StringToUtf8(aRootFolder).c_str(),
                 StringToUtf8(aMask).c_str());
    std::fflush(fOut);
    // The same empty answer stands for no files, a cancel and the end of input, so callers cannot
    // tell them apart.
    return String();
  }
  for (size_t i = 0; i < files.size(); ++i) {
    String description = aDescription ? aDescription(files[i]) : String();
    std::fprintf(fOut, "%3zu  %-40s %s\n", i + 1, StringToUtf8(files[i].Name).c_str(),
                 StringToUtf8(description).c_str());
  }
  for (;;) {
    std::fprintf(fOut, "Number of the file (empty to cancel): ");
    std::fflush(fOut);
    std::string line;
    if (!ReadLine(line)) return String();
    String answer = Trim(Utf8ToString(line));
    if (answer.empty()) return String();
    int32_t number = 0;
    // The list is numbered from 1, so 0 must be refused before number - 1 becomes an index. With
    // three files 1 to 3 are taken and 4 asks again.
    if (TryStrToInt(answer, number) && number >= 1 && static_cast<size_t>(number) <= files.size())
      return JoinToFolder(aRootFolder, files[number - 1].Name);
  }
}
