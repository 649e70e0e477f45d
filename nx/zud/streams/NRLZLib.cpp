/*
 * Converts numeric compression levels and passes them on to the platform's zlib streams, with one
 * seek request answered locally.
 */
#include "nx/zud/streams/NRLZLib.h"

namespace NRLZLib {

TNRLZCompressionLevel ConvertZCompressionLevel(Integer ACompressionLevel) {
  if (ACompressionLevel < 0) return zcNone;
  // So 9, the highest level of zlib itself, gives zcFastest and not zcMax.
  if (ACompressionLevel > 3) return zcFastest;
  return static_cast<TNRLZCompressionLevel>(ACompressionLevel);
}

}  // namespace NRLZLib

// The level is cast by its number, so both enumerations must keep matching values.
TNRLCustomZCompressionStream::TNRLCustomZCompressionStream(TStream* ADest,
                                                           NRLZLib::TNRLZCompressionLevel ACompressionLevel,
                                                           int AWindowBits)
    : TZCompressionStream(ADest, static_cast<TZCompressionLevel>(ACompressionLevel), AWindowBits) {}

Int64 TNRLZDecompressionStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  if (Offset == -1 && Origin == soCurrent) return 0;
  return TNRLCustomZDecompressionStream::Seek(Offset, Origin);
}
