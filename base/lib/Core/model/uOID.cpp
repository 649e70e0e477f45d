/*
 * Handles object ids as plain strings and keeps no state between calls. The first character
 * decides the layout each time: "~" or "#" selects the prefixed rules, anything else the site
 * rules, and validation, ordering and incrementing each branch on it. Tests for empty and system
 * ids and the integer conversions are handed on to shared helpers. Creation joins random
 * characters, an optional ending and a site, while incrementing works on a copy of the given id
 * and raises EOID when the number is used up.
 */
#include "base/lib/Core/model/uOID.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/text/iZUDStringConvert.h"

#include <algorithm>

const char16_t* const SOIDMaxSize =
    u"Bola dosiahnutá maximálna veľkosť OID.\r\nZapnite používanie novej schémy pre generovanie identifikátorov v "
    u"nastavení spojenia v aplikácii Morvatek.";
const char16_t* const SOIDMaxSizeInRange =
    u"Bola dosiahnutá maximálna veľkosť OID v danom rozsahu.\r\nPoužite nový rozsah pomocou zmeny OID infix pre "
    u"generovanie ID v nastavení spojenia v aplikácii Morvatek.";
const char16_t* const SOIDMaxSizeFinal = u"Bola dosiahnutá maximálna veľkosť OID.\r\nKontaktujte výrobcu systému.";

namespace {

// The position of a character is its digit value. "Z" must stay last, because StepOIDChar takes
// the next position for the others, and the ascending character codes let Compare order numbers as
// text.
constexpr StringView kOIDChars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kOIDLen = 10;
constexpr Integer kSiteNumberPlaces = 7;  // places a carry may reach in the site layout
constexpr Integer kPrefixedNumberPlaces = 9;
constexpr Integer kRandomPlaces = 8;

bool IsOIDChar(char16_t c) { return kOIDChars.find(c) != StringView::npos; }
bool HasOIDPrefix(StringView id) { return !id.empty() && (id[0] == u'~' || id[0] == u'#'); }

// Steps the character at index i (0-based); true when it was "Z" and became "0" (a carry).
bool StepOIDChar(String& id, size_t i) {
  if (id[i] == u'Z') {
    id[i] = u'0';
    return true;
  }
  const size_t k = kOIDChars.find(id[i]);  // a foreign character counts as -1
  id[i] = kOIDChars[k == StringView::npos ? 0 : k + 1];
  return false;
}

}  // namespace

String CFxOID::Null() { return cEmptyOID; }
String CFxOID::Full() { return cFullOID; }

bool CFxOID::IsEmpty(StringView AID) { return IsEmptyOID(AID); }
bool CFxOID::IsFull(StringView AID) { return AID == cFullOID; }
bool CFxOID::IsSystem(StringView AID) { return IsSystemOID(AID); }

String CFxOID::GetCorrectWhenEmpty(StringView AID) { return IsEmpty(AID) ? Null() : String(AID); }

bool CFxOID::IsValid(StringView AID) {
  if (AID.size() != kOIDLen) return false;
  // Only the character after a prefix onward is tested, so a "~" or "#" further in makes the id
  // invalid, as do lower-case letters.
  const StringView number = HasOIDPrefix(AID) ? AID.substr(1) : AID;
  return std::all_of(number.begin(), number.end(), IsOIDChar);
}

bool CFxOID::IsValid(StringView AID, StringView AOIDInfix, StringView ASite) {
  if (!IsValid(AID)) return false;
  if (HasOIDPrefix(AID)) {
    const StringView site = AID[0] == u'~' ? StringView(u"~~") : StringView(u"##");
    return AID.substr(1, AOIDInfix.size()) == AOIDInfix && ASite == site;
  }
  // With the infix "A" and the site "01" a site id has to end in "A01"; an empty infix leaves only
  // the site to match.
  const String ending = String(AOIDInfix) + String(ASite);
  return ending.size() <= AID.size() && AID.substr(AID.size() - ending.size()) == ending;
}

Integer CFxOID::Compare(StringView AFirst, StringView ASecond) {
  if (AFirst == ASecond) return 0;
  if (IsEmpty(ASecond)) return 1;
  if (IsEmpty(AFirst)) return -1;
  const bool firstPrefixed = HasOIDPrefix(AFirst);
  const bool secondPrefixed = HasOIDPrefix(ASecond);
  if (!firstPrefixed && !secondPrefixed) {
    // Reversed, the site comes first and the number runs from its most significant character.
    // "1000000001" (number 1) becomes "1000000001" and "0100000001" (number 36) becomes
    // "1000000010", so the text order is the number order. The site is thereby also compared from
    // its last character.
    const String a(AFirst.rbegin(), AFirst.rend());
    const String b(ASecond.rbegin(), ASecond.rend());
    return a < b ? -1 : (a == b ? 0 : 1);
  }
  if (firstPrefixed != secondPrefixed) return firstPrefixed ? 1 : -1;
  // Prefixed numbers already start with their most significant character, so no reversal is
  // needed; "#" ids sort before "~" ids.
  return AFirst < ASecond ? -1 : 1;
}

Int64 CFxOID::ToInt(StringView AID) { return OIDToInt(AID); }
String CFxOID::ToOID(Int64 AValue, StringView ASite) { return IntToOID(AValue, ASite); }

String CFxOID::CreateRandomOIDInSite(StringView ASite) { return CreateRandomOIDInSite(ASite, u""); }

String CFxOID::CreateRandomOIDInSite(StringView ASite, StringView APosfix) {
  if (static_cast<Integer>(APosfix.size()) > kRandomPlaces)
    throw EOID(Format(u"Wrong length (Length %d)", {static_cast<Integer>(APosfix.size())}));
  // With no random place left, an ending that makes the null id with its site would be
  // tried for ever.
  if (static_cast<Integer>(APosfix.size()) == kRandomPlaces && String(APosfix) + String(ASite) == cEmptyOID)
    throw EOID(Format(u"No object id can be made with the ending %s in the site %s",
                      {String(APosfix), String(ASite)}));
  String result;
  // A second draw happens only when everything came out as zeros, which needs the site "00".
  do {
    result = ZUDStringConvert::Random(kRandomPlaces - static_cast<Integer>(APosfix.size())) + String(APosfix) +
             String(ASite);
  } while (result == cEmptyOID);
  return result;
}

String CFxOID::CreateRandomOID(const TIntfPtr<INxApplicationContext>&) { return CreateRandomOIDInSite(u"01"); }

String CFxOID::CreateRandomOID(const TIntfPtr<INxApplicationContext>&, StringView APosfix) {
  return CreateRandomOIDInSite(u"01", APosfix);
}

String CFxOID::Inc(StringView ACurrentOID, Integer AOrder, StringView AOIDInfix) {
  if (AOrder <= 0 || AOrder > static_cast<Integer>(kOIDLen)) throw EOID(Format(u"Out of range (Order %d)", {AOrder}));
  if (ACurrentOID.size() != kOIDLen)
    throw EOID(Format(u"Wrong length (Length %d)", {static_cast<Integer>(ACurrentOID.size())}));
  String id(ACurrentOID);
  if (!HasOIDPrefix(id)) {
    // Place i is character i from the start.
    for (Integer i = AOrder; StepOIDChar(id, size_t(i - 1));)
      if (++i > kSiteNumberPlaces) throw EOID(SOIDMaxSize);
    return id;
  }
  // Place i is character i from the end; the prefix and the infix take the first places.
  const Integer lastPlace = kPrefixedNumberPlaces - static_cast<Integer>(AOIDInfix.size());
  // With the infix "A" the last place is 8, so a carry stops short of the infix: "~A0000000Z"
  // becomes "~A00000010". The error text depends on the infix, since only a range set by one can
  // be left for another.
  for (Integer i = AOrder; StepOIDChar(id, kOIDLen - size_t(i));)
    if (++i > lastPlace) throw EOID(AOIDInfix.empty() ? SOIDMaxSizeFinal : SOIDMaxSizeInRange);
  return id;
}
