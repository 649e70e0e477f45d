// The window layer's tree view: rows of the expanded branches, expanding by the button cell,
// selecting by mouse and keys, deleting a branch with the selection in it, custom drawing
// stages, the colour messages, scrolling through the layer's bars and a picture.
#include "platform/files/Files.h"
#include "platform/graphics/Png.h"
#include "platform/widgets/controls/TreeView.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace widgets_test {
namespace {

using nx_graphics::ColorToPixel;
using nx_graphics::TSurface;

class TStageTree : public TTreeView {
 public:
  using TTreeView::TTreeView;
  std::vector<std::string> Stages;
  bool CustomPost = false;

 protected:
  bool IsCustomDrawn(TCustomDrawTarget ATarget, TCustomDrawStage AStage) override {
    return AStage == TCustomDrawStage::cdPostPaint ? CustomPost : TTreeView::IsCustomDrawn(ATarget, AStage);
  }
  bool CustomDrawItem(TTreeNode* ANode, TCustomDrawState AState, TCustomDrawStage AStage, bool& APaintImages) override {
    Stages.push_back(Narrow(ANode->Text()) + (AStage == TCustomDrawStage::cdPrePaint ? ":pre" : ":post") +
                     ((AState & cdsSelected) ? "+sel" : ""));
    return TTreeView::CustomDrawItem(ANode, AState, AStage, APaintImages);
  }
};

class TreeViewTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 220, 160);
    fTree.SetParent(&fForm);
    fTree.SetBounds(8, 8, 200, 140);
    fRoot = fTree.AddChild(nullptr, u"Banky");
    fSk = fTree.AddChild(fRoot, u"Slovensko");
    fTree.AddChild(fSk, u"Tatra");
    fTree.AddChild(fSk, u"Prima");
    fCz = fTree.AddChild(fRoot, u"Cesko");
    fTree.AddChild(fCz, u"Fio");
    fForm.Show();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (TTreeNode* n : fTree.VisibleNodes()) out.push_back(Narrow(n->Text()));
    return out;
  }
  TForm fForm{nullptr};
  TStageTree fTree{&fForm};
  TTreeNode* fRoot = nullptr;
  TTreeNode* fSk = nullptr;
  TTreeNode* fCz = nullptr;
};

TEST_F(TreeViewTest, RowsFollowTheExpandedBranchesAndTheButtonCellToggles) {
  EXPECT_EQ(Rows(), std::vector<std::string>{"Banky"});
  fRoot->Expand();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Banky", "Slovensko", "Cesko"}));
  EXPECT_EQ(fSk->Level(), 1);
  EXPECT_FALSE(fTree.Root(0)->Item(0)->Item(0)->IsVisible());
  // Row 1 (Slovensko, level 1): its button cell is the second indent, with ShowRoot.
  TUserInput::MouseDown(fTree, 19 + 9, 18 + 9);
  TUserInput::MouseUp(fTree, 19 + 9, 18 + 9);
  EXPECT_TRUE(fSk->Expanded());
  EXPECT_EQ(fTree.Selected(), nullptr);
  // A press on the text selects.
  TUserInput::Click(fTree, fTree.TextLeft(2) + 5, 2 * 18 + 9);
  ASSERT_NE(fTree.Selected(), nullptr);
  EXPECT_EQ(Narrow(fTree.Selected()->Text()), "Tatra");
  // Collapsing the branch with the selection in it moves the selection to the branch.
  fSk->Collapse();
  EXPECT_EQ(fTree.Selected(), fSk);
  // Without ShowRoot the root level has no button cell: the text starts one indent left.
  fTree.SetShowRoot(false);
  EXPECT_EQ(fTree.TextLeft(0), 3);
  EXPECT_EQ(fTree.TreeStyle() & TVS_LINESATROOT, 0u);
}

TEST_F(TreeViewTest, KeysMoveExpandAndCollapse) {
  fRoot->Expand();
  fTree.SetSelected(fRoot);
  fTree.SetFocus();
  std::vector<std::string> changes;
  fTree.OnChange = [&](TObject*, TTreeNode* ANode) { changes.push_back(Narrow(ANode->Text())); };
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_RIGHT);  // expands Slovensko
  EXPECT_TRUE(fSk->Expanded());
  TUserInput::PressKey(VK_RIGHT);  // into its first child
  TUserInput::PressKey(VK_END);   // the last row: Cesko
  TUserInput::PressKey(VK_LEFT);  // Cesko is collapsed: to its parent
  TUserInput::PressKey(VK_LEFT);  // Banky collapses
  TUserInput::PressKey(VK_LEFT);  // a collapsed root stays
  EXPECT_EQ(changes, (std::vector<std::string>{"Slovensko", "Tatra", "Cesko", "Banky"}));
  EXPECT_FALSE(fRoot->Expanded());
  // Selecting a hidden node by the program opens its branches.
  fTree.SetSelected(fCz->Item(0));
  EXPECT_TRUE(fRoot->Expanded());
  EXPECT_TRUE(fCz->Item(0)->IsVisible());
}

TEST_F(TreeViewTest, DeletingABranchForgetsItsSelection) {
  fRoot->Expand();
  fSk->Expand();
  fTree.SetSelected(fSk->Item(1));
  fTree.Delete(fSk);
  EXPECT_EQ(fTree.Selected(), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Banky", "Cesko"}));
  EXPECT_EQ(fCz->Index(), 0);
  fTree.Clear();
  EXPECT_EQ(fTree.RootCount(), 0);
}

TEST_F(TreeViewTest, CustomDrawingIsAskedPerItemAndStage) {
  fRoot->Expand();
  fTree.SetSelected(fCz);
  fTree.OnCustomDrawItem = [](TCustomTreeView*, TTreeNode*, TCustomDrawState, bool&) {};
  fTree.CustomPost = true;
  RenderToSurface(fForm);
  EXPECT_EQ(fTree.Stages, (std::vector<std::string>{"Banky:pre", "Banky:post", "Slovensko:pre", "Slovensko:post",
                                                    "Cesko:pre+sel", "Cesko:post+sel"}));
  // Without either, no one is asked.
  fTree.Stages.clear();
  fTree.OnCustomDrawItem = nullptr;
  fTree.CustomPost = false;
  fTree.Invalidate();
  RenderToSurface(fForm);
  EXPECT_TRUE(fTree.Stages.empty());
}

TEST_F(TreeViewTest, ScrollsThroughTheLayersBars) {
  for (int i = 0; i < 20; ++i) fTree.AddChild(fCz, u"Pobočka " + String(1, static_cast<char16_t>(u'A' + i)));
  fRoot->Expand();
  fCz->Expand();
  EXPECT_TRUE(fTree.HasScrollBar(SB_VERT));
  // A point over the vertical bar is the bar's, in the window's coordinates.
  const TScrollBarParts parts = fTree.ScrollBarParts(SB_VERT);
  EXPECT_EQ(fTree.Perform(WM_NCHITTEST, 0, PointToLParam(parts.Bar.Left + 3, parts.Bar.Top + 40)), HTVSCROLL);
  fTree.Perform(WM_VSCROLL, MakeScrollWParam(SB_PAGEDOWN, 0), 0);
  EXPECT_GT(fTree.TopRow(), 0);
  EXPECT_EQ(fTree.ScrollPos(SB_VERT), fTree.TopRow());
  // Selecting a node above the view brings it back.
  fTree.SetSelected(fRoot);
  EXPECT_EQ(fTree.TopRow(), 0);
  // The program's colours paint the rows; clNone gives the control's own back.
  fTree.Perform(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(nx_graphics::RGB(250, 240, 200)));
  const TSurface s = RenderToSurface(fForm);
  EXPECT_EQ(s.Pixel(8 + 2 + 150, 8 + 2 + 3 * 18 + 9), ColorToPixel(nx_graphics::RGB(250, 240, 200)));
  EXPECT_EQ(fTree.Perform(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(nx_graphics::clNone)),
            static_cast<LRESULT>(nx_graphics::RGB(250, 240, 200)));
}

TEST_F(TreeViewTest, Picture) {
  fRoot->Expand();
  fSk->Expand();
  fTree.SetSelected(fSk->Item(1));
  fTree.SetFocus();
  const TSurface s = RenderToSurface(fForm);
  nx_test::TTempFolder folder("treeview");
  RenderToPng(fForm, folder.PathOf("tree_view_plain.png"));
  EXPECT_TRUE(FileExists(folder.PathOf("tree_view_plain.png")));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/tree_view_plain.png"));
  // The selected row's text on the highlight, the root's minus box framed in grey.
  const TRect sel = fSk->Item(1)->DisplayRect(true);
  EXPECT_EQ(s.Pixel(8 + 2 + sel.Left + 1, 8 + 2 + (sel.Top + sel.Bottom) / 2), ColorToPixel(nx_graphics::clHighlight));
  EXPECT_EQ(s.Pixel(8 + 2 + 9 - 4, 8 + 2 + 9), ColorToPixel(nx_graphics::clGrayText));
}

}  // namespace
}  // namespace widgets_test
