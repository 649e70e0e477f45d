// Constants shared across the system: the character sets of the bank files with their
// code pages, the null date and the captions of what happens to a processed
// bank-statement file.
#pragma once

#include <array>
#include <string_view>

#include "nx/zud/runtime/iLocalization.h"
#include "platform/runtime/Types.h"

// The character sets a payment-order or bank-statement file can use. The settings hold
// the ordinal as an integer, so every 32-bit value is a valid (if unknown) value here.
enum TNxVUREncoding : int32_t { vurWINDOWS_1250 = 0, vurUTF_8, vurISO_8859_2, vurCP_852, vurCP_895, vurUTF_16 };

// The code page of each character set, indexed by TNxVUREncoding; the first is the
// national ANSI code page of the build.
inline constexpr std::array<Integer, 6> cVUREncodingCodePages = {
    CFxLocalization::AnsiCodePage(),  // vurWINDOWS_1250
    65001,                            // vurUTF_8
    28592,                            // vurISO_8859_2
    852,                              // vurCP_852
    895,                              // vurCP_895, the framework's own Kamenický encoding
    1200,                             // vurUTF_16 (little-endian)
};

// The code page of a character set; a value outside the enumeration raises ERangeError.
Integer VUREncodingCodePage(TNxVUREncoding AEncoding);

// The null date: day zero of the date-time values, meaning that no date is given.
constexpr TDateTime cNullDate = 0.0;

// What happens to a bank-statement file after it has been processed, by action type.
inline constexpr std::array<std::u16string_view, 3> StatementFileActionNames = {
    u"Ponechať v pôvodnej zložke",
    u"Presunúť do vybranej zložky",
    u"Zmazať",
};
