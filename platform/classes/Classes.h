// The platform's list classes: the abstract string list TStrings and its one
// implementation TStringList (sorted or not, a duplicates policy, case sensitivity,
// one object slot per item, name=value access, line, comma and delimited text,
// update brackets with change events), the pointer list TList, the object list
// TObjectList and the interface list TInterfaceList.
//
// Positions are 0-based. String comparison of the string lists is the user-locale
// collation (platform/text/Collation.h), case-insensitive unless CaseSensitive is set.
#pragma once

#include "platform/text/Encoding.h"
#include "platform/classes/Generics.h"
#include "platform/runtime/Interfaces.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"

#include <functional>
#include <new>
#include <vector>

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The storage size of a list after growing from ACapacity slots: 4 more while it is
// below 9, 16 more up to 64, half as much again beyond (at most the largest Integer;
// EOutOfMemory when it is there already).
Integer GrowListCapacity(Integer ACapacity);

// In-place quick sort of the positions L..R through a compare(i, j) and an
// exchange(i, j) callback. The pivot is a position and follows its item when it is
// exchanged. Not stable.
template <class Compare, class Exchange>
void QuickSortPositions(Integer L, Integer R, Compare&& compare, Exchange&& exchange) {
  if (L > R) return;  // an empty range
  Integer I, J;
  do {
    I = L;
    J = R;
    Integer P = static_cast<Integer>(static_cast<uint32_t>(L + R) >> 1);
    do {
      while (compare(I, P) < 0) ++I;
      while (compare(J, P) > 0) --J;
      if (I <= J) {
        exchange(I, J);
        if (P == I) P = J;
        else if (P == J) P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSortPositions(L, J, compare, exchange);
    L = I;
  } while (I < R);
}

// Binary search over the positions 0..Count-1 of a sorted range; compareAt(i) compares
// item i with the searched value. Found: when AStopAtFirst, the first equal item the
// halving meets, otherwise the leftmost equal item. Not found: Index is where the
// value would be inserted.
template <class CompareAt>
bool BinarySearchPositions(Integer Count, CompareAt&& compareAt, bool AStopAtFirst, Integer& Index) {
  bool result = false;
  Integer L = 0, H = Count - 1;
  while (L <= H) {
    Integer I = static_cast<Integer>(static_cast<uint32_t>(L + H) >> 1);
    Integer C = compareAt(I);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        result = true;
        if (AStopAtFirst) L = I;
      }
    }
  }
  Index = L;
  return result;
}

class TStrings;

// An outside adapter bound to a string list: told the list when it is bound and told
// to let go of it when it is unbound.
class IStringsAdapter : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5E0B6C21-9D4A-4F3E-8B7C-2A1D3E4F5A60}");
  virtual void ReferenceStrings(TStrings* S) = 0;
  virtual void ReleaseStrings() = 0;
};

// ---------------------------------------------------------------------------
// TStrings: the abstract string list.

class TStrings : public TObject {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  // Unbinds the strings adapter and frees the list's private encodings.
  ~TStrings() override;

  // The storage operations a descendant supplies.
  virtual String Get(Integer Index) const = 0;
  virtual Integer GetCount() const = 0;
  virtual TObject* GetObject(Integer Index) const;
  virtual void Put(Integer Index, const String& S);
  virtual void PutObject(Integer Index, TObject* AObject);
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Insert(Integer Index, const String& S);
  virtual void InsertObject(Integer Index, const String& S, TObject* AObject) = 0;

  virtual Integer Add(const String& S);
  virtual Integer AddObject(const String& S, TObject* AObject);
  void Append(const String& S) { Add(S); }
  // Adds every string with its object, inside one update bracket.
  virtual void AddStrings(const TStrings& Strings);
  // Replaces the items (strings and objects) and the text settings by those of Source.
  virtual void Assign(const TStrings& Source);
  virtual void Exchange(Integer Index1, Integer Index2);
  // Takes the item at CurIndex out and puts it at NewIndex; nothing when equal.
  virtual void Move(Integer CurIndex, Integer NewIndex);

  // First item with a string of the same length that compares equal; -1 if none.
  virtual Integer IndexOf(const String& S) const;
  // First item whose name part compares equal to Name; -1 if none.
  virtual Integer IndexOfName(const String& Name) const;
  virtual Integer IndexOfObject(TObject* AObject) const;
  // -1, 0 or 1 by the list's comparison (here: user locale, case-insensitive).
  virtual Integer CompareStrings(const String& S1, const String& S2) const;

  // Update bracket: nested calls count; the outermost opens and closes the update state.
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return fUpdateCount; }

  Integer Count() const { return GetCount(); }
  String operator[](Integer Index) const { return Get(Index); }
  std::vector<String> ToStringArray() const;

  // Name=value access.
  String Names(Integer Index) const;
  String Values(const String& Name) const;
  // An empty value deletes the pair; a missing name is added.
  void SetValue(const String& Name, const String& Value);
  String ValueFromIndex(Integer Index) const;
  void SetValueFromIndex(Integer Index, const String& Value);
  // The name part of a name=value text: empty when it has no separator.
  String ExtractName(const String& S) const;

  // Text forms.
  String Text() const;
  void SetText(const String& Value);
  String CommaText() const;
  void SetCommaText(const String& Value);
  String DelimitedText() const;
  void SetDelimitedText(const String& Value);

  char16_t Delimiter() const { return fDelimiter; }
  void SetDelimiter(char16_t Value) { fDelimiter = Value; }
  char16_t QuoteChar() const { return fQuoteChar; }
  void SetQuoteChar(char16_t Value) { fQuoteChar = Value; }
  char16_t NameValueSeparator() const { return fNameValueSeparator; }
  void SetNameValueSeparator(char16_t Value) { fNameValueSeparator = Value; }
  bool StrictDelimiter() const { return fStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { fStrictDelimiter = Value; }
  const String& LineBreak() const { return fLineBreak; }
  void SetLineBreak(const String& Value) { fLineBreak = Value; }
  // The line text ends with a line break after the last item too (default true).
  bool TrailingLineBreak() const { return fTrailingLineBreak; }
  void SetTrailingLineBreak(bool Value) { fTrailingLineBreak = Value; }

  // Encodings. A standard encoding (TEncoding::IsStandardEncoding) is kept by
  // reference, any other as the list's own clone; the caller's object stays the
  // caller's. The objects returned belong to the list.
  // DefaultEncoding: for loading text without a byte-order mark and for saving when no
  // other encoding is known; never null (null sets the ANSI encoding).
  TEncoding* DefaultEncoding() const { return fDefaultEncoding ? fDefaultEncoding : TEncoding::ANSI(); }
  void SetDefaultEncoding(TEncoding* Value);
  // The encoding of the last load (detected or given); null until the first load.
  TEncoding* Encoding() const { return fEncoding; }
  // Saving writes the encoding's byte-order mark first (default true).
  bool WriteBOM() const { return fWriteBOM; }
  void SetWriteBOM(bool Value) { fWriteBOM = Value; }

  // Loading: the bytes from the stream's position to its end replace the items as line
  // text. Without an encoding, a UTF-8, UTF-16LE or UTF-16BE byte-order mark selects the
  // encoding (and is skipped), else DefaultEncoding is used; a given encoding skips its
  // own mark. A failure while reading or decoding leaves the items as they were.
  void LoadFromStream(TStream* Stream);
  void LoadFromStream(TStream* Stream, TEncoding* AEncoding);
  // Opens the file for reading (EFOpenError when it cannot be opened).
  void LoadFromFile(const String& FileName);
  void LoadFromFile(const String& FileName, TEncoding* AEncoding);
  // Saving: the line text in the encoding (the one-argument forms: Encoding, else
  // DefaultEncoding; the two-argument forms: AEncoding, null meaning DefaultEncoding),
  // after the byte-order mark when WriteBOM is set.
  void SaveToStream(TStream* Stream);
  void SaveToStream(TStream* Stream, TEncoding* AEncoding);
  // Replaces the file. The new content is written beside it and put in its place only
  // when complete, so a failing save leaves the old file as it was. EFCreateError when
  // the file cannot be written.
  void SaveToFile(const String& FileName);
  void SaveToFile(const String& FileName, TEncoding* AEncoding);
  // The bytes SaveToStream would write.
  TBytes GetTextBytes(TEncoding* AEncoding);

  // Binds an adapter (the previous one is released first); null unbinds.
  TIntfPtr<IStringsAdapter> StringsAdapter() const { return fAdapter; }
  void SetStringsAdapter(const TIntfPtr<IStringsAdapter>& Value);

  // Range-for over the strings.
  class TEnumerator {
   public:
    TEnumerator(const TStrings* list, Integer index) : fList(list), fIndex(index) {}
    String operator*() const { return fList->Get(fIndex); }
    TEnumerator& operator++() {
      ++fIndex;
      return *this;
    }
    bool operator!=(const TEnumerator& o) const { return fIndex != o.fIndex; }

   private:
    const TStrings* fList;
    Integer fIndex;
  };
  TEnumerator begin() const { return TEnumerator(this, 0); }
  TEnumerator end() const { return TEnumerator(this, GetCount()); }

 protected:
  // Called with true when the outermost update bracket opens, false when it closes.
  virtual void SetUpdateState(bool Updating) {}
  // Raises EStringListError with the list-index message.
  [[noreturn]] void ListIndexError(Integer Index, Integer MaxIndex) const;

 private:
  String FormatDelimited(char16_t delimiter, char16_t quoteChar, bool strict) const;
  void ParseDelimited(const String& Value, char16_t delimiter, char16_t quoteChar, bool strict);

  Integer fUpdateCount = 0;
  char16_t fDelimiter = u',';
  char16_t fQuoteChar = u'"';
  char16_t fNameValueSeparator = u'=';
  bool fStrictDelimiter = false;
  String fLineBreak = u"\r\n";
  bool fTrailingLineBreak = true;
  bool fWriteBOM = true;
  TEncoding* fDefaultEncoding = nullptr;  // null: the ANSI encoding
  TEncoding* fEncoding = nullptr;
  TIntfPtr<IStringsAdapter> fAdapter;
};

// ---------------------------------------------------------------------------
// TStringList

class TStringList;
using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

class TStringList : public TStrings {
 public:
  TStringList() = default;
  ~TStringList() override;

  String Get(Integer Index) const override;
  Integer GetCount() const override { return static_cast<Integer>(fList.size()); }
  TObject* GetObject(Integer Index) const override;
  // Refused on a sorted list ("Operation not allowed on sorted list").
  void Put(Integer Index, const String& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  // Refused on a sorted list; Index must lie in 0..Count.
  void InsertObject(Integer Index, const String& S, TObject* AObject) override;
  // Unsorted: appends. Sorted: at the position Find gives, by the duplicates policy.
  Integer AddObject(const String& S, TObject* AObject) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;
  Integer IndexOf(const String& S) const override;
  Integer CompareStrings(const String& S1, const String& S2) const override;

  // Binary search by CompareStrings (the list must be in that order). Found: the
  // leftmost equal item under dupAccept, the first met otherwise. Not found: the
  // insertion position.
  virtual bool Find(const String& S, Integer& Index) const;
  // Sorts by CompareStrings; nothing on a sorted list or fewer than two items.
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const { return fSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return fDuplicates; }
  void SetDuplicates(TDuplicates Value) { fDuplicates = Value; }
  bool CaseSensitive() const { return fCaseSensitive; }
  // A change re-sorts a sorted list.
  void SetCaseSensitive(bool Value);
  Integer Capacity() const { return static_cast<Integer>(fList.capacity()); }
  void SetCapacity(Integer Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  // Inserts without any check; every insertion ends here.
  virtual void InsertItem(Integer Index, const String& S, TObject* AObject);
  // Swaps two items without checks or events.
  void ExchangeItems(Integer Index1, Integer Index2);
  void CheckIndex(Integer Index) const;
  // The string of an item in place, without the index check of Get.
  const String& StringAt(Integer Index) const { return fList[static_cast<size_t>(Index)].FString; }

 private:
  struct TStringItem {
    String FString;
    TObject* FObject = nullptr;
  };
  std::vector<TStringItem> fList;
  bool fSorted = false;
  TDuplicates fDuplicates = dupIgnore;
  bool fCaseSensitive = false;
};

// ---------------------------------------------------------------------------
// TList: a list of untyped pointers with a notification per item.

enum TListNotification : Byte { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = std::function<Integer(void* Item1, void* Item2)>;

class TList : public TObject {
 public:
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  ~TList() override;

  Integer Add(void* Item);
  void Insert(Integer Index, void* Item);
  void Delete(Integer Index);
  Integer Remove(void* Item);
  void* Extract(void* Item);
  Integer IndexOf(void* Item) const;
  void Clear();
  void Exchange(Integer Index1, Integer Index2);
  void Move(Integer CurIndex, Integer NewIndex);
  void* First() const { return Get(0); }
  void* Last() const { return Get(GetCount() - 1); }
  void* Get(Integer Index) const;
  void Put(Integer Index, void* Item);
  Integer GetCount() const { return static_cast<Integer>(fList.size()); }
  Integer Count() const { return GetCount(); }
  void Sort(const TListSortCompare& Compare);

 protected:
  virtual void Notify(void* Ptr, TListNotification Action) {}
  [[noreturn]] void ListIndexError(Integer Index) const;

 private:
  std::vector<void*> fList;
};

// TObjectList: frees its objects on removal when it owns them.
class TObjectList : public TList {
 public:
  explicit TObjectList(bool AOwnsObjects = true) : fOwnsObjects(AOwnsObjects) {}
  ~TObjectList() override;

  TObject* GetItem(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
  bool OwnsObjects() const { return fOwnsObjects; }
  void SetOwnsObjects(bool Value) { fOwnsObjects = Value; }

 protected:
  void Notify(void* Ptr, TListNotification Action) override;

 private:
  bool fOwnsObjects;
};

// TInterfaceList: a list of counted interface references (empty slots allowed).
class TInterfaceList : public TObject {
 public:
  Integer Add(const TIntfPtr<IInterface>& Item);
  void Insert(Integer Index, const TIntfPtr<IInterface>& Item);
  void Delete(Integer Index);
  Integer Remove(const TIntfPtr<IInterface>& Item);
  Integer IndexOf(const TIntfPtr<IInterface>& Item) const;
  void Clear() { fList.clear(); }
  TIntfPtr<IInterface> Get(Integer Index) const;
  void Put(Integer Index, const TIntfPtr<IInterface>& Item);
  Integer GetCount() const { return static_cast<Integer>(fList.size()); }
  Integer Count() const { return GetCount(); }

 private:
  void CheckIndex(Integer Index) const;
  std::vector<TIntfPtr<IInterface>> fList;
};

// The component base: objects with an owner that frees them and free notification,
// so that a component that refers to another one hears when that one goes away.
enum class TOperation : uint8_t { opInsert, opRemove };

// What a component is as the root of a designed unit: a form, a data module, a frame,
// or none (any other component).
enum class TComponentRootKind : uint8_t { rkNone, rkForm, rkDataModule, rkFrame };

// The state of a component: csLoading while it is read from a component stream,
// csDesigning while a designer edits it, csDestroying once it is being freed.
enum TComponentStateBit : unsigned { csLoading = 1, csDesigning = 2, csDestroying = 4 };
using TComponentState = unsigned;

class TComponent : public TObject {
 public:
  // Created with an owner (may be nullptr); the owner frees it.
  explicit TComponent(TComponent* aOwner = nullptr);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Tells every component that asked for free notification, frees the owned
  // components (last first) and leaves the owner.
  ~TComponent() override;
  // A component deleted without TObject::Free is marked as being destroyed before its
  // destructors run all the same.
  static void operator delete(TComponent* AComponent, std::destroying_delete_t);
  // Frees a component where a failure cannot be passed on (a destructor): a clean-up
  // that raises is reported, and the component is deleted all the same.
  static void FreeReported(TComponent* AComponent) noexcept;

  TComponent* Owner() const { return fOwner; }
  int ComponentCount() const { return static_cast<int>(fComponents.size()); }
  TComponent* Components(int index) const { return fComponents.at(static_cast<size_t>(index)); }
  const String& Name() const { return fName; }
  // Renames the component; descendants that show their name (a control's caption while it
  // is designed) follow it after the inherited rename.
  virtual void SetName(const String& name) { fName = name; }

  // aComponent's Notification(this, opRemove) will run when this component is freed.
  void FreeNotification(TComponent* aComponent);
  // Withdraws a free notification asked for earlier.
  void RemoveFreeNotification(TComponent* aComponent);
  // Makes this component the owner of c (which must have none): c is freed with it.
  void InsertComponent(TComponent* c);
  // Takes c out of the owned components without freeing it; c then has no owner.
  void RemoveComponent(TComponent* c);

  // Copies another component's content; the base refuses with EConvertError "Cannot
  // assign a <source class> to a <this class>".
  virtual void Assign(TComponent* aSource);

  // The parent operations of the component streaming: the component that holds this
  // one in a tree of its own (a control's parent control), whether there is one, the
  // children in order, moving a child to a position, and putting this component under
  // another. The base has no parent and no children.
  using TGetChildProc = std::function<void(TComponent*)>;
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual bool HasParent() const { return false; }
  virtual void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {}
  virtual void SetChildOrder(TComponent* aChild, int aOrder) {}
  virtual void SetParentComponent(TComponent* aValue) {}

  // Forms, data modules and frames answer their kind; other components rkNone.
  virtual TComponentRootKind RootKind() const { return TComponentRootKind::rkNone; }

  TComponentState ComponentState() const { return fState; }

  // Called once the component's properties were read (its reader finished it): the base
  // ends the loading state (csLoading). Descendants call it first, then finish what the
  // loaded values need.
  virtual void Loaded() { SetLoading(false); }

 protected:
  // Sets or clears csDesigning; with ASetChildren on the owned components too (deep).
  void SetDesigning(bool AValue, bool ASetChildren = true);
  // Called on components that asked for free notification (and on the owner) when
  // aComponent is inserted into or removed from the world.
  virtual void Notification(TComponent* aComponent, TOperation operation) {}
  // True once the component is being freed (csDestroying): from before BeforeDestruction and
  // the first destructor on, on every road it is freed by (TObject::Free, FreeAndNil, an
  // owning pointer, delete, its owner being freed). A component that is neither freed nor
  // deleted (one on the stack) is marked only when its base destructor runs.
  bool IsDestroying() const { return (fState & csDestroying) != 0; }
  // Marks this component and, deep, those it owns as being destroyed; the mark stays.
  void MarkDestroying() override;

 private:
  friend class TComponentReader;
  static void RemoveFrom(std::vector<TComponent*>& list, TComponent* c);
  void SetLoading(bool AValue) { fState = AValue ? (fState | csLoading) : (fState & ~unsigned(csLoading)); }

  TComponentState fState = 0;
  TComponent* fOwner = nullptr;
  String fName;
  std::vector<TComponent*> fComponents;
  std::vector<TComponent*> fFreeNotifies;
};

// A container of non-visual components (connections, datasets, services) designed as
// one unit.
class TDataModule : public TComponent {
 public:
  using TComponent::TComponent;
  TComponentRootKind RootKind() const override { return TComponentRootKind::rkDataModule; }
};
