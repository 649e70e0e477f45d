// The result of verifying an access token.
#pragma once

#include "platform/runtime/SysUtils.h"

enum TNALJWTAPIPurpose : uint8_t { prpUnknown = 0, prpAccess, prpRefresh };

struct TNALVerification {
  bool fIsVerified = false;
  String fIssuer;
  String fLogin;
  TNALJWTAPIPurpose fPurpose = prpUnknown;
  TDateTime fIssuedAt = 0;
  String fError;
  TDateTime fExpiration = 0;

  // The verification data; no error.
  static TNALVerification New(bool AIsVerified, const String& AIssuer, const String& ALogin,
                              TNALJWTAPIPurpose APurpose, TDateTime AIssuedAt, TDateTime AExpiration);
  // Every field empty, False or zero.
  static TNALVerification New() { return TNALVerification(); }
  // Only the error: the exception's class name and message joined by one space.
  static TNALVerification New(const Exception& E);
};
