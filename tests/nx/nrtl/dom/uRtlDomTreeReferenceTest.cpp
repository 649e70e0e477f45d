// Tree mutation compared with a small model of the mutation rules, over
// seeded random sequences of append, insert, replace and remove on every
// node kind, plus user data against a plain keyed list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/nx/nrtl/DomTestSupport.h"

namespace dom_tree_ref {

// Runs random child mutations on real DOM nodes and on an index-based model, and compares outcome,
// notification counts and links after each step. TreeModel applies the rules to plain parent and
// child indexes, OutcomeOf turns the library's exceptions into the Outcome values the model
// returns, and DomTreeReference keeps both sides aligned by giving a node and its model entry the
// same index. Further tests cover fragments put into themselves, user data with its handlers, and
// Normalize, the last two against results built alongside the input.
enum class Outcome { Ok, NotSupported, WrongDocument, Hierarchy, NoModification, NotFound, Other };

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Ok: return "ok";
    case Outcome::NotSupported: return "ENot_Supported_Err";
    case Outcome::WrongDocument: return "EWrong_Document_Err";
    case Outcome::Hierarchy: return "EHierarchy_Request_Err";
    case Outcome::NoModification: return "ENo_Modification_Allowed_Err";
    case Outcome::NotFound: return "ENot_Found_Err";
    default: return "other";
  }
}

// The call's return value is checked inside the lambda, which a raise leaves before that check. An
// exception not listed becomes Other, which the model never returns, so it shows up as a mismatch.
template <class F>
Outcome OutcomeOf(F call) {
  try {
    call();
    return Outcome::Ok;
  } catch (const ENot_Supported_Err&) {
    return Outcome::NotSupported;
  } catch (const EWrong_Document_Err&) {
    return Outcome::WrongDocument;
  } catch (const EHierarchy_Request_Err&) {
    return Outcome::Hierarchy;
  } catch (const ENo_Modification_Allowed_Err&) {
    return Outcome::NoModification;
  } catch (const ENot_Found_Err&) {
    return Outcome::NotFound;
  } catch (...) {
    return Outcome::Other;
  }
}

// The model: one entry per node of the pool, -1 for "none".
struct ModelNode {
  TDomNodeType type;
  int owner;  // 0 for our document, 1 for the other one
  bool readOnly;
  int parent = -1;
  std::vector<int> children;
};

class TreeModel {
 public:
  std::vector<ModelNode> n;
  int inserted = 0, removing = 0;  // the document's notifications

  // A set bit k admits a child whose type has the value k; 0x02FA sets bits 1, 3 to 7 and 9, so
  // type 3 passes under an element and type 8 is refused. Parent types other than the three listed
  // take no children.
  static uint16_t Allowed(TDomNodeType t) {
    switch (t) {
      case ntElement_Node:
      case ntEntity_Reference_Node:
      case ntDocument_Fragment_Node: return 0x02FA;
      default: return 0;
    }
  }
  // A nil child passes here so that the later checks can report it as NotSupported. A fragment
  // needs its own type allowed and that of each child, so one unfit child refuses the whole
  // fragment before anything moves.
  bool TypeAllowed(int parent, int child) const {
    if (child < 0) return true;
    auto in = [&](int c) { return (Allowed(n[parent].type) >> n[c].type) & 1; };
    if (!in(child)) return false;
    if (n[child].type == ntDocument_Fragment_Node)
      for (int c : n[child].children)
        if (!in(c)) return false;
    return true;
  }
  bool IsAncestorOrSelf(int a, int of) const {
    for (int x = of; x >= 0; x = n[x].parent)
      if (x == a) return true;
    return false;
  }
  bool IsChild(int parent, int c) const { return c >= 0 && n[c].parent == parent; }
  void Unlink(int c) {
    int p = n[c].parent;
    if (p < 0) return;
    auto& v = n[p].children;
    v.erase(std::find(v.begin(), v.end(), c));
    n[c].parent = -1;
  }
  // A ref of -1 appends. The place is looked up after the caller has unlinked c, since taking c
  // out of the same parent can shift it.
  void LinkBefore(int p, int c, int ref) {
    auto& v = n[p].children;
    auto at = ref < 0 ? v.end() : std::find(v.begin(), v.end(), ref);
    v.insert(at, c);
    n[c].parent = p;
  }
  // Checks a to e of an insertion, in their order.
  Outcome Basic(int p, int c) const {
    // The first failing check decides the outcome, so the order is part of the rule: a foreign
    // node for a read-only parent gives WrongDocument, not NoModification.
    if (c < 0) return Outcome::NotSupported;
    if (n[c].owner != n[p].owner) return Outcome::WrongDocument;
    if (IsAncestorOrSelf(c, p)) return Outcome::Hierarchy;
    if (n[p].readOnly) return Outcome::NoModification;
    if (n[c].parent >= 0 && n[n[c].parent].readOnly) return Outcome::NoModification;
    return Outcome::Ok;
  }
  bool IsFragment(int c) const { return c >= 0 && n[c].type == ntDocument_Fragment_Node; }
  // A fragment never moves its children into itself or below itself.
  bool FragmentIntoItself(int p, int frag) const { return IsAncestorOrSelf(frag, p); }

  Outcome Append(int p, int c) {
    if (!TypeAllowed(p, c)) return Outcome::Hierarchy;
    if (!IsFragment(c)) {
      Outcome o = Basic(p, c);
      if (o != Outcome::Ok) return o;
      // A node that already has a parent is moved, and the move counts as one insertion and no
      // removal, unlike in Replace.
      Unlink(c);
      LinkBefore(p, c, -1);
      ++inserted;
      return o;
    }
    if (n[c].owner != n[p].owner) return Outcome::WrongDocument;
    if (FragmentIntoItself(p, c)) return Outcome::Hierarchy;
    while (!n[c].children.empty()) {
      // Each append unlinks the front child from the fragment, which keeps the order and ends the
      // loop. A refusal stops it midway, leaving the children already moved in p.
      Outcome o = Append(p, n[c].children.front());
      if (o != Outcome::Ok) return o;
    }
    return Outcome::Ok;
  }
  Outcome Insert(int p, int c, int ref) {
    if (!TypeAllowed(p, c)) return Outcome::Hierarchy;
    if (!IsFragment(c)) {
      Outcome o = Basic(p, c);
      if (o != Outcome::Ok) return o;
      // When c is already a child of p and also the reference, IsChild would let it through, and
      // Unlink would then remove the very node that marks the place.
      if (c == ref) return Outcome::Hierarchy;
      if (ref >= 0 && !IsChild(p, ref)) return Outcome::NotFound;
      Unlink(c);
      LinkBefore(p, c, ref);
      ++inserted;
      return o;
    }
    if (n[c].owner != n[p].owner) return Outcome::WrongDocument;
    if (c == ref) return Outcome::Hierarchy;
    if (FragmentIntoItself(p, c)) return Outcome::Hierarchy;
    // Each child goes before the same ref, so x and y put before r end as x, y, r. With an empty
    // fragment the loop does not run and ref is not checked, so the result is Ok.
    while (!n[c].children.empty()) {
      Outcome o = Insert(p, n[c].children.front(), ref);
      if (o != Outcome::Ok) return o;
    }
    return Outcome::Ok;
  }
  Outcome Remove(int p, int old) {
    if (old < 0) return Outcome::NotSupported;
    if (n[p].readOnly) return Outcome::NoModification;
    if (!IsChild(p, old)) return Outcome::NotFound;
    Unlink(old);
    ++removing;
    return Outcome::Ok;
  }
  Outcome Replace(int p, int c, int old) {
    if (!TypeAllowed(p, c)) return Outcome::Hierarchy;
    if (!IsFragment(c)) {
      if (c < 0 || old < 0) return Outcome::NotSupported;
      Outcome o = Basic(p, c);
      if (o != Outcome::Ok) return o;
      if (!IsChild(p, old)) return Outcome::NotFound;
      // Replacing a child by itself changes nothing and counts no notification, and must return
      // before the unlinking below.
      if (c == old) return Outcome::Ok;
      if (n[c].parent >= 0) ++removing;  // told as a removal from this node
      Unlink(c);
      auto& v = n[p].children;
      auto it = std::find(v.begin(), v.end(), old);
      // The follower is taken after c is unlinked, so it cannot be c. Replacing a by c in a, c, d
      // leaves a, d first, gives d as the follower and ends as c, d.
      int next = it + 1 == v.end() ? -1 : *(it + 1);
      Unlink(old);
      LinkBefore(p, c, next);
      // Together with the count above, a replacement by an attached node makes two removals and
      // one insertion, by a loose node one of each.
      removing += 1;
      inserted += 1;
      return Outcome::Ok;
    }
    if (n[c].owner != n[p].owner) return Outcome::WrongDocument;
    if (FragmentIntoItself(p, c)) return Outcome::Hierarchy;
    if (!IsChild(p, old)) return Outcome::NotFound;  // check g, also for a nil old child
    // An empty fragment has nothing to put in the place of old, so the replacement becomes a plain
    // removal.
    if (n[c].children.empty()) return Remove(p, old);
    int last = n[c].children.back();
    // The last child takes the place of old and then anchors the rest: for x, y, z the steps give
    // z, then x, z, then x, y, z.
    Outcome o = Replace(p, last, old);
    if (o != Outcome::Ok) return o;
    while (!n[c].children.empty()) {
      o = Insert(p, n[c].children.front(), last);
      if (o != Outcome::Ok) return o;
    }
    return Outcome::Ok;
  }
};

class DomTreeReference : public DomFixture {
 protected:
  std::vector<TDomNode*> nodes;
  TreeModel model;
  TDomDocument* other = nullptr;

  // The model entry starts without parent or children, so a node must be loose when it is added.
  // The document is the exception, as Compare passes over it. Read-only state is read once, here.
  void Add(TDomNode* node, int owner) {
    nodes.push_back(node);
    model.n.push_back({node->NodeType(), owner, node->IsReadonly(), -1, {}});
  }
  void MakePool() {
    other = new TDomDocument(impl);
    for (int i = 0; i < 5; ++i) Add(El(u"e"), 0);
    for (int i = 0; i < 3; ++i) Add(TDomDocumentFragment::Create(doc), 0);
    Add(Text(u"t"), 0);
    Add(Text(u"u"), 0);
    Add(TDomCDATASection::Create(doc), 0);
    Add(TDomComment::Create(doc), 0);
    Add(TDomProcessingInstruction::Create(doc, u"pi"), 0);
    Add(TDomEntityReference::Create(doc, u"ent"), 0);
    Add(TDomDocumentTypeDecl::Create(doc, u"d", u"", u"", u""), 0);
    Add(TDomAttr::Create(doc, u"a", true), 0);
    Add(doc, 0);
    Add(TDomElement::Create(other, u"foreign"), 1);
    Add(TDomText::Create(other), 1);
  }
  // Walks the children forward and backward and checks Length, so a link updated in one direction
  // only is caught.
  void Compare(const std::string& where) {
    for (size_t i = 0; i < nodes.size(); ++i) {
      TDomNode* node = nodes[i];
      if (node == doc) continue;
      int p = model.n[i].parent;
      ASSERT_EQ(node->ParentNode(), p < 0 ? nullptr : nodes[p]) << where << " node " << i;
      std::vector<TDomNode*> want;
      for (int c : model.n[i].children) want.push_back(nodes[c]);
      std::vector<TDomNode*> got;
      for (TDomNode* c = node->FirstChild(); c; c = c->NextSibling()) {
        got.push_back(c);
        ASSERT_EQ(c->ParentNode(), node) << where;
      }
      ASSERT_EQ(got, want) << where << " children of node " << i;
      std::vector<TDomNode*> back;
      for (TDomNode* c = node->LastChild(); c; c = c->PreviousSibling()) back.insert(back.begin(), c);
      ASSERT_EQ(back, want) << where << " backward links of node " << i;
      ASSERT_EQ(node->ChildNodes()->Length(), static_cast<int>(want.size())) << where;
    }
  }
};

TEST_F(DomTreeReference, RandomMutationsFollowTheRules) {
  MakePool();
  // The pool ends with the document and two foreign nodes, so with 19 nodes the document is at
  // index 16.
  const int doc_index = static_cast<int>(nodes.size()) - 3;
  std::mt19937 rng(20261216);
  auto pick = [&](bool maybeNil) {
    // With nil permitted the draw has one more value, and that extra value, 19 for 19 nodes,
    // becomes -1.
    int k = static_cast<int>(nodes.size()) + (maybeNil ? 1 : 0);
    int i = static_cast<int>(rng() % k);
    return i == static_cast<int>(nodes.size()) ? -1 : i;
  };
  int inserted = 0, removing = 0;
  doc->OnNodeInserted = [&](TObject*, TDomNode*) { ++inserted; };
  doc->OnNodeRemoving = [&](TObject*, TDomNode*) { ++removing; };
  for (int round = 0; round < 4000; ++round) {
    int p;
    do p = pick(false);
    while (p == doc_index);
    int c = pick(true), r = pick(true);
    // References are mostly children of the parent, to reach the paths past check g.
    if (r >= 0 && rng() % 4 != 0 && !model.n[p].children.empty())
      r = model.n[p].children[rng() % model.n[p].children.size()];
    TDomNode* P = nodes[p];
    TDomNode* C = c < 0 ? nullptr : nodes[c];
    TDomNode* R = r < 0 ? nullptr : nodes[r];
    Outcome want, got;
    std::string what;
    switch (rng() % 4) {
      case 0:
        what = "append";
        want = model.Append(p, c);
        got = OutcomeOf([&] { EXPECT_EQ(P->AppendChild(C), C); });
        break;
      case 1:
        what = "insert";
        want = model.Insert(p, c, r);
        got = OutcomeOf([&] { EXPECT_EQ(P->InsertBefore(C, R), C); });
        break;
      case 2:
        what = "replace";
        want = model.Replace(p, c, r);
        got = OutcomeOf([&] { EXPECT_EQ(P->ReplaceChild(C, R), R); });
        break;
      default:
        what = "remove";
        want = model.Remove(p, r);
        got = OutcomeOf([&] { EXPECT_EQ(P->RemoveChild(R), R); });
        break;
    }
    std::string where = "round " + std::to_string(round) + " " + what + "(" + std::to_string(p) + ", " +
                        std::to_string(c) + ", " + std::to_string(r) + ")";
    ASSERT_STREQ(OutcomeName(got), OutcomeName(want)) << where;
    ASSERT_EQ(inserted, model.inserted) << where;
    ASSERT_EQ(removing, model.removing) << where;
    Compare(where);
    // An ASSERT inside Compare returns only from Compare, so without this the rounds would go on
    // after a mismatch.
    if (HasFatalFailure()) return;
  }
}

// A fragment handed to itself or to a node below it is refused and keeps its
// children; moving them one by one would never end.
TEST_F(DomTreeReference, FragmentIntoItselfIsRefused) {
  auto* f = TDomDocumentFragment::Create(doc);
  auto* a = El(u"a");
  auto* b = El(u"b");
  f->AppendChild(a);
  f->AppendChild(b);
  for (TDomNode* target : {static_cast<TDomNode*>(f), static_cast<TDomNode*>(b)}) {
    EXPECT_THROW(target->AppendChild(f), EHierarchy_Request_Err);
    EXPECT_THROW(target->InsertBefore(f, nullptr), EHierarchy_Request_Err);
    EXPECT_EQ(Names(f), u"a,b");
  }
  EXPECT_THROW(f->ReplaceChild(f, a), EHierarchy_Request_Err);
  EXPECT_EQ(Names(f), u"a,b");
}

// Sets, replaces and removes entries at random while a vector of pairs mirrors them. Replacing
// keeps an entry's place, and a removed key set again goes to the end, which fixes the order
// expected of the handler calls later.
TEST_F(DomTreeReference, UserDataFollowsAKeyedList) {
  std::mt19937 rng(77);
  auto* node = El(u"n");
  std::vector<std::pair<String, TObject*>> model;
  std::vector<TObject> data(4);
  // Keys that differ only in case, or that hold a null character or an unpaired surrogate, must
  // each stay apart, so the lookup has to compare code units exactly.
  std::vector<String> keys = {u"", u"k", u"K", u"\u00e9", String(1, u'\0'), u"\xd800", u"k\u00e9"};
  std::vector<std::pair<String, int>> calls;  // key and data index of each handler call
  for (int round = 0; round < 3000; ++round) {
    const String& key = keys[rng() % keys.size()];
    int d = static_cast<int>(rng() % (data.size() + 2)) - 2;  // nil twice as often as each object
    TObject* obj = d < 0 ? nullptr : &data[d];
    auto it = std::find_if(model.begin(), model.end(), [&](auto& e) { return e.first == key; });
    TObject* wantOld = it == model.end() ? nullptr : it->second;
    if (obj) {
      if (it == model.end()) model.emplace_back(key, obj);
      else it->second = obj;
    } else if (it != model.end()) {
      model.erase(it);
    }
    TDomUserDataEvent handler = [&calls, &data](TDomOperationType op, const String& k, TObject* o, TDomNode*,
                                                TDomNode*) {
      // The list has to stay empty through the rounds: replacing or dropping an entry must not
      // report destruction, and the comparison at the end of the test would show it.
      if (op == OT_NODE_DESTROYED) calls.emplace_back(k, static_cast<int>(o - data.data()));
    };
    ASSERT_EQ(node->SetUserData(key, obj, handler), wantOld) << "round " << round;
    for (const String& k : keys) {
      auto m = std::find_if(model.begin(), model.end(), [&](auto& e) { return e.first == k; });
      ASSERT_EQ(node->GetUserData(k), m == model.end() ? nullptr : m->second) << "round " << round;
    }
  }
  std::vector<std::pair<String, int>> want;
  for (auto& [k, o] : model) want.emplace_back(k, static_cast<int>(o - data.data()));
  // A clone tells each handler once, in entry order, with the node and its copy,
  // and takes no user data along.
  std::vector<std::pair<String, int>> cloned;
  TDomNode* copy = nullptr;
  // Setting the same object under its existing key swaps the handler and leaves the entry order
  // alone.
  for (size_t i = 0; i < model.size(); ++i)
    node->SetUserData(model[i].first, model[i].second,
                      [&](TDomOperationType op, const String& k, TObject* o, TDomNode* src, TDomNode* dst) {
                        if (op == OT_NODE_CLONED) {
                          cloned.emplace_back(k, static_cast<int>(o - data.data()));
                          EXPECT_EQ(src, node);
                          copy = dst;
                        } else if (op == OT_NODE_DESTROYED) {
                          calls.emplace_back(k, static_cast<int>(o - data.data()));
                        }
                      });
  TDomNode* clone = node->CloneNode(true);
  EXPECT_EQ(cloned, want);
  if (!want.empty()) EXPECT_EQ(copy, clone);
  for (const String& k : keys) EXPECT_EQ(clone->GetUserData(k), nullptr);
  // Freeing the node calls each handler once, in entry order.
  delete node;
  EXPECT_EQ(calls, want);
}

// Normalize joins each run of adjacent text nodes into its first node, at
// every depth; CDATA sections, comments and empty lone texts stay as they are.
TEST_F(DomTreeReference, NormalizeJoinsRunsOfText) {
  std::mt19937 rng(6102);
  struct Want {
    TDomNodeType type;
    String data;
    bool charRef;
    std::vector<Want> children;
  };
  const std::vector<String> texts = {u"", u"a", u"b\u00e1", String(1, u'\0'), u"\xdc00"};
  std::function<void(TDomNode*, int, std::vector<Want>&)> grow = [&](TDomNode* parent, int depth,
                                                                      std::vector<Want>& want) {
    for (int i = static_cast<int>(rng() % 7); i > 0; --i) {
      // Elements are drawn only at depths 0 to 2, so the deepest lists, at depth 3, hold only
      // leaves and the recursion ends.
      int kind = static_cast<int>(rng() % (depth < 3 ? 5 : 4));
      String data = texts[rng() % texts.size()];
      if (kind <= 1) {  // text, twice as likely as the rest
        auto* t = Text(data.c_str());
        // A C string ends at its first null character, so the text made from c_str can lack data;
        // SetData puts in the full value.
        t->SetData(data);
        bool charRef = rng() % 3 == 0;
        t->SetCharRefGenerated(charRef);
        parent->AppendChild(t);
        // A text right after a text extends the previous entry, also when one of them is empty:
        // "a" then "a" gives one entry "aa", flagged if either piece was. Another kind of node
        // between them starts a new entry.
        if (!want.empty() && want.back().type == ntText_Node) {
          want.back().data += data;
          want.back().charRef = want.back().charRef || charRef;
        } else {
          want.push_back({ntText_Node, data, charRef, {}});
        }
      } else if (kind == 2) {
        auto* c = TDomCDATASection::Create(doc);
        c->SetData(data);
        parent->AppendChild(c);
        want.push_back({ntCDATA_Section_Node, data, false, {}});
      } else if (kind == 3) {
        auto* c = TDomComment::Create(doc);
        c->SetData(data);
        parent->AppendChild(c);
        want.push_back({ntComment_Node, data, false, {}});
      } else {
        auto* e = El(u"e");
        parent->AppendChild(e);
        want.push_back({ntElement_Node, {}, false, {}});
        // The child list lives inside the last entry of want. The recursion adds only below that
        // entry and want itself does not grow meanwhile, so the reference stays valid.
        grow(e, depth + 1, want.back().children);
      }
    }
  };
  std::function<void(TDomNode*, const std::vector<Want>&, const std::string&)> check =
      [&](TDomNode* parent, const std::vector<Want>& want, const std::string& where) {
        ASSERT_EQ(parent->ChildNodes()->Length(), static_cast<int>(want.size())) << where;
        TDomNode* c = parent->FirstChild();
        for (const Want& w : want) {
          ASSERT_EQ(c->NodeType(), w.type) << where;
          if (w.type == ntElement_Node) {
            check(c, w.children, where);
          } else {
            EXPECT_EQ(c->NodeValue(), w.data) << where;
            if (w.type == ntText_Node) EXPECT_EQ(static_cast<TDomText*>(c)->CharRefGenerated(), w.charRef) << where;
          }
          c = c->NextSibling();
        }
      };
  for (int round = 0; round < 400; ++round) {
    auto* root = El(u"root");
    std::vector<Want> want;
    grow(root, 0, want);
    if (rng() % 2) {
      root->Normalize();
    } else {  // through a fragment, which normalizes each child in turn
      auto* f = TDomDocumentFragment::Create(doc);
      f->AppendChild(root);
      f->Normalize();
    }
    check(root, want, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

}  // namespace dom_tree_ref
