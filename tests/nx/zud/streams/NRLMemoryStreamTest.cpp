/*
 * Tests a memory stream whose size, position and capacity follow separate rules. Positions may be
 * negative or beyond the end; reads there return nothing, while a write past the end extends the
 * data with zeros as long as the size limit allows. Capacity grows in steps and shrinks when the
 * size is set again to its present value. Fixed cases come first, then a long random run compares
 * the stream with a byte vector and a position.
 */
#include "nx/zud/streams/NRLMemoryStream.h"

#include "tests/nx/zud/TestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>

using nx_test::Pattern;

namespace {

TEST(NRLMemoryStream, CapacityGrowsInStepsOf8192) {
  // The capacity is the size rounded up to a multiple of 8192: 8193 needs two steps, 16384, and
  // 20000 needs three, 24576.
  struct Row {
    Integer written;
    NativeInt capacity;
  } rows[] = {{1, 8192}, {8192, 8192}, {8193, 16384}, {20000, 24576}};
  for (const auto& row : rows) {
    TNRLMemoryStream s;
    TBytes data = Pattern(size_t(row.written));
    EXPECT_EQ(s.Write(data.data(), row.written), row.written);
    EXPECT_EQ(s.Size(), row.written);
    EXPECT_EQ(s.Capacity(), row.capacity) << row.written;
  }
}

TEST(NRLMemoryStream, SetSizeToTheCurrentSizeTrimsTheBlock) {
  TNRLMemoryStream s;
  TBytes data = Pattern(100);
  s.WriteBuffer(data.data(), 100);
  EXPECT_EQ(s.Capacity(), 8192);
  // Setting the size it already has changes no data but cuts the block from 8192 to 100 bytes.
  s.SetSize(100);
  EXPECT_EQ(s.Capacity(), 100);
  EXPECT_EQ(s.ToBytes(), data);
}

TEST(NRLMemoryStream, SetSizeMovesOnlyAPositionBeyondTheNewSize) {
  struct Row {
    Int64 position, expected;
  } rows[] = {{50, 10}, {5, 5}, {10, 10}};
  for (const auto& row : rows) {
    TNRLMemoryStream s(Pattern(100));
    s.SetPosition(row.position);
    s.SetSize(10);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Position(), row.expected) << row.position;
  }
}

TEST(NRLMemoryStream, GrowingBySetSizeGivesZeroBytes) {
  TNRLMemoryStream s(Pattern(4));
  s.SetSize(8);
  TBytes b = s.ToBytes();
  EXPECT_EQ(TBytes(b.begin() + 4, b.end()), TBytes(4, 0));
}

TEST(NRLMemoryStream, NegativePositionReadsAndWritesNothing) {
  TNRLMemoryStream s(Pattern(10));
  // Seek stores a negative position without complaint, and the effect appears later: Read and
  // Write report 0 bytes, while ReadBuffer and WriteBuffer raise because they demand the full
  // count.
  EXPECT_EQ(s.Seek(-5, soBeginning), -5);
  EXPECT_EQ(s.Position(), -5);
  uint8_t buf[4] = {};
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_EQ(s.Write(buf, 4), 0);
  EXPECT_EQ(s.Size(), 10);
  EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);
  EXPECT_THROW(s.WriteBuffer(buf, 4), EWriteError);
}

TEST(NRLMemoryStream, WriteAfterSeekPastTheEndGrowsAndFillsTheGapWithZeros) {
  TNRLMemoryStream s(Pattern(10));
  EXPECT_EQ(s.Seek(100, soBeginning), 100);
  uint8_t one = 0xAB;
  // The byte lands at index 100, so the size becomes 101 and the indexes 10 to 99 must be zeroed,
  // or old memory contents would show through.
  EXPECT_EQ(s.Write(&one, 1), 1);
  EXPECT_EQ(s.Size(), 101);
  TBytes b = s.ToBytes();
  EXPECT_EQ(TBytes(b.begin() + 10, b.begin() + 100), TBytes(90, 0));
  EXPECT_EQ(b[100], 0xAB);
}

TEST(NRLMemoryStream, SeekOriginsAreNotClamped) {
  TNRLMemoryStream s(Pattern(10));
  EXPECT_EQ(s.Seek(3, soBeginning), 3);
  EXPECT_EQ(s.Seek(4, soCurrent), 7);
  // The origin is the size, 10, so 5 gives 15 and -20 gives -10; neither is pulled back into the
  // data.
  EXPECT_EQ(s.Seek(5, soEnd), 15);
  EXPECT_EQ(s.Seek(-20, soEnd), -10);
}

TEST(NRLMemoryStream, ReadStopsAtTheEnd) {
  TNRLMemoryStream s(Pattern(10));
  s.SetPosition(6);
  uint8_t buf[10];
  EXPECT_EQ(s.Read(buf, 10), 4);
  EXPECT_EQ(s.Position(), 10);
  EXPECT_EQ(s.Read(buf, 10), 0);
  EXPECT_EQ(s.Read(buf, -1), 0);
}

TEST(NRLMemoryStream, WritesPastTheSizeLimitWriteNothing) {
  TNRLMemoryStream s;
  uint8_t buf[2] = {1, 2};
  // A limit check that adds position and count would overflow on the INT64_MAX rows, and one that
  // narrows the position to 32 bits would accept 2^32 as 0.
  struct Row {
    Int64 position;
    Integer count;
  } rows[] = {
      {TNRLMemoryStream::MaxSize - 1, 2},
      {Int64(1) << 32, 2},  // low 32 bits 0: must not be taken for position 0
      {TNRLMemoryStream::MaxSize, 1},
      {INT64_MAX, 1},
      {INT64_MAX, 2},
      {INT64_MAX - 1, 2},
      {1, INT32_MAX},
  };
  for (const auto& row : rows) {
    s.SetPosition(row.position);
    // The buffer has two bytes, so the row with INT32_MAX also requires the refusal to come before
    // any source byte is read.
    EXPECT_EQ(s.Write(buf, row.count), 0) << row.position << " + " << row.count;
    EXPECT_EQ(s.Position(), row.position);
  }
  EXPECT_EQ(s.Size(), 0);
  EXPECT_THROW(s.SetSize(TNRLMemoryStream::MaxSize + 1), EStreamError);
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  // The two refused sizes must leave the stream as it was.
  EXPECT_EQ(s.Size(), 0);
}

TEST(NRLMemoryStream, EmptyBytesGiveAnEmptyStreamWithoutBlock) {
  // The braces matter: with parentheses this line would declare a function instead of a stream.
  TNRLMemoryStream s{TBytes()};
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
  EXPECT_TRUE(s.ToBytes().empty());
}

TEST(NRLMemoryStream, BytesRoundTripAndToBytesKeepsThePosition) {
  TBytes data = Pattern(3000);
  TNRLMemoryStream s(data);
  EXPECT_EQ(s.Position(), 0);
  s.SetPosition(1234);
  EXPECT_EQ(s.ToBytes(), data);
  EXPECT_EQ(s.Position(), 1234);
}

TEST(NRLMemoryStream, ClearFreesTheBlock) {
  TNRLMemoryStream s(Pattern(50));
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
}

TEST(NRLMemoryStream, FilesRoundTripAsBytes) {
  nx_test::TTempFolder dir;
  String name = dir.Path() + u"blob.bin";
  // 10000 bytes exceed one growth step of 8192, so the round trip covers a block of more than one
  // step.
  TBytes data = Pattern(10000);
  TNRLMemoryStream::SaveBytesToFile(name, data);
  EXPECT_EQ(TNRLMemoryStream::LoadFileToBytes(name), data);
  TNRLMemoryStream::SaveBytesToFile(name, TBytes());  // truncates
  EXPECT_TRUE(TNRLMemoryStream::LoadFileToBytes(name).empty());
  EXPECT_THROW(TNRLMemoryStream::LoadFileToBytes(dir.Path() + u"missing.bin"), EFOpenError);
}

TEST(NRLMemoryStream, SavingToAFullDeviceRaises) {
  TNRLMemoryStream s(Pattern(100));
  // On Linux this device can be opened but refuses writes as if the disk were full, so the error
  // has to come from writing.
  EXPECT_THROW(s.SaveToFile(u"/dev/full"), EWriteError);
}

// A source that claims more bytes than it has.
class TLyingStream : public TMemoryStream {
 public:
  // With 10 real bytes it reports 15, so a reader that trusts the size runs out 5 bytes early.
  Int64 Size() override { return TMemoryStream::Size() + 5; }
};

TEST(NRLMemoryStream, LoadFromAShortSourceRaises) {
  TLyingStream source;
  TBytes data = Pattern(10);
  source.WriteBuffer(data.data(), 10);
  TNRLMemoryStream s;
  EXPECT_THROW(s.LoadFromStream(&source), EReadError);
}

TEST(NRLMemoryStream, MissingSourceIsAnAssertion) {
  TNRLMemoryStream s(Pattern(5));
  EXPECT_THROW(s.LoadFromStream(nullptr), EAssertionFailed);
  // The check comes before any change, so the old content survives.
  EXPECT_EQ(s.ToBytes(), Pattern(5));
}

// Reads, writes, seeks and resizes, hostile positions and counts among them, against
// a plain model of the stream: a byte vector and a position.
TEST(NRLMemoryStream, OperationsAgainstAModel) {
  // The seed is fixed and printed in each trace, so a failing step can be repeated exactly.
  constexpr unsigned kSeed = 1104;
  std::mt19937 rng(kSeed);
  const Int64 hostilePositions[] = {INT64_MAX, INT64_MIN, INT64_MAX - 1, TNRLMemoryStream::MaxSize,
                                    TNRLMemoryStream::MaxSize - 1, Int64(1) << 32, (Int64(1) << 32) + 3, -1};
  const Integer hostileCounts[] = {INT32_MAX, INT32_MIN, -1, 0};
  for (int round = 0; round < 60; ++round) {
    TNRLMemoryStream s;
    TBytes model;
    Int64 pos = 0;
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << kSeed << " round " << round << " step " << step);
      const int op = int(rng() % 5);
      if (op == 0) {  // seek from the start
        // One seek in four goes to an extreme position; the others stay below 300 so that reads
        // and writes often meet data.
        Int64 to = rng() % 4 == 0 ? hostilePositions[rng() % std::size(hostilePositions)] : Int64(rng() % 300);
        EXPECT_EQ(s.Seek(to, soBeginning), to);
        pos = to;
      } else if (op == 1 || op == 2) {  // write
        Integer count = rng() % 6 == 0 ? hostileCounts[rng() % std::size(hostileCounts)] : Integer(rng() % 50);
        // A stream holds at most MaxSize bytes: a write that would pass it writes nothing.
        bool fits = pos >= 0 && count >= 0 && pos <= TNRLMemoryStream::MaxSize - count;
        // The limit was tested by subtraction because pos + count could overflow; once fits is
        // true, this sum is at most MaxSize. Without the skip, a fitting write near the limit
        // would allocate a huge block.
        if (fits && pos + count > 1000) continue;  // a huge write that fits is no case for a test
        // The source has at least one byte, so its pointer is valid, and at most 50. A count of
        // INT32_MAX gets this far only when the stream must refuse it.
        TBytes data = Pattern(size_t(std::clamp<Integer>(count, 1, 50)));
        Integer expected = fits ? count : 0;
        EXPECT_EQ(s.Write(data.data(), count), expected) << "at " << pos << " count " << count;
        if (fits) {  // even a write of nothing past the end moves the end there
          // Growing the model first fills the gap with zeros and makes the copy below stay inside
          // the vector.
          if (pos + count > Int64(model.size())) model.resize(size_t(pos + count), 0);
          std::copy(data.begin(), data.begin() + count, model.begin() + pos);
          pos += count;
        }
      } else if (op == 3) {  // read
        Integer count = rng() % 6 == 0 ? hostileCounts[rng() % std::size(hostileCounts)] : Integer(rng() % 50);
        // Negative positions are handled apart, since subtracting INT64_MIN from the size would
        // overflow.
        Int64 available = pos < 0 ? 0 : Int64(model.size()) - pos;
        Integer expected = pos < 0 || count <= 0 || available <= 0 ? 0 : Integer(std::min<Int64>(available, count));
        // The count is cut only when more than 50 bytes would really arrive. With 20 bytes left,
        // INT32_MAX goes through uncut and tests the stream's own clipping.
        if (expected > 50) count = 50, expected = std::min<Integer>(expected, 50);  // the buffer's size
        TBytes buf(50);
        EXPECT_EQ(s.Read(buf.data(), count), expected);
        if (expected > 0) {
          EXPECT_EQ(TBytes(buf.begin(), buf.begin() + expected),
                    TBytes(model.begin() + pos, model.begin() + pos + expected));
          pos += expected;
        }
      } else {  // resize
        Int64 to = Int64(rng() % 300);
        s.SetSize(to);
        model.resize(size_t(to), 0);
        // Only a position beyond the new end moves; negative ones stay.
        if (pos > to) pos = to;
      }
      ASSERT_EQ(s.Position(), pos);
      ASSERT_EQ(s.Size(), Int64(model.size()));
    }
    Int64 keep = s.Position();
    EXPECT_EQ(s.ToBytes(), model) << "seed " << kSeed << " round " << round;
    EXPECT_EQ(s.Position(), keep);
  }
}

// The capacity is rounded to 8192 whenever it differs from the size at the time (a
// SetSize from another size too) and trimmed only by SetSize to the present size; a load
// leaves the position where its SetSize leaves it; a write of no bytes past the end still
// moves the end there; a position whose low 32 bits lie inside the data reads nothing.
TEST(NRLMemoryStream, SizePositionAndCapacityRules) {
  TNRLMemoryStream s;
  s.SetSize(100);
  EXPECT_EQ(s.Capacity(), 8192);
  s.SetSize(100);
  EXPECT_EQ(s.Capacity(), 100);
  s.Seek(0, soEnd);
  uint8_t b = 1;
  EXPECT_EQ(s.Write(&b, 1), 1);
  EXPECT_EQ(s.Capacity(), 8192);
  EXPECT_EQ(s.Size(), 101);

  struct Row {
    Int64 position;
    Integer sourceSize;
    Int64 positionAfter;
  } rows[] = {{5, 300, 5}, {50, 3, 3}, {-5, 3, -5}};
  for (const auto& row : rows) {
    TNRLMemoryStream source(Pattern(size_t(row.sourceSize)));
    // The source is moved off its start so that a load beginning at the current position would
    // lose the first byte.
    source.SetPosition(1);
    TNRLMemoryStream t(Pattern(60));
    t.SetPosition(row.position);
    t.LoadFromStream(&source);
    EXPECT_EQ(t.ToBytes(), Pattern(size_t(row.sourceSize)));
    EXPECT_EQ(t.Position(), row.positionAfter) << row.position;
  }

  TNRLMemoryStream z(Pattern(10));
  z.SetPosition(100);
  EXPECT_EQ(z.Write(&b, 0), 0);
  EXPECT_EQ(z.Size(), 100);
  // Cut to 32 bits, this position would be 5, inside the 100 bytes, and the read would wrongly
  // return one.
  z.SetPosition((Int64(1) << 32) + 5);
  EXPECT_EQ(z.Read(&b, 1), 0);
  EXPECT_EQ(z.Position(), (Int64(1) << 32) + 5);
}

TEST(NRLMemoryStream, LoadFromStreamReadsTheWholeSourceFromItsStart) {
  TNRLMemoryStream source(Pattern(300));
  // Only 100 bytes follow position 200, so getting all 300 shows that the load rewinds the source.
  source.SetPosition(200);
  TNRLMemoryStream s(Pattern(5));
  s.LoadFromStream(&source);
  EXPECT_EQ(s.ToBytes(), Pattern(300));
}

}  // namespace
