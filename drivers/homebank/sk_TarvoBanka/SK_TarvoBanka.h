// Exports of the driver module SK_TarvoBanka.vur (C linkage, UTF-16LE texts).
#pragma once

#include <cstdint>

#define NX_EXPORT __attribute__((visibility("default")))

extern "C" {
// Version of the module's export table, for the host program.
NX_EXPORT int32_t NxModuleApiVersion();
// The text of the failure that made the last driver function answer 0 (empty when the
// last call did not fail): at most ASize / 2 characters are copied into ABuffer, without
// a terminating zero; the result is the text's whole length in characters.
NX_EXPORT int32_t NxLastErrorText(char16_t* ABuffer, int32_t ASize);
}
