/*
 * Gathers bytes in fMemory and hands them to fStream when the block is full. Whatever changes or
 * exposes the target or the buffer calls Flush first, so bytes reach the target that was set when
 * they were written. Between calls fBufferPosition is below fBufferSize, or both are 0.
 */
#include "nx/zud/streams/NRLWriteBufferedStream.h"

#include "platform/os/DebugOutput.h"

#include <algorithm>
#include <cstring>

TNRLWriteBufferedStream::TNRLWriteBufferedStream() : TNRLWriteBufferedStream(4096, nullptr) {}

TNRLWriteBufferedStream::TNRLWriteBufferedStream(TStream* AStream) : TNRLWriteBufferedStream(10240, AStream) {}

// The block is sized from fBufferSize, which must therefore stay declared before fMemory. A
// negative size becomes 0, and then every write goes straight to the target.
TNRLWriteBufferedStream::TNRLWriteBufferedStream(Integer ABufferSize, TStream* AStream)
    : fBufferSize(std::max<Integer>(ABufferSize, 0)),
      fMemory(std::make_unique<uint8_t[]>(size_t(fBufferSize))),
      fStream(AStream) {}

TNRLWriteBufferedStream::~TNRLWriteBufferedStream() {
  try {
    // An exception leaving a destructor would end the program, so a failed last write is only
    // reported.
    Flush();
  } catch (...) {
    ReportUnraisedFailure(u"TNRLWriteBufferedStream: writing the buffered data failed", std::current_exception());
  }
  fMemory.reset();
  // Ownership is on by default: a caller that goes on using the target must switch it off before
  // this object dies.
  if (fIAmStreamOwner) {
    TStream* target = fStream;
    fStream = nullptr;
    try {
      TObject::Free(target);
    } catch (...) {
      ReportUnraisedFailure(u"TNRLWriteBufferedStream: freeing the target stream failed", std::current_exception());
    }
  }
}

Integer TNRLWriteBufferedStream::Read(void*, Integer) {
  throw NxWriteBufferedStreamReadError(u"Function not supported");
}

Int64 TNRLWriteBufferedStream::Seek(Int64, TSeekOrigin) {
  throw NxWriteBufferedStreamSeekError(u"Function not supported");
}

void TNRLWriteBufferedStream::SetSize(Int64) { throw NxWriteBufferedStreamSetSizeError(u"Function not supported"); }

Integer TNRLWriteBufferedStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  if (Count > fBufferSize) {
    // Earlier small writes must reach the target before this large block, which bypasses the
    // buffer.
    Flush();
    if (fStream) fStream->WriteBuffer(Buffer, Count);
    return Count;
  }
  const auto* p = static_cast<const uint8_t*>(Buffer);
  // With a buffer of 10 bytes, position 7 and Count 5, three bytes fill the buffer, ten are
  // flushed, and the other two start the next block at position 2.
  NativeInt part = std::min<NativeInt>(Count, fBufferSize - fBufferPosition);
  std::memcpy(fMemory.get() + fBufferPosition, p, size_t(part));
  fBufferPosition += part;
  if (fBufferPosition == fBufferSize) {
    Flush();
    std::memcpy(fMemory.get(), p + part, size_t(Count - part));
    fBufferPosition = Count - part;
  }
  return Count;
}

void TNRLWriteBufferedStream::Flush() {
  NativeInt pending = fBufferPosition;
  // Emptied first: after a failed write the same bytes are not passed on a second time.
  fBufferPosition = 0;
  if (fStream && pending > 0) fStream->WriteBuffer(fMemory.get(), pending);
}

void TNRLWriteBufferedStream::Clear() {
  Flush();
  // Emptied after the flush; otherwise the old buffered bytes would turn up later in the cleared
  // target.
  if (fStream) fStream->SetSize(0);
}

TStream* TNRLWriteBufferedStream::Stream() {
  Flush();
  return fStream;
}

void TNRLWriteBufferedStream::SetStream(TStream* AStream) {
  Flush();
  // Setting the same stream again must not free it, as fStream would then point to a dead object.
  if (fStream && fIAmStreamOwner && fStream != AStream) TObject::Free(fStream);
  fStream = AStream;
}

void TNRLWriteBufferedStream::SetBufferSize(Integer ABufferSize) {
  Flush();
  ABufferSize = std::max<Integer>(ABufferSize, 0);
  if (ABufferSize != fBufferSize) {
    fMemory = std::make_unique<uint8_t[]>(size_t(ABufferSize));
    fBufferSize = ABufferSize;
  }
}
