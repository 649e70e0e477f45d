// A frame's record of deferred operations (each kind kept with its value and replayed
// once, a refresh dropping a pending resync, its own copy of the properties, a failing
// replay step keeping its flag) and the three behaviour states as one table of operation
// by state, with activate-and-focus.
#include "nx/nvcl/hosting/uNxFrameActivateEvent.h"
#include "nx/nvcl/hosting/uNxFrameBehavior.h"
#include "tests/nx/nvcl/FrameTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <gtest/gtest.h>

namespace frame_behavior_test {

using namespace frame_test;
using namespace nx_nvcl;

// A form for the record to replay on, with its log.
struct TReplayTarget {
  // Each initializer uses the member above it, so the order of the three must stay. Frame holds
  // the interface reference, while Form stays a plain pointer for reaching test-only members such
  // as FailOn.
  std::shared_ptr<TLog> Log = std::make_shared<TLog>();
  TTestFrameForm* Form = new TTestFrameForm(Log, "f");
  TIntfPtr<INxFrame> Frame{Form};
};

// The frame's replay, in the frame's order (the form's ActivateDataSource between the
// name and the properties is the frame's own call).
void ReplayAll(const TIntfPtr<INxFrameActivateEvent>& ARecord, const TIntfPtr<INxFrame>& AFrame) {
  // Every step is called without asking whether it is pending; the record decides from its own
  // flags, so an empty record can be replayed too. Refresh stands before Resync, so with both
  // pending the log shows them in that order.
  ARecord->SetName(AFrame);
  ARecord->LoadProperties(AFrame);
  ARecord->SetReadOnly(AFrame);
  ARecord->Refresh(AFrame);
  ARecord->Resync(AFrame);
  ARecord->SetFirstFocus(AFrame);
}

// Builds a tree with the one string parameter "Value". The test form writes that value into its
// log entry, as in "f:LoadProperties(second)", which tells the tests which tree arrived.
TOwnedPtr<TNxParameters> CrateWith(const String& AValue) {
  TOwnedPtr<TNxParameters> crate(NxCreate<TNxParameters>());
  crate->GetOrCreateParam(dtString, u"Value")->SetAsString(AValue);
  return crate;
}

TEST(FrameActivateEvent, EachPendingOperationIsReplayedOnceWithItsLastValue) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  TReplayTarget target;
  // Nothing pending: the form is not touched.
  ReplayAll(record, target.Frame);
  // An empty log here shows that ReplayAll itself adds nothing, so later entries come from what
  // was switched on.
  EXPECT_TRUE(target.Log->empty());
  EXPECT_EQ(record->GetName(), u"");
  EXPECT_FALSE(record->GetReadOnly());

  // The operations are switched on in exactly the reverse of the replay order, so the expected log
  // can only get its order from ReplayAll.
  record->SwitchSetFirstFocusOn();
  record->SwitchResyncOn();
  record->SwitchRefreshOn();
  // Two values for one kind: the later true replaces false, and the log shows a single
  // SetReadOnly(1).
  record->TurnSetReadOnlyOn(false);
  record->TurnSetReadOnlyOn(true);
  {
    auto first = CrateWith(u"first");
    record->SwitchLoadPropertiesOn(first.get());
    // The second tree uses the same parameter name as the first, so both the replay and the later
    // save must read "second".
    auto second = CrateWith(u"second");
    record->SwitchLoadPropertiesOn(second.get());
  }  // the trees handed over are gone: the record replays its own copy
  record->SwitchSetNameOn(u"old");
  record->SwitchSetNameOn(u"frName");
  ReplayAll(record, target.Frame);
  // A refresh switched on after the resync dropped it.
  EXPECT_EQ(*target.Log, (TLog{"f:SetName(frName)", "f:LoadProperties(second)", "f:SetReadOnly(1)", "f:Refresh",
                               "f:SetFirstFocus"}));
  // The first pass used up the flags. With the log emptied, a second pass that still touched the
  // form would show up here.
  target.Log->clear();
  ReplayAll(record, target.Frame);
  EXPECT_TRUE(target.Log->empty());
  // The values outlive the replay.
  EXPECT_EQ(record->GetName(), u"frName");
  EXPECT_TRUE(record->GetReadOnly());
  TNxParameters saved;
  // Saving reads the kept copy and not the pending flag, so "second" is still written out although
  // its LoadProperties was already replayed.
  record->SaveProperties(&saved);
  EXPECT_EQ(saved.ParamAsString(u"Value", u""), u"second");
}

TEST(FrameActivateEvent, RefreshAndResyncDependOnTheirOrder) {
  struct TCase {
    bool RefreshFirst;
    TLog Expected;
  };
  // Resync then refresh leaves only the refresh; refresh then resync keeps both. The cases live in
  // a temporary list that lasts for the whole loop.
  for (const TCase& c : {TCase{true, {"f:Refresh", "f:Resync"}}, TCase{false, {"f:Refresh"}}}) {
    TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
    TReplayTarget target;
    if (c.RefreshFirst) {
      record->SwitchRefreshOn();
      record->SwitchResyncOn();
    } else {
      record->SwitchResyncOn();
      record->SwitchRefreshOn();
    }
    ReplayAll(record, target.Frame);
    EXPECT_EQ(*target.Log, c.Expected) << (c.RefreshFirst ? "refresh, resync" : "resync, refresh");
  }
}

TEST(FrameActivateEvent, ResetToDefaultHandsNilAndSavesNothing) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  TReplayTarget target;
  TNxParameters untouched;
  record->SaveProperties(&untouched);  // nothing was ever loaded
  EXPECT_EQ(untouched.Count(), 0);
  auto crate = CrateWith(u"kept");
  record->SwitchLoadPropertiesOn(crate.get());
  // The reset takes the place of the pending tree "kept": one LoadProperties is still replayed,
  // but with nil instead of the tree.
  record->ResetToDefault();
  ReplayAll(record, target.Frame);
  EXPECT_EQ(*target.Log, TLog{"f:LoadProperties(<nil>)"});
  // The tree gets a parameter of its own first. A count of 1 afterwards shows that saving after a
  // reset neither adds "Value" nor clears what was already there.
  untouched.GetOrCreateParam(dtString, u"Other")->SetAsString(u"x");
  record->SaveProperties(&untouched);
  EXPECT_EQ(untouched.Count(), 1);
  EXPECT_EQ(untouched.ParamAsString(u"Other", u""), u"x");
}

TEST(FrameActivateEvent, NilTreesAreHandedOnOrIgnored) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  TReplayTarget target;
  // Nil counts as a value to hand on, not as the absence of a request: the operation becomes
  // pending and the form is called with nil.
  record->SwitchLoadPropertiesOn(nullptr);
  ReplayAll(record, target.Frame);
  EXPECT_EQ(*target.Log, TLog{"f:LoadProperties(<nil>)"});
  auto crate = CrateWith(u"kept");
  // A real tree is accepted after the nil one and replaces it, which the save below confirms.
  record->SwitchLoadPropertiesOn(crate.get());
  EXPECT_NO_THROW(record->SaveProperties(nullptr));  // no tree to write into: nothing
  TNxParameters saved;
  record->SaveProperties(&saved);
  EXPECT_EQ(saved.ParamAsString(u"Value", u""), u"kept");
}

TEST(FrameActivateEvent, AFailingReplayStepKeepsItsFlag) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  TReplayTarget target;
  // FailOn lists the form calls that throw ETestFrameFailure.
  target.Form->FailOn = {"SetName", "Refresh"};
  record->SwitchSetNameOn(u"x");
  record->SwitchRefreshOn();
  // The two steps are called directly, because within ReplayAll the first throw would end the pass
  // before Refresh was reached.
  EXPECT_THROW(record->SetName(target.Frame), ETestFrameFailure);
  EXPECT_THROW(record->Refresh(target.Frame), ETestFrameFailure);
  // With the failures lifted and the log emptied, the expected entries belong to the second
  // attempt alone. Both operations appear again, so a flag is lowered only once the form's call
  // has succeeded.
  target.Form->FailOn.clear();
  target.Log->clear();
  ReplayAll(record, target.Frame);
  EXPECT_EQ(*target.Log, (TLog{"f:SetName(x)", "f:Refresh"}));
}

// ---- the behaviour states

enum TState { sNotCreated, sVisible, sNotVisible };
// Indexed by TState, so the texts must stay in the order of the enumerators.
const char* const kStateNames[] = {"not created", "visible", "not visible"};

TIntfPtr<INxFrameBehavior> NewBehavior(TState AState, const TIntfPtr<INxFrameActivateEvent>& ARecord) {
  TIntfPtr<INxFrameBehavior> b;
  // There is no default branch: a new enumerator without a case would leave b empty, and the
  // SetActivateEvent call below would go through a null pointer.
  switch (AState) {
    case sNotCreated: b = NxCreate<TNxFrameBehaviorNotCreated>(); break;
    case sVisible: b = NxCreate<TNxFrameBehaviorVisible>(); break;
    case sNotVisible: b = NxCreate<TNxFrameBehaviorNotVisible>(); break;
  }
  // The record must be in place before the first operation, since the states that are not visible
  // defer into it. Two states may share one record, as the hidden read-only test does.
  b->SetActivateEvent(ARecord);
  return b;
}

// One operation on a state: what the form saw, what the record replays afterwards on
// another form, and the operation's answer.
struct TStateCase {
  // Only a label for the trace message; it does not select the operation.
  const char* Operation;
  // The answer is returned as text so that all operations fit one table: booleans become "1" or
  // "0", and operations without a result return an empty string.
  std::function<std::string(INxFrameBehavior&, const TIntfPtr<INxFrame>&)> Call;
  // per state: the form's log, the replay's log, the answer
  struct TOutcome {
    // Calls that reached the form while the operation ran.
    TLog Form;
    // Calls that were deferred instead, seen by replaying the record afterwards. When both logs
    // are empty, the operation was dropped or answered without the form, as Refresh is while the
    // frame is not created.
    TLog Replay;
    std::string Answer;
  } Outcome[3];
};

TEST(FrameBehavior, EveryOperationInEveryState) {
  // The LoadProperties case captures this tree by reference, so it is declared before the table
  // and outlives the loop.
  auto crate = CrateWith(u"loaded");
  const std::vector<TStateCase> cases = {
      {"Activate", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.Activate(f); return std::string(); },
       {{{}, {}, ""}, {{"f:Activate"}, {}, ""}, {{}, {}, ""}}},
      {"Deactivate", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { return std::string(b.Deactivate(f) ? "1" : "0"); },
       {{{}, {}, "0"}, {{"f:Deactivate"}, {}, "1"}, {{}, {}, "0"}}},
      {"Refresh", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.Refresh(f); return std::string(); },
       {{{}, {}, ""}, {{"f:Refresh"}, {}, ""}, {{}, {"r:Refresh"}, ""}}},
      {"LoadProperties",
       [&crate](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.LoadProperties(f, crate.get()); return std::string(); },
       {{{}, {"r:LoadProperties(loaded)"}, ""}, {{"f:LoadProperties(loaded)"}, {}, ""}, {{}, {"r:LoadProperties(loaded)"}, ""}}},
      {"SaveProperties",
       [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) {
         // The fallback "-" marks a save that wrote nothing. That is the answer while the frame is
         // not created, because the fresh record holds no properties.
         TNxParameters target;
         b.SaveProperties(f, &target);
         return Utf8(target.ParamAsString(u"Value", u"-"));
       },
       {{{}, {}, "-"}, {{"f:SaveProperties"}, {}, "saved by form"}, {{"f:SaveProperties"}, {}, "saved by form"}}},
      {"ResetToDefault", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.ResetToDefault(f); return std::string(); },
       {{{}, {"r:LoadProperties(<nil>)"}, ""}, {{"f:ResetToDefault"}, {}, ""}, {{}, {"r:LoadProperties(<nil>)"}, ""}}},
      {"GetName", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { return Utf8(b.GetName(f)); },
       {{{}, {}, ""}, {{}, {}, "form"}, {{}, {}, "form"}}},
      {"SetName", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.SetName(f, u"frNew"); return Utf8(b.GetName(f)); },
       {{{}, {"r:SetName(frNew)"}, "frNew"}, {{"f:SetName(frNew)"}, {}, "frNew"}, {{"f:SetName(frNew)"}, {}, "frNew"}}},
      {"GetReadOnly", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { return std::string(b.GetReadOnly(f) ? "1" : "0"); },
       {{{}, {}, "0"}, {{}, {}, "1"}, {{}, {}, "0"}}},
      {"SetReadOnly",
       [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.SetReadOnly(f, false); return std::string(b.GetReadOnly(f) ? "1" : "0"); },
       {{{}, {"r:SetReadOnly(0)"}, "0"}, {{"f:SetReadOnly(0)"}, {}, "0"}, {{}, {"r:SetReadOnly(0)"}, "0"}}},
      {"CanLeave", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { return std::string(b.CanLeave(f) ? "1" : "0"); },
       {{{}, {}, "1"}, {{}, {}, "0"}, {{}, {}, "1"}}},
      {"Resync", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.Resync(f); return std::string(); },
       {{{}, {}, ""}, {{"f:Resync"}, {}, ""}, {{}, {"r:Resync"}, ""}}},
      {"SetFirstFocus", [](INxFrameBehavior& b, const TIntfPtr<INxFrame>& f) { b.SetFirstFocus(f); return std::string(); },
       {{{}, {"r:SetFirstFocus"}, ""}, {{"f:SetFirstFocus"}, {}, ""}, {{}, {"r:SetFirstFocus"}, ""}}},
  };
  for (const TStateCase& c : cases) {
    // The state is also the index into Outcome, so the three groups of each row must stand in the
    // order not created, visible, not visible.
    for (TState state : {sNotCreated, sVisible, sNotVisible}) {
      SCOPED_TRACE(std::string(c.Operation) + " while " + kStateNames[state]);
      // Record, behaviour and form are new for each pair of operation and state, so nothing
      // deferred by one case can leak into the next.
      TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
      TIntfPtr<INxFrameBehavior> behavior = NewBehavior(state, record);
      auto log = std::make_shared<TLog>();
      auto* form = new TTestFrameForm(log, "f");
      TIntfPtr<INxFrame> frame(form);
      // The name differs from the log tag "f" and from the record's empty name, so the answer
      // "form" can only come from the form.
      form->Name = u"form";
      form->ReadOnly = true;  // the form's own value, distinct from the record's
      // A refusing form makes the source of the CanLeave answer visible: "0" means the form was
      // asked, "1" that the state answered by itself.
      form->MayLeave = false;
      const std::string answer = c.Call(*behavior, frame);
      // The form's own log, without what the call made it do through GetName/GetReadOnly.
      EXPECT_EQ(*log, c.Outcome[state].Form);
      EXPECT_EQ(answer, c.Outcome[state].Answer);
      // The replay goes to a second form with its own log and the tag "r", which keeps deferred
      // calls apart from those made directly on "f".
      auto replayLog = std::make_shared<TLog>();
      TIntfPtr<INxFrame> replay(new TTestFrameForm(replayLog, "r"));
      ReplayAll(record, replay);
      EXPECT_EQ(*replayLog, c.Outcome[state].Replay);
    }
  }
}

TEST(FrameBehavior, HiddenReadOnlyAnswersTheLastDeferredValueNotTheForms) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  TIntfPtr<INxFrameBehavior> visible = NewBehavior(sVisible, record);
  TIntfPtr<INxFrameBehavior> hidden = NewBehavior(sNotVisible, record);
  auto log = std::make_shared<TLog>();
  TIntfPtr<INxFrame> form(new TTestFrameForm(log, "f"));
  // The visible state passes the value straight to the form and leaves the record alone, so the
  // hidden state still answers the record's initial false.
  visible->SetReadOnly(form, true);
  EXPECT_TRUE(visible->GetReadOnly(form));
  EXPECT_FALSE(hidden->GetReadOnly(form));  // nothing deferred since the record was made
  // Of two deferred values the last counts. The form is then set to true directly, so the false
  // expected at the end cannot have come from it.
  hidden->SetReadOnly(form, true);
  hidden->SetReadOnly(form, false);
  form->SetReadOnly(true);
  EXPECT_FALSE(hidden->GetReadOnly(form));
}

// ---- activate and focus

class FrameFocusTest : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    Window.SetBounds(0, 0, 200, 100);
    Window.Show();
    Outside = new nx_nvcl::TNxPanel(&Window);
    Outside->SetParent(&Window);
    Inside = new nx_nvcl::TNxPanel(&Window);
    Inside->SetParent(&Window);
    Inside->SetLeft(100);
    // Every test starts with the focus outside the panel that stands for the frame's contents.
    Outside->SetFocus();
  }
  void TearDown() override { NvclTest::TearDown(); }

  nx_widgets::TForm Window{nullptr};
  nx_nvcl::TNxPanel* Outside = nullptr;
  nx_nvcl::TNxPanel* Inside = nullptr;
};

TEST_F(FrameFocusTest, AHiddenFrameIsShownForTheFocusAndHiddenAgainUnlessTheFocusMovedIn) {
  // The cases below mean something only if the focus really starts on Outside, so a failed set-up
  // ends the test here.
  ASSERT_EQ(nx_widgets::Application().FocusedControl(), Outside);
  struct TCase {
    TState State;
    const char* Field;
    // When set, the form gets Inside as the target for the focus; otherwise it logs the request
    // and the focus stays where it was.
    bool MovesFocus;
    bool Raises;
    // The starting value of the focused argument. With true, both states that are not visible
    // leave the form alone, hence the empty logs.
    bool AlreadyFocused;
    TLog Expected;
  };
  const TCase cases[] = {
      {sNotCreated, "Focusable", true, false, false, {"s:Activate", "s:FocusControl(Focusable)"}},
      {sNotVisible, "Focusable", true, false, false, {"s:Activate", "s:FocusControl(Focusable)"}},
      // The form does not take the focus: the frame ends not visible again.
      {sNotCreated, "Other", false, false, false, {"s:Activate", "s:FocusControl(Other)", "s:Deactivate"}},
      {sNotVisible, "Focusable", false, false, false, {"s:Activate", "s:FocusControl(Focusable)", "s:Deactivate"}},
      // Also when focusing raises.
      {sNotVisible, "Focusable", false, true, false, {"s:Activate", "s:FocusControl(Focusable)", "s:Deactivate"}},
      {sNotCreated, "Focusable", true, false, true, {}},
      {sNotVisible, "Focusable", true, false, true, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(kStateNames[c.State]) + " " + c.Field);
    // An earlier case may have left the focus on Inside, so each case puts it back.
    Outside->SetFocus();
    TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
    TIntfPtr<INxFrameBehavior> behavior = NewBehavior(c.State, record);
    auto log = std::make_shared<TLog>();
    auto* sender = new TTestFrameForm(log, "s");
    TIntfPtr<INxFrame> senderFrame(sender);
    if (c.MovesFocus) sender->FocusTarget = Inside;
    if (c.Raises) sender->FailOn = {"FocusControl"};
    // Shares the sender's log under the tag "null", so any call on it would add an entry and break
    // the comparison. These states must work on the sender.
    TIntfPtr<INxFrame> nullForm(new TTestFrameForm(log, "null"));
    bool focused = c.AlreadyFocused;
    // The exception has to reach the caller, yet the log check after both branches still expects
    // the Deactivate: hiding again happens before the error leaves FocusControl.
    if (c.Raises)
      EXPECT_THROW(behavior->FocusControl(senderFrame, nullForm, nullptr, Utf8ToString(c.Field), focused),
                   ETestFrameFailure);
    else
      behavior->FocusControl(senderFrame, nullForm, nullptr, Utf8ToString(c.Field), focused);
    EXPECT_EQ(*log, c.Expected);
  }
}

TEST_F(FrameFocusTest, AVisibleFrameHandsTheFocusRequestToItsFormEvenWhenFocused) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  TIntfPtr<INxFrameBehavior> behavior = NewBehavior(sVisible, record);
  auto log = std::make_shared<TLog>();
  TIntfPtr<INxFrame> sender(new TTestFrameForm(log, "s"));
  // Unlike the states above, the visible one works on this second argument. Both forms share the
  // log, so the single "f:" entry also shows that the sender was not touched.
  TIntfPtr<INxFrame> form(new TTestFrameForm(log, "f"));
  // True would stop the other two states at once; here the request must still go through.
  bool focused = true;
  behavior->FocusControl(sender, form, nullptr, u"Field", focused);
  EXPECT_EQ(*log, TLog{"f:FocusControl(Field)"});
}

}  // namespace frame_behavior_test
