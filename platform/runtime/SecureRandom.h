// Random numbers from the operating system's cryptographically secure source
// (getrandom). Stateless, so any thread may call them at any time.
#pragma once

#include "platform/runtime/Types.h"

// Fills the buffer with random bytes. Raises EOSError when the system source fails.
void SecureRandomBytes(void* buffer, size_t size);
// Fills the buffer with values drawn uniformly from 0 to ARange - 1 (ARange 1 to 256).
void SecureRandomValues(uint8_t* buffer, size_t count, unsigned ARange);
