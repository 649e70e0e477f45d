/*
 * Drives zlib-format compression and decompression over in-memory streams, checking both the
 * decoded data and, for small inputs, the exact packed bytes. Tests pack data through a helper or
 * directly into a stream, rewind or position that stream, and unpack it again. Both directions
 * work from the source's current position, so a packed stream must be repositioned before it is
 * read back. The remaining tests cover damaged input, targets that fill up, seeking while
 * decompressing and null arguments.
 */
#include "nx/zud/streams/NRLZLib.h"
#include "nx/zud/streams/NRLZLibFunc.h"

#include "nx/zud/streams/NRLMemoryStream.h"
#include "tests/nx/zud/TestStreams.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>

using nx_test::Pattern;
using namespace NRLZLib;

namespace {

// The count 0 means everything up to the end of the source. The value returned by Compress is the
// number of plain bytes taken in, not the packed size, so it is compared with data.size().
TBytes Compressed(const TBytes& data, Integer level) {
  TNRLMemoryStream source(data), dest;
  EXPECT_EQ(NRLZLibFunc::Compress(&source, &dest, 0, level), Int64(data.size()));
  return dest.ToBytes();
}

// Zero and every negative level mean no compression, and a level above 3 falls back to zcFastest
// rather than being clamped to zcMax.
TEST(NRLZLib, ConvertCompressionLevel) {
  struct Row {
    Integer in;
    TNRLZCompressionLevel out;
  } rows[] = {{-5, zcNone}, {-1, zcNone}, {0, zcNone}, {1, zcFastest}, {2, zcDefault}, {3, zcMax}, {4, zcFastest}, {9, zcFastest},
              {INT_MIN, zcNone}, {INT_MAX, zcFastest}};
  for (const auto& row : rows) EXPECT_EQ(ConvertZCompressionLevel(row.in), row.out) << row.in;
}

// The two header bytes, read as one big-endian number, must be a multiple of 31: 0x789C is 30876,
// or 31 * 996. Levels 0 and 1 share the flag byte 0x01, so only the block that follows can tell
// them apart.
TEST(NRLZLib, HeaderBytesPerLevel) {
  struct Row {
    Integer level;
    uint8_t flags;
  } rows[] = {{0, 0x01}, {1, 0x01}, {2, 0x9C}, {3, 0xDA}};
  TBytes data = Pattern(5000);
  for (const auto& row : rows) {
    TBytes z = Compressed(data, row.level);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78) << row.level;
    EXPECT_EQ(z[1], row.flags) << row.level;
  }
  // zcNone stores: one final stored block holding the bytes as they are.
  TBytes stored = Compressed(TBytes{'a', 'b', 'c'}, 0);
  // After the header, 0x01 marks a final stored block, 03 00 is the length with its low byte
  // first, and FC FF is its complement. The trailer is the Adler-32 sum, high byte first:
  // 1+97+98+99 is 295 or 0x0127, and the running sums 98+196+295 give 589 or 0x024D.
  EXPECT_EQ(stored, (TBytes{0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c', 0x02, 0x4D, 0x01, 0x27}));
}

TEST(NRLZLib, EmptyInputGivesACompleteStream) {
  TBytes z = Compressed(TBytes(), 2);
  // Even without input there is a header, an empty final block (03 00) and the Adler-32 start
  // value 1, so a reader can tell an empty stream from a missing one.
  EXPECT_EQ(z, (TBytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  TNRLMemoryStream source(z), dest;
  EXPECT_EQ(NRLZLibFunc::Decompress(&source, &dest, 0), 0);
}

TEST(NRLZLib, RoundTripForEveryLevel) {
  TBytes inputs[] = {Pattern(1), Pattern(100), Pattern(300000), TBytes(100000, 'x')};
  for (Integer level : {-1, 0, 1, 2, 3, 7}) {
    for (const auto& data : inputs) {
      TNRLMemoryStream source(Compressed(data, level)), dest;
      EXPECT_EQ(NRLZLibFunc::Decompress(&source, &dest, 0), Int64(data.size()));
      EXPECT_EQ(dest.ToBytes(), data) << level << " " << data.size();
    }
  }
}

TEST(NRLZLib, CountsLimitBothDirections) {
  TBytes data = Pattern(100);
  TNRLMemoryStream source(Compressed(data, 2)), dest;
  // The count limits the unpacked bytes here, so decoding ends well before the packed data does
  // and no checksum error is raised.
  EXPECT_EQ(NRLZLibFunc::Decompress(&source, &dest, 10), 10);
  EXPECT_EQ(dest.ToBytes(), TBytes(data.begin(), data.begin() + 10));

  TNRLMemoryStream plain(data), packed;
  plain.SetPosition(40);  // compression starts at the source's position
  // Bytes 40 to 64 are packed: 25 bytes from the position set above.
  EXPECT_EQ(NRLZLibFunc::Compress(&plain, &packed, 25, 2), 25);
  packed.SetPosition(0);
  TNRLMemoryStream back;
  NRLZLibFunc::Decompress(&packed, &back, 0);
  EXPECT_EQ(back.ToBytes(), TBytes(data.begin() + 40, data.begin() + 65));
}

// Two packed streams lie back to back after a four-byte prefix. The first Decompress must leave
// the source just behind its own trailer, even if it read ahead, or the second call would begin in
// the wrong place.
TEST(NRLZLib, DecompressionStartsAtThePositionAndStopsAfterTheData) {
  TBytes first = Pattern(1000), second(500, 'q');
  TNRLMemoryStream packed;
  packed.WriteBuffer("HEAD", 4);
  TNRLMemoryStream s1(first), s2(second);
  NRLZLibFunc::Compress(&s1, &packed, 0, 3);
  NRLZLibFunc::Compress(&s2, &packed, 0, 1);
  packed.SetPosition(4);
  TNRLMemoryStream out1, out2;
  EXPECT_EQ(NRLZLibFunc::Decompress(&packed, &out1, 0), 1000);
  EXPECT_EQ(NRLZLibFunc::Decompress(&packed, &out2, 0), 500);
  EXPECT_EQ(out1.ToBytes(), first);
  EXPECT_EQ(out2.ToBytes(), second);
  EXPECT_EQ(packed.Position(), packed.Size());
}

TEST(NRLZLib, BadDataRaises) {
  TBytes good = Compressed(Pattern(2000), 2);
  // Six bytes off the end removes the four checksum bytes and the last two bytes of the deflate
  // data.
  TBytes badHeader = good, badCheck = good, truncated(good.begin(), good.end() - 6);
  // 0x9C becomes 0x9D, and 0x789D is no longer a multiple of 31, so the header check fails.
  badHeader[1] ^= 0x01;
  badCheck.back() ^= 0xFF;
  for (const TBytes& bytes : {badHeader, badCheck, truncated, TBytes(), TBytes{'h', 'e', 'l', 'l', 'o'}}) {
    TNRLMemoryStream source(bytes), dest;
    EXPECT_THROW(NRLZLibFunc::Decompress(&source, &dest, 0), EZDecompressionError) << bytes.size();
  }
}

TEST(NRLZLib, ACompressedTargetThatTakesLessRaises) {
  TNRLMemoryStream source(Pattern(100000));
  nx_test::TShortStream dest(100);
  // Level 0 stores the bytes unpacked, so 100000 bytes cannot shrink to fit this target.
  EXPECT_THROW(NRLZLibFunc::Compress(&source, &dest, 0, 0), EWriteError);
  TNRLMemoryStream small(Pattern(10));
  nx_test::TShortStream tiny(4);  // the trailer does not fit
  EXPECT_THROW(NRLZLibFunc::Compress(&small, &tiny, 0, 2), EWriteError);
}

TEST(NRLZLib, DecompressionStreamSeeks) {
  TBytes data = Pattern(50000);
  TNRLMemoryStream source(Compressed(data, 2));
  TNRLZDecompressionStream z(&source, 15);
  uint8_t b[4];
  z.ReadBuffer(b, 4);
  EXPECT_EQ(z.Seek(-1, soCurrent), 0);  // a step back is ignored
  EXPECT_EQ(z.Position(), 4);
  // Moving forward from 4 by 100 unpacks the bytes in between; the next byte read must be
  // data[104].
  EXPECT_EQ(z.Seek(100, soCurrent), 104);
  z.ReadBuffer(b, 1);
  EXPECT_EQ(b[0], data[104]);
  EXPECT_EQ(z.Seek(0, soBeginning), 0);
  z.ReadBuffer(b, 1);
  EXPECT_EQ(b[0], data[0]);
  // Asking for the size must not disturb the read position, which stays at 1.
  EXPECT_EQ(z.Size(), 50000);
  EXPECT_EQ(z.Position(), 1);
  EXPECT_THROW(z.Seek(-2, soCurrent), EZDecompressionError);
  EXPECT_THROW(z.Write(b, 1), EZDecompressionError);
}

TEST(NRLZLib, MissingStreamsAreAssertions) {
  TNRLMemoryStream some(Pattern(10)), target;
  TReader reader(&some);
  TWriter writer(&target);
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"Compress without source", [&] { NRLZLibFunc::Compress(nullptr, &target, 0, 2); }},
      {"Compress without destination", [&] { NRLZLibFunc::Compress(&some, nullptr, 0, 2); }},
      {"CompressFromReader without destination", [&] { NRLZLibFunc::CompressFromReader(reader, nullptr, 5, 2); }},
      {"Decompress without source", [&] { NRLZLibFunc::Decompress(nullptr, &target, 0); }},
      {"Decompress without destination", [&] { NRLZLibFunc::Decompress(&some, nullptr, 0); }},
      {"DecompressToWriter without source", [&] { NRLZLibFunc::DecompressToWriter(nullptr, writer, 0); }},
  };
  // The size check below relies on each call failing before it writes a header to the target.
  for (const auto& [name, call] : calls) EXPECT_THROW(call(), EAssertionFailed) << name;
  EXPECT_EQ(target.Size(), 0);  // nothing was begun in the target
}

TEST(NRLZLib, ReaderAndWriterForms) {
  TBytes data = Pattern(3000);
  TNRLMemoryStream source(data), packed;
  TReader reader(&source);
  EXPECT_EQ(NRLZLibFunc::CompressFromReader(reader, &packed, 3000, 2), 3000);
  packed.SetPosition(0);
  TNRLMemoryStream out;
  TWriter writer(&out);
  EXPECT_EQ(NRLZLibFunc::DecompressToWriter(&packed, writer, 0), 3000);
  EXPECT_EQ(out.ToBytes(), data);
}

}  // namespace
