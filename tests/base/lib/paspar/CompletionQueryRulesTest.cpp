// The completion queries on a tree whose entities are set up one by one: the texts taken
// from a routine's head, the argument texts, lookups by line, the kept answers, the type
// chain through ancestors and the heads of host functions.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/lib/paspar/uISParser.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Puts one entity under AParent, or under the root when AParent is null. Every entity gets the
// module name -loc-, which the module-bound queries below have to pass in the same spelling.
TJBParEntity* Make(TJBPasPar& p, TJBParEntity* AParent, TJBStatementType AKind, const String& AName,
                   const String& AType = String(), Integer AStart = 0, Integer AEnd = 0) {
  TJBParEntity* e = p.CreateNewEntity(AParent ? AParent : p.RootEntity(), AKind, AName);
  e->SetTypeEnt(AType);
  e->SetStartLineNumber(AStart);
  e->SetEndLineNumber(AEnd);
  e->SetModuleName(u"-loc-");
  return e;
}

TEST(CompletionQueryRules, HeadTextsAndArguments) {
  TJBPasPar p;
  TJBParEntity* f = Make(p, nullptr, stFunction, u"Name");
  struct Case {
    const char16_t* param;
    const char16_t* type, *name, *formal, *result;
  };
  const Case cases[] = {
      {u"function Name(A: Integer; B: string): Boolean", u"function", u"Name", u"A: Integer; B: string", u"Boolean"},
      {u"function F: Integer", u"function", u"", u"", u"Integer"},
      {u"procedure P(a: Integer)", u"procedure", u"P", u"a: Integer", u""},
      {u"FUNCTION G(x): Y", u"FUNCTION", u"G", u"x", u""},
      {u"function H(a: T):   Spaced  ", u"function", u"H", u"a: T", u"Spaced"},
  };
  for (const Case& c : cases) {
    f->SetParam(c.param);
    EXPECT_EQ(f->ParamTypeMethod(), c.type) << StringToUtf8(c.param);
    // An empty name or formal text in a row means not checked, as for "function F: Integer". The
    // result is compared in every row, so an empty one there is a real expectation.
    if (*c.name) EXPECT_EQ(f->ParamNameMethod(), c.name) << StringToUtf8(c.param);
    if (*c.formal) EXPECT_EQ(f->ParamFormalParMethod(), c.formal) << StringToUtf8(c.param);
    EXPECT_EQ(f->ParamResultMethod(), c.result) << StringToUtf8(c.param);
  }
  // A result type of 300 characters comes back cut to its first 255.
  f->SetParam(u"function Long():" + String(300, u'x'));
  EXPECT_EQ(f->ParamResultMethod(), String(255, u'x'));

  // Arguments: the formal parameters, or the head's own text where there is one.
  TJBPasPar q;
  TJBParEntity* g = Make(q, nullptr, stFunction, u"G", u"Boolean");
  Make(q, g, stFormalParam, u"A", u"Integer");
  Make(q, g, stFormalParam, u"B", u"string");
  // Without a head text the arguments are put together from the formal parameter children, joined
  // by "; ", with the entity's type after them.
  EXPECT_EQ(g->Arguments(), u"(A: Integer; B: string): Boolean");
  // Once a head is set, its text from the parenthesis on wins: the children A and B and the type
  // Boolean no longer show.
  g->SetParam(u"function G(X: Real): Word");
  EXPECT_EQ(g->Arguments(), u"(X: Real): Word");
  TJBParEntity* c = Make(q, nullptr, stConstructor, u"Create", u"TFoo");
  Make(q, c, stFormalParam, u"AOwner", u"TComponent");
  // A constructor leaves out its type, and a class further down does not show its ancestor, while
  // a variable gives its type after a colon.
  EXPECT_EQ(c->Arguments(), u"(AOwner: TComponent)");
  TJBParEntity* e = Make(q, nullptr, stProcedure, u"E");
  EXPECT_EQ(e->Arguments(), u"");
  EXPECT_EQ(Make(q, nullptr, stVar, u"V", u"Integer")->Arguments(), u": Integer");
  EXPECT_EQ(Make(q, nullptr, stClass, u"TK", u"TObject")->Arguments(), u"");
}

TEST(CompletionQueryRules, LookupsByLineAndKeptAnswers) {
  TJBPasPar p;
  TJBParEntity* f = Make(p, nullptr, stFunction, u"Outer", u"", 10, 20);
  TJBParEntity* local = Make(p, f, stLocalVar, u"Inner", u"Integer", 0, 0);
  TJBParEntity* g = Make(p, nullptr, stProcedure, u"Open", u"", 30, 0);
  Make(p, g, stLocalVar, u"Late", u"String");
  // Without a parent the lookup enters a routine only when the line lies in its range, both ends
  // included: 10 and 20 find Inner, 21 does not, and -1 leaves locals out. Case is ignored.
  EXPECT_EQ(p.FindEntityByName(nullptr, u"inner", 10), local);
  EXPECT_EQ(p.FindEntityByName(nullptr, u"INNER", 20), local);
  EXPECT_EQ(p.FindEntityByName(nullptr, u"inner", 21), nullptr);
  EXPECT_EQ(p.FindEntityByName(nullptr, u"inner", -1), nullptr);
  EXPECT_EQ(p.FindEntityByName(nullptr, u"", 10), nullptr);
  // With the routine itself as the parent, its children are found without a line.
  EXPECT_EQ(p.FindEntityByName(f, u"inner", -1), local);
  EXPECT_TRUE(local->IsLocalParamAtLine(19, u"-loc-"));
  // Unlike the lookup above, this test excludes the end line: 19 is inside Outer, 20 is not. The
  // module name must match in case too.
  EXPECT_FALSE(local->IsLocalParamAtLine(20, u"-loc-"));
  EXPECT_FALSE(local->IsLocalParamAtLine(15, u"-LOC-"));
  EXPECT_TRUE(p.FindEntityByName(nullptr, u"Late", 31) == nullptr);  // an end line 0 gives no range here
  TJBParEntity* late = g->KindPars().Items(0);
  // Here an end line of 0 leaves the range open, so Late stays local at any line after the start
  // of Open.
  EXPECT_TRUE(late->IsLocalParamAtLine(1000000, u"-loc-"));
  EXPECT_EQ(local->FullPath(), u"Outer.Inner");
  EXPECT_EQ(local->Level(), 2);

  // Completion: locals first by key, the result when a name equals the filter, and the
  // answer kept for the same inputs.
  TStringList list;
  // The result is true because Inner equals the filter apart from case. A local's key starts with
  // a blank.
  EXPECT_TRUE(p.CorrrectCompletion(u"inner", u"", u"", u"-loc-", 15, true, &list));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), u" Inner");
  EXPECT_FALSE(p.CorrrectCompletion(u"e", u"", u"", u"-loc-", 15, false, &list));
  std::vector<String> keys;
  for (Integer i = 0; i < list.Count(); ++i) keys.push_back(list.Get(i));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<String>{u" Inner", u"Open", u"Outer"}));
  TStringList again;
  again.Add(u"stale");
  EXPECT_FALSE(p.CorrrectCompletion(u"e", u"", u"", u"-loc-", 15, false, &again));
  EXPECT_EQ(again.Count(), 3);
  EXPECT_EQ(again.IndexOf(u"stale"), -1);
  EXPECT_THROW(p.CorrrectCompletion(u"x", u"", u"", u"-loc-", 1, false, nullptr), Exception);

  f->SetParam(u"function Outer(a: Integer): Integer");
  // Parameters taken from a head text come without the parentheses.
  EXPECT_EQ(p.GetParameters(u"outer", 5), u"a: Integer");
  f->SetParam(u"function Outer(b: Byte): Integer");
  EXPECT_EQ(p.GetParameters(u"OUTER", 5), u"a: Integer");  // kept for the same name and line
  // Another line is another question, so the changed head is read now.
  EXPECT_EQ(p.GetParameters(u"outer", 6), u"b: Byte");
  EXPECT_EQ(p.GetParameters(u"", 6), u"");
}

TEST(CompletionQueryRules, ChainsThroughAncestors) {
  TJBPasPar p;
  TJBParEntity* bar = Make(p, nullptr, stClass, u"TBar", u"TObject");
  Make(p, bar, stProperty, u"Size", u"Integer");
  TJBParEntity* foo = Make(p, nullptr, stClass, u"TFoo", u"TBar");
  Make(p, foo, stMethod, u"Sing", u"");
  Make(p, nullptr, stVar, u"Obj", u"TFoo");
  String type;
  // A class's type names its ancestor, and each step gets a two-digit depth. TObject closes the
  // chain although no entity of that name exists here.
  EXPECT_EQ(p.GetTypeChain(u"Obj", 1, u"", type), u"00TFoo;01TBar;02TObject");
  EXPECT_EQ(type, u"TFoo");
  EXPECT_EQ(p.GetTypeChain(u"TFoo", 1, u"", type), u"00TFoo;01TBar;02TObject");
  TStringList list;
  p.CorrrectCompletion(u"", u"Obj", u"", u"", 1, false, &list);
  std::vector<String> keys;
  for (Integer i = 0; i < list.Count(); ++i) keys.push_back(list.Get(i));
  // Members carry the depth of their class: Sing is TFoo's own (00), Size comes from TBar (01).
  EXPECT_EQ(keys, (std::vector<String>{u"00Sing", u"01Size"}));
  // A leading variable is replaced by its type. A class name stays, and an unknown first name
  // leaves the whole text as it was.
  EXPECT_EQ(p.CorrectTextForNameFull(u"obj.Sing"), u"TFoo.Sing");
  EXPECT_EQ(p.CorrectTextForNameFull(u"TFoo.Sing"), u"TFoo.Sing");
  EXPECT_EQ(p.CorrectTextForNameFull(u"nobody.x.y"), u"nobody.x.y");
}

TEST(CompletionQueryRules, HostFunctionHeads) {
  struct Case {
    const char16_t* head;
    const char16_t* name;  // nullptr: no entity
    const char16_t* param;
    const char16_t* type;
  };
  // The parameters keep their parentheses, "string" becomes "String", an unknown type becomes
  // "TRUE" and a missing one stays empty. A head without a name before the parenthesis or colon
  // makes no entity.
  const Case cases[] = {
      {u"Foo(a, b): Numeric", u"Foo", u"(a, b)", u"Numeric"},
      {u"  Foo(a):Boolean", u"Foo", u"(a)", u"Boolean"},
      {u"Foo(a): string", u"Foo", u"(a)", u"String"},
      {u"Foo(a): Variable", u"Foo", u"(a)", u"Variable"},
      {u"Foo(a): Whatever", u"Foo", u"(a)", u"TRUE"},
      {u"Foo(a)", u"Foo", u"(a)", u""},
      {u"(x): Numeric", nullptr, u"", u""},
      {u"", nullptr, u"", u""},
      {u":", nullptr, u"", u""},
  };
  for (const Case& c : cases) {
    // Each row gets its own parser, since most rows use the name Foo again.
    TJBPasPar p;
    TJBParEntity* e = p.CreateNewEntityByHeadFunc(u"M", nullptr, c.head);
    if (!c.name) {
      EXPECT_EQ(e, nullptr) << StringToUtf8(c.head);
      continue;
    }
    ASSERT_NE(e, nullptr) << StringToUtf8(c.head);
    EXPECT_EQ(e->NameEnt(), c.name);
    EXPECT_EQ(e->StatementKind(), stFunction);
    EXPECT_EQ(e->ModuleName(), u"M");
    EXPECT_EQ(e->Param(), c.param) << StringToUtf8(c.head);
    EXPECT_EQ(e->TypeEnt(), c.type) << StringToUtf8(c.head);
  }
}

}  // namespace
