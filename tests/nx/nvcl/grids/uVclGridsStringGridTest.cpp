// The string grid: sparse cells and objects, row and column views, the "List" stream of a
// row's strings, drawing and the editor reload.
#include "tests/nx/nvcl/GridTestSupport.h"

#include "platform/classes/ComponentStreams.h"

#include <limits>
#include <map>
#include <random>

namespace grid_test {
namespace {

class TMarker : public TObject {};

TEST(VclStringGrid, SparseCellsAndObjects) {
  TNVclStringGrid g(nullptr);
  g.SetCells(10, 10, u"far");
  EXPECT_EQ(g.GetCells(10, 10), u"far") << "cells outside the counts keep their values";
  EXPECT_EQ(g.GetCells(3, 3), u"");

  g.SetCells(3, 2, u"x");
  ASSERT_NE(g.RowData(2), nullptr);
  EXPECT_TRUE(g.RowData(2)->HasItem(3));
  g.SetCells(3, 2, u"");
  ASSERT_NE(g.RowData(2), nullptr) << "the row list stays";
  EXPECT_FALSE(g.RowData(2)->HasItem(3)) << "an empty write frees the item";
  EXPECT_EQ(g.RowData(2)->List().Array().SectionCount(), 1) << "its section stays";

  TMarker marker;
  g.SetObjects(1, 4, &marker);
  EXPECT_EQ(g.GetObjects(1, 4), &marker);
  g.SetCells(1, 4, u"");
  EXPECT_EQ(g.GetObjects(1, 4), &marker) << "an item with an object stays";

  EXPECT_THROW(g.GetCells(1, -1), EListError);
  try {
    g.SetCells(1, -1, u"x");
    FAIL() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (-1)");
  }
}

TEST(VclStringGrid, RowAndColumnViews) {
  TNVclStringGrid g(nullptr);
  TStrings& row1 = g.GetRows(1);
  for (int c = 0; c < 5; ++c) g.SetCells(c, 1, u"v");
  EXPECT_EQ(row1.Add(u""), -1) << "no empty cell";
  TStrings& row2 = g.GetRows(2);
  g.SetCells(0, 2, u"a");
  g.SetCells(1, 2, u"b");
  EXPECT_EQ(row2.Add(u""), 2);
  EXPECT_EQ(g.GetCells(2, 2), u" ");
  EXPECT_EQ(&g.GetRows(2), &row2) << "views are made once";

  TMarker marker;
  g.SetObjects(0, 3, &marker);
  g.SetCells(0, 4, u"w");
  g.GetCols(0).Clear();
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(g.GetCells(0, r), u"") << r;
    EXPECT_EQ(g.GetObjects(0, r), nullptr) << r;
  }
  EXPECT_EQ(g.GetCells(1, 2), u"b") << "other columns stay";

  try {
    g.GetRows(0).Delete(0);
    FAIL() << "no error";
  } catch (const EInvalidGridOperation& e) {
    EXPECT_EQ(e.Message(), u"Cannot insert or delete rows from grid");
  }
  EXPECT_THROW(g.GetCols(1).Insert(0, u"x"), EInvalidGridOperation);

  // Moving column 1 to 3 moves the texts of every row; views keep their indexes.
  g.SetCells(1, 0, u"c1");
  g.SetCells(3, 0, u"c3");
  g.MoveColumnTo(1, 3);
  EXPECT_EQ(g.GetCells(3, 0), u"c1");
  EXPECT_EQ(g.GetCells(2, 0), u"c3");
  EXPECT_EQ(g.GetCells(3, 2), u"b");
  EXPECT_EQ(row2.Get(3), u"b");

  // Assign fills from the start and leaves the rest.
  TStringList source;
  source.Add(u"s0");
  source.Add(u"s1");
  g.GetCols(4).Assign(source);
  EXPECT_EQ(g.GetCells(4, 0), u"s0");
  EXPECT_EQ(g.GetCells(4, 1), u"s1");
  EXPECT_EQ(g.GetCells(4, 2), u"");
}

TEST(VclStringGrid, ListStreamRoundTrip) {
  TStringSparseList list(TSPAQuantum::SPASmall);
  list.Put(0, u"zero");
  list.Put(5, u"five");
  TMemoryStream m;
  TComponentWriter w(m);
  list.WriteList(w);
  const std::string bytes(static_cast<const char*>(m.Memory()), size_t(m.Size()));
  EXPECT_EQ(bytes, std::string("\x02\x02"
                               "\x02\x00\x06\x04zero"
                               "\x02\x05\x06\x04"
                               "five",
                               18));
  TBytesStream in(TBytes(bytes.begin(), bytes.end()));
  in.SetPosition(0);
  TStringSparseList back(TSPAQuantum::SPASmall);
  TComponentReader r(in);
  back.ReadList(r);
  EXPECT_EQ(back.ItemCount(), 2);
  EXPECT_EQ(back.Get(0), u"zero");
  EXPECT_EQ(back.Get(5), u"five");
  EXPECT_EQ(back.GetCount(), 6);

  // Bad streams fail before the list is touched.
  const std::string bad[] = {
      std::string("\x02\x03\x02\x00\x06\x01" "a", 7),                   // count beyond the pairs
      std::string("\x02\x02\x02\x05\x06\x01" "a\x02\x01\x06\x01" "b", 12),  // indexes out of order
      std::string("\x02\xFF", 2),                                        // negative count
      std::string("\x02\x01\x04\xFF\xFF\xFF\x7F\x06\x01" "a", 10),       // index far beyond any grid
  };
  for (const std::string& b : bad) {
    TBytesStream badIn(TBytes(b.begin(), b.end()));
    badIn.SetPosition(0);
    TStringSparseList target(TSPAQuantum::SPASmall);
    TComponentReader badReader(badIn);
    EXPECT_THROW(target.ReadList(badReader), EReadError);
    EXPECT_EQ(target.GetCount(), 0);
  }
}

// A row whose last text stands near the grid's extent: inserting and deleting before it shift
// the texts that are there, and only those.
TEST(VclStringGrid, SparseListShiftsTheItemsNotTheIndexes) {
  const int far = MaxGridExtents - 2;
  TStringSparseList list(TSPAQuantum::SPASmall);
  list.Put(1, u"one");
  list.Put(far - 1, u"far");
  list.Insert(0, u"new");
  EXPECT_EQ(list.Get(0), u"new");
  EXPECT_EQ(list.Get(2), u"one");
  EXPECT_EQ(list.Get(far), u"far");
  EXPECT_FALSE(list.HasItem(far - 1));
  EXPECT_EQ(list.GetCount(), far + 1);
  EXPECT_EQ(list.ItemCount(), 3);
  EXPECT_EQ(list.List().Array().SectionCount(), 2);
  list.Delete(1);  // an empty index: the texts after it move back
  EXPECT_EQ(list.Get(1), u"one");
  EXPECT_EQ(list.Get(far - 1), u"far");
  list.Delete(0);
  EXPECT_EQ(list.Get(0), u"one");
  EXPECT_EQ(list.Get(far - 2), u"far");
  EXPECT_EQ(list.GetCount(), far - 1);
  EXPECT_EQ(list.ItemCount(), 2);
  list.Move(0, 3);
  EXPECT_FALSE(list.HasItem(0));
  EXPECT_EQ(list.Get(3), u"one");
  EXPECT_EQ(list.Get(far - 2), u"far");
}

// Seeded runs of writes, inserts, deletes, moves and swaps against a small model of the
// sparse list: items exist only where a text was written (or inserted), the count follows
// the highest item after a write, grows by one on an insert and shrinks by one on a delete.
TEST(VclStringGrid, SparseListAgreesWithAModelOverRandomEdits) {
  struct TModel {
    std::map<int, String> Items;
    int Count = 0;
    int High() const { return Items.empty() ? -1 : Items.rbegin()->first; }
    void Put(int i, const String& t) {
      if (t.empty()) Items.erase(i);
      else Items[i] = t;
      Count = High() + 1;
    }
    void Insert(int i, const String& t) {
      std::map<int, String> moved;
      for (auto& [k, v] : Items) moved[k >= i && k < Count ? k + 1 : k] = v;
      moved[i] = t;
      Items = moved;
      Count = std::max(Count, i) + 1;
    }
    void Delete(int i) {
      if (i < 0 || i >= Count) return;
      std::map<int, String> moved;
      for (auto& [k, v] : Items)
        if (k != i) moved[k > i && k < Count ? k - 1 : k] = v;
      Items = moved;
      --Count;
    }
    void Exchange(int i, int j) {
      auto a = Items.find(i), b = Items.find(j);
      const bool hasA = a != Items.end(), hasB = b != Items.end();
      const String va = hasA ? a->second : String(), vb = hasB ? b->second : String();
      Items.erase(i);
      Items.erase(j);
      if (hasB) Items[i] = vb;
      if (hasA) Items[j] = va;
      Count = High() + 1;
    }
  };
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rnd(seed);
    TStringSparseList list(seed % 2 ? TSPAQuantum::SPASmall : TSPAQuantum::SPALarge);
    TModel model;
    for (int step = 0; step < 200; ++step) {
      const int i = int(rnd() % 40), j = int(rnd() % 40);
      const String text = rnd() % 4 == 0 ? String() : u"t" + IntToStr(int(rnd() % 1000));
      switch (rnd() % 5) {
        case 0:
        case 1:
          list.Put(i, text);
          model.Put(i, text);
          break;
        case 2:
          list.Insert(i, text);
          model.Insert(i, text);
          break;
        case 3:
          list.Delete(i);
          model.Delete(i);
          break;
        case 4:
          list.Exchange(i, j);
          model.Exchange(i, j);
          break;
      }
      ASSERT_EQ(list.GetCount(), model.Count) << "seed " << seed << " step " << step;
      for (int k = 0; k < 48; ++k) {
        const auto it = model.Items.find(k);
        ASSERT_EQ(list.HasItem(k), it != model.Items.end()) << "seed " << seed << " step " << step << " at " << k;
        ASSERT_EQ(list.Get(k), it != model.Items.end() ? it->second : String())
            << "seed " << seed << " step " << step << " at " << k;
      }
    }
  }
}

class VclStringGridScreenTest : public GridTest {};

TEST_F(VclStringGridScreenTest, OwnerDrawingGetsTheInsetRectangleAndNoText) {
  TNVclStringGrid g(nullptr);
  g.SetCells(1, 1, u"hidden text");
  std::vector<TRect> rects;
  g.OnDrawCell = [&](TObject*, int ACol, int ARow, const TRect& ARect, TGridDrawState) {
    if (ACol == 1 && ARow == 1) rects.push_back(ARect);
  };
  g.SetScrollBars(TGridScrollBars::ssNone);
  Place(g, 330, 130);
  nx_widgets::RenderToSurface(g);
  ASSERT_FALSE(rects.empty());
  const TRect cell = g.CellRect(1, 1);
  EXPECT_EQ(rects.back(), (TRect{cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1}));
}

TEST_F(VclStringGridScreenTest, CodeWritesReloadTheEditorEditorWritesDoNot) {
  TNVclStringGrid g(nullptr);
  g.SetOptions(g.Options() | GridOpt(goEditing));
  g.SetCells(1, 1, u"old");
  int stored = 0;
  g.OnSetEditText = [&](TObject*, int, int, const String&) { ++stored; };
  g.SetScrollBars(TGridScrollBars::ssNone);
  Place(g, 330, 130);
  g.ShowInplaceEditor();
  TNVclInplaceEdit* editor = g.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), u"old");
  g.SetCells(1, 1, u"from code");
  EXPECT_EQ(editor->Text(), u"from code");
  editor->SetFocus();
  nx_widgets::TUserInput::TypeText(u"Z");
  EXPECT_EQ(g.GetCells(1, 1), editor->Text()) << "the cell follows the keystroke";
  EXPECT_NE(editor->Text().find(u'Z'), String::npos);
  EXPECT_EQ(editor->SelLength(), 0) << "no reload selected the text again";
  EXPECT_GE(stored, 1);
}

// What the user does to a string grid: dragging a title moves the texts of every row and
// the row views keep their indexes; dragging a fixed row cell moves a row; a cell the
// handler refuses is not entered; typing writes the cell and tells the handler; a page down
// reports the new top row.
TEST_F(VclStringGridScreenTest, DragsTypingAndRefusedCellsAsTheUserGivesThem) {
  TNVclStringGrid g(nullptr);
  g.SetOptions(g.Options() | GridOpts(goColMoving, goRowMoving, goEditing));
  g.SetRowCount(30);
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5; ++col) g.SetCells(col, row, Format(u"%d.%d", {col, row}));
  g.SetScrollBars(TGridScrollBars::ssNone);
  Place(g, 330, 130);
  TStrings* row2 = &g.GetRows(2);
  std::vector<std::pair<int, int>> moved;
  g.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { moved.push_back({AFrom, ATo}); };
  g.OnRowMoved = [&](TObject*, int AFrom, int ATo) { moved.push_back({-AFrom, -ATo}); };
  auto drag = [&](TGridCoord AFrom, TGridCoord ATo) {
    const TRect from = g.CellRect(AFrom.X, AFrom.Y), to = g.CellRect(ATo.X, ATo.Y);
    fApp.AdvanceClock(1000);
    nx_widgets::TUserInput::MouseDown(g, from.Left + 20, from.Top + 8);
    EXPECT_NE(g.GridState(), TGridState::gsNormal) << "a drag starts";
    nx_widgets::TUserInput::MouseMove(g, to.Left + 20, to.Top + 8);
    // Over the fixed band the move goes on at the timer's tick.
    fApp.AdvanceClock(60);
    nx_widgets::TUserInput::MouseUp(g, to.Left + 20, to.Top + 8);
  };
  drag({1, 0}, {3, 0});
  ASSERT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 3}}));
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(g.GetCells(1, row), Format(u"2.%d", {row}));
    EXPECT_EQ(g.GetCells(3, row), Format(u"1.%d", {row}));
  }
  EXPECT_EQ(&g.GetRows(2), row2);
  EXPECT_EQ((*row2)[3], u"1.2") << "the view of row 2 shows the moved texts";
  drag({0, 1}, {0, 3});
  EXPECT_EQ(moved.back(), (std::pair<int, int>{-1, -3}));
  EXPECT_EQ(g.GetCells(0, 3), u"0.1");
  EXPECT_EQ(g.GetCells(0, 1), u"0.2");
  // A refused cell is not entered.
  g.OnSelectCell = [](TObject*, int ACol, int, bool& ACanSelect) { ACanSelect = ACol != 4; };
  g.MoveCurrentCell(1, 1, true, true);
  const TRect refused = g.CellRect(4, 2);
  fApp.AdvanceClock(1000);
  nx_widgets::TUserInput::Click(g, refused.Left + 5, refused.Top + 5);
  EXPECT_EQ((TGridCoord{g.Col(), g.Row()}), (TGridCoord{1, 1}));
  // Typing into the current cell.
  std::vector<String> stored;
  g.OnSetEditText = [&](TObject*, int ACol, int ARow, const String& AText) {
    if (ACol == 1 && ARow == 1) stored.push_back(AText);
  };
  nx_widgets::TUserInput::TypeText(u"Čas");
  nx_widgets::TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(g.GetCells(1, 1), u"Čas");
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), u"Čas");
  // The view follows a page down.
  int tops = 0;
  g.OnTopLeftChanged = [&](TObject*) { ++tops; };
  nx_widgets::TUserInput::PressKey(VK_NEXT);
  EXPECT_GT(g.TopRow(), 1);
  EXPECT_EQ(tops, 1);
  g.OnSelectCell = nullptr;
  g.OnSetEditText = nullptr;
  g.OnTopLeftChanged = nullptr;
}


// Beyond the counts: a column view clears only the rows up to RowCount - 1, a row view every
// item of its row; Assign stops at the view's count; a moved row leaves the views where they are.
TEST(VclStringGrid, ViewsClearAndAssignWithinTheirOwnReachAndKeepTheirIndexes) {
  TNVclStringGrid g(nullptr);
  g.SetCells(0, 10, u"below");
  g.SetCells(0, 2, u"in");
  g.GetCols(0).Clear();
  EXPECT_EQ(g.GetCells(0, 2), u"");
  EXPECT_EQ(g.GetCells(0, 10), u"below");
  g.SetCells(10, 1, u"right");
  g.SetCells(1, 1, u"x");
  g.GetRows(1).Clear();
  EXPECT_EQ(g.GetCells(10, 1), u"");
  EXPECT_EQ(g.GetCells(1, 1), u"");
  // Assign stops at the view's count.
  TStringList source;
  for (int i = 0; i < 7; ++i) source.Add(u"s" + IntToStr(i));
  g.SetCells(6, 3, u"kept");
  g.GetRows(3).Assign(source);
  EXPECT_EQ(g.GetCells(4, 3), u"s4");
  EXPECT_EQ(g.GetCells(5, 3), u"");
  EXPECT_EQ(g.GetCells(6, 3), u"kept");
  // Moving a row moves its data; the views keep their indexes.
  TStrings& row1 = g.GetRows(1);
  g.SetCells(0, 2, u"two");
  g.MoveRowTo(2, 1);
  EXPECT_EQ(row1.Get(0), u"two");
  EXPECT_EQ(g.GetCells(0, 1), u"two");
}

// A row's list whose count already reaches the largest index takes no insert: the item at the
// last index would have nowhere to go. The list stays as it was.
TEST(VclStringGrid, AnInsertThatWouldPushAnItemPastTheLargestIndexIsRefused) {
  const int last = std::numeric_limits<int>::max() - 1;
  TStringSparseList list(TSPAQuantum::SPALarge);
  list.Put(last, u"far");
  EXPECT_EQ(list.GetCount(), last + 1);
  try {
    list.Insert(0, u"new");
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (2147483647)");
  }
  EXPECT_FALSE(list.HasItem(0));
  EXPECT_EQ(list.Get(last), u"far");
  EXPECT_EQ(list.GetCount(), last + 1);
}

}  // namespace
}  // namespace grid_test
