/*
 * Expands a pattern with "%" placeholders into text, taking the values from a list of tagged
 * arguments. The Format overloads all end in FormatArgs, which walks the pattern once from left to
 * right, copies plain characters and hands each value to the integer, hex or float converters of
 * the runtime. A single argument cursor is shared by the values and by every "*", so the order in
 * which a placeholder reads its parts decides which argument each part gets. Errors leave as
 * EConvertError, and the text built so far is then lost.
 */
#include "platform/runtime/Format.h"

#include <span>

#include "platform/runtime/FormatFloat.h"

// ---------------------------------------------------------------------------
// TVarRec

String TVarRec::ToDisplayString() const {
  // The kind picks the alternative to read, and std::get throws std::bad_variant_access if the two
  // disagree. Code that changes a kind must keep the stored type, as Currency does by staying with
  // double.
  switch (kind) {
    case vtInteger:
    case vtInt64: return IntToStr(std::get<int64_t>(value));
    case vtUInt64: return UIntToStr(std::get<uint64_t>(value));
    case vtExtended:
    case vtCurrency: return FloatToStr(std::get<double>(value));
    case vtBoolean: return std::get<bool>(value) ? u"True" : u"False";
    case vtChar: return String(1, std::get<char16_t>(value));
    case vtString: return std::get<String>(value);
    case vtPointer:
    case vtObject: return IntToHex(reinterpret_cast<uintptr_t>(std::get<const void*>(value)), 16);
  }
  return String();
}

// ---------------------------------------------------------------------------
// Format

namespace {

// The message quotes the whole pattern, not just the failing placeholder. Being noreturn, a call
// can close a branch that yields no value, as in the type checks below.
[[noreturn]] void InvalidFormat(StringView pattern) {
  throw EConvertError(u"Format '" + String(pattern) + u"' invalid or incompatible with argument");
}
[[noreturn]] void MissingArgument(StringView pattern) {
  throw EConvertError(u"No argument for format '" + String(pattern) + u"'");
}

// The largest width, precision or index a placeholder may ask for, written or taken
// from the arguments with "*": one placeholder never asks for more than this.
constexpr int64_t kMaxFormatNumber = 1000000;

// A minDigits of -1 (no precision given) or 0 leaves the digits alone. The sign must be added
// afterwards, or zeros would land in front of it.
String PadDigits(String digits, int minDigits) {
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), u'0');
  return digits;
}

}  // namespace

namespace {
// The arguments are read where they are, never copied: a copy of a text argument that
// fails half-way would leave a broken value behind.
String FormatArgs(StringView pattern, std::span<const TVarRec> args, const TFormatSettings& fs) {
  String out;
  size_t i = 0, n = pattern.size();
  size_t argIndex = 0;
  auto nextArg = [&]() -> const TVarRec& {
    // Tested at the moment of use, so an explicit index past the end is caught here too.
    if (argIndex >= args.size()) MissingArgument(pattern);
    return args[argIndex++];
  };
  while (i < n) {
    char16_t c = pattern[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    ++i;
    // A lone "%" at the end of the pattern is an error; a literal percent sign is written "%%" and
    // uses up no argument.
    if (i >= n) InvalidFormat(pattern);
    if (pattern[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    auto readNumber = [&](int& value) -> bool {
      if (i < n && pattern[i] == u'*') {
        const TVarRec& a = nextArg();
        if (a.kind != TVarRec::vtInteger && a.kind != TVarRec::vtInt64) InvalidFormat(pattern);
        int64_t v = std::get<int64_t>(a.value);
        // Must come before the narrowing to int below, which could otherwise turn a huge value
        // into a small one.
        if (v > kMaxFormatNumber) InvalidFormat(pattern);
        value = v < 0 ? -1 : static_cast<int>(v);  // a negative value asks for nothing
        ++i;
        return true;
      }
      bool any = false;
      value = 0;
      while (i < n && pattern[i] >= u'0' && pattern[i] <= u'9') {
        value = value * 10 + (pattern[i] - u'0');
        // Checked after each digit, so value stays at or below 1,000,000 and the next step reaches
        // at most 10,000,009, well within an int.
        if (value > kMaxFormatNumber) InvalidFormat(pattern);
        ++i;
        any = true;
      }
      return any;
    };
    // The first number may be an index or a width; only a following ":" tells which. In "%2:5d"
    // the 2 becomes the index and the 5 is read later as the width.
    int num = 0;
    bool hasNum = readNumber(num);
    if (i < n && pattern[i] == u':') {
      if (!hasNum) num = 0;
      // Moves the shared cursor, so later placeholders carry on from here: "%1:s %s" prints
      // arguments 1 and 2, counted from 0.
      argIndex = static_cast<size_t>(num);
      ++i;
      hasNum = false;
    }
    bool left = false;
    if (!hasNum && i < n && pattern[i] == u'-') {
      left = true;
      ++i;
    }
    int width = -1;
    if (hasNum) width = num;
    else if (readNumber(num)) width = num;
    int prec = -1;
    if (i < n && pattern[i] == u'.') {
      ++i;
      // A bare "." means precision 0, whereas -1 means none was given and leaves the choice to the
      // type.
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= n) InvalidFormat(pattern);
    char16_t type = pattern[i++];
    if (type >= u'A' && type <= u'Z') type = char16_t(type - u'A' + u'a');
    // Taken only after index, width and precision, so "%*.*f" uses three arguments in that order:
    // width, precision, value.
    const TVarRec& a = nextArg();
    String text;
    auto isInt = [&] {
      return a.kind == TVarRec::vtInteger || a.kind == TVarRec::vtInt64 || a.kind == TVarRec::vtUInt64;
    };
    auto isFloat = [&] { return a.kind == TVarRec::vtExtended || a.kind == TVarRec::vtCurrency; };
    switch (type) {
      case u'd':
      case u'u': {
        if (!isInt()) InvalidFormat(pattern);
        bool neg = false;
        uint64_t mag;
        if (a.kind == TVarRec::vtUInt64) {
          mag = std::get<uint64_t>(a.value);
        } else {
          int64_t v = std::get<int64_t>(a.value);
          if (type == u'u' && v < 0) {
            // A negative value shows its two's complement at its own width: -1 gives 4294967295 as
            // vtInteger and 18446744073709551615 as vtInt64.
            mag = a.kind == TVarRec::vtInteger ? uint64_t(uint32_t(v)) : uint64_t(v);
          } else {
            neg = v < 0;
            // Negating in unsigned arithmetic also covers the lowest int64_t, whose magnitude,
            // 9223372036854775808, does not fit the signed type.
            mag = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
          }
        }
        text = PadDigits(UIntToStr(mag), prec);
        if (neg) text.insert(text.begin(), u'-');
        break;
      }
      case u'x': {
        if (!isInt()) InvalidFormat(pattern);
        uint64_t v;
        if (a.kind == TVarRec::vtUInt64) v = std::get<uint64_t>(a.value);
        else if (a.kind == TVarRec::vtInteger) v = uint32_t(std::get<int64_t>(a.value));
        else v = uint64_t(std::get<int64_t>(a.value));
        text = PadDigits(IntToHex(v, 1), prec);
        break;
      }
      case u'e':
        // Integers are not converted: an int passed to a float type raises, and so does a double
        // passed to "d".
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3, fs);
        break;
      case u'f':
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffFixed, 18, prec < 0 ? 2 : prec, fs);
        break;
      case u'g':
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffGeneral, prec < 0 ? 15 : prec, 3, fs);
        break;
      case u'n':
        if (!isFloat()) InvalidFormat(pattern);
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffNumber, 18, prec < 0 ? 2 : prec, fs);
        break;
      case u'm':
        if (!isFloat()) InvalidFormat(pattern);
        // Without a precision the decimals come from the settings, where "f" and "n" use a fixed
        // 2.
        text = FloatToStrF(std::get<double>(a.value), TFloatFormat::ffCurrency, 18,
                           prec < 0 ? fs.CurrencyDecimals : prec, fs);
        break;
      case u'p':
        if (a.kind != TVarRec::vtPointer && a.kind != TVarRec::vtObject) InvalidFormat(pattern);
        text = IntToHex(reinterpret_cast<uintptr_t>(std::get<const void*>(a.value)), int(sizeof(void*) * 2));
        break;
      case u's':
        if (a.kind == TVarRec::vtString) text = std::get<String>(a.value);
        else if (a.kind == TVarRec::vtChar) text = String(1, std::get<char16_t>(a.value));
        else InvalidFormat(pattern);
        // For text the precision is a maximum length: "%.3s" turns "abcdef" into "abc".
        if (prec >= 0 && static_cast<int>(text.size()) > prec) text.resize(prec);
        break;
      default: InvalidFormat(pattern);
    }
    // The width is a minimum and never cuts. "%8.5d" with -42 first becomes "-00042" and then gets
    // two blanks in front, or behind with "-".
    if (width > 0 && static_cast<int>(text.size()) < width) {
      String pad(width - text.size(), u' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

}  // namespace

String Format(StringView pattern, const std::vector<TVarRec>& args, const TFormatSettings& fs) {
  return FormatArgs(pattern, args, fs);
}

String Format(StringView pattern, TVarRecs args, const TFormatSettings& fs) {
  // The span only points into the caller's list, which outlives this call, so no argument is
  // copied.
  return FormatArgs(pattern, std::span<const TVarRec>(args.begin(), args.size()), fs);
}

String Format(StringView pattern, TVarRecs args) { return Format(pattern, args, FormatSettings()); }
