/*
 * Runs a sort request given as a crate of field names and directions, and remembers what was last
 * sorted by. SortByField wraps one field in a crate and goes through SortData, which leaves the
 * actual sorting to the derived class's DoSortData. The field-list sorter offers derived classes a
 * name translation for that step. CompareField stands apart: it keeps no state and tries a chain
 * of loose name matches built from the text helpers.
 */
#include "base/lib/Core/objects/rows/uNRLDataSetSort.h"

#include <algorithm>

namespace {

bool EndsText(const String& AText, const String& ATail) {
  // The length test comes first because the unsigned subtraction would wrap for a text shorter
  // than the tail.
  return AText.size() >= ATail.size() && SameText(StringView(AText).substr(AText.size() - ATail.size()), ATail);
}

String WithoutTail(const String& AText, const String& ATail) {
  return EndsText(AText, ATail) ? AText.substr(0, AText.size() - ATail.size()) : AText;
}

bool SameWithoutTail(const String& S, const String& O, const String& ATail) {
  return SameText(WithoutTail(S, ATail), WithoutTail(O, ATail));
}

String DotsToUnderscores(String AText) {
  std::replace(AText.begin(), AText.end(), u'.', u'_');
  return AText;
}

// S with its first AInfix removed matches O.
bool SameWithoutInfix(const String& S, const String& O, const String& AInfix) {
  // This search is case-sensitive, while the comparison at the end ignores case.
  const size_t p = S.find(AInfix);
  if (p == String::npos) return false;
  String rest = S;
  rest.erase(p, AInfix.size());
  return SameText(rest, O);
}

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
  if (ADataCrate->GetCount() == 0) return false;
  bool result = DoSortData(ADataCrate);
  if (result) {
    // The items are replaced only after a successful sort, so a failed one leaves the earlier
    // items in place, and AfterSortData already sees the new ones.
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
  // The copies are built aside and moved in last, so an exception while reading the crate keeps
  // the old items; a null crate clears them.
  std::vector<TIntfPtr<INRLFldSortProps>> items;
  if (ADataCrate)
    for (Integer i = 0; i < ADataCrate->GetCount(); ++i) {
      TIntfPtr<INRLFldSortProps> item = ADataCrate->GetItems(i);
      items.push_back(TIntfPtr<INRLFldSortProps>(
          NxCreate<TNRLFldSortProps>(item->GetName(), item->GetSortingType(), item->GetTitle())));
    }
  fSortingItems = std::move(items);
}

String TNRLCustomFieldListDataSetSorter::TranslateSortField(const String& AFieldName) {
  TStrings* list = GetFieldList();
  Integer i = list ? list->IndexOfName(AFieldName) : -1;
  return i < 0 ? AFieldName : list->ValueFromIndex(i);
}

bool TNRLCustomFieldListDataSetSorter::DoCanSortField(const String& AFieldName) {
  TStrings* list = GetFieldList();
  // Stricter than TranslateSortField, which lets an unlisted name through unchanged.
  return list && list->IndexOfName(AFieldName) >= 0;
}

String TNRLCustomFieldListDataSetSorter::GetSortFieldNames(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  String result;
  for (Integer i = 0; i < ADataCrate->GetCount(); ++i) result += TranslateSortField(ADataCrate->GetItems(i)->GetName()) + u";";
  return result;
}

// The two names are not interchangeable, since several rules reshape only the sorting field. The
// first rule that fits answers true.
bool CNRLSorterLegacy::CompareField(const String& ASortingField, const String& AOrderID) {
  const String& S = ASortingField;
  const String& O = AOrderID;
  if (Trim(S).empty() || Trim(O).empty()) return false;
  if (SameText(S, O)) return true;
  if (SameWithoutTail(S, O, u"_ID")) return true;
  if (SameWithoutTail(S, O, u"$DATE")) return true;
  if (S[0] == u'$') {
    String t = WithoutTail(S, u"$DATE");
    const size_t next = t.find(u'$', 2);
    // For "$Owner$Name" the second "$" is at 6, so characters 1 to 5 give "Owner".
    if (next != String::npos) t = t.substr(1, next - 1);
    if (SameText(t, O)) return true;
  }
  if ((SameText(O, u"DocumentNumber") || SameText(O, u"DocNumber")) && SameText(S, u"DisplayName")) return true;
  // "Owner_ID.Name" has p = 5 and so matches both "Owner" and "Owner_ID".
  if (const size_t p = S.find(u"_ID.Name"); p != String::npos)
    if (SameText(S.substr(0, p), O) || SameText(S.substr(0, p + 3), O)) return true;
  if (SameWithoutInfix(S, O, u"_ID.")) return true;
  if (SameWithoutInfix(S, O, u"ID.")) return true;
  if (SameWithoutTail(S, O, u"DATETIME")) return true;
  if (SameText(DotsToUnderscores(S), O)) return true;
  // With two or more dots the part before the first one is dropped: "Doc.Owner.Name" gives
  // "Owner_Name", which fits a key such as "MainOwner_Name".
  if (std::count(S.begin(), S.end(), u'.') > 1) {
    const String tail = DotsToUnderscores(S.substr(S.find(u'.') + 1));
    if (EndsText(WithoutTail(O, u"DATETIME"), tail)) return true;
  }
  return false;
}
