// The visual mode on a screen of 144 dots per inch, headless: the driver's forms, made at 96,
// follow the screen's scale as a whole (the form, its rows and buttons, the font they are
// written in), a label keeps the width of its text, and the navigator's glyphs grow with
// their buttons.
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaPropertiesForm.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/drivers/homebank/sk_TarvoBanka/TarvoHeadlessModule.h"
#include "tests/support/TempFolder.h"

namespace tarvo_visual_scale_test {

TEST(TarvoVisualScale, AtOneAndAHalfTimesTheDesignsResolutionTheFormsAndGlyphsFollow) {
  tarvo_test::THeadlessModule module(nullptr, std::string(), 144);
  EXPECT_EQ(nx_graphics::DefaultFontData().Height, -17);
  {
    TOwnedPtr<TNxTarvoBankaPropertiesDialog> model = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    model->LoadingProperties(*params);
    auto* form = NxCreate<TNxTarvoBankaPropertiesForm>(nullptr, *model);
    struct TFree {
      TNxTarvoBankaPropertiesForm* Form;
      ~TFree() { TObject::Free(Form); }
    } freeForm{form};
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

}  // namespace tarvo_visual_scale_test
