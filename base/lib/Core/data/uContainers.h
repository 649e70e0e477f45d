// Serialisable containers: string, GUID, pointer, integer and interface lists; string-keyed
// maps of pointers, classes, interfaces and serialisable objects; boxed scalar values. All
// derive from TNxSerializableObject and are registered with the module's marshaller by
// ContainersUnitInitialization under their class ids (the class name without "TNx").
//
// Pointers and class references are never written into a data tree as addresses: saving
// or loading a pointer list, a pointer map or a class map that holds entries raises
// ENxList, as for interface lists and maps.
#pragma once

#include "base/lib/Core/data/uMarshal.h"
#include "nx/zud/text/uClasses.h"

#include <functional>
#include <initializer_list>
#include <memory>

// Raised for a duplicate under dupError, for changes a sorted list does not take, and for items
// that cannot be saved or loaded. A bad index in the pointer-based lists raises EListError
// instead, so a handler for this class does not catch it.
class ENxList : public Exception {
 public:
  using Exception::Exception;
};

// --- lists -------------------------------------------------------------------------------

class INxCommonList : public virtual INxSerializable {
 public:
  NX_INTERFACE_GUID("{1AC69EDD-4D25-46EC-802C-2D72E57773AA}");
  virtual Integer GetCount() = 0;
  // In the pointer-based lists the policy acts only on additions to a sorted list; an unsorted one
  // takes duplicates under any setting.
  virtual TDuplicates GetDuplicates() = 0;
  virtual bool GetSorted() = 0;
  virtual void SetDuplicates(TDuplicates AValue) = 0;
  // In the pointer-based lists, switching on sorts the present items at once and later additions
  // find their own place. Switching off keeps the order reached.
  virtual void SetSorted(bool AValue) = 0;
  virtual void Exchange(Integer AIndex1, Integer AIndex2) = 0;
};

// Strings with set operations and conversion from and to separated text. Whether two strings are
// equal follows the list's case setting.
class INxStringList : public virtual INxCommonList {
 public:
  NX_INTERFACE_GUID("{5C589158-F6D0-4FA5-911A-56EDF67CF53C}");
  virtual bool GetCaseSensitive() = 0;
  virtual void SetCaseSensitive(bool AValue) = 0;
  virtual Integer Add(const String& AValue) = 0;
  virtual void Insert(const String& AValue, Integer AIndex) = 0;
  // Gives back the string that was removed.
  virtual String Remove(Integer AIndex) = 0;
  virtual void RemoveValue(const String& AValue) = 0;
  virtual String GetItem(Integer AIndex) = 0;
  virtual void SetItem(Integer AIndex, const String& AValue) = 0;
  // Answers -1 when the value is absent, which the set operations test for.
  virtual Integer IndexOf(const String& AValue) = 0;
  // Not the reverse of Split: blank items are left out and the others trimmed, so splitting the
  // joined text may give fewer items.
  virtual String Join(const String& ASeparator, const String& APrefix, const String& ASuffix) = 0;
  virtual void Split(const String& ASeparator, const String& AValue) = 0;
  // The three set operations build a new list and leave both operands as they are. The new list
  // has default settings, not those of the operands. A null argument counts as an empty list.
  virtual TIntfPtr<INxStringList> Complement(const TIntfPtr<INxStringList>& AList) = 0;
  virtual TIntfPtr<INxStringList> Intersection(const TIntfPtr<INxStringList>& AList) = 0;
  virtual TIntfPtr<INxStringList> Union(const TIntfPtr<INxStringList>& AList) = 0;
  // Changes this list, unlike Union. MergeWith adds only what is not yet here, CopyFrom adds
  // everything and keeps the old content; a null list changes nothing in either.
  virtual void MergeWith(const TIntfPtr<INxStringList>& AList) = 0;
  virtual void CopyFrom(const TIntfPtr<INxStringList>& AList) = 0;
  virtual String GetTextStr() = 0;
  virtual void SetTextStr(const String& AValue) = 0;
};
using INxStringListPtr = TIntfPtr<INxStringList>;

// The same operations over GUID values. The implementation shares its storage with the string
// list, so sorting follows the packed strings and not the GUID's numeric fields.
class INxGUIDList : public virtual INxCommonList {
 public:
  NX_INTERFACE_GUID("{94221745-4338-433E-ABBF-86A077840DAD}");
  virtual Integer Add(const TGUID& AValue) = 0;
  virtual void Insert(const TGUID& AValue, Integer AIndex) = 0;
  virtual TGUID Remove(Integer AIndex) = 0;
  virtual void RemoveValue(const TGUID& AValue) = 0;
  virtual TGUID GetItem(Integer AIndex) = 0;
  virtual void SetItem(Integer AIndex, const TGUID& AValue) = 0;
  virtual Integer IndexOf(const TGUID& AValue) = 0;
};

// TNxCompareValuesProcObject (uClasses) orders two items: negative when the first sorts first.

class INxCustomPointerList : public virtual INxCommonList {
 public:
  NX_INTERFACE_GUID("{00000000-0000-0000-0000-000000000000}");
  virtual TNxCompareValuesProcObject GetCompareValues() = 0;
  // Set the comparison before switching sorting on: the order is established in SetSorted, and the
  // call here only stores the function.
  virtual void SetCompareValues(const TNxCompareValuesProcObject& ACompareValues) = 0;
};

// The operations the pointer and interface lists share, over an item type T.
template <class T>
class INxTypedPointerList : public virtual INxCustomPointerList {
 public:
  virtual Integer Add(const T& AValue) = 0;
  virtual void Insert(const T& AValue, Integer AIndex) = 0;
  virtual T Remove(Integer AIndex) = 0;
  virtual void RemoveValue(const T& AValue) = 0;
  virtual T GetItem(Integer AIndex) = 0;
  virtual void SetItem(Integer AIndex, const T& AValue) = 0;
  virtual Integer IndexOf(const T& AValue) = 0;
  // The default comparison is declared on the interface alone. The implementing classes declare
  // none, so calls made through them have to pass the argument; nullptr selects the list's own
  // comparison.
  virtual bool Exist(const T& AValue, const TNxCompareValuesProcObject& ACompare = nullptr) = 0;
  // Both searches give the index through AIndex, and it marks a match only when the result is
  // true. Among equal items FindFirst gives the lowest index and FindLast the highest: 1 and 2 for
  // 3 in 1, 3, 3, 5.
  virtual bool FindFirst(const T& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare = nullptr) = 0;
  virtual bool FindLast(const T& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare = nullptr) = 0;
};

// Bare addresses: the list neither owns nor frees what they point to.
class INxPointerList : public virtual INxTypedPointerList<void*> {
 public:
  NX_INTERFACE_GUID("{B389FCA8-19E8-4C3D-983F-964A4C475405}");
};

// Holds a counted reference to each non-null item for as long as the item is in the list.
class INxInterfaceList : public virtual INxTypedPointerList<TIntfPtr<IInterface>> {
 public:
  NX_INTERFACE_GUID("{02654D86-3FB8-4083-B922-83C5DB6BB807}");
};

// Has no access to the comparison, unlike the pointer lists; the implementation orders the values
// as signed 32-bit numbers.
class INxIntegerList : public virtual INxCommonList {
 public:
  NX_INTERFACE_GUID("{3776AF14-D043-44F5-9148-5F1FBF98484D}");
  virtual Integer Add(Integer AValue) = 0;
  virtual void Insert(Integer AValue, Integer AIndex) = 0;
  virtual Integer Remove(Integer AIndex) = 0;
  virtual void RemoveValue(Integer AValue) = 0;
  virtual Integer GetItem(Integer AIndex) = 0;
  virtual void SetItem(Integer AIndex, Integer AValue) = 0;
  virtual Integer IndexOf(Integer AValue) = 0;
  virtual String Join(const String& ASeparator, const String& APrefix, const String& ASuffix) = 0;
  virtual TIntfPtr<INxIntegerList> Complement(const TIntfPtr<INxIntegerList>& AList) = 0;
  virtual TIntfPtr<INxIntegerList> Intersection(const TIntfPtr<INxIntegerList>& AList) = 0;
  virtual TIntfPtr<INxIntegerList> Union(const TIntfPtr<INxIntegerList>& AList) = 0;
  // The pointer-list searches over the integer values.
  virtual bool FindFirst(Integer AValue, Integer& AIndex) = 0;
  // The last index of an equal value. Together with FindFirst it bounds the run of equal values in
  // a sorted list, whose length is last minus first plus one.
  virtual bool FindLast(Integer AValue, Integer& AIndex) = 0;
};
using INxIntegerListPtr = TIntfPtr<INxIntegerList>;

// Shared storage of the string and GUID lists. Its methods are not virtual and know nothing of the
// interfaces, so each derived class repeats them as overrides that call down to here.
class TNxCustomStringList : public TNxSerializableObject {
 public:
  TNxCustomStringList();

  Integer GetCount() { return fItems->Count(); }
  TDuplicates GetDuplicates() { return fItems->Duplicates(); }
  bool GetSorted() { return fItems->Sorted(); }
  void SetDuplicates(TDuplicates AValue) { fItems->SetDuplicates(AValue); }
  void SetSorted(bool AValue) { fItems->SetSorted(AValue); }
  void Exchange(Integer AIndex1, Integer AIndex2) { fItems->Exchange(AIndex1, AIndex2); }

 protected:
  void DoLoad(const INxDataTreeNodePtr& AData) override;
  void DoSave(const INxDataTreeNodePtr& AData) override;
  // Only the strings are dropped by this class; there are no objects attached to them that would
  // need freeing.
  void DoClear() override { fItems->Clear(); }

  // Created in the constructor and never replaced, so the methods use it without a null test.
  std::unique_ptr<TNxHashedStringList> fItems;
};

// The string list proper: simple operations pass straight to fItems, the others are built on it.
class TNxStringList : public TInterfaced<TNxCustomStringList, INxStringList, INxCommonList> {
 public:
  static INxStringListPtr New();
  static INxStringListPtr New(std::initializer_list<String> AItems);

  Integer GetCount() override { return TNxCustomStringList::GetCount(); }
  TDuplicates GetDuplicates() override { return TNxCustomStringList::GetDuplicates(); }
  bool GetSorted() override { return TNxCustomStringList::GetSorted(); }
  void SetDuplicates(TDuplicates AValue) override { TNxCustomStringList::SetDuplicates(AValue); }
  void SetSorted(bool AValue) override { TNxCustomStringList::SetSorted(AValue); }
  void Exchange(Integer AIndex1, Integer AIndex2) override { TNxCustomStringList::Exchange(AIndex1, AIndex2); }
  bool GetCaseSensitive() override { return fItems->CaseSensitive(); }
  void SetCaseSensitive(bool AValue) override { fItems->SetCaseSensitive(AValue); }
  Integer Add(const String& AValue) override { return fItems->Add(AValue); }
  // The interface takes the value first and the index second, the inner list the other way round.
  void Insert(const String& AValue, Integer AIndex) override { fItems->Insert(AIndex, AValue); }
  String Remove(Integer AIndex) override;
  void RemoveValue(const String& AValue) override;
  String GetItem(Integer AIndex) override { return fItems->Get(AIndex); }
  void SetItem(Integer AIndex, const String& AValue) override { fItems->Put(AIndex, AValue); }
  Integer IndexOf(const String& AValue) override { return fItems->IndexOf(AValue); }
  String Join(const String& ASeparator, const String& APrefix, const String& ASuffix) override;
  void Split(const String& ASeparator, const String& AValue) override;
  INxStringListPtr Complement(const INxStringListPtr& AList) override;
  INxStringListPtr Intersection(const INxStringListPtr& AList) override;
  INxStringListPtr Union(const INxStringListPtr& AList) override;
  void MergeWith(const INxStringListPtr& AList) override;
  void CopyFrom(const INxStringListPtr& AList) override;
  // Blank lines do not survive: a list of "a", an empty string and "b" gives two lines.
  String GetTextStr() override { return Join(u"\r\n", u"", u""); }
  // Splits at CR LF pairs only, so a lone line feed stays inside its item. Blank lines between
  // others become empty items, and one line break at the end adds none.
  void SetTextStr(const String& AValue) override { Split(u"\r\n", AValue); }
};

// Converts at the border: each GUID is packed to a string on the way in and unpacked on the way
// out, so loading and saving need no code of their own.
class TNxGUIDList : public TInterfaced<TNxCustomStringList, INxGUIDList, INxCommonList> {
 public:
  static TIntfPtr<INxGUIDList> New();

  Integer GetCount() override { return TNxCustomStringList::GetCount(); }
  TDuplicates GetDuplicates() override { return TNxCustomStringList::GetDuplicates(); }
  bool GetSorted() override { return TNxCustomStringList::GetSorted(); }
  void SetDuplicates(TDuplicates AValue) override { TNxCustomStringList::SetDuplicates(AValue); }
  void SetSorted(bool AValue) override { TNxCustomStringList::SetSorted(AValue); }
  void Exchange(Integer AIndex1, Integer AIndex2) override { TNxCustomStringList::Exchange(AIndex1, AIndex2); }
  Integer Add(const TGUID& AValue) override;
  void Insert(const TGUID& AValue, Integer AIndex) override;
  TGUID Remove(Integer AIndex) override;
  void RemoveValue(const TGUID& AValue) override;
  TGUID GetItem(Integer AIndex) override;
  void SetItem(Integer AIndex, const TGUID& AValue) override;
  Integer IndexOf(const TGUID& AValue) override;
};

// Pointer-sized items with a duplicates policy and an optional sorted order.
class TNxCustomPointerList : public TNxSerializableObject {
 public:
  // Installs the default comparison by the low 32 bits, so that sorting works without a call to
  // SetCompareValues.
  TNxCustomPointerList();
  ~TNxCustomPointerList() override;
  void BeforeDestruction() override;

  Integer GetCount() { return static_cast<Integer>(fItems.size()); }
  TDuplicates GetDuplicates() { return fDuplicates; }
  bool GetSorted() { return fSorted; }
  // Takes effect with the next addition; duplicates already present are not removed.
  void SetDuplicates(TDuplicates AValue) { fDuplicates = AValue; }
  void SetSorted(bool AValue);
  void Exchange(Integer AIndex1, Integer AIndex2);
  TNxCompareValuesProcObject GetCompareValues() { return fCompareValues; }
  void SetCompareValues(const TNxCompareValuesProcObject& ACompareValues) { fCompareValues = ACompareValues; }

 protected:
  // Returns the index at which the item now stands, or that of the equal item already present when
  // duplicates are ignored. Reports the item to ItemAdded only if it was really inserted.
  Integer AddItem(void* AValue);
  void InsertItem(void* AValue, Integer AIndex);
  // The one way out that does not report to ItemRemoved; an owner of counted items has to settle
  // the reference itself.
  void* RemoveItem(Integer AIndex);
  void* ItemAt(Integer AIndex) const;
  // Throws for a sorted list, since the new value might not fit the position.
  void PutItem(Integer AIndex, void* AValue);
  Integer IndexOfItem(void* AValue);
  // On a miss in a sorted list AIndex is the insertion position, which AddItem uses. On a miss in
  // an unsorted one it keeps what the caller put in.
  bool FindFirstItem(void* AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare);
  bool FindLastItem(void* AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare);
  bool SameItems(const INxSerializablePtr& AObject);

  // The default pair stores an item as an integer and suits integer lists only; the pointer and
  // interface lists override it to throw. A null node loads as 0.
  virtual void LoadItem(const INxDataTreeNodePtr& AData);
  virtual void SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex);
  // Without an override no two items are equal, so only empty lists would compare the same. The
  // index is valid in both lists, as SameItems has compared the counts before.
  virtual bool ItemEquals(Integer /*AIndex*/, const INxSerializablePtr& /*AOther*/) { return false; }
  virtual String ItemToString(void* AValue);
  // Called for every item that enters or leaves the list (interface lists count).
  virtual void ItemAdded(void* /*AValue*/) {}
  // Must be the counterpart of ItemAdded: interface lists add a reference in one and release it in
  // the other.
  virtual void ItemRemoved(void* /*AValue*/) {}

  void DoLoad(const INxDataTreeNodePtr& AData) override;
  void DoSave(const INxDataTreeNodePtr& AData) override;
  // Reports each item to ItemRemoved and resets the duplicates policy, but not sorting.
  void DoClear() override;
  bool DoSameAs(const INxSerializablePtr& AObject) override { return SameItems(AObject); }

  // While fSorted is set, the items stand in ascending order of fCompareValues, and the binary
  // searches rely on it.
  std::vector<void*> fItems;
  TDuplicates fDuplicates = dupAccept;
  bool fSorted = false;
  // Used whenever a search is called without a comparison of its own, and for the sort itself.
  TNxCompareValuesProcObject fCompareValues;

 private:
  // Called first by InsertItem and PutItem, so a refused call leaves the list as it was.
  void RefuseSorted();
  TNxCompareValuesProcObject CompareOf(const TNxCompareValuesProcObject& ACompare) const;
};

// The list operations of TNxCustomPointerList under the interface names.
#define NX_POINTER_LIST_COMMON(BASE)                                               \
  Integer GetCount() override { return BASE::GetCount(); }                         \
  TDuplicates GetDuplicates() override { return BASE::GetDuplicates(); }           \
  bool GetSorted() override { return BASE::GetSorted(); }                          \
  void SetDuplicates(TDuplicates AValue) override { BASE::SetDuplicates(AValue); } \
  void SetSorted(bool AValue) override { BASE::SetSorted(AValue); }                \
  void Exchange(Integer AIndex1, Integer AIndex2) override { BASE::Exchange(AIndex1, AIndex2); }

// Takes over the shared operations unchanged and adds only the void* signatures. Two lists are the
// same when they hold the same addresses in the same order, whatever the pointed-to data.
class TNxPointerList : public TInterfaced<TNxCustomPointerList, INxPointerList, INxCustomPointerList, INxCommonList> {
 public:
  static TIntfPtr<INxPointerList> New();
  NX_POINTER_LIST_COMMON(TNxCustomPointerList)
  TNxCompareValuesProcObject GetCompareValues() override { return fCompareValues; }
  void SetCompareValues(const TNxCompareValuesProcObject& A) override { fCompareValues = A; }
  Integer Add(void* const& AValue) override { return AddItem(AValue); }
  void Insert(void* const& AValue, Integer AIndex) override { InsertItem(AValue, AIndex); }
  void* Remove(Integer AIndex) override { return RemoveItem(AIndex); }
  void RemoveValue(void* const& AValue) override;
  void* GetItem(Integer AIndex) override { return ItemAt(AIndex); }
  void SetItem(Integer AIndex, void* const& AValue) override { PutItem(AIndex, AValue); }
  Integer IndexOf(void* const& AValue) override { return IndexOfItem(AValue); }
  bool Exist(void* const& AValue, const TNxCompareValuesProcObject& ACompare) override;
  bool FindFirst(void* const& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) override;
  bool FindLast(void* const& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) override;

 protected:
  void LoadItem(const INxDataTreeNodePtr& AData) override;
  void SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex) override;
  bool ItemEquals(Integer AIndex, const INxSerializablePtr& AOther) override;
};

// Adds nothing, and so keeps the base's integer LoadItem and SaveItem, which the pointer list
// replaces.
class TNxCustomIntegerList : public TNxCustomPointerList {};

// Keeps each integer in the pointer slot itself instead of pointing to it, so nothing is allocated
// per value and sorting, searching and storage come from the pointer list.
class TNxIntegerList : public TInterfaced<TNxCustomIntegerList, INxIntegerList, INxCommonList> {
 public:
  static INxIntegerListPtr New();
  static INxIntegerListPtr New(std::initializer_list<Integer> AValues);
  NX_POINTER_LIST_COMMON(TNxCustomIntegerList)
  Integer Add(Integer AValue) override { return AddItem(ToItem(AValue)); }
  void Insert(Integer AValue, Integer AIndex) override { InsertItem(ToItem(AValue), AIndex); }
  Integer Remove(Integer AIndex) override { return ToInteger(RemoveItem(AIndex)); }
  void RemoveValue(Integer AValue) override;
  Integer GetItem(Integer AIndex) override { return ToInteger(ItemAt(AIndex)); }
  void SetItem(Integer AIndex, Integer AValue) override { PutItem(AIndex, ToItem(AValue)); }
  Integer IndexOf(Integer AValue) override { return IndexOfItem(ToItem(AValue)); }
  String Join(const String& ASeparator, const String& APrefix, const String& ASuffix) override;
  INxIntegerListPtr Complement(const INxIntegerListPtr& AList) override;
  INxIntegerListPtr Intersection(const INxIntegerListPtr& AList) override;
  INxIntegerListPtr Union(const INxIntegerListPtr& AList) override;
  bool FindFirst(Integer AValue, Integer& AIndex) override { return FindFirstItem(ToItem(AValue), AIndex, nullptr); }
  bool FindLast(Integer AValue, Integer& AIndex) override { return FindLastItem(ToItem(AValue), AIndex, nullptr); }

  // Widens with the sign before the cast, so -1 becomes a pointer with all bits set. Equal
  // integers always give equal pointers, and the identity search of an unsorted list depends on
  // that.
  static void* ToItem(Integer AValue) { return reinterpret_cast<void*>(static_cast<intptr_t>(AValue)); }
  // Undoes ToItem by cutting back to the integer's width, so -1 comes back as -1.
  static Integer ToInteger(void* AItem) { return static_cast<Integer>(reinterpret_cast<intptr_t>(AItem)); }

 protected:
  bool ItemEquals(Integer AIndex, const INxSerializablePtr& AOther) override;
};

// Adds reference counting to the pointer list. The void* items are made from IInterface pointers
// and cast back to that same type, so a value has to be converted to IInterface* before it is
// stored.
class TNxCustomInterfaceList : public TNxCustomPointerList {
 protected:
  // Throws while the list is sorted and not empty; destruction avoids this by switching sorting
  // off first.
  void DoClear() override;
  void LoadItem(const INxDataTreeNodePtr& AData) override;
  void SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex) override;
  // Null items are allowed in the list and are simply not counted, here and in ItemRemoved.
  void ItemAdded(void* AValue) override;
  void ItemRemoved(void* AValue) override;
};

class TNxInterfaceList
    : public TInterfaced<TNxCustomInterfaceList, INxInterfaceList, INxCustomPointerList, INxCommonList> {
 public:
  using TItem = TIntfPtr<IInterface>;
  static TIntfPtr<INxInterfaceList> New();
  NX_POINTER_LIST_COMMON(TNxCustomInterfaceList)
  TNxCompareValuesProcObject GetCompareValues() override { return fCompareValues; }
  // Stores the function without sorting again.
  void SetCompareValues(const TNxCompareValuesProcObject& A) override { fCompareValues = A; }
  Integer Add(const TItem& AValue) override { return AddItem(AValue.get()); }
  void Insert(const TItem& AValue, Integer AIndex) override { InsertItem(AValue.get(), AIndex); }
  // The list's reference goes to the caller.
  TItem Remove(Integer AIndex) override;
  void RemoveValue(const TItem& AValue) override;
  // Wraps the pointer without Attach, as the list keeps its own reference, unlike in Remove.
  TItem GetItem(Integer AIndex) override { return TItem(static_cast<IInterface*>(ItemAt(AIndex))); }
  void SetItem(Integer AIndex, const TItem& AValue) override { PutItem(AIndex, AValue.get()); }
  Integer IndexOf(const TItem& AValue) override { return IndexOfItem(AValue.get()); }
  bool Exist(const TItem& AValue, const TNxCompareValuesProcObject& ACompare) override;
  bool FindFirst(const TItem& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) override;
  bool FindLast(const TItem& AValue, Integer& AIndex, const TNxCompareValuesProcObject& ACompare) override;

 protected:
  bool ItemEquals(Integer AIndex, const INxSerializablePtr& AOther) override;
};

// --- maps ----------------------------------------------------------------------------------

class INxCommonMap : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7ADF44EB-3011-425D-A1B9-40136F0AD817}");
  virtual String GetKey(Integer AIndex) = 0;
  virtual Integer GetCount() = 0;
  virtual bool GetSorted() = 0;
  virtual void SetSorted(bool AValue) = 0;
  // Answers -1 for a missing key; where null is a possible value, this is the test for presence.
  virtual Integer IndexOfKey(const String& AKey) = 0;
  // Declared here because the map interfaces derive from plain IInterface and not from
  // INxSerializable.
  virtual void Clear() = 0;
  virtual INxStringListPtr GetAllKeys() = 0;
};

// One set of operations over a value type V, by key and by index. An index holds only until
// entries are added or removed or sorting is switched.
template <class V>
class INxTypedMap : public virtual INxCommonMap {
 public:
  // Keeps the old value when the key is already present; use SetValue to replace it.
  virtual Integer Add(const String& AKey, const V& AValue) = 0;
  virtual V RemoveKey(const String& AKey) = 0;
  // For a missing key the maps here answer null and add nothing.
  virtual V GetValue(const String& AKey) = 0;
  virtual void SetValue(const String& AKey, const V& AValue) = 0;
  virtual V GetItem(Integer AIndex) = 0;
  virtual void SetItem(Integer AIndex, const V& AValue) = 0;
  virtual V Remove(Integer AIndex) = 0;
};

class INxPointerMap : public virtual INxTypedMap<void*> {
 public:
  NX_INTERFACE_GUID("{8B34C0CE-35CF-4700-9129-539595DC40C9}");
};
// Class references are the serialisable classes' records.
using TNxClassRef = const TNxSerializableClass*;
// Maps names to class records; the records are not owned by the map.
class INxClassMap : public virtual INxTypedMap<TNxClassRef> {
 public:
  NX_INTERFACE_GUID("{B8A6041E-AA1C-401E-8001-BCB55EA7A2AA}");
};
class INxInterfaceMap : public virtual INxTypedMap<TIntfPtr<IInterface>> {
 public:
  NX_INTERFACE_GUID("{18CE4628-A0EF-4B23-A373-88B44FFD50FB}");
};
// The one map whose entries can be saved and loaded, as each value goes through the marshaller.
class INxSerializableMap : public virtual INxTypedMap<INxSerializablePtr> {
 public:
  NX_INTERFACE_GUID("{19E121C2-AC25-4DC4-9420-773D34B14F9E}");
};

// Keys in a hashed string list (unsorted, case-insensitive, duplicates ignored), each
// with one value slot. Data-tree form: one child "Item" per entry, holding the children
// "Key" (the key as a String) and "Value" (filled by SaveItem); loading reads the same.
class TNxCustomPointerMap : public TNxSerializableObject {
 public:
  TNxCustomPointerMap();
  ~TNxCustomPointerMap() override;
  // Frees the slots, which the string list only points to, before the object is taken apart.
  void BeforeDestruction() override;

  String MapKey(Integer AIndex) { return fItems->Get(AIndex); }
  Integer MapCount() { return fItems->Count(); }
  bool MapSorted() { return fItems->Sorted(); }
  void SetMapSorted(bool AValue) { fItems->SetSorted(AValue); }
  Integer MapIndexOfKey(const String& AKey) { return fItems->IndexOf(AKey); }
  // A copy: later changes to the map do not show in it, nor the reverse.
  INxStringListPtr MapAllKeys();

 protected:
  // The value of one entry. Pointer and class maps use Pointer and leave Intf null; interface and
  // serialisable maps use Intf, whose reference is dropped when the slot is freed.
  struct TSlot : TObject {
    void* Pointer = nullptr;
    TIntfPtr<IInterface> Intf;
  };
  // The cast holds because AddSlot is the one place that attaches objects to the list, and it
  // attaches a TSlot. The index has to be that of an existing entry.
  TSlot* SlotAt(Integer AIndex) const { return static_cast<TSlot*>(fItems->GetObject(AIndex)); }
  TSlot* SlotOf(const String& AKey) const;
  // The inner list's answer: the index of the new entry. A key already present keeps its
  // value and nothing is added; the answer is then the count while unsorted and the
  // key's index while sorted.
  Integer AddSlot(const String& AKey, void* APointer, const TIntfPtr<IInterface>& AIntf);
  // Frees the slot as well; a value still needed has to be read out before the call.
  void DeleteSlot(Integer AIndex);

  // Both defaults throw, which the pointer and class maps rely on. Since they are called per
  // entry, an empty map loads and saves without error.
  virtual void LoadItem(const INxDataTreeNodePtr& AData, const String& AKey);
  virtual void SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex);

  void DoLoad(const INxDataTreeNodePtr& AData) override;
  void DoSave(const INxDataTreeNodePtr& AData) override;
  // Deletes from the end, so no entries have to move up, and reads the count anew on each pass.
  void DoClear() override;

  // Owns the strings but not the slots attached to them; entries therefore have to leave through
  // DeleteSlot and not through the list's own Delete or Clear.
  std::unique_ptr<TNxHashedStringList> fItems;
};

// Forwards the interface's common part to the Map methods of TNxCustomPointerMap, whose names
// differ so that they do not clash with the overrides. To be used in a public section of a class
// derived from it.
#define NX_MAP_COMMON                                                             \
  String GetKey(Integer AIndex) override { return MapKey(AIndex); }               \
  Integer GetCount() override { return MapCount(); }                              \
  bool GetSorted() override { return MapSorted(); }                               \
  void SetSorted(bool AValue) override { SetMapSorted(AValue); }                  \
  Integer IndexOfKey(const String& AKey) override { return MapIndexOfKey(AKey); } \
  void Clear() override { TNxSerializableObject::Clear(); }                       \
  INxStringListPtr GetAllKeys() override { return MapAllKeys(); }

// Stores bare addresses in the slots' Pointer field; removing an entry frees the slot, never the
// object pointed to.
class TNxPointerMap : public TInterfaced<TNxCustomPointerMap, INxPointerMap, INxCommonMap> {
 public:
  static TIntfPtr<INxPointerMap> New();
  NX_MAP_COMMON
  Integer Add(const String& AKey, void* const& AValue) override { return AddSlot(AKey, AValue, nullptr); }
  void* RemoveKey(const String& AKey) override;
  void* GetValue(const String& AKey) override;
  void SetValue(const String& AKey, void* const& AValue) override;
  void* GetItem(Integer AIndex) override { return SlotAt(AIndex)->Pointer; }
  void SetItem(Integer AIndex, void* const& AValue) override { SlotAt(AIndex)->Pointer = AValue; }
  void* Remove(Integer AIndex) override;
};

class TNxCustomClassMap : public TNxCustomPointerMap {};

// A pointer map with typed access: Ptr and Ref convert at each way in and out, and the refusal to
// save or load is inherited.
class TNxClassMap : public TInterfaced<TNxCustomClassMap, INxClassMap, INxCommonMap> {
 public:
  static TIntfPtr<INxClassMap> New();
  NX_MAP_COMMON
  Integer Add(const String& AKey, const TNxClassRef& AValue) override { return AddSlot(AKey, Ptr(AValue), nullptr); }
  TNxClassRef RemoveKey(const String& AKey) override;
  TNxClassRef GetValue(const String& AKey) override;
  void SetValue(const String& AKey, const TNxClassRef& AValue) override;
  TNxClassRef GetItem(Integer AIndex) override { return Ref(SlotAt(AIndex)->Pointer); }
  void SetItem(Integer AIndex, const TNxClassRef& AValue) override { SlotAt(AIndex)->Pointer = Ptr(AValue); }
  TNxClassRef Remove(Integer AIndex) override;

 private:
  // The slot holds a plain void*, so const has to come off for storage. Ref puts it back, and no
  // caller gets a record it could modify.
  static void* Ptr(TNxClassRef A) { return const_cast<TNxSerializableClass*>(A); }
  static TNxClassRef Ref(void* A) { return static_cast<TNxClassRef>(A); }
};

// Replaces the refusals of the base only to name interface objects in the message;
// TNxSerializableMap overrides both again.
class TNxCustomInterfaceMap : public TNxCustomPointerMap {
 protected:
  void LoadItem(const INxDataTreeNodePtr& AData, const String& AKey) override;
  void SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex) override;
};

class TNxInterfaceMap : public TInterfaced<TNxCustomInterfaceMap, INxInterfaceMap, INxCommonMap> {
 public:
  using TItem = TIntfPtr<IInterface>;
  static TIntfPtr<INxInterfaceMap> New();
  NX_MAP_COMMON
  Integer Add(const String& AKey, const TItem& AValue) override { return AddSlot(AKey, nullptr, AValue); }
  TItem RemoveKey(const String& AKey) override;
  TItem GetValue(const String& AKey) override;
  void SetValue(const String& AKey, const TItem& AValue) override;
  // Hands out a further reference, while the slot keeps its own; Remove moves the slot's reference
  // out instead.
  TItem GetItem(Integer AIndex) override { return SlotAt(AIndex)->Intf; }
  void SetItem(Integer AIndex, const TItem& AValue) override { SlotAt(AIndex)->Intf = AValue; }
  TItem Remove(Integer AIndex) override;
};

// Keeps its values as IInterface in the same slots as the interface map and asks them for
// INxSerializable when reading.
class TNxSerializableMap : public TInterfaced<TNxCustomInterfaceMap, INxSerializableMap, INxCommonMap> {
 public:
  using TItem = INxSerializablePtr;
  static TIntfPtr<INxSerializableMap> New();
  NX_MAP_COMMON
  Integer Add(const String& AKey, const TItem& AValue) override;
  TItem RemoveKey(const String& AKey) override;
  TItem GetValue(const String& AKey) override;
  void SetValue(const String& AKey, const TItem& AValue) override;
  TItem GetItem(Integer AIndex) override;
  void SetItem(Integer AIndex, const TItem& AValue) override;
  TItem Remove(Integer AIndex) override;

 protected:
  // A null node gives an entry with a null value, so keys are not lost when they have none.
  void LoadItem(const INxDataTreeNodePtr& AData, const String& AKey) override;
  void SaveItem(const INxDataTreeNodePtr& AData, Integer AIndex) override;
};

// --- boxed values --------------------------------------------------------------------------

template <class T>
class INxBoxed : public virtual INxSerializable {
 public:
  virtual T GetValue() = 0;
  // Takes the value by reference to const, which lets one template serve strings and scalars
  // alike.
  virtual void SetValue(const T& AValue) = 0;
};

class INxInteger : public virtual INxBoxed<Integer> {
 public:
  NX_INTERFACE_GUID("{EF659BFE-10E4-4CBE-B834-F0CAF7E7E989}");
};
class INxInt64 : public virtual INxBoxed<Int64> {
 public:
  NX_INTERFACE_GUID("{41A0ABB3-BDF1-46B8-80E4-3C149A48E662}");
};
class INxBoolean : public virtual INxBoxed<bool> {
 public:
  NX_INTERFACE_GUID("{86D469DF-EF66-47B1-A9FC-4DF7D2B68051}");
};
class INxString : public virtual INxBoxed<String> {
 public:
  NX_INTERFACE_GUID("{1BBF95A4-2B37-47C2-BD4D-53E2FCCB6740}");
};

// A boxed value: the node's own value holds it.
template <class T, class I>
class TNxBoxedValue : public TInterfaced<TNxSerializableObject, I> {
 public:
  T GetValue() override { return fValue; }
  void SetValue(const T& AValue) override { fValue = AValue; }

 protected:
  // Returns to the empty value of the type: 0, false or an empty string. The default given to
  // NewOrNil is not remembered.
  void DoClear() override { fValue = T(); }
  T fValue{};
};

// Each concrete box adds only its factory functions and the node accessor that fits its type.
class TNxInteger : public TNxBoxedValue<Integer, INxInteger> {
 public:
  static TIntfPtr<INxInteger> New(Integer AValue);
  // Returns null when both values are equal, which spares an object for a value the caller can
  // supply itself.
  static TIntfPtr<INxInteger> NewOrNil(Integer AValue, Integer ADefault);

 protected:
  void DoLoad(const INxDataTreeNodePtr& AData) override { fValue = AData->GetAsInteger(); }
  void DoSave(const INxDataTreeNodePtr& AData) override { AData->SetAsInteger(fValue); }
};

// Uses the 64-bit accessors in both directions; the integer ones would not hold the full range.
class TNxInt64 : public TNxBoxedValue<Int64, INxInt64> {
 public:
  static TIntfPtr<INxInt64> New(Int64 AValue);

 protected:
  void DoLoad(const INxDataTreeNodePtr& AData) override { fValue = AData->GetAsInt64(); }
  void DoSave(const INxDataTreeNodePtr& AData) override { AData->SetAsInt64(fValue); }
};

class TNxBoolean : public TNxBoxedValue<bool, INxBoolean> {
 public:
  static TIntfPtr<INxBoolean> New(bool AValue);
  static TIntfPtr<INxBoolean> NewOrNil(bool AValue, bool ADefault);

 protected:
  void DoLoad(const INxDataTreeNodePtr& AData) override { fValue = AData->GetAsBoolean(); }
  void DoSave(const INxDataTreeNodePtr& AData) override { AData->SetAsBoolean(fValue); }
};

class TNxString : public TNxBoxedValue<String, INxString> {
 public:
  static TIntfPtr<INxString> New(const String& AValue);
  // The strings are compared exactly as they are, without trimming, so " a" against "a" still
  // gives a box.
  static TIntfPtr<INxString> NewOrNil(const String& AValue, const String& ADefault);

 protected:
  void DoLoad(const INxDataTreeNodePtr& AData) override { fValue = AData->GetAsString(); }
  void DoSave(const INxDataTreeNodePtr& AData) override { AData->SetAsString(fValue); }
};

// Registers the containers' factory with the module's marshaller (after
// MarshalUnitInitialization) and unregisters it.
void ContainersUnitInitialization();
// Does nothing when no factory is registered, so it may be called twice.
void ContainersUnitFinalization();
