// Streams the stream tests share: a target that records every write it gets and a target
// that takes only a limited number of bytes; the temporary folder and environment guard
// of the test-support library.
#pragma once

#include "platform/classes/Streams.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace nx_test {

// A memory stream that records the size of every write.
class TRecordingStream : public TMemoryStream {
 public:
  explicit TRecordingStream(bool* destroyed = nullptr) : fDestroyed(destroyed) {}
  ~TRecordingStream() override {
    if (fDestroyed) *fDestroyed = true;
  }
  Integer Write(const void* Buffer, Integer Count) override {
    Writes.push_back(Count);
    return TMemoryStream::Write(Buffer, Count);
  }
  using TStream::Write;
  TBytes Content() {
    auto* p = static_cast<uint8_t*>(Memory());
    return p ? TBytes(p, p + Size()) : TBytes();
  }
  std::vector<Integer> Writes;

 private:
  bool* fDestroyed;
};

// Takes at most Room bytes in all; the rest of a write is refused.
class TShortStream : public TMemoryStream {
 public:
  explicit TShortStream(NativeInt room) : fRoom(room) {}
  Integer Write(const void* Buffer, Integer Count) override {
    Integer n = static_cast<Integer>(std::min<NativeInt>(Count, fRoom - Size()));
    return n <= 0 ? 0 : TMemoryStream::Write(Buffer, n);
  }
  using TStream::Write;

 private:
  NativeInt fRoom;
};

inline TBytes Pattern(size_t n) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return b;
}

}  // namespace nx_test
