/*
 * Fills the two kinds of verification result, starting from a record with default fields and
 * setting only what applies; the exception form therefore leaves fIsVerified false.
 */
#include "base/lib/Core/frame/projects/ujwt.h"

#include "platform/runtime/Format.h"

TNALVerification TNALVerification::New(bool AIsVerified, const String& AIssuer, const String& ALogin,
                                       TNALJWTAPIPurpose APurpose, TDateTime AIssuedAt, TDateTime AExpiration) {
  TNALVerification r;
  r.fIsVerified = AIsVerified;
  r.fIssuer = AIssuer;
  r.fLogin = ALogin;
  r.fPurpose = APurpose;
  r.fIssuedAt = AIssuedAt;
  r.fExpiration = AExpiration;
  return r;
}

TNALVerification TNALVerification::New(const Exception& E) {
  TNALVerification r;
  // Class name "EConvertError" with message "bad text" gives "EConvertError bad text".
  r.fError = Format(u"%0:s %1:s", {E.ClassName(), E.Message()});
  return r;
}
