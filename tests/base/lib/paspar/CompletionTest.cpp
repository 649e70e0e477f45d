// The completion parser: the entity trees it builds from script texts, and the
// completion queries over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/paspar/uISParser.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"
#include "platform/runtime/SysUtils.h"

namespace {

std::string Utf8(const String& s) { return std::string(s.begin(), s.end()); }

const char* KindName(TJBStatementType k) {
  static const char* const names[] = {"Root",     "Uses",        "Function",     "Procedure",     "FormalParam",
                                      "Var",      "Type",        "Const",        "LocalVar",      "LocalType",
                                      "LocalConst", "Class",     "Constructor",  "Destructor",    "ClassFunction",
                                      "ClassProcedure", "Event", "Property",     "IndexProperty", "Enum",
                                      "EnumSet",  "EnumVar",     "EnumSetVar",   "Method",        "Reserved",
                                      "Unknown",  "DataField",   "DataClass"};
  return names[k];
}

// The tree as one line per entity: indentation, kind, name, type, value and lines.
void Dump(const TJBParEntity* e, int depth, std::string& out) {
  const TJBParEntities& kids = e->KindPars();
  for (Integer i = 0; i < kids.Count(); ++i) {
    const TJBParEntity* c = kids.Items(i);
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + KindName(c->StatementKind()) + " " + Utf8(c->NameEnt());
    if (!c->TypeEnt().empty()) out += " : " + Utf8(c->TypeEnt());
    if (!c->ValueEnt().empty()) out += " = " + Utf8(c->ValueEnt());
    out += " [" + std::to_string(c->StartLineNumber()) + "-" + std::to_string(c->EndLineNumber()) + "]\n";
    Dump(c, depth + 1, out);
  }
}

std::string Tree(const TJBPasPar& p) {
  std::string out;
  Dump(p.RootEntity(), 0, out);
  return out;
}

void ParseText(TJBPasPar& AParser, const String& AText, const String& AModule = u"-loc-", bool AWithImpl = true) {
  TStringList lines;
  lines.SetText(AText);
  AParser.Parse(&lines, AModule, AWithImpl);
}

std::vector<std::string> Keys(const TStrings& AList) {
  std::vector<std::string> keys;
  for (Integer i = 0; i < AList.Count(); ++i) keys.push_back(Utf8(AList[i]));
  return keys;
}

TEST(CompletionTree, Snippets) {
  struct TCase {
    const char16_t* Text;
    const char* Tree;
  } cases[] = {
      {u"var a, b: Integer;", "Var a : Integer [1-0]\nVar b : Integer [1-0]\n"},
      {u"procedure P(x, y: string);\nvar t: Integer;\nbegin\nend;",
       "Procedure P [1-4]\n  FormalParam x : string [1-0]\n  FormalParam y : string [1-0]\n"
       "  LocalVar t : Integer [2-0]\n"},
      {u"const C = 5;", "Const C = 5 [1-0]\n"},
      {u"type TFoo = class(TBase) procedure X; end;", "Class TFoo : TBase [1-0]\n  Procedure X [1-0]\n"},
      {u"type TFoo = class procedure X; class function Make: TFoo; property P: Integer read FP; end;",
       "Class TFoo [1-0]\n  Procedure X [1-0]\n  ClassFunction Make : TFoo [1-0]\n  Property P : Integer [1-0]\n"},
      {u"type TFoo = class(TBar, IFoo)\n  FCount: Integer;\n  constructor Create(AOwner: TObject);\nend;",
       "Class TFoo : TBar,IFoo [1-0]\n  Constructor Create [3-0]\n    FormalParam AOwner : TObject [3-0]\n"},
      {u"function F(A: Integer; B: string): Boolean;\nconst K = 1;\ntype T = Integer;\nbegin\n  Result := True;\nend;",
       "Function F : Boolean [1-6]\n  FormalParam A : Integer [1-0]\n  FormalParam B : string [1-0]\n"
       "  LocalConst K = 1 [2-0]\n  LocalType T : Integer [3-0]\n"},
      {u"procedure Outer;\n  procedure Inner(q: Integer);\n  begin\n  end;\nbegin\nend;",
       "Procedure Outer [1-6]\n  Procedure Inner [2-4]\n    FormalParam q : Integer [2-0]\n"},
      {u"unit U; interface uses A, 'Lib.pas'; var V: Integer; implementation var W: Integer; end.",
       "Uses A [1-0]\nUses Lib.pas [1-0]\nVar V : Integer [1-0]\nVar W : Integer [1-0]\n"},
  };
  for (const TCase& c : cases) {
    TJBPasPar p;
    ParseText(p, c.Text);
    EXPECT_EQ(Tree(p), c.Tree) << Utf8(c.Text);
  }
}

// A routine heading in a unit's interface is a routine of the unit with its parameters; the
// declarations around it keep their own entities, and the body in the implementation takes
// the heading's entity over.
TEST(CompletionTree, InterfaceHeadingsAreRoutinesOfTheUnit) {
  const String text =
      u"unit U;\ninterface\nvar V: Integer;\nprocedure P(a: Integer);\nfunction F: string;\nconst C = 2;\n"
      u"implementation\nprocedure P(a: Integer);\nvar t: Integer;\nbegin\nend;\nfunction F: string;\nbegin\nend;\n"
      u"end.";
  TJBPasPar heads;
  ParseText(heads, text, u"U", false);
  const std::string headsTree =
      "Var V : Integer [3-0]\nProcedure P [4-0]\n  FormalParam a : Integer [4-0]\nFunction F : string [5-0]\n"
      "Const C = 2 [6-0]\n";
  EXPECT_EQ(Tree(heads), headsTree);
  ParseText(heads, text, u"U", false);  // parsed again without clearing: one entity per name
  EXPECT_EQ(Tree(heads), headsTree);
  TJBPasPar whole;
  ParseText(whole, text, u"U", true);
  EXPECT_EQ(Tree(whole),
            "Var V : Integer [3-0]\nProcedure P [8-11]\n  FormalParam a : Integer [8-0]\n  LocalVar t : Integer [9-0]\n"
            "Function F : string [12-14]\nConst C = 2 [6-0]\n");
}

// A routine without a body (forward, external) ends with its heading: what follows is
// declared where the heading stands, not inside the routine.
TEST(CompletionTree, RoutinesWithoutABodyCloseWithTheirHeading) {
  struct TCase {
    const char16_t* Text;
    const char* Tree;
  } cases[] = {
      {u"procedure P; forward;\nvar g: Integer;\nprocedure P;\nbegin\nend;",
       "Procedure P [3-5]\nVar g : Integer [2-0]\n"},
      {u"function F(x: Integer): Integer; external 'lib';\nvar g: Integer;",
       "Function F : Integer [1-0]\n  FormalParam x : Integer [1-0]\nVar g : Integer [2-0]\n"},
      {u"procedure Outer;\n  procedure Inner(q: Integer); forward;\n  var t: Integer;\n  procedure Inner(q: Integer);\n"
       u"  begin\n  end;\nbegin\nend;\nvar g: Integer;",
       "Procedure Outer [1-8]\n  Procedure Inner [4-6]\n    FormalParam q : Integer [4-0]\n  LocalVar t : Integer [3-0]\n"
       "Var g : Integer [9-0]\n"},
  };
  for (const TCase& c : cases) {
    TJBPasPar p;
    ParseText(p, c.Text);
    EXPECT_EQ(Tree(p), c.Tree) << Utf8(c.Text);
  }
}

TEST(CompletionTree, InterfaceOnlyReparseAndClearing) {
  TJBPasPar p;
  ParseText(p, u"unit U; interface var V: Integer; implementation var W: Integer; end.", u"U", false);
  EXPECT_EQ(Tree(p), "Var V : Integer [1-0]\n");

  // A second parse of the same text without clearing keeps one entity per name.
  TJBPasPar twice;
  const String text = u"var a: Integer;\nprocedure P(x: Integer);\nbegin\nend;\ntype TFoo = class procedure M; end;";
  ParseText(twice, text);
  const std::string once = Tree(twice);
  ParseText(twice, text);
  EXPECT_EQ(Tree(twice), once);

  TJBPasPar clear;
  ParseText(clear, u"var a: Integer;", u"A");
  ParseText(clear, u"var b: Integer;", u"B");
  clear.CreateNewEntity(nullptr, stReserved, u"begin")->SetModuleName(String(ReservedModuleName));
  clear.CreateNewEntity(nullptr, stFunction, u"ShowMessage")->SetModuleName(String(SysModuleName));
  EXPECT_TRUE(clear.IsModuleLoaded(u"A"));
  clear.ClearEntitiesByModuleName(u"A");
  EXPECT_FALSE(clear.IsModuleLoaded(u"A"));
  EXPECT_TRUE(clear.IsModuleLoaded(u"B"));
  clear.ClearEntitiesWithoutBasic();
  EXPECT_EQ(clear.RootEntity()->KindPars().Count(), 2);
  clear.ClearReserved();
  EXPECT_EQ(clear.RootEntity()->KindPars().Count(), 1);
  clear.ClearEntitiesByModuleName(u"");
  EXPECT_EQ(clear.RootEntity()->KindPars().Count(), 0);
  EXPECT_EQ(Utf8(clear.RootEntity()->NameEnt()), "ROOT");
}

// A declaration takes over an earlier entity of its name only when that entity comes from
// the same module and is of the same kind (a second parse of the same text); the engine's
// own entities, another module's and other kinds keep theirs.
std::string ModuleTree(const TJBParEntity* AEntity, int ADepth = 0) {
  std::string out;
  const TJBParEntities& kids = AEntity->KindPars();
  for (Integer i = 0; i < kids.Count(); ++i) {
    const TJBParEntity* c = kids.Items(i);
    out += std::string(static_cast<size_t>(ADepth) * 2, ' ') + KindName(c->StatementKind()) + " " +
           Utf8(c->NameEnt()) + " (" + Utf8(c->ModuleName()) + ")";
    if (!c->TypeEnt().empty()) out += " : " + Utf8(c->TypeEnt());
    out += "\n" + ModuleTree(c, ADepth + 1);
  }
  return out;
}

TEST(CompletionTree, OnlyTheSameModuleAndKindIsTakenOver) {
  TJBPasPar p;
  p.CreateNewEntity(nullptr, stFunction, u"ShowMessage")->SetModuleName(String(SysModuleName));
  p.CreateNewEntity(nullptr, stProcedure, u"Beep")->SetModuleName(String(SysModuleName));
  const String text = u"procedure ShowMessage(const Msg: string);\nbegin\nend;\nvar x, Beep: Integer;";
  ParseText(p, text);
  const std::string parsed =
      "Function ShowMessage (-sys-)\nProcedure Beep (-sys-)\n"
      "Procedure ShowMessage (-loc-)\n  FormalParam Msg (-loc-) : string\n"
      "Var x (-loc-) : Integer\nVar Beep (-loc-) : Integer\n";
  EXPECT_EQ(ModuleTree(p.RootEntity()), parsed);
  ParseText(p, text);  // the same module again: its own entities stand for it
  EXPECT_EQ(ModuleTree(p.RootEntity()), parsed);
  p.ClearEntitiesByModuleName(u"-loc-");
  EXPECT_EQ(ModuleTree(p.RootEntity()), "Function ShowMessage (-sys-)\nProcedure Beep (-sys-)\n");

  // A used unit's variable and the using unit's of the same name.
  TJBPasPar units;
  units.SetOnGetUsesStreamEvent([](const String& AName, TStrings* AList) {
    if (AName == u"Lib") AList->SetText(u"unit Lib; interface\nvar Shared: Integer;\nimplementation end.");
  });
  ParseText(units, u"unit Main; interface uses Lib;\nvar Shared: string;\nimplementation end.", u"Main");
  EXPECT_EQ(ModuleTree(units.RootEntity()),
            "Uses Lib (Main)\nVar Shared (Main) : string\nVar Shared (Lib) : Integer\n");
  units.ClearEntitiesByModuleName(u"Lib");
  EXPECT_EQ(ModuleTree(units.RootEntity()), "Uses Lib (Main)\nVar Shared (Main) : string\n");

  // Other kinds of the same name in one scope: a parameter of a field's procedure type
  // beside a property, a constant beside a variable.
  const std::pair<const char16_t*, const char*> kKinds[] = {
      {u"type TFoo = class\n  property Name: string read FName;\n  FOnName: procedure(Name: string);\nend;",
       "Class TFoo (-loc-)\n  Property Name (-loc-) : string\n  FormalParam Name (-loc-) : string\n"},
      {u"type TFoo = class\n  FOnName: procedure(Name: string);\n  property Name: string read FName;\nend;",
       "Class TFoo (-loc-)\n  FormalParam Name (-loc-) : string\n  Property Name (-loc-) : string\n"},
      {u"var Count: Integer;\nconst Count = 5;", "Var Count (-loc-) : Integer\nConst Count (-loc-)\n"},
  };
  for (const auto& [text, tree] : kKinds) {
    TJBPasPar kinds;
    ParseText(kinds, text);
    EXPECT_EQ(ModuleTree(kinds.RootEntity()), tree) << Utf8(text);
    ParseText(kinds, text);
    EXPECT_EQ(ModuleTree(kinds.RootEntity()), tree) << Utf8(text) << " (parsed twice)";
  }
}

// Which entity stands for a name: the first of that exact name in list order, the same
// whether the scope is short or long (long scopes keep their children by name).
TEST(CompletionTree, FirstOfANameInListOrderWins) {
  for (int count : {6, 40}) {
    SCOPED_TRACE(count);
    TJBParEntity root(nullptr);
    std::vector<TJBParEntity*> kids;
    for (int i = 0; i < count; ++i) {
      kids.push_back(new TJBParEntity(&root));
      kids.back()->SetNameEnt(u"n" + IntToStr(i % 3));  // every name three times or more
    }
    const TJBParEntities& list = root.KindPars();
    EXPECT_EQ(list.FindByName(u"n1"), kids[1]);
    EXPECT_EQ(list.FindByName(u"n1", kids[1]), kids[4]);
    EXPECT_EQ(list.FindByName(u"N1"), nullptr);  // exact names only
    EXPECT_EQ(list.FindByName(u"x"), nullptr);
    // A later child renamed does not overtake an earlier one; an earlier one renamed does.
    kids[2]->SetNameEnt(u"x");
    kids[1]->SetNameEnt(u"n1");
    EXPECT_EQ(list.FindByName(u"x"), kids[2]);
    kids[0]->SetNameEnt(u"x");
    EXPECT_EQ(list.FindByName(u"x"), kids[0]);
    EXPECT_EQ(list.FindByName(u"n0"), kids[3]);
    // A child that leaves (freed or moved to another parent) is found no more.
    delete kids[0];
    EXPECT_EQ(list.FindByName(u"x"), kids[2]);
    TJBParEntity other(nullptr);
    kids[2]->SetParent(&other);
    EXPECT_EQ(list.FindByName(u"x"), nullptr);
    EXPECT_EQ(other.KindPars().FindByName(u"x"), kids[2]);
    kids[2]->SetParent(&root);  // back at the end of the list
    kids[1]->SetNameEnt(u"x");
    EXPECT_EQ(list.FindByName(u"x"), kids[1]);
    EXPECT_EQ(list.FindByName(u"x", kids[1]), kids[2]);
    EXPECT_EQ(list.Count(), count - 1);
    // The last child of the list leaving (as every child does when the list goes) is found
    // no more; the others are, and the list ends at the one before it.
    kids[2]->SetNameEnt(u"last");
    delete kids[2];
    EXPECT_EQ(list.FindByName(u"last"), nullptr);
    EXPECT_EQ(list.FindByName(u"x"), kids[1]);
    EXPECT_EQ(list.Count(), count - 2);
    EXPECT_EQ(list.Last(), kids[count - 1]);
  }

  // In a parse: a name declared again as the same kind takes the earlier entity's place,
  // in short and long scopes alike; another kind of that name gets an entity of its own.
  for (int count : {2, 40}) {
    SCOPED_TRACE(count);
    String text;
    for (int i = 0; i < count; ++i) text += u"var v" + IntToStr(i) + u": Integer;\n";
    text += u"const v1 = 7;\nvar v0: string;\n";
    TJBPasPar p;
    ParseText(p, text);
    const TJBParEntities& kids = p.RootEntity()->KindPars();
    ASSERT_EQ(kids.Count(), count + 1);
    EXPECT_EQ(Utf8(kids.Items(0)->NameEnt()), "v0");
    EXPECT_EQ(Utf8(kids.Items(0)->TypeEnt()), "string");
    EXPECT_EQ(kids.Items(0)->StartLineNumber(), count + 2);
    EXPECT_EQ(kids.Items(1)->StatementKind(), stVar);
    EXPECT_EQ(Utf8(kids.Items(1)->TypeEnt()), "Integer");
    const TJBParEntity* constant = kids.Items(count);
    EXPECT_EQ(Utf8(constant->NameEnt()), "v1");
    EXPECT_EQ(constant->StatementKind(), stConst);
    EXPECT_EQ(Utf8(constant->ValueEnt()), "7");
    EXPECT_EQ(constant->StartLineNumber(), count + 1);
  }
}

TEST(CompletionTree, UsedModulesAreLoadedOnce) {
  TJBPasPar p;
  std::vector<std::string> asked;
  p.SetOnGetUsesStreamEvent([&](const String& AName, TStrings* AList) {
    asked.push_back(Utf8(AName));
    if (AName == u"Lib") AList->SetText(u"unit Lib; interface uses Deep;\nvar LibVar: Integer; implementation end.");
    if (AName == u"Short") AList->SetText(u"var x: Integer;");  // one line: not parsed
  });
  ParseText(p, u"unit Main; interface uses Lib, Short; implementation end.", u"Main");
  EXPECT_EQ(asked, (std::vector<std::string>{"Lib", "Short"}));
  EXPECT_TRUE(p.IsModuleLoaded(u"Lib"));
  EXPECT_FALSE(p.IsModuleLoaded(u"Deep"));
  const TJBParEntity* v = p.FindEntityByName(nullptr, u"libvar", -1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Utf8(v->ModuleName()), "Lib");

  p.ClearEntitiesByUnitName(u"Main");
  EXPECT_FALSE(p.IsModuleLoaded(u"Lib"));
  EXPECT_FALSE(p.IsModuleLoaded(u"Main"));
  EXPECT_TRUE(p.IsModuleLoaded(u"Short") == false);

  TJBPasPar none;
  EXPECT_THROW(none.Parse(nullptr, u"x", true), EAssertionFailed);
}

const char16_t* const ClassScript =
    u"type\n"                                           // 1
    u"  TBar = class(TObject)\n"                        // 2
    u"    procedure Show(A: Integer);\n"                // 3
    u"    procedure BarOnly;\n"                         // 4
    u"  end;\n"                                         // 5
    u"  TFoo = class(TBar)\n"                           // 6
    u"    procedure Show(A, B: string);\n"              // 7
    u"    function FooOnly: Integer;\n"                 // 8
    u"  end;\n"                                         // 9
    u"var\n"                                            // 10
    u"  Obj: TFoo;\n"                                   // 11
    u"  Shared: Integer;\n"                             // 12
    u"procedure DoShow(x: Integer);\n"                  // 13
    u"var ShowLocal: string;\n"                         // 14
    u"begin\n"                                          // 15
    u"end;\n"                                           // 16
    u"procedure ShowMessage(const Msg: string);\n"      // 17
    u"begin\n"                                          // 18
    u"end;\n";                                          // 19

TEST(CompletionQueries, TypeChainsAndMembers) {
  TJBPasPar p;
  ParseText(p, ClassScript);
  String typeName;
  EXPECT_EQ(Utf8(p.GetTypeChain(u"TFoo", 20, u"", typeName)), "00TFoo;01TBar;02TObject");
  EXPECT_EQ(Utf8(typeName), "TFoo");
  EXPECT_EQ(Utf8(p.GetTypeChain(u"obj", 20, u"-loc-", typeName)), "00TFoo;01TBar;02TObject");
  EXPECT_EQ(Utf8(typeName), "TFoo");
  EXPECT_EQ(Utf8(p.GetTypeChain(u"Nothing", 20, u"", typeName)), "");

  TStringList list;
  EXPECT_FALSE(p.CorrrectCompletion(u"", u"Obj", u"", u"-loc-", 20, false, &list));
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"00Show", "00FooOnly", "01Show", "01BarOnly"}));
  EXPECT_EQ(static_cast<TJBParEntity*>(list.GetObject(0))->Parent()->NameEnt(), u"TFoo");
  EXPECT_EQ(static_cast<TJBParEntity*>(list.GetObject(2))->Parent()->NameEnt(), u"TBar");

  // The members of the most derived class win the parameter text.
  EXPECT_EQ(Utf8(p.GetParameters(u"Obj.Show", 20)), "(A: string; B: string)");
  EXPECT_EQ(Utf8(p.GetParameters(u"Obj.BarOnly", 20)), "");
  EXPECT_EQ(Utf8(p.GetParameters(u"DoShow", 20)), "(x: Integer)");
  EXPECT_EQ(Utf8(p.GetParameters(u"", 20)), "");

  EXPECT_EQ(Utf8(p.CorrectTextForNameFull(u"Obj.Show")), "TFoo.Show");
  EXPECT_EQ(Utf8(p.CorrectTextForNameFull(u"TFoo.Show")), "TFoo.Show");
  EXPECT_EQ(Utf8(p.CorrectTextForNameFull(u"Unknown.X")), "Unknown.X");
}

TEST(CompletionQueries, FilteredCompletionAtALine) {
  TJBPasPar p;
  ParseText(p, ClassScript);
  TStringList list;
  // Inside DoShow (lines 13..16): the root's names and DoShow's locals (with a blank).
  // The parameters of the class methods count as locals from their line on, since a
  // declaration without a body has no end line.
  EXPECT_FALSE(p.CorrrectCompletion(u"", u"", u"", u"-loc-", 15, false, &list));
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"TBar", " A", "TFoo", " B", "Obj", "Shared", "DoShow", " x",
                                                  " ShowLocal", "ShowMessage"}));
  // Outside any routine no local is offered.
  p.CorrrectCompletion(u"", u"", u"", u"-loc-", 30, false, &list);
  EXPECT_EQ(list.IndexOf(u" x"), -1);

  EXPECT_TRUE(p.CorrrectCompletion(u"ShowMessage", u"", u"", u"-loc-", 30, true, &list));
  EXPECT_FALSE(p.CorrrectCompletion(u"Sh", u"", u"", u"-loc-", 30, true, &list));
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"Shared", "ShowMessage"}));
  EXPECT_FALSE(p.CorrrectCompletion(u"Sh", u"", u"", u"-loc-", 30, false, &list));
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"Shared", "DoShow", "ShowMessage"}));
  EXPECT_THROW(p.CorrrectCompletion(u"", u"", u"", u"", 1, false, nullptr), EAssertionFailed);
}

TEST(CompletionQueries, KeptAnswersAndReparse) {
  TJBPasPar p;
  ParseText(p, ClassScript);
  TStringList first, second;
  p.CorrrectCompletion(u"", u"Obj", u"", u"-loc-", 20, false, &first);
  // The same question again: the kept answer, even after the tree changed under it.
  TJBParEntity* extra = new TJBParEntity(p.FindEntityByName(nullptr, u"TFoo", -1));
  extra->SetNameEnt(u"Later");
  p.CorrrectCompletion(u"", u"Obj", u"", u"-loc-", 20, false, &second);
  EXPECT_EQ(Keys(second), Keys(first));

  // A reparse frees the entities; the next answer holds the new ones.
  p.ClearEntitiesByModuleName(u"-loc-");
  ParseText(p, ClassScript);
  TStringList third;
  p.CorrrectCompletion(u"", u"Obj", u"", u"-loc-", 20, false, &third);
  ASSERT_EQ(third.Count(), 4);
  const TJBParEntity* show = p.FindEntityByName(p.FindEntityByName(nullptr, u"TFoo", -1), u"Show", -1);
  EXPECT_EQ(third.GetObject(0), show);
  EXPECT_EQ(Utf8(p.GetParameters(u"Obj.Show", 20)), "(A: string; B: string)");
}

TEST(CompletionQueries, FindEntityByNameAndScopes) {
  TJBPasPar p;
  ParseText(p, u"var x: Integer;\n\n\n\nprocedure P;\nvar loc: Integer;\nbegin\n\n\nend;");
  EXPECT_NE(p.FindEntityByName(nullptr, u"LOC", 8), nullptr);
  EXPECT_EQ(p.FindEntityByName(nullptr, u"loc", 20), nullptr);
  EXPECT_EQ(p.FindEntityByName(nullptr, u"loc", -1), nullptr);
  EXPECT_NE(p.FindEntityByName(nullptr, u"X", -1), nullptr);
  EXPECT_EQ(p.FindEntityByName(nullptr, u"", 8), nullptr);

  const TJBParEntity* loc = p.FindEntityByName(nullptr, u"loc", 8);
  ASSERT_NE(loc, nullptr);
  EXPECT_TRUE(loc->IsLocalParam());
  EXPECT_TRUE(loc->IsLocalParamAtLine(9, u"-loc-"));
  EXPECT_FALSE(loc->IsLocalParamAtLine(10, u"-loc-"));  // the line of the final end
  EXPECT_FALSE(loc->IsLocalParamAtLine(9, u"other"));
  EXPECT_EQ(loc->Level(), 2);
  EXPECT_EQ(Utf8(loc->FullPath()), "P.loc");
  EXPECT_EQ(Utf8(loc->Arguments()), ": Integer");
  EXPECT_EQ(Utf8(p.FindEntityByName(nullptr, u"P", -1)->Arguments()), "");
}

TEST(CompletionQueries, CircularTypesEnd) {
  TJBPasPar p;
  ParseText(p, u"type A = B; B = A; var v: A;");
  String typeName;
  const String chain = p.GetTypeChain(u"v", 1, u"", typeName);
  EXPECT_EQ(Utf8(chain.substr(0, 13)), "00A;01B;02A;0");
  EXPECT_NE(chain.find(u";19"), String::npos);
  EXPECT_EQ(chain.find(u";20"), String::npos);
  TStringList list;
  p.CorrrectCompletion(u"", u"v.w", u"", u"", 1, false, &list);  // walks A -> B -> A ... and ends
  EXPECT_EQ(list.Count(), 0);
}

TEST(CompletionEntity, TextsAndHeads) {
  TJBParEntity root(nullptr);
  root.SetNameEnt(u"anything");
  EXPECT_EQ(Utf8(root.NameEnt()), "ROOT");
  auto* cls = new TJBParEntity(&root);
  cls->SetStatementKind(stClass);
  cls->SetNameEnt(u"TFoo");
  auto* m = new TJBParEntity(cls);
  m->SetStatementKind(stMethod);
  m->SetNameEnt(u"Run");
  m->SetParam(u"function Run(A: Integer; B: String): Boolean");
  EXPECT_EQ(Utf8(m->ParamTypeMethod()), "function");
  EXPECT_EQ(Utf8(m->ParamNameMethod()), "Run");
  EXPECT_EQ(Utf8(m->ParamFormalParMethod()), "A: Integer; B: String");
  EXPECT_EQ(Utf8(m->ParamResultMethod()), "Boolean");
  EXPECT_EQ(Utf8(m->Arguments()), "(A: Integer; B: String): Boolean");
  EXPECT_EQ(Utf8(m->NameWithParent()), "TFoo.Run");
  EXPECT_EQ(Utf8(m->ParentClass()), "TFoo");
  EXPECT_EQ(Utf8(m->FullPath()), "TFoo.Run");
  EXPECT_EQ(Utf8(m->ResultText()), "Run");
  m->SetParam(u"function Now: TDateTime");
  EXPECT_EQ(Utf8(m->ParamResultMethod()), "TDateTime");
  m->SetParam(u"procedure Go");
  EXPECT_EQ(Utf8(m->ParamResultMethod()), "");
  Integer level = -1;
  EXPECT_TRUE(m->IsCorrectParentClass(u"00TBaz;01TFoo;02TObject", u"x", level));
  EXPECT_EQ(level, 1);
  EXPECT_FALSE(m->IsCorrectParentClass(u"00XTFoo;01TBar", u"x", level));
  EXPECT_EQ(level, 0);

  // Moving an entity to another parent.
  auto* other = new TJBParEntity(&root);
  m->SetParent(other);
  EXPECT_EQ(cls->KindPars().Count(), 0);
  EXPECT_EQ(other->KindPars().Last(), m);

  TJBPasPar p;
  TJBParEntity* head = p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, u"  Round(Value: Numeric): Numeric");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(Utf8(head->NameEnt()), "Round");
  EXPECT_EQ(Utf8(head->Param()), "(Value: Numeric)");
  EXPECT_EQ(Utf8(head->TypeEnt()), "Numeric");
  EXPECT_EQ(Utf8(head->ModuleName()), "-sys-");
  EXPECT_EQ(Utf8(p.GetParameters(u"round", 1)), "Value: Numeric");
  EXPECT_EQ(Utf8(p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, u"Beep: Whatever")->TypeEnt()), "TRUE");
  EXPECT_EQ(Utf8(p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, u"Halt")->TypeEnt()), "");
  EXPECT_EQ(p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, u"procedure X"), nullptr);
  EXPECT_EQ(p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, u"(x)"), nullptr);
}

TEST(CompletionTree, FatalErrorKeepsWhatWasBuilt) {
  TJBPasPar p;
  TStringList lines;
  lines.SetText(u"var a: Integer;\nbegin\n  a := 1;");
  EXPECT_THROW(p.Parse(&lines, u"-loc-", true), ESyntaxError);
  EXPECT_NE(p.FindEntityByName(nullptr, u"a", -1), nullptr);
}

}  // namespace

namespace completion_entity_icon_test {

// An entity's icon is its own copy of the picture it was given (here one of an image
// list's images); nil takes it away; the entity frees it with itself.
TEST(CompletionEntityIcon, TheEntityKeepsItsOwnCopy) {
  nx_graphics::TImageList images(2, 1);
  nx_graphics::TSurface strip(4, 1, nx_graphics::MakePixel(0, 128, 0));
  strip.SetPixel(3, 0, nx_graphics::MakePixel(200, 0, 0));
  ASSERT_EQ(images.Add(strip), 0);
  TJBParEntity root(nullptr);
  auto* method = new TJBParEntity(&root);
  EXPECT_EQ(method->Icon(), nullptr);
  {
    nx_graphics::TIcon given;
    given.SetPicture(images.Image(1));
    method->SetIcon(&given);
    given.SetPicture(images.Image(0));
  }
  ASSERT_NE(method->Icon(), nullptr);
  EXPECT_EQ(method->Icon()->Width(), 2);
  EXPECT_EQ(method->Icon()->Surface().Pixel(1, 0), nx_graphics::MakePixel(200, 0, 0));
  // Given its own icon back, nothing changes; another icon replaces the picture in place.
  nx_graphics::TIcon* own = method->Icon();
  method->SetIcon(own);
  EXPECT_EQ(method->Icon()->Surface().Pixel(1, 0), nx_graphics::MakePixel(200, 0, 0));
  nx_graphics::TIcon other;
  other.SetPicture(images.Image(0));
  method->SetIcon(&other);
  EXPECT_EQ(method->Icon(), own);
  EXPECT_EQ(method->Icon()->Surface().Pixel(1, 0), nx_graphics::MakePixel(0, 128, 0));
  method->SetIcon(nullptr);
  EXPECT_EQ(method->Icon(), nullptr);
  // A child with an icon goes with its parent (no leak under the sanitizer).
  (new TJBParEntity(method))->SetIcon(&other);
}

}  // namespace completion_entity_icon_test

namespace {

// Queries with texts no editor would send: empty parts between dots, long dotted chains,
// unclosed heads, names outside ASCII. Each gives an answer (or none) and touches nothing
// outside its texts.
TEST(CompletionQueries, HostileQueryTexts) {
  TJBPasPar p;
  ParseText(p, u"type TFoo = class procedure Run(A: Integer); end;\r\nvar Obj: TFoo; X: Integer;\r\n"
               u"procedure P(Q: Integer);\r\nvar L: Integer;\r\nbegin end;");
  const String dots(300, u'.');
  const String chain = [] {
    String c = u"Obj";
    for (int i = 0; i < 300; ++i) c += u".Run";
    return c;
  }();
  for (const String& name : {String(u"."), String(u".."), dots, chain, String(u"Obj."), String(u".Run"),
                             String(u"Obj..Run"), String(u"\u010Cas.\u010Cas"), String(100000, u'x')}) {
    TStringList list;
    p.CorrrectCompletion(u"", name, u"", u"", 3, false, &list);
    p.CorrrectCompletion(name, u"", u"", u"", -2147483647 - 1, true, &list);
    p.GetParameters(name, 2147483647);
    p.CorrectTextForNameFull(name);
    String typeName;
    p.GetTypeChain(name, 1, u"", typeName);
    p.FindEntityByName(nullptr, name, -1);
  }
  EXPECT_EQ(Utf8(p.GetParameters(u"Obj.Run", 3)), "(A: Integer)");  // a parsed routine has no head text
  for (const String& head : {String(u"F("), String(u"F(:"), String(u"F):"), String(u"F(a): "), String(u":"),
                             String(u"F(a)(b): STRING"), String(u"\u010Cas(a): Boolean"), String(u"")}) {
    TJBParEntity* e = p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, head);
    if (e) EXPECT_FALSE(e->NameEnt().empty()) << Utf8(head);
  }
}

}  // namespace

namespace {

// The editor's lexer takes characters 128 to 729 as no identifier characters and those
// above 729 as identifier characters (the interpreter's scanner takes every character from
// 127 on): a name with a Slovak letter makes no entity of that name, a Cyrillic one does.
TEST(CompletionTree, NamesOutsideAsciiFollowTheLexersCharacterRule) {
  TJBPasPar p;
  ParseText(p, u"var \u017Diar: Integer;\r\nvar \u0416ar: Integer;");
  EXPECT_EQ(p.FindEntityByName(nullptr, u"\u017Diar", -1), nullptr);
  ASSERT_NE(p.FindEntityByName(nullptr, u"\u0416ar", -1), nullptr);
  EXPECT_EQ(Utf8(p.FindEntityByName(nullptr, u"\u0416AR", -1)->TypeEnt()), "Integer");
}

}  // namespace
