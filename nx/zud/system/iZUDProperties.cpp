/*
 * Reads and writes published properties by forwarding to the platform's accessor for each kind
 * after a lookup by name. The shared lookup asserts the object and gives null for a name the class
 * does not publish; readers then return an empty value and writers do nothing, so a misspelt name
 * goes unnoticed unless HasProperty is asked first. The leading "::" is needed, as the plain name
 * would find the member itself.
 */
#include "nx/zud/system/iZUDProperties.h"

namespace {

PPropInfo Prop(TObject* AObject, StringView AName) {
  NX_ASSERT(AObject != nullptr, u"Assertion failure");
  return GetPropInfo(AObject, AName);
}

}  // namespace

bool ZUDProperty::HasProperty(TObject* TestedObject, StringView PropertyName) {
  NX_ASSERT(TestedObject != nullptr, u"Assertion failure");
  // Stricter than the other members: a class that publishes nothing fails the assertion here,
  // where they would just find no property.
  NX_ASSERT(PublishedClassOf(TestedObject) != nullptr, u"Assertion failure");
  return GetPropInfo(TestedObject, PropertyName) != nullptr;
}

Integer ZUDProperty::GetOrdProp(TObject* TestedObject, StringView PropertyName) {
  PPropInfo p = Prop(TestedObject, PropertyName);
  // Cut to 32 bits, which are then read as signed: 0x100000005 gives 5 and 0xFFFFFFFF gives -1.
  return p ? static_cast<Integer>(static_cast<uint32_t>(::GetOrdProp(TestedObject, p))) : 0;
}

void ZUDProperty::SetOrdProp(TObject* TestedObject, StringView PropertyName, Integer Value) {
  if (PPropInfo p = Prop(TestedObject, PropertyName)) ::SetOrdProp(TestedObject, p, Value);
}

TObject* ZUDProperty::GetObjectProp(TObject* TestedObject, StringView PropertyName) {
  PPropInfo p = Prop(TestedObject, PropertyName);
  // Null may mean an unpublished name as well as a property that holds no object.
  return p ? ::GetObjectProp(TestedObject, p) : nullptr;
}

void ZUDProperty::SetObjectProp(TObject* TestedObject, StringView PropertyName, TObject* Value) {
  if (PPropInfo p = Prop(TestedObject, PropertyName)) ::SetObjectProp(TestedObject, p, Value);
}

String ZUDProperty::GetStrProp(TObject* TestedObject, StringView PropertyName) {
  PPropInfo p = Prop(TestedObject, PropertyName);
  return p ? ::GetStrProp(TestedObject, p) : String();
}

void ZUDProperty::SetStrProp(TObject* TestedObject, StringView PropertyName, const String& Value) {
  if (PPropInfo p = Prop(TestedObject, PropertyName)) ::SetStrProp(TestedObject, p, Value);
}

bool ZUDProperty::GetBooleanProp(TObject* TestedObject, StringView PropertyName) {
  PPropInfo p = Prop(TestedObject, PropertyName);
  // Booleans travel as ordinals: a value other than 0 reads as true, and the setter writes 1 or 0.
  return p ? ::GetOrdProp(TestedObject, p) != 0 : false;
}

void ZUDProperty::SetBooleanProp(TObject* TestedObject, StringView PropertyName, bool Value) {
  if (PPropInfo p = Prop(TestedObject, PropertyName)) ::SetOrdProp(TestedObject, p, Value ? 1 : 0);
}

String ZUDProperty::GetEnumProp(TObject* TestedObject, StringView PropertyName) {
  PPropInfo p = Prop(TestedObject, PropertyName);
  return p ? ::GetEnumProp(TestedObject, p) : String();
}

void ZUDProperty::SetEnumProp(TObject* TestedObject, StringView PropertyName, StringView Value) {
  if (PPropInfo p = Prop(TestedObject, PropertyName)) ::SetEnumProp(TestedObject, p, Value);
}

double ZUDProperty::GetFloatProp(TObject* TestedObject, StringView PropertyName) {
  PPropInfo p = Prop(TestedObject, PropertyName);
  return p ? ::GetFloatProp(TestedObject, p) : 0;
}

void ZUDProperty::SetFloatProp(TObject* TestedObject, StringView PropertyName, double Value) {
  if (PPropInfo p = Prop(TestedObject, PropertyName)) ::SetFloatProp(TestedObject, p, Value);
}

TMethod ZUDProperty::GetMethodProp(TObject* TestedObject, StringView PropertyName) {
  PPropInfo p = Prop(TestedObject, PropertyName);
  return p ? ::GetMethodProp(TestedObject, p) : TMethod{};
}

void ZUDProperty::SetMethodProp(TObject* TestedObject, StringView PropertyName, const TMethod& Value) {
  if (PPropInfo p = Prop(TestedObject, PropertyName)) ::SetMethodProp(TestedObject, p, Value);
}
