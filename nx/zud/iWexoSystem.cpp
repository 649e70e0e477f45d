/*
 * Translates the numeric system id into its texts; ids 0, 2, 3 and 4 share one identification but
 * have different codes.
 */
#include "nx/zud/iWexoSystem.h"

#include "platform/SysUtils.h"

String ZUDWexoSystem::SystemIdentification() { return SystemIdentification(SystemID()); }

String ZUDWexoSystem::SystemIdentification(Byte ASystemID) {
  switch (ASystemID) {
    case 0:
    case 2:
    case 3:
    case 4:
      return u"WEXOZuk";
    case 10:
      return u"TAMBER";
    default:
      AssertFailed(Exception::SafeFormat(u"Unknown system %d", {Integer(ASystemID)}), "iWexoSystem", 279);
  }
}

String ZUDWexoSystem::RawSystemCode() {
  switch (SystemID()) {
    case 0:
      return u"K7";
    case 2:
    case 10:
      return u"K8";
    case 3:
      return u"K5";
    case 4:
      return u"N8";
    default:
      // An unlisted id gives an empty text here, whereas SystemIdentification fails an assertion.
      return String();
  }
}
