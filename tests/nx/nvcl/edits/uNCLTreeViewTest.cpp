// The framework tree view: the expand glyph pixel by pixel, the styled selection colours
// and glyphs (and none of it under the system style), the lines taken away under a custom
// style, the drag image switch, the scroll-bar hit test, the tree hook of both classes and
// pictures in both looks.
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "platform/graphics/ImageList.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <algorithm>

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

}  // namespace
}  // namespace nvcl_test
