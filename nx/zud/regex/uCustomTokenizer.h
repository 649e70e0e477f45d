// TNxCustomTokenizer: a small table-driven token reader. A descendant fills the token
// table (the index of an entry is its kind); every pattern is matched case-insensitively
// and only at the reading position. One token can be pushed back; errors name the line
// and column.
#pragma once

#include "nx/zud/regex/iRegex.h"
#include "platform/runtime/SysUtils.h"

#include <memory>
#include <vector>

extern const char16_t* const SNxTokenExpected;    // "Bol očakávaný symbol "%s", ale vrátený bol ..."
extern const char16_t* const SNxTokenUnknown;     // "Neznámy symbol "%s" - riadok %d, stĺpec %d ..."
extern const char16_t* const SNxTokenUnexpected;  // "Symbol "%s" s hodnotou "%s" nebol očakávaný ..."

NX_DECLARE_EXCEPTION(ENxTokenError, Exception);

struct TNxTokenRec {
  String Name;   // shown in messages
  String RegEx;  // the token's pattern; an empty one is never tried
};

class TNxCustomTokenizer : public TObject {
 public:
  explicit TNxCustomTokenizer(const String& AText);
  ~TNxCustomTokenizer() override;

  // The next token's kind, its text in AValue (empty when nothing matched). A token
  // pushed back comes again first. Ignored kinds are skipped.
  Integer Next(String& AValue);
  // Next, and UnexpectedToken(AToken) when the kind is another.
  void CheckNext(Integer AToken, String& AValue);
  // The last token comes again with the next Next (one at most).
  void PushLastTokenBack();

  // 1 + the CR LF pairs before the reading position.
  Integer GetLine() const;
  // The distance from the last CR LF before the reading position (on the first line the
  // position itself, 1-based).
  Integer GetColumn() const;
  // Where the last match began (1-based).
  Integer GetActualOffset() const { return fLastStart; }
  // The text from the last match's start when a token is pushed back, else from the
  // reading position.
  String GetRemainingText() const;

  // ENxTokenError with the expected kind, the last token, line, column and the text.
  [[noreturn]] void UnexpectedToken(Integer AExpected);
  [[noreturn]] void UnexpectedToken();
  [[noreturn]] void UnknownToken();

 protected:
  virtual bool IsIgnoredToken(Integer AToken) { return false; }
  virtual TNxRegEx::TNxPerlRegExOption GetRegExOptions() {
    return {TNxRegEx::preCaseLess, TNxRegEx::preAnchored};
  }

  String TokenName(Integer AToken) const;

  std::vector<TNxTokenRec> fTokens;
  Integer fBracketLevel = 0;
  Integer fLastToken = 0;
  String fLastValue;
  bool fReturnLastToken = false;

 private:
  Integer MatchToken(String& AValue);

  String fText;
  std::shared_ptr<const String> fSubject;
  // One compiled expression per table entry (made on first use), all over the text.
  std::vector<std::unique_ptr<TNxRegEx>> fRegEx;
  Integer fPos = 1;        // reading position, 1-based
  Integer fLastStart = 1;  // where the last match began
};
