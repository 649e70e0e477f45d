// Site containers with a host site: the link that the site calls back without recursion, the
// stored settings under "SiteContainers\" and the packed class id, showing (pins active, the
// site told, the menu merged) and the menu lookup hidden versus visible, the close query and
// the hand-over to a roll, freezing (4700, the saved Enabled states), NXM_SITECONTAINER, keys,
// a failed link, and the picture of a form with its site's controls.
#include "nx/nvcl/hosting/uSiteContainer.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/IntfCast.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SiteTestFakes.h"

namespace site_container_test {

using namespace nx_nvcl;
using namespace site_fakes;

class SiteContainerTest : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fContext = TIntfPtr<TSiteContext>(NxCreate<TSiteContext>());
    fSite = TIntfPtr<TTestSite>(NxCreate<TTestSite>(TIntfPtr<INxContext>(static_cast<INxContext*>(fContext.get()))));
    fForm = new TSiteContainerForm(nullptr);
  }
  void TearDown() override {
    TObject::Free(fForm);
    fSite = nullptr;
    fContext = nullptr;
    NvclTest::TearDown();
  }
  TIntfPtr<INxSite> Site() { return TIntfPtr<INxSite>(static_cast<INxSite*>(fSite.get())); }

  TIntfPtr<TSiteContext> fContext;
  TIntfPtr<TTestSite> fSite;
  TSiteContainerForm* fForm = nullptr;
};

TEST_F(SiteContainerTest, LinkingRunsOnceThroughTheSitesCallBackAndLoadsTheNullClassKey) {
  fForm->InitSite(Site(), u"Open");
  ASSERT_NE(fForm->Container(), nullptr);
  EXPECT_EQ(fForm->Container()->GetSite().get(), static_cast<INxSite*>(fSite.get()));
  // The container links once although the site calls SetSite back from each SetContainer.
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"SetContainer", "SetContainer", "EnumComponents",
                                                     "AfterContainerLink"}));
  EXPECT_EQ(fContext->Storage().Loads, (std::vector<String>{u"SiteContainers\\00000000000000000000000000"}));
  EXPECT_EQ(fForm->Container()->GetStatus(), TNxSiteContainerStatus{scActive});
  EXPECT_EQ(fForm->Container()->MenuPin()->Menu(), fSite->Menu);
  EXPECT_EQ(fForm->Container()->Panel()->Control(), fSite->Client);
  EXPECT_EQ(fForm->Container()->Statusbar()->Control(), fSite->Status);
  EXPECT_EQ(fForm->Container()->GetCaption(), u"Odberatelia");
  // The same site again changes nothing.
  fSite->Calls.clear();
  fForm->Container()->SetSite(Site());
  EXPECT_TRUE(fSite->Calls.empty());
}

TEST_F(SiteContainerTest, TheSettingsKeyCarriesTheSitesPackedClassId) {
  fSite->ClsId = TGUID::Parse("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  fForm->InitSite(Site(), String());
  EXPECT_EQ(fForm->GetPropertiesSubKey(), u"SiteContainers\\" + ZUDGuid::Pack(fSite->ClsId));
  EXPECT_EQ(ZUDGuid::Pack(fSite->ClsId).size(), 26u);
}

TEST_F(SiteContainerTest, WithoutASiteTheCaptionIsEmptyAndTheSizeNothing) {
  TIntfPtr<INxSiteContainer> container = fForm->CreateContainer();
  auto* form = dynamic_cast<TNxFormSiteContainer*>(container.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetCaption(), u"Prázdny");
  Integer w = -1, h = -1;
  form->GetDefaultSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(form->GetStatus().Empty());
}

TEST_F(SiteContainerTest, ShowingLendsTheSiteItsPlaceAndTheMenuLookupFollowsVisibility) {
  fForm->InitSite(Site(), u"Open");
  TNxFormSiteContainer* container = fForm->Container();
  // Hidden: the site's own menu answers.
  EXPECT_EQ(container->MenuItemByName(u"MISITEFILE"), fSite->Menu->Items()->Items(0));
  fSite->Calls.clear();
  fForm->ShowForm();
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"Show", "ApplySiteCommand", "OpenDone", "Activate"}));
  EXPECT_EQ(fSite->SiteCommands, (std::vector<String>{u"Open"}));
  EXPECT_EQ(container->GetStatus(), (TNxSiteContainerStatus{scActive, scVisible, scFocused}));
  EXPECT_EQ(fSite->Client->Parent(), fForm->pnPanel);
  EXPECT_EQ(fSite->Status->Parent(), fForm->pnStatusbar);
  EXPECT_EQ(fForm->pnStatusbar->Height(), fSite->Status->Height());
  // Visible: the merged item of the form's own menu answers.
  nx_widgets::TMenuItem* merged = container->MenuItemByName(u"miSiteFile");
  ASSERT_NE(merged, nullptr);
  EXPECT_NE(merged, fSite->Menu->Items()->Items(0));
  EXPECT_EQ(merged->Parent(), fForm->mnuMenu->Items());
  container->UpdateContainer();
  EXPECT_EQ(fForm->HelpContext(), 77);

  fSite->Calls.clear();
  fForm->HideForm();
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"Deactivate", "Hide"}));
  EXPECT_EQ(fSite->Client->Parent(), fSite->SiteForm);
  EXPECT_EQ(fForm->mnuMenu->Items()->Count(), 0);
}

TEST_F(SiteContainerTest, ClosingAsksTheSiteAndClosesIt) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  fSite->CanClose = false;
  fForm->CloseForm();
  EXPECT_TRUE(fForm->Visible());
  EXPECT_FALSE(fSite->Called("Close"));

  fSite->CanClose = true;
  fSite->Calls.clear();
  fForm->CloseForm();
  EXPECT_FALSE(fForm->Visible());
  EXPECT_EQ(fForm->Container(), nullptr);
  EXPECT_TRUE(fSite->Called("Close"));
  EXPECT_TRUE(fSite->Called("BeforeContainerUnlink"));
  EXPECT_EQ(fSite->Container.get(), nullptr);
  // Unlinking stored the settings.
  EXPECT_EQ(fContext->Storage().Saves, (std::vector<String>{u"SiteContainers\\00000000000000000000000000"}));
}

TEST_F(SiteContainerTest, ClosingHandsTheSiteToARollWithoutOne) {
  auto roll = TIntfPtr<TSiteRoll>(NxCreate<TSiteRoll>());
  fForm->InitSite(Site(), String());
  fForm->Container()->SetRoll(TIntfPtr<INxRoll>(static_cast<INxRoll*>(roll.get())));
  fForm->ShowForm();
  fForm->CloseForm();
  EXPECT_EQ(roll->RollSite.get(), static_cast<INxSite*>(fSite.get()));
  EXPECT_TRUE(fSite->Called("StopDetailed"));
  EXPECT_FALSE(fSite->Called("Close"));
  EXPECT_FALSE(fForm->Visible());
}

TEST_F(SiteContainerTest, NotifyOneClosesTheFormOthersDoNothing) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  fForm->Container()->PostNotify(0);
  fApp.ProcessMessages();
  EXPECT_TRUE(fForm->Visible());
  fForm->Container()->PostCloseSiteMessage();
  fApp.ProcessMessages();
  EXPECT_FALSE(fForm->Visible());
  EXPECT_TRUE(fSite->Called("Close"));
}

TEST_F(SiteContainerTest, FreezingTwiceRaises4700AndUnfreezingRestoresTheSavedStates) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  TNxFormSiteContainer* container = fForm->Container();
  fForm->pnStatusbar->SetEnabled(false);
  container->Freeze(u"caption", nullptr);
  EXPECT_TRUE(container->GetFrozen());
  EXPECT_FALSE(fForm->pnPanel->Enabled());
  try {
    container->Freeze(u"caption", nullptr);
    FAIL() << "no error";
  } catch (const NxError& E) {
    EXPECT_EQ(E.ErrorCode(), 4700);
    EXPECT_EQ(E.Message(), u"SiteContainerAlreadyFrozen");
    EXPECT_EQ(E.Severity(), esSerious);
  }
  // Frozen: no close, no keys, no hiding of the container.
  EXPECT_FALSE(container->CanCloseSiteNow());
  fSite->Calls.clear();
  TUserInput::PressKey('A');
  EXPECT_TRUE(fSite->Calls.empty());
  fForm->CloseForm();
  EXPECT_FALSE(fSite->Called("Close"));
  EXPECT_TRUE(fForm->Visible());

  container->UnFreeze();
  EXPECT_FALSE(container->GetFrozen());
  EXPECT_TRUE(fForm->pnPanel->Enabled());
  EXPECT_FALSE(fForm->pnStatusbar->Enabled());
  EXPECT_TRUE(container->CanCloseSiteNow());
}

TEST_F(SiteContainerTest, KeysAndShortCutsReachTheSite) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  fSite->Calls.clear();
  TUserInput::PressKey('Q');
  TUserInput::TypeText(u"q");
  fSite->ShortCutAnswer = true;
  TUserInput::PressKey(VK_F5);
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"KeyDown:81", "IsShortCut:81", "KeyUp:81", "KeyPress:113",
                                                     "KeyDown:116", "IsShortCut:116", "KeyUp:116"}));
  // A key-up goes to the main form's handler first, not while frozen.
  nx_widgets::TForm main(nullptr);
  std::vector<Word> mainKeys;
  main.OnKeyUp = [&](TObject*, Word& AKey, nx_widgets::TShiftState) { mainKeys.push_back(AKey); };
  fApp.SetMainForm(&main);
  TUserInput::PressKey('W');
  fForm->Container()->Freeze(String(), nullptr);
  TUserInput::PressKey('X');
  fForm->Container()->UnFreeze();
  fApp.SetMainForm(nullptr);
  EXPECT_EQ(mainKeys, (std::vector<Word>{'W'}));
}

// The form's main menu is the one the site's menu merges into: the short cut of a merged
// item runs the site's item while the container is shown.
TEST_F(SiteContainerTest, TheShortCutOfAMergedItemRunsTheSitesItem) {
  fForm->InitSite(Site(), String());
  nx_widgets::TMenuItem* file = fSite->Menu->Items()->Items(0);
  int runs = 0;
  file->SetShortCut(nx_widgets::ShortCut(u'K', nx_widgets::ssCtrl));
  file->OnClick = [&](TObject*) { ++runs; };
  fForm->ShowForm();
  TUserInput::PressKey(u'K', nx_widgets::ssCtrl);
  EXPECT_EQ(runs, 1);
  fForm->HideForm();
  EXPECT_EQ(fForm->mnuMenu->Items()->Count(), 0);
}

TEST_F(SiteContainerTest, TheKeysOfTheSitesControlsReachTheSiteFirst) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  fSite->Client->SetTabStop(true);
  fSite->Client->SetFocus();
  ASSERT_TRUE(fSite->Client->Focused());
  std::vector<Word> clientKeys;
  fSite->Client->OnKeyDown = [&](TObject*, Word& AKey, nx_widgets::TShiftState) { clientKeys.push_back(AKey); };
  fSite->Calls.clear();
  TUserInput::PressKey(VK_F5);
  TUserInput::TypeText(u"q");
  // The client leaves F5 unused: the site is asked for a short cut as well.
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"KeyDown:116", "IsShortCut:116", "KeyUp:116", "KeyPress:113"}));
  EXPECT_EQ(clientKeys, std::vector<Word>{VK_F5});
  // A key the site uses goes no further.
  fSite->UseKeyDown = VK_F1;
  TUserInput::PressKey(VK_F1);
  EXPECT_EQ(clientKeys, std::vector<Word>{VK_F5});
}

// A link that fails destroys the site's form and passes the failure on; the site stays with
// the container that failed, so the container, going with the last reference to it, still
// unlinks it: the site hears BeforeContainerUnlink after its form went.
TEST_F(SiteContainerTest, AFailedLinkDestroysTheSitesFormAndTheContainerStillUnlinksIt) {
  fSite->FailLink = true;
  EXPECT_THROW(fForm->InitSite(Site(), String()), Exception);
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"SetContainer", "SetContainer", "EnumComponents",
                                                     "AfterContainerLink", "SetContainer(nil)", "DestroyForm",
                                                     "BeforeContainerUnlink", "SetContainer(nil)"}));
  EXPECT_EQ(fForm->Container(), nullptr);
  EXPECT_EQ(fSite->Container.get(), nullptr);
}

TEST_F(SiteContainerTest, DestroyingTheFormClosesTheSite) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  TObject::Free(fForm);
  fForm = nullptr;
  EXPECT_TRUE(fSite->Called("Close"));
  EXPECT_EQ(fSite->Container.get(), nullptr);
  EXPECT_EQ(fSite->Client->Parent(), fSite->SiteForm);
}

TEST_F(SiteContainerTest, TheActiveControlIsRememberedWhileNotFocused) {
  fForm->InitSite(Site(), String());
  TNxFormSiteContainer* container = fForm->Container();
  fForm->ShowForm();
  container->SetFocused(false);
  // Only a control of the pins is remembered.
  container->SetActiveControl(fForm->pnPanel);
  EXPECT_NE(container->GetActiveControl(), fForm->pnPanel);
  container->SetActiveControl(fSite->Edit);
  EXPECT_EQ(container->GetActiveControl(), fSite->Edit);
  container->SetFocused(true);
  EXPECT_EQ(fApp.FocusedControl(), fSite->Edit);
}

// Closing: the form asks the site once and the container closes on that answer; a roll
// that holds a site already leaves the closing to the container; a site that refuses is
// asked again by the second step and stays.
TEST_F(SiteContainerTest, ClosingAsksOnceAndARollWithASiteTakesNothing) {
  auto roll = TIntfPtr<TSiteRoll>(NxCreate<TSiteRoll>());
  TTestSite* cached = NxCreate<TTestSite>();
  roll->RollSite = TIntfPtr<INxSite>(static_cast<INxSite*>(cached));
  fForm->InitSite(Site(), String());
  fForm->Container()->SetRoll(TIntfPtr<INxRoll>(static_cast<INxRoll*>(roll.get())));
  fForm->ShowForm();
  fSite->Calls.clear();
  fForm->CloseForm();
  EXPECT_EQ(fSite->CountOf("CloseQuery"), 1);
  EXPECT_TRUE(fSite->Called("Close"));
  EXPECT_FALSE(fSite->Called("StopDetailed"));
  EXPECT_EQ(roll->RollSite.get(), static_cast<INxSite*>(cached));
  roll->RollSite = nullptr;

  // A roll without a site, and a site that will not close: asked before the hand-over and
  // again before the close, neither happens.
  TSiteContainerForm* second = new TSiteContainerForm(nullptr);
  second->InitSite(Site(), String());
  TIntfPtr<INxSiteContainer> keep(static_cast<INxSiteContainer*>(second->Container()));
  second->Container()->SetRoll(TIntfPtr<INxRoll>(static_cast<INxRoll*>(roll.get())));
  fSite->CanClose = false;
  fSite->Calls.clear();
  second->Container()->CloseSite();
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"CloseQuery", "CloseQuery"}));
  EXPECT_EQ(roll->RollSite.get(), nullptr);
  EXPECT_EQ(second->Container()->GetSite().get(), static_cast<INxSite*>(fSite.get()));
  fSite->CanClose = true;
  keep = nullptr;
  TObject::Free(second);
}

// Unlinking a shown site: the form saves its settings and closes first, then the container
// hides (unfocusing first) and tells the site, which lets go of it last.
TEST_F(SiteContainerTest, UnlinkingAShownSiteSavesClosesTheFormAndTellsTheSite) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  TIntfPtr<INxSiteContainer> container(static_cast<INxSiteContainer*>(fForm->Container()));
  fSite->Calls.clear();
  container->SetSite(nullptr);
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"Deactivate", "Hide", "BeforeContainerUnlink", "SetContainer(nil)"}));
  EXPECT_EQ(fContext->Storage().Saves, (std::vector<String>{u"SiteContainers\\00000000000000000000000000"}));
  EXPECT_EQ(fForm->Container(), nullptr);
  EXPECT_FALSE(fForm->Visible());
  EXPECT_TRUE(container->GetStatus().Empty());
  EXPECT_EQ(dynamic_cast<TNxFormSiteContainer*>(container.get())->GetCaption(), u"Prázdny");
}

// A new site in a form that hosts one: the old container lets its site go first.
TEST_F(SiteContainerTest, ANewSiteUnlinksTheOldOneFirst) {
  fForm->InitSite(Site(), String());
  auto other = TIntfPtr<TTestSite>(NxCreate<TTestSite>(TIntfPtr<INxContext>(static_cast<INxContext*>(fContext.get()))));
  fSite->Calls.clear();
  fForm->InitSite(TIntfPtr<INxSite>(static_cast<INxSite*>(other.get())), u"Druhý");
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"BeforeContainerUnlink", "SetContainer(nil)"}));
  ASSERT_NE(fForm->Container(), nullptr);
  EXPECT_EQ(fForm->Container()->GetSite().get(), static_cast<INxSite*>(other.get()));
  EXPECT_EQ(other->Container.get(), static_cast<INxSiteContainer*>(fForm->Container()));
}

// Focus and visibility: focusing a hidden container shows it first; hiding empties the
// status bar; a frozen container stays shown and focused when its form hides.
TEST_F(SiteContainerTest, FocusShowsFirstAndAFrozenContainerDoesNotHide) {
  fForm->InitSite(Site(), String());
  TNxFormSiteContainer* container = fForm->Container();
  fSite->Calls.clear();
  container->SetFocused(true);
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"Show", "Activate"}));
  EXPECT_EQ(container->GetStatus(), (TNxSiteContainerStatus{scActive, scVisible, scFocused}));
  container->SetVisible(false);
  EXPECT_EQ(fForm->pnStatusbar->Height(), 0);

  fForm->ShowForm();
  container->Freeze(String(), nullptr);
  fSite->Calls.clear();
  fForm->HideForm();
  EXPECT_TRUE(fSite->Calls.empty());
  EXPECT_EQ(container->GetStatus(), (TNxSiteContainerStatus{scActive, scVisible, scFocused}));
  container->UnFreeze();
}

// Hiding a focused container unfocuses it first: the site hears Deactivate before Hide; a
// frozen container answers that the site cannot close even when the site agrees.
TEST_F(SiteContainerTest, HidingAFocusedContainerDeactivatesBeforeHiding) {
  fForm->InitSite(Site(), String());
  TNxFormSiteContainer* container = fForm->Container();
  container->SetFocused(true);
  fSite->Calls.clear();
  container->SetVisible(false);
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"Deactivate", "Hide"}));
  EXPECT_EQ(container->GetStatus(), TNxSiteContainerStatus{scActive});
  container->Freeze(String(), nullptr);
  fSite->CanClose = true;
  EXPECT_FALSE(container->CanCloseSiteNow());
  container->UnFreeze();
  EXPECT_TRUE(container->CanCloseSiteNow());
}

// With the "SiteOperation" log on, a link writes SetSite, SetSite.Link with the class of
// the site's form, and their ends, in that order.
TEST_F(SiteContainerTest, TheSiteOperationLogFollowsTheLink) {
  nvcl_test::TModuleLogInMemory log(u"SiteOperation");
  ASSERT_TRUE(log.Exists());
  fForm->InitSite(Site(), String());
  const String text = log.Text();
  size_t at = 0;
  for (const String& piece : {String(u"TNxFormSiteContainer.SetSite"), String(u"TNxFormSiteContainer.SetSite.Link"),
                              String(u"FormClass: TTestSiteForm"), String(u"TNxFormSiteContainer.SetSite.Link"),
                              String(u"TNxFormSiteContainer.SetSite")}) {
    at = text.find(piece, at);
    ASSERT_NE(at, String::npos) << StringToUtf8(piece) << " in " << StringToUtf8(text);
    at += piece.size();
  }
}

// A failed link leaves the container able to link again: the failed site stays until a new
// one replaces it, and then it is unlinked like any other.
TEST_F(SiteContainerTest, AContainerWhoseLinkFailedTakesTheNextSite) {
  TIntfPtr<INxSiteContainer> container = fForm->CreateContainer();
  fSite->FailLink = true;
  EXPECT_THROW(container->SetSite(Site()), Exception);
  EXPECT_EQ(container->GetSite().get(), static_cast<INxSite*>(fSite.get()));
  EXPECT_TRUE(fSite->Called("DestroyForm"));
  fSite->FailLink = false;
  auto other = TIntfPtr<TTestSite>(NxCreate<TTestSite>(TIntfPtr<INxContext>(static_cast<INxContext*>(fContext.get()))));
  fSite->Calls.clear();
  container->SetSite(TIntfPtr<INxSite>(static_cast<INxSite*>(other.get())));
  EXPECT_EQ(fSite->Calls, (std::vector<std::string>{"BeforeContainerUnlink", "SetContainer(nil)"}));
  EXPECT_EQ(container->GetSite().get(), static_cast<INxSite*>(other.get()));
  EXPECT_EQ(other->Container.get(), container.get());
  EXPECT_TRUE(other->Called("AfterContainerLink"));
  container->SetSite(nullptr);
}

// Menu items by name: a hidden container asks the site's menu first, in any case of letters,
// and falls back on the form's own main menu; a shown one asks the form's menu only.
TEST_F(SiteContainerTest, AMenuItemIsLookedUpInTheSitesMenuThenTheFormsMenu) {
  auto* own = new nx_widgets::TMenuItem();
  own->SetName(u"miFormOwn");
  fForm->mnuMenu->Items()->Add(own);
  fForm->InitSite(Site(), String());
  TNxFormSiteContainer* container = fForm->Container();
  nx_widgets::TMenuItem* siteFile = fSite->Menu->Items()->Items(0);
  struct Case {
    const char16_t* Name;
    bool Shown;
    nx_widgets::TMenuItem* Expected;  // nullptr: none, or (for the shown form) the merged copy
  };
  for (const Case& c : {Case{u"misitefile", false, siteFile}, Case{u"MIFORMOWN", false, own},
                        Case{u"miNowhere", false, nullptr}, Case{u"", false, nullptr},
                        Case{u"miformown", true, own}, Case{u"miNowhere", true, nullptr}}) {
    if (c.Shown) fForm->ShowForm();
    EXPECT_EQ(container->MenuItemByName(c.Name), c.Expected) << StringToUtf8(c.Name) << " shown " << c.Shown;
  }
  nx_widgets::TMenuItem* merged = container->MenuItemByName(u"MISITEFILE");
  ASSERT_NE(merged, nullptr);
  EXPECT_NE(merged, siteFile);
  fForm->HideForm();
}

// A form docked in a host: freezing disables the dock site too and the thaw gives each host
// back the state it had, enabled or not.
TEST_F(SiteContainerTest, FreezingADockedFormKeepsTheDockSitesState) {
  nx_widgets::TForm host(nullptr);
  auto* dock = new nx_widgets::TWinControl(&host);
  dock->SetParent(&host);
  for (bool dockEnabled : {true, false}) {
    TSiteContainerForm* form = new TSiteContainerForm(nullptr);
    form->SetHostDockSite(dock);
    dock->SetEnabled(dockEnabled);
    form->InitSite(Site(), String());
    form->ShowForm();
    form->Container()->Freeze(String(), nullptr);
    EXPECT_FALSE(dock->Enabled());
    EXPECT_FALSE(form->pnPanel->Enabled());
    EXPECT_FALSE(form->pnStatusbar->Enabled());
    form->Container()->UnFreeze();
    EXPECT_EQ(dock->Enabled(), dockEnabled);
    EXPECT_TRUE(form->pnPanel->Enabled());
    EXPECT_TRUE(form->pnStatusbar->Enabled());
    TObject::Free(form);
  }
}

// A container held past its form: it has no site any more and answers without the form.
TEST_F(SiteContainerTest, AContainerThatOutlivesItsFormAnswersWithoutIt) {
  fForm->InitSite(Site(), String());
  fForm->ShowForm();
  TIntfPtr<INxSiteContainer> container(static_cast<INxSiteContainer*>(fForm->Container()));
  TObject::Free(fForm);
  fForm = nullptr;
  EXPECT_EQ(container->GetSite().get(), nullptr);
  EXPECT_EQ(container->MenuItemByName(u"miSiteFile"), nullptr);
  EXPECT_EQ(container->GetActiveControl(), nullptr);
  container->PostCloseSiteMessage();
  container->PostNotify(7);
  fApp.ProcessMessages();
  container->Freeze(String(), nullptr);
  EXPECT_TRUE(container->GetFrozen());
  container->UnFreeze();
  container->UpdateContainer();
  auto* custom = dynamic_cast<TNxFormSiteContainer*>(container.get());
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->CanCloseSiteNow());
  custom->CloseSite();
  custom->SetFocused(true);
  custom->SetFocused(false);
  custom->SetVisible(false);
}

// The remembered control: nil changes nothing; a focused container focuses what it is given;
// a remembered control that went is found again by its name and class.
TEST_F(SiteContainerTest, TheRememberedControlIsFoundAgainByItsName) {
  fForm->InitSite(Site(), String());
  TNxFormSiteContainer* container = fForm->Container();
  fForm->ShowForm();
  auto addToClient = [&](const String& AName, Integer ATop) {
    auto* control = new nx_widgets::TWinControl(fSite->SiteForm);
    control->SetName(AName);
    control->SetTabStop(true);
    control->SetParent(fSite->Client);
    control->SetBounds(5, ATop, 80, 20);
    return control;
  };
  nx_widgets::TWinControl* second = addToClient(u"SiteSecond", 40);
  container->SetActiveControl(second);
  EXPECT_EQ(fApp.FocusedControl(), second);
  EXPECT_EQ(container->GetActiveControl(), second);

  container->SetActiveControl(fSite->Edit);
  container->SetFocused(false);
  container->SetActiveControl(nullptr);
  EXPECT_EQ(container->GetActiveControl(), fSite->Edit);
  // The remembered edit goes; another of its name and class takes its place.
  TObject::Free(fSite->Edit);
  nx_widgets::TWinControl* again = addToClient(u"SiteEdit", 5);
  fSite->Edit = again;
  container->SetFocused(true);
  EXPECT_EQ(fApp.FocusedControl(), again);
}

// Hostile ends: a nil site is refused with an error and the shown site kept; a form that is
// destroyed while its site stays (the container frozen, or the site refusing to close) does
// not take the site's menu and controls with it.
TEST_F(SiteContainerTest, ANilSiteAndAFormDestroyedWhileItsSiteStays) {
  fForm->InitSite(Site(), String());
  EXPECT_THROW(fForm->InitSite(nullptr, String()), EArgumentNilException);
  ASSERT_NE(fForm->Container(), nullptr);
  EXPECT_EQ(fForm->Container()->GetSite().get(), static_cast<INxSite*>(fSite.get()));
  EXPECT_FALSE(fSite->Called("BeforeContainerUnlink"));
  TObject::Free(fForm);
  fForm = nullptr;

  for (const bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen" : "refusing");
    auto* form = new TSiteContainerForm(nullptr);
    form->InitSite(Site(), String());
    const int owned = fSite->SiteForm->ComponentCount();
    form->ShowForm();
    if (frozen)
      form->Container()->Freeze(String(), nullptr);
    else
      fSite->CanClose = false;
    TObject::Free(form);
    EXPECT_EQ(fSite->SiteForm->ComponentCount(), owned);
    EXPECT_EQ(fSite->Client->Parent(), fSite->SiteForm);
    EXPECT_EQ(fSite->Status->Parent(), fSite->SiteForm);
    EXPECT_EQ(fSite->Menu->Items()->Count(), 1);
    ASSERT_NE(fSite->Container.get(), nullptr);
    fSite->CanClose = true;
    fSite->Container->SetSite(nullptr);
  }
}

// A form without a site: its keys reach the main form's key-up only, the close message
// closes it, and other codes (the extremes too) do nothing.
TEST_F(SiteContainerTest, AFormWithoutASite) {
  fForm->ShowForm();
  nx_widgets::TForm main(nullptr);
  std::vector<Word> mainKeys;
  main.OnKeyUp = [&](TObject*, Word& AKey, nx_widgets::TShiftState) { mainKeys.push_back(AKey); };
  fApp.SetMainForm(&main);
  TUserInput::PressKey('Q');
  TUserInput::TypeText(u"q");
  TUserInput::PressKey(VK_F1);
  fApp.SetMainForm(nullptr);
  EXPECT_EQ(mainKeys, (std::vector<Word>{'Q', VK_F1}));
  EXPECT_TRUE(fSite->Calls.empty());
  for (const WPARAM code : {WPARAM(0), WPARAM(2), ~WPARAM(0)}) {
    fApp.PostMessage(fForm->Handle(), NXM_SITECONTAINER, code, 0);
    fApp.ProcessMessages();
    EXPECT_TRUE(fForm->Visible()) << code;
  }
  fApp.PostMessage(fForm->Handle(), NXM_SITECONTAINER, 1, 0);
  fApp.ProcessMessages();
  EXPECT_FALSE(fForm->Visible());
}

// An unlink forgets the prepared close answer and the remembered control: a site linked
// again is asked again before it is closed.
TEST_F(SiteContainerTest, AnUnlinkForgetsThePreparedAnswerAndTheRememberedControl) {
  TIntfPtr<INxSiteContainer> keep = fForm->CreateContainer();
  auto* container = dynamic_cast<TNxFormSiteContainer*>(keep.get());
  ASSERT_NE(container, nullptr);
  container->SetSite(Site());
  container->SetActiveControl(fSite->Edit);
  EXPECT_EQ(container->GetActiveControl(), fSite->Edit);
  EXPECT_TRUE(container->CanCloseSiteNow());
  container->SetSite(nullptr);
  EXPECT_EQ(container->GetActiveControl(), nullptr);

  fSite->CanClose = false;
  container->SetSite(Site());
  fSite->Calls.clear();
  container->CloseSite();
  EXPECT_EQ(fSite->CountOf("CloseQuery"), 1);
  EXPECT_FALSE(fSite->Called("Close"));
  EXPECT_EQ(container->GetSite().get(), static_cast<INxSite*>(fSite.get()));
  fSite->CanClose = true;
  container->SetSite(nullptr);
}

TEST_F(SiteContainerTest, AFormWithItsSitesControls) {
  fForm->InitSite(Site(), String());
  fSite->Client->SetColor(nx_graphics::RGB(210, 225, 240));
  fSite->Status->SetColor(nx_graphics::RGB(120, 140, 160));
  fForm->ShowForm();
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(*fForm), "site_container_form"));
}

}  // namespace site_container_test
