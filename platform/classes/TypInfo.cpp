/*
 * Keeps a process-wide registry of classes and their properties, and reads and writes those
 * properties on live objects. A class is registered after its parent and then receives its
 * properties; an object's dynamic type leads to its class, the class to a property description,
 * and the description holds the functions that do the access. One shared mutex guards the registry
 * maps and the additions to a class, but the property accessors run without it. The Get and Set
 * functions check the property's kind before calling an accessor, and the Variant versions choose
 * among them by that kind.
 */
#include "platform/classes/TypInfo.h"

#include "platform/runtime/Format.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace {

// Folds only a to z, so Left equals LEFT, while letters outside ASCII must match exactly. The
// result does not depend on the locale.
bool SameAsciiText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Classes owns the entries through pointers, so their addresses stay put as the map grows; parent
// links and callers rely on that. ByObjectType only points into Classes.
struct TRegistry {
  // Also held by AddProperty and AddAttribute. It is not recursive: code that holds it must not
  // call a function that takes it.
  std::shared_mutex Lock;
  std::map<std::type_index, std::unique_ptr<TPublishedClass>> Classes;
  std::map<std::type_index, const TPublishedClass*> ByObjectType;  // answers of PublishedClassOf
};

TRegistry& Registry() {
  // Created at first use, so classes can be registered from static initialisers whatever their
  // order.
  static TRegistry registry;
  return registry;
}

[[noreturn]] void RaiseKind(PPropInfo AProp) {
  throw EPropertyConvertError(Format(u"Invalid property type: %s", {AProp->Name}));
}

[[noreturn]] void RaiseReadOnly(PPropInfo AProp) {
  throw EPropReadOnly(Format(u"Property %s is read-only", {AProp->Name}));
}

// These four kinds share the GetOrd and SetOrd accessors, which carry the value as Int64.
bool IsOrdinal(TTypeKind k) { return k == tkInteger || k == tkInt64 || k == tkEnumeration || k == tkSet; }

template <class F>
const F& Setter(PPropInfo AProp, const F& ASetter) {
  // A property without a setter is read-only, and the check comes before the empty function could
  // be called.
  if (!ASetter) RaiseReadOnly(AProp);
  return ASetter;
}

void CheckInstance(TObject* AInstance, PPropInfo AProp) {
  NX_ASSERT(AInstance != nullptr && AProp != nullptr, u"Assertion failure");
}

}  // namespace

// ---------------------------------------------------------------------------
// Types

TTypeInfo TTypeInfo::Enumeration(String AName, std::initializer_list<const char16_t*> ANames) {
  TTypeInfo t;
  t.Kind = tkEnumeration;
  t.Name = std::move(AName);
  // The place in the list is the ordinal value: the first name stands for 0, the next for 1.
  for (const char16_t* n : ANames) t.EnumNames.emplace_back(n);
  return t;
}

TTypeInfo TTypeInfo::SetOf(String AName, const TTypeInfo* AElement) {
  TTypeInfo t;
  t.Kind = tkSet;
  t.Name = std::move(AName);
  // Only the pointer is kept, so the element type must live as long as the set type.
  t.CompType = AElement;
  return t;
}

PTypeInfo TypeInfoBoolean() {
  // There is one instance, and GetPropValue and SetPropValue recognise Boolean by its address.
  // Another enumeration with the same names is handled as an ordinary one.
  static const TTypeInfo info = TTypeInfo::Enumeration(u"Boolean", {u"False", u"True"});
  return &info;
}

String GetEnumName(PTypeInfo ATypeInfo, Integer AValue) {
  // A missing type or a value without a name gives an empty string, not an error.
  if (!ATypeInfo || AValue < 0 || AValue >= static_cast<Integer>(ATypeInfo->EnumNames.size())) return {};
  return ATypeInfo->EnumNames[static_cast<size_t>(AValue)];
}

Integer GetEnumValue(PTypeInfo ATypeInfo, StringView AName) {
  if (!ATypeInfo) return -1;
  // The first match wins, and its index is the value. An unknown name or a missing type gives -1,
  // which callers must test.
  for (size_t i = 0; i < ATypeInfo->EnumNames.size(); ++i)
    if (SameAsciiText(ATypeInfo->EnumNames[i], AName)) return static_cast<Integer>(i);
  return -1;
}

String SetToString(PTypeInfo ASetType, Integer AValue, bool ABrackets) {
  String r;
  const PTypeInfo element = ASetType ? ASetType->CompType : nullptr;
  // Working on the unsigned form makes bit 31 an ordinary bit, so a negative AValue is handled
  // like any other mask.
  const auto bits = static_cast<uint32_t>(AValue);
  // Names come out in the order of their bits: with Left, Top and Right as elements, 5 gives
  // Left,Right.
  for (Integer i = 0; i < 32; ++i) {
    if (!(bits & (1u << i))) continue;
    if (!r.empty()) r += u',';
    r += GetEnumName(element, i);
  }
  return ABrackets ? u"[" + r + u"]" : r;
}

Integer StringToSet(PTypeInfo ASetType, StringView AValue) {
  const PTypeInfo element = ASetType ? ASetType->CompType : nullptr;
  String text(AValue);
  // Either bracket may be missing, so text from SetToString is accepted in both of its forms.
  if (!text.empty() && text.front() == u'[') text.erase(0, 1);
  if (!text.empty() && text.back() == u']') text.pop_back();
  uint32_t bits = 0;
  size_t i = 0;
  // The bound includes the length, so empty text and a trailing comma yield one empty piece, which
  // is skipped. After the last piece i is one past the length and the loop ends.
  while (i <= text.size()) {
    size_t j = text.find(u',', i);
    if (j == String::npos) j = text.size();
    String name = text.substr(i, j - i);
    while (!name.empty() && name.front() == u' ') name.erase(0, 1);
    while (!name.empty() && name.back() == u' ') name.pop_back();
    if (!name.empty()) {
      const Integer v = GetEnumValue(element, name);
      // A value of 32 or more has no bit in the mask, and shifting by it would be undefined. With
      // Left, Top and Right as elements, [Top, Right] gives 2 + 4 = 6.
      if (v < 0 || v >= 32) throw EPropertyConvertError(Format(u"Invalid property element: %s", {name}));
      bits |= 1u << v;
    }
    i = j + 1;
  }
  return static_cast<Integer>(bits);
}

// ---------------------------------------------------------------------------
// Classes

TPublishedClass::TPublishedClass(String AClassName, const std::type_info& AType, const TPublishedClass* AParent,
                                 std::function<bool(const TObject*)> AIsInstance)
    : fClassName(std::move(AClassName)), fType(&AType), fParent(AParent), fIsInstance(std::move(AIsInstance)) {}

// A class without a parent has depth 0. PublishedClassOf uses this to prefer the most derived
// match.
Integer TPublishedClass::Depth() const {
  Integer d = 0;
  for (const TPublishedClass* p = fParent; p; p = p->fParent) ++d;
  return d;
}

// Searches from the class up to its root, so a property declared again hides the ancestor's. It
// takes no lock itself; GetPropInfo holds the registry lock around it.
PPropInfo TPublishedClass::FindProperty(StringView AName) const {
  for (const TPublishedClass* c = this; c; c = c->fParent)
    for (const auto& p : c->fProps)
      if (SameAsciiText(p->Name, AName)) return p.get();
  return nullptr;
}

std::vector<PPropInfo> TPublishedClass::Properties() const {
  std::vector<PPropInfo> result;
  // Ancestors come first, in their own order. A parent with A and B and a child with b and C give
  // A, b, C, where b is the child's description in the parent's place.
  if (fParent) result = fParent->Properties();
  for (const auto& p : fProps) {
    // The class's own property takes the place of an ancestor's of the same name.
    auto hidden = std::find_if(result.begin(), result.end(), [&](PPropInfo q) { return SameAsciiText(q->Name, p->Name); });
    if (hidden != result.end())
      *hidden = p.get();
    else
      result.push_back(p.get());
  }
  return result;
}

// Adding a name again overwrites the description in place, so a PPropInfo handed out earlier still
// points to a live object and shows the new content.
void TPublishedClass::AddProperty(TPropInfo AInfo) {
  std::unique_lock lock(Registry().Lock);
  for (auto& p : fProps)
    if (SameAsciiText(p->Name, AInfo.Name)) {
      *p = std::move(AInfo);
      return;
    }
  // Each description has its own allocation, so growing the vector does not move those already
  // handed out.
  fProps.push_back(std::make_unique<TPropInfo>(std::move(AInfo)));
}

void TPublishedClass::AddAttribute(std::shared_ptr<const TObject> AAttribute) {
  std::unique_lock lock(Registry().Lock);
  fAttributes.push_back(std::move(AAttribute));
}

const TPublishedClass* FindPublishedClass(const std::type_info& AType) {
  auto& reg = Registry();
  std::shared_lock lock(reg.Lock);
  // Looks for exactly this type; the search for a registered ancestor is left to PublishedClassOf.
  auto it = reg.Classes.find(std::type_index(AType));
  return it == reg.Classes.end() ? nullptr : it->second.get();
}

const TPublishedClass* PublishedClassOf(const TObject* AObject) {
  if (!AObject) return nullptr;
  auto& reg = Registry();
  // typeid on the object gives its dynamic type, not the static TObject. The null test above must
  // come first, since typeid of a dereferenced null pointer throws.
  const std::type_index type(typeid(*AObject));
  {
    std::shared_lock lock(reg.Lock);
    if (auto it = reg.ByObjectType.find(type); it != reg.ByObjectType.end()) return it->second;
  }
  // The shared lock cannot be upgraded, so it is released first. Another thread may register a
  // class in between, so the answer is worked out afresh under this lock.
  std::unique_lock lock(reg.Lock);
  const TPublishedClass* best = nullptr;
  if (auto it = reg.Classes.find(type); it != reg.Classes.end()) {
    best = it->second.get();
  } else {
    // For an object of an unregistered class, each registered ancestor matches and the deepest
    // wins: depth 2 beats its parent at depth 1. The IsInstance functions run under the exclusive
    // lock and must not call back into the registry.
    for (const auto& [key, cls] : reg.Classes)
      if (cls->IsInstance(AObject) && (!best || cls->Depth() > best->Depth())) best = cls.get();
  }
  // A null answer is stored too, so objects without a published class do not cause a scan each
  // time.
  reg.ByObjectType[type] = best;
  return best;
}

std::vector<const TPublishedClass*> PublishedClasses() {
  auto& reg = Registry();
  std::vector<const TPublishedClass*> result;
  {
    std::shared_lock lock(reg.Lock);
    for (const auto& [key, cls] : reg.Classes) result.push_back(cls.get());
  }
  // The map is ordered by type_index, which has no meaningful order for a reader, so the list is
  // sorted by class name. The sort works on a copy of the pointers and needs no lock.
  std::sort(result.begin(), result.end(),
            [](const TPublishedClass* a, const TPublishedClass* b) { return a->ClassName() < b->ClassName(); });
  return result;
}

TPublishedClass& RegisterPublishedClass(String AClassName, const std::type_info& AType, const std::type_info* AParent,
                                        std::function<bool(const TObject*)> AIsInstance) {
  auto& reg = Registry();
  std::unique_lock lock(reg.Lock);
  const TPublishedClass* parent = nullptr;
  // The parent link is resolved only here, which is why parents must be registered before their
  // children.
  if (AParent) {
    auto it = reg.Classes.find(std::type_index(*AParent));
    NX_ASSERT(it != reg.Classes.end(), u"The parent class of " + AClassName + u" is not registered");
    parent = it->second.get();
  }
  auto& slot = reg.Classes[std::type_index(AType)];
  // Registering the same type again returns the existing entry and ignores the new name, parent
  // and test function.
  if (!slot) slot = std::make_unique<TPublishedClass>(std::move(AClassName), AType, parent, std::move(AIsInstance));
  // A new class may be a closer match for objects already looked up, so the stored answers are
  // dropped.
  reg.ByObjectType.clear();
  return *slot;
}

PPropInfo GetPropInfo(const TObject* AInstance, StringView APropName) {
  // This must finish before the lock below is taken, because it may need the same lock exclusively
  // and would then wait for itself.
  const TPublishedClass* cls = PublishedClassOf(AInstance);
  if (!cls) return nullptr;
  std::shared_lock lock(Registry().Lock);
  return cls->FindProperty(APropName);
}

// ---------------------------------------------------------------------------
// Access

Int64 GetOrdProp(TObject* AInstance, PPropInfo AProp) {
  CheckInstance(AInstance, AProp);
  // A missing getter is reported as an invalid type, unlike a missing setter, which raises
  // EPropReadOnly.
  if (!IsOrdinal(AProp->Kind) || !AProp->GetOrd) RaiseKind(AProp);
  return AProp->GetOrd(*AInstance);
}

void SetOrdProp(TObject* AInstance, PPropInfo AProp, Int64 AValue) {
  CheckInstance(AInstance, AProp);
  // The kind is checked before the setter, so a wrong kind is reported as such even on a read-only
  // property.
  if (!IsOrdinal(AProp->Kind)) RaiseKind(AProp);
  Setter(AProp, AProp->SetOrd)(*AInstance, AValue);
}

double GetFloatProp(TObject* AInstance, PPropInfo AProp) {
  CheckInstance(AInstance, AProp);
  // There is no conversion between kinds: an integer property raises here and must be read with
  // GetOrdProp.
  if (AProp->Kind != tkFloat || !AProp->GetFloat) RaiseKind(AProp);
  return AProp->GetFloat(*AInstance);
}

void SetFloatProp(TObject* AInstance, PPropInfo AProp, double AValue) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkFloat) RaiseKind(AProp);
  Setter(AProp, AProp->SetFloat)(*AInstance, AValue);
}

String GetStrProp(TObject* AInstance, PPropInfo AProp) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkString || !AProp->GetStr) RaiseKind(AProp);
  return AProp->GetStr(*AInstance);
}

void SetStrProp(TObject* AInstance, PPropInfo AProp, const String& AValue) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkString) RaiseKind(AProp);
  Setter(AProp, AProp->SetStr)(*AInstance, AValue);
}

TObject* GetObjectProp(TObject* AInstance, PPropInfo AProp) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkClass || !AProp->GetObject) RaiseKind(AProp);
  return AProp->GetObject(*AInstance);
}

void SetObjectProp(TObject* AInstance, PPropInfo AProp, TObject* AValue) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkClass) RaiseKind(AProp);
  Setter(AProp, AProp->SetObject)(*AInstance, AValue);
}

TMethod GetMethodProp(TObject* AInstance, PPropInfo AProp) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkMethod || !AProp->GetMethod) RaiseKind(AProp);
  return AProp->GetMethod(*AInstance);
}

void SetMethodProp(TObject* AInstance, PPropInfo AProp, const TMethod& AValue) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkMethod) RaiseKind(AProp);
  Setter(AProp, AProp->SetMethod)(*AInstance, AValue);
}

String GetEnumProp(TObject* AInstance, PPropInfo AProp) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkEnumeration) RaiseKind(AProp);
  // A stored value outside the enumeration gives an empty string.
  return GetEnumName(AProp->PropType, static_cast<Integer>(GetOrdProp(AInstance, AProp)));
}

void SetEnumProp(TObject* AInstance, PPropInfo AProp, StringView AValue) {
  CheckInstance(AInstance, AProp);
  if (AProp->Kind != tkEnumeration) RaiseKind(AProp);
  // The name is resolved before the setter is called, so an unknown one leaves the property
  // unchanged.
  const Integer v = GetEnumValue(AProp->PropType, AValue);
  if (v < 0) throw EPropertyConvertError(Format(u"Invalid property element: %s", {String(AValue)}));
  SetOrdProp(AInstance, AProp, v);
}

Variant GetPropValue(TObject* AInstance, PPropInfo AProp) {
  CheckInstance(AInstance, AProp);
  switch (AProp->Kind) {
    case tkInteger: return Variant(static_cast<int>(GetOrdProp(AInstance, AProp)));
    case tkInt64: return Variant(static_cast<int64_t>(GetOrdProp(AInstance, AProp)));
    case tkEnumeration:
      // Boolean comes back as a Boolean Variant; other enumerations come back as the name of the
      // value.
      if (AProp->PropType == TypeInfoBoolean()) return Variant(GetOrdProp(AInstance, AProp) != 0);
      return Variant(GetEnumProp(AInstance, AProp));
    case tkSet:
      return Variant(SetToString(AProp->PropType, static_cast<Integer>(GetOrdProp(AInstance, AProp)), false));
    case tkFloat: return Variant(GetFloatProp(AInstance, AProp));
    case tkString: return Variant(GetStrProp(AInstance, AProp));
    case tkClass:
      // The object travels as its address in an integer, with no ownership attached. SetPropValue
      // has no case for this kind, so the value cannot be written back that way.
      return Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(GetObjectProp(AInstance, AProp))));
    case tkVariant:
      if (!AProp->GetVariant) RaiseKind(AProp);
      return AProp->GetVariant(*AInstance);
    default: RaiseKind(AProp);
  }
}

void SetPropValue(TObject* AInstance, PPropInfo AProp, const Variant& AValue) {
  CheckInstance(AInstance, AProp);
  // Text selects parsing by name for enumerations and sets; anything else is taken as the ordinal
  // value or the bit mask.
  const bool isText = AValue.VarType() == varUString || AValue.VarType() == varOleStr || AValue.VarType() == varString;
  switch (AProp->Kind) {
    case tkInteger: SetOrdProp(AInstance, AProp, AValue.AsInteger()); return;
    case tkInt64: SetOrdProp(AInstance, AProp, AValue.AsInt64()); return;
    case tkEnumeration:
      // Text for a Boolean takes the next branch and is matched by name without regard to case, so
      // only True and False are accepted there.
      if (AProp->PropType == TypeInfoBoolean() && !isText) SetOrdProp(AInstance, AProp, AValue.AsBoolean() ? 1 : 0);
      else if (isText) SetEnumProp(AInstance, AProp, AValue.AsString());
      else SetOrdProp(AInstance, AProp, AValue.AsInteger());
      return;
    case tkSet:
      SetOrdProp(AInstance, AProp, isText ? StringToSet(AProp->PropType, AValue.AsString()) : AValue.AsInteger());
      return;
    case tkFloat: SetFloatProp(AInstance, AProp, AValue.AsDouble()); return;
    case tkString: SetStrProp(AInstance, AProp, AValue.AsString()); return;
    case tkVariant: Setter(AProp, AProp->SetVariant)(*AInstance, AValue); return;
    // Class and method properties end here and must be set through SetObjectProp and
    // SetMethodProp.
    default: RaiseKind(AProp);
  }
}
