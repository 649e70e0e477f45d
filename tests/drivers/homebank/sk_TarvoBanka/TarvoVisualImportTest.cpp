// The statement import in visual mode, headless, driven as a user drives it (TUserInput): a
// failure raised by an event of the file-selection dialog (the find of its grid and
// navigator, which the host does not serve) is shown in the application's error box over
// the dialog, which stays; the user then chooses a file and the import goes on.
#include "base/lib/vur/uVURConsts.h"
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/drivers/homebank/sk_TarvoBanka/TarvoHeadlessModule.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <functional>

namespace tarvo_visual_import_test {

namespace fs = std::filesystem;
using nx_widgets::TCustomForm;
using nx_widgets::TUserInput;

TEST(TarvoVisualImport, AFailureOfTheFileDialogsFindIsShownAndTheImportGoesOn) {
  nx_test::TTempFolder temp("tarvo_visual_import");
  const fs::path example = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo";
  for (const char* name : {"vypis_a.abo", "vypis_b.abo"}) fs::copy_file(example, temp.Root() / name);
  struct TCase {
    const char* Name;
    std::function<void(nx_nvcl::TNxFileSelectionDialog&)> Act;
  };
  const TCase cases[] = {
      {"Ctrl+F in the grid", [](nx_nvcl::TNxFileSelectionDialog&) { TUserInput::PressKey(u'F', nx_widgets::ssCtrl); }},
      {"the navigator's find button",
       [](nx_nvcl::TNxFileSelectionDialog& ADialog) {
         nx_nvcl::TNxNavButton& find = *ADialog.dbNavigator->GetButton(nx_nvcl::nxnbFind);
         TUserInput::MouseMove(find, find.Width() / 2, find.Height() / 2);
         TUserInput::Click(find, find.Width() / 2, find.Height() / 2);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tarvo_test::THeadlessModule module;
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    driver->Params().GetOrCreateParam(dtString, vur_keys::ImportPath)->SetAsString(Utf8ToString(temp.Native()));
    driver->Params().GetOrCreateParam(dtString, vur_keys::ImportFileExt)->SetAsString(u"ABO");
    driver->SetExtraProperty(u"RunVisual", u"A");
    std::vector<String> seen;  // the title of each window the import showed, in order
    String told;               // the text of the box
    module.App.SetModalHook([&](TCustomForm& AForm) {
      seen.push_back(AForm.Text());
      if (auto* dialog = dynamic_cast<nx_nvcl::TNxFileSelectionDialog*>(&AForm)) {
        if (seen.size() == 1)
          c.Act(*dialog);
        else
          TUserInput::PressKey(VK_RETURN);  // the dialog stayed: the first file is chosen
      } else if (auto* box = dynamic_cast<nx_nvcl::TNCLMessageBoxForm*>(&AForm)) {
        told = box->MessageLabel()->Caption();
        // The box came while Ctrl+F was pressed; the hand lets go of Ctrl before Esc.
        if (module.App.KeyPressed(VK_CONTROL)) TUserInput::KeyUp(VK_CONTROL);
        TUserInput::PressKey(VK_ESCAPE);
      } else {
        AForm.SetModalResult(mrCancel);
      }
      module.App.AdvanceClock(10);
    });
    EXPECT_TRUE(driver->ReceiveBankStatementData());
    module.App.SetModalHook(nullptr);
    EXPECT_EQ(seen, (std::vector<String>{u"Vyberte súbor výpisu.", u"Chyba", u"Vyberte súbor výpisu."})) << c.Name;
    EXPECT_EQ(told, u"Interface not supported");
    EXPECT_EQ(driver->Params().ParamAsString(vur_keys::StatementFileName, String()),
              Utf8ToString((temp.Root() / "vypis_a.abo").string()));
  }
}

// The titles of the top-level windows in the order they were shown, as a screen shows them.
class TShownWindows : public nx_widgets::THeadlessBackend {
 public:
  explicit TShownWindows(std::vector<String>& ATitles) : fTitles(ATitles) {}
  void ShowWindow(HWND AWindow, bool AVisible) override {
    THeadlessBackend::ShowWindow(AWindow, AVisible);
    if (AVisible && WindowParams(AWindow).Parent == 0) fTitles.push_back(GetWindowText(AWindow));
  }

 private:
  std::vector<String>& fTitles;
};

// The file-selection dialog lists its folder under the wait window "Načítanie dát", which the
// visual mode shows as the framework's wait window before the dialog comes.
TEST(TarvoVisualImport, TheFolderIsListedUnderTheWaitWindow) {
  nx_test::TTempFolder temp("tarvo_visual_import_wait");
  const fs::path example = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo";
  fs::copy_file(example, temp.Root() / "vypis_a.abo");
  std::vector<String> shown;
  tarvo_test::THeadlessModule module(std::make_unique<TShownWindows>(shown));
  TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
  driver->Params().GetOrCreateParam(dtString, vur_keys::ImportPath)->SetAsString(Utf8ToString(temp.Native()));
  driver->Params().GetOrCreateParam(dtString, vur_keys::ImportFileExt)->SetAsString(u"ABO");
  driver->SetExtraProperty(u"RunVisual", u"A");
  module.App.SetModalHook([](TCustomForm& AForm) { AForm.SetModalResult(mrCancel); });
  EXPECT_FALSE(driver->ReceiveBankStatementData());
  module.App.SetModalHook(nullptr);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], u"Načítanie dát");
  EXPECT_EQ(shown[1], u"Vyberte súbor výpisu.");
}

}  // namespace tarvo_visual_import_test
