// TNxRegExTokenizerRule<T>: a tokenizer rule given by a regular expression, matched
// case-insensitively and anchored at the reading position of the whole text. A
// correcting function may rewrite the matched text (the position still advances by
// the length of the text matched). An empty match never counts.
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/regex/iRegex.h"
#include "nx/zud/regex/uTokenizer.h"

#include <memory>

template <class T>
class TNxRegExTokenizerRule : public TNxTokenizerRule<T> {
 public:
  TNxRegExTokenizerRule(const String& AData, const T& AToken, const String& ARegEx,
                        TFuncRef<String, String> ACorrectValue = nullptr)
      : TNxTokenizerRule<T>(AToken), fRegEx(std::make_unique<TNxRegEx>()), fCorrectValue(std::move(ACorrectValue)) {
    fRegEx->SetOptions({TNxRegEx::preCaseLess, TNxRegEx::preAnchored});
    fRegEx->SetSubject(AData);
    fRegEx->SetRegEx(ARegEx);
  }
  // The same over a text that all rules of one tokenizer share (held, not copied).
  TNxRegExTokenizerRule(std::shared_ptr<const String> AData, const T& AToken, const String& ARegEx,
                        TFuncRef<String, String> ACorrectValue = nullptr)
      : TNxTokenizerRule<T>(AToken), fRegEx(std::make_unique<TNxRegEx>()), fCorrectValue(std::move(ACorrectValue)) {
    fRegEx->SetOptions({TNxRegEx::preCaseLess, TNxRegEx::preAnchored});
    fRegEx->SetSharedSubject(std::move(AData));
    fRegEx->SetRegEx(ARegEx);
  }

  bool Match(Integer& APos) override {
    fMatchedValue.clear();
    // Most rules of a tokenizer cannot start with the character at the position.
    if (!fRegEx->MayMatchAt(APos)) return false;
    fRegEx->SetStart(APos);
    if (!fRegEx->MatchAgain()) return false;
    APos = fRegEx->Start();
    fMatchedValue = fRegEx->MatchedExpression();
    if (fCorrectValue) fMatchedValue = fCorrectValue(fMatchedValue);
    return true;
  }
  String GetValue() override { return fMatchedValue; }

 private:
  std::unique_ptr<TNxRegEx> fRegEx;
  String fMatchedValue;
  TFuncRef<String, String> fCorrectValue;
};
