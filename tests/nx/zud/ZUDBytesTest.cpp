/*
 * Pins the edge behaviour of a set of byte-array helpers that slice, search, replace, join, resize
 * and convert. Slicing is forgiving: starts and lengths out of range are clamped. Repeating,
 * resizing and random filling instead raise ERangeError for a negative size. The tests share no
 * state, and the larger ones run through tables of cases.
 */
#include "nx/zud/ZUDBytes.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct SliceCase {
  const char* name;
  TBytes source;
  Integer start, length;
  TBytes expected;
};

// A negative start is moved to 0 without shortening the length: start -1 with length 2 still gives
// two bytes, {1, 2}.
TEST(ZUDBytesTest, CopyClampsStartAndLength) {
  const TBytes five{1, 2, 3, 4, 5};
  const SliceCase cases[] = {
      {"middle", five, 1, 2, {2, 3}},
      {"length cut at end", five, 2, 10, {3, 4, 5}},
      {"negative start is 0", five, -1, 2, {1, 2}},
      {"start beyond end", five, 9, 2, {}},
      {"negative length", five, 1, -3, {}},
      {"empty source", {}, 0, 4, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZUDBytes::Copy(c.source, c.start, c.length), c.expected) << c.name;
}

TEST(ZUDBytesTest, LeftAndRight) {
  const TBytes five{1, 2, 3, 4, 5};
  EXPECT_EQ(ZUDBytes::Left(five, 2), (TBytes{1, 2}));
  EXPECT_EQ(ZUDBytes::Left(five, 9), five);
  EXPECT_EQ(ZUDBytes::Right(five, 2), (TBytes{4, 5}));
  EXPECT_EQ(ZUDBytes::Right(five, 9), five);
  EXPECT_EQ(ZUDBytes::Right(five, 0), TBytes());
  EXPECT_EQ(ZUDBytes::Right(five, -1), TBytes());
}

// The count decides first: nil with 0 bytes is an empty result, and only nil with a positive count
// raises ENRLBytes.
TEST(ZUDBytesTest, CopyFromMemory) {
  const std::array<Byte, 3> raw{7, 8, 9};
  EXPECT_EQ(ZUDBytes::Copy(raw.data(), 3), (TBytes{7, 8, 9}));
  EXPECT_EQ(ZUDBytes::Copy(raw.data(), -4), TBytes());
  EXPECT_EQ(ZUDBytes::Copy(nullptr, 0), TBytes());
  try {
    ZUDBytes::Copy(nullptr, 1);
    FAIL() << "nil memory was copied";
  } catch (const ZUDBytes::ENRLBytes& e) {
    EXPECT_EQ(e.Message(), u"Cannot copy nil data!");
  }
}

TEST(ZUDBytesTest, CopyIsIndependent) {
  TBytes a{1, 2};
  TBytes b = ZUDBytes::Copy(a);
  b[0] = 9;
  EXPECT_EQ(a[0], 1);
}

// The needle comes first, then the bytes searched. An empty needle is never found, so it gives -1
// and not 0.
TEST(ZUDBytesTest, PosFindsFirstOffset) {
  const TBytes hay{1, 2, 3, 2, 3};
  struct {
    TBytes needle;
    Integer expected;
  } cases[] = {
      {{2, 3}, 1}, {{4}, -1}, {{1, 2, 3, 2, 3, 4}, -1}, {{3, 2, 3}, 2}, {{1, 2, 3, 2, 3}, 0}, {{}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ZUDBytes::Pos(c.needle, hay), c.expected) << ::testing::PrintToString(c.needle);
  EXPECT_EQ(ZUDBytes::Pos({1}, {}), -1);
}

// After a match the search resumes behind it: in 61 61 61 the pair at 0 becomes 62 and the single
// 61 left over stays. An empty replacement deletes the match, while an empty search pattern leaves
// the source as it was.
TEST(ZUDBytesTest, ReplaceBytesLeftToRightWithoutOverlap) {
  struct {
    TBytes source, from, to, expected;
  } cases[] = {
      {{0x61, 0x62, 0x61, 0x62}, {0x61, 0x62}, {0x58}, {0x58, 0x58}},
      {{0x61, 0x61, 0x61}, {0x61, 0x61}, {0x62}, {0x62, 0x61}},
      // the inserted bytes are not searched again
      {{0x61, 0x62}, {0x61}, {0x61, 0x61}, {0x61, 0x61, 0x62}},
      {{1, 2, 3}, {4}, {5}, {1, 2, 3}},
      {{1, 2, 3}, {2}, {}, {1, 3}},
      {{1}, {1, 2}, {9}, {1}},
      {{}, {1}, {9}, {}},
      {{1, 2}, {}, {9}, {1, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZUDBytes::ReplaceBytes(c.source, c.from, c.to), c.expected) << ::testing::PrintToString(c.source);
}

TEST(ZUDBytesTest, CompareAddAndRange) {
  EXPECT_TRUE(ZUDBytes::Compare({}, {}));
  EXPECT_TRUE(ZUDBytes::Compare({1, 2}, {1, 2}));
  EXPECT_FALSE(ZUDBytes::Compare({1, 2}, {1, 2, 0}));
  EXPECT_FALSE(ZUDBytes::Compare({1, 2}, {1, 3}));
  EXPECT_EQ(ZUDBytes::Add({1}, {2, 3}), (TBytes{1, 2, 3}));
  TBytes target{9, 9};
  ZUDBytes::AdRange(target, {{1}, {}, {2, 3}});
  EXPECT_EQ(target, (TBytes{1, 2, 3}));  // the former content is dropped
  ZUDBytes::AdRange(target, {});
  EXPECT_EQ(target, TBytes());
}

// Growing fills the new bytes with zeros. A refused negative length must leave the array as it
// was, hence the second look at b after the throw.
TEST(ZUDBytesTest, DupeAndLengths) {
  EXPECT_EQ(ZUDBytes::Dupe({1, 2}, 3), (TBytes{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(ZUDBytes::Dupe({1, 2}, 0), TBytes());
  EXPECT_EQ(ZUDBytes::Dupe({}, 5), TBytes());
  EXPECT_THROW(ZUDBytes::Dupe({1}, -1), ERangeError);

  TBytes b{1, 2, 3};
  ZUDBytes::SetLength(b, 5);
  EXPECT_EQ(b, (TBytes{1, 2, 3, 0, 0}));
  ZUDBytes::SetLength(b, 2);
  EXPECT_EQ(b, (TBytes{1, 2}));
  EXPECT_EQ(ZUDBytes::Length(b), 2);
  EXPECT_THROW(ZUDBytes::SetLength(b, -1), ERangeError);
  EXPECT_EQ(b, (TBytes{1, 2}));
}

TEST(ZUDBytesTest, PointerToBytesIsLittleEndianAddress) {
  EXPECT_TRUE(ZUDBytes::PointerToBytes(nullptr).empty());
  int x = 0;
  TBytes b = ZUDBytes::PointerToBytes(&x);
  ASSERT_EQ(b.size(), 8u);
  uint64_t v = 0;
  // Reads from the highest index down, so b[0] ends as the lowest byte. The size check above ties
  // this test to 64-bit pointers.
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  EXPECT_EQ(v, reinterpret_cast<uintptr_t>(&x));
}

// The variant holds its own copy, so changing data afterwards doesn't show in it. With a lower
// bound of 0, an empty array has the upper bound -1.
TEST(ZUDBytesTest, ToVariantIsZeroBasedByteArray) {
  TBytes data{1, 2, 3};
  OleVariant v = ZUDBytes::ToVariant(data);
  EXPECT_EQ(v.VarType(), varArray | varByte);
  EXPECT_EQ(v.ArrayLowBound(), 0);
  EXPECT_EQ(v.ArrayHighBound(), 2);
  data[0] = 9;
  EXPECT_EQ(v.AsBytes(), (TBytes{1, 2, 3}));
  OleVariant empty = ZUDBytes::ToVariant({});
  EXPECT_EQ(empty.ArrayHighBound(), -1);
}

TEST(ZUDBytesTest, RandomNeverYields255) {
  EXPECT_TRUE(ZUDBytes::Random(0).empty());
  EXPECT_THROW(ZUDBytes::Random(-1), ERangeError);
  TBytes r = ZUDBytes::Random(5000);
  ASSERT_EQ(r.size(), 5000u);
  std::array<int, 256> seen{};
  for (Byte b : r) ++seen[b];
  EXPECT_EQ(seen[255], 0);
  // 5000 uniform draws from 255 values leave almost surely none of them out
  int distinct = 0;
  // Each value is expected about 5000 / 255, or roughly 20 times, so the limit of 240 leaves wide
  // room for chance. The loop ends at 254 because 255 must not occur.
  for (int i = 0; i < 255; ++i) distinct += seen[i] > 0;
  EXPECT_GT(distinct, 240);
}

}  // namespace
