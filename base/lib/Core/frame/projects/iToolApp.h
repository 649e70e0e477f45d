// Errors of a project that misses its log or its application context.
#pragma once

#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(EToolApp, Exception);
NX_DECLARE_EXCEPTION(ELogInstanceIsNil, EToolApp);
NX_DECLARE_EXCEPTION(EAppContextIsNil, EToolApp);
