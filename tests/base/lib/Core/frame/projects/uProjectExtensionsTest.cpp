#include "base/lib/Core/frame/projects/uProjectExtensions.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/projects/uProjectExtension.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

class TRecordingProject : public TInterfaced<TInterfacedObject, INxProject> {
 public:
  void SetErrorExitCode() override {}
  void Log(TNxFineLogLevel ALevel, const String& AText) override {
    gCalls.push_back("log " + std::to_string(int(ALevel)) + " " + StringToUtf8(AText));
  }
  void LogFmt(TNxFineLogLevel, const String&, TVarRecs) override {}
  String ApplicationTitle() override { return u"t"; }
  Integer GetExitCode() override { return 0; }
  TIntfPtr<INxApplication> GetApplication() override { return nullptr; }
};

class TRecordingExtension : public TNxProjectExtension {
 public:
  explicit TRecordingExtension(std::string name, bool fail = false) : fName(std::move(name)), fFail(fail) {}
  int fDisposals = 0;

 protected:
  void DoRunPreparation(INxProject*) override {
    gCalls.push_back(fName + " run");
    if (fFail) throw EInvalidOperation(u"stop");
  }
  void DoRegisterAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>&) override {
    gCalls.push_back(fName + " register");
  }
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

TIntfPtr<INxProjectExtension> Ext(TRecordingExtension* e) { return TIntfPtr<INxProjectExtension>(e); }

using nx_test::MessageOf;

class ProjectExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    context_ = NxCreate<TNxApplicationContext>();
    list_ = NxCreate<TNxProjectExtensions>();
    project_ = NxCreate<TRecordingProject>();
  }
  void TearDown() override { IntfCast<INxDisposable>(context_)->Dispose(); }
  TIntfPtr<INxApplicationContext> context_;
  TIntfPtr<INxProjectExtensions> list_;
  TIntfPtr<INxProject> project_;
};

TEST_F(ProjectExtensionsTest, RegistrationNeedsAConnectedListAndAnExtension) {
  auto internals = IntfCast<INxProjectExtensionsInternals>(list_);
  TIntfPtr<INxProjectExtension> a = Ext(NxCreate<TRecordingExtension>("a"));
  EXPECT_EQ(MessageOf<EProjectException>([&] { internals->RegisterExtension(a); }),
            u"Aplikačný kontext nie je k dispozícii!");
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  EXPECT_EQ(MessageOf<ECannotRegisterNil>([&] { internals->RegisterExtension(nullptr); }),
            u"Cannot register nil extension!");
  internals->RegisterExtension(a);
  EXPECT_TRUE(IntfCast<INxAppContext>(a)->GetAppContext() == context_);
  EXPECT_EQ(dynamic_cast<TNxProjectExtensions*>(list_.get())->Count(), 1);
}

TEST_F(ProjectExtensionsTest, BroadcastGoesInOrderAndStopsAtTheFirstFailure) {
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  auto internals = IntfCast<INxProjectExtensionsInternals>(list_);
  auto* a = NxCreate<TRecordingExtension>("a", true);
  auto* b = NxCreate<TRecordingExtension>("b");
  TIntfPtr<INxProjectExtension> keepA = Ext(a), keepB = Ext(b);
  internals->RegisterExtensions({keepA, keepB});
  EXPECT_THROW(list_->RunPreparation(project_.get()), EInvalidOperation);
  EXPECT_EQ((std::vector<std::string>{"a run"}), gCalls);
  gCalls.clear();
  list_->RegisterAplicationContextExtensions(project_.get(), context_);
  list_->InitializeAplicationContextExtensions(project_.get(), nullptr);  // nil top context is passed on
  EXPECT_EQ((std::vector<std::string>{"log 4 RegisterAplicationContextExtensions", "a register", "b register",
                                      "log 5 ", "log 4 InitializeAplicationContextExtensions",
                                      "log 4 TRecordingExtension.InitializeAplicationContextExtensions", "a init nil",
                                      "log 5 ", "log 4 TRecordingExtension.InitializeAplicationContextExtensions",
                                      "b init nil", "log 5 ", "log 5 "}),
            gCalls);
  EXPECT_EQ(MessageOf<EProjectExceptionNilTopAppContext>(
                [&] { keepA->RegisterAplicationContextExtensions(project_.get(), nullptr); }),
            u"TopAppContext cannot be nil!");
  EXPECT_EQ(MessageOf<EProjectException>([&] { keepA->RunPreparation(nullptr); }), u"Project cannot be nil!");
  // Dispose: once through the list, in registration order; a second Dispose does nothing.
  gCalls.clear();
  IntfCast<INxDisposable>(list_)->Dispose();
  IntfCast<INxDisposable>(list_)->Dispose();
  EXPECT_EQ((std::vector<std::string>{"a dispose", "b dispose"}), gCalls);
  EXPECT_EQ(a->fDisposals, 1);
  keepA = nullptr;  // the last reference runs DoDispose once more
  EXPECT_EQ((std::vector<std::string>{"a dispose", "b dispose", "a dispose"}), gCalls);
}

// A nil project given to the list is refused with the extensions' own error for every
// notification that names a project, also for the two that log through it before the
// broadcast; no extension is reached.
TEST_F(ProjectExtensionsTest, NilProjectIsRefusedByTheList) {
  IntfCast<INxAppContext2>(list_)->ConnectToAppContext(context_);
  IntfCast<INxProjectExtensionsInternals>(list_)->RegisterExtension(Ext(NxCreate<TRecordingExtension>("a")));
  gCalls.clear();
  const std::vector<std::function<void()>> calls = {
      [&] { list_->RegisterAplicationContextExtensions(nullptr, context_); },
      [&] { list_->InitializeAplicationContextExtensions(nullptr, context_); },
      [&] { list_->RunPreparation(nullptr); },
      [&] { list_->UpdateConfiguration(nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(MessageOf<EProjectException>(calls[i]), u"Project cannot be nil!") << i;
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
