// The SQL tokenizer: cuts an SQL text into a lazily read chain of typed tokens with one
// ordered list of regular-expression rules (first match wins, every rule anchored at the
// reading position, case ignored). Nothing is dropped: white space and comments are
// tokens too, and a caller skips what it does not want. One rule set serves every
// database dialect; the dialect section markers (#ALL, #IB, #ORA, #MS) are tokens.
//
// A character no rule accepts ends the reading with ENotMatched; the tokens read before
// it stay in the chain.
#pragma once

#include "nx/zud/regex/uRegExTokenizerRule.h"
#include "nx/zud/regex/uTokenizer.h"

// The ordinals are fixed.
enum TNxSqlToken : Byte {
  nstComment, nstSelect, nstInsert, nstUpdate, nstDelete, nstFrom, nstWhere, nstOrderBy, nstGroupBy, nstHaving,
  nstUnionAll, nstUnion, nstAs, nstJoin, nstLeft, nstFull, nstInner, nstOuter, nstOn, nstCase,
  nstWhen, nstThen, nstElse, nstEnd, nstNull, nstNot, nstAnd, nstOr, nstSet, nstLeftParen,
  nstRightParen, nstDot, nstComma, nstAsterisk, nstSlash, nstPlus, nstMinus, nstConcat, nstEqual, nstNotEqual,
  nstLessThan, nstGreaterThan, nstParameter, nstColon, nstReplacement1, nstReplacement2, nstReplacement3,
  nstSectionALL, nstSectionIB, nstSectionORA,
  nstSectionMS, nstLeftBrace, nstRightBrace, nstWhiteSpace, nstNumber, nstString, nstIdent, nstBegin,
  nstSetNoCountOn, nstLeftSquareBracket,
  nstRightSquareBracket, nstLineComment, nstSemicolon
};

// What the users of the SQL tokenizer hold.
using INxSqlTokenizer = INxTokenizer<TNxSqlToken>;
using INxSqlToken = INxTokenizerToken<TNxSqlToken>;

class TNxSqlTokenizer : public TNxTokenizer<TNxSqlToken> {
 public:
  class TNxSqlRegExTokenizerRule : public TNxRegExTokenizerRule<TNxSqlToken> {
   public:
    using TNxRegExTokenizerRule<TNxSqlToken>::TNxRegExTokenizerRule;
  };

  using TNxTokenizer<TNxSqlToken>::TNxTokenizer;

  // A tokenizer over ASql with its first token read (at its end at once for an empty
  // text); ENotMatched when the text does not start with a token.
  static TIntfPtr<INxSqlTokenizer> New(const String& ASql);

  // The rule table, in the order of trial (62 rules).
  struct TRuleDef {
    TNxSqlToken Token;
    const char16_t* Pattern;
  };
  static const TRuleDef* Rules(Integer& ACount);

 protected:
  void InitRules(const String& AData) override;
};
