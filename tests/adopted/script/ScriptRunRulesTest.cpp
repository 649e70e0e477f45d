// Running compiled scripts: calls by name from the host (also back into a procedure that
// is running), evaluation beside a debugger's line handler, changes of variables by text,
// the executable lines, termination from the line handler and the call-stack lines.
#include "ScriptTestSupport.h"

namespace {

using nx_script_test::operator==;

using nx_script_test::NewPascalScript;
using nx_script_test::ScriptTest;

class ScriptRunRules : public ScriptTest {
 protected:
  // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a
  // function that returns one. After a failed compile the caller therefore still gets the script,
  // and the test goes on.
  std::unique_ptr<TsxScript> Compiled(const String& ASource) {
    auto script = NewPascalScript();
    script->Lines()->SetText(ASource);
    EXPECT_TRUE(script->Compile()) << StringToUtf8(script->ErrorMsg()) << " at " << StringToUtf8(script->ErrorPos());
    return script;
  }
};

TEST_F(ScriptRunRules, ACallByNameIntoARunningFunctionKeepsItsLocals) {
  auto script = NewPascalScript();
  // The handler is stored in the script itself, so it captures a plain pointer and does not share
  // in the ownership.
  TsxScript* s = script.get();
  script->AddMethod(u"procedure Again(n: Integer)", TsxCallMethodEvent([s](TObject*, TsxClassRef, const String&, Variant& AParams) {
                      // Enters F again while the outer F is still waiting inside Again. The
                      // recursion ends at n = 0, where the script no longer calls Again.
                      s->CallFunction(u"F", VarArrayOf({VarArrayGet(AParams, {0})}));
                      return Variant::Null();
                    }));
  script->Lines()->SetText(
      u"var trace: Integer;\r\n"
      u"function F(n: Integer): Integer;\r\n"
      u"var loc: Integer;\r\n"
      u"begin\r\n"
      u"  loc := n * 10;\r\n"
      u"  if n > 0 then Again(n - 1);\r\n"
      u"  trace := trace * 100 + loc + n;\r\n"
      u"  Result := loc;\r\n"
      u"end;\r\n"
      u"begin\r\n"
      u"end.");
  ASSERT_TRUE(script->Compile()) << StringToUtf8(script->ErrorMsg());
  // CallFunction runs F without the main block, so trace gets its starting value from the host.
  script->SetVariables(u"trace", 0);
  // The innermost call finishes first: 0, then 0 * 100 + 11 = 11, then 11 * 100 + 22 = 1122. If
  // the levels shared their locals, the outer ones would find n and loc at 0 and trace would stay
  // 0.
  EXPECT_TRUE(script->CallFunction(u"F", VarArrayOf({2})) == Variant(20));
  // 0, then 10 + 1, then 20 + 2: each level sees its own n and loc after the inner call.
  EXPECT_TRUE(script->GetVariables(u"trace") == Variant(1122));
  // A name that belongs to a variable, or to nothing, gives Null and raises no error.
  EXPECT_TRUE(script->CallFunction(u"trace", Variant::Null()).IsNull());
  EXPECT_TRUE(script->CallFunction(u"Missing", Variant::Null()).IsNull());
}

TEST_F(ScriptRunRules, VarParametersComeBackAndVariablesByName) {
  auto script = Compiled(
      u"procedure Inc2(var a: Integer; b: Integer);\r\n"
      u"begin\r\n"
      u"  a := a + 2;\r\n"
      u"  b := b + 2;\r\n"
      u"end;\r\n"
      u"begin\r\n"
      u"end.");
  // The arguments need a variable of their own because CallFunction1 writes var parameters back
  // into the array: a returns as 5 + 2 = 7.
  Variant params = VarArrayOf({5, 7});
  script->CallFunction1(u"Inc2", params);
  EXPECT_TRUE(VarArrayGet(params, {0}) == Variant(7));
  EXPECT_TRUE(script->GetVariables(u"Nothing").IsNull());
  // Setting an unknown name creates the variable with type Variant, which is why it can take a
  // number first and a text later. The lookup ignores case.
  script->SetVariables(u"X", 5);
  TsxCustomVariable* x = script->FindLocal(u"x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->TypeName(), u"Variant");
  EXPECT_TRUE(script->GetVariables(u"X") == Variant(5));
  script->SetVariables(u"X", u"text");
  EXPECT_TRUE(script->GetVariables(u"x") == Variant(u"text"));
}

TEST_F(ScriptRunRules, EvaluateAndModify) {
  auto script = Compiled(u"var x: Integer;\r\nbegin\r\n  x := 1;\r\nend.");
  int lines = 0;
  script->SetOnRunLine([&](TsxScript*, const String&, const String&) { ++lines; });
  EXPECT_TRUE(script->Evaluate(u"1+2") == Variant(3));
  // Evaluate must not trigger the line handler, or a debugger would stop on its own watch
  // expressions.
  EXPECT_EQ(lines, 0);
  EXPECT_FALSE(script->EvaluteRiseError());
  // A failed evaluation returns the error text as its value, so only EvaluteRiseError tells it
  // from a real string result.
  Variant bad = script->Evaluate(u"1+");
  EXPECT_TRUE(script->EvaluteRiseError());
  EXPECT_FALSE(bad.AsString().empty());
  // Modify leaves the evaluation flag alone.
  EXPECT_TRUE(script->Modify(u"x", u"5") == Variant(5));
  EXPECT_TRUE(script->EvaluteRiseError());
  EXPECT_TRUE(script->GetVariables(u"x") == Variant(5));
  int errors = 0;
  script->SetOnError([&](TsxScript*, const String&, const String&, const String&) { ++errors; });
  // Text cannot go into an Integer variable. The failure comes back as the returned text, OnError
  // is not called, and x keeps its 5, as the 10 from x * 2 shows.
  Variant failed = script->Modify(u"x", u"'abc'");
  EXPECT_FALSE(failed.AsString().empty());
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(script->Evaluate(u"x * 2") == Variant(10));
  EXPECT_FALSE(script->EvaluteRiseError());
  // The handler is back after the evaluations.
  script->Execute();
  // The main block has a single statement, so exactly one call is expected.
  EXPECT_EQ(lines, 1);
  // With an unknown syntax name both calls return Null instead of an error text.
  script->SetSyntaxType(u"Klingon");
  EXPECT_TRUE(script->Evaluate(u"1+2").IsNull());
  EXPECT_TRUE(script->Modify(u"x", u"1").IsNull());
}

TEST_F(ScriptRunRules, ExecutableLinesAndTermination) {
  auto script = Compiled(
      u"var x: Integer;\r\n"
      u"begin\r\n"
      u"  x := 1;\r\n"
      u"\r\n"
      u"  x := 2;\r\n"
      u"  x := 3;\r\n"
      u"end.");
  EXPECT_TRUE(script->IsExecutableLine(3));
  EXPECT_FALSE(script->IsExecutableLine(4));
  EXPECT_TRUE(script->IsExecutableLine(5));
  EXPECT_FALSE(script->IsExecutableLine(3, u"Other"));
  EXPECT_FALSE(script->IsExecutableLine(-2147483647 - 1, u"Other"));
  // A position may be line and column or a line alone, and two positions on one line are allowed.
  // Only the line number counts in the query.
  script->AddCodeLine(u"U", u"12:3");
  script->AddCodeLine(u"U", u"12:9");
  script->AddCodeLine(u"U", u"7");
  EXPECT_TRUE(script->IsExecutableLine(12, u"U"));
  EXPECT_TRUE(script->IsExecutableLine(7, u"U"));
  EXPECT_FALSE(script->IsExecutableLine(3, u"U"));

  TsxScript* s = script.get();
  script->SetOnRunLine([s](TsxScript*, const String&, const String& APos) {
    if (APos.rfind(u"5:", 0) == 0) s->Terminate();
  });
  script->Execute();
  EXPECT_TRUE(script->GetVariables(u"x") == Variant(1));
  EXPECT_FALSE(script->IsRunning());
  // The flags are reset: a second run goes as far again.
  script->SetVariables(u"x", 0);
  script->Execute();
  EXPECT_TRUE(script->GetVariables(u"x") == Variant(1));
}

TEST_F(ScriptRunRules, CallStackLines) {
  auto script = Compiled(
      u"var x: Integer;\r\n"
      u"procedure P;\r\n"
      u"begin\r\n"
      u"  x := 1;\r\n"
      u"end;\r\n"
      u"begin\r\n"
      u"  x := 0;\r\n"
      u"  P;\r\n"
      u"  x := 2;\r\n"
      u"end.");
  std::vector<String> texts;
  script->SetOnCallStackChange([&](TsxScript*, const String& AText) { texts.push_back(AText); });
  script->Execute();
  // Also guards front() and back() below, which need a vector that is not empty.
  ASSERT_GE(texts.size(), 3u);
  // An entry is the procedure name, a blank, a tab and then the position. P has to be on the stack
  // in the first text reported.
  EXPECT_EQ(texts.front().rfind(u"P \t", 0), 0u) << StringToUtf8(texts.front());
  bool inner = false;
  for (const String& t : texts)
    if (t.rfind(u"P \t4:", 0) == 0) inner = true;
  EXPECT_TRUE(inner);
  // After P returns the stack is empty, shown as no text or a bare line end.
  EXPECT_TRUE(texts.back().empty() || texts.back() == u"\r\n");
}

}  // namespace
