// Hosting at its edges: a frame controller whose frames leave or dispose it in the middle of a
// group operation, a child disposed twice and a frame moved to another controller; the
// deferred-operation record writing its copy over a whole tree and taking back the copy it
// handed out; a control pin pointed at another control while active; a request handler
// that raises something that is no exception.
#include "nx/nvcl/hosting/uContainerPins.h"
#include "nx/nvcl/hosting/uNxFrame.h"
#include "nx/nvcl/hosting/uNxFrameActivateEvent.h"
#include "nx/nvcl/hosting/uNxFrameController.h"
#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "tests/nx/nvcl/FrameTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hosting_edges_test {

using namespace frame_test;
using namespace nx_nvcl;
using nx_widgets::TControl;

// The cast yields an interface pointer, so the tests work on the controller through
// INxFrameController and cast again to INxDisposable or INxFrame for the other calls.
TIntfPtr<INxFrameController> NewController() {
  return IntfCast<INxFrameController>(TNxFrameController::Parts()->New(u"FrameController"));
}

// Compares whole entries: "b:Dispose" is found only if some entry is exactly that text, not as
// part of a longer one.
bool Logged(const TLog& ALog, const std::string& AEntry) { return std::find(ALog.begin(), ALog.end(), AEntry) != ALog.end(); }

TEST(HostingEdges, AChildDisposedTwiceAndAFrameAddedToAnotherController) {
  auto log = std::make_shared<TLog>();
  TIntfPtr<INxFrameController> root = NewController();
  TIntfPtr<INxFrameController> child = root->New(u"x");
  TIntfPtr<INxFrameController> stranger = NewController();
  // The stranger was never added to root, so this removal has nothing to take out and must pass
  // quietly; the stranger is still disposed by its own call below.
  root->Remove(stranger);
  IntfCast<INxDisposable>(child)->Dispose();
  IntfCast<INxDisposable>(child)->Dispose();
  IntfCast<INxDisposable>(stranger)->Dispose();
  // With the child already disposed twice, the group refresh on its former parent must still run
  // through.
  IntfCast<INxFrame>(root)->Refresh();
  // A frame added to a second controller is connected to that one.
  TIntfPtr<INxFrameController> other = NewController();
  auto* form = new TTestFrameForm(log, "f");
  TIntfPtr<INxFrame> frame(form);
  form->SetName(u"frShared");
  root->Add(frame);
  // Added without leaving root first. Both controllers are then disposed, the later one first,
  // after it has given the frame up.
  other->Add(frame);
  EXPECT_EQ(form->Controller, other);
  other->Remove(frame);
  IntfCast<INxDisposable>(other)->Dispose();
  IntfCast<INxDisposable>(root)->Dispose();
}

// A frame whose refresh takes it out of its controller, or disposes the controller.
class TLeavingForm : public TTestFrameForm {
 public:
  using TTestFrameForm::TTestFrameForm;
  // The base refresh runs first, then the frame changes the controller that may be in the middle
  // of walking its frames. With no controller there is nothing to leave, so a refresh after the
  // frame has left ends at the check.
  void Refresh() override {
    TTestFrameForm::Refresh();
    if (!Controller) return;
    if (DisposeController)
      IntfCast<INxDisposable>(TIntfPtr<INxFrameController>(Controller))->Dispose();
    else
      Controller->Remove(TIntfPtr<INxFrame>(static_cast<INxFrame*>(this)));
  }
  bool DisposeController = false;
};

// Frame a goes in before b, so b and the nested controller are still in the group when a acts.
// When a only leaves, b must remain findable; when a disposes the controller, b must be disposed
// along with it and a further refresh is refused with EFrameController.
TEST(HostingEdges, FramesThatLeaveOrDisposeTheControllerDuringAGroupOperation) {
  for (bool dispose : {false, true}) {
    SCOPED_TRACE(dispose ? "disposes" : "leaves");
    auto log = std::make_shared<TLog>();
    TIntfPtr<INxFrameController> root = NewController();
    auto* a = new TLeavingForm(log, "a");
    TIntfPtr<INxFrame> fa(a);
    a->SetName(u"a");
    a->DisposeController = dispose;
    TIntfPtr<INxFrame> fb(new TTestFrameForm(log, "b"));
    fb->SetName(u"b");
    root->Add(fa);
    root->Add(fb);
    TIntfPtr<INxFrameController> child = root->New();
    IntfCast<INxFrame>(root)->Refresh();
    if (dispose) {
      EXPECT_TRUE(Logged(*log, "b:Dispose"));
      EXPECT_THROW(IntfCast<INxFrame>(root)->Refresh(), EFrameController);
    } else {
      EXPECT_EQ(root->FindFrame(u"a"), nullptr);
      EXPECT_EQ(root->FindFrame(u"b"), fb);
    }
    // In the disposing round this is a repeated Dispose, since a's refresh already made the first;
    // in the leaving round it is the first.
    IntfCast<INxDisposable>(root)->Dispose();
  }
}

TEST(HostingEdges, TheRecordWritesItsCopyOverTheWholeTree) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  TOwnedPtr<TNxParameters> crate(NxCreate<TNxParameters>());
  crate->GetOrCreateParam(dtString, u"Value")->SetAsString(u"kept");
  record->SwitchLoadPropertiesOn(crate.get());
  TNxParameters target;
  target.GetOrCreateParam(dtString, u"Other")->SetAsString(u"x");
  // The save replaces and does not merge: "Other" goes, "Value" arrives, and the count stays at 1.
  record->SaveProperties(&target);
  EXPECT_EQ(target.ParamAsString(u"Value", u""), u"kept");
  EXPECT_EQ(target.ParamByName(u"Other"), nullptr);
  EXPECT_EQ(target.Count(), 1);
  // The tree written to is not the record's copy.
  target.ParamByName(u"Value")->SetAsString(u"changed");
  TNxParameters again;
  record->SaveProperties(&again);
  EXPECT_EQ(again.ParamAsString(u"Value", u""), u"kept");
}

// A form that hands the tree it was loaded from back to the record it came from.
class TEchoForm : public TTestFrameForm {
 public:
  using TTestFrameForm::TTestFrameForm;
  // The tree goes back to the record while the record's own LoadProperties call is still running,
  // so the record meets its own copy as the new source.
  void LoadProperties(TNxParameters* ACrate) override {
    TTestFrameForm::LoadProperties(ACrate);
    Given = ACrate;
    if (Record) Record->SwitchLoadPropertiesOn(ACrate);
  }
  TIntfPtr<INxFrameActivateEvent> Record;
  // A plain pointer that owns nothing; it is usable only as long as the tree it was given lives.
  TNxParameters* Given = nullptr;
};

TEST(HostingEdges, TheRecordTakesBackTheCopyItHandedOut) {
  TIntfPtr<INxFrameActivateEvent> record(NxCreate<TNxFrameActivateEvent>());
  auto log = std::make_shared<TLog>();
  auto* form = new TEchoForm(log, "f");
  TIntfPtr<INxFrame> frame(form);
  form->Record = record;
  TOwnedPtr<TNxParameters> crate(NxCreate<TNxParameters>());
  crate->GetOrCreateParam(dtString, u"Value")->SetAsString(u"prvý");
  record->SwitchLoadPropertiesOn(crate.get());
  record->LoadProperties(frame);
  EXPECT_EQ(form->Loaded, u"prvý");
  // Without this the second load below would hand the tree back again, and the save into it would
  // no longer be tested by itself.
  form->Record = nullptr;
  TNxParameters out;
  record->SaveProperties(&out);
  EXPECT_EQ(out.ParamAsString(u"Value", u""), u"prvý");
  // Its own copy as the target of a save.
  record->SwitchLoadPropertiesOn(&out);
  // Loading again sets Given to the tree handed out after the switch to out.
  record->LoadProperties(frame);
  // Source and target are the same tree here. Emptying the target before copying would lose the
  // value, which the next save checks for.
  record->SaveProperties(form->Given);
  TNxParameters out2;
  record->SaveProperties(&out2);
  EXPECT_EQ(out2.ParamAsString(u"Value", u""), u"prvý");
}

TEST(HostingEdges, AControlPinPointedAtAnotherControlWhileActiveGivesTheFirstBack) {
  TForm siteForm(nullptr);
  auto* home = new TWinControl(&siteForm);
  home->SetParent(&siteForm);
  auto* a = new TWinControl(&siteForm);
  a->SetParent(home);
  auto* b = new TWinControl(&siteForm);
  b->SetParent(&siteForm);
  TForm hostForm(nullptr);
  auto* place = new TWinControl(&hostForm);
  place->SetParent(&hostForm);
  TNxControlContainerPin pin(place);
  pin.SetControl(a);
  pin.SetActive(true);
  EXPECT_EQ(a->Parent(), place);
  // Changing the control deactivates the pin and sends a home, but b stays where it is until the
  // next activation. The two have different parents, home and the form, so a mixed-up hand-back
  // would show.
  pin.SetControl(b);
  EXPECT_FALSE(pin.Active());
  EXPECT_EQ(a->Parent(), home);
  EXPECT_EQ(b->Parent(), &siteForm);
  pin.SetActive(true);
  EXPECT_EQ(b->Parent(), place);
  pin.SetActive(false);
  EXPECT_EQ(b->Parent(), &siteForm);
  EXPECT_FALSE(pin.ContainsObject(home));
  TNxContainerPinList list(true);
  list.Add(new TNxControlContainerPin(place));
  // The pin here never had a control and was never active; the reset of an AutoDelete list must
  // still remove it.
  list.Reset();
  EXPECT_EQ(list.Count(), 0);
}

class TThrowingReceiver : public TControl {
 public:
  TThrowingReceiver() : TControl(nullptr) {}
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg != NXM_ROLLANSWER) {
      TControl::WndProc(AMessage);
      return;
    }
    ++Calls;
    // An int is not derived from any exception class, so handlers that catch by exception type let
    // it pass.
    if (Calls == 2) throw 42;
  }
  int Calls = 0;
};

// Three requests are queued for one site. The first is answered, the second throws and the third
// is never sent, which makes 2 calls. The queue then counts 3 - 1 = 2, as only the first was
// finished.
TEST(HostingEdges, AHandlerRaisingSomethingThatIsNoExceptionStopsTheWalk) {
  TOwnedPtr<TNxSiteRequestMessenger> messenger(NxCreateOwned<TNxSiteRequestMessenger>());
  TThrowingReceiver receiver;
  const TGUID site = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  for (int i = 0; i < 3; ++i)
    messenger->Add(TIntfPtr<INxSiteRequest>(NxCreate<TNxCustomSiteRequest>()), site, NXM_ROLLANSWER, &receiver);
  EXPECT_THROW(messenger->Proceed(site), int);
  EXPECT_EQ(receiver.Calls, 2);
  EXPECT_EQ(messenger->QueuedCount(site), 2);
}

}  // namespace hosting_edges_test
