// Fuzz target for the date-time text scanner: the input is a format and a text (UTF-8,
// split at the first NUL byte; without one the whole input is the text under
// "d.M.yyyy H:nn:ss"), converted in both modes. Conversion never raises and ends; a
// result is the null date or a valid date-time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nx/zud/text/aConsts.h"
#include "nx/zud/numbers/uNxDateTimeScanner.h"
#include "platform/runtime/DateUtils.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const String format = nul == std::string::npos ? String(u"d.M.yyyy H:nn:ss") : Utf8ToString(input.substr(0, nul));
  const String text = Utf8ToString(nul == std::string::npos ? input : input.substr(nul + 1));
  for (TNxDateTimeScannerOption option : {TNxDateTimeScannerOption::dtsoExact, TNxDateTimeScannerOption::dtsoOrder}) {
    const TDateTime value = TNxDateTimeScanner::ConvertDateTimeFormat(text, format, option);
    Check(value == cNullDate || (value > -693594.0 && value < 2958466.0), "the result is a date of years 1..9999");
    TNxDateTimeScanner::ConvertDateTime(text, option);
  }
  return 0;
}
