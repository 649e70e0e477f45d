/*
 * Drives TNxDataCollectionNavigator, a cursor with a status, over collections held in memory. Each
 * fixture fills a collection and then connects a navigator, so a test starts on row 0, or before
 * the first row when there are none. The tests move the cursor or change the collection, then
 * compare status, index and current item. BOF and EOF act as the positions -1 and the row count,
 * and the closing random test states that rule as a small model run beside the navigator.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "base/lib/Core/objects/rows/uDataCollectionNavigator.h"
#include "tests/base/lib/Core/DataCollectionTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using namespace nx_test;

// A collection that records every prefetch it is asked for: (row, direction).
class TPrefetchLog : public TNxDataCollection {
 public:
  using TNxDataCollection::TNxDataCollection;
  std::vector<std::pair<Integer, TNxPrefetchDirection>> Asked;
  bool NeedPrefetch(Integer AItem, TNxPrefetchDirection ADirection) override {
    Asked.emplace_back(AItem, ADirection);
    return false;
  }
};

// The members end in reverse order, so the fixture releases the navigator before the collection it
// is linked to.
struct NavigatorFixture {
  TIntfPtr<TPrefetchLog> c{NxCreate<TPrefetchLog>(nullptr)};
  TIntfPtr<TNxDataCollectionNavigator> nav{NxCreate<TNxDataCollectionNavigator>()};
  // The rows go in before SetCollection, so the navigator first sees a filled collection and
  // stands on row 0 in nsBrowse; with ARows 0 it starts at nsBOF.
  explicit NavigatorFixture(Integer ARows) {
    for (Integer i = 0; i < ARows; ++i) c->AddItem(Item(u"k" + IntToStr(i), u"id" + IntToStr(i)));
    nav->SetCollection(TIntfPtr<INxCustomDataCollection>(static_cast<INxCustomDataCollection*>(c.get())));
  }
  // At BOF and EOF there is no current item; "-" stands for it, so a comparison fails with a
  // readable text instead of following a null.
  String Row() { return nav->GetCurrentItem() ? nav->GetCurrentItem()->GetID() : String(u"-"); }
};

TEST(DataCollectionNavigator, MovingBeyondTheEndsChangesOnlyTheStatus) {
  NavigatorFixture f(5);
  EXPECT_EQ(f.nav->GetStatus(), nsBrowse);
  EXPECT_EQ(f.Row(), u"id0");
  f.nav->MoveLast();
  // The step from row 4 leads to 5, the row count: the status becomes nsEOF and GetCurrent stays
  // 4. MovePrev then counts from 5 and lands on 4, the last row.
  f.nav->MoveNext();
  EXPECT_EQ(f.nav->GetStatus(), nsEOF);
  EXPECT_EQ(f.nav->GetCurrent(), 4);
  EXPECT_EQ(f.nav->GetCurrentItem(), nullptr);
  f.nav->MovePrev();
  EXPECT_EQ(f.nav->GetStatus(), nsBrowse);
  EXPECT_EQ(f.Row(), u"id4");

  f.nav->MoveToBOF();
  EXPECT_EQ(f.nav->GetStatus(), nsBOF);
  EXPECT_EQ(f.nav->GetCurrent(), 0);
  EXPECT_TRUE(f.nav->IsBOF());
  f.nav->MoveNext();
  EXPECT_EQ(f.Row(), u"id0");
  TGetResult r = grOK;
  f.nav->MovePrevAndGetResult(r);
  EXPECT_EQ(r, grBOF);

  // The jump is the row count plus one, 6 here. Counted from BOF at -1 it reaches 5, just past the
  // last row, so it ends at nsEOF from there too.
  f.nav->MoveToNavigatorCountIncOne();
  EXPECT_EQ(f.nav->GetStatus(), nsEOF);
  f.nav->MoveToEOF();
  EXPECT_EQ(f.nav->GetStatus(), nsEOF);
  f.nav->Move(-2);  // from the end: two steps back is row 3
  EXPECT_EQ(f.Row(), u"id3");
}

TEST(DataCollectionNavigator, FollowsDeletionsAndInsertionsOfTheCollection) {
  NavigatorFixture f(5);
  f.nav->SetCurrent(2);
  f.c->Delete(2);  // the row at the same index becomes current
  EXPECT_EQ(f.nav->GetStatus(), nsBrowse);
  EXPECT_EQ(f.Row(), u"id3");
  EXPECT_EQ(f.nav->GetCurrent(), 2);
  f.nav->MoveLast();
  f.c->Delete(3);  // the last row went: the new last row
  EXPECT_EQ(f.Row(), u"id3");
  EXPECT_EQ(f.nav->GetCurrent(), 2);
  f.c->InsertItem(0, Item(u"new", u"new"));  // the navigator follows its item
  EXPECT_EQ(f.nav->GetCurrent(), 3);
  EXPECT_EQ(f.Row(), u"id3");
  // At BOF or EOF changes are not followed.
  f.nav->MoveToEOF();
  f.c->InsertItem(0, Item(u"n2", u"n2"));
  EXPECT_EQ(f.nav->GetCurrent(), 3);
  EXPECT_EQ(f.nav->GetStatus(), nsEOF);
}

// The collection emptied under the navigator: it ends before the first row, and a row
// added afterwards is reached by the next step forward.
TEST(DataCollectionNavigator, EmptyingTheCollectionLeavesItBeforeTheFirstRow) {
  for (const Integer rows : {1, 5}) {
    SCOPED_TRACE(rows);
    NavigatorFixture f(rows);
    f.nav->MoveLast();
    if (rows == 1)
      f.c->Delete(0);
    else
      f.c->Clear();
    EXPECT_EQ(f.nav->GetStatus(), nsBOF);
    EXPECT_TRUE(f.nav->IsBOF());
    // Without rows both ends coincide: IsEOF is true although the status is nsBOF, so a loop that
    // runs until IsEOF stops at once.
    EXPECT_TRUE(f.nav->IsEOF());
    EXPECT_EQ(f.nav->GetCurrentItem(), nullptr);
    f.c->AddItem(Item(u"later", u"later"));
    EXPECT_EQ(f.nav->GetStatus(), nsBOF);
    f.nav->MoveNext();
    EXPECT_EQ(f.Row(), u"later");
  }
}

TEST(DataCollectionNavigator, ASynchronizeHandlerReplacesTheDefaultReaction) {
  NavigatorFixture f(3);
  f.nav->SetCurrent(1);
  int calls = 0;
  // This handler merely counts, so after the deletion the navigator stays in nsDeleted without a
  // bookmark. Refresh puts it back on index 1, where id2 has moved up.
  f.nav->SetOnSynchronize([&](TObject*) { ++calls; });
  f.c->Delete(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f.nav->GetStatus(), nsDeleted);
  EXPECT_EQ(f.nav->GetBookmark(), nullptr);
  f.c->AddItem(Item(u"x"));  // no longer in browse: ignored
  EXPECT_EQ(calls, 1);
  f.nav->Refresh();
  EXPECT_EQ(f.Row(), u"id2");
}

TEST(DataCollectionNavigator, PositionsByIdAndMarksChangedRows) {
  NavigatorFixture f(5);
  Integer recno = 99;
  // The search stops one row ahead of the wanted one: id3 has index 3, recno and GetCurrent become
  // 2, and a step forward would land on id3.
  EXPECT_TRUE(f.nav->InternalFirstGotoID(recno, u"id3"));
  EXPECT_EQ(recno, 2);
  EXPECT_EQ(f.nav->GetCurrent(), 2);
  recno = 99;
  // id0 has no row ahead of it, so the answer is false with recno -1. An unknown id is false too
  // but leaves recno at 99, which tells the two cases apart.
  EXPECT_FALSE(f.nav->InternalFirstGotoID(recno, u"id0"));
  EXPECT_EQ(recno, -1);
  recno = 99;
  EXPECT_FALSE(f.nav->InternalFirstGotoID(recno, u"none"));
  EXPECT_EQ(recno, 99);
  f.nav->SetPositionToID(recno, u"id4");
  EXPECT_EQ(recno, 4);
  EXPECT_EQ(f.Row(), u"id4");
  f.nav->SetChanged(u"k1");  // by key under the current order
  EXPECT_TRUE(f.c->GetItem(1)->Selected());
  EXPECT_FALSE(f.c->GetItem(0)->Selected());
}

TEST(DataCollectionNavigator, PrefetchOncePerMoveAndBackwardsAtTheLastRow) {
  NavigatorFixture f(5);
  f.c->Asked.clear();
  f.nav->SetCurrent(2);
  f.nav->SetCurrent(2);
  ASSERT_EQ(f.c->Asked.size(), 1u);
  EXPECT_EQ(f.c->Asked[0].second, PrefetchNext);
  // Row 4 is the last one and nothing lies ahead of it, so the request goes backwards although the
  // cursor moved forward.
  f.nav->SetCurrent(4);
  EXPECT_EQ(f.c->Asked.back(), (std::pair<Integer, TNxPrefetchDirection>{4, PrefetchPrev}));
  f.nav->SetCurrent(1);
  EXPECT_EQ(f.c->Asked.back().second, PrefetchPrev);
  f.c->Asked.clear();
  f.nav->MoveFirstBeforeClose();
  EXPECT_TRUE(f.c->Asked.empty());
  EXPECT_EQ(f.nav->GetCurrent(), 0);
  // Bookmarks position without prefetch.
  f.nav->SetBookmark(f.c->GetItem(3));
  EXPECT_TRUE(f.c->Asked.empty());
  EXPECT_EQ(f.nav->GetCurrent(), 3);
}

TEST(DataCollectionNavigator, ErrorsWithoutCollectionOutOfRangeAndForUnknownBookmarks) {
  TIntfPtr<TNxDataCollectionNavigator> loose(NxCreate<TNxDataCollectionNavigator>());
  EXPECT_EQ(ErrorCodeOf([&] { loose->SetCurrent(0); }), 3403);
  EXPECT_EQ(ErrorCodeOf([&] { loose->Refresh(); }), 3403);
  EXPECT_EQ(ErrorCodeOf([&] { loose->GetCurrentItem(); }), 3403);
  EXPECT_EQ(ErrorCodeOf([&] { loose->SetBookmark(nullptr); }), 3403);

  NavigatorFixture f(3);
  NavigatorFixture other(1);
  // Three rows give the indexes 0 to 2, so 3 is refused with 3400. A bookmark of a row held by
  // another collection, or already deleted, gives 3401.
  EXPECT_EQ(ErrorCodeOf([&] { f.nav->SetCurrent(3); }), 3400);
  EXPECT_EQ(ErrorCodeOf([&] { f.nav->SetBookmark(other.c->GetItem(0)); }), 3401);
  const TBytes foreign = other.c->GetItem(0)->AsDataBookmark();
  EXPECT_EQ(ErrorCodeOf([&] { f.nav->SetBookmarkDelphi(foreign); }), 3401);
  const TBytes stale = f.c->GetItem(2)->AsDataBookmark();
  f.c->Delete(2);
  Integer recno = 0;
  EXPECT_EQ(ErrorCodeOf([&] { f.nav->GotoBookmark(stale, recno); }), 3401);
  // A wrong length is a different failure from an unknown row: seven bytes raise EBookmark, not
  // 3401.
  EXPECT_TRUE(RaisesWith<EBookmark>([&] { f.nav->SetBookmarkDelphi(TBytes(7)); }, "Invalid bookmark"));

  f.nav->GotoBookmark(f.c->GetItem(1)->AsDataBookmark(), recno);
  EXPECT_EQ(recno, 1);
  EXPECT_TRUE(DataBookmarkIs(f.nav->GetBookmarkDelphi(), f.c->GetItem(1)));
  EXPECT_TRUE(RaisesWith<ENotImplemented>([&] { f.nav->FindInSort(u"x"); }, "not implemented"));
}

TEST(DataCollectionNavigator, AnEmptyCollectionIsAtBothEnds) {
  NavigatorFixture f(0);
  EXPECT_EQ(f.nav->GetStatus(), nsBOF);
  EXPECT_TRUE(f.nav->IsBOF());
  EXPECT_TRUE(f.nav->IsEOF());
  f.nav->MoveFirst();
  f.nav->MoveNext();
  EXPECT_EQ(f.nav->GetCurrentItem(), nullptr);
}

TEST(DataCollectionNavigator, ReleasingOrReplacingTheNavigatorDisconnectsItsLink) {
  NavigatorFixture f(2);
  NavigatorFixture g(2);
  f.nav->SetCollection(TIntfPtr<INxCustomDataCollection>(static_cast<INxCustomDataCollection*>(g.c.get())));
  f.c->Delete(0);  // the old collection no longer calls the navigator
  // The navigator now reads the collection of g, so this is the id0 still standing there, not the
  // row just deleted.
  EXPECT_EQ(f.Row(), u"id0");
  g.nav = nullptr;
  f.nav = nullptr;
  g.c->Delete(0);  // no link left to a freed navigator
  EXPECT_EQ(g.c->GetCount(), 1);
}

// The cursor's moves against a model of the move rules, with step counts up to the ends
// of the 32-bit range: a target beyond either end only changes the status.
TEST(DataCollectionNavigator, RandomMovesAgreeWithTheMoveRules) {
  constexpr Integer kMin = std::numeric_limits<Integer>::min();
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  std::mt19937 random(815);
  for (Integer round = 0; round < 60; ++round) {
    const Integer rows = Integer(random() % 7);
    NavigatorFixture f(rows);
    TNxNavigatorStatus status = rows ? nsBrowse : nsBOF;
    Int64 current = 0;
    auto move = [&](Integer ARows) {
      if (ARows == 0) return;
      if (rows == 0) {
        status = nsBOF;
        return;
      }
      // Int64 is needed because the counts reach the limits of Integer: from BOF, kMin gives
      // -2147483649, and from EOF with 6 rows kMax gives 2147483653. Steps count from -1 at BOF
      // and from the row count at EOF.
      const Int64 target = status == nsBOF   ? Int64(ARows) - 1
                           : status == nsEOF ? Int64(rows) + ARows
                                             : current + ARows;
      if (target < 0) {
        status = nsBOF;
      } else if (target >= rows) {
        status = nsEOF;
      } else {
        status = nsBrowse;
        current = target;
      }
    };
    // Taken from EOF, -rows lands exactly on row 0; taken from BOF, rows lands on the last row and
    // rows + 1 just past it.
    const Integer counts[] = {kMin, kMin + 1, kMax, kMax - 1, -rows, rows, rows + 1, -1, 1, 0, -3, 3};
    for (Integer step = 0; step < 60; ++step) {
      const Integer what = Integer(random() % 6);
      SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " op " << what);
      switch (what) {
        case 0:
        case 1: {
          const Integer by = counts[random() % std::size(counts)];
          f.nav->Move(by);
          move(by);
          break;
        }
        case 2:
          f.nav->MoveFirst();
          if (rows) status = nsBrowse, current = 0;
          break;
        case 3:
          f.nav->MoveLast();
          if (rows) status = nsBrowse, current = rows - 1;
          break;
        case 4:
          // The model treats MoveToBOF as a jump to row 0 and one step back: the target -1 gives
          // nsBOF while current stays 0.
          f.nav->MoveToBOF();
          if (rows) status = nsBrowse, current = 0;
          if (!(status == nsBOF || rows == 0)) move(-1);
          break;
        default:
          f.nav->MoveToNavigatorCountIncOne();
          move(rows + 1);
          break;
      }
      ASSERT_EQ(f.nav->GetStatus(), status);
      ASSERT_EQ(f.nav->GetCurrent(), current);
    }
  }
}

}  // namespace
