// Small conversions many tests share.
#pragma once

#include "platform/classes/Classes.h"

#include <string>
#include <vector>

namespace nx_test {

// The bytes of a byte string as they are (a UTF-8 text's bytes, for example).
inline TBytes Utf8(const std::string& AText) { return TBytes(AText.begin(), AText.end()); }

// The lines of a string list.
inline std::vector<String> Items(const TStrings& AList) { return AList.ToStringArray(); }

}  // namespace nx_test
