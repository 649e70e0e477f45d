// The action-list controller: the controls and menu items made from an action list with
// their "C"/"M" names and classes, the kept-apart box and the menu separator before the
// kept-apart items, a short cut shared by two actions, the "*" category, a refresh started
// from within a refresh, the hidden box's width, the box widened to its widest control,
// every made control showing its hint, the buttons' heights and the box's width at other
// resolutions, tool controls connected (their hint cut to its first line), let go of, and
// left with their action when the controller goes, clicks on a made button run its action
// once through the queue, and the picture of a controller-built box.
#include "nx/nvcl/menus/uNCLActionListController.h"

#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/menus/uNxComboButton.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/nvcl/buttons/uNxSpeedButton.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <stdexcept>

namespace nvcl_test {
namespace action_list_controller_test {

using namespace nx_nvcl;
using nx_widgets::TActionList;
using nx_widgets::TContainedAction;

class ActionListControllerTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 260, 300);
    fForm.Show();
    fBox.SetParent(&fForm);
    fBox.SetBounds(0, 0, 100, 300);
    fBox.SetBevelOuter(nx_widgets::TBevelCut::bvNone);
    fMenu.Items()->Add(fRoot);
    fRoot->SetCaption(u"Akcie");
  }
  void TearDown() override {
    fController.reset();
    NCLControlsTest::TearDown();
  }
  template <class A>
  A* Add(const String& AName, const String& ACaption) {
    auto* action = new A(&fForm);
    action->SetName(AName);
    action->SetCaption(ACaption);
    action->OnExecute = [this, AName](TObject*) { fExecuted.push_back(AName); };
    action->SetActionList(&fList);
    return action;
  }
  TNxActionListController& Controller() {
    if (!fController) fController = std::make_unique<TNxActionListController>(&fForm);
    return *fController;
  }
  void Connect() {
    Controller().SetControlBox(&fBox);
    Controller().SetMenuItem(fRoot);
    Controller().SetActionList(&fList);
  }
  std::vector<String> MenuNames() const {
    std::vector<String> names;
    for (int i = 0; i < fRoot->Count(); ++i) names.push_back(fRoot->Items(i)->IsLine() ? u"-" : fRoot->Items(i)->Name());
    return names;
  }

  TForm fForm{nullptr};
  TNxControlBox fBox{&fForm};
  TActionList fList{&fForm};
  nx_widgets::TPopupMenu fMenu{&fForm};
  TMenuItem* fRoot = new TMenuItem(&fMenu);
  std::unique_ptr<TNxActionListController> fController;
  std::vector<String> fExecuted;
};

TEST_F(ActionListControllerTest, EachKindOfActionGetsItsControlAndMenuItem) {
  Add<TNCLAction>(u"Save", u"&Uložiť");
  Add<TNCLCustCheckAction>(u"Wrap", u"Zalomiť")->SetChecked(true);
  Add<TNCLCustSeparatorAction>(u"Line", u"-");
  auto* multi = Add<TNxMultiAction>(u"Export", u"Export");
  TStringList items;
  items.Add(u"CSV");
  items.Add(u"XML");
  multi->SetItems(items);
  Add<TNCLAction>(u"Print", u"Tlačiť")->SetShortCaption(u"Tlač");
  Connect();

  const auto& controls = Controller().Controls();
  ASSERT_EQ(controls.size(), 5u);
  struct TExpect {
    const char16_t* Name;
    const std::type_info& Class;
  };
  const std::vector<TExpect> expected{{u"CSave", typeid(TNxButton)},
                                      {u"CWrap", typeid(nx_nvcl::TNxCheckBox)},
                                      {u"CLine", typeid(TNxPanel)},
                                      {u"CExport", typeid(TNxComboButton)},
                                      {u"CPrint", typeid(TNxButton)}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(Narrow(expected[i].Name));
    EXPECT_EQ(controls[i]->Name(), expected[i].Name);
    const auto& control = *controls[i];
    EXPECT_EQ(typeid(control), expected[i].Class);
    EXPECT_EQ(controls[i]->Parent(), &fBox);
  }
  EXPECT_TRUE(static_cast<nx_nvcl::TNxCheckBox*>(controls[1])->Checked());
  EXPECT_EQ(static_cast<TNxButton*>(controls[4])->Caption(), u"Tlač") << "the short caption";
  EXPECT_EQ(static_cast<TNxComboButton*>(controls[3])->Items()->Count(), 2);
  EXPECT_EQ(controls[2]->Height(), 2);
  EXPECT_EQ(controls[2]->Text(), u"");
  EXPECT_EQ(MenuNames(), (std::vector<String>{u"MSave", u"MWrap", u"-", u"MExport", u"MPrint"}));

  // A click on a made button runs its action once, through the queue; each press of a
  // double click is a click of its own.
  TUserInput::Click(*controls[0], 5, 5);
  EXPECT_EQ(fExecuted, std::vector<String>{u"Save"});
  TUserInput::Click(*controls[0], 5, 5);
  EXPECT_EQ(fExecuted, (std::vector<String>{u"Save", u"Save"}));
}

TEST_F(ActionListControllerTest, KeptApartActionsGoToTheEndOfTheBoxAndAfterASeparator) {
  Add<TNCLAction>(u"Help", u"Pomoc")->SetKeepApart(true);
  Add<TNCLAction>(u"Save", u"Uložiť");
  Add<TNCLAction>(u"Close", u"Zavrieť")->SetKeepApart(true);
  Add<TNCLAction>(u"Print", u"Tlačiť");
  Connect();

  TNCLCustControlBox* apart = Controller().KeepApartBox();
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(typeid(*apart), typeid(TNxControlBox));
  EXPECT_EQ(apart->Parent(), &fBox);
  EXPECT_EQ(apart->Align(), nx_widgets::TAlign::alBottom);
  EXPECT_EQ(apart->LayoutDistance(), 8);
  EXPECT_EQ(apart->TabOrder(), fBox.ControlCount() - 1) << "the keep-apart box comes last";
  int inApart = 0;
  for (TControl* c : Controller().Controls()) inApart += c->Parent() == apart;
  EXPECT_EQ(inApart, 2);
  EXPECT_EQ(MenuNames(), (std::vector<String>{u"MSave", u"MPrint", u"-", u"MHelp", u"MClose"}));

  // A refresh makes it anew, and without kept-apart actions there is neither box nor line.
  Controller().RefreshActions();
  EXPECT_EQ(MenuNames(), (std::vector<String>{u"MSave", u"MPrint", u"-", u"MHelp", u"MClose"}));
  for (int i = 0; i < fList.ActionCount(); ++i) static_cast<TNCLCustAction*>(fList.Actions(i))->SetKeepApart(false);
  Controller().RefreshActions();
  EXPECT_EQ(Controller().KeepApartBox(), nullptr);
  EXPECT_EQ(MenuNames(), (std::vector<String>{u"MHelp", u"MSave", u"MClose", u"MPrint"}));
}

TEST_F(ActionListControllerTest, AShortCutSharedByTwoActionsIsClearedOnTheDisabledOne) {
  const TShortCut ctrlS = nx_widgets::ShortCut('S', ssCtrl);
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  auto* other = Add<TNCLAction>(u"Other", u"Iné");
  auto* saveAs = Add<TNCLAction>(u"SaveAs", u"Uložiť ako");
  save->SetShortCut(ctrlS);
  other->SetShortCut(nx_widgets::ShortCut('O', ssCtrl));
  saveAs->SetShortCut(ctrlS);
  saveAs->SetEnabled(false);
  Connect();
  EXPECT_TRUE(save->ClearShortCutWhenDisable());
  EXPECT_TRUE(saveAs->ClearShortCutWhenDisable());
  EXPECT_FALSE(other->ClearShortCutWhenDisable());
  // The short cut belongs to whichever of them is enabled.
  saveAs->SetEnabled(true);
  save->SetEnabled(false);
  EXPECT_EQ(save->ShortCut(), 0);
  EXPECT_EQ(saveAs->ShortCut(), ctrlS);
  // A hidden action does not take part.
  save->SetEnabled(true);
  save->OnPrepare = [](TObject*, TContainedAction*, bool& AActive) { AActive = false; };
  Controller().RefreshActions();
  EXPECT_FALSE(saveAs->ClearShortCutWhenDisable());
}

// The user presses the shared short cut in a control whose pop-up menu holds the made items:
// the enabled one of the two actions runs.
TEST_F(ActionListControllerTest, TheSharedShortCutRunsTheEnabledAction) {
  const TShortCut ctrlS = nx_widgets::ShortCut('S', ssCtrl);
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  auto* saveAs = Add<TNCLAction>(u"SaveAs", u"Uložiť ako");
  save->SetShortCut(ctrlS);
  saveAs->SetShortCut(ctrlS);
  auto* focus = new TWinControl(&fForm);
  focus->SetBounds(150, 10, 100, 24);
  focus->SetTabStop(true);
  focus->SetParent(&fForm);
  focus->SetPopupMenu(&fMenu);
  focus->SetFocus();
  Connect();

  save->SetEnabled(false);
  TUserInput::PressKey('S', ssCtrl);
  EXPECT_EQ(fExecuted, std::vector<String>{u"SaveAs"});

  fApp.AdvanceClock(1000);
  save->SetEnabled(true);
  saveAs->SetEnabled(false);
  TUserInput::PressKey('S', ssCtrl);
  EXPECT_EQ(fExecuted, (std::vector<String>{u"SaveAs", u"Save"}));
  focus->SetPopupMenu(nullptr);
}

// Rules of the made controls one at a time: three actions on one short cut all give it up
// when disabled; the separator's height and empty text; the short caption; an action
// without a control still gets its menu item.
TEST_F(ActionListControllerTest, ControlRulesTable) {
  const TShortCut ctrlK = nx_widgets::ShortCut('K', ssCtrl);
  auto* a = Add<TNCLAction>(u"A", u"A");
  auto* b = Add<TNCLAction>(u"B", u"B");
  auto* c = Add<TNCLAction>(u"C", u"C");
  for (auto* act : {a, b, c}) act->SetShortCut(ctrlK);
  auto* line = Add<TNCLCustSeparatorAction>(u"Line", u"čiara");
  auto* shortOne = Add<TNCLAction>(u"Long", u"Veľmi dlhý popis");
  shortOne->SetShortCaption(u"Krátky");
  auto* menuOnly = Add<TNCLAction>(u"MenuOnly", u"Len v menu");
  menuOnly->SetShowControl(false);
  Controller().SetSeparatorHeight(3);
  Controller().SetMarginWidth(7);
  Connect();
  for (auto* act : {a, b, c}) EXPECT_TRUE(act->ClearShortCutWhenDisable());
  const auto& controls = Controller().Controls();
  ASSERT_EQ(controls.size(), 5u);
  TControl* sep = controls[3];
  EXPECT_EQ(sep->Name(), u"CLine");
  EXPECT_EQ(sep->Height(), 3);
  EXPECT_EQ(sep->Text(), u"");
  EXPECT_EQ(controls[4]->Text(), u"Krátky");
  EXPECT_EQ(MenuNames(), (std::vector<String>{u"MA", u"MB", u"MC", u"-", u"MLong", u"MMenuOnly"}));
  (void)line;
}

TEST_F(ActionListControllerTest, PrepareHidesActionsButNotThoseOfCategoryStar) {
  Add<TNCLAction>(u"Save", u"Uložiť");
  Add<TNCLAction>(u"Always", u"Vždy")->SetCategory(u"*");
  Add<TNCLAction>(u"Own", u"Vlastná")->OnPrepare = [](TObject*, TContainedAction*, bool& AActive) { AActive = false; };
  Controller().OnPrepare = [](TObject*, TContainedAction* AAction, bool& AActive) { AActive = AAction->Name() != u"Save"; };
  Connect();
  EXPECT_EQ(MenuNames(), std::vector<String>{u"MAlways"});
  ASSERT_EQ(Controller().Controls().size(), 1u);
  EXPECT_EQ(Controller().Controls()[0]->Name(), u"CAlways");
  // Actions of other classes are never shown.
  auto* plain = new nx_widgets::TCustomAction(&fForm);
  plain->SetName(u"Plain");
  plain->SetActionList(&fList);
  Controller().OnPrepare = nullptr;
  Controller().RefreshActions();
  EXPECT_EQ(MenuNames(), (std::vector<String>{u"MSave", u"MAlways"}));
}

TEST_F(ActionListControllerTest, ARefreshStartedWithinARefreshDoesNothing) {
  Add<TNCLAction>(u"Save", u"Uložiť");
  Add<TNCLAction>(u"Print", u"Tlačiť");
  std::vector<String> prepared;
  Controller().OnPrepare = [&](TObject*, TContainedAction* AAction, bool&) {
    prepared.push_back(AAction->Name());
    EXPECT_TRUE(Controller().RefreshActionsIsRunning());
    Controller().RefreshActions();
  };
  Connect();
  EXPECT_EQ(prepared, (std::vector<String>{u"Save", u"Print"}));
  EXPECT_EQ(Controller().Controls().size(), 2u);
  EXPECT_FALSE(Controller().RefreshActionsIsRunning());
  // A refresh that raises ends its running mark too.
  Controller().OnPrepare = [](TObject*, TContainedAction*, bool&) { throw Exception(u"chyba"); };
  EXPECT_THROW(Controller().RefreshActions(), Exception);
  EXPECT_FALSE(Controller().RefreshActionsIsRunning());
}

TEST_F(ActionListControllerTest, TheBoxIsWidenedToItsWidestControlAndKeepsItsWidthWhileHidden) {
  Add<TNCLAction>(u"Short", u"OK");
  Add<TNCLAction>(u"Wide", u"Odoslať všetky príkazy do banky");
  fBox.SetBorderWidth(3);
  Connect();
  // The widest control's optimal width with the box's borders and gaps on both sides.
  const int needed = static_cast<TNxButton*>(Controller().Controls()[1])->GetOptimalWidth() + 2 * 3 + 2 * 8;
  EXPECT_GT(needed, 100);
  EXPECT_EQ(fBox.Width(), needed);
  Controller().SetHiddenControlBox(true);
  EXPECT_EQ(fBox.Width(), 0);
  Controller().SetHiddenControlBox(false);
  EXPECT_EQ(fBox.Width(), needed);
}

// Buttons are made at the button height shrunk by the font's growth (25 x UnscaleByFontHeight(100)
// / 100) and then grown by the screen's resolution; the gaps counted into the box's width grow
// with the resolution too. Check boxes keep their height.
TEST_F(ActionListControllerTest, ButtonsAndTheBoxWidthFollowTheScreenResolution) {
  struct TCase {
    int Dpi;
    int ButtonHeight;  // Scale(MulDiv(25, UnscaleByFontHeight(100), 100))
    int Gap;           // Scale(8)
  };
  // 120 dpi: font -14, 100 -> 79, 25 -> 20, x 1.25 = 25. 144 dpi: font -17, 100 -> 65,
  // 25 -> 16, x 1.5 = 24. 192 dpi: font -22, 100 -> 50, 25 -> 13, x 2 = 26.
  const TCase cases[] = {{96, 25, 8}, {120, 25, 10}, {144, 24, 12}, {192, 26, 16}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dpi);
    TDpiGuard dpi(c.Dpi);
    {
      TForm owner(nullptr);
      TActionList list(&owner);
      auto add = [&](TNCLCustAction* AAction, const String& AName, const String& ACaption) {
        AAction->SetName(AName);
        AAction->SetCaption(ACaption);
        AAction->SetActionList(&list);
      };
      add(new TNCLCustCheckAction(&owner), u"Wrap", u"Zalomiť riadky");
      add(new TNCLAction(&owner), u"Send", u"Odoslať všetky príkazy do banky");
      auto* multi = new TNxMultiAction(&owner);
      add(multi, u"Export", u"Export");
      TStringList items;
      items.Add(u"CSV");
      multi->SetItems(items);
      fBox.SetWidth(20);
      fBox.SetBorderWidth(3);
      TNxActionListController controller(&fForm);
      controller.SetControlBox(&fBox);
      controller.SetActionList(&list);
      ASSERT_EQ(controller.Controls().size(), 3u);
      auto* checkBox = static_cast<TNCLCheckBox*>(controller.Controls()[0]);
      auto* button = static_cast<TNxButton*>(controller.Controls()[1]);
      auto* comboButton = static_cast<TNxComboButton*>(controller.Controls()[2]);
      EXPECT_EQ(button->Height(), c.ButtonHeight);
      EXPECT_EQ(comboButton->Height(), c.ButtonHeight);
      const int widest =
          std::max({checkBox->GetOptimalWidth(), button->GetOptimalWidth(), comboButton->GetOptimalWidth()});
      EXPECT_EQ(fBox.Width(), widest + 2 * 3 + 2 * c.Gap);
      controller.SetControlBox(nullptr);
    }
  }
}

// What a made control takes from its action and from the controller: the default and cancel
// flags, a left-aligned caption, the combo button's hint and forced menu, a separator that is
// a bare transparent line; the box gets the controller's distance; a kept-apart box in a
// horizontal box goes to the right; a hidden box is not widened.
TEST_F(ActionListControllerTest, MadeControlsTakeTheirActionsFlagsAndTheControllersSizes) {
  auto* ok = Add<TNCLAction>(u"Ok", u"OK");
  ok->SetDefault(true);
  Add<TNCLAction>(u"Cancel", u"Zrušiť")->SetCancel(true);
  Add<TNCLCustSeparatorAction>(u"Line", u"-");
  auto* multi = Add<TNxMultiAction>(u"Export", u"Export");
  multi->SetHint(u"Exportovať\ndruhý riadok");
  multi->SetForcedMenu(true);
  TStringList items;
  items.Add(u"CSV");
  multi->SetItems(items);
  Add<TNCLAction>(u"Help", u"Pomoc")->SetKeepApart(true);
  Controller().SetControlsDistance(5);
  Connect();
  EXPECT_EQ(fBox.LayoutDistance(), 5);
  const auto& controls = Controller().Controls();
  ASSERT_EQ(controls.size(), 5u);
  auto* okButton = static_cast<TNxButton*>(controls[0]);
  auto* cancelButton = static_cast<TNxButton*>(controls[1]);
  EXPECT_TRUE(okButton->Default());
  EXPECT_FALSE(okButton->Cancel());
  EXPECT_TRUE(cancelButton->Cancel());
  EXPECT_FALSE(cancelButton->Default());
  EXPECT_EQ(okButton->CaptionAlignment(), taLeftJustify);
  auto* line = static_cast<TNxPanel*>(controls[2]);
  EXPECT_EQ(line->BevelOuter(), nx_widgets::TBevelCut::bvNone);
  EXPECT_EQ(line->PanelColor(), TNCLCustPanel::TNCLPanelColor::pcTransparent);
  auto* combo = static_cast<TNxComboButton*>(controls[3]);
  EXPECT_EQ(combo->Hint(), multi->ControlHint());
  EXPECT_TRUE(combo->ForcedMenu());
  EXPECT_EQ(combo->CaptionAlignment(), taLeftJustify);
  ASSERT_NE(Controller().KeepApartBox(), nullptr);
  EXPECT_EQ(Controller().KeepApartBox()->LayoutDistance(), 5);

  fBox.SetLayoutDirection(TNCLCustControlBox::TLayoutDirection::ldHorizontal);
  Controller().RefreshActions();
  ASSERT_NE(Controller().KeepApartBox(), nullptr);
  EXPECT_EQ(Controller().KeepApartBox()->Align(), nx_widgets::TAlign::alRight);
  EXPECT_EQ(Controller().KeepApartBox()->LayoutDirection(), TNCLCustControlBox::TLayoutDirection::ldHorizontal);

  // A wide action while the box is hidden leaves the hidden width alone.
  fBox.SetLayoutDirection(TNCLCustControlBox::TLayoutDirection::ldVertical);
  fBox.SetWidth(40);
  Controller().SetHiddenControlBox(true);
  Add<TNCLAction>(u"Wide", u"Odoslať všetky príkazy do banky");
  Controller().RefreshActions();
  EXPECT_EQ(fBox.Width(), 0);
  Controller().SetHiddenControlBox(false);
  EXPECT_EQ(fBox.Width(), 40);
}

TEST_F(ActionListControllerTest, ToolControlsAreConnectedAndLetGoOf) {
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  save->SetHint(u"Uloží doklad\nDruhý riadok");
  TNxButton tool(&fForm);
  tool.SetParent(&fForm);
  tool.SetBounds(150, 10, 80, 25);
  save->SetToolControl(&tool);
  nx_graphics::TImageList images(16, 16);
  fList.SetImages(&images);
  Connect();
  ASSERT_EQ(Controller().ToolControls().size(), 1u);
  EXPECT_EQ(tool.Action(), save);
  EXPECT_EQ(tool.Images(), &images);
  EXPECT_EQ(tool.Hint(), u"Uloží doklad");
  TUserInput::Click(tool, 5, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(fExecuted, std::vector<String>{u"Save"});
  Controller().SetActionList(nullptr);
  EXPECT_TRUE(Controller().ToolControls().empty());
  EXPECT_EQ(tool.Action(), nullptr);
  EXPECT_FALSE(tool.Enabled());
  EXPECT_TRUE(Controller().Controls().empty());
  EXPECT_EQ(fRoot->Count(), 0);
  fList.SetImages(nullptr);
}

// A controller that goes (freed, deleted, or with its owner) takes the controls it made
// along but leaves the tool controls it served as they are: enabled, with their action, and
// a click on one still runs it.
TEST_F(ActionListControllerTest, ToolControlsKeepTheirActionWhenTheControllerGoes) {
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  TNxButton tool(&fForm);
  tool.SetParent(&fForm);
  tool.SetBounds(150, 10, 80, 25);
  save->SetToolControl(&tool);
  struct TRoad {
    const char* Name;
    bool Owned;
    std::function<void(TNxActionListController*)> Free;
  };
  const std::vector<TRoad> roads = {
      {"TObject::Free", false, [](TNxActionListController* C) { TObject::Free(C); }},
      {"delete", false, [](TNxActionListController* C) { delete C; }},
      {"its owner freed", true, [](TNxActionListController* C) { TObject::Free(C->Owner()); }},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.Name);
    auto* controller = new TNxActionListController(road.Owned ? new TComponent(nullptr) : nullptr);
    controller->SetControlBox(&fBox);
    controller->SetMenuItem(fRoot);
    controller->SetActionList(&fList);
    ASSERT_EQ(controller->ToolControls().size(), 1u);
    road.Free(controller);
    EXPECT_EQ(fBox.ControlCount(), 0);
    EXPECT_EQ(fRoot->Count(), 0);
    EXPECT_EQ(tool.Action(), save);
    EXPECT_TRUE(tool.Enabled());
    fExecuted.clear();
    TUserInput::Click(tool, 5, 5);
    fApp.ProcessMessages();
    EXPECT_EQ(fExecuted, std::vector<String>{u"Save"});
  }
}

TEST_F(ActionListControllerTest, EveryMadeControlShowsItsHint) {
  Add<TNCLAction>(u"Save", u"Uložiť")->SetHint(u"Uloží doklad");
  Add<TNCLCustCheckAction>(u"Wrap", u"Zalomiť")->SetHint(u"Zalomí riadky");
  Add<TNCLCustSeparatorAction>(u"Line", u"-");
  auto* multi = Add<TNxMultiAction>(u"Export", u"Export");
  multi->SetHint(u"Exportuje");
  TStringList items;
  items.Add(u"&CSV");
  items.Add(u"XML");
  multi->SetItems(items);
  Connect();

  const auto& controls = Controller().Controls();
  ASSERT_EQ(controls.size(), 4u);
  const std::vector<String> hints{u"Uloží doklad", u"Zalomí riadky", u"", u"Exportuje - CSV"};
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(Narrow(controls[i]->Name()));
    EXPECT_TRUE(controls[i]->ShowHint());
    EXPECT_EQ(controls[i]->Hint(), hints[i]);
  }
}

TEST_F(ActionListControllerTest, AToolControlOfAnyKindKeepsTheFirstLineOfItsHint) {
  auto* wrap = Add<TNCLCustCheckAction>(u"Wrap", u"Zalomiť");
  wrap->SetHint(u"Zalomí riadky\r\nDlhý popis");
  auto* print = Add<TNCLAction>(u"Print", u"Tlačiť");
  print->SetHint(u"Vytlačí doklad\nDruhý riadok");
  nx_nvcl::TNxCheckBox box(&fForm);
  box.SetParent(&fForm);
  box.SetBounds(150, 10, 80, 20);
  wrap->SetToolControl(&box);
  TNxSpeedButton speed(&fForm);
  speed.SetParent(&fForm);
  speed.SetBounds(150, 40, 25, 25);
  print->SetToolControl(&speed);
  Connect();
  ASSERT_EQ(Controller().ToolControls().size(), 2u);
  EXPECT_EQ(box.Hint(), u"Zalomí riadky");
  EXPECT_EQ(speed.Hint(), u"Vytlačí doklad");
  Controller().SetActionList(nullptr);
}

TEST_F(ActionListControllerTest, FreedActionsAndBoxesLeaveNothingBehind) {
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  Add<TNCLAction>(u"Help", u"Pomoc")->SetKeepApart(true);
  Connect();
  ASSERT_EQ(Controller().Controls().size(), 2u);
  delete save;  // its button and menu item go with it
  EXPECT_EQ(Controller().Controls().size(), 1u);
  EXPECT_EQ(MenuNames(), (std::vector<String>{u"-", u"MHelp"}));
  Controller().RefreshActions();
  EXPECT_EQ(Controller().Controls().size(), 1u);
}

// Clicks on a button the controller made: however many reach the queue before the first is
// handled, the action runs once, from the queue, and answers the first click's button.
TEST_F(ActionListControllerTest, QuickClicksOnAMadeButtonRunTheActionOnce) {
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  TObject* sender = nullptr;
  save->OnExecute = [&](TObject*) {
    fExecuted.push_back(u"Save");
    sender = save->ClickSender();
  };
  Connect();
  TControl* button = Controller().Controls().at(0);
  // Both clicks reach the queue before it is handled (at two places: no double-click).
  QueueClick(fApp, *button, 5, 5);
  QueueClick(fApp, *button, 40, 12);
  EXPECT_TRUE(fExecuted.empty());
  fApp.ProcessMessages();
  EXPECT_EQ(fExecuted, std::vector<String>{u"Save"});
  EXPECT_EQ(sender, button);
  EXPECT_EQ(save->ClickSender(), nullptr);
  EXPECT_EQ(DelayedEventCount(), 0);

  // A click the user makes while the action runs is ignored as well.
  save->OnExecute = [&](TObject*) {
    fExecuted.push_back(u"Save");
    if (fExecuted.size() == 2) QueueClick(fApp, *button, 40, 12);
  };
  fApp.AdvanceClock(1000);
  QueueClick(fApp, *button, 5, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(fExecuted.size(), 2u);
  EXPECT_EQ(fApp.QueueLength(), 0);

  // Later on the clock a click runs it again.
  fApp.AdvanceClock(1000);
  QueueClick(fApp, *button, 5, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(fExecuted.size(), 3u);
}

// An action freed while its click waits in the queue: the click is dropped and nothing
// touches the freed action.
TEST_F(ActionListControllerTest, AClickQueuedWhenItsActionIsFreedIsDropped) {
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  Connect();
  QueueClick(fApp, *Controller().Controls().at(0), 5, 5);
  // The press and the release are handled; the action's run waits in the queue.
  for (int i = 0; i < 10 && DelayedEventCount() == 0 && fApp.ProcessMessage(); ++i) {
  }
  ASSERT_EQ(DelayedEventCount(), 1);
  EXPECT_TRUE(fExecuted.empty());
  delete save;
  EXPECT_EQ(DelayedEventCount(), 0);
  fApp.ProcessMessages();
  EXPECT_TRUE(fExecuted.empty());
}

// An execution that raises leaves no click pending: the next click runs the action again.
TEST_F(ActionListControllerTest, AClickWhoseActionRaisesLeavesNothingPending) {
  auto* save = Add<TNCLAction>(u"Save", u"Uložiť");
  save->OnExecute = [&](TObject*) {
    fExecuted.push_back(u"Save");
    throw std::runtime_error("chyba");
  };
  Connect();
  TControl* button = Controller().Controls().at(0);
  QueueClick(fApp, *button, 5, 5);
  EXPECT_THROW(fApp.ProcessMessages(), std::runtime_error);
  EXPECT_EQ(TActionExecuteDeep::Deep(), 0);
  EXPECT_EQ(DelayedEventCount(), 0);
  save->OnExecute = [&](TObject*) { fExecuted.push_back(u"Save"); };
  fApp.AdvanceClock(1000);
  QueueClick(fApp, *button, 5, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(fExecuted.size(), 2u);
}

// A vertical box made by the controller: two buttons, a separator, a check box, a combo
// button and a kept-apart button at the bottom.
TSurface ControllerBoxPicture() {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 240);
  form.Show();
  TNxControlBox box(&form);
  box.SetParent(&form);
  box.SetAlign(nx_widgets::TAlign::alLeft);
  box.SetWidth(100);
  box.SetBevelOuter(nx_widgets::TBevelCut::bvNone);
  TActionList list(&form);
  auto add = [&](TNCLCustAction* AAction, const String& AName, const String& ACaption) {
    AAction->SetName(AName);
    AAction->SetCaption(ACaption);
    AAction->SetActionList(&list);
    return AAction;
  };
  add(new TNCLAction(&form), u"New", u"&Nový");
  add(new TNCLAction(&form), u"Edit", u"&Opraviť")->SetEnabled(false);
  add(new TNCLCustSeparatorAction(&form), u"Line", u"-");
  add(new TNCLCustCheckAction(&form), u"All", u"Všetky")->SetChecked(true);
  auto* multi = static_cast<TNxMultiAction*>(add(new TNxMultiAction(&form), u"Export", u"Export"));
  TStringList items;
  items.Add(u"CSV");
  items.Add(u"XML");
  multi->SetItems(items);
  add(new TNCLAction(&form), u"Close", u"Zavrieť")->SetKeepApart(true);
  TNxActionListController controller(&form);
  controller.SetControlBox(&box);
  controller.SetActionList(&list);
  return RenderToSurface(form);
}

TEST_F(ActionListControllerTest, AControllerBuiltBoxPaintsAsItsGoldenPicture) {
  TKitStyleScope kit;
  EXPECT_TRUE(MatchesGolden(ControllerBoxPicture(), "action_list_controller_box_kit"));
}

}  // namespace action_list_controller_test
}  // namespace nvcl_test
