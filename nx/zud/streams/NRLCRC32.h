// CRC-32 over a block of memory followed by a 32-bit value: polynomial $04C11DB7, most
// significant bit first, register started at $FFFFFFFF, each data byte entering at the
// low end after the shift, no final inversion. Used as a stable hash of texts.
#pragma once

#include "platform/runtime/Types.h"

#include <array>

using TCRC32Table = std::array<Cardinal, 256>;

// The table of the polynomial: entry i is i * 2^24 shifted left eight times.
const TCRC32Table& CRC32Table();

// ACount bytes at AData (none when ACount is 0 or less), then the four bytes of AValue,
// most significant first.
Cardinal CRC32Hash(const TCRC32Table& ATable, const void* AData, Integer ACount, Cardinal AValue);
Cardinal CRC32Hash(const void* AData, Integer ACount, Cardinal AValue);
