// TNALMemoryDataset: the in-memory table as the framework's dialogs and grids use it:
// sorting through INRLDataSetSort (names mapped through Mappings, sort events), moving
// the current row up and down (INxMoveRecord), the Unicode question per field
// (INxDatasetFields) and Required flags switched off for loaded data.
#pragma once

#include "adopted/nal/mt/MtMemDS.h"
#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/uNRLDataSetSort.h"
#include "platform/classes/Classes.h"

#include <functional>
#include <memory>

// The interface side of the table: its owner frees it, references count nothing.
class TNALMemoryDataBase : public TMtMemoryData, public virtual IInterface {
 public:
  using TMtMemoryData::TMtMemoryData;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

class TNALMemoryDataset : public TInterfaced<TNALMemoryDataBase, INxDatasetFields, INxMoveRecord, INRLDataSetSort> {
 public:
  using TNALOnBeforeSortEvent =
      std::function<void(TObject* ASender, String& AFieldNames, bool& ACaseSensitive, bool& ADescending)>;
  using TNALOnGetHasUnicodeDataEvent =
      std::function<void(TObject* ASender, const String& AFieldName, bool& AIsUnicode)>;

  class TNALSorter;

  explicit TNALMemoryDataset(TComponent* AOwner = nullptr);
  ~TNALMemoryDataset() override;

  bool DisableRequiredFields() const { return fDisableRequiredFields; }
  void SetDisableRequiredFields(bool AValue) { fDisableRequiredFields = AValue; }
  // Name=Value lines: a name a caller sorts by, and the field sorted on.
  TStrings* Mappings() const { return fMappings.get(); }
  void SetMappings(const TStrings& AValue) { fMappings->Assign(AValue); }
  TNotifyEvent OnAfterSort;
  TNotifyEvent OnDatasetSorted;  // Sender: the sorter
  TNALOnBeforeSortEvent OnBeforeSort;
  TNALOnGetHasUnicodeDataEvent OnGetHasUnicodeData;
  INRLSorter* Sorter() const { return fSorter.get(); }

  // INxDatasetFields: true unless OnGetHasUnicodeData says otherwise.
  bool HasUnicodeData(const String& AFieldName) override;
  // INxMoveRecord: exchanges the current row with its neighbour, which stays current.
  void MoveUp() override;
  void MoveDown() override;
  // INRLDataSetSort, through the sorter.
  bool SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override { return fSorter->SortData(ADataCrate); }
  bool SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) override {
    return fSorter->SortByField(AFieldName, ASortingType);
  }
  bool CanSortField(const String& AFieldName) override { return fSorter->CanSortField(AFieldName); }
  Integer GetSortingItemsCount() override { return fSorter->GetSortingItemsCount(); }
  TIntfPtr<INRLFldSortProps> GetSortingItems(Integer AIndex) override { return fSorter->GetSortingItems(AIndex); }
  TNotifyEvent GetOnAfterSort() override { return OnAfterSort; }
  void SetOnAfterSort(const TNotifyEvent& Value) override { OnAfterSort = Value; }

  void SortOnFields(const String& AFieldNames, bool ACaseInsensitive, bool ADescending) override;

 protected:
  void DoAfterOpen() override;
  void BeforeSortOnFields(String& AFieldNames, bool& ACaseInsensitive, bool& ADescending) override;
  void BeforeLoadRecords() override;
  virtual TIntfPtr<INRLSorter> CreateSorter();

 private:
  void MoveRecord(Integer ADirection);

  bool fDisableRequiredFields = false;
  std::unique_ptr<TStringList> fMappings;
  TIntfPtr<INRLSorter> fSorter;
};

// The sorter of a TNALMemoryDataset: names mapped through Mappings, always without
// regard to case, all fields in the direction of the first item.
class TNALMemoryDataset::TNALSorter : public TNRLCustomFieldListDataSetSorter {
 public:
  explicit TNALSorter(TNALMemoryDataset* ADataSet) : TNRLCustomFieldListDataSetSorter(ADataSet), fDataSet(ADataSet) {}

 protected:
  bool DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override;
  bool DoCanSortField(const String& AFieldName) override;
  void DoActualizeSortingInfo() override;
  void AfterSortData() override;
  TStrings* GetFieldList() override { return fDataSet->Mappings(); }

 private:
  TNALMemoryDataset* fDataSet;
};
