/*
 * Empties the tasks URL, reads it from the file and logs it through the getter; without a URL key
 * it stays empty.
 */
#include "base/lib/Core/frame/settings/uUlvexTasksACe.h"

void TNxUlvexTasksACe::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  fURL = String();
}

void TNxUlvexTasksACe::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  fURL = AReader->ReadString(u"URL", fURL);
}

void TNxUlvexTasksACe::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  ALog->LogValue(u"URL", GetURL());
}
