// The compact dataset of a dynamic SQL: its sorting is carried out by the dynamic SQL. A
// sort request of a grid either switches the dynamic SQL to sorting by a business-object
// key (through the key sorter of the package dataset) or sets its order links (the
// field's link ascending or descending, in the order of the request).
#pragma once

#include "base/lib/Core/backend/sql/iDynamicSQL.h"
#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "base/lib/Core/objects/rows/uNRLDataSetSort.h"
#include "base/lib/cmpl/uDynamicSQLDataSetFactory.h"
#include "base/lib/cmpl/uPackageDataSet.h"

class TNxDynSQLCompactDataSet : public TNxCompactDataSet {
 public:
  class TNxSorter;

  // The factory must outlive the dataset.
  TNxDynSQLCompactDataSet(TComponent* AOwner, TNxDynamicSQLDataSetFactory* ADatasetFactory);

  TNxDynamicSQLDataSetFactory* DatasetFactory() const { return fDatasetFactory; }
  TIntfPtr<INxDynamicSQL> DynSQL() const { return fDatasetFactory->GetDynSQL(); }

 protected:
  TIntfPtr<INRLSorter> CreateSorter() override;

 private:
  TNxDynamicSQLDataSetFactory* fDatasetFactory;
};

// Mappings hold Name=Value lines: a name a caller sorts by, and the order link ID it means.
class TNxDynSQLCompactDataSet::TNxSorter : public TNxCustomDatasetKeysSorter {
 public:
  explicit TNxSorter(TNxDynSQLCompactDataSet* ADataSet) : TNxCustomDatasetKeysSorter(ADataSet), fCompact(ADataSet) {}

  // A search key whose name is a field of the dynamic SQL's "MAIN" data set.
  bool AcceptKey(const TNxBusinessKeyDescRecord& AKey) override;
  // The sorting as the dynamic SQL holds it.
  TIntfPtr<INRLFieldsSortCrate> GetCurrentSortCrate() override;

 protected:
  bool DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override;
  bool DoCanSortField(const String& AFieldName) override;
  void AfterSortData() override;

 private:
  bool ObjectKeySortingPossible(const TIntfPtr<INxDynamicSQL>& D, const String& AFieldName);
  static void ResetOrderLinks(const TIntfPtr<INxDynamicSQL>& D);
  TIntfPtr<INxOrderLink> OrderLinkOf(const TIntfPtr<INxDynamicSQL>& D, const String& AFieldName);
  TNxDynSQLCompactDataSet* fCompact;
};
