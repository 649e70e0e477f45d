// Fuzz target for Format with code-page conversions. The bytes give a code page, the
// format settings, a pattern (read in that code page) and the arguments; the formatted
// text then goes through the code page both ways, through the platform's conversion
// and through the runtime's encodings (the framework's Kamenický table among them).
// Format may refuse a pattern only with EConvertError; conversions never fail, and a
// second round trip changes nothing that the first kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "nx/zud/text/iZUDEncodings.h"
#include "platform/text/CodePages.h"
#include "platform/runtime/SysUtils.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

// 895 is the framework's table encoding; 0 and 1 are the national ANSI and OEM pages.
const Integer kCodePages[] = {1250, 895, 852, 65001, 1200, 1201, 1252, 20127, 0, 1, 437, 28592, 866, 65000};

bool IsPlatformCodePage(Integer cp) { return cp != 895 && cp != 20127; }

class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
  bool Empty() const { return fPos >= fSize; }
  uint8_t Byte() { return fPos < fSize ? fData[fPos++] : 0; }
  template <class T>
  T Value() {
    T v{};
    size_t n = std::min(sizeof(T), fSize - std::min(fPos, fSize));
    std::memcpy(&v, fData + fPos, n);
    fPos += n;
    return v;
  }
  TBytes Take(size_t n) {
    n = std::min(n, fSize - std::min(fPos, fSize));
    TBytes r(fData + fPos, fData + fPos + n);
    fPos += n;
    return r;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
};

String Decode(const TBytes& bytes, const TEncoding& encoding) { return encoding.GetString(bytes); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small inputs: a pattern of a few hundred characters can already ask for tens of
  // placeholders of a million characters each.
  if (size < 2 || size > 512) return 0;
  TReader in(data, size);
  const uint8_t head = in.Byte();
  const Integer cp = kCodePages[(head & 0x7F) % std::size(kCodePages)];
  const TFormatSettings fs = (head & 0x80) ? TFormatSettings::Slovak() : TFormatSettings::Invariant();
  const TEncodingPtr encoding = ZUDEncoding::NewEncoding(cp);

  const String pattern = Decode(in.Take(in.Byte()), *encoding);
  std::vector<TVarRec> args;
  while (!in.Empty() && args.size() < 16) {
    switch (in.Byte() % 9) {
      case 0: args.emplace_back(in.Value<int32_t>()); break;
      case 1: args.emplace_back(static_cast<long long>(in.Value<int64_t>())); break;
      case 2: args.emplace_back(static_cast<unsigned long long>(in.Value<uint64_t>())); break;
      case 3: args.emplace_back(in.Value<double>()); break;
      case 4: {
        TVarRec money(static_cast<double>(in.Value<int64_t>()) / 10000.0);
        money.kind = TVarRec::vtCurrency;
        args.push_back(money);
        break;
      }
      case 5: args.emplace_back(Decode(in.Take(in.Byte() % 32), *encoding)); break;
      case 6: args.emplace_back(static_cast<char16_t>(in.Value<uint16_t>())); break;
      case 7: args.emplace_back(static_cast<const void*>(nullptr)); break;
      default: args.emplace_back((in.Byte() & 1) != 0); break;
    }
  }

  String text;
  try {
    text = Format(pattern, args, fs);
  } catch (const EConvertError&) {
    text = pattern;
  }

  // The runtime's encoding, both ways: what one round trip gives, a second keeps.
  const TBytes bytes = encoding->GetBytes(text);
  const TBytes again = encoding->GetBytes(encoding->GetString(bytes));
  Check(encoding->GetBytes(encoding->GetString(again)) == again, "a second round trip through the encoding differs");
  // Through the Kamenický table and windows-1250 and back.
  const TBytes viaTable = ZUDEncoding::Convert(ZUDEncoding::Convert(bytes, cp, 895), 895, cp);
  const TBytes viaAnsi = ZUDEncoding::Convert(ZUDEncoding::Convert(bytes, cp, 1250), 1250, cp);
  Check(ZUDEncoding::Convert(ZUDEncoding::Convert(viaTable, cp, 895), 895, cp) == viaTable,
        "a second round trip through code page 895 differs");
  Check(ZUDEncoding::Convert(ZUDEncoding::Convert(viaAnsi, cp, 1250), 1250, cp) == viaAnsi,
        "a second round trip through code page 1250 differs");
  // The platform's conversion: text that the code page holds comes back unchanged.
  if (IsPlatformCodePage(cp)) {
    const RawByteString raw = StringToCodePage(text, static_cast<Cardinal>(cp));
    if (CanEncode(text, static_cast<Cardinal>(cp)))
      Check(CodePageToString(raw, static_cast<Cardinal>(cp)) == text, "encodable text does not come back");
  }
  if (CanEncode(text, 1250)) Check(CodePageToString(StringToCodePage(text, 1250), 1250) == text, "windows-1250 round trip");
  return 0;
}
