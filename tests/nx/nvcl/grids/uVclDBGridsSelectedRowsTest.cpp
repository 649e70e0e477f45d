// The selected rows of a multi-select data grid over the in-memory table: rows chosen with
// Ctrl clicks, what the list then holds and finds, its errors, and deleting a selection that
// holds a record the table can no longer go to.
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/support/ExceptionMessage.h"

#include <algorithm>
#include <random>
#include <set>

namespace dbgrid_test {
namespace selected_rows_test {

using nx_widgets::TUserInput;

class SelectedRowsTest : public DBGridTest {
 protected:
  void OpenMulti(int ARows) {
    Open(ARows, 300, 400);
    fGrid.SetOptions(DefaultDBGridOptions | DBGridOpt(dgMultiSelect));
    fApp.ProcessMessages();
    Rows().OnChange = [this](TObject* ASender) {
      EXPECT_EQ(ASender, &Rows());
      ++fChanges;
    };
  }
  nx_nvcl::TBookmarkList& Rows() { return fGrid.SelectedRows(); }
  // The bookmark of the record with AId (the table left on it).
  TBytes BookmarkOf(int AId) {
    EXPECT_TRUE(Table().Locate(u"ID", Variant(AId), {}));
    return Table().GetBookmark();
  }
  // The ids the list holds, sorted.
  std::vector<int> SelectedIds() {
    std::vector<int> ids;
    const TBytes keep = Table().GetBookmark();
    for (const TBytes& b : Rows().ToArray()) {
      Table().GotoBookmark(b);
      ids.push_back(CurrentId());
    }
    Table().GotoBookmark(keep);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<int> TableIds() {
    std::vector<int> ids;
    for (Table().First(); !Table().Eof(); Table().Next()) ids.push_back(CurrentId());
    return ids;
  }
  void CtrlClickRow(int ARow) {
    const TRect r = fGrid.CellRect(1, ARow);
    TUserInput::MouseDown(fGrid, r.Left + 4, r.Top + 4, nx_widgets::TMouseButton::mbLeft, nx_widgets::ssCtrl);
    TUserInput::MouseUp(fGrid, r.Left + 4, r.Top + 4, nx_widgets::TMouseButton::mbLeft, nx_widgets::ssCtrl);
  }
  int fChanges = 0;
};

// Ctrl clicks fill the list; what it then holds and finds.
TEST_F(SelectedRowsTest, RowsChosenByTheUserAreHeldFoundAndListed) {
  OpenMulti(6);
  CtrlClickRow(2);
  CtrlClickRow(4);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 4}));
  EXPECT_EQ(Rows().Count(), 2);
  EXPECT_TRUE(Rows().Find(BookmarkOf(2)));
  EXPECT_TRUE(Rows().GetSelected(BookmarkOf(4)));
  EXPECT_FALSE(Rows().Contains(BookmarkOf(3)));
  Table().Locate(u"ID", Variant(4), {});
  EXPECT_TRUE(Rows().CurrentRowSelected());
  // Every element is found at its own place by the dataset's comparison.
  const std::vector<TBytes> all = Rows().ToArray();
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(Rows().IndexOfInArray(all[i]), static_cast<int>(i));
  int index = 77;
  EXPECT_FALSE(Rows().FindInArray(BookmarkOf(5), index));
  EXPECT_EQ(index, 1) << "the last position tried";
  EXPECT_EQ(Rows().IndexOfInArray(BookmarkOf(5)), -1);
  // The first the set yields.
  EXPECT_TRUE(Rows().SomeOne() == all[0]);

  // Bytes that are no bookmark of the table are simply not held.
  const TBytes junk[] = {TBytes{}, TBytes{0xFF}, TBytes(4, 0xFF), TBytes(4, 0x00), TBytes(64, 0x7F)};
  for (const TBytes& b : junk) {
    EXPECT_FALSE(Rows().Find(b));
    EXPECT_EQ(Rows().IndexOfInArray(b), -1);
  }
}

TEST_F(SelectedRowsTest, ErrorsOfTheList) {
  OpenMulti(3);
  EXPECT_EQ(nx_test::MessageOf<EListError>([&] { Rows().DeleteItem(TBytes(8, 0xFF)); }), u"List index out of bounds (%d)");
  // The assertion names the unit and does not end the program.
  EXPECT_NE(nx_test::MessageOf<EAssertionFailed>([&] { (void)Rows().SomeOne(); }).find(u"uVclDBGrids"), String::npos);
  // The list is not changed while it is walked: the change is refused, nothing is lost.
  for (int id : {1, 2, 3}) Rows().SetSelected(BookmarkOf(id), true);
  fChanges = 0;
  EXPECT_ANY_THROW({
    for (const TBytes& b : Rows()) Rows().SetSelected(b, false);
  });
  EXPECT_ANY_THROW({
    for (const TBytes& b : Rows()) {
      (void)b;
      Rows().Clear();
    }
  });
  EXPECT_EQ(Rows().Count(), 3);
  EXPECT_EQ(fChanges, 0);
}

// Seeded random operations against a plain set: membership and count after each step, and
// the notifications the list owes (each add outside a bracket, each removal at once, a clear
// outside a bracket, the end of the outermost bracket).
TEST_F(SelectedRowsTest, RandomOperationsAgreeWithAPlainSet) {
  OpenMulti(8);
  std::vector<TBytes> marks;
  for (int id = 1; id <= 8; ++id) marks.push_back(BookmarkOf(id));
  marks.push_back(TBytes(4, 0xFF));
  marks.push_back(TBytes{0x01});
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rnd(seed);
    auto pick = [&](int AFrom, int ATo) { return std::uniform_int_distribution<int>(AFrom, ATo)(rnd); };
    Rows().Clear();
    std::set<TBytes> held;
    int updates = 0, owed = 0;
    fChanges = 0;
    for (int step = 0; step < 300; ++step) {
      const TBytes& b = marks[static_cast<size_t>(pick(0, static_cast<int>(marks.size()) - 1))];
      const int op = pick(0, 7);
      SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
      switch (op) {
        case 0:
        case 1: {
          const bool value = op == 0;
          Rows().SetSelected(value ? b : TBytes(), true);
          if (value && !held.count(b)) {
            held.insert(b);
            if (updates == 0) ++owed;
          }
          break;
        }
        case 2:
          Rows().SetSelected(b, false);
          if (held.erase(b)) ++owed;
          break;
        case 3:
          if (held.count(b)) {
            Rows().DeleteItem(b);
            held.erase(b);
            ++owed;
          } else {
            EXPECT_THROW(Rows().DeleteItem(b), EListError);
          }
          break;
        case 4:
          if (pick(0, 3) == 0) {
            Rows().Clear();
            if (!held.empty() && updates == 0) ++owed;
            held.clear();
          }
          break;
        case 5:
          Rows().BeginUpdate();
          ++updates;
          break;
        case 6:
          Rows().EndUpdate();
          if (updates > 0 && --updates == 0) ++owed;
          break;
        case 7: {
          int index = -7;
          const bool found = Rows().FindInArray(b, index);
          EXPECT_EQ(found, held.count(b) == 1);
          if (found) EXPECT_TRUE(Rows().ToArray()[static_cast<size_t>(index)] == b);
          break;
        }
      }
      ASSERT_EQ(Rows().Count(), static_cast<int>(held.size()));
      for (const TBytes& m : marks) ASSERT_EQ(Rows().Find(m), held.count(m) == 1);
      ASSERT_EQ(fChanges, owed);
      ASSERT_EQ(Rows().ToArray().size(), held.size());
    }
    while (updates > 0) {
      Rows().EndUpdate();
      if (--updates == 0) ++owed;
    }
    EXPECT_EQ(fChanges, owed);
  }
}

// A selected record that went under the list (deleted elsewhere, no refresh between), and
// bytes that were never a bookmark: the table cannot go there, its error ends the run, and no
// record that was not selected is deleted in their place.
TEST_F(SelectedRowsTest, DeleteNeverTakesARecordThatWasNotSelected) {
  OpenMulti(6);
  const TBytes gone = BookmarkOf(5);
  for (int id : {2, 5}) Rows().SetSelected(BookmarkOf(id), true);
  Table().Delete();
  Table().Locate(u"ID", Variant(3), {});
  EXPECT_THROW(Rows().Delete(), EDatabaseError);
  EXPECT_FALSE(Table().ControlsDisabled());
  const std::vector<int> left = TableIds();
  const bool twoDeleted = std::find(left.begin(), left.end(), 2) == left.end();
  EXPECT_EQ(left, twoDeleted ? (std::vector<int>{1, 3, 4, 6}) : (std::vector<int>{1, 2, 3, 4, 6}));
  EXPECT_EQ(Rows().Count(), twoDeleted ? 1 : 2);
  EXPECT_TRUE(Rows().Find(gone));

  Rows().Clear();
  for (const TBytes& junk : {TBytes(4, 0xFF), TBytes(4, 0x7F), TBytes{0x01}, TBytes(64, 0x01)}) {
    Rows().SetSelected(junk, true);
    Table().First();
    EXPECT_THROW(Rows().Delete(), EDatabaseError);
    EXPECT_EQ(TableIds(), left);
    Rows().Clear();
  }

  // A selected record that a filter hides now.
  Rows().SetSelected(BookmarkOf(4), true);
  Table().SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) { AAccept = ADataSet->FieldByName(u"ID")->AsInteger() != 4; });
  Table().SetFiltered(true);
  Table().First();
  ASSERT_EQ(Rows().Count(), 1);
  EXPECT_THROW(Rows().Delete(), EDatabaseError);
  Table().SetFiltered(false);
  EXPECT_EQ(TableIds(), left);
}

}  // namespace selected_rows_test
}  // namespace dbgrid_test
