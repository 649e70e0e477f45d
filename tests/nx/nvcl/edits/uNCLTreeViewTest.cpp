// The framework tree view: the expand glyph pixel by pixel, the styled selection colours
// and glyphs (and none of it under the system style), the lines taken away under a custom
// style, the drag image switch, the scroll-bar hit test, the tree hook of both classes and
// pictures in both looks.
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "platform/graphics/ImageList.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <algorithm>
#include <limits>

namespace nvcl_test {
namespace {

constexpr nx_graphics::TColor kGlyphFace = RGB(200, 30, 40);
constexpr nx_graphics::TColor kTreeActiveBack = RGB(20, 90, 200);
constexpr nx_graphics::TColor kTreeActiveFont = RGB(255, 255, 240);
constexpr nx_graphics::TColor kTreeNoFocusBack = RGB(190, 200, 215);
constexpr nx_graphics::TColor kTreeNoFocusFont = RGB(40, 40, 90);

// The pixels of a bitmap in the glyph colour, row by row ('#' glyph, '.' anything else).
std::vector<std::string> GlyphPixels(const TBitmap& ABitmap) {
  std::vector<std::string> rows;
  for (int y = 0; y < ABitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < ABitmap.Width(); ++x)
      row += ABitmap.Surface().Pixel(x, y) == nx_graphics::ColorToPixel(kGlyphFace) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

class NCLTreeViewTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_GlyphFaceEnabled"] = kGlyphFace;
    fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = kTreeActiveBack;
    fManager->Colors[u"acl_ActiveRecordHavingFocusFont"] = kTreeActiveFont;
    fManager->Colors[u"acl_ActiveSelectedRecordWithoutFocusBack"] = kTreeNoFocusBack;
    fManager->Colors[u"acl_InactiveSelectedRecordHavingFocusFont"] = kTreeNoFocusFont;
    fForm.SetBounds(0, 0, 230, 170);
    fTree.SetParent(&fForm);
    fTree.SetBounds(8, 8, 180, 130);
    fRoot = fTree.AddChild(nullptr, u"Firma");
    fAccounts = fTree.AddChild(fRoot, u"Účty");
    fTree.AddChild(fAccounts, u"Bežný účet");
    fTree.AddChild(fAccounts, u"Sporiaci účet");
    fLeaf = fTree.AddChild(fRoot, u"Pokladňa");
    fRoot->Expand();
    fAccounts->Expand();
    fOther.SetParent(&fForm);
    fOther.SetBounds(195, 8, 20, 20);
    fForm.Show();
  }
  // The colour of the row's text cell just left of its text.
  nx_graphics::TPixel TextBack(const TSurface& AForm, TTreeNode* ANode) {
    const TRect r = ANode->DisplayRect(true);
    return AForm.Pixel(8 + 2 + r.Left + 1, 8 + 2 + (r.Top + r.Bottom) / 2);
  }
  TForm fForm{nullptr};
  TNCLTreeView fTree{&fForm};
  TNCLTreeView fOther{&fForm};
  TTreeNode* fRoot = nullptr;
  TTreeNode* fAccounts = nullptr;
  TTreeNode* fLeaf = nullptr;
};

TEST_F(NCLTreeViewTest, TheGlyphPixelByPixel) {
  TBitmap collapsed(11, 11);
  DrawTreeGlyph(collapsed, false);
  EXPECT_EQ(GlyphPixels(collapsed), (std::vector<std::string>{
                                        "...........",
                                        ".....#.....",
                                        ".....##....",
                                        ".....###...",
                                        ".....####..",
                                        ".....#####.",
                                        ".....####..",
                                        ".....###...",
                                        ".....##....",
                                        ".....#.....",
                                        "...........",
                                    }));
  TBitmap expanded(11, 11);
  DrawTreeGlyph(expanded, true);
  EXPECT_EQ(GlyphPixels(expanded), (std::vector<std::string>{
                                       "...........",
                                       "...........",
                                       "...........",
                                       ".........#.",
                                       "........##.",
                                       ".......###.",
                                       "......####.",
                                       ".....#####.",
                                       "....######.",
                                       "...........",
                                       "...........",
                                   }));
  // The rest is the blank colour, which is the bitmap's transparent colour too.
  EXPECT_EQ(expanded.Surface().Pixel(0, 0), nx_graphics::ColorToPixel(kBlank));
  EXPECT_EQ(expanded.TransparentColor(), kBlank);
}

TEST_F(NCLTreeViewTest, TheSystemStyleKeepsThePlatformsLook) {
  fTree.SetSelected(fLeaf);
  fTree.SetFocus();
  const TSurface s = RenderToSurface(fForm);
  EXPECT_EQ(TextBack(s, fLeaf), nx_graphics::ColorToPixel(nx_graphics::clHighlight));
  EXPECT_NE(fTree.TreeStyle() & nx_widgets::TVS_HASLINES, 0u);
  EXPECT_FALSE(fManager->WasAsked(u"acl_GlyphFaceEnabled"));
  EXPECT_FALSE(fManager->WasAsked(u"acl_ActiveRecordHavingFocusBack"));
}

TEST_F(NCLTreeViewTest, ACustomStyleColoursTheSelectionAndDrawsTheGlyphs) {
  TKitStyleScope kit;
  fTree.RecreateWnd();
  EXPECT_EQ(fTree.TreeStyle() & nx_widgets::TVS_HASLINES, 0u);
  fTree.SetSelected(fLeaf);
  fTree.SetFocus();
  TSurface s = RenderToSurface(fForm);
  EXPECT_EQ(TextBack(s, fLeaf), nx_graphics::ColorToPixel(kTreeActiveBack));
  // The glyphs: expanded at the root's button cell, none beside the leaf. The root's cell
  // (19 x 18) takes the glyph's offsets (18 - 9) / 2 = 4 across and (19 - 9) / 2 = 5 down,
  // plus one down for the expanded glyph: its lowest row is 5 + 1 + 6 = 12, ending at x 12.
  const int ox = 8 + 2, oy = 8 + 2;
  EXPECT_EQ(s.Pixel(ox + 4 + 8, oy + 12), nx_graphics::ColorToPixel(kGlyphFace));
  EXPECT_EQ(s.Pixel(ox + 4 + 3, oy + 12), nx_graphics::ColorToPixel(kGlyphFace));
  const TRect leafRow = fLeaf->DisplayRect(false);
  for (int x = 19; x < 38; ++x)
    for (int y = leafRow.Top; y < leafRow.Bottom; ++y)
      ASSERT_NE(s.Pixel(ox + x, oy + y), nx_graphics::ColorToPixel(kGlyphFace)) << x << "," << y;
  // Collapsed: the triangle pointing right, its tip in the cell's middle row.
  fAccounts->Collapse();
  s = RenderToSurface(fForm);
  const TRect accountsRow = fAccounts->DisplayRect(false);
  EXPECT_EQ(s.Pixel(ox + 19 + 4 - 1 + 9, oy + accountsRow.Top + 5 + 4), nx_graphics::ColorToPixel(kGlyphFace));
  // Without the focus the other pair of named colours.
  fOther.SetFocus();
  s = RenderToSurface(fForm);
  EXPECT_EQ(TextBack(s, fLeaf), nx_graphics::ColorToPixel(kTreeNoFocusBack));
  EXPECT_TRUE(fManager->WasAsked(u"acl_InactiveSelectedRecordHavingFocusFont"));
}

TEST_F(NCLTreeViewTest, NoGlyphForARootWithoutButtons) {
  TKitStyleScope kit;
  fTree.SetShowRoot(false);
  fAccounts->Collapse();
  const TSurface s = RenderToSurface(fForm);
  // The root row has no button cell: no glyph in its first indent.
  for (int x = 0; x < 19; ++x)
    for (int y = 0; y < 18; ++y) ASSERT_NE(s.Pixel(8 + 2 + x, 8 + 2 + y), nx_graphics::ColorToPixel(kGlyphFace));
  // The child with children has one, in the first indent now.
  const TRect row = fAccounts->DisplayRect(false);
  bool found = false;
  for (int x = 0; x < 19; ++x)
    for (int y = row.Top; y < row.Bottom; ++y)
      found = found || s.Pixel(8 + 2 + x, 8 + 2 + y) == nx_graphics::ColorToPixel(kGlyphFace);
  EXPECT_TRUE(found);
}

TEST_F(NCLTreeViewTest, TheDragImageIsTheListOnlyWhenSwitchedOn) {
  nx_graphics::TImageList images(16, 16);
  fTree.SetDragImageList(&images);
  EXPECT_FALSE(fTree.UseDragImages());
  EXPECT_EQ(fTree.GetDragImages(), nullptr);
  fTree.SetUseDragImages(true);
  EXPECT_EQ(fTree.GetDragImages(), &images);
}

TEST_F(NCLTreeViewTest, PointsOverTheScrollBarsAreTheBars) {
  for (int i = 0; i < 15; ++i) fTree.AddChild(fLeaf, u"Doklad " + IntToStr(i) + u" s dlhým, veľmi dlhým názvom");
  fLeaf->Expand();
  TKitStyleScope kit;
  fTree.RecreateWnd();
  RenderToSurface(fForm);
  ASSERT_TRUE(fTree.HasScrollBar(nx_widgets::SB_VERT));
  ASSERT_TRUE(fTree.HasScrollBar(nx_widgets::SB_HORZ));
  const TRect vert = fTree.ScrollBarParts(nx_widgets::SB_VERT).Bar;
  const TRect horz = fTree.ScrollBarParts(nx_widgets::SB_HORZ).Bar;
  auto hit = [&](int AX, int AY) { return fTree.Perform(WM_NCHITTEST, 0, PointToLParam(AX, AY)); };
  EXPECT_EQ(hit(vert.Left + 2, vert.Top + 30), nx_widgets::HTVSCROLL);
  EXPECT_EQ(hit(horz.Left + 30, horz.Top + 2), nx_widgets::HTHSCROLL);
  EXPECT_EQ(hit(30, 30), HTCLIENT);
}

TEST_F(NCLTreeViewTest, ThePlatformTreeHookServesBothClasses) {
  auto registered = [](nx_widgets::TClass AClass) {
    const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(AClass);
    return hooks && std::any_of(hooks->begin(), hooks->end(), [](const nx_widgets::TStyleHookClass& AHook) {
             return *AHook.Class == typeid(nx_widgets::TTreeViewStyleHook);
           });
  };
  EXPECT_TRUE(registered(&typeid(TNCLCustTreeView)));
  EXPECT_TRUE(registered(&typeid(TNCLTreeView)));
  UnregisterNCLTreeViewStyleHooks();
  EXPECT_FALSE(registered(&typeid(TNCLTreeView)));
  RegisterNCLTreeViewStyleHooks();
  // Under the style the hook gives the tree the style's tree colour.
  TKitStyleScope kit;
  fTree.RecreateWnd();
  const TSurface s = RenderToSurface(fForm);
  const TRect leaf = fLeaf->DisplayRect(false);
  EXPECT_EQ(s.Pixel(8 + 2 + 170 - 12, 8 + 2 + leaf.Top + 2),
            nx_graphics::ColorToPixel(nx_widgets::StyleServices().GetStyleColor(nx_widgets::scTreeView)));
}

TEST_F(NCLTreeViewTest, PicturesInBothLooks) {
  fTree.SetSelected(fTree.Root(0)->Item(0)->Item(1));
  fTree.SetFocus();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "tree_view_system"));
  TKitStyleScope kit;
  fTree.RecreateWnd();
  fForm.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "tree_view_kit"));
}


// The glyph as its rules place it: across (height - 9) div 2, down (width - 9) div 2; the
// expanded one a step lower, rows of k pixels ending before x = ox + 9; the collapsed one a
// step to the left, columns at ox + 9 - i from oy + 4 - i up to (not with) oy + 5 + i.
std::vector<std::string> PlacedGlyph(int AWidth, int AHeight, bool AExpanded) {
  std::vector<std::string> rows(static_cast<size_t>(std::max(AHeight, 0)), std::string(static_cast<size_t>(std::max(AWidth, 0)), '.'));
  auto set = [&](int AX, int AY) {
    if (AX >= 0 && AY >= 0 && AX < AWidth && AY < AHeight) rows[static_cast<size_t>(AY)][static_cast<size_t>(AX)] = '#';
  };
  int ox = (AHeight - 9) / 2, oy = (AWidth - 9) / 2;
  if (AExpanded) {
    ++oy;
    for (int k = 0; k <= 6; ++k)
      for (int x = ox + 9 - k; x < ox + 9; ++x) set(x, oy + k);
  } else {
    --ox;
    for (int i = 0; i <= 4; ++i)
      for (int y = oy + 4 - i; y < oy + 5 + i; ++y) set(ox + 9 - i, y);
  }
  return rows;
}

TEST_F(NCLTreeViewTest, TheGlyphInBitmapsOfEveryShape) {
  // Wider than high and higher than wide take the offsets from the other side; bitmaps
  // smaller than the glyph keep what falls inside.
  const std::vector<std::pair<int, int>> sizes = {{19, 18}, {18, 19}, {9, 9}, {10, 13}, {24, 12}, {5, 5}, {1, 1}};
  for (const auto& [w, h] : sizes)
    for (const bool expanded : {false, true}) {
      TBitmap b(w, h);
      DrawTreeGlyph(b, expanded);
      EXPECT_EQ(GlyphPixels(b), PlacedGlyph(w, h, expanded)) << w << "x" << h << (expanded ? " expanded" : " collapsed");
    }
}

// The tree driven by the user: a click selects and gives the focus, a press on the button
// cell or a double click on the item opens and closes, the keys walk the rows.
class NCLTreeViewInputTest : public NCLTreeViewTest {
 protected:
  // A point inside the node's text.
  void ClickText(TTreeNode* ANode) {
    const TRect r = ANode->DisplayRect(true);
    TUserInput::Click(fTree, r.Left + 3, (r.Top + r.Bottom) / 2);
  }
  void ClickButton(TTreeNode* ANode) {
    const TRect r = ANode->DisplayRect(false);
    const int level = ANode->Level() - (fTree.ShowRoot() ? 0 : 1);
    TUserInput::Click(fTree, level * fTree.Indent() + fTree.Indent() / 2, (r.Top + r.Bottom) / 2);
  }
};

TEST_F(NCLTreeViewInputTest, TheKeysWalkTheRows) {
  TTreeNode* current = fAccounts->Item(0);
  TTreeNode* saving = fAccounts->Item(1);
  std::vector<TTreeNode*> changes;
  fTree.OnChange = [&](TObject*, TTreeNode* ANode) { changes.push_back(ANode); };
  ClickText(fRoot);
  ASSERT_TRUE(fTree.Focused());
  EXPECT_EQ(fTree.Selected(), fRoot);
  // A key, or a character typed (+ and -, as the keypad's keys give them).
  struct Step {
    Word Key;
    char16_t Char;
    TTreeNode* Selected;
    bool RootOpen, AccountsOpen;
  };
  const std::vector<Step> steps = {
      {VK_UP, 0, fRoot, true, true},  // nothing above the first row
      {VK_DOWN, 0, fAccounts, true, true},
      {VK_DOWN, 0, current, true, true},
      {VK_DOWN, 0, saving, true, true},
      {VK_DOWN, 0, fLeaf, true, true},
      {VK_DOWN, 0, fLeaf, true, true},  // nothing below the last row
      {VK_HOME, 0, fRoot, true, true},
      {VK_END, 0, fLeaf, true, true},
      {VK_UP, 0, saving, true, true},
      {VK_LEFT, 0, fAccounts, true, true},   // a leaf: to its parent
      {VK_LEFT, 0, fAccounts, true, false},  // open: closes, the selection stays
      {VK_LEFT, 0, fRoot, true, false},      // closed: to its parent
      {VK_LEFT, 0, fRoot, false, false},     // an open root closes
      {VK_LEFT, 0, fRoot, false, false},     // nothing above a root
      {VK_RIGHT, 0, fRoot, true, false},     // closed with children: opens
      {VK_RIGHT, 0, fAccounts, true, false},  // open: to its first child
      {VK_RIGHT, 0, fAccounts, true, true},
      {VK_RIGHT, 0, current, true, true},
      {VK_RIGHT, 0, current, true, true},  // a leaf: nothing
      {VK_UP, 0, fAccounts, true, true},
      {0, u'-', fAccounts, true, false},
      {0, u'-', fAccounts, true, false},
      {VK_DOWN, 0, fLeaf, true, false},  // the closed children have no rows
      {VK_UP, 0, fAccounts, true, false},
      {0, u'+', fAccounts, true, true},
      {0, u'+', fAccounts, true, true},
      {VK_NEXT, 0, fLeaf, true, true},
      {VK_PRIOR, 0, fRoot, true, true},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].Key)
      TUserInput::PressKey(steps[i].Key);
    else
      TUserInput::TypeText(String(1, steps[i].Char));
    EXPECT_EQ(fTree.Selected(), steps[i].Selected) << "step " << i << ": " << Narrow(fTree.Selected()->Text());
    EXPECT_EQ(fRoot->Expanded(), steps[i].RootOpen) << "step " << i;
    EXPECT_EQ(fAccounts->Expanded(), steps[i].AccountsOpen) << "step " << i;
  }
  // Every change of the selection by the user was told, once.
  EXPECT_EQ(changes.front(), fRoot);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_NE(changes[i], changes[i - 1]) << i;
}

TEST_F(NCLTreeViewInputTest, ClosingAParentOfTheSelectionSelectsTheParent) {
  TTreeNode* saving = fAccounts->Item(1);
  ClickText(saving);
  ASSERT_EQ(fTree.Selected(), saving);
  ClickButton(fAccounts);
  EXPECT_FALSE(fAccounts->Expanded());
  // The selection had no row any more: it goes to the node that was closed.
  EXPECT_EQ(fTree.Selected(), fAccounts);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTree.Selected(), fLeaf);
  // By the keys too.
  TUserInput::PressKey(VK_HOME);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::TypeText(u"+");
  TUserInput::PressKey(VK_END);
  ASSERT_EQ(fTree.Selected(), fLeaf);
  ClickButton(fRoot);
  EXPECT_EQ(fTree.Selected(), fRoot);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTree.Selected(), fRoot);
}

TEST_F(NCLTreeViewInputTest, TheButtonCellAndADoubleClickOpenAndClose) {
  ClickButton(fAccounts);
  EXPECT_FALSE(fAccounts->Expanded());
  ClickButton(fAccounts);
  EXPECT_TRUE(fAccounts->Expanded());
  const TRect r = fAccounts->DisplayRect(true);
  TUserInput::Click(fTree, r.Left + 3, r.Top + 4);
  TUserInput::Click(fTree, r.Left + 3, r.Top + 4);
  EXPECT_FALSE(fAccounts->Expanded());
  EXPECT_EQ(fTree.Selected(), fAccounts);
  // A leaf's button cell holds nothing to open.
  ClickButton(fLeaf);
  EXPECT_FALSE(fLeaf->Expanded());
  // A root without buttons has no cell: a press left of its text opens nothing.
  fTree.SetShowRoot(false);
  TUserInput::Click(fTree, 4, fRoot->DisplayRect(false).Top + 4);
  EXPECT_TRUE(fRoot->Expanded());
}

TEST_F(NCLTreeViewInputTest, AnEmptyTreeTakesEveryInput) {
  fTree.Clear();
  TUserInput::Click(fTree, 20, 20);
  for (const Word key : {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_ADD, VK_SUBTRACT, VK_NEXT, VK_PRIOR})
    TUserInput::PressKey(key);
  TUserInput::TypeText(u"aŽ ");
  TUserInput::MouseWheel(fTree, 20, 20, -120);
  TUserInput::MouseWheel(fTree, 20, 20, 240);
  EXPECT_EQ(fTree.Selected(), nullptr);
  EXPECT_EQ(fTree.TopRow(), 0);
  TKitStyleScope kit;
  fTree.RecreateWnd();
  RenderToSurface(fForm);
}

TEST_F(NCLTreeViewInputTest, AVeryLongListKeepsTheSelectionInView) {
  fTree.Clear();
  constexpr int kCount = 20000;
  TTreeNode* parent = fTree.AddChild(nullptr, u"Doklady");
  for (int i = 0; i < kCount; ++i) fTree.AddChild(parent, u"Doklad " + IntToStr(i));
  TKitStyleScope kit;
  fTree.RecreateWnd();
  ClickText(parent);
  TUserInput::TypeText(u"+");
  ASSERT_TRUE(parent->Expanded());
  TUserInput::PressKey(VK_END);
  ASSERT_EQ(fTree.Selected(), parent->Item(kCount - 1));
  // The client holds (130 - 4) / 18 = 7 rows: the last one is the 7th shown.
  EXPECT_EQ(fTree.TopRow(), kCount + 1 - 7);
  const TRect r = fTree.Selected()->DisplayRect(false);
  EXPECT_GE(r.Top, 0);
  EXPECT_LE(r.Bottom, fTree.ClientHeight());
  TUserInput::PressKey(VK_HOME);
  EXPECT_EQ(fTree.Selected(), parent);
  EXPECT_EQ(fTree.TopRow(), 0);
  TUserInput::MouseWheel(fTree, 20, 20, -120 * 1000);
  EXPECT_LE(fTree.TopRow(), kCount + 1 - 7);
  EXPECT_GE(fTree.TopRow(), 0);
  RenderToSurface(fForm);
}

TEST_F(NCLTreeViewInputTest, OddSizesPaintWithoutFault) {
  TKitStyleScope kit;
  fTree.RecreateWnd();
  for (const auto& [indent, height] : std::vector<std::pair<int, int>>{{0, 0}, {-19, -18}, {1, 1}, {4000, 3}, {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}, {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}}) {
    fTree.SetIndent(indent);
    fTree.SetItemHeight(height);
    ClickText(fLeaf);
    TUserInput::PressKey(VK_HOME);
    TUserInput::PressKey(VK_END);
    fTree.Invalidate();
    RenderToSurface(fForm);
    EXPECT_GT(fTree.Indent(), -1) << indent;
  }
}

TEST_F(NCLTreeViewInputTest, TheGlyphFollowsTheHorizontalScroll) {
  TKitStyleScope kit;
  fTree.AddChild(fLeaf, u"Doklad s dlhým, veľmi dlhým a ešte dlhším názvom");
  fLeaf->Expand();
  fTree.RecreateWnd();
  RenderToSurface(fForm);
  ASSERT_TRUE(fTree.HasScrollBar(nx_widgets::SB_HORZ));
  fTree.SetHorzScrollPos(7);
  ASSERT_EQ(fTree.HorzScrollPos(), 7);
  const TSurface s = RenderToSurface(fForm);
  // The cell of Pokladňa (level 1) starts at 19 - 7; its expanded glyph in a 19 x 18 cell
  // is the shape placed above.
  const TRect row = fLeaf->DisplayRect(false);
  const std::vector<std::string> shape = PlacedGlyph(19, 18, true);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 19; ++x)
      if (shape[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
        ASSERT_EQ(s.Pixel(8 + 2 + 19 - 7 + x, 8 + 2 + row.Top + y), nx_graphics::ColorToPixel(kGlyphFace)) << x << "," << y;
}

TEST_F(NCLTreeViewInputTest, WithoutRootButtonsTheGlyphsMoveOneIndentLeft) {
  TKitStyleScope kit;
  fTree.SetShowRoot(false);
  fTree.RecreateWnd();
  const TSurface s = RenderToSurface(fForm);
  // Účty (level 1) has its cell in the first indent, Firma none at all.
  auto cellMatches = [&](TTreeNode* ANode, int ALeft, bool AExpanded) {
    const TRect row = ANode->DisplayRect(false);
    const std::vector<std::string> shape = PlacedGlyph(19, 18, AExpanded);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 19; ++x)
        if ((s.Pixel(8 + 2 + ALeft + x, 8 + 2 + row.Top + y) == nx_graphics::ColorToPixel(kGlyphFace)) !=
            (shape[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#'))
          return false;
    return true;
  };
  EXPECT_TRUE(cellMatches(fAccounts, 0, true));
  fAccounts->Collapse();
  const TSurface t = RenderToSurface(fForm);
  const TRect row = fAccounts->DisplayRect(false);
  const std::vector<std::string> shape = PlacedGlyph(19, 18, false);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 19; ++x)
      EXPECT_EQ(t.Pixel(8 + 2 + x, 8 + 2 + row.Top + y) == nx_graphics::ColorToPixel(kGlyphFace),
                shape[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
          << x << "," << y;
}

TEST_F(NCLTreeViewInputTest, TheSelectedTextTakesTheNamedFontColours) {
  TKitStyleScope kit;
  fTree.RecreateWnd();
  auto rowHas = [&](nx_graphics::TColor AColor) {
    const TSurface s = RenderToSurface(fForm);
    const TRect r = fLeaf->DisplayRect(true);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (s.Pixel(8 + 2 + x, 8 + 2 + y) == nx_graphics::ColorToPixel(AColor)) return true;
    return false;
  };
  ClickText(fLeaf);
  EXPECT_TRUE(rowHas(kTreeActiveFont));
  TUserInput::Click(fOther, 3, 3);
  ASSERT_FALSE(fTree.Focused());
  EXPECT_TRUE(rowHas(kTreeNoFocusFont));
  EXPECT_FALSE(rowHas(kTreeActiveFont));
}

}  // namespace
}  // namespace nvcl_test
