#include "platform/classes/Streams.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class StreamsTest : public ::testing::Test {
 protected:
  String Name(const char* file) const { return fTemp.PathOf(file); }
  nx_test::TTempFolder fTemp{"nxstreams"};
};

TEST_F(StreamsTest, BytesStreamGrowsItsArray) {
  TBytesStream s(TBytes{1, 2, 3});
  EXPECT_EQ(s.Size(), 3);
  EXPECT_EQ(s.Position(), 0);
  s.Seek(0, soEnd);
  const uint8_t more[] = {4, 5};
  s.WriteBuffer(more, 2);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Bytes().size(), 8192u);  // the array is the block: its length is the capacity
  EXPECT_EQ(TBytes(s.Bytes().begin(), s.Bytes().begin() + 5), (TBytes{1, 2, 3, 4, 5}));
  s.SetSize(5);
  EXPECT_EQ(s.Bytes(), (TBytes{1, 2, 3, 4, 5}));
}

TEST_F(StreamsTest, FileStreamCreatesWithSharingFlagsAndOpensByMode) {
  {
    TFileStream s(Name("a.bin"), fmCreate | fmShareDenyWrite);
    s.WriteBuffer("hello", 5);
  }
  {
    TFileStream s(Name("a.bin"), fmOpenReadWrite);
    EXPECT_EQ(s.Size(), 5);
    s.Seek(0, soEnd);
    s.WriteBuffer("!", 1);
    s.SetSize(3);
    EXPECT_EQ(s.Position(), 3);
  }
  TMemoryStream m;
  m.LoadFromFile(Name("a.bin"));
  EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), size_t(m.Size())), "hel");
  EXPECT_THROW(TFileStream(Name("none.bin"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(Name("no/dir.bin"), fmCreate), EFCreateError);
}

TEST_F(StreamsTest, CopyFromCopiesAllFromTheStartOrACount) {
  TMemoryStream source, dest;
  source.WriteBuffer("0123456789", 10);
  source.SetPosition(4);
  EXPECT_EQ(dest.CopyFrom(&source, 3), 3);
  EXPECT_EQ(dest.CopyFrom(&source, 0), 10);
  EXPECT_EQ(std::string(static_cast<char*>(dest.Memory()), 13), "4560123456789");
  EXPECT_THROW(dest.CopyFrom(&source, 1), EReadError);  // source at its end
}

// Bytes a stream takes in through a seek past its end or a larger size read as zeros,
// also where its memory held other bytes before.
TEST_F(StreamsTest, GapsReadAsZerosWhateverTheMemoryHeld) {
  TMemoryStream m;
  m.WriteBuffer("abcdefgh", 8);
  m.SetSize(2);
  m.Seek(5, soBeginning);
  m.WriteBuffer("x", 1);
  EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), size_t(m.Size())), std::string("ab\0\0\0x", 6));
  m.SetSize(1);
  m.SetSize(4);
  EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), size_t(m.Size())), std::string("a\0\0\0", 4));
  // A gap across newly taken capacity.
  m.Seek(100000, soBeginning);
  m.WriteBuffer("y", 1);
  const std::string all(static_cast<char*>(m.Memory()), size_t(m.Size()));
  EXPECT_EQ(all.size(), 100001u);
  EXPECT_EQ(all.find_first_not_of('\0', 1), 100000u);
}

TEST_F(StreamsTest, ByteArrayReadAndWriteCheckTheirRange) {
  TMemoryStream s;
  TBytes b{1, 2, 3};
  EXPECT_EQ(s.Write(b, 1, 2), 2);
  EXPECT_THROW(s.Write(b, 2, 2), EArgumentOutOfRangeException);
  s.SetPosition(0);
  TBytes back(4);
  EXPECT_EQ(s.Read(back, 1, 3), 2);
  EXPECT_EQ(back, (TBytes{0, 2, 3, 0}));
  EXPECT_THROW(s.Read(back, -1, 1), EArgumentOutOfRangeException);
}

}  // namespace
