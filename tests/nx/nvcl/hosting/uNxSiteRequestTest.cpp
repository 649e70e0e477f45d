// Site requests (statuses, the validate request's own parameters) and the request
// messenger: per-site queues delivered in order, items answered non-zero kept, a silent
// abort that does not stop the walk but is raised at its end, other failures that stop it.
#include "nx/nvcl/hosting/uNxSiteRequest.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/kernel/Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace site_request_test {

using nx_widgets::TControl;

const TGUID kSiteA = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
const TGUID kSiteB = TGUID::Parse("{AAAAAAAA-2222-3333-4444-555555555555}");
const TGUID kUnknownSite = TGUID::Parse("{99999999-2222-3333-4444-555555555555}");

// A request that notes when it is freed.
class TNotedRequest : public TNxCustomSiteRequest {
 public:
  TNotedRequest(std::string AName, std::vector<std::string>& AFreed) : Name(std::move(AName)), fFreed(AFreed) {}
  ~TNotedRequest() override { fFreed.push_back(Name); }
  std::string Name;

 private:
  std::vector<std::string>& fFreed;
};

// What the receiver does with one delivery: the Result it answers, or an exception.
enum class TAct { Handled, Keep, Abort, KeepAndAbort, Fail };

// A control whose handler for the message logs the request's name and acts as scripted
// (per request name; Handled when the script says nothing).
class TReceiverControl : public TControl {
 public:
  TReceiverControl() : TControl(nullptr) {}
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg != NXM_ROLLANSWER) {
      TControl::WndProc(AMessage);
      return;
    }
    TNxSiteRequestMessage message = TNxSiteRequestMessage::FromMessage(AMessage);
    auto* request = dynamic_cast<TNotedRequest*>(message.Request);
    std::string name = request != nullptr ? request->Name : "?";
    Log.push_back(name);
    if (OnDeliver) OnDeliver(name);
    TAct act = Script.count(name) ? Script[name] : TAct::Handled;
    switch (act) {
      case TAct::Handled:
        break;
      case TAct::Keep:
        AMessage.Result = 7;
        break;
      case TAct::Abort:
        throw EAbort(u"");
      case TAct::KeepAndAbort:
        AMessage.Result = 1;
        throw EAbort(u"");
      case TAct::Fail:
        throw Exception(u"handler failed");
    }
  }
  std::map<std::string, TAct> Script;
  std::vector<std::string> Log;
  std::function<void(const std::string&)> OnDeliver;
};

// An object that is not a control and takes part through the receiver interface.
class TPlainReceiver : public TObject, public INxSiteRequestReceiver {
 public:
  void Dispatch(TNxSiteRequestMessage& AMessage) override {
    Msgs.push_back(AMessage.Msg);
    AMessage.Result = KeepIt ? 1 : 0;
  }
  void Queued(const TIntfPtr<INxSiteRequest>& ARequest) override { QueuedRequests.push_back(ARequest.get()); }
  void Dropped(const TIntfPtr<INxSiteRequest>& ARequest) override { DroppedRequests.push_back(ARequest.get()); }
  std::vector<Cardinal> Msgs;
  std::vector<INxSiteRequest*> QueuedRequests, DroppedRequests;
  bool KeepIt = false;
};

class SiteRequestMessengerTest : public ::testing::Test {
 protected:
  TIntfPtr<INxSiteRequest> Request(const std::string& AName) {
    return TIntfPtr<INxSiteRequest>(NxCreate<TNotedRequest>(AName, fFreed));
  }
  void AddTo(const TGUID& ASite, const std::string& AName) {
    fMessenger->Add(Request(AName), ASite, NXM_ROLLANSWER, &fReceiver);
  }
  // In this order: the messenger goes first, its requests note into fFreed.
  std::vector<std::string> fFreed;
  TReceiverControl fReceiver;
  TOwnedPtr<TNxSiteRequestMessenger> fMessenger{NxCreateOwned<TNxSiteRequestMessenger>()};
};

TEST(SiteRequest, StatusMoves) {
  struct TRow {
    const char* Steps;  // a = Answer, c = Cancel
    TNxSiteRequestStatus Expected;
  };
  const TRow rows[] = {
      {"", srsWaiting}, {"a", srsAnswered}, {"c", srsCanceled},
      {"ca", srsCanceled}, {"ac", srsCanceled}, {"aa", srsAnswered},
  };
  for (const TRow& row : rows) {
    TIntfPtr<INxSiteRequest> request(NxCreate<TNxCustomSiteRequest>());
    for (const char* s = row.Steps; *s; ++s) *s == 'a' ? request->Answer() : request->Cancel();
    EXPECT_EQ(row.Expected, request->GetStatus()) << row.Steps;
  }
}

TEST(SiteRequest, ValidateRequestCopiesItsParameters) {
  TIntfPtr<INxValidateRequest> request(NxCreate<TNxValidateRequest>());
  EXPECT_FALSE(request->GetResult());
  EXPECT_EQ(srsWaiting, request->GetStatus());
  ASSERT_NE(nullptr, request->GetParams());
  EXPECT_EQ(0, request->GetParams()->Count());

  TOwnedPtr<TNxParameters> source(NxCreateOwned<TNxParameters>());
  source->NewFromDataType(dtString, u"_Text");
  source->ParamByName(u"_Text")->SetAsString(u"ab");
  request->SetParams(source.get());
  source->ParamByName(u"_Text")->SetAsString(u"changed");
  source->NewFromDataType(dtString, u"_ID");
  EXPECT_EQ(1, request->GetParams()->Count());
  EXPECT_EQ(u"ab", request->GetParams()->ParamByName(u"_Text")->GetAsString());

  request->SetParams(request->GetParams());  // itself: kept
  EXPECT_EQ(u"ab", request->GetParams()->ParamByName(u"_Text")->GetAsString());
  request->SetResult(true);
  EXPECT_TRUE(request->GetResult());
}

TEST_F(SiteRequestMessengerTest, ItemsAnsweredNonZeroStayQueuedInOrder) {
  AddTo(kSiteA, "first");
  AddTo(kSiteA, "second");
  AddTo(kSiteA, "third");
  AddTo(kSiteB, "other");
  fReceiver.Script["second"] = TAct::Keep;

  fMessenger->Proceed(kSiteA);
  EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), fReceiver.Log);
  EXPECT_EQ((std::vector<std::string>{"first", "third"}), fFreed);
  EXPECT_EQ(1, fMessenger->QueuedCount(kSiteA));
  EXPECT_EQ(1, fMessenger->QueuedCount(kSiteB));  // another site's queue is not touched

  fReceiver.Log.clear();
  fReceiver.Script.clear();
  fMessenger->Proceed(kSiteA);
  EXPECT_EQ((std::vector<std::string>{"second"}), fReceiver.Log);
  EXPECT_FALSE(fMessenger->HasQueue(kSiteA));  // emptied: the entry goes

  AddTo(kSiteA, "again");  // the entry is made again
  EXPECT_EQ(1, fMessenger->QueuedCount(kSiteA));
}

TEST_F(SiteRequestMessengerTest, SilentAbortLetsTheWalkFinishAndIsRaisedAtTheEnd) {
  AddTo(kSiteA, "aborts");
  AddTo(kSiteA, "next");
  AddTo(kSiteA, "kept");
  fReceiver.Script["aborts"] = TAct::Abort;
  fReceiver.Script["kept"] = TAct::Keep;

  EXPECT_THROW(fMessenger->Proceed(kSiteA), EAbort);
  EXPECT_EQ((std::vector<std::string>{"aborts", "next", "kept"}), fReceiver.Log);
  // The aborting handler left Result 0: its item counts as delivered.
  EXPECT_EQ((std::vector<std::string>{"aborts", "next"}), fFreed);
  EXPECT_EQ(1, fMessenger->QueuedCount(kSiteA));
}

TEST_F(SiteRequestMessengerTest, OtherFailureStopsTheWalkAndKeepsTheRest) {
  AddTo(kSiteA, "done");
  AddTo(kSiteA, "fails");
  AddTo(kSiteA, "waits");
  fReceiver.Script["fails"] = TAct::Fail;

  EXPECT_THROW(fMessenger->Proceed(kSiteA), Exception);
  EXPECT_EQ((std::vector<std::string>{"done", "fails"}), fReceiver.Log);
  EXPECT_EQ((std::vector<std::string>{"done"}), fFreed);
  EXPECT_EQ(2, fMessenger->QueuedCount(kSiteA));

  fReceiver.Log.clear();
  fReceiver.Script.clear();
  fMessenger->Proceed(kSiteA);
  EXPECT_EQ((std::vector<std::string>{"fails", "waits"}), fReceiver.Log);  // still in order
}

// A handler that answers non-zero and then aborts keeps its item, like one that only answers.
TEST_F(SiteRequestMessengerTest, AnAbortAfterANonZeroAnswerKeepsTheItem) {
  AddTo(kSiteA, "keeps");
  AddTo(kSiteA, "next");
  fReceiver.Script["keeps"] = TAct::KeepAndAbort;
  EXPECT_THROW(fMessenger->Proceed(kSiteA), EAbort);
  EXPECT_EQ((std::vector<std::string>{"keeps", "next"}), fReceiver.Log);
  EXPECT_EQ((std::vector<std::string>{"next"}), fFreed);
  EXPECT_EQ(1, fMessenger->QueuedCount(kSiteA));
}

// The extremes of the site identity and of the message number each make their own queue and
// reach the receiver as queued; a control that has no handler for the number takes it as
// delivered; a cancel frees the last item first.
TEST_F(SiteRequestMessengerTest, ExtremeSitesAndMessageNumbersAndTheCancelOrder) {
  const TGUID zero{};
  const TGUID ones = TGUID::Parse("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
  TPlainReceiver plain;
  struct Case {
    TGUID Site;
    Cardinal Msg;
  };
  const Case cases[] = {{zero, 0}, {ones, 0xFFFFFFFFu}, {kSiteA, 0x80000000u}};
  for (const Case& c : cases) fMessenger->Add(Request("p"), c.Site, c.Msg, &plain);
  for (const Case& c : cases) EXPECT_EQ(1, fMessenger->QueuedCount(c.Site));
  for (const Case& c : cases) {
    plain.Msgs.clear();
    fMessenger->Proceed(c.Site);
    EXPECT_EQ(std::vector<Cardinal>{c.Msg}, plain.Msgs);
    EXPECT_FALSE(fMessenger->HasQueue(c.Site));
  }

  fFreed.clear();
  fMessenger->Add(Request("unhandled"), kSiteB, WM_USER + 1, &fReceiver);
  fMessenger->Proceed(kSiteB);
  EXPECT_TRUE(fReceiver.Log.empty());
  EXPECT_EQ((std::vector<std::string>{"unhandled"}), fFreed);
  EXPECT_FALSE(fMessenger->HasQueue(kSiteB));

  fFreed.clear();
  AddTo(kSiteA, "one");
  AddTo(kSiteA, "two");
  AddTo(kSiteA, "three");
  fMessenger->Cancel(kSiteA);
  EXPECT_EQ((std::vector<std::string>{"three", "two", "one"}), fFreed);
}

// Nil in place of the request or the receiver: no crash; an item without a receiver has no
// one to handle it and counts as delivered.
TEST_F(SiteRequestMessengerTest, ANilRequestOrReceiver) {
  fMessenger->Add(nullptr, kSiteA, NXM_ROLLANSWER, &fReceiver);
  fMessenger->Add(Request("nobody"), kSiteA, NXM_ROLLANSWER, nullptr);
  fMessenger->Proceed(kSiteA);
  EXPECT_EQ((std::vector<std::string>{"?"}), fReceiver.Log);
  EXPECT_EQ((std::vector<std::string>{"nobody"}), fFreed);
  EXPECT_FALSE(fMessenger->HasQueue(kSiteA));
}

TEST_F(SiteRequestMessengerTest, CancelDropsTheQueueWithoutTellingTheRequests) {
  TIntfPtr<INxSiteRequest> held = Request("held");
  fMessenger->Add(held, kSiteA, NXM_ROLLANSWER, &fReceiver);
  AddTo(kSiteA, "loose");

  fMessenger->Proceed(kUnknownSite);  // nothing to do
  fMessenger->Cancel(kUnknownSite);
  EXPECT_TRUE(fReceiver.Log.empty());

  fMessenger->Cancel(kSiteA);
  EXPECT_FALSE(fMessenger->HasQueue(kSiteA));
  EXPECT_EQ((std::vector<std::string>{"loose"}), fFreed);  // the messenger's references are gone
  EXPECT_EQ(srsWaiting, held->GetStatus());
  fMessenger->Proceed(kSiteA);
  EXPECT_TRUE(fReceiver.Log.empty());
}

TEST_F(SiteRequestMessengerTest, HandlerMayCancelOrRefillItsOwnSite) {
  AddTo(kSiteA, "first");
  AddTo(kSiteA, "second");
  fReceiver.OnDeliver = [&](const std::string& AName) {
    if (AName == "first") fMessenger->Cancel(kSiteA);
  };
  fMessenger->Proceed(kSiteA);
  EXPECT_EQ((std::vector<std::string>{"first"}), fReceiver.Log);
  EXPECT_FALSE(fMessenger->HasQueue(kSiteA));

  fReceiver.Log.clear();
  AddTo(kSiteA, "one");
  fReceiver.OnDeliver = [&](const std::string& AName) {
    if (AName == "one") AddTo(kSiteA, "added");
  };
  fMessenger->Proceed(kSiteA);
  EXPECT_EQ((std::vector<std::string>{"one", "added"}), fReceiver.Log);
  EXPECT_FALSE(fMessenger->HasQueue(kSiteA));
}

// A handler that changes its own site's queue under the walk: the walk must tell the item
// it delivered from an item queued meanwhile (a fresh item may take the place, even the
// memory, of the one that went). Every request freed by the messenger was delivered, and
// an item whose delivery answered 0 is not delivered again.
TEST_F(SiteRequestMessengerTest, WalkTellsItsItemFromOnesQueuedUnderIt) {
  struct TRow {
    const char* Name;
    std::vector<std::string> Queue;
    std::function<void(const std::string&)> OnDeliver;
    TAct FirstAct;
    std::vector<std::string> Delivered;  // over this walk and the next one
  };
  int depth = 0;
  const auto cancelAndRefill = [this](const std::string& AName) {
    if (AName != "first") return;
    fMessenger->Cancel(kSiteA);
    AddTo(kSiteA, "fresh");
  };
  const TRow rows[] = {
      {"cancelled and refilled",
       {"first"},
       cancelAndRefill,
       TAct::Handled,
       {"first", "fresh"}},
      {"kept, cancelled and refilled",
       {"first"},
       cancelAndRefill,
       TAct::Keep,
       {"first", "fresh"}},
      {"an earlier kept item delivered by a walk of the handler",
       {"first", "second"},
       [this, &depth](const std::string& AName) {
         if (AName != "second" || depth > 0) return;
         ++depth;
         fReceiver.Script["first"] = TAct::Handled;
         fReceiver.Script["second"] = TAct::Keep;  // the inner walk keeps it
         fMessenger->Proceed(kSiteA);
         fReceiver.Script["second"] = TAct::Handled;
         --depth;
       },
       TAct::Keep,
       {"first", "second", "first", "second"}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    fFreed.clear();
    fReceiver.Log.clear();
    fReceiver.Script.clear();
    for (const std::string& name : row.Queue) AddTo(kSiteA, name);
    fReceiver.Script["first"] = row.FirstAct;
    fReceiver.OnDeliver = [&](const std::string& AName) { row.OnDeliver(AName); };
    fMessenger->Proceed(kSiteA);
    fReceiver.OnDeliver = nullptr;
    fReceiver.Script.clear();
    fMessenger->Proceed(kSiteA);
    EXPECT_EQ(row.Delivered, fReceiver.Log);
    EXPECT_FALSE(fMessenger->HasQueue(kSiteA));
    for (const std::string& freed : fFreed)
      EXPECT_NE(fReceiver.Log.end(), std::find(fReceiver.Log.begin(), fReceiver.Log.end(), freed))
          << freed << " freed undelivered";
    fMessenger->Cancel(kSiteA);
  }
}

TEST_F(SiteRequestMessengerTest, ReceiversThatAreNotControls) {
  TPlainReceiver plain;
  TObject nobody;
  fMessenger->Add(Request("plain"), kSiteA, 1234, &plain);
  fMessenger->Add(Request("nobody"), kSiteA, NXM_ROLLANSWER, &nobody);
  plain.KeepIt = true;
  fMessenger->Proceed(kSiteA);
  EXPECT_EQ((std::vector<Cardinal>{1234}), plain.Msgs);
  EXPECT_EQ((std::vector<std::string>{"nobody"}), fFreed);  // no handler: delivered
  plain.KeepIt = false;
  fMessenger->Proceed(kSiteA);
  EXPECT_FALSE(fMessenger->HasQueue(kSiteA));
}

TEST_F(SiteRequestMessengerTest, ReceiversThatAreNotControlsHearOfTheirQueuedAndOfTheirDroppedRequests) {
  TPlainReceiver plain;
  TIntfPtr<INxSiteRequest> first = Request("first"), second = Request("second"), other = Request("other");
  fMessenger->Add(first, kSiteA, NXM_ROLLANSWER, &plain);
  AddTo(kSiteA, "control");
  fMessenger->Add(second, kSiteA, NXM_ROLLANSWER, &plain);
  fMessenger->Add(other, kSiteB, NXM_ROLLANSWER, &plain);
  EXPECT_EQ((std::vector<INxSiteRequest*>{first.get(), second.get(), other.get()}), plain.QueuedRequests);

  // A cancelled queue: its receivers hear of each request, last first, once the queue is gone.
  fMessenger->Cancel(kSiteA);
  EXPECT_EQ((std::vector<INxSiteRequest*>{second.get(), first.get()}), plain.DroppedRequests);
  EXPECT_TRUE(plain.Msgs.empty());
  EXPECT_TRUE(fReceiver.Log.empty());
  EXPECT_TRUE(fMessenger->HasQueue(kSiteB));

  // Delivered requests are not dropped, and the messenger going at the end tells nobody.
  plain.DroppedRequests.clear();
  fMessenger->Proceed(kSiteB);
  fMessenger->Add(Request("late"), kSiteB, NXM_ROLLANSWER, &plain);
  fMessenger.reset();
  EXPECT_TRUE(plain.DroppedRequests.empty());
}

// The messenger going frees every queue, from the last site entry (in the order of the packed
// identities) to the first, each last item first as a cancel does; nothing is delivered.
TEST_F(SiteRequestMessengerTest, DestroyFreesEveryQueue) {
  AddTo(kSiteA, "a1");
  AddTo(kSiteA, "a2");
  AddTo(kSiteB, "b1");
  AddTo(kSiteB, "b2");
  fMessenger.reset();
  const bool aFirst = ZUDGuid::Pack(kSiteA) < ZUDGuid::Pack(kSiteB);
  const std::vector<std::string> expected =
      aFirst ? std::vector<std::string>{"b2", "b1", "a2", "a1"} : std::vector<std::string>{"a2", "a1", "b2", "b1"};
  EXPECT_EQ(expected, fFreed);
  EXPECT_TRUE(fReceiver.Log.empty());
}

TEST(SiteRequestMessenger, TheModuleHasOne) {
  ASSERT_NE(nullptr, SiteRequestMessenger());
  EXPECT_EQ(SiteRequestMessenger(), SiteRequestMessenger());
}

// A silent abort remembered earlier in the walk gives way to a later failure, which passes on
// at once; the aborted item is gone, the failing one and the rest stay.
TEST_F(SiteRequestMessengerTest, AFailureAfterASilentAbortPassesOnItself) {
  AddTo(kSiteA, "aborts");
  AddTo(kSiteA, "fails");
  AddTo(kSiteA, "waits");
  fReceiver.Script["aborts"] = TAct::Abort;
  fReceiver.Script["fails"] = TAct::Fail;
  String raised;
  try {
    fMessenger->Proceed(kSiteA);
  } catch (const EAbort&) {
    raised = u"silent abort";
  } catch (const Exception& e) {
    raised = e.Message();
  }
  EXPECT_EQ(raised, u"handler failed");
  EXPECT_EQ((std::vector<std::string>{"aborts", "fails"}), fReceiver.Log);
  EXPECT_EQ((std::vector<std::string>{"aborts"}), fFreed);
  EXPECT_EQ(2, fMessenger->QueuedCount(kSiteA));
}

}  // namespace site_request_test
