// ZUDWexoSystem: the product line this module belongs to (a build-time constant, 0),
// the texts and codes that differ between product lines, and the contact addresses of
// the build's localization.
#pragma once

#include "platform/runtime/Types.h"

class ZUDWexoSystem {
 public:
  ZUDWexoSystem() = delete;
  static Byte SystemID() { return 0; }
  static bool IsActualSystem(Byte ASystemID) { return SystemID() == ASystemID; }
  static bool IsWEXOK5() { return IsActualSystem(3); }
  static bool IsWEXOK8() { return IsActualSystem(2) || IsActualSystem(4); }
  static bool IsTamber() { return IsActualSystem(10) || IsActualSystem(11); }

  // The identification text of a product line; an unknown id fails an assertion.
  static String SystemIdentification();
  static String SystemIdentification(Byte ASystemID);
  // The code used in file names; an unknown id fails an assertion.
  static String FileNameCode();
  static String FileNameCode(Byte ASystemID);
  // The edition codes of the running line (empty for an id outside the table).
  static String InternalSystemCode();
  static String RawSystemCode();
  static String SystemOutCode();
  static String SystemOutCode(Byte ASystemID);
  // The link colour ($00BBGGRR) of the running line.
  static Integer SystemLinkColor();

  // Contact addresses of the build's localization.
  static String WexoEmail();
  static String WexoWWWAddress();
  static String SystemEmailAddress();
  static String SystemWWWAddress();
};
