// The full pipeline of the script engine: PascalScript source through the grammar
// parser to intermediate code, the program built from it, and the run; each script also
// goes the other way, through GetILCode into a fresh script object with SetILCode.
#include "adopted/script/sx_iilparser.h"

#include <gtest/gtest.h>

#include "adopted/script/iScriptingContext.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"
#include "platform/os/Threads.h"

#include <algorithm>
#include <fstream>

#include <functional>

namespace {

using nx_script_test::ScriptTest;

const String kIlGrammarDir = Utf8ToString(NX_SCRIPT_GRAMMAR_DIR);

std::string U(const String& S) { return StringToUtf8(S); }

using nx_script_test::NewPascalScript;

// The host method of the test: Twice(A) is 2 * A.
Variant HostTwice(TObject*, TsxClassRef, const String& AName, Variant& AParams) {
  if (AName == u"TWICE") return Variant(VarArrayGet(AParams, {0}).AsInteger() * 2);
  return Variant::Null();
}

// One script, its preparation, and what its globals hold after the run.
struct TScriptCase {
  const char* What;
  const char16_t* Source;
  std::vector<std::pair<const char16_t*, Variant>> Expected;
  std::function<void(TsxScript*)> Prepare;
};

// Compiles and runs directly, or through GetILCode and SetILCode on a second object.
std::unique_ptr<TsxScript> RunBothWays(const TScriptCase& ACase, bool AThroughILCode) {
  auto script = NewPascalScript();
  if (ACase.Prepare) ACase.Prepare(script.get());
  script->Lines()->SetText(ACase.Source);
  if (!AThroughILCode) {
    EXPECT_TRUE(script->Compile()) << ACase.What << ": " << U(script->ErrorMsg()) << " at " << U(script->ErrorPos());
  } else {
    auto source = NewPascalScript();
    source->Lines()->SetText(ACase.Source);
    TBytesStream il;
    EXPECT_TRUE(source->GetILCode(&il)) << ACase.What << ": " << U(source->ErrorMsg());
    il.SetPosition(0);
    EXPECT_TRUE(script->SetILCode(&il)) << ACase.What << ": " << U(script->ErrorMsg()) << " at "
                                        << U(script->ErrorPos());
  }
  script->Execute();
  return script;
}

// Compiles the source into the script directly, or through the intermediate code that a
// second script object makes of it (GetILCode) loaded with SetILCode.
bool CompileVia(TsxScript& AScript, const String& ASource, bool AThroughILCode) {
  AScript.Lines()->SetText(ASource);
  if (!AThroughILCode) return AScript.Compile();
  auto source = NewPascalScript();
  source->Lines()->SetText(ASource);
  TBytesStream il;
  if (!source->GetILCode(&il)) {
    AScript.SetErrorMsg(source->ErrorMsg());
    AScript.SetErrorPos(source->ErrorPos());
    return false;
  }
  il.SetPosition(0);
  return AScript.SetILCode(&il);
}

class Pipeline : public ScriptTest {};

// The errors a script reports through OnError: how many, the last message and position.
struct TErrorLog {
  explicit TErrorLog(TsxScript* AScript) {
    AScript->SetOnError([this](TsxScript*, const String&, const String& APos, const String& AMessage) {
      ++Reports;
      Message = AMessage;
      Position = APos;
    });
  }
  int Reports = 0;
  String Message, Position;
};

TEST_F(Pipeline, ScriptsRunTheSameDirectlyAndThroughIntermediateCode) {
  const std::vector<TScriptCase> cases = {
      {"loops",
       u"var i, sum, down: Integer; s: String;\r\n"
       u"begin\r\n"
       u"  sum := 0;\r\n"
       u"  for i := 1 to 10 do sum := sum + i;\r\n"
       u"  for i := 3 downto 1 do s := s + IntToStr(i);\r\n"
       u"  for i := 5 to 1 do down := 99;\r\n"
       u"end.",
       {{u"sum", Variant(55)}, {u"s", Variant(String(u"321"))}, {u"down", Variant(0)}},
       nullptr},
      {"string designators",
       u"var s, first, last: String; n: Integer;\r\n"
       u"begin\r\n"
       u"  s := 'Hello';\r\n"
       u"  s[1] := 'J';\r\n"
       u"  first := s[1]; last := s[Length(s)];\r\n"
       u"  s := s + ', ' + Copy('world!', 1, 5);\r\n"
       u"  n := Pos('w', s);\r\n"
       u"end.",
       {{u"s", Variant(String(u"Jello, world"))},
        {u"first", Variant(String(u"J"))},
        {u"last", Variant(String(u"o"))},
        {u"n", Variant(8)}},
       nullptr},
      {"case with ranges",
       u"function Classify(N: Integer): String;\r\n"
       u"begin\r\n"
       u"  case N of\r\n"
       u"    0: Result := 'zero';\r\n"
       u"    1..9: Result := 'digit';\r\n"
       u"    10, 20, 30: Result := 'tens';\r\n"
       u"  else\r\n"
       u"    Result := 'other'\r\n"
       u"  end;\r\n"
       u"end;\r\n"
       u"var a, b, c, d, e: String;\r\n"
       u"begin a := Classify(0); b := Classify(7); c := Classify(20); d := Classify(15); e := Classify(9) end.",
       {{u"a", Variant(String(u"zero"))},
        {u"b", Variant(String(u"digit"))},
        {u"c", Variant(String(u"tens"))},
        {u"d", Variant(String(u"other"))},
        {u"e", Variant(String(u"digit"))}},
       nullptr},
      {"while and repeat with break",
       u"var i, j, k: Integer;\r\n"
       u"begin\r\n"
       u"  i := 0;\r\n"
       u"  while True do begin i := i + 1; if i >= 6 then break; end;\r\n"
       u"  j := 0;\r\n"
       u"  repeat j := j + 2; if j > 7 then break until j > 100;\r\n"
       u"  k := 0;\r\n"
       u"  repeat k := k + 1 until k = 3;\r\n"
       u"end.",
       {{u"i", Variant(6)}, {u"j", Variant(8)}, {u"k", Variant(3)}},
       nullptr},
      {"functions with default arguments",
       u"function Add(A: Integer; B: Integer = 10): Integer;\r\n"
       u"begin Result := A + B; end;\r\n"
       u"var x, y: Integer;\r\n"
       u"begin x := Add(1); y := Add(1, 2) end.",
       {{u"x", Variant(11)}, {u"y", Variant(3)}},
       nullptr},
      {"host method",
       u"var r: Integer;\r\nbegin r := Twice(21) + Twice(Twice(1)); end.",
       {{u"r", Variant(46)}},
       [](TsxScript* s) { s->AddMethod(u"function Twice(A: Integer): Integer", TsxCallMethodEvent(&HostTwice)); }},
      {"variables set by the host",
       u"var r: Variant;\r\nbegin r := X * 2; X := X + 1; end.",
       {{u"r", Variant(10)}, {u"X", Variant(6)}},
       [](TsxScript* s) { s->SetVariables(u"X", Variant(5)); }},
      {"constants, arrays, sets and with-free procedures",
       u"const Limit = 4;\r\n"
       u"var a: array[0..3] of Integer; i, sum: Integer; inSet, notIn: Boolean;\r\n"
       u"procedure Fill(var Target: Integer; Value: Integer);\r\n"
       u"begin Target := Value * Limit; end;\r\n"
       u"begin\r\n"
       u"  for i := 0 to Limit - 1 do a[i] := i * i;\r\n"
       u"  sum := 0; for i := 0 to 3 do sum := sum + a[i];\r\n"
       u"  inSet := 5 in [1, 3..6]; notIn := 2 in [1, 3..6];\r\n"
       u"  Fill(i, 3);\r\n"
       u"end.",
       {{u"sum", Variant(14)}, {u"inSet", Variant(true)}, {u"notIn", Variant(false)}, {u"i", Variant(12)}},
       nullptr},
  };
  for (const TScriptCase& c : cases)
    for (bool throughIL : {false, true}) {
      std::unique_ptr<TsxScript> script = RunBothWays(c, throughIL);
      for (const auto& [name, value] : c.Expected)
        EXPECT_TRUE(VarCompareOp(script->GetVariables(name), value, TVarOp::opCmpEQ))
            << c.What << (throughIL ? " (intermediate code) " : " ") << U(name) << " = "
            << U(script->GetVariables(name).AsString());
    }
}

TEST_F(Pipeline, EvaluateAndModify) {
  auto script = NewPascalScript();
  EXPECT_EQ(script->Evaluate(u"1 + 2 * 3").AsInteger(), 7);
  EXPECT_EQ(script->Evaluate(u"(1 + 2) * 3 - 10 div 3").AsInteger(), 6);
  EXPECT_DOUBLE_EQ(script->Evaluate(u"7 / 2").AsDouble(), 3.5);
  EXPECT_EQ(script->Evaluate(u"'a' + 'b'").AsString(), u"ab");
  EXPECT_FALSE(script->EvaluteRiseError());
  EXPECT_EQ(script->Evaluate(u"1 +").AsString(), u"Expression expected");
  EXPECT_TRUE(script->EvaluteRiseError());
  script->SetSyntaxType(u"Unknown");
  EXPECT_TRUE(script->Evaluate(u"1").IsNull());

  script = NewPascalScript();
  script->SetVariables(u"X", Variant(5));
  EXPECT_EQ(script->Modify(u"X", u"X * 3").AsInteger(), 15);
  EXPECT_EQ(script->GetVariables(u"X").AsInteger(), 15);
  EXPECT_EQ(script->Modify(u"X", u"'text'").AsString(), u"text");
  EXPECT_EQ(script->Modify(u"X", u"1 +").AsString(), u"Expression expected");
}

// Positions are those the intermediate code carries: a name or literal is placed after
// its last character, a syntax error where the missing part should start.
TEST_F(Pipeline, CompileErrorsCarryTheirMessageAndPosition) {
  struct TErrorCase {
    const char16_t* Source;
    const char16_t* Message;
    const char16_t* Pos;
  };
  const TErrorCase cases[] = {
      {u"begin x := ; end.", u"Expression expected", u"1:12"},
      {u"begin\r\n  if 1 = 1 x := 2;\r\nend.", u"'THEN' expected", u"2:12"},
      {u"var i: Integer;\r\nbegin\r\n  i := 'text';\r\nend.", u"Incompatible types: 'Integer', 'String'", u"3:14"},
      {u"var s: String;\r\nbegin s := 1 + 'a'; end.", u"Incompatible types", u"2:15"},
      {u"begin y := 1; end.", u"Undeclared identifier: 'y'", u"1:8"},
      {u"var a: Integer; a: String;\r\nbegin end.", u"Identifier redeclared: 'a'", u"1:18"},
      {u"function F(A: Integer): Integer; begin end;\r\nbegin F(1, 2); end.", u"Too many actual parameters", u"2:8"},
      {u"function F(A: Integer): Integer; begin end;\r\nbegin F; end.", u"Not enough actual parameters", u"2:8"},
      {u"var s: String;\r\nbegin s.Foo := 1; end.", u"Strings doesn't have properties or methods", u"2:12"},
      {u"var i: TNoSuchType;\r\nbegin end.", u"Unknown type: 'TNoSuchType'", u"1:19"},
      {u"begin end", u"'.' expected", u"2:1"},
  };
  for (const TErrorCase& c : cases)
    for (bool throughIL : {false, true}) {
      auto script = NewPascalScript();
      EXPECT_FALSE(CompileVia(*script, c.Source, throughIL)) << U(c.Source);
      EXPECT_EQ(script->ErrorMsg(), c.Message) << U(c.Source) << (throughIL ? " (intermediate code)" : "");
      EXPECT_EQ(script->ErrorPos(), c.Pos) << U(c.Source) << (throughIL ? " (intermediate code)" : "");
    }
}

// A host class for designators: TBox with a property, an indexed property, a method
// with an optional parameter and no default property; TBoxList below it with one.
const TsxHostClass kBoxBase{u"TObject", nullptr, nullptr};
const TsxHostClass kBoxHost{u"TBox", &kBoxBase, nullptr};
const TsxHostClass kBoxListHost{u"TBoxList", &kBoxHost, nullptr};

void RegisterBoxes(TsxScript* AScript, std::vector<String>* ACalls) {
  AScript->AddClass(&kBoxBase, String());
  TsxClassVariable* box = AScript->AddClass(&kBoxHost, u"TObject");
  auto record = [ACalls](TObject*, TsxClassRef, const String& AName, Variant& AParams) {
    String call = AName;
    for (Integer i = 0; AParams.IsArray() && i <= VarArrayHighBound(AParams, 1); ++i)
      call += u" " + VarArrayGet(AParams, {i}).AsString();
    ACalls->push_back(call);
    return Variant(1);
  };
  box->AddProperty(u"Size", u"Integer", [ACalls](TObject*, TsxClassRef, const String& AName) {
    ACalls->push_back(AName);
    return Variant(3);
  });
  box->AddIndexProperty(u"Items", u"Integer", u"Integer", TsxCallMethodEvent(record), true);
  box->AddMethod(u"function Scale(F: Integer; G: Integer = 7): Integer", TsxCallMethodEvent(record));
  TsxClassVariable* list = AScript->AddClass(&kBoxListHost, u"TBox");
  list->AddDefaultProperty(u"Cells", u"Integer", u"Integer", TsxCallMethodEvent(record), true);
}

// Designators over objects: what resolves at compile time, what is refused and with
// which message, and what is left to late binding.
TEST_F(Pipeline, DesignatorsOverObjects) {
  const std::pair<const char16_t*, const char16_t*> kRefused[] = {
      {u"var i: Integer;\r\nbegin i.Foo := 1; end.", u"Array type required"},
      {u"var b: TBox; v: Variant;\r\nbegin v := b[1]; end.", u"Class TBox does not have a default property"},
      {u"var b: TBox;\r\nbegin b.Nope := 1; end.", u"Undeclared identifier: 'Nope'"},
      {u"var b: TBox; v: Variant;\r\nbegin v := b.Items; end.", u"Not enough actual parameters"},
      {u"var b: TBox; v: Variant;\r\nbegin v := b.Items.Size; end.", u"Index required"},
      {u"function F: Variant; begin end;\r\nvar v: Variant;\r\nbegin v := F.Size; end.",
       u"Function with variant result must be assigned to local variable"},
      {u"var b: TBox; v: Variant;\r\nbegin v := b.Scale; end.", u"Not enough actual parameters"},
      {u"var b: TBox; v: Variant;\r\nbegin v := b.Scale(1, 2, 3); end.", u"Too many actual parameters"},
  };
  std::vector<String> calls;
  for (const auto& [source, message] : kRefused) {
    auto script = NewPascalScript();
    RegisterBoxes(script.get(), &calls);
    EXPECT_FALSE(CompileVia(*script, source, false)) << U(source);
    EXPECT_EQ(script->ErrorMsg(), message) << U(source);
    EXPECT_EQ(script->ErrorPos().substr(0, 2), source[0] == u'f' ? u"3:" : u"2:") << U(source);
  }
  // Resolved: a property, an indexed property taking "[", a default property, a missing
  // optional argument filled in with its default (nil objects reach the host as nil).
  auto script = NewPascalScript();
  RegisterBoxes(script.get(), &calls);
  ASSERT_TRUE(CompileVia(*script,
                         u"var b: TBox; l: TBoxList; v: Variant;\r\n"
                         u"begin v := b.Size; v := b.Items[4]; v := l[5]; v := b.Scale(2); v := l.Size; end.",
                         false))
      << U(script->ErrorMsg());
  calls.clear();
  script->Execute();
  EXPECT_EQ(calls, (std::vector<String>{u"SIZE", u"ITEMS.GET 4", u"CELLS.GET 5", u"SCALE 2 7", u"SIZE"}));
  // A member unknown at compile time on a nil object: refused, unless the script binds
  // classes late; then the designator is bound at its first evaluation.
  const char16_t* const kLate = u"var b: TBox; v: Variant;\r\nbegin v := b.Later; end.";
  script = NewPascalScript();
  RegisterBoxes(script.get(), &calls);
  EXPECT_FALSE(CompileVia(*script, kLate, false));
  EXPECT_EQ(script->ErrorMsg(), u"Undeclared identifier: 'Later'");
  script = NewPascalScript();
  RegisterBoxes(script.get(), &calls);
  script->SetUseClassLateBinding(true);
  ASSERT_TRUE(CompileVia(*script, kLate, false)) << U(script->ErrorMsg());
  EXPECT_TRUE(nx_test::RaisesWithPart<Exception>([&] { script->Execute(); }, "Undeclared identifier: 'Later'"));
}

// The default property of a class is the member that stands for it now: a member of the
// same name registered again takes its place, a descendant sees its ancestor's current
// one, and a class whose ancestor has gone has none.
const TsxHostClass kSubListHost{u"TSubList", &kBoxListHost, nullptr};

TEST_F(Pipeline, TheDefaultPropertyIsAlwaysALiveMember) {
  std::vector<String> calls;
  auto again = [&calls](TObject*, TsxClassRef, const String& AName, Variant& AParams) {
    calls.push_back(u"again " + AName + u" " + VarArrayGet(AParams, {0}).AsString());
    return Variant(2);
  };
  const char16_t* const kSource =
      u"var l: TBoxList; s: TSubList; a, b: Variant;\r\nbegin a := l[5]; b := s[6]; end.";
  // Cells registered again as a plain indexed property, on the class and on its descendant's
  // ancestor alike.
  for (bool asDefault : {false, true}) {
    SCOPED_TRACE(asDefault ? "again as the default property" : "again as an indexed property");
    auto script = NewPascalScript();
    RegisterBoxes(script.get(), &calls);
    script->AddClass(&kSubListHost, u"TBoxList");
    TsxClassVariable* list = script->FindClass(u"TBoxList");
    ASSERT_NE(list, nullptr);
    if (asDefault)
      list->AddDefaultProperty(u"Cells", u"Integer", u"Integer", TsxCallMethodEvent(again), true);
    else
      list->AddIndexProperty(u"Cells", u"Integer", u"Integer", TsxCallMethodEvent(again), true);
    ASSERT_TRUE(CompileVia(*script, kSource, false)) << U(script->ErrorMsg());
    calls.clear();
    script->Execute();
    EXPECT_EQ(calls, (std::vector<String>{u"again CELLS.GET 5", u"again CELLS.GET 6"}));
    EXPECT_EQ(script->GetVariables(u"b").AsInteger(), 2);
  }
  // The ancestor taken out of the script and freed: the descendant has no default property.
  auto script = NewPascalScript();
  RegisterBoxes(script.get(), &calls);
  script->AddClass(&kSubListHost, u"TBoxList");
  TsxClassVariable* list = script->FindClass(u"TBoxList");
  script->Remove(list);
  delete list;
  EXPECT_FALSE(CompileVia(*script, u"var s: TSubList; v: Variant;\r\nbegin v := s[6]; end.", false));
  EXPECT_EQ(script->ErrorMsg(), u"Class TSubList does not have a default property");
}

// Members registered again after a script was compiled: the compiled statements go on with
// the members they were built with, statements compiled afterwards get the new ones.
TEST_F(Pipeline, MembersRegisteredAgainLeaveCompiledScriptsWhole) {
  std::vector<String> calls;
  const char16_t* const kSource = u"var b: TBox; l: TBoxList; v: Variant;\r\nbegin v := b.Size; v := b.Items[1]; v := l[2]; end.";
  auto script = NewPascalScript();
  RegisterBoxes(script.get(), &calls);
  ASSERT_TRUE(CompileVia(*script, kSource, false)) << U(script->ErrorMsg());
  auto again = [&calls](TObject*, TsxClassRef, const String& AName, Variant&) {
    calls.push_back(u"again " + AName);
    return Variant(2);
  };
  TsxClassVariable* box = script->FindClass(u"TBox");
  box->AddProperty(u"Size", u"Integer", [&calls](TObject*, TsxClassRef, const String& AName) {
    calls.push_back(u"again " + AName);
    return Variant(4);
  });
  box->AddIndexProperty(u"Items", u"Integer", u"Integer", TsxCallMethodEvent(again), true);
  script->FindClass(u"TBoxList")->AddDefaultProperty(u"Cells", u"Integer", u"Integer", TsxCallMethodEvent(again), true);
  calls.clear();
  script->Execute();
  EXPECT_EQ(calls, (std::vector<String>{u"SIZE", u"ITEMS.GET 1", u"CELLS.GET 2"}));
  ASSERT_TRUE(CompileVia(*script,
                         u"var b2: TBox; l2: TBoxList; w: Variant;\r\nbegin w := b2.Size; w := b2.Items[1]; w := l2[2]; end.",
                         false))
      << U(script->ErrorMsg());
  calls.clear();
  script->Execute();
  // The second text is added to the main program: the statements of the first run as before.
  EXPECT_EQ(calls, (std::vector<String>{u"SIZE", u"ITEMS.GET 1", u"CELLS.GET 2", u"again SIZE", u"again ITEMS.GET",
                                        u"again CELLS.GET"}));
}

// Constants keep their value: neither a script (whole, one character, as a loop counter)
// nor the host's SetVariables changes them, and they read as before.
// The name lists given to the registration of enumerations, sets and indexed properties
// are comma text: a blank splits an unquoted name as a comma does, a quoted name stands
// whole, and a value's number is its place in the list.
TEST_F(Pipeline, RegisteredNameListsAreCommaText) {
  struct TEnumCase {
    const char* What;
    std::function<void(TsxScript*)> Register;
    std::vector<std::pair<String, Integer>> Values;
  };
  const TEnumCase cases[] = {
      {"enumeration", [](TsxScript* s) { s->AddEnum(u"TK1", u"Dark Red, Navy"); },
       {{u"Dark", 0}, {u"Red", 1}, {u"Navy", 2}}},
      {"set", [](TsxScript* s) { s->AddEnumSet(u"TK2", u" \"Sea\",Green\tLime "); },
       {{u"Sea", 0}, {u"Green", 1}, {u"Lime", 2}}},
      {"empty place", [](TsxScript* s) { s->AddEnum(u"TK3", u"First,,Third"); }, {{u"First", 0}, {u"Third", 2}}},
  };
  for (const TEnumCase& c : cases) {
    auto script = NewPascalScript();
    c.Register(script.get());
    String vars, body;
    for (size_t i = 0; i < c.Values.size(); ++i) {
      const String v = u"v" + IntToStr(static_cast<Integer>(i));
      vars += (i ? u", " : u"") + v;
      body += v + u" := " + c.Values[i].first + u"; ";
    }
    if (!CompileVia(*script, u"var " + vars + u": Integer;\r\nbegin " + body + u"end.", false)) {
      ADD_FAILURE() << c.What << ": " << U(script->ErrorMsg());
      continue;
    }
    script->Execute();
    for (size_t i = 0; i < c.Values.size(); ++i)
      EXPECT_EQ(script->GetVariables(u"v" + IntToStr(static_cast<Integer>(i))).AsInteger(), c.Values[i].second)
          << c.What << " " << U(c.Values[i].first);
  }

  // The parameter types of an indexed property.
  std::vector<String> calls;
  auto record = [&calls](TObject*, TsxClassRef, const String& AName, Variant& AParams) {
    String call = AName;
    for (Integer i = 0; AParams.IsArray() && i <= VarArrayHighBound(AParams, 1); ++i)
      call += u" " + VarArrayGet(AParams, {i}).AsString();
    calls.push_back(call);
    return Variant(1);
  };
  auto script = NewPascalScript();
  script->AddClass(&kBoxBase, String());
  TsxClassVariable* box = script->AddClass(&kBoxHost, u"TObject");
  box->AddIndexProperty(u"Cell", u"Integer String", u"Integer", TsxCallMethodEvent(record), true);
  box->AddIndexProperty(u"Named", u"\"String\"", u"Integer", TsxCallMethodEvent(record), true);
  ASSERT_TRUE(CompileVia(*script, u"var b: TBox; v: Variant;\r\nbegin v := b.Cell[3, 'x']; v := b.Named['y']; end.",
                         false))
      << U(script->ErrorMsg());
  script->Execute();
  EXPECT_EQ(calls, (std::vector<String>{u"CELL.GET 3 x", u"NAMED.GET y"}));
}

TEST_F(Pipeline, ConstantsCannotBeChanged) {
  const char16_t* const kRefused[] = {
      u"const C = 'abc';\r\nbegin C[1] := 'X'; end.",
      u"const C = 'a';\r\nbegin C[1] := 'X'; end.",
      u"const C = 'abc';\r\nbegin C := 'X'; end.",
      u"const N = 5;\r\nbegin N := 6; end.",
      u"const N = 7;\r\nvar s: Integer;\r\nbegin for N := 1 to 3 do s := s + N; end.",
  };
  for (const char16_t* source : kRefused)
    for (bool throughIL : {false, true}) {
      auto script = NewPascalScript();
      EXPECT_FALSE(CompileVia(*script, source, throughIL)) << U(source);
      EXPECT_EQ(script->ErrorMsg(), u"Left side cannot be assigned to") << U(source);
    }
  for (bool throughIL : {false, true}) {
    auto script = NewPascalScript();
    ASSERT_TRUE(CompileVia(*script,
                           u"const C = 'abc'; K = 'k'; N = 5;\r\n"
                           u"var s, second, k2: String; n2: Integer;\r\n"
                           u"begin s := C; second := C[2]; k2 := K; n2 := N; end.",
                           throughIL))
        << U(script->ErrorMsg());
    for (const char16_t* name : {u"C", u"K", u"N"}) script->SetVariables(name, Variant(String(u"zz")));
    script->Execute();
    EXPECT_EQ(script->GetVariables(u"C").AsString(), u"abc");
    EXPECT_EQ(script->GetVariables(u"s").AsString(), u"abc");
    EXPECT_EQ(script->GetVariables(u"second").AsString(), u"b");
    EXPECT_EQ(script->GetVariables(u"K").AsString(), u"k");
    EXPECT_EQ(script->GetVariables(u"k2").AsString(), u"k");
    EXPECT_EQ(script->GetVariables(u"N").AsInteger(), 5);
    EXPECT_EQ(script->GetVariables(u"n2").AsInteger(), 5);
  }
}

// One character assigned goes into the variable's own text, not into what the host's read
// hook shows for it.
TEST_F(Pipeline, AssigningOneCharacterChangesTheStoredText) {
  for (bool throughIL : {false, true}) {
    auto script = NewPascalScript();
    bool hooking = true;
    script->SetOnGetVarValue([&hooking](const String& AName, TsxVarType, const Variant&) {
      return hooking && (AName == u"s" || AName == u"v") ? Variant(String(u"HOOK")) : Variant::Null();
    });
    ASSERT_TRUE(CompileVia(*script,
                           u"var s: String; v: Variant;\r\n"
                           u"begin s := 'abc'; v := 'abc'; s[1] := 'X'; v[3] := 'Y'; end.",
                           throughIL))
        << U(script->ErrorMsg());
    script->Execute();
    hooking = false;
    EXPECT_EQ(script->GetVariables(u"s").AsString(), u"Xbc");
    EXPECT_EQ(script->GetVariables(u"v").AsString(), u"abY");
  }
}

// An error inside try-finally reaches OnError once, from the statement that failed; an
// error raised by the finally block itself is a new one and is reported too.
TEST_F(Pipeline, AnErrorPassingTryFinallyIsReportedOnce) {
  struct TCase {
    const char16_t* Source;
    int Reports;
    const char16_t* Message;
    const char16_t* Position;
  } cases[] = {
      {u"var i: Integer;\r\nbegin\r\n  try\r\n    RaiseException('inner');\r\n  finally\r\n    i := 1;\r\n  end;\r\nend.",
       1, u"inner", u"4:5"},
      {u"procedure P;\r\nvar i: Integer;\r\nbegin\r\n  try RaiseException('deep'); finally i := 2; end;\r\nend;\r\n"
       u"var j: Integer;\r\nbegin\r\n  try\r\n    try P; finally j := 1; end;\r\n  finally\r\n    j := 2;\r\n  end;\r\nend.",
       1, u"deep", u"4:7"},
      {u"begin\r\n  try\r\n    RaiseException('first');\r\n  finally\r\n    RaiseException('second');\r\n  end;\r\nend.",
       2, u"second", u"5:5"},
  };
  for (const TCase& c : cases)
    for (bool throughIL : {false, true}) {
      auto script = NewPascalScript();
      TErrorLog errors(script.get());
      ASSERT_TRUE(CompileVia(*script, c.Source, throughIL)) << U(script->ErrorMsg());
      EXPECT_THROW(script->Execute(), Exception) << U(c.Source);
      EXPECT_EQ(errors.Reports, c.Reports) << U(c.Source);
      EXPECT_EQ(errors.Message.substr(0, std::char_traits<char16_t>::length(c.Message)), c.Message) << U(c.Source);
      EXPECT_EQ(errors.Position, c.Position) << U(c.Source);
    }
}

// Nested "with" blocks: each gets a with-variable of its own, and a name is looked for in
// the innermost block first. After the inner block the outer one's object is read again,
// which would be the inner one's had both shared a with-variable.
const TsxHostClass kLeftHost{u"TLeft", &kBoxBase, nullptr};
const TsxHostClass kRightHost{u"TRight", &kBoxBase, nullptr};

TEST_F(Pipeline, NestedWithBlocksKeepTheirOwnObjects) {
  for (bool throughIL : {false, true}) {
    SCOPED_TRACE(throughIL ? "through the intermediate code" : "compiled");
    auto script = NewPascalScript();
    script->AddClass(&kBoxBase, String());
    script->AddClass(&kLeftHost, u"TObject")->AddProperty(u"Side", u"String", [](TObject*, TsxClassRef, const String&) {
      return Variant(String(u"left"));
    });
    script->AddClass(&kRightHost, u"TObject")->AddProperty(u"Side", u"String", [](TObject*, TsxClassRef, const String&) {
      return Variant(String(u"right"));
    });
    ASSERT_TRUE(CompileVia(*script,
                           u"var l: TLeft; r: TRight; inner, outer, again: String;\r\n"
                           u"begin\r\n"
                           u"  with l do begin\r\n"
                           u"    with r do inner := Side;\r\n"
                           u"    outer := Side;\r\n"
                           u"  end;\r\n"
                           u"  with r, l do again := Side;\r\n"
                           u"end.",
                           throughIL))
        << U(script->ErrorMsg()) << " at " << U(script->ErrorPos());
    script->Execute();
    EXPECT_EQ(script->GetVariables(u"inner").AsString(), u"right");
    EXPECT_EQ(script->GetVariables(u"outer").AsString(), u"left");
    EXPECT_EQ(script->GetVariables(u"again").AsString(), u"left");
  }
}

// The parser is the scripts' compiler only while registered: without it every compile
// step fails with a message and nothing is built.
TEST_F(Pipeline, CompilingNeedsTheRegisteredParser) {
  sxILParserUnitFinalization();
  auto script = NewPascalScript();
  script->Lines()->SetText(u"var X: Integer; begin X := 1; end.");
  TBytesStream il;
  EXPECT_FALSE(script->Compile());
  EXPECT_EQ(script->ErrorMsg(), u"No script compiler is registered");
  EXPECT_FALSE(script->GetILCode(&il));
  EXPECT_FALSE(script->SetILCode(&il));
  EXPECT_EQ(il.Size(), 0);
  sxILParserUnitInitialization();
  EXPECT_TRUE(script->Compile()) << U(script->ErrorMsg());
  EXPECT_TRUE(script->ErrorMsg().empty());
}

TEST_F(Pipeline, CallFunctionWithDefaultArguments) {
  for (bool throughIL : {false, true}) {
    auto script = NewPascalScript();
    ASSERT_TRUE(CompileVia(*script,
                           u"function Add(A: Integer; B: Integer = 10): Integer;\r\n"
                           u"begin Result := A + B; end;\r\n"
                           u"var Total: Integer;\r\n"
                           u"begin end.",
                           throughIL))
        << U(script->ErrorMsg());
    EXPECT_EQ(script->CallFunction(u"Add", VarArrayOf({Variant(5)})).AsInteger(), 15);
    EXPECT_EQ(script->CallFunction(u"Add", VarArrayOf({Variant(5), Variant(1)})).AsInteger(), 6);
    EXPECT_TRUE(script->CallFunction(u"Total", VarArrayOf({})).IsNull());
    EXPECT_TRUE(script->CallFunction(u"Missing", VarArrayOf({})).IsNull());
  }
}

// CallFunction1 hands back what the script wrote to its var parameters; the values
// passed by value, an object among them, stay the caller's.
TEST_F(Pipeline, CallFunction1CopiesBackOnlyVarParameters) {
  auto script = NewPascalScript();
  ASSERT_TRUE(CompileVia(*script,
                         u"function Change(A: Integer; var B: Integer; O: Variant): Integer;\r\n"
                         u"begin A := A + 100; B := B + A; Result := A; end;\r\n"
                         u"begin end.",
                         false))
      << U(script->ErrorMsg());
  int freed = 0;
  Variant params = VarArrayOf({Variant(1), Variant(2), TARCData::New(new nx_script_test::TTracked(&freed))});
  EXPECT_EQ(script->CallFunction1(u"Change", params).AsInteger(), 101);
  EXPECT_EQ(VarArrayGet(params, {0}).AsInteger(), 1);    // by value: the caller's own
  EXPECT_EQ(VarArrayGet(params, {1}).AsInteger(), 103);  // var: what the script wrote
  EXPECT_TRUE(TARCData::IsARCData(VarArrayGet(params, {2})));
  EXPECT_EQ(freed, 0);  // the caller's reference holds the object
  params = Variant();
  EXPECT_EQ(freed, 1);
}

class TOwnScript : public TsxScript {};

// The main program runs in one frame named after the script object's class, with the
// script id as its source; the run's flags are set during it and reset after.
TEST_F(Pipeline, TheMainProgramRunsInAFrameNamedAfterItsClass) {
  RegisterLanguageGrammarFile(u"PascalScript", kIlGrammarDir + u"/PascalScript.xml");
  TOwnScript script;
  RegisterBasicLibrary(&script);
  script.SetScriptID(u"Orders");
  std::vector<String> seen;
  script.AddMethod(u"procedure Look", TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant&) {
                     TScriptingContext* c = GetScriptingContext();
                     seen.push_back(IntToStr(c->FrameStackTop()) + u" " + c->Frame(0).Func + u" " + c->Frame(0).Source +
                                    (script.IsRunning() && script.MainProg() ? u" running" : u""));
                     return Variant::Null();
                   }));
  ASSERT_TRUE(CompileVia(script, u"begin Look; end.", false)) << U(script.ErrorMsg());
  script.Execute();
  EXPECT_EQ(seen, std::vector<String>{u"0 TOwnScript.Execute Orders running"});
  EXPECT_FALSE(script.IsRunning());
  EXPECT_EQ(GetScriptingContext()->FrameStackTop(), -1);
}

// A host call-back that calls the running function again by name: the outer call finds
// its locals as it left them; an expression evaluated meanwhile sees the running
// function's locals, and the line hook does not hear of it.
TEST_F(Pipeline, CallsBackIntoARunningScript) {
  auto script = NewPascalScript();
  TsxScript* self = script.get();
  script->AddMethod(u"procedure Again(N: Integer)",
                    TsxCallMethodEvent([self](TObject*, TsxClassRef, const String&, Variant& AParams) {
                      self->CallFunction(u"F", VarArrayOf({VarArrayGet(AParams, {0})}));
                      return Variant::Null();
                    }));
  script->AddMethod(u"function Peek: Variant",
                    TsxCallMethodEvent([self](TObject*, TsxClassRef, const String&, Variant&) {
                      return self->Evaluate(u"L * 10 + N");
                    }));
  ASSERT_TRUE(CompileVia(*script,
                         u"var r, p: Integer;\r\n"
                         u"function F(N: Integer): Integer;\r\n"
                         u"var L: Integer;\r\n"
                         u"begin L := N; if N > 0 then Again(N - 1); Result := L; end;\r\n"
                         u"function G(N: Integer): Integer;\r\n"
                         u"var L: Integer;\r\n"
                         u"begin L := 7; Result := Peek; end;\r\n"
                         u"begin r := F(3); p := G(2); end.",
                         false))
      << U(script->ErrorMsg());
  std::vector<String> lines;
  script->SetOnRunLine([&](TsxScript*, const String&, const String& APos) { lines.push_back(APos); });
  script->Execute();
  EXPECT_EQ(script->GetVariables(u"r").AsInteger(), 3);
  EXPECT_EQ(script->GetVariables(u"p").AsInteger(), 72);
  // The evaluated expression's own statement (line 1 of its text) is not among the lines run.
  EXPECT_FALSE(lines.empty());
  for (const String& pos : lines) EXPECT_NE(pos.substr(0, 2), u"1:") << U(pos);
  EXPECT_EQ(script->CallFunction(u"F", VarArrayOf({Variant(4)})).AsInteger(), 4);
}

// A variable the host sets that the script does not have becomes a global Variant
// variable, read through the script's read hook like the others the host registers.
TEST_F(Pipeline, SetVariablesRegistersAMissingVariable) {
  auto script = NewPascalScript();
  script->SetOnGetVarValue([](const String& AName, TsxVarType, const Variant&) {
    return AName == u"Y" ? Variant(42) : Variant::Null();
  });
  script->SetVariables(u"X", Variant(5));
  script->SetVariables(u"Y", Variant(1));
  TsxCustomVariable* x = script->FindLocal(u"X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Typ(), fvtVariant);
  EXPECT_EQ(x->TypeName(), u"Variant");
  EXPECT_EQ(script->GetVariables(u"X").AsInteger(), 5);
  EXPECT_EQ(script->GetVariables(u"Y").AsInteger(), 42);
}

TEST_F(Pipeline, ARaisedErrorIsReportedOnceAndCaughtByExcept) {
  for (bool throughIL : {false, true}) {
    auto script = NewPascalScript();
    TErrorLog errors(script.get());
    const String source =
        u"var caught, after: String; i: Integer;\r\n"
        u"begin\r\n"
        u"  try\r\n"
        u"    for i := 1 to 3 do\r\n"
        u"      if i = 2 then RaiseException('broken ' + IntToStr(i));\r\n"
        u"  except\r\n"
        u"    caught := ExceptionMessage;\r\n"
        u"  end;\r\n"
        u"  after := 'went on';\r\n"
        u"end.";
    ASSERT_TRUE(CompileVia(*script, source, throughIL)) << U(script->ErrorMsg());
    script->Execute();
    EXPECT_EQ(errors.Reports, 1);
    EXPECT_EQ(errors.Message.substr(0, 8), u"broken 2");
    EXPECT_EQ(errors.Position, u"5:21");
    EXPECT_EQ(script->GetVariables(u"caught").AsString().substr(0, 8), u"broken 2");
    EXPECT_EQ(script->GetVariables(u"after").AsString(), u"went on");
  }
}

// The client settings with a scripting stack of five frames.
class TFiveFramesACe : public TNxUlvexClientACE {
 public:
  Integer ScriptingStackCount() override { return 5; }
};

TEST_F(Pipeline, RecursionStopsAtTheScriptingStackLimit) {
  const bool madeRoot = !RootAppContext();
  if (madeRoot) AppContextUnitInitialization();
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxUlvexClientACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TFiveFramesACe>())));
  FreeScriptingContext();
  auto script = NewPascalScript();
  bool compiled = CompileVia(*script,
                             u"var depth: Integer;\r\n"
                             u"function Deep(N: Integer): Integer;\r\n"
                             u"begin depth := N; Result := Deep(N + 1); end;\r\n"
                             u"begin Deep(1); end.",
                             true);  // through the intermediate code; the other tests go directly too
  String message = nx_test::MessageOf<EScriptingStackOverflow>([&] { script->Execute(); });
  const Integer depthOfRun = script->GetVariables(u"depth").AsInteger();
  // A recursive CallFunction is bounded by the same limit.
  String viaCall = nx_test::MessageOf<EScriptingStackOverflow>([&] { script->CallFunction(u"Deep", VarArrayOf({1})); });
  internals->UnregisterExtension(INxUlvexClientACe::IID, true);
  internals = nullptr;
  if (madeRoot) AppContextUnitFinalization();
  FreeScriptingContext();
  EXPECT_TRUE(compiled) << U(script->ErrorMsg());
  EXPECT_EQ(message.substr(0, 35), u"Scripting callstack overflow(max 5)");
  EXPECT_EQ(viaCall.substr(0, 35), u"Scripting callstack overflow(max 5)");
  EXPECT_EQ(depthOfRun, 5);  // six frames: the main program's and five calls
  EXPECT_EQ(script->GetVariables(u"depth").AsInteger(), 6);
}

TEST_F(Pipeline, ExecutableLines) {
  auto script = NewPascalScript();
  script->Lines()->SetText(
      u"var i: Integer;\r\n"
      u"begin\r\n"
      u"  i := 1;\r\n"
      u"\r\n"
      u"  if i = 1 then\r\n"
      u"    i := 2;\r\n"
      u"end.");
  ASSERT_TRUE(script->Compile()) << U(script->ErrorMsg());
  EXPECT_TRUE(script->IsExecutableLine(3));
  EXPECT_FALSE(script->IsExecutableLine(4));
  EXPECT_TRUE(script->IsExecutableLine(5));
  EXPECT_TRUE(script->IsExecutableLine(6));
  EXPECT_FALSE(script->IsExecutableLine(3, u"NeverCompiled"));
}

// A small language of its own: a list of names separated by commas, an optional
// bracketed template and the word "end".
const char16_t* const kTestGrammar =
    u"<?xml version=\"1.0\"?>\r\n"
    u"<g>\r\n"
    u" <parser><keywords><end/><uses/></keywords>\r\n"
    u"  <errors><eEnd text=\"END expected\"/></errors></parser>\r\n"
    u" <types><Whole type=\"Integer\"/></types>\r\n"
    u" <program>\r\n"
    u"  <optional><usesclause/></optional>\r\n"
    u"  <items node=\"list\"/>\r\n"
    u"  <switch/>\r\n"
    u"  <optional><char text=\"&#60;\"><rptstring/><char text=\"&#62;\"/></char></optional>\r\n"
    u"  <keyword text=\"end\" err=\"eEnd\"/>\r\n"
    u" </program>\r\n"
    u" <usesclause node=\"uses\"><keyword text=\"uses\"/><loop text=\",\"><string add=\"unit\"/></loop>"
    u"<char text=\";\"/></usesclause>\r\n"
    u" <items><optionalloop text=\",\"><ident add=\"item\"/></optionalloop></items>\r\n"
    u"</g>\r\n";

class GrammarRun : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterLanguageGrammar(u"TestLang", kTestGrammar);
  }
  void TearDown() override {
    UnregisterLanguageGrammar(u"TestLang");
    ScriptTest::TearDown();
  }
  // The intermediate code of the source as text; empty when the parse fails.
  String ILOf(TsxScript& AScript, const String& ASource) {
    AScript.Lines()->SetText(ASource);
    TBytesStream il;
    if (!AScript.GetILCode(&il)) return String();
    return Utf8ToString(std::string(reinterpret_cast<const char*>(il.Bytes().data()), static_cast<size_t>(il.Size())));
  }
  // A language of one test: registered while the guard lives.
  struct TLanguage {
    String Name;
    TLanguage(const String& AName, const String& AGrammar) : Name(AName) { RegisterLanguageGrammar(AName, AGrammar); }
    ~TLanguage() { UnregisterLanguageGrammar(Name); }
  };
  static size_t Occurrences(const String& AText, const String& APart) {
    size_t n = 0;
    for (size_t at = AText.find(APart); at != String::npos; at = AText.find(APart, at + 1)) ++n;
    return n;
  }
};

TEST_F(GrammarRun, RulesLoopsAndSeparators) {
  TsxScript script;
  script.SetSyntaxType(u"TestLang");
  String il = ILOf(script, u"a, b, c end");
  EXPECT_EQ(Occurrences(il, u"<item text="), 3u) << U(il);
  EXPECT_NE(il.find(u"<list pos=\"1:1\">"), String::npos) << U(il);
  EXPECT_NE(il.find(u"<item text=\"c\" pos=\"1:8\"/>"), String::npos) << U(il);
  EXPECT_NE(il.find(u"<Whole type=\"Integer\"/>"), String::npos) << U(il);  // the types travel along
  // A trailing separator is taken with the loop.
  EXPECT_EQ(Occurrences(ILOf(script, u"a, b, c, end"), u"<item text="), 3u);
  EXPECT_EQ(ILOf(script, u"a b"), u"");
  EXPECT_EQ(script.ErrorMsg(), u"END expected");
  EXPECT_EQ(script.ErrorPos(), u"1:3");
  // A bracketed template becomes a call of Get with the text.
  il = ILOf(script, u"a <hello [x]> end");
  EXPECT_NE(il.find(u"<node text=\"Get\""), String::npos) << U(il);
  EXPECT_NE(il.find(u"<string text=\"'hello [x]'\""), String::npos) << U(il);
}

TEST_F(GrammarRun, TheLanguageDirectiveSelectsTheGrammar) {
  auto script = NewPascalScript();  // a PascalScript object
  EXPECT_NE(ILOf(*script, u"#language TestLang\r\nx, y end"), u"");
  // Without the carriage return the rest of the text is the language name.
  TsxILParser parser(script.get());
  parser.SelectLanguage(u"PascalScript");
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { parser.MakeILScript(u"#language TestLang x end"); }),
            u"Language 'TestLang x end' not found");
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { ILOf(*script, u"#language Nope\r\nbegin end."); }),
            u"Language 'Nope' not found");
}

TEST_F(GrammarRun, UnitsAreIncludedOnceInReverseOrder) {
  TsxScript script;
  script.SetSyntaxType(u"TestLang");
  std::vector<String> asked;
  script.SetOnGetUnit([&](TsxScript*, const String& AName, String& AText) {
    asked.push_back(AName);
    AText = AName == u"first" ? u"one end" : u"two end";
  });
  String il = ILOf(script, u"uses 'first', 'second'; main end");
  EXPECT_EQ(asked, (std::vector<String>{u"second", u"first"}));
  EXPECT_EQ(Occurrences(il, u"<uses unit="), 2u) << U(il);
  size_t second = il.find(u"<uses unit=\"second\">"), first = il.find(u"<uses unit=\"first\">");
  ASSERT_NE(second, String::npos);
  ASSERT_NE(first, String::npos);
  EXPECT_LT(second, first) << U(il);
  asked.clear();
  il = ILOf(script, u"uses 'first', 'first'; main end");
  EXPECT_EQ(asked, std::vector<String>{u"first"});
  EXPECT_EQ(Occurrences(il, u"<uses unit="), 1u) << U(il);
  // A syntax error in a unit names the unit.
  script.SetOnGetUnit([](TsxScript*, const String&, String& AText) { AText = u"one two"; });
  EXPECT_EQ(ILOf(script, u"uses 'broken'; main end"), u"");
  EXPECT_EQ(script.ErrorMsg(), u"END expected");
  EXPECT_EQ(script.ErrorUnit(), u"broken");
}

// A unit that does not parse fails the script that uses it, also when its grammar has no
// message for the failure.
TEST_F(GrammarRun, AUnitThatDoesNotParseFailsTheScriptWithoutAMessageToo) {
  TLanguage language(u"Quiet",
                     u"<?xml version=\"1.0\"?><g><parser><keywords><end/><uses/></keywords></parser>"
                     u"<program><optional><usesclause/></optional><keyword text=\"end\"/></program>"
                     u"<usesclause node=\"uses\"><keyword text=\"uses\"/><loop text=\",\"><string add=\"unit\"/>"
                     u"</loop><char text=\";\"/></usesclause></g>");
  TsxScript script;
  script.SetSyntaxType(u"Quiet");
  script.SetOnGetUnit([](TsxScript*, const String& AName, String& AText) { AText = AName == u"good" ? u"end" : u"x"; });
  // The intermediate code ends with the grammar's types, an empty element when it has none.
  const String il = ILOf(script, u"uses 'good'; end");
  EXPECT_NE(il.find(u"</uses><types/></program>"), String::npos) << U(il);
  EXPECT_EQ(script.ErrorUnit(), u"");
  EXPECT_EQ(ILOf(script, u"uses 'bad'; end"), u"");
  EXPECT_EQ(script.ErrorUnit(), u"bad");
  EXPECT_EQ(script.ErrorMsg(), u"");
}

// A grammar's texts outside the ASCII letters (the words its rules demand, its messages)
// are read as they were registered; its element names travel in the ANSI code page.
TEST_F(GrammarRun, AGrammarKeepsItsSlovakTexts) {
  TLanguage language(u"Slovensky",
                     u"<?xml version=\"1.0\"?><g><parser><keywords><koniec/></keywords>"
                     u"<errors><eKoniec text=\"Očakáva sa slovo „koniec“\"/></errors></parser>"
                     u"<program><keyword text=\"začiatok\" add=\"start\" addtext=\"áno\"/>"
                     u"<keyword text=\"koniec\" err=\"eKoniec\"/></program></g>");
  TsxScript script;
  script.SetSyntaxType(u"Slovensky");
  const String il = ILOf(script, u"Začiatok koniec");
  EXPECT_NE(il.find(u"text=\"áno\""), String::npos) << U(il);
  EXPECT_EQ(ILOf(script, u"začiatok ďalej"), u"");
  EXPECT_EQ(script.ErrorMsg(), u"Očakáva sa slovo „koniec“");
  EXPECT_EQ(script.ErrorPos(), u"1:10");
}

// A uses clause that does not match includes nothing, even when another alternative then
// takes the same words.
TEST_F(GrammarRun, AUsesClauseThatDoesNotMatchIncludesNothing) {
  TLanguage language(u"Either",
                     u"<?xml version=\"1.0\"?><g><parser><keywords><end/><uses/></keywords></parser>"
                     u"<program><optionalswitch><usesclause/><sequence><keyword text=\"uses\"/>"
                     u"<string add=\"name\"/></sequence></optionalswitch><keyword text=\"end\"/></program>"
                     u"<usesclause node=\"uses\"><keyword text=\"uses\"/><loop text=\",\"><string add=\"unit\"/>"
                     u"</loop><char text=\";\"/></usesclause></g>");
  TsxScript script;
  script.SetSyntaxType(u"Either");
  std::vector<String> asked;
  script.SetOnGetUnit([&](TsxScript*, const String& AName, String& AText) {
    asked.push_back(AName);
    AText = u"end";
  });
  const String il = ILOf(script, u"uses 'a' end");
  EXPECT_NE(il, u"");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(il.find(u"<uses"), String::npos) << U(il);
  EXPECT_NE(ILOf(script, u"uses 'a'; end"), u"");
  EXPECT_EQ(asked, std::vector<String>{u"a"});
}

TEST_F(GrammarRun, UnitFilesAreReadOnlyInsideTheIncludeFolders) {
  nx_test::TTempFolder folder;
  std::ofstream(folder.Native() + "helper.pas")
      << "function Helper(A: Integer): Integer; begin Result := A * 3; end;\r\nbegin end.\r\n";
  auto script = NewPascalScript();
  script->IncludePath() = {folder.Path()};
  script->Lines()->SetText(u"uses 'helper.pas';\r\nvar r: Integer;\r\nbegin r := Helper(14); end.");
  ASSERT_TRUE(script->Compile()) << U(script->ErrorMsg());
  script->Execute();
  EXPECT_EQ(script->GetVariables(u"r").AsInteger(), 42);
  for (const char16_t* name : {u"../helper.pas", u"/etc/passwd", u"..", u"sub\\helper.pas"}) {
    auto other = NewPascalScript();
    other->IncludePath() = {folder.Path()};
    other->Lines()->SetText(String(u"uses '") + name + u"'; begin end.");
    EXPECT_EQ(nx_test::MessageOf<EFOpenError>([&] { other->Compile(); }),
              String(u"Unit name '") + name + u"' is not a plain file name");
  }
}

TEST_F(GrammarRun, BadGrammarsAndRunawaySources) {
  TLanguage language(u"Broken", u"<?xml version=\"1.0\"?><g><program><nosuchrule/></program></g>");
  TsxScript broken;
  broken.SetSyntaxType(u"Broken");
  broken.Lines()->SetText(u"x");
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { broken.Compile(); }), u"Invalid language definition");
  TsxScript unknown;
  unknown.SetSyntaxType(u"Nope");
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { unknown.Compile(); }), u"Language 'Nope' not found");

  auto deep = NewPascalScript();
  deep->Lines()->SetText(u"var x: Integer; begin x := " + String(4000, u'(') + u"1" + String(4000, u')') + u"; end.");
  EXPECT_FALSE(deep->Compile());
  EXPECT_EQ(deep->ErrorMsg(), SNestedTooDeeply);
  auto nested = NewPascalScript();
  String blocks;
  for (int i = 0; i < 700; ++i) blocks += u"begin ";
  for (int i = 0; i < 700; ++i) blocks += u"end ";
  nested->Lines()->SetText(u"begin " + blocks + u"end.");
  EXPECT_FALSE(nested->Compile());
  EXPECT_FALSE(nested->ErrorMsg().empty());
}

// The bound is the stack's as well as the rule count's: on a thread with a small stack a
// nesting well under the rule count still ends in the error, not in an overflow, and a
// plain program still compiles there.
TEST_F(GrammarRun, NestingIsBoundedByTheStackOfASmallThread) {
  struct TRun {
    String Source;
    bool Compiled = true;
    String Message;
  };
  auto compileOn = [](size_t AStack, TRun& ARun) {
    Cardinal id = 0;
    const Cardinal handle = nx_os::StartThread(
        AStack,
        [](void* AParameter) -> Integer {
          auto* run = static_cast<TRun*>(AParameter);
          auto script = NewPascalScript();
          script->Lines()->SetText(run->Source);
          run->Compiled = script->Compile();
          run->Message = script->ErrorMsg();
          return 0;
        },
        &ARun, 0, id);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(nx_os::WaitForThread(handle, 120000), nx_os::WAIT_OBJECT_0);
    nx_os::CloseThread(handle);
  };
  TRun deep;
  deep.Source = u"var x: Integer; begin x := " + String(150, u'(') + u"1" + String(150, u')') + u"; end.";
  compileOn(512 * 1024, deep);
  EXPECT_FALSE(deep.Compiled);
  EXPECT_EQ(deep.Message, SNestedTooDeeply);
  TRun plain;
  plain.Source = u"var x: Integer; begin x := ((1 + 2) * 3); end.";
  compileOn(512 * 1024, plain);
  EXPECT_TRUE(plain.Compiled) << U(plain.Message);
}

TEST_F(GrammarRun, AStepLimitEndsEveryLoop) {
  for (const char16_t* body :
       {u"while True do ;", u"repeat until False;", u"while True do try RaiseException('x') except end;"}) {
    auto script = NewPascalScript();
    script->Lines()->SetText(String(u"begin ") + body + u" end.");
    ASSERT_TRUE(script->Compile()) << U(script->ErrorMsg());
    GetScriptingContext()->SetStepLimit(1000);
    EXPECT_EQ(nx_test::MessageOf<EScriptingStepLimit>([&] { script->Execute(); }),
              u"Scripting step limit exceeded (max 1000)");
    GetScriptingContext()->SetStepLimit(0);
  }
}

// An object parameter takes the literal 0 for nil; nothing else of type Integer stands for
// an object, and checking the arguments runs neither script functions nor host methods.
TEST_F(Pipeline, AnObjectParameterTakesTheLiteralZeroAndCompilingRunsNothing) {
  static const TsxHostClass kThing{u"TThing", nullptr, nullptr};
  struct TCase {
    const char* What;
    const char16_t* Source;
    const char16_t* Message;  // empty: compiles
  };
  const TCase cases[] = {
      {"the literal 0", u"begin Use(0); end.", u""},
      {"the literal 0 in brackets", u"begin Use((0)); end.", u""},
      {"an Integer variable holding a number", u"var i: Integer;\r\nbegin i := 12345; Use(i); end.",
       u"Incompatible types: 'TThing', 'Integer'"},
      {"an Integer variable still 0", u"var i: Integer;\r\nbegin Use(i); end.",
       u"Incompatible types: 'TThing', 'Integer'"},
      {"a script function", u"function F: Integer; begin Touch; Result := 0; end;\r\nbegin Use(F); end.",
       u"Incompatible types: 'TThing', 'Integer'"},
      {"a host method", u"begin Use(Zero); end.", u"Incompatible types: 'TThing', 'Integer'"},
      {"a sum that is 0", u"begin Use(1 - 1); end.", u"Incompatible types: 'TThing', 'Integer'"},
      {"the literal 1", u"begin Use(1); end.", u"Incompatible types: 'TThing', 'Integer'"},
  };
  for (const TCase& c : cases)
    for (bool throughIL : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (throughIL ? " (intermediate code)" : ""));
      int touched = 0, zeros = 0;
      std::vector<int64_t> used;
      auto script = NewPascalScript();
      script->AddClass(&kThing, String());
      script->AddMethod(u"procedure Use(AThing: TThing)",
                        TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant& AParams) {
                          used.push_back(VarArrayGet(AParams, {0}).AsInt64());
                          return Variant::Null();
                        }));
      script->AddMethod(u"procedure Touch", TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant&) {
                          ++touched;
                          return Variant::Null();
                        }));
      script->AddMethod(u"function Zero: Integer", TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant&) {
                          ++zeros;
                          return Variant(0);
                        }));
      const bool compiled = CompileVia(*script, c.Source, throughIL);
      EXPECT_EQ(touched, 0);
      EXPECT_EQ(zeros, 0);
      EXPECT_EQ(U(script->ErrorMsg()), U(c.Message));
      EXPECT_EQ(compiled, String(c.Message).empty());
      if (!compiled) continue;
      script->Execute();
      EXPECT_EQ(used, std::vector<int64_t>{0});  // nil reaches the host
    }
}

using nx_script_test::LoadIL;

// "strcat" joins texts where "+" adds; an assignment of the form x := x strcat y keeps
// that meaning and is not turned into an add-assignment (a Variant holding a text would
// be added to the number instead).
TEST_F(Pipeline, TextJoiningIsNotAnAddAssignment) {
  auto script = NewPascalScript();
  ASSERT_TRUE(LoadIL(*script,
                     "<var><ident text=\"s\"/><type text=\"Variant\"/></var>"
                     "<var><ident text=\"n\"/><type text=\"Integer\"/></var>"
                     "<assignstmt pos=\"1:1\"><dsgn><node text=\"s\"/></dsgn><expr><string text=\"'ab'\"/></expr>"
                     "</assignstmt>"
                     "<assignstmt pos=\"2:1\"><dsgn><node text=\"s\"/></dsgn>"
                     "<expr><dsgn><node text=\"s\"/></dsgn><op text=\"strcat\"/><number text=\"5\"/></expr></assignstmt>"
                     "<assignstmt pos=\"3:1\"><dsgn><node text=\"n\"/></dsgn><expr><number text=\"1\"/></expr>"
                     "</assignstmt>"
                     "<assignstmt pos=\"4:1\"><dsgn><node text=\"n\"/></dsgn>"
                     "<expr><dsgn><node text=\"n\"/></dsgn><op text=\"strcat\"/><number text=\"2\"/></expr></assignstmt>"))
      << U(script->ErrorMsg());
  script->Execute();
  EXPECT_EQ(U(script->GetVariables(u"s").AsString()), "ab5");
  EXPECT_EQ(script->GetVariables(u"n").AsInteger(), 3);  // not a text on the left: the addition
}

// Pieces of hand-made intermediate code.
std::string ILNum(int AValue) { return "<number text=\"" + std::to_string(AValue) + "\"/>"; }
std::string ILName(const std::string& AName) { return "<dsgn><node text=\"" + AName + "\"/></dsgn>"; }
std::string ILOp(const std::string& AOp) { return "<op text=\"" + AOp + "\"/>"; }
std::string ILExpr(const std::string& AParts) { return "<expr>" + AParts + "</expr>"; }
std::string ILAssign(const std::string& AName, const std::string& AExpr) {
  return "<assignstmt pos=\"1:1\">" + ILName(AName) + ILExpr(AExpr) + "</assignstmt>";
}
std::string ILVar(const std::string& AName, const std::string& AType) {
  return "<var><ident text=\"" + AName + "\"/><type text=\"" + AType + "\"/></var>";
}

// What the builder makes of the statement and declaration elements, shown by what the
// program computes.
TEST_F(Pipeline, IntermediateCodeBuildsWhatItSays) {
  struct TCase {
    const char* What;
    std::string Program;
    std::vector<std::pair<const char16_t*, int>> Expected;
  };
  const std::string r = ILVar("r", "Integer") + ILVar("n", "Integer") + ILVar("i", "Integer");
  const std::string init5 = "<init>" + ILExpr(ILNum(5)) + "</init>";
  const std::string init4 = "<init>" + ILExpr(ILNum(4)) + "</init>";
  const TCase cases[] = {
      {"type-first: the initialiser goes to the name it follows",
       "<var><type text=\"Integer\"/><ident text=\"a\"/>" + init5 + "<ident text=\"b\"/></var>",
       {{u"a", 5}, {u"b", 0}}},
      {"name-first: the initialiser goes to every name",
       "<var><ident text=\"a\"/><ident text=\"b\"/><type text=\"Integer\"/>" + init5 + "</var>",
       {{u"a", 5}, {u"b", 5}}},
      {"return: Result, then exit",
       r + "<function><name text=\"F\"/><type text=\"Integer\"/><return>" + ILExpr(ILNum(7)) + "</return>" +
           ILAssign("Result", ILNum(9)) + "</function>" + ILAssign("r", ILName("F")),
       {{u"r", 7}}},
      {"an if with only an else branch",
       r + "<ifstmt>" + ILExpr(ILNum(0) + ILOp("=") + ILNum(1)) + "<elsestmt>" + ILAssign("r", ILNum(3)) +
           "</elsestmt></ifstmt>",
       {{u"r", 3}}},
      {"type-first parameters: only the name the initialiser follows is optional",
       r + "<function><name text=\"G\"/><type text=\"Integer\"/><parameters><var><type text=\"Integer\"/>"
           "<ident text=\"A\"/><ident text=\"B\"/>" + init4 + "</var></parameters>" +
           ILAssign("Result", ILName("A") + ILOp("*") + ILNum(10) + ILOp("+") + ILName("B")) + "</function>" +
           ILAssign("r", "<dsgn><node text=\"G\"/>" + ILExpr(ILNum(1)) + ILExpr(ILNum(2)) + "</dsgn>") +
           ILAssign("n", "<dsgn><node text=\"G\"/>" + ILExpr(ILNum(1)) + "</dsgn>"),
       {{u"r", 12}, {u"n", 14}}},
      {"name-first parameters: every name of the group is optional",
       r + "<function><name text=\"G\"/><type text=\"Integer\"/><parameters><var><ident text=\"A\"/>"
           "<ident text=\"B\"/><type text=\"Integer\"/>" + init4 + "</var></parameters>" +
           ILAssign("Result", ILName("A") + ILOp("*") + ILNum(10) + ILOp("+") + ILName("B")) + "</function>" +
           ILAssign("r", ILName("G")),
       {{u"r", 44}}},
      {"a Basic-style for with a step",
       r + "<vbforstmt><ident text=\"i\"/>" + ILExpr(ILNum(1)) + ILExpr(ILNum(10)) + ILExpr(ILNum(3)) +
           ILAssign("r", ILName("r") + ILOp("+") + ILName("i")) + "</vbforstmt>",
       {{u"r", 22}}},
      {"a C-style for",
       r + "<cppforstmt>" + ILAssign("i", ILNum(0)) + ILExpr(ILName("i") + ILOp("&#60;") + ILNum(3)) +
           ILAssign("i", ILName("i") + ILOp("+") + ILNum(1)) + ILAssign("n", ILName("n") + ILOp("+") + ILNum(1)) +
           "</cppforstmt>",
       {{u"n", 3}, {u"i", 3}}},
      {"a repeat whose condition is inverted",
       r + "<repeatstmt>" + ILAssign("n", ILName("n") + ILOp("+") + ILNum(1)) +
           ILExpr(ILName("n") + ILOp("&#60;") + ILNum(3)) + "<inverse/></repeatstmt>",
       {{u"n", 3}}},
      {"a constant",
       r + "<const><ident text=\"C\"/>" + ILExpr(ILNum(6) + ILOp("*") + ILNum(7)) + "</const>" +
           ILAssign("r", ILName("C")),
       {{u"r", 42}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto script = NewPascalScript();
    ASSERT_TRUE(LoadIL(*script, c.Program)) << U(script->ErrorMsg()) << " at " << U(script->ErrorPos());
    script->Execute();
    for (const auto& [name, value] : c.Expected) EXPECT_EQ(script->GetVariables(name).AsInteger(), value) << U(name);
  }

  // Build errors and their messages.
  const std::pair<std::string, const char16_t*> errors[] = {
      {ILVar("s", "String") + "<forstmt><ident text=\"s\"/>" + ILExpr(ILNum(1)) + ILExpr(ILNum(2)) + "</forstmt>",
       u"For loop variable must be numeric variable"},
      {"<const><ident text=\"C\"/>" + ILExpr(ILNum(1)) + "</const>" + ILAssign("C", ILNum(2)),
       u"Left side cannot be assigned to"},
      {"<const><ident text=\"C\"/>" + ILExpr(ILNum(1)) + "</const><callstmt>" + ILName("C") +
           "<modificator text=\"+\"/></callstmt>",
       u"Left side cannot be assigned to"},
      {ILVar("a", "Integer") + ILVar("a", "String"), u"Identifier redeclared: 'a'"},
      {ILVar("a", "TNoSuch"), u"Unknown type: 'TNoSuch'"},
      {ILAssign("zz", ILNum(1)), u"Undeclared identifier: 'zz'"},
  };
  for (const auto& [program, message] : errors) {
    SCOPED_TRACE(program);
    auto script = NewPascalScript();
    EXPECT_FALSE(LoadIL(*script, program));
    EXPECT_EQ(U(script->ErrorMsg()), U(message));
  }
}

// Loops over integers keep the variant rules: an Integer variable that outgrows 32 bits
// holds the Int64 sum, Int64 overflow and a text that is no number are run-time errors
// reported once at the failing statement, and mixed operands convert as before.
TEST_F(Pipeline, IntegerLoopsKeepTheVariantRulesAndTheirErrors) {
  struct TCase {
    const char* What;
    const char16_t* Source;
    std::vector<std::pair<const char16_t*, Variant>> Expected;  // after the run
    const char16_t* Message;                                  // empty: no error
    const char16_t* Position;
    std::function<void(TsxScript*)> Prepare = nullptr;
  };
  const TCase cases[] = {
      {"the loop of two statements",
       u"var i, sum: Integer;\r\n"
       u"begin\r\n"
       u"  sum := 0;\r\n"
       u"  for i := 1 to 100000 do begin\r\n"
       u"    sum := sum + i;\r\n"
       u"    if sum > 1000000000 then sum := sum - 1000000000;\r\n"
       u"  end;\r\n"
       u"end.",
       {{u"sum", Variant(int(5000050000LL % 1000000000LL))}, {u"i", Variant(100000)}},
       u"",
       u""},
      {"an Integer variable past 32 bits",
       u"var big, low, prod: Integer;\r\n"
       u"begin big := 2147483647; big := big + 1; low := -2147483647; low := low - 2;\r\n"
       u"  prod := 65536; prod := prod * 65536; end.",
       {{u"big", Variant(int64_t(2147483648))},
        {u"low", Variant(int64_t(-2147483649))},
        {u"prod", Variant(int64_t(1) << 32)}},
       u"",
       u""},
      {"mixed operands",
       u"var v: Variant; n, m: Integer; f: Extended; b, c: Boolean;\r\n"
       u"begin v := '10'; n := v + 5; f := 0.5; f := f + n; m := 7; m := m + v;\r\n"
       u"  b := n > 14.5; c := v = 10; end.",
       {{u"n", Variant(15)}, {u"f", Variant(15.5)}, {u"m", Variant(17)}, {u"b", Variant(true)}, {u"c", Variant(true)}},
       u"",
       u""},
      {"results past 32 bits in expressions, Variant targets and control variables",
       u"var big, sum, i: Integer; v, w: Variant; c, d: Boolean;\r\n"
       u"begin big := 2147483647; sum := big + big; v := 5; v := v * 1000000000;\r\n"
       u"  i := 0; w := 'x'; for w := 1 to 3 do i := i + w; c := big > -1; d := 3 * 4 = 12; end.",
       {{u"sum", Variant(int64_t(4294967294))},
        {u"v", Variant(int64_t(5000000000))},
        {u"w", Variant(3)},
        {u"i", Variant(6)},
        {u"c", Variant(true)},
        {u"d", Variant(true)}},
       u"",
       u""},
      {"while, repeat and if over Integers",
       u"var i, j, n: Integer;\r\n"
       u"begin i := 0; n := 0; while i < 5 do begin i := i + 1; if i <> 3 then n := n + i; end;\r\n"
       u"  j := 10; repeat j := j - 3 until j <= 0; end.",
       {{u"i", Variant(5)}, {u"n", Variant(12)}, {u"j", Variant(-2)}},
       u"",
       u""},
      {"a read hook of the host",
       u"var i, sum, bonus: Integer;\r\n"
       u"begin bonus := 1; sum := 0; for i := 1 to 3 do begin sum := sum + bonus; bonus := bonus + 1; end;\r\n"
       u"  if bonus > 99 then i := i * 10; end.",
       {{u"sum", Variant(300)}, {u"bonus", Variant(100)}, {u"i", Variant(30)}},
       u"",
       u"",
       [](TsxScript* s) {
         s->SetOnGetVarValue([](const String& AName, TsxVarType, const Variant&) {
           return SameText(AName, u"bonus") ? Variant(100) : Variant::Null();
         });
       }},
      {"Int64 overflow in a compound assignment",
       u"var a: Int64; i: Integer;\r\n"
       u"begin\r\n"
       u"  a := 1;\r\n"
       u"  for i := 1 to 62 do a := a * 2;\r\n"
       u"  a := a * 2;\r\n"
       u"end.",
       {{u"a", Variant(int64_t(1) << 62)}},
       u"Arithmetic overflow in a variant operation",
       u"5:3"},
      {"Int64 overflow in a condition",
       u"var a: Int64; hit: Integer;\r\n"
       u"begin\r\n"
       u"  a := 1; hit := 0;\r\n"
       u"  while a > 0 do begin a := a * 2; if a + a > 0 then hit := hit + 1; end;\r\n"
       u"end.",
       {{u"a", Variant(int64_t(1) << 62)}, {u"hit", Variant(61)}},
       u"Arithmetic overflow in a variant operation",
       u"4:36"},
      {"a text that is no number",
       u"var v: Variant; n: Integer;\r\n"
       u"begin\r\n"
       u"  v := 'abc'; n := 1;\r\n"
       u"  if v > n then n := 2;\r\n"
       u"end.",
       {{u"n", Variant(1)}},
       u"Could not convert variant of type (UnicodeString) into type (Double)",
       u"4:3"},
  };
  for (const TCase& c : cases)
    for (bool throughIL : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (throughIL ? " (intermediate code)" : ""));
      auto script = NewPascalScript();
      if (c.Prepare) c.Prepare(script.get());
      TErrorLog errors(script.get());
      ASSERT_TRUE(CompileVia(*script, c.Source, throughIL)) << U(script->ErrorMsg()) << " at " << U(script->ErrorPos());
      String raised;
      try {
        script->Execute();
      } catch (const Exception& e) {
        raised = e.Message();
      }
      EXPECT_EQ(U(raised), U(c.Message));
      EXPECT_EQ(errors.Reports, String(c.Message).empty() ? 0 : 1);
      EXPECT_EQ(U(errors.Message), U(c.Message));
      EXPECT_EQ(U(errors.Position), U(c.Position));
      for (const auto& [name, value] : c.Expected) {
        Variant actual = script->GetVariables(name);
        EXPECT_EQ(actual.VarType(), value.VarType()) << U(name);
        EXPECT_EQ(U(actual.AsString()), U(value.AsString())) << U(name);
      }
    }
}

}  // namespace

namespace {

// Hostile scripts: numbers at the extremes, indexes outside a string, names outside ASCII.
// Each either runs to the value the language gives or fails with an error of the engine;
// none reaches memory it should not.
TEST_F(Pipeline, HostileScriptsEndWithAValueOrAnError) {
  struct TRun {
    const char16_t* Source;
    const char16_t* Variable;  // null: the run must raise
    Variant Expected;
  } runs[] = {
      {u"var i, n: Integer;\r\nbegin for i := 2147483646 to 2147483647 do n := n + 1; end.", u"n", Variant(2)},
      {u"var i, n: Integer;\r\nbegin for i := -2147483647 downto -2147483647 - 1 do n := n + 1; end.", u"n",
       Variant(2)},
      {u"var s, c: String;\r\nbegin s := 'abc'; c := s[0]; end.", nullptr, Variant()},
      {u"var s, c: String;\r\nbegin s := 'abc'; c := s[4]; end.", nullptr, Variant()},
      {u"var s, c: String;\r\nbegin s := 'abc'; c := s[-2147483647 - 1]; end.", nullptr, Variant()},
      {u"var s, c: String;\r\nbegin s := 'abc'; c := s[2147483647]; end.", nullptr, Variant()},
      {u"var s: String;\r\nbegin s := 'abc'; s[4] := 'x'; end.", nullptr, Variant()},
      {u"var s: String;\r\nbegin s := 'abc'; s[0] := 'x'; end.", nullptr, Variant()},
      {u"var s: String;\r\nbegin s := 'abc'; s[1] := ''; end.", nullptr, Variant()},
      {u"var s: String;\r\nbegin s[1] := 'x'; end.", nullptr, Variant()},
      {u"var v: Variant; c: String;\r\nbegin v := 'abc'; c := v[2147483647]; end.", nullptr, Variant()},
      {u"var s: String;\r\nbegin s := 'abc'; s[3] := 'xyz'; end.", u"s", Variant(String(u"abx"))},
      {u"var i: Integer;\r\nbegin i := StrToInt('99999999999'); end.", nullptr, Variant()},
      {u"var v: Variant;\r\nbegin v := Abs(-2147483647 - 1); end.", u"v", Variant(int64_t{2147483648})},
      {u"var v: Int64;\r\nbegin v := Round(1.0E300); end.", nullptr, Variant()},
      {u"var v: Int64;\r\nbegin v := Trunc(-1.0E300); end.", nullptr, Variant()},
      {u"var Čas: Integer;\r\nbegin čAS := 5; end.", u"Čas", Variant(5)},
  };
  for (const TRun& r : runs) {
    auto script = NewPascalScript();
    ASSERT_TRUE(CompileVia(*script, r.Source, false)) << U(r.Source) << ": " << U(script->ErrorMsg());
    if (!r.Variable) {
      EXPECT_THROW(script->Execute(), Exception) << U(r.Source);
      continue;
    }
    EXPECT_NO_THROW(script->Execute()) << U(r.Source);
    const Variant value = script->GetVariables(r.Variable);
    EXPECT_TRUE(VarCompareOp(value, r.Expected, TVarOp::opCmpEQ)) << U(r.Source) << ": " << U(value.AsString());
  }
}

}  // namespace

namespace {

// What a hostile script must end with: the value of a variable, an error of the engine,
// or either of the two (what matters there is that nothing outside the script is touched).
enum class TEnd { Value, Raise, Either };

struct THostileRun {
  const char16_t* Source;
  TEnd End;
  const char16_t* Variable = nullptr;
  Variant Expected = Variant();
};

// Compiles (a refused compile is a sound end too, unless a value is expected) and runs
// one hostile script.
void RunHostile(const THostileRun& ARun) {
  auto script = NewPascalScript();
  script->Lines()->SetText(ARun.Source);
  bool compiled = false;
  ASSERT_NO_THROW(compiled = script->Compile()) << U(ARun.Source);
  if (!compiled) {
    EXPECT_NE(ARun.End, TEnd::Value) << U(ARun.Source) << ": " << U(script->ErrorMsg());
    return;
  }
  switch (ARun.End) {
    case TEnd::Raise:
      EXPECT_THROW(script->Execute(), Exception) << U(ARun.Source);
      break;
    case TEnd::Either:
      try {
        script->Execute();
      } catch (const Exception&) {
      }
      break;
    case TEnd::Value: {
      EXPECT_NO_THROW(script->Execute()) << U(ARun.Source);
      const Variant value = script->GetVariables(ARun.Variable);
      EXPECT_TRUE(VarCompareOp(value, ARun.Expected, TVarOp::opCmpEQ))
          << U(ARun.Source) << ": " << U(value.AsString());
      break;
    }
  }
}

// Numbers at the ends of the 64-bit range through every arithmetic road of a script: the
// operators, the in-place assignments, the loops and the library routines.
TEST_F(Pipeline, SixtyFourBitExtremesFollowTheVariantRules) {
  const THostileRun runs[] = {
      {u"var v: Variant;\r\nbegin v := 9223372036854775807; v := v + 1; end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := 9223372036854775807; v := 1 + v; end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := 9223372036854775807; v := v * 2; end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := -9223372036854775807 - 1; v := v - 1; end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := -9223372036854775807 - 1; v := -v; end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := -9223372036854775807 - 1; v := v div -1; end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := -9223372036854775807 - 1; v := v mod -1; end.", TEnd::Value, u"v",
       Variant(0)},
      {u"var v: Variant;\r\nbegin v := -2147483647 - 1; v := v div -1; end.", TEnd::Value, u"v",
       Variant(int64_t{2147483648})},
      {u"var v: Variant;\r\nbegin v := -2147483647 - 1; v := v mod -1; end.", TEnd::Value, u"v", Variant(0)},
      {u"var v: Variant;\r\nbegin v := 9223372036854775807; v := v div 0; end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := 9223372036854775807; v := v mod 0; end.", TEnd::Raise},
      {u"var v: Int64;\r\nbegin v := 9223372036854775807; v := v + 1; end.", TEnd::Raise},
      {u"var v: Int64;\r\nbegin v := 9223372036854775807; v := v * 3; end.", TEnd::Raise},
      {u"var v: Int64;\r\nbegin v := -9223372036854775807 - 1; v := v - 1; end.", TEnd::Raise},
      {u"var v: Int64;\r\nbegin v := 2; v := 9223372036854775807 * v; end.", TEnd::Raise},
      // An Integer variable keeps a result past 32 bits as a 64-bit integer.
      {u"var i: Integer;\r\nbegin i := 2147483647; i := i + 1; end.", TEnd::Value, u"i",
       Variant(int64_t{2147483648})},
      {u"var i: Integer;\r\nbegin i := -2147483647 - 1; i := i - 1; end.", TEnd::Value, u"i",
       Variant(int64_t{-2147483649})},
      {u"var i: Integer;\r\nbegin i := 65536; i := i * 65536; end.", TEnd::Value, u"i",
       Variant(int64_t{4294967296})},
      {u"var v: Variant;\r\nbegin v := 9223372036854775807; Inc(v); end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := -9223372036854775807 - 1; Dec(v, 2147483647); end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := Abs(-9223372036854775807 - 1); end.", TEnd::Raise},
      {u"var s: String;\r\nbegin s := IntToStr(-9223372036854775807 - 1); end.", TEnd::Value, u"s",
       Variant(String(u"-9223372036854775808"))},
      {u"var v: Variant;\r\nbegin v := 9223372036854775808; end.", TEnd::Value, u"v", Variant(9223372036854775808.0)},
      {u"var v: Variant;\r\nbegin v := 99999999999999999999999999999; end.", TEnd::Value, u"v", Variant(1e29)},
      {u"var v: Variant;\r\nbegin v := 1.0E400; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := 1.0E308 * 10; v := Round(v); end.", TEnd::Raise},
      {u"var v: Variant;\r\nbegin v := 9223372036854775807.0; v := Trunc(v); end.", TEnd::Raise},
      // The bounds of a for loop are cut to 32 bits, as every 64-bit integer taken as an Integer.
      {u"var i, n: Integer;\r\nbegin n := 0; for i := 0 to 9223372036854775807 do n := n + 1; end.", TEnd::Value,
       u"n", Variant(0)},
      {u"var i, n: Integer;\r\nbegin n := 0; for i := 9223372036854775807 downto 0 do n := n + 1; end.",
       TEnd::Value, u"n", Variant(0)},
      {u"var i: Integer; v: Variant;\r\nbegin for i := 1 to 1 do v := i; end.", TEnd::Value, u"v", Variant(1)},
  };
  for (const THostileRun& r : runs) RunHostile(r);
}

// Shifts by counts outside the width of the number, negative and huge ones included.
TEST_F(Pipeline, ShiftsByAnyCountStayInsideTheNumber) {
  const THostileRun runs[] = {
      {u"var v: Variant;\r\nbegin v := 1 shl 3; end.", TEnd::Value, u"v", Variant(8)},
      {u"var v: Variant;\r\nbegin v := 1 shl 32; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := 1 shl 64; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := 1 shl -1; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := 1 shl 2147483647; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := 1 shl 9223372036854775807; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := 9223372036854775807 shl 63; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := (-9223372036854775807 - 1) shr 63; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := -1 shr 64; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := -1 shr (-9223372036854775807 - 1); end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := 1.0E300 shl 1; end.", TEnd::Either},
  };
  for (const THostileRun& r : runs) RunHostile(r);
}

// Indexes outside arrays and strings, huge and inverted array bounds, sets with ordinals
// far outside 0 to 31, and texts outside ASCII.
TEST_F(Pipeline, IndexesBoundsAndSetsOutsideTheirRange) {
  const THostileRun runs[] = {
      {u"var a: array[0..3] of Integer;\r\nbegin a[4] := 1; end.", TEnd::Raise},
      {u"var a: array[0..3] of Integer;\r\nbegin a[-1] := 1; end.", TEnd::Raise},
      {u"var a: array[0..3] of Integer; v: Variant;\r\nbegin v := a[2147483647]; end.", TEnd::Raise},
      {u"var a: array[0..3] of Integer; v: Variant;\r\nbegin v := a[-9223372036854775807 - 1]; end.", TEnd::Either},
      {u"var a: array[0..3] of Integer; v: Variant;\r\nbegin a[3] := 7; v := a[3]; end.", TEnd::Value, u"v",
       Variant(7)},
      {u"var a: array[3..0] of Integer;\r\nbegin a[0] := 1; end.", TEnd::Either},
      {u"var a: array[0..2147483647] of Integer;\r\nbegin a[0] := 1; end.", TEnd::Either},
      {u"var a: array[-2147483647..2147483647] of Integer;\r\nbegin end.", TEnd::Either},
      {u"var a: array[0..9223372036854775807] of Integer;\r\nbegin end.", TEnd::Either},
      {u"var a: array[0..65535, 0..65535] of Integer;\r\nbegin end.", TEnd::Either},
      {u"var a: array[0..3, 0..3] of Integer; v: Variant;\r\nbegin a[1, 4] := 2; end.", TEnd::Raise},
      {u"var b: Boolean;\r\nbegin b := 5 in [0..2147483647]; end.", TEnd::Either},
      {u"var b: Boolean;\r\nbegin b := 5 in [-2147483647 - 1..2147483647]; end.", TEnd::Either},
      {u"var b: Boolean;\r\nbegin b := 2147483647 in [2147483647]; end.", TEnd::Either},
      {u"var b: Boolean;\r\nbegin b := -1 in [-1]; end.", TEnd::Either},
      {u"var b: Boolean;\r\nbegin b := 9223372036854775807 in [9223372036854775807]; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := [-1, 40, 9223372036854775807] + [2147483647]; end.", TEnd::Either},
      {u"var v: Variant;\r\nbegin v := [0..2147483647] * [1]; end.", TEnd::Either},
      {u"var i: Integer; n: Integer;\r\nbegin i := 2147483647; case i of 0..2147483647: n := 1; end; end.",
       TEnd::Value, u"n", Variant(1)},
      {u"var i: Integer; n: Integer;\r\nbegin i := -5; case i of -2147483647 - 1..-1: n := 1; end; end.",
       TEnd::Either},
      {u"var s: String;\r\nbegin s := Copy('abc', -2147483647 - 1, 2147483647); end.", TEnd::Either},
      {u"var s: String;\r\nbegin s := Copy('abc', 2147483647, 2147483647); end.", TEnd::Either},
      {u"var s: String;\r\nbegin s := Copy('abc', 2, -5); end.", TEnd::Either},
      {u"var c: Char;\r\nbegin c := Chr(-1); end.", TEnd::Either},
      {u"var c: Char;\r\nbegin c := Chr(1114112); end.", TEnd::Either},
      {u"var c: Char;\r\nbegin c := Chr(9223372036854775807); end.", TEnd::Either},
      {u"var i: Integer;\r\nbegin i := Ord(''); end.", TEnd::Either},
      {u"var s: String; i: Integer;\r\nbegin s := 'Čas 😀'; i := Length(s); end.", TEnd::Value, u"i", Variant(6)},
      {u"var s: String;\r\nbegin s := UpperCase('čas'); s := LowerCase('ČAS'); end.", TEnd::Either},
      {u"var s: String; c: Char;\r\nbegin s := '😀'; c := s[2]; s[1] := c; end.", TEnd::Either},
      {u"var v: Variant; c: Variant;\r\nbegin v := 'abc'; c := v[9223372036854775807]; end.", TEnd::Raise},
      {u"var v: Variant; c: Variant;\r\nbegin v := 'abc'; c := v[-9223372036854775807 - 1]; end.", TEnd::Raise},
      {u"var i: Integer;\r\nbegin i := StrToInt('-9223372036854775809'); end.", TEnd::Raise},
      {u"var i: Integer;\r\nbegin i := Pos('', ''); i := Pos('😀', 'a😀'); end.", TEnd::Either},
  };
  for (const THostileRun& r : runs) RunHostile(r);
}

}  // namespace

namespace {

// Runs a script on a thread of its own with the given stack and tells how it ended.
struct TThreadRun {
  String Source;
  bool Compiled = false;
  bool Raised = false;
  String Message;
  Variant V;  // the script's variable v after a run
};

void RunOnThread(size_t AStack, TThreadRun& ARun) {
  Cardinal id = 0;
  const Cardinal handle = nx_os::StartThread(
      AStack,
      [](void* AParameter) -> Integer {
        auto* run = static_cast<TThreadRun*>(AParameter);
        auto script = NewPascalScript();
        script->Lines()->SetText(run->Source);
        run->Compiled = script->Compile();
        run->Message = script->ErrorMsg();
        if (run->Compiled) {
          try {
            script->Execute();
          } catch (const Exception& E) {
            run->Raised = true;
            run->Message = E.Message();
          }
        }
        if (run->Compiled && !run->Raised) run->V = script->GetVariables(u"v");
        script.reset();
        FreeScriptingContext();  // a bare thread runs no per-thread clean-up
        return 0;
      },
      &ARun, 0, id);
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(nx_os::WaitForThread(handle, 120000), nx_os::WAIT_OBJECT_0);
  nx_os::CloseThread(handle);
}

// Runaway recursion, direct or through another routine, ends with an error of the engine
// whatever the stack of the thread that runs it: the frame limit on a large stack, before
// the stack runs out on a small one.
TEST_F(Pipeline, RunawayRecursionEndsWithAnErrorOnAnyStack) {
  const String sources[] = {
      u"function F(N: Integer): Integer;\r\nbegin Result := F(N + 1); end;\r\nbegin F(1); end.",
      String(u"function A(N: Integer): Integer; forward;\r\n"
      u"function B(N: Integer): Integer;\r\nbegin Result := A(N + 1) + 1; end;\r\n"
      u"function A(N: Integer): Integer;\r\nbegin Result := B(N + 1) + 1; end;\r\nbegin A(1); end."),
      String(u"procedure P(S: String);\r\nvar i: Integer;\r\nbegin for i := 1 to 2 do try P(S + 'x') finally end; end;\r\n"
      u"begin P(''); end."),
  };
  for (const size_t stack : {size_t{256} * 1024, size_t{1024} * 1024, size_t{8} * 1024 * 1024})
    for (const String& source : sources) {
      TThreadRun run;
      run.Source = source;
      RunOnThread(stack, run);
      if (!run.Compiled) continue;  // a form the grammar does not know
      EXPECT_TRUE(run.Raised) << stack << ": " << U(source);
    }
}

// A long chain of operators is one tree as deep as the chain: on a large stack it compiles
// and runs to its value; on a small one it ends with the nesting error or the stack
// error, never past the stack.
TEST_F(Pipeline, LongOperatorChainsOnASmallStack) {
  const struct {
    const char16_t* Op;
    Variant Value;
  } chains[] = {{u" + 1", Variant(2001)}, {u" * 1", Variant(1)}, {u" - 1", Variant(-1999)},
                {u" xor 0", Variant(1)}, {u" div 1", Variant(1)}};
  for (const auto& c : chains) {
    String chain;
    for (int i = 0; i < 2000; ++i) chain += c.Op;
    for (const size_t stack : {size_t{256} * 1024, size_t{32} * 1024 * 1024}) {
      TThreadRun run;
      run.Source = String(u"var v: Variant;\r\nbegin v := 1") + chain + u"; end.";
      RunOnThread(stack, run);
      if (stack > 1024 * 1024) {
        ASSERT_TRUE(run.Compiled && !run.Raised) << U(c.Op) << ": " << U(run.Message);
        EXPECT_TRUE(VarCompareOp(run.V, c.Value, TVarOp::opCmpEQ)) << U(c.Op) << ": " << U(run.V.AsString());
      } else if (!run.Compiled) {
        EXPECT_EQ(run.Message, SNestedTooDeeply) << U(c.Op);
      } else if (run.Raised) {
        EXPECT_EQ(run.Message.substr(0, 28), u"Scripting callstack overflow") << U(c.Op) << ": " << U(run.Message);
      }
    }
  }
}

}  // namespace

namespace {

// Sources no one would write: huge literals and names, control characters, half a
// surrogate pair, a language directive cut after its carriage return. Each compiles or
// fails to compile with a message; what compiles runs to an end.
TEST_F(Pipeline, HostileSourcesCompileOrFailWithAMessage) {
  const String big(1 << 17, u'x');
  const struct {
    String Source;
    bool Compiles;
  } sources[] = {
      {u"var s: String;\r\nbegin s := '" + big + u"'; end.", true},
      {u"var " + big + u": Integer;\r\nbegin " + big + u" := 1; end.", true},
      {u"var v: Variant;\r\nbegin v := " + String(1000, u'9') + u"; end.", false},  // past a double
      {u"var v: Variant;\r\nbegin v := 1." + String(100000, u'5') + u"E99999; end.", false},
      {u"var v: Variant;\r\nbegin v := $" + String(40, u'F') + u"; end.", false},
      {u"var s: String;\r\nbegin s := #" + String(30, u'9') + u"; end.", false},
      {u"var s: String;\r\nbegin s := #65#0#66; end.", true},
      {String(u"var s: String;\r\nbegin s := 'a") + u'\0' + u"b'; end.", false},
      {String(u"var s: String;\r\nbegin s := '") + u'\xD800' + u"'; end.", true},
      {String(u"var \xDC00x: Integer;\r\nbegin \xDC00x := 1; end."), true},
      {u"#language PascalScript\r", false},
      {u"#language PascalScript", false},
      {u"begin { never closed", false},
      {u"begin (* never closed", false},
      {u"begin end. trailing text", true},
      {String(), false},
  };
  for (const auto& c : sources) {
    auto script = NewPascalScript();
    script->Lines()->SetText(c.Source);
    bool compiled = false;
    ASSERT_NO_THROW(compiled = script->Compile()) << U(c.Source.substr(0, 60));
    EXPECT_EQ(compiled, c.Compiles) << U(c.Source.substr(0, 60)) << ": " << U(script->ErrorMsg().substr(0, 80));
    if (!compiled) {
      EXPECT_FALSE(script->ErrorMsg().empty() && !c.Source.empty()) << U(c.Source.substr(0, 60));
      continue;
    }
    try {
      script->Execute();
    } catch (const Exception&) {
    }
  }
  // A language the registry does not know fails the compile with its name.
  auto script = NewPascalScript();
  script->Lines()->SetText(u"#language NoSuchLanguage\r\nbegin end.");
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { script->Compile(); }), u"Language 'NoSuchLanguage' not found");
}

}  // namespace

namespace {

// The compile messages not reached by the other tables, each from the construct that
// makes it.
TEST_F(Pipeline, MoreCompileMessages) {
  const struct {
    const char16_t* Source;
    const char16_t* Message;
  } cases[] = {
      {u"var s: String;\r\nbegin for s := 1 to 2 do ; end.", u"For loop variable must be numeric variable"},
      {u"var i: Integer;\r\nbegin i[1] := 2; end.", u"Array type required"},
      {u"var b: Boolean;\r\nbegin b := b[1]; end.", u"Array type required"},
      {u"function F: Variant; begin end;\r\nvar v: Variant;\r\nbegin v := F.Foo; end.",
       u"Function with variant result must be assigned to local variable"},
      {u"const C = 1;\r\nbegin C := 2; end.", u"Left side cannot be assigned to"},
      {u"begin True := False; end.", u"Left side cannot be assigned to"},
      {u"function F: Integer; begin end;\r\nbegin F := 2; end.", u"Left side cannot be assigned to"},
  };
  for (const auto& c : cases)
    for (bool throughIL : {false, true}) {
      auto script = NewPascalScript();
      EXPECT_FALSE(CompileVia(*script, c.Source, throughIL)) << U(c.Source);
      EXPECT_EQ(script->ErrorMsg(), c.Message) << U(c.Source) << (throughIL ? " (intermediate code)" : "");
    }
}

}  // namespace

namespace {

// A script, the variable read after its runs and the value expected there.
struct TRunCase {
  const char16_t* Source;
  const char16_t* Variable;
  Variant Expected;
};

// Compiles the case both ways and runs it ARuns times, its variable m set to 0 first.
void ExpectAfterRuns(const TRunCase& ACase, int ARuns) {
  for (bool throughIL : {false, true}) {
    auto script = NewPascalScript();
    ASSERT_TRUE(CompileVia(*script, ACase.Source, throughIL)) << U(ACase.Source) << ": " << U(script->ErrorMsg());
    script->SetVariables(u"m", Variant(0));
    for (int run = 0; run < ARuns; ++run) EXPECT_NO_THROW(script->Execute()) << U(ACase.Source);
    const Variant v = script->GetVariables(ACase.Variable);
    EXPECT_TRUE(VarCompareOp(v, ACase.Expected, TVarOp::opCmpEQ)) << U(ACase.Source) << ": " << U(v.AsString());
  }
}

// Run control as scripts write it: exit through a finally block, break and continue in
// nested blocks, the exception variables of an except block (the message carries the
// scripting call stack after its own text), an error raised again in one. A finally block
// runs whole whatever jump is pending, and a jump it makes itself is kept.
TEST_F(Pipeline, RunControlThroughTheStatements) {
  const TRunCase cases[] = {
      {u"var i, n: Integer;\r\nbegin n := 0; for i := 1 to 5 do try if i = 2 then break; finally n := n + 10; "
       u"n := n + 1; end; end.",
       u"n", Variant(22)},
      {u"var i, n: Integer;\r\nbegin n := 0; for i := 1 to 3 do try continue; finally n := n + 10; n := n + 1; "
       u"end; end.",
       u"n", Variant(33)},
      {u"var i, n: Integer;\r\nbegin n := 0; i := 0; while i < 3 do begin i := i + 1; try try continue; finally "
       u"n := n + 1; n := n + 1; end; finally n := n + 10; end; n := n + 100; end; end.",
       u"n", Variant(36)},
      {u"var i, n: Integer;\r\nbegin n := 0; for i := 1 to 5 do try n := n + 1; finally if i = 2 then break; end; "
       u"n := n + 100; end.",
       u"n", Variant(102)},
      {u"var n: Integer;\r\nprocedure P; begin try n := 1; finally exit; n := 2; end; n := 3; end;\r\n"
       u"begin P; n := n + 10; end.",
       u"n", Variant(11)},
      {u"var n: Integer;\r\nprocedure P; begin try exit; finally n := n + 1; end; n := n + 100; end;\r\n"
       u"begin n := 0; P; n := n + 10; end.",
       u"n", Variant(11)},
      {u"var n: Integer;\r\nbegin n := 1; exit; n := 2; end.", u"n", Variant(1)},
      {u"var i, n: Integer;\r\nbegin i := 0; n := 0; while i < 10 do begin i := i + 1; if i = 3 then begin break; "
       u"n := 100; end; n := n + 1; end; end.",
       u"n", Variant(2)},
      {u"var i, n: Integer;\r\nbegin i := 0; n := 0; repeat i := i + 1; if i < 3 then continue; n := n + 1; "
       u"until i >= 5; end.",
       u"n", Variant(3)},
      {u"var m: String;\r\nbegin try RaiseException('boom') except m := ExceptionClassName + ':' + "
       u"Copy(ExceptionMessage, 1, 4); "
       u"end; end.",
       u"m", Variant(String(u"Exception:boom"))},
      {u"var m: String;\r\nbegin try try RaiseException('a') except RaiseException('b') end; except m := "
       u"Copy(ExceptionMessage, 1, 1); end; end.",
       u"m", Variant(String(u"b"))},
      {u"var i, n: Integer;\r\nbegin n := 0; for i := 1 to 3 do try if i = 2 then continue; n := n + 1; finally n := "
       u"n + 10; end; end.",
       u"n", Variant(32)},
      {u"var n: Integer;\r\nbegin n := 7; case n of 1..5: n := 1; 6, 7: n := 2; else n := 3; end; end.", u"n",
       Variant(2)},
      {u"var n: Integer;\r\nbegin n := 9; case n of 1..5: n := 1; 6, 7: n := 2; else n := 3; end; end.", u"n",
       Variant(3)},
  };
  for (const TRunCase& c : cases) ExpectAfterRuns(c, 1);
}

// A routine that calls itself hands back what the inner call wrote into its var argument,
// whether that argument is the caller's own local, its own var parameter or a text built up
// on the way; the caller's other locals come back as they were.
TEST_F(Pipeline, ARecursiveCallHandsBackItsVarArgument) {
  const TRunCase cases[] = {
      {u"var r: Integer;\r\nprocedure P(N: Integer; var L: Integer);\r\nvar K: Integer;\r\n"
       u"begin if N = 0 then begin L := 1; exit; end; K := 0; P(N - 1, K); L := K * 2; end;\r\n"
       u"begin P(2, r); end.",
       u"r", Variant(4)},
      {u"var r: Integer;\r\nprocedure Count(N: Integer; var C: Integer);\r\n"
       u"begin C := C + 1; if N > 0 then Count(N - 1, C); end;\r\nbegin r := 0; Count(3, r); end.",
       u"r", Variant(4)},
      {u"var s: String; r: Integer;\r\nfunction F(N: Integer; var S: String): Integer;\r\nvar Mine: Integer;\r\n"
       u"begin Mine := N; S := S + 'x'; if N > 0 then Result := F(N - 1, S) + Mine else Result := 0; end;\r\n"
       u"begin s := ''; r := F(2, s); s := s + IntToStr(r); end.",
       u"s", Variant(String(u"xxx3"))},
  };
  for (const TRunCase& c : cases) ExpectAfterRuns(c, 1);
}

// The host calls a routine again by name while it runs: CallFunction1 hands back what the
// inner call wrote into its var parameter, and the outer call goes on with its own values.
TEST_F(Pipeline, CallFunction1IntoARunningRoutine) {
  auto script = NewPascalScript();
  TsxScript* self = script.get();
  Variant inner;
  Variant innerResult;
  script->AddMethod(u"procedure Again", TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant&) {
                      inner = VarArrayOf({Variant(11), Variant(0)});
                      innerResult = self->CallFunction1(u"F", inner);
                      return Variant::Null();
                    }));
  ASSERT_TRUE(CompileVia(*script,
                         u"var r, b: Integer;\r\n"
                         u"function F(N: Integer; var B: Integer): Integer;\r\n"
                         u"begin B := N; if N = 1 then Again; Result := B * 100 + N; end;\r\n"
                         u"begin b := 0; r := F(1, b); end.",
                         false))
      << U(script->ErrorMsg());
  script->Execute();
  EXPECT_EQ(innerResult.AsInteger(), 1111);
  EXPECT_EQ(VarArrayGet(inner, {0}).AsInteger(), 11);  // by value: the host's own
  EXPECT_EQ(VarArrayGet(inner, {1}).AsInteger(), 11);  // var: what the inner call wrote
  EXPECT_EQ(script->GetVariables(u"r").AsInteger(), 101);
  EXPECT_EQ(script->GetVariables(u"b").AsInteger(), 1);
}

}  // namespace

namespace {

// A break or continue that no loop takes up ends its block, and nothing more: the next run
// of the program, and the next call of the routine, start without it.
TEST_F(Pipeline, AStrayBreakDoesNotOutliveItsRun) {
  const TRunCase cases[] = {
      {u"var m: Integer;\r\nbegin if m = 0 then begin m := 1; break; end; m := m + 10; end.", u"m", Variant(11)},
      {u"var m: Integer;\r\nbegin if m = 0 then begin m := 1; continue; end; m := m + 10; end.", u"m", Variant(11)},
      {u"var m, k: Integer;\r\nprocedure P; begin if k = 0 then begin k := 1; break; end; m := m + 10; end;\r\n"
       u"begin P; end.",
       u"m", Variant(10)},
  };
  for (const TRunCase& c : cases) ExpectAfterRuns(c, 2);
}

}  // namespace

namespace {

// Intermediate code read back from a stream is outside input: positions of any numbers,
// the extremes of the 32-bit range included, build the program or fail its compile.
TEST_F(Pipeline, IntermediateCodeWithPositionsOfAnyNumbers) {
  auto source = NewPascalScript();
  source->Lines()->SetText(u"var v: Integer;\r\nbegin v := 1 + 2; end.");
  TBytesStream il;
  ASSERT_TRUE(source->GetILCode(&il));
  const TBytes bytes = il.Bytes();
  const std::string text(bytes.begin(), bytes.end());
  ASSERT_NE(text.find("pos=\""), std::string::npos);
  for (const char* pos : {"-2147483648:2147483647", "2147483647:-2147483648", "1:2147483647", "0:0",
                          "99999999999:1", "x:y", ":", ""}) {
    std::string hostile;
    for (size_t at = 0;;) {
      const size_t found = text.find("pos", at);
      if (found == std::string::npos) {
        hostile += text.substr(at);
        break;
      }
      const size_t open = text.find('"', found);
      const size_t close = text.find('"', open + 1);
      hostile += text.substr(at, open + 1 - at) + pos;
      at = close;
    }
    TBytesStream stream(TBytes(hostile.begin(), hostile.end()));
    auto script = NewPascalScript();
    bool built = false;
    try {
      built = script->SetILCode(&stream);
    } catch (const Exception&) {
    }
    if (built) EXPECT_NO_THROW(script->Execute()) << pos;
  }
}

}  // namespace
