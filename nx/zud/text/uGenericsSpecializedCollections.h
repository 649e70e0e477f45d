// Specialised collections: the dictionary with case-insensitive string keys; the
// integer and interface string lists and the lists of notify-event handlers, controls
// and bookmarks (interfaces in iGenericsSpecializedCollections).
#pragma once

#include "nx/zud/containers/iGenericsSpecializedCollections.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/containers/uGenericsCollections.h"
#include "nx/zud/containers/uGenericsDictionary.h"
#include "nx/zud/containers/uGenericsStrings.h"

// A dictionary with string keys that stores and finds every key upper-cased by the
// locale's case mapping (ZUDString::AnsiUpperCase): "abc", "ABC" and "aBc" are one key,
// and Keys, the pairs and ExtractPair show it as "ABC".
template <class T>
class TNxCaseInsensitiveDictionary : public TNxDictionary<String, T> {
  using TBase = TNxDictionary<String, T>;

 public:
  using typename TBase::TPair;
  using TBase::TBase;

  void Add(const String& Key, const T& Value) override { TBase::Add(NormalizeKey(Key), Value); }
  void Remove(const String& Key) override { TBase::Remove(NormalizeKey(Key)); }
  TPair ExtractPair(const String& Key) override { return TBase::ExtractPair(NormalizeKey(Key)); }
  bool TryGetValue(const String& Key, T& Value) override { return TBase::TryGetValue(NormalizeKey(Key), Value); }
  void AddOrSetValue(const String& Key, const T& Value) override { TBase::AddOrSetValue(NormalizeKey(Key), Value); }
  bool ContainsKey(const String& Key) override { return TBase::ContainsKey(NormalizeKey(Key)); }
  T GetItem(const String& Key) override { return TBase::GetItem(NormalizeKey(Key)); }
  void SetItem(const String& Key, const T& Value) override { TBase::SetItem(NormalizeKey(Key), Value); }

 private:
  static String NormalizeKey(const String& Key) { return ZUDString::AnsiUpperCase(Key); }
};

// A string list with one integer per string. AddStrings from a platform list takes
// each item's object slot as the integer (its low 32 bits; nil gives 0).
class TNxIntegerStrings : public TInterfaced<TNxStrings<Integer>, INxIntegerStrings> {
 public:
  // Orders two items by their data values alone.
  class TNRLIntegerComparer : public TInterfaced<TInterfacedObject, INxStringsComparer<Integer>> {
   public:
    Integer Compare(const String& LeftString, const String& RightString, Integer LeftData,
                    Integer RightData) override;
  };

  void SortDataValues() override;

 protected:
  Integer ObjectToDataValue(TObject* AObject) override;
};

class TNxInterfaceStrings : public TInterfaced<TNxStrings<TIntfPtr<IInterface>>, INxInterfaceStrings> {};

// A list of event handlers; handlers are equal when method and object are, and ordered
// by method entry, then by object address. Add does not look for an equal handler;
// Remove takes out the first equal one.
class TNxNotifyEventList : public TInterfaced<TNxList<TNxNotifyEvent>, INxNotifyEventList> {
 public:
  class TNxComparer : public TInterfaced<TInterfacedObject, IComparer<TNxNotifyEvent>> {
   public:
    static TIntfPtr<IComparer<TNxNotifyEvent>> New();
    Integer Compare(const TNxNotifyEvent& Left, const TNxNotifyEvent& Right) override;
  };

 protected:
  TIntfPtr<IComparer<TNxNotifyEvent>> GetComparer() override;
};

// Control references, never owned.
class TNxControlList : public TInterfaced<TNxList<nx_widgets::TControl*>, INxControlList> {};

// Data-set bookmarks; equal when their bytes are.
class TNxBookmarkList : public TInterfaced<TNxList<TBytes>, INxBookmarkList> {};
