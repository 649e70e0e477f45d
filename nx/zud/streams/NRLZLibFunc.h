// Whole-stream compression and decompression in the zlib format. A count of 0 or less
// means everything: the rest of the source when compressing, all decompressed data when
// decompressing. Each returns the number of uncompressed bytes copied.
#pragma once

#include "platform/classes/Streams.h"

class NRLZLibFunc {
 public:
  NRLZLibFunc() = delete;

  // ACompressionLevel goes through NRLZLib::ConvertZCompressionLevel. The compressed data
  // are complete (trailer written) when this returns; a destination that does not take
  // them raises.
  static Int64 Compress(TStream* ASource, TStream* ADestination, Int64 ACount, Integer ACompressionLevel);
  static Int64 CompressFromReader(TReader& ASource, TStream* ADestination, Int64 ACount, Integer ACompressionLevel);
  // Raises EZDecompressionError for data that are not a (complete) zlib stream.
  static Int64 Decompress(TStream* ASource, TStream* ADestination, Int64 ACount);
  static Int64 DecompressToWriter(TStream* ASource, TWriter& ADestination, Int64 ACount);
};
