// Hierarchical components, the component holder and the instance lookup.
#include "base/lib/Core/shared/uBaseObjects.h"

#include "base/lib/Core/shared/iNxObjectsFunc.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/FailureReports.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using nx_widgets::TControl;
using nx_widgets::TWinControl;

// Shared log of parent changes: TNode writes "<" and its name before a change and ">" after it, so
// one finished change of node a reads "<a>". Every node writes here, also while being freed, so a
// test clears it just before the step it checks.
std::string gEvents;

class TNode : public TNxHierarchicalComponent {
 public:
  explicit TNode(const String& AName = String()) { SetName(AName); }
  String GetDisplayName() override { return Name(); }
  // The factory through which Assign makes the copy of a child, so the copy gets the class of its
  // source.
  TNxHierarchicalComponentClass ClassType() const override { return [] { return new TNode(); }; }
  // The base copies the children and raises for a source it cannot convert, so the name is taken
  // only after that succeeds. Child copies get their names here too.
  void Assign(TComponent* ASource) override {
    TNxHierarchicalComponent::Assign(ASource);
    if (ASource) SetName(ASource->Name());
  }
  void ParentChanging(TNxHierarchicalComponent* ANewParent) override { gEvents += "<" + StringToUtf8(Name()); }
  void ParentChanged() override { gEvents += ">"; }
};

// Differs from TNode only in its factory; with the inherited one, a copied subtree would hold
// plain TNode objects in its place.
class TOtherNode : public TNode {
 public:
  TNxHierarchicalComponentClass ClassType() const override { return [] { return new TOtherNode(); }; }
};

// Joins the children's names in order, so with one-letter names a single string shows both order
// and count: b before a gives "ba".
String Names(TNxHierarchicalComponent* ANode) {
  String s;
  for (Integer i = 0; i < ANode->Count(); ++i) s += ANode->GetItem(i)->Name();
  return s;
}

// Turns a coded error into its number and gives 0 when nothing was raised. Exceptions of other
// types pass through and fail the calling test.
Integer CodeOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const NxError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(HierarchicalComponent, InsertDeleteRemoveAndTheirErrors) {
  TOwnedPtr<TNode> root(new TNode(u"r"));
  TOwnedPtr<TNode> other(new TNode(u"o"));
  // This node never had a child, so the index error is the coded 1753; the same call on a node
  // with children raises EListError further down.
  EXPECT_EQ(CodeOf([&] { root->GetItem(0); }), 1753);
  EXPECT_EQ(CodeOf([&] { root->Delete(-1); }), 1753);
  TNode* a = new TNode(u"a");
  TNode* b = new TNode(u"b");
  gEvents.clear();
  root->Add(a);
  root->Insert(0, b);
  EXPECT_EQ(gEvents, "<a><b>");
  EXPECT_EQ(Names(root.get()), u"ba");
  // Add does not move a node that already has a parent; the refusal must leave both trees as they
  // were.
  EXPECT_EQ(CodeOf([&] { other->Add(a); }), 1754);
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(a->Parent(), root.get());
  EXPECT_EQ(CodeOf([&] { root->Remove(other.get()); }), 1755);
  EXPECT_EQ(CodeOf([&] { root->Delete(2); }), 1753);
  EXPECT_THROW(root->GetItem(5), EListError);
  root->Remove(b);  // taken out, not freed
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(root->IndexOf(b), -1);
  other->Add(b);
  EXPECT_EQ(b->GetParentComponent(), other.get());
  // Unlike Add, this moves a node that has a parent: b leaves other and is appended to root,
  // giving "ab".
  b->SetParentComponent(root.get());
  EXPECT_EQ(Names(root.get()), u"ab");
  EXPECT_EQ(other->Count(), 0);
}

TEST(HierarchicalComponent, ItemIndexClampsAndChildrenGoWithTheirParent) {
  TNode* root = new TNode(u"r");
  for (const char16_t* n : {u"a", u"b", u"c"}) root->Add(new TNode(n));
  TNxHierarchicalComponent* a = root->GetItem(0);
  // With three children the last position is 2, so 99 puts a at the end; -5 below becomes 0 and
  // brings it back.
  a->SetItemIndex(99);
  EXPECT_EQ(Names(root), u"bca");
  a->SetItemIndex(-5);
  EXPECT_EQ(Names(root), u"abc");
  root->SetChildOrder(root->GetItem(2), 1);
  EXPECT_EQ(Names(root), u"acb");
  String seen;
  root->GetChildren([&](TComponent* c) { seen += c->Name(); }, nullptr);
  EXPECT_EQ(seen, u"acb");
  TObject::Free(root->GetItem(1));  // a freed child leaves its parent
  EXPECT_EQ(Names(root), u"ab");
  TObject::Free(root);  // frees the rest (the leak check sees it)
}

TEST(HierarchicalComponent, AssignCopiesTheWholeSubtree) {
  TOwnedPtr<TNode> source(new TNode(u"s"));
  TNode* x = new TNode(u"x");
  TOtherNode* y = new TOtherNode();
  y->SetName(u"y");
  x->Add(y);
  y->Add(new TNode(u"z"));
  source->Add(x);
  source->Add(new TOtherNode());
  TOwnedPtr<TNode> copy(new TNode(u"c"));
  // An earlier child shows that Assign replaces the children: the count below is 2, not 3.
  copy->Add(new TNode(u"old"));
  copy->Assign(source.get());
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->GetItem(0)->Name(), u"x");
  EXPECT_NE(copy->GetItem(0), x);
  EXPECT_NE(dynamic_cast<TOtherNode*>(copy->GetItem(1)), nullptr);
  TNxHierarchicalComponent* y2 = copy->GetItem(0)->GetItem(0);
  EXPECT_NE(dynamic_cast<TOtherNode*>(y2), nullptr);
  EXPECT_EQ(y2->GetItem(0)->Name(), u"z");
  TOwnedPtr<TComponent> plain(new TComponent());
  EXPECT_THROW(copy->Assign(plain.get()), EConvertError);
}

// Random insertions, deletions, removals and moves over a handful of nodes compared with a
// plain model of parents and ordered children: a node with a parent cannot be inserted
// again (1754); Delete outside the children is 1753; Remove of a stranger is 1755; an
// insertion position outside 0..Count changes nothing; ItemIndex clamps to the parent's
// children and does nothing without a parent. Every change of a node's parent is told
// once before (ParentChanging) and once after (ParentChanged).
TEST(HierarchicalComponent, RandomEditsFollowTheTreeModel) {
  constexpr int kNodes = 7;
  const Integer extremes[] = {INT_MIN, -5, -1, 0, 1, 2, 3, 99, INT_MAX};
  // The fixed seed repeats the same sequence of edits on each run, so the round and step in a
  // failure message can be reached again.
  std::mt19937 rnd(4107);
  for (int round = 0; round < 200; ++round) {
    std::vector<TNode*> node;
    for (int i = 0; i < kNodes; ++i) node.push_back(new TNode(String(1, char16_t(u'a' + i))));
    // The model names nodes by number: parent holds -1 for a root, and kids holds each node's
    // children in order.
    std::vector<int> parent(kNodes, -1);
    std::vector<std::vector<int>> kids(kNodes);
    // About half the positions come from the extremes and the rest from the caller's pick, so both
    // ordinary edits and far-out positions occur.
    auto index = [&](Integer pick) {
      return rnd() % 2 ? extremes[rnd() % std::size(extremes)] : pick;
    };
    // Climbs from n through the model's parents until it meets a or passes the root at -1.
    auto isAncestorOrSelf = [&](int a, int n) {
      for (; n >= 0; n = parent[size_t(n)])
        if (n == a) return true;
      return false;
    };
    auto event = [&](int n) { return "<" + std::string(1, char('a' + n)) + ">"; };
    for (int step = 0; step < 25; ++step) {
      const int p = int(rnd() % kNodes), c = int(rnd() % kNodes);
      auto& pk = kids[size_t(p)];
      const Integer count = Integer(pk.size());
      // Stays empty when the step is refused or changes nothing, so the log must then be empty
      // too.
      std::string want;
      Integer code = 0;
      gEvents.clear();
      switch (rnd() % 4) {
        case 0: {  // insert
          // Leaves the whole step, checks included; the refusal of such insertions has its own
          // test, ANodeIsNotInsertedUnderItself.
          if (isAncestorOrSelf(c, p)) continue;  // a node cannot hold its own ancestor
          // One more than the count, because inserting at the position equal to the count appends.
          const Integer at = index(Integer(rnd() % (size_t(count) + 1)));
          if (parent[size_t(c)] >= 0) {
            code = 1754;
          } else if (at >= 0 && at <= count) {
            pk.insert(pk.begin() + at, c);
            parent[size_t(c)] = p;
            want = event(c);
          }
          bool raised = false;
          try {
            node[size_t(p)]->Insert(at, node[size_t(c)]);
          } catch (const NxError& e) {
            // A coded error may only be 1754 here. For a free node code is 0, so a bad position
            // has to raise some other exception, which the next handler accepts.
            raised = true;
            ASSERT_EQ(e.ErrorCode(), code) << round << "/" << step;
          } catch (const Exception&) {
            raised = true;
            ASSERT_FALSE(at >= 0 && at <= count) << round << "/" << step;
          }
          // With two children, positions 0 to 2 must succeed for a free node and 3 must raise; a
          // node that has a parent must raise at any position.
          ASSERT_EQ(raised, code != 0 || at < 0 || at > count) << round << "/" << step << " at " << at;
          break;
        }
        case 1: {  // delete
          // An empty node has no valid index, and the test on count also avoids a remainder by
          // zero.
          const Integer at = index(count ? Integer(rnd() % size_t(count)) : 0);
          if (at < 0 || at >= count) {
            code = 1753;
          } else {
            const int gone = pk[size_t(at)];
            pk.erase(pk.begin() + at);
            // Delete only detaches: the node lives on as a root, can be inserted again in a later
            // step and is freed at the end of the round.
            parent[size_t(gone)] = -1;
            want = event(gone);
          }
          ASSERT_EQ(CodeOf([&] { node[size_t(p)]->Delete(at); }), code) << round << "/" << step;
          break;
        }
        case 2: {  // remove
          auto it = std::find(pk.begin(), pk.end(), c);
          if (it == pk.end()) {
            code = 1755;
          } else {
            pk.erase(it);
            parent[size_t(c)] = -1;
            want = event(c);
          }
          ASSERT_EQ(CodeOf([&] { node[size_t(p)]->Remove(node[size_t(c)]); }), code) << round << "/" << step;
          break;
        }
        default: {  // move
          const int q = parent[size_t(c)];
          const Integer to = index(Integer(rnd() % 4));
          if (q >= 0) {
            auto& qk = kids[size_t(q)];
            const Integer from = Integer(std::find(qk.begin(), qk.end(), c) - qk.begin());
            // c itself is in qk, so the upper bound is at least 0. With three children, 99 becomes
            // 2 and INT_MIN becomes 0.
            const Integer clamped = std::clamp<Integer>(to, 0, Integer(qk.size()) - 1);
            if (clamped != from) {
              qk.erase(qk.begin() + from);
              // The target counts positions after the removal: moving a to 2 in "abc" leaves "bc"
              // and then gives "bca".
              qk.insert(qk.begin() + clamped, c);
              // A move is told as two parent changes, one for leaving the list and one for
              // entering it again.
              want = event(c) + event(c);
            }
          }
          node[size_t(c)]->SetItemIndex(to);
          break;
        }
      }
      ASSERT_EQ(gEvents, want) << round << "/" << step;
      // The whole forest is compared after each step, so damage to a node the step did not touch
      // shows up at once.
      for (int n = 0; n < kNodes; ++n) {
        const TNode* me = node[size_t(n)];
        ASSERT_EQ(me->Parent(), parent[size_t(n)] < 0 ? nullptr : node[size_t(parent[size_t(n)])]);
        ASSERT_EQ(me->Count(), Integer(kids[size_t(n)].size()));
        for (size_t k = 0; k < kids[size_t(n)].size(); ++k) {
          ASSERT_EQ(me->GetItem(Integer(k)), node[size_t(kids[size_t(n)][k])]);
          // ItemIndex must be the inverse of GetItem for every child.
          ASSERT_EQ(node[size_t(kids[size_t(n)][k])]->ItemIndex(), Integer(k));
        }
        if (parent[size_t(n)] < 0) ASSERT_EQ(me->ItemIndex(), -1);
      }
    }
    for (int n = 0; n < kNodes; ++n)  // freeing the roots frees every other node
      if (parent[size_t(n)] < 0) TObject::Free(node[size_t(n)]);
  }
}

// A node cannot become its own child or a child of its own subtree (that tree would free
// itself forever): the insertion fails with an assertion error and changes nothing.
class TStubbornNode : public TNode {
 public:
  // Does nothing but raise, so the failure comes while the parent is freeing this node.
  void BeforeDestruction() override { throw EInvalidOperation(u"node refused"); }
};

// A node deleted directly frees its children from its destructor, where a child's
// clean-up that raises cannot be passed on: it is reported, and every child still goes.
TEST(HierarchicalComponent, AChildThatRaisesWhileADeletedNodeFreesItIsReportedAndStillGoes) {
  // Has to exist before the delete so that it collects what is reported during it.
  nx_test::TFailureReports reports;
  auto* root = new TNode(u"root");
  root->Add(new TNode(u"a"));
  // Stands between two ordinary siblings and has a child of its own, so the clean-up must get past
  // the failure in either order and also free what lies below it.
  auto* stubborn = new TStubbornNode();
  stubborn->Add(new TNode(u"b"));
  root->Add(stubborn);
  root->Add(new TNode(u"c"));
  // A plain delete instead of TObject::Free, to reach the path where the destructor itself frees
  // the children.
  delete root;
  EXPECT_EQ(reports.Lines(), (std::vector<String>{u"Freeing a component (EInvalidOperation): node refused"}));
}

TEST(HierarchicalComponent, ANodeIsNotInsertedUnderItself) {
  // Each attempt gets the chain r, a, b, where a is the child of r and b the child of a; the
  // attempts use both insertion and a change of parent.
  const std::function<void(TNode*, TNode*, TNode*)> attempts[] = {
      [](TNode* r, TNode*, TNode*) { r->Add(r); },
      [](TNode* r, TNode*, TNode* b) { b->Insert(0, r); },
      [](TNode*, TNode* a, TNode* b) { a->SetParentComponent(b); },
      [](TNode*, TNode* a, TNode*) { a->SetParentComponent(a); },
  };
  for (size_t i = 0; i < std::size(attempts); ++i) {
    SCOPED_TRACE(i);
    TOwnedPtr<TNode> root(new TNode(u"r"));
    TNode* a = new TNode(u"a");
    root->Add(a);
    TNode* b = new TNode(u"b");
    a->Add(b);
    EXPECT_THROW(attempts[i](root.get(), a, b), EAssertionFailed);
    EXPECT_EQ(root->Parent(), nullptr);
    // For the attempts that give a new parent, this shows that the check comes before a is taken
    // out of its old one.
    EXPECT_EQ(Names(root.get()), u"a");
    EXPECT_EQ(Names(a), u"b");
    EXPECT_EQ(b->Count(), 0);
  }
}

TEST(ComponentHolder, KeepsNameAndClassAfterTheComponentGoes) {
  TOwnedPtr<TWinControl> panel(new TWinControl(nullptr));
  panel->SetName(u"pnlMain");
  auto* control = new TControl(nullptr);
  control->SetParent(panel.get());
  TOwnedPtr<TNxComponentHolder> holder(new TNxComponentHolder());
  int told = 0;
  holder->OnFreeNotify = [&](TObject* sender, TComponent* c) {
    EXPECT_EQ(sender, holder.get());
    // The notice names the component that was set, not the panel whose name and class the holder
    // shows.
    EXPECT_EQ(c, control);
    ++told;
  };
  holder->SetComponent(control);
  // The control has no name, so the holder climbs to its parent and takes the name and class from
  // there.
  EXPECT_EQ(holder->ComponentName(), u"pnlMain");
  EXPECT_EQ(holder->ComponentClass(), panel->ClassName());
  TObject::Free(control);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(holder->Component(), nullptr);
  EXPECT_EQ(holder->ComponentName(), u"pnlMain");
  holder->SetComponent(panel.get());
  // Setting null clears the remembered name, whereas the freeing of the component above kept it.
  holder->SetComponent(nullptr);
  EXPECT_EQ(holder->ComponentName(), u"");
  holder->SetComponent(panel.get());  // freed after the panel's notification is withdrawn
}

// Only a control climbs to its named parent control; any other component is held under its
// own name and class, even when it reports a parent of its own.
TEST(ComponentHolder, OnlyControlsClimbToTheirNamedParents) {
  TOwnedPtr<TNode> root(new TNode(u"root"));
  auto* node = new TOtherNode();
  root->Add(node);
  TOwnedPtr<TNxComponentHolder> holder(new TNxComponentHolder());
  holder->SetComponent(node);
  // The node is unnamed and its parent is called "root"; an empty name proves that the holder did
  // not climb.
  EXPECT_EQ(holder->ComponentName(), u"");
  EXPECT_EQ(holder->ComponentClass(), node->ClassName());

  TOwnedPtr<TWinControl> panel(new TWinControl(nullptr));
  panel->SetName(u"pnlOuter");
  auto* inner = new TWinControl(panel.get());
  // This level is unnamed as well, so the holder has to climb two steps to reach "pnlOuter".
  inner->SetParent(panel.get());
  auto* control = new TControl(panel.get());
  control->SetParent(inner);
  holder->SetComponent(control);
  EXPECT_EQ(holder->ComponentName(), u"pnlOuter");
  EXPECT_EQ(holder->ComponentClass(), panel->ClassName());
  // The node held before is no longer watched.
  int told = 0;
  holder->OnFreeNotify = [&](TObject*, TComponent*) { ++told; };
  root.reset();
  EXPECT_EQ(told, 0);
  EXPECT_EQ(holder->Component(), control);
  // An unnamed control without a named ancestor ends with the last parent reached.
  auto* lone = new TWinControl(nullptr);
  TOwnedPtr<TWinControl> top(lone);
  auto* c2 = new TControl(lone);
  c2->SetParent(lone);
  holder->SetComponent(c2);
  EXPECT_EQ(holder->ComponentName(), u"");
  EXPECT_EQ(holder->ComponentClass(), lone->ClassName());
  // top and panel were declared after the holder and so are destroyed before it; letting go first
  // means that no watched component is freed under it.
  holder->SetComponent(nullptr);
}

TEST(HierarchicalComponent, UnchangedPositionTellsNothing) {
  TOwnedPtr<TNode> root(new TNode(u"r"));
  for (const char16_t* n : {u"a", u"b"}) root->Add(new TNode(n));
  gEvents.clear();
  // With two children, 7 is clamped to 1, where b already stands, so nothing may be told.
  root->GetItem(1)->SetItemIndex(7);
  root->GetItem(0)->SetItemIndex(0);
  EXPECT_EQ(gEvents, "");
  root->GetItem(0)->SetItemIndex(1);
  EXPECT_EQ(gEvents, "<a><a>");
  EXPECT_EQ(Names(root.get()), u"ba");
  gEvents.clear();
  TObject::Free(root->GetItem(0));
  EXPECT_EQ(gEvents, "<b>");
  EXPECT_EQ(Names(root.get()), u"a");
  // Once a node had children, an index outside its (now empty) list is the list's error.
  TNxHierarchicalComponent* a = root->GetItem(0);
  root->Delete(0);
  // Delete detached the node without freeing it, so the test takes ownership here.
  TOwnedPtr<TNxHierarchicalComponent> keep(a);
  EXPECT_EQ(root->Count(), 0);
  EXPECT_THROW(root->GetItem(0), EListError);
  // Delete checks the index itself and keeps its coded error, even where GetItem now raises the
  // list's.
  EXPECT_EQ(CodeOf([&] { root->Delete(0); }), 1753);
}

TEST(COMObjects, Interface2Instance) {
  EXPECT_EQ(CFxCOMObjects::Interface2Instance(nullptr), nullptr);
  TIntfPtr<IInterface> plain(static_cast<INxInstance*>(NxCreate<TNxInterfacedObject>()));
  // Null in gives null out, but an object that cannot be turned into an instance raises instead of
  // giving null.
  EXPECT_THROW(CFxCOMObjects::Interface2Instance(plain.get()), EInvalidCast);
}

}  // namespace
