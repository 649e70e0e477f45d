// The tree view of the window layer: nodes with a text and a pointer of data in a tree of
// any depth, expanded and collapsed by the program, the mouse (a press on the button cell,
// a double press on the item) and the keys (arrows, Home, End, + and -); one selected node;
// rows of one height with a vertical bar counted in rows and a horizontal one in pixels.
//
// Items are painted row by row: the lines between items when the window style has
// TVS_HASLINES, the platform's plus and minus boxes (TVS_HASBUTTONS) and the text on the
// canvas's brush. A descendant that says it draws an item itself (IsCustomDrawn) is asked
// before each item (cdPrePaint: it may change the canvas's colours or paint the item
// itself) and after it (cdPostPaint: it may paint over it). The window style bits are taken
// when the window is made (CreateParams, ParamsStyle).
//
// The tree's colours can be set as a whole (TVM_SETBKCOLOR, TVM_SETTEXTCOLOR; clNone takes
// the control's own again): the style hook of the tree does so from the style.
#pragma once

#include "platform/os/Messages.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_graphics {
class TImageList;
}

namespace nx_widgets {

// Window style bits of a tree view.
constexpr uint32_t TVS_HASBUTTONS = 0x0001;
constexpr uint32_t TVS_HASLINES = 0x0002;
constexpr uint32_t TVS_LINESATROOT = 0x0004;
// The colour messages of a tree view (LParam the colour; the answer the previous one).
constexpr Cardinal TVM_SETBKCOLOR = 0x1100 + 29;
constexpr Cardinal TVM_SETTEXTCOLOR = 0x1100 + 30;

enum class TCustomDrawTarget { dtControl, dtItem, dtSubItem };
enum class TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
enum TCustomDrawStateBit : unsigned { cdsSelected = 1, cdsGrayed = 2, cdsDisabled = 4, cdsFocused = 16, cdsHot = 64 };
using TCustomDrawState = unsigned;

class TCustomTreeView;

// The first row a vertical scroll code of a list of rows asks for, from the first row
// ATop, APage rows a page, the bar's track position ATrack and the last row ALast; -1 for
// a code that moves nothing (SB_ENDSCROLL).
int RowScrollTarget(Word ACode, int ATop, int APage, int ATrack, int ALast);

class TTreeNode {
 public:
  TTreeNode(TCustomTreeView* AOwner, TTreeNode* AParent) : fOwner(AOwner), fParent(AParent) {}
  TCustomTreeView* TreeView() const { return fOwner; }
  TTreeNode* Parent() const { return fParent; }
  const String& Text() const { return fText; }
  void SetText(const String& AValue);
  void* Data() const { return fData; }
  void SetData(void* AValue) { fData = AValue; }
  // 0 for a root node.
  int Level() const;
  int Count() const { return static_cast<int>(fItems.size()); }
  TTreeNode* Item(int AIndex) const { return fItems.at(static_cast<size_t>(AIndex)).get(); }
  // The place among its siblings.
  int Index() const;
  TTreeNode* GetPrevSibling() const;
  TTreeNode* GetNextSibling() const;
  // It has children, or was said to have them (children the program adds when it expands).
  bool HasChildren() const { return fHasChildren || !fItems.empty(); }
  void SetHasChildren(bool AValue);
  bool Expanded() const { return fExpanded; }
  void SetExpanded(bool AValue);
  void Expand() { SetExpanded(true); }
  void Collapse() { SetExpanded(false); }
  bool Selected() const;
  // Every parent is expanded (the node has a row).
  bool IsVisible() const;
  // The node's row in client coordinates: the whole row (the left edge at the client's,
  // whatever the horizontal scroll) or, with ATextOnly, the text's part of it (scrolled).
  // Empty for a node without a row.
  TRect DisplayRect(bool ATextOnly) const;

 private:
  friend class TCustomTreeView;
  TCustomTreeView* fOwner;
  TTreeNode* fParent;
  String fText;
  void* fData = nullptr;
  bool fHasChildren = false;
  bool fExpanded = false;
  std::vector<std::unique_ptr<TTreeNode>> fItems;
};

using TTVCustomDrawItemEvent =
    std::function<void(TCustomTreeView* ASender, TTreeNode* ANode, TCustomDrawState AState, bool& ADefaultDraw)>;
using TTVChangedEvent = std::function<void(TObject* ASender, TTreeNode* ANode)>;

class TCustomTreeView : public TScrollingWinControl {
 public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  // Adds a node as the last child of AParent (a root node for nil).
  TTreeNode* AddChild(TTreeNode* AParent, const String& AText, void* AData = nullptr);
  // Deletes the node with its children (the selection goes to none when it was among them).
  void Delete(TTreeNode* ANode);
  void Clear();
  int RootCount() const { return static_cast<int>(fRoots.size()); }
  TTreeNode* Root(int AIndex) const { return fRoots.at(static_cast<size_t>(AIndex)).get(); }

  TTreeNode* Selected() const { return fSelected; }
  // Selects by the program (no OnChange); the node is brought into view.
  void SetSelected(TTreeNode* ANode);

  bool ShowRoot() const { return fShowRoot; }
  void SetShowRoot(bool AValue);
  bool ShowLines() const { return fShowLines; }
  void SetShowLines(bool AValue);
  bool ShowButtons() const { return fShowButtons; }
  void SetShowButtons(bool AValue);
  // The horizontal step per level (19 by default) and the row height, each held within 1 and
  // a window's side (kMaxSurfaceSide).
  int Indent() const { return fIndent; }
  void SetIndent(int AValue);
  int ItemHeight() const { return fItemHeight; }
  void SetItemHeight(int AValue);
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool AValue) { fHideSelection = AValue; Invalidate(); }
  // The window style bits the window was made with (TVS_...).
  uint32_t TreeStyle() const { return fTreeStyle; }

  // The nodes that have a row, in order, and the first row shown.
  std::vector<TTreeNode*> VisibleNodes() const;
  int TopRow() const { return fTopRow; }
  void SetTopRow(int AValue);
  int HorzScrollPos() const { return fHorzPos; }
  void SetHorzScrollPos(int AValue);
  // The node whose row holds the point (client coordinates); nil for none.
  TTreeNode* GetNodeAt(int AX, int AY) const;
  // The left edge (scrolled) of the text of a node at ALevel.
  int TextLeft(int ALevel) const;

  // The images a drag shows; nil: the drag shows none.
  nx_graphics::TImageList* DragImageList() const { return fDragImages; }
  void SetDragImageList(nx_graphics::TImageList* AValue) { fDragImages = AValue; }
  // The image list of a drag that starts now (the platform's: DragImageList).
  virtual nx_graphics::TImageList* GetDragImages();

  // The canvas while the tree paints (custom drawing paints on it); nil outside.
  TCanvas* Canvas() const { return fPaintCanvas; }

  TTVCustomDrawItemEvent OnCustomDrawItem;
  TTVChangedEvent OnChange;
  TTVChangedEvent OnExpanded;
  TTVChangedEvent OnCollapsed;

  uint32_t WindowStyle() const override;
  uint32_t WindowExStyle() const override;
  bool WantsKey(Word AKey) const override;
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

 protected:
  // The window's style bits from the properties; a descendant changes ParamsStyle after
  // calling this.
  void CreateParams(TWindowParams& AParams) override;
  void CreateWnd() override;
  uint32_t& ParamsStyle() { return fTreeStyle; }
  // An item is drawn by the descendant at this stage (OnCustomDrawItem makes the pre-paint
  // stage custom).
  virtual bool IsCustomDrawn(TCustomDrawTarget ATarget, TCustomDrawStage AStage);
  // The custom drawing of an item; False skips the default drawing (pre-paint stage).
  virtual bool CustomDrawItem(TTreeNode* ANode, TCustomDrawState AState, TCustomDrawStage AStage, bool& APaintImages);
  // The platform's item colours on the canvas (selection by the focus, else the tree's).
  void SetDefaultItemColors(TCanvas& ACanvas, TCustomDrawState AState) const;
  virtual void Change(TTreeNode* ANode);
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DblClick() override;
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;

 private:
  friend class TTreeNode;
  void NodeChanged();
  void UserSelect(TTreeNode* ANode);
  void MakeVisible(TTreeNode* ANode);
  void UpdateScrollBars();
  int VisibleRowCount() const;
  int RowOf(const TTreeNode* ANode) const;
  void DrawLines(TCanvas& ACanvas, TTreeNode* ANode, const TRect& ARow);
  void DrawButton(TCanvas& ACanvas, TTreeNode* ANode, const TRect& ARow);
  void ForgetSelection(TTreeNode* ANode);
  // The width of a text in the tree's font.
  int TextWidthOf(const String& AText) const;

  std::vector<std::unique_ptr<TTreeNode>> fRoots;
  TTreeNode* fSelected = nullptr;
  TTreeNode* fPressed = nullptr;
  bool fShowRoot = true;
  bool fShowLines = true;
  bool fShowButtons = true;
  bool fHideSelection = true;
  int fIndent = 19;
  int fItemHeight = 18;
  int fTopRow = 0;
  int fHorzPos = 0;
  uint32_t fTreeStyle = 0;
  bool fStyleTaken = false;
  TColor fBackColor = nx_graphics::clNone;
  TColor fTextColor = nx_graphics::clNone;
  TCanvas* fPaintCanvas = nullptr;
  nx_graphics::TImageList* fDragImages = nullptr;
};

class TTreeView : public TCustomTreeView {
 public:
  using TCustomTreeView::TCustomTreeView;
};

// The style hook of a tree view: the style's scroll bars (TScrollingStyleHook) and the
// tree's colours set from the style (scTreeView behind sfTreeItemTextNormal, disabled
// sfTreeItemTextDisabled), again when the enabled state changes.
class TTreeViewStyleHook : public TScrollingStyleHook {
 public:
  explicit TTreeViewStyleHook(TWinControl* AControl);

 protected:
  void WndProc(TMessage& AMessage) override;

 private:
  void UpdateColors();
  bool fColorsSet = false;
};

}  // namespace nx_widgets
