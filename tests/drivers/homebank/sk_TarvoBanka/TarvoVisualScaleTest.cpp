// The visual mode on a screen of 144 dots per inch, headless: the driver's forms, made at 96,
// follow the screen's scale as a whole (the form, its rows and buttons, the font they are
// written in), a label keeps the width of its text, the navigator's glyphs grow with
// their buttons, the file grid's scroll bars, row indicator and sort mark with the screen,
// and so do the buttons inside the properties dialog's folder edits and combo box.
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaPropertiesForm.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "tests/drivers/homebank/sk_TarvoBanka/TarvoHeadlessModule.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace tarvo_visual_scale_test {

using nx_graphics::TRect;

// The properties dialog made for fresh settings, freed with the holder.
struct TFreshPropertiesForm {
  TOwnedPtr<TNxTarvoBankaPropertiesDialog> Model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
  TNxTarvoBankaPropertiesForm* Form = nullptr;
  TFreshPropertiesForm() {
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    Model->LoadingProperties(*params);
    Form = NxCreate<TNxTarvoBankaPropertiesForm>(nullptr, *Model);
  }
  ~TFreshPropertiesForm() { TObject::Free(Form); }
  TFreshPropertiesForm(const TFreshPropertiesForm&) = delete;
  TFreshPropertiesForm& operator=(const TFreshPropertiesForm&) = delete;
};

TEST(TarvoVisualScale, AtOneAndAHalfTimesTheDesignsResolutionTheFormsAndGlyphsFollow) {
  tarvo_test::THeadlessModule module(nullptr, std::string(), 144);
  EXPECT_EQ(nx_graphics::DefaultFontData().Height, -17);
  {
    TFreshPropertiesForm fresh;
    TNxTarvoBankaPropertiesForm* form = fresh.Form;
    // The client area of 389 x 397 at 96.
    EXPECT_EQ(form->ClientWidth(), 584);
    EXPECT_EQ(form->ClientHeight(), 596);
    // The bottom row's buttons of 75 x 25, once.
    EXPECT_EQ(form->btnOK->Width(), 113);
    EXPECT_EQ(form->btnOK->Height(), 38);
    EXPECT_EQ(form->pnBottom->Height(), 50);
    // A row: the extension's edit of 41 right after its label, which keeps its text's width.
    form->pgcMain->SetActivePage(form->tabImport);
    const nx_nvcl::TNCLLabel& label = *form->lblImportFileNaming;
    EXPECT_EQ(label.Width(), const_cast<nx_nvcl::TNCLLabel&>(label).TextSize().cx);
    EXPECT_EQ(form->edImportFileNaming->Width(), 62);
    EXPECT_EQ(form->edImportFileNaming->Left(), label.Left() + label.Width() + 12);
  }
  nx_test::TTempFolder folder("tarvo_visual_scale");
  TOwnedPtr<nx_nvcl::TNxFileSelectionDialog> dialog(nx_nvcl::PrepareFileSelectionDialog(
      u"Vyberte súbor výpisu.", Utf8ToString(folder.Native()), u"*.ABO", nullptr, String(), nullptr));
  EXPECT_EQ(dialog->ClientWidth(), 660);
  EXPECT_EQ(dialog->ClientHeight(), 383);
  // The file name's column stays as wide as its field's 30 characters in the screen's font.
  const nx_nvcl::TColumn& name = *dialog->grdList->Columns().Items(0);
  EXPECT_EQ(name.AssignedValues() & nx_nvcl::cvWidth, 0);
  EXPECT_EQ(name.Width(), name.DefaultWidth());
  nx_nvcl::TNxDBNavigator& navigator = *dialog->dbNavigator;
  EXPECT_EQ(navigator.BtnMoveWidth(), 36);
  // The find button's picture: four glyphs of 24 pixels.
  const nx_nvcl::TNxNavButton& find = *navigator.GetButton(nx_nvcl::nxnbFind);
  EXPECT_EQ(find.Glyph().Height(), 24);
  EXPECT_EQ(find.Glyph().Width(), 96);
}

// The ink of a rectangle of a picture: the bounding box of its pixels that differ from the
// rectangle's most common colour, and the columns holding any of them.
struct TInk {
  TRect Box{0, 0, 0, 0};
  std::vector<int> Columns;
};

TInk InkIn(const nx_graphics::TSurface& APicture, const TRect& ARect) {
  std::map<nx_graphics::TPixel, int> counts;
  for (int y = ARect.Top; y < ARect.Bottom; ++y)
    for (int x = ARect.Left; x < ARect.Right; ++x) ++counts[APicture.Pixel(x, y)];
  nx_graphics::TPixel background{};
  int most = -1;
  for (const auto& [pixel, count] : counts)
    if (count > most) most = count, background = pixel;
  TInk ink;
  bool any = false;
  for (int x = ARect.Left; x < ARect.Right; ++x) {
    bool column = false;
    for (int y = ARect.Top; y < ARect.Bottom; ++y) {
      if (APicture.Pixel(x, y) == background) continue;
      column = true;
      if (!any) ink.Box = TRect{x, y, x + 1, y + 1};
      any = true;
      ink.Box.Left = std::min(ink.Box.Left, x);
      ink.Box.Top = std::min(ink.Box.Top, y);
      ink.Box.Right = std::max(ink.Box.Right, x + 1);
      ink.Box.Bottom = std::max(ink.Box.Bottom, y + 1);
    }
    if (column) ink.Columns.push_back(x);
  }
  return ink;
}

// The file-selection dialog's grid at 96 and at 144 dpi: its scroll bars, the row indicator's
// triangle and the sorted column's mark in its title grow with the screen, as its rows do.
TEST(TarvoVisualScale, TheFileGridsScrollBarsIndicatorAndSortMarkFollowTheScreen) {
  nx_test::TTempFolder folder("tarvo_visual_scale_grid");
  // More files than the grid shows at once: the vertical bar is there.
  for (int i = 0; i < 40; ++i) folder.Write("vypis_" + std::to_string(100 + i) + ".abo", "x");
  struct TMeasure {
    int Bar = 0;
    TRect Indicator{0, 0, 0, 0};
    TRect Mark{0, 0, 0, 0};
  };
  auto measure = [&](int ADpi) {
    tarvo_test::THeadlessModule module(nullptr, std::string(), ADpi);
    TOwnedPtr<nx_nvcl::TNxFileSelectionDialog> dialog(nx_nvcl::PrepareFileSelectionDialog(
        u"Vyberte súbor výpisu.", Utf8ToString(folder.Native()), u"*.ABO", nullptr, String(), nullptr));
    dialog->ShowForm();
    nx_nvcl::TNxDBGrid& grid = *dialog->grdList;
    const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(grid);
    if (const char* keep = std::getenv("NX_TEST_KEEP_PICTURES"))
      nx_widgets::RenderToPng(*dialog, Utf8ToString(std::string(keep) + "/file_grid_" + std::to_string(ADpi) + ".png"));
    TMeasure m;
    const nx_widgets::TScrollBarParts bar = grid.ScrollBarParts(nx_widgets::SB_VERT);
    m.Bar = bar.Bar.Width();
    EXPECT_EQ(bar.FirstArrow.Height(), m.Bar);
    const TRect client = grid.ClientRectInWindow();
    auto inWindow = [&](TRect ARect) {
      ARect.Left += client.Left, ARect.Right += client.Left, ARect.Top += client.Top, ARect.Bottom += client.Top;
      return ARect;
    };
    // The current row's indicator: the triangle alone inside the cell's raised frame.
    TRect indicator = inWindow(grid.CellRect(0, grid.Row()));
    indicator.Left += 1, indicator.Top += 1, indicator.Right -= 1, indicator.Bottom -= 1;
    m.Indicator = InkIn(picture, indicator).Box;
    // The title of the sorted first column: its text, a gap, then the mark; the cell's own
    // edge lines stay out.
    TRect title = inWindow(grid.CellRect(1, 0));
    title.Left += 2, title.Top += 2, title.Right -= 3, title.Bottom -= 3;
    const TInk ink = InkIn(picture, title);
    // The ink's runs of columns, split where more columns than a letter's spacing are empty.
    const int gap = 3;
    std::vector<std::pair<int, int>> runs;
    for (int x : ink.Columns)
      if (runs.empty() || x - runs.back().second > gap) runs.emplace_back(x, x + 1);
      else runs.back().second = x + 1;
    if (runs.size() < 2) {
      ADD_FAILURE() << "no mark after the title's text at " << ADpi << " dpi";
      return m;
    }
    const TInk mark = InkIn(picture, TRect{runs.back().first, title.Top, runs.back().second, title.Bottom});
    m.Mark = mark.Box;
    return m;
  };
  // At 144 each grows pixel for pixel: 17 to 26, the glyph of 13 to 20 (its triangle of
  // 7 x 9 to 11 x 14), the mark of 7 to 11 (its triangle of 7 x 4 to 11 x 6).
  const struct {
    int Dpi, Bar, IndicatorWidth, IndicatorHeight, MarkWidth, MarkHeight;
  } cases[] = {{96, 17, 7, 9, 7, 4}, {144, 26, 11, 14, 11, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dpi);
    const TMeasure m = measure(c.Dpi);
    EXPECT_EQ(m.Bar, c.Bar);
    EXPECT_EQ(m.Indicator.Width(), c.IndicatorWidth);
    EXPECT_EQ(m.Indicator.Height(), c.IndicatorHeight);
    EXPECT_EQ(m.Mark.Width(), c.MarkWidth);
    EXPECT_EQ(m.Mark.Height(), c.MarkHeight);
  }
}

// The properties dialog in the own look at 96 and at 144 dpi: the folder edit's button and the
// combo box's drop-down button, with their pictures (made for 96 dpi), grow with the screen as
// the dialog does. The folder edit's button is as wide as its image (16, at 144 24) and shows it
// centred: the browse dots, three squares of 2 pixels 2 apart in a row 10 wide and 2 high whose
// top-left is (3, 9) in the image, become a row 15 wide and 3 high at (4, 13). The combo box's
// button is 15 pixels wide inside the 2-pixel inset at the right end (at 144 23) and shows its
// image at its top-left corner: the arrow, 7 wide and 4 high at (5, 6), becomes 11 wide and 6
// high at (7, 9).
TEST(TarvoVisualScale, TheFolderEditsAndTheComboBoxsButtonsGrowWithTheScreen) {
  nx_test::TTempFolder package("tarvo_visual_scale_look");
  std::filesystem::copy(NX_OWN_STYLES_DIR, package.Root() / "Styles", std::filesystem::copy_options::recursive);
  const struct {
    int Dpi;
    int Image;   // the image's side on the screen
    TRect Dots;  // in the image
    int ComboButton;
    TRect Arrow;  // in the image
  } cases[] = {
      {96, 16, TRect{3, 9, 13, 11}, 15, TRect{5, 6, 12, 10}},
      {144, 24, TRect{4, 13, 19, 16}, 23, TRect{7, 9, 18, 15}},
  };
  auto moved = [](const TRect& ARect, int AX, int AY) {
    return TRect{ARect.Left + AX, ARect.Top + AY, ARect.Right + AX, ARect.Bottom + AY};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dpi);
    tarvo_test::THeadlessModule module(nullptr, package.Native(), c.Dpi);
    TFreshPropertiesForm fresh;
    TNxTarvoBankaPropertiesForm* form = fresh.Form;
    form->ShowForm();
    form->pgcMain->SetActivePage(form->tabImport);
    if (const char* keep = std::getenv("NX_TEST_KEEP_PICTURES"))
      nx_widgets::RenderToPng(*form, Utf8ToString(std::string(keep) + "/properties_import_" + std::to_string(c.Dpi) + ".png"));

    nx_nvcl::TNCLEditButton::TGlyph& glyph = *form->edImportPath->Button()->Glyph();
    ASSERT_TRUE(glyph.Showing());
    EXPECT_EQ(glyph.Width(), c.Image);
    EXPECT_EQ(form->edImportPath->Button()->Width(), c.Image);
    const nx_graphics::TSurface button = nx_widgets::RenderToSurface(glyph);
    EXPECT_EQ(InkIn(button, button.BoundsRect()).Box, moved(c.Dots, 0, (glyph.ClientHeight() - c.Image) / 2));

    nx_nvcl::TNxComboBox& combo = *form->cbStatementFileAfterProcess;
    const nx_graphics::TSurface box = nx_widgets::RenderToSurface(combo);
    const TRect client = combo.ClientRect();
    const TRect buttonRect{client.Right - 2 - c.ComboButton, 2, client.Right - 2, client.Bottom - 2};
    EXPECT_EQ(InkIn(box, buttonRect).Box, moved(c.Arrow, buttonRect.Left, buttonRect.Top));
  }
}

}  // namespace tarvo_visual_scale_test
