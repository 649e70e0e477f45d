// The table behind the hash set: distinct values of T in one flat array of slots, found
// by linear probing from the slot their hash points at. Equality is the platform's default
// equality of T (nx_detail::DefaultEquals), the hash one that agrees with it.
//
// Each slot holds a 32-bit tag beside its value: 0 marks a free slot, otherwise the tag is
// the value's mixed hash with its lowest bit set, so the home slot of a stored value is
// known from its tag alone (its top bits) and a probe compares values only where the tags
// agree. The table keeps at most half of its slots in use and doubles when an insert would
// pass that; removal shifts the following run back, so no free slot ever lies inside a
// probe run and the table needs no tombstones.
//
// The order of a walk is the order of the slots. It changes only when the table changes.
#pragma once

#include "platform/classes/Dictionaries.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace nx_generics {

template <class T>
class TNxHashTable {
 public:
  // A negative capacity raises EArgumentOutOfRangeException; a positive one makes room for
  // that many values without growing.
  explicit TNxHashTable(Integer ACapacity = 0) {
    if (ACapacity < 0) nx_detail::RaiseDictionaryCapacity();
    if (ACapacity > 0) Rebuild(SlotsFor(size_t(ACapacity)));
  }

  // True when the value was added, false when an equal value was already there (the
  // stored one stays).
  bool Add(const T& AValue) {
    const uint32_t tag = Tag(AValue);
    if (!fSlots.empty()) {
      size_t i = Home(tag);
      for (;;) {
        TSlot& s = fSlots[i];
        if (s.fTag == 0) break;
        if (s.fTag == tag && nx_detail::DefaultEquals(s.fValue, AValue)) return false;
        i = (i + 1) & fMask;
      }
    }
    if ((fCount + 1) * 2 > fSlots.size()) Rebuild(fSlots.empty() ? kMinSlots : fSlots.size() * 2);
    size_t i = Home(tag);
    while (fSlots[i].fTag != 0) i = (i + 1) & fMask;
    fSlots[i].fTag = tag;
    fSlots[i].fValue = AValue;
    ++fCount;
    return true;
  }

  bool Contains(const T& AValue) const { return Find(AValue) != kNone; }

  // True when the value was there.
  bool Remove(const T& AValue) {
    size_t hole = Find(AValue);
    if (hole == kNone) return false;
    // Shift back every later value of the run whose home does not lie cyclically
    // after the hole, so each stays reachable from its home.
    size_t j = hole;
    for (;;) {
      j = (j + 1) & fMask;
      TSlot& s = fSlots[j];
      if (s.fTag == 0) break;
      const size_t home = Home(s.fTag);
      if (((j - home) & fMask) >= ((j - hole) & fMask)) {
        fSlots[hole].fTag = s.fTag;
        fSlots[hole].fValue = std::move(s.fValue);
        hole = j;
      }
    }
    fSlots[hole].fTag = 0;
    fSlots[hole].fValue = T{};  // the slot keeps no reference to the value
    --fCount;
    return true;
  }

  // Empties the table and gives its storage back.
  void Clear() {
    std::vector<TSlot>().swap(fSlots);
    fMask = 0;
    fCount = 0;
  }

  size_t Count() const { return fCount; }

  // The walk: Next(AFrom) is the first used slot at or after AFrom, SlotCount() when none.
  size_t SlotCount() const { return fSlots.size(); }
  size_t Next(size_t AFrom) const {
    while (AFrom < fSlots.size() && fSlots[AFrom].fTag == 0) ++AFrom;
    return AFrom;
  }
  const T& ValueAt(size_t ASlot) const { return fSlots[ASlot].fValue; }

 private:
  struct TSlot {
    uint32_t fTag = 0;
    T fValue{};
  };
  static constexpr size_t kNone = ~size_t(0);
  static constexpr size_t kMinSlots = 16;

  size_t Find(const T& AValue) const {
    if (fCount == 0) return kNone;
    const uint32_t tag = Tag(AValue);
    size_t i = Home(tag);
    for (;;) {
      const TSlot& s = fSlots[i];
      if (s.fTag == 0) return kNone;
      if (s.fTag == tag && nx_detail::DefaultEquals(s.fValue, AValue)) return i;
      i = (i + 1) & fMask;
    }
  }

  // The raw hash: integers and references by their bits, texts over their code units,
  // everything else by the platform's default hash.
  static uint64_t RawHash(const T& AValue) {
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      return uint64_t(AValue);
    } else if constexpr (std::is_pointer_v<T>) {
      return uint64_t(reinterpret_cast<uintptr_t>(AValue));
    } else if constexpr (std::is_same_v<T, String>) {
      return std::hash<std::u16string_view>()(std::u16string_view(AValue));
    } else {
      return uint64_t(uint32_t(nx_detail::DefaultHash(AValue)));
    }
  }
  // The top 32 bits of the raw hash times the golden ratio, lowest bit set.
  static uint32_t Tag(const T& AValue) {
    return uint32_t((RawHash(AValue) * 0x9E3779B97F4A7C15ull) >> 32) | 1u;
  }
  size_t Home(uint32_t ATag) const { return size_t(ATag >> fShift); }

  static size_t SlotsFor(size_t ACount) {
    size_t n = kMinSlots;
    while (n < ACount * 2) n *= 2;
    return n;
  }
  void Rebuild(size_t ASlots) {
    std::vector<TSlot> old(ASlots);
    old.swap(fSlots);
    fMask = ASlots - 1;
    fShift = 32;
    for (size_t n = ASlots; n > 1; n >>= 1) --fShift;
    for (TSlot& s : old) {
      if (s.fTag == 0) continue;
      size_t i = Home(s.fTag);
      while (fSlots[i].fTag != 0) i = (i + 1) & fMask;
      fSlots[i].fTag = s.fTag;
      fSlots[i].fValue = std::move(s.fValue);
    }
  }

  std::vector<TSlot> fSlots;
  size_t fMask = 0;
  unsigned fShift = 32;
  size_t fCount = 0;
};

}  // namespace nx_generics
