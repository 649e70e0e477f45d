// Streams and folders the stream tests share: a target that records every write it
// gets, a target that takes only a limited number of bytes, and a temporary folder.
#pragma once

#include "platform/Streams.h"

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

// A folder of its own under the test temporary folder, removed afterwards.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = testing::TempDir() + "nxtestXXXXXX";
    fPath = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TTempFolder() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
  }
  String Path() const { return Utf8ToString(fPath) + u"/"; }
  std::string Native() const { return fPath + "/"; }

 private:
  std::string fPath;
};

// Sets an environment variable for the life of the object and puts back the old value.
class TEnvOverride {
 public:
  TEnvOverride(const char* name, const std::string& value) : fName(name) {
    if (const char* old = std::getenv(name)) fOld = old, fHad = true;
    setenv(name, value.c_str(), 1);
  }
  ~TEnvOverride() {
    if (fHad) setenv(fName.c_str(), fOld.c_str(), 1);
    else unsetenv(fName.c_str());
  }

 private:
  std::string fName, fOld;
  bool fHad = false;
};

inline TBytes Pattern(size_t n) {
  TBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return b;
}

}  // namespace nx_test
