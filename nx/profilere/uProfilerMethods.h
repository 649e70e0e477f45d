// The identity of one profiled method on one thread (TNxProfilerMathodCallData) and the
// list behind every list of method statistics (TNxMethodsCollection): entries in arrival
// order, indexed by hash, grouped by thread ("All thread" and "Thread_%d"), the selected
// group sorted by any statistics column, persisted as the methods-list record.
#pragma once

#include "nx/profilere/iProfilerIntf.h"
#include "nx/zud/runtime/iDisposable.h"

#include <vector>

// The identity key of a call: the thread id in decimal followed directly by the parts.
String ProfilerIdentityKey(Cardinal AThreadID, const String& AArea, const String& AClass, const String& AMethod);
// CRC32Hash with seed 0 over the key's UTF-16LE bytes.
Cardinal ProfilerKeyHash(const String& AKey);

class TNxProfilerMathodCallData
    : public TInterfaced<TInterfacedObject, INxProfilerStream, INxProfilerMathodCallData> {
 public:
  TNxProfilerMathodCallData(const String& AArea, const String& AClass, const String& AMetod, Cardinal AThreadID)
      : fArea(AArea), fClass(AClass), fMethod(AMetod), fThreadID(AThreadID) {}

  String GetArea() override { return fArea; }
  String GetClass() override { return fClass; }
  String GetMethod() override { return fMethod; }
  Cardinal GetThreadID() override { return fThreadID; }
  // The key of the statistics row of this call for the grouping; the thread is part of
  // every key. An unknown grouping is an assertion failure (its value as message).
  Cardinal GetHash(TNxOutputGroupBy AGroupBy) override;

  // The call-data record, version 2; a version-1 record has no thread id and leaves it.
  void SaveToStream(TStream* AStream) override;
  void LoadFromStream(TStream* AStream) override;

  static TIntfPtr<INxProfilerMathodCallData> New(const String& AArea, const String& AClass, const String& AMethod,
                                                 Cardinal AThreadID);

 private:
  String fArea;
  String fClass;
  String fMethod;
  Cardinal fThreadID;
};

class TNxMethodsCollection : public TInterfaced<TInterfacedObject, INxProfilerStream, INxMethodsListInternals,
                                                INxMethodsList, INxDisposable> {
 public:
  // ACanDisposeMethods: Dispose also disposes the entries (lists that own them).
  TNxMethodsCollection(const TIntfPtr<INxProfilerOutput>& AOwner, bool ACanDisposeMethods);
  ~TNxMethodsCollection() override;

  static TIntfPtr<INxMethodsList> New(const TIntfPtr<INxProfilerOutput>& AOwner, bool ACanDisposeMethods);

  // INxMethodsListInternals. A second entry with a hash already present raises the
  // list's duplicate error; the entry then sits in the list but in no group.
  void Add(const TIntfPtr<INxMethodStatistics>& AItem) override;
  TIntfPtr<INxMethodStatistics> FindByHash(Cardinal AHash) override;

  // INxMethodsList: the selected group, in its current order.
  Integer GetCount() override;
  TIntfPtr<INxMethodStatistics> GetItem(Integer AIndex) override;
  void SortBy(TNxSortField ASortField) override;
  void SetSort(TNxMethodsSort ASort) override;
  TNxMethodsSort GetSort() override { return TNxMethodsSort{fSortField, fSortOrder}; }
  void SetSelectKeys(Integer AIndex) override;
  Integer GetSelectKeys() override { return fSelectKeys; }
  TIntfPtr<INxStrings<Integer>> GetKeys() override;

  // The methods-list record: version 1, the count, the entries in item order.
  void SaveToStream(TStream* AStream) override;
  void LoadFromStream(TStream* AStream) override;

  void Dispose() override;

  // The comparer of two item numbers under the current sort field and order.
  Integer Compare(Integer ALeft, Integer ARight);

 private:
  struct TGroup {
    String Name;
    std::vector<Integer> Items;
  };
  TGroup& EnsureGroup(const String& AName);
  void Sort();

  std::vector<TIntfPtr<INxMethodStatistics>> fMethods;
  std::vector<TGroup> fKeys;  // kept in the order of their names, letter case ignored
  Integer fSelectKeys = -1;
  TIntfPtr<INxStrings<Integer>> fHashList;
  TNxSortOrder fSortOrder = soAscending;
  TNxSortField fSortField = sfUnknown;
  TIntfPtr<INxProfilerOutputExport> fOwner;
  bool fCanDisposeMethods;
};
