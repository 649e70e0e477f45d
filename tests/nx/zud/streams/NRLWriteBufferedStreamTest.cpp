/*
 * Tests a write-only stream that collects small writes in a buffer and passes them to a target
 * stream. The recording target keeps the size of each write it receives, which shows when the
 * buffer was emptied. Bytes leave the buffer when it fills, before a large write, on Flush, when
 * the target is fetched or replaced, and on destruction. Unless told otherwise, the buffered
 * stream owns its target and frees it.
 */
#include "nx/zud/streams/NRLWriteBufferedStream.h"

#include "tests/nx/zud/TestStreams.h"

#include <gtest/gtest.h>

using nx_test::TRecordingStream;

namespace {

TEST(NRLWriteBufferedStream, TargetSeesWritesOfTheBufferSize) {
  auto* target = new TRecordingStream;
  TNRLWriteBufferedStream s(4, target);
  s.SetIAmStreamOwner(false);
  const uint8_t abc[] = {1, 2, 3}, def[] = {4, 5, 6}, big[] = {7, 8, 9, 10, 11};
  EXPECT_EQ(s.Write(abc, 3), 3);
  EXPECT_TRUE(target->Writes.empty());
  EXPECT_EQ(s.Write(def, 3), 3);
  // The second write tops the buffer up from 3 to 4 bytes and sends it; the other 2 bytes wait for
  // the flush.
  EXPECT_EQ(target->Writes, (std::vector<Integer>{4}));
  s.Flush();
  EXPECT_EQ(target->Writes, (std::vector<Integer>{4, 2}));
  EXPECT_EQ(s.Write(big, 5), 5);  // larger than the buffer: straight through
  EXPECT_EQ(target->Writes, (std::vector<Integer>{4, 2, 5}));
  EXPECT_EQ(s.Write(abc, 0), 0);
  EXPECT_EQ(target->Content(), (TBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Nothing is pending by now, which matters because s is destroyed after its target.
  delete target;
}

TEST(NRLWriteBufferedStream, LargeWriteFlushesThePendingBytesFirst) {
  TRecordingStream target;
  {
    TNRLWriteBufferedStream s(4, &target);
    s.SetIAmStreamOwner(false);
    const uint8_t a[] = {1, 2}, big[] = {3, 4, 5, 6, 7, 8};
    s.WriteBuffer(a, 2);
    // The 2 waiting bytes must go out first to keep the order; the 6 new ones then bypass the
    // buffer of 4.
    s.WriteBuffer(big, 6);
    s.WriteBuffer(a, 1);
  }  // destruction flushes
  EXPECT_EQ(target.Writes, (std::vector<Integer>{2, 6, 1}));
  EXPECT_EQ(target.Content(), (TBytes{1, 2, 3, 4, 5, 6, 7, 8, 1}));
}

TEST(NRLWriteBufferedStream, ReadSeekAndSizeAreNotSupported) {
  TNRLWriteBufferedStream s;
  uint8_t b[1];
  try {
    (void)s.Size();
    FAIL() << "Size must raise";
  } catch (const NxWriteBufferedStreamSeekError& e) {
    EXPECT_EQ(e.Message(), u"Function not supported");
  }
  EXPECT_THROW(s.Read(b, 1), NxWriteBufferedStreamReadError);
  EXPECT_THROW((void)s.Position(), NxWriteBufferedStreamSeekError);
  EXPECT_THROW(s.SetSize(0), NxWriteBufferedStreamSetSizeError);
}

TEST(NRLWriteBufferedStream, OwnsItsTargetUnlessTold) {
  bool destroyed = false;
  { TNRLWriteBufferedStream s(new TRecordingStream(&destroyed)); }
  EXPECT_TRUE(destroyed);

  destroyed = false;
  auto* kept = new TRecordingStream(&destroyed);
  {
    TNRLWriteBufferedStream s(kept);
    s.SetIAmStreamOwner(false);
  }
  EXPECT_FALSE(destroyed);
  delete kept;
}

TEST(NRLWriteBufferedStream, ReplacingTheTargetFlushesAndFreesTheOldOne) {
  bool firstGone = false;
  auto* first = new TRecordingStream(&firstGone);
  auto* second = new TRecordingStream;
  TNRLWriteBufferedStream s(16, first);
  const uint8_t a[] = {1, 2, 3};
  s.WriteBuffer(a, 3);
  EXPECT_EQ(s.Stream(), first);  // the getter flushes
  EXPECT_EQ(first->Writes, (std::vector<Integer>{3}));
  s.WriteBuffer(a, 2);
  // Flushing has to come before freeing, or the 2 waiting bytes would be lost. The pointer first
  // is invalid afterwards, so only the flag is checked.
  s.SetStream(second);
  EXPECT_TRUE(firstGone);  // flushed into the first, then freed
  s.WriteBuffer(a, 1);
  s.Flush();
  EXPECT_EQ(second->Content(), (TBytes{1}));
}

TEST(NRLWriteBufferedStream, ClearEmptiesTheTarget) {
  // The target is declared before the buffered stream and so outlives it, as the flush on
  // destruction requires.
  TRecordingStream target;
  TNRLWriteBufferedStream s(16, &target);
  s.SetIAmStreamOwner(false);
  const uint8_t a[] = {1, 2, 3};
  s.WriteBuffer(a, 3);
  s.Clear();
  EXPECT_EQ(target.Size(), 0);
  s.SetBufferSize(2);
  EXPECT_EQ(s.BufferSize(), 2);
  s.WriteBuffer(a, 3);
  // A size of 3 also shows that Clear dropped the waiting bytes: had they been kept, the target
  // would now hold 6.
  EXPECT_EQ(target.Size(), 3);
}

TEST(NRLWriteBufferedStream, WithoutTargetTheBytesAreDropped) {
  TNRLWriteBufferedStream s;
  const uint8_t a[] = {1, 2, 3};
  // The full count is reported even without a target, so the result does not prove that the bytes
  // were stored.
  EXPECT_EQ(s.Write(a, 3), 3);
  s.Flush();
  EXPECT_EQ(s.Stream(), nullptr);
}

TEST(NRLWriteBufferedStream, AFailingTargetRaisesAtFlush) {
  nx_test::TShortStream target(2);
  TNRLWriteBufferedStream s(8, &target);
  s.SetIAmStreamOwner(false);
  const uint8_t a[] = {1, 2, 3};
  s.WriteBuffer(a, 3);
  EXPECT_THROW(s.Flush(), EWriteError);
  // The failed flush has already emptied the buffer, so this one passes nothing and does not
  // raise. The third byte is gone, and calling Flush again is no way to retry.
  s.Flush();  // nothing is passed twice
  EXPECT_EQ(target.Size(), 2);
}

}  // namespace
