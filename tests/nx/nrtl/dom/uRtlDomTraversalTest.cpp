#include "nx/nrtl/dom/uRtlDomTraversal.h"

#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

// Answers by node name: names in reject are rejected, names in skip skipped.
class NameFilter : public TDomNodeFilter {
 public:
  NameFilter(std::vector<String> reject, std::vector<String> skip) : fReject(std::move(reject)), fSkip(std::move(skip)) {}
  TDomFilterResult AcceptNode(TDomNode* n) override {
    for (auto& r : fReject)
      if (n->NodeName() == r) return filter_reject;
    for (auto& s : fSkip)
      if (n->NodeName() == s) return filter_skip;
    return filter_accept;
  }

 private:
  std::vector<String> fReject, fSkip;
};

class Traversal : public DomFixture {
 protected:
  void SetUp() override {
    DomFixture::SetUp();
    // doc > R > (A > A1), B
    R = El(u"R");
    A = El(u"A");
    A1 = El(u"A1");
    B = El(u"B");
    doc->AppendChild(R);
    R->AppendChild(A);
    A->AppendChild(A1);
    R->AppendChild(B);
  }
  static String Walk(const std::function<TDomNode*()>& step) {
    String r;
    for (TDomNode* n = step(); n; n = step()) r += (r.empty() ? u"" : u",") + n->NodeName();
    return r;
  }
  TDomElement *R, *A, *A1, *B;
  const TDomWhatToShow kElements = ShowNodeType(ntElement_Node);
};

TEST_F(Traversal, TreeWalkerOrder) {
  TDomTreeWalker* w = doc->CreateTreeWalker(R, kElements, nullptr, false);
  EXPECT_EQ(Walk([&] { return w->NextNode(); }), u"A,A1,B");
  EXPECT_EQ(w->CurrentNode(), B);  // a failed move leaves the current node
  EXPECT_EQ(Walk([&] { return w->PreviousNode(); }), u"A1,A,R");
  EXPECT_EQ(w->CurrentNode(), R);
  EXPECT_EQ(w->NextSibling(), nullptr);
  EXPECT_EQ(w->ParentNode(), nullptr);
  EXPECT_EQ(w->LastChild(), B);
  EXPECT_EQ(w->PreviousSibling(), A);
  EXPECT_EQ(w->FirstChild(), A1);
  EXPECT_EQ(w->ParentNode(), A);
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { w->SetCurrentNode(nullptr); }, "Not supported error."));
  w->SetCurrentNode(El(u"outside"));  // accepted, also outside the root
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { doc->CreateTreeWalker(nullptr, SHOW_ALL, nullptr, false); },
                                             "Not supported error."));
}

TEST_F(Traversal, TreeWalkerFilters) {
  NameFilter skipA({}, {u"A"});
  NameFilter rejectA({u"A"}, {});
  TDomTreeWalker* skip = doc->CreateTreeWalker(R, kElements, &skipA, false);
  EXPECT_EQ(skip->FirstChild(), A1);
  EXPECT_EQ(skip->NextSibling(), B);  // leaves the skipped parent
  TDomTreeWalker* reject = doc->CreateTreeWalker(R, kElements, &rejectA, false);
  EXPECT_EQ(reject->FirstChild(), B);
  EXPECT_EQ(Walk([&] { return reject->PreviousNode(); }), u"R");
  TDomTreeWalker* all = doc->CreateTreeWalker(R, kElements, &rejectA, false);
  EXPECT_EQ(Walk([&] { return all->NextNode(); }), u"B");
  // a text node is not shown with an element mask
  A->AppendChild(Text(u"t"));
  TDomTreeWalker* texts = doc->CreateTreeWalker(R, ShowNodeType(ntText_Node), nullptr, false);
  EXPECT_EQ(texts->NextNode()->NodeValue(), u"t");
  EXPECT_EQ(doc->TreeWalkerCount(), 4);
  doc->FreeTreeWalker(texts);
  EXPECT_EQ(texts, nullptr);
  EXPECT_EQ(doc->TreeWalkerCount(), 3);
  TDomDocument* other = new TDomDocument(impl);
  TDomTreeWalker* foreign = other->CreateTreeWalker(other, SHOW_ALL, nullptr, false);
  EXPECT_TRUE(RaisesWith<EWrong_Document_Err>([&] { doc->FreeTreeWalker(foreign); }, "Wrong document error."));
}

TEST_F(Traversal, EntityReferenceExpansion) {
  auto* ref = NxCreate<TDomEntityReference>(doc, u"e");
  doc->ValidationAgent()->FillEntityReference(ref, {El(u"inside")});
  B->AppendChild(ref);
  TDomTreeWalker* closed = doc->CreateTreeWalker(R, SHOW_ALL, nullptr, false);
  closed->SetCurrentNode(ref);
  EXPECT_EQ(closed->FirstChild(), nullptr);
  TDomTreeWalker* open = doc->CreateTreeWalker(R, SHOW_ALL, nullptr, true);
  open->SetCurrentNode(ref);
  EXPECT_EQ(open->FirstChild()->NodeName(), u"inside");

  TDomNodeIterator* it = doc->CreateNodeIterator(R, SHOW_ALL, nullptr, false);
  EXPECT_EQ(Walk([&] { return it->NextNode(); }), u"R,A,A1,B,e");
  EXPECT_EQ(Walk([&] { return it->PreviousNode(); }), u"e,B,A1,A,R");
  TDomNodeIterator* expanding = doc->CreateNodeIterator(R, SHOW_ALL, nullptr, true);
  EXPECT_EQ(Walk([&] { return expanding->NextNode(); }), u"R,A,A1,B,e,inside");
}

TEST_F(Traversal, NodeIteratorBoundsAndState) {
  // content after the root in document order
  TDomElement* sibling = El(u"S");
  R->AppendChild(sibling);
  TDomNodeIterator* it = doc->CreateNodeIterator(A, kElements, nullptr, false);
  EXPECT_EQ(it->NextNode(), A);
  EXPECT_EQ(it->PreviousNode(), A);
  EXPECT_EQ(Walk([&] { return it->NextNode(); }), u"A,A1");  // not B or S
  EXPECT_EQ(it->NextNode(), nullptr);
  NameFilter rejectA1({u"A1"}, {});
  TDomNodeIterator* filtered = doc->CreateNodeIterator(R, kElements, &rejectA1, false);
  EXPECT_EQ(Walk([&] { return filtered->NextNode(); }), u"R,A,B,S");
  it->Detach();
  EXPECT_TRUE(RaisesWith<EInvalid_State_Err>([&] { it->NextNode(); }, "Invalid state error."));
  EXPECT_TRUE(RaisesWith<EInvalid_State_Err>([&] { it->PreviousNode(); }, "Invalid state error."));
  EXPECT_EQ(doc->NodeIteratorCount(), 2);
  doc->ClearInvalidNodeIterators();
  EXPECT_EQ(doc->NodeIteratorCount(), 1);
}

TEST_F(Traversal, NodeIteratorSurvivesRemoval) {
  TDomNodeIterator* it = doc->CreateNodeIterator(R, kElements, nullptr, false);
  EXPECT_EQ(Walk([&] { return it->NextNode(); }), u"R,A,A1,B");
  EXPECT_EQ(it->PreviousNode(), B);
  EXPECT_EQ(it->PreviousNode(), A1);  // now before A1
  R->RemoveChild(A);                  // the reference node leaves with A
  EXPECT_NE(it->ReferenceNode(), A1);
  EXPECT_EQ(it->NextNode(), B);

  TDomNodeIterator* after = doc->CreateNodeIterator(R, kElements, nullptr, false);
  EXPECT_EQ(Walk([&] { return after->NextNode(); }), u"R,B");
  R->RemoveChild(B);  // after B: the position moves to the node before it
  EXPECT_EQ(after->ReferenceNode(), R);
  EXPECT_EQ(after->NextNode(), nullptr);
  R->AppendChild(B);
  EXPECT_EQ(after->NextNode(), B);

  // clearing below the reference node moves it up to the cleared node
  B->AppendChild(El(u"B1"));
  TDomNodeIterator* inner = doc->CreateNodeIterator(R, kElements, nullptr, false);
  EXPECT_EQ(Walk([&] { return inner->NextNode(); }), u"R,B,B1");
  TDomDocumentFragment* holder = NxCreate<TDomDocumentFragment>(doc);
  holder->AppendChild(El(u"x"));
  holder->Clear();  // unrelated clear
  EXPECT_EQ(inner->ReferenceNode()->NodeName(), u"B1");
  B->RemoveChild(B->FirstChild());
  EXPECT_EQ(inner->ReferenceNode(), B);
  // clearing the whole document invalidates (and frees) the iterators
  doc->Clear();
  EXPECT_EQ(doc->NodeIteratorCount(), 0);
}

// Nodes freed while an iterator stands on them or in them: the merged texts of
// Normalize, the children of an element's Clear, a node freed directly. The iterator
// moves off them first, and when its root goes it becomes invalid.
TEST_F(Traversal, NodeIteratorsLeaveNodesBeforeTheyAreFreed) {
  A1->AppendChild(Text(u"x"));
  A1->AppendChild(Text(u"y"));
  TDomNodeIterator* it = doc->CreateNodeIterator(R, SHOW_ALL, nullptr, false);
  EXPECT_EQ(Walk([&] { return it->NextNode(); }), u"R,A,A1,#text,#text,B");
  EXPECT_EQ(it->PreviousNode(), B);
  EXPECT_EQ(it->PreviousNode()->NodeValue(), u"y");  // before the second text
  A1->Normalize();                                   // frees it
  EXPECT_EQ(it->NextNode(), B);
  EXPECT_EQ(it->PreviousNode(), B);
  EXPECT_EQ(it->PreviousNode()->NodeValue(), u"xy");

  // the children of a cleared element go, the reference node among them
  EXPECT_EQ(it->PreviousNode(), A1);
  A->Clear();
  EXPECT_EQ(it->NextNode(), B);
  EXPECT_EQ(it->PreviousNode(), B);
  EXPECT_EQ(it->PreviousNode(), A);

  // a node freed directly, the iterator after it
  TDomElement* C = El(u"C");
  R->AppendChild(C);
  EXPECT_EQ(Walk([&] { return it->NextNode(); }), u"A,B,C");
  TObject::Free(C);
  EXPECT_EQ(it->NextNode(), nullptr);
  EXPECT_EQ(it->PreviousNode(), B);

  // iterators whose root goes: an attribute freed by its element's Clear, an element freed
  R->SetAttribute(u"k", u"v");
  TDomNodeIterator* onAttribute = doc->CreateNodeIterator(R->GetAttributeNode(u"k"), SHOW_ALL, nullptr, false);
  EXPECT_EQ(onAttribute->NextNode()->NodeName(), u"k");
  TDomNodeIterator* onB = doc->CreateNodeIterator(B, SHOW_ALL, nullptr, false);
  EXPECT_EQ(onB->NextNode(), B);
  R->Clear();
  EXPECT_TRUE(RaisesWith<EInvalid_State_Err>([&] { onAttribute->NextNode(); }, "Invalid state error."));
  EXPECT_TRUE(RaisesWith<EInvalid_State_Err>([&] { onB->PreviousNode(); }, "Invalid state error."));
  // the first iterator stays on R, which stays
  EXPECT_EQ(it->NextNode(), nullptr);
  EXPECT_EQ(it->PreviousNode(), R);
}

}  // namespace

namespace {

TEST_F(Traversal, TreeWalkersLeaveNodesBeforeTheyAreFreed) {
  TDomTreeWalker* w = doc->CreateTreeWalker(R, SHOW_ALL, nullptr, true);
  EXPECT_EQ(w->NextNode(), A);
  EXPECT_EQ(w->NextNode(), A1);
  // the current node freed: the walker stands on its parent and goes on from there
  TObject::Free(A1);
  EXPECT_EQ(w->CurrentNode(), A);
  EXPECT_EQ(w->NextNode(), B);

  // the current node freed with its parent's children: the parent
  TDomTreeWalker* onB = doc->CreateTreeWalker(B, SHOW_ALL, nullptr, true);
  R->Clear();
  EXPECT_EQ(w->CurrentNode(), R);
  EXPECT_EQ(w->FirstChild(), nullptr);
  EXPECT_EQ(w->CurrentNode(), R);

  // a walker whose root goes finds nothing any more
  EXPECT_EQ(onB->Root(), nullptr);
  EXPECT_EQ(onB->CurrentNode(), nullptr);
  for (auto move : {&TDomTreeWalker::ParentNode, &TDomTreeWalker::FirstChild, &TDomTreeWalker::LastChild,
                    &TDomTreeWalker::PreviousSibling, &TDomTreeWalker::NextSibling, &TDomTreeWalker::NextNode,
                    &TDomTreeWalker::PreviousNode})
    EXPECT_EQ((onB->*move)(), nullptr);

  // a detached current node freed: back to the root
  TDomElement* loose = El(u"loose");
  w->SetCurrentNode(loose);
  TObject::Free(loose);
  EXPECT_EQ(w->CurrentNode(), R);
}

}  // namespace

namespace {

// Raises on one node name, accepts every other node.
class ThrowingFilter : public TDomNodeFilter {
 public:
  explicit ThrowingFilter(String name) : fName(std::move(name)) {}
  TDomFilterResult AcceptNode(TDomNode* n) override {
    if (armed && n->NodeName() == fName) throw Exception(u"filter failed");
    return filter_accept;
  }
  bool armed = true;

 private:
  String fName;
};

// Where the iterator and the walker part ways on a rejected node, where each stops at
// its root's bounds, and what a failing filter leaves.
TEST_F(Traversal, RejectionBoundsAndFailingFilters) {
  NameFilter rejectA({u"A"}, {});
  TDomNodeIterator* it = doc->CreateNodeIterator(R, kElements, &rejectA, false);
  EXPECT_EQ(Walk([&] { return it->NextNode(); }), u"R,A1,B");  // only A itself is passed over
  TDomTreeWalker* w = doc->CreateTreeWalker(R, kElements, &rejectA, false);
  EXPECT_EQ(Walk([&] { return w->NextNode(); }), u"B");  // A's subtree is hidden

  // A fresh iterator steps back from before its root: what lies before it is outside.
  TDomNodeIterator* onB = doc->CreateNodeIterator(B, kElements, nullptr, false);
  EXPECT_EQ(onB->PreviousNode(), nullptr);
  EXPECT_EQ(onB->NextNode(), B);
  EXPECT_EQ(onB->NextNode(), nullptr);

  // The root rejected: no parent above a child of it.
  NameFilter rejectR({u"R"}, {});
  TDomTreeWalker* up = doc->CreateTreeWalker(R, kElements, &rejectR, false);
  up->SetCurrentNode(A);
  EXPECT_EQ(up->ParentNode(), nullptr);
  EXPECT_EQ(up->CurrentNode(), A);

  // A skipped sibling is entered: from its side, the nearest child of it.
  TDomElement* C = El(u"C");
  R->AppendChild(C);
  B->AppendChild(El(u"B1"));
  B->AppendChild(El(u"B2"));
  NameFilter skipB({}, {u"B"});
  TDomTreeWalker* sideways = doc->CreateTreeWalker(R, kElements, &skipB, false);
  sideways->SetCurrentNode(C);
  EXPECT_EQ(sideways->PreviousSibling()->NodeName(), u"B2");
  sideways->SetCurrentNode(A);
  EXPECT_EQ(sideways->NextSibling()->NodeName(), u"B1");
  EXPECT_EQ(sideways->NextSibling()->NodeName(), u"B2");
  EXPECT_EQ(sideways->NextSibling(), C);  // out of the skipped parent
  R->RemoveChild(C);
  TObject::Free(B->FirstChild());
  TObject::Free(B->FirstChild());

  // A filter that raises: the exception passes, the place stays.
  ThrowingFilter onBName(u"B");
  TDomTreeWalker* tw = doc->CreateTreeWalker(R, kElements, &onBName, false);
  EXPECT_EQ(tw->NextNode(), A);
  EXPECT_EQ(tw->NextNode(), A1);
  EXPECT_THROW(tw->NextNode(), Exception);
  EXPECT_EQ(tw->CurrentNode(), A1);
  TDomNodeIterator* ti = doc->CreateNodeIterator(R, kElements, &onBName, false);
  EXPECT_EQ(Walk([&] {
              try {
                return ti->NextNode();
              } catch (const Exception&) {
                return static_cast<TDomNode*>(nullptr);
              }
            }),
            u"R,A,A1");
  EXPECT_EQ(ti->ReferenceNode(), A1);
  onBName.armed = false;
  EXPECT_EQ(ti->NextNode(), B);
  EXPECT_EQ(tw->NextNode(), B);
}

}  // namespace

namespace {

// Where an iterator stands after a step that found nothing, and where it goes on after
// the node it stands before or after leaves the tree; a walker standing inside a rejected
// subtree.
TEST_F(Traversal, IteratorPlacesAfterEmptyStepsAndRemovalsAndWalkerInsideRejectedSubtree) {
  TDomElement* C = El(u"C");
  R->AppendChild(C);
  NameFilter rejectAll({u"R", u"A", u"A1", u"B", u"C"}, {});
  TDomNodeIterator* none = doc->CreateNodeIterator(R, kElements, &rejectAll, false);
  EXPECT_EQ(none->NextNode(), nullptr);
  EXPECT_EQ(none->Position(), posAfter);
  EXPECT_EQ(none->ReferenceNode(), R);
  EXPECT_EQ(none->PreviousNode(), nullptr);
  EXPECT_EQ(none->Position(), posBefore);

  auto standBeforeB = [&] {
    TDomNodeIterator* it = doc->CreateNodeIterator(R, kElements, nullptr, false);
    EXPECT_EQ(Walk([&] { return it->NextNode(); }), u"R,A,A1,B,C");
    EXPECT_EQ(it->PreviousNode(), C);
    EXPECT_EQ(it->PreviousNode(), B);
    return it;
  };
  TDomNodeIterator* b1 = standBeforeB();
  TDomNodeIterator* b2 = standBeforeB();
  R->RemoveChild(B);
  EXPECT_EQ(b1->NextNode(), C);
  EXPECT_EQ(b2->PreviousNode(), A1);
  R->InsertBefore(B, C);

  auto standAfterA1 = [&] {
    TDomNodeIterator* it = doc->CreateNodeIterator(R, kElements, nullptr, false);
    EXPECT_EQ(Walk([&] { return it->NextNode() == A1 ? nullptr : A; }), u"A,A");
    return it;
  };
  TDomNodeIterator* a1 = standAfterA1();
  TDomNodeIterator* a2 = standAfterA1();
  EXPECT_EQ(a1->ReferenceNode(), A1);
  R->RemoveChild(A);
  EXPECT_EQ(a1->NextNode(), B);
  EXPECT_EQ(a2->PreviousNode(), R);

  // walker inside a rejected subtree
  R->InsertBefore(A, B);
  TDomElement* A2 = El(u"A2");
  A->AppendChild(A2);
  NameFilter rejectA({u"A"}, {});
  TDomTreeWalker* w = doc->CreateTreeWalker(R, kElements, &rejectA, false);
  w->SetCurrentNode(A1);
  EXPECT_EQ(w->NextSibling(), A2);
  EXPECT_EQ(w->NextSibling(), B);
  w->SetCurrentNode(A2);
  EXPECT_EQ(w->PreviousSibling(), A1);
  EXPECT_EQ(w->ParentNode(), R);
  w->SetCurrentNode(A2);
  EXPECT_EQ(w->NextNode(), B);
  w->SetCurrentNode(A1);
  EXPECT_EQ(w->PreviousNode(), R);
}

}  // namespace

namespace {

// Elements nested a hundred thousand deep, hidden from the walker by its mask or skipped
// by its filter: the walker reaches the text below them and comes back, the stack no
// deeper for it.
TEST_F(Traversal, DeepChainsOfHiddenElementsAreWalkedThrough) {
  NameFilter skipS({}, {u"s"});
  TDomNode* p = B;
  for (int i = 0; i < 100000; ++i) {
    TDomElement* s = El(u"s");
    p->AppendChild(s);
    p = s;
  }
  TDomText* leaf = Text(u"leaf");
  p->AppendChild(leaf);
  TDomElement* last = El(u"last");
  p->AppendChild(last);
  TDomTreeWalker* texts = doc->CreateTreeWalker(B, ShowNodeType(ntText_Node), nullptr, false);
  EXPECT_EQ(texts->FirstChild(), leaf);
  EXPECT_EQ(texts->LastChild(), nullptr);
  texts->SetCurrentNode(B);
  EXPECT_EQ(texts->LastChild(), leaf);
  TDomTreeWalker* skipping = doc->CreateTreeWalker(R, kElements, &skipS, false);
  skipping->SetCurrentNode(A1);
  EXPECT_EQ(skipping->NextNode(), B);
  EXPECT_EQ(skipping->NextNode(), last);
  EXPECT_EQ(skipping->ParentNode(), B);
  EXPECT_EQ(skipping->LastChild(), last);
  EXPECT_EQ(skipping->PreviousNode(), B);
  EXPECT_EQ(skipping->PreviousNode(), A1);
  // an iterator over the texts passes the chain both ways and leaves it when it goes
  TDomNodeIterator* it = doc->CreateNodeIterator(R, ShowNodeType(ntText_Node), nullptr, false);
  EXPECT_EQ(it->NextNode(), leaf);
  EXPECT_EQ(it->NextNode(), nullptr);
  EXPECT_EQ(it->PreviousNode(), leaf);
  EXPECT_EQ(it->PreviousNode(), nullptr);
  EXPECT_EQ(it->NextNode(), leaf);
  B->RemoveChild(B->FirstChild());
  EXPECT_EQ(it->PreviousNode(), nullptr);
  EXPECT_EQ(it->ReferenceNode(), B);
}

}  // namespace
