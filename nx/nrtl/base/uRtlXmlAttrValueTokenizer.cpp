#include "nx/nrtl/base/uRtlXmlAttrValueTokenizer.h"

#include "nx/nrtl/base/uRtlXmlRules.h"

void TXmlAttrValueTokenizer::Next() {
  if (fTokenType == ATTR_END_OF_SOURCE_TOKEN) return;
  fTokenValue.clear();
  fErrorType = ET_NONE;
  if (fPos >= fText.size()) {
    fTokenType = ATTR_END_OF_SOURCE_TOKEN;
    return;
  }
  char16_t c = fText[fPos++];
  if (c != u'&') {
    fTokenType = ATTR_TEXT;
    // Line ends are read as XML reads them: a carriage return, with a line feed after
    // it or alone, is one line feed.
    if (c == u'\r') {
      if (fPos < fText.size() && fText[fPos] == u'\n') ++fPos;
      c = u'\n';
    }
    fTokenValue = c;
    if (IsXmlHighSurrogate(c) && fPos < fText.size() && IsXmlLowSurrogate(fText[fPos])) fTokenValue += fText[fPos++];
    return;
  }
  if (fPos < fText.size() && fText[fPos] == u'#') {
    ++fPos;
    fTokenType = ATTR_CHAR_REF;
    fErrorType = ET_UNCLOSED_CHAR_REF;
  } else {
    fTokenType = ATTR_ENTITY_REF;
    fErrorType = ET_UNCLOSED_ENTITY_REF;
  }
  while (fPos < fText.size()) {
    char16_t d = fText[fPos++];
    if (d == u';') {
      fErrorType = ET_NONE;
      return;
    }
    fTokenValue += d;
  }
}
