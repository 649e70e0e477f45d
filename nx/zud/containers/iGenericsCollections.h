// The generic list interfaces: INxList<T> (an ordered, indexable list held by counted
// reference), INxObjectList<T> (a list of object references that may own them), and
// their thread-safe front ends INxThreadList<T> and INxThreadObjectList<T>; the hash
// set INxHashSet<T>.
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "platform/classes/Classes.h"
#include "platform/classes/Dictionaries.h"
#include "platform/classes/Generics.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <memory>

// The exception class of the generic containers.
NX_DECLARE_EXCEPTION(ENRLGenericsCollectionsException, Exception);

// Messages of the generic containers: %s receives the class-name text and the
// element type's name.
inline constexpr const char16_t* SNxGenericsDuplicateItem = u"Pokus o pridanie duplicitnej položky do %s<%s> zoznamu.";
inline constexpr const char16_t* SNxGenericsFreeLockedList = u"Pokus o uvoľnenie zamknutého %s<%s> zoznamu.";
// The hash set's refusal of a change while it is being enumerated.
inline constexpr const char16_t* SNxGenericsChangeDuringIteration =
    u"Nie je možné meniť položky v priebehu iterácie.\r\n"
    u"Bolo nájdené problematické miesto v programe.\r\n"
    u"\r\n"
    u"Prosím, zavolajte na zákaznícku podporu a povedzte jej, pri akej operácii došlo k tejto chybe.\r\n"
    u"\r\n"
    u"Zobrazenie tejto chyby súvisí s úpravou vykonanou v Bug (id=69133), ktorá zabezpečuje konzistenciu dát "
    u"priebehu iterácie.";

template <class T>
class INxList : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CBE541FE-5F31-49DD-997F-7C1760A4B866}");
  using TItem = T;

  virtual Integer Add(const T& Value) = 0;
  virtual void AddList(const TIntfPtr<INxList<T>>& List) = 0;
  virtual void AddRange(const TArray<T>& Values) = 0;
  virtual void AddRange(const TIntfPtr<IEnumerable<T>>& Collection) = 0;
  virtual void AddRange(TEnumerable<T>* Collection) = 0;
  virtual void Insert(Integer Index, const T& Value) = 0;
  virtual void InsertRange(Integer Index, const TArray<T>& Values) = 0;
  virtual void InsertRange(Integer Index, const TIntfPtr<IEnumerable<T>>& Collection) = 0;
  virtual void InsertRange(Integer Index, TEnumerable<T>* Collection) = 0;
  virtual Integer Remove(const T& Value) = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void DeleteRange(Integer AIndex, Integer ACount) = 0;
  virtual T Extract(const T& Value) = 0;
  virtual void Exchange(Integer Index1, Integer Index2) = 0;
  virtual void Move(Integer CurIndex, Integer NewIndex) = 0;
  virtual T First() = 0;
  virtual T Last() = 0;
  virtual void Clear() = 0;
  virtual bool Contains(const T& Value) = 0;
  virtual Integer IndexOf(const T& Value) = 0;
  virtual Integer LastIndexOf(const T& Value) = 0;
  virtual void Reverse() = 0;
  virtual void Sort() = 0;
  virtual void Sort(const TIntfPtr<IComparer<T>>& AComparer) = 0;
  virtual bool BinarySearch(const T& Item, Integer& Index) = 0;
  virtual bool BinarySearch(const T& Item, Integer& Index, const TIntfPtr<IComparer<T>>& AComparer) = 0;
  virtual void TrimExcess() = 0;
  virtual TArray<T> ToArray() = 0;
  virtual Integer GetCapacity() = 0;
  virtual void SetCapacity(Integer AValue) = 0;
  virtual Integer GetCount() = 0;
  virtual void SetCount(Integer AValue) = 0;
  // A new enumerator over the list's storage; the caller owns it. It does not keep
  // the list alive and sees every change made while it runs.
  virtual std::unique_ptr<TEnumerator<T>> GetEnumerator() = 0;
  virtual T GetItem(Integer AIndex) = 0;
  virtual void SetItem(Integer AIndex, const T& AValue) = 0;

  // Range-for over the list: like the enumerator, each step reads the item at the
  // next position and stops when the position reaches the current count.
  class TIterator {
   public:
    TIterator(INxList* list, Integer index) : fList(list), fIndex(index) {}
    T operator*() const { return fList->GetItem(fIndex); }
    TIterator& operator++() {
      ++fIndex;
      return *this;
    }
    bool operator!=(const TIterator&) const { return fIndex < fList->GetCount(); }

   private:
    INxList* fList;
    Integer fIndex;
  };
  TIterator begin() { return TIterator(this, 0); }
  TIterator end() { return TIterator(this, 0); }
};

// A list of object references (T is the class); with OwnsObjects on, an object that
// leaves the list by removal is freed.
template <class T>
class INxObjectList : public virtual INxList<T*> {
 public:
  NX_INTERFACE_GUID("{426838EE-DBDB-4C18-8F3E-5191C0285481}");
  virtual bool GetOwnsObjects() = 0;
  virtual void SetOwnsObjects(const bool AValue) = 0;
  // Deletes every nil item.
  virtual void Pack() = 0;
};

// A list behind a re-entrant lock: Add, Clear and Remove are single locked steps;
// between LockList and UnlockList the calling thread has the whole list to itself.
template <class T>
class INxThreadList : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1CE6184E-9947-45BA-8214-83CBFFFF9B70}");
  virtual Integer Add(const T& Value) = 0;
  virtual void Clear() = 0;
  virtual Integer Remove(const T& Value) = 0;
  virtual TIntfPtr<INxList<T>> LockList() = 0;
  virtual void UnlockList() = 0;
};

template <class T>
class INxThreadObjectList : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{639744E2-ED10-4F8E-8495-BF0E4B5BD347}");
  virtual Integer Add(T* const& Value) = 0;
  virtual void Clear() = 0;
  virtual Integer Remove(T* const& Value) = 0;
  virtual TIntfPtr<INxObjectList<T>> LockList() = 0;
  virtual void UnlockList() = 0;
};

// A set of distinct values of T (the default equality of T: texts exactly, numbers by
// value, references by identity, byte arrays by their bytes). While an enumerator of
// the set is alive the set refuses every change (Add, Remove, Clear) with an
// assertion; Each and the predicate Remove walk a snapshot instead.
template <class T>
class INxHashSet : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DB8CE26C-49E1-46CC-8E37-FADD5C79D139}");
  // A value already in the set leaves it unchanged; the element first stored stays.
  virtual void Add(const T& AValue) = 0;
  // A value not in the set is ignored.
  virtual void Remove(const T& AValue) = 0;
  // Removes every element (of those present at the call) for which AWhen is true.
  virtual void Remove(const TFuncRef<T, bool>& AWhen) = 0;
  // Calls AProc for every element present at the call; AProc may change the set.
  virtual void Each(const TProcRef<T>& AProc) = 0;
  virtual bool Contains(const T& AValue) = 0;
  // The number of elements of AValues that are in this set; AValues is enumerated.
  virtual Integer Contains(const TIntfPtr<INxHashSet<T>>& AValues) = 0;
  virtual void Clear() = 0;
  virtual Integer GetCount() = 0;
  // A new enumerator; the set refuses changes until it is released.
  virtual TIntfPtr<IEnumerator<T>> GetEnumerator() = 0;
  // The elements in the enumeration order.
  virtual TArray<T> ToArray() = 0;

  // Range-for over the elements; the loop holds the enumerator.
  TEnumeratorIterator<TIntfPtr<IEnumerator<T>>> begin() {
    return TEnumeratorIterator<TIntfPtr<IEnumerator<T>>>(GetEnumerator());
  }
  TEnumeratorIterator<TIntfPtr<IEnumerator<T>>> end() { return TEnumeratorIterator<TIntfPtr<IEnumerator<T>>>(); }
};
