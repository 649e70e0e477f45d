// The dialog services stand-in: the console implementation's questions and file choice.
#include "platform/os/DialogServices.h"

#include "platform/runtime/SysUtils.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

// The stream is rewound so that reading starts at the first byte written. The caller closes it,
// which also removes the temporary file.
std::FILE* Input(const char* aText) {
  std::FILE* f = std::tmpfile();
  std::fputs(aText, f);
  std::rewind(f);
  return f;
}

TEST(ConsoleDialogServices, QuestionsAnsweredAtTheTerminal) {
  struct Case {
    // An answer that is not understood makes the console read on: "what" is passed over and "Y"
    // then counts as yes, in either case of the letter. An empty line and the end of the input
    // both give mrNo here.
    const char* input;
    int32_t result;
  } cases[] = {{"y\n", mrYes}, {"ano\n", mrYes}, {"n\n", mrNo}, {"\n", mrNo}, {"what\nY\n", mrYes}, {"", mrNo}};
  for (const Case& c : cases) {
    std::FILE* in = Input(c.input);
    std::FILE* out = std::tmpfile();
    TNxConsoleDialogServices console(in, out);
    EXPECT_EQ(c.result, console.ShowMessageBox(u"TarvoBanka", u"Súbor x existuje.\r\nPrepísať?", mdExclamation, mdbYesNo, 2))
        << c.input;
    std::fclose(in);
    std::fclose(out);
  }
}

// The module's console waits for an answer only at a terminal: with its input a pipe that
// stays open (a job nobody attends) a question with no answer there is answered at once as
// at the end of the input; an answer already in the pipe is read.
TEST(ConsoleDialogServices, NoAnswerIsAwaitedWithoutATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(0, ::pipe(pipeEnds));
  std::FILE* in = ::fdopen(pipeEnds[0], "r");
  std::FILE* out = std::tmpfile();
  TNxConsoleDialogServices console(in, out, true);
  // The pipe is empty but its write end is open, so a plain read would block and hang the test.
  // Without an answer the result is mrNo for a yes/no box and mrCancel where there is a Cancel.
  EXPECT_EQ(mrNo, console.ShowMessageBox(u"TarvoBanka", u"Prepísať?", mdExclamation, mdbYesNo, 2));
  EXPECT_EQ(mrCancel, console.ShowMessageBox(u"TarvoBanka", u"Prepísať?", mdExclamation, mdbYesNoCancel, 1));
  nx_test::TTempFolder temp("dialogs_pipe");
  temp.Write("a.abo", "x");
  temp.Write("b.abo", "y");
  EXPECT_EQ(u"", console.ShowFileSelectionDialog(u"Vyberte súbor výpisu.", temp.Path(), u"*.abo", nullptr));
  // Answers given before the questions are read, one line a question.
  ASSERT_EQ(6, ::write(pipeEnds[1], "y\nx\n2\n", 6));
  EXPECT_EQ(mrYes, console.ShowMessageBox(u"TarvoBanka", u"Prepísať?", mdExclamation, mdbYesNo, 2));
  // "x" is no number from the list and is skipped, then "2" picks b.abo. A buffered read for the
  // question before may already have moved all six bytes out of the pipe, so these answers can be
  // waiting in the stream and not in the descriptor.
  EXPECT_EQ(temp.Path() + u"b.abo",
            console.ShowFileSelectionDialog(u"Vyberte súbor výpisu.", temp.Path(), u"*.abo", nullptr));
  std::rewind(out);
  char buffer[2048] = {};
  const std::string said(buffer, std::fread(buffer, 1, sizeof buffer - 1, out));
  size_t told = 0;
  // Counts the notes in the console's output: the three questions asked before the write each
  // leave one, the two answered from the pipe leave none.
  for (size_t at = said.find("(no terminal to answer at)"); at != std::string::npos;
       at = said.find("(no terminal to answer at)", at + 1))
    ++told;
  EXPECT_EQ(3u, told) << said;
  std::fclose(in);
  std::fclose(out);
  ::close(pipeEnds[1]);
}

TEST(ConsoleDialogServices, FileChosenFromANumberedList) {
  namespace fs = std::filesystem;
  nx_test::TTempFolder temp("dialogs");
  const fs::path& root = temp.Root();
  for (const char* name : {"b.abo", "a.ABO", "c.txt"}) std::ofstream(root / name) << "x";
  String folder = Utf8ToString(root.string());
  // The mask ignores case, so the list is 1 a.ABO and 2 b.abo, without c.txt. 9 is outside it and
  // is passed over; 2 then picks b.abo.
  std::FILE* in = Input("9\n2\n");
  std::FILE* out = std::tmpfile();
  TNxConsoleDialogServices console(in, out);
  String chosen = console.ShowFileSelectionDialog(u"Vyberte súbor výpisu.", folder, u"*.abo",
                                                  [](const TNxFileListEntry& e) { return u"[" + e.Name + u"]"; });
  EXPECT_EQ(folder + u"/b.abo", chosen);
  std::rewind(out);
  char buffer[512] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::string listing(buffer, n);
  // The plain name stands after the number even though a formatter is given; the formatter's text,
  // in brackets here, appears in the listing as well.
  EXPECT_NE(std::string::npos, listing.find("1  a.ABO"));
  EXPECT_NE(std::string::npos, listing.find("[b.abo]"));
  EXPECT_EQ(std::string::npos, listing.find("c.txt"));
  std::fclose(in);
  std::fclose(out);
  // An empty answer cancels.
  in = Input("\n");
  out = std::tmpfile();
  TNxConsoleDialogServices cancelling(in, out);
  EXPECT_EQ(u"", cancelling.ShowFileSelectionDialog(u"x", folder, u"*.abo", nullptr));
  std::fclose(in);
  std::fclose(out);
}

TEST(RecordingDialogServices, WaitWindowsAndTheApplicationsExceptionHandling) {
  // The test keeps its own reference to read Calls and WaitWinDepth, while the free functions
  // below reach the same object through the installed services.
  TIntfPtr<TNxRecordingDialogServices> rec(NxCreate<TNxRecordingDialogServices>());
  TIntfPtr<INxDialogServices> previous = SetDialogServices(TIntfPtr<INxDialogServices>(rec.get()));
  WaitWinStart(u"Nahrávam", u"Nahrávajú sa dáta", 0);
  WaitWinSetText(u"Nahraných 500 záznamov");
  EXPECT_EQ(rec->WaitWinDepth, 1);
  WaitWinStop(100);
  EXPECT_EQ(rec->WaitWinDepth, 0);
  ASSERT_EQ(rec->Calls.size(), 3u);
  EXPECT_EQ(rec->Calls[0].Kind, TNxRecordedDialog::rdWaitStart);
  EXPECT_EQ(rec->Calls[1].Text, u"Nahraných 500 záznamov");
  EXPECT_EQ(rec->Calls[2].TimeOut, 100);

  rec->Calls.clear();
  // The handler is not handed the exception, so it has to be called inside the catch block, while
  // the exception is still the current one. EAbort is the silent kind and must record no dialog.
  try {
    throw EAbort(u"silent");
  } catch (...) {
    ApplicationHandleException(nullptr);
  }
  EXPECT_TRUE(rec->Calls.empty());
  // Any other exception type used here must show exactly one error box, with the exception's
  // message as its text.
  try {
    throw EConvertError(u"bad value");
  } catch (...) {
    ApplicationHandleException(nullptr);
  }
  ASSERT_EQ(rec->Calls.size(), 1u);
  EXPECT_EQ(rec->Calls[0].Caption, u"Chyba");
  EXPECT_EQ(rec->Calls[0].Text, u"bad value");
  EXPECT_EQ(rec->Calls[0].Type, mdError);
  // Puts the earlier services back, so that later tests in this process do not talk to the
  // recorder.
  SetDialogServices(previous);
}

}  // namespace
