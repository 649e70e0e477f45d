/*
 * Checks the length-prefixed strings of TStreamHelper and the whole-stream operations of
 * ZUDStream: copying, comparing, reading and writing bytes, and detecting UTF-16. Memory streams
 * supply data and collect results, a recording stream exposes the size of each write, and a short
 * stream provokes write errors. Besides the bytes, the tests pin down where the stream position
 * ends up and which exception reports a failure, since callers depend on both.
 */
#include "nx/zud/streams/iZUDStream.h"

#include "nx/zud/streams/NRLMemoryStream.h"
#include "tests/nx/zud/TestStreams.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using nx_test::Pattern;
using nx_test::TRecordingStream;
using nx_test::TShortStream;

namespace {

TEST(StreamHelper, LengthPrefixedStringsHaveTheirExactBytes) {
  struct Row {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*write)(TStream&);
    // The prefix is a four-byte little-endian count of units, not of characters: UTF-16 code units
    // in the first form, bytes in the UTF-8 form. "Ab" counts 2 and takes 4 bytes of text, while
    // the single character č also counts 2.
    TBytes bytes;
  } rows[] = {
      {"utf16", [](TStream& s) { TStreamHelper::WriteString(s, u"Ab"); }, {2, 0, 0, 0, 0x41, 0, 0x62, 0}},
      {"utf8", [](TStream& s) { TStreamHelper::WriteUTF8String(s, u"č"); }, {2, 0, 0, 0, 0xC4, 0x8D}},
      {"utf8 raw", [](TStream& s) { TStreamHelper::WriteUTF8String(s, UTF8String("\xC4\x8D")); }, {2, 0, 0, 0, 0xC4, 0x8D}},
      {"empty", [](TStream& s) { TStreamHelper::WriteString(s, u""); }, {0, 0, 0, 0}},
      {"empty utf8", [](TStream& s) { TStreamHelper::WriteUTF8String(s, u""); }, {0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    TNRLMemoryStream s;
    row.write(s);
    EXPECT_EQ(s.ToBytes(), row.bytes) << row.name;
  }
}

TEST(StreamHelper, StringsReadBackUnchanged) {
  // The long text needs more than 16 bits for its count, and the emoji is one character but two
  // UTF-16 units and four UTF-8 bytes.
  const String texts[] = {u"", u"Ab", u"Žluťoučký kůň", String(70000, u'x'), u"\U0001F600 a"};
  for (const auto& text : texts) {
    TNRLMemoryStream s;
    TStreamHelper::WriteString(s, text);
    // Both forms go into one stream, so the second read succeeds only if the first consumed
    // exactly its own bytes.
    TStreamHelper::WriteUTF8String(s, text);
    s.SetPosition(0);
    EXPECT_EQ(TStreamHelper::ReadString(s), text);
    EXPECT_EQ(TStreamHelper::ReadUTF8String(s), text);
    EXPECT_EQ(s.Position(), s.Size());
  }
  TNRLMemoryStream s(TBytes{2, 0, 0, 0, 0xC4, 0x8D});
  UTF8String raw;
  TStreamHelper::ReadUTF8String(s, raw);
  EXPECT_EQ(raw, "\xC4\x8D");
}

TEST(StreamHelper, CountOfZeroOrLessReadsOnlyTheCount) {
  // The count is signed: the first two inputs hold -1 and the smallest 32-bit integer. The bytes
  // after the count must stay unread.
  for (TBytes bytes : {TBytes{0xFF, 0xFF, 0xFF, 0xFF, 9, 9}, TBytes{0, 0, 0, 0x80, 9, 9}, TBytes{0, 0, 0, 0, 9}}) {
    TNRLMemoryStream s(bytes);
    EXPECT_EQ(TStreamHelper::ReadString(s), u"");
    EXPECT_EQ(s.Position(), 4);
    s.SetPosition(0);
    EXPECT_EQ(TStreamHelper::ReadUTF8String(s), u"");
    EXPECT_EQ(s.Position(), 4);
  }
}

TEST(StreamHelper, ShortStreamsRaiseReadErrors) {
  // The last count is 2147483647, which no longer fits a signed 32-bit integer once doubled to
  // UTF-16 bytes. It must still end in a read error, not in an overflow or a failed allocation.
  const TBytes cases[] = {
      {1, 0},                          // count cut short
      {3, 0, 0, 0, 0x41, 0},           // fewer code units than counted
      {0xFF, 0xFF, 0xFF, 0x7F, 1, 2},  // a corrupt, huge count
  };
  for (const auto& bytes : cases) {
    TNRLMemoryStream a(bytes), b(bytes);
    EXPECT_THROW(TStreamHelper::ReadString(a), EReadError);
    EXPECT_THROW(TStreamHelper::ReadUTF8String(b), EReadError);
  }
}

TEST(StreamHelper, ATargetThatTakesLessRaises) {
  TShortStream s(6);
  // The record needs 4 + 3 * 2 = 10 bytes, more than the 6 the stream is built with.
  EXPECT_THROW(TStreamHelper::WriteString(s, u"Abc"), EWriteError);
}

TEST(ZUDStreamCopy, CountsAndLimits) {
  // A count of zero or less copies from the current position to the end; a larger count than the
  // source holds copies what is there and returns that number. 256 and 257 lie on either side of
  // the first block's end.
  struct Row {
    size_t sourceSize;
    Int64 start, count, expected;
  } rows[] = {
      {300, 0, 1000, 300}, {300, 0, 0, 300},    {300, 0, -1, 300}, {300, 100, 0, 200},
      {300, 0, 10, 10},    {300, 0, 256, 256},  {300, 0, 257, 257}, {0, 0, 0, 0},
      {200000, 0, 0, 200000}, {200000, 5, 70000, 70000},
  };
  for (const auto& row : rows) {
    TBytes data = Pattern(row.sourceSize);
    TNRLMemoryStream source(data), dest;
    source.SetPosition(row.start);
    EXPECT_EQ(ZUDStream::Copy(&source, &dest, row.count), row.expected) << row.sourceSize << " " << row.count;
    EXPECT_EQ(dest.ToBytes(), TBytes(data.begin() + row.start, data.begin() + row.start + row.expected));
  }
}

TEST(ZUDStreamCopy, BlocksGrowFrom256To64KiB) {
  TNRLMemoryStream source(Pattern(200000));
  TRecordingStream dest;
  ZUDStream::Copy(&source, &dest, 0);
  // Blocks grow fourfold up to 65536 and then stay there. The first six add up to 152832, so the
  // last write carries the remaining 47168.
  std::vector<Integer> expected = {256, 1024, 4096, 16384, 65536, 65536, 200000 - 152832};
  EXPECT_EQ(dest.Writes, expected);

  TNRLMemoryStream source2(Pattern(5000));
  TRecordingStream dest2;
  ZUDStream::Copy(&source2, &dest2, 3000);  // the last block is cut to what is left
  // The first two blocks take 1280 bytes, so 3000 - 1280 = 1720 remain although the next block
  // could hold 4096.
  EXPECT_EQ(dest2.Writes, (std::vector<Integer>{256, 1024, 1720}));
}

TEST(ZUDStreamCopy, AShortDestinationRaises) {
  TNRLMemoryStream source(Pattern(1000));
  TShortStream dest(500);
  EXPECT_THROW(ZUDStream::Copy(&source, &dest, 0), EWriteError);
}

TEST(ZUDStreamCopy, ReaderAndWriterForms) {
  TBytes data = Pattern(5000);
  TNRLMemoryStream source(data), dest;
  TReader reader(&source);
  // Zero means nothing here, unlike in Copy and CopyToWriter, where it means everything that is
  // left.
  EXPECT_EQ(ZUDStream::CopyFromReader(reader, &dest, 0), 0);
  EXPECT_EQ(ZUDStream::CopyFromReader(reader, &dest, 4000), 4000);
  EXPECT_THROW(ZUDStream::CopyFromReader(reader, &dest, 4000), EReadError);  // only 1000 left

  TNRLMemoryStream source2(data), dest2;
  TWriter writer(&dest2);
  EXPECT_EQ(ZUDStream::CopyToWriter(&source2, writer, 0), 5000);
  // The writer is still alive at this point, so CopyToWriter must not leave bytes waiting in its
  // buffer.
  EXPECT_EQ(dest2.ToBytes(), data);
  TShortStream shortDest(10);
  TWriter shortWriter(&shortDest);
  // The previous copy left the source at its end; without this there would be nothing to write and
  // no error.
  source2.SetPosition(0);
  EXPECT_THROW(ZUDStream::CopyToWriter(&source2, shortWriter, 0), EWriteError);
}

// A nil stream is a programming error in every whole-stream helper, as in ReadBytes.
TEST(ZUDStreamCopy, MissingStreamsAreAssertions) {
  TNRLMemoryStream some(Pattern(10)), target;
  TReader reader(&some);
  TWriter writer(&target);
  // The checks must come before any work: the third call asks for a count of -1 and still has to
  // assert.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"Copy without source", [&] { ZUDStream::Copy(nullptr, &target, 0); }},
      {"Copy without destination", [&] { ZUDStream::Copy(&some, nullptr, 0); }},
      {"Copy of nothing without streams", [&] { ZUDStream::Copy(nullptr, nullptr, -1); }},
      {"Equal without the first", [&] { ZUDStream::Equal(nullptr, &some, 0); }},
      {"Equal without the second", [&] { ZUDStream::Equal(&some, nullptr, 0); }},
      {"CopyFromReader without destination", [&] { ZUDStream::CopyFromReader(reader, nullptr, 5); }},
      {"CopyToWriter without source", [&] { ZUDStream::CopyToWriter(nullptr, writer, 0); }},
  };
  for (const auto& [name, call] : calls) EXPECT_THROW(call(), EAssertionFailed) << name;
  // The rejected calls must not have written to the valid stream they were given.
  EXPECT_EQ(target.Size(), 0);
  EXPECT_EQ(some.ToBytes(), Pattern(10));
}

TEST(ZUDStreamEqual, ComparesSizeAndBytes) {
  TBytes a = Pattern(1000), b = a;
  // Only the last byte differs, so with blocks of 64 the difference lies in the final partial
  // block of 40 bytes, after 15 equal ones.
  b.back() ^= 1;
  struct Row {
    TBytes x, y;
    Integer block;
    bool equal;
  } rows[] = {
      {a, a, 64, true}, {a, b, 64, false}, {a, b, 4096, false}, {{}, {}, 16, true},
      {a, TBytes(a.begin(), a.end() - 1), 64, false}, {a, a, 0, true},
  };
  for (const auto& row : rows) {
    TNRLMemoryStream x(row.x), y(row.y);
    EXPECT_EQ(ZUDStream::Equal(&x, &y, row.block), row.equal);
  }
}

TEST(ZUDStreamBytes, ReadBytesRestoresThePosition) {
  const TBytes data = Pattern(100);
  TNRLMemoryStream s(data);
  s.SetPosition(42);
  EXPECT_EQ(ZUDStream::ReadBytes(&s, 10, 5, true), TBytes(data.begin() + 10, data.begin() + 15));
  EXPECT_EQ(s.Position(), 42);
  EXPECT_EQ(ZUDStream::ReadBytes(&s, 95, 10, false).size(), 5u);
  EXPECT_EQ(s.Position(), 42);
  // The flag decides what a short read means: with false the 5 available bytes are returned, with
  // true it raises. The position is restored on both paths.
  EXPECT_THROW(ZUDStream::ReadBytes(&s, 95, 10, true), EReadError);
  EXPECT_EQ(s.Position(), 42);
  EXPECT_TRUE(ZUDStream::ReadBytes(&s, 0, 0, true).empty());
  // Without a range the whole stream is returned, even though the position is 42.
  EXPECT_EQ(ZUDStream::ReadBytes(&s), Pattern(100));
  EXPECT_THROW(ZUDStream::ReadBytes(nullptr), EAssertionFailed);
}

TEST(ZUDStreamBytes, WriteBytesWritesAllOrRaises) {
  TNRLMemoryStream s;
  ZUDStream::WriteBytes(&s, TBytes());
  EXPECT_EQ(s.Size(), 0);
  ZUDStream::WriteBytes(&s, TBytes{1, 2, 3});
  EXPECT_EQ(s.ToBytes(), (TBytes{1, 2, 3}));
  TShortStream shortStream(2);
  EXPECT_THROW(ZUDStream::WriteBytes(&shortStream, TBytes{1, 2, 3}), EWriteError);
  EXPECT_THROW(ZUDStream::WriteBytes(nullptr, TBytes{1}), EAssertionFailed);
}

TEST(ZUDStreamBytes, ContainsUTF16ByByteOrderMark) {
  struct Row {
    TBytes bytes;
    bool result, littleEndian;
  } rows[] = {
      {{0xFF, 0xFE, 0x41, 0}, true, true}, {{0xFE, 0xFF, 0, 0x41}, true, false}, {{0xEF, 0xBB, 0xBF}, false, false},
      {{0xFF}, false, false},              {{}, false, false},
  };
  for (const auto& row : rows) {
    TNRLMemoryStream s(row.bytes);
    // The mark is looked for at the start of the stream, wherever the position is, and the
    // position must survive the test.
    s.SetPosition(1);
    bool le = false;
    EXPECT_EQ(ZUDStream::ContainsUTF16(&s, le), row.result);
    EXPECT_EQ(le, row.littleEndian);
    EXPECT_EQ(s.Position(), 1);
  }
}

}  // namespace
