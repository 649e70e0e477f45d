// TGUID: the 16-byte identity of interfaces and classes, with a constexpr parser
// for the "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text form.
#pragma once

#include "platform/runtime/Types.h"

#include <array>
#include <compare>
#include <functional>
#include <stdexcept>

// A default-made value is all zeros, which is what IsEmpty tests for.
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  std::array<uint8_t, 8> D4{};

  // Gives -1 for a character that is no hexadecimal digit; Parse turns that into an exception.
  static constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Parses "{8-4-4-4-12}" (braces required). Throws std::invalid_argument in a
  // constant expression this becomes a compile error.
  static constexpr TGUID Parse(std::string_view s) {
    // The length is tested first, so the fixed positions read here and below are within the text.
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
        s[24] != '-')
      throw std::invalid_argument("bad GUID text");
    auto hex = [&](size_t pos, size_t n) -> uint64_t {
      uint64_t v = 0;
      for (size_t i = 0; i < n; ++i) {
        int d = HexDigit(s[pos + i]);
        if (d < 0) throw std::invalid_argument("bad GUID digit");
        v = (v << 4) | static_cast<uint64_t>(d);
      }
      return v;
    };
    TGUID g;
    g.D1 = static_cast<uint32_t>(hex(1, 8));
    g.D2 = static_cast<uint16_t>(hex(10, 4));
    g.D3 = static_cast<uint16_t>(hex(15, 4));
    g.D4[0] = static_cast<uint8_t>(hex(20, 2));
    g.D4[1] = static_cast<uint8_t>(hex(22, 2));
    // The last group starts at 25, so the sixth byte takes characters 35 and 36, just before the
    // closing brace.
    for (int i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<uint8_t>(hex(25 + 2 * i, 2));
    return g;
  }

  constexpr bool IsEmpty() const {
    if (D1 || D2 || D3) return false;
    for (auto b : D4)
      if (b) return false;
    return true;
  }

  // The 16 bytes as they lie in memory (D1..D3 little-endian).
  std::array<uint8_t, 16> ToBytes() const;
  static TGUID FromBytes(const uint8_t* bytes16);

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals.
  String ToString() const;

  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
  // Compares the fields in the order they are declared, so moving a field would change how GUIDs
  // sort.
  friend constexpr auto operator<=>(const TGUID&, const TGUID&) = default;
};

// The same checks as in Parse apply, so malformed text throws or, in a constant expression, fails
// to compile.
constexpr TGUID operator""_guid(const char* s, size_t n) { return TGUID::Parse(std::string_view(s, n)); }

template <>
struct std::hash<TGUID> {
  size_t operator()(const TGUID& g) const noexcept {
    // The shifts keep the three fields in separate bits; the D4 bytes are then folded in one after
    // another, so their order matters too.
    uint64_t h = (uint64_t(g.D1) << 32) ^ (uint64_t(g.D2) << 16) ^ g.D3;
    for (auto b : g.D4) h = h * 1099511628211ull ^ b;
    return static_cast<size_t>(h);
  }
};
