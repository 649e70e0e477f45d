// The framework list box: the item colour table in both looks, with and without a style
// manager; the hover row; the multi-selection kept over a re-creation of the window; when
// ItemHeight is stored; the platform's list hook registered for both list classes, with its
// colours and styled bar; pictures in the system style and the kit style; the hover row of an
// owner-drawn list and the platform list's own keys and clicks driven by the user.
#include "nx/nvcl/edits/uNCLListBox.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/graphics/RasterCanvas.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace nvcl_test {
namespace {

constexpr nx_graphics::TColor kHoverBack = RGB(250, 230, 140);
constexpr nx_graphics::TColor kHoverFont = RGB(60, 40, 0);
constexpr nx_graphics::TColor kActiveBack = RGB(20, 90, 200);
constexpr nx_graphics::TColor kActiveFont = RGB(255, 255, 240);
constexpr nx_graphics::TColor kNoFocusBack = RGB(190, 200, 215);

// Counts the repaints asked for.
class TCountingListBox : public TNxListBox {
 public:
  using TNxListBox::TNxListBox;
  int Invalidations = 0;
  void Invalidate() override {
    ++Invalidations;
    TNxListBox::Invalidate();
  }
  // What the re-creation kept, seen before the new window restores it.
  bool KeptList = false;
  std::vector<Integer> Kept;

 protected:
  void CreateWnd() override {
    KeptList = RestoreSelectedList() != nullptr;
    Kept.clear();
    if (KeptList)
      for (Integer i = 0; i < RestoreSelectedList()->GetCount(); ++i) Kept.push_back(RestoreSelectedList()->GetItem(i));
    TNxListBox::CreateWnd();
  }
};

class NCLListBoxTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_InactiveSelectedRecordHavingFocusBack"] = kHoverBack;
    fManager->Colors[u"acl_InactiveSelectedRecordHavingFocusFont"] = kHoverFont;
    fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = kActiveBack;
    fManager->Colors[u"acl_ActiveRecordHavingFocusFont"] = kActiveFont;
    fManager->Colors[u"acl_ActiveSelectedRecordWithoutFocusBack"] = kNoFocusBack;
    fForm.SetBounds(0, 0, 200, 140);
    fList.SetParent(&fForm);
    fList.SetBounds(10, 10, 150, 16 * 5 + 4);
    fList.SetItems({u"Bratislava", u"Košice", u"Žilina", u"Prešov", u"Nitra", u"Trnava", u"Martin"});
    fOther.SetParent(&fForm);
    fOther.SetBounds(10, 110, 50, 20);
    fForm.Show();
  }
  // The brush and font colours SetItemColors gives item AIndex (the canvas starts magenta).
  std::pair<nx_graphics::TColor, nx_graphics::TColor> Colors(int AIndex, TOwnerDrawState AState, bool AForce) {
    TSurface s(1, 1);
    nx_graphics::TRasterCanvas c(s);
    c.Brush.Color = 0xFF00FF;
    c.Font.Color = 0xFF00FF;
    fList.SetItemColors(c, AIndex, AState, AForce);
    return {c.Brush.Color, c.Font.Color};
  }
  void Hover(int AIndex) {
    fList.SetHighLightRow(true);
    TUserInput::MouseMove(fList, 20, AIndex * 16 + 4);
  }
  TForm fForm{nullptr};
  TCountingListBox fList{&fForm};
  TNxListBox fOther{&fForm};
};

TEST_F(NCLListBoxTest, TheColourTableInTheSystemStyle) {
  // Under the system style only the hover row is coloured; the rest keeps the platform's.
  EXPECT_EQ(Colors(1, nx_widgets::odSelected, false), std::make_pair(nx_graphics::TColor(0xFF00FF), nx_graphics::TColor(0xFF00FF)));
  Hover(2);
  EXPECT_EQ(fList.HighLightIndex(), 2);
  EXPECT_EQ(Colors(2, 0, false), std::make_pair(kHoverBack, kHoverFont));
  SetNxStyleReference(nullptr);  // no style manager
  EXPECT_EQ(Colors(2, 0, false), std::make_pair(nx_graphics::clHighlight, nx_graphics::clHighlightText));
  EXPECT_FALSE(fList.OwnerDrawWindow());
}

TEST_F(NCLListBoxTest, TheColourTableUnderACustomStyle) {
  TKitStyleScope kit;
  fList.RecreateWnd();
  EXPECT_TRUE(fList.OwnerDrawWindow());
  EXPECT_EQ(fList.Style(), nx_widgets::TListBoxStyle::lbStandard);
  TCustomStyleServices& style = StyleServices();
  const auto plain = std::make_pair(style.GetStyleColor(scListBox), style.GetStyleFontColor(sfListItemTextNormal));
  struct TCase {
    const char* Name;
    int Index;
    TOwnerDrawState State;
    bool Focus, Force, Manager;
    std::pair<nx_graphics::TColor, nx_graphics::TColor> Expected;
  };
  const TCase cases[] = {
      {"plain item", 0, 0, false, false, true, plain},
      {"selected, focused", 1, nx_widgets::odSelected, true, false, true, {kActiveBack, kActiveFont}},
      {"selected, focus forced", 1, nx_widgets::odSelected, false, true, true, {kActiveBack, kActiveFont}},
      {"selected, no focus", 1, nx_widgets::odSelected, false, false, true, {kNoFocusBack, kHoverFont}},
      {"selected, no manager", 1, nx_widgets::odSelected, true, false, false, plain},
      {"hover, no manager", 3, 0, false, false, false,
       {style.GetSystemColor(nx_graphics::clHighlight), style.GetStyleFontColor(sfListItemTextHot)}},
      {"hover wins over selection", 3, nx_widgets::odSelected, true, false, true, {kHoverBack, kHoverFont}},
  };
  Hover(3);
  for (const TCase& c : cases) {
    if (c.Focus) fList.SetFocus();
    else fOther.SetFocus();
    SetNxStyleReference(c.Manager ? IntfCast<INxStyle>(RootAppContext()) : nullptr);
    EXPECT_EQ(Colors(c.Index, c.State, c.Force), c.Expected) << c.Name;
  }
}

// A style manager that cannot answer (no style loaded yet or any more).
class TUnloadedStyleManager : public TFakeStyleManager {
 public:
  Cardinal GetWEXOColor(const String&) override { throw Exception(u"No style is loaded"); }
};

TEST_F(NCLListBoxTest, AManagerThatCannotAnswerGivesTheFallbackColours) {
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  auto* unloaded = NxCreate<TUnloadedStyleManager>();
  internals->RegisterExtension(INxWexoStyleManagerACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(unloaded)));
  fManager = unloaded;
  Hover(1);
  EXPECT_EQ(Colors(1, 0, false), std::make_pair(nx_graphics::clHighlight, nx_graphics::clHighlightText));
  TKitStyleScope kit;
  fList.RecreateWnd();
  fList.SetSelected(2, true);
  fList.SetFocus();
  EXPECT_EQ(Colors(2, nx_widgets::odSelected, false), std::make_pair(nx_graphics::clHighlight, nx_graphics::clHighlightText));
  EXPECT_NO_THROW(RenderToSurface(fForm));
}

TEST_F(NCLListBoxTest, TheHoverRowFollowsTheMouseOnlyWhenAskedFor) {
  TUserInput::MouseMove(fList, 20, 20);
  EXPECT_EQ(fList.HighLightIndex(), -1);
  Hover(1);
  EXPECT_EQ(fList.HighLightIndex(), 1);
  // The same row again: no repaint; a point below the last item: -1 and one repaint.
  fList.Invalidations = 0;
  TUserInput::MouseMove(fList, 30, 16 + 8);
  EXPECT_EQ(fList.Invalidations, 0);
  fList.SetItems({u"jeden", u"dva", u"tri", u"štyri"});  // the fifth row empty
  fList.Invalidations = 0;
  TUserInput::MouseMove(fList, 20, 4 * 16 + 4);
  EXPECT_EQ(fList.HighLightIndex(), -1);
  EXPECT_EQ(fList.Invalidations, 1);
  // Leaving with nothing under the mouse: no repaint; with a row: back to -1.
  TUserInput::MouseMove(fOther, 5, 5);
  EXPECT_EQ(fList.Invalidations, 1);
  TUserInput::MouseMove(fList, 20, 3 * 16 + 4);
  EXPECT_EQ(fList.HighLightIndex(), 3);
  TUserInput::MouseMove(fOther, 5, 5);
  EXPECT_EQ(fList.HighLightIndex(), -1);
}

TEST_F(NCLListBoxTest, TheMultiSelectionIsKeptOverARecreation) {
  fList.SetMultiSelect(true);
  fList.SetSelected(2, true);
  fList.SetSelected(5, true);
  fList.RecreateWnd();
  EXPECT_TRUE(fList.KeptList);
  EXPECT_EQ(fList.Kept, (std::vector<Integer>{2, 5}));
  EXPECT_EQ(fList.SelCount(), 2);
  EXPECT_TRUE(fList.Selected(2) && fList.Selected(5));
  EXPECT_EQ(fList.RestoreSelectedList(), nullptr);
  // Nothing selected, single selection, or the end of the window: nothing kept.
  fList.ClearSelection();
  fList.RecreateWnd();
  EXPECT_FALSE(fList.KeptList);
  fList.SetMultiSelect(false);
  fList.SetItemIndex(2);
  fList.RecreateWnd();
  EXPECT_FALSE(fList.KeptList);
  fList.SetMultiSelect(true);
  fList.SetSelected(4, true);
  fList.DestroyHandle();
  EXPECT_EQ(fList.RestoreSelectedList(), nullptr);
}

// Whether the form stream written for the list holds ItemHeight, and what reading it back
// gives.
TEST_F(NCLListBoxTest, ItemHeightIsStoredForOwnerDrawnStylesOtherThan16) {
  struct TCase {
    nx_widgets::TListBoxStyle Style;
    int Height;
    bool Stored;
  };
  const TCase cases[] = {
      {nx_widgets::TListBoxStyle::lbOwnerDrawFixed, 16, false},
      {nx_widgets::TListBoxStyle::lbOwnerDrawFixed, 18, true},
      {nx_widgets::TListBoxStyle::lbOwnerDrawVariable, 18, true},
      {nx_widgets::TListBoxStyle::lbStandard, 18, false},
      {nx_widgets::TListBoxStyle::lbStandard, 16, false},
  };
  const std::string name = "ItemHeight";
  for (const TCase& c : cases) {
    TNCLListBox list(nullptr);
    list.SetStyle(c.Style);
    list.SetItemHeight(c.Height);
    EXPECT_EQ(list.IsItemHeightStored(), c.Stored) << c.Height;
    for (bool withAncestor : {true, false}) {
      TNCLListBox fresh(nullptr);
      TMemoryStream stream;
      TComponentWriter(stream).WriteRootComponent(list, u"lstItems", withAncestor ? &fresh : nullptr);
      const std::string bytes(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
      EXPECT_EQ(bytes.find(name) != std::string::npos, c.Stored) << c.Height << " ancestor " << withAncestor;
      stream.SetPosition(0);
      TNCLListBox read(nullptr);
      TComponentReader(stream).ReadRootComponent(read);
      EXPECT_EQ(read.Style(), c.Style) << c.Height;
      if (c.Stored) EXPECT_EQ(read.ItemHeight(), c.Height);
    }
  }
}

TEST_F(NCLListBoxTest, PicturesInBothLooks) {
  fList.SetMultiSelect(true);
  fList.SetSelected(1, true);
  fList.SetSelected(2, true);
  Hover(3);
  fList.SetFocus();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "list_box_system"));
  TKitStyleScope kit;
  fList.RecreateWnd();
  fForm.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  const TSurface kitPicture = RenderToSurface(fForm);
  EXPECT_TRUE(MatchesGolden(kitPicture, "list_box_kit"));
  // The selected rows in the focused colour, the hover row in its own.
  EXPECT_EQ(kitPicture.Pixel(10 + 100, 10 + 2 + 16 + 8), nx_graphics::ColorToPixel(kActiveBack));
  EXPECT_EQ(kitPicture.Pixel(10 + 100, 10 + 2 + 3 * 16 + 8), nx_graphics::ColorToPixel(kHoverBack));
}

TEST_F(NCLListBoxTest, UnderACustomStyleTheClickedRowShowsWithAndWithoutFocus) {
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 140);
  TNxListBox list(&form);
  list.SetParent(&form);
  list.SetBounds(10, 10, 150, 16 * 5 + 4);
  list.SetItems({u"Bratislava", u"Košice", u"Žilina", u"Prešov", u"Nitra"});
  TNxListBox other(&form);
  other.SetParent(&form);
  other.SetBounds(10, 110, 50, 20);
  form.Show();
  const auto rowPixel = [&](int ARow) { return RenderToSurface(form).Pixel(10 + 100, 10 + 2 + ARow * 16 + 8); };
  const auto plain = nx_graphics::ColorToPixel(StyleServices().GetStyleColor(scListBox));
  TUserInput::Click(list, 30, 16 + 8);
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(rowPixel(1), nx_graphics::ColorToPixel(kActiveBack));
  EXPECT_EQ(rowPixel(0), plain);
  TUserInput::Click(other, 5, 5);
  EXPECT_EQ(rowPixel(1), nx_graphics::ColorToPixel(kNoFocusBack));
  // The hover row, also over the selected one.
  list.SetHighLightRow(true);
  TUserInput::MouseMove(list, 30, 3 * 16 + 8);
  EXPECT_EQ(rowPixel(3), nx_graphics::ColorToPixel(kHoverBack));
  TUserInput::MouseMove(list, 30, 16 + 8);
  EXPECT_EQ(rowPixel(1), nx_graphics::ColorToPixel(kHoverBack));
  EXPECT_EQ(rowPixel(3), plain);
}

TEST_F(NCLListBoxTest, ACtrlClickedSelectionSurvivesAStyleChangeThatRecreatesTheWindow) {
  fList.SetMultiSelect(true);
  TUserInput::Click(fList, 30, 16 + 8);
  TUserInput::MouseDown(fList, 30, 3 * 16 + 8, TMouseButton::mbLeft, ssCtrl);
  TUserInput::MouseUp(fList, 30, 3 * 16 + 8, TMouseButton::mbLeft, ssCtrl);
  ASSERT_EQ(fList.SelCount(), 2);
  // A border change is made in place here; a change of the list's style re-creates it.
  fList.SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawFixed);
  EXPECT_TRUE(fList.KeptList);
  EXPECT_EQ(fList.Kept, (std::vector<Integer>{1, 3}));
  EXPECT_EQ(fList.SelCount(), 2);
  EXPECT_TRUE(fList.Selected(1) && fList.Selected(3));
}

TEST_F(NCLListBoxTest, RowsOfExtremeHeightStillScrollSelectAndPaint) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const int client = fList.ClientHeight();
  for (int height : {kMax, kMax / 2 + 1, nx_graphics::kMaxPlace}) {
    fList.SetItemHeight(height);
    ASSERT_EQ(height, fList.ItemHeight());
    TUserInput::Click(fList, 100, 5);  // the first row fills the list
    EXPECT_EQ(0, fList.ItemIndex()) << height;
    TUserInput::PressKey(VK_DOWN);
    EXPECT_EQ(1, fList.ItemIndex()) << height;
    EXPECT_EQ(1, fList.TopIndex()) << height;
    TUserInput::PressKey(VK_END);
    EXPECT_EQ(6, fList.ItemIndex()) << height;
    EXPECT_EQ(6, fList.TopIndex()) << height;
    // The rows above lie above the list, the rows below under it, the top row covers it.
    for (int i = 0; i < 6; ++i) EXPECT_LE(fList.ItemRect(i).Bottom, 0) << height << " row " << i;
    EXPECT_EQ(0, fList.ItemRect(6).Top) << height;
    EXPECT_GE(fList.ItemRect(6).Bottom, client) << height;
    TUserInput::PressKey(VK_HOME);
    EXPECT_EQ(0, fList.TopIndex()) << height;
    for (int i = 1; i < 7; ++i) EXPECT_GE(fList.ItemRect(i).Top, client) << height << " row " << i;
    for (int i = 0; i < 7; ++i) EXPECT_LE(fList.ItemRect(i).Top, fList.ItemRect(i).Bottom) << height << " row " << i;
    // The focused, selected row paints the whole list in the selection colour.
    const TSurface picture = RenderToSurface(fForm);
    EXPECT_EQ(nx_graphics::ColorToPixel(nx_graphics::clHighlight), picture.Pixel(10 + 50, 10 + client / 2)) << height;
    EXPECT_EQ(nx_graphics::ColorToPixel(nx_graphics::clHighlight), picture.Pixel(10 + 50, 10 + client - 2)) << height;
  }
}

// Under a style the hook drags the thumb: the list follows the thumb to the item it stands
// for, also past the 65,535 a scroll message's position word holds, and the thumb is seen
// where the mouse put it.
TEST_F(NCLListBoxTest, AStyledThumbDragLandsOnTheTrackedItemBeyondSixteenBits) {
  std::vector<String> many(100000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = IntToStr(static_cast<int>(i));
  fList.SetItems(many);
  TKitStyleScope kit;
  fList.RecreateWnd();
  RenderToSurface(fForm);
  auto* hook = dynamic_cast<nx_widgets::TScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(&fList));
  ASSERT_NE(hook, nullptr);
  const nx_widgets::TScrollBarParts parts = fList.ScrollBarParts(nx_widgets::SB_VERT);
  ASSERT_FALSE(parts.Thumb.IsEmpty());
  const int free = parts.Track.Height() - parts.Thumb.Height();
  const int maxTop = fList.MaxScrollPos(nx_widgets::SB_VERT);
  ASSERT_GT(maxTop, 65535);
  const int x = fList.Left() + (parts.Thumb.Left + parts.Thumb.Right) / 2;
  const int grab = parts.Thumb.Top + 2;
  const int start = free - 2;
  const int expected = static_cast<int>(std::lround(static_cast<double>(start) * maxTop / free));
  ASSERT_GT(expected, 65535);
  TUserInput::MouseDown(fForm, x, fList.Top() + grab);
  TUserInput::MouseMove(fForm, x, fList.Top() + grab + start);
  // The thumb stands where the mouse put it (within the pixel the whole position rounds to).
  EXPECT_NEAR(hook->VertSliderRect().Top, parts.Track.Top + start, 1);
  TUserInput::MouseUp(fForm, x, fList.Top() + grab + start);
  Application().ProcessMessages();
  EXPECT_EQ(fList.TopIndex(), expected);
  EXPECT_EQ(fList.ScrollPos(nx_widgets::SB_VERT), expected);
}

TEST_F(NCLListBoxTest, ThePlatformListHookServesBothListClasses) {
  auto registered = [](nx_widgets::TClass AClass) {
    const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(AClass);
    return hooks && std::any_of(hooks->begin(), hooks->end(), [](const nx_widgets::TStyleHookClass& AHook) {
             return *AHook.Class == typeid(nx_widgets::TListBoxStyleHook);
           });
  };
  // The unit registered it for its two classes, not for the behaviour class.
  EXPECT_TRUE(registered(&typeid(TNCLListBox)));
  EXPECT_TRUE(registered(&typeid(TNxListBox)));
  EXPECT_FALSE(registered(&typeid(TNCLCustListBox)));
  TKitStyleScope kit;
  fList.RecreateWnd();
  RenderToSurface(fForm);
  auto* hook = dynamic_cast<nx_widgets::TListBoxStyleHook*>(nx_styles::TStyleEngine::HookOf(&fList));
  ASSERT_NE(hook, nullptr);
  // The list's colour request is answered with the style's list colours, by enabled state.
  TCustomStyleServices& style = StyleServices();
  auto answer = [&] {
    TSurface s(1, 1);
    nx_graphics::TRasterCanvas c(s);
    EXPECT_NE(fList.Perform(CN_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(&c), 0), 0);
    return std::make_pair(c.Brush.Color, c.Font.Color);
  };
  EXPECT_EQ(answer(), std::make_pair(style.GetStyleColor(scListBox), style.GetStyleFontColor(sfListItemTextNormal)));
  fList.SetEnabled(false);
  EXPECT_EQ(answer(),
            std::make_pair(style.GetStyleColor(scListBoxDisabled), style.GetStyleFontColor(sfListItemTextDisabled)));
  fList.SetEnabled(true);
  // Unregistered, the classes have it no more; the unit's registration is put back.
  UnregisterNCLListBoxStyleHook();
  UnregisterNxListBoxStyleHook();
  EXPECT_FALSE(registered(&typeid(TNCLListBox)));
  EXPECT_FALSE(registered(&typeid(TNxListBox)));
  RegisterNCLListBoxStyleHook();
  RegisterNxListBoxStyleHook();
}

// Ten items, five of them visible; rows picked and painted as the user sees them.
class NCLListBoxInputTest : public NCLListBoxTest {
 protected:
  void SetUp() override {
    NCLListBoxTest::SetUp();
    fList.SetItems({u"Bratislava", u"Košice", u"Žilina", u"Prešov", u"Nitra", u"Trnava", u"Martin", u"Poprad",
                    u"Zvolen", u"Levice"});
  }
  // The pixel in the middle of visible row ARow.
  uint32_t RowPixel(int ARow) { return RenderToSurface(fForm).Pixel(10 + 100, 10 + 2 + ARow * kRow + kRow / 2); }
  // A click on visible row ARow with the keys AShift held.
  void ClickRow(int ARow, TShiftState AShift = 0) {
    TUserInput::MouseDown(fList, 30, ARow * kRow + kRow / 2, TMouseButton::mbLeft, AShift);
    TUserInput::MouseUp(fList, 30, ARow * kRow + kRow / 2, TMouseButton::mbLeft, AShift);
  }
  std::vector<int> Selection() {
    std::vector<int> out;
    for (int i = 0; i < fList.Count(); ++i)
      if (fList.Selected(i)) out.push_back(i);
    return out;
  }
  static constexpr int kRow = 16;
};

TEST_F(NCLListBoxInputTest, TheHoverRowOfAnOwnerDrawnListIsPaintedInItsColoursInTheSystemStyle) {
  fList.SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawFixed);
  const auto window = nx_graphics::ColorToPixel(nx_graphics::clWindow);
  const auto highlight = nx_graphics::ColorToPixel(nx_graphics::clHighlight);
  const auto hover = nx_graphics::ColorToPixel(kHoverBack);
  ClickRow(1);
  ASSERT_EQ(fList.ItemIndex(), 1);
  // Without HighLightRow the mouse changes nothing.
  TUserInput::MouseMove(fList, 30, 3 * kRow + 8);
  EXPECT_EQ(RowPixel(3), window);
  fList.SetHighLightRow(true);
  TUserInput::MouseMove(fList, 30, 3 * kRow + 8);
  EXPECT_EQ(RowPixel(3), hover);
  EXPECT_EQ(RowPixel(1), highlight);  // the platform's own selection colours
  EXPECT_EQ(RowPixel(0), window);
  // Over the selected row the hover colour wins; the row left is plain again.
  TUserInput::MouseMove(fList, 30, 1 * kRow + 8);
  EXPECT_EQ(RowPixel(1), hover);
  EXPECT_EQ(RowPixel(3), window);
  // Leaving the list clears it.
  TUserInput::MouseMove(fOther, 5, 5);
  EXPECT_EQ(fList.HighLightIndex(), -1);
  EXPECT_EQ(RowPixel(1), highlight);
}

TEST_F(NCLListBoxInputTest, TheHoverRowOfAScrolledListIsTheItemUnderTheMouse) {
  fList.SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawFixed);
  fList.SetHighLightRow(true);
  ClickRow(0);
  TUserInput::PressKey(VK_END);
  ASSERT_EQ(fList.TopIndex(), 5);
  TUserInput::MouseMove(fList, 30, 0 * kRow + 8);
  EXPECT_EQ(fList.HighLightIndex(), 5);
  EXPECT_EQ(RowPixel(0), nx_graphics::ColorToPixel(kHoverBack));
  // The wheel scrolls the list under a still mouse; the next move follows the new item.
  TUserInput::MouseWheel(fList, 30, 2 * kRow + 8, 120);
  const int top = fList.TopIndex();
  ASSERT_LT(top, 5);
  TUserInput::MouseMove(fList, 31, 2 * kRow + 8);
  EXPECT_EQ(fList.HighLightIndex(), top + 2);
}

TEST_F(NCLListBoxInputTest, LeavingAfterHighLightRowWasSwitchedOffRepaintsNothing) {
  fList.SetHighLightRow(true);
  TUserInput::MouseMove(fList, 30, 2 * kRow + 8);
  ASSERT_EQ(fList.HighLightIndex(), 2);
  fList.SetHighLightRow(false);
  fList.Invalidations = 0;
  TUserInput::MouseMove(fList, 30, 4 * kRow + 8);
  TUserInput::MouseMove(fOther, 5, 5);
  EXPECT_EQ(fList.Invalidations, 0);
}

TEST_F(NCLListBoxInputTest, KeysAndClicksOfAMultiSelectList) {
  fList.SetMultiSelect(true);
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    std::vector<int> Selected;
    int ItemIndex;
  };
  const TStep steps[] = {
      {"click", [&] { ClickRow(1); }, {1}, 1},
      {"shift-click extends to the row", [&] { ClickRow(3, ssShift); }, {1, 2, 3}, 3},
      {"ctrl-click toggles a row off", [&] { ClickRow(2, ssCtrl); }, {1, 3}, 2},
      {"ctrl-click toggles it on", [&] { ClickRow(4, ssCtrl); }, {1, 3, 4}, 4},
      {"a plain click selects the row alone", [&] { ClickRow(0); }, {0}, 0},
      {"shift+down extends", [&] { TUserInput::PressKey(VK_DOWN, ssShift); }, {0, 1}, 1},
      {"down moves the selection", [&] { TUserInput::PressKey(VK_DOWN); }, {2}, 2},
      {"up", [&] { TUserInput::PressKey(VK_UP); }, {1}, 1},
      {"shift+end extends to the last", [&] { TUserInput::PressKey(VK_END, ssShift); }, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
      {"home", [&] { TUserInput::PressKey(VK_HOME); }, {0}, 0},
      {"up at the top stays", [&] { TUserInput::PressKey(VK_UP); }, {0}, 0},
  };
  for (const TStep& s : steps) {
    s.Do();
    EXPECT_EQ(Selection(), s.Selected) << s.Name;
    EXPECT_EQ(fList.ItemIndex(), s.ItemIndex) << s.Name;
  }
}

TEST_F(NCLListBoxInputTest, PageKeysMoveByTheVisibleRows) {
  ClickRow(0);
  TUserInput::PressKey(VK_NEXT);
  EXPECT_EQ(fList.ItemIndex(), 4);  // the last fully visible row
  EXPECT_EQ(fList.TopIndex(), 0);
  TUserInput::PressKey(VK_NEXT);
  EXPECT_EQ(fList.ItemIndex(), 8);
  EXPECT_EQ(fList.TopIndex(), 4);
  TUserInput::PressKey(VK_NEXT);
  EXPECT_EQ(fList.ItemIndex(), 9);
  TUserInput::PressKey(VK_PRIOR);
  EXPECT_EQ(fList.ItemIndex(), fList.TopIndex());
  // Of an empty list the keys change nothing.
  fList.SetItems({});
  TUserInput::PressKey(VK_NEXT);
  TUserInput::PressKey(VK_END);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fList.ItemIndex(), -1);
}

TEST_F(NCLListBoxInputTest, UnderACustomStyleTheRowsChosenByKeysShowWithAndWithoutFocus) {
  TKitStyleScope kit;
  fList.RecreateWnd();
  fList.SetMultiSelect(true);
  const auto plain = nx_graphics::ColorToPixel(StyleServices().GetStyleColor(scListBox));
  const auto active = nx_graphics::ColorToPixel(kActiveBack);
  ClickRow(0);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_DOWN, ssShift);
  ASSERT_EQ(Selection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(RowPixel(0), plain);
  EXPECT_EQ(RowPixel(1), active);
  EXPECT_EQ(RowPixel(2), active);
  EXPECT_EQ(RowPixel(3), plain);
  // The focus leaves by the Tab key.
  TUserInput::PressKey(VK_TAB);
  ASSERT_FALSE(fList.Focused());
  EXPECT_EQ(RowPixel(1), nx_graphics::ColorToPixel(kNoFocusBack));
  EXPECT_EQ(RowPixel(2), nx_graphics::ColorToPixel(kNoFocusBack));
  // A change of the list's style re-creates the window; the two rows stay chosen.
  fList.SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawFixed);
  EXPECT_EQ(Selection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(RowPixel(1), nx_graphics::ColorToPixel(kNoFocusBack));
}

}  // namespace
}  // namespace nvcl_test
