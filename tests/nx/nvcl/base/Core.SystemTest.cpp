/*
 * Exercises the clipboard retry helper and the diagnostic texts it composes, mostly on a headless
 * application whose backend can refuse clipboard writes. The retry tests run an action through
 * DoClipboard on a fresh application, then check how often it ran, how far the virtual clock moved
 * and which error came out. They pin down at most six attempts with 100 units of clock time
 * between them, and a retry only for the clipboard's own error. The report functions are also
 * called directly with hand-filled windows, and the last test asks a real X server while a second
 * client owns the selection.
 */
#include "nx/nvcl/base/Core.System.h"

#include "platform/os/SystemInfo.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace {

using namespace nx_widgets;

// A headless backend whose clipboard is held by another program for the next Busy
// attempts to set it.
class TBusyClipboardBackend : public THeadlessBackend {
 public:
  // Counts down with each refusal: 2 refuses two attempts and lets the third through.
  int Busy = 0;
  // Counts refused and successful attempts alike.
  int Attempts = 0;
  bool SetClipboardText(const String& AText) override {
    ++Attempts;
    if (Busy > 0) {
      --Busy;
      return false;
    }
    return THeadlessBackend::SetClipboardText(AText);
  }
  // What the window system answers about the clipboard's owner.
  bool OwnerAsked = true;
  // 0 stands for no owner.
  UInt64 OwnerWindow = 0;
  // 0 stands for a window that names no process.
  Int64 OwnerProcess = 0;
  // The question raises: 1 the framework's error, 2 one of the C++ library.
  int OwnerFails = 0;
  // A raised error leaves before the out parameters are written. AError is filled only when the
  // question goes unanswered.
  bool ClipboardOwner(UInt64& AOwner, Int64& AProcessId, String& AError) override {
    if (OwnerFails == 1) throw EOSError(u"the window system went away");
    if (OwnerFails == 2) throw std::runtime_error("the window system went away");
    AOwner = OwnerWindow;
    AProcessId = OwnerProcess;
    if (!OwnerAsked) AError = u"no display";
    return OwnerAsked;
  }
};

struct TClipboardFixture {
  // Not owned here: App takes the backend over through its unique_ptr. It must stay declared
  // before App, because members are initialised in declaration order and App's initialiser reads
  // it.
  TBusyClipboardBackend* Backend;
  TApplication App;
  TClipboardFixture() : Backend(new TBusyClipboardBackend), App(std::unique_ptr<TWindowBackend>(Backend)) {}
  void Copy() { Utils::DoClipboard([] { Clipboard().SetAsText(u"text"); }); }
};

}  // namespace

TEST(UtilsDoClipboard, RetriesWhileBusyWithPausesOnTheVirtualClock) {
  // With busy 2, attempts 1 and 2 are refused and the third succeeds after two pauses, so the
  // clock reads 200. With busy 5 the sixth and last attempt still succeeds, at 500.
  struct Case {
    int busy;
    int attempts;
    UInt64 slept;
  } cases[] = {{0, 1, 0}, {2, 3, 200}, {5, 6, 500}};
  for (const Case& c : cases) {
    // A new application for each case starts the clock and the attempt count from zero again.
    TClipboardFixture f;
    f.Backend->Busy = c.busy;
    f.Copy();
    EXPECT_EQ(f.Backend->Attempts, c.attempts) << c.busy;
    EXPECT_EQ(f.App.Now(), c.slept) << c.busy;
    EXPECT_EQ(Clipboard().AsText(), u"text");
  }
}

TEST(UtilsDoClipboard, BusySixTimesRaisesTheComposedMessageNamingTheOwner) {
  const String self = nx_os::ProcessFileName(getpid());
  // An empty name would make the case of this process look the same as the cases without a program
  // name.
  ASSERT_FALSE(self.empty());
  // The window is printed in hexadecimal without leading zeros. When no program can be found, its
  // name stays empty and two spaces remain before the bracket.
  struct TCase {
    const char* What;
    bool Asked;
    UInt64 Window;
    Int64 Process;
    String Owner;
  } cases[] = {
      {"nobody owns it", true, 0, 0, u"Schránka nemá vlastníka"},
      {"a window of this process", true, 0x2A00005, getpid(), u"Vlastník schránky: " + self + u" (hwnd $2A00005)"},
      {"a window that names no process", true, 0x1C0000B, 0, u"Vlastník schránky:  (hwnd $1C0000B)"},
      {"a process that is gone", true, 0x1C0000B, 999999999, u"Vlastník schránky:  (hwnd $1C0000B)"},
      {"the window system cannot be asked", false, 0, 0, u"Nepodarilo sa získať vlastníka schránky (no display)"},
  };
  for (const TCase& c : cases) {
    TClipboardFixture f;
    // Uses up all six attempts. There are five pauses between them and none after the last, hence
    // 500 below.
    f.Backend->Busy = 6;
    f.Backend->OwnerAsked = c.Asked;
    f.Backend->OwnerWindow = c.Window;
    f.Backend->OwnerProcess = c.Process;
    try {
      f.Copy();
      // Unlike FAIL, this does not return from the test, so the remaining cases still run.
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EClipboard& e) {
      // The parts are the heading, the last failure's text, the blocking report and the owner
      // report, each on its own line.
      EXPECT_EQ(e.Message(), u"Chyba pri prístupe k schránke: \r\nCannot open clipboard\r\nSchránka nie je blokovaná\r\n" +
                                 c.Owner)
          << c.What;
    }
    EXPECT_EQ(f.Backend->Attempts, 6);
    EXPECT_EQ(f.App.Now(), 500u);
    EXPECT_FALSE(Clipboard().HasText());
  }
}

TEST(UtilsDoClipboard, TheBlockingReportsTexts) {
  // The window's fields are, in order, whether the question was answered, the error text if it was
  // not, the handle, the class and the program. An answered question with handle 0 means that
  // nothing blocks.
  struct TCase {
    Utils::TClipboardWindow Blocker;
    String Expected;
  } cases[] = {
      {{true, u"", 0, u"", u""}, u"Schránka nie je blokovaná"},
      {{true, u"", 0x4E2, u"CLIPBRDWNDCLASS", u"/usr/bin/editor"},
       u"Schránku blokuje okno: CLIPBRDWNDCLASS (hwnd $4E2, proces /usr/bin/editor)"},
      {{false, u"Access is denied", 0, u"", u""}, u"Nepodarilo sa získať handle blokujúci schránku (Access is denied)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Utils::ClipboardBlockingReport(c.Blocker), c.Expected);
}

TEST(UtilsDoClipboard, OtherFailuresLeaveAtOnce) {
  TClipboardFixture f;
  int runs = 0;
  // A conversion error is not a clipboard error, so it passes through after one run and without a
  // pause.
  EXPECT_THROW(Utils::DoClipboard([&] {
                 ++runs;
                 throw EConvertError(u"other");
               }),
               EConvertError);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(f.App.Now(), 0u);
}

// The action's own busy errors: the last one's text is carried, and texts holding the
// message's placeholders are taken as they are, never filled again. A report that cannot be
// made leaves the diagnostics empty; the failure text stays.
TEST(UtilsDoClipboard, TheLastFailureTextIsCarriedAsItIs) {
  struct TCase {
    const char* What;
    String Text;
    // Uses the same codes as the backend's field of this name.
    int OwnerFails;
    String Expected;
  } cases[] = {
      {"numbered", u"busy", 0,
       u"Chyba pri prístupe k schránke: \r\nbusy 6\r\nSchránka nie je blokovaná\r\nSchránka nemá vlastníka"},
      {"placeholders", u"%0:s %1:s %s", 0,
       u"Chyba pri prístupe k schránke: \r\n%0:s %1:s %s 6\r\nSchránka nie je blokovaná\r\nSchránka nemá vlastníka"},
      {"the report fails", u"busy", 1, u"Chyba pri prístupe k schránke: \r\nbusy 6"},
      {"the report fails in the library", u"busy", 2, u"Chyba pri prístupe k schránke: \r\nbusy 6"},
  };
  for (const TCase& c : cases) {
    TClipboardFixture f;
    f.Backend->OwnerFails = c.OwnerFails;
    int runs = 0;
    try {
      // The run number makes each attempt's text different, so "busy 6" in the result can only
      // come from the last one.
      Utils::DoClipboard([&] { throw EClipboardException(c.Text + u" " + IntToStr(++runs)); });
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EClipboard& e) {
      EXPECT_EQ(e.Message(), c.Expected) << c.What;
    }
    EXPECT_EQ(runs, 6) << c.What;
    EXPECT_EQ(f.App.Now(), 500u) << c.What;
  }
}

// The handles cover the full unsigned 64-bit range: all bits set must print as sixteen F digits,
// not as -1. Placeholders inside a program path or an error text must come out literally.
TEST(UtilsDoClipboard, TheOwnerReportsTexts) {
  struct TCase {
    Utils::TClipboardWindow Owner;
    String Expected;
  } cases[] = {
      {{true, u"", 0, u"", u""}, u"Schránka nemá vlastníka"},
      {{true, u"", 0xFFFFFFFFFFFFFFFFull, u"", u"/opt/a %1:s b"},
       u"Vlastník schránky: /opt/a %1:s b (hwnd $FFFFFFFFFFFFFFFF)"},
      {{true, u"", 0x1, u"", u""}, u"Vlastník schránky:  (hwnd $1)"},
      {{false, u"%0:s", 0, u"", u""}, u"Nepodarilo sa získať vlastníka schránky (%0:s)"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Utils::ClipboardOwnerReport(c.Owner), c.Expected);
  EXPECT_EQ(Utils::ClipboardBlockingReport({true, u"", 0x8000000000000000ull, u"%2:s", u"%1:x"}),
            u"Schránku blokuje okno: %2:s (hwnd $8000000000000000, proces %1:x)");
}

// A busy clipboard retried twice, then another failure: that failure leaves unchanged after
// the third attempt, without the composed message.
TEST(UtilsDoClipboard, AnotherFailureAfterRetriesLeavesUnchanged) {
  TClipboardFixture f;
  int runs = 0;
  try {
    Utils::DoClipboard([&] {
      // Runs 1 and 2 are retried after a pause each, which gives 200 on the clock; run 3 fails
      // differently and ends the loop.
      if (++runs <= 2) throw EClipboardException(u"busy");
      throw EConvertError(u"not a text");
    });
    ADD_FAILURE() << "no error";
  } catch (const EClipboard&) {
    ADD_FAILURE() << "composed";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"not a text");
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(f.App.Now(), 200u);
}

// On the X display: the clipboard's owner is the CLIPBOARD selection's owner window, and its
// program the one of the process its _NET_WM_PID names.
class ClipboardOwnerScreenTest : public screen_test::ScreenTest {};

TEST_F(ClipboardOwnerScreenTest, TheOwnerIsTheSelectionOwnersWindowAndItsProcess) {
  NX_SKIP_WITHOUT_SCREEN();
  // Another client of the server: a window of its own takes the selection.
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  // xcb_connect returns a connection object even when it fails, so the error has to be asked for
  // separately.
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
  // Creates the atom if the server does not know it yet. The reply belongs to the caller and is
  // freed here; a missing reply gives XCB_ATOM_NONE.
  auto atom = [other](const char* AName) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, strlen(AName), AName), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
  };
  const xcb_atom_t clipboard = atom("CLIPBOARD");
  // Makes a 1x1 window that is never mapped, which is enough to own a selection, and takes
  // CLIPBOARD from whichever window had it.
  auto own = [&](bool ANamesProcess) {
    const xcb_window_t w = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // The process is written before the selection is taken, so the window already names it once it
    // becomes the owner.
    if (ANamesProcess) {
      const uint32_t pid = static_cast<uint32_t>(getpid());
      xcb_change_property(other, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    xcb_set_selection_owner(other, w, clipboard, XCB_CURRENT_TIME);
    // Waiting for a reply sends the buffered requests and proves that the server has handled them.
    // Without it, the application's own connection could ask before the selection has changed
    // hands.
    free(xcb_get_selection_owner_reply(other, xcb_get_selection_owner(other, clipboard), nullptr));  // in effect
    return w;
  };
  const String self = nx_os::ProcessFileName(getpid());
  // The diagnostics begin with the line break that separates them from the failure text.
  const String head = u"\r\nSchránka nie je blokovaná\r\n";

  const xcb_window_t named = own(true);
  EXPECT_EQ(Utils::ClipboardDiagnostics(), head + u"Vlastník schránky: " + self + u" (hwnd $" + IntToHex(named, 1) + u")");
  // Takes the selection over from the first window, which still exists; the empty program name
  // shows that the new owner is the one reported.
  const xcb_window_t unnamed = own(false);
  EXPECT_EQ(Utils::ClipboardDiagnostics(), head + u"Vlastník schránky:  (hwnd $" + IntToHex(unnamed, 1) + u")");
  // The owner's window gone, the selection has no owner.
  xcb_destroy_window(other, named);
  xcb_destroy_window(other, unnamed);
  // The same round trip as in own: both windows must be gone on the server before the other
  // connection asks for the owner.
  free(xcb_get_selection_owner_reply(other, xcb_get_selection_owner(other, clipboard), nullptr));
  EXPECT_EQ(Utils::ClipboardDiagnostics(), head + u"Schránka nemá vlastníka");
  xcb_disconnect(other);
}
