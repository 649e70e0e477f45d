// The zlib format under the framework's names: compression levels and the streams that
// compress into and decompress from another stream (zlib header and Adler-32 trailer,
// window bits 15, memory level 8, default strategy).
#pragma once

#include "platform/archives/ZLib.h"

namespace NRLZLib {

enum TNRLZCompressionLevel { zcNone = 0, zcFastest = 1, zcDefault = 2, zcMax = 3 };

// Below 0 zcNone, 0 to 3 that level, above 3 zcFastest.
TNRLZCompressionLevel ConvertZCompressionLevel(Integer ACompressionLevel);

}  // namespace NRLZLib

class TNRLCustomZCompressionStream : public TZCompressionStream {
 public:
  // zcNone stores, zcFastest is zlib level 1, zcDefault zlib's default, zcMax level 9.
  TNRLCustomZCompressionStream(TStream* ADest, NRLZLib::TNRLZCompressionLevel ACompressionLevel, int AWindowBits);
};

class TNRLZCompressionStream : public TNRLCustomZCompressionStream {
 public:
  using TNRLCustomZCompressionStream::TNRLCustomZCompressionStream;
};

class TNRLCustomZDecompressionStream : public TZDecompressionStream {
 public:
  using TZDecompressionStream::TZDecompressionStream;
};

class TNRLZDecompressionStream : public TNRLCustomZDecompressionStream {
 public:
  using TNRLCustomZDecompressionStream::TNRLCustomZDecompressionStream;
  // A step back by one byte from the current position does nothing and returns 0; every
  // other request is the decompression stream's.
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
};
