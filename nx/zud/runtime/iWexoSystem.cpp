/*
 * Answers product-line texts from one constant table searched by id, and contact addresses by the
 * build's localization. Lookups take two routes: Known fails an assertion for an id without a row,
 * while Find with OrEmpty turns the same case into an empty text. The forms without an argument
 * use SystemID().
 */
#include "nx/zud/runtime/iWexoSystem.h"

#include "nx/zud/runtime/iLocalization.h"
#include "platform/runtime/SysUtils.h"

namespace {

// One product line's texts; nullptr where the line has none.
struct TSystemTexts {
  Byte id;
  const char16_t* identification;
  const char16_t* fileNameCode;
  const char16_t* internalCode;
  const char16_t* rawCode;
  const char16_t* outCode;
  Integer linkColor;
};

// The ids have gaps (1 has no row), so rows are found by comparing ids, not by position. The three
// codes can differ within a row: id 3 has K5, K5 and K7, id 4 has K8, N8 and K8.
constexpr TSystemTexts kSystems[] = {
    {0, u"WEXOZuk", u"Zuk", u"K7", u"K7", u"K7", 0xFF0000},
    {2, u"WEXOZuk", u"Zuk", u"K8", u"K8", u"K8", 0xFF0000},
    {3, u"WEXOZuk", u"Zuk", u"K5", u"K5", u"K7", 0xFF0000},
    {4, u"WEXOZuk", u"Zuk", u"K8", u"N8", u"K8", 0xFF0000},
    {10, u"TAMBER", u"Zuk", u"K8", u"K8", u"K8", 0xFF0000},
};

const TSystemTexts* Find(Byte ASystemID) {
  for (const auto& s : kSystems)
    if (s.id == ASystemID) return &s;
  return nullptr;
}

const TSystemTexts& Known(Byte ASystemID, int ALine) {
  const TSystemTexts* s = Find(ASystemID);
  // ALine is only the number reported with the failure. The dereference below relies on
  // AssertFailed not returning, since s is null here.
  if (!s) AssertFailed(Exception::SafeFormat(u"Unknown system %d", {Integer(ASystemID)}), "iWexoSystem", ALine);
  return *s;
}

// A String must not be built from a null pointer, so a missing row or text becomes an empty one.
String OrEmpty(const char16_t* AText) { return AText ? String(AText) : String(); }

// The contact address of the build's localization: Czech, Slovak, Swiss.
String ByLocalization(const char16_t* ACzech, const char16_t* ASlovak, const char16_t* ASwiss, int ALine) {
  switch (CFxLocalization::Kind()) {
    case CFxLocalization::lkCzech:
      return ACzech;
    case CFxLocalization::lkSlovak:
      return ASlovak;
    case CFxLocalization::lkSwitzer:
      return ASwiss;
  }
  // Reached when no case matched. Nothing is returned after it, so AssertFailed must not come
  // back.
  AssertFailed(CFxLocalization::UnknownLocalizationMessage(), "iWexoSystem", ALine);
}

}  // namespace

String ZUDWexoSystem::SystemIdentification() { return SystemIdentification(SystemID()); }
// The text is converted without OrEmpty, so every row needs a non-null identification; the same
// holds for fileNameCode below.
String ZUDWexoSystem::SystemIdentification(Byte ASystemID) { return Known(ASystemID, 279).identification; }

String ZUDWexoSystem::FileNameCode() { return FileNameCode(SystemID()); }
String ZUDWexoSystem::FileNameCode(Byte ASystemID) { return Known(ASystemID, 100).fileNameCode; }

String ZUDWexoSystem::InternalSystemCode() {
  const TSystemTexts* s = Find(SystemID());
  return OrEmpty(s ? s->internalCode : nullptr);
}

String ZUDWexoSystem::RawSystemCode() {
  const TSystemTexts* s = Find(SystemID());
  return OrEmpty(s ? s->rawCode : nullptr);
}

String ZUDWexoSystem::SystemOutCode() { return SystemOutCode(SystemID()); }
String ZUDWexoSystem::SystemOutCode(Byte ASystemID) {
  const TSystemTexts* s = Find(ASystemID);
  return OrEmpty(s ? s->outCode : nullptr);
}

// 0xFF0000 read as $00BBGGRR is blue 255, green 0, red 0.
Integer ZUDWexoSystem::SystemLinkColor() { return Known(SystemID(), 204).linkColor; }

// The maker's addresses are not known to this build: each localization answers an empty
// text (an unknown localization still fails its assertion).
String ZUDWexoSystem::WexoEmail() { return ByLocalization(u"", u"", u"", 119); }
String ZUDWexoSystem::WexoWWWAddress() { return ByLocalization(u"", u"", u"", 138); }
String ZUDWexoSystem::SystemEmailAddress() { return ByLocalization(u"", u"", u"", 178); }
String ZUDWexoSystem::SystemWWWAddress() { return ByLocalization(u"", u"", u"", 243); }
