/*
 * Copies data through a zlib stream wrapped around one end: the destination when compressing, the
 * source when decompressing. The ZUDStream helpers move the bytes and supply the count that is
 * returned.
 */
#include "nx/zud/streams/NRLZLibFunc.h"

#include "nx/zud/streams/NRLZLib.h"
#include "nx/zud/streams/iZUDStream.h"

namespace {

// Copy receives the compressor as its target and returns the number of bytes it fed in; this lets
// streams and readers share the set-up and the finish.
template <class CopyFn>
Int64 CompressWith(TStream* ADestination, Integer ACompressionLevel, CopyFn&& Copy) {
  TNRLZCompressionStream compressor(ADestination, NRLZLib::ConvertZCompressionLevel(ACompressionLevel), 15);
  Int64 count = Copy(compressor);
  // Finishing here lets a failure to write the last data reach the caller. It is skipped when Copy
  // raises, so the output is then incomplete.
  compressor.Finish();
  return count;
}

}  // namespace

Int64 NRLZLibFunc::Compress(TStream* ASource, TStream* ADestination, Int64 ACount, Integer ACompressionLevel) {
  NX_ASSERT(ASource != nullptr && ADestination != nullptr, u"NRLZLibFunc.Compress: no stream");
  return CompressWith(ADestination, ACompressionLevel,
                      [&](TStream& z) { return ZUDStream::Copy(ASource, &z, ACount); });
}

Int64 NRLZLibFunc::CompressFromReader(TReader& ASource, TStream* ADestination, Int64 ACount,
                                      Integer ACompressionLevel) {
  NX_ASSERT(ADestination != nullptr, u"NRLZLibFunc.CompressFromReader: no stream");
  return CompressWith(ADestination, ACompressionLevel,
                      [&](TStream& z) { return ZUDStream::CopyFromReader(ASource, &z, ACount); });
}

Int64 NRLZLibFunc::Decompress(TStream* ASource, TStream* ADestination, Int64 ACount) {
  NX_ASSERT(ASource != nullptr && ADestination != nullptr, u"NRLZLibFunc.Decompress: no stream");
  // 15 is the largest zlib window (32768 bytes), so data compressed with a smaller one can be read
  // too.
  TNRLZDecompressionStream decompressor(ASource, 15);
  return ZUDStream::Copy(&decompressor, ADestination, ACount);
}

Int64 NRLZLibFunc::DecompressToWriter(TStream* ASource, TWriter& ADestination, Int64 ACount) {
  NX_ASSERT(ASource != nullptr, u"NRLZLibFunc.DecompressToWriter: no stream");
  TNRLZDecompressionStream decompressor(ASource, 15);
  return ZUDStream::CopyToWriter(&decompressor, ADestination, ACount);
}
