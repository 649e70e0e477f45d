// The Pascal parser: the messages it reports for the inputs of the grammar's edge cases,
// the fatal end of text, directives, and that every text ends.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/lib/paspar/aoPasParser.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "tests/support/TempFolder.h"

namespace {

// Narrows UTF-16 text to plain ASCII for comparing and printing. A code unit of 128 or more
// becomes one '?', so expected messages below show '?' where the parser reported a non-ASCII
// character.
std::string ParserUtf8(const String& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Hands out an owning raw pointer, which TParse::Run puts into a unique_ptr at once. The text goes
// in as raw UTF-16 units, two bytes each, with no byte order mark and no terminator, and nothing
// here rewinds the stream afterwards.
TNRLMemoryStream* StreamOf(const String& AText) {
  auto* stream = new TNRLMemoryStream;
  // Empty text skips the write and leaves a stream of zero bytes, which is what the first case of
  // HostileTexts feeds to the parser.
  if (!AText.empty()) stream->WriteBuffer(AText.data(), static_cast<Integer>(AText.size() * 2));
  return stream;
}

// One parser together with what its runs reported. Run resets none of the result fields, so
// messages pile up over several runs and Fatal stays set once it is set; a test wants a new TParse
// for each text or must clear the fields itself.
struct TParse {
  std::vector<std::string> Messages;
  TpxPasParser Parser;
  bool Fatal = false;
  std::string FatalText;
  TTokenPoint FatalPos;

  TParse() {
    // The handler captures this, so a TParse must stay where it was built: a copy or a move would
    // leave the handler writing to the old object. The two position arguments are dropped, and a
    // type other than meError gets the prefix "N:".
    Parser.SetOnMessage([this](TObject*, TMessageEventType ATyp, const String& AMsg, Integer, Integer) {
      Messages.push_back((ATyp == meError ? "E:" : "N:") + ParserUtf8(AMsg));
    });
  }

  TParse& Run(const String& AText) {
    // The stream is freed when Run returns, also when an exception passes through. Tests still
    // query the parser afterwards, so the values they ask for, such as LastNoJunkPos, must not
    // need the stream.
    std::unique_ptr<TNRLMemoryStream> stream(StreamOf(AText));
    try {
      Parser.Run(u"", stream.get());
    } catch (const ESyntaxError& e) {
      // A syntax error that ends the parse is kept as a result, next to the messages gathered
      // before it. Another kind of exception is not caught and fails the test.
      Fatal = true;
      FatalText = ParserUtf8(e.Message());
      FatalPos = e.PosXY();
    }
    return *this;
  }
};

using TMessages = std::vector<std::string>;

TEST(PasParser, AcceptedTextsReportNothing) {
  // Most of these texts have no unit or program header: the parser also takes a bare block or bare
  // declarations, which keeps each case down to the construct it is about.
  const char16_t* texts[] = {
      u"begin x := 1 end.",
      u"begin Write(X:10:2); if A then B else C; case X of 1: ; 2..3, 5: Y; else Z end end.",
      u"begin Label1: X := 1; 10: X := 1 end.",
      u"begin try X except on E: Exception do Y; on EFoo do Z; else W end end.",
      u"begin P := function(A: Integer): Integer begin Result := A end end.",
      u"begin (Obj as TFoo).Bar(1); A[I, J] := B^.C[1]; with A, B do ; while x do y; repeat x until y end.",
      u"begin for i := 0 to 9 do x; for i := 9 downto 0 do; raise E at Addr; inherited; goto L1 end.",
      u"type TList<T: class, constructor> = class end; TFoo = class; TRef = class of TBar; TB = class(TBar);",
      u"type TFoo = class(TBase, IFoo) private FX: Integer; public procedure X; virtual; abstract;"
      u" function IFoo.Bar = DoBar; procedure IBar.Baz = DoBaz;"
      u" property Items[Index: Integer]: TItem read GetItem write SetItem; default;"
      u" property Y: Integer read FX write FX default 5; class function Make: TFoo; end;",
      u"procedure X(const A: Integer = 5; var B; out C: string); begin end;",
      u"const C: array[0..1] of Integer = (1, 2); P: TPoint = (X: 1; Y: 2); V = (1 + 2) * 3;",
      u"procedure P; external 'lib.dll' name 'P'; procedure Q; forward;",
      u"type R = record a, b: Integer; case Tag: Byte of 1: (x: Integer); 2: (y: Double); end;",
      (u"type E = (eA, eB = 5); S = set of E; A = array[1..2, Byte] of string[20]; F = file of Integer;"
       u" PF = procedure(A: Integer) of object; stdcall;"),
      u"type IFoo = interface(IInterface) ['{0}'] function Bar: Integer; property B: Integer read Bar; end;",
      u"type TObj = object(TParent) private F: Integer; public constructor Init; procedure P; virtual; end;",
      u"var a, b: Integer; c: Integer absolute a; d: Integer = 5; threadvar t: Integer; label L1, 10;",
  };
  for (const char16_t* text : texts) {
    // A new parser for each text keeps messages and lexer state of one text from reaching the
    // next.
    TParse p;
    p.Run(text);
    EXPECT_EQ(p.Messages, TMessages{}) << ParserUtf8(text);
    EXPECT_FALSE(p.Fatal) << ParserUtf8(text) << " " << p.FatalText;
  }
}

TEST(PasParser, MessagesForFaults) {
  // The full list is compared in order, so a case pins the recovery as well as the first message.
  // In "begin X := A:B end." the unexpected ':' is not consumed by a failed expectation, so the
  // missing semicolon, the missing End and the missing Point each report that same ':'. An empty
  // list means that the text must pass without a message.
  struct TCase {
    const char16_t* Text;
    TMessages Messages;
  } cases[] = {
      {u"begin x := 1 y := 2 end.", {"E:'SemiColon' expected found 'y'"}},
      {u"begin X := A:B end.",
       {"E:'SemiColon' expected found ':'", "E:'End' expected found ':'", "E:'Point' expected found ':'"}},
      {u"begin 10; end.", {"E:InvalidLabeledStatement found 10"}},
      {u"procedure X(A, B); begin end;", {"E:'Colon' expected found ')'", "E:'Identifier' expected found ')'"}},
      {u"begin for i := 1 to 2 x end.", {"E:'Do' expected found 'x'"}},
      {u"begin for i := 1 of 2 do x end.",
       {"E:InvalidForStatement found of", "E:'Do' expected found 'of'", "E:'SemiColon' expected found 'of'",
        "E:'End' expected found 'of'", "E:'Point' expected found 'of'"}},
      {u"begin try x end end.", {"E:InvalidTryStatement found end", "E:'Point' expected found 'end'"}},
      {u"type T = ;", {"E:InvalidTypeKind found ;"}},
      {u"begin x := y; ) end.", {"E:'End' expected found ')'", "E:'Point' expected found ')'"}},
      {u"unit U; interface type T = class property end; implementation end.",
       {"E:'Identifier' expected found 'end'"}},
      {u"{$R+} begin end.", {"N:Currently not supported {$R+}"}},
      {u"begin {$IFDEF XYZ} garbage ) ( {$ENDIF} end.", {}},
      {u"unit U; interface const C = 1; var V: Integer; implementation uses A, B;"
       u" procedure P; begin end; initialization x; finalization y; end.",
       {}},
      {u"package P; requires rtl, vcl; contains A in 'a.pas', B; end.", {}},
      {u"program P(input, output); uses A in 'a.pas'; begin end.", {}},
      {u"library L; exports F index 1 name 'F' resident, G; begin end.", {}},
  };
  for (const TCase& c : cases) {
    TParse p;
    p.Run(c.Text);
    EXPECT_EQ(p.Messages, c.Messages) << ParserUtf8(c.Text);
    // A reported fault must leave the parse running to its normal end; no case here may raise
    // ESyntaxError.
    EXPECT_FALSE(p.Fatal) << ParserUtf8(c.Text) << " " << p.FatalText;
  }
}

TEST(PasParser, TextEndingTooEarlyRaises) {
  TParse p;
  p.Run(u"unit U;\r\ninterface\r\nvar V: Integer;");
  ASSERT_TRUE(p.Fatal);
  EXPECT_EQ(p.FatalText, "'Implementation' expected found 'end of file'");
  EXPECT_EQ(p.FatalPos, (TTokenPoint{15, 2}));

  TParse quiet;
  // Must be set before Run. The parse then stops being interested in what follows the interface
  // section, so the same text that was fatal above ends normally.
  quiet.Parser.SetInterfaceOnly(true);
  quiet.Run(u"unit U;\r\ninterface\r\nvar V: Integer;");
  EXPECT_FALSE(quiet.Fatal);
  EXPECT_EQ(quiet.Messages, TMessages{});

  TParse block;
  block.Run(u"begin x := 1;");
  ASSERT_TRUE(block.Fatal);
  EXPECT_EQ(block.FatalText, "'End' expected found 'end of file'");

  TParse asmBlock;
  // The text ends inside the asm block, so the exception leaves the rule that had switched the
  // lexer to assembler mode. The last check requires that mode to be off again even on this way
  // out.
  asmBlock.Run(u"procedure P; asm mov eax, \"x\" ");
  ASSERT_TRUE(asmBlock.Fatal);
  EXPECT_FALSE(asmBlock.Parser.Lexer()->AsmCode());
}

TEST(PasParser, HeaderlessTextStepsOverWhatItDoesNotKnow) {
  TParse p;
  // Tokens that start no declaration, such as the leading ")", are passed over between
  // declarations without a message, and the known sections among them are still parsed.
  p.Run(u") x ] y: Integer = 5; uses A; var v: string; begin end.");
  EXPECT_EQ(p.Messages, TMessages{});
  EXPECT_FALSE(p.Fatal);
  EXPECT_EQ(p.Parser.LastNoJunkPos(), 0);
  TParse lead;
  lead.Run(u"  // note\r\n  { more }  begin end.");
  // The position stays at the first token that is neither blank nor comment, though the run read
  // on to the end. Here that is "begin": 2 blanks, 7 characters of line comment, 2 of line break,
  // 2 blanks, 8 of braces comment and 2 blanks put it at offset 23, and its length is 5.
  EXPECT_EQ(lead.Parser.LastNoJunkPos(), 23);
  EXPECT_EQ(lead.Parser.LastNoJunkLen(), 5);
}

TEST(PasParser, ParserDefinesReachTheLexer) {
  TParse p;
  p.Parser.AddDefine(u"Mine");
  // The second spelling is a duplicate, because names ignore letter case. One RemoveDefine further
  // down must therefore be enough to make the name undefined.
  p.Parser.AddDefine(u"MINE");
  EXPECT_TRUE(p.Parser.IsDefined(u"mine"));
  // With MINE defined the $IFNDEF branch is skipped, so the stray ")" in it never reaches the
  // grammar. A message here would mean that the parser's define did not get to the lexer.
  p.Run(u"begin {$IFNDEF MINE} ) {$ENDIF} end.");
  EXPECT_EQ(p.Messages, TMessages{});
  p.Parser.RemoveDefine(u"mine");
  EXPECT_FALSE(p.Parser.IsDefined(u"MINE"));
  // Cleared because Run only appends: a message left over from the first run would let the final
  // check pass without the second run reporting anything.
  p.Messages.clear();
  p.Run(u"begin {$IFNDEF MINE} ) {$ENDIF} end.");
  EXPECT_FALSE(p.Messages.empty());
}

// Inputs on which a rule reports without consuming inside a repetition, and nesting
// without end: every one of them must finish.
TEST(PasParser, EveryTextEnds) {
  const std::vector<String> texts = {
      u"type IFoo = interface ['{0}'] [x] function F: Integer; end;",
      u"const R: TRec = (X: 1, Y: 2); begin end.",
      u"const A: T = ((1, 2), (3, 4)); B: T = (,,,);",
      u"type T = class private private public ; ; end;",
      u"unit U; interface implementation [ ] initialization end.",
      u"type TList<T: ,> = class end;",
      u"begin case x of ; ; else end end.",
      String(3000, u'(') + u"x",
      u"begin " + String(3000, u'-') + u"x end.",
      String(2000, u'[') + String(2000, u']'),
      u"type T = array of " + String(2000, u'^'),
      u"procedure P; " + String(1000, u'{') + u" begin end;",
  };
  // Neither messages nor a fatal end are checked, since both are allowed. A rule that loops
  // without consuming shows up as a test that hangs, and runaway recursion as a crash.
  for (const String& text : texts) {
    TParse p;
    p.Run(text);
    SUCCEED();
  }
  TParse deep;
  // Unlike the texts above, this one pins the outcome: 3000 open parentheses in an expression must
  // exceed the nesting limit, and the limit must be what ends the parse, not the missing closing
  // parentheses.
  deep.Run(u"begin x := " + String(3000, u'(') + u"1 end.");
  EXPECT_TRUE(deep.Fatal);
  EXPECT_EQ(deep.FatalText, "Nesting too deep");
}

TEST(PasParser, OddStreamsAndFiles) {
  // An odd number of bytes still ends with a NUL character.
  TParse p;
  std::unique_ptr<TNRLMemoryStream> stream(new TNRLMemoryStream);
  // Ten UTF-16 units spelling "begin end." take 20 bytes, and the lone 'x' makes 21, so the last
  // unit is cut in half.
  const char bytes[] = {'b', 0, 'e', 0, 'g', 0, 'i', 0, 'n', 0, ' ', 0, 'e', 0, 'n', 0, 'd', 0, '.', 0, 'x'};
  stream->WriteBuffer(bytes, sizeof(bytes));
  p.Parser.Run(u"", stream.get());
  // The run writes its terminator into the caller's own stream, which grows here from 21 to 23
  // bytes.
  EXPECT_EQ(stream->Size(), static_cast<Int64>(sizeof(bytes) + 2));

  nx_test::TTempFolder folder;
  const std::string path = folder.File("unit.pas");
  {
    // The inner scope closes the file, and so flushes it, before the parser opens it by name.
    std::ofstream f(path, std::ios::binary);
    // The 'a' is written as \x61 because a hex escape takes in all hex digits that follow: a plain
    // 'a' after \xE8 would be read as part of that escape.
    f << "unit U; interface const S = '\xE8\x61'; implementation end.";  // windows-1250 "ča"
  }
  TParse fromFile;
  // A file name with a null stream makes the parser load the file itself, the reverse of
  // TParse::Run, which passes an empty name and a stream.
  fromFile.Parser.Run(folder.PathOf("unit.pas"), nullptr);
  EXPECT_EQ(fromFile.Messages, TMessages{});
}

}  // namespace

namespace {

// Hostile texts: empty input, headers cut off, comments and strings that never close,
// names outside ASCII, numbers far past any machine range and nesting far past any
// real source. Each either parses with the messages given or ends with the fatal text.
TEST(PasParser, HostileTexts) {
  struct TCase {
    String Text;
    TMessages Messages;
    std::string Fatal;  // empty: the parse ends normally
  };
  // A line break closes an unfinished string, so "'never closed\r\nend." still finds its "end.",
  // while without the break the string swallows the rest and the text ends too early. The huge
  // numbers pass because the grammar accepts digits of any such length without a range check.
  // Greek and Cyrillic letters start a name, but U+010D is refused, and its '?' in the messages
  // comes from ParserUtf8.
  const std::vector<TCase> cases = {
      {u"", {}, ""},
      {u"   { only a comment }  // and another", {}, ""},
      {u"unit", {}, "'Identifier' expected found 'end of file'"},
      {u"program", {}, "'Identifier' expected found 'end of file'"},
      {u"library L", {}, "'SemiColon' expected found 'end of file'"},
      {u"begin { never closed end.", {}, "'End' expected found 'end of file'"},
      {u"begin (* never closed end.", {}, "'End' expected found 'end of file'"},
      {u"begin x := 'never closed\r\nend.", {}, ""},
      {u"begin x := 'never closed", {}, "'SemiColon' expected found 'end of file'"},
      {u"const S = 'cut\r\n; begin end.", {}, ""},
      {u"begin \u03A9mega := \u0416 + 1 end.", {}, ""},
      {u"begin \u010Daj := 1 end.", {"E:'End' expected found '?'", "E:'Point' expected found '?'"}, ""},
      {u"const C = 999999999999999999999999999999999999; D = 1.5E999999999; E = -9223372036854775809;"
       u" F = $FFFFFFFFFFFFFFFFFFFF;",
       {},
       ""},
      {u"begin 99999999999999999999999: x := 1; x := #99999999999 + #$FFFFFFFFFFFF end.", {}, ""},
      {u"type T = array[0..99999999999999999999] of Integer; begin end.", {}, ""},
  };
  for (const TCase& c : cases) {
    TParse p;
    p.Run(c.Text);
    EXPECT_EQ(p.Messages, c.Messages) << ParserUtf8(c.Text);
    // Comparing the text also covers the flag: FatalText stays empty unless an ESyntaxError was
    // caught.
    EXPECT_EQ(p.FatalText, c.Fatal) << ParserUtf8(c.Text);
  }
}

// Nesting that no real source reaches ends the parse with its fatal message instead
// of running the stack out, whichever rule nests.
TEST(PasParser, DeepNestingOfEveryKindEnds) {
  // Builds the nested texts by plain repetition, mostly leaving the nesting unclosed, so a parser
  // that got past the depth would run into the end of the text.
  auto repeat = [](const String& s, int n) {
    String out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Each entry aims at a different recursive rule: statements, expressions, types, constants,
  // properties or local routines. A new rule that can contain itself belongs in this list, since a
  // depth check in one rule does not cover a cycle that bypasses it.
  const std::vector<String> texts = {
      u"begin " + repeat(u"begin ", 20000) + u"end.",
      u"begin " + repeat(u"if a then ", 20000) + u"x end.",
      u"begin " + repeat(u"while a do with b do for i := 1 to 2 do ", 10000) + u"x end.",
      u"begin " + repeat(u"repeat ", 20000) + u"end.",
      u"begin " + repeat(u"try ", 20000) + u"end.",
      u"begin " + repeat(u"case x of 1: ", 20000) + u"end.",
      u"begin " + repeat(u"L: ", 20000) + u"x end.",
      u"begin " + repeat(u"inherited ", 20000) + u"end.",
      u"begin " + repeat(u"string ", 20000) + u"end.",
      u"begin x := " + repeat(u"not ", 20000) + u"y end.",
      u"begin x := " + repeat(u"procedure begin x := ", 5000) + u"end.",
      u"begin x := " + repeat(u"a^.", 20000) + u"b end.",
      u"begin x := f" + repeat(u"(1)", 20000) + u" end.",
      u"begin x := a" + repeat(u"[", 20000) + u" end.",
      u"begin x := " + repeat(u"a(", 20000) + u" end.",
      u"begin x := 'a' + " + repeat(u"('a' + ", 20000) + u" end.",
      u"type T = " + repeat(u"array of ", 20000) + u"Integer;",
      u"type T = " + repeat(u"record a: ", 20000) + u"Integer;",
      u"type T = " + repeat(u"set of (", 20000) + u"a;",
      u"type T = " + repeat(u"procedure(a: Integer = ", 20000) + u"1;",
      u"type T = X" + repeat(u"<Y", 20000) + u";",
      u"type T = " + repeat(u"^", 20000) + u"X;",
      u"type T = record case a: Integer of " + repeat(u"1: (b: record case c: Integer of ", 10000) + u";",
      u"const C: T = " + repeat(u"(", 20000) + u"1;",
      u"const C: T = " + repeat(u"(a: ", 20000) + u"1;",
      u"type T = class " + repeat(u"property P[a: Integer = ", 20000) + u"1;",
      repeat(u"procedure P; ", 20000) + u"begin end;",
      u"procedure P; " + repeat(u"function F: Integer; ", 20000) + u"begin end;",
  };
  for (const String& text : texts) {
    TParse p;
    p.Run(text);
    // Three outcomes are allowed: a normal end, the nesting message, or a message about the text
    // ending too early. The number 13 is the length of "'end of file'" with its quotes, so the
    // comparison ignores which token was expected.
    if (p.Fatal && p.FatalText != "Nesting too deep")
      EXPECT_EQ(p.FatalText.substr(p.FatalText.size() - 13), "'end of file'") << ParserUtf8(text.substr(0, 40));
  }
}

}  // namespace
