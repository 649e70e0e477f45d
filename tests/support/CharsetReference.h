// The bytes of a text in the character sets of the bank files, made apart from the code
// they check (iconv of the C library, UTF-8 and UTF-16 by hand), for the letters the
// tests' files are made of.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace nx_test::charset_reference {

inline std::string Iconv(const String& AText, const char* ACharset) {
  iconv_t cd = iconv_open(ACharset, "UTF-16LE");
  EXPECT_NE(reinterpret_cast<iconv_t>(-1), cd) << ACharset;
  std::string in(reinterpret_cast<const char*>(AText.data()), AText.size() * 2), out(AText.size() * 4 + 16, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  EXPECT_NE(static_cast<size_t>(-1), iconv(cd, &inp, &inLeft, &outp, &outLeft)) << ACharset;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// The bytes in the character set of that ordinal as the driver's settings hold it:
// 0 windows-1250 (the Slovak build's ANSI code page), 1 UTF-8, 2 ISO 8859-2, 3 CP 852,
// 5 UTF-16 little-endian; none with a byte-order mark.
inline std::string Encoded(const String& AText, int AEncoding) {
  switch (AEncoding) {
    case 1: return StringToUtf8(AText);
    case 2: return Iconv(AText, "ISO-8859-2");
    case 3: return Iconv(AText, "CP852");
    case 5: return std::string(reinterpret_cast<const char*>(AText.data()), AText.size() * 2);
    default: return Iconv(AText, "CP1250");
  }
}

}  // namespace nx_test::charset_reference
