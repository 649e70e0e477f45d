// The menu session: a pop-up of the menu model driven as a user would, through keys and the
// mouse while the loop runs (the session hook plays the user's steps), its sub-menus and
// columns, where the pop-ups go on the screen, and the chosen item clicked afterwards from the
// queue.
#include "platform/widgets/menus/MenuSession.h"

#include "tests/platform/widgets/MenuSessionTestSupport.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <deque>

namespace widgets_test {
namespace menu_session_test {

using namespace menu_test;

// A form with a focused control (the keys of the session reach it first), a menu and a log
// of the items clicked.
// The pop-ups here belong to no control, so no user input opens them: the tests call Popup(X, Y)
// as the program does, and drive the open menu by keys and clicks.
class MenuSessionTest : public WidgetTest {
 protected:
  // The steps capture locals of the running test by reference, so a hook left installed could call
  // into dead variables when a later test opens a menu.
  void TearDown() override { SetMenuSessionHook(nullptr); }

  TMenuItem* Add(TMenuItem* AParent, const String& ACaption) { return AddLoggedItem(&fMenu, AParent, ACaption, Clicked); }

  TMenuTestForm fTestForm;
  // Refers into fTestForm, so it must stay declared after it: members are initialised in
  // declaration order.
  TForm& fForm = fTestForm.Form;
  TPopupMenu fMenu{nullptr};
  std::vector<String> Clicked;
};

// Down selects the first item, Right opens its sub-menu with the first child selected, Down moves
// to the second child and Enter chooses it.
TEST_F(MenuSessionTest, OpenPressDownRightEnterClicksTheSubItemAfterTheLoop) {
  TMenuItem* file = Add(fMenu.Items(), u"&Súbor");
  Add(file, u"&Nový");
  Add(file, u"&Otvoriť");
  Add(fMenu.Items(), u"&Upraviť");
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  std::vector<String> seen;
  PlayMenuSteps({MenuKey(VK_DOWN), [&](TMenuSession& s) {
          // The caption is read before the key is pressed, so this entry shows what the preceding
          // VK_DOWN step did.
          seen.push_back(SelectedCaption(s));
          TUserInput::PressKey(VK_RIGHT);
        },
        [&](TMenuSession& s) {
          seen.push_back(SelectedCaption(s));
          EXPECT_NE(s.Current(), s.Root()) << "the sub-menu is open";
          TUserInput::PressKey(VK_DOWN);
        },
        MenuKey(VK_RETURN)});
  // Returns once the menu loop has ended, so the steps must be installed beforehand and the checks
  // below see the closed menu.
  popup.Popup(150, 150);
  EXPECT_EQ(seen, (std::vector<String>{u"&Súbor", u"&Nový"}));
  EXPECT_FALSE(popup.Visible());
  EXPECT_TRUE(Clicked.empty()) << "the click runs from the queue";
  // Delivers the queued click; before this call the choice is made but the item's handler has not
  // run.
  fApp.ProcessMessages();
  EXPECT_EQ(Clicked, std::vector<String>{u"&Otvoriť"});
  EXPECT_EQ(fApp.FocusedControl()->Parent(), &fForm) << "the focus stayed in the form";
}

// Down skips the separator but does stop on the disabled item, where Enter neither chooses nor
// closes. Esc in the sub-menu closes that level and returns to its parent item; Left at the root
// changes nothing.
TEST_F(MenuSessionTest, KeysMoveOverSeparatorsAndCloseLevelByLevel) {
  Add(fMenu.Items(), u"Prvý");
  Add(fMenu.Items(), u"-");
  TMenuItem* off = Add(fMenu.Items(), u"Vypnutý");
  off->SetEnabled(false);
  TMenuItem* more = Add(fMenu.Items(), u"Ďalšie");
  Add(more, u"Vnorený");
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  std::vector<String> seen;
  auto note = [&](Word AKey) {
    // AKey is captured by value because the parameter is gone by the time the step runs. Here the
    // key comes first, so an entry shows the effect of its own key.
    return [&, AKey](TMenuSession& s) {
      TUserInput::PressKey(AKey);
      seen.push_back(SelectedCaption(s));
    };
  };
  PlayMenuSteps({note(VK_DOWN), note(VK_DOWN), note(VK_RETURN), note(VK_DOWN), note(VK_RIGHT), note(VK_ESCAPE),
        note(VK_LEFT), note(VK_UP), note(VK_HOME), note(VK_END), note(VK_ESCAPE)});
  popup.Popup(10, 10);
  // One caption per key: the third entry repeats the disabled item after Enter, and the last is
  // still readable after the Esc that ends the session.
  EXPECT_EQ(seen, (std::vector<String>{u"Prvý", u"Vypnutý", u"Vypnutý", u"Ďalšie", u"Vnorený", u"Ďalšie",
                                        u"Ďalšie", u"Vypnutý", u"Prvý", u"Ďalšie", u"Ďalšie"}));
  fApp.ProcessMessages();
  EXPECT_TRUE(Clicked.empty()) << "a disabled item and Esc choose nothing";
}

// Two items share K, so K moves between them without choosing; T belongs to a single item and
// chooses it at once.
TEST_F(MenuSessionTest, AcceleratorsChooseOrCycle) {
  Add(fMenu.Items(), u"&Kopírovať");
  Add(fMenu.Items(), u"&Kópia");
  Add(fMenu.Items(), u"&Tlač");
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  std::vector<String> seen;
  PlayMenuSteps({[&](TMenuSession& s) {
          // Both presses fit in one step because the selection has already changed when PressKey
          // returns.
          TUserInput::PressKey('K');
          seen.push_back(SelectedCaption(s));
          TUserInput::PressKey('K');
          seen.push_back(SelectedCaption(s));
        },
        MenuKey('T')});
  popup.Popup(10, 10);
  fApp.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<String>{u"&Kopírovať", u"&Kópia"}));
  EXPECT_EQ(Clicked, std::vector<String>{u"&Tlač"});
}

TEST_F(MenuSessionTest, TheMouseHoversOpensAndClicksAndAPressOutsideCloses) {
  TMenuItem* file = Add(fMenu.Items(), u"Súbor");
  Add(file, u"Nový");
  Add(fMenu.Items(), u"Koniec");
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  // Gives a point inside the item's row, in the client coordinates of the pop-up that holds it, so
  // it must be used with that same pop-up.
  auto clientPointOf = [](TMenuPopup& APopup, int AIndex) {
    const TRect r = APopup.ItemControls(AIndex).ClientBounds();
    return TPoint{r.Left + 5, r.Top + r.Height() / 2};
  };
  PlayMenuSteps({[&](TMenuSession& s) {
          const TPoint p = clientPointOf(*s.Root(), 0);
          TUserInput::MouseMove(*s.Root(), p.X, p.Y);
          // On failure this leaves just the lambda, ahead of the dereference below; the test body
          // carries on after Popup.
          ASSERT_NE(s.Root()->SubMenu(), nullptr);
          TMenuPopup& sub = *s.Root()->SubMenu();
          EXPECT_EQ(sub.Left(), s.Root()->Left() + s.Root()->Width()) << "beside the parent";
          const TPoint q = clientPointOf(sub, 0);
          TUserInput::MouseMove(sub, q.X, q.Y);
          TUserInput::Click(sub, q.X, q.Y);
        }});
  popup.Popup(50, 50);
  fApp.ProcessMessages();
  EXPECT_EQ(Clicked, std::vector<String>{u"Nový"});

  // The first half left its item in the log, which would spoil the check that the outside press
  // chooses nothing.
  Clicked.clear();
  bool ended = false;
  PlayMenuSteps({[&](TMenuSession& s) {
    TUserInput::Click(fForm, 300, 250);
    // Read inside the step, where the session is at hand: the press has already ended it by the
    // time Click returns.
    ended = s.Ended();
  }});
  popup.Popup(50, 50);
  fApp.ProcessMessages();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(MenuSessionTest, ColumnBreaksAndLeftRightBetweenColumns) {
  Add(fMenu.Items(), u"A1");
  Add(fMenu.Items(), u"A2");
  TMenuItem* b1 = Add(fMenu.Items(), u"B1");
  // The break sits on the item that starts the new column, so B1 moves to the top and B2 follows
  // beneath it.
  b1->SetBreak(TMenuBreak::mbBarBreak);
  Add(fMenu.Items(), u"B2");
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  // Builds the item controls without opening the menu, so the layout can be checked before any
  // loop runs.
  popup.RecreateControls();
  ASSERT_EQ(popup.ItemCount(), 4);
  EXPECT_EQ(popup.ItemControls(2).Top(), 0);
  // Right is exclusive, so this accepts a second column that starts exactly where the first one
  // ends.
  EXPECT_GT(popup.ItemControls(2).Left(), popup.ItemControls(0).Bounds.Right - 1);
  EXPECT_EQ(popup.ItemControls(3).Top(), popup.ItemControls(1).Top());

  std::vector<String> seen;
  auto note = [&](Word AKey) {
    return [&, AKey](TMenuSession& s) {
      TUserInput::PressKey(AKey);
      seen.push_back(SelectedCaption(s));
    };
  };
  // Right goes from A2 to B2, keeping the row; a second Right stays there, as there is no further
  // column and no wrapping. Left returns to A2.
  PlayMenuSteps({note(VK_DOWN), note(VK_DOWN), note(VK_RIGHT), note(VK_RIGHT), note(VK_LEFT), note(VK_ESCAPE)});
  popup.Popup(10, 10);
  EXPECT_EQ(seen, (std::vector<String>{u"A1", u"A2", u"B2", u"B2", u"A2", u"A2"}));
}

TEST_F(MenuSessionTest, PopupsStayOnTheMonitorAndSubMenusFlipLeftAtTheRightEdge) {
  Headless().SetScreenSize(800, 600);
  TMenuItem* more = Add(fMenu.Items(), u"Ďalšie položky");
  Add(more, u"Vnorená položka");
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  // The root already touches the right edge at 800, so the sub-menu has no room there and must end
  // where the root begins. The two Esc steps then close the sub-menu and the root.
  PlayMenuSteps({[&](TMenuSession& s) {
          TMenuPopup& root = *s.Root();
          EXPECT_EQ(root.Left() + root.Width(), 800) << "moved in from the right edge";
          EXPECT_EQ(root.Top() + root.Height(), 600) << "moved up from the bottom";
          TUserInput::PressKey(VK_DOWN);
          TUserInput::PressKey(VK_RIGHT);
          ASSERT_NE(root.SubMenu(), nullptr);
          EXPECT_EQ(root.SubMenu()->Left() + root.SubMenu()->Width(), root.Left()) << "opened to the left";
        },
        MenuKey(VK_ESCAPE), MenuKey(VK_ESCAPE)});
  // Leaves 10 pixels to the right and 5 below on the 800 by 600 screen, so the menu has to shift
  // in both directions.
  popup.Popup(790, 595);
}

TEST_F(MenuSessionTest, ThePopupIsANonActivatingWindowPaintedWithItsMarks) {
  TMenuItem* checked = Add(fMenu.Items(), u"Zaškrtnutý");
  checked->SetChecked(true);
  checked->SetShortCut(ShortCut('S', ssCtrl));
  TMenuItem* radio = Add(fMenu.Items(), u"Prepínač");
  radio->SetRadioItem(true);
  radio->SetChecked(true);
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  // Declared outside the step so that the picture, taken while the menu is open, can be examined
  // after the loop.
  TSurface picture;
  bool noActivate = false;
  PlayMenuSteps({[&](TMenuSession& s) {
    TUserInput::PressKey(VK_DOWN);
    picture = RenderToSurface(*s.Root());
    noActivate = s.Root()->Visible() && fApp.ActiveForm() == &fForm;
  }});
  popup.Popup(20, 20);
  EXPECT_TRUE(noActivate) << "the form stays active while the menu shows";
  // Ties the picture's size to the pop-up's before item rectangles are used to read pixels from
  // it.
  ASSERT_EQ(picture.Width(), popup.Width());
  // The selected row is painted in the highlight colour, the other one in the menu colour.
  const TRect first = popup.ItemControls(0).ClientBounds();
  const TRect second = popup.ItemControls(1).ClientBounds();
  const TColor highlight = StyleServices().GetSystemColor(nx_graphics::clHighlight);
  const TColor menu = StyleServices().GetSystemColor(nx_graphics::clMenu);
  // Sampled one pixel below the row's top and near its right end, to hit background and not text.
  EXPECT_EQ(picture.Pixel(first.Right - 3, first.Top + 1), nx_graphics::ColorToPixel(highlight));
  EXPECT_EQ(picture.Pixel(second.Right - 3, second.Top + 1), nx_graphics::ColorToPixel(menu));
  // Marks are drawn in the glyph area of both.
  auto inkIn = [&](const TRect& ARect) {
    // Compares the row's first 20 columns with a pixel near its own corner, since the two rows
    // have different backgrounds; any difference counts as ink.
    for (int y = ARect.Top; y < ARect.Bottom; ++y)
      for (int x = ARect.Left; x < ARect.Left + 20; ++x)
        if (picture.Pixel(x, y) != picture.Pixel(ARect.Left + 1, ARect.Top + 1)) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(first));
  EXPECT_TRUE(inkIn(second));
}

// No steps are installed, so Popup must return by itself, reporting the end of the loop exactly
// once and choosing nothing.
TEST_F(MenuSessionTest, WithoutAUserTheHeadlessSessionCloses) {
  Add(fMenu.Items(), u"Položka");
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(fMenu.Items());
  int exits = 0;
  popup.OnExitMenuLoop = [&](TObject*) { ++exits; };
  popup.Popup(10, 10);
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(popup.InMenuLoop());
  fApp.ProcessMessages();
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(MenuSessionTest, APopupFreedWhileItsLoopRunsEndsTheLoop) {
  Add(fMenu.Items(), u"Položka");
  // On the heap because the step deletes it in the middle of its own Popup call.
  auto* popup = new TMenuPopup(nullptr);
  popup->SetMenuItem(fMenu.Items());
  PlayMenuSteps({[&](TMenuSession& s) {
    TUserInput::PressKey(VK_DOWN);
    delete popup;
    // The session outlives its pop-up here and must drop the pointer to it at once.
    EXPECT_EQ(s.Root(), nullptr);
  }});
  popup->Popup(10, 10);
  // The popup pointer is dangling from here on, so the remaining checks use just the application
  // and the log.
  fApp.ProcessMessages();
  EXPECT_TRUE(Clicked.empty());
}

}  // namespace menu_session_test
}  // namespace widgets_test
