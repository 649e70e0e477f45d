// Object ids of business objects: creating, testing, ordering and incrementing them.
//
// An id has ten characters over "0-9A-Z" (base 36). In the site layout eight number
// characters, least significant first, are followed by a two-character site code
// (character 8 being "0" marks a system object); in the prefixed layout "~" or "#"
// is followed by nine number characters, most significant first, the first of them
// possibly a fixed infix of the connection. "0000000000" is no object, "__________"
// the marker above every id.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(EOID, Exception);

// Texts of the carry errors of CFxOID::Inc.
extern const char16_t* const SOIDMaxSize;         // site layout
extern const char16_t* const SOIDMaxSizeInRange;  // prefixed layout with an infix
extern const char16_t* const SOIDMaxSizeFinal;    // prefixed layout without an infix

class CFxOID {
 public:
  CFxOID() = delete;

  static Integer Length() { return 10; }
  static String Null();
  static String Full();

  // Not ten characters, "0000000000" or blanks only.
  static bool IsEmpty(StringView AID);
  static bool IsFull(StringView AID);
  static bool IsEmptyOrFull(StringView AID) { return IsEmpty(AID) || IsFull(AID); }
  static bool IsSystem(StringView AID);
  static bool IsValidLength(StringView AID) { return AID.size() == 10; }
  static bool IsZeroOrValidLength(StringView AID) { return AID.empty() || IsValidLength(AID); }
  static String GetCorrectWhenEmpty(StringView AID);

  // Ten characters of the alphabet, or "~"/"#" and nine of them.
  static bool IsValid(StringView AID);
  // A valid id of the connection with that infix and site: a prefixed id carries the
  // infix after its prefix and goes with the site "~~" ("~") or "##" ("#"); a site id
  // ends with the infix and the site.
  static bool IsValid(StringView AID, StringView AOIDInfix, StringView ASite);

  // -1, 0 or 1: empty ids first, then site ids (by site, then by number), then
  // prefixed ids in text order.
  static Integer Compare(StringView AFirst, StringView ASecond);

  static Int64 ToInt(StringView AID);
  static String ToOID(Int64 AValue, StringView ASite);

  // Eight random characters from the secure source and the site; never "0000000000".
  static String CreateRandomOIDInSite(StringView ASite);
  // 8 - length(APosfix) random characters, APosfix and the site. A posfix of more than
  // eight characters raises EOID.
  static String CreateRandomOIDInSite(StringView ASite, StringView APosfix);
  // In the site "01"; the context is not consulted.
  static String CreateRandomOID(const TIntfPtr<INxApplicationContext>& AAppContext);
  static String CreateRandomOID(const TIntfPtr<INxApplicationContext>& AAppContext, StringView APosfix);

  // The id increased at place AOrder (1 = the least significant number place), carrying
  // into higher places; the site, the system marker, the prefix and the infix never
  // receive a carry. EOID for an order outside 1..10, an id not ten characters long and
  // a carry past the number.
  static String Inc(StringView ACurrentOID, Integer AOrder, StringView AOIDInfix);
};
