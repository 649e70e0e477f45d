/*
 * Builds, type-checks and evaluates script expressions as a binary tree of operand and operator
 * nodes. The Add methods take the parts in source order and hang them below a placeholder root,
 * with FCurNode marking where the next part goes. Finalize must follow the last part: it drops the
 * placeholder, infers the types from the leaves up and returns the place of the first type error.
 * GetValue then evaluates the tree recursively, with a shortcut for plain Integer operands. Set
 * operators work on 64-bit masks, and Optimize can cut an assignment such as x := x + e down to e.
 */
#include "adopted/script/sx_iexpression.h"

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_iconst.h"
#include "adopted/script/sx_idesignator.h"
#include "adopted/script/sx_itools.h"

#include <vector>

// ---------------------------------------------------------------------------
// Nodes

// A chain of operators is a tree as deep as the chain is long: the subtree is taken apart
// node by node, so freeing it needs no stack of its depth.
TsxExpressionNode::~TsxExpressionNode() {
  std::vector<TsxExpressionNode*> pending;
  auto take = [&pending](TsxExpressionNode*& ANode) {
    if (ANode) pending.push_back(std::exchange(ANode, nullptr));
  };
  take(FLeft);
  take(FRight);
  // Both children are detached before a node is deleted, so its own destructor finds nothing to
  // free and does not recurse.
  while (!pending.empty()) {
    TsxExpressionNode* node = pending.back();
    pending.pop_back();
    take(node->FLeft);
    take(node->FRight);
    delete node;
  }
}

// Fills the left slot first, then the right. AddOperator relies on this: once the left operand has
// been moved below a new operator, the next part attached there becomes the right operand.
void TsxExpressionNode::AddChild(TsxExpressionNode* ANode) {
  if (!FLeft) FLeft = ANode;
  else if (!FRight) FRight = ANode;
  else throw Exception(u"Expression node has no free operand");
  ANode->FParent = this;
}

// Only empties the slot; the node is not freed and keeps its old FParent until AddChild gives it a
// new one.
void TsxExpressionNode::RemoveChild(TsxExpressionNode* ANode) {
  if (FLeft == ANode) FLeft = nullptr;
  else if (FRight == ANode) FRight = nullptr;
}

namespace {

// Variant types without a case, Null and Empty among them, count as fvtInt.
TsxVarType TypeOfValue(const Variant& AValue) {
  switch (AValue.VarType()) {
    case varBoolean: return fvtBool;
    case varSingle:
    case varDouble:
    case varCurrency: return fvtFloat;
    case varInt64: return fvtInt64;
    case varOleStr:
    case varString:
    case varUString: return fvtString;
    default: return fvtInt;
  }
}

bool IsText(const Variant& AValue) {
  return AValue.VarType() == varString || AValue.VarType() == varUString || AValue.VarType() == varOleStr;
}

}  // namespace

TsxOperandNode::TsxOperandNode(const Variant& AValue) {
  FValue = AValue;
  FTyp = TypeOfValue(AValue);
  // A constant's value is the item's own.
  fPeekItem = this;
  fPeekAccess = TsxValueAccess::kPlain;
}

TsxDesignatorNode::TsxDesignatorNode(TsxDesignator* ADesignator) : TsxOperandNode(Variant(0)), FDesignator(ADesignator) {
  // For a plain variable the node keeps the referenced item itself, so GetValue and the in-place
  // read skip the designator. Other designators are read through their own GetValue, since the
  // value depends on the whole path.
  FVar = dynamic_cast<TsxVariableDesignator*>(ADesignator) ? ADesignator->RefItem() : ADesignator;
  FTyp = ADesignator->Typ();
  FTypeName = ADesignator->TypeName();
  fPeekItem = FVar;
  fPeekAccess = ValueAccessOf(FVar);
}

TsxDesignatorNode::~TsxDesignatorNode() = default;

Variant TsxDesignatorNode::GetValue() { return FVar->GetValue(); }

TsxSetNode::TsxSetNode(TsxSetExpression* ASet) : TsxOperandNode(Variant(0)), FSetExpression(ASet) {
  // A set constructor has no type of its own here, so CanProcess recognizes it by its node class
  // and not by fvtEnum.
  FTyp = fvtVariant;
  fPeekItem = nullptr;
  fPeekAccess = TsxValueAccess::kOther;
}

TsxSetNode::~TsxSetNode() = default;

Variant TsxSetNode::GetValue() { return FSetExpression->GetValue(); }

// A lower number binds tighter. Both brackets rank above the real operators and the placeholder
// ranks highest, so a climb up the tree for any real operator stops at an open bracket or at the
// root.
Integer TsxOperatorNode::Priority() const {
  switch (FOp) {
    case opNone: return 7;
    case opLeftBracket: return 6;
    case opRightBracket: return 5;
    case opGreat:
    case opLess:
    case opLessEq:
    case opGreatEq:
    case opNonEq:
    case opEq:
    case opIn:
    case opIs: return 4;
    case opPlus:
    case opMinus:
    case opOr:
    case opXor: return 3;
    case opNot:
    case opUnMinus: return 1;
    default: return 2;
  }
}

namespace {

// The operands are read recursively: a thread with little stack left ends the run here.
Variant OperandValue(TsxExpressionNode* AOperand) {
  // A missing operand reads as Null, for example the empty content of a bracket pair.
  if (!AOperand) return Variant::Null();
  if (!HasScriptStackRoom()) GetScriptingContext()->RaiseStackOverflow();
  return AOperand->GetValue();
}
Variant LeftValue(TsxExpressionNode* ANode) { return OperandValue(ANode->Left()); }
Variant RightValue(TsxExpressionNode* ANode) { return OperandValue(ANode->Right()); }

Variant Compare(TsxExpressionNode* ANode, TVarOp AOp) {
  // The left value goes into a local first because C++ does not fix the order in which arguments
  // are evaluated, and script operands may have side effects.
  Variant l = LeftValue(ANode);
  return Variant(VarCompareOp(l, RightValue(ANode), AOp));
}

Variant Binary(TsxExpressionNode* ANode, TVarOp AOp) {
  Variant l = LeftValue(ANode);
  return VarBinaryOp(l, RightValue(ANode), AOp);
}

}  // namespace

TsxOperatorNode::TsxOperatorNode(TsxOperatorType Op) : FOp(Op) {
  // Only the comparisons and +, - and * get an integer rule. Division, shifts and the logical
  // operators keep the default and take the general path in GetValue.
  auto rule = [this](TIntegerRule ARule, TVarOp AOp) { fIntegerRule = ARule, fVarOp = AOp; };
  switch (Op) {
    case opGreat: rule(TIntegerRule::kCompare, TVarOp::opCmpGT); break;
    case opLess: rule(TIntegerRule::kCompare, TVarOp::opCmpLT); break;
    case opLessEq: rule(TIntegerRule::kCompare, TVarOp::opCmpLE); break;
    case opGreatEq: rule(TIntegerRule::kCompare, TVarOp::opCmpGE); break;
    case opNonEq: rule(TIntegerRule::kCompare, TVarOp::opCmpNE); break;
    case opEq: rule(TIntegerRule::kCompare, TVarOp::opCmpEQ); break;
    case opPlus: rule(TIntegerRule::kArith, TVarOp::opAdd); break;
    case opMinus: rule(TIntegerRule::kArith, TVarOp::opSubtract); break;
    case opMul: rule(TIntegerRule::kArith, TVarOp::opMultiply); break;
    default: break;
  }
}

// Succeeds only when both operands can be peeked at and hold exactly varInteger. An Int64, a
// Double or a text on either side gives false, and the outputs must then not be used.
bool TsxOperatorNode::IntegerOperands(int32_t& ALeft, int32_t& ARight) {
  const Variant* l = FLeft ? FLeft->Peek() : nullptr;
  if (!l || l->VarType() != varInteger) return false;
  const Variant* r = FRight ? FRight->Peek() : nullptr;
  if (!r || r->VarType() != varInteger) return false;
  ALeft = l->Data().VInteger;
  ARight = r->Data().VInteger;
  return true;
}

// The return value says whether the comparison was decided here; its outcome is in AResult, which
// stays untouched on false.
bool TsxOperatorNode::BooleanInPlace(bool& AResult) {
  // Constants and plain variables are never set nodes, but two operands of an
  // enumeration type may still be sets.
  int32_t a, b;
  if (fIntegerRule != TIntegerRule::kCompare || !IntegerOperands(a, b) ||
      (FLeft->Typ() == fvtEnum && FRight->Typ() == fvtEnum))
    return false;
  AResult = VarIntegerCompare(fVarOp, a, b);
  return true;
}

// Tries the in-place integer paths first; when they decline, the switch reads the operands afresh
// through their GetValue.
Variant TsxOperatorNode::GetValue() {
  // Two Integer operands read in place take the integer rules of the variant operators
  // directly: the comparisons, and +, - and * (an Int64 when the result leaves 32 bits).
  if (bool holds; BooleanInPlace(holds)) return Variant(holds);
  // For example 2147483647 + 1 is worked out in 64 bits as 2147483648 and comes back as an Int64.
  // Enumeration pairs are kept out because their numbers may be set masks.
  int32_t a, b;
  if (int64_t result; fIntegerRule == TIntegerRule::kArith && IntegerOperands(a, b) &&
                      !(FLeft->Typ() == fvtEnum && FRight->Typ() == fvtEnum) &&
                      VarIntegerArith(fVarOp, a, b, result))
    return VarIntegerResult(result, false);
  // Whether the operands are sets is asked only by the operators that have a set meaning.
  auto sets = [this] { return CFxSetOperations::CanProcess(FLeft, FRight); };
  switch (FOp) {
    // The placeholder has one operand and simply passes its value on.
    case opNone: return LeftValue(this);
    case opGreat: return Compare(this, TVarOp::opCmpGT);
    case opLess: return Compare(this, TVarOp::opCmpLT);
    case opLessEq: return Compare(this, TVarOp::opCmpLE);
    case opGreatEq: return Compare(this, TVarOp::opCmpGE);
    case opNonEq:
      // Sets are compared by their elements: 1, 2 and 2, 1 both have mask 6, so Same gives true
      // and <> gives false.
      if (sets()) {
        Variant l = LeftValue(this);
        return Variant(!CFxSetOperations::Same(l, RightValue(this)).AsBoolean());
      }
      return Compare(this, TVarOp::opCmpNE);
    case opEq:
      if (sets()) {
        Variant l = LeftValue(this);
        return CFxSetOperations::Same(l, RightValue(this));
      }
      return Compare(this, TVarOp::opCmpEQ);
    case opPlus:
      // The set test must come before the addition. Masks 6 and 2 would add up to 8, which is the
      // element 3, while their union is still 6.
      if (sets()) {
        Variant l = LeftValue(this);
        return CFxSetOperations::Union(l, RightValue(this));
      }
      return Binary(this, TVarOp::opAdd);
    case opMinus:
      if (sets()) {
        Variant l = LeftValue(this);
        return CFxSetOperations::Difference(l, RightValue(this));
      }
      return Binary(this, TVarOp::opSubtract);
    case opMul:
      if (sets()) {
        Variant l = LeftValue(this);
        return CFxSetOperations::Intersection(l, RightValue(this));
      }
      return Binary(this, TVarOp::opMultiply);
    case opOr:
      // Infer sets the flag when both operands are fvtBool. A true left value then decides the
      // result and the right operand is not evaluated at all; otherwise both are read and combined
      // by the variant operator, which works bit by bit on integers.
      if (FOptimizeBool) {
        Variant l = LeftValue(this);
        return l.AsBoolean() ? l : RightValue(this);
      }
      return Binary(this, TVarOp::opOr);
    case opAnd:
      // The mirror of the case above: a false left value is the result, so the right operand may
      // rely on the condition tested on the left.
      if (FOptimizeBool) {
        Variant l = LeftValue(this);
        return l.AsBoolean() ? RightValue(this) : l;
      }
      return Binary(this, TVarOp::opAnd);
    case opXor: return Binary(this, TVarOp::opXor);
    case opDivFloat: return Binary(this, TVarOp::opDivide);
    case opDivInt: return Binary(this, TVarOp::opIntDivide);
    case opMod: return Binary(this, TVarOp::opModulus);
    case opShl: return Binary(this, TVarOp::opShiftLeft);
    case opShr: return Binary(this, TVarOp::opShiftRight);
    // Prefix operators take their operand in the left slot, because AddChild fills that one first;
    // the right slot stays empty.
    case opNot: return VarUnaryOp(LeftValue(this), TVarOp::opNot);
    case opUnMinus: return VarUnaryOp(LeftValue(this), TVarOp::opNegate);
    default: throw Exception(u"Operator node without a value");
  }
}

Variant TStrCatNode::GetValue() {
  Variant l = LeftValue(this);
  // The left value decides: when it is text, the right value is converted to text and appended,
  // whatever its type. Otherwise the two are added by the ordinary variant rules.
  if (IsText(l)) return Variant(l.AsString() + RightValue(this).AsString());
  return VarBinaryOp(l, RightValue(this), TVarOp::opAdd);
}

Variant TInNode::GetValue() {
  Variant l = LeftValue(this);
  // A set constructor tests the value itself, so its elements need not be gathered into an array
  // first.
  if (auto* setNode = dynamic_cast<TsxSetNode*>(FRight)) return Variant(setNode->SetExpression()->Check(l));
  Variant r = RightValue(this);
  if (!r.IsArray()) {
    // A set held as its bit mask.
    if (r.IsNull() || r.IsEmpty()) return Variant(false);
    // The range test also keeps the shift defined, since shifting a 64-bit value by 64 or more is
    // not. With mask 10 (bits 1 and 3), ordinal 3 gives 10 >> 3 = 1 and is found; ordinal 2 gives
    // 10 >> 2 = 2, whose lowest bit is 0.
    int64_t ordinal = l.AsInt64();
    return Variant(ordinal >= 0 && ordinal < 64 && (CFxSetOperations::Mask(r) >> ordinal & 1) != 0);
  }
  if (VarArrayDimCount(r) != 1) return Variant(false);
  const Integer high = VarArrayHighBound(r, 1);
  Integer i = VarArrayLowBound(r, 1) > 0 ? VarArrayLowBound(r, 1) : 0;
  while (i <= high) {
    Variant element = VarArrayGet(r, {i});
    if (VarCompareOp(element, l, TVarOp::opCmpEQ)) return Variant(true);
    // An element followed by Null opens a range whose upper bound comes after the Null; the test
    // on high makes sure that bound exists. In the array 2, Null, 5, 9 the value 4 lies within 2
    // to 5, while 9 fails the range, moves i from 0 to 3 and matches there. Skipping all three
    // slots keeps the Null and the bound from being taken for single elements.
    if (i < high - 1 && VarArrayGet(r, {i + 1}).IsNull()) {
      if (VarCompareOp(l, element, TVarOp::opCmpGE) && VarCompareOp(l, VarArrayGet(r, {i + 2}), TVarOp::opCmpLE))
        return Variant(true);
      i += 3;
      continue;
    }
    ++i;
  }
  return Variant(false);
}

Variant TIsNode::GetValue() {
  // The check uses the inferred type, not the value, so a left operand not typed as a class raises
  // even if it would hold an object.
  if (!FLeft || FLeft->Typ() != fvtClass) {
    String name;
    // The message names the first item of the designator; for a constant or a computed operand the
    // name stays empty.
    if (auto* d = dynamic_cast<TsxDesignatorNode*>(FLeft); d && d->Designator()->Count() > 0)
      if (TsxCustomVariable* ref = d->Designator()->GetItem(0)->Ref()) name = ref->Name();
    throw Exception(u"Cannot use the \"is\" operator for variable named \"" + name + u"\", which is not a class-type.");
  }
  if (!FRight) return Variant(false);
  Variant l = FLeft->GetValue();
  return Variant(IsValueCompatible(l, FLeft, FRight, FScript, opIs));
}

// ---------------------------------------------------------------------------
// TsxExpression

TsxExpression::TsxExpression(TsxScript* Script)
    : TsxCustomExpression(String(), fvtInt64, String()), FCurNode(new TNoneNode()), FScript(Script) {
  // The placeholder root gives the first real node a parent, so AddOperator can move any subtree
  // without a special case for the root. Finalize removes it.
  FNode = FCurNode;
  FNode->SetScript(Script);
}

TsxExpression::~TsxExpression() { delete FNode; }

void TsxExpression::CountNode() {
  // Opening brackets count and are not taken off the count when they close; closing brackets do
  // not count. Exactly cMaxExpressionNodes parts are still accepted.
  if (++fNodeCount > cMaxExpressionNodes)
    throw Exception(Format(u"Expression has more than %d parts", {cMaxExpressionNodes}));
}

// Puts the node below the current one and makes it current. AddChild may throw when both slots are
// taken; FCurNode is then unchanged and the node is still the caller's to free.
void TsxExpression::Attach(TsxExpressionNode* ANode) {
  ANode->SetSourcePos(FSourcePos);
  ANode->SetScript(FScript);
  FCurNode->AddChild(ANode);
  FCurNode = ANode;
}

void TsxExpression::AddConst(const Variant& AValue) {
  CountNode();
  auto node = std::make_unique<TsxOperandNode>(AValue);
  // Ownership passes to the tree only after Attach succeeds; until release the unique_ptr frees
  // the node if something throws.
  Attach(node.get());
  node.release();
}

void TsxExpression::AddDesignator(TsxDesignator* ADesignator) {
  auto node = std::make_unique<TsxDesignatorNode>(ADesignator);
  CountNode();
  Attach(node.get());
  node.release();
}

void TsxExpression::AddSet(TsxSetExpression* ASet) {
  auto node = std::make_unique<TsxSetNode>(ASet);
  CountNode();
  Attach(node.get());
  node.release();
}

namespace {

// Gives a new node that the caller owns, matching the text without regard to case. STRCAT and
// UNMINUS are separate texts because the sign alone cannot tell joining from adding, or negation
// from subtraction.
TsxOperatorNode* NewOperatorNode(const String& AText) {
  const String op = UpperCase(AText);
  if (op == u" ") return new TNoneNode();
  if (op == u">") return new TGreatNode();
  if (op == u"<") return new TLessNode();
  if (op == u"<=") return new TLessEqNode();
  if (op == u">=") return new TGreatEqNode();
  if (op == u"<>") return new TNonEqNode();
  if (op == u"=") return new TEqNode();
  if (op == u"+") return new TPlusNode();
  if (op == u"STRCAT") return new TStrCatNode();
  if (op == u"-") return new TMinusNode();
  if (op == u"OR") return new TOrNode();
  if (op == u"XOR") return new TXorNode();
  if (op == u"*") return new TMulNode();
  if (op == u"/") return new TDivFloatNode();
  if (op == u"DIV") return new TDivIntNode();
  if (op == u"MOD") return new TModNode();
  if (op == u"AND") return new TAndNode();
  if (op == u"SHL") return new TShlNode();
  if (op == u"SHR") return new TShrNode();
  if (op == u"(") return new TLeftBracketNode();
  if (op == u")") return new TRightBracketNode();
  if (op == u"NOT") return new TNotNode();
  if (op == u"UNMINUS") return new TUnMinusNode();
  if (op == u"IN") return new TInNode();
  if (op == u"IS") return new TIsNode();
  throw Exception(u"Unknown operator '" + AText + u"'");
}

}  // namespace

// Places an operator by priority. Prefix operators and opening brackets go below the current node,
// a closing bracket dissolves its pair, and a binary operator takes over the subtree to its left
// that binds at least as tightly.
void TsxExpression::AddOperator(const String& Op) {
  std::unique_ptr<TsxOperatorNode> node(NewOperatorNode(Op));
  node->SetSourcePos(FSourcePos);
  node->SetScript(FScript);
  const TsxOperatorType op = node->Op();
  // These have no left operand, so nothing is moved. In a * -b the negation becomes the right
  // child of * and then waits for b.
  if (op == opLeftBracket || op == opUnMinus || op == opNot) {
    CountNode();
    Attach(node.release());
    return;
  }
  if (op == opRightBracket) {
    // Climbs past everything inside the bracket and stops at the nearest opening bracket, or at
    // the placeholder when there is none, which raises the error.
    TsxExpressionNode* bracket = FCurNode;
    while (bracket && bracket->Priority() <= node->Priority()) bracket = bracket->FParent;
    auto* open = dynamic_cast<TsxOperatorNode*>(bracket);
    if (!open || open->Op() != opLeftBracket) throw Exception(u"')' without '('");
    TsxExpressionNode* owner = open->FParent;
    TsxExpressionNode* content = open->FLeft;
    // The content must be detached before the bracket is deleted, or the node destructor would
    // free it too.
    open->FLeft = nullptr;
    if (owner->FLeft == open) owner->FLeft = content;
    else owner->FRight = content;
    if (content) content->FParent = owner;
    delete open;
    // The whole content becomes the current node, so a following operator takes it as one operand:
    // in (a + b) * c the search starts above the +, and * gets the sum on its left.
    FCurNode = content ? content : owner;
    return;
  }
  CountNode();
  TsxOperatorNode* added = node.release();
  if (FCurNode == FNode) {
    FNode->AddChild(added);
    FCurNode = added;
    return;
  }
  TsxExpressionNode* subtree = FCurNode;
  TsxExpressionNode* owner = FCurNode->FParent;
  // The bracket has no content yet, so there is no operand to move and the operator goes straight
  // inside it.
  if (auto* cur = dynamic_cast<TsxOperatorNode*>(FCurNode); cur && cur->Op() == opLeftBracket) {
    owner = FCurNode;
    subtree = nullptr;
  }
  // Equal priority climbs as well, which makes operators group to the left. For a - b - c the
  // climb passes the first minus, so the result is (a - b) - c. For a + b * c it stops at the +,
  // as 3 is not <= 2, and only b moves below the *.
  while (owner->FParent && owner->Priority() <= added->Priority()) {
    subtree = owner;
    owner = owner->FParent;
  }
  // The slot must be emptied before the new operator is added, since AddChild needs a free one;
  // the operator then lands where the subtree was and takes the subtree as its left operand.
  if (subtree) owner->RemoveChild(subtree);
  owner->AddChild(added);
  if (subtree) added->AddChild(subtree);
  FCurNode = added;
}

// Works out the type of a subtree from its operands and stores it in the operator nodes. A misfit
// does not stop the walk: it is noted in AFailedAt and the typing goes on.
void TsxExpression::Infer(TsxExpressionNode* ANode, TsxVarType& ATyp, String& ATypeName, String& AFailedAt) {
  if (!ANode) {
    ATyp = fvtVariant;
    ATypeName.clear();
    return;
  }
  auto* op = dynamic_cast<TsxOperatorNode*>(ANode);
  if (!op) {
    ATyp = ANode->Typ();
    ATypeName = ANode->TypeName();
    return;
  }
  // The recursion is as deep as the tree, and a long chain of operators makes a deep tree, so the
  // stack is checked before going down.
  if (!HasScriptStackRoom()) throw Exception(SNestedTooDeeply);
  TsxVarType l, r;
  String lName, rName;
  Infer(op->FLeft, l, lName, AFailedAt);
  Infer(op->FRight, r, rName, AFailedAt);
  // Makes OR and AND stop at the left operand when it decides the result; GetValue reads this
  // flag.
  if (l == fvtBool && r == fvtBool) op->FOptimizeBool = true;
  const TsxOperatorType o = op->FOp;
  bool fits = true;
  // Two class operands of IS skip the compatibility test, because whether the object fits is
  // decided from its value when TIsNode runs.
  if (!(o == opIs && l == fvtClass && r == fvtClass)) {
    fits = IsTypeCompatible({l, lName}, {r, rName}, FScript, o);
    auto oneOf = [o](std::initializer_list<TsxOperatorType> AList) {
      for (TsxOperatorType t : AList)
        if (t == o) return true;
      return false;
    };
    // Compatible types are not enough: the operator must also make sense for the type on the left.
    // Two Booleans may be compared or combined logically, but adding them is refused here.
    if (fits && l == fvtBool) fits = oneOf({opNonEq, opEq, opOr, opXor, opAnd, opNot});
    if (fits && (l == fvtChar || l == fvtString))
      fits = oneOf({opGreat, opLess, opLessEq, opGreatEq, opNonEq, opEq, opPlus, opIn});
    if (fits && (l == fvtClass || l == fvtArray)) fits = oneOf({opNonEq, opEq});
  }
  // Only the first misfit is kept, and the operands are visited before their operator. Without a
  // source position a blank is stored, so the text is still not empty and the caller sees the
  // failure.
  if (!fits && AFailedAt.empty()) AFailedAt = op->SourcePos().empty() ? String(u" ") : op->SourcePos();
  TsxVarType t = l;
  ATypeName = lName;
  // The result starts as the left operand's type; mixing an integer with a float widens it.
  // Dividing two integers with / also gives a float, so 7 / 2 is typed fvtFloat.
  if ((l == fvtInt && r == fvtFloat) || (l == fvtFloat && r == fvtInt)) t = fvtFloat;
  if ((l == fvtFloat && r == fvtInt64) || (l == fvtInt64 && r == fvtFloat)) t = fvtFloat;
  if (o == opDivFloat && (l == fvtInt || l == fvtInt64) && (r == fvtInt || r == fvtInt64)) t = fvtFloat;
  // The range test depends on the comparison operators lying between opGreat and opEq in the
  // enumeration; moving them there would change the result types.
  if ((o >= opGreat && o <= opEq) || o == opIn || o == opIs) t = fvtBool;
  op->SetTyp(t);
  op->SetTypeName(ATypeName);
  ATyp = t;
}

// Returns the position of the first type error, or an empty text when the types fit. An expression
// without parts ends up with no root, the type fvtVariant and the value Null.
String TsxExpression::Finalize() {
  if (auto* none = dynamic_cast<TsxOperatorNode*>(FNode); none && none->Op() == opNone) {
    TsxExpressionNode* real = FNode->FLeft;
    // Detached first, so deleting the placeholder does not take the real tree with it.
    FNode->FLeft = nullptr;
    delete FNode;
    FNode = real;
    if (FNode) FNode->FParent = nullptr;
  }
  FCurNode = FNode;
  String failedAt;
  TsxVarType t;
  String name;
  Infer(FNode, t, name, failedAt);
  FTyp = t;
  FTypeName = name;
  auto* d = dynamic_cast<TsxDesignatorNode*>(FNode);
  // Only an expression that is a single writable designator can be assigned to. Since brackets
  // leave no node behind, (x) counts as such too.
  FIsReadOnly = !(d && !d->Designator()->IsReadOnly());
  return failedAt;
}

// For an assignment of this expression to ADesignator, looks for the target variable as a direct
// operand of the top operator. When found, the tree is reduced to the other operand and the
// operator to apply to the target is returned; a blank means the tree is unchanged. Thus x := x -
// 3 leaves 3 and returns "-".
String TsxExpression::Optimize(TsxDesignator* ADesignator) {
  auto* op = dynamic_cast<TsxOperatorNode*>(FNode);
  if (!dynamic_cast<TsxVariableDesignator*>(ADesignator) || !op) return u" ";
  const TsxOperatorType o = op->Op();
  if (o != opPlus && o != opMinus && o != opMul && o != opDivFloat) return u" ";
  // "strcat" shares the operator code of "+" but joins texts; an add-assignment would add.
  if (dynamic_cast<TStrCatNode*>(op)) return u" ";
  auto sameVariable = [&](TsxExpressionNode* ANode) {
    auto* d = dynamic_cast<TsxDesignatorNode*>(ANode);
    return d && dynamic_cast<TsxVariableDesignator*>(d->Designator()) &&
           d->Designator()->RefItem() == ADesignator->RefItem();
  };
  // The kept operand's slot is cleared before the old root is deleted, so it survives. The
  // operator node is gone afterwards, which is why the callers use the copy in o.
  auto keep = [&](TsxExpressionNode*& AKept) {
    TsxExpressionNode* kept = AKept;
    AKept = nullptr;
    delete FNode;
    FNode = FCurNode = kept;
    kept->FParent = nullptr;
  };
  // Only the direct left operand is looked at: x - a - b is (x - a) - b, whose left operand is an
  // operator, so it stays as it is.
  if (sameVariable(op->FLeft) && op->FRight) {
    keep(op->FRight);
    switch (o) {
      case opPlus: return u"+";
      case opMinus: return u"-";
      case opMul: return u"*";
      default: return u"/";
    }
  }
  TsxVarType typ = ADesignator->RefItem() ? ADesignator->RefItem()->Typ() : ADesignator->Typ();
  // With the variable on the right only + and * may be turned round, as 3 - x is not x - 3.
  // Strings are excluded because joining depends on the order, and variants because they may hold
  // text.
  if (sameVariable(op->FRight) && op->FLeft && (o == opPlus || o == opMul) && typ != fvtString && typ != fvtVariant) {
    keep(op->FLeft);
    return o == opPlus ? u"+" : u"*";
  }
  return u" ";
}

TsxCustomVariable* TsxExpression::SingleItem() const {
  // Must be tested before the plain operand, because a designator node is an operand node too.
  if (auto* d = dynamic_cast<TsxDesignatorNode*>(FNode)) {
    TsxDesignator* designator = d->Designator();
    return dynamic_cast<TsxVariableDesignator*>(designator) ? designator->RefItem() : designator;
  }
  // A constant or set node serves as the item itself and belongs to this expression, so the
  // pointer must not outlive the tree. An operator at the root gives nil.
  if (dynamic_cast<TsxOperandNode*>(FNode)) return FNode;
  return nullptr;
}

Variant TsxExpression::GetValue() { return FNode ? FNode->GetValue() : Variant::Null(); }

void TsxExpression::SetValue(const Variant& Value) {
  // Assigning to an expression that is not a writable designator does nothing and raises no error.
  if (FIsReadOnly) return;
  if (auto* d = dynamic_cast<TsxDesignatorNode*>(FNode)) d->Designator()->SetValue(Value);
}

// ---------------------------------------------------------------------------
// CFxSetOperations

bool CFxSetOperations::CanProcess(TsxExpressionNode* ALeft, TsxExpressionNode* ARight) {
  if (!ALeft || !ARight) return false;
  bool leftSet = dynamic_cast<TsxSetNode*>(ALeft) != nullptr;
  bool rightSet = dynamic_cast<TsxSetNode*>(ARight) != nullptr;
  // One set constructor is enough if the other side is an enumeration. Without a constructor both
  // sides must be of the same enumeration type by name, so numbers of different enumerations are
  // not combined as sets.
  if (leftSet && rightSet) return true;
  if (leftSet && ARight->Typ() == fvtEnum) return true;
  if (rightSet && ALeft->Typ() == fvtEnum) return true;
  return ALeft->Typ() == fvtEnum && ARight->Typ() == fvtEnum && ALeft->TypeName() == ARight->TypeName();
}

uint64_t CFxSetOperations::Mask(const Variant& ASet) {
  // Ordinals outside 0 to 63 have no bit and are left out, which also keeps the shift within its
  // defined range.
  auto bit = [](int64_t AOrdinal) -> uint64_t { return AOrdinal >= 0 && AOrdinal < 64 ? uint64_t(1) << AOrdinal : 0; };
  if (ASet.IsNull() || ASet.IsEmpty()) return 0;
  // A value that is not an array is taken as a finished mask, not as one ordinal: 5 means the
  // elements 0 and 2.
  if (!ASet.IsArray()) return static_cast<uint64_t>(ASet.AsInt64());
  if (VarArrayDimCount(ASet) != 1) throw EVariantInvalidArgError(u"Invalid argument");
  uint64_t mask = 0;
  const Integer low = VarArrayLowBound(ASet, 1), high = VarArrayHighBound(ASet, 1);
  for (Integer i = low; i <= high; ++i) {
    Variant element = VarArrayGet(ASet, {i});
    if (element.IsNull()) continue;
    // A range of a set constructor: the lower bound, Null, the upper bound.
    if (i + 2 <= high && VarArrayGet(ASet, {i + 1}).IsNull()) {
      // Clamping the bounds keeps the loop to 64 steps at most, however wide the range. The array
      // 2, Null, 5 sets bits 2 to 5, giving 60; a range whose lower bound is above the upper adds
      // nothing.
      int64_t from = std::max<int64_t>(element.AsInt64(), 0);
      int64_t to = std::min<int64_t>(VarArrayGet(ASet, {i + 2}).AsInt64(), 63);
      for (int64_t o = from; o <= to; ++o) mask |= bit(o);
      // Together with the loop's own step this passes the Null and the upper bound.
      i += 2;
      continue;
    }
    mask |= bit(element.AsInt64());
  }
  return mask;
}

Variant CFxSetOperations::FromMask(uint64_t AMask) {
  std::vector<Variant> ordinals;
  for (int n = 0; n < 32; ++n)
    if (AMask >> n & 1) ordinals.emplace_back(n);
  // The ordinals come out one by one in ascending order and ranges are not rebuilt: mask 60 gives
  // 2, 3, 4, 5.
  return VarArrayOf(ordinals);
}

Variant CFxSetOperations::Union(const Variant& ALeft, const Variant& ARight) {
  // The sets 1, 2 and 2, 5 have masks 6 and 36; the union is 38, so the result is 1, 2, 5 with the
  // shared element once.
  return FromMask(Mask(ALeft) | Mask(ARight));
}
Variant CFxSetOperations::Intersection(const Variant& ALeft, const Variant& ARight) {
  // With the same masks 6 and 36 only bit 2 is common, which leaves 4 and so the element 2.
  return FromMask(Mask(ALeft) & Mask(ARight));
}
Variant CFxSetOperations::Difference(const Variant& ALeft, const Variant& ARight) {
  // Clears the right set's bits from the left: 6 without 36 is 2, the element 1. Elements found
  // only on the right have no effect.
  return FromMask(Mask(ALeft) & ~Mask(ARight));
}
Variant CFxSetOperations::Same(const Variant& ALeft, const Variant& ARight) {
  // Comparing masks makes order, repeated elements and the way ranges are written irrelevant.
  return Variant(Mask(ALeft) == Mask(ARight));
}
