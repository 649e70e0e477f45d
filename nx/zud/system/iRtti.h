// CFxRTTI: enumeration names, properties read and written as variants by name, and
// the attributes a class declares, over the platform's published-property tables
// (platform/classes/TypInfo).
#pragma once

#include "platform/classes/TypInfo.h"

class CFxRTTI {
 public:
  CFxRTTI() = delete;

  // The name of the enumeration value AIx of the type.
  static String EnumName(PTypeInfo ATypeInfo, Integer AIx);
  // True when the object's class publishes a property of the name (case ignored).
  static bool HasProp(TObject* AInstance, StringView AName);
  // The property as a variant, enumerations and sets by their names. An unknown name
  // raises EPropertyError "Property %s does not exist".
  static Variant GetPropValue(TObject* AInstance, StringView AName);
  static void SetPropValue(TObject* AInstance, StringView AName, const Variant& AValue);

  // True when the class itself (not an ancestor) declares an attribute that is an A or
  // derives from A.
  template <class A>
  static bool HasAttribute(const std::type_info& AClassType) {
    const TPublishedClass* cls = FindPublishedClass(AClassType);
    if (!cls) return false;
    for (const auto& attribute : cls->Attributes())
      if (dynamic_cast<const A*>(attribute.get())) return true;
    return false;
  }
  // The same for the class of the object behind the interface.
  template <class A>
  static bool HasAttribute(const TIntfPtr<IInterface>& AObject) {
    const auto* obj = dynamic_cast<const TObject*>(AObject.get());
    return obj != nullptr && HasAttribute<A>(typeid(*obj));
  }
};
