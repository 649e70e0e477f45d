/*
 * Helpers for byte arrays with zero-based positions. AdRange and SetLength change the array they
 * are given, while the other operations leave their inputs as they are. Ranges for copying are
 * clamped to the data, but a negative count for Dupe, SetLength or Random raises ERangeError.
 */
#include "nx/zud/streams/ZUDBytes.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/SecureRandom.h"

namespace {

void CheckCount(Integer ACount) {
  if (ACount < 0) throw ERangeError(u"Range check error");
}

}  // namespace

TBytes ZUDBytes::Add(const TBytes& ASourceBytes, const TBytes& ABytes) {
  TBytes r;
  r.reserve(ASourceBytes.size() + ABytes.size());
  r.insert(r.end(), ASourceBytes.begin(), ASourceBytes.end());
  r.insert(r.end(), ABytes.begin(), ABytes.end());
  return r;
}

// Replaces the content of ABytes with the joined list; the old content is not kept in front. The
// result is built aside, so ABytes may itself be an element of AList.
void ZUDBytes::AdRange(TBytes& ABytes, const std::vector<TBytes>& AList) {
  TBytes r;
  for (const TBytes& b : AList) r.insert(r.end(), b.begin(), b.end());
  ABytes = std::move(r);
}

bool ZUDBytes::Compare(const TBytes& ABuffer1, const TBytes& ABuffer2) { return ABuffer1 == ABuffer2; }

TBytes ZUDBytes::Copy(const TBytes& ABytes) { return ABytes; }

TBytes ZUDBytes::Copy(const TBytes& ABytes, Integer AStart, Integer ALength) {
  const int64_t size = static_cast<int64_t>(ABytes.size());
  // From 5 bytes, start 3 and length 10 give the last two. A negative start moves to 0 without
  // shortening the length: start -2 and length 3 give the first three bytes.
  int64_t start = std::clamp<int64_t>(AStart, 0, size);
  int64_t length = std::clamp<int64_t>(ALength, 0, size - start);
  return TBytes(ABytes.begin() + start, ABytes.begin() + start + length);
}

TBytes ZUDBytes::Copy(const void* AData, Integer ASize) {
  // Tested before the pointer, so nil with a size of 0 gives an empty array instead of an error.
  if (ASize <= 0) return TBytes();
  if (!AData) throw ENRLBytes(u"Cannot copy nil data!");
  const auto* p = static_cast<const Byte*>(AData);
  return TBytes(p, p + ASize);
}

TBytes ZUDBytes::Dupe(const TBytes& ABytes, Integer ACount) {
  // Checked first, so a negative count raises even for an empty array.
  CheckCount(ACount);
  TBytes r;
  if (ABytes.empty()) return r;  // nothing to repeat, however often
  r.reserve(ABytes.size() * static_cast<size_t>(ACount));
  for (Integer i = 0; i < ACount; ++i) r.insert(r.end(), ABytes.begin(), ABytes.end());
  return r;
}

TBytes ZUDBytes::Left(const TBytes& ABytes, Integer ALength) { return Copy(ABytes, 0, ALength); }

TBytes ZUDBytes::Right(const TBytes& ABytes, Integer ALength) {
  // For 5 bytes, length 2 starts at 3, and length 9 starts at -4, which Copy moves to 0 and so
  // returns everything. The difference is taken in 64 bits and clamped before the cast, so it
  // cannot wrap.
  int64_t start = static_cast<int64_t>(ABytes.size()) - ALength;
  return Copy(ABytes, static_cast<Integer>(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX)), ALength);
}

Integer ZUDBytes::Pos(const TBytes& ASubBytes, const TBytes& ABytes) {
  // An empty pattern counts as not found, although std::search would report it at position 0.
  if (ASubBytes.empty() || ABytes.size() < ASubBytes.size()) return -1;
  auto it = std::search(ABytes.begin(), ABytes.end(), ASubBytes.begin(), ASubBytes.end());
  return it == ABytes.end() ? -1 : static_cast<Integer>(it - ABytes.begin());
}

TBytes ZUDBytes::ReplaceBytes(const TBytes& ASourceBytes, const TBytes& AFromBytes, const TBytes& AToBytes) {
  TBytes result;
  size_t restStart = 0;
  const size_t n = ASourceBytes.size();
  // An empty pattern would match without moving restStart, and the loop would never end.
  if (!AFromBytes.empty()) {
    while (n - restStart >= AFromBytes.size()) {
      auto it = std::search(ASourceBytes.begin() + restStart, ASourceBytes.end(), AFromBytes.begin(), AFromBytes.end());
      if (it == ASourceBytes.end()) break;
      result.insert(result.end(), ASourceBytes.begin() + restStart, it);
      result.insert(result.end(), AToBytes.begin(), AToBytes.end());
      // Continues behind the match in the source, so inserted bytes are not searched again.
      // Replacing "AA" by "B" in "AAA" gives "BA".
      restStart = static_cast<size_t>(it - ASourceBytes.begin()) + AFromBytes.size();
    }
  }
  result.insert(result.end(), ASourceBytes.begin() + restStart, ASourceBytes.end());
  return result;
}

TBytes ZUDBytes::PointerToBytes(const void* APointer) {
  if (!APointer) return TBytes();
  uint64_t v = reinterpret_cast<uintptr_t>(APointer);
  TBytes r(8);
  // Lowest byte first: $1234 gives $34, $12 and six zeros. The result has 8 bytes whatever the
  // pointer size.
  for (int i = 0; i < 8; ++i) r[i] = static_cast<Byte>(v >> (8 * i));
  return r;
}

Integer ZUDBytes::Length(const TBytes& ABytes) { return static_cast<Integer>(ABytes.size()); }

void ZUDBytes::SetLength(TBytes& ABytes, Integer NewLength) {
  CheckCount(NewLength);
  // Growing appends zeros, shrinking cuts off the end.
  ABytes.resize(static_cast<size_t>(NewLength), 0);
}

OleVariant ZUDBytes::ToVariant(const TBytes& AData) { return Variant::FromBytes(AData, 0); }

TBytes ZUDBytes::Random(Integer ACount) {
  CheckCount(ACount);
  TBytes r(static_cast<size_t>(ACount));
  SecureRandomValues(r.data(), r.size(), 255);  // 0 to 254, never 255
  return r;
}
