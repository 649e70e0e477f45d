// 8-bit strings of the national code page.
//
// An 8-bit string holds bytes in a code page. This build is the Slovak one: the
// default code page of every 8-bit string that names none, and of every conversion
// between 16-bit and 8-bit text that names none, is 1250 (platform/text/CodePages.h maps
// code page 0 to it on every machine, whatever the process locale says).
// TNxAnsiString, the 8-bit string type of code page 1250, comes with the type casts.
#pragma once

#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/runtime/Types.h"

class ZUDAnsiString {
 public:
  ZUDAnsiString() = delete;

  // The bytes A-Z become a-z; every other byte (all bytes from 128 up included) stays.
  static AnsiString LowerCase(const AnsiString& S);
};
