// The compact dataset of a dynamic SQL: its sorting is carried out by the dynamic SQL. A
// sort request of a grid either switches the dynamic SQL to sorting by a business-object
// key or sets its order links (the field's link ascending or descending, in the order of
// the request).
//
// The compact package dataset this one specialises and the key sorter its sorter builds
// on are not in the tree yet: the dataset sits on the dataset base (its descendants give
// the record access) and the sorter's key side is a set of hooks answering "no key" until
// the key sorter arrives.
#pragma once

#include "base/lib/Core/iDynamicSQL.h"
#include "base/lib/Core/uBusinessFieldDesc.h"
#include "base/lib/Core/uNRLDataSetSort.h"
#include "base/lib/cmpl/uDataset.h"
#include "base/lib/cmpl/uDynamicSQLDataSetFactory.h"

#include <memory>

class TNxDynSQLCompactDataSet : public TNxCustomDataSet {
 public:
  class TNxSorter;

  // The factory must outlive the dataset.
  TNxDynSQLCompactDataSet(TComponent* AOwner, TNxDynamicSQLDataSetFactory* ADatasetFactory);
  ~TNxDynSQLCompactDataSet() override;

  TNxDynamicSQLDataSetFactory* DatasetFactory() const { return fDatasetFactory; }
  TIntfPtr<INxDynamicSQL> DynSQL() const { return fDatasetFactory->GetDynSQL(); }
  // Name=Value lines: a name a caller sorts by, and the order link ID it means.
  TStrings* Mappings() const { return fMappings.get(); }
  TNotifyEvent OnAfterSort;
  // The sorter, made by CreateSorter at the first use.
  INRLSorter* Sorter();

 protected:
  virtual TIntfPtr<INRLSorter> CreateSorter();

 private:
  TNxDynamicSQLDataSetFactory* fDatasetFactory;
  std::unique_ptr<TStringList> fMappings;
  TIntfPtr<INRLSorter> fSorter;
};

class TNxDynSQLCompactDataSet::TNxSorter : public TNRLCustomDataSetSorter {
 public:
  explicit TNxSorter(TNxDynSQLCompactDataSet* ADataSet) : TNRLCustomDataSetSorter(ADataSet), fDataSet(ADataSet) {}

  // A search key whose name is a field of the dynamic SQL's "MAIN" data set.
  virtual bool AcceptKey(const TNxBusinessKeyDescRecord& AKey);
  // The sorting as the dynamic SQL holds it.
  virtual TIntfPtr<INRLFieldsSortCrate> GetCurrentSortCrate();

 protected:
  bool DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override;
  bool DoCanSortField(const String& AFieldName) override;
  void DoActualizeSortingInfo() override { RefreshSortingItems(GetCurrentSortCrate()); }
  void AfterSortData() override;

  // The key side: whether a business-object key serves the field, sorting and asking
  // through it, the key name of a field and the key sorting in force. None here.
  virtual bool HasKeyForField(const String& AFieldName) { return false; }
  virtual bool KeyDoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) { return false; }
  virtual bool KeyDoCanSortField(const String& AFieldName) { return false; }
  virtual String GetKeyNameOfField(const String& AFieldName) { return String(); }
  virtual TIntfPtr<INRLFieldsSortCrate> KeySortCrate();

 private:
  bool ObjectKeySortingPossible(const TIntfPtr<INxDynamicSQL>& D, const String& AFieldName);
  static void ResetOrderLinks(const TIntfPtr<INxDynamicSQL>& D);
  TIntfPtr<INxOrderLink> OrderLinkOf(const TIntfPtr<INxDynamicSQL>& D, const String& AFieldName);
  TNxDynSQLCompactDataSet* fDataSet;
};
