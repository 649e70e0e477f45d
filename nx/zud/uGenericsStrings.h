// INxStrings<T>: a string list in which every item carries one typed data value,
// held by counted reference. TNxStrings<T> keeps the strings in a TNRLStringList
// whose object slots hold each item's data index into the data store, so sorting
// and moving items never copy data values.
//
// This is the part of the keyed string list that the runtime library uses so far
// (sorted registry: sorted flag, duplicates policy, AddData, IndexOf, data access,
// Delete, Clear); the rest of its interface belongs here as it is needed.
#pragma once

#include "nx/zud/uHelperTStrings.h"
#include "nx/zud/uZUDStringList.h"
#include "platform/Generics.h"
#include "platform/Interfaces.h"
#include "platform/SysUtils.h"

#include <vector>

template <class T>
class INxStrings : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{9CAFFDE3-9AA7-443C-9849-8C1EC877A2AC}");
  // With true the list keeps its strings sorted (sorting them first).
  virtual void SetSorted(bool AValue) = 0;
  virtual void SetDuplicates(TDuplicates AValue) = 0;
  // Adds the string with its value (sorted lists: at the sorted position, by the
  // duplicates policy) and returns the string's position.
  virtual Integer AddData(const String& AStr, const T& AData) = 0;
  virtual Integer IndexOf(const String& AStr) = 0;
  virtual T GetDataValue(Integer AIndex) = 0;
  virtual void SetDataValue(Integer AIndex, const T& Value) = 0;
  virtual String GetString(Integer AIndex) = 0;
  virtual Integer GetCount() = 0;
  virtual void Delete(Integer AIndex) = 0;
  virtual void Clear() = 0;
};

template <class T>
class TNxStrings : public TInterfaced<TInterfacedObject, INxStrings<T>> {
 public:
  void SetSorted(bool AValue) override { fItems.SetSorted(AValue); }
  void SetDuplicates(TDuplicates AValue) override { fItems.SetDuplicates(AValue); }

  Integer AddData(const String& AStr, const T& AData) override {
    const Integer d = static_cast<Integer>(fDatavalues.size());
    fDatavalues.push_back(AData);
    Integer r;
    try {
      r = fItems.AddObject(AStr, TStringsHelper::IntegerToObject(d));
    } catch (...) {
      fDatavalues.pop_back();  // a refused string leaves no value behind
      throw;
    }
    if (r < 0 || r >= fItems.GetCount() || GetDataIndex(r) != d) fDatavalues.pop_back();  // ignored
    return r;
  }

  Integer IndexOf(const String& AStr) override { return fItems.IndexOf(AStr); }

  T GetDataValue(Integer AIndex) override { return fDatavalues[CheckedDataIndex(AIndex)]; }
  void SetDataValue(Integer AIndex, const T& Value) override { fDatavalues[CheckedDataIndex(AIndex)] = Value; }
  String GetString(Integer AIndex) override { return fItems.Get(AIndex); }
  Integer GetCount() override { return fItems.GetCount(); }

  void Delete(Integer AIndex) override {
    const Integer d = GetDataIndex(AIndex);
    fItems.Delete(AIndex);
    fDatavalues.erase(fDatavalues.begin() + d);
    for (Integer i = 0; i < fItems.GetCount(); ++i) {
      Integer e = GetDataIndex(i);
      if (e > d) fItems.PutObject(i, TStringsHelper::IntegerToObject(e - 1));
    }
  }

  void Clear() override {
    fItems.Clear();
    fDatavalues.clear();
    fDatavalues.shrink_to_fit();
  }

 private:
  Integer GetDataIndex(Integer AIndex) const { return TStringsHelper::GetIntegers(fItems, AIndex); }
  size_t CheckedDataIndex(Integer AIndex) const {
    Integer d = GetDataIndex(AIndex);
    if (static_cast<uint32_t>(d) >= fDatavalues.size()) throw EArgumentOutOfRangeException(u"Argument out of range");
    return static_cast<size_t>(d);
  }

  TNRLStringList fItems;
  std::vector<T> fDatavalues;
};
