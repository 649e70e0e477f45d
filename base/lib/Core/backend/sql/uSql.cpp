#include "base/lib/Core/backend/sql/uSql.h"

#include <iterator>

namespace {

// The quoted forms (strings, quoted names and parameters: doubled quotes inside) are
// written as one run of other characters followed by doubled quotes each with such a
// run. They accept the same texts as a nested repetition of optional parts would, but
// an unterminated quote fails in time linear in its length instead of backtracking
// into the engine's match limit.
const TNxSqlTokenizer::TRuleDef kRules[] = {
    {nstComment, u"/\\*(?:.|\\n|\\r)*?\\*/"},
    {nstSelect, u"\\bSELECT\\b"},
    {nstInsert, u"\\bINSERT\\b"},
    {nstUpdate, u"\\bUPDATE\\b"},
    {nstDelete, u"\\bDELETE\\b"},
    {nstFrom, u"\\bFROM\\b"},
    {nstWhere, u"\\bWHERE\\b"},
    {nstOrderBy, u"\\bORDER\\s+BY\\b"},
    {nstGroupBy, u"\\bGROUP\\s+BY\\b"},
    {nstHaving, u"\\bHAVING\\b"},
    {nstUnionAll, u"\\bUNION\\s+ALL\\b"},
    {nstUnion, u"\\bUNION\\b"},
    {nstAs, u"\\bAS\\b"},
    {nstJoin, u"\\bJOIN\\b"},
    {nstLeft, u"\\bLEFT\\b"},
    {nstFull, u"\\bFULL\\b"},
    {nstInner, u"\\bINNER\\b"},
    {nstOuter, u"\\bOUTER\\b"},
    {nstOn, u"\\bON\\b"},
    {nstCase, u"\\bCASE\\b"},
    {nstWhen, u"\\bWHEN\\b"},
    {nstThen, u"\\bTHEN\\b"},
    {nstElse, u"\\bELSE\\b"},
    {nstEnd, u"\\bEND(?!\\$)\\b"},
    {nstNull, u"\\bNULL\\b"},
    {nstNot, u"\\bNOT\\b"},
    {nstAnd, u"\\bAND\\b"},
    {nstOr, u"\\bOR\\b"},
    {nstSetNoCountOn, u"\\bSET\\s+NOCOUNT\\s+ON\\b"},
    {nstSet, u"\\bSET\\b"},
    {nstLeftParen, u"\\("},
    {nstRightParen, u"\\)"},
    {nstDot, u"\\."},
    {nstComma, u","},
    {nstSemicolon, u";"},
    {nstAsterisk, u"\\*"},
    {nstSlash, u"/"},
    {nstPlus, u"\\+"},
    {nstLineComment, u"\\-\\-[^\\n]*(?:\\n|$)"},
    {nstMinus, u"-"},
    {nstConcat, u"\\|\\|"},
    {nstEqual, u"="},
    {nstNotEqual, u"<>|!="},
    {nstLessThan, u"<"},
    {nstGreaterThan, u">"},
    {nstLeftSquareBracket, u"\\["},
    {nstRightSquareBracket, u"\\]"},
    {nstParameter, u"\\:(?:\"[^\"]*(?:\"\"[^\"]*)*\"|[_a-z][_a-z0-9$]*)"},
    {nstColon, u"\\:"},
    {nstReplacement1, u"\\{\\$.+?\\}"},
    {nstReplacement2, u"(?<!@)\\{.+?\\}"},
    {nstReplacement3, u"%.+?%"},
    {nstSectionALL, u"#ALL"},
    {nstSectionIB, u"#IB"},
    {nstSectionORA, u"#ORA"},
    {nstSectionMS, u"#MS"},
    {nstLeftBrace, u"\\{"},
    {nstRightBrace, u"\\}"},
    {nstWhiteSpace, u"\\s*"},
    {nstNumber, u"\\d+(?:\\.\\d+)?"},
    {nstString, u"'[^']*(?:''[^']*)*'"},
    {nstIdent, u"(?:\"[^\"]*(?:\"\"[^\"]*)*\"|[_a-z@#][_a-z0-9$@#]*)"},
};

}  // namespace

const TNxSqlTokenizer::TRuleDef* TNxSqlTokenizer::Rules(Integer& ACount) {
  ACount = Integer(std::size(kRules));
  return kRules;
}

TIntfPtr<INxSqlTokenizer> TNxSqlTokenizer::New(const String& ASql) {
  return TIntfPtr<INxSqlTokenizer>(NxCreate<TNxSqlTokenizer>(ASql));
}

void TNxSqlTokenizer::InitRules(const String& AData) {
  TNxTokenizer<TNxSqlToken>::InitRules(AData);
  // The rules read one copy of the text.
  const auto data = std::make_shared<const String>(AData);
  for (const TRuleDef& rule : kRules)
    AddRule(TRule(NxCreate<TNxSqlRegExTokenizerRule>(data, rule.Token, String(rule.Pattern))));
}
