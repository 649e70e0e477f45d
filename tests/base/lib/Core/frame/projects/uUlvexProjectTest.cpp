// The platform, GUI and error-box project extensions: which services live where, the
// start-up steps of the GUI extension and the error box in both interactive modes.
#include "base/lib/Core/frame/projects/uUlvexProject.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "tests/base/lib/Core/ProjectTestSupport.h"
#include "base/lib/Core/frame/context/iBuildInfoACe.h"
#include "base/lib/Core/frame/context/iFreeTimerLaterACe.h"
#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/projects/iProjectShutdownACe.h"
#include "base/lib/Core/frame/threads/iThreadPoolACe.h"
#include "base/lib/Core/frame/threads/iThreadPoolConfigACe.h"
#include "base/lib/Core/frame/settings/iUlvexBIACe.h"
#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/settings/iUlvexDataProtectionACe.h"
#include "base/lib/Core/frame/context/iUlvexEnvACe.h"
#include "base/lib/Core/frame/settings/iUlvexScriptDebuggerACe.h"
#include "base/lib/Core/frame/settings/iUlvexServerACe.h"
#include "base/lib/Core/frame/settings/iUlvexTasksACe.h"
#include "base/lib/Core/frame/settings/iUlvexTelemetryACe.h"
#include "base/lib/Core/frame/settings/iUlvexUnusedNumbersACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "base/lib/Core/frame/context/uInteractiveDialogServices.h"
#include "base/lib/Core/frame/projects/uMessageBoxWhenErrorProject.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "platform/os/DialogServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an extension the way the tests need it: create T, then connect it to AOwn before anyone
// registers it. Registration is left to the caller, so a test can also watch a registration that
// fails.
template <class T>
TIntfPtr<INxProjectExtension> NewExtension(const TIntfPtr<INxApplicationContext>& AOwn) {
  TIntfPtr<INxProjectExtension> x(static_cast<INxProjectExtension*>(NxCreate<T>()));
  IntfCast<INxAppContext2>(x)->ConnectToAppContext(AOwn);
  return x;
}

// Works on two nested contexts: extensions are connected to the child fOwn and get the parent fTop
// at registration. That split is what lets the tests tell module-wide services from the project's
// own. The test project keeps log lines in fLines, which Logged searches.
class ProjectExtensionsOfTheModule : public ::testing::Test {
 protected:
  void SetUp() override {
    fProject = TIntfPtr<TTestProject>(new TTestProject(fOwn));
  }
  // Order matters: extensions first, then the child context, then its parent. Two of the tests
  // have already disposed the GUI extension, and one of them both contexts, by the time this runs,
  // so Dispose has to tolerate a second call.
  void TearDown() override {
    for (auto& x : fExtensions) IntfCast<INxDisposable>(x)->Dispose();
    IntfCast<INxDisposable>(fOwn)->Dispose();
    IntfCast<INxDisposable>(fTop)->Dispose();
  }
  // The extension goes into fExtensions before it is registered, so TearDown disposes it even if
  // the registration throws.
  template <class T>
  TIntfPtr<INxProjectExtension> Add() {
    fExtensions.push_back(NewExtension<T>(fOwn));
    fExtensions.back()->RegisterAplicationContextExtensions(fProject.get(), fTop);
    return fExtensions.back();
  }
  // Matches any part of a line, so callers can pass a fragment and need not know the whole
  // message.
  bool Logged(const String& AText) const {
    for (const String& l : fProject->fLines)
      if (l.find(AText) != String::npos) return true;
    return false;
  }

  TFrameSandbox fBox{"nx_projext"};
  TIntfPtr<INxApplicationContext> fTop = NxCreate<TNxApplicationContext>();
  // Declared after fTop because the initialiser makes the child out of it; swapping the two
  // members would use fTop before it exists.
  TIntfPtr<INxApplicationContext> fOwn = IntfCast<INxApplicationContextInternals>(fTop)->NewChildContext();
  TIntfPtr<TTestProject> fProject;
  std::vector<TIntfPtr<INxProjectExtension>> fExtensions;
};

// Turns the lookup into a yes or no: a service that the context does not offer gives an empty
// pointer, hence false, and no exception.
template <class I>
bool Serves(const TIntfPtr<INxApplicationContext>& AContext) {
  return static_cast<bool>(TryGetExtension<I>(AContext));
}

TEST_F(ProjectExtensionsOfTheModule, EveryServiceInItsContext) {
  Add<TNxUlvexProject>();
  Add<TNxGUIProject>();
  // The module-wide ones: in the top context, so both contexts serve them.
  for (const auto& context : {fTop, fOwn}) {
    EXPECT_TRUE(Serves<INxUlvexEnvACe>(context));
    EXPECT_TRUE(Serves<INxUlvexClientACe>(context));
    EXPECT_TRUE(Serves<INxInteractiveACe>(context));
    EXPECT_TRUE(Serves<INxFreeTimerLaterACe>(context));
    EXPECT_TRUE(Serves<INxUlvexServerACe>(context));
    EXPECT_TRUE(Serves<INxUlvexBIACe>(context));
    EXPECT_TRUE(Serves<INxUlvexScriptDebuggerACe>(context));
    EXPECT_TRUE(Serves<INxBuildInfoACe>(context));
    EXPECT_TRUE(Serves<INxUlvexTelemetryACe>(context));
    EXPECT_TRUE(Serves<INxThreadPoolConfigACe>(context));
    EXPECT_TRUE(Serves<INxThreadPoolACe>(context));
  }
  // The project's own.
  EXPECT_TRUE(Serves<INxUlvexUnusedNumbersACe>(fOwn));
  EXPECT_TRUE(Serves<INxProjectShutdownACe>(fOwn));
  EXPECT_TRUE(Serves<INxUlvexDataProtectionACe>(fOwn));
  EXPECT_TRUE(Serves<INxUlvexTasksACe>(fOwn));
  // Lookup goes from the child up to the parent and not the other way, so a project service
  // registered in fOwn must stay invisible from fTop.
  EXPECT_FALSE(Serves<INxUlvexUnusedNumbersACe>(fTop));
  EXPECT_FALSE(Serves<INxProjectShutdownACe>(fTop));
  EXPECT_FALSE(Serves<INxUlvexDataProtectionACe>(fTop));
  EXPECT_FALSE(Serves<INxUlvexTasksACe>(fTop));
  // The pool of a context is sized from the settings of the top context.
  fBox.Write("ULVEX.CFG", "[AsynchronousTaskProcessing]\nThreadMainCount=2\n");
  // The file appears after both extensions were registered and no Reload follows, so the settings
  // must be loaded later than registration. Without the key the count is 1, so 2 can come from the
  // file alone.
  EXPECT_EQ(GetExtension<INxThreadPoolConfigACe>(fOwn)->GetThreadMainCount(), 2);
  // The style reference is the project's context.
  EXPECT_EQ(NxStyleReference().get(), IntfCast<INxStyle>(fOwn).get());
  EXPECT_TRUE(Logged(u"TNxGUIProject: INxWexoStyleManagerACe is not present in this module"));
  // Registering twice is refused with the context's text, and the first registration stays.
  auto env = TryGetExtension<INxUlvexEnvACe>(fTop);
  // A second instance of the same class aimed at the same contexts. It is not put in fExtensions,
  // so the test has to dispose it itself at the end.
  auto again = NewExtension<TNxUlvexProject>(fOwn);
  try {
    again->RegisterAplicationContextExtensions(fProject.get(), fTop);
    // Adds a failure without leaving the test, so the disposal of the second instance below is
    // still reached.
    ADD_FAILURE() << "registered twice";
  } catch (const Exception& e) {
    // Searching backwards from position 0 can match at position 0 alone, which makes this a test
    // of the prefix. The extension's name between the two fragments is left open.
    EXPECT_EQ(e.Message().rfind(u"Doplnok ", 0), 0u) << StringToUtf8(e.Message());
    EXPECT_NE(e.Message().find(u" je už zaregistrovaný."), String::npos) << StringToUtf8(e.Message());
  }
  // Compares pointers, not mere presence: the refused registration must not have replaced the
  // service with one of its own.
  EXPECT_EQ(TryGetExtension<INxUlvexEnvACe>(fTop).get(), env.get());
  IntfCast<INxDisposable>(again)->Dispose();
}

// At detach the contexts are disposed before the GUI extension: its disposal then finds no
// thread pool to shut down and goes on.
TEST_F(ProjectExtensionsOfTheModule, GUIDisposalAfterItsContextsAreGone) {
  Add<TNxUlvexProject>();
  auto gui = Add<TNxGUIProject>();
  // The dialog services are global to the process, so the old ones are kept here and put back in
  // the last line for the tests that follow.
  auto previous = SetDialogServices(nullptr);
  gui->RunPreparation(fProject.get());
  IntfCast<INxDisposable>(fOwn)->Dispose();
  IntfCast<INxDisposable>(fTop)->Dispose();
  EXPECT_NO_THROW(IntfCast<INxDisposable>(gui)->Dispose());
  EXPECT_EQ(NxStyleReference(), nullptr);
  SetDialogServices(previous);
}

TEST_F(ProjectExtensionsOfTheModule, GUIRunPreparationAndDisposal) {
  Add<TNxUlvexProject>();
  auto gui = Add<TNxGUIProject>();
  auto previous = SetDialogServices(nullptr);
  // Taken after the reset to null and before RunPreparation, this is the state that disposal must
  // bring back, compared by pointer further down.
  TIntfPtr<INxDialogServices> before = DialogServices();
  gui->RunPreparation(fProject.get());
  EXPECT_NE(dynamic_cast<TNxInteractiveDialogServices*>(DialogServices().get()), nullptr);
  // None of these four services is registered by the two extensions, so preparation has to log
  // each absence and carry on without them.
  for (const char16_t* what : {u"TNxWaitWinManager", u"INxWinTaskBarACe", u"INxGUIServicesACe", u"INxWexoStyleManagerACe"})
    EXPECT_TRUE(Logged(String(what) + u" is not present")) << StringToUtf8(what);
  // Asking for the pool before disposal proves that it can be had at all; otherwise the null
  // expected after disposal would prove nothing.
  TThreadPool* pool = GetExtension<INxThreadPoolACe>(fOwn)->GetThreadPool(u"ctx", ptMain);
  EXPECT_NE(pool, nullptr);
  IntfCast<INxDisposable>(gui)->Dispose();
  EXPECT_EQ(GetExtension<INxThreadPoolACe>(fOwn)->GetThreadPool(u"ctx", ptMain), nullptr);  // shut down
  EXPECT_EQ(DialogServices().get(), before.get());
  EXPECT_EQ(NxStyleReference(), nullptr);
  SetDialogServices(previous);
}

TEST(GUIProject, GridTableOrder) {
  // A copy of the constant table, so that one entry can be spoiled without touching the table
  // other code uses.
  std::vector<TNxGridIdentification> table(aClassesGridGuids.begin(), aClassesGridGuids.end());
  EXPECT_NO_THROW(CheckGridGuidsOrder(table.data(), static_cast<int>(table.size())));
  // Puts the identifier 6 into slot 5. This single wrong entry must be enough for the check to
  // raise, with a message that starts with the name of the table.
  table[5].GridIdentificator = static_cast<cGridIdentificator>(6);
  try {
    CheckGridGuidsOrder(table.data(), static_cast<int>(table.size()));
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().find(u"Invalid order in aClassesGridGuids"), 0u);
  }
}

TEST_F(ProjectExtensionsOfTheModule, ErrorBoxOnlyWhenInteractive) {
  Add<TNxUlvexProject>();
  auto box = Add<TNxMessageBoxWhenErrorProject>();
  // The test holds its own reference to the recorder, because Calls is read after the recorder has
  // been replaced as the dialog services.
  TIntfPtr<TNxRecordingDialogServices> recording(new TNxRecordingDialogServices());
  auto previous = SetDialogServices(TIntfPtr<INxDialogServices>(recording.get()));
  box->OnError(fProject.get(), nullptr, u"Chyba 1");
  box->OnUnhandledException(fProject.get(), nullptr, u"Chyba 2");
  // Switches the mode in the context's service while the box extension stays the same, so the mode
  // must be looked up at the time of the error. The third message therefore leaves no call and the
  // count stays at 2.
  GetExtension<INxInteractiveACe>(fOwn)->SetToNonInteractive();
  box->OnError(fProject.get(), nullptr, u"Chyba 3");
  // Restored before the ASSERT below, which leaves the test on failure and would otherwise leave
  // the recorder installed for later tests.
  SetDialogServices(previous);
  ASSERT_EQ(recording->Calls.size(), 2u);
  EXPECT_EQ(recording->Calls[0].Caption, u"Titul");
  EXPECT_EQ(recording->Calls[0].Text, u"Chyba 1");
  EXPECT_EQ(recording->Calls[0].Type, mdStop);
  EXPECT_EQ(recording->Calls[1].Text, u"Chyba 2");
}

}  // namespace
