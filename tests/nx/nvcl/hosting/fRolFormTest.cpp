// Showing a roll with a host site: the choice of pop-up, large window or docking; the stored
// placement and its defaults; "_ExtendSiteCommand" for the next pass only; a pass in which
// the site neither answered nor switched ends the loop; the docked site's answer reaching its
// receiver as NXM_ROLLANSWER, or returned at once when the host answered while docking; a
// failed docking; the roll window's wait board; the "_Rect" bytes; and the pictures of both
// windows.
#include "nx/nvcl/hosting/fRolForm.h"

#include "nx/nvcl/hosting/fRolPop.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/IntfCast.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SiteTestFakes.h"

#include <algorithm>
#include <array>
#include <limits>

namespace roll_form_test {

using namespace nx_nvcl;
using namespace site_fakes;

// The id that the fake request owner hands out. The messenger's queue is looked up under this same
// id in the docking tests, so the owner and the calls to Proceed, Cancel and HasQueue must agree
// on it.
const TGUID kRequestSite = TGUID::Parse("{0A5E0000-0000-0000-0000-0000000000A1}");

// A control that takes the docked roll's answer.
class TAnswerReceiver : public nx_widgets::TControl {
 public:
  TAnswerReceiver() : TControl(nullptr) {}
  // Each roll answer adds one entry to Answers: true only when the message carries a validate
  // request with its result set and the status srsAnswered. Any other answer is kept as false, so
  // a wrong answer differs from none at all, which leaves the vector empty.
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == NXM_ROLLANSWER) {
      TNxSiteRequestMessage m = TNxSiteRequestMessage::FromMessage(AMessage);
      auto* request = dynamic_cast<INxValidateRequest*>(m.Request);
      Answers.push_back(request && request->GetResult() && request->GetStatus() == srsAnswered);
      return;
    }
    TControl::WndProc(AMessage);
  }
  std::vector<bool> Answers;
};

// What the user does in a roll window, pass by pass.
enum class TPass { Choose, SwitchToLarge, SwitchToPopup, Nothing };

// The fixture wires a fake context, site and roll together and replaces the user: ShowRoll runs
// its modal windows inside Execute, and the modal hook passes each one to Play, which acts by the
// next entry of Passes. Tests set the script and the parameters first, call Execute, then read
// Kinds, fParams and the calls the fake site recorded.
class ShowRollTest : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fContext = TIntfPtr<TSiteContext>(NxCreate<TSiteContext>());
    fSite = NewSite();
    fRoll = TIntfPtr<TSiteRoll>(NxCreate<TSiteRoll>());
    fRoll->Mask = 5;
    // The lambda reads fSite when it is called, not when it is set, and counts its calls, so
    // fSitesMade tells a site made by the context from one the roll already held.
    fContext->MakeSite = [this](const TGUID&) {
      ++fSitesMade;
      return TIntfPtr<INxContextualObject>(static_cast<INxContextualObject*>(fSite.get()));
    };
    fParams.reset(new TNxParameters());
    Kinds.clear();
    Passes.clear();
    Extend.clear();
    OnShown = nullptr;
    fProvider = nullptr;
    fSitesMade = 0;
    fApp.SetModalHook([this](TCustomForm& AForm) { Play(AForm); });
  }
  // The hook goes first because it captures this fixture. Several tests call TearDown and SetUp in
  // pairs in their own body to start afresh, so both must stay repeatable. The receiver is not
  // reset here; a test that reuses it clears its Answers itself.
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    fParams.reset();
    fRoll = nullptr;
    fSite = nullptr;
    fContext = nullptr;
    NvclTest::TearDown();
  }
  TIntfPtr<TTestSite> NewSite() {
    return TIntfPtr<TTestSite>(NxCreate<TTestSite>(TIntfPtr<INxContext>(static_cast<INxContext*>(fContext.get()))));
  }
  // Plays one pass: notes the kind of window, lets the test inspect it, takes the next scripted
  // act and closes the site. With Passes empty the user chooses, so a test without a script gets
  // one window and an answer.
  void Play(TCustomForm& AForm) {
    auto* form = dynamic_cast<TRollForm*>(&AForm);
    ASSERT_NE(form, nullptr);
    // The pop-up form is itself a TRollForm, so the derived type is what has to be asked for;
    // whatever is not a pop-up counts as large.
    Kinds.push_back(dynamic_cast<TRollPopupForm*>(form) ? "popup" : "large");
    if (OnShown) OnShown(*form);
    const TPass pass = Passes.empty() ? TPass::Choose : Passes.front();
    if (!Passes.empty()) Passes.erase(Passes.begin());
    TTestSite& site = *fSite;
    switch (pass) {
      case TPass::Choose:
        // The chosen id goes into the request's own parameters, not into fParams. Tests that find
        // "_ID" in fParams afterwards thereby prove that ShowRoll carried the answer back to the
        // caller.
        site.Request->GetParams()->GetOrCreateParam(dtString, u"_ID")->SetAsString(u"ABCDEFGHIJ");
        site.Request->SetResult(true);
        site.Request->Answer();
        break;
      // A switch only changes the site's mode and leaves the request unanswered; that pair of
      // facts is what makes ShowRoll open another window.
      case TPass::SwitchToLarge: site.Detailed = true; break;
      case TPass::SwitchToPopup: site.Detailed = false; break;
      case TPass::Nothing: break;
    }
    // Written once and then cleared, so a script of several passes asks for the extended command
    // in its first pass alone.
    if (!Extend.empty()) {
      site.Request->GetParams()->GetOrCreateParam(dtString, u"_ExtendSiteCommand")->SetAsString(Extend);
      Extend.clear();
    }
    // Every pass ends by closing the site, also one that did nothing. Whether another window
    // follows is then up to ShowRoll, judging by the request and the site's mode.
    form->Container()->PostCloseSiteMessage();
  }
  // Registers the two services docking depends on. Leaving one out is how a test forces the large
  // window instead. A repeated call puts new fakes in place of the old ones, with an empty call
  // list and no OnPush.
  void DockingServices(bool AOwner, bool AProvider) {
    if (AOwner) {
      auto owner = TIntfPtr<TRequestOwner>(NxCreate<TRequestOwner>());
      owner->SiteID = kRequestSite;
      fContext->Services[kSiteRequestOwnerService] = TIntfPtr<IInterface>(static_cast<INxSiteRequestOwner*>(owner.get()));
    }
    if (AProvider) {
      fProvider = TIntfPtr<TContainerProvider>(NxCreate<TContainerProvider>());
      fContext->Services[kSiteContainerProviderService] =
          TIntfPtr<IInterface>(static_cast<INxSiteContainerProvider*>(fProvider.get()));
    }
  }
  // Returns only after all the scripted windows have been played, so callers can check the results
  // straight away, and lambdas in OnShown may capture the test's locals by reference.
  bool Execute(const String& ACommand = u"Cmd") {
    return ShowRoll(TIntfPtr<INxContext>(static_cast<INxContext*>(fContext.get())), nullptr,
                    TIntfPtr<INxRoll>(static_cast<INxRoll*>(fRoll.get())), fParams.get(), ACommand);
  }

  TIntfPtr<TSiteContext> fContext;
  TIntfPtr<TTestSite> fSite;
  TIntfPtr<TSiteRoll> fRoll;
  // Null until DockingServices is called with a provider.
  TIntfPtr<TContainerProvider> fProvider;
  TOwnedPtr<TNxParameters> fParams;
  // Handed to the parameters as a bare pointer. TearDown drops fParams while the receiver still
  // lives, so the parameters do not outlast it.
  TAnswerReceiver fReceiver;
  int fSitesMade = 0;
  std::vector<std::string> Kinds;
  // Consumed from the front, one entry for each window shown.
  std::vector<TPass> Passes;
  String Extend;
  // Called after the window's kind is noted and before the pass acts, so it sees the window as
  // ShowRoll opened it.
  std::function<void(TRollForm&)> OnShown;
};

TEST_F(ShowRollTest, TheSiteIsShownAsAPopupALargeWindowOrDocked) {
  struct TCase {
    const char* Name;
    bool SiteDetailed, DetailedParam, Owner, Provider, Receiver;
    const char* Expected;
  };
  // Docking needs a detailed site or a detailed request, and also the owner, the provider and the
  // receiver. Each "large" row lacks one of these three; the rolled site stays a pop-up even with
  // all of them present.
  const TCase cases[] = {
      {"rolled site", false, false, true, true, true, "popup"},
      {"detailed site without provider", true, false, true, false, true, "large"},
      {"asked detailed without receiver", false, true, true, true, false, "large"},
      {"asked detailed, site id null", false, true, false, true, true, "large"},
      {"asked detailed, all there", false, true, true, true, true, "docked"},
      {"detailed site, all there", true, false, true, true, true, "docked"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The framework has already run SetUp once for this test, so each case first tears that state
    // down and then builds its own.
    TearDown();
    SetUp();
    fSite->Detailed = c.SiteDetailed;
    DockingServices(c.Owner, c.Provider);
    fParams->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(c.DetailedParam);
    if (c.Receiver) fParams->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(&fReceiver);
    const bool result = Execute();
    // A docked site opens no modal window, so Play never runs. The false result alone would look
    // like a cancelled roll; "_AsyncRequest" is what tells the caller that the answer is still to
    // come.
    if (std::string(c.Expected) == "docked") {
      EXPECT_TRUE(Kinds.empty());
      EXPECT_FALSE(result);
      EXPECT_TRUE(fParams->ParamAsBoolean(u"_AsyncRequest", false));
      EXPECT_EQ(fProvider->Calls, (std::vector<std::string>{"PushSite"}));
      EXPECT_EQ(SiteRequestMessenger()->QueuedCount(kRequestSite), 1);
      // The queue belongs to the messenger, not to the fixture, so TearDown does not empty it.
      // Without this the waiting request would be counted again in the next docked case, which
      // uses the same id.
      SiteRequestMessenger()->Cancel(kRequestSite);
    } else {
      EXPECT_EQ(Kinds, (std::vector<std::string>{c.Expected}));
      EXPECT_TRUE(result);
      EXPECT_EQ(fParams->ParamAsString(u"_ID", String()), u"ABCDEFGHIJ");
      EXPECT_FALSE(fParams->ParamAsBoolean(u"_AsyncRequest", false));
    }
    // The 5 is the mask SetUp gave the roll; it must reach the caller's parameters whichever way
    // the site was shown.
    EXPECT_EQ(fParams->ParamAsInteger(u"_RollMask", 0), 5);
    EXPECT_EQ(fSite->CountOf("InitRequest"), 1);
  }
}

TEST_F(ShowRollTest, ASiteSwitchingInsideItsWindowIsShownAgainInTheOtherKind) {
  // The site starts rolled, so the first window is the pop-up; the switch leaves the site detailed
  // and the second pass opens the large window, where the user chooses.
  Passes = {TPass::SwitchToLarge, TPass::Choose};
  EXPECT_TRUE(Execute());
  EXPECT_EQ(Kinds, (std::vector<std::string>{"popup", "large"}));
  EXPECT_TRUE(fSite->Called("DisableCommand"));

  // Asked detailed, a rolled site is told so once; switching back in the large window shows
  // it in the pop-up, the request asking no more. The large window disables the site's
  // command before it tells the site of the change.
  TearDown();
  SetUp();
  fParams->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  Passes = {TPass::SwitchToPopup, TPass::Choose};
  EXPECT_TRUE(Execute());
  EXPECT_EQ(Kinds, (std::vector<std::string>{"large", "popup"}));
  EXPECT_EQ(fSite->CountOf("SetDetailed(1)"), 1);
  // Gives the position of the first such call. A name that was never recorded yields Calls.size(),
  // so a missing "DisableCommand" fails the comparison below instead of slipping through.
  const auto at = [&](const char* AName) {
    return std::find(fSite->Calls.begin(), fSite->Calls.end(), AName) - fSite->Calls.begin();
  };
  EXPECT_LT(at("DisableCommand"), at("DetailedChanged"));
}

TEST_F(ShowRollTest, APassWithoutAnswerOrSwitchEndsTheLoopAsCancelled) {
  // The script must name this pass, because an empty one would choose. A single entry in Kinds
  // then shows that no second window was opened.
  Passes = {TPass::Nothing};
  EXPECT_FALSE(Execute());
  EXPECT_EQ(Kinds, (std::vector<std::string>{"popup"}));
  EXPECT_EQ(fSite->Request->GetStatus(), srsCanceled);
}

TEST_F(ShowRollTest, TheExtendedSiteCommandHoldsForTheNextPassOnly) {
  // Three windows are needed to see the command come and go: the first gets "Cmd" and asks for the
  // extension, the second gets "Extra", and the third is back to "Cmd".
  Passes = {TPass::SwitchToLarge, TPass::SwitchToPopup, TPass::Choose};
  Extend = u"Extra";
  EXPECT_TRUE(Execute(u"Cmd"));
  EXPECT_EQ(fSite->SiteCommands, (std::vector<String>{u"Cmd", u"Extra", u"Cmd"}));
  EXPECT_FALSE(fParams->ParamExist(u"_ExtendSiteCommand"));
}

TEST_F(ShowRollTest, ARollsCachedSiteIsReusedUnlessItIsAsynchronousForADetailedRequest) {
  // First half: the roll already holds a site, so the context is not asked to make one.
  fRoll->RollSite = TIntfPtr<INxSite>(static_cast<INxSite*>(fSite.get()));
  EXPECT_TRUE(Execute());
  EXPECT_EQ(fSitesMade, 0);

  // A second site, distinct from fSite, so that the recorded calls show which of the two was used.
  // Being asynchronous, it must be passed over for the detailed request, and the context makes its
  // site, fSite, instead. No docking services are registered, so the run still ends in a window
  // that Play answers.
  auto cached = NewSite();
  cached->AsyncMode = true;
  fRoll->RollSite = TIntfPtr<INxSite>(static_cast<INxSite*>(cached.get()));
  fParams->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  EXPECT_TRUE(Execute());
  EXPECT_EQ(fSitesMade, 1);
  EXPECT_FALSE(cached->Called("InitRequest"));
  // The roll let go of the site it held.
  EXPECT_EQ(fRoll->RollSite.get(), nullptr);
}

TEST_F(ShowRollTest, AContextWithoutASiteForTheRollRaisesTheCastError) {
  // The context now has nothing to make a site with. The error has to come before a window opens,
  // hence the check that Kinds stays empty.
  fContext->MakeSite = nullptr;
  EXPECT_THROW(Execute(), EIntfCastError);
  EXPECT_TRUE(Kinds.empty());
}

TEST_F(ShowRollTest, TheDockedSitesAnswerReachesTheReceiverThroughTheMessenger) {
  DockingServices(true, true);
  fParams->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  fParams->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(&fReceiver);
  // False because the site is docked and its answer is pending; the site already has its command
  // and runs in asynchronous mode at this point.
  EXPECT_FALSE(Execute());
  EXPECT_TRUE(fSite->Called("StartAsyncMode"));
  EXPECT_TRUE(fSite->Called("DetailedChanged"));
  EXPECT_EQ(fSite->SiteCommands, (std::vector<String>{u"Cmd"}));
  // Later the user chooses in the docked site.
  fSite->Request->SetResult(true);
  fSite->Request->Answer();
  // Running the queue brings the message to the receiver within this call, so Answers can be
  // checked right after it. The queue is used up by that, which is why this test needs no Cancel
  // at its end.
  SiteRequestMessenger()->Proceed(kRequestSite);
  EXPECT_EQ(fReceiver.Answers, (std::vector<bool>{true}));
  EXPECT_FALSE(SiteRequestMessenger()->HasQueue(kRequestSite));
}

TEST_F(ShowRollTest, AnAnswerTheHostGivesWhileDockingIsReturnedAtOnce) {
  struct TCase {
    const char* Name;
    bool ProceedBeforeAnswer;  // the host runs the site's queue as its window gets ready
    bool ProceedAfterAnswer;
    bool Choose;               // the user chose, or the host cancelled
  };
  const TCase cases[] = {
      {"answered, queue run after", false, true, true},
      {"answered, queue run before and after", true, true, true},
      {"answered, queue not run", false, false, true},
      {"cancelled, queue run after", false, true, false},
  };
  // The cases share the fixture's context, site and roll; only the parameters, the receiver's list
  // and the docking services are renewed for each one.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fParams.reset(new TNxParameters());
    fReceiver.Answers.clear();
    DockingServices(true, true);
    // Runs inside Execute, at the moment the provider is asked to push the site, so the request is
    // settled before ShowRoll returns. The case is captured by value, so the stored function does
    // not refer to the loop's variable.
    fProvider->OnPush = [this, c] {
      if (c.ProceedBeforeAnswer) SiteRequestMessenger()->Proceed(kRequestSite);
      if (c.Choose) {
        fSite->Request->GetParams()->GetOrCreateParam(dtString, u"_ID")->SetAsString(u"ABCDEFGHIJ");
        fSite->Request->SetResult(true);
        fSite->Request->Answer();
      } else {
        fSite->Request->Cancel();
      }
      if (c.ProceedAfterAnswer) SiteRequestMessenger()->Proceed(kRequestSite);
    };
    fParams->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
    fParams->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(&fReceiver);
    // A cancelled request returns false just as a pending one does; the two differ only in
    // "_AsyncRequest", checked next.
    EXPECT_EQ(Execute(), c.Choose);
    // The default is true on purpose: a parameter that was never written would fail here, so
    // ShowRoll must have set it to false itself.
    EXPECT_FALSE(fParams->ParamAsBoolean(u"_AsyncRequest", true)) << "nothing is left to wait for";
    EXPECT_EQ(fParams->ParamAsString(u"_ID", String()), c.Choose ? u"ABCDEFGHIJ" : u"");
    EXPECT_TRUE(fReceiver.Answers.empty()) << "the answer came back from the call";
    EXPECT_FALSE(SiteRequestMessenger()->HasQueue(kRequestSite));
    // The queue is expected to be gone already; this keeps one left by a failed case from
    // disturbing the next.
    SiteRequestMessenger()->Cancel(kRequestSite);
  }
}

TEST_F(ShowRollTest, AFailedDockingClosesTheSiteAndCancelsItsRequest) {
  DockingServices(true, true);
  // Makes the fake provider fail when it is asked to dock the site, after ShowRoll has prepared
  // the site for docking.
  fProvider->Fail = true;
  fParams->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
  fParams->GetOrCreateParam(dtBoolean, u"_WithoutDecision")->SetAsBoolean(true);
  fParams->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(&fReceiver);
  EXPECT_THROW(Execute(), Exception);
  // The exception reaches the caller, but the site must not be left half docked: it is taken out
  // of the rolled state, closed, and its request cancelled, so nobody waits for an answer.
  EXPECT_TRUE(fSite->Called("SetRolled(0)"));
  EXPECT_TRUE(fSite->Called("Close"));
  EXPECT_FALSE(fParams->ParamAsBoolean(u"_AsyncRequest", true));
  EXPECT_EQ(fSite->Request->GetStatus(), srsCanceled);
  SiteRequestMessenger()->Cancel(kRequestSite);
}

TEST_F(ShowRollTest, ShowRollByClassAsksTheContextsRollProvider) {
  fContext->RollClass = TGUID::Parse("{00000000-0000-0000-0000-0000000000C1}");
  fContext->Roll = TIntfPtr<INxRoll>(static_cast<INxRoll*>(fRoll.get()));
  const TIntfPtr<INxContext> context(static_cast<INxContext*>(fContext.get()));
  EXPECT_TRUE(ShowRollByCLSID(context, nullptr, fContext->RollClass, fParams.get(), 5, String()));
  // No roll for the class: nothing is shown.
  EXPECT_FALSE(ShowRollByCLSID(context, nullptr, TGUID(), fParams.get(), 5, String()));
  // Counts both calls together: the one window came from the known class, and the null class added
  // none.
  EXPECT_EQ(Kinds.size(), 1u);
}

TEST_F(ShowRollTest, TheRequestRectangleIsSixteenLittleEndianBytes) {
  // Four 32-bit integers, lowest byte first, in the order left, top, right, bottom: 0x64 is 100,
  // 0xC8 is 200, 0xDC is 220 and 0xDD is 221.
  TBytes bytes = {0x64, 0, 0, 0, 0xC8, 0, 0, 0, 0xDC, 0, 0, 0, 0xDD, 0, 0, 0};
  fParams->GetOrCreateParam(dtBytes, u"_Rect")->SetAsBytes(bytes);
  EXPECT_EQ(RollRequestRect(fParams.get()), (TRect{100, 200, 220, 221}));
  // With 12 bytes the bottom is missing. The result is an empty rectangle, not one filled from the
  // three values present.
  bytes.resize(12);
  fParams->GetOrCreateParam(dtBytes, u"_Rect")->SetAsBytes(bytes);
  EXPECT_EQ(RollRequestRect(fParams.get()), TRect{});
  // Coordinates are signed: four bytes of 0xFF read as -1, as a control left of the screen's
  // origin would need.
  TBytes negative = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  fParams->GetOrCreateParam(dtBytes, u"_Rect")->SetAsBytes(negative);
  EXPECT_EQ(RollRequestRect(fParams.get()).Left, -1);
}

// A roll that caches its site gets it back when either window closes (the window's container
// holds the roll): the site stops its detailed mode and stays open. Without caching the site
// is closed and the roll holds nothing.
TEST_F(ShowRollTest, ACachingRollGetsItsSiteBackWhenTheWindowCloses) {
  struct TCase {
    const char* Name;
    bool Caching, Large;
  };
  const TCase cases[] = {{"popup, caching", true, false},
                         {"large, caching", true, true},
                         {"popup, no caching", false, false},
                         {"large, no caching", false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    fRoll->Caching = c.Caching;
    fSite->Detailed = c.Large;
    EXPECT_TRUE(Execute());
    EXPECT_EQ(Kinds, (std::vector<std::string>{c.Large ? "large" : "popup"}));
    // With caching the roll holds the very same site object again, so its next showing can reuse
    // it; without caching the pointer is null and the site has been closed.
    EXPECT_EQ(fRoll->RollSite.get(), c.Caching ? static_cast<INxSite*>(fSite.get()) : nullptr);
    EXPECT_EQ(fSite->Called("StopDetailed"), c.Caching);
    EXPECT_EQ(fSite->Called("Close"), !c.Caching);
    EXPECT_EQ(fSite->Called("DisableCommand"), c.Large);
    // Lets go of the site by hand, so the roll does not hold it into the next case's TearDown.
    fRoll->RollSite = nullptr;
  }
}

// The request is made from the caller's parameters after the roll's mask is written into
// them. A detailed request asked for the other slot is pinned there, and the container the
// host docks the site into learns a caching roll; a host that gives the site no container
// leaves nothing to tell.
TEST_F(ShowRollTest, TheRequestAndTheDockingOfACachingRoll) {
  fParams->GetOrCreateParam(dtString, u"_Text")->SetAsString(u"abc");
  // No docking here: a pop-up is enough to see that the request copied both the caller's "_Text"
  // and the mask that ShowRoll had just written.
  EXPECT_TRUE(Execute());
  ASSERT_NE(fSite->Request, nullptr);
  EXPECT_EQ(fSite->Request->GetParams()->ParamAsInteger(u"_RollMask", 0), 5);
  EXPECT_EQ(fSite->Request->GetParams()->ParamAsString(u"_Text", String()), u"abc");

  for (bool withContainer : {true, false}) {
    SCOPED_TRACE(withContainer);
    TearDown();
    SetUp();
    DockingServices(true, true);
    fRoll->Caching = true;
    fParams->GetOrCreateParam(dtBoolean, u"_Detailed")->SetAsBoolean(true);
    // This parameter turns the provider's call from "PushSite", seen in the other docking tests,
    // into "PinSite".
    fParams->GetOrCreateParam(dtBoolean, u"_InOtherSlot")->SetAsBoolean(true);
    fParams->GetOrCreateParam(dtObject, u"_AsyncRequestObject")->SetAsObject(&fReceiver);
    TSiteContainerForm* host = nullptr;
    if (withContainer) {
      // The host form takes the site before Execute, so that the site already has a container when
      // ShowRoll comes to tell it about the roll.
      host = new TSiteContainerForm(nullptr);
      host->InitSite(TIntfPtr<INxSite>(static_cast<INxSite*>(fSite.get())), String());
    }
    EXPECT_FALSE(Execute());
    EXPECT_EQ(fProvider->Calls, (std::vector<std::string>{"PinSite"}));
    EXPECT_TRUE(fParams->ParamAsBoolean(u"_AsyncRequest", false));
    if (withContainer) {
      auto keeper = IntfCast<INxRollKeeper>(fSite->GetContainer());
      ASSERT_NE(keeper, nullptr);
      EXPECT_EQ(keeper->GetRoll().get(), static_cast<INxRoll*>(fRoll.get()));
    }
    SiteRequestMessenger()->Cancel(kRequestSite);
    // The caching roll and the pending request are released before the host form is freed. In the
    // round without a container the host is null, which Free has to accept.
    fRoll->RollSite = nullptr;
    TObject::Free(host);
  }
}

// A caller without a roll or without a parameter tree is shown nothing and gets no answer; a
// caller without a context still gets the site the roll holds, and where a new site would be
// needed the cast error of a context that makes none.
TEST_F(ShowRollTest, MissingRollParametersOrContext) {
  const TIntfPtr<INxContext> context(static_cast<INxContext*>(fContext.get()));
  const TIntfPtr<INxRoll> roll(static_cast<INxRoll*>(fRoll.get()));
  // These calls return before anything is touched: no window, no site made, no call on the site,
  // and not even the mask written into the parameters.
  EXPECT_FALSE(ShowRoll(context, nullptr, nullptr, fParams.get(), u"Cmd"));
  EXPECT_FALSE(ShowRoll(context, nullptr, roll, nullptr, u"Cmd"));
  EXPECT_FALSE(ShowRollByCLSID(nullptr, nullptr, TGUID(), fParams.get(), 5, u"Cmd"));
  EXPECT_TRUE(Kinds.empty());
  EXPECT_EQ(fSitesMade, 0);
  EXPECT_TRUE(fSite->Calls.empty());
  EXPECT_FALSE(fParams->ParamExist(u"_RollMask"));

  // The roll holds no site yet, so one would have to come from the null context. Once RollSite is
  // set below, the same call succeeds without a context.
  EXPECT_THROW(ShowRoll(nullptr, nullptr, roll, fParams.get(), u"Cmd"), EIntfCastError);
  EXPECT_TRUE(Kinds.empty());
  fRoll->RollSite = TIntfPtr<INxSite>(static_cast<INxSite*>(fSite.get()));
  EXPECT_TRUE(ShowRoll(nullptr, nullptr, roll, fParams.get(), u"Cmd"));
  EXPECT_EQ(Kinds, (std::vector<std::string>{"popup"}));
  EXPECT_EQ(fParams->ParamAsString(u"_ID", String()), u"ABCDEFGHIJ");
}

class RollFormPlacementTest : public ShowRollTest {};

// The expected values assume the test screen of 1920 by 1080: left (1920 - 600) / 2 = 660 and top
// (1080 - 400) / 2 = 340.
TEST_F(RollFormPlacementTest, ALargeWindowWithoutStoredPlacementIs600By400CentredAndNormal) {
  auto* form = new TRollForm(nullptr);
  form->InitSite(TIntfPtr<INxSite>(static_cast<INxSite*>(fSite.get())), String());
  EXPECT_EQ(form->PlacementWidth(), 600);
  EXPECT_EQ(form->PlacementHeight(), 400);
  EXPECT_EQ(form->PlacementLeft(), (1920 - 600) / 2);
  EXPECT_EQ(form->PlacementTop(), (1080 - 400) / 2);
  EXPECT_EQ(form->PlacementState(), 1);
  // The store's key is the window kind's prefix followed by the packed class id of the site, which
  // is all zeros here because the test sets no ClsId.
  EXPECT_EQ(fContext->Storage().Loads, (std::vector<String>{u"RollFormContainers\\00000000000000000000000000"}));
  EXPECT_TRUE(form->Loading());
  TObject::Free(form);
}

TEST_F(RollFormPlacementTest, StoredPlacementIsReadAndWrittenPerSiteClass) {
  fSite->ClsId = TGUID::Parse("{11112222-3333-4444-5555-666677778888}");
  const String key = u"RollFormContainers\\" + ZUDGuid::Pack(fSite->ClsId);
  auto* stored = new TNxParameters();
  // The first element names std::pair so that the list's type can be deduced; the others can then
  // be bare braces. The pair keeps each name as a pointer, so names of different lengths fit one
  // type.
  for (auto [name, value] : {std::pair{u"LargeWidth", 1000}, {u"LargeHeight", 700}, {u"LargeLeft", 10},
                             {u"LargeTop", 20}, {u"LargeState", 3}})
    stored->GetOrCreateParam(dtInteger, name)->SetAsInteger(value);
  fContext->Storage().Stored[key] = stored;
  auto* form = new TRollForm(nullptr);
  form->InitSite(TIntfPtr<INxSite>(static_cast<INxSite*>(fSite.get())), String());
  EXPECT_EQ(form->PlacementWidth(), 1000);
  EXPECT_EQ(form->PlacementHeight(), 700);
  EXPECT_EQ(form->PlacementLeft(), 10);
  EXPECT_EQ(form->PlacementTop(), 20);
  EXPECT_EQ(form->PlacementState(), 3);
  // Freeing the form closes the site and writes the placement back.
  TObject::Free(form);
  EXPECT_TRUE(fSite->Called("Close"));
  ASSERT_EQ(fContext->Storage().Saves, (std::vector<String>{key}));
  EXPECT_EQ(fContext->Storage().Stored[key]->ParamAsInteger(u"LargeWidth", 0), 1000);
  EXPECT_EQ(fContext->Storage().Stored[key]->ParamAsInteger(u"LargeState", 0), 3);
}

// Stored sizes and positions, and the requesting control's rectangle, at the ends of the
// 32-bit range (a damaged settings store, a stray rectangle): both kinds of window still
// open, lie within reach of the screen and answer.
TEST_F(RollFormPlacementTest, ExtremeStoredPlacementsAndRectanglesStillShowTheWindow) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  // Encodes an integer as the four little-endian bytes "_Rect" expects. The value becomes unsigned
  // before it is shifted, so negative numbers are handled bit by bit: kMin gives 00 00 00 80.
  auto le = [](int AValue) {
    TBytes b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((unsigned(AValue) >> (8 * i)) & 0xFF));
    return b;
  };
  struct TCase {
    const char* Name;
    bool Large;
    std::vector<std::pair<const char16_t*, int>> Stored;
    std::array<int, 4> Rect;
  };
  // The large rows stress the stored values with an empty rectangle; the pop-up rows add a
  // rectangle spanning the whole integer range and then an inverted one, whose left lies beyond
  // its right.
  const TCase cases[] = {
      {"large, smallest size", true, {{u"LargeWidth", kMin}, {u"LargeHeight", kMin}}, {0, 0, 0, 0}},
      {"large, largest size", true, {{u"LargeWidth", kMax}, {u"LargeHeight", kMax}}, {0, 0, 0, 0}},
      {"large, far corners",
       true,
       {{u"LargeWidth", kMax}, {u"LargeHeight", kMax}, {u"LargeLeft", kMin}, {u"LargeTop", kMax}},
       {0, 0, 0, 0}},
      {"popup, smallest size", false, {{u"SmallWidth", kMin}, {u"SmallHeight", kMin}}, {kMin, kMin, kMax, kMax}},
      {"popup, largest size", false, {{u"SmallWidth", kMax}, {u"SmallHeight", kMax}}, {kMax, kMax, kMin, kMin}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    fSite->Detailed = c.Large;
    // The two kinds of window store under different prefixes, so the damaged values must go under
    // the prefix of the window this case will open.
    const String key = String(c.Large ? u"RollFormContainers\\" : u"RollPopupContainers\\") + ZUDGuid::Pack(fSite->ClsId);
    auto* stored = new TNxParameters();
    for (auto [name, value] : c.Stored) stored->GetOrCreateParam(dtInteger, name)->SetAsInteger(value);
    fContext->Storage().Stored[key] = stored;
    TBytes rect;
    for (int v : c.Rect) {
      const TBytes part = le(v);
      rect.insert(rect.end(), part.begin(), part.end());
    }
    fParams->GetOrCreateParam(dtBytes, u"_Rect")->SetAsBytes(rect);
    const TRect screen = nx_widgets::Application().MonitorFromRect(TRect{}).Bounds;
    // Together the last four checks say that the window overlaps the screen by at least one pixel
    // in each direction; it need not lie wholly inside.
    OnShown = [&](TRollForm& AForm) {
      EXPECT_GT(AForm.Width(), 0);
      EXPECT_GT(AForm.Height(), 0);
      EXPECT_LT(AForm.Left(), screen.Right);
      EXPECT_LT(AForm.Top(), screen.Bottom);
      EXPECT_GT(AForm.Left() + AForm.Width(), screen.Left);
      EXPECT_GT(AForm.Top() + AForm.Height(), screen.Top);
    };
    EXPECT_TRUE(Execute());
    EXPECT_EQ(Kinds, (std::vector<std::string>{c.Large ? "large" : "popup"}));
  }
}

// A window resized while it is open stores its new size for the roll class, the large one
// with its place and state, the pop-up its size alone.
TEST_F(RollFormPlacementTest, AResizedWindowStoresItsSize) {
  for (bool large : {true, false}) {
    SCOPED_TRACE(large);
    TearDown();
    SetUp();
    fSite->Detailed = large;
    // The resize happens while the window is open, and the pass then chooses and closes it.
    // Exactly one save is expected for each showing, so the first key in Saves is the right one.
    OnShown = [&](TRollForm& AForm) { AForm.SetBounds(AForm.Left(), AForm.Top(), 1000, 720); };
    EXPECT_TRUE(Execute());
    ASSERT_EQ(fContext->Storage().Saves.size(), 1u);
    TNxParameters* stored = fContext->Storage().Stored[fContext->Storage().Saves[0]];
    EXPECT_EQ(stored->ParamAsInteger(large ? u"LargeWidth" : u"SmallWidth", 0), 1000);
    EXPECT_EQ(stored->ParamAsInteger(large ? u"LargeHeight" : u"SmallHeight", 0), 720);
    EXPECT_EQ(stored->ParamExist(u"LargeLeft"), large);
    EXPECT_EQ(stored->ParamExist(u"LargeState"), large);
  }
}

// A stored size wider or taller than the screen centres the window by halves truncated toward
// zero.
TEST_F(RollFormPlacementTest, CentringHalvesAreTruncatedTowardZero) {
  auto* stored = new TNxParameters();
  // A width of 2501 leaves 1920 - 2501 = -581, whose half is -290 when truncated; rounding down
  // would give -291. The height leaves -1, whose half is 0 and not -1.
  stored->GetOrCreateParam(dtInteger, u"LargeWidth")->SetAsInteger(1920 + 581);
  stored->GetOrCreateParam(dtInteger, u"LargeHeight")->SetAsInteger(1080 + 1);
  fContext->Storage().Stored[u"RollFormContainers\\" + ZUDGuid::Pack(fSite->ClsId)] = stored;
  auto* form = new TRollForm(nullptr);
  form->InitSite(TIntfPtr<INxSite>(static_cast<INxSite*>(fSite.get())), String());
  EXPECT_EQ(form->PlacementLeft(), -290);
  EXPECT_EQ(form->PlacementTop(), 0);
  TObject::Free(form);
}

TEST_F(RollFormPlacementTest, APopupTakesTheSitesSmallSizeAndSitsBesideTheRectangle) {
  // The rectangle (100, 200, 220, 221), the same one that is passed to GetHappyPosition below to
  // work out the expected place.
  TBytes bytes = {0x64, 0, 0, 0, 0xC8, 0, 0, 0, 0xDC, 0, 0, 0, 0xDD, 0, 0, 0};
  fParams->GetOrCreateParam(dtBytes, u"_Rect")->SetAsBytes(bytes);
  // Above the pop-up's minimum of 400 by 300.
  fSite->SmallWidth = 450;
  fSite->SmallHeight = 320;
  OnShown = [](TRollForm& AForm) {
    EXPECT_EQ(AForm.Width(), 450);
    EXPECT_EQ(AForm.Height(), 320);
    const TPoint happy = NCLRect::GetHappyPosition(TRect{100, 200, 220, 221}, 450, 320, true);
    EXPECT_EQ(AForm.PlacementLeft(), happy.X);
    EXPECT_EQ(AForm.PlacementTop(), happy.Y);
    // The pop-up shows the site's small view alone.
    EXPECT_EQ(AForm.Container()->Panel()->Control()->Name(), u"SiteSmall");
    EXPECT_EQ(AForm.Container()->MenuPin()->Menu(), nullptr);
    EXPECT_EQ(AForm.Text(), u"Odberatelia");
  };
  EXPECT_TRUE(Execute());
  ASSERT_EQ(fContext->Storage().Saves.size(), 1u);
  EXPECT_EQ(fContext->Storage().Saves[0], u"RollPopupContainers\\00000000000000000000000000");
  // Nothing was stored before and the window was not resized, so the 450 can only have come from
  // the site's own small size.
  EXPECT_EQ(fContext->Storage().Stored[fContext->Storage().Saves[0]]->ParamAsInteger(u"SmallWidth", 0), 450);
}

TEST_F(RollFormPlacementTest, TheSiteMayWidenTheWindowsLimits) {
  fSite->Detailed = true;
  // The site's answer takes the place of the window's own minimum width; the height is left
  // unanswered, so the window's own limit goes on applying there.
  fSite->MinWidthAnswer = 300;
  OnShown = [](TRollForm& AForm) {
    // 600 by 400 stored; the large window's minimum height 550 holds, its width the site's.
    EXPECT_EQ(AForm.Constraints().MinWidth, 300);
    EXPECT_EQ(AForm.Width(), 600);
    EXPECT_EQ(AForm.Height(), 550);
  };
  EXPECT_TRUE(Execute());
}

TEST_F(RollFormPlacementTest, TheRollWindowTakesTheWaitBoardWhileItIsOpen) {
  // Holding a reference keeps the earlier board alive, so comparing addresses after the window has
  // closed is meaningful.
  const TIntfPtr<TNxWaitWinManager::INxWaitWinBoard> before = WaitWinManager().Board();
  OnShown = [&](TRollForm& AForm) {
    // Queued messages are run first, and only then is the window expected to own the board.
    fApp.ProcessMessages();
    EXPECT_EQ(WaitWinManager().Board().get(), AForm.WaitWinBoard().get());
  };
  EXPECT_TRUE(Execute());
  EXPECT_EQ(WaitWinManager().Board().get(), before.get());
}

TEST_F(RollFormPlacementTest, PicturesOfThePopupAndTheLargeWindow) {
  nx_graphics::TSurface popup, large;
  // One run passes through both kinds of window, so a single Execute fills both surfaces.
  Passes = {TPass::SwitchToLarge, TPass::Choose};
  // Distinct colours make the site's small view, client and status parts tell apart in the
  // pictures, so a part that is misplaced or not shown changes the result.
  fSite->Small->SetColor(nx_graphics::RGB(230, 240, 250));
  fSite->Client->SetColor(nx_graphics::RGB(210, 225, 240));
  fSite->Status->SetColor(nx_graphics::RGB(120, 140, 160));
  // Draws each window before its pass acts on it; the form's type picks which of the two surfaces
  // receives the picture.
  OnShown = [&](TRollForm& AForm) {
    (dynamic_cast<TRollPopupForm*>(&AForm) ? popup : large) = nx_widgets::RenderToSurface(AForm);
  };
  EXPECT_TRUE(Execute());
  EXPECT_TRUE(nvcl_test::MatchesGolden(popup, "roll_popup_form"));
  EXPECT_TRUE(nvcl_test::MatchesGolden(large, "roll_form"));
}

}  // namespace roll_form_test
