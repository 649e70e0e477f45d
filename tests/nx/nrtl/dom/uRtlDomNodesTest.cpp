#include "nx/nrtl/dom/uRtlDomNodes.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <thread>

#include "tests/nx/nrtl/DomTestSupport.h"
#include "tests/nx/nrtl/XmlParseSupport.h"
#include "platform/runtime/OwnedPtr.h"

namespace {

using DomNodes = DomFixture;

// ---------------------------------------------------------------------------
// Tree mutation

TEST_F(DomNodes, MutationChecksRaiseTheirClassAndText) {
  TDomElement* root = El(u"root");
  TDomElement* child = El(u"child");
  root->AppendChild(child);
  TDomElement* stranger = El(u"stranger");
  TDomElement* foreign = TDomElement::Create(new TDomDocument(impl), u"foreign");
  auto* doctype = NxCreate<TDomDocumentTypeDecl>(doc, u"root", u"", u"", u"");
  auto* ref = NxCreate<TDomEntityReference>(doc, u"ent");

  EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { child->AppendChild(root); }, "EHierarchy request error."));
  EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { root->AppendChild(root); }, "EHierarchy request error."));
  EXPECT_TRUE(
      RaisesWith<EHierarchy_Request_Err>([&] { root->InsertBefore(child, child); }, "EHierarchy request error."));
  EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>(
      [&] { root->AppendChild(doctype); },
      "Nodes of type TDomDocumentTypeDecl are not allowed as children of nodes of type TDomElement"));
  EXPECT_TRUE(RaisesWith<EWrong_Document_Err>([&] { root->AppendChild(foreign); }, "Wrong document."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { root->AppendChild(nullptr); }, "Node not specified."));
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { root->InsertBefore(stranger, El(u"x")); }, "Node not found."));
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { root->RemoveChild(stranger); }, "Node not found."));
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { root->ReplaceChild(stranger, El(u"x")); }, "Node not found."));
  EXPECT_TRUE(
      RaisesWith<ENo_Modification_Allowed_Err>([&] { ref->AppendChild(stranger); }, "No modification allowed."));
  EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>(
      [&] { root->AppendChild(NxCreate<TDomText>(doc)->AppendChild(El(u"x"))); },
      "Nodes of type TDomElement are not allowed as children of nodes of type TDomText"));
  // a failed check leaves the tree as it was
  EXPECT_EQ(Names(root), u"child");
  EXPECT_EQ(stranger->ParentNode(), nullptr);
}

TEST_F(DomNodes, ReadOnlyParentsRefuseChangesAndMoves) {
  auto* ref = NxCreate<TDomEntityReference>(doc, u"ent");
  TDomText* inside = Text(u"x");
  doc->ValidationAgent()->FillEntityReference(ref, {inside});
  EXPECT_TRUE(ref->IsReadonly());
  EXPECT_TRUE(inside->IsReadonly());
  TDomElement* other = El(u"other");
  EXPECT_TRUE(
      RaisesWith<ENo_Modification_Allowed_Err>([&] { other->AppendChild(inside); }, "No modification allowed."));
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { ref->RemoveChild(inside); }, "No modification allowed."));
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { ref->Clear(); }, "No modification allowed."));
  EXPECT_TRUE(
      RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->AppendData(u"y"); }, "No modification allowed error."));
  EXPECT_TRUE(
      RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->SetNodeValue(u"y"); }, "No modification allowed error."));
  EXPECT_EQ(inside->ParentNode(), ref);
}

TEST_F(DomNodes, AppendMovesAndNotifies) {
  TDomElement* a = El(u"a");
  TDomElement* b = El(u"b");
  TDomElement* x = El(u"x");
  TDomElement* y = El(u"y");
  a->AppendChild(x);
  a->AppendChild(y);
  std::vector<String> log;
  doc->OnNodeRemoving = [&](TObject*, TDomNode* n) { log.push_back(u"removing " + n->NodeName()); };
  doc->OnNodeInserted = [&](TObject*, TDomNode* n) { log.push_back(u"inserted " + n->NodeName()); };
  a->AppendChild(x);  // already a child: moves to the end
  EXPECT_EQ(Names(a), u"y,x");
  b->AppendChild(x);  // from another parent: no removing notification
  EXPECT_EQ(Names(a), u"y");
  EXPECT_EQ(Names(b), u"x");
  EXPECT_EQ(log, (std::vector<String>{u"inserted x", u"inserted x"}));
  EXPECT_EQ(x->PreviousSibling(), nullptr);
  EXPECT_EQ(y->NextSibling(), nullptr);
  EXPECT_TRUE(doc->Modified());
  // insert with a nil reference appends
  a->InsertBefore(El(u"z"), nullptr);
  EXPECT_EQ(Names(a), u"y,z");
}

TEST_F(DomNodes, ReplaceAndFragments) {
  TDomElement* p = El(u"p");
  TDomElement* x = El(u"x");
  TDomElement* old = El(u"old");
  p->AppendChild(x);
  p->AppendChild(old);
  p->AppendChild(El(u"last"));
  EXPECT_EQ(p->ReplaceChild(x, x), x);
  EXPECT_EQ(Names(p), u"x,old,last");

  auto makeFragment = [&] {
    auto* f = NxCreate<TDomDocumentFragment>(doc);
    for (const char16_t* n : {u"A", u"B", u"C"}) f->AppendChild(El(n));
    return f;
  };
  TDomDocumentFragment* f = makeFragment();
  EXPECT_EQ(p->ReplaceChild(f, old), old);
  EXPECT_EQ(Names(p), u"x,A,B,C,last");
  EXPECT_FALSE(f->HasChildNodes());
  EXPECT_EQ(old->ParentNode(), nullptr);

  f = makeFragment();
  EXPECT_EQ(p->AppendChild(f), f);
  EXPECT_EQ(Names(p), u"x,A,B,C,last,A,B,C");

  f = makeFragment();
  EXPECT_EQ(p->InsertBefore(f, x), f);
  EXPECT_EQ(Names(p), u"A,B,C,x,A,B,C,last,A,B,C");

  // an empty fragment removes the old child
  auto* empty = NxCreate<TDomDocumentFragment>(doc);
  EXPECT_EQ(p->ReplaceChild(empty, x), x);
  EXPECT_EQ(x->ParentNode(), nullptr);
  EXPECT_EQ(Names(p), u"A,B,C,A,B,C,last,A,B,C");
}

// A fragment inserted into itself, or into a node inside it, is refused before any of
// its children moves, whichever operation carries it.
TEST_F(DomNodes, AFragmentGoesNeitherIntoItselfNorBelowItself) {
  auto* f = NxCreate<TDomDocumentFragment>(doc);
  TDomElement* a = El(u"a");
  TDomElement* b = El(u"b");
  TDomElement* b1 = El(u"b1");
  f->AppendChild(a);
  f->AppendChild(b);
  b->AppendChild(b1);
  auto* empty = NxCreate<TDomDocumentFragment>(doc);
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"append to itself", [&] { f->AppendChild(f); }},
      {"insert into itself at the end", [&] { f->InsertBefore(f, nullptr); }},
      {"insert into itself before a child", [&] { f->InsertBefore(f, b); }},
      {"replace its own child", [&] { f->ReplaceChild(f, a); }},
      {"append to its child", [&] { b->AppendChild(f); }},
      {"append to its grandchild", [&] { b1->AppendChild(f); }},
      {"insert into its grandchild", [&] { b1->InsertBefore(f, nullptr); }},
      {"replace in its child", [&] { b->ReplaceChild(f, b1); }},
      {"an empty one into itself", [&] { empty->AppendChild(empty); }},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>(c.call, "EHierarchy request error.")) << c.what;
    EXPECT_EQ(Names(f), u"a,b") << c.what;
    EXPECT_EQ(Names(b), u"b1") << c.what;
    EXPECT_FALSE(b1->HasChildNodes()) << c.what;
  }
}

// A node that belongs to no document (a document type made for a new document) is not
// taken into an existing document: the document would free it while its maker still
// holds it.
TEST_F(DomNodes, ADocumentRefusesANodeOfNoOwner) {
  TDomElement* root = El(u"root");
  doc->AppendChild(root);
  TOwnedPtr<TDomDocumentTypeDecl> loose(TDomDocumentTypeDecl::Create(nullptr, u"root", u"", u"r.dtd", u""));
  TOwnedPtr<TDomElement> stray(TDomElement::Create(nullptr, u"stray"));
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"doctype appended", [&] { doc->AppendChild(loose.get()); }},
      {"doctype inserted", [&] { doc->InsertBefore(loose.get(), root); }},
      {"doctype in the root's place", [&] { doc->ReplaceChild(loose.get(), root); }},
      {"element in the root's place", [&] { doc->ReplaceChild(stray.get(), root); }},
      {"element into an element", [&] { root->AppendChild(stray.get()); }},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(RaisesWith<EWrong_Document_Err>(c.call, "Wrong document.")) << c.what;
    EXPECT_EQ(Names(doc), u"root") << c.what;
    EXPECT_EQ(loose->ParentNode(), nullptr) << c.what;
  }
  // the document itself is no node of another owner, but no child of its own either
  EXPECT_TRUE(nx_test::RaisesWithPart<EHierarchy_Request_Err>([&] { doc->AppendChild(doc); }, "not allowed"));
  // a document type of the document itself is taken
  doc->InsertBefore(TDomDocumentTypeDecl::Create(doc, u"root", u"", u"r.dtd", u""), root);
  EXPECT_EQ(Names(doc), u"root,root");
  EXPECT_EQ(doc->DoctypeDecl()->SystemId(), u"r.dtd");
}

TEST_F(DomNodes, RemoveDoesNotFreeAndFreeingFreesChildren) {
  TDomElement* p = El(u"p");
  TDomElement* c = El(u"c");
  p->AppendChild(c);
  c->AppendChild(Text(u"t"));
  int before = doc->OwnedCount();
  EXPECT_EQ(p->RemoveChild(c), c);
  EXPECT_EQ(doc->OwnedCount(), before);  // still owned by the document
  p->AppendChild(c);
  TObject::Free(p);
  EXPECT_EQ(doc->OwnedCount(), before - 3);
  // Clear frees the children and sends one clearing notification
  TDomElement* q = El(u"q");
  q->AppendChild(El(u"a"));
  q->AppendChild(El(u"b"));
  int clearing = 0;
  doc->OnNodeClearing = [&](TObject*, TDomNode* n) { clearing += n == q; };
  q->Clear();
  EXPECT_FALSE(q->HasChildNodes());
  EXPECT_EQ(clearing, 0);  // an element's clear removes its attributes instead of notifying
  auto* frag = NxCreate<TDomDocumentFragment>(doc);
  frag->AppendChild(El(u"a"));
  frag->Clear();
  EXPECT_EQ(clearing, 0);
  int fragClearing = 0;
  doc->OnNodeClearing = [&](TObject*, TDomNode* n) { fragClearing += n == frag; };
  frag->AppendChild(El(u"b"));
  frag->Clear();
  EXPECT_EQ(fragClearing, 1);
}

// ---------------------------------------------------------------------------
// Values, cloning and user data

TEST_F(DomNodes, NodeValuePieces) {
  TDomText* t = Text(u"");
  for (const char16_t* p : {u"a", u"b", u"c"}) t->AppendData(p);
  EXPECT_EQ(t->NodeValue(), u"abc");
  t->AppendData(u"d");
  EXPECT_EQ(t->Data(), u"abcd");
  t->SetNodeValue(u"x");
  EXPECT_EQ(t->NodeValue(), u"x");
  t->AppendData(u"y");
  EXPECT_EQ(t->NodeValue(), u"xy");
  // elements, entity references, fragments and doctypes ignore node value writes
  TDomElement* e = El(u"e");
  e->SetNodeValue(u"v");
  EXPECT_EQ(e->NodeValue(), u"");
}

class Data : public TObject {};

TEST_F(DomNodes, UserDataAndHandlers) {
  Data d1, d2;
  std::vector<std::tuple<TDomOperationType, String, TObject*, TDomNode*, TDomNode*>> calls;
  auto handler = [&](TDomOperationType op, const String& key, TObject* data, TDomNode* src, TDomNode* dst) {
    calls.emplace_back(op, key, data, src, dst);
  };
  TDomElement* e = El(u"e");
  EXPECT_EQ(e->SetUserData(u"k", &d1, handler), nullptr);
  EXPECT_EQ(e->SetUserData(u"k", &d2, handler), &d1);
  EXPECT_EQ(e->GetUserData(u"k"), &d2);
  EXPECT_EQ(e->GetUserData(u"K"), nullptr);
  EXPECT_EQ(e->SetUserData(u"other", nullptr, nullptr), nullptr);
  EXPECT_EQ(e->SetUserData(u"k", nullptr, nullptr), &d2);
  EXPECT_FALSE(e->HasUserData());  // removing the last entry frees the lists

  e->SetUserData(u"a", &d1, handler);
  e->SetUserData(u"b", &d2, nullptr);
  TDomNode* copy = e->CloneNode(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<0>(calls[0]), OT_NODE_CLONED);
  EXPECT_EQ(std::get<3>(calls[0]), e);
  EXPECT_EQ(std::get<4>(calls[0]), copy);
  EXPECT_FALSE(copy->HasUserData());  // user data is not copied
  calls.clear();
  TObject::Free(e);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<0>(calls[0]), OT_NODE_DESTROYED);
  EXPECT_EQ(std::get<1>(calls[0]), u"a");
  EXPECT_EQ(std::get<3>(calls[0]), nullptr);
  EXPECT_EQ(std::get<4>(calls[0]), nullptr);
}

// ---------------------------------------------------------------------------
// Node lists and named node maps

TEST_F(DomNodes, ElementListsAreLive) {
  TDomElement* e = El(u"a");
  TDomNodeList* all = e->GetElementsByTagName(u"*");
  TDomNodeList* as = e->GetElementsByTagName(u"a");
  EXPECT_EQ(e->GetElementsByTagName(u"a"), as);  // cached
  EXPECT_EQ(all->Length(), 0);
  TDomElement* b = El(u"b");
  TDomElement* innerA = El(u"a");
  e->AppendChild(El(u"a"));
  e->AppendChild(b);
  b->AppendChild(innerA);
  e->AppendChild(Text(u"t"));
  e->AppendChild(El(u"c"));
  EXPECT_EQ(all->Length(), 4);
  String order;
  for (int i = 0; i < all->Length(); ++i) order += all->Item(i)->NodeName();
  EXPECT_EQ(order, u"abac");
  EXPECT_EQ(as->Length(), 2);  // e itself is never counted
  EXPECT_EQ(as->Item(1), innerA);
  EXPECT_EQ(as->IndexOf(innerA), 1);
  EXPECT_EQ(all->Item(-1), nullptr);
  EXPECT_EQ(all->Item(4), nullptr);
  EXPECT_EQ(all->IndexOf(e), -1);
  EXPECT_EQ(all->IndexOf(nullptr), -1);

  // the child list is a live view too
  TDomNodeList* kids = e->ChildNodes();
  EXPECT_EQ(kids->Length(), 4);
  EXPECT_EQ(kids->Item(1), b);
  EXPECT_EQ(kids->IndexOf(b), 1);
  e->RemoveChild(b);
  EXPECT_EQ(kids->Length(), 3);
  EXPECT_EQ(as->Length(), 1);

  TDomElement* n = TDomElement::CreateNS(docNS, u"urn:x", u"p:r");
  n->AppendChild(TDomElement::CreateNS(docNS, u"urn:x", u"p:i"));
  n->AppendChild(TDomElement::CreateNS(docNS, u"urn:y", u"i"));
  EXPECT_EQ(n->GetElementsByTagNameNS(u"urn:x", u"i")->Length(), 1);
  EXPECT_EQ(n->GetElementsByTagNameNS(u"*", u"i")->Length(), 2);
  EXPECT_EQ(n->GetElementsByTagNameNS(u"urn:y", u"*")->Length(), 1);
}

TEST_F(DomNodes, NamedNodeMapRules) {
  TDomElement* e = El(u"e");
  TDomNamedNodeMap* m = e->Attributes();
  TDomAttr* a = TDomAttr::Create(doc, u"a", true);
  EXPECT_EQ(m->SetNamedItem(a), nullptr);
  EXPECT_EQ(m->SetNamedItem(a), nullptr);  // same node again: no change
  EXPECT_EQ(m->Length(), 1);
  EXPECT_EQ(a->OwnerElement(), e);
  m->SetNamedItem(TDomAttr::Create(doc, u"b", true));
  TDomAttr* a2 = TDomAttr::Create(doc, u"a", true);
  EXPECT_EQ(m->SetNamedItem(a2), a);  // replaced, the new one at the end
  EXPECT_EQ(a->OwnerElement(), nullptr);
  EXPECT_EQ(m->Item(1), a2);
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { m->RemoveNamedItem(u"zz"); }, "Node not found error."));
  EXPECT_EQ(m->RemoveNamedItem(u"b")->NodeName(), u"b");

  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { m->GetNamedItemNS(u"", u"a"); }, "Namespace error."));
  TDomElement* ns = TDomElement::CreateNS(docNS, u"", u"ns");
  EXPECT_TRUE(RaisesWith<ENamespace_Err>(
      [&] { ns->Attributes()->SetNamedItem(TDomAttr::CreateNS(docNS, u"", u"x", true)); }, "Namespace error."));

  TDomElement* other = El(u"other");
  EXPECT_TRUE(RaisesWith<EInuse_Err>([&] { other->SetAttributeNode(a2); }, "Inuse attribute error."));
  EXPECT_TRUE(RaisesWith<EWrong_Document_Err>(
      [&] { m->SetNamedItem(TDomAttr::Create(new TDomDocument(impl), u"w", true)); }, "Wrong document error."));
  EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { m->SetNamedItem(El(u"el")); }, "Hierarchy request error."));
  TDomElement* child = El(u"c");
  e->AppendChild(child);
  TDomNamedNodeMap anything(e, nullptr, SHOW_ALL, false);
  TDomNodeListing items;
  TDomNamedNodeMap loose(e, &items, SHOW_ALL, false);
  EXPECT_TRUE(RaisesWith<EInuse_Err>([&] { loose.SetNamedItem(child); }, "Inuse node error."));
  TDomNodeListing none;
  TDomNamedNodeMap closed(e, &none, 0, false);
  EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { closed.SetNamedItem(El(u"z")); }, "Hierarchy request error."));
}

// ---------------------------------------------------------------------------
// Navigation and queries

TEST_F(DomNodes, FindersCompareExactly) {
  TDomElement* p = El(u"p");
  p->AppendChild(Text(u"t"));
  TDomElement* item = El(u"item");
  p->AppendChild(item);
  p->AppendChild(El(u"other"));
  p->AppendChild(Text(u"u"));
  EXPECT_EQ(p->GetFirstChildElement(u"item"), item);
  EXPECT_EQ(p->GetFirstChildElement(u"Item"), nullptr);
  EXPECT_EQ(p->FindFirstChildElement(), item);
  EXPECT_EQ(p->FindLastChildElement()->NodeName(), u"other");
  EXPECT_EQ(item->FindNextSiblingElement()->NodeName(), u"other");
  EXPECT_EQ(item->FindPreviousSiblingElement(), nullptr);
  EXPECT_EQ(item->GetParentElement(u"p"), p);
  EXPECT_EQ(item->FindParentElement(), p);
  EXPECT_EQ(p->GetLastChildElement(u"item"), item);
  TDomElement* ns = TDomElement::CreateNS(docNS, u"urn:a", u"a:r");
  TDomElement* nsChild = TDomElement::CreateNS(docNS, u"urn:a", u"b:k");
  ns->AppendChild(nsChild);
  EXPECT_EQ(ns->GetFirstChildElementNS(u"urn:a", u"k"), nsChild);
  EXPECT_EQ(nsChild->GetParentElementNS(u"urn:a", u"r"), ns);
}

TEST_F(DomNodes, AbsoluteIndexAndLevel) {
  auto* comment = NxCreate<TDomComment>(doc);
  TDomElement* root = El(u"root");
  TDomElement* first = El(u"first");
  doc->AppendChild(comment);
  doc->AppendChild(root);
  root->AppendChild(first);
  root->AppendChild(El(u"second"));
  EXPECT_EQ(doc->AbsoluteIndex(), 0);
  EXPECT_EQ(comment->AbsoluteIndex(), 1);
  EXPECT_EQ(root->AbsoluteIndex(), 2);
  EXPECT_EQ(first->AbsoluteIndex(), 3);
  EXPECT_EQ(root->LastChild()->AbsoluteIndex(), 4);
  EXPECT_EQ(doc->Level(), 0);
  EXPECT_EQ(root->Level(), 1);
  EXPECT_EQ(first->Level(), 2);
  TDomElement* detached = El(u"d");
  detached->AppendChild(El(u"dc"));
  EXPECT_EQ(detached->AbsoluteIndex(), -1);
  EXPECT_EQ(detached->FirstChild()->AbsoluteIndex(), -1);
  EXPECT_EQ(detached->Level(), -1);
  EXPECT_EQ(detached->FirstChild()->Level(), 0);
  auto* frag = NxCreate<TDomDocumentFragment>(doc);
  frag->AppendChild(El(u"fc"));
  EXPECT_EQ(frag->AbsoluteIndex(), -1);
  EXPECT_EQ(frag->FirstChild()->AbsoluteIndex(), -1);
  EXPECT_EQ(frag->Level(), -1);
  EXPECT_EQ(frag->FirstChild()->Level(), 0);
  root->SetAttribute(u"a", u"v");
  EXPECT_EQ(root->GetAttributeNode(u"a")->AbsoluteIndex(), -1);
}

TEST_F(DomNodes, DocumentPositionBits) {
  TDomElement* root = El(u"root");
  doc->AppendChild(root);
  TDomElement* a = El(u"a");
  TDomElement* b = El(u"b");
  TDomElement* a1 = El(u"a1");
  root->AppendChild(a);
  root->AppendChild(b);
  a->AppendChild(a1);
  TDomAttr* x = root->SetAttribute(u"x", u"1");
  TDomAttr* y = root->SetAttribute(u"y", u"2");
  TDomElement* foreign = TDomElement::Create(new TDomDocument(impl), u"f");
  TDomXPathNamespace ns1(nullptr, root, u"urn:a", u"a");
  TDomXPathNamespace ns2(nullptr, root, u"urn:b", u"b");

  struct Case {
    TDomNode* self;
    TDomNode* other;
    TDomDocumentPosition expected;
  } cases[] = {
      {a, a, 0x48},      {a1, root, 0x22}, {root, a1, 0x11},   {a, b, 0x10},     {b, a1, 0x20},
      {a, foreign, 0x04}, {x, y, 0x08},     {x, a, 0x10},       {a, x, 0x20},     {root, x, 0x11},
      {x, root, 0x22},   {&ns1, x, 0x10},  {x, &ns1, 0x20},    {&ns1, &ns2, 0x08}, {a1, x, 0x20},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.self->CompareDocumentPosition(c.other), c.expected)
        << StringToUtf8(c.self->NodeName()) << " vs " << StringToUtf8(c.other->NodeName());
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { a->CompareDocumentPosition(nullptr); }, "Not supported error."));
}

TEST_F(DomNodes, TextValues) {
  TDomElement* e = El(u"e");
  e->AppendChild(Text(u"a"));
  auto* c = NxCreate<TDomComment>(doc);
  c->SetData(u"x");
  e->AppendChild(c);
  auto* cd = NxCreate<TDomCDATASection>(doc);
  cd->SetData(u"b");
  e->AppendChild(cd);
  auto* pi = NxCreate<TDomProcessingInstruction>(doc, u"pi");
  pi->SetData(u"data");
  e->AppendChild(pi);
  e->SetAttribute(u"attr", u"not counted");
  EXPECT_EQ(e->TextContent(), u"ab");
  EXPECT_EQ(e->XPathStringValue(), u"ab");
  EXPECT_EQ(cd->XPathStringValue(), u"b");
  EXPECT_EQ(pi->TextContent(), u"data");
  EXPECT_EQ(doc->XPathStringValue(), u"");
  EXPECT_EQ(doc->TextContent(), u"");
  doc->AppendChild(e);
  EXPECT_EQ(doc->XPathStringValue(), u"ab");
}

TEST_F(DomNodes, BaseUriAndLanguage) {
  doc->SetDocumentUri(u"http://example.org/dir/doc.xml");
  EXPECT_EQ(doc->BaseUri(), u"http://example.org/dir/doc.xml");
  TDomElement* root = El(u"root");
  doc->AppendChild(root);
  EXPECT_EQ(root->BaseUri(), u"http://example.org/dir/doc.xml");
  TDomElement* sub = El(u"sub");
  root->AppendChild(sub);
  sub->SetAttribute(u"xml:base", u"sub/x.xml");
  EXPECT_EQ(sub->BaseUri(), u"http://example.org/dir/sub/x.xml");
  EXPECT_EQ(sub->GetAttributeNode(u"xml:base")->BaseUri(), u"http://example.org/dir/doc.xml");
  TDomElement* abs = El(u"abs");
  sub->AppendChild(abs);
  abs->SetAttribute(u"xml:base", u"ftp://host/a/");
  EXPECT_EQ(abs->BaseUri(), u"ftp://host/a/");
  TDomText* t = Text(u"t");
  abs->AppendChild(t);
  EXPECT_EQ(t->BaseUri(), u"ftp://host/a/");

  TDomDocument* plain = new TDomDocument(impl);
  plain->SetDocumentUri(u"dir/doc.xml");  // relative: no base URI
  EXPECT_EQ(plain->BaseUri(), u"");
  TDomElement* lone = TDomElement::Create(plain, u"lone");
  plain->AppendChild(lone);
  EXPECT_EQ(lone->BaseUri(), u"");

  root->SetAttribute(u"xml:lang", u"cs");
  EXPECT_EQ(t->Language(), u"cs");
  EXPECT_EQ(sub->GetAttributeNode(u"xml:base")->Language(), u"cs");
  TDomElement* nsRoot = TDomElement::CreateNS(docNS, u"", u"r");
  nsRoot->SetAttributeNS(XML_NAMESPACE_URI, u"xml:lang", u"sk");
  TDomElement* nsChild = TDomElement::CreateNS(docNS, u"", u"c");
  nsRoot->AppendChild(nsChild);
  EXPECT_EQ(nsChild->Language(), u"sk");
}

TEST_F(DomNodes, NamespaceLookups) {
  TDomElement* root = TDomElement::CreateNS(docNS, u"", u"root");
  root->SetAttributeNS(XMLNS_NAMESPACE_URI, u"xmlns:p", u"urn:p");
  root->SetAttributeNS(XMLNS_NAMESPACE_URI, u"xmlns", u"urn:default");
  TDomElement* child = TDomElement::CreateNS(docNS, u"urn:p", u"p:child");
  root->AppendChild(child);
  TDomAttr* attr = child->SetAttributeNS(u"", u"plain", u"v");
  EXPECT_EQ(child->LookupNamespaceURI(u"p"), u"urn:p");
  EXPECT_EQ(child->LookupNamespaceURI(u""), u"urn:default");
  EXPECT_EQ(child->LookupNamespaceURI(u"xml"), XML_NAMESPACE_URI);
  EXPECT_EQ(child->LookupNamespaceURI(u"q"), u"");
  EXPECT_EQ(attr->LookupNamespaceURI(u"p"), u"urn:p");
  EXPECT_EQ(attr->LookupNamespaceURI(u""), u"");
  EXPECT_TRUE(child->HasNamespaceURI(u"p"));
  EXPECT_TRUE(child->HasNamespaceURI(u"xmlns"));
  EXPECT_FALSE(child->HasNamespaceURI(u"q"));
  TDomText* t = NxCreate<TDomText>(docNS);
  EXPECT_EQ(t->LookupNamespaceURI(u"xmlns"), XMLNS_NAMESPACE_URI);
  EXPECT_FALSE(t->HasNamespaceURI(u"p"));
  // plain attributes find default declarations only
  TDomElement* plain = El(u"plain");
  plain->SetAttribute(u"xmlns", u"urn:d");
  plain->SetAttribute(u"xmlns:p", u"urn:p");
  EXPECT_EQ(plain->LookupNamespaceURI(u""), u"urn:d");
  EXPECT_EQ(plain->LookupNamespaceURI(u"p"), u"");
}

// ---------------------------------------------------------------------------
// Character data and the other node kinds

TEST_F(DomNodes, CharacterDataOffsets) {
  struct Case {
    int offset, count;
    const char16_t* expected;  // nullptr: EIndex_Size_Err
  } substrings[] = {{2, 10, u"cdef"}, {6, 0, u""}, {7, 0, nullptr}, {0, -1, nullptr}, {-1, 1, nullptr}, {0, 2, u"ab"}};
  TDomText* t = Text(u"abcdef");
  for (const auto& c : substrings) {
    if (c.expected)
      EXPECT_EQ(t->SubstringData(c.offset, c.count), c.expected);
    else
      EXPECT_TRUE(RaisesWith<EIndex_Size_Err>([&] { t->SubstringData(c.offset, c.count); }, "Index size error."));
  }
  struct Edit {
    std::function<void(TDomCharacterData*)> run;
    const char16_t* expected;
  } edits[] = {
      {[](TDomCharacterData* d) { d->DeleteData(1, 100); }, u"a"},
      {[](TDomCharacterData* d) { d->InsertData(6, u"x"); }, u"abcdefx"},
      {[](TDomCharacterData* d) { d->ReplaceData(2, 2, u"XY"); }, u"abXYef"},
      {[](TDomCharacterData* d) { d->InsertData(0, u"<"); }, u"<abcdef"},
  };
  int notified = 0;
  doc->OnCharacterDataModified = [&](TObject*, TDomNode*) { ++notified; };
  for (const auto& e : edits) {
    TDomText* x = Text(u"abcdef");
    notified = 0;
    e.run(x);
    EXPECT_EQ(x->Data(), e.expected);
    EXPECT_EQ(notified, 1);
  }
  EXPECT_TRUE(RaisesWith<EIndex_Size_Err>([&] { t->ReplaceData(7, 0, u""); }, "Index size error."));
  notified = 0;
  t->AppendData(u"g");  // no notification on append
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(t->Length(), 7);
}

TEST_F(DomNodes, SplitText) {
  TDomElement* p = El(u"p");
  TDomText* t = Text(u"hello");
  p->AppendChild(t);
  p->AppendChild(El(u"after"));
  t->SetCharRefGenerated(true);
  TDomText* rest = t->SplitText(2);
  EXPECT_EQ(t->Data(), u"he");
  EXPECT_EQ(rest->Data(), u"llo");
  EXPECT_TRUE(rest->CharRefGenerated());
  EXPECT_EQ(Names(p), u"he,llo,after");
  TDomText* all = t->SplitText(0);
  EXPECT_EQ(t->Data(), u"");
  EXPECT_EQ(all->Data(), u"he");
  TDomText* empty = rest->SplitText(3);
  EXPECT_EQ(empty->Data(), u"");
  EXPECT_TRUE(RaisesWith<EIndex_Size_Err>([&] { rest->SplitText(4); }, "Index size error."));
  auto* cdata = NxCreate<TDomCDATASection>(doc);
  cdata->SetData(u"ab");
  TDomText* cdRest = cdata->SplitText(1);
  EXPECT_EQ(cdRest->NodeType(), ntCDATA_Section_Node);
  EXPECT_EQ(cdRest->ParentNode(), nullptr);  // a detached node stays detached
}

// Inside an expanded entity reference the read-only refusal comes before any index check.
TEST_F(DomNodes, ReadOnlyCharacterDataRefusesBeforeCheckingIndexes) {
  auto* ref = NxCreate<TDomEntityReference>(doc, u"ent");
  TDomText* inside = Text(u"abc");
  auto* pi = NxCreate<TDomProcessingInstruction>(doc, u"tgt");
  auto* comment = NxCreate<TDomComment>(doc);
  doc->ValidationAgent()->FillEntityReference(ref, {inside, pi, comment});
  ASSERT_TRUE(inside->IsReadonly());
  const char* msg = "No modification allowed error.";
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->SplitText(-1); }, msg));
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->SplitText(1); }, msg));
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->ReplaceData(-1, 0, u"x"); }, msg));
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->DeleteData(9, 1); }, msg));
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->InsertData(0, u"x"); }, msg));
  EXPECT_TRUE(RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->AppendData(u"x"); }, msg));
  EXPECT_ANY_THROW(inside->SetData(u"x"));
  EXPECT_ANY_THROW(pi->SetData(u"x"));
  EXPECT_ANY_THROW(comment->SetData(u"x"));
  EXPECT_EQ(inside->Data(), u"abc");
  EXPECT_EQ(inside->SubstringData(1, 5), u"bc");  // reading is allowed
  // Writing the value of a doctype, an entity reference or a fragment does nothing.
  ref->SetNodeValue(u"x");
  EXPECT_EQ(ref->NodeValue(), u"");
}

// Writing data tells the document and the implementation and marks the document modified;
// a split places the new node right after its old one.
TEST_F(DomNodes, DataModificationsAreToldAndSplitsPlaced) {
  int notified = 0;
  TDomNode* last = nullptr;
  doc->OnCharacterDataModified = [&](TObject*, TDomNode* n) {
    ++notified;
    last = n;
  };
  int implNotified = 0;
  impl->OnCharacterDataModified = [&](TObject*, TDomNode*) { ++implNotified; };
  auto* pi = NxCreate<TDomProcessingInstruction>(doc, u"t");
  doc->SetModified(false);
  pi->SetData(u"d");
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(implNotified, 1);
  doc->SetModified(false);
  Text(u"q")->ReplaceData(0, 1, u"r");
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(implNotified, 3);
  EXPECT_EQ(last->NodeType(), ntText_Node);
  notified = 0;
  EXPECT_EQ(pi->Data(), u"d");
  auto* c = NxCreate<TDomComment>(doc);
  c->SetData(u"a -- b");  // not checked
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(last, c);
  EXPECT_EQ(c->Data(), u"a -- b");
  // A split of the last child appends the new node after it.
  TDomElement* p = El(u"p");
  TDomText* t = Text(u"hello");
  p->AppendChild(El(u"before"));
  p->AppendChild(t);
  notified = 0;
  TDomText* rest = t->SplitText(5);
  EXPECT_EQ(Names(p), u"before,hello,");
  EXPECT_EQ(rest->OwnerDocument(), doc);
  EXPECT_EQ(t->NextSibling(), rest);
  EXPECT_FALSE(rest->CharRefGenerated());
  EXPECT_GE(notified, 1);
  // Failed operations leave the node unchanged.
  EXPECT_ANY_THROW(t->ReplaceData(6, 0, u"x"));
  EXPECT_ANY_THROW(t->ReplaceData(0, -1, u"x"));
  EXPECT_EQ(t->Data(), u"hello");
  EXPECT_EQ(t->Length(), 5);
  TDomText* pair = Text(u"a\U0001F600b");
  EXPECT_EQ(pair->Length(), 4);
  EXPECT_EQ(pair->SplitText(2)->Data(), u"\xDE00" u"b");
}

// The namespace node's accepted and refused prefixes, processing-instruction targets, and the
// node kinds whose value cannot be written.
TEST_F(DomNodes, NamespaceNodesTargetsAndFixedValues) {
  TDomElement* e = El(u"e");
  // Accepted.
  TDomXPathNamespace def(nullptr, e, u"urn:x", u"");
  EXPECT_EQ(def.Prefix(), u"");
  EXPECT_EQ(def.NamespaceURI(), u"urn:x");
  EXPECT_EQ(def.OwnerElement(), e);
  EXPECT_EQ(def.FirstChild(), nullptr);
  EXPECT_EQ(def.ParentNode(), nullptr);
  TDomXPathNamespace none(nullptr, nullptr, u"", u"");
  EXPECT_EQ(none.OwnerDocument(), nullptr);
  (void)none.LookupNamespaceURI(u"p");
  TDomXPathNamespace xmlnsOk(nullptr, e, XMLNS_NAMESPACE_URI, u"xmlns");
  EXPECT_EQ(xmlnsOk.ExpandedName(), u"xmlns");
  TDomXPathNamespace other(nullptr, e, XML_NAMESPACE_URI, u"p");
  EXPECT_TRUE(other.IsReadonly());
  // Refused.
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { TDomXPathNamespace n(nullptr, e, u"urn:x", u"a:b"); },
                                                 "Invalid character error."));
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { TDomXPathNamespace n(nullptr, e, XMLNS_NAMESPACE_URI, u"xml"); },
                                         "Namespace error."));
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { TDomXPathNamespace n(nullptr, e, u"", u"xmlns"); },
                                         "Namespace error."));
  // PI targets.
  for (const char16_t* bad : {u"xml", u"XML", u"xMl", u"", u"1a", u"a b"})
    EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { NxCreate<TDomProcessingInstruction>(doc, bad); },
                                                   "Invalid character error."));
  for (const char16_t* good : {u"xmlx", u"xm", u"a:b", u"\u010Dis"})
    EXPECT_EQ(NxCreate<TDomProcessingInstruction>(doc, good)->Target(), good);
  auto* dt = NxCreate<TDomDocumentTypeDecl>(doc, u"1 bad", u"", u"", u"");
  dt->SetNodeValue(u"x");
  EXPECT_EQ(dt->NodeValue(), u"");
  EXPECT_EQ(dt->IntSubsetStartByteNumber(), 0);
  EXPECT_EQ(dt->IntSubsetStartColumn(), 0);
  EXPECT_EQ(dt->IntSubsetStartCharNumber(), 0);
  auto* frag = NxCreate<TDomDocumentFragment>(doc);
  frag->AppendChild(El(u"x"));
  EXPECT_EQ(frag->AbsoluteIndex(), -1);
  EXPECT_EQ(frag->Level(), -1);
  // A text outside a TDomDocument.
  EXPECT_FALSE(Text(u"  ")->IsElementContentWhitespace());
  auto* nsText = NxCreate<TDomText>(docNS);
  nsText->SetData(u" ");
  EXPECT_FALSE(nsText->IsElementContentWhitespace());
}

// A namespace node stands in no child list: its position is under its owner element, before
// the attributes and the children.
TEST_F(DomNodes, NamespaceNodesStandUnderTheirElementBeforeTheAttributes) {
  TDomElement* root = El(u"root");
  TDomElement* e = El(u"e");
  root->AppendChild(e);
  e->SetAttribute(u"a", u"1");
  TDomNode* attr = e->Attributes()->GetNamedItem(u"a");
  ASSERT_NE(attr, nullptr);
  TDomElement* child = El(u"c");
  e->AppendChild(child);
  TDomXPathNamespace ns(nullptr, e, u"urn:x", u"p");
  TDomXPathNamespace ns2(nullptr, e, u"urn:y", u"q");
  TDomXPathNamespace lone(nullptr, nullptr, u"urn:x", u"p");
  EXPECT_EQ(ns.CompareDocumentPosition(attr), 0x10);
  EXPECT_EQ(attr->CompareDocumentPosition(&ns), 0x20);
  EXPECT_EQ(ns.CompareDocumentPosition(child), 0x10);
  EXPECT_EQ(child->CompareDocumentPosition(&ns), 0x20);
  EXPECT_EQ(ns.CompareDocumentPosition(e), 0x22);
  EXPECT_EQ(e->CompareDocumentPosition(&ns), 0x11);
  EXPECT_EQ(root->CompareDocumentPosition(&ns), 0x11);
  EXPECT_EQ(ns.CompareDocumentPosition(&ns2), 0x08);
  EXPECT_EQ(ns.CompareDocumentPosition(&ns), 0x48);
  EXPECT_EQ(lone.CompareDocumentPosition(e), 0x04);
  EXPECT_EQ(ns.AbsoluteIndex(), -1);
  EXPECT_EQ(ns.ParentNode(), nullptr);
  EXPECT_EQ(ns.NextSibling(), nullptr);
  EXPECT_EQ(ns.PreviousSibling(), nullptr);
  EXPECT_EQ(ns.TextContent(), u"");
  EXPECT_EQ(ns.XPathStringValue(), u"urn:x");
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { ns.CompareDocumentPosition(nullptr); }, "Not supported error."));
}

// A data change reaches the implementation also when the document's handler raises.
TEST_F(DomNodes, ImplementationToldAlsoWhenTheDocumentsHandlerRaises) {
  int implNotified = 0;
  impl->OnCharacterDataModified = [&](TObject*, TDomNode*) { ++implNotified; };
  doc->OnCharacterDataModified = [&](TObject*, TDomNode*) { throw Exception(u"handler"); };
  TDomText* t = NxCreate<TDomText>(doc);
  doc->SetModified(false);
  EXPECT_ANY_THROW(t->SetData(u"x"));
  EXPECT_EQ(implNotified, 1);
  EXPECT_TRUE(doc->Modified());
}

// A namespace node looks prefixes up through its owner element (its declarations), and
// without one by the base rule.
TEST_F(DomNodes, NamespaceNodeLooksUpThroughItsOwnerElement) {
  TDomElement* e = TDomElement::CreateNS(docNS, u"urn:p", u"p:e");
  docNS->AppendChild(e);
  TDomXPathNamespace ns(nullptr, e, u"urn:p", u"p");
  EXPECT_EQ(ns.LookupNamespaceURI(u"p"), e->LookupNamespaceURI(u"p"));
  e->SetAttributeNS(u"http://www.w3.org/2000/xmlns/", u"xmlns:q", u"urn:q");
  EXPECT_EQ(e->LookupNamespaceURI(u"q"), u"urn:q");
  EXPECT_EQ(ns.LookupNamespaceURI(u"q"), u"urn:q");
  TDomXPathNamespace lone(nullptr, nullptr, u"urn:p", u"p");
  EXPECT_EQ(lone.LookupNamespaceURI(u"p"), u"");
  EXPECT_EQ(lone.LookupNamespaceURI(u"xml"), XML_NAMESPACE_URI);
  EXPECT_EQ(ns.OwnerDocument(), docNS);
}

TEST_F(DomNodes, ConstructorChecks) {
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { NxCreate<TDomProcessingInstruction>(doc, u"XmL"); },
                                                 "Invalid character error."));
  EXPECT_EQ(NxCreate<TDomProcessingInstruction>(doc, u"xml-stylesheet")->NodeName(), u"xml-stylesheet");
  EXPECT_TRUE(
      RaisesWith<EInvalid_Character_Err>([&] { NxCreate<TDomEntityReference>(doc, u"1x"); }, "Invalid character error."));
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { El(u"a b"); }, "Invalid character error."));
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { TDomAttr::Create(doc, u"", true); }, "Invalid character error."));
  int owned = doc->OwnedCount();
  EXPECT_ANY_THROW(El(u"<"));
  EXPECT_EQ(doc->OwnedCount(), owned);  // nothing made

  // XPath namespace nodes
  TDomElement* e = El(u"e");
  TDomXPathNamespace ok(nullptr, e, XML_NAMESPACE_URI, u"xml");
  EXPECT_EQ(ok.NodeName(), u"#namespace");
  EXPECT_EQ(ok.NodeValue(), XML_NAMESPACE_URI);
  EXPECT_EQ(ok.LocalName(), u"xml");
  EXPECT_EQ(ok.OwnerDocument(), doc);
  EXPECT_TRUE(ok.IsReadonly());
  EXPECT_THROW(ok.OwnerSet<TDomDocument>(), EInvalidCast);
  struct Bad {
    const char16_t* uri;
    const char16_t* prefix;
    bool invalidChar;
  } bad[] = {{XML_NAMESPACE_URI.c_str(), u"xmlns", false},
             {u"", u"p", false},
             {u"urn:x", u"xml", false},
             {u"urn:x", u"1p", true}};
  for (const auto& b : bad) {
    if (b.invalidChar)
      EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { TDomXPathNamespace n(nullptr, e, b.uri, b.prefix); },
                                                     "Invalid character error."));
    else
      EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { TDomXPathNamespace n(nullptr, e, b.uri, b.prefix); },
                                             "Namespace error."));
  }

  auto* dt = NxCreate<TDomDocumentTypeDecl>(doc, u"html", u"pub", u"sys", u"<!ELEMENT a ANY>");
  EXPECT_EQ(dt->Name(), u"html");
  EXPECT_EQ(dt->PublicId(), u"pub");
  EXPECT_EQ(dt->SystemId(), u"sys");
  EXPECT_EQ(dt->InternalSubset(), u"<!ELEMENT a ANY>");
  EXPECT_EQ(dt->IntSubsetStartLine(), 1);
  EXPECT_EQ(NxCreate<TDomDocumentFragment>(doc)->NodeName(), u"#document-fragment");
}

// ---------------------------------------------------------------------------
// Elements and attributes

TEST_F(DomNodes, ElementAndAttributeNamespaceChecks) {
  struct Case {
    const char16_t* uri;
    const char16_t* qname;
    int expect;  // 0 ok, 1 ENamespace_Err, 2 EInvalid_Character_Err
  } cases[] = {
      {u"", u"a:b", 1},           {XMLNS_NAMESPACE_URI.c_str(), u"x", 1}, {u"urn:x", u"1a", 2},
      {XML_NAMESPACE_URI.c_str(), u"p:x", 1}, {u"urn:x", u"xml:x", 1},  {u"urn:x", u"xmlns:x", 1},
      {u"urn:x", u"a:b:c", 1},    {XML_NAMESPACE_URI.c_str(), u"xml:x", 0}, {u"urn:x", u"p:x", 0},
      {u"", u"x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.qname));
    auto make = [&] { TDomElement::CreateNS(docNS, c.uri, c.qname); };
    if (c.expect == 0)
      EXPECT_NO_THROW(make());
    else if (c.expect == 1)
      EXPECT_TRUE(RaisesWith<ENamespace_Err>(make, "Namespace error."));
    else
      EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>(make, "Invalid character error."));
  }
  struct Decl {
    bool ns;
    const char16_t* name;
    TDomXmlnsDeclType kind;
  } decls[] = {{false, u"xmlns:p", NSDT_PREFIXED}, {false, u"xmlns", NSDT_DEFAULT},    {false, u"xmlnsx", NSDT_NONE},
               {true, u"xmlns:p", NSDT_PREFIXED},  {true, u"xmlns", NSDT_DEFAULT},     {true, u"p:a", NSDT_NONE}};
  for (const auto& d : decls) {
    TDomAttr* a = d.ns ? TDomAttr::CreateNS(docNS, u"urn:any", d.name, true) : TDomAttr::Create(doc, d.name, true);
    EXPECT_EQ(a->IsXmlnsDecl(), d.kind) << StringToUtf8(d.name);
  }
  EXPECT_TRUE(
      RaisesWith<ENamespace_Err>([&] { TDomAttr::CreateNS(docNS, u"urn:x", u"xmlns:", true); }, "Namespace error."));
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { TDomAttr::CreateNS(docNS, u"urn:x", u"<", true); },
                                                 "Invalid character error."));
}

TEST_F(DomNodes, AttributeOperations) {
  TDomElement* e = El(u"e");
  std::vector<std::pair<TDomAttrChange, String>> log;
  doc->OnAttrModified = [&](TObject*, TDomNode*, TDomAttrChange c, TDomAttr* a) { log.emplace_back(c, a->Name()); };
  TDomAttr* a = e->SetAttribute(u"a", u"1");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(e->SetAttribute(u"a", u"2"), nullptr);
  EXPECT_EQ(e->GetAttributeLiteralValue(u"a"), u"2");
  EXPECT_EQ(log, (std::vector<std::pair<TDomAttrChange, String>>{{AC_ADDITION, u"a"}, {AC_MODIFICATION, u"a"}}));
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { e->RemoveAttribute(u"missing"); }, "Node not found error."));
  log.clear();
  EXPECT_EQ(e->SetAttributeNode(a), nullptr);  // already here: nothing happens
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(e->RemoveAttribute(u"a"), a);
  EXPECT_EQ(log.back().first, AC_REMOVAL);
  EXPECT_EQ(a->OwnerElement(), nullptr);
  EXPECT_FALSE(e->HasAttribute(u"a"));
  EXPECT_EQ(e->GetAttributeLiteralValue(u"a"), u"");

  // literal and normalized values
  e->SetAttribute(u"v", u"x&lt;&#65;\ty&#10;");
  EXPECT_EQ(e->GetAttributeLiteralValue(u"v"), u"x<A\ty\n");
  EXPECT_EQ(e->GetAttributeNormalizedValue(u"v"), u"x<A y\n");
  e->SetAttribute(u"bad", u"&#xD800;");
  EXPECT_TRUE(RaisesWith<EConvertError>([&] { e->GetAttributeNode(u"bad")->Value(); },
                                        "Attribute value normalization failed."));
  EXPECT_TRUE(RaisesWith<EConvertError>([&] { e->GetAttributeNormalizedValue(u"bad"); },
                                        "Literal attribute value cannot be resolved."));

  // plain operations on a namespace-aware element and the reverse
  TDomElement* ns = TDomElement::CreateNS(docNS, u"urn:x", u"p:e");
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { ns->SetAttribute(u"a", u"1"); }, "Namespace error."));
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { ns->HasAttribute(u"a"); }, "Namespace error."));
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { e->HasAttributeNS(u"", u"a"); }, "Namespace error."));
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { ns->SetAttributeNS(u"urn:y", u"1b", u"v"); },
                                                 "Invalid character error.1b"));

  // SetAttributeNS changes the prefix of an existing attribute
  TDomAttr* q = ns->SetAttributeNS(u"urn:y", u"q:a", u"1");
  EXPECT_EQ(ns->SetAttributeNS(u"urn:y", u"r:a", u"2"), nullptr);
  EXPECT_EQ(q->NodeName(), u"r:a");
  EXPECT_EQ(ns->GetAttributeNSLiteralValue(u"urn:y", u"a"), u"2");
  EXPECT_EQ(ns->RemoveAttributeNS(u"urn:y", u"a"), q);
}

TEST_F(DomNodes, PrefixWrites) {
  TDomElement* e = TDomElement::CreateNS(docNS, u"urn:x", u"p:e");
  e->SetPrefix(u"q");
  EXPECT_EQ(e->NodeName(), u"q:e");
  e->SetPrefix(u"");
  EXPECT_EQ(e->NodeName(), u"e");
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { e->SetPrefix(u"xml"); }, "Namespace error."));
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { e->SetPrefix(u"1"); }, "Invalid character error."));
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { e->SetPrefix(u"a:b"); }, "Namespace error."));
  TDomElement* noNs = TDomElement::CreateNS(docNS, u"", u"n");
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { noNs->SetPrefix(u"p"); }, "Namespace error."));
  TDomElement* xml = TDomElement::CreateNS(docNS, XML_NAMESPACE_URI, u"xml:x");
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { xml->SetPrefix(u""); }, "Namespace error."));
  TDomAttr* a = TDomAttr::CreateNS(docNS, u"urn:x", u"p:a", true);
  a->SetPrefix(u"xmlns");  // no namespace-name rule for attributes
  EXPECT_EQ(a->NodeName(), u"xmlns:a");
  EXPECT_EQ(a->IsXmlnsDecl(), NSDT_NONE);
  a->SetPrefix(u"");
  EXPECT_EQ(a->Name(), u"a");
  auto* text = NxCreate<TDomText>(doc);
  text->SetPrefix(u"ignored");
  EXPECT_EQ(text->Prefix(), u"");
  // Elements and attributes of the plain kind have no local part: a prefix written on
  // them never takes their name away.
  TDomElement* plain = El(u"plain");
  plain->SetPrefix(u"");
  EXPECT_EQ(plain->NodeName(), u"plain");
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { plain->SetPrefix(u"p"); }, "Namespace error."));
  TDomAttr* pa = TDomAttr::Create(doc, u"pa", true);
  plain->SetAttributeNode(pa);
  pa->SetPrefix(u"");
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { pa->SetPrefix(u"p"); }, "Namespace error."));
  EXPECT_EQ(pa->NodeName(), u"pa");
  EXPECT_EQ(pa->Prefix(), u"");
  EXPECT_EQ(plain->GetAttributeNode(u"pa"), pa);
}

TEST_F(DomNodes, NormalizeMergesTextRuns) {
  TDomElement* e = El(u"e");
  int before = doc->OwnedCount();
  e->AppendChild(Text(u"a"));
  TDomText* b = Text(u"b");
  b->SetCharRefGenerated(true);
  e->AppendChild(b);
  e->AppendChild(NxCreate<TDomComment>(doc));
  e->AppendChild(Text(u"c"));
  auto* cd = NxCreate<TDomCDATASection>(doc);
  cd->SetData(u"d");
  e->AppendChild(cd);
  e->AppendChild(Text(u"e"));
  TDomElement* inner = El(u"inner");
  inner->AppendChild(Text(u"x"));
  inner->AppendChild(Text(u"y"));
  e->AppendChild(inner);
  e->Normalize();
  EXPECT_EQ(Names(e), u"ab,#comment,c,#cdata-section,e,inner");
  EXPECT_TRUE(static_cast<TDomText*>(e->FirstChild())->CharRefGenerated());
  EXPECT_EQ(Names(inner), u"xy");
  EXPECT_EQ(doc->OwnedCount(), before + 9 - 2);  // the merged neighbours are freed
}

TEST_F(DomNodes, ClearAndDestroyElementRemovesAttributes) {
  TDomElement* e = El(u"e");
  e->SetAttribute(u"a", u"1");
  e->SetAttribute(u"b", u"2");
  e->AppendChild(El(u"c"));
  int removals = 0;
  doc->OnAttrModified = [&](TObject*, TDomNode*, TDomAttrChange c, TDomAttr*) { removals += c == AC_REMOVAL; };
  int before = doc->OwnedCount();
  e->Clear();
  EXPECT_EQ(removals, 2);
  EXPECT_FALSE(e->HasAttributes());
  EXPECT_EQ(doc->OwnedCount(), before - 3);
  // freeing an attribute takes it off its element
  TDomAttr* a = e->SetAttribute(u"z", u"1");
  TObject::Free(a);
  EXPECT_FALSE(e->HasAttribute(u"z"));
  // an attribute set without any document belongs to its element
  TDomElement* free = TDomElement::Create(nullptr, u"free");
  free->SetAttribute(u"k", u"v");
  EXPECT_EQ(free->GetAttributeLiteralValue(u"k"), u"v");
  TObject::Free(free);
}

// ---------------------------------------------------------------------------
// Elements with very many attributes: lookups go through the map's index. The sizes
// are such that a lookup scanning every attribute would take minutes here.

constexpr int kManyAttributes = 20000;

String Num(const char16_t* prefix, int i) { return prefix + IntToStr(i); }

// The first attribute in list order with the node name, found by walking the list.
TDomNode* FirstByWalk(TDomElement* e, const String& name) {
  TDomNamedNodeMap* m = e->Attributes();
  for (int i = 0; i < m->Length(); ++i)
    if (m->Item(i)->NodeName() == name) return m->Item(i);
  return nullptr;
}

// An element of very many attributes cleared or freed (as a parser frees each row of a
// document it has read): every attribute leaves, the oldest first, whoever hears it.
TEST_F(DomNodes, ManyAttributesLeaveWithTheirElement) {
  const int before = doc->OwnedCount();
  // The attributes of an element of ACount leave it.
  auto leaving = [&](int ACount, bool AFreed) {
    TDomElement* e = El(u"e");
    for (int i = 0; i < ACount; ++i) e->SetAttribute(Num(u"a", i), u"v");
    EXPECT_EQ(e->Attributes()->Length(), ACount);
    if (AFreed) {
      TObject::Free(e);
    } else {
      e->Clear();
    }
    if (!AFreed) {
      EXPECT_FALSE(e->HasAttributes());
      EXPECT_EQ(e->GetAttributeNode(u"a7"), nullptr);
      EXPECT_EQ(doc->OwnedCount(), before + 1);
      // The element takes attributes again, a name it had as a new one.
      EXPECT_NE(e->SetAttribute(u"a0", u"again"), nullptr);
      EXPECT_EQ(e->GetAttributeLiteralValue(u"a0"), u"again");
      TObject::Free(e);
    }
    EXPECT_EQ(doc->OwnedCount(), before);
  };
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "cleared");
    leaving(32000, freed);
  }
  // Where the removals are heard, each is told, the oldest first.
  TDomElement* e = El(u"e");
  for (int i = 0; i < 5; ++i) e->SetAttribute(Num(u"a", i), u"v");
  std::vector<String> removed;
  doc->OnAttrModified = [&](TObject*, TDomNode*, TDomAttrChange c, TDomAttr* a) {
    if (c == AC_REMOVAL) removed.push_back(a->Name());
  };
  TObject::Free(e);
  EXPECT_EQ(removed, (std::vector<String>{u"a0", u"a1", u"a2", u"a3", u"a4"}));
  doc->OnAttrModified = nullptr;
  EXPECT_EQ(doc->OwnedCount(), before);
}

TEST_F(DomNodes, ManyAttributesByName) {
  TDomElement* e = El(u"e");
  for (int i = 0; i < kManyAttributes; ++i) ASSERT_NE(e->SetAttribute(Num(u"a", i), Num(u"v", i)), nullptr);
  TDomNamedNodeMap* m = e->Attributes();
  ASSERT_EQ(m->Length(), kManyAttributes);
  for (int i = 0; i < kManyAttributes; ++i) {
    TDomAttr* a = e->GetAttributeNode(Num(u"a", i));
    ASSERT_NE(a, nullptr) << i;
    ASSERT_EQ(a->NodeValue(), Num(u"v", i));
  }
  EXPECT_EQ(e->GetAttributeNode(u"a"), nullptr);
  EXPECT_EQ(e->GetAttributeNode(Num(u"a", kManyAttributes)), nullptr);

  // A name already present is a change of that attribute, never a second one.
  EXPECT_EQ(e->SetAttribute(u"a7", u"seven"), nullptr);
  EXPECT_EQ(e->GetAttributeNode(u"a7")->NodeValue(), u"seven");
  TDomAttr* fresh = TDomAttr::Create(doc, u"a9", true);
  TDomAttr* old9 = e->GetAttributeNode(u"a9");
  EXPECT_EQ(e->SetAttributeNode(fresh), old9);
  EXPECT_EQ(old9->OwnerElement(), nullptr);
  EXPECT_EQ(e->GetAttributeNode(u"a9"), fresh);
  EXPECT_EQ(m->Item(m->Length() - 1), fresh);
  EXPECT_EQ(m->Length(), kManyAttributes);

  // Removals from the front, the middle and the end.
  for (const char16_t* name : {u"a0", u"a10000", u"a19999"}) {
    TDomAttr* a = e->RemoveAttribute(name);
    EXPECT_EQ(a->OwnerElement(), nullptr);
    EXPECT_EQ(e->GetAttributeNode(name), nullptr);
    EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { e->RemoveAttributeNode(a); }, "Node not found error."));
  }
  EXPECT_EQ(m->Length(), kManyAttributes - 3);
  EXPECT_NE(e->SetAttribute(u"a10000", u"back"), nullptr);
  EXPECT_EQ(e->GetAttributeNode(u"a10000")->NodeValue(), u"back");
  EXPECT_EQ(e->GetAttributeNode(u"a10001")->NodeValue(), u"v10001");

  // Renames: a map that looks its items up by node name follows a prefix written on
  // one of them (a namespace-aware attribute in a plain element's map; a plain
  // attribute has no prefix to write). Two attributes that come to share a name are
  // found in list order, whatever the order of renaming.
  TDomElement* mixed = TDomElement::Create(docNS, u"mixed");
  for (int i = 0; i < 100; ++i)
    mixed->SetAttributeNode(TDomAttr::CreateNS(docNS, u"urn:x", Num(u"q", i) + u":a", true));
  TDomAttr* a20 = mixed->GetAttributeNode(u"q20:a");
  TDomAttr* a30 = mixed->GetAttributeNode(u"q30:a");
  a30->SetPrefix(u"p");
  a20->SetPrefix(u"p");
  EXPECT_EQ(mixed->GetAttributeNode(u"q20:a"), nullptr);
  EXPECT_EQ(mixed->GetAttributeNode(u"p:a"), a20);
  EXPECT_EQ(mixed->GetAttributeNode(u"p:a"), FirstByWalk(mixed, u"p:a"));
  mixed->RemoveAttributeNode(a20);
  EXPECT_EQ(mixed->GetAttributeNode(u"p:a"), a30);
  a30->SetPrefix(u"");
  EXPECT_EQ(mixed->GetAttributeNode(u"p:a"), nullptr);
  EXPECT_EQ(mixed->GetAttributeNode(u"a"), a30);

  // Freeing attributes takes them out of the map.
  TObject::Free(e->GetAttributeNode(u"a5"));
  EXPECT_EQ(e->GetAttributeNode(u"a5"), nullptr);
  EXPECT_EQ(e->GetAttributeNode(u"a6")->NodeValue(), u"v6");
}

TEST_F(DomNodes, ManyAttributesByNamespace) {
  TDomElement* e = TDomElement::CreateNS(docNS, u"urn:e", u"e");
  // Namespace declarations and attributes in as many namespaces.
  for (int i = 0; i < kManyAttributes / 2; ++i) {
    ASSERT_NE(e->SetAttributeNS(XMLNS_NAMESPACE_URI, Num(u"xmlns:p", i), Num(u"urn:", i)), nullptr);
    ASSERT_NE(e->SetAttributeNS(Num(u"urn:", i), Num(u"p", i) + u":a", u"x"), nullptr);
  }
  ASSERT_EQ(e->Attributes()->Length(), kManyAttributes);
  for (int i = 0; i < kManyAttributes / 2; ++i) {
    TDomAttr* d = e->GetAttributeNodeNS(XMLNS_NAMESPACE_URI, Num(u"p", i));
    ASSERT_NE(d, nullptr) << i;
    ASSERT_EQ(d->NodeValue(), Num(u"urn:", i));
    TDomAttr* a = e->GetAttributeNodeNS(Num(u"urn:", i), u"a");
    ASSERT_NE(a, nullptr) << i;
    ASSERT_EQ(a->NodeName(), Num(u"p", i) + u":a");
  }
  EXPECT_EQ(e->GetAttributeNodeNS(u"", u"a"), nullptr);
  EXPECT_EQ(e->GetAttributeNodeNS(u"urn:1", u"b"), nullptr);

  // The same expanded name under another prefix changes the attribute that is there.
  TDomAttr* a5 = e->GetAttributeNodeNS(u"urn:5", u"a");
  EXPECT_EQ(e->SetAttributeNS(u"urn:5", u"q:a", u"y"), nullptr);
  EXPECT_EQ(e->GetAttributeNodeNS(u"urn:5", u"a"), a5);
  EXPECT_EQ(a5->NodeName(), u"q:a");
  EXPECT_EQ(a5->NodeValue(), u"y");
  TDomAttr* other = TDomAttr::CreateNS(docNS, u"urn:6", u"z:a", true);
  TDomAttr* a6 = e->GetAttributeNodeNS(u"urn:6", u"a");
  EXPECT_EQ(e->SetAttributeNodeNS(other), a6);
  EXPECT_EQ(e->GetAttributeNodeNS(u"urn:6", u"a"), other);
  EXPECT_EQ(e->Attributes()->Length(), kManyAttributes);

  EXPECT_EQ(e->RemoveAttributeNS(u"urn:7", u"a")->OwnerElement(), nullptr);
  EXPECT_EQ(e->GetAttributeNodeNS(u"urn:7", u"a"), nullptr);
  EXPECT_NE(e->GetAttributeNodeNS(XMLNS_NAMESPACE_URI, u"p7"), nullptr);
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { e->RemoveAttributeNS(u"urn:7", u"a"); }, "Node not found error."));
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { e->GetAttributeNode(u"p1:a"); }, "Namespace error."));
}

// Loading such elements: every attribute arrives, a repeated name is still refused.
TEST(DomNodesLoad, ElementWithManyAttributes) {
  auto text = [](int count) {
    std::string t = "<e";
    for (int i = 0; i < count; ++i) t += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return t;
  };
  {
    RecordingImpl r;
    std::unique_ptr<TDomDocument> d(ParseBytes(r, text(kManyAttributes) + "/>"));
    ASSERT_NE(d, nullptr) << Names(r);
    TDomElement* e = d->DocumentElement();
    ASSERT_EQ(e->Attributes()->Length(), kManyAttributes);
    for (int i = 0; i < kManyAttributes; i += 97)
      EXPECT_EQ(e->GetAttributeNode(Num(u"a", i))->NodeValue(), IntToStr(i));
  }
  RecordingImpl r;
  std::unique_ptr<TDomDocument> d(ParseBytes(r, text(kManyAttributes / 4) + " a1234='again'/>"));
  EXPECT_EQ(d, nullptr);
  EXPECT_TRUE(r.Has(ET_DOUBLE_ATTRIBUTE_NAME)) << Names(r);
}

TEST(DomNodesLoad, ElementWithManyNamespaceDeclarations) {
  constexpr int kDecls = kManyAttributes / 4;
  String text = u"<e";
  for (int i = 0; i < kDecls; ++i) text += Num(u" xmlns:p", i) + Num(u"='urn:", i) + u"'" + Num(u" p", i) + u":a='x'";
  text += u"><p7:c p8:b='y'/></e>";
  RecordingImpl r;
  TNamespaceAwareChain chain(r);
  TXmlStandardDocReader* reader = chain.reader;
  TXmlDomBuilder* builder = chain.builder;
  TDomDocumentNS* doc = chain.doc;
  TXmlInputSource src(text, String(), String(), 4096, false);
  ASSERT_TRUE(reader->Parse(&src)) << Names(r);
  TDomElement* e = doc->DocumentElement();
  ASSERT_EQ(e->Attributes()->Length(), 2 * kDecls);
  for (int i = 0; i < kDecls; i += 31) {
    EXPECT_EQ(e->GetAttributeNodeNS(Num(u"urn:", i), u"a")->NodeName(), Num(u"p", i) + u":a");
    EXPECT_EQ(e->GetAttributeNodeNS(XMLNS_NAMESPACE_URI, Num(u"p", i))->NodeValue(), Num(u"urn:", i));
  }
  auto* c = static_cast<TDomElement*>(e->FirstChild());
  EXPECT_EQ(c->NamespaceURI(), u"urn:7");
  EXPECT_EQ(c->GetAttributeNodeNS(u"urn:8", u"b")->NodeValue(), u"y");
  EXPECT_EQ(builder->LookupNamespaceUri(u"p7"), u"");  // out of scope again
}

// ---------------------------------------------------------------------------
// Storage: shared names, the child list's place, values kept whole

TEST_F(DomNodes, NodesOfOneNameStayApartWhenOneIsRenamed) {
  TDomElement* a = TDomElement::CreateNS(docNS, u"urn:x", u"p:e");
  TDomElement* b = TDomElement::CreateNS(docNS, u"urn:x", u"p:e");
  TDomAttr* x = TDomAttr::CreateNS(docNS, u"urn:x", u"p:a", true);
  TDomAttr* y = TDomAttr::CreateNS(docNS, u"urn:x", u"p:a", true);
  a->SetPrefix(u"q");
  x->SetPrefix(u"r");
  EXPECT_EQ(a->NodeName(), u"q:e");
  EXPECT_EQ(b->NodeName(), u"p:e");
  EXPECT_EQ(x->NodeName(), u"r:a");
  EXPECT_EQ(y->NodeName(), u"p:a");
  // a name the document has seen is checked as strictly the second time
  EXPECT_TRUE(RaisesWith<ENamespace_Err>([&] { TDomElement::CreateNS(docNS, u"", u"p:e"); }, "Namespace error."));
  EXPECT_TRUE(RaisesWith<EInvalid_Character_Err>([&] { El(u"1e"); }, "Invalid character error."));
  El(u"e");
  EXPECT_TRUE(
      RaisesWith<ENamespace_Err>([&] { TDomElement::CreateNS(docNS, u"urn:y", u"xmlns:e"); }, "Namespace error."));
  // the same text as element, attribute and entity reference keeps each kind's rules
  TDomAttr* decl = TDomAttr::Create(doc, u"xmlns", true);
  EXPECT_EQ(decl->IsXmlnsDecl(), NSDT_DEFAULT);
  EXPECT_EQ(El(u"xmlns")->NodeName(), u"xmlns");
  EXPECT_EQ(NxCreate<TDomEntityReference>(doc, u"xmlns")->NodeName(), u"xmlns");
}

TEST_F(DomNodes, NodesOutliveTheDocumentTheyLeft) {
  auto* first = new TDomDocumentNS(impl);
  TDomElement* e = TDomElement::CreateNS(first, u"urn:x", u"p:e");
  e->SetAttributeNS(u"urn:x", u"p:a", u"v");
  e->AppendChild(NxCreate<TDomEntityReference>(first, u"ent"));
  TDomElement* kept = TDomElement::CreateNS(docNS, u"urn:k", u"k");
  EXPECT_EQ(e->GetAttributeNSLiteralValue(u"urn:x", u"a"), u"v");
  kept->Adopt(e);  // e and its descendants move to kept's ownership
  TObject::Free(first);
  EXPECT_EQ(e->NodeName(), u"p:e");
  EXPECT_EQ(e->NamespaceURI(), u"urn:x");
  EXPECT_EQ(e->FirstChild()->NodeName(), u"ent");
  // attributes are no descendants: the one set here went with its document
  EXPECT_FALSE(e->HasAttributes());
  // it now belongs with its new owner's document, which hears of its changes
  EXPECT_EQ(e->OwnerDocument(), docNS);
  int inserted = 0;
  docNS->OnNodeInserted = [&](TObject*, TDomNode*) { ++inserted; };
  kept->AppendChild(e);
  e->AppendChild(TDomElement::CreateNS(kept, u"urn:x", u"p:c"));  // made by the same owner
  EXPECT_EQ(kept->FirstChild(), e);
  EXPECT_EQ(inserted, 2);
}

TEST_F(DomNodes, ChildListFollowsChanges) {
  TDomElement* root = El(u"root");
  std::vector<TDomElement*> items;
  for (int i = 0; i < 6; ++i) items.push_back(static_cast<TDomElement*>(root->AppendChild(El(Num(u"c", i).c_str()))));
  TDomNodeList* list = root->ChildNodes();
  auto names = [&] {
    String r;
    for (int i = 0; i < list->Length(); ++i) r += list->Item(i)->NodeName() + u",";
    return r;
  };
  EXPECT_EQ(names(), u"c0,c1,c2,c3,c4,c5,");
  EXPECT_EQ(list->Item(3), items[3]);  // the place of the last call
  root->RemoveChild(items[3]);
  EXPECT_EQ(list->Item(3), items[4]);
  TObject::Free(items[4]);
  EXPECT_EQ(list->Item(3), items[5]);
  root->InsertBefore(items[3], items[1]);
  EXPECT_EQ(names(), u"c0,c3,c1,c2,c5,");
  EXPECT_EQ(list->Item(4), items[5]);
  EXPECT_EQ(list->Item(0), items[0]);
  EXPECT_EQ(list->Item(5), nullptr);
  EXPECT_EQ(list->Item(-1), nullptr);
  EXPECT_EQ(list->IndexOf(items[2]), 3);
  EXPECT_EQ(list->IndexOf(items[3]), 1);
  root->RemoveChild(items[3]);
  EXPECT_EQ(list->IndexOf(items[3]), -1);
  EXPECT_EQ(root->ChildAt(1), items[1]);
  EXPECT_EQ(root->ChildAt(3), items[5]);
  EXPECT_EQ(root->ChildAt(4), nullptr);
  root->Clear();
  EXPECT_EQ(list->Length(), 0);
  EXPECT_EQ(list->Item(0), nullptr);
}

TEST_F(DomNodes, ClearDropsValuePiecesNotReadYet) {
  // Appended pieces count as pieces until the value is read; clearing drops them.
  TDomText* unread = Text(u"");
  unread->AppendData(u"a");
  unread->AppendData(u"b");
  unread->Clear();
  EXPECT_EQ(unread->NodeValue(), u"");
  TDomText* read = Text(u"");
  read->AppendData(u"a");
  EXPECT_EQ(read->NodeValue(), u"a");
  read->Clear();
  EXPECT_EQ(read->NodeValue(), u"a");
  TDomText* set = Text(u"s");
  set->Clear();
  EXPECT_EQ(set->NodeValue(), u"s");
  // a node kind without a value field keeps its value as well
  auto* plain = NxCreate<TDomNode>(doc);
  plain->SetNodeValue(u"v");
  EXPECT_EQ(plain->NodeValue(), u"v");
}

// ---------------------------------------------------------------------------
// The tree builder's one-step entries give what the usual calls give

// The outcome of an attribute write: the return value, the attributes and their
// values in order, the events heard, the document's modified flag and what was raised.
struct AttrOutcome {
  bool returnedNode = false;
  std::vector<String> attributes;
  std::vector<String> events;
  bool modified = false;
  std::string raised;
  bool operator==(const AttrOutcome&) const = default;
};

TEST_F(DomNodes, QuickAttributeWritesMatchTheUsualOnes) {
  struct Case {
    const char* what;
    bool ns;            // SetAttributeNS road
    bool elementNS;     // the element is namespace-aware
    bool listen;        // events set on the implementation
    int before;         // attributes the element has already (a0, a1, ...)
    const char16_t* name;
    const char16_t* uri;
    // the element has an attribute of that name already, made in another document
    // (so with a name record of its own)
    bool foreign = false;
  };
  const Case cases[] = {
      {"a name new to the document", false, false, false, 0, u"fresh", u""},
      {"a name the document knows", false, false, false, 2, u"known", u""},
      {"the element has it already", false, false, false, 3, u"a1", u""},
      {"a large map has it already", false, false, false, 20, u"a17", u""},
      {"a large map lacks it", false, false, false, 20, u"known", u""},
      {"someone listens", false, false, true, 1, u"known", u""},
      {"plain write on a namespace-aware element", false, true, false, 0, u"known", u""},
      {"namespace write on a plain element", true, false, false, 0, u"p:known", u"urn:p"},
      {"namespace-aware, new", true, true, false, 1, u"p:known", u"urn:p"},
      {"namespace-aware, same local name and namespace", true, true, false, 2, u"q:a1", u"urn:p"},
      {"namespace-aware, someone listens", true, true, true, 1, u"p:known", u"urn:p"},
      {"the element has it from another document", false, false, false, 2, u"known", u"", true},
      {"it has another from another document", false, false, false, 2, u"fresh", u"", true},
      {"namespace-aware, it has it from another document", true, true, false, 1, u"q:known", u"urn:p", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&](bool quick) {
      TDomImplementation i(nullptr);
      auto* d = c.elementNS ? static_cast<TDomCustomDocument*>(new TDomDocumentNS(&i))
                            : static_cast<TDomCustomDocument*>(new TDomDocument(&i));
      AttrOutcome o;
      if (c.listen) {
        i.OnAttrModified = [&](TObject*, TDomNode*, TDomAttrChange ch, TDomAttr* a) {
          o.events.push_back(String(1, char16_t(u'0' + ch)) + a->NodeName());
        };
      }
      // Teach the document the name on an element of its own.
      TDomElement* teacher = c.elementNS ? TDomElement::CreateNS(d, u"urn:e", u"t") : TDomElement::Create(d, u"t");
      if (c.elementNS || c.ns) {
        if (c.elementNS) teacher->SetAttributeNS(c.uri, c.name, u"t");
      } else {
        teacher->SetAttribute(c.name, u"t");
      }
      TDomElement* e = c.elementNS ? TDomElement::CreateNS(d, u"urn:e", u"e") : TDomElement::Create(d, u"e");
      for (int k = 0; k < c.before; ++k) {
        String n = u"a" + IntToStr(k);
        if (c.elementNS) e->SetAttributeNS(u"urn:p", u"p:" + n, u"old");
        else e->SetAttribute(n, u"old");
      }
      if (c.before >= 20) e->HasAttribute(u"a0");  // builds the map's index
      if (c.foreign) {
        TDomImplementation i2(nullptr);
        auto* d2 = c.elementNS ? static_cast<TDomCustomDocument*>(new TDomDocumentNS(&i2))
                               : static_cast<TDomCustomDocument*>(new TDomDocument(&i2));
        // "known" there, whatever the case writes here
        TDomAttr* f =
            c.elementNS ? TDomAttr::CreateNS(d2, c.uri, u"p:known", true) : TDomAttr::Create(d2, u"known", true);
        f->SetNodeValue(u"foreign");
        f->Reown(d);
        delete d2;
        if (c.elementNS)
          e->SetAttributeNodeNS(f);
        else
          e->SetAttributeNode(f);
      }
      d->SetModified(false);
      o.events.clear();
      try {
        TDomAttr* a = quick ? e->SetAttributeQuick(c.ns, c.uri, c.name, u"new")
                     : c.ns ? e->SetAttributeNS(c.uri, c.name, u"new")
                            : e->SetAttribute(c.name, u"new");
        o.returnedNode = a != nullptr;
      } catch (const Exception& x) {
        o.raised = std::string(typeid(x).name()) + ":" + StringToUtf8(x.Message());
      }
      TDomNamedNodeMap* m = e->Attributes();
      for (int k = 0; k < m->Length(); ++k) {
        auto* a = static_cast<TDomAttr*>(m->Item(k));
        o.attributes.push_back(a->NodeName() + u"=" + a->NodeValue() + (a->OwnerElement() == e ? u"" : u"!"));
        // every attribute is found by its name afterwards
        TDomAttr* found = c.elementNS ? e->GetAttributeNodeNS(a->NamespaceURI(), a->LocalName())
                                      : e->GetAttributeNode(a->NodeName());
        if (found != a) o.attributes.back() += u"?";
      }
      o.modified = d->Modified();
      delete d;
      return o;
    };
    AttrOutcome usual = run(false);
    AttrOutcome quick = run(true);
    EXPECT_EQ(quick.returnedNode, usual.returnedNode);
    EXPECT_EQ(quick.attributes, usual.attributes);
    EXPECT_EQ(quick.events, usual.events);
    EXPECT_EQ(quick.modified, usual.modified);
    EXPECT_EQ(quick.raised, usual.raised);
  }
}

TEST_F(DomNodes, QuickAppendAndTextMatchTheUsualOnes) {
  // Listeners hear the same on both roads; the document is marked modified either way.
  for (bool listen : {false, true}) {
    SCOPED_TRACE(listen);
    std::vector<String> heard[2];
    for (int quick = 0; quick < 2; ++quick) {
      TDomImplementation i(nullptr);
      auto* d = new TDomDocument(&i);
      auto& log = heard[quick];
      if (listen) {
        d->OnNodeInserted = [&](TObject*, TDomNode* n) { log.push_back(u"inserted " + n->NodeName()); };
        i.OnCharacterDataModified = [&](TObject*, TDomNode* n) { log.push_back(u"data " + n->NodeValue()); };
      }
      TDomElement* root = TDomElement::Create(d, u"r");
      d->AppendChild(root);
      d->SetModified(false);
      TDomText* t;
      if (quick) {
        t = TDomText::CreateWithData(d, u"x");
        root->AppendNewChild(t);
      } else {
        t = NxCreate<TDomText>(d);
        t->SetData(u"x");
        root->AppendChild(t);
      }
      EXPECT_EQ(t->ParentNode(), root);
      EXPECT_EQ(root->LastChild(), t);
      EXPECT_TRUE(d->Modified());
      // the checks that can fail still run
      TDomElement* second = TDomElement::Create(d, u"s");
      EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>([&] { d->AppendNewChild(second); }, "Hierarchy request error."));
      auto* decl = NxCreate<TDomDocumentTypeDecl>(d, u"r", u"", u"", u"");
      EXPECT_THROW(root->AppendNewChild(decl), EHierarchy_Request_Err);
      auto* other = new TDomDocument(&i);
      TDomText* foreign = TDomText::CreateWithData(other, u"f");
      EXPECT_TRUE(RaisesWith<EWrong_Document_Err>([&] { root->AppendNewChild(foreign); }, "Wrong document."));
      // a fragment gives its children
      auto* fragment = NxCreate<TDomDocumentFragment>(d);
      fragment->AppendChild(TDomText::CreateWithData(d, u"y"));
      root->AppendNewChild(fragment);
      EXPECT_EQ(Names(root), u"x,y");
      EXPECT_FALSE(fragment->HasChildNodes());
      delete other;
      delete d;
    }
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_EQ(heard[0].empty(), !listen);
  }
}

// An element's attribute listing lives in the node storage while it is small and on
// the heap once it is larger: through growth, removal and re-adding it keeps its
// attributes in order, and its storage goes back wherever and whenever the element is
// freed (on another thread than it was made on, after the document it was made in).
TEST_F(DomNodes, AttributeListingsKeepOrderAndGoBackWhereverFreed) {
  TDomNodePool::Retire();
  const size_t before = TDomNodePool::LiveChunks();
  const int sizes[] = {1, 4, 5, 63, 64, 65, 200};  // the storage's largest block holds 64
  // The implementation's list of its documents is cut from the storage too: it goes
  // before the count is taken again.
  auto keeping = std::make_unique<TDomImplementation>(nullptr);
  auto* keeper = new TDomDocument(keeping.get());
  std::vector<TDomElement*> kept;
  std::vector<std::vector<String>> expected;
  std::thread maker([&] {
    TDomImplementation i(nullptr);
    auto* d = new TDomDocument(&i);
    for (int n : sizes) {
      SCOPED_TRACE(n);
      TDomElement* e = TDomElement::Create(d, u"e");
      std::vector<String> names;
      for (int k = 0; k < n; ++k) {
        names.push_back(u"a" + IntToStr(k));
        // both roads: the quick one for names the document knows, the usual one else
        e->SetAttributeQuick(false, String(), names.back(), IntToStr(k));
      }
      // Every third attribute leaves and comes back at the end; one leaves for good.
      std::vector<TDomAttr*> out;
      for (int k = 0; k < n; k += 3) out.push_back(e->RemoveAttributeNode(e->GetAttributeNode(names[k])));
      std::vector<String> order;
      for (int k = 0; k < n; ++k)
        if (k % 3) order.push_back(names[k]);
      for (TDomAttr* a : out) {
        e->SetAttributeNode(a);
        order.push_back(a->NodeName());
      }
      if (n > 1) {
        TObject::Free(e->RemoveAttribute(order.front()));
        order.erase(order.begin());
      }
      TDomNamedNodeMap* m = e->Attributes();
      ASSERT_EQ(m->Length(), static_cast<int>(order.size()));
      for (size_t k = 0; k < order.size(); ++k) {
        EXPECT_EQ(m->Item(static_cast<int>(k))->NodeName(), order[k]);
        EXPECT_EQ(m->IndexOf(m->Item(static_cast<int>(k))), static_cast<int>(k));
        EXPECT_EQ(m->GetNamedItem(order[k]), m->Item(static_cast<int>(k)));
      }
      EXPECT_EQ(m->Item(static_cast<int>(order.size())), nullptr);
      // Half the elements move to a document that outlives this one, their attributes with them.
      if (n % 2) {
        for (int k = 0; k < m->Length(); ++k) m->Item(k)->Reown(keeper);
        e->Reown(keeper);
        kept.push_back(e);
        expected.push_back(order);
      }
    }
    delete d;
  });
  maker.join();
  // The moved elements are intact and are freed here, on another thread than made them.
  ASSERT_EQ(kept.size(), expected.size());
  for (size_t j = 0; j < kept.size(); ++j) {
    TDomNamedNodeMap* m = kept[j]->Attributes();
    ASSERT_EQ(m->Length(), static_cast<int>(expected[j].size()));
    for (size_t k = 0; k < expected[j].size(); ++k) EXPECT_EQ(m->Item(static_cast<int>(k))->NodeName(), expected[j][k]);
  }
  TObject::Free(kept.front());
  delete keeper;
  keeping.reset();
  TDomNodePool::Retire();
  EXPECT_EQ(TDomNodePool::LiveChunks(), before);
}

TEST_F(DomNodes, NameTableTellsKindsAndNamespacesApartInRepeatedRuns) {
  // The table guesses the next name from the order met before; a guess must never
  // stand in for a record of another kind, namespace or spelling.
  TDomNameTable table;
  struct Entry {
    TDomNameTable::TKind kind;
    const char16_t* ns;
    const char16_t* name;
  };
  const Entry entries[] = {
      {TDomNameTable::nkElement, u"", u"a"},   {TDomNameTable::nkAttr, u"", u"a"},
      {TDomNameTable::nkAttrNS, u"u", u"a"},   {TDomNameTable::nkAttrNS, u"v", u"a"},
      {TDomNameTable::nkElement, u"", u"ab"},  {TDomNameTable::nkElement, u"", u"ba"},
      {TDomNameTable::nkElementNS, u"u", u"a"}, {TDomNameTable::nkEntityRef, u"", u"a"},
  };
  std::vector<const TDomName*> records;
  for (const Entry& e : entries) {
    EXPECT_EQ(table.Find(e.kind, e.ns, e.name), nullptr);
    auto r = std::make_unique<TDomName>();
    r->nodeName = e.name;
    r->namespaceURI = e.ns;
    records.push_back(table.Add(e.kind, std::move(r)));
  }
  // The same run three times, then backwards, then in a shifted order.
  std::vector<size_t> order;
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < std::size(entries); ++i) order.push_back(i);
  for (size_t i = std::size(entries); i-- > 0;) order.push_back(i);
  for (size_t i = 0; i < std::size(entries); ++i) order.push_back((i * 3 + 1) % std::size(entries));
  for (size_t i : order) {
    const Entry& e = entries[i];
    EXPECT_EQ(table.Find(e.kind, e.ns, e.name), records[i]) << i;
  }
  EXPECT_EQ(table.Find(TDomNameTable::nkAttr, u"", u"b"), nullptr);
  EXPECT_EQ(table.Find(TDomNameTable::nkAttrNS, u"w", u"a"), nullptr);
  // A second record of a name the table has is dropped: the first one answers.
  auto again = std::make_unique<TDomName>();
  again->nodeName = u"ab";
  EXPECT_EQ(table.Add(TDomNameTable::nkElement, std::move(again)), records[4]);
  EXPECT_EQ(records[4]->nodeName, u"ab");
  EXPECT_EQ(table.Find(TDomNameTable::nkElement, u"", u"ab"), records[4]);
}

TEST_F(DomNodes, NameTableFindsEachRecordAmongManyNamesInChangingOrders) {
  // More names than the table keeps at hand (so that names share places and push each
  // other out), met in orders where a name is followed by one of two or more others:
  // every lookup must still give the record of that very name.
  TDomNameTable table;
  auto kindOf = [](size_t i) { return i % 2 ? TDomNameTable::nkAttr : TDomNameTable::nkElement; };
  std::vector<String> names;
  for (int i = 0; i < 150; ++i) names.push_back(u"n" + IntToStr(i % 3 == 0 ? i * 7919 : i));
  std::vector<const TDomName*> records;
  for (const String& n : names) {
    auto r = std::make_unique<TDomName>();
    r->nodeName = n;
    records.push_back(table.Add(kindOf(records.size()), std::move(r)));
  }
  const std::vector<std::vector<size_t>> runs = {
      {0, 1, 2, 1, 2, 1, 3, 0, 1, 2, 1, 3},          // one name followed by two others in turn
      {5, 6, 7, 5, 8, 5, 9, 5, 6, 5, 7, 5, 8},       // one name followed by four others
      {10, 11, 12, 13, 14, 15, 16, 17, 10, 11, 12},  // a longer run repeated
  };
  for (int round = 0; round < 3; ++round) {
    for (const auto& run : runs)
      for (size_t i : run) EXPECT_EQ(table.Find(kindOf(i), u"", names[i]), records[i]) << i;
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(table.Find(kindOf(i), u"", names[i]), records[i]) << i;
    for (size_t i = names.size(); i-- > 0;) {
      EXPECT_EQ(table.Find(kindOf(i), u"", names[i]), records[i]) << i;
      // The same spelling as the other kind was never added.
      EXPECT_EQ(table.Find(kindOf(i + 1), u"", names[i]), nullptr) << i;
    }
  }
}

// A document nested a hundred thousand elements deep (as a parse of such a text gives):
// the values that gather over the ancestors or the descendants come back, and nothing
// runs out of stack.
TEST_F(DomNodes, DeepTreesAnswerWithoutRunningOutOfStack) {
  TDomElement* top = El(u"top");
  doc->AppendChild(top);
  top->SetAttribute(u"xml:base", u"http://h/a/b.xml");
  top->SetAttribute(u"xml:lang", u"cs");
  top->SetAttribute(u"xmlns", u"urn:d");
  TDomElement* bottom = top;
  for (int i = 0; i < 100000; ++i) {
    TDomElement* c = El(u"c");
    bottom->AppendChild(c);
    bottom = c;
  }
  bottom->SetAttribute(u"xml:base", u"sub/x.xml");
  bottom->AppendChild(Text(u"x"));
  bottom->AppendChild(Text(u"y"));
  TDomText* leaf = static_cast<TDomText*>(bottom->LastChild());

  EXPECT_EQ(top->TextContent(), u"xy");
  EXPECT_EQ(doc->XPathStringValue(), u"xy");
  EXPECT_EQ(leaf->Language(), u"cs");
  EXPECT_EQ(leaf->BaseUri(), u"http://h/a/sub/x.xml");
  EXPECT_EQ(bottom->GetAttributeNode(u"xml:base")->BaseUri(), u"http://h/a/b.xml");
  EXPECT_EQ(bottom->LookupNamespaceURI(u""), u"urn:d");
  EXPECT_TRUE(bottom->HasNamespaceURI(u""));
  EXPECT_EQ(bottom->LookupNamespaceURI(u"xml"), XML_NAMESPACE_URI);
  EXPECT_TRUE(doc->PrepareAttributes());
  doc->Normalize();
  EXPECT_EQ(bottom->ChildCount(), 1);
  EXPECT_EQ(bottom->FirstChild()->NodeValue(), u"xy");

  // a deep copy, its descendants' user-data handlers told in the order they are done
  std::vector<String> told;
  auto handler = [&](TDomOperationType op, const String& key, TObject*, TDomNode* src, TDomNode* dst) {
    if (op != OT_NODE_DESTROYED) told.push_back(key + u":" + src->NodeName() + u">" + dst->NodeName());
  };
  Data data;
  bottom->SetUserData(u"bottom", &data, handler);
  top->FirstChild()->SetUserData(u"first", &data, handler);
  auto* copy = static_cast<TDomElement*>(top->CloneNode(true));
  EXPECT_EQ(copy->TextContent(), u"xy");
  EXPECT_EQ(copy->GetAttributeLiteralValue(u"xml:lang"), u"cs");
  EXPECT_EQ(told, (std::vector<String>{u"bottom:c>c", u"first:c>c"}));
  bottom->SetUserData(u"bottom", nullptr, nullptr);
  top->FirstChild()->SetUserData(u"first", nullptr, nullptr);
  TObject::Free(copy);
}


// A replacement whose new node has a parent first takes it out there, with a removing
// notification, and only then remembers where the old child stood: a new node that
// was the old child's next sibling ends up in the old child's place. An append from
// another parent, and replacing a child by itself, tell nobody.
TEST_F(DomNodes, ReplaceByANodeThatHasAParent) {
  std::vector<String> removing, inserted;
  doc->OnNodeRemoving = [&](TObject*, TDomNode* n) { removing.push_back(n->NodeName()); };
  doc->OnNodeInserted = [&](TObject*, TDomNode* n) { inserted.push_back(n->NodeName()); };
  TDomElement* p = El(u"p");
  TDomElement* a = El(u"a");
  TDomElement* b = El(u"b");
  TDomElement* c = El(u"c");
  for (TDomElement* e : {a, b, c}) p->AppendChild(e);
  removing.clear();
  inserted.clear();
  EXPECT_EQ(p->ReplaceChild(b, a), a);
  EXPECT_EQ(Names(p), u"b,c");
  EXPECT_EQ(removing, (std::vector<String>{u"b", u"a"}));
  EXPECT_EQ(inserted, (std::vector<String>{u"b"}));

  TDomElement* q = El(u"q");
  TDomElement* z = El(u"z");
  q->AppendChild(z);
  removing.clear();
  EXPECT_EQ(p->ReplaceChild(z, c), c);
  EXPECT_EQ(Names(p), u"b,z");
  EXPECT_FALSE(q->HasChildNodes());
  EXPECT_EQ(removing, (std::vector<String>{u"z", u"c"}));

  removing.clear();
  inserted.clear();
  q->AppendChild(b);
  EXPECT_TRUE(removing.empty());
  EXPECT_EQ(p->ReplaceChild(z, z), z);
  EXPECT_TRUE(removing.empty());
  EXPECT_EQ(inserted, (std::vector<String>{u"b"}));
  doc->OnNodeRemoving = nullptr;
  doc->OnNodeInserted = nullptr;
}

// The namespace element lists with wildcards on either side, and indexes at the ends of
// 32 bits on every kind of list.
TEST_F(DomNodes, NamespaceListsWithWildcardsAndExtremeIndexes) {
  TDomElement* top = TDomElement::CreateNS(docNS, u"urn:a", u"p:x");
  TDomElement* mid = TDomElement::CreateNS(docNS, u"urn:b", u"q:x");
  TDomElement* low = TDomElement::CreateNS(docNS, u"urn:a", u"y");
  top->AppendChild(mid);
  mid->AppendChild(low);
  struct Row {
    const char16_t* ns;
    const char16_t* local;
    int length;
    TDomNode* first;
  } rows[] = {{u"*", u"x", 1, mid}, {u"urn:a", u"*", 1, low}, {u"*", u"*", 2, mid}, {u"urn:a", u"x", 0, nullptr}};
  for (const Row& r : rows) {
    TDomNodeList* l = top->GetElementsByTagNameNS(r.ns, r.local);
    EXPECT_EQ(l->Length(), r.length) << StringToUtf8(r.ns) << " " << StringToUtf8(r.local);
    EXPECT_EQ(l->Item(0), r.first) << StringToUtf8(r.ns) << " " << StringToUtf8(r.local);
    EXPECT_EQ(l->IndexOf(top), -1);
  }
  TDomNodeList* lists[] = {top->GetElementsByTagNameNS(u"*", u"*"), top->ChildNodes(), top->Attributes(),
                           El(u"e")->GetElementsByTagName(u"*")};
  for (TDomNodeList* l : lists) {
    EXPECT_EQ(l->Item(INT_MAX), nullptr);
    EXPECT_EQ(l->Item(INT_MIN), nullptr);
    EXPECT_EQ(l->IndexOf(nullptr), -1);
  }
}

// What the element's attribute operations hand back and announce: a replaced attribute
// is returned and hears nothing; a lone attribute has the string type; an element takes
// no node value; Normalize keeps empty texts that no text follows.
TEST_F(DomNodes, ReplacedAttributesAndEmptyTextsInNormalize) {
  TDomElement* e = El(u"e");
  std::vector<std::pair<TDomAttrChange, TDomAttr*>> log;
  doc->OnAttrModified = [&](TObject*, TDomNode*, TDomAttrChange c, TDomAttr* a) { log.emplace_back(c, a); };
  TDomAttr* first = TDomAttr::Create(doc, u"a", true);
  EXPECT_EQ(first->DataType(), AS_STRING_DATATYPE);  // no owner element
  EXPECT_EQ(e->SetAttributeNode(first), nullptr);
  TDomAttr* second = TDomAttr::Create(doc, u"a", true);
  EXPECT_EQ(e->SetAttributeNode(second), first);
  EXPECT_EQ(first->OwnerElement(), nullptr);
  EXPECT_EQ(second->OwnerElement(), e);
  EXPECT_EQ(log, (std::vector<std::pair<TDomAttrChange, TDomAttr*>>{{AC_ADDITION, first}, {AC_ADDITION, second}}));
  EXPECT_TRUE(RaisesWith<ENot_Found_Err>([&] { e->RemoveAttributeNode(first); }, "Node not found error."));
  EXPECT_EQ(second->NextSibling(), nullptr);
  EXPECT_EQ(second->PreviousSibling(), nullptr);
  e->SetNodeValue(u"ignored");
  EXPECT_EQ(e->NodeValue(), u"");
  // No rule ties an attribute's prefix to its namespace name.
  for (const char16_t* uri : {u"", u"urn:x"})
    for (const char16_t* qname : {u"xml:a", u"p:a", u"xmlns:a"})
      EXPECT_NO_THROW(TDomAttr::CreateNS(docNS, uri, qname, true)) << StringToUtf8(uri) << StringToUtf8(qname);

  // Empty text nodes stay; one next to another text joins it.
  TDomElement* holder = El(u"h");
  holder->AppendChild(Text(u""));
  holder->AppendChild(El(u"x"));
  holder->AppendChild(Text(u""));
  holder->AppendChild(Text(u"t"));
  holder->Normalize();
  ASSERT_EQ(holder->ChildNodes()->Length(), 3);
  EXPECT_EQ(holder->FirstChild()->NodeType(), ntText_Node);
  EXPECT_EQ(holder->FirstChild()->NodeValue(), u"");
  EXPECT_EQ(holder->LastChild()->NodeValue(), u"t");
}

}  // namespace

namespace {

// The inherited values of attributes and XPath namespace nodes, relative bases without an
// absolute one, finders that never test the start node nor reach attributes, positions of
// attributes and namespace nodes against elements of other levels, the text of fragments,
// the base node's namespace lookups and XPath shortcuts refused by a plain document.
TEST_F(DomNodes, InheritedValuesPositionsAndLookupsOfLessCommonNodes) {
  doc->SetDocumentUri(u"http://example.org/dir/doc.xml");
  TDomElement* root = El(u"root");
  doc->AppendChild(root);
  TDomElement* sub = El(u"sub");
  root->AppendChild(sub);
  sub->SetAttribute(u"xml:base", u"http://x.org/y/");
  TDomAttr* other = sub->SetAttribute(u"other", u"1");
  // any other attribute takes its owner's base, the owner's own xml:base included
  EXPECT_EQ(other->BaseUri(), u"http://x.org/y/");
  EXPECT_EQ(sub->GetAttributeNode(u"xml:base")->BaseUri(), u"http://example.org/dir/doc.xml");
  // a relative xml:base with no base anywhere above: empty
  TDomElement* lone = El(u"lone");
  lone->SetAttribute(u"xml:base", u"sub/x.xml");
  EXPECT_EQ(lone->BaseUri(), u"");
  EXPECT_EQ(lone->GetAttributeNode(u"xml:base")->BaseUri(), u"");
  // nested relative bases
  TDomElement* inner = El(u"inner");
  sub->AppendChild(inner);
  inner->SetAttribute(u"xml:base", u"d/e.xml");
  EXPECT_EQ(inner->BaseUri(), u"http://x.org/y/d/e.xml");
  // language of an XPath namespace node and of an attribute
  sub->SetAttribute(u"xml:lang", u"sk");
  TDomXPathNamespace ns(nullptr, inner, u"urn:a", u"a");
  EXPECT_EQ(ns.Language(), u"sk");
  EXPECT_EQ(ns.BaseUri(), u"");
  EXPECT_EQ(other->Language(), u"sk");
  EXPECT_EQ(ns.XPathStringValue(), u"urn:a");
  // finders never reach attributes, nor test the start node
  EXPECT_EQ(other->FindParentElement(), nullptr);
  EXPECT_EQ(sub->GetParentElement(u"sub"), nullptr);
  EXPECT_EQ(inner->GetParentElement(u"sub"), sub);
  EXPECT_FALSE(inner->HasAsAncestor(nullptr));
  EXPECT_FALSE(inner->HasAsAncestor(inner));
  EXPECT_TRUE(inner->HasAsAncestor(doc));
  // elements made by Create have no local name: the NS finders pass over them
  EXPECT_EQ(root->GetFirstChildElementNS(u"", u"sub"), nullptr);
  EXPECT_EQ(root->GetFirstChildElementNS(u"", u""), sub);
  // positions: an element against its own namespace node and attribute; attributes of
  // an element against those of its child
  TDomAttr* innerAttr = inner->SetAttribute(u"q", u"2");
  struct Case {
    TDomNode* self;
    TDomNode* other;
    TDomDocumentPosition expected;
  } cases[] = {
      {inner, &ns, 0x11}, {&ns, inner, 0x22}, {other, innerAttr, 0x10}, {innerAttr, other, 0x20},
      {&ns, innerAttr, 0x10}, {innerAttr, &ns, 0x20}, {other, &ns, 0x10}, {root, innerAttr, 0x11},
      {innerAttr, doc, 0x22}, {lone, lone->GetAttributeNode(u"xml:base"), 0x11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.self->CompareDocumentPosition(c.other), c.expected)
        << StringToUtf8(c.self->NodeName()) << " vs " << StringToUtf8(c.other->NodeName());
  // text values of fragments, entity references and the base node's lookups
  auto* frag = NxCreate<TDomDocumentFragment>(doc);
  frag->AppendChild(Text(u"f"));
  auto* cm = NxCreate<TDomComment>(doc);
  cm->SetData(u"no");
  frag->AppendChild(cm);
  frag->AppendChild(Text(u"g"));
  EXPECT_EQ(frag->TextContent(), u"fg");
  EXPECT_EQ(frag->XPathStringValue(), u"");
  TDomText* t = Text(u"t");
  EXPECT_EQ(t->LookupNamespaceURI(u"xml"), XML_NAMESPACE_URI);
  EXPECT_EQ(t->LookupNamespaceURI(u"xmlns"), XMLNS_NAMESPACE_URI);
  EXPECT_EQ(t->LookupNamespaceURI(u"XML"), u"");
  EXPECT_TRUE(t->HasNamespaceURI(u"xmlns"));
  EXPECT_FALSE(t->HasNamespaceURI(u"Xml"));
  EXPECT_EQ(t->ExpandedName(), u"");
  EXPECT_EQ(cm->ExpandedName(), u"");
  EXPECT_EQ(frag->FirstChild()->Level(), 0);
  EXPECT_EQ(other->Level(), -1);
  // the shortcuts on a node of a document XPath does not take: the refusal passes
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { inner->EvaluateToBoolean(u"true()"); }, "Not supported error."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { inner->EvaluateToNode(u"."); }, "Not supported error."));
}

}  // namespace

namespace {

// Markup nested a hundred thousand deep: the derived values come back without deepening
// the stack.
TEST_F(DomNodes, ValuesOfNodesNestedAHundredThousandDeep) {
  TDomElement* top = El(u"top");
  doc->AppendChild(top);
  TDomNode* p = top;
  for (int i = 0; i < 100000; ++i) {
    TDomElement* s = El(u"s");
    p->AppendChild(s);
    p = s;
  }
  TDomText* leaf = Text(u"leaf");
  p->AppendChild(leaf);
  p->AppendChild(Text(u"2"));
  EXPECT_EQ(leaf->Level(), 100002);
  EXPECT_EQ(top->CompareDocumentPosition(leaf), 0x11);
  EXPECT_TRUE(leaf->HasAsAncestor(top));
  EXPECT_EQ(leaf->Language(), u"");
  EXPECT_EQ(leaf->BaseUri(), u"");
  EXPECT_EQ(leaf->AbsoluteIndex(), 100002);
  EXPECT_EQ(top->FirstChild()->TextContent(), u"leaf2");
  EXPECT_EQ(top->XPathStringValue(), u"leaf2");
  top->Normalize();
  EXPECT_EQ(p->FirstChild()->NodeValue(), u"leaf2");
}
}  // namespace

namespace {

// The order of the tree checks (the first failing one decides, before a child moves),
// the allowed-children sets of the node kinds that take none or only some, and the
// checks a read-only node makes on prefix writes and on a replacement by itself.
TEST_F(DomNodes, CheckOrderChildSetsAndReadOnlyReplacements) {
  TDomElement* root = El(u"root");
  TDomElement* child = El(u"child");
  root->AppendChild(child);
  doc->AppendChild(root);
  TDomElement* stranger = El(u"stranger");
  auto* otherDoc = new TDomDocument(impl);
  TDomElement* foreign = TDomElement::Create(otherDoc, u"foreign");
  auto* foreignFragment = TDomDocumentFragment::Create(otherDoc);
  foreignFragment->AppendChild(TDomElement::Create(otherDoc, u"ff"));
  auto* attr = TDomAttr::Create(doc, u"at", true);
  auto* comment = TDomComment::Create(doc);
  auto* pi = TDomProcessingInstruction::Create(doc, u"pi");
  auto* fragment = TDomDocumentFragment::Create(doc);
  fragment->AppendChild(El(u"fa"));
  fragment->AppendChild(Text(u"ft"));
  auto* plainFragment = TDomDocumentFragment::Create(doc);
  plainFragment->AppendChild(El(u"pa"));
  auto* ref = NxCreate<TDomEntityReference>(doc, u"ent");
  TDomText* inside = Text(u"x");
  doc->ValidationAgent()->FillEntityReference(ref, {inside});
  const char* hierarchy = "EHierarchy request error.";
  auto typeText = [](const char* what, const char* parent) {
    return std::string("Nodes of type ") + what + " are not allowed as children of nodes of type " + parent;
  };
  const struct {
    const char* what;
    std::function<::testing::AssertionResult()> check;
  } cases[] = {
      {"insert before itself, not a child: the self check before the child check",
       [&] { return RaisesWith<EHierarchy_Request_Err>([&] { root->InsertBefore(stranger, stranger); }, hierarchy); }},
      {"replace with a foreign node a node that is no child: the owner check first",
       [&] {
         return RaisesWith<EWrong_Document_Err>([&] { root->ReplaceChild(foreign, stranger); }, "Wrong document.");
       }},
      {"replace with nothing",
       [&] {
         return RaisesWith<ENot_Supported_Err>([&] { root->ReplaceChild(nullptr, child); }, "Node not specified.");
       }},
      {"replace nothing",
       [&] {
         return RaisesWith<ENot_Supported_Err>([&] { root->ReplaceChild(stranger, nullptr); }, "Node not specified.");
       }},
      {"remove nothing",
       [&] { return RaisesWith<ENot_Supported_Err>([&] { root->RemoveChild(nullptr); }, "Node not specified."); }},
      {"nothing appended to a comment passes the type check",
       [&] { return RaisesWith<ENot_Supported_Err>([&] { comment->AppendChild(nullptr); }, "Node not specified."); }},
      {"replace a node that is no child by itself",
       [&] { return RaisesWith<ENot_Found_Err>([&] { root->ReplaceChild(stranger, stranger); }, "Node not found."); }},
      {"a fragment with a text into a document: checked before anything moves",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { doc->AppendChild(fragment); },
                                                   typeText("TDomText", "TDomDocument"));
       }},
      {"the same fragment inserted",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { doc->InsertBefore(fragment, nullptr); },
                                                   typeText("TDomText", "TDomDocument"));
       }},
      {"the same fragment in a child's place",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { doc->ReplaceChild(fragment, root); },
                                                   typeText("TDomText", "TDomDocument"));
       }},
      {"a fragment inserted before itself",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { root->InsertBefore(plainFragment, plainFragment); },
                                                   hierarchy);
       }},
      {"a fragment in the place of a node that is no child",
       [&] {
         return RaisesWith<ENot_Found_Err>([&] { root->ReplaceChild(plainFragment, stranger); }, "Node not found.");
       }},
      {"a fragment of another document",
       [&] {
         return RaisesWith<EWrong_Document_Err>([&] { root->ReplaceChild(foreignFragment, child); }, "Wrong document.");
       }},
      {"text into an attribute",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { attr->AppendChild(Text(u"t")); },
                                                   typeText("TDomText", "TDomAttr"));
       }},
      {"element into a comment",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { comment->AppendChild(El(u"e")); },
                                                   typeText("TDomElement", "TDomComment"));
       }},
      {"element into a processing instruction",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { pi->AppendChild(El(u"e")); },
                                                   typeText("TDomElement", "TDomProcessingInstruction"));
       }},
      {"attribute into a fragment",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>(
             [&] { plainFragment->AppendChild(TDomAttr::Create(doc, u"b", true)); },
             typeText("TDomAttr", "TDomDocumentFragment"));
       }},
      {"text into a document",
       [&] {
         return RaisesWith<EHierarchy_Request_Err>([&] { doc->AppendChild(Text(u"t")); },
                                                   typeText("TDomText", "TDomDocument"));
       }},
      {"a read-only parent refuses a replacement by the same child before anything else",
       [&] {
         return RaisesWith<ENo_Modification_Allowed_Err>([&] { ref->ReplaceChild(inside, inside); },
                                                         "No modification allowed.");
       }},
      {"a read-only parent refuses an insertion",
       [&] {
         return RaisesWith<ENo_Modification_Allowed_Err>([&] { ref->InsertBefore(El(u"e"), inside); },
                                                         "No modification allowed.");
       }},
      {"a node of a read-only parent does not move into a replacement",
       [&] {
         return RaisesWith<ENo_Modification_Allowed_Err>([&] { root->ReplaceChild(inside, child); },
                                                         "No modification allowed.");
       }},
      {"nor before another node",
       [&] {
         return RaisesWith<ENo_Modification_Allowed_Err>([&] { root->InsertBefore(inside, child); },
                                                         "No modification allowed.");
       }},
      {"a read-only node refuses a prefix",
       [&] {
         return RaisesWith<ENo_Modification_Allowed_Err>([&] { inside->SetPrefix(u"p"); },
                                                         "No modification allowed error.");
       }},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.check()) << c.what;
    EXPECT_EQ(Names(root), u"child") << c.what;
    EXPECT_EQ(Names(fragment), u"fa,ft") << c.what;
    EXPECT_EQ(Names(doc), u"root") << c.what;
    EXPECT_EQ(Names(plainFragment), u"pa") << c.what;
    EXPECT_EQ(inside->ParentNode(), ref) << c.what;
  }
  // A prefix written to a node kind without one changes nothing.
  TDomText* text = Text(u"t");
  text->SetPrefix(u"p");
  EXPECT_EQ(text->Prefix(), u"");
  EXPECT_EQ(text->NodeName(), u"#text");
  delete otherDoc;
}

// A fragment's children take a child's place with the notifications of the moves they
// make: its last child replaces the old child (it leaves the fragment with a removing
// notification), the others are inserted before it (their leaving tells nobody).
TEST_F(DomNodes, AFragmentReplacingAChildTellsItsMoves) {
  TDomElement* p = El(u"p");
  TDomElement* x = El(u"x");
  p->AppendChild(El(u"first"));
  p->AppendChild(x);
  p->AppendChild(El(u"last"));
  auto* f = NxCreate<TDomDocumentFragment>(doc);
  for (const char16_t* n : {u"A", u"B", u"C"}) f->AppendChild(El(n));
  std::vector<String> log;
  doc->OnNodeRemoving = [&](TObject*, TDomNode* n) { log.push_back(u"removing " + n->NodeName()); };
  doc->OnNodeInserted = [&](TObject*, TDomNode* n) { log.push_back(u"inserted " + n->NodeName()); };
  EXPECT_EQ(p->ReplaceChild(f, x), x);
  EXPECT_EQ(Names(p), u"first,A,B,C,last");
  EXPECT_EQ(log, (std::vector<String>{u"removing C", u"removing x", u"inserted C", u"inserted A", u"inserted B"}));
  log.clear();
  auto* empty = NxCreate<TDomDocumentFragment>(doc);
  TDomNode* first = p->FirstChild();
  EXPECT_EQ(p->ReplaceChild(empty, first), first);
  EXPECT_EQ(Names(p), u"A,B,C,last");
  EXPECT_EQ(log, (std::vector<String>{u"removing first"}));
  doc->OnNodeRemoving = nullptr;
  doc->OnNodeInserted = nullptr;
}

// A handler replaced by none is no longer called; the handler of a replaced entry is the
// new one.
TEST_F(DomNodes, UserDataEntriesTakeTheirNewHandler) {
  Data d1, d2, d3;
  std::vector<String> calls;
  auto first = [&](TDomOperationType, const String& key, TObject*, TDomNode*, TDomNode*) {
    calls.push_back(u"first " + key);
  };
  auto second = [&](TDomOperationType, const String& key, TObject*, TDomNode*, TDomNode*) {
    calls.push_back(u"second " + key);
  };
  TDomElement* e = El(u"e");
  e->SetUserData(u"a", &d1, first);
  e->SetUserData(u"a", &d2, nullptr);
  e->SetUserData(u"b", &d1, first);
  e->SetUserData(u"b", &d3, second);
  e->SetUserData(u"c", &d1, first);
  EXPECT_EQ(e->SetUserData(u"c", nullptr, second), &d1);
  EXPECT_EQ(e->GetUserData(u"c"), nullptr);
  TDomNode* copy = e->CloneNode(true);
  EXPECT_EQ(calls, (std::vector<String>{u"second b"}));
  EXPECT_EQ(copy->GetUserData(u"b"), nullptr);
  calls.clear();
  TObject::Free(e);
  EXPECT_EQ(calls, (std::vector<String>{u"second b"}));
}

}  // namespace

namespace {
// A node's destroy handlers run before its children are freed, wherever the freeing
// starts: clearing a parent frees its children last first, each before its own
// children; a document frees its nodes last first.
TEST_F(DomNodes, DestroyHandlersRunBeforeTheChildrenAreFreed) {
  std::vector<String> order;
  Data d;
  auto tag = [&](TDomNode* n, const String& name) {
    n->SetUserData(u"k", &d, [&order, name](TDomOperationType op, const String&, TObject*, TDomNode*, TDomNode*) {
      if (op == OT_NODE_DESTROYED) order.push_back(name);
    });
  };
  TDomElement* p = El(u"p");
  tag(p, u"p");
  for (const char16_t* n : {u"c1", u"c2", u"c3"}) {
    TDomElement* c = El(n);
    tag(c, n);
    p->AppendChild(c);
  }
  p->FirstChild()->AppendChild(El(u"g"));
  tag(p->FirstChild()->FirstChild(), u"g");
  p->FirstChild()->FirstChild()->AppendChild(El(u"h"));
  tag(p->FirstChild()->FirstChild()->FirstChild(), u"h");
  p->Clear();
  EXPECT_EQ(order, (std::vector<String>{u"c3", u"c2", u"c1", u"g", u"h"}));
  order.clear();
  for (const char16_t* n : {u"c1", u"c2"}) {
    TDomElement* c = El(n);
    tag(c, n);
    p->AppendChild(c);
  }
  p->LastChild()->AppendChild(El(u"g2"));
  tag(p->LastChild()->FirstChild(), u"g2");
  TObject::Free(p);
  EXPECT_EQ(order, (std::vector<String>{u"p", u"c2", u"g2", u"c1"}));
  // freeing the document frees its nodes last first
  order.clear();
  auto* d2 = new TDomDocument(impl);
  for (const char16_t* n : {u"x1", u"x2", u"x3"}) tag(TDomElement::Create(d2, n), n);
  delete d2;
  EXPECT_EQ(order, (std::vector<String>{u"x3", u"x2", u"x1"}));
}
}  // namespace

namespace {
// Freeing a child unlinks it without a notification; each child a fragment hands over
// is inserted with its own notification; a deep copy tells the children's handlers that
// they were imported.
TEST_F(DomNodes, FragmentMovesFreeingAndCopiesNotifyStepByStep) {
  std::vector<String> log;
  doc->OnNodeRemoving = [&](TObject*, TDomNode* n) { log.push_back(u"removing " + n->NodeName()); };
  doc->OnNodeInserted = [&](TObject*, TDomNode* n) { log.push_back(u"inserted " + n->NodeName()); };
  TDomElement* p = El(u"p");
  TDomElement* c = El(u"c");
  p->AppendChild(c);
  log.clear();
  TObject::Free(c);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(p->HasChildNodes());
  auto* f = NxCreate<TDomDocumentFragment>(doc);
  f->AppendChild(El(u"A"));
  f->AppendChild(El(u"B"));
  log.clear();
  p->AppendChild(f);
  EXPECT_EQ(log, (std::vector<String>{u"inserted A", u"inserted B"}));
  f->AppendChild(El(u"C"));
  f->AppendChild(El(u"D"));
  log.clear();
  p->InsertBefore(f, p->FirstChild());
  EXPECT_EQ(Names(p), u"C,D,A,B");
  EXPECT_EQ(log, (std::vector<String>{u"inserted C", u"inserted D"}));
  doc->OnNodeRemoving = nullptr;
  doc->OnNodeInserted = nullptr;
  // a deep copy tells the node copied that it was cloned, its children that they were imported
  Data d;
  std::vector<TDomOperationType> ops;
  auto h = [&](TDomOperationType op, const String&, TObject*, TDomNode*, TDomNode*) { ops.push_back(op); };
  p->SetUserData(u"k", &d, h);
  p->FirstChild()->SetUserData(u"k", &d, h);
  p->CloneNode(true);
  EXPECT_EQ(ops, (std::vector<TDomOperationType>{OT_NODE_IMPORTED, OT_NODE_CLONED}));
  p->SetUserData(u"k", nullptr, nullptr);
  p->FirstChild()->SetUserData(u"k", nullptr, nullptr);
}
}  // namespace
