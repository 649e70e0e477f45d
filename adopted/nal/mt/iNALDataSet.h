// The errors of the in-memory table.
#pragma once

#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(EMtMemDS, Exception);
// The row of the field definitions would take more than 65535 bytes.
NX_DECLARE_EXCEPTION(EMtMemDSRecordSizeOverflow, EMtMemDS);
