// Edges of the script engine that the other tables leave: the order of the registration
// checks and what a refused registration leaves, items that convert or keep their values,
// member registration by built headers, expression typing, literal and header parsing, and
// what the builder makes of declarations, defaults, with-blocks and type names.
#include "adopted/script/sx_iilparser.h"
#include "adopted/script/sx_iexpression.h"
#include "adopted/script/sx_idesignator.h"
#include "adopted/script/sx_istatements.h"
#include "adopted/script/sx_ilibrary.h"
#include "adopted/script/sx_itools.h"
#include "adopted/script/sx_ievents.h"

#include <gtest/gtest.h>

#include "tests/adopted/script/ScriptTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace script_edges {
using nx_script_test::NewTypedScript;
using nx_script_test::ScriptTest;

// Checks boundary cases of the script engine on several levels: registration on a script object,
// variables, helpers and expressions built by hand, and whole programs compiled from Pascal or
// loaded as intermediate code. Tests of programs set Lines, then call Compile before Execute and
// read the globals last. Expressions go through Finalize before their type, value or in-place
// operator is asked for. Strings pass through the conversion here so that a failed comparison
// prints readable text. The host classes and the zero handler below are shared, while script
// objects are made anew in each test.
std::string U(const String& S) { return StringToUtf8(S); }
using nx_script_test::Build;
using nx_script_test::LoadIL;
using nx_script_test::VarDesignator;
std::unique_ptr<TsxScript> Pascal() { return nx_script_test::NewPascalScript(); }

// These three descriptors all create a plain TObject, so only the registered name and the ancestor
// tell the classes apart.
const TsxHostClass kObj{u"TObject", nullptr, [] { return new TObject; }};
const TsxHostClass kFoo{u"TFoo", &kObj, [] { return new TObject; }};
const TsxHostClass kBar{u"TBar", &kObj, [] { return new TObject; }};

// Serves wherever a registration needs a handler but its result is of no interest; it ignores its
// arguments and answers the integer 0.
Variant Zero(TObject*, TsxClassRef, const String&, Variant&) { return Variant(0); }

// The registration checks in their order, refusals by the filter, and the repair of
// members registered with a type that came later.
TEST(RegistrationEdges, OrderOfChecksRefusalsAndLateTypes) {
  auto s = Pascal();
  s->AddClass(&kObj, String());
  s->AddClass(&kFoo, u"TObject");
  // A class registered before is reported before the test of its ancestor name.
  EXPECT_EQ(U(nx_test::MessageOf<ERegistrationDuplicityError>([&] { s->AddClass(&kFoo, u"TFoo"); })),
            U(u"Skriptingová trieda TFoo(TFoo) je už zaregistrovaná."));
  // A refused class gets a placeholder before its script name is tested.
  s->SetAttributeFilter([](const TsxAttributes&) { return false; });
  TsxAttributes at;
  at.push_back(std::make_unique<TScriptingAttribute>());
  TsxClassVariable* ph = nullptr;
  EXPECT_NO_THROW(ph = s->AddClass(&kBar, u"TFoo", u"TObject", std::move(at), String(), false));
  // The caller of a refused registration still gets an object to hold, but looking the class up by
  // its name finds nothing.
  ASSERT_NE(ph, nullptr);
  EXPECT_FALSE(ph->NewInstanceBeforeConstructor());
  EXPECT_EQ(s->FindAliasClass(u"TBar"), nullptr);
  // The first list was moved into the call above, so the next registration needs a list of its
  // own.
  TsxAttributes at2;
  at2.push_back(std::make_unique<TScriptingAttribute>());
  ph = s->AddClass(&kBar, u"TObject", std::move(at2), String(), true);
  EXPECT_EQ(s->FindLocal(u"TBar"), nullptr);
  TsxAttributes at3;
  at3.push_back(std::make_unique<TScriptingAttribute>());
  // A refused constant gives null, unlike a refused class, so the caller must test the result
  // before using it.
  EXPECT_EQ(s->AddConst(u"Refused", u"Integer", Variant(1), std::move(at3), String()), nullptr);
  EXPECT_EQ(s->FindLocal(u"Refused"), nullptr);
  // Takes the filter away so that it plays no part in the registrations that follow.
  s->SetAttributeFilter(nullptr);

  // The default property comes from the ancestor.
  TsxClassVariable* foo = s->FindClass(u"TFoo");
  // The property is added to TObject after TFoo was registered, so TFoo cannot be answering from a
  // copy taken at its own registration.
  s->FindClass(u"TObject")->AddDefaultProperty(u"Items", u"Integer", u"String", TsxCallMethodEvent(&Zero));
  EXPECT_EQ(foo->DefProperty(), s->FindClass(u"TObject")->DefProperty());

  // A member registered with a type that comes later takes its code on the check.
  foo->AddProperty(u"Later", u"TNotYet", [](TObject*, TsxClassRef, const String&) { return Variant(1); });
  // An unknown type name does not stop the registration; the member just carries the unknown code
  // until the check runs.
  EXPECT_EQ(foo->Find(u"Later")->Typ(), fvtUnknown);
  // As long as the type is missing, the check throws. It has to run after the last type is added,
  // and running it again with nothing left to repair does no harm.
  EXPECT_THROW(s->CheckUnRegisteredTypes(), ETypeRegistrationError);
  s->AddType(u"TNotYet", fvtInt);
  EXPECT_NO_THROW(s->CheckUnRegisteredTypes());
  EXPECT_EQ(foo->Find(u"Later")->Typ(), fvtInt);
  EXPECT_NO_THROW(s->CheckUnRegisteredTypes());

  // Registered variables take the script's read hook.
  s->SetOnGetVarValue([](const String&, TsxVarType, const Variant&) { return Variant(77); });
  s->AddVariable(u"Hooked", u"Integer", Variant(1));
  // The stored value is 1, so 77 can only come from the hook.
  EXPECT_EQ(s->GetVariables(u"Hooked").AsInteger(), 77);
  s->SetOnGetVarValue(nullptr);
  // Enumeration values are read-only; the type has a variable of the same name.
  s->AddEnum(u"TKind", u"kOne , kTwo");
  // Writing to an enumeration value is ignored without an error; the 9 is lost.
  s->SetVariables(u"kTwo", Variant(9));
  EXPECT_EQ(s->GetVariables(u"kTwo").AsInteger(), 1);
  EXPECT_EQ(s->FindLocal(u"kTwo")->TypeName(), u"TKind");
  EXPECT_EQ(s->FindLocal(u"kTwo")->Typ(), fvtEnum);
  int withName = 0;
  // Walks the items because a lookup by name returns a single one, and two are expected under
  // TKind: the type and its variable. The cast leaves out items that are not variables.
  for (Integer i = 0; i < s->Count(); ++i) {
    auto* v = dynamic_cast<TsxCustomVariable*>(s->GetItem(i));
    if (v && v->Name() == u"TKind") ++withName;
  }
  EXPECT_EQ(withName, 2);
  TsxMethodHelper* m = s->AddMethod(u"procedure Go", TsxCallMethodEvent(&Zero), u"cat", String());
  EXPECT_EQ(m->Category(), u"cat");
  // With an empty description the name taken from the header, Go, stands in for it.
  EXPECT_EQ(m->Description(), u"Go");
  TObject obj;
  TsxCustomVariable* o = s->AddObject(u"Obj", &obj);
  EXPECT_EQ(o->Typ(), fvtClass);
  EXPECT_EQ(o->TypeName(), u"TObject");
  // A script holds a host object as a 64-bit number, not as a variant type of its own.
  EXPECT_EQ(s->GetVariables(u"Obj").VarType(), varInt64);
}

// Items: a string variable takes every value, a failed conversion keeps the old one,
// a range of a set constructor reads its upper bound only when the lower one holds.
TEST(ItemEdges, ConversionsReadOnlyAndLazyRanges) {
  TsxStringVariable sv(u"S", fvtString, u"String");
  sv.SetIsReadOnly(true);
  sv.SetValue(Variant(u"x"));
  EXPECT_EQ(sv.GetValue().AsString(), u"x");  // a string variable has no read-only test
  TsxVariable iv(u"I", fvtInt, u"Integer");
  iv.SetValue(Variant(5));
  // The conversion fails before anything is stored, so the 5 set above is still there afterwards.
  EXPECT_ANY_THROW(iv.SetValue(Variant(u"abc")));
  EXPECT_EQ(iv.GetValue().AsInteger(), 5);
  TsxVariable i64(u"L", fvtInt64, u"Int64");
  // An assigned value takes the declared type: the text 5 turns into an Int64 here, and below 1
  // turns into a Boolean and 3 into a Double. Char is the exception and keeps the integer.
  i64.SetValue(Variant(u"5"));
  EXPECT_EQ(i64.GetValue().VarType(), varInt64);
  TsxVariable b(u"B", fvtBool, u"Boolean");
  b.SetValue(Variant(1));
  EXPECT_EQ(b.GetValue().VarType(), varBoolean);
  TsxVariable f(u"F", fvtFloat, u"Extended");
  f.SetValue(Variant(3));
  EXPECT_EQ(f.GetValue().VarType(), varDouble);
  TsxVariable c(u"C", fvtChar, u"Char");
  c.SetValue(Variant(3));
  EXPECT_EQ(c.GetValue().VarType(), varInteger);  // stored unchanged
  // The variable has no attributes, so index 0 is already past the end, and a negative index is
  // refused in the same way.
  EXPECT_THROW(iv.GetAttribute(0), EArgumentOutOfRangeException);
  EXPECT_THROW(iv.GetAttribute(-1), EArgumentOutOfRangeException);
  TsxPointerVariable p(u"P", fvtInt64, String());
  p.SetValue(Variant(u"I"));
  // Naming a variable does not bind the pointer to it: iv bears the name I, yet reading p gives
  // Null.
  EXPECT_TRUE(p.GetValue().IsNull());
  auto script = NewTypedScript();
  TsxProcVariable proc(u"Go", fvtInt64, String(), script.get(), false);
  EXPECT_EQ(proc.GetCallstackInfo(u"3:4"), u"Go (3:4)");
  // A procedure's pointer value is its name as text, with no position, unlike the call stack entry
  // above.
  EXPECT_EQ(proc.GetValuePointer().AsString(), u"Go");
  EXPECT_TRUE(proc.IsReadOnly());
  TsxSetExpression set(String(), fvtVariant, String());
  int reads = 0;
  auto* lo = new TsxVariable(u"lo", fvtInt, u"Integer");
  lo->SetValue(Variant(3));
  auto* hi = new TsxVariable(u"hi", fvtInt, u"Integer");
  hi->SetValue(Variant(5));
  // Counts how often the upper bound is read. The hook answers Null, and still 4 is found inside
  // the range below.
  hi->SetOnGetVarValue([&](const String&, TsxVarType, const Variant&) {
    ++reads;
    return Variant::Null();
  });
  set.AddEntry(lo);
  // The null entry marks a range: lo, null, hi means 3 to 5, not a list of two values.
  set.AddEntry(nullptr);
  set.AddEntry(hi);
  // 2 is below the lower bound 3, so the answer is known and hi is never asked. With 4 the lower
  // bound holds, and hi is read exactly once.
  EXPECT_FALSE(set.Check(Variant(2)));
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(set.Check(Variant(4)));
  EXPECT_EQ(reads, 1);
  TsxSetExpression empty(String(), fvtVariant, String());
  // An empty set holds nothing, not even the ordinal 0.
  EXPECT_FALSE(empty.Check(Variant(0)));
}

class BuilderEdges : public ScriptTest {};

// Scripts and what their globals hold after the run.
TEST_F(BuilderEdges, ResultsDefaultsAndInPlaceAssignments) {
  // The last rows put the assigned variable on either side of an operator. With x at 10, x - 1
  // gives 9 and 1 - x gives -8; as a float, 10 / 4 gives 2.5 and 5 / 2.5 gives 2. Swapped operands
  // would give 8 and 0.5.
  struct Row {
    const char* what;
    const char16_t* src;
    // Pairs of a global's name and its value as text, so one table can hold Booleans, numbers and
    // strings alike.
    std::vector<std::pair<const char16_t*, const char16_t*>> expected;
  } rows[] = {
      {"result reset", u"var x, y: Integer;\r\nfunction F(B: Boolean): Integer;\r\nbegin\r\n if B then Result := 5;\r\nend;\r\nbegin x := F(True); y := F(False); end.",
       {{u"x", u"5"}, {u"y", u"0"}}},
      {"string reset", u"var x, y: String;\r\nfunction F(B: Boolean): String;\r\nbegin\r\n if B then Result := 'a';\r\nend;\r\nbegin x := F(True); y := F(False); end.",
       {{u"x", u"a"}, {u"y", u""}}},
      {"group init", u"var a, b: Integer = 5;\r\nbegin end.", {{u"a", u"5"}, {u"b", u"5"}}},
      {"param group default", u"var r: Integer;\r\nprocedure P(A, B: Integer = 5);\r\nbegin r := A * 10 + B; end;\r\nbegin P(); end.",
       {{u"r", u"55"}}},
      {"param group default 1", u"var r: Integer;\r\nprocedure P(A, B: Integer = 5);\r\nbegin r := A * 10 + B; end;\r\nbegin P(1); end.",
       {{u"r", u"15"}}},
      {"reverse string", u"var s: String;\r\nbegin s := 'b'; s := 'a' + s; s := s + 'c'; end.", {{u"s", u"abc"}}},
      {"variant reverse", u"var v: Variant;\r\nbegin v := 'b'; v := 'a' + v; end.", {{u"v", u"ab"}}},
      {"initial values", u"var b: Boolean; s: String; e: Extended; i: Integer;\r\nbegin end.",
       {{u"b", u"False"}, {u"s", u""}, {u"e", u"0"}, {u"i", u"0"}}},
      {"x := x - 1", u"var x: Integer;\r\nbegin x := 10; x := x - 1; x := 1 - x; end.", {{u"x", u"-8"}}},
      {"float x / 2", u"var x: Extended;\r\nbegin x := 10; x := x / 4; x := 5 / x; end.", {{u"x", u"2"}}},
  };
  for (const Row& r : rows) {
    auto s = Pascal();
    s->Lines()->SetText(r.src);
    bool ok = s->Compile();
    EXPECT_TRUE(ok) << r.what << ": " << U(s->ErrorMsg()) << " at " << U(s->ErrorPos());
    // A program that did not build is not run; the loop goes on to the next row.
    if (!ok) continue;
    try {
      s->Execute();
    } catch (const Exception& e) {
      // A run-time error is charged to its own row. Left uncaught, it would end the test and hide
      // the rows after it.
      ADD_FAILURE() << r.what << ": " << U(e.Message());
      continue;
    }
    // In the two reset rows F(False) assigns no Result, so y would show the 5 or the a of the call
    // before if Result were not cleared on entry.
    for (auto [name, value] : r.expected) EXPECT_EQ(U(s->GetVariables(name).AsString()), U(value)) << r.what << " " << U(name);
  }
}

// Build errors and their messages.
TEST_F(BuilderEdges, BuildErrors) {
  struct Row {
    const char16_t* src;
    const char16_t* msg;
    const char16_t* pos;
  } rows[] = {
      {u"const C = 5;\r\nbegin\r\n  C := 6;\r\nend.", u"Left side cannot be assigned to", nullptr},
      {u"var s: String;\r\nbegin\r\n  for s := 1 to 2 do ;\r\nend.", u"For loop variable must be numeric variable", nullptr},
      {u"var b: Boolean;\r\nbegin\r\n  for b := 1 to 2 do ;\r\nend.", u"For loop variable must be numeric variable", nullptr},
      {u"var a: Integer;\r\n    a: String;\r\nbegin end.", u"Identifier redeclared: 'a'", nullptr},
      {u"var a: TNope;\r\nbegin end.", u"Unknown type: 'TNope'", nullptr},
      {u"var i: Integer;\r\nbegin\r\n  i := 1.5;\r\nend.", u"Incompatible types: 'Integer', 'Extended'", nullptr},
      {u"var i: Integer;\r\nbegin\r\n  i := 'x';\r\nend.", u"Incompatible types: 'Integer', 'String'", nullptr},
      {u"var b: Boolean;\r\nbegin\r\n  b := (1 < 2) < (2 < 3);\r\nend.", u"Incompatible types", nullptr},
      {u"var i: Integer;\r\nbegin\r\n  i := 1 div 1.5;\r\nend.", u"Incompatible types: 'Integer', 'Extended'", nullptr},
      {u"procedure P(A: Integer);\r\nbegin end;\r\nbegin\r\n  P;\r\nend.", u"Not enough actual parameters", nullptr},
      {u"procedure P(A: Integer);\r\nbegin end;\r\nbegin\r\n  P(1, 2);\r\nend.", u"Too many actual parameters", nullptr},
  };
  for (const Row& r : rows) {
    auto s = Pascal();
    s->Lines()->SetText(r.src);
    bool ok = s->Compile();
    if (String(r.msg).empty()) {
      EXPECT_TRUE(ok) << U(r.src) << " -> " << U(s->ErrorMsg());
      continue;
    }
    EXPECT_FALSE(ok) << U(r.src);
    // The message is compared in full, and the order of the type names matters: i := 1.5 names the
    // target's Integer first and the value's Extended second. Comparing two Booleans with < gives
    // the bare message without names.
    EXPECT_EQ(U(s->ErrorMsg()), U(r.msg)) << U(r.src) << " at " << U(s->ErrorPos());
  }
}

// Members built from headers: index properties of no or two parameters, the default
// property of the handler that reads from the helper, constructors; helpers called in
// ways the designator does not.
TEST(MemberEdges, BuiltHeadersAndHelpers) {
  auto s = NewTypedScript();
  s->AddClass(&kObj, String());
  TsxClassVariable* foo = s->AddClass(&kFoo, u"TObject");
  foo->AddMethod(u"function Čas: Integer", TsxCallMethodEvent(&Zero));
  EXPECT_EQ(foo->Find(u"čAS"), nullptr);  // letter case is ignored for ASCII letters only
  EXPECT_NE(foo->Find(u"ČAS"), nullptr);
  // An empty list of index types still makes an index property: the header keeps its empty
  // parentheses and the parameter count is 0.
  foo->AddIndexProperty(u"Items", String(), u"String", TsxCallMethodEvent(&Zero));
  auto* items = dynamic_cast<TsxMethodHelper*>(foo->Find(u"Items"));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(U(items->Syntax()), "function Items(): String");
  EXPECT_EQ(items->Count(), 0);
  EXPECT_TRUE(items->IndexMethod());
  EXPECT_FALSE(items->IsReadOnly());
  // The index types are split at the comma and become p0 and p1. The closing true makes the
  // property read-only; Items, registered without it, can be written.
  foo->AddIndexProperty(u"Cells", u"Integer,String", u"String", TsxCallMethodEvent(&Zero), true);
  auto* cells = dynamic_cast<TsxMethodHelper*>(foo->Find(u"Cells"));
  EXPECT_EQ(U(cells->Syntax()), "function Cells(p0: Integer; p1: String): String");
  EXPECT_TRUE(cells->IsReadOnly());
  // Parameters count from 0, so this is p1, the String.
  EXPECT_EQ(cells->GetParam(1)->Typ(), fvtString);
  // An empty type is refused only for the default property of the handler with the array.
  EXPECT_NO_THROW(foo->AddDefaultProperty(u"NewDef", u"Integer", String(),
                                          TsxCallMethodNewEvent([](TObject*, TsxClassRef, const String&, TsxMethodHelper*) { return Variant(0); }),
                                          false, TsxAttributes(), String()));
  // Only the first 37 characters are compared, which reach through the word typ; whatever follows
  // in the message is left open.
  EXPECT_EQ(U(nx_test::MessageOf<EAssertionFailed>([&] {
              foo->AddDefaultProperty(u"OldDef", u"Integer", String(), TsxCallMethodEvent(&Zero), false, TsxAttributes(), String());
            }).substr(0, 37)),
            U(String(u"Premenná \"OldDef\" nemá definovaný typ.").substr(0, 37)));
  EXPECT_THROW(foo->AddPropertyEx(u"Ex", String(), nullptr, nullptr), EAssertionFailed);
  foo->AddConstructor(u"constructor Create(AOwner: TObject)", TsxCallMethodEvent(&Zero));
  auto* ctor = dynamic_cast<TsxMethodHelper*>(foo->Find(u"Create"));
  ASSERT_NE(ctor, nullptr);
  // The header is stored rewritten: a constructor becomes a function whose result type is
  // Constructor, and its type code follows from that.
  EXPECT_EQ(U(ctor->Syntax()), "function Create(AOwner: TObject): Constructor");
  EXPECT_EQ(ctor->Typ(), fvtConstructor);
  // The prefix is the property's type, String, not TFoo, the class it is registered on.
  EXPECT_EQ(U(items->GetCallstackInfo(u"1:2")), "String.Items (1:2)");
  int calls = 0;
  foo->AddMethod(u"procedure Plain(A: Integer)", TsxCallMethodEvent([&](TObject*, TsxClassRef, const String&, Variant&) {
                   ++calls;
                   return Variant(0);
                 }));
  // Assigning to a plain method does not run its handler, so the counter stays at 0.
  foo->Find(u"Plain")->SetValue(Variant(1));
  EXPECT_EQ(calls, 0);
  TsxArrayHelper ah(String(), -1, fvtInt, u"Integer");
  // The helper offers three parameters but needs only one, so the other two may be left out of a
  // call.
  EXPECT_EQ(ah.Count(), 3);
  EXPECT_EQ(ah.GetNumberOfRequiredParams(), 1);
  foo->AddProperty(u"Flag", u"Boolean", [](TObject*, TsxClassRef, const String&) { return Variant(u"0"); });
  EXPECT_FALSE(foo->Find(u"Flag")->GetValue().AsBoolean());
  // Made without a handler, the helper can still be read and gives 0 instead of failing.
  TsxMethodHelper none(u"function N: Integer", s.get());
  EXPECT_EQ(none.GetValue().AsInteger(), 0);
}

// Expression typing and values at the edges.
TEST(ExpressionEdges, TypesBindingSetsAndOptimize) {
  auto script = NewTypedScript();
  {
    // Finalize hands a type error back as text and an empty string for success. Booleans have no
    // order here, so < between them is refused.
    auto e = Build(script.get(), {true, u"<", false}, {}, u"1:1");
    EXPECT_NE(e->Finalize(), u"");
  }
  {
    auto e = Build(script.get(), {1, u"+", int64_t(2)});
    EXPECT_EQ(e->Finalize(), u"");
    EXPECT_EQ(e->Typ(), fvtInt);  // the left operand's type
    auto e2 = Build(script.get(), {int64_t(1), u"+", 2});
    e2->Finalize();
    EXPECT_EQ(e2->Typ(), fvtInt64);
  }
  {
    auto e = Build(script.get(), {u"not", 1, u"=", 1});
    e->Finalize();
    EXPECT_FALSE(e->GetValue().AsBoolean());
  }
  // Only getting through matters for these two calls: ordinals down to the lowest 32-bit integer
  // must not break the union, and the results are not looked at.
  EXPECT_NO_FATAL_FAILURE(CFxSetOperations::Union(VarArrayOf({Variant(-1)}), Variant(0)));
  EXPECT_NO_FATAL_FAILURE(CFxSetOperations::Union(VarArrayOf({Variant(INT32_MIN)}), Variant(int64_t(-1))));
  Variant u = CFxSetOperations::Union(VarArrayOf({Variant(-1), Variant(2)}), Variant(0));
  // A high bound of 0 means one element. Of -1 and 2 only the 2 is left, and the plain 0 on the
  // other side adds no element.
  ASSERT_EQ(VarArrayHighBound(u, 1), 0);  // a negative ordinal does not survive either
  EXPECT_EQ(VarArrayGet(u, {0}).AsInteger(), 2);
  EXPECT_ANY_THROW(CFxSetOperations::Union(Variant(u"abc"), Variant(0)));
  // "in" against an array whose last element is a range marker with nothing after it.
  TsxVariable arr(u"Arr", fvtVariant, u"Variant"), x(u"X", fvtInt, u"Integer");
  arr.SetValue(VarArrayOf({Variant(5), Variant::Null()}));
  // The expression reads X and Arr anew on each GetValue, so it is finalized once and serves all
  // the arrays below.
  auto in = Build(script.get(), {u"X", u"in", u"Arr"}, {&x, &arr});
  in->Finalize();
  x.SetValue(Variant(7));
  // 7 is not 5, and the open marker after the 5 must not be taken for a range without an end.
  EXPECT_FALSE(in->GetValue().AsBoolean());
  arr.SetValue(VarArrayOf({Variant(1), Variant::Null(), Variant(5)}));
  x.SetValue(Variant(3));
  // Here the marker has a bound on both sides, so 1, Null, 5 covers 1 to 5 and takes in 3.
  EXPECT_TRUE(in->GetValue().AsBoolean());
  arr.SetValue(VarArrayOf({}));
  EXPECT_FALSE(in->GetValue().AsBoolean());
  // Optimize for variants and floats
  TsxVariable v(u"V", fvtVariant, u"Variant"), fl(u"F", fvtFloat, u"Extended");
  // These stand for the left side of an assignment. Optimize answers with the operator that can be
  // applied to that target in place, or with a blank when the expression must be computed in full.
  std::unique_ptr<TsxDesignator> dv(VarDesignator(script.get(), &v)), df(VarDesignator(script.get(), &fl));
  auto e1 = Build(script.get(), {1, u"+", u"V"}, {&v});
  e1->Finalize();
  // A variant may hold text, where + joins and the order counts: 'a' + v is not v + 'a'. With V on
  // the right there is no in-place form.
  EXPECT_EQ(e1->Optimize(dv.get()), u" ");
  auto e2 = Build(script.get(), {u"V", u"+", 1}, {&v});
  e2->Finalize();
  EXPECT_EQ(e2->Optimize(dv.get()), u"+");
  auto e3 = Build(script.get(), {2, u"*", u"F"}, {&fl});
  e3->Finalize();
  // A float product does not depend on the order, so F may stand on the right.
  EXPECT_EQ(e3->Optimize(df.get()), u"*");
  auto e4 = Build(script.get(), {2, u"/", u"F"}, {&fl});
  e4->Finalize();
  // 2 / F is not F / 2, so this division has to be computed in full.
  EXPECT_EQ(e4->Optimize(df.get()), u" ");
}

// Literals, positions and method headers of hostile texts; the registry ignores case.
TEST(TypeToolEdges, LiteralsPositionsHeadersAndSets) {
  // A lone quote is read as empty text, while an empty literal below gives Null.
  EXPECT_EQ(LiteralToVariant(u"'").AsString(), u"");
  // The number lies beyond the Int64 limit of 9223372036854775807 and falls back to a Double. The
  // next two lines sit on either side of the 32-bit limit.
  EXPECT_EQ(LiteralToVariant(u"9999999999999999999").VarType(), varDouble);
  EXPECT_EQ(LiteralToVariant(u"2147483647").VarType(), varInteger);
  EXPECT_EQ(LiteralToVariant(u"2147483648").VarType(), varInt64);
  EXPECT_EQ(LiteralToVariant(u"1.25").AsDouble(), 1.25);
  EXPECT_TRUE(LiteralToVariant(u"").IsNull());
  EXPECT_ANY_THROW(LiteralToVariant(u"1x"));
  EXPECT_ANY_THROW(PositionToPoint(u"99999999999:1"));
  EXPECT_ANY_THROW(PositionToPoint(u"abc"));
  // A missing column is an error, but a wholly empty position is allowed and gives 0. X is the
  // number after the colon.
  EXPECT_ANY_THROW(PositionToPoint(u"1:"));  EXPECT_EQ(PositionToPoint(u"7:3").X, 3); EXPECT_EQ(PositionToPoint(u"").Y, 0);
  auto script = NewTypedScript();
  for (const char16_t* h : {u"", u"function", u"function F(", u"function F(A: Integer = ", u"procedure P(A, B", u"macro",
                            u"function F(var : Integer): ", u"function F(A: Integer = -'x')"}) {
    std::unique_ptr<TsxCustomVariable> item;
    // Broken headers must not throw. The caller owns whatever item comes back, so the pointer is
    // taken over at once.
    EXPECT_NO_THROW(item.reset(ParseMethodSignature(h, script.get()))) << U(h);
  }
  // The word macro is written straight onto function and is split off as a flag; the rest is
  // parsed as a usual header.
  std::unique_ptr<TsxCustomVariable> m(ParseMethodSignature(u"macrofunction F(S: String): Integer", script.get()));
  EXPECT_TRUE(m->IsMacro());
  EXPECT_EQ(m->Typ(), fvtInt);
  std::unique_ptr<TsxCustomVariable> g(ParseMethodSignature(u"function G(A, B: Integer = 0; var C: String): Integer", script.get()));
  ASSERT_EQ(g->Count(), 3);
  // In a host header the default belongs only to the last name of the group: B is optional and A
  // is not. A procedure declared in a script differs, as there P() fills both A and B.
  EXPECT_FALSE(g->GetParam(0)->IsOptional());
  EXPECT_TRUE(g->GetParam(1)->IsOptional());
  EXPECT_TRUE(g->GetParam(2)->IsVarParam());
  // The var mark holds for its own group, so C has it and B, declared before it, does not.
  EXPECT_FALSE(g->GetParam(1)->IsVarParam());
  std::unique_ptr<TsxCustomVariable> n(ParseMethodSignature(u"function H(A: Integer = -3): Integer", script.get()));
  EXPECT_EQ(n->GetParam(0)->DefValue().AsInteger(), -3);
  RegisterLanguageGrammarFile(u"PascalScript", Utf8ToString(NX_SCRIPT_GRAMMAR_DIR) + u"/PascalScript.xml");
  EXPECT_FALSE(GetLanguageGrammar(u"pascalSCRIPT").empty());
  EXPECT_EQ(U(nx_test::MessageOf<Exception>([] { GetLanguageGrammar(u"Klingon"); })), "Language 'Klingon' not found");
  // A set type whose names string is the enumeration's name takes that enumeration in "in".
  script->AddEnum(u"TDay", u"Mon, Tue");
  auto* daysType = new TsxEnumSetVariable(u"TDays", fvtEnum, u"TDays");
  // The names string holds the name of an enumeration here, in other letter case than TDay, and is
  // still matched.
  daysType->SetNames(u"tday");
  script->Add(u"TDays", daysType);
  TsxTypeRec day{fvtEnum, u"TDay"}, days{fvtEnum, u"TDays"};
  EXPECT_TRUE(IsTypeCompatible(day, days, script.get(), opIn));
  // The match is for membership only; a single day cannot be compared with a set of days by =.
  EXPECT_FALSE(IsTypeCompatible(day, days, script.get(), opEq));
}

}  // namespace

namespace script_edges {

TEST_F(BuilderEdges, VoidAndUntypedFunctionsAndNestedWith) {
  {
    auto s = Pascal();
    // Intermediate code goes straight to the builder, which allows a function with no type element
    // at all next to one typed void.
    ASSERT_TRUE(LoadIL(*s, "<var><ident text=\"r\"/><type text=\"Variant\"/></var>"
                           "<function><name text=\"F\"/><type text=\"void\"/></function>"
                           "<function><name text=\"G\"/></function>"
                           "<assignstmt pos=\"1:1\"><dsgn><node text=\"r\"/></dsgn><expr><number text=\"1\"/></expr></assignstmt>"))
        << U(s->ErrorMsg());
    auto* f = dynamic_cast<TsxProcVariable*>(s->FindLocal(u"F"));
    auto* g = dynamic_cast<TsxProcVariable*>(s->FindLocal(u"G"));
    ASSERT_TRUE(f && g);
    // The type void makes F a procedure, though its item still carries the Int64 code. A missing
    // type leaves G a function with a Variant result.
    EXPECT_FALSE(f->IsFunc());
    EXPECT_TRUE(g->IsFunc());
    EXPECT_EQ(g->Typ(), fvtVariant);
    EXPECT_EQ(f->Typ(), fvtInt64);
  }
  {
    // Nested with-blocks get distinct with-variables.
    auto s = Pascal();
    s->AddClass(&kObj, String());
    s->FindClass(u"TObject")->AddProperty(u"P", u"Integer", [](TObject*, TsxClassRef, const String&) { return Variant(4); });
    TObject o;
    s->AddObject(u"O1", &o);
    s->Lines()->SetText(u"var x: Integer;\r\nbegin\r\n  with O1 do with O1 do x := P;\r\nend.");
    ASSERT_TRUE(s->Compile()) << U(s->ErrorMsg());
    // Each nesting level keeps its object in a hidden variable numbered from 0. With a shared one,
    // the inner block would overwrite the object of the outer.
    EXPECT_NE(s->FindLocal(u"_WithList_0"), nullptr);
    EXPECT_NE(s->FindLocal(u"_WithList_1"), nullptr);
    s->Execute();
    EXPECT_EQ(s->GetVariables(u"x").AsInteger(), 4);
    auto s2 = Pascal();
    s2->Lines()->SetText(u"var x: Integer;\r\nbegin\r\n  with x do ;\r\nend.");
    EXPECT_FALSE(s2->Compile());
    EXPECT_EQ(U(s2->ErrorMsg()), "Class type required");
  }
}
}  // namespace
namespace script_edges {
TEST_F(BuilderEdges, TypeNamesNilArgumentsAndTheLastNewType) {
  {
    auto s = Pascal();
    s->Lines()->SetText(u"var d: Double; w: Word; r: Extended;\r\nfunction F: Double;\r\nbegin Result := 2.5 end;\r\nbegin d := 1.5; w := 7; r := F; end.");
    ASSERT_TRUE(s->Compile()) << U(s->ErrorMsg());
    s->Execute();
    // Double and Word have no codes of their own: they become the engine's float and integer
    // types, and a Double result fits an Extended variable.
    EXPECT_EQ(s->FindLocal(u"d")->Typ(), fvtFloat);
    EXPECT_EQ(s->FindLocal(u"w")->Typ(), fvtInt);
    EXPECT_EQ(s->GetVariables(u"r").AsDouble(), 2.5);
    EXPECT_EQ(s->FindLocal(u"F")->Typ(), fvtFloat);
  }
  {
    auto s = Pascal();
    // The type element gives Integer a second name, and the variable declared with it gets the
    // code of Integer itself.
    ASSERT_TRUE(LoadIL(*s, "<types><MyInt type=\"Integer\"/></types><var><ident text=\"x\"/><type text=\"MyInt\"/></var>")) << U(s->ErrorMsg());
    EXPECT_EQ(s->FindLocal(u"x")->Typ(), fvtInt);
  }
  {
    auto s = Pascal();
    s->AddClass(&kObj, String());
    s->Lines()->SetText(u"procedure P(O: TObject);\r\nbegin end;\r\nbegin P(0); end.");
    // The literal 0 passes as an object argument, in the place of nil. Any wider rule would let
    // numbers in as objects, so 1 is refused below.
    EXPECT_TRUE(s->Compile()) << U(s->ErrorMsg());
    auto s2 = Pascal();
    s2->AddClass(&kObj, String());
    s2->Lines()->SetText(u"procedure P(O: TObject);\r\nbegin end;\r\nbegin P(1); end.");
    EXPECT_FALSE(s2->Compile());
    EXPECT_EQ(U(s2->ErrorMsg()), "Incompatible types: 'TObject', 'Integer'");
  }
  {
    auto s = Pascal();
    s->AddClass(&kObj, String());
    s->FindClass(u"TObject")->AddMethod(u"function Name: String", TsxCallMethodNewEvent([](TObject*, TsxClassRef, const String&, TsxMethodHelper*) { return Variant(u"n"); }));
    TObject o;
    s->AddObject(u"O1", &o);
    s->Lines()->SetText(u"var x: String;\r\nbegin x := O1.Name; end.");
    ASSERT_TRUE(s->Compile()) << U(s->ErrorMsg());
    s->Execute();
    EXPECT_EQ(U(s->GetVariables(u"x").AsString()), "n");
    // After the run the scripting context names TObject, the class whose method the script called
    // through a handler that takes the helper.
    EXPECT_EQ(U(GetScriptingContext()->LastNewType()), "TObject");
  }
}
}  // namespace script_edges
