// The data grid over object (ADT) and array fields: a column per child field after its parent,
// title rows per level, the expand button in the title and the keys across the columns.
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "tests/nx/nvcl/GridTestSupport.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/platform/ArrayDataSet.h"

#include <vector>

namespace dbgrid_test {
namespace object_fields_test {

using namespace nx_nvcl;
using nx_widgets::TUserInput;

// The grid's own answers the tests read: the cells a title covers.
class TObjectViewGrid : public TNVclDBGrid {
 public:
  using TNVclDBGrid::CellToGridRect;
  using TNVclDBGrid::TNVclDBGrid;
};

// ID, ADDR (an object of STREET, GEO (an object of LAT and LON) and CITY), TAGS (an array of
// TAG1 and TAG2) and NAME, in one row.
class DBGridObjectFieldsTest : public grid_test::GridTest {
 protected:
  void SetUp() override {
    grid_test::GridTest::SetUp();
    TField* id = Add(new TIntegerField, u"ID", nullptr);
    fAddr = static_cast<TADTField*>(Add(new TADTField, u"ADDR", nullptr));
    Add(new TWideStringField, u"STREET", fAddr, 20);
    fGeo = static_cast<TADTField*>(Add(new TADTField, u"GEO", fAddr));
    Add(new TIntegerField, u"LAT", fGeo);
    Add(new TIntegerField, u"LON", fGeo);
    Add(new TWideStringField, u"CITY", fAddr, 20);
    fTags = static_cast<TArrayField*>(Add(new TArrayField, u"TAGS", nullptr));
    Add(new TWideStringField, u"TAG1", fTags, 10);
    Add(new TWideStringField, u"TAG2", fTags, 10);
    Add(new TWideStringField, u"NAME", nullptr, 20);
    (void)id;
    fData->SetObjectView(true);
    fData->Open();
    fData->AppendRecord({Variant(1), Variant(), Variant(String(u"Hlavná")), Variant(), Variant(48), Variant(21),
                         Variant(String(u"Košice")), Variant(), Variant(String(u"a")), Variant(String(u"b")),
                         Variant(String(u"Anna"))});
    fData->First();
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    grid_test::GridTest::TearDown();
  }
  TField* Add(TField* AField, const String& AName, TObjectField* AParent, int ASize = 0) {
    AField->SetFieldName(AName);
    if (ASize) AField->SetSize(ASize);
    AField->SetDisplayWidth(6);
    AField->SetParentField(AParent);
    AField->SetDataSet(fData.get());
    return AField;
  }
  // The grid on the shown form, bound to the data.
  void Show(int AWidth = 700) {
    fSource.SetDataSet(fData.get());
    fGrid.SetDataSource(&fSource);
    Place(fGrid, AWidth, 200);
  }
  TColumn* Column(const String& AFullName) {
    for (int i = 0; i < fGrid.Columns().Count(); ++i)
      if (fGrid.Columns()[i]->FieldName() == AFullName) return fGrid.Columns()[i];
    ADD_FAILURE() << "no column " << StringToUtf8(AFullName);
    return nullptr;
  }
  int RawCol(const String& AFullName) { return Column(AFullName)->Index() + fGrid.IndicatorOffset(); }
  // The user's left click at (AX, AY) of the grid, a press of its own.
  void ClickAt(int AX, int AY) {
    fApp.AdvanceClock(1000);
    TUserInput::Click(fGrid, AX, AY);
    fApp.ProcessMessages();
  }
  // The screen rectangle of the title that AFullName's column shows on title row ARow.
  TRect TitleRect(const String& AFullName, int ARow) {
    TColumn* master = nullptr;
    return fGrid.CalcTitleCellRect(Column(AFullName), ARow, master);
  }
  // A click on the expand button of the title of AFullName on title row ARow: the rightmost
  // scroll-button-wide strip of that title.
  void ClickExpandButton(const String& AFullName, int ARow) {
    const TRect r = TitleRect(AFullName, ARow);
    ClickAt(r.Right - nx_widgets::ScrollBarSize() / 2 - 1, (r.Top + r.Bottom) / 2);
  }
  std::vector<String> FieldNames() {
    std::vector<String> names;
    for (int i = 0; i < fGrid.Columns().Count(); ++i) names.push_back(fGrid.Columns()[i]->FieldName());
    return names;
  }

  TOwnedPtr<nx_test::TArrayDataSet> fData{NxCreate<nx_test::TArrayDataSet>(nullptr)};
  TADTField* fAddr = nullptr;
  TADTField* fGeo = nullptr;
  TArrayField* fTags = nullptr;
  TDataSource fSource{nullptr};
  TObjectViewGrid fGrid{nullptr};
};

const std::vector<String> kAllColumns = {u"ID",           u"ADDR",         u"ADDR.STREET", u"ADDR.GEO",
                                         u"ADDR.GEO.LAT", u"ADDR.GEO.LON", u"ADDR.CITY",   u"TAGS",
                                         u"TAGS.TAG1",    u"TAGS.TAG2",    u"NAME"};

// Each object or array field is followed at once by the columns of its children, in the grid's
// own columns and in columns rebuilt for the user; the columns know their parents and depths.
TEST_F(DBGridObjectFieldsTest, ChildColumnsFollowTheirParentAtEveryDepth) {
  Show();
  for (bool customised : {false, true}) {
    SCOPED_TRACE(customised ? "customised" : "default");
    if (customised) fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
    EXPECT_EQ(fGrid.Columns().State(), customised ? TDBGridColumnsState::csCustomized : TDBGridColumnsState::csDefault);
    ASSERT_EQ(FieldNames(), kAllColumns);
    struct {
      const char16_t* Name;
      const char16_t* Parent;
      int Depth;
      bool Expandable;
    } const cases[] = {
        {u"ID", nullptr, 0, false},
        {u"ADDR", nullptr, 0, true},
        {u"ADDR.STREET", u"ADDR", 1, false},
        {u"ADDR.GEO", u"ADDR", 1, true},
        {u"ADDR.GEO.LAT", u"ADDR.GEO", 2, false},
        {u"ADDR.CITY", u"ADDR", 1, false},
        {u"TAGS", nullptr, 0, true},
        {u"TAGS.TAG2", u"TAGS", 1, false},
        {u"NAME", nullptr, 0, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(StringToUtf8(c.Name));
      TColumn* col = Column(c.Name);
      EXPECT_EQ(col->Field(), fData->FindField(c.Name));
      EXPECT_EQ(col->ParentColumn(), c.Parent ? Column(c.Parent) : nullptr);
      EXPECT_EQ(col->Depth(), c.Depth);
      EXPECT_EQ(col->Expandable(), c.Expandable);
      EXPECT_EQ(col->Expanded(), c.Expandable) << "expanded by default, and only an object column";
      EXPECT_EQ(col->Showing(), !c.Expandable) << "an expanded object shows its children instead";
    }
  }
}

// A collapsed object hides its children at every depth; a hidden object hides them as well.
TEST_F(DBGridObjectFieldsTest, CollapsedOrHiddenParentsHideTheirChildren) {
  Show();
  Column(u"ADDR")->SetExpanded(false);
  EXPECT_TRUE(Column(u"ADDR")->Showing());
  for (const char16_t* child : {u"ADDR.STREET", u"ADDR.GEO", u"ADDR.GEO.LAT", u"ADDR.CITY"}) {
    SCOPED_TRACE(StringToUtf8(child));
    EXPECT_FALSE(Column(child)->Showing());
    EXPECT_EQ(Column(child)->Width(), -1);
    EXPECT_GT(Column(child)->RealWidth(), 0);
    EXPECT_LE(fGrid.GetColWidths(RawCol(child)), 0) << "no room on the screen";
  }
  EXPECT_TRUE(Column(u"ADDR.GEO")->Expanded()) << "the child's own flag stays";
  Column(u"ADDR")->SetExpanded(true);
  Column(u"ADDR")->SetVisible(false);
  EXPECT_FALSE(Column(u"ADDR.GEO.LON")->Visible());
  EXPECT_TRUE(Column(u"ADDR.GEO.LON")->VisibleFlag());
  EXPECT_FALSE(Column(u"ADDR.GEO.LON")->Showing());
  EXPECT_TRUE(Column(u"TAGS.TAG1")->Showing());
}

// The title rows: one more than the deepest showing column in an object view, one otherwise,
// none without titles; the fixed rows follow.
TEST_F(DBGridObjectFieldsTest, TitleRowsFollowTheDeepestShowingColumn) {
  Show();
  struct {
    bool CollapseGeo, CollapseAddr, Titles;
    int TitleOffset;
  } const cases[] = {
      {false, false, true, 3},
      {true, false, true, 2},
      {true, true, true, 2},  // TAGS still shows its children
      {false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.CollapseGeo << c.CollapseAddr << c.Titles);
    Column(u"ADDR.GEO")->SetExpanded(!c.CollapseGeo);
    Column(u"ADDR")->SetExpanded(!c.CollapseAddr);
    fGrid.SetOptions(c.Titles ? fGrid.Options() | DBGridOpt(dgTitles) : fGrid.Options() & ~DBGridOpt(dgTitles));
    EXPECT_EQ(fGrid.TitleOffset(), c.TitleOffset);
    EXPECT_EQ(fGrid.FixedRows(), c.TitleOffset);
    EXPECT_EQ(fGrid.RowCount(), c.TitleOffset + 1);
  }
  Column(u"ADDR")->SetExpanded(false);
  Column(u"TAGS")->SetExpanded(false);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgTitles));
  EXPECT_EQ(fGrid.TitleOffset(), 1) << "every object collapsed";
  // Not an object view: one title row whatever the columns.
  Column(u"ADDR")->SetExpanded(true);
  fData->Close();
  fData->SetObjectView(false);
  fData->Open();
  ASSERT_EQ(FieldNames(), kAllColumns);
  EXPECT_EQ(fGrid.TitleOffset(), 1);
}

// Each title level is as high as the tallest title font of a column at that depth needs, and
// an object column's level has room for its expand button.
TEST_F(DBGridObjectFieldsTest, TitleLevelsTakeTheHeightOfTheirOwnFonts) {
  Show();
  ASSERT_EQ(fGrid.TitleOffset(), 3);
  const int level1 = fGrid.GetRowHeights(1);
  EXPECT_EQ(fGrid.GetRowHeights(2), level1) << "the same title font";
  EXPECT_GE(fGrid.GetRowHeights(0), nx_widgets::ScrollBarSize());
  EXPECT_GE(level1, nx_widgets::ScrollBarSize());
  TFont big = Column(u"ADDR.GEO.LAT")->Title().Font();
  big.Height *= 3;
  Column(u"ADDR.GEO.LAT")->Title().SetFont(big);
  EXPECT_GT(fGrid.GetRowHeights(2), level1 + 10) << "the deepest level grows with its font";
  EXPECT_EQ(fGrid.GetRowHeights(1), level1) << "the other levels keep theirs";
  EXPECT_EQ(fGrid.GetRowHeights(3), fGrid.DefaultRowHeight()) << "the data row";
}

// With several title rows a title cell stands for the cells its title covers: an object's
// title spans its children's columns on its own row, a leaf title reaches down through the
// rows below its depth, the indicator corner is one piece.
TEST_F(DBGridObjectFieldsTest, TitleCellsCoverTheirWholeTitle) {
  Show();
  ASSERT_EQ(fGrid.TitleOffset(), 3);
  const int street = RawCol(u"ADDR.STREET"), city = RawCol(u"ADDR.CITY"), lat = RawCol(u"ADDR.GEO.LAT"),
            lon = RawCol(u"ADDR.GEO.LON"), id = RawCol(u"ID");
  struct {
    int Col, Row;
    TGridRect Expected;
  } const cases[] = {
      {0, 1, TGridRect(0, 0, 0, 2)},                 // the indicator corner
      {street, 0, TGridRect(street, 0, city, 0)},    // ADDR over its children
      {lat, 1, TGridRect(lat, 1, lon, 1)},           // GEO over LAT and LON
      {id, 2, TGridRect(id, 0, id, 2)},              // a leaf title through every row
      {street, 2, TGridRect(street, 1, street, 2)},  // down from its own depth
      {lat, 2, TGridRect(lat, 2, lat, 2)},
      {id, 3, TGridRect(id, 3, id, 3)},  // a data cell is itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Col << "," << c.Row);
    TGridRect got = fGrid.CellToGridRect(TGridCoord{c.Col, c.Row});
    // An open object's own column takes no room; its title may start at it or at its first child.
    if (got.Left == c.Expected.Left - 1 && !fGrid.Columns()[got.Left - fGrid.IndicatorOffset()]->Showing()) ++got.Left;
    EXPECT_EQ(got, c.Expected);
  }
  // One title row: every cell is itself.
  Column(u"ADDR")->SetExpanded(false);
  Column(u"TAGS")->SetExpanded(false);
  ASSERT_EQ(fGrid.TitleOffset(), 1);
  EXPECT_EQ(fGrid.CellToGridRect(TGridCoord{0, 0}), TGridRect(0, 0, 0, 0));
  EXPECT_EQ(fGrid.CellToGridRect(TGridCoord{id, 0}), TGridRect(id, 0, id, 0));
}

// A click on the expand button of an object's title opens or closes it; a click elsewhere on
// the title does not.
TEST_F(DBGridObjectFieldsTest, TheExpandButtonTogglesTheObject) {
  Show();
  Column(u"ADDR")->SetExpanded(false);
  Column(u"TAGS")->SetExpanded(false);
  ASSERT_EQ(fGrid.TitleOffset(), 1);
  const TRect title = TitleRect(u"ADDR", 0);
  ClickAt(title.Left + 4, (title.Top + title.Bottom) / 2);
  EXPECT_FALSE(Column(u"ADDR")->Expanded()) << "beside the button";
  ClickExpandButton(u"ADDR", 0);
  EXPECT_TRUE(Column(u"ADDR")->Expanded());
  EXPECT_EQ(fGrid.TitleOffset(), 3);
  EXPECT_GT(fGrid.GetColWidths(RawCol(u"ADDR.STREET")), 0);
  // The open object's button is at the right of the title over its children.
  ClickExpandButton(u"ADDR.GEO.LAT", 1);
  EXPECT_FALSE(Column(u"ADDR.GEO")->Expanded());
  EXPECT_EQ(fGrid.TitleOffset(), 2);
  ClickExpandButton(u"ADDR.STREET", 0);
  EXPECT_FALSE(Column(u"ADDR")->Expanded());
  EXPECT_EQ(fGrid.TitleOffset(), 1);
  EXPECT_LE(fGrid.GetColWidths(RawCol(u"ADDR.STREET")), 0);
}

// The current column leaves an object that opens for its first child, and a child whose
// object closes for the object; the keys pass over the columns that do not show.
TEST_F(DBGridObjectFieldsTest, TheCurrentColumnFollowsOpeningAndClosing) {
  Show();
  Column(u"ADDR")->SetExpanded(false);
  Column(u"TAGS")->SetExpanded(false);
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fGrid.SelectedField(), fAddr) << "the closed object is a column of its own";
  ClickExpandButton(u"ADDR", 0);
  ASSERT_TRUE(Column(u"ADDR")->Expanded());
  EXPECT_EQ(fGrid.SelectedField(), fData->FindField(u"ADDR.STREET"));
  const std::vector<const char16_t*> rightwards = {u"ADDR.GEO.LAT", u"ADDR.GEO.LON", u"ADDR.CITY", u"TAGS", u"NAME"};
  for (const char16_t* next : rightwards) {
    TUserInput::PressKey(VK_RIGHT);
    EXPECT_EQ(fGrid.SelectedField(), fData->FindField(next)) << StringToUtf8(next);
  }
  for (int i = 0; i < 3; ++i) TUserInput::PressKey(VK_LEFT);
  ASSERT_EQ(fGrid.SelectedField(), fData->FindField(u"ADDR.GEO.LON"));
  ClickExpandButton(u"ADDR.STREET", 0);
  EXPECT_FALSE(Column(u"ADDR")->Expanded());
  EXPECT_EQ(fGrid.SelectedField(), fAddr) << "back to the closed object";
  // A column that stays showing stays current while the title rows change.
  TUserInput::PressKey(VK_END);
  ASSERT_EQ(fGrid.SelectedField(), fData->FindField(u"NAME"));
  ClickExpandButton(u"ADDR", 0);
  ASSERT_EQ(fGrid.TitleOffset(), 3);
  EXPECT_EQ(fGrid.SelectedField(), fData->FindField(u"NAME"));
  EXPECT_EQ(fGrid.Row(), fGrid.TitleOffset()) << "on the record";
}

// The picture: three title levels, the captions on their levels, each object's caption with
// its button at the right end of its span, and a leaf title reaching down to the data.
TEST_F(DBGridObjectFieldsTest, TitlesPaintOnTheirLevels) {
  Show();
  const TSurface open = nx_widgets::RenderToSurface(fGrid);
  // No line across ID's title between its rows: one cell from the top down to the data.
  const TRect idTop = fGrid.CellRect(RawCol(u"ID"), 0), idBottom = fGrid.CellRect(RawCol(u"ID"), 2);
  const int x = (idTop.Left + idTop.Right) / 2;
  const nx_graphics::TPixel inside = open.Pixel(x, idTop.Bottom - 3);
  for (int y = idTop.Bottom - 3; y < idBottom.Bottom - 3; ++y) EXPECT_EQ(open.Pixel(x, y), inside) << y;
  // The button strip of ADDR's title differs from its closed form (the arrow turns).
  const TRect addr = TitleRect(u"ADDR.STREET", 0);
  const int b = nx_widgets::ScrollBarSize();
  Column(u"ADDR")->SetExpanded(false);
  const TSurface closed = nx_widgets::RenderToSurface(fGrid);
  const TRect addrClosed = TitleRect(u"ADDR", 0);
  int differing = 0, dark = 0;
  for (int dy = 3; dy < std::min(addr.Height(), addrClosed.Height()) - 3; ++dy)
    for (int dx = 3; dx < b - 3; ++dx) {
      const nx_graphics::TPixel p = open.Pixel(addr.Right - b + dx, addr.Top + dy);
      const nx_graphics::TPixel q = closed.Pixel(addrClosed.Right - b + dx, addrClosed.Top + dy);
      differing += p != q;
      dark += (p & 0xFF) < 0x60;
    }
  EXPECT_GT(dark, 0) << "an arrow in the open object's button";
  EXPECT_GT(differing, 0) << "pointing the other way when closed";
}

// A user's column moved takes every column under it along, grandchildren included, in order.
TEST_F(DBGridObjectFieldsTest, AMovedObjectColumnTakesItsWholeTreeAlong) {
  Show();
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  Column(u"ADDR")->SetIndex(10);
  EXPECT_EQ(FieldNames(),
            (std::vector<String>{u"ID", u"TAGS", u"TAGS.TAG1", u"TAGS.TAG2", u"NAME", u"ADDR", u"ADDR.STREET",
                                 u"ADDR.GEO", u"ADDR.GEO.LAT", u"ADDR.GEO.LON", u"ADDR.CITY"}));
  EXPECT_EQ(Column(u"ADDR.GEO.LON")->ParentColumn(), Column(u"ADDR.GEO"));
  Column(u"ADDR")->SetIndex(0);
  EXPECT_EQ(FieldNames(), (std::vector<String>{u"ADDR", u"ADDR.STREET", u"ADDR.GEO", u"ADDR.GEO.LAT", u"ADDR.GEO.LON",
                                               u"ADDR.CITY", u"ID", u"TAGS", u"TAGS.TAG1", u"TAGS.TAG2", u"NAME"}));
  EXPECT_EQ(fGrid.TitleOffset(), 3);
  // The open object's own column takes no room: Home and Ctrl+Left go to its first child.
  TUserInput::PressKey(VK_END);
  TUserInput::PressKey(VK_HOME);
  EXPECT_EQ(fGrid.SelectedField(), fData->FindField(u"ADDR.STREET"));
  TUserInput::PressKey(VK_END);
  TUserInput::PressKey(VK_LEFT, nx_widgets::ssCtrl);
  EXPECT_EQ(fGrid.SelectedField(), fData->FindField(u"ADDR.STREET"));
}

// The grid's own columns follow the fields: moving an object's column moves the object's
// fields, the fields under it with them, and the columns are built again in that order.
TEST_F(DBGridObjectFieldsTest, AMovedDefaultObjectColumnMovesTheFieldsUnderIt) {
  Show();
  ASSERT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  Column(u"ADDR")->SetIndex(10);
  const std::vector<String> moved = {u"ID",           u"TAGS",         u"TAGS.TAG1",   u"TAGS.TAG2",
                                     u"NAME",         u"ADDR",         u"ADDR.STREET", u"ADDR.GEO",
                                     u"ADDR.GEO.LAT", u"ADDR.GEO.LON", u"ADDR.CITY"};
  EXPECT_EQ(FieldNames(), moved);
  std::vector<String> fields;
  for (TField* f : fData->Fields()) fields.push_back(f->FullName());
  EXPECT_EQ(fields, moved);
  EXPECT_EQ(Column(u"ADDR.CITY")->ParentColumn(), Column(u"ADDR"));
  // A plain column moved right over an object goes past the object's children.
  Column(u"ID")->SetIndex(1);
  EXPECT_EQ(FieldNames()[0], u"TAGS");
  EXPECT_EQ(FieldNames()[3], u"ID");
  EXPECT_EQ(Column(u"TAGS.TAG2")->ParentColumn(), Column(u"TAGS"));
}

// A title dragged by the user: on an object's level the whole object moves, and a column
// stays among the columns of its own parent.
TEST_F(DBGridObjectFieldsTest, DraggedTitlesMoveWholeObjectsWithinTheirParent) {
  Show();
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  auto drag = [this](TRect AFrom, TRect ATo) {
    const int y = (AFrom.Top + AFrom.Bottom) / 2;
    const int x = AFrom.Left + 6;
    TUserInput::MouseDown(fGrid, x, y);
    for (int step = 1; step <= 4; ++step) {
      TUserInput::MouseMove(fGrid, x + (ATo.Left + ATo.Width() / 2 - x) * step / 4, y);
      fApp.AdvanceClock(60);
    }
    TUserInput::MouseUp(fGrid, ATo.Left + ATo.Width() / 2, y);
    fApp.AdvanceClock(1000);
    fApp.ProcessMessages();
  };
  // ADDR's title over its children, dropped on NAME: the whole address goes after NAME.
  drag(TitleRect(u"ADDR.STREET", 0), fGrid.CellRect(RawCol(u"NAME"), 0));
  EXPECT_EQ(FieldNames(),
            (std::vector<String>{u"ID", u"TAGS", u"TAGS.TAG1", u"TAGS.TAG2", u"NAME", u"ADDR", u"ADDR.STREET",
                                 u"ADDR.GEO", u"ADDR.GEO.LAT", u"ADDR.GEO.LON", u"ADDR.CITY"}));
  // LAT dragged far right stays within GEO: it goes after LON, not past CITY.
  drag(fGrid.CellRect(RawCol(u"ADDR.GEO.LAT"), 2), fGrid.CellRect(RawCol(u"ADDR.CITY"), 2));
  EXPECT_EQ(FieldNames(),
            (std::vector<String>{u"ID", u"TAGS", u"TAGS.TAG1", u"TAGS.TAG2", u"NAME", u"ADDR", u"ADDR.STREET",
                                 u"ADDR.GEO", u"ADDR.GEO.LON", u"ADDR.GEO.LAT", u"ADDR.CITY"}));
  EXPECT_EQ(Column(u"ADDR.GEO.LAT")->ParentColumn(), Column(u"ADDR.GEO"));
}

// A column's width is taken from its own title levels, not from an object's title above it.
TEST_F(DBGridObjectFieldsTest, SizingOnlyBelowAnObjectsTitle) {
  Show();
  const int street = RawCol(u"ADDR.STREET");
  const int width = fGrid.GetColWidths(street);
  auto dragDivider = [&](int ARow) {
    const TRect cell = fGrid.CellRect(street, ARow);
    const int y = (cell.Top + cell.Bottom) / 2;
    TUserInput::MouseDown(fGrid, cell.Right, y);
    TUserInput::MouseMove(fGrid, cell.Right + 15, y);
    TUserInput::MouseMove(fGrid, cell.Right + 30, y);
    TUserInput::MouseUp(fGrid, cell.Right + 30, y);
    fApp.AdvanceClock(1000);
  };
  dragDivider(0);  // inside ADDR's title
  EXPECT_EQ(fGrid.GetColWidths(street), width);
  dragDivider(1);  // STREET's own title
  EXPECT_EQ(fGrid.GetColWidths(street), width + 30);
}

// Tab stops only on the columns that show; an object's cell takes no typing.
TEST_F(DBGridObjectFieldsTest, TabAndTypingOverObjectColumns) {
  Show();
  const std::vector<const char16_t*> tabs = {u"ADDR.STREET", u"ADDR.GEO.LAT", u"ADDR.GEO.LON", u"ADDR.CITY",
                                             u"TAGS.TAG1",   u"TAGS.TAG2",    u"NAME"};
  for (const char16_t* next : tabs) {
    TUserInput::PressKey(VK_TAB);
    EXPECT_EQ(fGrid.SelectedField(), fData->FindField(next)) << StringToUtf8(next);
  }
  TUserInput::PressKey(VK_HOME);
  Column(u"ADDR")->SetExpanded(false);
  TUserInput::PressKey(VK_TAB);
  ASSERT_EQ(fGrid.SelectedField(), fAddr) << "the closed object shows and takes the tab";
  TUserInput::TypeText(u"x");
  TUserInput::PressKey(VK_F2);
  TUserInput::TypeText(u"y");
  EXPECT_EQ(fData->State(), dsBrowse) << "an object's value is not typed";
  TUserInput::PressKey(VK_TAB);
  EXPECT_EQ(fGrid.SelectedField(), fTags->Fields(0)) << "the open array's first child";
}

// An object's title over its children shows the object's own caption, not a child's.
TEST_F(DBGridObjectFieldsTest, AnObjectsTitleShowsItsOwnCaption) {
  Show();
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  const TRect span = TitleRect(u"ADDR.STREET", 0);
  auto spanPixels = [&] {
    const TSurface picture = nx_widgets::RenderToSurface(fGrid);
    std::vector<nx_graphics::TPixel> pixels;
    for (int y = span.Top; y < span.Bottom; ++y)
      for (int x = span.Left; x < span.Right - nx_widgets::ScrollBarSize(); ++x) pixels.push_back(picture.Pixel(x, y));
    return pixels;
  };
  const auto before = spanPixels();
  Column(u"ADDR.STREET")->Title().SetCaption(u"Ulica");
  Column(u"ADDR.CITY")->Title().SetCaption(u"Mesto");
  EXPECT_EQ(spanPixels(), before) << "the children's captions are on their own row";
  Column(u"ADDR")->Title().SetCaption(u"Adresa");
  EXPECT_NE(spanPixels(), before) << "the object's caption";
  EXPECT_EQ(TitleRect(u"ADDR.STREET", 0), span);
}

}  // namespace object_fields_test
}  // namespace dbgrid_test
