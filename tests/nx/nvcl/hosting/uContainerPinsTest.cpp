// Container pins: activation only on a change, the pin list switching, resetting and freeing
// its pins, the menu pin merging and unmerging the site's menu, and the control pin moving
// the site's control into the host and back, with the hand-back walk (children first) and
// the windows made again; pins forget what is freed elsewhere.
#include "nx/nvcl/hosting/uContainerPins.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/Messages.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <climits>

namespace nvcl_test {
namespace container_pins_test {

using nx_nvcl::TNxContainerPinList;
using nx_nvcl::TNxControlContainerPin;
using nx_nvcl::TNxCustomContainerPin;
using nx_nvcl::TNxMainMenu;
using nx_nvcl::TNxMenuContainerPin;

using ContainerPinsTest = NvclTest;

class TRecordingPin : public TNxCustomContainerPin {
 public:
  TRecordingPin(std::vector<std::string>& ALog, std::string AName) : fLog(ALog), fName(std::move(AName)) {}
  ~TRecordingPin() override {
    Reset();
    fLog.push_back(fName + ":freed");
  }
  void Reset() override {
    TNxCustomContainerPin::Reset();
    fLog.push_back(fName + ":reset");
  }

 protected:
  void ActiveChanged(bool AActive) override { fLog.push_back(fName + (AActive ? ":on" : ":off")); }

 private:
  std::vector<std::string>& fLog;
  std::string fName;
};

TEST_F(ContainerPinsTest, PinListSwitchesResetsAndFreesItsPins) {
  std::vector<std::string> log;
  {
    TNxContainerPinList list(false);
    auto* a = new TRecordingPin(log, "a");
    auto* b = new TRecordingPin(log, "b");
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    list.SetActive(true);
    list.SetActive(true);  // no change, no call
    EXPECT_EQ(log, (std::vector<std::string>{"a:on", "b:on"}));
    EXPECT_TRUE(a->Active());

    // Without AutoDelete a reset deactivates, then resets each pin and keeps it.
    log.clear();
    list.Reset();
    EXPECT_EQ(log, (std::vector<std::string>{"a:off", "b:off", "a:reset", "b:reset"}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.Active());

    // A released pin is the caller's.
    list.Release(a);
    EXPECT_EQ(list.Count(), 1);
    delete a;
    log.clear();
  }
  // Freeing the list frees each pin once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "b:freed"), 1);

  log.clear();
  TNxContainerPinList autoList(true);
  autoList.Add(new TRecordingPin(log, "x"));
  autoList.Add(new TRecordingPin(log, "y"));
  autoList.SetActive(true);
  autoList.Reset();
  EXPECT_EQ(autoList.Count(), 0);
  // Deactivated first, then freed last to first.
  EXPECT_EQ(log, (std::vector<std::string>{"x:on", "y:on", "x:off", "y:off", "y:reset", "y:freed", "x:reset",
                                           "x:freed"}));
}

// An index outside the list is the list's argument error, and nothing is taken out or freed.
TEST_F(ContainerPinsTest, AnIndexOutsideThePinListIsTheListsArgumentError) {
  std::vector<std::string> log;
  TNxContainerPinList list(true);
  list.Add(new TRecordingPin(log, "a"));
  for (const int index : {-1, 1, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(index);
    try {
      list.Pins(index);
      ADD_FAILURE() << "Pins answered";
    } catch (const EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), u"Argument out of range");
    }
    EXPECT_THROW(list.Delete(index), EArgumentOutOfRangeException);
  }
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(log.empty()) << "no pin was freed";
}

TEST_F(ContainerPinsTest, MenuPinMergesWhileActiveAndOnlyWithAMenu) {
  TComponent form;
  auto* host = new TNxMainMenu(&form);
  auto* own = new TMenuItem(&form);
  own->SetName(u"File");
  host->Items()->Add(own);
  TMenu site;
  auto* tools = new TMenuItem();
  tools->SetName(u"Tools");
  site.Items()->Add(tools);
  auto* sub = new TMenuItem();
  tools->Add(sub);

  TNxMenuContainerPin pin(host);
  EXPECT_EQ(pin.HostMenu(), host);
  pin.SetActive(true);  // no menu: nothing merged
  EXPECT_EQ(host->Items()->Count(), 1);
  pin.SetActive(false);

  pin.SetMenu(&site);
  pin.SetActive(true);
  EXPECT_EQ(host->Items()->Count(), 2);
  EXPECT_TRUE(pin.ContainsObject(site.Items()));
  EXPECT_TRUE(pin.ContainsObject(sub));
  EXPECT_FALSE(pin.ContainsObject(own));
  EXPECT_FALSE(pin.ContainsObject(nullptr));
  pin.SetActive(false);
  EXPECT_EQ(host->Items()->Count(), 1);

  // Pointing the pin elsewhere undoes the merge first; a reset forgets the menu.
  TMenu other;
  pin.SetMenu(&site);
  pin.SetActive(true);
  pin.SetMenu(&other);
  EXPECT_FALSE(pin.Active());
  EXPECT_EQ(host->Items()->Count(), 1);
  pin.SetActive(true);
  pin.Reset();
  EXPECT_EQ(pin.Menu(), nullptr);
  EXPECT_EQ(host->MenuMerger()->MergeCount(), 0);
}

namespace {
std::vector<std::string>* gContainerPinsReports = nullptr;
bool ContainerPinsTestReporter(const String& ALine) {
  if (gContainerPinsReports) gContainerPinsReports->push_back(StringToUtf8(ALine));
  return true;
}
}  // namespace

TEST_F(ContainerPinsTest, PinFreedWhileActiveReportsAFailedHandBackInsteadOfThrowing) {
  std::vector<std::string> reports;
  gContainerPinsReports = &reports;
  const auto previous = SetUnraisedFailureReporter(&ContainerPinsTestReporter);
  TComponent form;
  auto* host = new TNxMainMenu(&form);
  auto* file = new TMenuItem();
  file->SetName(u"File");
  file->SetCaption(u"Súbor");
  host->Items()->Add(file);
  TMenu site;
  auto* siteFile = new TMenuItem();
  siteFile->SetName(u"File");
  siteFile->SetCaption(u"Súbor lokality");
  site.Items()->Add(siteFile);
  {
    auto pin = std::make_unique<TNxMenuContainerPin>(host);
    pin->SetMenu(&site);
    pin->SetActive(true);
    EXPECT_EQ(file->Caption(), u"Súbor lokality");
    // The caption given back on the unmerge is refused.
    host->OnChange = [](TObject*, TMenuItem*, bool ARebuild) {
      if (!ARebuild) throw Exception(u"host menu refused");
    };
    EXPECT_NO_THROW(pin.reset());
  }
  host->OnChange = nullptr;
  SetUnraisedFailureReporter(previous);
  gContainerPinsReports = nullptr;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("host menu refused"), std::string::npos);
  // The failed unmerge still left the merger's stack.
  EXPECT_EQ(host->MenuMerger()->MergeCount(), 0);
}

// A control that writes each hand-back it hears, with whether its window was there.
template <class Base>
class THandBackLog : public Base {
 public:
  THandBackLog(TComponent* AOwner, std::vector<std::string>& ALog, const String& AName) : Base(AOwner), fLog(ALog) {
    this->SetName(AName);
  }
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == NXM_SITEHANDEDBACK) fLog.push_back(Narrow(this->Name()));
    Base::WndProc(AMessage);
  }

 private:
  std::vector<std::string>& fLog;
};

TEST_F(ContainerPinsTest, ControlPinMovesTheControlAndHandsItBackWithTheWalk) {
  std::vector<std::string> log;
  TForm siteForm(nullptr);
  siteForm.SetName(u"SiteForm");
  auto* home = new THandBackLog<TWinControl>(&siteForm, log, u"Home");
  home->SetParent(&siteForm);
  auto* client = new THandBackLog<TWinControl>(&siteForm, log, u"Client");
  client->SetParent(home);
  auto* inner = new THandBackLog<TWinControl>(&siteForm, log, u"Inner");
  inner->SetParent(client);
  auto* label = new THandBackLog<TGraphicControl>(&siteForm, log, u"Label");
  label->SetParent(home);
  auto* sibling = new THandBackLog<TWinControl>(&siteForm, log, u"Sibling");
  sibling->SetParent(home);

  TForm hostForm(nullptr);
  auto* place = new TWinControl(&hostForm);
  place->SetParent(&hostForm);

  TNxControlContainerPin pin(place);
  pin.SetActive(true);  // no control: nothing
  pin.SetActive(false);
  EXPECT_TRUE(log.empty());

  pin.SetControl(client);
  EXPECT_EQ(pin.HomeParent(), home);
  pin.SetActive(true);
  EXPECT_EQ(client->Parent(), place);
  EXPECT_TRUE(pin.ContainsControl(inner));
  EXPECT_TRUE(pin.ContainsObject(client));
  EXPECT_FALSE(pin.ContainsControl(label));

  // Moved elsewhere meanwhile, the control still goes back to the parent it had when set.
  client->SetParent(sibling);
  const HWND innerBefore = inner->Handle();
  const HWND siblingBefore = sibling->Handle();
  pin.SetActive(false);
  EXPECT_EQ(client->Parent(), home);
  // Children first, in index order, each fully; the home parent last.
  EXPECT_EQ(log, (std::vector<std::string>{"Label", "Sibling", "Inner", "Client", "Home"}));
  EXPECT_NE(inner->Handle(), innerBefore);
  EXPECT_NE(sibling->Handle(), siblingBefore);

  // A control freed while pinned is forgotten.
  log.clear();
  pin.SetActive(true);
  delete client;
  EXPECT_EQ(pin.Control(), nullptr);
  EXPECT_NO_THROW(pin.SetActive(false));
  EXPECT_TRUE(log.empty());
}

TEST_F(ContainerPinsTest, ControlWithoutParentStaysAloneOnHandBack) {
  TForm hostForm(nullptr);
  auto* place = new TWinControl(&hostForm);
  place->SetParent(&hostForm);
  auto loose = std::make_unique<TWinControl>(nullptr);
  TNxControlContainerPin pin(place);
  pin.SetControl(loose.get());
  pin.SetActive(true);
  EXPECT_EQ(loose->Parent(), place);
  pin.Reset();
  EXPECT_EQ(loose->Parent(), nullptr);
  EXPECT_EQ(pin.Control(), nullptr);
}

// A menu pin without a menu leaves the host's merges alone, also the one another pin made.
TEST_F(ContainerPinsTest, AMenuPinWithoutAMenuLeavesAnotherMergeInPlace) {
  TComponent form;
  auto* host = new TNxMainMenu(&form);
  TMenu site;
  auto* tools = new TMenuItem();
  tools->SetName(u"Tools");
  site.Items()->Add(tools);
  TNxMenuContainerPin merged(host);
  merged.SetMenu(&site);
  merged.SetActive(true);
  ASSERT_EQ(host->MenuMerger()->MergeCount(), 1);
  {
    TNxMenuContainerPin empty(host);
    empty.SetActive(true);
    empty.SetActive(false);
    empty.SetActive(true);
  }  // freed while active
  EXPECT_EQ(host->MenuMerger()->MergeCount(), 1);
  EXPECT_EQ(host->Items()->Count(), 1);
  merged.SetActive(false);
  EXPECT_EQ(host->Items()->Count(), 0);
}

// A list of real pins: it answers for any of its pins; a reset without AutoDelete keeps the
// pins inactive and empty with the control at home and the merge undone; a pin deleted or a
// list freed while active gives its control back; the same control set again changes nothing;
// releasing a pin the list does not hold changes nothing.
TEST_F(ContainerPinsTest, AListOfRealPinsGivesEverythingBack) {
  TForm siteForm(nullptr);
  auto* home = new TWinControl(&siteForm);
  home->SetParent(&siteForm);
  auto* client = new TWinControl(&siteForm);
  client->SetParent(home);
  auto* inner = new TWinControl(&siteForm);
  inner->SetParent(client);
  auto* label = new TGraphicControl(&siteForm);
  label->SetParent(inner);
  auto* status = new TWinControl(&siteForm);
  status->SetParent(home);
  TMenu siteMenu;
  auto* tools = new TMenuItem();
  tools->SetName(u"Tools");
  siteMenu.Items()->Add(tools);

  TForm hostForm(nullptr);
  auto* host = new TNxMainMenu(&hostForm);
  auto* place = new TWinControl(&hostForm);
  place->SetParent(&hostForm);
  auto* bar = new TWinControl(&hostForm);
  bar->SetParent(&hostForm);

  auto list = std::make_unique<TNxContainerPinList>(false);
  auto* menuPin = new TNxMenuContainerPin(host);
  auto* clientPin = new TNxControlContainerPin(place);
  auto* statusPin = new TNxControlContainerPin(bar);
  list->Add(menuPin);
  list->Add(clientPin);
  list->Add(statusPin);
  menuPin->SetMenu(&siteMenu);
  clientPin->SetControl(client);
  statusPin->SetControl(status);
  list->SetActive(true);
  EXPECT_EQ(client->Parent(), place);
  EXPECT_EQ(status->Parent(), bar);
  EXPECT_EQ(host->Items()->Count(), 1);

  struct Case {
    const TControl* Control;
    bool Contained;
  };
  for (const Case& c : {Case{client, true}, Case{inner, true}, Case{label, true}, Case{status, true},
                        Case{home, false}, Case{place, false}, Case{nullptr, false}}) {
    EXPECT_EQ(list->ContainsControl(c.Control), c.Contained);
    EXPECT_EQ(list->ContainsObject(c.Control), c.Contained);
  }
  EXPECT_TRUE(list->ContainsObject(tools));
  EXPECT_FALSE(list->ContainsControl(nullptr));

  // The same control again: still active, still in its place.
  clientPin->SetControl(client);
  EXPECT_TRUE(clientPin->Active());
  EXPECT_EQ(client->Parent(), place);

  list->Reset();
  EXPECT_EQ(list->Count(), 3);
  EXPECT_FALSE(clientPin->Active());
  EXPECT_EQ(clientPin->Control(), nullptr);
  EXPECT_EQ(statusPin->Control(), nullptr);
  EXPECT_EQ(menuPin->Menu(), nullptr);
  EXPECT_EQ(client->Parent(), home);
  EXPECT_EQ(status->Parent(), home);
  EXPECT_EQ(host->Items()->Count(), 0);
  EXPECT_FALSE(list->ContainsControl(client));

  // Deleted while active, the pin gives its control back.
  clientPin->SetControl(client);
  statusPin->SetControl(status);
  list->SetActive(true);
  list->Delete(1);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(client->Parent(), home);
  EXPECT_EQ(status->Parent(), bar);

  TNxControlContainerPin stranger(place);
  list->Release(&stranger);
  EXPECT_EQ(list->Count(), 2);

  // Freed while active: the status bar goes home too.
  list.reset();
  EXPECT_EQ(status->Parent(), home);
}

// A control pin pointed at its own host, or at a parent of the host: activating it must not
// make the host a child of itself.
TEST_F(ContainerPinsTest, AControlPinOverItsOwnHostMakesNoLoop) {
  TForm hostForm(nullptr);
  auto* outer = new TWinControl(&hostForm);
  outer->SetParent(&hostForm);
  auto* place = new TWinControl(&hostForm);
  place->SetParent(outer);
  for (TWinControl* control : {place, outer}) {
    TNxControlContainerPin pin(place);
    pin.SetControl(control);
    try {
      pin.SetActive(true);
    } catch (const Exception&) {
      // refused: fine
    }
    pin.SetActive(false);
    EXPECT_EQ(place->Parent(), outer);
    EXPECT_EQ(outer->Parent(), &hostForm);
  }
}

// What a list cannot own: nil and itself are refused; a pin it holds already keeps its one
// place (the list frees what it holds, once).
TEST_F(ContainerPinsTest, APinListRefusesNilItselfAndAPinTwice) {
  std::vector<std::string> log;
  {
    TNxContainerPinList list(false);
    EXPECT_THROW(list.Add(nullptr), EArgumentNilException);
    EXPECT_THROW(list.Add(&list), EArgumentException);
    auto* a = new TRecordingPin(log, "a");
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Count(), 1);
    list.SetActive(true);
    list.SetActive(false);
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:freed"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:on"), 1);
}


// A list that was never switched on still resets each of its pins: a pin switched on by
// itself gives its control back and forgets it.
TEST_F(ContainerPinsTest, ResettingAnInactiveListStillEmptiesItsPins) {
  TForm siteForm(nullptr);
  auto* home = new TWinControl(&siteForm);
  home->SetParent(&siteForm);
  auto* client = new TWinControl(&siteForm);
  client->SetParent(home);
  TForm hostForm(nullptr);
  auto* place = new TWinControl(&hostForm);
  place->SetParent(&hostForm);
  TNxContainerPinList list(false);
  auto* pin = new TNxControlContainerPin(place);
  list.Add(pin);
  pin->SetControl(client);
  pin->SetActive(true);
  EXPECT_EQ(client->Parent(), place);
  EXPECT_TRUE(list.ContainsControl(client));
  EXPECT_FALSE(list.ContainsControl(home));
  list.SetActive(false);
  EXPECT_TRUE(pin->Active()) << "no change of the list, no call";
  list.Reset();
  EXPECT_FALSE(pin->Active());
  EXPECT_EQ(pin->Control(), nullptr);
  EXPECT_EQ(client->Parent(), home);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.ContainsObject(nullptr));
}

}  // namespace container_pins_test
}  // namespace nvcl_test
