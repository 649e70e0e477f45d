// zlib streams: a write-only stream that compresses into another stream and a read-only
// stream that decompresses from another stream (RFC 1950 with window bits 15; other
// window bits give raw deflate or gzip as zlib defines them).
#pragma once

#include "platform/classes/Streams.h"

#include <memory>

NX_DECLARE_EXCEPTION(EZLibError, EStreamError);
NX_DECLARE_EXCEPTION(EZCompressionError, EZLibError);
NX_DECLARE_EXCEPTION(EZDecompressionError, EZLibError);

// zcNone stores, zcFastest is level 1, zcDefault zlib's default level, zcMax level 9.
enum class TZCompressionLevel { zcNone = 0, zcFastest = 1, zcDefault = 2, zcMax = 3 };

struct TZStreamState;  // the zlib state, kept out of this header

class TCustomZStream : public TStream {
 public:
  ~TCustomZStream() override;
  TCustomZStream(const TCustomZStream&) = delete;
  TCustomZStream& operator=(const TCustomZStream&) = delete;

 protected:
  explicit TCustomZStream(TStream* AStream);
  TStream* fStream;
  std::unique_ptr<TZStreamState> fState;
};

// Bytes written are compressed into the destination. Finish ends the compressed data
// (the rest of the deflate state and the check value) and raises when the destination
// does not take it; freeing the stream finishes it when that has not been done, but
// can then no longer report a failure.
class TZCompressionStream : public TCustomZStream {
 public:
  TZCompressionStream(TStream* ADest, TZCompressionLevel ACompressionLevel = TZCompressionLevel::zcDefault, int AWindowBits = 15);
  ~TZCompressionStream() override;
  Integer Read(void* Buffer, Integer Count) override;  // raises EZCompressionError
  Integer Write(const void* Buffer, Integer Count) override;
  using TStream::Read;
  using TStream::Write;
  // Only the position query (offset 0 from the current position) is supported: the
  // number of bytes written so far.
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void Finish();

 private:
  void Deflate(int Flush);
  bool fFinished = false;
};

// Reading yields the decompressed bytes of the source, starting at the source's position
// when the stream is created. When the compressed data end, the source is left just after
// them. A source that ends before the compressed data do raises EZDecompressionError.
class TZDecompressionStream : public TCustomZStream {
 public:
  explicit TZDecompressionStream(TStream* ASource, int AWindowBits = 15);
  ~TZDecompressionStream() override;
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;  // raises EZDecompressionError
  using TStream::Read;
  using TStream::Write;
  // Back to the start (offset 0 from the beginning), forward by decompressing and
  // dropping, or to the end (offset 0 from the end); anything else raises.
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;

 private:
  void Reset();
  Int64 fStreamStartPos;
  bool fAtEnd = false;
};
