// The control library's pop-up menu shown as an action bar: the clients loaded from the items
// (" .." radio items, separators, lazy sub-menus filled by OnClick), the command posted for the
// chosen item, columns by the monitor's height with Left and Right between them, sub-menus to
// the left near the right edge, the clamp on the monitor, the style name and the two errors,
// disabled items in the style's disabled colour, and its pictures, plain and under a built
// style.
#include "nx/nvcl/menus/uNCLPopupMenu.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "platform/os/DialogServices.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/controls/uNCLActions.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "platform/graphics/RasterCanvas.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"

#include <climits>
#include <deque>

namespace nvcl_test {
namespace popup_menu_test {

using nx_widgets::TMenuPopup;
using nx_widgets::TMenuSession;
using namespace menu_test;

// These menus belong to no control, so no user input pops them up: the tests call Popup(X, Y)
// as the program does (a right click's road is pinned by the pop-up menu of a control).
class PopupMenuTest : public NCLControlsTest {
 protected:
  void TearDown() override {
    nx_widgets::SetMenuSessionHook(nullptr);
    NCLControlsTest::TearDown();
  }

  TMenuItem* Add(TMenuItem* AParent, const String& ACaption) { return AddLoggedItem(&fMenu, AParent, ACaption, Clicked); }
  // The menu of the pictures: a radio group, a checked item with a short cut, a disabled one,
  // separators, a sub-menu and the default item.
  void FillPictureMenu() {
    Add(fMenu.Items(), u"Denne ..");
    Add(fMenu.Items(), u"Mesačne ..")->SetChecked(true);
    Add(fMenu.Items(), u"-");
    TMenuItem* wrap = Add(fMenu.Items(), u"&Zalomiť riadky");
    wrap->SetChecked(true);
    wrap->SetShortCut(nx_widgets::ShortCut('W', nx_widgets::ssCtrl));
    Add(fMenu.Items(), u"Odoslať do banky")->SetEnabled(false);
    Add(fMenu.Items(), u"-");
    Add(Add(fMenu.Items(), u"Export"), u"CSV");
    Add(fMenu.Items(), u"Vlastnosti")->SetDefault(true);
    // An action whose hint names the image list of its glyph (styled drawing only).
    fPrint.SetCaption(u"Tlačiť");
    fPrint.SetHint(u"Tlač dokladu~ComponentImages");
    fPrint.SetImageIndex(2);
    Add(fMenu.Items(), u"")->SetAction(&fPrint);
  }
  TNCLAction fPrint{nullptr};

  TMenuTestForm fForm;
  TNCLPopupMenu fMenu{nullptr};
  std::vector<String> Clicked;
};

TEST_F(PopupMenuTest, TheChosenItemRunsFromThePostedCommandAfterTheBarIsFreed) {
  Add(fMenu.Items(), u"Otvoriť");
  Add(fMenu.Items(), u"Uložiť");
  bool activeInLoop = false, clickedInLoop = true;
  int exits = 0;
  fMenu.OnExitMenu = [&](TObject* ASender) {
    ++exits;
    EXPECT_EQ(ASender, &fMenu);
    EXPECT_FALSE(fMenu.MenuActive()) << "the bar is freed before OnExitMenu";
  };
  PlayMenuSteps({[&](TMenuSession& s) {
          activeInLoop = fMenu.MenuActive() && s.Root() == fMenu.PopupMenu();
          // The corrected style gives the themed item control.
          EXPECT_NE(dynamic_cast<TNxThemedMenuItem*>(&s.Root()->ItemControls(0)), nullptr);
          // The keyboard-menu system command is swallowed.
          EXPECT_EQ(s.Root()->Perform(WM_SYSCOMMAND, 0xF100, 0), 0);
          // A second Popup while shown does nothing.
          fMenu.Popup(0, 0);
          EXPECT_EQ(fMenu.PopupCount(), 1);
          TUserInput::PressKey(VK_DOWN);
          TUserInput::PressKey(VK_DOWN);
        },
        [&](TMenuSession&) {
          TUserInput::PressKey(VK_RETURN);
          clickedInLoop = !Clicked.empty();
        }});
  fMenu.Popup(120, 130);
  EXPECT_TRUE(activeInLoop);
  EXPECT_FALSE(clickedInLoop);
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(fMenu.MenuActive());
  EXPECT_EQ(fMenu.PopupPoint(), (TPoint{120, 130}));
  EXPECT_TRUE(Clicked.empty());
  fApp.ProcessMessages();
  EXPECT_EQ(Clicked, std::vector<String>{u"Uložiť"});
}

TEST_F(PopupMenuTest, ClientsMadeFromTheItems) {
  Add(fMenu.Items(), u"Mesačne ..");
  TMenuItem* radio = Add(fMenu.Items(), u"Ročne");
  radio->SetRadioItem(true);
  radio->SetChecked(true);
  Add(fMenu.Items(), u"-");
  TMenuItem* parent = Add(fMenu.Items(), u"Export");
  Add(parent, u"CSV ..");
  TNCLAction own(nullptr);
  own.SetCaption(u"Vlastná");
  TMenuItem* withAction = Add(fMenu.Items(), u"");
  withAction->SetAction(&own);
  withAction->SetCaption(u"Akcia ..");

  struct TSeen {
    String Caption;
    bool HasAction;
    int Group;
    bool Placeholder;
  };
  std::vector<TSeen> seen;
  PlayMenuSteps({[&](TMenuSession& s) {
    nx_widgets::TMenuEntry& clients = *s.Root()->Clients();
    for (int i = 0; i < clients.Count(); ++i) {
      nx_widgets::TMenuEntry& c = clients.Items(i);
      auto* action = dynamic_cast<nx_widgets::TCustomAction*>(c.Action);
      seen.push_back({c.Caption, action != nullptr, action ? action->GroupIndex() : -1,
                      c.Count() == 1 && c.Items(0).Item == nullptr});
    }
  }});
  fMenu.Popup(10, 10);
  ASSERT_EQ(seen.size(), 5u);
  // " .." is cut off and makes a radio item of group 255; a radio item of group 0 gets 255.
  // The captions carry the accelerators the menu's rethinking gave them.
  EXPECT_EQ(seen[0].Caption, u"&Mesačne");
  EXPECT_EQ(seen[0].Group, 255);
  EXPECT_EQ(seen[1].Caption, u"&Ročne");
  EXPECT_EQ(seen[1].Group, 255);
  // A separator gets no action; a sub-menu gets a placeholder.
  EXPECT_EQ(seen[2].Caption, u"-");
  EXPECT_FALSE(seen[2].HasAction);
  EXPECT_FALSE(seen[3].HasAction);
  EXPECT_TRUE(seen[3].Placeholder);
  // An item with an action of its own keeps that action, named as the item says.
  EXPECT_EQ(seen[4].Caption, u"&Akcia");
  EXPECT_EQ(own.Caption(), u"&Akcia");
  EXPECT_EQ(own.GroupIndex(), 255);
}

TEST_F(PopupMenuTest, TheBarShowsTheRethoughtAcceleratorsAndLeavesOutSurplusLines) {
  Add(fMenu.Items(), u"-");
  Add(fMenu.Items(), u"Otvoriť");
  Add(fMenu.Items(), u"Obnoviť");
  Add(fMenu.Items(), u"-");
  Add(fMenu.Items(), u"-");
  TMenuItem* close = Add(fMenu.Items(), u"&Zavrieť");
  Add(fMenu.Items(), u"-");
  std::vector<std::pair<String, bool>> seen;
  PlayMenuSteps({[&](TMenuSession& s) {
                   nx_widgets::TMenuEntry& clients = *s.Root()->Clients();
                   for (int i = 0; i < clients.Count(); ++i)
                     seen.emplace_back(clients.Items(i).Caption, clients.Items(i).Visible);
                   // The accelerator given is the key of the item.
                   TUserInput::PressKey('B');
                 }});
  fMenu.Popup(10, 10);
  fApp.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::pair<String, bool>>{{u"-", false},
                                                        {u"&Otvoriť", true},
                                                        {u"O&bnoviť", true},
                                                        {u"-", true},
                                                        {u"-", false},
                                                        {u"&Zavrieť", true},
                                                        {u"-", false}}));
  EXPECT_EQ(Clicked, std::vector<String>{u"Obnoviť"}) << "the item keeps its own caption";
  EXPECT_EQ(close->Caption(), u"&Zavrieť");
}

TEST_F(PopupMenuTest, ALazySubMenuIsFilledByItsOnClickWhenItFirstOpens) {
  TMenuItem* recent = Add(fMenu.Items(), u"Posledné");
  Add(recent, u"(načítava sa)");
  int fills = 0;
  recent->OnClick = [&](TObject*) {
    ++fills;
    recent->Clear();
    Add(recent, u"vypis_01.txt");
    Add(recent, u"vypis_02.txt");
  };
  std::vector<String> sub;
  PlayMenuSteps({MenuKey(VK_DOWN), MenuKey(VK_RIGHT),
        [&](TMenuSession& s) {
          TMenuPopup* p = s.Current();
          for (int i = 0; i < p->ItemCount(); ++i) sub.push_back(p->ItemControls(i).Entry().Caption);
          TUserInput::PressKey(VK_DOWN);
        },
        MenuKey(VK_RETURN)});
  fMenu.Popup(10, 10);
  fApp.ProcessMessages();
  EXPECT_EQ(fills, 1);
  // Rethought as the menu was when it popped up.
  EXPECT_EQ(sub, (std::vector<String>{u"&vypis_01.txt", u"v&ypis_02.txt"}));
  EXPECT_EQ(Clicked, std::vector<String>{u"vypis_02.txt"});
}

TEST_F(PopupMenuTest, ItemsBeyondTheMonitorHeightGoIntoColumnsWithLeftAndRightBetweenThem) {
  Headless().SetScreenSize(640, 120);
  for (int i = 1; i <= 12; ++i) Add(fMenu.Items(), u"Položka " + IntToStr(i));
  std::vector<TRect> bounds;
  std::vector<String> seen;
  auto note = [&](Word AKey) {
    return [&, AKey](TMenuSession& s) {
      TUserInput::PressKey(AKey);
      // The shown caption without the accelerator the menu gave it.
      seen.push_back(nx_widgets::StripHotkey(SelectedCaption(s)));
    };
  };
  PlayMenuSteps({[&](TMenuSession& s) {
          for (int i = 0; i < s.Root()->ItemCount(); ++i) bounds.push_back(s.Root()->ItemControls(i).Bounds);
          TUserInput::PressKey(VK_DOWN);
          TUserInput::PressKey(VK_DOWN);
        },
        note(VK_RIGHT), note(VK_RIGHT), note(VK_LEFT), note(VK_ESCAPE)});
  fMenu.Popup(5, 5);
  ASSERT_EQ(bounds.size(), 12u);
  const int h = bounds[0].Height(), w = bounds[0].Width();
  const int perColumn = 120 / h;
  ASSERT_GT(perColumn, 1);
  ASSERT_LT(perColumn, 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(bounds[i].Left, (i / perColumn) * w) << i;
    EXPECT_EQ(bounds[i].Top, (i % perColumn) * h) << i;
  }
  const String second = u"Položka " + IntToStr(2 + perColumn);
  const String third = u"Položka " + IntToStr(2 + 2 * perColumn);
  EXPECT_EQ(seen, (std::vector<String>{second, third, second, second}));
}

TEST_F(PopupMenuTest, SubMenusOpenToTheLeftNearTheRightEdgeAndPopupsAreClamped) {
  Headless().SetScreenSize(800, 600);
  TMenuItem* more = Add(fMenu.Items(), u"Ďalšie");
  Add(more, u"Vnorená položka s dlhším textom");
  TRect root, sub, subAtLeft;
  PlayMenuSteps({[&](TMenuSession& s) {
          root = s.Root()->BoundsRect();
          TUserInput::PressKey(VK_DOWN);
          TUserInput::PressKey(VK_RIGHT);
          sub = s.Current()->BoundsRect();
        },
        MenuKey(VK_ESCAPE), MenuKey(VK_ESCAPE)});
  fMenu.Popup(790, 595);
  // Clamped: one pixel inside the right and bottom edges.
  EXPECT_EQ(root.Right, 800 - 1);
  EXPECT_EQ(root.Bottom, 600 - 1);
  EXPECT_EQ(sub.Left, root.Left - sub.Width() + 3) << "to the left of the pop-up";

  // Away from the edge the sub-menu starts 6 pixels inside its item's right edge.
  TRect itemOnScreen;
  PlayMenuSteps({[&](TMenuSession& s) {
          TUserInput::PressKey(VK_DOWN);
          const TRect r = s.Root()->Selected()->ClientBounds();
          const TPoint p = nx_widgets::ClientToScreen(*s.Root(), TPoint{r.Right, r.Top});
          itemOnScreen = TRect{p.X - r.Width(), p.Y, p.X, p.Y + r.Height()};
          TUserInput::PressKey(VK_RIGHT);
          subAtLeft = s.Current()->BoundsRect();
        },
        MenuKey(VK_ESCAPE), MenuKey(VK_ESCAPE)});
  fMenu.Popup(20, 20);
  EXPECT_EQ(subAtLeft.Left, itemOnScreen.Right - 6);
}

// A point at the ends of the 32-bit range still brings the pop-up onto the monitor, one pixel
// inside the far edges or on the near ones.
TEST_F(PopupMenuTest, APopupAtTheEndsOfTheRangeIsClampedOntoTheMonitor) {
  Headless().SetScreenSize(800, 600);
  Add(fMenu.Items(), u"Prvá");
  Add(fMenu.Items(), u"Druhá");
  const TPoint points[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
  for (const TPoint& p : points) {
    SCOPED_TRACE(std::to_string(p.X) + ", " + std::to_string(p.Y));
    TRect shown;
    PlayMenuSteps({[&](TMenuSession& s) { shown = s.Root()->BoundsRect(); }, MenuKey(VK_ESCAPE)});
    fMenu.Popup(p.X, p.Y);
    ASSERT_GT(shown.Width(), 0);
    ASSERT_GT(shown.Height(), 0);
    if (p.X == INT_MAX)
      EXPECT_EQ(shown.Right, 800 - 1);
    else
      EXPECT_EQ(shown.Left, 0);
    if (p.Y == INT_MAX)
      EXPECT_EQ(shown.Bottom, 600 - 1);
    else
      EXPECT_EQ(shown.Top, 0);
    EXPECT_FALSE(fMenu.MenuActive());
  }
}

// A manager without a style cannot give the bar its client: 65094, and the menu opens again
// once the cause is gone.
TEST_F(PopupMenuTest, APopupWithoutAnActionClientRaisesAndTheMenuOpensAgain) {
  fMenu.SetName(u"pmDoklad");
  Add(fMenu.Items(), u"Otvoriť");
  nx_widgets::TActionBarStyle* style = fMenu.Style();
  fMenu.SetStyle(nullptr);
  try {
    fMenu.Popup(10, 10);
    FAIL() << "no error";
  } catch (const EActionBandsError& e) {
    EXPECT_EQ(e.Message(), u"pmDoklad ActionManager property has not been assigned");
  }
  EXPECT_FALSE(fMenu.MenuActive());
  EXPECT_EQ(fMenu.PopupMenu(), nullptr);
  fMenu.SetStyle(style);
  PlayMenuSteps({MenuKey(VK_DOWN), MenuKey(VK_RETURN)});
  fMenu.Popup(10, 10);
  fApp.ProcessMessages();
  EXPECT_EQ(Clicked, std::vector<String>{u"Otvoriť"});
}

TEST_F(PopupMenuTest, TheStyleNameInStreams) {
  // A new menu has the corrected style, which is not the default one: its name is written.
  EXPECT_NE(dynamic_cast<TNxCorrectedPopupStyle*>(fMenu.Style()), nullptr);
  EXPECT_TRUE(fMenu.StyleNameStored(nullptr));
  EXPECT_EQ(fMenu.StyleNameToWrite(), u"XP Style");
  fMenu.ReadStyleName(u"platform default");
  EXPECT_EQ(fMenu.Style(), nx_widgets::ActionBarStyles().Find(u"Platform Default"));
  TNCLPopupMenu ancestor(nullptr);
  ancestor.ReadStyleName(u"Platform Default");
  EXPECT_FALSE(fMenu.StyleNameStored(&ancestor));
  fMenu.ReadStyleName(u"XP Style");
  EXPECT_FALSE(fMenu.StyleNameStored(nullptr)) << "the default style";
  try {
    fMenu.ReadStyleName(u"Neznámy");
    FAIL() << "no error";
  } catch (const EActionBandsError& e) {
    EXPECT_EQ(e.Message(), u"A style named Neznámy has not been registered");
  }
  EXPECT_EQ(fMenu.Style(), nx_widgets::ActionBarStyles().Find(u"XP Style"));
  fMenu.ReadStyleName(u"");
  EXPECT_EQ(fMenu.Style(), nx_widgets::ActionBarStyles().Find(u"XP Style"));
  // While designed, the fault goes to the application's handler (an error box) and the
  // menu keeps its style.
  TIntfPtr<TNxRecordingDialogServices> recording(new TNxRecordingDialogServices());
  const TIntfPtr<::INxDialogServices> before = DialogServices();
  SetDialogServices(recording);
  TComponentHelper::SetDesigning(&fMenu, true);
  EXPECT_NO_THROW(fMenu.ReadStyleName(u"Neznámy"));
  TComponentHelper::SetDesigning(&fMenu, false);
  SetDialogServices(before);
  ASSERT_EQ(recording->Calls.size(), 1u);
  EXPECT_EQ(recording->Calls[0].Caption, u"Chyba");
  EXPECT_EQ(recording->Calls[0].Text, u"A style named Neznámy has not been registered");
  EXPECT_EQ(fMenu.Style(), nx_widgets::ActionBarStyles().Find(u"XP Style"));
}

TEST_F(PopupMenuTest, AMenuFreedWhileItsBarIsShownClosesIt) {
  auto* menu = new TNCLPopupMenu(nullptr);
  auto* item = new TMenuItem(menu);
  item->SetCaption(u"Položka");
  menu->Items()->Add(item);
  bool exited = false;
  menu->OnExitMenu = [&](TObject*) { exited = true; };
  PlayMenuSteps({[&](TMenuSession& s) {
    TUserInput::PressKey(VK_DOWN);
    delete menu;
    EXPECT_TRUE(s.Ended());
  }});
  menu->Popup(10, 10);
  fApp.ProcessMessages();
  EXPECT_FALSE(exited) << "the exit handler was detached";
}

TEST_F(PopupMenuTest, PictureOfThePlainMenu) {
  FillPictureMenu();
  TSurface picture;
  PlayMenuSteps({[&](TMenuSession& s) {
    TUserInput::PressKey(VK_DOWN);
    TUserInput::PressKey(VK_DOWN);
    picture = RenderToSurface(*s.Root());
  }});
  fMenu.Popup(10, 10);
  EXPECT_TRUE(MatchesGolden(picture, "popup_menu_plain"));
}

// The test's own "PopupMenuImages": 20 x 20 images, the sub-menu arrow at 0 (2 selected), the
// check mark at 4 (6 selected), the radio bullet at 8 (10 selected).
TNCLImageList* PopupMenuTestImages() {
  auto* list = new TNCLImageList(20, 20);
  TSurface strip(20 * 12, 20, nx_graphics::ColorToPixel(nx_graphics::clFuchsia));
  nx_graphics::TRasterCanvas c(strip);
  for (int i = 0; i < 12; ++i) {
    const int x = i * 20;
    const TColor ink = i % 4 == 2 ? RGB(255, 255, 255) : RGB(30, 90, 40);
    c.Pen = nx_graphics::TPen{ink, 1};
    c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    c.Brush.Color = ink;
    if (i < 4) {
      c.Polygon({TPoint{x + 7, 5}, TPoint{x + 13, 10}, TPoint{x + 7, 15}});
    } else if (i < 8) {
      for (int d = 0; d < 3; ++d) {
        c.MoveTo(x + 4, 10 + d);
        c.LineTo(x + 8, 14 + d);
        c.LineTo(x + 16, 5 + d);
      }
    } else {
      c.Ellipse(TRect{x + 5, 5, x + 15, 15});
    }
  }
  list->AddMasked(strip);
  return list;
}

// The kit style with the test's "PopupMenuImages" in the image-list registry, for the scope.
class TStyledPopupImagesScope {
 public:
  explicit TStyledPopupImagesScope(TNCLImageList* AImages = PopupMenuTestImages()) : fBefore(GlobalAppContext()) {
    SetGlobalAppContext(RootAppContext());
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->RegisterExtension(INxImageListACe::IID,
                            TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    // Taken through the context, which starts it.
    fRegistry = GetExtension<INxImageListACe>(RootAppContext());
    fRegistry->DeleteImageList(u"PopupMenuImages");
    fRegistry->RegisterImageList(u"PopupMenuImages", AImages, 1, nx_graphics::clFuchsia);
  }
  // Another list in the registry for the scope.
  void Register(const String& AName, TNCLImageList* AImages) {
    fRegistry->DeleteImageList(AName);
    fRegistry->RegisterImageList(AName, AImages, 1, nx_graphics::clFuchsia);
    fNames.push_back(AName);
  }
  ~TStyledPopupImagesScope() {
    for (const String& name : fNames) fRegistry->DeleteImageList(name);
    fRegistry->DeleteImageList(u"PopupMenuImages");
    fRegistry = nullptr;
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxImageListACe::IID, true);
    SetGlobalAppContext(fBefore);
  }

 private:
  TKitStyleScope fKit;
  TIntfPtr<INxApplicationContext> fBefore;
  TIntfPtr<INxImageListACe> fRegistry;
  std::vector<String> fNames;
};

// Twelve 20 x 20 images, each one solid colour that tells its index (and AList the list).
TNCLImageList* SolidTestImages(int AList) {
  auto* list = new TNCLImageList(20, 20);
  for (int i = 0; i < 12; ++i) list->Add(TSurface(20, 20, nx_graphics::ColorToPixel(RGB(10 + 20 * i, 40 * AList, 90))));
  return list;
}
TColor SolidTestColor(int AList, int AIndex) { return RGB(10 + 20 * AIndex, 40 * AList, 90); }

// Under a custom style the glyph of each item comes from the pop-up image list: the check
// mark (4, 6 selected), the radio bullet (8, 10 selected) for " .." items, radio items, a
// group above 0 or a tag of 255, the image an action's hint names instead (its second list
// while selected), and the sub-menu arrow (0, 2 selected) at the right. Each is seen by the
// colour at its place: the glyph centred in a square of the item's height that starts 2
// pixels in, the arrow 2 pixels from the right edge.
TEST_F(PopupMenuTest, TheGlyphsOfTheStyledItemsByTheirKind) {
  TStyledPopupImagesScope styled(SolidTestImages(0));
  styled.Register(u"HintNormal", SolidTestImages(1));
  styled.Register(u"HintSelected", SolidTestImages(2));
  Add(fMenu.Items(), u"Denne ..")->SetChecked(true);
  Add(fMenu.Items(), u"Zalomiť")->SetChecked(true);
  TMenuItem* radio = Add(fMenu.Items(), u"Skupina");
  radio->SetRadioItem(true);
  radio->SetGroupIndex(3);
  radio->SetChecked(true);
  TMenuItem* tagged = Add(fMenu.Items(), u"Značka");
  tagged->SetTag(255);
  tagged->SetChecked(true);
  // Checked actions with image 3 whose hints name two registered lists and a missing one.
  TNCLAction actions[2] = {TNCLAction(nullptr), TNCLAction(nullptr)};
  const String hints[2] = {u"Tlač dokladu~HintNormal~HintSelected", u"Chýba~NoSuchList"};
  for (int i = 0; i < 2; ++i) {
    actions[i].SetCaption(hints[i].substr(0, 5));
    actions[i].SetHint(hints[i]);
    actions[i].SetImageIndex(3);
    actions[i].SetChecked(true);
    Add(fMenu.Items(), u"")->SetAction(&actions[i]);
  }
  Add(Add(fMenu.Items(), u"Export"), u"CSV");
  struct TExpected {
    int Normal, Selected;  // index in the pop-up list, or 100 + index in a hint list
  };
  const TExpected glyphs[] = {{8, 10}, {4, 6}, {8, 10}, {8, 10}, {103, 203}, {4, 6}, {0, 2}};
  constexpr int kCount = 7;
  std::vector<TColor> normal(kCount), selected(kCount);
  auto colourAt = [](TMenuSession& s, int AIndex) {
    TMenuItemControl& c = s.Root()->ItemControls(AIndex);
    TSurface surface(s.Root()->Width(), s.Root()->Height(), nx_graphics::MakePixel(255, 255, 255));
    nx_graphics::TRasterCanvas canvas(surface);
    c.Paint(canvas);
    const TRect r = c.ClientBounds();
    const int x = AIndex == kCount - 1 ? r.Left + r.Width() - 20 - 2 + 10
                                       : r.Left + CFxDPIScaling::ScaleByFontHeight(2) + (r.Height() - 20) / 2 + 10;
    return nx_graphics::PixelToColor(surface.Pixel(x, r.Top + (r.Height() - 20) / 2 + 10) | nx_graphics::kOpaque);
  };
  PlayMenuSteps({[&](TMenuSession& s) {
                   ASSERT_EQ(s.Root()->ItemCount(), kCount);
                   for (int i = 0; i < kCount; ++i) {
                     normal[i] = colourAt(s, i);
                     TUserInput::PressKey(VK_DOWN);
                     selected[i] = colourAt(s, i);
                   }
                 },
                 MenuKey(VK_ESCAPE)});
  fMenu.Popup(10, 10);
  auto colourOf = [](int ACode) { return SolidTestColor(ACode / 100, ACode % 100); };
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(normal[i], colourOf(glyphs[i].Normal));
    EXPECT_EQ(selected[i], colourOf(glyphs[i].Selected));
  }
}

TEST_F(PopupMenuTest, TheItemsOwnImageGreyedWhileDisabledAndPlacedAsALargeIcon) {
  TStyledPopupImagesScope styled;
  nx_graphics::TImageList images(16, 16);
  images.Add(TSurface(16, 16, nx_graphics::ColorToPixel(RGB(255, 0, 0))));
  fMenu.SetImages(&images);
  Add(fMenu.Items(), u"Tlačiť")->SetImageIndex(0);
  TMenuItem* send = Add(fMenu.Items(), u"Odoslať");
  send->SetImageIndex(0);
  send->SetEnabled(false);
  std::vector<nx_graphics::TPixel> centre;
  std::vector<int> smallTop, largeTop;
  PlayMenuSteps({[&](TMenuSession& s) {
    EXPECT_EQ(&images, fMenu.ActionManager()->Images()) << "the menu's images go to the manager";
    auto* bar = dynamic_cast<nx_widgets::TCustomActionPopupMenu*>(s.Root());
    ASSERT_TRUE(bar && bar->RootActionClient());
    auto imageTops = [&] {
      std::vector<int> tops;
      for (int i = 0; i < 2; ++i) {
        nx_graphics::TRecordingCanvas canvas(bar->Width(), bar->Height());
        bar->ItemControls(i).Paint(canvas);
        for (const auto& call : canvas.Calls())
          if (call.Name == "AlphaDraw" && call.Args[2] - call.Args[0] == 16)
            tops.push_back(call.Args[1] - bar->ItemControls(i).ClientBounds().Top);
      }
      return tops;
    };
    for (int i = 0; i < 2; ++i) {
      const TRect r = bar->ItemControls(i).ClientBounds();
      TSurface surface(bar->Width(), bar->Height(), nx_graphics::MakePixel(255, 255, 255));
      nx_graphics::TRasterCanvas canvas(surface);
      bar->ItemControls(i).Paint(canvas);
      centre.push_back(surface.Pixel(r.Left + 10 + 8, r.Top + r.Height() / 2));
    }
    smallTop = imageTops();
    bar->RootActionClient()->SmallIcons = false;
    largeTop = imageTops();
  }});
  fMenu.Popup(10, 10);
  ASSERT_EQ(2u, centre.size());
  EXPECT_EQ(nx_graphics::MakePixel(255, 0, 0), centre[0] | nx_graphics::kOpaque);
  EXPECT_EQ(nx_graphics::MakePixel(165, 165, 165), centre[1] | nx_graphics::kOpaque) << "greyed";
  ASSERT_EQ(2u, smallTop.size());
  ASSERT_EQ(2u, largeTop.size());
  // A 16-pixel square list among large icons is placed as 32 pixels high.
  EXPECT_EQ(smallTop[0] - 8, largeTop[0]);
  EXPECT_EQ(smallTop[1] - 8, largeTop[1]);
}

// A disabled item's text (and its own action's disabled item's) takes the style's disabled
// pop-up font, the others its normal one: seen by the colours of each item's painted pixels.
TEST_F(PopupMenuTest, DisabledItemsAreWrittenInTheStylesDisabledColour) {
  TKitStyleScope kit;
  const TColor normal = RGB(20, 30, 60), disabled = RGB(200, 40, 40);
  nx_styles::TSeStyle& style = *kit.Kit().Style->GetStyleSource();
  style.Fonts().GetFont(nx_styles::ktfPopupMenuItemTextNormal).SetColor(normal);
  style.Fonts().GetFont(nx_styles::ktfPopupMenuItemTextDisabled).SetColor(disabled);
  Add(fMenu.Items(), u"Otvoriť");
  Add(fMenu.Items(), u"Odoslať do banky")->SetEnabled(false);
  TNCLAction send(nullptr);
  send.SetCaption(u"Poslať");
  send.SetEnabled(false);
  Add(fMenu.Items(), u"")->SetAction(&send);
  std::vector<std::pair<bool, bool>> inks;  // per item: normal ink seen, disabled ink seen
  PlayMenuSteps({[&](TMenuSession& s) {
    for (int i = 0; i < 3; ++i) {
      const TRect r = s.Root()->ItemControls(i).ClientBounds();
      TSurface surface(s.Root()->Width(), s.Root()->Height(), nx_graphics::MakePixel(255, 255, 255));
      nx_graphics::TRasterCanvas canvas(surface);
      s.Root()->ItemControls(i).Paint(canvas);
      bool n = false, d = false;
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
          const TColor c = nx_graphics::PixelToColor(surface.Pixel(x, y) | nx_graphics::kOpaque);
          n = n || c == normal;
          d = d || c == disabled;
        }
      inks.emplace_back(n, d);
    }
  }});
  fMenu.Popup(10, 10);
  ASSERT_EQ(inks.size(), 3u);
  EXPECT_EQ(inks[0], std::make_pair(true, false)) << "enabled";
  EXPECT_EQ(inks[1], std::make_pair(false, true)) << "disabled item";
  EXPECT_EQ(inks[2], std::make_pair(false, true)) << "disabled action";
}

TEST_F(PopupMenuTest, PictureOfTheMenuUnderABuiltStyle) {
  TStyledPopupImagesScope styled;
  FillPictureMenu();
  TSurface picture, sub;
  PlayMenuSteps({[&](TMenuSession& s) {
    // Down to "Export" and into its sub-menu.
    for (int i = 0; i < 5; ++i) TUserInput::PressKey(VK_DOWN);
    TUserInput::PressKey(VK_RIGHT);
    picture = RenderToSurface(*s.Root());
    sub = RenderToSurface(*s.Current());
  }});
  fMenu.Popup(10, 10);
  EXPECT_TRUE(MatchesGolden(picture, "popup_menu_styled"));
  EXPECT_TRUE(MatchesGolden(sub, "popup_menu_styled_sub"));
}

}  // namespace popup_menu_test
}  // namespace nvcl_test
