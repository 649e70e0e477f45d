/*
 * Takes a DLL project through process attach, thread notifications and detach, and checks which
 * services, log lines and extension hooks appear at each stage. RunApp performs the attach and
 * leaves the project's handler in the variable it was given; calling that handler with 0 is the
 * detach. Handlers and extensions write to global vectors, and the project log goes to memory, so
 * that order can be compared afterwards. Some projects throw while registering extensions, which
 * shows the clean-up of a failed attach. As disposing a project also disposes the root context,
 * the fixture builds a new one after each test.
 */
#include "base/lib/Core/frame/projects/uDLLProject.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "base/lib/Core/frame/context/iBuildInfoACe.h"
#include "base/lib/Core/frame/context/iUlvexEnvACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/projects/uDLLApplication.h"
#include "base/lib/Core/module/uHBDSAProject.h"
#include "base/lib/Core/frame/logs/uMonitorLog.h"
#include "base/lib/profilerw/uProfilerProject.h"

#include "base/lib/Core/frame/projects/uDLLHooks.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using nx_test::MessageOf;

// Global because the previous handler is a plain function pointer and can carry no state; SetUp
// empties it.
std::vector<int> gPrevious;
void PreviousHandler(Integer AReason) { gPrevious.push_back(AReason); }

// Throws only after the inherited registration has run, so the attach fails with extensions
// already registered and has something to clean up.
class TFailingProject : public TNxVurSAProject {
 public:
  TFailingProject() : TNxVurSAProject(&TNxProfilerProject::New) {}
 protected:
  void RegisterProjectExtensions(INxProjectExtensionsInternals* AInternals) override {
    TNxVurSAProject::RegisterProjectExtensions(AInternals);
    throw EInvalidOperation(u"boom");
  }
};

// RunApp takes a pointer to a creating function, so each kind of project needs one of its own.
TNxDLLProject* NewProject() { return NxCreate<TNxVurSAProject>(&TNxProfilerProject::New); }
TNxDLLProject* NewFailingProject() { return NxCreate<TFailingProject>(); }

class DLLProjectTest : public ::testing::Test {
 protected:
  DLLProjectTest() : box_("nx_project") {}
  void SetUp() override {
    gPrevious.clear();
    // Drops log lines left by an earlier test; the tests search the whole memory log by text and
    // would otherwise find old entries.
    MonitorList()->Remove();
  }
  void TearDown() override {
    // Detaches for a test that stopped early at a failed ASSERT. A test that has detached itself
    // sets handler_ to null, so that it does not happen twice.
    if (handler_) handler_(0);
    // The project disposes the root context; give the other tests a fresh one.
    AppContextUnitFinalization();
    AppContextUnitInitialization();
    // Puts back a configuration without the project's log section and reads it, so that a log
    // switched on by EnableProjectLog does not stay on for the next test.
    box_.Write("ULVEX.CFG", "[Client]\n[Server]\n[Logs]\nLogsDirectory=" + box_.Logs() + "\n");
    ReadLogsConfiguration(String());
    MonitorList()->Remove();
  }
  // Only writes the file. The project picks it up during the attach, so this must come before
  // RunApp. The target is memory, which lets the tests read the lines back through MonitorList().
  void EnableProjectLog() {
    box_.Write("ULVEX.CFG", "[Client]\n[Server]\n[Logs]\nLogsDirectory=" + box_.Logs() +
                                "\nMemoryMaxLogCount=1000\n[Log.ZA DOV Avuviv]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\n"
                                "LineFormat=%1:s\n");
  }
  TFrameSandbox box_;
  // Goes into RunApp holding the previous handler and comes out of a successful attach holding the
  // project's, which passes each reason on to the previous one.
  TNxDllProc handler_ = nullptr;
};

TEST_F(DLLProjectTest, AttachRegistersTheServicesAndDetachDisposesThem) {
  EnableProjectLog();
  handler_ = &PreviousHandler;
  TNxDLLProject::RunApp(&NewProject, handler_);
  ASSERT_TRUE(TNxDLLProject::Project());
  auto root = RootAppContext();
  EXPECT_TRUE(Supports<INxUlvexEnvACe>(root));
  EXPECT_TRUE(Supports<INxBuildInfoACe>(root));
  EXPECT_TRUE(Supports<INxProfilerACe>(root));
  // The project has a context of its own below the root, which is why the two differ while the
  // root's services can still be reached through it.
  auto projectContext = IntfCast<INxAppContext>(TNxDLLProject::Project())->GetAppContext();
  EXPECT_FALSE(projectContext == root);
  EXPECT_TRUE(Supports<INxBuildInfoACe>(projectContext));  // the child reaches the root's services
  // Thread notifications only reach the previous handler.
  handler_(2);
  handler_(3);
  auto project = IntfCast<INxProject>(TNxDLLProject::Project());
  // The project and its application raise two different exception types for a missing method:
  // uDLLProject::ENotImplemented here and ENotImplmented below.
  EXPECT_THROW(project->ApplicationTitle(), uDLLProject::ENotImplemented);
  project->GetApplication()->Initialize();
  project->GetApplication()->Run();
  try {
    project->GetApplication()->GetTitle();
    // Without this a GetTitle that simply returned would pass unnoticed.
    FAIL();
  } catch (const ENotImplmented& e) {
    EXPECT_EQ(e.Message(), u"Method not implemented in DLLApplication");
  }
  // Released before the detach, so that the test does not keep the project alive past its
  // disposal.
  project = nullptr;
  handler_(0);
  handler_ = nullptr;
  EXPECT_FALSE(TNxDLLProject::Project());
  // 1 is the attach made inside RunApp, 2 and 3 are the thread notifications sent above, and 0 is
  // the detach.
  EXPECT_EQ((std::vector<int>{1, 2, 3, 0}), gPrevious);
  const String ring = MonitorList()->Get()->Summary();
  const size_t attach = ring.find(u"PROCESS_ATTACH"), detach = ring.find(u"PROCESS_DETACH");
  ASSERT_NE(attach, String::npos);
  ASSERT_NE(detach, String::npos);
  EXPECT_LT(attach, ring.find(u"4 TNxUlvexProject.InitializeAplicationContextExtensions()"));
  // The attach has written its leave line before the detach writes its first one.
  EXPECT_LT(ring.find(u"4 <-- (ProcessAttach)"), detach);
  // The root context was disposed with the project: its services are gone.
  EXPECT_FALSE(Supports<INxBuildInfoACe>(RootAppContext()));
}

TEST_F(DLLProjectTest, FailedAttachIsLoggedDisposedAndLeavesNoProject) {
  EnableProjectLog();
  handler_ = &PreviousHandler;
  // The exception that stopped the attach reaches the caller with its own type, after the logging
  // and the disposal checked below.
  EXPECT_THROW(TNxDLLProject::RunApp(&NewFailingProject, handler_), EInvalidOperation);
  EXPECT_FALSE(TNxDLLProject::Project());
  EXPECT_TRUE(gPrevious.empty());  // not called for a failed attach
  const String ring = MonitorList()->Get()->Summary();
  const size_t error = ring.find(u"2 Nastala chyba (EInvalidOperation)\r\nboom");
  ASSERT_NE(error, String::npos) << StringToUtf8(ring);
  // Searching from the error's position shows that the leave line is still written after the
  // failure, so enter and leave lines stay paired.
  EXPECT_NE(ring.find(u"4 <-- (ProcessAttach)", error), String::npos);
  EXPECT_FALSE(Supports<INxBuildInfoACe>(RootAppContext()));  // the root was disposed
  // Empties the log so that the last check sees just what the detach adds.
  MonitorList()->Remove();
  handler_(0);  // detach writes nothing
  handler_ = nullptr;
  // A log with nothing written sums up as this single character, not as an empty string.
  EXPECT_EQ(MonitorList()->Get()->Summary(), String(1, char16_t(7)));
}

TEST_F(DLLProjectTest, FailedAttachWithoutALogGoesToStandardError) {
  handler_ = nullptr;
  // The capture must start before the attach and be fetched after it. EXPECT_THROW does not leave
  // the test on failure, so the capture is ended in either case.
  testing::internal::CaptureStderr();
  EXPECT_THROW(TNxDLLProject::RunApp(&NewFailingProject, handler_), EInvalidOperation);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PROCESS_ATTACH failed (EInvalidOperation): boom"), std::string::npos) << err;
  handler_ = nullptr;
}

// A project that has not attached has neither a log nor a context; asking for them says so
// with the texts the user sees.
TEST_F(DLLProjectTest, MissingLogOrContextIsReportedWithItsText) {
  // Created directly and not through RunApp, so no attach has given it a log or a context.
  TIntfPtr<INxProject> project(NewProject());
  // The exception carries the message that could not be logged, so its text is not lost. LogFmt
  // formats first: "a %s" with "č" is reported as "a č".
  EXPECT_EQ(MessageOf<ELogInstanceIsNil>([&] { project->Log(llSeriousText, u"ahoj"); }),
            u"Logovanie nie je dostupné! Text správy:\r\nahoj");
  EXPECT_EQ(MessageOf<ELogInstanceIsNil>([&] { project->LogFmt(llSeriousText, u"a %s", {String(u"č")}); }),
            u"Logovanie nie je dostupné! Text správy:\r\na č");
  EXPECT_EQ(MessageOf<EAppContextIsNil>([&] { IntfCast<INxAppContext>(project)->GetAppContext(); }),
            u"Aplikačný kontext nie je dostupný!");
  EXPECT_EQ(MessageOf<uDLLProject::ENotImplemented>([&] { project->GetExitCode(); }), u"Method not implmented!");
  // No detach will come for a project that never attached, so the test disposes it itself.
  IntfCast<INxDisposable>(project)->Dispose();
}

// Freeing the hook libraries skips items without a handle and leaves the list empty; with
// no list it does nothing.
TEST_F(DLLProjectTest, FreeingHookLibrariesSkipsItemsWithoutAHandle) {
  // The test's own reference keeps the list readable after FreeHookLibraries has let go of it.
  auto list = CFxDllHooks::HookLibraries();
  ASSERT_TRUE(list);
  list->AddData(u"none.so", 0);
  list->AddData(u"other.so", 0);
  CFxDllHooks::FreeHookLibraries();
  EXPECT_EQ(list->GetCount(), 0);
  CFxDllHooks::FreeHookLibraries();
  EXPECT_EQ(list->GetCount(), 0);
}

// Written by both the project and its extension, so that their steps form one sequence. SetUp does
// not clear it; the test does so before each part.
std::vector<std::string> gSteps;

// Records the notifications the project sends to its extensions and whether the root
// context still serves when the extension is disposed.
class TStepExtension : public TNxProjectExtension {
 protected:
  void DoRegisterAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>&) override {
    gSteps.push_back("register");
  }
  void DoInitializeAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>&) override {
    gSteps.push_back("initialize");
  }
  void DoRunPreparation(INxProject*) override { gSteps.push_back("run preparation"); }
  void DoCheckActiveCodePage(INxProject*) override { gSteps.push_back("active code page"); }
  void DoCheckLCIDCodePage(INxProject*) override { gSteps.push_back("lcid code page"); }
  void DoUpdateConfiguration(INxProject*) override { gSteps.push_back("update configuration"); }
  void DoCheckSingleVersion(INxProject*) override { gSteps.push_back("single version"); }
  void DoAfterLogin(INxProject*, bool) override { gSteps.push_back("after login"); }
  void DoInitializeLifeNotification() override { gSteps.push_back("life"); }
  void DoStop(INxProject*) override { gSteps.push_back("stop"); }
  void DoDispose() override {
    // The root context is asked at the moment of disposal, since a check after the detach could
    // not tell which of the two went first.
    gSteps.push_back(std::string("dispose, root ") + (Supports<INxBuildInfoACe>(RootAppContext()) ? "serves" : "disposed"));
  }
};

// Adds the recording extension after the inherited ones and, when asked to fail, throws once it is
// registered. The clean-up after a failed attach therefore has to reach that extension as well.
class TStepProject : public TNxVurSAProject {
 public:
  explicit TStepProject(bool AFail) : TNxVurSAProject(&TNxProfilerProject::New), fFail(AFail) {}

 protected:
  void RegisterProjectExtensions(INxProjectExtensionsInternals* AInternals) override {
    TNxVurSAProject::RegisterProjectExtensions(AInternals);
    AInternals->RegisterExtension(TIntfPtr<INxProjectExtension>(NxCreate<TStepExtension>()));
    if (fFail) throw EInvalidOperation(u"boom");
  }
  void BeforeRun() override { gSteps.push_back("before run"); }
  void ApplyStyle() override {
    gSteps.push_back("apply style");
    TNxVurSAProject::ApplyStyle();
  }
  void AfterRun() override { gSteps.push_back("after run"); }
  // Noted before the inherited disposal, which does the actual clean-up, so this entry precedes
  // those of the extensions.
  void DoDispose() override {
    gSteps.push_back("project dispose");
    TNxVurSAProject::DoDispose();
  }

 private:
  bool fFail;
};

TNxDLLProject* NewStepProject() { return NxCreate<TStepProject>(false); }
TNxDLLProject* NewFailingStepProject() { return NxCreate<TStepProject>(true); }

// The attach sends the six start-up notifications in their order and nothing else, with
// the project's own steps after them; the detach, and the disposal after a failed
// attach, finalise the root context before the extensions' own clean-up (once through
// the list, once more as each goes). The DLL application starts and runs without doing
// anything; every other method says it is not there.
TEST_F(DLLProjectTest, AttachDetachAndFailedAttachStepsComeInTheirOrder) {
  EnableProjectLog();
  gSteps.clear();
  handler_ = &PreviousHandler;
  TNxDLLProject::RunApp(&NewStepProject, handler_);
  ASSERT_TRUE(TNxDLLProject::Project());
  // The extension also records login, single version, life and stop hooks, so a notification sent
  // by mistake would show up here as an extra entry.
  EXPECT_EQ((std::vector<std::string>{"register", "initialize", "run preparation", "active code page", "lcid code page",
                                      "update configuration", "before run", "apply style", "after run"}),
            gSteps);
  // Kept beyond the detach to show further down that the application object still answers without
  // its project.
  TIntfPtr<INxApplication> app = IntfCast<INxProject>(TNxDLLProject::Project())->GetApplication();
  gSteps.clear();
  handler_(0);
  // The extension appears twice: once when the list disposes it and once when its last reference
  // goes. Both times the root no longer serves.
  EXPECT_EQ((std::vector<std::string>{"project dispose", "dispose, root disposed", "dispose, root disposed"}), gSteps);

  AppContextUnitFinalization();  // a fresh root context for the second start
  AppContextUnitInitialization();
  gSteps.clear();
  handler_ = &PreviousHandler;
  EXPECT_THROW(TNxDLLProject::RunApp(&NewFailingStepProject, handler_), EInvalidOperation);
  EXPECT_FALSE(TNxDLLProject::Project());
  // There is no "register" entry because the failure comes before the first notification. What
  // remains is the same three steps as in a detach.
  EXPECT_EQ((std::vector<std::string>{"project dispose", "dispose, root disposed", "dispose, root disposed"}), gSteps);
  handler_(0);
  handler_ = nullptr;

  ASSERT_TRUE(app);
  app->Initialize();
  app->Run();
  const std::vector<std::function<void()>> calls = {
      [&] { app->GetTitle(); },
      [&] { app->SetTitle(u"t"); },
      [&] { app->GetHandle(); },
      [&] { app->GetMainFormOnTaskBar(); },
      [&] { app->SetMainFormOnTaskBar(true); },
      [&] { app->GetTerminated(); },
      [&] { app->CreateForm(nullptr); },
      [&] { app->ProcessMessages(); },
      [&] { app->Terminate(); },
      [&] { app->GetShowMainForm(); },
      [&] { app->SetShowMainForm(false); },
      [&] { app->GetExeName(); },
      [&] { app->ShowException(nullptr); },
      [&] { app->GetMainForm(); },
      [&] { app->CreateHandle(); },
      [&] { app->GetOnException(); },
      [&] { app->SetOnException(nullptr); },
      [&] { app->GetOnMessage(); },
      [&] { app->SetOnMessage(nullptr); },
  };
  // The index is printed on failure, as the calls in the table have no names.
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(MessageOf<ENotImplmented>(calls[i]), u"Method not implemented in DLLApplication") << i;
}

}  // namespace
