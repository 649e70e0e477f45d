// Exports of the driver module SK_TarvoBanka.vur (C linkage, UTF-16LE texts).
#pragma once

#include <cstdint>

#define NX_EXPORT __attribute__((visibility("default")))

extern "C" {
// Version of the module's export table, for the host program.
NX_EXPORT int32_t NxModuleApiVersion();
}
