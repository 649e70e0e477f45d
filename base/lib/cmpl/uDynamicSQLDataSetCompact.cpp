/*
 * Sorts a compact dataset in one of two ways: by an object key that belongs to the chosen field,
 * or through the order links of the dynamic SQL object. The sorter keeps its state in that SQL
 * object, so sorting, the follow-up step and reading back the current sort all consult the same
 * key flag and links. A sort request sets the flag first, and the other methods then branch on it.
 */
#include "base/lib/cmpl/uDynamicSQLDataSetCompact.h"

#include "platform/text/Collation.h"

TNxDynSQLCompactDataSet::TNxDynSQLCompactDataSet(TComponent* AOwner, TNxDynamicSQLDataSetFactory* ADatasetFactory)
    : TNxCompactDataSet(AOwner), fDatasetFactory(ADatasetFactory) {}

TIntfPtr<INRLSorter> TNxDynSQLCompactDataSet::CreateSorter() {
  return TIntfPtr<INRLSorter>(static_cast<INRLSorter*>(new TNxSorter(this)));
}

// ---------------------------------------------------------------------------

bool TNxDynSQLCompactDataSet::TNxSorter::ObjectKeySortingPossible(const TIntfPtr<INxDynamicSQL>& D,
                                                                  const String& AFieldName) {
  return D->SupportsObjectKeySorting() && HasKeyForField(AFieldName);
}

// Kind okNone with order -1 marks a link as unused. The temporary field name stays, which does not
// matter while the kind is okNone because GetCurrentSortCrate skips such links.
void TNxDynSQLCompactDataSet::TNxSorter::ResetOrderLinks(const TIntfPtr<INxDynamicSQL>& D) {
  for (Integer i = 0; i < D->GetOrderCount(); ++i) {
    TIntfPtr<INxOrderLink> link = D->GetOrders(i);
    link->SetUsedKind(okNone);
    link->SetOrder(-1);
  }
}

// A mapping replaces the field's own name: if A is mapped to B, only a link with ID B matches,
// even when a link called A exists. Returns null when nothing matches.
TIntfPtr<INxOrderLink> TNxDynSQLCompactDataSet::TNxSorter::OrderLinkOf(const TIntfPtr<INxDynamicSQL>& D,
                                                                       const String& AFieldName) {
  TStrings* mappings = fCompact->Mappings();
  const bool mapped = mappings->IndexOfName(AFieldName) >= 0;
  const String mappedTo = mapped ? mappings->Values(AFieldName) : String();
  for (Integer i = 0; i < D->GetOrderCount(); ++i) {
    TIntfPtr<INxOrderLink> link = D->GetOrders(i);
    // Without a mapping, the field name and the link ID compare as sort field names do:
    // ignoring case.
    if (mapped ? AnsiSameText(mappedTo, link->GetID()) : AnsiSameText(AFieldName, link->GetID())) return link;
  }
  return nullptr;
}

bool TNxDynSQLCompactDataSet::TNxSorter::DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) {
  TIntfPtr<INxDynamicSQL> d = fCompact->DynSQL();
  const bool byKey = d->GetSortedByObjectKey() || d->GetPreferSortedByObjectKey();
  // A key stands in for one field only, so a sort on two or more fields takes the order links even
  // if key sorting is preferred.
  if (byKey && ADataCrate->GetCount() == 1 && ObjectKeySortingPossible(d, ADataCrate->GetItems(0)->GetName())) {
    d->SetSortedbyObjectKey(true);
    const bool result = TNxCustomDatasetKeysSorter::DoSortData(ADataCrate);
    ResetOrderLinks(d);
    return result;
  }
  d->SetSortedbyObjectKey(false);
  // Links from the previous sort must be cleared first, or fields no longer requested would still
  // count as sorted.
  ResetOrderLinks(d);
  for (Integer i = 0; i < ADataCrate->GetCount(); ++i) {
    TIntfPtr<INRLFldSortProps> item = ADataCrate->GetItems(i);
    TIntfPtr<INxOrderLink> link = OrderLinkOf(d, item->GetName());
    if (!link) return false;
    const TNRLDatasetSorting sorting = item->GetSortingType();
    NX_ASSERT(sorting == dssAscending || sorting == dssDescending, u"Unknown sorting direction");
    link->SetUsedKind(sorting == dssAscending ? okAscending : okDescending);
    // The position in the crate becomes the zero-based order: for Name ascending then Date
    // descending, Name's link gets 0 and Date's gets 1.
    link->SetOrder(i);
    link->SetTemporarySortFieldName(item->GetName());
  }
  return true;
}

bool TNxDynSQLCompactDataSet::TNxSorter::DoCanSortField(const String& AFieldName) {
  TIntfPtr<INxDynamicSQL> d = fCompact->DynSQL();
  if (ObjectKeySortingPossible(d, AFieldName) && TNxCustomDatasetKeysSorter::DoCanSortField(AFieldName)) return true;
  return OrderLinkOf(d, AFieldName) != nullptr;
}

void TNxDynSQLCompactDataSet::TNxSorter::AfterSortData() {
  TIntfPtr<INxDynamicSQL> d = fCompact->DynSQL();
  // The count check guards the access to item 0, whose field supplies the key name. This precedes
  // the event, so handlers see the updated name.
  if (d->GetSortedByObjectKey() && GetSortingItemsCount() > 0)
    d->SetSortObjectKeyName(GetKeyNameOfField(GetSortingItems(0)->GetName()));
  if (const TNotifyEvent event = fCompact->GetOnAfterSort()) event(this);
}

// Accepts a search key only if its name is also a field of the MAIN dataset; a missing dataset or
// description rejects it.
bool TNxDynSQLCompactDataSet::TNxSorter::AcceptKey(const TNxBusinessKeyDescRecord& AKey) {
  if (!AKey.Flags.Contains(kfForSearch)) return false;
  TNxCustomDataSet* main = fCompact->DynSQL()->DataSetByName(u"MAIN");
  auto* desc = main ? dynamic_cast<TNxDynamicSQLDatasetDesc*>(main->DataPointer()) : nullptr;
  return desc && desc->FieldByName(AKey.Name()) != nullptr;
}

TIntfPtr<INRLFieldsSortCrate> TNxDynSQLCompactDataSet::TNxSorter::GetCurrentSortCrate() {
  TIntfPtr<INxDynamicSQL> d = fCompact->DynSQL();
  if (d->GetSortedByObjectKey()) return TNxCustomDatasetKeysSorter::GetCurrentSortCrate();
  TIntfPtr<INRLFieldsSortCrate> crate(new TNRLFieldsSortCrate());
  for (Integer i = 0; i < d->GetOrderCount(); ++i) {
    TIntfPtr<INxOrderLink> link = d->GetOrders(i);
    const TNxOrderKind kind = link->GetUsedKind();
    if (kind == okNone) continue;
    String name = link->GetTemporarySortFieldName();
    // The temporary name reports the field as the caller knew it, even if mapped to another link
    // ID. A used link without one falls back to its ID.
    if (name.empty()) name = link->GetID();
    crate->Add(name, kind == okAscending ? dssAscending : dssDescending, String());
  }
  return crate;
}
