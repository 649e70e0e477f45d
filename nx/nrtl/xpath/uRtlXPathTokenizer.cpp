/*
 * Turns the text of an XPath expression into tokens, one for each call of Read. Read skips white
 * space, chooses by the first character and leaves names and variables to ReadName and
 * ReadVariable, which share ReadNCNameRest and ReadQNameTail. FPosition is the index of the next
 * unread code unit, and FLastSymbol, the kind read before, decides whether "*" or a name is an
 * operand or an operator. FDoubleSlashStatus makes Read deliver the rest of a "//" before it
 * touches more text. IsFollowing calls Read early and keeps the token for the next Read.
 */
#include "nx/nrtl/xpath/uRtlXPathTokenizer.h"

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlXmlRules.h"

namespace {

// XML itself allows a colon in names; it is kept out here so that ReadQNameTail can split prefix
// and local part.
bool IsNCNameStart(char16_t c) { return c != u':' && IsXmlNameStartChar(c); }
bool IsNCNameChar(char16_t c) { return c != u':' && IsXmlNameChar(c); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// After these a "*" is a name test and a name is not read as an operator name.
bool OperandExpected(TDomXPathTokenType t) {
  switch (t) {
    case XPATH_LEFT_PARENTHESIS_TOKEN:
    case XPATH_LEFT_SQUARE_BRACKET_TOKEN:
    case XPATH_COMMERCIAL_AT_TOKEN:
    case XPATH_COMMA_TOKEN:
    case XPATH_DOUBLE_COLON_TOKEN:
    // Also the state before the first token, so an expression may begin with a name or "*".
    case XPATH_INVALID_TOKEN: return true;
    // Relies on the operator kinds standing together in the enum. In "div div div" the first and
    // third words are name tests, the second the operator.
    default: return t >= XPATH_AND_OPERATOR_TOKEN && t <= XPATH_GREATER_THAN_OR_EQUAL_OPERATOR_TOKEN;
  }
}

struct TAxisName {
  const char16_t* name;
  TDomXPathTokenType kind;
};
const TAxisName kAxisNames[] = {
    {u"ancestor", XPATH_AXIS_NAME_ANCESTOR_TOKEN},
    {u"ancestor-or-self", XPATH_AXIS_NAME_ANCESTOR_OR_SELF_TOKEN},
    {u"attribute", XPATH_AXIS_NAME_ATTRIBUTE_TOKEN},
    {u"child", XPATH_AXIS_NAME_CHILD_TOKEN},
    {u"descendant", XPATH_AXIS_NAME_DESCENDANT_TOKEN},
    {u"descendant-or-self", XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN},
    {u"following", XPATH_AXIS_NAME_FOLLOWING_TOKEN},
    {u"following-sibling", XPATH_AXIS_NAME_FOLLOWING_SIBLING_TOKEN},
    {u"namespace", XPATH_AXIS_NAME_NAMESPACE_TOKEN},
    {u"parent", XPATH_AXIS_NAME_PARENT_TOKEN},
    {u"preceding", XPATH_AXIS_NAME_PRECEDING_TOKEN},
    {u"preceding-sibling", XPATH_AXIS_NAME_PRECEDING_SIBLING_TOKEN},
    {u"self", XPATH_AXIS_NAME_SELF_TOKEN},
};

}  // namespace

TDomXPathTokenizer::TDomXPathTokenizer(const String& AExpression, const String& AXPathVersion)
    : FExpression(AExpression) {
  if (AXPathVersion != u"1.0")
    throw ENot_Supported_Err(u"XPath version \"" + AXPathVersion + u"\" not supproted.");
}

// Rewinds to the start of the same expression; a token held by IsFollowing and a half-delivered
// "//" are dropped.
void TDomXPathTokenizer::Reset() {
  FCacheIsActive = false;
  FLastSymbol = XPATH_INVALID_TOKEN;
  FPosition = 0;
  FDoubleSlashStatus = SL_NO_DOUBLE_SLASH;
}

bool TDomXPathTokenizer::GetNextChar(char16_t& ACh) {
  if (FPosition >= static_cast<int>(FExpression.size())) {
    ACh = 0;
    return false;
  }
  ACh = FExpression[static_cast<size_t>(FPosition++)];
  return true;
}

bool TDomXPathTokenizer::LookAheadChar(char16_t& ACh) const {
  if (FPosition >= static_cast<int>(FExpression.size())) {
    ACh = 0;
    return false;
  }
  ACh = FExpression[static_cast<size_t>(FPosition)];
  return true;
}

// Only peeks, past white space, so "child ::a" still counts as an axis; FPosition stays put.
bool TDomXPathTokenizer::DoubleColonFollows() const {
  size_t i = static_cast<size_t>(FPosition);
  while (i < FExpression.size() && IsXmlWhiteSpace(FExpression[i])) ++i;
  return i + 1 < FExpression.size() && FExpression[i] == u':' && FExpression[i + 1] == u':';
}

bool TDomXPathTokenizer::LeftParenthesisFollows() const {
  size_t i = static_cast<size_t>(FPosition);
  while (i < FExpression.size() && IsXmlWhiteSpace(FExpression[i])) ++i;
  return i < FExpression.size() && FExpression[i] == u'(';
}

bool TDomXPathTokenizer::IsFollowing(TDomXPathTokenType ASymbol) {
  if (!FCacheIsActive) {
    // The flag is set only after this call, since Read with an active cache would hand back the
    // old cached token. FPosition and FLastSymbol are already beyond the cached token afterwards.
    Read(FSymbolCache, FValueCache, FPositionCache);
    FCacheIsActive = true;
  }
  return FSymbolCache == ASymbol;
}

// AFirst has already been consumed. A hyphen is a name character, so "a-b" is one name while "a -
// b" gives three tokens.
String TDomXPathTokenizer::ReadNCNameRest(char16_t AFirst) {
  String r(1, AFirst);
  char16_t c;
  while (LookAheadChar(c) && IsNCNameChar(c)) {
    r += c;
    ++FPosition;
  }
  return r;
}

// Expects FPosition right after the prefix and appends to AValue what it accepts: "a:b" gives
// qtLocal, "a:*" qtStar, and "a:1" or a final "a:" qtInvalid with the text kept.
TDomXPathTokenizer::TQNameTail TDomXPathTokenizer::ReadQNameTail(String& AValue) {
  char16_t c;
  if (!LookAheadChar(c) || c != u':') return qtNone;
  ++FPosition;
  char16_t d;
  if (!LookAheadChar(d)) {
    AValue += u':';
    return qtInvalid;
  }
  if (d == u':') {  // "::" belongs to the next token
    // Gives back the first colon, so that the next Read sees both.
    --FPosition;
    return qtNone;
  }
  if (d == u'*') {
    ++FPosition;
    AValue += u":*";
    return qtStar;
  }
  if (!IsNCNameStart(d)) {
    ++FPosition;
    AValue += u':';
    AValue += d;
    return qtInvalid;
  }
  ++FPosition;
  AValue += u':';
  AValue += ReadNCNameRest(d);
  return qtLocal;
}

void TDomXPathTokenizer::ReadName(char16_t AFirst, TDomXPathTokenType& ASymbol, String& AValue) {
  String name = ReadNCNameRest(AFirst);
  // After an operand only an operator name can stand: in "a b" the "b" comes out invalid, with its
  // text as the value.
  if (!OperandExpected(FLastSymbol)) {
    AValue = name;
    if (name == u"and") ASymbol = XPATH_AND_OPERATOR_TOKEN;
    else if (name == u"or") ASymbol = XPATH_OR_OPERATOR_TOKEN;
    else if (name == u"mod") ASymbol = XPATH_MOD_OPERATOR_TOKEN;
    else if (name == u"div") ASymbol = XPATH_DIV_OPERATOR_TOKEN;
    else ASymbol = XPATH_INVALID_TOKEN;
    if (ASymbol != XPATH_INVALID_TOKEN) AValue.clear();
    return;
  }
  // An axis name is settled before the QName tail is tried; an unknown one, as in "foo::a", is
  // invalid and leaves the "::" unread.
  if (DoubleColonFollows()) {
    for (const TAxisName& a : kAxisNames)
      if (name == a.name) {
        ASymbol = a.kind;
        AValue.clear();
        return;
      }
    ASymbol = XPATH_INVALID_TOKEN;
    AValue = name;
    return;
  }
  AValue = name;
  switch (ReadQNameTail(AValue)) {
    case qtInvalid: ASymbol = XPATH_INVALID_TOKEN; return;
    case qtStar: ASymbol = XPATH_NAME_TEST_TOKEN; return;
    default: break;
  }
  // The parenthesis is only peeked at and comes out as the next token. Without it even "text" is a
  // plain name test.
  if (!LeftParenthesisFollows()) {
    ASymbol = XPATH_NAME_TEST_TOKEN;
    return;
  }
  // AValue includes the prefix by now, so "p:text(" is a function name and not a node type.
  if (AValue == u"comment") ASymbol = XPATH_NODE_TYPE_COMMENT_TOKEN;
  else if (AValue == u"text") ASymbol = XPATH_NODE_TYPE_TEXT_TOKEN;
  else if (AValue == u"processing-instruction") ASymbol = XPATH_NODE_TYPE_PI_TOKEN;
  else if (AValue == u"node") ASymbol = XPATH_NODE_TYPE_NODE_TOKEN;
  else {
    ASymbol = XPATH_FUNCTION_NAME_TOKEN;
    return;
  }
  AValue.clear();
}

void TDomXPathTokenizer::ReadVariable(TDomXPathTokenType& ASymbol, String& AValue) {
  char16_t c;
  // No white space is skipped after "$"; the character that does not fit stays unread for the next
  // token.
  if (!LookAheadChar(c) || !IsNCNameStart(c)) {
    ASymbol = XPATH_INVALID_TOKEN;
    AValue = u"$";
    return;
  }
  ++FPosition;
  AValue = ReadNCNameRest(c);
  // Without a tail AValue has no colon and passes; "$p:x" passes as qtLocal. The star and invalid
  // tails have put a colon into AValue, so "$p:*" is refused.
  ASymbol = ReadQNameTail(AValue) == qtLocal || AValue.find(u':') == String::npos ? XPATH_VARIABLE_REFERENCE_TOKEN
                                                                                   : XPATH_INVALID_TOKEN;
}

void TDomXPathTokenizer::Read(TDomXPathTokenType& ASymbol, String& AValue, int& APosition) {
  // FLastSymbol needs no update here, as it was set when IsFollowing read the token.
  if (FCacheIsActive) {
    ASymbol = FSymbolCache;
    AValue = FValueCache;
    APosition = FPositionCache;
    FCacheIsActive = false;
    return;
  }
  AValue.clear();
  if (FDoubleSlashStatus != SL_NO_DOUBLE_SLASH) {
    // No text is consumed during the expansion, so in "a//b" the first slash and the six tokens
    // after it all report position 3, and "b" reports 4.
    APosition = FPosition;
    switch (FDoubleSlashStatus) {
      case SL_XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN_FOLLOWS:
        ASymbol = XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN;
        FDoubleSlashStatus = SL_XPATH_DOUBLE_COLON_TOKEN_FOLLOWS;
        break;
      case SL_XPATH_DOUBLE_COLON_TOKEN_FOLLOWS:
        ASymbol = XPATH_DOUBLE_COLON_TOKEN;
        FDoubleSlashStatus = SL_XPATH_NODE_TYPE_NODE_TOKEN_FOLLOWS;
        break;
      case SL_XPATH_NODE_TYPE_NODE_TOKEN_FOLLOWS:
        ASymbol = XPATH_NODE_TYPE_NODE_TOKEN;
        FDoubleSlashStatus = SL_XPATH_LEFT_PARENTHESIS_FOLLOWS;
        break;
      case SL_XPATH_LEFT_PARENTHESIS_FOLLOWS:
        ASymbol = XPATH_LEFT_PARENTHESIS_TOKEN;
        FDoubleSlashStatus = SL_XPATH_RIGHT_PARENTHESIS_FOLLOWS;
        break;
      case SL_XPATH_RIGHT_PARENTHESIS_FOLLOWS:
        ASymbol = XPATH_RIGHT_PARENTHESIS_TOKEN;
        FDoubleSlashStatus = SL_XPATH_SLASH_OPERATOR_TOKEN_FOLLLOWS;
        break;
      default:
        ASymbol = XPATH_SLASH_OPERATOR_TOKEN;
        FDoubleSlashStatus = SL_NO_DOUBLE_SLASH;
        FLastSymbol = XPATH_SLASH_OPERATOR_TOKEN;
        break;
    }
    return;
  }
  char16_t c;
  do {
    if (!GetNextChar(c)) {
      // FPosition stays at the end, so further calls give the same token again.
      ASymbol = XPATH_END_OF_TEXT_TOKEN;
      APosition = -1;
      return;
    }
  } while (IsXmlWhiteSpace(c));
  char16_t n = 0;
  bool hasNext = LookAheadChar(n);
  switch (c) {
    case u'!':
      if (hasNext && n == u'=') {
        ++FPosition;
        ASymbol = XPATH_IS_NOT_EQUAL_OPERATOR_TOKEN;
      } else {
        ASymbol = XPATH_INVALID_TOKEN;
        AValue = u"!";
      }
      break;
    case u'"':
    case u'\'': {
      // Searches for the same quote that opened the literal, so the other kind may stand inside.
      // For 'ab' at the start, FPosition is 1 and close 3: two characters are taken and reading
      // goes on at 4. An empty literal is valid.
      size_t close = FExpression.find(c, static_cast<size_t>(FPosition));
      if (close == String::npos) {
        AValue = FExpression.substr(static_cast<size_t>(FPosition));
        FPosition = static_cast<int>(FExpression.size());
        ASymbol = XPATH_INVALID_TOKEN;
      } else {
        AValue = FExpression.substr(static_cast<size_t>(FPosition), close - static_cast<size_t>(FPosition));
        FPosition = static_cast<int>(close) + 1;
        ASymbol = XPATH_LITERAL_TOKEN;
      }
      break;
    }
    case u'$': ReadVariable(ASymbol, AValue); break;
    case u'(': ASymbol = XPATH_LEFT_PARENTHESIS_TOKEN; break;
    case u')': ASymbol = XPATH_RIGHT_PARENTHESIS_TOKEN; break;
    case u'[': ASymbol = XPATH_LEFT_SQUARE_BRACKET_TOKEN; break;
    case u']': ASymbol = XPATH_RIGHT_SQUARE_BRACKET_TOKEN; break;
    case u',': ASymbol = XPATH_COMMA_TOKEN; break;
    case u'@': ASymbol = XPATH_COMMERCIAL_AT_TOKEN; break;
    case u'|': ASymbol = XPATH_SHEFFER_STROKE_OPERATOR_TOKEN; break;
    case u'+': ASymbol = XPATH_PLUS_OPERATOR_TOKEN; break;
    case u'-': ASymbol = XPATH_MINUS_OPERATOR_TOKEN; break;
    case u'=': ASymbol = XPATH_IS_EQUAL_OPERATOR_TOKEN; break;
    case u'*':
      // "@*" gives a name test, "2 * 3" a multiplication.
      if (OperandExpected(FLastSymbol)) {
        ASymbol = XPATH_NAME_TEST_TOKEN;
        AValue = u"*";
      } else {
        ASymbol = XPATH_MULTIPLY_OPERATOR_TOKEN;
      }
      break;
    case u'.':
      if (hasNext && n == u'.') {
        ++FPosition;
        ASymbol = XPATH_DOUBLE_DOT_TOKEN;
      } else if (hasNext && IsDigit(n)) {
        AValue = u".";
        while (LookAheadChar(n) && IsDigit(n)) {
          AValue += n;
          ++FPosition;
        }
        ASymbol = XPATH_NUMBER_TOKEN;
      } else {
        ASymbol = XPATH_SINGLE_DOT_TOKEN;
      }
      break;
    case u'/':
      if (hasNext && n == u'/') {
        ++FPosition;
        // The first slash goes out as an ordinary token below; the status makes the following Read
        // calls supply the rest.
        FDoubleSlashStatus = SL_XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN_FOLLOWS;
      }
      ASymbol = XPATH_SLASH_OPERATOR_TOKEN;
      break;
    case u':':
      if (hasNext && n == u':') {
        ++FPosition;
        ASymbol = XPATH_DOUBLE_COLON_TOKEN;
      } else {
        ASymbol = XPATH_INVALID_TOKEN;
        AValue = u":";
      }
      break;
    case u'<':
    case u'>':
      if (hasNext && n == u'=') {
        ++FPosition;
        ASymbol = c == u'<' ? XPATH_LESS_THAN_OR_EQUAL_OPERATOR_TOKEN : XPATH_GREATER_THAN_OR_EQUAL_OPERATOR_TOKEN;
      } else {
        ASymbol = c == u'<' ? XPATH_LESS_THAN_OPERATOR_TOKEN : XPATH_GREATER_THAN_OPERATOR_TOKEN;
      }
      break;
    default:
      if (IsDigit(c)) {
        AValue = String(1, c);
        bool point = false;
        // Only one point is taken: "1.2.3" gives the numbers "1.2" and ".3".
        while (LookAheadChar(n) && (IsDigit(n) || (n == u'.' && !point))) {
          if (n == u'.') point = true;
          AValue += n;
          ++FPosition;
        }
        ASymbol = XPATH_NUMBER_TOKEN;
      } else if (IsNCNameStart(c)) {
        ReadName(c, ASymbol, AValue);
      } else {
        ASymbol = XPATH_INVALID_TOKEN;
        AValue = String(1, c);
      }
      break;
  }
  // Stored only now, because ReadName and the "*" case above still need the kind of the token
  // before.
  FLastSymbol = ASymbol;
  APosition = FPosition;
}
