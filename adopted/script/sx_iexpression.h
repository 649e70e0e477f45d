// Expressions: a tree of nodes owned by a TsxExpression. The builder feeds operands and
// operators in source order; AddOperator places each operator by priority as it comes
// (a smaller number binds tighter, equal priorities group to the left), Finalize fixes
// the root, infers and checks the type of every operator node and marks where "and"
// and "or" may skip their right operand. Values go through the platform's variant
// operations. Sets are held as variant values and combined by CFxSetOperations.
#pragma once

#include "adopted/script/sx_iinterpreter.h"

#include <memory>

class TsxDesignator;

class TsxExpressionNode : public TsxCustomVariable {
 public:
  TsxExpressionNode() : TsxCustomVariable(String(), fvtInt, String()) {}
  ~TsxExpressionNode() override;
  virtual Integer Priority() const = 0;
  // Fills the left slot if empty, else the right one.
  void AddChild(TsxExpressionNode* ANode);
  // Empties the slot that holds the node.
  void RemoveChild(TsxExpressionNode* ANode);
  TsxExpressionNode* Left() const { return FLeft; }
  TsxExpressionNode* Right() const { return FRight; }
  TsxExpressionNode* ParentNode() const { return FParent; }
  void SetScript(TsxScript* AScript) { FScript = AScript; }
  // The value GetValue would give, read in place (a constant, or a plain variable read
  // without a hook); nil when it has to be computed.
  const Variant* Peek() { return fPeekItem ? PeekValue(fPeekItem, fPeekAccess) : nullptr; }
  // The node's value as a Boolean when it is computed in place (a comparison of two
  // Integer operands read in place); false when it has to come from GetValue.
  virtual bool BooleanInPlace(bool& AResult) { return false; }

 protected:
  friend class TsxExpression;
  TsxExpressionNode* FLeft = nullptr;
  TsxExpressionNode* FRight = nullptr;
  TsxExpressionNode* FParent = nullptr;
  TsxScript* FScript = nullptr;
  // The item whose value is the node's value, and how it is read (see Peek).
  TsxCustomVariable* fPeekItem = nullptr;
  TsxValueAccess fPeekAccess = TsxValueAccess::kOther;
};

// A constant; the type code comes from the value's variant type.
class TsxOperandNode : public TsxExpressionNode {
 public:
  explicit TsxOperandNode(const Variant& AValue);
  Integer Priority() const override { return 0; }
};

class TsxDesignatorNode : public TsxOperandNode {
 public:
  // Takes the designator over.
  explicit TsxDesignatorNode(TsxDesignator* ADesignator);
  ~TsxDesignatorNode() override;
  Variant GetValue() override;
  TsxDesignator* Designator() const { return FDesignator.get(); }

 private:
  std::unique_ptr<TsxDesignator> FDesignator;
  TsxCustomVariable* FVar;
};

class TsxSetNode : public TsxOperandNode {
 public:
  // Takes the set constructor over.
  explicit TsxSetNode(TsxSetExpression* ASet);
  ~TsxSetNode() override;
  Variant GetValue() override;
  TsxSetExpression* SetExpression() const { return FSetExpression.get(); }

 private:
  std::unique_ptr<TsxSetExpression> FSetExpression;
};

class TsxOperatorNode : public TsxExpressionNode {
 public:
  explicit TsxOperatorNode(TsxOperatorType Op);
  Integer Priority() const override;
  Variant GetValue() override;
  bool BooleanInPlace(bool& AResult) override;
  TsxOperatorType Op() const { return FOp; }
  bool OptimizeBool() const { return FOptimizeBool; }

 private:
  // Both operands read in place as Integer values.
  bool IntegerOperands(int32_t& ALeft, int32_t& ARight);

  // The operators with an integer rule of the variant operators (platform/classes/Variants):
  // the comparisons, and +, - and *; two Integer operands take that rule in place.
  enum class TIntegerRule : uint8_t { kNone, kCompare, kArith };
  TIntegerRule fIntegerRule = TIntegerRule::kNone;
  TVarOp fVarOp = TVarOp::opAdd;

 protected:
  friend class TsxExpression;
  TsxOperatorType FOp;
  bool FOptimizeBool = false;
};

// One class per operator text; the values are TsxOperatorNode's by the operator, except
// where a class says otherwise.
#define SX_OPERATOR_NODE(AName, AOp)                 \
  class AName : public TsxOperatorNode {             \
   public:                                           \
    AName() : TsxOperatorNode(AOp) {}                \
  };
SX_OPERATOR_NODE(TNoneNode, opNone)
SX_OPERATOR_NODE(TGreatNode, opGreat)
SX_OPERATOR_NODE(TLessNode, opLess)
SX_OPERATOR_NODE(TLessEqNode, opLessEq)
SX_OPERATOR_NODE(TGreatEqNode, opGreatEq)
SX_OPERATOR_NODE(TNonEqNode, opNonEq)
SX_OPERATOR_NODE(TEqNode, opEq)
SX_OPERATOR_NODE(TPlusNode, opPlus)
SX_OPERATOR_NODE(TMinusNode, opMinus)
SX_OPERATOR_NODE(TOrNode, opOr)
SX_OPERATOR_NODE(TXorNode, opXor)
SX_OPERATOR_NODE(TMulNode, opMul)
SX_OPERATOR_NODE(TDivFloatNode, opDivFloat)
SX_OPERATOR_NODE(TDivIntNode, opDivInt)
SX_OPERATOR_NODE(TModNode, opMod)
SX_OPERATOR_NODE(TAndNode, opAnd)
SX_OPERATOR_NODE(TShlNode, opShl)
SX_OPERATOR_NODE(TShrNode, opShr)
SX_OPERATOR_NODE(TLeftBracketNode, opLeftBracket)
SX_OPERATOR_NODE(TRightBracketNode, opRightBracket)
SX_OPERATOR_NODE(TNotNode, opNot)
SX_OPERATOR_NODE(TUnMinusNode, opUnMinus)
#undef SX_OPERATOR_NODE

// "STRCAT": texts joined when the left value is a text, else the variant addition.
class TStrCatNode : public TsxOperatorNode {
 public:
  TStrCatNode() : TsxOperatorNode(opPlus) {}
  Variant GetValue() override;
};

class TInNode : public TsxOperatorNode {
 public:
  TInNode() : TsxOperatorNode(opIn) {}
  Variant GetValue() override;
};

class TIsNode : public TsxOperatorNode {
 public:
  explicit TIsNode(TsxOperatorType Op = opIs) : TsxOperatorNode(Op) {}
  Variant GetValue() override;
};

// An expression is built from at most this many nodes (so evaluation cannot run out of
// stack on a hostile intermediate code); past it AddConst/AddOperator raise.
constexpr Integer cMaxExpressionNodes = 4096;

class TsxExpression : public TsxCustomExpression {
 public:
  explicit TsxExpression(TsxScript* Script);
  ~TsxExpression() override;

  void AddConst(const Variant& AValue);
  // Takes the designator over.
  void AddDesignator(TsxDesignator* ADesignator);
  // Takes the set constructor over.
  void AddSet(TsxSetExpression* ASet);
  // The operator texts of the table (compared upper-cased); another text, or a ")"
  // without its "(", raises an error.
  void AddOperator(const String& Op);
  // Fixes the root and the types; the position of the first operator whose operand
  // types do not fit, empty when all fit.
  String Finalize();
  // For an assignment to ADesignator of the form x := x op y: the tree is reduced to y
  // and the operator ("+", "-", "*", "/") is returned; else a blank ("strcat" included).
  String Optimize(TsxDesignator* ADesignator);
  // The one operand read directly (a plain variable, a designator or a constant); nil
  // when the root is an operator.
  TsxCustomVariable* SingleItem() const;
  Variant GetValue() override;
  // The value as a Boolean when the root computes it in place; false otherwise.
  bool BooleanInPlace(bool& AResult) { return FNode && FNode->BooleanInPlace(AResult); }
  // Assigns to the root designator (a var argument given back); nothing when read-only.
  void SetValue(const Variant& Value) override;

  const String& Source() const { return FSource; }
  void SetSource(const String& AValue) { FSource = AValue; }
  TsxExpressionNode* Root() const { return FNode; }

 private:
  void Attach(TsxExpressionNode* ANode);
  void CountNode();
  void Infer(TsxExpressionNode* ANode, TsxVarType& ATyp, String& ATypeName, String& AFailedAt);

  TsxExpressionNode* FCurNode;
  TsxExpressionNode* FNode;
  TsxScript* FScript;
  String FSource;
  Integer fNodeCount = 0;
};

// Sets as variant values: an array of element ordinals or a number holding the bit mask.
class CFxSetOperations {
 public:
  CFxSetOperations() = delete;
  static bool CanProcess(TsxExpressionNode* ALeft, TsxExpressionNode* ARight);
  static Variant Union(const Variant& ALeft, const Variant& ARight);
  static Variant Intersection(const Variant& ALeft, const Variant& ARight);
  static Variant Difference(const Variant& ALeft, const Variant& ARight);
  static Variant Same(const Variant& ALeft, const Variant& ARight);
  // The bit mask of a set value (bit n for ordinal n; ranges of a constructor included).
  static uint64_t Mask(const Variant& ASet);
  // The ordinals of bits 0 to 31, ascending, as an array from index 0.
  static Variant FromMask(uint64_t AMask);
};
