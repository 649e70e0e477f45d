#include "platform/classes/Streams.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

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

TEST_F(StreamsTest, SliceReadsItsWindowInPlace) {
  TBytesStream whole(TBytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  TStreamSlice slice(whole, 2, 5);  // bytes 2 to 6
  EXPECT_EQ(slice.Size(), 5);
  uint8_t buffer[8] = {};
  EXPECT_EQ(slice.Read(buffer, 8), 5) << "never past its end";
  EXPECT_EQ(TBytes(buffer, buffer + 5), (TBytes{2, 3, 4, 5, 6}));
  EXPECT_THROW(slice.ReadBuffer(buffer, 1), EReadError);
  // A window of a window reads the outer stream, also after the middle window has gone, and
  // ends where the middle one ended.
  auto middle = std::make_unique<TStreamSlice>(whole, 1, 8);  // bytes 1 to 8
  TStreamSlice inner(*middle, 3, 10);
  middle.reset();
  EXPECT_EQ(inner.Size(), 5);
  inner.SetPosition(1);
  EXPECT_EQ(inner.Read(buffer, 3), 3);
  EXPECT_EQ(TBytes(buffer, buffer + 3), (TBytes{5, 6, 7}));
  EXPECT_EQ(inner.Read(buffer, 8), 1);
  EXPECT_EQ(buffer[0], 8);
  EXPECT_EQ(TStreamSlice(inner, 6, 1).Size(), 0);
  // Reading moves only by what the stream under it gave.
  TStreamSlice beyond(whole, 8, 5);
  EXPECT_EQ(beyond.Read(buffer, 8), 2) << "the stream under it ends at byte 9";
  EXPECT_EQ(beyond.Position(), 2);
  slice.SetPosition(-1);
  EXPECT_EQ(slice.Read(buffer, 1), 0);
  EXPECT_THROW(slice.WriteBuffer(buffer, 1), EStreamError);
  EXPECT_EQ(whole.Bytes()[0], 0);
}

// A position is kept within 64 bits however far a caller moves it: it stops at the largest
// or smallest value instead of wrapping round, and a write that would end beyond the largest
// position writes nothing.
TEST_F(StreamsTest, PositionsStopAtThe64BitLimits) {
  TMemoryStream memory;
  memory.WriteBuffer("abc", 3);
  TBytesStream bytes(TBytes{1, 2, 3});
  TBytesStream whole(TBytes{1, 2, 3, 4});
  TStreamSlice slice(whole, 1, 2);
  for (TStream* s : std::initializer_list<TStream*>{&memory, &bytes, &slice}) {
    SCOPED_TRACE(s == &memory ? "memory" : s == &bytes ? "bytes" : "slice");
    EXPECT_EQ(s->Seek(INT64_MAX, soBeginning), INT64_MAX);
    EXPECT_EQ(s->Seek(1, soCurrent), INT64_MAX);
    EXPECT_EQ(s->Seek(INT64_MAX, soCurrent), INT64_MAX);
    EXPECT_EQ(s->Seek(INT64_MAX, soEnd), INT64_MAX);
    EXPECT_EQ(s->Seek(INT64_MIN, soBeginning), INT64_MIN);
    EXPECT_EQ(s->Seek(-1, soCurrent), INT64_MIN);
    EXPECT_EQ(s->Seek(INT64_MIN, soCurrent), INT64_MIN);
    EXPECT_EQ(s->Seek(INT64_MIN, soEnd), INT64_MIN + s->Size());
    EXPECT_EQ(s->Seek(INT64_MIN, soBeginning), INT64_MIN);
    EXPECT_EQ(s->Seek(INT64_MIN + 1, soCurrent), INT64_MIN);
    EXPECT_EQ(s->Seek(-1, soEnd), s->Size() - 1);
    uint8_t b = 0;
    s->Seek(INT64_MAX, soBeginning);
    EXPECT_EQ(s->Read(&b, 1), 0);
  }
  // A window that starts near the largest position reads nothing past it.
  TStreamSlice far(whole, INT64_MAX - 1, 8);
  uint8_t window[4] = {};
  EXPECT_EQ(far.Read(window, 4), 0);
  far.SetPosition(3);
  EXPECT_EQ(far.Read(window, 4), 0);
  TStreamSlice farther(far, 5, 2);
  EXPECT_EQ(farther.Read(window, 4), 0);
  for (TMemoryStream* s : {static_cast<TMemoryStream*>(&memory), static_cast<TMemoryStream*>(&bytes)}) {
    for (Int64 at : {INT64_MAX, INT64_MAX - 1, INT64_MAX - 4}) {
      s->Seek(at, soBeginning);
      EXPECT_EQ(s->Write("xyzzy", 5), 0) << at;
      EXPECT_THROW(s->WriteBuffer("xyzzy", 5), EWriteError) << at;
      EXPECT_EQ(s->Size(), 3);
      EXPECT_EQ(s->Position(), at);
    }
    EXPECT_EQ(std::memcmp(s->Memory(), s == &memory ? "abc" : "\1\2\3", 3), 0);
  }
}

}  // namespace
