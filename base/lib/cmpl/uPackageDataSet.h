// Datasets over a moniker package. TNxPackageDataSet shows the rows of a package that
// the caller gives it (it does not own the package): its items refer to package cookies,
// filled cookie by cookie or, with AutoFill, from the whole package on open. New records
// become new package entries, deleted records leave the package, and sorting goes by the
// package's keys, adding a key of the class to the package when a field asks for one.
// TNxCompactDataSet owns its package and fills the package's keys from KeyNames on open.
#pragma once

#include "base/lib/Core/objects/rows/uMonikerPackage.h"
#include "base/lib/Core/objects/rows/uPackageDataCollection.h"
#include "base/lib/cmpl/uDataset.h"
#include "nx/zud/runtime/iDisposable.h"

#include <functional>
#include <memory>

namespace NxDataSetConsts {
extern const char16_t* const SPackageNotSet;      // "Package doesn't set."
extern const char16_t* const SPackageKeyMissing;  // "Definícia kľúča %s nebola nájdená, ..."
}  // namespace NxDataSetConsts

// The filters of a roll-down list over a dataset; they find their object space through
// the dataset's event.
class INxRollFilters : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6B0D8E52-3F7A-4C1B-9E25-8D4F1A6C2B73}");
  virtual void SetOnGetObjectSpace(const TNxOnGetObjectSpaceEvent& AValue) = 0;
};

class TNxPackageDataSet;

// May forbid adding a key to the package.
using TNxCanAddIndexEvent = std::function<bool()>;

// What a package dataset tells of itself to the framework's controls.
class INxPackageDatasetInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{FC448180-0E3B-42DF-8BA6-9DACF6571424}");
  virtual TNxMonikerPackage* GetPackage() = 0;
  virtual void SetPackage(TNxMonikerPackage* AValue) = 0;
  virtual bool GetAutoFill() = 0;
  virtual void SetAutoFill(bool AValue) = 0;
  virtual Integer GetBufferCount() = 0;
};

// The item list of a package dataset: package data items; the collection's data
// pointer is the package, and the wait hooks go to the package's wait window.
class TNxPackageDataCollection : public TInterfaced<TNxCustPackageDataCollection, INxDisposable> {
 public:
  using TInterfaced::TInterfaced;
  // The data pointer as a package; nil without one.
  TNxMonikerPackage* Package() { return dynamic_cast<TNxMonikerPackage*>(GetDataPointer()); }
  void Dispose() override { Clear(); }
  void WaitWinStart(const String& AText) override;
  void WaitWinChangeText(const String& AText) override;
  void WaitWinStop() override;
};

class TNxPackageDataSet : public TNxCustomObjectDataSet,
                          public INRLDataSetSort,
                          public INxPackageDatasetInternals {
 public:
  class TNxSorter;

  explicit TNxPackageDataSet(TComponent* AOwner = nullptr);
  // Takes the collection the data dataset made and makes the sorter.
  void AfterConstruction() override;
  // Disposes the roll filters.
  ~TNxPackageDataSet() override;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

  TNxPackageDataCollection* PackageCollection() const { return fCollection; }
  // "Package doesn't set." without a package.
  TNxMonikerPackage* Package();
  // Only while inactive; the package stays its owner's.
  void SetPackage(TNxMonikerPackage* AValue) override;
  bool HasPackage() const { return fCollection && fCollection->Package(); }
  bool AutoFill = false;
  const TIntfPtr<INxRollFilters>& RollFilters() const { return fRollFilters; }
  // Once only (a second one is an assertion failure); the filters get OnGetObjectSpace.
  void SetRollFilters(const TIntfPtr<INxRollFilters>& AValue);
  TNxCanAddIndexEvent OnCanAddIndex;
  TNotifyEvent OnAddIndex;

  // A new item for the cookie, appended; its index.
  Integer AddCookie(Integer ACookie) { return fCollection->AddCookie(ACookie); }
  // Takes the cookie's item out of the list; the package keeps the cookie.
  void DeleteCookie(Integer ACookie);
  // The item list sorts by the package's keys definition.
  void UpdateKeysDefinitions();
  bool SeekID(const String& AId) override;

  TGUID GetBusinessObjectCLSID() override { return Package()->BusinessObjectCLSID(); }
  // Only while inactive; AValue packed.
  void SetBusinessObjectCLSID(const String& AValue) override;
  // With a package, the event's answer also becomes the package's object space.
  void SetOnGetObjectSpace(const TNxOnGetObjectSpaceEvent& AValue) override;
  // The package's object space when it has one, else the dataset's event or owner.
  TIntfPtr<INxObjectSpace> GetObjectSpaceFromOwner() override;
  bool AssignEventProperty(const String& AName, TNxCustomObjectDataSet* ASource) override;
  void DeleteItem(TNxDataItem* AItem) override;
  // A new record that did not reach the list leaves the package again.
  void DiscardItem(TNxDataItem* AItem) override;

  // INRLDataSetSort
  bool SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override { return Sorter()->SortData(ADataCrate); }
  bool SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) override {
    return Sorter()->SortByField(AFieldName, ASortingType);
  }
  // False while the class id is the null GUID.
  bool CanSortField(const String& AFieldName) override;
  Integer GetSortingItemsCount() override { return Sorter()->GetSortingItemsCount(); }
  TIntfPtr<INRLFldSortProps> GetSortingItems(Integer AIndex) override { return Sorter()->GetSortingItems(AIndex); }
  TNotifyEvent GetOnAfterSort() override { return fOnAfterSort; }
  void SetOnAfterSort(const TNotifyEvent& AValue) override { fOnAfterSort = AValue; }
  INRLSorter* Sorter() const { return fSorter.get(); }

  // INxPackageDatasetInternals
  TNxMonikerPackage* GetPackage() override { return Package(); }
  bool GetAutoFill() override { return AutoFill; }
  void SetAutoFill(bool AValue) override { AutoFill = AValue; }
  Integer GetBufferCount() override { return BufferCount(); }

 protected:
  virtual TIntfPtr<INRLSorter> CreateSorter();
  TIntfPtr<INxCustomDataCollection> CreateCollection() override;
  TIntfPtr<INxKeysDefinition> GetKeysDefinition() override { return Package()->KeysDefinition(); }
  // Only while inactive: copies AValue into the package's keys definition.
  void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) override;
  // A package entry for the moniker of the new object.
  TNxDataItem* NewItem() override;
  void OpenData() override;
  void DoAfterOpen() override;

 private:
  TNxPackageDataCollection* fCollection = nullptr;
  TIntfPtr<INxRollFilters> fRollFilters;
  TIntfPtr<INRLSorter> fSorter;
  TNotifyEvent fOnAfterSort;
};

// Offers every accepted key of the class; a key the package lacks is added to it.
class TNxPackageDataSet::TNxSorter : public TNxObjectDataSet::TNxSorter {
 public:
  explicit TNxSorter(TNxPackageDataSet* ADataSet) : TNxObjectDataSet::TNxSorter(ADataSet) {}

 protected:
  bool DoCanSortField(const String& AFieldName) override { return HasKeyForField(AFieldName); }
  void AfterSortData() override;
  bool TryAddKey(const String& AKeyName, bool ADescending, Integer& AIndex) override;
};

// The package dataset with a package of its own, whose keys come from KeyNames.
class TNxCompactDataSet : public TNxPackageDataSet {
 public:
  explicit TNxCompactDataSet(TComponent* AOwner = nullptr);
  // Sets the dataset's own package.
  void AfterConstruction() override;
  // Frees the package.
  ~TNxCompactDataSet() override;

  TStrings* KeyNames() const { return fKeyNames.get(); }
  // Only while inactive.
  void SetKeyNames(TStrings* AValue);
  TStrings* KeyNamesProperty() override { return fKeyNames.get(); }
  bool PublishesBusinessObjectCLSID() const override { return true; }
  Integer MaxMonikers() const { return fOwnPackage->MaxMonikers(); }
  void SetMaxMonikers(Integer AValue) { fOwnPackage->SetMaxMonikers(AValue); }
  Integer MinMonikers() const { return fOwnPackage->MinMonikers(); }
  void SetMinMonikers(Integer AValue) { fOwnPackage->SetMinMonikers(AValue); }
  const TNxMonikerPackage::TNxGetBusinessObjectEvent& OnGetBusinessObject() const {
    return fOwnPackage->OnGetBusinessObject;
  }
  void SetOnGetBusinessObject(const TNxMonikerPackage::TNxGetBusinessObjectEvent& AValue) {
    fOwnPackage->OnGetBusinessObject = AValue;
  }
  // The inherited answer, kept as the package's object space when it has none yet.
  TIntfPtr<INxObjectSpace> GetObjectSpaceFromOwner() override;

 protected:
  // Fills the package's keys from KeyNames ("ObjectSpace is not Assigned." without an
  // object space), then opens as the package dataset does.
  void OpenData() override;

 private:
  std::unique_ptr<TStringList> fKeyNames;
  TOwnedPtr<TNxMonikerPackage> fOwnPackage;
};
