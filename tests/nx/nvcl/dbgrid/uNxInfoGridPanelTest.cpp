// The grid information panel: the texts of its summary (records, no records, filtered), the
// selected part after its gap, the automatic width, and the record-count button of a paging
// dataset; pictures of the usual states.
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"

#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <limits>

namespace info_grid_panel_test {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_widgets::TForm;

class InfoGridPanelTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 420, 40);
    fPanel = new TNxInfoGridPanel(&fForm);
    fPanel->SetParent(&fForm);
    fPanel->SetLeft(4);
    fPanel->SetTop(4);
    fForm.ShowForm();
  }
  // What the summary shows: description | current | divider | total.
  String Summary() {
    return fPanel->LabelSummaryDesc()->Caption() + u"|" + fPanel->ActualLabel()->Caption() + u"|" +
           fPanel->LabelSummaryDividerDesc()->Caption() + u"|" + fPanel->AllLabel()->Caption();
  }
  int Right(TControl* AControl) { return AControl->Left() + AControl->Width(); }

  TForm fForm{nullptr};
  TNxInfoGridPanel* fPanel = nullptr;
};

TEST_F(InfoGridPanelTest, SummaryTextsFollowTheCounts) {
  // A new panel: the total's caption with zeros, nothing selected.
  EXPECT_EQ(Summary(), u" Celkom: |0 |z |0 ");
  EXPECT_FALSE(fPanel->SelectedPanel()->Visible());
  EXPECT_FALSE(fPanel->RecordCountButton()->Visible());
  EXPECT_EQ(fPanel->RecordCountButton()->Name(), u"btnRecordCount");
  EXPECT_EQ(fPanel->SelectedCount(), 0);
  fPanel->SetAllCount(0);
  EXPECT_EQ(Summary(), u" Žiadne záznamy|||");
  fPanel->SetActual(7);  // no records: the position stays 0
  EXPECT_EQ(fPanel->Actual(), 0);
  fPanel->SetAllCount(120);
  fPanel->SetActual(5);
  EXPECT_EQ(Summary(), u" Záznam: |5 |z |120 ");
  EXPECT_EQ(fPanel->Actual(), 5);
  fPanel->SetActual(5);
  EXPECT_EQ(Summary(), u" Záznam: |5 |z |120 ");
  EXPECT_FALSE(fPanel->ShowHint());
  // Filtered: the next count shows "???" and the panel's hint.
  fPanel->SetFiltered(true);
  fPanel->SetAllCount(0);
  EXPECT_EQ(Summary(), u"|???||");
  // Read as the window layer reads any control's hint when the mouse rests on it.
  const nx_widgets::TControl& control = *fPanel;
  EXPECT_EQ(control.Hint(), u"Spôsob filtrovania zoznamu neumožňuje zobraziť\r\npočet záznamov a aktuálnu pozíciu.");
  EXPECT_TRUE(control.ShowHint());
  EXPECT_FALSE(control.ParentShowHint());
  // A count given while filtered is still shown as the total.
  fPanel->SetAllCount(35);
  EXPECT_EQ(Summary(), u"|???||35 ");
}

TEST_F(InfoGridPanelTest, LayoutAndAutomaticWidth) {
  fPanel->SetAllCount(120);
  fPanel->SetActual(5);
  TNCLLabel* desc = fPanel->LabelSummaryDesc();
  EXPECT_EQ(desc->Left(), 5);
  EXPECT_EQ(fPanel->ActualLabel()->Left(), Right(desc) + 2);
  EXPECT_EQ(fPanel->LabelSummaryDividerDesc()->Left(), Right(fPanel->ActualLabel()) + 2);
  EXPECT_EQ(fPanel->LabelSummaryDividerDesc()->Top(), desc->Top());
  EXPECT_EQ(fPanel->AllLabel()->Left(), Right(fPanel->LabelSummaryDividerDesc()) + 2);
  EXPECT_EQ(desc->Top(), (25 - desc->Height()) / 2);
  const int summary = Right(fPanel->AllLabel()) + 2;
  EXPECT_EQ(fPanel->SummaryPanel()->Width(), summary);
  EXPECT_EQ(fPanel->Width(), summary);
  EXPECT_TRUE(fPanel->ActualLabel()->Font().Style & nx_graphics::fsBold);
  EXPECT_FALSE(desc->Font().Style & nx_graphics::fsBold);

  fPanel->SetMultiSelect(true);
  fPanel->SetSelectedCount(3);
  ASSERT_TRUE(fPanel->SelectedPanel()->Visible());
  EXPECT_EQ(fPanel->LabelSelectedDesc()->Caption(), u" Označené: ");
  EXPECT_EQ(fPanel->SelectedLabel()->Caption(), u"3 ");
  EXPECT_EQ(fPanel->SpacePanel()->Left(), summary);
  EXPECT_EQ(fPanel->SpacePanel()->Width(), 5);
  EXPECT_EQ(fPanel->SelectedPanel()->Left(), summary + 5);
  EXPECT_EQ(fPanel->SelectedPanel()->Width(), Right(fPanel->SelectedLabel()) + 2);
  EXPECT_EQ(fPanel->Width(), summary + 5 + fPanel->SelectedPanel()->Width());
  fPanel->SetSelectedCount(0);
  EXPECT_FALSE(fPanel->SelectedPanel()->Visible());
  EXPECT_FALSE(fPanel->SpacePanel()->Visible());
  EXPECT_EQ(fPanel->Width(), summary);
  // Leaving multi-select hides a shown selected part.
  fPanel->SetSelectedCount(2);
  fPanel->SetMultiSelect(false);
  EXPECT_FALSE(fPanel->SelectedPanel()->Visible());
  EXPECT_EQ(fPanel->Width(), summary);
  // Without AutoSize the width stays.
  fPanel->SetAutoSize(false);
  fPanel->SetWidth(300);
  fPanel->SetAllCount(123456);
  EXPECT_EQ(fPanel->Width(), 300);
}

TEST_F(InfoGridPanelTest, PagingShowsTheRecordCountButton) {
  bool paging = true;
  Integer count = 120, position = 5;
  fPanel->OnIsPagingDataSet = [&] { return paging; };
  fPanel->OnRecordCount = [&] { return count; };
  fPanel->OnRecordPosition = [&] { return position; };
  fPanel->SetAllCount(500);
  fPanel->InitRecordCountButtonCaption();
  TNxButton* button = fPanel->RecordCountButton();
  EXPECT_EQ(fPanel->AllCount(), 0);
  EXPECT_FALSE(fPanel->SummaryPanel()->Visible());
  ASSERT_TRUE(button->Visible());
  EXPECT_EQ(button->Caption(), u"Počet záznamov");
  EXPECT_EQ(button->Hint(), u"Zobrazí počet záznamov v databáze vyhovujúcich vybranému filtru.");
  EXPECT_EQ(fPanel->Width(), button->Width());
  fPanel->SetActual(9);
  EXPECT_EQ(fPanel->Actual(), 0);
  const int before = button->Width();
  fPanel->UpdateRecordCount();
  EXPECT_EQ(button->Caption(), u"Záznam: 5 z 120");
  EXPECT_NE(button->Width(), before);
  EXPECT_EQ(fPanel->Width(), button->Width());
  count = 0;
  fPanel->UpdateRecordCount();
  EXPECT_EQ(button->Caption(), u"Žiadne záznamy");
  // No events: a count of 0.
  fPanel->OnRecordCount = nullptr;
  fPanel->InitRecordCountButtonCaption();
  TUserInput::Click(*button, 5, 5);
  EXPECT_EQ(button->Caption(), u"Žiadne záznamy");
  // Selected rows beside the button; a later non-paging count leaves the summary hidden
  // until the selected part is shown again.
  fPanel->SetSelectedCount(2);
  EXPECT_TRUE(button->Visible());
  EXPECT_EQ(fPanel->SpacePanel()->Left(), button->Width());
  paging = false;
  fPanel->SetSelectedCount(0);
  fPanel->SetAllCount(10);
  EXPECT_FALSE(fPanel->SummaryPanel()->Visible());
  fPanel->SetSelectedCount(1);
  EXPECT_TRUE(fPanel->SummaryPanel()->Visible());
  EXPECT_FALSE(button->Visible());
}

// Marked records refresh the summary: while filtered it shows "???" whatever the total; a
// total of 0 without a filter reads as no records; multi-select alone shows nothing.
TEST_F(InfoGridPanelTest, MarkedRecordsRefreshTheSummary) {
  fPanel->SetMultiSelect(true);
  EXPECT_FALSE(fPanel->SelectedPanel()->Visible());
  fPanel->SetAllCount(120);
  fPanel->SetActual(5);
  fPanel->SetFiltered(true);
  EXPECT_EQ(Summary(), u" Záznam: |5 |z |120 ") << "the filter shows at the next update";
  fPanel->SetSelectedCount(2);
  EXPECT_EQ(Summary(), u"|???||");
  fPanel->SetFiltered(false);
  fPanel->SetAllCount(0);
  fPanel->SetFiltered(true);
  fPanel->SetSelectedCount(3);
  EXPECT_EQ(Summary(), u"|???||") << "filtered counts as records";
  fPanel->SetFiltered(false);
  fPanel->SetSelectedCount(4);
  EXPECT_EQ(Summary(), u" Žiadne záznamy|||");
  EXPECT_EQ(fPanel->SelectedLabel()->Caption(), u"4 ");
}

TEST_F(InfoGridPanelTest, LoadedHidesTheSelectedPart) {
  fPanel->SetAllCount(10);
  fPanel->SetSelectedCount(4);
  ASSERT_TRUE(fPanel->SelectedPanel()->Visible());
  fPanel->Loaded();
  EXPECT_FALSE(fPanel->SelectedPanel()->Visible());
  EXPECT_EQ(fPanel->SelectedCount(), 0);
  EXPECT_EQ(fPanel->Width(), fPanel->SummaryPanel()->Width());
}

TEST_F(InfoGridPanelTest, GoldenStates) {
  fPanel->SetAllCount(120);
  fPanel->SetActual(5);
  fPanel->SetMultiSelect(true);
  fPanel->SetSelectedCount(3);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*fPanel), "nx_info_grid_panel"));
  fPanel->SetSelectedCount(0);
  fPanel->SetAllCount(0);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*fPanel), "nx_info_grid_panel_empty"));
}

TEST_F(InfoGridPanelTest, ExtremeCountsAndTheSelectedPartWithoutMultiSelect) {
  EXPECT_EQ(fPanel->Height(), 25);
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  constexpr Integer kMin = std::numeric_limits<Integer>::min();
  // The selected part shows for any positive count, multi-select or not, and the summary
  // follows the stored total (none yet: no records).
  fPanel->SetSelectedCount(kMax);
  EXPECT_TRUE(fPanel->SelectedPanel()->Visible());
  EXPECT_TRUE(fPanel->SpacePanel()->Visible());
  EXPECT_EQ(fPanel->SelectedLabel()->Caption(), u"2147483647 ");
  EXPECT_EQ(Summary(), u" Žiadne záznamy|||");
  fPanel->SetSelectedCount(kMin);
  EXPECT_FALSE(fPanel->SelectedPanel()->Visible());
  EXPECT_EQ(fPanel->SelectedCount(), kMin);
  fPanel->SetAllCount(kMax);
  fPanel->SetActual(kMin);
  EXPECT_EQ(Summary(), u" Záznam: |-2147483648 |z |2147483647 ");
  EXPECT_EQ(fPanel->Width(), Right(fPanel->AllLabel()) + 2);
  fPanel->SetAllCount(kMin);
  EXPECT_EQ(Summary(), u" Záznam: |-2147483648 |z |-2147483648 ");
  // A taller strip centres the labels again.
  fPanel->SetHeight(41);
  for (TControl* label : {static_cast<TControl*>(fPanel->LabelSummaryDesc()), static_cast<TControl*>(fPanel->ActualLabel()),
                          static_cast<TControl*>(fPanel->AllLabel())})
    EXPECT_EQ(label->Top(), (fPanel->SummaryPanel()->ClientHeight() - label->Height()) / 2);
}

TEST_F(InfoGridPanelTest, TheRecordCountButtonIsAsWideAsItsCaption) {
  Integer count = 120, position = 5, asked = 0;
  fPanel->OnIsPagingDataSet = [] { return true; };
  fPanel->OnRecordCount = [&] { return ++asked, count; };
  fPanel->OnRecordPosition = [&] { return position; };
  // Hidden: nothing is asked.
  fPanel->UpdateRecordCount();
  EXPECT_EQ(asked, 0);
  fPanel->SetAllCount(0);
  fPanel->InitRecordCountButtonCaption();
  TNxButton* button = fPanel->RecordCountButton();
  ASSERT_TRUE(button->Visible());
  auto captionWidth = [&](const String& ACaption) {
    nx_nvcl::TNxLabel measure(nullptr);
    measure.SetAutoSize(true);
    nx_graphics::TFont font = measure.Font();
    font.Name = u"MS Shell Dlg 2";
    measure.SetFont(font);
    measure.SetCaption(ACaption);
    return measure.Width() + 1 + 23;
  };
  EXPECT_EQ(button->Width(), captionWidth(u"Počet záznamov"));
  TUserInput::Click(*button, 5, 5);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(button->Caption(), u"Záznam: 5 z 120");
  EXPECT_EQ(button->Width(), captionWidth(u"Záznam: 5 z 120"));
  EXPECT_EQ(fPanel->Width(), button->Width());
  count = std::numeric_limits<Integer>::max();
  position = std::numeric_limits<Integer>::min();
  TUserInput::Click(*button, 5, 5);
  EXPECT_EQ(button->Caption(), u"Záznam: -2147483648 z 2147483647");
  EXPECT_EQ(fPanel->Width(), button->Width());
}

// Multi-select switched off while already off leaves a shown selected part; a position
// with no records while filtered shows "???"; with records while filtered it shows its
// number and the emptied total stays empty.
TEST_F(InfoGridPanelTest, MultiSelectOffAgainKeepsTheSelectedPartAndAFilteredPositionShowsItsNumber) {
  fPanel->SetAllCount(10);
  fPanel->SetSelectedCount(3);
  ASSERT_TRUE(fPanel->SelectedPanel()->Visible());
  fPanel->SetMultiSelect(false);  // already off: nothing
  EXPECT_TRUE(fPanel->SelectedPanel()->Visible());
  fPanel->SetMultiSelect(true);
  EXPECT_TRUE(fPanel->SelectedPanel()->Visible());
  fPanel->SetSelectedCount(-4);
  EXPECT_FALSE(fPanel->SelectedPanel()->Visible());
  EXPECT_FALSE(fPanel->SpacePanel()->Visible());
  // No records yet, filtered: a position shows the filtered texts.
  fPanel->SetAllCount(0);
  fPanel->SetFiltered(true);
  fPanel->SetActual(4);
  EXPECT_EQ(fPanel->Actual(), 0);
  EXPECT_EQ(Summary(), u"|???||");
  // Position with records but filtered.
  fPanel->SetFiltered(false);
  fPanel->SetAllCount(50);
  fPanel->SetFiltered(true);
  fPanel->SetActual(9);
  EXPECT_EQ(fPanel->Actual(), 9);
  EXPECT_EQ(Summary(), u"|9 ||");
}

}  // namespace info_grid_panel_test
