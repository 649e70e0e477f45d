// Small list tools used across the framework: constructors of the platform's lists,
// a string list that owns its objects, the hashed string list under its framework
// name, a sorted keyed list of interfaces, and index-based quick sort and binary
// search through callbacks.
#pragma once

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/text/iZUDTypeCast.h"
#include "nx/zud/containers/uGenericsStrings.h"
#include "nx/zud/text/uZUDHashes.h"
#include "nx/zud/containers/uZUDStringList.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/Sets.h"

#include <functional>
#include <memory>

// The constructors; the caller owns the result.
std::unique_ptr<TNRLStringList> NewStringList();
std::unique_ptr<TList> NewList();
// An object list that frees its objects when AOwnsObjects is true.
std::unique_ptr<TObjectList> NewObjectList(bool AOwnsObjects);

// A string list that owns the objects attached to its strings: an object is freed
// when it is replaced, its item is deleted, the list is cleared or destroyed.
class TNxObjectStringList : public TNRLStringList {
 public:
  TNxObjectStringList() = default;
  // Runs no change handler while it frees the objects.
  ~TNxObjectStringList() override;

  void Clear() override;
  void Delete(Integer Index) override;
  // Assigning the attached object again frees nothing.
  void PutObject(Integer Index, TObject* AObject) override;
};

// The hashed string list under the name the framework uses.
class TNxHashedStringList : public TNRLHashedStringList {
 public:
  using TNRLHashedStringList::TNRLHashedStringList;
};

// Interfaces kept under sorted string keys. The interfaces stay at the position they
// were added at until Clear; a deleted key leaves an empty slot.
class TNxSortedInterfaceList : public TObject {
 public:
  // Keys sorted with the duplicates policy dupError.
  TNxSortedInterfaceList();
  explicit TNxSortedInterfaceList(TDuplicates ADuplicates);

  // Appends the interface and adds the key with its position; returns the position.
  Integer Add(const String& AValue, const TIntfPtr<IInterface>& AObject);
  void Delete(const String& AValue);
  void Delete(Integer AIndex);
  void Clear();
  Integer IndexOf(const String& AValue) const;
  bool Find(const String& AValue, Integer& AIndex) const;
  // The key's interface; none when the key is absent.
  TIntfPtr<IInterface> FindObject(const String& AValue) const;
  TIntfPtr<IInterface> FindObjectByKey(Integer AnIndex) const;
  String GetItem(Integer AIndex) const;
  TIntfPtr<IInterface> GetObject(Integer AIndex) const;
  void SetObject(Integer AIndex, const TIntfPtr<IInterface>& AValue);
  TIntfPtr<IInterface> GetObjectByObjectIndex(Integer AIndex) const;
  // Position of the key's interface; an absent key raises the key list's index error.
  Integer GetObjectIndexOf(const String& AValue) const;

  Integer Count() const { return fValues->GetCount(); }
  String Items(Integer AIndex) const { return GetItem(AIndex); }
  TIntfPtr<IInterface> Objects(Integer AIndex) const { return GetObject(AIndex); }
  TIntfPtr<IInterface> ObjectsByObjectIndex(Integer AIndex) const { return GetObjectByObjectIndex(AIndex); }
  Integer ObjectIndexOf(const String& AValue) const { return GetObjectIndexOf(AValue); }

  // The conversions of every object, for scripts and integer or variant stores.
  NativeInt ToScriptingInstance() const { return TObjectHelper::ToScriptingInstance(this); }
  NativeInt NxToNativeInt() const { return TObjectHelper::NxToNativeInt(this); }
  void* ToPointer() const { return TObjectHelper::ToPointer(this); }
  Variant ToARCScriptingInstance() { return TObjectHelper::ToARCScriptingInstance(this); }
  Variant ToARCScriptingInstance(const TARCFreeProc& AARCFreeProc) {
    return TObjectHelper::ToARCScriptingInstance(this, AARCFreeProc);
  }

 private:
  TIntfPtr<INxStrings<Integer>> fValues;
  TInterfaceList fObjects;
};

enum TNxSeekFlag : Byte { sfPartial = 0, sfApprox = 1 };
using TNxSeekFlags = TSet<TNxSeekFlag>;

// Compares two items: negative, zero or positive as the first is less than, equal to
// or greater than the second.
using TNxCompareValuesProcObject = std::function<Integer(const void* AItem1, const void* AItem2)>;
using TNxSortCompareProc = Integer (*)(void* AData, Integer AIndex1, Integer AIndex2);
using TNxSortExchangeProc = void (*)(void* AData, Integer AIndex1, Integer AIndex2);
using TNxSortCompareObject = std::function<Integer(void* AData, Integer AIndex1, Integer AIndex2)>;
using TNxGetItemObject = std::function<const void*(void* AData, Integer AIndex)>;

// Sorts the positions L..R in place through the callbacks (not stable).
void NxQuickSort(Integer L, Integer R, void* AData, TNxSortExchangeProc AExchange, TNxSortCompareProc ACompare);
void NxQuickSortObj(Integer L, Integer R, void* AData, TNxSortExchangeProc AExchange,
                    const TNxSortCompareObject& ACompare);
// Binary search over AData's ACount sorted items: the first equal item the halving
// meets (AFound true), or the position where AValue belongs (AFound false).
Integer NxBinarySearch(void* AData, const void* AValue, Integer ACount, const TNxGetItemObject& AGetItem,
                       const TNxCompareValuesProcObject& ACompare, bool& AFound);
