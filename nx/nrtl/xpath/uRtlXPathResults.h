// XPath 1.0 values: node sets, booleans, numbers and strings, their conversions
// into each other, and the node-set operations the axes, predicates and unions use
// (appending, namespace-node copies, whole subtrees, merging without duplicates,
// sorting into document order, switching between document order and its reverse).
//
// A value has no owner: whoever receives one frees it (std::unique_ptr). The nodes
// of a node set belong to their document, except the XPath namespace nodes, which
// the set makes itself and owns.
#pragma once

#include <memory>
#include <vector>

#include "nx/nrtl/dom/uRtlDomNodes.h"

class TXPathExpression;

enum TDomXPathResultType : uint8_t { XPATH_BOOLEAN_TYPE, XPATH_NODE_SET_TYPE, XPATH_NUMBER_TYPE, XPATH_STRING_TYPE };
// Document order, or reverse document order.
enum TDomXPathAxisType : uint8_t { XPATH_FORWARD_AXIS, XPATH_REVERSE_AXIS };

class TDomXPathCustomResult : public TCustomOwnedNode {
 public:
  TDomXPathCustomResult() : TCustomOwnedNode(nullptr) {}
  virtual TDomXPathAxisType AxisType() const { return XPATH_FORWARD_AXIS; }
  virtual void SetAxisType(TDomXPathAxisType) {}
  virtual bool AsBoolean() const = 0;
  virtual double AsNumber() const = 0;
  virtual String AsWideString() const = 0;
  virtual TDomNode* Item(int) const { return nullptr; }
  virtual int Length() const { return 0; }
  virtual TDomXPathResultType ResultType() const = 0;
};
using TDomXPathValue = std::unique_ptr<TDomXPathCustomResult>;

class TDomXPathNodeSetResult : public TDomXPathCustomResult {
 public:
  TDomXPathNodeSetResult() = default;
  ~TDomXPathNodeSetResult() override;

  TDomXPathAxisType AxisType() const override { return FAxisType; }
  // A change of order reverses the list.
  void SetAxisType(TDomXPathAxisType AValue) override;
  bool AsBoolean() const override { return !FList.empty(); }
  double AsNumber() const override;
  // The string value of the first node in document order; empty for an empty set.
  String AsWideString() const override;
  TDomNode* Item(int AIndex) const override;
  int Length() const override { return static_cast<int>(FList.size()); }
  TDomXPathResultType ResultType() const override { return XPATH_NODE_SET_TYPE; }

  // A new namespace node owned by this set, appended.
  virtual void AddXPathNamespace(TDomElement* AOwnerElement, const String& ANamespaceURI, const String& APrefix);
  // Namespace nodes are copied (the copy is this set's), other nodes inserted as they are.
  virtual void Insert(int AIndex, TDomNode* ANode);
  // The owned tree's Insert (a child before another) stays out of a node set's reach.
 private:
  using TCustomOwnedNode::Insert;

 public:
  virtual void Add(TDomNode* ANode);
  // The node and its descendants in this set's order (nothing for nullptr).
  virtual void AddSubtree(TDomNode* ANode);
  void Clear() override;
  // EArgumentOutOfRangeException for an index outside the list.
  virtual void Delete(int AIndex);
  // Merges another set into this one in this set's order, dropping duplicates; the
  // other set's order is changed to this one's.
  virtual void Merge(TDomXPathNodeSetResult* ANodeSet);
  // Sorts into this set's order.
  virtual void Sort();
  // From another node set (a copy) or from an expression's current result; anything
  // else raises EConvertError.
  void Assign(TDomXPathNodeSetResult* ASource);
  void Assign(TXPathExpression* ASource);

  // The list itself, for the engine's own filters.
  std::vector<TDomNode*>& Nodes() { return FList; }

 private:
  void FreeIfOwned(TDomNode* ANode);
  void CheckRoom() const;
  TDomNode* OwnCopy(TDomNode* ANode);

  TDomXPathAxisType FAxisType = XPATH_FORWARD_AXIS;
  std::vector<TDomNode*> FList;
};

class TDomXPathBooleanResult : public TDomXPathCustomResult {
 public:
  explicit TDomXPathBooleanResult(bool ABooleanValue) : FBooleanValue(ABooleanValue) {}
  bool AsBoolean() const override { return FBooleanValue; }
  double AsNumber() const override { return FBooleanValue ? 1.0 : 0.0; }
  String AsWideString() const override { return FBooleanValue ? u"true" : u"false"; }
  TDomXPathResultType ResultType() const override { return XPATH_BOOLEAN_TYPE; }

 private:
  bool FBooleanValue;
};

class TDomXPathNumberResult : public TDomXPathCustomResult {
 public:
  explicit TDomXPathNumberResult(double ANumberValue) : FNumberValue(ANumberValue) {}
  bool AsBoolean() const override;
  double AsNumber() const override { return FNumberValue; }
  String AsWideString() const override;
  TDomXPathResultType ResultType() const override { return XPATH_NUMBER_TYPE; }

 private:
  double FNumberValue;
};

class TDomXPathStringResult : public TDomXPathCustomResult {
 public:
  explicit TDomXPathStringResult(const String& AStringValue) : FStringValue(AStringValue) {}
  bool AsBoolean() const override { return !FStringValue.empty(); }
  double AsNumber() const override;
  String AsWideString() const override { return FStringValue; }
  TDomXPathResultType ResultType() const override { return XPATH_STRING_TYPE; }

 private:
  String FStringValue;
};

// The most nodes one node set may hold (16,777,216 unless set otherwise); a set that
// would grow beyond it raises EXPath_Exception "XPath node set too large.". The
// setter returns the previous limit (tests lower it).
int XPathNodeSetLimit();
int SetXPathNodeSetLimit(int ALimit);

// The number-to-string rule: NaN, Infinity, -Infinity; otherwise 15 significant
// digits, the exponent form beyond e > 15 or e < -3, the process-wide decimal
// separator; zero of either sign is 0.
String XPathNumberToString(double AValue);

// Each takes the value over and returns it when it already has the wanted type, else
// a new value made from it (the given one is freed). ENot_Supported_Err for none.
TDomXPathValue XPathToBooleanResult(TDomXPathValue AResult);
TDomXPathValue XPathToNumberResult(TDomXPathValue AResult);
TDomXPathValue XPathToStringResult(TDomXPathValue AResult);

// Visits root and its descendants in document order whose type is in AShow; the
// children of entity references are not visited (as a node iterator without
// entity-reference expansion walks them).
template <class F>
void XPathWalkSubtree(TDomNode* ARoot, TDomWhatToShow AShow, F AVisit) {
  TDomNode* n = ARoot;
  while (n) {
    if (IsNodeTypeIn(n->NodeType(), AShow)) AVisit(n);
    if (n->NodeType() != ntEntity_Reference_Node && n->FirstChild()) {
      n = n->FirstChild();
      continue;
    }
    while (n && n != ARoot && !n->NextSibling()) n = n->ParentNode();
    n = (n && n != ARoot) ? n->NextSibling() : nullptr;
  }
}

// Document order of two nodes for XPath: -1 when b follows a, 1 when b precedes a,
// 0 when equivalent, the same or in different trees.
int XPathDocumentOrder(TDomNode* a, TDomNode* b);
