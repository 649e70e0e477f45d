/*
 * Maps a character set to its code page, raising ERangeError for values outside the table before
 * indexing it.
 */
#include "nx/zud/aConsts.h"

#include "platform/SysUtils.h"

Integer NxVUREncodingCodePage(TNxVUREncoding AEncoding) {
  const auto i = static_cast<int>(AEncoding);
  if (i < NxVUREncodingFirst || i > NxVUREncodingLast)
    throw ERangeError(Format(u"Character set %d of a bank file is not known", {i}));
  return NxVUREncodingCodePages[static_cast<size_t>(i)];
}
