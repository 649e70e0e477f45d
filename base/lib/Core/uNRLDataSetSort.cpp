/*
 * Passes a crate of field names, sort types and titles to the sorter's own DoSortData and
 * remembers the crate's items as the current sorting once that has succeeded. SortByField wraps
 * one field in a crate and joins SortData, so both ways keep the same state. The field-list sorter
 * decides by a name=value list whether a field can be sorted and which name replaces it.
 */
#include "base/lib/Core/uNRLDataSetSort.h"

namespace {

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

}  // namespace

TIntfPtr<INRLFldSortProps> TNRLFieldsSortCrate::GetItems(Integer AIndex) {
  if (AIndex < 0 || AIndex >= GetCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return fItems[static_cast<size_t>(AIndex)];
}

void TNRLFieldsSortCrate::Add(const String& AName, TNRLDatasetSorting ASortingType, const String& ATitle) {
  fItems.push_back(TIntfPtr<INRLFldSortProps>(NxCreate<TNRLFldSortProps>(AName, ASortingType, ATitle)));
}

bool TNRLCustomDataSetSorter::SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  if (!ADataCrate) throw ENRLDataSetSorterException(u"Neboli odovzdané informácie potrebné na zotriedenie datasetu.");
  // An empty crate is no error: the remembered items stay as they were.
  if (ADataCrate->GetCount() == 0) return false;
  bool result = DoSortData(ADataCrate);
  if (result) {
    // The items are replaced before AfterSortData, so that code run there already finds the new
    // sorting.
    RefreshSortingItems(ADataCrate);
    AfterSortData();
  }
  return result;
}

bool TNRLCustomDataSetSorter::SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) {
  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  crate->Add(AFieldName, ASortingType, String());
  return SortData(crate);
}

TIntfPtr<INRLFldSortProps> TNRLCustomDataSetSorter::GetSortingItems(Integer AIndex) {
  if (AIndex < 0 || AIndex >= GetSortingItemsCount())
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return fSortingItems[static_cast<size_t>(AIndex)];
}

void TNRLCustomDataSetSorter::RefreshSortingItems(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  // Built aside and moved in at the end, so an exception while the crate is read leaves the old
  // items whole.
  std::vector<TIntfPtr<INRLFldSortProps>> items;
  if (ADataCrate)
    for (Integer i = 0; i < ADataCrate->GetCount(); ++i) items.push_back(ADataCrate->GetItems(i));
  fSortingItems = std::move(items);
}

String TNRLCustomFieldListDataSetSorter::MapName(const String& AName) {
  TStrings* list = GetFieldList();
  Integer i = list ? list->IndexOfName(AName) : -1;
  // A name missing from the list stands for itself.
  return i < 0 ? AName : list->ValueFromIndex(i);
}

bool TNRLCustomFieldListDataSetSorter::DoCanSortField(const String& AFieldName) {
  TStrings* list = GetFieldList();
  return list && list->IndexOfName(AFieldName) >= 0;
}

String TNRLCustomFieldListDataSetSorter::GetSortFieldNames(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  String result;
  // The last name gets its semicolon too: A and B, with A mapped to X, give "X;B;".
  for (Integer i = 0; i < ADataCrate->GetCount(); ++i) result += MapName(ADataCrate->GetItems(i)->GetName()) + u";";
  return result;
}
