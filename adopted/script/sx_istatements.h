// The statement kinds of a compiled script. Each runs the pre-step of TsxStatement
// (call-stack line, line hook, requested stop) unless said otherwise, returns at once
// when the program is terminated, and reports an error of the standard exception class
// once through OnError (the innermost statement, with its own position) before passing
// it on. Owned parts are freed with the statement; the control variables and targets
// refer to items of the program.
#pragma once

#include "adopted/script/sx_idesignator.h"
#include "adopted/script/sx_iexpression.h"

#include <memory>

class TsxAssignmentStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
  // Once after building: reads and writes the plain variable and the single operand
  // directly when the designator and expression allow it.
  void Optimize();
  void SetDesignator(TsxDesignator* AValue) { FDesignator.reset(AValue); }
  void SetExpression(TsxCustomExpression* AValue) { FExpression.reset(AValue); }
  TsxDesignator* Designator() const { return FDesignator.get(); }
  TsxCustomExpression* Expression() const { return FExpression.get(); }

 protected:
  TsxCustomVariable* Target() const { return FVar ? FVar : FDesignator.get(); }
  TsxCustomVariable* Source() const { return FExpr ? FExpr : FExpression.get(); }
  void ExecuteCompound(TVarOp AOp);
  // The compound assignment of two Integer values read and written in place; false
  // (nothing done) when the values or the items need the general way.
  bool CompoundInPlace(TVarOp AOp);

  std::unique_ptr<TsxDesignator> FDesignator;
  std::unique_ptr<TsxCustomExpression> FExpression;
  TsxCustomVariable* FVar = nullptr;
  TsxCustomVariable* FExpr = nullptr;
  // How the target and the source may be read and written in place (set by Optimize).
  TsxValueAccess fTargetAccess = TsxValueAccess::kOther;
  TsxValueAccess fSourceAccess = TsxValueAccess::kOther;
};

class TsxAssignPlusStmt : public TsxAssignmentStmt {
 public:
  using TsxAssignmentStmt::TsxAssignmentStmt;
  void Execute() override { ExecuteCompound(TVarOp::opAdd); }
};
class TsxAssignMinusStmt : public TsxAssignmentStmt {
 public:
  using TsxAssignmentStmt::TsxAssignmentStmt;
  void Execute() override { ExecuteCompound(TVarOp::opSubtract); }
};
class TsxAssignMulStmt : public TsxAssignmentStmt {
 public:
  using TsxAssignmentStmt::TsxAssignmentStmt;
  void Execute() override { ExecuteCompound(TVarOp::opMultiply); }
};
class TsxAssignDivStmt : public TsxAssignmentStmt {
 public:
  using TsxAssignmentStmt::TsxAssignmentStmt;
  void Execute() override { ExecuteCompound(TVarOp::opDivide); }
};

// A call; with the modificator "+" or "-" the designator's value is raised or lowered by 1.
class TsxCallStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
  void SetDesignator(TsxDesignator* AValue) { FDesignator.reset(AValue); }
  void SetModificator(const String& AValue) { FModificator = AValue; }

 private:
  std::unique_ptr<TsxDesignator> FDesignator;
  String FModificator;
};

// A loop's or a branch's condition, owned by its statement and read as a Boolean (the
// variant conversion); an expression whose root compares two Integer operands read in
// place answers without a variant.
class TsxCondition {
 public:
  void reset(TsxCustomVariable* AValue) {
    fItem.reset(AValue);
    fExpression = dynamic_cast<TsxExpression*>(AValue);
  }
  TsxCustomVariable* get() const { return fItem.get(); }
  bool Holds() const;

 private:
  std::unique_ptr<TsxCustomVariable> fItem;
  TsxExpression* fExpression = nullptr;
};

// The children are the then-branch.
class TsxIfStmt : public TsxStatement {
 public:
  TsxIfStmt(TsxScript* AProgram, const String& UnitName = String(), const String& SourcePos = String());
  void Execute() override;
  void SetCondition(TsxCustomVariable* AValue) { FCondition.reset(AValue); }
  TsxStatement* ElseStmt() const { return FElseStmt.get(); }

 private:
  TsxCondition FCondition;
  std::unique_ptr<TsxStatement> FElseStmt;
};

// One branch of a case statement: its labels and (as children) its body.
class TsxCaseSelector : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  bool Check(const Variant& Value);
  void SetSetExpression(TsxSetExpression* AValue) { FSetExpression.reset(AValue); }
  TsxSetExpression* SetExpression() const { return FSetExpression.get(); }

 private:
  std::unique_ptr<TsxSetExpression> FSetExpression;
};

// The children are TsxCaseSelector objects.
class TsxCaseStmt : public TsxStatement {
 public:
  TsxCaseStmt(TsxScript* AProgram, const String& UnitName = String(), const String& SourcePos = String());
  void Execute() override;
  void SetCondition(TsxCustomVariable* AValue) { FCondition.reset(AValue); }
  TsxStatement* ElseStmt() const { return FElseStmt.get(); }

 private:
  std::unique_ptr<TsxCustomVariable> FCondition;
  std::unique_ptr<TsxStatement> FElseStmt;
};

// The children are the loop body; the loop runs while the condition equals
// FInverseCondition (repeat-until: false).
class TsxRepeatStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
  void SetCondition(TsxCustomVariable* AValue) { FCondition.reset(AValue); }
  void SetInverseCondition(bool AValue) { FInverseCondition = AValue; }

 private:
  TsxCondition FCondition;
  bool FInverseCondition = false;
};

class TsxWhileStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
  void SetCondition(TsxCustomVariable* AValue) { FCondition.reset(AValue); }

 private:
  TsxCondition FCondition;
};

// The counting loop over 32-bit integers; the control variable is set directly.
class TsxForStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
  void SetBeginValue(TsxCustomVariable* AValue) { FBeginValue.reset(AValue); }
  void SetEndValue(TsxCustomVariable* AValue) { FEndValue.reset(AValue); }
  void SetDown(bool AValue) { FDown = AValue; }
  void SetVariable(TsxCustomVariable* AValue) { FVariable = AValue; }

 private:
  std::unique_ptr<TsxCustomVariable> FBeginValue;
  bool FDown = false;
  std::unique_ptr<TsxCustomVariable> FEndValue;
  TsxCustomVariable* FVariable = nullptr;
};

// The Basic-style loop: variant counter, end and step (1 when none).
class TsxVbForStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
  void SetBeginValue(TsxCustomVariable* AValue) { FBeginValue.reset(AValue); }
  void SetEndValue(TsxCustomVariable* AValue) { FEndValue.reset(AValue); }
  void SetStep(TsxCustomVariable* AValue) { FStep.reset(AValue); }
  void SetVariable(TsxCustomVariable* AValue) { FVariable = AValue; }

 private:
  std::unique_ptr<TsxCustomVariable> FBeginValue;
  std::unique_ptr<TsxCustomVariable> FEndValue;
  std::unique_ptr<TsxCustomVariable> FStep;
  TsxCustomVariable* FVariable = nullptr;
};

// The C-style loop: first statement, condition, second statement.
class TsxCppForStmt : public TsxStatement {
 public:
  TsxCppForStmt(TsxScript* AProgram, const String& UnitName = String(), const String& SourcePos = String());
  void Execute() override;
  void SetExpression(TsxCustomVariable* AValue) { FExpression.reset(AValue); }
  TsxStatement* FirstStmt() const { return FFirstStmt.get(); }
  TsxStatement* SecondStmt() const { return FSecondStmt.get(); }

 private:
  std::unique_ptr<TsxStatement> FFirstStmt;
  TsxCondition FExpression;
  std::unique_ptr<TsxStatement> FSecondStmt;
};

// The children are the protected block; FExceptStmt is the except or finally block.
class TsxTryStmt : public TsxStatement {
 public:
  TsxTryStmt(TsxScript* AProgram, const String& UnitName = String(), const String& SourcePos = String());
  void Execute() override;
  void SetIsExcept(bool AValue) { FIsExcept = AValue; }
  TsxStatement* ExceptStmt() const { return FExceptStmt.get(); }

 private:
  bool FIsExcept = false;
  std::unique_ptr<TsxStatement> FExceptStmt;
};

class TsxBreakStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
};

class TsxContinueStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
};

class TsxExitStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
};

// Runs its children (the builder gives it none), then sets the designator's value into
// the with-variable. No pre-step and no report.
class TsxWithStmt : public TsxStatement {
 public:
  using TsxStatement::TsxStatement;
  void Execute() override;
  void SetDesignator(TsxDesignator* AValue) { FDesignator.reset(AValue); }
  void SetVariable(TsxCustomVariable* AValue) { FVariable = AValue; }

 private:
  std::unique_ptr<TsxDesignator> FDesignator;
  TsxCustomVariable* FVariable = nullptr;
};
