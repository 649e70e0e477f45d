/*
 * Checks ZUDBase64 in both directions, on byte arrays and on streams. Encoding is strict about its
 * source: it reads the whole stream, restores the position and passes read errors on. Decoding is
 * lenient and skips characters outside the alphabet. A small stream class stands beside the
 * platform's own to provoke read failures.
 */
#include "nx/zud/streams/iZUDBase64.h"
#include "platform/classes/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The length excludes the terminating zero, so the arrays hold only the visible characters.
TBytes Ascii(const char* s) { return TBytes(s, s + std::char_traits<char>::length(s)); }

TEST(ZUDBase64Test, EncodeRows) {
  struct {
    TBytes data;
    const char16_t* text;
  } cases[] = {
      {Ascii("abc"), u"YWJj"},
      {Ascii("ab"), u"YWI="},
      {Ascii("a"), u"YQ=="},
      {{}, u""},
      {Ascii("foobar"), u"Zm9vYmFy"},
      {{0xFB, 0xFF, 0xBF}, u"+/+/"},
      {{0x00, 0x00, 0x00, 0x00}, u"AAAAAA=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZUDBase64::EncodeBase64(c.data), c.text);
    EXPECT_EQ(ZUDBase64::DecodeBase64(c.text), c.data) << ::testing::PrintToString(String(c.text));
  }
}

TEST(ZUDBase64Test, DecodeSkipsDecorationAndNeverFails) {
  struct {
    // Six bits are collected per accepted character and incomplete bytes are dropped: "YWI"
    // carries 18 bits and gives two bytes, while "Y" gives none. In the last row YQYQ forms one
    // group, hence 61 06 10.
    const char16_t* text;
    TBytes expected;
  } cases[] = {
      {u"YWI=", Ascii("ab")},
      {u"YWI", Ascii("ab")},
      {u"Y W\r\nI", Ascii("ab")},
      {u"YQ", Ascii("a")},
      {u"Y", {}},
      {u"", {}},
      {u"====", {}},
      {u"YW\u017DJj", Ascii("abc")},  // a character above U+007F is skipped
      {u"YW\u00FFJj", Ascii("abc")},
      {u"YW\x7FJj", Ascii("abc")},
      {u"Y=W=J=j", Ascii("abc")},  // padding in the middle is just skipped
      // padding does not end a group: joined texts run on across it
      {u"YWJjYQ==YQ==", {0x61, 0x62, 0x63, 0x61, 0x06, 0x10}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZUDBase64::DecodeBase64(c.text), c.expected) << ::testing::PrintToString(String(c.text));
}

// A small stream over bytes, with the operations the stream encoder calls.
class TBytesStream {
 public:
  explicit TBytesStream(TBytes data, bool failReads = false) : fData(std::move(data)), fFailReads(failReads) {}
  Int64 Position() const { return fPos; }
  void SetPosition(Int64 p) { fPos = p; }
  Int64 Size() const { return static_cast<Int64>(fData.size()); }
  // A read is all or nothing: on failure the position has not moved.
  void ReadBuffer(void* buffer, NativeInt count) {
    if (fFailReads || fPos + count > Size()) throw EReadError(u"Stream read error");
    std::copy_n(fData.begin() + fPos, count, static_cast<Byte*>(buffer));
    fPos += count;
  }

 private:
  TBytes fData;
  bool fFailReads;
  Int64 fPos = 0;
};

TEST(ZUDBase64Test, EncodeStreamReadsAllAndKeepsPosition) {
  TBytesStream stream(Ascii("foobar"));
  stream.SetPosition(4);
  EXPECT_EQ(ZUDBase64::EncodeBase64(&stream), u"Zm9vYmFy");
  EXPECT_EQ(stream.Position(), 4);

  TBytesStream empty({});
  EXPECT_EQ(ZUDBase64::EncodeBase64(&empty), u"");

  TBytesStream broken(Ascii("abc"), true);
  broken.SetPosition(2);
  // The position must be put back even when the read raises.
  EXPECT_THROW(ZUDBase64::EncodeBase64(&broken), EReadError);
  EXPECT_EQ(broken.Position(), 2);

  // The cast gives the null pointer a stream type for the call to work with.
  EXPECT_THROW(ZUDBase64::EncodeBase64(static_cast<TBytesStream*>(nullptr)), EAssertionFailed);

  // The platform's own stream, positioned in the middle and at its end.
  TMemoryStream memory;
  memory.WriteBuffer("abcdef", 6);
  for (Int64 at : {3, 6}) {
    memory.SetPosition(at);
    EXPECT_EQ(ZUDBase64::EncodeBase64(static_cast<TStream*>(&memory)), u"YWJjZGVm");
    EXPECT_EQ(memory.Position(), at);
  }
}

TEST(ZUDBase64Test, RoundTripOfAllByteValues) {
  for (size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u, 257u}) {
    TBytes data(n);
    // The factor 7 is odd, so 256 consecutive indexes give each byte value exactly once after the
    // cast wraps.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<Byte>(i * 7 + 3);
    String text = ZUDBase64::EncodeBase64(data);
    // Each started group of three bytes takes four characters: 256 bytes make 86 groups and 344
    // characters.
    EXPECT_EQ(text.size(), 4 * ((n + 2) / 3));
    EXPECT_EQ(ZUDBase64::DecodeBase64(text), data) << n;
  }
}

}  // namespace
