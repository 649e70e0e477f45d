// The tab strip and the page control: the tab list over the tab window and its survival
// across re-creation, hit tests, sizes, the style and position rules with their texts,
// accelerators, owner drawing; pages and tabs with hidden tabs, the activation protocol
// with focus refusal, OnChanging/OnChange, Ctrl+Tab cycling, page indexes, loading, the
// active page that leaves the control; and the golden pictures of the strip.
#include "nx/nvcl/base/uVclPageControl.h"
#include "nx/nvcl/controls/uNCLForm.h"

#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "platform/runtime/Locale.h"

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace nvcl_test;
using namespace nx_nvcl;

// A tab strip that reports what the page hooks see.
class TTestTabControl : public TNVclCustomTabControl {
 public:
  using TNVclCustomTabControl::TNVclCustomTabControl;
  using TNVclCustomTabControl::GetTabs;
  std::vector<std::string> Log;

 protected:
  void DoPageActivated() override { Log.push_back("activated " + std::to_string(TabIndex())); }
};

template <class F>
std::string ExceptionMessage(F&& ACall) {
  return Narrow(nx_test::MessageOf<Exception>(ACall));
}

TPoint Centre(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

// On a framework form, which hands a character typed with Alt to its controls.
struct TStrip {
  TNCLForm Form{nullptr};
  TTestTabControl* Tabs;
  explicit TStrip(std::initializer_list<const char16_t*> ATabs = {u"Prvá", u"&Druhá", u"Tretia"}) {
    Form.SetBounds(0, 0, 400, 300);
    Tabs = new TTestTabControl(&Form);
    Tabs->SetParent(&Form);
    Tabs->SetBounds(10, 10, 300, 200);
    for (const char16_t* t : ATabs) Tabs->Tabs().Add(t);
    Form.ShowForm();
  }
};

class TabStrip : public NvclTest {};

TEST_F(TabStrip, ReCreationKeepsTextsObjectsAndSelection) {
  TStrip s;
  TObject marker;
  s.Tabs->Tabs().PutObject(2, &marker);
  s.Tabs->SetTabIndexProp(2);
  const HWND before = s.Tabs->Handle();
  s.Tabs->SetTabPosition(TTabPosition::tpBottom);  // re-creates the window
  EXPECT_NE(before, s.Tabs->Handle());
  ASSERT_EQ(3, s.Tabs->Tabs().Count());
  EXPECT_EQ(u"Prvá", s.Tabs->Tabs()[0]);
  EXPECT_EQ(u"Tretia", s.Tabs->Tabs()[2]);
  EXPECT_EQ(&marker, s.Tabs->Tabs().GetObject(2));
  EXPECT_EQ(2, s.Tabs->TabIndex());
  // Without a window the tabs live in the saved list and are edited there.
  s.Tabs->DestroyHandle();
  EXPECT_FALSE(s.Tabs->TabWindowAllocated());
  s.Tabs->GetTabs().Add(u"Štvrtá");
  s.Tabs->HandleNeeded();
  EXPECT_EQ(4, s.Tabs->Tabs().Count());
  EXPECT_EQ(u"Štvrtá", s.Tabs->Tabs()[3]);
  EXPECT_EQ(2, s.Tabs->TabIndex());
}

TEST_F(TabStrip, ListErrorsCarryTheirTexts) {
  TStrip s;
  EXPECT_EQ("Failed to retrieve tab at index 7", ExceptionMessage([&] { (void)s.Tabs->Tabs()[7]; }));
  EXPECT_EQ("Failed to get object at index 7", ExceptionMessage([&] { (void)s.Tabs->Tabs().GetObject(7); }));
  EXPECT_EQ("Failed to delete tab at index 5", ExceptionMessage([&] { s.Tabs->Tabs().Delete(5); }));
  EXPECT_EQ("Failed to set tab \"x\" at index 9", ExceptionMessage([&] { s.Tabs->Tabs().Put(9, u"x"); }));
  EXPECT_EQ("Failed to set tab \"y\" at index -1", ExceptionMessage([&] { s.Tabs->Tabs().Insert(-1, u"y"); }));
  EXPECT_EQ("Failed to set object at index 4", ExceptionMessage([&] { s.Tabs->Tabs().PutObject(4, nullptr); }));
}

TEST_F(TabStrip, HitTests) {
  TStrip s;
  EXPECT_EQ(0u, s.Tabs->GetHitTestInfoAt(-1, 5));
  EXPECT_EQ(0u, s.Tabs->GetHitTestInfoAt(300, 5));
  EXPECT_EQ(-1, s.Tabs->IndexOfTabAt(-1, 5));
  // Beside the last tab in the strip: no tab.
  const TRect last = s.Tabs->TabRect(2);
  EXPECT_EQ(THitTests(htNowhere), s.Tabs->GetHitTestInfoAt(last.Right + 20, Centre(last).Y));
  EXPECT_EQ(-1, s.Tabs->IndexOfTabAt(last.Right + 20, Centre(last).Y));
  // On the caption of the second tab; on its padding the whole item.
  const TRect second = s.Tabs->TabRect(1);
  EXPECT_EQ(1, s.Tabs->IndexOfTabAt(Centre(second).X, Centre(second).Y));
  EXPECT_EQ(THitTests(htOnItem | htOnLabel), s.Tabs->GetHitTestInfoAt(Centre(second).X, Centre(second).Y));
  EXPECT_EQ(THitTests(htOnItem), s.Tabs->GetHitTestInfoAt(second.Left + 2, Centre(second).Y));
  // With images the front of the tab is the icon; the strip hears of the images added to
  // its list through the change link.
  auto images = std::make_unique<nx_graphics::TImageList>(16, 16);
  s.Tabs->SetImages(images.get());
  images->Add(nx_graphics::TSurface(48, 16, nx_graphics::MakePixel(200, 0, 0)));
  const TRect first = s.Tabs->TabRect(0);
  int iconX = -1;
  for (int x = first.Left; x < first.Right && iconX < 0; ++x)
    if (s.Tabs->GetHitTestInfoAt(x, Centre(first).Y) & htOnIcon) iconX = x;
  ASSERT_GE(iconX, 0);
  EXPECT_EQ(THitTests(htOnItem | htOnIcon), s.Tabs->GetHitTestInfoAt(iconX, Centre(first).Y));
  // A freed list is let go of: no icon any more.
  images.reset();
  EXPECT_EQ(s.Tabs->Images(), nullptr);
  for (int x = s.Tabs->TabRect(0).Left; x < s.Tabs->TabRect(0).Right; ++x)
    EXPECT_FALSE(s.Tabs->GetHitTestInfoAt(x, Centre(s.Tabs->TabRect(0)).Y) & htOnIcon) << x;
}

TEST_F(TabStrip, StyleAndPositionRules) {
  TStrip s;
  s.Tabs->SetStyle(TTabStyle::tsButtons);
  EXPECT_EQ("Tab position incompatible with current tab style",
            ExceptionMessage([&] { s.Tabs->SetTabPosition(TTabPosition::tpLeft); }));
  EXPECT_EQ(TTabPosition::tpTop, s.Tabs->TabPosition());
  s.Tabs->SetStyle(TTabStyle::tsTabs);
  EXPECT_FALSE(s.Tabs->MultiLine());
  s.Tabs->SetTabPosition(TTabPosition::tpLeft);
  EXPECT_TRUE(s.Tabs->MultiLine());
  EXPECT_EQ("Tab style incompatible with current tab position",
            ExceptionMessage([&] { s.Tabs->SetStyle(TTabStyle::tsFlatButtons); }));
  EXPECT_EQ("MultiLine must be True when TabPosition is tpLeft or tpRight",
            ExceptionMessage([&] { s.Tabs->SetMultiLine(false); }));
  EXPECT_TRUE(s.Tabs->MultiLine());
  EXPECT_EQ("TTestTabControl property out of range", ExceptionMessage([&] { s.Tabs->SetTabHeight(-1); }));
  EXPECT_EQ("TTestTabControl property out of range", ExceptionMessage([&] { s.Tabs->SetTabWidth(-2); }));
  // ScrollOpposite turns MultiLine on; clearing MultiLine clears it.
  s.Tabs->SetTabPosition(TTabPosition::tpTop);
  s.Tabs->SetScrollOpposite(true);
  EXPECT_TRUE(s.Tabs->MultiLine());
  s.Tabs->SetMultiLine(false);
  EXPECT_FALSE(s.Tabs->ScrollOpposite());
}

TEST_F(TabStrip, StyleBitsOfTheTabWindow) {
  struct TCase {
    TTabPosition Position;
    TTabStyle Style;
    uint32_t Bits;
  } cases[] = {
      {TTabPosition::tpTop, TTabStyle::tsTabs, 0},
      {TTabPosition::tpBottom, TTabStyle::tsTabs, TCS_BOTTOM | TCS_MULTILINE * 0},
      {TTabPosition::tpLeft, TTabStyle::tsTabs, TCS_VERTICAL | TCS_MULTILINE},
      {TTabPosition::tpRight, TTabStyle::tsTabs, TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE},
      {TTabPosition::tpTop, TTabStyle::tsButtons, TCS_BUTTONS},
      {TTabPosition::tpTop, TTabStyle::tsFlatButtons, TCS_BUTTONS | TCS_FLATBUTTONS},
  };
  for (const TCase& c : cases) {
    TNVclCustomTabControl tabs(nullptr);
    tabs.SetStyle(c.Style);
    tabs.SetTabPosition(c.Position);
    EXPECT_EQ(c.Bits, tabs.TabWindowStyle()) << static_cast<int>(c.Position) << "/" << static_cast<int>(c.Style);
  }
  TNVclCustomTabControl tabs(nullptr);
  tabs.SetTabStop(false);
  tabs.SetRaggedRight(true);
  tabs.SetOwnerDraw(true);
  tabs.SetTabWidth(20);
  tabs.SetHotTrack(true);
  tabs.SetMultiSelect(true);
  EXPECT_EQ(uint32_t(TCS_FOCUSNEVER | TCS_RAGGEDRIGHT | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH | TCS_HOTTRACK |
                     TCS_MULTISELECT),
            tabs.TabWindowStyle());
}

TEST_F(TabStrip, TabSizesAndTheirStreaming) {
  TStrip s;
  EXPECT_FALSE(s.Tabs->IsTabHeightStored());  // 0 is not streamed
  s.Tabs->SetTabHeight(24);
  EXPECT_TRUE(s.Tabs->IsTabHeightStored());
  EXPECT_EQ(24, s.Tabs->TabRect(1).Height());
  EXPECT_EQ(26, s.Tabs->TabRect(0).Height());  // the selected tab stands out
  // 0 -> 20 re-creates the window (the fixed-width bit), 20 -> 30 only resizes.
  HWND h = s.Tabs->Handle();
  s.Tabs->SetTabWidth(20);
  EXPECT_NE(h, s.Tabs->Handle());
  h = s.Tabs->Handle();
  s.Tabs->SetTabWidth(30);
  EXPECT_EQ(h, s.Tabs->Handle());
  EXPECT_EQ(30, s.Tabs->TabRect(1).Width());
  s.Tabs->ChangeScale(3, 2);
  EXPECT_EQ(45, s.Tabs->TabWidth());
  EXPECT_EQ(36, s.Tabs->TabHeight());
}

TEST_F(TabStrip, ScrollTabsClicksTheArrows) {
  TStrip s;
  s.Tabs->SetWidth(120);
  for (int i = 0; i < 8; ++i) s.Tabs->Tabs().Add(u"Ďalšia " + IntToStr(i));
  s.Tabs->ScrollTabs(0);
  const TRect start = s.Tabs->TabRect(1);
  EXPECT_FALSE(start.IsEmpty());
  s.Tabs->ScrollTabs(5);
  EXPECT_TRUE(s.Tabs->TabRect(4).IsEmpty());  // scrolled out of sight
  EXPECT_EQ(2, s.Tabs->TabRect(5).Left);
  s.Tabs->ScrollTabs(-3);
  EXPECT_TRUE(s.Tabs->TabRect(1).IsEmpty());
  EXPECT_EQ(2, s.Tabs->TabRect(2).Left);
  // Counts at the ends of the integer range scroll as far as the arrows go and come back.
  s.Tabs->ScrollTabs(std::numeric_limits<int>::max());
  TRect far[8];
  for (int i = 0; i < 8; ++i) far[i] = s.Tabs->TabRect(i);
  s.Tabs->ScrollTabs(1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(far[i], s.Tabs->TabRect(i)) << i;  // nothing further right
  s.Tabs->ScrollTabs(std::numeric_limits<int>::min());
  EXPECT_EQ(start, s.Tabs->TabRect(1));
  // Without the arrows nothing moves.
  s.Tabs->SetWidth(2000);
  s.Tabs->ScrollTabs(3);
  EXPECT_EQ(start, s.Tabs->TabRect(1));
}

TEST_F(TabStrip, ClicksAskChangingAndNotify) {
  TStrip s;
  std::vector<std::string> events;
  bool allow = false;
  s.Tabs->OnChanging = [&](TObject*, bool& AAllow) {
    events.push_back("changing");
    AAllow = allow;
  };
  s.Tabs->OnChange = [&](TObject*) { events.push_back("change " + std::to_string(s.Tabs->TabIndex())); };
  const TPoint p = Centre(s.Tabs->TabRect(2));
  TUserInput::Click(*s.Tabs, p.X, p.Y);
  EXPECT_EQ(0, s.Tabs->TabIndex());
  allow = true;
  TUserInput::Click(*s.Tabs, p.X, p.Y);
  EXPECT_EQ(2, s.Tabs->TabIndex());
  EXPECT_EQ((std::vector<std::string>{"changing", "changing", "change 2"}), events);
  EXPECT_EQ((std::vector<std::string>{"activated 2"}), s.Tabs->Log);
  // The program's selection is no change of the user.
  s.Tabs->SetTabIndexProp(0);
  EXPECT_EQ(3u, events.size());
  // The arrow keys of the focused strip change the tab as a click does.
  s.Tabs->SetFocus();
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(1, s.Tabs->TabIndex());
  EXPECT_EQ("change 1", events.back());
  TUserInput::PressKey(VK_LEFT);
  TUserInput::PressKey(VK_LEFT);  // nothing before the first tab
  EXPECT_EQ(0, s.Tabs->TabIndex());
  EXPECT_EQ(7u, events.size());
}

TEST_F(TabStrip, AcceleratorSelectsItsTab) {
  TStrip s;
  int changes = 0;
  bool allow = false;
  s.Tabs->OnChanging = [&](TObject*, bool& AAllow) { AAllow = allow; };
  s.Tabs->OnChange = [&](TObject*) { ++changes; };
  s.Tabs->SetFocus();
  // Refused by OnChanging: the key is still taken.
  TUserInput::PressKey(u'D', ssAlt);
  EXPECT_EQ(0, s.Tabs->TabIndex());
  EXPECT_EQ(0, changes);
  allow = true;
  TUserInput::PressKey(u'D', ssAlt);
  EXPECT_EQ(1, s.Tabs->TabIndex());
  EXPECT_EQ(1, changes);
  TUserInput::PressKey(u'X', ssAlt);
  EXPECT_EQ(1, s.Tabs->TabIndex());
  EXPECT_EQ(1, changes);
}

// A strip whose second tab cannot be chosen.
class TPickyTabControl : public TTestTabControl {
 public:
  using TTestTabControl::TTestTabControl;

 protected:
  bool IsTabSelectable(int ATabIndex) override { return ATabIndex != 1; }
};

TEST_F(TabStrip, AcceleratorsPassOverTabsThatCannotBeChosenAndStripsThatCannotTakeFocus) {
  TNCLForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* tabs = new TPickyTabControl(&form);
  EXPECT_EQ(289, tabs->Width());
  EXPECT_EQ(193, tabs->Height());
  EXPECT_TRUE(tabs->TabStop());
  EXPECT_EQ(-1, tabs->TabIndex());
  tabs->SetParent(&form);
  tabs->SetBounds(10, 10, 300, 200);
  for (const char16_t* t : {u"Prvá", u"&Banka", u"&Bežný účet"}) tabs->Tabs().Add(t);
  form.ShowForm();
  tabs->SetFocus();
  TUserInput::PressKey(u'B', ssAlt);
  EXPECT_EQ(2, tabs->TabIndex());
  EXPECT_EQ((std::vector<std::string>{"activated 2"}), tabs->Log);
  // A disabled strip takes no accelerator.
  tabs->SetTabIndexProp(0);
  tabs->SetEnabled(false);
  TUserInput::PressKey(u'B', ssAlt);
  EXPECT_EQ(0, tabs->TabIndex());
}

// A caption's accelerator mark is not drawn and takes no room: the tab of "&Druhá" is as
// wide as a tab of "Druhá".
TEST_F(TabStrip, AcceleratorMarksTakeNoRoom) {
  TStrip marked;
  TStrip plain;
  plain.Tabs->Tabs().Put(1, u"Druhá");
  EXPECT_EQ(marked.Tabs->TabRect(1).Width(), plain.Tabs->TabRect(1).Width());
  EXPECT_EQ(marked.Tabs->TabRect(2).Left, plain.Tabs->TabRect(2).Left);
}

TEST_F(TabStrip, OwnerDrawnTabs) {
  TStrip s;
  s.Tabs->SetTabIndexProp(1);
  s.Tabs->SetOwnerDraw(true);
  std::vector<std::string> drawn;
  s.Tabs->OnDrawTab = [&](TNVclCustomTabControl* AControl, int AIndex, const TRect& ARect, bool AActive) {
    EXPECT_NE(nullptr, AControl->Canvas());
    EXPECT_EQ(AControl->TabRect(AIndex), ARect);
    drawn.push_back(std::to_string(AIndex) + (AActive ? "*" : ""));
  };
  (void)RenderToSurface(*s.Tabs);
  EXPECT_EQ((std::vector<std::string>{"0", "2", "1*"}), drawn);
  EXPECT_EQ(nullptr, s.Tabs->Canvas());
}

// On a Middle-East system a strip that reads right to left swaps the left and right
// positions of its tab window.
TEST_F(TabStrip, RightToLeftReadingSwapsTheSidePositions) {
  struct TCase {
    bool MiddleEast;
    TBiDiMode Mode;
    TTabPosition Position;
    uint32_t Bits;
  } const cases[] = {
      {true, TBiDiMode::bdRightToLeft, TTabPosition::tpLeft, TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE},
      {true, TBiDiMode::bdRightToLeft, TTabPosition::tpRight, TCS_VERTICAL | TCS_MULTILINE},
      {true, TBiDiMode::bdRightToLeftReadingOnly, TTabPosition::tpLeft, TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE},
      {true, TBiDiMode::bdRightToLeftNoAlign, TTabPosition::tpRight, TCS_VERTICAL | TCS_MULTILINE},
      {true, TBiDiMode::bdRightToLeft, TTabPosition::tpTop, 0},
      {true, TBiDiMode::bdRightToLeft, TTabPosition::tpBottom, TCS_BOTTOM},
      {true, TBiDiMode::bdLeftToRight, TTabPosition::tpLeft, TCS_VERTICAL | TCS_MULTILINE},
      {false, TBiDiMode::bdRightToLeft, TTabPosition::tpLeft, TCS_VERTICAL | TCS_MULTILINE},
  };
  for (const TCase& c : cases) {
    SetSysLocaleMiddleEast(c.MiddleEast);
    TNVclCustomTabControl tabs(nullptr);
    tabs.SetBiDiMode(c.Mode);
    tabs.SetTabPosition(c.Position);
    const uint32_t bits = tabs.TabWindowStyle();
    SetSysLocaleMiddleEast(false);
    EXPECT_EQ(c.Bits, bits) << c.MiddleEast << "/" << static_cast<int>(c.Mode) << "/" << static_cast<int>(c.Position);
  }
}

// A strip shown and then switched to read right to left moves its left tabs to the right.
TEST_F(TabStrip, ChangingTheReadingOrderMovesTheSideTabs) {
  SetSysLocaleMiddleEast(true);
  TStrip s;
  s.Tabs->SetTabPosition(TTabPosition::tpLeft);
  const TRect before = s.Tabs->TabRect(0);
  s.Tabs->SetBiDiMode(TBiDiMode::bdRightToLeft);
  const TRect after = s.Tabs->TabRect(0);
  const uint32_t bits = s.Tabs->TabWindowStyle();
  SetSysLocaleMiddleEast(false);
  EXPECT_EQ(uint32_t(TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE), bits);
  EXPECT_LT(before.Left, 150);
  EXPECT_GT(after.Left, 150);
  EXPECT_EQ(3, s.Tabs->Tabs().Count());
}

// Which setters build the tab window anew and which change the live one.
TEST_F(TabStrip, SettersThatReCreateTheWindow) {
  struct TCase {
    const char* What;
    std::function<void(TTestTabControl&)> Set;
    bool ReCreates;
  } const cases[] = {
      {"HotTrack", [](TTestTabControl& t) { t.SetHotTrack(true); }, true},
      {"OwnerDraw", [](TTestTabControl& t) { t.SetOwnerDraw(true); }, true},
      {"RaggedRight", [](TTestTabControl& t) { t.SetRaggedRight(true); }, false},
      {"ScrollOpposite", [](TTestTabControl& t) { t.SetScrollOpposite(true); }, true},
      {"MultiLine", [](TTestTabControl& t) { t.SetMultiLine(true); }, true},
      {"MultiLine unchanged", [](TTestTabControl& t) { t.SetMultiLine(false); }, false},
      {"Style", [](TTestTabControl& t) { t.SetStyle(TTabStyle::tsButtons); }, true},
      {"TabStop", [](TTestTabControl& t) { t.SetTabStop(false); }, true},
      {"TabStop designing",
       [](TTestTabControl& t) {
         t.SetDesigning(true);
         t.SetTabStop(false);
       },
       false},
      {"TabHeight", [](TTestTabControl& t) { t.SetTabHeight(30); }, false},
  };
  for (const TCase& c : cases) {
    TStrip s;
    s.Tabs->SetTabIndexProp(2);
    const HWND before = s.Tabs->Handle();
    c.Set(*s.Tabs);
    EXPECT_EQ(c.ReCreates, before != s.Tabs->Handle()) << c.What;
    EXPECT_EQ(3, s.Tabs->Tabs().Count()) << c.What;
    EXPECT_EQ(2, s.Tabs->TabIndex()) << c.What;
  }
  TStrip s;
  s.Tabs->SetRaggedRight(true);
  EXPECT_TRUE(s.Tabs->TabWindowStyle() & TCS_RAGGEDRIGHT);
  s.Tabs->SetRaggedRight(false);
  EXPECT_FALSE(s.Tabs->TabWindowStyle() & TCS_RAGGEDRIGHT);
}

// Fixed-width tabs: every tab is TabWidth wide, lies end to end, and a click anywhere on
// it chooses it.
TEST_F(TabStrip, FixedWidthTabsAndTheirHitAreas) {
  TStrip s;
  s.Tabs->SetTabWidth(70);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(70, s.Tabs->TabRect(i).Width()) << i;
    EXPECT_EQ(s.Tabs->TabRect(i - 1).Right >= s.Tabs->TabRect(i).Left, true) << i;
  }
  const TRect r = s.Tabs->TabRect(2);
  for (int x : {r.Left + 1, Centre(r).X, r.Right - 2}) EXPECT_EQ(2, s.Tabs->IndexOfTabAt(x, Centre(r).Y)) << x;
  TUserInput::Click(*s.Tabs, r.Right - 2, Centre(r).Y);
  EXPECT_EQ(2, s.Tabs->TabIndex());
  EXPECT_EQ((std::vector<std::string>{"activated 2"}), s.Tabs->Log);
}

// Tabs that do not fit: on several rows when MultiLine, each inside the strip and chosen by
// a click; on one row the rest lies beyond the arrows.
TEST_F(TabStrip, TabsThatDoNotFit) {
  TStrip s;
  s.Tabs->SetWidth(150);
  for (int i = 0; i < 5; ++i) s.Tabs->Tabs().Add(u"Ďalšia " + IntToStr(i));
  EXPECT_EQ(1, s.Tabs->RowCount());
  EXPECT_TRUE(s.Tabs->TabRect(7).IsEmpty() || s.Tabs->TabRect(7).Left >= 150);
  s.Tabs->SetMultiLine(true);
  EXPECT_GT(s.Tabs->RowCount(), 1);
  for (int i = 0; i < 8; ++i) {
    const TRect r = s.Tabs->TabRect(i);
    EXPECT_FALSE(r.IsEmpty()) << i;
    EXPECT_GE(r.Left, 0) << i;
    EXPECT_LE(r.Right, 150) << i;
  }
  const TPoint p = Centre(s.Tabs->TabRect(7));
  TUserInput::Click(*s.Tabs, p.X, p.Y);
  EXPECT_EQ(7, s.Tabs->TabIndex());
}

// A doubled ampersand is a plain character, not an accelerator; a lone one at the end marks
// nothing.
TEST_F(TabStrip, DoubledAndTrailingAmpersandsAreNoAccelerators) {
  TStrip s({u"Prvá", u"&&Platby", u"Koniec&", u"Ú&čty"});
  TTestTabControl* tabs = s.Tabs;
  tabs->SetFocus();
  TUserInput::PressKey(u'P', ssAlt);
  EXPECT_EQ(0, tabs->TabIndex());
  TUserInput::PressKey(u'C', ssAlt);  // "č" is no "c"
  EXPECT_EQ(0, tabs->TabIndex());
  EXPECT_TRUE(tabs->Log.empty());
}

// A strip whose tab height and padding a descendant decides.
class TPaddedTabControl : public TNVclCustomTabControl {
 public:
  TPaddedTabControl(TComponent* AOwner, int APadding, int AHeight)
      : TNVclCustomTabControl(AOwner), fPadding(APadding), fHeight(AHeight) {}

 protected:
  int DetermineTabPadding() override { return fPadding; }
  int DetermineTabHeight() override { return fHeight; }

 private:
  int fPadding, fHeight;
};

// The tab window takes the descendant's tab height, and under a custom style its padding
// (each side of a tab's text); under a custom style the tab height is never streamed.
TEST_F(TabStrip, TheTabWindowTakesTheDescendantsHeightAndPadding) {
  auto tabOf = [](int APadding, int AHeight) {
    TNCLForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* tabs = new TPaddedTabControl(&form, APadding, AHeight);
    tabs->SetParent(&form);
    tabs->SetBounds(10, 10, 300, 200);
    tabs->Tabs().Add(u"Prvá");
    tabs->Tabs().Add(u"Druhá");
    form.ShowForm();
    return tabs->TabRect(1);
  };
  EXPECT_EQ(tabOf(30, 0).Width(), tabOf(50, 0).Width()) << "no custom style: no padding of the descendant";
  EXPECT_EQ(tabOf(30, 31).Height(), 31);
  {
    TKitStyleScope kit;
    EXPECT_EQ(tabOf(50, 0).Width() - tabOf(30, 0).Width(), 2 * 20);
    EXPECT_EQ(tabOf(30, 31).Height(), 31);
    TStrip s;
    s.Tabs->SetTabHeight(24);
    EXPECT_FALSE(s.Tabs->IsTabHeightStored());
  }
}

// Points, indexes and sizes at the ends of their ranges: no tab, no crash, a clear error.
TEST_F(TabStrip, HostileArguments) {
  TStrip s;
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  for (TPoint p : {TPoint{kMin, kMin}, TPoint{kMax, kMax}, TPoint{kMin, 5}, TPoint{5, kMax}}) {
    EXPECT_EQ(-1, s.Tabs->IndexOfTabAt(p.X, p.Y));
    EXPECT_EQ(0u, s.Tabs->GetHitTestInfoAt(p.X, p.Y));
  }
  for (int i : {-1, 3, kMin, kMax}) EXPECT_TRUE(s.Tabs->TabRect(i).IsEmpty()) << i;
  // An index no tab has chooses none of them.
  for (int i : {3, kMax, kMin}) {
    s.Tabs->SetTabIndexProp(1);
    s.Tabs->SetTabIndexProp(i);
    EXPECT_TRUE(s.Tabs->TabIndex() == 1 || s.Tabs->TabIndex() == -1) << i;
  }
  // Sizes beyond what a tab can be are refused, not wrapped.
  for (int v : {32768, 40000, kMax}) {
    EXPECT_EQ("TTestTabControl property out of range", ExceptionMessage([&] { s.Tabs->SetTabWidth(v); })) << v;
    EXPECT_EQ("TTestTabControl property out of range", ExceptionMessage([&] { s.Tabs->SetTabHeight(v); })) << v;
  }
  EXPECT_EQ(0, s.Tabs->TabWidth());
  EXPECT_EQ(0, s.Tabs->TabHeight());
  s.Tabs->SetTabWidth(32767);
  EXPECT_EQ(32767, s.Tabs->TabWidth());
}

// An accelerator reaches the strip while another control of the form has the focus.
TEST_F(TabStrip, AnAcceleratorWorksWithTheFocusElsewhereOnTheForm) {
  TStrip s;
  auto* other = new TWinControl(&s.Form);
  other->SetParent(&s.Form);
  other->SetBounds(320, 10, 60, 20);
  other->SetTabStop(true);
  other->SetFocus();
  ASSERT_TRUE(other->Focused());
  TUserInput::PressKey(u'D', ssAlt);
  EXPECT_EQ(1, s.Tabs->TabIndex());
  EXPECT_EQ((std::vector<std::string>{"activated 1"}), s.Tabs->Log);
}

// While designing, owner drawing and hot tracking stay off in the tab window.
TEST_F(TabStrip, TheDesignerGetsNeitherOwnerDrawingNorHotTracking) {
  TNVclCustomTabControl tabs(nullptr);
  tabs.SetDesigning(true);
  tabs.SetOwnerDraw(true);
  tabs.SetHotTrack(true);
  EXPECT_EQ(0u, tabs.TabWindowStyle());
}

// A change of the tab rows or of the font lays the strip out again: the children stay
// below the tabs.
TEST_F(TabStrip, ChildrenStayBelowTheTabsWhenTheRowsOrTheFontChange) {
  TStrip s;
  s.Tabs->SetMultiLine(true);
  auto* child = new TWinControl(&s.Form);
  child->SetParent(s.Tabs);
  child->SetAlign(TAlign::alClient);
  const int oneRow = child->Top();
  EXPECT_GE(oneRow, s.Tabs->TabRect(0).Bottom);
  for (int i = 0; i < 8; ++i) s.Tabs->Tabs().Add(u"Ďalšia záložka " + IntToStr(i));
  ASSERT_GT(s.Tabs->RowCount(), 1);
  EXPECT_GT(child->Top(), oneRow);
  for (int i = 0; i < s.Tabs->Tabs().Count(); ++i) EXPECT_GE(child->Top(), s.Tabs->TabRect(i).Bottom) << i;
  const int manyRows = child->Top();
  const int tabHeight = s.Tabs->TabRect(1).Height();
  nx_graphics::TFont font = s.Tabs->Font();
  font.Height = font.Height * 2;
  s.Tabs->SetFont(font);
  EXPECT_GT(s.Tabs->TabRect(1).Height(), tabHeight);
  EXPECT_GT(child->Top(), manyRows);
  for (int i = 0; i < s.Tabs->Tabs().Count(); ++i) EXPECT_GE(child->Top(), s.Tabs->TabRect(i).Bottom) << i;
}

// ---------------------------------------------------------------------------
// The page control

class TFrameSheet : public TNvclTabSheet, public INxFrameControllerTabSheet {
 public:
  TFrameSheet(TComponent* AOwner, std::vector<std::string>& ALog) : TNvclTabSheet(AOwner), fLog(ALog) {}
  INxFrameControllerTabSheet* FrameController() override { return this; }
  void DeactivatePage() override { fLog.push_back("deactivate " + Narrow(Text())); }
  void ActivatePage() override { fLog.push_back("activate " + Narrow(Text())); }
  bool CanChange() override { return true; }
  HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 private:
  std::vector<std::string>& fLog;
};

struct TPages {
  // Before the form: the pages still tell of their leaving while the form goes.
  std::vector<std::string> Log;
  // A framework form, which hands a character typed with Alt to its controls.
  TNCLForm Form{nullptr};
  TNVclPageControl* Pages;
  std::vector<TNvclTabSheet*> Sheets;
  std::vector<TWinControl*> Edits;
  TWinControl* Outside;
  explicit TPages(int ACount = 4, bool AFrames = false) {
    Form.SetBounds(0, 0, 420, 300);
    Outside = new TWinControl(&Form);
    Outside->SetParent(&Form);
    Outside->SetBounds(330, 250, 60, 20);
    Outside->SetTabStop(true);
    Pages = new TNVclPageControl(&Form);
    Pages->SetParent(&Form);
    Pages->SetBounds(10, 10, 320, 220);
    const char16_t* names[] = {u"A", u"B", u"C", u"D", u"E"};
    for (int i = 0; i < ACount; ++i) {
      TNvclTabSheet* sheet = AFrames ? new TFrameSheet(&Form, Log) : new TNvclTabSheet(&Form);
      sheet->SetText(names[i]);
      sheet->SetPageControl(Pages);
      auto* edit = new TWinControl(&Form);
      edit->SetParent(sheet);
      edit->SetBounds(10, 10, 80, 20);
      edit->SetTabStop(true);
      Sheets.push_back(sheet);
      Edits.push_back(edit);
    }
    Form.ShowForm();
  }
  std::string VisiblePages() const {
    std::string r;
    for (TNvclTabSheet* s : Sheets)
      if (s->Visible()) r += Narrow(s->Text());
    return r;
  }
  void ClickTab(int ATab) {
    const TPoint p = Centre(Pages->TabRect(ATab));
    TUserInput::Click(*Pages, p.X, p.Y);
  }
};

class PageControl : public NvclTest {};

TEST_F(PageControl, TabsAndPagesWithHiddenTabs) {
  TPages p;
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());  // the first tab is selected
  EXPECT_EQ("A", p.VisiblePages());
  p.Sheets[1]->SetTabVisible(false);
  EXPECT_EQ(3, p.Pages->Tabs().Count());
  EXPECT_EQ(-1, p.Sheets[1]->TabIndex());
  EXPECT_EQ(1, p.Sheets[2]->TabIndex());
  EXPECT_EQ(2, p.Sheets[3]->TabIndex());
  EXPECT_EQ(2, p.Pages->TabToPageIndex(1));
  EXPECT_EQ(3, p.Pages->TabToPageIndex(2));
  EXPECT_EQ(-1, p.Pages->TabToPageIndex(3));
  EXPECT_EQ(-1, p.Pages->TabToPageIndex(-1));
  EXPECT_EQ(u"C", p.Pages->Tabs()[1]);
  EXPECT_EQ(p.Sheets[2], p.Pages->Tabs().GetObject(1));
  p.ClickTab(1);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ("C", p.VisiblePages());
  p.Pages->SetTabIndexProp(2);
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  // A caption change goes to the tab; showing the tab again puts it back in place.
  p.Sheets[3]->SetText(u"Dé");
  EXPECT_EQ(u"Dé", p.Pages->Tabs()[2]);
  p.Sheets[1]->SetTabVisible(true);
  EXPECT_EQ(u"B", p.Pages->Tabs()[1]);
  EXPECT_EQ(3, p.Sheets[3]->TabIndex());
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  EXPECT_EQ(3, p.Pages->TabIndex());
  // Hiding the active page's tab selects the tab now at its place.
  p.Sheets[3]->SetTabVisible(false);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ(2, p.Pages->TabIndex());
}

TEST_F(PageControl, ActivePageAssignments) {
  TPages p;
  TPages other(1);
  p.Pages->SetActivePage(other.Sheets[0]);  // another control's sheet: nothing
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  p.Pages->SetActivePageIndex(2);
  EXPECT_EQ(2, p.Pages->ActivePageIndex());
  EXPECT_EQ(2, p.Pages->TabIndex());
  p.Pages->SetActivePage(nullptr);
  EXPECT_EQ(-1, p.Pages->TabIndex());
  EXPECT_EQ(-1, p.Pages->ActivePageIndex());
  EXPECT_EQ("", p.VisiblePages());
  p.Pages->SetActivePageIndex(9);
  EXPECT_EQ(nullptr, p.Pages->ActivePage());
}

// Showing a page, or a control on a hidden page, brings that page forward: it becomes the
// active page, its tab selected, and stays the only page shown. A page of another control
// shown inside this one's sheet changes nothing here.
TEST_F(PageControl, ShowingAPageOrAControlOnItActivatesThePage) {
  TPages p(4, true);
  p.Sheets[2]->Show();
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ("C", p.VisiblePages());
  EXPECT_EQ(2, p.Pages->TabIndex());
  EXPECT_EQ((std::vector<std::string>{"deactivate A"}), p.Log) << "a change by program: the new page is not told";
  p.Edits[3]->Show();
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  EXPECT_EQ("D", p.VisiblePages());
  // A page whose tab is hidden still comes forward.
  p.Sheets[1]->SetTabVisible(false);
  p.Edits[1]->Show();
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  EXPECT_EQ("B", p.VisiblePages());
  // The active page shown again, and a control outside the pages: nothing changes.
  p.Log.clear();
  p.Sheets[1]->Show();
  p.Outside->Show();
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  EXPECT_TRUE(p.Log.empty());
  // Pages nested in a page: the inner page comes forward, and so does the outer one.
  auto* inner = new TNVclPageControl(&p.Form);
  inner->SetParent(p.Sheets[0]);
  inner->SetBounds(0, 0, 200, 150);
  auto* innerA = new TNvclTabSheet(&p.Form);
  innerA->SetPageControl(inner);
  auto* innerB = new TNvclTabSheet(&p.Form);
  innerB->SetPageControl(inner);
  auto* deep = new TWinControl(&p.Form);
  deep->SetParent(innerB);
  deep->Show();
  EXPECT_EQ(innerB, inner->ActivePage());
  EXPECT_FALSE(innerA->Visible());
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  EXPECT_EQ("A", p.VisiblePages());
}

TEST_F(PageControl, OnChangingVetoAndOnChangeOnlyFromTheUser) {
  TPages p;
  std::vector<std::string> events;
  bool allow = false;
  p.Pages->OnChanging = [&](TObject*, bool& AAllow) {
    events.push_back("changing");
    AAllow = allow;
  };
  p.Pages->OnChange = [&](TObject*) { events.push_back("change " + Narrow(p.Pages->ActivePage()->Text())); };
  p.ClickTab(2);
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  EXPECT_EQ(0, p.Pages->TabIndex());
  allow = true;
  p.ClickTab(2);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  p.Pages->SetActivePage(p.Sheets[1]);
  p.Pages->SetTabIndexProp(3);
  p.Pages->SetActivePageIndex(0);
  EXPECT_EQ((std::vector<std::string>{"changing", "changing", "change C"}), events);
  p.Pages->SelectNextPage(true);
  EXPECT_EQ("change B", events.back());
}

TEST_F(PageControl, FrameControllerPagesAreToldOfTheirActivation) {
  TPages p(3, true);
  p.Log.clear();
  p.Pages->SetActivePage(p.Sheets[1]);
  EXPECT_EQ((std::vector<std::string>{"deactivate A"}), p.Log);
  p.Log.clear();
  p.ClickTab(2);
  EXPECT_EQ((std::vector<std::string>{"deactivate B", "activate C"}), p.Log);
  p.Log.clear();
  p.Pages->SelectNextPage(true);
  EXPECT_EQ((std::vector<std::string>{"deactivate C", "activate A"}), p.Log);
  // The user's Alt+B: "B" has no accelerator; Alt+C once "C" has one.
  p.Log.clear();
  p.Edits[0]->SetFocus();
  TUserInput::PressKey(u'B', ssAlt);
  EXPECT_TRUE(p.Log.empty());
  p.Sheets[2]->SetText(u"&C");
  TUserInput::PressKey(u'C', ssAlt);
  EXPECT_EQ((std::vector<std::string>{"deactivate A", "activate &C"}), p.Log);
}

// An accelerator is matched among the tabs shown, passing over a page that is disabled, and
// reaches the page behind the tab (the hidden tab before it counted out); the page left and
// the page reached are told. Ctrl+Tab then walks the tabs shown, the disabled page included.
TEST_F(PageControl, AnAcceleratorPassesOverADisabledPageAndCountsOutAHiddenTab) {
  TPages p(4, true);
  for (int i : {1, 2, 3}) p.Sheets[i]->SetText(i == 3 ? u"&Xd" : i == 2 ? u"&Xc" : u"&Xb");
  p.Sheets[1]->SetTabVisible(false);
  p.Sheets[2]->SetEnabled(false);
  p.Edits[0]->SetFocus();
  p.Log.clear();
  TUserInput::PressKey(u'X', ssAlt);
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  EXPECT_EQ(2, p.Pages->TabIndex());
  EXPECT_EQ((std::vector<std::string>{"deactivate A", "activate &Xd"}), p.Log);
  p.Log.clear();
  p.Pages->SetFocus();
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ((std::vector<std::string>{"deactivate &Xd", "activate A", "deactivate A", "activate &Xc"}), p.Log);
}

TEST_F(PageControl, FocusRefusalKeepsThePage) {
  TPages p;
  p.Edits[0]->SetFocus();
  p.Edits[0]->OnExit = [&](TObject*) { p.Outside->SetFocus(); };
  p.ClickTab(1);
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  EXPECT_EQ(0, p.Pages->TabIndex());
  EXPECT_EQ("A", p.VisiblePages());
  EXPECT_TRUE(p.Outside->Focused());
  // Without the handler the focus follows into the new page.
  p.Edits[0]->OnExit = nullptr;
  p.Edits[0]->SetFocus();
  p.ClickTab(1);
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  EXPECT_TRUE(p.Edits[1]->Focused());
}

TEST_F(PageControl, CtrlTabCyclesOverVisibleTabs) {
  TPages p;
  p.Sheets[2]->SetTabVisible(false);
  p.Edits[0]->SetFocus();
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  EXPECT_TRUE(p.Edits[1]->Focused());
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  TUserInput::PressKey(VK_TAB, ssCtrl | ssShift);
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  // OnChanging is asked.
  p.Pages->OnChanging = [](TObject*, bool& AAllow) { AAllow = false; };
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  // A plain Tab still moves the focus; Ctrl+Tab outside the control does nothing to it.
  p.Pages->OnChanging = nullptr;
  p.Outside->SetFocus();
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
}

TEST_F(PageControl, PageIndexMovesPageAndTab) {
  TPages p;
  p.Sheets[1]->SetTabVisible(false);
  EXPECT_EQ("4 is an invalid PageIndex value.  PageIndex must be between 0 and 3",
            ExceptionMessage([&] { p.Sheets[0]->SetPageIndex(4); }));
  p.Sheets[0]->SetPageIndex(3);
  EXPECT_EQ(3, p.Sheets[0]->PageIndex());
  EXPECT_EQ(p.Sheets[0], p.Pages->GetPage(3));
  EXPECT_EQ(u"A", p.Pages->Tabs()[2]);
  EXPECT_EQ(2, p.Sheets[0]->TabIndex());
  EXPECT_EQ(u"C", p.Pages->Tabs()[0]);
}

TEST_F(PageControl, StreamedChildrenAreThePagesInOrder) {
  TPages p;
  p.Sheets[3]->SetPageIndex(0);
  std::vector<TComponent*> children;
  p.Pages->GetChildren([&](TComponent* c) { children.push_back(c); }, &p.Form);
  EXPECT_EQ((std::vector<TComponent*>{p.Sheets[3], p.Sheets[0], p.Sheets[1], p.Sheets[2]}), children);
  p.Pages->SetChildOrder(p.Sheets[3], 3);
  EXPECT_EQ(3, p.Sheets[3]->PageIndex());
  EXPECT_EQ(u"D", p.Pages->Tabs()[3]);
}

TEST_F(PageControl, RemovingTheActivePageActivatesTheNext) {
  TPages p;
  p.Pages->SetActivePage(p.Sheets[3]);
  delete p.Sheets[3];
  p.Sheets.pop_back();
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());  // wrapped to the first
  EXPECT_EQ(3, p.Pages->PageCount());
  p.Sheets[1]->SetPageControl(nullptr);
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  EXPECT_EQ(2, p.Pages->Tabs().Count());
  EXPECT_EQ("List index out of bounds (5)", ExceptionMessage([&] { (void)p.Pages->GetPage(5); }));
  EXPECT_EQ("PageControl must first be assigned", ExceptionMessage([&] { p.Sheets[1]->SetHighlighted(true); }));
  p.Sheets[1]->SetReading(true);
  p.Sheets[1]->SetHighlighted(true);
  EXPECT_TRUE(p.Sheets[1]->Highlighted());
}

TEST_F(PageControl, TabsAndSelectionSurviveReCreation) {
  TPages p;
  p.Sheets[1]->SetTabVisible(false);
  p.Pages->SetActivePage(p.Sheets[2]);
  p.Pages->SetTabPosition(TTabPosition::tpBottom);
  EXPECT_EQ(3, p.Pages->Tabs().Count());
  EXPECT_EQ(1, p.Pages->TabIndex());
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ(p.Sheets[3], p.Pages->Tabs().GetObject(2));
  // Pages change while the window does not exist.
  p.Pages->DestroyHandle();
  p.Sheets[1]->SetTabVisible(true);
  p.Pages->HandleNeeded();
  EXPECT_EQ(4, p.Pages->Tabs().Count());
  EXPECT_EQ(u"B", p.Pages->Tabs()[1]);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
}

TEST_F(PageControl, LoadingActivatesTheLastInsertedAndThenTheStoredPage) {
  std::vector<std::string> log;
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* pages = new TNVclPageControl(&form);
  pages->SetParent(&form);
  pages->BeginLoading();
  std::vector<TNvclTabSheet*> sheets;
  for (const char16_t* n : {u"A", u"B", u"C"}) {
    auto* s = new TFrameSheet(&form, log);
    s->SetText(n);
    s->OnShow = [&log, n](TObject*) { log.push_back("show " + Narrow(n)); };
    s->SetPageControl(pages);
    sheets.push_back(s);
  }
  pages->SetActivePage(sheets[1]);
  log.clear();
  pages->Loaded();
  // The last inserted page is activated, then the stored one again; the form is not shown
  // yet, so no page shows.
  EXPECT_EQ((std::vector<std::string>{"deactivate B", "deactivate C"}), log);
  EXPECT_EQ(sheets[1], pages->ActivePage());
  EXPECT_FALSE(sheets[0]->Visible());
  EXPECT_TRUE(sheets[1]->Visible());
  EXPECT_FALSE(sheets[2]->Visible());
  log.clear();
  form.Show();
  EXPECT_EQ((std::vector<std::string>{"show B"}), log);
}

TEST_F(PageControl, ASheetShowsAndHidesWithItsDialog) {
  // OnShow and OnHide follow what the user sees: the active page of a shown form. A page
  // that refreshes itself in OnShow is fresh each time its dialog is shown again.
  std::vector<std::string> log;
  TPages p(3);
  for (TNvclTabSheet* s : p.Sheets) {
    const std::string n = Narrow(s->Text());
    s->OnShow = [&log, n](TObject*) { log.push_back("show " + n); };
    s->OnHide = [&log, n](TObject*) { log.push_back("hide " + n); };
  }
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    std::vector<std::string> Log;
  } steps[] = {
      {"the dialog closes", [&] { p.Form.Hide(); }, {"hide A"}},
      {"the dialog is shown again", [&] { p.Form.Show(); }, {"show A"}},
      {"the user picks the second tab", [&] { p.ClickTab(1); }, {"show B", "hide A"}},
      {"the page control is hidden", [&] { p.Pages->SetVisible(false); }, {"hide B"}},
      {"the third page is activated unseen", [&] { p.Pages->SetActivePage(p.Sheets[2]); }, {}},
      {"the page control shows again", [&] { p.Pages->SetVisible(true); }, {"show C"}},
      // Its tab goes first (the tab now at its place, B's, is selected), then the page
      // after it, A, becomes active.
      {"the page leaves the control", [&] { p.Sheets[2]->SetPageControl(nullptr); },
       {"show B", "hide C", "show A", "hide B"}},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    log.clear();
    step.Do();
    EXPECT_EQ(log, step.Log);
  }
}


// A page control whose tab hooks can be asked directly.
class TAskedPageControl : public TNVclPageControl {
 public:
  using TNVclPageControl::TNVclPageControl;
  using TNVclPageControl::GetImageIndex;
  using TNVclPageControl::IsTabSelectable;
};

// Cases worked out by hand from the page rules, one per rule the tests above do not reach.
TEST_F(PageControl, RulesAtTheirEdges) {
  {
    SCOPED_TRACE("the walk to the next page");
    TPages p;
    for (int i : {0, 1, 2}) p.Sheets[i]->SetTabVisible(false);
    // From no page forwards the walk starts at the last position and checks it last.
    EXPECT_EQ(p.Sheets[3], p.Pages->FindNextPage(nullptr, true, true, false));
    p.Sheets[3]->SetTabVisible(false);
    p.Sheets[0]->SetTabVisible(true);
    EXPECT_EQ(p.Sheets[0], p.Pages->FindNextPage(nullptr, false, true, false));
    EXPECT_EQ(p.Sheets[0], p.Pages->FindNextPage(p.Sheets[0], true, true, false));
    EXPECT_EQ(p.Sheets[0], p.Pages->FindNextPage(p.Sheets[2], true, true, false));
    p.Sheets[0]->SetTabVisible(false);
    EXPECT_EQ(nullptr, p.Pages->FindNextPage(p.Sheets[1], true, true, false));
    EXPECT_EQ(p.Sheets[2], p.Pages->FindNextPage(p.Sheets[1], true, false, false));
    p.Sheets[2]->SetEnabled(false);
    EXPECT_EQ(p.Sheets[3], p.Pages->FindNextPage(p.Sheets[1], true, false, true));
    EXPECT_EQ(p.Sheets[0], p.Pages->FindNextPage(p.Sheets[1], false, false, true));
    TNVclPageControl empty(nullptr);
    EXPECT_EQ(nullptr, empty.FindNextPage(nullptr, true, false, false));
    EXPECT_EQ(nullptr, empty.FindNextPage(p.Sheets[0], false, true, true));
  }
  {
    SCOPED_TRACE("a tab hidden or shown before the active one");
    TPages p;
    p.ClickTab(2);
    ASSERT_EQ(p.Sheets[2], p.Pages->ActivePage());
    p.Sheets[0]->SetTabVisible(false);
    EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
    EXPECT_EQ(1, p.Pages->TabIndex());
    EXPECT_EQ("C", p.VisiblePages());
    p.Sheets[0]->SetTabVisible(true);
    EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
    EXPECT_EQ(2, p.Pages->TabIndex());
  }
  {
    SCOPED_TRACE("the only tab hidden");
    TPages p(1);
    p.Sheets[0]->SetTabVisible(false);
    EXPECT_EQ(nullptr, p.Pages->ActivePage());
    EXPECT_EQ(-1, p.Pages->TabIndex());
    EXPECT_EQ("", p.VisiblePages());
  }
  {
    SCOPED_TRACE("Ctrl+Tab reaches a disabled page");
    TPages p;
    p.Sheets[1]->SetEnabled(false);
    p.Edits[0]->SetFocus();
    TUserInput::PressKey(VK_TAB, ssCtrl);
    EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  }
  {
    SCOPED_TRACE("the focus moves with the page when the new page can take it, else to the page control");
    TPages p;
    p.Edits[0]->SetFocus();
    p.Sheets[1]->SetEnabled(false);
    p.Pages->SetActivePage(p.Sheets[1]);
    EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
    EXPECT_TRUE(p.Pages->Focused());
    p.Pages->SetActivePage(p.Sheets[2]);
    EXPECT_TRUE(p.Pages->Focused()) << "the focus was not on the old page";
    p.Edits[2]->SetFocus();
    p.Pages->SetActivePage(p.Sheets[3]);
    EXPECT_TRUE(p.Edits[3]->Focused());
    EXPECT_EQ("D", p.VisiblePages());
  }
  {
    SCOPED_TRACE("one page: nothing to select, nothing asked");
    TPages p(1);
    int asked = 0, changed = 0;
    p.Pages->OnChanging = [&](TObject*, bool&) { ++asked; };
    p.Pages->OnChange = [&](TObject*) { ++changed; };
    p.Pages->SelectNextPage(true);
    p.Edits[0]->SetFocus();
    TUserInput::PressKey(VK_TAB, ssCtrl);
    EXPECT_EQ(0, asked);
    EXPECT_EQ(0, changed);
  }
  {
    SCOPED_TRACE("image indexes of tabs with hidden pages before them");
    TForm form(nullptr);
    auto* pages = new TAskedPageControl(&form);
    pages->SetParent(&form);
    std::vector<TNvclTabSheet*> sheets;
    for (int i = 0; i < 4; ++i) {
      auto* sheet = new TNvclTabSheet(&form);
      sheet->SetImageIndex(5 + i);
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    sheets[1]->SetTabVisible(false);
    sheets[2]->SetEnabled(false);
    EXPECT_EQ(5, pages->GetImageIndex(0));
    EXPECT_EQ(7, pages->GetImageIndex(1));
    EXPECT_EQ(8, pages->GetImageIndex(2));
    EXPECT_TRUE(pages->IsTabSelectable(0));
    EXPECT_FALSE(pages->IsTabSelectable(1));
    EXPECT_TRUE(pages->IsTabSelectable(2));
    pages->OnGetImageIndex = [](TObject*, int ATab, int& AImage) { AImage = 100 + ATab; };
    EXPECT_EQ(101, pages->GetImageIndex(1));
  }
  {
    SCOPED_TRACE("hostile page indexes");
    TPages p;
    EXPECT_ANY_THROW(p.Sheets[1]->SetPageIndex(-1));
    EXPECT_ANY_THROW(p.Sheets[1]->SetPageIndex(std::numeric_limits<int>::max()));
    EXPECT_EQ(1, p.Sheets[1]->PageIndex());
    p.Pages->SetActivePageIndex(std::numeric_limits<int>::min());
    EXPECT_EQ(nullptr, p.Pages->ActivePage());
    EXPECT_EQ(-1, p.Pages->TabToPageIndex(std::numeric_limits<int>::max()));
    EXPECT_ANY_THROW((void)p.Pages->GetPage(-1));
    TNvclTabSheet loose(nullptr);
    loose.SetPageIndex(3);  // no page control: nothing happens
    EXPECT_EQ(-1, loose.PageIndex());
    EXPECT_EQ(-1, loose.TabIndex());
  }
  {
    SCOPED_TRACE("an error of OnShow goes to the application");
    TPages p(2);
    int boxes = 0;
    Headless().OnMessageBox = [&](const TMessageBoxParams& AParams) {
      ++boxes;
      return AParams.Buttons.at(0).Id;
    };
    p.Sheets[1]->OnShow = [](TObject*) { throw Exception(u"Stránka sa nedá ukázať"); };
    EXPECT_NO_THROW(p.ClickTab(1));
    EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
    EXPECT_TRUE(p.Sheets[1]->Visible());
    Headless().OnMessageBox = nullptr;
  }
  {
    SCOPED_TRACE("removing the active page in design mode");
    TPages p(3);
    p.Sheets[1]->SetTabVisible(false);
    p.Pages->SetDesigning(true);
    delete p.Sheets[0];
    EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
    EXPECT_EQ(-1, p.Pages->TabIndex());
  }
  {
    SCOPED_TRACE("a highlight read from the form shows after loading, as one set at run time");
    const auto picture = [](int AHow) {
      TForm form(nullptr);
      form.SetBounds(0, 0, 300, 120);
      auto* pages = new TNVclPageControl(&form);
      pages->SetParent(&form);
      pages->SetBounds(5, 5, 280, 100);
      pages->SetStyle(TTabStyle::tsButtons);
      if (AHow == 2) pages->BeginLoading();
      std::vector<TNvclTabSheet*> sheets;
      for (const char16_t* n : {u"Účty", u"Platby"}) {
        auto* s = new TNvclTabSheet(&form);
        s->SetText(n);
        s->SetPageControl(pages);
        sheets.push_back(s);
      }
      if (AHow == 1) sheets[1]->SetHighlighted(true);
      if (AHow == 2) {
        sheets[1]->SetReading(true);
        sheets[1]->SetHighlighted(true);
        sheets[1]->SetReading(false);
        pages->Loaded();
      }
      form.ShowForm();
      return RenderToSurface(form);
    };
    const nx_graphics::TSurface plain = picture(0), set = picture(1), loaded = picture(2);
    EXPECT_FALSE(set == plain) << "a highlight shows";
    EXPECT_TRUE(loaded == set);
  }
  {
    SCOPED_TRACE("the page control goes before its pages");
    TPages p(3);
    // The pages are its children and go with it; a page that has been moved out of it stays.
    p.Sheets[2]->SetParent(&p.Form);
    delete p.Pages;
    EXPECT_EQ(nullptr, p.Sheets[2]->PageControl());
  }
}


// An active page whose tab is hidden leaves its page control as any active page is left:
// it is told, hidden, and the next page with a tab takes its place; moved into another
// page control it does not show there over that control's own active page.
TEST_F(PageControl, AnActivePageWithAHiddenTabIsLeftWhenItLeavesTheControl) {
  TPages p(3, true);
  p.Sheets[1]->SetTabVisible(false);
  p.Pages->SetActivePage(p.Sheets[1]);
  ASSERT_EQ("B", p.VisiblePages());
  p.Log.clear();
  p.Sheets[1]->SetPageControl(nullptr);
  EXPECT_EQ((std::vector<std::string>{"deactivate B"}), p.Log);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ("C", p.VisiblePages());

  TPages q(2);
  TPages r(2);
  q.Sheets[1]->SetTabVisible(false);
  q.Pages->SetActivePage(q.Sheets[1]);
  q.Sheets[1]->SetPageControl(r.Pages);
  EXPECT_EQ(r.Sheets[0], r.Pages->ActivePage());
  EXPECT_FALSE(q.Sheets[1]->Visible()) << "only the active page of a control shows";
  EXPECT_EQ(q.Sheets[0], q.Pages->ActivePage());
  EXPECT_EQ("A", q.VisiblePages());

  // The only page, its tab hidden: the control is left without an active page.
  TPages one(1, true);
  one.Sheets[0]->SetTabVisible(false);
  one.Pages->SetActivePage(one.Sheets[0]);
  one.Log.clear();
  one.Sheets[0]->SetPageControl(nullptr);
  EXPECT_EQ((std::vector<std::string>{"deactivate A"}), one.Log);
  EXPECT_EQ(nullptr, one.Pages->ActivePage());
  EXPECT_FALSE(one.Sheets[0]->Visible());

  // Freed with the focus on it: the next page takes the page and the focus.
  TPages freed(3);
  freed.Sheets[1]->SetTabVisible(false);
  freed.Pages->SetActivePage(freed.Sheets[1]);
  freed.Edits[1]->SetFocus();
  delete freed.Sheets[1];
  EXPECT_EQ(freed.Sheets[2], freed.Pages->ActivePage());
  EXPECT_TRUE(freed.Edits[2]->Focused());

  // An exit handler that keeps the change from happening: the page that went is no longer
  // the control's active page, and freeing it later harms nothing.
  TPages kept(3);
  kept.Sheets[1]->SetTabVisible(false);
  kept.Pages->SetActivePage(kept.Sheets[1]);
  kept.Edits[1]->SetFocus();
  kept.Edits[1]->OnExit = [&](TObject*) { kept.Outside->SetFocus(); };
  kept.Sheets[1]->SetPageControl(nullptr);
  EXPECT_EQ(nullptr, kept.Pages->ActivePage());
  EXPECT_EQ(2, kept.Pages->PageCount());
  kept.Edits[1]->OnExit = nullptr;
  delete kept.Sheets[1];
  kept.ClickTab(1);
  EXPECT_EQ(kept.Sheets[2], kept.Pages->ActivePage());
}

// ---------------------------------------------------------------------------
// Golden pictures

nx_graphics::TSurface Sheet(std::vector<nx_graphics::TSurface> APictures) {
  int w = 0, h = 0;
  for (const auto& p : APictures) w += p.Width() + 8, h = std::max(h, p.Height());
  nx_graphics::TSurface sheet(w, h, nx_graphics::ColorToPixel(nx_graphics::clWhite));
  nx_graphics::TRasterCanvas c(sheet);
  int x = 0;
  for (const auto& p : APictures) {
    c.Draw(x, 0, p);
    x += p.Width() + 8;
  }
  return sheet;
}

void Caption(TPages& APages) {
  const char16_t* captions[] = {u"Účty", u"Skryté", u"Platby", u"Výpisy"};
  for (size_t i = 0; i < APages.Sheets.size(); ++i) APages.Sheets[i]->SetText(captions[i]);
}

// Top and bottom tabs, tabs on the left, each with a hidden page and the focused strip;
// button tabs with a highlighted one.
TEST_F(PageControl, GoldenTabStrips) {
  std::vector<nx_graphics::TSurface> pictures;
  for (TTabPosition position : {TTabPosition::tpTop, TTabPosition::tpBottom, TTabPosition::tpLeft}) {
    TPages p;
    p.Pages->SetBounds(10, 10, 260, 150);
    Caption(p);
    p.Sheets[1]->SetTabVisible(false);  // "Skryté" has no tab
    p.Pages->SetTabPosition(position);
    p.Pages->SetActivePage(p.Sheets[2]);
    p.Pages->SetFocus();
    pictures.push_back(RenderToSurface(*p.Pages));
  }
  {
    TPages p;
    p.Pages->SetBounds(10, 10, 260, 150);
    Caption(p);
    p.Pages->SetStyle(TTabStyle::tsButtons);
    p.Sheets[3]->SetHighlighted(true);
    pictures.push_back(RenderToSurface(*p.Pages));
  }
  EXPECT_TRUE(MatchesGolden(Sheet(std::move(pictures)), "tab_strips"));
}

// ---------------------------------------------------------------------------
// Docking: clients docked into a page control as pages of their own

// A page control whose docked clients get sheets of its own class.
class TOwnSheet : public TNvclTabSheet {
 public:
  using TNvclTabSheet::TNvclTabSheet;
};
class TOwnSheetPages : public TNVclPageControl {
 public:
  using TNVclPageControl::TNVclPageControl;

 protected:
  TNVclTabSheetClass GetTabSheetClass() override {
    return [](TComponent* AOwner) -> TNvclTabSheet* { return new TOwnSheet(AOwner); };
  }
};

// Two pages on a dock site, a second dock site on another form and a form to dock.
struct TDocking {
  TPages P{2};
  TForm Other{nullptr};
  TNVclPageControl* OtherPages;
  TForm* Client;
  TDocking() {
    P.Pages->SetDockSite(true);
    Other.SetBounds(600, 0, 300, 200);
    OtherPages = new TNVclPageControl(&Other);
    OtherPages->SetParent(&Other);
    OtherPages->SetBounds(0, 0, 300, 200);
    OtherPages->SetDockSite(true);
    Other.ShowForm();
    Client = new TForm(&P.Form);
    Client->SetText(u"Výpisy");
    Client->SetBounds(100, 400, 150, 100);
    Client->SetDragKind(TDragKind::dkDock);
    Client->SetVisible(true);
  }
  String Tabs(TNVclPageControl& APages) const {
    String r;
    for (int i = 0; i < APages.PageCount(); ++i) {
      TNvclTabSheet* page = APages.GetPage(i);
      r += (r.empty() ? u"" : u",") + page->Text() + (page->TabVisible() ? u"" : u"(hidden)") +
           (page == APages.ActivePage() ? u"*" : u"");
    }
    return r;
  }
  TPoint TabCentre(int ATab) { return Centre(P.Pages->TabRect(ATab)); }
};

TEST_F(PageControl, ADockedFormGetsAPageThatFollowsItsCaptionAndVisibility) {
  TDocking d;
  ASSERT_TRUE(d.Client->ManualDock(d.P.Pages));
  EXPECT_EQ(d.P.Pages, d.Client->HostDockSite());
  ASSERT_EQ(3, d.P.Pages->PageCount());
  TNvclTabSheet* sheet = d.P.Pages->GetPage(2);
  EXPECT_EQ(sheet, d.Client->Parent());
  EXPECT_EQ(TAlign::alClient, d.Client->Align());
  EXPECT_EQ(u"A,B,Výpisy*", d.Tabs(*d.P.Pages));
  // The caption follows the client's text up to its first line end; the tab its visibility.
  d.Client->SetText(u"Platby\r\ndruhý riadok");
  EXPECT_EQ(u"A,B,Platby*", d.Tabs(*d.P.Pages));
  d.Client->SetText(u"Zoznam\nďalší");
  EXPECT_EQ(u"A,B,Zoznam*", d.Tabs(*d.P.Pages));
  d.Client->SetVisible(false);
  EXPECT_FALSE(sheet->TabVisible());
  d.Client->SetVisible(true);
  EXPECT_TRUE(sheet->TabVisible());
  EXPECT_EQ(u"A,B*,Zoznam", d.Tabs(*d.P.Pages));
  // Docked into the same control again, its page moves to the end.
  sheet->SetPageIndex(0);
  EXPECT_EQ(u"Zoznam,A,B", d.Tabs(*d.P.Pages).substr(0, 10));
  ASSERT_TRUE(d.Client->ManualDock(d.P.Pages));
  EXPECT_EQ(3, d.P.Pages->PageCount());
  EXPECT_EQ(sheet, d.P.Pages->GetPage(2));
  // A hidden client gets a hidden tab and is not made active.
  auto* hidden = new TForm(&d.P.Form);
  hidden->SetText(u"Skrytý");
  ASSERT_TRUE(hidden->ManualDock(d.P.Pages));
  EXPECT_EQ(u"A,B*,Zoznam,Skrytý(hidden)", d.Tabs(*d.P.Pages));
  // No dock site, no docking; nothing docks into itself.
  TForm plain{nullptr};
  auto* notASite = new TNVclPageControl(&plain);
  notASite->SetParent(&plain);
  EXPECT_THROW(d.Client->ManualDock(notASite), EInvalidOperation);
  EXPECT_EQ(d.P.Pages, d.Client->HostDockSite());
}

// A form that floats its docked window as it is freed: the page control, going with the
// form, takes the window's page down without selecting another page.
TEST_F(PageControl, AClientFloatedWhileTheFormGoesSelectsNoOtherPage) {
  struct TFloatingForm : TForm {
    using TForm::TForm;
    void BeforeDestruction() override {
      if (Docked) Docked->ManualDock(nullptr);
      TForm::BeforeDestruction();
    }
    TControl* Docked = nullptr;
  };
  auto* form = new TFloatingForm(nullptr);
  form->SetBounds(0, 0, 420, 300);
  auto* pages = new TNVclPageControl(form);
  pages->SetParent(form);
  pages->SetBounds(10, 10, 320, 220);
  pages->SetDockSite(true);
  for (const char16_t* name : {u"A", u"B"}) {
    auto* sheet = new TNvclTabSheet(form);
    sheet->SetText(name);
    sheet->SetPageControl(pages);
  }
  form->ShowForm();
  auto* client = new TForm(nullptr);
  client->SetText(u"Výpisy");
  client->SetBounds(100, 400, 150, 100);
  client->SetVisible(true);
  ASSERT_TRUE(client->ManualDock(pages));
  ASSERT_EQ(pages->ActivePage(), pages->GetPage(2));
  form->Docked = client;
  int changes = 0;
  pages->OnChange = [&](TObject*) { ++changes; };
  TObject::Free(form);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(client->Parent(), nullptr);
  EXPECT_EQ(client->HostDockSite(), nullptr);
  TObject::Free(client);
}

TEST_F(PageControl, ADescendantDocksIntoItsOwnSheetClass) {
  TForm form{nullptr};
  form.SetBounds(0, 0, 300, 200);
  auto* pages = new TOwnSheetPages(&form);
  pages->SetParent(&form);
  pages->SetBounds(0, 0, 300, 200);
  pages->SetDockSite(true);
  form.ShowForm();
  auto* client = new TWinControl(&form);
  client->SetText(u"nie formulár");
  ASSERT_TRUE(client->ManualDock(pages));
  ASSERT_EQ(1, pages->PageCount());
  EXPECT_NE(nullptr, dynamic_cast<TOwnSheet*>(pages->GetPage(0)));
  EXPECT_EQ(pages, pages->GetPage(0)->Owner());
  // Only a form gives its caption to the new page.
  EXPECT_EQ(u"", pages->GetPage(0)->Text());
}

TEST_F(PageControl, ADoubleClickOnADockedTabFloatsItsClientAndFreesThePage) {
  TDocking d;
  ASSERT_TRUE(d.Client->ManualDock(d.P.Pages));
  std::vector<std::string> log;
  d.P.Pages->OnChange = [&](TObject*) { log.push_back("change"); };
  const TPoint tab = d.TabCentre(2);
  const TPoint place = ClientToScreen(*d.Client->Parent(), TPoint{d.Client->Left(), d.Client->Top()});
  // A double click on a page without a docked client only selects it.
  const TPoint plainTab = d.TabCentre(0);
  TUserInput::Click(*d.P.Pages, plainTab.X, plainTab.Y);
  TUserInput::Click(*d.P.Pages, plainTab.X, plainTab.Y);
  EXPECT_EQ(3, d.P.Pages->PageCount());
  TUserInput::Click(*d.P.Pages, tab.X, tab.Y);
  EXPECT_EQ(u"A,B,Výpisy*", d.Tabs(*d.P.Pages));
  TUserInput::Click(*d.P.Pages, tab.X, tab.Y);
  EXPECT_EQ(nullptr, d.Client->HostDockSite());
  EXPECT_EQ(nullptr, d.Client->Parent());
  EXPECT_EQ(TAlign::alNone, d.Client->Align());
  // The next page (from the freed one, forward with wrap-around) is the active one.
  EXPECT_EQ(u"A*,B", d.Tabs(*d.P.Pages));
  EXPECT_FALSE(log.empty());
  // The client floats at its place on the screen, with its size.
  EXPECT_EQ(place.X, d.Client->Left());
  EXPECT_EQ(place.Y, d.Client->Top());
  EXPECT_TRUE(d.P.Pages->DockClients().empty());
}

TEST_F(PageControl, ATabDraggedAwayDocksIntoTheSiteUnderTheMouseOrFloats) {
  TDocking d;
  ASSERT_TRUE(d.Client->ManualDock(d.P.Pages));
  const TPoint tab = d.TabCentre(2);
  // A press and release without moving beyond the threshold is a click: nothing moves.
  TUserInput::MouseDown(*d.P.Pages, tab.X, tab.Y);
  TUserInput::MouseMove(*d.P.Pages, tab.X + 3, tab.Y + 3);
  TUserInput::MouseUp(*d.P.Pages, tab.X + 3, tab.Y + 3);
  EXPECT_EQ(d.P.Pages, d.Client->HostDockSite());
  // Dragged within its own site (which refuses a client it holds): it stays. (Each press
  // lies a few pixels from the last, so that none is a double-click.)
  TUserInput::MouseDown(*d.P.Pages, tab.X - 6, tab.Y);
  TUserInput::MouseMove(*d.P.Pages, tab.X + 40, tab.Y + 60);
  TUserInput::MouseUp(*d.P.Pages, tab.X + 40, tab.Y + 60);
  EXPECT_EQ(d.P.Pages, d.Client->HostDockSite());
  EXPECT_EQ(3, d.P.Pages->PageCount());
  // Esc while dragging cancels: the release then does nothing.
  TUserInput::MouseDown(*d.P.Pages, tab.X + 6, tab.Y);
  TUserInput::MouseMove(*d.P.Pages, tab.X + 40, tab.Y + 60);
  TUserInput::PressKey(VK_ESCAPE);
  TUserInput::MouseUp(*d.P.Pages, 650 - d.P.Form.Left() - d.P.Pages->Left(), 100);
  EXPECT_EQ(d.P.Pages, d.Client->HostDockSite());
  // Dropped on the other form's page control: docked there as its page.
  TUserInput::MouseDown(*d.P.Pages, tab.X, tab.Y);
  TUserInput::MouseMove(*d.OtherPages, 100, 100);
  TUserInput::MouseUp(*d.OtherPages, 100, 100);
  EXPECT_EQ(d.OtherPages, d.Client->HostDockSite());
  EXPECT_EQ(u"A*,B", d.Tabs(*d.P.Pages));
  EXPECT_EQ(u"Výpisy*", d.Tabs(*d.OtherPages));
  // Dragged from there onto no site: it floats where the mouse was let go.
  const TPoint otherTab = Centre(d.OtherPages->TabRect(0));
  TUserInput::MouseDown(*d.OtherPages, otherTab.X, otherTab.Y);
  TUserInput::MouseMove(*d.P.Outside, 5, 5);
  const TPoint release = ClientToScreen(*d.P.Outside, TPoint{5, 5});
  TUserInput::MouseUp(*d.P.Outside, 5, 5);
  EXPECT_EQ(nullptr, d.Client->HostDockSite());
  EXPECT_EQ(nullptr, d.Client->Parent());
  EXPECT_EQ(0, d.OtherPages->PageCount());
  EXPECT_EQ(release.X, d.Client->Left());
  EXPECT_EQ(release.Y, d.Client->Top());
}

}  // namespace
