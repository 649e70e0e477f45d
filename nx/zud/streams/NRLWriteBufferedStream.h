// A write-only stream that collects small writes in a buffer and passes them to a target
// stream in writes of exactly the buffer size; the rest goes at Flush.
#pragma once

#include "platform/classes/Streams.h"

#include <memory>

NX_DECLARE_EXCEPTION(NxWriteBufferedStreamError, Exception);
NX_DECLARE_EXCEPTION(NxWriteBufferedStreamReadError, NxWriteBufferedStreamError);
NX_DECLARE_EXCEPTION(NxWriteBufferedStreamSeekError, NxWriteBufferedStreamError);
NX_DECLARE_EXCEPTION(NxWriteBufferedStreamSetSizeError, NxWriteBufferedStreamError);

class TNRLWriteBufferedStream : public TStream {
 public:
  // Buffer of 4096 bytes, no target (buffered bytes are dropped at Flush).
  TNRLWriteBufferedStream();
  // Buffer of 10240 bytes over AStream.
  explicit TNRLWriteBufferedStream(TStream* AStream);
  TNRLWriteBufferedStream(Integer ABufferSize, TStream* AStream);
  // Flushes, frees the buffer and, when it owns it, the target. Errors are swallowed
  // here: a caller that must know the data arrived calls Flush first.
  ~TNRLWriteBufferedStream() override;
  TNRLWriteBufferedStream(const TNRLWriteBufferedStream&) = delete;
  TNRLWriteBufferedStream& operator=(const TNRLWriteBufferedStream&) = delete;

  // Raise NxWriteBufferedStreamReadError / SeekError / SetSizeError "Function not
  // supported" (so do the size and position queries).
  Integer Read(void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  using TStream::Read;
  using TStream::Write;
  // Returns Count (0 for a count of 0 or less); the target takes every byte passed to it
  // or EWriteError is raised.
  Integer Write(const void* Buffer, Integer Count) override;

  void Flush();
  // Flush, then empties the target.
  void Clear();

  TStream* Stream();  // flushes first
  // Flushes, frees the old target when owned, keeps the owner flag.
  void SetStream(TStream* AStream);
  Integer BufferSize() const { return fBufferSize; }
  void SetBufferSize(Integer ABufferSize);
  bool IAmStreamOwner() const { return fIAmStreamOwner; }
  void SetIAmStreamOwner(bool AValue) { fIAmStreamOwner = AValue; }

 private:
  Integer fBufferSize = 0;
  std::unique_ptr<uint8_t[]> fMemory;
  NativeInt fBufferPosition = 0;
  TStream* fStream = nullptr;
  bool fIAmStreamOwner = true;
};
