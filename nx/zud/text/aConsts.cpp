/*
 * Turns a character-set ordinal into its code page, checking the range before the unchecked array
 * index.
 */
#include "nx/zud/text/aConsts.h"

#include "platform/runtime/SysUtils.h"

Integer VUREncodingCodePage(TNxVUREncoding AEncoding) {
  const auto i = static_cast<int>(AEncoding);
  if (i < vurWINDOWS_1250 || i > vurUTF_16)
    throw ERangeError(Format(u"Character set %d of a bank file is not known", {i}));
  return cVUREncodingCodePages[static_cast<size_t>(i)];
}
