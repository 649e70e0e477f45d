// An ignored kind whose pattern can match the empty text must not stall the reader.
#include "nx/zud/uCustomTokenizer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace custom_tokenizer_rules_test {

enum : Integer { tkEof, tkBlank, tkWord, tkOther };

// Blanks are ignored; their pattern also matches the empty text.
class TLooseBlanks : public TNxCustomTokenizer {
 public:
  explicit TLooseBlanks(const String& AText) : TNxCustomTokenizer(AText) {
    fTokens = {{u"Eof", u"$"}, {u"Blank", u" *"}, {u"Word", u"[a-z]+"}, {u"Other", u"."}};
  }

 protected:
  bool IsIgnoredToken(Integer AToken) override { return AToken == tkBlank; }
};

TEST(TNxCustomTokenizerRules, AnIgnoredKindThatMatchesNothingDoesNotStopTheReading) {
  TLooseBlanks t(u"ab  cd,e");
  std::vector<std::pair<Integer, String>> got;
  for (int guard = 0; guard < 20; ++guard) {
    String v;
    const Integer k = t.Next(v);
    got.emplace_back(k, v);
    if (k == tkEof) break;
  }
  const std::vector<std::pair<Integer, String>> expected = {
      {tkWord, u"ab"}, {tkWord, u"cd"}, {tkOther, u","}, {tkWord, u"e"}, {tkEof, u""}};
  EXPECT_EQ(got, expected);
}

}  // namespace custom_tokenizer_rules_test
