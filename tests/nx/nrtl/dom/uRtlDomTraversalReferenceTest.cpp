// The tree walker compared with a reference written from its searches: random element
// trees, a filter that accepts, skips or rejects each element at random, a random root and
// random moves (fixed seed; the seed, the tree and the moves are printed on a mismatch).
#include <gtest/gtest.h>

#include <random>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "nx/nrtl/dom/uRtlDomTraversal.h"

namespace {

// Generates random element trees and checks that the tree walker and the node iterator return the
// nodes an index-based model predicts. WalkTree holds one tree twice, as parent, child and verdict
// arrays and as the XML text for the parser, and its const searches compute the expected node for
// each walker move. VerdictFilter hands the same verdicts to the library, so both sides judge a
// node alike. Each test builds the tree, parses it, lists the parsed elements and only then draws
// a root, since an index needs that list to stand for the same element on both sides.
struct WalkTree {
  std::vector<int> parent;
  std::vector<std::vector<int>> children;
  std::vector<TDomFilterResult> verdict;
  std::string xml;
  int root = 0;

  // Ids are handed out before the recursion, so they run in document order: a root with two
  // children, the first having one child of its own, gives e0, then e1 and e2 for the first
  // branch, then e3.
  void Add(std::mt19937& rng, int p, int depth) {
    int id = int(parent.size());
    parent.push_back(p);
    children.emplace_back();
    static const TDomFilterResult kinds[] = {filter_accept, filter_accept, filter_skip, filter_reject};
    // Two of the four entries accept, so about half the nodes are accepted and a quarter each
    // skipped or rejected.
    verdict.push_back(kinds[rng() % 4]);
    if (p >= 0) children[size_t(p)].push_back(id);
    xml += "<e" + std::to_string(id) + ">";
    // Nodes at depth 5 get no children, which bounds both the recursion and the tree.
    int kids = depth > 4 ? 0 : int(rng() % 4);
    for (int k = 0; k < kids; ++k) Add(rng, id, depth + 1);
    xml += "</e" + std::to_string(id) + ">";
  }
  TDomFilterResult V(int n) const { return verdict[size_t(n)]; }
  int NextSib(int n) const {
    int p = parent[size_t(n)];
    if (p < 0) return -1;
    const auto& c = children[size_t(p)];
    auto it = std::find(c.begin(), c.end(), n);
    return it + 1 == c.end() ? -1 : *(it + 1);
  }
  int PrevSib(int n) const {
    int p = parent[size_t(n)];
    if (p < 0) return -1;
    const auto& c = children[size_t(p)];
    auto it = std::find(c.begin(), c.end(), n);
    return it == c.begin() ? -1 : *(it - 1);
  }
  // The searches as the walker's rules give them; -1 is nil.
  int FirstChild(int n) const {
    for (int c : children[size_t(n)]) {
      if (V(c) == filter_accept) return c;
      if (V(c) == filter_skip) {
        int f = FirstChild(c);
        if (f >= 0) return f;
      }
    }
    return -1;
  }
  int LastChild(int n) const {
    const auto& cs = children[size_t(n)];
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
      if (V(*it) == filter_accept) return *it;
      if (V(*it) == filter_skip) {
        int f = LastChild(*it);
        if (f >= 0) return f;
      }
    }
    return -1;
  }
  int NextSibling(int n) const {
    if (n == root) return -1;
    int s = NextSib(n);
    if (s >= 0) {
      if (V(s) == filter_accept) return s;
      if (V(s) == filter_reject) return NextSibling(s);
      int f = FirstChild(s);
      return f >= 0 ? f : NextSibling(s);
    }
    int p = parent[size_t(n)];
    // With no sibling left, a parent that is not accepted is looked through and the search goes on
    // after it; an accepted parent ends it. If e1 is skipped and holds only e2, the next sibling
    // of e2 is sought after e1.
    if (p >= 0 && V(p) != filter_accept) return NextSibling(p);
    return -1;
  }
  int PreviousSibling(int n) const {
    if (n == root) return -1;
    int s = PrevSib(n);
    if (s >= 0) {
      if (V(s) == filter_accept) return s;
      if (V(s) == filter_reject) return PreviousSibling(s);
      int f = LastChild(s);
      return f >= 0 ? f : PreviousSibling(s);
    }
    int p = parent[size_t(n)];
    if (p >= 0 && V(p) != filter_accept) return PreviousSibling(p);
    return -1;
  }
  int ParentNode(int n) const {
    if (n == root || parent[size_t(n)] < 0) return -1;
    int p = parent[size_t(n)];
    // Ancestors that are not accepted are passed over. The climb ends with -1 at the root, whose
    // own verdict still counts, so a rejected root is not returned.
    return V(p) == filter_accept ? p : ParentNode(p);
  }
  int NextNode(int n) const {
    int f = FirstChild(n);
    if (n == root) return f;
    if (f < 0) f = NextSibling(n);
    // NextSibling has already climbed out of parents that are not accepted, so each round leaves
    // one accepted ancestor and looks after it.
    while (f < 0) {
      n = ParentNode(n);
      if (n < 0) return -1;
      f = NextSibling(n);
    }
    return f;
  }
  int PreviousNode(int n) const {
    if (n == root) return -1;
    int s = PreviousSibling(n);
    if (s < 0) return ParentNode(n);
    // The node before n in document order is the deepest last visible descendant of the previous
    // sibling, not the sibling itself.
    for (int l = LastChild(s); l >= 0; l = LastChild(s)) s = l;
    return s;
  }
};

class VerdictFilter : public TDomNodeFilter {
 public:
  explicit VerdictFilter(const WalkTree& t) : fTree(t) {}
  // The element name carries the index: "e12" becomes 12, the position of its verdict.
  TDomFilterResult AcceptNode(TDomNode* n) override { return fTree.V(std::stoi(StringToUtf8(n->NodeName()).substr(1))); }

 private:
  const WalkTree& fTree;
};

TEST(DomTraversalReference, TreeWalkerMovesAsItsSearchesSay) {
  constexpr uint32_t kSeed = 0x6106;
  std::mt19937 rng(kSeed);
  for (int round = 0; round < 300; ++round) {
    WalkTree t;
    t.Add(rng, -1, 0);
    RecordingImpl r;
    std::unique_ptr<TDomDocument> d(ParseBytes(r, t.xml));
    ASSERT_TRUE(d);
    std::vector<TDomNode*> nodes;
    // The elements in document order are e0, e1, ... as generated.
    std::function<void(TDomNode*)> collect = [&](TDomNode* n) {
      nodes.push_back(n);
      for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) collect(c);
    };
    collect(d->DocumentElement());
    ASSERT_EQ(nodes.size(), t.parent.size());
    t.root = int(rng() % nodes.size());
    VerdictFilter filter(t);
    TDomTreeWalker* w = d->CreateTreeWalker(nodes[size_t(t.root)], ShowNodeType(ntElement_Node), &filter, false);
    int cur = t.root;
    std::string moves;
    for (int step = 0; step < 40; ++step) {
      int op = int(rng() % 7);
      static const char* names[] = {"parent", "first", "last", "prev-sib", "next-sib", "next", "prev"};
      moves += std::string(names[op]) + " ";
      int want;
      TDomNode* got;
      switch (op) {
        case 0: want = t.ParentNode(cur); got = w->ParentNode(); break;
        case 1: want = t.FirstChild(cur); got = w->FirstChild(); break;
        case 2: want = t.LastChild(cur); got = w->LastChild(); break;
        case 3: want = t.PreviousSibling(cur); got = w->PreviousSibling(); break;
        case 4: want = t.NextSibling(cur); got = w->NextSibling(); break;
        case 5: want = t.NextNode(cur); got = w->NextNode(); break;
        default: want = t.PreviousNode(cur); got = w->PreviousNode(); break;
      }
      // A move that finds nothing leaves the current node where it was, and the next move starts
      // there.
      if (want >= 0) cur = want;
      ASSERT_EQ(got, want >= 0 ? nodes[size_t(want)] : nullptr)
          << "seed " << kSeed << " round " << round << " root e" << t.root << " moves " << moves << " tree " << t.xml;
      ASSERT_EQ(w->CurrentNode(), nodes[size_t(cur)]);
    }
  }
}

// The node iterator: from a random root, random NextNode and PreviousNode calls visit the
// accepted nodes of the root's subtree in document order, turning on the node last
// returned (skipped and rejected nodes are both passed over).
TEST(DomTraversalReference, NodeIteratorVisitsAsItsStepsSay) {
  constexpr uint32_t kSeed = 0x6107;
  std::mt19937 rng(kSeed);
  for (int round = 0; round < 300; ++round) {
    WalkTree t;
    t.Add(rng, -1, 0);
    RecordingImpl r;
    std::unique_ptr<TDomDocument> d(ParseBytes(r, t.xml));
    ASSERT_TRUE(d);
    std::vector<TDomNode*> nodes;
    std::function<void(TDomNode*)> collect = [&](TDomNode* n) {
      nodes.push_back(n);
      for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) collect(c);
    };
    collect(d->DocumentElement());
    const int count = int(nodes.size());
    t.root = int(rng() % nodes.size());
    auto inside = [&](int n) {
      for (int p = n; p >= 0; p = t.parent[size_t(p)])
        if (p == t.root) return true;
      return false;
    };
    VerdictFilter filter(t);
    TDomNodeIterator* it = d->CreateNodeIterator(nodes[size_t(t.root)], ShowNodeType(ntElement_Node), &filter, false);
    int ref = t.root;
    // The position is a reference node plus a side of it. A new iterator stands before its root,
    // so the first forward step can return the root itself.
    bool before = true;
    std::string moves;
    for (int step = 0; step < 30; ++step) {
      bool forward = rng() % 3 != 0;
      moves += forward ? "next " : "prev ";
      int cand;
      if (forward) {
        // A step towards the reference node only switches sides and tests that node again: after
        // next returned e3, prev starts at e3, and a further prev at e2.
        if (before) {
          before = false;
          cand = ref;
        } else {
          cand = ref + 1;
        }
        while (cand < count && t.V(cand) != filter_accept) ++cand;
        if (cand >= count) cand = -1;
      } else {
        if (!before) {
          before = true;
          cand = ref;
        } else {
          cand = ref - 1;
        }
        while (cand >= 0 && t.V(cand) != filter_accept) --cand;
      }
      // The ids of a subtree are contiguous, so when the nearest accepted node lies outside the
      // root's subtree, none is left inside in that direction. The reference node then stays, but
      // the side has already changed.
      if (cand >= 0 && !inside(cand)) cand = -1;
      if (cand >= 0) ref = cand;
      TDomNode* got = forward ? it->NextNode() : it->PreviousNode();
      ASSERT_EQ(got, cand >= 0 ? nodes[size_t(cand)] : nullptr)
          << "seed " << kSeed << " round " << round << " root e" << t.root << " moves " << moves << " tree " << t.xml;
    }
  }
}

}  // namespace
