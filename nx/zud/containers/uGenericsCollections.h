// The generic lists: TNxList<T> (the list behind INxList<T>, reporting every item
// that enters or leaves it to the virtual Notify), TNxObjectList<T> (frees removed
// objects while it owns them), and the locked lists TNxThreadList<T> and
// TNxThreadObjectList<T>; the hash set TNxHashSet<T>.
//
// Lists live while an interface reference to them exists; create them with the
// factories of iGenericsCollectionsFactory.h (or NxCreate). When the last reference
// goes, BeforeDestruction reports every remaining item as removed, in index order,
// so the most-derived Notify runs (an owning list frees its objects there).
#pragma once

#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/uGenericsHashTable.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/SyncObjs.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>

namespace nx_generics {
// The argument-out-of-range error of the lists ("Argument out of range").
[[noreturn]] void RaiseOutOfRange();
// The error for a missing collection or comparer argument.
[[noreturn]] void RaiseNilArgument(const char16_t* name);
// The assertion of AddList without a list.
[[noreturn]] void RaiseAddListWithoutList();
// Reports a failure that happened while an object freed itself and cannot be raised.
void ReportDestroyError(const String& className, const std::exception_ptr& e);
// The hash set's assertion for a change while one of its enumerators is alive.
[[noreturn]] void RaiseChangeDuringIteration();
}  // namespace nx_generics

template <class T>
class TNxList : public TInterfaced<TInterfacedObject, INxList<T>> {
 public:
  TNxList() = default;
  TNxList(const TNxList&) = delete;
  TNxList& operator=(const TNxList&) = delete;

  // A linear search with the given comparer (item first, Value second); the list's
  // own comparer is neither used nor changed.
  Integer IndexOf(const T& Value, const TIntfPtr<IComparer<T>>& AComparer) {
    if (!AComparer) nx_generics::RaiseNilArgument(u"AComparer");
    for (Integer i = 0; i < Integer(fItems.size()); ++i)
      if (AComparer->Compare(fItems[i], Value) == 0) return i;
    return -1;
  }

  // --- INxList<T>
  Integer Add(const T& Value) override {
    Reserve(Integer(fItems.size()) + 1);
    fItems.push_back(Value);
    Notify(Value, cnAdded);
    return Integer(fItems.size()) - 1;
  }
  void AddList(const TIntfPtr<INxList<T>>& List) override {
    if (!List) nx_generics::RaiseAddListWithoutList();
    const Integer n = List->GetCount();
    for (Integer i = 0; i < n; ++i) Add(List->GetItem(i));
  }
  void AddRange(const TArray<T>& Values) override { InsertRange(GetCount(), Values); }
  void AddRange(const TIntfPtr<IEnumerable<T>>& Collection) override { InsertRange(GetCount(), Collection); }
  void AddRange(TEnumerable<T>* Collection) override { InsertRange(GetCount(), Collection); }
  void Insert(Integer Index, const T& Value) override {
    if (Index < 0 || Index > GetCount()) nx_generics::RaiseOutOfRange();
    Reserve(GetCount() + 1);
    fItems.insert(fItems.begin() + Index, Value);
    Notify(Value, cnAdded);
  }
  void InsertRange(Integer Index, const TArray<T>& Values) override {
    if (Index < 0 || Index > GetCount()) nx_generics::RaiseOutOfRange();
    if (Values.empty()) return;
    TArray<T> copy(Values);  // Values may be a copy of this list's own items
    Reserve(GetCount() + Integer(copy.size()));
    fItems.insert(fItems.begin() + Index, copy.begin(), copy.end());
    NotifyEach(copy, cnAdded);
  }
  void InsertRange(Integer Index, const TIntfPtr<IEnumerable<T>>& Collection) override {
    if (!Collection) nx_generics::RaiseNilArgument(u"Collection");
    if (Index < 0 || Index > GetCount()) nx_generics::RaiseOutOfRange();
    TArray<T> values;
    TIntfPtr<IEnumerator<T>> e = Collection->GetEnumerator();
    while (e->MoveNext()) values.push_back(e->GetCurrent());
    InsertRange(Index, values);
  }
  void InsertRange(Integer Index, TEnumerable<T>* Collection) override {
    if (!Collection) nx_generics::RaiseNilArgument(u"Collection");
    if (Index < 0 || Index > GetCount()) nx_generics::RaiseOutOfRange();
    TArray<T> values;
    std::unique_ptr<TEnumerator<T>> e = Collection->GetEnumerator();
    while (e->MoveNext()) values.push_back(e->GetCurrent());
    InsertRange(Index, values);
  }
  Integer Remove(const T& Value) override {
    Integer i = IndexOf(Value);
    if (i >= 0) Delete(i);
    return i;
  }
  void Delete(Integer Index) override {
    CheckIndex(Index);
    T old = TakeAt(Index);
    Notify(old, cnRemoved);
  }
  void DeleteRange(Integer AIndex, Integer ACount) override {
    if (AIndex < 0 || ACount < 0 || Int64(AIndex) + ACount > GetCount()) nx_generics::RaiseOutOfRange();
    if (ACount == 0) return;
    TArray<T> gone(std::make_move_iterator(fItems.begin() + AIndex),
                   std::make_move_iterator(fItems.begin() + AIndex + ACount));
    fItems.erase(fItems.begin() + AIndex, fItems.begin() + AIndex + ACount);
    NotifyEach(gone, cnRemoved);
  }
  T Extract(const T& Value) override {
    Integer i = IndexOf(Value);
    if (i < 0) return T{};
    T old = TakeAt(i);
    Notify(old, cnExtracted);
    return old;
  }
  void Exchange(Integer Index1, Integer Index2) override {
    CheckIndex(Index1);
    CheckIndex(Index2);
    if (Index1 != Index2) {
      T tmp = fItems[Index1];
      fItems[Index1] = fItems[Index2];
      fItems[Index2] = std::move(tmp);
    }
  }
  void Move(Integer CurIndex, Integer NewIndex) override {
    if (CurIndex == NewIndex) return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    auto b = fItems.begin();
    if (CurIndex < NewIndex)
      std::rotate(b + CurIndex, b + CurIndex + 1, b + NewIndex + 1);
    else
      std::rotate(b + NewIndex, b + CurIndex, b + CurIndex + 1);
  }
  T First() override { return GetItem(0); }
  T Last() override { return GetItem(GetCount() - 1); }
  void Clear() override {
    TArray<T> gone;
    gone.swap(fItems);
    fCapacity = 0;
    NotifyEach(gone, cnRemoved);
  }
  bool Contains(const T& Value) override { return IndexOf(Value) >= 0; }
  Integer IndexOf(const T& Value) override {
    for (Integer i = 0; i < Integer(fItems.size()); ++i)
      if (Equal(fItems[i], Value)) return i;
    return -1;
  }
  Integer LastIndexOf(const T& Value) override {
    for (Integer i = Integer(fItems.size()) - 1; i >= 0; --i)
      if (Equal(fItems[i], Value)) return i;
    return -1;
  }
  void Reverse() override { std::reverse(fItems.begin(), fItems.end()); }
  void Sort() override { SortBy(OrderComparer()); }
  void Sort(const TIntfPtr<IComparer<T>>& AComparer) override {
    if (!AComparer) nx_generics::RaiseNilArgument(u"AComparer");
    SortBy(AComparer);
  }
  bool BinarySearch(const T& Item, Integer& Index) override { return Search(Item, Index, OrderComparer()); }
  bool BinarySearch(const T& Item, Integer& Index, const TIntfPtr<IComparer<T>>& AComparer) override {
    if (!AComparer) nx_generics::RaiseNilArgument(u"AComparer");
    return Search(Item, Index, AComparer);
  }
  void TrimExcess() override { SetCapacity(GetCount()); }
  TArray<T> ToArray() override { return TArray<T>(fItems.begin(), fItems.end()); }
  Integer GetCapacity() override { return fCapacity; }
  void SetCapacity(Integer AValue) override {
    if (AValue < 0) nx_generics::RaiseOutOfRange();
    if (AValue < GetCount()) SetCount(AValue);
    if (AValue == fCapacity) return;
    if (AValue > fCapacity) {
      Reserve(AValue, AValue);
    } else {
      TArray<T> items;
      items.reserve(size_t(AValue));
      std::move(fItems.begin(), fItems.end(), std::back_inserter(items));
      fItems.swap(items);
      fCapacity = AValue;
    }
  }
  Integer GetCount() override { return Integer(fItems.size()); }
  void SetCount(Integer AValue) override {
    if (AValue < 0) nx_generics::RaiseOutOfRange();
    if (AValue > GetCount()) {
      Reserve(AValue);
      fItems.resize(size_t(AValue));
    } else if (AValue < GetCount()) {
      DeleteRange(AValue, GetCount() - AValue);
    }
  }
  std::unique_ptr<TEnumerator<T>> GetEnumerator() override { return std::make_unique<TListEnumerator>(this); }
  T GetItem(Integer AIndex) override {
    CheckIndex(AIndex);
    return fItems[AIndex];
  }
  void SetItem(Integer AIndex, const T& AValue) override {
    CheckIndex(AIndex);
    T old = std::move(fItems[AIndex]);
    fItems[AIndex] = AValue;
    Notify(old, cnRemoved);
    Notify(AValue, cnAdded);
  }

  // Reports every remaining item as removed (in index order) while the most-derived
  // Notify still runs. A Notify failure here cannot reach a caller: it goes to the
  // debugger output and the remaining items are still reported.
  void BeforeDestruction() override {
    ReleaseAllItems();
    TInterfaced<TInterfacedObject, INxList<T>>::BeforeDestruction();
  }

 protected:
  // Called once for every item that enters (cnAdded) or leaves (cnRemoved,
  // cnExtracted) the storage, after the storage has changed.
  virtual void Notify(const T& Value, TCollectionNotification Action) {}
  // The comparer for equality and order; none means the default of T. Asked once,
  // on the first search or sort (after construction, so overrides take effect).
  virtual TIntfPtr<IComparer<T>> GetComparer() { return nullptr; }

  // Empties the list, reporting each item as removed; used on destruction.
  void ReleaseAllItems() noexcept {
    TArray<T> gone;
    gone.swap(fItems);
    fCapacity = 0;
    for (const T& v : gone) {
      try {
        Notify(v, cnRemoved);
      } catch (...) {
        nx_generics::ReportDestroyError(this->ClassName(), std::current_exception());
      }
    }
  }

 private:
  class TListEnumerator : public TEnumerator<T> {
   public:
    explicit TListEnumerator(TNxList* list) : fList(list) {}
    T GetCurrent() override { return fList->GetItem(fIndex); }
    bool MoveNext() override { return ++fIndex < fList->GetCount(); }

   private:
    TNxList* fList;
    Integer fIndex = -1;
  };

  void CheckIndex(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= Integer(fItems.size())) nx_generics::RaiseOutOfRange();
  }
  // Makes room for ANeeded items, growing by the list's steps (or exactly to AExact).
  void Reserve(Integer ANeeded, Integer AExact = -1) {
    if (ANeeded <= fCapacity) return;
    Integer cap = AExact;
    if (cap < 0) {
      cap = fCapacity;
      while (cap < ANeeded) cap = GrowListCapacity(cap);
    }
    try {
      fItems.reserve(size_t(cap));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(u"Out of memory");
    } catch (const std::length_error&) {
      throw EOutOfMemory(u"Out of memory");
    }
    fCapacity = cap;
  }
  T TakeAt(Integer AIndex) {
    T old = std::move(fItems[AIndex]);
    fItems.erase(fItems.begin() + AIndex);
    return old;
  }
  void NotifyEach(const TArray<T>& items, TCollectionNotification action) {
    // Every item is reported even when one report fails; the first failure is raised.
    std::exception_ptr first;
    for (const T& v : items) {
      try {
        Notify(v, action);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }
  const TIntfPtr<IComparer<T>>& OwnComparer() {
    if (!fComparerAsked) {
      fComparer = GetComparer();
      fComparerAsked = true;
    }
    return fComparer;
  }
  TIntfPtr<IComparer<T>> OrderComparer() {
    const TIntfPtr<IComparer<T>>& c = OwnComparer();
    return c ? c : TComparer<T>::Default();
  }
  bool Equal(const T& a, const T& b) {
    const TIntfPtr<IComparer<T>>& c = OwnComparer();
    return c ? c->Compare(a, b) == 0 : nx_detail::DefaultEquals(a, b);
  }
  void SortBy(const TIntfPtr<IComparer<T>>& c) {
    // A merge sort: safe even with a comparer that is not a strict order.
    std::stable_sort(fItems.begin(), fItems.end(), [&](const T& a, const T& b) { return c->Compare(a, b) < 0; });
  }
  bool Search(const T& Item, Integer& Index, const TIntfPtr<IComparer<T>>& c) {
    Integer lo = 0, hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
      Integer mid = lo + (hi - lo) / 2;
      Integer r = c->Compare(fItems[mid], Item);
      if (r < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (r == 0) found = true;
      }
    }
    Index = lo;
    return found;
  }

  TArray<T> fItems;
  Integer fCapacity = 0;
  TIntfPtr<IComparer<T>> fComparer;
  bool fComparerAsked = false;
};

// A list of objects of class T that frees an object when it is removed while the
// list owns its objects (OwnsObjects, on by default). Extract hands an object out
// alive; SetItem of the object already in that place keeps it. Holding one object twice
// in owning lists frees it twice: callers never do.
template <class T>
class TNxObjectList : public TInterfaced<TNxList<T*>, INxObjectList<T>> {
 public:
  explicit TNxObjectList(bool AOwnsObjects = true) : fOwnsObjects(AOwnsObjects) {}
  // Frees the remaining objects also when the list is deleted without BeforeDestruction.
  ~TNxObjectList() override { this->ReleaseAllItems(); }

  bool GetOwnsObjects() override { return fOwnsObjects; }
  void SetOwnsObjects(const bool AValue) override { fOwnsObjects = AValue; }
  void Pack() override {
    for (Integer i = this->GetCount() - 1; i >= 0; --i)
      if (this->GetItem(i) == nullptr) this->Delete(i);
  }
  // An object put back in its own place is reported removed and added, but stays alive.
  void SetItem(Integer AIndex, T* const& AValue) override {
    if (!AValue || AIndex < 0 || AIndex >= this->GetCount() || this->GetItem(AIndex) != AValue) {
      TNxList<T*>::SetItem(AIndex, AValue);
      return;
    }
    struct TKeep {
      T*& kept;
      T* const before;
      ~TKeep() { kept = before; }
    } keep{fKept, fKept};
    fKept = AValue;
    TNxList<T*>::SetItem(AIndex, AValue);
  }

 protected:
  void Notify(T* const& Value, TCollectionNotification Action) override {
    TNxList<T*>::Notify(Value, Action);
    if (fOwnsObjects && Action == cnRemoved && Value && Value != fKept) {
      if constexpr (std::is_base_of_v<TObject, T>)
        TObject::Free(Value);
      else
        delete Value;
    }
  }

 private:
  bool fOwnsObjects;
  T* fKept = nullptr;  // the object SetItem puts back in its own place
};

namespace nx_generics {

// The locking shared by the thread lists: a re-entrant lock around an inner list.
template <class TListIntf, class TThreadIntf>
class TLockedList : public TInterfaced<TInterfacedObject, TThreadIntf> {
 public:
  using TItem = typename TListIntf::TItem;

  void Clear() override {
    std::lock_guard<TLockedList> guard(*this);
    fInnerList->Clear();
  }
  Integer Remove(const TItem& Value) override {
    std::lock_guard<TLockedList> guard(*this);
    return RemoveFrom(*fInnerList, Value);
  }
  TIntfPtr<TListIntf> LockList() override {
    fLock.Enter();
    return fInnerList;
  }
  void UnlockList() override { fLock.Leave(); }

  // lock_guard support
  void lock() { fLock.Enter(); }
  void unlock() { fLock.Leave(); }

  // The last release frees the list only when no other thread holds its lock.
  // When one does, the list, its lock and its inner list stay as they are (the holder
  // can still unlock), and the refusal goes to the debugger output: a release from
  // a smart pointer cannot raise.
  int32_t _Release() override {
    int32_t r = this->fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (r != 0) return r;
    if (!fLock.TryEnter()) {
      OutputDebugString(Format(SNxGenericsFreeLockedList, {fClassText, fTypeName}));
      return 0;
    }
    fInnerList = nullptr;  // may free the inner list and report its items
    fLock.Leave();
    TObject::Free(this);
    return 0;
  }

 protected:
  // ATypeName: the element type's name in the messages (default: the item type's).
  TLockedList(TIntfPtr<TListIntf> inner, const char16_t* classText, String ATypeName = GetTypeName<TItem>())
      : fInnerList(std::move(inner)), fClassText(classText), fTypeName(std::move(ATypeName)) {}

  TCriticalSection fLock;
  TIntfPtr<TListIntf> fInnerList;
  const char16_t* fClassText;
  const String fTypeName;

 private:
  // The inner list's Remove, or (for a list without one) the first equal item deleted.
  template <class L>
  static Integer RemoveFrom(L& list, const TItem& Value) {
    if constexpr (requires { list.Remove(Value); }) {
      return list.Remove(Value);
    } else {
      Integer i = list.IndexOf(Value);
      if (i >= 0) list.Delete(i);
      return i;
    }
  }
};

}  // namespace nx_generics

// A TNxList<T> behind a re-entrant lock, refusing (dupError), ignoring (dupIgnore) or
// accepting (dupAccept) an Add of a value it already holds.
template <class T>
class TNxThreadList : public nx_generics::TLockedList<INxList<T>, INxThreadList<T>> {
 public:
  explicit TNxThreadList(TDuplicates ADuplicates)
      : nx_generics::TLockedList<INxList<T>, INxThreadList<T>>(NxCreate<TNxList<T>>(), u"TNxThreadList"),
        fDuplicates(ADuplicates) {}

  // Appends Value unless an equal one is present and duplicates are not accepted.
  // With dupIgnore nothing is added and the index of the equal item is returned.
  Integer Add(const T& Value) override {
    std::lock_guard guard(*this);
    if (fDuplicates == dupAccept) return this->fInnerList->Add(Value);
    Integer i = this->fInnerList->IndexOf(Value);
    if (i < 0) return this->fInnerList->Add(Value);
    if (fDuplicates == dupError)
      throw ENRLGenericsCollectionsException(Format(SNxGenericsDuplicateItem, {this->fClassText, GetTypeName<T>()}));
    return i;
  }

 private:
  const TDuplicates fDuplicates;
};

// A TNxObjectList<T> behind a re-entrant lock; Add appends without a duplicate check.
template <class T>
class TNxThreadObjectList : public nx_generics::TLockedList<INxObjectList<T>, INxThreadObjectList<T>> {
 public:
  explicit TNxThreadObjectList(bool AOwnsObjects)
      : nx_generics::TLockedList<INxObjectList<T>, INxThreadObjectList<T>>(
            NxCreate<TNxObjectList<T>>(AOwnsObjects), u"TNxThreadObjectList") {}

  Integer Add(T* const& Value) override {
    std::lock_guard guard(*this);
    return this->fInnerList->Add(Value);
  }
};

// The hash set: the elements lie in an open-addressing table (nx_generics::TNxHashTable,
// the default equality of T). fLock counts the enumerators handed out and still alive;
// while it is above zero every change is refused (EAssertionFailed with the text
// SNxGenericsChangeDuringIteration) and the set stays as it was. A set and its
// enumerators belong to one thread at a time. Walks follow the table's slots: an
// enumerator, ToArray, Each and the predicate Remove see the elements in one order.
template <class T>
class TNxHashSet : public TInterfaced<TInterfacedObject, INxHashSet<T>> {
 public:
  // A negative capacity raises EArgumentOutOfRangeException.
  explicit TNxHashSet(Integer ACapacity) : fTable(ACapacity) {}
  TNxHashSet(const TNxHashSet&) = delete;
  TNxHashSet& operator=(const TNxHashSet&) = delete;

  void Add(const T& AValue) override {
    CheckUnlocked();
    fTable.Add(AValue);
  }
  void Remove(const T& AValue) override {
    CheckUnlocked();
    fTable.Remove(AValue);
  }
  // AWhen sees every element of a snapshot once, also one that an earlier call removed.
  void Remove(const TFuncRef<T, bool>& AWhen) override {
    for (const T& v : ToArray())
      if (AWhen(v)) Remove(v);
  }
  void Each(const TProcRef<T>& AProc) override {
    for (const T& v : ToArray()) AProc(v);
  }
  bool Contains(const T& AValue) override { return fTable.Contains(AValue); }
  Integer Contains(const TIntfPtr<INxHashSet<T>>& AValues) override {
    if (!AValues) nx_generics::RaiseNilArgument(u"AValues");
    Integer count = 0;
    TIntfPtr<IEnumerator<T>> e = AValues->GetEnumerator();
    while (e->MoveNext())
      if (fTable.Contains(e->GetCurrent())) ++count;
    return count;
  }
  void Clear() override {
    CheckUnlocked();
    fTable.Clear();
  }
  Integer GetCount() override { return Integer(fTable.Count()); }
  TIntfPtr<IEnumerator<T>> GetEnumerator() override {
    TIntfPtr<IEnumerator<T>> r = new TEnumerator(this);
    ++fLock;
    return r;
  }
  TArray<T> ToArray() override {
    TArray<T> r;
    r.reserve(fTable.Count());
    for (size_t i = fTable.Next(0); i < fTable.SlotCount(); i = fTable.Next(i + 1)) r.push_back(fTable.ValueAt(i));
    return r;
  }

  Integer Count() { return GetCount(); }

 private:
  // Walks the slots of the set's table. It holds its set, so the set outlives every
  // enumerator, and lowers the set's count of live enumerators exactly once, when it
  // is freed; the table cannot change meanwhile.
  class TEnumerator : public TInterfaced<TInterfacedObject, IEnumerator<T>> {
   public:
    explicit TEnumerator(TNxHashSet* ASet) : fSet(ASet) {}
    ~TEnumerator() override { --fSet->fLock; }
    bool MoveNext() override {
      const nx_generics::TNxHashTable<T>& table = fSet->fTable;
      fSlot = fStarted ? table.Next(std::min(fSlot + 1, table.SlotCount())) : table.Next(0);
      fStarted = true;
      return fSlot < table.SlotCount();
    }
    // Defined only after MoveNext returned true; otherwise EListError.
    T GetCurrent() override {
      if (!fStarted || fSlot >= fSet->fTable.SlotCount()) nx_detail::RaiseDictionaryItemNotFound();
      return fSet->fTable.ValueAt(fSlot);
    }

   private:
    TIntfPtr<TNxHashSet> fSet;
    size_t fSlot = 0;
    bool fStarted = false;
  };

  void CheckUnlocked() const {
    if (fLock != 0) nx_generics::RaiseChangeDuringIteration();
  }

  nx_generics::TNxHashTable<T> fTable;
  Integer fLock = 0;
};
