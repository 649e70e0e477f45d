/*
 * Builds the assertion text, "Unknown national localization SK" in this build.
 */
#include "nx/zud/runtime/iLocalization.h"

#include "platform/runtime/SysUtils.h"

String CFxLocalization::UnknownLocalizationMessage() {
  return Format(u"Unknown national localization %0:s", {Code()});
}
