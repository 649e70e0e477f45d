// GUIDs made by the system and read from their braced text form.
#pragma once

#include "platform/runtime/Guid.h"
#include "platform/runtime/SysUtils.h"

// A new random GUID (version 4, RFC 4122 variant) from the system's secure source.
TGUID CreateGUID();
// The GUID of "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hexadecimal digits in either
// case); EConvertError "'<text>' is not a valid GUID value" for any other text.
TGUID StringToGUID(StringView s);
