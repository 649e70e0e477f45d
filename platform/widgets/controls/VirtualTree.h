// A small virtual tree of the window layer: the tree keeps only the shape of its nodes and
// one data slot per node; everything shown (texts, images) is asked of the program when it
// is painted. Nodes are initialised on demand: a node is passed to DoInitNode the first time
// it is needed (painted, counted, expanded, iterated), its children to DoInitChildren the
// first time it is expanded or its children are asked for. Nodes are moved with an attach
// mode (before, after, first or last child of a target), asked of DoNodeMoving first and
// told by DoNodeMoved after; a drag of nodes within the tree ends in DoDragDrop with a drop
// mode (above, on, below the node under the mouse, or nowhere), and ProcessDrop moves the
// dragged nodes by an attach mode.
//
// The rows are painted with an indent per level, the expand buttons (bitmaps prepared once
// per change of the look: plus, minus and their hot forms, which a descendant may draw
// itself), the selection in the colour set's colours and the text. The colour set is made
// by the virtual CreateColors, the option set by CreateOptions.
#pragma once

#include "platform/graphics/Pictures.h"
#include "platform/os/Messages.h"
#include "platform/widgets/stylehooks/ScrollBars.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_graphics {
class TImageList;
}

namespace nx_widgets {

enum TVirtualNodeStateBit : unsigned {
  vsInitialized = 1,
  vsHasChildren = 2,
  vsExpanded = 4,
  vsSelected = 8,
  vsChildrenInitialized = 16,
};
using TVirtualNodeStates = unsigned;

enum TVirtualNodeInitStateBit : unsigned { ivsHasChildren = 1, ivsExpanded = 2, ivsSelected = 4 };
using TVirtualNodeInitStates = unsigned;

class TBaseVirtualTree;

struct TVirtualNode {
  TVirtualNode* Parent = nullptr;
  std::vector<std::unique_ptr<TVirtualNode>> Children;
  TVirtualNodeStates States = 0;
  // Children set by SetChildCount or DoInitChildren that are not made yet (made on demand).
  void* Data = nullptr;
  // The place among the parent's children.
  int Index() const;
};
using PVirtualNode = TVirtualNode*;

enum class TVTNodeAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };
enum class TDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };
enum class TVTImageKind { ikNormal, ikSelected, ikState, ikOverlay };
enum class TVSTTextType { ttNormal, ttStatic };
// The drop effects.
constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;
// The tree's own clipboard format: the nodes of a tree of this process.
constexpr Cardinal CF_VIRTUALTREE = 0xC0DE;
// No column: a tree without header columns.
constexpr int NoColumn = -1;

// What a drag carries: the tree it started in, its nodes and the formats offered.
struct TVTDragDataObject {
  TBaseVirtualTree* SourceTree = nullptr;
  std::vector<PVirtualNode> Nodes;
  std::vector<Cardinal> Formats;
  bool Offers(Cardinal AFormat) const;
};

// The colours of a tree, each by its entry; a descendant's colour set answers its own.
enum class TVTColor {
  DisabledColor, DropMarkColor, DropTargetColor, FocusedSelectionColor, GridLineColor, TreeLineColor,
  UnfocusedSelectionColor, BorderColor, HotColor, FocusedSelectionBorderColor, UnfocusedSelectionBorderColor,
  DropTargetBorderColor, SelectionRectangleBlendColor, SelectionRectangleBorderColor, HeaderHotColor,
  SelectionTextColor, UnfocusedColor
};

class TVTColors {
 public:
  explicit TVTColors(TBaseVirtualTree* AOwner) : fOwner(AOwner) {}
  virtual ~TVTColors() = default;
  TBaseVirtualTree* Owner() const { return fOwner; }
  virtual TColor GetColor(TVTColor AColor) const;
  void SetColor(TVTColor AColor, TColor AValue);

 private:
  TBaseVirtualTree* fOwner;
  std::vector<std::pair<TVTColor, TColor>> fSet;
};

// The option sets of a tree.
enum TVTPaintOptionBit : unsigned { toShowButtons = 1, toShowRoot = 2, toShowTreeLines = 4, toHotTrack = 8 };
enum TVTSelectionOptionBit : unsigned { toMultiSelect = 1, toFullRowSelect = 2 };
enum TVTMiscOptionBit : unsigned { toReadOnly = 1, toToggleOnDblClick = 2 };
class TCustomVirtualTreeOptions {
 public:
  virtual ~TCustomVirtualTreeOptions() = default;
  unsigned PaintOptions = toShowButtons | toShowRoot;
  unsigned SelectionOptions = 0;
  unsigned MiscOptions = toToggleOnDblClick;
  virtual void Assign(const TCustomVirtualTreeOptions& ASource);
};

// Header columns; a column shows while coVisible is in its options.
enum TVTColumnOptionBit : unsigned { coVisible = 1, coResizable = 2, coEnabled = 4 };
struct TVirtualTreeColumn {
  String Text;
  int Width = 100;
  unsigned Options = coVisible | coResizable | coEnabled;
};

class TBaseVirtualTree : public TScrollingWinControl {
 public:
  explicit TBaseVirtualTree(TComponent* AOwner);
  ~TBaseVirtualTree() override;

  PVirtualNode RootNode() const { return fRoot.get(); }
  // Bytes of the data slot; the slot holds one reference here, whatever the size.
  int NodeDataSize() const { return fNodeDataSize; }
  void SetNodeDataSize(int AValue) { fNodeDataSize = AValue; }
  // The node's data slot (nil for nil or the root).
  void** GetNodeData(PVirtualNode ANode) const;

  // A new last child (a top node for nil) with AData in its slot; not initialised yet.
  PVirtualNode AddChild(PVirtualNode AParent, void* AData = nullptr);
  // The children, initialising the node's children on demand.
  int ChildCount(PVirtualNode ANode);
  void SetChildCount(PVirtualNode ANode, int AValue);
  PVirtualNode GetFirst();
  PVirtualNode GetFirstChild(PVirtualNode ANode);
  PVirtualNode GetNextSibling(PVirtualNode ANode) const;
  PVirtualNode GetPreviousSibling(PVirtualNode ANode) const;
  // The level of a node: 0 for a top node.
  int GetNodeLevel(PVirtualNode ANode) const;
  // The nodes with a row, in order (initialised on the way).
  std::vector<PVirtualNode> VisibleRows();

  void Clear();
  void DeleteNode(PVirtualNode ANode);
  void DeleteChildren(PVirtualNode ANode);
  // Runs the node's initialisation again (its children stay until the initialisation
  // deletes them).
  void ReinitNode(PVirtualNode ANode, bool ARecursive);
  void InitNode(PVirtualNode ANode);

  bool HasChildren(PVirtualNode ANode) const { return ANode && (ANode->States & vsHasChildren); }
  void SetHasChildren(PVirtualNode ANode, bool AValue);
  bool Expanded(PVirtualNode ANode) const { return ANode && (ANode->States & vsExpanded); }
  void SetExpanded(PVirtualNode ANode, bool AValue);

  PVirtualNode FocusedNode() const { return fFocused; }
  void SetFocusedNode(PVirtualNode ANode);
  bool Selected(PVirtualNode ANode) const { return ANode && (ANode->States & vsSelected); }
  void SetSelected(PVirtualNode ANode, bool AValue);
  void ClearSelection();
  int SelectedCount() const;

  // Moves ASource (with its children) to ATarget by AMode, when DoNodeMoving allows it.
  void MoveTo(PVirtualNode ASource, PVirtualNode ATarget, TVTNodeAttachMode AMode);
  // A drop processed by the tree: the data object's nodes moved to ATarget by AMode.
  void ProcessDrop(const TVTDragDataObject& ADataObject, PVirtualNode ATarget, int& AEffect, TVTNodeAttachMode AMode);
  // The drag of the program or the mouse: starts on ANode when DoDragAllowed agrees (False
  // otherwise); DragOver marks the target; DragDrop ends it at the point (client
  // coordinates) through DoDragDrop; CancelDrag ends it without a drop.
  bool BeginDrag(PVirtualNode ANode);
  bool Dragging() const { return fDragData.SourceTree != nullptr; }
  void DragDrop(int AX, int AY, TShiftState AShift);
  void CancelDrag();
  PVirtualNode DropTargetNode() const { return fDropTarget; }

  PVirtualNode GetNodeAt(int AX, int AY);
  // The drop mode at a point: the upper quarter of a row is above it, the lower quarter
  // below, the rest on it; outside the rows nowhere.
  TDropMode DropModeAt(int AX, int AY);
  TRect GetDisplayRect(PVirtualNode ANode);
  int DefaultNodeHeight() const { return fNodeHeight; }
  int Indent() const { return fIndent; }
  void SetIndent(int AValue);
  int TopRow() const { return fTopRow; }
  void SetTopRow(int AValue);

  // The colour and option sets, made by the virtual factories when first asked for.
  TVTColors& Colors();
  TCustomVirtualTreeOptions& TreeOptionsObject();
  std::vector<TVirtualTreeColumn>& HeaderColumns() { return fColumns; }
  nx_graphics::TImageList* Images() const { return fImages; }
  void SetImages(nx_graphics::TImageList* AValue) { fImages = AValue; Invalidate(); }
  // The prepared button bitmaps (plus, minus, hot plus, hot minus); made again by
  // PrepareButtons (on creation of the window and a change of the look).
  const nx_graphics::TBitmap& ButtonBitmap(int AIndex) const { return fButtons[AIndex & 3]; }
  void PrepareButtons();

  // Events of the program.
  std::function<void(TBaseVirtualTree*, PVirtualNode, int, bool&)> OnDragAllowed;
  std::function<void(TBaseVirtualTree*, TObject*, const TVTDragDataObject*, const std::vector<Cardinal>&, TShiftState,
                     TPoint, int&, TDropMode)>
      OnDragDrop;
  std::function<void(TBaseVirtualTree*, PVirtualNode)> OnFocusChanged;

  bool WantsKey(Word AKey) const override;
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

 protected:
  virtual std::unique_ptr<TVTColors> CreateColors();
  virtual std::unique_ptr<TCustomVirtualTreeOptions> CreateOptions();
  // The node is initialised (the parent's children being made or the node first needed):
  // the program may set the initial states it wants.
  virtual void DoInitNode(PVirtualNode AParent, PVirtualNode ANode, TVirtualNodeInitStates& AInitStates) {}
  // The node's children are made: the program says how many.
  virtual void DoInitChildren(PVirtualNode ANode, Cardinal& AChildCount) {}
  virtual String DoGetNodeText(PVirtualNode ANode, int AColumn) { return String(); }
  virtual int DoGetImageIndex(PVirtualNode ANode, TVTImageKind AKind, int AColumn, bool& AGhosted) { return -1; }
  // May ANode move to ATarget by AMode.
  virtual bool DoNodeMoving(PVirtualNode ANode, PVirtualNode ATarget, TVTNodeAttachMode AMode) { return true; }
  virtual void DoNodeMoved(PVirtualNode ANode) {}
  // Links the disconnected ANode at ADestination by AMode.
  virtual void InternalConnectNode(PVirtualNode ANode, PVirtualNode ADestination, TVTNodeAttachMode AMode);
  virtual bool DoDragAllowed(PVirtualNode ANode, int AColumn);
  virtual void DoDragDrop(TObject* ASource, const TVTDragDataObject* ADataObject, const std::vector<Cardinal>& AFormats,
                          TShiftState AShift, TPoint APoint, int& AEffect, TDropMode AMode);
  virtual void DoFocusChange(PVirtualNode ANode);
  // The button bitmaps are drawn by the descendant (DrawButtonBitmaps) instead of the
  // plus and minus boxes.
  virtual bool DescendantDrawsButtons() { return false; }
  // Draws the four button bitmaps (9 x 9): the plus and minus boxes.
  virtual void DrawButtonBitmaps(nx_graphics::TBitmap& APlus, nx_graphics::TBitmap& AMinus,
                                 nx_graphics::TBitmap& AHotPlus, nx_graphics::TBitmap& AHotMinus);
  void CreateWnd() override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DblClick() override;
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;

 private:
  void InitChildren(PVirtualNode ANode);
  void MakeChildren(PVirtualNode ANode, int ACount);
  std::unique_ptr<TVirtualNode> Disconnect(PVirtualNode ANode);
  void ForgetNode(PVirtualNode ANode);
  void Changed();
  void UpdateScrollBars();
  int RowCountInView() const;
  void PaintRow(TCanvas& ACanvas, PVirtualNode ANode, const TRect& ARow);

  // The plus and minus boxes of the plain look.
  void PlainButtons();
  std::unique_ptr<TVirtualNode> fRoot;
  // The node MoveTo disconnected, until InternalConnectNode links it again.
  std::unique_ptr<TVirtualNode> fConnecting;
  // The buttons were last drawn by the descendant.
  bool fButtonsByDescendant = false;
  std::unique_ptr<TVTColors> fColors;
  std::unique_ptr<TCustomVirtualTreeOptions> fOptions;
  std::vector<TVirtualTreeColumn> fColumns;
  nx_graphics::TImageList* fImages = nullptr;
  nx_graphics::TBitmap fButtons[4];
  int fNodeDataSize = -1;
  PVirtualNode fFocused = nullptr;
  PVirtualNode fHot = nullptr;
  PVirtualNode fPressed = nullptr;
  TPoint fPressPoint;
  PVirtualNode fDropTarget = nullptr;
  TVTDragDataObject fDragData;
  int fIndent = 18;
  int fNodeHeight = 18;
  int fTopRow = 0;
};

// The string tree: texts by column (NoColumn without columns), asked through OnGetText.
class TCustomVirtualStringTree : public TBaseVirtualTree {
 public:
  using TBaseVirtualTree::TBaseVirtualTree;
  // The text the tree shows for the node.
  String Text(PVirtualNode ANode, int AColumn = NoColumn) { return DoGetNodeText(ANode, AColumn); }
  std::function<void(TBaseVirtualTree*, PVirtualNode, int, TVSTTextType, String&)> OnGetText;

 private:
  // The control's own text is not a string tree's: only a node's text is asked of it.
  using TBaseVirtualTree::Text;

 public:

 protected:
  // OnGetText with the normal text type.
  String DoGetNodeText(PVirtualNode ANode, int AColumn) override;
  virtual void DoGetText(PVirtualNode ANode, int AColumn, TVSTTextType ATextType, String& AText);
};

// The options of a string tree: the tree's, and those of its texts.
enum TVTStringOptionBit : unsigned { toSaveCaptions = 1, toShowStaticText = 2, toAutoAcceptEditChange = 4 };
class TStringTreeOptions : public TCustomVirtualTreeOptions {
 public:
  unsigned StringOptions = toSaveCaptions | toAutoAcceptEditChange;
  void Assign(const TCustomVirtualTreeOptions& ASource) override;
};

}  // namespace nx_widgets
