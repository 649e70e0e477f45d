/*
 * Fills three text settings of the server section, first with empty strings, then with the file's
 * values, and logs them through the getters. An absent key therefore shows up as an empty text,
 * which callers must expect.
 */
#include "base/lib/Core/frame/settings/uUlvexServerACe.h"

void TNxUlvexServerACe::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  fFBClientDLL = String();
  fOCIDLL = String();
  fSQLNCLIGUID = String();
}

void TNxUlvexServerACe::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  fFBClientDLL = AReader->ReadString(u"FBClientDLL", fFBClientDLL);
  fOCIDLL = AReader->ReadString(u"OCIDLL", fOCIDLL);
  fSQLNCLIGUID = AReader->ReadString(u"SQLNCLIGUID", fSQLNCLIGUID);
}

void TNxUlvexServerACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  ALog->LogValue(u"FBClientDLL", GetFBClientDLL());
  ALog->LogValue(u"OCIDLL", GetOCIDLL());
  ALog->LogValue(u"SQLNCLIGUID", GetSQLNCLIGUID());
}
