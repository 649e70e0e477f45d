// Dataset notification handlers and the grid's bookmark list.
#include "base/lib/Core/objects/rows/iDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using THandler = TIntfPtr<INxDataSetNotifyEventHandler>;

// The handler writes its name to ALog when called, with "+ds" appended if it got a dataset. ALog
// is captured by reference and AName as a bare pointer, so both must outlive the handler; the
// tests pass a local vector and string literals.
THandler MakeHandler(TNxDataSetNotifyEventType AType, bool AActive, std::vector<std::string>& ALog, const char* AName) {
  return THandler(NxCreate<TNxDataSetNotifyEventHandler>(AType, AActive, [&ALog, AName](TDataSet* ADataSet) {
    ALog.push_back(std::string(AName) + (ADataSet ? "+ds" : ""));
  }));
}

TIntfPtr<TNxDataSetNotifyEventHandlers> MakeRegistry() {
  return TIntfPtr<TNxDataSetNotifyEventHandlers>(NxCreate<TNxDataSetNotifyEventHandlers>());
}

// A handler of the generic kind that is no dataset handler.
class TOtherHandler : public TNxEventHandler<TNxDataSetNotifyEventType> {
 public:
  using TNxEventHandler::TNxEventHandler;
};

TEST(DataSetNotifyEventHandlers, InvokeCallsActiveHandlersOfTheKindInRegistrationOrder) {
  std::vector<std::string> log;
  auto registry = MakeRegistry();
  THandler first = MakeHandler(neAfterPost, true, log, "first");
  THandler before = MakeHandler(neBeforePost, true, log, "before");
  THandler second = MakeHandler(neAfterPost, true, log, "second");
  THandler off = MakeHandler(neAfterPost, false, log, "off");
  registry->Add(first);
  registry->Add(before);
  registry->Add(second);
  registry->Add(off);
  // Active and of the fired kind, but it has no dataset method to call. Invoke has to get past it
  // without raising and without a log entry.
  registry->Add(TIntfPtr<INxEventHandler<TNxDataSetNotifyEventType>>(NxCreate<TOtherHandler>(neAfterPost, true)));
  // Were the duplicate kept, the first walk would log "first" twice, and the single Remove below
  // would leave one copy behind.
  registry->Add(first);  // registered once

  registry->Invoke(neAfterPost, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

  log.clear();
  // The switch is read at each Invoke, so flipping it needs no new registration. The handler keeps
  // its position too: "second" still comes before "off" once it is active again.
  second->SetActive(false);
  off->SetActive(true);
  registry->Invoke(neAfterPost, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "off"}));

  log.clear();
  second->SetActive(true);
  registry->Remove(first);
  registry->Invoke(neAfterPost, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "off"}));
}

TEST(DataSetNotifyEventHandlers, HandlerInvokeIgnoresActiveAndDisposeDropsTheMethod) {
  std::vector<std::string> log;
  THandler h = MakeHandler(neAfterOpen, false, log, "h");
  EXPECT_EQ(h->EventType(), neAfterOpen);
  EXPECT_FALSE(h->GetActive());
  h->Invoke(nullptr);  // the registry, not the handler, looks at the switch
  EXPECT_EQ(log, std::vector<std::string>{"h"});

  auto registry = MakeRegistry();
  registry->Add(h);
  h->SetActive(true);
  Supports<INxDisposable>(h)->Dispose();
  EXPECT_FALSE(h->GetActive());
  registry->Invoke(neAfterOpen, nullptr);  // a disposed handler left in a registry is skipped
  // Dispose also cleared the active switch. Setting it again rules that out as the reason for
  // silence, so the unchanged log shows that the method itself is gone.
  h->SetActive(true);
  h->Invoke(nullptr);  // and has no method any more
  EXPECT_EQ(log, std::vector<std::string>{"h"});
}

TEST(DataSetNotifyEventHandlers, ADisposedRegistryIgnoresEverything) {
  std::vector<std::string> log;
  auto registry = MakeRegistry();
  THandler h = MakeHandler(neAfterScroll, true, log, "h");
  registry->Add(h);
  registry->Dispose();
  registry->Invoke(neAfterScroll, nullptr);
  // Add and Remove on a disposed registry neither raise nor bring it back to life, so the Invoke
  // that follows still calls nothing.
  registry->Add(h);
  registry->Remove(h);
  registry->Invoke(neAfterScroll, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(DataSetNotifyEventHandlers, HandlersMayChangeTheRegistryWhileItFires) {
  std::vector<std::string> log;
  auto registry = MakeRegistry();
  THandler late = MakeHandler(neBeforeDelete, true, log, "late");
  THandler dropper(NxCreate<TNxDataSetNotifyEventHandler>(neBeforeDelete, true, [&](TDataSet*) {
    log.push_back("dropper");
    registry->Add(late);  // joins the walk that runs, by position
  }));
  THandler disposer(NxCreate<TNxDataSetNotifyEventHandler>(neBeforeDelete, true, [&](TDataSet*) {
    log.push_back("disposer");
    // By now the list is dropper, disposer, late. Disposing the registry at position 1 ends the
    // walk before it reaches position 2, which is why "late" is missing from the log.
    registry->Dispose();
  }));
  registry->Add(dropper);
  registry->Add(disposer);
  registry->Invoke(neBeforeDelete, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"dropper", "disposer"}));
}

TEST(DataSetNotifyEventHandlers, ARaisingHandlerEndsTheWalk) {
  std::vector<std::string> log;
  auto registry = MakeRegistry();
  registry->Add(THandler(NxCreate<TNxDataSetNotifyEventHandler>(
      neBeforeCancel, true, [](TDataSet*) { throw EAbort(u"stop"); })));
  registry->Add(MakeHandler(neBeforeCancel, true, log, "after"));
  // The exception passes through Invoke to the caller, and handlers registered behind the raising
  // one are not called.
  EXPECT_THROW(registry->Invoke(neBeforeCancel, nullptr), EAbort);
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------

TEST(BookmarkList, AddRemoveFindAndChangeNotices) {
  TBookmarkList list;
  int changes = 0;
  TObject* sender = nullptr;
  list.OnChange = [&](TObject* ASender) {
    ++changes;
    sender = ASender;
  };
  const TBookmark a{1, 0, 0, 0, 0, 0, 0, 0}, b{2, 0, 0, 0, 0, 0, 0, 0};
  list.Add(a);
  list.Add(b);
  list.Add(a);          // already held: no change
  list.Add(TBookmark());  // no bookmark
  // Four calls to Add but two notices: the duplicate and the empty bookmark are dropped silently.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(sender, &list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Find(a));

  list.Remove(a);
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(list.Find(a));
  // Unlike a duplicate Add, removing a bookmark that is not held raises, and it does so without a
  // change notice.
  EXPECT_THROW(list.Remove(a), EListError);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(list.Count(), 1);

  std::vector<TBookmark> held;
  for (const TBookmark& x : list) held.push_back(x);
  EXPECT_EQ(held, std::vector<TBookmark>{b});
}

TEST(BookmarkList, AnUpdateTellsItsChangesOnceAtItsEnd) {
  TBookmarkList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.BeginUpdate();
  // Updates nest, so only the EndUpdate that matches the outermost BeginUpdate may send the
  // notice. Five additions and one removal are then told as a single change, with 4 bookmarks
  // left.
  list.BeginUpdate();
  for (Byte i = 0; i < 5; ++i) list.Add(TBookmark{i, 1});
  list.Remove(TBookmark{0, 1});
  list.EndUpdate();
  EXPECT_EQ(changes, 0);
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  list.EndUpdate();  // unbalanced: nothing
  list.BeginUpdate();
  list.EndUpdate();  // nothing changed: no notice
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.Count(), 4);
}

TEST(BookmarkList, ChangesAreRefusedWhileAnEnumerationRuns) {
  TBookmarkList list;
  list.Add(TBookmark{7});
  // The enumeration counts as running for as long as the enumerator object lives, not until its
  // last element is read. Releasing the reference below is what lets the list accept changes
  // again.
  TIntfPtr<IEnumerator<TBookmark>> e = list.GetEnumerator();
  EXPECT_ANY_THROW(list.Add(TBookmark{8}));
  e = nullptr;
  list.Add(TBookmark{8});
  EXPECT_EQ(list.Count(), 2);
}

TEST(NxBookmarks, SortsByTheComparisonAndChecksItsIndex) {
  TNxBookmarks list;
  for (Byte b : {Byte(3), Byte(1), Byte(2)}) list.Add(TBookmark{b, 0});
  // A negative result puts A first: for A = 3 and B = 1 it is 1 - 3 = -2, so 3 leads. The
  // difference of two bytes always fits an int.
  list.Sort([](const TBookmark& A, const TBookmark& B) { return int(B[0]) - int(A[0]); });  // descending
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0)[0], 3);
  EXPECT_EQ(list.Items(2)[0], 1);
  // Valid indexes run from 0 to Count - 1, so with three bookmarks the index 3 is already out of
  // range.
  EXPECT_THROW(list.Items(3), EArgumentOutOfRangeException);
  EXPECT_THROW(list.Items(-1), EArgumentOutOfRangeException);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace

namespace {

// The walk runs over the live list by position: a handler that removes itself moves the
// next one into its place, which this walk then passes over; the running handler stays
// alive though the registry held its only reference.
TEST(DataSetNotifyEventHandlers, AHandlerThatRemovesItselfMovesTheNextIntoItsPlace) {
  std::vector<std::string> log;
  auto registry = MakeRegistry();
  // A raw pointer, so that the handler's method does not hold a reference to its own handler. Once
  // the inner block ends, the registry has the only one.
  INxDataSetNotifyEventHandler* self = nullptr;
  {
    THandler remover(NxCreate<TNxDataSetNotifyEventHandler>(neAfterPost, true, [&](TDataSet*) {
      registry->Remove(THandler(self));
      // This runs after the registry has let go of the handler and still reads the method's
      // captures, so Invoke must hold its own reference during the call.
      log.push_back("remover");
    }));
    self = remover.get();
    registry->Add(remover);
  }
  registry->Add(MakeHandler(neAfterPost, true, log, "b"));
  registry->Add(MakeHandler(neAfterPost, true, log, "c"));
  // The list starts as remover 0, b 1, c 2. The removal shifts it to b 0, c 1, and the walk goes
  // on at position 1, so it calls c and misses b until the next Invoke.
  registry->Invoke(neAfterPost, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"remover", "c"}));
  log.clear();
  registry->Invoke(neAfterPost, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
  log.clear();

  // A handler without a method, a nil handler and the removal of one never added.
  THandler empty(NxCreate<TNxDataSetNotifyEventHandler>(neAfterScroll, true, TDataSetNotifyEvent()));
  registry->Add(empty);
  registry->Add(THandler());
  registry->Remove(MakeHandler(neAfterScroll, true, log, "stranger"));
  registry->Invoke(neAfterScroll, nullptr);
  // Called directly, without the registry in between, a handler with no method does nothing and
  // does not raise.
  empty->Invoke(nullptr);
  EXPECT_TRUE(log.empty());
}

// A one-shot handler disposes itself from its own method: the method runs to its end with
// what it holds, and the handler is skipped afterwards.
TEST(DataSetNotifyEventHandlers, AHandlerMayDisposeItselfWhileItsMethodRuns) {
  auto registry = MakeRegistry();
  std::vector<std::string> log;
  INxDataSetNotifyEventHandler* self = nullptr;
  // The method captures a copy of this string. At 64 characters its text lives on the heap, so if
  // Dispose destroyed the running method at once, the push_back after it would read freed memory.
  const std::string name(64, 'h');  // held by the method, out of line
  THandler h(NxCreate<TNxDataSetNotifyEventHandler>(neAfterEdit, true, [&log, &self, name](TDataSet*) {
    Supports<INxDisposable>(TIntfPtr<INxDataSetNotifyEventHandler>(self))->Dispose();
    log.push_back(name);
  }));
  // The method captured self by reference, so it sees the pointer set here; it must be set before
  // the first Invoke.
  self = h.get();
  registry->Add(h);
  registry->Add(MakeHandler(neAfterEdit, true, log, "next"));
  registry->Invoke(neAfterEdit, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{name, "next"}));
  // The disposed handler is still registered but inactive, so this walk adds only "next".
  registry->Invoke(neAfterEdit, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{name, "next", "next"}));
}

}  // namespace
