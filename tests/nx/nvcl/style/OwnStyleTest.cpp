// The program's own look as the build makes it (the style file and the two colour lists in
// the "Styles" folder beside the module): the style manager loads and activates it, every
// named colour the sources ask for is defined by the lists, and a form of the usual
// controls drawn in it (the golden picture). The GUI project registers the manager through
// the installer and goes on when the style cannot be applied.
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/widgets/kernel/Themes.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/base/lib/Core/FrameTestSupport.h"
#include "tests/base/lib/Core/ProjectTestSupport.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace own_style_test {

using namespace nx_nvcl;
using nx_widgets::TStyleManager;

String OwnStylesFolder() { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/"; }

class TOwnStyleManager : public TNxWexoStyleManagerACe {
 public:
  String Folder = OwnStylesFolder();
  String GetStylesFolder() override { return Folder; }
};

// Every quoted "acl_..." name in the sources of the program (tests left out).
std::set<std::string> NamedColoursOfTheSources() {
  std::set<std::string> names;
  const std::regex quoted("\"(acl_[A-Za-z0-9_]+)\"");
  for (const char* top : {"nx", "base", "drivers", "platform", "adopted", "host"}) {
    const std::filesystem::path root = std::filesystem::path(NX_SOURCE_DIR) / top;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m) names.insert((*m)[1].str());
    }
  }
  return names;
}

class OwnStyleTest : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxImageListACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    fObject = NxCreate<TOwnStyleManager>();
    internals->RegisterExtension(INxWexoStyleManagerACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(fObject)));
    fManager = GetExtension<INxWexoStyleManagerACe>(RootAppContext());
    Headless().OnMessageBox = [this](const nx_widgets::TMessageBoxParams& AParams) {
      fBoxes.push_back(AParams.Text);
      return AParams.Buttons.at(0).Id;
    };
  }
  void TearDown() override {
    fManager = nullptr;
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
    internals->UnregisterExtension(INxImageListACe::IID, true);
    NvclTest::TearDown();
  }

  TOwnStyleManager* fObject = nullptr;
  TIntfPtr<INxWexoStyleManagerACe> fManager;
  std::vector<String> fBoxes;
};

TEST_F(OwnStyleTest, TheBuiltStyleLoadsAndDefinesEveryNamedColourOfTheSources) {
  fManager->SetStyleFromRegistry(ssWexo);
  ASSERT_EQ(&TStyleManager::ActiveStyle(), fObject->WexoStyle());
  EXPECT_TRUE(fBoxes.empty()) << nvcl_test::Narrow(fBoxes.empty() ? String() : fBoxes[0]);
  nx_styles::TSeStyle* style = fObject->WexoStyle()->GetStyleSource();
  ASSERT_NE(style, nullptr);
  for (const char16_t* object : {u"Form", u"ToolWindow", u"Button", u"Checkbox", u"RadioButton", u"Edit",
                                 u"ComboBox", u"Tabs", u"ScrollBar", u"GroupBox", u"ListBox", u"PopupMenu"})
    EXPECT_NE(style->CleanCopy().GetObjectByName(object), nullptr) << nvcl_test::Narrow(object);
  // The style's own list is read after default.acl and wins.
  EXPECT_NE(fManager->GetWEXOColor(u"acl_PanelBottomInModalDialog"), fManager->GetWEXOColor(u"acl_PanelColorDefault"));

  const std::set<std::string> names = NamedColoursOfTheSources();
  ASSERT_GE(names.size(), 40u) << "the sources were not found under " << NX_SOURCE_DIR;
  // The three edit-button colours come from the style's drawing; every other name from the
  // lists alone.
  const std::set<std::string> sampled = {"acl_EditButtonNormal", "acl_EditButtonDisabled", "acl_EditButtonHot"};
  TNxWexoColorTable lists;
  lists.ReadFile(OwnStylesFolder() + u"default.acl", 0, true, TStyleManager::ActiveStyle());
  lists.ReadFile(OwnStylesFolder() + u"WEXO_Zuk.acl", 0, true, TStyleManager::ActiveStyle());
  for (const std::string& name : names) {
    EXPECT_NO_THROW(fManager->GetWEXOColor(Utf8ToString(name))) << name;
    nx_graphics::TColor colour = 0;
    if (!sampled.count(name)) {
      EXPECT_TRUE(lists.Find(Utf8ToString(name), colour)) << name << " is in no colour list";
    }
  }
  // The lists stay plain ASCII: they are read in the platform's default encoding.
  for (const char* file : {"default.acl", "WEXO_Zuk.acl"}) {
    std::ifstream in(std::string(NX_OWN_STYLES_DIR) + "/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << file;
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << file;
  }
}

// A small properties form: a page control with an edit, a combo box and check boxes on its
// first page, OK and Storno below.
struct TOwnStyleForm {
  TNCLForm Form{nullptr};
  explicit TOwnStyleForm(bool AFocusEdit) {
    Form.SetText(u"Tarvo Banka - nastavenie parametrov");
    Form.SetBounds(0, 0, 380, 290);
    auto* pages = new nx_nvcl::TNxPageControl(&Form);
    pages->SetParent(&Form);
    pages->SetBounds(8, 8, 356, 206);
    nx_nvcl::TNxTabSheet* first = nullptr;
    for (const char16_t* caption : {u"&Platobné príkazy", u"&Bankové výpisy"}) {
      auto* sheet = new nx_nvcl::TNxTabSheet(&Form);
      sheet->SetText(caption);
      sheet->SetPageControl(pages);
      if (!first) first = sheet;
    }
    pages->SetActivePageIndex(0);
    auto* label = new TNCLLabel(&Form);
    label->SetParent(first);
    label->SetBounds(10, 10, 150, 16);
    label->SetCaption(u"Prípona výstupného súboru");
    auto* edit = new nx_nvcl::TNxEdit(&Form);
    edit->SetParent(first);
    edit->SetBounds(170, 6, 160, 22);
    edit->SetText(u"txt");
    auto* disabled = new nx_nvcl::TNxEdit(&Form);
    disabled->SetParent(first);
    disabled->SetBounds(170, 34, 160, 22);
    disabled->SetText(u"C:\\Export");
    disabled->SetEnabled(false);
    auto* combo = new nx_nvcl::TNxComboBox(&Form);
    combo->SetParent(first);
    combo->SetBounds(170, 62, 160, 22);
    combo->SetStyle(nx_widgets::TComboBoxStyle::csDropDownList);
    combo->SetItems({u"windows-1250", u"UTF-8"});
    combo->SetItemIndex(0);
    auto* check = new nx_nvcl::TNxCheckBox(&Form);
    check->SetParent(first);
    check->SetBounds(10, 92, 240, 20);
    check->SetCaption(u"Spustiť príkaz po exporte");
    check->SetChecked(true);
    auto* unchecked = new nx_nvcl::TNxCheckBox(&Form);
    unchecked->SetParent(first);
    unchecked->SetBounds(10, 114, 240, 20);
    unchecked->SetCaption(u"Prepísať existujúci súbor");
    auto* ok = new TNCLButton(&Form);
    ok->SetParent(&Form);
    ok->SetBounds(200, 222, 80, 25);
    ok->SetCaption(u"&OK");
    auto* cancel = new TNCLButton(&Form);
    cancel->SetParent(&Form);
    cancel->SetBounds(286, 222, 80, 25);
    cancel->SetCaption(u"Storno");
    Form.Show();
    if (AFocusEdit) edit->SetFocus();
  }
};

TEST_F(OwnStyleTest, AFormOfTheUsualControlsInTheOwnLook) {
  fManager->SetWexoStyle();
  TOwnStyleForm form(true);
  const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(form.Form);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "own_style_form"));
}

// The GUI project registers the manager through the installer; a style that cannot be
// applied (no "Styles" folder) is logged and the preparation goes on.
TEST(OwnStyleProject, TheGUIProjectRegistersTheManagerAndGoesOnWithoutTheStyleFiles) {
  TFrameSandbox box{"nx_own_style_project"};  // the package folder: a temporary one, no "Styles"
  const TNxStyleManagerInstaller previous = SetStyleManagerInstaller(nullptr);
  InstallStyleManager();
  TIntfPtr<INxApplicationContext> top = NxCreate<TNxApplicationContext>();
  {
    TIntfPtr<INxApplicationContext> own = IntfCast<INxApplicationContextInternals>(top)->NewChildContext();
    TIntfPtr<TTestProject> project(new TTestProject(own));
    TIntfPtr<INxProjectExtension> gui(static_cast<INxProjectExtension*>(NxCreate<TNxGUIProject>()));
    IntfCast<INxAppContext2>(gui)->ConnectToAppContext(own);
    gui->RegisterAplicationContextExtensions(project.get(), top);
    auto manager = TryGetExtension<INxWexoStyleManagerACe>(own);
    ASSERT_TRUE(manager) << "registered in the top context, reached from the project's";
    EXPECT_TRUE(TryGetExtension<INxImageListACe>(own)) << "the image lists it reloads come with it";
    EXPECT_NO_THROW(gui->RunPreparation(project.get()));
    EXPECT_EQ(manager->GetSelectedStyle(), ssWexo);
    EXPECT_EQ(manager->GetWEXOColor(u"acl_Unknown"), 0xFFFFFFu) << "no style setting has completed";
    const String expected = u"the style was not applied: ECannotLoadVSF: Nemôžem nahrať VSF súbor " +
                            Utf8ToString(box.Root().string()) + u"/Styles/WEXO_Zuk.vsf";
    EXPECT_TRUE(std::any_of(project->fLines.begin(), project->fLines.end(),
                            [&](const String& L) { return L.find(expected) != String::npos; }))
        << "the failure is logged";
    manager = nullptr;
    IntfCast<INxDisposable>(gui)->Dispose();
  }
  IntfCast<INxDisposable>(top)->Dispose();
  SetStyleManagerInstaller(previous);
}

}  // namespace own_style_test

namespace own_style_test {

// The module's load sets the font every later font object starts with; fonts made before
// keep theirs, and the other attributes stay the platform's.
TEST(OwnStyleModuleFont, FontsMadeAfterTheModuleLoadStartAsTahoma) {
  const nx_graphics::TDefaultFontData saved = nx_graphics::DefaultFontData();
  const nx_graphics::TFont before;
  SetModuleDefaultFont();
  const nx_graphics::TFont after;
  nx_graphics::DefaultFontData() = saved;

  EXPECT_EQ(u"DejaVu Sans", before.Name);
  EXPECT_EQ(u"Tahoma", after.Name);
  EXPECT_EQ(-11, after.Height);  // the tests' screen has 96 dots per inch
  EXPECT_EQ(before.Color, after.Color);
  EXPECT_EQ(before.Style, after.Style);
  EXPECT_EQ(u"DejaVu Sans", nx_graphics::TFont{}.Name);
}

}  // namespace own_style_test
