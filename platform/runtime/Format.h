// Format: the runtime's formatting of an open array of mixed values by a pattern.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <initializer_list>
#include <variant>
#include <vector>

// ---------------------------------------------------------------------------
// Formatting arguments: the open array of mixed values.

struct TVarRec {
  enum Kind { vtInteger, vtInt64, vtUInt64, vtExtended, vtCurrency, vtBoolean, vtChar, vtString, vtPointer, vtObject };
  Kind kind = vtInteger;
  std::variant<int64_t, uint64_t, double, bool, char16_t, String, const void*> value;

  TVarRec(int v) : kind(vtInteger), value(int64_t(v)) {}
  TVarRec(unsigned v) : kind(vtInt64), value(int64_t(v)) {}
  TVarRec(long v) : kind(vtInt64), value(int64_t(v)) {}
  TVarRec(long long v) : kind(vtInt64), value(int64_t(v)) {}
  TVarRec(unsigned long v) : kind(vtUInt64), value(uint64_t(v)) {}
  TVarRec(unsigned long long v) : kind(vtUInt64), value(uint64_t(v)) {}
  TVarRec(short v) : TVarRec(int(v)) {}
  TVarRec(unsigned short v) : TVarRec(int(v)) {}
  TVarRec(signed char v) : TVarRec(int(v)) {}
  TVarRec(unsigned char v) : TVarRec(int(v)) {}
  TVarRec(double v) : kind(vtExtended), value(v) {}
  TVarRec(float v) : kind(vtExtended), value(double(v)) {}
  TVarRec(bool v) : kind(vtBoolean), value(v) {}
  TVarRec(char16_t v) : kind(vtChar), value(v) {}
  TVarRec(const String& v) : kind(vtString), value(v) {}
  TVarRec(StringView v) : kind(vtString), value(String(v)) {}
  TVarRec(const char16_t* v) : kind(vtString), value(String(v ? v : u"")) {}
  TVarRec(const TObject* v) : kind(vtObject), value(static_cast<const void*>(v)) {}
  TVarRec(const void* v) : kind(vtPointer), value(v) {}
  TVarRec(std::nullptr_t) : kind(vtPointer), value(static_cast<const void*>(nullptr)) {}
  static TVarRec Currency(double v) {
    TVarRec r(v);
    r.kind = vtCurrency;
    return r;
  }
  String ToDisplayString() const;  // debug text of the value
};
using TVarRecs = std::initializer_list<TVarRec>;

// Delphi-compatible Format: "%" [index ":"] ["-"] [width] ["." prec] type with the
// types d u e f g n m p s x and "%%". Raises EConvertError on a bad pattern or an
// argument that does not fit its placeholder. A width, precision or index above
// 1,000,000 is a bad pattern, whether written or taken from the arguments ("*"); a
// negative "*" value means none.
String Format(StringView pattern, TVarRecs args);
String Format(StringView pattern, TVarRecs args, const TFormatSettings& fs);
String Format(StringView pattern, const std::vector<TVarRec>& args, const TFormatSettings& fs);

