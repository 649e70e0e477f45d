// The XPath 1.0 tokenizer: the text of an expression as a stream of tokens, with the
// lexical disambiguation rules of XPath 1.0 (section 3.7) applied, "//" expanded into
// the tokens of "/descendant-or-self::node()/", and a one-token look-ahead. Bad input
// never raises: it comes out as XPATH_INVALID_TOKEN, where the parser stops.
#pragma once

#include "platform/runtime/SysUtils.h"

// The token kinds; the order is the parser's.
enum TDomXPathTokenType : uint8_t {
  XPATH_LEFT_PARENTHESIS_TOKEN,
  XPATH_RIGHT_PARENTHESIS_TOKEN,
  XPATH_LEFT_SQUARE_BRACKET_TOKEN,
  XPATH_RIGHT_SQUARE_BRACKET_TOKEN,
  XPATH_SINGLE_DOT_TOKEN,
  XPATH_DOUBLE_DOT_TOKEN,
  XPATH_COMMERCIAL_AT_TOKEN,
  XPATH_COMMA_TOKEN,
  XPATH_DOUBLE_COLON_TOKEN,
  XPATH_NAME_TEST_TOKEN,
  XPATH_NODE_TYPE_COMMENT_TOKEN,
  XPATH_NODE_TYPE_TEXT_TOKEN,
  XPATH_NODE_TYPE_PI_TOKEN,
  XPATH_NODE_TYPE_NODE_TOKEN,
  XPATH_AND_OPERATOR_TOKEN,
  XPATH_OR_OPERATOR_TOKEN,
  XPATH_MOD_OPERATOR_TOKEN,
  XPATH_DIV_OPERATOR_TOKEN,
  XPATH_MULTIPLY_OPERATOR_TOKEN,
  XPATH_SLASH_OPERATOR_TOKEN,
  XPATH_SHEFFER_STROKE_OPERATOR_TOKEN,
  XPATH_PLUS_OPERATOR_TOKEN,
  XPATH_MINUS_OPERATOR_TOKEN,
  XPATH_IS_EQUAL_OPERATOR_TOKEN,
  XPATH_IS_NOT_EQUAL_OPERATOR_TOKEN,
  XPATH_LESS_THAN_OPERATOR_TOKEN,
  XPATH_LESS_THAN_OR_EQUAL_OPERATOR_TOKEN,
  XPATH_GREATER_THAN_OPERATOR_TOKEN,
  XPATH_GREATER_THAN_OR_EQUAL_OPERATOR_TOKEN,
  XPATH_FUNCTION_NAME_TOKEN,
  XPATH_AXIS_NAME_ANCESTOR_TOKEN,
  XPATH_AXIS_NAME_ANCESTOR_OR_SELF_TOKEN,
  XPATH_AXIS_NAME_ATTRIBUTE_TOKEN,
  XPATH_AXIS_NAME_CHILD_TOKEN,
  XPATH_AXIS_NAME_DESCENDANT_TOKEN,
  XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN,
  XPATH_AXIS_NAME_FOLLOWING_TOKEN,
  XPATH_AXIS_NAME_FOLLOWING_SIBLING_TOKEN,
  XPATH_AXIS_NAME_NAMESPACE_TOKEN,
  XPATH_AXIS_NAME_PARENT_TOKEN,
  XPATH_AXIS_NAME_PRECEDING_TOKEN,
  XPATH_AXIS_NAME_PRECEDING_SIBLING_TOKEN,
  XPATH_AXIS_NAME_SELF_TOKEN,
  XPATH_LITERAL_TOKEN,
  XPATH_NUMBER_TOKEN,
  XPATH_VARIABLE_REFERENCE_TOKEN,
  XPATH_END_OF_TEXT_TOKEN,
  XPATH_INVALID_TOKEN,
};

// Where the tokenizer stands inside the expansion of "//".
enum TDomXPathSlashStatus : uint8_t {
  SL_NO_DOUBLE_SLASH,
  SL_XPATH_AXIS_NAME_DESCENDANT_OR_SELF_TOKEN_FOLLOWS,
  SL_XPATH_DOUBLE_COLON_TOKEN_FOLLOWS,
  SL_XPATH_NODE_TYPE_NODE_TOKEN_FOLLOWS,
  SL_XPATH_LEFT_PARENTHESIS_FOLLOWS,
  SL_XPATH_RIGHT_PARENTHESIS_FOLLOWS,
  SL_XPATH_SLASH_OPERATOR_TOKEN_FOLLLOWS,
};

class TDomXPathTokenizer : public TObject {
 public:
  // ENot_Supported_Err for a version other than "1.0".
  TDomXPathTokenizer(const String& AExpression, const String& AXPathVersion);

  // The next token: its kind, its value (literal text, number text, QName, ...) and
  // the 1-based index of its last code unit (-1 at the end of the text).
  virtual void Read(TDomXPathTokenType& ASymbol, String& AValue, int& APosition);
  // True when the next token is of that kind; the token is not consumed.
  virtual bool IsFollowing(TDomXPathTokenType ASymbol);
  virtual void Reset();

 private:
  bool DoubleColonFollows() const;
  bool GetNextChar(char16_t& ACh);
  bool LeftParenthesisFollows() const;
  bool LookAheadChar(char16_t& ACh) const;
  void ReadName(char16_t AFirst, TDomXPathTokenType& ASymbol, String& AValue);
  void ReadVariable(TDomXPathTokenType& ASymbol, String& AValue);
  // Reads ":" + NCName after a prefix (step 3 of the name rules). False: the token is
  // invalid with AValue holding the text read.
  enum TQNameTail { qtNone, qtLocal, qtStar, qtInvalid };
  TQNameTail ReadQNameTail(String& AValue);
  String ReadNCNameRest(char16_t AFirst);

  bool FCacheIsActive = false;
  TDomXPathSlashStatus FDoubleSlashStatus = SL_NO_DOUBLE_SLASH;
  String FExpression;
  TDomXPathTokenType FLastSymbol = XPATH_INVALID_TOKEN;
  int FPosition = 0;
  int FPositionCache = 0;
  TDomXPathTokenType FSymbolCache = XPATH_INVALID_TOKEN;
  String FValueCache;
};
