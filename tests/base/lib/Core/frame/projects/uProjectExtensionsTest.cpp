/*
 * Checks the list of project extensions and the base class of an extension: registration, the
 * broadcast of notifications, and disposal. The list has to be connected to an application context
 * before extensions can be registered, and a broadcast then calls them in registration order and
 * ends at the first exception. The fake project's log and the extensions' hooks write to one
 * global list of strings, so tests compare the exact interleaving of log lines and calls. An
 * extension's disposal hook can run twice, once through the list and once when the last reference
 * goes, and the expected sequences depend on that.
 */
#include "base/lib/Core/frame/projects/uProjectExtensions.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/projects/uProjectExtension.h"
#include "platform/os/DebugOutput.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/FailureReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// SetUp empties it, and tests empty it again before each part whose exact sequence they compare.
std::vector<std::string> gCalls;

class TRecordingProject : public TInterfaced<TInterfacedObject, INxProject> {
 public:
  void SetErrorExitCode() override {}
  // Writes level and text, so an enter line reads "log 4 RegisterAplicationContextExtensions". A
  // leave line has no text and reads "log 5 " with the space at its end, which the expected values
  // must keep.
  void Log(TNxFineLogLevel ALevel, const String& AText) override {
    gCalls.push_back("log " + std::to_string(int(ALevel)) + " " + StringToUtf8(AText));
  }
  void LogFmt(TNxFineLogLevel, const String&, TVarRecs) override {}
  String ApplicationTitle() override { return u"t"; }
  Integer GetExitCode() override { return 0; }
  TIntfPtr<INxApplication> GetApplication() override { return nullptr; }
};

// When told to fail, it throws from the run hook after recording it, so the failing call itself
// still appears in the sequence.
class TRecordingExtension : public TNxProjectExtension {
 public:
  explicit TRecordingExtension(std::string name, bool fail = false) : fName(std::move(name)), fFail(fail) {}
  // Read through a raw pointer, so a test must do that while some reference still holds the
  // extension.
  int fDisposals = 0;

 protected:
  void DoRunPreparation(INxProject*) override {
    gCalls.push_back(fName + " run");
    if (fFail) throw EInvalidOperation(u"stop");
  }
  void DoRegisterAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>&) override {
    gCalls.push_back(fName + " register");
  }
  // Notes whether a top context was given, because the initialize notification passes a nil one
  // on.
  void DoInitializeAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>& top) override {
    gCalls.push_back(fName + " init " + (top ? "top" : "nil"));
  }
  void DoDispose() override {
    ++fDisposals;
    gCalls.push_back(fName + " dispose");
  }

 private:
  std::string fName;
  bool fFail;
};

// Wraps a new object in its first reference, which from then on governs its lifetime.
TIntfPtr<INxProjectExtension> Ext(TRecordingExtension* e) { return TIntfPtr<INxProjectExtension>(e); }
// The same for extensions that do not derive from TRecordingExtension.
TIntfPtr<INxProjectExtension> Ext2(TNxProjectExtension* e) { return TIntfPtr<INxProjectExtension>(e); }

// Throws in place of recording, so after a failed registration broadcast only the list's log lines
// are left to compare.
class TFailingRegistration : public TRecordingExtension {
 public:
  TFailingRegistration() : TRecordingExtension("f") {}

 protected:
  void DoRegisterAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>&) override {
    throw EInvalidOperation(u"no");
  }
};

using nx_test::MessageOf;

class ProjectExtensionsTest : public ::testing::Test {
 protected:
  // The list is left unconnected, because one test needs it in that state; the others connect it
  // themselves.
  void SetUp() override {
    gCalls.clear();
    context_ = NxCreate<TNxApplicationContext>();
    list_ = NxCreate<TNxProjectExtensions>();
    project_ = NxCreate<TRecordingProject>();
  }
  // Runs before the fixture's members are released, so a list still held in list_ goes after its
  // context has been disposed.
  void TearDown() override { IntfCast<INxDisposable>(context_)->Dispose(); }
  TIntfPtr<INxApplicationContext> context_;
  TIntfPtr<INxProjectExtensions> list_;
  TIntfPtr<INxProject> project_;
};

TEST_F(ProjectExtensionsTest, RegistrationNeedsAConnectedListAndAnExtension) {
  auto internals = IntfCast<INxProjectExtensionsInternals>(list_);
  TIntfPtr<INxProjectExtension> a = Ext(NxCreate<TRecordingExtension>("a"));
  // A valid extension is refused here, which leaves the unconnected list as the sole cause. The
  // nil extension is tried after connecting, so that this other check is the one reached.
  EXPECT_EQ(MessageOf<EProjectException>([&] { internals->RegisterExtension(a); }),
            u"Aplikačný kontext nie je k dispozícii!");
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  EXPECT_EQ(MessageOf<ECannotRegisterNil>([&] { internals->RegisterExtension(nullptr); }),
            u"Cannot register nil extension!");
  internals->RegisterExtension(a);
  // Registering hands the list's own context on to the extension.
  EXPECT_TRUE(IntfCast<INxAppContext>(a)->GetAppContext() == context_);
  // The two refused attempts have left nothing in the list.
  EXPECT_EQ(dynamic_cast<TNxProjectExtensions*>(list_.get())->Count(), 1);
}

TEST_F(ProjectExtensionsTest, BroadcastGoesInOrderAndStopsAtTheFirstFailure) {
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  auto internals = IntfCast<INxProjectExtensionsInternals>(list_);
  auto* a = NxCreate<TRecordingExtension>("a", true);
  auto* b = NxCreate<TRecordingExtension>("b");
  // These references come on top of the list's own, so disposing the list does not free the
  // extensions.
  TIntfPtr<INxProjectExtension> keepA = Ext(a), keepB = Ext(b);
  internals->RegisterExtensions({keepA, keepB});
  EXPECT_THROW(list_->RunPreparation(project_.get()), EInvalidOperation);
  // "a" throws after recording, and "b" is never called.
  EXPECT_EQ((std::vector<std::string>{"a run"}), gCalls);
  gCalls.clear();
  list_->RegisterAplicationContextExtensions(project_.get(), context_);
  list_->InitializeAplicationContextExtensions(project_.get(), nullptr);  // nil top context is passed on
  // Registration logs one pair of lines around the whole broadcast. Initialization has an outer
  // pair too, and in it a pair for each extension, headed by the extension's class name. The last
  // "log 5 " closes the outer one.
  EXPECT_EQ((std::vector<std::string>{"log 4 RegisterAplicationContextExtensions", "a register", "b register",
                                      "log 5 ", "log 4 InitializeAplicationContextExtensions",
                                      "log 4 TRecordingExtension.InitializeAplicationContextExtensions", "a init nil",
                                      "log 5 ", "log 4 TRecordingExtension.InitializeAplicationContextExtensions",
                                      "b init nil", "log 5 ", "log 5 "}),
            gCalls);
  // Called on the extension itself to reach its own check: registration refuses a nil top context,
  // while initialization above accepted one.
  EXPECT_EQ(MessageOf<EProjectExceptionNilTopAppContext>(
                [&] { keepA->RegisterAplicationContextExtensions(project_.get(), nullptr); }),
            u"TopAppContext cannot be nil!");
  EXPECT_EQ(MessageOf<EProjectException>([&] { keepA->RunPreparation(nullptr); }), u"Project cannot be nil!");
  // Dispose: once through the list, in registration order; a second Dispose does nothing.
  gCalls.clear();
  IntfCast<INxDisposable>(list_)->Dispose();
  IntfCast<INxDisposable>(list_)->Dispose();
  EXPECT_EQ((std::vector<std::string>{"a dispose", "b dispose"}), gCalls);
  // Must be read before keepA is cleared, as the object is gone after that.
  EXPECT_EQ(a->fDisposals, 1);
  // The list gave up its references in Dispose, so this one is the last. "b" is not disposed a
  // second time here because keepB still holds it.
  keepA = nullptr;  // the last reference runs DoDispose once more
  EXPECT_EQ((std::vector<std::string>{"a dispose", "b dispose", "a dispose"}), gCalls);
}

std::vector<String> gDebugLines;
// The debug output hook is a plain function, so the lines have to go to a global.
void CaptureDebugLine(const String& ALine) { gDebugLines.push_back(ALine); }

// Records the call before throwing, so a refused disposal is still counted.
class TRefusingDisposal : public TRecordingExtension {
 public:
  TRefusingDisposal() : TRecordingExtension("r") {}

 protected:
  void DoDispose() override {
    TRecordingExtension::DoDispose();
    throw EInvalidOperation(u"still busy");
  }
};

// A hook that refuses to dispose. Through the list's Dispose the failure reaches the
// caller; when the list or an extension goes with its last reference, nothing can be
// raised: the failure is reported, and the list and the extensions still go.
TEST_F(ProjectExtensionsTest, ARefusingDisposalIsReportedWhereTheLastReferenceGoes) {
  nx_test::TFailureReports reports;
  gDebugLines.clear();
  // The previous hook is kept and put back before the comparisons, so a failing check cannot leave
  // this one installed.
  auto prevDebug = SetDebugOutputHook(CaptureDebugLine);
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  auto internals = IntfCast<INxProjectExtensionsInternals>(list_);
  // The extensions are passed as temporaries, which leaves the list as their only owner.
  internals->RegisterExtensions({Ext(NxCreate<TRefusingDisposal>()), Ext(NxCreate<TRecordingExtension>("b"))});
  // This is a second reference to the list. If it stayed, clearing list_ would not run the
  // destructor.
  internals = nullptr;
  list_ = nullptr;  // the destructor disposes: "r" refuses, and both extensions are released
  // Copied because the second half of the test reuses the same globals; the comparisons all follow
  // at the end.
  const std::vector<std::string> byDestructor = gCalls;
  const std::vector<String> reportsByDestructor = reports.Lines(), linesByDestructor = gDebugLines;

  gCalls.clear();
  gDebugLines.clear();
  list_ = NxCreate<TNxProjectExtensions>();
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  IntfCast<INxProjectExtensionsInternals>(list_)->RegisterExtension(Ext(NxCreate<TRefusingDisposal>()));
  // The caller still holds the list, so the exception can be raised to it.
  EXPECT_EQ(MessageOf<EInvalidOperation>([&] { IntfCast<INxDisposable>(list_)->Dispose(); }), u"still busy");
  SetDebugOutputHook(prevDebug);

  // The first "r dispose" comes from the list and stops its round before "b". The second comes as
  // "r" loses its last reference, and "b" is then disposed only by its own release.
  EXPECT_EQ(byDestructor, (std::vector<std::string>{"r dispose", "r dispose", "b dispose"}));
  // The list's failure and the extension's take different ways out: the destructor of the list
  // writes a failure report, while the release of the extension writes to the debug output.
  EXPECT_EQ(reportsByDestructor,
            (std::vector<String>{u"TNxProjectExtensions.Destroy (EInvalidOperation): still busy"}));
  EXPECT_EQ(linesByDestructor, (std::vector<String>{u"Error in TRefusingDisposal.ObjRelease()\r\nstill busy"}));
  // list_ is still held here, so the second entry shows that Dispose lets its extensions go even
  // when it fails.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r dispose", "r dispose"}));
  EXPECT_EQ(reports.Lines(), reportsByDestructor);  // nothing more
  EXPECT_EQ(gDebugLines, (std::vector<String>{u"Error in TRefusingDisposal.ObjRelease()\r\nstill busy"}));
}

// A nil project given to the list is refused with the extensions' own error for every
// notification that names a project, also for the two that log through it before the
// broadcast; no extension is reached.
TEST_F(ProjectExtensionsTest, NilProjectIsRefusedByTheList) {
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  IntfCast<INxProjectExtensionsInternals>(list_)->RegisterExtension(Ext(NxCreate<TRecordingExtension>("a")));
  // Cleared after registration, so that whatever is recorded from here on comes from the refused
  // calls.
  gCalls.clear();
  const std::vector<std::function<void()>> calls = {
      [&] { list_->RegisterAplicationContextExtensions(nullptr, context_); },
      [&] { list_->InitializeAplicationContextExtensions(nullptr, context_); },
      [&] { list_->RunPreparation(nullptr); },
      [&] { list_->UpdateConfiguration(nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(MessageOf<EProjectException>(calls[i]), u"Project cannot be nil!") << i;
  // Neither a hook nor a log line was recorded: the nil project is refused before anything is
  // written.
  EXPECT_TRUE(gCalls.empty());
}

// Records every hook with what it was given.
class TAllHooks : public TNxProjectExtension {
 public:
  explicit TAllHooks(std::string name) : fName(std::move(name)) {}

 protected:
  // The name in front tells the two instances apart when both receive the same notification.
  void Rec(const std::string& what) { gCalls.push_back(fName + " " + what); }
  static std::string P(INxProject* p) { return p ? "p" : "nil"; }
  void DoDispose() override { Rec("DoDispose"); }
  // Shows the error object as "E" when given and "-" when nil, so a call with a project, an error
  // and the text "m" reads "DoOnError p E m".
  void DoOnError(INxProject* p, TObject* E, const String& m) override {
    Rec("DoOnError " + P(p) + (E ? " E " : " - ") + StringToUtf8(m));
  }
  void DoOnAbort(INxProject* p) override { Rec("DoOnAbort " + P(p)); }
  void DoOnUnhandledException(INxProject* p, TObject* E, const String& m) override {
    Rec("DoOnUnhandledException " + P(p) + (E ? " E " : " - ") + StringToUtf8(m));
  }
  void DoRegisterAplicationContextExtensions(INxProject* p, const TIntfPtr<INxApplicationContext>& t) override {
    Rec("DoRegisterAplicationContextExtensions " + P(p) + (t ? " top" : " nil"));
  }
  void DoInitializeAplicationContextExtensions(INxProject* p, const TIntfPtr<INxApplicationContext>& t) override {
    Rec("DoInitializeAplicationContextExtensions " + P(p) + (t ? " top" : " nil"));
  }
  // Records the value it receives and then turns it round, so the next extension's entry shows
  // whether the change was carried over.
  void DoDisconnectedFromServer(INxProject* p, bool& d) override {
    Rec("DoDisconnectedFromServer " + P(p) + (d ? " true" : " false"));
    d = !d;
  }
  void DoRunPreparation(INxProject* p) override { Rec("DoRunPreparation " + P(p)); }
  void DoAfterLogin(INxProject* p, bool logged) override { Rec("DoAfterLogin " + P(p) + (logged ? " in" : " out")); }
  void DoInitializeLifeNotification() override { Rec("DoInitializeLifeNotification"); }
  void DoFinalizeLifeNotification() override { Rec("DoFinalizeLifeNotification"); }
  void DoConnectToAppContext(const TIntfPtr<INxApplicationContext>& c) override {
    Rec(std::string("DoConnectToAppContext ") + (c ? "ctx" : "nil"));
  }
  void DoCheckActiveCodePage(INxProject* p) override { Rec("DoCheckActiveCodePage " + P(p)); }
  void DoCheckLCIDCodePage(INxProject* p) override { Rec("DoCheckLCIDCodePage " + P(p)); }
  void DoCheckSingleVersion(INxProject* p) override { Rec("DoCheckSingleVersion " + P(p)); }
  void DoUpdateConfiguration(INxProject* p) override { Rec("DoUpdateConfiguration " + P(p)); }
  void DoSetNonInteractiveMode(INxProject* p, INxInteractiveACe* a) override {
    Rec("DoSetNonInteractiveMode " + P(p) + (a ? " ace" : " nil"));
  }
  void DoAboutConsoleApplication(INxProject* p) override { Rec("DoAboutConsoleApplication " + P(p)); }
  void DoAboutFinishConsoleApplication(INxProject* p) override { Rec("DoAboutFinishConsoleApplication " + P(p)); }
  void DoStop(INxProject* p) override { Rec("DoStop " + P(p)); }

 private:
  std::string fName;
};

// An extension checks the project before the top context; connecting it to no context
// is refused by its own context check; a broadcast that stops at a failure writes no
// leave line. Every notification of the list reaches its own hook of every extension,
// in registration order, with the arguments it was given; a variable argument goes from
// one extension to the next. The two context notifications log around the broadcast,
// also without extensions.
TEST_F(ProjectExtensionsTest, ChecksAndEveryNotificationReachingItsOwnHook) {
  TIntfPtr<INxProjectExtension> a = Ext2(NxCreate<TAllHooks>("a"));
  // Both arguments are nil and the project's message is the one raised, which proves the order of
  // the two checks.
  EXPECT_EQ(MessageOf<EProjectException>([&] { a->RegisterAplicationContextExtensions(nullptr, nullptr); }),
            u"Project cannot be nil!");
  gCalls.clear();
  EXPECT_EQ(MessageOf<EProjectException>([&] { IntfCast<INxAppContext2>(a)->ConnectToAppContext(nullptr); }),
            u"Aplikačný kontext nie je k dispozícii!");
  EXPECT_TRUE(gCalls.empty());

  // A list of its own, so that the failing extension does not end up in list_, which is used for
  // the rest of the test.
  TIntfPtr<INxProjectExtensions> other = NxCreate<TNxProjectExtensions>();
  IntfCast<INxAppContext2>(other)->ConnectToAppContext(context_);
  IntfCast<INxProjectExtensionsInternals>(other)->RegisterExtension(Ext(NxCreate<TFailingRegistration>()));
  gCalls.clear();
  EXPECT_THROW(other->RegisterAplicationContextExtensions(project_.get(), context_), EInvalidOperation);
  // The enter line stands alone; the exception skips the "log 5 " that would close it.
  EXPECT_EQ((std::vector<std::string>{"log 4 RegisterAplicationContextExtensions"}), gCalls);

  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  {
    gCalls.clear();
    list_->RegisterAplicationContextExtensions(project_.get(), context_);
    list_->InitializeAplicationContextExtensions(project_.get(), context_);
    // The list is connected but empty, and the enter and leave lines come all the same.
    EXPECT_EQ((std::vector<std::string>{"log 4 RegisterAplicationContextExtensions", "log 5 ",
                                        "log 4 InitializeAplicationContextExtensions", "log 5 "}),
              gCalls);
  }
  gCalls.clear();
  IntfCast<INxProjectExtensionsInternals>(list_)->RegisterExtensions(
      {Ext2(NxCreate<TAllHooks>("a")), Ext2(NxCreate<TAllHooks>("b"))});
  // The connect hook runs during registration, once for each extension and in the order of the
  // list given.
  EXPECT_EQ((std::vector<std::string>{"a DoConnectToAppContext ctx", "b DoConnectToAppContext ctx"}), gCalls);

  TObject error;
  INxProject* p = project_.get();
  // Pairs each call with the text one extension records for it. Nil errors and a nil interactive
  // object appear on purpose, to show that they are handed on unchanged.
  const struct {
    std::function<void()> call;
    std::string hook;  // what each extension records
  } rows[] = {
      {[&] { list_->OnError(p, &error, u"m"); }, "DoOnError p E m"},
      {[&] { list_->OnAbort(p); }, "DoOnAbort p"},
      {[&] { list_->OnUnhandledException(p, nullptr, u"u"); }, "DoOnUnhandledException p - u"},
      {[&] { list_->InitializeLifeNotification(); }, "DoInitializeLifeNotification"},
      {[&] { list_->FinalizeLifeNotification(); }, "DoFinalizeLifeNotification"},
      {[&] { list_->RunPreparation(p); }, "DoRunPreparation p"},
      {[&] { list_->AfterLogin(p, true); }, "DoAfterLogin p in"},
      {[&] { list_->AfterLogin(p, false); }, "DoAfterLogin p out"},
      {[&] { list_->CheckActiveCodePage(p); }, "DoCheckActiveCodePage p"},
      {[&] { list_->CheckLCIDCodePage(p); }, "DoCheckLCIDCodePage p"},
      {[&] { list_->CheckSingleVersion(p); }, "DoCheckSingleVersion p"},
      {[&] { list_->UpdateConfiguration(p); }, "DoUpdateConfiguration p"},
      {[&] { list_->SetNonInteractiveMode(p, nullptr); }, "DoSetNonInteractiveMode p nil"},
      {[&] { list_->AboutConsoleApplication(p); }, "DoAboutConsoleApplication p"},
      {[&] { list_->AboutFinishConsoleApplication(p); }, "DoAboutFinishConsoleApplication p"},
      {[&] { list_->Stop(p); }, "DoStop p"},
  };
  for (const auto& r : rows) {
    // Cleared for each row, so the comparison also catches a notification that reaches a second
    // hook or the same one twice.
    gCalls.clear();
    r.call();
    EXPECT_EQ((std::vector<std::string>{"a " + r.hook, "b " + r.hook}), gCalls) << r.hook;
  }
  gCalls.clear();
  bool disconnected = false;
  list_->DisconnectedFromServer(p, disconnected);
  // "a" gets false and sets true; "b" gets true and sets false. The caller therefore ends with
  // false again, which the check below confirms.
  EXPECT_EQ((std::vector<std::string>{"a DoDisconnectedFromServer p false", "b DoDisconnectedFromServer p true"}),
            gCalls);
  EXPECT_FALSE(disconnected);
  gCalls.clear();
  IntfCast<INxDisposable>(list_)->Dispose();
  // Once through the list in order, and once more as each goes with the list's references.
  ASSERT_EQ(gCalls.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{"a DoDispose", "b DoDispose"}), std::vector<std::string>(gCalls.begin(), gCalls.begin() + 2));
  // Only the disposal through the list has a fixed order. The order in which the references are
  // released is left open, so the last two entries are sorted before they are compared.
  std::sort(gCalls.begin() + 2, gCalls.end());
  EXPECT_EQ((std::vector<std::string>{"a DoDispose", "b DoDispose"}), std::vector<std::string>(gCalls.begin() + 2, gCalls.end()));
}

}  // namespace
