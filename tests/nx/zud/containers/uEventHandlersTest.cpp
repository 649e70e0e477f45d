/*
 * Checks how event handlers are registered, removed and disposed of through reference-counted
 * interfaces, and how an interface variable is emptied and its object disposed in one call. The
 * test classes write "disposed" and "freed" into a log that the test owns, so the order of
 * disposal and destruction can be read afterwards. They keep a bare pointer to that log, so it has
 * to be declared before the interface variables and outlive the objects.
 */
#include "nx/zud/containers/uEventHandlers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum TTestEvent { teOpen, teClose };

// A handler that notes its disposal; the list exposes its registrations.
class TRecordingHandler : public TNxEventHandler<TTestEvent> {
 public:
  TRecordingHandler(TTestEvent AType, bool AActive, std::vector<String>* ALog)
      : TNxEventHandler<TTestEvent>(AType, AActive), fLog(ALog) {}
  ~TRecordingHandler() override { fLog->push_back(u"freed"); }
  void Dispose() override {
    TNxEventHandler<TTestEvent>::Dispose();
    fLog->push_back(u"disposed");
  }

 private:
  std::vector<String>* fLog;
};

class TTestHandlers : public TNxEventHandlers<TTestEvent> {
 public:
  // -1 means that the inner list itself is missing, as after disposal, which is different from 0
  // for an empty one.
  Integer Count() const { return fEventHandlers ? fEventHandlers->GetCount() : -1; }
  // Call it with i below Count(): a missing list is not checked for here.
  THandler Item(Integer i) const { return fEventHandlers->GetItem(i); }
};

TEST(TNxEventHandlers, AddOnceRemoveAndDispose) {
  std::vector<String> log;
  TIntfPtr<TTestHandlers> list = NxCreate<TTestHandlers>();
  TIntfPtr<INxEventHandlers<TTestEvent>> handlers = list;
  TIntfPtr<INxEventHandler<TTestEvent>> open = NxCreate<TRecordingHandler>(teOpen, true, &log);
  TIntfPtr<INxEventHandler<TTestEvent>> close = NxCreate<TRecordingHandler>(teClose, false, &log);

  handlers->Add(open);
  handlers->Add(open);
  handlers->Add(close);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_TRUE(list->Item(0) == open);
  EXPECT_TRUE(list->Item(1) == close);

  TIntfPtr<INxEventHandler<TTestEvent>> stranger = NxCreate<TRecordingHandler>(teOpen, true, &log);
  handlers->Remove(stranger);
  EXPECT_EQ(list->Count(), 2);
  handlers->Remove(open);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_TRUE(list->Item(0) == close);

  // Disposal lets the handlers go; afterwards the list ignores registrations.
  handlers->Add(stranger);
  stranger = nullptr;
  EXPECT_TRUE(log.empty());  // the list still holds it
  Supports<INxDisposable>(handlers)->Dispose();
  // The log shows stranger alone. The list dropped its last reference, and being freed disposed
  // it; close was registered as well, but the test still holds it, so it logs nothing.
  EXPECT_EQ(log, (std::vector<String>{u"disposed", u"freed"}));
  EXPECT_EQ(list->Count(), -1);
  handlers->Add(open);
  handlers->Remove(close);
  EXPECT_EQ(list->Count(), -1);
}

// A nil handler serves no event: it is not registered, and removing it changes nothing.
TEST(TNxEventHandlers, ANilHandlerIsNotRegistered) {
  std::vector<String> log;
  TIntfPtr<TTestHandlers> list = NxCreate<TTestHandlers>();
  TIntfPtr<INxEventHandlers<TTestEvent>> handlers = list;
  TIntfPtr<INxEventHandler<TTestEvent>> open = NxCreate<TRecordingHandler>(teOpen, true, &log);
  handlers->Add(nullptr);
  handlers->Add(open);
  handlers->Add(nullptr);
  EXPECT_EQ(list->Count(), 1);
  handlers->Remove(nullptr);
  EXPECT_EQ(list->Count(), 1);
  // The handler sits at index 0, so the nil added before it took no slot.
  EXPECT_TRUE(list->Item(0) == open);
}

TEST(TNxEventHandler, StateAndDisposal) {
  std::vector<String> log;
  TIntfPtr<INxEventHandler<TTestEvent>> h = NxCreate<TRecordingHandler>(teClose, true, &log);
  EXPECT_EQ(h->EventType(), teClose);
  EXPECT_TRUE(h->GetActive());
  h->SetActive(false);
  EXPECT_FALSE(h->GetActive());
  h->SetActive(true);
  Supports<INxDisposable>(h)->Dispose();
  EXPECT_FALSE(h->GetActive());
  h->SetActive(true);  // only disposal for good if no one switches it on again
  EXPECT_TRUE(h->GetActive());
  // Freeing the handler runs the most-derived Dispose first.
  log.clear();
  h = nullptr;
  EXPECT_EQ(log, (std::vector<String>{u"disposed", u"freed"}));
}

class INxProbe : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6C4F2B7E-0E51-4B5B-9F1A-2D8E7C3A9B10}");
};

// Keeps the address of the variable that refers to it, so that Dispose can log whether that
// variable was already empty.
class TDisposableProbe : public TInterfaced<TInterfacedObject, INxProbe, INxDisposable> {
 public:
  TDisposableProbe(TIntfPtr<INxProbe>* AVariable, std::vector<String>* ALog) : fVariable(AVariable), fLog(ALog) {}
  ~TDisposableProbe() override { fLog->push_back(u"freed"); }
  void Dispose() override { fLog->push_back(*fVariable ? u"disposed, variable set" : u"disposed, variable empty"); }

 private:
  TIntfPtr<INxProbe>* fVariable;
  std::vector<String>* fLog;
};

class TPlainProbe : public TInterfaced<TInterfacedObject, INxProbe> {
 public:
  explicit TPlainProbe(std::vector<String>* ALog) : fLog(ALog) {}
  ~TPlainProbe() override { fLog->push_back(u"freed"); }

 private:
  std::vector<String>* fLog;
};

TEST(Dispose, NowClearsTheVariableFirst) {
  std::vector<String> log;
  TIntfPtr<INxProbe> probe;
  Dispose<INxProbe>::Now(probe);  // nil: nothing

  probe = NxCreate<TDisposableProbe>(&probe, &log);
  Dispose<INxProbe>::Now(probe);
  EXPECT_EQ(probe, nullptr);
  // The variable is emptied while the object still lives, so code run by Dispose no longer finds
  // the object through it; the free comes last.
  EXPECT_EQ(log, (std::vector<String>{u"disposed, variable empty", u"freed"}));

  log.clear();
  probe = NxCreate<TPlainProbe>(&log);
  // This probe does not offer INxDisposable, so the cast raises. The variable is emptied all the
  // same and, as it held the last reference, the object is freed.
  EXPECT_THROW(Dispose<INxProbe>::Now(probe), EIntfCastError);
  EXPECT_EQ(probe, nullptr);
  EXPECT_EQ(log, (std::vector<String>{u"freed"}));
}

}  // namespace
