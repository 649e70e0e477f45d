// DOM Level 2 traversal: the tree walker and the node iterator with their node
// filter. Documents make, keep and free them.
#pragma once

#include "nx/nrtl/dom/uRtlDomNodes.h"

enum TDomFilterResult : uint8_t { filter_accept, filter_reject, filter_skip };
enum TDomPosition : uint8_t { posBefore, posAfter };

class TDomNodeFilter : public TObject {
 public:
  virtual TDomFilterResult AcceptNode(TDomNode* n) = 0;
};

class TDomTreeWalker : public TObject {
 public:
  TDomTreeWalker(TDomNode* root, TDomWhatToShow whatToShow, TDomNodeFilter* nodeFilter,
                 bool entityReferenceExpansion);

  TDomNode* CurrentNode() const { return fCurrentNode; }
  virtual void SetCurrentNode(TDomNode* node);
  bool ExpandEntityReferences() const { return fExpandEntityReferences; }
  TDomNodeFilter* Filter() const { return fFilter; }
  TDomNode* Root() const { return fRoot; }
  TDomWhatToShow WhatToShow() const { return fWhatToShow; }

  virtual TDomNode* ParentNode();
  virtual TDomNode* FirstChild();
  virtual TDomNode* LastChild();
  virtual TDomNode* PreviousSibling();
  virtual TDomNode* NextSibling();
  virtual TDomNode* NextNode();
  virtual TDomNode* PreviousNode();
  // The node (with its subtree) is about to be freed: a current node among them moves
  // to the freed node's parent (the root when it has none); a walker whose root goes
  // is left without root and current node and finds nothing any more.
  void HandleNodeFreeing(TDomNode* node);

 protected:
  virtual TDomNode* SeekFirstChild(TDomNode* n);
  virtual TDomNode* SeekLastChild(TDomNode* n);
  virtual TDomNode* SeekNextNode(TDomNode* n);
  virtual TDomNode* SeekNextSibling(TDomNode* n);
  virtual TDomNode* SeekParentNode(TDomNode* n);
  virtual TDomNode* SeekPreviousNode(TDomNode* n);
  virtual TDomNode* SeekPreviousSibling(TDomNode* n);
  virtual void SetExpandEntityReferences(bool v) { fExpandEntityReferences = v; }
  virtual void SetFilter(TDomNodeFilter* f) { fFilter = f; }
  virtual void SetRoot(TDomNode* node);
  virtual void SetWhatToShow(TDomWhatToShow v) { fWhatToShow = v; }
  TDomFilterResult Judge(TDomNode* n);

 private:
  TDomNode* Move(TDomNode* (TDomTreeWalker::*seek)(TDomNode*));
  TDomNode* SeekChild(TDomNode* n, bool first);
  TDomNode* SeekSibling(TDomNode* n, bool next);

  TDomNode* fCurrentNode = nullptr;
  bool fExpandEntityReferences;
  TDomNodeFilter* fFilter;
  TDomNode* fRoot = nullptr;
  TDomWhatToShow fWhatToShow;
};

class TDomNodeIterator : public TObject {
 public:
  TDomNodeIterator(TDomNode* root, TDomWhatToShow whatToShow, TDomNodeFilter* nodeFilter,
                   bool entityReferenceExpansion);

  TDomNode* Root() const { return fRoot; }
  TDomNode* ReferenceNode() const { return fReferenceNode; }
  TDomPosition Position() const { return fPosition; }
  TDomWhatToShow WhatToShow() const { return fWhatToShow; }
  bool ExpandEntityReferences() const { return fExpandEntityReferences; }
  TDomNodeFilter* Filter() const { return fFilter; }
  bool Invalid() const { return fInvalid; }

  // Kind 0: the children of node are about to be cleared; 1: node is about to be
  // removed from its parent. Moves the reference off the nodes that leave.
  virtual void HandleNodeEvent(TDomNode* node, int kind);
  // The node (with its subtree) is about to be freed: the reference node moves off it,
  // and an iterator whose root goes, or that finds no place left, becomes invalid.
  void HandleNodeFreeing(TDomNode* node);
  virtual void Detach();
  virtual TDomNode* NextNode();
  virtual TDomNode* PreviousNode();

 protected:
  virtual TDomNode* StepForward(TDomNode* n) const;
  virtual TDomNode* StepBack(TDomNode* n) const;

 private:
  bool Accepted(TDomNode* n);
  bool InRootSubtree(TDomNode* n) const;
  // Moves the reference node (node or inside it) to the nearest place outside node's
  // subtree; node lies strictly inside the root's subtree.
  void MoveOff(TDomNode* node);

  TDomNode* fRoot;
  TDomNode* fReferenceNode;
  TDomPosition fPosition = posBefore;
  TDomWhatToShow fWhatToShow;
  bool fExpandEntityReferences;
  TDomNodeFilter* fFilter;
  bool fInvalid = false;
};
