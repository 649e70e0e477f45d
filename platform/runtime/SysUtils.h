// The runtime services the framework was written against: the base exception
// class and its common descendants, format settings, text conversions between
// UTF-8/UTF-16, integer conversions and small string helpers. `Format` with its
// arguments (platform/runtime/Format.h) and the float texts in both directions
// (platform/runtime/FormatFloat.h) are units of their own; this header includes them, so a
// caller of the runtime's services needs only this one.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/Types.h"
#include "platform/runtime/Utf16.h"

#include <exception>
#include <initializer_list>
#include <string>

// ---------------------------------------------------------------------------
// UTF-8 <-> UTF-16. Ill-formed input is replaced by U+FFFD, never dropped silently.
String Utf8ToString(std::string_view utf8);
// The same, except that a surrogate written in UTF-8 (as some programs write UTF-16 text)
// stays its unit: a pair joins, a lone one is left for ReplaceUnpairedSurrogates
// (platform/runtime/Utf16).
String Utf8ToStringKeepingSurrogates(std::string_view utf8);
UTF8String StringToUtf8(StringView s);
// Plain ASCII/Latin-1 literal to String (each byte one character).
String AsciiToString(std::string_view s);
// HasUnpairedSurrogate and ReplaceUnpairedSurrogates: platform/runtime/Utf16.h.

// ---------------------------------------------------------------------------
// Exceptions

class Exception : public TObject, public std::exception {
 public:
  Exception() = default;
  explicit Exception(String msg) : fMessage(std::move(msg)) {}
  Exception(String msg, Integer helpContext) : fMessage(std::move(msg)), fHelpContext(helpContext) {}
  // Message formatted with Format; a bad pattern falls back to the pattern itself.
  static String SafeFormat(const String& pattern, std::initializer_list<struct TVarRec> args);

  const String& Message() const { return fMessage; }
  void SetMessage(String m) {
    fMessage = std::move(m);
    fWhat.clear();
  }
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer v) { fHelpContext = v; }
  const char* what() const noexcept override;
  // The call stack of the calling thread's last raised exception, as the installed
  // provider tells it (one line per frame); empty when no provider is installed.
  String StackTrace() const;
  // Installs the provider behind StackTrace (nullptr: none); returns the previous one.
  using TStackTraceProvider = String (*)();
  static TStackTraceProvider SetStackTraceProvider(TStackTraceProvider AProvider);

 protected:
  String fMessage;
  Integer fHelpContext = 0;
  mutable std::string fWhat;
};

#define NX_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {             \
   public:                               \
    using Base::Base;                    \
  }

NX_DECLARE_EXCEPTION(EAbort, Exception);
NX_DECLARE_EXCEPTION(EConvertError, Exception);
NX_DECLARE_EXCEPTION(EArgumentException, Exception);
NX_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException);
NX_DECLARE_EXCEPTION(EArgumentNilException, EArgumentException);
NX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
NX_DECLARE_EXCEPTION(EInvalidPointer, Exception);
NX_DECLARE_EXCEPTION(EInvalidCast, Exception);
NX_DECLARE_EXCEPTION(EListError, Exception);
NX_DECLARE_EXCEPTION(EStringListError, Exception);
NX_DECLARE_EXCEPTION(EOutOfMemory, Exception);
NX_DECLARE_EXCEPTION(ENotSupportedException, Exception);
NX_DECLARE_EXCEPTION(ENotImplemented, Exception);
NX_DECLARE_EXCEPTION(EAbstractError, Exception);
NX_DECLARE_EXCEPTION(EEncodingError, Exception);
NX_DECLARE_EXCEPTION(EStreamError, Exception);
NX_DECLARE_EXCEPTION(EFCreateError, EStreamError);
NX_DECLARE_EXCEPTION(EFOpenError, EStreamError);
NX_DECLARE_EXCEPTION(EReadError, EStreamError);
NX_DECLARE_EXCEPTION(EWriteError, EStreamError);
NX_DECLARE_EXCEPTION(EZeroDivide, Exception);
NX_DECLARE_EXCEPTION(EDivByZero, Exception);
NX_DECLARE_EXCEPTION(EOverflow, Exception);
NX_DECLARE_EXCEPTION(EInvalidOp, Exception);
NX_DECLARE_EXCEPTION(EIntOverflow, Exception);
NX_DECLARE_EXCEPTION(ERangeError, Exception);
NX_DECLARE_EXCEPTION(EVariantError, Exception);
NX_DECLARE_EXCEPTION(EOleError, Exception);
NX_DECLARE_EXCEPTION(EThread, Exception);
NX_DECLARE_EXCEPTION(EAccessViolation, Exception);

// An operating-system error with its error number.
class EOSError : public Exception {
 public:
  using Exception::Exception;
  uint32_t ErrorCode = 0;
};
// Raises EOSError for errno (or the given code), with the system's text.
[[noreturn]] void RaiseLastOSError(int err = 0);
[[noreturn]] void RaiseLastOSError(int err, const String& context);

class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};
// The text of the framework's assertions.
inline constexpr const char16_t* SAssertionFailure = u"Assertion failure";
// Programming-error check: raises EAssertionFailed "<msg> (<file>, line <n>)".
[[noreturn]] void AssertFailed(const String& msg, const char* file, int line);
#define NX_ASSERT(cond, msg)                                 \
  do {                                                       \
    if (!(cond)) ::AssertFailed((msg), __FILE__, __LINE__);  \
  } while (0)

// ---------------------------------------------------------------------------
// Format settings: the separators and names that number and date texts use.

struct TFormatSettings {
  Byte CurrencyFormat = 3;     // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  Byte NegCurrFormat = 8;      // -1 $ (see Delphi's table of 16 forms)
  char16_t ThousandSeparator = u'\u00A0';
  char16_t DecimalSeparator = u',';
  Byte CurrencyDecimals = 2;
  char16_t DateSeparator = u'.';
  char16_t TimeSeparator = u':';
  char16_t ListSeparator = u';';
  String CurrencyString = u"€";
  String ShortDateFormat = u"d.M.yyyy";
  String LongDateFormat = u"d. MMMM yyyy";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  String ShortTimeFormat = u"H:mm";
  String LongTimeFormat = u"H:mm:ss";
  String ShortMonthNames[12];
  String LongMonthNames[12];
  String ShortDayNames[7];
  String LongDayNames[7];
  Word TwoDigitYearCenturyWindow = 50;

  // Slovak defaults of this build.
  static TFormatSettings Slovak();
  // Settings that write numbers with a full stop and no thousands separator.
  static TFormatSettings Invariant();
};

// The process-wide settings (Slovak by default). Not synchronised: set at start.
TFormatSettings& FormatSettings();

// ---------------------------------------------------------------------------
// Number conversions.

String IntToStr(int64_t v);
String UIntToStr(uint64_t v);
String IntToHex(uint64_t v, int digits);
int32_t StrToInt(StringView s);                          // EConvertError "'%s' is not a valid integer value"
int64_t StrToInt64(StringView s);
int32_t StrToIntDef(StringView s, int32_t def);
int64_t StrToInt64Def(StringView s, int64_t def);
// Integer text: blanks (U+0020) in front but none behind, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "0x" or "x".
bool TryStrToInt(StringView s, int32_t& out);
bool TryStrToInt64(StringView s, int64_t& out);

// ---------------------------------------------------------------------------
// Small string helpers the runtime offers (ASCII-only case mapping).
String UpperCase(StringView s);
String LowerCase(StringView s);
bool SameText(StringView a, StringView b);
// Ordinal comparisons: the difference of the first differing code units, or of the
// lengths when one text begins the other. CompareText first folds a-z to A-Z.
Integer CompareStr(StringView a, StringView b);
Integer CompareText(StringView a, StringView b);
String Trim(StringView s);
// The part of s that Trim keeps, without a copy.
StringView TrimmedView(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);
String QuotedStr(StringView s, char16_t quote = u'\'');
String StringOfChar(char16_t c, int count);

#include "platform/runtime/Format.h"       // IWYU pragma: export
#include "platform/runtime/FormatFloat.h"  // IWYU pragma: export
