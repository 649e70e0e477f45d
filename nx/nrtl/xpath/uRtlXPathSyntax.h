// The compiled form of an XPath 1.0 expression: the syntax tree with its parser (a
// shift-reduce parser over the tokens of uRtlXPathTokenizer, one rule per node class)
// and the node classes, which evaluate themselves: the operators and comparisons,
// location paths with their steps, axes, node tests and predicates, filter and
// primary expressions, variable references and function calls.
//
// Every node belongs to its syntax tree (the owned-object base); nodes do not own
// their children. Values are handed on as std::unique_ptr: an operation consumes the
// values it is given and the caller owns the value it returns.
//
// Limits: expressions come from callers and scripts, so nesting is bounded. The
// parser refuses an expression whose pending nesting passes cMaxXPathParseDepth, and
// evaluation refuses to go deeper than cMaxXPathEvaluationDepth nested operations; both
// raise EXPath_Invalid_Expression_Err / EXPath_Exception "XPath expression nested too
// deeply." instead of running out of stack. Node sets are bounded by
// cMaxXPathNodeSetLength entries ("XPath node set too large.").
#pragma once

#include <memory>
#include <vector>

#include "nx/nrtl/xpath/uRtlXPathResults.h"
#include "nx/nrtl/xpath/uRtlXPathTokenizer.h"

class TDomXPathSyntaxTree;
class TDomXPathSyntaxNode;
class TDomXPathNodeSetResult;

inline constexpr int cMaxXPathParseDepth = 4000;
inline constexpr int cMaxXPathEvaluationDepth = 1000;
extern const char16_t* const cXPathTooDeep;  // "XPath expression nested too deeply."

// The class of a syntax node. The first 46 equal the token kinds they are made from.
enum TDomXPathNodeKind : uint8_t {
  xkLeftParenthesis, xkRightParenthesis, xkLeftSquareBracket, xkRightSquareBracket, xkSingleDot, xkDoubleDot,
  xkCommercialAt, xkComma, xkDoubleColon, xkNameTest, xkNodeTypeComment, xkNodeTypeText, xkNodeTypePI,
  xkNodeTypeNode, xkAndOperator, xkOrOperator, xkModOperator, xkDivOperator, xkMultiplyOperator, xkSlashOperator,
  xkShefferStrokeOperator, xkPlusOperator, xkMinusOperator, xkIsEqualOperator, xkIsNotEqualOperator,
  xkLessThanOperator, xkLessThanOrEqualOperator, xkGreaterThanOperator, xkGreaterThanOrEqualOperator,
  xkFunctionName, xkAxisAncestor, xkAxisAncestorOrSelf, xkAxisAttribute, xkAxisChild, xkAxisDescendant,
  xkAxisDescendantOrSelf, xkAxisFollowing, xkAxisFollowingSibling, xkAxisNamespace, xkAxisParent, xkAxisPreceding,
  xkAxisPrecedingSibling, xkAxisSelf, xkLiteral, xkNumber, xkVariableReference,
  // built by the parser
  xkExpr, xkOrExpr, xkAndExpr, xkIsEqualExpr, xkIsNotEqualExpr, xkLessThanExpr, xkLessThanOrEqualExpr,
  xkGreaterThanExpr, xkGreaterThanOrEqualExpr, xkPlusExpr, xkMinusExpr, xkMultiplyExpr, xkDivExpr, xkModExpr,
  xkUnaryExpr, xkUnionExpr, xkPathExpr, xkFilterExpr, xkPrimaryExpr, xkFunctionCall, xkStep, xkNodeTest,
  xkPredicate, xkAbsoluteLocationPath,
};

// A core function: (context node, position, size, argument expressions) -> value.
using TDomXPathFunction = TDomXPathValue (*)(TDomNode* AContextNode, int AContextPosition, int AContextSize,
                                             const std::vector<TDomXPathSyntaxNode*>& AArguments);

class TDomXPathSyntaxNode : public TCustomOwnedObject {
 public:
  TDomXPathSyntaxNode(TDomXPathSyntaxTree* AOwner, TDomXPathNodeKind AKind, const String& AValue = String());

  TDomXPathNodeKind Kind() const { return FKind; }
  TDomXPathSyntaxNode* Left() const { return FLeft; }
  TDomXPathSyntaxNode* Right() const { return FRight; }
  void SetLeft(TDomXPathSyntaxNode* ANode) { FLeft = ANode; }
  void SetRight(TDomXPathSyntaxNode* ANode) { FRight = ANode; }
  const String& Value() const { return FValue; }
  TDomXPathSyntaxTree* OwnerSyntaxTree() const;
  String LookupNamespaceURI(const String& APrefix) const;

  bool IsAxis() const { return FKind >= xkAxisAncestor && FKind <= xkAxisSelf; }
  bool IsNodeType() const { return FKind >= xkNodeTypeComment && FKind <= xkNodeTypeNode; }
  bool IsEquality() const { return FKind == xkIsEqualExpr || FKind == xkIsNotEqualExpr; }
  bool IsRelational() const { return FKind >= xkLessThanExpr && FKind <= xkGreaterThanOrEqualExpr; }
  bool IsAdditive() const { return FKind == xkPlusExpr || FKind == xkMinusExpr; }
  bool IsMultiplicative() const { return FKind >= xkMultiplyExpr && FKind <= xkModExpr; }

  // The value of an expression node for a context; EXPath_Type_Err for other nodes.
  virtual TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize);
  // The node this one evaluates to unchanged (a wrapper of a lower grammar level),
  // or nullptr when it computes something itself.
  virtual TDomXPathSyntaxNode* PassThrough() const { return nullptr; }

 protected:
  void SetValue(const String& AValue) { FValue = AValue; }

 private:
  TDomXPathSyntaxNode* FLeft = nullptr;
  TDomXPathSyntaxNode* FRight = nullptr;
  String FValue;
  TDomXPathNodeKind FKind;
};

// Evaluates an expression node: wrappers are passed through without recursion and the
// nesting is counted (EXPath_Exception "XPath expression nested too deeply.").
TDomXPathValue XPathEvaluate(TDomXPathSyntaxNode* ANode, TDomNode* AContextNode, int AContextPosition,
                             int AContextSize);

// ---- operators (the root expression, logical, comparisons, arithmetic, union)

class TDomXPathExpr : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathExpr(TDomXPathSyntaxTree* AOwner, TDomXPathNodeKind AKind = xkExpr)
      : TDomXPathSyntaxNode(AOwner, AKind) {}
  TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) override;
  TDomXPathSyntaxNode* PassThrough() const override;
};

#define NX_XPATH_NODE_CLASS(Name, Base, Kind)                                                \
  class Name : public Base {                                                                 \
   public:                                                                                   \
    explicit Name(TDomXPathSyntaxTree* AOwner, const String& AValue = String())              \
        : Base(AOwner, Kind, AValue) {}                                                      \
  };

// The operator families: each class computes its operator; the wrappers are the
// pass-through form of the first class of each family.
class TDomXPathOperatorExpr : public TDomXPathSyntaxNode {
 public:
  TDomXPathOperatorExpr(TDomXPathSyntaxTree* AOwner, TDomXPathNodeKind AKind, const String& AValue = String())
      : TDomXPathSyntaxNode(AOwner, AKind, AValue) {}
  TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) override;
  TDomXPathSyntaxNode* PassThrough() const override;
};
NX_XPATH_NODE_CLASS(TDomXPathOrExpr, TDomXPathOperatorExpr, xkOrExpr)
NX_XPATH_NODE_CLASS(TDomXPathAndExpr, TDomXPathOperatorExpr, xkAndExpr)
class TDomXPathEqualityExpr : public TDomXPathOperatorExpr {
  using TDomXPathOperatorExpr::TDomXPathOperatorExpr;
};
NX_XPATH_NODE_CLASS(TDomXPathIsEqualExpr, TDomXPathEqualityExpr, xkIsEqualExpr)
NX_XPATH_NODE_CLASS(TDomXPathIsNotEqualExpr, TDomXPathEqualityExpr, xkIsNotEqualExpr)
class TDomXPathRelationalExpr : public TDomXPathOperatorExpr {
  using TDomXPathOperatorExpr::TDomXPathOperatorExpr;
};
NX_XPATH_NODE_CLASS(TDomXPathLessThanExpr, TDomXPathRelationalExpr, xkLessThanExpr)
NX_XPATH_NODE_CLASS(TDomXPathLessThanOrEqualExpr, TDomXPathRelationalExpr, xkLessThanOrEqualExpr)
NX_XPATH_NODE_CLASS(TDomXPathGreaterThanExpr, TDomXPathRelationalExpr, xkGreaterThanExpr)
NX_XPATH_NODE_CLASS(TDomXPathGreaterThanOrEqualExpr, TDomXPathRelationalExpr, xkGreaterThanOrEqualExpr)
class TDomXPathAdditiveExpr : public TDomXPathOperatorExpr {
  using TDomXPathOperatorExpr::TDomXPathOperatorExpr;
};
NX_XPATH_NODE_CLASS(TDomXPathPlusExpr, TDomXPathAdditiveExpr, xkPlusExpr)
NX_XPATH_NODE_CLASS(TDomXPathMinusExpr, TDomXPathAdditiveExpr, xkMinusExpr)
class TDomXPathMultiplicativeExpr : public TDomXPathOperatorExpr {
  using TDomXPathOperatorExpr::TDomXPathOperatorExpr;
};
NX_XPATH_NODE_CLASS(TDomXPathMultiplyExpr, TDomXPathMultiplicativeExpr, xkMultiplyExpr)
NX_XPATH_NODE_CLASS(TDomXPathDivExpr, TDomXPathMultiplicativeExpr, xkDivExpr)
NX_XPATH_NODE_CLASS(TDomXPathModExpr, TDomXPathMultiplicativeExpr, xkModExpr)
NX_XPATH_NODE_CLASS(TDomXPathUnaryExpr, TDomXPathOperatorExpr, xkUnaryExpr)
NX_XPATH_NODE_CLASS(TDomXPathUnionExpr, TDomXPathOperatorExpr, xkUnionExpr)

// ---- paths, filters, primaries

class TDomXPathStep;

class TDomXPathPathExpr : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathPathExpr(TDomXPathSyntaxTree* AOwner) : TDomXPathSyntaxNode(AOwner, xkPathExpr) {}
  // Appends the step at the end of the step chain; false when Right is no step.
  bool AddStep(TDomXPathSyntaxNode* AStep);
  TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) override;
  TDomXPathSyntaxNode* PassThrough() const override;

 private:
  TDomXPathSyntaxNode* FLastStep = nullptr;  // the end of the step chain, so long paths append in constant time
};

class TDomXPathFilterExpr : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathFilterExpr(TDomXPathSyntaxTree* AOwner) : TDomXPathSyntaxNode(AOwner, xkFilterExpr) {}
  TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) override;
  TDomXPathSyntaxNode* PassThrough() const override;
};

class TDomXPathPrimaryExpr : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathPrimaryExpr(TDomXPathSyntaxTree* AOwner) : TDomXPathSyntaxNode(AOwner, xkPrimaryExpr) {}
  TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) override;
  TDomXPathSyntaxNode* PassThrough() const override;
};

class TDomXPathLiteral : public TDomXPathSyntaxNode {
 public:
  TDomXPathLiteral(TDomXPathSyntaxTree* AOwner, const String& AValue) : TDomXPathSyntaxNode(AOwner, xkLiteral, AValue) {}
  TDomXPathValue Evaluate(TDomNode*, int, int) override;
};

class TDomXPathNumber : public TDomXPathSyntaxNode {
 public:
  TDomXPathNumber(TDomXPathSyntaxTree* AOwner, const String& AValue) : TDomXPathSyntaxNode(AOwner, xkNumber, AValue) {}
  TDomXPathValue Evaluate(TDomNode*, int, int) override;
};

class TDomXPathVariableReference : public TDomXPathSyntaxNode {
 public:
  // EInvalid_Character_Err for a malformed QName.
  TDomXPathVariableReference(TDomXPathSyntaxTree* AOwner, const String& AValue);
  TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) override;
  const String& Prefix() const { return FPrefix; }
  const String& LocalName() const { return FLocalName; }

 private:
  String FPrefix, FLocalName;
};

class TDomXPathFunctionCall : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathFunctionCall(TDomXPathSyntaxTree* AOwner, const String& AValue = String())
      : TDomXPathSyntaxNode(AOwner, xkFunctionCall, AValue) {}
  std::vector<TDomXPathSyntaxNode*>& Arguments() { return FArguments; }
  const String& FunctionName() const { return Value(); }
  // Binds the core function of that name (none for a prefixed or unknown name).
  void SetFunctionName(const String& AName);
  TDomXPathFunction XPathFunction() const { return FXPathFunction; }
  TDomXPathValue Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) override;

 private:
  std::vector<TDomXPathSyntaxNode*> FArguments;
  String FPrefix, FLocalName;
  TDomXPathFunction FXPathFunction = nullptr;
};

// ---- steps, axes, node tests, predicates

using TDomXPathNodeSet = std::unique_ptr<TDomXPathNodeSetResult>;

class TDomXPathStep : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathStep(TDomXPathSyntaxTree* AOwner) : TDomXPathSyntaxNode(AOwner, xkStep) {}
  bool AddStep(TDomXPathSyntaxNode* AStep);
  using TDomXPathSyntaxNode::Evaluate;
  // Maps the set through this step and the steps after it.
  TDomXPathNodeSet Evaluate(TDomXPathNodeSet ANodeSet);
  // The same for a set of one node, which is not made.
  TDomXPathNodeSet EvaluateFrom(TDomNode* ANode);
};

class TDomXPathCustomAxisName : public TDomXPathSyntaxNode {
 public:
  TDomXPathCustomAxisName(TDomXPathSyntaxTree* AOwner, TDomXPathNodeKind AKind, const String& AValue = String());
  TDomXPathAxisType AxisType() const { return FAxisType; }
  TDomNodeType PrincipalNodeType() const { return FPrincipalNodeType; }
  // The nodes of this axis from one node, in the axis's order.
  TDomXPathNodeSet CollectAxisNodes(TDomNode* ANode);
  using TDomXPathSyntaxNode::Evaluate;
  TDomXPathNodeSet Evaluate(TDomXPathNodeSet ANodeSet);
  // The step from one node (what Evaluate gives for a set of that node alone).
  TDomXPathNodeSet EvaluateFrom(TDomNode* ANode);
  // The child axis with its test and predicates applied to every node of
  // descendant-or-self::node() from ANode (what "//" asks), walking the subtree once;
  // nullptr when this step cannot be taken so (another axis, a predicate that depends
  // on the position or the size, or a set that would pass the node-set limit) and
  // the caller goes step by step.
  TDomXPathNodeSet EvaluateChildrenOfSubtree(TDomNode* ANode);

 private:
  // Appends the nodes of this axis from ANode to an empty set of this axis's order.
  void CollectAxisNodesInto(TDomXPathNodeSetResult& ASet, TDomNode* ANode);
  // Whether every predicate of this step selects a node whatever its position and the
  // size of its set (worked out once: the tree does not change after parsing).
  bool PredicatesIgnorePosition();

  TDomXPathAxisType FAxisType = XPATH_FORWARD_AXIS;
  TDomNodeType FPrincipalNodeType = ntElement_Node;
  int8_t FPositionFree = -1;  // PredicatesIgnorePosition: -1 not yet known, else 0 or 1
};
NX_XPATH_NODE_CLASS(TDomXPathAxisNameAncestor, TDomXPathCustomAxisName, xkAxisAncestor)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameAncestorOrSelf, TDomXPathCustomAxisName, xkAxisAncestorOrSelf)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameAttribute, TDomXPathCustomAxisName, xkAxisAttribute)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameChild, TDomXPathCustomAxisName, xkAxisChild)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameDescendant, TDomXPathCustomAxisName, xkAxisDescendant)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameDescendantOrSelf, TDomXPathCustomAxisName, xkAxisDescendantOrSelf)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameFollowing, TDomXPathCustomAxisName, xkAxisFollowing)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameFollowingSibling, TDomXPathCustomAxisName, xkAxisFollowingSibling)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameNamespace, TDomXPathCustomAxisName, xkAxisNamespace)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameParent, TDomXPathCustomAxisName, xkAxisParent)
NX_XPATH_NODE_CLASS(TDomXPathAxisNamePreceding, TDomXPathCustomAxisName, xkAxisPreceding)
NX_XPATH_NODE_CLASS(TDomXPathAxisNamePrecedingSibling, TDomXPathCustomAxisName, xkAxisPrecedingSibling)
NX_XPATH_NODE_CLASS(TDomXPathAxisNameSelf, TDomXPathCustomAxisName, xkAxisSelf)

class TDomXPathNodeTest : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathNodeTest(TDomXPathSyntaxTree* AOwner) : TDomXPathSyntaxNode(AOwner, xkNodeTest) {}
  using TDomXPathSyntaxNode::Evaluate;
  TDomXPathNodeSet Evaluate(TDomXPathNodeSet ANodeSet, TDomNodeType APrincipalNodeType);
};

// A node test applied node by node. Before the first node it checks the test and looks
// up the namespace of a prefixed name, raising what the set form raises then.
class TDomXPathNodeMatcher {
 public:
  TDomXPathNodeMatcher(TDomXPathNodeTest* ATest, TDomNodeType APrincipalNodeType)
      : FTest(ATest), FPrincipalNodeType(APrincipalNodeType) {}
  void Prepare();
  bool Accepts(const TDomNode* ANode) {
    if (!FPrepared) Prepare();
    return Matches(ANode);
  }

 private:
  enum TMode : uint8_t { nmPrincipal, nmNamespace, nmName, nmAll, nmComment, nmText, nmPI };
  bool Matches(const TDomNode* ANode) const;

  TDomXPathNodeTest* FTest;
  const String* FLocalName = nullptr;  // nmName
  const String* FLiteral = nullptr;    // nmPI with a target
  String FNamespaceURI;                // nmNamespace, nmName
  TDomNodeType FPrincipalNodeType;
  TMode FMode = nmAll;
  bool FPrepared = false;
};

class TDomXPathNameTest : public TDomXPathSyntaxNode {
 public:
  // "*", "prefix:*" or a QName (EInvalid_Character_Err for a malformed one).
  TDomXPathNameTest(TDomXPathSyntaxTree* AOwner, const String& AValue);
  const String& Prefix() const { return FPrefix; }
  const String& LocalName() const { return FLocalName; }

 private:
  String FPrefix, FLocalName;
};

// comment(), text(), processing-instruction() and node(); TDomXPathNodeMatcher applies them.
class TDomXPathNodeTypeTest : public TDomXPathSyntaxNode {
 public:
  TDomXPathNodeTypeTest(TDomXPathSyntaxTree* AOwner, TDomXPathNodeKind AKind, const String& AValue = String())
      : TDomXPathSyntaxNode(AOwner, AKind, AValue) {}
};
NX_XPATH_NODE_CLASS(TDomXPathNodeTypeComment, TDomXPathNodeTypeTest, xkNodeTypeComment)
NX_XPATH_NODE_CLASS(TDomXPathNodeTypeText, TDomXPathNodeTypeTest, xkNodeTypeText)
NX_XPATH_NODE_CLASS(TDomXPathNodeTypePI, TDomXPathNodeTypeTest, xkNodeTypePI)
NX_XPATH_NODE_CLASS(TDomXPathNodeTypeNode, TDomXPathNodeTypeTest, xkNodeTypeNode)

class TDomXPathPredicate : public TDomXPathSyntaxNode {
 public:
  explicit TDomXPathPredicate(TDomXPathSyntaxTree* AOwner) : TDomXPathSyntaxNode(AOwner, xkPredicate) {}
  using TDomXPathSyntaxNode::Evaluate;
  // Keeps the nodes for which the predicate holds, then applies the next predicate.
  TDomXPathNodeSet Evaluate(TDomXPathNodeSet ANodeSet);
};

NX_XPATH_NODE_CLASS(TDomXPathAbsoluteLocationPath, TDomXPathSyntaxNode, xkAbsoluteLocationPath)

#undef NX_XPATH_NODE_CLASS

// ---- the tree and its parser

class TDomXPathSyntaxNodeStack : public TObject {
 public:
  ~TDomXPathSyntaxNodeStack() override { Clear(); }
  int Length() const { return static_cast<int>(FNodeList.size()); }
  // Frees every node held.
  void Clear();
  TDomXPathSyntaxNode* Peek(int AOffset) const;
  TDomXPathSyntaxNode* Pop();
  void Push(TDomXPathSyntaxNode* ANode) { FNodeList.push_back(ANode); }

 private:
  std::vector<TDomXPathSyntaxNode*> FNodeList;
};

class TDomXPathSyntaxTree : public TCustomOwnedObject {
 public:
  explicit TDomXPathSyntaxTree(TXPathExpression* AOwner);

  TXPathExpression* OwnerXPathExpression() const { return FOwnerXPathExpression; }
  TDomNode* ContextNode() const;
  bool IsPrepared() const { return FRootExpr != nullptr; }
  TDomXPathExpr* RootExpr() const { return FRootExpr; }

  // A new node of the class for the token kind, owned by this tree; nullptr for the
  // end of the text and an invalid token.
  TDomXPathSyntaxNode* CreateSyntaxNode(TDomXPathTokenType ASymbol, const String& AValue);
  // Parses; false for a syntax error. EXPath_Invalid_Expression_Err when the
  // expression is nested too deeply.
  bool Prepare(const String& AExpression);
  // The prepared expression's value for the context node (position 1, size 1).
  TDomXPathValue Evaluate();
  void Clear() override;
  String LookupNamespaceURI(const String& APrefix) const;

 private:
  bool Parse(const String& AExpression);

  TXPathExpression* FOwnerXPathExpression;
  TDomXPathExpr* FRootExpr = nullptr;
};
