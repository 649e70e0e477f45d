// The multi-line grid on a real X server: a two-line record edited by keys typed through the
// server by xdotool (the name replaced, Tab to the next cell, Down to the next record) as the
// headless tests type them; the screenshot of the form equals its headless rendering.
#include "tests/nx/nvcl/MultiGridTestSupport.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace multigrid_test {
namespace screen_edit_test {

class MultiGridScreenTest : public screen_test::ScreenTest {
 protected:
  void TearDown() override {
    if (fGrid) fGrid->SetDataSource(nullptr);
    fGrid.reset();
    fForm.reset();
    fSource.reset();
    fTable.reset();
    ScreenTest::TearDown();
  }
  TNxMultiGridColumn* AddColumn(const String& AField, const String& ACaption, int ALine, int AOrder, int AWidth) {
    auto* c = new TNxMultiGridColumn(fForm.get());
    c->SetName(u"col" + AField);
    c->SetFieldName(AField);
    c->SetCaption(ACaption);
    c->SetLayout(0);
    c->SetLine(ALine);
    c->SetOrder(AOrder);
    c->SetWidth(AWidth);
    fGrid->AddColumn(c);
    return c;
  }

  TOwnedPtr<TMtMemoryData> fTable;
  std::unique_ptr<TDataSource> fSource;
  std::unique_ptr<TForm> fForm;
  std::unique_ptr<TNxMultiGrid> fGrid;
};

TEST_F(MultiGridScreenTest, ATwoLineRecordEditedByKeysAsTheHeadlessRenderingShowsIt) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  fTable = MultiGridTable(3);
  fSource = std::make_unique<TDataSource>(nullptr);
  fSource->SetDataSet(fTable.get());
  fForm = std::make_unique<TForm>(nullptr);
  fForm->SetBounds(40, 40, 380, 200);
  fGrid = std::make_unique<TNxMultiGrid>(nullptr);
  fGrid->SetDataSource(fSource.get());
  AddColumn(u"ID", u"Číslo", 0, 0, 60);
  TNxMultiGridColumn* name = AddColumn(u"NAME", u"Názov", 0, 1, 140);
  AddColumn(u"AMOUNT", u"Suma", 1, 0, 90);
  AddColumn(u"DAY", u"Dátum", 1, 1, 140);
  fGrid->SetParent(fForm.get());
  fGrid->SetBounds(0, 0, 360, 180);
  fForm->SetActiveControl(fGrid.get());
  fForm->ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(*fForm)) && fX->InputFocus() == XWindow(*fForm); }))
      << "the form did not get the keyboard focus";
  fGrid->SetEditMode(true);
  fGrid->SetSelectedColumn(name);
  ASSERT_TRUE(PumpUntil([&] { return fGrid->InplaceEdit() && fGrid->InplaceEdit()->Focused(); }))
      << "the editor did not take the focus";
  fGrid->InplaceEdit()->SelectAll();

  XDoTool({"type", "--delay", "20", "Upraveny"});
  ASSERT_TRUE(PumpUntil([&] { return fGrid->InplaceEdit()->Text() == u"Upraveny"; }))
      << StringToUtf8(fGrid->InplaceEdit()->Text());
  XDoTool({"key", "--delay", "20", "Tab"});
  ASSERT_TRUE(PumpUntil([&] { return fGrid->SelectedColumn() != name; })) << "Tab did not move on";
  EXPECT_TRUE(ScreenShowsRendering(*fForm, "multigrid_screen_edited"));

  XDoTool({"key", "--delay", "20", "Down"});
  ASSERT_TRUE(PumpUntil([&] { return fTable->RecNo() == 2; })) << "Down did not move to the next record";
  EXPECT_TRUE(ScreenShowsRendering(*fForm, "multigrid_screen_next_record"));
  // Leaving the record posted the typed name.
  fTable->First();
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Upraveny");
}

}  // namespace screen_edit_test
}  // namespace multigrid_test
