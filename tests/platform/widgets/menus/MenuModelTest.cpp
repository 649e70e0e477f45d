// The menu-item model: item properties and the change events they raise, radio groups,
// clicks (enabled state, AutoCheck, OnClick before the action), actions shown by items,
// command numbers, short cuts with their texts, and running an item by its short cut.
#include "platform/os/DebugOutput.h"
#include "platform/os/Messages.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <set>

namespace widgets_test {
namespace menu_model_test {

using MenuModelTest = WidgetTest;

TMenuItem* NewItem(TMenuItem* AParent, const String& AName, const String& ACaption = String()) {
  auto* item = new TMenuItem(nullptr);
  item->SetName(AName);
  item->SetCaption(ACaption.empty() ? AName : ACaption);
  if (AParent) AParent->Add(item);
  return item;
}

struct ChangeLog {
  std::vector<std::string> Lines;
  void Attach(TMenu& AMenu) {
    AMenu.OnChange = [this](TObject*, TMenuItem* ASource, bool ARebuild) {
      Lines.push_back((ASource ? Narrow(ASource->Name()) : std::string("-")) + (ARebuild ? ":rebuild" : ":change"));
    };
  }
};

TEST_F(MenuModelTest, PropertySettersReportChangesToTheMenuOnlyWhenTheValueChanges) {
  TPopupMenu menu;
  TMenuItem* file = NewItem(menu.Items(), u"File");
  TMenuItem* open = NewItem(file, u"Open");
  ChangeLog log;
  log.Attach(menu);

  struct Case {
    const char* What;
    std::function<void()> Set;
    const char* Expected;  // "" when no event is due
  };
  const Case cases[] = {
      {"caption", [&] { open->SetCaption(u"&Otvoriť"); }, "Open:change"},
      {"same caption", [&] { open->SetCaption(u"&Otvoriť"); }, ""},
      {"enabled", [&] { open->SetEnabled(false); }, "Open:change"},
      {"checked", [&] { open->SetChecked(true); }, "Open:change"},
      {"short cut", [&] { open->SetShortCut(ShortCut(u'O', ssCtrl)); }, "Open:change"},
      {"image", [&] { open->SetImageIndex(3); }, "Open:change"},
      {"default", [&] { open->SetDefault(true); }, "Open:change"},
      {"visible", [&] { open->SetVisible(false); }, "Open:rebuild"},
      {"break", [&] { open->SetBreak(TMenuBreak::mbBarBreak); }, "Open:rebuild"},
      {"sub-item added", [&] { NewItem(open, u"Recent"); }, "Open:rebuild"},
      {"moved", [&] { NewItem(menu.Items(), u"Edit")->SetMenuIndex(0); }, ":rebuild"},
  };
  for (const Case& c : cases) {
    log.Lines.clear();
    c.Set();
    const std::string joined = log.Lines.empty() ? "" : log.Lines.back();
    EXPECT_EQ(joined, c.Expected) << c.What;
  }
  // Properties that a menu does not show raise nothing; they are kept.
  log.Lines.clear();
  open->SetTag(-1);
  open->SetHint(u"Otvorí súbor");
  open->SetHelpContext(12);
  EXPECT_TRUE(log.Lines.empty());
  EXPECT_EQ(open->Tag(), -1);
  EXPECT_EQ(open->HelpContext(), 12);
  EXPECT_EQ(open->GetParentMenu(), &menu);

  // An item outside any menu changes without telling anybody; one freed from its menu tells it.
  TMenuItem loose;
  loose.SetCaption(u"x");
  EXPECT_EQ(loose.GetParentMenu(), nullptr);
  log.Lines.clear();
  delete open;
  ASSERT_FALSE(log.Lines.empty());
  EXPECT_EQ(log.Lines.back(), "File:rebuild");
}

TEST_F(MenuModelTest, AnItemFreedUnderARaisingChangeHandlerStillLeavesItsParent) {
  std::vector<std::string> reports;
  static std::vector<std::string>* sink = nullptr;
  sink = &reports;
  const auto previous = SetUnraisedFailureReporter([](const String& ALine) {
    if (sink) sink->push_back(Narrow(ALine));
    return true;
  });
  TPopupMenu menu;
  TMenuItem* a = NewItem(menu.Items(), u"A");
  NewItem(a, u"A1");
  NewItem(menu.Items(), u"B");
  menu.OnChange = [](TObject*, TMenuItem*, bool) { throw Exception(u"refused"); };
  EXPECT_NO_THROW(delete a);
  menu.OnChange = nullptr;
  SetUnraisedFailureReporter(previous);
  sink = nullptr;
  ASSERT_EQ(menu.Items()->Count(), 1);
  EXPECT_EQ(menu.Items()->Items(0)->Name(), u"B");
  EXPECT_EQ(reports.size(), 2u);  // A1 leaving A, A leaving the root
}

TEST_F(MenuModelTest, RadioItemsOfOneGroupUnderOneParentExcludeEachOther) {
  TMainMenu menu;
  TMenuItem* view = NewItem(menu.Items(), u"View");
  TMenuItem* a = NewItem(view, u"A");
  TMenuItem* b = NewItem(view, u"B");
  TMenuItem* other = NewItem(view, u"Other");   // group 2
  TMenuItem* plain = NewItem(view, u"Plain");   // checked, not a radio item
  TMenuItem* elsewhere = NewItem(NewItem(menu.Items(), u"Tools"), u"Elsewhere");  // same group, other parent
  for (TMenuItem* item : {a, b, other, elsewhere}) item->SetRadioItem(true);
  for (TMenuItem* item : {a, b, elsewhere}) item->SetGroupIndex(1);
  other->SetGroupIndex(2);
  plain->SetChecked(true);
  other->SetChecked(true);
  elsewhere->SetChecked(true);

  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked());
  EXPECT_TRUE(plain->Checked());
  EXPECT_TRUE(elsewhere->Checked());

  // Joining the group while checked takes the mark from the others.
  other->SetGroupIndex(1);
  EXPECT_FALSE(b->Checked());
  EXPECT_TRUE(other->Checked());
}

TEST_F(MenuModelTest, ClickHonoursEnabledAutoCheckAndPrefersOnClickToTheAction) {
  TForm form(nullptr);
  TCustomAction action(&form);
  action.SetCaption(u"Uložiť");
  action.SetShortCut(ShortCut(u'S', ssCtrl));
  action.SetHint(u"Uloží záznam");
  action.SetImageIndex(7);
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };

  TPopupMenu menu(&form);
  TMenuItem* item = NewItem(menu.Items(), u"Save", u"old");
  item->SetAction(&action);
  EXPECT_EQ(item->Caption(), u"Uložiť");
  EXPECT_EQ(item->ShortCut(), ShortCut(u'S', ssCtrl));
  EXPECT_EQ(item->Hint(), u"Uloží záznam");
  EXPECT_EQ(item->ImageIndex(), 7);

  // Click is the operation a menu calls for the chosen item; this menu is the model alone and
  // no window shows it, so the tests call it as the menu does.
  item->Click();
  EXPECT_EQ(executed, 1);

  // Linked changes reach the item; a caption of its own stops the caption following.
  action.SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  item->Click();
  EXPECT_EQ(executed, 1);
  action.SetEnabled(true);
  item->SetCaption(u"Vlastný");
  action.SetCaption(u"Nový");
  EXPECT_EQ(item->Caption(), u"Vlastný");
  action.SetChecked(true);
  EXPECT_TRUE(item->Checked());
  // The short cut follows the action's while the item has none of its own.
  action.SetShortCut(0);
  EXPECT_EQ(item->ShortCut(), 0);
  action.SetShortCut(ShortCut(u'U', ssCtrl));
  EXPECT_EQ(item->ShortCut(), ShortCut(u'U', ssCtrl));
  item->SetShortCut(ShortCut(u'K', ssAlt));
  action.SetShortCut(0);
  EXPECT_EQ(item->ShortCut(), ShortCut(u'K', ssAlt));

  // OnClick goes first; the action is then not executed.
  std::vector<std::string> calls;
  item->OnClick = [&](TObject* ASender) { calls.push_back(ASender == item ? "click" : "?"); };
  item->Click();
  EXPECT_EQ(calls, std::vector<std::string>{"click"});
  EXPECT_EQ(executed, 1);

  // AutoCheck switches the mark before OnClick runs.
  TMenuItem* toggle = NewItem(menu.Items(), u"Toggle");
  toggle->SetAutoCheck(true);
  bool seen = false;
  toggle->OnClick = [&](TObject*) { seen = toggle->Checked(); };
  toggle->Click();
  EXPECT_TRUE(seen);
  toggle->Click();
  EXPECT_FALSE(toggle->Checked());

  // A freed action leaves the item without one.
  {
    TCustomAction gone(nullptr);
    toggle->SetAction(&gone);
    EXPECT_EQ(toggle->Action(), &gone);
  }
  EXPECT_EQ(toggle->Action(), nullptr);
  toggle->OnClick = nullptr;
  toggle->Click();  // nothing to run, no crash
}

TEST_F(MenuModelTest, CommandNumbersAreUniqueAndFindTheirItems) {
  TPopupMenu menu;
  TMenuItem* a = NewItem(menu.Items(), u"A");
  TMenuItem* b = NewItem(a, u"B");
  TMenuItem* c = NewItem(menu.Items(), u"C");
  EXPECT_NE(a->Command(), 0);
  EXPECT_NE(a->Command(), b->Command());
  EXPECT_NE(b->Command(), c->Command());
  EXPECT_EQ(menu.FindItemByCommand(b->Command()), b);
  EXPECT_EQ(menu.FindItemByCommand(0), nullptr);

  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  EXPECT_TRUE(menu.DispatchCommand(b->Command()));
  EXPECT_EQ(clicks, 1);
  const Word gone = c->Command();
  delete c;
  EXPECT_FALSE(menu.DispatchCommand(gone));

  // Numbers of freed items come back without ever clashing with a living one.
  std::vector<std::unique_ptr<TMenuItem>> many;
  for (int i = 0; i < 300; ++i) many.push_back(std::make_unique<TMenuItem>());
  std::set<Word> seen{a->Command(), b->Command()};
  for (auto& item : many) EXPECT_TRUE(seen.insert(item->Command()).second);
}

TEST_F(MenuModelTest, ShortCutTextsRoundTrip) {
  struct Case {
    TShortCut Value;
    const char16_t* Text;
  };
  const Case cases[] = {
      {ShortCut(u'K', ssCtrl), u"Ctrl+K"},
      {ShortCut(u'K', ssCtrl | ssShift), u"Shift+Ctrl+K"},
      {ShortCut(u'1', ssCtrl), u"Ctrl+1"},
      {ShortCut(VK_F1 + 4, 0), u"F5"},
      {ShortCut(VK_RETURN, 0), u"Enter"},
      {ShortCut(VK_DELETE, ssAlt), u"Alt+Del"},
      {ShortCut(VK_F1 + 11, ssShift | ssCtrl | ssAlt), u"Shift+Ctrl+Alt+F12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.Value), c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), c.Value) << Narrow(c.Text);
  }
  // Reading ignores case and the order of the modifiers; texts naming no key give 0.
  EXPECT_EQ(TextToShortCut(u"ctrl+shift+k"), ShortCut(u'K', ssCtrl | ssShift));
  for (const char16_t* bad : {u"", u"Ctrl+", u"Ctrl", u"Hyper+K", u"F99", u"KK"}) EXPECT_EQ(TextToShortCut(bad), 0) << Narrow(bad);
  EXPECT_EQ(ShortCutToText(0), u"");
  EXPECT_EQ(ShortCut(0x1FF, ssCtrl), 0);
  Word key = 0;
  TShiftState shift = 0;
  ShortCutToKey(ShortCut(u'K', ssCtrl | ssAlt), key, shift);
  EXPECT_EQ(key, u'K');
  EXPECT_EQ(shift, TShiftState(ssCtrl | ssAlt));
}

TEST_F(MenuModelTest, ShortCutRunsHiddenItemsButNotDisabledOnesNorThoseUnderADisabledParent) {
  TMainMenu menu;
  TMenuItem* file = NewItem(menu.Items(), u"File");
  TMenuItem* hidden = NewItem(file, u"Hidden");
  TMenuItem* off = NewItem(file, u"Off");
  TMenuItem* tools = NewItem(menu.Items(), u"Tools");
  TMenuItem* deep = NewItem(tools, u"Deep");
  std::vector<std::string> ran;
  for (TMenuItem* item : {hidden, off, deep}) {
    item->OnClick = [&ran, item](TObject*) { ran.push_back(Narrow(item->Name())); };
  }
  hidden->SetShortCut(ShortCut(u'K', ssCtrl));
  hidden->SetVisible(false);
  off->SetShortCut(ShortCut(u'L', ssCtrl));
  off->SetEnabled(false);
  deep->SetShortCut(ShortCut(u'M', ssCtrl));
  tools->SetEnabled(false);

  EXPECT_TRUE(menu.IsShortCut(ShortCut(u'K', ssCtrl)));
  EXPECT_FALSE(menu.IsShortCut(ShortCut(u'L', ssCtrl)));
  EXPECT_FALSE(menu.IsShortCut(ShortCut(u'M', ssCtrl)));
  EXPECT_FALSE(menu.IsShortCut(ShortCut(u'N', ssCtrl)));
  EXPECT_FALSE(menu.IsShortCut(0));
  EXPECT_EQ(ran, std::vector<std::string>{"Hidden"});

  // The action of the item is updated first: its OnUpdate may enable it.
  TCustomAction action(nullptr);
  action.SetEnabled(false);
  action.OnUpdate = [&](TObject*) { action.SetEnabled(true); };
  off->SetAction(&action);
  off->SetShortCut(ShortCut(u'L', ssCtrl));
  off->OnClick = nullptr;
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };
  EXPECT_TRUE(menu.IsShortCut(ShortCut(u'L', ssCtrl)));
  EXPECT_EQ(executed, 1);
  off->SetAction(nullptr);
}

TEST_F(MenuModelTest, FindMatchesCaptionsWithoutHotKeyMarksIgnoringCase) {
  TPopupMenu menu;
  TMenuItem* export_ = NewItem(menu.Items(), u"Export", u"&Export");
  NewItem(menu.Items(), u"Amp", u"A && B");
  EXPECT_EQ(menu.Items()->Find(u"export"), export_);
  EXPECT_EQ(menu.Items()->Find(u"E&xport"), export_);
  EXPECT_EQ(menu.Items()->Find(u"a && b")->Name(), u"Amp");
  EXPECT_EQ(menu.Items()->Find(u"Print"), nullptr);
}

TEST_F(MenuModelTest, RethinkHotkeysGivesSiblingsDistinctAcceleratorsAndKeepsTheCaptions) {
  TPopupMenu menu;
  TMenuItem* root = menu.Items();
  // Caption set, shown caption wanted (table of one menu level).
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"&Otvoriť", u"&Otvoriť"},          // its own accelerator, free
      {u"Obnoviť", u"O&bnoviť"},           // O taken: the next free letter
      {u"&Obsah", u"Ob&sah"},              // its own accelerator taken by an item before it
      {u"-", u"-"},                        // lines get none
      {u"Úč&ty", u"Úč&ty"},                // its own, after letters without a key
      {u"Ť && Ú", u"Ť && Ú"},              // nothing a key can match: left as it is
      {u"1 Súbor", u"&1 Súbor"},           // a digit
      {u"Tlač && export", u"T&lač && export"},  // "&&" stays a plain '&'

  };
  std::vector<TMenuItem*> items;
  for (const auto& [caption, shown] : cases) items.push_back(NewItem(root, u"", caption));
  TMenuItem* hidden = NewItem(root, u"", u"Export");
  hidden->SetVisible(false);
  TMenuItem* sub = NewItem(items[0], u"", u"Obrázok");
  ChangeLog log;
  log.Attach(menu);
  EXPECT_TRUE(root->RethinkHotkeys());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(String(cases[i].second), items[i]->ShownCaption()) << i;
    EXPECT_EQ(String(cases[i].first), items[i]->Caption()) << i;
  }
  EXPECT_EQ(u"Export", hidden->ShownCaption()) << "a hidden item takes no key";
  EXPECT_EQ(u"&Obrázok", sub->ShownCaption()) << "each level on its own";
  EXPECT_FALSE(log.Lines.empty());
  // Nothing new: nothing changes; a new caption drops the given accelerator.
  EXPECT_FALSE(root->RethinkHotkeys());
  items[1]->SetCaption(u"Zavrieť");
  EXPECT_EQ(u"Zavrieť", items[1]->ShownCaption());
  EXPECT_TRUE(root->RethinkHotkeys());
  EXPECT_EQ(u"&Zavrieť", items[1]->ShownCaption());
}

TEST_F(MenuModelTest, RethinkLinesLeavesOutLeadingTrailingAndDoubledLinesAndShowsThemAgain) {
  TPopupMenu menu;
  TMenuItem* root = menu.Items();
  TMenuItem* lead = NewItem(root, u"Lead", u"-");
  TMenuItem* a = NewItem(root, u"A");
  TMenuItem* line1 = NewItem(root, u"Line1", u"-");
  TMenuItem* line2 = NewItem(root, u"Line2", u"-");
  TMenuItem* b = NewItem(root, u"B");
  TMenuItem* line3 = NewItem(root, u"Line3", u"-");
  TMenuItem* c = NewItem(root, u"C");
  TMenuItem* trail = NewItem(root, u"Trail", u"-");
  TMenuItem* subLead = NewItem(a, u"SubLead", u"-");
  NewItem(a, u"SubItem");
  auto hiddenLines = [&] {
    std::vector<std::string> names;
    for (TMenuItem* item : {lead, line1, line2, line3, trail, subLead})
      if (item->LineHidden()) names.push_back(Narrow(item->Name()));
    return names;
  };
  EXPECT_TRUE(root->RethinkLines());
  EXPECT_EQ((std::vector<std::string>{"Lead", "Line2", "Trail", "SubLead"}), hiddenLines());
  EXPECT_FALSE(root->RethinkLines());
  // C hidden: Line3 would end the menu. B hidden instead: Line3 would follow Line1.
  c->SetVisible(false);
  EXPECT_TRUE(root->RethinkLines());
  EXPECT_EQ((std::vector<std::string>{"Lead", "Line2", "Line3", "Trail", "SubLead"}), hiddenLines());
  c->SetVisible(true);
  b->SetVisible(false);
  root->RethinkLines();
  EXPECT_EQ((std::vector<std::string>{"Lead", "Line2", "Line3", "Trail", "SubLead"}), hiddenLines());
  b->SetVisible(true);
  root->RethinkLines();
  EXPECT_EQ((std::vector<std::string>{"Lead", "Line2", "Trail", "SubLead"}), hiddenLines());
  EXPECT_TRUE(a->Visible() && line1->Visible()) << "the items' own visibility is left alone";
}

TEST_F(MenuModelTest, TheMenuFollowsItsImageListAndLetsGoOfAFreedOne) {
  TPopupMenu menu;
  {
    nx_graphics::TImageList images(16, 16);
    menu.SetImages(&images);
    EXPECT_EQ(&images, menu.Images());
  }
  EXPECT_EQ(nullptr, menu.Images());
}

}  // namespace menu_model_test
}  // namespace widgets_test
