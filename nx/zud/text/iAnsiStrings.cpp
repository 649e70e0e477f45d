/*
 * Lower-cases the ASCII letters of an 8-bit string, whatever the locale.
 */
#include "nx/zud/text/iAnsiStrings.h"

AnsiString ZUDAnsiString::LowerCase(const AnsiString& S) {
  AnsiString r(S);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return r;
}
