// The framework's version, fixed when it is built: 24.0.11, a development build.
#pragma once

#include "platform/runtime/Types.h"

enum TNxBuildKind : uint8_t { bkDevelopment = 0, bkProduction = 1 };

constexpr Integer cNxMajorVersion = 24;
constexpr Integer cNxMinorVersion = 0;
constexpr Integer cNxBuildVersion = 11;
constexpr const char16_t* cNxBuildKindTexts[2] = {u"development", u"production"};

Integer GetMajorVersion();
Integer GetMinorVersion();
// "24.0.11".
String GetVersionString();
TNxBuildKind GetBuildKind();
