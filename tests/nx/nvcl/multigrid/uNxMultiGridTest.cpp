// The multi-line grid control: layouts built from the columns' places, the row geometry
// (elastic widths, line heights with row lines, the default row height), the row count, the
// visible-line filter with its menu and hidden columns freed meanwhile, column resizing, the
// default column widths, options, framework messages and the vertical bar; the data link's
// modified flag and reset, and the layout sinks.
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"

namespace multigrid_test {
namespace control_test {

using nx_widgets::TUserInput;

class MultiGridControlTest : public MultiGridTest {};

TEST_F(MultiGridControlTest, LayoutsRunFromZeroToTheLargestLayout) {
  AddColumn(u"ID", 2, 0, 0);
  AddColumn(u"NAME", 0, 0, 1);
  AddColumn(u"AMOUNT", 0, 0, 0);
  ASSERT_EQ(fGrid.LayoutCount(), 3);
  EXPECT_EQ(fGrid.GetLayouts(1)->GetCount(), 0);
  EXPECT_EQ(fGrid.GetLayouts(3), nullptr);
  EXPECT_EQ(fGrid.GetLayouts(-1), nullptr);
  // Sorted by line and order within the layout.
  EXPECT_EQ(fGrid.GetLayouts(0)->GetItem(0)->FieldName(), u"AMOUNT");
  EXPECT_EQ(fGrid.GetLayouts(0)->GetItem(1)->FieldName(), u"NAME");
  EXPECT_EQ(fGrid.GetLayouts(2)->GetItem(0)->FieldName(), u"ID");
}

TEST_F(MultiGridControlTest, ElasticColumnsTakeTheRestOfTheirLine) {
  Place(300, 200);
  TNxMultiGridColumn* fixed = AddColumn(u"ID", 0, 0, 0, 50);
  TNxMultiGridColumn* first = AddColumn(u"NAME", 0, 0, 1, 40);
  TNxMultiGridColumn* second = AddColumn(u"AMOUNT", 0, 0, 2, 60);
  first->SetElastic(true);
  second->SetElastic(true);
  EXPECT_FALSE(second->Elastic());
  EXPECT_EQ(second->Width(), 60);
  // Row width less the others (each + 1 for the column lines) and the gap.
  const int expected = fGrid.RowWidth() - (50 + 1) - (60 + 1) - 1 - fGrid.GapSize();
  EXPECT_EQ(first->Width(), expected);
  EXPECT_EQ(first->Left(), 51);
  EXPECT_EQ(second->Left(), 51 + expected + 1);
  // A line already wider than the row leaves the elastic column 3 pixels.
  fixed->SetWidth(1000);
  EXPECT_EQ(first->Width(), 3);
}

TEST_F(MultiGridControlTest, LineHeightsWithRowLinesAndTheDefaultRowHeight) {
  Place(300, 200);
  EXPECT_EQ(fGrid.RowHeight(), 22);  // no columns
  {
    TNxDisplaySettingsOverride compact(1, false);
    fGrid.CalcLayouts();
    EXPECT_EQ(fGrid.RowHeight(), 17);
    TNxMultiGrid fresh(nullptr);
    EXPECT_EQ(fresh.RowHeight(), 17);
  }
  fGrid.CalcLayouts();
  EXPECT_EQ(fGrid.RowHeight(), 22);
  TNxMultiGridColumn* top = AddColumn(u"ID", 0, 0, 0);
  TNxMultiGridColumn* bottom = AddColumn(u"NAME", 0, 2, 0);
  top->SetHeight(30);
  bottom->SetHeight(30);
  EXPECT_EQ(fGrid.RowHeight(), 30 + 30 + 2);
  EXPECT_EQ(top->Top(), 0);
  EXPECT_EQ(bottom->Top(), 31);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goRowLines));
  EXPECT_EQ(fGrid.RowHeight(), 60);
  EXPECT_EQ(bottom->Top(), 30);
}

// Column extents a stored form may carry: the columns keep what they store, the layout holds
// each extent within the largest place and the running sums within the largest pixel sum,
// the row image within a surface's side and the editor within the grid.
TEST_F(MultiGridControlTest, ExtremeColumnExtentsKeepTheLayoutWithinItsBounds) {
  constexpr int kPlace = nx_graphics::kMaxPlace;
  Open(3);
  Place(300, 200);
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 0, INT_MAX);
  TNxMultiGridColumn* name = AddColumn(u"NAME", 0, 0, 1, INT_MAX);
  TNxMultiGridColumn* rest = AddColumn(u"AMOUNT", 0, 0, 2, 40);
  TNxMultiGridColumn* second = AddColumn(u"DAY", 0, 1, 0, 50);
  TNxMultiGridColumn* third = AddColumn(u"NAME", 0, 2, 0, 50);
  rest->SetElastic(true);
  for (TNxMultiGridColumn* c : {id, second, third}) c->SetHeight(INT_MAX);
  EXPECT_EQ(id->Width(), INT_MAX);
  EXPECT_EQ(id->Height(), INT_MAX);
  EXPECT_EQ(name->Left(), kPlace + 1);
  EXPECT_EQ(rest->Left(), 2 * (kPlace + 1));
  EXPECT_EQ(rest->Width(), 3);  // the line is far wider than the row
  EXPECT_EQ(second->Top(), kPlace + 1);
  EXPECT_EQ(third->Top(), 2 * (kPlace + 1));
  EXPECT_EQ(fGrid.RowHeight(), 3 * kPlace + 2);
  EXPECT_EQ(fGrid.RowCount(), -1);  // no row fits: 200 div (3 x place + 3) - 1
  EXPECT_EQ(fGrid.ActiveRows().Height(), nx_graphics::kMaxSurfaceSide);
  fGrid.SetEditMode(true);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  ASSERT_NE(fGrid.InplaceEdit(), nullptr);
  EXPECT_LE(fGrid.InplaceEdit()->Width(), fGrid.ClientWidth());
  EXPECT_LE(fGrid.InplaceEdit()->Height(), fGrid.ClientHeight());
  // Lines enough to pass the largest pixel sum: the row is held there.
  for (int line = 3; line < 70; ++line) AddColumn(u"ID", 0, line, 0, 20)->SetHeight(INT_MAX);
  EXPECT_EQ(fGrid.RowHeight(), nx_graphics::kMaxPixelSum);
  EXPECT_EQ(fColumns.back()->Top(), nx_graphics::kMaxPixelSum);
  fGrid.Repaint();
  fApp.ProcessMessages();
  EXPECT_LE(fGrid.InplaceEdit()->Height(), fGrid.ClientHeight());
}

TEST_F(MultiGridControlTest, TheRowCountFollowsTheHeight) {
  Place(300, 100);
  EXPECT_EQ(fGrid.RowHeight(), 22);
  EXPECT_EQ(fGrid.RowCount(), 100 / 23 - 1);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goHeaders));
  EXPECT_EQ(fGrid.RowCount(), 100 / 23);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goRowLines));
  EXPECT_EQ(fGrid.RowCount(), 100 / 22);
  fGrid.SetBounds(0, 0, 300, 230);
  EXPECT_EQ(fGrid.RowCount(), 10);
  Open(20);
  EXPECT_EQ(fGrid.DataRowCount(), 10);
  EXPECT_EQ(fGrid.DataLink().BufferCount(), 10);
}

TEST_F(MultiGridControlTest, TheVisibleLineFilterAndItsMenu) {
  TNxMultiGridColumn* a = AddColumn(u"ID", 0, 0, 0);
  TNxMultiGridColumn* b = AddColumn(u"NAME", 0, 1, 0);
  TNxMultiGridColumn* c = AddColumn(u"AMOUNT", 1, 0, 0);
  Open(3);
  Place(300, 200);
  EXPECT_EQ(fGrid.MaxLine(), 1);
  fGrid.SetVisibleLine(1);
  EXPECT_EQ(fGrid.ColumnCount(), 1);
  EXPECT_EQ(fGrid.GetColumn(0), b);
  EXPECT_EQ(fGrid.HiddenColumns().GetCount(), 2);
  EXPECT_EQ(a->Grid(), nullptr);
  EXPECT_EQ(fGrid.MaxLine(), 1);
  // A column added meanwhile on another line waits in the hidden list.
  auto* d = new TNxMultiGridColumn(&fForm);
  d->SetLine(0);
  fGrid.AddColumn(d);
  EXPECT_EQ(fGrid.HiddenColumns().GetCount(), 3);

  // A right click on the header's gap opens the menu: one entry per line and the whole row,
  // the shown line checked; Down three times and Enter choose the whole row.
  std::vector<std::string> entries;
  menu_test::PlayMenuSteps({[&](nx_widgets::TMenuSession& s) {
                              nx_widgets::TMenuPopup* p = s.Current();
                              for (int i = 0; i < p->ItemCount(); ++i) {
                                const nx_widgets::TMenuItem* item = fGrid.VisibleLinePopupMenu().Items()->Items(i);
                                entries.push_back(StringToUtf8(nx_widgets::StripHotkey(p->ItemControls(i).Entry().Caption)) +
                                                  (item->Checked() ? " (x)" : ""));
                              }
                              TUserInput::PressKey(VK_DOWN);
                            },
                            menu_test::MenuKey(VK_DOWN), menu_test::MenuKey(VK_DOWN), menu_test::MenuKey(VK_RETURN)});
  TUserInput::MouseDown(fGrid, 2, 2, nx_widgets::TMouseButton::mbRight);
  TUserInput::MouseUp(fGrid, 2, 2, nx_widgets::TMouseButton::mbRight);
  fApp.ProcessMessages();
  nx_widgets::SetMenuSessionHook(nullptr);
  EXPECT_EQ(entries, (std::vector<std::string>{"1. časť riadku", "2. časť riadku (x)", "Celý riadok"}));
  EXPECT_EQ(fGrid.VisibleLine(), -1);
  EXPECT_EQ(fGrid.ColumnCount(), 4);
  EXPECT_EQ(fGrid.HiddenColumns().GetCount(), 0);
  EXPECT_EQ(c->Grid(), &fGrid);
  EXPECT_EQ(fGrid.MaxLine(), 1);
}

// Columns freed while the visible-line filter keeps them hidden (hidden by the filter, or
// added while another line is shown) leave the grid's hidden list: the grid paints, lists
// its widths, shows every line again and goes without reaching them.
TEST_F(MultiGridControlTest, HiddenColumnsThatAreFreedLeaveTheGrid) {
  AddColumn(u"ID", 0, 0, 0, 40);
  TNxMultiGridColumn* name = AddColumn(u"NAME", 0, 1, 0, 50);
  TNxMultiGridColumn* amount = AddColumn(u"AMOUNT", 0, 2, 0, 60);
  Open(3);
  Place(300, 200);
  fGrid.SetVisibleLine(1);
  auto* frame = new TComponent(nullptr);
  auto* day = new TNxMultiGridColumn(frame);
  day->SetName(u"DAY9");
  day->SetFieldName(u"DAY");
  day->SetLine(3);
  fGrid.AddColumn(day);
  ASSERT_EQ(fGrid.HiddenColumns().GetCount(), 3);
  ASSERT_EQ(fGrid.MaxLine(), 3);

  TObject::Free(amount);
  TObject::Free(frame);
  EXPECT_EQ(fGrid.HiddenColumns().GetCount(), 1);
  EXPECT_EQ(fGrid.MaxLine(), 1);
  EXPECT_EQ(fGrid.ColumnWidthsToText(), u"NAME1=50;ID0=40;");
  fGrid.Invalidate();
  fApp.ProcessMessages();
  fGrid.SetVisibleLine(-1);
  EXPECT_EQ(fGrid.HiddenColumns().GetCount(), 0);
  ASSERT_EQ(fGrid.ColumnCount(), 2);
  EXPECT_EQ(fGrid.GetColumn(1), name);
  // Hidden again, one is left for the grid to free when it goes.
  fGrid.SetVisibleLine(1);
  EXPECT_EQ(fGrid.HiddenColumns().GetCount(), 1);
}

TEST_F(MultiGridControlTest, ResizingAColumnAndItsRefusals) {
  Place(400, 200);
  TNxMultiGridColumn* a0 = AddColumn(u"ID", 0, 0, 0, 50);
  TNxMultiGridColumn* b0 = AddColumn(u"NAME", 0, 0, 1, 60);
  TNxMultiGridColumn* a1 = AddColumn(u"ID", 1, 0, 0, 50);  // aligned with a0 in layout 1
  fGrid.ResizeColumn(a0, 50, false);
  EXPECT_EQ(a0->Width(), 50);
  fGrid.ResizeColumn(a0, 2, false);  // below 3: refused
  EXPECT_EQ(a0->Width(), 50);
  // Mode 1 (no elastic column): the aligned column of the other layout follows...
  fGrid.ResizeColumn(a0, 70, false);
  EXPECT_EQ(a0->Width(), 70);
  EXPECT_EQ(a1->Width(), 70);
  EXPECT_EQ(b0->Left(), 71);
  // ...unless the same layout only is asked.
  fGrid.ResizeColumn(a0, 80, true);
  EXPECT_EQ(a0->Width(), 80);
  EXPECT_EQ(a1->Width(), 70);
  // Growing past the right limit is refused.
  b0->SetWidth(500);
  fGrid.ResizeColumn(a0, 90, true);
  EXPECT_EQ(a0->Width(), 80);
  // Mode 2: the elastic column with a right neighbour gives the neighbour the difference.
  b0->SetWidth(60);
  TNxMultiGridColumn* c0 = AddColumn(u"AMOUNT", 0, 0, 2, 40);
  b0->SetElastic(true);
  fGrid.ResizeColumn(b0, b0->Width() + 10, true);
  EXPECT_EQ(c0->Width(), 30);
  // Mode 3 refused when the neighbour would fall below 3.
  TNxMultiGridColumn* d0 = AddColumn(u"DAY", 0, 0, 3, 4);
  const int before = c0->Width();
  fGrid.ResizeColumn(c0, before + 5, true);
  EXPECT_EQ(c0->Width(), before);
  EXPECT_EQ(d0->Width(), 4);
}

TEST_F(MultiGridControlTest, DefaultColumnWidthsAreRestoredByName) {
  TNxMultiGridColumn* a = AddColumn(u"ID", 0, 0, 0, 50);
  TNxMultiGridColumn* b = AddColumn(u"NAME", 0, 0, 1, 60);
  fGrid.Loaded();
  EXPECT_EQ(fGrid.DefaultSetting(), a->Name() + u"=50;" + b->Name() + u"=60;");
  a->SetWidth(10);
  b->SetWidth(20);
  fGrid.ApplyColumnWidthsText(u"nobody=99;");
  EXPECT_EQ(a->Width(), 10);
  fGrid.RestoreFromDefaultSetting();
  EXPECT_EQ(a->Width(), 50);
  EXPECT_EQ(b->Width(), 60);
}

TEST_F(MultiGridControlTest, OptionsMessagesAndTheScrollBar) {
  EXPECT_EQ(fGrid.Options(), 1023);
  Open(30);
  Place(300, 100);
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  fGrid.SelectedRows().AddItem(fTable->GetBookmark());
  fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goCancelOnExit));  // not a layout bit
  EXPECT_EQ(fGrid.SelectedRows().Count(), 1);
  fGrid.SetOptions(fGrid.Options() & ~GridOption(TNxMultiGridOption::goMultiSelect));
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);

  // The framework's read-only switch of a control asks the grid, which switches itself.
  EXPECT_TRUE(CFxCtrls::SetReadOnly(&fGrid, true));
  EXPECT_TRUE(fGrid.ReadOnly());
  EXPECT_TRUE(CFxCtrls::SetReadOnly(&fGrid, false));
  EXPECT_FALSE(fGrid.ReadOnly());

  fGrid.HandleNeeded();
  fApp.ProcessMessages();
  fGrid.Repaint();
  const nx_widgets::TScrollInfo& info = fGrid.ScrollInfo(nx_widgets::SB_VERT);
  EXPECT_EQ(info.Min, 1);
  EXPECT_EQ(info.Page, fGrid.RowCount());
  EXPECT_EQ(info.Max, 30 + fGrid.RowCount() - 1);
  EXPECT_EQ(info.Pos, 1);
  fTable->MoveBy(5);
  fGrid.Repaint();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Pos, 6);
  fGrid.ActiveRows().Rows(0)->Bitmap();
  fGrid.Perform(NXM_SITEHANDEDBACK);
  EXPECT_EQ(fGrid.ActiveRows().RowObjectCount(), 0);
}

// ---- link and sinks

class TCountingSink : public TNxGridEventCustomSink {
 public:
  int Calls = 0;
  void ColumnLayoutChanged() override { ++Calls; }
};

TEST_F(MultiGridControlTest, SinksHearEveryRebuildOncePerRegistration) {
  TCountingSink sink;
  fGrid.AddSink(&sink);
  fGrid.AddSink(&sink);
  AddColumn(u"ID", 0, 0, 0);
  EXPECT_EQ(sink.Calls, 2);
  fGrid.RemoveSink(&sink);
  sink.Calls = 0;
  fGrid.RebuildLayouts();
  EXPECT_EQ(sink.Calls, 1);
  fGrid.RemoveSink(&sink);
  fGrid.RemoveSink(&sink);  // absent: nothing
  fGrid.RebuildLayouts();
  EXPECT_EQ(sink.Calls, 1);
  TNxGridEventCustomSink base;
  EXPECT_THROW(base.ColumnLayoutChanged(), EAbstractError);
}

// Without an edit started through the grid a reset cancels the dataset's edit. (With one, typed
// into the editor, see ALinkResetKeepsTheTypedTextForThePost.)
TEST_F(MultiGridControlTest, TheLinkResetsByItsModifiedFlag) {
  Open(3);
  Place(300, 200);
  TNxGridLink& link = fGrid.DataLink();
  EXPECT_TRUE(link.VisualControl());  // the link of a visual control
  fTable->Edit();
  ASSERT_FALSE(link.IsModified());
  link.Reset();
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_FALSE(link.InUpdateData());
}

TEST_F(MultiGridControlTest, ADisabledLinkTellsTheGridNothingUntilEnabledAgain) {
  Open(10);
  AddColumn(u"ID", 0, 0, 0);
  Place(300, 200);
  fGrid.Repaint();
  TNxGridLink& link = fGrid.DataLink();
  ASSERT_GT(fGrid.ActiveRows().RowObjectCount(), 0);
  const int rowObjects = fGrid.ActiveRows().RowObjectCount();
  link.SetEnabled(false);
  fTable->Next();
  fTable->Next();
  EXPECT_EQ(fGrid.RowIndex(), 0);  // not told
  EXPECT_EQ(fGrid.ActiveRows().RowObjectCount(), rowObjects);
  link.SetEnabled(true);  // one dataset change: the rows are loaded again
  EXPECT_EQ(fGrid.RowIndex(), 2);
  // No row keeps its image (the editor on the current row may have asked rows for their layout).
  for (int i = 0; i < fGrid.ActiveRows().RowObjectCount(); ++i) EXPECT_FALSE(fGrid.ActiveRows().Rows(i)->HasBitmap()) << i;
}

}  // namespace control_test
}  // namespace multigrid_test
