// The key list: a string list with typed values (TNxStrings<T>) whose strings are keys
// of one key data type. Its order and binary searches use the key compare function of
// that type (texts under the user's locale, ordinal texts, integers, floats, dates),
// not the text comparison of the string list. Beside the string-list operations it
// searches with seek flags (prefix, nearest position), compares two keys by its rule
// and sorts items with equal keys by a comparer of their data.
//
// The key data type and the case rule may change at any time; neither reorders the
// items, so later searches follow the new comparison over the old order.
#pragma once

#include "base/lib/Core/model/iBusinessKeys.h"
#include "nx/zud/text/uClasses.h"
#include "nx/zud/containers/uGenericsStrings.h"
#include "nx/zud/containers/uZUDStringList.h"

#include <functional>

// Orders two items with equal keys by what the comparer reads from the list at the
// items' current positions: negative, zero or positive. Asked only while sorting,
// only for equal keys and only when the list accepts duplicates.
class INxKeyStringsDataComparer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5C0D0074-75FE-4C03-99F2-FB37DDB5E359}");
  virtual Integer Compare(NativeInt AIndex1, NativeInt AIndex2) = 0;
};

// Compares two keys: negative, zero or positive as the first sorts before, with or
// after the second.
using TNxKeyCompareFunc = std::function<Integer(const String& AKey1, const String& AKey2)>;

// The inner list of a key list: the runtime's string list whose Find searches by the
// key compare and whose Sort does nothing (so switching Sorted on or changing the case
// rule never reorders it; the key list sorts through SortWithData).
class TNxKeys : public TNRLStringList {
 public:
  // Not sorted, dupIgnore, case-insensitive, keys compared as ktString.
  TNxKeys();

  // Binary search by key; the list must be sorted (otherwise an assertion). Found: the
  // lowest equal key under dupAccept, the first met otherwise. Not found: Index is
  // where S would be inserted.
  bool Find(const String& S, Integer& Index) const override;
  // Search with seek flags on a sorted list (otherwise an assertion). A match is the
  // lowest of the equal keys whatever the duplicates policy; sfPartial compares only
  // the first Length(S) characters of each key (ignored for numeric and date keys);
  // sfApprox without a match gives the first greater key (false and -1 when there is
  // none). Index is -1 when nothing is found; a failure while searching gives false.
  bool FindEx(const String& S, Integer& Index, TNxSeekFlags AFlags) const;
  // Does nothing.
  void Sort() override;
  // Sorts an unsorted list of two items or more by key and, for equal keys under
  // dupAccept, by ADataComparer (may be unassigned). Not stable. Raises OnChanging and
  // OnChange around the sort and around every exchange.
  void SortWithData(const TIntfPtr<INxKeyStringsDataComparer>& ADataComparer);

  TNxKeyDataType GetKeyDataType() const { return fKeyDataType; }
  // ktUnknown and ktCurrency have no compare function: the type is taken, the
  // assertion fails and the previous compare function stays.
  void SetKeyDataType(TNxKeyDataType AValue);
  TNxKeyCompareFunc GetKeyCompareFunc() const;

 private:
  using TCompareMethod = Integer (TNxKeys::*)(const String&, const String&) const;

  Integer StringKeyCompare(const String& AKey1, const String& AKey2) const;
  Integer ASCIIStringKeyCompare(const String& AKey1, const String& AKey2) const;
  Integer IntegerKeyCompare(const String& AKey1, const String& AKey2) const;
  Integer FloatKeyCompare(const String& AKey1, const String& AKey2) const;
  Integer CompareKeys(const String& AKey1, const String& AKey2) const { return (this->*fKeyCompareFunc)(AKey1, AKey2); }
  void CheckKeyCompareFunc() const;

  TCompareMethod fKeyCompareFunc = nullptr;
  TNxKeyDataType fKeyDataType = ktUnknown;
};

template <class T>
class INxKeyStrings : public virtual INxStrings<T> {
 public:
  NX_INTERFACE_GUID("{D4577307-8C49-4BCE-9ED1-168988CCB6BF}");
  using INxStrings<T>::Sort;
  // Find(S, Index) of INxStrings<T> is the key search of TNxKeys::Find.
  virtual TNxKeyDataType GetKeyDataType() = 0;
  virtual void SetKeyDataType(TNxKeyDataType AValue) = 0;
  virtual Integer KeyCompare(const String& AKey1, const String& AKey2) = 0;
  // Sorts an unsorted list by key, equal keys by ADataComparer (see TNxKeys).
  virtual void Sort(const TIntfPtr<INxKeyStringsDataComparer>& ADataComparer) = 0;
  virtual bool FindEx(const String& S, Integer& Index, TNxSeekFlags AFlags) = 0;
};

template <class T>
class TNxKeyStrings : public TInterfaced<TNxStrings<T>, INxKeyStrings<T>> {
  using TBase = TInterfaced<TNxStrings<T>, INxKeyStrings<T>>;

 public:
  using TNxKeys = ::TNxKeys;

  // A new, empty key list: not sorted, dupIgnore, case-insensitive, ktString.
  static TIntfPtr<INxKeyStrings<T>> New() { return NxCreate<TNxKeyStrings<T>>(); }

  // Switching on sorts first (by key, then by GetDataComparer), then sets the flag.
  void SetSorted(bool AValue) override {
    if (AValue == this->GetSorted()) return;
    if (AValue) Sort(GetDataComparer());
    Keys().SetSorted(AValue);
  }
  // Sorts an unsorted list by key with the comparer of GetDataComparer.
  void Sort() override { Sort(GetDataComparer()); }
  void Sort(const TIntfPtr<INxKeyStringsDataComparer>& ADataComparer) override { Keys().SortWithData(ADataComparer); }
  TNxKeyDataType GetKeyDataType() override { return Keys().GetKeyDataType(); }
  void SetKeyDataType(TNxKeyDataType AValue) override { Keys().SetKeyDataType(AValue); }
  Integer KeyCompare(const String& AKey1, const String& AKey2) override {
    return Keys().GetKeyCompareFunc()(AKey1, AKey2);
  }
  bool FindEx(const String& S, Integer& Index, TNxSeekFlags AFlags) override { return Keys().FindEx(S, Index, AFlags); }

 protected:
  std::unique_ptr<TNRLStringList> CreateItems() override { return std::make_unique<TNxKeys>(); }
  // The comparer that orders items with equal keys; none in the base class.
  virtual TIntfPtr<INxKeyStringsDataComparer> GetDataComparer() { return nullptr; }

  TNxKeys& Keys() {
    auto* keys = dynamic_cast<TNxKeys*>(&this->Items());
    if (!keys) throw EInvalidCast(u"Invalid class typecast");
    return *keys;
  }
};
