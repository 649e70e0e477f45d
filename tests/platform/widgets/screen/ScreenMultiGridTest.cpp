// The multi-line grid on a real X server: a two-line layout of records with the header,
// painted from its row images, shows on the screen what its headless rendering draws.
#include "adopted/nal/mt/MtMemDS.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace screen_test {
namespace {

using ScreenMultiGridTest = ScreenTest;

TEST_F(ScreenMultiGridTest, TheScreenShowsTheHeadlessRendering) {
  NX_SKIP_WITHOUT_SCREEN();
  TOwnedPtr<TMtMemoryData> table(NxCreate<TMtMemoryData>(nullptr));
  table->FieldDefs().Add(u"ID", ftInteger);
  table->FieldDefs().Add(u"NAME", ftWideString, 20);
  table->Open();
  for (int i = 1; i <= 6; ++i) table->AppendRecord({Variant(i), Variant(u"Row " + IntToStr(i))});
  table->First();
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  TForm form(nullptr);
  form.SetBounds(40, 40, 320, 180);
  nx_nvcl::TNxMultiGrid grid(&form);
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 320, 180);
  for (int c = 0; c < 2; ++c) {
    auto* column = new nx_nvcl::TNxMultiGridColumn(&form);
    column->SetName(c == 0 ? u"CID" : u"CNAME");
    column->SetFieldName(c == 0 ? u"ID" : u"NAME");
    column->SetCaption(c == 0 ? u"Číslo" : u"Názov");
    column->SetLine(c);
    column->SetWidth(120);
    grid.AddColumn(column);
  }
  grid.SetDataSource(&source);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)); })) << "the form did not show";
  Settle();
  EXPECT_TRUE(ScreenShowsRendering(form, "multigrid"));
  grid.SetDataSource(nullptr);
}

}  // namespace
}  // namespace screen_test
