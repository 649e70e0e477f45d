// INxStrings<T>: a string list in which every item carries one typed data value,
// held by counted reference; its pairs (INxStringsPair<T>), its pair enumerator, the
// comparer of its custom sort (INxStringsComparer<T>) and the thread-safe front end
// INxThreadStrings<T>.
//
// TNxStrings<T> keeps the strings in a TNRLStringList whose object slots hold each
// item's data index into the data store, so sorting, exchanging and moving items
// never copy data values, and every value stays with its string. The string side
// (sorting, duplicates, case, text forms, events, encodings) is the inner list's.
//
// Failed operations leave the items as they were: a refused or ignored add leaves no
// value behind, a refused move keeps the item, a text replacement that stops part-way
// still gives every remaining item its own (default) value, and assigning a list to
// itself keeps it.
#pragma once

#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/containers/uGenericsCollections.h"
#include "nx/zud/containers/uHelperTStrings.h"
#include "nx/zud/containers/uZUDStringList.h"
#include "platform/classes/Classes.h"
#include "platform/classes/Dictionaries.h"
#include "platform/classes/Generics.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <exception>
#include <memory>
#include <mutex>
#include <vector>

// One item handed out: a copy of its string and of its data value.
template <class T>
class INxStringsPair : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{63F67397-9CFD-43C4-92A5-4B9239261F8A}");
  virtual String GetStr() = 0;
  virtual T GetData() = 0;
  virtual void SetStr(const String& AStr) = 0;
  virtual void SetData(const T& AData) = 0;
};

// Walks a list by position: MoveNext reads the list's count at every step.
template <class T>
class INxStringsPairEnumerator : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{FBBE6962-7B0B-4EAA-823C-8072D8803595}");
  // A new pair of the current item; fails with the list's index error when there is none.
  virtual TIntfPtr<INxStringsPair<T>> GetCurrent() = 0;
  virtual bool MoveNext() = 0;
};

// Orders two items (string and data value): negative, zero or positive.
template <class T>
class INxStringsComparer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E37927F1-C9AD-4F31-9428-395B1B29C504}");
  virtual Integer Compare(const String& LeftString, const String& RightString, T LeftData, T RightData) = 0;
};

// Range-for over a pair enumerator that the iterator holds.
template <class T>
using TNxStringsPairIterator = TEnumeratorIterator<TIntfPtr<INxStringsPairEnumerator<T>>>;

template <class T>
class INxStrings : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9CAFFDE3-9AA7-443C-9849-8C1EC877A2AC}");
  using TItem = String;

  // --- access
  virtual String GetString(Integer AIndex) = 0;
  // Replaces the string; the data value stays. Refused on a sorted list.
  virtual void SetString(Integer AIndex, const String& Value) = 0;
  virtual T GetDataValue(Integer AIndex) = 0;
  virtual void SetDataValue(Integer AIndex, const T& Value) = 0;
  virtual Integer GetCount() = 0;
  // --- settings of the string side
  virtual TDuplicates GetDuplicates() = 0;
  virtual void SetDuplicates(TDuplicates AValue) = 0;
  virtual bool GetSorted() = 0;
  // With true the list keeps its strings sorted (sorting them first).
  virtual void SetSorted(bool AValue) = 0;
  virtual bool GetCaseSensitive() = 0;
  virtual void SetCaseSensitive(bool AValue) = 0;
  virtual Integer GetCapacity() = 0;
  virtual void SetCapacity(Integer AValue) = 0;
  // --- text forms and their settings
  virtual String GetCommaText() = 0;
  virtual void SetCommaText(const String& AValue) = 0;
  virtual TEncoding* GetDefaultEncoding() = 0;
  virtual void SetDefaultEncoding(TEncoding* AValue) = 0;
  virtual char16_t GetDelimiter() = 0;
  virtual void SetDelimiter(char16_t AValue) = 0;
  virtual String GetDelimitedText() = 0;
  virtual void SetDelimitedText(const String& AValue) = 0;
  virtual TEncoding* GetEncoding() = 0;
  virtual String GetLineBreak() = 0;
  virtual void SetLineBreak(const String& AValue) = 0;
  virtual char16_t GetQuoteChar() = 0;
  virtual void SetQuoteChar(char16_t AValue) = 0;
  virtual String GetValue(const String& AName) = 0;
  virtual void SetValue(const String& AName, const String& AValue) = 0;
  virtual String GetName(Integer AIndex) = 0;
  virtual String GetValueFromIndex(Integer AIndex) = 0;
  virtual void SetValueFromIndex(Integer AIndex, const String& AValue) = 0;
  virtual char16_t GetNameValueSeparator() = 0;
  virtual void SetNameValueSeparator(char16_t AValue) = 0;
  virtual bool GetStrictDelimiter() = 0;
  virtual void SetStrictDelimiter(bool AValue) = 0;
  virtual String GetTextStr() = 0;
  virtual void SetTextStr(const String& AValue) = 0;
  virtual TIntfPtr<IStringsAdapter> GetStringAdapter() = 0;
  virtual void SetStringsAdapter(const TIntfPtr<IStringsAdapter>& AValue) = 0;
  virtual bool GetWriteBOM() = 0;
  virtual void SetWriteBOM(bool AValue) = 0;
  virtual TNotifyEvent GetOnChange() = 0;
  virtual TNotifyEvent GetOnChanging() = 0;
  virtual void SetOnChange(const TNotifyEvent& AValue) = 0;
  virtual void SetOnChanging(const TNotifyEvent& AValue) = 0;
  // --- items
  virtual Integer Add(const String& AStr) = 0;
  // Adds the string with its value (sorted lists: at the sorted position, by the
  // duplicates policy) and returns the string's position.
  virtual Integer AddData(const String& AStr, const T& AData) = 0;
  virtual void Append(const String& AStr) = 0;
  virtual void AddGenericStrings(const TIntfPtr<INxStrings<T>>& ACollection) = 0;
  virtual void AddStrings(TStrings* AStrings) = 0;
  virtual void Assign(const TIntfPtr<INxStrings<T>>& ASource) = 0;
  virtual void Clear() = 0;
  virtual void Delete(Integer AIndex) = 0;
  virtual bool Equals(const TIntfPtr<INxStrings<T>>& ACollection) = 0;
  virtual bool Equals(const TIntfPtr<INxStrings<T>>& ACollection, const TIntfPtr<IEqualityComparer<T>>& AComparer) = 0;
  virtual void Exchange(Integer AIndex1, Integer AIndex2) = 0;
  virtual TIntfPtr<INxStringsPairEnumerator<T>> GetEnumerator() = 0;
  virtual bool Find(const String& S, Integer& Index) = 0;
  virtual bool Find(const String& S, Integer& Index, const TIntfPtr<IComparerString>& AComparer) = 0;
  virtual bool TryGetValue(const String& S, T& Value) = 0;
  virtual Integer IndexOf(const String& AStr) = 0;
  virtual Integer IndexOfName(const String& AName) = 0;
  virtual Integer IndexOfData(const T& AValue) = 0;
  virtual void Insert(Integer AIndex, const String& AStr) = 0;
  virtual void InsertData(Integer AIndex, const String& AStr, const T& AData) = 0;
  virtual void Sort() = 0;
  virtual void CustomSort(const TIntfPtr<INxStringsComparer<T>>& AComparer) = 0;
  virtual void LoadFromFile(const String& AFileName) = 0;
  virtual void LoadFromFile(const String& AFileName, TEncoding* AEncoding) = 0;
  virtual void LoadFromStream(TStream* AStream) = 0;
  virtual void LoadFromStream(TStream* AStream, TEncoding* AEncoding) = 0;
  virtual void Move(Integer ACurIndex, Integer ANewIndex) = 0;
  virtual void SaveToFile(const String& AFileName) = 0;
  virtual void SaveToFile(const String& AFileName, TEncoding* AEncoding) = 0;
  virtual void SaveToStream(TStream* AStream) = 0;
  virtual void SaveToStream(TStream* AStream, TEncoding* AEncoding) = 0;
  virtual TArray<String> ToStringArray() = 0;
  virtual TArray<T> ToDataValuesArray() = 0;

  // Range-for over the pairs: `for (auto p : *list)`.
  TNxStringsPairIterator<T> begin() { return TNxStringsPairIterator<T>(GetEnumerator()); }
  TNxStringsPairIterator<T> end() { return TNxStringsPairIterator<T>(); }
};

// Range-for straight over a reference, also a temporary one: `for (auto p : NewStrings())`.
template <class T>
TNxStringsPairIterator<T> begin(const TIntfPtr<INxStrings<T>>& AList) {
  return AList->begin();
}
template <class T>
TNxStringsPairIterator<T> end(const TIntfPtr<INxStrings<T>>&) {
  return TNxStringsPairIterator<T>();
}

template <class T>
class TNxStringsPair : public TInterfaced<TInterfacedObject, INxStringsPair<T>> {
 public:
  TNxStringsPair(const String& AStr, const T& AData) {
    SetStr(AStr);
    SetData(AData);
  }
  String GetStr() override { return fStr; }
  T GetData() override { return fData; }
  void SetStr(const String& AStr) override { fStr = AStr; }
  void SetData(const T& AData) override { fData = AData; }

 private:
  String fStr;
  T fData{};
};

namespace nx_strings {
[[noreturn]] void RaiseSortedListError();

// Keeps an update bracket of a string list open for its lifetime. Closing it fires the
// change event: a handler that raises passes its failure on, unless the bracket closes
// because of another failure, which is then the one passed on.
class TUpdateBracket {
 public:
  explicit TUpdateBracket(TStrings& AList) : fList(AList) { fList.BeginUpdate(); }
  ~TUpdateBracket() noexcept(false) {
    if (std::uncaught_exceptions() == fFailures) {
      fList.EndUpdate();
      return;
    }
    try {
      fList.EndUpdate();
    } catch (...) {
      // The failure that is closing the bracket is the one the caller gets.
    }
  }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;

 private:
  TStrings& fList;
  const int fFailures = std::uncaught_exceptions();
};
}  // namespace nx_strings

template <class T>
class TNxStrings : public TInterfaced<TInterfacedObject, INxStrings<T>> {
  using TBase = TInterfaced<TInterfacedObject, INxStrings<T>>;

 public:
  class TNxStringsPairEnumerator;

  TNxStrings() = default;
  TNxStrings(const TNxStrings&) = delete;
  TNxStrings& operator=(const TNxStrings&) = delete;

  // The inner list comes from the virtual CreateItems, after construction.
  void AfterConstruction() override {
    TBase::AfterConstruction();
    Items();
  }

  // A new, empty list held by the caller's reference.
  static TIntfPtr<INxStrings<T>> New() { return NxCreate<TNxStrings<T>>(); }

  // --- access
  String GetString(Integer AIndex) override { return Items().Get(AIndex); }
  void SetString(Integer AIndex, const String& Value) override { Items().Put(AIndex, Value); }
  T GetDataValue(Integer AIndex) override { return fDatavalues[CheckedDataIndex(AIndex)]; }
  // Fires no change event.
  void SetDataValue(Integer AIndex, const T& Value) override { fDatavalues[CheckedDataIndex(AIndex)] = Value; }
  Integer GetCount() override { return Items().GetCount(); }

  // --- settings
  TDuplicates GetDuplicates() override { return Items().Duplicates(); }
  void SetDuplicates(TDuplicates AValue) override { Items().SetDuplicates(AValue); }
  bool GetSorted() override { return Items().Sorted(); }
  void SetSorted(bool AValue) override { Items().SetSorted(AValue); }
  bool GetCaseSensitive() override { return Items().CaseSensitive(); }
  void SetCaseSensitive(bool AValue) override { Items().SetCaseSensitive(AValue); }
  Integer GetCapacity() override { return Items().Capacity(); }
  void SetCapacity(Integer AValue) override { Items().SetCapacity(AValue); }

  // --- text forms
  String GetCommaText() override { return Items().CommaText(); }
  void SetCommaText(const String& AValue) override {
    ReplaceFromText([&] { Items().SetCommaText(AValue); });
  }
  TEncoding* GetDefaultEncoding() override { return Items().DefaultEncoding(); }
  void SetDefaultEncoding(TEncoding* AValue) override { Items().SetDefaultEncoding(AValue); }
  char16_t GetDelimiter() override { return Items().Delimiter(); }
  void SetDelimiter(char16_t AValue) override { Items().SetDelimiter(AValue); }
  String GetDelimitedText() override { return Items().DelimitedText(); }
  void SetDelimitedText(const String& AValue) override {
    ReplaceFromText([&] { Items().SetDelimitedText(AValue); });
  }
  TEncoding* GetEncoding() override { return Items().Encoding(); }
  String GetLineBreak() override { return Items().LineBreak(); }
  void SetLineBreak(const String& AValue) override { Items().SetLineBreak(AValue); }
  char16_t GetQuoteChar() override { return Items().QuoteChar(); }
  void SetQuoteChar(char16_t AValue) override { Items().SetQuoteChar(AValue); }
  String GetValue(const String& AName) override { return Items().Values(AName); }
  // Rewrites, adds (with the default value) or, for an empty value, deletes the item
  // named AName. A sorted list refuses a rewrite or an add before changing anything.
  void SetValue(const String& AName, const String& AValue) override {
    Integer i = IndexOfName(AName);
    if (!AValue.empty()) {
      if (GetSorted()) nx_strings::RaiseSortedListError();
      if (i < 0) i = Add(String());
      SetString(i, AName + GetNameValueSeparator() + AValue);
    } else if (i >= 0) {
      Delete(i);
    }
  }
  String GetName(Integer AIndex) override { return Items().Names(AIndex); }
  String GetValueFromIndex(Integer AIndex) override {
    return AIndex < 0 ? String() : Items().ValueFromIndex(AIndex);
  }
  void SetValueFromIndex(Integer AIndex, const String& AValue) override {
    if (!AValue.empty()) {
      if (GetSorted()) nx_strings::RaiseSortedListError();
      if (AIndex < 0) AIndex = Add(String());
      SetString(AIndex, GetName(AIndex) + GetNameValueSeparator() + AValue);
    } else if (AIndex >= 0) {
      Delete(AIndex);
    }
  }
  char16_t GetNameValueSeparator() override { return Items().NameValueSeparator(); }
  void SetNameValueSeparator(char16_t AValue) override { Items().SetNameValueSeparator(AValue); }
  bool GetStrictDelimiter() override { return Items().StrictDelimiter(); }
  void SetStrictDelimiter(bool AValue) override { Items().SetStrictDelimiter(AValue); }
  String GetTextStr() override { return Items().Text(); }
  void SetTextStr(const String& AValue) override {
    ReplaceFromText([&] { Items().SetText(AValue); });
  }
  TIntfPtr<IStringsAdapter> GetStringAdapter() override { return Items().StringsAdapter(); }
  void SetStringsAdapter(const TIntfPtr<IStringsAdapter>& AValue) override { Items().SetStringsAdapter(AValue); }
  bool GetWriteBOM() override { return Items().WriteBOM(); }
  void SetWriteBOM(bool AValue) override { Items().SetWriteBOM(AValue); }
  TNotifyEvent GetOnChange() override { return Items().OnChange; }
  TNotifyEvent GetOnChanging() override { return Items().OnChanging; }
  void SetOnChange(const TNotifyEvent& AValue) override { Items().OnChange = AValue; }
  void SetOnChanging(const TNotifyEvent& AValue) override { Items().OnChanging = AValue; }

  // --- items
  Integer Add(const String& AStr) override { return AddData(AStr, T{}); }
  Integer AddData(const String& AStr, const T& AData) override {
    const Integer d = PushValue(AData);
    Integer r;
    try {
      r = Items().AddObject(AStr, TStringsHelper::IntegerToObject(d));
    } catch (...) {
      fDatavalues.pop_back();
      throw;
    }
    // A sorted list that ignored the duplicate returns the present item's index.
    if (r < 0 || r >= GetCount() || GetDataIndex(r) != d) fDatavalues.pop_back();
    return r;
  }
  void Append(const String& AStr) override { Add(AStr); }

  // Adds every item of ACollection (strings and values) in its order, inside one
  // update bracket. A list added to itself doubles once.
  void AddGenericStrings(const TIntfPtr<INxStrings<T>>& ACollection) override {
    if (!ACollection) nx_generics::RaiseNilArgument(u"ACollection");
    TIntfPtr<INxStrings<T>> source = ACollection;
    nx_strings::TUpdateBracket bracket(Items());
    if (IsSelf(source)) {
      const TArray<String> strings = ToStringArray();
      const TArray<T> values = ToDataValuesArray();
      for (size_t i = 0; i < strings.size(); ++i) AddData(strings[i], values[i]);
      return;
    }
    TIntfPtr<INxStringsPairEnumerator<T>> e = source->GetEnumerator();
    while (e->MoveNext()) {
      TIntfPtr<INxStringsPair<T>> pair = e->GetCurrent();
      String s = pair->GetStr();
      AddData(s, pair->GetData());
    }
  }
  // Adds the strings of a platform list; each value comes from ObjectToDataValue of
  // the item's object.
  void AddStrings(TStrings* AStrings) override {
    if (!AStrings) nx_generics::RaiseNilArgument(u"AStrings");
    nx_strings::TUpdateBracket bracket(Items());
    const Integer n = AStrings->GetCount();
    for (Integer i = 0; i < n; ++i) {
      String s = AStrings->Get(i);
      TObject* o = AStrings->GetObject(i);
      AddData(s, ObjectToDataValue(o));
    }
  }
  // Replaces the items by those of ASource; the list keeps its own settings.
  void Assign(const TIntfPtr<INxStrings<T>>& ASource) override {
    if (!ASource) nx_generics::RaiseNilArgument(u"ASource");
    if (IsSelf(ASource)) return;
    TIntfPtr<INxStrings<T>> source = ASource;
    Clear();
    AddGenericStrings(source);
  }
  void Clear() override {
    Items().Clear();
    fDatavalues.clear();
    fDatavalues.shrink_to_fit();
  }
  void Delete(Integer AIndex) override {
    const Integer d = Integer(CheckedDataIndex(AIndex));
    Items().Delete(AIndex);
    fDatavalues.erase(fDatavalues.begin() + d);
    for (Integer i = 0; i < GetCount(); ++i) {
      const Integer e = GetDataIndex(i);
      if (e > d) SetDataIndex(i, e - 1);
    }
  }
  // Same count, and item by item the same string (exactly) and an equal value.
  bool Equals(const TIntfPtr<INxStrings<T>>& ACollection) override {
    return Equals(ACollection, TEqualityComparer<T>::Default());
  }
  bool Equals(const TIntfPtr<INxStrings<T>>& ACollection, const TIntfPtr<IEqualityComparer<T>>& AComparer) override {
    if (!ACollection) nx_generics::RaiseNilArgument(u"ACollection");
    if (!AComparer) nx_generics::RaiseNilArgument(u"AComparer");
    TIntfPtr<INxStrings<T>> other = ACollection;
    TIntfPtr<IEqualityComparer<T>> comparer = AComparer;
    const Integer n = GetCount();
    if (n != other->GetCount()) return false;
    for (Integer i = 0; i < n; ++i) {
      if (GetString(i) != other->GetString(i)) return false;
      T mine = GetDataValue(i);
      if (!comparer->Equals(mine, other->GetDataValue(i))) return false;
    }
    return true;
  }
  void Exchange(Integer AIndex1, Integer AIndex2) override { Items().Exchange(AIndex1, AIndex2); }
  // The enumerator holds the list, so a walk keeps it alive.
  TIntfPtr<INxStringsPairEnumerator<T>> GetEnumerator() override { return new TNxStringsPairEnumerator(this); }
  bool Find(const String& S, Integer& Index) override { return Items().Find(S, Index); }
  bool Find(const String& S, Integer& Index, const TIntfPtr<IComparerString>& AComparer) override {
    if (!AComparer) nx_generics::RaiseNilArgument(u"AComparer");
    return Items().FindComparer(S, Index, AComparer);
  }
  // The value of the item whose string is S. Not found: false, and a counted Value
  // (text, interface, array) reads empty while any other keeps what it held.
  bool TryGetValue(const String& S, T& Value) override {
    const Integer i = IndexOf(S);
    if (i < 0) {
      if constexpr (!std::is_trivially_copyable_v<T>) Value = T{};
      return false;
    }
    Value = GetDataValue(i);
    return true;
  }
  Integer IndexOf(const String& AStr) override { return Items().IndexOf(AStr); }
  Integer IndexOfName(const String& AName) override { return Items().IndexOfName(AName); }
  Integer IndexOfData(const T& AValue) override {
    for (size_t d = 0; d < fDatavalues.size(); ++d)
      if (nx_detail::DefaultEquals(fDatavalues[d], AValue))
        return Items().IndexOfObject(TStringsHelper::IntegerToObject(Integer(d)));
    return -1;
  }
  void Insert(Integer AIndex, const String& AStr) override { InsertData(AIndex, AStr, T{}); }
  void InsertData(Integer AIndex, const String& AStr, const T& AData) override {
    const Integer d = PushValue(AData);
    try {
      Items().InsertObject(AIndex, AStr, TStringsHelper::IntegerToObject(d));
    } catch (...) {
      fDatavalues.pop_back();
      throw;
    }
  }
  void Sort() override { Items().Sort(); }
  // Sorts with the caller's comparer of (string, value) items (an unstable quick sort
  // exchanging whole items); the sorted flag is neither read nor changed.
  void CustomSort(const TIntfPtr<INxStringsComparer<T>>& AComparer) override {
    if (!AComparer) nx_generics::RaiseNilArgument(u"AComparer");
    if (GetCount() <= 1) return;
    QuickSortPositions(
        0, GetCount() - 1,
        [&](Integer a, Integer b) {
          String sa = GetString(a), sb = GetString(b);
          return AComparer->Compare(sa, sb, GetDataValue(a), GetDataValue(b));
        },
        [&](Integer a, Integer b) {
          if (a != b) Exchange(a, b);
        });
  }
  void LoadFromFile(const String& AFileName) override {
    ReplaceFromText([&] { Items().LoadFromFile(AFileName); });
  }
  void LoadFromFile(const String& AFileName, TEncoding* AEncoding) override {
    ReplaceFromText([&] { Items().LoadFromFile(AFileName, AEncoding); });
  }
  void LoadFromStream(TStream* AStream) override { LoadFromStream(AStream, nullptr); }
  void LoadFromStream(TStream* AStream, TEncoding* AEncoding) override {
    if (!AStream) nx_generics::RaiseNilArgument(u"AStream");
    ReplaceFromText([&] { Items().LoadFromStream(AStream, AEncoding); });
  }
  // Refused (sorted list, index out of range) before the item is taken out.
  void Move(Integer ACurIndex, Integer ANewIndex) override { Items().Move(ACurIndex, ANewIndex); }
  void SaveToFile(const String& AFileName) override { Items().SaveToFile(AFileName); }
  void SaveToFile(const String& AFileName, TEncoding* AEncoding) override {
    Items().SaveToFile(AFileName, AEncoding);
  }
  void SaveToStream(TStream* AStream) override {
    if (!AStream) nx_generics::RaiseNilArgument(u"AStream");
    Items().SaveToStream(AStream);
  }
  void SaveToStream(TStream* AStream, TEncoding* AEncoding) override {
    if (!AStream) nx_generics::RaiseNilArgument(u"AStream");
    Items().SaveToStream(AStream, AEncoding);
  }
  TArray<String> ToStringArray() override { return Items().ToStringArray(); }
  // The values in item order, each beside its string in ToStringArray.
  TArray<T> ToDataValuesArray() override {
    TArray<T> r;
    r.reserve(size_t(GetCount()));
    for (Integer i = 0; i < GetCount(); ++i) r.push_back(fDatavalues[CheckedDataIndex(i)]);
    return r;
  }

 protected:
  // The inner string list; a descendant may give one with its own search and sort.
  virtual std::unique_ptr<TNRLStringList> CreateItems() { return std::make_unique<TNRLStringList>(); }
  // The value AddStrings gives an item of a platform list, from the item's object.
  virtual T ObjectToDataValue(TObject* AObject) { return T{}; }

  TNRLStringList& Items() {
    if (!fItems) fItems = CreateItems();
    return *fItems;
  }
  Integer GetDataIndex(Integer AIndex) { return TStringsHelper::GetIntegers(Items(), AIndex); }
  void SetDataIndex(Integer AIndex, Integer ADataIndex) {
    Items().PutObject(AIndex, TStringsHelper::IntegerToObject(ADataIndex));
  }
  // A default value for every item, item i holding entry i.
  void RebuildDataValues() {
    fDatavalues.clear();
    fDatavalues.resize(size_t(GetCount()));
    for (Integer i = 0; i < GetCount(); ++i) SetDataIndex(i, i);
  }

 private:
  Integer PushValue(const T& AData) {
    fDatavalues.push_back(AData);
    return Integer(fDatavalues.size()) - 1;
  }
  size_t CheckedDataIndex(Integer AIndex) {
    const Integer d = GetDataIndex(AIndex);
    if (static_cast<uint32_t>(d) >= fDatavalues.size()) nx_generics::RaiseOutOfRange();
    return size_t(d);
  }
  bool IsSelf(const TIntfPtr<INxStrings<T>>& AList) { return AList.get() == static_cast<INxStrings<T>*>(this); }
  // Runs a replacement of all strings from text; the values are rebuilt afterwards.
  // When it fails after it changed the items, the values are rebuilt too, so no item
  // is left with another item's value; a failure before any change (a file that
  // cannot be opened) leaves items and values as they were.
  template <class F>
  void ReplaceFromText(F&& AReplace) {
    const TArray<String> strings = ToStringArray();
    std::vector<TObject*> slots;
    slots.reserve(strings.size());
    for (Integer i = 0; i < Integer(strings.size()); ++i) slots.push_back(Items().GetObject(i));
    try {
      AReplace();
    } catch (...) {
      bool unchanged = GetCount() == Integer(strings.size());
      for (Integer i = 0; unchanged && i < GetCount(); ++i)
        unchanged = Items().GetObject(i) == slots[i] && Items().Get(i) == strings[i];
      if (!unchanged) RebuildDataValues();
      throw;
    }
    RebuildDataValues();
  }

  std::unique_ptr<TNRLStringList> fItems;
  std::vector<T> fDatavalues;  // destroyed before fItems
};

template <class T>
class TNxStrings<T>::TNxStringsPairEnumerator : public TInterfaced<TInterfacedObject, INxStringsPairEnumerator<T>> {
 public:
  explicit TNxStringsPairEnumerator(TNxStrings<T>* AList) : FList(AList) {}
  TIntfPtr<INxStringsPair<T>> GetCurrent() override {
    String s = FList->GetString(FIndex);
    T data = FList->GetDataValue(FIndex);
    return new TNxStringsPair<T>(s, data);
  }
  bool MoveNext() override {
    if (FIndex < FList->GetCount() - 1) {
      ++FIndex;
      return true;
    }
    return false;
  }

 private:
  TIntfPtr<TNxStrings<T>> FList;
  Integer FIndex = -1;
};

// ---------------------------------------------------------------------------
// The thread-safe string list.

// A string list behind a re-entrant lock. Add, AddData, Clear and Remove are single
// locked steps; between LockList and UnlockList the calling thread has the inner list
// to itself. Its GUID is that of INxThreadList<T>.
template <class T>
class INxThreadStrings : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{1CE6184E-9947-45BA-8214-83CBFFFF9B70}");
  virtual Integer Add(const String& AStr) = 0;
  virtual Integer AddData(const String& AStr, const T& AData) = 0;
  virtual void Clear() = 0;
  // Deletes the item whose string is AStr; its former index, or -1.
  virtual Integer Remove(const String& AStr) = 0;
  virtual TIntfPtr<INxStrings<T>> LockList() = 0;
  virtual void UnlockList() = 0;
  // Not locked.
  virtual bool GetSorted() = 0;
  virtual void SetSorted(bool AValue) = 0;
};

// The duplicates policy is the wrapper's own, applied before the inner list sees the
// string: dupError raises ENRLGenericsCollectionsException, dupIgnore adds nothing
// (and gives the present item's index), dupAccept adds without searching.
template <class T>
class TNxThreadStrings : public nx_generics::TLockedList<INxStrings<T>, INxThreadStrings<T>> {
  using TBase = nx_generics::TLockedList<INxStrings<T>, INxThreadStrings<T>>;

 public:
  explicit TNxThreadStrings(TDuplicates ADuplicates)
      : TBase(TNxStrings<T>::New(), u"TNxThreadStrings", GetTypeName<T>()), fDuplicates(ADuplicates) {}

  Integer Add(const String& AStr) override { return AddData(AStr, T{}); }
  Integer AddData(const String& AStr, const T& AData) override {
    std::lock_guard guard(*this);
    if (fDuplicates != dupAccept) {
      const Integer i = this->fInnerList->IndexOf(AStr);
      if (i >= 0) {
        if (fDuplicates == dupError)
          throw ENRLGenericsCollectionsException(Format(SNxGenericsDuplicateItem, {this->fClassText, this->fTypeName}));
        return i;
      }
    }
    return this->fInnerList->AddData(AStr, AData);
  }
  bool GetSorted() override { return this->fInnerList->GetSorted(); }
  void SetSorted(bool AValue) override { this->fInnerList->SetSorted(AValue); }

 private:
  const TDuplicates fDuplicates;
};
