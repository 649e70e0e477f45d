// Published properties: what a class lets the framework read and write by name.
//
// C++ has no run-time list of a class's properties, so a class that the framework
// reads properties of registers them here once: each property with its name, its kind,
// the type of an enumeration or set, a getter and (unless it is read-only) a setter.
// A class names the registered class it derives from and inherits its properties; it
// may also carry attribute objects, which only the class itself declares. Property
// names are found without regard to case (ASCII letters).
//
//   NxPublishClass<TButton, TControl>(u"TButton")
//       .Str(u"Caption", [](TButton& b) { return b.Caption; },
//            [](TButton& b, const String& v) { b.Caption = v; })
//       .Enum(u"Align", &cAlignTypeInfo, ...);
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"
#include "platform/classes/Variants.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <typeindex>
#include <vector>

NX_DECLARE_EXCEPTION(EPropertyError, Exception);
NX_DECLARE_EXCEPTION(EPropertyConvertError, Exception);
NX_DECLARE_EXCEPTION(EPropReadOnly, EPropertyError);

enum TTypeKind : Byte {
  tkUnknown,
  tkInteger,      // up to 32 bits
  tkInt64,
  tkEnumeration,  // Boolean is the enumeration (False, True)
  tkSet,          // of an enumeration of at most 32 values
  tkFloat,
  tkString,
  tkClass,
  tkMethod,
  tkVariant,
};

// Type information of an enumeration (its value names by ordinal) or of a set (its
// element enumeration).
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  std::vector<String> EnumNames;
  const TTypeInfo* CompType = nullptr;

  static TTypeInfo Enumeration(String AName, std::initializer_list<const char16_t*> ANames);
  static TTypeInfo SetOf(String AName, const TTypeInfo* AElement);
};
using PTypeInfo = const TTypeInfo*;

// The enumeration (False, True).
PTypeInfo TypeInfoBoolean();
// The name of an enumeration value; empty for an ordinal outside the type.
String GetEnumName(PTypeInfo ATypeInfo, Integer AValue);
// The ordinal of a value name (case ignored); -1 when the type has no such name.
Integer GetEnumValue(PTypeInfo ATypeInfo, StringView AName);
// "[a,b]" for the elements of a set value, and back ("a,b" without brackets is read
// too); an unknown element name raises EPropertyConvertError.
String SetToString(PTypeInfo ASetType, Integer AValue, bool ABrackets = true);
Integer StringToSet(PTypeInfo ASetType, StringView AValue);

// An event handler: the code and the object it is bound to.
struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

// One published property. The accessors that fit its kind are set: ordinal ones for
// integers, enumerations and sets, and one pair each for the other kinds.
struct TPropInfo {
  String Name;
  TTypeKind Kind = tkUnknown;
  PTypeInfo PropType = nullptr;  // enumerations and sets; named integer types
  std::function<Int64(TObject&)> GetOrd;
  std::function<void(TObject&, Int64)> SetOrd;
  std::function<double(TObject&)> GetFloat;
  std::function<void(TObject&, double)> SetFloat;
  std::function<String(TObject&)> GetStr;
  std::function<void(TObject&, const String&)> SetStr;
  std::function<TObject*(TObject&)> GetObject;
  std::function<void(TObject&, TObject*)> SetObject;
  std::function<TMethod(TObject&)> GetMethod;
  std::function<void(TObject&, const TMethod&)> SetMethod;
  std::function<Variant(TObject&)> GetVariant;
  std::function<void(TObject&, const Variant&)> SetVariant;
  // Whether a component stream gets the property; none: always.
  std::function<bool(TObject&)> Stored;

  bool IsWritable() const { return SetOrd || SetFloat || SetStr || SetObject || SetMethod || SetVariant; }
};
using PPropInfo = const TPropInfo*;

// The registration of one class.
class TPublishedClass {
 public:
  TPublishedClass(String AClassName, const std::type_info& AType, const TPublishedClass* AParent,
                  std::function<bool(const TObject*)> AIsInstance);
  const String& ClassName() const { return fClassName; }
  const std::type_info& Type() const { return *fType; }
  const TPublishedClass* Parent() const { return fParent; }
  bool IsInstance(const TObject* AObject) const { return fIsInstance(AObject); }
  // Depth in the chain of registered classes (0 for a class without a parent).
  Integer Depth() const;
  // The property of the name, the class's own before its ancestors'; nullptr when none.
  PPropInfo FindProperty(StringView AName) const;
  // Every property, ancestors' first; a property the class (or a nearer ancestor) declares
  // again takes the place of the ancestor's of that name.
  std::vector<PPropInfo> Properties() const;
  const std::vector<std::shared_ptr<const TObject>>& Attributes() const { return fAttributes; }

  void AddProperty(TPropInfo AInfo);
  void AddAttribute(std::shared_ptr<const TObject> AAttribute);

 private:
  String fClassName;
  const std::type_info* fType;
  const TPublishedClass* fParent;
  std::function<bool(const TObject*)> fIsInstance;
  std::vector<std::unique_ptr<TPropInfo>> fProps;
  std::vector<std::shared_ptr<const TObject>> fAttributes;
};

// The registration of a C++ class; nullptr when it was never registered.
const TPublishedClass* FindPublishedClass(const std::type_info& AType);
// The registration that describes an object: its own class's, else that of the most
// derived registered class it is an instance of; nullptr when none fits.
const TPublishedClass* PublishedClassOf(const TObject* AObject);
// Every registered class, ordered by class name (ordinal, case kept). A class is registered
// when its unit first needs it (most at the first construction of one of its objects).
std::vector<const TPublishedClass*> PublishedClasses();
// Registers a class (again: the same registration); the parent must be registered first.
TPublishedClass& RegisterPublishedClass(String AClassName, const std::type_info& AType,
                                        const std::type_info* AParent,
                                        std::function<bool(const TObject*)> AIsInstance);

// The property of an object by name; nullptr when the object's class has none (or is
// not registered).
PPropInfo GetPropInfo(const TObject* AInstance, StringView APropName);

// Typed access. A property of another kind raises EPropertyConvertError; writing a
// read-only property raises EPropReadOnly.
Int64 GetOrdProp(TObject* AInstance, PPropInfo AProp);
void SetOrdProp(TObject* AInstance, PPropInfo AProp, Int64 AValue);
double GetFloatProp(TObject* AInstance, PPropInfo AProp);
void SetFloatProp(TObject* AInstance, PPropInfo AProp, double AValue);
String GetStrProp(TObject* AInstance, PPropInfo AProp);
void SetStrProp(TObject* AInstance, PPropInfo AProp, const String& AValue);
TObject* GetObjectProp(TObject* AInstance, PPropInfo AProp);
void SetObjectProp(TObject* AInstance, PPropInfo AProp, TObject* AValue);
TMethod GetMethodProp(TObject* AInstance, PPropInfo AProp);
void SetMethodProp(TObject* AInstance, PPropInfo AProp, const TMethod& AValue);
String GetEnumProp(TObject* AInstance, PPropInfo AProp);
// An unknown value name raises EPropertyConvertError "Invalid property element: %s".
void SetEnumProp(TObject* AInstance, PPropInfo AProp, StringView AValue);
// The value as a variant: enumerations and sets as their names (Boolean as a Boolean),
// objects as their address. Methods raise EPropertyConvertError.
Variant GetPropValue(TObject* AInstance, PPropInfo AProp);
// The variant converted to the property's kind (enumerations and sets from their names
// or numbers); EVariantTypeCastError or EPropertyConvertError when it does not convert.
void SetPropValue(TObject* AInstance, PPropInfo AProp, const Variant& AValue);

// The builder NxPublishClass returns.
template <class C>
class TPublishedClassBuilder {
 public:
  explicit TPublishedClassBuilder(TPublishedClass& AClass) : fClass(AClass) {}

  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Int(const String& AName, G AGet, S ASet = nullptr) {
    return Ordinal(AName, tkInteger, nullptr, AGet, ASet);
  }
  // An integer of a named integer type (PropType of kind tkInteger, such as a colour), whose
  // values may have names in component streams (platform/classes/ComponentStreams).
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& IntOfType(const String& AName, PTypeInfo AType, G AGet, S ASet = nullptr) {
    return Ordinal(AName, tkInteger, AType, AGet, ASet);
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Int64Prop(const String& AName, G AGet, S ASet = nullptr) {
    return Ordinal(AName, tkInt64, nullptr, AGet, ASet);
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Bool(const String& AName, G AGet, S ASet = nullptr) {
    return Ordinal(AName, tkEnumeration, TypeInfoBoolean(), AGet, ASet);
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Enum(const String& AName, PTypeInfo AType, G AGet, S ASet = nullptr) {
    return Ordinal(AName, tkEnumeration, AType, AGet, ASet);
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Set(const String& AName, PTypeInfo AType, G AGet, S ASet = nullptr) {
    return Ordinal(AName, tkSet, AType, AGet, ASet);
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Float(const String& AName, G AGet, S ASet = nullptr) {
    TPropInfo p = Named(AName, tkFloat);
    p.GetFloat = [AGet](TObject& o) { return static_cast<double>(AGet(Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>) p.SetFloat = [ASet](TObject& o, double v) { ASet(Self(o), v); };
    return Add(std::move(p));
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Str(const String& AName, G AGet, S ASet = nullptr) {
    TPropInfo p = Named(AName, tkString);
    p.GetStr = [AGet](TObject& o) { return String(AGet(Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>) p.SetStr = [ASet](TObject& o, const String& v) { ASet(Self(o), v); };
    return Add(std::move(p));
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Object(const String& AName, G AGet, S ASet = nullptr) {
    TPropInfo p = Named(AName, tkClass);
    p.GetObject = [AGet](TObject& o) -> TObject* { return AGet(Self(o)); };
    if constexpr (!std::is_null_pointer_v<S>) p.SetObject = [ASet](TObject& o, TObject* v) { ASet(Self(o), v); };
    return Add(std::move(p));
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& Method(const String& AName, G AGet, S ASet = nullptr) {
    TPropInfo p = Named(AName, tkMethod);
    p.GetMethod = [AGet](TObject& o) { return TMethod(AGet(Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>) p.SetMethod = [ASet](TObject& o, const TMethod& v) { ASet(Self(o), v); };
    return Add(std::move(p));
  }
  template <class G, class S = std::nullptr_t>
  TPublishedClassBuilder& VariantProp(const String& AName, G AGet, S ASet = nullptr) {
    TPropInfo p = Named(AName, tkVariant);
    p.GetVariant = [AGet](TObject& o) { return Variant(AGet(Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>) p.SetVariant = [ASet](TObject& o, const Variant& v) { ASet(Self(o), v); };
    return Add(std::move(p));
  }
  // The class's property AName goes to component streams only while AStored says so.
  template <class T>
  TPublishedClassBuilder& StoredIf(const String& AName, T AStored) {
    PPropInfo existing = fClass.FindProperty(AName);
    if (!existing) throw EPropertyError(u"Unknown property: " + AName);
    TPropInfo p = *existing;
    p.Stored = [AStored](TObject& o) { return static_cast<bool>(AStored(Self(o))); };
    return Add(std::move(p));
  }
  // An attribute object declared on the class.
  TPublishedClassBuilder& Attribute(std::shared_ptr<const TObject> AAttribute) {
    fClass.AddAttribute(std::move(AAttribute));
    return *this;
  }
  TPublishedClass& Class() const { return fClass; }

 private:
  static C& Self(TObject& o) { return dynamic_cast<C&>(o); }
  static TPropInfo Named(const String& AName, TTypeKind AKind) {
    TPropInfo p;
    p.Name = AName;
    p.Kind = AKind;
    return p;
  }
  template <class G, class S>
  TPublishedClassBuilder& Ordinal(const String& AName, TTypeKind AKind, PTypeInfo AType, G AGet, S ASet) {
    TPropInfo p = Named(AName, AKind);
    p.PropType = AType;
    p.GetOrd = [AGet](TObject& o) { return static_cast<Int64>(AGet(Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>) p.SetOrd = [ASet](TObject& o, Int64 v) { ASet(Self(o), v); };
    return Add(std::move(p));
  }
  TPublishedClassBuilder& Add(TPropInfo p) {
    fClass.AddProperty(std::move(p));
    return *this;
  }
  TPublishedClass& fClass;
};

// Registers class C (with the registered class P it derives from, or none) and returns
// the builder for its properties. Register once, at start-up, before the class is read.
template <class C, class P = void>
TPublishedClassBuilder<C> NxPublishClass(const String& AClassName) {
  const std::type_info* parent = nullptr;
  if constexpr (!std::is_void_v<P>) {
    static_assert(std::is_base_of_v<P, C>, "the parent must be a base class");
    parent = &typeid(P);
  }
  auto& cls = RegisterPublishedClass(AClassName, typeid(C), parent,
                                     [](const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; });
  return TPublishedClassBuilder<C>(cls);
}
