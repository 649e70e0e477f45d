// The data grid in a form: a column's own pop-up menu over its cells, and the form stream's
// "Columns" entry (written only for customised columns, read back whole).
#include "platform/classes/ComponentStreams.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

namespace dbgrid_test {
namespace form_test {

class DBGridFormTest : public DBGridTest {};

TEST_F(DBGridFormTest, AColumnsPopupMenuOpensOverItsCells) {
  Open(5);
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  nx_widgets::TPopupMenu menu(nullptr);
  fGrid.Columns().Items(1)->SetPopupMenu(&menu);
  // The grid's own menu opens only where no column menu takes the right click.
  nx_widgets::TPopupMenu gridMenu(nullptr);
  fGrid.SetPopupMenu(&gridMenu);
  const TRect data = fGrid.CellRect(2, 2);
  const TRect title = fGrid.CellRect(2, 0);
  const TRect other = fGrid.CellRect(1, 2);
  struct TCase {
    const char* Name;
    TRect Cell;
    bool AutoPopup;
    int Opened;
  };
  const TCase cases[] = {{"data cell", data, true, 1},
                         {"title cell", title, true, 1},
                         {"a column without a menu", other, true, 0},
                         {"no automatic pop-up", data, false, 0}};
  for (const TCase& c : cases) {
    menu.SetAutoPopup(c.AutoPopup);
    const int before = menu.PopupCount();
    const int gridBefore = gridMenu.PopupCount();
    const int x = c.Cell.Left + 5, y = c.Cell.Top + 5;
    nx_widgets::TUserInput::MouseDown(fGrid, x, y, nx_widgets::TMouseButton::mbRight);
    nx_widgets::TUserInput::MouseUp(fGrid, x, y, nx_widgets::TMouseButton::mbRight);
    EXPECT_EQ(menu.PopupCount() - before, c.Opened) << c.Name;
    EXPECT_EQ(gridMenu.PopupCount() - gridBefore, 1 - c.Opened) << c.Name;
    if (c.Opened) {
      EXPECT_EQ(menu.PopupComponent(), &fGrid) << c.Name;
      EXPECT_EQ(menu.PopupPoint(), nx_widgets::ClientToScreen(fGrid, TPoint{x, y})) << c.Name;
    }
    fApp.AdvanceClock(1000);
  }
  fGrid.Columns().Items(1)->SetPopupMenu(nullptr);
  fGrid.SetPopupMenu(nullptr);
}

TEST_F(DBGridFormTest, TheColumnsEntryOfTheFormStream) {
  Open(3);
  // Default columns: no entry.
  {
    TMemoryStream m;
    TComponentWriter w(m);
    fGrid.DefineProperties(w);
    EXPECT_EQ(m.Size(), 0);
  }
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  fGrid.Columns().Items(0)->SetWidth(77);
  fGrid.Columns().Items(1)->Title().SetCaption(u"Meno");
  TMemoryStream m;
  {
    TComponentWriter w(m);
    w.WriteRootComponent(fGrid, u"G", nullptr);
  }
  TNVclDBGrid other(nullptr);
  other.Columns().Add()->SetFieldName(u"stale");
  m.SetPosition(0);
  TComponentReader(m).ReadRootComponent(other);
  ASSERT_EQ(other.Columns().Count(), 2);
  EXPECT_EQ(other.Columns().Items(0)->FieldName(), u"ID");
  EXPECT_EQ(other.Columns().Items(0)->RealWidth(), 77);
  EXPECT_EQ(other.Columns().Items(1)->Title().Caption(), u"Meno");
  EXPECT_EQ(other.Columns().State(), TDBGridColumnsState::csCustomized);
}

// Doubling the scale: the indicator, the assigned fonts that were not copied from their
// defaults, the title font apart from the grid's, and the widths through the grid base.
TEST_F(DBGridFormTest, AChangeOfScale) {
  Open(3);
  fGrid.Columns().SetState(TDBGridColumnsState::csCustomized);
  TColumn* sized = fGrid.Columns().Items(0);
  TColumn* plain = fGrid.Columns().Items(1);
  TFont font = fGrid.Font();
  font.Height = -11;
  sized->SetFont(font);
  sized->SetWidth(80);
  TFont title = fGrid.Font();
  title.Height = -13;
  title.Style = 1;
  fGrid.SetTitleFont(title);
  const int indicator = fGrid.IndicatorWidth();
  fGrid.ChangeScale(2, 1);
  EXPECT_EQ(fGrid.IndicatorWidth(), 2 * indicator);
  EXPECT_EQ(sized->Font().Height, -22);
  EXPECT_EQ(plain->AssignedValues() & cvFont, 0);
  EXPECT_EQ(fGrid.TitleFont().Height, -26);
  EXPECT_EQ(sized->Width(), 160);  // the grid base's widths, which the columns follow
}

// The editor's steps on a lookup column, as the in-place list takes them.
class TLookupGrid : public TNVclDBGrid {
 public:
  using TNVclDBGrid::TNVclDBGrid;
  void PickListItemsOf(TStrings& AItems) { FetchPickListItems(Col(), Row(), AItems); }
  TEditStyle EditStyle() { return FetchEditStyle(Col(), Row()); }
  // The chosen text stored and posted: the editor may modify, keeps the text, the link posts.
  bool PostText(const String& AText) {
    if (!EditorCanModify()) return false;
    StoreEditText(Col(), Row(), AText);
    DataLink().PostData();
    return true;
  }
};

// A lookup column: its list holds the lookup dataset's results, and the chosen one sets the
// key field of the record.
TEST_F(DBGridFormTest, ALookupColumnSetsTheKeyField) {
  TOwnedPtr<TMtMemoryData> names = NumberedTable(3);
  fTable.reset(NxCreate<TMtMemoryData>(nullptr));
  auto* ref = new TIntegerField;
  ref->SetFieldName(u"REF");
  ref->SetDataSet(fTable.get());
  auto* name = new TWideStringField;
  name->SetFieldName(u"REF_NAME");
  name->SetSize(20);
  name->SetFieldKind(fkLookup);
  name->SetLookupDataSet(names.get());
  name->KeyFields = u"REF";
  name->LookupKeyFields = u"ID";
  name->LookupResultField = u"NAME";
  name->SetDataSet(fTable.get());
  fTable->Open();
  fTable->AppendRecord({Variant(1)});
  fTable->First();
  fSource.SetDataSet(fTable.get());
  TLookupGrid grid(nullptr);
  grid.SetOptions(grid.Options() | DBGridOpt(dgEditing));
  grid.SetDataSource(&fSource);
  Place(grid, 300, 200);
  grid.SetSelectedField(name);
  EXPECT_EQ(grid.EditStyle(), TEditStyle::esPickList);
  TStringList items;
  grid.PickListItemsOf(items);
  EXPECT_EQ(items.Count(), 3);
  EXPECT_EQ(items[2], u"Row 3");
  ASSERT_TRUE(grid.PostText(u"Row 3"));
  EXPECT_EQ(ref->AsInteger(), 3);
  EXPECT_EQ(names->FieldByName(u"ID")->AsInteger(), 1);  // the lookup dataset did not move
  fTable->Cancel();
  grid.SetDataSource(nullptr);
}

}  // namespace form_test
}  // namespace dbgrid_test
