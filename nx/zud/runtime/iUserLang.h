// The user's language code.
#pragma once

#include "platform/runtime/Types.h"

class CFxUserLang {
 public:
  CFxUserLang() = delete;
  // "cs", whatever the national localization of the build.
  static String UserLanguage() { return u"cs"; }
};
