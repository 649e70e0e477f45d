// Menu merging into a main menu: items matched by name, new ones created, LIFO unmerges of
// nested merges, the ">" marker placing items last and coming back to the hosted caption,
// state copied back to the hosted items, names looked up ignoring case on the way back, the
// backup menu held by the host menu until the unmerge, the consistency check, a failed merge
// rolled back, and menus, owners and sources freed while a merge is held.
#include "nx/nvcl/menus/uMenuMerger.h"

#include "platform/os/DebugOutput.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

namespace nvcl_test {
namespace menu_merger_test {

using nx_nvcl::TNxMainMenu;
using nx_nvcl::TNxMenuMerger;

TMenuItem* Add(TMenuItem* AParent, const String& AName, const String& ACaption) {
  auto* item = new TMenuItem(AParent->Owner());
  item->SetName(AName);
  item->SetCaption(ACaption);
  AParent->Add(item);
  return item;
}

// "Name=Caption(children)" of every item below AItem.
std::string Tree(const TMenuItem* AItem) {
  std::string out;
  for (int i = 0; i < AItem->Count(); ++i) {
    const TMenuItem* item = AItem->Items(i);
    if (i) out += ",";
    out += StringToUtf8(item->Name()) + "=" + StringToUtf8(item->Caption());
    if (item->Count()) out += "(" + Tree(item) + ")";
  }
  return out;
}

int OwnedMenus(const TComponent& AOwner) {
  int count = 0;
  for (int i = 0; i < AOwner.ComponentCount(); ++i)
    if (dynamic_cast<TMenu*>(AOwner.Components(i))) ++count;
  return count;
}

// A host form with its main menu File(Open, Exit), Help(About), and two site forms.
class MenuMergerTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fHostForm = std::make_unique<TComponent>();
    fHost = new TNxMainMenu(fHostForm.get());
    TMenuItem* file = Add(fHost->Items(), u"File", u"&Súbor");
    Add(file, u"Open", u"&Otvoriť");
    Add(file, u"Exit", u"&Koniec");
    Add(Add(fHost->Items(), u"Help", u"&Pomoc"), u"About", u"O programe");
    fSiteA = std::make_unique<TComponent>();
    fSiteB = std::make_unique<TComponent>();
  }
  void TearDown() override {
    fHostForm.reset();
    fSiteA.reset();
    fSiteB.reset();
    NvclTest::TearDown();
  }
  TMenu* NewSource(TComponent* AOwner) { return new TMenu(AOwner); }

  std::unique_ptr<TComponent> fHostForm;
  TNxMainMenu* fHost = nullptr;
  std::unique_ptr<TComponent> fSiteA, fSiteB;
  const std::string kHostTree = "File=&Súbor(Open=&Otvoriť,Exit=&Koniec),Help=&Pomoc(About=O programe)";
};

TEST_F(MenuMergerTest, TwoNestedMergesUndoneLastInFirstOut) {
  ASSERT_EQ(Tree(fHost->Items()), kHostTree);
  TMenu* a = NewSource(fSiteA.get());
  Add(Add(a->Items(), u"File", u"Súbor A"), u"Print", u"Tlačiť");
  Add(Add(a->Items(), u"Edit", u"Úpravy"), u"Copy", u"Kopírovať");
  TMenu* b = NewSource(fSiteB.get());
  TMenuItem* bFile = Add(b->Items(), u"File", u"Súbor B");
  bFile->SetEnabled(false);
  Add(bFile, u"Export", u"Export");
  Add(b->Items(), u"Tools", u"Nástroje");
  Add(b->Items(), u"file", u"malé");  // names match exactly: a new item, not File

  fHost->Merge(a);
  EXPECT_EQ(Tree(fHost->Items()),
            "File=Súbor A(Open=&Otvoriť,Exit=&Koniec,Print=Tlačiť),Help=&Pomoc(About=O programe),"
            "Edit=Úpravy(Copy=Kopírovať)");
  // Created items belong to the host menu's owner.
  EXPECT_EQ(TNxMainMenu::MenuItemByName(u"print", fHost->Items())->Owner(), fHostForm.get());
  fHost->Merge(b);
  EXPECT_EQ(Tree(fHost->Items()),
            "File=Súbor B(Open=&Otvoriť,Exit=&Koniec,Print=Tlačiť,Export=Export),Help=&Pomoc(About=O programe),"
            "Edit=Úpravy(Copy=Kopírovať),Tools=Nástroje,file=malé");
  ASSERT_EQ(fHost->MenuMerger()->MergeCount(), 2);

  fHost->UnMerge();  // B's items only
  EXPECT_EQ(Tree(fHost->Items()),
            "File=Súbor A(Open=&Otvoriť,Exit=&Koniec,Print=Tlačiť),Help=&Pomoc(About=O programe),"
            "Edit=Úpravy(Copy=Kopírovať)");
  fHost->UnMerge();
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  // Captions and breaks come back; the other properties keep what the merge gave them.
  EXPECT_FALSE(TNxMainMenu::MenuItemByName(u"File", fHost->Items())->Enabled());
  EXPECT_EQ(fHost->MenuMerger()->MergeCount(), 0);
  // The sources keep their own trees.
  EXPECT_EQ(Tree(a->Items()), "File=Súbor A(Print=Tlačiť),Edit=Úpravy(Copy=Kopírovať)");

  // An unmerge with nothing merged does nothing.
  fHost->UnMerge();
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
}

TEST_F(MenuMergerTest, RightmostMarkerPlacesItemsLastAndComesBackToTheSource) {
  TMenu* a = NewSource(fSiteA.get());
  TMenuItem* window = Add(a->Items(), u"Window", u">Okno");
  Add(window, u"Cascade", u"Kaskáda");
  Add(a->Items(), u"Tools", u"Nástroje");
  Add(Add(a->Items(), u"File", u"Súbor"), u"Close", u">Zavrieť");
  TMenuItem* fileLast = Add(a->Items()->Items(2), u"Recent", u"Posledné");
  (void)fileLast;

  fHost->Merge(a);
  EXPECT_EQ(Tree(fHost->Items()),
            "File=Súbor(Open=&Otvoriť,Exit=&Koniec,Recent=Posledné,Close=Zavrieť),Help=&Pomoc(About=O programe),"
            "Tools=Nástroje,Window=Okno(Cascade=Kaskáda)");
  const auto& record = fHost->MenuMerger()->PreviouslyMenus(0);
  EXPECT_EQ(record.RightmostMenuItemCount(), 2);
  EXPECT_EQ(record.OldMenuCode().size(), 27u);
  EXPECT_EQ(record.OldMenuCode()[0], u'M');

  // The user's change of the shown caption travels back with the marker.
  TNxMainMenu::MenuItemByName(u"Window", fHost->Items())->SetCaption(u"Okná");
  fHost->UnMerge();
  EXPECT_EQ(window->Caption(), u">Okná");
  EXPECT_EQ(TNxMainMenu::MenuItemByName(u"Close", a->Items())->Caption(), u">Zavrieť");
  // Items without the marker keep their caption: the copy back leaves it alone.
  EXPECT_EQ(TNxMainMenu::MenuItemByName(u"Tools", a->Items())->Caption(), u"Nástroje");
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
}

TEST_F(MenuMergerTest, StateTravelsBackAndNamesAreFoundIgnoringCase) {
  TMenu* a = NewSource(fSiteA.get());
  TMenuItem* view = Add(a->Items(), u"View", u"Zobraziť");
  TMenuItem* grid = Add(view, u"Grid", u"Mriežka");
  TMenuItem* status = Add(view, u"Status", u"Stav");
  int clicks = 0;
  grid->OnClick = [&](TObject*) { ++clicks; };
  grid->SetShortCut(ShortCut(u'G', ssCtrl));
  // The host menu is the main menu of a shown form whose control has the focus.
  TFocusedForm form;
  form.Form.SetMenu(fHost);

  TUserInput::PressKey(u'G', ssCtrl);  // the hosted menu is not the form's: nothing
  EXPECT_EQ(clicks, 0);
  fHost->Merge(a);
  TMenuItem* shownGrid = TNxMainMenu::MenuItemByName(u"Grid", fHost->Items());
  ASSERT_NE(shownGrid, nullptr);
  ASSERT_NE(shownGrid, grid);
  TUserInput::PressKey(u'G', ssCtrl);  // the merged item's short cut runs the hosted handler
  EXPECT_EQ(clicks, 1);
  shownGrid->SetChecked(true);
  TMenuItem* shownStatus = TNxMainMenu::MenuItemByName(u"Status", fHost->Items());
  shownStatus->SetEnabled(false);
  // Names may change case meanwhile, on the created items and on the host's own.
  shownStatus->SetName(u"STATUS");
  TNxMainMenu::MenuItemByName(u"File", fHost->Items())->SetName(u"FILE");
  TNxMainMenu::MenuItemByName(u"FILE", fHost->Items())->SetCaption(u"zmenené");

  fHost->UnMerge();
  EXPECT_TRUE(grid->Checked());
  EXPECT_FALSE(status->Enabled());
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);  // the host item has its name and caption back
  TUserInput::PressKey(u'G', ssCtrl);  // the short cut went with the merged item
  EXPECT_EQ(clicks, 1);
}

// What the merge copies onto a host item it matches and onto the items it creates, and what
// the unmerge gives back: the host item its caption and break only, the hosted item every
// state the user changed on the created one (its caption only with the marker).
TEST_F(MenuMergerTest, PropertiesCopiedByTheMergeAndBack) {
  using nx_widgets::TMenuBreak;
  TMenu* a = NewSource(fSiteA.get());
  TMenuItem* file = Add(a->Items(), u"File", u">Súbor A");  // a match: the marker only drops
  file->SetBreak(TMenuBreak::mbBreak);
  file->SetHint(u"súbor");
  file->SetHelpContext(7);
  file->SetGroupIndex(3);
  file->SetRadioItem(true);
  file->SetAutoCheck(true);
  file->SetChecked(true);
  file->SetDefault(true);
  file->SetShortCut(0x4046);
  TMenuItem* print = Add(file, u"Print", u"Tlačiť");
  print->SetBreak(TMenuBreak::mbBarBreak);
  print->SetHint(u"tlač");
  print->SetHelpContext(9);
  print->SetGroupIndex(2);
  print->SetShortCut(0x4050);
  print->SetVisible(false);
  print->SetImageIndex(4);  // an index into the hosted menu's images: not taken over
  Add(a->Items(), u"Open", u"Otvor A");  // named as a host item one level down: created here

  fHost->Merge(a);
  EXPECT_EQ(Tree(fHost->Items()),
            "File=Súbor A(Open=&Otvoriť,Exit=&Koniec,Print=Tlačiť),Help=&Pomoc(About=O programe),Open=Otvor A");
  EXPECT_EQ(fHost->MenuMerger()->PreviouslyMenus(0).RightmostMenuItemCount(), 0);
  struct TRow {
    const char* Name;
    TMenuItem* Source;
  };
  for (const TRow& row : {TRow{"File", file}, TRow{"Print", print}}) {
    SCOPED_TRACE(row.Name);
    TMenuItem* shown = TNxMainMenu::MenuItemByName(Utf8ToString(row.Name), fHost->Items());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Break(), row.Source->Break());
    EXPECT_EQ(shown->Hint(), row.Source->Hint());
    EXPECT_EQ(shown->HelpContext(), row.Source->HelpContext());
    EXPECT_EQ(shown->GroupIndex(), row.Source->GroupIndex());
    EXPECT_EQ(shown->RadioItem(), row.Source->RadioItem());
    EXPECT_EQ(shown->AutoCheck(), row.Source->AutoCheck());
    EXPECT_EQ(shown->Checked(), row.Source->Checked());
    EXPECT_EQ(shown->Default(), row.Source->Default());
    EXPECT_EQ(shown->ShortCut(), row.Source->ShortCut());
    EXPECT_EQ(shown->Visible(), row.Source->Visible());
    EXPECT_EQ(shown->ImageIndex(), -1);
  }

  TMenuItem* shownPrint = TNxMainMenu::MenuItemByName(u"Print", fHost->Items());
  shownPrint->SetChecked(true);
  shownPrint->SetHint(u"nová");
  shownPrint->SetBreak(TMenuBreak::mbNone);
  shownPrint->SetCaption(u"Tlač!");
  fHost->UnMerge();
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  TMenuItem* hostFile = TNxMainMenu::MenuItemByName(u"File", fHost->Items());
  EXPECT_EQ(hostFile->Break(), TMenuBreak::mbNone);
  EXPECT_EQ(hostFile->Hint(), u"súbor");  // kept from the merge
  EXPECT_TRUE(hostFile->Checked());
  EXPECT_TRUE(print->Checked());
  EXPECT_EQ(print->Hint(), u"nová");
  EXPECT_EQ(print->Break(), TMenuBreak::mbNone);
  EXPECT_EQ(print->Caption(), u"Tlačiť");
  EXPECT_EQ(file->Caption(), u">Súbor A");  // a matched item gives nothing back
}

TEST_F(MenuMergerTest, MarkedItemsOfACreatedSubMenuGoLastToo) {
  TMenu* a = NewSource(fSiteA.get());
  TMenuItem* tools = Add(a->Items(), u"Tools", u"Nástroje");
  Add(tools, u"Options", u">Možnosti");
  Add(tools, u"Sort", u"Triediť");
  Add(tools, u"Find", u"Hľadať");
  fHost->Merge(a);
  EXPECT_EQ(Tree(fHost->Items()),
            kHostTree + ",Tools=Nástroje(Sort=Triediť,Find=Hľadať,Options=Možnosti)");
  fHost->UnMerge();
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  EXPECT_EQ(Tree(a->Items()), "Tools=Nástroje(Options=>Možnosti,Sort=Triediť,Find=Hľadať)");
}

TEST_F(MenuMergerTest, BackupMenuIsHeldByTheHostMenuUntilItsUnmerge) {
  TMenu* a = NewSource(fSiteA.get());
  Add(a->Items(), u"Tools", u"Nástroje");
  EXPECT_EQ(OwnedMenus(*fHost), 0);
  const int hostFormComponents = fHostForm->ComponentCount();
  fHost->Merge(a);
  TMenu* backup = fHost->MenuMerger()->PreviouslyMenus(0).OldMenu();
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->Owner(), fHost);
  const String code = fHost->MenuMerger()->PreviouslyMenus(0).OldMenuCode();
  const std::string c = StringToUtf8(code);
  EXPECT_EQ(Tree(backup->Items()),
            c + "File=&Súbor(" + c + "Open=&Otvoriť," + c + "Exit=&Koniec)," + c + "Help=&Pomoc(" + c + "About=O programe)");
  fHost->UnMerge();
  EXPECT_EQ(OwnedMenus(*fHost), 0);
  // A site shown and hidden many times leaves nothing behind: neither backup menus nor
  // backup items (owned by the owner of the items they copy).
  for (int i = 0; i < 5; ++i) {
    fHost->Merge(a);
    fHost->UnMerge();
  }
  EXPECT_EQ(OwnedMenus(*fHost), 0);
  EXPECT_EQ(fHostForm->ComponentCount(), hostFormComponents);
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
}

TEST_F(MenuMergerTest, ConsistencyCheckRaisesWhileMergesRemain) {
  TMenu* a = NewSource(fSiteA.get());
  Add(a->Items(), u"Tools", u"Nástroje");
  fHost->UnMergeAll();  // no merger yet: nothing
  fHost->Merge(a);
  try {
    fHost->UnMergeAll();
    FAIL() << "no inconsistency raised";
  } catch (const Exception& e) {
    const String text = e.Message();
    EXPECT_EQ(text.substr(0, text.find(u'\r')),
              u"Došlo k neočekávané nekonzistenci při mergování obsahu položek v hlavním menu v agendách.");
    EXPECT_NE(text.find(u"\r\n"), String::npos);
  }
  // The check undoes nothing.
  EXPECT_EQ(fHost->MenuMerger()->MergeCount(), 1);
  fHost->UnMerge();
  EXPECT_NO_THROW(fHost->UnMergeAll());
}

TEST_F(MenuMergerTest, FailedMergeIsRolledBackAndAMenuWithoutOwnerRefusesToMerge) {
  TMenu* a = NewSource(fSiteA.get());
  Add(a->Items(), u"Tools", u"Nástroje");
  Add(Add(a->Items(), u"File", u"Súbor"), u"Print", u"Tlačiť");
  int changes = 0;
  fHost->OnChange = [&](TObject*, TMenuItem*, bool ARebuild) {
    if (ARebuild && ++changes == 2) throw Exception(u"host refused");
  };
  EXPECT_THROW(fHost->Merge(a), Exception);
  fHost->OnChange = nullptr;
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  EXPECT_EQ(fHost->MenuMerger()->MergeCount(), 0);

  TNxMainMenu lonely;
  EXPECT_THROW(lonely.Merge(a), EAssertionFailed);
  EXPECT_EQ(lonely.Items()->Count(), 0);

  // Nil sources and the menu itself are refused before anything changes.
  EXPECT_THROW(fHost->Merge(nullptr), nx_widgets::EMenuError);
  EXPECT_THROW(fHost->Merge(fHost), nx_widgets::EMenuError);
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  EXPECT_EQ(fHost->MenuMerger()->MergeCount(), 0);
}

namespace {
std::vector<std::string>* gMenuMergerReports = nullptr;
bool MenuMergerTestReporter(const String& ALine) {
  if (gMenuMergerReports) gMenuMergerReports->push_back(Narrow(ALine));
  return true;
}
}  // namespace

TEST_F(MenuMergerTest, MenusFreedWhileMergedReportUnmergeAndDoNotThrow) {
  std::vector<std::string> reports;
  gMenuMergerReports = &reports;
  const auto previous = SetUnraisedFailureReporter(&MenuMergerTestReporter);

  // The host menu goes first: the fault is reported, the hosted item gets its state back.
  TMenu* a = NewSource(fSiteA.get());
  TMenuItem* tools = Add(a->Items(), u"Tools", u"Nástroje");
  TMenu* b = NewSource(fSiteB.get());
  Add(b->Items(), u"Extra", u">Ďalšie");
  fHost->Merge(a);
  fHost->Merge(b);
  TNxMainMenu::MenuItemByName(u"Tools", fHost->Items())->SetChecked(true);
  EXPECT_NO_THROW(delete fHost);
  fHost = nullptr;
  EXPECT_TRUE(tools->Checked());
  EXPECT_EQ(TNxMainMenu::MenuItemByName(u"Extra", b->Items())->Caption(), u">Ďalšie");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("freed while merged"), std::string::npos);
  EXPECT_EQ(fHostForm->ComponentCount(), 0);  // the created items are gone too

  // The whole host form goes, its created items before its menu; then a source that was
  // freed while merged.
  reports.clear();
  auto form = std::make_unique<TComponent>();
  auto* host = new TNxMainMenu(form.get());
  Add(host->Items(), u"File", u"Súbor");
  host->Merge(a);
  auto* gone = NewSource(nullptr);
  Add(gone->Items(), u"Gone", u"Preč");
  host->Merge(gone);
  delete gone;
  EXPECT_NO_THROW(host->UnMerge());
  EXPECT_EQ(Tree(host->Items()), "File=Súbor,Tools=Nástroje");
  EXPECT_NO_THROW(form.reset());
  EXPECT_EQ(reports.size(), 1u);

  SetUnraisedFailureReporter(previous);
  gMenuMergerReports = nullptr;
}

TEST_F(MenuMergerTest, UnnamedItemsAreAddedNotMergedIntoEachOther) {
  Add(fHost->Items(), u"", u"-");
  TMenu* a = NewSource(fSiteA.get());
  Add(a->Items(), u"", u"Bez mena");
  fHost->Merge(a);
  EXPECT_EQ(fHost->Items()->Items(2)->Caption(), u"-");
  EXPECT_EQ(fHost->Items()->Items(3)->Caption(), u"Bez mena");
  fHost->UnMerge();
  EXPECT_EQ(fHost->Items()->Count(), 3);
  EXPECT_EQ(fHost->Items()->Items(2)->Caption(), u"-");
}


// A later merge matching an item an earlier merge created: its unmerge gives the item the
// earlier caption back, and the earlier unmerge carries the state the later merge left to
// the first hosted menu.
TEST_F(MenuMergerTest, AMergeIntoAnItemAnEarlierMergeCreated) {
  TMenu* a = NewSource(fSiteA.get());
  TMenuItem* aTools = Add(a->Items(), u"Tools", u"Nástroje A");
  TMenuItem* aWindow = Add(a->Items(), u"Window", u">Okno");
  TMenu* b = NewSource(fSiteB.get());
  TMenuItem* bTools = Add(b->Items(), u"Tools", u"Nástroje B");
  bTools->SetChecked(true);
  Add(b->Items(), u"Window", u"Okno B");
  fHost->Merge(a);
  fHost->Merge(b);
  EXPECT_EQ(Tree(fHost->Items()), kHostTree + ",Tools=Nástroje B,Window=Okno B");
  fHost->UnMerge();
  EXPECT_EQ(Tree(fHost->Items()), kHostTree + ",Tools=Nástroje A,Window=Okno");
  fHost->UnMerge();
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  EXPECT_TRUE(aTools->Checked());
  EXPECT_EQ(aTools->Caption(), u"Nástroje A");
  EXPECT_EQ(aWindow->Caption(), u">Okno");
}

// A host item's own caption that begins with ">" is no hosted marker: the unmerge gives it
// back whole, also to a hosted menu that is itself a merge target (its marked items must
// keep their marker for the merge above it).
TEST_F(MenuMergerTest, HostCaptionsBeginningWithTheMarkerComeBackWhole) {
  TMenuItem* next = Add(fHost->Items(), u"Next", u">> Ďalej");
  TMenu* a = NewSource(fSiteA.get());
  Add(a->Items(), u"Tools", u"Nástroje");
  fHost->Merge(a);
  EXPECT_EQ(next->Caption(), u">> Ďalej");
  fHost->UnMerge();
  EXPECT_EQ(next->Caption(), u">> Ďalej");
}

// Marked items go last in the order they were created, a bare ">" too; the unmerge gives
// each its marker and its state back. A created item without the marker keeps the hosted
// caption: the shown caption does not travel back.
TEST_F(MenuMergerTest, SeveralMarkedItemsKeepTheirOrderAtTheEnd) {
  TMenu* a = NewSource(fSiteA.get());
  TMenuItem* first = Add(a->Items(), u"A", u">Prvá");
  Add(a->Items(), u"B", u"Druhá");
  Add(a->Items(), u"C", u">");
  fHost->Merge(a);
  EXPECT_EQ(Tree(fHost->Items()), kHostTree + ",B=Druhá,A=Prvá,C=");
  TNxMainMenu::MenuItemByName(u"C", fHost->Items())->SetChecked(true);
  fHost->UnMerge();
  EXPECT_EQ(Tree(a->Items()), "A=>Prvá,B=Druhá,C=>");
  EXPECT_TRUE(TNxMainMenu::MenuItemByName(u"C", a->Items())->Checked());
  EXPECT_EQ(first->Caption(), u">Prvá");
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  // An empty source merges nothing and unmerges cleanly.
  TMenu* empty = NewSource(fSiteB.get());
  fHost->Merge(empty);
  fHost->UnMerge();
  EXPECT_EQ(Tree(fHost->Items()), kHostTree);
  // The shown caption of an item without the marker stays with the shown item.
  TMenu* b = NewSource(fSiteB.get());
  TMenuItem* tools = Add(b->Items(), u"Tools", u"Nástroje");
  fHost->Merge(b);
  TNxMainMenu::MenuItemByName(u"Tools", fHost->Items())->SetCaption(u"Iné");
  fHost->UnMerge();
  EXPECT_EQ(tools->Caption(), u"Nástroje");
}

}  // namespace menu_merger_test
}  // namespace nvcl_test
