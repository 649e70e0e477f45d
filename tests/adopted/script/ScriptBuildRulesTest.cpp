// Building programs from source: the build errors with their positions, default
// parameters of a name-first group, the language line and the order of included units.
#include "ScriptTestSupport.h"

namespace {

using nx_script_test::operator==;

using nx_script_test::NewPascalScript;
using nx_script_test::ScriptTest;

// Feeds short Pascal programs to fresh script objects and checks what building or running them
// yields. A source goes in through Lines. Compile answers false and leaves the message, position
// and unit on the script object when a program does not build, but lets an unknown language name
// out as an exception. Globals are read with GetVariables only after Execute. The order of
// included units is judged by where their names stand in the intermediate code that GetILCode
// writes.
class ScriptBuildRules : public ScriptTest {};

TEST_F(ScriptBuildRules, BuildErrorsAndTheirLines) {
  struct Case {
    const char16_t* source;
    const char16_t* message;
    const char16_t* line;
  };
  const Case cases[] = {
      {u"var s: String;\r\nbegin\r\n  for s := 1 to 2 do ;\r\nend.", u"For loop variable must be numeric variable", u"3:"},
      {u"const c = 1;\r\nbegin\r\n  c := 2;\r\nend.", u"Left side cannot be assigned to", u"3:"},
      {u"var i: Integer;\r\nbegin\r\n  i := 'a';\r\nend.", u"Incompatible types: 'Integer', 'String'", u"3:"},
      {u"var a: Integer;\r\nvar a: String;\r\nbegin end.", u"Identifier redeclared: 'a'", u"2:"},
      {u"begin\r\n  zz := 1;\r\nend.", u"Undeclared identifier: 'zz'", u"2:"},
      {u"var a: TNope;\r\nbegin end.", u"Unknown type: 'TNope'", u"1:"},
      {u"var s: String;\r\nbegin\r\n  s.Length;\r\nend.", u"Strings doesn't have properties or methods", u"3:"},
      {u"var i: Integer;\r\nbegin\r\n  i[0] := 1;\r\nend.", u"Array type required", u"3:"},
      {u"procedure P(a: Integer);\r\nbegin end;\r\nbegin\r\n  P(1, 2);\r\nend.", u"Too many actual parameters", u"4:"},
      {u"procedure P(a: Integer);\r\nbegin end;\r\nbegin\r\n  P();\r\nend.", u"Not enough actual parameters", u"4:"},
      {u"var i: Integer;\r\nbegin\r\n  with i do ;\r\nend.", u"Class type required", u"3:"},
  };
  for (const Case& c : cases) {
    auto script = NewPascalScript();
    script->Lines()->SetText(c.source);
    EXPECT_FALSE(script->Compile()) << StringToUtf8(c.source);
    EXPECT_EQ(script->ErrorMsg(), c.message) << StringToUtf8(c.source);
    EXPECT_EQ(script->ErrorPos().rfind(c.line, 0), 0u)
        << StringToUtf8(c.source) << " at " << StringToUtf8(script->ErrorPos());
    // An error in the main program carries no unit name; the last test shows a named one.
    EXPECT_EQ(script->ErrorUnit(), u"");
  }
}

TEST_F(ScriptBuildRules, DefaultsOfANameFirstGroup) {
  auto script = NewPascalScript();
  script->Lines()->SetText(
      u"var r: Integer;\r\n"
      u"procedure P(a, b: Integer = 7);\r\n"
      u"begin\r\n"
      u"  r := r * 1000 + a * 10 + b;\r\n"
      u"end;\r\n"
      u"begin\r\n"
      u"  r := 0;\r\n"
      u"  P();\r\n"
      u"  P(1);\r\n"
      u"  P(2, 3);\r\n"
      u"end.");
  ASSERT_TRUE(script->Compile()) << StringToUtf8(script->ErrorMsg()) << StringToUtf8(script->ErrorPos());
  script->Execute();
  // Every call shifts r by three digits and adds its own: P() gives 77, P(1) gives 17, P(2, 3)
  // gives 23, so r goes 77, 77017, 77017023. The 77 proves that the default reaches a as well as
  // b.
  EXPECT_TRUE(script->GetVariables(u"r") == Variant(77 * 1000000 + 17 * 1000 + 23));
}

TEST_F(ScriptBuildRules, LanguageLine) {
  auto script = NewPascalScript();
  script->Lines()->SetText(u"#language PascalScript\r\nvar x: Integer;\r\nbegin\r\n  x := 4;\r\nend.");
  ASSERT_TRUE(script->Compile()) << StringToUtf8(script->ErrorMsg());
  script->Execute();
  EXPECT_TRUE(script->GetVariables(u"x") == Variant(4));
  auto other = NewPascalScript();
  other->Lines()->SetText(u"#LANGUAGE Klingon\r\nbegin end.");
  try {
    // The failed lookup leaves Compile as an exception, so reaching the next line is already a
    // failure.
    other->Compile();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Language 'Klingon' not found");
  }
}

TEST_F(ScriptBuildRules, IncludedUnitsOnceInReverseOrder) {
  auto il = [](const String& AUses, String* AError = nullptr, String* AUnit = nullptr) {
    auto script = NewPascalScript();
    int asked = 0;
    script->SetOnGetUnit([&asked](TsxScript*, const String& AName, String& AText) {
      ++asked;
      // The variable is named after its unit, vA or vB, so that two units do not redeclare one
      // identifier. Bad lacks the right side of an assignment and cannot build.
      AText = AName == u"Bad" ? String(u"begin x := ; end.") : u"var v" + AName + u": Integer;\r\nbegin end.";
    });
    script->Lines()->SetText(AUses + u"\r\nbegin end.");
    TMemoryStream out;
    bool ok = script->GetILCode(&out);
    if (AError) *AError = script->ErrorMsg();
    if (AUnit) *AUnit = script->ErrorUnit();
    std::string text(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
    return ok ? text : std::string();
  };
  std::string two = il(u"uses 'A', 'B';");
  ASSERT_NE(two.find("unit=\"A\""), std::string::npos);
  EXPECT_LT(two.find("unit=\"B\""), two.find("unit=\"A\""));
  std::string again = il(u"uses 'A', 'B', 'A';");
  // With A named again at the end, the order turns round: read backwards, the list gives A, then
  // B, and the first A is a repeat.
  EXPECT_LT(again.find("unit=\"A\""), again.find("unit=\"B\""));
  // The second search starts one past the first hit, so it would find another copy of A.
  EXPECT_EQ(again.find("unit=\"A\"", again.find("unit=\"A\"") + 1), std::string::npos);
  String error, unit;
  EXPECT_EQ(il(u"uses 'Bad';", &error, &unit), "");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(unit, u"Bad");
}

}  // namespace
