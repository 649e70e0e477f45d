/*
 * Covers three platform parts: ownership and parent/child links of tree nodes, free notification
 * between components, and URI resolution. A node has an owner, which frees it, and separately a
 * place among a parent's children, so the tests change one relation and check what happens to the
 * other. The tree tests build on Node, whose constructor and destructor keep gAlive, and that
 * counter shows at the end of a scope whether something leaked.
 */
#include "platform/OwnedTree.h"

#include <gtest/gtest.h>

#include "platform/Classes.h"
#include "platform/Uri.h"

namespace {

int gAlive = 0;
struct Node : TCustomOwnedNode {
  explicit Node(TCustomOwnedObject* owner) : TCustomOwnedNode(owner) { ++gAlive; }
  ~Node() override { --gAlive; }
  using TCustomOwnedNode::SetReadOnly;
};
// Refuses ownership of objects that are not Nodes. CheckAddOwned is the veto hook: throwing from
// it stops the transfer, and returning normally lets it go on.
struct Picky : Node {
  using Node::Node;
  void CheckAddOwned(TCustomOwnedObject* obj) override {
    if (!dynamic_cast<Node*>(obj)) throw Exception(u"refused");
  }
};

TEST(OwnedTree, OwnersFreeWhatTheyOwn) {
  {
    Node owner(nullptr);
    // The tests delete only b by hand. Nodes created with an owner are freed by it, so another
    // delete of a or c would free them twice.
    auto* a = new Node(&owner);
    auto* b = new Node(&owner);
    auto* c = new Node(&owner);
    EXPECT_EQ(owner.OwnedCount(), 3);
    a->Append(b);
    b->Append(c);
    delete b;  // frees its child c and leaves the owner's list
    // The count drops from 3 to 1, because c goes together with its parent b and both leave the
    // owner's list.
    EXPECT_EQ(owner.OwnedCount(), 1);
    EXPECT_FALSE(a->HasChildren());
    // Declared after owner, so it is destroyed first and takes a with it. Without the Reown below,
    // a would stay with owner.
    Node other(nullptr);
    a->Reown(&other);
    EXPECT_EQ(owner.OwnedCount(), 0);
    EXPECT_EQ(other.OwnedCount(), 1);
    EXPECT_EQ(a->Owner(), &other);
  }
  // Five nodes were built (owner, other, a, b, c). Checked outside the block, since the two on the
  // stack die only at its end.
  EXPECT_EQ(gAlive, 0);
}

TEST(OwnedTree, ChecksAndLinks) {
  Node owner(nullptr);
  auto* p = new Node(&owner);
  auto* x = new Node(&owner);
  auto* y = new Node(&owner);
  Node stranger(nullptr);
  p->Append(x);
  // The second argument is the child to insert before, so the order becomes y, x and x moves to
  // index 1.
  p->Insert(y, x);
  EXPECT_EQ(p->First(), y);
  EXPECT_EQ(y->Next(), x);
  EXPECT_EQ(x->Previous(), y);
  EXPECT_EQ(p->IndexOfChild(x), 1);
  // Turns the outcome of a call into a number: the error kind, or -1 when nothing was thrown.
  // Exceptions of other types pass through and fail the test.
  auto kindOf = [](auto f) {
    try {
      f();
    } catch (const EOwnedTreeError& e) {
      return static_cast<int>(e.Kind);
    }
    return -1;
  };
  // x is already a child of p, so putting p below x would close a cycle.
  EXPECT_EQ(kindOf([&] { x->Append(p); }), static_cast<int>(TOwnedTreeError::oteHierarchyRequest));
  // stranger has no owner while p belongs to owner; a parent and its child must share one.
  EXPECT_EQ(kindOf([&] { p->Append(&stranger); }), static_cast<int>(TOwnedTreeError::oteWrongOwner));
  EXPECT_EQ(kindOf([&] { p->Remove(&stranger); }), static_cast<int>(TOwnedTreeError::oteNotFound));
  EXPECT_EQ(kindOf([&] { p->Append(nullptr); }), static_cast<int>(TOwnedTreeError::oteNotAssigned));
  // The flag sits on the parent whose child list would change, and has to be cleared again before
  // the Replace below.
  p->SetReadOnly(true);
  EXPECT_EQ(kindOf([&] { p->Remove(x); }), static_cast<int>(TOwnedTreeError::oteNoModificationAllowed));
  p->SetReadOnly(false);
  // Arguments are the new child, then the old one, and the old one is returned. y was already a
  // child of p, so the count falls from 2 to 1.
  EXPECT_EQ(p->Replace(y, x), x);  // y moves into x's place
  EXPECT_EQ(p->ChildCount(), 1);
  EXPECT_EQ(p->First(), y);
  EXPECT_EQ(y->Next(), nullptr);
  EXPECT_EQ(y->Previous(), nullptr);

  Picky picky(nullptr);
  // Replace left x without a parent but still owned. Hanging it below y gives the chain p, y, x,
  // so Adopt has to go deeper than direct children to reach a count of 3.
  y->Append(x);
  picky.Adopt(p);  // moves p and its descendants
  EXPECT_EQ(p->Owner(), &picky);
  EXPECT_EQ(x->Owner(), &picky);
  EXPECT_EQ(picky.OwnedCount(), 3);
  struct NotANode : TCustomOwnedObject {
    using TCustomOwnedObject::TCustomOwnedObject;
  };
  auto* loose = new NotANode(&owner);
  EXPECT_THROW(loose->Reown(&picky), Exception);
  EXPECT_EQ(loose->Owner(), &owner);  // refused: nothing changed
}

TEST(Components, FreeNotification) {
  struct Listener : TComponent {
    using TComponent::TComponent;
    void Notification(TComponent* c, TOperation op) override {
      if (op == TOperation::opRemove) gone.push_back(c);
    }
    std::vector<TComponent*> gone;
  };
  Listener listener(nullptr);
  auto* watched = new TComponent(nullptr);
  watched->FreeNotification(&listener);
  delete watched;
  ASSERT_EQ(listener.gone.size(), 1u);
  // Compares the pointer value only: watched is already deleted and must not be dereferenced.
  EXPECT_EQ(listener.gone[0], watched);
  {
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(child->Owner(), &owner);
    auto* quiet = new TComponent(nullptr);
    quiet->FreeNotification(&listener);
    // Undoes the registration, so deleting quiet adds nothing and the size stays 1 after the
    // block.
    quiet->RemoveFreeNotification(&listener);
    delete quiet;
  }
  EXPECT_EQ(listener.gone.size(), 1u);
}

TEST(Uri, Resolution) {
  struct Case {
    const char16_t* base;
    const char16_t* ref;
    const char16_t* expected;
  } cases[] = {
      {u"http://a/b/c/d;p?q", u"g", u"http://a/b/c/g"},
      {u"http://a/b/c/d;p?q", u"../g", u"http://a/b/g"},
      {u"http://a/b/c/d;p?q", u"/g", u"http://a/g"},
      {u"http://a/b/c/d;p?q", u"//g", u"http://g"},
      {u"http://a/b/c/d;p?q", u"?y", u"http://a/b/c/d;p?y"},
      {u"http://a/b/c/d;p?q", u"#s", u"http://a/b/c/d;p?q#s"},
      {u"http://a/b/c/d;p?q", u"../../../g", u"http://a/g"},
      {u"http://a/b/c/d;p?q", u"./g/.", u"http://a/b/c/g/"},
      {u"file:///dir/doc.xml", u"sub/x.xml", u"file:///dir/sub/x.xml"},
      {u"dir/doc.xml", u"sub/x.xml", u""},  // no scheme on either side
      {u"http://a/", u"a b", u""},          // not a URI reference
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveRelativeUri(c.base, c.ref), c.expected) << StringToUtf8(c.ref);
  EXPECT_TRUE(IsAbsoluteUri(u"urn:isbn:1"));
  EXPECT_FALSE(IsAbsoluteUri(u"dir/doc.xml"));
  EXPECT_FALSE(IsAbsoluteUri(u"http:"));
  EXPECT_TRUE(UriHasScheme(u"a+b-c.d:x"));
  // A scheme starts with a letter; digits, plus, minus and dot may only follow it.
  EXPECT_FALSE(UriHasScheme(u"1a:x"));
  EXPECT_FALSE(IsUriReference(u"%zz"));
}

}  // namespace
