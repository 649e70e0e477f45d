// The runtime's generic building blocks: dynamic arrays, the notification kinds of
// generic collections, the duplicates policy, comparers with the default ordering
// of each element type, the enumerator/enumerable bases and the type names that
// messages print for an element type.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

#include <compare>
#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// A dynamic array of T.
template <class T>
using TArray = std::vector<T>;

// What a generic collection reports for an item that enters or leaves it.
enum TCollectionNotification : uint8_t { cnAdding = 0, cnAdded, cnExtracting, cnExtracted, cnDeleting, cnRemoved };

// What a sorted or checked list does with an item equal to one it holds.
enum TDuplicates : uint8_t { dupIgnore = 0, dupAccept, dupError };

namespace nx_detail {

template <class T>
struct IsIntfPtr : std::false_type {};
template <class I>
struct IsIntfPtr<TIntfPtr<I>> : std::true_type {};

template <class T>
concept LessComparable = requires(const T& a, const T& b) {
  { a < b } -> std::convertible_to<bool>;
};
template <class T>
concept EqualityComparable = requires(const T& a, const T& b) {
  { a == b } -> std::convertible_to<bool>;
};

[[noreturn]] void NoDefaultComparison(const std::type_info& type);

template <class A>
int ThreeWay(const A& a, const A& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The default order of T: texts ordinally by UTF-16 code units, numbers by value,
// object and interface references by address, GUIDs and other plain records byte by
// byte over their storage, arrays element by element with the shorter one first.
template <class T>
int DefaultCompare(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, TGUID>) {
    auto ba = a.ToBytes(), bb = b.ToBytes();
    int c = std::memcmp(ba.data(), bb.data(), ba.size());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else if constexpr (std::is_pointer_v<T>) {
    if (a == b) return 0;
    return std::less<const volatile void*>()(a, b) ? -1 : 1;
  } else if constexpr (IsIntfPtr<T>::value) {
    return DefaultCompare<const void*>(a.get(), b.get());
  } else if constexpr (std::is_enum_v<T>) {
    return ThreeWay(static_cast<std::underlying_type_t<T>>(a), static_cast<std::underlying_type_t<T>>(b));
  } else if constexpr (LessComparable<T>) {
    return ThreeWay(a, b);
  } else if constexpr (std::is_trivially_copyable_v<T>) {
    int c = std::memcmp(&a, &b, sizeof(T));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else {
    NoDefaultComparison(typeid(T));
  }
}

// The default equality of T: texts ordinally, references by identity, plain
// records by their bytes.
template <class T>
bool DefaultEquals(const T& a, const T& b) {
  if constexpr (EqualityComparable<T>) {
    return a == b;
  } else if constexpr (std::is_trivially_copyable_v<T>) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    NoDefaultComparison(typeid(T));
  }
}

}  // namespace nx_detail

// A comparer: negative, zero or positive as Left sorts before, equal to or after Right.
template <class T>
class IComparer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7B2E47A1-6C3D-4E8F-9A10-2B3C4D5E6F71}");
  virtual Integer Compare(const T& Left, const T& Right) = 0;
};

template <class T>
class TComparer : public TInterfaced<TInterfacedObject, IComparer<T>> {
 public:
  using TCompareFunc = std::function<Integer(const T&, const T&)>;
  explicit TComparer(TCompareFunc f) : fCompare(std::move(f)) {}
  Integer Compare(const T& Left, const T& Right) override { return fCompare(Left, Right); }

  // The default comparer of T (see nx_detail::DefaultCompare).
  static TIntfPtr<IComparer<T>> Default() {
    return Construct([](const T& a, const T& b) { return Integer(nx_detail::DefaultCompare(a, b)); });
  }
  // A comparer over a comparison function.
  static TIntfPtr<IComparer<T>> Construct(TCompareFunc f) { return new TComparer(std::move(f)); }

 private:
  TCompareFunc fCompare;
};

// The enumerator base: starts before the first item; MoveNext advances.
template <class T>
class TEnumerator : public TObject {
 public:
  virtual T GetCurrent() = 0;
  virtual bool MoveNext() = 0;
  T Current() { return GetCurrent(); }
};

// A class whose items can be enumerated; the caller owns the enumerator.
template <class T>
class TEnumerable : public TObject {
 public:
  virtual std::unique_ptr<TEnumerator<T>> GetEnumerator() = 0;
};

template <class T>
class IEnumerator : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7B2E47A1-6C3D-4E8F-9A10-2B3C4D5E6F72}");
  virtual T GetCurrent() = 0;
  virtual bool MoveNext() = 0;
};

template <class T>
class IEnumerable : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7B2E47A1-6C3D-4E8F-9A10-2B3C4D5E6F73}");
  virtual TIntfPtr<IEnumerator<T>> GetEnumerator() = 0;
};

namespace nx_detail {
template <class T>
constexpr const char16_t* PlainTypeName() {
  if constexpr (std::is_same_v<T, Integer>) return u"Integer";
  else if constexpr (std::is_same_v<T, Cardinal>) return u"Cardinal";
  else if constexpr (std::is_same_v<T, Int64>) return u"Int64";
  else if constexpr (std::is_same_v<T, UInt64>) return u"UInt64";
  else if constexpr (std::is_same_v<T, SmallInt>) return u"SmallInt";
  else if constexpr (std::is_same_v<T, Word>) return u"Word";
  else if constexpr (std::is_same_v<T, Byte>) return u"Byte";
  else if constexpr (std::is_same_v<T, ShortInt>) return u"ShortInt";
  else if constexpr (std::is_same_v<T, bool>) return u"Boolean";
  else if constexpr (std::is_same_v<T, double>) return u"Double";
  else if constexpr (std::is_same_v<T, char16_t>) return u"Char";
  else if constexpr (std::is_same_v<T, String>) return u"string";
  else return nullptr;
}
template <class T>
struct GenericInstance : std::false_type {};
template <template <class...> class Tmpl, class... A>
struct GenericInstance<Tmpl<A...>> : std::true_type {
  static String Arguments();
};
}  // namespace nx_detail

// The name the runtime's type information records for T: "Integer", "string",
// "TGUID" for the plain types, the bare class or interface name for references, and
// for a generic instance its arguments qualified ("INxList<System.Integer>").
template <class T>
String GetTypeName() {
  if constexpr (nx_detail::PlainTypeName<T>() != nullptr) {
    return nx_detail::PlainTypeName<T>();
  } else if constexpr (std::is_pointer_v<T>) {
    return GetTypeName<std::remove_cv_t<std::remove_pointer_t<T>>>();
  } else if constexpr (nx_detail::IsIntfPtr<T>::value) {
    return GetTypeName<std::remove_pointer_t<decltype(std::declval<T>().get())>>();
  } else {
    String name = ClassNameOf(typeid(T));
    if constexpr (nx_detail::GenericInstance<T>::value)
      name = name.substr(0, name.find(u'<')) + u"<" + nx_detail::GenericInstance<T>::Arguments() + u">";
    return name;
  }
}

template <template <class...> class Tmpl, class... A>
String nx_detail::GenericInstance<Tmpl<A...>>::Arguments() {
  String out;
  auto one = [&out]<class X>(std::type_identity<X>) {
    if (!out.empty()) out += u",";
    if constexpr (PlainTypeName<X>() != nullptr)
      out += String(u"System.") + PlainTypeName<X>();
    else
      out += GetTypeName<X>();
  };
  (one(std::type_identity<A>{}), ...);
  return out;
}
