/*
 * Moves over a DOM tree in two ways: a walker that shows a filtered tree with parents, children
 * and siblings, and an iterator that gives the same kind of nodes as a flat list in document
 * order. Both test the node type against a mask before asking the optional filter. The walker's
 * public moves go through Move, which calls a Seek method and stores the result as the current
 * node. The iterator keeps a reference node plus a side, before or after it. Both hold plain
 * pointers into the tree, so their handlers must run while the leaving node is still linked to its
 * parent.
 */
#include "nx/nrtl/dom/uRtlDomTraversal.h"

namespace {
using nx_dom_texts::kNotSupported;

// With expansion off, an entity reference can itself be shown, but its children are treated as
// absent.
bool IsClosedEntityRef(const TDomNode* n, bool expand) {
  return !expand && n->NodeType() == ntEntity_Reference_Node;
}
}  // namespace

// ---------------------------------------------------------------------------
// TDomTreeWalker

TDomTreeWalker::TDomTreeWalker(TDomNode* root, TDomWhatToShow whatToShow, TDomNodeFilter* nodeFilter,
                               bool entityReferenceExpansion)
    : fExpandEntityReferences(entityReferenceExpansion), fFilter(nodeFilter), fWhatToShow(whatToShow) {
  // Throws on a null root, so the current node set next is not null either.
  SetRoot(root);
  fCurrentNode = root;
}

// Leaves the current node where it is, so after a change of root it may lie outside the new
// subtree.
void TDomTreeWalker::SetRoot(TDomNode* node) {
  if (!node) throw ENot_Supported_Err(kNotSupported);
  fRoot = node;
}

void TDomTreeWalker::SetCurrentNode(TDomNode* node) {
  if (!node) throw ENot_Supported_Err(kNotSupported);
  fCurrentNode = node;
}

// A type hidden by the mask counts as skipped, not rejected, so its children can still be shown.
// The filter is not asked about such nodes.
TDomFilterResult TDomTreeWalker::Judge(TDomNode* n) {
  if (!IsNodeTypeIn(n->NodeType(), fWhatToShow)) return filter_skip;
  return fFilter ? fFilter->AcceptNode(n) : filter_accept;
}

TDomNode* TDomTreeWalker::SeekChild(TDomNode* n, bool first) {
  // Written as a loop: a skipped node is entered in place of a recursive search, so a deep
  // chain of hidden elements (a text walker over deeply nested markup) does not deepen the
  // stack. The nodes are judged in the order the recursive search would judge them.
  if (IsClosedEntityRef(n, fExpandEntityReferences)) return nullptr;
  TDomNode* c = first ? n->FirstChild() : n->LastChild();
  while (c) {
    const TDomFilterResult verdict = Judge(c);
    if (verdict == filter_accept) return c;
    // A rejected node is passed over with its whole subtree; a skipped one is replaced by its
    // children, unless it is a closed reference.
    if (verdict == filter_skip && !IsClosedEntityRef(c, fExpandEntityReferences)) {
      if (TDomNode* inner = first ? c->FirstChild() : c->LastChild()) {
        c = inner;
        continue;
      }
    }
    // On to the next sibling, or out of the skipped nodes whose children are done.
    for (;;) {
      if (TDomNode* s = first ? c->NextSibling() : c->PreviousSibling()) {
        c = s;
        break;
      }
      // Climbing back to n means that its whole subtree has been tried. With children A (skipped,
      // holding a rejected B) and C, the order is A, B, up to A, then C.
      c = c->ParentNode();
      if (!c || c == n) return nullptr;
    }
  }
  return nullptr;
}

// Finds the sibling in the filtered view, where the children of a skipped node stand at that
// node's own level.
TDomNode* TDomTreeWalker::SeekSibling(TDomNode* n, bool next) {
  // Written as a loop: long runs of hidden siblings must not deepen the stack.
  while (n && n != fRoot) {
    if (TDomNode* s = next ? n->NextSibling() : n->PreviousSibling()) {
      switch (Judge(s)) {
        case filter_accept: return s;
        case filter_reject: n = s; continue;
        case filter_skip:
          // Going forward enters a skipped sibling at its first child, going back at its last, so
          // the nearest visible node is found.
          if (TDomNode* f = SeekChild(s, next)) return f;
          n = s;
          continue;
      }
    }
    TDomNode* p = n->ParentNode();
    // An accepted parent is a visible boundary, so the row of siblings ends there. A hidden parent
    // is transparent, and the search goes on among its own siblings.
    if (!p || Judge(p) == filter_accept) return nullptr;
    n = p;
  }
  return nullptr;
}

TDomNode* TDomTreeWalker::SeekFirstChild(TDomNode* n) { return SeekChild(n, true); }
TDomNode* TDomTreeWalker::SeekLastChild(TDomNode* n) { return SeekChild(n, false); }
TDomNode* TDomTreeWalker::SeekNextSibling(TDomNode* n) { return SeekSibling(n, true); }
TDomNode* TDomTreeWalker::SeekPreviousSibling(TDomNode* n) { return SeekSibling(n, false); }

// The root can be returned as a parent if it is accepted, but nothing above it is looked at.
TDomNode* TDomTreeWalker::SeekParentNode(TDomNode* n) {
  while (n && n != fRoot) {
    TDomNode* p = n->ParentNode();
    if (!p) return nullptr;
    if (Judge(p) == filter_accept) return p;
    n = p;
  }
  return nullptr;
}

TDomNode* TDomTreeWalker::SeekNextNode(TDomNode* n) {
  TDomNode* f = SeekFirstChild(n);
  if (n == fRoot) return f;
  if (!f) f = SeekNextSibling(n);
  // No visible child or sibling is left here, so each visible ancestor is asked for its next
  // sibling. At the root both searches give null, which ends the loop.
  while (!f) {
    n = SeekParentNode(n);
    if (!n) return nullptr;
    f = SeekNextSibling(n);
  }
  return f;
}

// Reverse document order: the deepest last visible descendant of the previous sibling, otherwise
// the parent. In R(A(B, C), D) the node before D is C, and the node before B is A.
TDomNode* TDomTreeWalker::SeekPreviousNode(TDomNode* n) {
  if (n == fRoot) return nullptr;
  TDomNode* s = SeekPreviousSibling(n);
  if (!s) return SeekParentNode(n);
  while (TDomNode* l = SeekLastChild(s)) s = l;
  return s;
}

// A failed search leaves the current node unchanged. The member pointers name virtual methods, so
// an override in a derived class is the one called.
TDomNode* TDomTreeWalker::Move(TDomNode* (TDomTreeWalker::*seek)(TDomNode*)) {
  if (!fRoot) return nullptr;  // the root was freed
  TDomNode* found = (this->*seek)(fCurrentNode);
  if (found) fCurrentNode = found;
  return found;
}

TDomNode* TDomTreeWalker::ParentNode() { return Move(&TDomTreeWalker::SeekParentNode); }
TDomNode* TDomTreeWalker::FirstChild() { return Move(&TDomTreeWalker::SeekFirstChild); }
TDomNode* TDomTreeWalker::LastChild() { return Move(&TDomTreeWalker::SeekLastChild); }
TDomNode* TDomTreeWalker::PreviousSibling() { return Move(&TDomTreeWalker::SeekPreviousSibling); }
TDomNode* TDomTreeWalker::NextSibling() { return Move(&TDomTreeWalker::SeekNextSibling); }
TDomNode* TDomTreeWalker::NextNode() { return Move(&TDomTreeWalker::SeekNextNode); }
TDomNode* TDomTreeWalker::PreviousNode() { return Move(&TDomTreeWalker::SeekPreviousNode); }

void TDomTreeWalker::HandleNodeFreeing(TDomNode* node) {
  if (!fRoot || !node) return;
  if (node == fRoot || fRoot->HasAsAncestor(node)) {
    fRoot = nullptr;
    fCurrentNode = nullptr;
    return;
  }
  if (node != fCurrentNode && !fCurrentNode->HasAsAncestor(node)) return;
  // The parent is taken without asking the filter, so the current node may be one that the walker
  // would not itself return.
  TDomNode* parent = node->ParentNode();
  fCurrentNode = parent ? parent : fRoot;
}

// ---------------------------------------------------------------------------
// TDomNodeIterator

TDomNodeIterator::TDomNodeIterator(TDomNode* root, TDomWhatToShow whatToShow, TDomNodeFilter* nodeFilter,
                                   bool entityReferenceExpansion)
    : fRoot(root),
      fReferenceNode(root),
      fWhatToShow(whatToShow),
      fExpandEntityReferences(entityReferenceExpansion),
      fFilter(nodeFilter) {
  // The position starts before the root, so the first NextNode offers the root itself.
  if (!root) throw ENot_Supported_Err(kNotSupported);
}

// In a flat list reject and skip mean the same: the node is left out, but its descendants are
// still visited.
bool TDomNodeIterator::Accepted(TDomNode* n) {
  if (!IsNodeTypeIn(n->NodeType(), fWhatToShow)) return false;
  return !fFilter || fFilter->AcceptNode(n) == filter_accept;
}

bool TDomNodeIterator::InRootSubtree(TDomNode* n) const { return n == fRoot || n->HasAsAncestor(fRoot); }

// One raw step in document order, without the filter and without stopping at the root; NextNode
// checks both.
TDomNode* TDomNodeIterator::StepForward(TDomNode* n) const {
  if (n->HasChildNodes() && !IsClosedEntityRef(n, fExpandEntityReferences)) return n->FirstChild();
  for (; n; n = n->ParentNode())
    if (TDomNode* s = n->NextSibling()) return s;
  return nullptr;
}

TDomNode* TDomNodeIterator::StepBack(TDomNode* n) const {
  TDomNode* s = n->PreviousSibling();
  if (!s) return n->ParentNode();
  while (s->HasChildNodes() && !IsClosedEntityRef(s, fExpandEntityReferences)) s = s->LastChild();
  return s;
}

TDomNode* TDomNodeIterator::NextNode() {
  if (fInvalid) throw EInvalid_State_Err(u"Invalid state error.");
  TDomNode* candidate;
  // Standing before the reference node, the step crosses it, so it is the first candidate. After
  // NextNode returns X, PreviousNode therefore returns X again.
  if (fPosition == posBefore) {
    fPosition = posAfter;
    candidate = fReferenceNode;
  } else {
    candidate = StepForward(fReferenceNode);
  }
  while (candidate && !Accepted(candidate)) candidate = StepForward(candidate);
  // A candidate beyond the root's subtree counts as the end, and the reference node stays in
  // place.
  if (candidate && !InRootSubtree(candidate) && InRootSubtree(fReferenceNode)) candidate = nullptr;
  if (candidate) fReferenceNode = candidate;
  return candidate;
}

TDomNode* TDomNodeIterator::PreviousNode() {
  if (fInvalid) throw EInvalid_State_Err(u"Invalid state error.");
  TDomNode* candidate;
  if (fPosition == posAfter) {
    fPosition = posBefore;
    candidate = fReferenceNode;
  } else {
    candidate = StepBack(fReferenceNode);
  }
  while (candidate && !Accepted(candidate)) candidate = StepBack(candidate);
  if (candidate && !InRootSubtree(candidate) && InRootSubtree(fReferenceNode)) candidate = nullptr;
  if (candidate) fReferenceNode = candidate;
  return candidate;
}

// Afterwards NextNode and PreviousNode throw, and the event handlers return at once.
void TDomNodeIterator::Detach() {
  fReferenceNode = nullptr;
  fInvalid = true;
}

void TDomNodeIterator::HandleNodeEvent(TDomNode* node, int kind) {
  if (fInvalid || !node || !fReferenceNode) return;
  if (kind == 0) {
    // The descendants of node go (and node itself when it is an attribute-less
    // clear of the root's ancestor: the root then goes too).
    if (fRoot->HasAsAncestor(node)) {
      Detach();
      return;
    }
    if (!fReferenceNode->HasAsAncestor(node)) return;
    if (InRootSubtree(node)) {
      // The cleared node itself stays, so the iteration resumes just after it.
      fReferenceNode = node;
      fPosition = posAfter;
    } else {
      Detach();
    }
    return;
  }
  // kind 1: node and its subtree leave their parent. Only a node strictly inside the
  // root's subtree takes nodes away from the iteration.
  if (node == fRoot || !node->HasAsAncestor(fRoot)) return;
  if (fReferenceNode != node && !fReferenceNode->HasAsAncestor(node)) return;
  MoveOff(node);
}

void TDomNodeIterator::HandleNodeFreeing(TDomNode* node) {
  if (fInvalid || !node || !fReferenceNode) return;
  if (node == fRoot || fRoot->HasAsAncestor(node)) {
    Detach();
    return;
  }
  if (fReferenceNode != node && !fReferenceNode->HasAsAncestor(node)) return;
  // A reference node taken out of the root's subtree has no place left there.
  if (node->HasAsAncestor(fRoot))
    MoveOff(node);
  else
    Detach();
}

void TDomNodeIterator::MoveOff(TDomNode* node) {
  // The node after the subtree, within the root's subtree.
  TDomNode* after = nullptr;
  for (TDomNode* n = node; n && n != fRoot; n = n->ParentNode())
    if ((after = n->NextSibling())) break;
  // The node before the subtree: always inside the root's subtree.
  TDomNode* before = StepBack(node);
  // In R(A, B, C) with B leaving, a position before B becomes before C, and one after B becomes
  // after A. Either way NextNode goes on with C, if it is accepted.
  if (fPosition == posBefore && after) {
    fReferenceNode = after;
  } else if (before) {
    fReferenceNode = before;
    fPosition = posAfter;
  } else if (after) {
    fReferenceNode = after;
    fPosition = posBefore;
  } else {
    Detach();
  }
}
