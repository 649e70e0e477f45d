// A two-page dialog built from the framework's controls: a page control whose first page
// holds edits, a check box and a directory edit and whose second page holds an edit and a
// combo box, above the dialog's bottom row of buttons. The pages are switched by Ctrl+Tab
// and by a page's accelerator; each page is compared with its golden picture, and on an X
// display (Xvfb under make test) the same form on the screen shows what its headless
// rendering draws.
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace nvcl_test {
namespace two_page_dialog_test {

// The dialog, a framework form (its accelerators reach the page control); its controls
// belong to the form.
struct TTwoPageDialog {
  nx_nvcl::TNCLForm Form{nullptr};
  nx_nvcl::TNxPageControl* Pages;
  nx_nvcl::TNxTabSheet* ExportPage;
  nx_nvcl::TNxTabSheet* ImportPage;
  nx_nvcl::TNxEdit* FileName;
  nx_nvcl::TNxDirectoryEdit* Folder;
  nx_nvcl::TNxCheckBox* Overwrite;
  nx_nvcl::TNxEdit* Mask;
  nx_nvcl::TNxComboBox* Encoding;
  nx_nvcl::TNxButton* Ok;
  nx_nvcl::TNxButton* Cancel;
  nx_nvcl::TNxButton* Help;

  template <class C>
  C* Make(TWinControl* AParent, int ALeft, int ATop, int AWidth, int AHeight) {
    auto* c = new C(&Form);
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    return c;
  }
  void Label(TWinControl* AParent, int ATop, const String& ACaption) {
    auto* l = Make<nx_nvcl::TNCLLabel>(AParent, 10, ATop + 3, 110, 17);
    l->SetCaption(ACaption);
  }

  TTwoPageDialog() {
    Form.SetBounds(40, 40, 420, 300);
    Form.SetText(u"Vlastnosti");
    Pages = new nx_nvcl::TNxPageControl(&Form);
    Pages->SetParent(&Form);
    Pages->SetAlign(TAlign::alClient);
    ExportPage = new nx_nvcl::TNxTabSheet(&Form);
    ExportPage->SetText(u"&Export");
    ExportPage->SetPageControl(Pages);
    ImportPage = new nx_nvcl::TNxTabSheet(&Form);
    ImportPage->SetText(u"&Import");
    ImportPage->SetPageControl(Pages);

    Label(ExportPage, 12, u"Súbor:");
    FileName = Make<nx_nvcl::TNxEdit>(ExportPage, 120, 12, 250, 21);
    FileName->SetText(u"prikaz.txt");
    Label(ExportPage, 44, u"Priečinok:");
    Folder = Make<nx_nvcl::TNxDirectoryEdit>(ExportPage, 120, 44, 250, 21);
    Folder->SetText(u"/home/export");
    Overwrite = Make<nx_nvcl::TNxCheckBox>(ExportPage, 120, 78, 250, 17);
    Overwrite->SetCaption(u"Prepísať existujúci súbor");
    Overwrite->SetChecked(true);

    Label(ImportPage, 12, u"Maska:");
    Mask = Make<nx_nvcl::TNxEdit>(ImportPage, 120, 12, 250, 21);
    Mask->SetText(u"*.abo");
    Label(ImportPage, 44, u"Kódovanie:");
    Encoding = Make<nx_nvcl::TNxComboBox>(ImportPage, 120, 44, 250, 21);
    Encoding->SetItems({u"windows-1250", u"UTF-8"});
    Encoding->SetItemIndex(0);

    // The bottom row of a modal dialog: a right-aligned panel of buttons in the bottom panel,
    // sized and lined up by the panel.
    auto* bottom = new nx_nvcl::TNxPanel(&Form);
    bottom->SetAlign(TAlign::alBottom);
    bottom->SetHeight(33);
    bottom->SetParent(&Form);
    auto* buttons = new nx_nvcl::TNxPanel(&Form);
    buttons->SetAlign(TAlign::alRight);
    buttons->SetWidth(260);
    buttons->SetParent(bottom);
    Ok = Make<nx_nvcl::TNxButton>(buttons, 0, 4, 75, 25);
    Ok->SetCaption(u"&OK");
    Ok->SetDefault(true);
    Cancel = Make<nx_nvcl::TNxButton>(buttons, 81, 4, 75, 25);
    Cancel->SetCaption(u"Storno");
    Cancel->SetCancel(true);
    Help = Make<nx_nvcl::TNxButton>(buttons, 162, 4, 75, 25);
    Help->SetCaption(u"Nápoveda");
    bottom->SetBottomInModalDialog(true);
    bottom->BottomInModalDialogAdjust();
    Pages->SetActivePageIndex(0);
  }
};

using TwoPageDialogTest = NvclTest;

TEST_F(TwoPageDialogTest, PagesSwitchByCtrlTabAndByAcceleratorAndPaintAsTheirGoldenPictures) {
  TTwoPageDialog d;
  d.Form.ShowForm();
  d.FileName->SetFocus();
  EXPECT_EQ(d.Pages->ActivePage(), d.ExportPage);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(d.Form), "two_page_dialog_export"));

  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(d.Pages->ActivePage(), d.ImportPage);
  EXPECT_TRUE(d.Mask->Focused()) << "the first control of the page takes the focus";
  EXPECT_TRUE(MatchesGolden(RenderToSurface(d.Form), "two_page_dialog_import"));

  // Alt+E: the accelerator of the first page.
  TUserInput::PressKey('E', ssAlt);
  EXPECT_EQ(d.Pages->ActivePage(), d.ExportPage);
  TUserInput::PressKey('I', ssAlt);
  EXPECT_EQ(d.Pages->ActivePage(), d.ImportPage);
  TUserInput::PressKey(VK_TAB, ssCtrl | ssShift);
  EXPECT_EQ(d.Pages->ActivePage(), d.ExportPage);
  // What the user typed stays with the controls while the pages change.
  d.FileName->SetFocus();
  TUserInput::TypeText(u"x");
  TUserInput::PressKey(VK_TAB, ssCtrl);
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_NE(d.FileName->Text().find(u'x'), String::npos);
  EXPECT_TRUE(d.Overwrite->Checked());
  EXPECT_EQ(d.Encoding->ItemIndex(), 0);
}

// The same dialog on the X display: each page on the screen as the headless rendering draws it.
class TwoPageDialogScreenTest : public screen_test::ScreenTest {};

TEST_F(TwoPageDialogScreenTest, TheScreenShowsEachPageAsTheHeadlessRendering) {
  NX_SKIP_WITHOUT_SCREEN();
  TTwoPageDialog d;
  d.Form.SetActiveControl(d.FileName);
  d.Form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(d.Form)) && fX->InputFocus() == XWindow(d.Form); }))
      << "the form did not get the keyboard focus";
  EXPECT_TRUE(ScreenShowsRendering(d.Form, "two_page_dialog_export"));
  // Ctrl+Tab and the page's accelerator through the X server.
  XDoTool({"key", "--delay", "20", "ctrl+Tab"});
  ASSERT_TRUE(PumpUntil([&] { return d.Pages->ActivePage() == d.ImportPage; }));
  EXPECT_TRUE(ScreenShowsRendering(d.Form, "two_page_dialog_import"));
  XDoTool({"key", "--delay", "20", "alt+e"});
  ASSERT_TRUE(PumpUntil([&] { return d.Pages->ActivePage() == d.ExportPage; }));
  EXPECT_TRUE(ScreenShowsRendering(d.Form, "two_page_dialog_export_again"));
}

}  // namespace two_page_dialog_test
}  // namespace nvcl_test
