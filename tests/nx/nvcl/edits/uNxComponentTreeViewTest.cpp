// The component tree view over the string tree: loading with children listed on demand,
// hidden components, adding (and the refusal 2603), deleting, the keyboard moves with their
// warning, dragging nodes within the tree, the read-only switch, the styled colours and
// buttons, and pictures in both looks.
#include "nx/nvcl/edits/uNxComponentTreeView.h"
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "nx/zud/runtime/uError.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <limits>

namespace nvcl_test {
namespace uNxComponentTreeViewTest {

// The three colours differ from one another and from the system colours they are checked against,
// so a tree colour taken from the wrong entry of the manager fails the comparison instead of
// matching by chance.
constexpr nx_graphics::TColor kCtActiveBack = RGB(20, 90, 200);
constexpr nx_graphics::TColor kCtActiveFont = RGB(255, 255, 240);
constexpr nx_graphics::TColor kCtGlyph = RGB(200, 30, 40);

// Base of the test components. The picture and state numbers are fixed and different (3 and 7), so
// a test can tell which of the two the tree asked for. A component starts out deletable and
// movable; a test clears a flag to make it refuse, with no further subclass needed.
class TCtNode : public TNxHierarchicalComponent {
 public:
  explicit TCtNode(const String& ACaption = u"Nový") : fCaption(ACaption) {}
  String GetDisplayName() override { return fCaption; }
  Integer GetImageIndex() override { return 3; }
  Integer GetStateIndex() override { return 7; }
  bool CanDelete() override { return Deletable; }
  bool CanChangePosition() override { return Movable; }
  bool Deletable = true;
  bool Movable = true;

 private:
  String fCaption;
};

// A folder takes any parent; a document only a folder.
class TCtFolder : public TCtNode {
 public:
  using TCtNode::TCtNode;
  // The class value is a callable that makes a new instance, not a type descriptor. A subclass has
  // to override this together with its own Class(), as TCtBinder does; otherwise the inherited
  // version would answer with a plain folder.
  TNxHierarchicalComponentClass ClassType() const override { return Class(); }
  // The caption given here is the one a component gets when the tree creates it from its class, so
  // tests that add components expect this text and not the constructor's default.
  static TNxHierarchicalComponentClass Class() {
    return [] { return new TCtFolder(u"Priečinok"); };
  }
};

// Overrides the parent check, which makes it the component that can be refused; the tests of
// refused adds, drops and moves rest on it.
class TCtDocument : public TCtNode {
 public:
  using TCtNode::TCtNode;
  TNxHierarchicalComponentClass ClassType() const override { return Class(); }
  static TNxHierarchicalComponentClass Class() {
    return [] { return new TCtDocument(u"Doklad"); };
  }
  // The cast also accepts classes derived from TCtFolder, so a binder may hold documents. A null
  // parent casts to null and is refused.
  bool CanAcceptParentComponent(TNxHierarchicalComponent* AParent) override {
    return dynamic_cast<TCtFolder*>(AParent) != nullptr;
  }
};

// A binder comes with two documents.
class TCtBinder : public TCtFolder {
 public:
  // Declares its own constructor without a caption, so a binder is called Šanón wherever it is
  // made.
  TCtBinder() : TCtFolder(u"Šanón") {}
  TNxHierarchicalComponentClass ClassType() const override { return Class(); }
  static TNxHierarchicalComponentClass Class() {
    return [] { return new TCtBinder(); };
  }
  // Replaces whatever the array held. The tree creates these classes beneath the new binder after
  // the binder itself has been added, which the recorded events in the adding test show.
  void AppendChildComponents(TNxHierarchicalComponentClassArray& AClassArray) override {
    AClassArray = {TCtDocument::Class(), TCtDocument::Class()};
  }
};

// Fixture with a small component tree, a tree view on a form, and a record of the message boxes.
// The components are Projekt at the top, holding Banky (with the documents Tatra and Prima), the
// empty folder Súbory and the document Skrytý. SetUp does not load them, so a test can set
// handlers or add components before it calls Load.
class NxComponentTreeViewTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = kCtActiveBack;
    fManager->Colors[u"acl_ActiveRecordHavingFocusFont"] = kCtActiveFont;
    fManager->Colors[u"acl_GlyphFaceEnabled"] = kCtGlyph;
    // Created without Child(), because Child() makes fRoot the owner of what it is given and so
    // needs fRoot to exist already.
    fRoot = new TCtFolder(u"Projekt");
    fBanks = Child(fRoot, new TCtFolder(u"Banky"));
    fTatra = Child(fBanks, new TCtDocument(u"Tatra"));
    fPrima = Child(fBanks, new TCtDocument(u"Prima"));
    fFiles = Child(fRoot, new TCtFolder(u"Súbory"));
    fSecret = Child(fRoot, new TCtDocument(u"Skrytý"));
    fForm.SetBounds(0, 0, 240, 190);
    fTree.SetParent(&fForm);
    fTree.SetBounds(8, 8, 220, 170);
    fForm.Show();
    // Answers the message boxes in code, so a refused move does not wait for a user. Caption and
    // text are kept joined by a bar, in the order shown, which lets a test check both the wording
    // and the number of warnings.
    Headless().OnMessageBox = [this](const TMessageBoxParams& AParams) {
      fBoxes.push_back(AParams.Caption + u"|" + AParams.Text);
      return 1;
    };
  }
  // The tree is emptied first because its nodes refer to the components, and fTree is a member
  // that outlives this method. Freeing fRoot then takes along the components it owns, whatever
  // parent they have by then.
  void TearDown() override {
    fTree.Clear();
    TObject::Free(fRoot);
    NCLControlsTest::TearDown();
  }
  // Sets up two separate relations: fRoot becomes the owner, which decides lifetime, and AParent
  // the parent, which decides the place in the tree. Moving a component changes the parent but
  // leaves the owner alone. The child comes back in its own type, so the fields need no cast.
  template <class T>
  T* Child(TNxHierarchicalComponent* AParent, T* AChild) {
    fRoot->InsertComponent(AChild);
    AParent->Add(AChild);
    return AChild;
  }
  // The rows shown, each indented by its level.
  std::vector<std::string> Rows() {
    // Works from the visible rows, so children of a collapsed node are missing from the result.
    // The top node has level 0 and no indent, and a level adds two spaces, as in "    Tatra" for
    // level 2. Narrow puts a question mark for a letter outside ASCII, hence "S?bory" for Súbory.
    std::vector<std::string> out;
    for (PVirtualNode node : fTree.VisibleRows())
      out.push_back(std::string(static_cast<size_t>(fTree.GetNodeLevel(node)) * 2, ' ') + Narrow(fTree.Text(node)));
    return out;
  }
  // Reads the components and not the nodes. Comparing it with Rows() shows whether a change
  // reached both sides.
  std::vector<std::string> Children(TNxHierarchicalComponent* AParent) {
    std::vector<std::string> out;
    for (Integer i = 0; i < AParent->Count(); ++i) out.push_back(Narrow(AParent->GetItem(i)->GetDisplayName()));
    return out;
  }
  // Searches the visible rows, so a component under a collapsed parent gives nullptr although it
  // is loaded; expand the parent first. Look the node up again after a Load or a move instead of
  // keeping an old pointer.
  PVirtualNode NodeOf(TNxHierarchicalComponent* AComponent) {
    for (PVirtualNode node : fTree.VisibleRows())
      if (fTree.ComponentOf(node) == AComponent) return node;
    return nullptr;
  }
  void Focus(TNxHierarchicalComponent* AComponent) {
    PVirtualNode node = NodeOf(AComponent);
    // A fatal assertion leaves just this helper: the failure is recorded, but the calling test
    // carries on with the focus where it was.
    ASSERT_NE(node, nullptr);
    fTree.SetFocusedNode(node);
  }

  TCtFolder* fRoot = nullptr;
  TCtFolder* fBanks = nullptr;
  TCtDocument* fTatra = nullptr;
  TCtDocument* fPrima = nullptr;
  TCtFolder* fFiles = nullptr;
  TCtDocument* fSecret = nullptr;
  TForm fForm{nullptr};
  // Declared after fForm, its owner, so it is destroyed before the form; the other order would let
  // the form's destruction reach a member it must not free.
  TNxComponentTreeView fTree{&fForm};
  std::vector<String> fBoxes;
};

// Covers what decides whether a node appears and whether it has a button: the components, the two
// handlers and the moment of listing. It ends with the image index for the kinds and columns.
TEST_F(NxComponentTreeViewTest, LoadListsChildrenOnDemandAndLeavesHiddenOnesOut) {
  fTree.OnNodeIsHidden = [this](TNxComponentTreeView*, TNxHierarchicalComponent* AComponent, bool& AResult) {
    AResult = AComponent == fSecret;
  };
  // Skrytý is a direct child of Projekt but is missing from the rows below, because the handler
  // reported it hidden.
  fTree.Load(fRoot);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Projekt", "  Banky", "  S?bory"}));
  // Banky has a button but no child nodes until it is expanded.
  PVirtualNode banks = NodeOf(fBanks);
  EXPECT_TRUE(fTree.HasChildren(banks));
  EXPECT_TRUE(banks->Children.empty());
  fTree.SetExpanded(banks, true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Projekt", "  Banky", "    Tatra", "    Prima", "  S?bory"}));
  // A folder whose only child is hidden shows no button.
  fSecret->Parent()->Remove(fSecret);
  // Súbory was empty until now, so Skrytý becomes its sole child. The tree is loaded again because
  // the components were changed directly, without going through the tree.
  fFiles->Add(fSecret);
  fTree.Load(fRoot);
  EXPECT_FALSE(fTree.HasChildren(NodeOf(fFiles)));
  // OnNodeHasChildren may deny a component its children altogether.
  fTree.OnNodeHasChildren = [this](TNxComponentTreeView*, TNxHierarchicalComponent* AComponent, bool& AResult) {
    // Banky still has Tatra and Prima, so the missing button comes from this handler's answer and
    // not from an empty folder.
    AResult = AComponent != fBanks;
  };
  fTree.Load(fRoot);
  EXPECT_FALSE(fTree.HasChildren(NodeOf(fBanks)));
  // The images of the first column and of none; other columns keep the tree's answer.
  bool ghosted = false;
  EXPECT_EQ(fTree.ComponentOf(fTree.GetFirst()), fRoot);
  struct TImageCase {
    nx_widgets::TVTImageKind Kind;
    int Column;
    int Index;
  };
  // Opens up a protected method without creating a TProbe. The using-declaration makes the name
  // public here, yet the member still belongs to the base class, so &TProbe::DoGetImageIndex is a
  // pointer to a member of the base and can be applied to fTree.
  class TProbe : public TNxComponentTreeView {
   public:
    using TNxComponentTreeView::DoGetImageIndex;
  };
  // Columns -1 (no column) and 0 give the component's own numbers, 3 for the normal and selected
  // kinds and 7 for the state kind. An overlay, or column 1, gives -1, meaning no picture.
  for (const TImageCase& c : {TImageCase{nx_widgets::TVTImageKind::ikNormal, -1, 3},
                              TImageCase{nx_widgets::TVTImageKind::ikSelected, 0, 3},
                              TImageCase{nx_widgets::TVTImageKind::ikState, 0, 7},
                              TImageCase{nx_widgets::TVTImageKind::ikOverlay, 0, -1},
                              TImageCase{nx_widgets::TVTImageKind::ikNormal, 1, -1}})
    EXPECT_EQ((fTree.*(&TProbe::DoGetImageIndex))(fTree.GetFirst(), c.Kind, c.Column, ghosted), c.Index)
        << static_cast<int>(c.Kind) << " " << c.Column;
}

// Checks an added component on both sides, as a child of its parent component and as the focused,
// selected node, together with the order of the two events.
TEST_F(NxComponentTreeViewTest, AddingCreatesFocusesAndFollowsTheClassesChildren) {
  fTree.Load(fRoot);
  std::vector<std::string> events;
  // Adds " placed" when the component already has a parent. The expected "created Doklad" without
  // that word therefore proves that this event comes before the component is put into the tree.
  fTree.AfterCreateComponent = [&](nx_widgets::TCustomVirtualStringTree*, TNxHierarchicalComponent*& AComponent) {
    events.push_back("created " + Narrow(AComponent->GetDisplayName()) + (AComponent->Parent() ? " placed" : ""));
  };
  fTree.AfterAddComponent = [&](nx_widgets::TCustomVirtualStringTree*, PVirtualNode& ANode) {
    events.push_back("added " + Narrow(fTree.Text(ANode)));
  };
  // Taken before the add, so the count below shows that exactly one component was given to fRoot.
  const int owned = fRoot->ComponentCount();
  PVirtualNode node = fTree.AddComponentToNode(NodeOf(fBanks), TCtDocument::Class());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Tatra", "Prima", "Doklad"}));
  // The owner is the top component and not the parent Banky, the same arrangement Child() makes,
  // so TearDown frees added components too.
  EXPECT_EQ(fTree.ComponentOf(node)->Owner(), fRoot);
  EXPECT_EQ(fRoot->ComponentCount(), owned + 1);
  EXPECT_EQ(fTree.FocusedNode(), node);
  EXPECT_TRUE(fTree.Selected(node));
  EXPECT_EQ(fTree.SelectedCount(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"created Doklad", "added Doklad"}));
  ASSERT_TRUE(static_cast<bool>(fTree.LastInsertedClass()));
  // A binder brings its two documents; the binder is focused afterwards.
  events.clear();
  fTree.SetFocusedNode(NodeOf(fFiles));
  // Goes in under the focused node, Súbory. The binder's two events come before those of its
  // documents, since a parent has to be in place before its children can be added to it.
  PVirtualNode binder = fTree.AddComponentToFocusedNode(TCtBinder::Class());
  ASSERT_NE(binder, nullptr);
  EXPECT_EQ(fTree.FocusedNode(), binder);
  EXPECT_EQ(Children(fTree.ComponentOf(binder)), (std::vector<std::string>{"Doklad", "Doklad"}));
  EXPECT_EQ(events, (std::vector<std::string>{"created ?an?n", "added ?an?n", "created Doklad", "added Doklad",
                                              "created Doklad", "added Doklad"}));
}

// Checks that a refused add leaves no trace: no child, no extra component owned by fRoot and no
// button on the node.
TEST_F(NxComponentTreeViewTest, AClassThatRefusesTheParentRaises2603AndNothingIsKept) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  const int owned = fRoot->ComponentCount();
  try {
    // Tatra is a document and a document accepts just a folder as its parent, so the new component
    // turns this parent down.
    fTree.AddComponentToNode(NodeOf(fTatra), TCtDocument::Class());
    // Reached when no exception was thrown; without it the test would pass over a refusal that
    // never came.
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 2603);
    EXPECT_EQ(e.Message(), u"Triedu TCtDocument nie je možné zaradiť do triedy TCtDocument!");
  }
  EXPECT_EQ(fTatra->Count(), 0);
  // The parent check is a method of an instance, so a component may have been created just to ask
  // it. The unchanged count shows that fRoot was not left owning one.
  EXPECT_EQ(fRoot->ComponentCount(), owned);
  EXPECT_FALSE(fTree.HasChildren(NodeOf(fTatra)));
}

TEST_F(NxComponentTreeViewTest, DeletingFreesTheComponentButNeverTheTopNode) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  // CanDelete() now answers false for Prima, so the deletion below must leave it in place without
  // an error.
  fPrima->Deletable = false;
  Focus(fPrima);
  fTree.DeleteFocusedNode();
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Tatra", "Prima"}));
  Focus(fTatra);
  fTree.DeleteFocusedNode();
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Prima"}));
  // After a deletion the focus is empty and does not pass to a neighbour, so a repeated delete
  // would not remove the next component by accident.
  EXPECT_EQ(fTree.FocusedNode(), nullptr);
  // The component has been freed, so the fixture's pointer is cleared to keep it from being used
  // again.
  fTatra = nullptr;
  // The top component's Deletable flag is still true, so it is kept because of its position and
  // not because it refused.
  fTree.SetFocusedNode(fTree.GetFirst());
  fTree.DeleteFocusedNode();
  EXPECT_EQ(fTree.ComponentOf(fTree.GetFirst()), fRoot);
}

// Runs one chain of moves, each starting from the order the last one left, and compares the
// components after the successful ones. Refused moves must return false and add one box.
TEST_F(NxComponentTreeViewTest, KeyboardMovesKeepComponentsInStepAndWarnWhenRefused) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  Focus(fPrima);
  // Up swaps Prima with Tatra, its previous sibling. The rows and the focused node are checked as
  // well, since the node has to move along with its component.
  EXPECT_TRUE(fTree.MoveFocusedNode(TNxMoveDirection::mdUp));
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Prima", "Tatra"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Projekt", "  Banky", "    Prima", "    Tatra", "  S?bory", "  Skryt?"}));
  EXPECT_EQ(fTree.ComponentOf(fTree.FocusedNode()), fPrima);
  EXPECT_TRUE(fTree.MoveFocusedNode(TNxMoveDirection::mdDown));
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Tatra", "Prima"}));
  EXPECT_TRUE(fBoxes.empty());
  // Into the previous sibling: a document takes no document.
  EXPECT_FALSE(fTree.MoveFocusedNode(TNxMoveDirection::mdRight));
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0], u"Upozornenie|Požadovaný presun nie je možné vykonať.");
  // Out of its parent, after it.
  EXPECT_TRUE(fTree.MoveFocusedNode(TNxMoveDirection::mdLeft));
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Banky", "Prima", "S?bory", "Skryt?"}));
  // A child of the top node cannot go left; a missing sibling is no move either.
  EXPECT_FALSE(fTree.MoveFocusedNode(TNxMoveDirection::mdLeft));
  Focus(fBanks);
  EXPECT_FALSE(fTree.MoveFocusedNode(TNxMoveDirection::mdUp));
  // Three refusals so far: right into Tatra, left from a child of the top node, and up from the
  // first child.
  EXPECT_EQ(fBoxes.size(), 3u);
  // Right into the previous sibling: a folder takes any parent, a document too.
  Focus(fFiles);
  EXPECT_TRUE(fTree.MoveFocusedNode(TNxMoveDirection::mdRight));
  EXPECT_EQ(fFiles->Parent(), fPrima);
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Banky", "Prima", "Skryt?"}));
}

// In a read-only tree the methods return nullptr or false, or do nothing, and they raise no error
// even though the same calls would succeed otherwise.
TEST_F(NxComponentTreeViewTest, ReadOnlyAddsDeletesAndMovesNothing) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  fTree.SetReadOnly(true);
  Focus(fPrima);
  EXPECT_EQ(fTree.AddComponentToNode(NodeOf(fBanks), TCtDocument::Class()), nullptr);
  EXPECT_EQ(fTree.AddComponentToFocusedNode(TCtDocument::Class()), nullptr);
  fTree.DeleteFocusedNode();
  EXPECT_FALSE(fTree.MoveFocusedNode(TNxMoveDirection::mdUp));
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Tatra", "Prima"}));
  // Nor can a node be dragged: Prima pulled above Tatra stays second.
  const TRect tatra = fTree.GetDisplayRect(NodeOf(fTatra));
  // Rows are 18 pixels high, so 9 below the top is the middle of Prima's row.
  const int primaY = fTree.GetDisplayRect(NodeOf(fPrima)).Top + 9;
  TUserInput::MouseDown(fTree, 80, primaY);
  // Eight pixels are enough to start a drag in the other tests, so Dragging() staying false here
  // is due to the read-only switch.
  TUserInput::MouseMove(fTree, 80, primaY - 8);
  EXPECT_FALSE(fTree.Dragging());
  TUserInput::MouseMove(fTree, 80, tatra.Top + 1);
  TUserInput::MouseUp(fTree, 80, tatra.Top + 1);
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Tatra", "Prima"}));
}

// The place of the drop within a row decides the result: the middle makes the node a child, the
// upper or lower quarter a sibling before or after. The top node can have no siblings, so a drop
// at its edge goes inside it.
TEST_F(NxComponentTreeViewTest, DraggingNodesWithinTheTree) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  // Rows: Projekt, Banky, Tatra, Prima, Súbory, Skrytý; 18 pixels each.
  // The user presses on a row, pulls the mouse and lets go at AY.
  auto drag = [this](int AFromY, int AY) {
    TUserInput::MouseDown(fTree, 80, AFromY);
    // A short first pull of 8 pixels towards the target starts the drag before the mouse goes to
    // the drop point.
    TUserInput::MouseMove(fTree, 80, AFromY + (AY > AFromY ? 8 : -8));
    TUserInput::MouseMove(fTree, 80, AY);
    TUserInput::MouseUp(fTree, 80, AY);
  };
  // The top node stays where it is.
  drag(9, 4 * 18 + 9);
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Banky", "S?bory", "Skryt?"}));
  // Tatra dropped on Súbory: its last child.
  TUserInput::MouseDown(fTree, 80, 2 * 18 + 9);
  // From 45, the middle of row 2 (Tatra), to 63, the middle of row 3. The button is still down, so
  // the drag can be observed while it lasts.
  TUserInput::MouseMove(fTree, 80, 3 * 18 + 9);
  EXPECT_TRUE(fTree.Dragging());
  // 4 * 18 + 9 = 81 is the middle of row 4, Súbory, so the drop goes into that folder and not
  // beside it.
  TUserInput::MouseMove(fTree, 80, 4 * 18 + 9);
  TUserInput::MouseUp(fTree, 80, 4 * 18 + 9);
  EXPECT_FALSE(fTree.Dragging());
  EXPECT_EQ(fTatra->Parent(), fFiles);
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Prima"}));
  // Rows now: Projekt, Banky, Prima, Súbory (collapsed), Skrytý. Prima dropped on the upper
  // quarter of the top node: its first child.
  TUserInput::MouseDown(fTree, 80, 2 * 18 + 9);
  TUserInput::MouseMove(fTree, 80, 20);
  // Row 0 covers 0 to 17 and its upper quarter ends at 4.5, so 2 lies within it.
  TUserInput::MouseUp(fTree, 80, 2);
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Prima", "Banky", "S?bory", "Skryt?"}));
  // Skrytý dropped below Prima (the lower quarter of its row): after it.
  const TRect prima = fTree.GetDisplayRect(NodeOf(fPrima));
  // Two pixels above the bottom is 16 of 18, past the start of the lower quarter at 13.5, so
  // Skrytý lands after Prima and not inside it.
  drag(fTree.GetDisplayRect(NodeOf(fSecret)).Top + 9, prima.Bottom - 2);
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Prima", "Skryt?", "Banky", "S?bory"}));
  // A refused drop (a document into a document) changes nothing.
  const TRect primaRow = fTree.GetDisplayRect(NodeOf(fPrima));
  // The middle of the row asks to put Skrytý into Prima. Both are documents, so the component
  // refuses and the order stays.
  drag(fTree.GetDisplayRect(NodeOf(fSecret)).Top + 9, primaRow.Top + 9);
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Prima", "Skryt?", "Banky", "S?bory"}));
  EXPECT_EQ(fPrima->Count(), 0);
}

// Checks the system look first, then switches to the styled one and compares the tree's colours
// with the manager's and the style's.
TEST_F(NxComponentTreeViewTest, TheStyledColoursAndButtons) {
  fTree.Load(fRoot);
  EXPECT_EQ(fTree.Colors().GetColor(TVTColor::FocusedSelectionColor), nx_graphics::clHighlight);
  TKitStyleScope kit;
  // Set after the switch to the styled look, so the values expected below can match only if the
  // tree reads the manager's colours later than the switch.
  fManager->Colors[u"acl_ActiveSelectedRecordWithoutFocusBack"] = RGB(190, 200, 215);
  fManager->Colors[u"acl_ActiveRecordWithoutFocusFont"] = RGB(40, 40, 90);
  // Asked of the style services and not written as clBtnFace, because a style may put a colour of
  // its own in place of the system one.
  const nx_graphics::TColor btnFace = nx_widgets::StyleServices().GetSystemColor(nx_graphics::clBtnFace);
  struct TColorCase {
    TVTColor Entry;
    nx_graphics::TColor Expected;
  };
  for (const TColorCase& c : {TColorCase{TVTColor::FocusedSelectionColor, kCtActiveBack},
                              TColorCase{TVTColor::DropMarkColor, kCtActiveBack},
                              TColorCase{TVTColor::SelectionRectangleBorderColor, kCtActiveBack},
                              TColorCase{TVTColor::UnfocusedSelectionColor, RGB(190, 200, 215)},
                              TColorCase{TVTColor::UnfocusedSelectionBorderColor, RGB(190, 200, 215)},
                              TColorCase{TVTColor::SelectionTextColor, kCtActiveFont},
                              TColorCase{TVTColor::UnfocusedColor, RGB(40, 40, 90)},
                              TColorCase{TVTColor::GridLineColor, btnFace},
                              TColorCase{TVTColor::BorderColor, btnFace},
                              TColorCase{TVTColor::DropTargetBorderColor, btnFace}})
    EXPECT_EQ(fTree.Colors().GetColor(c.Entry), c.Expected) << static_cast<int>(c.Entry);
  // The hot colour is the style's only when that is the window text colour, else the font's.
  nx_graphics::TColor hot = nx_graphics::clNone;
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  // The colour is read after the call has succeeded; && keeps that order. If the style has no such
  // colour, hot stays clNone and the font's colour is expected.
  const bool styleHot = style.GetElementColor(style.GetElementDetails(nx_widgets::ttItemHot), nx_widgets::ecTextColor, hot) &&
                        hot == nx_graphics::clWindowText;
  EXPECT_EQ(fTree.Colors().GetColor(TVTColor::HotColor), styleHot ? nx_graphics::clWindowText : fTree.Font().Color);
  RenderToSurface(fForm);
  // The plus bitmap holds the collapsed glyph, the minus bitmap the expanded one.
  TBitmap collapsed(9, 9), expanded(9, 9);
  DrawTreeGlyph(collapsed, false);
  DrawTreeGlyph(expanded, true);
  // Bitmaps 0 and 2 must both hold the collapsed glyph, and 1 and 3 the expanded one.
  EXPECT_TRUE(fTree.ButtonBitmap(0).Surface() == collapsed.Surface());
  EXPECT_TRUE(fTree.ButtonBitmap(2).Surface() == collapsed.Surface());
  EXPECT_TRUE(fTree.ButtonBitmap(1).Surface() == expanded.Surface());
  EXPECT_TRUE(fTree.ButtonBitmap(3).Surface() == expanded.Surface());
  // Column visibility is asserted to a column.
  fTree.HeaderColumns().resize(2);
  fTree.SetColumnVisible(1, false);
  EXPECT_EQ(fTree.HeaderColumns()[1].Options & nx_widgets::coVisible, 0u);
  // With two columns the valid indexes are 0 and 1, so 2 is the first one outside.
  EXPECT_THROW(fTree.SetColumnVisible(2, true), EAssertionFailed);
}

// Prima is focused and selected, and the tree has the focus, so both pictures include the focused
// selection.
TEST_F(NxComponentTreeViewTest, PicturesInBothLooks) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  Focus(fPrima);
  fTree.SetSelected(NodeOf(fPrima), true);
  fTree.SetFocus();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "component_tree_system"));
  TKitStyleScope kit;
  // Invalidates the form, its children and the frames, so nothing painted in the system look is
  // left over in the second picture.
  fForm.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "component_tree_kit"));
}


// Covers the entries the earlier colour test leaves out, including those that come from elements
// of the style.
TEST_F(NxComponentTreeViewTest, TheRestOfTheStyledColourSet) {
  fTree.Load(fRoot);
  TKitStyleScope kit;
  for (const TVTColor entry : {TVTColor::DropTargetColor, TVTColor::FocusedSelectionBorderColor,
                               TVTColor::SelectionRectangleBlendColor})
    EXPECT_EQ(fTree.Colors().GetColor(entry), kCtActiveBack) << static_cast<int>(entry);
  // The style's own elements; where the style has no such colour, the package's own.
  const nx_widgets::TVTColors plain(&fTree);
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  struct TElementCase {
    TVTColor Entry;
    nx_widgets::TThemedElementDetails Details;
    nx_widgets::TElementColor Kind;
  };
  const TElementCase cases[] = {
      {TVTColor::DisabledColor, style.GetElementDetails(nx_widgets::ttItemDisabled), nx_widgets::ecTextColor},
      {TVTColor::TreeLineColor, style.GetElementDetails(nx_widgets::ttBranch), nx_widgets::ecBorderColor},
      {TVTColor::HeaderHotColor, style.GetElementDetails(nx_widgets::thHeaderItemNormal), nx_widgets::ecTextColor},
  };
  // The expected value follows the same choice as the tree: the style's colour where it has one,
  // otherwise the default from a fresh colour set. The test thus holds under a style that lacks
  // some of these elements.
  for (const TElementCase& c : cases) {
    nx_graphics::TColor expected = nx_graphics::clNone;
    if (!style.GetElementColor(c.Details, c.Kind, expected)) expected = plain.GetColor(c.Entry);
    EXPECT_EQ(fTree.Colors().GetColor(c.Entry), expected) << static_cast<int>(c.Entry);
  }
  // A column index outside the header is refused on both sides.
  fTree.HeaderColumns().resize(1);
  EXPECT_THROW(fTree.SetColumnVisible(-1, true), EAssertionFailed);
  // The largest int checks that the range test does no arithmetic that could overflow, such as
  // adding one to the index.
  EXPECT_THROW(fTree.SetColumnVisible(std::numeric_limits<int>::max(), true), EAssertionFailed);
  fTree.HeaderColumns().clear();
  // With no columns even index 0 is outside.
  EXPECT_THROW(fTree.SetColumnVisible(0, true), EAssertionFailed);
}

// Drags by the mouse: pressed on the source's row, moved down the rows, let go at AY.
class NxComponentTreeMovesTest : public NxComponentTreeViewTest {
 protected:
  // Finds the row from the component, so callers need not count pixels, but the source has to be
  // in a visible row. The drop point must be worked out before the call, while the rows are still
  // in their old places.
  void Drag(TNxHierarchicalComponent* ASource, int AY) {
    const TRect from = fTree.GetDisplayRect(NodeOf(ASource));
    TUserInput::MouseDown(fTree, 80, from.Top + 9);
    TUserInput::MouseMove(fTree, 80, from.Top + 9 + (AY > from.Top ? 8 : -8));
    TUserInput::MouseMove(fTree, 80, AY);
    TUserInput::MouseUp(fTree, 80, AY);
  }
  // Appends to the top component, after Skrytý; it shows up in the tree at the next Load.
  TCtFolder* Folder(const String& ACaption) { return Child(fRoot, new TCtFolder(ACaption)); }
};

// When a component moves down among its siblings, its removal shifts the target up by one, so the
// place has to be worked out after the removal. The cases cover both directions and both edges of
// the target's row.
TEST_F(NxComponentTreeMovesTest, DropsWithinOneParentPlaceByTheIndexAfterTheRemoval) {
  TCtFolder* last = Folder(u"Posledný");
  fTree.Load(fRoot);
  // Root children: Banky, Súbory, Skrytý, Posledný.
  struct Case {
    TNxHierarchicalComponent* Source;
    TNxHierarchicalComponent* Target;
    bool Below;  // the lower quarter of the target's row, else the upper one
    std::vector<std::string> Order;
  };
  // The cases build on one another. In the first, Posledný is at 3; once Banky is taken out it is
  // at 2, so Banky goes in at 2. In the second, Banky is at 2, drops to 1 when Súbory leaves, and
  // Súbory goes in after it at 2. In the last two the source comes from below its target, so the
  // target does not shift.
  const std::vector<Case> cases = {
      {fBanks, last, false, {"S?bory", "Skryt?", "Banky", "Posledn?"}},   // before a later sibling
      {fFiles, fBanks, true, {"Skryt?", "Banky", "S?bory", "Posledn?"}},  // after a later sibling
      {last, fSecret, true, {"Skryt?", "Posledn?", "Banky", "S?bory"}},   // after an earlier one
      {fFiles, fSecret, false, {"S?bory", "Skryt?", "Posledn?", "Banky"}},  // before an earlier one
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Measured again in each round, because the drop before it moved the rows.
    const TRect target = fTree.GetDisplayRect(NodeOf(cases[i].Target));
    // One pixel inside the edge lies in the outer quarter of the row; nearer the middle the source
    // would become a child of the target.
    Drag(cases[i].Source, cases[i].Below ? target.Bottom - 1 : target.Top + 1);
    EXPECT_EQ(Children(fRoot), cases[i].Order) << "case " << i;
    // The nodes follow the components.
    std::vector<std::string> rows;
    for (PVirtualNode n = fTree.GetFirstChild(fTree.GetFirst()); n; n = fTree.GetNextSibling(n))
      rows.push_back(Narrow(fTree.Text(n)));
    EXPECT_EQ(rows, cases[i].Order) << "case " << i;
  }
}

// The top node has no parent to hold a sibling, so a drop at its lower edge or on its middle
// appends to its children.
TEST_F(NxComponentTreeMovesTest, DropsOnTheTopNodeGoInsideIt) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  // Below the top node's row: the top component's last child.
  Drag(fTatra, fTree.GetDisplayRect(fTree.GetFirst()).Bottom - 1);
  EXPECT_EQ(fTatra->Parent(), fRoot);
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Banky", "S?bory", "Skryt?", "Tatra"}));
  // On its middle: the last child too.
  Drag(fPrima, fTree.GetDisplayRect(fTree.GetFirst()).Top + 9);
  EXPECT_EQ(Children(fRoot), (std::vector<std::string>{"Banky", "S?bory", "Skryt?", "Tatra", "Prima"}));
  // The top node itself is never dragged.
  const TRect top = fTree.GetDisplayRect(fTree.GetFirst());
  TUserInput::MouseDown(fTree, 80, top.Top + 9);
  // A pull of 31 pixels, far beyond the 8 that start a drag elsewhere.
  TUserInput::MouseMove(fTree, 80, top.Top + 40);
  EXPECT_FALSE(fTree.Dragging());
  TUserInput::MouseUp(fTree, 80, top.Top + 40);
  EXPECT_EQ(fTree.ComponentOf(fTree.GetFirst()), fRoot);
}

// Children get their nodes when the parent is first expanded. A component moved in before that
// must not appear twice, once from the move and once from the listing, nor keep its siblings from
// being listed.
TEST_F(NxComponentTreeMovesTest, MovingIntoANodeNeverOpenedListsEachChildOnce) {
  fTree.Load(fRoot);
  // Banky was never opened: its children have no nodes yet.
  Focus(fFiles);
  // Súbory's previous sibling is Banky, so the move goes into a folder whose children have no
  // nodes yet.
  EXPECT_TRUE(fTree.MoveFocusedNode(TNxMoveDirection::mdRight));
  EXPECT_EQ(Children(fBanks), (std::vector<std::string>{"Tatra", "Prima", "S?bory"}));
  fTree.SetExpanded(NodeOf(fBanks), true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Projekt", "  Banky", "    Tatra", "    Prima", "    S?bory", "  Skryt?"}));
  // Dropped on a closed folder that was never opened.
  TCtFolder* archive = Child(fRoot, new TCtFolder(u"Archív"));
  Child(archive, new TCtFolder(u"Rok 2025"));
  // Loading again closes the folders, so the archive has not been opened when Skrytý is dropped on
  // it.
  fTree.Load(fRoot);
  Drag(fSecret, fTree.GetDisplayRect(NodeOf(archive)).Top + 9);
  EXPECT_EQ(Children(archive), (std::vector<std::string>{"Rok 2025", "Skryt?"}));
  fTree.SetExpanded(NodeOf(archive), true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Projekt", "  Banky", "  Arch?v", "    Rok 2025", "    Skryt?"}));
}

TEST_F(NxComponentTreeMovesTest, ANodeInitialisedAgainListsItsComponentsAnew) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  // Added to the component alone, so the tree does not know about it until the node is initialised
  // again.
  Child(fBanks, new TCtDocument(u"Nová"));
  // The second argument limits this to the node itself, without its descendants.
  fTree.ReinitNode(NodeOf(fBanks), false);
  EXPECT_TRUE(fTree.HasChildren(NodeOf(fBanks)));
  fTree.SetExpanded(NodeOf(fBanks), true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Projekt", "  Banky", "    Tatra", "    Prima", "    Nov?", "  S?bory",
                                              "  Skryt?"}));
  // Hidden now: a parent with no child left to show has no button.
  fTree.OnNodeIsHidden = [this](TNxComponentTreeView*, TNxHierarchicalComponent* AComponent, bool& AResult) {
    AResult = AComponent->Parent() == fBanks;
  };
  fTree.ReinitNode(NodeOf(fBanks), false);
  EXPECT_FALSE(fTree.HasChildren(NodeOf(fBanks)));
  // Loading again shows one top node.
  fTree.OnNodeIsHidden = nullptr;
  fTree.Load(fRoot);
  fTree.Load(fRoot);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Projekt", "  Banky", "  S?bory", "  Skryt?"}));
}

// Checks after each attempt that the components, the nodes, the focus, the selection and the
// warnings agree, whether the move was made or refused.
TEST_F(NxComponentTreeMovesTest, KeyboardMovesKeepTheMovedNodeFocusedAndSelected) {
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fBanks), true);
  Focus(fFiles);
  fTree.SetSelected(NodeOf(fFiles), true);
  struct Case {
    TNxHierarchicalComponent* Focused;
    TNxMoveDirection Direction;
    bool Moved;
    TNxHierarchicalComponent* Parent;
    int Index;
  };
  // The cases run on from one another. Súbory moves up to 0, ahead of Banky; Banky then goes right
  // into Súbory as its child 0; Prima goes left out of Banky and lands right after it in Súbory,
  // at 1. That leaves Tatra alone in Banky, with no previous sibling to move into.
  const std::vector<Case> cases = {
      {fFiles, TNxMoveDirection::mdUp, true, fRoot, 0},
      {fFiles, TNxMoveDirection::mdUp, false, fRoot, 0},     // the first has no previous sibling
      {fSecret, TNxMoveDirection::mdDown, false, fRoot, 2},  // the last has no next one
      {fSecret, TNxMoveDirection::mdLeft, false, fRoot, 2},  // a child of the top node
      {fBanks, TNxMoveDirection::mdRight, true, fFiles, 0},  // the last child of the previous sibling
      {fPrima, TNxMoveDirection::mdLeft, true, fFiles, 1},   // after its parent
      {fTatra, TNxMoveDirection::mdRight, false, fBanks, 0},  // the first has no previous sibling
  };
  size_t boxes = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // An earlier move may have put the component under a closed parent, where Focus() would not
    // find it. This opens one level, so the parent itself has to be in a visible row.
    if (!NodeOf(c.Focused)) fTree.SetExpanded(NodeOf(c.Focused->Parent()), true);
    Focus(c.Focused);
    EXPECT_EQ(fTree.MoveFocusedNode(c.Direction), c.Moved) << "case " << i;
    // NodeMoved() must repeat the result of the last call, so a true left from an earlier move
    // does not survive a refusal.
    EXPECT_EQ(fTree.NodeMoved(), c.Moved) << "case " << i;
    // One box for a refused move and none for a successful one.
    if (!c.Moved) ++boxes;
    EXPECT_EQ(fBoxes.size(), boxes) << "case " << i;
    EXPECT_EQ(c.Focused->Parent(), c.Parent) << "case " << i;
    EXPECT_EQ(c.Focused->ItemIndex(), c.Index) << "case " << i;
    PVirtualNode node = fTree.FocusedNode();
    ASSERT_NE(node, nullptr) << "case " << i;
    EXPECT_EQ(fTree.ComponentOf(node), c.Focused) << "case " << i;
    EXPECT_TRUE(fTree.Selected(node)) << "case " << i;
    // The node's parent is checked as well as the component's, since the two structures are
    // changed separately.
    EXPECT_EQ(fTree.ComponentOf(node->Parent), c.Parent) << "case " << i;
  }
  // A component that will not move.
  fFiles->Movable = false;
  // Skrytý follows Súbory, so moving down would be possible; the refusal comes from
  // CanChangePosition() alone.
  Focus(fFiles);
  EXPECT_FALSE(fTree.MoveFocusedNode(TNxMoveDirection::mdDown));
  EXPECT_EQ(fBoxes.size(), boxes + 1);
  EXPECT_EQ(fFiles->ItemIndex(), 0);
}

TEST_F(NxComponentTreeMovesTest, TheKeysWalkTheNodes) {
  fTree.Load(fRoot);
  TUserInput::Click(fTree, 80, fTree.GetDisplayRect(fTree.GetFirst()).Top + 9);
  ASSERT_EQ(fTree.ComponentOf(fTree.FocusedNode()), fRoot);
  struct Step {
    Word Key;
    TNxHierarchicalComponent* Focused;
  };
  // Steps build on one another. Right opens Banky and leaves the focus there, so the next Down
  // reaches Tatra. The six rows take 6 * 18 = 108 pixels of a tree 170 high, so one page down
  // reaches the last row. Up on the first row stays put.
  const std::vector<Step> steps = {{VK_DOWN, fBanks}, {VK_RIGHT, fBanks}, {VK_DOWN, fTatra}, {VK_END, fSecret},
                                   {VK_HOME, fRoot},  {VK_NEXT, fSecret}, {VK_PRIOR, fRoot}, {VK_UP, fRoot}};
  for (size_t i = 0; i < steps.size(); ++i) {
    TUserInput::PressKey(steps[i].Key);
    EXPECT_EQ(fTree.ComponentOf(fTree.FocusedNode()), steps[i].Focused) << "step " << i;
  }
  // A tree with nothing loaded takes the keys too.
  fTree.Clear();
  for (const Word key : {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_NEXT, VK_PRIOR, VK_LEFT, VK_RIGHT, VK_ADD, VK_SUBTRACT})
    TUserInput::PressKey(key);
  // Typed characters go to the empty tree too, one of them outside ASCII.
  TUserInput::TypeText(u"aŠ");
  EXPECT_EQ(fTree.FocusedNode(), nullptr);
  fTree.DeleteFocusedNode();
  // With no focused node there is no parent to add to, so nullptr comes back and no error is
  // raised.
  EXPECT_EQ(fTree.AddComponentToFocusedNode(TCtDocument::Class()), nullptr);
  EXPECT_FALSE(fTree.MoveFocusedNode(TNxMoveDirection::mdUp));
  RenderToSurface(fForm);
}

// The rows add up to 20,000 * 18 = 360,000 pixels, far more than the tree's height and more than
// 16 bits can hold, so positions and scrolling are tried with large values.
TEST_F(NxComponentTreeMovesTest, AThousandsOfChildrenAreListedAndWalked) {
  constexpr int kCount = 20000;
  for (int i = 0; i < kCount; ++i) Child(fFiles, new TCtFolder(u"Súbor " + IntToStr(i)));
  fTree.Load(fRoot);
  fTree.SetExpanded(NodeOf(fFiles), true);
  TUserInput::Click(fTree, 80, fTree.GetDisplayRect(fTree.GetFirst()).Top + 9);
  TUserInput::PressKey(VK_END);
  EXPECT_EQ(fTree.ComponentOf(fTree.FocusedNode()), fSecret);
  // Skrytý follows the open Súbory, so one row up is the last of its children, number 19,999.
  TUserInput::PressKey(VK_UP);
  EXPECT_EQ(fTree.ComponentOf(fTree.FocusedNode()), fFiles->GetItem(kCount - 1));
  const TRect r = fTree.GetDisplayRect(fTree.FocusedNode());
  // The focused row has to be scrolled fully into view, not just partly.
  EXPECT_GE(r.Top, 0);
  EXPECT_LE(r.Bottom, fTree.ClientHeight());
  RenderToSurface(fForm);
}

}  // namespace uNxComponentTreeViewTest
}  // namespace nvcl_test
