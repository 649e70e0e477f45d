// The frame controller: its error texts; frames built from their set-up data and refused
// duplicates; case-sensitive finding in its own list only; the interactive flag with
// FormShow and Activate down the tree; CanLeave and FocusControl stopping early; a group
// operation stopping at the first failing frame; Dispose of a tree, also when a frame's
// disposal fails, leaving nothing alive.
#include "nx/nvcl/hosting/uNxFrame.h"
#include "nx/nvcl/hosting/uNxFrameController.h"
#include "tests/nx/nvcl/FrameTestSupport.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

namespace frame_controller_test {

using namespace frame_test;
using namespace nx_nvcl;

// Live instances, counted up in the constructors and down in the destructors below. TearDown
// expects both at zero, so a reference kept too long fails the test that kept it.
int gLiveControllerTestFrames = 0;
int gLiveControllerTestControllers = 0;

// The registry's classes, counted.
class TCountedFrame : public TNxFrame {
 public:
  TCountedFrame() { ++gLiveControllerTestFrames; }
  ~TCountedFrame() override { --gLiveControllerTestFrames; }
};
class TCountedController : public TNxFrameController {
 public:
  TCountedController() { ++gLiveControllerTestControllers; }
  ~TCountedController() override { --gLiveControllerTestControllers; }
};

// Needs no members of its own, because the tests only compare which context object a frame
// returns.
class TControllerTestContext : public nx_test::TTestContextBase<TInterfacedObject> {};

// A class id of its own for each frame name, so each form logs under its frame's name.
TGUID ClassOf(const std::string& AName) {
  // Starts from the common form class and replaces its first field with the name's hash, cut to 32
  // bits. Within one run the same name gives the same id, so registering the form and adding the
  // frame agree without a table.
  TGUID g = kFormClass;
  g.D1 = static_cast<uint32_t>(std::hash<std::string>()(AName));
  return g;
}

class FrameControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The exchange must come before anything is created, so that the root and the frames and
    // children it later makes are the counted classes.
    TNxFrameController::Parts()->Exchange(
        u"Frame", [] { return TIntfPtr<IInterface>(static_cast<INxFrame*>(NxCreate<TCountedFrame>())); });
    TNxFrameController::Parts()->Exchange(u"FrameController", [] {
      return TIntfPtr<IInterface>(static_cast<INxFrameController*>(NxCreate<TCountedController>()));
    });
    Root = IntfCast<INxFrameController>(TNxFrameController::Parts()->New(u"FrameController"));
    // The root gets both contexts before any test adds a frame, so frames added to it can take
    // them over.
    IntfCast<INxAppContext2>(Root)->ConnectToAppContext(AppContext);
    IntfCast<INxContextualObject2>(Root)->InitContext(Context);
  }
  void TearDown() override {
    // A test may have released Root already, and then there is nothing to dispose. One that only
    // disposed it is covered as well, since a second Dispose is accepted.
    if (Root) IntfCast<INxDisposable>(Root)->Dispose();
    // The fixture's own reference must go before the counts are checked, or the root would be
    // counted as still alive.
    Root = nullptr;
    Factory->Forms.clear();
    EXPECT_EQ(gLiveControllerTestFrames, 0);
    EXPECT_EQ(gLiveControllerTestControllers, 0);
    EXPECT_EQ(LiveTestForms(), 0);
    // The registry is shared by all tests, so the exchanged classes are taken out again, after the
    // last use of them.
    TNxFrameController::Parts()->RestoreAll();
  }

  // A frame of AController named AName on a dock of APath, its form logging under AName.
  TIntfPtr<INxFrame> AddFrame(const TIntfPtr<INxFrameController>& AController, const std::string& AName,
                              bool AVisiblePage = true, std::function<void(TTestFrameForm&)> ASetUp = nullptr) {
    // Registering only prepares the form; it is made when the frame is first activated. ASetUp is
    // therefore handed to the factory and not applied here.
    Factory->RegisterForm(ClassOf(AName), Log, AName, std::move(ASetUp));
    // The dock's path becomes part of the key for saved properties: frame "frA" on "pc.frA" is
    // stored as "pc.frA.frA".
    TIntfPtr<INxWinControl> dock(new TTestDock(u"pc." + Utf8ToString(AName), AVisiblePage));
    return AController->Add(Utf8ToString(AName), dock, ClassOf(AName), {}, nullptr, TGUID(), nullptr);
  }
  // Finds a form by its log tag. The result is null while the frame has not made its form, so
  // callers that use it directly must activate the frame first.
  TTestFrameForm* FormOf(const std::string& AName) {
    for (TTestFrameForm* f : Factory->Forms)
      if (f->Tag == AName) return f;
    return nullptr;
  }
  // The log entries of one operation, in order.
  TLog Calls(const std::string& AOperation) {
    TLog out;
    for (const std::string& e : *Log) {
      // Takes the part after the tag and compares it up to the bracket:
      // "frA:FocusControl(Focusable)" gives "FocusControl". An entry without a bracket is compared
      // whole. Matching the full name keeps "ActivateDataSource" out of a search for "Activate".
      const std::string call = e.substr(e.find(':') + 1);
      if (call.substr(0, call.find('(')) == AOperation) out.push_back(e);
    }
    return out;
  }

  std::shared_ptr<TLog> Log = std::make_shared<TLog>();
  // A plain pointer to reach the test-only members; AppContext below holds the reference, so it
  // must be declared after this one.
  TTestFactoryContext* Factory = new TTestFactoryContext;
  TIntfPtr<INxApplicationContext> AppContext{Factory};
  TIntfPtr<INxContext> Context{new TControllerTestContext};
  TIntfPtr<INxFrameController> Root;
};

template <class E, class F>
std::string MessageOf(F ACall) {
  // Only E is caught, so an error of another type leaves the function and fails the test. A call
  // that does not throw yields "<no error>", which matches none of the expected texts.
  try {
    ACall();
  } catch (const E& e) {
    return Utf8(e.Message());
  }
  return "<no error>";
}

TEST(FrameControllerParts, TheUnitRegistersTheControllerAndTheFrame) {
  // Runs without the fixture, so the registry still holds the unit's own classes and not the
  // counted ones.
  TIntfPtr<INxSimpleIOC> parts = TNxFrameController::Parts();
  ASSERT_TRUE(parts);
  TIntfPtr<INxFrameController> controller = Supports<INxFrameController>(parts->New(u"FrameController"));
  ASSERT_TRUE(controller);
  TIntfPtr<INxFrame> frame = Supports<INxFrame>(parts->New(u"Frame"));
  ASSERT_TRUE(frame);
  EXPECT_TRUE(Supports<INxFrameSetup>(frame));
  // No TearDown runs for this test, so both objects are disposed by hand.
  IntfCast<INxDisposable>(frame)->Dispose();
  IntfCast<INxDisposable>(controller)->Dispose();
}

TEST_F(FrameControllerTest, ErrorTexts) {
  AddFrame(Root, "frA");
  TIntfPtr<INxFrame> rootFrame = IntfCast<INxFrame>(Root);
  EXPECT_EQ(MessageOf<EFrameController>([&] { Root->Add(TIntfPtr<INxFrame>()); }), "Parameter AFrame is nil!");
  EXPECT_EQ(MessageOf<EFrameController>([&] { AddFrame(Root, "frA"); }),
            "Parameter AFrame with name \"frA\" already exists in Frames collection");
  EXPECT_EQ(MessageOf<EFrameController>([&] { Root->FrameByName(u"frX"); }), "Frame with name \"frX\" not found");
  // Seen as a frame, the controller has no answer for these two getters and raises EFrame instead
  // of returning a default.
  EXPECT_EQ(MessageOf<EFrame>([&] { rootFrame->GetActivated(); }), "The method is not intended to call.");
  EXPECT_EQ(MessageOf<EFrame>([&] { rootFrame->GetReadOnly(); }), "The method is not intended to call.");
  // The refused duplicate is not kept, and is freed.
  EXPECT_EQ(gLiveControllerTestFrames, 1);

  // Made while the root is still alive, to show at the end that disposing the root disposed its
  // child as well.
  TIntfPtr<INxFrameController> child = Root->New(u"child");
  IntfCast<INxDisposable>(Root)->Dispose();
  EXPECT_EQ(MessageOf<EFrameController>([&] { rootFrame->Activate(); }), "Was disposed!");
  EXPECT_EQ(MessageOf<EFrameController>([&] { Root->FindFrame(u"frA"); }), "Was disposed!");
  EXPECT_EQ(MessageOf<EFrameController>([&] { rootFrame->SaveProperties(nullptr); }), "Was disposed!");
  // What still answers after disposal.
  rootFrame->SetName(u"root");
  EXPECT_EQ(rootFrame->GetName(), u"root");
  Root->Remove(child);
  Root->Remove(TIntfPtr<INxFrame>());
  EXPECT_FALSE(Root->GetIsInteractive());
  EXPECT_EQ(IntfCast<INxContextualObject>(Root)->GetContext(), nullptr);
  // With focused already true the call returns before the check for disposal. With false, a
  // disposed controller raises, as a later test shows.
  bool focused = true;
  rootFrame->FocusControl(nullptr, u"x", focused);
  IntfCast<INxDisposable>(Root)->Dispose();
  EXPECT_EQ(MessageOf<EFrameController>([&] { child->FormShow(); }), "Was disposed!");
}

TEST_F(FrameControllerTest, AddBuildsTheFrameFromItsSetUpDataAndHandsItTheContexts) {
  TDataSource source;
  auto* stamp = new TTestDataStamp;
  TIntfPtr<INxFrameDataStamp> stampHeld(stamp);
  auto* context1 = new TTestDataStamp;
  // Passed as a bare IInterface. The frame context below must still find the stamp when asked for
  // INxFrameDataStamp.
  TIntfPtr<IInterface> extra(static_cast<INxFrameDataStamp*>(context1));
  TIntfPtr<INxWinControl> dock(new TTestDock(u"pcMain.tsOne"));
  Factory->RegisterForm(kFormClass, Log, "one");
  TIntfPtr<INxFrame> frame =
      Root->Add(u"frOne", dock, kFormClass, {extra}, &source, kConverterClass, stampHeld);
  EXPECT_EQ(Root->FrameByName(u"frOne"), frame);
  TIntfPtr<INxFrameSetup> setup = IntfCast<INxFrameSetup>(frame);
  EXPECT_EQ(setup->GetDock(), dock);
  EXPECT_EQ(setup->GetCLSID(), kFormClass);
  EXPECT_EQ(setup->GetDataSource(), &source);
  EXPECT_EQ(setup->GetDataConversionCLSID(), kConverterClass);
  EXPECT_EQ(setup->GetDataStamp(), stampHeld);
  EXPECT_EQ(Supports<INxFrameDataStamp>(setup->GetFrameContext()).get(), static_cast<INxFrameDataStamp*>(context1));
  EXPECT_EQ(IntfCast<INxAppContext>(frame)->GetAppContext(), AppContext);
  EXPECT_EQ(IntfCast<INxContextualObject>(frame)->GetContext(), Context);
  EXPECT_EQ(IntfCast<INxFrameControllerKeeper>(frame)->GetFrameController(), Root);
  // The form does not exist before this call, so only now can its Controller be checked.
  frame->Activate();
  EXPECT_EQ(FormOf("one")->Controller, Root);
  // A frame added later gets the contexts the controller has by then.
  TIntfPtr<INxFrame> other(static_cast<INxFrame*>(NxCreate<TCountedFrame>()));
  // The name is set before Add, because Add checks it against the names already in the list.
  other->SetName(u"frOther");
  Root->Add(other);
  EXPECT_EQ(IntfCast<INxContextualObject>(other)->GetContext(), Context);
}

TEST_F(FrameControllerTest, FindsFramesByExactNameInItsOwnListOnly) {
  // The two names differ only in the case of one letter; both are accepted, and each is found
  // under its own spelling.
  TIntfPtr<INxFrame> lower = AddFrame(Root, "frname");
  TIntfPtr<INxFrame> upper = AddFrame(Root, "frName");
  TIntfPtr<INxFrameController> child = Root->New(u"child");
  AddFrame(child, "frChild");
  EXPECT_EQ(Root->FindFrame(u"frname"), lower);
  EXPECT_EQ(Root->FindFrame(u"frName"), upper);
  EXPECT_EQ(Root->FindFrame(u"FRNAME"), nullptr);
  EXPECT_EQ(Root->FindFrame(u"frChild"), nullptr);
  EXPECT_EQ(IntfCast<INxFrame>(child)->GetName(), u"child");
  // Remove takes a frame out without disposing it.
  Root->Remove(lower);
  EXPECT_EQ(Root->FindFrame(u"frname"), nullptr);
  // Removing a frame that is no longer in the list does nothing.
  Root->Remove(lower);
  EXPECT_FALSE(lower->GetActivated());
  // The frame still works on its own: without a form the value is deferred and read back.
  lower->SetReadOnly(true);
  EXPECT_TRUE(lower->GetReadOnly());
  // The root no longer knows this frame, so TearDown would not dispose it.
  IntfCast<INxDisposable>(lower)->Dispose();
}

// Names outside ASCII are told apart by their exact letters, and an empty name is a name like
// any other: a second frame without a name is the duplicate.
TEST_F(FrameControllerTest, NamesOutsideAsciiAndTheEmptyName) {
  TIntfPtr<INxFrame> lower = AddFrame(Root, "fr\xC3\xBA\xC4\x8D" "et");  // "frúčet"
  TIntfPtr<INxFrame> upper = AddFrame(Root, "fr\xC3\x9A\xC4\x8C" "et");  // "frÚČet"
  EXPECT_EQ(Root->FindFrame(u"fr\u00FA\u010Det"), lower);
  EXPECT_EQ(Root->FindFrame(u"fr\u00DA\u010Cet"), upper);
  // Lower-case ú with upper-case Č matches neither name, so every letter has to agree.
  EXPECT_EQ(Root->FindFrame(u"fr\u00FA\u010Cet"), nullptr);
  AddFrame(Root, "");
  EXPECT_NE(Root->FindFrame(u""), nullptr);
  EXPECT_EQ(MessageOf<EFrameController>([&] { AddFrame(Root, ""); }),
            "Parameter AFrame with name \"\" already exists in Frames collection");
  // Checks the message in its own string type, without the conversion to UTF-8 that MessageOf
  // makes.
  try {
    Root->FrameByName(u"fr\u00FAcet");
    ADD_FAILURE() << "no error";
  } catch (const EFrameController& e) {
    EXPECT_TRUE(e.Message() == u"Frame with name \"fr\u00FAcet\" not found");
  }
}

TEST_F(FrameControllerTest, InteractiveFlagFormShowAndActivateDownTheTree) {
  TIntfPtr<INxFrame> shown = AddFrame(Root, "frShown");
  TIntfPtr<INxFrame> hidden = AddFrame(Root, "frHidden", false);
  TIntfPtr<INxFrameController> child = Root->New(u"child");
  TIntfPtr<INxFrame> inChild = AddFrame(child, "frInChild");
  TIntfPtr<INxFrame> rootFrame = IntfCast<INxFrame>(Root);

  // Not interactive: none of the root's frames, and the child applies its own flag.
  rootFrame->Activate();
  // No form at all was made: a frame that is skipped does not create one either.
  EXPECT_TRUE(Factory->Forms.empty());
  // Only the child's flag is on. The root still passes Activate to it, so the child's frame
  // becomes active while the root's own frames stay untouched.
  child->SetIsInteractive(true);
  rootFrame->Activate();
  EXPECT_TRUE(inChild->GetActivated());
  EXPECT_FALSE(shown->GetActivated());

  // FormShow ignores the flag, skips hidden pages and active frames.
  Log->clear();
  Root->FormShow();
  EXPECT_TRUE(shown->GetActivated());
  EXPECT_FALSE(hidden->GetActivated());
  EXPECT_EQ(Calls("Activate"), TLog{"frShown:Activate"});

  // SetIsInteractive goes down; Activate reactivates active frames.
  Root->SetIsInteractive(false);
  EXPECT_FALSE(child->GetIsInteractive());
  // Both flags had just been switched off, so the child's true comes from the root's call.
  Root->SetIsInteractive(true);
  EXPECT_TRUE(child->GetIsInteractive());
  Log->clear();
  rootFrame->Activate();
  // The active frames are activated again, the root's before the child's. "frHidden" is missing
  // because its page is not visible, even with the flag on.
  EXPECT_EQ(Calls("Activate"), (TLog{"frShown:Activate", "frInChild:Activate"}));
  rootFrame->Deactivate();
  EXPECT_FALSE(shown->GetActivated());
  EXPECT_FALSE(inChild->GetActivated());
}

TEST_F(FrameControllerTest, AnEmptyControllerAcceptsEveryGroupOperation) {
  TIntfPtr<INxFrame> rootFrame = IntfCast<INxFrame>(Root);
  TNxParameters settings;
  rootFrame->Activate();
  rootFrame->Deactivate();
  rootFrame->Refresh();
  rootFrame->ResetToDefault();
  rootFrame->Resync();
  rootFrame->SetFirstFocus();
  rootFrame->LoadProperties(&settings);
  rootFrame->SaveProperties(&settings);
  rootFrame->SetReadOnly(true);
  Root->FormShow();
  IntfCast<INxFrame2>(Root)->DatasetChangedOn(nullptr, nullptr);
  EXPECT_TRUE(rootFrame->CanLeave());
  // Without frames the save does not even create the "Frames" list that a save with frames writes.
  EXPECT_EQ(settings.Count(), 0);
}

TEST_F(FrameControllerTest, NewContextsReachEveryFrameAndChild) {
  TIntfPtr<INxFrame> frame = AddFrame(Root, "frA");
  TIntfPtr<INxFrameController> child = Root->New();
  // A child gets the application context but not the host's context when it is made.
  EXPECT_EQ(IntfCast<INxAppContext>(child)->GetAppContext(), AppContext);
  EXPECT_EQ(IntfCast<INxContextualObject>(child)->GetContext(), nullptr);
  TIntfPtr<INxFrame> inChild = AddFrame(child, "frB");
  TIntfPtr<INxContext> other(new TControllerTestContext);
  // One call on the root passes the context to its frame, to the child and through the child to
  // the frame there.
  IntfCast<INxContextualObject2>(Root)->InitContext(other);
  EXPECT_EQ(IntfCast<INxContextualObject>(frame)->GetContext(), other);
  EXPECT_EQ(IntfCast<INxContextualObject>(child)->GetContext(), other);
  EXPECT_EQ(IntfCast<INxContextualObject>(inChild)->GetContext(), other);
  // A null context travels down the same way and clears the one set before.
  IntfCast<INxAppContext2>(Root)->ConnectToAppContext(nullptr);
  EXPECT_EQ(IntfCast<INxAppContext>(inChild)->GetAppContext(), nullptr);
}

TEST_F(FrameControllerTest, CanLeaveAndFocusControlStopAtTheFirstAnswer) {
  TIntfPtr<INxFrame> rootFrame = IntfCast<INxFrame>(Root);
  EXPECT_TRUE(rootFrame->CanLeave());  // nothing to ask
  bool focused = false;
  rootFrame->FocusControl(nullptr, u"Focusable", focused);
  EXPECT_FALSE(focused);

  // This form accepts no field called "Focusable", so the focus request has to move on to the next
  // frame.
  AddFrame(Root, "frA", true, [](TTestFrameForm& AForm) { AForm.FocusField = u"none"; });
  AddFrame(Root, "frB", true, [](TTestFrameForm& AForm) { AForm.MayLeave = false; });
  AddFrame(Root, "frC");
  TIntfPtr<INxFrameController> child = Root->New();
  AddFrame(child, "frD");
  Root->SetIsInteractive(true);
  // Makes the forms, which FormOf must find before MayLeave can be changed on them.
  Root->FormShow();
  EXPECT_FALSE(rootFrame->CanLeave());
  FormOf("frB")->MayLeave = true;
  // Now only the child's frame refuses, so a false answer shows that the question goes down to the
  // children.
  FormOf("frD")->MayLeave = false;
  EXPECT_FALSE(rootFrame->CanLeave());
  FormOf("frD")->MayLeave = true;
  EXPECT_TRUE(rootFrame->CanLeave());

  Log->clear();
  rootFrame->FocusControl(nullptr, u"Focusable", focused);
  EXPECT_TRUE(focused);
  // frB takes the focus, so neither frC nor the child's frD is asked.
  EXPECT_EQ(Calls("FocusControl"), (TLog{"frA:FocusControl(Focusable)", "frB:FocusControl(Focusable)"}));
}

TEST_F(FrameControllerTest, AFailingSaveStopsTheGroupAtThatFrame) {
  AddFrame(Root, "frA");
  AddFrame(Root, "frB", true, [](TTestFrameForm& AForm) { AForm.FailOn = {"SaveProperties"}; });
  AddFrame(Root, "frC");
  TIntfPtr<INxFrameController> child = Root->New();
  AddFrame(child, "frD");
  Root->SetIsInteractive(true);
  Root->FormShow();
  Log->clear();
  TNxParameters settings;
  EXPECT_THROW(IntfCast<INxFrame>(Root)->SaveProperties(&settings), ETestFrameFailure);
  EXPECT_EQ(Calls("SaveProperties"), (TLog{"frA:SaveProperties", "frB:SaveProperties"}));
  // What was saved before the failure stays in the caller's tree: frA has its entry, while frC and
  // the child's frD, which were never reached, have none.
  TNxParameters* frames = settings.ParamByName(u"Frames")->AsList();
  EXPECT_EQ(frames->ParamByName(u"pc.frA.frA")->AsList()->ParamAsString(u"Value", u""), u"saved by frA");
  EXPECT_EQ(frames->ParamByName(u"pc.frC.frC"), nullptr);
  EXPECT_EQ(frames->ParamByName(u"pc.frD.frD"), nullptr);

  // The group load reaches every frame and child in order.
  Log->clear();
  // frA gets back its saved value. The other three log empty brackets and not "<nil>", so they are
  // handed a tree that merely has no "Value".
  IntfCast<INxFrame>(Root)->LoadProperties(&settings);
  EXPECT_EQ(Calls("LoadProperties"), (TLog{"frA:LoadProperties(saved by frA)", "frB:LoadProperties()",
                                           "frC:LoadProperties()", "frD:LoadProperties()"}));
}

TEST_F(FrameControllerTest, DisposeFreesTheWholeTreeAndDetachesFromTheParent) {
  AddFrame(Root, "frA");
  TIntfPtr<INxFrameController> child = Root->New(u"child");
  AddFrame(child, "frB");
  TIntfPtr<INxFrameController> grandchild = child->New();
  AddFrame(grandchild, "frC");
  Root->SetIsInteractive(true);
  Root->FormShow();
  EXPECT_EQ(LiveTestForms(), 3);
  EXPECT_EQ(gLiveControllerTestControllers, 3);

  // Disposing a child takes it out of its parent.
  IntfCast<INxDisposable>(child)->Dispose();
  // A controller disposes its own frames first and then its children, so frB comes before the
  // grandchild's frC.
  EXPECT_EQ(Calls("Dispose"), (TLog{"frB:Dispose", "frC:Dispose"}));
  // The references held here keep the disposed controllers alive, so they are dropped before the
  // count.
  child = nullptr;
  grandchild = nullptr;
  EXPECT_EQ(gLiveControllerTestControllers, 1);
  EXPECT_EQ(LiveTestForms(), 1);
  Log->clear();
  // Refresh reaches frA alone: the root no longer holds the child and does not call into it.
  IntfCast<INxFrame>(Root)->Refresh();
  EXPECT_EQ(*Log, TLog{"frA:Refresh"});
  // TearDown disposes the root and checks that nothing is left.
}

// A frame whose disposal ends its dialog disposes the controller again from within its
// Dispose; a disposed controller builds nothing that it keeps.
TEST_F(FrameControllerTest, DisposalFromWithinDisposalAndAfterIt) {
  class TClosingFrame : public TCountedFrame {
   public:
    void Dispose() override {
      // The local reference keeps the controller alive for the call below. The member is emptied
      // first, so when the nested disposal comes back to this frame it finds no controller and the
      // recursion ends.
      TIntfPtr<INxFrameController> controller = Controller;
      Controller = nullptr;
      TCountedFrame::Dispose();
      if (controller) IntfCast<INxDisposable>(controller)->Dispose();
    }
    TIntfPtr<INxFrameController> Controller;
  };
  auto* closing = NxCreate<TClosingFrame>();
  TIntfPtr<INxFrame> closingHeld(static_cast<INxFrame*>(closing));
  closingHeld->SetName(u"frClosing");
  Root->Add(closingHeld);
  // From here the root holds the frame and the frame holds the root. Emptying the member in
  // Dispose breaks this circle; otherwise neither would ever be freed.
  closing->Controller = Root;
  AddFrame(Root, "frA");
  TIntfPtr<INxFrameController> child = Root->New(u"child");
  AddFrame(child, "frB");
  Root->SetIsInteractive(true);
  Root->FormShow();
  EXPECT_NO_THROW(IntfCast<INxDisposable>(Root)->Dispose());
  closingHeld = nullptr;
  child = nullptr;
  EXPECT_EQ(gLiveControllerTestFrames, 0);
  EXPECT_EQ(gLiveControllerTestControllers, 1);  // the root, held here
  EXPECT_EQ(LiveTestForms(), 0);

  TIntfPtr<INxWinControl> dock(new TTestDock(u"pc.late"));
  EXPECT_EQ(MessageOf<EFrameController>([&] { Root->Add(u"frLate", dock, kFormClass, {}, nullptr, TGUID(), nullptr); }),
            "Was disposed!");
  EXPECT_EQ(MessageOf<EFrameController>([&] { Root->New(u"late"); }), "Was disposed!");
  // A true value would return early without an error, so false is needed to reach the check for
  // disposal.
  bool focused = false;
  EXPECT_EQ(MessageOf<EFrameController>([&] { IntfCast<INxFrame>(Root)->FocusControl(nullptr, u"x", focused); }),
            "Was disposed!");
  EXPECT_EQ(MessageOf<EFrameController>([&] { Root->SetIsInteractive(false); }), "Was disposed!");
  // The refused call changed nothing: the flag is still the true set before the disposal.
  EXPECT_TRUE(Root->GetIsInteractive());
  EXPECT_EQ(MessageOf<EFrameController>([&] { IntfCast<INxAppContext2>(Root)->ConnectToAppContext(AppContext); }),
            "Was disposed!");
  EXPECT_EQ(IntfCast<INxAppContext>(Root)->GetAppContext(), nullptr);
  EXPECT_EQ(MessageOf<EFrameController>([&] { IntfCast<INxContextualObject2>(Root)->InitContext(Context); }),
            "Was disposed!");
  EXPECT_EQ(IntfCast<INxContextualObject>(Root)->GetContext(), nullptr);
  // The refused Add and New must not leave a frame or controller behind, so the counts are the
  // same as before them.
  EXPECT_EQ(gLiveControllerTestFrames, 0);
  EXPECT_EQ(gLiveControllerTestControllers, 1);
}

TEST_F(FrameControllerTest, AFailingDisposeStillDisposesEverythingAndPassesTheFirstErrorOn) {
  AddFrame(Root, "frA");
  // Two frames fail, so the disposal has to carry on past more than one error while only one can
  // reach the caller.
  AddFrame(Root, "frB", true, [](TTestFrameForm& AForm) { AForm.FailOn = {"Dispose"}; });
  AddFrame(Root, "frC", true, [](TTestFrameForm& AForm) { AForm.FailOn = {"Dispose"}; });
  TIntfPtr<INxFrameController> child = Root->New();
  AddFrame(child, "frD");
  Root->SetIsInteractive(true);
  Root->FormShow();
  // With this reference gone, the child lives only as long as the root holds it, and the final
  // counts show whether it was released.
  child = nullptr;
  Log->clear();
  try {
    IntfCast<INxDisposable>(Root)->Dispose();
    ADD_FAILURE() << "no error";
  } catch (const ETestFrameFailure& e) {
    EXPECT_EQ(e.Message(), u"The form failed in Dispose");
  }
  // Each form is disposed exactly once, including frC after frB's failure and frD in the child.
  EXPECT_EQ(Calls("Dispose"), (TLog{"frA:Dispose", "frB:Dispose", "frC:Dispose", "frD:Dispose"}));
  // With Root empty, TearDown skips the disposal and goes straight to the counts.
  Root = nullptr;
  // TearDown checks that no frame, controller or form is left.
}

// A frame added without a dock is on no visible page: neither FormShow nor Activate makes
// its form.
TEST_F(FrameControllerTest, FramesWithoutADockAreOnNoVisiblePage) {
  // The form class is registered like any other, so a missing class cannot be the reason why no
  // form appears.
  Factory->RegisterForm(ClassOf("frNoDock"), Log, "frNoDock", nullptr);
  TIntfPtr<INxFrame> frame = Root->Add(u"frNoDock", nullptr, ClassOf("frNoDock"), {}, nullptr, TGUID(), nullptr);
  // The flag is on, so Activate is not held back by it and only the missing dock can keep the
  // frame inactive.
  Root->SetIsInteractive(true);
  EXPECT_NO_THROW(Root->FormShow());
  EXPECT_NO_THROW(IntfCast<INxFrame>(Root)->Activate());
  EXPECT_FALSE(frame->GetActivated());
  EXPECT_EQ(FormOf("frNoDock"), nullptr);
}

}  // namespace frame_controller_test
