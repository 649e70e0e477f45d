/*
 * Checks the two relations a node has at once: the owner that frees it, and the parent and
 * siblings it is linked to. The first test deletes and reowns nodes and uses a count of live
 * objects to show that none is left over. The second drives the linking calls, the kind of error
 * each refusal raises, and moves to an owner that can refuse.
 */
#include "platform/classes/OwnedTree.h"

#include <gtest/gtest.h>

namespace {

int gAlive = 0;
struct Node : TCustomOwnedNode {
  explicit Node(TCustomOwnedObject* owner) : TCustomOwnedNode(owner) { ++gAlive; }
  ~Node() override { --gAlive; }
  using TCustomOwnedNode::SetReadOnly;
};
struct Picky : Node {
  using Node::Node;
  // Throwing here vetoes the change of owner; only Node objects are let in.
  void CheckAddOwned(TCustomOwnedObject* obj) override {
    if (!dynamic_cast<Node*>(obj)) throw Exception(u"refused");
  }
};

TEST(OwnedTree, OwnersFreeWhatTheyOwn) {
  {
    Node owner(nullptr);
    auto* a = new Node(&owner);
    auto* b = new Node(&owner);
    auto* c = new Node(&owner);
    EXPECT_EQ(owner.OwnedCount(), 3);
    a->Append(b);
    b->Append(c);
    delete b;  // frees its child c and leaves the owner's list
    EXPECT_EQ(owner.OwnedCount(), 1);
    EXPECT_FALSE(a->HasChildren());
    // Declared after owner, so destroyed before it, and a goes with it.
    Node other(nullptr);
    a->Reown(&other);
    EXPECT_EQ(owner.OwnedCount(), 0);
    EXPECT_EQ(other.OwnedCount(), 1);
    EXPECT_EQ(a->Owner(), &other);
  }
  EXPECT_EQ(gAlive, 0);
}

TEST(OwnedTree, ChecksAndLinks) {
  Node owner(nullptr);
  auto* p = new Node(&owner);
  auto* x = new Node(&owner);
  auto* y = new Node(&owner);
  Node stranger(nullptr);
  p->Append(x);
  p->Insert(y, x);
  EXPECT_EQ(p->First(), y);
  EXPECT_EQ(y->Next(), x);
  EXPECT_EQ(x->Previous(), y);
  EXPECT_EQ(p->IndexOfChild(x), 1);
  // Gives the kind of the error raised, or -1 when nothing is raised, so a call that wrongly
  // succeeds fails the comparison.
  auto kindOf = [](auto f) {
    try {
      f();
    } catch (const EOwnedTreeError& e) {
      return static_cast<int>(e.Kind);
    }
    return -1;
  };
  EXPECT_EQ(kindOf([&] { x->Append(p); }), static_cast<int>(TOwnedTreeError::oteHierarchyRequest));
  EXPECT_EQ(kindOf([&] { p->Append(&stranger); }), static_cast<int>(TOwnedTreeError::oteWrongOwner));
  EXPECT_EQ(kindOf([&] { p->Remove(&stranger); }), static_cast<int>(TOwnedTreeError::oteNotFound));
  EXPECT_EQ(kindOf([&] { p->Append(nullptr); }), static_cast<int>(TOwnedTreeError::oteNotAssigned));
  p->SetReadOnly(true);
  EXPECT_EQ(kindOf([&] { p->Remove(x); }), static_cast<int>(TOwnedTreeError::oteNoModificationAllowed));
  p->SetReadOnly(false);
  EXPECT_EQ(p->Replace(y, x), x);  // y moves into x's place
  // y was already a child, so replacing x with it takes the count from 2 to 1.
  EXPECT_EQ(p->ChildCount(), 1);
  EXPECT_EQ(p->First(), y);
  EXPECT_EQ(y->Next(), nullptr);
  EXPECT_EQ(y->Previous(), nullptr);

  Picky picky(nullptr);
  y->Append(x);
  picky.Adopt(p);  // moves p and its descendants
  EXPECT_EQ(p->Owner(), &picky);
  EXPECT_EQ(x->Owner(), &picky);
  // The three are p, its child y and y's child x.
  EXPECT_EQ(picky.OwnedCount(), 3);
  struct NotANode : TCustomOwnedObject {
    using TCustomOwnedObject::TCustomOwnedObject;
  };
  auto* loose = new NotANode(&owner);
  EXPECT_THROW(loose->Reown(&picky), Exception);
  EXPECT_EQ(loose->Owner(), &owner);  // refused: nothing changed
}

}  // namespace
