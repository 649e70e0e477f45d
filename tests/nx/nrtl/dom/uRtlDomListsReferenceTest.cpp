// Element lists compared with a plain preorder walk, and attribute maps with an
// ordered list of attributes, over seeded random trees and operations.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "tests/nx/nrtl/DomTestSupport.h"

namespace dom_lists_ref {

// Visits the descendants of n in document order, each node before its children, and never n
// itself. The lists compared with it therefore must leave out their start element. The next
// sibling is read only after the callback and the recursion return, so a callback must not move or
// remove the node it is given.
void Walk(TDomNode* n, const std::function<void(TDomNode*)>& visit) {
  for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) {
    visit(c);
    Walk(c, visit);
  }
}

class DomListsReference : public DomFixture {
 protected:
  TDomElement* TElementNS() { return TDomElement::CreateNS(docNS, u"urn:e", u"e"); }
};

TEST_F(DomListsReference, ElementListsMatchAPreorderWalk) {
  // The seed is fixed and mt19937 yields the same sequence everywhere, so a round number in a
  // failure message leads back to the same tree. Adding or reordering a draw changes every later
  // round.
  std::mt19937 rng(6104);
  // Only the first three names are given to elements. The last two serve as queries: "*" matches
  // any element, and the accented name matches none.
  const std::vector<String> names = {u"a", u"b", u"p:a", u"*", u"\u00e1"};
  const std::vector<String> uris = {u"", u"urn:x", u"urn:y"};
  for (int round = 0; round < 300; ++round) {
    bool ns = rng() % 2;
    TDomCustomDocument* d = ns ? static_cast<TDomCustomDocument*>(docNS) : doc;
    auto make = [&]() -> TDomNode* {
      switch (rng() % 6) {
        case 0: return TDomComment::Create(d);
        case 1: {
          auto* t = NxCreate<TDomText>(d);
          t->SetData(u"t");
          return t;
        }
        default: {
          // Names come from a, b and p:a. In the plain document p:a becomes a, so a query for p:a
          // there must return an empty list.
          String name = names[rng() % 3 + (ns ? 0 : 0)];
          if (!ns) return TDomElement::Create(d, name == u"p:a" ? u"a" : name);
          String uri = uris[rng() % uris.size()];
          // A prefix without a namespace name is refused on construction, so the prefix is dropped
          // here to keep the element valid.
          if (uri.empty() && name == u"p:a") name = u"a";
          return TDomElement::CreateNS(d, uri, name);
        }
      }
    };
    TDomNode* root = ns ? TDomElement::CreateNS(d, u"urn:x", u"a") : TDomElement::Create(d, u"a");
    std::vector<TDomNode*> all = {root};
    for (int i = static_cast<int>(rng() % 25); i > 0; --i) {
      TDomNode* parent = all[rng() % all.size()];
      // Only elements take children. A draw that hits a comment or text still uses up its turn, so
      // a tree may end up smaller than the number drawn.
      if (parent->NodeType() != ntElement_Node) continue;
      all.push_back(parent->AppendChild(make()));
    }
    // Searching from an inner element checks that the list stops at that element's subtree instead
    // of covering the whole tree.
    TDomElement* start = static_cast<TDomElement*>(root);
    if (rng() % 3 == 0) {  // start somewhere inside
      TDomNode* inner = all[rng() % all.size()];
      if (inner->NodeType() == ntElement_Node) start = static_cast<TDomElement*>(inner);
    }
    TDomNodeList* list;
    std::vector<TDomNode*> want;
    String qn = names[rng() % names.size()];
    // A quarter of the queries use the wildcard. An empty namespace name is a real query, not a
    // wildcard, and matches only elements that have no namespace.
    String quri = rng() % 4 == 0 ? u"*" : uris[rng() % uris.size()];
    String qlocal = rng() % 4 == 0 ? u"*" : (rng() % 2 ? u"a" : u"b");
    if (!ns) {
      list = start->GetElementsByTagName(qn);
      // In the plain document the whole node name is compared.
      Walk(start, [&](TDomNode* n) {
        if (n->NodeType() == ntElement_Node && (qn == u"*" || n->NodeName() == qn)) want.push_back(n);
      });
    } else {
      list = start->GetElementsByTagNameNS(quri, qlocal);
      // Here namespace name and local part are compared separately and the prefix plays no part:
      // p:a and a, both in urn:x, both match the query urn:x with a.
      Walk(start, [&](TDomNode* n) {
        if (n->NodeType() == ntElement_Node && (quri == u"*" || n->NamespaceURI() == quri) &&
            (qlocal == u"*" || n->LocalName() == qlocal))
          want.push_back(n);
      });
    }
    ASSERT_EQ(list->Length(), static_cast<int>(want.size())) << round;
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(list->Item(static_cast<int>(i)), want[i]) << round;
    // Valid positions run from 0 to size - 1, so the size itself is the first one past the end.
    // For an empty list that is 0.
    for (int bad : {-1, INT_MIN, INT_MAX, static_cast<int>(want.size())}) EXPECT_EQ(list->Item(bad), nullptr);
    for (TDomNode* n : all) {
      auto at = std::find(want.begin(), want.end(), n);
      // Nodes outside the result must give -1: comments, text, elements that do not match, and the
      // start element itself.
      EXPECT_EQ(list->IndexOf(n), at == want.end() ? -1 : static_cast<int>(at - want.begin())) << round;
    }
    EXPECT_EQ(list->IndexOf(nullptr), -1);
    // Live: a new matching child at the end of the start element shows up.
    if (!ns && qn != u"p:a" && qn != u"\u00e1") {
      // The new child becomes the last node of the subtree in preorder, so it must take the index
      // that was one past the end. The same list object is asked again, without a new query. For
      // "*" any name will do, hence z.
      TDomNode* added = start->AppendChild(El(qn == u"*" ? u"z" : qn.c_str()));
      EXPECT_EQ(list->Length(), static_cast<int>(want.size()) + 1);
      EXPECT_EQ(list->Item(static_cast<int>(want.size())), added);
    }
  }
}

TEST_F(DomListsReference, AttributeMapMatchesAnOrderedList) {
  std::mt19937 rng(61041);
  const std::vector<String> names = {u"a", u"A", u"b", u"\u00e1", u"x:a"};
  auto* e = El(u"e");
  auto* otherOwner = El(u"o");
  TDomNamedNodeMap* map = e->Attributes();
  std::vector<TDomNode*> model;
  std::vector<TDomAttr*> pool;
  // Twelve attributes share five names, so each name has two or three candidates and a set often
  // meets a different attribute of the same name. Names differing only in case count as different.
  for (int i = 0; i < 12; ++i) pool.push_back(TDomAttr::Create(doc, names[i % names.size()], true));
  auto* other = new TDomDocument(impl);
  TDomAttr* foreign = TDomAttr::Create(other, u"a", true);
  TDomAttr* taken = TDomAttr::Create(doc, u"a", true);
  // This gives the attribute an owner other than e, which the in-use check below depends on.
  otherOwner->Attributes()->SetNamedItem(taken);
  auto find = [&](const String& name) {
    return std::find_if(model.begin(), model.end(), [&](TDomNode* n) { return n->NodeName() == name; });
  };
  for (int round = 0; round < 3000; ++round) {
    const String& name = names[rng() % names.size()];
    switch (rng() % 4) {
      case 0: {  // set
        TDomAttr* a = pool[rng() % pool.size()];
        bool elsewhere = a->OwnerElement() != nullptr && a->OwnerElement() != e;
        if (elsewhere) {
          ASSERT_THROW(map->SetNamedItem(a), EInuse_Err) << round;
          break;
        }
        // Three cases: a new name is appended and returns null; setting the attribute already
        // there changes nothing and returns null; another attribute of that name is removed, the
        // new one goes to the end, and the old one is returned. With [a1, b1], setting a2 gives
        // [b1, a2] and returns a1.
        auto old = find(a->NodeName());
        TDomNode* want = old == model.end() || *old == a ? nullptr : *old;
        if (old == model.end() || *old != a) {
          // The erase invalidates the iterator, so the expected return value has to be read from
          // it before this point.
          if (old != model.end()) model.erase(old);
          model.push_back(a);
        }
        ASSERT_EQ(map->SetNamedItem(a), want) << round;
        // A replaced attribute must lose its owner, otherwise setting it again in a later round
        // would be refused as in use.
        if (want) ASSERT_EQ(static_cast<TDomAttr*>(want)->OwnerElement(), nullptr);
        ASSERT_EQ(a->OwnerElement(), e);
        break;
      }
      case 1: {  // remove by name
        auto at = find(name);
        if (at == model.end()) {
          ASSERT_TRUE(RaisesWith<ENot_Found_Err>([&] { map->RemoveNamedItem(name); }, "Node not found error."));
        } else {
          TDomNode* want = *at;
          model.erase(at);
          ASSERT_EQ(map->RemoveNamedItem(name), want) << round;
          ASSERT_EQ(static_cast<TDomAttr*>(want)->OwnerElement(), nullptr);
        }
        break;
      }
      // Each of these calls must throw whatever the map holds at the time. The model stays
      // untouched, so the comparison after the switch also proves that a refused call changed
      // nothing.
      case 2:
        ASSERT_THROW(map->SetNamedItem(foreign), EWrong_Document_Err);
        ASSERT_THROW(map->SetNamedItem(taken), EInuse_Err);
        ASSERT_THROW(map->SetNamedItemNS(pool[0]), ENamespace_Err);
        ASSERT_THROW(map->GetNamedItemNS(u"", u"a"), ENamespace_Err);
        ASSERT_THROW(map->SetNamedItem(El(u"x")), EHierarchy_Request_Err);
        break;
      default: {
        auto at = find(name);
        ASSERT_EQ(map->GetNamedItem(name), at == model.end() ? nullptr : *at) << round;
        break;
      }
    }
    // The full contents are compared after every round, so a wrong order or a stale entry is
    // reported in the round that caused it.
    ASSERT_EQ(map->Length(), static_cast<int>(model.size())) << round;
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(map->Item(static_cast<int>(i)), model[i]) << round;
    ASSERT_EQ(map->Item(INT_MIN), nullptr);
    ASSERT_EQ(map->Item(INT_MAX), nullptr);
  }
}

// The namespace-aware map looks items up by namespace name and local part; a
// new prefix on the same pair replaces the old item.
TEST_F(DomListsReference, NamespaceAttributeMapMatchesAnOrderedList) {
  std::mt19937 rng(61042);
  const std::vector<std::pair<String, String>> names = {
      {u"", u"a"}, {u"urn:x", u"p:a"}, {u"urn:x", u"q:a"}, {u"urn:y", u"p:a"}, {u"urn:x", u"p:\u00e1"}, {u"", u"A"}};
  auto* e = TElementNS();
  TDomNamedNodeMap* map = e->Attributes();
  std::vector<TDomNode*> model;
  std::vector<TDomAttr*> pool;
  // Each of the six names is used twice. p:a and q:a in urn:x share one key, so four attributes
  // compete for a single place, while p:a in urn:y has the same node name but a key of its own.
  // The map can hold at most five items.
  for (int i = 0; i < 12; ++i)
    pool.push_back(TDomAttr::CreateNS(docNS, names[i % names.size()].first, names[i % names.size()].second, true));
  auto find = [&](const String& uri, const String& local) {
    return std::find_if(model.begin(), model.end(),
                        [&](TDomNode* n) { return n->NamespaceURI() == uri && n->LocalName() == local; });
  };
  for (int round = 0; round < 3000; ++round) {
    TDomAttr* a = pool[rng() % pool.size()];
    // The drawn attribute only supplies the key. The item found under it may be another attribute,
    // for example the one named q:a when p:a was drawn.
    String uri = a->NamespaceURI(), local = a->LocalName();
    switch (rng() % 3) {
      case 0: {
        auto old = find(uri, local);
        // Setting q:a while p:a of urn:x is present returns p:a and puts q:a at the end, as the
        // key ignores the prefix.
        TDomNode* want = old == model.end() || *old == a ? nullptr : *old;
        if (old == model.end() || *old != a) {
          if (old != model.end()) model.erase(old);
          model.push_back(a);
        }
        ASSERT_EQ(map->SetNamedItemNS(a), want) << round;
        break;
      }
      case 1: {
        auto at = find(uri, local);
        if (at == model.end()) {
          ASSERT_THROW(map->RemoveNamedItemNS(uri, local), ENot_Found_Err) << round;
        } else {
          TDomNode* want = *at;
          model.erase(at);
          ASSERT_EQ(map->RemoveNamedItemNS(uri, local), want) << round;
        }
        break;
      }
      default: {
        auto at = find(uri, local);
        ASSERT_EQ(map->GetNamedItemNS(uri, local), at == model.end() ? nullptr : *at) << round;
        // Calls by plain name are refused on this map whether or not the item is present, the
        // mirror image of the plain map refusing the NS calls.
        ASSERT_THROW(map->GetNamedItem(a->NodeName()), ENamespace_Err);
        ASSERT_THROW(map->SetNamedItem(a), ENamespace_Err);
        break;
      }
    }
    ASSERT_EQ(map->Length(), static_cast<int>(model.size())) << round;
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(map->Item(static_cast<int>(i)), model[i]) << round;
  }
}

}  // namespace dom_lists_ref
