/*
 * Adds sorting by request, row moving and events to the in-memory table. A sort request goes to
 * the sorter, whose DoSortData calls the table's SortOnFields; that orders the rows and then has
 * the sorter rebuild its items from the table's index fields. The table thus holds the true sort
 * state and the sorter a copy, refreshed after opening and after each sort.
 */
#include "adopted/nal/mt/uNALMemoryData.h"

HRESULT TNALMemoryDataBase::QueryInterface(const TGUID& AIID, void** AObj) {
  if (!AObj) return E_NOINTERFACE;
  if (AIID == IInterface::IID) {
    *AObj = static_cast<IInterface*>(this);
    // No _AddRef is needed for the pointer handed out, as the counting methods here do nothing.
    return S_OK;
  }
  *AObj = nullptr;
  return E_NOINTERFACE;
}

TNALMemoryDataset::TNALMemoryDataset(TComponent* AOwner)
    : TInterfaced(AOwner), fMappings(std::make_unique<TStringList>()) {
  // During construction this virtual call reaches this class's CreateSorter, not an override in a
  // derived class.
  fSorter = CreateSorter();
}

TNALMemoryDataset::~TNALMemoryDataset() = default;

TIntfPtr<INRLSorter> TNALMemoryDataset::CreateSorter() { return TIntfPtr<INRLSorter>(NxCreate<TNALSorter>(this)); }

void TNALMemoryDataset::DoAfterOpen() {
  TMtMemoryData::DoAfterOpen();
  fSorter->ActualizeSortingInfo();
}

void TNALMemoryDataset::BeforeSortOnFields(String& AFieldNames, bool& ACaseInsensitive, bool& ADescending) {
  if (OnBeforeSort) OnBeforeSort(this, AFieldNames, ACaseInsensitive, ADescending);
}

void TNALMemoryDataset::BeforeLoadRecords() {
  if (!fDisableRequiredFields) return;
  // The flags are not put back after the load.
  for (TField* f : Fields()) f->SetRequired(false);
}

void TNALMemoryDataset::SortOnFields(const String& AFieldNames, bool ACaseInsensitive, bool ADescending) {
  // The sort must come first: the refresh below reads the index fields and direction it leaves
  // behind.
  TMtMemoryData::SortOnFields(AFieldNames, ACaseInsensitive, ADescending);
  fSorter->ActualizeSortingInfo();
}

bool TNALMemoryDataset::HasUnicodeData(const String& AFieldName) {
  bool result = true;
  if (OnGetHasUnicodeData) OnGetHasUnicodeData(this, AFieldName, result);
  return result;
}

void TNALMemoryDataset::MoveRecord(Integer ADirection) {
  if (State() == dsEdit || State() == dsInsert) return;
  const Integer count = static_cast<Integer>(RecordList().size());
  if (count == 0) return;
  const Integer recNo = RecNo();
  const Integer target = recNo + ADirection;
  // RecNo counts from 1. In a table of 3 rows, moving row 3 down gives target 4 and nothing
  // happens.
  if (target < 1 || target > count || recNo < 1) return;
  TBookmark bookmark = GetBookmark();
  // Only the references change places, so each row keeps its identity and the bookmark taken above
  // still finds the moved row. Moving row 2 down exchanges elements 1 and 2 of the list.
  std::swap(RecordList()[static_cast<size_t>(recNo - 1)], RecordList()[static_cast<size_t>(target - 1)]);
  if (ADirection > 0)
    Next();
  else
    Prior();
  // The exchange bypassed the dataset's buffers, so they are read again before the cursor returns
  // to the moved row.
  Resync(0);
  GotoBookmark(bookmark);
}

void TNALMemoryDataset::MoveDown() { MoveRecord(1); }

void TNALMemoryDataset::MoveUp() { MoveRecord(-1); }

// ---------------------------------------------------------------------------
// TNALSorter

bool TNALMemoryDataset::TNALSorter::DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  // The crate must hold at least one item; the directions of later items are not looked at.
  bool descending = ADataCrate->GetItems(0)->GetSortingType() == dssDescending;
  fDataSet->SortOnFields(GetSortFieldNames(ADataCrate), true, descending);
  if (fDataSet->OnDatasetSorted) fDataSet->OnDatasetSorted(this);
  return true;
}

bool TNALMemoryDataset::TNALSorter::DoCanSortField(const String& AFieldName) {
  return TNRLCustomFieldListDataSetSorter::DoCanSortField(AFieldName) || fDataSet->IsSortableField(AFieldName);
}

void TNALMemoryDataset::TNALSorter::DoActualizeSortingInfo() {
  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  // The table keeps one direction for the whole sort, so each item gets the same one.
  for (Integer i = 0; i < fDataSet->IndexFieldCount(); ++i)
    crate->Add(fDataSet->GetIndexField(i), fDataSet->DescendingSort() ? dssDescending : dssAscending, String());
  RefreshSortingItems(crate);
}

void TNALMemoryDataset::TNALSorter::AfterSortData() {
  TNRLCustomFieldListDataSetSorter::AfterSortData();
  if (fDataSet->OnAfterSort) fDataSet->OnAfterSort(fDataSet);
}
