// Splits an attribute value (or a default value, or an entity's replacement text)
// into text characters, character references and entity references.
#pragma once

#include "nx/nrtl/base/uRtlDomErrors.h"
#include "platform/runtime/Types.h"

enum TXmlAttrValueTokenType : uint8_t {
  ATTR_CHAR_REF,
  ATTR_END_OF_SOURCE_TOKEN,
  ATTR_ENTITY_REF,
  ATTR_START_OF_SOURCE_TOKEN,
  ATTR_TEXT,
};

class TXmlAttrValueTokenizer : public TObject {
 public:
  explicit TXmlAttrValueTokenizer(StringView s) : fText(s) {}
  // One step: a text token holds one character (a surrogate pair stays together; a
  // carriage return, alone or before a line feed, is read as one line feed); a
  // character reference holds what stood between "&#" and ";", an entity reference
  // its name. A reference without ";" keeps ET_UNCLOSED_CHAR_REF/ET_UNCLOSED_ENTITY_REF.
  void Next();
  TXmlErrorType ErrorType() const { return fErrorType; }
  TXmlAttrValueTokenType TokenType() const { return fTokenType; }
  const String& TokenValue() const { return fTokenValue; }

 private:
  String fText;
  size_t fPos = 0;
  TXmlErrorType fErrorType = ET_NONE;
  TXmlAttrValueTokenType fTokenType = ATTR_START_OF_SOURCE_TOKEN;
  String fTokenValue;
};
