// TSet<E>: a set of the values of a small enumeration (at most 32 values) stored as
// a bit mask, bit n standing for the value n, like the framework's set types.
#pragma once

#include "platform/runtime/Types.h"

#include <initializer_list>
#include <type_traits>

template <class E>
class TSet {
  static_assert(std::is_enum_v<E>, "TSet holds the values of an enumeration");

 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) fBits |= Bit(v);
  }
  static constexpr TSet FromBits(uint32_t bits) {
    TSet r;
    r.fBits = bits;
    return r;
  }
  constexpr bool Contains(E v) const { return (fBits & Bit(v)) != 0; }
  constexpr uint32_t Bits() const { return fBits; }
  constexpr bool Empty() const { return fBits == 0; }
  constexpr TSet& Include(E v) {
    fBits |= Bit(v);
    return *this;
  }
  constexpr TSet& Exclude(E v) {
    fBits &= ~Bit(v);
    return *this;
  }
  friend constexpr bool operator==(TSet a, TSet b) { return a.fBits == b.fBits; }

 private:
  static constexpr uint32_t Bit(E v) { return uint32_t(1) << static_cast<uint32_t>(v); }
  uint32_t fBits = 0;
};
