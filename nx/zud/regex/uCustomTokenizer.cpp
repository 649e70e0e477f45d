/*
 * Cuts a text into tokens by trying the table's patterns in index order at one reading position;
 * the first that matches wins, even if a later one would match more. Next drives this: it repeats
 * MatchToken until a kind comes that is not ignored, then keeps that kind and its text for a
 * push-back and for the error messages. The expressions share one subject string, so an entry adds
 * its compiled pattern but no copy of the text.
 */
#include "nx/zud/regex/uCustomTokenizer.h"

#include "platform/runtime/Format.h"

#include <algorithm>

const char16_t* const SNxTokenExpected =
    u"Bol očakávaný symbol \"%s\", ale vrátený bol symbol \"%s\" s hodnotou \"%s\" - riadok %d, stĺpec %d.\r\n\r\n%s";
const char16_t* const SNxTokenUnknown = u"Neznámy symbol \"%s\" - riadok %d, stĺpec %d\r\n\r\n%s";
const char16_t* const SNxTokenUnexpected =
    u"Symbol \"%s\" s hodnotou \"%s\" nebol očakávaný - riadok %d, stĺpec %d.\r\n\r\n%s";

TNxCustomTokenizer::TNxCustomTokenizer(const String& AText)
    : fText(AText), fSubject(std::make_shared<const String>(AText)) {}

TNxCustomTokenizer::~TNxCustomTokenizer() = default;

Integer TNxCustomTokenizer::MatchToken(String& AValue) {
  AValue.clear();
  fLastStart = fPos;
  // The slots grow here because a descendant can fill the table only after this class's
  // constructor has run. An expression once made is kept, so a pattern changed in the table after
  // its first use has no effect.
  if (fRegEx.size() < fTokens.size()) fRegEx.resize(fTokens.size());
  for (size_t i = 0; i < fTokens.size(); ++i) {
    if (fTokens[i].RegEx.empty()) continue;
    std::unique_ptr<TNxRegEx>& re = fRegEx[i];
    if (!re) {
      re = std::make_unique<TNxRegEx>();
      re->SetOptions(GetRegExOptions());
      re->SetSharedSubject(fSubject);
      re->SetRegEx(fTokens[i].RegEx);
    }
    // MatchAgain searches from Start, and preAnchored forces the match to begin exactly there. An
    // override of GetRegExOptions that drops it would let a match skip text unnoticed.
    re->SetStart(fPos);
    if (re->MatchAgain()) {
      AValue = re->MatchedExpression();
      fPos = re->Start();
      return static_cast<Integer>(i);
    }
  }
  // Kind 0 with an empty value means the end. An empty table ends here too, as size() - 1 would
  // give kind -1.
  if (fPos > static_cast<Integer>(fText.size()) || fTokens.empty()) return 0;
  // Nothing matches a character of the text: it is read as the last kind (the table's
  // catch-all), so that reading always moves on and a caller cannot loop on it.
  AValue = fText.substr(static_cast<size_t>(fPos - 1), 1);
  ++fPos;
  return static_cast<Integer>(fTokens.size() - 1);
}

Integer TNxCustomTokenizer::Next(String& AValue) {
  if (fReturnLastToken) {
    fReturnLastToken = false;
    // Only the kind and text are replayed; fPos stays past the token.
    AValue = fLastValue;
    return fLastToken;
  }
  // Every kind but the end moves the reading on, so this ends (an ignored end ends too).
  Integer kind;
  do kind = MatchToken(AValue);
  while (IsIgnoredToken(kind) && kind != 0);
  fLastToken = kind;
  fLastValue = AValue;
  return kind;
}

void TNxCustomTokenizer::CheckNext(Integer AToken, String& AValue) {
  if (Next(AValue) != AToken) UnexpectedToken(AToken);
}

void TNxCustomTokenizer::PushLastTokenBack() {
  NX_ASSERT(!fReturnLastToken, u"Assertion failure");
  fReturnLastToken = true;
}

Integer TNxCustomTokenizer::GetLine() const {
  // CR LF pairs wholly before the reading position.
  const size_t end = std::min(static_cast<size_t>(fPos - 1), fText.size());
  Integer line = 1;
  for (size_t i = 1; i < end; ++i)
    if (fText[i - 1] == u'\r' && fText[i] == u'\n') ++line;
  return line;
}

Integer TNxCustomTokenizer::GetColumn() const {
  const size_t end = std::min(static_cast<size_t>(fPos - 1), fText.size());
  // The last CR LF wholly before the reading position.
  for (size_t i = end; i >= 2; --i)
    if (fText[i - 2] == u'\r' && fText[i - 1] == u'\n') return fPos - static_cast<Integer>(i);
  return fPos;
}

String TNxCustomTokenizer::GetRemainingText() const {
  const Integer from = fReturnLastToken ? fLastStart : fPos;
  if (from > static_cast<Integer>(fText.size())) return String();
  return fText.substr(static_cast<size_t>(from - 1));
}

String TNxCustomTokenizer::TokenName(Integer AToken) const {
  if (AToken < 0 || AToken >= static_cast<Integer>(fTokens.size())) return String();
  return fTokens[static_cast<size_t>(AToken)].Name;
}

void TNxCustomTokenizer::UnexpectedToken(Integer AExpected) {
  throw ENxTokenError(Format(SNxTokenExpected, {TokenName(AExpected), TokenName(fLastToken), fLastValue, GetLine(),
                                                GetColumn(), fText}));
}

void TNxCustomTokenizer::UnexpectedToken() {
  throw ENxTokenError(
      Format(SNxTokenUnexpected, {TokenName(fLastToken), fLastValue, GetLine(), GetColumn(), fText}));
}

void TNxCustomTokenizer::UnknownToken() {
  throw ENxTokenError(Format(SNxTokenUnknown, {fLastValue, GetLine(), GetColumn(), fText}));
}
