// Statements and designators: loops, branches, try forms, jumps, error reports (once,
// innermost position), requested stops and termination; fast and general designators.
#include "adopted/script/sx_istatements.h"

#include <gtest/gtest.h>

#include "adopted/script/sx_itools.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using nx_script_test::NewTypedScript;
using nx_script_test::ScriptTest;

// One call of the script's error handler. The fields stand in the order of the handler's text
// arguments, so that a report can be built from them with plain braces.
struct TReport {
  String Unit, Pos, Message;
};

// A main program with an error handler and a few variables.
class StatementTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    script = NewTypedScript();
    script->SetMainProg(true);
    // The handler only records. It does not swallow the error, so the tests check both the
    // exception that leaves Run and the reports collected here.
    script->SetOnError([this](TsxScript*, const String& AUnit, const String& APos, const String& AMessage) {
      reports.push_back({AUnit, APos, AMessage});
    });
    i = AddVar(u"I", fvtInt);
    n = AddVar(u"N", fvtInt);
    v = AddVar(u"V", fvtVariant);
    n->SetValue(Variant(0));
  }
  // Registers a variable under its name and hands back the raw pointer, so that a test can read
  // and set the value directly while the script holds it.
  TsxVariable* AddVar(const String& AName, TsxVarType ATyp) {
    auto* var = new TsxVariable(AName, ATyp, String());
    script->Add(AName, var);
    return var;
  }
  // Builds an expression with a fixed value. Finalize comes after the operands have been added,
  // and each call gives a new expression because each one is handed on to a statement or a
  // designator step.
  TsxExpression* Const(const Variant& AValue) {
    auto* e = new TsxExpression(script.get());
    e->AddConst(AValue);
    e->Finalize();
    return e;
  }
  TsxExpression* Read(TsxCustomVariable* AVar) {
    auto* e = new TsxExpression(script.get());
    auto* d = new TsxVariableDesignator(script.get());
    d->Add(new TsxDesignatorItem(AVar));
    d->Finalize();
    e->AddDesignator(d);
    e->Finalize();
    return e;
  }
  // Builds a finalized designator with the variable as its one step. It serves as the target of an
  // assignment and also as an operand inside a condition.
  TsxDesignator* Target(TsxCustomVariable* AVar) {
    auto* d = new TsxVariableDesignator(script.get());
    d->Add(new TsxDesignatorItem(AVar));
    d->Finalize();
    return d;
  }
  // V := 1 div 0 at the position.
  TsxStatement* Failing(const String& APos) {
    // Building this statement raises nothing; the division fails when the statement is executed.
    // The tests can therefore place it deep in a tree and expect the error from Run, with APos as
    // the position to look for.
    auto* stmt = new TsxAssignmentStmt(script.get(), u"Unit1", APos);
    auto* e = new TsxExpression(script.get());
    e->AddConst(Variant(1));
    e->AddOperator(u"div");
    e->AddConst(Variant(0));
    e->Finalize();
    stmt->SetDesignator(Target(v));
    stmt->SetExpression(e);
    stmt->Optimize();
    return stmt;
  }
  // N := N + 1, and the control variable's value noted.
  TsxStatement* Count() {
    return new TsxProcStmt(script.get(), [this] {
      n->SetValue(Variant(n->Value().AsInteger() + 1));
      seen.push_back(i->Value().IsNull() ? String() : i->Value().AsString());
    });
  }
  // Executes the root block directly. Flags such as ExitCalled can be read afterwards as the
  // statements left them, and the same tree can be run a second time.
  void Run() { script->Statement()->Execute(); }

  std::unique_ptr<TsxScript> script;
  TsxVariable *i, *n, *v;
  std::vector<TReport> reports;
  std::vector<String> seen;
};

// Both bounds belong to the loop: 1 to 3 upward makes 3 passes and 2 to 2 makes one. A start
// already past the end in the chosen direction, such as 5 to 1 upward or 1 to 5 downward, makes
// none.
TEST_F(StatementTest, ForLoopsCountAndStoreTheControlVariable) {
  struct Row {
    int from, to;
    bool down;
    int iterations;
  } rows[] = {{1, 3, false, 3}, {5, 1, false, 0}, {1, 5, true, 0}, {3, 1, true, 3}, {2, 2, false, 1}};
  for (const Row& r : rows) {
    // The rows share one script, so the previous loop has to go and N has to return to 0;
    // otherwise the old loop would run again and add its passes to the count.
    script->Statement()->Clear();
    n->SetValue(Variant(0));
    auto* loop = new TsxForStmt(script.get());
    loop->SetBeginValue(Const(Variant(r.from)));
    loop->SetEndValue(Const(Variant(r.to)));
    loop->SetDown(r.down);
    loop->SetVariable(i);
    loop->Add(Count());
    script->Statement()->Add(loop);
    Run();
    EXPECT_EQ(n->Value().AsInteger(), r.iterations) << r.from << ".." << r.to;
  }
  // Basic-style: fractional and negative steps.
  struct VbRow {
    Variant from, to, step;
    std::vector<String> values;
  } vbRows[] = {{Variant(1), Variant(2), Variant(0.5), {u"1", u"1,5", u"2"}},
                {Variant(3), Variant(1), Variant(-1), {u"3", u"2", u"1"}},
                {Variant(1), Variant(3), Variant::Null(), {u"1", u"2", u"3"}}};
  for (const VbRow& r : vbRows) {
    script->Statement()->Clear();
    seen.clear();
    auto* loop = new TsxVbForStmt(script.get());
    loop->SetBeginValue(Const(r.from));
    loop->SetEndValue(Const(r.to));
    // A null step in the table means that SetStep is not called at all, which tests the default
    // step of 1: from 1 to 3 the variable takes 1, 2 and 3.
    if (!r.step.IsNull()) loop->SetStep(Const(r.step));
    loop->SetVariable(i);
    loop->Add(Count());
    script->Statement()->Add(loop);
    Run();
    EXPECT_EQ(seen, r.values);
  }
}

TEST_F(StatementTest, BreakContinueAndConditions) {
  // while True do begin N := N + 1; if N >= 3 then begin Break; N := 100 end end
  auto* loop = new TsxWhileStmt(script.get());
  loop->SetCondition(Const(Variant(true)));
  loop->Add(Count());
  auto* ifStmt = new TsxIfStmt(script.get());
  auto* cond = new TsxExpression(script.get());
  cond->AddDesignator(Target(n));
  cond->AddOperator(u">=");
  cond->AddConst(Variant(3));
  cond->Finalize();
  ifStmt->SetCondition(cond);
  ifStmt->Add(new TsxBreakStmt(script.get()));
  // This assignment is a marker. Were the rest of the block still executed after Break, N would
  // end at 100 instead of 3.
  ifStmt->Add(new TsxProcStmt(script.get(), [this] { n->SetValue(Variant(100)); }));
  loop->Add(ifStmt);
  script->Statement()->Add(loop);
  Run();
  EXPECT_EQ(n->Value().AsInteger(), 3);
  // The break request is a flag on the script, not on the loop, and the loop that reacts to it has
  // to clear it. Otherwise it would still be set when the next statement of the same script runs.
  EXPECT_FALSE(script->BreakCalled());

  // repeat N := N + 1; Continue; N := 100 until N >= 5  (continue skips the rest of the body)
  script->Statement()->Clear();
  n->SetValue(Variant(0));
  auto* rep = new TsxRepeatStmt(script.get());
  rep->Add(Count());
  // Continue skips the marker after it but not the until condition. N rises 1, 2, 3, 4, 5 and the
  // loop ends at 5; had the marker run, the first pass would have ended it at 100.
  rep->Add(new TsxContinueStmt(script.get()));
  rep->Add(new TsxProcStmt(script.get(), [this] { n->SetValue(Variant(100)); }));
  auto* until = new TsxExpression(script.get());
  until->AddDesignator(Target(n));
  until->AddOperator(u">=");
  until->AddConst(Variant(5));
  until->Finalize();
  rep->SetCondition(until);
  script->Statement()->Add(rep);
  Run();
  EXPECT_EQ(n->Value().AsInteger(), 5);
  EXPECT_FALSE(script->ContinueCalled());

  // C-style: first I := 0; while I < 4; second I := I + 1.
  script->Statement()->Clear();
  n->SetValue(Variant(0));
  auto* cfor = new TsxCppForStmt(script.get());
  cfor->FirstStmt()->Add(new TsxProcStmt(script.get(), [this] { i->SetValue(Variant(0)); }));
  auto* lt = new TsxExpression(script.get());
  lt->AddDesignator(Target(i));
  lt->AddOperator(u"<");
  lt->AddConst(Variant(4));
  lt->Finalize();
  cfor->SetExpression(lt);
  cfor->SecondStmt()->Add(new TsxProcStmt(script.get(), [this] { i->SetValue(Variant(i->Value().AsInteger() + 1)); }));
  cfor->Add(Count());
  script->Statement()->Add(cfor);
  Run();
  EXPECT_EQ(n->Value().AsInteger(), 4);

  // case: the first selector that accepts the value runs, else the else-block.
  for (auto [value, expected] : std::vector<std::pair<int, int>>{{2, 20}, {4, 30}, {9, -1}}) {
    script->Statement()->Clear();
    // The value 2 is accepted by the first selector and sets N to 20, 4 goes on to the second and
    // sets 30, and 9 is accepted by neither, so the else block sets -1.
    auto* cs = new TsxCaseStmt(script.get());
    cs->SetCondition(Const(Variant(value)));
    int branch = 0;
    for (auto [label, result] : std::vector<std::pair<int, int>>{{2, 20}, {4, 30}}) {
      auto* sel = new TsxCaseSelector(script.get());
      auto* set = new TsxSetExpression(String(), fvtVariant, String());
      set->Add(Const(Variant(label)));
      sel->SetSetExpression(set);
      // The result is copied into the lambda as r because the statement runs after this inner loop
      // has ended, and because a structured binding cannot be captured by name before C++20.
      sel->Add(new TsxProcStmt(script.get(), [this, r = result] { n->SetValue(Variant(r)); }));
      cs->Add(sel);
      ++branch;
    }
    cs->ElseStmt()->Add(new TsxProcStmt(script.get(), [this] { n->SetValue(Variant(-1)); }));
    script->Statement()->Add(cs);
    Run();
    EXPECT_EQ(n->Value().AsInteger(), expected) << value;
  }
}

// The target V is a Variant, so the division row keeps its fraction: 5 divided by 2 gives 2.5.
// Each row makes a new statement of its own kind, and the start value is set again before each
// run.
TEST_F(StatementTest, AssignmentsCompoundAssignmentsAndCallModificators) {
  struct Row {
    std::function<TsxAssignmentStmt*()> make;
    Variant start, operand, result;
  } rows[] = {
      {[this] { return new TsxAssignmentStmt(script.get()); }, Variant(5), Variant(7), Variant(7)},
      {[this] { return new TsxAssignPlusStmt(script.get()); }, Variant(5), Variant(7), Variant(12)},
      {[this] { return new TsxAssignMinusStmt(script.get()); }, Variant(5), Variant(7), Variant(-2)},
      {[this] { return new TsxAssignMulStmt(script.get()); }, Variant(5), Variant(7), Variant(35)},
      {[this] { return new TsxAssignDivStmt(script.get()); }, Variant(5), Variant(2), Variant(2.5)},
  };
  for (Row& r : rows) {
    script->Statement()->Clear();
    v->SetValue(r.start);
    TsxAssignmentStmt* stmt = r.make();
    stmt->SetDesignator(Target(v));
    stmt->SetExpression(Const(r.operand));
    // Optimize is called once the designator and the expression are both in place. It is not
    // required before a run: other tests here execute the same kind of statement without it and
    // get the assigned value.
    stmt->Optimize();
    script->Statement()->Add(stmt);
    Run();
    EXPECT_EQ(v->Value().AsString(), r.result.AsString());
  }
  // The modificator "+" raises the variable by one, from 10 to 11, and "-" lowers it to 9. Any
  // effect of "*" would show in the last row, which expects N to stay at 10.
  for (auto [mod, result] : std::vector<std::pair<String, int>>{{u"+", 11}, {u"-", 9}, {u"*", 10}}) {
    script->Statement()->Clear();
    n->SetValue(Variant(10));
    auto* call = new TsxCallStmt(script.get());
    call->SetDesignator(Target(n));
    call->SetModificator(mod);
    script->Statement()->Add(call);
    Run();
    EXPECT_EQ(n->Value().AsInteger(), result) << mod.size();
  }
}

// A compound assignment of two Integer values stores what the target's setter would:
// each type of variable, a read-only one, a result past 32 bits.
TEST_F(StatementTest, IntegerCompoundAssignmentsStoreAsTheTargetsSetter) {
  // The rows cover what a shortcut for Integer arithmetic could get wrong. 2147483647 + 1 has to
  // widen to Int64 and not wrap, and so does 65536 * 65536 = 4294967296. The Boolean target turns
  // 5 + 1 into True, the Extended one stores 5 - 7 as a float, and the read-only one keeps 5
  // without raising an error.
  struct Row {
    const char* what;
    std::function<TsxVariable*()> make;
    bool readOnly;
    int start;  // stored as it is, past the setter
    std::function<TsxAssignmentStmt*()> stmt;
    int operand;
    Variant result;
  } rows[] = {
      {"Integer past 32 bits", [] { return new TsxVariable(u"T", fvtInt, String()); }, false, INT32_MAX,
       [this] { return new TsxAssignPlusStmt(script.get()); }, 1, Variant(int64_t(INT32_MAX) + 1)},
      {"Integer below 32 bits", [] { return new TsxVariable(u"T", fvtInt, String()); }, false, INT32_MIN,
       [this] { return new TsxAssignMinusStmt(script.get()); }, 1, Variant(int64_t(INT32_MIN) - 1)},
      {"Int64 holding an Integer", [] { return new TsxVariable(u"T", fvtInt64, String()); }, false, 5,
       [this] { return new TsxAssignPlusStmt(script.get()); }, 7, Variant(int64_t(12))},
      {"Variant", [] { return new TsxVariable(u"T", fvtVariant, String()); }, false, 5,
       [this] { return new TsxAssignMulStmt(script.get()); }, 7, Variant(35)},
      {"Boolean holding an Integer", [] { return new TsxVariable(u"T", fvtBool, String()); }, false, 5,
       [this] { return new TsxAssignPlusStmt(script.get()); }, 1, Variant(true)},
      {"Extended holding an Integer", [] { return new TsxVariable(u"T", fvtFloat, String()); }, false, 5,
       [this] { return new TsxAssignMinusStmt(script.get()); }, 7, Variant(-2.0)},
      {"read-only Integer", [] { return new TsxVariable(u"T", fvtInt, String()); }, true, 5,
       [this] { return new TsxAssignPlusStmt(script.get()); }, 7, Variant(5)},
      {"Integer past 32 bits by a product", [] { return new TsxVariable(u"T", fvtInt, String()); }, false, 65536,
       [this] { return new TsxAssignMulStmt(script.get()); }, 65536, Variant(int64_t(1) << 32)},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.what);
    script->Statement()->Clear();
    TsxVariable* target = r.make();
    // The index of the row, taken from its address, makes the names T0, T1 and so on. They have to
    // differ because the variables of earlier rows stay registered in the script; clearing the
    // statement does not remove them.
    script->Add(u"T" + IntToStr(static_cast<Integer>(&r - rows)), target);
    *target->PValue() = Variant(r.start);
    target->SetIsReadOnly(r.readOnly);
    TsxAssignmentStmt* stmt = r.stmt();
    stmt->SetDesignator(Target(target));
    // The operand is a variable and not a constant, so both sides of the operation are Integer
    // values read when the statement runs.
    stmt->SetExpression(Read(i));
    i->SetValue(Variant(r.operand));
    stmt->Optimize();
    script->Statement()->Add(stmt);
    Run();
    // The text alone would not be enough: 12 reads the same as an Integer and as an Int64, and -2
    // the same as an Integer and as a float. Comparing the variant type shows that the setter's
    // conversion took place.
    EXPECT_EQ(target->PValue()->VarType(), r.result.VarType());
    EXPECT_EQ(target->PValue()->AsString(), r.result.AsString());
  }
}

// The error passes through three statements that each have a position: the assignment at 4:5, the
// if at 3:3 and the while at 2:1. The first one it leaves reports it, the outer two add nothing,
// and the exception still reaches the caller.
TEST_F(StatementTest, AnErrorIsReportedOnceAtTheInnermostStatement) {
  // while True do if True then V := 1 div 0
  auto* loop = new TsxWhileStmt(script.get(), u"Unit1", u"2:1");
  loop->SetCondition(Const(Variant(true)));
  auto* ifStmt = new TsxIfStmt(script.get(), u"Unit1", u"3:3");
  ifStmt->SetCondition(Const(Variant(true)));
  ifStmt->Add(Failing(u"4:5"));
  loop->Add(ifStmt);
  script->Statement()->Add(loop);
  EXPECT_THROW(Run(), EDivByZero);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Unit, u"Unit1");
  EXPECT_EQ(reports[0].Pos, u"4:5");
  EXPECT_EQ(reports[0].Message, u"Division by zero");
  // A second run reports again (the flag is per propagation).
  EXPECT_THROW(Run(), EDivByZero);
  EXPECT_EQ(reports.size(), 2u);
  // A handler up the parent chain hears the errors of a procedure's program.
  TsxScript local;
  // The local program has no error handler of its own. The report is expected in the same list as
  // before, so the handler has to be found through the parent.
  local.SetParent(script.get());
  auto* k = new TsxVariable(u"K", fvtInt, String());
  local.Add(u"K", k);
  TsxStatement block(&local);
  auto* inner = new TsxAssignmentStmt(&local, u"Unit2", u"9:9");
  inner->SetDesignator(Target(k));
  // The text "x" cannot be converted to the Integer type of K, so the assignment fails with a cast
  // error when it is executed.
  inner->SetExpression(Const(Variant(String(u"x"))));
  inner->Optimize();
  block.Add(inner);
  EXPECT_THROW(block.Execute(), EVariantTypeCastError);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports.back().Pos, u"9:9");
}

TEST_F(StatementTest, TryExceptAndFinally) {
  // try V := 1 div 0 except N := 1; V := 1 div 0 end
  auto* tryStmt = new TsxTryStmt(script.get(), u"Unit1", u"1:1");
  // This flag decides how the second block is used. ExceptStmt holds the except block when it is
  // set and the finally block when it is not, as the second half of this test shows.
  tryStmt->SetIsExcept(true);
  tryStmt->Add(Failing(u"2:3"));
  String className, message;
  // The class name and message of the caught error are read from script variables while the except
  // block is running. They are copied out before the next statement raises an error of its own.
  tryStmt->ExceptStmt()->Add(new TsxProcStmt(script.get(), [&] {
    className = script->GetVariables(u"ExceptionClassName").AsString();
    message = script->GetVariables(u"ExceptionMessage").AsString();
  }));
  tryStmt->ExceptStmt()->Add(Failing(u"4:3"));
  script->Statement()->Add(tryStmt);
  EXPECT_THROW(Run(), EDivByZero);
  EXPECT_EQ(className, u"EDivByZero");
  EXPECT_EQ(message, u"Division by zero");
  ASSERT_EQ(reports.size(), 2u);  // the protected block's error, then the except block's
  EXPECT_EQ(reports[0].Pos, u"2:3");
  EXPECT_EQ(reports[1].Pos, u"4:3");

  // An exit inside try-finally: the finally block runs with exit cleared, then the block ends.
  script->Statement()->Clear();
  n->SetValue(Variant(0));
  auto* fin = new TsxTryStmt(script.get());
  fin->Add(new TsxExitStmt(script.get()));
  // Starts as true so that the later check for false also proves that the finally block ran; had
  // it been skipped, the variable would still be true.
  bool exitSeenInFinally = true;
  fin->ExceptStmt()->Add(new TsxProcStmt(script.get(), [&] { exitSeenInFinally = script->ExitCalled(); }));
  fin->ExceptStmt()->Add(Count());
  script->Statement()->Add(fin);
  script->Statement()->Add(Count());  // not reached
  Run();
  EXPECT_FALSE(exitSeenInFinally);
  // Only the Count inside the finally block has run. The exit flag is set again once that block is
  // done, which is why the Count after the try statement is not reached.
  EXPECT_EQ(n->Value().AsInteger(), 1);
  EXPECT_TRUE(script->ExitCalled());
}

// The bounds of a for loop and the value of a case are taken before the statement's
// pre-step and outside its report: their errors pass on without a report by it, and the
// for loop's pre-step still runs.
TEST_F(StatementTest, ErrorsOfForBoundsAndCaseValuesAreNotReportedByTheirStatement) {
  // Gives the failing division as a bare expression, without a statement around it, so that the
  // error arises while the loop or the case statement evaluates its own bound or value.
  auto divByZero = [this] {
    auto* e = new TsxExpression(script.get());
    e->AddConst(Variant(1));
    e->AddOperator(u"div");
    e->AddConst(Variant(0));
    e->Finalize();
    return e;
  };
  std::vector<String> lines;
  // The run-line handler makes the pre-step visible: a position in lines means that the statement
  // got as far as announcing itself.
  script->SetOnRunLine([&](TsxScript*, const String&, const String& APos) { lines.push_back(APos); });
  auto* loop = new TsxForStmt(script.get(), u"Unit1", u"3:1");
  loop->SetBeginValue(divByZero());
  loop->SetEndValue(Const(Variant(3)));
  loop->SetVariable(i);
  loop->Add(Count());
  script->Statement()->Add(loop);
  EXPECT_THROW(Run(), EDivByZero);
  // The two statements differ here. The for loop still announces 3:1 although its bound failed,
  // while the case statement below leaves the list empty. In both, the body does not run and the
  // error goes unreported.
  EXPECT_EQ(lines, std::vector<String>{u"3:1"});
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(n->Value().AsInteger(), 0);

  script->Statement()->Clear();
  lines.clear();
  auto* cs = new TsxCaseStmt(script.get(), u"Unit1", u"5:1");
  cs->SetCondition(divByZero());
  cs->ElseStmt()->Add(Count());
  script->Statement()->Add(cs);
  EXPECT_THROW(Run(), EDivByZero);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(n->Value().AsInteger(), 0);
}

TEST_F(StatementTest, RequestedStopAndTermination) {
  script->SetExitCalled(false);
  script->Statement()->Add(Count());
  auto* assign = new TsxAssignmentStmt(script.get(), u"Unit1", u"5:1");
  assign->SetDesignator(Target(n));
  assign->SetExpression(Const(Variant(50)));
  assign->Optimize();
  script->Statement()->Add(assign);
  // The request waits for the next statement that checks for it. The host statement from Count
  // comes first but does not take it, so N becomes 1 and the error is raised at 5:1, before the
  // assignment.
  script->SetCreateExceptionBeforeNextStatementExecute(u"Stop");
  EXPECT_TRUE(nx_test::RaisesWith<Exception>([&] { Run(); }, "Stop"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Pos, u"5:1");
  EXPECT_EQ(n->Value().AsInteger(), 1);  // the host statement ran; the assignment did not
  Run();                                  // the request was used up
  EXPECT_EQ(n->Value().AsInteger(), 50);

  // Terminate from the line hook: the statement does not do its work.
  std::vector<String> lines;
  // The handler terminates the script after the assignment has announced itself but before it does
  // its work. N is therefore 1, from the Count before it, and not 50. Count does not appear in
  // lines.
  script->SetOnRunLine([&](TsxScript* ASender, const String&, const String& APos) {
    lines.push_back(APos);
    ASender->Terminate();
  });
  n->SetValue(Variant(0));
  Run();
  EXPECT_EQ(lines, std::vector<String>{u"5:1"});
  EXPECT_EQ(n->Value().AsInteger(), 1);
  EXPECT_TRUE(script->Terminated());
}

TEST_F(StatementTest, TheCallStackLineFollowsTheStatements) {
  std::vector<String> shown;
  script->SetOnCallStackChange([&](TsxScript*, const String& ACallStack) { shown.push_back(ACallStack); });
  auto* assign = new TsxAssignmentStmt(script.get(), u"Unit1", u"7:2");
  assign->SetDesignator(Target(n));
  assign->SetExpression(Const(Variant(1)));
  script->Statement()->Add(assign);
  Run();
  EXPECT_TRUE(shown.empty());  // the main program has no call-stack line
  // The line is added with position 1:1 to show that it gets updated: the executed statement
  // replaces the position with its own, 7:2, and adds no second line.
  script->AddCallStackLine(u"Proc Unit1", u"1:1");
  Run();
  EXPECT_EQ(script->CallStackLines(), std::vector<String>{u"Proc Unit1\t7:2"});
  // The handler gets the whole stack as one text, with a tab between name and position and a line
  // end after each line. Only the last notification is checked, not how many there were.
  EXPECT_EQ(shown.back(), u"Proc Unit1\t7:2\r\n");
}

TEST_F(StatementTest, TheLineHandlersOfAScriptUpTheChainHearTheStatements) {
  // The handlers sit on the parent only; the statements run in the child, which names
  // itself as the sender. Without any handler up the chain nothing is heard.
  std::unique_ptr<TsxScript> parent = NewTypedScript();
  script->SetParent(parent.get());
  auto* assign = new TsxAssignmentStmt(script.get(), u"Unit1", u"3:4");
  assign->SetDesignator(Target(n));
  assign->SetExpression(Const(Variant(5)));
  script->Statement()->Add(assign);
  // With no handler on the child or the parent, the statement still has to do its work.
  Run();
  EXPECT_EQ(n->Value().AsInteger(), 5);

  std::vector<String> lines, shown;
  std::vector<TsxScript*> senders;
  parent->SetOnRunLine([&](TsxScript* ASender, const String& AUnit, const String& APos) {
    senders.push_back(ASender);
    lines.push_back(AUnit + u" " + APos);
  });
  Run();
  EXPECT_EQ(lines, std::vector<String>{u"Unit1 3:4"});
  EXPECT_EQ(senders, std::vector<TsxScript*>{script.get()});

  parent->SetOnRunLine(nullptr);
  parent->SetOnCallStackChange([&](TsxScript*, const String& ACallStack) { shown.push_back(ACallStack); });
  // The line is added through the child but read back from the parent below, so the call stack is
  // kept at the script up the chain and not in the program that runs the statements.
  script->AddCallStackLine(u"Proc Unit1", u"1:1");
  shown.clear();
  Run();
  EXPECT_EQ(parent->CallStackLines(), std::vector<String>{u"Proc Unit1\t3:4"});
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), u"Proc Unit1\t3:4\r\n");
  EXPECT_EQ(lines.size(), 1u);  // the run-line handler was taken away
  // The parent is a local of this test and is destroyed when the test ends, while the child lives
  // on in the fixture. The link is cut first so that the child does not keep a pointer to a
  // destroyed script.
  script->SetParent(nullptr);
}

TEST_F(StatementTest, WithSetsItsVariable) {
  TsxVariable* target = AddVar(u"W", fvtVariant);
  auto* with = new TsxWithStmt(script.get());
  i->SetValue(Variant(77));
  // The designator is evaluated when the with statement runs and its value is stored in W. The
  // statement has no body here, so 77 can have come only from that step.
  with->SetDesignator(Target(i));
  with->SetVariable(target);
  script->Statement()->Add(with);
  Run();
  EXPECT_EQ(target->Value().AsInteger(), 77);
}

// ---------------------------------------------------------------------------
// Designators

TEST_F(StatementTest, FinalizeChoosesTheKind) {
  auto* str = new TsxStringVariable(u"S", fvtString, u"String");
  script->Add(u"S", str);
  auto* arr = new TsxVariable(u"A", fvtArray, u"TArray");
  arr->SetRefItem(new TsxArrayHelper(String(), 1, fvtVariant, String()));
  script->Add(u"A", arr);
  TsxDesignator one(script.get());
  one.Add(new TsxDesignatorItem(i));
  one.Finalize();
  EXPECT_EQ(one.Kind(), dkVariable);
  EXPECT_EQ(one.RefItem(), i);
  TsxDesignator indexed(script.get());
  indexed.Add(new TsxDesignatorItem(str));
  // A step without a variable only carries index arguments for the step before it. After a string
  // variable this makes the designator a string one, while an array is indexed by a step that
  // names its helper.
  auto* index = new TsxDesignatorItem(nullptr);
  index->Add(Const(Variant(5)));
  indexed.Add(index);
  indexed.Finalize();
  EXPECT_EQ(indexed.Kind(), dkStringArray);
  TsxDesignator element(script.get());
  element.Add(new TsxDesignatorItem(arr));
  element.Add(new TsxDesignatorItem(arr->RefItem()));
  element.Finalize();
  EXPECT_EQ(element.Kind(), dkArray);
  // A constructor call has the class's type.
  TsxHostClass host{u"TThing", nullptr, [] { return new TObject(); }};
  TsxClassVariable* cls = script->AddClass(&host, String());
  TsxTypeVariable ctor(u"Create", fvtConstructor, u"Constructor");
  TsxDesignator make(script.get());
  make.Add(new TsxDesignatorItem(cls));
  make.Add(new TsxDesignatorItem(&ctor));
  // The type of the whole designator is not simply that of its last step: the constructor itself
  // has the type fvtConstructor, but the result is an object, so the class before it supplies the
  // type and the name TThing.
  make.Finalize();
  EXPECT_EQ(make.Kind(), dkOther);
  EXPECT_EQ(make.Typ(), fvtClass);
  EXPECT_EQ(make.TypeName(), u"TThing");
  // The variable does not free its indexer, so the test that created it does. The array designator
  // test below holds its helper in a unique_ptr for the same reason.
  delete arr->RefItem();
}

TEST_F(StatementTest, StringDesignatorReadsAndWritesOneCharacter) {
  auto* str = new TsxStringVariable(u"S", fvtString, u"String");
  script->Add(u"S", str);
  str->SetValue(Variant(String(u"Hello")));
  TsxDesignator built(script.get());
  built.Add(new TsxDesignatorItem(str));
  auto* index = new TsxDesignatorItem(nullptr);
  index->Add(Read(i));
  built.Add(index);
  built.Finalize();
  TsxStringDesignator fast(script.get());
  // Borrow moves the steps out of the general designator into the fast one, as the count of 0
  // shows. The general one is finalized beforehand and is not used again.
  fast.Borrow(&built);
  EXPECT_EQ(built.Count(), 0);
  i->SetValue(Variant(5));
  EXPECT_EQ(fast.GetValue().AsString(), u"o");
  i->SetValue(Variant(1));
  // Just one character is replaced: the first of "JX" goes to position 1 and the X is dropped, so
  // the length of the string does not change.
  fast.SetValue(Variant(String(u"JX")));
  EXPECT_EQ(str->Value().AsString(), u"Jello");
  for (int bad : {0, 6, -1}) {
    i->SetValue(Variant(bad));
    EXPECT_THROW(fast.GetValue(), ERangeError) << bad;
    EXPECT_THROW(fast.SetValue(Variant(String(u"x"))), ERangeError) << bad;
  }
  // Position 2 is valid here, but an empty text has no character to store. It fails with the same
  // error as a bad index and leaves the string as it was.
  i->SetValue(Variant(2));
  EXPECT_THROW(fast.SetValue(Variant(String())), ERangeError);
  EXPECT_EQ(str->Value().AsString(), u"Jello");
}

TEST_F(StatementTest, ArrayDesignatorIndexesThroughTheIndexer) {
  auto* arr = new TsxVariable(u"A", fvtArray, u"TArray");
  std::unique_ptr<TsxArrayHelper> indexer(new TsxArrayHelper(String(), 1, fvtVariant, String()));
  arr->SetRefItem(indexer.get());
  script->Add(u"A", arr);
  // The bounds run from 0 to 3, so the array has four elements and index 2 is the third. The index
  // counts from the array's own lower bound, unlike the index of a string.
  arr->SetValue(VarArrayCreate({0, 3}, varVariant));
  TsxDesignator built(script.get());
  built.Add(new TsxDesignatorItem(arr));
  auto* step = new TsxDesignatorItem(indexer.get());
  step->Add(Const(Variant(2)));
  built.Add(step);
  built.Finalize();
  TsxArrayDesignator fast(script.get());
  fast.Borrow(&built);
  fast.SetValue(Variant(String(u"two")));
  // The element is read from the variant array itself first, which proves that the write reached
  // the variable's own array and not a copy of it.
  EXPECT_EQ(VarArrayGet(*arr->PValue(), {2}).AsString(), u"two");
  EXPECT_EQ(fast.GetValue().AsString(), u"two");
}

// A host class whose method fails, called from a procedure called from a procedure.
TEST_F(StatementTest, GeneralDesignatorAddsTheScriptingCallStackOnce) {
  TsxHostClass host{u"THost", nullptr, nullptr};
  TsxClassVariable* cls = script->AddClass(&host, String());
  cls->AddMethod(u"procedure Fail", TsxCallMethodEvent([](TObject*, TsxClassRef, const String&, Variant&) -> Variant {
                   throw Exception(u"host failed");
                 }));
  // The script variable holds the address of this object as an Int64, so the object has to stay
  // alive until Run is over.
  TObject instance;
  // The host hands the object over as a variable of its class.
  TsxCustomVariable* obj =
      script->AddVariable(u"Obj", u"THost", Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&instance))));
  // Each procedure variable has its own program, and the statements of its body are put there. The
  // call of Inner is therefore placed in Outer's program, and the call of Outer in the main
  // script.
  auto* inner = new TsxProcVariable(u"Inner", fvtClass, String(), script.get(), false);
  script->Add(u"Inner", inner);
  auto* outer = new TsxProcVariable(u"Outer", fvtClass, String(), script.get(), false);
  script->Add(u"Outer", outer);
  // Inner: Obj.Fail
  auto* call = new TsxCallStmt(inner->Prog(), u"Unit1", u"3:3");
  auto* d = new TsxDesignator(inner->Prog());
  d->Add(new TsxDesignatorItem(obj, u"3:3"));
  d->Add(new TsxDesignatorItem(cls->Find(u"Fail"), u"3:7"));
  d->Finalize();
  call->SetDesignator(d);
  inner->Prog()->Statement()->Add(call);
  // Outer: Inner
  auto* callInner = new TsxCallStmt(outer->Prog(), u"Unit1", u"8:3");
  auto* di = new TsxDesignator(outer->Prog());
  di->Add(new TsxDesignatorItem(inner, u"8:3"));
  di->Finalize();
  callInner->SetDesignator(di);
  outer->Prog()->Statement()->Add(callInner);
  // Main: Outer
  auto* callOuter = new TsxCallStmt(script.get(), u"Unit1", u"12:1");
  auto* dout = new TsxDesignator(script.get());
  dout->Add(new TsxDesignatorItem(outer, u"12:1"));
  dout->Finalize();
  callOuter->SetDesignator(dout);
  script->Statement()->Add(callOuter);
  String message = nx_test::MessageOf<Exception>([&] { Run(); });
  // The call stack is added once, by the innermost designator, newest call first.
  ASSERT_EQ(message.find(u"host failed\r\n\r\nscripting callstack:\r\n"), 0u) << message.size();
  EXPECT_EQ(message.find(u"scripting callstack:", 1), message.find(u"scripting callstack:"));
  size_t fail = message.find(u"Obj.Fail (3:7)"), innerAt = message.find(u"Inner (8:3)"),
         outerAt = message.find(u"Outer (12:1)");
  ASSERT_NE(fail, String::npos);
  ASSERT_NE(innerAt, String::npos);
  ASSERT_NE(outerAt, String::npos);
  EXPECT_LT(fail, innerAt);
  EXPECT_LT(innerAt, outerAt);
  // The error passes through three call statements but is reported once, by the innermost. The
  // position is that of the statement, 3:3, whereas the call stack names the failing step at 3:7.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Pos, u"3:3");
  // The stack of script calls is empty again after the failure, so an exception removes its
  // entries just as a normal return does.
  EXPECT_EQ(GetScriptingContext()->CallstackTop(), -1);
}

TEST_F(StatementTest, RecursionRestoresTheLocalsAndAssignModeSkipsTheLastRead) {
  // function Fact(K): Integer; var Local; begin Local := K; if K > 1 then Result := K * Fact(K - 1)...
  auto* fact = new TsxProcVariable(u"Fact", fvtInt, u"Integer", script.get(), true);
  script->Add(u"Fact", fact);
  auto* k = new TsxParamItem(u"K", fvtInt, u"Integer", false, false);
  fact->Add(k);
  // The same object is both the parameter that receives the argument and the name K inside the
  // body, so it is registered in the procedure and in its program.
  fact->Prog()->Add(u"K", k);
  auto* local = new TsxVariable(u"Local", fvtInt, u"Integer");
  fact->Prog()->Add(u"Local", local);
  std::vector<int> localsAfterCall;
  fact->Prog()->Statement()->Add(new TsxProcStmt(fact->Prog(), [&, this] {
    int kv = k->Value().AsInteger();
    // The nested calls use the same variable object, so each one overwrites Local with its own K.
    // The check after the call passes only if the old value is put back on return.
    local->SetValue(Variant(kv));
    TsxCustomVariable* result = fact->Prog()->Find(u"Result");
    if (kv <= 1) {
      result->SetValue(Variant(1));
      return;
    }
    TsxDesignator call(fact->Prog());
    auto* step = new TsxDesignatorItem(fact, u"2:2");
    step->Add(Const(Variant(kv - 1)));
    call.Add(step);
    call.Finalize();
    int inner = call.GetValue().AsInteger();
    localsAfterCall.push_back(local->Value().AsInteger());
    EXPECT_EQ(k->Value().AsInteger(), kv);
    result->SetValue(Variant(kv * inner));
  }));
  TsxDesignator top(script.get());
  auto* step = new TsxDesignatorItem(fact, u"1:1");
  step->Add(Const(Variant(4)));
  top.Add(step);
  top.Finalize();
  EXPECT_EQ(top.GetValue().AsInteger(), 24);
  // The values are noted as the calls return, innermost first: the call with K = 1 returns at
  // once, then 2, 3 and 4 find their own Local again. The results on the way back are 1, 2, 6 and
  // 24.
  EXPECT_EQ(localsAfterCall, (std::vector<int>{2, 3, 4}));

  // Assign mode: the last step is assigned, not read; the steps before are read.
  int reads = 0, writes = 0;
  TsxHostClass host{u"TBox", nullptr, nullptr};
  TsxClassVariable* cls = script->AddClass(&host, String());
  cls->AddProperty(
      u"Size", u"Integer",
      [&](TObject*, TsxClassRef, const String&) -> Variant {
        ++reads;
        return Variant(1);
      },
      [&](TObject*, TsxClassRef, const String&, const Variant&) { ++writes; });
  TObject box;
  TsxCustomVariable* obj =
      script->AddVariable(u"Box", u"TBox", Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(&box))));
  TsxDesignator size(script.get());
  size.Add(new TsxDesignatorItem(obj));
  size.Add(new TsxDesignatorItem(cls->Find(u"Size")));
  size.Finalize();
  // The step before the last, Box, is read to find the object, but the getter of Size has to stay
  // unused. A property whose getter has side effects is thus not triggered by an assignment.
  size.SetValue(Variant(5));
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(size.GetValue().AsInteger(), 1);
  EXPECT_EQ(reads, 1);
}

// Two siblings with TObject as their common base; neither descends from the other, so a cast
// between them has to fail.
class TCastBase : public TObject {};
class TCastOther : public TObject {};

TEST_F(StatementTest, TypeCastToAnUnrelatedClassFails) {
  TsxHostClass baseHost{u"TCastBase", nullptr, nullptr};
  TsxHostClass otherHost{u"TCastOther", nullptr, nullptr};
  TsxClassVariable* base = script->AddClass(&baseHost, String());
  script->AddClass(&otherHost, String());
  TCastOther other;
  TCastBase fine;
  TsxCustomVariable* obj = script->AddVariable(u"O", u"TCastOther", Variant::Null());
  // A step that names a class and has one argument is a type cast. The helper puts the object's
  // address into the variable O, builds the cast to TCastBase and returns the resulting value.
  auto cast = [&](TObject* AObject) {
    script->SetVariables(u"O", Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(AObject))));
    TsxDesignator d(script.get());
    auto* step = new TsxDesignatorItem(base, u"1:1");
    step->Add(Read(obj));
    d.Add(step);
    d.Finalize();
    return d.GetValue();
  };
  EXPECT_TRUE(nx_test::RaisesWithPart<Exception>([&] { cast(&other); },
                                                 "Invalid scripting classes type cast TCastOther to TCastBase."));
  // O is declared as TCastOther but now holds a TCastBase object, and the cast succeeds. The check
  // therefore goes by the class of the object itself and not by the declared type, and the address
  // comes back unchanged.
  EXPECT_EQ(cast(&fine).AsInt64(), static_cast<int64_t>(reinterpret_cast<intptr_t>(&fine)));
}

TEST_F(StatementTest, LateBindingIsTriedOnce) {
  // Static, so that the builder lambda can count without capturing anything. It is set to 0 again
  // below because a static keeps its value if the test is repeated in one process.
  static int calls = 0;
  calls = 0;
  // The builder is one setting for the whole process, so the previous one is kept and put back at
  // the end of the test; otherwise later tests would bind through this lambda.
  TsxLateBindingBuilder old = SetLateBindingBuilder([](TsxScript* AProgram, TsxXMLItem* ASource) -> TsxDesignator* {
    ++calls;
    if (ASource->GetProp(u"fail") == u"1") throw Exception(u"cannot bind");
    auto* d = new TsxDesignator(AProgram);
    d->Add(new TsxDesignatorItem(AProgram->Find(u"N")));
    d->Finalize();
    return d;
  });
  n->SetValue(Variant(8));
  TsxDesignator late(script.get());
  auto* source = new TsxXMLItem();
  late.SetLateBindingXmlSource(source);
  EXPECT_EQ(late.GetValue().AsInteger(), 8);
  EXPECT_EQ(late.GetValue().AsInteger(), 8);
  EXPECT_EQ(calls, 1);
  // The source is dropped after the first use, and the steps that were built are kept. That is why
  // the second read gives 8 without calling the builder again.
  EXPECT_EQ(late.LateBindingXmlSource(), nullptr);
  TsxDesignator failing(script.get());
  auto* bad = new TsxXMLItem();
  bad->SetProp(u"fail", u"1");
  failing.SetLateBindingXmlSource(bad);
  EXPECT_THROW(failing.GetValue(), Exception);
  // The source is dropped on failure too, so the error is raised once. Later reads find neither a
  // source nor any steps and give null.
  EXPECT_EQ(failing.LateBindingXmlSource(), nullptr);
  EXPECT_TRUE(failing.GetValue().IsNull());  // no steps, no second attempt
  EXPECT_EQ(calls, 2);
  SetLateBindingBuilder(old);
}

}  // namespace
