// The style manager: the own style loaded from the styles folder and made active with the
// colour table of "default.acl" and the style's list, the native look, the failures (a
// missing style file or colour list, a corrupt style file keeping what was in force), the
// colour sets, the stored choice and the style forgotten before it is freed.
#include "nx/nvcl/style/uWexoStyleManagerACe.h"

#include "base/lib/Core/frame/context/uUlvexEnvACe.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/files/Registry.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/styles/StyleBuilder.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>

namespace wexo_style_manager_test {

using namespace nx_nvcl;
using nx_graphics::RGB;
using nx_widgets::TStyleManager;

// Folder is read each time the manager asks for its styles folder, so a test can set it after
// creation but before the first style is set. It must end with a slash: the expected error
// messages are the folder and the file name joined as they are.
class TFolderStyleManager : public TNxWexoStyleManagerACe {
 public:
  String Folder;
  String GetStylesFolder() override { return Folder; }
};

// acl_Ref refers to a colour defined two lines above it and must come out as the same value.
// acl_Shared is there to be overridden by the style's list. Neither list has acl_Unknown, which
// the tests use for the undefined case.
const char* const kDefaultList =
    "// colours of every look\n"
    "[colors]\n"
    "acl_PanelColorDefault = #E1E8F0\n"
    "acl_Shared = #010101\n"
    "acl_Ref = @acl_PanelColorDefault\n";
// The number before the bar is the colour set the line belongs to: acl_Set is 0x000000 in set 0
// and 0xFFFFFF in set 1, while acl_Shared has no number and holds in both. acl_Set is missing from
// default.acl, so it also tells whether this list was read at all.
const char* const kStyleList =
    "[colors]\n"
    "acl_Shared = #020202\n"
    "0|acl_Set = #000000\n"
    "1|acl_Set = #FFFFFF\n";

// Each test gets its own styles folder and its own manager, registered in the root context. Tests
// act through the interface in fManager and look inside through fObject, which is the same object.
class WexoStyleManagerTest : public nvcl_test::NvclTest {
 protected:
  // The base class goes first and the files are written before the manager exists. The style file
  // is the test kit's own style source saved to disk, so it is a real one that the manager can
  // load.
  void SetUp() override {
    NvclTest::SetUp();
    fFolder.Write("Styles/default.acl", kDefaultList);
    fFolder.Write("Styles/WEXO_Zuk.acl", kStyleList);
    styles_test::TKitServices kit;
    kit.Style->GetStyleSource()->SaveToFile(fFolder.PathOf("Styles/WEXO_Zuk.vsf"));
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxImageListACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    fObject = NxCreate<TFolderStyleManager>();
    fObject->Folder = fFolder.PathOf("Styles") + u"/";
    internals->RegisterExtension(INxWexoStyleManagerACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(fObject)));
    fManager = GetExtension<INxWexoStyleManagerACe>(RootAppContext());
    // Answers every message box with its first button and keeps the text, so a failure that
    // reports to the user neither blocks the run nor goes unnoticed. A box without buttons would
    // throw from at(0).
    Headless().OnMessageBox = [this](const nx_widgets::TMessageBoxParams& AParams) {
      fBoxes.push_back(AParams.Text);
      return AParams.Buttons.at(0).Id;
    };
  }
  // The test's own reference is dropped before the manager is unregistered, so that the context
  // lets go of the last one. The image list was registered before the manager and goes after it,
  // and the base class comes last.
  void TearDown() override {
    fManager = nullptr;
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
    internals->UnregisterExtension(INxImageListACe::IID, true);
    NvclTest::TearDown();
  }
  // Gives the same path the manager builds from Folder and the file name, so the messages can be
  // compared whole.
  String StylesPath(const std::string& AName) { return fFolder.PathOf("Styles/" + AName); }

  nx_test::TTempFolder fFolder{"nxwexostyles"};
  // Not an owning pointer: the registered extension and fManager keep the object alive. Once both
  // have let go it must not be used, not even to read Folder.
  TFolderStyleManager* fObject = nullptr;
  TIntfPtr<INxWexoStyleManagerACe> fManager;
  std::vector<String> fBoxes;
};

// Covers the state before the first setting too. An unknown colour is white until a setting
// completes and an error afterwards, so the order of the checks matters.
TEST_F(WexoStyleManagerTest, OwnStyleActiveWithTheColoursOfBothLists) {
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive()) << "no style is active before the first setting";
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Unknown"), 0xFFFFFFu) << "white before the first setting";
  fManager->SetStyleFromRegistry(ssSystem);  // the argument is not consulted
  EXPECT_EQ(fManager->GetSelectedStyle(), ssWexo);
  EXPECT_EQ(&TStyleManager::ActiveStyle(), fObject->WexoStyle());
  EXPECT_GT(fObject->WexoStyle()->GetStyleSource()->CleanCopy().ObjectCount(), 0);
  // The name is written in lower case on purpose: the lookup ignores case. Comparing with RGB(...)
  // also checks the byte order, since red comes first in the list's #E1E8F0.
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_panelcolordefault"), static_cast<Cardinal>(RGB(0xE1, 0xE8, 0xF0)));
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Ref"), static_cast<Cardinal>(RGB(0xE1, 0xE8, 0xF0)));
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Shared"), 0x020202u) << "the style's list overrides default.acl";
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Set"), 0u);
  // This colour stands in neither list, so it has to come from the style itself. Its value depends
  // on the style file, which is why only the success of the lookup is checked.
  Cardinal sampled = 0;
  EXPECT_NO_THROW(sampled = fManager->GetWEXOColor(u"acl_EditButtonNormal"));
  EXPECT_THROW(fManager->GetWEXOColor(u"acl_Unknown"), ENxWEXOColorNotDefined) << "an error after the setting";
  (void)sampled;
  EXPECT_TRUE(fBoxes.empty());
}

// Goes from the own style to the native look and back, because the colour set may change only
// under the former.
TEST_F(WexoStyleManagerTest, ColourSetsSwitchOnlyUnderTheOwnStyle) {
  fManager->SetWexoStyle();
  fManager->ReloadColorForWexoStyle(0);  // already in force: nothing happens
  EXPECT_EQ(fObject->ColorForACL(), 0);
  fManager->ReloadColorForWexoStyle(1);
  EXPECT_EQ(fObject->ColorForACL(), 1);
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Set"), 0xFFFFFFu);
  fManager->ReloadColorAndBitmapsForWexoStyle(0);
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Set"), 0u);

  // False means the plain native look. True, used further down, selects ssSystemForcedWexo, where
  // the own style is active although the system one was asked for.
  fManager->SetSystemStyle(false);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystem);
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
  // The set stays at 0, where the last accepted reload left it; 2 is dropped without an error.
  fManager->ReloadColorForWexoStyle(2);
  EXPECT_EQ(fObject->ColorForACL(), 0) << "no switch under the native look";
  // The native look: sampled colours and default.acl only.
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Shared"), 0x010101u);
  EXPECT_THROW(fManager->GetWEXOColor(u"acl_Set"), ENxWEXOColorNotDefined);
  EXPECT_NO_THROW(fManager->GetWEXOColor(u"acl_EditButtonHot"));

  fManager->SetSystemStyle(true);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystemForcedWexo);
  EXPECT_EQ(&TStyleManager::ActiveStyle(), fObject->WexoStyle());
  // An ordinal out of range takes the default, an invalid default the own style.
  fManager->SetSelectedStyle(static_cast<TSelectedStyle>(7), static_cast<TSelectedStyle>(9));
  // Here 7 is out of range, so the default is tried; 9 is out of range as well, which leaves
  // ssWexo. The last test passes 5 with a valid default and gets that default.
  EXPECT_EQ(fManager->GetSelectedStyle(), ssWexo);
}

// Takes away first the style file, then default.acl, and compares each message in full, path
// included.
TEST_F(WexoStyleManagerTest, MissingFilesNameTheirPaths) {
  std::filesystem::remove(fFolder.File("Styles/WEXO_Zuk.vsf"));
  try {
    fManager->SetWexoStyle();
    FAIL() << "no error";
  } catch (const ECannotLoadVSF& e) {
    EXPECT_EQ(e.Message(), u"Nemôžem nahrať VSF súbor " + StylesPath("WEXO_Zuk.vsf"));
  }
  // White instead of an exception shows that the failed call does not count as the first setting.
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Unknown"), 0xFFFFFFu) << "no setting has completed";

  fFolder.Write("Styles/WEXO_Zuk.acl", kStyleList);
  styles_test::TKitServices kit;
  kit.Style->GetStyleSource()->SaveToFile(StylesPath("WEXO_Zuk.vsf"));
  fManager->SetWexoStyle();
  std::filesystem::remove(fFolder.File("Styles/default.acl"));
  try {
    // Set 1 has to be asked for: set 0 is already in force, and a reload of it returns without
    // opening a file.
    fManager->ReloadColorForWexoStyle(1);
    FAIL() << "no error";
  } catch (const ECannotLoadACL& e) {
    EXPECT_EQ(e.Message(), u"Nemôžem nahrať ACL súbor " + StylesPath("default.acl"));
  }
  // The table in force stays whole.
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Ref"), static_cast<Cardinal>(RGB(0xE1, 0xE8, 0xF0)));
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Set"), 0u);
}

// A reload that fails, whatever fails in it, leaves the table in force whole (not the part
// read before the failure).
TEST_F(WexoStyleManagerTest, AFailedColourReloadKeepsThePreviousTableWhole) {
  // In the last case the bad reference comes after two good lines. A reload that wrote straight
  // into the table in force would already have changed acl_Shared to 0x030303 and acl_Set to the
  // new set's colour before it failed.
  const struct {
    const char* What;
    const char* File;
    const char* Content;  // nullptr: the file is missing
  } cases[] = {
      {"default.acl missing", "Styles/default.acl", nullptr},
      {"the style's list missing", "Styles/WEXO_Zuk.acl", nullptr},
      {"an unknown reference in the style's list", "Styles/WEXO_Zuk.acl",
       "[colors]\nacl_Shared = #030303\n1|acl_Set = #0000FF\nacl_Bad = @acl_Nothing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fFolder.Write("Styles/default.acl", kDefaultList);
    fFolder.Write("Styles/WEXO_Zuk.acl", kStyleList);
    // Every case starts with both files restored and set 0 in force. Otherwise the reload of set 1
    // could find its set already there and fail to fail.
    fManager->ReloadColorForWexoStyle(0);
    fManager->SetWexoStyle();
    if (c.Content)
      fFolder.Write(c.File, c.Content);
    else
      std::filesystem::remove(fFolder.File(c.File));
    // The cases fail for different reasons, so only the common base class is expected.
    EXPECT_THROW(fManager->ReloadColorForWexoStyle(1), Exception);
    EXPECT_EQ(fManager->GetWEXOColor(u"acl_Shared"), 0x020202u);
    EXPECT_EQ(fManager->GetWEXOColor(u"acl_Ref"), static_cast<Cardinal>(RGB(0xE1, 0xE8, 0xF0)));
    EXPECT_EQ(fManager->GetWEXOColor(u"acl_Set"), 0u) << "the set in force before the reload";
    EXPECT_NO_THROW(fManager->GetWEXOColor(u"acl_EditButtonHot"));
    EXPECT_THROW(fManager->GetWEXOColor(u"acl_Bad"), ENxWEXOColorNotDefined);
  }
}

// The colour list is changed together with the style file, so that 0x030303 would show up if the
// colours were replaced although the style could not be loaded.
TEST_F(WexoStyleManagerTest, CorruptStyleFileIsReportedOnceAndKeepsWhatWasInForce) {
  fManager->SetWexoStyle();
  // The object count stands for the loaded style's content; it must be the same after the failed
  // load.
  const int objects = fObject->WexoStyle()->GetStyleSource()->CleanCopy().ObjectCount();
  fFolder.Write("Styles/WEXO_Zuk.vsf", "not a style file at all");
  fFolder.Write("Styles/WEXO_Zuk.acl", "[colors]\nacl_Shared = #030303\n");
  EXPECT_THROW(fManager->SetWexoStyle(), EAbort);
  ASSERT_EQ(fBoxes.size(), 1u);
  // Only the start of the text is compared, since the rest depends on how the loader words its
  // error.
  const String prefix = u"Pri načítaní štýlu " + StylesPath("WEXO_Zuk.vsf") + u" došlo k chybe.\r\n";
  EXPECT_EQ(fBoxes[0].substr(0, prefix.size()), prefix);
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Shared"), 0x020202u) << "the previous table is kept";
  EXPECT_EQ(&TStyleManager::ActiveStyle(), fObject->WexoStyle());
  EXPECT_EQ(fObject->WexoStyle()->GetStyleSource()->CleanCopy().ObjectCount(), objects);

  // Without an interactive user the failure is logged, never shown.
  fInteractive->SetToNonInteractive();
  EXPECT_THROW(fManager->SetWexoStyle(), EAbort);
  EXPECT_EQ(fBoxes.size(), 1u);
}

// Two things that outlive the manager: the choice written to the registry and the style's
// registration with the platform style manager.
TEST_F(WexoStyleManagerTest, StoredChoiceIsWrittenAndTheStyleForgottenWhenFreed) {
  nx_test::TTempFolder config("nxwexocfg");
  const char* before = std::getenv("XDG_CONFIG_HOME");
  // A copy is needed because setenv may invalidate the pointer returned by getenv.
  const std::string saved = before ? before : "";
  // Sends the registry's file to a temporary folder, so the test does not touch the settings of
  // the user who runs it.
  setenv("XDG_CONFIG_HOME", config.Native().c_str(), 1);
  fManager->SetSystemStyle(true);
  fManager->SaveSelectedStyleToRegistry();
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"\\Software\\Wexo Software\\Ulvex\\SelectedStyle", false));
  // The choice is stored as its ordinal in text form; ssSystemForcedWexo is 1.
  EXPECT_EQ(registry.ReadString(u"SelectedStyleIndex"), u"1");
  // A variable that was not set before is removed again, not left behind as an empty one.
  if (before)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");

  // Taken while the manager is still alive. After the two releases below, fObject can no longer be
  // asked for it.
  const nx_widgets::TCustomStyleServices* style = fObject->WexoStyle();
  ASSERT_TRUE(TStyleManager::IsRegistered(style));
  fManager = nullptr;
  IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  EXPECT_FALSE(TStyleManager::IsRegistered(style));
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
}

// A platform style manager that refuses every style but the native look.
class TRefusingStyleManager : public TInterfaced<TInterfacedObject, INxStyleManager> {
 public:
  // Compares addresses, so a null style is refused too. The native look is passed on as null.
  void SetStyle(nx_widgets::TCustomStyleServices* AStyle) override {
    if (AStyle != &TStyleManager::SystemStyle()) throw EInvalidOperation(u"refused");
    TStyleManager::SetStyle(nullptr);
  }
  void UnRegisterStyle(nx_widgets::TCustomStyleServices* AStyle) override { TStyleManager::UnRegisterStyle(AStyle); }
  nx_widgets::TCustomStyleEngine* GetEngineClass() override { return TStyleManager::Engine(); }
  void SetEngineClass(nx_widgets::TCustomStyleEngine* AValue) override { TStyleManager::SetEngineClass(AValue); }
  nx_widgets::TCustomStyleServices* GetSystemStyle() override { return &TStyleManager::SystemStyle(); }
  // The engine unit is started before the style API is initialised; CallFinalizeStyleAPI stops the
  // same unit.
  void CallInitStyleAPI() override {
    nx_styles::StyleEngineUnitStart();
    nx_styles::TNxFriendlyCustomStyle::CallInitStyleAPI();
  }
  void CallFinalizeStyleAPI() override { nx_styles::StyleEngineUnitStop(); }
  void RegisterStyleHook(nx_widgets::TClass AControlClass, const nx_widgets::TStyleHookClass& AHookClass) override {
    nx_styles::TStyleEngine::Instance().RegisterStyleHook(AControlClass, AHookClass);
  }
  void UnRegisterStyleHook(nx_widgets::TClass AControlClass, nx_widgets::TClass AHookClass) override {
    nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(AControlClass, AHookClass);
  }
};

// Puts the refusing service in place, builds a second manager that picks it up and swaps it for
// the one from SetUp.
TEST_F(WexoStyleManagerTest, ExchangedPlatformManagerThatRefusesTheStyle) {
  // The manager in use was made at the first lookup; a new one takes the exchanged service.
  WexoStyleManagerIOC().Exchange(kWexoStyleManagerKey, TIOCFunc([]() -> TIntfPtr<IInterface> {
                                   return TIntfPtr<IInterface>(static_cast<INxStyleManager*>(new TRefusingStyleManager()));
                                 }));
  auto* object = NxCreate<TFolderStyleManager>();
  // The folder is copied now because the old manager is freed a few lines below, and fObject with
  // it.
  object->Folder = fObject->Folder;
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  fManager = nullptr;
  internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  internals->RegisterExtension(INxWexoStyleManagerACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(object)));
  fManager = GetExtension<INxWexoStyleManagerACe>(RootAppContext());
  // Comes after the new manager has been looked up, which by then holds the refusing service;
  // later tests get the usual one again.
  WexoStyleManagerIOC().RestoreAll();

  // The platform's error reaches the caller as EAbort, because the user has already seen its text
  // in the box.
  EXPECT_THROW(fManager->SetWexoStyle(), EAbort);
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0], u"Pri nastavovaní vizuálneho štýlu došlo k chybe.\r\nrefused");
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Unknown"), 0xFFFFFFu) << "the setting did not complete";
  // The refusing service still accepts the native look, so the manager remains usable after the
  // failure.
  fManager->SetSystemStyle(false);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystem);
}

// Lets a test change the answer while the manager is running.
class TDeveloperEnv : public TNxUlvexEnvACe {
 public:
  bool Developer = false;
  bool GetIsDeveloper() override { return Developer; }
};

// A failed load does not take back the selected style, only the loading. The second half checks
// when ssSystemForcedWexo is kept and when it falls back to ssSystem.
TEST_F(WexoStyleManagerTest, TheChoiceIsMadeBeforeAFailedLoadAndADeveloperForcesTheOwnStyle) {
  fManager->SetSystemStyle(false);
  ASSERT_EQ(fManager->GetSelectedStyle(), ssSystem);
  std::filesystem::remove(fFolder.File("Styles/WEXO_Zuk.vsf"));
  EXPECT_THROW(fManager->SetWexoStyle(), ECannotLoadVSF);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssWexo);
  EXPECT_THROW(fManager->SetSystemStyle(true), ECannotLoadVSF);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystemForcedWexo);
  // The style's list would give 0x020202; 0x010101 comes from default.acl alone.
  EXPECT_EQ(fManager->GetWEXOColor(u"acl_Shared"), 0x010101u) << "the table in force (the native look's) is kept";
  styles_test::TKitServices kit;
  kit.Style->GetStyleSource()->SaveToFile(StylesPath("WEXO_Zuk.vsf"));
  // Same set number: nothing is read.
  fManager->SetWexoStyle();
  std::filesystem::remove(fFolder.File("Styles/default.acl"));
  // With default.acl gone, any attempt to read the lists would throw, so the silence proves that
  // both calls return early.
  EXPECT_NO_THROW(fManager->ReloadColorAndBitmapsForWexoStyle(0));
  EXPECT_NO_THROW(fManager->ReloadColorForWexoStyle(0));
  fFolder.Write("Styles/default.acl", kDefaultList);
  // ssSystemForcedWexo asks the environment.
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  auto* env = NxCreate<TDeveloperEnv>();
  internals->RegisterExtension(INxUlvexEnvACe::IID, TIntfPtr<IInterface>(static_cast<INxUlvexEnvACe*>(env)));
  // Without a developer the result is ssSystem and not the default ssWexo: the default is only for
  // ordinals out of range.
  fManager->SetSelectedStyle(ssSystemForcedWexo, ssWexo);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystem);
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
  // The flag is asked at each setting, so the same call now keeps the forced style.
  env->Developer = true;
  fManager->SetSelectedStyle(ssSystemForcedWexo, ssWexo);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystemForcedWexo);
  EXPECT_EQ(&TStyleManager::ActiveStyle(), fObject->WexoStyle());
  fManager->SetSelectedStyle(ssSystem, ssWexo);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystem);
  fManager->SetSelectedStyle(static_cast<TSelectedStyle>(5), ssSystem);
  EXPECT_EQ(fManager->GetSelectedStyle(), ssSystem);
  // TearDown removes only the manager and the image list, so this extension has to go here. env
  // must not be used afterwards.
  internals->UnregisterExtension(INxUlvexEnvACe::IID, true);
}

}  // namespace wexo_style_manager_test
