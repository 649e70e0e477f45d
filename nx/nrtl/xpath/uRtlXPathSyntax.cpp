/*
 * Parses an XPath expression into a tree of syntax nodes and evaluates that tree against a context
 * node. The parser is a shift-reduce loop: a token becomes a node, which is combined with nodes on
 * a stack until it has to wait, and a valid expression ends as one root node. Evaluation starts at
 * the root and goes down through XPathEvaluate, which skips wrapper nodes and counts nesting per
 * thread. In a path, a node set travels from step to step: the axis collects candidates, the node
 * test filters them, then the predicates do. The tree owns its nodes, and Prepare must succeed
 * before Evaluate.
 */
#include "nx/nrtl/xpath/uRtlXPathSyntax.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_set>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"
#include "nx/nrtl/xpath/uRtlXPathFunctions.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/runtime/Scope.h"

using nx_dom_texts::kNotSupported;

// Shared by the parser, which raises it as an invalid expression when its stack grows too long,
// and by the evaluation, which raises it as a general XPath exception when calls nest too deeply.
const char16_t* const cXPathTooDeep = u"XPath expression nested too deeply.";

namespace {

const char16_t* const kTypeError = u"XPath type error.";

[[noreturn]] void RaiseTypeError() { throw EXPath_Type_Err(kTypeError); }
[[noreturn]] void RaiseUnboundPrefix(const String& APrefix) {
  throw ENamespace_Err(u"Namespace URI of prefix '" + APrefix + u"' not found.");
}

bool IsKind(const TDomXPathSyntaxNode* ANode, TDomXPathNodeKind AKind) { return ANode && ANode->Kind() == AKind; }

// descendant-or-self::node() without predicates: the first half of "//".
bool IsXPathDescendantOrSelfNode(const TDomXPathSyntaxNode* AAxis) {
  return IsKind(AAxis, xkAxisDescendantOrSelf) && !AAxis->Right() && IsKind(AAxis->Left(), xkNodeTest) &&
         IsKind(AAxis->Left()->Left(), xkNodeTypeNode);
}

// The nesting of the evaluation running on this thread.
thread_local int tXPathDepth = 0;

// The level counts for as long as the returned guard lives, so callers bind it to a local that
// stays in scope during the nested evaluation.
TNestingScope<int> Deeper() {
  return TNestingScope<int>(tXPathDepth, cMaxXPathEvaluationDepth, [] { return EXPath_Exception(cXPathTooDeep); });
}

// Ownership moves to the returned pointer only after the type test. When the test fails, the value
// is still held by the parameter and is freed as the exception leaves.
TDomXPathNodeSet AsNodeSet(TDomXPathValue AValue) {
  if (!AValue || AValue->ResultType() != XPATH_NODE_SET_TYPE) RaiseTypeError();
  return TDomXPathNodeSet(static_cast<TDomXPathNodeSetResult*>(AValue.release()));
}

TDomXPathNodeSet NewSet(TDomXPathAxisType AAxisType = XPATH_FORWARD_AXIS) {
  auto r = std::make_unique<TDomXPathNodeSetResult>();
  r->SetAxisType(AAxisType);
  return r;
}

// A namespace node enters the set as a copy, because Add makes one. Other nodes are merely pointed
// to.
TDomXPathNodeSet SetOf(TDomNode* ANode) {
  TDomXPathNodeSet r = NewSet();
  r->Add(ANode);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// The node base and evaluation

TDomXPathSyntaxNode::TDomXPathSyntaxNode(TDomXPathSyntaxTree* AOwner, TDomXPathNodeKind AKind, const String& AValue)
    : TCustomOwnedObject(AOwner), FValue(AValue), FKind(AKind) {}

// The cast holds because the constructor accepts nothing but a syntax tree as owner.
TDomXPathSyntaxTree* TDomXPathSyntaxNode::OwnerSyntaxTree() const {
  return static_cast<TDomXPathSyntaxTree*>(Owner());
}

// An empty string also stands for "not found". Callers therefore treat an empty answer to a
// non-empty prefix as an unbound prefix.
String TDomXPathSyntaxNode::LookupNamespaceURI(const String& APrefix) const {
  TDomXPathSyntaxTree* t = OwnerSyntaxTree();
  return t ? t->LookupNamespaceURI(APrefix) : String();
}

// Reached by kinds that have no value of their own, such as operators and punctuation.
TDomXPathValue TDomXPathSyntaxNode::Evaluate(TDomNode*, int, int) { RaiseTypeError(); }

// Wrappers are skipped in a loop and cost no nesting level. The parser puts even the number 5
// under an Expr, seven operator levels, a union, a path, a filter and a primary. Evaluating it
// takes two levels: the eight nodes above the union are passed over, the union is the first level,
// and the path, filter and primary are passed over on the way to the number, the second.
TDomXPathValue XPathEvaluate(TDomXPathSyntaxNode* ANode, TDomNode* AContextNode, int AContextPosition,
                             int AContextSize) {
  if (!ANode) RaiseTypeError();
  while (TDomXPathSyntaxNode* inner = ANode->PassThrough()) ANode = inner;
  const auto guard = Deeper();
  return ANode->Evaluate(AContextNode, AContextPosition, AContextSize);
}

// ---------------------------------------------------------------------------
// Operators

TDomXPathSyntaxNode* TDomXPathExpr::PassThrough() const {
  return IsKind(Left(), xkOrExpr) && !Right() ? Left() : nullptr;
}

// XPathEvaluate has already gone past a well-formed node of this class, so this serves direct
// calls and reports any other shape as a type error.
TDomXPathValue TDomXPathExpr::Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) {
  if (TDomXPathSyntaxNode* inner = PassThrough()) return XPathEvaluate(inner, AContextNode, AContextPosition, AContextSize);
  RaiseTypeError();
}

namespace {

// Whether the node is the two-operand form of its class (the child classes the parser
// puts there), and the class of the level below for the pass-through form.
bool IsTwoOperand(const TDomXPathSyntaxNode* n) {
  // The left operand is of the node's own level and the right one of the next tighter level, which
  // is how left-associative operators are stored: 1 - 2 - 3 is a minus whose left side is the
  // minus of 1 and 2. For a negation the left child is the minus sign itself.
  const TDomXPathSyntaxNode* l = n->Left();
  const TDomXPathSyntaxNode* r = n->Right();
  if (!l || !r) return false;
  switch (n->Kind()) {
    case xkOrExpr: return l->Kind() == xkOrExpr && r->Kind() == xkAndExpr;
    case xkAndExpr: return l->Kind() == xkAndExpr && r->IsEquality();
    case xkIsEqualExpr:
    case xkIsNotEqualExpr: return l->IsEquality() && r->IsRelational();
    case xkLessThanExpr:
    case xkLessThanOrEqualExpr:
    case xkGreaterThanExpr:
    case xkGreaterThanOrEqualExpr: return l->IsRelational() && r->IsAdditive();
    case xkPlusExpr:
    case xkMinusExpr: return l->IsAdditive() && r->IsMultiplicative();
    case xkMultiplyExpr:
    case xkDivExpr:
    case xkModExpr: return l->IsMultiplicative() && r->Kind() == xkUnaryExpr;
    case xkUnaryExpr: return l->Kind() == xkMinusOperator && r->Kind() == xkUnaryExpr;
    case xkUnionExpr: return l->Kind() == xkUnionExpr && r->Kind() == xkPathExpr;
    default: return false;
  }
}

// The comparison asks whether some pair of nodes fits, so "=" and "!=" are not opposites: for the
// values x, y against x both hold. With an empty set no pair exists and both are false. For "="
// the values of one set go into a hash set, so that not every pair has to be compared.
bool IsEqualStrings(TDomXPathNodeSetResult& a, TDomXPathNodeSetResult& b, bool AEqual) {
  if (a.Length() == 0 || b.Length() == 0) return false;
  if (AEqual) {
    std::unordered_set<String> values;
    for (TDomNode* n : b.Nodes()) values.insert(n->XPathStringValue());
    for (TDomNode* n : a.Nodes())
      if (values.count(n->XPathStringValue())) return true;
    return false;
  }
  // Some pair differs unless every node of both sets has one and the same value.
  const String first = a.Nodes().front()->XPathStringValue();
  for (TDomNode* n : a.Nodes())
    if (n->XPathStringValue() != first) return true;
  for (TDomNode* n : b.Nodes())
    if (n->XPathStringValue() != first) return true;
  return false;
}

bool CompareEquality(bool AEqual, TDomXPathValue a, TDomXPathValue b) {
  // Equality is symmetric, so a node set on the right is moved to the left and the cases below
  // need to look for one on that side only.
  if (b->ResultType() == XPATH_NODE_SET_TYPE) std::swap(a, b);
  if (a->ResultType() == XPATH_NODE_SET_TYPE) {
    auto& sa = static_cast<TDomXPathNodeSetResult&>(*a);
    if (b->ResultType() == XPATH_NODE_SET_TYPE)
      return IsEqualStrings(sa, static_cast<TDomXPathNodeSetResult&>(*b), AEqual);
    const String s = b->AsWideString();
    for (TDomNode* n : sa.Nodes())
      if ((n->XPathStringValue() == s) == AEqual) return true;
    return false;
  }
  // Without node sets the stronger type decides, boolean before number before string: true() = 'a'
  // compares booleans and holds because 'a' is not empty, while 2 = '2' compares numbers.
  if (a->ResultType() == XPATH_BOOLEAN_TYPE || b->ResultType() == XPATH_BOOLEAN_TYPE)
    return (a->AsBoolean() == b->AsBoolean()) == AEqual;
  if (a->ResultType() == XPATH_NUMBER_TYPE || b->ResultType() == XPATH_NUMBER_TYPE) {
    // The two operators are applied directly because of NaN, for which "=" is false and "!=" is
    // true.
    double x = a->AsNumber(), y = b->AsNumber();
    return AEqual ? x == y : x != y;
  }
  return (a->AsWideString() == b->AsWideString()) == AEqual;
}

template <class T>
bool Relate(TDomXPathNodeKind AKind, const T& x, const T& y) {
  switch (AKind) {
    case xkLessThanExpr: return x < y;
    case xkLessThanOrEqualExpr: return x <= y;
    case xkGreaterThanExpr: return x > y;
    default: return x >= y;
  }
}

bool CompareRelational(TDomXPathNodeKind AKind, TDomXPathValue a, TDomXPathValue b) {
  const bool setA = a->ResultType() == XPATH_NODE_SET_TYPE, setB = b->ResultType() == XPATH_NODE_SET_TYPE;
  if (setA && setB) {
    auto& sa = static_cast<TDomXPathNodeSetResult&>(*a);
    auto& sb = static_cast<TDomXPathNodeSetResult&>(*b);
    // The right-hand values are fetched once, since the inner loop goes through them again for
    // each node on the left.
    std::vector<String> right;
    right.reserve(sb.Nodes().size());
    for (TDomNode* n : sb.Nodes()) right.push_back(n->XPathStringValue());
    for (TDomNode* n : sa.Nodes()) {
      const String x = n->XPathStringValue();
      for (const String& y : right)
        if (Relate(AKind, x, y)) return true;
    }
    return false;
  }
  if (setA) {
    const String y = b->AsWideString();
    for (TDomNode* n : static_cast<TDomXPathNodeSetResult&>(*a).Nodes())
      if (Relate(AKind, n->XPathStringValue(), y)) return true;
    return false;
  }
  if (setB) {
    const String x = a->AsWideString();
    for (TDomNode* n : static_cast<TDomXPathNodeSetResult&>(*b).Nodes())
      if (Relate(AKind, x, n->XPathStringValue())) return true;
    return false;
  }
  // With no node set involved both sides become numbers, strings included: '10' < '9' compares 10
  // with 9 and is false. A NaN on either side makes all four comparisons false.
  return Relate(AKind, a->AsNumber(), b->AsNumber());
}

double Arithmetic(TDomXPathNodeKind AKind, double l, double r) {
  switch (AKind) {
    case xkPlusExpr: return l + r;
    case xkMinusExpr: return l - r;
    case xkMultiplyExpr: return l * r;
    case xkDivExpr: return l / r;
    default: {
      // l - t * r with t = l div r truncated to a signed 64-bit integer; a quotient
      // that is no such integer gives the integer-indefinite value -2^63.
      const double q = l / r;
      double t = -9223372036854775808.0;
      // The range is tested before the cast because converting a double outside it to int64_t is
      // undefined in C++. The upper bound is exclusive since 2^63 itself does not fit. For 5 mod 2
      // the quotient 2.5 is cut to 2 and the result is 5 - 4 = 1; for -5 mod 2 it is cut to -2 and
      // the result is -1.
      if (!std::isnan(q) && q >= -9223372036854775808.0 && q < 9223372036854775808.0)
        t = static_cast<double>(static_cast<int64_t>(q));
      return l - t * r;
    }
  }
}

// A node's string value compared with a text; the kinds that keep a value of their own
// without copying it.
bool XPathStringValueIs(const TDomNode* n, const String& AText) {
  switch (n->NodeType()) {
    case ntAttribute_Node:
    case ntText_Node:
    case ntCDATA_Section_Node:
    case ntProcessing_Instruction_Node:
    case ntComment_Node: return n->NodeValueRef() == AText;
    default: return n->XPathStringValue() == AText;
  }
}

// Declared ahead because the equality below calls it, while its definition needs the node matcher
// and the attribute walk that come later.
int XPathLiteralEqualityOfOneStep(TDomXPathSyntaxNode* ALeft, TDomNode* AContextNode, const String& ALiteral,
                                  bool AEqual);

// The node an operand evaluates through: past the wrappers and a one-operand union
// (which hands its path's value on), and the wrappers of that path.
TDomXPathSyntaxNode* XPathOperandCore(TDomXPathSyntaxNode* ANode) {
  while (TDomXPathSyntaxNode* inner = ANode->PassThrough()) ANode = inner;
  // One union is passed per call. XPathIgnoresPosition, which has to get through nested
  // parentheses, repeats the call until the node no longer changes. ANode must not be null.
  if (ANode->Kind() == xkUnionExpr && !ANode->Right() && IsKind(ANode->Left(), xkPathExpr)) {
    ANode = ANode->Left();
    while (TDomXPathSyntaxNode* inner = ANode->PassThrough()) ANode = inner;
  }
  return ANode;
}

// The value of an equality in its two-operand form, evaluated within its own nesting.
bool XPathEqualityHolds(TDomXPathSyntaxNode* AExpr, TDomNode* AContextNode, int AContextPosition, int AContextSize) {
  // AExpr must have passed IsTwoOperand, since both operands are used without a test. The caller
  // must also hold a nesting level for it.
  const bool equal = AExpr->Kind() == xkIsEqualExpr;
  // A literal operand is taken as its text where evaluating it (a union and a path
  // around it, one level each) could not pass the nesting limit.
  TDomXPathSyntaxNode* r = XPathOperandCore(AExpr->Right());
  const bool literal = r->Kind() == xkLiteral && tXPathDepth + 1 < cMaxXPathEvaluationDepth;
  // A one-step path against it, whose node set cannot pass its limit either: the nodes
  // are compared as the axis gives them.
  if (literal) {
    // A negative answer means the shortcut does not fit, and the operand is then evaluated as
    // usual. Only a literal on the right is looked for, so 'x' = a takes the general way to the
    // same comparison.
    const int found = XPathLiteralEqualityOfOneStep(AExpr->Left(), AContextNode, r->Value(), equal);
    if (found >= 0) return found == 1;
  }
  TDomXPathValue a = XPathEvaluate(AExpr->Left(), AContextNode, AContextPosition, AContextSize);
  // A node set against a literal: the nodes' values are compared with the literal's
  // text itself (what its string value would hold).
  if (a->ResultType() == XPATH_NODE_SET_TYPE && literal) {
    // For "!=" the loop looks for a node whose value differs. An empty set gives false for either
    // operator.
    for (TDomNode* n : static_cast<TDomXPathNodeSetResult&>(*a).Nodes())
      if (XPathStringValueIs(n, r->Value()) == equal) return true;
    return false;
  }
  TDomXPathValue b = XPathEvaluate(AExpr->Right(), AContextNode, AContextPosition, AContextSize);
  return CompareEquality(equal, std::move(a), std::move(b));
}

// Tells which operators may share one evaluation loop. Plus and minus mix, as do multiply, div and
// mod, because each group has one precedence. The caller handles equality, relational and unary
// nodes before it comes here.
bool SameFamily(const TDomXPathSyntaxNode* a, const TDomXPathSyntaxNode* b) {
  if (a->IsAdditive()) return b->IsAdditive();
  if (a->IsMultiplicative()) return b->IsMultiplicative();
  return a->Kind() == b->Kind();  // or, and, union
}

}  // namespace

// For a level with several operators the parser builds the one-operand form from a fixed class:
// equal, less-than, plus and multiply. Those are therefore the kinds listed here. A change of
// class in the parser needs the same change in this switch, or such nodes would raise a type
// error.
TDomXPathSyntaxNode* TDomXPathOperatorExpr::PassThrough() const {
  const TDomXPathSyntaxNode* l = Left();
  if (Right() || !l) return nullptr;
  switch (Kind()) {
    case xkOrExpr: return l->Kind() == xkAndExpr ? Left() : nullptr;
    case xkAndExpr: return l->IsEquality() ? Left() : nullptr;
    case xkIsEqualExpr: return l->IsRelational() ? Left() : nullptr;
    case xkLessThanExpr: return l->IsAdditive() ? Left() : nullptr;
    case xkPlusExpr: return l->IsMultiplicative() ? Left() : nullptr;
    case xkMultiplyExpr: return l->Kind() == xkUnaryExpr ? Left() : nullptr;
    case xkUnaryExpr: return l->Kind() == xkUnionExpr ? Left() : nullptr;
    default: return nullptr;  // a union also puts its value into document order
  }
}

TDomXPathValue TDomXPathOperatorExpr::Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) {
  auto eval = [&](TDomXPathSyntaxNode* n) { return XPathEvaluate(n, AContextNode, AContextPosition, AContextSize); };
  if (!IsTwoOperand(this)) {
    if (TDomXPathSyntaxNode* inner = PassThrough()) return eval(inner);
    if (Kind() == xkUnionExpr && IsKind(Left(), xkPathExpr) && !Right()) {
      TDomXPathValue v = eval(Left());
      // A path that ends in a reverse axis delivers its nodes nearest first. The union turns them
      // round, so ancestor::* leaves here with the outermost ancestor at the front.
      if (v->ResultType() == XPATH_NODE_SET_TYPE) v->SetAxisType(XPATH_FORWARD_AXIS);
      return v;
    }
    RaiseTypeError();
  }
  switch (Kind()) {
    case xkIsEqualExpr:
    case xkIsNotEqualExpr:
      return std::make_unique<TDomXPathBooleanResult>(XPathEqualityHolds(this, AContextNode, AContextPosition, AContextSize));
    case xkLessThanExpr:
    case xkLessThanOrEqualExpr:
    case xkGreaterThanExpr:
    case xkGreaterThanOrEqualExpr: {
      TDomXPathValue a = eval(Left());
      TDomXPathValue b = eval(Right());
      return std::make_unique<TDomXPathBooleanResult>(CompareRelational(Kind(), std::move(a), std::move(b)));
    }
    case xkUnaryExpr: {
      // A run of negations is counted, not recursed into.
      bool negate = false;
      TDomXPathSyntaxNode* n = this;
      // Each sign flips the flag, so --5 gives 5 and ---5 gives -5. The loop stops at the
      // one-operand node, whose value is then converted to a number.
      while (IsKind(n, xkUnaryExpr) && IsTwoOperand(n)) {
        negate = !negate;
        n = n->Right();
      }
      double v = XPathToNumberResult(eval(n))->AsNumber();
      return std::make_unique<TDomXPathNumberResult>(negate ? -v : v);
    }
    default: break;
  }
  // Left-deep chains of one level (a + b - c, a or b or c, a | b | c) are evaluated
  // bottom-up in a loop, so long chains need no deep recursion.
  std::vector<TDomXPathSyntaxNode*> spine{this};
  // The spine runs from this node down to the innermost operator. For 1 - 2 + 3 it holds the plus
  // and then the minus. The value starts with 1 and the loop below goes backwards through the
  // spine: 1 - 2 = -1, then -1 + 3 = 2. A left operand is never null here, because a node joins
  // the spine only in its two-operand form.
  while (IsTwoOperand(spine.back()->Left()) && SameFamily(this, spine.back()->Left()))
    spine.push_back(spine.back()->Left());
  TDomXPathValue acc = eval(spine.back()->Left());
  for (size_t k = spine.size(); k-- > 0;) {
    TDomXPathSyntaxNode* n = spine[k];
    switch (n->Kind()) {
      case xkOrExpr:
      case xkAndExpr: {
        acc = XPathToBooleanResult(std::move(acc));
        // Once the value decides the chain, the right operands are no longer evaluated: in a or b
        // or c a true a skips both b and c, and errors they would raise do not occur.
        const bool stop = n->Kind() == xkOrExpr ? acc->AsBoolean() : !acc->AsBoolean();
        if (!stop) acc = XPathToBooleanResult(eval(n->Right()));
        break;
      }
      case xkUnionExpr: {
        TDomXPathNodeSet left = AsNodeSet(std::move(acc));
        left->SetAxisType(XPATH_FORWARD_AXIS);
        TDomXPathNodeSet right = AsNodeSet(eval(n->Right()));
        // The accumulated set is merged into the right one, which drops duplicates and copies
        // namespace nodes before the left set is freed. The result has the right operand's order,
        // as its axis type records, and a further union turns it forward again.
        right->Merge(left.get());
        acc = std::move(right);
        break;
      }
      default: {
        const double l = XPathToNumberResult(std::move(acc))->AsNumber();
        const double r = XPathToNumberResult(eval(n->Right()))->AsNumber();
        acc = std::make_unique<TDomXPathNumberResult>(Arithmetic(n->Kind(), l, r));
        break;
      }
    }
  }
  return acc;
}

// ---------------------------------------------------------------------------
// Paths, filters, primaries

bool TDomXPathPathExpr::AddStep(TDomXPathSyntaxNode* AStep) {
  // Answers false, without taking the step, when something other than a step stands in the way.
  // The parser then pushes the step and leaves the stack unreduced.
  if (!Right()) {
    SetRight(AStep);
    FLastStep = AStep;
    return true;
  }
  if (!IsKind(Right(), xkStep)) return false;
  // Starting from the step added last spares walking the whole chain again for each step of a long
  // path.
  TDomXPathSyntaxNode* from = FLastStep && IsKind(FLastStep, xkStep) ? FLastStep : Right();
  if (!static_cast<TDomXPathStep*>(from)->AddStep(AStep)) return false;
  FLastStep = AStep;
  return true;
}

TDomXPathSyntaxNode* TDomXPathPathExpr::PassThrough() const {
  return IsKind(Left(), xkFilterExpr) && !Right() ? Left() : nullptr;
}

TDomXPathValue TDomXPathPathExpr::Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) {
  TDomXPathSyntaxNode* l = Left();
  TDomXPathSyntaxNode* r = Right();
  // Three shapes are accepted: a filter expression with or without steps, an absolute path, and a
  // relative path that has no left child. The caller's position and size reach just the filter
  // expression, since steps count positions within their own candidates.
  if (r && !IsKind(r, xkStep)) RaiseTypeError();
  auto* step = static_cast<TDomXPathStep*>(r);
  if (IsKind(l, xkFilterExpr)) {
    TDomXPathValue v = XPathEvaluate(l, AContextNode, AContextPosition, AContextSize);
    if (!step) return v;
    // Steps can only start from nodes, so a string or number in front of a slash raises a type
    // error here.
    return step->Evaluate(AsNodeSet(std::move(v)));
  }
  if (IsKind(l, xkAbsoluteLocationPath)) {
    // An absolute path starts at the document above the context node, whatever that node is.
    // Without a node or a document there is nowhere to start.
    if (!AContextNode || !AContextNode->RootDocument()) RaiseTypeError();
    TDomXPathNodeSet set = SetOf(AContextNode->RootDocument());
    return step ? step->Evaluate(std::move(set)) : std::move(set);
  }
  if (!l && step && AContextNode) {
    // A namespace node goes through a set, which holds a copy of it.
    if (AContextNode->NodeType() == ntXPath_Namespace_Node) return step->Evaluate(SetOf(AContextNode));
    return step->EvaluateFrom(AContextNode);
  }
  RaiseTypeError();
}

TDomXPathSyntaxNode* TDomXPathFilterExpr::PassThrough() const {
  return IsKind(Left(), xkPrimaryExpr) && !Right() ? Left() : nullptr;
}

TDomXPathValue TDomXPathFilterExpr::Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) {
  if (IsKind(Left(), xkFilterExpr) && IsKind(Right(), xkPredicate)) {
    TDomXPathNodeSet v = AsNodeSet(XPathEvaluate(Left(), AContextNode, AContextPosition, AContextSize));
    // Predicates behind a filter expression count in document order, unlike those inside a step:
    // (ancestor::*)[1] is the outermost ancestor, ancestor::*[1] the nearest one.
    v->SetAxisType(XPATH_FORWARD_AXIS);
    return static_cast<TDomXPathPredicate*>(Right())->Evaluate(std::move(v));
  }
  if (TDomXPathSyntaxNode* inner = PassThrough()) return XPathEvaluate(inner, AContextNode, AContextPosition, AContextSize);
  RaiseTypeError();
}

TDomXPathSyntaxNode* TDomXPathPrimaryExpr::PassThrough() const {
  // A missing child is mapped to a kind the switch does not list, so it ends in nullptr and then
  // in a type error.
  switch (Left() ? Left()->Kind() : xkPrimaryExpr) {
    case xkVariableReference:
    case xkExpr:
    case xkLiteral:
    case xkNumber:
    case xkFunctionCall: return Left();
    default: return nullptr;
  }
}

TDomXPathValue TDomXPathPrimaryExpr::Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) {
  if (TDomXPathSyntaxNode* inner = PassThrough()) return XPathEvaluate(inner, AContextNode, AContextPosition, AContextSize);
  RaiseTypeError();
}

TDomXPathValue TDomXPathLiteral::Evaluate(TDomNode*, int, int) { return std::make_unique<TDomXPathStringResult>(Value()); }

// The node keeps the text from the expression and converts it on each evaluation.
TDomXPathValue TDomXPathNumber::Evaluate(TDomNode*, int, int) {
  return std::make_unique<TDomXPathNumberResult>(XPathStringToNumber(Value()));
}

TDomXPathVariableReference::TDomXPathVariableReference(TDomXPathSyntaxTree* AOwner, const String& AValue)
    : TDomXPathSyntaxNode(AOwner, xkVariableReference, AValue),
      FPrefix(PrefixOfQualifiedName(AValue)),
      FLocalName(LocalPartOfQualifiedName(AValue)) {}

namespace {
// The DOM implementation whose hooks answer unknown variables and functions: that of
// the expression's context node's owner document.
TDomImplementation* HookImplementation(const TDomXPathSyntaxNode* ANode) {
  // A missing link anywhere on the way gives nullptr. The callers then ask nobody and raise their
  // error for an unknown name.
  TDomXPathSyntaxTree* tree = ANode->OwnerSyntaxTree();
  TDomNode* ctx = tree ? tree->ContextNode() : nullptr;
  TDomCustomDocument* doc = ctx ? ctx->OwnerDocument() : nullptr;
  return doc ? doc->DomImplementation() : nullptr;
}
}  // namespace

TDomXPathValue TDomXPathVariableReference::Evaluate(TDomNode*, int, int) {
  const String ns = LookupNamespaceURI(FPrefix);
  // An unprefixed name has an empty namespace and goes on to the hook. An empty namespace is an
  // error only when a prefix was written.
  if (ns.empty() && !FPrefix.empty()) RaiseUnboundPrefix(FPrefix);
  TDomXPathCustomResult* value = nullptr;
  // OwnerSyntaxTree() needs no test of its own, because HookImplementation returns nullptr without
  // a tree.
  if (TDomImplementation* impl = HookImplementation(this))
    impl->FireRequestXPathVariable(OwnerSyntaxTree()->OwnerXPathExpression(), ns, FLocalName, value);
  if (!value) throw EXPath_Exception(u"No binding for variable $" + Value() + u" provided.");
  // The hook hands over a raw pointer, and from here on the returned value owns and frees it.
  return TDomXPathValue(value);
}

void TDomXPathFunctionCall::SetFunctionName(const String& AName) {
  if (AName == Value()) return;
  SetValue(AName);
  FPrefix = PrefixOfQualifiedName(AName);
  FLocalName = LocalPartOfQualifiedName(AName);
  // Resolved once while parsing, so a call needs no search by name later. A prefixed name never
  // means a core function, even if its local part is count; it goes to the hooks, as does an
  // unprefixed name the core library does not know.
  FXPathFunction = FPrefix.empty() ? XPathCoreFunction(FLocalName) : nullptr;
}

TDomXPathValue TDomXPathFunctionCall::Evaluate(TDomNode* AContextNode, int AContextPosition, int AContextSize) {
  // The arguments are passed as syntax nodes together with the context, not as values. The
  // function called evaluates them itself, as often as it needs to and against the context it
  // chooses.
  if (FXPathFunction) return FXPathFunction(AContextNode, AContextPosition, AContextSize, FArguments);
  const String ns = LookupNamespaceURI(FPrefix);
  if (ns.empty() && !FPrefix.empty()) RaiseUnboundPrefix(FPrefix);
  TDomXPathCustomResult* value = nullptr;
  if (TDomImplementation* impl = HookImplementation(this))
    impl->FireRequestXPathFunctionResult(ns, FLocalName, AContextNode, AContextPosition, AContextSize, FArguments,
                                         value);
  if (!value) throw EXPath_Exception(u"Unknown function name.");
  return TDomXPathValue(value);
}

// ---------------------------------------------------------------------------
// Steps and axes

bool TDomXPathStep::AddStep(TDomXPathSyntaxNode* AStep) {
  // Steps are linked through their right child. The new one goes behind the last, and a chain that
  // ends in something other than a step refuses it.
  TDomXPathStep* s = this;
  while (IsKind(s->Right(), xkStep)) s = static_cast<TDomXPathStep*>(s->Right());
  if (s->Right()) return false;
  s->SetRight(AStep);
  return true;
}

TDomXPathNodeSet TDomXPathStep::EvaluateFrom(TDomNode* ANode) {
  if (!Left() || !Left()->IsAxis()) RaiseTypeError();
  // Descendant-or-self::node() followed by another step goes through a set, because the walk that
  // combines the two steps is tried there.
  if (IsXPathDescendantOrSelfNode(Left()) && IsKind(Right(), xkStep)) return Evaluate(SetOf(ANode));
  TDomXPathNodeSet set = static_cast<TDomXPathCustomAxisName*>(Left())->EvaluateFrom(ANode);
  if (!IsKind(Right(), xkStep)) return set;
  return static_cast<TDomXPathStep*>(Right())->Evaluate(std::move(set));
}

TDomXPathNodeSet TDomXPathStep::Evaluate(TDomXPathNodeSet ANodeSet) {
  // The chain of steps is walked in a loop.
  for (TDomXPathStep* s = this;;) {
    if (!ANodeSet || !s->Left() || !s->Left()->IsAxis()) RaiseTypeError();
    // Nothing can come out of an empty set, so the remaining steps are neither evaluated nor
    // checked.
    if (ANodeSet->Length() == 0) return ANodeSet;
    // "//" from one node followed by a child step: both steps in one walk.
    if (ANodeSet->Length() == 1 && IsXPathDescendantOrSelfNode(s->Left()) && IsKind(s->Right(), xkStep)) {
      auto* next = static_cast<TDomXPathStep*>(s->Right());
      if (next->Left() && next->Left()->IsAxis()) {
        // In //para from one node the first step is descendant-or-self::node() and the next
        // child::para. One walk can answer both and spares building the set of all nodes in
        // between. A null result means the walk does not apply, and the first step is then
        // evaluated on its own below.
        if (TDomXPathNodeSet r =
                static_cast<TDomXPathCustomAxisName*>(next->Left())->EvaluateChildrenOfSubtree(ANodeSet->Item(0))) {
          ANodeSet = std::move(r);
          if (!IsKind(next->Right(), xkStep)) return ANodeSet;
          // Two steps are done, so the loop goes on behind the second.
          s = static_cast<TDomXPathStep*>(next->Right());
          continue;
        }
      }
    }
    ANodeSet = static_cast<TDomXPathCustomAxisName*>(s->Left())->Evaluate(std::move(ANodeSet));
    if (!IsKind(s->Right(), xkStep)) return ANodeSet;
    s = static_cast<TDomXPathStep*>(s->Right());
  }
}

TDomXPathCustomAxisName::TDomXPathCustomAxisName(TDomXPathSyntaxTree* AOwner, TDomXPathNodeKind AKind,
                                                 const String& AValue)
    : TDomXPathSyntaxNode(AOwner, AKind, AValue) {
  // The axis type fixes which end position 1 is at: on a reverse axis it is the nearest node, so
  // ancestor::*[1] is the parent. The principal node type is what "*" and plain names match, which
  // makes @* select attributes. Other axes keep the defaults of the class.
  switch (AKind) {
    case xkAxisAncestor:
    case xkAxisAncestorOrSelf:
    case xkAxisPreceding:
    case xkAxisPrecedingSibling: FAxisType = XPATH_REVERSE_AXIS; break;
    case xkAxisAttribute: FPrincipalNodeType = ntAttribute_Node; break;
    case xkAxisNamespace: FPrincipalNodeType = ntXPath_Namespace_Node; break;
    default: break;
  }
}

namespace {

// Entity references are grouped with text here. The sibling walks use this to treat a run of
// adjacent nodes as one, and the node test text() accepts the same three types.
bool IsTextLike(const TDomNode* n) {
  switch (n->NodeType()) {
    case ntText_Node:
    case ntCDATA_Section_Node:
    case ntEntity_Reference_Node: return true;
    default: return false;
  }
}

// Attributes, namespace nodes and documents are left out, so their sibling axes are empty.
bool HasSiblingAxes(const TDomNode* n) {
  switch (n->NodeType()) {
    case ntElement_Node:
    case ntProcessing_Instruction_Node:
    case ntComment_Node: return true;
    default: return IsTextLike(n);
  }
}

// The parent as XPath sees it: an attribute or namespace node answers with the element it belongs
// to. Types not listed, the document among them, answer nullptr, which ends a climb to the
// ancestors.
TDomNode* XPathParent(const TDomNode* n) {
  switch (n->NodeType()) {
    case ntElement_Node:
    case ntText_Node:
    case ntCDATA_Section_Node:
    case ntEntity_Reference_Node:
    case ntProcessing_Instruction_Node:
    case ntComment_Node: return n->ParentNode();
    case ntAttribute_Node: return static_cast<const TDomAttr*>(n)->OwnerElement();
    case ntXPath_Namespace_Node: return static_cast<const TDomXPathNamespace*>(n)->OwnerElement();
    default: return nullptr;
  }
}

// Later siblings; a text-like sibling after a text-like node is skipped (a run of
// adjacent text-like nodes counts once, by its first node).
template <class F>
void FollowingSiblings(TDomNode* n, F visit) {
  // From a in the sequence a, t1, t2, b with two text nodes, t1 and b are visited. From t1 only b
  // is, since t2 continues the run that t1 began.
  TDomNode* prev = n;
  for (TDomNode* s = n->NextSibling(); s; prev = s, s = s->NextSibling())
    if (!(IsTextLike(s) && IsTextLike(prev))) visit(s);
}

// Earlier siblings, nearest first; a sibling is skipped when it and its own previous
// sibling are both text-like.
template <class F>
void PrecedingSiblings(TDomNode* n, F visit) {
  // Going back from b through a, t1, t2 the node t2 is skipped because t1 before it is text-like
  // too. Then t1 and a are visited, so the run is again represented by its first node.
  for (TDomNode* s = n->PreviousSibling(); s; s = s->PreviousSibling()) {
    TDomNode* p = s->PreviousSibling();
    if (!(p && IsTextLike(s) && IsTextLike(p))) visit(s);
  }
}

// The types on the descendant axis. Attributes are not part of it, and the descendant-or-self axis
// adds the document.
constexpr TDomWhatToShow kDescendantShow = ShowNodeType(ntElement_Node) | ShowNodeType(ntText_Node) |
                                           ShowNodeType(ntCDATA_Section_Node) |
                                           ShowNodeType(ntEntity_Reference_Node) |
                                           ShowNodeType(ntProcessing_Instruction_Node) | ShowNodeType(ntComment_Node);

// The attribute axis of a node (namespace declarations are not on it), in order, until
// AVisit answers true; whether it did.
template <class F>
bool ForEachXPathAttribute(TDomNode* ANode, F AVisit) {
  if (ANode->NodeType() != ntElement_Node || !ANode->HasAttributes()) return false;
  TDomNamedNodeMap* attrs = ANode->Attributes();
  for (int i = 0, c = attrs->Length(); i < c; ++i) {
    auto* a = static_cast<TDomAttr*>(attrs->Item(i));
    if (a->IsXmlnsDecl() == NSDT_NONE && AVisit(a)) return true;
  }
  return false;
}

void CollectNamespaces(TDomNode* n, TDomXPathNodeSetResult& r) {
  if (n->NodeType() != ntElement_Node) return;
  std::vector<std::pair<String, String>> pairs{{u"xml", XML_NAMESPACE_URI}};  // sorted by prefix
  auto add = [&](const String& prefix, const String& uri) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), prefix,
                               [](const std::pair<String, String>& p, const String& k) { return p.first < k; });
    // The climb starts at the node itself, so the first declaration met for a prefix is the
    // nearest one and later ones are ignored: with a prefix bound to u2 inside and u1 outside, u2
    // remains. Keeping the list sorted lets the binary search find duplicates and fixes the order
    // of the resulting nodes.
    if (it != pairs.end() && it->first == prefix) return;
    pairs.insert(it, {prefix, uri});
  };
  for (TDomNode* e = n; e && e->NodeType() == ntElement_Node; e = e->ParentNode()) {
    TDomNamedNodeMap* attrs = e->HasAttributes() ? e->Attributes() : nullptr;
    for (int i = 0, c = attrs ? attrs->Length() : 0; i < c; ++i) {
      auto* a = static_cast<TDomAttr*>(attrs->Item(i));
      if (a->IsXmlnsDecl() == NSDT_DEFAULT) add(String(), a->NamespaceName());
      else if (a->IsXmlnsDecl() == NSDT_PREFIXED) add(a->LocalName(), a->NamespaceName());
    }
  }
  auto* owner = static_cast<TDomElement*>(n);
  // Inherited declarations are also given the starting element as owner, so the parent axis leads
  // back to that element and not to the one that carries the declaration.
  for (auto& p : pairs) r.AddXPathNamespace(owner, p.second, p.first);
}

}  // namespace

TDomXPathNodeSet TDomXPathCustomAxisName::CollectAxisNodes(TDomNode* ANode) {
  TDomXPathNodeSet r = NewSet(FAxisType);
  if (ANode) CollectAxisNodesInto(*r, ANode);
  return r;
}

// Nodes must be added in the direction of the axis, nearest first on the reverse ones, because the
// set is already marked with that direction and nothing sorts it afterwards.
void TDomXPathCustomAxisName::CollectAxisNodesInto(TDomXPathNodeSetResult& set, TDomNode* ANode) {
  switch (Kind()) {
    case xkAxisSelf: set.Add(ANode); break;
    case xkAxisParent:
      if (TDomNode* p = XPathParent(ANode)) set.Add(p);
      break;
    case xkAxisAncestorOrSelf: set.Add(ANode); [[fallthrough]];
    case xkAxisAncestor:
      // Just the first step up needs XPathParent, which also handles attributes and namespace
      // nodes. What it returns has an ordinary parent.
      for (TDomNode* p = XPathParent(ANode); p; p = p->ParentNode()) set.Add(p);
      break;
    case xkAxisChild:
      for (TDomNode* c = ANode->FirstChild(); c; c = c->NextSibling()) set.Add(c);
      break;
    case xkAxisDescendant:
      XPathWalkSubtree(ANode, kDescendantShow, [&](TDomNode* n) {
        if (n != ANode) set.Add(n);
      });
      break;
    case xkAxisDescendantOrSelf:
      XPathWalkSubtree(ANode, kDescendantShow | ShowNodeType(ntDocument_Node), [&](TDomNode* n) { set.Add(n); });
      break;
    case xkAxisAttribute:
      ForEachXPathAttribute(ANode, [&](TDomNode* a) {
        set.Add(a);
        // Answering false keeps the attribute walk going to its end.
        return false;
      });
      break;
    case xkAxisNamespace: CollectNamespaces(ANode, set); break;
    case xkAxisFollowingSibling:
      if (HasSiblingAxes(ANode)) FollowingSiblings(ANode, [&](TDomNode* s) { set.Add(s); });
      break;
    case xkAxisPrecedingSibling:
      if (HasSiblingAxes(ANode)) PrecedingSiblings(ANode, [&](TDomNode* s) { set.Add(s); });
      break;
    case xkAxisPreceding:
    case xkAxisFollowing: {
      const bool following = Kind() == xkAxisFollowing;
      // Collects whole subtrees beside the node and beside each of its ancestors, going outwards.
      // For x in r(a(b), c(x)) the preceding axis finds nothing beside x and then a beside c.
      // AddSubtree puts that into a reverse set as b, a, so the list stays in reverse document
      // order.
      auto part = [&](TDomNode* m) {
        if (!HasSiblingAxes(m)) return;
        if (following) FollowingSiblings(m, [&](TDomNode* s) { set.AddSubtree(s); });
        else PrecedingSiblings(m, [&](TDomNode* s) { set.AddSubtree(s); });
      };
      part(ANode);
      for (TDomNode* a = XPathParent(ANode); a; a = a->ParentNode()) part(a);
      break;
    }
    default: RaiseTypeError();
  }
}

TDomXPathNodeSet TDomXPathCustomAxisName::EvaluateFrom(TDomNode* ANode) {
  if (!IsKind(Left(), xkNodeTest)) RaiseTypeError();
  if (Right() && !IsKind(Right(), xkPredicate)) RaiseTypeError();
  // From one node the candidates are the result itself (what merging them into an
  // empty set would give).
  TDomXPathNodeSet candidates = CollectAxisNodes(ANode);
  // The node test runs before the predicates, so positions count among the nodes that passed it:
  // with the children a, b, b the step child::b[2] selects the third child.
  if (candidates->Length() > 0)
    candidates = static_cast<TDomXPathNodeTest*>(Left())->Evaluate(std::move(candidates), FPrincipalNodeType);
  if (Right() && candidates->Length() > 0)
    candidates = static_cast<TDomXPathPredicate*>(Right())->Evaluate(std::move(candidates));
  candidates->SetAxisType(FAxisType);
  return candidates;
}

TDomXPathNodeSet TDomXPathCustomAxisName::Evaluate(TDomXPathNodeSet ANodeSet) {
  if (!ANodeSet) RaiseTypeError();
  if (!IsKind(Left(), xkNodeTest)) RaiseTypeError();
  if (Right() && !IsKind(Right(), xkPredicate)) RaiseTypeError();
  auto* test = static_cast<TDomXPathNodeTest*>(Left());
  auto* predicate = static_cast<TDomXPathPredicate*>(Right());
  // A single node needs no merging and takes the shorter way.
  if (ANodeSet->Length() == 1 && ANodeSet->Item(0)) return EvaluateFrom(ANodeSet->Item(0));
  TDomXPathNodeSet result = NewSet(FAxisType);
  // One set of candidates serves every node while the node test keeps it (a predicate
  // hands back a set of its own).
  TDomXPathNodeSet candidates;
  for (TDomNode* n : ANodeSet->Nodes()) {
    if (!n) continue;
    if (candidates) {
      candidates->Clear();
      candidates->SetAxisType(FAxisType);
    } else {
      candidates = NewSet(FAxisType);
    }
    // Each context node gets candidates of its own, and predicates are applied before the merge.
    // Positions therefore start again for each of them: a/b[1] gives the first b of every a. The
    // merge then drops nodes reached from more than one context node and keeps the axis order.
    CollectAxisNodesInto(*candidates, n);
    if (candidates->Length() > 0) candidates = test->Evaluate(std::move(candidates), FPrincipalNodeType);
    if (predicate && candidates->Length() > 0) candidates = predicate->Evaluate(std::move(candidates));
    result->Merge(candidates.get());
  }
  return result;
}

namespace {

// Whether a predicate expression selects a node whatever its position and the size of
// its set: its value is never a number (which would be compared with the position),
// and nothing in it calls position(), last() or a function of the implementation's
// hooks (which are handed both), nor asks the hooks for a variable (whose answers
// could depend on the order the nodes are tested in).
bool XPathIgnoresPosition(TDomXPathSyntaxNode* AExpr) {
  // The node whose value the predicate takes: past the wrappers and one-operand unions,
  // which hand on their path's value of whatever type (parentheses nest them).
  TDomXPathSyntaxNode* top = AExpr;
  // A single call stops at the first union inside a parenthesis, so it is repeated until the node
  // stays the same.
  for (TDomXPathSyntaxNode* core = XPathOperandCore(top); core != top; core = XPathOperandCore(core)) top = core;
  static const TDomXPathFunction kBooleanFunctions[] = {
      XPathCoreFunction(u"not"),      XPathCoreFunction(u"true"),        XPathCoreFunction(u"false"),
      XPathCoreFunction(u"boolean"),  XPathCoreFunction(u"contains"),    XPathCoreFunction(u"starts-with"),
      XPathCoreFunction(u"lang")};
  bool neverNumber = false;
  // A predicate such as [2] or [count(x)] may yield a number, which is compared with the position,
  // and is refused here. Kinds whose value is known to be a boolean, a string or a node set go on
  // to the second check.
  if (top->IsEquality() || top->IsRelational()) {
    neverNumber = true;
  } else {
    switch (top->Kind()) {
      case xkOrExpr:
      case xkAndExpr:
      case xkLiteral:
      case xkPathExpr: neverNumber = true; break;
      case xkUnionExpr: neverNumber = top->Right() != nullptr; break;  // two operands: node sets
      case xkFilterExpr: neverNumber = IsKind(top->Right(), xkPredicate); break;
      case xkFunctionCall: {
        const TDomXPathFunction fn = static_cast<TDomXPathFunctionCall*>(top)->XPathFunction();
        neverNumber = fn && std::find(std::begin(kBooleanFunctions), std::end(kBooleanFunctions), fn) !=
                                std::end(kBooleanFunctions);
        break;
      }
      default: break;
    }
  }
  if (!neverNumber) return false;
  static const TDomXPathFunction kPosition = XPathCoreFunction(u"position");
  static const TDomXPathFunction kLast = XPathCoreFunction(u"last");
  // Searches the whole expression, so [not(position() = 1)] passes the first check and fails here.
  // Arguments are not among the left and right children and have to be queued separately. The
  // search also enters nested predicates, so position() inside one of those refuses the whole
  // expression, although it counts in a set of its own; this merely costs the shortcut.
  std::vector<TDomXPathSyntaxNode*> pending{AExpr};
  while (!pending.empty()) {
    TDomXPathSyntaxNode* n = pending.back();
    pending.pop_back();
    if (n->Kind() == xkVariableReference) return false;
    if (n->Kind() == xkFunctionCall) {
      auto* call = static_cast<TDomXPathFunctionCall*>(n);
      const TDomXPathFunction fn = call->XPathFunction();
      if (!fn || fn == kPosition || fn == kLast) return false;
      pending.insert(pending.end(), call->Arguments().begin(), call->Arguments().end());
    }
    if (n->Left()) pending.push_back(n->Left());
    if (n->Right()) pending.push_back(n->Right());
  }
  return true;
}

// Has to list the same types as the descendant-or-self case of CollectAxisNodesInto, or the
// combined walk would give other nodes than the two steps taken singly.
constexpr TDomWhatToShow kXPathDescendantOrSelfShow = kDescendantShow | ShowNodeType(ntDocument_Node);

}  // namespace

bool TDomXPathCustomAxisName::PredicatesIgnorePosition() {
  // A negative value means the question has not been asked yet. The answer depends on the syntax
  // tree alone, so it is kept for later evaluations. A step without predicates counts as
  // independent of position.
  if (FPositionFree < 0) {
    bool free = true;
    for (TDomXPathSyntaxNode* p = Right(); p && free; p = p->Right())
      free = IsKind(p, xkPredicate) && IsKind(p->Left(), xkExpr) && XPathIgnoresPosition(p->Left());
    FPositionFree = free ? 1 : 0;
  }
  return FPositionFree == 1;
}

TDomXPathNodeSet TDomXPathCustomAxisName::EvaluateChildrenOfSubtree(TDomNode* ANode) {
  if (Kind() != xkAxisChild || !ANode || !IsKind(Left(), xkNodeTest)) return nullptr;
  if (ANode->NodeType() != ntElement_Node && ANode->NodeType() != ntDocument_Node) return nullptr;
  // A prefixed name is looked up (through the expression's lookup event) for every
  // node with children, step by step.
  if (IsKind(Left()->Left(), xkNameTest) && !static_cast<TDomXPathNameTest*>(Left()->Left())->Prefix().empty())
    return nullptr;
  // The walk makes one list out of the children of many parents. A predicate such as [1] in //b[1]
  // has to count anew for each parent, which that list can no longer show.
  if (!PredicatesIgnorePosition()) return nullptr;
  // The nodes of descendant-or-self::node() are those of the walk its axis takes whose
  // type it shows; their children are the walk's nodes below them and, for an entity
  // reference (which the walk does not enter), its own children. Each comes in document
  // order, as merging the children of every such node would give.
  const size_t limit = static_cast<size_t>(std::max(0, XPathNodeSetLimit()));
  TDomXPathNodeMatcher match(static_cast<TDomXPathNodeTest*>(Left()), FPrincipalNodeType);
  std::vector<TDomNode*> found;
  size_t subtree = 0;
  bool tooLarge = false;
  auto consider = [&](TDomNode* n) {
    if (match.Accepts(n)) found.push_back(n);
  };
  XPathWalkSubtree(ANode, SHOW_ALL, [&](TDomNode* n) {
    // Below the starting node a parent always exists. Its type is tested because only children of
    // nodes on the descendant-or-self axis may be found.
    if (n != ANode && IsNodeTypeIn(n->ParentNode()->NodeType(), kXPathDescendantOrSelfShow)) consider(n);
    if (!IsNodeTypeIn(n->NodeType(), kXPathDescendantOrSelfShow)) return;
    ++subtree;
    // Taken singly, the child step would collect all children of a node before the node test, so a
    // node with too many of them would raise even if few matched.
    if (static_cast<size_t>(n->ChildCount()) > limit) tooLarge = true;
    if (n->NodeType() == ntEntity_Reference_Node)
      for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) consider(c);
  });
  // Past a limit the walk gives up, and the ordinary evaluation that follows raises the error at
  // its usual place.
  if (tooLarge || subtree > limit || found.size() > limit) return nullptr;
  TDomXPathNodeSet result = NewSet(FAxisType);
  // The list is filled directly, without Add. That is possible because its size has just been
  // tested and the walk meets no namespace nodes, which would need copies.
  result->Nodes() = std::move(found);
  if (Right() && result->Length() > 0) result = static_cast<TDomXPathPredicate*>(Right())->Evaluate(std::move(result));
  return result;
}

namespace {
// Keeps the nodes the test accepts, in order; dropped namespace nodes of the set are freed.
template <class F>
void KeepIf(TDomXPathNodeSetResult& ASet, F AKeep) {
  std::vector<TDomNode*>& list = ASet.Nodes();
  // Kept nodes move down to index w, which never passes i, so nothing unread is overwritten. With
  // the first and third of three nodes kept, the third moves to index 1 and the list is cut to
  // two. Order and axis type stay as they are.
  size_t w = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    TDomNode* n = list[i];
    if (AKeep(n)) list[w++] = n;
    else if (ASet.Owns(n)) TObject::Free(n);
  }
  list.resize(w);
}
}  // namespace

TDomXPathNodeSet TDomXPathNodeTest::Evaluate(TDomXPathNodeSet ANodeSet, TDomNodeType APrincipalNodeType) {
  if (!ANodeSet) RaiseTypeError();
  TDomXPathNodeMatcher match(this, APrincipalNodeType);
  // Done before any node is looked at, so an unbound prefix raises here, and the prefix is looked
  // up once for the set and not for each node.
  match.Prepare();
  KeepIf(*ANodeSet, [&](TDomNode* n) { return match.Accepts(n); });
  // The set handed in is returned, which allows the axis to reuse it for its next context node.
  return ANodeSet;
}

TDomXPathNameTest::TDomXPathNameTest(TDomXPathSyntaxTree* AOwner, const String& AValue)
    : TDomXPathSyntaxNode(AOwner, xkNameTest, AValue) {
  if (AValue == u"*") {
    FLocalName = u"*";
  } else if (AValue.size() >= 2 && AValue.back() == u'*') {
    // Cuts off the colon and the star: a:* leaves the prefix a.
    FPrefix = AValue.substr(0, AValue.size() - 2);
    FLocalName = u"*";
  } else {
    FPrefix = PrefixOfQualifiedName(AValue);
    FLocalName = LocalPartOfQualifiedName(AValue);
  }
}

// Turns the node test into a mode and the texts to compare, so that testing a node needs neither
// the tree nor a namespace lookup. The matcher keeps pointers to strings inside the syntax nodes
// and must not outlive the tree.
void TDomXPathNodeMatcher::Prepare() {
  TDomXPathSyntaxNode* l = FTest->Left();
  if (IsKind(l, xkNameTest)) {
    auto* name = static_cast<TDomXPathNameTest*>(l);
    if (name->Value() == u"*") {
      FMode = nmPrincipal;
    } else {
      // Without a prefix the namespace stays empty, so a plain name matches nodes in no namespace
      // only. A default namespace of the document does not apply to it.
      if (!name->Prefix().empty()) {
        FNamespaceURI = name->LookupNamespaceURI(name->Prefix());
        if (FNamespaceURI.empty()) RaiseUnboundPrefix(name->Prefix());
      }
      if (name->LocalName() == u"*") {
        FMode = nmNamespace;
      } else {
        FMode = nmName;
        FLocalName = &name->LocalName();
      }
    }
  } else if (IsKind(l, xkNodeTypeNode)) {
    FMode = nmAll;
  } else if (l && l->IsNodeType()) {
    switch (l->Kind()) {
      case xkNodeTypeComment: FMode = nmComment; break;
      case xkNodeTypeText: FMode = nmText; break;
      case xkNodeTypePI:
        if (l->Left() && !IsKind(l->Left(), xkLiteral)) RaiseTypeError();
        FLiteral = l->Left() ? &l->Left()->Value() : nullptr;
        FMode = nmPI;
        break;
      default: FMode = nmAll; break;
    }
  } else {
    RaiseTypeError();
  }
  FPrepared = true;
}

namespace {
// The node's local name (unless ALocalName is nullptr) and namespace name compared;
// elements and attributes without copying them.
bool XPathNameMatches(const TDomNode* n, const String* ALocalName, const String& ANamespaceURI) {
  switch (n->NodeType()) {
    case ntElement_Node: {
      auto* e = static_cast<const TDomElement*>(n);
      return (!ALocalName || e->LocalNameRef() == *ALocalName) && e->NamespaceURIRef() == ANamespaceURI;
    }
    case ntAttribute_Node: {
      auto* a = static_cast<const TDomAttr*>(n);
      return (!ALocalName || a->LocalNameRef() == *ALocalName) && a->NamespaceURIRef() == ANamespaceURI;
    }
    default: return (!ALocalName || n->LocalName() == *ALocalName) && n->NamespaceURI() == ANamespaceURI;
  }
}
}  // namespace

bool TDomXPathNodeMatcher::Matches(const TDomNode* n) const {
  switch (FMode) {
    // The node type is tested first, so on the attribute axis a name never matches an element, and
    // on the child axis never an attribute.
    case nmPrincipal: return n->NodeType() == FPrincipalNodeType;
    case nmNamespace: return n->NodeType() == FPrincipalNodeType && XPathNameMatches(n, nullptr, FNamespaceURI);
    case nmName: return n->NodeType() == FPrincipalNodeType && XPathNameMatches(n, FLocalName, FNamespaceURI);
    case nmComment: return n->NodeType() == ntComment_Node;
    case nmText: return IsTextLike(n);
    case nmPI: return n->NodeType() == ntProcessing_Instruction_Node && (!FLiteral || n->NodeValueRef() == *FLiteral);
    default: return true;
  }
}

namespace {
// An equality of a path of one child or attribute step without predicates, from an
// ordinary context node, with a literal: 1 when some node of the step has the
// literal's text as its value (or, for "!=", another one), else 0; -1 when the path
// is another one or the step's nodes would pass the node-set limit, where the path is
// evaluated as a set.
int XPathLiteralEqualityOfOneStep(TDomXPathSyntaxNode* ALeft, TDomNode* AContextNode, const String& ALiteral,
                                  bool AEqual) {
  // Rejects everything but a lone step: a left child would mean an absolute path or a filter
  // expression, and a right child of the step a second step.
  TDomXPathSyntaxNode* path = XPathOperandCore(ALeft);
  if (path->Kind() != xkPathExpr || path->Left() || !IsKind(path->Right(), xkStep) || path->Right()->Right())
    return -1;
  auto* axis = static_cast<TDomXPathCustomAxisName*>(path->Right()->Left());
  if (!IsKind(axis, xkAxisChild) && !IsKind(axis, xkAxisAttribute)) return -1;
  if (axis->Right() || !IsKind(axis->Left(), xkNodeTest)) return -1;
  // A namespace node as context is evaluated through a set holding a copy of it, so it is left to
  // the general way.
  if (!AContextNode || AContextNode->NodeType() == ntXPath_Namespace_Node) return -1;
  const size_t limit = static_cast<size_t>(std::max(0, XPathNodeSetLimit()));
  TDomXPathNodeMatcher match(static_cast<TDomXPathNodeTest*>(axis->Left()), axis->PrincipalNodeType());
  auto hit = [&](TDomNode* n) { return match.Accepts(n) && XPathStringValueIs(n, ALiteral) == AEqual; };
  if (axis->Kind() == xkAxisAttribute) {
    // The count includes namespace declarations, which the axis leaves out. It can therefore only
    // be too high, and then the general way decides.
    if (AContextNode->NodeType() == ntElement_Node && AContextNode->HasAttributes() &&
        static_cast<size_t>(AContextNode->Attributes()->Length()) > limit)
      return -1;
    // The search stops at the first hit. With the attribute values y and x, @* = 'x' is decided at
    // the second and @* != 'x' at the first.
    return ForEachXPathAttribute(AContextNode, hit) ? 1 : 0;
  }
  if (static_cast<size_t>(AContextNode->ChildCount()) > limit) return -1;
  for (TDomNode* c = AContextNode->FirstChild(); c; c = c->NextSibling())
    if (hit(c)) return 1;
  return 0;
}
}  // namespace

TDomXPathNodeSet TDomXPathPredicate::Evaluate(TDomXPathNodeSet ANodeSet) {
  // Each round handles one predicate of the chain and numbers the survivors of the round before.
  // From x, y, z the predicates [position() > 1][1] keep y, z first and then y.
  for (TDomXPathPredicate* p = this;;) {
    if (!ANodeSet || !IsKind(p->Left(), xkExpr)) RaiseTypeError();
    TDomXPathNodeSet result = NewSet(ANodeSet->AxisType());
    const int n = ANodeSet->Length();
    TDomXPathSyntaxNode* equality = p->Left();
    while (TDomXPathSyntaxNode* inner = equality->PassThrough()) equality = inner;
    // The outer form is found once per predicate, not once per node. Anything but a two-operand
    // equality is evaluated as a value.
    if (!equality->IsEquality() || !IsTwoOperand(equality)) equality = nullptr;
    for (int i = 1; i <= n; ++i) {
      TDomNode* node = ANodeSet->Item(i - 1);
      bool selected;
      if (equality) {
        // An equality gives a boolean: no value is made for it.
        const auto guard = Deeper();
        selected = XPathEqualityHolds(equality, node, i, n);
      } else {
        TDomXPathValue v = XPathEvaluate(p->Left(), node, i, n);
        // A number selects by position: [2] holds for the second node only, and [1.5] for none.
        // Other types select by their boolean value, so a node set selects when it is not empty.
        selected = v->ResultType() == XPATH_NUMBER_TYPE ? v->AsNumber() == i : v->AsBoolean();
      }
      // The new set starts with the same axis type and takes the nodes in the same sequence, so
      // its order is right without sorting. Namespace nodes are copied, since the next assignment
      // frees the old set along with its own.
      if (selected) result->Add(node);
    }
    ANodeSet = std::move(result);
    if (!p->Right()) return ANodeSet;
    if (!IsKind(p->Right(), xkPredicate)) RaiseTypeError();
    p = static_cast<TDomXPathPredicate*>(p->Right());
  }
}

// ---------------------------------------------------------------------------
// The node stack

void TDomXPathSyntaxNodeStack::Clear() {
  // The list is emptied before the nodes are freed, so the stack holds no pointer to a freed node.
  std::vector<TDomXPathSyntaxNode*> nodes;
  nodes.swap(FNodeList);
  for (TDomXPathSyntaxNode* n : nodes) TObject::Free(n);
}

// Offset 0 is the top. The parser asks for places below the bottom without checking first and
// relies on the nullptr it gets for them.
TDomXPathSyntaxNode* TDomXPathSyntaxNodeStack::Peek(int AOffset) const {
  if (AOffset < 0 || AOffset >= Length()) return nullptr;
  return FNodeList[FNodeList.size() - 1 - static_cast<size_t>(AOffset)];
}

// Hands the node out without freeing it. The node still belongs to the syntax tree, so one that is
// dropped on an error path goes with the tree.
TDomXPathSyntaxNode* TDomXPathSyntaxNodeStack::Pop() {
  if (FNodeList.empty()) return nullptr;
  TDomXPathSyntaxNode* n = FNodeList.back();
  FNodeList.pop_back();
  return n;
}

// ---------------------------------------------------------------------------
// The tree and its parser

TDomXPathSyntaxTree::TDomXPathSyntaxTree(TXPathExpression* AOwner)
    : TCustomOwnedObject(nullptr), FOwnerXPathExpression(AOwner) {}

TDomNode* TDomXPathSyntaxTree::ContextNode() const {
  return FOwnerXPathExpression ? FOwnerXPathExpression->ContextNode() : nullptr;
}

String TDomXPathSyntaxTree::LookupNamespaceURI(const String& APrefix) const {
  return FOwnerXPathExpression ? FOwnerXPathExpression->LookupNamespaceURI(APrefix) : String();
}

void TDomXPathSyntaxTree::Clear() {
  // The root is one of the nodes freed here, so the pointer to it has to be reset as well.
  TCustomOwnedObject::Clear();
  FRootExpr = nullptr;
}

// Token and node kinds are cast into each other, so the two enumerations must keep the same values
// for axes, punctuation, operators and function names. End of text and invalid tokens give
// nullptr; the parser leaves its loop before asking for those.
TDomXPathSyntaxNode* TDomXPathSyntaxTree::CreateSyntaxNode(TDomXPathTokenType ASymbol, const String& AValue) {
  switch (ASymbol) {
    case XPATH_NAME_TEST_TOKEN: return new TDomXPathNameTest(this, AValue);
    case XPATH_NODE_TYPE_COMMENT_TOKEN: return new TDomXPathNodeTypeComment(this, AValue);
    case XPATH_NODE_TYPE_TEXT_TOKEN: return new TDomXPathNodeTypeText(this, AValue);
    case XPATH_NODE_TYPE_PI_TOKEN: return new TDomXPathNodeTypePI(this, AValue);
    case XPATH_NODE_TYPE_NODE_TOKEN: return new TDomXPathNodeTypeNode(this, AValue);
    case XPATH_LITERAL_TOKEN: return new TDomXPathLiteral(this, AValue);
    case XPATH_NUMBER_TOKEN: return new TDomXPathNumber(this, AValue);
    case XPATH_VARIABLE_REFERENCE_TOKEN: return new TDomXPathVariableReference(this, AValue);
    case XPATH_END_OF_TEXT_TOKEN:
    case XPATH_INVALID_TOKEN: return nullptr;
    default:
      if (ASymbol >= XPATH_AXIS_NAME_ANCESTOR_TOKEN && ASymbol <= XPATH_AXIS_NAME_SELF_TOKEN)
        return new TDomXPathCustomAxisName(this, static_cast<TDomXPathNodeKind>(ASymbol), AValue);
      // punctuation, operators and function names
      return new TDomXPathSyntaxNode(this, static_cast<TDomXPathNodeKind>(ASymbol), AValue);
  }
}

namespace {

bool InSet(TDomXPathTokenizer& t, std::initializer_list<TDomXPathTokenType> kinds) {
  for (TDomXPathTokenType k : kinds)
    if (t.IsFollowing(k)) return true;
  return false;
}

// Each macro adds the operators of its own level to those that bind tighter. A finished node of
// that level may be wrapped into the next looser one only when no operator of its list follows: in
// 1 + 2 * 3 the 2 is kept back on seeing the star.
#define XP_M XPATH_SHEFFER_STROKE_OPERATOR_TOKEN, XPATH_MULTIPLY_OPERATOR_TOKEN, XPATH_DIV_OPERATOR_TOKEN, \
             XPATH_MOD_OPERATOR_TOKEN
#define XP_A XP_M, XPATH_PLUS_OPERATOR_TOKEN, XPATH_MINUS_OPERATOR_TOKEN
#define XP_R XP_A, XPATH_LESS_THAN_OPERATOR_TOKEN, XPATH_LESS_THAN_OR_EQUAL_OPERATOR_TOKEN, \
             XPATH_GREATER_THAN_OPERATOR_TOKEN, XPATH_GREATER_THAN_OR_EQUAL_OPERATOR_TOKEN
#define XP_E XP_R, XPATH_IS_EQUAL_OPERATOR_TOKEN, XPATH_IS_NOT_EQUAL_OPERATOR_TOKEN
#define XP_N XP_E, XPATH_AND_OPERATOR_TOKEN
#define XP_O XP_N, XPATH_OR_OPERATOR_TOKEN

}  // namespace

// Each token becomes the head node. The inner loop combines it with the top of the stack or wraps
// it into the next level, then looks at the new head again, until a case decides to push it. The
// decision rests on up to three stack nodes and the next token. A malformed expression is not
// reported where it goes wrong: its nodes are pushed, the stack does not shrink to one, and the
// answer is false.
bool TDomXPathSyntaxTree::Parse(const String& AExpression) {
  Clear();
  TDomXPathTokenizer tokenizer(AExpression, u"1.0");
  TDomXPathSyntaxNodeStack stack;
  TDomXPathTokenType symbol = XPATH_INVALID_TOKEN;
  String value;
  int position = 0;
  auto top = [&](int k = 0) { return stack.Peek(k); };
  auto is = [](const TDomXPathSyntaxNode* n, TDomXPathNodeKind k) { return n && n->Kind() == k; };
  auto follows = [&](TDomXPathTokenType k) { return tokenizer.IsFollowing(k); };
  auto drop = [&]() { TObject::Free(stack.Pop()); };
  // Sets both children in every call, so a node built with one operand has a null right child,
  // which the pass-through tests look for.
  auto make = [&](TDomXPathSyntaxNode* n, TDomXPathSyntaxNode* l, TDomXPathSyntaxNode* r = nullptr) {
    n->SetLeft(l);
    n->SetRight(r);
    return n;
  };

  for (;;) {
    tokenizer.Read(symbol, value, position);
    if (symbol == XPATH_END_OF_TEXT_TOKEN || symbol == XPATH_INVALID_TOKEN) break;
    TDomXPathSyntaxNode* head = CreateSyntaxNode(symbol, value);
    bool shift = false;
    while (!shift) {
      TDomXPathSyntaxNode* t0 = top(0);
      TDomXPathSyntaxNode* t1 = top(1);
      TDomXPathSyntaxNode* t2 = top(2);
      const TDomXPathNodeKind kind = head->Kind();
      // An axis name waits for its double colon and a node type for its parentheses. A node test
      // counts as a node type too and is excepted, because it has a case of its own below.
      if (head->IsAxis() || (head->IsNodeType() && kind != xkNodeTest)) {
        shift = true;
        continue;
      }
      switch (kind) {
        case xkAndOperator:
        case xkOrOperator:
        case xkComma:
        case xkCommercialAt:
        case xkDivOperator:
        case xkModOperator:
        case xkMultiplyOperator:
        case xkPlusOperator:
        case xkMinusOperator:
        case xkDoubleColon:
        case xkIsEqualOperator:
        case xkIsNotEqualOperator:
        case xkLessThanOperator:
        case xkLessThanOrEqualOperator:
        case xkGreaterThanOperator:
        case xkGreaterThanOrEqualOperator:
        case xkLeftParenthesis:
        case xkLeftSquareBracket:
        case xkFunctionName:
        // A complete expression waits for the bracket, parenthesis or comma behind it, or for the
        // end of the text.
        case xkExpr: shift = true; break;
        case xkShefferStrokeOperator:
          if (is(t0, xkPathExpr)) stack.Push(make(new TDomXPathUnionExpr(this), stack.Pop()));
          shift = true;
          break;
        case xkSlashOperator:
          // A slash that stands alone, as in "/" or "/ | a", is the whole path and selects the
          // document. Otherwise it is pushed and waits for its step.
          if ((!t0 || is(t0, xkShefferStrokeOperator)) &&
              (follows(XPATH_END_OF_TEXT_TOKEN) || follows(XPATH_SHEFFER_STROKE_OPERATOR_TOKEN))) {
            TObject::Free(head);
            head = make(new TDomXPathPathExpr(this), new TDomXPathAbsoluteLocationPath(this));
          } else {
            shift = true;
          }
          break;
        case xkSingleDot:
        // Writes the short forms out: "." becomes the step self::node() and ".." the step
        // parent::node(), so evaluation needs no case for them.
        case xkDoubleDot: {
          TDomXPathSyntaxNode* axis = kind == xkSingleDot ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathAxisNameSelf(this))
                                                           : new TDomXPathAxisNameParent(this);
          TObject::Free(head);
          make(axis, make(new TDomXPathNodeTest(this), new TDomXPathNodeTypeNode(this)));
          head = make(new TDomXPathStep(this), axis);
          break;
        }
        case xkNameTest: head = make(new TDomXPathNodeTest(this), head); break;
        case xkNodeTest:
          // Predicates belong under the same axis as the node test, so the test waits on the stack
          // until they are complete.
          if (follows(XPATH_LEFT_SQUARE_BRACKET_TOKEN)) {
            shift = true;
          } else if (is(t0, xkDoubleColon) && t1 && t1->IsAxis()) {
            drop();
            TDomXPathSyntaxNode* axis = stack.Pop();
            axis->SetLeft(head);
            head = make(new TDomXPathStep(this), axis);
          } else if (is(t0, xkDoubleColon)) {
            shift = true;
          } else if (is(t0, xkCommercialAt)) {
            drop();
            head = make(new TDomXPathStep(this), make(new TDomXPathAxisNameAttribute(this), head));
          } else {
            // Neither an axis nor "@" stands before the test, so the step is on the child axis:
            // para means child::para.
            head = make(new TDomXPathStep(this), make(new TDomXPathAxisNameChild(this), head));
          }
          break;
        case xkRightSquareBracket:
          if (is(t0, xkExpr) && is(t1, xkLeftSquareBracket)) {
            TDomXPathSyntaxNode* e = stack.Pop();
            drop();
            TObject::Free(head);
            head = make(new TDomXPathPredicate(this), e);
          } else {
            shift = true;
          }
          break;
        case xkPredicate:
          // Behind a filter expression each predicate is applied at once and gives a new filter
          // expression, so (x)[1][2] nests to the left. The predicates of a step are chained
          // instead, which the branches below do.
          if (is(t0, xkFilterExpr)) {
            head = make(new TDomXPathFilterExpr(this), stack.Pop(), head);
          } else if (follows(XPATH_LEFT_SQUARE_BRACKET_TOKEN)) {
            shift = true;
          } else if (is(t0, xkPredicate)) {
            // With the last predicate as head, the chain is built from the back: in a[1][2] the
            // first takes the second as its right child and becomes the head. Evaluation can then
            // follow the right children in written order.
            TDomXPathSyntaxNode* p = stack.Pop();
            p->SetRight(head);
            head = p;
          } else if (is(t0, xkNodeTest) && !is(t1, xkDoubleColon)) {
            TDomXPathSyntaxNode* test = stack.Pop();
            TDomXPathSyntaxNode* axis;
            if (is(top(), xkCommercialAt)) {
              drop();
              axis = new TDomXPathAxisNameAttribute(this);
            } else {
              axis = new TDomXPathAxisNameChild(this);
            }
            head = make(new TDomXPathStep(this), make(axis, test, head));
          } else if (is(t0, xkNodeTest) && t2 && t2->IsAxis()) {
            // The axis was written out, so the stack holds the axis, the double colon and the
            // test, which are taken off in reverse.
            TDomXPathSyntaxNode* test = stack.Pop();
            drop();
            TDomXPathSyntaxNode* axis = stack.Pop();
            head = make(new TDomXPathStep(this), make(axis, test, head));
          } else {
            shift = true;
          }
          break;
        case xkStep:
          // Without a slash before it the step opens a relative path, which has no left child.
          // After a slash it continues the filter expression or path in front of that slash, or
          // opens an absolute path.
          if (!is(t0, xkSlashOperator)) {
            head = make(new TDomXPathPathExpr(this), nullptr, head);
          } else if (is(t1, xkFilterExpr)) {
            drop();
            head = make(new TDomXPathPathExpr(this), stack.Pop(), head);
          } else if (is(t1, xkPathExpr)) {
            // The slash goes first, which brings the path to the top. The path stays on the stack
            // while the step is added and becomes the head only if that worked.
            drop();
            if (static_cast<TDomXPathPathExpr*>(top())->AddStep(head)) head = stack.Pop();
            else shift = true;
          } else if (!t1 || is(t1, xkShefferStrokeOperator) || is(t1, xkLeftParenthesis)) {
            drop();
            head = make(new TDomXPathPathExpr(this), new TDomXPathAbsoluteLocationPath(this), head);
          } else {
            shift = true;
          }
          break;
        case xkRightParenthesis:
          // Four things end in a parenthesis, told apart by what lies below it: a node type such
          // as text(), a processing-instruction test with a literal, a parenthesised expression,
          // and a function call.
          if (is(t0, xkLeftParenthesis) && t1 && t1->IsNodeType()) {
            drop();
            TObject::Free(head);
            head = make(new TDomXPathNodeTest(this), stack.Pop());
          } else if (is(t0, xkLiteral) && is(t1, xkLeftParenthesis) && is(t2, xkNodeTypePI)) {
            TDomXPathSyntaxNode* literal = stack.Pop();
            drop();
            TObject::Free(head);
            TDomXPathSyntaxNode* pi = stack.Pop();
            pi->SetLeft(literal);
            head = make(new TDomXPathNodeTest(this), pi);
          } else if (is(t0, xkExpr) && is(t1, xkLeftParenthesis) && !is(t2, xkFunctionName)) {
            TDomXPathSyntaxNode* e = stack.Pop();
            drop();
            TObject::Free(head);
            head = make(new TDomXPathPrimaryExpr(this), e);
          } else {
            auto* call = new TDomXPathFunctionCall(this);
            bool broken = false;
            while (is(top(), xkExpr)) {
              // Arguments come off the stack last one first, so each goes to the front of the list
              // to restore their written order.
              call->Arguments().insert(call->Arguments().begin(), stack.Pop());
              if (!is(top(), xkComma)) break;
              drop();
              // A comma needs an argument before it.
              if (!is(top(), xkExpr)) broken = true;
            }
            if (!broken && is(top(), xkLeftParenthesis) && is(top(1), xkFunctionName)) {
              drop();
              TObject::Free(head);
              TDomXPathSyntaxNode* name = stack.Pop();
              call->SetFunctionName(name->Value());
              TObject::Free(name);
              head = make(new TDomXPathPrimaryExpr(this), call);
            } else {
              // Pushing the unfinished call makes the parse end with false. The arguments already
              // taken belong to the tree and are freed with it.
              stack.Push(call);
              shift = true;
            }
          }
          break;
        case xkLiteral:
          // The literal inside processing-instruction('x') stays bare, because the parenthesis
          // case looks for it in that form. Any other literal is an operand and is wrapped.
          if (is(t0, xkLeftParenthesis) && is(t1, xkNodeTypePI) && follows(XPATH_RIGHT_PARENTHESIS_TOKEN))
            shift = true;
          else
            head = make(new TDomXPathPrimaryExpr(this), head);
          break;
        case xkNumber:
        case xkVariableReference: head = make(new TDomXPathPrimaryExpr(this), head); break;
        case xkPrimaryExpr: head = make(new TDomXPathFilterExpr(this), head); break;
        case xkFilterExpr:
          // A slash or bracket behind the filter expression belongs to it, so it waits for the
          // step or predicate.
          if (follows(XPATH_SLASH_OPERATOR_TOKEN) || follows(XPATH_LEFT_SQUARE_BRACKET_TOKEN)) shift = true;
          else head = make(new TDomXPathPathExpr(this), head);
          break;
        case xkPathExpr:
          if (follows(XPATH_SLASH_OPERATOR_TOKEN)) {
            shift = true;
          } else if (is(t0, xkShefferStrokeOperator) && is(t1, xkUnionExpr)) {
            drop();
            head = make(new TDomXPathUnionExpr(this), stack.Pop(), head);
          } else {
            head = make(new TDomXPathUnionExpr(this), head);
          }
          break;
        case xkUnionExpr:
          // The bar binds tighter than the minus sign, so a union is completed before a sign can
          // apply to it.
          if (follows(XPATH_SHEFFER_STROKE_OPERATOR_TOKEN)) shift = true;
          else head = make(new TDomXPathUnaryExpr(this), head);
          break;
        case xkUnaryExpr:
          if (follows(XPATH_SHEFFER_STROKE_OPERATOR_TOKEN)) {
            shift = true;
          } else if (is(t0, xkMinusOperator) &&
                     !(t1 && (t1->IsAdditive() || t1->IsMultiplicative() || t1->Kind() == xkUnaryExpr ||
                              t1->Kind() == xkUnionExpr))) {
            // A minus is a sign unless an operand stands in front of it. In 2 * -3 the node below
            // the minus is the star, so -3 is formed here. In 5 - 3 it is the additive 5, so the 3
            // moves up a level and becomes the right side of a subtraction.
            head = make(new TDomXPathUnaryExpr(this), stack.Pop(), head);
          } else if ((is(t0, xkMultiplyOperator) || is(t0, xkDivOperator) || is(t0, xkModOperator)) && t1 &&
                     t1->IsMultiplicative()) {
            // The kind of operator is saved before the operator node is freed.
            const TDomXPathNodeKind op = t0->Kind();
            drop();
            TDomXPathSyntaxNode* l = stack.Pop();
            TDomXPathSyntaxNode* n = op == xkMultiplyOperator ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathMultiplyExpr(this))
                                     : op == xkDivOperator    ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathDivExpr(this))
                                                              : new TDomXPathModExpr(this);
            head = make(n, l, head);
          } else {
            head = make(new TDomXPathMultiplyExpr(this), head);
          }
          break;
        case xkMultiplyExpr:
        case xkDivExpr:
        case xkModExpr:
          // Tighter operators come first: in 1 + 2 * 3 the 2 is pushed, the 3 joins it as a
          // product, and with no such operator left the product becomes the right side of the
          // plus. The looser levels below follow the same pattern with their own lists.
          if (InSet(tokenizer, {XP_M})) {
            shift = true;
          } else if ((is(t0, xkPlusOperator) || is(t0, xkMinusOperator)) && t1 && t1->IsAdditive()) {
            const bool plus = t0->Kind() == xkPlusOperator;
            drop();
            TDomXPathSyntaxNode* l = stack.Pop();
            head = make(plus ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathPlusExpr(this)) : new TDomXPathMinusExpr(this),
                        l, head);
          } else {
            head = make(new TDomXPathPlusExpr(this), head);
          }
          break;
        case xkPlusExpr:
        case xkMinusExpr:
          if (InSet(tokenizer, {XP_A})) {
            shift = true;
          } else if (t0 && t0->Kind() >= xkLessThanOperator && t0->Kind() <= xkGreaterThanOrEqualOperator && t1 &&
                     t1->IsRelational()) {
            // The operator was recognised by a range of kinds, so the four relational operators
            // must stay next to each other in the enumeration, from less-than to
            // greater-than-or-equal.
            const TDomXPathNodeKind op = t0->Kind();
            drop();
            TDomXPathSyntaxNode* l = stack.Pop();
            TDomXPathSyntaxNode* n =
                op == xkLessThanOperator          ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathLessThanExpr(this))
                : op == xkLessThanOrEqualOperator ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathLessThanOrEqualExpr(this))
                : op == xkGreaterThanOperator     ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathGreaterThanExpr(this))
                                                  : new TDomXPathGreaterThanOrEqualExpr(this);
            head = make(n, l, head);
          } else {
            head = make(new TDomXPathLessThanExpr(this), head);
          }
          break;
        case xkLessThanExpr:
        case xkLessThanOrEqualExpr:
        case xkGreaterThanExpr:
        case xkGreaterThanOrEqualExpr:
          if (InSet(tokenizer, {XP_R})) {
            shift = true;
          } else if ((is(t0, xkIsEqualOperator) || is(t0, xkIsNotEqualOperator)) && t1 && t1->IsEquality()) {
            const bool eq = t0->Kind() == xkIsEqualOperator;
            drop();
            TDomXPathSyntaxNode* l = stack.Pop();
            head = make(eq ? static_cast<TDomXPathSyntaxNode*>(new TDomXPathIsEqualExpr(this)) : new TDomXPathIsNotEqualExpr(this),
                        l, head);
          } else {
            head = make(new TDomXPathIsEqualExpr(this), head);
          }
          break;
        case xkIsEqualExpr:
        case xkIsNotEqualExpr:
          if (InSet(tokenizer, {XP_E})) {
            shift = true;
          } else if (is(t0, xkAndOperator) && is(t1, xkAndExpr)) {
            drop();
            head = make(new TDomXPathAndExpr(this), stack.Pop(), head);
          } else {
            head = make(new TDomXPathAndExpr(this), head);
          }
          break;
        case xkAndExpr:
          if (InSet(tokenizer, {XP_N})) {
            shift = true;
          } else if (is(t0, xkOrOperator) && is(t1, xkOrExpr)) {
            drop();
            head = make(new TDomXPathOrExpr(this), stack.Pop(), head);
          } else {
            head = make(new TDomXPathOrExpr(this), head);
          }
          break;
        case xkOrExpr:
          // No binary operator follows, so the expression is complete. The node made from it is
          // the form that brackets, parentheses, arguments and the root expect.
          if (InSet(tokenizer, {XP_O})) shift = true;
          else head = make(new TDomXPathExpr(this), head);
          break;
        default: shift = true; break;
      }
    }
    stack.Push(head);
    // Bounds how deeply an expression can nest, since each open parenthesis or bracket leaves
    // nodes on the stack. The exception leaves through Prepare, which clears the tree.
    if (stack.Length() > cMaxXPathParseDepth) throw EXPath_Invalid_Expression_Err(cXPathTooDeep);
  }
  // Accepted only when the text was read to its end and exactly one complete expression remains.
  // Empty text leaves an empty stack and gives false.
  if (symbol != XPATH_END_OF_TEXT_TOKEN || stack.Length() != 1 || !is(top(), xkExpr)) return false;
  // Taking the root off the stack does not change its owner; the tree still frees it in Clear.
  FRootExpr = static_cast<TDomXPathExpr*>(stack.Pop());
  return true;
}

bool TDomXPathSyntaxTree::Prepare(const String& AExpression) {
  // A failed parse leaves no node behind.
  bool ok = false;
  // A false answer means a malformed expression. Exceptions, such as the one for too deep nesting,
  // are passed on after the tree is cleared.
  try {
    ok = Parse(AExpression);
  } catch (...) {
    Clear();
    throw;
  }
  if (!ok) Clear();
  return ok;
}

TDomXPathValue TDomXPathSyntaxTree::Evaluate() {
  TDomNode* ctx = ContextNode();
  // A missing context node is let through, since an expression such as 1 + 2 needs none; a path
  // raises a type error later. CDATA sections and entity references are not accepted as context,
  // although a path may find them.
  if (ctx) {
    switch (ctx->NodeType()) {
      case ntElement_Node:
      case ntAttribute_Node:
      case ntText_Node:
      case ntProcessing_Instruction_Node:
      case ntComment_Node:
      case ntDocument_Node:
      case ntXPath_Namespace_Node: break;
      default: throw ENot_Supported_Err(kNotSupported);
    }
  }
  if (!FRootExpr) throw EXPath_Invalid_Expression_Err(u"No valid XPath expression prepared.");
  // The context node counts as the only node of its set, so at the outermost level position() and
  // last() are both given 1.
  return XPathEvaluate(FRootExpr, ctx, 1, 1);
}
