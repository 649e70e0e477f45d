/*
 * Finds published properties by name in the platform's tables and turns a missing one into an
 * exception, except in HasProp, which merely answers false.
 */
#include "nx/zud/system/iRtti.h"

namespace {

// Never returns null, so its callers can pass the result straight on.
PPropInfo RequiredProp(TObject* AInstance, StringView AName) {
  PPropInfo prop = GetPropInfo(AInstance, AName);
  if (!prop) throw EPropertyError(Format(u"Property %s does not exist", {String(AName)}));
  return prop;
}

}  // namespace

String CFxRTTI::EnumName(PTypeInfo ATypeInfo, Integer AIx) { return GetEnumName(ATypeInfo, AIx); }

bool CFxRTTI::HasProp(TObject* AInstance, StringView AName) { return GetPropInfo(AInstance, AName) != nullptr; }

Variant CFxRTTI::GetPropValue(TObject* AInstance, StringView AName) {
  return ::GetPropValue(AInstance, RequiredProp(AInstance, AName));
}

void CFxRTTI::SetPropValue(TObject* AInstance, StringView AName, const Variant& AValue) {
  ::SetPropValue(AInstance, RequiredProp(AInstance, AName), AValue);
}
