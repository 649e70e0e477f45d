// Fuzz target for the token reader: the input text (UTF-8) is read to its end by a
// reader of numbers, names, strings, operators and brackets that skips blanks, with a
// push-back now and then; unknown characters raise the reader's error. Reading always
// moves on and ends; positions stay inside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nx/zud/regex/uCustomTokenizer.h"
#include "nx/zud/numbers/uNxDateTimeScanner.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

enum : Integer { tkEof, tkNumber, tkName, tkString, tkOperator, tkBracket, tkBlank, tkUnknown };

class TFuzzTokenizer : public TNxCustomTokenizer {
 public:
  explicit TFuzzTokenizer(const String& AText) : TNxCustomTokenizer(AText) {
    fTokens = {{u"Eof", u"$"},
               {u"Number", u"[0-9]+(\\.[0-9]+)?"},
               {u"Name", u"[a-z_][a-z0-9_]*"},
               {u"String", u"'([^']|'')*'"},
               {u"Operator", u"[-+*/=<>]+"},
               {u"Bracket", u"[()]"},
               {u"Blank", u"\\s+"},
               {u"Unknown", u""}};
  }

 protected:
  bool IsIgnoredToken(Integer AToken) override { return AToken == tkBlank; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const String text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
  {
    TFuzzTokenizer t(text);
    size_t count = 0;
    for (;;) {
      String value;
      const Integer kind = t.Next(value);
      Check(++count <= text.size() + 2, "every token moves the reading on");
      Check(t.GetLine() >= 1 && t.GetColumn() >= 1, "line and column count from 1");
      Check(t.GetActualOffset() >= 1 && t.GetActualOffset() <= static_cast<Integer>(text.size()) + 1,
            "the last match starts inside the text");
      if (kind == tkEof) break;
      if (count % 7 == 0) {
        t.PushLastTokenBack();
        String again;
        Check(t.Next(again) == kind && again == value, "a pushed-back token comes again");
      }
      if (kind == tkUnknown) {
        try {
          t.UnknownToken();
        } catch (const ENxTokenError&) {
        }
      }
    }
  }
  // The format reader reads any text as a format.
  TNxDTFormatTokenizer f(text);
  size_t count = 0;
  String value;
  while (f.Next(value) != dttEof) Check(++count <= text.size(), "every format token moves the reading on");
  return 0;
}
