// The parser and the completion queries at their edges: optional semicolons before the
// closing words of a unit, faults reported without consuming, directives that are not
// supported, routine ranges that include their last line, heads and texts of entities.
#include <gtest/gtest.h>
#include "base/lib/paspar/aoPasParser.h"
#include "base/lib/paspar/uISParser.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/runtime/SysUtils.h"

namespace paspar_edges {
// Narrows UTF-16 text so it can be compared with plain literals and printed on failure. Each unit
// from 128 up becomes one '?', so a surrogate pair gives two, and different non-ASCII texts can
// look equal here.
std::string A(const String& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}
// Runs the parser over a text in memory and keeps its two kinds of outcome apart. What goes
// through the message handler lands in M, marked E: for meError and N: for other types, while an
// ESyntaxError that ends the run lands in Fatal. Other exceptions pass through to the test.
struct TP {
  std::vector<std::string> M;
  TpxPasParser P;
  std::string Fatal;
  TP() {
    // The handler holds this, so a TP must stay where it was built: a copied or moved one would
    // still report into the first object.
    P.SetOnMessage([this](TObject*, TMessageEventType T, const String& Msg, Integer, Integer) {
      M.push_back((T == meError ? "E:" : "N:") + A(Msg));
    });
  }
  TP& Run(const String& t) {
    auto* st = new TNRLMemoryStream;
    // The size is in bytes, two for each UTF-16 unit, and no terminator is written: "ab" gives 4
    // bytes.
    if (!t.empty()) st->WriteBuffer(t.data(), Integer(t.size() * 2));
    std::unique_ptr<TNRLMemoryStream> g(st);
    try {
      P.Run(u"", st);
    } catch (const ESyntaxError& e) {
      Fatal = A(e.Message());
    }
    return *this;
  }
};
using V = std::vector<std::string>;

// The same missing 'Point' shows up in two ways: with another token in its place it is a message
// in M, as with the stray x, but at the end of the text it is fatal.
TEST(PasParserEdges, FileStructureMessagesAndDirectives) {
  struct C {
    const char16_t* t;
    V m;
    const char* fatal;
    bool ifaceOnly;
  } cases[] = {
      {u"unit U; interface implementation initialization x finalization y end.", {}, "", false},
      {u"unit U; interface implementation x", {"E:InvalidInitializationSection found x", "E:'Point' expected found 'x'"}, "", false},
      {u"unit U; interface implementation begin end.", {}, "", false},
      {u"unit U; interface implementation end", {}, "'Point' expected found 'end of file'", false},
      {u"program P garbage ) (", {}, "", true},
      {u"program P; begin end", {}, "'Point' expected found 'end of file'", false},
      {u"x: Integer = 5; y = 3 z begin end.", {}, "", false},
      {u"{$I inc.pas} begin end.", {"N:Currently not supported {$I inc.pas}"}, "", false},
      {u"{$R res.res} begin end.", {"N:Currently not supported {$R res.res}"}, "", false},
      {u"{$IFOPT R+} begin end. {$ENDIF}", {"N:Currently not supported {$IFOPT R+}"}, "", false},
      {u"label 10, L1; begin end.", {}, "", false},
      {u"label 'x'; begin end.", {"E:InvalidLabelId found 'x'", "E:'SemiColon' expected found ''x''"}, "", false},
      {u"package P; contains A; requires B; end.", {"E:'End' expected found 'requires'", "E:'Point' expected found 'requires'"}, "", false},
      {u"resourcestring S = 'a'; begin end.", {}, "", false},
      {u"unit U platform deprecated 'why'; interface implementation end.", {}, "", false},
      {u"unit A.B.C; interface implementation end.", {}, "", false},
      {u"threadvar t: Integer; begin end.", {}, "", false},
      {u"begin if a then else ; end.", {}, "", false},
      {u"begin repeat x until y end.", {}, "", false},
  };
  for (const C& c : cases) {
    TP p;
    // Must be set before the run. With it on, the garbage behind the program name yields neither a
    // message nor a fatal error.
    p.P.SetInterfaceOnly(c.ifaceOnly);
    p.Run(c.t);
    EXPECT_EQ(p.M, c.m) << A(c.t);
    EXPECT_EQ(p.Fatal, c.fatal) << A(c.t);
  }
  // Without a stream the file is read; a missing one is an error.
  TpxPasParser q;
  EXPECT_ANY_THROW(q.Run(u"/nonexistent/x.pas", nullptr));
}

// The line list dies on return, so later queries rest on what the parser took from it during
// Parse.
void ParseText(TJBPasPar& AParser, const String& AText, const String& AModule = u"-loc-") {
  TStringList lines;
  lines.SetText(AText);
  AParser.Parse(&lines, AModule, true);
}
// Keeps order and duplicates, so a key listed twice would show in the comparison.
std::vector<std::string> Keys(const TStrings& AList) {
  std::vector<std::string> keys;
  for (Integer i = 0; i < AList.Count(); ++i) keys.push_back(A(AList[i]));
  return keys;
}

TEST(CompletionQueryEdges, RangesTextsHeadsAndScopes) {
  TJBPasPar p;
  ParseText(p, u"var x: Integer;\n\n\n\nprocedure P;\nvar loc: Integer;\nbegin\n\n\nend;");
  EXPECT_NE(p.FindEntityByName(nullptr, u"loc", 10), nullptr);  // inclusive end
  EXPECT_NE(p.FindEntityByName(nullptr, u"loc", 5), nullptr);   // start
  EXPECT_EQ(p.FindEntityByName(nullptr, u"loc", 4), nullptr);
  TJBParEntity root(nullptr);
  auto* m = new TJBParEntity(&root);
  m->SetStatementKind(stFunction);
  m->SetParam(u"Function Now: TDateTime");
  // This head has no parentheses and so no "):" for the result type to follow; the result is
  // empty.
  EXPECT_EQ(A(m->ParamResultMethod()), "");
  m->SetParam(u"function F(A: Integer): " + String(300, u'T'));
  // The first of the 255 characters is the blank before the type, so 254 of the 300 T remain.
  EXPECT_EQ(m->ParamResultMethod().size(), 254u);  // 255 characters after "):", trimmed
  // For these cut-off heads no value is fixed, just that the calls return.
  m->SetParam(u"function F(: X");
  EXPECT_NO_FATAL_FAILURE(m->ParamResultMethod());
  m->SetParam(u"function");
  EXPECT_NO_FATAL_FAILURE(m->ParamResultMethod());
  EXPECT_NO_FATAL_FAILURE(m->ParamFormalParMethod());
  EXPECT_NO_FATAL_FAILURE(m->ParamNameMethod());
  // The closing bracket comes before the opening one, so there is no text between them to take.
  m->SetParam(u")(");
  EXPECT_NO_FATAL_FAILURE(m->ParamFormalParMethod());
  EXPECT_EQ(A(m->ParamFormalParMethod()), "");
  // A constructor shows its formal parameters only.
  auto* cls = new TJBParEntity(&root);
  cls->SetStatementKind(stClass);
  cls->SetNameEnt(u"TFoo");
  auto* ctor = new TJBParEntity(cls);
  ctor->SetStatementKind(stConstructor);
  ctor->SetNameEnt(u"Create");
  ctor->SetParam(u"constructor Create(A: Integer)");
  ctor->SetTypeEnt(u"TFoo");
  auto* fp = new TJBParEntity(ctor);
  fp->SetStatementKind(stFormalParam);
  fp->SetNameEnt(u"A");
  fp->SetTypeEnt(u"Integer");
  EXPECT_EQ(A(ctor->Arguments()), "(A: Integer)");
  // Starts at -1 so that the 0 below proves the call has set it: TFoo, the class that holds
  // Create, is in the entry numbered 00.
  Integer level = -1;
  EXPECT_TRUE(ctor->IsCorrectParentClass(u"00TFoo;01TObject", u"x", level));
  EXPECT_EQ(level, 0);
  // Under a routine the level is 1 and the path must equal the identifier.
  auto* proc = new TJBParEntity(&root);
  proc->SetStatementKind(stProcedure);
  proc->SetNameEnt(u"Proc");
  auto* loc = new TJBParEntity(proc);
  loc->SetNameEnt(u"L");
  // "proc" matches Proc, so the comparison ignores case.
  EXPECT_TRUE(loc->IsCorrectParentClass(u"", u"proc", level));
  EXPECT_EQ(level, 1);
  EXPECT_FALSE(loc->IsCorrectParentClass(u"", u"other", level));
  EXPECT_EQ(level, 1);
  // The head starts at the name, without a routine word. The result type comes out as "String"
  // although written in lower case, while the parameters keep their spelling.
  TJBParEntity* head = p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, u"Lower(S: string): string");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(A(head->TypeEnt()), "String");
  EXPECT_EQ(A(head->Param()), "(S: string)");
  EXPECT_EQ(head->StatementKind(), stFunction);
  EXPECT_EQ(p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, u"FUNCTION F(x): String"), nullptr);
  for (const char16_t* h : {u"", u"   ", u"X(", u"X(:", u"X):", u"X: ", u"X(a,b,c<d>):boolean;"})
    EXPECT_NO_FATAL_FAILURE(p.CreateNewEntityByHeadFunc(u"-sys-", nullptr, h)) << A(h);
  // Used units are never offered, and a key is listed once.
  TJBPasPar q;
  ParseText(q, u"uses Foo;\nvar Abc: Integer;\nvar Abc: Integer;\n");
  TStringList list;
  q.CorrrectCompletion(u"", u"", u"", u"-loc-", 1, false, &list);
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"Abc"}));
  TJBPasPar r;
  ParseText(r, u"type TFoo = class end;\nprocedure P;\nvar v: TFoo;\nbegin\nend;\n");
  String tn;
  EXPECT_EQ(A(r.GetTypeChain(u"v", 4, u"", tn)), "00TFoo;01");
  EXPECT_EQ(A(r.GetTypeChain(u"v", 4, u"other", tn)), "");  // a local of another module is not seen
  // Just the first part is replaced by its type; x and y stay as written although TFoo declares
  // neither.
  EXPECT_EQ(A(r.CorrectTextForNameFull(u"v.x.y")), "TFoo.x.y");
  EXPECT_EQ(A(r.CorrectTextForNameFull(u"")), "");
  EXPECT_EQ(A(r.GetParameters(u"...", 1)), "");
  EXPECT_EQ(A(r.GetParameters(u"a.", 1)), "");
}
}  // namespace
