// The element axes of XPath compared with a reference computed from the tree as it was
// generated: every axis from every element of random trees, as a set in document order
// and as the first node by the axis's own order (fixed seed; the seed and the document
// are printed on a mismatch).
#include <gtest/gtest.h>

#include <random>

#include "tests/nx/nrtl/XPathTestSupport.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"

namespace {

struct RefNode {
  int id;
  int parent;
  std::vector<int> children;
};

struct RefTree {
  std::vector<RefNode> nodes;  // in document order
  std::string xml;
  void Add(std::mt19937& rng, int parent, int depth) {
    int id = int(nodes.size());
    nodes.push_back({id, parent, {}});
    if (parent >= 0) nodes[size_t(parent)].children.push_back(id);
    xml += "<e id=\"" + std::to_string(id) + "\">";
    int kids = depth > 5 ? 0 : int(rng() % 4);
    for (int k = 0; k < kids; ++k) {
      if (rng() % 3 == 0) xml += "t";  // text between elements
      Add(rng, id, depth + 1);
    }
    xml += "</e>";
  }
  bool IsAncestor(int a, int n) const {
    for (int p = nodes[size_t(n)].parent; p >= 0; p = nodes[size_t(p)].parent)
      if (p == a) return true;
    return false;
  }
  // The ids on the axis from n, in document order.
  std::vector<int> Axis(const std::string& axis, int n) const {
    std::vector<int> r;
    const RefNode& c = nodes[size_t(n)];
    for (const RefNode& m : nodes) {
      bool in = false;
      if (axis == "child") in = m.parent == n;
      else if (axis == "parent") in = c.parent == m.id;
      else if (axis == "self") in = m.id == n;
      else if (axis == "descendant") in = IsAncestor(n, m.id);
      else if (axis == "descendant-or-self") in = m.id == n || IsAncestor(n, m.id);
      else if (axis == "ancestor") in = IsAncestor(m.id, n);
      else if (axis == "ancestor-or-self") in = m.id == n || IsAncestor(m.id, n);
      else if (axis == "following-sibling") in = m.parent == c.parent && c.parent >= 0 && m.id > n;
      else if (axis == "preceding-sibling") in = m.parent == c.parent && c.parent >= 0 && m.id < n;
      else if (axis == "following") in = m.id > n && !IsAncestor(n, m.id);
      else if (axis == "preceding") in = m.id < n && !IsAncestor(m.id, n);
      if (in) r.push_back(m.id);
    }
    return r;
  }
};

TEST(XPathAxesReference, EveryElementAxisFromEveryElement) {
  constexpr uint32_t kSeed = 0x6178;
  std::mt19937 rng(kSeed);
  const std::string axes[] = {"child",     "parent",   "self",     "descendant",       "descendant-or-self",
                              "ancestor",  "ancestor-or-self", "following-sibling", "preceding-sibling",
                              "following", "preceding"};
  const bool reverse[] = {false, true, false, false, false, true, true, false, true, false, true};
  for (int round = 0; round < 12; ++round) {
    RefTree t;
    t.Add(rng, -1, 0);
    TXPathDoc d(t.xml);
    TXPathExpression x(nullptr);
    for (const RefNode& n : t.nodes) {
      TDomNode* ctx = d.Node(u"//e[@id='" + Utf8ToString(std::to_string(n.id)) + u"']");
      x.SetContextNode(ctx);
      for (size_t a = 0; a < sizeof axes / sizeof axes[0]; ++a) {
        std::vector<int> want = t.Axis(axes[a], n.id);
        std::string where = "seed " + std::to_string(kSeed) + " round " + std::to_string(round) + " from " +
                            std::to_string(n.id) + " " + axes[a] + " document " + t.xml;
        String set;
        for (int id : want) set += u"e#" + Utf8ToString(std::to_string(id)) + u",";
        if (!set.empty()) set.pop_back();
        x.SetExpression(Utf8ToString(axes[a]) + u"::e");
        ASSERT_EQ(StringToUtf8(XPathValueText(x)), "[" + StringToUtf8(set) + "]") << where;
        // The first node by the axis's order: the nearest one on a reverse axis.
        x.SetExpression(u"string(" + Utf8ToString(axes[a]) + u"::e[1]/@id)");
        std::string first = want.empty() ? "" : std::to_string(reverse[a] ? want.back() : want.front());
        ASSERT_EQ(StringToUtf8(XPathValueText(x)), "s:" + first) << where;
        x.SetExpression(u"count(" + Utf8ToString(axes[a]) + u"::e[last()])");
        ASSERT_EQ(StringToUtf8(XPathValueText(x)), want.empty() ? "n:0" : "n:1") << where;
      }
    }
  }
}

}  // namespace
