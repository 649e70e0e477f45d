// Document-order values compared with small models over seeded random trees:
// the preorder index, the depth, the relative position of every node pair and
// the text content, attributes and detached subtrees included.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/nx/nrtl/DomTestSupport.h"

namespace dom_nav_ref {

class DomNavigationReference : public DomFixture {
 protected:
  // Preorder numbering of a tree, the root taking `first`.
  static void Number(TDomNode* n, int& next, std::map<TDomNode*, int>& out) {
    // The counter belongs to the caller, so numbering several trees in turn gives them separate
    // ranges. Attributes are not children and get no entry.
    out[n] = next++;
    for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) Number(c, next, out);
  }
  // Returns the path from the topmost node down to n, both included. An attribute without a parent
  // continues at its owner element, so an attribute x on the root gives document, root, x.
  static std::vector<TDomNode*> Chain(TDomNode* n) {
    std::vector<TDomNode*> up;
    while (n) {
      up.insert(up.begin(), n);
      if (n->ParentNode()) n = n->ParentNode();
      else if (n->NodeType() == ntAttribute_Node) n = static_cast<TDomAttr*>(n)->OwnerElement();
      else n = nullptr;
    }
    return up;
  }
  // The position of `other` seen from `self`, from ancestry and preorder.
  static TDomDocumentPosition Position(TDomNode* self, TDomNode* other, std::map<TDomNode*, int>& order) {
    if (self == other) return Document_Position_Equivalent | Document_Position_Same_Node;
    auto a = Chain(self), b = Chain(other);
    // Different topmost nodes mean separate trees, as between the document and the loose element
    // or the fragment.
    if (a.front() != b.front()) return Document_Position_Disconnected;
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // The whole chain of other was matched, so other is an ancestor of self. An attribute seen
    // against its owner element ends up here too: the owner contains and precedes it.
    if (i == b.size()) return Document_Position_Contains | Document_Position_Preceding;
    if (i == a.size()) return Document_Position_Contained_By | Document_Position_Following;
    TDomNode* x = a[i];
    TDomNode* y = b[i];
    // x and y are the first nodes where the paths part, both directly below the same node. Two
    // attributes there belong to one element and count as equivalent; an attribute comes before
    // any child of its element. These cases must be settled before the order map is read, as
    // attributes have no number in it.
    bool xa = x->NodeType() == ntAttribute_Node, ya = y->NodeType() == ntAttribute_Node;
    if (xa && ya) return Document_Position_Equivalent;
    if (xa) return Document_Position_Following;
    if (ya) return Document_Position_Preceding;
    return order[y] > order[x] ? Document_Position_Following : Document_Position_Preceding;
  }
  // Comments and processing instructions are skipped when a container gathers its text, yet return
  // their own data when asked directly. An element holding text a, a comment and text a gives aa.
  // The document itself gives an empty string.
  static String Content(TDomNode* n) {
    switch (n->NodeType()) {
      case ntElement_Node:
      case ntEntity_Reference_Node:
      case ntDocument_Fragment_Node: {
        String s;
        for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling())
          if (c->NodeType() != ntComment_Node && c->NodeType() != ntProcessing_Instruction_Node) s += Content(c);
        return s;
      }
      case ntAttribute_Node:
      case ntText_Node:
      case ntCDATA_Section_Node:
      case ntProcessing_Instruction_Node:
      case ntComment_Node: return n->NodeValue();
      default: return {};
    }
  }
};

TEST_F(DomNavigationReference, IndexLevelPositionAndTextMatchTheModels) {
  std::mt19937 rng(6108);
  // Besides ordinary text these cover a string of one null character, built by count so that it is
  // not empty, a lone surrogate and a surrogate pair.
  const std::vector<String> texts = {u"", u"a", String(1, u'\0'), u"\xd800", u"\U0001F600"};
  for (int round = 0; round < 60; ++round) {
    auto* d = new TDomDocument(impl);
    std::vector<TDomNode*> all = {d};
    std::vector<TDomNode*> parents;
    auto* root = TDomElement::Create(d, u"r");
    // The comment goes in before the root, so the document has index 0, the comment 1 and the root
    // 2.
    d->AppendChild(TDomComment::Create(d));
    d->AppendChild(root);
    all.push_back(root);
    all.push_back(d->FirstChild());
    parents.push_back(root);
    // A detached element and a fragment, each with a subtree of its own.
    auto* loose = TDomElement::Create(d, u"loose");
    auto* frag = TDomDocumentFragment::Create(d);
    for (TDomNode* n : {static_cast<TDomNode*>(loose), static_cast<TDomNode*>(frag)}) {
      all.push_back(n);
      parents.push_back(n);
    }
    for (int i = 0; i < 20; ++i) {
      TDomNode* parent = parents[rng() % parents.size()];
      TDomNode* child;
      switch (rng() % 6) {
        case 0: {
          auto* c = TDomComment::Create(d);
          c->SetData(texts[rng() % texts.size()]);
          child = c;
          break;
        }
        case 1: {
          auto* p = TDomProcessingInstruction::Create(d, u"pi");
          p->SetData(texts[rng() % texts.size()]);
          child = p;
          break;
        }
        case 2: {
          auto* c = TDomCDATASection::Create(d);
          c->SetData(texts[rng() % texts.size()]);
          child = c;
          break;
        }
        case 3: {
          auto* t = TDomText::Create(d);
          t->SetData(texts[rng() % texts.size()]);
          child = t;
          break;
        }
        default:
          child = TDomElement::Create(d, u"e");
          // Only elements join the possible parents, so the trees can grow deeper while the other
          // kinds stay leaves.
          parents.push_back(child);
          break;
      }
      parent->AppendChild(child);
      all.push_back(child);
    }
    // Attributes on some elements.
    for (TDomNode* p : std::vector<TDomNode*>(parents)) {
      if (p->NodeType() != ntElement_Node || rng() % 2) continue;
      auto* e = static_cast<TDomElement*>(p);
      // Attributes are added to the nodes under test but not to the parents or the numbering.
      for (const char16_t* name : {u"x", u"y"}) all.push_back(e->SetAttribute(name, texts[rng() % texts.size()]));
    }
    std::map<TDomNode*, int> order;
    int next = 0;
    Number(d, next, order);
    // The copy must be taken before the detached trees are numbered, because it decides which
    // nodes have an index in the document. Attributes and detached nodes are missing from it and
    // must report -1.
    const std::map<TDomNode*, int> inDocument = order;
    Number(loose, next, order);  // detached trees only for the order among their own nodes
    Number(frag, next, order);
    for (TDomNode* n : all) {
      auto at = inDocument.find(n);
      EXPECT_EQ(n->AbsoluteIndex(), at == inDocument.end() ? -1 : at->second) << "round " << round << " type " << static_cast<int>(n->NodeType());
      int depth = -1;  // the model: count the steps up to a node without parent
      if (n->NodeType() == ntDocument_Node) depth = 0;
      else if (n->NodeType() != ntDocument_Fragment_Node) {
        TDomNode* top = n;
        int steps = 0;
        while (top->ParentNode()) {
          top = top->ParentNode();
          ++steps;
        }
        // Below the document the level is the number of steps up, so the root has 1. Under a
        // detached top it is one less: a child of the loose element has 0. A node without a
        // parent, such as the loose element, keeps -1, as does the fragment.
        depth = steps == 0 ? -1
                : top->NodeType() == ntDocument_Node ? steps
                                                       : steps - 1;
      }
      EXPECT_EQ(n->Level(), depth) << "round " << round << " type " << static_cast<int>(n->NodeType());
      EXPECT_EQ(n->TextContent(), Content(n)) << "round " << round;
      // Every ordered pair is compared, each node with itself included, so both directions of a
      // relation are checked.
      for (TDomNode* o : all)
        ASSERT_EQ(n->CompareDocumentPosition(o), Position(n, o, order))
            << "round " << round << " type " << static_cast<int>(n->NodeType()) << " vs " << static_cast<int>(o->NodeType());
    }
    EXPECT_THROW(root->CompareDocumentPosition(nullptr), ENot_Supported_Err);
    delete d;
  }
}

}  // namespace dom_nav_ref
