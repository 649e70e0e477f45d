/*
 * Runs the statements of a compiled script: assignments, calls, branches, loops, try blocks, jumps
 * and with. A jump is not C++ control flow: break, continue and exit set flags on the shared
 * TsxScript, and the loops look at them through LeaveLoop after a pass of the body. A loop clears
 * the break flag when it ends but leaves the exit flag for the statements around it. Conditions
 * and compound assignments first try an integer path that works in place, then fall back to
 * general variant evaluation. Assignments get their shortcuts from Optimize, which has to run
 * after their parts are set.
 */
#include "adopted/script/sx_istatements.h"

#include "adopted/script/iScriptingContext.h"

#include <typeinfo>

namespace {

// After a loop body: whether the loop ends (break or exit); continue is consumed.
bool LeaveLoop(TsxScript* AProgram) {
  // Counted before the flags are looked at, so a pass that ends in break or exit counts too.
  GetScriptingContext()->CountStep();
  // Both flags stay set here: the loop clears break once it is left, and exit must survive so that
  // enclosing loops end as well.
  if (AProgram->BreakCalled() || AProgram->ExitCalled()) return true;
  AProgram->SetContinueCalled(false);
  return false;
}

}  // namespace

bool TsxCondition::Holds() const {
  // The return value of BooleanInPlace says whether it could answer and holds carries the answer,
  // so a false condition also returns here and is not evaluated twice.
  if (bool holds; fExpression && fExpression->BooleanInPlace(holds)) return holds;
  const Variant value = fItem->GetValue();
  return value.VarType() == varBoolean ? value.Data().VBoolean != 0 : value.AsBoolean();
}

// ---------------------------------------------------------------------------
// Assignments and calls

void TsxAssignmentStmt::Optimize() {
  // FVar and FExpr are non-owning shortcuts derived from FDesignator and FExpression, so this must
  // run again if either part is replaced.
  FVar = FDesignator.get();
  if (dynamic_cast<TsxVariableDesignator*>(FDesignator.get())) FVar = FDesignator->RefItem();
  FExpr = FExpression.get();
  if (auto* e = dynamic_cast<TsxExpression*>(FExpression.get()))
    if (TsxCustomVariable* single = e->SingleItem()) FExpr = single;
  // Worked out after the narrowing above, because the access kind has to describe the item that
  // Target() returns.
  fTargetAccess = ValueAccessOf(FVar);
  // A constant operand reads and writes its value as the base item does.
  fSourceAccess = FExpr && typeid(*FExpr) == typeid(TsxOperandNode) ? TsxValueAccess::kPlain : ValueAccessOf(FExpr);
}

void TsxAssignmentStmt::Execute() {
  Guarded([&] { Target()->SetValue(Source()->GetValue()); });
}

bool TsxAssignmentStmt::CompoundInPlace(TVarOp AOp) {
  // Division is left to the general way, since its result need not be an integer.
  if (AOp != TVarOp::opAdd && AOp != TVarOp::opSubtract && AOp != TVarOp::opMultiply) return false;
  const Variant* left = PeekValue(Target(), fTargetAccess);
  if (!left || left->VarType() != varInteger) return false;
  const Variant* right = PeekValue(Source(), fSourceAccess);
  if (!right || right->VarType() != varInteger) return false;
  // Two Integer operands: the integer rule of the variant operators, stored in place.
  int64_t result;
  // The store is tried only after the arithmetic succeeded, so false leaves the target unchanged
  // and ExecuteCompound can start afresh.
  return VarIntegerArith(AOp, left->Data().VInteger, right->Data().VInteger, result) &&
         StoreIntegerInPlace(Target(), fTargetAccess, result);
}

void TsxAssignmentStmt::ExecuteCompound(TVarOp AOp) {
  Guarded([&] {
    if (CompoundInPlace(AOp)) return;
    // The left value is copied before the right side is evaluated: in x += f() the sum uses the x
    // from before the call.
    Variant left = Target()->GetValue();
    Variant right = Source()->GetValue();
    Target()->SetValue(VarBinaryOp(left, right, AOp));
  });
}

void TsxCallStmt::Execute() {
  Guarded([&] {
    if (FModificator.empty()) {
      // The result of a plain call is dropped, so the designator is told beforehand that none is
      // needed; GetValue performs the call.
      FDesignator->SetNeedResult(false);
      FDesignator->GetValue();
    } else if (FModificator == u"+") {
      FDesignator->SetValue(VarBinaryOp(FDesignator->GetValue(), Variant(1), TVarOp::opAdd));
    } else if (FModificator == u"-") {
      FDesignator->SetValue(VarBinaryOp(FDesignator->GetValue(), Variant(1), TVarOp::opSubtract));
    }
  });
}

// ---------------------------------------------------------------------------
// Branches

TsxIfStmt::TsxIfStmt(TsxScript* AProgram, const String& UnitName, const String& SourcePos)
    : TsxStatement(AProgram, UnitName, SourcePos), FElseStmt(std::make_unique<TsxStatement>(AProgram, UnitName, SourcePos)) {}

void TsxIfStmt::Execute() {
  Guarded([&] {
    // The constructor creates FElseStmt, so a missing else runs an empty statement and needs no
    // null test.
    if (FCondition.Holds()) ExecuteBlock();
    else FElseStmt->Execute();
  });
}

// A selector without a label expression matches nothing.
bool TsxCaseSelector::Check(const Variant& Value) { return FSetExpression && FSetExpression->Check(Value); }

TsxCaseStmt::TsxCaseStmt(TsxScript* AProgram, const String& UnitName, const String& SourcePos)
    : TsxStatement(AProgram, UnitName, SourcePos), FElseStmt(std::make_unique<TsxStatement>(AProgram, UnitName, SourcePos)) {}

void TsxCaseStmt::Execute() {
  Variant value = FCondition->GetValue();  // before the pre-step, not reported here
  Guarded([&] {
    // Branches are tried in order and the first match wins, even if a later one has the same
    // label.
    for (TsxItemList* item : FItems) {
      auto* selector = dynamic_cast<TsxCaseSelector*>(item);
      if (selector && selector->Check(value)) {
        // The qualified call bypasses virtual dispatch and runs the base Execute, which executes
        // the selector's children.
        selector->TsxStatement::Execute();
        return;
      }
    }
    FElseStmt->Execute();
  });
}

// ---------------------------------------------------------------------------
// Loops

void TsxRepeatStmt::Execute() {
  Guarded([&] {
    for (;;) {
      ExecuteBlock();
      // Tested before the condition: break and exit leave without evaluating it, while continue
      // goes on to it.
      if (LeaveLoop(FProgram)) break;
      // With FInverseCondition false the loop ends once the condition is true (repeat-until); with
      // true it ends once the condition is false (do-while).
      if (FCondition.Holds() != FInverseCondition) break;
    }
    // A break flag left set would also end the enclosing loop.
    FProgram->SetBreakCalled(false);
  });
}

void TsxWhileStmt::Execute() {
  Guarded([&] {
    while (FCondition.Holds()) {
      ExecuteBlock();
      if (LeaveLoop(FProgram)) break;
    }
    FProgram->SetBreakCalled(false);
  });
}

void TsxForStmt::Execute() {
  int32_t from = 0, to = 0;
  try {
    from = FBeginValue->GetValue().AsInteger();
    to = FEndValue->GetValue().AsInteger();
  } catch (...) {
    // The pre-step still runs; the evaluation's error is not reported by this statement.
    try {
      PreStep();
    } catch (const Exception& e) {
      // An error of the pre-step replaces the evaluation's error and is the one reported.
      ReportError(e.Message());
      throw;
    }
    throw;
  }
  Guarded([&] {
    const int64_t step = FDown ? -1 : 1;
    // The counter is 64-bit so that it can pass the limit: with to = 2147483647 it reaches
    // 2147483648 and the loop ends, where 32 bits would overflow. Since i does the counting, a
    // body that writes to the control variable does not change the number of passes.
    for (int64_t i = from; FDown ? i >= to : i <= to; i += step) {
      if (!StoreIntegerInPlace(*FVariable->PValue(), i, false)) *FVariable->PValue() = Variant(static_cast<int>(i));
      ExecuteBlock();
      if (LeaveLoop(FProgram)) break;
    }
    FProgram->SetBreakCalled(false);
  });
}

void TsxVbForStmt::Execute() {
  Variant from = FBeginValue->GetValue();
  Variant to = FEndValue->GetValue();
  Variant step = FStep ? FStep->GetValue() : Variant(1);
  // The sign of the step picks the end test once: 5 to 1 step -2 gives 5, 3, 1; 1 to 10 step 4
  // gives 1, 5, 9 and stops at 13.
  const bool down = VarCompareOp(step, Variant(0), TVarOp::opCmpLT);
  Guarded([&] {
    for (Variant counter = from; VarCompareOp(counter, to, down ? TVarOp::opCmpGE : TVarOp::opCmpLE);
         counter = VarBinaryOp(counter, step, TVarOp::opAdd)) {
      *FVariable->PValue() = counter;
      ExecuteBlock();
      if (LeaveLoop(FProgram)) break;
    }
    FProgram->SetBreakCalled(false);
  });
}

TsxCppForStmt::TsxCppForStmt(TsxScript* AProgram, const String& UnitName, const String& SourcePos)
    : TsxStatement(AProgram, UnitName, SourcePos),
      FFirstStmt(std::make_unique<TsxStatement>(AProgram, UnitName, SourcePos)),
      FSecondStmt(std::make_unique<TsxStatement>(AProgram, UnitName, SourcePos)) {}

void TsxCppForStmt::Execute() {
  Guarded([&] {
    FFirstStmt->Execute();
    // A program terminated by the first statement must not go on to the condition.
    if (Terminated()) return;
    while (FExpression.Holds()) {
      ExecuteBlock();
      if (LeaveLoop(FProgram)) break;
      // Runs after a continue too, because LeaveLoop has consumed it, but not after break or exit.
      FSecondStmt->Execute();
    }
    FProgram->SetBreakCalled(false);
  });
}

// ---------------------------------------------------------------------------
// Try, jumps, with

TsxTryStmt::TsxTryStmt(TsxScript* AProgram, const String& UnitName, const String& SourcePos)
    : TsxStatement(AProgram, UnitName, SourcePos), FExceptStmt(std::make_unique<TsxStatement>(AProgram, UnitName, SourcePos)) {}

void TsxTryStmt::Execute() {
  Guarded([&] {
    if (FIsExcept) {
      String className, message;
      try {
        ExecuteBlock();
        return;
      } catch (const Exception& e) {
        // Copied because the exception object is gone when the except block runs, outside this
        // catch.
        className = e.ClassName();
        message = e.Message();
      }
      // The error counts as handled from here; with the flag left set, a new error in the except
      // block would pass as already reported.
      SetErrorAlreadyReported(false);
      FProgram->SetVariables(u"ExceptionClassName", Variant(className));
      FProgram->SetVariables(u"ExceptionMessage", Variant(message));
      FExceptStmt->Execute();
      return;
    }
    // A pending exit, break or continue is put aside while the finally block runs, so that
    // the block runs whole; afterwards it stands again, and so does one the block made itself.
    auto runFinally = [&] {
      const bool exitCalled = FProgram->ExitCalled();
      const bool breakCalled = FProgram->BreakCalled();
      const bool continueCalled = FProgram->ContinueCalled();
      FProgram->SetExitCalled(false);
      FProgram->SetBreakCalled(false);
      FProgram->SetContinueCalled(false);
      FExceptStmt->Execute();
      FProgram->SetExitCalled(exitCalled || FProgram->ExitCalled());
      FProgram->SetBreakCalled(breakCalled || FProgram->BreakCalled());
      FProgram->SetContinueCalled(continueCalled || FProgram->ContinueCalled());
    };
    // Unlike the except form, this catches any C++ exception, so the finally block also runs for
    // errors not derived from Exception.
    try {
      ExecuteBlock();
    } catch (...) {
      // The finally block clears the report flag as every block does; the error passing
      // through was reported already and must not be reported again further out.
      const bool reported = ErrorAlreadyReported();
      runFinally();
      SetErrorAlreadyReported(reported);
      throw;
    }
    runFinally();
  });
}

// Sets the flag without a pre-step; the enclosing loop acts on it in LeaveLoop.
void TsxBreakStmt::Execute() { FProgram->SetBreakCalled(true); }

void TsxContinueStmt::Execute() { FProgram->SetContinueCalled(true); }

void TsxExitStmt::Execute() {
  Guarded([&] { FProgram->SetExitCalled(true); });
}

void TsxWithStmt::Execute() {
  ExecuteBlock();
  FVariable->SetValue(FDesignator->GetValue());
}
