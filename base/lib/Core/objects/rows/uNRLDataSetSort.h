// Sorting a dataset on request of a grid: the sort items (field name, direction,
// title), the crate that carries them, the sorting interfaces and the sorter bases a
// dataset derives its own sorter from.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

enum TNRLDatasetSorting : Byte { dssAscending = 0, dssDescending = 1 };

NX_DECLARE_EXCEPTION(ENRLDataSetSorterException, Exception);

class INRLFldSortProps : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2465A714-E4DB-43E3-BBEA-000CE213D839}");
  virtual String GetName() = 0;
  virtual TNRLDatasetSorting GetSortingType() = 0;
  virtual String GetTitle() = 0;
};

class INRLFieldsSortCrate : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{82F40685-E9C8-4905-9AC8-3397CD6FBAEA}");
  virtual Integer GetCount() = 0;
  virtual TIntfPtr<INRLFldSortProps> GetItems(Integer AIndex) = 0;
  virtual void Add(const String& AName, TNRLDatasetSorting ASortingType, const String& ATitle) = 0;
};

// One sort item, set once.
class TNRLFldSortProps : public TInterfaced<TInterfacedObject, INRLFldSortProps> {
 public:
  TNRLFldSortProps(const String& AName, TNRLDatasetSorting ASortingType, const String& ATitle)
      : fName(AName), fSortingType(ASortingType), fTitle(ATitle) {}
  String GetName() override { return fName; }
  TNRLDatasetSorting GetSortingType() override { return fSortingType; }
  String GetTitle() override { return fTitle; }

 private:
  String fName;
  TNRLDatasetSorting fSortingType;
  String fTitle;
};

// An ordered list of sort items; the first is the primary field.
class TNRLFieldsSortCrate : public TInterfaced<TInterfacedObject, INRLFieldsSortCrate> {
 public:
  Integer GetCount() override { return static_cast<Integer>(fItems.size()); }
  TIntfPtr<INRLFldSortProps> GetItems(Integer AIndex) override;
  void Add(const String& AName, TNRLDatasetSorting ASortingType, const String& ATitle) override;

 private:
  std::vector<TIntfPtr<INRLFldSortProps>> fItems;
};

class INRLSort : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{D4327D2D-A6E8-4A41-A6F1-2C93F2221031}");
  virtual bool SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) = 0;
  virtual bool SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) = 0;
  virtual bool CanSortField(const String& AFieldName) = 0;
  virtual Integer GetSortingItemsCount() = 0;
  virtual TIntfPtr<INRLFldSortProps> GetSortingItems(Integer AIndex) = 0;
};

class INRLSorter : public virtual INRLSort {
 public:
  NX_INTERFACE_GUID("{0D4E5B72-121A-430C-9FD6-09CCB096BDD1}");
  virtual void ActualizeSortingInfo() = 0;
};

class INRLDataSetSort : public virtual INRLSort {
 public:
  NX_INTERFACE_GUID("{15039598-4A86-4E59-AA91-4A4A5565E771}");
  virtual TNotifyEvent GetOnAfterSort() = 0;
  virtual void SetOnAfterSort(const TNotifyEvent& Value) = 0;
};

// The sorter of one dataset (its serviced dataset, not owned). SortData runs DoSortData
// for a crate with items and, when that answers true, keeps the crate's items as the
// sorting items and runs AfterSortData.
class TNRLCustomDataSetSorter : public TInterfaced<TInterfacedObject, INRLSorter> {
 public:
  explicit TNRLCustomDataSetSorter(TObject* AServicedDataSet) : fServicedDataSet(AServicedDataSet) {}
  // No crate: ENRLDataSetSorterException; an empty crate: false, nothing done.
  bool SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override;
  bool SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) override;
  bool CanSortField(const String& AFieldName) override { return DoCanSortField(AFieldName); }
  Integer GetSortingItemsCount() override { return static_cast<Integer>(fSortingItems.size()); }
  TIntfPtr<INRLFldSortProps> GetSortingItems(Integer AIndex) override;
  void ActualizeSortingInfo() override { DoActualizeSortingInfo(); }
  TObject* ServicedDataSet() const { return fServicedDataSet; }

 protected:
  virtual bool DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) = 0;
  virtual bool DoCanSortField(const String& AFieldName) = 0;
  virtual void DoActualizeSortingInfo() = 0;
  virtual void AfterSortData() = 0;
  // Replaces the sorting items by copies of the crate's items.
  void RefreshSortingItems(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate);

 private:
  TObject* fServicedDataSet;
  std::vector<TIntfPtr<INRLFldSortProps>> fSortingItems;
};

// A sorter with a Name=Value list mapping the names a caller sorts by to field names.
class TNRLCustomFieldListDataSetSorter : public TNRLCustomDataSetSorter {
 public:
  using TNRLCustomDataSetSorter::TNRLCustomDataSetSorter;
  // The crate's names in order, each translated and followed by ";".
  String GetSortFieldNames(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate);
  // The Value of the field-list line named AFieldName, or AFieldName itself when there
  // is none.
  String TranslateSortField(const String& AFieldName);

 protected:
  virtual TStrings* GetFieldList() = 0;
  // True when the field list has a line whose Name is AFieldName.
  bool DoCanSortField(const String& AFieldName) override;
  void AfterSortData() override {}
};

// Whether a sort field of a grid names the same thing as a key (order) name of a
// business class, by the matching rules the keys sorter has always used.
class CNRLSorterLegacy {
 public:
  CNRLSorterLegacy() = delete;
  static bool CompareField(const String& ASortingField, const String& AOrderID);
};
