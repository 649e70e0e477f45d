// The Pascal lexer of the editor's source analysis: the token table, keywords and
// extended kinds, directives and conditional blocks, messages and positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/paspar/aoPasLex.h"

namespace {

std::string LexUtf8(const String& s) { return std::string(s.begin(), s.end()); }

struct TLexRun {
  std::vector<std::string> Messages;
  TpxPasLex Lex;
  String Text;

  explicit TLexRun(const String& AText) : Text(AText) {
    Lex.SetOnMessage([this](TObject*, TMessageEventType, const String& AMsg, Integer X, Integer Y) {
      Messages.push_back(LexUtf8(AMsg) + "@" + std::to_string(X) + "," + std::to_string(Y));
    });
    Lex.SetOrigin(Text.c_str());
  }

  // Every token up to the end, as "Kind" or "Kind:text" when the text is wanted.
  std::string Kinds(bool AWithText = false, bool ANoJunk = false) {
    std::string out;
    for (int guard = 0; Lex.TokenID() != ptNull && guard < 1000; ++guard) {
      if (!out.empty()) out += " ";
      out += LexUtf8(TokenKindName(Lex.TokenID()));
      if (AWithText) out += ":" + LexUtf8(Lex.Token());
      if (ANoJunk)
        Lex.NextNoJunk();
      else
        Lex.Next();
    }
    return out;
  }
};

TEST(PasLex, TokenTable) {
  struct TCase {
    const char16_t* Text;
    const char* Kinds;
  } cases[] = {
      {u"a..b", "Identifier DotDot Identifier"},
      {u"1..2", "IntegerConst DotDot IntegerConst"},
      {u"1.5", "Float"},
      {u"1.5E-3", "Float Minus IntegerConst"},
      {u"1E5", "IntegerConst"},
      {u"$1F #13 #$0A ^M", "IntegerConst Space AsciiChar Space AsciiChar Space AsciiChar"},
      {u"'x' '' '''' 'abc'", "AsciiChar Space StringConst Space StringConst Space StringConst"},
      {u"( ) (. .) [ ] * + , - ; = :", "RoundOpen Space RoundClose Space SquareOpen Space SquareClose Space "
                                      "SquareOpen Space SquareClose Space Star Space Plus Space Comma Space Minus "
                                      "Space SemiColon Space Equal Space Colon"},
      {u":= < <= <> > >= @ @@ ^ . /", "Assign Space Lower Space LowerEqual Space NotEqual Space Greater Space "
                                     "GreaterEqual Space AddressOp Space DoubleAddressOp Space PointerSymbol Space "
                                     "Point Space Slash"},
      {u"! % & ? \\ ` ~ \"", "Symbol Symbol Symbol Symbol Symbol Symbol Symbol Symbol"},
      {u"// note\r\nx", "SlashesComment CRLF Identifier"},
      {u"{ a\nb } (* c *)x", "BorComment Space AnsiComment Identifier"},
      {u"a\rb\nc\r\n", "Identifier CRLF Identifier CRLF Identifier CRLF"},
      {u"} | \u00E1", "Error Space Unknown Space Unknown"},
      {u"\u03B1\u03B2 x\u0416", "Identifier Space Identifier"},
      {u"_a1 Int32", "Identifier Space Identifier"},
  };
  for (const TCase& c : cases) {
    TLexRun run(c.Text);
    std::string got = run.Kinds();
    // Symbols are single characters: drop the blanks between them for the comparison.
    if (std::string(c.Kinds).find("Symbol Symbol") != std::string::npos) {
      std::string compact;
      for (size_t p = 0; p < got.size();) {
        const size_t e = got.find(' ', p);
        const std::string w = got.substr(p, e == std::string::npos ? std::string::npos : e - p);
        if (w != "Space") compact += (compact.empty() ? "" : " ") + w;
        p = e == std::string::npos ? got.size() : e + 1;
      }
      got = compact;
    }
    EXPECT_EQ(got, c.Kinds) << LexUtf8(c.Text);
  }
}

TEST(PasLex, KeywordsAndExtendedKinds) {
  // Every keyword is named like its kind: reserved words come back as the TokenID, the
  // words with an extended kind as ExID of an identifier.
  int reserved = 0, extended = 0;
  for (int k = 0; k < TokenKindCount; ++k) {
    const String name = TokenKindName(static_cast<TpxTokenKind>(k));
    TLexRun run(name);
    if (run.Lex.TokenLen() != static_cast<Integer>(name.size())) continue;
    if (run.Lex.TokenID() == k) ++reserved;
    if (run.Lex.TokenID() == ptIdentifier && run.Lex.ExID() == k && k != ptUnknown) ++extended;
  }
  EXPECT_EQ(reserved, 64 + 1);  // and "Identifier" itself
  EXPECT_EQ(extended, 82);      // "Inline" is reserved, with ExID ptInline as well

  for (const char16_t* w : {u"BEGIN", u"begin", u"Begin"}) EXPECT_EQ(TLexRun(w).Lex.TokenID(), ptBegin);
  TLexRun read(u"read");
  EXPECT_EQ(read.Lex.TokenID(), ptIdentifier);
  EXPECT_EQ(read.Lex.ExID(), ptRead);
  EXPECT_EQ(read.Lex.GenID(), ptRead);
  TLexRun inl(u"inline");
  EXPECT_EQ(inl.Lex.TokenID(), ptInline);
  EXPECT_EQ(inl.Lex.ExID(), ptInline);
  TLexRun plain(u"Int32");
  EXPECT_EQ(plain.Lex.ExID(), ptUnknown);
  EXPECT_EQ(plain.Lex.GenID(), ptIdentifier);
  // A long identifier is decided by its hash alone.
  TLexRun longName(u"VeryLongIdentifierName");
  EXPECT_EQ(longName.Lex.TokenID(), ptIdentifier);
}

TEST(PasLex, Classification) {
  struct TCase {
    const char16_t* Text;
    bool Ord, Real, Str, Var, Add, Mul, Rel;
  } cases[] = {
      {u"Integer", true, false, false, false, false, false, false},
      {u"#65", false, false, false, false, false, false, false},
      {u"Double", false, true, false, false, false, false, false},
      {u"WideString", false, false, true, false, false, false, false},
      {u"OleVariant", false, false, false, true, false, false, false},
      {u"xor", false, false, false, false, true, false, false},
      {u"as", false, false, false, false, false, true, true},
      {u"<>", false, false, false, false, false, false, true},
  };
  for (const TCase& c : cases) {
    TLexRun run(c.Text);
    EXPECT_EQ(run.Lex.IsOrdIdent(), c.Ord) << LexUtf8(c.Text);
    EXPECT_EQ(run.Lex.IsRealType(), c.Real) << LexUtf8(c.Text);
    EXPECT_EQ(run.Lex.IsStringType(), c.Str) << LexUtf8(c.Text);
    EXPECT_EQ(run.Lex.IsVariantType(), c.Var) << LexUtf8(c.Text);
    EXPECT_EQ(run.Lex.IsAddOperator(), c.Add) << LexUtf8(c.Text);
    EXPECT_EQ(run.Lex.IsMulOperator(), c.Mul) << LexUtf8(c.Text);
    EXPECT_EQ(run.Lex.IsRelativeOperator(), c.Rel) << LexUtf8(c.Text);
  }
  EXPECT_TRUE(TLexRun(u"#65").Lex.IsOrdinalType());
}

TEST(PasLex, Directives) {
  struct TCase {
    const char16_t* Text;
    TpxTokenKind Kind;
    const char* Param;
  } cases[] = {
      {u"{$R+}", ptCompDirect, ""},
      {u"{$R res.res}", ptResourceDirect, "RES.RES"},
      {u"{$ENDIF}", ptEndIfDirect, ""},
      {u"{$IFEND}", ptIfEndDirect, ""},
      {u"{$IFDEF Debug}", ptIfDefDirect, "DEBUG"},
      {u"{$ifndef X}", ptIfNDefDirect, "X"},
      {u"{$I inc.pas}", ptIncludeDirect, "INC.PAS"},
      {u"{$INCLUDE a}", ptIncludeDirect, "A"},
      {u"{$Resource r}", ptResourceDirect, "R"},
      {u"{$IFOPT R+}", ptIfOptDirect, "R+"},
      {u"{$DEFINE A}", ptDefineDirect, "A"},
      {u"{$UNDEF A}", ptUndefDirect, "A"},
      {u"{$ELSEIF DEFINED(A)}", ptElseIfDirect, "DEFINED(A)"},
      {u"{$H+,J- MORE}", ptCompDirect, "MORE"},
      {u"(*$IFDEF Y*)", ptIfDefDirect, "Y"},
      {u"{$WARNINGS OFF}", ptCompDirect, "OFF"},
  };
  for (const TCase& c : cases) {
    TpxBasePasLex lex;
    const String text = c.Text;
    lex.SetOrigin(text.c_str());
    EXPECT_EQ(lex.TokenID(), c.Kind) << LexUtf8(c.Text);
    EXPECT_EQ(LexUtf8(lex.DirectiveParam()), c.Param) << LexUtf8(c.Text);
    EXPECT_EQ(lex.TokenLen(), static_cast<Integer>(text.size())) << LexUtf8(c.Text);
  }
  TpxBasePasLex lex;
  const String text = u"{$warnings off}";
  lex.SetOrigin(text.c_str());
  EXPECT_TRUE(lex.IsCompilerDirective());
  EXPECT_EQ(LexUtf8(lex.CompilerDirective()), "$WARNINGS OFF");
}

TEST(PasLex, ConditionalBlocks) {
  struct TCase {
    const char16_t* Text;
    const char* Seen;  // the identifiers NextNoJunk delivers
  } cases[] = {
      {u"{$IFDEF MSWINDOWS} a {$ENDIF} b", "a b"},
      {u"{$IFDEF XYZ} a {$ELSE} b {$ENDIF} c", "ElseDirect b c"},  // ELSE is no junk
      {u"{$IFNDEF XYZ} a {$ELSE} b {$ENDIF} c", "a c"},
      {u"{$IFDEF XYZ} a {$IFDEF UNICODE} b {$ELSE} c {$ENDIF} d {$ENDIF} e", "e"},
      {u"{$IFDEF XYZ} a {$IFDEF Q} b {$ELSE} c {$ENDIF} d {$ELSE} f {$ENDIF} e", "ElseDirect f e"},
      {u"{$DEFINE XYZ} {$IFDEF xyz} a {$ENDIF} {$UNDEF XYZ} {$IFDEF XYZ} b {$ENDIF} c", "a c"},
      {u"{$IF DEFINED(UNICODE)} a {$ELSE} b {$IFEND} c", "a c"},
      {u"{$IF DEFINED(Q)} a {$ELSEIF DEFINED(UNICODE)} b {$ELSEIF DEFINED(MSWINDOWS)} c {$ELSE} d {$IFEND} e",
       "b e"},
      {u"{$IF DEFINED(Q)} a {$ELSEIF DEFINED(R)} b {$ELSE} d {$IFEND} e", "ElseDirect d e"},
      {u"{$IF SizeOf(X) > 4} a {$ELSE} b {$IFEND} c", "a c"},
      {u"{$ENDIF} a {$ELSE} b", "a ElseDirect b"},
      {u"(*$IFDEF XYZ*) a", "a"},  // the (*$ *) form opens no block
  };
  for (const TCase& c : cases) {
    TLexRun run(c.Text);
    std::string seen;
    if (run.Lex.IsJunk()) run.Lex.NextNoJunk();
    for (int guard = 0; run.Lex.TokenID() != ptNull && guard < 100; ++guard) {
      if (!seen.empty()) seen += " ";
      seen += run.Lex.TokenID() == ptIdentifier ? LexUtf8(run.Lex.Token()) : LexUtf8(TokenKindName(run.Lex.TokenID()));
      run.Lex.NextNoJunk();
    }
    EXPECT_EQ(seen, c.Seen) << LexUtf8(c.Text);
  }
}

TEST(PasLex, MessagesAndPositions) {
  {
    TLexRun run(u"{ comment");
    EXPECT_EQ(run.Lex.TokenID(), ptBorComment);
    run.Lex.Next();
    EXPECT_EQ(run.Lex.TokenID(), ptNull);
    EXPECT_EQ(run.Messages, (std::vector<std::string>{"Unexpected file end@9,0"}));
  }
  {
    TLexRun run(u"(* a\r\n b");
    EXPECT_EQ(run.Lex.TokenID(), ptAnsiComment);
    EXPECT_EQ(run.Lex.CommentState(), csAnsi);
    run.Lex.Next();
    EXPECT_EQ(run.Lex.TokenID(), ptNull);
    EXPECT_EQ(run.Messages, (std::vector<std::string>{"Unexpected file end@2,1"}));
  }
  {
    TLexRun run(u"{$IFDEF A");  // an unterminated directive: its token, then a plain end
    EXPECT_EQ(run.Lex.TokenID(), ptIfDefDirect);
    run.Lex.Next();
    EXPECT_EQ(run.Lex.TokenID(), ptNull);
    EXPECT_TRUE(run.Messages.empty());
  }
  {
    TLexRun run(u"x 'abc\r\ny");
    EXPECT_EQ(run.Kinds(true), "Identifier:x Space:  StringConst:'abc CRLF:\r\n Identifier:y");
    EXPECT_EQ(run.Messages, (std::vector<std::string>{"Unterminated string@2,0"}));
  }
  {
    TLexRun run(u"a\r\n  } \u00E1");
    run.Kinds();
    EXPECT_EQ(run.Messages, (std::vector<std::string>{"Illegal character@2,1", "Unknown Character@4,1"}));
  }
  {
    TLexRun run(u"a\r\n{ x\ny }\r  b");
    for (int i = 0; i < 5; ++i) run.Lex.Next();
    EXPECT_EQ(LexUtf8(run.Lex.Token()), "b");
    EXPECT_EQ(run.Lex.PosXY(), (TTokenPoint{2, 3}));
    EXPECT_TRUE(run.Lex.FirstInLine());
  }
  {
    TLexRun run(u"a b");
    run.Lex.Next();
    run.Lex.Next();
    EXPECT_FALSE(run.Lex.FirstInLine());
  }
}

TEST(PasLex, StringContentAndAsmStrings) {
  struct TCase {
    const char16_t* Text;
    const char* Content;
  } cases[] = {{u"'it''s'", "it''s"}, {u"''", ""}, {u"'open", "open"}, {u"x", ""}};
  for (const TCase& c : cases) EXPECT_EQ(LexUtf8(TLexRun(c.Text).Lex.StringContent()), c.Content) << LexUtf8(c.Text);

  TpxBasePasLex lex;
  lex.SetAsmCode(true);
  const String text = u"\"a\\\"b\" \"open";
  lex.SetLine(text);
  EXPECT_EQ(lex.TokenID(), ptStringDQConst);
  EXPECT_EQ(LexUtf8(lex.Token()), "\"a\\\"b\"");
  lex.Next();
  lex.Next();
  EXPECT_EQ(lex.TokenID(), ptStringDQConst);
  EXPECT_EQ(LexUtf8(lex.Token()), "\"open");
}

TEST(PasLex, NextIdLookAheadAndStatus) {
  TLexRun none(u"a b c");
  none.Lex.NextID(ptSemiColon);
  EXPECT_EQ(none.Lex.TokenID(), ptNull);

  TLexRun run(u"a { c } // d\r\n := b; e");
  run.Lex.InitAhead();
  EXPECT_EQ(run.Lex.AheadTokenID(), ptAssign);
  run.Lex.AheadNext();
  EXPECT_EQ(LexUtf8(run.Lex.AheadToken()), "b");
  EXPECT_EQ(LexUtf8(run.Lex.Token()), "a");  // the lexer itself did not move

  const TpxPasLexStatus saved = run.Lex.Status();
  run.Lex.NextNoJunk();
  run.Lex.NextNoJunk();
  EXPECT_EQ(LexUtf8(run.Lex.Token()), "b");
  EXPECT_EQ(run.Lex.LineNumber(), 1);
  run.Lex.SetStatus(saved);
  EXPECT_EQ(LexUtf8(run.Lex.Token()), "a");
  EXPECT_EQ(run.Lex.LineNumber(), 0);
  run.Lex.NextNoJunk();
  EXPECT_EQ(run.Lex.TokenID(), ptAssign);

  // Looking ahead follows the conditional blocks of the main lexer.
  TLexRun cond(u"x {$IFDEF XYZ} y {$ENDIF} z");
  cond.Lex.InitAhead();
  EXPECT_EQ(LexUtf8(cond.Lex.AheadToken()), "z");
}

// A restored status gives the string content of the token it was saved at, whatever
// string the lexer scanned in between (closed or cut by a line break).
TEST(PasLex, RestoredStatusGivesItsOwnStringContent) {
  struct TCase {
    const char16_t* Text;
    const char* Saved;  // the content at the first token, before and after the restore
  } cases[] = {
      {u"'abc' 'de", "abc"},          // a cut string scanned after a closed one
      {u"'ab\r\n'cd'", "ab"},         // a closed string scanned after a cut one
      {u"'it''s'\r\n'x''", "it''s"},  // a doubled quote at the end of a cut string
      {u"'x''\r\n'yz'", "x''"},       // a cut string that ends in a doubled quote
  };
  for (const TCase& c : cases) {
    TLexRun run(c.Text);
    ASSERT_EQ(run.Lex.TokenID(), ptStringConst) << LexUtf8(c.Text);
    EXPECT_EQ(LexUtf8(run.Lex.StringContent()), c.Saved) << LexUtf8(c.Text);
    const TpxPasLexStatus saved = run.Lex.Status();
    run.Lex.NextNoJunk();
    ASSERT_EQ(run.Lex.TokenID(), ptStringConst) << LexUtf8(c.Text);
    run.Lex.SetStatus(saved);
    EXPECT_EQ(LexUtf8(run.Lex.StringContent()), c.Saved) << LexUtf8(c.Text);
  }
}

// The directive parameter is read from the last directive of the text in hand: after a
// new text, or a status of another text, there is none, and nothing outside the text is
// read.
TEST(PasLex, DirectiveParamAfterANewText) {
  const String longText = u"                                {$DEFINE LONGNAME}";
  const std::vector<char16_t> shortText = {u'a', 0};
  TpxPasLex lex;
  lex.SetOrigin(longText.c_str());
  ASSERT_EQ(lex.TokenID(), ptSpace);
  lex.Next();
  ASSERT_EQ(lex.TokenID(), ptDefineDirect);
  EXPECT_EQ(LexUtf8(lex.DirectiveParam()), "LONGNAME");
  const TpxPasLexStatus atDirective = lex.Status();
  lex.SetOrigin(shortText.data());
  EXPECT_EQ(LexUtf8(lex.DirectiveParam()), "");
  const TpxPasLexStatus other = lex.Status();
  lex.SetStatus(atDirective);
  EXPECT_EQ(LexUtf8(lex.DirectiveParam()), "LONGNAME");
  lex.SetStatus(other);
  EXPECT_EQ(LexUtf8(lex.DirectiveParam()), "");
  lex.SetLine(u"b");
  EXPECT_EQ(LexUtf8(lex.DirectiveParam()), "");
  // A new line in the place of the old one: the directive went with the old text.
  lex.SetLine(u"{$DEFINE ONE}");
  EXPECT_EQ(LexUtf8(lex.DirectiveParam()), "ONE");
  lex.SetLine(u"xx -,CD EF");
  while (lex.TokenID() != ptNull) lex.Next();
  EXPECT_EQ(LexUtf8(lex.DirectiveParam()), "");
}

TEST(PasLex, DefinesAndLineText) {
  TpxBasePasLex lex;
  lex.RemoveDefine(u"unicode");
  lex.AddDefine(u"EXTRA");
  lex.SetLine(u"{$IFDEF UNICODE} a {$ENDIF} {$IFDEF EXTRA} b {$ENDIF}");
  std::string seen;
  while (lex.TokenID() != ptNull) {
    if (lex.TokenID() == ptIdentifier) seen += LexUtf8(lex.Token());
    lex.NextNoJunk();
  }
  EXPECT_EQ(seen, "b");  // the line keeps the defines; a new origin resets them
  const String text = u"{$IFDEF UNICODE} a {$ENDIF}";
  lex.SetOrigin(text.c_str());
  lex.NextNoJunk();
  EXPECT_EQ(LexUtf8(lex.Token()), "a");
}

// A handler steps past its directive with Next, so a long run of directives nests the
// calls; past the limit the directive comes out as a token instead of overflowing.
TEST(PasLex, LongRunOfDirectivesStaysBounded) {
  String text;
  for (int i = 0; i < 5000; ++i) text += u"{$R+}";
  text += u"x";
  TpxBasePasLex lex;
  int events = 0;
  lex.SetOnCompDirect([&](TpxBasePasLex* s) {
    ++events;
    s->Next();
  });
  lex.SetOrigin(text.c_str());
  int tokens = 0;
  while (lex.TokenID() != ptNull && tokens < 10000) {
    ++tokens;
    lex.Next();
  }
  EXPECT_LT(tokens, 10000);
  EXPECT_EQ(events, 5000 - tokens + 1);
}

}  // namespace
